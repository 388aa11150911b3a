// Draping: a curve laid onto the nearest faces of a B-rep, and a surface
// pushed along rays onto B-reps and polygon B-reps, each refitted through
// the moved samples.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkTopologySolver.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"

namespace {

// The nearest element of the B-rep to the point when it is a face: the face
// and the point's parameters on it.
long my_nearest_face(GkBrep const* brep, GkVector3d const& point, GkFace*& face, GkVector2d& uv)
{
    // A null face together with 1000 means the search worked but the nearest thing is no usable
    // face: no solution, an edge or vertex, or a composite face. Callers must test the face as
    // well as the status.
    face = nullptr;
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long const status =
        GkTopologySolver::BrepPointSolve(brep, point, 3, 0, brep->GetTolerance(), 1e20, nullptr, solutions);
    if (status != 1000)
        return status;
    if (solutions.GetSize() == 0)
        return 1000;
    // Only the first solution is read, so the result relies on the solver putting the nearest one
    // first.
    GkSolution const nearest = solutions.GetAt(0);
    GkObject* object = nearest.m_pObjects[0];
    if (!object || !object->IsKindOf(GK_TYPE_FACE) || gktopo_IsCompositeFace(object))
        return 1000;
    face = static_cast<GkFace*>(object);
    uv = GkVector2d(nearest.m_sStart.m_dParameters[0], nearest.m_sStart.m_dParameters[1]);
    return 1000;
}

} // namespace

// Tessellates the curve, carries each sample and its tangent onto the nearest face, optionally
// shifts it sideways, and fits one curve through the accepted samples. The result stays empty on
// every failure; on success it holds one curve, which the caller then owns.
long GkBrep::CreateDrapeCurve(GkContext const& context, GkCurve& curve, double offset, unsigned long samples,
                              unsigned long, double chordHeight, double angle, GkBrep* brep, int extendStart,
                              int extendEnd, GkTA<GkBSplineCurve*>& result)
{
    result.ReSet();
    if (!brep)
        GKBREP_OP_FAIL(1006);
    // The topology solver refuses a B-rep in the middle of an edit.
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 0);
    GkExtent1d const natural = curve.GetNaturalInterval();
    GkTA<double> parameters(context);
    GkTA<GkVector3d> samplePoints(context);
    // Both arrays are filled in step: parameters[i] is where samplePoints[i] lies on the curve,
    // and the loop uses it to get the derivative there.
    long status = curve.Tessellate(natural, chordHeight, angle, samples, &parameters, &samplePoints);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    unsigned long const n = samplePoints.GetSize();
    GkTA<GkVector3d> points(context);
    GkTA<GkVector3d> tangents(context);
    int firstAccepted = 0;
    int lastAccepted = 0;
    for (unsigned long i = 0; i < n; ++i) {
        GkFace* face = nullptr;
        GkVector2d uv;
        status = my_nearest_face(brep, samplePoints[i], face, uv);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        // A sample without a face is dropped, not reported, so the fitted curve bridges the gap
        // between its accepted neighbours.
        if (!face)
            continue;
        GkSurface const* surface = face->GetSurface();
        GkVector3d P, su, sv;
        status = surface->Evaluate1stDerivatives(uv, 0, 0, P, su, sv);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        GkVector3d derivs[2];
        status = curve.Evaluate(parameters[i], 1, 0, derivs);
        GkVector2d increment;
        // derivs[1] is the curve's first derivative; it is turned into a step in the surface's own
        // parameters.
        if (status == 1000)
            status = surface->DropVectors(uv, 0, 0, 1, &derivs[1], &increment);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        // Built from su and sv alone, T lies in the tangent plane of the face. An increment of (2,
        // 3) with su = (2, 0, 0) and sv = (0, 1, 0) gives T = (4, 3, 0).
        GkVector3d const T = increment.x * su + increment.y * sv;
        if (offset != 0.0) {
            // Sideways on the surface: to the right of T seen from the normal's side.
            GkVector3d W = T * (su * sv);
            // With T along x and the normal along z, W is (0, -1, 0). A zero T or a degenerate
            // normal leaves no sideways direction, and the whole operation fails with 1007.
            if (W.Unitize() != 1000)
                GKBREP_OP_FAIL(1007);
            GkFace* moved = nullptr;
            GkVector2d movedUV;
            // The straight step along W can leave a curved surface or cross onto another face, so
            // the moved point is searched for again and P is replaced by the point found.
            status = my_nearest_face(brep, P + offset * W, moved, movedUV);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            if (!moved)
                continue;
            status = moved->GetSurface()->EvaluatePoint(movedUV, P);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
        }
        // Points and tangents must grow in pairs for the fit, so every skip comes before this
        // line. With an offset, T is still the tangent taken before the move.
        points.Add(P);
        tangents.Add(T);
        // These flags stay 0 if the first or last sample was skipped, also after the offset; only
        // then is that end extended.
        if (i == 0)
            firstAccepted = 1;
        if (i + 1 == n)
            lastAccepted = 1;
    }
    GkBSplineCurve* fitted = nullptr;
    status = GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)2, 3, 3, points, tangents,
                                                      nullptr, 0, fitted);
    if (status == 1000 && !fitted)
        status = 1006;
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkObjDelete fittedGuard(fitted);
    GkExtent1d const span = fitted->GetNaturalInterval();
    double const l = span.GetLength();
    // Both targets come from the unextended span, so extending the start does not lengthen the
    // step at the end. A span of 0 to 10 gives -2 and 12.
    struct End {
        int wanted;
        double parameter;
    } const ends[2] = {{extendStart && !firstAccepted, span.GetMin() - 0.2 * l},
                       {extendEnd && !lastAccepted, span.GetMax() + 0.2 * l}};
    for (auto const& end : ends) {
        if (!end.wanted)
            continue;
        GkBSplineCurve* extended = nullptr;
        status = fitted->CreateExtendedCurve(context, end.parameter, GK_CONTINUITY_TANGENT_DIRECTION, extended, 0);
        if (status != 1000) {
            // The guard covers only the fitted curve, so a partial extension is deleted by hand.
            delete extended;
            GKBREP_OP_FAIL(status);
        }
        if (!extended)
            GKBREP_OP_FAIL(1006);
        // The guard still points at the deleted curve until SetObj, so nothing may return in
        // between.
        delete fitted;
        fitted = extended;
        fittedGuard.SetObj(fitted);
    }
    // The guard lets go before the curve passes to the result; otherwise it would delete it on
    // return.
    fittedGuard.Clear();
    result.Add(fitted);
    return 1000;
}

