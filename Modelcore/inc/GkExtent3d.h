#ifndef GKEXTENT3D_H
#define GKEXTENT3D_H

// The axis-aligned box of model space: bounding boxes of curves, surfaces,
// faces and B-reps, tree nodes and solver pruning. A plain value: no base, no
// allocation, copied freely.
//
// Unlike the parameter-plane box, this one compares exactly: disjointness and
// containment have no tolerance, and an inverted corner pair is collapsed
// without a report. The empty box has min at +1e20 and max at -1e20 on every
// axis.

#include "GkVector3d.h"
#include "gkos_error.h"
#include "gkos_math.h"

class GkExtent3d {
public:
    GkVector3d m_vMin;
    GkVector3d m_vMax;

    GkExtent3d() { Init(); }
    GkExtent3d(const GkVector3d& p) : m_vMin(p), m_vMax(p) {}
    GkExtent3d(const GkVector3d& min, const GkVector3d& max);
    GkExtent3d(const GkExtent3d&) = default;
    GkExtent3d& operator=(const GkExtent3d&) = default;
    ~GkExtent3d() = default;

    void Init()
    {
        m_vMin.Set(1e20, 1e20, 1e20);
        m_vMax.Set(-1e20, -1e20, -1e20);
    }

    GkVector3d GetMin() const { return m_vMin; }
    GkVector3d GetMax() const { return m_vMax; }
    GkVector3d GetSize() const { return m_vMax - m_vMin; }
    GkStatus SetMinMax(const GkVector3d& min, const GkVector3d& max);

    // Six independent tests, so that the empty box becomes the point.
    void AddPoint3d(const GkVector3d& p)
    {
        if (p.x < m_vMin.x)
            m_vMin.x = p.x;
        if (p.y < m_vMin.y)
            m_vMin.y = p.y;
        if (p.z < m_vMin.z)
            m_vMin.z = p.z;
        if (p.x > m_vMax.x)
            m_vMax.x = p.x;
        if (p.y > m_vMax.y)
            m_vMax.y = p.y;
        if (p.z > m_vMax.z)
            m_vMax.z = p.z;
    }

    void ExpandAbsolute(double d)
    {
        m_vMin.Set(m_vMin.x - d, m_vMin.y - d, m_vMin.z - d);
        m_vMax.Set(m_vMax.x + d, m_vMax.y + d, m_vMax.z + d);
    }

    // Every side grows by the fraction f of the diagonal.
    void ExpandRelative(double f) { ExpandAbsolute(f * GetSize().Length()); }

    void AssertValid() const
    {
        GK_ASSERT(m_vMin.x <= m_vMax.x && m_vMin.y <= m_vMax.y && m_vMin.z <= m_vMax.z);
    }

    void Dump() const;
    void Draw() const {}

    // result may be either operand. Defined here because the box sweeps of
    // B-reps and meshes join boxes per element, where a call costs as much
    // as the join.
    void Union(const GkExtent3d& other, GkExtent3d& result) const
    {
        GkVector3d const lo(m_vMin.x < other.m_vMin.x ? m_vMin.x : other.m_vMin.x,
                            m_vMin.y < other.m_vMin.y ? m_vMin.y : other.m_vMin.y,
                            m_vMin.z < other.m_vMin.z ? m_vMin.z : other.m_vMin.z);
        GkVector3d const hi(m_vMax.x > other.m_vMax.x ? m_vMax.x : other.m_vMax.x,
                            m_vMax.y > other.m_vMax.y ? m_vMax.y : other.m_vMax.y,
                            m_vMax.z > other.m_vMax.z ? m_vMax.z : other.m_vMax.z);
        result.m_vMin = lo;
        result.m_vMax = hi;
    }
    GkStatus Intersect(const GkExtent3d& other, GkExtent3d& result) const;

    // Strict on every axis: boxes that share a face are not disjoint.
    int AreDisjoint(const GkExtent3d& other) const
    {
        return (m_vMin.x > other.m_vMax.x || m_vMin.y > other.m_vMax.y || m_vMin.z > other.m_vMax.z ||
                m_vMax.x < other.m_vMin.x || m_vMax.y < other.m_vMin.y || m_vMax.z < other.m_vMin.z)
                   ? 1
                   : 0;
    }

    int IsContainedBy(const GkExtent3d& other) const
    {
        return (m_vMin.x >= other.m_vMin.x && m_vMin.y >= other.m_vMin.y && m_vMin.z >= other.m_vMin.z &&
                m_vMax.x <= other.m_vMax.x && m_vMax.y <= other.m_vMax.y && m_vMax.z <= other.m_vMax.z)
                   ? 1
                   : 0;
    }

    // Absolute tolerance; a negative one shrinks the box.
    int ContainsPoint3d(const GkVector3d& p, double tol) const
    {
        return (m_vMin.x <= p.x + tol && p.x - tol <= m_vMax.x && m_vMin.y <= p.y + tol &&
                p.y - tol <= m_vMax.y && m_vMin.z <= p.z + tol && p.z - tol <= m_vMax.z)
                   ? 1
                   : 0;
    }

    // The range reports live out of line so that the body stays small enough
    // to inline in the solvers' per-step evaluations.
    GkVector3d Evaluate(double u, double v, double w) const
    {
        if (!(u >= 0.0 && u <= 1.0) || !(v >= 0.0 && v <= 1.0) || !(w >= 0.0 && w <= 1.0))
            my_ReportEvaluateOutside(u, v, w);
        return GkVector3d(m_vMin.x + (m_vMax.x - m_vMin.x) * u, m_vMin.y + (m_vMax.y - m_vMin.y) * v,
                          m_vMin.z + (m_vMax.z - m_vMin.z) * w);
    }
    GkStatus Invert(const GkVector3d& p, GkVector3d& uvw) const;

    double MinimumDistanceSquared(const GkExtent3d& other) const;
    double MinimumDistance(const GkExtent3d& other) const { return gkos_Sqrt(MinimumDistanceSquared(other)); }
    double MaximumDistanceSquared(const GkExtent3d& other) const;
    double MaximumDistance(const GkExtent3d& other) const { return gkos_Sqrt(MaximumDistanceSquared(other)); }

    void ComputeSphereBound(GkVector3d& centre, double& radius) const;
    GkStatus ComputeConeBoundTo(const GkExtent3d& other, GkVector3d& axis, double& angle) const;
    GkStatus IntersectLine(const GkVector3d& origin, const GkVector3d& dir, unsigned long& count, double& t0,
                           double& t1) const;
    GkStatus SubdivideLargestDirection(GkExtent3d& low, GkExtent3d& high, unsigned long& axis) const;

private:
    __attribute__((noinline, cold)) static void my_ReportEvaluateOutside(double u, double v, double w);
};

#endif
