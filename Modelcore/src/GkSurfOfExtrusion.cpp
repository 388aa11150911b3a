#include "GkSurfOfExtrusion.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cstdio>

// Operations whose bodies come with the extrusion's own geometry answer 1001
// until then, reported from this family.
#define GK_EXTRUSION_PENDING()                                                                                  \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

namespace {

// Sample of the profile at a normalised position of its natural interval.
GkVector3d my_natural_sample(const GkBSplineCurve& profile, double fraction)
{
    GkVector3d p(0.0, 0.0, 0.0);
    long const status = profile.EvaluatePoint(profile.GetNaturalInterval().Evaluate(fraction), p);
    if (status != 1000)
        GK_REPORT(status);
    return p;
}

// Sample of the profile at a normalised position of its STEP interval.
GkVector3d my_step_sample(const GkBSplineCurve& profile, double fraction)
{
    GkVector3d p(0.0, 0.0, 0.0);
    long const status = profile.EvaluateSTEP(profile.GetSTEPInterval().Evaluate(fraction), 0, 1, &p);
    if (status != 1000)
        GK_REPORT(status);
    return p;
}

// Does the profile lie in the plane through the point normal to the extrusion?
int my_right_section(const GkBSplineCurve& profile, const GkVector3d& point, const GkVector3d& extrusion)
{
    GkVector3d normal = extrusion;
    if (normal.LengthSquared() < 1e-24)
        return 0;
    normal.Unitize();
    int onPlane = 0;
    double distance = 0.0;
    long const status = profile.IsOnPlane(point, normal, 1e-10 * (point.GetMaxDimension() + 1.0), onPlane, distance);
    if (status != 1000)
        GK_REPORT(status);
    return onPlane ? 1 : 0;
}

} // namespace

GkSurfOfExtrusion::GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& origin, const GkVector3d& extrusion,
                                     const GkExtent2d& stepDomain, int swapUV)
    : GkBSplineSurface(), m_pProfile(profile), m_bPlanar(1), m_vOrigin(origin), m_vExtrusion(extrusion),
      m_STEPDomain(stepDomain), m_bSwapUV(swapUV), m_bRightSection(0)
{
    if (!m_pProfile) {
        m_bPlanar = 0;
        return;
    }
    GkVector3d const s1 = my_natural_sample(*m_pProfile, 0.45678);
    if (!m_pProfile->IsPlanar(1e-10 * (origin.GetMaxDimension() + 1.0 + s1.GetMaxDimension())))
        m_bPlanar = 0;
    GkVector3d const s2 = my_step_sample(*m_pProfile, 0.5);
    m_bRightSection = my_right_section(*m_pProfile, s2, m_vExtrusion);
}

GkSurfOfExtrusion::GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& extrusion, int swapUV)
    : GkBSplineSurface(), m_pProfile(profile), m_bPlanar(1), m_vOrigin(0.0, 0.0, 0.0), m_vExtrusion(extrusion),
      m_STEPDomain(GkVector2d(0.0, -1234567.0), GkVector2d(0.0, 1234567.0)), m_bSwapUV(swapUV), m_bRightSection(0)
{
    if (!m_pProfile) {
        m_bPlanar = 0;
        return;
    }
    GkVector3d const s1 = my_natural_sample(*m_pProfile, 0.45678);
    if (!m_pProfile->IsPlanar(1e-10 * (s1.GetMaxDimension() + 1.0)))
        m_bPlanar = 0;
    m_vOrigin = my_step_sample(*m_pProfile, 0.45678);
    m_bRightSection = my_right_section(*m_pProfile, m_vOrigin, m_vExtrusion);
    GkExtent1d const interval = m_pProfile->GetSTEPInterval();
    m_STEPDomain.m_vMin.x = interval.GetMin();
    m_STEPDomain.m_vMax.x = interval.GetMax();
}

