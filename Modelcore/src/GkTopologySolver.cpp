#include "GkTopologySolver.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkBrepOps.h"
#include "GkLoopuseInternal.h"
#include "GkLine.h"
#include "GkLineBoxInternal.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEndTouchesKnown.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkExtentInternal.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkTopology.h"
#include "GkMapPtrToPtr.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkRayBoxInternal.h"
#include "GkShape.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "GkSurfOfRevolution.h"
#include "GkTorusLineInternal.h"
#include "GkPolynomial.h"
#include "GkSolutionArray.h"
#include "GkSolutionRoomInternal.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkTrimSrfCache.h"
#include "GkVector2d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if GK_TOPOSOLVER_CHECK_HELD_ENDS || GK_TOPOSOLVER_CHECK_HALVINGS
#include <cstdio>
#include <cstdlib>
#endif
#include <new>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

#define GKTS_FAIL(status)                                                                                          \
    do {                                                                                                           \
        long const gkts_failed = (status);                                                                         \
        GK_REPORT(gkts_failed);                                                                                    \
        return gkts_failed;                                                                                        \
    } while (0)

#define GKTS_TRY(call)                                                                                             \
    do {                                                                                                           \
        long const gkts_status = (call);                                                                           \
        if (gkts_status != 1000)                                                                                   \
            GKTS_FAIL(gkts_status);                                                                                \
    } while (0)

unsigned short const* my_err_text()
{
    return reinterpret_cast<unsigned short const*>("ERR");
}

unsigned long const kLocalRoom = 10;

// The edges that lie on a curve: its owner edge, or every member of an
// owning composite edge.
void my_edges_of_curve(GkObject const* curve, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    if (curve && !edges.GetContext())
        edges.SetContext(curve->GetContext());
    GkObject* owner = curve ? static_cast<GkCurve const*>(curve)->GetOwner() : nullptr;
    if (!owner)
        return;
    if (owner->IsKindOf(GK_TYPE_CEDGE))
        static_cast<GkCEdge*>(owner)->GetEdges(edges);
    else if (owner->IsKindOf(GK_TYPE_EDGE))
        edges.Add(static_cast<GkEdge*>(owner));
}

// The faces that lie on a surface: its owner face, or every member of an
// owning composite face.
void my_faces_of_surface(GkObject const* surface, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    if (surface && !faces.GetContext())
        faces.SetContext(surface->GetContext());
    GkObject* owner = surface ? static_cast<GkSurface const*>(surface)->GetOwner() : nullptr;
    if (!owner)
        return;
    if (gktopo_IsCompositeFace(owner))
        static_cast<GkCFace*>(owner)->GetFaces(faces);
    else if (owner->IsKindOf(GK_TYPE_FACE))
        faces.Add(static_cast<GkFace*>(owner));
}

// Runs one solve per edge lying on the curve operand (only the edges the
// topology filter lets through, when asked); the first failure ends the loop.
template <class Solve> long my_over_edges_of(GkObject* curve, GkTopologySolver const* filter, Solve solve)
{
    // A curve mostly lies on one edge, its owner: that one is solved without
    // a list, as my_edges_of_curve would list it alone.
    GkObject* owner = curve ? static_cast<GkCurve const*>(curve)->GetOwner() : nullptr;
    if (!owner)
        return 1000;
    if (!owner->IsKindOf(GK_TYPE_CEDGE)) {
        if (!owner->IsKindOf(GK_TYPE_EDGE))
            return 1000;
        GkEdge* edge = static_cast<GkEdge*>(owner);
        if (filter && !filter->SolveForThisTopology(edge))
            return 1000;
        long const status = solve(edge);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        return 1000;
    }
    GkEdge* room[4];
    GkTA<GkEdge*> edges(4, room, 0);
    my_edges_of_curve(curve, edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (filter && !filter->SolveForThisTopology(edges[i]))
            continue;
        long const status = solve(edges[i]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

int my_in_edit(GkFace const* face)
{
    GkBrep const* brep = face->GetBrep();
    return brep && brep->GetEditInProgress();
}

// Reports an operand of the wrong kind (or none); 1 when it may be used.
int my_operand_is(GkObject const* object, long kind)
{
    int const ok = object && object->IsKindOf(kind);
    GK_ASSERT(ok);
    return ok;
}

void my_scale_values(GkSolution& solution, double c)
{
    solution.m_sStart.m_dValue *= c;
    solution.m_sEnd.m_dValue *= c;
}

// The side of the face uv lies on, read from the face's trimmed-surface cache
// by parity: a ray from uv along u, toward the nearer end of the domain, is
// followed leaf by leaf up to the first leaf the cache knows to lie wholly
// inside or outside the face, and every straight trim it crosses on the way
// flips that answer. A trim that crosses
// the stretch passes through a leaf of it, where it is implanted. Over a face
// with many holes this costs a few line crossings per leaf, where a ray in the
// face's parameters intersects every trim curve along its way. 1 decided; 0
// when the face's own classification has to decide: a trim not straight, the
// ray near a vertex or along a trim, the point near a trim, a leaf not known,
// the ray out of the domain before it reached a leaf known.
int my_parity_in_face(GkTrimSrfCache& cache, GkVector2d const& uv, int& inside)
{
    GkTree* tree = cache.GetTree();
    GkTreeNode const* top = tree ? tree->GetTopNode() : nullptr;
    GkPatchNodeData const* whole = top ? static_cast<GkPatchNodeData const*>(top->m_pObject) : nullptr;
    if (!whole)
        return 0;
    GkVector2d const size = cache.GetUVDomain().GetSize();
    double const margin = 1e-5 * (size.x + 1.0 + size.y);
    // +1 along +u, -1 along -u; a box is taken open on the side the ray
    // leaves it by, so that the leaf after a border is found.
    double const sense = whole->m_sUVBox.m_vMax.x - uv.x <= uv.x - whole->m_sUVBox.m_vMin.x ? 1.0 : -1.0;
    auto holds = [sense](GkTreeNode const* node, double x, double y) {
        GkPatchNodeData const* record = node ? static_cast<GkPatchNodeData const*>(node->m_pObject) : nullptr;
        if (!record)
            return false;
        GkExtent2d const& box = record->m_sUVBox;
        bool const across = sense > 0.0 ? box.m_vMin.x <= x && x < box.m_vMax.x : box.m_vMin.x < x && x <= box.m_vMax.x;
        return across && box.m_vMin.y <= y && y <= box.m_vMax.y;
    };
    // The crossings ahead of the point, by trim; a trim met in two leaves counts once.
    std::vector<std::pair<GkEdgeuse const*, double>> crossings;
    auto decide = [&](int in, double x) {
        std::sort(crossings.begin(), crossings.end());
        unsigned long flips = 0;
        for (std::size_t i = 0; i < crossings.size(); ++i)
            if ((i == 0 || crossings[i].first != crossings[i - 1].first) && sense * (x - crossings[i].second) >= 0.0)
                ++flips;
        inside = (in != 0) != (flips % 2 == 1) ? 1 : 0;
        return 1;
    };
    double x = uv.x;
    for (int step = 0; step < 4096; ++step) {
        GkTreeNode const* leaf = top;
        // Out of the domain the parity says nothing: a loop that runs into a
        // degenerate side of its surface (a pole) leaves that side open in
        // (u, v), and a ray along a trim band to that side crosses no trim
        // at all although the face goes on up to the pole.
        if (!holds(leaf, x, uv.y))
            return 0;
        while (leaf->m_pChild1) {
            if (holds(leaf->m_pChild1, x, uv.y))
                leaf = leaf->m_pChild1;
            else if (holds(leaf->m_pChild2, x, uv.y))
                leaf = leaf->m_pChild2;
            else
                return 0;
        }
        GkPatchNodeData const* record = static_cast<GkPatchNodeData const*>(leaf->m_pObject);
        GkExtent2d const& box = record->m_sUVBox;
        if (step == 0 && (uv.x - box.m_vMin.x <= margin || box.m_vMax.x - uv.x <= margin ||
                          uv.y - box.m_vMin.y <= margin || box.m_vMax.y - uv.y <= margin))
            return 0;
        if (record->m_eClass == GK_NODE_INSIDE || record->m_eClass == GK_NODE_OUTSIDE)
            return decide(record->m_eClass == GK_NODE_INSIDE, x);
        if (record->m_eClass != GK_NODE_ON_TRIM)
            return 0;
        for (GkVertexList const* v = record->m_sVertexList.GetFirstNode(); v; v = v->m_pNext)
            if (gkos_Fabs(v->m_sUV.y - uv.y) <= v->m_sUVTolerance.y + margin && sense * (v->m_sUV.x - uv.x) >= -margin)
                return 0;
        for (GkCurveList const* c = record->m_sCurveList.GetFirstNode(); c; c = c->m_pNext) {
            GkEdgeuse const* use = static_cast<GkEdgeuse const*>(c->m_pTrim);
            if (!use || (c->m_lValue != 1 && c->m_lValue != 2))
                return 0;
            GkBSplineCurve const* trim = use->GetUVTrimCurve();
            GkVector3d a, b;
            if (!trim || trim->GetEnds(a, b, nullptr, nullptr) != 1000)
                return 0;
            if (step == 0) {
                // A trim passing near the point passes through its leaf.
                GkVector2d const span(b.x - a.x, b.y - a.y);
                GkVector2d const d(uv.x - a.x, uv.y - a.y);
                double const l2 = span.LengthSquared();
                double f = l2 > 0.0 ? (d.x * span.x + d.y * span.y) / l2 : 0.0;
                f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
                if ((d - f * span).Length() <= margin)
                    return 0;
            }
            double const lo = a.y < b.y ? a.y : b.y;
            double const hi = a.y < b.y ? b.y : a.y;
            if (uv.y < lo - margin || uv.y > hi + margin)
                continue;
            if (uv.y < lo + margin || uv.y > hi - margin) {
                // Near an end, or along a trim: only a trim wholly behind the point is clear.
                double const ahead = sense > 0.0 ? (a.x > b.x ? a.x : b.x) : -(a.x < b.x ? a.x : b.x);
                if (ahead < sense * uv.x - margin)
                    continue;
                return 0;
            }
            double const at = a.x + (uv.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (gkos_Fabs(at - uv.x) <= margin)
                return 0;
            if (sense * (at - uv.x) > 0.0)
                crossings.emplace_back(use, at);
        }
        x = sense > 0.0 ? box.m_vMax.x : box.m_vMin.x;
    }
    return 0;
}

// Which side of the domain a trim runs along, the face on its left: 1 up
// the u maximum, 2 back along the v maximum, 3 down the u minimum, 4 along
// the v minimum; 0 for any other trim.
int my_trim_side(GkEdgeuse* use, GkExtent2d const& domain, double slack)
{
    GkBSplineCurve const* trim = use->GetUVTrimCurvePointer();
    if (!trim)
        return 0;
    GkExtent3d box;
    if (trim->CalculateBoundingBox(trim->GetNaturalInterval(), &box, nullptr) != 1000)
        return 0;
    GkVector3d start, end;
    if (use->NormalizedEvaluate(0.0, 1, start, nullptr) != 1000 || use->NormalizedEvaluate(1.0, 1, end, nullptr) != 1000)
        return 0;
    auto near = [slack](double a, double b) { return gkos_Fabs(a - b) <= slack; };
    GkVector2d const lo = domain.m_vMin, hi = domain.m_vMax;
    if (box.GetMax().x - box.GetMin().x <= slack) {
        if (near(start.x, hi.x) && near(start.y, lo.y) && near(end.y, hi.y))
            return 1;
        if (near(start.x, lo.x) && near(start.y, hi.y) && near(end.y, lo.y))
            return 3;
    }
    if (box.GetMax().y - box.GetMin().y <= slack) {
        if (near(start.y, hi.y) && near(start.x, hi.x) && near(end.x, lo.x))
            return 2;
        if (near(start.y, lo.y) && near(start.x, lo.x) && near(end.x, hi.x))
            return 4;
    }
    return 0;
}

// Whether a face is its whole surface: one loop running round the whole
// domain, the face on its left. Either a seam used both ways, up the
// domain's u maximum and down its u minimum, with both v ends collapsed to
// poles (a full sphere, say), or two seams each used both ways along all
// four sides of the domain (a full torus). Such a face keeps every point of
// its domain, so a ray's hit on it needs no classification, nor the
// trimmed-surface cache that would be built for one. Only trims already made
// are read.
int my_face_is_whole_surface(GkFace const* face, GkSurface const* surface)
{
    if (gktopo_IsCompositeFace(face))
        return 0;
    GkExtent2d const domain = face->GetUVDomain();
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    GkVector2d const size = natural.GetSize();
    double const slack = 1e-9 * (size.x + size.y);
    if (!(size.x > 0.0 && size.y > 0.0) || gkos_Fabs(domain.m_vMin.x - natural.m_vMin.x) > slack ||
        gkos_Fabs(domain.m_vMin.y - natural.m_vMin.y) > slack ||
        gkos_Fabs(domain.m_vMax.x - natural.m_vMax.x) > slack ||
        gkos_Fabs(domain.m_vMax.y - natural.m_vMax.y) > slack)
        return 0;
    GkContext const& context = *face->GetContext();
    GkTA<GkLoopuse*> loops(context);
    face->GetUpwardLoopuses(loops);
    if (loops.GetSize() != 1 || !loops[0] || loops[0]->IsVertexLoopuse())
        return 0;
    GkTA<GkEdgeuse*> ring(context);
    loops[0]->GetEdgeuses(ring);
    unsigned long const count = ring.GetSize();
    if (count != 2 && count != 4)
        return 0;
    int sides[5] = {0, 0, 0, 0, 0};
    for (unsigned long i = 0; i < count; ++i) {
        if (!ring[i] || ring[i]->GetEdge() == nullptr)
            return 0;
        // Each seam is used both ways, once on either side of the domain.
        int uses = 0;
        for (unsigned long j = 0; j < count; ++j)
            uses += ring[j] && ring[j]->GetEdge() == ring[i]->GetEdge();
        if (uses != 2)
            return 0;
        ++sides[my_trim_side(ring[i], domain, slack)];
    }
    if (sides[0] != 0 || sides[1] != 1 || sides[3] != 1)
        return 0;
    if (count == 4)
        return sides[2] == 1 && sides[4] == 1;
    double const u = 0.5 * (domain.m_vMin.x + domain.m_vMax.x);
    GkSurfParamType bottom = GK_SURF_PARAM_V, top = GK_SURF_PARAM_V;
    return surface->IsSingularity(GkVector2d(u, domain.m_vMin.y), bottom) == 1 && bottom == GK_SURF_PARAM_U &&
           surface->IsSingularity(GkVector2d(u, domain.m_vMax.y), top) == 1 && top == GK_SURF_PARAM_U;
}

// Whether a face keeps a point of its surface: on the face itself, its
// boundary included. The surface solvers test a face's trims only through a
// trimmed-surface cache, which not every face has built; the classification
// is the test that always holds. A failing classification is retried with a
// wider tolerance and then counts as outside.
int my_face_keeps(GkFace const* face, GkVector2d const& uv, GkVector3d const& point, double tolerance)
{
    GkPointClass where;
    // A face that owns its surface is tested at the hit's (u, v) through its
    // trimmed-surface cache, made on this first demand, as the cache's own
    // trim test does: the cost then follows the cache's tree, not the number
    // of the face's edges.
    GkSurface const* surface = face->GetSurfacePointer();
    if (surface && surface->GetOwner() == static_cast<GkObject const*>(face)) {
        GkExtent2d const domain = face->GetUVDomain();
        if (domain.ContainsPoint2d(uv, 1e-12 * (1.0 + domain.GetSize().x + domain.GetSize().y)) &&
            my_face_is_whole_surface(face, surface))
            return 1;
        GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface);
        if (made && made->IsKindOf(16300)) {
            GkTrimSrfCache* trimmed = static_cast<GkTrimSrfCache*>(made);
            if (trimmed->m_pTree && trimmed->m_bTrimsImplanted && trimmed->m_bContainmentMarked &&
                !trimmed->m_bStale) {
                GkCacheCheckOutIn hold(trimmed);
                int inside = 0;
                if (my_parity_in_face(*trimmed, uv, inside))
                    return inside;
            }
        }
        if (face->PointClassify(uv, 0, 1, where) == 1000) {
            long const code = where.GetPointClass();
            return code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE || code == GK_POINT_ON_VERTEX;
        }
    }
    if (face->Point3DClassify(point, tolerance, 1, where) != 1000 &&
        face->Point3DClassify(point, 100.0 * tolerance, 1, where) != 1000)
        return 0;
    long const code = where.GetPointClass();
    return code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE || code == GK_POINT_ON_VERTEX;
}

// The (u, v) of a point on a sphere or a torus, within the tolerance: a local solve
// from the nearest point of a coarse grid over the domain (the net's
// parameters are not the angles). A point just across the seam from the
// nearest grid point runs into the domain's side, so the start on the
// other side of the seam is tried as well. 1001 when neither lands.
long my_closed_surface_point_uv(GkSurface const& sphere, GkExtent2d const& domain, GkVector3d const& p,
                                double tolerance, GkVector2d& uv, double& gap, int bothSeams = 0)
{
    GkVector2d start = domain.Evaluate(0.5, 0.5);
    double nearest = -1.0;
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            GkVector2d const at = domain.Evaluate(i / 8.0, j / 8.0);
            GkVector3d q;
            if (sphere.EvaluatePoint(at, q) != 1000)
                return 1001;
            double const d = (q - p).LengthSquared();
            if (nearest < 0.0 || d < nearest) {
                nearest = d;
                start = at;
            }
        }
    }
    // A torus has a seam in v as well: the starts across either seam and
    // across both are tried there.
    GkVector2d starts[4] = {start, start, start, start};
    int tries = 1;
    int const onX = start.x == domain.m_vMin.x || start.x == domain.m_vMax.x;
    int const onY = bothSeams && (start.y == domain.m_vMin.y || start.y == domain.m_vMax.y);
    double const acrossX = start.x == domain.m_vMin.x ? domain.m_vMax.x : domain.m_vMin.x;
    double const acrossY = start.y == domain.m_vMin.y ? domain.m_vMax.y : domain.m_vMin.y;
    if (onX)
        starts[tries++].x = acrossX;
    if (onY)
        starts[tries++].y = acrossY;
    if (onX && onY) {
        starts[tries].x = acrossX;
        starts[tries++].y = acrossY;
    }
    for (int k = 0; k < tries; ++k) {
        int solved = 0;
        GkSolution foot;
        if (sphere.LocalPointSolve(domain, GK_SOLVE_MINIMUM_DISTANCE, p, starts[k], solved, foot) != 1000)
            return 1001;
        if (!solved)
            continue;
        uv = GkVector2d(foot.m_sStart.m_dParameters[0], foot.m_sStart.m_dParameters[1]);
        GkVector3d q;
        if (!domain.ContainsPoint2d(uv, 1e-12) || sphere.EvaluatePoint(uv, q) != 1000)
            return 1001;
        gap = (q - p).Length();
        if (gap <= tolerance)
            return 1000;
    }
    return 1001;
}

// Appends the hit at parameter t of a line, at p on the closed surface, with
// its (u, v) and the point's gap from the surface; 1001 when p cannot be
// placed on the surface within the tolerance.
long my_add_line_hit(GkSurface const& surface, GkExtent2d const& domain, GkVector3d const& p, double t,
                     double tolerance, int bothSeams, GkSolutionArray& hits)
{
    GkVector2d uv;
    double gap = 0.0;
    if (my_closed_surface_point_uv(surface, domain, p, tolerance, uv, gap, bothSeams) != 1000)
        return 1001;
    GkSolution hit;
    hit.m_lType = GK_ST_SINGLE_VALUE;
    hit.m_lNumParameters = 3;
    hit.m_sStart.m_dValue = gap;
    hit.m_sStart.m_dParameters[0] = t;
    hit.m_sStart.m_dParameters[1] = uv.x;
    hit.m_sStart.m_dParameters[2] = uv.y;
    hit.m_sEnd = hit.m_sStart;
    hits.Add(hit);
    return 1000;
}

// The hits of a ray or line on a sphere, in closed form: the one ray that
// places a shell against another would otherwise build the sphere's whole
// surface tree for two roots of a quadratic. Sorted along the line; with
// rayFlag only the hits ahead. Both are given, as the face's trims are not
// asked here: the caller keeps the first the face keeps. Answers 1001
// (the general solve decides) where the closed form is not sure: a line
// grazing the sphere within ten tolerances, or a hit whose parameters do
// not come back inside the domain.
long my_sphere_line_hits(GkSphere const& sphere, GkExtent2d const& domain, GkVector3d const& origin,
                         GkVector3d const& direction, int rayFlag, double tolerance, GkSolutionArray& hits)
{
    hits.ReSet();
    GkAxis2Placement frame;
    double radius = 0.0;
    if (sphere.GetCanonical(frame, radius) != 1000 || !(radius > 0.0))
        return 1001;
    double const dd = direction.LengthSquared();
    if (!(dd > 1e-24))
        return 1001;
    GkVector3d const centre = frame.GetOrigin();
    double const mid = (centre - origin).Dot(direction) / dd;
    double const miss = (origin + mid * direction - centre).Length();
    if (gkos_Fabs(miss - radius) <= 10.0 * tolerance + 1e-12 * radius)
        return 1001;
    if (miss > radius)
        return 1000;
    double const half = gkos_Sqrt((radius - miss) * (radius + miss) / dd);
    double const behind = -1e-12 * (1.0 + origin.GetMaxDimension());
    for (double const t : {mid - half, mid + half}) {
        if (rayFlag && t < behind)
            continue;
        if (my_add_line_hit(sphere, domain, origin + t * direction, t, tolerance, 0, hits) != 1000)
            return 1001;
    }
    return 1000;
}

// my_face_keeps tests that hit against the face with the very classification
// the trimmed-surface cache's trim test makes. The surface solve then runs
// with the cache's trims held off, so the hit is classified once instead of
// twice. A ray near the plane's direction keeps the trims on: its hits are
// stretches clipped by the trims.
int my_crosses_own_plane(GkFace const* face, GkSurface const* surface, GkVector3d const& direction)
{
    if (!surface->IsKindOf(GK_TYPE_PLANE) || surface->GetOwner() != static_cast<GkObject const*>(face))
        return 0;
    GkVector3d const normal = static_cast<GkPlane const*>(surface)->GetPosition()->GetZAxis();
    double const along = normal.Dot(direction);
    return gkos_Fabs(along) > 1e-3 * normal.Length() * direction.Length();
}

// The largest of a face's tolerance and those of its edges and vertices.
// A plain face's rings are read in place, edges first, then vertices, loop
// by loop as its edge and vertex lists would give them: an element met again
// cannot move a running maximum, so the lists' once-each marking is not
// needed. Other kinds of face give their own lists. met, when given, takes
// the vertices as they are read: every vertex of the face, one met again
// listed again, for a caller that asks only whether some vertex is near.
double BoundaryReach(GkFace const* face, GkTA<GkVertex*>* met = nullptr)
{
    double reach = face->GetTolerance();
    if (typeid(*face) != typeid(GkFace)) {
        GkEdge* edgeRoom[32];
        GkTA<GkEdge*> edges(32, edgeRoom, 0);
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            reach = std::max(reach, edges[i]->GetTolerance());
        GkVertex* vertexRoom[32];
        GkTA<GkVertex*> own(32, vertexRoom, 0);
        GkTA<GkVertex*>& vertices = met ? *met : own;
        face->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            reach = std::max(reach, vertices[i]->GetTolerance());
        return reach;
    }
    GkLoopuse* loopuseRoom[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseRoom, 0);
    face->GetUpwardLoopuses(loopuses);
    unsigned long const kSteps = 100000; // a broken ring's bound, as the lists have it
    // One walk of the rings: the edges are taken into the maximum as they
    // are met, the vertices listed as they are met and taken in after all
    // the edges, in that order, as a walk for each would take them.
    GkVertex* vertexRoom[32];
    GkTA<GkVertex*> own(32, vertexRoom, 0);
    GkTA<GkVertex*>& vertices = met ? *met : own;
    unsigned long const listed = vertices.GetSize();
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse const* use = loopuses[l];
        if (use->IsVertexLoopuse()) {
            GkVertexuse* vu = use->GetVertexuse();
            if (vu && vu->GetVertex())
                vertices.Add(vu->GetVertex());
            continue;
        }
        GkEdgeuse* const first = use->GetFirstEdgeuse();
        GkEdgeuse* e = first;
        for (unsigned long step = 0; e && step <= kSteps; ++step) {
            // Each getter once: they are plain reads.
            if (GkEdge* const edge = e->GetEdge())
                reach = std::max(reach, edge->GetTolerance());
            GkVertexuse* start = e->GetVertexuse();
            if (GkVertex* const vertex = start ? start->GetVertex() : nullptr)
                vertices.Add(vertex);
            e = e->GetCCWEdgeuse();
            if (e == first)
                break;
        }
    }
    for (unsigned long i = listed; i < vertices.GetSize(); ++i)
        reach = std::max(reach, vertices[i]->GetTolerance());
    return reach;
}

} // namespace