// Samples the surface on a grid of (nu + 1) by (nv + 1) points, fires one ray per point at the
// targets and interpolates a new surface through the outcome.
long GkBrep::CreateDrapeSurface(GkContext const& context, GkSurface& surface, int, int, unsigned long nu,
                                unsigned long, unsigned long nv, unsigned long, GkVector3d const& direction,
                                int useNormals, int flipNormals, double offset, GkTA<GkBrep*> const& breps,
                                GkTA<GkPolyBrep*> const& polyBreps, GkBSplineSurface*& result)
{
    result = nullptr;
    // Both counts are divisors in the sampling loop, so zero must be turned away here.
    if (nu < 1 || nv < 1)
        GKBREP_OP_FAIL(1007);
    GkVector3d D = direction;
    if (D.Unitize() != 1000)
        GKBREP_OP_FAIL(1007);
    GkRayTracer* tracer = nullptr;
    long status = GkRayTracer::CreateRayTracer(context, breps, polyBreps, direction, 1, tracer);
    if (status == 1000 && !tracer)
        status = 1006;
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkObjDelete tracerGuard(tracer);
    GkExtent3d const box = tracer->GetBoundingBox();
    GkVector3d centre(0.0, 0.0, 0.0);
    double radius = 0.0;
    // A minimum above the maximum marks an empty box; the centre then stays at the origin with
    // radius 0.
    if (box.GetMin().x <= box.GetMax().x)
        box.ComputeSphereBound(centre, radius);
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkTA<GkVector3d> grid(context);
    GkSolution buffer[8];
    GkSolutionArray scratch(8, buffer);
    // Rows run along v and points within a row along u, so point (j, i) is at index i * (nu + 1) +
    // j. The interpolation call passes its counts in the same order.
    for (unsigned long i = 0; i <= nv; ++i) {
        for (unsigned long j = 0; j <= nu; ++j) {
            GkVector2d const uv = domain.Evaluate((double)j / nu, (double)i / nv);
            GkVector3d P;
            status = surface.EvaluatePoint(uv, P);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            GkVector3d along = D;
            GkVector3d start = P;
            if (useNormals) {
                status = surface.EvaluateNormal(uv, 0, 0, along);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                if (flipNormals)
                    along = -1.0 * along;
            } else {
                // From outside the targets' sphere, so that no target is behind the start.
                double t = 0.0;
                status = gkgu_LineClosestPoint(P, D, centre, t);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                // t is where the line passes closest to the centre. With t = 12 and radius 5 the
                // ray starts at 2, while the sphere cannot begin before 7.
                start = P + (t - 2.0 * radius) * D;
            }
            int hit = 0;
            GkSolution solution;
            status = tracer->FireRay(start, along, 1e20, hit, solution, scratch);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            // A miss keeps the original surface point, because the interpolation needs a full
            // rectangular grid.
            if (hit) {
                GkVector3d const at(solution.m_sStart.m_dParameters[3], solution.m_sStart.m_dParameters[4],
                                    solution.m_sStart.m_dParameters[5]);
                // A positive offset backs off against the ray: a hit at z = 4 along (0, 0, -1)
                // with offset 0.5 gives z = 4.5.
                grid.Add(at - offset * along);
            } else
                grid.Add(P);
        }
    }
    status = GkBSplineSurface::InterpolatePoints(context, grid, nv + 1, nu + 1, 3, 3, nullptr, nullptr, nullptr,
                                                 (GkInterpolationType)2, result);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}
