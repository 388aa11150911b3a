// Corner topology of the corners where two or more fillets meet: two
// filleted edges among two, three or four, three among four, and every edge
// filleted around a concave pair.

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"
#include "GkFilletCornerTopologyInternal.h"

#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkVertex.h"
#include "gkos_error.h"

#undef GK_FILE
// Builds the closed outline where two or more fillets meet at a vertex. The routines walk the ring
// of edgeuses, create vertices where rails meet each other or end on an unfilleted edge, attach
// the rails, and link the vertices in order with corner edges. Two-fillet corners keep edgeuse,
// solver and geometry together in a FilletPair, whose order can matter and may be swapped first.
// Tangency and concavity tests choose between a plain cross section, an intersection edge and a
// bridged gap; m_bBlending and m_bBevel carry part of that choice on the corner.
#define GK_FILE "GkFilletCorner"



namespace {

// The two filleted edgeuses of a two-fillet corner with their solvers and fillets.
struct FilletPair {
    // The three arrays run in parallel: an index names the same fillet in all of them. A
    // constructor cannot return a status, so a missing edgeuse leaves f null and users test s
    // before relying on the pair.
    GkEdgeuse* f[2];
    GkFilletSolver* s[2];
    GkFilletGeom* g[2];

    FilletPair(const GkFilletCorner* corner, GkTA<GkEdgeuse*>* filleted)
    {
        for (unsigned long i = 0; i < 2; ++i) {
            f[i] = filleted && filleted->GetSize() > i ? (*filleted)[i] : nullptr;
            s[i] = my_corner_solver(corner, f[i], 0);
            g[i] = my_fillet_of(s[i]);
        }
    }
    // All three arrays change together; exchanging the edgeuses alone would pair an edge with the
    // other fillet's solver and geometry.
    void Swap()
    {
        GkEdgeuse* const e = f[0];
        f[0] = f[1];
        f[1] = e;
        GkFilletSolver* const t = s[0];
        s[0] = s[1];
        s[1] = t;
        GkFilletGeom* const h = g[0];
        g[0] = g[1];
        g[1] = h;
    }
    // Compares pointers, so the radial of a filleted edgeuse does not count as held.
    int Holds(const GkEdgeuse* e) const { return e == f[0] || e == f[1]; }
};

int my_is_line(const GkEdgeuse* e, double tolerance)
{
    // An edgeuse without an edge or curve counts as not straight. The origin and span are required
    // by the call and then dropped.
    GkCurve* const curve = e && e->GetEdge() ? e->GetEdge()->GetCurve() : nullptr;
    GkVector3d origin, span;
    return curve && curve->IsLine(5, tolerance, origin, span);
}

// Whether the pair runs smoothly through the vertex, with the folded angle
// between the edges (0 unless the test measured one); a straight edge is put
// first in a smooth pair.
int my_smooth_pair(const GkVertex* vertex, FilletPair& pair, double tangencyTol, double approximationTol,
                   double& alpha)
{
    // Set before the early return, so that callers can read the angle whatever the outcome.
    alpha = 0.0;
    if (!pair.f[0] || !pair.f[1])
        return 0;
    int const smooth =
        my_test_G1_continuity(vertex, pair.f[0]->GetEdge(), pair.f[1]->GetEdge(), tangencyTol, &alpha) == 1;
    // Swaps just when the second edge is straight and the first is not; two lines or two curves
    // keep their order. The pair is the caller's own, so indices 0 and 1 may mean other fillets
    // after this call.
    if (smooth && !my_is_line(pair.f[0], approximationTol) && my_is_line(pair.f[1], approximationTol))
        pair.Swap();
    return smooth;
}

} // namespace

