#pragma once

#include "GkExtent3d.h"

// Joins one box into a running one as GkExtent3d::Union joins them, in
// line: the running box's side is kept unless the other's lies strictly
// beyond it (so a side that is not a number stays). The mesh walks box
// every vertex of a face or a model this way, without a call per vertex, and
// the B-rep's outside test joins its edge boxes so.
inline void gkext_JoinBox(GkExtent3d& box, const GkExtent3d& one)
{
    GkVector3d& lo = box.m_vMin;
    GkVector3d& hi = box.m_vMax;
    lo.x = lo.x < one.m_vMin.x ? lo.x : one.m_vMin.x;
    lo.y = lo.y < one.m_vMin.y ? lo.y : one.m_vMin.y;
    lo.z = lo.z < one.m_vMin.z ? lo.z : one.m_vMin.z;
    hi.x = hi.x > one.m_vMax.x ? hi.x : one.m_vMax.x;
    hi.y = hi.y > one.m_vMax.y ? hi.y : one.m_vMax.y;
    hi.z = hi.z > one.m_vMax.z ? hi.z : one.m_vMax.z;
}

// A box's bounds as plain numbers, apart from any box in memory that the
// points read could share memory with, so that the points and edge boxes of
// a face (its box for the cache and for the curve solves) need not be
// written back to a box at every step. Each bound moves as the box's own
// would: a point as AddPoint3d takes it, a box as Union takes it.
struct GkExtentBounds {
    double lx, ly, lz, hx, hy, hz;

    explicit GkExtentBounds(const GkExtent3d& box)
        : lx(box.m_vMin.x), ly(box.m_vMin.y), lz(box.m_vMin.z), hx(box.m_vMax.x), hy(box.m_vMax.y), hz(box.m_vMax.z)
    {
    }
    void AddPoint(const GkVector3d& p)
    {
        lx = p.x < lx ? p.x : lx;
        ly = p.y < ly ? p.y : ly;
        lz = p.z < lz ? p.z : lz;
        hx = p.x > hx ? p.x : hx;
        hy = p.y > hy ? p.y : hy;
        hz = p.z > hz ? p.z : hz;
    }
    void Unite(const GkExtent3d& piece)
    {
        lx = lx < piece.m_vMin.x ? lx : piece.m_vMin.x;
        ly = ly < piece.m_vMin.y ? ly : piece.m_vMin.y;
        lz = lz < piece.m_vMin.z ? lz : piece.m_vMin.z;
        hx = hx > piece.m_vMax.x ? hx : piece.m_vMax.x;
        hy = hy > piece.m_vMax.y ? hy : piece.m_vMax.y;
        hz = hz > piece.m_vMax.z ? hz : piece.m_vMax.z;
    }
    // Each bound alone in its register: packed in pairs (the compiler pairs
    // the neighbouring fields where the bounds are read or stored), every
    // step of a walk paid to unpack and pack them again.
    void Apart()
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        __asm__("" : "+x"(lx), "+x"(ly), "+x"(lz), "+x"(hx), "+x"(hy), "+x"(hz));
#endif
    }
    void Store(GkExtent3d& box) const
    {
        box.m_vMin.x = lx;
        box.m_vMin.y = ly;
        box.m_vMin.z = lz;
        box.m_vMax.x = hx;
        box.m_vMax.y = hy;
        box.m_vMax.z = hz;
    }
};
