// The solid offset run of the offset executive: the face, edge and vertex
// steps, the mapping of offset edgeuses onto the input's, and the offset
// faces built from the surfaces of each input faceuse.

#include "GkOffsetExecutive.h"

#include "GkOffsetExecutiveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTopologyIntersector.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// After a refused face, the curves and the surface no edge or face took are
// still the caller's: the UV curves go with the surface once a face holds it.
void my_drop_unused(GkTA<GkCurve*>* curves, GkTA<GkBSplineCurve*>* uvCurves, GkSurface* surface)
{
    int const surfaceTaken = surface && surface->GetOwner();
    if (curves)
        for (unsigned long i = 0; i < curves->GetSize(); ++i)
            if ((*curves)[i] && !(*curves)[i]->GetOwner())
                delete (*curves)[i];
    if (uvCurves && !surfaceTaken)
        for (unsigned long i = 0; i < uvCurves->GetSize(); ++i)
            delete (*uvCurves)[i];
    if (surface && !surfaceTaken)
        delete surface;
}

// The image on a B-spline piece of a boundary curve that is one of its
// sides: the curve has the side's own row of control points, weights and
// knots (either way round), so it is that iso line to the rounding of its
// points and runs with its parameter. 0 where no side matches.
GkBSplineCurve* my_side_image(const GkContext& context, const GkBSplineSurface& surface, const GkBSplineCurve& curve)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkExtent1d const interval = curve.GetNaturalInterval();
    unsigned long const n = curve.GetNumberControlPoints();
    GkTA<double> knots(context), sideKnots(context);
    GkTA<unsigned long> counts(context), sideCounts(context);
    if (n < 2 || curve.GetKnots(knots, &counts) != 1000 || knots.GetSize() < 2 || !(interval.GetLength() > 0.0))
        return nullptr;
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 1 at the least and most u run along v; 2 and 3 along u.
        GkSurfParamType const along = side < 2 ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;
        GkSurfParamType const across = side < 2 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        unsigned long const rows = surface.GetNumberControlPoints(across);
        if (surface.GetDegree(along) != curve.GetDegree() || surface.GetNumberControlPoints(along) != n || rows < 2 ||
            surface.GetKnots(along, sideKnots, &sideCounts) != 1000 || sideKnots.GetSize() != knots.GetSize())
            continue;
        unsigned long const row = side % 2 ? rows - 1 : 0;
        double const lo = along == GK_SURF_PARAM_U ? domain.m_vMin.x : domain.m_vMin.y;
        double const hi = along == GK_SURF_PARAM_U ? domain.m_vMax.x : domain.m_vMax.y;
        unsigned long const m = knots.GetSize();
        for (int reversed = 0; reversed < 2; ++reversed) {
            int same = 1;
            for (unsigned long k = 0; k < m && same; ++k) {
                unsigned long const q = reversed ? m - 1 - k : k;
                double const mine = reversed ? interval.GetMin() + interval.GetMax() - knots[q] : knots[q];
                same = counts[q] == sideCounts[k] && std::fabs(mine - sideKnots[k]) <= 1e-12 * (hi - lo);
            }
            for (unsigned long k = 0; k < n && same; ++k) {
                GkVector3d p, q;
                double w = 0.0, v = 0.0;
                unsigned long const i = across == GK_SURF_PARAM_U ? row : k, j = across == GK_SURF_PARAM_U ? k : row;
                if (surface.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j, p, w) != 1000 ||
                    curve.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, reversed ? n - 1 - k : k, q, v) != 1000)
                    return nullptr;
                same = (p - q).Length() <= 1e-12 * (1.0 + p.GetMaxDimension()) && std::fabs(w - v) <= 1e-12 * w;
            }
            if (!same)
                continue;
            double const fixed = side < 2 ? (side ? domain.m_vMax.x : domain.m_vMin.x)
                                          : (side == 3 ? domain.m_vMax.y : domain.m_vMin.y);
            double const first = reversed ? hi : lo, last = reversed ? lo : hi;
            GkVector2d const start = along == GK_SURF_PARAM_V ? GkVector2d(fixed, first) : GkVector2d(first, fixed);
            GkVector2d const span =
                along == GK_SURF_PARAM_V ? GkVector2d(0.0, last - first) : GkVector2d(last - first, 0.0);
            GkVector2d const D = span / span.Length();
            double const speed = span.Length() / interval.GetLength();
            GkVector2d const origin = start - D * (speed * interval.GetMin());
            GkLine* line = new (context)
                GkLine(GkVector3d(origin.x, origin.y, 0.0), GkVector3d(D.x, D.y, 0.0), interval, speed, 2);
            long made = 1000;
            // The line is the caller's once handed out: an exhausted heap in
            // its record lets it go.
            try {
                made = line ? line->MakeNurb() : 1000;
            } catch (...) {
                delete line;
                throw;
            }
            if (line && made != 1000) {
                delete line;
                line = nullptr;
            }
            return line;
        }
    }
    return nullptr;
}

} // namespace