namespace {

// The rings of a plain face read once each, for its box: the vertex points
// go in as gkbrep_PlainFaceVertexBox takes them (ring by ring, each ring's
// start vertices at their first appearance in it), and the edges are listed
// as the edge walks would meet them, for boxing after all the points. Each
// ring's elements have their mark cleared over the ring before the first
// is met, as each of the two walks clears them. Only rings that walk
// without a word are read here: false (nothing reported, nothing but marks
// changed, the box left to be made again) at a loopuse without a first
// use, a use off its loop or without its start vertex use, a ring that
// does not close, or more edges than the room holds; the walks that report
// then make the box.
bool my_face_rings_once(GkTA<GkLoopuse*> const& loopuses, GkExtentBounds& points, GkEdge** edges,
                        unsigned long room, unsigned long& count)
{
    count = 0;
    unsigned long const ringRoom = 256;
    GkTopology* ring[2 * ringRoom];
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse const* use = loopuses[l];
        if (use->IsVertexLoopuse()) {
            GkVertexuse* vu = use->GetVertexuse();
            if (vu && vu->GetVertex())
                points.AddPoint(vu->GetVertex()->GetPoint());
            continue;
        }
        GkEdgeuse* const first = use->GetFirstEdgeuse();
        if (!first)
            return false;
        unsigned long steps = 0;
        for (GkEdgeuse* e = first;;) {
            if (steps == ringRoom)
                return false;
            GkVertexuse* start = e->GetVertexusePointer();
            if (!start || !e->IsLoopEdgeuse())
                return false;
            GkTopology* v = start->GetOwner();
            if (v)
                v->ClearFlag(kGkLoopuseListedBit);
            GkTopology* edge = e->GetOwner();
            if (edge)
                edge->ClearFlag(kGkLoopuseListedBit);
            ring[2 * steps] = v;
            ring[2 * steps + 1] = edge;
            ++steps;
            e = e->GetCCWEdgeusePointer();
            if (!e)
                return false;
            if (e == first)
                break;
        }
        for (unsigned long i = 0; i < steps; ++i) {
            GkTopology* v = ring[2 * i];
            if (v && !v->TestFlag(kGkLoopuseListedBit)) {
                v->SetFlag(kGkLoopuseListedBit);
                points.AddPoint(static_cast<GkVertex*>(v)->GetPoint());
            }
        }
        for (unsigned long i = 0; i < steps; ++i) {
            GkTopology* edge = ring[2 * i + 1];
            if (edge && !edge->TestFlag(kGkLoopuseListedBit)) {
                if (count == room)
                    return false;
                edge->SetFlag(kGkLoopuseListedBit);
                edges[count++] = static_cast<GkEdge*>(edge);
            }
        }
    }
    return true;
}

} // namespace

// GkFace::CalculateBoundingBox, bit for bit. A plain face boxed by its
// boundary reads its rings in place, vertex points loop by loop and then
// edge boxes loop by loop, each ring's elements once, as the face's vertex
// and edge lists give them; on a face with many holes the lists were most
// of the cost. A failure is reported once, with the face's code, from here.
long gksolve_FaceBox(GkFace const* face, GkExtent3d& box)
{
    if (typeid(*face) != typeid(GkFace) || !face->GetSurface() || !gkface_BoxedByBoundary(face))
        return face->CalculateBoundingBox(box);
    GkLoopuse* loopuseRoom[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseRoom, 0);
    GkExtent3d result;
    long status = 1000;
    auto boxEdge = [&](GkEdge* edge) {
        GkCurve* curve = edge->GetCurve();
        if (!curve) {
            status = 1006;
            return false;
        }
        GkExtent3d edgeBox;
        status = curve->CalculateBoundingBox(edge->GetInterval(), &edgeBox, nullptr);
        if (status != 1000)
            return false;
        result.Union(edgeBox, result);
        return true;
    };
    // A plain face's few short rings are read once, for both their points
    // and their edges; the box is the two walks' to the bit.
    face->GkFace::GetUpwardLoopuses(loopuses);
    unsigned long const edgeRoom = 1024;
    GkEdge* edges[edgeRoom];
    unsigned long edgeCount = 0;
    GkExtentBounds bounds(result);
    bounds.Apart();
    if (my_face_rings_once(loopuses, bounds, edges, edgeRoom, edgeCount)) {
        // A line's box is made in place, as its measuring makes it: most
        // edges are straight, and each paid a call and a box in memory.
        for (unsigned long k = 0; k < edgeCount; ++k) {
            GkEdge* const edge = edges[k];
            GkCurve* const curve = edge->GetCurve();
            if (!curve) {
                status = 1006;
                break;
            }
            if (&typeid(*curve) == &typeid(GkLine)) {
                bounds.Unite(gkline_Box(static_cast<GkLine const&>(*curve), edge->GetInterval()));
                bounds.Apart();
                continue;
            }
            GkExtent3d edgeBox;
            status = curve->CalculateBoundingBox(edge->GetInterval(), &edgeBox, nullptr);
            if (status != 1000)
                break;
            bounds.Unite(edgeBox);
            bounds.Apart();
        }
        bounds.Store(result);
    } else {
        // gkbrep_PlainFaceVertexBox on the loopuses had, then the edge walks.
        result = GkExtent3d();
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            GkLoopuse const* use = loopuses[l];
            if (use->IsVertexLoopuse()) {
                GkVertexuse* vu = use->GetVertexuse();
                if (vu && vu->GetVertex())
                    result.AddPoint3d(vu->GetVertex()->GetPoint());
                continue;
            }
            gkloopuse_RingOnce(use->GetFirstEdgeuse(), &gkloopuse_StartVertexOf, [&](GkTopology* vertex) {
                result.AddPoint3d(static_cast<GkVertex*>(vertex)->GetPoint());
                return true;
            });
        }
        for (unsigned long l = 0; l < loopuses.GetSize() && status == 1000; ++l) {
            GkLoopuse const* use = loopuses[l];
            if (use->IsVertexLoopuse())
                continue;
            gkloopuse_RingOnce(use->GetFirstEdgeuse(), &gkloopuse_EdgeOf, [&](GkTopology* element) {
                return boxEdge(static_cast<GkEdge*>(element));
            });
        }
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    box = result;
    return 1000;
}

namespace {

// gksolve_FaceBox of one face, made at the first asking and handed out again while
// the same face is asked: the tests a curve makes of one face each want it,
// and on a face with many holes it is the dearest part of them. Only a box
// that was had is kept; a failing one is asked again, and reports again.
struct GkFaceBoxOnce {
    GkFace const* face = nullptr;
    GkExtent3d box;

    long Get(GkFace const* of, GkExtent3d& out)
    {
        if (face != of) {
            GkExtent3d made;
            long const status = gksolve_FaceBox(of, made);
            if (status != 1000)
                return status;
            face = of;
            box = made;
        }
        out = box;
        return 1000;
    }
};

// The room round a face within which its trim test may still keep a point
// of its surface: its box grown by every tolerance its boundary carries, a
// point on an edge or vertex counting within theirs.
struct GkFaceReach {
    GkFace const* face = nullptr;
    int boxed = 0;
    GkExtent3d box;

    // Whether the surface's point at uv lies beyond the reach; 0 whenever
    // the box or the point cannot be had, the trim test deciding then.
    // boundary, when given, is BoundaryReach of the face, made already.
    int Beyond(GkFace const* of, double tolerance, GkVector2d const& uv, double const* boundary,
               GkFaceBoxOnce& boxes)
    {
        if (face != of) {
            face = of;
            boxed = boxes.Get(of, box) == 1000;
            if (boxed)
                box.ExpandAbsolute(4.0 * (tolerance + (boundary ? *boundary : BoundaryReach(of))) +
                                   1e-9 * box.GetSize().Length());
        }
        if (!boxed)
            return 0;
        GkVector3d point;
        if (of->GetSurface()->EvaluatePoint(uv, point) != 1000)
            return 0;
        return !box.ContainsPoint3d(point, 0.0);
    }
};

int my_face_keeps_uv(GkFace const* face, GkVector2d const& uv)
{
    GkPointClass where;
    if (face->PointClassify(uv, 0, 0, where) != 1000)
        return 1; // undecided: the surface solver's answer stands
    return where.GetPointClass() != GK_POINT_UNKNOWN;
}

thread_local int t_endTouchesArmed = 0; // live GkEndTouchesKnown scopes
thread_local int t_endTouchesKnown = 0; // live EdgeSolve scopes under one

// The ends and hull points of the curve a B-rep curve solve walks the trees
// with, read at the first edge tried against it (my_meets_only_at_end_vertex).
struct GkQueryCurveEnds {
    static int const kRoom = 8;
    int state = 0; // 0 not read, 1 read, -1 no test can pass
    int endsRead = 0; // 1 once ends[] hold the points at the interval's ends, both had
    GkVector3d ends[2];
    GkVector3d hull[kRoom];
    int count = 0;
};

// The box of the curve a B-rep curve solve is walking the trees with, while
// a GkEndTouchesKnown scope is live, and its ends once read.
struct GkQueryCurveBox {
    GkCurve const* curve;
    GkExtent1d interval;
    GkExtent3d box;
    mutable GkQueryCurveEnds ends;
};
thread_local GkQueryCurveBox const* t_queryCurveBox = nullptr;

// Whether two values are one to the bit.
inline int my_same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct GkQueryCurveBoxScope {
    GkQueryCurveBoxScope(GkQueryCurveBox const* box) : m_pOuter(t_queryCurveBox) { t_queryCurveBox = box; }
    ~GkQueryCurveBoxScope() { t_queryCurveBox = m_pOuter; }
    GkQueryCurveBox const* m_pOuter;
};

// The ends of the curve over the interval at which the face has a vertex,
// within the reach of the tolerances (see GkEndTouchesKnown).
struct GkEndVertices {
    double reach = 0.0;
    double boundary = 0.0; // BoundaryReach of the face, which the reach test reads too
    GkVector3d points[2];
    int atVertex[2] = {0, 0};

    // 0 when a point cannot be had, no end then at a vertex. held, when
    // given, is the walk's record of this curve over this interval: the end
    // points are read from it once had, by an edge's test or a face's, and
    // left in it when had here.
    int Find(GkFace const* face, GkCurve const& curve, GkExtent1d const& interval, double tolerance,
             GkQueryCurveEnds* held)
    {
        // Whether some vertex is near does not hang on the order of the
        // vertices or on one met twice: those the reach was taken over serve.
        GkVertex* vertexRoom[32];
        GkTA<GkVertex*> vertices(32, vertexRoom, 0);
        boundary = BoundaryReach(face, &vertices);
        reach = tolerance + boundary;
        double const ends[2] = {interval.GetMin(), interval.GetMax()};
        int const known = held && held->endsRead;
        for (int e = 0; e < 2; ++e) {
            atVertex[e] = 0;
            if (known) {
                points[e] = held->ends[e];
#if GK_TOPOSOLVER_CHECK_HELD_ENDS
                GkVector3d fresh;
                if (curve.EvaluatePoint(ends[e], fresh) != 1000 || std::memcmp(&fresh, &points[e], sizeof fresh) != 0) {
                    std::fprintf(stderr, "GkTopologySolver: a held curve end differs from its evaluation\n");
                    std::abort();
                }
#endif
            } else if (curve.EvaluatePoint(ends[e], points[e]) != 1000) {
                atVertex[0] = atVertex[1] = 0;
                return 0;
            }
            // The end and the reach held in registers over the vertices:
            // read through the members, both were loaded again for each.
            GkVertex* const* const listed = vertices.GetDataArray();
            unsigned long const count = vertices.GetSize();
            GkVector3d const point = points[e];
            double const within = reach;
            int at = 0;
            for (unsigned long i = 0; i < count && !at; ++i)
                at = (listed[i]->GetPoint() - point).Length() <= within + listed[i]->GetTolerance();
            atVertex[e] = at;
        }
        if (held && !known) {
            held->ends[0] = points[0];
            held->ends[1] = points[1];
            held->endsRead = 1;
        }
        return 1;
    }

