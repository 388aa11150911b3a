/*
 * Keeps an axis-aligned box in the plane as a lower and an upper corner, joins and intersects such
 * boxes, maps points between a box and the unit square, and cuts lines against it. Evaluate goes
 * from unit coordinates to the box and Inversion goes back; Point2dMapToDomain chains the two to
 * carry a point from one box into another. Methods that can refuse return 1000 on success and
 * leave their output alone otherwise.
 */
#include "GkExtent2d.h"

#include <cstdio>

namespace {

double my_Min(double a, double b) { return a < b ? a : b; }
double my_Max(double a, double b) { return a > b ? a : b; }

// Clamps a normalised coordinate into [0, 1].
double my_Unit(double t)
{
    if (t < 0.0)
        return 0.0;
    if (t > 1.0)
        return 1.0;
    return t;
}

} // namespace

GkExtent2d::GkExtent2d(const GkVector2d& min, const GkVector2d& max) : m_vMin(min), m_vMax(max)
{
    if (min.x > max.x || min.y > max.y) {
        // The caller gets the smallest box holding both corners.
        GK_REPORT(1007);
        // The initialiser has already stored the inverted corners, so they are dropped before both
        // points are added: (3, 0) and (1, 2) give [1, 3] x [0, 2].
        Init();
        AddPoint2d(min);
        AddPoint2d(max);
    }
}

// Unlike the constructor, inverted corners are refused rather than reordered, and the box keeps
// its old value. Equal corners are accepted.
GkStatus GkExtent2d::SetMinMax(const GkVector2d& min, const GkVector2d& max)
{
    if (min.x > max.x || min.y > max.y) {
        GK_REPORT(1007);
        return 1007;
    }
    m_vMin = min;
    m_vMax = max;
    return 1000;
}

void GkExtent2d::Dump() const
{
    // Large enough for four doubles of any magnitude in fixed notation.
    char text[1600];
    snprintf(text, sizeof text, "GkExtent2d Min = [%lf, %lf],  Max = [%lf, %lf] \n", m_vMin.x, m_vMin.y, m_vMax.x,
             m_vMax.y);
    gkos_WriteBuffer(text);
}

void GkExtent2d::Union(const GkExtent2d& other, GkExtent2d& result) const
{
    // Both corners are worked out before either is stored, so result may be this box or other.
    GkVector2d const lo(my_Min(m_vMin.x, other.m_vMin.x), my_Min(m_vMin.y, other.m_vMin.y));
    GkVector2d const hi(my_Max(m_vMax.x, other.m_vMax.x), my_Max(m_vMax.y, other.m_vMax.y));
    result.m_vMin = lo;
    result.m_vMax = hi;
}

GkStatus GkExtent2d::Intersect(const GkExtent2d& other, GkExtent2d& result) const
{
    if (AreDisjoint(other)) {
        GK_REPORT(1007);
        return 1007;
    }
    // Within the 1e-12 allowance the result may come out inverted by the gap.
    GkVector2d const lo(my_Max(m_vMin.x, other.m_vMin.x), my_Max(m_vMin.y, other.m_vMin.y));
    GkVector2d const hi(my_Min(m_vMax.x, other.m_vMax.x), my_Min(m_vMax.y, other.m_vMax.y));
    result.m_vMin = lo;
    result.m_vMax = hi;
    return 1000;
}

GkVector2d GkExtent2d::Evaluate(double u, double v) const
{
    GK_ASSERT(u >= 0.0 && u <= 1.0);
    GK_ASSERT(v >= 0.0 && v <= 1.0);
    GkVector2d const p(m_vMin.x + (m_vMax.x - m_vMin.x) * u, m_vMin.y + (m_vMax.y - m_vMin.y) * v);
    // Rounding can carry the sum just past the upper side; the clamp keeps the point in the box.
    return ClampPoint2d(p);
}

// The reverse of Evaluate: in [2, 6] x [0, 10] the point (3, 5) gives (0.25, 0.5). A point within
// 1e-12 of a side is first moved onto it.
GkStatus GkExtent2d::Inversion(const GkVector2d& p, GkVector2d& uv) const
{
    GkVector2d w = p;
    if (IsPoint2dOnBoundary(w, 1e-12))
        w = ClampPoint2d(w);
    if (!ContainsPoint2d(w, 1e-12))
        return 1001;
    double const sx = m_vMax.x - m_vMin.x;
    double const sy = m_vMax.y - m_vMin.y;
    // A flat axis has a single coordinate, which is its start.
    double const s = sx != 0.0 ? (w.x - m_vMin.x) / sx : 0.0;
    double const t = sy != 0.0 ? (w.y - m_vMin.y) / sy : 0.0;
    uv.Set(my_Unit(s), my_Unit(t));
    return 1000;
}

GkStatus GkExtent2d::Point2dMapToDomain(const GkVector2d& p, const GkExtent2d& domain, int swap,
                                        GkVector2d& out) const
{
    GkVector2d st;
    if (Inversion(p, st) != 1000)
        return 1001;
    // With swap the first unit coordinate of p runs along the y axis of domain.
    out = swap ? domain.Evaluate(st.y, st.x) : domain.Evaluate(st.x, st.y);
    return 1000;
}

