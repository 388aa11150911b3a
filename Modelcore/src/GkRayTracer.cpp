// Rays through a voxel grid: polygon faces are met by a plane crossing and a
// point-in-polygon test, surface patches by Newton steps on tangent planes
// started from the patch's middle. The renderer shades scanlines from the
// nearest hits and tests lights with shadow rays.

#include "GkRayTracer.h"
#include "GkPolyInternal.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCylinder.h"
#include "GkFace.h"
#include "GkFaceClassifyInternal.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkLine.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkPoly.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTopology.h"
#include "GkTree.h"
#include "GkTrimSrfCache.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <algorithm>
#include <cstddef>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkRayTracer", line, (unsigned short const*)0);
    return status;
}

#define MY_FAIL(status) my_report((status), __LINE__)

double my_largest_abs(const GkVector3d& v)
{
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

double my_largest_abs(const GkVector2d& v)
{
    return std::fmax(std::fabs(v.x), std::fabs(v.y));
}

int my_finite(const GkVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double my_clamp(double x, double low, double high)
{
    return x < low ? low : (x > high ? high : x);
}


// ---- line-surface solver helpers ------------------------------------------------

// The parameter along V from P to the plane through Q with normal N.
long my_LinePlaneIntersect2(const GkVector3d& P, const GkVector3d& V, const GkVector3d& Q, const GkVector3d& N,
                            double& t)
{
    double const b = V.Dot(N);
    if (std::fabs(b) < 1e-12 * my_largest_abs(V) + 1e-24)
        return 1001;
    t = (N.Dot(Q) - P.Dot(N)) / b;
    return 1000;
}

// The line's crossing X with the plane through Q with normal N, and the steps
// along A and B from Q that reach it.
long my_LinePlaneIntersect(const GkVector3d& P, const GkVector3d& V, const GkVector3d& Q, const GkVector3d& N,
                           const GkVector3d& A, const GkVector3d& B, GkVector3d& X, GkVector2d& delta, double& t)
{
    double const e = V.Dot(N);
    if (std::fabs(e) < 1e-12 * (my_largest_abs(V) + 1.0))
        return 1001;
    t = (N.Dot(Q) - P.Dot(N)) / e;
    X = P + t * V;
    GkVector3d f = A * B;
    if (f.LengthSquared() < 1e-24)
        return 1001;
    long status = f.Unitize();
    if (status != 1000)
        return MY_FAIL(status);
    double du = 0.0, dv = 0.0;
    status = my_LinePlaneIntersect2(Q, A, X, f * B, du);
    if (status != 1000)
        return MY_FAIL(status);
    status = my_LinePlaneIntersect2(Q, B, X, f * A, dv);
    if (status != 1000)
        return MY_FAIL(status);
    delta = GkVector2d(du, dv);
    return 1000;
}

double my_convert_to_parameter_delta(const GkVector3d& V, const GkVector3d& W)
{
    double const length = V.Length();
    if (length < 1e-12)
        return 0.0;
    return V.Dot(W) / (length * length);
}

GkSurfaceCache* my_owning_cache(const GkTreeNode* node)
{
    GkTree* tree = node ? node->m_pOwnerTree : nullptr;
    GkObject* owner = tree ? tree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(owner);
}

const GkSurface* my_get_original_surface(const GkTreeNode* node)
{
    GkSurfaceCache* cache = my_owning_cache(node);
    if (!cache) {
        MY_FAIL(1001);
        return nullptr;
    }
    return cache->GetSurface();
}

const GkSurface* my_get_surface_to_evaluate(const GkTreeNode* node, const GkSurface* patchSurface)
{
    const GkSurface* original = my_get_original_surface(node);
    if (original && original->IsKindOf(15002))
        return patchSurface;
    return original;
}

int my_is_point_valid(const GkTreeNode* node, const GkVector2d& uv)
{
    GkSurfaceCache* cache = my_owning_cache(node);
    if (!cache) {
        MY_FAIL(1001);
        return 1;
    }
    int valid = 1;
    if (cache->PointTest(uv, valid) != 1000) {
        MY_FAIL(1001);
        return 1;
    }
    return valid;
}

// Point, first partials and normal at uv; the cheaper form first.
long my_eval_frame(const GkSurface& S, const GkVector2d& uv, GkVector3d& point, GkVector3d& su, GkVector3d& sv,
                   GkVector3d& normal)
{
    GkVector3d d[4];
    long status = S.EvaluateSimple(uv, 1, 1, 1, 1, 1, d);
    if (status != 1000)
        return MY_FAIL(status);
    if (d[2].LengthSquared() < 1e-24 || d[1].LengthSquared() < 1e-24) {
        status = S.Evaluate(uv, 1, 1, 1, 1, 1, d);
        if (status != 1000)
            return MY_FAIL(status);
    }
    point = d[0];
    su = d[2];
    sv = d[1];
    normal = su * sv;
    if (normal.LengthSquared() < 1e-24) {
        status = S.EvaluateNormal(uv, 1, 1, normal);
        if (status != 1000)
            return MY_FAIL(status);
    }
    return 1000;
}

// Newton steps on tangent planes from the start; the surface's own curve
// intersection when they do not converge.
long my_LocalLineIntersect(const GkSurface& S, const GkExtent2d& D, const GkVector3d& P, const GkVector3d& V,
                           const GkExtent1d& I, double a, double tol, const GkVector2d& start, int& found,
                           GkVector2d& uvOut, double& tOut, double& distanceOut, GkVector3d& pointOut,
                           GkVector3d& normalOut, int fallback = 1)
{
    found = 0;
    if (V.LengthSquared() < 1e-24)
        return MY_FAIL(1001);
    GkVector2d uv = D.ClampPoint2d(start);
    GkVector3d point, su, sv, normal;
    long status = my_eval_frame(S, uv, point, su, sv, normal);
    if (status != 1000)
        return MY_FAIL(status);
    double t = 0.0;
    status = gkgu_LineClosestPoint(P, V, point, t);
    if (status != 1000)
        return MY_FAIL(status);
    t = my_clamp(t, I.GetMin(), I.GetMax());
    double const t0 = t;
    double const eps = 1e-12 * (my_largest_abs(D.GetMax()) + 1.0 + my_largest_abs(D.GetMin()));
    double previous = 1e20;
    int outside = 0;
    int planeFailures = 0;
    for (int i = 0; i < 100; ++i) {
        double const d2 = (point - (P + t * V)).LengthSquared();
        if (d2 < tol * tol) {
            found = 1;
            uvOut = uv;
            tOut = t;
            distanceOut = std::sqrt(d2);
            pointOut = point;
            normalOut = normal;
            status = normalOut.Unitize();
            if (status != 1000)
                return MY_FAIL(status);
            return 1000;
        }
        if (i >= 5 && d2 >= previous)
            break;
        previous = d2;
        GkVector3d X;
        GkVector2d delta(0.0, 0.0);
        status = my_LinePlaneIntersect(P, V, point, normal, su, sv, X, delta, t);
        if (status != 1000) {
            ++planeFailures;
            if (i == 0)
                delta = D.GetMax() - uv;
            else if (i == 1 && planeFailures == 2)
                delta = D.GetMin() - uv;
            else if (i == 1 || planeFailures <= 2)
                break;
            else
                return 1000;
        }
        uv = uv + delta;
        if (D.ContainsPoint2d(uv, eps)) {
            if (!D.ContainsPoint2d(uv, 1e-12))
                uv = D.ClampPoint2d(uv);
            outside = 0;
        } else {
            double const k = i == 1 ? 2.0 : (i == 2 ? 5.0 : 10.0);
            GkVector2d const margin = (1.0 / k) * D.GetSize();
            if (i >= 1 && (uv.x < D.GetMin().x - margin.x || uv.x > D.GetMax().x + margin.x ||
                           uv.y < D.GetMin().y - margin.y || uv.y > D.GetMax().y + margin.y))
                return 1000;
            if (++outside == 4)
                return 1000;
            uv = D.ClampPoint2d(uv);
        }
        status = my_eval_frame(S, uv, point, su, sv, normal);
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (!fallback)
        return 1000;
    GkLine line(P, V, 3, 0);
    line.OnStack(S.GetContext());
    double distance = 0.0;
    status = S.LocalCurveIntersect(D, line, I, a, uv, t, found, uvOut, tOut, distance);
    if (status != 1000)
        return MY_FAIL(status);
    if (!found) {
        status = S.LocalCurveIntersect(D, line, I, a, start, t0, found, uvOut, tOut, distance);
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (found) {
        distanceOut = distance;
        status = S.EvaluatePoint(uvOut, pointOut);
        if (status != 1000)
            return MY_FAIL(status);
        status = S.EvaluateNormal(uvOut, 1, 1, normalOut);
        if (status != 1000)
            return MY_FAIL(status);
    }
    return 1000;
}

// The line's crossing of a plane in closed form, on the patch's domain D of
// the plane's parameters: for a patch whose points are too coarse for the
// solve to settle on, the plane's own origin and axes give it exactly.
long my_cross_plane(const GkPlane& plane, const GkExtent2d& D, const GkVector3d& P, const GkVector3d& V,
                    const GkExtent1d& I, int& found, GkVector2d& uvOut, double& tOut, double& distanceOut,
                    GkVector3d& pointOut, GkVector3d& normalOut)
{
    found = 0;
    const GkAxis2Placement* frame = plane.GetPosition();
    GkVector2d const scale = plane.GetUVScale();
    GkVector3d const O = frame->GetOrigin();
    GkVector3d const X = frame->GetXAxis(), Y = frame->GetYAxis();
    GkVector3d normal = (scale.x * X) * (scale.y * Y);
    if (!(normal.LengthSquared() > 1e-24) || normal.Unitize() != 1000 || !my_finite(normal) || !my_finite(O))
        return 1000;
    double const across = V.Dot(normal);
    // A line along the plane meets it nowhere or everywhere: grazing.
    if (!(std::fabs(across) > 1e-12 * std::sqrt(V.LengthSquared())))
        return 1000;
    double const t = (O - P).Dot(normal) / across;
    if (!(t >= I.GetMin()) || !(t <= I.GetMax()))
        return 1000;
    GkVector3d const point = P + t * V;
    GkVector3d const w = point - O;
    GkVector2d const uv(w.Dot(X) / (scale.x * X.LengthSquared()), w.Dot(Y) / (scale.y * Y.LengthSquared()));
    double const eps = 1e-12 * (my_largest_abs(D.GetMax()) + 1.0 + my_largest_abs(D.GetMin()));
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || !D.ContainsPoint2d(uv, eps))
        return 1000;
    found = 1;
    uvOut = D.ClampPoint2d(uv);
    tOut = t;
    distanceOut = 0.0;
    pointOut = point;
    normalOut = normal;
    return 1000;
}

// Where a line grazing the surface at uv may cross it a second time: along
// the osculating circle of the normal section in the line's direction.
long my_find_additional_tangent_guess(const GkSurface& S, const GkExtent2d& D, const GkCurve& C,
                                      const GkExtent1d& I, const GkVector2d& uv, double t, int& more,
                                      GkVector2d& uvNext, double& tNext)
{
    more = 0;
    GkVector3d N;
    long status = S.EvaluateNormal(uv, 1, 1, N);
    if (status != 1000)
        return MY_FAIL(status);
    GkVector3d cd[2];
    status = C.Evaluate(t, 1, 0, cd);
    if (status != 1000)
        return MY_FAIL(status);
    GkVector3d const C0 = cd[0];
    GkVector3d const C1 = cd[1];
    if (!C1.IsPerpendicularTo(N, 20.0))
        return 1000;
    GkVector3d s, sectionNormal;
    double k = 0.0;
    status = S.EvaluateNormalSection(uv, 1, 1, C1, s, k, sectionNormal);
    if (status != 1000)
        return MY_FAIL(status);
    GkVector3d Q;
    status = S.EvaluatePoint(uv, Q);
    if (status != 1000)
        return MY_FAIL(status);
    GkVector3d b = s * N;
    status = b.Unitize();
    if (status != 1000)
        return MY_FAIL(status);
    if (std::fabs(k) < 1e-12)
        return 1000;
    GkVector3d const centre = Q + (1.0 / k) * N;
    GkVector3d along = C1;
    status = along.Unitize();
    if (status != 1000)
        return MY_FAIL(status);
    unsigned long count = 0;
    double params[2] = {0.0, 0.0};
    status = gkgu_LineCoPlanarCircleIntersect(C0, along, centre, b, 1.0 / std::fabs(k), 1e-12, count, params);
    if (status != 1000)
        return MY_FAIL(status);
    if (count != 2)
        return 1000;
    double const p = std::fabs(params[0]) > std::fabs(params[1]) ? params[0] : params[1];
    GkVector3d const L = p * along;
    GkVector3d point, su, sv;
    status = S.Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
    if (status != 1000)
        return MY_FAIL(status);
    more = 1;
    tNext = t + my_convert_to_parameter_delta(C1, L);
    uvNext = GkVector2d(uv.x + my_convert_to_parameter_delta(su, L), uv.y + my_convert_to_parameter_delta(sv, L));
    int const tOutside = tNext < I.GetMin() || tNext > I.GetMax();
    if (tOutside && !D.ContainsPoint2d(uvNext, 1e-12)) {
        more = 0;
        return 1000;
    }
    tNext = my_clamp(tNext, I.GetMin(), I.GetMax());
    uvNext = D.ClampPoint2d(uvNext);
    return 1000;
}

} // namespace

// ---- GkLSI3GlobalSolver -------------------------------------------------------------

GkLSI3GlobalSolver::GkLSI3GlobalSolver()
    : GkGlobalSolver(nullptr, 2), m_vLinePoint(0.0, 0.0, 0.0), m_vLineDirection(0.0, 0.0, 0.0),
      m_pLineInterval(nullptr), m_bRay(0), m_dBoxTolerance(0.0), m_dTolerance(0.0), m_dFarthest(1e20)
{
}

GkLSI3GlobalSolver::GkLSI3GlobalSolver(GkTree* tree, const GkExtent2d& uvDomain, const GkVector3d& linePoint,
                                       const GkVector3d& lineDirection, const GkExtent1d* lineInterval, int ray,
                                       double boxTolerance, double tolerance)
    : GkGlobalSolver(tree, 2), m_uvDomain(uvDomain), m_vLinePoint(linePoint), m_vLineDirection(lineDirection),
      m_pLineInterval(lineInterval), m_bRay(ray), m_dBoxTolerance(boxTolerance), m_dTolerance(tolerance),
      m_dFarthest(1e20)
{
}

GkLSI3GlobalSolver::~GkLSI3GlobalSolver() {}

namespace {

// A crossing as the tracer hands it on: line parameter, uv, point and normal
// in that order, with the surface and the grid's node it was found on.
void my_put_crossing(GkSolution& solution, double t, const GkVector2d& uv, double distance, const GkVector3d& point,
                     const GkVector3d& normal, GkSurface* surface, GkTreeNode* node)
{
    solution.m_lNumParameters = 9;
    solution.m_sStart.m_dValue = distance;
    double* p = solution.m_sStart.m_dParameters;
    p[0] = t;
    p[1] = uv.x;
    p[2] = uv.y;
    p[3] = point.x;
    p[4] = point.y;
    p[5] = point.z;
    p[6] = normal.x;
    p[7] = normal.y;
    p[8] = normal.z;
    solution.m_lNumObjects = 1;
    solution.m_pObjects[0] = surface;
    solution.m_pNodes[0] = node;
}

// A B-spline patch lies in its box, and every crossing the solver takes is
// a line point within a solve's reach of a patch point: the line stays
// within that reach of each of the box's three slabs. When the part of the
// line inside them all begins beyond the farthest parameter of use, by far
// more than the reach, no crossing can be taken. A tracer firing down to a
// visible point meets mostly patches under its end, whose crossings lie there.
int my_patch_beyond(const GkPseudoBox& pseudo, double boxTolerance, const GkVector3d& P, const GkVector3d& V,
                    double farthest, double reach)
{
    GkPseudoBox B = pseudo;
    B.ExpandAbsolute(boxTolerance);
    double scale = my_largest_abs(P) + std::fabs(farthest) * std::sqrt(V.LengthSquared()) + 1.0;
    for (const GkExtent1d& interval : B.m_sIntervals)
        scale = std::fmax(scale, std::fmax(std::fabs(interval.m_dMin), std::fabs(interval.m_dMax)));
    double const room = 1e3 * reach + 1e-9 * scale;
    double enter = -1e300;
    for (int k = 0; k < 3; ++k) {
        double const d = V.Dot(B.m_vBasis[k]);
        // A slab the line runs along, or nearly, bounds nothing here.
        if (!(std::fabs(d) > 1e-3))
            continue;
        double const c = P.Dot(B.m_vBasis[k]);
        double const low = B.m_sIntervals[k].m_dMin - room, high = B.m_sIntervals[k].m_dMax + room;
        enter = std::fmax(enter, d > 0.0 ? (low - c) / d : (high - c) / d);
    }
    return std::isfinite(enter) && enter > farthest ? 1 : 0;
}

} // namespace

namespace {

// A patch that bulges away from the line on both sides of a clean crossing
// is crossed twice, and the start at its middle's tangent plane leads the
// steps to either crossing, the farther one as well. A line that reaches
// the crossing it found from the side the patch's middle lies on has passed
// through that side before it: it is sought on each ninth of the patch's
// domain, from the ninth's middle, and taken when it is nearer than the
// first by more than the steps' own spread and lies on the face.
long my_nearer_crossing(const GkSurface& E, const GkExtent2d& D, const GkVector3d& P, const GkVector3d& V,
                        const GkExtent1d& I, double fallback, double tol, const GkVector3d& middle, GkTreeNode* node,
                        const GkSurface* original, const GkPseudoBox* box, double grow, const GkVector3d& X,
                        const GkVector3d& N, double t, double farthest, int& found, double& best, GkSolution& solution)
{
    double const side = (middle - X).Dot(N), along = V.Dot(N);
    if (!(std::fabs(side) > 1e3 * tol) || side * along >= 0.0)
        return 1000;
    double const limit = std::fmin(std::fmin(best, farthest), t) - 1e-6 * (1.0 + std::fabs(t));
    // A line that enters the patch's box (grown as the box test grows it)
    // no sooner than that meets nothing nearer in the patch.
    if (box) {
        double entry = -1e300;
        for (int i = 0; i < 3; ++i) {
            double const a = P.Dot(box->m_vBasis[i]), v = V.Dot(box->m_vBasis[i]);
            double const low = box->m_sIntervals[i].m_dMin - grow, high = box->m_sIntervals[i].m_dMax + grow;
            if (v == 0.0) {
                if (a < low || a > high)
                    return 1000;
                continue;
            }
            entry = std::fmax(entry, std::fmin((low - a) / v, (high - a) / v));
        }
        if (!(entry < limit))
            return 1000;
    }
    GkVector2d const lo = D.GetMin(), hi = D.GetMax();
    int const parts = 3;
    for (int cell = 0; cell < parts * parts; ++cell) {
        int const iu = cell % parts, iv = cell / parts;
        GkVector2d const a(lo.x + (hi.x - lo.x) * iu / parts, lo.y + (hi.y - lo.y) * iv / parts);
        GkVector2d const b(lo.x + (hi.x - lo.x) * (iu + 1) / parts, lo.y + (hi.y - lo.y) * (iv + 1) / parts);
        int hit = 0;
        GkVector2d uv;
        double tHit = 0.0, distance = 0.0;
        GkVector3d point, normal;
        // A ninth the steps fail on leaves the crossing already found.
        if (my_LocalLineIntersect(E, GkExtent2d(a, b), P, V, I, fallback, tol, 0.5 * (a + b), hit, uv, tHit, distance,
                                  point, normal) != 1000)
            continue;
        if (hit && tHit < limit && tHit < best && my_is_point_valid(node, uv)) {
            found = 1;
            best = tHit;
            my_put_crossing(solution, tHit, uv, distance, point, normal, const_cast<GkSurface*>(original), node);
        }
    }
    return 1000;
}

} // namespace

long GkLSI3GlobalSolver::LocalSolve(GkTreeNode** nodes, int& zero, int& found, GkSolution& solution)
{
    zero = 0;
    found = 0;
    GkTreeNode* node = nodes ? nodes[0] : nullptr;
    GkBezierPatch* patch = node ? static_cast<GkBezierPatch*>(node->m_pObject) : nullptr;
    if (!patch)
        return MY_FAIL(1006);
    if (node->m_lKind != GK_PATCH_NODE)
        gkos_ErrorMessage(1005, "GK_ASSERT", __LINE__, (unsigned short const*)0);
    const GkVector3d& P = m_vLinePoint;
    const GkVector3d& V = m_vLineDirection;

    // With a fixed convergence distance the patches beyond the farthest
    // parameter of use are passed before any start is sought; otherwise
    // once the distance is known, below.
    GkSurfaceCache* owning = my_owning_cache(node);
    const GkSurface* kind = owning ? owning->GetSurface() : nullptr;
    int const early = m_dTolerance > 1e-13;
    if (early && m_dFarthest < 1e19 && kind && kind->IsKindOf(15002)) {
        GkPseudoBox* box = patch->GetPseudoBox(node);
        double const reach = m_dTolerance + GkGlobalSolver::m_dTolerance;
        if (box && my_patch_beyond(*box, m_dBoxTolerance, P, V, m_dFarthest, reach))
            return 1000;
    }

    // Start estimate from the middle tangent plane.
    GkVector3d X(0.0, 0.0, 0.0);
    GkVector2d delta(0.0, 0.0);
    double t = 0.0;
    const GkPatchMiddle& middle = patch->GetMiddle();
    int grazing = std::fabs(V.Dot(middle.m_sMidNormal)) < 0.4;
    if (my_LinePlaneIntersect(P, V, middle.m_sMidPoint, middle.m_sMidNormal, middle.m_sMidDerivU,
                              middle.m_sMidDerivV, X, delta, t) != 1000)
        grazing = 1;
    if (grazing) {
        long const status = gkgu_LineClosestPoint(P, V, middle.m_sMidPoint, t);
        if (status != 1000)
            return MY_FAIL(status);
        X = P + t * V;
    }

    // Oriented-box rejection.
    GkPseudoBox* pseudo = patch->GetPseudoBox(node);
    if (pseudo) {
        GkPseudoBox B = *pseudo;
        B.ExpandAbsolute(m_dBoxTolerance);
        if (!B.ContainsPoint3d(X, 0.0)) {
            GkVector3d points[6], normals[6];
            B.CalcPlanes(points, normals);
            int candidate = 0;
            for (int k = 0; k < 6 && !candidate; ++k) {
                double s = 0.0;
                if (gkgu_LinePlaneIntersect(P, V, points[k], normals[k], s) != 1000)
                    continue;
                if (m_bRay)
                    s = std::fmax(s, 0.0);
                if (m_pLineInterval)
                    s = my_clamp(s, m_pLineInterval->GetMin(), m_pLineInterval->GetMax());
                candidate = B.ContainsPoint3d(P + s * V, m_dBoxTolerance);
            }
            if (!candidate)
                                return 1000;
        }
    }

    double const tol = m_dTolerance > 1e-13 ? m_dTolerance : 1e-10 * (my_largest_abs(X) + 1.0);

    const GkSurface* original = my_get_original_surface(node);
    if (!original || !original->GetContext())
        return MY_FAIL(1006);

    if (!early && pseudo && m_dFarthest < 1e19 && original->IsKindOf(15002) &&
        my_patch_beyond(*pseudo, m_dBoxTolerance, P, V, m_dFarthest, tol + GkGlobalSolver::m_dTolerance))
        return 1000;
    GkBSplineSurface patchSurface(patch->GetBezierPtr(), 1);
    patchSurface.OnStack(original->GetContext());
    GkExtent2d const D = patchSurface.GetNaturalUVDomain();
    const GkSurface* E = my_get_surface_to_evaluate(node, &patchSurface);
    if (!E)
        return MY_FAIL(1006);

    GkVector2d uv0 = 0.5 * (D.GetMin() + D.GetMax()) + delta;
    if (!grazing && !D.ContainsPoint2d(uv0, 1e-12)) {
        int const beyond[4] = {uv0.x < D.GetMin().x, uv0.x > D.GetMax().x, uv0.y < D.GetMin().y,
                               uv0.y > D.GetMax().y};
        uv0 = D.ClampPoint2d(uv0);
        GkVector3d Q, su, sv, N;
        long status = my_eval_frame(*E, uv0, Q, su, sv, N);
        if (status != 1000)
            return MY_FAIL(status);
        if (my_LinePlaneIntersect(P, V, Q, N, su, sv, X, delta, t) != 1000)
                        return 1000;
        // Beyond the side again means the patch is missed only when the
        // step went well past it: a crossing just inside a side of a curved
        // patch also lands a little beyond it from the side's tangent plane.
        uv0 = uv0 + delta;
        if (!D.ContainsPoint2d(uv0, 1e-6)) {
            GkVector2d const far = 0.25 * D.GetSize();
            if ((beyond[0] && uv0.x < D.GetMin().x - far.x) || (beyond[1] && uv0.x > D.GetMax().x + far.x) ||
                (beyond[2] && uv0.y < D.GetMin().y - far.y) || (beyond[3] && uv0.y > D.GetMax().y + far.y))
                return 1000;
        }
        uv0 = D.ClampPoint2d(uv0);
    }

    GkExtent1d I(-1e10, 1e10);
    if (m_bRay)
        I = GkExtent1d(0.0, 1e10);
    if (m_pLineInterval)
        I = *m_pLineInterval;

    GkVector2d starts[16];
    unsigned long count = 0;
    starts[count++] = uv0;
    if (grazing) {
        starts[count++] = D.GetMin();
        starts[count++] = GkVector2d(D.GetMax().x, D.GetMin().y);
        starts[count++] = GkVector2d(D.GetMin().x, D.GetMax().y);
        starts[count++] = D.GetMax();
    }
    unsigned long const m = count;
    double best = 1e20;
    int firstHit = 0;
    GkVector3d firstPoint, firstNormal;
    double firstT = 0.0;
    // Each way out once a crossing is known asks for a nearer one first. A
    // patch whose normals all keep one side of the line's direction is
    // crossed once at most.
    auto const nearer = [&]() -> long {
        if (!firstHit)
            return 1000;
        GkVector3d unit = V;
        if (unit.LengthSquared() < 1e-24 || unit.Unitize() != 1000)
            return 1000;
        GkPolarBox* polar = patch->GetPolarBox(node);
        if (polar && !polar->HasPerpendicularToVector(unit))
            return 1000;
        return my_nearer_crossing(*E, D, P, V, I, GkGlobalSolver::m_dTolerance, tol, middle.m_sMidPoint, node, original,
                                  pseudo, m_dBoxTolerance + tol, firstPoint, firstNormal, firstT, m_dFarthest, found,
                                  best, solution);
    };
    for (unsigned long k = 0; k < count; ++k) {
        int hit = 0;
        GkVector2d uv;
        double tHit = 0.0, distance = 0.0;
        GkVector3d point, normal;
        long status = my_LocalLineIntersect(*E, D, P, V, I, GkGlobalSolver::m_dTolerance, tol, starts[k], hit, uv,
                                            tHit, distance, point, normal);
        if (status != 1000)
            return MY_FAIL(status);
        // A patch's points come no nearer their true place than a few units
        // in the last place of its coordinates. On a patch millions of units
        // wide (an imported face's plane, unbounded or nearly) they scatter
        // about the line by more than a fixed tolerance and every crossing
        // would be lost: a start that does not converge is solved again to
        // what the patch's points can give, but never looser than the
        // patches' boxes are grown by.
        if (!hit && pseudo) {
            double scale = 0.0;
            for (const GkExtent1d& interval : pseudo->m_sIntervals)
                scale = std::fmax(scale, std::fmax(std::fabs(interval.m_dMin), std::fabs(interval.m_dMax)));
            double const rounding = 16.0 * DBL_EPSILON * scale;
            double const reachable = std::fmin(rounding, m_dBoxTolerance);
            if (rounding > tol && original->GetType() == 15011) {
                // A plane's crossing needs no patch points at all.
                status = my_cross_plane(static_cast<const GkPlane&>(*original), D, P, V, I, hit, uv, tHit, distance,
                                        point, normal);
                if (status != 1000)
                    return MY_FAIL(status);
            } else if (reachable > tol) {
                status = my_LocalLineIntersect(*E, D, P, V, I, GkGlobalSolver::m_dTolerance, reachable, starts[k],
                                               hit, uv, tHit, distance, point, normal, 0);
                if (status != 1000)
                    return MY_FAIL(status);
            }
        }
        if (!hit)
            continue;
        if (k == 0) {
            firstHit = 1;
            firstPoint = point;
            firstNormal = normal;
            firstT = tHit;
        }
        if (tHit < best && tHit < m_dFarthest && my_is_point_valid(node, uv)) {
            found = 1;
            best = tHit;
            my_put_crossing(solution, tHit, uv, distance, point, normal, const_cast<GkSurface*>(original), node);
        }
        double alpha = 0.0;
        status = V.AngleBetween(normal, alpha);
        if (status != 1000)
            return MY_FAIL(status);
        if (alpha > 1.5707963267948966)
            alpha = 3.141592653589793 - alpha;
        if (alpha < 1.0471975511965976)
            return nearer();
        GkVector3d unit = V;
        status = unit.Unitize();
        if (status != 1000)
            return MY_FAIL(status);
        GkPolarBox* polar = patch->GetPolarBox(node);
        if (polar && !polar->HasPerpendicularToVector(unit))
            return nearer();
        if (k < m && count < 16) {
            // The line is made only here: most crossings are settled above,
            // and making and destroying it cost as much as a surface point.
            GkLine line(P, V, 3, 0);
            line.OnStack(original->GetContext());
            int more = 0;
            GkVector2d uvNext;
            double tNext = 0.0;
            status = my_find_additional_tangent_guess(*E, D, line, I, uv, tHit, more, uvNext, tNext);
            if (status != 1000)
                return MY_FAIL(status);
            if (more)
                starts[count++] = uvNext;
        }
    }
    return nearer();
}

// ---- GkRayTracer ------------------------------------------------------------------------

namespace {

// Storage on cache-line boundaries, so that a record placed at a multiple of
// the line's length in it starts a line. A large mesh's tables are read at
// random by every ray, a few lines here and there: they take whole large
// pages, which the system is asked to back as such, so that those reads
// do not each walk the page tables as well.
size_t const kLargePage = size_t(2) << 20;

inline size_t my_large_bytes(size_t bytes)
{
    return bytes >= 2 * kLargePage ? (bytes + kLargePage - 1) / kLargePage * kLargePage : 0;
}

template <class T> struct MyLineAllocator {
    using value_type = T;
    MyLineAllocator() = default;
    template <class U> MyLineAllocator(const MyLineAllocator<U>&) {}
    T* allocate(size_t n)
    {
        if (n > (size_t)-1 / 2 / sizeof(T))
            throw std::bad_alloc();
        size_t const large = my_large_bytes(n * sizeof(T));
        if (!large)
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64)));
        void* const p = ::operator new(large, std::align_val_t(kLargePage));
        gkos_AdviseLargePages(p, large);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n)
    {
        ::operator delete(p, std::align_val_t(my_large_bytes(n * sizeof(T)) ? kLargePage : 64));
    }
    template <class U> bool operator==(const MyLineAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const MyLineAllocator<U>&) const { return false; }
};

} // namespace

