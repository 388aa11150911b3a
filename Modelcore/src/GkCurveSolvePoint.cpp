// The span-tree search behind the point problems of a curve: a one-node tree
// holding the point is paired with the Bezier spans of the curve's cache, the
// spans that cannot hold an answer are pruned by their boxes and turning, and
// the rest are solved from a few start parameters each.

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveSolveInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <utility>
#include <vector>

// Answers queries between a point and a curve, such as nearest point, on-curve test and
// perpendicular feet, one pair of tree nodes at a time. my_search_cache supplies the span tree,
// borrowed from the cache manager or built privately, and registers converted curves so that
// my_cached_curve can lead back to the original. GkCPGlobalSolver plugs two steps into
// GkGlobalSolver: BranchMayContainAnswers drops pairs, and LocalSolve solves one leaf span and
// files its answers through AddSortedSolution. Both steps read the operation, tolerance and span
// slack held in the solver. A privately built cache dies with its my_search_cache, which must
// therefore outlive the search.
GkFindPCExtremaEFO::GkFindPCExtremaEFO(const GkCurve& curve, const GkVector3d& point, double tolerance,
                                       GkSolverOperationType operation)
    : m_rCurve(curve), m_rPoint(point), m_dTolerance(tolerance), m_eOperation(operation), m_bScaled(0),
      m_lScaleCount(0)
{
}

GkFindPCExtremaEFO::~GkFindPCExtremaEFO() {}

GkCPDistAtENFO::GkCPDistAtENFO(const GkCurve& curve, const GkVector3d& point, double squaredDistance)
    : m_rCurve(curve), m_rPoint(point), m_dSquaredDistance(squaredDistance)
{
}

GkCPDistAtENFO::~GkCPDistAtENFO() {}

// ---------------------------------------------------------------------------
// Helpers shared by the span solvers.

namespace {

// The caches of converted curves, each with the curve it stands for, while
// their holders live.
std::vector<std::pair<const GkCurveCache*, const GkCurve*>>& my_converted_caches()
{
    static std::vector<std::pair<const GkCurveCache*, const GkCurve*>> caches;
    return caches;
}

} // namespace

const GkCurve* my_cached_curve(const GkCurveCache* cache)
{
    if (!cache)
        return nullptr;
    // The registry is asked first because a converted cache's own GetCurve would give the
    // approximation, not the curve the caller searched.
    for (auto const& entry : my_converted_caches())
        if (entry.first == cache)
            return entry.second;
    return cache->GetCurve();
}

// Leaves m_pCache null when no usable cache can be had, so callers must test for that. With lazy
// set, a B-spline's cache is accepted before its tree exists, and Searchable repeats the tree test
// later.
my_search_cache::my_search_cache(const GkCurve& curve, int lazy)
    : m_pScratch(nullptr), m_pConverted(nullptr), m_pOwned(nullptr), m_pCache(nullptr), m_dSlack(0.0)
{
    GkCurveCache* cache = nullptr;
    int const spline = curve.IsKindOf(GK_TYPE_BSPLINE_CURVE);
    if (curve.GetContext() && spline) {
        // This cache belongs to the manager, so it is not put in m_pOwned and the destructor
        // leaves it alone.
        GkCacheObj* held = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, &curve);
        if (held && held->IsKindOf(14100))
            cache = static_cast<GkCurveCache*>(held);
    } else {
        const GkContext* context = curve.GetContext();
        // A curve without a context still needs one for the conversion and the cache, so a private
        // one is made and kept until destruction.
        if (!context)
            context = m_pScratch = new GkContext(1000, 200, 200, 200);
        // The settings are the cache manager's for curves.
        GkExtent1d const interval = curve.GetNaturalInterval();
        double const length = curve.ApproximateLength(interval, 5);
        const GkCurve* cached = &curve;
        if (!spline) {
            // The conversion is held ten times tighter than the chord height given to the cache
            // below: a length of 500 gives 0.2 here and 2 there. A zero length falls back to 1e-9
            // so that the tolerance stays positive.
            double const tolerance = length > 0.0 ? length / 2500.0 : 1e-9;
            long const status = curve.CreateNonRationalNurb(*context, tolerance, m_pConverted);
            if (status != 1000 && m_pConverted) {
                delete m_pConverted;
                m_pConverted = nullptr;
            }
            // After a failed conversion this is null, which skips the build below and leaves the
            // object without a cache.
            cached = m_pConverted;
        }
        if (cached) {
            m_pOwned =
                new (*context) GkCurveCache(*cached, interval, 1, length / 250.0, 15.0, 0.0, 0, 1, 0.0, 0.0001);
            if (m_pOwned && m_pOwned->Tessellate() == 1000)
                cache = m_pOwned;
        }
    }
    if (cache && lazy && spline)
        m_pCache = cache;
    else if (cache && cache->GetTree() && cache->GetTree()->GetTopNode())
        m_pCache = cache;
    // Curves cached through an approximation: the cache manager's chord
    // height bounds how far the approximation strays.
    if (m_pCache && !spline) {
        // The slack repeats the length / 250 chord height used to build the cache; the two must
        // change together, or pruning could drop spans whose true curve is still in reach.
        m_dSlack = curve.ApproximateLength(curve.GetNaturalInterval(), 5) / 250.0;
        my_converted_caches().emplace_back(m_pCache, &curve);
    }
}