    // Whether the curve's point at t is within the reach of an end at a
    // vertex: a touch there.
    int Touches(GkCurve const& curve, double t) const
    {
        if (!atVertex[0] && !atVertex[1])
            return 0;
        GkVector3d point;
        if (curve.EvaluatePoint(t, point) != 1000)
            return 0;
        for (int e = 0; e < 2; ++e)
            if (atVertex[e] && (point - points[e]).Length() <= reach)
                return 1;
        return 0;
    }
};

// Points whose hull holds the curve over the interval: a line's two ends
// there, or the control points of a B-spline over part of its natural
// interval while every weight is positive. 0 for other curves or more points
// than the room.
int my_curve_hull(GkCurve const& curve, GkExtent1d const& interval, GkVector3d* points, int room, int& count)
{
    count = 0;
    if (curve.GetType() == GK_TYPE_LINE) {
        count = 2;
        return room >= 2 && curve.EvaluatePoint(interval.GetMin(), points[0]) == 1000 &&
               curve.EvaluatePoint(interval.GetMax(), points[1]) == 1000;
    }
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    GkExtent1d const natural = curve.GetNaturalInterval();
    if (!(interval.GetMin() >= natural.GetMin() && interval.GetMax() <= natural.GetMax()))
        return 0;
    GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(curve);
    qd_curve const* record = GET_QD_CURVE(spline);
    if (!record || !record->polygon || record->polygon->last < 1 || record->polygon->last + 1 > room)
        return 0;
    int const rational = spline.IsRational();
    for (long i = 0; i <= record->polygon->last; ++i) {
        qd_cpoint const& p = record->polygon->points[i];
        double const w = rational ? p.w : 1.0;
        if (!(w > 0.0))
            return 0;
        points[i] = rational ? GkVector3d(p.x / w, p.y / w, p.z / w) : GkVector3d(p.x, p.y, p.z);
    }
    count = static_cast<int>(record->polygon->last + 1);
    return 1;
}

// Whether the hull points "from" leave the plane through P that holds the
// hull points "in" (within a few thousandths of the tolerance), all to one
// side of it and at least half as far from it as from P: along the plane's
// unit normal n, (q - P).n >= |q - P| / 2 - e for every point q of the hull
// of "from" and (y - P).n <= e for every y of that of "in", e being the
// slack, so that |q - y| >= |q - P| / 2 - 2 e.
int my_leaves_plane_of(GkVector3d const* from, int m, GkVector3d const* in, int n, GkVector3d const& P,
                       double tolerance)
{
    GkVector3d normal;
    double widest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            GkVector3d const cross = (in[i] - P) * (in[j] - P);
            double const size = cross.Length();
            if (size > widest) {
                widest = size;
                normal = cross;
            }
        }
    if (!(widest > 0.0))
        return 0;
    normal = normal * (1.0 / widest);
    double reach = 0.0;
    for (int i = 0; i < n; ++i)
        reach = std::max(reach, (in[i] - P).Length());
    // A plane from a nearly straight hull is not told by its points.
    if (!(widest > 1e-3 * reach * reach))
        return 0;
    double const slack = 3e-3 * tolerance;
    for (int i = 0; i < n; ++i)
        if (!(gkos_Fabs((in[i] - P).Dot(normal)) <= slack))
            return 0;
    double side = 0.0;
    for (int i = 0; i < m; ++i)
        side += (from[i] - P).Dot(normal);
    if (side < 0.0)
        normal = normal * -1.0;
    for (int i = 0; i < m; ++i) {
        GkVector3d const d = from[i] - P;
        if (!(d.Dot(normal) >= 0.5 * d.Length() - slack))
            return 0;
    }
    return 1;
}

// Whether the curve over the interval and the edge come within the
// tolerance of each other only within a few tolerances of one end P of the
// curve, which lies within a thousandth of it of a vertex of the edge. Either
// every point a of the curve's hull and b of the edge's has
// (a - P).(b - P) <= 0, so that every point q of the curve and y of the edge
// keep |q - y| >= max(|q - P|, |y - P|); or each hull leaves the plane of the
// other (my_leaves_plane_of), as two arcs of a sphere do from a corner. The
// solve of that vertex against the curve then finds it within a hundredth of
// the tolerance of the end, and the edge's touch there, which would be taken
// into the vertex's where the crossings are laid on the curve, need not be
// solved. An end of a closed curve is not told apart from the other.
int my_meets_only_at_end_vertex(GkCurve const& curve, GkExtent1d const& interval, GkEdge const& edge,
                                double tolerance, GkQueryCurveEnds& query)
{
    GkCurve const* other = edge.GetCurve();
    GkVertex const* first = edge.GetVertex();
    GkVertex const* second = first ? edge.GetOtherVertex(first) : nullptr;
    if (!other || !first || !(tolerance > 0.0))
        return 0;
    if (!query.state) {
        GkVector3d* ends = query.ends;
        if (!query.endsRead)
            query.endsRead = curve.EvaluatePoint(interval.GetMin(), ends[0]) == 1000 &&
                             curve.EvaluatePoint(interval.GetMax(), ends[1]) == 1000;
#if GK_TOPOSOLVER_CHECK_HELD_ENDS
        else
            for (int e = 0; e < 2; ++e) {
                GkVector3d fresh;
                if (curve.EvaluatePoint(e ? interval.GetMax() : interval.GetMin(), fresh) != 1000 ||
                    std::memcmp(&fresh, &ends[e], sizeof fresh) != 0) {
                    std::fprintf(stderr, "GkTopologySolver: a held curve end differs from its evaluation\n");
                    std::abort();
                }
            }
#endif
        query.state = query.endsRead && (ends[0] - ends[1]).Length() > 10.0 * tolerance &&
                              my_curve_hull(curve, interval, query.hull, GkQueryCurveEnds::kRoom, query.count)
                          ? 1
                          : -1;
    }
    if (query.state < 0)
        return 0;
    GkVector3d const* ends = query.ends;
    double const near = 1e-3 * tolerance;
    int at = -1;
    for (int e = 0; e < 2; ++e) {
        int const onVertex = (first->GetPoint() - ends[e]).Length() <= near ||
                             (second && (second->GetPoint() - ends[e]).Length() <= near);
        if (onVertex && at >= 0)
            return 0;
        if (onVertex)
            at = e;
    }
    if (at < 0)
        return 0;
    GkVector3d const* mine = query.hull;
    int const m = query.count;
    GkVector3d theirs[GkQueryCurveEnds::kRoom];
    int n = 0;
    if (!my_curve_hull(*other, edge.GetInterval(), theirs, GkQueryCurveEnds::kRoom, n))
        return 0;
    GkVector3d const P = ends[at];
    double const slack = 1e-3 * tolerance * tolerance;
    int obtuse = 1;
    for (int i = 0; i < m && obtuse; ++i)
        for (int j = 0; j < n && obtuse; ++j)
            obtuse = (mine[i] - P).Dot(theirs[j] - P) <= slack;
    if (obtuse)
        return 1;
    return my_leaves_plane_of(mine, m, theirs, n, P, tolerance) && my_leaves_plane_of(theirs, n, mine, m, P, tolerance);
}

// A rational Bezier piece of a curve, its points weighted (x w, y w, z w, w).
// Left unset when made: every piece is filled (my_hull_piece, Split) before
// it is read, and the halving's stack of them is made on every test.
struct GkHullPiece {
    static int const kMaxPoints = 8;
    int count;
    double points[kMaxPoints][4];

    // The box of the points, which holds the piece while every weight is
    // positive; 0 otherwise.
    int Box(GkExtent3d& box) const
    {
        GkExtent3d hull;
        // A quadratic piece, the halving's every piece, written out: the
        // same divisions, taken into the box in the same order.
        if (count == 3) {
            double const w0 = points[0][3], w1 = points[1][3], w2 = points[2][3];
            if (!(w0 > 0.0))
                return 0;
            hull.AddPoint3d(GkVector3d(points[0][0] / w0, points[0][1] / w0, points[0][2] / w0));
            if (!(w1 > 0.0))
                return 0;
            hull.AddPoint3d(GkVector3d(points[1][0] / w1, points[1][1] / w1, points[1][2] / w1));
            if (!(w2 > 0.0))
                return 0;
            hull.AddPoint3d(GkVector3d(points[2][0] / w2, points[2][1] / w2, points[2][2] / w2));
            box = hull;
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            double const w = points[i][3];
            if (!(w > 0.0))
                return 0;
            hull.AddPoint3d(GkVector3d(points[i][0] / w, points[i][1] / w, points[i][2] / w));
        }
        box = hull;
        return 1;
    }

    // The pieces before and after the fraction s of the parameter span;
    // either may be this piece itself, its points being read first.
    void Split(double s, GkHullPiece& before, GkHullPiece& after) const
    {
        // A quadratic piece, the halving's every split, written out: the
        // same steps on the same values, each point's three read before
        // either half is written.
        if (count == 3) {
            double const r = 1.0 - s;
            for (int k = 0; k < 4; ++k) {
                double const p0 = points[0][k], p1 = points[1][k], p2 = points[2][k];
                double const a = r * p0 + s * p1;
                double const b = r * p1 + s * p2;
                double const c = r * a + s * b;
                before.points[0][k] = p0;
                before.points[1][k] = a;
                before.points[2][k] = c;
                after.points[0][k] = c;
                after.points[1][k] = b;
                after.points[2][k] = p2;
            }
            before.count = after.count = 3;
            return;
        }
        double work[kMaxPoints][4];
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                work[i][k] = points[i][k];
        before.count = after.count = count;
        for (int level = 0; level < count; ++level) {
            for (int k = 0; k < 4; ++k) {
                before.points[level][k] = work[0][k];
                after.points[count - 1 - level][k] = work[count - 1 - level][k];
            }
            for (int i = 0; i + 1 < count - level; ++i)
                for (int k = 0; k < 4; ++k)
                    work[i][k] = (1.0 - s) * work[i][k] + s * work[i + 1][k];
        }
    }
};

// The single span of a B-spline curve over the interval as a Bezier piece;
// 0 for a curve of more spans, of another kind or beyond its span.
int my_hull_piece(GkCurve const& curve, GkExtent1d const& interval, GkHullPiece& piece)
{
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(curve);
    qd_curve const* record = GET_QD_CURVE(spline);
    if (!record || !record->polygon || !record->knotvector || record->degree < 1 ||
        record->degree + 1 > GkHullPiece::kMaxPoints || record->polygon->last != record->degree ||
        record->knotvector->last != 2 * record->degree + 1)
        return 0;
    int const rational = spline.IsRational();
    piece.count = record->degree + 1;
    for (int i = 0; i < piece.count; ++i) {
        qd_cpoint const& p = record->polygon->points[i];
        double const w = rational ? p.w : 1.0;
        piece.points[i][0] = rational ? p.x : p.x * w;
        piece.points[i][1] = rational ? p.y : p.y * w;
        piece.points[i][2] = rational ? p.z : p.z * w;
        piece.points[i][3] = w;
    }
    double const k0 = record->knotvector->knots[record->degree];
    double const k1 = record->knotvector->knots[record->degree + 1];
    double const a = interval.GetMin();
    double const b = interval.GetMax();
    if (!(k0 < k1) || a < k0 || b > k1 || !(a < b))
        return 0;
    GkHullPiece before, after;
    if (a > k0) {
        piece.Split((a - k0) / (k1 - k0), before, after);
        piece = after;
    }
    if (b < k1) {
        piece.Split((b - a) / (k1 - a), before, after);
        piece = before;
    }
    return 1;
}

// Whether two B-spline curves are one record of numbers: degree, knots,
// control points and weights equal bit for bit.
int my_same_spline(GkCurve const& a, GkCurve const& b)
{
    if (a.GetType() != GK_TYPE_BSPLINE_CURVE || b.GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    qd_curve const* x = GET_QD_CURVE(static_cast<GkBSplineCurve const&>(a));
    qd_curve const* y = GET_QD_CURVE(static_cast<GkBSplineCurve const&>(b));
    if (!x || !y || !x->polygon || !y->polygon || !x->knotvector || !y->knotvector || x->degree != y->degree ||
        x->polygon->last != y->polygon->last || x->knotvector->last != y->knotvector->last)
        return 0;
    if (std::memcmp(x->knotvector->knots, y->knotvector->knots, sizeof(double) * (x->knotvector->last + 1)) != 0)
        return 0;
    for (long i = 0; i <= x->polygon->last; ++i) {
        qd_cpoint const& p = x->polygon->points[i];
        qd_cpoint const& q = y->polygon->points[i];
        double const u[4] = {p.x, p.y, p.z, p.w};
        double const v[4] = {q.x, q.y, q.z, q.w};
        if (std::memcmp(u, v, sizeof u) != 0)
            return 0;
    }
    return 1;
}

// Whether the curve is a straight segment over any interval: a line, or a
// spline of degree one with a single span, whose weights, if any, are
// positive (a rational segment runs along the segment of its ends).
int my_straight(GkCurve const& curve)
{
    if (curve.GetType() == GK_TYPE_LINE)
        return 1;
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(curve);
    qd_curve const* record = GET_QD_CURVE(spline);
    if (!record || !record->polygon || record->degree != 1 || record->polygon->last != 1)
        return 0;
    return !spline.IsRational() || (record->polygon->points[0].w > 0.0 && record->polygon->points[1].w > 0.0);
}

// A spline over the whole of its natural interval that is a full circle
// within the tolerance: its centre, unit normal and radius.
struct GkFullCircle {
    GkVector3d centre, normal;
    double radius = 0.0;

    int Find(GkCurve const& curve, GkExtent1d const& interval, double tolerance)
    {
        if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
            return 0;
        GkExtent1d const natural = curve.GetNaturalInterval();
        if (interval.GetMin() != natural.GetMin() || interval.GetMax() != natural.GetMax())
            return 0;
        // Six samples a span at the least: five points within the tolerance
        // of a circle pin a conic span to it.
        GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(curve);
        unsigned long const knots = spline.GetNumberOfUniqueKnots();
        unsigned long const samples = knots > 1 && 6 * (knots - 1) > 20 ? 6 * (knots - 1) : 20;
        GkAxis2Placement arc;
        double start = 0.0, end = 0.0;
        if (spline.GetDegree() != 2 || !spline.IsArc(samples, tolerance, arc, radius, start, end) ||
            !(end - start >= 360.0 - 1e-9))
            return 0;
        centre = arc.GetOrigin();
        normal = arc.GetZAxis();
        double const length = normal.Length();
        if (!(length > 0.0))
            return 0;
        normal = normal * (1.0 / length);
        return 1;
    }

    // Whether the two circles are one within the distance.
    int Same(GkFullCircle const& other, double near) const
    {
        double const turn = 1.0 - gkos_Fabs(normal.Dot(other.normal));
        return (centre - other.centre).Length() <= near && gkos_Fabs(radius - other.radius) <= near &&
               radius * std::sqrt(2.0 * std::max(turn, 0.0)) <= near;
    }
};

// Whether the curve over the interval is one of the face's edges: the same
// spline over the same interval, a straight segment whose ends lie on the
// ends of a straight edge, either way round, or a full circle on a full
// circle, each within a thousandth of the tolerance. Its every point then
// lies on that edge.
int my_runs_along_edge(GkFace const* face, GkCurve const& curve, GkExtent1d const& interval, double tolerance)
{
    int const straight = my_straight(curve);
    GkVector3d ends[2];
    if (straight && (curve.EvaluatePoint(interval.GetMin(), ends[0]) != 1000 ||
                     curve.EvaluatePoint(interval.GetMax(), ends[1]) != 1000))
        return 0;
    double const near = 1e-3 * tolerance;
    int circleAsked = 0;
    GkFullCircle circle;
    GkEdge* edgeRoom[32];
    GkTA<GkEdge*> edges(32, edgeRoom, 0);
    face->GetEdges(edges);
    // Any one edge that passes a test answers, and no test leaves anything
    // behind: the copy of the spline, which a piece's edge mostly is, is
    // looked for along all the edges before the circles are fitted.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve const* own = edges[i]->GetCurve();
        if (!own)
            continue;
        GkExtent1d const range = edges[i]->GetInterval();
        if (range.GetMin() == interval.GetMin() && range.GetMax() == interval.GetMax() && my_same_spline(*own, curve))
            return 1;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve const* own = edges[i]->GetCurve();
        if (!own)
            continue;
        GkExtent1d const range = edges[i]->GetInterval();
        if (!straight && own->GetType() == GK_TYPE_BSPLINE_CURVE && !my_straight(*own)) {
            if (!circleAsked)
                circleAsked = circle.Find(curve, interval, near) ? 1 : -1;
            GkFullCircle edgeCircle;
            if (circleAsked == 1 && edgeCircle.Find(*own, range, near) && circle.Same(edgeCircle, near))
                return 1;
            continue;
        }
        if (!straight || !my_straight(*own))
            continue;
        GkVector3d p, q;
        if (own->EvaluatePoint(range.GetMin(), p) != 1000 || own->EvaluatePoint(range.GetMax(), q) != 1000)
            continue;
        if (((p - ends[0]).Length() <= near && (q - ends[1]).Length() <= near) ||
            ((p - ends[1]).Length() <= near && (q - ends[0]).Length() <= near))
            return 1;
    }
    return 0;
}

