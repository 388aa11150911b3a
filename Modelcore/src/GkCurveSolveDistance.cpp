// The span-tree search behind the curve/curve distance problems: pairs of
// Bezier spans are pruned by boxes, turning and chord slabs, their break ends
// are solved against the other span, and a few start pairs per span pair are
// refined by the local curve/curve solve.

#include "GkBSplineCurve.h"
#include "GkCurveSolveInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cmath>

// Sets up the equation objects of two curve/curve problems and runs the pruned search over pairs
// of nodes taken from two span trees. BranchMayContainAnswers decides whether a node pair can be
// dropped, and LocalSolve turns a pair of leaf spans into answers for the sorted solution list.
// Both read the operation, tolerance, span slack and directions held by the solver. LocalSolve
// also reads the best squared distance so far and tightens it for nearest distance, so earlier
// pairs make later ones cheaper to reject. Long results use 1000 for success, while the branch
// test answers 0 or 1 and passes failures on as status values.
GkCCIntersectENFO::GkCCIntersectENFO(const GkCurve& a, const GkCurve& b, double value, const GkVector3d& u,
                                     const GkVector3d& v)
    : m_rCurveA(a), m_rCurveB(b), m_dValue(value), m_vU(u), m_vV(v)
{
    // The two directions must be perpendicular unit vectors. For a squared length near 1 the
    // allowed error is about 2e-12.
    GK_CURVE_ASSERT(gkos_Fabs(v.Dot(u)) < 1e-12);
    GK_CURVE_ASSERT(gkos_Fabs(u.LengthSquared() - 1.0) < 1e-12 * (u.LengthSquared() + 1.0));
    GK_CURVE_ASSERT(gkos_Fabs(v.LengthSquared() - 1.0) < 1e-12 * (v.LengthSquared() + 1.0));
}

GkCCIntersectENFO::~GkCCIntersectENFO() {}

// The vectors are held by pointer, so the caller's array has to outlive this object.
GkFindCCNormalENFO::GkFindCCNormalENFO(const GkCurve& c1, const GkCurve& c2, double eps, double target,
                                       GkSolverOperationType operation, const GkVector3d* vectors)
    : m_rCurve1(c1), m_rCurve2(c2), m_dEps(eps), m_dTarget(target), m_eOperation(operation), m_pVectors(vectors),
      m_lEvaluations(0), m_bCoincident(0)
{
}

GkFindCCNormalENFO::~GkFindCCNormalENFO() {}

// ---------------------------------------------------------------------------

GkCCGlobalSolver::GkCCGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1,
                                   const GkExtent1d& interval2)
    : GkGlobalSolver(tree1, tree2, 1), m_rInterval1(interval1), m_rInterval2(interval2)
{
}

GkCCGlobalSolver::~GkCCGlobalSolver() {}