// The polygon faces' face-tree nodes laid out flat when a polygonal B-rep is
// added, so that a ray reads a few contiguous records instead of the tree's
// and the polygon model's: per node its entries in chain order, with the
// boxes they were filed with, cut into runs of a few consecutive entries
// under one single-precision box that holds them all (rounded outward); per
// face what the ray test reads from it, taken on the face's first test. A
// node or face counts as walked or tested in a ray when its stamp is the
// ray's number, so a new ray clears them all by counting on.
struct GkRayTracer::PolyIndex {
    struct Run {
        float lo[3], hi[3];
        uint32_t first, end; // entries
    };
    // What a ray reads of a node before it looks at its entries, in one
    // cache line: the walk's stamp and, beside the links, a copy of the
    // node's run when it has one (most have), or else a box holding all its
    // runs, so that a node the ray passes by costs one line instead of a
    // line in each of three tables.
    struct alignas(64) Node {
        GkTreeNode* node;
        uint32_t firstRun, endRun;
        // The next node up a walk has to look at: the nearest ancestor
        // holding entries, or one without an entry chain (which fails the
        // walk); -1 for none. A walk up passes the empty nodes between.
        int32_t up;
        int32_t kind; // 1: a node with an entry chain; 2: a polygon node
        uint32_t stamp;
        // The next node up from up, -1 for none: a walk asks for both
        // before it reads this node's entries, so that one line's wait
        // covers two steps up.
        int32_t upAfter;
        Run first;
    };
    // The box an entry was filed with, rounded outward to single precision
    // (as its run's is), and its face: two entries to a cache line. The box
    // only spares faces the ray cannot reach; a box a little larger lets a
    // face through to its exact test, which decides.
    struct Entry {
        float lo[3], hi[3];
        int32_t face; // -1: not a polygon face
        int32_t unused;
    };
    // What a ray reads of an entry, four to a cache line: its box as steps
    // of 1/65535 of its run's box, rounded outward (so it holds the entry's
    // box, and a ray that passes by it passes by the entry's), and its face.
    // A box lying inverted (low above high on x) stands for the entry's own
    // box: entries of a run whose box the steps cannot hold are read in full.
    struct Slim {
        uint16_t lo[3], hi[3];
        int32_t face;
    };

