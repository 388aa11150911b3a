// Push-pull features: the faces enclosed by the imprint are copied, moved
// along the feature and joined to the model by ruled side faces; where the
// region meets the model's own boundary the neighbouring faces are extended
// to close the gap.

#include "GkFeatureExecutive.h"
#include "GkFeatureExecutiveInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkMapPtrToPtr.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTrimmingTools.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Rebuilds the model after a push-pull imprint. PushPullRebuild copies the marked faces into a
// second B-rep, pairs the edges of both while they still coincide, and then shifts the copy and
// the model by their own distances. Side faces are ruled between paired edges, and where the
// region ends at the model's own boundary the surfaces are extended and intersected to find the
// new edges. The helpers order curves into loops, march intersections and place vertices for these
// steps. At the end the old faces are removed, the moved ones brought in, and sewing joins what so
// far only lies side by side.
long my_translate(GkBrep* brep, GkVector3d const& by)
{
    GkAxis2Placement placement;
    placement.Translate(by);
    return brep->Transform(placement, nullptr);
}

// Chains the curves end to end within the tolerance: the first keeps its
// place and direction, each next one is the first remaining one that starts
// (orientation 1) or else ends (orientation 2) at the open end.
long my_sort_curves(double tolerance, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations)
{
    orientations.ReSet();
    // A loop needs at least two curves here, so a single closed curve is refused as well.
    if (curves.GetSize() < 2)
        GKFEAT_FAIL(1007);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (!curves[i])
            GKFEAT_FAIL(1006);
    GkVector3d start, open;
    GKFEAT_CHECK(curves[0]->EvaluatePointNormalized(0.0, start));
    GKFEAT_CHECK(curves[0]->EvaluatePointNormalized(1.0, open));
    orientations.Add(1);
    // Before round i the curves below i form the finished chain, and open is its free end. The
    // search starts at i, so the chain is not disturbed.
    for (unsigned long i = 1; i < curves.GetSize(); ++i) {
        bool found = false;
        // Pass 0 tries the starts of all remaining curves before pass 1 tries their ends. With
        // open at 1 and a curve running from 2 to 1, pass 0 finds nothing, pass 1 matches its end,
        // the orientation is 2 and open becomes 2.
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (unsigned long k = i; k < curves.GetSize() && !found; ++k) {
                GkVector3d a, b;
                GKFEAT_CHECK(curves[k]->EvaluatePointNormalized(0.0, a));
                GKFEAT_CHECK(curves[k]->EvaluatePointNormalized(1.0, b));
                if ((pass == 0 ? a : b).DistanceBetween(open) >= tolerance)
                    continue;
                // The pointer is kept before the removal, and the curve goes back in at i. The
                // list therefore holds the same curves at every return between rounds, which lets
                // my_trimmed_face free them all after a failure.
                GkCurve* const moved = curves[k];
                curves.RemoveAt(k, 1);
                curves.InsertAt(i, moved, 1);
                orientations.Add(pass == 0 ? 1 : 2);
                open = pass == 0 ? b : a;
                found = true;
            }
        if (!found)
            GKFEAT_FAIL(1007);
    }
    // The last free end must come back to the start of the first curve; an open chain cannot bound
    // a face.
    if (open.DistanceBetween(start) > tolerance)
        GKFEAT_FAIL(1007);
    return 1000;
}

// The parameters of the vertex on the surface; at a seam the one the
// direction leads away from.
long my_solve_onto(GkSurface const& surface, GkVector3d const& point, GkVector3d const& direction,
                   GkVector2d const* from, bool backwardsTest, GkVector2d& uv)
{
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GKFEAT_CHECK(surface.GlobalPointSolve(domain, 3, point, 1e-9, nullptr, 1, solutions));
    if (!solutions.GetSize())
        GKFEAT_FAIL(1006);
    auto at = [&](unsigned long i) {
        GkSolution const s = solutions.GetAt(i);
        return GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
    };
    // The first solution is the default and stays if it is the only one, or if the direction
    // cannot be dropped onto the surface at both candidates.
    uv = at(0);
    if (solutions.GetSize() < 2)
        return 1000;
    GkVector2d dropped[2];
    for (unsigned long i = 0; i < 2; ++i)
        if (surface.DropVectors(at(i), 0, 0, 1, &direction, &dropped[i]) != 1000)
            return 1000;
    // With no earlier point to compare, the dropped direction decides on a closed surface. If the
    // solutions are u = 0 and then u = 1 and the direction drops to x = -0.3, a march from the
    // first would leave the domain at once, so the second is taken.
    if (!from) {
        int const closedU = surface.IsClosed(domain, 0, nullptr);
        int const closedV = surface.IsClosed(domain, 1, nullptr);
        if ((closedU && dropped[0].x < 0.0) || (closedV && dropped[0].y < 0.0))
            uv = at(1);
        return 1000;
    }
    // With an earlier point, a negative product means that point lies behind the candidate as seen
    // along the direction. For from (0.2, 0), candidate (1, 0) and dropped direction (1, 0) it is
    // -0.8, so the second solution is taken; for candidate (0, 0) it is 0.2 and the first stays.
    bool back = false;
    for (unsigned long i = 0; i < (backwardsTest ? 2ul : 1ul); ++i) {
        // Without backwardsTest the second solution alone is tested; with it, a negative product
        // at either one selects the second.
        unsigned long const k = backwardsTest ? i : 1;
        if (dropped[k].Dot(*from - at(k)) < 0.0)
            back = true;
    }
    if (back)
        uv = at(1);
    return 1000;
}

