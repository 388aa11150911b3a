// Tessellation of curves through their evaluators, default bounding boxes,
// and the cubic Hermite curve the step test measures with.

#include "GkCurve.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkHermiteCurve.h"
#include "GkPseudoBox.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace {

// A circle of radius r in the XY plane by its own evaluator (angle parameter).
class Circle : public GkCurve {
public:
    explicit Circle(double r, double speed = 1.0) : GkCurve(3), m_r(r), m_speed(speed) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        const double a = m_speed * t;
        out[0] = GkVector3d(m_r * std::cos(a), m_r * std::sin(a), 0);
        if (n >= 1)
            out[1] = GkVector3d(-m_r * m_speed * std::sin(a), m_r * m_speed * std::cos(a), 0);
        for (unsigned long k = 2; k <= n; ++k)
            out[k] = GkVector3d(0, 0, 0);
        return 1000;
    }
    long EvaluatePoint(double t, GkVector3d& p) const override { return Evaluate(t, 0, 1, &p); }
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0.0, 2 * M_PI / m_speed); }
    int IsDegenerate(double) const override { return 0; }

private:
    double m_r, m_speed;
};

// The segment (t, 2t, 0) or a point.
class Segment : public GkCurve {
public:
    explicit Segment(bool point) : GkCurve(3), m_point(point) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        const double s = m_point ? 0.0 : 1.0;
        out[0] = GkVector3d(s * t, 2 * s * t, 1);
        for (unsigned long k = 1; k <= n; ++k)
            out[k] = k == 1 ? GkVector3d(s, 2 * s, 0) : GkVector3d(0, 0, 0);
        return 1000;
    }
    long EvaluatePoint(double t, GkVector3d& p) const override { return Evaluate(t, 0, 1, &p); }
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0.0, 1.0); }

private:
    bool m_point;
};

TEST(GkCurveTessellate, ChordHeightHoldsOnACircle)
{
    GkContext ctx{1000, 200, 200, 200};
    Circle c(2.0);
    c.OnStack(&ctx);
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    const double tol = 1e-3;
    ASSERT_EQ(1000, c.TessellateByBisection(GkExtent1d(0, M_PI), tol, 0.0, 0.0, &t, &p));
    ASSERT_EQ(t.GetSize(), p.GetSize());
    ASSERT_GT(t.GetSize(), 2u);
    EXPECT_EQ(0.0, t[0]);
    EXPECT_EQ(M_PI, t[t.GetSize() - 1]);
    double worst = 0;
    for (unsigned long i = 1; i < t.GetSize(); ++i) {
        ASSERT_GT(t[i], t[i - 1]);
        const double dt = t[i] - t[i - 1];
        worst = std::max(worst, 2.0 * (1 - std::cos(dt / 2)));  // sagitta of the chord
        EXPECT_NEAR(2.0, p[i].Length(), 1e-12);
    }
    EXPECT_LE(worst, tol);
    // not refined far beyond what the tolerance needs (uniform steps would need ~23)
    EXPECT_LT(t.GetSize(), 80u);
}

TEST(GkCurveTessellate, StepLimitsAndSpecialCurves)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    Segment line(false), point(true);
    line.OnStack(&ctx);
    point.OnStack(&ctx);
    // a straight segment passes every test in one step
    ASSERT_EQ(1000, line.TessellateByBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.0, &t, &p));
    EXPECT_EQ(2u, t.GetSize());
    // a maximum step length splits it
    ASSERT_EQ(1000, line.TessellateByBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.5, &t, &p));
    for (unsigned long i = 1; i < p.GetSize(); ++i)
        EXPECT_LE(p[i].DistanceBetween(p[i - 1]), 0.5 + 1e-12);
    EXPECT_GE(t.GetSize(), 6u);
    // a point curve gives one entry
    ASSERT_EQ(1000, point.TessellateByBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.0, &t, &p));
    EXPECT_EQ(1u, t.GetSize());
    ASSERT_EQ(1000, point.TessellateByPureBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.0, 0.0, &t, &p));
    EXPECT_EQ(1u, t.GetSize());
    // no output at all
    ReportCapture reports;
    EXPECT_EQ(1007, line.TessellateByBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.0, nullptr, nullptr));
    EXPECT_EQ(1007, line.TessellateByPureBisection(GkExtent1d(0, 1), 1e-3, 5.0, 0.0, 0.0, nullptr, nullptr));
    EXPECT_EQ(2, reports.Count(1007));
}

