// Corner topology of the corners where a single fillet ends: against the
// faces around the vertex, at an open boundary, shrinking to the vertex, and
// at the vertex of a closed filleted edge.

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"
#include "GkFilletCornerTopologyInternal.h"

#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceEnums.h"
#include "GkSurfaceSolveInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#undef GK_FILE
// Builds the outline of a corner where a single fillet stops or closes on itself. The corner
// routines start from the first filleted edgeuse, take its solver and fillet geometry, create
// corner vertices, attach the fillet's rails to them and, where an outline is needed, join the
// vertices with corner edges. The results collect in m_aFilletVertices and m_aFilletEdges, while
// m_bBlending, the fillet's split flag and the executive's global merge record how the corner is
// to be finished. A status of 1000 means success, and any other value ends the routine.
#define GK_FILE "GkFilletCorner"



namespace {

// Hands an extension of the face's B-spline surface by d on all sides to the
// executive, or lets an offset surface run past its base.
long my_extend_face_surface(GkFilletCorner* corner, GkFace* face, double d, int offsetToo)
{
    // A null face, or a face without a surface, gives a null surface here, passes both type tests
    // and ends in the failure at the bottom.
    GkSurface* const surface = face ? face->GetSurface() : nullptr;
    if (surface && surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        GkBSplineSurface* extended = nullptr;
        GKFC_CHECK(static_cast<GkBSplineSurface*>(surface)->CreateExtendedSurface(
            corner->GetContext(), d, GK_CONTINUITY_TANGENT_DIRECTION, extended));
        // The extended surface is just an intermediate. What gets registered for the face is the
        // copy made from it, so the intermediate is deleted before the status is tested and is
        // released on the failing path too.
        GkSurface* copy = nullptr;
        long const status = extended ? extended->CopyAndAddAnalytics(corner->GetContext(), copy) : 1006;
        delete extended;
        if (status != 1000)
            GKFC_FAIL(status);
        corner->AddExtendedOriginalSurface(face, copy);
        return 1000;
    }
    // No new surface is made in this case. The flag is set on the surface the face already holds
    // and is not reset here, so it stays in force after the corner is built. With offsetToo at 0
    // an offset surface fails instead.
    if (offsetToo && surface && surface->IsKindOf(GK_TYPE_OFFSET_SURFACE)) {
        static_cast<GkOffsetSurface*>(surface)->SetAllowExtension(1);
        return 1000;
    }
    GKFC_FAIL(1006);
}

// The test on f itself matters: a or b may be null when the filleted edge has no radial, and an
// edgeuse without a face must not match that null.
int my_on_face_of(GkEdgeuse* e, GkFace* a, GkFace* b)
{
    GkFace* const f = e ? e->GetFace() : nullptr;
    return f && (f == a || f == b);
}

} // namespace

// ---- one fillet against the faces around the vertex ---------------------------------------------