// Both fillets end on every unfilleted edge, one on each of its faces.
static long my_rail_ends_on_unfilleted(GkFilletCorner* corner, const FilletPair& pair, GkTA<GkEdgeuse*>* ring,
                                       GkTA<GkFilletVertex*>& vertices)
{
    if (!pair.s[0] || !pair.s[1])
        GKFC_FAIL(1006);
    for (unsigned long i = 0; i < ring->GetSize(); ++i) {
        GkEdgeuse* const u = (*ring)[i];
        if (pair.Holds(u))
            continue;
        // The side is looked up from the first fillet, so s faces that fillet and its radial faces
        // the second. The two attachments below depend on this.
        GkEdgeuse* const s = my_find_side_edgeuse(pair.f[0], u);
        if (!s)
            GKFC_FAIL(1006);
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(corner, GK_FV_RAIL_X_EDGEUSE, GK_POINT_ON_EDGEUSE, s, v));
        // Vertices are added in ring order, one for an unfilleted edge: a ring of three with two
        // fillets gives one, a ring of four gives two. Callers check or use that count.
        vertices.Add(v);
        GKFC_CHECK(my_attach_rail(corner, pair.g[0], pair.s[0]->FindIndexOfRailXSideEdgeuse(s), v));
        GKFC_CHECK(my_attach_rail(corner, pair.g[1], pair.s[1]->FindIndexOfRailXSideEdgeuse(s->GetRadial()), v));
    }
    return 1000;
}

// ---- two fillets continuing each other ------------------------------------------------------------

long GkFillet2x2Corner::MakeCornerTopology()
{
    // The pair is const because its order does not matter here: both fillets are treated alike and
    // share one cross section.
    FilletPair const pair(this, m_pFilletedEdgeuses);
    if (!pair.s[0] || !pair.s[1])
        GKFC_FAIL(1006);
    GkEdgeuse* const f0 = pair.f[0];
    GkFace* const faceA = f0->GetFace();
    GkFace* const faceB = f0->GetRadial() ? f0->GetRadial()->GetFace() : nullptr;
    GkFilletVertex* a = nullptr;
    GkFilletVertex* b = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_ON_CROSS_SECTION, GK_POINT_ON_FACE, faceA, a));
    m_aFilletVertices.Add(a);
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, faceB, b));
    my_set_mates(a, b);
    m_aFilletVertices.Add(b);
    GkFilletEdge* edge = nullptr;
    GKFC_CHECK(my_make_corner_edge(this, a, b, GK_FE_CROSS_SECTION, pair.g[0], pair.g[1], edge));
    m_aFilletEdges.Add(edge);
    for (int i = 0; i < 2; ++i) {
        // The solvers may number their rails differently, so the index on faceA is asked for
        // separately. If the first solver returns 0 and the second 1, vertex a gets rail 0 of the
        // first and rail 1 of the second, and b gets the other two.
        unsigned long const r = pair.s[i]->FindIndexOfRailOnFace(faceA);
        GKFC_CHECK(my_attach_rail(this, pair.g[i], r, a));
        GKFC_CHECK(my_attach_rail(this, pair.g[i], 1 - r, b));
    }
    m_bBlending = 1;
    return 1000;
}

// ---- two fillets among three edges -----------------------------------------------------------------