// Whether a straight curve over the interval stays clear of the room round
// the face within which a crossing with the face's surface is kept (as
// GkFaceReach has it, grown by twice the tolerance besides, which a foot on
// the surface may lie off the curve): a segment clear of it has no point on
// the face nor any crossing kept, and the face files nothing for it.
int my_segment_clear_of_reach(GkFace const* face, GkCurve const& curve, GkExtent1d const& interval, double tolerance,
                              double boundary, GkFaceBoxOnce& boxes)
{
    GkExtent3d box;
    if (boxes.Get(face, box) != 1000)
        return 0;
    box.ExpandAbsolute(4.0 * (tolerance + boundary) + 1e-9 * box.GetSize().Length());
    box.ExpandAbsolute(2.0 * tolerance);
    GkVector3d p, q;
    if (curve.EvaluatePoint(interval.GetMin(), p) != 1000 || curve.EvaluatePoint(interval.GetMax(), q) != 1000)
        return 0;
    // The part of the segment p + s (q - p), s in [0, 1], inside each slab.
    double lo = 0.0, hi = 1.0;
    double const from[3] = {p.x, p.y, p.z}, to[3] = {q.x, q.y, q.z};
    double const low[3] = {box.GetMin().x, box.GetMin().y, box.GetMin().z};
    double const high[3] = {box.GetMax().x, box.GetMax().y, box.GetMax().z};
    for (int k = 0; k < 3; ++k) {
        double const d = to[k] - from[k];
        if (!std::isfinite(d) || !std::isfinite(low[k]) || !std::isfinite(high[k]))
            return 0;
        if (gkos_Fabs(d) <= 1e-300) {
            if (from[k] < low[k] || from[k] > high[k])
                return 1;
            continue;
        }
        double a = (low[k] - from[k]) / d, b = (high[k] - from[k]) / d;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    // Clear by a margin that no rounding of the clipping closes.
    return lo > hi + 1e-9;
}

// Whether a straight curve over the interval lies in the plane of a planar
// face, within a thousandth of the tolerance, with the face beside its line:
// every control point of every edge curve (or end of a line) on one side of
// the line within that distance. A flat face lies within the hull of its
// boundary, so the line meets the face on its boundary only: the face
// classifies the curve on its edges and vertices or off it, and files
// nothing for it.
int my_planar_face_beside(GkFace const* face, GkCurve const& curve, GkExtent1d const& interval, double tolerance)
{
    GkSurface const* surface = face->GetSurface();
    if (typeid(*face) != typeid(GkFace) || !surface || surface->GetType() != GK_TYPE_PLANE)
        return 0;
    GkAxis2Placement const* frame = static_cast<GkPlane const*>(surface)->GetPosition();
    GkVector3d normal = frame->GetZAxis();
    double const length = normal.Length();
    if (!(length > 0.0))
        return 0;
    normal = normal * (1.0 / length);
    double const near = 1e-3 * tolerance;
    GkVector3d p, q;
    if (curve.EvaluatePoint(interval.GetMin(), p) != 1000 || curve.EvaluatePoint(interval.GetMax(), q) != 1000)
        return 0;
    GkVector3d const origin = frame->GetOrigin();
    if (!(gkos_Fabs((p - origin).Dot(normal)) <= near) || !(gkos_Fabs((q - origin).Dot(normal)) <= near))
        return 0;
    GkVector3d across = (q - p) * normal;
    double const span = across.Length();
    if (!(span > 0.0))
        return 0;
    across = across * (1.0 / span);
    double low = 0.0, high = 0.0;
    auto side = [&](GkVector3d const& point) {
        double const s = (point - p).Dot(across);
        low = std::min(low, s);
        high = std::max(high, s);
        return std::isfinite(s);
    };
    GkEdge* edgeRoom[32];
    GkTA<GkEdge*> edges(32, edgeRoom, 0);
    face->GetEdges(edges);
    if (edges.GetSize() == 0)
        return 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve const* own = edges[i]->GetCurve();
        if (!own)
            return 0;
        if (own->GetType() == GK_TYPE_LINE) {
            GkExtent1d const range = edges[i]->GetInterval();
            GkVector3d a, b;
            if (own->EvaluatePoint(range.GetMin(), a) != 1000 || own->EvaluatePoint(range.GetMax(), b) != 1000 ||
                !side(a) || !side(b))
                return 0;
            continue;
        }
        if (own->GetType() != GK_TYPE_BSPLINE_CURVE)
            return 0;
        GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(*own);
        qd_curve const* record = GET_QD_CURVE(spline);
        if (!record || !record->polygon)
            return 0;
        int const rational = spline.IsRational();
        for (long k = 0; k <= record->polygon->last; ++k) {
            qd_cpoint const& c = record->polygon->points[k];
            if (rational && !(c.w > 0.0))
                return 0;
            double const w = rational ? c.w : 1.0;
            if (!side(GkVector3d(c.x / w, c.y / w, c.z / w)))
                return 0;
        }
        if (low < -near && high > near)
            return 0;
    }
    return low >= -near || high <= near;
}

// The answers of the halvings in my_reaches_only_at_end, kept for the live
// operation by every number a halving reads: the face's box, the two end
// points and the distance round them, which ends are at vertices, and the
// piece's weighted points. A halving reads nothing else and changes nothing,
// so the same numbers give the same answer. An offset's pieces meet the faces
// of the solid merged so far along copies of the edges met before: the
// corner pieces' arcs are halved against the flat faces as their copies on
// the edge pieces were.
class GkHalvingsKept {
public:
    static int const kWords = 14 + 4 * GkHullPiece::kMaxPoints;

    struct Key {
        uint64_t words[kWords];
        int used = 0;
        uint64_t hash = 0;

        void Add(double x)
        {
            uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            words[used++] = bits;
            hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
        }
        void Add(uint64_t bits)
        {
            words[used++] = bits;
            hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
        }
    };

    // The answer kept for the key in the live operation: 1 found, else 0.
    int Find(Key const& key, int& answer)
    {
        unsigned long const scope = gkbsc_ArcScopeNumber();
        if (!scope)
            return 0;
        if (scope != m_lScope) {
            m_lScope = scope;
            m_aEntries.clear();
            std::fill(m_aSlots, m_aSlots + kSlots, 0u);
            // Room for the halvings of an offset of a few dozen pieces, so
            // that the keeping does not move them as it grows.
            try {
                m_aEntries.reserve(64);
            } catch (...) {
            }
            return 0;
        }
        for (unsigned at = Slot(key);; at = (at + 1) & (kSlots - 1)) {
            unsigned const index = m_aSlots[at];
            if (!index)
                return 0;
            Entry const& e = m_aEntries[index - 1];
            if (e.hash == key.hash && e.used == key.used &&
                std::memcmp(e.words, key.words, (std::size_t)key.used * sizeof(uint64_t)) == 0) {
                answer = e.answer;
                return 1;
            }
        }
    }

    // Keeps the answer for the key in the live operation, while there is
    // room.
    void Keep(Key const& key, int answer)
    {
        unsigned long const scope = gkbsc_ArcScopeNumber();
        if (!scope || scope != m_lScope || m_aEntries.size() >= kSlots / 2)
            return;
        try {
            m_aEntries.emplace_back(key, answer);
        } catch (...) {
            return;
        }
        unsigned at = Slot(key);
        while (m_aSlots[at])
            at = (at + 1) & (kSlots - 1);
        m_aSlots[at] = (unsigned)m_aEntries.size();
    }

private:
    static unsigned const kSlots = 1024;

    struct Entry {
        // Only the words the key uses are written, and only they are read.
        Entry(Key const& key, int answerOf) : used(key.used), answer(answerOf), hash(key.hash)
        {
            std::memcpy(words, key.words, (std::size_t)key.used * sizeof(uint64_t));
        }
        uint64_t words[kWords];
        int used;
        int answer;
        uint64_t hash;
    };

    static unsigned Slot(Key const& key) { return (unsigned)(key.hash >> 54) & (kSlots - 1); }

    unsigned long m_lScope = 0;
    std::vector<Entry> m_aEntries;
    // Each place holds an entry's index plus one, or 0.
    unsigned m_aSlots[kSlots] = {};
};

thread_local GkHalvingsKept t_halvingsKept;

// Whether the curve over the interval can reach the face only within a few
// tolerances of one of its ends, where the face has a vertex (see
// GkEndTouchesKnown); 0 whenever a box cannot be had. Out of line: its first
// tests, taken into the face loop of the curve's face solve, cost that loop
// more than the call.
__attribute__((noinline)) int my_reaches_only_at_end(GkFace const* face, GkCurve const& curve,
                                                     GkExtent1d const& interval, GkEndVertices const& ends,
                                                     GkFaceBoxOnce& boxes)
{
    if (!ends.atVertex[0] && !ends.atVertex[1])
        return 0;
    GkExtent3d faceBox, curveBox;
    GkQueryCurveBox const* query = t_queryCurveBox;
    if (query && query->curve == &curve && query->interval.GetMin() == interval.GetMin() &&
        query->interval.GetMax() == interval.GetMax())
        curveBox = query->box;
    else if (curve.CalculateBoundingBox(interval, &curveBox, nullptr) != 1000)
        return 0;
    if (boxes.Get(face, faceBox) != 1000)
        return 0;
    faceBox.ExpandAbsolute(2.0 * ends.reach);
    if (faceBox.AreDisjoint(curveBox))
        return 0;
    double const near = 4.0 * ends.reach;
    GkVector3d const corner(near, near, near);
    GkExtent3d around[2];
    for (int e = 0; e < 2; ++e)
        around[e] = GkExtent3d(ends.points[e] - corner, ends.points[e] + corner);
    // Whether what a box of the curve shares with the face's lies round an
    // end at a vertex: 1 yes, 0 no, -1 nothing shared.
    // The shared box is GkExtent3d::Intersect's, made in place: boxes not
    // disjoint always have one.
    auto within = [&](GkExtent3d const& box) {
        if (faceBox.AreDisjoint(box))
            return -1;
        GkVector3d const& a = faceBox.m_vMin;
        GkVector3d const& b = faceBox.m_vMax;
        GkVector3d const low(a.x > box.m_vMin.x ? a.x : box.m_vMin.x, a.y > box.m_vMin.y ? a.y : box.m_vMin.y,
                             a.z > box.m_vMin.z ? a.z : box.m_vMin.z);
        GkVector3d const high(b.x < box.m_vMax.x ? b.x : box.m_vMax.x, b.y < box.m_vMax.y ? b.y : box.m_vMax.y,
                              b.z < box.m_vMax.z ? b.z : box.m_vMax.z);
        for (int e = 0; e < 2; ++e)
            if (ends.atVertex[e] && around[e].ContainsPoint3d(low, 0.0) && around[e].ContainsPoint3d(high, 0.0))
                return 1;
        return 0;
    };
    if (within(curveBox) == 1)
        return 1;
    // Halving puts every point of the halves within the box of the piece
    // halved, up to a rounding far below the margin: a piece that lies well
    // inside the face's box and well clear of the ends at vertices has
    // halves that do as well, all halved on down to the depth limit, and
    // the answer is 0 as soon as one is made. A curve that runs on the face
    // makes one within a split or two.
    double scale = 1.0;
    for (double const c : {faceBox.GetMin().x, faceBox.GetMin().y, faceBox.GetMin().z, faceBox.GetMax().x,
                           faceBox.GetMax().y, faceBox.GetMax().z})
        scale = std::max(scale, gkos_Fabs(c));
    double const margin = 1e-9 * scale;
    GkExtent3d inner = faceBox;
    inner.ExpandAbsolute(-margin);
    GkExtent3d clear[2];
    for (int e = 0; e < 2; ++e) {
        clear[e] = around[e];
        clear[e].ExpandAbsolute(margin);
    }
    auto hopeless = [&](GkHullPiece const& piece, GkExtent3d& box) {
        if (!piece.Box(box))
            return true; // its own box cannot be had either
        // Weights far apart would magnify the rounding of the division.
        double low = piece.points[0][3], high = low;
        for (int i = 1; i < piece.count; ++i) {
            low = std::min(low, piece.points[i][3]);
            high = std::max(high, piece.points[i][3]);
        }
        if (!(low >= 0.1 * high) || !box.IsContainedBy(inner))
            return false;
        for (int e = 0; e < 2; ++e)
            if (ends.atVertex[e] && !clear[e].AreDisjoint(box))
                return false;
        return true;
    };
    // A curve of one span: the hulls of its halves, halved on while they
    // reach the face elsewhere, narrow down where it can meet the face.
    GkHullPiece stack[48];
    int depth[48];
    // The box of a half left for later, made when it was found not
    // hopeless: the piece is not touched again before it is taken.
    GkVector3d heldMin[48], heldMax[48];
    int held[48];
    int top = 0;
    if (!my_hull_piece(curve, interval, stack[0]))
        return 0;
    GkHalvingsKept::Key key;
    for (double const c : {faceBox.m_vMin.x, faceBox.m_vMin.y, faceBox.m_vMin.z, faceBox.m_vMax.x, faceBox.m_vMax.y,
                           faceBox.m_vMax.z, ends.points[0].x, ends.points[0].y, ends.points[0].z, ends.points[1].x,
                           ends.points[1].y, ends.points[1].z, near})
        key.Add(c);
    key.Add((uint64_t)stack[0].count | (ends.atVertex[0] ? 1u << 8 : 0u) | (ends.atVertex[1] ? 1u << 9 : 0u));
    for (int i = 0; i < stack[0].count; ++i)
        for (int k = 0; k < 4; ++k)
            key.Add(stack[0].points[i][k]);
    auto halve = [&]() {
        held[top] = 0;
        depth[top++] = 0;
        int budget = 160;
        while (top > 0) {
            GkHullPiece& piece = stack[--top];
            int const level = depth[top];
            GkExtent3d box;
            if (held[top]) {
                box.m_vMin = heldMin[top];
                box.m_vMax = heldMax[top];
            } else if (!piece.Box(box)) {
                return 0;
            }
            int const where = within(box);
            if (where != 0)
                continue;
            if (level >= 40 || --budget < 0 || top + 2 > 48)
                return 0;
            // The piece splits in place: its halves take its place and the next.
            piece.Split(0.5, piece, stack[top + 1]);
            depth[top] = depth[top + 1] = level + 1;
            // The half left for later; the other is taken next.
            GkExtent3d half;
            if (hopeless(piece, half))
                return 0;
            heldMin[top] = half.m_vMin;
            heldMax[top] = half.m_vMax;
            held[top] = 1;
            held[top + 1] = 0;
            top += 2;
        }
        return 1;
    };
    GkHalvingsKept& kept = t_halvingsKept;
    int answer = 0;
    if (kept.Find(key, answer)) {
#if GK_TOPOSOLVER_CHECK_HALVINGS
        if (halve() != answer) {
            std::fprintf(stderr, "GkTopologySolver: a kept halving differs from the halving\n");
            std::abort();
        }
#endif
        return answer;
    }
    answer = halve();
    kept.Keep(key, answer);
    return answer;
}

// The silhouettes of a face seen along a direction, trimmed to the face; the
// caller owns and deletes both arrays' curves. Computed once per surface,
// tolerance and direction and kept in the surface's evaluation cache.
long my_get_face_silhouettes(GkFace const* face, GkVector3d const& direction, double tolerance,
                             GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves)
{
    GkSurface* surface = face->GetSurfacePointer();
    GkSurfaceCache* cache = surface ? gksolve::gksurf_GetSurfaceCache(surface) : nullptr;
    if (!cache)
        GKTS_FAIL(1006);
    GkContext const& context = *face->GetContext();
    double const chord = 10.0 * tolerance;
    double const angle = 0.3490658503988659;
    if (cache->HasCachedCurves(context, GK_ASC_FACE_SILHOUETTES, chord, angle, &direction, nullptr, nullptr, nullptr,
                               nullptr, &curves, &uvCurves))
        return 1000;
    if (!surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        GKTS_FAIL(1001);
    GkBSplineSurface* copy = new (context) GkBSplineSurface(*static_cast<GkBSplineSurface const*>(surface));
    GkTA<GkCurve*> raw(context);
    GkTA<GkCurve*> rawUV(context);
    GkTA<GkCurve*> trimmed(context);
    GkTA<GkCurve*> trimmedUV(context);
    auto drop = [](GkTA<GkCurve*>& list) {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
        list.ReSet();
    };
    long status = copy->CreateSilhouetteCurves(context, face->GetUVDomain(), direction, 0, &chord, &angle, &raw,
                                               &rawUV);
    if (status == 1000)
        status = face->CreateCurvesByTrimming(context, &chord, &raw, &rawUV, &trimmed, &trimmedUV, 0);
    if (status == 1000)
        status = cache->AddCurvesToCache(GK_ASC_FACE_SILHOUETTES, chord, angle, &direction, nullptr, nullptr, nullptr,
                                         nullptr, &trimmed, &trimmedUV);
    else {
        drop(trimmed);
        drop(trimmedUV);
    }
    if (status == 1000 && !cache->HasCachedCurves(context, GK_ASC_FACE_SILHOUETTES, chord, angle, &direction, nullptr,
                                                  nullptr, nullptr, nullptr, &curves, &uvCurves))
        status = 1001;
    delete copy;
    drop(raw);
    drop(rawUV);
    if (status != 1000) {
        drop(curves);
        drop(uvCurves);
        GKTS_FAIL(status);
    }
    return 1000;
}

void my_delete_curves(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.ReSet();
}

// Switches on the trim point test of a surface whose trimmed-surface cache
// has its face's trims; a cache made without them (during an edit) is
// dropped, to be made again with them when the face pass asks. Done for each
// surface as its face pass first meets it rather than for every surface of
// the B-rep up front: the passes read no other cache, and a query then costs
// what it meets, not the size of the B-rep.
void my_prepare_trimmed_cache(GkTopologySolver const& solver, GkSurface const* surface)
{
    if (!solver.GetPrepareTrimCaches() || !surface)
        return;
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache || !cache->IsKindOf(15100))
        return;
    GkSurfaceCache* trimmed = static_cast<GkSurfaceCache*>(cache);
    if (trimmed->m_bTrimsImplanted)
        trimmed->m_bUseTrims = 1;
    else
        const_cast<GkSurface*>(surface)->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
}

int my_is_projected(GkSolverOperationType operation)
{
    return operation >= 10 && operation <= 14;
}

} // namespace

// ============================================================================
// The solver
// ============================================================================

GkTopologySolver::GkTopologySolver(GkSolverOperationType operation, GkSolutionRequestedType requested,
                                   double tolerance, double bestAnswer, GkVector3d const* direction,
                                   GkSolutionArray& solutions)
    : GkGlobalSolver(), m_pLocalSolver(nullptr), m_pTopologyFilter(nullptr), m_bPrepareTrimCaches(0)
{
    GK_ASSERT(operation == 0 || (operation >= 3 && operation <= 14) || operation == 16 || operation == 17);
    m_eOperation = operation;
    m_eSolutionsRequested = requested;
    m_dTolerance = tolerance;
    m_dBestAnswerSoFarSq = bestAnswer;
    m_pSolutions = &solutions;
    if ((operation >= 8 && operation <= 14) || operation == 16 || operation == 17)
        GK_ASSERT(direction != nullptr);
    m_pDirections = direction;
    switch (operation) {
    case 3:
    case 16:
        m_eCategory = GK_CATEGORY_MINIMUM;
        break;
    case 11:
    case 13:
        m_eCategory = GK_CATEGORY_MINIMUM;
        m_bDirectionFlag = 1;
        break;
    case 4:
        m_eCategory = GK_CATEGORY_MAXIMUM;
        break;
    case 12:
    case 14:
        m_eCategory = GK_CATEGORY_MAXIMUM;
        m_bDirectionFlag = 1;
        break;
    case 9:
        m_eCategory = GK_CATEGORY_SIGNED_MINIMUM;
        break;
    case 10:
    case 17:
        m_eCategory = GK_CATEGORY_SIGNED_MINIMUM;
        m_bDirectionFlag = 1;
        break;
    default:
        m_eCategory = GK_CATEGORY_ALL;
        m_bDirectionFlag = 0;
        break;
    }
}

GkTopologySolver::~GkTopologySolver()
{
    delete m_pTopologyFilter;
}

void GkTopologySolver::SetTopologyFilter(GkMapPtrToPtr* filter)
{
    delete m_pTopologyFilter;
    m_pTopologyFilter = filter;
}

long GkTopologySolver::AreReadyForLocalSolve(GkTreeNode**) const
{
    return 1;
}

