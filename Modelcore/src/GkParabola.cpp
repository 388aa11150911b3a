// Parabolic arcs. The record construction, the STEP parameter operations and
// the record edits come with the rest of the analytic curve work; until then
// they report 1001.

#include "GkParabola.h"

#include "GkContext.h"

namespace {

constexpr double kUnbounded = 1234567.0;

} // namespace

GkParabola::GkParabola(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                       const GkExtent1d& domain, double focalDist, unsigned long dim)
    : GkBSplineCurve(dim), m_Position(), m_AnalDomain(domain), m_dFocalDist(focalDist)
{
    if (!(focalDist > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    m_Position.SetCanonical(origin, xAxis, yAxis);
    long const status = GkParabola::MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    m_eCurveForm = GK_BSPLINE_FORM_PARABOLIC_ARC;
}

GkParabola::GkParabola(const GkParabola& other)
    : GkBSplineCurve(other), m_Position(other.m_Position), m_AnalDomain(other.m_AnalDomain),
      m_dFocalDist(other.m_dFocalDist)
{
}

GkParabola::~GkParabola() {}

long GkParabola::GetType() const { return 14023; }

int GkParabola::IsKindOf(long id) const { return id == 14023 || GkBSplineCurve::IsKindOf(id); }

int GkParabola::IsBounded() const
{
    return (m_AnalDomain.GetMin() == -kUnbounded && m_AnalDomain.GetMax() == kUnbounded) ? 0 : 1;
}

long GkParabola::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double focalDist,
                                 GkParabola*& result)
{
    result = new (context) GkParabola(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                      GkExtent1d(-kUnbounded, kUnbounded), focalDist, 3);
    return 1000;
}

long GkParabola::GetCanonical(GkAxis2Placement& position, double& focalDist) const
{
    position = m_Position;
    focalDist = m_dFocalDist;
    return 1000;
}

long GkParabola::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkParabola(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

void GkParabola::Dump() const
{
    my_NotYet(__LINE__);
    GkBSplineCurve::Dump();
}

long GkParabola::AdjustSTEPInterval(const GkExtent1d&) { return my_NotYet(__LINE__); }

long GkParabola::EvaluateSTEP(double, unsigned long, int, GkVector3d*) const { return my_NotYet(__LINE__); }

long GkParabola::GlobalPointSolveSTEP(const GkExtent1d&, GkSolverOperationType, const GkVector3d&, double,
                                      const double*, const GkVector3d*, GkSolutionRequestedType, GkSolutionArray&)
{
    return my_NotYet(__LINE__);
}

long GkParabola::MakeNurb() { return my_NotYet(__LINE__); }

long GkParabola::ReverseParameterization(const GkExtent1d&, GkExtent1d&) { return my_NotYet(__LINE__); }

long GkParabola::STEPInversion(const GkVector3d&, double&) const { return my_NotYet(__LINE__); }

long GkParabola::Transform(const GkAxis2Placement&, const GkVector3d*) { return my_NotYet(__LINE__); }
