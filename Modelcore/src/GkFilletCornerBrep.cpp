// The corner's faces in the fillet B-rep and their insertion into the model,
// and the adjustment of three- and four-edge corners whose two rails hit the
// unfilleted edge at different places.

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletSolver.h"
#include "GkLoop.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologyIntersector.h"
#include "gkos_error.h"

#include <cmath>

#undef GK_FILE
// Bounds a corner patch with copies of the fillet edges' curves, or several patches with their own
// iso lines, and gives those curves to the fillet B-rep. The adjusting methods rewrite the
// corner's lists of fillet vertices and edges, which the face and insertion methods then read, so
// an adjustment made after the faces would not show in them. Rails are re-ended by moving their
// vertexuses from one fillet vertex to another, not by building them again. Status 1000 means
// success, and other values are passed up to the caller.
#define GK_FILE "GkFilletCorner"

namespace {

// Makes the face on the surface from one loop and sets the loop's sense,
// found on the face unless the caller knows it.
long my_make_face(GkBrep* brep, GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>* uvCurves,
                  const GkTA<GkOrTy>& orientations, GkSurface* surface, GkOrTy known = 0)
{
    // A single size entry means one loop: the whole curve list bounds it, in the order given.
    GkTA<unsigned long> sizes(0, nullptr, 0);
    sizes.Add(curves.GetSize());
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    long const status = brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, &curves, uvCurves, orientations,
                                                 points, surface, surface->GetNaturalUVDomain(), 1, region, shell,
                                                 face);
    // The caller's guard deletes whatever is still in the list when it returns. A curve that
    // already has an owner is therefore blanked, or it would be destroyed twice.
    if (status != 1000) {
        // Curves the failed face already gave to its edges are theirs; only the rest go.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i] && curves[i]->GetOwner())
                curves[i] = nullptr;
        GKFC_FAIL(status);
    }
    // The curves now belong to the face's edges.
    curves.ReSet();
    // Emptying both lists after success leaves the caller's guards nothing to delete.
    if (uvCurves)
        uvCurves->ReSet();
    if (!face)
        GKFC_FAIL(1006);
    GkTA<GkLoop*> loops(0, nullptr, 0);
    face->GetLoops(loops);
    if (!loops.GetSize())
        GKFC_FAIL(1006);
    // A sense of 0 means unknown and costs a trace of the loop on the finished face; 1 or 2 is
    // taken as given. With 2 the face is flipped, so that the loop ends up with sense 1.
    GkOrTy sense = known;
    if (!sense)
        GKFC_CHECK(face->ComputeLoopOrientation(loops[0], sense, nullptr, 0));
    if (sense != 1)
        GKFC_CHECK(face->FlipFaceOrientation());
    return 1000;
}

// The edge parameter and the model point where a rail end of Q meets its
// model edgeuse.
struct RailHits {
    // Stays null when the vertex's point class object is not an edgeuse.
    GkEdgeuse* edgeuse = nullptr;
    // The entries of vu, t and p go together: index 0 belongs to the first geom passed in, index 1
    // to the second.
    GkFilletVertexuse* vu[2] = {nullptr, nullptr};
    double t[2] = {0.0, 0.0};
    GkVector3d p[2];
    // Straight distance in model space between the two hits, not a length along the edge or a
    // difference of parameters.
    double gap = 0.0;
};

// Works only for a vertex that sits on a model edgeuse with a curve and has a rail end for both
// geoms; otherwise it fails with 1006. Both points are evaluated on the edge's own curve, so they
// lie on the model edge whatever the rails' accuracy.
long my_rail_hits(GkFilletVertex* q, GkFilletGeom* g0, GkFilletGeom* g1, RailHits& hits)
{
    GkObject* object = q->GetPointClassObject();
    hits.edgeuse = object && object->IsKindOf(GK_TYPE_EDGEUSE) ? static_cast<GkEdgeuse*>(object) : nullptr;
    GkEdge* edge = hits.edgeuse ? hits.edgeuse->GetEdge() : nullptr;
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    hits.vu[0] = static_cast<GkFilletVertexuse*>(q->GetVUAtRailEnd(g0, nullptr));
    hits.vu[1] = static_cast<GkFilletVertexuse*>(q->GetVUAtRailEnd(g1, hits.vu[0]));
    if (!curve || !hits.vu[0] || !hits.vu[1])
        GKFC_FAIL(1006);
    for (int k = 0; k < 2; ++k) {
        // The rail's meeting with the edgeuse keeps the edge parameter here.
        hits.t[k] = hits.vu[k]->GetTsectPnt()->m_dArcLength;
        GKFC_CHECK(curve->EvaluatePoint(hits.t[k], hits.p[k]));
    }
    hits.gap = (hits.p[0] - hits.p[1]).Length();
    return 1000;
}

// The domain corners 0 (lo, lo), 1 (lo, hi), 2 (hi, lo), 3 (hi, hi) two of
// which a boundary of a three-sided patch joins along one side; the pole
// puts an end on two corners, the side they make with the other end decides.
// Unless exactly one side fits, a and b stay -1.
void my_pole_patch_side(const GkVector3d* points, const GkVector3d& start, const GkVector3d& end, double tolerance,
                        int& a, int& b)
{
    // With the pole at u = hi, corners 2 and 3 share one point. A boundary from corner 0 to the
    // pole matches end corners 2 and 3: 0 ^ 2 is 2, a real side, while 0 ^ 3 is 3, a diagonal, and
    // is dropped. So a = 0 and b = 2.
    a = b = -1;
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        // Written as a negated "less than" so that a distance that is not a number also counts as
        // no match.
        if (!((start - points[i]).Length() < tolerance))
            continue;
        for (int j = 0; j < 4; ++j) {
            // The corner number holds v in bit 0 and u in bit 1. An XOR of 1 or 2 changes one
            // coordinate and names a side; 0 is the same corner and 3 a diagonal.
            int const sides = i ^ j;
            if ((sides != 1 && sides != 2) || !((end - points[j]).Length() < tolerance))
                continue;
            ++found;
            a = i;
            b = j;
        }
    }
    // A boundary that starts and ends at the pole fits twice, as 2 to 3 and as 3 to 2. It is
    // refused like one that fits nowhere, since its direction cannot be told.
    if (found != 1)
        a = b = -1;
}

