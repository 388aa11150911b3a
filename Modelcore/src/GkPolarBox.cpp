/*
 * Bounds a set of 3D directions by a rectangle of two angles measured about a reference direction
 * B0. Adding directions only moves the state forward: uninitialized, single point, arc, region,
 * and finally unbounded, which nothing leaves. The first direction fixes B0, the first one not
 * parallel to it fixes B1 and B2, and the 2D domain has meaning only as an arc or a region. Cross
 * and Union turn boxes back into corner directions through GetVectors and feed those to
 * AddVector3d on a fresh box. The disjointness tests answer 0 wherever they cannot tell the sets
 * apart.
 */
#include "GkPolarBox.h"

#include "gkos_math.h"

#include <cmath>

namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;
const double kSmallAngle = 0.19634954084936207; // pi / 16
const double kCornerPerpTol = 9.999999999999999e-05;

// Signed angle of v about an axis of a box's basis, measured from B0 in the
// plane across that axis; 0 when v runs along the axis. With B2 = B1 x B0
// (every box is built so) the part of v across B1 has coordinates
// (v.B0, v.B2) in that plane and the part across B2 has (v.B0, -v.B1): one
// arc tangent of two dot products, where normalising the projection and
// taking its arc cosine cost most of a corner's time in the point solves
// (and lost half the digits near 0).
double my_polar_angle(double along, double across)
{
    if (along * along + across * across < 1e-24)
        return 0.0;
    return std::atan2(across, along);
}

GkVector3d my_unit(const GkVector3d& v)
{
    // A vector shorter than 1e-12 comes back unchanged instead of being divided by almost nothing,
    // so callers that need unit length must rule that case out first.
    double const l2 = v.LengthSquared();
    if (l2 < 1e-24)
        return v;
    return v / std::sqrt(l2);
}

} // namespace

GkPolarBox::GkPolarBox() : m_eState(GK_PS_UNINITIALIZED)
{
    // The zeros are relied on: Union adds B0 of an empty box to the other's B0, and
    // IsPerpendicularDisjointWithCone gets a null product from an empty box and stops there.
    for (int i = 0; i < 3; ++i)
        m_vBasis[i].Set(0.0, 0.0, 0.0);
}

GkPolarBox::GkPolarBox(const GkVector3d& direction) : m_eState(GK_PS_SINGLE_POINT)
{
    for (int i = 0; i < 3; ++i)
        m_vBasis[i].Set(0.0, 0.0, 0.0);
    bool const usable = direction.LengthSquared() > 1e-24;
    GK_ASSERT(usable);
    if (!usable) {
        // No direction to hold: a box that admits every direction never
        // prunes what it should keep.
        m_eState = GK_PS_UNBOUNDED;
        return;
    }
    m_vBasis[0] = my_unit(direction);
}

GkVector2d GkPolarBox::ComputePolarCoord(const GkVector3d& v) const
{
    GK_ASSERT(v.LengthSquared() > 1e-24);
    // The other states have no full basis or domain to measure against, so callers check the state
    // before they come here.
    if (m_eState != GK_PS_ARC && m_eState != GK_PS_REGION) {
        GK_REPORT(1001);
        return GkVector2d(0.0, 0.0);
    }
    // The length of v cancels in the arc tangents, so v need not be a unit vector. Both angles
    // share the component along B0; x turns from B0 towards B2 and y from B0 towards -B1.
    double const along = v.Dot(m_vBasis[0]);
    return GkVector2d(my_polar_angle(along, v.Dot(m_vBasis[2])), my_polar_angle(along, -v.Dot(m_vBasis[1])));
}

