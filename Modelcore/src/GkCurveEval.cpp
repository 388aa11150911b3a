// Evaluation services every curve gets from its evaluators: the exchange
// parameterisation defaults, geometric evaluation (curvature and torsion),
// continuity classes at knots and snapping to knots.

#include "GkCurve.h"

#include "GkCurveInternal.h"
#include "gkos_math.h"

namespace {

// Answers geometric questions about a curve from its own Evaluate, GetKnots and natural interval,
// and keeps no state between calls. Status 1000 is success; other codes go back to the caller.
// Continuity is judged by evaluating a knot once from each side and handing both results to
// my_continuity_of_sides, which sorts them into a class. The list version first matches each
// parameter to a knot, because the two sides can differ only there. The STEP conversions and
// GetKnots are plain defaults: an identity mapping and an empty knot list.
const double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// ((T x D2) x T) / |D1|^2: the curvature vector, T the unit tangent of D1.
GkVector3d my_curvature_vector(const GkVector3d& unitTangent, const GkVector3d& d1, const GkVector3d& d2)
{
    // The double cross product strips from d2 its part along the tangent, so a mere change of
    // speed adds no curvature. d1 must have length; both callers test that first.
    return ((unitTangent * d2) * unitTangent) / d1.LengthSquared();
}

} // namespace

double my_convert_to_parameter_delta(const GkVector3d& derivative, const GkVector3d& displacement)
{
    double const length = derivative.Length();
    // A derivative without length gives no direction to move in, so the answer is no step.
    // Otherwise a derivative (2,0,0) and displacement (1,5,0) give 2 / 4 = 0.5.
    if (length < 1e-12)
        return 0.0;
    return derivative.Dot(displacement) / (length * length);
}

long GkCurve::ConvertTFromNURBSToSTEP(double t, double& stepT) const
{
    stepT = t;
    return 1000;
}

long GkCurve::ConvertTFromSTEPToNURBS(double stepT, double& t) const
{
    t = stepT;
    return 1000;
}

long GkCurve::EvaluateSTEP(double stepT, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    // stepT goes to Evaluate unconverted, which agrees with the two conversions above only because
    // both are the identity.
    long status = Evaluate(stepT, derivatives, leftEval, out);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}

long GkCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    knots.ReSet();
    if (multiplicities)
        multiplicities->ReSet();
    return 1000;
}

