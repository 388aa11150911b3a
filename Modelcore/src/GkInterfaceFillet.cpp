// Face-to-face fillets for a host, and the matching of fillet end patches.

#include "GkInterface.h"
#include "GkInterfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkBrepSrfSrf.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

#include <cmath>
#include <memory>

namespace {

// The side of the face the point lies on: 1 on the side of the surface
// normal at its foot (or on the face), 0 against it.
long my_side_of(const GkFace* face, const GkVector3d& point, double tolerance, int& side)
{
    const GkSurface* const surface = face->GetSurface();
    if (!surface) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    // The array works in this buffer on the stack, so it must not outlive the function. There is
    // room for eight feet, of which the first is used.
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long status = my_surface_drop_point(*surface, point, tolerance, solutions);
    // A failing status is tolerated as long as a foot was found. The test after this one catches
    // the opposite case, success without a foot.
    if (status != 1000 && solutions.GetSize() == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    if (solutions.GetSize() == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkSolution const first = solutions.GetAt(0);
    GkVector2d const uv(first.m_sStart.m_dParameters[0], first.m_sStart.m_dParameters[1]);
    GkVector3d foot, normal;
    if ((status = surface->EvaluatePoint(uv, foot)) != 1000 ||
        (status = surface->EvaluateNormal(uv, 0, 0, normal)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    GkVector3d away = point - foot;
    // A point on the surface has no direction from its foot. The zero vector is kept, its dot
    // product is 0 and the side comes out as 1.
    if (away.LengthSquared() > 0.0)
        away.Unitize();
    // With the foot at the origin and the normal along z, a point at z -2 gives -1 and side 0, and
    // a point at z 3 gives 1 and side 1.
    side = away.Dot(normal) >= 0.0 ? 1 : 0;
    return 1000;
}

} // namespace

// Builds a fillet between two faces in a B-rep of its own, then merges the B-reps of both faces
// into that one. solverKind and the number of radii together pick constant radius, constant
// distance or variable radius. A status of 1000 with a null result means that no fillet edges came
// out; otherwise the caller owns the B-rep.
long GkInterface::SurfaceFilleting(const GkContext& context, GkFace* first, GkFace* second, GkVector3d firstPoint,
                                   GkVector3d secondPoint, GkTA<double>& parameters, GkTA<double>& radii,
                                   unsigned long lawBlendingType, unsigned long solverKind, double tolerance,
                                   double blendScale, unsigned long endTrimming, unsigned long crossSectionType,
                                   GkBrep*& result, GkFilletErrorInfo*)
{
    GkBrep* const firstBrep = first ? first->GetBrep() : nullptr;
    GkBrep* const secondBrep = second ? second->GetBrep() : nullptr;
    if (!first || !second || !firstBrep || !secondBrep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    // The flags are held at 1 through locals, so the early returns below put them back too. When
    // both faces share a B-rep the second local finds 1 and restores 1, and the first, destroyed
    // last, restores the original value.
    GkTemporaryChangeValue<int32_t> editFirst(firstBrep->EditInProgressFlag(), 1);
    GkTemporaryChangeValue<int32_t> editSecond(secondBrep->EditInProgressFlag(), 1);
    // Crosswise: the first point tells the second face's side.
    int secondSide = 1, firstSide = 1;
    long status = my_side_of(second, firstPoint, tolerance, secondSide);
    if (status != 1000)
        return status;
    if ((status = my_side_of(first, secondPoint, tolerance, firstSide)) != 1000)
        return status;
    // Values above 3 share trimming type 4, so the cast stays within 0 to 4.
    GkBoundaryTrimmingType const trimming =
        endTrimming <= 3 ? (GkBoundaryTrimmingType)endTrimming : (GkBoundaryTrimmingType)4;
    GkFilletExecutive executive(context, nullptr, 0);
    // The executive never frees its fillet B-rep: whoever takes it does.
    // Until this call hands it out, that is this call.
    struct FilletBrepGuard {
        // The guard is declared after the executive, so it is destroyed first and can still ask
        // the executive for its B-rep.
        GkFilletExecutive& executive;
        bool handedOut = false;
        ~FilletBrepGuard()
        {
            if (!handedOut)
                delete executive.GetFilletBrep();
        }
    } filletBrep{executive};
    GkTA<GkFace*> firstFaces(context), secondFaces(context);
    firstFaces.Add(first);
    secondFaces.Add(second);
    unsigned long firstIndex = 0, secondIndex = 0;
    // The law lives as long as the solvers of this call's executive.
    std::unique_ptr<GkFilletLaw> law;
    unsigned long const count = radii.GetSize();
    double const radius = count ? radii[0] : 0.0;
    if (solverKind == 0 || (solverKind == 2 && count == 1)) {
        // Constant radius carries the side in the sign: a radius of 5 with side 1 on the first
        // face and side 0 on the second goes in as 5 and -5. A sign given by the caller is dropped
        // by fabs.
        double const r1 = firstSide ? std::fabs(radius) : -std::fabs(radius);
        double const r2 = secondSide ? std::fabs(radius) : -std::fabs(radius);
        status = executive.ConstRadiusSurfaceFilleting(firstFaces, firstIndex, secondFaces, secondIndex, r1, r2,
                                                       trimming, crossSectionType, tolerance, blendScale);
    } else if (solverKind == 1 && count == 1) {
        // Here the sides travel as separate arguments and the distance goes in without a sign.
        status = executive.ConstDistSurfaceFilleting(firstFaces, firstIndex, secondFaces, secondIndex, firstSide,
                                                     secondSide, std::fabs(radius), trimming, crossSectionType,
                                                     tolerance, blendScale);
    } else if (solverKind == 2 && count >= 2) {
        // Two parameters with blending type 0 make a linear law from the first two radii. Other
        // cases fit a curve over the span from the first parameter to the last, or 0 to 1 when
        // there are none.
        if (parameters.GetSize() == 2 && lawBlendingType == 0) {
            law.reset(new GkLinearFilletLaw(radii[0], radii[1], nullptr));
        } else {
            GkExtent1d range(parameters.GetSize() ? parameters[0] : 0.0,
                             parameters.GetSize() ? parameters[parameters.GetSize() - 1] : 1.0);
            int failed = 0;
            law.reset(new GkBSplineFilletLaw(context, parameters, radii, lawBlendingType, range, failed));
            // A constructor returns no status, so the law answers through this flag, which has to
            // be tested before the law is used.
            if (failed) {
                GK_INTERFACE_REPORT(1006);
                return 1006;
            }
        }
        status = executive.VariableRadiusSurfaceFilleting(first, second, firstSide, secondSide, law.get(), trimming,
                                                          crossSectionType, tolerance, blendScale);
    } else {
        // Pairings such as kind 1 with two radii, or kind 2 with none, end here.
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    GkBrep* const made = executive.GetFilletBrep();
    GkTA<GkEdge*> edges(context);
    if (made)
        made->GetEdges(edges);
    // Without edges the B-rep stays with the guard and is deleted, while the call still answers
    // 1000.
    if (!made || edges.GetSize() == 0) {
        result = nullptr;
        return 1000;
    }
    // From here the caller owns the B-rep, even if a merge below fails: result is already set when
    // the error code is returned, so the guard must no longer delete it.
    filletBrep.handedOut = true;
    result = made;
    if ((status = made->MergeBrep(*firstBrep, (GkMergeOperationType)0, 0, 0)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    // Two faces of the same B-rep need it merged once; a second merge would bring in its geometry
    // twice.
    if (secondBrep != firstBrep && (status = made->MergeBrep(*secondBrep, (GkMergeOperationType)0, 0, 0)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// The trim curve lifted onto the surface replaces the edge's 3-D curve; the
// old curve goes only once its successor exists.
long my_lift_onto(const GkContext& context, const GkBSplineSurface& surface, GkEdge* edge,
                  const GkBSplineCurve* trim, double tolerance)
{
    if (!edge || !edge->GetCurve() || !trim) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    double deviation = 0.0;
    GkBSplineCurve* lifted = nullptr;
    // Takes the trim curve, which lives in the surface's u and v, through the surface to get a
    // curve in space, approximated to the tolerance.
    long const status = surface.LiftCurve(context, surface.GetNaturalUVDomain(), *trim, trim->GetNaturalInterval(),
                                          tolerance, deviation, lifted, 0);
    // A status of 1000 without a curve is turned into 1006. In both failing cases the edge keeps
    // its old curve.
    if (status != 1000 || !lifted) {
        GK_INTERFACE_REPORT(status != 1000 ? status : 1006);
        return status != 1000 ? status : 1006;
    }
    GkCurve* const old = edge->GetCurve();
    edge->SetCurve(lifted);
    lifted->SetOwner(edge);
    delete old;
    return 1000;
}

} // namespace

// Tries the end patches of solver a against those of solver b, up to four pairs, and stops at the
// first pair whose surfaces can be matched. The curves on the rails and edges of b's patch are
// then made again from their trim curves, so that they lie on the surface as it is after the
// matching.
long my_examine_n_fix_gap(GkFilletSolver* a, GkFilletSolver* b, double tolerance)
{
    if (!a || !b) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkFilletGeom* const as[2] = {a->GetFirstFilletGeom(), a->GetLastFilletGeom()};
    GkFilletGeom* const bs[2] = {b->GetFirstFilletGeom(), b->GetLastFilletGeom()};
    for (int i = 0; i < 2; ++i) {
        // A solver with a single patch returns it as both first and last, and a second round would
        // repeat the same pairs.
        if (i == 1 && as[1] == as[0])
            break;
        for (int j = 0; j < 2; ++j) {
            if (j == 1 && bs[1] == bs[0])
                break;
            GkFilletGeom* const ga = as[i];
            GkFilletGeom* const gb = bs[j];
            // A missing patch or surface ends the whole search, even if a later pair could have
            // been matched.
            if (!ga || !gb || !ga->GetFilletSurface() || !gb->GetFilletSurface()) {
                GK_INTERFACE_REPORT(1006);
                return 1006;
            }
            // A failed match is not an error here: the next pair is tried.
            if (GkAdvancedSurfacing::MatchContinuityBetweenTwoSurfaces(ga->GetFilletSurface(), gb->GetFilletSurface(),
                                                                     (GkCrossBoundaryType)1, tolerance) != 1000)
                continue;
            const GkContext& context = b->GetCreationContext();
            const GkBSplineSurface& surface = *gb->GetFilletSurface();
            double const approx = b->GetApproximationTol();
            // A missing rail or edgeuse reaches my_lift_onto as null and comes back as 1006. A
            // rail lifted before that keeps its new curve.
            for (unsigned long r = 0; r < 2; ++r) {
                GkFilletEdge* const rail = gb->GetRail(r);
                GkEdgeuse* const use = rail ? rail->GetPrimaryEdgeuse() : nullptr;
                long const status = my_lift_onto(context, surface, rail, use ? use->GetUVTrimCurve() : nullptr,
                                                 approx);
                if (status != 1000)
                    return status;
            }
            GkTA<GkFilletEdge*> edges(context);
            gb->GetFilletEdges(edges);
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                GkEdgeuse* const use = edges[e] ? edges[e]->GetPrimaryEdgeuse() : nullptr;
                long const status = my_lift_onto(context, surface, edges[e],
                                                 use ? use->GetUVTrimCurvePointer() : nullptr, approx);
                if (status != 1000)
                    return status;
            }
            return 1000;
        }
    }
    // Finding no pair is also answered with 1000, so a caller cannot tell it from a gap that was
    // closed.
    return 1000;
}