// Whether the boundary runs along its side: the side's image meets the
// curve within the tolerance at its knots and at quarters between them.
long my_follows_side(const GkSurface& surface, const GkCurve& curve, const GkBSplineCurve& side, double tolerance,
                     int& along)
{
    // Curve and side are compared at the same parameter, not by nearest distance, so the side must
    // already have the curve's parameter range. A curve on the right path but at another speed
    // fails the test. That is not an error: along stays 0 and the status is still 1000.
    along = 0;
    GkExtent1d const range = curve.GetNaturalInterval();
    GkTA<double> knots(0, nullptr, 0);
    // Without knots the test still runs on the two range ends and the quarters between them.
    if (curve.GetKnots(knots, nullptr) != 1000)
        knots.ReSet();
    GkTA<double> at(0, nullptr, 0);
    at.Add(range.GetMin());
    // Taking only values above the last one drops repeated knots and those outside the range.
    // Knots 0, 0, 0, 1, 2, 2, 2 give 0, 1, 2, and so nine test points at steps of 0.25.
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        if (knots[i] > at.GetLast() && knots[i] < range.GetMax())
            at.Add(knots[i]);
    at.Add(range.GetMax());
    // The last value has no span behind it, so it is tested alone, without quarters.
    for (unsigned long i = 0; i < at.GetSize(); ++i)
        for (int k = 0; k < 4 && (k == 0 || i + 1 < at.GetSize()); ++k) {
            double const t = k == 0 ? at[i] : at[i] + 0.25 * k * (at[i + 1] - at[i]);
            GkVector3d c, uv, s;
            GKFC_CHECK(curve.EvaluatePoint(t, c));
            GKFC_CHECK(side.EvaluatePoint(t, uv));
            GKFC_CHECK(surface.EvaluatePoint(GkVector2d(uv.x, uv.y), s));
            if (!((c - s).Length() <= tolerance))
                return 1000;
        }
    along = 1;
    return 1000;
}

// The bit of the domain side joining corners a and b: u = lo, u = hi, v = lo, v = hi.
int my_side_bit(int a, int b)
{
    // Valid only for two corners that share a side. Pair (0, 1) gives 1, (2, 3) gives 2, (0, 2)
    // gives 4 and (1, 3) gives 8; the order of a and b does not matter. A diagonal would also get
    // a number, so callers must rule it out first, as my_pole_patch_side does.
    int const lower = a < b ? a : b, upper = a < b ? b : a;
    return lower == 0 ? (upper == 1 ? 1 : 4) : (lower == 2 ? 2 : 8);
}

// Three different sides, and the fourth shrunk to a point: the pole.
int my_sides_close_at_pole(const GkVector3d* points, int sides, double tolerance)
{
    // Row k holds the corners of the side whose bit is 1 << k, matching my_side_bit. The two must
    // be changed together.
    static int const ends[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    int missing = -1;
    for (int k = 0; k < 4; ++k)
        if (!(sides & (1 << k))) {
            // A second missing side means that two of the three boundaries lie on the same side,
            // so they cannot close round the domain.
            if (missing >= 0)
                return 0;
            missing = k;
        }
    // Sides 1, 4 and 8 make 13, which leaves k = 1 missing: the side u = hi. Its corners 2 and 3
    // must then meet in one model point. With four sides set nothing is missing and the answer is
    // 0.
    return missing >= 0 && (points[ends[missing][0]] - points[ends[missing][1]]).Length() < tolerance;
}

// 1 when the UV sides, in order, with the pole's gap closed, go round
// counter-clockwise, else 2: the shoelace sum of the polygon of their ends.
long my_domain_sides_sense(const GkTA<GkBSplineCurve*>& sides, GkOrTy& sense)
{
    unsigned long const n = sides.GetSize();
    // Holds twice the signed area. In a unit domain with the pole at u = 1, the sides (0,1) to
    // (0,0), (0,0) to (1,0) and (1,1) to (0,1) add up to 2, so the sense is 1.
    double area = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        GkVector3d p, q, r, unused;
        GKFC_CHECK(sides[i]->GetEnds(p, q, nullptr, nullptr));
        GKFC_CHECK(sides[(i + 1) % n]->GetEnds(r, unused, nullptr, nullptr));
        // The first pair of terms is the side itself, the second the jump from its end to the next
        // side's start. Where the two sides meet the jump adds nothing; at the pole it supplies
        // the missing side.
        area += p.x * q.y - q.x * p.y + q.x * r.y - r.x * q.y;
    }
    sense = area > 0.0 ? 1 : 2;
    return 1000;
}

// Gives a rail end another vertex: the use leaves its old vertex before the new one takes it in,
// and the use itself stays the same object, so pointers to it held by callers remain good.
long my_move_use(GkVertex* from, GkVertex* to, GkVertexuse* use)
{
    GKFC_CHECK(from->Remove(use));
    GKFC_CHECK(to->PostInsert(use));
    return 1000;
}

// Takes the edge out of the corner's list and the executive's topology edges, and destroys it.
void my_drop_edge(GkFilletExecutive* executive, GkTA<GkFilletEdge*>& list, GkFilletEdge* edge)
{
    // The pointer leaves the corner's list and the executive before the delete, so that neither
    // keeps the address of a destroyed edge. An edge that is not in the list is still destroyed.
    unsigned long index = 0;
    if (list.FindElement(edge, index))
        list.RemoveAt(index, 1);
    if (executive)
        executive->RemoveTopoEdge(edge);
    delete edge;
}

} // namespace

// ---- faces ---------------------------------------------------------------------------------

