// The span-tree searches of the generic curve algorithms on cubic B-splines
// of 100 spans: point projection, intersection of two curves crossing 20
// times, the closest pair of two curves one unit apart, plane crossings and
// the farthest point from an axis. Every curve keeps its evaluation cache
// between iterations, as it does in a modelling session.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSolutionArray.h"

#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

// Runs each global search on curves made by MakeCurve and reports what it found, so that a faster
// but wrong search shows up in the counters. Wave is the common subject; Slope, a second wave or a
// lifted line is its partner where two curves are needed. Curves are built before the loop and
// deleted after it, while the context they were allocated from is still alive. The counters
// describe the last pass.
constexpr int kSpans = 100;
constexpr int kDegree = 3;
const double kPi = 3.14159265358979323846;

// A clamped uniform cubic on [0, 1] whose control points follow (x, f(x), z).
template <class F>
GkCurve* MakeCurve(GkContext& context, F f, double z)
{
    int const n = kSpans + kDegree - 1;
    int const m = n + kDegree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, (short)kDegree, m, nullptr);
    double* U = c->knotvector->knots;
    for (int i = 0; i <= m; ++i) {
        // Clamps the ends: indices 0 to 3 give 0 and 103 to 106 give 100, so each end knot occurs
        // four times. Between them index 4 gives 0.01 and 102 gives 0.99.
        int const j = i < kDegree ? 0 : (i > m - kDegree ? kSpans : i - kDegree);
        U[i] = (double)j / kSpans;
    }
    for (int i = 0; i <= n; ++i) {
        // The control points, not the curve, lie on f. The curve stays inside their hull, so the
        // wave never rises above 0.5, and x differs slightly from the parameter.
        double const x = (double)i / n;
        c->polygon->points[i] = {x, f(x), z, -DBL_MAX};
    }
    GkCurve* curve = new (context) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    return curve;
}

// Ten periods of a sine: it crosses a gently rising line 20 times.
GkCurve* Wave(GkContext& context, double z)
{
    return MakeCurve(context, [](double x) { return 0.5 * std::sin(20.0 * kPi * x); }, z);
}

GkCurve* Slope(GkContext& context)
{
    // Rises only from 0.1 to 0.15, below the crests of the wave, so it cuts each of the ten
    // positive humps twice.
    return MakeCurve(context, [](double x) { return 0.1 + 0.05 * x; }, 0.0);
}

void BM_SolverPointProjection(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* curve = Wave(context, 0.0);
    long k = 0;
    for (auto _ : state) {
        // Fractional parts of golden ratio multiples run 0, 0.618, 0.236, 0.854 and so on, so
        // successive points fall on distant spans and no projection can lean on the one before.
        double const x = std::fmod(0.6180339887498949 * (double)k++, 1.0);
        // The wave lies in z = 0, so the distance is at least 0.2 and no point sits on the curve.
        GkVector3d const p(x, 0.7 * std::cos(3.0 * x), 0.2);
        int found = 0;
        double t = 0, d = 0;
        curve->DropPoint(curve->GetNaturalInterval(), p, nullptr, 10.0, nullptr, found, t, d);
        benchmark::DoNotOptimize(t);
    }
    delete curve;
}

void BM_SolverEveryFoot(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* curve = Wave(context, 0.0);
    GkSolutionArray solutions;
    for (auto _ : state) {
        // The point is fixed well above the middle of the wave, so each pass solves the same
        // problem and the feet counter is comparable between runs.
        curve->GlobalPointSolve(curve->GetNaturalInterval(), 5, GkVector3d(0.5, 2.0, 0.0), 1e-8, nullptr, nullptr, 1,
                                solutions);
        benchmark::DoNotOptimize(solutions.GetSize());
    }
    state.counters["feet"] = (double)solutions.GetSize();
    delete curve;
}

void BM_SolverCurveIntersection(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* a = Wave(context, 0.0);
    GkCurve* b = Slope(context);
    GkSolutionArray solutions;
    for (auto _ : state) {
        a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-7, solutions);
        benchmark::DoNotOptimize(solutions.GetSize());
    }
    state.counters["crossings"] = (double)solutions.GetSize();
    delete a;
    delete b;
}

void BM_SolverCurveMinimumDistance(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* a = Wave(context, 0.0);
    // The same wave lifted by 1: every point has a partner straight above it, so the distance
    // counter should read 1.
    GkCurve* b = Wave(context, 1.0);
    GkSolutionArray solutions;
    for (auto _ : state) {
        a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-8, nullptr, nullptr, 0,
                            solutions);
        benchmark::DoNotOptimize(solutions.GetSize());
    }
    // Without this check an empty result would be indexed; the counter is simply missing then.
    if (solutions.GetSize())
        state.counters["distance"] = solutions[0].m_sStart.m_dValue;
    delete a;
    delete b;
}

// The closest pair of the wave and the rising line lifted off its plane: one
// isolated answer rather than a continuum of equal ones.
void BM_SolverCurveClosestPair(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* a = Wave(context, 0.0);
    // The line starts at y = 0.6 and the wave stays at or below 0.5, so the gap is at least 0.1 in
    // y and 0.3 in z, and the distance at least 0.316.
    GkCurve* b = MakeCurve(context, [](double x) { return 0.6 + 0.05 * x; }, 0.3);
    GkSolutionArray solutions;
    for (auto _ : state) {
        a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 3, 1e-8, nullptr, nullptr, 0,
                            solutions);
        benchmark::DoNotOptimize(solutions.GetSize());
    }
    if (solutions.GetSize())
        state.counters["distance"] = solutions[0].m_sStart.m_dValue;
    delete a;
    delete b;
}

void BM_SolverPlaneCrossings(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* curve = Wave(context, 0.0);
    GkVector3d const normal(0.0, 1.0, 0.0);
    // A plane of constant y, 0.1 away from the middle of the wave, meets each of the ten periods
    // twice, so 20 crossings are expected.
    double const offset = -0.1;
    GkSolutionArray answers;
    for (auto _ : state) {
        curve->GlobalPropertyAnalysis(curve->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &normal,
                                      1e-9, answers);
        benchmark::DoNotOptimize(answers.GetSize());
    }
    state.counters["crossings"] = (double)answers.GetSize();
    delete curve;
}

void BM_SolverFarthestFromAxis(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* curve = Wave(context, 0.0);
    // Both entries put the axis along x, through the origin. The crests and troughs lie at nearly
    // equal distances from it, so the search has many close rivals to rule out.
    GkVector3d const axis[2] = {GkVector3d(0.0, 0.0, 0.0), GkVector3d(1.0, 0.0, 0.0)};
    GkSolutionArray answers;
    for (auto _ : state) {
        curve->GlobalPropertyAnalysis(curve->GetNaturalInterval(), GK_CURVE_PROPERTY_FARTHEST_FROM_AXIS, nullptr, axis,
                                      1e-9, answers);
        benchmark::DoNotOptimize(answers.GetSize());
    }
    state.counters["answers"] = (double)answers.GetSize();
    delete curve;
}

} // namespace

// Benchmarks registered without a unit report in nanoseconds, the library's default; the
// curve-to-curve searches are shown in milliseconds.
BENCHMARK(BM_SolverPointProjection);
BENCHMARK(BM_SolverEveryFoot);
BENCHMARK(BM_SolverCurveIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverCurveMinimumDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverCurveClosestPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverPlaneCrossings);
BENCHMARK(BM_SolverFarthestFromAxis);
