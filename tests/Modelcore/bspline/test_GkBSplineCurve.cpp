// B-spline curves: records and ownership, evaluation against the kernel NURBS
// routines, accessors, canonical and expert data, edits and their notices.

#include "BSplineTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkExtent3d.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include "../../../Modelcore/src/GkBSplineCurveRecognizeInternal.h"
#include "../../../Modelcore/src/GkBSplineCurveSplitInternal.h"
#include "../../../Modelcore/src/GkCurveInternal.h"
#include "../../../Modelcore/src/GkCurveTessShare.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace bspline_tests;

namespace {

class BSplineCurveTest : public CurveTest {
protected:
    // Curves that take every path of a first order evaluation: plain and
    // rational cubics, a line, knots doubled and repeated, a high degree,
    // varying weights and a span with a 2-D point.
    std::vector<std::unique_ptr<GkBSplineCurve>> FirstOrderCurves()
    {
        std::vector<qd_cpoint> wavy;
        for (int i = 0; i < 9; ++i)
            wavy.push_back(P3(0.3 * i, std::sin(1.7 * i), 0.1 * i * i - 0.4));
        std::vector<qd_cpoint> weighted;
        for (int i = 0; i < 9; ++i)
            weighted.push_back(W3(wavy[i].x, wavy[i].y, wavy[i].z, 0.5 + 0.25 * (i % 3)));
        std::vector<qd_cpoint> flat = wavy;
        flat[7].z = DBL_MAX;
        std::unique_ptr<GkBSplineCurve> made[] = {
            std::unique_ptr<GkBSplineCurve>(Cubic(false)),
            std::unique_ptr<GkBSplineCurve>(Cubic(true)),
            std::unique_ptr<GkBSplineCurve>(Curve({P3(0, 0, 0), P3(2, 1, -1)}, 1, Clamped(1, {}))),
            std::unique_ptr<GkBSplineCurve>(
                Curve({wavy.begin(), wavy.begin() + 6}, 2, Clamped(2, {0.25, 0.5, 0.5}))),
            std::unique_ptr<GkBSplineCurve>(Curve(wavy, 5, Clamped(5, {0.2, 0.45, 0.7}))),
            std::unique_ptr<GkBSplineCurve>(Curve(weighted, 4, Clamped(4, {0.2, 0.45, 0.7, 0.7}))),
            std::unique_ptr<GkBSplineCurve>(Curve(flat, 2, Clamped(2, {0.125, 0.25, 0.375, 0.5, 0.625, 0.75}))),
        };
        std::vector<std::unique_ptr<GkBSplineCurve>> curves;
        for (auto& c : made)
            curves.push_back(std::move(c));
        return curves;
    }
};

TEST_F(BSplineCurveTest, ValuesMatchTheKernelRoutines)
{
    for (bool rational : {false, true}) {
        GkBSplineCurve* c = Cubic(rational);
        qd_curve const* rec = c->GetQdNurbPointer();
        for (double t : {0.05, 0.3, 0.45, 0.6, 0.99}) {
            qd_point ref[4];
            ASSERT_EQ(0, my_N_curder(rec, t, 1, 3, ref));
            GkVector3d out[4];
            ASSERT_EQ(1000, c->Evaluate(t, 3, 1, out));
            for (int k = 0; k < 4; ++k) {
                EXPECT_DOUBLE_EQ(ref[k].x, out[k].x) << rational << " t=" << t << " k=" << k;
                EXPECT_DOUBLE_EQ(ref[k].y, out[k].y);
                EXPECT_DOUBLE_EQ(ref[k].z, out[k].z);
            }
            GkVector3d p;
            ASSERT_EQ(1000, c->EvaluatePoint(t, p));
            qd_point q;
            ASSERT_EQ(0, my_N_curevn(rec, t, 1, &q));
            EXPECT_DOUBLE_EQ(q.x, p.x);
            EXPECT_DOUBLE_EQ(q.y, p.y);
            EXPECT_DOUBLE_EQ(q.z, p.z);
        }
        delete c;
    }
}

// Strictly inside a span the derivatives from the left and from the right
// are the same to the bit, also next to the span's knots, where a sector test
// takes one for the other; at a knot of a kinked polyline they are not.
TEST_F(BSplineCurveTest, BothSidesAgreeInsideASpanAndNotAtAKink)
{
    GkBSplineCurve* curves[3] = {Cubic(false), Cubic(true),
                                 Curve({P3(0, 0, 0), P3(1, 0, 0), P3(1, 2, 0)}, 1, {0.0, 0.0, 0.5, 1.0, 1.0})};
    for (GkBSplineCurve* c : curves) {
        qd_curve const* rec = c->GetQdNurbPointer();
        double const* U = rec->knotvector->knots;
        int const p = rec->degree, m = rec->knotvector->last;
        int spans = 0;
        for (int s = p; s < m - p; ++s) {
            if (!(U[s] < U[s + 1]))
                continue;
            ++spans;
            for (double t : {0.5 * (U[s] + U[s + 1]), std::nextafter(U[s], U[s + 1]), std::nextafter(U[s + 1], U[s])}) {
                for (unsigned long order : {1ul, 2ul}) {
                    GkVector3d right[3], left[3];
                    ASSERT_EQ(1000, c->Evaluate(t, order, 1, right));
                    ASSERT_EQ(1000, c->Evaluate(t, order, 0, left));
                    EXPECT_EQ(0, std::memcmp(right, left, (order + 1) * sizeof(GkVector3d))) << "t=" << t;
                }
            }
        }
        EXPECT_GE(spans, 2);
    }
    GkVector3d right[2], left[2];
    ASSERT_EQ(1000, curves[2]->Evaluate(0.5, 1, 1, right));
    ASSERT_EQ(1000, curves[2]->Evaluate(0.5, 1, 0, left));
    EXPECT_EQ(GkVector3d(0, 4, 0), right[1]);
    EXPECT_EQ(GkVector3d(2, 0, 0), left[1]);
    for (GkBSplineCurve* c : curves)
        delete c;
}

TEST_F(BSplineCurveTest, EndsAreTheEndControlPointsAndParametersClamp)
{
    GkBSplineCurve* c = Cubic(true);
    qd_cpoint const& P0 = c->GetQdNurbPointer()->polygon->points[0];
    qd_cpoint const& P5 = c->GetQdNurbPointer()->polygon->points[5];
    GkVector3d p;
    ASSERT_EQ(1000, c->EvaluatePoint(0.0, p));
    EXPECT_EQ(P0.x / P0.w, p.x);
    EXPECT_EQ(P0.z / P0.w, p.z);
    ASSERT_EQ(1000, c->EvaluatePoint(1.0, p));
    EXPECT_EQ(P5.y / P5.w, p.y);
    GkVector3d below[2], start[2];
    ASSERT_EQ(1000, c->Evaluate(-3.0, 1, 1, below));
    ASSERT_EQ(1000, c->Evaluate(0.0, 1, 1, start));
    EXPECT_DOUBLE_EQ(start[0].x, below[0].x);
    EXPECT_DOUBLE_EQ(start[1].y, below[1].y);
    ASSERT_EQ(1000, c->EvaluatePoint(7.0, p));
    EXPECT_EQ(P5.x / P5.w, p.x);
    GkVector3d s, e;
    double w0 = 0, w1 = 0;
    ASSERT_EQ(1000, c->GetEnds(s, e, &w0, &w1));
    EXPECT_DOUBLE_EQ(0.6, w0);
    EXPECT_DOUBLE_EQ(2.1, w1);
    delete c;
}

TEST_F(BSplineCurveTest, DerivativeOrdersBeyondTheTablesAreRefused)
{
    GkBSplineCurve* c = Cubic(false);
    GkVector3d out[6];
    ReportCapture reports;
    EXPECT_EQ(1000, c->Evaluate(0.5, 4, 1, out));
    EXPECT_EQ(1001, c->Evaluate(0.5, 5, 1, out));
    EXPECT_EQ(1001, c->Evaluate(0.5, 6, 1, out));
    EXPECT_EQ(2, reports.Count(1001));
    delete c;
}

TEST_F(BSplineCurveTest, EvaluationCounterCountsPointAndDerivativeCalls)
{
    GkBSplineCurve* c = Cubic(false);
    GkVector3d out[2];
    uint32_t const before = gkcurv_GetCurveEvalCount();
    c->Evaluate(0.5, 0, 1, out);
    c->Evaluate(0.5, 1, 1, out);
    c->EvaluatePoint(0.5, out[0]);
    EXPECT_EQ(3u, gkcurv_GetCurveEvalCount() - before);
    delete c;
}

// Point evaluations passed over are counted as the calls they stand for,
// and the host is asked at the same calls: a pass that would reach an ask
// leaves it to the calls themselves.
std::vector<uint32_t> s_asks;
int CountAsk()
{
    s_asks.push_back(gkcurv_GetCurveEvalCount());
    return 0;
}

TEST_F(BSplineCurveTest, PassedPointEvaluationsCountAndAskAsTheCalls)
{
    GkBSplineCurve* c = Cubic(false);
    GkVector3d p;
    s_asks.clear();
    gkos_SetExcapeCallback(&CountAsk);
    uint32_t const start = gkcurv_GetCurveEvalCount();
    for (int i = 0; i < 30000; ++i)
        c->EvaluatePoint(0.5, p);
    std::vector<uint32_t> called;
    for (uint32_t at : s_asks)
        called.push_back(at - start);
    s_asks.clear();
    uint32_t const again = gkcurv_GetCurveEvalCount();
    int passed = 0;
    for (unsigned long made = 0; made < 30000;) {
        unsigned long const n = std::min<unsigned long>(1 + made % 7, 30000 - made);
        if (gkbcurv_PassPointEvaluations(n))
            ++passed;
        else
            for (unsigned long k = 0; k < n; ++k)
                c->EvaluatePoint(0.5, p);
        made += n;
    }
    gkos_SetExcapeCallback(nullptr);
    EXPECT_EQ(30000u, gkcurv_GetCurveEvalCount() - again);
    std::vector<uint32_t> stood;
    for (uint32_t at : s_asks)
        stood.push_back(at - again);
    EXPECT_EQ(3u, called.size());
    EXPECT_EQ(called, stood);
    EXPECT_GT(passed, 7000);
    delete c;
}

// The derivative evaluation that tells whether the point evaluation would
// give its point is the curve's own Evaluate to the bit; where it says so,
// the point evaluation standing in for EvaluatePoint gives EvaluatePoint's
// point to the bit and counts as one evaluation. It says so for plain
// curves strictly inside the domain, never at or past the ends, for a
// rational curve (of unit weights too), or over a span with a 2-D point.
TEST_F(BSplineCurveTest, DerivativeEvaluationsTellWhenTheirPointIsThePointEvaluations)
{
    std::vector<qd_cpoint> wavy;
    for (int i = 0; i < 9; ++i)
        wavy.push_back(P3(0.3 * i, std::sin(1.7 * i), 0.1 * i * i - 0.4));
    std::vector<qd_cpoint> unit;
    for (qd_cpoint const& q : wavy)
        unit.push_back(W3(q.x, q.y, q.z, 1.0));
    std::vector<qd_cpoint> flat = wavy;
    flat[7].z = DBL_MAX;
    struct Case {
        const char* name;
        std::unique_ptr<GkBSplineCurve> curve;
        // Whether the point is told to be the point evaluation's strictly
        // inside the domain, below and at or past the parameter split.
        bool belowSplit, aboveSplit;
        double split;
    };
    Case cases[] = {
        {"cubic", std::unique_ptr<GkBSplineCurve>(Cubic(false)), true, true, 0.5},
        {"rational cubic", std::unique_ptr<GkBSplineCurve>(Cubic(true)), false, false, 0.5},
        {"line", std::unique_ptr<GkBSplineCurve>(Curve({P3(0, 0, 0), P3(2, 1, -1)}, 1, Clamped(1, {}))), true, true,
         0.5},
        {"quadratic, double knot",
         std::unique_ptr<GkBSplineCurve>(Curve({wavy.begin(), wavy.begin() + 6}, 2, Clamped(2, {0.25, 0.5, 0.5}))),
         true, true, 0.5},
        {"degree 5", std::unique_ptr<GkBSplineCurve>(Curve(wavy, 5, Clamped(5, {0.2, 0.45, 0.7}))), true, true, 0.5},
        {"rational, unit weights", std::unique_ptr<GkBSplineCurve>(Curve(unit, 5, Clamped(5, {0.2, 0.45, 0.7}))),
         false, false, 0.5},
        // Degree 2 on 9 points: point 7 takes part in the spans from knot
        // 0.625 on.
        {"one 2-D point",
         std::unique_ptr<GkBSplineCurve>(Curve(flat, 2, Clamped(2, {0.125, 0.25, 0.375, 0.5, 0.625, 0.75}))),
         true, false, 0.625},
    };
    for (Case const& k : cases) {
        GkBSplineCurve const& c = *k.curve;
        for (double t : {-0.25, 0.0, 1e-300, 0.1, 0.125, 0.2, 0.3, 0.45, 0.5, 0.55, 0.625, 0.7, 0.99, 1.0, 1.5}) {
            GkVector3d ref[3], out[3];
            long const status = c.Evaluate(t, 2, 1, ref);
            int same = -1;
            ASSERT_EQ(status, gkbcurv_EvaluateSamePoint(c, t, 2, out, same)) << k.name << " t=" << t;
            ASSERT_EQ(1000, status) << k.name << " t=" << t;
            EXPECT_EQ(0, std::memcmp(ref, out, sizeof ref)) << k.name << " t=" << t;
            bool const inside = t > 0.0 && t < 1.0;
            EXPECT_EQ(inside && (t < k.split ? k.belowSplit : k.aboveSplit) ? 1 : 0, same) << k.name << " t=" << t;
            if (!same)
                continue;
            GkVector3d own, known;
            ASSERT_EQ(1000, c.EvaluatePoint(t, own));
            EXPECT_EQ(0, std::memcmp(&own, &out[0], sizeof own)) << k.name << " t=" << t;
            uint32_t const before = gkcurv_GetCurveEvalCount();
            ASSERT_EQ(1000, gkbcurv_EvaluatePointKnown(c, t, out[0], known));
            EXPECT_EQ(1u, gkcurv_GetCurveEvalCount() - before);
            EXPECT_EQ(0, std::memcmp(&own, &known, sizeof own)) << k.name << " t=" << t;
        }
    }
}

// The point of a first order evaluation made without its derivative is the
// curve's own Evaluate point to the bit, with the same status, on either
// side of a knot, at and past the ends, for rational curves and over a span
// with a 2-D point (the general path); it counts as one evaluation. The
// kernel routine behind it gives my_N_curder's point for every order asked.
TEST_F(BSplineCurveTest, FirstOrderPointIsTheFirstOrderEvaluationsPoint)
{
    auto const curves = FirstOrderCurves();
    int index = 0;
    for (auto const& curve : curves) {
        GkBSplineCurve const& c = *curve;
        for (double t : {-0.25, 0.0, 1e-300, 0.1, 0.125, 0.2, 0.25, 0.3, 0.45, 0.5, 0.55, 0.7, 0.8, 0.99, 1.0, 1.5}) {
            for (int leftEval : {0, 1}) {
                GkVector3d ref[2], point(7.0, 7.0, 7.0);
                long const status = c.Evaluate(t, 1, leftEval, ref);
                ASSERT_EQ(1000, status) << index << " t=" << t;
                uint32_t const before = gkcurv_GetCurveEvalCount();
                ASSERT_EQ(status, gkbcurv_EvaluateFirstOrderPoint(c, t, leftEval, point)) << index << " t=" << t;
                EXPECT_EQ(1u, gkcurv_GetCurveEvalCount() - before);
                EXPECT_EQ(0, std::memcmp(&ref[0], &point, sizeof point)) << index << " t=" << t << " " << leftEval;
            }
            qd_curve const* record = c.GetQdNurbPointer();
            double const u = std::min(std::max(t, 0.0), 1.0);
            for (short side : {1, 2})
                for (long d = 0; d <= 4; ++d) {
                    qd_point full[5], only[5];
                    short const failed = my_N_curder(record, u, side, d, full);
                    bool fast = false;
                    ASSERT_EQ(failed, my_N_curder_point_only(record, u, side, d, only, fast)) << index << " u=" << u;
                    if (!failed) {
                        EXPECT_EQ(0, std::memcmp(&full[0], &only[0], sizeof full[0]))
                            << index << " u=" << u << " side " << side << " d " << d;
                    }
                }
        }
        ++index;
    }
}

// Both ends asked in one call are the two first order points one after the
// other, to the bit, with the same statuses and two evaluations counted,
// whether the second is taken on the fast path (inside, at the far end, on
// either side of a knot) or not (at and past the start, rational curves, a
// span with a 2-D point).
TEST_F(BSplineCurveTest, FirstOrderEndsAreTheTwoFirstOrderPoints)
{
    auto const curves = FirstOrderCurves();
    double const ts[] = {-0.25, 0.0, 1e-300, 0.125, 0.5, 0.55, 0.7, 0.99, 1.0, 1.5};
    int index = 0;
    for (auto const& curve : curves) {
        GkBSplineCurve const& c = *curve;
        for (double t0 : ts)
            for (double t1 : ts)
                for (int leftEval : {0, 1}) {
                    GkVector3d ref[2];
                    long const ref0 = gkbcurv_EvaluateFirstOrderPoint(c, t0, leftEval, ref[0]);
                    long const ref1 = gkbcurv_EvaluateFirstOrderPoint(c, t1, leftEval, ref[1]);
                    ASSERT_EQ(1000, ref0);
                    ASSERT_EQ(1000, ref1);
                    double const t[2] = {t0, t1};
                    GkVector3d points[2] = {GkVector3d(7.0, 7.0, 7.0), GkVector3d(7.0, 7.0, 7.0)};
                    long status[2] = {0, 0};
                    uint32_t const before = gkcurv_GetCurveEvalCount();
                    gkbcurv_EvaluateFirstOrderEnds(c, t, leftEval, points, status);
                    EXPECT_EQ(2u, gkcurv_GetCurveEvalCount() - before);
                    EXPECT_EQ(1000, status[0]);
                    EXPECT_EQ(1000, status[1]);
                    EXPECT_EQ(0, std::memcmp(&ref[0], &points[0], sizeof points[0]))
                        << index << " t=" << t0 << " " << leftEval;
                    EXPECT_EQ(0, std::memcmp(&ref[1], &points[1], sizeof points[1]))
                        << index << " t=" << t1 << " " << leftEval;
                }
        ++index;
    }
}

// A drop from a start that is already its foot answers the start and the
// distance of the curve's own point there, to the bit, and evaluates the
// curve twice, with its derivatives and for the point, as it always has.
TEST_F(BSplineCurveTest, DropFromItsOwnFootAnswersThePointEvaluationsDistance)
{
    for (bool rational : {false, true}) {
        std::unique_ptr<GkBSplineCurve> c(Cubic(rational));
        for (double t : {0.1, 0.3, 0.52, 0.9}) {
            GkVector3d own;
            ASSERT_EQ(1000, c->EvaluatePoint(t, own));
            GkVector3d const point = own + GkVector3d(3e-14, -2e-14, 1e-14);
            int found = 0;
            double foot = -1.0, distance = -1.0;
            uint32_t const before = gkcurv_GetCurveEvalCount();
            ASSERT_EQ(1000, c->DropPoint(c->GetNaturalInterval(), point, nullptr, 1e-6, &t, found, foot, distance));
            EXPECT_EQ(2u, gkcurv_GetCurveEvalCount() - before) << rational << " t=" << t;
            ASSERT_EQ(1, found) << rational << " t=" << t;
            EXPECT_EQ(0, std::memcmp(&t, &foot, sizeof t)) << rational << " t=" << t;
            double const expected = (own - point).Length();
            EXPECT_EQ(0, std::memcmp(&expected, &distance, sizeof expected)) << rational << " t=" << t;
        }
    }
}

// A first order point made on the fast path tells the record it was made of
// (none at the domain start, where the general path makes it); given back
// with that record, the point known stands in for the evaluation, counted
// as one, and with another record the evaluation is made as it would be.
TEST_F(BSplineCurveTest, FirstOrderPointKnownStandsInForItsOwnRecordOnly)
{
    std::unique_ptr<GkBSplineCurve> curves[] = {std::unique_ptr<GkBSplineCurve>(Cubic(false)),
                                                std::unique_ptr<GkBSplineCurve>(Cubic(true))};
    std::unique_ptr<GkBSplineCurve> const another(Cubic(false));
    qd_curve const* const other = another->GetQdNurbPointer();
    for (auto const& curve : curves) {
        GkBSplineCurve const& c = *curve;
        for (double t : {0.0, 0.2, 0.3, 0.75, 1.0}) {
            GkVector3d ref[2], point;
            ASSERT_EQ(1000, c.Evaluate(t, 1, 0, ref));
            qd_curve const* record = reinterpret_cast<qd_curve const*>(&point);
            ASSERT_EQ(1000, gkbcurv_EvaluateFirstOrderPoint(c, t, 0, point, &record));
            EXPECT_EQ(0, std::memcmp(&ref[0], &point, sizeof point)) << " t=" << t;
            EXPECT_EQ(t == 0.0 ? nullptr : c.GetQdNurbPointer(), record) << " t=" << t;
            GkVector3d const known = ref[0] + GkVector3d(1.0, -2.0, 3.0);
            qd_curve const* const itself = c.GetQdNurbPointer();
            for (qd_curve const* given : {itself, other}) {
                bool const own = given == c.GetQdNurbPointer();
                qd_curve const* told = nullptr;
                uint32_t const before = gkcurv_GetCurveEvalCount();
                ASSERT_EQ(1000, gkbcurv_EvaluateFirstOrderPointKnown(c, t, 0, given, known, point, &told));
                EXPECT_EQ(1u, gkcurv_GetCurveEvalCount() - before);
                EXPECT_EQ(0, std::memcmp(own ? &known : &ref[0], &point, sizeof point)) << own << " t=" << t;
                EXPECT_EQ(own || t != 0.0 ? c.GetQdNurbPointer() : nullptr, told) << own << " t=" << t;
            }
        }
    }
}

// The drop from a start entered directly is the curve's own DropPoint without
// a direction to the bit: found or not, the foot, the distance, the status
// and the number of evaluations, for starts at their foot, near it, far from
// it, at and outside the interval ends, and on a part of the curve.
TEST_F(BSplineCurveTest, DropFromAStartEnteredDirectlyIsTheCurvesOwnDrop)
{
    for (bool rational : {false, true}) {
        std::unique_ptr<GkBSplineCurve> c(Cubic(rational));
        for (GkExtent1d const interval : {c->GetNaturalInterval(), GkExtent1d(0.2, 0.7)}) {
            for (double at : {0.0, 0.1, 0.3, 0.52, 0.9, 1.0}) {
                GkVector3d own;
                ASSERT_EQ(1000, c->EvaluatePoint(at, own));
                for (GkVector3d const offset : {GkVector3d(0, 0, 0), GkVector3d(3e-14, -2e-14, 1e-14),
                                                GkVector3d(1e-3, 2e-3, -1e-3), GkVector3d(0.5, -0.4, 0.3)}) {
                    GkVector3d const point = own + offset;
                    for (double start : {at, at + 0.05, 0.0, 1.0, -0.5, 1.5}) {
                        for (double tolerance : {1e-6, 1e-2}) {
                            int found[2] = {-1, -1};
                            double foot[2] = {-1.0, -1.0}, distance[2] = {-1.0, -1.0};
                            uint32_t const before = gkcurv_GetCurveEvalCount();
                            long const status = c->DropPoint(interval, point, nullptr, tolerance, &start, found[0],
                                                             foot[0], distance[0]);
                            uint32_t const between = gkcurv_GetCurveEvalCount();
                            EXPECT_EQ(status, gkbcurv_DropPointFromStart(*c, interval, point, tolerance, start,
                                                                         found[1], foot[1], distance[1]));
                            EXPECT_EQ(between - before, gkcurv_GetCurveEvalCount() - between);
                            EXPECT_EQ(found[0], found[1]);
                            EXPECT_EQ(0, std::memcmp(&foot[0], &foot[1], sizeof foot[0]));
                            EXPECT_EQ(0, std::memcmp(&distance[0], &distance[1], sizeof distance[0]));
                        }
                    }
                }
            }
        }
    }
}

// A point through a basis shared with another curve of the same knots is
// the curve's own point, to the bit, with the ends clamped as the curve
// clamps them; each such point counts as one evaluation.
TEST_F(BSplineCurveTest, PointsThroughASharedBasisAreTheCurvesOwn)
{
    std::unique_ptr<GkBSplineCurve> plain(Cubic(false)), rational(Cubic(true));
    GkExtent1d const domain = plain->GetNaturalInterval();
    for (double f : {-0.5, 0.0, 0.2, 0.5, 0.77, 1.0, 1.5}) {
        double const t = domain.Evaluate(f);
        my_shared_point_basis shared;
        for (GkBSplineCurve const* c : {plain.get(), rational.get()}) {
            GkVector3d own, through;
            ASSERT_EQ(1000, c->EvaluatePoint(t, own));
            uint32_t const before = gkcurv_GetCurveEvalCount();
            ASSERT_EQ(1000, my_evaluate_point_shared(*c, t, shared, through));
            EXPECT_EQ(1u, gkcurv_GetCurveEvalCount() - before);
            EXPECT_EQ(0, std::memcmp(&own, &through, sizeof own)) << f;
        }
    }
}

// Curves given one knot class share a sample's basis without comparing
// knots; a curve of no class beside them, with other knots of the same
// count, is still compared and evaluated on its own. Every point is the
// curve's own, to the bit, whichever curve made the basis.
TEST_F(BSplineCurveTest, PointsThroughASharedBasisFollowTheKnotClasses)
{
    std::vector<double> const knots = {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1};
    std::vector<double> const other = {0, 0, 0, 0, 0.5, 0.7, 1, 1, 1, 1};
    std::unique_ptr<GkBSplineCurve> a(Curve({P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 1), P3(3, 1, 0), P3(4, 0, 2), P3(5, 1, 1)},
                                            3, knots)),
        b(Curve({P3(0, 1, 0), P3(1, 1, 1), P3(2, 3, 1), P3(3, 0, 0), P3(4, 2, 2), P3(5, 0, 1)}, 3, knots)),
        c(Curve({P3(0, 0, 1), P3(1, 0, 2), P3(2, 1, 1), P3(3, 2, 0), P3(4, 1, 1), P3(5, 2, 2)}, 3, other));
    struct Use {
        GkBSplineCurve const* curve;
        long knotClass;
    };
    std::vector<std::vector<Use>> const orders = {
        {{a.get(), 0}, {b.get(), 0}, {c.get(), -1}, {a.get(), 0}},
        {{c.get(), -1}, {a.get(), 0}, {b.get(), 0}},
        {{a.get(), -1}, {b.get(), 0}, {c.get(), -1}, {b.get(), 0}},
    };
    for (size_t o = 0; o < orders.size(); ++o)
        for (double t : {0.0, 0.2, 0.4, 0.55, 0.7, 0.93, 1.0}) {
            my_shared_point_basis shared;
            for (Use const& use : orders[o]) {
                GkVector3d own, through;
                ASSERT_EQ(1000, use.curve->EvaluatePoint(t, own));
                ASSERT_EQ(1000, my_evaluate_point_shared(*use.curve, t, shared, through, use.knotClass));
                EXPECT_EQ(0, std::memcmp(&own, &through, sizeof own)) << "order " << o << " t " << t;
            }
        }
}