long GkFilletNx1Corner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    GkEdgeuse* const f = m_pFilletedEdgeuses && m_pFilletedEdgeuses->GetSize() ? (*m_pFilletedEdgeuses)[0] : nullptr;
    GkFilletSolver* const solver = my_corner_solver(this, f, 0);
    if (!solver || !ring || !ring->GetSize())
        GKFC_FAIL(1006);
    unsigned long const m = ring->GetSize();
    // The neighbour and opposite lookups below are laid out for at most four edgeuses around the
    // vertex.
    if (m > 4)
        GKFC_FAIL(1001);
    // The value m stands for "not found", since valid positions run from 0 to m - 1. The loop
    // stops at the first match.
    unsigned long k = m;
    for (unsigned long i = 0; i < m && k == m; ++i)
        if ((*ring)[i] == f)
            k = i;
    GK_ASSERT(k < m);
    if (k == m)
        k = 0;

    // The neighbours of f on either side in the ring. Adding m before subtracting keeps the
    // unsigned index from wrapping: with m = 4 and k = 0 they are (4 + 0 - 1) % 4 = 3 and 1. With
    // m = 2 both come out as the same edgeuse, which closedSided records.
    GkEdgeuse* side[2] = {(*ring)[(m + k - 1) % m], (*ring)[(k + 1) % m]};
    int const closedSided = side[0] == side[1];
    GkFace* extension = nullptr;
    int concave[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
        GkFace* face = nullptr;
        // If one side is concave, extension ends up as the face reported for that side. If both
        // are, the value is dropped again just below.
        if (my_check_edge_concavity(solver, side[j], face) == 1) {
            concave[j] = 1;
            extension = face;
        }
    }
    // Set for a ring of four and null otherwise; the fallback search for an end face relies on
    // this.
    GkEdgeuse* const opposite = m == 4 ? (*ring)[(k + 2) % m] : nullptr;
    int wantEnd = 0;
    int extend = 0;
    // Three outcomes follow. Both sides concave, or a concave vertex as a whole, closes the end
    // through the vertex without extending an edge. Exactly one concave side also closes through
    // the vertex, and extends the end face as well. With neither, the end is a single edge or is
    // left to the global merge.
    if ((concave[0] && concave[1]) || my_check_concavity(m_pFilletedVertex, side[0], side[1], opposite) == 1) {
        concave[0] = concave[1] = 0;
        extension = nullptr;
        wantEnd = 1;
    } else if (concave[0] != concave[1]) {
        wantEnd = 1;
        extend = 1;
    }

    GkFilletGeom* const geom = my_fillet_of(solver);
    GkFace* const faceA = f->GetFace();
    GkFace* const faceB = f->GetRadial() ? f->GetRadial()->GetFace() : nullptr;
    GkFilletVertex* v[2] = {nullptr, nullptr};
    for (int j = 0; j < 2; ++j) {
        // The point class stays open here, because whether the vertex lies on an edgeuse or on the
        // extension face is decided further down in the loop.
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EDGEUSE, 0, nullptr, v[j]));
        m_aFilletVertices.Add(v[j]);
        GkEdgeuse* crossing = nullptr;
        unsigned long rail = 0;
        // With one edgeuse serving as both sides, the side alone cannot tell the two rails apart,
        // so j itself is taken as the rail index.
        if (closedSided) {
            rail = j;
            crossing = my_find_closed_side_edgeuse(j, solver, side[j]);
        } else {
            crossing = my_find_side_edgeuse(f, side[j]);
            rail = solver->FindIndexOfRailXSideEdgeuse(crossing);
        }
        GKFC_CHECK(my_attach_rail(this, geom, rail, v[j]));
        // The concavity of one side moves the vertex of the other side. With concave = {1, 0},
        // v[0] stays on its edgeuse and v[1] becomes the extended one.
        int const extended = concave[1 - j];
        if (extended) {
            // The rail runs out on the extension of this side's edge over the end face.
            v[j]->SetFilletVertexType(GK_FV_RAIL_X_EXTENDED_EDGEUSE);
            v[j]->SetPointClass(GK_POINT_ON_FACE, extension);
        } else {
            v[j]->SetPointClass(GK_POINT_ON_EDGEUSE, crossing);
        }
        // Settles which use of the side edge is kept. A plain end moves to the radial if side[j]
        // lies on one of the two filleted faces, and an extended end moves if it does not. So
        // plain ends look at the face beyond the fillet and extended ends at a filleted face. It
        // must follow the crossing lookup, which needs the unflipped side, and precede the end
        // face search, which needs the flipped one.
        if (extended != my_on_face_of(side[j], faceA, faceB) && side[j]->GetRadial())
            side[j] = side[j]->GetRadial();
    }

    if (m == 4 && !wantEnd) {
        // The model's own faces close the fillet's end: the global merge does it.
        m_pExecutive->SetDoGlobalMerge(1);
        return 1000;
    }

    // No concave side named a face, so the end face is looked up from the two sides as flipped
    // above.
    if (!extension)
        extension = my_get_face_by_two_edgeuses(side[0], side[1], nullptr);
    if (!extension) {
        // Past this test m is 4, so opposite is not null in the angle calls below.
        if (m <= 3)
            GKFC_FAIL(1001);
        extend = 1;
        double a0 = 0.0;
        double a1 = 0.0;
        GKFC_CHECK(my_find_angle_between_edgeuses(m_pFilletedVertex, opposite, side[0], a0));
        GKFC_CHECK(my_find_angle_between_edgeuses(m_pFilletedVertex, opposite, side[1], a1));
        // The face is taken between the opposite edgeuse and the side at the smaller angle to it.
        // With a0 = 2.0 and a1 = 1.0 side[1] is used; equal angles use side[0].
        extension = a0 > a1 ? my_get_face_by_two_edgeuses(opposite, side[1], nullptr)
                            : my_get_face_by_two_edgeuses(opposite, side[0], nullptr);
        if (!extension)
            GKFC_FAIL(1001);
    }
    // The edge across the fillet's end has the fillet on one side and, with no second fillet
    // there, the original end face recorded for the other.
    GkFilletEdge* end = nullptr;
    GKFC_CHECK(my_make_corner_edge(this, v[0], v[1], GK_FE_FILLET_X_SIDE_FACE, geom, nullptr, end));
    end->SetOriginalFace(extension);
    m_aFilletEdges.Add(end);

    // The rail or end edge may run beyond the present extent of the end face, so its surface is
    // enlarged by a distance worked out for this fillet at this vertex.
    if (extend)
        GKFC_CHECK(my_extend_face_surface(this, extension,
                                          my_find_surface_extension_dist_at_corner(f, solver, m_pFilletedVertex), 1));
    // Two vertices and the one edge across the fillet are enough when the end does not pass
    // through the original vertex.
    if (!wantEnd)
        return 1000;

    GkFilletVertex* w = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_ON_VERTEX, GK_POINT_ON_VERTEX,
                                    const_cast<GkVertex*>(m_pFilletedVertex), w));
    m_aFilletVertices.Add(w);
    // Counting down adds the edges in loop order after the end edge: v[0] to v[1], then v[1] to w,
    // then w to v[0].
    for (int j = 1; j >= 0; --j) {
        GkFilletEdge* edge = nullptr;
        if (j == 1)
            GKFC_CHECK(my_make_corner_edge(this, v[1], w, GK_FE_ON_EDGE, nullptr, nullptr, edge));
        else
            GKFC_CHECK(my_make_corner_edge(this, w, v[0], GK_FE_ON_EDGE, nullptr, nullptr, edge));
        // An extended end has no stretch of original edge under it, so none is recorded. A plain
        // end names its original edge, and is also handed to the executive if its side lies on the
        // end face.
        if (v[j]->GetFilletVertexType() == GK_FV_RAIL_X_EXTENDED_EDGEUSE) {
            edge->SetFilletEdgeType(GK_FE_ON_EXTEND_EDGE);
        } else {
            edge->SetOriginalEdge(side[j]->GetEdge());
            if (side[j]->GetFace() == extension)
                m_pExecutive->AddTopoEdges(edge);
        }
        edge->SetOriginalFace(side[j]->GetFace());
        m_aFilletEdges.Add(edge);
    }
    return 1000;
}