// The intersection curve of the two surfaces marched from the first vertex
// (towards the second, when given) along the direction; no curve found is
// still 1000: the callers test the curve.
long my_two_pnts_intersection(GkContext const& context, GkVertex* first, GkVertex* second, GkVector3d* direction,
                              GkSurface* a, GkSurface* b, GkBSplineCurve*& curve, GkBSplineCurve*& uvA,
                              GkBSplineCurve*& uvB)
{
    // Cleared before the first check, so a caller sees null curves after an early failure.
    curve = uvA = uvB = nullptr;
    if (!a || !b || !first || !direction)
        GKFEAT_FAIL(1006);
    GkExtent3d boxA, boxB;
    GKFEAT_CHECK(a->CalculateBoundingBox(a->GetNaturalUVDomain(), &boxA, nullptr, nullptr));
    GKFEAT_CHECK(b->CalculateBoundingBox(b->GetNaturalUVDomain(), &boxB, nullptr, nullptr));
    // The tolerance follows the size of the larger surface: a greatest box dimension of 200 gives
    // 0.002.
    double tolerance = 1e-5 * std::fmax(boxA.GetSize().GetMaxDimension(), boxB.GetSize().GetMaxDimension());
    double const angle = 0.5235987755982988;
    // Works on a copy, so the caller's vector keeps its length. The seam choice below depends on
    // signs alone, which is why unitizing can wait until after it.
    GkVector3d unit = *direction;
    GkTA<GkVector2d> onA(context), onB(context);
    GkVector2d uvFirstA, uvFirstB;
    GKFEAT_CHECK(my_solve_onto(*a, first->GetPoint(), unit, nullptr, false, uvFirstA));
    GKFEAT_CHECK(my_solve_onto(*b, first->GetPoint(), unit, nullptr, false, uvFirstB));
    // Entries of onA and onB with the same index describe the same place in space, so points go
    // into both lists together.
    onA.Add(uvFirstA);
    onB.Add(uvFirstB);
    if (second) {
        GkVector2d uvA2, uvB2;
        GKFEAT_CHECK(my_solve_onto(*a, second->GetPoint(), unit, &uvFirstA, true, uvA2));
        GKFEAT_CHECK(my_solve_onto(*b, second->GetPoint(), unit, &uvFirstB, false, uvB2));
        onA.Add(uvA2);
        onB.Add(uvB2);
    }
    if (unit.Unitize() != 1000)
        GKFEAT_FAIL(1007);
    // Up to six tries, doubling the tolerance after each, so the last runs at 32 times the first:
    // 0.002 grows to 0.064. Trim curves left by a try without a result are deleted before the next
    // one.
    for (int attempt = 0; attempt < 6 && !curve; ++attempt, tolerance *= 2.0) {
        GkTsectCurveType type;
        double value = 0.0;
        delete uvA;
        delete uvB;
        uvA = uvB = nullptr;
        a->PointBasedSurfaceIntersect(context, a->GetNaturalUVDomain(), *b, b->GetNaturalUVDomain(), onA, onB, 0,
                                      second ? 1 : 0, &unit, &tolerance, &angle, 0, curve, uvA, uvB, type, value);
    }
    return 1000;
}

// Moves the copy vertex to where the model edge next to the B-rep vertex in
// the face meets the surface, and splits that edge there.
long my_update_vertex(GkVertex* copyVertex, GkVertex* brepVertex, GkEdge* edge, GkFace* face, GkSurface* surface,
                      GkVertex*& made)
{
    made = nullptr;
    GkTA<GkEdge*> edges(*brepVertex->GetContext());
    brepVertex->GetEdges(edges);
    // The edge wanted is the other one at this vertex that also bounds the face: the one along
    // which the vertex can slide.
    GkEdge* next = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i] == edge)
            continue;
        GkTA<GkFace*> faces(*edges[i]->GetContext());
        edges[i]->GetFaces(faces);
        unsigned long at = 0;
        if (faces.FindElement(face, at))
            next = edges[i];
    }
    if (!next || !next->GetCurve())
        GKFEAT_FAIL(1006);
    GkBrep* brep = face->GetBrep();
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    // The whole natural interval of the curve is searched, not just the edge's part of it.
    GKFEAT_CHECK(surface->GlobalCurveIntersect(surface->GetNaturalUVDomain(), *next->GetCurve(),
                                               next->GetCurve()->GetNaturalInterval(), brep->GetTolerance(),
                                               solutions));
    // Several hits would leave the new place ambiguous and none would leave it unknown, so exactly
    // one is required.
    if (solutions.GetSize() != 1)
        GKFEAT_FAIL(1001);
    double const t = solutions.GetAt(0).m_sStart.m_dParameters[0];
    GkVector3d point;
    GKFEAT_CHECK(next->GetCurve()->EvaluatePoint(t, point));
    copyVertex->SetPoint(point);
    GkEdge *first = nullptr, *second = nullptr;
    // The split gives the model a vertex at the same place as the moved copy vertex, and the
    // caller pairs the two.
    GKFEAT_CHECK(brep->MakeVertexSplitEdge(next, t, first, second, made));
    return 1000;
}

