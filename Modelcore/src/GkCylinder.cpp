#include "GkCylinder.h"

#include "GkContext.h"
#include "gkos_error.h"

#include <cstdio>

// Operations whose bodies come with the cylinder's own geometry answer 1001
// until then, reported from this family.
#define GK_CYLINDER_PENDING()                                                                                   \
    do {                                                                                                        \
        GK_REPORT(1001);                                                                                        \
        return 1001;                                                                                            \
    } while (0)

GkCylinder::GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
                       double startAngle, double endAngle, double height, int swapUV, int insideOut,
                       int makeNurbsFromGenerator)
    : GkCone(origin, xAxis, yAxis, radius, radius, startAngle, endAngle, height, swapUV, insideOut,
             makeNurbsFromGenerator)
{
}

GkCylinder::GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
                       int swapUV, int insideOut)
    : GkCone(origin, xAxis, yAxis, radius, 0.0, swapUV, insideOut)
{
}

GkCylinder::GkCylinder(const GkCylinder& other) : GkCone(other) {}

GkCylinder::~GkCylinder() {}

long GkCylinder::GetType() const
{
    return 15013;
}

int GkCylinder::IsKindOf(long id) const
{
    return id == 15013 ? 1 : GkCone::IsKindOf(id);
}

void GkCylinder::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "\nGkCylinder = , Radius = %16.16lf, Swap UV = %1d, lfTransform - \n", GetRadius(),
             m_bSwapUV);
    gkos_WriteBuffer(text);
    GkCone::Dump();
}

int GkCylinder::IsCylinder() const
{
    return 1;
}

long GkCylinder::GetCanonical(GkAxis2Placement& placement, double& radius) const
{
    placement = m_Placement;
    radius = GetRadius();
    return 1000;
}

long GkCylinder::CoincidenceCheck(const GkSurface&, double, int&, double&, int&) const
{
    GK_CYLINDER_PENDING();
}

long GkCylinder::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkCylinder(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkCylinder::UnionCoincidenceDomains(GkSurface*, int&)
{
    GK_CYLINDER_PENDING();
}

long GkCylinder::CreateCanonical(const GkContext&, const GkAxis2Placement&, double, GkCylinder*&)
{
    GK_CYLINDER_PENDING();
}

long GkCylinder::IsNurbSurfaceCylinder(const GkContext&, const GkBSplineSurface*, GkCylinder*&, double)
{
    GK_REPORT(1001);
    return 0;
}

long GkCylinder::RotationAboutAxisZ(const GkContext&, double, GkCylinder*&) const
{
    GK_CYLINDER_PENDING();
}
