// Cubic Hermite curves over [0, 1].

#include "GkHermiteCurve.h"

#include "GkExtent3d.h"
#include "GkPseudoBox.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#define HERMITE_REPORT(code) gkos_ErrorMessage((long)(code), "GkHermiteCurve", __LINE__, (unsigned short const*)0)

GkHermiteCurve::GkHermiteCurve(const GkVector3d& p0, const GkVector3d& t0, const GkVector3d& p1, const GkVector3d& t1,
                               unsigned long dimension)
    : GkCurve(dimension), m_vP0(p0), m_vT0(t0), m_vP1(p1), m_vT1(t1)
{
    my_SetCoefficients();
}

GkHermiteCurve::GkHermiteCurve(const GkVector2d& p0, const GkVector2d& t0, const GkVector2d& p1, const GkVector2d& t1,
                               unsigned long dimension)
    : GkCurve(dimension), m_vP0(p0), m_vT0(t0), m_vP1(p1), m_vT1(t1)
{
    my_SetCoefficients();
}

// Approximates the offset of base by one cubic. The end points move by distance along v and u, and
// the new end legs stay parallel to the old ones, so only the leg lengths are left to fit.
GkHermiteCurve::GkHermiteCurve(unsigned long dimension, const GkHermiteCurve& base, const GkVector3d& normal,
                               double distance)
    : GkCurve(dimension)
{
    // The offset never fails: every degenerate input is reported and the
    // construction completes with what results.
    GkVector3d N = normal;
    long status = N.Unitize();
    if (status != 1000)
        HERMITE_REPORT(status);
    GkVector3d B0, B1, B2, B3;
    base.GetBezierPoints(B0, B1, B2, B3);
    const GkVector3d H = B1 - B0, M = B2 - B1, A = B3 - B2, W = B3 - B0;
    if (H.LengthSquared() < 1e-24)
        HERMITE_REPORT(1001);
    if (A.LengthSquared() < 1e-24)
        HERMITE_REPORT(1001);
    // For a leg along +y and a normal along +z, v points along +x; reversing the normal moves the
    // offset to the other side.
    GkVector3d v = H * N, u = A * N;
    if (v.LengthSquared() < 1e-24)
        HERMITE_REPORT(1001);
    else
        v.Unitize();
    if (u.LengthSquared() < 1e-24)
        HERMITE_REPORT(1001);
    else
        u.Unitize();
    const double d = distance;
    const GkVector3d Q0 = B0 + d * v, Q3 = B3 + d * u;
    GkVector3d Q1, Q2;
    // Neither M nor A has a component along v, as on a straight base, so each inner point moves
    // with its own end and the legs keep their lengths.
    if (gkos_Fabs(M.Dot(v)) < 1e-12 && gkos_Fabs(A.Dot(v)) < 1e-12) {
        Q1 = B1 + d * v;
        Q2 = B2 + d * u;
    } else if (gkos_Fabs(A.Dot(v)) < 1e-12) {
        // Parallel end legs make the divisors of the general case vanish. For a half circle of
        // radius 1 with legs of 4/3 and distance 1, s = (8/3) / (8/3) = 1, so the legs double to
        // 8/3, as radius 2 needs.
        const double s = (8.0 * d / 3.0) / (H.Length() + A.Length());
        Q1 = B1 + d * v + s * H;
        Q2 = B2 + d * u - s * A;
    } else {
        // S has the direction of the base tangent at t = 0.5, where the derivative is 0.75 * (M +
        // W). On a planar base the leg lengths then put the middle of the offset at distance from
        // the middle of the base.
        const GkVector3d S = M + W;
        if (S.LengthSquared() < 1e-24)
            HERMITE_REPORT(1001);
        const GkVector3d m = 2.0 * S / S.Length() - H / H.Length() - A / A.Length();
        Q1 = B1 + d * v + (4.0 * d / 3.0) * (m.Dot(A) / (A.Length() * H.Dot(u))) * H;
        Q2 = B2 + d * u + (4.0 * d / 3.0) * (m.Dot(H) / (H.Length() * A.Dot(v))) * A;
    }
    m_vP0 = Q0;
    // The factor 3 undoes the division in GetBezierPoints.
    m_vT0 = 3.0 * (Q1 - Q0);
    m_vP1 = Q3;
    m_vT1 = 3.0 * (Q3 - Q2);
    my_SetCoefficients();
}

GkHermiteCurve& GkHermiteCurve::operator=(const GkHermiteCurve& other)
{
    GkCurve::operator=(other);
    m_vP0 = other.m_vP0;
    m_vT0 = other.m_vT0;
    m_vP1 = other.m_vP1;
    m_vT1 = other.m_vT1;
    m_vA2 = other.m_vA2;
    m_vA3 = other.m_vA3;
    return *this;
}

