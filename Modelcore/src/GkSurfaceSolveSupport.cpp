// Support of the surface solvers: from tree nodes to the surfaces to
// evaluate, trimmed-face validity, start guesses from control nets, the
// convergence tests of Newton answers, span/patch pruning, the curve/curve
// solves on patch boundaries, and the filtering and tangent guesses of the
// curve and line intersections.

#include "GkSurfaceSolveInternal.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCurveCache.h"
#include "GkExtent3d.h"
#include "GkPolarBox.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "my_nurbs_srf.h"

#include <cfloat>

namespace gksolve {

// ---- tree nodes ------------------------------------------------------------

GkSurfaceCache* my_get_owner_cache(const GkTreeNode& node)
{
    // The kind test guards the cast below: an owner that is not of kind 15100, or no owner at all,
    // is reported and answered with null, so callers have to check the result.
    GkObject* owner = node.m_pOwnerTree ? node.m_pOwnerTree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100)) {
        GKSURF_REPORT(1001);
        return nullptr;
    }
    return static_cast<GkSurfaceCache*>(owner);
}

// A node of a tree that no surface cache owns has no surface: null, reported
// as the missing object it is.
const GkSurface* my_get_original_surface(const GkTreeNode& node)
{
    GkObject* owner = node.m_pOwnerTree ? node.m_pOwnerTree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100)) {
        GKSURF_REPORT(1006);
        return nullptr;
    }
    return static_cast<GkSurfaceCache*>(owner)->GetSurface();
}

// The caller's patchSurface stands in when the original surface is of kind 15002; a surface of
// another kind is evaluated itself. It is no fallback for a lookup that fails: a null node or a
// node without a surface gives null even when patchSurface is set.
const GkSurface* my_get_surface_to_evaluate(const GkTreeNode* node, const GkBSplineSurface* patchSurface)
{
    const GkSurface* surface = node ? my_get_original_surface(*node) : nullptr;
    if (surface && surface->IsKindOf(15002))
        return patchSurface;
    return surface;
}

// A face cache is a subclass of the surface cache that stops processing the
// boundary curves once its trims are implanted: only then does it classify.
static int my_cache_classifies(const GkSurfaceCache* cache)
{
    // GetType is compared exactly here, while the owner lookup uses IsKindOf and so lets
    // subclasses through. A plain surface cache therefore passes the lookup and fails this test.
    return cache->GetType() != 15100 && !cache->GetProcessBoundaryCurves();
}

// Answers 1 whenever the point cannot be classified, both for a node without a surface cache and
// for a failed PointTest, so that an error does not discard a solution.
int my_is_point_valid(const GkTreeNode& node, const GkVector2d& uv)
{
    GkSurfaceCache* cache = my_get_owner_cache(node);
    if (!cache)
        return 1;
    int inside = 1;
    if (cache->PointTest(uv, inside) != 1000) {
        GKSURF_REPORT(1001);
        return 1;
    }
    return inside;
}

// Rejects a node when its patch is classed as outside, and nothing else. A patch of another class
// or a node without a patch counts as valid, so an answer of 1 does not prove that each point of
// the patch lies inside the trims; my_is_point_valid decides that per point.
int my_is_node_valid(const GkTreeNode& node)
{
    GkSurfaceCache* cache = my_get_owner_cache(node);
    if (!cache)
        return 1;
    // The class stored in the patch is read after this test because it says nothing about the
    // trims until the cache classifies.
    if (!my_cache_classifies(cache))
        return 1;
    GkBezierPatch* patch = my_node_patch(node);
    return (patch && patch->m_eClass == GK_NODE_OUTSIDE) ? 0 : 1;
}

// The node kind tells what m_pObject points to, so it has to be tested before the cast. Other
// kinds give null without a report, and callers that need a patch must report that themselves.
GkBezierPatch* my_node_patch(const GkTreeNode& node)
{
    if (node.m_lKind != GK_PATCH_NODE && node.m_lKind != GK_UPPER_TREE_NODE)
        return nullptr;
    return static_cast<GkBezierPatch*>(node.m_pObject);
}

// The curve-side counterpart of my_node_patch: kinds 1 and 2 hold a span, any other kind gives
// null.
GkBezierSpan* my_node_span(const GkTreeNode& node)
{
    if (node.m_lKind != 1 && node.m_lKind != 2)
        return nullptr;
    return static_cast<GkBezierSpan*>(node.m_pObject);
}