TEST(GkCurveTessellate, AngleLimitHalvesAQuarterCircle)
{
    GkContext ctx{1000, 200, 200, 200};
    Circle c(3.0);
    c.OnStack(&ctx);
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    // The tangent turns by the step's angle: the step halves from the whole
    // quarter until it turns by no more than the limit, and a step turning
    // by more than half the limit does not grow again.
    struct Case {
        double degrees;
        unsigned long points;
    } const cases[] = {{200.0, 2}, {100.0, 2}, {60.0, 3}, {30.0, 5}, {20.0, 9}, {10.0, 17}, {1.0, 129}};
    for (const Case& k : cases) {
        ASSERT_EQ(1000, c.TessellateByBisection(GkExtent1d(0, M_PI / 2), 0.0, k.degrees, 0.0, &t, &p));
        ASSERT_EQ(k.points, t.GetSize()) << k.degrees;
        for (unsigned long i = 0; i < t.GetSize(); ++i)
            EXPECT_NEAR(i * (M_PI / 2) / (k.points - 1), t[i], 1e-12) << k.degrees << " " << i;
    }
}

TEST(GkCurveTessellate, AnAngleGivesTheSameStepsWhateverCameBefore)
{
    // The steps at one angle, on a thread that has tessellated nothing, and
    // again after tessellations at other angles and none.
    auto steps = [](double degrees) {
        GkContext ctx{1000, 200, 200, 200};
        Circle c(3.0);
        c.OnStack(&ctx);
        GkTA<double> t(ctx);
        std::vector<double> out;
        if (c.TessellateByBisection(GkExtent1d(0, M_PI / 2), 0.0, degrees, 0.0, &t, nullptr) == 1000)
            out.assign(&t[0], &t[0] + t.GetSize());
        return out;
    };
    std::vector<double> fresh;
    std::thread([&] { fresh = steps(20.0); }).join();
    ASSERT_EQ(9u, fresh.size());
    for (double before : {10.0, 0.0, 20.0, 60.0}) {
        steps(before);
        EXPECT_EQ(fresh, steps(20.0)) << before;
    }
    EXPECT_EQ(17u, steps(10.0).size());
}

// The circle with knots at the given angles, counting its evaluations at
// each parameter.
class KnottedCircle : public Circle {
public:
    KnottedCircle(double r, std::vector<double> knots) : Circle(r), m_knots(std::move(knots)) {}
    long Evaluate(double t, unsigned long n, int side, GkVector3d* out) const override
    {
        ++m_calls[t];
        return Circle::Evaluate(t, n, side, out);
    }
    long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const override
    {
        knots.ReSet();
        if (multiplicities)
            multiplicities->ReSet();
        for (double k : m_knots)
            knots.Add(k);
        return 1000;
    }
    unsigned long Calls(double t) const
    {
        auto it = m_calls.find(t);
        return it == m_calls.end() ? 0 : it->second;
    }

private:
    std::vector<double> m_knots;
    mutable std::map<double, unsigned long> m_calls;
};

TEST(GkCurveTessellate, KnotsAtStepEndsKeepTheStepsAndAreNotEvaluatedAgain)
{
    // On a circle a sub-step never turns more than its step, so knots
    // change no step: a quarter circle at 20 degrees takes steps of pi/16
    // whatever the knots. A step starting on a knot has an empty span
    // before it, its quarter points all at the step's start; the start of
    // the curve is evaluated once all the same.
    const double q = M_PI / 2;
    struct Case {
        const char* name;
        std::vector<double> knots;
    } const cases[] = {{"none", {}},
                       {"ends", {0.0, q}},
                       {"steps", {0.0, q / 4, q / 2, 3 * q / 4, q}},
                       {"between", {0.0, q / 3, q}}};
    for (const Case& k : cases) {
        GkContext ctx{1000, 200, 200, 200};
        KnottedCircle c(3.0, k.knots);
        c.OnStack(&ctx);
        GkTA<double> t(ctx);
        GkTA<GkVector3d> p(ctx);
        ASSERT_EQ(1000, c.TessellateByBisection(GkExtent1d(0, q), 0.0, 20.0, 0.0, &t, &p)) << k.name;
        ASSERT_EQ(9u, t.GetSize()) << k.name;
        for (unsigned long i = 0; i < t.GetSize(); ++i)
            EXPECT_NEAR(i * q / 8, t[i], 1e-12) << k.name << " " << i;
        EXPECT_EQ(1u, c.Calls(0.0)) << k.name;
    }
}