GkSurfOfExtrusion::GkSurfOfExtrusion(const GkSurfOfExtrusion& other)
    : GkBSplineSurface(other), m_pProfile(nullptr), m_bPlanar(other.m_bPlanar), m_vOrigin(other.m_vOrigin),
      m_vExtrusion(other.m_vExtrusion), m_STEPDomain(other.m_STEPDomain), m_bSwapUV(other.m_bSwapUV),
      m_bRightSection(other.m_bRightSection)
{
    GkContext const* context = GetContext();
    if (!other.m_pProfile || !context) {
        GK_REPORT(1001);
        return;
    }
    GkCurve* copy = nullptr;
    long const status = other.m_pProfile->Copy(*context, copy);
    if (status != 1000 || !copy || !copy->IsKindOf(14033)) {
        delete copy;
        GK_REPORT(1001);
        return;
    }
    m_pProfile = static_cast<GkBSplineCurve*>(copy);
}

GkSurfOfExtrusion::~GkSurfOfExtrusion()
{
    delete m_pProfile;
}

long GkSurfOfExtrusion::GetType() const
{
    return 15030;
}

int GkSurfOfExtrusion::IsKindOf(long id) const
{
    return id == 15030 ? 1 : GkBSplineSurface::IsKindOf(id);
}

void GkSurfOfExtrusion::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkSurfOfExtrusion  Swap UV = %1d, Transform - \n", m_bSwapUV);
    gkos_WriteBuffer(text);
    if (m_pProfile)
        m_pProfile->Dump();
    GkBSplineSurface::Dump();
}

long GkSurfOfExtrusion::GetCanonical(GkBSplineCurve*& profile, GkVector3d& extrusion) const
{
    profile = m_pProfile;
    extrusion = m_vExtrusion;
    return 1000;
}

GkExtent2d GkSurfOfExtrusion::GetSTEPUVDomain() const
{
    return m_STEPDomain;
}

long GkSurfOfExtrusion::AdjustSTEPUVDomain(const GkExtent2d&)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::CoincidenceCheck(const GkSurface&, double, int&, double&, int&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::ConvertUVFromSTEPToNURBS(const GkVector2d&, GkVector2d&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::ConvertUVFromNURBSToSTEP(const GkVector2d&, GkVector2d&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::Copy(const GkContext&, GkSurface*&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::CreateOffsetSurface(const GkContext&, double, double, GkTA<GkSurface*>&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::DropPointFast(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, const GkVector3d*, double, const double*, GkSolutionRequestedType, GkSolutionArray&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::EvaluateSTEP(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::EvaluateSTEPPoint(const GkVector2d&, GkVector3d&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::GlobalPointSolveSTEP(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, double, const double*, GkSolutionRequestedType, GkSolutionArray&)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::GlobalSurfaceIntersect(const GkContext&, const GkExtent2d&, const GkSurface&, const GkExtent2d&, const int*, const double*, const double*, GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*, GkTA<double>*) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::IntersectWithPlane(const GkContext&, const GkExtent2d&, const GkPlane&, const GkExtent2d&, const int*, const double*, const double*, int&, GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*, GkTA<double>*) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::SwapUV()
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::TrimWithDomain(GkExtent2d&)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::UnionCoincidenceDomains(GkSurface*, int&)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::MakeNurb()
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::STEPInversion(const GkExtent2d&, const GkVector3d&, double, GkVector2d&, GkLocationType&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::CreateGeneratorFromDistance(const GkContext&, double, GkBSplineCurve*&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::CreateDirectrixFromPoint(const GkContext&, const GkVector3d&, double, GkBSplineCurve*&) const
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::CreateCanonical(const GkContext&, GkBSplineCurve*, const GkVector3d&, GkSurfOfExtrusion*&)
{
    GK_EXTRUSION_PENDING();
}

long GkSurfOfExtrusion::IsNurbSurfaceSurfOfExtrusion(const GkContext&, const GkBSplineSurface*, GkSurfOfExtrusion*&, double)
{
    GK_REPORT(1001);
    return 0;
}
