// The primitive builder: spheres, cones and tori, as rotational sweeps of
// simple profiles about the placement's Z axis.

#include "GkPrimitiveCreation.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkPrimitiveCreationInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources fails.
#define GKSOLID_FAIL(status)                                                                                           \
    do {                                                                                                               \
        long const gksolid_code = (status);                                                                            \
        gkos_ErrorMessage(gksolid_code, "GkPrimitiveCreation", (unsigned long)__LINE__, (char const*)0);               \
        return gksolid_code;                                                                                           \
    } while (0)

namespace {

double const my_pi = 3.141592653589793;
double const my_full_turn = 3.6e-10;

// The profile curves of one solid: those the sweep did not take are freed
// when the call ends, whatever its outcome.
struct my_profile {
    GkTA<GkCurve*> list;
    explicit my_profile(GkContext const& context) : list(context) {}
    ~my_profile()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (list[i] && !list[i]->GetOwner())
                delete list[i];
    }
};

// The placement's X and Y axes turned about its Z axis by the angle (degrees).
void my_turned_axes(GkAxis2Placement const& placement, double angle, GkVector3d& x, GkVector3d& y)
{
    double const a = angle * my_pi / 180.0;
    double const c = std::cos(a), s = std::sin(a);
    GkVector3d const X = placement.GetXAxis(), Y = placement.GetYAxis();
    x = c * X + s * Y;
    y = c * Y - s * X;
}

long my_line(GkContext const& context, GkVector3d const& from, GkVector3d const& to, GkTA<GkCurve*>& list)
{
    GkBSplineCurve* line = nullptr;
    long status = GkBSplineCurve::CreateLineSegment(context, 3, from, to, line, 1);
    if (status == 1000 && !line)
        status = 1006;
    if (status != 1000) {
        delete line;
        return status;
    }
    list.Add(line);
    return 1000;
}

double my_largest_coordinate(GkVector3d const& p)
{
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

int my_is_full_turn(double startAngle, double endAngle)
{
    return std::fabs(endAngle - startAngle - 360.0) < my_full_turn;
}

// The faces the B-rep holds, and its edges that bound no two faces (wire and
// lamina edges). A profile whose curves all lie within the B-rep's tolerance
// of one another (a size at or below it, or lost in the rounding of huge
// coordinates) is squeezed to nothing by the sweep, which then answers 1000
// having made no face; one a few units of that rounding above the tolerance
// can be turned only in part, its other edges left as wires. A solid was
// asked for: faces must have been added and no edge left open.
struct my_counts {
    unsigned long faces, open;
};

my_counts my_count(GkBrep const* brep)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    unsigned long open = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsWire() || edges[i]->IsLamina())
            ++open;
    return my_counts{faces.GetSize(), open};
}

bool my_made_solid(GkBrep const* brep, my_counts const& before)
{
    my_counts const after = my_count(brep);
    return after.faces > before.faces && after.open <= before.open;
}

long my_revolve(GkPrimitiveCreation& builder, GkTA<GkCurve*>& curves, GkAxis2Placement const& placement,
                double startAngle, double endAngle)
{
    double const sweep = endAngle - startAngle;
    int const full = my_is_full_turn(startAngle, endAngle);
    long const status =
        builder.CreateRotationalSweep(curves, placement.GetOrigin(), placement.GetZAxis(), sweep, 1, !full);
    // The sweep took the curves whatever came of it: the profile face made of
    // them freed them, or its edges hold them.
    curves.ReSet();
    return status;
}

} // namespace

long GkPrimitiveCreation::CreateSphere(double radius, double startAngle, double endAngle,
                                       GkAxis2Placement const& placement)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSOLID_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    my_counts const before = my_count(brep);
    GkVector3d x, y;
    my_turned_axes(placement, startAngle, x, y);
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const Z = placement.GetZAxis();
    my_profile profile(context);
    long status = my_line(context, O + radius * Z, O - radius * Z, profile.list);
    if (status != 1000)
        GKSOLID_FAIL(status);
    // From the bottom pole through O + radius X' to the top pole.
    GkAxis2Placement half;
    if (half.SetCanonical(O, -Z, x) != 1000)
        GKSOLID_FAIL(1001);
    GkBSplineCurve* arc = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, half, radius, 0.0, 180.0, GK_NURB_CIRCLE_QUADRATIC, arc);
    if (status == 1000 && !arc)
        status = 1006;
    if (status != 1000) {
        delete arc;
        GKSOLID_FAIL(status);
    }
    profile.list.Add(arc);
    if (my_is_full_turn(startAngle, endAngle)) {
        // The half disc's face lists the arc first, then the diameter.
        unsigned long const order[2] = {1, 0};
        int done = 0;
        // The half circle about O, from pole to pole, is the profile's one
        // arc; well above the rounding of its coordinates, its sphere's net is
        // known to be one (see GkRevolvedArcScope).
        std::optional<GkRevolvedArcScope> known;
        // The diameter lies on the axis: the half circle alone makes the one
        // face, closed on itself.
        std::optional<GkTemporaryChangeValue<int>> oneFace;
        if (radius >= 1e-3 && radius >= 1e-3 * (1.0 + my_largest_coordinate(O) + radius) && radius < 1e100) {
            known.emplace(GkRevolvedArcScope::kHalfCircle);
            oneFace.emplace(gkprim_oneFaceTurn, 1);
        }
        status = RevolveLoopFullTurn(profile.list, order, O, Z, endAngle - startAngle, done);
        if (done) {
            if (status != 1000)
                GKSOLID_FAIL(status);
            if (!my_made_solid(brep, before))
                GKSOLID_FAIL(1001);
            return 1000;
        }
    }
    status = my_revolve(*this, profile.list, placement, startAngle, endAngle);
    if (status != 1000)
        GKSOLID_FAIL(status);
    if (!my_made_solid(brep, before))
        GKSOLID_FAIL(1001);
    return 1000;
}