// Finds the model face across a boundary edge of the moving region. The result is null if all
// faces around the edge are in the list.
GkFace* my_first_face_not_in(GkEdge* edge, GkTA<GkFace*> const& faces)
{
    GkTA<GkFace*> around(*edge->GetContext());
    edge->GetFaces(around);
    for (unsigned long i = 0; i < around.GetSize(); ++i) {
        unsigned long at = 0;
        if (!faces.FindElement(around[i], at))
            return around[i];
    }
    return nullptr;
}

// The caller owns the result. A null curve or a failed copy gives null, and a partly made copy is
// deleted.
GkCurve* my_copy(GkCurve const* curve)
{
    GkCurve* copy = nullptr;
    if (!curve || curve->Copy(*curve->GetContext(), copy) != 1000) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// A face of the B-rep from the surface trimmed by one loop of curves (taken).
long my_trimmed_face(GkBrep* brep, double t, GkTA<GkCurve*>& loop, GkSurface* surface, GkExtent2d const& domain,
                     GkFace*& face)
{
    face = nullptr;
    GkContext const& context = *brep->GetContext();
    GkTA<GkOrTy> orientations(context);
    // The loop may arrive in any order, since it is chained here first. If it does not close, the
    // curves and the surface are freed here, because the caller has already given them up.
    long status = my_sort_curves(t, loop, orientations);
    if (status != 1000) {
        for (unsigned long i = 0; i < loop.GetSize(); ++i)
            delete loop[i];
        delete surface;
        return status;
    }
    GkTA<unsigned long> counts(context);
    counts.Add(loop.GetSize());
    GkTA<GkVector3d> noPoints(context);
    GKFEAT_CHECK(GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(context, brep->GetInfiniteRegion(), t, counts,
                                                                  loop, orientations, noPoints, surface, domain, 1,
                                                                  1, 0, 0));
    GkTA<GkFace*> faces(context);
    // The trimming call does not hand back the face, so it is looked up through its surface.
    brep->GetFacesOfSurface(surface, faces);
    if (!faces.GetSize())
        GKFEAT_FAIL(1006);
    face = faces[0];
    return 1000;
}

} // namespace