    struct alignas(64) Face {
        // What a ray reads of the face before it meets the face's plane, in
        // one cache line; the plane and the loops follow in the two lines
        // after it when they fit there (block kInline), so that a ray asks
        // for all three at once, or else in the polygon table.
        uint32_t stamp;
        uint8_t sphereReady, planeReady, hasPlane;
        // How a point is tested against the face's loops: 1 over the copy
        // after the plane, 4 over the copy after the normal (the plane's
        // point is the copy's first corner), 2 by the face's own test after a
        // look at the box of its first loop's corners (after the plane), 3 by
        // its own test alone.
        uint8_t test;
        double radius;
        GkVector3d centre;
        long block;       // where the face's plane lies in the polygon table, or kInline
        double pointRoom; // the face's tolerance, taken with its loops
        GkPolyFace* face;
        double local[16]; // the plane and loops of a face whose block fits here (a triangle's does)
        static constexpr long kInline = -2;
    };
    struct NodeSlot {
        const GkTreeNode* key; // null: empty
        long index;
    };
    std::vector<Node, MyLineAllocator<Node>> nodes; // in the tree's own order, which keeps parents near their children
    std::vector<NodeSlot> slots; // open addressing over node addresses
    std::vector<Run, MyLineAllocator<Run>> runs;
    std::vector<Entry, MyLineAllocator<Entry>> entries;
    std::vector<Slim, MyLineAllocator<Slim>> slim; // parallel to entries
    std::vector<Face, MyLineAllocator<Face>> faces;
    std::vector<long> faceSlots; // the same over face addresses: face indices, -1 empty
    std::vector<int32_t> nodeOfOrdinal; // by grid element: the polygon node filed as it, -1 none
    // Per face a ray has met the plane of, from a cache line's start: the
    // plane's point and normal, then what the in-polygon test reads of its
    // loops (or the box of its first loop's corners when the face's own test
    // answers): the number of loops, then per loop 0 (two edges or fewer:
    // never inside), or 1, the number of edges, the box of their start
    // points, the loop's frame X, Y, Z, and per edge its start and end points
    // and 1 when it is a slit (its radial edge lies in the same loop), or for
    // a loop whose edges chain without slits 2 + 2n + 1 for its n edges,
    // the corners and the last edge's end, or 2 + 2n and the corners alone
    // when it closes on the first corner (to the bit); the test makes such a
    // loop's frame again from its corners.
    // When the plane's point is the first loop's first corner (to the bit)
    // and that loop chains, the normal alone stands before the loops: a
    // triangle then fills two lines, the plane test reading only the first.
    std::vector<double, MyLineAllocator<double>> polygons;
    std::vector<double> copy; // a face's loops while they are taken
    uint32_t stamp = 0;

    void NewRay();
    long FindNode(const GkTreeNode* node) const;
    long Add(GkTree* tree, const GkContext& context);
    long NodeOfElement(unsigned long ordinal) const
    {
        return ordinal < nodeOfOrdinal.size() ? (long)nodeOfOrdinal[ordinal] : -1;
    }
};

static_assert(offsetof(GkRayTracer::PolyIndex::Face, local) == 64 && sizeof(GkRayTracer::PolyIndex::Face) == 192,
              "a face's first tests read one cache line, its plane and loops the next two");
static_assert(sizeof(GkRayTracer::PolyIndex::Node) == 64, "a node's first tests read one cache line");
static_assert(sizeof(GkRayTracer::PolyIndex::Entry) == 32, "two entries share a cache line");
static_assert(sizeof(GkRayTracer::PolyIndex::Slim) == 16, "four entries share a cache line");

namespace {

// A ray as the box tests below read it: per axis the origin, and the
// reciprocal of the direction, or a mark that the ray runs along the axis.
// One division per axis and ray instead of two per axis and box.
struct MyRaySlabs {
    double o[3];
    double inverse[3];
    int along[3];

    MyRaySlabs(const GkVector3d& O, const GkVector3d& D)
    {
        double const origin[3] = {O.x, O.y, O.z}, d[3] = {D.x, D.y, D.z};
        for (int a = 0; a < 3; ++a) {
            o[a] = origin[a];
            along[a] = std::fabs(d[a]) < 1e-300;
            inverse[a] = along[a] ? 0.0 : 1.0 / d[a];
        }
    }
};

// Whether the ray's stretch [-margin, best + margin] passes through the box
// grown by margin (slabs; an axis the ray runs along must hold the origin).
// Every rounded step is monotonic in the box's bounds (a product with the
// ray's fixed reciprocal as much as a quotient), so a box that holds another
// passes whenever the other does: a run's box rejects for all its entries.
// The slabs are a filter with the margin's room: a face is tested exactly
// whenever its grown box is met, and the rounding of the reciprocal is far
// inside that room.
// The bounds are handed out axis by axis, each asked only when the clip
// reaches its axis.
template <class BoundsOf>
inline int my_ray_meets_bounds(BoundsOf const& boundsOf, const MyRaySlabs& ray, double best, double margin)
{
    double low = -margin, high = best + margin;
    for (int a = 0; a < 3; ++a) {
        double lo, hi;
        boundsOf(a, lo, hi);
        lo -= margin;
        hi += margin;
        if (ray.along[a]) {
            if (ray.o[a] < lo || ray.o[a] > hi)
                return 0;
            continue;
        }
        double t0 = (lo - ray.o[a]) * ray.inverse[a], t1 = (hi - ray.o[a]) * ray.inverse[a];
        if (t0 > t1)
            std::swap(t0, t1);
        // fmax and fmin without the library calls: the same for every
        // value, a NaN included.
        low = (t0 > low || low != low) ? t0 : low;
        high = (t1 < high || high != high) ? t1 : high;
        if (low > high)
            return 0;
    }
    return 1;
}

template <class T>
inline int my_ray_meets_box(const T* boxLo, const T* boxHi, const MyRaySlabs& ray, double best, double margin)
{
    return my_ray_meets_bounds(
        [&](int a, double& lo, double& hi) {
            lo = (double)boxLo[a];
            hi = (double)boxHi[a];
        },
        ray, best, margin);
}

// A single-precision bound no greater (down) or no smaller (up) than x;
// beyond single precision's range, or not a number, the infinite one.
float my_float_down(double x)
{
    if (!(x > -1e38 && x < 1e38))
        return -HUGE_VALF;
    float f = (float)x;
    while ((double)f > x)
        f = std::nextafter(f, -HUGE_VALF);
    return f;
}

float my_float_up(double x)
{
    if (!(x > -1e38 && x < 1e38))
        return HUGE_VALF;
    float f = (float)x;
    while ((double)f < x)
        f = std::nextafter(f, HUGE_VALF);
    return f;
}

// The box the in-polygon test puts round the face's first loop before it
// looks closer, appended to the table (test 2); a face whose first loop it
// would not box is left to it (test 3).
template <class Table> void my_take_first_loop_box(GkRayTracer::PolyIndex::Face& f, Table& table)
{
    f.test = 3;
    GkPolyLoop* loopsBuffer[8];
    GkTA<GkPolyLoop*> loops(8, loopsBuffer, 0);
    loops.SetContext(f.face->GetContext());
    f.face->GetPolyLoops(loops);
    GkPolyLoop* first = loops.GetSize() ? loops[0] : nullptr;
    if (!first || first->GetSize() <= 2)
        return;
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(f.face->GetContext());
    first->GetPolyEdges(edges);
    GkExtent3d box;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        box.AddPoint3d(edges[i]->GetStartPoint());
    double const corners[] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z, box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
    table.insert(table.end(), corners, corners + 6);
    f.test = 2;
}

// Whether two points are the same to the bit, the zeros' signs included
// (a copy that stands for one of them then reads the same values).
int my_same_bits(const GkVector3d& a, const GkVector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && std::signbit(a.x) == std::signbit(b.x) &&
           std::signbit(a.y) == std::signbit(b.y) && std::signbit(a.z) == std::signbit(b.z);
}

// Copies what GkPolyFace::PointInPolygon reads of the face into copy, so
// that a ray answers from one block: the loops in order, the frame each loop
// test makes (the same operations, so the same axes). A face whose frame the
// test could not make, or whose loops it could not read, is left to the test
// itself: 0.
int my_take_polygon(GkPolyFace* face, std::vector<double>& copy)
{
    GkPolyLoop* loopsBuffer[8];
    GkTA<GkPolyLoop*> loops(8, loopsBuffer, 0);
    loops.SetContext(face->GetContext());
    face->GetPolyLoops(loops);
    copy.clear();
    copy.push_back((double)loops.GetSize());
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(face->GetContext());
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GkPolyLoop* loop = loops[i];
        if (!loop)
            return 0;
        if (loop->GetSize() <= 2) {
            copy.push_back(0.0);
            continue;
        }
        loop->GetPolyEdges(edges);
        unsigned long const n = edges.GetSize();
        if (n < 2)
            return 0;
        GkExtent3d box;
        for (unsigned long k = 0; k < n; ++k)
            box.AddPoint3d(edges[k]->GetStartPoint());
        GkVector3d const s = edges[0]->GetStartPoint();
        GkVector3d X = edges[0]->GetEndPoint() - s, Y(0.0, 1.0, 0.0), Z(0.0, 0.0, 1.0);
        if (X.Unitize() != 1000)
            return 0;
        double best = -1.0;
        for (unsigned long k = 1; k < n; ++k) {
            GkVector3d const c = X * (edges[k]->GetEndPoint() - s);
            if (c.LengthSquared() >= best) {
                best = c.LengthSquared();
                Z = c;
            }
        }
        if (Z.Unitize() != 1000)
            return 0;
        Y = Z * X;
        if (Y.Unitize() != 1000)
            return 0;
        // A loop without slits whose edges each start where the one before
        // ends (to the bit) keeps its corners only, once each; the test
        // takes the box of its start points again (the same minima and
        // maxima).
        int chained = 1;
        for (unsigned long k = 0; k < n && chained; ++k) {
            GkPolyEdge* e = edges[k];
            GkPolyEdge* radial = e->GetRadial();
            if (radial && radial->GetPolyLoop() == loop)
                chained = 0;
            else if (k + 1 < n) {
                chained = my_same_bits(e->GetEndPoint(), edges[k + 1]->GetStartPoint());
            }
        }
        if (chained) {
            GkVector3d const b = edges[n - 1]->GetEndPoint();
            int const closed = my_same_bits(b, edges[0]->GetStartPoint());
            // One value for the kind and the number of edges, and no frame
            // (the test makes it again from the corners): a triangle's plane
            // and first corner then share the first line of its block.
            copy.push_back(2.0 + 2.0 * (double)n + (closed ? 0.0 : 1.0));
            for (unsigned long k = 0; k < n; ++k) {
                GkVector3d const a = edges[k]->GetStartPoint();
                double const corner[] = {a.x, a.y, a.z};
                copy.insert(copy.end(), corner, corner + 3);
            }
            if (!closed) {
                double const last[] = {b.x, b.y, b.z};
                copy.insert(copy.end(), last, last + 3);
            }
            continue;
        }
        double const head[] = {1.0, (double)n, box.m_vMin.x, box.m_vMin.y, box.m_vMin.z, box.m_vMax.x, box.m_vMax.y,
                               box.m_vMax.z, X.x, X.y, X.z, Y.x, Y.y, Y.z, Z.x, Z.y, Z.z};
        copy.insert(copy.end(), head, head + sizeof head / sizeof head[0]);
        for (unsigned long k = 0; k < n; ++k) {
            GkPolyEdge* e = edges[k];
            GkPolyEdge* radial = e->GetRadial();
            GkVector3d const a = e->GetStartPoint(), b = e->GetEndPoint();
            double const edge[] = {a.x, a.y, a.z, b.x, b.y, b.z, radial && radial->GetPolyLoop() == loop ? 1.0 : 0.0};
            copy.insert(copy.end(), edge, edge + 7);
        }
    }
    return 1;
}

// The frame my_take_polygon makes for a loop whose edges chain, made again
// from the loop's corners: each edge's end is the next corner (to the bit),
// the last one's the first corner or the end kept after the corners, so the
// same points go through the same operations to the same axes. A ray reads
// the loop's corners without nine more values beside them.
void my_chain_frame(const double* corner, unsigned long n, int closed, GkVector3d& X, GkVector3d& Y, GkVector3d& Z)
{
    GkVector3d const s(corner[0], corner[1], corner[2]);
    X = GkVector3d(corner[3], corner[4], corner[5]) - s;
    Y = GkVector3d(0.0, 1.0, 0.0);
    Z = GkVector3d(0.0, 0.0, 1.0);
    X.Unitize();
    double best = -1.0;
    for (unsigned long k = 1; k < n; ++k) {
        const double* const end = closed && k + 1 == n ? corner : corner + 3 * (k + 1);
        GkVector3d const c = X * (GkVector3d(end[0], end[1], end[2]) - s);
        if (c.LengthSquared() >= best) {
            best = c.LengthSquared();
            Z = c;
        }
    }
    Z.Unitize();
    Y = Z * X;
    Y.Unitize();
}