long GkTopologySolver::MayContainAnswer(GkExtent3d const& A, GkExtent3d const& B)
{
    double const tol = m_dTolerance;
    double const best = m_dBestAnswerSoFarSq;
    GkVector3d cA, cB;
    double rA = 0.0, rB = 0.0;
    long status;
    switch (m_eOperation) {
    case 0: {
        GkExtent3d grown = A;
        grown.ExpandAbsolute(tol);
        return grown.AreDisjoint(B) ? 0 : 1;
    }
    case 3: {
        double const d2 = A.MinimumDistanceSquared(B);
        return (d2 > best && gkos_Sqrt(d2) - tol > gkos_Sqrt(best)) ? 0 : 1;
    }
    case 4: {
        double const D2 = A.MaximumDistanceSquared(B);
        return (best > D2 && gkos_Sqrt(D2) + tol < gkos_Sqrt(best)) ? 0 : 1;
    }
    case 5:
        return 1;
    case 8: {
        GkVector3d const dir = m_pDirections[0];
        GkVector3d const p = A.GetMin();
        // The tests only drop; the exact box test drops most and costs least,
        // so it goes first unless the closest-point test is to report a
        // direction too short.
        int const boxFirst = dir.LengthSquared() >= 1e-24;
        if (boxFirst && gk_ray_cannot_reach_box(p, dir, B, tol, best))
            return 0;
        B.ComputeSphereBound(cB, rB);
        double t = 0.0;
        if ((status = gkgu_LineClosestPoint(p, dir, cB, t)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const f = p + t * dir;
        if ((f - cB).Length() > tol + rB || t + rB < 0.0)
            return 0;
        double const m = t - rB - tol;
        if (m > 0.0 && m * m > best)
            return 0;
        double const s = 2.0 * (rB + gkos_Fabs(t));
        GkExtent3d ray(p + s * dir);
        ray.AddPoint3d(p - s * dir);
        ray.ExpandAbsolute(tol);
        if (ray.AreDisjoint(B))
            return 0;
        return (!boxFirst && gk_ray_cannot_reach_box(p, dir, B, tol, best)) ? 0 : 1;
    }
    case 9: {
        GkVector3d const dir = m_pDirections[0];
        A.ComputeSphereBound(cA, rA);
        B.ComputeSphereBound(cB, rB);
        double t = 0.0;
        if ((status = gkgu_LineClosestPoint(cA, dir, cB, t)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const f = cA + t * dir;
        if ((f - cB).Length() > rA + rB + tol)
            return 0;
        double L = (f - cA).Length();
        if ((f - cA).Dot(dir) < 0.0)
            L = -L;
        double const u = L - rA - rB - tol;
        return u * gkos_Fabs(u) > best ? 0 : 1;
    }
    case 10:
    case 11:
    case 12: {
        GkVector3d const dir = m_pDirections[0];
        GkVector3d const dir2 = m_pDirections[1];
        A.ComputeSphereBound(cA, rA);
        B.ComputeSphereBound(cB, rB);
        GkVector3d f, g;
        if ((status = gkgu_PointProjectToPlane(cB, cA, dir, f)) != 1000 ||
            (status = gkgu_PointProjectToPlane(f, cA, dir2, g)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if ((g - cA).LengthSquared() > 1e-6 + (rA + rB) * (rA + rB))
            return 0;
        double const L = (f - cA).Length();
        if (m_eOperation == 10) {
            double const u = ((f - cA).Dot(dir2) < 0.0 ? -L : L) - rA - rB;
            return u * gkos_Fabs(u) > best ? 0 : 1;
        }
        if (m_eOperation == 11) {
            double const u = L - rA - rB;
            return (u > 0.0 && u * u > best) ? 0 : 1;
        }
        double const w = L + rA + rB;
        return best > w * w ? 0 : 1;
    }
    case 13:
    case 14: {
        GkVector3d const dir = m_pDirections[0];
        A.ComputeSphereBound(cA, rA);
        B.ComputeSphereBound(cB, rB);
        GkVector3d f;
        if ((status = gkgu_PointProjectToPlane(cB, cA, dir, f)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const L = (f - cA).Length();
        if (m_eOperation == 13) {
            double const u = L - rA - rB;
            return (u > 0.0 && u * u > best) ? 0 : 1;
        }
        double const w = L + rA + rB;
        return best > w * w ? 0 : 1;
    }
    default:
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, my_err_text());
        return 1;
    }
}

void GkTopologySolver::GetBestAnswerSoFar(double& value, double*& pointer) const
{
    pointer = nullptr;
    double const best = m_dBestAnswerSoFarSq;
    if ((m_eCategory == GK_CATEGORY_MINIMUM && best < 1e20) || (m_eCategory == GK_CATEGORY_MAXIMUM && best > 0.0)) {
        value = gkos_Sqrt(best);
        pointer = &value;
    } else if (m_eCategory == GK_CATEGORY_SIGNED_MINIMUM) {
        value = gkos_Sqrt(gkos_Fabs(best));
        if (best < 0.0)
            value = -value;
        pointer = &value;
    }
}

int GkTopologySolver::SolveForThisTopology(GkTopology const* element) const
{
    if (!m_pTopologyFilter)
        return 1;
    void* value = nullptr;
    return m_pTopologyFilter->Lookup(element, value);
}

GkVector3d GkTopologySolver::GetPointFromSolution(GkSolution const& solution, unsigned long index)
{
    GkVector3d point(0.0, 0.0, 0.0);
    unsigned long k = 0;
    for (unsigned long i = 0; i < index && i < solution.m_lNumObjects && i < 5; ++i) {
        GkObject const* object = solution.m_pObjects[i];
        if (!object)
            continue;
        if (object->IsKindOf(GK_TYPE_CURVE) || object->IsKindOf(GK_TYPE_EDGE))
            k += 1;
        else if (object->IsKindOf(GK_TYPE_FACE))
            k += 2;
    }
    GkObject const* object = index < solution.m_lNumObjects && index < 5 ? solution.m_pObjects[index] : nullptr;
    double const* p = solution.m_sStart.m_dParameters;
    long status = 1001;
    if (object && object->IsKindOf(GK_TYPE_VERTEX)) {
        point = static_cast<GkVertex const*>(object)->GetPoint();
        status = 1000;
    } else if (object && object->IsKindOf(GK_TYPE_EDGE) && k < 10) {
        GkCurve const* curve = static_cast<GkEdge const*>(object)->GetCurve();
        status = curve ? curve->EvaluatePoint(p[k], point) : 1006;
    } else if (object && object->IsKindOf(GK_TYPE_CURVE) && k < 10) {
        status = static_cast<GkCurve const*>(object)->EvaluatePoint(p[k], point);
    } else if (object && object->IsKindOf(GK_TYPE_FACE) && k + 1 < 10) {
        GkSurface const* surface = static_cast<GkFace const*>(object)->GetSurfacePointer();
        status = surface ? surface->EvaluatePoint(GkVector2d(p[k], p[k + 1]), point) : 1006;
    } else {
        point = GkVector3d(0.0, 0.0, 0.0);
    }
    if (status != 1000)
        GK_REPORT(status);
    return point;
}

long GkTopologySolver::LocalSolve(GkTreeNode** tuple, int& keepGoing)
{
    keepGoing = 0;
    GkTreeNode* query = tuple[0];
    GkTreeNode* element = tuple[1];
    if (!m_pLocalSolver || !query || !element)
        GKTS_FAIL(1006);
    // The entries of both nodes are read along their chains in place, in the
    // order GkTreeNode::GetObjectList lists them: no solve edits a tree it
    // is walking, so the chains hold still under the loops.
    GkObjectList const* const queries =
        query->m_lKind == 8 ? static_cast<GkObjectList const*>(query->m_pObject) : nullptr;
    GkObjectList const* const elements =
        element->m_lKind == 8 ? static_cast<GkObjectList const*>(element->m_pObject) : nullptr;
    // An intersection's test is the query's box grown by the tolerance
    // against each box (MayContainAnswer): grown once for all of them.
    int const grownOnce = m_eOperation == 0;
    for (GkObjectList const* a = queries; a; a = a->m_pNext) {
        GkExtent3d grown = a->m_sBox;
        if (grownOnce) {
            grown.ExpandAbsolute(m_dTolerance);
            if (grown.AreDisjoint(element->m_sBox))
                continue;
        } else if (!MayContainAnswer(a->m_sBox, element->m_sBox)) {
            continue;
        }
        for (GkObjectList const* b = elements; b; b = b->m_pNext) {
            if (grownOnce ? grown.AreDisjoint(b->m_sBox) : !MayContainAnswer(a->m_sBox, b->m_sBox))
                continue;
            GKTS_TRY(m_pLocalSolver->SolveIt(a->m_pObject, b->m_pObject));
        }
    }
    keepGoing = (query->m_pChild1 || query->m_pChild2 || element->m_pChild1 || element->m_pChild2) ? 1 : 0;
    return 1000;
}

long GkTopologySolver::SolveTrees(GkTree& queryTree, GkTree& elementTree, GkTopoLocalSolver& localSolver)
{
    m_pLocalSolver = &localSolver;
    m_lNumVariables = 0;
    m_pTrees[0] = &queryTree;
    m_pTrees[1] = &elementTree;
    m_lNumTrees = 2;
    // Callers pass 1e20 for "no bound yet", whatever the operation.
    if (m_eCategory == GK_CATEGORY_MAXIMUM && m_dBestAnswerSoFarSq == 1e20)
        m_dBestAnswerSoFarSq = 0.0;
    GkTreeNode* tuple[3] = {queryTree.GetTopNode(), elementTree.GetTopNode(), nullptr};
    if (!tuple[0] || !tuple[1])
        return 1000;
    GKTS_TRY(SolveBranch(tuple));
    return 1000;
}

long GkTopologySolver::SolveTwoTrees(GkTree& treeA, GkTree& treeB, GkTopoLocalSolver& localSolver)
{
    GkTA<GkObjectList*> entries(0, nullptr, 0);
    entries.SetContext(treeA.GetContext());
    GKTS_TRY(treeA.GetObjectList(entries));
    GkTreeNode node;
    GkObjectList single;
    GkTree leaf(GkVector3d(0.0, 0.0, 0.0), 0.0, &node, &single);
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        node.m_sBox = entries[i]->m_sBox;
        single.m_sBox = entries[i]->m_sBox;
        single.m_pObject = entries[i]->m_pObject;
        single.m_pNext = nullptr;
        GKTS_TRY(SolveTrees(leaf, treeB, localSolver));
    }
    return 1000;
}

// ============================================================================
// Local solvers
// ============================================================================

namespace {

// The sign of the values: negated when the element comes first in a signed
// search (operation 9 turns its direction instead).
double my_sign(GkTopologySolver const& solver, int elementFirst)
{
    return (elementFirst && solver.GetCategory() == GK_CATEGORY_SIGNED_MINIMUM && solver.GetOperation() != 9) ? -1.0
                                                                                                              : 1.0;
}

// The bound handed to a geometric solver, times the sign.
double const* my_bound(GkTopologySolver const& solver, double c, double& value)
{
    double* pointer = nullptr;
    solver.GetBestAnswerSoFar(value, pointer);
    if (pointer)
        value *= c;
    return pointer;
}

// The directions of a solve: the solver's, with the first turned for
// operation 9 when the element comes first.
GkVector3d const* my_directions(GkTopologySolver const& solver, int elementFirst, GkVector3d* turned)
{
    GkVector3d const* dirs = solver.GetDirections();
    if (!dirs || solver.GetOperation() != 9 || !elementFirst)
        return dirs;
    turned[0] = -1.0 * dirs[0];
    turned[1] = turned[0];
    return turned;
}

void my_set_objects(GkSolution& solution, GkObject* nonElement, GkObject* element, int elementFirst)
{
    solution.m_lNumObjects = 0;
    GkObject* ordered[2] = {elementFirst ? element : nonElement, elementFirst ? nonElement : element};
    for (int i = 0; i < 2; ++i)
        if (ordered[i])
            solution.m_pObjects[solution.m_lNumObjects++] = ordered[i];
}

// Completes a solution with its objects (operand order) and sign and files it.
void my_file(GkTopologySolver& solver, GkSolution solution, GkObject* nonElement, GkObject* element,
             int elementFirst, double c)
{
    if (solution.m_lType != GK_ST_RANGE_OF_VALUES)
        solution.m_sEnd = solution.m_sStart;
    my_set_objects(solution, nonElement, element, elementFirst);
    my_scale_values(solution, c);
    solver.AddSortedSolution(solution, 0);
}

} // namespace

GkTopoLocalSolver::GkTopoLocalSolver(GkTopologySolver& solver, int elementFirst)
    : m_rSolver(solver), m_bElementFirst(elementFirst)
{
}
GkTopoLocalSolver::~GkTopoLocalSolver() {}
long GkTopoLocalSolver::SolveIt(GkObject*, GkObject*)
{
    GKTS_FAIL(1001);
}

GkTLSPoint::GkTLSPoint(GkTopologySolver& solver, int elementFirst)
    : GkTopoLocalSolver(solver, elementFirst), m_sPoint(0.0, 0.0, 0.0), m_pSourceVertex(nullptr)
{
}
GkTLSPoint::~GkTLSPoint() {}

int GkTLSPoint::TakeVertex(GkObject* vertex)
{
    if (!my_operand_is(vertex, GK_TYPE_VERTEX))
        return 0;
    m_sPoint = static_cast<GkVertex*>(vertex)->GetPoint();
    m_pSourceVertex = vertex;
    return 1;
}
long GkTLSPoint::SolveIt(GkObject*, GkObject*)
{
    GKTS_FAIL(1001);
}

// ---- point x vertex -----------------------------------------------------------

GkTLSPointVertex::GkTLSPointVertex(GkTopologySolver& solver, int elementFirst) : GkTLSPoint(solver, elementFirst) {}
GkTLSPointVertex::~GkTLSPointVertex() {}

long GkTLSPointVertex::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!operand)
        GKTS_FAIL(1006);
    if (!my_operand_is(operand, GK_TYPE_VERTEX))
        return 1000;
    GkVertex* vertex = static_cast<GkVertex*>(operand);
    GkSolverOperationType const op = m_rSolver.GetOperation();
    GkVector3d const* dirs = m_rSolver.GetDirections();
    double const tol = m_rSolver.GetTolerance();
    double const best = m_rSolver.GetBestAnswerSq();
    GkVector3d const V = vertex->GetPoint();
    GkVector3d const g = m_sPoint - V;
    double d2 = g.LengthSquared();
    double o = 1.0;
    if (my_is_projected(op)) {
        GkVector3d const u = (dirs[0] * g) * dirs[0];
        if (op <= 12 && !u.IsParallelTo(dirs[1], 2.0))
            return 1000;
        d2 = u.LengthSquared();
        if (op == 10 && u.Dot(dirs[1]) < 0.0)
            o = -1.0;
    }
    if (m_bElementFirst && m_rSolver.GetCategory() == GK_CATEGORY_SIGNED_MINIMUM)
        o = -o;
    switch (op) {
    case 0:
    case 5:
        break;
    case 3:
    case 11:
    case 13:
        if (d2 > best && gkos_Sqrt(d2) - tol > gkos_Sqrt(best))
            return 1000;
        break;
    case 4:
    case 12:
    case 14:
        if (best > d2 && gkos_Sqrt(best) > gkos_Sqrt(d2) + tol)
            return 1000;
        break;
    case 8:
    case 9: {
        double s = 0.0;
        GKTS_TRY(gkgu_LineClosestPoint(m_sPoint, dirs[0], V, s));
        double const limit = tol + vertex->GetTolerance();
        if (op == 8) {
            if (s < -1e-12 * m_sPoint.GetMaxDimension())
                return 1000;
            double const ahead = s > 0.0 ? s : 0.0;
            if ((m_sPoint + ahead * dirs[0] - V).Length() > limit)
                return 1000;
        }
        if ((m_sPoint + s * dirs[0] - V).Length() > limit)
            return 1000;
        if (m_bElementFirst)
            s = -s;
        d2 = s * s;
        o = s < 0.0 ? -1.0 : 1.0;
        break;
    }
    case 10:
        if (o * d2 > best) {
            double r = gkos_Sqrt(gkos_Fabs(best));
            if (best < 0.0)
                r = -r;
            if (r < o * gkos_Sqrt(d2) - tol)
                return 1000;
        }
        break;
    default:
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, my_err_text());
        break;
    }
    GkSolution solution;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 0;
    solution.m_sStart.m_dValue = o * gkos_Sqrt(d2);
    solution.m_sEnd = solution.m_sStart;
    my_set_objects(solution, m_pSourceVertex, vertex, m_bElementFirst);
    m_rSolver.AddSortedSolution(solution, 0);
    return 1000;
}

GkTLSVertexVertex::GkTLSVertexVertex(GkTopologySolver& solver, int elementFirst)
    : GkTLSPointVertex(solver, elementFirst)
{
}
GkTLSVertexVertex::~GkTLSVertexVertex() {}

long GkTLSVertexVertex::SolveIt(GkObject* first, GkObject* second)
{
    if (!TakeVertex(m_bElementFirst ? second : first))
        return 1000;
    return GkTLSPointVertex::SolveIt(first, second);
}

// ---- point x curve and edge ---------------------------------------------------

GkTLSPointCurve::GkTLSPointCurve(GkTopologySolver& solver, int elementFirst)
    : GkTLSPoint(solver, elementFirst), m_pOwner(nullptr), m_sInterval(), m_pUVCurve(nullptr)
{
}
GkTLSPointCurve::~GkTLSPointCurve() {}

long GkTLSPointCurve::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!my_operand_is(operand, GK_TYPE_CURVE))
        return 1000;
    GkCurve const* curve = static_cast<GkCurve const*>(operand);
    double const c = my_sign(m_rSolver, m_bElementFirst);
    double boundValue = 0.0;
    double const* bound = my_bound(m_rSolver, c, boundValue);
    GkVector3d turned[2];
    GkVector3d const* dirs = my_directions(m_rSolver, m_bElementFirst, turned);
    // A point finds one or two places on a curve; the array grows past its
    // room when it finds more. The room is left unmade: the array writes each
    // record as it takes it into use.
    GkSolutionRoom<2> room;
    GkSolutionArray found(room.kRecords, room.Records());
    GKTS_TRY(curve->GlobalPointSolve(m_sInterval, m_rSolver.GetOperation(), m_sPoint, m_rSolver.GetTolerance(), bound,
                                     dirs, 1, found));
    GkObject* named = m_pOwner ? m_pOwner : operand;
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkSolution solution = found[i];
        GkSolutionEnd* ends[2] = {&solution.m_sStart, &solution.m_sEnd};
        solution.m_lNumParameters = 1;
        if (m_pUVCurve) {
            for (int e = 0; e < 2; ++e) {
                GkVector3d uv;
                GKTS_TRY(m_pUVCurve->EvaluatePoint(ends[e]->m_dParameters[0], uv));
                ends[e]->m_dParameters[0] = uv.x;
                ends[e]->m_dParameters[1] = uv.y;
            }
            solution.m_lNumParameters = 2;
        }
        my_file(m_rSolver, solution, m_pSourceVertex, named, m_bElementFirst, c);
    }
    return 1000;
}

GkTLSPointEdge::GkTLSPointEdge(GkTopologySolver& solver, int elementFirst) : GkTLSPointCurve(solver, elementFirst) {}
GkTLSPointEdge::~GkTLSPointEdge() {}

