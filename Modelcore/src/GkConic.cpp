// Two-dimensional implicit conics. Evaluation, the implicit equation, point
// inversion and the intersections come with the rest of the analytic curve
// work; until then they report 1001.

#include "GkConic.h"

#include <cmath>

namespace {

long my_not_yet(int line)
{
    gkos_ErrorMessage(1001L, GK_FILE, (unsigned long)line, (char const*)nullptr);
    return 1001;
}

} // namespace

GkConic::GkConic(GkConicType type, double a, double b)
    : GkCurve(2), m_eType((int32_t)type), m_dA(a), m_dB(b), m_vOrigin(0.0, 0.0), m_dAngle(0.0), m_dSine(0.0),
      m_dCosine(1.0)
{
}

GkConic::~GkConic() {}

long GkConic::GetType() const { return 14020; }

int GkConic::IsKindOf(long id) const { return id == 14020 || GkCurve::IsKindOf(id); }

void GkConic::Dump() const { gkos_WriteBuffer("GkConic Dump\n"); }

long GkConic::Evaluate(double, unsigned long, int, GkVector3d*) const { return my_not_yet(__LINE__); }

long GkConic::EvaluatePoint(double, GkVector3d&) const { return my_not_yet(__LINE__); }

GkExtent1d GkConic::GetNaturalInterval() const
{
    my_not_yet(__LINE__);
    return GkExtent1d(0.0, 0.0);
}

long GkConic::IntersectImplicitConic(double*, GkTA<double>&, GkTA<unsigned long>&) const
{
    return my_not_yet(__LINE__);
}

long GkConic::ComputeImplicitEquation(double*) const { return my_not_yet(__LINE__); }

long GkConic::Transform2D(double, const GkVector2d&) { return my_not_yet(__LINE__); }

long GkConic::InvertPointOnConic(const GkVector3d&, int& found, double&) const
{
    found = 0;
    return my_not_yet(__LINE__);
}

long GkConic::IntersectConic(const GkExtent1d&, const GkConic&, const GkExtent1d&, double,
                             GkSolutionArray& solutions) const
{
    solutions.ReSet();
    return my_not_yet(__LINE__);
}
