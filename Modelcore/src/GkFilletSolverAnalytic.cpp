// Closed-form fillets: a bilinear patch for a chamfer along a straight edge,
// a line revolved about the spine for a circular fillet along a straight
// edge, and a line or an arc revolved about the axis of a circular edge.
// A case that does not apply answers 1001 without a report, so that the
// caller marches the spine instead.

#include "GkFilletSolver.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFilletCorner.h"
#include "GkLine.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSurfOfRevolution.h"
#include "gkos_math.h"

#include <memory>

namespace {

// The define precedes the include so that the header can see it. The include sits inside the
// unnamed namespace, so whatever the header declares there has internal linkage.
#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

double const kPi = 3.141592653589793;

// Type 15400 is an offset surface and is unwrapped by one level to the surface it offsets. Any
// other surface, and null, comes back unchanged, so callers still have to test for null.
GkSurface* my_base_of(GkSurface* s)
{
    if (s && s->IsKindOf(15400))
        return static_cast<GkOffsetSurface*>(s)->GetBaseSurface();
    return s;
}

// A solver without a generator gives 0, which matches neither 1 (chamfer) nor 2 (circular fillet),
// so the callers below turn the case down.
int my_generator_type(GkFilletSolver& solver)
{
    GkFilletSurfaceGenerator* const g = solver.GetFilletSurfaceGenerator();
    return g ? g->GetFilletSurfaceGeneratorType() : 0;
}

// The target's rails take the curves over (owned by the edges).
long my_set_rail(GkFilletGeom* target, unsigned long i, GkBSplineCurve* curve)
{
    // This function owns the curve from the moment it is called: if the target has no such rail
    // the curve is deleted here, so a caller must not free it after a failure.
    GkFilletEdge* const rail = target->GetRail(i);
    if (!rail || !curve) {
        delete curve;
        MY_FAIL(1006);
    }
    // The old curve is freed only when the rail is its owner. A curve owned by something else is
    // merely unhooked.
    GkCurve* const old = rail->GetCurve();
    if (old && old != curve && old->GetOwner() == rail)
        delete old;
    rail->SetCurve(curve);
    curve->SetOwner(rail);
    // The rail's interval has to follow the new curve, since the old interval may lie outside the
    // new parameter range.
    rail->SetInterval(curve->GetNaturalInterval());
    return 1000;
}

// A new fillet surface replaces (and frees) the one the target held.
void my_set_surface(GkFilletGeom* target, GkBSplineSurface* surface)
{
    GkBSplineSurface* const old = target->GetFilletSurface();
    if (old && old != surface)
        delete old;
    target->AdoptFilletSurface(surface);
}

// Rail 0 becomes the iso curve at the lowest v of the surface and rail 1 the one at the highest v.
// The target should already hold the surface, because a failure here returns without freeing it.
long my_iso_rails(const GkContext& context, GkFilletGeom* target, GkSurface* surface)
{
    GkExtent2d const D = surface->GetNaturalUVDomain();
    double const values[2] = {D.GetMin().y, D.GetMax().y};
    for (unsigned long i = 0; i < 2; ++i) {
        GkBSplineCurve* rail = nullptr;
        MY_CHECK(surface->CreateIsoParametricCurve(context, 1, values[i], 0.0, rail, nullptr));
        MY_CHECK(my_set_rail(target, i, rail));
    }
    return 1000;
}

} // namespace

// Answers 1 for a surface that is a plane or a cone by type, or whose NURBS form is recognised as
// one, and 0 for null or anything else. The cheap type tests come first, so the shape tests run
// only for surfaces of other types.
int my_test_analytic_surface(GkBSplineSurface* surface)
{
    if (!surface)
        return 0;
    if (surface->GetType() == 15011 || surface->IsKindOf(15012))
        return 1;
    // The recognition calls create a plane or cone object that is wanted only as proof. It is
    // built in a local context and deleted on every path, also when the call leaves one behind
    // with a negative answer.
    GkContext scratch(1000, 200, 200, 200);
    GkPlane* plane = nullptr;
    if (GkPlane::IsNurbSurfacePlane(scratch, surface, plane, 1.0) && plane) {
        delete plane;
        return 1;
    }
    delete plane;
    GkCone* cone = nullptr;
    if (GkCone::IsNurbSurfaceCone(scratch, surface, cone, 1.0) && cone) {
        delete cone;
        return 1;
    }
    delete cone;
    return 0;
}

