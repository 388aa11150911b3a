// Corner topology: the building blocks shared by every corner skeleton, the
// edge tests around the corner vertex, the convex many-fillet corner and its
// adjustment of the vertex where two fillets miss each other on a face.

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"
#include "GkFilletCornerTopologyInternal.h"

#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkSurface.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

#undef GK_FILE
#define GK_FILE "GkFilletCorner"



namespace {

GkVertex* my_start_vertex(const GkEdgeuse* e)
{
    // A missing link at either step gives null, so two edgeuses that both lack a vertexuse compare
    // as starting at the same vertex.
    GkVertexuse* const vu = e ? e->GetVertexuse() : nullptr;
    return vu ? vu->GetVertex() : nullptr;
}

} // namespace

// ---- building blocks ------------------------------------------------------------------------

GkFilletSolver* my_corner_solver(const GkFilletCorner* corner, GkEdgeuse* e, int orMate)
{
    GkFilletExecutive* const executive = corner ? corner->GetFilletExecutive() : nullptr;
    if (!executive || !e)
        return nullptr;
    // The edgeuse itself is asked first. With orMate at 0 the mate is never tried, and the result
    // is null even if the mate would lead to a solver.
    GkFilletSolver* solver = executive->GetFilletSolverOfEdgeuse(e);
    if (!solver && orMate && e->GetMate())
        solver = executive->GetFilletSolverOfEdgeuse(e->GetMate());
    return solver;
}

// Passes null through, so the result of my_corner_solver can be handed on untested; my_attach_rail
// then rejects the null geometry with 1006.
GkFilletGeom* my_fillet_of(GkFilletSolver* solver) { return solver ? solver->GetFirstFilletGeom() : nullptr; }

// Creates a vertex in the corner's pseudo brep but does not add it to m_aFilletVertices; the
// caller does that, because the list order matters. A pointClass of 0 leaves the point class unset
// and ignores object, as for the bevel centre.
long my_new_corner_vertex(GkFilletCorner* corner, GkFilletVertexType type, long pointClass, GkObject* object,
                          GkFilletVertex*& vertex)
{
    vertex = nullptr;
    GkFilletBrep* const brep = corner ? corner->GetPseudoBrep() : nullptr;
    if (!brep)
        GKFC_FAIL(1006);
    vertex = new (brep) GkFilletVertex(brep, corner);
    if (!vertex)
        GKFC_FAIL(1006);
    vertex->SetFilletVertexType(type);
    if (pointClass)
        vertex->SetPointClass(pointClass, object);
    return 1000;
}

long my_attach_rail(GkFilletCorner* corner, GkFilletGeom* geom, unsigned long rail, GkFilletVertex* vertex,
                    GkOrTy orientation)
{
    if (!geom || !corner)
        GKFC_FAIL(1006);
    // A face lookup that found no rail gives an index past both rails.
    if (rail > 1)
        GKFC_FAIL(1001);
    // The new edgeuse is not handed back; callers rely only on the rail end now being tied to the
    // vertex.
    GkFilletEdgeuse* use = nullptr;
    GKFC_CHECK(geom->MakeRailEdgeuse(corner->GetPseudoBrep(), rail, vertex, use, orientation, nullptr));
    return 1000;
}

long my_make_corner_edge(GkFilletCorner* corner, GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type,
                         GkFilletGeom* primary, GkFilletGeom* mate, GkFilletEdge*& edge)
{
    edge = nullptr;
    if (!corner)
        GKFC_FAIL(1006);
    GKFC_CHECK(GkFilletEdge::MakeFilletEdge(corner->GetPseudoBrep(), a, b, edge, corner));
    edge->SetFilletEdgeType(type);
    // The primary edgeuse gets the first geometry and any other use gets the second. A null
    // argument leaves that use untouched: a cross section passes g and null, so only its primary
    // use is given a fillet here.
    GkEdgeuse* const first = edge->GetPrimaryEdgeuse();
    GkTA<GkEdgeuse*> uses(corner->GetContext());
    edge->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFilletGeom* const g = uses[i] == first ? primary : mate;
        if (g)
            static_cast<GkFilletEdgeuse*>(uses[i])->SetFilletGeom(g);
    }
    return 1000;
}

