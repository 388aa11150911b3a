#include "GkExtent3d.h"
#include "GkRayBoxInternal.h"

#include <cstdio>

namespace {

double my_Min(double a, double b) { return a < b ? a : b; }
double my_Max(double a, double b) { return a > b ? a : b; }

} // namespace

GkExtent3d::GkExtent3d(const GkVector3d& min, const GkVector3d& max) : m_vMin(min), m_vMax(max)
{
    if (!(min.x > max.x || min.y > max.y || min.z > max.z))
        return;
    // An inverted axis collapses onto max; so does any axis narrower than the
    // tolerance, so that no sliver of inverted width is left behind.
    GkVector3d m = min;
    if (min.x > max.x - 1e-12)
        m.x = max.x;
    if (min.y > max.y - 1e-12)
        m.y = max.y;
    if (min.z > max.z - 1e-12)
        m.z = max.z;
    m_vMin = m;
}

GkStatus GkExtent3d::SetMinMax(const GkVector3d& min, const GkVector3d& max)
{
    if (min.x > max.x || min.y > max.y || min.z > max.z) {
        GK_REPORT(1007);
        return 1007;
    }
    m_vMin = min;
    m_vMax = max;
    return 1000;
}

void GkExtent3d::Dump() const
{
    // Large enough for three doubles of any magnitude in fixed notation.
    char text[1200];
    snprintf(text, sizeof text, "GkExtent3d Min = [%lf, %lf, %lf] \n", m_vMin.x, m_vMin.y, m_vMin.z);
    gkos_WriteBuffer(text);
    snprintf(text, sizeof text, "           Max = [%lf, %lf, %lf] \n", m_vMax.x, m_vMax.y, m_vMax.z);
    gkos_WriteBuffer(text);
}

// Union is defined in the header; the blank lines keep the report lines below
// where they were.








GkStatus GkExtent3d::Intersect(const GkExtent3d& other, GkExtent3d& result) const
{
    if (AreDisjoint(other)) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const lo(my_Max(m_vMin.x, other.m_vMin.x), my_Max(m_vMin.y, other.m_vMin.y),
                        my_Max(m_vMin.z, other.m_vMin.z));
    GkVector3d const hi(my_Min(m_vMax.x, other.m_vMax.x), my_Min(m_vMax.y, other.m_vMax.y),
                        my_Min(m_vMax.z, other.m_vMax.z));
    result.m_vMin = lo;
    result.m_vMax = hi;
    return 1000;
}

void GkExtent3d::my_ReportEvaluateOutside(double u, double v, double w)
{
    GK_ASSERT(u >= 0.0 && u <= 1.0);
    GK_ASSERT(v >= 0.0 && v <= 1.0);
    GK_ASSERT(w >= 0.0 && w <= 1.0);
}



GkStatus GkExtent3d::Invert(const GkVector3d& p, GkVector3d& uvw) const
{
    GkVector3d const size = GetSize();
    GkVector3d r = p - m_vMin;
    // A flat axis keeps the plain offset: there is no width to divide by.
    if (gkos_Fabs(size.x) > 1e-12)
        r.x /= size.x;
    if (gkos_Fabs(size.y) > 1e-12)
        r.y /= size.y;
    if (gkos_Fabs(size.z) > 1e-12)
        r.z /= size.z;
    uvw = r;
    if (r.x < 0.0 || r.x > 1.0 || r.y < 0.0 || r.y > 1.0 || r.z < 0.0 || r.z > 1.0)
        return 1001;
    return 1000;
}

double GkExtent3d::MinimumDistanceSquared(const GkExtent3d& other) const
{
    AssertValid();
    other.AssertValid();
    GkVector3d g(0.0, 0.0, 0.0);
    for (unsigned long a = 0; a < 3; ++a) {
        double const lo = m_vMin[a];
        double const hi = m_vMax[a];
        if (lo > other.m_vMax[a])
            g[a] += lo - other.m_vMax[a];
        if (hi < other.m_vMin[a])
            g[a] += other.m_vMin[a] - hi;
    }
    return g.LengthSquared();
}

double GkExtent3d::MaximumDistanceSquared(const GkExtent3d& other) const
{
    GkExtent3d both;
    Union(other, both);
    return both.GetSize().LengthSquared();
}

void GkExtent3d::ComputeSphereBound(GkVector3d& centre, double& radius) const
{
    GkVector3d const c = Evaluate(0.5, 0.5, 0.5);
    radius = c.DistanceBetween(Evaluate(1.0, 1.0, 1.0));
    centre = c;
}

GkStatus GkExtent3d::ComputeConeBoundTo(const GkExtent3d& other, GkVector3d& axis, double& angle) const
{
    // Directions from any point of this box to any point of other are the
    // directions from this box's centre to other grown by half this box.
    GkVector3d const h = GetSize() / 2.0;
    GkExtent3d grown;
    grown.m_vMin = other.m_vMin - h;
    grown.m_vMax = other.m_vMax + h;
    GkVector3d S;
    double R = 0.0;
    grown.ComputeSphereBound(S, R);
    GkVector3d const C = Evaluate(0.5, 0.5, 0.5);
    GkVector3d const V = S - C;
    double const dist = V.Length();
    double const m = 1.0 + S.GetMaxDimension();
    if (R + 1e-12 * m <= dist) {
        angle = gkos_ArcSine(R / dist);
        axis = V;
        return 1000;
    }
    // The centre lies inside the sphere: every direction is possible.
    angle = 3.141592653589793;
    if (V.LengthSquared() > 1e-12 * m) {
        GkVector3d u = V;
        if (u.Unitize() != 1000) {
            GK_REPORT(1001);
            return 1001;
        }
        axis = u;
    } else {
        axis.Set(0.0, 0.0, 1.0);
    }
    return 1000;
}

GkStatus GkExtent3d::IntersectLine(const GkVector3d& origin, const GkVector3d& dir, unsigned long& count,
                                   double& t0, double& t1) const
{
    if (dir.LengthSquared() < 1e-6)
        return 1007;
    gk_box_line(*this, origin, dir, count, t0, t1);
    return 1000;
}

GkStatus GkExtent3d::SubdivideLargestDirection(GkExtent3d& low, GkExtent3d& high, unsigned long& axis) const
{
    GkExtent3d const box = *this; // low or high may be this box
    GkVector3d const size = box.GetSize();
    low = box;
    high = box;
    if (size.x >= size.y && size.x >= size.z) {
        double const mid = (box.m_vMin.x + box.m_vMax.x) / 2.0;
        low.m_vMax.x = mid;
        high.m_vMin.x = mid;
        axis = 0;
    } else if (size.y > size.z) {
        double const mid = (box.m_vMin.y + box.m_vMax.y) / 2.0;
        low.m_vMax.y = mid;
        high.m_vMin.y = mid;
        axis = 1;
    } else {
        double const mid = (box.m_vMin.z + box.m_vMax.z) / 2.0;
        low.m_vMax.z = mid;
        high.m_vMin.z = mid;
        axis = 2;
    }
    return 1000;
}