// Common entry: the edge curve, the target and the rail points A0, A1 (at
// the first spine point) and B0, B1 (at the last) on the faces.
static long my_analytic_setup(GkFilletSolver& solver, GkTA<GkTsectPnt*>& points, GkFilletGeom*& target,
                              GkBSplineCurve*& edgeCurve)
{
    // The edge curve must be a B-spline (14033), because it is cast to one without a further test.
    GkEdgeuse* const e0 = solver.GetEdgeuse(0);
    GkEdge* const edge = e0 ? e0->GetEdge() : nullptr;
    if (!edge || !edge->GetCurve() || !edge->GetCurve()->IsKindOf(14033))
        MY_FAIL(1006);
    edgeCurve = static_cast<GkBSplineCurve*>(edge->GetCurve());
    // A null target means the solver's first fillet piece. The pointer is passed by reference, so
    // the caller's own variable is filled in and can be used afterwards.
    if (!target)
        target = solver.GetFirstFilletGeom();
    if (!target || points.GetSize() < 1 || !solver.GetSurface(0) || !solver.GetSurface(1))
        MY_FAIL(1006);
    return 1000;
}

// With the offsets set to zero by the guard, the solver's surfaces evaluate on the faces
// themselves, which gives the contact points rather than the centre. The guard's scope is this
// function, so callers find the offsets as they were.
static long my_rail_points(GkFilletSolver& solver, const GkTsectPnt& P, GkVector3d& X0, GkVector3d& X1)
{
    GkFilletZeroOffsetGuard zero(solver);
    MY_CHECK(solver.GetSurface(0)->EvaluatePoint(P.m_vUV[0][0], X0));
    MY_CHECK(solver.GetSurface(1)->EvaluatePoint(P.m_vUV[1][0], X1));
    return 1000;
}

// Handles a chamfer (generator type 1) along a straight edge. Only the first and last spine points
// are used, as two straight rails are fixed by their ends.
long GkFilletSolver::CalcPlaneFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry)
{
    GkBSplineCurve* C = nullptr;
    MY_CHECK(my_analytic_setup(*this, points, geometry, C));
    GkVector3d origin, direction;
    if (my_generator_type(*this) != 1 || !C->IsLine(3, 1e-8, origin, direction))
        return 1001;
    GkVector3d A0, A1, B0, B1;
    MY_CHECK(my_rail_points(*this, *points[0], A0, A1));
    MY_CHECK(my_rail_points(*this, *points[points.GetSize() - 1], B0, B1));
    // The extension is taken once from the first rail, before any point moves, and applied to both
    // rails, so both shift by the same vector. With a factor of 0.1 and a rail of length 10, an
    // extended end moves by 1.
    GkVector3d const e = m_dSurfaceExtensionFactor * (B0 - A0);
    if (m_bStartExtension) {
        A0 = A0 - e;
        A1 = A1 - e;
    }
    if (m_bEndExtension) {
        B0 = B0 + e;
        B1 = B1 + e;
    }
    GkBSplineSurface* surface = nullptr;
    MY_CHECK(GkBSplineSurface::CreateBilinearSurface(*m_pCreationContext, A0, B0, A1, B1, surface));
    if (!surface)
        MY_FAIL(1006);
    // The target takes the surface before the rails are cut from it, so a failure in the rails
    // leaves the surface with an owner.
    my_set_surface(geometry, surface);
    MY_CHECK(my_iso_rails(*m_pCreationContext, geometry, surface));
    return 1000;
}