long GkFilletCorner::MakeFaceBrep()
{
    // A corner without patches has nothing to add and counts as success.
    unsigned long const count = m_aSurfaces.GetSize();
    if (!count)
        return 1000;
    GkBrep* brep = m_pExecutive ? m_pExecutive->GetFilletBrep() : nullptr;
    if (!brep)
        GKFC_FAIL(1006);
    GkTA<GkCurve*> curves(*m_pContext);
    // The guards cover the early returns below: curves not yet handed to a face are deleted with
    // them. my_make_face empties the lists once the face has taken the curves.
    GkObjsDelete<GkCurve*> curveGuard(&curves);
    GkTA<GkBSplineCurve*> uvCurves(*m_pContext);
    GkObjsDelete<GkBSplineCurve*> uvGuard(&uvCurves);
    GkTA<GkOrTy> orientations(*m_pContext);

    if (count == 1) {
        GkSurface* surface = m_aSurfaces[0];
        if (!surface)
            GKFC_FAIL(1006);
        unsigned long const n = m_aFilletEdges.GetSize();
        // A four-sided patch gets straight UV sides where its boundary runs
        // corner to corner of the surface's domain; so does a three-sided one
        // whose fourth side has shrunk to a pole. Dropping such a boundary
        // onto the patch would find the same lines, at the price of point
        // solves that the pole makes ambiguous and slow.
        int mapping = n == 4 || n == 3;
        // The corners below are numbered as my_pole_patch_side and my_side_bit expect, with v
        // changing fastest. Another order would break their XOR and side bits.
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
        GkVector2d const corners[4] = {GkVector2d(lo.x, lo.y), GkVector2d(lo.x, hi.y), GkVector2d(hi.x, lo.y),
                                       GkVector2d(hi.x, hi.y)};
        GkVector3d points[4];
        int sides = 0;
        for (int i = 0; mapping && i < 4; ++i)
            GKFC_CHECK(surface->EvaluatePoint(corners[i], points[i]));
        for (unsigned long e = 0; e < n; ++e) {
            GkFilletEdge* edge = m_aFilletEdges[e];
            GkCurve* curve = edge ? edge->GetCurve() : nullptr;
            if (!curve)
                GKFC_FAIL(1006);
            // The face takes its curves over, so it gets copies and the fillet edges keep their
            // own.
            GkCurve* copy = nullptr;
            GKFC_CHECK(curve->Copy(*m_pContext, copy));
            if (!copy)
                GKFC_FAIL(1006);
            curves.Add(copy);
            orientations.Add(1);
            // Once the mapping has been given up, the walk still goes on, because the remaining
            // boundary curves are needed for the face either way.
            if (!mapping)
                continue;
            GkExtent1d const range = copy->GetNaturalInterval();
            GkVector3d start, end;
            GKFC_CHECK(copy->EvaluatePoint(range.GetMin(), start));
            GKFC_CHECK(copy->EvaluatePoint(range.GetMax(), end));
            int a = -1, b = -1;
            if (n == 3) {
                my_pole_patch_side(points, start, end, m_dApproximationTol, a, b);
            } else {
                // Four distinct corners make a plain match by distance enough here. The two
                // searches are independent, and an end that fits no corner leaves -1 and ends the
                // mapping.
                for (int i = 0; i < 4; ++i) {
                    if ((start - points[i]).Length() < m_dApproximationTol)
                        a = i;
                    if ((end - points[i]).Length() < m_dApproximationTol)
                        b = i;
                }
            }
            if (a < 0 || b < 0) {
                mapping = 0;
                continue;
            }
            GkBSplineCurve* side = nullptr;
            GKFC_CHECK(GkBSplineCurve::CreateLineSegment(*m_pContext, 2, GkVector3d(corners[a].x, corners[a].y, 0.0),
                                                         GkVector3d(corners[b].x, corners[b].y, 0.0), side, 0));
            if (!side)
                GKFC_FAIL(1006);
            uvCurves.Add(side);
            // The straight UV side gets the boundary's own parameter range, so that one parameter
            // gives matching points on both. my_follows_side relies on this.
            GKFC_CHECK(side->EditParameterization(range));
            if (n == 3) {
                // Matching ends do not prove that the boundary stays on the side between them, so
                // a three-sided patch is also sampled along its length, with the B-rep's tolerance
                // instead of the corner's.
                int along = 0;
                GKFC_CHECK(my_follows_side(*surface, *copy, *side, brep->GetTolerance(), along));
                if (!along)
                    mapping = 0;
                sides |= my_side_bit(a, b);
            }
        }
        // Three sides that fit one by one may still repeat a side or leave open one that is not a
        // pole, so the set is tested as a whole.
        if (mapping && n == 3)
            mapping = my_sides_close_at_pole(points, sides, m_dApproximationTol);
        // UV curves are given for the whole loop or not at all. The sides made before the mapping
        // failed are deleted here, and the list is emptied so that the guard does not delete them
        // again.
        if (!mapping) {
            for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
                delete uvCurves[i];
            uvCurves.ReSet();
        }
        // The sides of a pole patch run round its domain one way or the
        // other: that is the loop's sense, without tracing the loop again.
        GkOrTy sense = 0;
        if (mapping && n == 3)
            GKFC_CHECK(my_domain_sides_sense(uvCurves, sense));
        return my_make_face(brep, curves, mapping ? &uvCurves : nullptr, orientations, surface, sense);
    }

    // Several patches: each is bounded by its own domain.
    static GkSurfParamType const directions[4] = {0, 1, 0, 1};
    // The lines are u = lo, v = hi, u = hi and v = lo. With the last two run backwards, they lead
    // from (lo, lo) over (lo, hi), (hi, hi) and (hi, lo) back to the start as one closed loop.
    static GkOrTy const senses[4] = {1, 1, 2, 2};
    for (unsigned long s = 0; s < count; ++s) {
        GkSurface* surface = m_aSurfaces[s];
        if (!surface)
            GKFC_FAIL(1006);
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        double const values[4] = {domain.GetMin().x, domain.GetMax().y, domain.GetMax().x, domain.GetMin().y};
        curves.ReSet();
        orientations.ReSet();
        for (int i = 0; i < 4; ++i) {
            GkBSplineCurve* iso = nullptr;
            GKFC_CHECK(surface->CreateIsoParametricCurve(*m_pContext, directions[i], values[i], 0.0, iso, nullptr));
            if (!iso)
                GKFC_FAIL(1006);
            curves.Add(iso);
            orientations.Add(senses[i]);
        }
        // Neither UV curves nor a sense are given, so the loop's sense is found on each new face.
        long const status = my_make_face(brep, curves, nullptr, orientations, surface);
        if (status != 1000)
            return status;
    }
    return 1000;
}