long GkPolarBox::AddVector3d(const GkVector3d& v)
{
    if (v.LengthSquared() < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    switch (m_eState) {
    case GK_PS_UNINITIALIZED:
        m_vBasis[0] = my_unit(v);
        m_eState = GK_PS_SINGLE_POINT;
        return 1000;
    case GK_PS_SINGLE_POINT: {
        // The vector product is null when v is parallel to B0. Such a v adds nothing if it points
        // the same way, while an opposite one cannot fit in a half space around B0 and makes the
        // box unbounded.
        GkVector3d const w = v * m_vBasis[0];
        if (w.Length() < 1e-12) {
            if (m_vBasis[0].Dot(v) < 1e-12)
                m_eState = GK_PS_UNBOUNDED;
            return 1000;
        }
        // B2 = (v x B0) x B0 points away from v, so the second direction gets a negative x and a
        // zero y. With B0 = (0,0,1) and v = (1,0,1), B1 is (0,-1,0), B2 is (-1,0,0) and v lands at
        // (-pi/4, 0).
        m_vBasis[1] = my_unit(w);
        m_vBasis[2] = my_unit(m_vBasis[1] * m_vBasis[0]);
        m_eState = GK_PS_ARC;
        // The domain starts as the point (0,0), which is B0 itself, so B0 stays inside however the
        // box grows later.
        m_sDomain = GkExtent2d(GkVector2d(0.0, 0.0));
        // The second direction goes through the same hemisphere test as every
        // later one: beyond a quarter turn from B0 the arc cannot hold it.
        break;
    }
    case GK_PS_ARC:
    case GK_PS_REGION:
        break;
    default:
        return 1000;
    }
    GkVector2d const pc = ComputePolarCoord(v);
    // As long as y stays within 1e-6 the directions lie in the plane of B0 and B2 and two corners
    // describe them. Leaving that plane makes the box a region, and it never turns back into an
    // arc.
    if (gkos_Fabs(pc.y) > 1e-6)
        m_eState = GK_PS_REGION;
    // This comes after the region test so that unbounded wins when both apply. An angle of exactly
    // a quarter turn is still accepted.
    if (gkos_Fabs(pc.x) > kHalfPi || gkos_Fabs(pc.y) > kHalfPi) {
        m_eState = GK_PS_UNBOUNDED;
        return 1000;
    }
    m_sDomain.AddPoint2d(pc);
    return 1000;
}

// The box AddVector3d makes of the directions one after another. Once the
// first ones have set the basis, a direction strictly in front of B0 has both
// polar angles in (-pi/2, pi/2), where each grows with its tangent (a ratio
// of two dot products): only the extreme tangents need an arc tangent. The
// others go the one-by-one way, which decides the edge cases.
long GkPolarBox::AddVectors3d(unsigned long count, const GkVector3d* directions)
{
    double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
    bool held = false;
    // Adds the gathered extremes as two opposite corners of the rectangle. Tangents (1, 0) and
    // (-1, 0.5) give lo = (-1, 0) and hi = (1, 0.5), hence the corners (-0.785, 0) and (0.785,
    // 0.464), though neither need be a direction that was passed in.
    auto flush = [&]() {
        if (!held || (m_eState != GK_PS_ARC && m_eState != GK_PS_REGION))
            return;
        double const* const ends[2] = {lo, hi};
        for (double const* t : ends) {
            GkVector2d const pc(std::atan(t[0]), std::atan(t[1]));
            if (gkos_Fabs(pc.y) > 1e-6)
                m_eState = GK_PS_REGION;
            m_sDomain.AddPoint2d(pc);
        }
    };
    for (unsigned long k = 0; k < count; ++k) {
        GkVector3d const& v = directions[k];
        if (m_eState == GK_PS_ARC || m_eState == GK_PS_REGION) {
            double const along = v.Dot(m_vBasis[0]);
            // The test is strict because the division needs a positive denominator; directions
            // across or behind B0 fall through to AddVector3d.
            if (along > 1e-12) {
                double const t[2] = {v.Dot(m_vBasis[2]) / along, -v.Dot(m_vBasis[1]) / along};
                for (int i = 0; i < 2; ++i) {
                    lo[i] = held && lo[i] < t[i] ? lo[i] : t[i];
                    hi[i] = held && hi[i] > t[i] ? hi[i] : t[i];
                }
                held = true;
                continue;
            }
        }
        long const status = AddVector3d(v);
        if (status != 1000) {
            // The directions before the failing one must still count, as they would have if added
            // singly, so the pending extremes go in before the status is returned.
            flush();
            return status;
        }
        // Pending extremes can be dropped here, since an unbounded box has no use for a domain.
        if (m_eState == GK_PS_UNBOUNDED)
            return 1000;
    }
    flush();
    return 1000;
}

GkVector3d GkPolarBox::EvaluateNormalized(double s, double t) const
{
    GK_ASSERT(m_eState == GK_PS_SINGLE_POINT || m_eState == GK_PS_ARC || m_eState == GK_PS_REGION);
    if (m_eState == GK_PS_SINGLE_POINT)
        return m_vBasis[0];
    // Maps s and t to a pair of angles in the domain, turns B0 by x in the plane of B0 and B2,
    // then tilts the result by y towards -B1. Each turn combines perpendicular unit vectors, so
    // the result has unit length.
    GkVector2d const ab = m_sDomain.Evaluate(s, t);
    GkVector3d r = m_vBasis[0];
    if (gkos_Fabs(ab.x) > 1e-12)
        r = std::cos(ab.x) * m_vBasis[0] + std::sin(ab.x) * m_vBasis[2];
    if (gkos_Fabs(ab.y) > 1e-12)
        r = std::cos(ab.y) * r + std::sin(-ab.y) * m_vBasis[1];
    return r;
}

long GkPolarBox::GetVectors(unsigned long& count, GkVector3d* vectors) const
{
    // The caller's array must have room for four vectors. A region's corners come in order round
    // its rectangle, an arc gives its two ends, and an empty or unbounded box gives none and an
    // error status.
    switch (m_eState) {
    case GK_PS_SINGLE_POINT:
        count = 1;
        vectors[0] = m_vBasis[0];
        return 1000;
    case GK_PS_ARC:
        count = 2;
        vectors[0] = EvaluateNormalized(0.0, 0.0);
        vectors[1] = EvaluateNormalized(1.0, 1.0);
        return 1000;
    case GK_PS_REGION:
        count = 4;
        vectors[0] = EvaluateNormalized(0.0, 0.0);
        vectors[1] = EvaluateNormalized(1.0, 0.0);
        vectors[2] = EvaluateNormalized(1.0, 1.0);
        vectors[3] = EvaluateNormalized(0.0, 1.0);
        return 1000;
    default:
        count = 0;
        GK_REPORT(1007);
        return 1007;
    }
}

double GkPolarBox::my_Span() const
{
    // A single point never had its domain set, so it must not be read. Otherwise the span is the
    // diagonal of the domain, in radians.
    if (m_eState == GK_PS_SINGLE_POINT)
        return 0.0;
    return m_sDomain.GetSize().Length();
}

long GkPolarBox::Cross(const GkPolarBox& other, GkPolarBox& result) const
{
    // Building in a local box lets result be the same object as either operand, here and in Union.
    GkPolarBox res;
    if (m_eState == GK_PS_UNINITIALIZED || m_eState == GK_PS_UNBOUNDED || other.m_eState == GK_PS_UNINITIALIZED ||
        other.m_eState == GK_PS_UNBOUNDED) {
        res.m_eState = GK_PS_UNBOUNDED;
        result = res;
        return 1000;
    }
    GkVector3d const c = m_vBasis[0] * other.m_vBasis[0];
    if (c.LengthSquared() > 1e-24) {
        res.AddVector3d(c);
        if (m_eState == GK_PS_SINGLE_POINT && other.m_eState == GK_PS_SINGLE_POINT) {
            result = res;
            return 1000;
        }
        // Seeds the frame from the product of the two reference directions instead of leaving it
        // to whichever corner product comes first. B0 is perpendicular to that product, so it can
        // serve as B1, and B2 = B1 x B0 keeps the orientation ComputePolarCoord needs.
        res.m_vBasis[1] = m_vBasis[0];
        res.m_vBasis[2] = m_vBasis[0] * res.m_vBasis[0];
        res.m_eState = GK_PS_ARC;
        res.m_sDomain = GkExtent2d(GkVector2d(0.0, 0.0));
    }
    GkVector3d p[4], q[4];
    unsigned long np = 0, nq = 0;
    GetVectors(np, p);
    other.GetVectors(nq, q);
    for (unsigned long i = 0; i < np; ++i)
        for (unsigned long j = 0; j < nq; ++j) {
            GkVector3d const pq = p[i] * q[j];
            // Parallel corners have no product direction, and AddVector3d would report an error
            // for a null vector. If every product is null the result stays uninitialized.
            if (pq.LengthSquared() > 1e-24)
                res.AddVector3d(pq);
        }
    result = res;
    return 1000;
}

long GkPolarBox::Union(const GkPolarBox& other, GkPolarBox& result) const
{
    GkPolarBox res;
    if (m_eState == GK_PS_UNBOUNDED || other.m_eState == GK_PS_UNBOUNDED) {
        res.m_eState = GK_PS_UNBOUNDED;
        result = res;
        return 1000;
    }
    // The sum of the two reference directions, halfway between them, becomes the new B0, which
    // keeps the angles to both sets small. Opposite directions cancel, as do two empty boxes, and
    // the answer is then unbounded.
    GkVector3d const s = m_vBasis[0] + other.m_vBasis[0];
    if (s.LengthSquared() < 1e-24) {
        res.m_eState = GK_PS_UNBOUNDED;
        result = res;
        return 1000;
    }
    res.AddVector3d(s);
    GkVector3d v[4];
    unsigned long n = 0;
    // A box that holds nothing adds nothing.
    if (m_eState != GK_PS_UNINITIALIZED && GetVectors(n, v) == 1000)
        for (unsigned long i = 0; i < n; ++i)
            res.AddVector3d(v[i]);
    if (other.m_eState != GK_PS_UNINITIALIZED && other.GetVectors(n, v) == 1000)
        for (unsigned long i = 0; i < n; ++i)
            res.AddVector3d(v[i]);
    result = res;
    return 1000;
}

int GkPolarBox::AreDisjoint(const GkPolarBox& other) const
{
    if (m_eState == GK_PS_UNINITIALIZED || other.m_eState == GK_PS_UNINITIALIZED) {
        GK_REPORT(1001);
        return 0;
    }
    if (m_eState == GK_PS_UNBOUNDED || other.m_eState == GK_PS_UNBOUNDED)
        return 0;
    double d = m_vBasis[0].Dot(other.m_vBasis[0]);
    // Directions are compared as lines, so opposite ones count as equal. The limit 0.999999
    // corresponds to about 0.0014 radians.
    if (m_eState == GK_PS_SINGLE_POINT && other.m_eState == GK_PS_SINGLE_POINT)
        return gkos_Fabs(d) > 0.999999 ? 0 : 1;
    // Rounding can push the product of two unit vectors just past 1, outside the domain of the arc
    // cosine.
    if (d > 1.0)
        d = 1.0;
    if (d < -1.0)
        d = -1.0;
    double angle = gkos_ArcCosine(d);
    // Folds the angle between lines into a quarter turn: d = -0.5 gives 2.094, which becomes
    // 1.047.
    if (d < 0.0)
        angle = kPi - angle;
    // B0 lies in its own box's domain, so reference directions further apart than both diagonals
    // together separate the boxes without looking at corners.
    if (angle > my_Span() + other.my_Span() + 1e-6)
        return 1;
    if (angle < kSmallAngle)
        return 0;

    // Puts the other box's corners on the same side as this one by comparing the middle
    // directions; without it, boxes around opposite directions would be measured half a turn
    // apart.
    double const sign = EvaluateNormalized(0.5, 0.5).Dot(other.EvaluateNormalized(0.5, 0.5)) < 0.0 ? -1.0 : 1.0;
    GkVector3d corners[4];
    unsigned long n = 0;
    if (m_eState != GK_PS_SINGLE_POINT) {
        other.GetVectors(n, corners);
        GK_ASSERT(n > 0);
        if (n > 0) {
            GkExtent2d e(ComputePolarCoord(sign * corners[0]));
            for (unsigned long k = 1; k < n; ++k) {
                GkVector2d const pc = ComputePolarCoord(sign * corners[k]);
                if (m_sDomain.ContainsPoint2d(pc, 1e-12))
                    return 0;
                e.AddPoint2d(pc);
            }
            // The other box's corners span a rectangle in this box's angles. Only if it misses the
            // domain even after this small growth are the boxes called disjoint.
            e.ExpandAbsolute(1e-6);
            if (e.AreDisjoint(m_sDomain))
                return 1;
        }
    }
    // A single point has no frame to repeat the test in. Otherwise the roles are swapped, as the
    // other box's frame may separate what this one could not.
    if (other.m_eState == GK_PS_SINGLE_POINT)
        return 0;
    GetVectors(n, corners);
    GK_ASSERT(n > 0);
    if (n == 0)
        return 0;
    GkExtent2d e(other.ComputePolarCoord(sign * corners[0]));
    for (unsigned long k = 1; k < n; ++k) {
        GkVector2d const pc = other.ComputePolarCoord(sign * corners[k]);
        if (other.m_sDomain.ContainsPoint2d(pc, 1e-12))
            return 0;
        e.AddPoint2d(pc);
    }
    e.ExpandAbsolute(1e-6);
    return e.AreDisjoint(other.m_sDomain) ? 1 : 0;
}

int GkPolarBox::IsDisjointWithCone(const GkVector3d& axis, double halfAngle) const
{
    // Unbounded boxes may hold any direction; empty ones have no domain to test.
    if (m_eState == GK_PS_UNBOUNDED || m_eState == GK_PS_UNINITIALIZED)
        return 0;
    GkVector3d a = axis;
    // The cone is taken as two-sided: its axis is flipped to the side of B0 before any angle is
    // measured.
    if (m_vBasis[0].Dot(a) < 0.0)
        a = -a;
    if (m_eState == GK_PS_SINGLE_POINT) {
        double angle = 0.0;
        if (a.AngleBetween(m_vBasis[0], angle) != 1000)
            return 0;
        if (angle > kHalfPi)
            angle = kPi - angle;
        return angle > halfAngle ? 1 : 0;
    }
    // Growing the domain by the half angle reduces the cone to its axis: the two are disjoint when
    // the axis's polar coordinates fall outside the grown rectangle.
    GkExtent2d grown = m_sDomain;
    grown.ExpandAbsolute(halfAngle);
    return grown.ContainsPoint2d(ComputePolarCoord(a), 1e-12) ? 0 : 1;
}

int GkPolarBox::IsPerpendicularDisjointWithCone(const GkVector3d& axis, double halfAngle) const
{
    if (m_eState == GK_PS_UNBOUNDED)
        return 0;
    // This is the part of B0 across the axis, scaled by the squared length of the axis. For axis
    // (0,0,2) and B0 (0.6,0,0.8) it is (2.4,0,0). It vanishes when B0 runs along the axis, and no
    // direction is then left to test.
    GkVector3d const n = (axis * m_vBasis[0]) * axis;
    if (n.LengthSquared() < 1e-24)
        return 0;
    return IsDisjointWithCone(n, halfAngle);
}

int GkPolarBox::HasPerpendicularToVector(const GkVector3d& v) const
{
    if (m_eState == GK_PS_UNINITIALIZED || m_eState == GK_PS_UNBOUNDED)
        return 1;
    // The tolerances here and at the corners apply to raw dot products, so they act as angles only
    // when v has unit length.
    if (m_eState == GK_PS_SINGLE_POINT)
        return gkos_Fabs(m_vBasis[0].Dot(v)) < 0.001 ? 1 : 0;
    GkVector3d corners[4];
    unsigned long n = 0;
    if (GetVectors(n, corners) != 1000)
        return 1;
    int below = 0;
    int above = 0;
    // Corners on both sides of the plane across v mean that the box straddles it: products 0.3,
    // 0.2 and -0.1 answer 1 at the third corner. A corner within the tolerance of the plane
    // settles it at once.
    for (unsigned long k = 0; k < n; ++k) {
        double const d = corners[k].Dot(v);
        if (gkos_Fabs(d) < kCornerPerpTol)
            return 1;
        if (d > kCornerPerpTol) {
            if (below)
                return 1;
            above = 1;
        } else if (d < -kCornerPerpTol) {
            if (above)
                return 1;
            below = 1;
        }
    }
    return 0;
}

int GkPolarBox::HasLargerSpan(const GkPolarBox& other) const
{
    if (m_eState == GK_PS_UNINITIALIZED || other.m_eState == GK_PS_UNINITIALIZED) {
        GK_REPORT(1001);
        return 0;
    }
    // Ranks the states before comparing numbers: unbounded beats everything but another unbounded
    // box, and an arc or region beats a single point. Ties answer 0.
    if (m_eState == GK_PS_UNBOUNDED)
        return other.m_eState == GK_PS_UNBOUNDED ? 0 : 1;
    if (other.m_eState == GK_PS_UNBOUNDED)
        return 0;
    if (m_eState == GK_PS_SINGLE_POINT && other.m_eState == GK_PS_SINGLE_POINT)
        return 0;
    if (other.m_eState == GK_PS_SINGLE_POINT)
        return 1;
    return my_Span() > other.my_Span() ? 1 : 0;
}

void GkPolarBox::Dump() const
{
    gkos_WriteBuffer("GkPolarBox =  ");
    switch (m_eState) {
    case GK_PS_UNINITIALIZED:
        gkos_WriteBuffer("GK_PS_UNINITIALIZED\n");
        break;
    case GK_PS_SINGLE_POINT:
        gkos_WriteBuffer("GK_PS_SINGLE_POINT\n");
        break;
    case GK_PS_ARC:
        gkos_WriteBuffer("GK_PS_ARC\n");
        break;
    case GK_PS_REGION:
        gkos_WriteBuffer("GK_PS_REGION\n");
        break;
    case GK_PS_UNBOUNDED:
        gkos_WriteBuffer("GK_PS_UNBOUNDED\n");
        break;
    }
    // Basis vectors and domain are printed only in the states that have set them.
    if (m_eState == GK_PS_SINGLE_POINT || m_eState == GK_PS_ARC || m_eState == GK_PS_REGION) {
        gkos_WriteBuffer("        Basis vector[0] = ");
        m_vBasis[0].Dump();
    }
    if (m_eState == GK_PS_ARC || m_eState == GK_PS_REGION) {
        gkos_WriteBuffer("\n        Basis vector[1] = ");
        m_vBasis[1].Dump();
        gkos_WriteBuffer("\n        Basis vector[2] = ");
        m_vBasis[2].Dump();
        gkos_WriteBuffer("\n        Domain = ");
        m_sDomain.Dump();
    }
    gkos_WriteBuffer("\n");
}