// Rational cubics that share a store of knot bases, as the iso curves of a
// net do, get each their own classes: a curve of the same knot list but other
// multiplicities (so other spans and bases at the same knots) must not take
// the rows made on another knot vector. a has a corner at its triple knot
// 0.5, b a straight run through it; c and e have simple knots, c at a's
// knot values.
TEST_F(BSplineCurveTest, KnotClassesThroughKeptBasesAreEachCurvesOwn)
{
    std::vector<qd_cpoint> cornered, straight, wavy;
    for (int i = 0; i < 9; ++i) {
        double const w = 0.7 + 0.2 * (i % 3);
        double const x = i < 4 ? i : 4.0;
        double const y = i < 4 ? 0.0 : i - 4.0;
        cornered.push_back(W3(x, y, 0.1 * i, w));
        straight.push_back(W3(i, 0.5 * i, 0.0, 1.0));
        wavy.push_back(W3(0.4 * i, std::sin(1.3 * i), 0.2 * i, w));
    }
    std::vector<qd_cpoint> const seven(wavy.begin(), wavy.begin() + 7);
    std::unique_ptr<GkBSplineCurve> a(Curve(cornered, 3, Clamped(3, {0.3, 0.5, 0.5, 0.5, 0.7}))),
        b(Curve(straight, 3, Clamped(3, {0.3, 0.5, 0.5, 0.5, 0.7}))),
        c(Curve(seven, 3, Clamped(3, {0.3, 0.5, 0.7}))), e(Curve(seven, 3, Clamped(3, {0.2, 0.5, 0.8})));
    // The first knot is classified by the two single evaluations, which
    // tell its class in full; the others from C1 up are given as C1.
    GkContinuityType const G = GK_CONTINUITY_GAP, C1 = GK_CONTINUITY_FIRST_DERIVATIVE,
                           C2 = GK_CONTINUITY_SECOND_DERIVATIVE, C0 = GK_CONTINUITY_POSITION;
    struct Use {
        GkBSplineCurve const* curve;
        std::vector<GkContinuityType> classes;
    };
    std::vector<Use> const uses = {
        {c.get(), {G, C2, C1, C1, G}}, {a.get(), {G, C2, C0, C1, G}}, {b.get(), {G, C2, C1, C1, G}},
        {e.get(), {G, C2, C1, C1, G}}, {a.get(), {G, C2, C0, C1, G}}, {c.get(), {G, C2, C1, C1, G}},
    };
    my_knot_bases kept;
    for (size_t u = 0; u < uses.size(); ++u) {
        SCOPED_TRACE(u);
        GkTA<double> knots(0, nullptr, 0);
        ASSERT_EQ(1000, uses[u].curve->GetKnots(knots, nullptr));
        GkContinuityType overall = GK_CONTINUITY_NO_KNOT, ownOverall = GK_CONTINUITY_NO_KNOT;
        GkTA<GkContinuityType> perKnot(0, nullptr, 0), own(0, nullptr, 0);
        my_classify_knots(*uses[u].curve, knots, ownOverall, own, true);
        my_classify_knots(*uses[u].curve, knots, overall, perKnot, true, &kept);
        ASSERT_EQ(uses[u].classes.size(), own.GetSize());
        ASSERT_EQ(own.GetSize(), perKnot.GetSize());
        for (unsigned long i = 0; i < own.GetSize(); ++i) {
            EXPECT_EQ(uses[u].classes[i], own[i]) << "knot " << i;
            EXPECT_EQ(own[i], perKnot[i]) << "knot " << i;
        }
        EXPECT_EQ(ownOverall, overall);
    }
}

