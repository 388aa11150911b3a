// Blend surfaces between pieces of a B-rep's boundary: a fan from an edge to
// a point, the patches closing a corner, the surface spanning two edges, and
// the blending of edges with their closest partners, sewn in as faces.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkBrepGeom.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkDerivSurfDefinition.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkObjDelete.h"
#include "GkSew.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cmath>

namespace {

// BlendClosestEdges looks this id up on faces and edges; the shifted copies carry the same id, so
// they are found by the same lookup.
unsigned long const kTagAttributeId = 106;

// Deletes the curves of the list on every way out.
struct GkCurveListGuard {
    // Held by reference, so curves added after the guard is set up are covered too.
    GkTA<GkBSplineCurve*>& list;
    ~GkCurveListGuard()
    {
        // Null entries do no harm, since delete on null does nothing. CreateEdgeEdgeBlend counts
        // on that when it lists both edge curves before testing them.
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

GkVector3d my_point_at(GkCurve const& curve, double fraction)
{
    GkVector3d p(0.0, 0.0, 0.0);
    curve.EvaluatePointNormalized(fraction, p);
    return p;
}

// Changes both curves in place, so pass only curves the caller owns, such as trimmed copies, never
// one that still belongs to an edge. The context comes from the first curve, which therefore must
// not be null.
long my_make_compatible(GkBSplineCurve* a, GkBSplineCurve* b)
{
    GkTA<GkBSplineCurve*> pair(*a->GetContext());
    pair.Add(a);
    pair.Add(b);
    return GkBSplineCurve::MakeCurvesCompatible(pair, 1e-6);
}

// The synchronised pair of (first, second) by perpendiculars, with its
// curves made compatible when a degree exceeds 2; null on failure.
long my_sync_pair(GkContext const& context, GkBSplineCurve* first, GkBSplineCurve* second, unsigned long m,
                  GkTA<GkBSplineCurve*>& out)
{
    GkTA<GkBSplineCurve*> in(context);
    in.Add(first);
    in.Add(second);
    long status = GkBSplineCurve::SyncronizeByPurpendiculars(context, in, m, out);
    if (status != 1000)
        return status;
    // With fewer than two results the first and the last would be the same curve, or not there at
    // all, and the callers take exactly those two as the pair.
    if (out.GetSize() < 2)
        return 1001;
    if (out[0]->GetDegree() > 2 || out.GetLast()->GetDegree() > 2)
        status = my_make_compatible(out[0], out.GetLast());
    return status;
}

// A copy of the tag attribute of one element with its second long moved.
GkAttribute* my_shifted_tag(GkContext const& context, GkAttribute const* tag, long shift)
{
    // All eight longs are read below, so a shorter tag gives null, which the callers take as
    // nothing to add. With a shift of 100000 a second long of 7 becomes 100007; the other seven,
    // the id and the behaviour carry over.
    long const* v = tag->GetLongElementsAddress();
    if (!v || tag->GetNumLongElements() < 8)
        return nullptr;
    return new (context) GkTagAttribute(tag->GetAttributeID(), v[0], v[1] + shift, v[2], v[3], v[4], v[5], v[6],
                                        v[7], tag->GetBehavior());
}

} // namespace

// Rules a surface between the edge's trimmed curve and a curve standing at the apex. On success
// the caller owns the surface; on every failure it stays null. The unnamed double has no effect.
long GkBrep::CreateEdgePointBlend(GkContext const& context, unsigned long kind, double, GkEdgeuse const* edgeuse,
                                  GkVector3d const& apex, GkSurface*& surface) const
{
    surface = nullptr;
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge)
        GKBREP_OP_FAIL(1006);
    GkBSplineCurve* edgeCurve = edge->CreateTrimmedNURBSCurve(context);
    if (!edgeCurve)
        GKBREP_OP_FAIL(1006);
    GkObjDelete edgeGuard(edgeCurve);
    GkBSplineCurve* pointCurve = nullptr;
    // The point curve gets as many control points as the edge curve, so that the two can be paired
    // across the ruled surface.
    long status = GkBSplineCurve::CreatePointCurve(context, apex, edgeCurve->GetNumberControlPoints(), pointCurve);
    if (status == 1000 && !pointCurve)
        status = 1006;
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkObjDelete pointGuard(pointCurve);
    // Only curves of degree 3 have their knot spacing dampened. This comes before the curves are
    // made compatible, which may change the knots of both.
    for (GkBSplineCurve* c : {edgeCurve, pointCurve})
        if (c->GetDegree() == 3) {
            status = c->DampenKnotSpacing(2.0, 3);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
        }
    if (edgeCurve->GetDegree() >= 3 || pointCurve->GetDegree() >= 3) {
        status = my_make_compatible(edgeCurve, pointCurve);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    // The kind is tested only after the curves are prepared, so a missing edge is reported as 1006
    // even when the kind would have been refused with 1001.
    if (kind != 1)
        return 1001;
    GkBSplineSurface* ruled = nullptr;
    status = GkBSplineSurface::CreateRuledSurface(context, *edgeCurve, *pointCurve, 0, ruled);
    if (status == 1000 && !ruled)
        status = 1006;
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    surface = ruled;
    return 1000;
}

// Orders the edgeuses into one end-to-end chain, collects for each a 3-D curve and, where its flag
// asks for it, a parameter curve with the face's surface, then hands the four parallel lists to
// the surface builder. The lists must stay the same length and order, with nulls standing in for
// sides without a face.
long GkBrep::CreateCornerBlend(GkContext const& context, GkTA<GkEdgeuse*> const& edgeuses, GkTA<int> const* flags,
                               double tolerance, double secondTolerance, GkTA<GkSurface*>& surfaces) const
{
    surfaces.ReSet();
    if (edgeuses.GetSize() < 2)
        GKBREP_OP_FAIL(1001);
    GkTA<GkEdgeuse*> remaining(context);
    GkTA<int> remainingFlags(context);
    for (unsigned long i = 0; i < edgeuses.GetSize(); ++i) {
        GkEdgeuse* use = edgeuses[i];
        if (!use || !use->GetEdge())
            GKBREP_OP_FAIL(1006);
        // From here on the mate stands for the use: its ends are chained, and its face and trim
        // curve are the ones read further down.
        if (use->GetOrientation() == 2)
            use = use->GetMate();
        // A missing or short flag list counts as 1, which demands a face with a surface. Wire
        // edges are forced to 0, because they have no face and the surface lookup below would fail
        // with 1006.
        int flag = flags && i < flags->GetSize() ? (*flags)[i] : 1;
        if (use->GetEdge()->IsWire())
            flag = 0;
        remaining.Add(use);
        remainingFlags.Add(flag);
    }

    // Chain end to end, widening the gap allowed by 2.5 at a time.
    GkTA<GkEdgeuse*> chain(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<int> chainFlags(context);
    // The first edgeuse given fixes the start and direction of the chain; the others are turned to
    // follow it.
    chain.Add(remaining[0]);
    orientations.Add(1);
    chainFlags.Add(remainingFlags[0]);
    remaining.RemoveAt(0, 1);
    remainingFlags.RemoveAt(0, 1);
    double r = 1.0;
    while (remaining.GetSize()) {
        GkVector3d end;
        // The free end of the chain is the last use's parameter 1 when it runs forward and 0 when
        // it runs reversed.
        long status = chain.GetLast()->NormalizedEvaluate(orientations.GetLast() == 1 ? 1.0 : 0.0, 0, end, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        long found = -1;
        GkOrTy orientation = 1;
        // Every start is tried before any finish, and the first one within reach is taken, not the
        // nearest. A use met at its start keeps orientation 1; one met at its finish gets 2 and is
        // walked backwards.
        for (int side = 0; side < 2 && found < 0; ++side)
            for (unsigned long k = 0; k < remaining.GetSize() && found < 0; ++k) {
                GkVector3d p;
                status = remaining[k]->NormalizedEvaluate(side == 0 ? 0.0 : 1.0, 0, p, nullptr);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                if (p.DistanceBetween(end) < tolerance * r) {
                    found = (long)k;
                    orientation = side == 0 ? 1 : 2;
                }
            }
        if (found < 0) {
            // The factor goes 1, 2.5, 6.25, 15.625, 39.0625, 97.65625; the next step, about 244,
            // exceeds 100 and ends in failure. So no gap of 97.65625 times the tolerance or more
            // is bridged. A match sets the factor back to 1, so one wide gap does not loosen the
            // search for the next.
            r *= 2.5;
            if (r > 100.0)
                GKBREP_OP_FAIL(1001);
            continue;
        }
        chain.Add(remaining[found]);
        orientations.Add(orientation);
        chainFlags.Add(remainingFlags[found]);
        remaining.RemoveAt(found, 1);
        remainingFlags.RemoveAt(found, 1);
        r = 1.0;
    }

    GkTA<GkCurve*> curves(context);
    GkTA<GkBSplineCurve*> uvCurves(context);
    GkTA<GkSurface*> faceSurfaces(context);
    // The guards hold the addresses of the lists, so they see whatever the loop adds later. The
    // surfaces are not guarded, as they belong to the faces.
    GkObjsDelete<GkCurve*> curveGuard(&curves);
    GkObjsDelete<GkBSplineCurve*> uvGuard(&uvCurves);
    for (unsigned long i = 0; i < chain.GetSize(); ++i) {
        GkEdgeuse* use = chain[i];
        GkBSplineCurve* copy = use->GetEdge()->CreateTrimmedNURBSCurve(context);
        if (!copy)
            GKBREP_OP_FAIL(1006);
        curves.Add(copy);
        if (!chainFlags[i]) {
            uvCurves.Add(nullptr);
            faceSurfaces.Add(nullptr);
            continue;
        }
        GkFace* face = use->GetFace();
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKBREP_OP_FAIL(1006);
        GkBSplineCurve* uv = nullptr;
        // An existing trim curve is copied rather than borrowed, because the guard deletes
        // everything in the list. Without one, a curve is computed on the surface; if that fails,
        // any partial result is dropped and the null below turns into 1001.
        if (GkBSplineCurve const* trim = use->GetUVTrimCurve()) {
            GkCurve* uvCopy = nullptr;
            if (trim->Copy(context, uvCopy) == 1000 && uvCopy)
                uv = static_cast<GkBSplineCurve*>(uvCopy);
        } else {
            double deviation = 0.0;
            if (use->CreateUVTrimCurve(deviation, uv, surface) != 1000) {
                delete uv;
                uv = nullptr;
            }
        }
        if (!uv)
            GKBREP_OP_FAIL(1001);
        uvCurves.Add(uv);
        faceSurfaces.Add(surface);
    }
    // The last entry first.
    unsigned long const last = chain.GetSize() - 1;
    // Chain order A, B, C becomes C, A, B. All four lists must be turned alike, since the builder
    // matches their entries by index.
    curves.InsertAt(0, curves[last], 1);
    curves.RemoveLast();
    orientations.InsertAt(0, orientations[last], 1);
    orientations.RemoveLast();
    uvCurves.InsertAt(0, uvCurves[last], 1);
    uvCurves.RemoveLast();
    faceSurfaces.InsertAt(0, faceSurfaces[last], 1);
    faceSurfaces.RemoveLast();
    long const status = GkBSplineSurface::CreateCornerBlend(context, curves, orientations, uvCurves, faceSurfaces,
                                                            tolerance, secondTolerance, surfaces);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}

// Brings the two edge curves into the same direction, picks the pairing of their points that keeps
// matching points closest, and interpolates a blend between them. A continuity of 0 is a success
// with a null surface, so callers must test the surface as well as the status. The caller owns
// what comes back.
long GkBrep::CreateEdgeEdgeBlend(GkContext const& context, GkEdgeEdgeBlend const& options, GkEdgeuse const* first,
                                 GkEdgeuse const* second, GkSurface*& surface) const
{
    surface = nullptr;
    if (options.continuity == 0)
        return 1000;
    if (!first || !second || !first->GetEdge() || !second->GetEdge())
        GKBREP_OP_FAIL(1006);
    GkTA<GkBSplineCurve*> owned(context);
    GkCurveListGuard ownedGuard{owned};
    GkBSplineCurve* c1 = first->GetEdge()->CreateTrimmedNURBSCurve(context);
    GkBSplineCurve* c2 = second->GetEdge()->CreateTrimmedNURBSCurve(context);
    // Both are listed before the null test, so that when one curve fails the other is still
    // deleted.
    owned.Add(c1);
    owned.Add(c2);
    if (!c1 || !c2)
        GKBREP_OP_FAIL(1006);
    GkExtent1d reversed;
    long status = 1000;
    // Each curve is first turned to run as its edgeuse does; the tangent test below may then turn
    // the second one again.
    if (first->GetOrientation() == 2)
        status = c1->ReverseParameterization(c1->GetNaturalInterval(), reversed);
    if (status == 1000 && second->GetOrientation() == 2)
        status = c2->ReverseParameterization(c2->GetNaturalInterval(), reversed);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkVector3d d1[2], d2[2];
    status = c1->Evaluate(c1->GetNaturalInterval().Evaluate(0.5), 1, 0, d1);
    if (status == 1000)
        status = c2->Evaluate(c2->GetNaturalInterval().Evaluate(0.5), 1, 0, d2);
    // Tangents at mid-length that point against each other, such as (1,0,0) and (-2,0,0) with
    // product -2, mean the curves run in opposite ways and the blend would cross over itself. Only
    // the second curve is turned, so the first one sets the direction.
    if (status == 1000 && d1[1].Dot(d2[1]) < 0.0)
        status = c2->ReverseParameterization(c2->GetNaturalInterval(), reversed);
    if (status == 1000)
        status = my_make_compatible(c1, c2);
    if (status != 1000)
        GKBREP_OP_FAIL(status);

    // Synchronisation count from the length over the mean end gap, bounded:
    // with coincident ends the gap is zero and the count would not be.
    double const length = c1->ApproximateLength(c1->GetNaturalInterval(), 10);
    double const gap =
        0.5 * (my_point_at(*c1, 0.0).DistanceBetween(my_point_at(*c2, 0.0)) +
               my_point_at(*c1, 1.0).DistanceBetween(my_point_at(*c2, 1.0)));
    // For a length of 60 and a mean gap of 2 the ratio is 30 and the count 10. Coincident ends
    // give 3000 and so 1000, the upper bound; a gap wider than the length still gives 1.
    double const ratio = gap > 0.0 ? length / gap : 3000.0;
    double const n = std::fmax(1.0, std::floor(std::fmin(ratio, 3000.0)));
    unsigned long const m = (unsigned long)std::fmin(1000.0, std::fmax(1.0, std::floor(n / 3.0)));

    // Three pairings compete on the largest distance between matching points: perpendiculars taken
    // from the first curve, perpendiculars taken from the second, and both curves by arc length.
    // The best pointers only borrow from the owned list, which has to outlive the builder.
    GkBSplineCurve* best1 = c1;
    GkBSplineCurve* best2 = c2;
    double const original = my_measure_max_sync_dist(100, c1, c2);
    double bestD = 1e300;
    {
        GkTA<GkBSplineCurve*> p1(context);
        if (my_sync_pair(context, c1, c2, m, p1) == 1000) {
            best1 = p1[0];
            best2 = p1.GetLast();
            bestD = my_measure_max_sync_dist(100, best1, best2);
        }
        // Appended whatever the status, so curves left by a failed attempt are deleted too. The
        // inner list goes at the end of the block, while its curves live on in the owned one.
        owned.Append(p1);
        GkTA<GkBSplineCurve*> p2(context);
        // The curves go in swapped, so the results come out swapped: the last one follows the
        // first edge and the first one the second edge.
        if (my_sync_pair(context, c2, c1, m, p2) == 1000) {
            double const d = my_measure_max_sync_dist(100, p2.GetLast(), p2[0]);
            if (d < bestD) {
                best1 = p2.GetLast();
                best2 = p2[0];
                bestD = d;
            }
        }
        owned.Append(p2);
        GkCurve* a = nullptr;
        GkCurve* b = nullptr;
        // Arc-length reparametrisation works in place, so it is done on copies; c1 and c2 must
        // stay as they are for the fallback below.
        if (c1->Copy(context, a) == 1000 && a)
            owned.Add(static_cast<GkBSplineCurve*>(a));
        if (c2->Copy(context, b) == 1000 && b)
            owned.Add(static_cast<GkBSplineCurve*>(b));
        if (a && b && static_cast<GkBSplineCurve*>(a)->ReparametrizeWithArcLength() == 1000 &&
            static_cast<GkBSplineCurve*>(b)->ReparametrizeWithArcLength() == 1000) {
            double const d = my_measure_max_sync_dist(100, a, b);
            if (d < bestD) {
                best1 = static_cast<GkBSplineCurve*>(a);
                best2 = static_cast<GkBSplineCurve*>(b);
                bestD = d;
            }
        }
    }
    // A new pairing has to be more than 5 percent better. With an original distance of 10, 9.4 is
    // taken and 9.6 is not. If no attempt succeeded, 1e300 is still there and the original curves
    // are used.
    if (!(0.95 * original > bestD)) {
        best1 = c1;
        best2 = c2;
    }

    GkBSplineSurface* derived1 = nullptr;
    GkBSplineSurface* derived2 = nullptr;
    // Declared outside the branch because the sections below use the derivative surfaces until the
    // blend is built.
    GkObjDelete derivedGuard1;
    GkObjDelete derivedGuard2;
    if (options.continuity >= 2) {
        // One row per side lets the same call serve both; each side's guide is the other side's
        // curve, so the derivatives are directed across the gap.
        struct Side {
            GkEdgeuse const* use;
            GkBSplineCurve* curve;
            GkBSplineCurve* guide;
            double scale, morph;
            int order;
            GkBSplineSurface** out;
            GkObjDelete* guard;
        } const sides[2] = {
            {first, best1, best2, options.scale1, options.twist1, 0, &derived1, &derivedGuard1},
            // The second side's order follows its own morph value.
            {second, best2, best1, options.scale2, options.twist2, options.twist2 == 0.0 ? 2 : 0, &derived2,
             &derivedGuard2},
        };
        for (auto const& side : sides) {
            GkDerivSurfDefinition definition;
            definition.sampleCount = 50;
            definition.continuity = side.order;
            GkDerivMorph morph = {0.0, side.scale, side.morph, 0.0, 0.0, 0.0};
            definition.morphs.Add(morph);
            status = side.use->CreateDirectedDerivativeSurface(definition, side.curve, side.guide, 0, *side.out);
            // Guarded before the status is looked at, so a surface left by a failing call is
            // deleted as well.
            side.guard->SetObj(*side.out);
            if (status == 1000 && !*side.out)
                status = 1006;
            if (status != 1000)
                GKBREP_OP_FAIL(status);
        }
    }

    // With continuity 1 the derivative surfaces are null and the section rests on its curve alone.
    GkBlendSection section1(best1, derived1, (GkSurfParamType)1, 0);
    section1.SetTangentScale(options.scale1);
    GkBlendSection section2(best2, derived2, (GkSurfParamType)1, 0);
    section2.SetTangentScale(options.scale2);
    // The sides face each other, so one of the two tangent directions is flipped to let both run
    // the same way across the blend. Automatic orientation is switched off below because the
    // curves were already aligned above.
    section2.SetFlipSurfaceTangentDirection(1);
    GkBlendSurface builder(options.tolerance / 10.0, options.angleTolerance, 0.0, 0.0);
    builder.SetNumberRailSteps(1);
    builder.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
    builder.SetBlendType(1);
    builder.SetAutoOrientCurves(0);
    builder.SetAutoOrientTangents(0);
    builder.SetMaxSubdivisionLevel(8);
    builder.SetTwoSidedBlend(options.twoSided);
    builder.SetTwoSidedMiddleBulge(options.middleBulge);
    builder.SetTwoSidedStartSize(options.startSize);
    builder.SetTwoSidedEndSize(options.endSize);
    builder.SetFadeOutTwoSided(0);
    builder.SetProportionalBlending(0);
    // The option counts from 1, as 0 means no blend, while the builder counts from 0: option 1
    // becomes 0 and option 2 becomes 1.
    builder.SetContinuity(options.continuity - 1);
    GkTA<GkBlendSection*> sections(context);
    sections.Add(&section1);
    sections.Add(&section2);
    GkBSplineSurface* blend = nullptr;
    status = builder.InterpolateCurves(context, sections, 1, (unsigned long)options.interpolationMode, 0, 1.0,
                                       blend);
    if (status != 1000) {
        delete blend;
        GKBREP_OP_FAIL(status);
    }
    surface = blend;
    return 1000;
}

// For each given edge, finds the best matching edge outside the given list, builds a blend between
// them and adds it as a face; all the new faces are sewn in with one pass at the end. An error
// part way returns at once, before sewing, and leaves the faces already added in the B-rep.
long GkBrep::BlendClosestEdges(GkTA<GkEdge*>& given, GkEdgeEdgeBlend const& options)
{
    if (options.continuity == 0)
        return 1000;
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> all(context);
    // Collected once before the first blend, so the edges of faces added in the loop never become
    // candidates.
    GetEdges(all);
    for (unsigned long i = 0; i < given.GetSize(); ++i) {
        GkEdge* s = given[i];
        GkEdgeuse* sUse = s ? s->GetPrimaryEdgeuse() : nullptr;
        if (!sUse)
            GKBREP_OP_FAIL(1006);
        GkVector3d ms, s0, s1;
        long status = sUse->NormalizedEvaluate(0.5, 0, ms, nullptr);
        if (status == 1000)
            status = sUse->NormalizedEvaluate(0.0, 0, s0, nullptr);
        if (status == 1000)
            status = sUse->NormalizedEvaluate(1.0, 0, s1, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        double bestScore = 1e20;
        GkEdge* best = nullptr;
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            GkEdge* p = all[k];
            unsigned long where = 0;
            // Given edges are no candidates, which also keeps an edge from being paired with
            // itself.
            if (given.FindElement(p, where))
                continue;
            int found = 0;
            double t = 0.0;
            double dm = 0.0;
            // The final score is never below this one distance, nor below the sum of three tested
            // next, so leaving early loses no better candidate and spares the remaining
            // projections.
            if (p->ClosestPoint(ms, found, t, dm) != 1000 || !found || !(dm < bestScore))
                continue;
            double d0 = 0.0, d1 = 0.0;
            p->ClosestPoint(s0, found, t, d0);
            p->ClosestPoint(s1, found, t, d1);
            if (!(dm + d0 + d1 < bestScore))
                continue;
            GkEdgeuse* pUse = p->GetPrimaryEdgeuse();
            if (!pUse)
                continue;
            GkVector3d pm, p0, p1;
            if (pUse->NormalizedEvaluate(0.5, 0, pm, nullptr) != 1000 ||
                pUse->NormalizedEvaluate(0.0, 0, p0, nullptr) != 1000 ||
                pUse->NormalizedEvaluate(1.0, 0, p1, nullptr) != 1000)
                continue;
            // Measured back from the candidate as well: a short edge lying along a long one is
            // near it at all three points, but the long one's ends are far from the short one.
            double em = 0.0, e0 = 0.0, e1 = 0.0;
            s->ClosestPoint(pm, found, t, em);
            s->ClosestPoint(p0, found, t, e0);
            s->ClosestPoint(p1, found, t, e1);
            double const six[6] = {dm, d0, d1, em, e0, e1};
            double high = six[0], low = six[0], sum = 0.0;
            for (double d : six) {
                high = std::fmax(high, d);
                low = std::fmin(low, d);
                sum += d;
            }
            // The spread weighs 20 times, favouring an even gap over a small one. Six distances of
            // 2 score 12, while five of 1 and one of 2 score 7 + 20 = 27 and lose.
            double const score = sum + 20.0 * (high - low);
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
        // An edge without any partner is passed over and is not an error.
        if (!best)
            continue;
        // The mark is not read again here, and no new mark generation is begun, so it joins the
        // marks already current.
        best->Mark2();
        GkEdgeuse* bUse = best->GetPrimaryEdgeuse();
        // Takes the mate when the faceuse is not of orientation 1, so both edges are blended from
        // the same side of their faces. A use without a faceuse is returned as it is.
        auto upward = [](GkEdgeuse* use) {
            GkFaceuse* faceuse = use ? use->GetFaceuse() : nullptr;
            return faceuse && faceuse->GetOrientation() != 1 ? use->GetMate() : use;
        };
        // The partner goes first and the given edge second, so scale1 and twist1 act on the
        // partner, scale2 and twist2 on the given edge.
        GkEdgeuse* blendFirst = upward(bUse);
        GkEdgeuse* blendSecond = upward(sUse);
        GkSurface* blend = nullptr;
        status = CreateEdgeEdgeBlend(context, options, blendFirst, blendSecond, blend);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (!blend)
            continue;
        GkFace* fs = sUse->GetFace();
        GkFace* fb = bUse ? bUse->GetFace() : nullptr;
        // The partner's face gets a tag only when it has none, copied from the given edge's face
        // with 100000 taken off; a tag already there is never replaced. The blend face below is
        // shifted the other way, from the edge's own tag.
        if (fs && fb && !fb->FindAttribute(kTagAttributeId))
            if (GkAttribute* tag = fs->FindAttribute(kTagAttributeId))
                if (GkAttribute* copy = my_shifted_tag(context, tag, -100000))
                    fb->AddAttribute(copy);
        GkFace* face = nullptr;
        status = CreateFaceFromSurface(blend, blend->GetNaturalUVDomain(), face);
        if (status != 1000) {
            // The surface is deleted here only while nothing owns it; once it has an owner,
            // deleting it would leave that owner with a dangling pointer.
            if (!blend->GetOwner())
                delete blend;
            GKBREP_OP_FAIL(status);
        }
        GkTA<GkFace*> pieces(context);
        // The pieces stay in the B-rep; the list is needed only for the call.
        status = SubdivideFaceAtDiscontinuities(face, pieces, GK_CONTINUITY_FIRST_DERIVATIVE, nullptr, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (GkAttribute* tag = s->FindAttribute(kTagAttributeId))
            if (GkAttribute* copy = my_shifted_tag(context, tag, 100000))
                face->AddAttribute(copy);
    }
    GkSewCallBack callback;
    // Sewing allows 50 times the B-rep's tolerance: with 0.001, gaps up to 0.05. The counts and
    // gaps it reports are not passed on, so a caller learns only whether the sewing ran through.
    GkSew sew(callback, 50.0 * m_dTolerance, 1, 0);
    sew.m_bQuickDistanceCheck = 1;
    sew.m_bSplitEdgesAtVertices = 0;
    unsigned long sewn = 0;
    unsigned long open = 0;
    double vertexGap = 0.0;
    double edgeGap = 0.0;
    long const status = sew.DoSewing(this, nullptr, nullptr, sewn, open, vertexGap, edgeGap);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}
