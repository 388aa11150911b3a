// Curves mapped through a space deformer.

#include "GkDeformedCurve.h"

#define DEFORMED_REPORT(code) gkos_ErrorMessage((long)(code), "GkDeformedCurve", __LINE__, (unsigned short const*)0)

GkDeformedCurve::GkDeformedCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval,
                                 GkSpaceDeformer* deformer)
    : GkCurve(dimension), m_rBase(base), m_pDeformer(deformer), m_sInterval(interval)
{
    // The magnitude check reads the maximum kept by the deformer itself, so it is cleared before
    // this curve's first evaluation; building another curve over the same deformer clears it
    // again.
    if (m_pDeformer)
        m_pDeformer->ResetMaxDeform();
}

GkDeformedCurve::~GkDeformedCurve() {}

void GkDeformedCurve::Dump() const
{
    gkos_WriteBuffer("GkDeformedCurve Dump\n");
}

long GkDeformedCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    if (!m_pDeformer) {
        DEFORMED_REPORT(1006);
        return 1006;
    }
    GkVector3d p;
    long const status = m_rBase.EvaluatePoint(t, p);
    if (status != 1000) {
        DEFORMED_REPORT(status);
        return status;
    }
    point = m_pDeformer->DeformPointAndSetMaxDeform(p);
    return 1000;
}

// The derivatives are divided differences of n + 1 deformed points, so nothing here needs
// derivatives of the base curve or of the deformer.
long GkDeformedCurve::Evaluate(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    // Four sample points are held: three derivatives at most. Higher orders
    // are answered as zero rather than read past the samples.
    unsigned long n = derivatives;
    if (n > 3) {
        gkos_ErrorMessage(1005L, "GkDeformedCurve", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
        for (unsigned long j = 4; j <= derivatives; ++j)
            out[j] = GkVector3d(0.0, 0.0, 0.0);
        n = 3;
    }
    GkExtent1d const I = GetNaturalInterval();
    double h = 0.001 * ((I.GetMax() - I.GetMin()) + 1.0);
    // Near the upper end the samples step backwards to stay inside the interval. On [0, 1] h is
    // 0.002, so t = 1 with n = 3 samples 1, 0.998, 0.996 and 0.994; dividing by the negative h
    // keeps the signs right.
    if (t + n * h > I.GetMax())
        h = -h;
    GkVector3d Q[4];
    for (unsigned long i = 0; i <= n; ++i) {
        long const status = EvaluatePoint(t + i * h, Q[i]);
        if (status != 1000) {
            DEFORMED_REPORT(status);
            return status;
        }
    }
    out[0] = Q[0];
    // Pass j turns Q into the differences of order j, shrinking it by one entry, so Q[0] is the
    // j-th derivative at t.
    for (unsigned long j = 1; j <= n; ++j) {
        for (unsigned long k = 0; k + j <= n; ++k)
            Q[k] = (Q[k + 1] - Q[k]) / h;
        out[j] = Q[0];
    }
    return 1000;
}

long GkDeformedCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    long status = m_rBase.GetKnots(knots, multiplicities);
    if (status != 1000)
        DEFORMED_REPORT(status);
    return status;
}

int GkDeformedCurve::CheckDeformationMagnitude(double tolerance) const
{
    if (!m_pDeformer)
        return 0;
    return m_pDeformer->GetMaxDeform().Length() > tolerance ? 1 : 0;
}
