#include "GkTorus.h"

#include "GkCircle.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cstdio>

namespace {

double const kTorusPi = 3.141592653589793;

// The tube circle at angle 0: centre O + A X in the plane of X and the axis,
// its angle running over the given range of v.
long my_TubeCircle(const GkContext& context, const GkVector3d& origin, const GkVector3d& xAxis,
                   const GkVector3d& axis, double major, double minor, const GkExtent1d& range, GkCircle*& circle)
{
    circle = nullptr;
    GkAxis2Placement tube;
    long status = tube.SetCanonical(origin + major * xAxis, xAxis, axis);
    if (status != 1000)
        GK_REPORT(status);
    status = GkCircle::CreateCanonical(context, tube, minor, circle);
    if (status == 1000 && !circle)
        status = 1006;
    if (status != 1000) {
        delete circle;
        circle = nullptr;
        GK_REPORT(status);
        return status;
    }
    // A range the circle refuses (beyond a turn) is reported; the circle
    // stays the profile over its own interval.
    long const adjusted = circle->AdjustSTEPInterval(range);
    if (adjusted != 1000)
        GK_REPORT(adjusted);
    return 1000;
}

} // namespace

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
    GkCircle* circle = nullptr;
    my_TubeCircle(*context, origin, xAxis, xAxis * yAxis, majorRadius, minorRadius,
                  GkExtent1d(stepDomain.m_vMin.y, stepDomain.m_vMax.y), circle);
    m_pGenerator = circle;
    // The net is due rather than built: it is made on first demand. A tube
    // that cannot give a net is built (and refused) here, as the caller
    // expects.
    if (circle && minorRadius > 1e-12 && majorRadius > minorRadius) {
        DeferNet();
        return;
    }
    long const status = MakeNurb();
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

long GkTorus::CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double majorRadius,
                              double minorRadius, GkTorus*& result)
{
    result = new (context)
        GkTorus(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis(),
                GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(360.0, 360.0)), majorRadius, minorRadius, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkTorus::RotationAboutAxisZ(const GkContext& context, double angle, GkTorus*& result) const
{
    result = nullptr;
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(angle * kTorusPi / 180.0, m_Placement.GetOrigin(), m_Placement.GetZAxis());
    GkAxis2Placement turned;
    m_Placement.TransformAxis2Placement(turn, turned);
    long status = CreateCanonical(context, turned, m_dMajorRadius, m_dMinorRadius, result);
    if (status == 1000)
        status = result->AdjustSTEPUVDomain(m_STEPDomain);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// The canonical data move with the surface: the placement is transformed,
// both radii follow a uniform scale and the tube circle is made again, so
// that a scaled torus keeps describing its scaled net.
long GkTorus::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    return TransformCanonical(
        placement, scale,
        [](GkSurfOfRevolution& surface, double factor) {
            GkTorus& torus = static_cast<GkTorus&>(surface);
            torus.m_dMajorRadius *= factor;
            torus.m_dMinorRadius *= factor;
        },
        [](GkSurfOfRevolution& surface, GkBSplineCurve*& generator) {
            GkTorus& torus = static_cast<GkTorus&>(surface);
            GkCircle* circle = nullptr;
            long const made = my_TubeCircle(*torus.GetContext(), torus.m_Placement.GetOrigin(),
                                            torus.m_Placement.GetXAxis(), torus.m_Placement.GetZAxis(),
                                            torus.m_dMajorRadius, torus.m_dMinorRadius,
                                            GkExtent1d(torus.m_STEPDomain.m_vMin.y, torus.m_STEPDomain.m_vMax.y),
                                            circle);
            generator = circle;
            return made;
        });
}