long GkFilletCorner::InsertIntersectionTopology()
{
    if (!m_pExecutive)
        GKFC_FAIL(1006);
    GkTopologyIntersector* intersector = m_pExecutive->GetTopologyIntersector();
    // These lists stay empty. They are passed to register a pair of surfaces as already
    // intersected, with no curves of its own.
    GkTA<GkCurve*> noCurves(*m_pContext);
    GkTA<GkCurve*> noUV1(*m_pContext);
    GkTA<GkCurve*> noUV2(*m_pContext);
    GkTA<GkTsectCurveType> noTypes(*m_pContext);
    GkTA<double> noValues(*m_pContext);
    unsigned long const n = m_aFilletEdges.GetSize();
    int skipPlain = 0;
    if (m_bBlending) {
        GkTA<GkFace*> faces(*m_pContext);
        if (m_pFilletedVertex)
            m_pFilletedVertex->GetFaces(faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f)
            for (unsigned long s = 0; s < m_aSurfaces.GetSize(); ++s)
                GKFC_CHECK(intersector->RegisterExistingSSI(faces[f]->GetSurface(), m_aSurfaces[s], noCurves, noUV1,
                                                             noUV2, noTypes, noValues));
        // Counts the rail-to-rail interpolations and those that were lifted. With six edges, three
        // of them interpolations and one lifted, skipPlain is set: the lifted one is merged into
        // the model and the other two are passed over below.
        if (n > 4) {
            unsigned long interpolations = 0, lifted = 0;
            for (unsigned long i = 0; i < n; ++i) {
                GkFilletEdge* edge = m_aFilletEdges[i];
                if (!edge || edge->GetFilletEdgeType() != GK_FE_RAIL_RAIL_INTERPOLATION)
                    continue;
                ++interpolations;
                if (edge->GetStatus() == GK_FS_INTERPOLATED)
                    ++lifted;
            }
            skipPlain = interpolations > 1 && lifted > 0;
        }
    }
    GkAttribute* marker = m_pExecutive->GetFilletEdgeMarker();
    for (unsigned long i = 0; i < n; ++i) {
        GkFilletEdge* edge = m_aFilletEdges[i];
        GkFace* face = edge ? edge->GetOriginalFace() : nullptr;
        if (!face)
            continue;
        GkSurface* surface = face->GetSurface();
        int const interpolation = edge->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION;
        // A lifted interpolation goes straight into the model B-rep of its original face. The
        // merge has to yield exactly one edge, because the fillet edge can remember only one model
        // edge; if the curve was split or gave none, the step fails with 1001.
        if (interpolation && edge->GetStatus() == GK_FS_INTERPOLATED) {
            GkBrep* model = face->GetBrep();
            if (!model || !surface || !edge->GetCurve())
                GKFC_FAIL(1006);
            GkTA<GkCurve*> curves(*m_pContext);
            curves.Add(edge->GetCurve());
            GkTA<GkBSplineCurve*> uvCurves(*m_pContext);
            uvCurves.Add(edge->GetOriginalUVCurve());
            GkTA<GkFace*> touched(*m_pContext);
            GkTA<GkEdge*> made(*m_pContext);
            GKFC_CHECK(model->MergeCurvesOnSurface(*surface, face->GetTolerance(), curves, &uvCurves, touched, made,
                                                    0));
            if (made.GetSize() != 1)
                GKFC_FAIL(1001);
            edge->SetModelEdge(made[0]);
            continue;
        }
        if (interpolation && skipPlain)
            continue;
        GkTA<GkEdge*> brepEdges(*m_pContext);
        GKFC_CHECK(edge->GetFilletBrepEdges(brepEdges));
        for (unsigned long k = 0; k < brepEdges.GetSize(); ++k) {
            GkEdge* e = brepEdges[k];
            // The attribute found must be the executive's marker object itself, not just one with
            // the same ID. A manifold edge already joins two faces and needs no curve from here.
            if (!e || !marker || e->FindAttribute(marker->GetAttributeID()) != marker || e->IsManifold())
                continue;
            GkTA<GkFace*> faces(*m_pContext);
            e->GetFaces(faces);
            // The single face supplies the second surface of the pair registered below; with no
            // face or several there is no one partner.
            if (faces.GetSize() != 1)
                continue;
            GkCurve* curve = e->GetCurve();
            GkCurve* uvCurve = nullptr;
            // When one B-rep edge stands for the whole fillet edge, the fillet edge's curve and
            // its UV curve describe it together. When there are several, each covers just a part,
            // so its own curve is used and no UV curve is passed.
            if (brepEdges.GetSize() == 1) {
                curve = edge->GetCurve();
                uvCurve = edge->GetOriginalUVCurve();
            }
            int changed = 0;
            GKFC_CHECK(intersector->MergeCurveOnSurfaces(surface, nullptr, e->GetTolerance(), curve, uvCurve, nullptr,
                                                          nullptr, e, changed));
            GKFC_CHECK(intersector->RegisterExistingSSI(surface, faces[0]->GetSurface(), noCurves, noUV1, noUV2,
                                                         noTypes, noValues));
        }
    }
    return 1000;
}

// ---- three-by-two adjustment --------------------------------------------------------------------