// Depth p moves the chosen faces and displacement s moves the model, both along the direction, so
// the gap to be closed is p - s. Both are true distances if the direction has unit length. The
// caller's commonEdges list may grow here, and m_aSideFaces, m_aFeatureFaces and m_aAdjacentFaces
// are brought up to date.
long GkFeatureExecutive::PushPullRebuild(GkFeatureShapeSet const* shapeSet, GkVector3d const& direction,
                                         GkTA<GkEdge*>& commonEdges, GkTA<GkEdge*>& dropped,
                                         GkTA<GkFace*>& pushPullFaces)
{
    GkContext const& context = *m_pContext;
    double const t = m_pBrep->GetTolerance();
    for (unsigned long i = 0; i < dropped.GetSize(); ++i) {
        // Only an edge the imprint drew across one surface goes: an edge of
        // the model that the imprint ran along divides two surfaces, and
        // deleting it would fuse faces that meet at a crease.
        GkTA<GkFace*> sides(context);
        dropped[i]->GetFaces(sides);
        // Compares the surface of each further face with that of the first. An edge with one face
        // or none is therefore no crease and is deleted.
        bool crease = false;
        for (unsigned long k = 1; k < sides.GetSize(); ++k)
            crease = crease || sides[k]->GetSurface() != sides[0]->GetSurface();
        if (crease)
            continue;
        // The vertices are read while the edge still exists; after the deletion it can no longer
        // be asked.
        GkTA<GkVertex*> vertices(context);
        dropped[i]->GetVertices(vertices);
        GKFEAT_CHECK(m_pBrep->DeleteEdge(dropped[i]));
        for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
            int removed = 0;
            GKFEAT_CHECK(m_pBrep->DeleteVertexIfTopological(vertices[k], removed));
        }
    }
    double const p = shapeSet->m_dPushPullDepth;
    double const s = shapeSet->m_dSolidDisplacement;
    // With equal distances nothing moves relative to the model, so no side faces are needed. For p
    // = s = 5 the model shifts by 5 as a whole; for p = s = 0 it stays as it is.
    if (std::fabs(p - s) < t) {
        if (std::fabs(s) > t)
            GKFEAT_CHECK(my_translate(m_pBrep, s * direction));
        return 1000;
    }

    // The copy of the faces that move.
    GkBrep* copy = new (context) GkBrep;
    copy->SetTolerance(t);
    // Gives the copy an owner for the early returns hidden in the checking macros.
    std::unique_ptr<GkBrep> copyOwned(copy);
    GKFEAT_CHECK(m_pBrep->CopyFaces(pushPullFaces, copy));

    // Each copy edge matched with the edge it came from.
    GkMapPtrToPtr edgeMap(100, &context);      // B-rep edge to copy edge
    GkMapPtrToPtr vertexMap(100, &context);    // both ways between B-rep and copy vertices
    // These are edges of the model, not of the copy; copyOf leads from them to the moved edges.
    // The next two lists hold vertices and faces of the copy.
    GkTA<GkEdge*> laminaEdges(context);
    GkTA<GkVertex*> updated(context);
    GkTA<GkFace*> extended(context);
    int const manifold = m_pBrep->IsManifoldSolid();
    GkTA<GkEdge*> copyEdges(context);
    copy->GetEdges(copyEdges);
    // Edges are paired by comparing their midpoints, which works because neither body has been
    // moved yet. This has to stay ahead of the two translations.
    for (unsigned long n = 0; n < copyEdges.GetSize(); ++n) {
        GkEdge* made = copyEdges[n];
        GkExtent1d range = made->GetInterval();
        GkVector3d middle;
        GKFEAT_CHECK(made->GetCurve()->EvaluatePoint(range.Evaluate(0.5), middle));
        // After the trim the curve covers just the edge, so the side faces can later use its full
        // length without trimming again.
        GKFEAT_CHECK(made->GetCurve()->Trim(range));
        bool accepted = false;
        for (unsigned long f = 0; f < pushPullFaces.GetSize() && !accepted; ++f) {
            GkTA<GkEdge*> edges(context);
            pushPullFaces[f]->GetEdges(edges);
            for (unsigned long e = 0; e < edges.GetSize() && !accepted; ++e) {
                GkEdge* edge = edges[e];
                GkVector3d other;
                if (edge->GetCurve()->EvaluatePoint(edge->GetInterval().Evaluate(0.5), other) != 1000 ||
                    other.DistanceBetween(middle) >= t)
                    continue;
                edgeMap.SetAt(edge, made);
                unsigned long at = 0;
                // In a solid, an edge outside the imprint list needs a decision of its own. In a
                // body that is not a manifold solid the pairing alone is enough.
                if (manifold && !commonEdges.FindElement(edge, at)) {
                    // A boundary of the region that the imprint did not make.
                    if (!made->IsLamina())
                        continue;
                    // For a negative depth the boundary edge is treated like an imprint edge and
                    // gets a side face. Otherwise it is kept as a lamina edge, to be joined by
                    // extending surfaces.
                    if (p < 0.0) {
                        commonEdges.Add(edge);
                    } else {
                        laminaEdges.AddUnique(edge);
                        GkVertex* a = edge->GetStartVertex();
                        GkVertex* b = edge->GetOtherVertex(a);
                        GkVertex* c = made->GetStartVertex();
                        GkVertex* d = made->GetOtherVertex(c);
                        // The copy may list its ends the other way round. With a at 0, c at 10 and
                        // d at 0, the distances are 0 and 10, so c and d change places and a is
                        // paired with its own copy.
                        if (a && c && d && a->GetPoint().DistanceBetween(d->GetPoint()) <
                                               a->GetPoint().DistanceBetween(c->GetPoint()))
                            std::swap(c, d);
                        GkVertex* pairs[2][2] = {{a, c}, {b, d}};
                        for (auto& pair : pairs)
                            if (pair[0] && pair[1]) {
                                vertexMap.SetAt(pair[0], pair[1]);
                                vertexMap.SetAt(pair[1], pair[0]);
                            }
                    }
                }
                accepted = true;
            }
        }
        // An edge of the copy without a partner stops the rebuild, since later steps rely on the
        // pairing to find the moved edges.
        if (!accepted)
            GKFEAT_FAIL(1001);
    }
    auto copyOf = [&](GkEdge* edge) { return static_cast<GkEdge*>(edgeMap.GetValueAt(edge)); };
    auto isLamina = [&](GkEdge* edge) {
        unsigned long at = 0;
        return laminaEdges.FindElement(edge, at) != 0;
    };

    // The copy and the model move separately, leaving p - s between paired edges. Distances of
    // this size are skipped if they are within the tolerance.
    if (std::fabs(p) > t)
        GKFEAT_CHECK(my_translate(copy, p * direction));
    if (std::fabs(s) > t)
        GKFEAT_CHECK(my_translate(m_pBrep, s * direction));

    // One side face per edge of the imprint.
    for (unsigned long i = 0; i < commonEdges.GetSize(); ++i) {
        GkEdge* edge = commonEdges[i];
        GkEdge* moved = copyOf(edge);
        if (!moved || !edge->GetCurve() || !moved->GetCurve())
            GKFEAT_FAIL(1006);
        // Copies are used so that trimming leaves the model's and the copy's own curves alone. The
        // upper one needs no trim, because the copy's curves were cut to their edges during
        // pairing.
        std::unique_ptr<GkCurve> low(my_copy(edge->GetCurve()));
        std::unique_ptr<GkCurve> high(my_copy(moved->GetCurve()));
        if (!low || !high)
            GKFEAT_FAIL(1006);
        GkExtent1d range = edge->GetInterval();
        GKFEAT_CHECK(low->Trim(range));
        if (!low->IsKindOf(14033) || !high->IsKindOf(14033))
            GKFEAT_FAIL(1006); // no B-spline form
        GkBSplineSurface* ruled = nullptr;
        GKFEAT_CHECK(GkBSplineSurface::CreateRuledSurface(context, *static_cast<GkBSplineCurve*>(low.get()),
                                                          *static_cast<GkBSplineCurve*>(high.get()), 1, ruled));
        std::unique_ptr<GkSurface> surface(ruled);
        GkSurface* analytic = nullptr;
        // The reset deletes the ruled surface, so from here on the side is reached through
        // surface, not through ruled.
        if (ruled->CopyAndAddAnalytics(context, analytic) == 1000 && analytic && analytic != ruled)
            surface.reset(analytic);

        GkFace* side = nullptr;
        // Only when part of the region ends at the model's boundary can a side face need special
        // ends. Otherwise side stays null and the whole ruled surface is used further down.
        if (laminaEdges.GetSize()) {
            bool wasExtended = false;
            GkVertex* ends[2] = {edge->GetStartVertex(), nullptr};
            ends[1] = edge->GetOtherVertex(ends[0]);
            std::unique_ptr<GkCurve> sideCurves[2];
            for (int k = 0; k < 2; ++k) {
                GkVertex* vertex = ends[k];
                if (!vertex)
                    GKFEAT_FAIL(1006);
                GkTA<GkEdge*> around(context);
                vertex->GetEdges(around);
                // A lamina edge at this end means the side face runs into a neighbouring model
                // face there and has to end on that face's surface.
                GkEdge* lamina = nullptr;
                for (unsigned long e = 0; e < around.GetSize() && !lamina; ++e)
                    if (isLamina(around[e]))
                        lamina = around[e];
                // An ordinary end gets a straight segment as long as the gap. For p = 10 and s = 2
                // it ends 8 along the direction. The segment is used if the other end calls for an
                // extended side.
                if (!lamina) {
                    GkVector3d const end =
                        vertex->GetPoint() + (p < 0.0 ? -std::fabs(p - s) : std::fabs(p - s)) * direction;
                    GkBSplineCurve* segment = nullptr;
                    GKFEAT_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, vertex->GetPoint(), end, segment, 0));
                    sideCurves[k].reset(segment);
                    continue;
                }
                GkFace* neighbour = my_first_face_not_in(lamina, pushPullFaces);
                if (!neighbour || !neighbour->GetSurface() || !neighbour->GetSurface()->IsKindOf(15002))
                    GKFEAT_FAIL(1006);
                // One extension serves both ends. It lets the side reach a neighbour that leans
                // away from the feature direction; a lower curve of length 50 gives an extension
                // length of 10.
                if (!wasExtended) {
                    if (!surface->IsKindOf(15002))
                        GKFEAT_FAIL(1006);
                    double const length = low->ApproximateLength(low->GetNaturalInterval(), 4);
                    GkBSplineSurface* longer = nullptr;
                    GKFEAT_CHECK(static_cast<GkBSplineSurface*>(surface.get())
                                     ->CreateExtendedSurface(context, 0, length / 5.0, (GkContinuityType)4, longer));
                    surface.reset(longer);
                    wasExtended = true;
                }
                GkVector3d along = direction;
                GkBSplineCurve *curve = nullptr, *uvNeighbour = nullptr, *uvSide = nullptr;
                GKFEAT_CHECK(my_two_pnts_intersection(context, vertex, nullptr, &along, neighbour->GetSurface(),
                                                      surface.get(), curve, uvNeighbour, uvSide));
                delete uvSide;
                // The march reports success even without a curve, so the curve itself has to be
                // tested. A trim curve may still be there and is freed.
                if (!curve) {
                    delete uvNeighbour;
                    GKFEAT_FAIL(1006);
                }
                std::unique_ptr<GkCurve> curveOwned(curve);
                std::unique_ptr<GkCurve> uvOwned(uvNeighbour);
                GkVector3d end;
                GKFEAT_CHECK(curve->EvaluatePoint(curve->GetNaturalInterval().GetMax(), end));
                GkLoop* loop = nullptr;
                GkVertex* made = nullptr;
                // The far end of the march becomes a vertex inside the neighbour first, because
                // the new edge needs a vertex to run to.
                GKFEAT_CHECK(m_pBrep->MakeVertexLoop(neighbour, end, loop, made));
                // The copy vertex is now paired with the new model vertex instead of the old one.
                // The lamina step later starts its edge from this pairing, so it joins on at the
                // far end of the side.
                if (GkVertex* paired = static_cast<GkVertex*>(vertexMap.GetValueAt(vertex))) {
                    vertexMap.SetAt(paired, made);
                    vertexMap.SetAt(made, paired);
                }
                // The copy is for the trimming loop of the side face; the curve itself goes into
                // the model with the new edge.
                sideCurves[k].reset(my_copy(curve));
                GkEdge* newEdge = nullptr;
                GkFace* split = nullptr;
                long const madeStatus = m_pBrep->MakeEdgeInFace(neighbour, vertex, made, curve, nullptr,
                                                                curve->GetNaturalInterval(), 1, t, newEdge, loop, split);
                // A refusal after the edge went into the model leaves the
                // curve with the edge, which deletes it.
                if (madeStatus == 1000 || curve->GetOwner())
                    curveOwned.release();
                GKFEAT_CHECK(madeStatus);
                // The edge runs to a vertex that had no other edge, so it should not divide the
                // neighbour. A split means the topology is not as assumed.
                if (split)
                    GKFEAT_FAIL(1001);
            }
            if (wasExtended) {
                GkExtent2d const domain = surface->GetNaturalUVDomain();
                // The curve at the highest v is the far border of the extended side, opposite the
                // border that came from the lower curve.
                GkBSplineCurve* iso = nullptr;
                GKFEAT_CHECK(surface->CreateIsoParametricCurve(context, 1, domain.GetMax().y, t, iso, nullptr));
                std::unique_ptr<GkCurve> isoOwned(iso);
                GkVector3d sideEnds[2];
                double at[2] = {0.0, 0.0};
                for (int k = 0; k < 2; ++k) {
                    if (!sideCurves[k])
                        GKFEAT_FAIL(1006);
                    GKFEAT_CHECK(sideCurves[k]->EvaluatePointNormalized(1.0, sideEnds[k]));
                    int found = 0;
                    double distance = 0.0;
                    // Both side curves must end on that border within ten tolerances; their
                    // parameters there give the part of it that the moved edge will use.
                    if (iso->DropPoint(iso->GetNaturalInterval(), sideEnds[k], nullptr, 10.0 * t, nullptr, found,
                                       at[k], distance) != 1000 ||
                        !found)
                        GKFEAT_FAIL(1001);
                }
                // The two parameters can come in either order, so they are sorted into a valid
                // interval.
                GkExtent1d trimmed(std::fmin(at[0], at[1]), std::fmax(at[0], at[1]));
                GKFEAT_CHECK(iso->Trim(trimmed));
                // The moved edge now runs along the extended side.
                GkCurve* old = moved->GetCurve();
                GkCurve* replacement = my_copy(iso);
                if (!replacement)
                    GKFEAT_FAIL(1006);
                moved->SetCurve(replacement);
                moved->SetInterval(replacement->GetNaturalInterval());
                // The old curve is deleted only if this edge was its owner, and only after the
                // edge has let go of it.
                if (old && old->GetOwner() == moved)
                    delete old;
                replacement->SetOwner(moved);
                GkVertex* first = moved->GetStartVertex();
                GkVertex* other = moved->GetOtherVertex(first);
                // Tells which side curve ends nearer the edge's start vertex. If swapped is 1, the
                // start takes sideEnds[1] and the other vertex sideEnds[0].
                int const swapped = first && first->GetPoint().DistanceBetween(sideEnds[1]) <
                                                 first->GetPoint().DistanceBetween(sideEnds[0]);
                if (first) {
                    first->SetPoint(sideEnds[swapped]);
                    // Marks the vertex as placed, so the lamina step does not slide it again.
                    updated.AddUnique(first);
                }
                if (other) {
                    other->SetPoint(sideEnds[1 - swapped]);
                    updated.AddUnique(other);
                }
                GkTA<GkCurve*> loop(context);
                // The curves and the surface are released because my_trimmed_face takes them over.
                // Their order here does not matter, as they are chained there.
                loop.Add(sideCurves[0].release());
                loop.Add(sideCurves[1].release());
                loop.Add(isoOwned.release());
                loop.Add(low.release());
                GKFEAT_CHECK(my_trimmed_face(m_pBrep, t, loop, surface.release(), domain, side));
            }
        }
        if (!side) {
            GkSurface* whole = surface.release();
            long const status = m_pBrep->CreateFaceFromSurface(whole, whole->GetNaturalUVDomain(), side);
            if (status != 1000) {
                // If no face was made, nothing has taken the surface and it is freed here; if
                // there is one, the surface stays with it.
                if (!side)
                    delete whole;
                GKFEAT_FAIL(status);
            }
        }
        m_aSideFaces.Add(side);
    }

    // The faces next to the region's boundary edges meet the extended moved faces.
    for (unsigned long i = 0; i < laminaEdges.GetSize(); ++i) {
        GkEdge* edge = laminaEdges[i];
        GkFace* neighbour = my_first_face_not_in(edge, pushPullFaces);
        if (!neighbour || !neighbour->GetSurface() || !neighbour->GetSurface()->IsKindOf(15002))
            GKFEAT_FAIL(1006);
        GkEdge* moved = copyOf(edge);
        if (!moved)
            GKFEAT_FAIL(1006);
        GkTA<GkFace*> movedFaces(context);
        moved->GetFaces(movedFaces);
        // The copy of a boundary edge borders a single moved face, and that face is the one to
        // extend.
        if (movedFaces.GetSize() != 1)
            GKFEAT_FAIL(1001);
        GkFace* face = movedFaces[0];
        unsigned long at = 0;
        // A face can have several boundary edges but is extended once. An edge of length 40 gives
        // an extension length of 10.
        if (!extended.FindElement(face, at)) {
            GkSurface* own = face->GetSurface();
            if (!own || !own->IsKindOf(15002))
                GKFEAT_FAIL(1006);
            double const length = moved->GetCurve()->ApproximateLength(moved->GetCurve()->GetNaturalInterval(), 4);
            GkBSplineSurface* larger = nullptr;
            GKFEAT_CHECK(static_cast<GkBSplineSurface*>(own)->CreateExtendedSurface(context, length / 4.0,
                                                                                    (GkContinuityType)3, larger));
            face->SetSurface(larger);
            larger->SetOwner(face);
            // The former surface goes only after the face holds the larger one, and only if the
            // face owned it.
            if (own->GetOwner() == face)
                delete own;
            extended.Add(face);
        }
        GkVertex* ends[2] = {moved->GetStartVertex(), nullptr};
        ends[1] = moved->GetOtherVertex(ends[0]);
        for (GkVertex* end : ends) {
            // Skips ends placed by a side face or by an earlier boundary edge; moving them again
            // would break the match with edges already made.
            if (!end || updated.FindElement(end, at))
                continue;
            GkVertex* brepVertex = static_cast<GkVertex*>(vertexMap.GetValueAt(end));
            if (!brepVertex)
                GKFEAT_FAIL(1006);
            GkVertex* made = nullptr;
            GKFEAT_CHECK(my_update_vertex(end, brepVertex, edge, neighbour, face->GetSurface(), made));
            updated.Add(end);
            // From here the copy vertex stands for the newly split model vertex, which is the one
            // the new edge must join.
            vertexMap.SetAt(end, made);
            vertexMap.SetAt(made, end);
        }
        if (!ends[0] || !ends[1])
            GKFEAT_FAIL(1006);
        // Taken after both ends have reached their final places, so that it points from the first
        // towards the second.
        GkVector3d chord = ends[1]->GetPoint() - ends[0]->GetPoint();
        GkBSplineCurve *curve = nullptr, *uvNeighbour = nullptr, *uvMoved = nullptr;
        GKFEAT_CHECK(my_two_pnts_intersection(context, ends[0], ends[1], &chord, neighbour->GetSurface(),
                                              face->GetSurface(), curve, uvNeighbour, uvMoved));
        delete uvMoved;
        if (!curve) {
            delete uvNeighbour;
            GKFEAT_FAIL(1006);
        }
        // The march may run on past the second vertex: the edge takes the
        // piece between the two, and its trim curve is found again.
        {
            double at[2] = {0.0, 0.0};
            for (int k = 0; k < 2; ++k) {
                int found = 0;
                double distance = 0.0;
                if (curve->DropPoint(curve->GetNaturalInterval(), ends[k]->GetPoint(), nullptr, 10.0 * t, nullptr,
                                     found, at[k], distance) != 1000 ||
                    !found) {
                    delete curve;
                    delete uvNeighbour;
                    GKFEAT_FAIL(1001);
                }
            }
            GkExtent1d piece(std::fmin(at[0], at[1]), std::fmax(at[0], at[1]));
            // A shortened curve no longer agrees with its trim curve, so the trim curve is dropped
            // and null is passed on.
            if (piece.GetLength() < curve->GetNaturalInterval().GetLength()) {
                delete uvNeighbour;
                uvNeighbour = nullptr;
                long const status = curve->Trim(piece);
                if (status != 1000) {
                    delete curve;
                    GKFEAT_FAIL(status);
                }
            }
        }
        GkCurve* old = moved->GetCurve();
        // The curve is needed twice: the moved edge gets a copy, and the original goes into the
        // neighbour with the new edge.
        GkCurve* onMoved = my_copy(curve);
        if (onMoved) {
            moved->SetCurve(onMoved);
            moved->SetInterval(onMoved->GetNaturalInterval());
            onMoved->SetOwner(moved);
            if (old && old->GetOwner() == moved)
                delete old;
        }
        // Both ends are looked up in the pairing, which by now leads to the vertices made in the
        // model.
        GkVertex* a = static_cast<GkVertex*>(vertexMap.GetValueAt(ends[0]));
        GkVertex* b = static_cast<GkVertex*>(vertexMap.GetValueAt(ends[1]));
        GkEdge* newEdge = nullptr;
        GkLoop* loop = nullptr;
        GkFace* split = nullptr;
        GKFEAT_CHECK(m_pBrep->MakeEdgeInFace(neighbour, a, b, curve, uvNeighbour, curve->GetNaturalInterval(), 1, t,
                                             newEdge, loop, split));
        // The new edge has cut the neighbour in two. The part that still borders the old edge is
        // the strip between old and new boundary, and it goes. Either pointer may be that part, so
        // both are tested.
        if (split) {
            GkTA<GkFace*> faces(context);
            edge->GetFaces(faces);
            for (unsigned long k = 0; k < faces.GetSize(); ++k)
                if (faces[k] == neighbour || faces[k] == split)
                    GKFEAT_CHECK(m_pBrep->DeleteFace(faces[k]));
        }
    }

    // Extended moved faces come into the model trimmed by their own edges.
    {
        // The flag is set while faces are deleted from the copy, and the change is limited to this
        // block.
        GkTemporaryChangeValue<int32_t> building(copy->EditInProgressFlag(), 1);
        for (unsigned long i = 0; i < extended.GetSize(); ++i) {
            GkFace* face = extended[i];
            GkTA<GkEdge*> edges(context);
            face->GetEdges(edges);
            GkTA<GkCurve*> loop(context);
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                std::unique_ptr<GkCurve> piece(my_copy(edges[e]->GetCurve()));
                GkExtent1d range = edges[e]->GetInterval();
                if (!piece || piece->Trim(range) != 1000) {
                    for (unsigned long k = 0; k < loop.GetSize(); ++k)
                        delete loop[k];
                    GKFEAT_FAIL(1006);
                }
                loop.Add(piece.release());
            }
            GkSurface* surface = nullptr;
            // The model needs a surface of its own, because the copy's face is deleted a few lines
            // below.
            GKFEAT_CHECK(face->GetSurface()->Copy(context, surface));
            GkFace* made = nullptr;
            GKFEAT_CHECK(my_trimmed_face(m_pBrep, t, loop, surface, surface->GetNaturalUVDomain(), made));
            m_aFeatureFaces.Add(made);
            GKFEAT_CHECK(copy->DeleteFace(face));
        }
    }

    // The faces move: the old ones go, the moved copies come in.
    for (unsigned long i = 0; i < pushPullFaces.GetSize(); ++i) {
        // The member lists are cleared of the old faces before these are removed, so that no
        // pointer to a removed face stays behind.
        unsigned long at = 0;
        if (m_aFeatureFaces.FindElement(pushPullFaces[i], at))
            m_aFeatureFaces.RemoveAt(at, 1);
        if (m_aSideFaces.FindElement(pushPullFaces[i], at))
            m_aSideFaces.RemoveAt(at, 1);
        if (m_aAdjacentFaces.FindElement(pushPullFaces[i], at))
            m_aAdjacentFaces.RemoveAt(at, 1);
    }
    GKFEAT_CHECK(m_pBrep->RemoveFaces(pushPullFaces));
    // With extended faces, the trimmed versions are already in the model. What is left to do is to
    // delete the edges that no longer have a face.
    if (extended.GetSize()) {
        GkTA<GkEdge*> wires(context);
        m_pBrep->GetWireEdges(wires);
        for (unsigned long i = 0; i < wires.GetSize(); ++i)
            GKFEAT_CHECK(m_pBrep->DeleteEdge(wires[i]));
    } else {
        // The faces are listed before and after the copy comes in; those found in the second list
        // alone are the new feature faces.
        GkTA<GkFace*> before(context), now(context), copied(context);
        m_pBrep->GetFaces(before);
        copy->GetFaces(copied);
        GKFEAT_CHECK(copy->CopyFaces(copied, m_pBrep));
        m_pBrep->GetFaces(now);
        for (unsigned long i = 0; i < now.GetSize(); ++i) {
            unsigned long at = 0;
            if (!before.FindElement(now[i], at))
                m_aFeatureFaces.Add(now[i]);
        }
    }
    unsigned long glued = 0, open = 0;
    double vertexGap = 0.0, edgeGap = 0.0;
    // Until now the side and moved faces lie next to the model without shared edges; sewing joins
    // them within the tolerance. The counts and gaps it returns are not examined here.
    GKFEAT_CHECK(m_pBrep->SewFaces(t, glued, open, vertexGap, edgeGap));
    return 1000;
}