// Links both vertices through slot 0 in both directions, replacing what the slot held. Neither
// argument may be null.
void my_set_mates(GkFilletVertex* a, GkFilletVertex* b)
{
    a->SetMate(0, b);
    b->SetMate(0, a);
}

// Tells whether the edge itself, not the edgeuse, ends at the vertex. For an edge from A to B, a
// use with orientation 2 starts at B, so B gives 1 and A gives 0; a use with orientation 1 starts
// at A and gives the same answers. On a closed edge the start always matches, so orientation alone
// decides. The vertex must belong to the edge and e must not be null.
int my_edge_ends_at(const GkVertex* vertex, GkEdgeuse* e)
{
    int const atStart = my_start_vertex(e) == vertex;
    return (atStart && e->GetOrientation() == 2) || (!atStart && e->GetOrientation() == 1) ? 1 : 0;
}

// ---- edge tests around the corner vertex -------------------------------------------------------

GkEdgeuse* my_find_side_edgeuse(GkEdgeuse* f, GkEdgeuse* s)
{
    if (!f || !s)
        return nullptr;
    // The match is by edge, so any use of f's edge counts. The result is always a use of s's edge:
    // s itself if its clockwise neighbour lies on f's edge, otherwise the radial if its
    // counterclockwise neighbour does.
    GkEdge* const edge = f->GetEdge();
    GkEdgeuse* const cw = s->GetCWEdgeuse();
    if (cw && cw->GetEdge() == edge)
        return s;
    GkEdgeuse* const radial = s->GetRadial();
    GkEdgeuse* const ccw = radial ? radial->GetCCWEdgeuse() : nullptr;
    if (ccw && ccw->GetEdge() == edge)
        return radial;
    return nullptr;
}

// Picks the use of s's edge next to the solver's first edgeuse, with k choosing the side. If both
// uses start at the same vertex, the clockwise neighbour is taken, otherwise the counterclockwise
// one; whether its mate is used instead depends on k and flips between the two cases.
GkEdgeuse* my_find_closed_side_edgeuse(unsigned long k, GkFilletSolver* solver, GkEdgeuse* s)
{
    GkEdgeuse* const e = solver ? solver->GetEdgeuse(0) : nullptr;
    if (!e || !s)
        return nullptr;
    int const agree = my_start_vertex(e) == my_start_vertex(s);
    GkEdgeuse* const cw = e->GetCWEdgeuse();
    GkEdgeuse* const ccw = e->GetCCWEdgeuse();
    GkEdgeuse* candidate = nullptr;
    if (k == 0)
        candidate = agree ? (cw ? cw->GetMate() : nullptr) : ccw;
    else
        candidate = agree ? cw : (ccw ? ccw->GetMate() : nullptr);
    // The neighbour was chosen by position alone, so it counts only if it really lies on s's edge.
    return candidate && candidate->GetEdge() == s->GetEdge() ? candidate : nullptr;
}

int my_check_tangential_edgeuse(GkEdgeuse* e, double tolerance)
{
    if (!e || !e->GetEdge())
        return 0;
    // Only the middle of the edge's interval is tested, so the answer speaks for that one point.
    double const t = e->GetEdge()->GetInterval().Evaluate(0.5);
    GkVector3d point, binormal, normals[2];
    GkEdgeuse* const uses[2] = {e, e->GetRadial()};
    for (int i = 0; i < 2; ++i) {
        if (!uses[i])
            continue;
        long const status = uses[i]->EvaluateBinormal(t, 0, point, binormal, nullptr, &normals[i], nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            // A failed evaluation is reported but does not end the test; the zero vector replaces
            // whatever the call may have left in the normal.
            normals[i] = GkVector3d(0.0, 0.0, 0.0);
        }
    }
    // The tolerance comes in radians and is converted to degrees, so 0.01 becomes about 0.573.
    return normals[0].IsParallelTo(normals[1], tolerance * 180.0 / 3.141592653589793);
}