// ============================================================================
// The run
// ============================================================================

long GkOffsetExecutive::CopyShellFace(GkFace* face, GkFaceuse* faceuse)
{
    GkContext const& context = *m_pContext;
    GkTA<unsigned long> counts(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkBSplineCurve*> uvCurves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> points(context);
    GkSurface* copy = nullptr;
    GkFace* made = nullptr;
    long status = 1000;
    // The copies are this call's until a face takes them, on an exhausted
    // heap's exception as on a refusal.
    try {
        status = face->CreateCurvesFromFace(context, 1, counts, &curves, &uvCurves, orientations, points);
        if (status != 1000)
            GKOE_FAIL(status);
        GkSurface* surface = face->GetSurface();
        status = surface ? surface->CopyAndAddAnalytics(context, copy) : 1006;
        if (status == 1000 && !copy)
            status = 1006;
        if (status != 1000) {
            my_drop_unused(&curves, &uvCurves, nullptr);
            GKOE_FAIL(status);
        }
        GkRegion* region = nullptr;
        GkShell* shell = nullptr;
        status = m_pOffsetBrep->MakeFaceWithCurves(m_pOffsetBrep->GetInfiniteRegion(), counts, &curves, &uvCurves,
                                                   orientations, points, copy, face->GetUVDomain(), 1, region,
                                                   shell, made);
    } catch (...) {
        my_drop_unused(&curves, &uvCurves, copy);
        throw;
    }
    if (status == 1000 && !made)
        status = 1006;
    if (status != 1000) {
        my_drop_unused(&curves, &uvCurves, copy);
        GKOE_FAIL(status);
    }
    status = m_sFaceuseRelation.RelatePair(faceuse, made);
    if (status == 1000)
        status = MapEdgeuses(faceuse, made);
    if (status != 1000)
        GKOE_FAIL(status);
    return 1000;
}

long GkOffsetExecutive::DoSolidOffset(GkBrep*& result, int unmerged)
{
    result = nullptr;
    // The edges and vertices test the same rims and sections for arcs again
    // and again, each from its own copy of the same curve.
    gkbsc_ArcScope arcs;
    if (m_bExtendConvexEdges) {
        long const status = DoExtendedOffset(result);
        if (status != 1000)
            GKOE_FAIL(status);
        return 1000;
    }
    if (!m_pBrep || !m_pGeometry)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    long status = CreateOffsetBrep();
    if (status != 1000)
        return status;
    GkBrep* pieces = m_pOffsetBrep;
    GkTemporaryChangeValue<int> editing(pieces->EditInProgressFlag(), 1);

    // Faces.
    GkTA<GkFace*> faces(context);
    m_pBrep->GetFaces(faces);
    GkTA<GkSurface*> surfaces(context);
    GkSSIData ssiData;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        if (IsShellFace(face)) {
            GkFaceuse* faceuse = InputFaceuse(face, 1);
            status = faceuse ? CopyShellFace(face, faceuse) : 1006;
            if (status != 1000)
                GKOE_FAIL(status);
            continue;
        }
        GkFaceuse* faceuse = InputFaceuse(face, 0);
        if (faceuse && m_bInset)
            faceuse = faceuse->GetOtherFaceuse();
        if (!faceuse)
            GKOE_FAIL(1006);
        try {
            status = m_pGeometry->FaceuseOffset(context, faceuse, 1, surfaces, ssiData);
        } catch (...) {
            // The offsets made so far are no face's yet.
            for (unsigned long s = 0; s < surfaces.GetSize(); ++s)
                if (surfaces[s] && !surfaces[s]->GetOwner())
                    delete surfaces[s];
            surfaces.RemoveAll();
            throw;
        }
        if (status != 1000)
            GKOE_FAIL(status);
        status = BuildOffsetOfFaceuse(faceuse, surfaces, ssiData);
        if (status != 1000)
            GKOE_FAIL(status);
    }
    status = pieces->ShrinkGeometry();
    if (status != 1000)
        GKOE_FAIL(status);
    if (m_bFacesOnly) {
        result = pieces;
        return 1000;
    }

    // Edges: each edge once, from the first of its edgeuses that has offsets.
    GkTA<GkEdge*> edges(context);
    m_pBrep->GetEdges(edges);
    GkTA<GkEdgeuse*> collected(context);
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkEdgeuse*> offsets(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->GetEdgeuses(uses);
        for (unsigned long u = 0; u < uses.GetSize(); ++u) {
            m_sEdgeuseRelation.GetSeconds(uses[u], offsets);
            if (offsets.GetSize())
                collected.Add(uses[u]);
        }
    }
    // Whether an edgeuse was collected, asked of two edgeuses per edge: a
    // search of the list for each made the loop square in the edges.
    std::vector<GkEdgeuse const*> sorted(collected.GetDataArray(), collected.GetDataArray() + collected.GetSize());
    std::sort(sorted.begin(), sorted.end(), std::less<GkEdgeuse const*>());
    auto const isCollected = [&sorted](GkEdgeuse const* use) {
        return std::binary_search(sorted.begin(), sorted.end(), use, std::less<GkEdgeuse const*>());
    };
    m_pBrep->GetInfiniteRegion()->NewMark2();
    for (unsigned long i = 0; i < collected.GetSize(); ++i) {
        GkEdgeuse* edgeuse = collected[i];
        edgeuse->Mark2();
        GkEdgeuse* radial = edgeuse->GetRadial();
        if (!radial || radial->IsMarked2())
            continue;
        // A lamina edge's radial is its mate on the same face, whose own mate
        // is the edgeuse itself: the edge is offset one-sided.
        GkEdgeuse* mate = radial->GetMate();
        if (!edgeuse->GetEdge()->IsLamina() && mate && isCollected(mate) && !isCollected(radial)) {
            radial = mate;
            if (radial->IsMarked2())
                continue;
        }
        // A failing edge leaves its pieces missing; the merge goes on with
        // what was built. An edge that failed with the solve budget spent
        // may have failed for that alone, as every edge after it would: the
        // pieces would pass for the offset with its rounds missing.
        status = BuildOffsetOfEdgeuses(edgeuse, radial);
        if (status != 1000) {
            GKOE_REPORT(status);
            long const budget = GkSolveBudget::Check();
            if (budget != 1000)
                GKOE_FAIL(budget);
        }
    }

    // Vertices.
    GkTA<GkVertex*> vertices(context);
    m_pBrep->GetVertices(vertices);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> noPoints(context);
    GkOffsetVertexCurves pieceCurves;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkSurface* surface = nullptr;
        status = BuildOffsetOfVertex(vertices[i], curves, orientations, surface);
        if (status != 1000)
            GKOE_FAIL(status);
        if (!surface)
            continue;
        GkFace* face = nullptr;
        // The patch and its curves are this run's until a face takes them,
        // on an exhausted heap's exception as on a refusal.
        try {
            if (curves.GetSize()) {
                GkTA<unsigned long> counts(context);
                counts.Add(curves.GetSize());
                GkRegion* region = nullptr;
                GkShell* shell = nullptr;
                status = pieces->MakeFaceWithCurves(pieces->GetInfiniteRegion(), counts, &curves, nullptr,
                                                    orientations, noPoints, surface, surface->GetNaturalUVDomain(), 1,
                                                    region, shell, face);
                if (status != 1000)
                    my_drop_unused(&curves, nullptr, surface);
                // A patch whose sides are its boundary curves takes their images
                // as they are, before the pieces are shrunk onto their trims.
                if (status == 1000 && face && surface->GetType() == GK_TYPE_BSPLINE_SURFACE &&
                    face->GetUpwardFaceuse()) {
                    GkTA<GkEdgeuse*> uses(context);
                    face->GetUpwardFaceuse()->GetEdgeuses(uses);
                    for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                        GkEdge* edge = uses[u]->GetEdge();
                        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
                        if (uses[u]->GetUVTrimCurvePointer() || !curve || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
                            continue;
                        GkBSplineCurve* image = my_side_image(context, *static_cast<GkBSplineSurface*>(surface),
                                                              *static_cast<GkBSplineCurve*>(curve));
                        if (image)
                            uses[u]->SetUVTrimCurve(image, 0.0);
                    }
                }
            } else {
                status = pieces->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
                if (status != 1000 && !surface->GetOwner())
                    delete surface;
            }
        } catch (...) {
            my_drop_unused(&curves, nullptr, surface);
            throw;
        }
        if (status == 1000 && !face)
            status = 1006;
        if (status == 1000)
            status = m_sVertexRelation.RelatePair(vertices[i], face);
        if (status != 1000)
            GKOE_FAIL(status);
    }
    if (unmerged) {
        result = pieces;
        return 1000;
    }

    GkBrep* merged = nullptr;
    status = PiecewiseMerge(merged);
    if (status != 1000)
        GKOE_FAIL(status);
    // Until it is handed out the merged B-rep is this run's: an exhausted
    // heap in its sewing lets it go.
    GkObjDelete mergedGuard(merged);
    {
        GkTemporaryChangeValue<int> mergedEditing(merged->EditInProgressFlag(), 1);
        unsigned long sewn = 0;
        double gap = 0.0;
        double deviation = 0.0;
        int closed = 0;
        GkSew::SewIntoSolid(merged, closed, sewn, gap, deviation);
        if (merged->MakeManifold(nullptr, 0) == 1000) {
            GkTA<GkRegion*> regions(context);
            merged->GetRegions(regions);
            for (unsigned long i = 0; i < regions.GetSize(); ++i)
                regions[i]->SetIsVoid(regions[i] == merged->GetInfiniteRegion() ? 1 : 0);
        }
    }
    mergedGuard.Clear();
    result = merged;
    return 1000;
}