long GkPrimitiveCreation::CreateCone(double height, double baseRadius, double topRadius, double startAngle,
                                     double endAngle, GkAxis2Placement const& placement)
{
    if (height < 1e-12)
        GKSOLID_FAIL(1001);
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSOLID_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    my_counts const before = my_count(brep);
    GkVector3d x, y;
    my_turned_axes(placement, startAngle, x, y);
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const T = O + height * placement.GetZAxis();
    GkVector3d const B = O + baseRadius * x;
    GkVector3d const R = T + topRadius * x;
    double const e = 1e-12 * (my_largest_coordinate(R) + 1.0 + my_largest_coordinate(B));
    my_profile profile(context);
    // Slant side, base radius, axis, top radius; a radius within e ends the
    // cone in a point there.
    if (R.DistanceBetween(B) <= e)
        GKSOLID_FAIL(1001);
    long status = my_line(context, B, R, profile.list);
    if (status == 1000 && B.DistanceBetween(O) > e)
        status = my_line(context, O, B, profile.list);
    if (status != 1000)
        GKSOLID_FAIL(status);
    if (T.DistanceBetween(O) <= e)
        GKSOLID_FAIL(1001);
    status = my_line(context, O, T, profile.list);
    if (status == 1000 && R.DistanceBetween(T) > e)
        status = my_line(context, R, T, profile.list);
    if (status != 1000)
        GKSOLID_FAIL(status);
    if (profile.list.GetSize() <= 2)
        GKSOLID_FAIL(1001);
    if (my_is_full_turn(startAngle, endAngle)) {
        // The profile's face lists the base radius (or the axis, without
        // one) first, then the slant side and the rest of the loop onward.
        unsigned long const four[4] = {1, 0, 3, 2};
        unsigned long const three[3] = {1, 0, 2};
        int done = 0;
        status = RevolveLoopFullTurn(profile.list, profile.list.GetSize() == 4 ? four : three, O,
                                     placement.GetZAxis(), endAngle - startAngle, done);
        if (done) {
            if (status != 1000)
                GKSOLID_FAIL(status);
            if (!my_made_solid(brep, before))
                GKSOLID_FAIL(1001);
            return 1000;
        }
    }
    status = my_revolve(*this, profile.list, placement, startAngle, endAngle);
    if (status != 1000)
        GKSOLID_FAIL(status);
    if (!my_made_solid(brep, before))
        GKSOLID_FAIL(1001);
    return 1000;
}

long GkPrimitiveCreation::CreateTorus(double majorRadius, double minorRadius, double startAngle, double endAngle,
                                      GkAxis2Placement const& placement)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSOLID_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    my_counts const before = my_count(brep);
    GkVector3d x, y;
    my_turned_axes(placement, startAngle, x, y);
    GkVector3d const Z = placement.GetZAxis();
    GkVector3d const C = placement.GetOrigin() + majorRadius * x;
    // Starts below the tube centre and turns toward the axis first.
    GkAxis2Placement tube;
    if (tube.SetCanonical(C, -Z, (-y) * Z) != 1000)
        GKSOLID_FAIL(1001);
    my_profile profile(context);
    GkBSplineCurve* circle = nullptr;
    long status = GkBSplineCurve::CreateCircleSegment(context, 3, tube, minorRadius, 0.0, 360.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, circle);
    if (status == 1000 && !circle)
        status = 1006;
    if (status != 1000) {
        delete circle;
        GKSOLID_FAIL(status);
    }
    profile.list.Add(circle);
    if (my_is_full_turn(startAngle, endAngle)) {
        unsigned long const order[1] = {0};
        int done = 0;
        // The tube's circle, wholly off the axis, is the profile; well above
        // the rounding of its coordinates and well off the axis, its torus's
        // net is known to be one (see GkRevolvedArcScope).
        double const size = 1.0 + my_largest_coordinate(placement.GetOrigin()) + majorRadius + minorRadius;
        std::optional<GkRevolvedArcScope> known;
        // The circle alone is the profile: its turn is the one face, closed
        // on itself.
        std::optional<GkTemporaryChangeValue<int>> oneFace;
        if (minorRadius >= 1e-3 && minorRadius >= 1e-3 * size && majorRadius - minorRadius >= 1e-3 &&
            majorRadius - minorRadius >= 1e-3 * size && size < 1e100) {
            known.emplace(GkRevolvedArcScope::kCircleOffAxis);
            oneFace.emplace(gkprim_oneFaceTurn, 1);
        }
        status = RevolveLoopFullTurn(profile.list, order, placement.GetOrigin(), Z, endAngle - startAngle, done);
        if (done) {
            if (status != 1000)
                GKSOLID_FAIL(status);
            if (!my_made_solid(brep, before))
                GKSOLID_FAIL(1001);
            return 1000;
        }
    }
    status = my_revolve(*this, profile.list, placement, startAngle, endAngle);
    if (status != 1000)
        GKSOLID_FAIL(status);
    if (!my_made_solid(brep, before))
        GKSOLID_FAIL(1001);
    return 1000;
}