long GkTLSPointEdge::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!my_operand_is(operand, GK_TYPE_CURVE))
        return 1000;
    return my_over_edges_of(operand, &m_rSolver, [&](GkEdge* edge) {
        m_pOwner = edge;
        m_sInterval = edge->GetInterval();
        return GkTLSPointCurve::SolveIt(first, second);
    });
}

GkTLSVertexEdge::GkTLSVertexEdge(GkTopologySolver& solver, int elementFirst) : GkTLSPointEdge(solver, elementFirst) {}
GkTLSVertexEdge::~GkTLSVertexEdge() {}

long GkTLSVertexEdge::SolveIt(GkObject* first, GkObject* second)
{
    if (!TakeVertex(m_bElementFirst ? second : first))
        return 1000;
    return GkTLSPointEdge::SolveIt(first, second);
}

// ---- point x face -------------------------------------------------------------

GkTLSPointFace::GkTLSPointFace(GkTopologySolver& solver, int elementFirst) : GkTLSPoint(solver, elementFirst) {}
GkTLSPointFace::~GkTLSPointFace() {}

// The line is taken in the torus's frame, from its point nearest the centre
// and along its unit direction, so the quartic in s has no cubic term:
// (|p|^2 + A^2 - B^2)^2 - 4 A^2 (x^2 + y^2). Its roots are confirmed by its
// critical points: between two of them the quartic is monotone, so the sign
// changes count the hits and each root lies alone in its bracket. A line
// passing within a hundred tolerances of the tube at a critical point is a
// near double root: the general solve decides.
namespace {

long my_torus_line_hits(GkAxis2Placement const& frame, double A, double B, GkSurface const& torus,
                        GkExtent2d const& domain, GkVector3d const& origin, GkVector3d const& direction, int rayFlag,
                        double tolerance, GkSolutionArray& hits)
{
    hits.ReSet();
    if (!(B > 0.0) || !(A > B))
        return 1001;
    double const dd = direction.Length();
    if (!(dd > 1e-12))
        return 1001;
    GkVector3d const X = frame.GetXAxis(), Y = frame.GetYAxis(), Z = frame.GetZAxis();
    GkVector3d const rel = origin - frame.GetOrigin();
    GkVector3d const o(rel.Dot(X), rel.Dot(Y), rel.Dot(Z));
    GkVector3d const dl(direction.Dot(X), direction.Dot(Y), direction.Dot(Z));
    double const dlen = dl.Length();
    if (gkos_Fabs(dlen - dd) > 1e-9 * dd || gkos_Fabs(X.Length() - 1.0) > 1e-9 ||
        gkos_Fabs(Y.Length() - 1.0) > 1e-9 || gkos_Fabs(Z.Length() - 1.0) > 1e-9 || gkos_Fabs(X.Dot(Y)) > 1e-9)
        return 1001; // not an orthonormal frame
    GkVector3d const e = dl / dlen;
    double const shift = o.Dot(e);
    GkVector3d const o0 = o - shift * e;
    double const m = o0.LengthSquared();
    double const L = A + B;
    double const margin = 100.0 * tolerance + 1e-9 * L;
    if (gkos_Sqrt(m) > L + margin)
        return 1000; // outside the torus's bounding sphere
    // In sigma = s / L, the quartic divided by L^4.
    double const a = e.x * e.x + e.y * e.y;
    double const b = 2.0 * (o0.x * e.x + o0.y * e.y);
    double const c = o0.x * o0.x + o0.y * o0.y;
    double const k = m + A * A - B * B;
    double const L2 = L * L;
    double const q0 = (k * k - 4.0 * A * A * c) / (L2 * L2);
    double const q1 = -4.0 * A * A * b / (L2 * L);
    double const q2 = (2.0 * k - 4.0 * A * A * a) / L2;
    auto f = [&](double x) { return ((x * x + q2) * x + q1) * x + q0; };
    auto df = [&](double x) { return (4.0 * x * x + 2.0 * q2) * x + q1; };
    // The distance off the tube at a point of the line, in model units.
    auto off = [&](double sigma) {
        GkVector3d const p = o0 + (sigma * L) * e;
        double const rho = gkos_Sqrt(p.x * p.x + p.y * p.y);
        double const dr = rho - A;
        return gkos_Sqrt(dr * dr + p.z * p.z) - B;
    };
    double crit[3] = {0.0, 0.0, 0.0};
    unsigned long nc = 0;
    double cubic[4] = {q1, 2.0 * q2, 0.0, 4.0};
    if (GkPolynomial::SolveCubicEqn(cubic, 1e-14, nc, crit) != 1000 || nc == 0 || nc > 3)
        return 1001;
    std::sort(crit, crit + nc);
    for (unsigned long i = 0; i < nc; ++i) {
        if (!std::isfinite(crit[i]) || gkos_Fabs(off(crit[i])) <= margin)
            return 1001;
        // A critical point the cubic solver gave imprecisely, or a flat
        // stretch where two merged: not sure.
        double const slope = 4.0 * gkos_Fabs(crit[i]) * crit[i] * crit[i] + 2.0 * gkos_Fabs(q2 * crit[i]) +
                             gkos_Fabs(q1);
        if (gkos_Fabs(df(crit[i])) > 1e-8 * (1.0 + slope))
            return 1001;
    }
    double roots[4] = {0.0, 0.0, 0.0, 0.0};
    unsigned long nr = 0;
    double quartic[5] = {q0, q1, q2, 0.0, 1.0};
    if (GkPolynomial::SolveQuarticEqn(quartic, 1e-14, nr, roots) != 1000 || nr > 4)
        return 1001;
    // Brackets: (-inf, c0), (c0, c1), ..., (c_last, +inf); f is positive at
    // both infinities.
    double found[4];
    unsigned long nf = 0;
    for (unsigned long i = 0; i <= nc; ++i) {
        double const lo = i == 0 ? -HUGE_VAL : crit[i - 1];
        double const hi = i == nc ? HUGE_VAL : crit[i];
        double const flo = i == 0 ? 1.0 : f(lo);
        double const fhi = i == nc ? 1.0 : f(hi);
        if ((flo > 0.0) == (fhi > 0.0))
            continue;
        double root = 0.0;
        int inside = 0;
        for (unsigned long r = 0; r < nr; ++r) {
            if (roots[r] > lo && roots[r] < hi) {
                root = roots[r];
                ++inside;
            }
        }
        if (inside != 1 || nf == 4)
            return 1001;
        // Newton on the quartic, kept within its bracket.
        for (int step = 0; step < 4; ++step) {
            double const slope = df(root);
            if (!(gkos_Fabs(slope) > 0.0))
                break;
            double const next = root - f(root) / slope;
            if (!(next > lo && next < hi))
                return 1001;
            root = next;
        }
        if (gkos_Fabs(off(root)) > tolerance)
            return 1001;
        found[nf++] = root;
    }
    if (nr != nf)
        return 1001; // a root the sign changes do not account for
    double const behind = -1e-12 * (1.0 + origin.GetMaxDimension());
    for (unsigned long i = 0; i < nf; ++i) {
        double const t = (found[i] * L - shift) / dd;
        if (rayFlag && t < behind)
            continue;
        if (my_add_line_hit(torus, domain, origin + t * direction, t, tolerance, 1, hits) != 1000)
            return 1001;
    }
    return 1000;
}

// A full circle turned about an axis in its plane, as the primitive torus is
// made: the torus it is, from the generator. 0 when it is not one, or not
// surely.
int my_net_torus(GkSurface const* surface, GkAxis2Placement& frame, double& A, double& B)
{
    if (surface->GetType() != 15020)
        return 0;
    GkSurfOfRevolution const* revolution = static_cast<GkSurfOfRevolution const*>(surface);
    GkBSplineCurve* generator = nullptr;
    GkVector3d axisPoint, axis;
    int found = 0;
    GkAxis2Placement arc;
    double radius = 0.0, a0 = 0.0, a1 = 0.0;
    if (revolution->GetCanonical(generator, axisPoint, axis) == 1000 && generator && axis.Length() > 0.0) {
        axis = axis / axis.Length();
        double const size = 1.0 + axisPoint.GetMaxDimension();
        if (generator->IsArc(16, 1e-10 * size, arc, radius, a0, a1) && gkos_Fabs(a1 - a0) >= 360.0 - 1e-9) {
            GkVector3d const centre = arc.GetOrigin();
            GkVector3d const foot = axisPoint + (centre - axisPoint).Dot(axis) * axis;
            GkVector3d const out = centre - foot;
            double const major = out.Length();
            GkVector3d const normal = arc.GetZAxis();
            // The circle's plane holds the axis: its normal is square to the
            // axis and to the way out to the centre.
            if (major > radius && radius > 0.0 && gkos_Fabs(normal.Dot(axis)) < 1e-12 * normal.Length() &&
                gkos_Fabs(normal.Dot(out)) < 1e-12 * normal.Length() * major &&
                frame.SetCanonical(foot, out / major, axis * (out / major)) == 1000) {
                A = major;
                B = radius;
                found = 1;
            }
        }
    }
    return found;
}

} // namespace

int gk_surface_torus(GkSurface const* surface, GkAxis2Placement& frame, double& major, double& minor)
{
    if (!surface)
        return 0;
    if (surface->GetType() == 15015)
        return static_cast<GkTorus const*>(surface)->GetCanonical(frame, major, minor) == 1000 && major > minor &&
               minor > 0.0;
    return my_net_torus(surface, frame, major, minor);
}

long gk_torus_line_hits(GkTorus const& torus, GkExtent2d const& domain, GkVector3d const& origin,
                        GkVector3d const& direction, int rayFlag, double tolerance, GkSolutionArray& hits)
{
    hits.ReSet();
    GkAxis2Placement frame;
    double A = 0.0, B = 0.0;
    if (torus.GetCanonical(frame, A, B) != 1000)
        return 1001;
    return my_torus_line_hits(frame, A, B, torus, domain, origin, direction, rayFlag, tolerance, hits);
}

long gk_net_torus_line_hits(GkSurface const& surface, GkExtent2d const& domain, GkVector3d const& origin,
                            GkVector3d const& direction, int rayFlag, double tolerance, GkSolutionArray& hits)
{
    hits.ReSet();
    GkAxis2Placement frame;
    double A = 0.0, B = 0.0;
    if (!my_net_torus(&surface, frame, A, B))
        return 1001;
    return my_torus_line_hits(frame, A, B, surface, domain, origin, direction, rayFlag, tolerance, hits);
}

long GkTLSPointFace::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!operand)
        GKTS_FAIL(1006);
    if (!my_operand_is(operand, GK_TYPE_SURFACE))
        return 1000;
    GkSurface const* surface = static_cast<GkSurface const*>(operand);
    my_prepare_trimmed_cache(m_rSolver, surface);
    GkSolverOperationType const op = m_rSolver.GetOperation();
    double const tol = m_rSolver.GetTolerance();
    GkFace* faceRoom[4];
    GkTA<GkFace*> faces(4, faceRoom, 0);
    my_faces_of_surface(surface, faces);
    GkSolution room[kLocalRoom];
    GkSolutionArray found(kLocalRoom, room);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        if (my_in_edit(face))
            GKTS_FAIL(1001);
        double const faceTol = tol + face->GetTolerance();
        if (op == 8 || op == 9) {
            GkVector3d turned[2];
            GkVector3d const dir = my_directions(m_rSolver, m_bElementFirst, turned)[0];
            GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
            // A curved surface its face owns has its hits tested through its
            // trimmed-surface tree; made first, that tree also serves the line
            // solve, which would otherwise build a second tree of the surface.
            if (!held && surface->GetOwner() == static_cast<GkObject const*>(face) &&
                !surface->IsKindOf(GK_TYPE_PLANE) && !surface->IsKindOf(15014) &&
                !my_face_is_whole_surface(face, surface))
                held = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface);
            GkSurfaceCache* trimmed =
                held && held->IsKindOf(15100) && my_crosses_own_plane(face, surface, dir)
                    ? static_cast<GkSurfaceCache*>(held)
                    : nullptr;
            long closed = 1001;
            {
                int unused = 0;
                GkTemporaryChangeValue<int> once(trimmed ? trimmed->m_bUseTrims : unused, 0);
                if (surface->IsKindOf(15014))
                    closed = my_sphere_line_hits(*static_cast<GkSphere const*>(surface), face->GetUVDomain(), m_sPoint,
                                                 dir, op == 8 ? 1 : 0, faceTol, found);
                else if (surface->IsKindOf(15015))
                    closed = gk_torus_line_hits(*static_cast<GkTorus const*>(surface), face->GetUVDomain(), m_sPoint,
                                                dir, op == 8 ? 1 : 0, faceTol, found);
                else if (surface->GetType() == 15020)
                    closed = gk_net_torus_line_hits(*surface, face->GetUVDomain(), m_sPoint, dir, op == 8 ? 1 : 0,
                                                    faceTol, found);
                if (closed != 1000)
                    found.ReSet();
                if (closed != 1000)
                    GKTS_TRY(surface->GlobalLineIntersect(face->GetUVDomain(), m_sPoint, dir, nullptr,
                                                          op == 8 ? 1 : 0, faceTol, found));
            }
            // The general solve of a ray gives its first hit inside the trims
            // alone; of the closed form's hits the first the face keeps.
            int const firstKept = closed == 1000 && op == 8;
            double const behind = -1e-12 * m_sPoint.GetMaxDimension();
            auto file = [&](GkSolution const& hit) {
                GkSolution solution;
                solution.m_lType = GK_ST_SINGLE_VALUE;
                solution.m_lNumParameters = 2;
                solution.m_sStart.m_dValue = hit.m_sStart.m_dParameters[0];
                solution.m_sStart.m_dParameters[0] = hit.m_sStart.m_dParameters[1];
                solution.m_sStart.m_dParameters[1] = hit.m_sStart.m_dParameters[2];
                solution.m_sEnd = solution.m_sStart;
                my_set_objects(solution, m_pSourceVertex, face, m_bElementFirst);
                m_rSolver.AddSortedSolution(solution, 0);
            };
            auto keeps = [&](GkSolution const& hit) {
                double const t = hit.m_sStart.m_dParameters[0];
                GkVector2d const uv(hit.m_sStart.m_dParameters[1], hit.m_sStart.m_dParameters[2]);
                return !(op == 8 && t < behind) && my_face_keeps(face, uv, m_sPoint + t * dir, tol);
            };
            int filed = 0;
            for (unsigned long i = 0; i < found.GetSize(); ++i) {
                if (!keeps(found[i]))
                    continue;
                file(found[i]);
                filed = 1;
                if (firstKept)
                    break;
            }
            // A surface shared by the members of a composite face has no trims
            // of this member for the solve to keep to: its first crossing may
            // lie on another member or on none, and a farther one this member
            // keeps would be lost (a ray through a hole cut across the members
            // would pass through the hole's far wall). All the line's
            // crossings are then asked for and the first this member keeps is
            // taken, as of a closed form's.
            if (op == 8 && closed != 1000 && !filed && found.GetSize() &&
                surface->GetOwner() != static_cast<GkObject const*>(face)) {
                GkSolution more[kLocalRoom];
                GkSolutionArray crossings(kLocalRoom, more);
                // Only a second look: where it fails the member gives no hit,
                // as before it was asked.
                if (surface->GlobalLineIntersect(face->GetUVDomain(), m_sPoint, dir, nullptr, 0, faceTol,
                                                 crossings) != 1000)
                    crossings.ReSet();
                long nearest = -1;
                for (unsigned long i = 0; i < crossings.GetSize(); ++i)
                    if (keeps(crossings[i]) &&
                        (nearest < 0 || crossings[i].m_sStart.m_dParameters[0] <
                                            crossings[(unsigned long)nearest].m_sStart.m_dParameters[0]))
                        nearest = (long)i;
                if (nearest >= 0)
                    file(crossings[(unsigned long)nearest]);
            }
            continue;
        }
        if (my_is_projected(op)) {
            GkTA<GkCurve*> curves(*face->GetContext());
            GkTA<GkCurve*> uvCurves(*face->GetContext());
            GKTS_TRY(my_get_face_silhouettes(face, m_rSolver.GetDirections()[0], tol, curves, uvCurves));
            long status = 1000;
            for (unsigned long k = 0; k < curves.GetSize() && status == 1000; ++k) {
                GkTLSPointCurve inner(m_rSolver, m_bElementFirst);
                inner.SetPoint(m_sPoint);
                inner.SetSourceVertex(m_pSourceVertex);
                inner.SetOwner(face);
                inner.SetInterval(curves[k]->GetNaturalInterval());
                inner.SetUVCurve(k < uvCurves.GetSize() ? uvCurves[k] : nullptr);
                status = inner.SolveIt(curves[k], curves[k]);
            }
            my_delete_curves(curves);
            my_delete_curves(uvCurves);
            if (status != 1000)
                GKTS_FAIL(status);
            continue;
        }
        double const c = my_sign(m_rSolver, m_bElementFirst);
        double boundValue = 0.0;
        double const* bound = my_bound(m_rSolver, c, boundValue);
        GKTS_TRY(surface->GlobalPointSolve(face->GetUVDomain(), op, m_sPoint, faceTol, bound, 1, found));
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            GkSolution solution = found[i];
            if (!my_face_keeps_uv(face, GkVector2d(solution.m_sStart.m_dParameters[0],
                                                   solution.m_sStart.m_dParameters[1])))
                continue;
            solution.m_lNumParameters = 2;
            my_file(m_rSolver, solution, m_pSourceVertex, face, m_bElementFirst, c);
        }
    }
    return 1000;
}

GkTLSVertexFace::GkTLSVertexFace(GkTopologySolver& solver, int elementFirst) : GkTLSPointFace(solver, elementFirst) {}
GkTLSVertexFace::~GkTLSVertexFace() {}

long GkTLSVertexFace::SolveIt(GkObject* first, GkObject* second)
{
    if (!TakeVertex(m_bElementFirst ? second : first))
        return 1000;
    return GkTLSPointFace::SolveIt(first, second);
}

// ---- curve queries ------------------------------------------------------------

GkTLSCurve::GkTLSCurve(GkTopologySolver& solver, int elementFirst)
    : GkTopoLocalSolver(solver, elementFirst), m_pCurve(nullptr), m_sInterval(), m_pEdge(nullptr),
      m_pOwnerFace(nullptr), m_pUVCurve(nullptr)
{
}
GkTLSCurve::~GkTLSCurve() {}
long GkTLSCurve::SolveIt(GkObject*, GkObject*)
{
    GKTS_FAIL(1001);
}
void GkTLSCurve::SetCurve(GkCurve const* curve, GkExtent1d const& interval)
{
    m_pCurve = const_cast<GkCurve*>(curve);
    m_sInterval = interval;
}

GkTLSCurveVertex::GkTLSCurveVertex(GkTopologySolver& solver, int elementFirst) : GkTLSCurve(solver, elementFirst) {}
GkTLSCurveVertex::~GkTLSCurveVertex() {}