long GkFillet3x2Corner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    if (!ring)
        GKFC_FAIL(1006);
    if (ring->GetSize() > 3)
        GKFC_FAIL(1001);
    FilletPair pair(this, m_pFilletedEdgeuses);
    double alpha = 0.0;
    int const smooth = my_smooth_pair(m_pFilletedVertex, pair, m_dTangencyTol, m_dApproximationTol, alpha);
    // Concavity is of interest just for a pair that meets at an angle, so a smooth pair skips the
    // test.
    int const concave = !smooth && my_check_concavity(m_pFilletedVertex, pair.f[0], pair.f[1], nullptr) == 1;
    GKFC_CHECK(my_rail_ends_on_unfilleted(this, pair, ring, m_aFilletVertices));
    if (!m_aFilletVertices.GetSize())
        GKFC_FAIL(1001);
    // With three edges, two of them filleted, this is the vertex on the unfilleted edge. Later
    // steps build from here towards the shared face.
    GkFilletVertex* const a = m_aFilletVertices[0];

    GkEdgeuse* u = nullptr;
    for (unsigned long i = 0; i < ring->GetSize() && i < 3 && !u; ++i)
        if (!pair.Holds((*ring)[i]))
            u = (*ring)[i];
    // The unfilleted edgeuse goes into the lookup as a third argument, to help settle which face
    // the two filleted edges share at this corner.
    GkFace* const face = my_get_face_by_two_edgeuses(pair.f[0], pair.f[1], u);
    unsigned long const i0 = pair.s[0]->FindIndexOfRailOnFace(face);
    unsigned long const i1 = pair.s[1]->FindIndexOfRailOnFace(face);
    GkFilletVertex* w = nullptr;
    // The type is provisional: it stays if the two rails cross here, and becomes a mate in the
    // bridged and smooth cases.
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_RAIL, GK_POINT_ON_FACE, face, w));
    m_aFilletVertices.Add(w);

    // The bridge is built for a concave pair that is not marked as bevel and whose folded angle is
    // above 0.1. With 0.5 the corner gets three vertices and three edges; with 0.05 it drops to
    // the single edge below.
    if (concave && !m_bBevel && alpha > 0.1) {
        // The two fillets end apart on the shared face, bridged there.
        m_bBlending = 1;
        w->SetFilletVertexType(GK_FV_MATE);
        my_set_mates(w, a);
        GKFC_CHECK(my_attach_rail(this, pair.g[0], i0, w));
        GkFilletVertex* w2 = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, face, w2));
        m_aFilletVertices.Add(w2);
        // Vertex a faces both ends of the bridge. It was paired with w above, so w2 goes into its
        // mate slot 1, while w2 points back through its slot 0.
        w2->SetMate(0, a);
        a->SetMate(1, w2);
        GKFC_CHECK(my_attach_rail(this, pair.g[1], i1, w2));
        GkFilletEdge* edge = nullptr;
        // The outline runs from a to w across the first fillet, from w to w2 along the shared
        // face, and from w2 back to a across the second fillet. Having no fillet on it, the middle
        // edge names the face instead.
        GKFC_CHECK(my_make_corner_edge(this, a, w, GK_FE_CROSS_SECTION, pair.g[0], nullptr, edge));
        m_aFilletEdges.Add(edge);
        GKFC_CHECK(my_make_corner_edge(this, w, w2, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr, edge));
        edge->SetOriginalFace(face);
        m_aFilletEdges.Add(edge);
        GKFC_CHECK(my_make_corner_edge(this, w2, a, GK_FE_CROSS_SECTION, pair.g[1], nullptr, edge));
        m_aFilletEdges.Add(edge);
        return 1000;
    }
    if (smooth) {
        m_bBlending = 1;
        w->SetFilletVertexType(GK_FV_MATE);
        my_set_mates(w, a);
    } else {
        // The fillets intersect along one edge and need no patch.
        m_bBevel = 1;
    }
    GKFC_CHECK(my_attach_rail(this, pair.g[0], i0, w));
    GKFC_CHECK(my_attach_rail(this, pair.g[1], i1, w));
    // One vertex on the unfilleted edge and one on the shared face are needed, since a single edge
    // joins them.
    if (m_aFilletVertices.GetSize() != 2)
        GKFC_FAIL(1001);
    GkFilletEdge* edge = nullptr;
    // Both fillets are given because they touch along this edge: as a common section when they
    // blend, as their intersection curve when they do not.
    GKFC_CHECK(my_make_corner_edge(this, a, w, m_bBlending ? GK_FE_CROSS_SECTION : GK_FE_FILLET_X_FILLET, pair.g[0],
                                   pair.g[1], edge));
    m_aFilletEdges.Add(edge);
    return 1000;
}

// ---- two fillets among three edges, one convex and one concave ------------------------------------