TEST_F(BSplineCurveTest, TangentBreakAtDoubleKnotDependsOnSide)
{
    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(2, 1, 0), P3(2, 2, 0), P3(2, 3, 0)}, 2,
                              {0, 0, 0, 0.5, 0.5, 0.7, 1, 1, 1});
    GkVector3d up[2], down[2];
    ASSERT_EQ(1000, c->Evaluate(0.5, 1, 1, up));
    ASSERT_EQ(1000, c->Evaluate(0.5, 1, 0, down));
    EXPECT_NEAR(0.0, up[0].DistanceBetween(down[0]), 1e-14);
    EXPECT_GT(up[1].DistanceBetween(down[1]), 1.0);
    delete c;
}

TEST_F(BSplineCurveTest, BorrowedRecordIsLeftToItsOwner)
{
    qd_curve* rec = Record({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, Clamped(2, {}));
    GkBSplineCurve* borrowed = new (ctx) GkBSplineCurve(rec, 3, 1);
    EXPECT_EQ(rec, borrowed->GetQdNurbPointer());
    EXPECT_EQ(1, borrowed->IsNurbBorrowed());
    delete borrowed;
    EXPECT_EQ(1.0, rec->polygon->points[1].y); // still readable

    // An edit that replaces a borrowed record owns the new one.
    NoticeProbe* probe = new (ctx) NoticeProbe(rec, 3, 1);
    ASSERT_EQ(1000, probe->DegreeElevate(3));
    EXPECT_EQ(0, probe->IsNurbBorrowed());
    EXPECT_NE(rec, probe->GetQdNurbPointer());
    EXPECT_EQ(2, rec->degree);
    EXPECT_EQ((std::vector<int>{3, 4}), probe->notices);
    delete probe;
}

TEST_F(BSplineCurveTest, CopyOwnsItsRecordAndKeepsForm)
{
    GkBSplineCurve* c = Cubic(false);
    c->SetCurveForm(GK_BSPLINE_FORM_POLYLINE);
    GkCurve* copy = nullptr;
    ASSERT_EQ(1000, c->Copy(ctx, copy));
    GkBSplineCurve* b = static_cast<GkBSplineCurve*>(copy);
    EXPECT_NE(c->GetQdNurbPointer(), b->GetQdNurbPointer());
    EXPECT_EQ(GK_BSPLINE_FORM_POLYLINE, b->GetCurveForm());
    ASSERT_EQ(1000, b->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, GkVector3d(9, 9, 9), 1.0));
    EXPECT_EQ(0.0, c->GetQdNurbPointer()->polygon->points[0].x);
    delete copy;
    delete c;
}

// A copy's record is checked as a record made anew is: a copy of a record
// that fails the check is reported with the check's own reports and one
// more, a copy of one that passes is not reported at all. Every source here
// is taken by the record copy (present parts, knots that never decrease,
// weights all absent or all positive); each breaks at most one rule of the
// check, at its edges.
TEST_F(BSplineCurveTest, CopyIsReportedExactlyWhenItsRecordFailsTheCheck)
{
    double const nan = std::nan("");
    struct Case {
        char const* name;
        std::vector<qd_cpoint> points;
        short degree;
        std::vector<double> knots;
        bool passes;
    };
    std::vector<Case> const cases = {
        {"cubic", {P3(0, 0, 0), P3(1, 1, 0), P3(2, -1, 1), P3(3, 0, 2), P3(4, 1, 1)}, 3,
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, true},
        {"segment", {P2(0, 0), P2(1, 2)}, 1, {0, 0, 1, 1}, true},
        {"weights at both limits", {W3(0, 0, 0, 0.001), W3(1, 1, 0, 100), W3(2, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1},
         true},
        {"weight above 100", {W3(0, 0, 0, 1), W3(1, 1, 0, 100.5), W3(2, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1}, false},
        {"weight below 0.001", {W3(0, 0, 0, 0.0009), W3(1, 1, 0, 1), W3(2, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1},
         false},
        {"start run short", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 3, {0, 0, 0, 0.5, 1, 1, 1, 1},
         false},
        {"start run long", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 2, {0, 0, 0, 0, 1, 1, 1},
         false},
        {"end run short", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 2, {0, 0, 0, 0.5, 0.7, 1, 1},
         false},
        {"end run long", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 2, {0, 0, 0, 1, 1, 1, 1}, false},
        {"interior run of degree", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0), P3(4, 0, 0)}, 2,
         {0, 0, 0, 0.5, 0.5, 1, 1, 1}, true},
        {"interior run past degree", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0), P3(4, 0, 0), P3(5, 1, 0)},
         2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, false},
        {"linear, interior knot doubled", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 1,
         {0, 0, 0.5, 0.5, 1, 1}, false},
        {"linear, interior knots apart", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)}, 1,
         {0, 0, 0.25, 0.5, 1, 1}, true},
        {"planar point among spatial", {P3(0, 0, 0), P2(1, 1), P3(2, 0, 0)}, 2, {0, 0, 0, 1, 1, 1}, false},
        {"x out of range", {P3(0, 0, 0), P3(1e101, 1, 0), P3(2, 0, 0)}, 2, {0, 0, 0, 1, 1, 1}, false},
        {"y not a number", {P3(0, 0, 0), P3(1, 1, 0), P3(2, nan, 0)}, 2, {0, 0, 0, 1, 1, 1}, false},
        // The check leaves the first point's coordinates alone.
        {"first x out of range", {P3(1e101, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, {0, 0, 0, 1, 1, 1}, true},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        qd_curve* rec = Record(k.points, k.degree, k.knots);
        std::vector<long> expected;
        {
            ReportCapture check;
            ASSERT_EQ(k.passes ? 0 : 1, qd_E_curinp(rec, "test"));
            expected = check.codes;
        }
        if (!k.passes)
            expected.push_back(1001);
        GkBSplineCurve* c = nullptr;
        {
            ReportCapture made;
            c = new (ctx) GkBSplineCurve(3, rec);
            EXPECT_EQ(expected, made.codes);
        }
        GkCurve* copy = nullptr;
        {
            ReportCapture copied;
            ASSERT_EQ(1000, c->Copy(ctx, copy));
            EXPECT_EQ(expected, copied.codes);
        }
        qd_curve const* made = static_cast<GkBSplineCurve*>(copy)->GetQdNurbPointer();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0, std::memcmp(rec->knotvector->knots, made->knotvector->knots, k.knots.size() * sizeof(double)));
        EXPECT_EQ(0, std::memcmp(rec->polygon->points, made->polygon->points, k.points.size() * sizeof(qd_cpoint)));
        delete copy;
        delete c;
    }
}