long GkTLSCurveVertex::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!my_operand_is(operand, GK_TYPE_VERTEX) || !m_pCurve)
        return 1000;
    GkTLSPointCurve inner(m_rSolver, !m_bElementFirst);
    inner.SetPoint(static_cast<GkVertex*>(operand)->GetPoint());
    inner.SetSourceVertex(operand);
    inner.SetOwner(m_pEdge);
    inner.SetInterval(m_pEdge ? m_pEdge->GetInterval() : m_sInterval);
    GKTS_TRY(inner.SolveIt(m_pCurve, m_pCurve));
    return 1000;
}

GkTLSEdgeVertex::GkTLSEdgeVertex(GkTopologySolver& solver, int elementFirst)
    : GkTLSCurveVertex(solver, elementFirst)
{
}
GkTLSEdgeVertex::~GkTLSEdgeVertex() {}

long GkTLSEdgeVertex::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* curve = m_bElementFirst ? second : first;
    GkObject* vertex = m_bElementFirst ? first : second;
    if (!my_operand_is(curve, GK_TYPE_CURVE))
        return 1000;
    return my_over_edges_of(curve, nullptr, [&](GkEdge* edge) {
        m_pEdge = edge;
        SetCurve(edge->GetCurve(), edge->GetInterval());
        return GkTLSCurveVertex::SolveIt(vertex, vertex);
    });
}

GkTLSCurveCurve::GkTLSCurveCurve(GkTopologySolver& solver, int elementFirst)
    : GkTLSCurve(solver, elementFirst), m_pCurve2(nullptr), m_sInterval2(), m_pEdge2(nullptr),
      m_pOwnerFace2(nullptr), m_pUVCurve2(nullptr)
{
}
GkTLSCurveCurve::~GkTLSCurveCurve() {}

void GkTLSCurveCurve::SetSecond(GkCurve const* curve, GkExtent1d const& interval, GkEdge* edge, GkObject* ownerFace,
                                GkCurve* uvCurve)
{
    m_pCurve2 = const_cast<GkCurve*>(curve);
    m_sInterval2 = interval;
    m_pEdge2 = edge;
    m_pOwnerFace2 = ownerFace;
    m_pUVCurve2 = uvCurve;
}

namespace {

struct GkCurveSide {
    GkCurve* curve;
    GkExtent1d interval;
    GkObject* named;
    GkCurve* uvCurve;
};

// The parameters of one side at one end: (u, v) through its parameter-space
// curve, else t; appended at k.
long my_side_parameters(GkCurveSide const& side, double t, double* out, unsigned long& k)
{
    if (side.uvCurve) {
        GkVector3d uv;
        long const status = side.uvCurve->EvaluatePoint(t, uv);
        if (status != 1000)
            return status;
        out[k++] = uv.x;
        out[k++] = uv.y;
        return 1000;
    }
    out[k++] = t;
    return 1000;
}

} // namespace

long GkTLSCurveCurve::SolveIt(GkObject*, GkObject*)
{
    if (!m_pCurve || !m_pCurve2)
        GKTS_FAIL(1006);
    GkCurveSide const query = {m_pCurve, m_sInterval,
                               m_pEdge ? (GkObject*)m_pEdge : (m_pOwnerFace ? m_pOwnerFace : (GkObject*)m_pCurve),
                               m_pOwnerFace && !m_pEdge ? m_pUVCurve : nullptr};
    GkCurveSide const element = {
        m_pCurve2, m_sInterval2,
        m_pEdge2 ? (GkObject*)m_pEdge2 : (m_pOwnerFace2 ? m_pOwnerFace2 : (GkObject*)m_pCurve2),
        m_pOwnerFace2 && !m_pEdge2 ? m_pUVCurve2 : nullptr};
    GkCurveSide const& X = m_bElementFirst ? element : query;
    GkCurveSide const& Y = m_bElementFirst ? query : element;
    double const c = my_sign(m_rSolver, m_bElementFirst);
    double boundValue = 0.0;
    double const* bound = my_bound(m_rSolver, c, boundValue);
    GkSolverOperationType const op = m_rSolver.GetOperation();
    // Two curves meet in a few places; the array grows past its room when
    // they meet in more. The room is left unmade: the array writes each
    // record as it takes it into use.
    GkSolutionRoom<4> room;
    GkSolutionArray found(room.kRecords, room.Records());
    if (op == 0)
        GKTS_TRY(X.curve->GlobalCurveIntersect(X.interval, *Y.curve, Y.interval, m_rSolver.GetTolerance(), found));
    else
        GKTS_TRY(X.curve->GlobalCurveSolve(X.interval, *Y.curve, Y.interval, op, m_rSolver.GetTolerance(), bound,
                                           m_rSolver.GetDirections(), 1, found));
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkSolution solution = found[i];
        if (solution.m_lType != GK_ST_RANGE_OF_VALUES)
            solution.m_sEnd = solution.m_sStart;
        GkSolutionEnd* ends[2] = {&solution.m_sStart, &solution.m_sEnd};
        unsigned long count = 0;
        for (int e = 0; e < 2; ++e) {
            double const tX = ends[e]->m_dParameters[0];
            double const tY = ends[e]->m_dParameters[1];
            double params[4];
            unsigned long k = 0;
            GKTS_TRY(my_side_parameters(X, tX, params, k));
            GKTS_TRY(my_side_parameters(Y, tY, params, k));
            for (unsigned long j = 0; j < k; ++j)
                ends[e]->m_dParameters[j] = params[j];
            count = k;
        }
        solution.m_lNumParameters = count;
        solution.m_lNumObjects = 2;
        solution.m_pObjects[0] = X.named;
        solution.m_pObjects[1] = Y.named;
        my_scale_values(solution, c);
        m_rSolver.AddSortedSolution(solution, 0);
    }
    return 1000;
}

GkTLSCurveEdge::GkTLSCurveEdge(GkTopologySolver& solver, int elementFirst) : GkTLSCurveCurve(solver, elementFirst) {}
GkTLSCurveEdge::~GkTLSCurveEdge() {}

long GkTLSCurveEdge::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!my_operand_is(operand, GK_TYPE_CURVE))
        return 1000;
    // An edge of the B-rep the curve's own piece was built to meet at a shared
    // vertex, and met nowhere else: the vertex's solve files the touch.
    // The curve is the same for every edge of the walk: its ends and hull
    // are read once, with its box.
    int const endTouchesKnown = t_endTouchesKnown && m_rSolver.GetOperation() == 0 && !m_bElementFirst && m_pCurve;
    GkQueryCurveBox const* held = t_queryCurveBox;
    int const heldHere = endTouchesKnown && held && held->curve == m_pCurve &&
                         held->interval.GetMin() == m_sInterval.GetMin() &&
                         held->interval.GetMax() == m_sInterval.GetMax();
    GkQueryCurveEnds own;
    GkQueryCurveEnds& query = heldHere ? held->ends : own;
    return my_over_edges_of(operand, &m_rSolver, [&](GkEdge* edge) {
        if (endTouchesKnown &&
            my_meets_only_at_end_vertex(*m_pCurve, m_sInterval, *edge, m_rSolver.GetTolerance(), query))
            return 1000L;
        SetSecond(edge->GetCurve(), edge->GetInterval(), edge, nullptr, nullptr);
        return GkTLSCurveCurve::SolveIt(first, second);
    });
}

GkTLSEdgeEdge::GkTLSEdgeEdge(GkTopologySolver& solver, int elementFirst) : GkTLSCurveEdge(solver, elementFirst) {}
GkTLSEdgeEdge::~GkTLSEdgeEdge() {}

long GkTLSEdgeEdge::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? second : first;
    if (!my_operand_is(operand, GK_TYPE_CURVE))
        return 1000;
    return my_over_edges_of(operand, nullptr, [&](GkEdge* edge) {
        m_pEdge = edge;
        SetCurve(edge->GetCurve(), edge->GetInterval());
        return GkTLSCurveEdge::SolveIt(first, second);
    });
}

// ---- curve x face -------------------------------------------------------------

GkTLSCurveFace::GkTLSCurveFace(GkTopologySolver& solver, int elementFirst) : GkTLSCurve(solver, elementFirst) {}
GkTLSCurveFace::~GkTLSCurveFace() {}

namespace {

// The first foot of a point on the face's surface over its UV domain, with the
// trim test held off (the point came from a stretch already known to be on
// the face); found 0 when there is none.
long my_foot_on_face(GkFace const* face, GkVector3d const& point, double tolerance, GkVector2d& uv, int& found)
{
    found = 0;
    GkSurface const* surface = face->GetSurfacePointer();
    GkSurfaceCache* cache = surface ? gksolve::gksurf_GetSurfaceCache(surface) : nullptr;
    if (!cache)
        return 1006;
    GkCacheCheckOutIn hold(cache);
    GkTemporaryChangeValue<int> noTrims(cache->m_bUseTrims, 0);
    GkSolution room[4];
    GkSolutionArray feet(4, room);
    long const status = surface->GlobalPointSolve(face->GetUVDomain(), 0, point, tolerance, nullptr, 1, feet);
    if (status != 1000)
        return status;
    if (feet.GetSize()) {
        found = 1;
        uv = GkVector2d(feet[0].m_sStart.m_dParameters[0], feet[0].m_sStart.m_dParameters[1]);
    }
    return 1000;
}

} // namespace

GkEndTouchesKnown::GkEndTouchesKnown() { ++t_endTouchesArmed; }

GkEndTouchesKnown::~GkEndTouchesKnown() { --t_endTouchesArmed; }

int GkEndTouchesKnown::IsLive() { return t_endTouchesArmed > 0; }

GkEndTouchesKnown::EdgeSolve::EdgeSolve() : m_bOn(t_endTouchesArmed > 0)
{
    if (m_bOn)
        ++t_endTouchesKnown;
}

GkEndTouchesKnown::EdgeSolve::~EdgeSolve()
{
    if (m_bOn)
        --t_endTouchesKnown;
}

long GkTLSCurveFace::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? first : second;
    if (!operand)
        GKTS_FAIL(1006);
    if (!my_operand_is(operand, GK_TYPE_SURFACE) || !m_pCurve)
        return 1000;
    GkSurface const* surface = static_cast<GkSurface const*>(operand);
    my_prepare_trimmed_cache(m_rSolver, surface);
    GkSolverOperationType const op = m_rSolver.GetOperation();
    double const tol = m_rSolver.GetTolerance();
    GkObject* curveSide = m_pEdge ? (GkObject*)m_pEdge : (m_pOwnerFace ? m_pOwnerFace : (GkObject*)m_pCurve);
    // The faces on the surface: mostly its owner alone, taken without a
    // list; a composite's members as my_faces_of_surface lists them.
    GkObject* const owner = surface->GetOwner();
    GkFace* single = nullptr;
    GkFace* faceRoom[4];
    std::optional<GkTA<GkFace*>> members;
    if (owner && gktopo_IsCompositeFace(owner)) {
        members.emplace(4, faceRoom, 0);
        my_faces_of_surface(surface, *members);
    } else if (owner && owner->IsKindOf(GK_TYPE_FACE)) {
        single = static_cast<GkFace*>(owner);
    }
    unsigned long const faceCount = members ? members->GetSize() : (single ? 1 : 0);
    // The crossings' room is made at the first solve: most faces an offset
    // piece's edge is tried against touch it only at an end vertex and are
    // passed without one.
    static_assert(std::is_trivially_destructible<GkSolution>::value, "the room is given up unwound");
    alignas(GkSolution) unsigned char roomBytes[kLocalRoom * sizeof(GkSolution)];
    std::optional<GkSolutionArray> made;
    auto crossings = [&]() -> GkSolutionArray& {
        if (!made) {
            GkSolution* room = reinterpret_cast<GkSolution*>(roomBytes);
            for (unsigned long k = 0; k < kLocalRoom; ++k)
                new (room + k) GkSolution();
            made.emplace(kLocalRoom, room);
        }
        return *made;
    };
    // The pieces a merge cuts from one face keep its surface and often its
    // parameter box: the crossings over the same box and tolerance are those
    // just found, and only which of them each face keeps differs. Other
    // operations narrow by the best answer so far, which the last face moved.
    int crossingsHeld = 0;
    GkExtent2d heldDomain;
    double heldTol = 0.0;
    // The curve's end points are the same for every face the walk tries it
    // against, and for the edges tried before them: read once, with its box.
    GkQueryCurveBox const* const held = t_queryCurveBox;
    GkQueryCurveEnds* const heldEnds = held && held->curve == m_pCurve &&
                                               my_same_bits(held->interval.GetMin(), m_sInterval.GetMin()) &&
                                               my_same_bits(held->interval.GetMax(), m_sInterval.GetMax())
                                           ? &held->ends
                                           : nullptr;
    for (unsigned long f = 0; f < faceCount; ++f) {
        GkFace* face = members ? (*members)[f] : single;
        if (my_in_edit(face))
            GKTS_FAIL(1001);
        double const faceTol = tol + face->GetTolerance();
        if (my_is_projected(op)) {
            GkTA<GkCurve*> curves(*face->GetContext());
            GkTA<GkCurve*> uvCurves(*face->GetContext());
            GKTS_TRY(my_get_face_silhouettes(face, m_rSolver.GetDirections()[0], tol, curves, uvCurves));
            long status = 1000;
            for (unsigned long k = 0; k < curves.GetSize() && status == 1000; ++k) {
                GkTLSCurveCurve inner(m_rSolver, m_bElementFirst);
                inner.SetCurve(m_pCurve, m_sInterval);
                inner.SetEdge(m_pEdge);
                inner.SetOwnerFace(m_pOwnerFace);
                inner.SetUVCurve(m_pUVCurve);
                inner.SetSecond(curves[k], curves[k]->GetNaturalInterval(), nullptr, face,
                                k < uvCurves.GetSize() ? uvCurves[k] : nullptr);
                status = inner.SolveIt(curves[k], curves[k]);
            }
            my_delete_curves(curves);
            my_delete_curves(uvCurves);
            if (status != 1000)
                GKTS_FAIL(status);
            continue;
        }
        // A face of the B-rep the curve's own pieces were built to meet at a
        // shared vertex: the touch there is found with the vertex.
        GkEndVertices ends;
        int const endTouchesKnown =
            op == 0 && t_endTouchesKnown && ends.Find(face, *m_pCurve, m_sInterval, faceTol, heldEnds);
        // A piece's edge laid along an edge of the face, as the pieces meet:
        // the curve runs on the surface and the face classifies it on that
        // edge from end to end, which files nothing. The edge solve finds it.
        if (endTouchesKnown && ends.atVertex[0] && ends.atVertex[1] &&
            my_runs_along_edge(face, *m_pCurve, m_sInterval, tol))
            continue;
        GkFaceBoxOnce faceBox;
        if (endTouchesKnown && my_reaches_only_at_end(face, *m_pCurve, m_sInterval, ends, faceBox))
            continue;
        if (endTouchesKnown && my_straight(*m_pCurve) &&
            (my_segment_clear_of_reach(face, *m_pCurve, m_sInterval, faceTol, ends.boundary, faceBox) ||
             my_planar_face_beside(face, *m_pCurve, m_sInterval, tol)))
            continue;
        GkSolutionArray& found = crossings();
        GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
        if (!cache)
            GKTS_FAIL(1006);
        double const c = my_sign(m_rSolver, m_bElementFirst);
        {
            GkTemporaryChangeValue<int> noTrims(cache->m_bUseTrims, 0);
            double boundValue = 0.0;
            double const* bound = my_bound(m_rSolver, c, boundValue);
            GkExtent2d const domain = face->GetUVDomain();
            if (op == 0) {
                int const same = crossingsHeld && faceTol == heldTol &&
                                 domain.GetMin().x == heldDomain.GetMin().x &&
                                 domain.GetMin().y == heldDomain.GetMin().y &&
                                 domain.GetMax().x == heldDomain.GetMax().x && domain.GetMax().y == heldDomain.GetMax().y;
                if (!same) {
                    crossingsHeld = 0;
                    GKTS_TRY(surface->GlobalCurveIntersect(domain, *m_pCurve, m_sInterval, faceTol, found));
                    crossingsHeld = 1;
                    heldDomain = domain;
                    heldTol = faceTol;
                }
            } else {
                GkVector3d turned[2];
                GKTS_TRY(surface->GlobalCurveSolve(face->GetUVDomain(), *m_pCurve, m_sInterval, op, faceTol, bound,
                                                   my_directions(m_rSolver, m_bElementFirst, turned), 1, found));
            }
        }
        GkSolutionArray pieces;
        pieces.SetContext(face->GetContext());
        GkFaceReach reach;
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            GkSolution solution = found[i];
            if (solution.m_lType != GK_ST_RANGE_OF_VALUES)
                solution.m_sEnd = solution.m_sStart;
            double const t0 = solution.m_sStart.m_dParameters[0];
            double const t1 = solution.m_sEnd.m_dParameters[0];
            pieces.ReSet();
            int const onFace = solution.m_lType == GK_ST_RANGE_OF_VALUES &&
                               gkos_Fabs(t1 - t0) >= 1e-12 * (gkos_Fabs(t0) + 1.0);
            if (op == 0 && onFace) {
                // The curve runs on the surface: one range per stretch on the face.
                GkCurveInterval buffer[10];
                GkExtent1d const stretch(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
                GkCurveClass classification(m_pCurve, stretch, nullptr, tol, 10, buffer);
                GKTS_TRY(face->CurveOnClassify(1, classification, 0, nullptr));
                for (unsigned long k = 0; k < classification.GetSize(); ++k) {
                    GkCurveInterval const& piece = classification[k];
                    if (piece.m_sInteriorClass.GetPointClass() != GK_POINT_ON_FACE)
                        continue;
                    double const a = piece.m_sExtent.GetMin();
                    double const b = piece.m_sExtent.GetMax();
                    GkVector3d pa, pb;
                    GKTS_TRY(m_pCurve->EvaluatePoint(a, pa));
                    GKTS_TRY(m_pCurve->EvaluatePoint(b, pb));
                    GkVector2d uva, uvb;
                    int gotA = 0, gotB = 0;
                    GKTS_TRY(my_foot_on_face(face, pa, 2.0 * faceTol, uva, gotA));
                    GKTS_TRY(my_foot_on_face(face, pb, 2.0 * faceTol, uvb, gotB));
                    if (!gotA || !gotB)
                        continue;
                    GkSolution range = solution;
                    range.m_lType = GK_ST_RANGE_OF_VALUES;
                    range.m_sStart.m_dParameters[0] = a;
                    range.m_sStart.m_dParameters[1] = uva.x;
                    range.m_sStart.m_dParameters[2] = uva.y;
                    range.m_sEnd.m_dParameters[0] = b;
                    range.m_sEnd.m_dParameters[1] = uvb.x;
                    range.m_sEnd.m_dParameters[2] = uvb.y;
                    pieces.Add(range);
                }
            } else {
                // Off the face's trims, the answer belongs to another face.
                // The curve crosses the surface over the whole parameter box;
                // the crossings away from the face are most of them, each
                // one a ray through the face's trims otherwise.
                GkVector2d const uv(solution.m_sStart.m_dParameters[1], solution.m_sStart.m_dParameters[2]);
                if (endTouchesKnown && ends.Touches(*m_pCurve, t0))
                    continue;
                if (reach.Beyond(face, faceTol, uv, endTouchesKnown ? &ends.boundary : nullptr, faceBox) ||
                    !my_face_keeps_uv(face, uv))
                    continue;
                my_scale_values(solution, c);
                pieces.Add(solution);
            }
            for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
                GkSolution out = pieces[k];
                out.m_lNumParameters = 3;
                if (m_bElementFirst) {
                    GkSolutionEnd* ends[2] = {&out.m_sStart, &out.m_sEnd};
                    for (int e = 0; e < 2; ++e) {
                        double const t = ends[e]->m_dParameters[0];
                        ends[e]->m_dParameters[0] = ends[e]->m_dParameters[1];
                        ends[e]->m_dParameters[1] = ends[e]->m_dParameters[2];
                        ends[e]->m_dParameters[2] = t;
                    }
                }
                my_set_objects(out, curveSide, face, m_bElementFirst);
                m_rSolver.AddSortedSolution(out, 0);
            }
        }
    }
    return 1000;
}