long GkFillet3x2Corner::AdjustTopology()
{
    // Three edges are handled apart, and that path sets m_bTopologyAdjusted itself when it changes
    // something.
    if (m_aFilletEdges.GetSize() == 3) {
        GKFC_CHECK(AdjustConcaveCornerTopology());
        return 1000;
    }
    if (!m_pFilletedVertex)
        GKFC_FAIL(1006);
    // The filleted vertex is the reference for which of two rail hits is near and which is far.
    GkVector3d const c = m_pFilletedVertex->GetPoint();
    double const tol = m_dApproximationTol;
    // The list grows while it is walked.
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* q = m_aFilletVertices[i];
        if (!q || q->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE || !q->IsProcessed())
            continue;
        GkTA<GkFilletGeom*> geoms(*m_pContext);
        q->GetFilletGeoms(geoms);
        if (geoms.GetSize() != 2)
            GKFC_FAIL(1001);
        GkFilletGeom* g[2] = {geoms[0], geoms[1]};
        if (m_bBlending) {
            int converted = 0;
            GKFC_CHECK(m_pExecutive ? m_pExecutive->TestAndConvertFilletGeom(g[0], converted) : 1006);
            if (!converted)
                GKFC_CHECK(m_pExecutive->TestAndConvertFilletGeom(g[1], converted));
            // The conversion replaced this corner by a new one and destroyed it.
            if (converted)
                return 1000;
            RailHits hits;
            long const status = my_rail_hits(q, g[0], g[1], hits);
            if (status != 1000)
                return status;
            // In a blending corner a wide gap is only reported and the lists stay as they are. At
            // a tolerance of 0.001 the message starts above 0.5.
            if (hits.gap > 500.0 * tol)
                gkos_ErrorMessage(1024L, "GkFilletCorner", (unsigned long)__LINE__,
                                  "Big gap found. Will try to fix it later");
            continue;
        }
        GK_ASSERT(m_bBevel);
        RailHits hits;
        long status = my_rail_hits(q, g[0], g[1], hits);
        if (status != 1000)
            return status;
        // Rails that meet within the tolerance share Q as it is; no new vertex is needed.
        if (hits.gap < tol)
            continue;
        // Q keeps the far rail end; N takes the near one.
        GkEdgeuse* e = hits.edgeuse;
        GkFace* face = nullptr;
        GkFilletVertexuse* nearUse = nullptr;
        GkFilletGeom* farGeom = nullptr;
        GkFilletGeom* nearGeom = nullptr;
        GkVector3d nearPoint;
        // With hits at distances 2.0 and 2.3 from the filleted vertex, Q moves to the second, and
        // N gets the first with its rail use. The side face depends on which rail is the far one:
        // the edgeuse's own face for geom 1, the radial one's for geom 0. Equal distances take the
        // second branch.
        if ((hits.p[1] - c).Length() > (hits.p[0] - c).Length()) {
            q->SetPoint(hits.p[1]);
            q->SetOriginalTParam(hits.t[1]);
            face = e->GetFace();
            nearUse = hits.vu[0];
            nearPoint = hits.p[0];
            nearGeom = g[0];
            farGeom = g[1];
        } else {
            q->SetPoint(hits.p[0]);
            q->SetOriginalTParam(hits.t[0]);
            face = e->GetRadial() ? e->GetRadial()->GetFace() : nullptr;
            nearUse = hits.vu[1];
            nearPoint = hits.p[1];
            nearGeom = g[1];
            farGeom = g[0];
        }
        q->SetStatus(GK_FS_PROCESSED);
        if (!m_pPseudoBrep)
            GKFC_FAIL(1006);
        GkFilletVertex* nv = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
        if (!nv)
            GKFC_FAIL(1006);
        nv->SetPoint(nearPoint);
        nv->SetPointClass(GK_POINT_ON_FACE, face);
        nv->SetFilletVertexType(GK_FV_FILLET_X_FILLET);
        // N normally goes in behind Q. If Q is last, N goes in before it and Q moves to i + 1. In
        // both cases the pair fills places i and i + 1, which the extra step at the loop's end
        // relies on.
        int const forward = i + 1 < m_aFilletVertices.GetSize();
        GkFilletVertex* neighbour = nullptr;
        if (forward) {
            m_aFilletVertices.InsertAt(i + 1, nv, 1);
            neighbour = i + 2 < m_aFilletVertices.GetSize() ? m_aFilletVertices[i + 2] : nullptr;
        } else {
            m_aFilletVertices.InsertAt(i, nv, 1);
            neighbour = i >= 1 ? m_aFilletVertices[i - 1] : nullptr;
        }
        // A Q that is alone in the list has no vertex to join N to, so the corner cannot be
        // adjusted.
        if (!neighbour)
            GKFC_FAIL(1006);
        // The near rail now ends at N, while the far rail keeps its end at Q.
        GKFC_CHECK(my_move_use(q, nv, nearUse));
        GkFilletEdge* side = nullptr;
        // The ends are ordered to follow the vertex list: Q, N, neighbour when N lies behind Q,
        // and neighbour, N, Q when it lies before. The two new edges are added in that same order
        // further down.
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, forward ? q : nv, forward ? nv : q, side, this));
        side->SetFilletEdgeType(GK_FE_FILLET_X_SIDE_FACE);
        my_primary(side)->SetFilletGeom(farGeom);
        side->SetOriginalFace(face);
        GkFilletEdge* meeting = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, forward ? nv : neighbour, forward ? neighbour : nv,
                                                 meeting, this));
        meeting->SetFilletEdgeType(GK_FE_FILLET_X_FILLET);
        // Two fillets meet along this edge, so both of its uses carry a geom. The side edge has a
        // fillet on one side only, and there just the primary use gets one.
        my_primary(meeting)->SetFilletGeom(farGeom);
        my_mate(meeting)->SetFilletGeom(nearGeom);
        unsigned long const replaced = forward ? i : i - 1;
        if (replaced < m_aFilletEdges.GetSize()) {
            GkFilletEdge* old = m_aFilletEdges[replaced];
            m_aFilletEdges.RemoveAt(replaced, 1);
            if (old)
                my_drop_edge(m_pExecutive, m_aFilletEdges, old);
        }
        m_aFilletEdges.Add(forward ? side : meeting);
        m_aFilletEdges.Add(forward ? meeting : side);
        // Both Q and N are done: the walk goes on behind the pair.
        ++i;
    }
    m_bTopologyAdjusted = 1;
    return 1000;
}