// Returns 0 to drop the pair and 1 to keep it. A failure comes back as its status code, which is
// also nonzero. Doubtful cases answer 1, since a wrong 0 would lose answers for good.
long GkCCGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    GkSolverOperationType const op = m_eOperation;
    // Boxes further apart than twice the wanted distance are dropped: with a distance of 5, a gap
    // of 10.5 is dropped and a gap of exactly 10 is kept.
    if (op == 20)
        return nodes[0]->m_sBox.MinimumDistance(nodes[1]->m_sBox) > 2.0 * m_dAtDistance ? 0 : 1;
    if (op != 5 && op != 18) {
        // The base test runs with the tolerance widened by how far the spans may stray from the
        // curves, for example 0.01 + 0.002 = 0.012. The old value must be put back, because
        // LocalSolve reads the same field and judges answers by the unwidened tolerance.
        double const tolerance = m_dTolerance;
        m_dTolerance += m_dSpanSlack;
        long const answer = GkGlobalSolver::BranchMayContainAnswers(nodes);
        m_dTolerance = tolerance;
        return answer;
    }
    // Only operations 5 and 18 get here. Their tests need a span on both nodes, so a pair with a
    // spanless node is kept and decided further down the tree.
    for (int i = 0; i < 2; ++i)
        if (nodes[i]->m_lKind != 1 && nodes[i]->m_lKind != 2)
            return 1;
    GkBezierSpan* s1 = my_node_span(nodes[0]);
    GkBezierSpan* s2 = my_node_span(nodes[1]);
    if (!s1 || !s2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    double const turn1 = s1->m_dAngle, turn2 = s2->m_dAngle;
    // The turning angles are in degrees. Spans that turn 50 and 45 are kept untested, as their
    // chords say too little about their tangents; 40 and 45 go on to the chord tests.
    if (turn1 + turn2 > 90.0)
        return 1;
    GkVector3d b, c, d, e;
    GkExtent1d run;
    s1->GetEnds(my_node_cache(nodes[0]), b, c, run);
    s2->GetEnds(my_node_cache(nodes[1]), d, e, run);
    // For operation 18 the chords are compared as seen along the view, so c, d and e are moved
    // into the plane through b across V. The point b lies in that plane already.
    if (op == 18) {
        if (!m_pDirections)
            return 1;
        GkVector3d const& V = m_pDirections[0];
        long status = gkgu_PointProjectToPlane(c, b, V, c);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(d, b, V, d);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(e, b, V, e);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    GkVector3d const g = c - b, h = e - d;
    // A chord shorter than 1e-12 has no usable direction. This happens with a closed span, or with
    // a chord that runs along the view.
    if (g.LengthSquared() < 1e-24 || h.LengthSquared() < 1e-24)
        return 1;
    long status = 1000;
    // A true result drops the pair. On false, status tells a completed test from a failed one.
    if (my_chords_rule_out(b, g, d, h, turn1, turn2, status))
        return 0;
    if (status != 1000)
        return status;
    // The slab tests below therefore run for operation 5 alone, on unprojected points.
    if (op == 18)
        return 1;
    // The ends of one span are tested against the slab of the other, then the roles are swapped,
    // because either test alone is enough to drop the pair.
    if (turn1 < 90.0 && my_slab_rules_out(b, c, d, e, turn1))
        return 0;
    if (turn2 < 90.0 && my_slab_rules_out(d, e, b, c, turn2))
        return 0;
    return 1;
}

// Works in stages: clip the spans to the search intervals, reject the pair by boxes, chords and
// slabs where the operation allows it, solve ends at breaks against the other span, then refine a
// list of start pairs. A pair without answers still returns 1000; other values are failures.
long GkCCGlobalSolver::LocalSolve(GkTreeNode** nodes, int& flag)
{
    flag = 0;
    GkBezierSpan* s1 = my_node_span(nodes[0]);
    GkBezierSpan* s2 = my_node_span(nodes[1]);
    if (!s1 || !s2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GK_CURVE_ASSERT(nodes[0]->m_lKind == 1 && nodes[1]->m_lKind == 1);
    GkSolverOperationType const op = m_eOperation;
    double const tol = m_dTolerance;
    GkCurveCache* cache1 = my_node_cache(nodes[0]);
    const GkContext* context = my_cache_context(cache1);
    // B1 and B2 may refer to these local pieces, so the pieces must live as long as the solves do.
    GkBSplineCurve piece1(s1->GetBezierPtr(), 3, 1), piece2(s2->GetBezierPtr(), 3, 1);
    piece1.OnStack(context);
    piece2.OnStack(context);
    const GkCurve& B1 = my_solve_curve(cache1, piece1);
    const GkCurve& B2 = my_solve_curve(my_node_cache(nodes[1]), piece2);
    // The intervals come from the pieces even when B1 or B2 is the whole cached curve; they are
    // what confines the solves to this span pair.
    GkExtent1d J1 = piece1.GetNaturalInterval(), J2 = piece2.GetNaturalInterval();
    const GkExtent1d& I1 = m_rInterval1;
    const GkExtent1d& I2 = m_rInterval2;
    if (J1.GetMax() < I1.GetMin() || J1.GetMin() > I1.GetMax() || J2.GetMax() < I2.GetMin() ||
        J2.GetMin() > I2.GetMax())
        return 1000;
    int sc1 = (int)s1->m_eStartContinuity, ec1 = (int)s1->m_eEndContinuity;
    int sc2 = (int)s2->m_eStartContinuity, ec2 = (int)s2->m_eEndContinuity;
    // An end where the search interval stops counts as a break, so it is solved as an end below.
    // With a span over [0, 1] and a search over [0.3, 2], the start is marked 1 and the end keeps
    // its own mark.
    if (I1.GetMin() >= J1.GetMin())
        sc1 = 1;
    if (J1.GetMax() >= I1.GetMax())
        ec1 = 1;
    if (I2.GetMin() >= J2.GetMin())
        sc2 = 1;
    if (J2.GetMax() >= I2.GetMax())
        ec2 = 1;
    auto clip = [](GkExtent1d& J, const GkExtent1d& I) {
        if (J.GetMin() < I.GetMin() || J.GetMax() > I.GetMax())
            J = GkExtent1d(J.GetMin() > I.GetMin() ? J.GetMin() : I.GetMin(),
                           J.GetMax() < I.GetMax() ? J.GetMax() : I.GetMax());
        return gkos_Fabs(J.GetMax() - J.GetMin()) >= 1e-12 * (gkos_Fabs(J.GetMax()) + 1.0);
    };
    if (!clip(J1, I1) || !clip(J2, I2))
        return 1000;
    GkVector3d a, b, d, e;
    long status = B1.EvaluatePoint(J1.GetMin(), a);
    if (status == 1000)
        status = B1.EvaluatePoint(J1.GetMax(), b);
    if (status == 1000)
        status = B2.EvaluatePoint(J2.GetMin(), d);
    if (status == 1000)
        status = B2.EvaluatePoint(J2.GetMax(), e);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // From here a and b are the ends of the clipped first span and d and e those of the second,
    // with c and f as their chords.
    GkVector3d c = b - a, f = e - d;
    double const turn1 = s1->m_dAngle, turn2 = s2->m_dAngle;
    GkSortKeyType const key = 2;
    // Parameter 0 belongs to the first curve and parameter 1 to the second, whichever side an
    // answer was found from.
    auto record = [&](double s, double t, double v) {
        GkSolution r;
        r.m_lType = GK_ST_SINGLE_VALUE;
        r.m_lNumParameters = 2;
        r.m_sStart.m_dParameters[0] = s;
        r.m_sStart.m_dParameters[1] = t;
        r.m_sStart.m_dValue = v;
        r.m_pNodes[0] = nodes[0];
        r.m_pNodes[1] = nodes[1];
        return r;
    };
    const GkVector3d* V = m_pDirections;
    // Boxes enclose the spans, which may stray from the curves, so box tests add the slack while
    // answers are held to tol.
    double const boxTol = tol + m_dSpanSlack;
    if (op == 9) {
        if (!V)
            return 1000;
        // The box is copied before it grows, since the span keeps its own box for later pairs.
        GkPseudoBox grown = *s1->GetPseudoBox();
        grown.ExpandAbsolute(boxTol);
        if (grown.AreDisjoint(*s2->GetPseudoBox(), V))
            return 1000;
    }
    if (op == 4) {
        // The farthest pair of span ends is a pair of curve points: it is
        // kept as an answer, not only as the bound it sets, since a local
        // solve started at a foot between them stays there.
        double const ends[4] = {(a - d).LengthSquared(), (a - e).LengthSquared(), (b - d).LengthSquared(),
                                (b - e).LengthSquared()};
        // The index encodes the pair: 0 and 1 use the start of the first span, 2 and 3 its end,
        // and even values use the start of the second. So 2 means J1's maximum with J2's minimum.
        int far = 0;
        for (int k = 1; k < 4; ++k)
            far = ends[k] > ends[far] ? k : far;
        if (m_dBestAnswerSoFarSq <= ends[far])
            AddSortedSolution(record(far < 2 ? J1.GetMin() : J1.GetMax(), far % 2 == 0 ? J2.GetMin() : J2.GetMax(),
                                     gkos_Sqrt(ends[far])),
                              key);
    }
    // For the nearest distance, spans whose boxes meet are first tried for an actual meeting,
    // started where the chords come closest. The fractions are clamped because the closest points
    // of the chord lines can lie beyond the segments.
    if (op == 3) {
        GkPseudoBox grown = *s1->GetPseudoBox();
        grown.ExpandAbsolute(boxTol);
        if (!grown.AreDisjoint(*s2->GetPseudoBox(), nullptr)) {
            double x = 0.5, y = 0.5;
            if (gkgu_LineLineClosestPoint(a, c, d, f, x, y) != 1000)
                x = y = 0.5;
            x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
            y = y < 0.0 ? 0.0 : (y > 1.0 ? 1.0 : y);
            int got = 0;
            double t1 = 0.0, t2 = 0.0, dist = 0.0;
            status = B1.LocalCurveIntersect(J1, B2, J2, tol, J1.Evaluate(x), J2.Evaluate(y), got, t1, t2, dist);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (got)
                AddSortedSolution(record(t1, t2, dist), key);
        }
        // The ends are curve points, so their smallest squared distance is an upper bound on the
        // answer. Unlike operation 4 it only lowers the bound here and records no solution.
        double m = (a - d).LengthSquared();
        double const others[3] = {(a - e).LengthSquared(), (b - d).LengthSquared(), (b - e).LengthSquared()};
        for (double o : others)
            m = o < m ? o : m;
        if (m_dBestAnswerSoFarSq > m)
            m_dBestAnswerSoFarSq = m;
        // Each box takes half of the best distance plus tolerance and one slack per span. With a
        // best squared distance of 4, a tolerance of 0.01 and a slack of 0.005, each grows by (2 +
        // 0.015 + 0.005) / 2 = 1.01. Boxes still apart cannot improve on the best.
        double const grow = (gkos_Sqrt(m_dBestAnswerSoFarSq) + boxTol + m_dSpanSlack) / 2.0;
        GkPseudoBox g1 = *s1->GetPseudoBox(), g2 = *s2->GetPseudoBox();
        g1.ExpandAbsolute(grow);
        g2.ExpandAbsolute(grow);
        if (g1.AreDisjoint(g2, nullptr))
            return 1000;
    }
    // Chord and slab pruning looks for common normals or tangents. An extreme at a break needs
    // neither, so apart from operation 5 the pruning is allowed only when all four end marks are
    // above 2. Ends set by the search interval are marked 1 and switch it off too.
    int w = 0;
    if (turn1 < 90.0 || turn2 < 90.0) {
        if (op == 5)
            w = 1;
        else if ((op == 3 || op == 4 || (op >= 10 && op <= 14)) && sc1 > 2 && ec1 > 2 && sc2 > 2 && ec2 > 2)
            w = 1;
    }
    if (w) {
        // The chords are those of the clipped pieces while the turning is that of the whole spans.
        // A part turns no more than its whole, so this errs towards keeping the pair.
        if (my_chords_rule_out(a, c, d, f, turn1, turn2, status))
            return 1000;
        if (status != 1000)
            return status;
    }
    // The chord test is repeated as seen along V[0]. This overwrites b, d and e, while c and f
    // remain the chords in space.
    if (w && V && op >= 10 && op <= 12) {
        status = gkgu_PointProjectToPlane(b, a, V[0], b);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(d, a, V[0], d);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(e, a, V[0], e);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d const g = b - a, h = e - d;
        if (g.LengthSquared() > 1e-24 && h.LengthSquared() > 1e-24) {
            if (my_chords_rule_out(a, g, d, h, turn1, turn2, status))
                return 1000;
            if (status != 1000)
                return status;
        }
    }
    // For operations 13 and 14 the ends are projected so that the slab tests just below work on
    // the view seen along V[0].
    if (w && V && (op == 13 || op == 14)) {
        status = gkgu_PointProjectToPlane(b, a, V[0], b);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(d, a, V[0], d);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(e, a, V[0], e);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    if (w && !(op >= 10 && op <= 12)) {
        if (turn1 < 90.0 && my_slab_rules_out(a, b, d, e, turn1))
            return 1000;
        if (turn2 < 90.0 && my_slab_rules_out(d, e, a, b, turn2))
            return 1000;
    }
    // The ends at breaks are solved against the other span, so that extremes
    // at an end of either curve are found before the Newton starts.
    int const endOps = op == 3 || op == 4 || (op >= 8 && op <= 14) || op == 19;
    // Operations 3 and 4 can solve ends without directions; the others in this group are skipped
    // when V is null.
    if (endOps && !(((op >= 8 && op <= 14) || op == 19) && !V)) {
        for (int k = 0; k < 4; ++k) {
            int const onFirst = k < 2;
            int const mark = k == 0 ? sc1 : (k == 1 ? ec1 : (k == 2 ? sc2 : ec2));
            // A start is solved at marks up to 2, an end only at marks up to 1. A join marked 2 on
            // both sides is thus handled once, by the span that starts there.
            if (mark > (k % 2 == 0 ? 2 : 1))
                continue;
            double const endT = k == 0 ? J1.GetMin() : (k == 1 ? J1.GetMax() : (k == 2 ? J2.GetMin() : J2.GetMax()));
            GkVector3d p;
            status = (onFirst ? B1 : B2).EvaluatePoint(endT, p);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            const GkCurve& Bo = onFirst ? B2 : B1;
            const GkExtent1d& Jo = onFirst ? J2 : J1;
            double const mid = Jo.Evaluate(0.5);
            GkSolution r;
            int got = 0;
            GkVector3d S(0.0, 0.0, 0.0);
            if (op >= 10 && op <= 14) {
                GkVector3d pair[2];
                double value = 0.0;
                GkCurvePropertyType kind = GK_CURVE_PROPERTY_PLANE_CROSSING;
                if (op <= 12) {
                    // U is normal to both V[0] and V[1], so the plane through p holds the points
                    // that differ from p only along those two directions. With V[0] = (0, 0, 1),
                    // V[1] = (1, 0, 0) and p = (2, 3, 0), U is (0, -1, 0) and the value is 3,
                    // which is the plane y = 3. Parallel directions make Unitize fail.
                    GkVector3d U = V[1] * V[0];
                    status = U.Unitize();
                    if (status != 1000) {
                        GK_CURVE_REPORT(status);
                        return status;
                    }
                    pair[0] = U;
                    pair[1] = V[0];
                    value = -U.Dot(p);
                    S = V[1];
                } else {
                    // The axis passes through p along V[0], so distance from it is distance from p
                    // as seen along the view.
                    kind = op == 13 ? GK_CURVE_PROPERTY_NEAREST_TO_AXIS : GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS;
                    pair[0] = p;
                    pair[1] = V[0];
                }
                if (Bo.LocalPropertyAnalysis(Jo, kind, mid, &value, pair, got, r) != 1000)
                    got = 0;
            } else if (op == 19) {
                const GkVector3d& A = V[0];
                const GkVector3d& C = V[1];
                GkVector3d pair[2] = {C, A};
                // Turning p about the axis keeps its radius, so it can only reach the other curve
                // where that curve crosses the cylinder of this radius. For A = (0, 0, 1) and p -
                // C = (3, 4, 7) the double cross product is (3, 4, 0), a radius of 5.
                double value = ((A * (p - C)) * A).Length();
                S = V[2];
                if (Bo.LocalPropertyAnalysis(Jo, GK_CURVE_PROPERTY_CYLINDER_CROSSING, mid, &value, pair, got, r) !=
                    1000)
                    got = 0;
            } else {
                if (Bo.LocalPointSolve(Jo, op, p, &m_dTolerance, nullptr, V, mid, got, r) != 1000)
                    got = 0;
            }
            double u = r.m_sStart.m_dParameters[0];
            if (op == 14) {
                // The radial root from the middle is any stationary point,
                // often the nearest one, and on a straight span only the foot
                // exists; the farthest point is that root or an end of Jo.
                double far = got ? my_get_proj_dist(Bo, u, p, V[0], onFirst ? 1 : 0, S, op) : -1.0;
                // Both ends of the other interval compete with the root, and u moves to whichever
                // is farthest.
                for (double const end : {Jo.GetMin(), Jo.GetMax()}) {
                    double const there = my_get_proj_dist(Bo, end, p, V[0], onFirst ? 1 : 0, S, op);
                    if (there > far) {
                        far = there;
                        u = end;
                    }
                }
                got = 1;
            }
            if (!got)
                continue;
            double value = r.m_sStart.m_dValue;
            // The solve measures from p. When p lies on the second curve the sign is turned, so
            // that values from both sides compare.
            if (op == 9 && !onFirst)
                value = -value;
            if (op == 19) {
                GkVector3d q;
                status = Bo.EvaluatePoint(u, q);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                // The angle runs from the first curve's point to the second's, hence the swapped
                // arguments.
                value = onFirst ? my_get_proj_signed_angle(p, q, V[1], V[0], V[2])
                                : my_get_proj_signed_angle(q, p, V[1], V[0], V[2]);
            } else if (m_bDirectionFlag && V) {
                value = my_get_proj_dist(Bo, u, p, V[0], onFirst ? 1 : 0, S, op);
            }
            AddSortedSolution(onFirst ? record(endT, u, value) : record(u, endT, value), key);
        }
    }
    double pairs[40][2];
    unsigned long count = 0;
    // The fortieth pair is stored but already answered with 1001, and the callers return on that,
    // so nothing is written past the array. At most 39 pairs are usable.
    auto append = [&](double x, double y) -> long {
        pairs[count][0] = x;
        pairs[count][1] = y;
        if (++count >= 40) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        return 1000;
    };
    // Seeds are chord fractions where the chord lines are the wanted distance apart.
    if (op == 6) {
        double t1[6], t2[6];
        int seeds = 0;
        if (gkgu_LineLineAtDistance(a, c, d, f, m_dAtDistance, t1, t2) == 1000) {
            seeds = 4;
            // Those pairs move the same way along both chords, so they enclose
            // the chords' angle theta; the equally inclined pairs on opposite
            // sides of the closest approach enclose pi - theta and lie
            // tan(theta / 2) times as far from it. Crossed lines have all four.
            double theta = 0.0;
            if (c.AngleBetween(f, theta) == 1000) {
                double const co = std::cos(theta / 2.0);
                // Near a half turn the tangent grows without bound, so the two extra pairs are
                // left out.
                if (co > 1e-12) {
                    double const scale = std::sin(theta / 2.0) / co;
                    // The middle of the first two pairs is the closest approach. With t1 = 0.7,
                    // 0.3, t2 = 0.6, 0.4 and theta = 90 degrees the scale is 1, and the new pairs
                    // are (0.7, 0.4) and (0.3, 0.6).
                    double const m1 = (t1[0] + t1[1]) / 2.0, m2 = (t2[0] + t2[1]) / 2.0;
                    double const k1 = (t1[0] - t1[1]) / 2.0 * scale, k2 = (t2[0] - t2[1]) / 2.0 * scale;
                    t1[4] = m1 + k1;
                    t2[4] = m2 - k2;
                    t1[5] = m1 - k1;
                    t2[5] = m2 + k2;
                    seeds = 6;
                }
            }
            for (int i = 0; i < seeds; ++i) {
                double const x = t1[i] < 0.0 ? 0.0 : (t1[i] > 1.0 ? 1.0 : t1[i]);
                double const y = t2[i] < 0.0 ? 0.0 : (t2[i] > 1.0 ? 1.0 : t2[i]);
                int listed = 0;
                // Clamping can make pairs coincide, for instance when 1.3 and 1.8 both become 1,
                // and a repeated start would only repeat the solve.
                for (unsigned long j = 0; j < count; ++j)
                    if (gkos_Fabs(pairs[j][0] - x) < 1e-12 * (1.0 + gkos_Fabs(pairs[j][0])) &&
                        gkos_Fabs(pairs[j][1] - y) < 1e-12 * (1.0 + gkos_Fabs(pairs[j][1])))
                        listed = 1;
                if (!listed && append(x, y) != 1000)
                    return 1001;
            }
        }
    }
    // The closest points of the chords, two at most, are joined by the middle pair, since curved
    // spans may come closest elsewhere.
    if (count == 0 && op == 3) {
        unsigned long n = 0;
        double s[2], t[2], dist[2];
        status = gkgu_SegmentSegmentClosestPoint(a, b, d, e, tol, n, s, t, dist);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < n && i < 2; ++i)
            if (append(s[i], t[i]) != 1000)
                return 1001;
        if (append(0.5, 0.5) != 1000)
            return 1001;
    }
    // Operations without seeds of their own start from the middles, as does operation 6 when the
    // chords give none.
    if (count == 0 && append(0.5, 0.5) != 1000)
        return 1001;
    // The four corner pairs are added to the middle, giving five starts.
    if (op == 20) {
        static const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (auto& k : corners)
            if (append(k[0], k[1]) != 1000)
                return 1001;
    }
    // Fractions become curve parameters here. This must come before the block for operation 19,
    // which appends values that are parameters already.
    for (unsigned long i = 0; i < count; ++i) {
        pairs[i][0] = J1.Evaluate(pairs[i][0]);
        pairs[i][1] = J2.Evaluate(pairs[i][1]);
    }
    if (op == 19 && V) {
        const GkVector3d& A = V[0];
        const GkVector3d& C = V[1];
        GkVector3d axis[2] = {C, A};
        for (int side = 0; side < 2; ++side) {
            // The radius is taken at the middle of one chord, and the other curve is searched for
            // its crossings of that cylinder. The crossings are paired with the middle parameter
            // of the first side, so the refinement starts where a rotation could nearly match.
            GkVector3d const mid = side == 0 ? a + 0.5 * c : d + 0.5 * f;
            double const r = ((A * (mid - C)) * A).Length();
            const GkCurve* whole = my_cached_curve(side == 0 ? my_node_cache(nodes[1]) : cache1);
            if (!whole)
                continue;
            GkSolutionArray answers;
            whole->GlobalPropertyAnalysis(side == 0 ? J2 : J1, GK_CURVE_PROPERTY_CYLINDER_CROSSING, &r, axis, tol,
                                          answers);
            for (unsigned long k = 0; k < answers.GetSize(); ++k) {
                double const t = answers[k].m_sStart.m_dParameters[0];
                long const added = side == 0 ? append(J1.Evaluate(0.5), t) : append(t, J2.Evaluate(0.5));
                if (added != 1000)
                    return 1001;
            }
        }
    }
    for (unsigned long i = 0; i < count; ++i) {
        GkSolution r;
        r.m_lNumParameters = 2;
        int got = 0;
        // Only got decides whether a start yields an answer; one that leads nowhere is passed over
        // and the next is tried.
        B1.LocalCurveSolve(J1, B2, J2, op, tol, &m_dAtDistance, V, pairs[i][0], pairs[i][1], got, r);
        if (!got)
            continue;
        // The nodes are filled in here, as the local solve is given curves and intervals but no
        // tree nodes.
        r.m_pNodes[0] = nodes[0];
        r.m_pNodes[1] = nodes[1];
        r.m_lNumParameters = 2;
        AddSortedSolution(r, key);
    }
    return 1000;
}