GkCurveCache* my_search_cache::Searchable() const
{
    GkTree* const tree = m_pCache ? m_pCache->GetTree() : nullptr;
    return tree && tree->GetTopNode() ? m_pCache : nullptr;
}

my_search_cache::~my_search_cache()
{
    // The registry entry goes first, since it holds the address of a cache about to be deleted; a
    // later cache at the same address would otherwise be matched to the wrong curve.
    auto& caches = my_converted_caches();
    for (auto it = caches.begin(); it != caches.end(); ++it)
        if (it->first == m_pOwned) {
            caches.erase(it);
            break;
        }
    // Users go before what they use: the cache was built on the converted curve, and both were
    // made with the scratch context.
    delete m_pOwned;
    delete m_pConverted;
    delete m_pScratch;
}

// Distance from p to the curve point at t, measured across the view direction, which is expected
// to be of unit length. Outside operations 11 to 14 the result is signed: negative when the offset
// points against sign.
double my_get_proj_dist(const GkCurve& curve, double t, const GkVector3d& p, const GkVector3d& view, int flip,
                        const GkVector3d& sign, GkSolverOperationType operation)
{
    GkVector3d c(0.0, 0.0, 0.0);
    long const status = curve.EvaluatePoint(t, c);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    GkVector3d const D = p - c;
    // The double cross product removes the part of D along view. With view (0,0,1) and D (3,4,7)
    // it gives (3,4,0), so L is 5.
    GkVector3d W = (view * D) * view;
    double L = W.Length();
    if (operation == 13 || operation == 14 || operation == 11 || operation == 12)
        return L;
    // D runs from the curve to p; flipping makes the sign tell on which side of p the curve point
    // lies.
    if (flip)
        W = -W;
    if (sign.Dot(W) < 0.0)
        L = -L;
    return L;
}

// Angle from a to b about the axis, or 1e20 when there is no usable one: either point lies within
// 1e-12 of axisPoint, or b is on the negative side of the half-plane given by side.
double my_get_proj_signed_angle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& axisPoint,
                                const GkVector3d& axis, const GkVector3d& side)
{
    GkVector3d const pa = a - axisPoint;
    if (pa.LengthSquared() < 1e-24)
        return 1e20;
    GkVector3d const pb = b - axisPoint;
    if (pb.LengthSquared() < 1e-24 || pb.Dot(side) < 0.0)
        return 1e20;
    double angle = 0.0;
    axis.CCWAngleBetween(pa, pb, angle);
    return angle;
}