long GkFillet3x2Corner::AdjustConcaveCornerTopology()
{
    GkFilletVertex* q = nullptr;
    GkTA<GkFilletGeom*> geoms(*m_pContext);
    // Stops at the first vertex that fits, so geoms still holds that vertex's two geoms after the
    // loop.
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize() && !q; ++i) {
        GkFilletVertex* v = m_aFilletVertices[i];
        if (!v || v->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE)
            continue;
        v->GetFilletGeoms(geoms);
        if (geoms.GetSize() == 2)
            q = v;
    }
    if (!q || !m_pFilletedVertex || !m_pPseudoBrep)
        GKFC_FAIL(1006);
    GkFilletGeom* g[2] = {geoms[0], geoms[1]};
    RailHits hits;
    long status = my_rail_hits(q, g[0], g[1], hits);
    if (status != 1000)
        return status;
    double const tol = m_dApproximationTol;
    // Nothing has been touched yet, so the corner stays as it was, and m_bBlending and
    // m_bTopologyAdjusted keep their values.
    if (hits.gap < tol)
        return 1000;
    GkVector3d const c = m_pFilletedVertex->GetPoint();

    GkFilletVertex* r = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
    if (!r)
        GKFC_FAIL(1006);
    r->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
    m_aFilletVertices.Add(r);
    GkFilletVertex* s = nullptr;
    // S is made only for a clear gap. At a tolerance of 0.001, a gap of 0.0005 changes nothing,
    // 0.003 adds R alone, and 0.02 adds R and S.
    if (hits.gap > 5.0 * tol) {
        s = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
        if (!s)
            GKFC_FAIL(1006);
        s->SetFilletVertexType(GK_FV_SETBACK);
        m_aFilletVertices.Add(s);
    }
    // Q stops being the rail hit and becomes the point where the two fillets meet. Its old
    // position no longer counts, hence the unprocessed status. The hits were read before this
    // change and remain usable.
    q->SetFilletVertexType(GK_FV_FILLET_X_FILLET);
    q->SetStatus(GK_FS_UNPROCESSED);

    GkEdgeuse* e = hits.edgeuse;
    int const farIs1 = (hits.p[0] - c).Length() < (hits.p[1] - c).Length();
    int const far = farIs1 ? 1 : 0;
    GkFilletGeom* farGeom = g[far];
    GkFilletGeom* nearGeom = g[1 - far];
    GkFace* face = farIs1 ? e->GetFace() : (e->GetRadial() ? e->GetRadial()->GetFace() : nullptr);
    r->SetPoint(hits.p[far]);
    r->SetOriginalTParam(hits.t[far]);
    r->SetStatus(GK_FS_PROCESSED);
    // R takes over the far rail's end. The near rail's end goes to S if there is one, and
    // otherwise stays at Q.
    GKFC_CHECK(my_move_use(q, r, hits.vu[far]));

    if (s) {
        GKFC_CHECK(my_move_use(q, s, hits.vu[1 - far]));
        s->SetPointClass(GK_POINT_ON_FACE, face);
        double d = 0.0;
        GkFilletSolver* solver = nearGeom->GetFilletSolver();
        GkSurface* offset = solver ? solver->GetSurface(0) : nullptr;
        // The set-back is the largest of half the offset distance, twice the gap and 100
        // tolerances. An offset of -3 with a gap of 0.4 gives 1.5; a gap of 1 gives 2. It can
        // raise the corner's set-back distance but not lower it, and does so before S's geometry
        // is calculated.
        if (offset && offset->IsKindOf(kOffsetSurfaceType))
            d = std::fabs(0.5 * static_cast<GkOffsetSurface*>(offset)->GetOffsetDistance());
        if (2.0 * hits.gap > d)
            d = 2.0 * hits.gap;
        if (100.0 * tol > d)
            d = 100.0 * tol;
        if (d > m_dSetBackDist)
            m_dSetBackDist = d;
        GKFC_CHECK(s->CalcCornerVertGeom());
    }

    GkFilletEdge* side = nullptr;
    GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, q, r, side, this));
    side->SetFilletEdgeType(GK_FE_FILLET_X_SIDE_FACE);
    side->SetOriginalFace(face);
    my_primary(side)->SetFilletGeom(farGeom);
    m_aFilletEdges.Add(side);

    // The face beyond the third edge must reach the new set-back edges.
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (surface && surface->IsKindOf(kBSplineSurfaceType)) {
        GkBSplineSurface* extended = nullptr;
        status = static_cast<GkBSplineSurface*>(surface)->CreateExtendedSurface(*m_pContext, 10.0 * hits.gap,
                                                                               GK_CONTINUITY_TANGENT_DIRECTION,
                                                                               extended);
        // The extended surface is only an intermediate and goes with this guard at the end of the
        // block. What the corner is given for the face is the separate copy, and the face keeps
        // its own surface.
        GkObjDelete extendedGuard(extended);
        if (status == 1000 && !extended)
            status = 1006;
        GKFC_CHECK(status);
        GkSurface* copy = nullptr;
        status = extended->CopyAndAddAnalytics(*m_pContext, copy);
        if (status == 1000 && !copy)
            status = 1006;
        GKFC_CHECK(status);
        AddExtendedOriginalSurface(face, copy);
    } else if (surface && surface->IsKindOf(kOffsetSurfaceType)) {
        // An offset surface is not copied: the flag is set on the face's own surface, so it holds
        // for other users of that surface too.
        static_cast<GkOffsetSurface*>(surface)->SetAllowExtension(1);
    } else {
        GKFC_FAIL(1006);
    }

    // Together with the edge from Q to R, these two close the triangle Q, R, S. Without S the edge
    // from Q to R stands alone.
    if (s) {
        GkFilletEdge* topo = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, r, s, topo, this));
        topo->SetFilletEdgeType(GK_FE_TOPO_EDGE_ON_SIDE_FACE);
        topo->SetOriginalFace(face);
        // The executive now holds this edge too, so it must be told before the edge is destroyed,
        // as my_drop_edge and SqueezeEdge do.
        if (m_pExecutive)
            m_pExecutive->AddTopoEdges(topo);
        GkFilletEdge* extension = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, s, q, extension, this));
        extension->SetFilletEdgeType(GK_FE_RAIL_EXTENSION);
        extension->SetOriginalFace(face);
        my_primary(extension)->SetFilletGeom(nearGeom);
        m_aFilletEdges.Add(topo);
        m_aFilletEdges.Add(extension);
    }
    // With the flag cleared, InsertIntersectionTopology no longer registers the patches against
    // the faces round the filleted vertex.
    m_bBlending = 0;
    m_bTopologyAdjusted = 1;
    return 1000;
}