// A source the record copy refuses (knots that decrease or are not numbers,
// a weight of 0 or below, rational points among plain ones) is refused by a
// curve's copy too: the copy gives the refusal's reports first and more
// after them, and holds no record. A copy that took such a source would be
// made without a word.
TEST_F(BSplineCurveTest, CopyOfASourceTheRecordCopyRefusesIsReported)
{
    double const nan = std::nan("");
    struct Case {
        char const* name;
        std::vector<qd_cpoint> points;
        short degree;
        std::vector<double> knots;
    };
    std::vector<Case> const cases = {
        {"knots decrease", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0), P3(4, 0, 0)}, 2,
         {0, 0, 0, 0.6, 0.4, 1, 1, 1}},
        {"knot not a number", {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0), P3(4, 0, 0)}, 2,
         {0, 0, 0, nan, 0.4, 1, 1, 1}},
        {"weight of 0", {W3(0, 0, 0, 1), W3(1, 1, 0, 0), W3(2, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1}},
        {"plain point among rational", {W3(0, 0, 0, 1), P3(1, 1, 0), W3(2, 0, 0, 1)}, 2, {0, 0, 0, 1, 1, 1}},
        {"rational point among plain", {P3(0, 0, 0), W3(1, 1, 0, 1), P3(2, 0, 0)}, 2, {0, 0, 0, 1, 1, 1}},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        qd_curve* rec = Record(k.points, k.degree, k.knots);
        std::vector<long> refusal;
        {
            ReportCapture check;
            EXPECT_EQ(nullptr, my_allocate_and_copy_nurb_curve(rec, nullptr));
            refusal = check.codes;
        }
        ASSERT_FALSE(refusal.empty());
        GkBSplineCurve* c = nullptr;
        {
            ReportCapture made;
            c = new (ctx) GkBSplineCurve(rec, 3, 1);
        }
        ASSERT_EQ(rec, c->GetQdNurbPointer());
        GkCurve* copy = nullptr;
        std::vector<long> copied;
        {
            ReportCapture reports;
            ASSERT_EQ(1000, c->Copy(ctx, copy));
            copied = reports.codes;
        }
        ASSERT_GT(copied.size(), refusal.size());
        EXPECT_TRUE(std::equal(refusal.begin(), refusal.end(), copied.begin()));
        {
            ReportCapture quiet;
            EXPECT_EQ(nullptr, static_cast<GkBSplineCurve*>(copy)->GetQdNurbPointer());
        }
        delete copy;
        delete c;
    }
}

TEST_F(BSplineCurveTest, AccessorsOfKnotsAndControlPoints)
{
    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0), P3(4, 0, 0)}, 3,
                              {0, 0, 0, 0, 1, 2, 2, 2, 2});
    EXPECT_EQ(3UL, c->GetNumberOfUniqueKnots());
    EXPECT_EQ(3UL, c->GetDegree());
    EXPECT_EQ(9UL, c->GetNumberNaturalKnots());
    EXPECT_EQ(5UL, c->GetNumberControlPoints());
    double buffer[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    ReportCapture reports;
    EXPECT_EQ(1001, c->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN, 3, 2, 3, buffer));
    EXPECT_EQ(1001, c->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN, 0, 5, 3, buffer));
    EXPECT_EQ(-1.0, buffer[0]);
    EXPECT_EQ(1001, c->GetKnotsExpert(2, 9, buffer));
    EXPECT_EQ(1, reports.Count(1005));
    EXPECT_EQ(-1.0, buffer[0]);
    ASSERT_EQ(1000, c->GetKnotsExpert(3, 5, buffer));
    EXPECT_EQ(0.0, buffer[0]);
    EXPECT_EQ(2.0, buffer[2]);
    GkTA<GkVector3d> pts(ctx);
    GkTA<double> ws(ctx);
    ASSERT_EQ(1000, c->GetControlPolygon(pts, ws));
    EXPECT_EQ(5UL, pts.GetSize());
    EXPECT_EQ(0UL, ws.GetSize());
    delete c;

    GkBSplineCurve* r = Cubic(true);
    ASSERT_EQ(1000, r->GetControlPolygon(pts, ws));
    ASSERT_EQ(6UL, ws.GetSize());
    EXPECT_DOUBLE_EQ(0.9, ws[1]);
    EXPECT_DOUBLE_EQ(1.0, pts[1].x);
    GkVector3d p;
    double w = 0;
    ASSERT_EQ(1000, r->GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, 1, p, w));
    EXPECT_DOUBLE_EQ(0.9, p.x);
    EXPECT_DOUBLE_EQ(0.9, w);
    delete r;
}

TEST_F(BSplineCurveTest, ControlPointEditsKeepTheTwoDimensionalMarker)
{
    GkBSplineCurve* c = Curve({P2(0, 0), P2(1, 1), P2(2, 0)}, 2, Clamped(2, {}), 2);
    ASSERT_EQ(1000, c->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, GkVector3d(1, 2, 5), 1.0));
    EXPECT_EQ(DBL_MAX, c->GetQdNurbPointer()->polygon->points[1].z);
    EXPECT_EQ(2.0, c->GetQdNurbPointer()->polygon->points[1].y);
    ASSERT_EQ(1000, c->RadialScale(1.0, GkVector3d(0, -5, 0), GkVector3d(1, 0, 0)));
    EXPECT_EQ(DBL_MAX, c->GetQdNurbPointer()->polygon->points[0].z);
    EXPECT_DOUBLE_EQ(1.0, c->GetQdNurbPointer()->polygon->points[0].y);
    ASSERT_EQ(1000, c->ConvertTo3D());
    EXPECT_EQ(0.0, c->GetQdNurbPointer()->polygon->points[2].z);
    EXPECT_EQ(3UL, c->GetDim());
    delete c;
}

TEST_F(BSplineCurveTest, CreateCanonicalChecksItsArguments)
{
    GkTA<GkVector3d> pts(ctx);
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(1, 1, 0));
    pts.Add(GkVector3d(2, 0, 0));
    GkTA<unsigned long> mults(ctx);
    mults.Add(3);
    mults.Add(3);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* out = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1007, GkBSplineCurve::CreateCanonical(ctx, 1, 2, pts, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots, 1,
                                                    nullptr, nullptr, out));
    for (unsigned long degree : {0UL, 32UL, 33UL})
        EXPECT_EQ(1007, GkBSplineCurve::CreateCanonical(ctx, 3, degree, pts, GK_BSPLINE_FORM_UNSPECIFIED, mults,
                                                        knots, 1, nullptr, nullptr, out));
    EXPECT_EQ(nullptr, out);
    GkTA<double> weights(ctx);
    weights.Add(1.0);
    weights.Add(20.0);
    weights.Add(1.0);
    reports.Clear();
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 2, pts, GK_BSPLINE_FORM_CIRCULAR_ARC, mults, knots, 4,
                                                    &weights, nullptr, out));
    EXPECT_EQ(1, reports.Count(1001));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(GK_BSPLINE_FORM_CIRCULAR_ARC, out->GetCurveForm());
    EXPECT_EQ(4, out->GetKnotType());
    EXPECT_EQ(1, out->IsRational());
    GkVector3d p;
    ASSERT_EQ(1000, out->EvaluatePoint(0.5, p));
    EXPECT_NEAR(1.0, p.x, 1e-12);
    EXPECT_NEAR(20.0 / 21.0, p.y, 1e-12);
    delete out;
}

TEST_F(BSplineCurveTest, SetExpertNeedsMoreKnotsThanTheOrder)
{
    NoticeProbe* c = new (ctx) NoticeProbe(3, Record({P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1}));
    double const points[9] = {0, 0, 0, 1, 2, 0, 2, 0, 0};
    double const few[3] = {0, 1, 1};
    ReportCapture reports;
    EXPECT_EQ(1007, c->SetExpert(3, 2, GK_BSPLINE_FORM_UNSPECIFIED, GK_END_KNOTS_COMPLETE, 3, few,
                                 GK_POINT_FORM_EUCLIDEAN, 3, points));
    EXPECT_EQ(1007, c->SetExpert(3, 2, GK_BSPLINE_FORM_UNSPECIFIED, GK_END_KNOTS_COMPLETE, 4, few,
                                 GK_POINT_FORM_EUCLIDEAN, 3, points));
    EXPECT_TRUE(c->notices.empty());
    EXPECT_EQ(1UL, c->GetDegree());

    double const knots[4] = {0, 0, 1, 1};
    ASSERT_EQ(1000, c->SetExpert(3, 2, GK_BSPLINE_FORM_PARABOLIC_ARC, GK_END_KNOTS_OMITTED, 4, knots,
                                 GK_POINT_FORM_EUCLIDEAN, 3, points));
    qd_curve const* r = c->GetQdNurbPointer();
    ASSERT_EQ(5, r->knotvector->last);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i < 3 ? 0.0 : 1.0, r->knotvector->knots[i]);
    EXPECT_EQ(2, r->polygon->last);
    EXPECT_EQ(2.0, r->polygon->points[1].y);
    EXPECT_EQ(GK_BSPLINE_FORM_PARABOLIC_ARC, c->GetCurveForm());
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);
    delete c;
}

TEST_F(BSplineCurveTest, TrimSnapsToKnotsAndRefusesWithoutNotices)
{
    std::vector<qd_cpoint> pts;
    for (int i = 0; i < 6; ++i)
        pts.push_back(P3(i, i * i, 0));
    NoticeProbe* c = new (ctx) NoticeProbe(3, Record(pts, 3, Clamped(3, {0.3, 0.6})));
    qd_curve* before = c->GetQdNurbPointer();

    GkExtent1d same(-1e-13, 1.0 + 1e-13);
    EXPECT_EQ(1000, c->Trim(same));
    EXPECT_EQ(before, c->GetQdNurbPointer());

    ReportCapture reports;
    GkExtent1d outside(-1e-9, 0.5);
    EXPECT_EQ(1001, c->Trim(outside));
    EXPECT_TRUE(reports.codes.empty());
    GkExtent1d empty(0.4, 0.4 + 1e-13);
    EXPECT_EQ(1007, c->Trim(empty));
    EXPECT_TRUE(c->notices.empty());
    EXPECT_EQ(before, c->GetQdNurbPointer());

    GkExtent1d near(0.3 + 1e-11, 0.7);
    ASSERT_EQ(1000, c->Trim(near));
    EXPECT_EQ(0.3, near.GetMin());
    EXPECT_EQ(0.3, c->GetNaturalInterval().GetMin());
    EXPECT_EQ(0.7, c->GetNaturalInterval().GetMax());
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);
    delete c;
}

// Knots closer than 1e-12 count as one, the first of them, as GetKnots lists
// them: a trim end near the pair snaps to that one.
TEST_F(BSplineCurveTest, TrimSnapsToTheFirstOfKnotsCloserThanRounding)
{
    std::vector<qd_cpoint> pts;
    for (int i = 0; i < 7; ++i)
        pts.push_back(P3(i, i * i, 0));
    double const k = 0.5, twin = 0.5 + 4e-13;
    GkBSplineCurve* c = Curve(pts, 3, Clamped(3, {0.25, k, twin}));
    GkTA<double> knots(ctx);
    ASSERT_EQ(1000, c->GetKnots(knots, nullptr));
    ASSERT_EQ(4u, knots.GetSize());
    EXPECT_EQ(k, knots[2]);
    GkExtent1d lower(0.0, twin + 2e-11);
    ASSERT_EQ(1000, c->Trim(lower));
    EXPECT_EQ(k, lower.GetMax());
    EXPECT_EQ(k, c->GetNaturalInterval().GetMax());
    EXPECT_EQ(0.0, c->GetNaturalInterval().GetMin());
    delete c;
}