// ---- one fillet at an open boundary -----------------------------------------------------------

long GkFilletOpenCorner::MakeCornerTopology()
{
    GkEdgeuse* const f = m_pFilletedEdgeuses && m_pFilletedEdgeuses->GetSize() ? (*m_pFilletedEdgeuses)[0] : nullptr;
    GkFilletSolver* const solver = my_corner_solver(this, f, 0);
    if (!solver)
        GKFC_FAIL(1006);
    // The neighbours come from the links of the edgeuse and its radial, without using the ring,
    // which gives one neighbour for either side of the filleted edge.
    GkEdgeuse* const side[2] = {f->GetCWEdgeuse(), f->GetRadial() ? f->GetRadial()->GetCCWEdgeuse() : nullptr};
    GkFilletGeom* const geom = my_fillet_of(solver);
    GkFilletVertex* v[2] = {nullptr, nullptr};
    for (int j = 0; j < 2; ++j) {
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EDGEUSE, GK_POINT_ON_EDGEUSE, side[j], v[j]));
        m_aFilletVertices.Add(v[j]);
        GKFC_CHECK(my_attach_rail(this, geom, solver->FindIndexOfRailXSideEdgeuse(side[j]), v[j]));
    }
    GkFilletEdge* edge = nullptr;
    // One edge from side to side closes the fillet. No second fillet is given because nothing
    // continues past the boundary.
    GKFC_CHECK(my_make_corner_edge(this, v[0], v[1], GK_FE_FILLET_END, geom, nullptr, edge));
    m_aFilletEdges.Add(edge);
    return 1000;
}

