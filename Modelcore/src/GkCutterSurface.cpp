#include "GkCutterSurface.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cstdio>

namespace {

GkExtent2d my_cutter_domain()
{
    return GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(180.0, 1.0));
}

// The profile half circle of the ball end: centre O, from O + R Z through
// O + R X to O - R Z, in the X-Z plane of the placement on the +X side.
long my_BallProfile(const GkContext& context, const GkAxis2Placement& placement, double radius,
                    GkBSplineCurve*& profile)
{
    profile = nullptr;
    GkAxis2Placement frame;
    long status = frame.SetCanonical(placement.GetOrigin(), placement.GetZAxis(), placement.GetXAxis());
    if (status == 1000)
        status = GkBSplineCurve::CreateCircleSegment(context, 3, frame, radius, 0.0, 180.0, (GkNurbCircleParam)0,
                                                     profile);
    if (status == 1000 && !profile)
        status = 1006;
    if (status != 1000) {
        delete profile;
        profile = nullptr;
        GK_REPORT(status);
    }
    return status;
}

} // namespace

// The placement is X = C, Y = -B (so Z = B x C = D): the profile lies in its
// X-Z plane on the +X side, as a surface of revolution's profile must, and a
// half turn from X towards Y sweeps the side of the tip.
GkCutterSurface::GkCutterSurface(GkCutterType, double radius, const GkVector3d& tip, const GkVector3d& b,
                                 const GkVector3d& c, const GkVector3d&, double)
    : GkSurfOfRevolution(nullptr, tip + radius * b, c, GkVector3d(0.0, 0.0, 0.0) - b, my_cutter_domain(), 0), m_lCutterKind(0),
      m_dCutterRadius(radius)
{
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return;
    }
    GkBSplineCurve* profile = nullptr;
    if (my_BallProfile(*context, m_Placement, radius, profile) != 1000)
        return;
    GkExtent1d const range = profile->GetNaturalInterval();
    m_STEPDomain = GkExtent2d(GkVector2d(0.0, range.GetMin()), GkVector2d(180.0, range.GetMax()));
    m_pGenerator = profile;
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

// The placement moves, the cutter radius follows a uniform positive scale and
// the profile is made again (other scales: 1001, nothing changed).
long GkCutterSurface::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    return TransformCanonical(
        placement, scale,
        [](GkSurfOfRevolution& surface, double factor) {
            static_cast<GkCutterSurface&>(surface).m_dCutterRadius *= factor;
        },
        [](GkSurfOfRevolution& surface, GkBSplineCurve*& generator) {
            GkCutterSurface& cutter = static_cast<GkCutterSurface&>(surface);
            GkBSplineCurve* profile = nullptr;
            long const made =
                my_BallProfile(*cutter.GetContext(), cutter.m_Placement, cutter.m_dCutterRadius, profile);
            if (made != 1000)
                return made;
            // The new profile keeps the parameter range the STEP domain was built on.
            GkExtent1d const range(cutter.m_STEPDomain.m_vMin.y, cutter.m_STEPDomain.m_vMax.y);
            GkExtent1d const natural = profile->GetNaturalInterval();
            if (!(natural.IsContainedBy(range) && range.IsContainedBy(natural))) {
                long const edited = profile->EditParameterization(range);
                if (edited != 1000)
                    GK_REPORT(edited);
            }
            generator = profile;
            return 1000L;
        });
}