// On a long knot vector an end moves onto each distinct knot it comes near,
// in order: up a chain of knots each near the last (past the reach of where
// the end began), down onto a knot below it, onto the first of a pair closer
// than rounding, and along to the end knots; an end just out of reach stays.
// The copy cut to the interval ends where the trim does.
TEST_F(BSplineCurveTest, TrimEndsFollowTheKnotsOfALongVector)
{
    double const chain1 = 0.25 + 8e-11, chain2 = 0.25 + 1.6e-10, twin = 0.5 + 4e-13, last = 1.0 - 5e-11;
    std::vector<double> inner = {chain1, chain2, twin, last};
    for (int j = 1; j < 32; ++j)
        inner.push_back(j / 32.0);
    std::sort(inner.begin(), inner.end());
    std::vector<double> const knots = Clamped(3, inner);
    ASSERT_GT(knots.size(), 40u);
    std::vector<qd_cpoint> pts;
    for (size_t i = 0; i + 4 < knots.size(); ++i)
        pts.push_back(P3((double)i, 0.1 * (double)(i * i % 7), 0));
    GkBSplineCurve* c = Curve(pts, 3, knots);

    struct Case {
        double a, b, wantA, wantB;
    };
    Case const cases[] = {
        {0.25 - 5e-11, 0.6, chain2, 0.6},
        {0.1, twin + 2e-11, 0.1, 0.5},
        {0.75 + 1.5e-10, 0.9, 0.75, 0.9},
        {0.75 + 2e-10, 0.9, 0.75 + 2e-10, 0.9},
        {0.3, 1.0 - 2e-11, 0.3, 1.0},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << "[" << k.a << ", " << k.b << "]");
        GkExtent1d bounds(k.a, k.b);
        double a = 0.0, b = 0.0;
        ASSERT_EQ(1, c->GetTrimBounds(bounds, a, b));
        EXPECT_EQ(k.wantA, a);
        EXPECT_EQ(k.wantB, b);
        GkExtent1d cutWay(k.a, k.b);
        GkCurve* cut = nullptr;
        ASSERT_EQ(1000, c->CopyTrimmed(ctx, cutWay, cut));
        ASSERT_NE(nullptr, cut);
        EXPECT_EQ(k.wantA, cut->GetNaturalInterval().GetMin());
        EXPECT_EQ(k.wantB, cut->GetNaturalInterval().GetMax());
        delete cut;
    }
    delete c;
}

// A copy cut to an interval is the copy a whole copy and its trim make, to
// the bit, with the interval and status the trim leaves: inside, snapped to a
// knot, the whole curve, refused and empty.
TEST_F(BSplineCurveTest, CopyTrimmedIsTheTrimmedCopy)
{
    struct Case {
        double a, b;
        long status;
        long bounds;
    };
    Case const cases[] = {{0.1, 0.45, 1000, 1},   {0.3 + 1e-11, 0.7, 1000, 1}, {0.0, 0.6 - 1e-12, 1000, 1},
                          {-1e-13, 1.0, 1000, 0}, {-1e-9, 0.5, 1001, 1001},    {0.4, 0.4 + 1e-13, 1007, 1007}};
    for (bool rational : {false, true}) {
        GkBSplineCurve* c = Cubic(rational);
        c->SetCurveForm(GK_BSPLINE_FORM_POLYLINE);
        for (Case const& k : cases) {
            SCOPED_TRACE(testing::Message() << rational << " [" << k.a << ", " << k.b << "]");
            GkExtent1d wholeWay(k.a, k.b), cutWay(k.a, k.b);
            double a = 0.0, b = 0.0;
            EXPECT_EQ(k.bounds, c->GetTrimBounds(cutWay, a, b));
            GkCurve* whole = nullptr;
            ASSERT_EQ(1000, c->Copy(ctx, whole));
            EXPECT_EQ(k.status, whole->Trim(wholeWay));
            GkCurve* cut = nullptr;
            EXPECT_EQ(k.status, c->CopyTrimmed(ctx, cutWay, cut));
            ASSERT_NE(nullptr, cut);
            if (k.bounds == 1) {
                EXPECT_EQ(a, cutWay.GetMin());
                EXPECT_EQ(b, cutWay.GetMax());
            }
            EXPECT_EQ(wholeWay.GetMin(), cutWay.GetMin());
            EXPECT_EQ(wholeWay.GetMax(), cutWay.GetMax());
            qd_curve const* x = static_cast<GkBSplineCurve*>(whole)->GetQdNurbPointer();
            qd_curve const* y = static_cast<GkBSplineCurve*>(cut)->GetQdNurbPointer();
            ASSERT_EQ(x->knotvector->last, y->knotvector->last);
            ASSERT_EQ(x->polygon->last, y->polygon->last);
            EXPECT_EQ(x->degree, y->degree);
            EXPECT_EQ(0, std::memcmp(x->knotvector->knots, y->knotvector->knots,
                                     sizeof(double) * (size_t)(x->knotvector->last + 1)));
            EXPECT_EQ(0, std::memcmp(x->polygon->points, y->polygon->points,
                                     sizeof(qd_cpoint) * (size_t)(x->polygon->last + 1)));
            EXPECT_NE(c->GetQdNurbPointer(), y);
            EXPECT_EQ(GK_BSPLINE_FORM_POLYLINE, static_cast<GkBSplineCurve*>(cut)->GetCurveForm());
            delete whole;
            delete cut;
        }
        EXPECT_EQ(0.0, c->GetNaturalInterval().GetMin());
        EXPECT_EQ(1.0, c->GetNaturalInterval().GetMax());
        delete c;
    }
}

// Both pieces of a cut at one parameter, the copy of one part and the
// curve trimmed to the other, are those a CopyTrimmed and a Trim make, to the
// bit, with their intervals, dimension and form: inside a span, on a knot and
// snapped to one, either part kept. Parts that do not meet at the cut or do
// not reach the curve's ends, and kinds derived from the B-spline, are
// refused untouched.
TEST_F(BSplineCurveTest, SplitCopyAndTrimIsTheCopyAndTheTrim)
{
    auto same = [](GkCurve const* x, GkCurve const* y) {
        qd_curve const* p = static_cast<GkBSplineCurve const*>(x)->GetQdNurbPointer();
        qd_curve const* q = static_cast<GkBSplineCurve const*>(y)->GetQdNurbPointer();
        return p->degree == q->degree && p->knotvector->last == q->knotvector->last &&
               p->polygon->last == q->polygon->last &&
               std::memcmp(p->knotvector->knots, q->knotvector->knots,
                           sizeof(double) * (size_t)(p->knotvector->last + 1)) == 0 &&
               std::memcmp(p->polygon->points, q->polygon->points,
                           sizeof(qd_cpoint) * (size_t)(p->polygon->last + 1)) == 0 &&
               x->GetDim() == y->GetDim() &&
               static_cast<GkBSplineCurve const*>(x)->GetCurveForm() ==
                   static_cast<GkBSplineCurve const*>(y)->GetCurveForm() &&
               static_cast<GkBSplineCurve const*>(x)->GetKnotType() ==
                   static_cast<GkBSplineCurve const*>(y)->GetKnotType() &&
               !static_cast<GkBSplineCurve const*>(y)->IsNurbBorrowed();
    };
    for (bool rational : {false, true}) {
        for (double cut : {0.45, 0.3, 0.3 + 1e-11, 0.6 - 1e-11, 0.01}) {
            for (bool keepLower : {true, false}) {
                SCOPED_TRACE(testing::Message() << rational << " " << cut << " " << keepLower);
                GkBSplineCurve* c = Cubic(rational);
                c->SetCurveForm(GK_BSPLINE_FORM_POLYLINE);
                GkCurve* c1 = nullptr;
                GkCurve* c2 = nullptr;
                ASSERT_EQ(1000, c->Copy(ctx, c1));
                ASSERT_EQ(1000, c->Copy(ctx, c2));
                GkExtent1d const low(0.0, cut), high(cut, 1.0);
                GkExtent1d keep1 = keepLower ? low : high, rest1 = keepLower ? high : low;
                GkExtent1d keep2 = keep1, rest2 = rest1;
                GkCurve* copy1 = nullptr;
                GkCurve* copy2 = nullptr;
                auto* s1 = static_cast<GkBSplineCurve*>(c1);
                auto* s2 = static_cast<GkBSplineCurve*>(c2);
                ASSERT_EQ(1000, s1->CopyTrimmed(ctx, rest1, copy1));
                ASSERT_EQ(1000, s1->Trim(keep1));
                ASSERT_EQ(1000, gkbsc_split_copy_and_trim(*s2, ctx, keep2, rest2, copy2));
                ASSERT_NE(nullptr, copy2);
                EXPECT_EQ(GK_TYPE_BSPLINE_CURVE, copy2->GetType());
                EXPECT_TRUE(same(c1, c2));
                EXPECT_TRUE(same(copy1, copy2));
                EXPECT_EQ(keep1.GetMin(), keep2.GetMin());
                EXPECT_EQ(keep1.GetMax(), keep2.GetMax());
                EXPECT_EQ(rest1.GetMin(), rest2.GetMin());
                EXPECT_EQ(rest1.GetMax(), rest2.GetMax());
                EXPECT_EQ(keepLower ? keep2.GetMax() : keep2.GetMin(),
                          keepLower ? c2->GetNaturalInterval().GetMax() : c2->GetNaturalInterval().GetMin());
                delete copy1;
                delete copy2;
                delete c1;
                delete c2;
                delete c;
            }
        }
    }
    struct Refused {
        double keepA, keepB, restA, restB;
    };
    Refused const refused[] = {{0.0, 0.4, 0.5, 1.0}, {0.1, 0.5, 0.5, 1.0}, {0.0, 0.5, 0.5, 0.9},
                               {0.0, 1.0, 0.5, 1.0}, {0.5, 1.0, 0.0, 0.5 + 1e-6}};
    GkBSplineCurve* c = Cubic(true);
    qd_curve const* before = c->GetQdNurbPointer();
    for (Refused const& k : refused) {
        SCOPED_TRACE(testing::Message() << k.keepA << " " << k.keepB << " " << k.restA << " " << k.restB);
        GkExtent1d keep(k.keepA, k.keepB), rest(k.restA, k.restB);
        GkCurve* copy = reinterpret_cast<GkCurve*>(1);
        EXPECT_NE(1000, gkbsc_split_copy_and_trim(*c, ctx, keep, rest, copy));
        EXPECT_EQ(nullptr, copy);
        EXPECT_EQ(before, c->GetQdNurbPointer());
        EXPECT_EQ(k.keepA, keep.GetMin());
        EXPECT_EQ(k.keepB, keep.GetMax());
        EXPECT_EQ(k.restA, rest.GetMin());
        EXPECT_EQ(k.restB, rest.GetMax());
    }
    delete c;
    GkCircle* circle = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkExtent1d(0.0, 360.0), 1.0, 3);
    GkExtent1d const whole = circle->GetNaturalInterval();
    double const middle = 0.5 * (whole.GetMin() + whole.GetMax());
    GkExtent1d keep(whole.GetMin(), middle), rest(middle, whole.GetMax());
    GkCurve* copy = nullptr;
    EXPECT_NE(1000, gkbsc_split_copy_and_trim(*circle, ctx, keep, rest, copy));
    EXPECT_EQ(nullptr, copy);
    EXPECT_EQ(whole.GetMax(), circle->GetNaturalInterval().GetMax());
    delete circle;
}

TEST_F(BSplineCurveTest, ReverseParameterizationReflectsTheInterval)
{
    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 2, 0), P3(3, 1, 0), P3(4, 4, 0)}, 3, Clamped(3, {}, 0.0, 10.0));
    GkExtent1d reversed;
    ASSERT_EQ(1000, c->ReverseParameterization(GkExtent1d(2, 3), reversed));
    EXPECT_DOUBLE_EQ(7.0, reversed.GetMin());
    EXPECT_DOUBLE_EQ(8.0, reversed.GetMax());
    GkVector3d p;
    c->EvaluatePoint(0.0, p);
    EXPECT_EQ(4.0, p.x);
    delete c;
}