// Cuts patchDomain down to domain in place and marks the sides where domain ends at or inside the
// patch. With u ranges of 0.2 to 1 for domain and 0 to 0.5 for the patch, uSides[0] becomes a gap,
// uSides[1] is left alone and the patch keeps 0.2 to 0.5. Sides that are not cut are not written,
// so the caller must fill both arrays beforehand.
int my_clip_patch_domain(const GkExtent2d& domain, GkExtent2d& patchDomain, GkContinuityType* uSides,
                         GkContinuityType* vSides)
{
    if (domain.GetMin().x >= patchDomain.GetMin().x)
        uSides[0] = GK_CONTINUITY_GAP;
    if (domain.GetMax().x <= patchDomain.GetMax().x)
        uSides[1] = GK_CONTINUITY_GAP;
    if (domain.GetMin().y >= patchDomain.GetMin().y)
        vSides[0] = GK_CONTINUITY_GAP;
    if (domain.GetMax().y <= patchDomain.GetMax().y)
        vSides[1] = GK_CONTINUITY_GAP;
    if (!patchDomain.IsContainedBy(domain)) {
        GkExtent2d clipped;
        patchDomain.Intersect(domain, clipped);
        patchDomain = clipped;
    }
    GkVector2d const lo = patchDomain.GetMin();
    GkVector2d const hi = patchDomain.GetMax();
    // The smallest width allowed grows with the parameter values: at an upper limit of 999 it is
    // 1e-9. A sliver in one direction is enough to answer 0, which tells the caller that no usable
    // domain is left.
    if (hi.x - lo.x < 1e-12 * (gkos_Fabs(hi.x) + 1.0) || hi.y - lo.y < 1e-12 * (gkos_Fabs(hi.y) + 1.0))
        return 0;
    return 1;
}

// ---- control nets ------------------------------------------------------------

GkVector3d my_net_point(const qd_surface* net, unsigned long i, unsigned long j)
{
    const cpoint& c = net->net->rows[i][j];
    // A z of DBL_MAX marks a point without a z coordinate and is read as 0, so that the marker
    // does not enter the arithmetic.
    double const z = c.z == DBL_MAX ? 0.0 : c.z;
    // A weight of -DBL_MAX marks a point that is not rational, and a zero weight cannot be divided
    // by; both return the stored coordinates. Otherwise they are stored multiplied by the weight:
    // (2, 4, 6) with weight 2 is the point (1, 2, 3).
    if (c.w == -DBL_MAX || c.w == 0.0)
        return GkVector3d(c.x, c.y, z);
    return GkVector3d(c.x / c.w, c.y / c.w, c.z == DBL_MAX ? 0.0 : z / c.w);
}

// The domain runs from the first to the last knot in each direction.
static GkExtent2d my_net_domain(const qd_surface* net)
{
    const knotvector* ku = net->knotvector_u;
    const knotvector* kv = net->knotvector_v;
    return GkExtent2d(GkVector2d(ku->knots[0], kv->knots[0]), GkVector2d(ku->knots[ku->last], kv->knots[kv->last]));
}

// A net of one row or column has no fraction i / m: its only index counts as
// the low end (0.01), which keeps the guess inside the patch.
static double my_index_fraction(unsigned long i, unsigned long m)
{
    double f = m ? double(i) / double(m) : 0.0;
    if (i == m)
        f = 0.99;
    // This test must follow the one for i == m: with m = 0 both match and the later one wins. For
    // m = 3 the indices 0 to 3 give 0.01, 1/3, 2/3 and 0.99.
    if (i == 0)
        f = 0.01;
    return f;
}

GkVector2d my_get_uv_from_index(const qd_surface* net, unsigned long i, unsigned long j)
{
    unsigned long const m = (unsigned long)net->net->last_u;
    unsigned long const n = (unsigned long)net->net->last_v;
    return my_net_domain(net).Evaluate(my_index_fraction(i, m), my_index_fraction(j, n));
}

// A net with fewer than three rows or columns has no interior point, since no index then lies
// strictly between 0 and the last one.
int my_is_interior_point(const qd_surface* net, unsigned long i, unsigned long j)
{
    unsigned long const m = (unsigned long)net->net->last_u;
    unsigned long const n = (unsigned long)net->net->last_v;
    return (i > 0 && i < m && j > 0 && j < n) ? 1 : 0;
}