// Returns 1 when two spans, given by a point and chord direction each, cannot share a
// perpendicular because their chords differ by more than both spans turn together. A 0 means
// undecided, not that an answer exists. Turns are in degrees.
int my_chords_rule_out(const GkVector3d& a, const GkVector3d& c, const GkVector3d& d, const GkVector3d& f,
                       double turn1, double turn2, long& status)
{
    status = 1000;
    double x = 0.0, y = 0.0;
    if (gkgu_LineLineClosestPoint(a, c, d, f, x, y) != 1000)
        return 0;
    // The angle argument is applied to lines that meet; skew lines, with closest points 1e-12 or
    // more apart, are left undecided.
    if ((a + x * c - (d + y * f)).LengthSquared() >= 1e-24)
        return 0;
    double theta = 0.0;
    status = c.AngleBetween(f, theta);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return 0;
    }
    theta = theta * 180.0 / 3.141592653589793;
    // Lines have no direction, so the angle is folded into 0 to 90. For example 150 becomes 30,
    // and 0.99 * 30 = 29.7 rules the pair out for turns of 20 and 5 but not for 20 and 10.
    if (theta > 90.0)
        theta = 180.0 - theta;
    return 0.99 * theta - 1e-12 > turn1 + turn2;
}

// Rules out a span with chord b to c against the segment d to e when both ends lie at a steeper
// angle than the span turns and project to the same chord parameter, so the segment stands square
// to the chord.
int my_slab_rules_out(const GkVector3d& b, const GkVector3d& c, const GkVector3d& d, const GkVector3d& e,
                      double turn)
{
    double kd = 0.0, ke = 0.0;
    double const ad = gkgu_SegmentPointAngleDegToPurpen(b, c, d, kd);
    double const ae = gkgu_SegmentPointAngleDegToPurpen(b, c, e, ke);
    return (ad < ae ? ad : ae) > turn && gkos_Fabs(kd - ke) < 1e-12;
}

// The local solve stops once the distance function is below its accuracy,
// which leaves the foot up to some 1e-8 off; two Newton steps of the same
// equation bring an interior foot to rounding.
static long my_polish_foot(const GkCurve& curve, const GkExtent1d& I, const GkVector3d& P, GkSolution& answer)
{
    double t = answer.m_sStart.m_dParameters[0];
    // An answer at an end of the interval may be there because the interval stops, not because it
    // is a foot, so Newton must not pull it away.
    if (I.IsValueOnBoundary(t, 1e-12 * (1.0 + gkos_Fabs(t))))
        return 1000;
    GkFindPCExtremaEFO function(curve, P, 0.0, 5);
    double const limit = 1e-6 * (1.0 + I.GetLength());
    int moved = 0;
    for (int step = 0; step < 2; ++step) {
        double f = 0.0, df = 0.0;
        int converged = 0;
        if (function.Evaluate(t, f, df, converged) != 1000 || gkos_Fabs(df) < 1e-300)
            break;
        double const next = t - f / df;
        // A step this large means the iteration is heading for another root, so the last good t is
        // kept. For an interval of length 1 the limit is 2e-6.
        if (gkos_Fabs(next - t) > limit || !I.ContainsValue(next))
            break;
        t = next;
        moved = 1;
    }
    if (!moved)
        return 1000;
    GkVector3d c;
    long const status = curve.EvaluatePoint(t, c);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // Parameter and distance are replaced together so that sorting by value matches the new foot.
    answer.m_sStart.m_dParameters[0] = t;
    answer.m_sStart.m_dValue = (c - P).Length();
    return 1000;
}

// ---------------------------------------------------------------------------

GkCPGlobalSolver::GkCPGlobalSolver(const GkContext& context, GkTree* pointTree, GkTree* spanTree,
                                   const GkExtent1d& interval)
    : GkGlobalSolver(pointTree, spanTree, 1), m_pInterval(&interval), m_pSolverContext(&context)
{
}

GkCPGlobalSolver::~GkCPGlobalSolver() {}

