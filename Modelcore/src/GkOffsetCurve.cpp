// Planar offsets of curves, evaluated through the base curve.

#include "GkOffsetCurve.h"

// Evaluates a curve displaced sideways from a base curve by a fixed distance, at the same
// parameter t, so no geometry of its own is stored. Both evaluators ask the base for position and
// tangent, cross the tangent with the unit normal and step along the unitized result. Where the
// tangent vanishes they take a finite difference instead. A distance below 1e-12 in size hands the
// call straight to the base. Status 1000 means success; failures are reported and returned.
#define OFFSET_REPORT(code) gkos_ErrorMessage((long)(code), "GkOffsetCurve", __LINE__, (unsigned short const*)0)

GkOffsetCurve::GkOffsetCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval,
                             const GkVector3d& normal, double distance)
    : GkCurve(dimension), m_rBase(base), m_vNormal(normal), m_dDistance(distance), m_sInterval(interval)
{
    long status = m_vNormal.Unitize();
    if (status != 1000)
        OFFSET_REPORT(status);
}

GkOffsetCurve::~GkOffsetCurve() {}

void GkOffsetCurve::Dump() const
{
    gkos_WriteBuffer("GkOffsetCurve Dump\n");
}

// The finite-difference step of a vanishing base tangent, taken backward
// near the end of the interval.
static void my_DifferenceStep(const GkExtent1d& interval, double t, double& step)
{
    double const length = interval.GetMax() - interval.GetMin();
    double const h = 1e-6 * length;
    // The sign keeps t + step inside the interval: on [0, 2] the step is 2e-6 at t = 0 and -2e-6
    // at t = 2.
    step = t > interval.GetMax() - h ? -h : h;
}

long GkOffsetCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    long status;
    if (gkos_Fabs(m_dDistance) < 1e-12) {
        status = m_rBase.EvaluatePoint(t, point);
        if (status != 1000)
            OFFSET_REPORT(status);
        return status;
    }
    int const side = gkos_Fabs(t - m_sInterval.GetMax()) < 1e-12 ? 0 : 1;
    GkVector3d E[2];
    status = m_rBase.Evaluate(t, 1, side, E);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    GkVector3d T = E[1];
    if (T.LengthSquared() < 1e-24) {
        double D = 0.0;
        my_DifferenceStep(m_sInterval, t, D);
        GkVector3d P1;
        status = m_rBase.EvaluatePoint(t + D, P1);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        T = (P1 - E[0]) / D;
        // Written as a negated >= so that a NaN length fails too, which a plain < would let
        // through.
        if (!(T.LengthSquared() >= 1e-24)) {
            OFFSET_REPORT(1001);
            return 1001;
        }
    }
    // With tangent (1,0,0), normal (0,0,1) and distance 2 the point moves by (0,-2,0); a negative
    // distance takes the other side.
    GkVector3d w = T * m_vNormal;
    if (!(w.LengthSquared() >= 1e-24)) {
        OFFSET_REPORT(1001);
        return 1001;
    }
    status = w.Unitize();
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    point = E[0] + w * m_dDistance;
    return 1000;
}

// The caller's out must hold derivatives + 1 vectors.
long GkOffsetCurve::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    long status;
    if (gkos_Fabs(m_dDistance) < 1e-12) {
        status = m_rBase.Evaluate(t, derivatives, leftEval, out);
        if (status != 1000)
            OFFSET_REPORT(status);
        return status;
    }
    int const side = gkos_Fabs(t - m_sInterval.GetMax()) < 1e-12 ? 0 : leftEval;
    // The offset direction already uses the first derivative, so each order needs one more from
    // the base; capping m at 2 keeps m + 1 within E[4].
    unsigned long const m = derivatives < 2 ? derivatives : 2;
    GkVector3d E[4];
    status = m_rBase.Evaluate(t, m + 1, side, E);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    double const L = m_rBase.ApproximateLength(m_sInterval, 5);
    // Relative to the base's length, unlike the fixed limit in EvaluatePoint: for L = 10 a tangent
    // shorter than 1e-5 counts as vanishing.
    if (E[1].LengthSquared() < 1e-12 * L * L) {
        double D = 0.0;
        my_DifferenceStep(m_sInterval, t, D);
        GkVector3d F[3];
        status = m_rBase.Evaluate(t + D, m, side, F);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        E[1] = (F[0] - E[0]) / D;
        if (m == 2)
            E[2] = (F[1] - E[1]) / D;
        if (!(E[1].LengthSquared() >= 1e-24)) {
            OFFSET_REPORT(1001);
            return 1001;
        }
    }
    GkVector3d const w = E[1] * m_vNormal;
    if (!(w.LengthSquared() >= 1e-24)) {
        OFFSET_REPORT(1001);
        return 1001;
    }
    // A copy is unitized because the derivatives below still need w at its full length.
    GkVector3d unit = w;
    status = unit.Unitize();
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    out[0] = E[0] + unit * m_dDistance;
    if (derivatives >= 1)
        out[1] = E[1] + w.UnitizedDerivative(E[2] * m_vNormal) * m_dDistance;
    if (derivatives >= 2) {
        // Exact only for a unit-speed base turning counter-clockwise about
        // the normal; otherwise no second derivative is given.
        GkVector3d b = E[1] * E[2];
        double const lb = b.Length();
        out[2] = GkVector3d(0.0, 0.0, 0.0);
        if (!(lb < 1e-12) && (m_vNormal - b / lb).Length() < 1e-6)
            out[2] = E[2] + (E[3] * m_vNormal) * (m_dDistance / w.Length());
    }
    // Orders above 2 are zero-filled and answered with 1001, though out[0] to out[2] have been
    // written by then.
    if (derivatives > 2) {
        for (unsigned long i = 3; i <= derivatives; ++i)
            out[i] = GkVector3d(0.0, 0.0, 0.0);
        OFFSET_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// The offset shares the base's parameter, so the base's knots serve unchanged.
long GkOffsetCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_rBase.GetKnots(knots, multiplicities);
    if (status != 1000)
        OFFSET_REPORT(status);
    return status;
}
