// Corner vertex geometry: vertices at model vertices, vertices placed from
// their mates, set-back vertices and vertices on a fillet's cross section.

#include "GkFilletGeom.h"

#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Evaluates the code once into a local, reports it and leaves the calling function with it. The
// do-while makes it a single statement, so it can follow an unbraced if.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineSurfaceType = 15002;
long const kFaceType = 16002;
// Stands for "no rail on this face" in CalcMateVert. It lies far above the two valid slots 0 and
// 1, so the later test k > 1 rejects it as well.
unsigned long const kNoRail = 99999999;

// The point of a face's surface at a UV point, inside or on the natural
// extension of a B-spline surface.
long my_face_point(GkFace* face, const GkVector2d& uv, GkVector3d& point)
{
    // A null face and a face without a surface end the same way, with 1006, so callers may pass
    // the null they get when a vertex's point class is not a face.
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        GKFG_FAIL(1006);
    long const status = surface->EvaluatePoint(uv, point);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The first UV of the surface's points nearest P.
long my_seed(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& p, double tolerance, GkVector2d& uv)
{
    // The array works on this stack buffer of eight solutions, and only the first solution is
    // read.
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long const status = surface.GlobalPointSolve(domain, 3, p, tolerance, nullptr, 1, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    // A solve can succeed and still find nothing. That becomes 1001 here, so a caller seeing 1000
    // can rely on uv having been set.
    if (!solutions.GetSize())
        GKFG_FAIL(1001);
    uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    return 1000;
}

// The mate takes its point from the far slot of the found record.
long my_place_mate(GkFilletVertex* vertex, GkFilletGeom* geom, const GkTsectPnt& record, unsigned long k,
                   int copyRecord)
{
    // A vertex without a mate, or a mate with no use at this rail end, leaves nothing to place and
    // counts as success.
    GkFilletVertex* mate = vertex->GetMate(0);
    if (!mate)
        return 1000;
    GkFilletVertexuse* use = static_cast<GkFilletVertexuse*>(mate->GetVUAtRailEnd(geom, nullptr));
    if (!use)
        return 1000;
    if (copyRecord) {
        // Both slots keep their numbers here, and only the UV positions (second index 0) are
        // copied. The UV vectors in the mate's record stay as they were.
        use->GetTsectPnt()->m_vUV[0][0] = record.m_vUV[0][0];
        use->GetTsectPnt()->m_vUV[1][0] = record.m_vUV[1][0];
    }
    // k is the side the calling vertex took, so 1 - k is the opposite side: with k = 0 the mate
    // reads m_vUV[1][0].
    GkVector2d const uv = record.m_vUV[1 - k][0];
    GkObject* object = mate->GetPointClassObject();
    GkFace* face = object && object->IsKindOf(kFaceType) ? static_cast<GkFace*>(object) : nullptr;
    GkVector3d point;
    long const status = my_face_point(face, uv, point);
    if (status != 1000)
        return status;
    // UV, point and status are written together only after the evaluation succeeded, so a failure
    // above leaves these three as they were.
    mate->SetOriginalUV(uv);
    mate->SetPoint(point);
    mate->SetStatus(GK_FS_PROCESSED);
    return 1000;
}

// This vertex's own point from slot k of the record, on its point-class face.
long my_place_self(GkFilletVertex* vertex, GkEdgeuse* eu0, const GkTsectPnt& record, unsigned long& k)
{
    GkObject* object = vertex->GetPointClassObject();
    if (!object || !object->IsKindOf(kFaceType))
        GKFG_FAIL(1006);
    GkFace* face = static_cast<GkFace*>(object);
    // Side 0 is taken when the solver's first edgeuse lies on this vertex's face. Anything else, a
    // null eu0 included, gives side 1 without a further test. The caller passes k on so that the
    // mate gets the other side.
    k = eu0 && eu0->GetFace() == face ? 0 : 1;
    GkVector2d const uv = record.m_vUV[k][0];
    GkVector3d point;
    long const status = my_face_point(face, uv, point);
    if (status != 1000)
        return status;
    vertex->SetOriginalUV(uv);
    vertex->SetPoint(point);
    vertex->SetStatus(GK_FS_PROCESSED);
    return 1000;
}

} // namespace

// The simplest placement: the point is copied from the model vertex this vertex is classed on. No
// UV is set, since no face is involved.
long GkFilletVertex::CalcVertOnVert()
{
    GkObject* object = GetPointClassObject();
    if (!object || !object->IsKindOf(GK_TYPE_VERTEX))
        GKFG_FAIL(1006);
    SetPoint(static_cast<GkVertex*>(object)->GetPoint());
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}

// Solves nothing itself. It reads the UV that the mate's rail-end record holds for this vertex's
// face and evaluates the face there, so that record must be filled before this is called.
long GkFilletVertex::CalcMateVert()
{
    GkObject* object = GetPointClassObject();
    if (!object || !object->IsKindOf(kFaceType))
        GKFG_FAIL(1006);
    GkFace* face = static_cast<GkFace*>(object);
    GkFilletVertex* mate = m_pMates[0];
    if (!mate)
        GKFG_FAIL(1006);
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    mate->GetFilletGeoms(geoms);
    GkFilletGeom* chosen = nullptr;
    unsigned long k = kNoRail;
    // Looks at no more than the mate's first two pieces and stops at the first whose solver has a
    // rail on this face. The rail index it finds is also the slot to read in the record.
    for (unsigned long i = 0; i < geoms.GetSize() && i < 2 && !chosen; ++i) {
        GkFilletSolver* solver = geoms[i]->GetFilletSolver();
        unsigned long const index = solver ? solver->FindIndexOfRailOnFace(face) : kNoRail;
        if (index != kNoRail) {
            chosen = geoms[i];
            k = index;
        }
    }
    GkFilletVertexuse* use = chosen ? static_cast<GkFilletVertexuse*>(mate->GetVUAtRailEnd(chosen, nullptr)) : nullptr;
    if (!use || k > 1)
        GKFG_FAIL(1006);
    GkVector2d const uv = use->GetTsectPnt()->m_vUV[k][0];
    GkSurface* surface = face->GetSurface();
    if (!surface || !surface->IsKindOf(kBSplineSurfaceType))
        GKFG_FAIL(1006);
    GkBSplineSurface* bspline = static_cast<GkBSplineSurface*>(surface);
    GkVector3d point;
    // A UV within 1e-12 of the natural domain is evaluated normally, and one beyond it on the
    // surface's extension. With a domain of 0 to 1 in u, u = 1.2 takes the second path.
    long const status = bspline->GetNaturalUVDomain().ContainsPoint2d(uv, 1e-12)
                            ? bspline->EvaluatePoint(uv, point)
                            : bspline->EvaluatePointOnExtendedSurface(uv, point);
    if (status != 1000)
        GKFG_FAIL(status);
    SetOriginalUV(uv);
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}

// Walks the set-back distance along the filleted edge from the corner, cuts the fillet there with
// a plane across the edge, and takes this vertex and its mate from the two sides of the one
// solution. It needs a corner and exactly one fillet piece at this vertex.
long GkFilletVertex::CalcSetBackVert()
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    GetFilletGeoms(geoms);
    if (geoms.GetSize() != 1)
        GKFG_FAIL(1001);
    GkFilletGeom* g = geoms[0];
    GkFilletSolver* s = g->GetFilletSolver();
    if (!s)
        GKFG_FAIL(1006);
    GkEdgeuse* eu0 = s->GetEdgeuse(0);
    GkEdge* e = eu0 ? eu0->GetEdge() : nullptr;
    GkCurve* curve = e ? e->GetCurve() : nullptr;
    if (!curve)
        GKFG_FAIL(1006);
    const GkVertex* v = m_pFilletCorner->GetFilletedVertex();
    GkExtent1d const range = e->GetInterval();
    double d = m_pFilletCorner->GetSetBackDist();
    double t0 = range.GetMin();
    int const startsAtV = eu0->GetVertexuse() && eu0->GetVertexuse()->GetVertex() == v;
    // Finds which end of the curve's interval lies at the corner. Orientation 1 with the edgeuse
    // starting at the corner means the minimum; changing either one means the maximum, and
    // changing both means the minimum again. From the maximum the walk must run backwards, so on
    // an arc-length curve over 0 to 10 with distance 2, t0 = 10 and d = -2 lead to t = 8.
    if ((startsAtV && eu0->GetOrientation() == 2) || (!startsAtV && eu0->GetOrientation() == 1)) {
        t0 = range.GetMax();
        d = -d;
    }
    double t = t0;
    long status = curve->FindEndParameterByLength(t0, d, t);
    if (status != 1000)
        GKFG_FAIL(status);
    // Receives the curve point and its first derivative, which serve below as the plane's origin
    // and normal.
    GkVector3d values[2];
    status = curve->Evaluate(t, 1, 0, values);
    if (status != 1000)
        GKFG_FAIL(status);
    GkSurface* o0 = s->GetSurface(0);
    GkSurface* o1 = s->GetSurface(1);
    if (!o0 || !o1)
        GKFG_FAIL(1006);
    GkExtent2d const d0 = o0->GetNaturalUVDomain(), d1 = o1->GetNaturalUVDomain();
    double const tol = s->GetApproximationTol();
    GkVector2d uv0, uv1;
    status = my_seed(*o0, d0, values[0], tol, uv0);
    if (status == 1000)
        status = my_seed(*o1, d1, values[0], tol, uv1);
    // my_seed has already reported its failure, so the code is passed up without a second report.
    if (status != 1000)
        return status;
    GkFilletVertexuse* holder = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(g, nullptr));
    if (!holder)
        GKFG_FAIL(1006);
    // A reference into the vertex use's own record: the solver writes the solution straight into
    // it, and it stays there for later readers.
    GkTsectPnt& record = *holder->GetTsectPnt();
    int found = 0;
    status = s->PointOnPlaneSolve(values[0], values[1], d0, d1, uv0, uv1, found, record);
    if (status != 1000)
        GKFG_FAIL(status);
    // A plane that meets no solution is a result and not an error. The call returns 1000, so the
    // caller has to look at the status to tell this from a placed vertex.
    if (!found) {
        m_eStatus = GK_FS_NO_MEETING;
        return 1000;
    }
    unsigned long k = 0;
    status = my_place_self(this, eu0, record, k);
    if (status != 1000)
        return status;
    return my_place_mate(this, g, record, k, 1);
}