// ---- one fillet shrinking to the vertex --------------------------------------------------------

long GkFilletDegenerateCorner::MakeCornerTopology()
{
    GkEdgeuse* const f = m_pFilletedEdgeuses && m_pFilletedEdgeuses->GetSize() ? (*m_pFilletedEdgeuses)[0] : nullptr;
    GkFilletSolver* const solver = my_corner_solver(this, f, 0);
    if (!solver || !m_pFilletedVertex)
        GKFC_FAIL(1006);
    GkEdgeuse* const side[2] = {f->GetCWEdgeuse(), f->GetRadial() ? f->GetRadial()->GetCCWEdgeuse() : nullptr};
    // Both rails run into this one vertex, so the corner gets no edge. Its position is that of the
    // original vertex, known from the start, and it is marked processed at once.
    GkFilletVertex* w = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_ON_VERTEX, GK_POINT_ON_VERTEX, const_cast<GkVertex*>(m_pFilletedVertex),
                                    w));
    GkVector3d const point = m_pFilletedVertex->GetPoint();
    w->SetPoint(point);
    w->SetStatus(GK_FS_PROCESSED);
    m_aFilletVertices.Add(w);

    // Where the vertex lies on each face surface.
    GkVector2d uv[2];
    for (unsigned long i = 0; i < 2; ++i) {
        // The solver may hold offset surfaces, but the vertex lies on the face itself, so the
        // point is looked up on the base surface.
        GkSurface* const offset = solver->GetSurface(i);
        const GkSurface* base = offset && offset->IsKindOf(GK_TYPE_OFFSET_SURFACE)
                                    ? static_cast<GkOffsetSurface*>(offset)->GetBaseSurface()
                                    : offset;
        GkSurfaceCache* const cache = base ? gksolve::gksurf_GetSurfaceCache(base) : nullptr;
        if (!cache)
            GKFC_FAIL(1006);
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        long status = 1000;
        {
            // The inner block limits how long the cache is checked out and its trims are switched
            // off. Locals are destroyed in reverse order, so the trim setting is put back while
            // the cache is still checked out.
            GkCacheCheckOutIn checkOut(cache);
            GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
            status = base->GlobalPointSolve(base->GetNaturalUVDomain(), 0, point,
                                            10.0 * m_pFilletedVertex->GetTolerance(), nullptr, 0, solutions);
        }
        if (status != 1000)
            GKFC_FAIL(status);
        // The search reaches ten times the vertex tolerance, so 0.001 finds points within 0.01.
        // Exactly one hit is required: none leaves no parameters to store, and several would leave
        // the choice open.
        if (solutions.GetSize() != 1)
            GKFC_FAIL(1001);
        uv[i] = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    GkFilletGeom* const geom = my_fillet_of(solver);
    for (int j = 0; j < 2; ++j) {
        GKFC_CHECK(my_attach_rail(this, geom, solver->FindIndexOfRailXSideEdgeuse(side[j]), w));
        // The rail just made is the last use at w.
        GkTA<GkVertexuse*> uses(*m_pContext);
        // The list is fetched again on both passes, because attaching a rail adds a use to w.
        w->GetVertexuses(uses);
        if (!uses.GetSize())
            GKFC_FAIL(1006);
        GkTsectPnt* const record = static_cast<GkFilletVertexuse*>(uses[uses.GetSize() - 1])->GetTsectPnt();
        // Both rails end at the same point, so both records get the same two parameter pairs. The
        // first index is the solver's surface number, not the side j.
        record->m_vUV[0][0] = uv[0];
        record->m_vUV[1][0] = uv[1];
        record->m_lPointType = 2;
    }
    return 1000;
}