long GkFillet3x2MixedConvexityCorner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    if (!ring || ring->GetSize() != 3)
        GKFC_FAIL(1001);
    FilletPair pair(this, m_pFilletedEdgeuses);
    if (!pair.s[0] || !pair.s[1])
        GKFC_FAIL(1006);
    GkEdgeuse* u = nullptr;
    for (unsigned long i = 0; i < ring->GetSize() && !u; ++i)
        if (!pair.Holds((*ring)[i]))
            u = (*ring)[i];
    if (!u)
        GKFC_FAIL(1006);
    // Fixes the roles used from here on. If f[1] and the unfilleted edge test as concave the pair
    // is swapped, so index 1 is the fillet that stops on that edge and index 0 the one that runs
    // past it.
    if (my_check_concavity(m_pFilletedVertex, pair.f[1], u, nullptr) == 1)
        pair.Swap();

    // The outline has four vertices: a on the unfilleted edge, b where the rails meet on the
    // shared face, c on the extension of the unfilleted edge, and d at the original vertex. The
    // edges are added in the order a-b, b-c, c-d, d-a.
    GkFilletVertex* a = nullptr;
    GkEdgeuse* const s1 = my_find_side_edgeuse(pair.f[1], u);
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EDGEUSE, GK_POINT_ON_EDGEUSE, s1, a));
    GKFC_CHECK(my_attach_rail(this, pair.g[1], pair.s[1]->FindIndexOfRailXSideEdgeuse(s1), a));
    m_aFilletVertices.Add(a);

    GkFace* const face = my_get_face_by_two_edgeuses(pair.f[0], pair.f[1], u);
    GkFilletVertex* b = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_RAIL, GK_POINT_ON_FACE, face, b));
    m_aFilletVertices.Add(b);
    GKFC_CHECK(my_attach_rail(this, pair.g[1], pair.s[1]->FindIndexOfRailOnFace(face), b));
    GKFC_CHECK(my_attach_rail(this, pair.g[0], pair.s[0]->FindIndexOfRailOnFace(face), b));
    GkFilletEdge* edge = nullptr;
    // The fillets get a section edge of their own in this corner: a to b for index 1 and b to c
    // for index 0. The space between them is closed by the two edges through d.
    GKFC_CHECK(my_make_corner_edge(this, a, b, GK_FE_CROSS_SECTION, pair.g[1], nullptr, edge));
    m_aFilletEdges.Add(edge);

    GkFilletVertex* c = nullptr;
    GkEdgeuse* const s0 = my_find_side_edgeuse(pair.f[0], u);
    // The rail of fillet 0 meets the line of the unfilleted edge beyond the end of that edge,
    // hence the extended type, although the point is still classed on the edgeuse s0.
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EXTENDED_EDGEUSE, GK_POINT_ON_EDGEUSE, s0, c));
    GKFC_CHECK(my_attach_rail(this, pair.g[0], pair.s[0]->FindIndexOfRailXSideEdgeuse(s0), c));
    m_aFilletVertices.Add(c);
    GKFC_CHECK(my_make_corner_edge(this, b, c, GK_FE_CROSS_SECTION, pair.g[0], nullptr, edge));
    m_aFilletEdges.Add(edge);

    GkFilletVertex* d = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_ON_VERTEX, GK_POINT_ON_VERTEX, const_cast<GkVertex*>(m_pFilletedVertex),
                                    d));
    m_aFilletVertices.Add(d);
    // The face between the unfilleted edge and fillet 0. Both closing edges lie along the same
    // original edge on this face: c to d on its extension, d to a on the edge itself.
    GkFace* const face0 = my_get_face_by_two_edgeuses(u, pair.f[0], nullptr);
    GKFC_CHECK(my_make_corner_edge(this, c, d, GK_FE_ON_EXTEND_EDGE, nullptr, nullptr, edge));
    edge->SetOriginalEdge(u->GetEdge());
    edge->SetOriginalFace(face0);
    m_aFilletEdges.Add(edge);
    GKFC_CHECK(my_make_corner_edge(this, d, a, GK_FE_ON_EDGE, nullptr, nullptr, edge));
    edge->SetOriginalEdge(u->GetEdge());
    edge->SetOriginalFace(face0);
    m_aFilletEdges.Add(edge);

    // The convex fillet runs on past the unfilleted edge over the face beyond it.
    double const distance = my_find_surface_extension_dist_at_corner(pair.f[0], pair.s[0], m_pFilletedVertex);
    GkFace* const face1 = my_get_face_by_two_edgeuses(u, pair.f[1], nullptr);
    GkSurface* const surface = face1 ? face1->GetSurface() : nullptr;
    // Just a B-spline surface can be extended here. A missing face, a missing surface or another
    // surface type ends in failure.
    if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        GKFC_FAIL(1006);
    GkBSplineSurface* extended = nullptr;
    GKFC_CHECK(static_cast<GkBSplineSurface*>(surface)->CreateExtendedSurface(*m_pContext, distance,
                                                                              GK_CONTINUITY_TANGENT_DIRECTION, extended));
    GkSurface* copy = nullptr;
    long const status = extended ? extended->CopyAndAddAnalytics(*m_pContext, copy) : 1006;
    // Deleted ahead of the status test, so the intermediate surface does not leak when the copy
    // fails; deleting null does nothing.
    delete extended;
    if (status != 1000)
        GKFC_FAIL(status);
    AddExtendedOriginalSurface(face1, copy);
    return 1000;
}