// Measures the angle between two edges as seen from the vertex. Both tangents are made to point
// away from it, so edges that run straight on through the vertex give opposite directions,
// whichever way each edge is parametrised.
long my_find_angle_between_edgeuses(const GkVertex* vertex, GkEdgeuse* e1, GkEdgeuse* e2, double& angle)
{
    GkVector3d tangents[2];
    GkEdgeuse* const uses[2] = {e1, e2};
    for (int i = 0; i < 2; ++i) {
        GkEdge* const edge = uses[i] ? uses[i]->GetEdge() : nullptr;
        if (!edge)
            GKFC_FAIL(1006);
        int const ends = my_edge_ends_at(vertex, uses[i]);
        GKFC_CHECK(edge->GetEndTangent(ends ? 0 : 1, tangents[i]));
        // A tangent taken where the edge ends points into the vertex, so it is reversed.
        if (ends)
            tangents[i] = -tangents[i];
    }
    GKFC_CHECK(tangents[0].AngleBetween(tangents[1], angle));
    return 1000;
}

// Gives three times the fillet size at the corner. Failures are reported and answered with 0.0, so
// a caller sees no status and can't tell them from a true zero size.
double my_find_surface_extension_dist_at_corner(GkEdgeuse* f, GkFilletSolver* solver, const GkVertex* vertex)
{
    if (!solver) {
        GK_REPORT(1001);
        return 0.0;
    }
    switch (solver->GetSolverType()) {
    case 1:
    case 9: {
        const GkConstantRadiusFS* const s = static_cast<const GkConstantRadiusFS*>(solver);
        // The larger of the two radii counts, and starting from 0 keeps the result from going
        // negative: radii 2 and 5 give 15.
        double r = 0.0;
        if (s->GetFilletRadius(0) > r)
            r = s->GetFilletRadius(0);
        if (s->GetFilletRadius(1) > r)
            r = s->GetFilletRadius(1);
        return 3.0 * r;
    }
    case 2: {
        if (!f || !f->GetEdge()) {
            GK_REPORT(1006);
            return 0.0;
        }
        GkExtent1d const interval = f->GetEdge()->GetInterval();
        // The radius varies along the edge, so it is read at the end of the interval that lies at
        // the corner vertex.
        double const t = my_edge_ends_at(vertex, f) ? interval.GetMax() : interval.GetMin();
        double r = 0.0;
        long const status = static_cast<const GkVariableRadiusFS*>(solver)->GetFilletRadius(t, r);
        if (status != 1000) {
            GK_REPORT(status);
            return 0.0;
        }
        return 3.0 * r;
    }
    case 7:
        return 3.0 * static_cast<const GkConstantDistanceFS*>(solver)->GetDistance();
    default:
        GK_REPORT(1001);
        return 0.0;
    }
}