// Cuts the fillet with the plane across the edge at the corner, or at the given parameter, and
// shares the solution with the neighbouring vertex use and the mate. The plane stays fixed
// throughout; when a solve finds nothing, only the starting UVs move along the edge.
long GkFilletVertex::CalcVertOnCrossSection(double* parameter)
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    GetFilletGeoms(geoms);
    if (!geoms.GetSize())
        GKFG_FAIL(1001);
    GkFilletGeom* g = geoms[0];
    GkFilletSolver* s = g->GetFilletSolver();
    if (!s)
        GKFG_FAIL(1006);
    GkEdgeuse* eu0 = s->GetEdgeuse(0);
    GkEdge* e = eu0 ? eu0->GetEdge() : nullptr;
    const GkVertex* v = m_pFilletCorner->GetFilletedVertex();
    if (!e)
        GKFG_FAIL(1006);
    GkExtent1d const range = e->GetInterval();
    double t = range.GetMin();
    int forward = 1;
    // A given parameter keeps forward at 1, so later seed steps go towards larger parameters.
    // Otherwise the plane sits at the edge's end on the filleted vertex, and steps lead away from
    // it into the edge.
    if (parameter)
        t = *parameter;
    else if (e->GetStartVertex() != v) {
        t = range.GetMax();
        forward = 0;
    }
    GkCurve* curve = e->GetCurve();
    if (!curve)
        GKFG_FAIL(1006);
    GkVector3d plane[2];
    long status = curve->Evaluate(t, 1, forward ? 0 : 1, plane);
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector2d uv[2];
    for (unsigned long i = 0; i < 2; ++i) {
        GkEdgeuse* use = s->GetEdgeuse(i);
        GkFace* face = use ? use->GetFace() : nullptr;
        if (!face || !v)
            GKFG_FAIL(1006);
        // The seed on each face is the corner's own UV there, taken from the first use of the
        // vertex on that face. A face the vertex has no use on is an error, as there would be
        // nothing to start from.
        GkTA<GkVertexuse*> uses(0, nullptr, 0);
        v->GetVertexuses(uses);
        int seeded = 0;
        for (unsigned long j = 0; j < uses.GetSize() && !seeded; ++j) {
            GkFaceuse* faceuse = uses[j]->GetFaceuse();
            if (!faceuse || faceuse->GetFace() != face)
                continue;
            status = uses[j]->ComputeUVPoint(uv[i]);
            if (status != 1000)
                GKFG_FAIL(status);
            seeded = 1;
        }
        if (!seeded)
            GKFG_FAIL(1006);
    }
    GkSurface* o0 = s->GetSurface(0);
    GkSurface* o1 = s->GetSurface(1);
    if (!o0 || !o1)
        GKFG_FAIL(1006);
    if (!o0->IsKindOf(15400))
        GKFG_FAIL(1006);
    double const off = std::fabs(static_cast<GkOffsetSurface*>(o0)->GetOffsetDistance());
    double const length = curve->ApproximateLength(range, 10);
    GK_ASSERT(length > 1e-12);
    // The seed step is the offset distance but at most 15 percent of the edge's length, so that
    // repeated steps stay near the corner. For a length of 10, an offset of 1 gives 1 and an
    // offset of 3 gives 1.5.
    double step = off < 0.15 * length ? off : 0.15 * length;
    if (!forward)
        step = -step;
    GkSurface* offsets[2] = {o0, o1};
    for (unsigned long j = 0; j < 2; ++j) {
        GkVector3d p, su, sv;
        status = offsets[j]->Evaluate1stDerivatives(uv[j], 0, 0, p, su, sv);
        if (status != 1000)
            GKFG_FAIL(status);
        double angle = 0.0;
        status = su.AngleBetween(sv, angle);
        if (status != 1000)
            GKFG_FAIL(status);
        double const degrees = angle * 180.0 / 3.141592653589793;
        if (degrees < 30.0 || degrees > 150.0) {
            // Too skewed a parametrisation for a seed: start a little away from the corner.
            status = curve->FindEndParameterByLength(t, 2.0 * step, t);
            if (status == 1000)
                status = my_find_stepoff_uv(*s, t, off, uv);
            if (status != 1000)
                GKFG_FAIL(status);
            // The step-off call receives the whole uv array, so the other surface's seed needs no
            // test of its own.
            break;
        }
    }
    GkFilletVertexuse* holder = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(g, nullptr));
    if (!holder)
        GKFG_FAIL(1006);
    GkTsectPnt& record = *holder->GetTsectPnt();
    GkExtent2d const d0 = o0->GetNaturalUVDomain(), d1 = o1->GetNaturalUVDomain();
    int found = 0;
    // Up to three solves. Each retry moves t one more step from where it was, so with a step of
    // 1.5 and no earlier move the seeds come from 0, 1.5 and 3 along the edge.
    for (int attempt = 0; attempt < 3 && !found; ++attempt) {
        status = s->PointOnPlaneSolve(plane[0], plane[1], d0, d1, uv[0], uv[1], found, record);
        if (status != 1000)
            GKFG_FAIL(status);
        // Leaving after the third miss avoids computing seeds that no solve would use.
        if (found || attempt == 2)
            break;
        status = curve->FindEndParameterByLength(t, step, t);
        if (status == 1000)
            status = my_find_stepoff_uv(*s, t, off, uv);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    if (!found) {
        m_eStatus = GK_FS_NO_MEETING;
        return 1000;
    }
    unsigned long k = 0;
    status = my_place_self(this, eu0, record, k);
    if (status != 1000)
        return status;
    GkFilletVertexuse* target = nullptr;
    unsigned long k2 = k;
    if (geoms.GetSize() == 1) {
        target = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(g, holder));
    } else {
        target = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(geoms[1], holder));
        GkFilletSolver* other = geoms[1]->GetFilletSolver();
        GkEdgeuse* otherEu0 = other ? other->GetEdgeuse(0) : nullptr;
        // The second piece's solver may number its sides the other way round. If this face is side
        // 0 in the first and side 1 in the second, the two UVs change slots when they are copied
        // below.
        k2 = otherEu0 && otherEu0->GetFace() == static_cast<GkFace*>(GetPointClassObject()) ? 0 : 1;
    }
    if (target) {
        target->GetTsectPnt()->m_vUV[k2][0] = record.m_vUV[k][0];
        target->GetTsectPnt()->m_vUV[1 - k2][0] = record.m_vUV[1 - k][0];
    }
    // The last argument 0 leaves the record in the mate's vertex use alone; only the mate's own
    // UV, point and status are set.
    return my_place_mate(this, g, record, k, 0);
}