// GkPolyFace::PointInPolygon(point, inside, 1) over the face's copy: step
// for step the same operations, so the same answer.
int my_point_in_polygon(const double* data, const GkVector3d& point, double tolerance)
{
    unsigned long const loops = (unsigned long)data[0];
    const double* at = data + 1;
    for (unsigned long i = 0; i < loops; ++i) {
        int in = 0;
        if (at[0] == 0.0) {
            at += 1;
        } else {
            // Full: per edge its start, its end and its slit mark (7 values);
            // chained: the corners, then the last edge's end unless it is the
            // first corner (3 values each).
            int const chained = at[0] >= 2.0;
            unsigned long const code = chained ? (unsigned long)at[0] - 2 : 0;
            int const closed = chained && code % 2 == 0;
            unsigned long const n = chained ? code / 2 : (unsigned long)at[1];
            GkExtent3d loopBox;
            const double* edge;
            unsigned long stride;
            if (chained) {
                edge = at + 1;
                stride = 3;
                for (unsigned long k = 0; k < n; ++k)
                    loopBox.AddPoint3d(GkVector3d(edge[3 * k], edge[3 * k + 1], edge[3 * k + 2]));
                at = edge + 3 * (closed ? n : n + 1);
            } else {
                loopBox.m_vMin = GkVector3d(at[2], at[3], at[4]);
                loopBox.m_vMax = GkVector3d(at[5], at[6], at[7]);
                edge = at + 17;
                stride = 7;
                at = edge + 7 * n;
            }
            const double* const firstCorner = edge;
            GkExtent3d pointBox;
            pointBox.AddPoint3d(point);
            pointBox.ExpandAbsolute(10.0 * tolerance);
            if (!loopBox.AreDisjoint(pointBox)) {
                GkVector3d X, Y, Z;
                if (chained) {
                    my_chain_frame(firstCorner, n, closed, X, Y, Z);
                } else {
                    const double* const frame = edge - 9; // X, Y, Z before the edges
                    X = GkVector3d(frame[0], frame[1], frame[2]);
                    Y = GkVector3d(frame[3], frame[4], frame[5]);
                    Z = GkVector3d(frame[6], frame[7], frame[8]);
                }
                int sum = 0;
                int previous = -1;
                in = -1;
                for (unsigned long k = 0; k < n && in < 0; ++k, edge += stride) {
                    if (!chained && edge[6] != 0.0)
                        continue; // a slit walked both ways
                    GkVector3d const ds = GkVector3d(edge[0], edge[1], edge[2]) - point;
                    // The end three values on: its own end, or the next corner;
                    // the first corner after the last of a closed chain.
                    const double* const end = closed && k + 1 == n ? firstCorner : edge + 3;
                    GkVector3d const de = GkVector3d(end[0], end[1], end[2]) - point;
                    double const xs = ds.Dot(X), ys = ds.Dot(Y);
                    double const xe = de.Dot(X), ye = de.Dot(Y), ze = de.Dot(Z);
                    if (previous < 0)
                        previous = gkpoly_Quadrant(xs, ys);
                    if (xe * xe + ye * ye + ze * ze <= tolerance * tolerance) {
                        in = 1;
                        break;
                    }
                    int const q = gkpoly_Quadrant(xe, ye);
                    sum += gkpoly_WindingStep(previous, q, xs, ys, xe, ye);
                    previous = q;
                }
                if (in < 0)
                    in = (sum == 4 || sum == -4) ? 1 : 0;
            }
        }
        if ((i == 0 && !in) || (i > 0 && in))
            return 0;
    }
    return loops ? 1 : 0;
}

// The size of a run's box's steps, and where step q of an axis lies: the one
// rounding that makes the steps and reads them.
inline void my_slim_steps(const GkRayTracer::PolyIndex::Run& run, double* step)
{
    for (int a = 0; a < 3; ++a)
        step[a] = ((double)run.hi[a] - (double)run.lo[a]) * (1.0 / 65535.0);
}

inline double my_slim_bound(float low, double step, uint16_t q)
{
    return (double)low + (double)q * step;
}

// my_ray_meets_box over an entry's box in steps of its run's: the same
// operations on the bounds as the steps place them.
inline int my_ray_meets_slim(const float* runLo, const double* step, const GkRayTracer::PolyIndex::Slim& e,
                             const MyRaySlabs& ray, double best, double margin)
{
    return my_ray_meets_bounds(
        [&](int a, double& lo, double& hi) {
            lo = my_slim_bound(runLo[a], step[a], e.lo[a]);
            hi = my_slim_bound(runLo[a], step[a], e.hi[a]);
        },
        ray, best, margin);
}

// The entries' boxes as steps of their runs' boxes.
void my_take_slim(GkRayTracer::PolyIndex& index, size_t fromRun)
{
    index.slim.resize(index.entries.size());
    for (size_t r = fromRun; r < index.runs.size(); ++r) {
        GkRayTracer::PolyIndex::Run const& run = index.runs[r];
        double step[3];
        my_slim_steps(run, step);
        int held = 1;
        for (int a = 0; a < 3; ++a)
            held = held && std::isfinite(run.lo[a]) && std::isfinite(run.hi[a]) && std::isfinite(step[a]);
        for (uint32_t k = run.first; k < run.end; ++k) {
            GkRayTracer::PolyIndex::Entry const& e = index.entries[k];
            GkRayTracer::PolyIndex::Slim& slim = index.slim[k];
            slim.face = e.face;
            int fits = held;
            for (int a = 0; a < 3 && fits; ++a) {
                double const lo = e.lo[a], hi = e.hi[a];
                if (!(lo >= run.lo[a] && hi <= run.hi[a] && lo <= hi)) {
                    fits = 0;
                    break;
                }
                double const f0 = step[a] > 0.0 ? std::floor((lo - run.lo[a]) / step[a]) : 0.0;
                double const f1 = step[a] > 0.0 ? std::ceil((hi - run.lo[a]) / step[a]) : 0.0;
                long q0 = f0 > 0.0 ? (f0 < 65535.0 ? (long)f0 : 65535) : 0;
                long q1 = f1 > 0.0 ? (f1 < 65535.0 ? (long)f1 : 65535) : 0;
                while (q0 > 0 && my_slim_bound(run.lo[a], step[a], (uint16_t)q0) > lo)
                    --q0;
                while (q1 < 65535 && my_slim_bound(run.lo[a], step[a], (uint16_t)q1) < hi)
                    ++q1;
                if (my_slim_bound(run.lo[a], step[a], (uint16_t)q0) > lo ||
                    my_slim_bound(run.lo[a], step[a], (uint16_t)q1) < hi) {
                    fits = 0;
                    break;
                }
                slim.lo[a] = (uint16_t)q0;
                slim.hi[a] = (uint16_t)q1;
            }
            if (!fits) {
                for (int a = 0; a < 3; ++a) {
                    slim.lo[a] = 1;
                    slim.hi[a] = 0;
                }
            }
        }
    }
}

// The nearest polygon face of the node (and of its ancestors, which keep the
// faces straddling their splits) that the ray meets before best, over the
// flat table: the same faces in the same order as the nodes' entry chains.
// Ancestors this ray has finished end the walk up: every face they hold is
// tested already, and so are their own ancestors'.
long my_find_poly_hit(GkRayTracer::PolyIndex& index, long at, const GkVector3d& O, const GkVector3d& D,
                      const MyRaySlabs& slabs, double& best, long firstHit, double margin, GkPolyFace*& result,
                      std::vector<int32_t>& walked)
{
    size_t const walkedBefore = walked.size();
    uint32_t const stamp = index.stamp;
    GkRayTracer::PolyIndex::Node* const nodes = index.nodes.data();
    for (; at >= 0; at = nodes[at].up) {
        GkRayTracer::PolyIndex::Node& node = nodes[at];
        // The next nodes up are read after this one's entries: asked for
        // now, they arrive meanwhile.
        if (node.up >= 0)
            __builtin_prefetch(nodes + node.up);
        if (node.upAfter >= 0)
            __builtin_prefetch(nodes + node.upAfter);
        if (node.stamp == stamp)
            break;
        if (!(node.kind & 1))
            return MY_FAIL(1007);
        // A node of one run keeps that run in its line, a node of several
        // the box of them all: a ray that misses it misses every run.
        int const single = node.endRun - node.firstRun == 1;
        uint32_t const endRun =
            single || my_ray_meets_box(node.first.lo, node.first.hi, slabs, best, margin) ? node.endRun : node.firstRun;
        for (uint32_t r = node.firstRun; r < endRun; ++r) {
            GkRayTracer::PolyIndex::Run const& run = single ? node.first : index.runs[r];
            // Every entry of the run would fail its own box test.
            if (!my_ray_meets_box(run.lo, run.hi, slabs, best, margin))
                continue;
            double step[3];
            my_slim_steps(run, step);
            for (uint32_t k = run.first; k < run.end; ++k) {
                GkRayTracer::PolyIndex::Slim const& e = index.slim[k];
                // The box the face was filed with: a face whose box the ray
                // passes by is not looked at.
                if (e.lo[0] <= e.hi[0] && !my_ray_meets_slim(run.lo, step, e, slabs, best, margin))
                    continue;
                // The entry's own box decides for a face of an inverted box
                // and for every entry without a face, which fails the ray.
                if ((e.lo[0] > e.hi[0] || e.face < 0) &&
                    !my_ray_meets_box(index.entries[k].lo, index.entries[k].hi, slabs, best, margin))
                    continue;
                if (e.face < 0)
                    return MY_FAIL(1006);
                GkRayTracer::PolyIndex::Face& f = index.faces[(size_t)e.face];
                // The lines of the plane and the loops, asked for with the
                // face's first: nearly every face read here reaches both.
                __builtin_prefetch(f.local);
                __builtin_prefetch(f.local + 8);
                if (f.stamp == stamp)
                    continue;
                f.stamp = stamp;
                if (!f.sphereReady) {
                    long const status = f.face->ComputeSphereBound(0, f.centre, f.radius);
                    if (status != 1000)
                        return MY_FAIL(status);
                    f.sphereReady = 1;
                }
                GkVector3d const C = f.centre;
                double const radius = f.radius;
                GkVector3d const foot = O + ((C - O).Dot(D)) * D;
                if ((foot - C).LengthSquared() > radius * radius)
                    continue;
                if (!f.planeReady) {
                    // The plane and, behind it, what the in-polygon test
                    // reads: the two are read together by nearly every ray
                    // that reaches the plane.
                    GkPolyLoop* outer = f.face->GetOuterLoop();
                    GkPolyEdge* firstEdge = outer ? outer->GetFirstPolyEdge() : nullptr;
                    f.hasPlane = firstEdge != nullptr;
                    if (firstEdge) {
                        GkVector3d const point = firstEdge->GetStartPoint();
                        GkVector3d const normal = f.face->GetNormal(0, 0);
                        auto& table = index.polygons;
                        f.pointRoom = f.face->GetTolerance();
                        std::vector<double>& copy = index.copy;
                        int const taken = my_take_polygon(f.face, copy);
                        int const chained = taken && copy.size() >= 5 && copy[1] >= 2.0 &&
                                            my_same_bits(point, GkVector3d(copy[2], copy[3], copy[4]));
                        if (chained && 3 + copy.size() <= sizeof f.local / sizeof f.local[0]) {
                            f.local[0] = normal.x;
                            f.local[1] = normal.y;
                            f.local[2] = normal.z;
                            std::copy(copy.begin(), copy.end(), f.local + 3);
                            f.block = GkRayTracer::PolyIndex::Face::kInline;
                            f.test = 4;
                        } else if (chained) {
                            table.resize((table.size() + 7) / 8 * 8, 0.0);
                            f.block = (long)table.size();
                            double const plane[] = {normal.x, normal.y, normal.z};
                            table.insert(table.end(), plane, plane + 3);
                            table.insert(table.end(), copy.begin(), copy.end());
                            f.test = 4;
                        } else {
                            table.resize((table.size() + 7) / 8 * 8, 0.0);
                            f.block = (long)table.size();
                            double const plane[] = {point.x, point.y, point.z, normal.x, normal.y, normal.z};
                            table.insert(table.end(), plane, plane + 6);
                            if (taken) {
                                table.insert(table.end(), copy.begin(), copy.end());
                                f.test = 1;
                            } else {
                                my_take_first_loop_box(f, table);
                            }
                        }
                    }
                    f.planeReady = 1;
                }
                if (!f.hasPlane)
                    continue;
                double const* const block =
                    f.block == GkRayTracer::PolyIndex::Face::kInline ? f.local : index.polygons.data() + f.block;
                // The loops' copy, and the plane's point: the first corner
                // of the copy's first loop when it is not kept apart.
                double const* const loops = block + (f.test == 4 ? 3 : 6);
                double const* const point = f.test == 4 ? loops + 2 : block;
                double const* const normal = f.test == 4 ? block : block + 3;
                double t = 0.0;
                if (gkgu_LinePlaneIntersect(O, D, GkVector3d(point[0], point[1], point[2]),
                                            GkVector3d(normal[0], normal[1], normal[2]), t) != 1000)
                    continue;
                GkVector3d const hit = O + t * D;
                if ((hit - C).LengthSquared() > radius * radius)
                    continue;
                int inside = 0;
                if (f.test == 1 || f.test == 4) {
                    inside = my_point_in_polygon(loops, hit, f.pointRoom);
                } else {
                    if (f.test == 2) {
                        // The in-polygon test's own first answer, without
                        // walking the face: a point whose tolerance box
                        // misses the first loop's corners lies outside.
                        GkExtent3d corners;
                        corners.m_vMin = GkVector3d(block[6], block[7], block[8]);
                        corners.m_vMax = GkVector3d(block[9], block[10], block[11]);
                        GkExtent3d around;
                        around.AddPoint3d(hit);
                        around.ExpandAbsolute(10.0 * f.face->GetTolerance());
                        if (corners.AreDisjoint(around))
                            continue;
                    }
                    long const status = f.face->PointInPolygon(hit, inside, 1);
                    if (status != 1000)
                        return MY_FAIL(status);
                }
                if (!inside)
                    continue;
                if (t < best && t > -1e-12) {
                    best = t;
                    result = f.face;
                    if (firstHit) {
                        // The nodes above were not finished: a later node
                        // of this ray walks them again.
                        for (size_t i = walkedBefore; i < walked.size(); ++i)
                            nodes[walked[i]].stamp = stamp - 1;
                        walked.resize(walkedBefore);
                        return 1000;
                    }
                }
            }
        }
        walked.push_back((int32_t)at);
        node.stamp = stamp;
    }
    return 1000;
}