// Handles a circular fillet (generator type 2) along a straight edge by turning the first rail
// about the line of centres until it reaches the second rail.
long GkFilletSolver::CalcCylinderFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry)
{
    GkBSplineCurve* C = nullptr;
    MY_CHECK(my_analytic_setup(*this, points, geometry, C));
    GkVector3d origin, direction;
    if (my_generator_type(*this) != 2 || !C->IsLine(3, 1e-8, origin, direction))
        return 1001;
    const GkTsectPnt& P0 = *points[0];
    const GkTsectPnt& Pn = *points[points.GetSize() - 1];
    double r = 0.0;
    // The offsets must be set up for a spine point before face 0 is evaluated there: the offset
    // surface then gives the ball centre, not the contact point. The same pair of calls is
    // repeated for the last point.
    MY_CHECK(SetupOffsetValues(P0, &r));
    GkVector3d C0, C1;
    MY_CHECK(m_pSurfaces[0]->EvaluatePoint(P0.m_vUV[0][0], C0));
    double rn = 0.0;
    MY_CHECK(SetupOffsetValues(Pn, &rn));
    MY_CHECK(m_pSurfaces[0]->EvaluatePoint(Pn.m_vUV[0][0], C1));
    GkVector3d A0, A1, B0, B1;
    MY_CHECK(my_rail_points(*this, P0, A0, A1));
    MY_CHECK(my_rail_points(*this, Pn, B0, B1));
    GkVector3d axis = C1 - C0;
    MY_CHECK(axis.Unitize());
    double theta = 0.0;
    // The sweep angle runs from the first contact point to the second, seen from the centre.
    // Angles within about 1e-6 of zero or of a half turn are refused, as the section is then
    // degenerate or its turning sense is unclear.
    MY_CHECK(axis.CCWAngleBetween(A0 - C0, A1 - C0, theta));
    if (gkos_Fabs(theta) < 1e-6 || gkos_Fabs(theta) > 3.141591653589793)
        MY_FAIL(1001);
    // The sweep needs a positive angle, so the axis is reversed and the angle measured again: -90
    // degrees about the axis becomes +90 about its opposite.
    if (theta < 0.0) {
        axis = -1.0 * axis;
        MY_CHECK(axis.CCWAngleBetween(A0 - C0, A1 - C0, theta));
        if (theta < 1e-12)
            MY_FAIL(1001);
    }
    double const thetaDeg = theta * 180.0 / kPi;
    GkVector3d e = m_dSurfaceExtensionFactor * (B0 - A0);
    double const le = e.Length();
    // A zero extension stays zero rather than dividing by its length.
    if (le >= 1e-12 && r > le)
        e = (1.0 + r / le) * e;
    // Only the first rail is lengthened, because it is the profile; the second rail gets its
    // length from the revolution. Where the radius exceeds the extension, the extension has grown
    // by the radius: length 1 with radius 3 gives factor 4, so length 4.
    if (m_bStartExtension)
        A0 = A0 - e;
    if (m_bEndExtension)
        B0 = B0 + e;
    GkVector3d along = B0 - A0;
    double const length = along.Length();
    MY_CHECK(along.Unitize());
    GkLine* const profile = new (*m_pCreationContext) GkLine(A0, along, GkExtent1d(0.0, length), 1.0, 3);
    std::unique_ptr<GkLine> profileGuard(profile);
    GkSurfOfRevolution* revolution = nullptr;
    long const made =
        GkSurfOfRevolution::CreateCanonicalSweep(*m_pCreationContext, profile, C0, axis, thetaDeg, revolution);
    // A made surface owns its profile, also when it failed after that.
    if (revolution)
        profileGuard.release();
    // From here the guard frees the surface on any early return, which is why the status is tested
    // only after it is in place.
    std::unique_ptr<GkSurfOfRevolution> surfaceGuard(revolution);
    if (made != 1000)
        MY_FAIL(made);
    if (!revolution)
        MY_FAIL(1006);
    // After the swap the first parameter runs along the spine and the second around the arc. The
    // parameter range and the iso curve taken below rely on that order.
    MY_CHECK(revolution->SwapUV());
    GkExtent2d const D = revolution->GetNaturalUVDomain();
    GkExtent1d const I(D.GetMin().x, D.GetMax().x);
    GkCurve* copy = nullptr;
    if (!revolution->GetGenCurve())
        MY_FAIL(1006);
    // Rail 0 is the profile itself at zero turn. It is copied because the surface keeps its own
    // generating curve.
    MY_CHECK(revolution->GetGenCurve()->Copy(*m_pCreationContext, copy));
    if (!copy || !copy->IsKindOf(14033)) {
        delete copy;
        MY_FAIL(1006);
    }
    GkBSplineCurve* const rail0 = static_cast<GkBSplineCurve*>(copy);
    // Rail 0 is put on the surface's range along the spine, as the centre line is further down, so
    // that one parameter value means the same section on rails, centre line and surface.
    long status = rail0->EditParameterization(I);
    if (status != 1000) {
        delete rail0;
        MY_FAIL(status);
    }
    GkBSplineCurve* rail1 = nullptr;
    status = revolution->CreateIsoParametricCurve(*m_pCreationContext, 1, D.GetMax().y, 0.0, rail1, nullptr);
    if (status != 1000) {
        delete rail0;
        MY_FAIL(status);
    }
    GkVector3d const d = m_dSurfaceExtensionFactor * (C1 - C0);
    GkBSplineCurve* centre = nullptr;
    status = GkBSplineCurve::CreateLineSegment(*m_pCreationContext, 3, C0 - d, C1 + d, centre, 1);
    if (status == 1000 && centre)
        status = centre->EditParameterization(I);
    // Both rails and the centre line are still loose here, so each failure has to delete those
    // made so far by hand.
    if (status != 1000 || !centre) {
        delete rail0;
        delete rail1;
        delete centre;
        MY_FAIL(status != 1000 ? status : 1006);
    }
    // The guard lets go just before the target takes the surface; otherwise the surface would be
    // freed twice.
    surfaceGuard.release();
    my_set_surface(geometry, revolution);
    MY_CHECK(my_set_rail(geometry, 0, rail0));
    MY_CHECK(my_set_rail(geometry, 1, rail1));
    if (geometry->GetCenterLineCurve() != centre)
        delete geometry->GetCenterLineCurve();
    geometry->SetCenterLineCurve(centre);
    return 1000;
}

