#include "GkTorus.h"

#include "GkCircle.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <cstdio>

// Operations whose bodies come with the torus's own geometry answer 1001
// until then, reported from this family.
#define GK_TORUS_PENDING()                                                                                      \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

GkTorus::GkTorus(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                 const GkExtent2d& stepDomain, double majorRadius, double minorRadius, int swapUV)
    : GkSurfOfRevolution(nullptr, origin, xAxis, yAxis, stepDomain, swapUV), m_dMajorRadius(majorRadius),
      m_dMinorRadius(minorRadius)
{
    GK_ASSERT(stepDomain.m_vMin.x >= 0.0 && stepDomain.m_vMax.x <= 360.0);
    GK_ASSERT(stepDomain.m_vMin.y >= 0.0 && stepDomain.m_vMax.y <= 360.0);
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return;
    }
    // The tube circle at angle 0: centre O + A X in the plane of X and the axis.
    GkVector3d const axis = xAxis * yAxis;
    GkAxis2Placement tube;
    long status = tube.SetCanonical(origin + majorRadius * xAxis, xAxis, axis);
    if (status != 1000)
        GK_REPORT(status);
    GkCircle* circle = nullptr;
    status = GkCircle::CreateCanonical(*context, tube, minorRadius, circle);
    if (status != 1000 || !circle) {
        GK_REPORT(status != 1000 ? status : 1006);
        delete circle;
    } else {
        status = circle->AdjustSTEPInterval(GkExtent1d(stepDomain.m_vMin.y, stepDomain.m_vMax.y));
        if (status != 1000)
            GK_REPORT(status);
        m_pGenerator = circle;
    }
    status = MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
}

GkTorus::GkTorus(const GkTorus& other)
    : GkSurfOfRevolution(other), m_dMajorRadius(other.m_dMajorRadius), m_dMinorRadius(other.m_dMinorRadius)
{
}

GkTorus::~GkTorus() {}

long GkTorus::GetType() const
{
    return 15015;
}

int GkTorus::IsKindOf(long id) const
{
    return id == 15015 ? 1 : GkSurfOfRevolution::IsKindOf(id);
}

void GkTorus::Dump() const
{
    char text[256];
    snprintf(text, sizeof text,
             "\nGkTorus =  Major Radius = %16.16lf, Minor Radius = %16.16lf, Swap UV = %1d, Transform - \n",
             m_dMajorRadius, m_dMinorRadius, m_bSwapUV);
    gkos_WriteBuffer(text);
    m_Placement.Dump();
    GkBSplineSurface::Dump();
}

long GkTorus::GetCanonical(GkAxis2Placement& placement, double& majorRadius, double& minorRadius) const
{
    placement = m_Placement;
    majorRadius = m_dMajorRadius;
    minorRadius = m_dMinorRadius;
    return 1000;
}

long GkTorus::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkTorus(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkTorus::CreateCanonical(const GkContext&, const GkAxis2Placement&, double, double, GkTorus*&)
{
    GK_TORUS_PENDING();
}

long GkTorus::RotationAboutAxisZ(const GkContext&, double, GkTorus*&) const
{
    GK_TORUS_PENDING();
}