inline size_t my_slot_of(const void* key, size_t mask)
{
    uintptr_t const h = reinterpret_cast<uintptr_t>(key) >> 4;
    return (size_t)((h * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

// The slot of key in an open-addressing table of indices into items (whose
// key is read by keyOf), or the empty slot where it goes.
template <class Items, class KeyOf>
size_t my_probe(const std::vector<long>& slots, const Items& items, const void* key, KeyOf keyOf)
{
    size_t const mask = slots.size() - 1;
    for (size_t i = my_slot_of(key, mask);; i = (i + 1) & mask)
        if (slots[i] < 0 || keyOf(items[(size_t)slots[i]]) == key)
            return i;
}

const void* my_face_key(const GkRayTracer::PolyIndex::Face& f) { return f.face; }

// The slot of node in the node table, or the empty slot where it goes.
size_t my_node_slot(const std::vector<GkRayTracer::PolyIndex::NodeSlot>& slots, const GkTreeNode* node)
{
    size_t const mask = slots.size() - 1;
    for (size_t i = my_slot_of(node, mask);; i = (i + 1) & mask)
        if (!slots[i].key || slots[i].key == node)
            return i;
}

// Entries a run holds at most: a run's box is tested in place of its
// entries' when the ray passes it by.
const uint32_t kRunLength = 4;

// The size of a node table from which on the grid asks for a voxel's node
// records along with its elements': about half a core's second-level cache.
const size_t kCompanionBytes = size_t(1) << 19;

} // namespace

void GkRayTracer::PolyIndex::NewRay()
{
    if (++stamp == 0) {
        // The stamps wrapped: every one is cleared once.
        for (Node& n : nodes)
            n.stamp = 0;
        for (Face& f : faces)
            f.stamp = 0;
        stamp = 1;
    }
}

long GkRayTracer::PolyIndex::FindNode(const GkTreeNode* node) const
{
    if (slots.empty() || !node)
        return -1;
    NodeSlot const& slot = slots[my_node_slot(slots, node)];
    return slot.key ? slot.index : -1;
}

long GkRayTracer::PolyIndex::Add(GkTree* tree, const GkContext& context)
{
    GkTA<GkTreeNode*> all(context);
    tree->GetAllTreeNodes(all);
    size_t const runsBefore = runs.size();
    if (2 * (nodes.size() + all.GetSize()) > slots.size()) {
        // At most half full: a larger table, the present nodes filed again.
        size_t size = 64;
        while (size < 2 * (nodes.size() + all.GetSize()))
            size *= 2;
        NodeSlot const empty = {nullptr, -1};
        slots.assign(size, empty);
        for (size_t i = 0; i < nodes.size(); ++i) {
            NodeSlot& slot = slots[my_node_slot(slots, nodes[i].node)];
            slot.key = nodes[i].node;
            slot.index = (long)i;
        }
    }
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        GkTreeNode* node = all[i];
        NodeSlot& slot = slots[my_node_slot(slots, node)];
        if (slot.key)
            continue;
        slot.key = node;
        slot.index = (long)nodes.size();
        Node n;
        n.node = node;
        n.up = -1;
        n.stamp = 0;
        n.upAfter = -1;
        for (int a = 0; a < 3; ++a) {
            n.first.lo[a] = HUGE_VALF;
            n.first.hi[a] = -HUGE_VALF;
        }
        n.first.first = n.first.end = 0;
        n.firstRun = n.endRun = (uint32_t)runs.size();
        n.kind = (node->m_lKind == 8 ? 1 : 0) | (node->m_eGeomType == 2 && node->m_lKind != GK_PATCH_NODE ? 2 : 0);
        if (n.kind & 1) {
            for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext) {
                if (runs.size() == n.firstRun || runs.back().end - runs.back().first == kRunLength) {
                    Run run;
                    for (int a = 0; a < 3; ++a) {
                        run.lo[a] = HUGE_VALF;
                        run.hi[a] = -HUGE_VALF;
                    }
                    run.first = run.end = (uint32_t)entries.size();
                    runs.push_back(run);
                }
                Entry entry;
                GkVector3d const lo = e->m_sBox.GetMin(), hi = e->m_sBox.GetMax();
                double const low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
                Run& run = runs.back();
                for (int a = 0; a < 3; ++a) {
                    // Both bounds on both sides, so that even a box turned
                    // inside out is held; a bound that is not a number opens
                    // the box on that axis: the face's exact test decides.
                    double const l = low[a], h = high[a];
                    int const open = l != l || h != h;
                    float const down = open ? -HUGE_VALF : my_float_down(l < h ? l : h);
                    float const up = open ? HUGE_VALF : my_float_up(l < h ? h : l);
                    entry.lo[a] = down;
                    entry.hi[a] = up;
                    run.lo[a] = down < run.lo[a] ? down : run.lo[a];
                    run.hi[a] = up > run.hi[a] ? up : run.hi[a];
                }
                entry.face = -1;
                entry.unused = 0;
                GkObject* object = e->m_pObject;
                if (object && object->IsKindOf(GK_TYPE_POLY_FACE)) {
                    GkPolyFace* face = static_cast<GkPolyFace*>(object);
                    if (2 * (faces.size() + 1) > faceSlots.size()) {
                        size_t size = faceSlots.empty() ? 64 : 2 * faceSlots.size();
                        faceSlots.assign(size, -1);
                        for (size_t f = 0; f < faces.size(); ++f)
                            faceSlots[my_probe(faceSlots, faces, faces[f].face, my_face_key)] = (long)f;
                    }
                    size_t const at = my_probe(faceSlots, faces, face, my_face_key);
                    if (faceSlots[at] < 0 && faces.size() >= (size_t)INT32_MAX) {
                        my_take_slim(*this, runsBefore);
                        return MY_FAIL(1006);
                    }
                    if (faceSlots[at] < 0) {
                        faceSlots[at] = (long)faces.size();
                        Face f = Face();
                        f.face = face;
                        f.radius = 0.0;
                        f.stamp = 0;
                        f.sphereReady = f.planeReady = f.hasPlane = 0;
                        f.test = 0;
                        f.block = -1;
                        f.pointRoom = 0.0;
                        faces.push_back(f);
                    }
                    entry.face = (int32_t)faceSlots[at];
                }
                entries.push_back(entry);
                runs.back().end = (uint32_t)entries.size();
            }
        }
        n.endRun = (uint32_t)runs.size();
        if (n.endRun - n.firstRun == 1)
            n.first = runs[n.firstRun];
        for (uint32_t r = n.firstRun; n.endRun - n.firstRun > 1 && r < n.endRun; ++r)
            for (int a = 0; a < 3; ++a) {
                n.first.lo[a] = runs[r].lo[a] < n.first.lo[a] ? runs[r].lo[a] : n.first.lo[a];
                n.first.hi[a] = runs[r].hi[a] > n.first.hi[a] ? runs[r].hi[a] : n.first.hi[a];
            }
        nodes.push_back(n);
    }
    my_take_slim(*this, runsBefore);
    // Up links: the parent in the table, passing parents with neither
    // entries to test nor a missing chain to fail on.
    std::vector<int32_t> parent(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        parent[i] = (int32_t)FindNode(nodes[i].node->m_pParent);
    for (size_t i = 0; i < nodes.size(); ++i) {
        int32_t p = parent[i];
        while (p >= 0 && (nodes[(size_t)p].kind & 1) && nodes[(size_t)p].firstRun == nodes[(size_t)p].endRun)
            p = parent[(size_t)p];
        nodes[i].up = p;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].upAfter = nodes[i].up >= 0 ? nodes[(size_t)nodes[i].up].up : -1;
    return 1000;
}

GkRayTracer::GkRayTracer(const GkContext& context, GkGrid* grid, double tolerance, double solveTolerance)
    : m_pContext(&context), m_dTolerance(tolerance), m_dSolveTolerance(solveTolerance), m_pGrid(grid),
      m_sSurfaces(context), m_sCaches(context), m_sPolyBreps(context), m_pSkipElement(nullptr), m_bFirstHit(0),
      m_sOwnElements(context), m_sOwnEnter(context), m_sOwnExit(context), m_dPolyMargin(0.0),
      m_pPoly(new PolyIndex)
{
    m_solver.m_uvDomain = GkExtent2d(GkVector2d(-1e20, -1e20), GkVector2d(1e20, 1e20));
    m_solver.m_pLineInterval = nullptr;
    m_solver.m_bRay = 1;
    m_solver.m_dBoxTolerance = tolerance;
    m_solver.m_dTolerance = solveTolerance;
}

GkRayTracer::~GkRayTracer()
{
    delete m_pGrid;
    for (unsigned long i = 0; i < m_sCaches.GetSize(); ++i)
        delete m_sCaches[i];
}

GkExtent3d GkRayTracer::GetBoundingBox() const
{
    return m_pGrid ? m_pGrid->GetBoundingBox() : GkExtent3d();
}

namespace {

// A plane or cylinder shared by the faces of a composite face.
int my_is_analytic_composite(const GkSurface* surface)
{
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    long const type = surface ? surface->GetType() : 0;
    return owner && owner->IsKindOf(GK_TYPE_FACE) && gktopo_IsCompositeFace(owner) && (type == 15011 || type == 15013)
               ? 1
               : 0;
}

} // namespace

long GkRayTracer::CreateRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps,
                                  GkTA<GkPolyBrep*> const& polyBreps, GkVector3d const& direction, int kind,
                                  GkRayTracer*& tracer, int hitsOnly)
{
    tracer = nullptr;
    GkExtent3d box;
    GkTA<GkSurface*> surfaces(context);
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        if (!breps[i])
            return MY_FAIL(1006);
        GkExtent3d one;
        long const status = breps[i]->CalculateBoundingBox(one, 0);
        if (status != 1000)
            return MY_FAIL(status);
        box.Union(one, box);
        GkTA<GkSurface*> own(context);
        breps[i]->GetSurfaces(own);
        surfaces.Append(own);
    }
    unsigned long polyFaces = 0;
    for (unsigned long i = 0; i < polyBreps.GetSize(); ++i) {
        if (!polyBreps[i])
            return MY_FAIL(1006);
        GkExtent3d one;
        long const status = polyBreps[i]->CalculateBoundingBox(one);
        if (status != 1000)
            return MY_FAIL(status);
        box.Union(one, box);
        GkTA<GkPolyFace*> faces(context);
        polyBreps[i]->GetPolyFaces(faces);
        polyFaces += faces.GetSize();
    }
    unsigned long const n = surfaces.GetSize() + polyFaces / 100;
    unsigned long per = n <= 99 ? 10 : (n <= 999 ? 20 : 40);
    unsigned long counts[3] = {per, per, per};
    if (!(box.GetMin().x <= box.GetMax().x))
        box = GkExtent3d(GkVector3d(0.0, 0.0, 0.0));
    double const S = box.GetSize().Length();
    box.ExpandAbsolute(S / 100.0);
    double const c = S / 200.0;
    GkGrid* grid = new (context) GkGrid(box, counts);
    if (!grid)
        return MY_FAIL(1006);
    if (!grid->IsValid()) {
        delete grid;
        return MY_FAIL(1001);
    }
    // The grid is the tracer's once the tracer is made, and the tracer the
    // caller's once this returns: an exception before either gives them back.
    GkRayTracer* made;
    try {
        made = new (context) GkRayTracer(context, grid, 1e-8, 1e-10);
    } catch (...) {
        delete grid;
        throw;
    }
    if (!made) {
        delete grid;
        return MY_FAIL(1006);
    }
    tracer = made;
    try {
        int const deferred = hitsOnly ? 1 : 0;
        if (deferred)
            made->SetPrepareOnlyReachedSurfaces(1);
        for (unsigned long i = 0; i < polyBreps.GetSize(); ++i) {
            long const status = made->AddPolyBrepToGrid(polyBreps[i], 100.0 * polyBreps[i]->GetTolerance());
            if (status != 1000)
                return MY_FAIL(status);
        }
        int const useDirection = direction.LengthSquared() > 1e-24;
        double const t2 = kind == 1 ? 30.0 : (kind == 2 ? 30.0 : 20.0);
        double const t3 = kind == 1 ? 0.0 : (kind == 2 ? 50.0 : 10.0);
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
            GkSurface* s = surfaces[i];
            if (!s)
                return MY_FAIL(1006);
            if (useDirection && s->IsParallelToVector(direction))
                continue;
            // The surface of a composite face waits as well where it is crossed
            // in closed form: its patches are then never made.
            if (deferred && (my_is_face_surface(s) || my_is_analytic_composite(s))) {
                long const status = made->my_add_surface_later(s, c, t2, t3);
                if (status != 1000)
                    return MY_FAIL(status);
                continue;
            }
            long status = my_ray_surface(context, s);
            if (status != 1000)
                return MY_FAIL(status);
            status = made->AddSurfaceToGrid(s, c, t2, t3, 0.0, 0.0, 0.001);
            if (status != 1000)
                return MY_FAIL(status);
        }
    } catch (...) {
        tracer = nullptr;
        delete made;
        throw;
    }
    return 1000;
}

// The surface a face's rays are traced on: for a naturally trimmed face a
// copy of its surface over the face's domain (the B-rep keeps it), with no
// face to trim it; the surface itself otherwise.
long GkRayTracer::my_ray_surface(GkContext const& context, GkSurface*& s)
{
    GkObject* owner = s->GetOwner();
    if (owner && owner->IsKindOf(GK_TYPE_FACE) && !gktopo_IsCompositeFace(owner)) {
        GkFace* face = static_cast<GkFace*>(owner);
        GkExtent2d uvBox;
        int natural = 0;
        long status = face->FindIfNaturallyTrimmed(uvBox, natural);
        if (status != 1000)
            return MY_FAIL(status);
        if (natural) {
            GkExtent2d const domain = s->GetNaturalUVDomain();
            GkBrep* brep = face->GetBrep();
            if (uvBox.ContainsPoint2d(domain.GetMin(), 1e-12) && uvBox.ContainsPoint2d(domain.GetMax(), 1e-12)) {
                GkSurface* copy = nullptr;
                status = s->Copy(context, copy);
                if (status != 1000 || !copy)
                    return MY_FAIL(status != 1000 ? status : 1006);
                if (brep)
                    brep->AddDeletedSurface(copy);
                s = copy;
            } else if (s->IsKindOf(15002)) {
                GkSurface* copy = nullptr;
                status = s->Copy(context, copy);
                if (status != 1000 || !copy)
                    return MY_FAIL(status != 1000 ? status : 1006);
                GkObjDelete guard(copy);
                status = copy->TrimWithDomain(uvBox);
                if (status != 1000)
                    return MY_FAIL(status);
                GkSurface* used = nullptr;
                status = copy->CopyAndAddAnalytics(context, used);
                if (status != 1000 || !used)
                    return MY_FAIL(status != 1000 ? status : 1006);
                if (brep)
                    brep->AddDeletedSurface(used);
                s = used;
            }
        }
    }
    return 1000;
}

namespace {

// The in-or-out answer a plane face's point classification gives at a point
// well clear of its boundary, from its trims alone. Each trim must be a
// B-spline of degree 1 or 2 with positive weights, flat in uv and clamped
// (its ends its first and last control points): each span of it then lies
// in the hull of its active control points (a segment or a triangle), the
// loop's curve and its control polygon differ by closed paths each within
// one hull, and a point outside every hull winds around the control polygons
// exactly as around the loops. Farther than a margin from every hull (a
// hundred times the largest of the face's, edges' and vertices' tolerances
// and the classification's own uv tolerance, plus rounding) the point is
// neither on an edge nor on a vertex: winding once it is on the face, not at
// all it is off it. Anything else is left to the classification.
class MyPlaneTrims {
public:
    // 1 with inside set when the trims settle uv.
    int Decide(const GkFace& face, const GkVector2d& uv, int& inside)
    {
        if (m_iState == 0)
            m_iState = my_build(face) ? 1 : -1;
        if (m_iState != 1)
            return 0;
        if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || !m_sDomain.ContainsPoint2d(uv, -m_dMargin))
            return 0;
        double const margin2 = m_dMargin * m_dMargin;
        for (const Hull& hull : m_vHulls) {
            // Outside the hull's box grown by the margin, far from the hull.
            if (uv.x < hull.low.x - m_dMargin || uv.x > hull.high.x + m_dMargin || uv.y < hull.low.y - m_dMargin ||
                uv.y > hull.high.y + m_dMargin)
                continue;
            if (!(my_distance2(hull, uv) > margin2))
                return 0;
        }
        int winding = 0;
        for (const Leg& leg : m_vLegs) {
            if (leg.a.y <= uv.y) {
                if (leg.b.y > uv.y && my_side(leg.a, leg.b, uv) > 0.0)
                    ++winding;
            } else if (leg.b.y <= uv.y && my_side(leg.a, leg.b, uv) < 0.0)
                --winding;
        }
        if (winding != 0 && winding != 1)
            return 0;
        inside = winding;
        return 1;
    }

private:
    struct Leg {
        GkVector2d a, b;
    };
    struct Hull {
        GkVector2d p[3];
        int n;
        GkVector2d low, high; // the hull's box
    };