// Lists the neighbours along the rows and columns, without diagonals: four for an interior point,
// two at a corner of a net with at least two rows and columns. The arrays need room for four
// entries, and count is reset here rather than appended to.
void my_find_my_neighbors(const qd_surface* net, unsigned long i, unsigned long j, unsigned long* is,
                          unsigned long* js, unsigned long& count)
{
    unsigned long const m = (unsigned long)net->net->last_u;
    unsigned long const n = (unsigned long)net->net->last_v;
    count = 0;
    if (i > 0) {
        is[count] = i - 1;
        js[count++] = j;
    }
    if (i < m) {
        is[count] = i + 1;
        js[count++] = j;
    }
    if (j > 0) {
        is[count] = i;
        js[count++] = j - 1;
    }
    if (j < n) {
        is[count] = i;
        js[count++] = j + 1;
    }
}

// Projects each net point onto the line from point (t = 0) through the control point (t = 1). The
// answer is 1 when the rest of the net lies beyond the plane through the control point at right
// angles to that line. With point at the origin and the control point at (0, 0, 2), a net point
// (5, 1, 3) has t = 1.5 and passes, while (1, 0, 1) has t = 0.5 and ends the test with 0.
int my_is_local_minimum_point(const qd_surface* net, const GkVector3d& point, unsigned long i, unsigned long j)
{
    GkVector3d const c = my_net_point(net, i, j);
    GkVector3d const d = c - point;
    // A control point that coincides with the given point leaves no direction to project on.
    if (d.LengthSquared() < 1e-24)
        return 0;
    unsigned long counted = 0;
    for (long r = 0; r <= net->net->last_u; ++r) {
        for (long s = 0; s <= net->net->last_v; ++s) {
            double t = 0.0;
            // A failure keeps the guess (answer 0) rather than dropping it.
            long const status = gkgu_LineClosestPoint(point, d, my_net_point(net, r, s), t);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return 0;
            }
            if (t < 0.999999)
                return 0;
            // The control point itself has t = 1 and is counted too, so a count above one means
            // that another net point lies almost in the same plane and the minimum is not
            // clear-cut.
            if (gkos_Fabs(t - 1.0) < 0.01)
                ++counted;
        }
    }
    return counted <= 1 ? 1 : 0;
}

long my_load_guesses(GkTreeNode* node, GkBezierPatch* patch, const GkExtent2d& domain, const GkVector3d& point,
                     GkSolverOperationType op, GkVector2d* guesses, unsigned long& count)
{
    qd_surface* net = patch->GetBezierPtr();
    const GkSurface* original = my_get_original_surface(*node);
    GkBSplineSurface patchSurface(net, 1);
    patchSurface.OnStack(original ? original->GetContext() : nullptr);
    count = 0;
    double nearD[2], farD[2];
    unsigned long nearI[2][2], farI[2][2];
    unsigned long nearCount = 0, farCount = 0;
    long status = my_find_net_extrema(net, point, 2, nearD, nearI, farD, farI, nearCount, farCount);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // A net without extrema is no error: the status is 1000 with count still 0, so callers must
    // look at count before reading guesses.
    if (nearCount == 0 || farCount == 0)
        return 1000;
    // The index maps to the full domain of the net, while domain may be a clipped part of it; the
    // clamp brings the guess back inside.
    if (op == 0 || op == 3 || op == 5)
        guesses[count++] = domain.ClampPoint2d(my_get_uv_from_index(net, nearI[0][0], nearI[0][1]));
    if (op == 4 || op == 5)
        guesses[count++] = domain.ClampPoint2d(my_get_uv_from_index(net, farI[0][0], farI[0][1]));
    if (op != 0) {
        if ((op == 3 || op == 5) && count && !my_is_interior_point(net, nearI[0][0], nearI[0][1]) &&
            my_is_local_minimum_point(net, point, nearI[0][0], nearI[0][1]))
            --count;
        if ((op == 4 || op == 5) && count && !my_is_interior_point(net, farI[0][0], farI[0][1])) {
            // The farthest guess is the last one loaded: dropping it keeps the
            // nearest guess of op 5 in place.
            --count;
        }
    }
    if (count == 0)
        return 1000;
    if (op == 0 || op == 3 || op == 5) {
        GkVector2d uv;
        // Starts at the middle of the domain and takes the foot of the point on the tangent plane
        // there as new parameters. On a curved patch that foot can fall outside the domain, hence
        // the clamp before it is used again.
        status = patchSurface.DropPointsToTangentPlane(domain.Evaluate(0.5, 0.5), 1, 1, 1, &point, &uv);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        uv = domain.ClampPoint2d(uv);
        GkVector2d again;
        // A second drop from the improved position corrects for the tangent plane having turned
        // between the middle and the first foot.
        status = patchSurface.DropPointsToTangentPlane(uv, 1, 1, 1, &point, &again);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        guesses[0] = domain.ClampPoint2d(again);
        count = 1;
    }
    return 1000;
}

