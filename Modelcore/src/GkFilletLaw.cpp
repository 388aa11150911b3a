/*
 * Evaluates laws that give a fillet value, such as a radius, and its first two derivatives at a
 * caller's parameter. Both concrete laws map that parameter from the caller's extent into the
 * law's own extent, optionally reversed, and scale the derivatives back by the chain rule. The
 * linear law works from two end values; the B-spline law reads the x coordinate of a curve it
 * owns, which is either handed in or built from samples by a constructor. A constructor that
 * cannot build its curve leaves the pointer null, and evaluation then answers 1001 instead of the
 * success code 1000.
 */
#include "GkFilletLaw.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkHermiteCurve.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>

#define GKLAW_REPORT(code) gkos_ErrorMessage((long)(code), "GkFilletLaw", (unsigned long)__LINE__, (char const*)0)

namespace {

// The caller's parameter t of extent E in the law's own range L: the law
// parameter and the scale q = |E| / |L| of the mapping.
void my_map_to_law(double t, const GkExtent1d& E, const GkExtent1d& L, int reversed, double& s, double& q)
{
    double const lengthE = E.GetMax() - E.GetMin();
    double const lengthL = L.GetMax() - L.GetMin();
    // A caller extent of no length maps everything to its start instead of
    // dividing by zero.
    double a = lengthE != 0.0 ? (t - E.GetMin()) / lengthE : 0.0;
    if (reversed)
        a = 1.0 - a;
    // With t = 12 in [10, 20] and a law range of [0, 1], a is 0.2, so s is 0.2, or 0.8 when
    // reversed, and q is 10. One unit of t moves the law by 1/q, so callers divide by q once for
    // each order of derivative.
    s = L.GetMin() + a * lengthL;
    q = lengthL != 0.0 ? lengthE / lengthL : 0.0;
}

} // namespace

// ---- base law ------------------------------------------------------------------------

GkFilletLaw::GkFilletLaw() : m_LawExtent(0.0, 1.0), m_dEdgeArcLength(0.0), m_pExtendedEdgeCurve(nullptr) {}

GkFilletLaw::~GkFilletLaw()
{
    delete m_pExtendedEdgeCurve;
    m_pExtendedEdgeCurve = nullptr;
}

// The base has no formula, so it reports, returns 1001 and leaves the output array untouched.
long GkFilletLaw::Evaluate(double, const GkExtent1d&, int, double*) const
{
    GKLAW_REPORT(1001);
    return 1001;
}

int GkFilletLaw::IsLinearLaw() const { return 0; }

// ---- linear law ----------------------------------------------------------------------

GkLinearFilletLaw::GkLinearFilletLaw(double startValue, double endValue, GkExtent1d* extent)
    : m_dStartValue(startValue), m_dEndValue(endValue)
{
    // Without an extent the base constructor's range [0, 1] stays in force.
    if (extent)
        m_LawExtent = *extent;
}

GkLinearFilletLaw::~GkLinearFilletLaw() {}

long GkLinearFilletLaw::Evaluate(double t, const GkExtent1d& extent, int reversed, double* values) const
{
    double s = 0.0, q = 0.0;
    my_map_to_law(t, extent, m_LawExtent, reversed, s, q);
    double const rise = m_dEndValue - m_dStartValue;
    // The rise is taken per unit of law parameter, so the end value is reached at s = 1. A law
    // extent of [0, 0.5] covers just the first half of the rise.
    values[0] = m_dStartValue + rise * s;
    double const lengthE = extent.GetMax() - extent.GetMin();
    // Values 2 to 5 over the law range [0, 1], seen from a caller extent [10, 20], give a slope of
    // 3 * 1 / 10 = 0.3, or -0.3 when reversed. A caller extent of no length gives slope zero.
    values[1] = lengthE != 0.0 ? rise * (m_LawExtent.GetMax() - m_LawExtent.GetMin()) / lengthE : 0.0;
    if (reversed)
        values[1] = -values[1];
    values[2] = 0.0;
    return 1000;
}

int GkLinearFilletLaw::IsLinearLaw() const { return 1; }

// ---- B-spline law ----------------------------------------------------------------------

GkBSplineFilletLaw::GkBSplineFilletLaw(GkBSplineCurve* curve, GkExtent1d& extent) : m_pLawCurve(curve)
{
    // The law now owns the curve that was passed in: the destructor deletes it, so the caller must
    // not.
    m_LawExtent = extent;
}