    static double my_side(const GkVector2d& a, const GkVector2d& b, const GkVector2d& q)
    {
        return (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
    }

    static double my_segment_distance2(const GkVector2d& a, const GkVector2d& b, const GkVector2d& q)
    {
        double const dx = b.x - a.x, dy = b.y - a.y;
        double const length2 = dx * dx + dy * dy;
        double f = length2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2 : 0.0;
        f = my_clamp(f, 0.0, 1.0);
        double const ex = a.x + f * dx - q.x, ey = a.y + f * dy - q.y;
        return ex * ex + ey * ey;
    }

    static double my_distance2(const Hull& hull, const GkVector2d& q)
    {
        if (hull.n == 2)
            return my_segment_distance2(hull.p[0], hull.p[1], q);
        double const s0 = my_side(hull.p[0], hull.p[1], q), s1 = my_side(hull.p[1], hull.p[2], q),
                     s2 = my_side(hull.p[2], hull.p[0], q);
        if ((s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0) || (s0 <= 0.0 && s1 <= 0.0 && s2 <= 0.0))
            return 0.0;
        return std::fmin(my_segment_distance2(hull.p[0], hull.p[1], q),
                         std::fmin(my_segment_distance2(hull.p[1], hull.p[2], q),
                                   my_segment_distance2(hull.p[2], hull.p[0], q)));
    }

    int my_build(const GkFace& face)
    {
        const GkSurface* surface = face.GetSurface();
        const GkContext* context = face.GetContext();
        if (!surface || !context || surface->GetType() != 15011)
            return 0;
        const GkPlane& plane = static_cast<const GkPlane&>(*surface);
        GkVector2d const scale = plane.GetUVScale();
        GkVector3d const X = plane.GetPosition()->GetXAxis(), Y = plane.GetPosition()->GetYAxis();
        if (!(scale.x > 0.0) || !(scale.y > 0.0) || !std::isfinite(scale.x) || !std::isfinite(scale.y) ||
            !(std::fabs(X.Dot(X) - 1.0) <= 1e-12) || !(std::fabs(Y.Dot(Y) - 1.0) <= 1e-12) ||
            !(std::fabs(X.Dot(Y)) <= 1e-12))
            return 0;
        m_sDomain = face.GetUVDomain();
        double tolerance = face.GetTolerance();
        double largest = my_largest_abs(m_sDomain.GetMin()) + my_largest_abs(m_sDomain.GetMax());
        GkTA<GkLoopuse*> loopuses(*context);
        face.GetUpwardLoopuses(loopuses);
        if (loopuses.GetSize() == 0)
            return 0;
        std::vector<GkVector2d> points;
        std::vector<size_t> loopStarts;
        points.reserve(32);
        m_vHulls.reserve(32);
        loopStarts.reserve(loopuses.GetSize() + 1);
        // The widest gap between one trim's end and the next one's start.
        double widestGap = 0.0;
        for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
            const GkLoopuse* loopuse = loopuses[i];
            if (!loopuse)
                return 0;
            GkOrTy const sense = loopuse->GetOrientation();
            if (sense != 1 && sense != 2)
                return 0;
            GkTA<GkEdgeuse*> edgeuses(*context);
            loopuse->GetEdgeuses(edgeuses);
            if (edgeuses.GetSize() == 0)
                return 0;
            loopStarts.push_back(points.size());
            for (unsigned long j = 0; j < edgeuses.GetSize(); ++j) {
                const GkEdgeuse* use = edgeuses[j];
                const GkEdge* edge = use ? use->GetEdge() : nullptr;
                const GkBSplineCurve* trim = use ? use->GetUVTrimCurve() : nullptr;
                if (!edge || !trim)
                    return 0;
                const GkVertexuse* vertexuse = use->GetVertexuse();
                const GkVertex* vertex = vertexuse ? vertexuse->GetVertex() : nullptr;
                if (!vertex)
                    return 0;
                double const edgeTolerance = edge->GetTolerance(), vertexTolerance = vertex->GetTolerance();
                if (!(edgeTolerance <= tolerance))
                    tolerance = edgeTolerance;
                if (!(vertexTolerance <= tolerance))
                    tolerance = vertexTolerance;
                GkOrTy const along = use->GetOrientation();
                unsigned long const degree = trim->GetDegree(), count = trim->GetNumberControlPoints();
                if ((along != 1 && along != 2) || (degree != 1 && degree != 2) || count < degree + 1)
                    return 0;
                size_t const start = points.size();
                for (unsigned long k = 0; k < count; ++k) {
                    GkVector3d q;
                    double weight = 1.0;
                    if (trim->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k, q, weight) != 1000 ||
                        !(weight > 0.0) || !std::isfinite(weight) || !my_finite(q) || q.z != 0.0)
                        return 0;
                    points.emplace_back(q.x, q.y);
                    double const size = std::fabs(q.x) > std::fabs(q.y) ? std::fabs(q.x) : std::fabs(q.y);
                    if (size > largest)
                        largest = size;
                }
                GkExtent1d const interval = trim->GetNaturalInterval();
                GkVector3d ends[2];
                if (trim->EvaluatePoint(interval.GetMin(), ends[0]) != 1000 ||
                    trim->EvaluatePoint(interval.GetMax(), ends[1]) != 1000)
                    return 0;
                double const room = 1e-12 * (1.0 + largest);
                const GkVector2d& p0 = points[start];
                const GkVector2d& p1 = points.back();
                if (!(std::fabs(ends[0].x - p0.x) <= room) || !(std::fabs(ends[0].y - p0.y) <= room) ||
                    !(std::fabs(ends[1].x - p1.x) <= room) || !(std::fabs(ends[1].y - p1.y) <= room))
                    return 0;
                for (unsigned long k = 0; k + degree < count; ++k) {
                    Hull hull;
                    hull.n = (int)degree + 1;
                    hull.low = hull.high = points[start + k];
                    for (int m = 0; m < hull.n; ++m) {
                        GkVector2d const& q = points[start + k + (unsigned long)m];
                        hull.p[m] = q;
                        hull.low = GkVector2d(q.x < hull.low.x ? q.x : hull.low.x, q.y < hull.low.y ? q.y : hull.low.y);
                        hull.high =
                            GkVector2d(q.x > hull.high.x ? q.x : hull.high.x, q.y > hull.high.y ? q.y : hull.high.y);
                    }
                    m_vHulls.push_back(hull);
                }
                if (along == 2)
                    std::reverse(points.begin() + (long)start, points.end());
                if (j > 0) {
                    double const gap = (points[start] - points[start - 1]).Length();
                    if (!(gap <= widestGap))
                        widestGap = gap;
                }
            }
            // The last trim's end against the first one's start.
            double const gap = (points.back() - points[loopStarts.back()]).Length();
            if (!(gap <= widestGap))
                widestGap = gap;
        }
        m_dMargin = 100.0 * std::fmax(1e-6, tolerance / std::fmin(scale.x, scale.y)) + 1e-9 * (1.0 + largest);
        if (!std::isfinite(m_dMargin))
            return 0;
        loopStarts.push_back(points.size());
        // The loops' control polygons, closed across the trims' meeting
        // points; an outer loop must run counter-clockwise, a hole clockwise.
        m_vLegs.reserve(points.size());
        for (size_t i = 0; i + 1 < loopStarts.size(); ++i) {
            double area = 0.0;
            for (size_t k = loopStarts[i]; k < loopStarts[i + 1]; ++k) {
                size_t const next = k + 1 < loopStarts[i + 1] ? k + 1 : loopStarts[i];
                Leg const leg = {points[k], points[next]};
                double const gap = (leg.b - leg.a).Length();
                if (gap == 0.0)
                    continue;
                m_vLegs.push_back(leg);
                area += leg.a.x * leg.b.y - leg.b.x * leg.a.y;
            }
            GkOrTy const sense = loopuses[(unsigned long)i]->GetOrientation();
            if (sense == 1 ? !(area > 0.0) : !(area < 0.0))
                return 0;
        }
        // The trims must meet: a gap between one's end and the next one's
        // start closes the polygon only when it is far below the margin.
        return widestGap <= 1e-3 * m_dMargin ? 1 : 0;
    }

    int m_iState = 0; // 0 not yet built, 1 usable, -1 the classification decides
    GkExtent2d m_sDomain;
    double m_dMargin = 0.0;
    std::vector<Leg> m_vLegs;
    std::vector<Hull> m_vHulls;
};

// The trim curves a face's point classification reads, made under the
// B-rep's editing switch as the trimmed cache makes them; made = 0 in the
// middle of a merge or cut, whose trims are in flux: every point is then on
// the face, as the trimmed cache has it.
long my_prepare_trims(const GkFace& face, int& made)
{
    made = 0;
    GkBrep* brep = face.GetBrep();
    if (brep && brep->GetEditInProgress())
        return 1000;
    int const saved = brep ? brep->GetEditInProgress() : 0;
    if (brep)
        brep->SetEditInProgress(1);
    double averageDeviation = 0.0, maxDeviation = 0.0, averageOffset = 0.0, maxOffset = 0.0, averageGap = 0.0,
           maxGap = 0.0;
    long const status = const_cast<GkFace&>(face).CreateTrimCurves(1, nullptr, nullptr, averageDeviation, maxDeviation,
                                                                   averageOffset, maxOffset, averageGap, maxGap);
    if (brep)
        brep->SetEditInProgress(saved);
    if (status != 1000)
        return status; // reported by the caller
    made = 1;
    return 1000;
}

// A face's cache for rays that ask only whether they hit: the patches of the
// face's surface as the trimmed cache has them before its trims go in, a
// crossing kept where the face's own point classification puts it on the
// face. Implanting the trims and classifying every leaf costs far more than
// classifying the few crossings such rays find, and the patches a ray is
// solved on are the same: the trims only split leaves below them.
class MyHitFaceCache : public GkTrimSrfCache {
public:
    using GkTrimSrfCache::GkTrimSrfCache;

    long BuildTree() override
    {
        if (!m_pTree) {
            long const status = GkSurfaceCache::BuildTree();
            if (status != 1000)
                return MY_FAIL(status);
        }
        if (!m_pTree)
            return MY_FAIL(1006);
        return PrepareTrims();
    }

    // What the face's point classification reads, without the patches: a
    // face crossed in closed form has no use for them.
    long PrepareTrims()
    {
        const GkFace* face = GetFace();
        if (!face)
            return MY_FAIL(1006);
        if (m_bTrimmed)
            return 1000;
        int made = 0;
        long const status = my_prepare_trims(*face, made);
        if (status != 1000)
            return MY_FAIL(status);
        if (made)
            TakeTrims();
        return 1000;
    }

    // The face's trims were made by my_prepare_trims: points are classified.
    void TakeTrims()
    {
        m_bProcessBoundaryCurves = 0;
        m_bStale = 0;
        m_bTrimmed = 1;
    }

    long PointTest(const GkVector2d& uv, int& inside) override
    {
        inside = 1;
        if (!m_bTrimmed)
            return 1000;
        inside = 0;
        const GkFace* face = GetFace();
        if (!face)
            return MY_FAIL(1006);
        if (m_sPlaneTrims.Decide(*face, uv, inside))
            return 1000;
        return ClassifyPoint(uv, inside);
    }

    // The face's own point classification of uv, the trims made.
    long ClassifyPoint(const GkVector2d& uv, int& inside)
    {
        inside = 0;
        const GkFace* face = GetFace();
        if (!face)
            return MY_FAIL(1006);
        GkPointClass result;
        long status = 1000;
        {
            // The face's trim search reads this cache, which has no trims
            // implanted: it meets the loops' trims themselves, instead of
            // having the manager build a cache of the face for it.
            GkLentTrimCache lent(this, &m_sPlaces);
            status = face->PointClassify(uv, 1, 1, result);
        }
        if (status != 1000)
            return MY_FAIL(status);
        GkPointClassType const found = result.GetPointClass();
        inside = found == GK_POINT_ON_FACE || found == GK_POINT_ON_EDGE || found == GK_POINT_ON_VERTEX ? 1 : 0;
        return 1000;
    }

private:
    int m_bTrimmed = 0; // the trim curves are made: points are classified
    GkVertexPlaces m_sPlaces; // where the loops' vertices lie, between tests
    MyPlaneTrims m_sPlaneTrims; // the answers clear of a plane face's boundary
};

} // namespace

// The cache a surface's rays are traced through, registered with the
// tracer, and the box its element is filed with. The rays of a caller that
// asks only whether they hit classify their crossings on the face.
long GkRayTracer::my_make_cache(GkSurface* surface, double t1, double t2, double t3, double t4, double t5,
                                double t6, GkSurfaceCache*& made, GkExtent3d& box)
{
    made = nullptr;
    GkObject* owner = surface->GetOwner();
    GkFace* face = owner && owner->IsKindOf(GK_TYPE_FACE) ? static_cast<GkFace*>(owner) : nullptr;
    double const angle = t2 * 3.141592653589793 / 180.0;
    GkSurfaceCache* cache = nullptr;
    long status = 1000;
    if (face) {
        if (m_bReachedOnly)
            cache = new (*m_pContext) MyHitFaceCache(face, t1, angle, t3, t4, t5, t6);
        else
            cache = new (*m_pContext) GkTrimSrfCache(face, t1, angle, t3, t4, t5, t6);
        if (!cache)
            return MY_FAIL(1006);
        status = face->CalculateBoundingBox(box);
    } else {
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        cache = new (*m_pContext) GkSurfaceCache(*surface, domain, t1, angle, t3, t4, t5, t6);
        if (!cache)
            return MY_FAIL(1006);
        status = surface->CalculateBoundingBox(domain, &box, nullptr, nullptr);
    }
    if (status != 1000) {
        delete cache;
        return MY_FAIL(status);
    }
    cache->m_bProcessBoundaryCurves = 0;
    m_sSurfaces.Add(surface);
    m_sCaches.Add(cache);
    made = cache;
    return 1000;
}