// ---- two opposite fillets among four edges ----------------------------------------------------------

long GkFillet4x2Corner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    if (!ring)
        GKFC_FAIL(1006);
    unsigned long const m = ring->GetSize();
    if (m > 4)
        GKFC_FAIL(1001);
    FilletPair pair(this, m_pFilletedEdgeuses);
    double alpha = 0.0;
    int const smooth = my_smooth_pair(m_pFilletedVertex, pair, m_dTangencyTol, m_dApproximationTol, alpha);
    // The value m marks a fillet not yet found in the ring, as valid positions end at m - 1.
    unsigned long pos[2] = {m, m};
    for (unsigned long i = 0; i < m; ++i)
        for (int j = 0; j < 2; ++j)
            if ((*ring)[i] == pair.f[j] && pos[j] == m)
                pos[j] = i;
    // An even sum means the fillets are not neighbours in a ring of four: positions 0 and 2 or 1
    // and 3 pass, 0 and 1 fail. In a ring of three, 0 and 2 pass as well, but the vertex count
    // below then rejects the corner.
    if (pos[0] == m || pos[1] == m || (pos[0] + pos[1]) % 2 != 0)
        GKFC_FAIL(1001);
    if (smooth) {
        m_bBlending = 1;
    } else {
        for (unsigned long i = 0; i < m; ++i) {
            GkEdgeuse* const u = (*ring)[i];
            if (pair.Holds(u))
                continue;
            // One unfilleted edge with tangent faces, together with a concave pair, needs the
            // bridged outline. This must be decided before rail ends are made, because the other
            // routine fills the same vertex array itself.
            if (my_check_tangential_edgeuse(u, m_dTangencyTol) &&
                my_check_concavity(m_pFilletedVertex, pair.f[0], pair.f[1], nullptr) == 1)
                return Make4x2ConcaveCornerTopology();
        }
        m_bBevel = 1;
    }
    GKFC_CHECK(my_rail_ends_on_unfilleted(this, pair, ring, m_aFilletVertices));
    // One vertex on either unfilleted edge; the single edge below joins them.
    if (m_aFilletVertices.GetSize() != 2)
        GKFC_FAIL(1001);
    GkFilletEdge* edge = nullptr;
    GKFC_CHECK(my_make_corner_edge(this, m_aFilletVertices[0], m_aFilletVertices[1],
                                   m_bBlending ? GK_FE_CROSS_SECTION : GK_FE_FILLET_X_FILLET, pair.g[0], pair.g[1],
                                   edge));
    m_aFilletEdges.Add(edge);
    return 1000;
}

