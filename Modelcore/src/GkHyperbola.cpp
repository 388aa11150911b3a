// Hyperbolic arcs. The record construction, the STEP parameter operations
// and the record edits come with the rest of the analytic curve work; until
// then they report 1001.

#include "GkHyperbola.h"

#include "GkContext.h"

namespace {

constexpr double kUnbounded = 1234567.0;

} // namespace

GkHyperbola::GkHyperbola(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                         const GkExtent1d& domain, double semiAxis, double semiImageAxis, unsigned long dim)
    : GkBSplineCurve(dim), m_Position(), m_AnalDomain(domain), m_dSemiAxis(semiAxis), m_dSemiImageAxis(semiImageAxis)
{
    if (!(semiAxis > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    if (!(semiImageAxis > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    m_Position.SetCanonical(origin, xAxis, yAxis);
    long const status = GkHyperbola::MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    m_eCurveForm = GK_BSPLINE_FORM_HYPERBOLIC_ARC;
}

GkHyperbola::GkHyperbola(const GkHyperbola& other)
    : GkBSplineCurve(other), m_Position(other.m_Position), m_AnalDomain(other.m_AnalDomain),
      m_dSemiAxis(other.m_dSemiAxis), m_dSemiImageAxis(other.m_dSemiImageAxis)
{
}

GkHyperbola::~GkHyperbola() {}

long GkHyperbola::GetType() const { return 14024; }

int GkHyperbola::IsKindOf(long id) const { return id == 14024 || GkBSplineCurve::IsKindOf(id); }

int GkHyperbola::IsBounded() const
{
    return (m_AnalDomain.GetMin() == -kUnbounded && m_AnalDomain.GetMax() == kUnbounded) ? 0 : 1;
}

long GkHyperbola::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double semiAxis,
                                  double semiImageAxis, GkHyperbola*& result)
{
    result = new (context) GkHyperbola(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                       GkExtent1d(-1.0, 1.0), semiAxis, semiImageAxis, 3);
    return 1000;
}

long GkHyperbola::GetCanonical(GkAxis2Placement& position, double& semiAxis, double& semiImageAxis) const
{
    position = m_Position;
    semiAxis = m_dSemiAxis;
    semiImageAxis = m_dSemiImageAxis;
    return 1000;
}

long GkHyperbola::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkHyperbola(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

void GkHyperbola::Dump() const
{
    my_NotYet(__LINE__);
    GkBSplineCurve::Dump();
}

long GkHyperbola::AdjustSTEPInterval(const GkExtent1d&) { return my_NotYet(__LINE__); }

long GkHyperbola::EvaluateSTEP(double, unsigned long, int, GkVector3d*) const { return my_NotYet(__LINE__); }

long GkHyperbola::GlobalPointSolveSTEP(const GkExtent1d&, GkSolverOperationType, const GkVector3d&, double,
                                       const double*, const GkVector3d*, GkSolutionRequestedType, GkSolutionArray&)
{
    return my_NotYet(__LINE__);
}

long GkHyperbola::MakeNurb() { return my_NotYet(__LINE__); }

long GkHyperbola::ReverseParameterization(const GkExtent1d&, GkExtent1d&) { return my_NotYet(__LINE__); }

long GkHyperbola::STEPInversion(const GkVector3d&, double&) const { return my_NotYet(__LINE__); }

long GkHyperbola::Transform(const GkAxis2Placement&, const GkVector3d*) { return my_NotYet(__LINE__); }