long GkRayTracer::AddSurfaceToGrid(GkSurface* surface, double t1, double t2, double t3, double t4, double t5,
                                   double t6)
{
    if (!surface || !m_pGrid)
        return MY_FAIL(1006);
    GkSurfaceCache* cache = nullptr;
    GkExtent3d box;
    long status = my_make_cache(surface, t1, t2, t3, t4, t5, t6, cache, box);
    if (status != 1000)
        return MY_FAIL(status);
    GkSurfaceHierarchyElement* element = new (*m_pContext) GkSurfaceHierarchyElement(surface, cache, m_dTolerance);
    if (!element)
        return MY_FAIL(1006);
    status = m_pGrid->AddHierarchyElement(element, box);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

namespace {

// The kind of the tree node that stands in the grid for a whole face crossed
// in closed form: no cache's node has it.
long const kMyAnalyticNode = 0x616e61;

// Whether a surface is crossed in closed form by a tracer for hits alone:
// exactly a plane or a cylinder (their nets are the exact bilinear patch and
// the exact quadratic arcs swept along the axis).
int my_is_analytic_type(const GkSurface* surface)
{
    long const type = surface ? surface->GetType() : 0;
    return type == 15011 || type == 15013 ? 1 : 0;
}

} // namespace

// A face's surface filed by the face's box, its cache made (and its surface
// for rays chosen) only when a ray first reaches it. For a tracer that asks
// only whether rays hit, a face on a plane or a cylinder is then filed as one
// element, crossed in closed form: the patches a ray would be solved on
// cover the surface's domain exactly, their crossings lie within the solve's
// distance of the exact ones, and the face decides on the same uv.
class GkDeferredRaySurface : public GkSurfaceHierarchyElement {
public:
    GkDeferredRaySurface(GkRayTracer* tracer, GkSurface* surface, double t1, double t2, double t3, double tolerance)
        : GkSurfaceHierarchyElement(surface, nullptr, tolerance), m_pTracer(tracer), m_dT1(t1), m_dT2(t2), m_dT3(t3)
    {
        m_sNode.m_lKind = kMyAnalyticNode;
        m_sNode.m_pObject = this;
    }

    long ExpandHierarchy(GkGrid* grid) override
    {
        if (!m_bPrepared) {
            GkSurface* surface = m_pSurface;
            GkSurfaceCache* cache = nullptr;
            long status = GkRayTracer::my_ray_surface(*m_pTracer->m_pContext, surface);
            if (status == 1000 && m_pTracer->m_bReachedOnly && my_is_analytic_type(surface) &&
                my_take_analytic(*surface)) {
                // The face's cache is made only when a crossing must be
                // classified by the face: most are settled by its trims.
                GkObject* owner = surface->GetOwner();
                m_pFace = owner && owner->IsKindOf(GK_TYPE_FACE) ? static_cast<GkFace*>(owner) : nullptr;
            } else if (status == 1000) {
                m_iAnalytic = 0;
                GkExtent3d box;
                status = m_pTracer->my_make_cache(surface, m_dT1, m_dT2, m_dT3, 0.0, 0.0, 0.001, cache, box);
            }
            if (status != 1000) {
                m_bExpanded = 1;
                if (m_pTracer->m_lPreparationStatus == 1000)
                    m_pTracer->m_lPreparationStatus = status;
                return MY_FAIL(status);
            }
            m_pSurface = surface;
            m_pCache = cache;
            m_bPrepared = 1;
        }
        if (!m_iAnalytic)
            return GkSurfaceHierarchyElement::ExpandHierarchy(grid);
        m_bExpanded = 1;
        if (!grid)
            return MY_FAIL(1006);
        // The box the face was filed with holds its surface over the domain
        // the patches cover, grown as theirs are.
        long const status = grid->AddElement(&m_sNode, m_sElement.m_sBox);
        if (status != 1000)
            return MY_FAIL(status);
        return 1000;
    }

    // The nearest crossing of the ray with the face nearer than best, as
    // GkLSI3GlobalSolver::LocalSolve gives it for a patch (the solve's
    // tolerance, 1e-10 or derived below it).
    long CrossAnalytic(const GkVector3d& P, const GkVector3d& V, double best, int& found, GkSolution& solution);

private:
    long my_make_analytic_cache(MyHitFaceCache*& made);
    int my_take_analytic(const GkSurface& surface);
    int my_on_face(const GkVector2d& uv);
    void my_found(double t, const GkVector2d& uv, double distance, const GkVector3d& point, const GkVector3d& normal,
                  GkSolution& solution);

    GkRayTracer* m_pTracer;
    double m_dT1, m_dT2, m_dT3;
    int m_bPrepared = 0;
    int m_bTrimsAsked = 0;
    // A face crossed in closed form: its trims made (0 while they are in
    // flux), their answers clear of them, and its cache (m_pCache) made at
    // the first crossing they leave to the face.
    GkFace* m_pFace = nullptr;
    int m_bTrimsMade = 0;
    MyPlaneTrims m_sPlaneTrims;
    // The element filed for a face crossed in closed form, and the surface's
    // data: 1 a plane (origin, X and Y axes, the unit normal of the partials'
    // cross product; the uv scale), 2 a cylinder (the axis' origin; the unit
    // direction of the net's first ruling from the axis, the unit direction
    // the net turns toward from it, the axis; the radius; the net's circle
    // knots, whose spans turn by equal angles, and the heights of the
    // domain's two ends of the ruling); -1 a face whose trims could not be
    // made, which hides nothing.
    GkTreeNode m_sNode;
    int m_iAnalytic = 0;
    GkExtent2d m_sDomain;
    GkVector3d m_vOrigin, m_vAxes[3];
    GkVector2d m_vScale;
    double m_dRadius = 0.0;
    int m_bCircleInU = 0;
    enum { kMaxSpans = 16 };
    double m_dKnots[kMaxSpans + 1] = {};
    int m_iSpans = 0;
    double m_dTurn = 0.0; // per span, radians
    double m_dHeights[2] = {0.0, 0.0};
};

// The face's cache, its trims made: only its point test is of use.
long GkDeferredRaySurface::my_make_analytic_cache(MyHitFaceCache*& made)
{
    made = nullptr;
    double const angle = m_dT2 * 3.141592653589793 / 180.0;
    MyHitFaceCache* cache = new (*m_pTracer->m_pContext) MyHitFaceCache(m_pFace, m_dT1, angle, m_dT3, 0.0, 0.0, 0.001);
    if (!cache)
        return MY_FAIL(1006);
    cache->m_bProcessBoundaryCurves = 0;
    cache->TakeTrims();
    m_pTracer->m_sSurfaces.Add(m_pSurface);
    m_pTracer->m_sCaches.Add(cache);
    made = cache;
    return 1000;
}

// The surface's data, checked against its net: 1 when the net is what the
// closed forms assume.
int GkDeferredRaySurface::my_take_analytic(const GkSurface& surface)
{
    m_iAnalytic = 0;
    m_sDomain = surface.GetNaturalUVDomain();
    GkVector2d const low = m_sDomain.GetMin(), high = m_sDomain.GetMax();
    if (!(low.x < high.x) || !(low.y < high.y) || !std::isfinite(low.x) || !std::isfinite(low.y) ||
        !std::isfinite(high.x) || !std::isfinite(high.y))
        return 0;
    if (surface.GetType() == 15011) {
        const GkPlane& plane = static_cast<const GkPlane&>(surface);
        const GkAxis2Placement* frame = plane.GetPosition();
        m_vOrigin = frame->GetOrigin();
        m_vAxes[0] = frame->GetXAxis();
        m_vAxes[1] = frame->GetYAxis();
        m_vScale = plane.GetUVScale();
        GkVector3d normal = (m_vScale.x * m_vAxes[0]) * (m_vScale.y * m_vAxes[1]);
        if (!(normal.LengthSquared() > 1e-24) || normal.Unitize() != 1000 || !my_finite(normal) ||
            !my_finite(m_vOrigin))
            return 0;
        m_vAxes[2] = normal;
        m_iAnalytic = 1;
        return 1;
    }
    if (surface.GetType() != 15013)
        return 0;
    const GkCylinder& cylinder = static_cast<const GkCylinder&>(surface);
    const GkAxis2Placement* frame = cylinder.GetPosition();
    GkVector3d const C = frame->GetOrigin();
    GkVector3d Z = frame->GetZAxis();
    double const R = cylinder.GetRadius();
    if (Z.Unitize() != 1000 || !(R > 0.0) || !std::isfinite(R) || !my_finite(C))
        return 0;
    m_bCircleInU = cylinder.GetSwapUV() ? 0 : 1;
    GkSurfParamType const around = m_bCircleInU ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    if (cylinder.GetDegree(around) != 2)
        return 0;
    double knotBuffer[kMaxSpans + 1];
    GkTA<double> knots(kMaxSpans + 1, knotBuffer, 0);
    unsigned long countBuffer[kMaxSpans + 1];
    GkTA<unsigned long> counts(kMaxSpans + 1, countBuffer, 0);
    if (cylinder.GetKnots(around, knots, &counts) != 1000 || knots.GetSize() < 2 ||
        knots.GetSize() > kMaxSpans + 1)
        return 0;
    int const n = (int)knots.GetSize() - 1;
    double const c0 = m_bCircleInU ? low.x : low.y, c1 = m_bCircleInU ? high.x : high.y;
    double const r0 = m_bCircleInU ? low.y : low.x, r1 = m_bCircleInU ? high.y : high.x;
    if (knots[0] != c0 || knots[(unsigned long)n] != c1)
        return 0;
    for (int i = 0; i <= n; ++i)
        m_dKnots[i] = knots[(unsigned long)i];
    auto at = [&](double c, double r) { return m_bCircleInU ? GkVector2d(c, r) : GkVector2d(r, c); };
    double const room = 1e-9 * (1.0 + R + my_largest_abs(C));
    // The first ruling's foot and direction.
    GkVector3d p;
    if (surface.EvaluatePoint(at(c0, r0), p) != 1000)
        return 0;
    GkVector3d rel = p - C;
    m_dHeights[0] = rel.Dot(Z);
    GkVector3d E0 = rel - m_dHeights[0] * Z;
    if (!(std::fabs(E0.Length() - R) <= room) || E0.Unitize() != 1000)
        return 0;
    GkVector3d E1 = Z * E0;
    if (E1.Unitize() != 1000)
        return 0;
    auto angleAt = [&](double c, double r, double& angle, double& height) {
        GkVector3d q;
        if (surface.EvaluatePoint(at(c, r), q) != 1000)
            return 0;
        GkVector3d const w = q - C;
        height = w.Dot(Z);
        GkVector3d const radial = w - height * Z;
        if (!(std::fabs(radial.Length() - R) <= room))
            return 0;
        angle = std::atan2(radial.Dot(E1), radial.Dot(E0));
        return 1;
    };
    double angle = 0.0, height = 0.0;
    // The way the net turns, from its first span's middle.
    if (!angleAt(0.5 * (m_dKnots[0] + m_dKnots[1]), r0, angle, height) || angle == 0.0)
        return 0;
    if (angle < 0.0)
        E1 = -1.0 * E1;
    double const pi = 3.141592653589793;
    // Each knot and span middle where equal turns put them; the last knot
    // of a whole turn lies at the first (its angle is taken as a whole turn).
    double turn = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (!angleAt(m_dKnots[i], r0, angle, height))
            return 0;
        if (angle < 0.0)
            angle += 2.0 * pi;
        if (i == n && angle < 1e-6)
            angle = 2.0 * pi;
        if (i == 1)
            turn = angle;
        if (!(turn > 1e-3) || !(turn * n <= 2.0 * pi + 1e-9) || !(std::fabs(angle - i * turn) <= 1e-9))
            return 0;
        if (!angleAt(0.5 * (m_dKnots[i - 1] + m_dKnots[i]), r0, angle, height))
            return 0;
        if (angle < 0.0)
            angle += 2.0 * pi;
        if (!(std::fabs(angle - (i - 0.5) * turn) <= 1e-9))
            return 0;
    }
    // Within a span, the tangent of half the angle from its middle grows
    // linearly with the parameter: checked a quarter along the first.
    if (!angleAt(0.75 * m_dKnots[0] + 0.25 * m_dKnots[1], r0, angle, height))
        return 0;
    if (!(std::fabs(angle - (0.5 * turn + 2.0 * std::atan(-0.5 * std::tan(0.25 * turn)))) <= 1e-9))
        return 0;
    // The ruling parameter maps linearly onto the height.
    double middle = 0.0;
    if (!angleAt(c0, r1, angle, m_dHeights[1]) || !(std::fabs(angle) <= 1e-9) ||
        !angleAt(c0, 0.5 * (r0 + r1), angle, middle) ||
        !(std::fabs(middle - 0.5 * (m_dHeights[0] + m_dHeights[1])) <= room) ||
        !(std::fabs(m_dHeights[1] - m_dHeights[0]) > 1e3 * room))
        return 0;
    m_vOrigin = C;
    m_vAxes[0] = E0;
    m_vAxes[1] = E1;
    m_vAxes[2] = Z;
    m_dRadius = R;
    m_iSpans = n;
    m_dTurn = turn;
    m_iAnalytic = 2;
    return 1;
}

// The face's own answer, or on the surface when it has no face; a test that
// fails counts the point as on it, as the solver has it.
int GkDeferredRaySurface::my_on_face(const GkVector2d& uv)
{
    if (m_iAnalytic < 0)
        return 0;
    if (!m_pFace)
        return 1;
    // The face's trims are made for its first crossing, once: a face whose
    // trims cannot be made hides nothing, as one whose patch tree fails.
    if (!m_bTrimsAsked) {
        m_bTrimsAsked = 1;
        int made = 0;
        long const status = my_prepare_trims(*m_pFace, made);
        if (status != 1000) {
            // Reported as the preparing cache reported it, and as this
            // face's failure.
            MY_FAIL(status);
            m_iAnalytic = -1;
            MY_FAIL(status);
            return 0;
        }
        m_bTrimsMade = made;
    }
    if (!m_bTrimsMade)
        return 1;
    int valid = 0;
    if (m_sPlaneTrims.Decide(*m_pFace, uv, valid))
        return valid;
    if (!m_pCache) {
        MyHitFaceCache* made = nullptr;
        if (my_make_analytic_cache(made) != 1000) {
            MY_FAIL(1001);
            return 1;
        }
        m_pCache = made;
    }
    valid = 1;
    if (static_cast<MyHitFaceCache*>(m_pCache)->ClassifyPoint(uv, valid) != 1000) {
        MY_FAIL(1001);
        return 1;
    }
    return valid;
}

void GkDeferredRaySurface::my_found(double t, const GkVector2d& uv, double distance, const GkVector3d& point,
                                    const GkVector3d& normal, GkSolution& solution)
{
    my_put_crossing(solution, t, uv, distance, point, normal, m_pSurface, &m_sNode);
}

long GkDeferredRaySurface::CrossAnalytic(const GkVector3d& P, const GkVector3d& V, double best, int& found,
                                         GkSolution& solution)
{
    found = 0;
    if (m_iAnalytic < 0)
        return 1000;
    if (!m_pSurface)
        return MY_FAIL(1006);
    double const solveTolerance = m_pTracer->m_dSolveTolerance;
    if (m_iAnalytic == 1) {
        const GkVector3d& N = m_vAxes[2];
        double const across = V.Dot(N);
        // A ray along the plane meets it nowhere or everywhere: grazing,
        // which the patches' solve does not take either.
        if (!(std::fabs(across) > 1e-12))
            return 1000;
        double t = (m_vOrigin - P).Dot(N) / across;
        if (!(t > -1e-12) || !(t < best))
            return 1000;
        GkVector3d point = P + t * V;
        double const tol = solveTolerance > 1e-13 ? solveTolerance : 1e-10 * (my_largest_abs(point) + 1.0);
        GkVector3d const w = point - m_vOrigin;
        GkVector2d uv(w.Dot(m_vAxes[0]) / m_vScale.x, w.Dot(m_vAxes[1]) / m_vScale.y);
        double distance = 0.0;
        if (!m_sDomain.ContainsPoint2d(uv, 0.0)) {
            // Off the domain the solve takes the nearest point of its side
            // when the ray passes within its distance.
            uv = m_sDomain.ClampPoint2d(uv);
            GkVector3d const side =
                m_vOrigin + (uv.x * m_vScale.x) * m_vAxes[0] + (uv.y * m_vScale.y) * m_vAxes[1];
            t = (side - P).Dot(V) / V.Dot(V);
            distance = (side - (P + t * V)).Length();
            if (!(distance < tol) || !(t > -1e-12) || !(t < best))
                return 1000;
            point = side;
        }
        if (!my_on_face(uv))
            return 1000;
        my_found(t, uv, distance, point, N, solution);
        found = 1;
        return 1000;
    }
    if (m_iAnalytic != 2)
        return MY_FAIL(1006);
    // The roots of |(P + t V - C) across the axis| = R.
    const GkVector3d& Z = m_vAxes[2];
    GkVector3d const w = P - m_vOrigin;
    GkVector3d const wp = w - w.Dot(Z) * Z;
    GkVector3d const vp = V - V.Dot(Z) * Z;
    double const a = vp.Dot(vp);
    // A ray along the axis runs in the wall or misses it: grazing.
    if (!(a > 1e-24))
        return 1000;
    double const b = wp.Dot(vp);
    double const c = wp.Dot(wp) - m_dRadius * m_dRadius;
    double const disc = b * b - a * c;
    if (!(disc >= 0.0))
        return 1000;
    double const s = std::sqrt(disc);
    double const q = b > 0.0 ? -(b + s) : -(b - s);
    double roots[2];
    int count = 0;
    if (q != 0.0) {
        roots[0] = q / a;
        roots[1] = c / q;
        count = 2;
    } else {
        roots[0] = 0.0;
        count = 1;
    }
    if (count == 2 && roots[1] < roots[0])
        std::swap(roots[0], roots[1]);
    double const pi = 3.141592653589793;
    GkVector2d const low = m_sDomain.GetMin(), high = m_sDomain.GetMax();
    double const r0 = m_bCircleInU ? low.y : low.x, r1 = m_bCircleInU ? high.y : high.x;
    GkExtent1d const I(0.0, 1e10);
    for (int k = 0; k < count; ++k) {
        double const t = roots[k];
        if (!(t > -1e-9))
            continue;
        if (!(t < best + 1e-9))
            break;
        GkVector3d const X = P + t * V;
        double const tol = solveTolerance > 1e-13 ? solveTolerance : 1e-10 * (my_largest_abs(X) + 1.0);
        GkVector3d const rel = X - m_vOrigin;
        double const h = rel.Dot(Z);
        // Beyond the domain's ends by more than the room the solve would
        // take, the crossing is not the face's.
        double const room = 1e-6 * (1.0 + m_dRadius + my_largest_abs(X));
        double const hLow = std::fmin(m_dHeights[0], m_dHeights[1]), hHigh = std::fmax(m_dHeights[0], m_dHeights[1]);
        if (h < hLow - room || h > hHigh + room)
            continue;
        double r = r0 + (h - m_dHeights[0]) / (m_dHeights[1] - m_dHeights[0]) * (r1 - r0);
        r = my_clamp(r, r0, r1);
        double angle = std::atan2(rel.Dot(m_vAxes[1]), rel.Dot(m_vAxes[0]));
        if (angle < 0.0)
            angle += 2.0 * pi;
        double const sweep = m_iSpans * m_dTurn;
        if (angle > sweep) {
            // Between the ends of a part of a turn: the nearer end, if near.
            double const past = angle - sweep, before = 2.0 * pi - angle;
            if (std::fmin(past, before) * m_dRadius > room)
                continue;
            angle = past < before ? sweep : 0.0;
        }
        int span = (int)(angle / m_dTurn);
        if (span >= m_iSpans)
            span = m_iSpans - 1;
        if (span < 0)
            span = 0;
        double const psi = 0.5 * (angle - (span + 0.5) * m_dTurn);
        double const f = my_clamp(0.5 * (1.0 + std::tan(psi) / std::tan(0.25 * m_dTurn)), 0.0, 1.0);
        double const around = m_dKnots[span] + f * (m_dKnots[span + 1] - m_dKnots[span]);
        GkVector2d const start = m_bCircleInU ? GkVector2d(around, r) : GkVector2d(r, around);
        // The net's own point within the solve's distance of the ray, from
        // there: the first step settles it.
        int hit = 0;
        GkVector2d uv;
        double tHit = 0.0, distance = 0.0;
        GkVector3d point, normal;
        long const status = my_LocalLineIntersect(*m_pSurface, m_sDomain, P, V, I, 0.0, tol, start, hit, uv, tHit,
                                                  distance, point, normal);
        if (status != 1000)
            return MY_FAIL(status);
        if (!hit || !(tHit < best) || !(tHit > -1e-12))
            continue;
        if (!my_on_face(uv))
            continue;
        my_found(tHit, uv, distance, point, normal, solution);
        found = 1;
        return 1000;
    }
    return 1000;
}