// Handles a concave pair in which one unfilleted edge is tangent and the other sharp. At the sharp
// edge the fillets meet in one vertex; at the tangent edge they end apart, one on the edge and one
// on a mate vertex inside a neighbouring face. The outline is thus a triangle of two fillet
// sections and a bridge on that face.
long GkFillet4x2Corner::Make4x2ConcaveCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    FilletPair const pair(this, m_pFilletedEdgeuses);
    if (!ring || !pair.s[0] || !pair.s[1])
        GKFC_FAIL(1006);
    GkFace* face = nullptr;
    GkFilletVertex* mate = nullptr;
    GkFilletVertex* sharp = nullptr;
    GkFilletGeom* roleA = nullptr;
    GkFilletGeom* roleB = nullptr;
    for (unsigned long i = 0; i < ring->GetSize() && i < 4; ++i) {
        GkEdgeuse* const u = (*ring)[i];
        if (pair.Holds(u))
            continue;
        GkEdgeuse* const s = my_find_side_edgeuse(pair.f[0], u);
        if (!s)
            GKFC_FAIL(1006);
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EDGEUSE, GK_POINT_ON_EDGEUSE, s, v));
        m_aFilletVertices.Add(v);
        // As s faces fillet 0, that fillet's rail is found from s and the rail of fillet 1 from
        // the radial.
        unsigned long const rail0 = pair.s[0]->FindIndexOfRailXSideEdgeuse(s);
        unsigned long const rail1 = pair.s[1]->FindIndexOfRailXSideEdgeuse(s->GetRadial());
        if (my_check_tangential_edgeuse(u, m_dTangencyTol) == 1) {
            double beta0 = 0.0;
            double beta1 = 0.0;
            GKFC_CHECK(my_find_angle_between_edgeuses(m_pFilletedVertex, u, pair.f[0], beta0));
            GKFC_CHECK(my_find_angle_between_edgeuses(m_pFilletedVertex, u, pair.f[1], beta1));
            // The fillet at the larger angle from the tangent edge ends on the mate, and the other
            // on the edge. With beta0 = 2.0 and beta1 = 1.0, fillet 0 goes to the mate on the face
            // between it and u, and fillet 1 goes to v. roleA is the fillet at the mate, roleB the
            // one at the edge.
            if (beta0 > beta1) {
                face = my_get_face_by_two_edgeuses(u, pair.f[0], nullptr);
                // Here v carries the rail of fillet 1, which is on the other side of the edge, so
                // the vertex moves to the radial. In the opposite case v keeps s, because fillet 0
                // ends there.
                v->SetPointClass(GK_POINT_ON_EDGEUSE, s->GetRadial());
                GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, face, mate));
                GKFC_CHECK(my_attach_rail(this, pair.g[0], rail0, mate));
                GKFC_CHECK(my_attach_rail(this, pair.g[1], rail1, v));
                roleA = pair.g[0];
                roleB = pair.g[1];
            } else if (beta1 > beta0) {
                face = my_get_face_by_two_edgeuses(u, pair.f[1], nullptr);
                GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, face, mate));
                GKFC_CHECK(my_attach_rail(this, pair.g[0], rail0, v));
                GKFC_CHECK(my_attach_rail(this, pair.g[1], rail1, mate));
                roleA = pair.g[1];
                roleB = pair.g[0];
            } else {
                // Neither face is nearer: the second fillet has nowhere to end.
                GKFC_CHECK(my_attach_rail(this, pair.g[0], rail0, v));
                GKFC_CHECK(my_attach_rail(this, pair.g[1], rail1, nullptr));
            }
        } else {
            sharp = v;
            GKFC_CHECK(my_attach_rail(this, pair.g[0], rail0, v));
            GKFC_CHECK(my_attach_rail(this, pair.g[1], rail1, v));
        }
    }
    // Both are needed: one tangent edge with unequal angles supplies the mate, and one sharp edge
    // supplies the common vertex. Two edges of the same kind, or equal angles, end here.
    if (!mate || !sharp)
        GKFC_FAIL(1006);
    my_set_mates(mate, sharp);
    // Added after the loop so that the mate comes last, behind the two edge vertices; the edge
    // loop below counts on that order.
    m_aFilletVertices.Add(mate);
    // Starting at the last vertex closes the triangle in three steps: mate to first, first to
    // second, second to mate.
    GkFilletVertex* p = mate;
    for (unsigned long j = 0; j < 3 && j < m_aFilletVertices.GetSize(); ++j) {
        GkFilletVertex* const x = m_aFilletVertices[j];
        GkFilletEdge* edge = nullptr;
        // The step between the two edge vertices is the section of roleB, a step between mate and
        // sharp that of roleA, and the remaining step is the bridge. If the sharp vertex is first
        // in the array, the order is roleA, roleB, bridge; if it is second, bridge, roleB, roleA.
        if (j == 1 || x == sharp || p == sharp) {
            GKFC_CHECK(my_make_corner_edge(this, p, x, GK_FE_CROSS_SECTION, j == 1 ? roleB : roleA, nullptr, edge));
        } else {
            GKFC_CHECK(my_make_corner_edge(this, p, x, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr, edge));
            edge->SetOriginalFace(face);
        }
        m_aFilletEdges.Add(edge);
        p = x;
    }
    return 1000;
}

// ---- three fillets among four edges -------------------------------------------------------------------