TEST_F(BSplineCurveTest, EditEndPointRefusesBeforeMoving)
{
    NoticeProbe* c = new (ctx) NoticeProbe(3, Record({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, Clamped(2, {})));
    double const w = 2.0;
    ReportCapture reports;
    EXPECT_EQ(1001, c->EditEndPoint(GkVector3d(5, 5, 5), 1, &w));
    EXPECT_EQ(0.0, c->GetQdNurbPointer()->polygon->points[0].x);
    EXPECT_TRUE(c->notices.empty());
    delete c;

    GkBSplineCurve* r = Curve({W3(0, 0, 0, 2), W3(1, 1, 0, 1), W3(2, 0, 0, 1)}, 2, Clamped(2, {}));
    ASSERT_EQ(1000, r->EditEndPoint(GkVector3d(1, 2, 3), 1, nullptr));
    qd_cpoint const& P = r->GetQdNurbPointer()->polygon->points[0];
    EXPECT_EQ(2.0, P.x);
    EXPECT_EQ(4.0, P.y);
    EXPECT_EQ(6.0, P.z);
    delete r;
}

// A knot closer than the tolerance to the one before it, as repaired so
// far, takes its value: along a run of close knots the merges follow one
// another, a knot then too far from the one it would join stays, and the
// last pair is read like the others. Knots none of which are close stay as
// they are, to the bit (-0 next to +0 is no different knot).
TEST_F(BSplineCurveTest, KnotRepairMergesEachKnotIntoTheOneBeforeAsRepaired)
{
    double const t = 1e-6;
    struct Case {
        std::vector<double> knots, repaired;
    };
    std::vector<Case> const cases = {
        {{0, 0, 0, 0.4, 0.4 + 0.6 * t, 0.4 + 1.2 * t, 1, 1, 1}, {0, 0, 0, 0.4, 0.4, 0.4 + 1.2 * t, 1, 1, 1}},
        {{0, 0, 0, 0.4, 0.4 + 0.6 * t, 0.4 + 0.9 * t, 1, 1, 1}, {0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1}},
        {{0, 0, 0, 0.4, 0.6, 1, 1, 1 + 0.5 * t}, {0, 0, 0, 0.4, 0.6, 1, 1, 1}},
        {{-0.0, 0, 0, 0.4, 0.6, 1, 1, 1}, {-0.0, 0, 0, 0.4, 0.6, 1, 1, 1}},
        {{0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1}, {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<qd_cpoint> pts;
        for (size_t i = 0; i + 3 < cases[k].knots.size(); ++i)
            pts.push_back(P3(double(i), double(i % 2), 0));
        NoticeProbe* c = new (ctx) NoticeProbe(3, Record(pts, 2, cases[k].knots));
        ASSERT_EQ(1000, c->FixupKnotVector(t));
        qd_knotvector const* kv = c->GetQdNurbPointer()->knotvector;
        ASSERT_EQ(int(cases[k].repaired.size()) - 1, kv->last);
        EXPECT_EQ(0, std::memcmp(cases[k].repaired.data(), kv->knots, sizeof(double) * cases[k].repaired.size()));
        delete c;
    }
}

TEST_F(BSplineCurveTest, KnotRepairsAndDegreeChangesPairTheirNotices)
{
    // Straight, and smooth across the double knot: its middle point divides
    // its neighbours in the ratio of the knot spans.
    std::vector<qd_cpoint> pts = {P3(0, 0, 0), P3(1, 0.5, 0), P3(1.8, 0.9, 0), P3(3, 1.5, 0), P3(4, 2, 0)};
    NoticeProbe* c = new (ctx) NoticeProbe(3, Record(pts, 2, {0, 0, 0, 0.4, 0.4 + 1e-9, 1, 1, 1}));
    ASSERT_EQ(1000, c->FixupKnotVector(1e-6));
    EXPECT_EQ(0.4, c->GetQdNurbPointer()->knotvector->knots[4]);
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);

    c->notices.clear();
    qd_curve* before = c->GetQdNurbPointer();
    EXPECT_EQ(1000, c->DegreeElevate(2));
    EXPECT_EQ(before, c->GetQdNurbPointer());
    ReportCapture reports;
    EXPECT_EQ(1001, c->DegreeElevate(1));
    EXPECT_TRUE(c->notices.empty());

    // A straight curve loses its removable knots; the shape stays.
    ASSERT_EQ(1000, c->RemoveExtraKnots(1e-9));
    EXPECT_LT(c->GetQdNurbPointer()->knotvector->last, 7);
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);
    GkVector3d p;
    c->EvaluatePoint(0.5, p);
    EXPECT_NEAR(0.5 * p.x, p.y, 1e-9);
    delete c;
}

TEST_F(BSplineCurveTest, ContinuitiesAndSubdivision)
{
    GkBSplineCurve* bezier = Curve({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)}, 2, Clamped(2, {}));
    GkContinuityType overall = GK_CONTINUITY_GAP;
    GkTA<GkContinuityType> perKnot(ctx);
    ASSERT_EQ(1000, bezier->CalculateContinuities(overall, perKnot));
    EXPECT_EQ(GK_CONTINUITY_SECOND_DERIVATIVE, overall);
    ASSERT_EQ(2UL, perKnot.GetSize());
    EXPECT_EQ(GK_CONTINUITY_GAP, perKnot[0]);
    delete bezier;

    GkBSplineCurve* kinked = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(2, 1, 0), P3(2, 2, 0)}, 2,
                                   {0, 0, 0, 0.5, 0.5, 1, 1, 1});
    ASSERT_EQ(1000, kinked->CalculateContinuities(overall, perKnot));
    EXPECT_EQ(GK_CONTINUITY_POSITION, overall);
    GkTA<GkBSplineCurve*> pieces(ctx);
    ASSERT_EQ(1000, kinked->SubdivideAtDiscontinuity(ctx, GK_CONTINUITY_POSITION, pieces));
    ASSERT_EQ(2UL, pieces.GetSize());
    EXPECT_EQ(0.5, pieces[0]->GetNaturalInterval().GetMax());
    EXPECT_EQ(0.5, pieces[1]->GetNaturalInterval().GetMin());
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        delete pieces[i];
    ASSERT_EQ(1000, kinked->SubdivideAtDiscontinuity(ctx, GK_CONTINUITY_GAP, pieces));
    ASSERT_EQ(1UL, pieces.GetSize());
    delete pieces[0];
    delete kinked;
}

// A straight single span is boxed by its points at the ends of the interval
// clamped to its knots, as EvaluatePoint gives them, bit for bit: over the
// whole span, or past it, its end control points; within it, points inside.
// Spans of degree 1 to 3 on one line, plain and rational, knots off [0, 1].
TEST_F(BSplineCurveTest, AStraightSpanIsBoxedByItsPointsAtTheClampedEnds)
{
    // A + s D for s in the list, all exact in binary.
    auto on = [](double s, double w) {
        return W3(-1.5 + 4.0 * s, 0.25 - 8.0 * s, 3.0 + 2.0 * s, w);
    };
    auto plain = [](double s) { return P3(-1.5 + 4.0 * s, 0.25 - 8.0 * s, 3.0 + 2.0 * s); };
    struct Case {
        short degree;
        std::vector<qd_cpoint> points;
    };
    std::vector<Case> const cases = {
        {1, {plain(0.0), plain(1.0)}},
        {2, {plain(0.0), plain(0.25), plain(1.0)}},
        {3, {plain(0.0), plain(0.25), plain(0.5), plain(1.0)}},
        {2, {on(0.0, 1.0), on(0.5, 0.5), on(1.0, 2.0)}},
    };
    double const a = 0.5, b = 2.75;
    GkExtent1d const intervals[] = {GkExtent1d(a, b), GkExtent1d(a - 1.0, b + 3.0), GkExtent1d(a, 1.25),
                                    GkExtent1d(0.75, b), GkExtent1d(1.0, 2.0)};
    for (size_t k = 0; k < sizeof intervals / sizeof intervals[0]; ++k)
        for (Case const& c : cases) {
            GkBSplineCurve* curve = Curve(c.points, c.degree, Clamped(c.degree, {}, a, b));
            GkExtent1d const natural = curve->GetNaturalInterval();
            GkVector3d p, q;
            ASSERT_EQ(1000, curve->EvaluatePoint(natural.ClampValue(intervals[k].GetMin()), p));
            ASSERT_EQ(1000, curve->EvaluatePoint(natural.ClampValue(intervals[k].GetMax()), q));
            GkExtent3d expected(p);
            expected.AddPoint3d(q);
            GkExtent3d box;
            ASSERT_EQ(1000, curve->CalculateBoundingBox(intervals[k], &box, nullptr));
            EXPECT_EQ(0, std::memcmp(&expected.m_vMin, &box.m_vMin, sizeof box.m_vMin)) << k << " " << c.degree;
            EXPECT_EQ(0, std::memcmp(&expected.m_vMax, &box.m_vMax, sizeof box.m_vMax)) << k << " " << c.degree;
            delete curve;
        }
}

TEST_F(BSplineCurveTest, BoxesPolygonsAndNullSegments)
{
    GkBSplineCurve* straight = Curve({P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2), P3(3, 3, 3)}, 3, Clamped(3, {}));
    GkExtent3d box;
    ASSERT_EQ(1000, straight->CalculateBoundingBox(GkExtent1d(0.25, 0.5), &box, nullptr));
    GkVector3d a, b;
    straight->EvaluatePoint(0.25, a);
    straight->EvaluatePoint(0.5, b);
    EXPECT_DOUBLE_EQ(a.x, box.GetMin().x);
    EXPECT_DOUBLE_EQ(b.z, box.GetMax().z);
    delete straight;

    GkBSplineCurve* arch = Curve({P3(0, 0, 0), P3(1, 4, 0), P3(2, 4, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    ASSERT_EQ(1000, arch->CalculateBoundingBox(GkExtent1d(0, 1), &box, nullptr));
    EXPECT_DOUBLE_EQ(3.0, box.GetMax().y); // the split points reach the arch's top
    for (double t = 0; t <= 1.0; t += 0.01) {
        GkVector3d p;
        arch->EvaluatePoint(t, p);
        EXPECT_LE(p.y, box.GetMax().y + 1e-12);
    }
    delete arch;

    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0), P3(4, 0, 0), P3(5, 0, 0),
                               P3(6, 0, 0)},
                              3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
    GkTA<GkVector3d> poly(ctx);
    ASSERT_EQ(1000, c->GetPolygon(GkExtent1d(0.25, 0.5), poly));
    ASSERT_EQ(4UL, poly.GetSize());
    EXPECT_EQ(1.0, poly[0].x);
    EXPECT_EQ(4.0, poly[3].x);
    ReportCapture reports;
    EXPECT_EQ(1007, c->GetPolygon(GkExtent1d(-0.5, 0.5), poly));
    delete c;

    GkBSplineCurve* stall = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(1, 0, 0), P3(2, 0, 0)}, 1, {0, 0, 1, 2, 3, 3});
    EXPECT_EQ(1, stall->HasNullSegments());
    GkTA<double> spans(ctx);
    ASSERT_EQ(1000, stall->GetNullSegments(spans));
    ASSERT_EQ(2UL, spans.GetSize());
    EXPECT_EQ(1.0, spans[0]);
    EXPECT_EQ(2.0, spans[1]);
    delete stall;
    GkBSplineCurve* segment = Curve({P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1});
    EXPECT_EQ(0, segment->HasNullSegments());
    delete segment;
}