// Answers 1 or 0 for the test, but a failure comes back through the same long as another code, so
// the result must be compared with 1 and not read as a boolean. The face is set only with 1 and is
// null otherwise.
long my_check_edge_concavity(GkFilletSolver* solver, GkEdgeuse* s, GkFace*& face)
{
    face = nullptr;
    if (!solver || !s || !s->GetRadial() || !s->GetEdge())
        GKFC_FAIL(1006);
    GkEdgeuse* a = s;
    GkEdgeuse* b = s->GetRadial();
    int index = -1;
    // Sorts the two sides of s so that a lies on a face of the solver and b on the opposite side.
    // The index records which of the solver's two edgeuses matched, since the orientation applied
    // to the normal below depends on it.
    for (int i = 0; i < 2 && index < 0; ++i) {
        GkEdgeuse* const own = solver->GetEdgeuse(i);
        GkFace* const f = own ? own->GetFace() : nullptr;
        if (!f)
            continue;
        if (b->GetFace() == f) {
            GkEdgeuse* const swap = a;
            a = b;
            b = swap;
            index = i;
        } else if (a->GetFace() == f) {
            index = i;
        }
    }
    // Neither side of s lies on one of the solver's faces, so there is nothing to compare.
    if (index < 0)
        return 0;
    double const t = s->GetEdge()->GetInterval().Evaluate(0.5);
    GkVector3d point, binormalB, binormalA, normal;
    GKFC_CHECK(b->EvaluateBinormal(t, 0, point, binormalB, nullptr, nullptr, nullptr));
    GKFC_CHECK(a->EvaluateBinormal(t, 0, point, binormalA, nullptr, &normal, nullptr));
    // The normal is first turned to agree with the faceuse, then to the solver's orientation for
    // that face; the sign of the dot product below depends on both.
    if (a->GetFaceuse() && a->GetFaceuse()->GetOrientation() == 2)
        normal = -normal;
    normal = solver->GetOrientation(index) * normal;
    // The binormal of b must point against a's normal by more than the tangency tolerance. With a
    // tolerance of 0.01, a dot product of -0.5 gives 1, while -0.005 counts as tangent and gives
    // 0.
    if (binormalB.Dot(normal) < -std::sin(solver->GetTangencyTolerance())) {
        face = b->GetFace();
        return 1;
    }
    return 0;
}

// ---- the executive's extended surfaces ---------------------------------------------------------

void GkFilletCorner::AddExtendedOriginalSurface(GkFace* face, GkSurface* surface)
{
    // The call takes over the surface and may delete it, so the caller must not use the pointer
    // afterwards.
    if (!surface)
        return;
    if (!m_pExecutive) {
        delete surface;
        return;
    }
    // The identity test has to come before the domain test: a surface passed in twice would be
    // contained in its own domain and deleted while the executive still holds it.
    GkSurface* const stored = m_pExecutive->GetExtendedSurface(face);
    if (stored == surface)
        return;
    // The larger extension serves every corner of the face.
    if (stored && surface->GetNaturalUVDomain().IsContainedBy(stored->GetNaturalUVDomain())) {
        delete surface;
        return;
    }
    m_pExecutive->AddExtendedSurface(face, surface);
}

// ---- the convex many-fillet corner ---------------------------------------------------------------