// out needs room for n + 1 vectors, n counted after the cap at 3. out[1] is the raw first
// derivative, not a unit tangent. A 1001 leaves the entries before the undefined one already
// written.
long GkCurve::EvaluateGeometric(double t, unsigned long n, int leftEval, GkVector3d* out) const
{
    // Only point, tangent, curvature and torsion are defined; a larger request
    // is answered up to the torsion, so the local vectors are never overrun.
    GK_CURVE_ASSERT(n <= 3);
    if (n > 3)
        n = 3;
    GkVector3d d[4];
    long status = Evaluate(t, n, leftEval, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    out[0] = d[0];
    if (n == 0)
        return 1000;
    out[1] = d[1];
    if (n == 1)
        return 1000;
    double const s = d[1].LengthSquared();
    if (s < 1e-24)
        return 1001;
    // s is already a squared length, so s * s is the fourth power of the speed. On a circle of
    // radius 2 run by angle, d1 = (0,2,0) and d2 = (-2,0,0) give (-8,0,0) / 16 = (-0.5,0,0), of
    // length 1 / radius.
    out[2] = ((d[1] * d[2]) * d[1]) / (s * s);
    if (n == 2)
        return 1000;
    // Torsion needs a bending curve: a straight one answers n = 2 with zero curvature but n = 3
    // with 1001.
    if (d[2].Length() < 1e-12)
        return 1001;
    double const c = (d[1] * d[2]).LengthSquared();
    if (c < 1e-24)
        return 1001;
    double const tau = (d[1] * d[2]).Dot(d[3]) / c;
    GkVector3d b = out[1] * out[2];
    if (b.LengthSquared() > 1e-24) {
        status = b.Unitize();
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    // The torsion comes out as a vector along the binormal, its sign shown by the direction.
    out[3] = tau * b;
    return 1000;
}

long GkCurve::ContinuityAtParameter(double t, GkContinuityType& continuity) const
{
    GkVector3d a[3];
    GkVector3d b[3];
    long status = Evaluate(t, 2, 1, a);
    if (status == 1000)
        status = Evaluate(t, 2, 0, b);
    // A failed evaluation is passed on as the status, which is tested before a or b is read.
    return my_continuity_of_sides(status, a, b, continuity);
}

long my_continuity_of_sides(long status, const GkVector3d* a, const GkVector3d* b, GkContinuityType& continuity)
{
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const m = a[0].GetMaxDimension();
    // The squared gap is compared, so with m = 99 the points may lie 1e-5 apart.
    if ((a[0] - b[0]).LengthSquared() > 1e-12 * (1.0 + m)) {
        continuity = GK_CONTINUITY_GAP;
        return 1000;
    }
    // The speeds are read where they are needed (a square root of a sum of
    // squares reports nothing).
    if ((a[1] - b[1]).LengthSquared() > 1e-6 * (a[1].LengthSquared() + 1.0)) {
        double const lengthA = a[1].Length();
        double const lengthB = b[1].Length();
        // The first derivatives differ: compare directions, then curvatures.
        if (lengthA < 1e-12 || lengthB < 1e-12) {
            // With one side standing still there is no direction to compare, so the points must
            // now meet this much tighter, unsquared limit; a gap of 1e-8 near the origin passed
            // above but ends in 1001 here.
            if (a[0].DistanceBetween(b[0]) > 1e-12 * (1.0 + m)) {
                GK_CURVE_REPORT(1001);
                return 1001;
            }
            continuity = GK_CONTINUITY_POSITION;
            return 1000;
        }
        GkVector3d const ta = a[1] / lengthA;
        GkVector3d const tb = b[1] / lengthB;
        GkVector3d d = ta - tb;
        if (d.LengthSquared() > 1e-24) {
            double angle = 0.0;
            status = ta.AngleBetween(tb, angle);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            // Tangents less than one degree apart count as parallel, and the zeroed difference
            // lets them through to the curvature test.
            if (angle * kDegreesPerRadian < 1.0)
                d = GkVector3d(0.0, 0.0, 0.0);
        }
        if (!(d.LengthSquared() < 1e-24)) {
            continuity = GK_CONTINUITY_POSITION;
            return 1000;
        }
        GkVector3d const ka = my_curvature_vector(ta, a[1], a[2]);
        GkVector3d const kb = my_curvature_vector(tb, b[1], b[2]);
        continuity = (ka - kb).LengthSquared() < 1e-6 * ka.LengthSquared() ? GK_CONTINUITY_TANGENT_CURVATURE
                                                                             : GK_CONTINUITY_TANGENT_DIRECTION;
        return 1000;
    }
    continuity = GK_CONTINUITY_FIRST_DERIVATIVE;
    if ((a[2] - b[2]).LengthSquared() < 1e-7 * (a[2].LengthSquared() + 1.0)) {
        continuity = GK_CONTINUITY_SECOND_DERIVATIVE;
    } else if (a[1].LengthSquared() > 1e-12 && b[1].LengthSquared() > 1e-12) {
        // Second derivatives may differ along the tangent alone: with first derivative (1,0,0),
        // (0,1,0) and (5,1,0) both give curvature (0,1,0).
        GkVector3d const ka = my_curvature_vector(a[1] / a[1].Length(), a[1], a[2]);
        GkVector3d const kb = my_curvature_vector(b[1] / b[1].Length(), b[1], b[2]);
        if ((ka - kb).LengthSquared() < 1e-7 * ka.LengthSquared())
            continuity = GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE;
    }
    return 1000;
}

long GkCurve::ContinuitiesAtParameters(const GkTA<double>& parameters, GkTA<GkContinuityType>& continuities) const
{
    continuities.ReSet();
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    // A curve without knots lists none; every interior parameter is then smooth.
    (void)GetKnots(knots, nullptr);
    GkExtent1d const interval = GetNaturalInterval();
    for (unsigned long i = 0; i < parameters.GetSize(); ++i) {
        double const t = parameters[i];
        if (interval.IsValueOnBoundary(t, 1e-12)) {
            continuities.Add(GK_CONTINUITY_GAP);
            continue;
        }
        double value = t;
        int matched = 0;
        for (unsigned long k = 0; k < knots.GetSize(); ++k) {
            if (gkos_Fabs(knots[k] - value) < 1e-6) {
                // The evaluation must be made at the knot itself: at 0.5000004 beside a knot 0.5,
                // both sides would read the same span and look smooth.
                value = knots[k];
                matched = 1;
            }
        }
        if (!matched) {
            continuities.Add(GK_CONTINUITY_NO_KNOT);
            continue;
        }
        GkContinuityType continuity = GK_CONTINUITY_GAP;
        long status = ContinuityAtParameter(value, continuity);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        continuities.Add(continuity);
    }
    return 1000;
}

long GkCurve::SnapToKnots(double t, double tolerance, double& snapped) const
{
    // Set before the knots are read, so t stands when GetKnots fails or no knot is near.
    snapped = t;
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    long status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // The test is strict and the loop runs on, so the last listed knot within the tolerance is
    // taken.
    for (unsigned long k = 0; k < knots.GetSize(); ++k)
        if (gkos_Fabs(knots[k] - t) < tolerance)
            snapped = knots[k];
    return 1000;
}

void GkCurve::DrawCurvature(double scale, unsigned long steps) const
{
    GK_CURVE_ASSERT(steps >= 1);
    // The assert only reports and carries on; this return keeps the fraction below from dividing
    // by zero.
    if (steps < 1)
        return;
    GkExtent1d const interval = GetNaturalInterval();
    // Both ends are included: 4 steps draw at fractions 0, 0.25, 0.5, 0.75 and 1, skipping points
    // without a defined curvature.
    for (unsigned long i = 0; i <= steps; ++i) {
        GkVector3d out[3];
        double const t = interval.Evaluate((double)i / (double)steps);
        if (EvaluateGeometric(t, 2, 1, out) != 1000)
            continue;
        (out[2] * scale).Draw(&out[0]);
    }
}