// Sums the squares of the gaps along the axes; an axis on which the boxes overlap adds nothing.
// Gaps of 3 and 4 give 25.
double GkExtent2d::MinimumDistanceSquared(const GkExtent2d& other) const
{
    GkVector2d g(0.0, 0.0);
    if (m_vMin.x > other.m_vMax.x)
        g.x += m_vMin.x - other.m_vMax.x;
    if (m_vMax.x < other.m_vMin.x)
        g.x += other.m_vMin.x - m_vMax.x;
    if (m_vMin.y > other.m_vMax.y)
        g.y += m_vMin.y - other.m_vMax.y;
    if (m_vMax.y < other.m_vMin.y)
        g.y += other.m_vMin.y - m_vMax.y;
    return g.LengthSquared();
}

// Returns the step s, shortened where needed so that p + s * d stops at the side it would cross.
// The result keeps the sign of s and counts in lengths of d, which need not be a unit vector.
double GkExtent2d::ClipLine2d(const GkVector2d& p, const GkVector2d& d, double s) const
{
    double const sign = s < 0.0 ? -1.0 : 1.0;

    // A step that starts on a side and leaves through it has no length inside.
    struct Side {
        double value;
        double p;
        double d;
        int isMax;
    } const sides[4] = {
        {m_vMin.x, p.x, d.x, 0},
        {m_vMin.y, p.y, d.y, 0},
        {m_vMax.x, p.x, d.x, 1},
        {m_vMax.y, p.y, d.y, 1},
    };
    for (auto const& side : sides) {
        if (!(gkos_Fabs(side.value - side.p) < 1e-12 * (gkos_Fabs(side.value) + 1.0)))
            continue;
        // A negative s travels against d, so the sign decides which sides the step leaves through.
        double const out = side.d * sign;
        if (side.isMax ? out > 1e-10 : out < -1e-10)
            return 0.0;
    }

    double const tol = 9.999999999999999e-11;
    GkVector2d q = p + s * d;
    if (ContainsPoint2d(q, tol))
        return s;
    // A start outside the box can leave a step that does not move along the
    // violated axis; shortening by that axis would divide by zero, so such a
    // step is left as it is.
    if (q.x != p.x) {
        if (q.x < m_vMin.x - tol) {
            // Scales s by the share of the x movement that fits: from x = 4 with d.x = 2 and s = 5
            // the end is 14, and a side at 10 gives 6 * 5 / 10 = 3. The end is then recomputed,
            // since the y test must see the shortened step.
            s = (m_vMin.x - p.x) * s / (q.x - p.x);
            q = p + s * d;
        } else if (q.x > m_vMax.x + tol) {
            s = (m_vMax.x - p.x) * s / (q.x - p.x);
            q = p + s * d;
        }
    }
    if (q.y != p.y) {
        if (q.y < m_vMin.y - tol)
            s = (m_vMin.y - p.y) * s / (q.y - p.y);
        else if (q.y > m_vMax.y + tol)
            s = (m_vMax.y - p.y) * s / (q.y - p.y);
    }
    return s;
}

// Finds the parameters between which the unbounded line p + t * d lies in the box; t may be
// negative or above one. A miss also returns 1000, so callers must look at found before using
// range.
GkStatus GkExtent2d::TrimLine2d(const GkVector2d& p, const GkVector2d& d, int& found, GkExtent1d& range) const
{
    found = 0;
    GkExtent1d local;
    GkVector2d const e = p + d;
    double const dx = e.x - p.x;
    double const dy = e.y - p.y;
    // A line that hardly moves along x has no usable crossing with the x sides; the y sides then
    // supply both ends.
    if (gkos_Fabs(dx) > 1e-12) {
        double const side[2] = {m_vMin.x, m_vMax.x};
        for (double value : side) {
            double const t = (value - p.x) / dx;
            // A crossing counts only where it lies on the box, not on the side's extension. For
            // [0, 4] x [0, 2], p = (-1, 1) and d = (1, 0), the x sides give 1 and 5.
            if (ContainsPoint2d(p + t * d, 1e-9))
                local.AddValue(t);
        }
    }
    if (gkos_Fabs(dy) > 1e-12) {
        double const side[2] = {m_vMin.y, m_vMax.y};
        for (double value : side) {
            double const t = (value - p.y) / dy;
            if (ContainsPoint2d(p + t * d, 1e-9))
                local.AddValue(t);
        }
    }
    // A single parameter (a line through a corner only) is no range.
    if (local.GetMax() > local.GetMin()) {
        found = 1;
        range = local;
    }
    return 1000;
}

// Opposite sides must meet on both axes: [0, 1] x [0, 1] touches [1, 2] x [1, 2] this way, but not
// [1, 2] x [0, 1], with which it shares a whole edge.
int GkExtent2d::IsTouchingOnePointAt2DCorner(GkExtent2d& other) const
{
    // The tolerance follows the smaller diagonal, so the answer does not depend on the scale of
    // the boxes.
    double const tol = 1e-12 * my_Min(GetSize().Length(), other.GetSize().Length());
    int const xTouch =
        gkos_Fabs(m_vMin.x - other.m_vMax.x) < tol || gkos_Fabs(m_vMax.x - other.m_vMin.x) < tol;
    int const yTouch =
        gkos_Fabs(m_vMin.y - other.m_vMax.y) < tol || gkos_Fabs(m_vMax.y - other.m_vMin.y) < tol;
    return (xTouch && yTouch) ? 1 : 0;
}