long GkCPGlobalSolver::BranchMayContainAnswers(GkTreeNode** pair)
{
    if (m_eOperation != 5) {
        double const tolerance = m_dTolerance;
        // The tolerance is widened just for the base class test, so that a span is not dropped
        // over the approximation's error, and is put back because LocalSolve reads the same
        // member.
        m_dTolerance = my_prune_tolerance() + m_dSpanSlack;
        long const answer = GkGlobalSolver::BranchMayContainAnswers(pair);
        m_dTolerance = tolerance;
        return answer;
    }
    GkTreeNode* node = pair[1];
    if (node->m_lKind != 1 && node->m_lKind != 2)
        return 1;
    GkBezierSpan* span = my_node_span(node);
    if (!span) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    // Beyond 90 degrees of turning the chord says too little about the tangents, so the span is
    // kept.
    if (span->m_dAngle > 90.0)
        return 1;
    GkVector3d e0, e1;
    GkExtent1d run;
    span->GetEnds(my_node_cache(node), e0, e1, run);
    double s = 0.0;
    double const a = gkgu_SegmentPointAngleDegToPurpen(e0, e1, pair[0]->m_sBox.GetMin(), s);
    // A foot needs a tangent square to the line to the point, and tangents stray from the chord by
    // at most the turning. With a turn of 20, an angle of 25 gives 24.75 and prunes, while 20.1
    // gives 19.9 and keeps the span.
    return a * 0.99 - 1e-12 > span->m_dAngle ? 0 : 1;
}