int GkRayTracer::my_is_face_surface(const GkSurface* surface)
{
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    return owner && owner->IsKindOf(GK_TYPE_FACE) && !gktopo_IsCompositeFace(owner) ? 1 : 0;
}

long GkRayTracer::my_add_surface_later(GkSurface* surface, double t1, double t2, double t3)
{
    if (!surface || !m_pGrid || !(my_is_face_surface(surface) || my_is_analytic_composite(surface)))
        return MY_FAIL(1006);
    // Whatever surface the face's rays are traced on, its patches lie on the
    // face's surface over that surface's domain: its box serves, and costs
    // far less than the face's. A surface without a finite one takes the
    // face's box.
    GkExtent3d box;
    long status = surface->CalculateBoundingBox(surface->GetNaturalUVDomain(), &box, nullptr, nullptr);
    int const finite = status == 1000 && std::isfinite(box.m_vMin.x) && std::isfinite(box.m_vMin.y) &&
                       std::isfinite(box.m_vMin.z) && std::isfinite(box.m_vMax.x) && std::isfinite(box.m_vMax.y) &&
                       std::isfinite(box.m_vMax.z) && box.m_vMin.x <= box.m_vMax.x &&
                       box.m_vMin.y <= box.m_vMax.y && box.m_vMin.z <= box.m_vMax.z;
    if (!finite) {
        box = GkExtent3d();
        status = static_cast<GkFace*>(surface->GetOwner())->CalculateBoundingBox(box);
        if (status != 1000)
            return MY_FAIL(status);
    }
    GkDeferredRaySurface* element = new (*m_pContext) GkDeferredRaySurface(this, surface, t1, t2, t3, m_dTolerance);
    if (!element)
        return MY_FAIL(1006);
    status = m_pGrid->AddHierarchyElement(element, box);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

long GkRayTracer::AddPolyBrepToGrid(GkPolyBrep* polyBrep, double tolerance)
{
    if (!polyBrep || !m_pGrid)
        return MY_FAIL(1006);
    // The tables below may move: the grid reads none of them until they are set again.
    m_pGrid->SetCompanions(nullptr, 0, nullptr, 0);
    polyBrep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkBrepCache* cache =
        static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, polyBrep));
    if (!cache)
        return MY_FAIL(1006);
    if (!cache->GetSurfaceTree() && !cache->GetVertexTree() && !cache->GetCurveTree() && cache->BuildTrees() != 1000)
        return MY_FAIL(1006);
    GkTree* tree = cache->GetSurfaceTree();
    if (!tree)
        return MY_FAIL(1006);
    GkTA<GkTreeNode*> nodes(*m_pContext);
    tree->GetAllTreeNodes(nodes);
    std::vector<std::pair<unsigned long, GkTreeNode*>> filed;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkTreeNode* node = nodes[i];
        if (node->m_pChild1)
            continue;
        GkExtent3d box = node->m_sBox;
        box.ExpandAbsolute(tolerance);
        unsigned long const ordinal = m_pGrid->GetElementCount();
        long const status = m_pGrid->AddElement(node, box);
        if (status != 1000)
            return MY_FAIL(status);
        filed.emplace_back(ordinal, node);
    }
    long const status = m_pPoly->Add(tree, *m_pContext);
    if (status != 1000)
        return MY_FAIL(status);
    for (auto const& f : filed) {
        if (m_pPoly->nodeOfOrdinal.size() <= f.first)
            m_pPoly->nodeOfOrdinal.resize(f.first + 1, -1);
        m_pPoly->nodeOfOrdinal[f.first] = (int32_t)m_pPoly->FindNode(f.second);
    }
    // The node records a ray reads first for the elements of a voxel, asked
    // for by the grid with the elements' own, once the node table outgrows
    // the nearer caches: a smaller one is mostly at hand already, and the
    // look-ups to ask for it cost more than they save. Set again as the
    // tables have grown and may have moved.
    if (m_pPoly->nodes.size() * sizeof(PolyIndex::Node) >= kCompanionBytes)
        m_pGrid->SetCompanions(m_pPoly->nodes.data(), sizeof(PolyIndex::Node), m_pPoly->nodeOfOrdinal.data(),
                               m_pPoly->nodeOfOrdinal.size());
    m_sPolyBreps.Add(polyBrep);
    m_dPolyMargin = std::fmax(m_dPolyMargin, 100.0 * polyBrep->GetTolerance());
    return 1000;
}

long GkRayTracer::FireRay(const GkVector3d& origin, const GkVector3d& direction, double maxDistance, int& hit,
                          GkSolution& solution, GkSArray<GkGridElement*>& elements, GkTA<double>& enter,
                          GkTA<double>& exit)
{
    // Distances along the ray are measured in the grid along the unit
    // direction and in the solves along the given vector: they agree only
    // for a unit vector, so anything else is refused before it is walked.
    if (!my_finite(origin) || !my_finite(direction) || !(std::fabs(direction.Length() - 1.0) <= 1e-9) ||
        std::isnan(maxDistance))
        return MY_FAIL(1007);
    hit = 0;
    if (!m_pGrid)
        return MY_FAIL(1006);
    for (unsigned long i = 0; i < m_sPolyBreps.GetSize(); ++i) {
        int seen = 0;
        for (unsigned long j = 0; j < i && !seen; ++j)
            seen = m_sPolyBreps[j]->GetContext() == m_sPolyBreps[i]->GetContext();
        if (!seen)
            m_sPolyBreps[i]->NewMark();
    }
    int done = 0;
    m_pGrid->SetWalkReach(m_bReachedOnly && maxDistance >= 0.0 && std::isfinite(maxDistance) ? maxDistance : -1.0);
    long status = m_pGrid->Setup3DDDA(origin, direction, done);
    if (status != 1000)
        return MY_FAIL(status);
    if (done)
        return 1000;
    double best = maxDistance;
    MyRaySlabs const slabs(origin, direction);
    m_sWalkedNodes.clear();
    m_pPoly->NewRay();
    long voxel[3] = {0, 0, 0};
    for (;;) {
        int finished = 0;
        status = m_pGrid->Step3DDDA(1e20, finished, voxel, elements, enter, exit);
        if (status != 1000)
            return MY_FAIL(status);
        // The voxel's polygon nodes are looked up first and their records
        // (with their first runs) asked for together: the loop below then
        // finds them arriving.
        unsigned long const count = elements.GetSize();
        if (m_sVoxelNodes.size() < count) {
            try {
                m_sVoxelNodes.resize(count);
            } catch (std::bad_alloc const&) {
                return MY_FAIL(1006);
            }
        }
        for (unsigned long k = 0; k < count; ++k) {
            long const at = m_pPoly->NodeOfElement(m_pGrid->GetHitOrdinal(k));
            m_sVoxelNodes[k] = (int32_t)at;
            if (at >= 0)
                __builtin_prefetch(&m_pPoly->nodes[(size_t)at]);
        }
        for (unsigned long k = 0; k < count; ++k) {
            if (enter[k] > best)
                continue;
            // The table answers for the polygon nodes, found by the grid's
            // number of the element, without a look at the element or the
            // node itself: the table keeps the node that was filed.
            long const at = m_sVoxelNodes[k];
            GkTreeNode* node = at >= 0 ? m_pPoly->nodes[(size_t)at].node
                                       : static_cast<GkTreeNode*>(elements[k]->m_pData);
            if (!node || (m_pSkipElement && m_pSkipElement == node))
                continue;
            if (at >= 0 ? (m_pPoly->nodes[(size_t)at].kind & 2) != 0
                        : node->m_eGeomType == 2 && node->m_lKind != GK_PATCH_NODE) {
                GkPolyFace* face = nullptr;
                if (at < 0)
                    return MY_FAIL(1006);
                status = my_find_poly_hit(*m_pPoly, at, origin, direction, slabs, best, m_bFirstHit, m_dPolyMargin,
                                          face, m_sWalkedNodes);
                if (status != 1000)
                    return MY_FAIL(status);
                if (face) {
                    GkVector3d const at = origin + best * direction;
                    solution.m_lNumParameters = solution.m_lNumParameters > 6 ? solution.m_lNumParameters : 6;
                    double* p = solution.m_sStart.m_dParameters;
                    p[0] = best;
                    p[1] = 1e20;
                    p[2] = 1e20;
                    p[3] = at.x;
                    p[4] = at.y;
                    p[5] = at.z;
                    solution.m_lNumObjects = 1;
                    solution.m_pObjects[0] = face;
                    hit = 1;
                    if (m_bFirstHit)
                        break;
                }
                continue;
            }
            if (exit[k] < -1e-12)
                continue;
            GkSolution fresh;
            int found = 0;
            if (node->m_lKind == kMyAnalyticNode) {
                static_cast<GkDeferredRaySurface*>(node->m_pObject)->CrossAnalytic(origin, direction, best, found,
                                                                                    fresh);
            } else {
                m_solver.m_vLinePoint = origin;
                m_solver.m_vLineDirection = direction;
                // Only a crossing nearer than the best so far is kept below:
                // the solver need not ask the face about any other.
                m_solver.m_dFarthest = best;
                int zero = 0;
                GkTreeNode* tuple[1] = {node};
                m_solver.LocalSolve(tuple, zero, found, fresh);
            }
            if (found && fresh.m_sStart.m_dParameters[0] < best && fresh.m_sStart.m_dParameters[0] > -1e-12) {
                best = fresh.m_sStart.m_dParameters[0];
                solution.m_lNumParameters = 9;
                solution.m_sStart.m_dValue = fresh.m_sStart.m_dValue;
                for (int j = 0; j < 9; ++j)
                    solution.m_sStart.m_dParameters[j] = fresh.m_sStart.m_dParameters[j];
                solution.m_lNumObjects = 1;
                solution.m_pObjects[0] = fresh.m_pObjects[0];
                solution.m_pNodes[0] = node;
                hit = 1;
                if (m_bFirstHit)
                    break;
            }
        }
        if (finished || m_pGrid->m_dEntry > best)
            return 1000;
    }
}

long GkRayTracer::FireRay(GkVector3d const& origin, GkVector3d const& direction, double maxDistance, int& hit,
                          GkSolution& solution, GkSolutionArray&)
{
    return FireRay(origin, direction, maxDistance, hit, solution, m_sOwnElements, m_sOwnEnter, m_sOwnExit);
}

// ---- GkLightSource and GkRayRenderer -----------------------------------------------------

GkLightSource::~GkLightSource() {}

GkRayRenderer::GkRayRenderer(GkRayTracer* tracer, const GkAxis2Placement& view, const GkExtent3d& box,
                             unsigned long width, unsigned long height)
    : m_pRayTracer(tracer), m_vViewPlacement(view), m_vViewBox(box), m_lWidth(width), m_lHeight(height),
      m_lSamples(1), m_sLights(0, nullptr, 0), m_bShadows(0), m_vBackgroundColour(0.0, 0.0, 0.0),
      m_vDiffuseColour(0.0, 0.0, 0.0), m_vAmbientColour(0.0, 0.0, 0.0),
      m_sGridScratch(0, nullptr, 0), m_sEnterScratch(0, nullptr, 0),
      m_sExitScratch(0, nullptr, 0), m_lHitCount(0), m_sImage(0, nullptr, 0)
{
    view.Invert(m_vInverseViewPlacement);
    GkContext const* context = tracer ? tracer->GetContext() : nullptr;
    m_sLights.SetContext(context);
    m_sGridScratch.SetContext(context);
    m_sEnterScratch.SetContext(context);
    m_sExitScratch.SetContext(context);
    m_sImage.SetContext(context);
}

GkRayRenderer::~GkRayRenderer()
{
    for (unsigned long i = 0; i < m_sLights.GetSize(); ++i)
        delete m_sLights[i];
    delete m_pRayTracer;
}

long GkRayRenderer::DoRender(int shadows, const GkVector3d& background, const GkVector3d& diffuse)
{
    m_bShadows = shadows;
    m_vBackgroundColour = background;
    m_vDiffuseColour = diffuse;
    m_vAmbientColour = 0.1 * diffuse;
    m_sImage.ReSet();
    for (unsigned long y = 0; y < m_lHeight; ++y) {
        for (unsigned long x = 0; x < m_lWidth; ++x) {
            GkVector3d colour(0.0, 0.0, 0.0);
            long const status = RenderPixel(x, y, colour);
            if (status != 1000)
                return MY_FAIL(status);
            m_sImage.Add(colour);
        }
        char line[64];
        std::snprintf(line, sizeof line, "Rendered Scanline = %ld\n", (long)y);
        gkos_WriteBuffer(line);
    }
    return 1000;
}

long GkRayRenderer::RenderPixel(unsigned long x, unsigned long y, GkVector3d& colour)
{
    // The viewer looks down the placement's z axis from above the box: rays
    // start on the box's top face and run toward its bottom.
    GkVector3d const direction = -1.0 * m_vInverseViewPlacement.GetZAxis();
    double const S = (double)m_lSamples;
    double const w = (double)m_lWidth, h = (double)m_lHeight;
    colour = GkVector3d(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < m_lSamples; ++i)
        for (unsigned long j = 0; j < m_lSamples; ++j) {
            GkVector3d const origin =
                m_vViewBox.Evaluate(x / w + i / (w * S), y / h + j / (h * S), 1.0);
            GkVector3d c(0.0, 0.0, 0.0);
            long const status = RenderRay(origin, direction, c);
            if (status != 1000)
                return MY_FAIL(status);
            colour = colour + c;
        }
    colour = (1.0 / (S * S)) * colour;
    return 1000;
}

long GkRayRenderer::RenderRay(const GkVector3d& origin, const GkVector3d& direction, GkVector3d& colour)
{
    if (!m_pRayTracer)
        return MY_FAIL(1006);
    m_pRayTracer->m_pSkipElement = nullptr;
    m_pRayTracer->m_bFirstHit = 0;
    int hit = 0;
    GkSolution solution;
    long status = m_pRayTracer->FireRay(origin, direction, 1e20, hit, solution, m_sGridScratch, m_sEnterScratch,
                                        m_sExitScratch);
    if (status != 1000)
        return MY_FAIL(status);
    if (!hit) {
        colour = m_vBackgroundColour;
        return 1000;
    }
    ++m_lHitCount;
    double const* p = solution.m_sStart.m_dParameters;
    GkVector3d const P(p[3], p[4], p[5]);
    GkVector3d N(p[6], p[7], p[8]);
    // Polygon hits carry no normal in the record: the face has one.
    if (solution.m_lNumObjects && solution.m_pObjects[0] && solution.m_pObjects[0]->IsKindOf(GK_TYPE_POLY_FACE))
        N = static_cast<GkPolyFace*>(solution.m_pObjects[0])->GetNormal(0, 0);
    GkTreeNode* E = solution.m_pNodes[0];
    colour = m_vAmbientColour;
    for (unsigned long i = 0; i < m_sLights.GetSize(); ++i) {
        GkVector3d const L = m_sLights[i]->m_vDirection;
        double k = L.Dot(N);
        if (m_bShadows) {
            m_pRayTracer->m_pSkipElement = std::fabs(L.Dot(N)) < 0.2 ? nullptr : E;
            m_pRayTracer->m_bFirstHit = 1;
            int shadowed = 0;
            status = m_pRayTracer->FireRay(P + 1e-4 * L, L, 1e20, shadowed, solution, m_sGridScratch,
                                           m_sEnterScratch, m_sExitScratch);
            if (status != 1000)
                return MY_FAIL(status);
            if (shadowed)
                k = 0.0;
        }
        if (k > 0.0)
            colour = colour + k * m_vDiffuseColour;
    }
    colour.x = std::fmin(colour.x, 1.0);
    colour.y = std::fmin(colour.y, 1.0);
    colour.z = std::fmin(colour.z, 1.0);
    return 1000;
}
