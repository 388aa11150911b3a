// Cubic Hermite curves over [0, 1].

#include "GkHermiteCurve.h"

#define HERMITE_REPORT(code) gkos_ErrorMessage((long)(code), "GkHermiteCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (HERMITE_REPORT(1001), 1001L)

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

GkHermiteCurve::GkHermiteCurve(unsigned long dimension, const GkHermiteCurve& base, const GkVector3d&, double)
    : GkCurve(dimension), m_vP0(base.m_vP0), m_vT0(base.m_vT0), m_vP1(base.m_vP1), m_vT1(base.m_vT1)
{
    // The offset construction comes with the rest of the class; until then the
    // curve is a copy of its base.
    HERMITE_REPORT(1001);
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

long GkHermiteCurve::CalculateBoundingBox(const GkExtent1d&, GkExtent3d*, GkPseudoBox*) const
{
    return NOT_BUILT;
}

long GkHermiteCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkHermiteCurve::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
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
    HERMITE_REPORT(1001);
    return 0.0;
}

double GkHermiteCurve::ComputeAngleSpannedInDegrees() const
{
    HERMITE_REPORT(1001);
    return 0.0;
}