// A curve of one span over [0, 1], knots at its ends alone.
class OneSpan : public GkCurve {
public:
    OneSpan() : GkCurve(3) {}
    long EvaluatePoint(double t, GkVector3d& p) const override { return Evaluate(t, 0, 1, &p); }
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0.0, 1.0); }
    long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const override
    {
        knots.ReSet();
        if (multiplicities)
            multiplicities->ReSet();
        knots.Add(0.0);
        knots.Add(1.0);
        return 1000;
    }
};

// (t, a sin(4 pi t), 0) over [0, 1] with knots at its ends: its tangents at
// 0, 1/2 and 1 are alike, those at 1/4 and 3/4 turn the other way.
class Bump : public OneSpan {
public:
    explicit Bump(double a) : m_a(a) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        const double w = 4 * M_PI;
        out[0] = GkVector3d(t, m_a * std::sin(w * t), 0);
        if (n >= 1)
            out[1] = GkVector3d(1, m_a * w * std::cos(w * t), 0);
        for (unsigned long k = 2; k <= n; ++k)
            out[k] = GkVector3d(0, 0, 0);
        return 1000;
    }

private:
    double m_a;
};

TEST(GkCurveTessellate, QuarterPointsFindATurnTheStepEndsDoNotShow)
{
    // The whole curve looks straight from its ends; the quarter points of
    // its one span (between knots on both ends) turn by 2 atan(4 pi a), 64
    // degrees for a = 0.05, beyond the 20 allowed: the steps halve until no
    // tangent turns by more than 20 degrees over a step.
    GkContext ctx{1000, 200, 200, 200};
    Bump c(0.05);
    c.OnStack(&ctx);
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    ASSERT_EQ(1000, c.TessellateByBisection(GkExtent1d(0, 1), 0.0, 20.0, 0.0, &t, &p));
    ASSERT_GT(t.GetSize(), 8u);
    EXPECT_EQ(0.0, t[0]);
    EXPECT_EQ(1.0, t[t.GetSize() - 1]);
    for (unsigned long i = 1; i < t.GetSize(); ++i) {
        GkVector3d a[2], b[2];
        c.Evaluate(t[i - 1], 1, 1, a);
        c.Evaluate(t[i], 1, 1, b);
        double angle = 0.0;
        ASSERT_EQ(1000, a[1].AngleBetween(b[1], angle));
        EXPECT_LE(angle * 180.0 / M_PI, 20.0) << i;
    }
}

// x = t + e sin(2 pi t), y = a sin^2(pi t), one span over [0, 1]: seen from
// its ends the curve is a straight step with equal end tangents (1 + 2 pi e, 0).
class Swell : public OneSpan {
public:
    Swell(double a, double e) : m_a(a), m_e(e) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        out[0] = GkVector3d(t + m_e * std::sin(2 * M_PI * t), m_a * std::sin(M_PI * t) * std::sin(M_PI * t), 0);
        if (n >= 1)
            out[1] = GkVector3d(1 + 2 * M_PI * m_e * std::cos(2 * M_PI * t), m_a * M_PI * std::sin(2 * M_PI * t), 0);
        for (unsigned long k = 2; k <= n; ++k)
            out[k] = GkVector3d(0, 0, 0);
        return 1000;
    }

private:
    double m_a, m_e;
};