// In a live operation the box of a curve of one span is kept by its record's
// numbers and the interval: every ask gives the box a fresh measuring gives,
// for a copy of the record, for a record edited in place, for the same points
// over other knots (a straight span is boxed at its ends, which the knots
// place) and for a mirror image of the curve.
TEST_F(BSplineCurveTest, OneSpanBoxesAskedInAnOperationAreTheFreshBoxes)
{
    struct Case {
        const char* name;
        short degree;
        std::vector<qd_cpoint> points;
        GkExtent1d interval;
    };
    const Case cases[] = {
        {"straight segment", 1, {P3(0, 0, 0), P3(3, 1, 2)}, GkExtent1d(0.2, 0.7)},
        {"straight quadratic", 2, {P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)}, GkExtent1d(0.25, 0.5)},
        {"quarter circle", 2, {W3(1, 0, 0, 1), W3(1, 1, 0, std::sqrt(0.5)), W3(0, 1, 0, 1)}, GkExtent1d(0, 1)},
        {"arch", 3, {P3(0, 0, 0), P3(1, 4, 0), P3(2, 4, 1), P3(3, 0, 0)}, GkExtent1d(0.1, 0.9)},
    };
    auto mirrored = [](std::vector<qd_cpoint> points) {
        for (qd_cpoint& q : points) {
            q.x = -q.x;
            q.y = -q.y;
            q.z = -q.z;
        }
        return points;
    };
    auto boxOf = [](GkBSplineCurve* curve, GkExtent1d const& interval) {
        GkExtent3d box;
        EXPECT_EQ(1000, curve->CalculateBoundingBox(interval, &box, nullptr));
        return box;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qd_cpoint> moved = c.points;
        moved[1].y += 0.5 * (moved[1].w == -DBL_MAX ? 1.0 : moved[1].w);
        std::vector<double> const knots = Clamped(c.degree, {}), longer = Clamped(c.degree, {}, 0.0, 2.0);
        GkBSplineCurve* curve = Curve(c.points, c.degree, knots);
        GkBSplineCurve* copy = Curve(c.points, c.degree, knots);
        GkBSplineCurve* stretched = Curve(c.points, c.degree, longer);
        GkBSplineCurve* mirror = Curve(mirrored(c.points), c.degree, knots);
        GkBSplineCurve* edited = Curve(moved, c.degree, knots);
        // Measured outside any operation.
        GkExtent3d const alone = boxOf(curve, c.interval), ofStretched = boxOf(stretched, c.interval),
                         ofMirror = boxOf(mirror, c.interval), ofEdited = boxOf(edited, c.interval);
        if (c.degree < 3 && c.points[1].w == -DBL_MAX) {
            EXPECT_NE(0, std::memcmp(&alone, &ofStretched, sizeof alone));
        }
        EXPECT_NE(0, std::memcmp(&alone, &ofMirror, sizeof alone));
        EXPECT_NE(0, std::memcmp(&alone, &ofEdited, sizeof alone));
        {
            gkbsc_ArcScope operation;
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                GkExtent3d const boxes[] = {boxOf(curve, c.interval), boxOf(copy, c.interval),
                                            boxOf(stretched, c.interval), boxOf(mirror, c.interval)};
                EXPECT_EQ(0, std::memcmp(&alone, &boxes[0], sizeof alone));
                EXPECT_EQ(0, std::memcmp(&alone, &boxes[1], sizeof alone));
                EXPECT_EQ(0, std::memcmp(&ofStretched, &boxes[2], sizeof alone));
                EXPECT_EQ(0, std::memcmp(&ofMirror, &boxes[3], sizeof alone));
            }
            // The copy's record edited in place, as the edited curve's.
            qd_curve* record = copy->GetQdNurbPointer();
            record->polygon->points[1] = moved[1];
            GkExtent3d const after = boxOf(copy, c.interval);
            EXPECT_EQ(0, std::memcmp(&ofEdited, &after, sizeof after));
            GkExtent3d const again = boxOf(curve, c.interval);
            EXPECT_EQ(0, std::memcmp(&alone, &again, sizeof again));
        }
        for (GkBSplineCurve* made : {curve, copy, stretched, mirror, edited})
            delete made;
    }
}

// The box of a curve of several spans is the bound of its governing points,
// each bound moved only by a coordinate strictly beyond it: of zeros of both
// signs the first one met stays, as GkExtent3d::AddPoint3d keeps it, and the
// points of a rational curve count at their Euclidean places.
TEST_F(BSplineCurveTest, BoxOfSeveralSpansBoundsTheGoverningPointsAsAddPoint3d)
{
    struct Case {
        const char* name;
        bool rational;
        double a, b;
    };
    const Case cases[] = {
        {"whole, plain", false, 0.0, 1.0},
        {"whole, rational", true, 0.0, 1.0},
        {"middle span, plain", false, 0.35, 0.55},
        {"middle span, rational", true, 0.35, 0.55},
    };
    // x and y hold only zeros, the first and the last of either span of
    // points of other signs (a bound taking the last of equal coordinates
    // ends with the last one's sign); z is plain.
    const double xs[6] = {-0.0, 0.0, 0.0, -0.0, -0.0, 0.0};
    const double ys[6] = {0.0, -0.0, -0.0, 0.0, 0.0, -0.0};
    const double zs[6] = {9.0, 5.0, -2.0, 3.0, 4.0, -7.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qd_cpoint> pts;
        for (int i = 0; i < 6; ++i)
            pts.push_back(c.rational ? W3(xs[i], ys[i], zs[i], 0.5 + 0.25 * i) : P3(xs[i], ys[i], zs[i]));
        GkBSplineCurve* curve = Curve(pts, 3, Clamped(3, {0.3, 0.6}));
        ASSERT_NE(nullptr, curve);
        GkTA<GkVector3d> governing(ctx);
        ASSERT_EQ(1000, curve->GetPolygon(GkExtent1d(c.a, c.b), governing));
        ASSERT_GE(governing.GetSize(), 2UL);
        GkVector3d const& end = governing[governing.GetSize() - 1];
        ASSERT_NE(std::signbit(governing[0].x), std::signbit(end.x));
        ASSERT_NE(std::signbit(governing[0].y), std::signbit(end.y));
        GkExtent3d expected(governing[0]);
        for (unsigned long i = 1; i < governing.GetSize(); ++i)
            expected.AddPoint3d(governing[i]);
        GkExtent3d box;
        ASSERT_EQ(1000, curve->CalculateBoundingBox(GkExtent1d(c.a, c.b), &box, nullptr));
        EXPECT_EQ(0, std::memcmp(&expected, &box, sizeof box));
        // The zeros keep the sign of the first governing point's.
        EXPECT_EQ(std::signbit(governing[0].x), std::signbit(box.GetMin().x));
        EXPECT_EQ(std::signbit(governing[0].x), std::signbit(box.GetMax().x));
        EXPECT_EQ(std::signbit(governing[0].y), std::signbit(box.GetMin().y));
        EXPECT_EQ(std::signbit(governing[0].y), std::signbit(box.GetMax().y));
        if (c.a == 0.0) {
            EXPECT_TRUE(std::signbit(box.GetMin().x));
            EXPECT_FALSE(std::signbit(box.GetMin().y));
        }
        if (c.a == 0.0) {
            EXPECT_EQ(-7.0, box.GetMin().z);
            EXPECT_EQ(9.0, box.GetMax().z);
        }
        delete curve;
    }
}

TEST_F(BSplineCurveTest, SplitHelpersKeepSentinels)
{
    qd_cpoint out[7];
    my_split_cubic_bezier(P2(0, 0), P2(1, 2), P2(2, 2), P2(3, 0), out);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(DBL_MAX, out[i].z);
        EXPECT_EQ(-DBL_MAX, out[i].w);
    }
    EXPECT_EQ(1.5, out[3].x);
    EXPECT_EQ(1.5, out[3].y);
    qd_cpoint q[5];
    my_split_quadratic_bezier(P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 0), q);
    EXPECT_EQ(1.0, q[2].y);
    EXPECT_EQ(-DBL_MAX, q[2].w);
}

TEST_F(BSplineCurveTest, TransformScalesAlongTheAxes)
{
    GkBSplineCurve* c = Curve({P3(1, 1, 1), P3(2, 0, 0)}, 1, {0, 0, 1, 1});
    GkAxis2Placement moved;
    moved.Translate(GkVector3d(10, 0, 0));
    GkVector3d const scale(2, 3, 4);
    ASSERT_EQ(1000, c->Transform(moved, &scale));
    GkVector3d p;
    c->EvaluatePoint(0.0, p);
    EXPECT_DOUBLE_EQ(12.0, p.x);
    EXPECT_DOUBLE_EQ(3.0, p.y);
    EXPECT_DOUBLE_EQ(4.0, p.z);
    delete c;
}

TEST_F(BSplineCurveTest, FilesRoundTripWithHeaders)
{
    GkBSplineCurve* c = Cubic(true);
    char path[] = "/tmp/gk_bspline_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(1000, c->WriteToFile(path, 0));
    ASSERT_EQ(1000, c->WriteToFile(path, 0));
    FILE* f = fopen(path, "r");
    ASSERT_NE(nullptr, f);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, f))
        text += buf;
    fclose(f);
    std::string const header = "Curve Type: 14033\n";
    EXPECT_EQ(0u, text.find(header));
    EXPECT_NE(std::string::npos, text.find(header, 1));
    GkBSplineCurve* back = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::ReadFromFile(ctx, path, back, (long)header.size()));
    GkVector3d p, q;
    c->EvaluatePoint(0.4, p);
    back->EvaluatePoint(0.4, q);
    EXPECT_NEAR(0.0, p.DistanceBetween(q), 1e-12);
    delete back;
    remove(path);
    EXPECT_EQ(1001, GkBSplineCurve::ReadFromFile(ctx, path, back, 0));
    delete c;
}

TEST_F(BSplineCurveTest, DumpPrintsTheStoredRecord)
{
    GkBSplineCurve* c = Curve({nurbs_fixtures::W2(0, 0, 1), nurbs_fixtures::W2(1, 2, 2)}, 1, {0, 0, 1, 1}, 2);
    ReportCapture capture;
    c->Dump();
    std::string const text = capture.Text();
    EXPECT_EQ(0u, text.find("GkBSplineCurve = Dump of GkCurve\n"));
    EXPECT_NE(std::string::npos, text.find("     Degree = 1, Num Control Points = 2, Num Knots = 4\n"));
    EXPECT_NE(std::string::npos, text.find("    [0] = [0.0000000000000000,0.0000000000000000,1.0000000000000000]\n"));
    EXPECT_NE(std::string::npos, text.find("    [1] = [2.0000000000000000,4.0000000000000000,2.0000000000000000]\n"));
    EXPECT_NE(std::string::npos, text.find("    [3] = 1.0000000000000000\n"));
    delete c;
}

} // namespace

#include "GkCacheMgr.h"

namespace {

TEST_F(BSplineCurveTest, TessellationThroughAPrivateCache)
{
    GkBSplineCurve* c = Cubic(false);
    GkTA<double> params(ctx);
    GkTA<GkVector3d> points(ctx);
    ReportCapture reports;
    EXPECT_EQ(1007, c->Tessellate(GkExtent1d(0, 1), 0.0, 0.0, 3, &params, &points));
    EXPECT_EQ(1007, c->Tessellate(GkExtent1d(0, 1), 0.01, 10.0, 3, nullptr, nullptr));
    reports.Clear();
    ASSERT_EQ(1000, c->Tessellate(GkExtent1d(0, 1), 0.01, 10.0, 4, &params, &points));
    ASSERT_GE(params.GetSize(), 5UL);
    ASSERT_EQ(params.GetSize(), points.GetSize());
    EXPECT_EQ(0.0, params[0]);
    EXPECT_EQ(1.0, params.GetLast());
    for (unsigned long i = 0; i < params.GetSize(); ++i) {
        if (i)
            EXPECT_LT(params[i - 1], params[i]);
        GkVector3d p;
        c->EvaluatePoint(params[i], p);
        EXPECT_NEAR(0.0, p.DistanceBetween(points[i]), 1e-9);
    }
    // The curve's own cache is not made by it.
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, c));
    delete c;
}

TEST_F(BSplineCurveTest, CachedCurveBoxIsTheWholeCurve)
{
    GkBSplineCurve* c = Cubic(false);
    if (!GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, c)) {
        delete c;
        GTEST_SKIP() << "no curve cache in this context";
    }
    GkExtent3d box, whole;
    ASSERT_EQ(1000, c->CalculateBoundingBox(GkExtent1d(0.1, 0.2), &box, nullptr));
    EXPECT_GE(box.GetMax().x, 5.0 - 1e-9); // the far end of the curve
    delete c; // the destroyed notice drops the cache entry
}

// Hands every call on to a B-spline curve: the same values and knots, from a
// curve that is not a B-spline curve itself.
class Relay : public GkCurve {
public:
    explicit Relay(const GkBSplineCurve& c) : GkCurve(3), m_curve(c) {}
    long Evaluate(double t, unsigned long n, int left, GkVector3d* out) const override
    {
        return m_curve.Evaluate(t, n, left, out);
    }
    long EvaluatePoint(double t, GkVector3d& p) const override { return m_curve.EvaluatePoint(t, p); }
    GkExtent1d GetNaturalInterval() const override { return m_curve.GetNaturalInterval(); }
    long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const override
    {
        return m_curve.GetKnots(knots, multiplicities);
    }
    int IsDegenerate(double tolerance) const override { return m_curve.IsDegenerate(tolerance); }

private:
    const GkBSplineCurve& m_curve;
};