// Solves one leaf span against the point, clipped to the search interval. Returning 1000 without
// adding a solution means the span holds no answer; other codes are failures.
long GkCPGlobalSolver::LocalSolve(GkTreeNode** pair, int& flag)
{
    flag = 0;
    GkVector3d const P = pair[0]->m_sBox.GetMin();
    GkTreeNode* node = pair[1];
    GkBezierSpan* span = my_node_span(node);
    if (!span) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GK_CURVE_ASSERT(node->m_lKind == 1);
    GkSolverOperationType const op = m_eOperation;
    double const tol = m_dTolerance;
    GkBSplineCurve piece(span->GetBezierPtr(), 3, 1);
    piece.OnStack(m_pSolverContext);
    const GkCurve& curve = my_solve_curve(my_node_cache(node), piece);
    GkExtent1d I = piece.GetNaturalInterval();
    GkContinuityType startMark = span->m_eStartContinuity, endMark = span->m_eEndContinuity;
    const GkExtent1d& J = *m_pInterval;
    if (I.GetMax() < J.GetMin() || I.GetMin() > J.GetMax())
        return 1000;
    // Where the search interval ends inside or at the end of this span, the end counts as a break:
    // the extreme may sit there without being a perpendicular foot, which the angle test below
    // must take into account.
    if (J.GetMin() >= I.GetMin())
        startMark = GK_CONTINUITY_GAP;
    if (I.GetMax() >= J.GetMax())
        endMark = GK_CONTINUITY_GAP;
    if (I.GetMin() < J.GetMin() || I.GetMax() > J.GetMax()) {
        I = GkExtent1d(I.GetMin() > J.GetMin() ? I.GetMin() : J.GetMin(), I.GetMax() < J.GetMax() ? I.GetMax() : J.GetMax());
        // Spans that merely touch the interval shrink to nothing here, for example [0,1] against
        // [1,3], and are left to the neighbouring span.
        if (gkos_Fabs(I.GetMax() - I.GetMin()) < 1e-12 * (1.0 + gkos_Fabs(I.GetMax())))
            return 1000;
    }
    // The oriented box bounds the span closely: spans farther than the best
    // answer (or the tolerance of an on-curve test) need no solve.
    if (op == 3 || op == 0) {
        double const boxDistance = span->GetPseudoBox()->DistanceToPoint(P) - m_dSpanSlack;
        if (op == 0 && boxDistance > tol)
            return 1000;
        if (op == 3) {
            double d = boxDistance - my_prune_tolerance();
            // Clamped before squaring: a margin larger than the box distance gives, say, -5, whose
            // square 25 would look far away.
            d = d > 0.0 ? d : 0.0;
            if (d * d > m_dBestAnswerSoFarSq)
                return 1000;
        }
    }
    // Perpendicular feet can be pruned by angle outright; operations 3 and 4 also accept span
    // ends, so they need both ends to continue smoothly.
    int const angleTest = span->m_dAngle < 90.0 &&
                          (op == 5 || ((op == 3 || op == 4) && startMark > 2 && endMark > 2));
    GkVector3d E0, E1;
    long status = curve.EvaluatePoint(I.GetMin(), E0);
    if (status == 1000)
        status = curve.EvaluatePoint(I.GetMax(), E1);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkSortKeyType const byValue = 2, byParameter = 1;
    // Without a chord there is nothing to project on, so the span is treated as a point, and the
    // operations that need a direction get no answer from it.
    if ((E1 - E0).LengthSquared() < 1e-24) {
        if (op != 0 && op != 3 && op != 4)
            return 1000;
        double const dist = (E1 - P).Length();
        if (op == 0 && dist > tol)
            return 1000;
        GkSolution point;
        point.m_lType = GK_ST_SINGLE_VALUE;
        point.m_pNodes[0] = pair[0];
        point.m_pNodes[1] = pair[1];
        point.m_lNumParameters = 1;
        point.m_sStart.m_dValue = dist;
        point.m_sStart.m_dParameters[0] = I.GetMin();
        AddSortedSolution(point, op == 3 || op == 4 ? byValue : byParameter);
        return 1000;
    }
    double s = 0.0;
    double const a = gkgu_SegmentPointAngleDegToPurpen(E0, E1, P, s);
    double starts[4];
    unsigned long count = 0;
    // The projection of the point on the chord, clamped to the span, is the best first guess. On
    // [2,4], s = 0.25 starts at 2.5 and s = 1.3 starts at 4.
    if (op != 6)
        starts[count++] = I.Evaluate(s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s));
    starts[count++] = I.Evaluate(0.5);
    starts[count++] = I.GetMin();
    starts[count++] = I.GetMax();
    if (angleTest && a * 0.99 - 1e-12 > span->m_dAngle)
        return 1000;
    // The on-curve test is a nearest-point solve from the projected start alone, judged against
    // the tolerance afterwards.
    GkSolverOperationType const local = op == 0 ? 3 : op;
    if (op == 0)
        count = 1;
    GkSortKeyType const addKey = (op == 3 || op == 4 || (op >= 8 && op <= 14)) ? byValue : byParameter;
    // The two keys differ for operation 8 alone: answers that moved are sorted by value, those
    // that stayed put by parameter.
    GkSortKeyType const heldKey = (op == 3 || op == 4 || (op >= 9 && op <= 14)) ? byValue : byParameter;
    double const ptScale = 1e-12 * (1.0 + P.GetMaxDimension());
    double firstValue = 1e20;
    GkSolution held[4];
    unsigned long heldCount = 0;
    double added[4], addedValue[4];
    unsigned long addedCount = 0;
    for (unsigned long i = 0; i < count; ++i) {
        double const u = starts[i];
        GkSolution answer;
        int got = 0;
        if ((op >= 10 && op <= 14) || op == 19) {
            if (!m_pDirections)
                return 1000;
            GkCurvePropertyType kind = GK_CURVE_PROPERTY_PLANE_CROSSING;
            double value = 0.0;
            GkVector3d vectors[2];
            GkVector3d S(0.0, 0.0, 0.0);
            if (op <= 12) {
                // The plane through P spanned by both directions; parallel directions give no
                // normal and end in the error return. With N (0,0,1) and P (1,2,3) the offset is
                // -3, the plane z = 3.
                GkVector3d N = m_pDirections[1] * m_pDirections[0];
                status = N.Unitize();
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                vectors[0] = N;
                value = -N.Dot(P);
                S = m_pDirections[1];
            } else if (op <= 14) {
                kind = op == 13 ? GK_CURVE_PROPERTY_NEAREST_TO_AXIS : GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS;
                vectors[0] = P;
                vectors[1] = m_pDirections[0];
            } else {
                const GkVector3d& A = m_pDirections[0];
                const GkVector3d& C = m_pDirections[1];
                kind = GK_CURVE_PROPERTY_CYLINDER_CROSSING;
                vectors[0] = C;
                vectors[1] = A;
                // Radius of the cylinder through P about the axis through C, given a unit A: A
                // (0,0,1), C at the origin and P (3,4,7) give 5.
                value = ((A * (P - C)) * A).Length();
                S = m_pDirections[2];
            }
            if (curve.LocalPropertyAnalysis(I, kind, u, &value, vectors, got, answer) != 1000)
                continue;
            if (got) {
                double const t = answer.m_sStart.m_dParameters[0];
                if (op == 19) {
                    GkVector3d Q;
                    status = curve.EvaluatePoint(t, Q);
                    if (status != 1000) {
                        GK_CURVE_REPORT(status);
                        return status;
                    }
                    // The analysis finds where the crossing is; the value that answers are ranked
                    // by is set here, an angle for operation 19 and a projected distance
                    // otherwise.
                    answer.m_sStart.m_dValue =
                        my_get_proj_signed_angle(P, Q, m_pDirections[1], m_pDirections[0], m_pDirections[2]);
                } else {
                    answer.m_sStart.m_dValue = my_get_proj_dist(curve, t, P, m_pDirections[0], 1, S, op);
                }
            }
        } else {
            if (curve.LocalPointSolve(I, local, P, &m_dTolerance, &m_dAtDistanceSq, m_pDirections, u, got, answer) !=
                1000)
                continue;
        }
        // For feet, one start without an answer says nothing about the others; for the other
        // operations it ends the tries, and answers found so far are still filed.
        if (!got) {
            if (op == 5)
                continue;
            break;
        }
        if (local == 3 || local == 4 || local == 5) {
            status = my_polish_foot(curve, I, P, answer);
            if (status != 1000)
                return status;
        }
        double const v = answer.m_sStart.m_dValue, t = answer.m_sStart.m_dParameters[0];
        if (i == 0)
            firstValue = v;
        if (op == 0 && v > tol)
            return 1000;
        // Keeps values that are negative through rounding alone; the allowance grows with the
        // point's coordinates, about 1e-9 for a largest coordinate of 999.
        if (op == 8 && v < -ptScale)
            continue;
        answer.m_lType = GK_ST_SINGLE_VALUE;
        answer.m_lNumParameters = 1;
        answer.m_pNodes[0] = pair[0];
        answer.m_pNodes[1] = pair[1];
        // A start that is already an answer, with the same value as the first, hints at a constant
        // distance. It is held back until all starts are seen, since four such answers may really
        // be one range.
        if (gkos_Fabs(t - u) < 1e-12 && gkos_Fabs(v - firstValue) < 1e-12) {
            held[heldCount++] = answer;
            continue;
        }
        // The local solve stops within its accuracy of a foot: starts that
        // reach the same foot of one span give it once.
        int again = 0;
        for (unsigned long k = 0; k < addedCount && !again; ++k)
            again = gkos_Fabs(added[k] - t) < 1e-7 * (1.0 + I.GetLength()) && gkos_Fabs(addedValue[k] - v) < 1e-6;
        if (again)
            continue;
        added[addedCount] = t;
        addedValue[addedCount++] = v;
        AddSortedSolution(answer, addKey);
    }
    // One or two unmoved starts prove no constant stretch, so they are filed as separate points.
    if (heldCount <= 2) {
        for (unsigned long i = 0; i < heldCount; ++i)
            AddSortedSolution(held[i], heldKey);
        return 1000;
    }
    // A span every start of which stays put (an arc about the point) is one
    // range of equal answers, when its two ends are among them.
    const GkSolution* atMin = nullptr;
    const GkSolution* atMax = nullptr;
    unsigned long atEnds = 0;
    for (unsigned long i = 0; i < heldCount; ++i) {
        double const t = held[i].m_sStart.m_dParameters[0];
        if (gkos_Fabs(t - I.GetMin()) < 1e-12) {
            atMin = &held[i];
            ++atEnds;
        } else if (gkos_Fabs(t - I.GetMax()) < 1e-12) {
            atMax = &held[i];
            ++atEnds;
        }
    }
    if (atEnds == 2 && atMin && atMax) {
        // Copying the answer at the lower end carries over its nodes and start, so the range runs
        // from the lower to the upper parameter.
        GkSolution range = *atMin;
        range.m_lType = GK_ST_RANGE_OF_VALUES;
        range.m_sEnd = atMax->m_sStart;
        AddSortedSolution(range, heldKey);
    }
    return 1000;
}