TEST(GkCurveTessellate, AQuarterPointRefusesAStepItsEndsPass)
{
    // Whole, each step passes: no height (both tangents lie on the chord), no
    // turn, the speed over the chord 1 + 2 pi e (< 2). A sub-step to a quarter
    // point refuses it: a = 0.1 rises 0.0163 above the chord to 0.25 (more
    // than 0.01); e = 0.15 runs (1 + 2 pi e) 0.75 / 0.6 = 2.43 times faster
    // than the chord to 0.75. Every step kept passes both measures.
    struct Case {
        double a, e, height;
    } const cases[] = {{0.1, 0.0, 0.01}, {0.0, 0.15, 0.0}};
    GkContext ctx{1000, 200, 200, 200};
    for (const Case& k : cases) {
        Swell c(k.a, k.e);
        c.OnStack(&ctx);
        GkTA<double> t(ctx);
        GkTA<GkVector3d> p(ctx);
        ASSERT_EQ(1000, c.TessellateByBisection(GkExtent1d(0, 1), k.height, 0.0, 0.0, &t, &p)) << k.a;
        ASSERT_GT(t.GetSize(), 2u) << k.a;
        EXPECT_EQ(0.0, t[0]);
        EXPECT_EQ(1.0, t[t.GetSize() - 1]);
        for (unsigned long i = 1; i < t.GetSize(); ++i) {
            GkVector3d s[2];
            c.Evaluate(t[i - 1], 1, 1, s);
            const double chord = p[i].DistanceBetween(p[i - 1]);
            const double speed = s[1].Length() * (t[i] - t[i - 1]) / chord;
            EXPECT_GE(speed, 0.5) << k.a << " " << i;
            EXPECT_LE(speed, 2.0) << k.a << " " << i;
            // the curve's rise over the chord, sampled, stays within the height
            if (k.height > 0.0)
                for (int j = 1; j < 16; ++j) {
                    GkVector3d q;
                    c.EvaluatePoint(t[i - 1] + (t[i] - t[i - 1]) * j / 16.0, q);
                    const GkVector3d d = p[i] - p[i - 1];
                    const GkVector3d w = q - p[i - 1];
                    EXPECT_LE(std::fabs(d.x * w.y - d.y * w.x) / chord, k.height) << i << " " << j;
                }
        }
    }
}

TEST(GkCurveTessellate, PureBisectionSplitsAClosedCurveAndMeetsTheAngle)
{
    GkContext ctx{1000, 200, 200, 200};
    Circle c(1.0);
    c.OnStack(&ctx);
    GkTA<double> t(ctx);
    GkTA<GkVector3d> p(ctx);
    ASSERT_EQ(1000, c.TessellateByPureBisection(GkExtent1d(0, 2 * M_PI), 0.0, 30.0, 0.0, 0.0, &t, &p));
    ASSERT_GE(t.GetSize(), 3u);
    EXPECT_EQ(2 * M_PI, t[t.GetSize() - 1]);
    for (unsigned long i = 1; i < t.GetSize(); ++i)
        EXPECT_LE((t[i] - t[i - 1]) * 180 / M_PI, 30.0 + 1e-9);
    // halving only: every step is the whole range over a power of two
    for (unsigned long i = 1; i < t.GetSize(); ++i) {
        const double k = std::log2(2 * M_PI / (t[i] - t[i - 1]));
        EXPECT_NEAR(std::round(k), k, 1e-9);
    }
    // the segment count turns into a step length
    ASSERT_EQ(1000, c.Tessellate(GkExtent1d(0, 2 * M_PI), 0.0, 0.0, 8, &t, &p));
    for (unsigned long i = 1; i < p.GetSize(); ++i)
        EXPECT_LE(p[i].DistanceBetween(p[i - 1]), 2 * M_PI / 8 * 1.01);
}

TEST(GkCurveTessellate, DefaultBoundingBoxesCoverTheCurve)
{
    GkContext ctx{1000, 200, 200, 200};
    Circle c(1.0);
    c.OnStack(&ctx);
    GkExtent3d box;
    GkPseudoBox oriented;
    ASSERT_EQ(1000, c.CalculateBoundingBox(GkExtent1d(0, M_PI / 2), &box, &oriented));
    // the quarter arc spans [0, 1] x [0, 1]; margin 4 x length / 100
    const double margin = 4 * (M_PI / 2) / 100;
    EXPECT_NEAR(-margin, box.GetMin().x, 1e-3);
    EXPECT_NEAR(1 + margin, box.GetMax().x, 1e-3);
    EXPECT_NEAR(1 + margin, box.GetMax().y, 1e-3);
    for (int k = 0; k <= 20; ++k) {
        GkVector3d q;
        c.EvaluatePoint(k * M_PI / 40, q);
        EXPECT_TRUE(box.ContainsPoint3d(q, 0.0)) << k;
    }
}