long GkFillet4x3Corner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    unsigned long const nf = m_pFilletedEdgeuses ? m_pFilletedEdgeuses->GetSize() : 0;
    if (!ring || !ring->GetSize() || !nf)
        GKFC_FAIL(1006);
    unsigned long const m = ring->GetSize();
    // One edge of the ring is unfilleted, so there is one vertex fewer than there are ring edges.
    // The modulo by nf below depends on this.
    GK_ASSERT(nf + 1 == m);
    // The vertices are made first with no type, because an edge refers to the next vertex before
    // the walk has reached and classified it.
    for (unsigned long i = 0; i < nf; ++i) {
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_UNSET, 0, nullptr, v));
        m_aFilletVertices.Add(v);
    }
    unsigned long c = 0;
    GkFilletVertex* cur = m_aFilletVertices[0];
    GkEdgeuse* e = (*ring)[0];
    // A null solver is how the walk recognises the unfilleted edge.
    GkFilletSolver* se = my_corner_solver(this, e, 0);
    // The walk looks at neighbouring pairs e and e2. With the unfilleted edge at position 3 of 4,
    // step 0 sets vertex 0 and links it to 1, step 1 sets vertex 1 and links it to 2, step 2 does
    // nothing, and step 3 sets vertex 2 on the unfilleted edge and links it back to 0.
    for (unsigned long i = 0; i < m; ++i) {
        GkEdgeuse* const e2 = (*ring)[(i + 1) % m];
        GkFilletSolver* const s2 = my_corner_solver(this, e2, 0);
        if (s2 && se) {
            GkFace* const face = my_get_face_by_two_edgeuses(e, e2, nullptr);
            if (!face)
                GKFC_FAIL(1006);
            cur->SetPointClass(GK_POINT_ON_FACE, face);
            cur->SetFilletVertexType(GK_FV_RAIL_X_RAIL);
            GKFC_CHECK(my_attach_rail(this, my_fillet_of(se), se->FindIndexOfRailOnFace(face), cur));
            GKFC_CHECK(my_attach_rail(this, my_fillet_of(s2), s2->FindIndexOfRailOnFace(face), cur));
        } else if (s2) {
            // e is the unfilleted edge: the fillets before and after it end on it.
            GkEdgeuse* const p = (*ring)[(m + i - 1) % m];
            // The fillet before the unfilleted edge must exist, as its rail and the next fillet's
            // rail end in the same vertex. For i = 0 the index wraps to the last ring position.
            GkFilletSolver* const sp = my_corner_solver(this, p, 0);
            if (!sp)
                GKFC_FAIL(1006);
            GkEdgeuse* const s = my_find_side_edgeuse(p, e);
            if (!s)
                GKFC_FAIL(1006);
            cur->SetPointClass(GK_POINT_ON_EDGEUSE, s);
            cur->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
            GKFC_CHECK(my_attach_rail(this, my_fillet_of(sp), sp->FindIndexOfRailXSideEdgeuse(s), cur));
            // s was found from the fillet before, so the fillet after it lies on the radial.
            GKFC_CHECK(my_attach_rail(this, my_fillet_of(s2), s2->FindIndexOfRailXSideEdgeuse(s->GetRadial()), cur));
        }
        // The section crosses the fillet of e2, from the vertex just placed to the one on its far
        // side. When e2 is unfilleted there is nothing to cross, and cur is kept for the next
        // step.
        if (s2) {
            c = c + 1;
            // After the last section c equals nf, and the modulo leads back to vertex 0 and closes
            // the outline.
            GkFilletVertex* const next = m_aFilletVertices[c % nf];
            GkFilletEdge* edge = nullptr;
            GKFC_CHECK(my_make_corner_edge(this, cur, next, GK_FE_CROSS_SECTION, my_fillet_of(s2), nullptr, edge));
            m_aFilletEdges.Add(edge);
            cur = next;
        }
        e = e2;
        se = s2;
    }
    return 1000;
}

// ---- every edge filleted around a concave pair --------------------------------------------------------