// ============================================================================
// Edgeuse mapping
// ============================================================================

long GkOffsetExecutive::MapEdgeuses(GkFaceuse* faceuse, GkFace* face)
{
    GkContext const& context = *m_pContext;
    if (!faceuse || !face || !face->GetUpwardFaceuse())
        GKOE_FAIL(1006);
    GkTA<GkEdgeuse*> inputs(context);
    GkTA<GkEdgeuse*> made(context);
    faceuse->GetEdgeuses(inputs);
    face->GetUpwardFaceuse()->GetEdgeuses(made);
    double const factors[4] = {1.0, 10.0, 100.0, 1000.0};
    // An input's middle point, found where the search first asks for it and
    // kept: the search asks again for every made edgeuse and every widening
    // of the tolerance, and the point of a curve at a parameter is the same
    // whenever it is evaluated.
    GkVector3d middleBuffer[16];
    GkTA<GkVector3d> middles(16, middleBuffer, 0);
    middles.SetContext(&context);
    middles.SetSize(inputs.GetSize());
    char knownBuffer[16];
    GkTA<char> known(16, knownBuffer, 0);
    known.SetContext(&context);
    known.SetSize(inputs.GetSize()); // cleared as it comes into use
    // The local operation's faces are not moved away from the input's.
    double const offset = m_eOperationType == GK_OFFSET_OPERATION_LOCAL ? 0.0 : m_pGeometry->GetOffsetDistance();
    for (unsigned long n = 0; n < made.GetSize(); ++n) {
        GkEdgeuse* edgeuse = made[n];
        GkVector3d p;
        long status = edgeuse->NormalizedEvaluate(0.5, 0, p, nullptr);
        if (status != 1000)
            GKOE_FAIL(status);
        double t = 1.0e-6 * (1.0 + p.GetMaxDimension());
        // The tolerance follows the coordinates; for an edge small beside
        // them (a box of 1e-3 some 1e4 out) it grew past the face itself and
        // the middle of any of its input edges was taken. It stays well
        // below the edge's own length.
        GkVector3d ends[2];
        if (edgeuse->NormalizedEvaluate(0.0, 0, ends[0], nullptr) == 1000 &&
            edgeuse->NormalizedEvaluate(1.0, 0, ends[1], nullptr) == 1000) {
            double const length = (ends[0] - p).Length() + (p - ends[1]).Length();
            if (length > 0.0 && 1e-3 * length < t)
                t = 1e-3 * length;
        }
        int matched = 0;
        for (unsigned long f = 0; f < 4 && !matched; ++f) {
            double const tolerance = t * factors[f];
            for (unsigned long i = 0; i < inputs.GetSize() && !matched; ++i) {
                GkEdgeuse* input = inputs[i];
                if (!input)
                    continue;
                if (!known[i]) {
                    status = input->NormalizedEvaluate(0.5, 0, middles[i], nullptr);
                    if (status != 1000)
                        GKOE_FAIL(status);
                    known[i] = 1;
                }
                GkVector3d const q = middles[i];
                int match = tolerance > (q - p).Length() ? 1 : 0;
                // The point is a model-space point: it is dropped onto the
                // input's edge curve, not onto its parameter-space trim curve.
                // An offset edge runs at the offset distance from the edge it
                // was made from, so the foot must lie that far away.
                GkEdge* edge = input->GetEdge();
                GkCurve* curve = edge ? edge->GetCurve() : nullptr;
                if (!match && factors[f] > 10.0 && curve) {
                    int found = 0;
                    double at = 0.0;
                    double distance = 0.0;
                    status = curve->DropPoint(edge->GetInterval(), p, nullptr, tolerance + offset, nullptr, found, at,
                                              distance);
                    if (status != 1000)
                        GKOE_FAIL(status);
                    // The foot of an offset edge's middle lies inside the edge
                    // it was made from. The end of a neighbouring edge lies
                    // sqrt(d^2 + h^2) away, h the distance along the face,
                    // which for an offset far larger than the face comes
                    // within the widened tolerance of d: the middle of the
                    // top of a small box grown by 35 was tied to a side edge.
                    GkExtent1d const range = edge->GetInterval();
                    double const margin = 1e-9 * range.GetLength();
                    int const inside = at > range.GetMin() + margin && at < range.GetMax() - margin;
                    match = found && inside && std::fabs(distance - offset) < tolerance ? 1 : 0;
                }
                // A new surface under a face keeps the face's parameters, so
                // its edges still lie on the input's parameter-space trim
                // curves wherever the face has moved to.
                GkBSplineCurve* trim = input->GetUVTrimCurve();
                if (!match && factors[f] > 10.0 && trim) {
                    GkVector3d uv;
                    status = edgeuse->NormalizedEvaluate(0.5, 1, uv, nullptr);
                    int found = 0;
                    double at = 0.0;
                    double distance = 0.0;
                    // The tolerance grows with the model's coordinates, the
                    // parameters do not: far out it spanned a small face's
                    // whole parameter box and tied an edge to the first of
                    // its neighbours. In parameter space it is held to the
                    // parameters' own scale, never widened beyond it was.
                    double const inParameters =
                        std::fmin(tolerance, 1e-3 * (factors[f] / 100.0) * (1.0 + uv.GetMaxDimension()));
                    if (status == 1000)
                        status = trim->DropPoint(trim->GetNaturalInterval(), uv, nullptr, inParameters, nullptr, found,
                                                 at, distance);
                    if (status != 1000)
                        GKOE_FAIL(status);
                    match = found ? 1 : 0;
                }
                if (match) {
                    status = m_sEdgeuseRelation.RelatePair(input, edgeuse);
                    if (status != 1000)
                        GKOE_FAIL(status);
                    inputs[i] = nullptr;
                    matched = 1;
                }
            }
        }
    }
    return 1000;
}