// ---- the vertex of a closed filleted edge --------------------------------------------------------

long GkFilletNx1ClosedCorner::MakeCornerTopology()
{
    GkTA<GkEdgeuse*>* const ring = m_pEdgeusesAroundVertex;
    GkEdgeuse* const f = m_pFilletedEdgeuses && m_pFilletedEdgeuses->GetSize() ? (*m_pFilletedEdgeuses)[0] : nullptr;
    GkFilletSolver* const solver = my_corner_solver(this, f, 0);
    if (!solver || !ring || !f->GetEdge() || !f->GetEdge()->GetCurve())
        GKFC_FAIL(1006);
    GkEdge* const fEdge = f->GetEdge();
    // The edge is tested against itself: because it is closed, this compares its two ends at the
    // vertex.
    int const smooth = my_test_G1_continuity(m_pFilletedVertex, fEdge, fEdge, m_dTangencyTol, nullptr) == 1;
    GkFilletGeom* const geom = my_fillet_of(solver);

    GkEdgeuse* other = nullptr;
    for (unsigned long i = 0; i < ring->GetSize(); ++i) {
        GkEdgeuse* s = (*ring)[i];
        if (s == f)
            continue;
        if (!s || !s->GetEdge())
            GKFC_FAIL(1006);
        GkExtent1d const si = s->GetEdge()->GetInterval();
        GkExtent1d const fi = fEdge->GetInterval();
        // Orientation 1 takes the upper end of the interval and any other value the lower. For an
        // interval from 0 to 5 that is 5 or 0.
        double const ts = s->GetOrientation() == 1 ? si.GetMax() : si.GetMin();
        double const tf = f->GetOrientation() == 1 ? fi.GetMax() : fi.GetMin();
        GkVector3d point, binormal, d[2];
        GKFC_CHECK(s->EvaluateBinormal(ts, 0, point, binormal, nullptr, nullptr, nullptr));
        GKFC_CHECK(fEdge->GetCurve()->Evaluate(tf, 1, 0, d));
        // d[1] is the first derivative of the filleted curve. A negative dot product with the
        // binormal of s selects the edgeuse on the other side of that edge; zero keeps s. Without
        // a radial to change to, the corner fails.
        if (d[1].Dot(binormal) < 0.0)
            s = s->GetRadial();
        if (!s)
            GKFC_FAIL(1006);
        GkFilletVertex* v = nullptr;
        GKFC_CHECK(my_new_corner_vertex(this, GK_FV_RAIL_X_EDGEUSE, GK_POINT_ON_EDGEUSE, s, v));
        m_aFilletVertices.Add(v);
        // The rail leaves and returns through this corner.
        unsigned long const rail = solver->FindIndexOfRailXSideEdgeuse(s);
        GKFC_CHECK(my_attach_rail(this, geom, rail, v, 1));
        GKFC_CHECK(my_attach_rail(this, geom, rail, v, 2));
        other = s;
    }
    // With just one other edge at the vertex, the loop has placed a vertex for one rail. The
    // second rail still needs one, and it goes on whichever filleted face the other edge does not
    // use.
    if (ring->GetSize() == 2 && m_aFilletVertices.GetSize()) {
        GkFace* face = f->GetFace();
        if (other && other->GetFace() == face && f->GetRadial())
            face = f->GetRadial()->GetFace();
        GkFilletVertex* w = nullptr;
        // In the smooth case the vertex is a mate of the first one across the section. Otherwise
        // the fillet meets itself at an angle and the vertex is typed as an intersection.
        GKFC_CHECK(my_new_corner_vertex(this, smooth ? GK_FV_MATE : GK_FV_FILLET_X_FILLET, GK_POINT_ON_FACE, face, w));
        if (smooth)
            my_set_mates(w, m_aFilletVertices[0]);
        m_aFilletVertices.Add(w);
        unsigned long const rail = solver->FindIndexOfRailOnFace(face);
        GKFC_CHECK(my_attach_rail(this, geom, rail, w, 1));
        GKFC_CHECK(my_attach_rail(this, geom, rail, w, 2));
    }
    if (m_aFilletVertices.GetSize() < 2)
        GKFC_FAIL(1001);
    GkFilletEdge* edge = nullptr;
    // The same fillet is given for both sides, since it arrives at this edge and leaves from it.
    GKFC_CHECK(my_make_corner_edge(this, m_aFilletVertices[0], m_aFilletVertices[1], GK_FE_CROSS_SECTION, geom, geom,
                                   edge));
    if (smooth) {
        m_bBlending = 1;
    } else {
        // A sharp closed edge makes the fillet cut itself here, so its geometry is flagged for
        // splitting and the edge is retyped from cross section to intersection.
        geom->SetSplitFlag(1);
        edge->SetFilletEdgeType(GK_FE_FILLET_X_FILLET);
        m_bBlending = 0;
    }
    GkTA<GkEdgeuse*> uses(*m_pContext);
    edge->GetEdgeuses(uses);
    // One use is expected for either side of the edge. The edge joins the corner's list after this
    // count has been confirmed.
    if (uses.GetSize() != 2)
        GKFC_FAIL(1001);
    m_aFilletEdges.Add(edge);
    return 1000;
}

