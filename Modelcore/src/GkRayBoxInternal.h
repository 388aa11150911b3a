#ifndef GK_RAY_BOX_INTERNAL_H
#define GK_RAY_BOX_INTERNAL_H

#include "GkExtent3d.h"
#include "GkVector3d.h"

#include <cmath>

// True when no point of box, grown by tol on every side, lies on the ray
// origin + s dir with s >= -tol and s * s <= best (s >= 0). The sphere around
// a box is a loose stand-in for a long flat box such as a slab with many
// features on it, and a ray would descend into most of a tree past it; the
// box itself is the exact bound, so this drops only what cannot hold a hit
// nearer than best.
inline bool gk_ray_cannot_reach_box(const GkVector3d& origin, const GkVector3d& dir, const GkExtent3d& box,
                                    double tol, double best)
{
    double const o[3] = {origin.x, origin.y, origin.z};
    double const d[3] = {dir.x, dir.y, dir.z};
    GkVector3d const lo = box.GetMin(), hi = box.GetMax();
    double const l[3] = {lo.x - tol, lo.y - tol, lo.z - tol};
    double const h[3] = {hi.x + tol, hi.y + tol, hi.z + tol};
    double enter = -INFINITY, leave = INFINITY;
    for (int a = 0; a < 3; ++a) {
        if (!(l[a] <= h[a]))
            return false; // an empty or unset box: nothing to say
        if (std::fabs(d[a]) < 1e-300) {
            if (o[a] < l[a] || o[a] > h[a])
                return true;
            continue;
        }
        double t0 = (l[a] - o[a]) / d[a], t1 = (h[a] - o[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = t0 > enter ? t0 : enter;
        leave = t1 < leave ? t1 : leave;
    }
    // A little slack against rounding in the divisions.
    double const slack = 1e-9 * (1.0 + std::fabs(enter) + std::fabs(leave));
    if (enter > leave + slack)
        return true;
    if (leave < -tol - slack)
        return true;
    return enter > slack && (enter - slack) * (enter - slack) > best;
}

// The parameters where the line origin + t dir enters and leaves box: count 2
// (t0 < t1), 1 (touching, t0 = t1) or 0. A slab the line runs along is left
// open and decided by the midpoint test. Inline because a grid walk makes it
// for most elements it returns or turns away.
inline void gk_box_line(const GkExtent3d& box, const GkVector3d& origin, const GkVector3d& dir, unsigned long& count,
                        double& t0, double& t1)
{
    double tIn = -1e20;
    double tOut = 1e20;
    double const o[3] = {origin.x, origin.y, origin.z}, d3[3] = {dir.x, dir.y, dir.z};
    double const lo[3] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z};
    double const hi[3] = {box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
    for (int a = 0; a < 3; ++a) {
        double const d = d3[a];
        double nearT;
        double farT;
        if (d > 1e-12) {
            nearT = (lo[a] - o[a]) / d;
            farT = (hi[a] - o[a]) / d;
        } else if (d < -1e-12) {
            nearT = (hi[a] - o[a]) / d;
            farT = (lo[a] - o[a]) / d;
        } else {
            nearT = -1e20;
            farT = 1e20;
        }
        if (a == 0 || nearT > tIn)
            tIn = nearT;
        if (a == 0 || farT < tOut)
            tOut = farT;
    }
    GkVector3d const mid = origin + ((tIn + tOut) / 2.0) * dir;
    double const tol = 1e-12 * (1.0 + mid.GetMaxDimension());
    if (!box.ContainsPoint3d(mid, tol)) {
        count = 0;
    } else if (std::fabs(tIn - tOut) < 1e-12) {
        count = 1;
        t0 = tIn;
        t1 = tOut;
    } else if (tIn < tOut) {
        count = 2;
        t0 = tIn;
        t1 = tOut;
    } else {
        count = 0;
    }
}

#endif
