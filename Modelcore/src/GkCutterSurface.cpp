#include "GkCutterSurface.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <cstdio>

namespace {

GkExtent2d my_cutter_domain()
{
    return GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(180.0, 1.0));
}

} // namespace

GkCutterSurface::GkCutterSurface(GkCutterType, double radius, const GkVector3d& tip, const GkVector3d& b,
                                 const GkVector3d& c, const GkVector3d&, double)
    : GkSurfOfRevolution(nullptr, tip + radius * b, b, c, my_cutter_domain(), 0), m_lCutterKind(0),
      m_dCutterRadius(radius)
{
    // The half-circle profile comes from the B-spline arc builder, which the
    // curve family does not offer yet: the surface stays without profile and
    // net, as after any failed construction step.
    GK_REPORT(1001);
    long const status = MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
}

// Announces its end before the profile and the net go.
GkCutterSurface::~GkCutterSurface()
{
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkCutterSurface::GetType() const
{
    return 15420;
}

int GkCutterSurface::IsKindOf(long id) const
{
    return id == 15420 ? 1 : GkSurfOfRevolution::IsKindOf(id);
}

void GkCutterSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkCutterSurface =, CutterRadius - %16.16lf\n", m_dCutterRadius);
    gkos_WriteBuffer(text);
}