// Handles an edge that is a circular arc: the cross-section at the first spine point, an arc or a
// straight line, is revolved about the arc's axis.
long GkFilletSolver::CalcTorusOrConeFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry)
{
    GkBSplineCurve* C = nullptr;
    MY_CHECK(my_analytic_setup(*this, points, geometry, C));
    GkAxis2Placement placement;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
    if (!C->IsArc(11, 1e-8, placement, radius, startAngle, endAngle))
        return 1001;
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const axis = placement.GetZAxis();
    const GkTsectPnt& P0 = *points[0];
    const GkTsectPnt& Pn = *points[points.GetSize() - 1];
    double rs = 0.0, re = 0.0;
    MY_CHECK(SetupOffsetValues(P0, &rs));
    MY_CHECK(SetupOffsetValues(Pn, &re));
    // One profile revolved can only give a constant section, so a vanishing radius, or radii that
    // differ between the first and last point, go back to the caller as 1001.
    if (rs < 1e-12 || gkos_Fabs(re - rs) > 1e-12)
        return 1001;
    GkVector3d A0, A1;
    MY_CHECK(my_rail_points(*this, P0, A0, A1));
    GkBSplineCurve* profile = nullptr;
    int const type = my_generator_type(*this);
    // A circular fillet uses an arc about the ball centre C0 from A0 to A1, a chamfer the straight
    // segment between the same two contact points.
    if (type == 2) {
        GkVector3d C0;
        MY_CHECK(m_pSurfaces[0]->EvaluatePoint(P0.m_vUV[0][0], C0));
        MY_CHECK(GkBSplineCurve::CreateArcFromPoints(*m_pCreationContext, 3, C0, A0, A1, (GkNurbCircleParam)0,
                                                     profile));
    } else if (type == 1) {
        MY_CHECK(GkBSplineCurve::CreateLineSegment(*m_pCreationContext, 3, A0, A1, profile, 0));
    } else {
        MY_FAIL(1001);
    }
    if (!profile)
        MY_FAIL(1006);
    std::unique_ptr<GkBSplineCurve> profileGuard(profile);
    int coneSide = -1;
    // Looks for the first face that is a cone, by type or by recognition. A plane (15011) is
    // passed over, so a plane and cone pair yields the cone's side; if both qualify, side 0 wins
    // and side 1 is not examined.
    for (int k = 0; k < 2 && coneSide < 0; ++k) {
        GkSurface* const base = my_base_of(m_pSurfaces[k]);
        if (!base || !base->IsKindOf(15002))
            MY_FAIL(1006);
        if (base->IsKindOf(15012)) {
            coneSide = k;
        } else if (base->GetType() != 15011) {
            GkCone* cone = nullptr;
            if (GkCone::IsNurbSurfaceCone(*m_pCreationContext, static_cast<GkBSplineSurface*>(base), cone, 1.0) &&
                cone)
                coneSide = k;
            delete cone;
        }
    }
    // Neither face turns about the edge's axis: the arc does not belong to
    // these faces, and the spine is marched instead.
    if (coneSide < 0)
        return 1001;
    GkVector3d S, E;
    {
        GkFilletZeroOffsetGuard zero(*this);
        MY_CHECK(m_pSurfaces[coneSide]->EvaluatePoint(P0.m_vUV[coneSide][0], S));
        MY_CHECK(m_pSurfaces[coneSide]->EvaluatePoint(Pn.m_vUV[coneSide][0], E));
    }
    double alpha = 0.0;
    // The sweep angle comes from the travel of the contact point on the cone. A closed edge starts
    // and ends at the same place, so an angle near zero means a full turn, and -90 degrees is read
    // as 270.
    MY_CHECK(axis.CCWAngleBetween(S - O, E - O, alpha));
    if (gkos_Fabs(alpha) < 1e-8)
        alpha = 2.0 * kPi;
    else if (alpha < 0.0)
        alpha += 2.0 * kPi;
    double alphaDeg = alpha * 180.0 / kPi;
    // Each extension takes a quarter of the open gap, so two together leave half of it open. A
    // sweep of 200 degrees gives J = 40 and at most 280; from 350 degrees on nothing is added.
    double const J = (360.0 - alphaDeg) / 4.0;
    int startAdded = 0;
    if (alphaDeg < 350.0) {
        if (m_bEndExtension)
            alphaDeg += J;
        if (m_bStartExtension) {
            alphaDeg += J;
            startAdded = 1;
        }
    }
    if (alphaDeg > 360.0)
        alphaDeg = 360.0;
    GkSurfOfRevolution* revolution = nullptr;
    long const made =
        GkSurfOfRevolution::CreateCanonicalSweep(*m_pCreationContext, profile, O, axis, alphaDeg, revolution);
    // A made surface owns its profile, also when it failed after that.
    if (revolution)
        profileGuard.release();
    std::unique_ptr<GkSurfOfRevolution> surfaceGuard(revolution);
    if (made != 1000)
        MY_FAIL(made);
    if (!revolution)
        MY_FAIL(1006);
    // The surface turns back only by the start extension actually added.
    if (startAdded) {
        GkAxis2Placement turn;
        // The sweep starts at the profile, so a start extension is first added at the far end and
        // then turned back. In the 200 degree case with both extensions, the surface covers -40 to
        // 240 degrees from the first section.
        turn.RotateAboutAxisAtPoint(-J * kPi / 180.0, O, axis);
        MY_CHECK(revolution->Transform(turn, nullptr));
    }
    surfaceGuard.release();
    my_set_surface(geometry, revolution);
    MY_CHECK(my_iso_rails(*m_pCreationContext, geometry, revolution));
    return 1000;
}