GkBSplineFilletLaw::GkBSplineFilletLaw(const GkContext& context, const GkTA<double>& parameters,
                                       const GkTA<double>& values, unsigned long mode, GkExtent1d& extent,
                                       int& failed)
    : m_pLawCurve(nullptr)
{
    // Set first, so that the early returns below leave the caller with a failure and a null curve.
    failed = 1;
    m_LawExtent = extent;
    unsigned long const n = values.GetSize();
    if (n < 2 || parameters.GetSize() < n) {
        gkos_ErrorMessage(1005L, "GkFilletLaw", (unsigned long)__LINE__, "GK_ASSERT");
        return;
    }
    double const span = parameters[n - 1] - parameters[0];
    // Equal end parameters give no scale for the knot parameters.
    if (!(span != 0.0) || !std::isfinite(span)) {
        GKLAW_REPORT(1007);
        return;
    }
    // The parameters are scaled but not shifted: 2, 3, 4 become knots 1, 1.5, 2. Descending
    // parameters have a negative span, so their knots still ascend.
    double const scale = 1.0 / span;
    GkTA<GkVector3d> points(context), tangents(context);
    GkTA<double> knots(context);
    for (unsigned long i = 0; i < n; ++i) {
        double v = values[i];
        if (i > 0 && gkos_Fabs(values[i] - values[i - 1]) < 1e-12) {
            // Equal neighbours are pulled apart; a relative nudge of a zero
            // value would leave them equal.
            double nudge = v * 1e-6;
            if (gkos_Fabs(nudge) < 1e-9)
                nudge = 1e-9;
            v = v + nudge;
        }
        // Evaluate reads the x coordinate alone, so x must carry the law value.
        points.Add(GkVector3d(v, v, 0.0));
        tangents.Add(GkVector3d(0.0, 1.0 / (double)(n - 1), 0.0));
        knots.Add(parameters[i] * scale);
    }
    long status;
    if (mode == 1)
        status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)1, 3, 3, points,
                                                          tangents, nullptr, 1, m_pLawCurve);
    else if (n == 2)
        status = GkBSplineCurve::CreateLineSegment(context, 3, points[0], points[1], m_pLawCurve, 1);
    else
        status = GkBSplineCurve::InterpolatePoints(context, points, &knots, n == 3 ? 2 : 3, nullptr, nullptr, 0,
                                                   (GkInterpolationType)1, m_pLawCurve);
    // Whatever curve a failed build may have left is deleted, and the null pointer is what
    // Evaluate and the failed flag go by.
    if (status != 1000) {
        GKLAW_REPORT(status);
        delete m_pLawCurve;
        m_pLawCurve = nullptr;
    }
    failed = m_pLawCurve ? 0 : 1;
}

GkBSplineFilletLaw::GkBSplineFilletLaw(const GkContext& context, double radius1, double radius2, double outerRadius,
                                       double angle, double, double, GkExtent1d*)
    : m_pLawCurve(nullptr)
{
    double R = outerRadius;
    if (!(R > radius1 && R > radius2)) {
        GKLAW_REPORT(1001);
        R = radius1 + radius2;
    }
    double const A = R - radius2;
    double const B = R - radius1;
    double const c = std::cos(angle);
    // The ellipse through (B, 0) and the point at the angle and distance A
    // exists only for A |cos angle| < B.
    if (!(B > 0.0) || !(A * gkos_Fabs(c) < B)) {
        GKLAW_REPORT(1007);
        return;
    }
    double const sa = A * std::sin(angle);
    // Putting the point (A cos, A sin) into x²/B² + y²/k² = 1 and solving for k gives this. Radii
    // 1 and 2 with R = 5 and a right angle give B = 4, A = 3 and k = 3.
    double const k = std::sqrt(sa * sa / (1.0 - (A * c) * (A * c) / (B * B)));
    if (!(k > 0.0) || !std::isfinite(k)) {
        GKLAW_REPORT(1007);
        return;
    }
    GkTA<GkVector3d> points(context);
    GkTA<double> params(context);
    for (int i = 0; i <= 100; ++i) {
        double const u = i / 100.0;
        double const phi = u * angle;
        // Theta is the ellipse's own parameter for the direction phi, from tan(phi) = k sin(theta)
        // / (B cos(theta)). Past a right angle atan folds theta back, which is harmless because
        // rho uses only squares of its sine and cosine.
        double const theta = std::atan(std::tan(phi) * B / k);
        double const rho = std::sqrt((B * std::cos(theta)) * (B * std::cos(theta)) +
                                     (k * std::sin(theta)) * (k * std::sin(theta)));
        // At u = 0 rho is B and the value is radius1; at u = 1 rho is A and the value is radius2.
        points.Add(GkVector3d(R - rho, phi, 0.0));
        params.Add(u);
    }
    long const status = GkBSplineCurve::InterpolatePoints(context, points, &params, 2, nullptr, nullptr, 0,
                                                          (GkInterpolationType)1, m_pLawCurve);
    if (status != 1000) {
        GKLAW_REPORT(status);
        delete m_pLawCurve;
        m_pLawCurve = nullptr;
    }
}