GkTLSEdgeFace::GkTLSEdgeFace(GkTopologySolver& solver, int elementFirst) : GkTLSCurveFace(solver, elementFirst) {}
GkTLSEdgeFace::~GkTLSEdgeFace() {}

long GkTLSEdgeFace::SolveIt(GkObject* first, GkObject* second)
{
    GkObject* operand = m_bElementFirst ? second : first;
    if (!my_operand_is(operand, GK_TYPE_CURVE))
        return 1000;
    return my_over_edges_of(operand, nullptr, [&](GkEdge* edge) {
        m_pEdge = edge;
        SetCurve(edge->GetCurve(), edge->GetInterval());
        return GkTLSCurveFace::SolveIt(first, second);
    });
}

// ---- face x face --------------------------------------------------------------

GkTLSFaceFace::GkTLSFaceFace(GkTopologySolver& solver, int elementFirst) : GkTopoLocalSolver(solver, elementFirst) {}
GkTLSFaceFace::~GkTLSFaceFace() {}

long GkTLSFaceFace::SolveIt(GkObject* first, GkObject* second)
{
    GK_ASSERT(!m_bElementFirst);
    if (!my_operand_is(first, GK_TYPE_SURFACE) || !my_operand_is(second, GK_TYPE_SURFACE))
        return 1000;
    GkSurface const* surfaceA = static_cast<GkSurface const*>(first);
    GkSurface const* surfaceB = static_cast<GkSurface const*>(second);
    my_prepare_trimmed_cache(m_rSolver, surfaceA);
    my_prepare_trimmed_cache(m_rSolver, surfaceB);
    GkSolverOperationType const op = m_rSolver.GetOperation();
    double const tol = m_rSolver.GetTolerance();
    GkFace* roomA[4];
    GkTA<GkFace*> facesA(4, roomA, 0);
    GkFace* roomB[4];
    GkTA<GkFace*> facesB(4, roomB, 0);
    my_faces_of_surface(surfaceA, facesA);
    my_faces_of_surface(surfaceB, facesB);
    GkSolution room[kLocalRoom];
    GkSolutionArray found(kLocalRoom, room);
    for (unsigned long i = 0; i < facesA.GetSize(); ++i) {
        GkFace* a = facesA[i];
        for (unsigned long j = 0; j < facesB.GetSize(); ++j) {
            GkFace* b = facesB[j];
            if (my_in_edit(a) || my_in_edit(b))
                GKTS_FAIL(1001);
            if (my_is_projected(op)) {
                // The silhouettes of a against every face of B at once.
                if (j > 0)
                    continue;
                GkTA<GkCurve*> curves(*a->GetContext());
                GkTA<GkCurve*> uvCurves(*a->GetContext());
                GKTS_TRY(my_get_face_silhouettes(a, m_rSolver.GetDirections()[0], tol, curves, uvCurves));
                long status = 1000;
                for (unsigned long k = 0; k < curves.GetSize() && status == 1000; ++k) {
                    GkTLSCurveFace inner(m_rSolver, m_bElementFirst);
                    inner.SetCurve(curves[k], curves[k]->GetNaturalInterval());
                    inner.SetOwnerFace(a);
                    inner.SetUVCurve(k < uvCurves.GetSize() ? uvCurves[k] : nullptr);
                    status = inner.SolveIt(second, second);
                }
                my_delete_curves(curves);
                my_delete_curves(uvCurves);
                if (status != 1000)
                    GKTS_FAIL(status);
                continue;
            }
            double boundValue = 0.0;
            double const* bound = my_bound(m_rSolver, 1.0, boundValue);
            GKTS_TRY(surfaceA->GlobalSurfaceSolve(a->GetUVDomain(), *surfaceB, b->GetUVDomain(), op, tol, bound,
                                                  m_rSolver.GetDirections(), m_rSolver.GetRequested(), found));
            for (unsigned long k = 0; k < found.GetSize(); ++k) {
                GkSolution solution = found[k];
                if (solution.m_lType != GK_ST_RANGE_OF_VALUES)
                    solution.m_sEnd = solution.m_sStart;
                solution.m_lNumParameters = 4;
                solution.m_lNumObjects = 2;
                solution.m_pObjects[0] = a;
                solution.m_pObjects[1] = b;
                m_rSolver.AddSortedSolution(solution, 0);
            }
        }
    }
    return 1000;
}

// ============================================================================
// Runs and entry points
// ============================================================================

namespace {

int my_point_operation(GkSolverOperationType op)
{
    return op == 0 || op == 3 || op == 4 || op == 5 || (op >= 8 && op <= 14);
}

int my_curve_operation(GkSolverOperationType op)
{
    return op == 0 || op == 3 || op == 4 || op == 5 || (op >= 9 && op <= 14);
}

GkBrepCache* my_brep_cache(GkBrep const* brep)
{
    GkCacheObj* cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep);
    if (!cache || !cache->IsKindOf(16400))
        return nullptr;
    return static_cast<GkBrepCache*>(cache);
}

// The three trees a query runs against.
struct GkElementTrees {
    GkTree* vertex;
    GkTree* curve;
    GkTree* surface;
};

// A point's face pass that also counts the faces whose filed boxes passed the
// walk's tests and came to be solved.
class GkTLSPointFaceCounted : public GkTLSPointFace {
public:
    explicit GkTLSPointFaceCounted(GkTopologySolver& solver) : GkTLSPointFace(solver, 0), m_lSolved(0) {}
    virtual ~GkTLSPointFaceCounted() {}
    virtual long SolveIt(GkObject* first, GkObject* second)
    {
        ++m_lSolved;
        return GkTLSPointFace::SolveIt(first, second);
    }
    unsigned long m_lSolved;
};

// A point against the vertex, curve (unless operation 5) and surface trees.
// boundaryInFaces: every vertex and edge curve is filed inside the box of a
// face it bounds (GkBrepCache::BoundaryInFaceBoxes).
long my_point_against(GkTopologySolver& solver, GkVector3d const& point, GkElementTrees const& trees,
                      GkSolverOperationType op, int boundaryInFaces)
{
    GkTreeNode node;
    GkObjectList entry;
    GkTree query(point, 0.0, &node, &entry);
    unsigned long facesSolved = 0;
    auto faces = [&]() -> long {
        if (trees.surface) {
            GkTLSPointFaceCounted local(solver);
            local.SetPoint(point);
            GKTS_TRY(solver.SolveTrees(query, *trees.surface, local));
            facesSolved = local.m_lSolved;
        }
        return 1000;
    };
    // A ray keeps only the hits within the tolerance of the nearest, whatever
    // the order they are found in. Vertices and edges are rarely met by a
    // ray, so walked first they find no bound and follow the ray through the
    // whole B-rep; after the faces they stop at the nearest face hit.
    if (op == 8)
        GKTS_TRY(faces());
    // A vertex or edge the ray meets lies in the box of a face it bounds, and
    // the walks' tests pass every box round a point they pass: a ray that
    // brought no face box to be solved meets no vertex or edge, and the walks
    // that would follow it through every cell along its way are left out.
    int const nothingMet = op == 8 && boundaryInFaces && trees.surface && facesSolved == 0;
    if (op != 5 && !nothingMet) {
        if (trees.vertex) {
            GkTLSPointVertex local(solver, 0);
            local.SetPoint(point);
            GKTS_TRY(solver.SolveTrees(query, *trees.vertex, local));
        }
        if (trees.curve) {
            GkTLSPointEdge local(solver, 0);
            local.SetPoint(point);
            GKTS_TRY(solver.SolveTrees(query, *trees.curve, local));
        }
    }
    if (op != 8)
        GKTS_TRY(faces());
    return 1000;
}

long my_curve_against(GkTopologySolver& solver, GkCurve const& curve, GkExtent1d const& interval,
                      GkElementTrees const& trees, GkSolverOperationType op, int verticesAndEdgesOnly)
{
    GkExtent3d box;
    GKTS_TRY(curve.CalculateBoundingBox(interval, &box, nullptr));
    GkQueryCurveBox const held = {&curve, interval, box, {}};
    GkQueryCurveBoxScope holding(t_endTouchesKnown ? &held : t_queryCurveBox);
    GkTreeNode node;
    GkObjectList entry;
    GkTree query(GkVector3d(0.0, 0.0, 0.0), 0.0, &node, &entry);
    node.m_sBox = box;
    entry.m_sBox = box;
    if (op != 5) {
        if (trees.vertex) {
            GkTLSCurveVertex local(solver, 0);
            local.SetCurve(&curve, interval);
            GKTS_TRY(solver.SolveTrees(query, *trees.vertex, local));
        }
        if (trees.curve) {
            GkTLSCurveEdge local(solver, 0);
            local.SetCurve(&curve, interval);
            GKTS_TRY(solver.SolveTrees(query, *trees.curve, local));
        }
    }
    if (verticesAndEdgesOnly)
        return 1000;
    if (trees.surface) {
        GkTLSCurveFace local(solver, 0);
        local.SetCurve(&curve, interval);
        GKTS_TRY(solver.SolveTrees(query, *trees.surface, local));
    }
    if (op == 9 && trees.surface) {
        // The lines through the interval's ends, filed as curve-face answers.
        double const ends[2] = {interval.GetMin(), interval.GetMax()};
        GkSolutionArray& solutions = *solver.GetSolutions();
        for (int e = 0; e < 2; ++e) {
            GkVector3d point;
            GKTS_TRY(curve.EvaluatePoint(ends[e], point));
            GkTreeNode endNode;
            GkObjectList endEntry;
            GkTree endQuery(point, 0.0, &endNode, &endEntry);
            GkTLSPointFace local(solver, 0);
            local.SetPoint(point);
            GKTS_TRY(solver.SolveTrees(endQuery, *trees.surface, local));
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution& s = solutions[i];
                if (s.m_lNumObjects != 1 || s.m_lNumParameters != 2)
                    continue;
                GkSolutionEnd* sides[2] = {&s.m_sStart, &s.m_sEnd};
                for (int k = 0; k < 2; ++k) {
                    sides[k]->m_dParameters[2] = sides[k]->m_dParameters[1];
                    sides[k]->m_dParameters[1] = sides[k]->m_dParameters[0];
                    sides[k]->m_dParameters[0] = ends[e];
                }
                s.m_pObjects[1] = s.m_pObjects[0];
                s.m_pObjects[0] = const_cast<GkCurve*>(&curve);
                s.m_lNumObjects = 2;
                s.m_lNumParameters = 3;
            }
        }
    }
    return 1000;
}

// One pass of a two-tree solve, when both trees are there.
template <class Local> long my_pass(GkTopologySolver& solver, GkTree* a, GkTree* b, int elementFirst)
{
    if (!a || !b)
        return 1000;
    Local local(solver, elementFirst);
    GKTS_TRY(solver.SolveTwoTrees(*a, *b, local));
    return 1000;
}

// Every pairing of A's trees with B's: A's element first in the solutions.
long my_solve_two_trees(GkTopologySolver& solver, GkSolverOperationType op, GkElementTrees const& A,
                        GkElementTrees const& B)
{
    if (op != 5) {
        GKTS_TRY(my_pass<GkTLSVertexVertex>(solver, A.vertex, B.vertex, 0));
        GKTS_TRY(my_pass<GkTLSVertexEdge>(solver, A.vertex, B.curve, 0));
        GKTS_TRY(my_pass<GkTLSVertexEdge>(solver, A.curve, B.vertex, 1));
        GKTS_TRY(my_pass<GkTLSEdgeEdge>(solver, A.curve, B.curve, 0));
        GKTS_TRY(my_pass<GkTLSVertexFace>(solver, A.vertex, B.surface, 0));
        GKTS_TRY(my_pass<GkTLSVertexFace>(solver, A.surface, B.vertex, 1));
        GKTS_TRY(my_pass<GkTLSEdgeFace>(solver, A.curve, B.surface, 0));
        GKTS_TRY(my_pass<GkTLSEdgeFace>(solver, A.surface, B.curve, 1));
    }
    GKTS_TRY(my_pass<GkTLSFaceFace>(solver, A.surface, B.surface, 0));
    return 1000;
}

GkElementTrees my_trees_of(GkBrepCache const* cache)
{
    GkElementTrees trees = {cache->GetVertexTree(), cache->GetCurveTree(), cache->GetSurfaceTree()};
    return trees;
}

GkElementTrees my_trees_of(GkShape const* shape)
{
    GkElementTrees trees = {shape->GetVertexTree(), shape->GetCurveTree(), shape->GetSurfaceTree()};
    return trees;
}

} // namespace

long GkTopologySolver::BrepPointSolve(GkBrep const* brep, GkVector3d const& point, GkSolverOperationType operation,
                                      GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                      GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!my_point_operation(operation))
        GKTS_FAIL(1007);
    // A refused point query leaves the caller's solutions as they were, while
    // a refused curve query has already emptied them: both kept as callers
    // have come to rely on them.
    if (!brep)
        GKTS_FAIL(1006);
    if (brep->GetEditInProgress())
        GKTS_FAIL(1001);
    solutions.ReSet();
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    solver.SetPrepareTrimCaches(1);
    GkBrepCache* cache = my_brep_cache(brep);
    if (!cache)
        GKTS_FAIL(1006);
    GKTS_TRY(my_point_against(solver, point, my_trees_of(cache), operation,
                              operation == 8 ? cache->BoundaryInFaceBoxes() : 0));
    return 1000;
}

long GkTopologySolver::ShapePointSolve(GkShape const* shape, GkVector3d const& point, GkSolverOperationType operation,
                                       GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                       GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!my_point_operation(operation))
        GKTS_FAIL(1007);
    if (!shape)
        GKTS_FAIL(1006);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    edges.SetContext(shape->GetContext());
    shape->GetEdges(edges);
    if (edges.GetSize() == 0)
        GKTS_FAIL(1001);
    GkMapPtrToPtr* filter = new (*edges[0]->GetContext()) GkMapPtrToPtr(1000, edges[0]->GetContext());
    // The filter is only looked up: a table for the shape's edges (one bucket
    // an edge, never above the default) spares clearing thousands of buckets
    // for every point of a small shape.
    unsigned long buckets = 16;
    while (buckets < edges.GetSize() && buckets < 4096)
        buckets *= 2;
    filter->InitHashTable(buckets, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        filter->SetAt(edges[i], edges[i]);
    solutions.ReSet();
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    solver.SetTopologyFilter(filter);
    GKTS_TRY(my_point_against(solver, point, my_trees_of(shape), operation, 0));
    solver.SetTopologyFilter(nullptr);
    return 1000;
}

long GkTopologySolver::BrepCurveSolve(GkBrep const* brep, GkCurve const& curve, GkExtent1d const& interval,
                                      GkSolverOperationType operation, GkSolutionRequestedType requested,
                                      double tolerance, double bestAnswer, GkVector3d const* direction,
                                      GkSolutionArray& solutions)
{
    if (!my_curve_operation(operation) && operation != 1)
        GKTS_FAIL(1007);
    int const verticesAndEdgesOnly = operation == 1;
    if (verticesAndEdgesOnly)
        operation = 0;
    solutions.ReSet();
    if (!brep)
        GKTS_FAIL(1006);
    if (brep->GetEditInProgress())
        GKTS_FAIL(1001);
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    solver.SetPrepareTrimCaches(1);
    GkBrepCache* cache = my_brep_cache(brep);
    if (!cache)
        GKTS_FAIL(1006);
    GKTS_TRY(my_curve_against(solver, curve, interval, my_trees_of(cache), operation, verticesAndEdgesOnly));
    return 1000;
}

long GkTopologySolver::ShapeCurveSolve(GkShape const* shape, GkCurve const& curve, GkExtent1d const& interval,
                                       GkSolverOperationType operation, GkSolutionRequestedType requested,
                                       double tolerance, double bestAnswer, GkVector3d const* direction,
                                       GkSolutionArray& solutions)
{
    if (!my_curve_operation(operation))
        GKTS_FAIL(1007);
    solutions.ReSet();
    if (!shape)
        GKTS_FAIL(1006);
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    GKTS_TRY(my_curve_against(solver, curve, interval, my_trees_of(shape), operation, 0));
    return 1000;
}

long GkTopologySolver::BrepBrepSolve(GkBrep const* first, GkBrep const* second, GkSolverOperationType operation,
                                     GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                     GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!my_curve_operation(operation))
        GKTS_FAIL(1007);
    solutions.ReSet();
    if (!first || !second)
        GKTS_FAIL(1006);
    if (first->GetEditInProgress() || second->GetEditInProgress())
        GKTS_FAIL(1001);
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    GkBrepCache* cacheA = my_brep_cache(first);
    GkBrepCache* cacheB = my_brep_cache(second);
    if (!cacheA || !cacheB)
        GKTS_FAIL(1006);
    solver.SetPrepareTrimCaches(1);
    GKTS_TRY(my_solve_two_trees(solver, operation, my_trees_of(cacheA), my_trees_of(cacheB)));
    return 1000;
}

long GkTopologySolver::ShapeShapeSolve(GkShape const* first, GkShape const* second, GkSolverOperationType operation,
                                       GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                       GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!my_curve_operation(operation))
        GKTS_FAIL(1007);
    solutions.ReSet();
    if (!first || !second)
        GKTS_FAIL(1006);
    GkTopologySolver solver(operation, requested, tolerance, bestAnswer, direction, solutions);
    solver.SetPrepareTrimCaches(1);
    GKTS_TRY(my_solve_two_trees(solver, operation, my_trees_of(first), my_trees_of(second)));
    return 1000;
}