GkEdgeuse* GkOffsetExecutive::GetOffsetEdgeuse(GkEdgeuse const* edgeuse)
{
    GkEdgeuse* buffer[16];
    GkTA<GkEdgeuse*> offsets(16, buffer, 0);
    m_sEdgeuseRelation.GetSeconds(edgeuse, offsets);
    return offsets.GetSize() == 1 ? offsets[0] : nullptr;
}

// ============================================================================
// Offset faces
// ============================================================================

namespace {

// The input face's region clipped to the surface's parameter box, in scratch
// planes; the pieces become faces on the surface. The scratch B-reps go when
// the call ends.
struct my_scratch {
    GkBrep* breps[3] = {nullptr, nullptr, nullptr};
    ~my_scratch()
    {
        for (GkBrep*& brep : breps) {
            for (GkBrep*& other : breps)
                if (&other != &brep && other == brep)
                    other = nullptr;
            delete brep;
            brep = nullptr;
        }
    }
};

// Each surface is taken from the list once it has a face or is gone.
struct my_pending_surfaces {
    GkTA<GkSurface*>& list;
    ~my_pending_surfaces()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i) {
            if (list[i] && !list[i]->GetOwner())
                delete list[i];
            list[i] = nullptr;
        }
    }
};

} // namespace

long GkOffsetExecutive::BuildOffsetOfFaceuse(GkFaceuse* faceuse, GkTA<GkSurface*>& surfaces, GkSSIData&)
{
    if (!faceuse || !faceuse->GetFace())
        GKOE_FAIL(1006);
    if (!surfaces.GetSize())
        return 1000;
    if (!m_pOffsetBrep)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    GkBrep* pieces = m_pOffsetBrep;
    GkFace* input = faceuse->GetFace();
    GkOrTy const orientation = faceuse->GetOrientation();
    GkExtent2d const inputDomain = input->GetUVDomain();
    // Surfaces this call did not come to are not left behind by a failure.
    my_pending_surfaces pending{surfaces};
    // The input's trim curves are carried over unchanged: on an offset plane
    // the new edges are their exact images.
    GkTemporaryChangeValue<int> exactLift(gkbrep_exactPlaneLift, 1);
    GkFace* madeBuffer[32];
    GkTA<GkFace*> made(32, madeBuffer, 0);
    GkTA<GkFace*> removal(context);
    GkTA<GkEdge*> edges(context);
    long status = 1000;
    for (unsigned long s = 0; s < surfaces.GetSize(); ++s) {
        GkSurface* surface = surfaces[s];
        if (!surface)
            continue;
        GkTA<unsigned long> counts(context);
        GkTA<GkBSplineCurve*> uvCurves(context);
        GkTA<GkOrTy> orientations(context);
        GkTA<GkVector3d> points(context);
        try {
            status = input->CreateCurvesFromFace(*pieces->GetContext(), orientation, counts, nullptr, &uvCurves,
                                                 orientations, points);
        } catch (...) {
            // The copies made so far are this call's.
            my_drop_unused(nullptr, &uvCurves, nullptr);
            throw;
        }
        if (status != 1000)
            GKOE_FAIL(status);
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        if (inputDomain.IsContainedBy(domain) || m_eOperationType == GK_OFFSET_OPERATION_LOCAL) {
            GkRegion* region = nullptr;
            GkShell* shell = nullptr;
            GkFace* face = nullptr;
            try {
                status = pieces->MakeFaceWithCurves(pieces->GetInfiniteRegion(), counts, nullptr, &uvCurves,
                                                    orientations, points, surface, domain, orientation, region,
                                                    shell, face);
            } catch (...) {
                // As on a refusal: the curves are this call's until a face
                // holds the surface.
                my_drop_unused(nullptr, &uvCurves, surface);
                surfaces[s] = nullptr;
                throw;
            }
            if (status != 1000) {
                // A face the surface cannot carry is left out.
                my_drop_unused(nullptr, &uvCurves, surface);
                surfaces[s] = nullptr;
                continue;
            }
            if (!face)
                GKOE_FAIL(1006);
            made.Add(face);
            surfaces[s] = nullptr;
            if (m_bExtendConvexEdges)
                continue;
            // Pieces that fold back onto the input face go.
            double const d = m_pGeometry->GetOffsetDistance();
            double const radius = 1.1 * d;
            double const nearest = d - 100.0 * m_pGeometry->GetApproximationTol();
            GkSurface* base = input->GetSurface();
            // No point of the input's face lies nearer a point than its plane
            // or cylinder does: a point that far from it has no foot to fold
            // back onto, whatever the solve would find. A cylinder's net may
            // stray from its axis and radius by what it was recognised within,
            // far less than the allowance here.
            GkPlane const* basePlane = base && base->IsKindOf(GK_TYPE_PLANE) ? static_cast<GkPlane const*>(base) : nullptr;
            GkAxis2Placement baseAxis;
            double baseRadius = 0.0;
            int const baseCylinder = base && base->GetType() == 15013 &&
                                     static_cast<GkCylinder const*>(base)->GetCanonical(baseAxis, baseRadius) == 1000;
            auto clear = [&](GkVector3d const& p) {
                if (basePlane) {
                    GkAxis2Placement const* frame = basePlane->GetPosition();
                    GkVector3d const axis = frame->GetZAxis();
                    double const length = axis.Length();
                    if (!(length > 0.0))
                        return false;
                    double const above = std::fabs((p - frame->GetOrigin()).Dot(axis)) / length;
                    return above > nearest + 1e-9 * (1.0 + std::fabs(d) + p.GetMaxDimension());
                }
                if (baseCylinder) {
                    GkVector3d const axis = baseAxis.GetZAxis();
                    double const length = axis.Length();
                    if (!(length > 0.0))
                        return false;
                    GkVector3d const w = p - baseAxis.GetOrigin();
                    GkVector3d const along = (w.Dot(axis) / (length * length)) * axis;
                    double const away = std::fabs((w - along).Length() - std::fabs(baseRadius));
                    return away > nearest + 1e-6 * (1.0 + std::fabs(baseRadius) + p.GetMaxDimension());
                }
                return false;
            };
            for (unsigned long m = 0; m < made.GetSize(); ++m) {
                GkFace* piece = made[m];
                piece->GetEdges(edges);
                for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                    GkEdge* edge = edges[e];
                    if (!edge->IsLamina())
                        continue;
                    GkEdgeuse* use = edge->GetSameOrientedEdgeuse();
                    GkVector3d p;
                    status = use ? use->NormalizedEvaluate(0.4567, 0, p, nullptr) : 1006;
                    if (status != 1000)
                        GKOE_FAIL(status);
                    if (clear(p))
                        continue;
                    GkSurfaceCache* cache = base ? gksolve::gksurf_GetSurfaceCache(base) : nullptr;
                    if (!cache)
                        GKOE_FAIL(1006);
                    GkSolution buffer[16];
                    GkSolutionArray solutions(16, buffer);
                    {
                        GkCacheCheckOutIn hold(cache);
                        GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
                        status = base->GlobalPointSolve(inputDomain, 3, p, piece->GetTolerance(), &radius, 0,
                                                        solutions);
                    }
                    if (status != 1000)
                        GKOE_FAIL(status);
                    if (!solutions.GetSize())
                        continue;
                    if (solutions[0].m_sStart.m_dValue < nearest) {
                        removal.AddUnique(piece);
                        break;
                    }
                }
            }
            continue;
        }

        // Clipped path.
        my_scratch scratch;
        GkBrep* sheet = new (context) GkBrep;
        scratch.breps[0] = sheet;
        sheet->SetTolerance(1.0e-6);
        sheet->SetEditInProgress(1);
        GkTA<GkCurve*> lifted(context);
        GkExtent3d box;
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i) {
            GkBSplineCurve* curve = uvCurves[i];
            lifted.Add(curve);
            status = curve->ConvertTo3D();
            GkExtent3d piece;
            if (status == 1000)
                status = curve->CalculateBoundingBox(curve->GetNaturalInterval(), &piece, nullptr);
            if (status != 1000) {
                my_drop_unused(&lifted, nullptr, nullptr);
                GKOE_FAIL(status);
            }
            box.Union(piece, box);
        }
        GkVector2d const lo = domain.GetMin();
        GkVector2d const hi = domain.GetMax();
        GkVector3d const ends[4][2] = {{GkVector3d(lo.x, lo.y, 0), GkVector3d(hi.x, lo.y, 0)},
                                       {GkVector3d(lo.x, hi.y, 0), GkVector3d(hi.x, hi.y, 0)},
                                       {GkVector3d(lo.x, lo.y, 0), GkVector3d(lo.x, hi.y, 0)},
                                       {GkVector3d(hi.x, lo.y, 0), GkVector3d(hi.x, hi.y, 0)}};
        GkExtent1d const spans[4] = {GkExtent1d(lo.x, hi.x), GkExtent1d(lo.x, hi.x), GkExtent1d(lo.y, hi.y),
                                     GkExtent1d(lo.y, hi.y)};
        GkTA<GkCurve*> border(context);
        for (unsigned long i = 0; i < 4 && status == 1000; ++i) {
            GkBSplineCurve* segment = nullptr;
            status = GkBSplineCurve::CreateLineSegment(context, 3, ends[i][0], ends[i][1], segment, 1);
            if (status == 1000 && segment) {
                border.Add(segment);
                status = segment->EditParameterization(spans[i]);
            } else if (status == 1000) {
                status = 1006;
            }
        }
        GkBrep* frame = nullptr;
        GkFace* frameFace = nullptr;
        if (status == 1000) {
            frame = new (context) GkBrep;
            scratch.breps[1] = frame;
            frame->SetTolerance(sheet->GetTolerance());
            frame->SetEditInProgress(1);
            status = frame->CreatePlanarFaceWith3DCurves(frame->GetInfiniteRegion(), border, frame->GetTolerance(),
                                                         frameFace);
            if (status == 1000 && !frameFace)
                status = 1006;
        }
        // A planar face made from them consumed the segments.
        if (status != 1000) {
            my_drop_unused(&border, nullptr, nullptr);
            my_drop_unused(&lifted, nullptr, nullptr);
            GKOE_FAIL(status);
        }
        // The frame must lie on a plane for the clipping to be planar.
        GkSurface* frameSurface = frameFace->GetSurface();
        if (!frameSurface || !frameSurface->IsKindOf(15011)) {
            my_drop_unused(&lifted, nullptr, nullptr);
            GKOE_FAIL(1001);
        }
        GkSurface* planeCopy = nullptr;
        status = frameSurface->Copy(context, planeCopy);
        if (status == 1000 && !planeCopy)
            status = 1006;
        if (status != 1000) {
            my_drop_unused(&lifted, nullptr, nullptr);
            GKOE_FAIL(status);
        }
        GkPlane* plane = static_cast<GkPlane*>(planeCopy);
        GkVector3d const bmin = box.GetMin();
        GkVector3d const bmax = box.GetMax();
        GkVector3d const corners[4] = {bmin, bmax, GkVector3d(bmax.x, bmin.y, bmin.z),
                                       GkVector3d(bmin.x, bmax.y, bmin.z)};
        GkExtent2d planeDomain;
        for (GkVector3d const& corner : corners) {
            GkVector2d uv;
            status = plane->ProjectPointToUVDomain(corner, uv);
            if (status != 1000)
                break;
            planeDomain.AddPoint2d(uv);
        }
        if (status == 1000)
            status = plane->AdjustSTEPUVDomain(planeDomain);
        if (status != 1000) {
            delete planeCopy;
            my_drop_unused(&lifted, nullptr, nullptr);
            GKOE_FAIL(status);
        }
        GkRegion* region = nullptr;
        GkShell* shell = nullptr;
        GkFace* face = nullptr;
        status = sheet->MakeFaceWithCurves(sheet->GetInfiniteRegion(), counts, &lifted, nullptr, orientations, points,
                                           planeCopy, planeCopy->GetNaturalUVDomain(), orientation, region, shell,
                                           face);
        if (status != 1000) {
            my_drop_unused(&lifted, nullptr, planeCopy);
            GKOE_FAIL(status);
        }
        GkBrep* common = nullptr;
        status = GkPrimitiveCreation::Boolean2D(frame, sheet, GK_2D_BOOLEAN_INTERSECTION, common);
        if (status != 1000)
            GKOE_FAIL(status);
        // The first sheet is the result; the second is gone.
        scratch.breps[0] = nullptr;
        scratch.breps[1] = nullptr;
        scratch.breps[2] = common;
        GkTA<GkFace*> clipped(context);
        common->GetFaces(clipped);
        int surfaceUsed = 0;
        for (unsigned long i = 0; i < clipped.GetSize(); ++i) {
            GkTA<unsigned long> pieceCounts(context);
            GkTA<GkCurve*> pieceCurves(context);
            GkTA<GkOrTy> pieceOrientations(context);
            GkTA<GkVector3d> piecePoints(context);
            status = clipped[i]->CreateCurvesFromFace(context, 1, pieceCounts, &pieceCurves, nullptr,
                                                      pieceOrientations, piecePoints);
            GkTA<GkBSplineCurve*> pieceUV(context);
            for (unsigned long c = 0; c < pieceCurves.GetSize() && status == 1000; ++c) {
                GkCurve* curve = pieceCurves[c];
                if (!curve || !curve->IsKindOf(14033))
                    status = 1001;
                else
                    status = curve->ConvertTo2D();
                if (status == 1000)
                    pieceUV.Add(static_cast<GkBSplineCurve*>(curve));
            }
            if (status != 1000) {
                my_drop_unused(&pieceCurves, nullptr, nullptr);
                if (!surfaceUsed)
                    delete surface;
                surfaces[s] = nullptr;
                GKOE_FAIL(status);
            }
            GkFace* piece = nullptr;
            status = pieces->MakeFaceWithCurves(pieces->GetInfiniteRegion(), pieceCounts, nullptr, &pieceUV,
                                                pieceOrientations, piecePoints, surface, domain, orientation, region,
                                                shell, piece);
            if (status == 1000 && !piece)
                status = 1006;
            if (surface->GetOwner())
                surfaceUsed = 1;
            if (status != 1000) {
                if (!surfaceUsed)
                    my_drop_unused(nullptr, &pieceUV, nullptr);
                GKOE_FAIL(status);
            }
            made.Add(piece);
        }
        if (!surfaceUsed && !surface->GetOwner())
            delete surface;
        surfaces[s] = nullptr;
    }
    if (removal.GetSize()) {
        GkTopologyIntersector intersector(context, pieces, pieces, 1.0e-12, 1.0e-12);
        status = intersector.DeleteFaces(removal);
        if (status != 1000)
            GKOE_FAIL(status);
        for (unsigned long i = 0; i < removal.GetSize(); ++i) {
            unsigned long index = 0;
            if (made.FindElement(removal[i], index))
                made.RemoveAt(index, 1);
        }
    }
    for (unsigned long i = 0; i < made.GetSize(); ++i) {
        status = m_sFaceuseRelation.RelatePair(faceuse, made[i]);
        if (status == 1000)
            status = MapEdgeuses(faceuse, made[i]);
        if (status != 1000)
            GKOE_FAIL(status);
    }
    return 1000;
}