// ---- a closed filleted edge alone and smooth at the vertex ---------------------------------------

long GkFillet1x1Corner::MakeCornerTopology()
{
    GkEdgeuse* const f = m_pFilletedEdgeuses && m_pFilletedEdgeuses->GetSize() ? (*m_pFilletedEdgeuses)[0] : nullptr;
    GkFilletSolver* const solver = my_corner_solver(this, f, 0);
    if (!solver)
        GKFC_FAIL(1006);
    // No other edge marks a place to stop, so a cross section is laid across the fillet, with a on
    // the face of f and b as its mate on the radial's face.
    GkFilletVertex* a = nullptr;
    GkFilletVertex* b = nullptr;
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_ON_CROSS_SECTION, GK_POINT_ON_FACE, f->GetFace(), a));
    m_aFilletVertices.Add(a);
    GKFC_CHECK(my_new_corner_vertex(this, GK_FV_MATE, GK_POINT_ON_FACE,
                                    f->GetRadial() ? f->GetRadial()->GetFace() : nullptr, b));
    my_set_mates(a, b);
    m_aFilletVertices.Add(b);
    GkFilletGeom* const geom = my_fillet_of(solver);
    GkFilletEdge* edge = nullptr;
    GKFC_CHECK(my_make_corner_edge(this, a, b, GK_FE_CROSS_SECTION, geom, geom, edge));
    GkTA<GkEdgeuse*> uses(*m_pContext);
    edge->GetEdgeuses(uses);
    if (uses.GetSize() != 2)
        GKFC_FAIL(1001);
    m_aFilletEdges.Add(edge);
    // The two rails are numbered 0 and 1, so 1 - r is the one on the other face. Both are closed
    // curves here and are attached twice to their vertex, once for either end.
    unsigned long const r = solver->FindIndexOfRailOnFace(f->GetFace());
    GKFC_CHECK(my_attach_rail(this, geom, r, a, 1));
    GKFC_CHECK(my_attach_rail(this, geom, r, a, 2));
    GKFC_CHECK(my_attach_rail(this, geom, 1 - r, b, 1));
    GKFC_CHECK(my_attach_rail(this, geom, 1 - r, b, 2));
    m_bBlending = 1;
    return 1000;
}