// A B-spline curve's tessellation looks again at points it evaluated before
// without evaluating them again: the steps, parameters and points are those
// of the same evaluator behind another curve, bit for bit, for fewer
// evaluations.
TEST_F(BSplineCurveTest, TessellationEvaluatesEachParameterOnce)
{
    struct Case {
        double chord, angle, step;
    } const cases[] = {{1e-3, 0.0, 0.0}, {0.0, 15.0, 0.0}, {1e-2, 5.0, 0.0}, {1e-4, 20.0, 0.7}, {0.0, 180.0, 0.0}};
    unsigned long saved = 0;
    for (bool rational : {false, true}) {
        GkBSplineCurve* c = Cubic(rational);
        Relay relay(*c);
        relay.OnStack(&ctx);
        for (const Case& k : cases) {
            GkTA<double> t(ctx), u(ctx);
            GkTA<GkVector3d> p(ctx), q(ctx);
            const GkExtent1d range(0.1, 0.95);
            uint32_t const before = gkcurv_GetCurveEvalCount();
            ASSERT_EQ(1000, c->TessellateByBisection(range, k.chord, k.angle, k.step, &t, &p));
            const unsigned long direct = gkcurv_GetCurveEvalCount() - before;
            uint32_t const between = gkcurv_GetCurveEvalCount();
            ASSERT_EQ(1000, relay.TessellateByBisection(range, k.chord, k.angle, k.step, &u, &q));
            const unsigned long relayed = gkcurv_GetCurveEvalCount() - between;
            ASSERT_EQ(u.GetSize(), t.GetSize()) << rational << " " << k.chord << " " << k.angle;
            ASSERT_GE(t.GetSize(), 2UL);
            for (unsigned long i = 0; i < t.GetSize(); ++i) {
                EXPECT_EQ(u[i], t[i]) << i;
                EXPECT_EQ(q[i].x, p[i].x) << i;
                EXPECT_EQ(q[i].y, p[i].y) << i;
                EXPECT_EQ(q[i].z, p[i].z) << i;
            }
            EXPECT_LE(direct, relayed);
            saved += relayed - direct;
        }
        delete c;
    }
    EXPECT_GT(saved, 0UL);
}

// A stretch short enough for one step, which the step test would lengthen,
// reads each parameter once: its two ends and the three quarter points that
// test the step, through a curve that remembers nothing of its evaluations
// (the relay), beyond what the degenerate check reads.
TEST_F(BSplineCurveTest, OneStepStretchEvaluatesEachParameterOnce)
{
    for (bool rational : {false, true}) {
        GkBSplineCurve* c = Cubic(rational);
        Relay relay(*c);
        relay.OnStack(&ctx);
        uint32_t const before = gkcurv_GetCurveEvalCount();
        relay.IsDegenerate(1e-12);
        const unsigned long degenerate = gkcurv_GetCurveEvalCount() - before;
        GkTA<double> t(ctx);
        GkTA<GkVector3d> p(ctx);
        uint32_t const start = gkcurv_GetCurveEvalCount();
        ASSERT_EQ(1000, relay.TessellateByBisection(GkExtent1d(0.1, 0.105), 1e-3, 15.0, 0.0, &t, &p));
        EXPECT_EQ(5UL, gkcurv_GetCurveEvalCount() - start - degenerate) << rational;
        ASSERT_EQ(2UL, t.GetSize());
        EXPECT_EQ(0.1, t[0]);
        EXPECT_EQ(0.105, t[1]);
        delete c;
    }
}

// The pieces of a curve (a cubic, rational or not, one of many spans, or a
// circle) tessellated
// one after another with a share offered: the same parameters and points,
// bit for bit, as each piece alone, in either order of the pieces; the knots
// and the degenerate answer are read once (every curve asks at least for its
// two end points), and a share bound to another curve is left alone.
TEST_F(BSplineCurveTest, PiecesOfOneCurveShareWhatTheirTessellationsRead)
{
    struct Case {
        double chord, angle, step;
    } const cases[] = {{1e-3, 0.0, 0.0}, {0.0, 15.0, 0.0}, {1e-4, 20.0, 0.7}};
    const double fractions[] = {0.1, 0.3, 0.45, 0.6, 0.95};
    double breaks[5];
    const unsigned long pieces = 4;
    struct Run {
        std::vector<double> t;
        std::vector<GkVector3d> p;
        unsigned long evaluations = 0;
    };
    auto run = [&](const GkBSplineCurve& c, GkCurveTessShare* share, bool backward, const Case& k) {
        Run out;
        GkCurveTessShareScope offer(share);
        for (unsigned long i = 0; i < pieces; ++i) {
            const unsigned long n = backward ? pieces - 1 - i : i;
            GkTA<double> t(ctx);
            GkTA<GkVector3d> p(ctx);
            uint32_t const before = gkcurv_GetCurveEvalCount();
            EXPECT_EQ(1000, c.TessellateByBisection(GkExtent1d(breaks[n], breaks[n + 1]), k.chord, k.angle, k.step,
                                                    &t, &p));
            out.evaluations += gkcurv_GetCurveEvalCount() - before;
            for (unsigned long j = 0; j < t.GetSize(); ++j) {
                out.t.push_back(t[j]);
                out.p.push_back(p[j]);
            }
        }
        return out;
    };
    auto same = [](const Run& a, const Run& b) {
        if (a.t.size() != b.t.size() || a.p.size() != b.p.size())
            return false;
        for (size_t i = 0; i < a.t.size(); ++i)
            if (std::memcmp(&a.t[i], &b.t[i], sizeof(double)) || std::memcmp(&a.p[i], &b.p[i], sizeof(GkVector3d)))
                return false;
        return true;
    };
    for (int kind = 0; kind < 4; ++kind) {
        const bool rational = kind == 1, circle = kind == 2, spans = kind == 3;
        auto make = [&]() -> GkBSplineCurve* {
            if (circle)
                return new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkExtent1d(0.0, 360.0), 2.0, 3);
            if (!spans)
                return Cubic(rational);
            std::vector<qd_cpoint> pts;
            for (int i = 0; i < 14; ++i)
                pts.push_back(P3(i, (i % 3) ? 1.0 : -1.0, 0.1 * i * i));
            return Curve(pts, 3, Clamped(3, {0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.55, 0.6, 0.7, 0.85}));
        };
        GkBSplineCurve* c = make();
        GkBSplineCurve* other = make();
        const GkExtent1d whole = c->GetNaturalInterval();
        for (int i = 0; i < 5; ++i)
            breaks[i] = whole.Evaluate(fractions[i]);
        GkTA<double> knots(ctx);
        ASSERT_EQ(1000, c->GetKnots(knots, nullptr));
        for (const Case& k : cases)
            for (bool backward : {false, true}) {
                const Run alone = run(*c, nullptr, backward, k);
                ASSERT_GT(alone.t.size(), 2 * pieces);
                GkCurveTessShare share;
                share.Bind(c);
                const Run shared = run(*c, &share, backward, k);
                EXPECT_TRUE(same(alone, shared)) << kind << " " << k.chord << " " << backward;
                EXPECT_GE(alone.evaluations, shared.evaluations + 2 * (pieces - 1));
                EXPECT_EQ(0, share.degenerate);
                ASSERT_TRUE(share.knotsRead);
                ASSERT_EQ(knots.GetSize(), share.knots.size());
                for (unsigned long i = 0; i < knots.GetSize(); ++i)
                    EXPECT_EQ(knots[i], share.knots[i]);
                GkCurveTessShare elsewhere;
                elsewhere.Bind(other);
                const Run offered = run(*c, &elsewhere, backward, k);
                EXPECT_TRUE(same(alone, offered));
                EXPECT_EQ(alone.evaluations, offered.evaluations);
                EXPECT_EQ(-1, elsewhere.degenerate);
                EXPECT_FALSE(elsewhere.knotsRead);
                EXPECT_EQ(0u, elsewhere.count);
            }
        delete other;
        delete c;
    }
    // A curve collapsed to a point gives each piece its one point, the
    // answer asked once.
    GkBSplineCurve* point = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateDegenerateCurve(ctx, 3, GkVector3d(1, 2, 3), point));
    const GkExtent1d whole = point->GetNaturalInterval();
    GkCurveTessShare share;
    share.Bind(point);
    GkCurveTessShareScope offer(&share);
    for (double f : {0.0, 0.5}) {
        GkTA<double> t(ctx);
        GkTA<GkVector3d> p(ctx);
        const GkExtent1d half(whole.Evaluate(f), whole.Evaluate(f + 0.5));
        ASSERT_EQ(1000, point->TessellateByBisection(half, 1e-3, 15.0, 0.0, &t, &p));
        ASSERT_EQ(1UL, t.GetSize());
        EXPECT_EQ(half.GetMin(), t[0]);
        EXPECT_EQ(GkVector3d(1, 2, 3), p[0]);
        EXPECT_EQ(1, share.degenerate);
    }
    delete point;
}

// Point and derivatives through a derivative basis shared between curves of
// one knot vector are each curve's own Evaluate, to the bit and with its
// status and count: quadratics and cubics, plain and rational, a double
// knot, the ends, the knots on both sides, parameters past the ends, orders
// 0 to 4. A curve of the same knot count but other knots, given no class, is
// compared and evaluated on its own; a plane span goes the usual way.
TEST_F(BSplineCurveTest, DerivativesThroughASharedBasisAreTheCurvesOwn)
{
    struct Family {
        short degree;
        std::vector<double> knots, other;
    };
    std::vector<Family> const families = {
        {2, Clamped(2, {0.25, 0.5, 0.5, 0.8}), Clamped(2, {0.3, 0.5, 0.5, 0.8})},
        {3, Clamped(3, {0.3, 0.6, 0.6}), Clamped(3, {0.3, 0.65, 0.65})},
    };
    for (Family const& f : families) {
        size_t const count = f.knots.size() - (size_t)f.degree - 1;
        std::vector<qd_cpoint> plainA, plainB, weightedA, weightedB, flat;
        for (size_t i = 0; i < count; ++i) {
            double const x = 0.5 * (double)i, y = std::sin(1.3 * (double)i), z = 0.2 * (double)(i * i);
            plainA.push_back(P3(x, y, z));
            plainB.push_back(P3(y, z - 1.0, x));
            weightedA.push_back(W3(x, y, z, 0.6 + 0.3 * (double)(i % 3)));
            weightedB.push_back(W3(z, x, y, 1.4 - 0.2 * (double)(i % 4)));
            flat.push_back(P2(x, y));
        }
        std::unique_ptr<GkBSplineCurve> a(Curve(plainA, f.degree, f.knots)), b(Curve(plainB, f.degree, f.knots)),
            ra(Curve(weightedA, f.degree, f.knots)), rb(Curve(weightedB, f.degree, f.knots)),
            c(Curve(plainB, f.degree, f.other)), plane(Curve(flat, f.degree, f.knots, 2));
        struct Use {
            GkBSplineCurve const* curve;
            long knotClass;
        };
        std::vector<Use> const uses = {{a.get(), 0}, {ra.get(), 0}, {c.get(), -1},   {b.get(), 0},
                                       {rb.get(), 0}, {a.get(), -1}, {plane.get(), -1}};
        std::vector<double> ts = {-0.25, 0.1, 0.55, 0.97, 1.5};
        for (double k : f.knots)
            ts.push_back(k);
        // One basis per parameter, asked for both sides and every order in
        // turn: rows made for one side or order serve no other.
        for (double t : ts) {
            my_shared_derivative_basis shared;
            for (int leftEval = 0; leftEval < 2; ++leftEval)
                for (unsigned long d = 0; d <= 4; ++d)
                    for (Use const& use : uses) {
                        GkVector3d own[5], through[5];
                        long const expected = use.curve->Evaluate(t, d, leftEval, own);
                        uint32_t const before = gkcurv_GetCurveEvalCount();
                        long const got =
                            my_evaluate_derivatives_shared(*use.curve, t, d, leftEval, shared, through, use.knotClass);
                        ASSERT_EQ(expected, got);
                        EXPECT_EQ(1u, gkcurv_GetCurveEvalCount() - before);
                        EXPECT_EQ(0, std::memcmp(own, through, sizeof(GkVector3d) * (d + 1)))
                            << "degree " << f.degree << " t " << t << " d " << d << " left " << leftEval;
                    }
        }
    }
}

} // namespace