long GkFilletConvexNxNCorner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    unsigned long const m = ring ? ring->GetSize() : 0;
    if (!m)
        GKFC_FAIL(1006);
    // A set-back counts only when clearly above the approximation tolerance: with a tolerance of
    // 0.001 it must exceed 0.1.
    int const setBack = m_dSetBackDist > 100.0 * m_dApproximationTol;

    // Starting from the last edge closes the ring: with three edges the passes handle the faces
    // between edges 2 and 0, 0 and 1, then 1 and 2.
    GkEdgeuse* p = (*ring)[m - 1];
    GkFilletSolver* sp = my_corner_solver(this, p, 0);
    if (!sp)
        GKFC_FAIL(1006);
    GkFilletSolver* const firstSolver = sp;

    for (unsigned long i = 0; i < m; ++i) {
        GkEdgeuse* const e = (*ring)[i];
        GkFilletSolver* const s = my_corner_solver(this, e, 1);
        if (!s)
            GKFC_FAIL(1006);
        GkFace* const face = my_get_face_by_two_edgeuses(p, e, nullptr);
        if (!face)
            GKFC_FAIL(1006);
        // The same face can be a different rail of each fillet, so each solver is asked for its
        // own index. A failed lookup is caught in my_attach_rail.
        unsigned long const rp = sp->FindIndexOfRailOnFace(face);
        unsigned long const r = s->FindIndexOfRailOnFace(face);
        GkFilletGeom* const gp = my_fillet_of(sp);
        GkFilletGeom* const g = my_fillet_of(s);
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_RAIL, GK_POINT_ON_FACE, face, v));
        if (!setBack) {
            GKFC_CHECK(my_attach_rail(this, gp, rp, v));
            GKFC_CHECK(my_attach_rail(this, g, r, v));
            // The list order is what the edge pass below walks: one vertex per face without a
            // set-back, and with one the mate followed by v, so three edges give 3 or 6 vertices.
            m_aFilletVertices.Add(v);
        } else {
            // The fillet of the previous edge ends at the mate, that of e at v.
            GkFilletVertex* mate = nullptr;
            GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, face, mate));
            m_aFilletVertices.Add(mate);
            m_aFilletVertices.Add(v);
            GKFC_CHECK(my_attach_rail(this, gp, rp, mate));
            v->SetFilletVertexType(GK_FV_SETBACK);
            GKFC_CHECK(my_attach_rail(this, g, r, v));
        }
        p = e;
        sp = s;
    }

    GkFilletVertex* centre = nullptr;
    // A bevel brings the fillets together in one centre vertex and is built for exactly three
    // edges; other counts end with 1001.
    if (m_bBevel) {
        m_bBlending = 0;
        if (m != 3)
            GKFC_FAIL(1001);
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_FILLET_X2_FILLETS, 0, nullptr, centre));
    } else {
        m_bBlending = 1;
    }

    // The count is taken before the centre joins the list, so the wrap-around runs over the ring
    // vertices only.
    unsigned long const n = m_aFilletVertices.GetSize();
    unsigned long k = 0;
    // Vertex 0 lies on the face between the last and the first edge, so sp starts as the last
    // edge's solver to match it.
    GkFilletVertex* cur = m_aFilletVertices[0];
    sp = firstSolver;
    for (unsigned long j = 0; j < m; ++j) {
        GkFilletSolver* const s = my_corner_solver(this, (*ring)[j], 1);
        if (!s)
            GKFC_FAIL(1006);
        GkFilletGeom* const gp = my_fillet_of(sp);
        GkFilletGeom* const g = my_fillet_of(s);
        // Wraps to vertex 0 on the last step, so the final cross section closes the ring.
        k = (k + 1) % n;
        GkFilletVertex* next = m_aFilletVertices[k];
        GkFilletEdge* edge = nullptr;
        // With a set-back, each pass first bridges the two vertices on one face, then steps on so
        // that the cross section runs from v to the mate on the next face. For three edges, pass 0
        // joins 0 to 1, then 1 to 2.
        if (setBack) {
            GkObject* const object = next->GetPointClassObject();
            if (!object || !object->IsKindOf(GK_TYPE_FACE))
                GKFC_FAIL(1006);
            GKFC_CHECK(my_make_corner_edge(this, cur, next, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr, edge));
            edge->SetOriginalFace(static_cast<GkFace*>(object));
            m_aFilletEdges.Add(edge);
            cur = next;
            k = (k + 1) % n;
            next = m_aFilletVertices[k];
        }
        if (centre) {
            // The edge to the centre separates two neighbouring fillets, so it carries the
            // geometry of both.
            GKFC_CHECK(my_make_corner_edge(this, cur, centre, GK_FE_FILLET_X_FILLET, gp, g, edge));
        } else {
            GKFC_CHECK(my_make_corner_edge(this, cur, next, GK_FE_CROSS_SECTION, g, nullptr, edge));
            if (setBack)
                my_set_mates(cur, next);
        }
        m_aFilletEdges.Add(edge);
        cur = next;
        sp = s;
    }
    // Added last so that the ring vertices keep their indices from 0.
    if (centre)
        m_aFilletVertices.Add(centre);
    return 1000;
}

// ---- splitting the vertex where two fillets miss each other -------------------------------------