GkBSplineFilletLaw::GkBSplineFilletLaw(const GkContext& context, double radius0, double radius1, double slope0,
                                       double slope1, GkExtent1d*)
    : m_pLawCurve(nullptr)
{
    // These are the x speeds of the Hermite curve at its ends, 2 at the larger radius and 1 at the
    // other. With either choice x(t) rises strictly, t³ - t² + t or t³ - 2t² + 2t, which keeps the
    // interpolation parameters below in ascending order.
    double e0 = 1.0, e1 = 2.0;
    if (radius0 > radius1) {
        e0 = 2.0;
        e1 = 1.0;
    }
    GkVector3d const P0(0.0, radius0, 0.0), T0(e0, slope0, 0.0), P1(1.0, radius1, 0.0), T1(e1, slope1, 0.0);
    GkTA<GkVector3d> points(context);
    GkTA<double> params(context);
    for (int i = 0; i <= 100; ++i) {
        double const t = i / 100.0;
        double const t2 = t * t, t3 = t2 * t;
        GkVector3d const H = P0 * (2 * t3 - 3 * t2 + 1) + T0 * (t3 - 2 * t2 + t) + P1 * (3 * t2 - 2 * t3) +
                             T1 * (t3 - t2);
        // The Hermite curve holds the parameter in x and the radius in y; they are swapped because
        // the law value is read from x.
        points.Add(GkVector3d(H.y, H.x, 0.0));
        params.Add(H.x);
    }
    long const status = GkBSplineCurve::InterpolatePoints(context, points, &params, 3, nullptr, nullptr, 0,
                                                          (GkInterpolationType)1, m_pLawCurve);
    if (status != 1000) {
        GKLAW_REPORT(status);
        delete m_pLawCurve;
        m_pLawCurve = nullptr;
    }
}

GkBSplineFilletLaw::~GkBSplineFilletLaw()
{
    delete m_pLawCurve;
    m_pLawCurve = nullptr;
}

long GkBSplineFilletLaw::Evaluate(double t, const GkExtent1d& extent, int reversed, double* values) const
{
    // A law whose curve could not be built has no values.
    if (!m_pLawCurve) {
        GKLAW_REPORT(1001);
        return 1001;
    }
    GkExtent1d const I = m_pLawCurve->GetNaturalInterval();
    double s = 0.0, q = 0.0;
    my_map_to_law(t, extent, m_LawExtent, reversed, s, q);
    double const s0 = s;
    if (s < I.GetMin() || s > I.GetMax()) {
        double const tol = 1e-12 * ((gkos_Fabs(I.GetMin()) + 1.0) + gkos_Fabs(I.GetMax()));
        if (s < I.GetMin() && I.GetMin() < s + tol)
            s = I.GetMin();
        else if (s - tol < I.GetMax() && I.GetMax() < s)
            s = I.GetMax();
        if (s < I.GetMin())
            s = I.GetMin();
        if (s > I.GetMax())
            s = I.GetMax();
    }
    GkVector3d C[3];
    long const status = m_pLawCurve->Evaluate(s, 2, 1, C);
    if (status != 1000) {
        GKLAW_REPORT(status);
        return status;
    }
    // Beyond its curve the law goes on as a straight line.
    C[0] = C[0] - C[1] * (s - s0);
    values[0] = C[0].x;
    values[1] = q != 0.0 ? C[1].x / q : 0.0;
    if (reversed)
        values[1] = -values[1];
    // Reversal changes the sign of the first derivative only, since the second carries the sign
    // twice.
    values[2] = q != 0.0 ? C[2].x / (q * q) : 0.0;
    // Inside the curve a value below 0.001 is raised to it and treated as constant, hence the zero
    // derivatives. At an end the value passes unchanged, so a law may run down to zero there.
    int const onEnd = gkos_Fabs(s - I.GetMin()) < 1e-12 || gkos_Fabs(s - I.GetMax()) < 1e-12;
    if (values[0] < 0.001 && !onEnd) {
        values[0] = 0.001;
        values[1] = 0.0;
        values[2] = 0.0;
    }
    return 1000;
}

int GkBSplineFilletLaw::IsLinearLaw() const
{
    if (!m_pLawCurve)
        return 0;
    return m_pLawCurve->GetDegree() == 1 ? 1 : 0;
}