// ---- convergence tests --------------------------------------------------------

int my_pass_sp_convergance_test(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& point)
{
    // Tests whether point lies on the surface normal through uv, by its distance to that line. How
    // far away the point is along the normal does not matter, so a nearest and a farthest foot
    // pass alike.
    GkVector3d s, su, sv;
    long status = surface.Evaluate1stDerivatives(uv, 1, 1, s, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    GkVector3d const n = su * sv;
    // Where the derivatives vanish or are parallel there is no normal to test against, and the
    // answer is accepted.
    if (n.LengthSquared() < 1e-24)
        return 1;
    double t = 0.0;
    status = gkgu_LineClosestPoint(s, n, point, t);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    // The squared distance is compared, so the tolerance is 1e-6 for a point at the origin and
    // 1e-5 when its largest dimension is 99.
    return ((s + t * n) - point).LengthSquared() <= 1e-12 * (1.0 + point.GetMaxDimension()) ? 1 : 0;
}

// Each direction that is not degenerate must be perpendicular to a.
static int my_all_perpendicular(const GkVector3d& a, GkVector3d* directions, int count)
{
    for (int k = 0; k < count; ++k) {
        if (directions[k].LengthSquared() > 1e-24) {
            // This normalises the caller's array in place. With a of unit length as well, the
            // product is the cosine of the angle, so the bound of 1e-12 does not depend on the
            // parametrisation.
            directions[k].Unitize();
            if (gkos_Fabs(directions[k].Dot(a)) > 1e-12)
                return 0;
        }
    }
    return 1;
}

// At a stationary distance the vector between the two points is perpendicular to both surface
// derivatives and to the curve tangent. The raw products are tried first, and the angles decide if
// one of them is too large.
int my_pass_sc_convergance_test(const GkSurface& surface, const GkVector2d& uv, const GkCurve& curve, double t)
{
    GkVector3d s, su, sv;
    long status = surface.Evaluate1stDerivatives(uv, 1, 1, s, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    GkVector3d c[2];
    status = curve.Evaluate(t, 1, 1, c);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    GkVector3d a = s - c[0];
    // The bound follows the size of the coordinates because the rounding in the difference does:
    // with a largest dimension of 999 it is 1e-9.
    double const bound = 1e-12 * (1.0 + s.GetMaxDimension());
    if (gkos_Fabs(su.Dot(a)) <= bound && gkos_Fabs(sv.Dot(a)) <= bound && gkos_Fabs(c[1].Dot(a)) <= bound)
        return 1;
    // When the points coincide the direction of a is rounding noise, so this is accepted as a hit
    // before a is normalised.
    if (a.LengthSquared() < 1e-24)
        return 1;
    a.Unitize();
    GkVector3d directions[3] = {su, sv, c[1]};
    return my_all_perpendicular(a, directions, 3);
}

int my_pass_ss_convergance_test(const GkSurface& surface1, const GkVector2d& uv1, const GkSurface& surface2,
                                const GkVector2d& uv2)
{
    GkVector3d s1, s1u, s1v, s2, s2u, s2v;
    long status = surface1.Evaluate1stDerivatives(uv1, 1, 1, s1, s1u, s1v);
    // The second surface is evaluated after a success of the first, so one check below covers
    // both.
    if (status == 1000)
        status = surface2.Evaluate1stDerivatives(uv2, 1, 1, s2, s2u, s2v);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    GkVector3d d = s1 - s2;
    if (gkos_Fabs(s1u.Dot(d)) <= 1e-12 && gkos_Fabs(s1v.Dot(d)) <= 1e-12 && gkos_Fabs(s2u.Dot(d)) <= 1e-12 &&
        gkos_Fabs(s2v.Dot(d)) <= 1e-12)
        return 1;
    // A shorter d is left as it is: its products with unit directions then stay around 1e-12 or
    // less, so coinciding points are not refused for a meaningless direction.
    if (d.LengthSquared() > 1e-24)
        d.Unitize();
    GkVector3d directions[4] = {s1u, s1v, s2u, s2v};
    return my_all_perpendicular(d, directions, 4);
}

// ---- pruning and boundary solves -------------------------------------------------

long my_cs_are_perpen_disjoint(const GkTreeNode& curveNode, const GkTreeNode& surfaceNode)
{
    // An answer of 1 means that no point pair of the two nodes can have a connecting line
    // perpendicular to the geometry, so the pair may be pruned. The proof bounds the directions
    // from the surface box to the curve box by a cone and compares it with the surface normals,
    // then with the curve tangents.
    if (surfaceNode.m_lKind != GK_PATCH_NODE && surfaceNode.m_lKind != GK_UPPER_TREE_NODE)
        return 0;
    GkVector3d axis;
    double angle = 0.0;
    // A failure answers 0: callers read any other answer as "prune", and a
    // pair that could not be tested must be kept.
    long status = surfaceNode.m_sBox.ComputeConeBoundTo(curveNode.m_sBox, axis, angle);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return 0;
    }
    // A cone opening beyond pi/2 bounds the directions too loosely to prove anything, so the pair
    // is kept.
    if (angle > 1.5707963267948966)
        return 0;
    GkBezierPatch* patch = my_node_patch(surfaceNode);
    if (!patch) {
        GKSURF_REPORT(1006);
        return 0;
    }
    // A common perpendicular runs along a surface normal, so a cone that meets none of the normals
    // settles the matter. Without a polar box the curve test below can still prune.
    GkPolarBox* normals = patch->GetPolarBox(&surfaceNode);
    if (normals && normals->IsDisjointWithCone(axis, angle))
        return 1;
    if (curveNode.m_lKind == 1 || curveNode.m_lKind == 2) {
        GkBezierSpan* span = my_node_span(curveNode);
        GkObject* owner = curveNode.m_pOwnerTree ? curveNode.m_pOwnerTree->GetOwner() : nullptr;
        if (!span || !owner || !owner->IsKindOf(14100)) {
            GKSURF_REPORT(1006);
            return 0;
        }
        GkVector3d start, end;
        GkExtent1d interval;
        span->GetEnds(static_cast<GkCurveCache*>(owner), start, end, interval);
        GkVector3d const chord = end - start;
        // A span whose ends coincide has no chord to serve as the axis of a tangent cone, and the
        // pair is kept.
        if (chord.LengthSquared() > 1e-24) {
            // The span's angle is converted from degrees to radians and widened by 3 degrees: 12
            // degrees become 15, or about 0.262. The margin leans towards keeping the pair.
            double const spread = span->m_dAngle * 3.141592653589793 / 180.0 + 0.05235987755982988;
            if (gkgu_ConesAreDisjointPerpen(chord, spread, axis, angle))
                return 1;
        }
    }
    return 0;
}

// The foot of a point on a curve from the interval's middle; a found answer
// is appended with its two parameters ordered by firstIsPoint.
static long my_cc_end_solve(const GkCurve& pointCurve, double tp, const GkCurve& curve, const GkExtent1d& interval,
                            GkSolverOperationType op, int pointFirst, GkSolutionArray& solutions)
{
    GkVector3d p;
    long status = pointCurve.EvaluatePoint(tp, p);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    int found = 0;
    GkSolution s;
    status = curve.LocalPointSolve(interval, op, p, nullptr, nullptr, nullptr, interval.Evaluate(0.5), found, s);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (found) {
        // The point solve leaves its parameter in slot 0, which is overwritten below, so it has to
        // be saved first. With tp = 0 and a foot at 0.7 the pair becomes (0, 0.7) when pointFirst
        // is set and (0.7, 0) when it is not.
        double const other = s.m_sStart.m_dParameters[0];
        s.m_lNumParameters = 2;
        s.m_sStart.m_dParameters[0] = pointFirst ? tp : other;
        s.m_sStart.m_dParameters[1] = pointFirst ? other : tp;
        solutions.Add(s);
    }
    return 1000;
}

// Collects candidates from the interval ends and from one solve between the two curves. Nothing is
// compared here, so the same answer can appear more than once. After a failure the array keeps
// what was found up to then.
long my_cc_local_solve(const GkCurve& curve1, const GkExtent1d& interval1, const GkContinuityType* ends1,
                       const GkCurve& curve2, const GkExtent1d& interval2, const GkContinuityType* ends2,
                       GkSolverOperationType& op, double tolerance, GkSolutionArray& solutions)
{
    solutions.ReSet();
    GKSURF_ASSERT(op == 3 || op == 4);
    long status = 1000;
    // An extreme distance at an end of an interval need not be perpendicular to the curve that
    // ends there, so the end is held as a fixed point and solved against the other curve. The end
    // flags choose which ends take part.
    if (ends1[0] <= 2 && (status = my_cc_end_solve(curve1, interval1.GetMin(), curve2, interval2, op, 1, solutions)) != 1000)
        return status;
    if (ends1[1] <= 1 && (status = my_cc_end_solve(curve1, interval1.GetMax(), curve2, interval2, op, 1, solutions)) != 1000)
        return status;
    // The fixed point now lies on the second curve; passing 0 keeps the parameter of curve1 in
    // slot 0.
    if (ends2[0] <= 2 && (status = my_cc_end_solve(curve2, interval2.GetMin(), curve1, interval1, op, 0, solutions)) != 1000)
        return status;
    if (ends2[1] <= 1 && (status = my_cc_end_solve(curve2, interval2.GetMax(), curve1, interval1, op, 0, solutions)) != 1000)
        return status;
    int found = 0;
    GkSolution s;
    // Starts from the middle of both intervals and yields at most one answer.
    status = curve1.LocalCurveSolve(interval1, curve2, interval2, op, tolerance, nullptr, nullptr, interval1.Evaluate(0.5),
                                    interval2.Evaluate(0.5), found, s);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (found) {
        s.m_lNumParameters = 2;
        solutions.Add(s);
    }
    return 1000;
}

// ---- intersection filtering and tangent guesses ------------------------------------

double my_convert_to_parameter_delta(const GkVector3d& derivative, const GkVector3d& displacement)
{
    // Projects the displacement on the unit tangent and divides by the speed, which turns a length
    // into a parameter step. A derivative (4, 0, 0) and a displacement (2, 5, 0) give 2 / 4 = 0.5.
    // A vanishing derivative gives a step of 0 instead of a division by zero.
    double const length = derivative.Length();
    if (length < 1e-12)
        return 0.0;
    return (derivative / length).Dot(displacement) / length;
}

long my_filter_solution(const GkSurface& surface, const GkExtent2d& uvDomain, const GkCurve& curve,
                        const GkExtent1d& tInterval, const GkContinuityType* uEnds, const GkContinuityType* vEnds,
                        const GkContinuityType* tEnds, const GkSolution& solution, int& keep)
{
    // The solution is kept unless all tests below fail; the early returns, errors included, leave
    // keep at 1. The parameters must be stored in the order t, u, v.
    keep = 1;
    double const g = solution.m_sStart.m_dValue;
    if (g < 1e-12)
        return 1000;
    double const t = solution.m_sStart.m_dParameters[0];
    GkVector2d const uv(solution.m_sStart.m_dParameters[1], solution.m_sStart.m_dParameters[2]);
    GkVector3d c[2];
    long status = curve.Evaluate(t, 1, 1, c);
    GkVector3d s0;
    if (status == 1000)
        status = surface.EvaluatePoint(uvDomain.Evaluate(0.456, 0.6789), s0);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    double scale = c[0].GetMaxDimension();
    if (s0.GetMaxDimension() > scale)
        scale = s0.GetMaxDimension();
    // The gap of a hit is the rounding of the surface's evaluation, and that
    // grows with the size of the whole surface, not of the box searched: a
    // small box near the middle of a plane or cylinder a million long sees
    // gaps of 1e-10 from points whose coordinates are below one.
    GkExtent2d const natural = surface.GetNaturalUVDomain();
    // The corners are evaluated just while the gap is still too large for the scale known so far,
    // which spares the work for a clear hit. A corner with a dimension of 1e6 raises the bound to
    // about 1e-5.
    for (int k = 0; k < 2 && g >= 1e-11 * (scale + 1.0); ++k) {
        GkVector3d corner;
        status = surface.EvaluatePoint(k ? natural.GetMax() : natural.GetMin(), corner);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        if (corner.GetMaxDimension() > scale)
            scale = corner.GetMaxDimension();
    }
    if (g < 1e-11 * (scale + 1.0))
        return 1000;
    GkVector3d s, su, sv;
    status = surface.Evaluate1stDerivatives(uv, 1, 1, s, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d n = su * sv;
    // Where the first derivatives give no usable normal, as at a pole, the surface is asked for
    // one directly.
    if (n.LengthSquared() < 1e-24) {
        status = surface.EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    status = n.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d const d = c[0] - s;
    // A gap along the normal and across the curve is a true closest approach, which is kept
    // although the two do not meet.
    if (d.LengthSquared() > 1e-24 && c[1].LengthSquared() > 1e-24 && n.IsParallelTo(d, 5.0) &&
        c[1].IsPerpendicularTo(d, 5.0))
        return 1000;
    // The gap vector d runs from the surface to the curve, so a positive product means that the
    // distance grows as t moves inwards from the start. The end is then a local minimum of the
    // interval; at the far end the sign is reversed.
    if (tEnds[0] <= 2 && my_same_param(t, tInterval.GetMin()) && c[1].Dot(d) > 0.0)
        return 1000;
    if (tEnds[1] <= 2 && my_same_param(t, tInterval.GetMax()) && c[1].Dot(d) < 0.0)
        return 1000;
    // Moving the surface point along su shortens d by that step, so the signs are opposite to
    // those of the curve: at the low end a negative product means that the distance grows inwards.
    if (uEnds[0] <= 2 && my_same_param(uv.x, uvDomain.GetMin().x) && d.Dot(su) < 0.0)
        return 1000;
    if (uEnds[1] <= 2 && my_same_param(uv.x, uvDomain.GetMax().x) && d.Dot(su) > 0.0)
        return 1000;
    if (vEnds[0] <= 2 && my_same_param(uv.y, uvDomain.GetMin().y) && d.Dot(sv) < 0.0)
        return 1000;
    if (vEnds[1] <= 2 && my_same_param(uv.y, uvDomain.GetMax().y) && d.Dot(sv) > 0.0)
        return 1000;
    // What is left is neither a hit nor a closest approach, inside the box or at one of its
    // limits.
    keep = 0;
    return 1000;
}

// Evaluates expr once and returns a failure from the enclosing function, which must therefore
// return long. The do/while form makes it a single statement, so it can follow an if without
// braces.
#define GKSOLVE_CHECK(expr)            \
    do {                               \
        long const my_s = (expr);      \
        if (my_s != 1000) {            \
            GKSURF_REPORT(my_s);       \
            return my_s;               \
        }                              \
    } while (0)

// Near a tangency a curve can cross a surface twice close together. Both are replaced at the
// current position by a line or a circle of the same curvature, the two shapes are intersected,
// and the crossing farther away becomes the new guess. A found of 0 with status 1000 means that
// there is no such guess.
long my_find_additional_tangent_guess(const GkSurface& surface, const GkExtent2d& uvDomain, const GkCurve& curve,
                                      const GkExtent1d& tInterval, const GkVector2d& uv, double t, int& found,
                                      GkVector2d& newUV, double& newT)
{
    found = 0;
    GkVector3d n;
    GKSOLVE_CHECK(surface.EvaluateNormal(uv, 1, 1, n));
    GkVector3d c[2];
    GKSOLVE_CHECK(curve.Evaluate(t, 1, 1, c));
    GkVector3d const cd = c[1];
    // The construction makes sense near a tangency, so the curve has to run nearly at right angles
    // to the surface normal; vanishing vectors are turned away first.
    if (cd.LengthSquared() <= 1e-24 || n.LengthSquared() <= 1e-24 || !cd.IsPerpendicularTo(n, 20.0))
        return 1000;
    GkVector3d w;
    double kn = 0.0;
    GKSOLVE_CHECK(surface.EvaluateNormalSection(uv, 1, 1, cd, w, kn, n));
    GkVector3d s;
    GKSOLVE_CHECK(surface.EvaluatePoint(uv, s));
    GkVector3d g[3];
    GKSOLVE_CHECK(curve.EvaluateGeometric(t, 2, 1, g));
    GkVector3d k = g[2];
    // The length has to be taken before k is normalised, since it is the curvature and its inverse
    // the radius. A straight curve gets radius 0 here and is treated as a line below.
    double const kc = k.Length();
    if (kc > 1e-12)
        GKSOLVE_CHECK(k.Unitize());
    GkVector3d b = w * n;
    GKSOLVE_CHECK(b.Unitize());
    double const rc = kc > 1e-12 ? gkos_Fabs(1.0 / kc) : 0.0;
    GkVector3d const cc = c[0] + rc * k;

    // 1: a line and a circle, 2: two circles.
    int kind = 0;
    GkVector3d lineOrigin, lineDir, circleCentre, circleNormal, otherCentre;
    double circleRadius = 0.0, otherRadius = 0.0;
    // A flat surface section is taken as a line and the curve as a circle. If the curve is
    // straight too, there is no second crossing to look for.
    if (gkos_Fabs(kn) < 1e-12) {
        if (kc < 1e-12)
            return 1000;
        GkVector3d p = cd * k;
        if (p.LengthSquared() < 1e-24)
            return 1000;
        GKSOLVE_CHECK(p.Unitize());
        lineOrigin = s;
        lineDir = w;
        GKSOLVE_CHECK(lineDir.Unitize());
        circleCentre = cc;
        circleNormal = p;
        circleRadius = rc;
        kind = 1;
    } else {
        GKSOLVE_CHECK(n.Unitize());
        double const rs = gkos_Fabs(1.0 / kn);
        // The sign of kn picks the side of the surface: with kn = -0.5 the radius is 2 and the
        // centre lies two units against n.
        GkVector3d const cs = s + (1.0 / kn) * n;
        // A radius more than twice the other is flattened to a line. With rs = 1 and rc = 3 the
        // curve becomes the line; with rs = 3 and rc = 1 the section does; with rs = 1 and rc =
        // 1.5 both stay circles.
        if (kc < 1e-12 || rc > 2.0 * rs) {
            lineOrigin = c[0];
            lineDir = cd;
            GKSOLVE_CHECK(lineDir.Unitize());
            circleCentre = cs;
            circleNormal = b;
            circleRadius = rs;
            kind = 1;
        } else if (rs > 2.0 * rc) {
            GkVector3d const p = cd * k;
            if (p.LengthSquared() < 1e-24)
                return 1000;
            lineOrigin = s;
            lineDir = w;
            GKSOLVE_CHECK(lineDir.Unitize());
            circleCentre = cc;
            circleNormal = b;
            circleRadius = rc;
            kind = 1;
        } else {
            GKSOLVE_CHECK(k.Unitize());
            GkVector3d p = cd * k;
            if (p.LengthSquared() < 1e-24)
                return 1000;
            // The circle routine takes a unit plane normal.
            GKSOLVE_CHECK(p.Unitize());
            // The larger circle goes first, together with the normal that belongs to it.
            if (rs > rc) {
                circleNormal = b;
                circleCentre = cs;
                circleRadius = rs;
                otherCentre = cc;
                otherRadius = rc;
            } else {
                circleNormal = p;
                circleCentre = cc;
                circleRadius = rc;
                otherCentre = cs;
                otherRadius = rs;
            }
            kind = 2;
        }
    }
    GkVector3d displacement;
    unsigned long count = 0;
    if (kind == 1) {
        double params[2] = {0.0, 0.0};
        GKSOLVE_CHECK(gkgu_LineCoPlanarCircleIntersect(lineOrigin, lineDir, circleCentre, circleNormal, circleRadius,
                                                       1e-12, count, params));
        if (count != 2)
            return 1000;
        // The line starts at the current position, so the parameter nearer to 0 is the crossing
        // already known. From 0.001 and 1.4 the second is taken, and as lineDir has unit length it
        // is also the distance to move.
        double const far = gkos_Fabs(params[0]) > gkos_Fabs(params[1]) ? params[0] : params[1];
        displacement = far * lineDir;
    } else {
        GkVector3d points[2];
        GKSOLVE_CHECK(gkgu_CircleCoPlanarCircleIntersect(circleNormal, circleCentre, circleRadius, otherCentre,
                                                         otherRadius, 1e-12, count, points));
        if (count != 2)
            return 1000;
        displacement = (points[0].DistanceBetweenSquared(s) > points[1].DistanceBetweenSquared(s) ? points[0]
                                                                                                    : points[1]) -
                       s;
    }
    GkVector3d p, su, sv;
    GKSOLVE_CHECK(surface.Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
    found = 1;
    // One displacement in space is turned into steps of t, u and v through the first derivatives,
    // so the result is a first-order start value and not a solved intersection.
    newT = t + my_convert_to_parameter_delta(cd, displacement);
    newUV = GkVector2d(uv.x + my_convert_to_parameter_delta(su, displacement),
                       uv.y + my_convert_to_parameter_delta(sv, displacement));
    int const tOut = !tInterval.ContainsValue(newT) && gkos_Fabs(tInterval.ClampValue(newT) - newT) >= 1e-12;
    int const uvOut = !uvDomain.ContainsPoint2d(newUV, 1e-12);
    // The guess is dropped when both parts leave their domains. If one does, it is clamped: a newT
    // of 1.2 on the interval 0 to 1 becomes 1 and the guess stands.
    if (tOut && uvOut) {
        found = 0;
        return 1000;
    }
    newT = tInterval.ClampValue(newT);
    newUV = uvDomain.ClampPoint2d(newUV);
    return 1000;
}

} // namespace gksolve