namespace {

// The record of the vertexuse of w that ends a rail of the fillet.
GkTsectPnt* my_rail_end_record(GkFilletVertex* w, GkFilletGeom* geom)
{
    // The record holds the UV points on both rails of the fillet at that end; the result is null
    // when the vertex has no vertexuse at a rail end of this fillet.
    GkVertexuse* const vu = w ? w->GetVUAtRailEnd(geom, nullptr) : nullptr;
    return vu ? static_cast<GkFilletVertexuse*>(vu)->GetTsectPnt() : nullptr;
}

int my_lists(const GkTA<GkFilletEdge*>& edges, const GkEdge* edge)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i] == edge)
            return 1;
    return 0;
}

GkFilletGeom* my_geom_of(GkEdgeuse* e) { return e ? static_cast<GkFilletEdgeuse*>(e)->GetFilletGeom() : nullptr; }

// Moves a vertexuse from one vertex to another.
long my_move_vertexuse(GkVertexuse* vu, GkFilletVertex* from, GkFilletVertex* to)
{
    // Removed first, so that the vertexuse is never listed at two vertices at once.
    from->Remove(vu);
    GKFC_CHECK(to->PostInsert(vu));
    return 1000;
}

} // namespace

long GkFilletConvexNxNCorner::AdjustTopology()
{
    // Only small rings are adjusted. A bevel has four vertices with its centre, and three edges
    // with a set-back have six, so both return unchanged.
    unsigned long const n = m_aFilletVertices.GetSize();
    if (n > 3)
        return 1000;
    const GkVertex* const vertex = m_pFilletedVertex;

    double shortest = 1e20;
    double largest = 0.0;
    // 9999 marks that no vertex qualified; it cannot clash with an index, as there are at most
    // three vertices.
    unsigned long chosen = 9999;
    for (unsigned long i = 0; i < n; ++i) {
        GkFilletVertex* const v = m_aFilletVertices[i];
        if (v->GetFilletVertexType() != GK_FV_RAIL_X_RAIL)
            GKFC_FAIL(1001);
        double const d = (v->GetPoint() - m_aFilletVertices[(i + 1) % n]->GetPoint()).Length();
        if (d < shortest)
            shortest = d;
        GkObject* const object = v->GetPointClassObject();
        if (!object || !object->IsKindOf(GK_TYPE_FACE))
            GKFC_FAIL(1006);
        GkFace* const face = static_cast<GkFace*>(object);
        GkSurface* const surface = face->GetSurface();

        GkTA<GkVertexuse*> uses(*m_pContext);
        v->GetVertexuses(uses);
        GkVector3d touch[2], offset[2];
        unsigned long k = 0;
        int candidate = 1;
        for (unsigned long u = 0; u < uses.GetSize() && candidate; ++u) {
            GkEdgeuse* const eu = uses[u]->GetEdgeuse();
            GkFilletEdge* const edge = eu ? static_cast<GkFilletEdge*>(eu->GetEdge()) : nullptr;
            // Only cross sections listed by this corner count; other edges that meet at v are
            // passed over.
            if (!edge || edge->GetFilletEdgeType() != GK_FE_CROSS_SECTION || !my_lists(m_aFilletEdges, edge))
                continue;
            // A cross section carries its fillet on one side only, so the mate is asked when this
            // use has none.
            GkFilletGeom* geom = my_geom_of(eu);
            if (!geom)
                geom = my_geom_of(eu->GetMate());
            if (!geom || !geom->GetFilletSolver())
                GKFC_FAIL(1006);
            GkFilletSolver* const solver = geom->GetFilletSolver();
            // The far end of the cross section knows where the fillet touches this face on its own
            // section. That point, evaluated on the face's surface, is compared with v.
            GkFilletVertex* const w = static_cast<GkFilletVertex*>(edge->GetOtherVertex(v));
            GkTsectPnt* const record = my_rail_end_record(w, geom);
            unsigned long const rail = solver->FindIndexOfRailOnFace(face);
            if (!record || rail > 1 || !surface)
                GKFC_FAIL(1006);
            GkVector3d p;
            GKFC_CHECK(surface->EvaluatePoint(record->m_vUV[rail][0], p));
            GkVector3d const dk = p - v->GetPoint();
            GkEdge* const modelEdge = solver->GetEdgeuse(0) ? solver->GetEdgeuse(0)->GetEdge() : nullptr;
            GkCurve* const curve = modelEdge ? modelEdge->GetCurve() : nullptr;
            if (!curve)
                GKFC_FAIL(1006);
            GkExtent1d const interval = modelEdge->GetInterval();
            int const starts = modelEdge->GetStartVertex() == vertex;
            GkVector3d values[2];
            GKFC_CHECK(curve->Evaluate(starts ? interval.GetMin() : interval.GetMax(), 1, 0, values));
            // Turned to point from the corner vertex into the model edge, whichever end of the
            // edge lies there.
            GkVector3d const tangent = starts ? values[1] : -values[1];
            // A touch point that lies back towards the corner, as seen from v, rules the vertex
            // out; the small margin absorbs rounding. Clearing candidate also ends the loop.
            if (tangent.Dot(dk) < -1e-12) {
                candidate = 0;
                continue;
            }
            // The arrays hold two entries, but k keeps counting so that the check after the loop
            // notices a third cross section.
            if (k < 2) {
                touch[k] = p;
                offset[k] = dk;
            }
            ++k;
        }
        if (!candidate)
            continue;
        // Only a vertex between exactly two cross sections has a gap to measure.
        if (k != 2) {
            GK_ASSERT(k == 2);
            continue;
        }
        double const l0 = offset[0].Length();
        double const l1 = offset[1].Length();
        // Offsets that differ by more than a factor of five are skipped: 1 and 6 fail because 0.2
        // * 6 is above 1, while 1 and 4 pass.
        if (0.2 * l1 > l0 || 0.2 * l0 > l1)
            continue;
        double const gap = (touch[0] - touch[1]).Length();
        if (gap > largest) {
            largest = gap;
            chosen = i;
        }
    }
    // The gap must reach a fifth of the shortest distance between neighbouring vertices: with a
    // shortest distance of 10, a gap of 1.5 leaves the topology alone.
    if (chosen == 9999 || shortest / 5.0 > largest)
        return 1000;

    unsigned long const b = chosen;
    GkFilletVertex* const c = m_aFilletVertices[b];
    GkFace* const face = static_cast<GkFace*>(c->GetPointClassObject());
    GkSurface* const surface = face->GetSurface();
    if (!surface)
        GKFC_FAIL(1006);

    unsigned long const edgeCount = m_aFilletEdges.GetSize();
    unsigned long j = edgeCount;
    // Finds the edge that starts at c. The edges were added in ring order, so the one before it,
    // wrapping from 0 to the last, arrives at c.
    for (unsigned long e = 0; e < edgeCount; ++e)
        if (m_aFilletEdges[e]->GetVertex() == c) {
            j = e;
            break;
        }
    if (j == edgeCount) {
        GK_ASSERT(j < edgeCount);
        // Without an outgoing edge there is nowhere to put the bridge.
        GKFC_FAIL(1001);
    }
    GkFilletEdge* const outgoing = m_aFilletEdges[j];
    GkFilletEdge* const incoming = m_aFilletEdges[j ? j - 1 : edgeCount - 1];

    GkFilletGeom* const gin = my_geom_of(incoming->GetPrimaryEdgeuse());
    if (!gin || !gin->GetFilletSolver())
        GKFC_FAIL(1006);
    GkFilletVertex* const pv = m_aFilletVertices[(n + b - 1) % n];
    GkTsectPnt* const rp = my_rail_end_record(pv, gin);
    unsigned long const railIn = gin->GetFilletSolver()->FindIndexOfRailOnFace(face);
    if (!rp || railIn > 1)
        GKFC_FAIL(1006);
    // The split starts here: c moves to where the incoming fillet touches the face on the section
    // of its far end pv, and the two become mates.
    GkVector2d const uvIn = rp->m_vUV[railIn][0];
    GkVector3d pin;
    GKFC_CHECK(surface->EvaluatePoint(uvIn, pin));
    c->SetOriginalUV(uvIn);
    c->SetPoint(pin);
    c->SetFilletVertexType(GK_FV_MATE);
    my_set_mates(c, pv);
    GkTsectPnt* const cin = my_rail_end_record(c, gin);
    if (!cin)
        GKFC_FAIL(1006);
    // Both rails are copied, so the two ends of the incoming cross section describe the same
    // section of the fillet.
    cin->m_vUV[0][0] = rp->m_vUV[0][0];
    cin->m_vUV[1][0] = rp->m_vUV[1][0];

    GkFilletVertex* mv = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
    if (!mv)
        GKFC_FAIL(1006);
    mv->SetPointClass(GK_POINT_ON_FACE, face);
    GkFilletGeom* const gout = my_geom_of(outgoing->GetPrimaryEdgeuse());
    if (!gout || !gout->GetFilletSolver())
        GKFC_FAIL(1006);
    GkFilletVertex* const qv = m_aFilletVertices[(b + 1) % n];
    GkTsectPnt* const rq = my_rail_end_record(qv, gout);
    unsigned long const railOut = gout->GetFilletSolver()->FindIndexOfRailOnFace(face);
    if (!rq || railOut > 1)
        GKFC_FAIL(1006);
    // The new vertex gets the same treatment on the outgoing side, taking its point from the far
    // end qv.
    GkVector2d const uvOut = rq->m_vUV[railOut][0];
    GkVector3d pout;
    GKFC_CHECK(surface->EvaluatePoint(uvOut, pout));
    mv->SetOriginalUV(uvOut);
    mv->SetPoint(pout);
    mv->SetFilletVertexType(GK_FV_MATE);
    my_set_mates(mv, qv);
    mv->SetStatus(GK_FS_PROCESSED);

    // The outgoing fillet's rail still ends at c. Its record is set to the section at qv before
    // the vertexuse moves, since the lookup goes through c.
    GkVertexuse* const cout = c->GetVUAtRailEnd(gout, nullptr);
    if (!cout)
        GKFC_FAIL(1006);
    GkTsectPnt* const record = static_cast<GkFilletVertexuse*>(cout)->GetTsectPnt();
    record->m_vUV[0][0] = rq->m_vUV[0][0];
    record->m_vUV[1][0] = rq->m_vUV[1][0];
    GKFC_CHECK(my_move_vertexuse(cout, c, mv));

    // The outgoing edge must start at mv as well, so the use that starts at c is found, on either
    // side of the edge, and its vertexuse is moved too.
    GkEdgeuse* leaving = outgoing->GetPrimaryEdgeuse();
    if (leaving && my_start_vertex(leaving) != c)
        leaving = leaving->GetMate();
    if (leaving && leaving->GetVertexuse())
        GKFC_CHECK(my_move_vertexuse(leaving->GetVertexuse(), c, mv));

    m_aFilletVertices.InsertAt(b, mv, 1);
    GkFilletEdge* bridge = nullptr;
    // The bridge closes the gap on the face between the two separated vertices; it has no fillet
    // of its own, so both geometries are null.
    GKFC_CHECK(my_make_corner_edge(this, c, mv, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr, bridge));
    bridge->SetOriginalFace(face);
    // Inserting at j puts the bridge between the incoming and the outgoing edge. For j = 0 it
    // comes first, and the incoming edge stays last in the ring.
    m_aFilletEdges.InsertAt(j, bridge, 1);
    // Set only once the split is complete. Unchanged corners also return 1000, so this flag is
    // what tells the two outcomes apart.
    m_bTopologyAdjusted = 1;
    return 1000;
}