GkHermiteCurve::~GkHermiteCurve() {}

void GkHermiteCurve::my_SetCoefficients()
{
    m_vA2 = 3.0 * (m_vP1 - m_vP0) - 2.0 * m_vT0 - m_vT1;
    m_vA3 = 2.0 * (m_vP0 - m_vP1) + m_vT0 + m_vT1;
}

void GkHermiteCurve::Dump() const
{
    gkos_WriteBuffer("GkHermiteCurve Dump\n");
}

long GkHermiteCurve::CalculateBoundingBox(const GkExtent1d&, GkExtent3d* box, GkPseudoBox* orientedBox) const
{
    // The whole curve, from its four Bezier points, whatever the interval.
    if (!box && !orientedBox)
        gkos_ErrorMessage(1005L, "GkHermiteCurve", __LINE__, "GK_ASSERT");
    // A Bezier curve stays in the convex hull of its points, so the boxes enclose it but can be
    // loose: heights 0, 1, 1, 0 peak at 0.75, yet the box reaches 1.
    GkVector3d B[4];
    GetBezierPoints(B[0], B[1], B[2], B[3]);
    if (orientedBox) {
        *orientedBox = GkPseudoBox();
        const GkVector3d chord = B[3] - B[0];
        // A chord shorter than 1e-6 gives no reliable direction, so a closed curve keeps the
        // default basis.
        if (chord.LengthSquared() >= 1e-12) {
            GkVector3d e0, e1, e2;
            if (chord.MakeUnitOrthoVectors(&m_vT0, e0, e1, e2) == 1000)
                orientedBox->SetBasis(e0, e1, e2);
        }
        for (const GkVector3d& b : B)
            orientedBox->AddPoint3d(b);
    }
    if (box) {
        box->SetMinMax(B[0], B[0]);
        for (int i = 1; i < 4; ++i)
            box->AddPoint3d(B[i]);
    }
    return 1000;
}

long GkHermiteCurve::Evaluate(double t, unsigned long n, int, GkVector3d* out) const
{
    // The caller provides room for n + 1 vectors; derivatives of a cubic vanish from the fourth
    // on.
    for (unsigned long k = 4; k <= n; ++k)
        out[k] = GkVector3d(0.0, 0.0, 0.0);
    out[0] = m_vP0 + t * (m_vT0 + t * (m_vA2 + t * m_vA3));
    if (n >= 1)
        out[1] = m_vT0 + t * (2.0 * m_vA2 + 3.0 * t * m_vA3);
    if (n >= 2)
        out[2] = 2.0 * m_vA2 + 6.0 * t * m_vA3;
    if (n >= 3)
        out[3] = 6.0 * m_vA3;
    return 1000;
}

long GkHermiteCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    point = m_vP0 + t * (m_vT0 + t * (m_vA2 + t * m_vA3));
    return 1000;
}

void GkHermiteCurve::GetBezierPoints(GkVector3d& b0, GkVector3d& b1, GkVector3d& b2, GkVector3d& b3) const
{
    b0 = m_vP0;
    b1 = m_vP0 + m_vT0 / 3.0;
    b2 = m_vP1 - m_vT1 / 3.0;
    b3 = m_vP1;
}

double GkHermiteCurve::ComputeChordHeight() const
{
    GkVector3d B0, B1, B2, B3;
    GetBezierPoints(B0, B1, B2, B3);
    // A closed curve has no chord to measure from, so the length of its control polygon is
    // returned instead.
    if ((m_vP0 - m_vP1).LengthSquared() < 1e-24)
        return (B1 - B0).Length() + (B2 - B1).Length() + (B3 - B2).Length();
    double d1 = 0, d2 = 0, s = 0;
    gkgu_SegmentPointDistance(m_vP0, m_vP1, B1, d1, s);
    gkgu_SegmentPointDistance(m_vP0, m_vP1, B2, d2, s);
    return d1 > d2 ? d1 : d2;
}

// Sums the turns between successive Bezier legs: a quarter circle turns 45 degrees at each inner
// point, which gives 90.
double GkHermiteCurve::ComputeAngleSpannedInDegrees() const
{
    GkVector3d B0, B1, B2, B3;
    GetBezierPoints(B0, B1, B2, B3);
    const GkVector3d L1 = B1 - B0, L2 = B2 - B1, L3 = B3 - B2;
    if (L2.LengthSquared() < 1e-24)
        return 360.0;
    // zero legs make no angle: quiet, the answer says so
    if (L1.LengthSquared() < 1e-24 || L3.LengthSquared() < 1e-24)
        return 360.0;
    double a1 = 0, a2 = 0;
    if (L1.AngleBetween(L2, a1) != 1000 || L2.AngleBetween(L3, a2) != 1000)
        return 360.0;
    return (a1 + a2) * 180.0 / 3.141592653589793;
}
