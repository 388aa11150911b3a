// Mate points, step-off seeds, seam sides, UV noise and the interpolants the
// fillet geometry's corner computations share.

#include "GkFilletGeomInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletGeom.h"
#include "GkFilletSolver.h"
#include "GkBrepSrfSrf.h"
#include "GkExtent3d.h"
#include "GkPlane.h"
#include "GkSurfOfRevolution.h"
#include "GkAxis2Placement.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceIntersector.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Since the macro returns at once, functions below that hold an unfinished curve delete it first
// or return the status directly.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kOffsetSurfaceType = 15400;
long const kBSplineSurfaceType = 15002;
// FindIndexOfRailOnFace results are compared with this value before being used as an index, so the
// two must agree.
unsigned long const kNoRail = 99999999;

} // namespace

// Offset surfaces are evaluated at whatever UV is given, and other surfaces inside their domain
// with a margin of 1e-12. Outside it only a B-spline surface can answer, through its extension.
// For the remaining types the preset status 1006 is what the caller gets.
long my_evaluate_mate(const GkFace* face, const GkVector2d& uv, GkVector3d& point)
{
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        GKFG_FAIL(1006);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    long status = 1006;
    if (surface->IsKindOf(kOffsetSurfaceType) || domain.ContainsPoint2d(uv, 1e-12))
        status = surface->EvaluatePoint(uv, point);
    else if (surface->IsKindOf(kBSplineSurfaceType))
        status = static_cast<GkBSplineSurface*>(surface)->EvaluatePointOnExtendedSurface(uv, point);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// uv must have room for two entries, one for each of the solver's edge uses. If the second side
// fails, the first entry has already been written.
long my_find_stepoff_uv(const GkFilletSolver& solver, double t, double distance, GkVector2d* uv)
{
    for (unsigned long i = 0; i < 2; ++i) {
        GkEdgeuse* edgeuse = solver.GetEdgeuse(i);
        GkFace* face = edgeuse ? edgeuse->GetFace() : nullptr;
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKFG_FAIL(1006);
        GkVector3d point, binormal;
        // The sign of the distance is dropped, so both sides step off along their own binormal.
        long status = edgeuse->EvaluateBinormalStepOff(t, std::fabs(distance), point, binormal, nullptr, nullptr,
                                                       nullptr, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
        GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
        if (!cache)
            GKFG_FAIL(1006);
        // The checkout is declared before the two temporary changes and is therefore destroyed
        // after them: the cache flags are restored while the cache is still held. Swapping these
        // lines would reverse that.
        GkCacheCheckOutIn hold(cache);
        GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
        GkTemporaryChangeValue<int> boundary(cache->m_bProcessBoundaryCurves, 1);
        GkSolution buffer[64];
        GkSolutionArray solutions(64, buffer);
        status = surface->GlobalPointSolve(face->GetUVDomain(), 3, point, solver.GetApproximationTol(), nullptr, 0,
                                           solutions);
        if (status != 1000)
            GKFG_FAIL(status);
        if (!solutions.GetSize())
            GKFG_FAIL(1001);
        // When the search yields several images of the point, the first is taken.
        uv[i] = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    return 1000;
}

// A point on the seam of a closed surface has two parameter values. This picks the one from which
// the given direction leads into the domain. The derivatives are taken at the incoming uv, before
// it is moved.
long my_adjust_uv_on_seam(const GkSurface& surface, const GkVector3d& direction, GkVector2d& uv)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    GkVector3d point, su, sv;
    long status = surface.Evaluate1stDerivatives(uv, 0, 0, point, su, sv);
    if (status != 1000)
        GKFG_FAIL(status);
    double const right = 1.5707963267948966;
    // u is examined before v, and the return at the end of the body means that only the first
    // closed direction is treated. On a surface closed both ways, v is left unchanged.
    for (int k = 0; k < 2; ++k) {
        if (!surface.IsClosed(domain, k, nullptr))
            continue;
        // w is a reference into the caller's uv, so the assignments below change the result
        // directly.
        double& w = k ? uv.y : uv.x;
        double const wmin = k ? lo.y : lo.x, wmax = k ? hi.y : hi.x;
        GkVector3d const along = k ? sv : su;
        double angle = 0.0;
        if (std::fabs(w - wmin) < 1e-6) {
            w = wmin;
            status = along.AngleBetween(direction, angle);
            if (status != 1000)
                GKFG_FAIL(status);
            // More than a right angle from the rising parameter means that the direction would
            // leave through wmin, so the point moves to the other side. For u in [0, 6.28], u = 0
            // and a direction against su, u becomes 6.28.
            if (angle > right)
                w = wmax;
        } else if (std::fabs(w - wmax) < 1e-6) {
            w = wmax;
            // At the upper side the inward derivative is the negated one, which makes the same
            // test serve in mirror image.
            status = (-along).AngleBetween(direction, angle);
            if (status != 1000)
                GKFG_FAIL(status);
            if (angle > right)
                w = wmin;
        }
        return 1000;
    }
    return 1000;
}

// Changes uv in place and returns the same reference, so callers may ignore the result.
GkVector2d& my_cleanup_noise(GkVector2d& uv)
{
    uv.x = gkos_CleanUpNoise(uv.x);
    uv.y = gkos_CleanUpNoise(uv.y);
    return uv;
}

namespace {

long my_bezier(const GkContext& context, unsigned long degree, const GkVector3d* points, const double* weights,
               GkBSplineCurve*& curve)
{
    // Takes degree + 1 points, and as many weights unless weights is null, which gives a
    // non-rational curve. Both end knots get the multiplicity degree + 1, so there is a single
    // span that starts at the first point and ends at the last. For degree 2 the knots are 0, 0,
    // 0, 1, 1, 1.
    GkTA<GkVector3d> p(0, nullptr, 0);
    GkTA<double> w(0, nullptr, 0);
    for (unsigned long i = 0; i <= degree; ++i) {
        p.Add(points[i]);
        if (weights)
            w.Add(weights[i]);
    }
    GkTA<unsigned long> m(0, nullptr, 0);
    m.Add(degree + 1);
    m.Add(degree + 1);
    GkTA<double> knots(0, nullptr, 0);
    knots.Add(0.0);
    knots.Add(1.0);
    long const status = GkBSplineCurve::CreateCanonical(context, 3, degree, p, GK_BSPLINE_FORM_UNSPECIFIED, m, knots,
                                                        GK_KNOT_TYPE_GENERAL, weights ? &w : nullptr, nullptr, curve);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

} // namespace

// The result is a line, a quadratic or a cubic, depending on how the end tangents lie to the
// chord. t0 and t1 are changed for the caller: they come back as unit vectors, or in the cubic
// case with half the chord's length.
long my_interpolate_two_endpnts_2d(const GkContext& context, const GkVector3d& p0, const GkVector3d& p1,
                                   GkVector3d& t0, GkVector3d& t1, GkBSplineCurve*& curve)
{
    curve = nullptr;
    long status = t0.Unitize();
    if (status == 1000)
        status = t1.Unitize();
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector3d const chord = p1 - p0;
    double const d = chord.Length();
    // The product of two vectors is the cross product here, so these lengths vanish when both
    // tangents run along the chord. The added 1.0 keeps the bound above zero for a very short
    // chord.
    if ((t0 * chord).Length() <= 1e-12 * (d + 1.0) && (t1 * chord).Length() <= 1e-12 * (d + 1.0)) {
        status = GkBSplineCurve::CreateLineSegment(context, 3, p0, p1, curve, 1);
        if (status != 1000)
            GKFG_FAIL(status);
        return 1000;
    }
    double s = 0.0, t = 0.0;
    // The tangent lines meet ahead of P0 and behind P1 only for a convex turn:
    // then the conic through their meeting point; anything else (parallel
    // tangents, an S-shaped turn, a meeting behind P0) takes the cubic.
    if (gkgu_LineLineClosestPoint(p0, t0, p1, t1, s, t) == 1000 && s > 0.0 && t < 0.0) {
        GkVector3d const m = p0 + s * t0;
        GkVector3d const points[3] = {p0, m, p1};
        // Equal distances to the meeting point allow a circular arc, which the middle weight
        // produces. From (0, 0) along (1, 0) to (1, 1) along (0, 1), s = 1 and t = -1, the middle
        // point is (1, 0), and the weight cos 45° = 0.7071 gives a quarter circle. With unequal
        // distances the unweighted quadratic is used.
        if (std::fabs(s + t) < 1e-6) {
            double angle = 0.0;
            status = chord.AngleBetween(t0, angle);
            if (status != 1000)
                GKFG_FAIL(status);
            double const weights[3] = {1.0, std::cos(angle), 1.0};
            return my_bezier(context, 2, points, weights, curve);
        }
        return my_bezier(context, 2, points, nullptr, curve);
    }
    // Half the chord, divided by three below, puts the inner points a sixth of the chord from the
    // ends: 1 for a chord of 6.
    t0 = (0.5 * d) * t0;
    t1 = (0.5 * d) * t1;
    GkVector3d const points[4] = {p0, p0 + (1.0 / 3.0) * t0, p1 - (1.0 / 3.0) * t1, p1};
    return my_bezier(context, 3, points, nullptr, curve);
}

long my_create_cubic_rail_rail_interpolant(const GkContext& context, GkFilletSolver& a, GkFilletSolver& b,
                                           GkFace* face, GkVertex* vertex, const GkVector3d& p0, const GkVector3d& t0,
                                           const GkVector3d& p1, const GkVector3d& t1, double ratio,
                                           GkBSplineCurve*& curve)
{
    curve = nullptr;
    unsigned long const ia = a.FindIndexOfRailOnFace(face);
    unsigned long const ib = b.FindIndexOfRailOnFace(face);
    // A solver with no rail on the face has no rail to cross.
    if (ia == kNoRail || ib == kNoRail)
        GKFG_FAIL(1006);
    // The edge use that starts at the vertex supplies the seed for the rail crossing, with b's use
    // taken when a's does not start there.
    GkEdgeuse* e = a.GetEdgeuse(ia);
    if (!e || !e->GetVertexuse() || e->GetVertexuse()->GetVertex() != vertex)
        e = b.GetEdgeuse(ib);
    if (!e || !e->GetVertexuse())
        GKFG_FAIL(1006);
    GkVector2d seed;
    long status = e->GetVertexuse()->ComputeUVPoint(seed);
    if (status != 1000)
        GKFG_FAIL(status);
    int found = 0;
    GkTsectPnt first, second;
    status = a.RailRailIntersect(seed, ia, &b, ib, found, first, second);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!found)
        GKFG_FAIL(1001);
    // The crossing is taken in the UV space of the face, so the whole curve is a UV curve, and p0,
    // p1 and the tangents have to be UV values with a zero third coordinate.
    GkVector3d const m(first.m_vUV[ia][0].x, first.m_vUV[ia][0].y, 0.0);
    GkVector3d handles[2];
    GkVector3d const ends[2] = {p0, p1};
    GkVector3d const tangents[2] = {t0, t1};
    for (int k = 0; k < 2; ++k) {
        GkVector3d const dir = m - ends[k];
        double const l = dir.Length() * ratio;
        double phi = 0.0;
        status = tangents[k].AngleBetween(dir, phi);
        if (status != 1000)
            GKFG_FAIL(status);
        // A tangent across the chord reaches no handle at the chord's length.
        if (std::fabs(std::cos(phi)) < 1e-12)
            GKFG_FAIL(1001);
        // Dividing by the cosine makes the handle's projection on the line to m equal to ratio
        // times that line's length, given unit tangents. For a length of 2, ratio 0.5 and phi =
        // 60°, the handle is 1 / 0.5 = 2 long. The absolute value keeps it pointing along the
        // tangent.
        handles[k] = ends[k] + std::fabs(l / std::cos(phi)) * tangents[k];
    }
    // Five points of degree 3 need nine knots, here 4 + 1 + 4, which gives two spans joined at
    // 0.5. The curve is pulled towards m without passing through it: its middle is a quarter of
    // each handle plus half of m.
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.Add(p0);
    points.Add(handles[0]);
    points.Add(m);
    points.Add(handles[1]);
    points.Add(p1);
    GkTA<unsigned long> mult(0, nullptr, 0);
    mult.Add(4);
    mult.Add(1);
    mult.Add(4);
    GkTA<double> knots(0, nullptr, 0);
    knots.Add(0.0);
    knots.Add(0.5);
    knots.Add(1.0);
    status = GkBSplineCurve::CreateCanonical(context, 2, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                             GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

namespace {

// On failure the line is freed and left null, so callers clean up only their other curves.
long my_uv_line(const GkContext& context, const GkVector2d& a, const GkVector2d& b, int analytic,
                GkBSplineCurve*& line)
{
    line = nullptr;
    long const status =
        GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(a.x, a.y, 0.0), GkVector3d(b.x, b.y, 0.0), line, analytic);
    if (status != 1000) {
        delete line;
        line = nullptr;
        GKFG_FAIL(status);
    }
    if (!line)
        GKFG_FAIL(1006);
    return 1000;
}

// The UV images of a point: surfaces through it within a growing tolerance,
// else the closest point.
long my_uv_images(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point, double size,
                  GkSolutionArray& solutions)
{
    // The tolerance grows tenfold per attempt, from 1e-4 to 100 times size. The caller passes 1e-5
    // of the largest box dimension, so a box of 100 is searched from 1e-7 up to 0.1. The last
    // attempt does not raise it again, and the closest-point solve reuses that value. The list may
    // still be empty on success, so the caller checks it.
    double tau = 1e-4 * size;
    for (int attempt = 0; attempt < 7; ++attempt) {
        solutions.ReSet();
        long const status = surface.GlobalPointSolve(domain, 0, point, tau, nullptr, 1, solutions);
        if (status != 1000)
            GKFG_FAIL(status);
        if (solutions.GetSize())
            return 1000;
        if (attempt < 6)
            tau *= 10.0;
    }
    long const status = surface.GlobalPointSolve(domain, 3, point, tau, nullptr, 0, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The spine tangent where the only patch with a rail at the vertex ends.
GkVector3d my_spine_tangent(GkFilletVertex* vertex)
{
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    vertex->GetFilletGeoms(geoms);
    // A zero vector stands for no usable tangent, and my_plane_section tests the length for it.
    if (geoms.GetSize() != 1)
        return GkVector3d(0, 0, 0);
    GkFilletVertexuse* use = static_cast<GkFilletVertexuse*>(vertex->GetVUAtRailEnd(geoms[0], nullptr));
    return use ? use->GetTsectPnt()->m_vTangent : GkVector3d(0, 0, 0);
}

// The section in the plane through the chord, as nearly perpendicular to the
// axis as the chord allows; found = 0 when there is no such plane or curve.
long my_plane_section(const GkContext& context, GkFilletVertex* first, GkFilletVertex* second, GkSurface* surface,
                      double tolerance, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve, int& found)
{
    found = 0;
    GkVector3d w = second->GetPoint() - first->GetPoint();
    long status = w.Unitize();
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector3d axis(0, 0, 0);
    if (surface->IsKindOf(kBSplineSurfaceType) && surface->IsKindOf(15012))
        axis = static_cast<GkSurfOfRevolution*>(surface)->GetPosition()->GetZAxis();
    else {
        axis = my_spine_tangent(first);
        if (axis.Length() <= 1e-6)
            axis = my_spine_tangent(second);
    }
    // Having no axis is not an error: found stays 0 and the caller falls back to a straight UV
    // line.
    if (axis.Length() <= 1e-6)
        return 1000;
    // The double cross product leaves the axis's part perpendicular to the chord, reversed, so the
    // plane contains the chord. Axis (0, 0, 1) and chord (1, 0, 0) give (0, 0, -1). An axis along
    // the chord gives a zero vector and thus no plane.
    GkVector3d n = (axis * w) * w;
    status = n.Unitize();
    if (status != 1000)
        GKFG_FAIL(status);
    GkPlane* plane = new (context) GkPlane(second->GetPoint(), n);
    if (!plane)
        GKFG_FAIL(1006);
    // Frees the plane on all the ways out below, the early returns included.
    struct PlaneGuard {
        GkPlane* p;
        ~PlaneGuard() { delete p; }
    } guard{plane};
    status = plane->MakeNurb();
    if (status != 1000)
        GKFG_FAIL(status);
    GkSurface* onSurface = surface->IsKindOf(kBSplineSurfaceType) ? surface : nullptr;
    double tp = 0.01 * tolerance;
    // The intersection is tried with 0.01, 0.1, 1 and 10 times the tolerance, and the first
    // success is used. The direction is set anew for each attempt because it is passed by
    // non-const pointer.
    for (int attempt = 0; attempt < 4; ++attempt, tp *= 10.0) {
        GkBSplineCurve* onPlane = nullptr;
        GkVector3d direction = w;
        if (my_srf_srf_intersection(context, first, second, &direction, onSurface, plane, tp, 0.5235987755982988,
                                    curve, uvCurve, onPlane, 0) == 1000) {
            delete onPlane;
            found = 1;
            return 1000;
        }
    }
    curve = uvCurve = nullptr;
    return 1000;
}

} // namespace

// uvCurve carries the result. curve is filled only when a plane section was found and stays null
// for straight UV lines, so the caller must be ready for that. secondUVCurve is set when the
// section has a second image, as on a seam.
long my_create_uv_curve(const GkContext& context, GkFilletVertex* first, GkFilletVertex* second, int endSection,
                        GkSurface* surface, double tolerance, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve,
                        GkBSplineCurve*& secondUVCurve)
{
    curve = uvCurve = secondUVCurve = nullptr;
    if (!first || !second || !surface)
        GKFG_FAIL(1006);
    GkVector3d const p1 = first->GetPoint(), p2 = second->GetPoint();
    GkExtent2d const d = surface->GetNaturalUVDomain();
    GkVector2d const lo = d.GetMin(), hi = d.GetMax();
    long status = 1000;
    if (endSection) {
        // Both u boundaries are tried. If the two points match both of them, as on a surface
        // closed in u, the second line becomes secondUVCurve. The points may match in either
        // order, and the line runs from first to second in both cases.
        for (int pass = 0; pass < 2; ++pass) {
            double const u = pass ? hi.x : lo.x;
            GkVector2d const a(u, lo.y), b(u, hi.y);
            GkVector3d qa, qb;
            status = surface->EvaluatePoint(a, qa);
            if (status == 1000)
                status = surface->EvaluatePoint(b, qb);
            if (status != 1000)
                GKFG_FAIL(status);
            GkBSplineCurve* line = nullptr;
            if ((p1 - qa).Length() < 10.0 * tolerance && (p2 - qb).Length() < 10.0 * tolerance)
                status = my_uv_line(context, a, b, 0, line);
            else if ((p2 - qa).Length() < 10.0 * tolerance && (p1 - qb).Length() < 10.0 * tolerance)
                status = my_uv_line(context, b, a, 0, line);
            else
                continue;
            if (status != 1000) {
                delete uvCurve;
                uvCurve = nullptr;
                return status;
            }
            if (!uvCurve)
                uvCurve = line;
            else
                secondUVCurve = line;
        }
        if (uvCurve)
            return 1000;
        // Matching no boundary is only recorded; the general construction below takes over.
        gkos_ErrorMessage(1023L, GK_FILE, (unsigned long)__LINE__, "Inaccuracy found when making Cross-section curve");
    }
    GkExtent3d box;
    status = surface->CalculateBoundingBox(d, &box, nullptr, nullptr);
    if (status != 1000)
        GKFG_FAIL(status);
    double const size = 1e-5 * box.GetSize().GetMaxDimension();
    GkSolution bufferA[16], bufferB[16];
    GkSolutionArray sa(16, bufferA), sb(16, bufferB);
    status = my_uv_images(*surface, d, p1, size, sa);
    if (status == 1000)
        status = my_uv_images(*surface, d, p2, size, sb);
    if (status != 1000)
        return status;
    double const side = (hi.x - lo.x) > (hi.y - lo.y) ? hi.x - lo.x : hi.y - lo.y;
    double const uvTol = 1e-12 * (side + 1.0);
    if (!sa.GetSize() || !sb.GetSize())
        GKFG_FAIL(1001);
    // Repeats of the first image go; what is left are its other sides.
    GkVector2d ua[16], ub[16];
    ua[0] = ub[0] = GkVector2d(0.0, 0.0);
    unsigned long na = 0, nb = 0;
    for (unsigned long i = 0; i < sa.GetSize() && na < 16; ++i) {
        GkVector2d const uv(sa[i].m_sStart[0], sa[i].m_sStart[1]);
        if (na && (uv - ua[0]).Length() <= uvTol)
            continue;
        ua[na++] = uv;
    }
    for (unsigned long i = 0; i < sb.GetSize() && nb < 16; ++i) {
        GkVector2d const uv(sb[i].m_sStart[0], sb[i].m_sStart[1]);
        if (nb && (uv - ub[0]).Length() <= uvTol)
            continue;
        ub[nb++] = uv;
    }
    GkVector2d a1 = ua[0], b1 = ub[0], a2(0.0, 0.0), b2(0.0, 0.0);
    if (na > 1) {
        a2 = ua[1];
        // When one end has two images and the other has one, the image nearer to the single one is
        // chosen. With a at u = 0 and 6.28 and b at u = 6, a1 becomes the point at 6.28, so the
        // line does not cross the whole domain.
        if (na == 2 && nb == 1) {
            if ((a2 - b1).Length() < (a1 - b1).Length())
                a1 = a2;
            na = 1;
        }
    }
    if (nb > 1) {
        b2 = ub[1];
        if (nb == 2 && na == 1) {
            if ((b2 - a1).Length() < (b1 - a1).Length())
                b1 = b2;
            nb = 1;
        }
    }
    // Set after the reductions above, so it means that both ends still have several images and a
    // second line is needed.
    int const two = na > 1 && nb > 1;
    if (na > 2 && nb > 2)
        GKFG_FAIL(1001);
    // More than two images that share one coordinate mean that the other is free there, as at a
    // pole. It is copied from the opposite end, which makes the line isoparametric: images (0,
    // 0.2) and (0, 0.7) opposite (1, 0.5) give (0, 0.5).
    if (na > 2) {
        if (std::fabs(a1.x - a2.x) <= uvTol) {
            a1.y = b1.y;
            if (nb == 2)
                a2.y = b2.y;
        } else if (std::fabs(a1.y - a2.y) <= uvTol) {
            a1.x = b1.x;
            if (nb == 2)
                a2.x = b2.x;
        } else {
            GKFG_FAIL(1001);
        }
    } else if (nb > 2) {
        if (std::fabs(b1.x - b2.x) <= uvTol) {
            b1.y = a1.y;
            if (na == 2)
                b2.y = a2.y;
        } else if (std::fabs(b1.y - b2.y) <= uvTol) {
            b1.x = a1.x;
            if (na == 2)
                b2.x = a2.x;
        } else {
            GKFG_FAIL(1001);
        }
    }
    if (two) {
        my_cleanup_noise(a2);
        my_cleanup_noise(b2);
        status = my_uv_line(context, a2, b2, 1, secondUVCurve);
        if (status != 1000)
            return status;
    }
    my_cleanup_noise(a1);
    my_cleanup_noise(b1);
    // A line that moves by more than a hundredth of the domain in both directions is oblique, and
    // a plane section is tried before settling for it. On a 10 by 1 domain, steps of 0.5 and 0.02
    // qualify, while 0.5 and 0.005 do not.
    if (std::fabs(a1.x - b1.x) > 0.01 * (hi.x - lo.x) && std::fabs(a1.y - b1.y) > 0.01 * (hi.y - lo.y)) {
        int found = 0;
        status = my_plane_section(context, first, second, surface, tolerance, curve, uvCurve, found);
        if (status != 1000) {
            // The second line already exists at this point and must go, so that a failure returns
            // no curve to the caller.
            delete secondUVCurve;
            secondUVCurve = nullptr;
            return status;
        }
        if (found)
            return 1000;
    }
    status = my_uv_line(context, a1, b1, 1, uvCurve);
    if (status != 1000) {
        delete secondUVCurve;
        secondUVCurve = nullptr;
        return status;
    }
    return 1000;
}