// Collapses an edge into one of its end vertices. Rails that ended at the vanishing vertex are
// moved to the kept one, while its other edges, the given one among them, are destroyed.
long GkFillet3x2Corner::SqueezeEdge(GkFilletEdge* edge)
{
    if (!edge)
        GKFC_FAIL(1006);
    GkFilletVertex* v = static_cast<GkFilletVertex*>(edge->GetVertex());
    GkFilletVertex* w = static_cast<GkFilletVertex*>(edge->GetOtherVertex(v));
    if (!v || !w)
        GKFC_FAIL(1006);
    // The vertex where the rails hit the model edge goes; fillet vertices
    // have no status 8, their type says what they are.
    GkFilletVertex* gone = w->GetFilletVertexType() == GK_FV_RAIL_X_EDGEUSE ? w : v;
    GkFilletVertex* kept = gone == w ? v : w;
    // If both ends are rail hits, w goes. If neither is, nothing has been changed yet and the call
    // fails with 1001.
    if (gone->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE)
        GKFC_FAIL(1001);
    // The uses are gathered in a separate list first, because moving a rail use takes it out of
    // the vertex during the walk.
    GkTA<GkVertexuse*> uses(*m_pContext);
    gone->GetVertexuses(uses);
    // Edges go only once every use is looked at: one edge may have both ends here.
    GkTA<GkFilletEdge*> doomed(*m_pContext);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* use = uses[i]->GetEdgeuse();
        GkFilletEdge* other = use ? static_cast<GkFilletEdge*>(use->GetEdge()) : nullptr;
        if (!other)
            continue;
        if (other->GetFilletEdgeType() == GK_FE_RAIL) {
            GKFC_CHECK(my_move_use(gone, kept, uses[i]));
            continue;
        }
        unsigned long index = 0;
        if (!m_aFilletEdges.FindElement(other, index))
            GKFC_FAIL(1001);
        // The place is blanked, not removed, so the other edges keep their indices. Code that
        // walks the list afterwards has to expect null entries; the same goes for the vertex list
        // below.
        m_aFilletEdges[index] = nullptr;
        doomed.AddUnique(other);
    }
    for (unsigned long i = 0; i < doomed.GetSize(); ++i) {
        if (m_pExecutive)
            m_pExecutive->RemoveTopoEdge(doomed[i]);
        delete doomed[i];
    }
    unsigned long index = 0;
    if (!m_aFilletVertices.FindElement(gone, index))
        GKFC_FAIL(1001);
    m_aFilletVertices[index] = nullptr;
    // The vertex goes last, after its rail uses have moved and its other edges have been
    // destroyed.
    delete gone;
    return 1000;
}

// ---- four-by-two adjustment -------------------------------------------------------------------