long GkFilletConcaveNxNCorner::MakeCornerTopology()
{
    // A setback above 100 times the approximation tolerance is left to the routine for convex
    // corners: with a tolerance of 0.001, anything over 0.1.
    if (m_dSetBackDist > 100.0 * m_dApproximationTol)
        return GkFilletConvexNxNCorner::MakeCornerTopology();
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    if (!ring || !ring->GetSize())
        GKFC_FAIL(1006);
    GkTA<GkEdgeuse*> pair(*m_pContext);
    my_find_concave_edgeuses(m_pFilletedVertex, ring, pair);
    // The bridge is built between two particular fillets, so the concave search must return
    // exactly two edgeuses.
    if (pair.GetSize() != 2)
        GKFC_FAIL(1001);
    unsigned long const m = ring->GetSize();
    for (unsigned long i = 0; i < m; ++i) {
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_UNSET, 0, nullptr, v));
        m_aFilletVertices.Add(v);
    }
    // n is the current number of vertices and grows when a bridge vertex is inserted, while m
    // stays the number of ring edges.
    unsigned long n = m;
    // Starting from the last edgeuse makes the first step treat the pair of last and first, so the
    // outline closes without a special case after the loop.
    GkEdgeuse* p = (*ring)[m - 1];
    GkFilletSolver* sp = my_corner_solver(this, p, 0);
    if (!sp)
        GKFC_FAIL(1006);
    GkFilletVertex* prev = m_aFilletVertices[n - 1];
    // The vertex index is kept apart from the ring index k, because it runs ahead by one after an
    // insertion.
    unsigned long x = 0;
    for (unsigned long k = 0; k < m; ++k) {
        GkEdgeuse* const e = (*ring)[k];
        // Taken as a pointer before any insertion, so cur and prev stay correct when array
        // positions shift.
        GkFilletVertex* const cur = m_aFilletVertices[x];
        GkFace* const face = my_get_face_by_two_edgeuses(p, e, nullptr);
        if (!face)
            GKFC_FAIL(1006);
        cur->SetPointClass(GK_POINT_ON_FACE, face);
        GkFilletSolver* const s = my_corner_solver(this, e, 0);
        if (!s)
            GKFC_FAIL(1006);
        unsigned long const rp = sp->FindIndexOfRailOnFace(face);
        unsigned long const r = s->FindIndexOfRailOnFace(face);
        GkFilletGeom* const gp = my_fillet_of(sp);
        GkFilletGeom* const g = my_fillet_of(s);
        GkFilletEdge* edge = nullptr;
        // The concave pair may turn up in either order, depending on where the walk started.
        if ((p == pair[0] && e == pair[1]) || (p == pair[1] && e == pair[0])) {
            // The two fillets end apart on their shared face, bridged there.
            GkFilletVertex* mv = nullptr;
            GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE, face, mv));
            // The new vertex goes in front of cur, which keeps the array in outline order, and x
            // and n move up with it. With three vertices and x = 1, the array becomes V0, mv, V1,
            // V2, with x = 2 on cur and n = 4.
            m_aFilletVertices.InsertAt(x, mv, 1);
            x = x + 1;
            n = n + 1;
            GKFC_CHECK(my_attach_rail(this, gp, rp, mv));
            // The mate of mv is the vertex at the other end of the section of the fillet before
            // the gap.
            my_set_mates(mv, prev);
            GKFC_CHECK(my_make_corner_edge(this, prev, mv, GK_FE_CROSS_SECTION, gp, nullptr, edge));
            m_aFilletEdges.Add(edge);
            cur->SetFilletVertexType(GK_FV_MATE);
            GKFC_CHECK(my_attach_rail(this, g, r, cur));
            // The mate of cur is the far end of the next fillet's section, the vertex after it in
            // the array. With x = 2 and n = 4 that is index 3; with x = 3 it wraps to 0.
            my_set_mates(cur, m_aFilletVertices[(x + 1) % n]);
            // The bridge belongs to no fillet, so it carries the shared face instead. The section
            // from cur onwards is added by the next step of the walk.
            GKFC_CHECK(my_make_corner_edge(this, mv, cur, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr, nullptr, edge));
            edge->SetOriginalFace(face);
            m_aFilletEdges.Add(edge);
        } else {
            cur->SetFilletVertexType(GK_FV_RAIL_X_RAIL);
            GKFC_CHECK(my_attach_rail(this, gp, rp, cur));
            GKFC_CHECK(my_attach_rail(this, g, r, cur));
            // The section lies on the fillet of the edgeuse before, which is bounded by the
            // previous vertex and this one.
            GKFC_CHECK(my_make_corner_edge(this, prev, cur, GK_FE_CROSS_SECTION, gp, nullptr, edge));
            m_aFilletEdges.Add(edge);
        }
        // The current solver, vertex and edgeuse become the previous ones. All must move together,
        // as the next step reads them as one fillet.
        sp = s;
        prev = cur;
        p = e;
        x = x + 1;
    }
    m_bBlending = 1;
    return 1000;
}