TEST(GkHermiteCurve, EvaluationAndShapeMeasures)
{
    GkContext ctx{1000, 200, 200, 200};
    const GkVector3d P0(0, 0, 0), T0(1, 2, 0), P1(3, 1, 0), T1(0, -1, 1);
    GkHermiteCurve h(P0, T0, P1, T1, 3);
    h.OnStack(&ctx);
    GkVector3d d[6];
    ASSERT_EQ(1000, h.Evaluate(0.0, 5, 1, d));
    EXPECT_LT(d[0].DistanceBetween(P0), 1e-15);
    EXPECT_LT(d[1].DistanceBetween(T0), 1e-15);
    EXPECT_EQ(0.0, d[4].Length());
    EXPECT_EQ(0.0, d[5].Length());
    ASSERT_EQ(1000, h.Evaluate(1.0, 1, 1, d));
    EXPECT_LT(d[0].DistanceBetween(P1), 1e-14);
    EXPECT_LT(d[1].DistanceBetween(T1), 1e-14);

    // straight: no chord height, no angle, Bezier points at thirds
    const GkVector3d A(1, 1, 1), B(4, 1, 1);
    GkHermiteCurve s(A, B - A, B, B - A, 3);
    EXPECT_EQ(0.0, s.ComputeChordHeight());
    EXPECT_EQ(0.0, s.ComputeAngleSpannedInDegrees());
    // a loop: the control polygon's length
    GkHermiteCurve loop(A, GkVector3d(3, 0, 0), A, GkVector3d(0, 3, 0), 3);
    EXPECT_NEAR(2 + std::sqrt(2.0), loop.ComputeChordHeight(), 1e-12);
    // a zero end tangent: 360
    GkHermiteCurve flat(A, GkVector3d(0, 0, 0), B, B - A, 3);
    EXPECT_EQ(360.0, flat.ComputeAngleSpannedInDegrees());
    // a quarter-turn: the polygon turns by 90 degrees in all
    GkHermiteCurve turn(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 3, 0), 3);
    EXPECT_NEAR(90.0, turn.ComputeAngleSpannedInDegrees(), 1e-9);

    // the box is the Bezier hull whatever the interval
    GkExtent3d box;
    ASSERT_EQ(1000, turn.CalculateBoundingBox(GkExtent1d(0.4, 0.5), &box, nullptr));
    EXPECT_EQ(0.0, box.GetMin().x);
    EXPECT_EQ(2.0, box.GetMax().x);
    EXPECT_EQ(2.0, box.GetMax().y);
}

TEST(GkHermiteCurve, PlanarOffsets)
{
    const GkVector3d N(0, 0, 1);
    // a straight curve moves sideways by d
    GkHermiteCurve base(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 0, 0), 3);
    GkHermiteCurve off(3, base, N, 0.5);
    for (double t : {0.0, 0.3, 1.0}) {
        GkVector3d a, b;
        base.EvaluatePoint(t, a);
        off.EvaluatePoint(t, b);
        EXPECT_LT(b.DistanceBetween(a + GkVector3d(0, -0.5, 0)), 1e-12) << t;
    }
    // a curved one: the ends sit at distance d along the side directions
    GkHermiteCurve arc(GkVector3d(1, 0, 0), GkVector3d(0, 1.5, 0), GkVector3d(0, 1, 0), GkVector3d(-1.5, 0, 0), 3);
    GkHermiteCurve arcOff(3, arc, N, -0.25);
    GkVector3d e0, e1;
    arcOff.EvaluatePoint(0.0, e0);
    arcOff.EvaluatePoint(1.0, e1);
    EXPECT_NEAR(0.25, e0.DistanceBetween(GkVector3d(1, 0, 0)), 1e-12);
    EXPECT_NEAR(0.25, e1.DistanceBetween(GkVector3d(0, 1, 0)), 1e-12);
    // the side direction is H x N (here +x at the start), so a negative
    // distance moves this arc towards its centre by about 0.25 throughout
    EXPECT_LT(e0.DistanceBetween(GkVector3d(0.75, 0, 0)), 1e-12);
    for (double t = 0; t <= 1.0; t += 0.125) {
        GkVector3d q, b;
        arcOff.EvaluatePoint(t, q);
        arc.EvaluatePoint(t, b);
        EXPECT_NEAR(b.Length() - 0.25, q.Length(), 0.02) << t;
    }
}

}  // namespace