long GkFillet4x2Corner::AdjustTopology()
{
    // Only a blending corner with a single edge is handled here, as a pair of vertices whose rail
    // ends may lie apart. The other cases go to the three-by-two code.
    if (m_aFilletEdges.GetSize() != 1 || !m_bBlending) {
        GKFC_CHECK(GkFillet3x2Corner::AdjustTopology());
        return 1000;
    }
    if (m_aFilletVertices.GetSize() < 2)
        GKFC_FAIL(1001);
    GkFilletVertex* ends[2] = {m_aFilletVertices[0], m_aFilletVertices[1]};
    for (int k = 0; k < 2; ++k)
        if (!ends[k] || ends[k]->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE || !ends[k]->IsProcessed())
            GKFC_FAIL(1001);
    // The list is emptied and built up again by the two passes; e0 returns to it when a pass finds
    // the rail ends together.
    GkFilletEdge* e0 = m_aFilletEdges[0];
    m_aFilletEdges.ReSet();
    GkTA<GkFilletGeom*> geoms(*m_pContext);
    ends[0]->GetFilletGeoms(geoms);
    if (geoms.GetSize() != 2)
        GKFC_FAIL(1001);
    if (!m_pPseudoBrep)
        GKFC_FAIL(1006);
    GkFilletGeom* current = geoms[0];
    GkFilletGeom* other = geoms[1];
    double const tol = m_dApproximationTol;
    int split = 0;
    // One pass for each of the two fillets. Both branches swap current and other at their end, so
    // the second pass looks at the other fillet.
    for (int pass = 0; pass < 2; ++pass) {
        GkFilletVertexuse* vuA = static_cast<GkFilletVertexuse*>(ends[0]->GetVUAtRailEnd(current, nullptr));
        GkFilletVertexuse* vuB = static_cast<GkFilletVertexuse*>(ends[1]->GetVUAtRailEnd(current, nullptr));
        GkFilletSolver* solver = current->GetFilletSolver();
        // The solver's surface must be an offset surface, because the contact points are evaluated
        // on its base and not on the offset itself.
        GkSurface* offset = solver ? solver->GetSurface(0) : nullptr;
        GkSurface* base = offset && offset->IsKindOf(kOffsetSurfaceType)
                              ? static_cast<GkOffsetSurface*>(offset)->GetBaseSurface()
                              : nullptr;
        if (!vuA || !vuB || !base)
            GKFC_FAIL(1006);
        GkVector2d const uvA = vuA->GetTsectPnt()->m_vUV[0][0];
        GkVector2d const uvB = vuB->GetTsectPnt()->m_vUV[0][0];
        GkVector3d pa, pb;
        GKFC_CHECK(base->EvaluatePoint(uvA, pa));
        GKFC_CHECK(base->EvaluatePoint(uvB, pb));
        // At a tolerance of 0.001, rail ends closer than 0.1 count as together. If this holds in
        // both passes, the first one has already put e0 back, so the corner returns with its old
        // edge and vertices.
        if ((pa - pb).Length() < 100.0 * tol) {
            if (pass == 1 && !split)
                return 1000;
            m_aFilletEdges.Add(e0);
            GkFilletGeom* swap = current;
            current = other;
            other = swap;
            continue;
        }

        // The rail ends lie apart along the model edge: split them.
        GkEdgeuse* eu0 = solver->GetEdgeuse(0);
        GkEdge* modelEdge = eu0 ? eu0->GetEdge() : nullptr;
        GkCurve* modelCurve = modelEdge ? modelEdge->GetCurve() : nullptr;
        if (!modelCurve)
            GKFC_FAIL(1006);
        // Only a B-spline edge curve can be extended past its ends.
        if (!modelCurve->IsKindOf(kBSplineCurveType))
            GKFC_FAIL(1001);
        // The range grows by a quarter of its length, so 0 to 4 becomes -1 to 5. This leaves room
        // for contact points that project past the ends of the model edge.
        GkExtent1d interval = modelEdge->GetInterval();
        interval.ExpandAbsolute(0.25 * interval.GetLength());
        GkBSplineCurve const* curve = static_cast<GkBSplineCurve*>(modelCurve);
        GkBSplineCurve* longer[2] = {nullptr, nullptr};
        // The guards stand outside the two blocks so that the extended curves live until the point
        // solves are done. The second extension starts from the first one's result, and curve then
        // points to the latest.
        GkObjDelete guard0(nullptr), guard1(nullptr);
        if (interval.GetMin() < curve->GetNaturalInterval().GetMin()) {
            GKFC_CHECK(curve->CreateExtendedCurve(*m_pContext, interval.GetMin(), GK_CONTINUITY_TANGENT_DIRECTION,
                                                   longer[0], 1));
            guard0.SetObj(longer[0]);
            if (!longer[0])
                GKFC_FAIL(1006);
            curve = longer[0];
        }
        if (interval.GetMax() > curve->GetNaturalInterval().GetMax()) {
            GKFC_CHECK(curve->CreateExtendedCurve(*m_pContext, interval.GetMax(), GK_CONTINUITY_TANGENT_DIRECTION,
                                                   longer[1], 1));
            guard1.SetObj(longer[1]);
            if (!longer[1])
                GKFC_FAIL(1006);
            curve = longer[1];
        }
        double tParam[2] = {0.0, 0.0};
        GkVector3d const* targets[2] = {&pa, &pb};
        for (int k = 0; k < 2; ++k) {
            GkSolution storage[8];
            GkSolutionArray solutions(8, storage);
            GKFC_CHECK(curve->GlobalPointSolve(interval, 3, *targets[k], tol, nullptr, nullptr, 0, solutions));
            // No solution or several would leave the end's place along the edge unclear, so the
            // corner is given up with 1001.
            if (solutions.GetSize() != 1)
                GKFC_FAIL(1001);
            tParam[k] = solutions[0].m_sStart.m_dParameters[0];
        }
        double const middle = interval.Evaluate(0.5);
        GkFilletVertex* x = ends[0];
        GkFilletVertex* y = ends[1];
        GkFilletVertexuse* xUse = vuA;
        GkFilletVertexuse* yUse = vuB;
        // The end farther from the middle becomes x and gives its rail use to N. With a middle of
        // 2 and parameters 1.5 and 4, the distances are 0.5 and 2, so x is ends[1]. Equal
        // distances keep ends[0].
        if (std::fabs(tParam[0] - middle) < std::fabs(tParam[1] - middle)) {
            x = ends[1];
            y = ends[0];
            xUse = vuB;
            yUse = vuA;
        }
        GkFilletVertex* nv = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
        if (!nv)
            GKFC_FAIL(1006);
        // Says which of the solver's two supports N lies on. It must match the face chosen below,
        // because it also picks the UV pair read from y's use.
        unsigned long k = 0;
        GkFace* face = eu0->GetFace();
        GkObject* object = x->GetPointClassObject();
        GkEdgeuse* onEdgeuse = object && object->IsKindOf(GK_TYPE_EDGEUSE) ? static_cast<GkEdgeuse*>(object) : nullptr;
        GkFace* onFace = onEdgeuse ? onEdgeuse->GetFace() : nullptr;
        GkFace* radialFace = onEdgeuse && onEdgeuse->GetRadial() ? onEdgeuse->GetRadial()->GetFace() : nullptr;
        // N has to lie on a face next to the model edge that x sits on. If the first support's
        // face is on neither side of that edge, the second support is taken.
        if (face != onFace && face != radialFace) {
            GkEdgeuse* eu1 = solver->GetEdgeuse(1);
            face = eu1 ? eu1->GetFace() : nullptr;
            k = 1;
        }
        nv->SetPointClass(GK_POINT_ON_FACE, face);
        nv->SetFilletVertexType(GK_FV_MATE);
        // N and y point to each other as mates, since N is the counterpart of y's rail end on the
        // chosen face. Both links are needed to find either one from the other.
        nv->SetMate(0, y);
        y->SetMate(0, nv);
        GKFC_CHECK(my_move_use(x, nv, xUse));
        // The new edges lead from ends[1] through N to ends[0]. The one that touches y is a
        // cross-section of the current fillet, and the one that touches x is a rail on the face.
        GkFilletEdge* first = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, ends[1], nv, first, this));
        m_aFilletEdges.Add(first);
        GkFilletEdge* second = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, nv, ends[0], second, this));
        m_aFilletEdges.Add(second);
        GkFilletEdge* toY = y == ends[1] ? first : second;
        GkFilletEdge* toX = toY == first ? second : first;
        toY->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        my_primary(toY)->SetFilletGeom(current);
        toX->SetFilletEdgeType(GK_FE_BLENDING_RAIL);
        toX->SetOriginalFace(face);
        // N takes its position from y's contact, not from x: the UV of y's rail end on the face is
        // evaluated to give N's point.
        GkVector2d const uv = yUse->GetTsectPnt()->m_vUV[k][0];
        nv->SetOriginalUV(uv);
        GkVector3d point;
        GKFC_CHECK(my_evaluate_mate(face, uv, point));
        nv->SetPoint(point);
        nv->SetStatus(GK_FS_PROCESSED);
        // Swapping the ends lets a second split run back the other way. If the first pass made E1,
        // N0, E0, the second makes E0, N1, E1, and the four edges close into one loop.
        GkFilletVertex* swapV = ends[0];
        ends[0] = ends[1];
        ends[1] = swapV;
        GkFilletGeom* swapG = current;
        current = other;
        other = swapG;
        split = 1;
    }
    // The vertex list is rebuilt from the edges' start vertices, so that with no null edges vertex
    // i starts edge i. After two splits it holds four vertices, the two old ones and the two new
    // ones in turn.
    m_aFilletVertices.ReSet();
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i)
        if (m_aFilletEdges[i])
            m_aFilletVertices.Add(static_cast<GkFilletVertex*>(m_aFilletEdges[i]->GetStartVertex()));
    return 1000;
}
