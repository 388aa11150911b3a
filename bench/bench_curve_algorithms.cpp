// The generic curve algorithms on cubic B-splines of 100 spans: projecting a
// point, intersecting two curves that cross 20 times, and the closest pair of
// two curves one unit apart, and the length of a curve.

#include "BenchNurbsGeometry.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSolutionArray.h"

#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr int kSpans = 100;
constexpr int kDegree = 3;
const double kPi = 3.14159265358979323846;

// A clamped uniform cubic on [0, 1] whose control points follow (x, f(x), z).
template <class F>
qd_curve* MakeCurve(F f, double z)
{
    int const n = kSpans + kDegree - 1;
    int const m = n + kDegree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, (short)kDegree, m, nullptr);
    double* U = c->knotvector->knots;
    for (int i = 0; i <= m; ++i) {
        int const j = i < kDegree ? 0 : (i > m - kDegree ? kSpans : i - kDegree);
        U[i] = (double)j / kSpans;
    }
    for (int i = 0; i <= n; ++i) {
        double const x = (double)i / n;
        c->polygon->points[i] = {x, f(x), z, -DBL_MAX};
    }
    return c;
}

GkCurve* Wave(GkContext& context, double z)
{
    qd_curve* c = MakeCurve([](double x) { return 0.5 * std::sin(20.0 * kPi * x); }, z);
    GkCurve* curve = new (context) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    return curve;
}

GkCurve* Slope(GkContext& context)
{
    qd_curve* c = MakeCurve([](double x) { return 0.1 + 0.05 * x; }, 0.0);
    GkCurve* curve = new (context) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    return curve;
}

void BM_PointProjection(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* curve = Wave(context, 0.0);
    long k = 0;
    for (auto _ : state) {
        double const x = std::fmod(0.6180339887498949 * (double)k++, 1.0);
        GkVector3d const p(x, 0.7 * std::cos(3.0 * x), 0.2);
        int found = 0;
        double t = 0, d = 0;
        curve->DropPoint(curve->GetNaturalInterval(), p, nullptr, 10.0, nullptr, found, t, d);
        benchmark::DoNotOptimize(t);
    }
    delete curve;
}

void BM_CurveIntersection(benchmark::State& state)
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

void BM_CurveMinimumDistance(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* a = Wave(context, 0.0);
    GkCurve* b = Wave(context, 1.0);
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

} // namespace

// The length of the 100-span wave to 1e-8 (its cache is built once, as in use).
void BM_CurveLength(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkCurve* wave = Wave(context, 0.0);
    GkExtent1d const all = wave->GetNaturalInterval();
    double length = 0.0;
    for (auto _ : state) {
        wave->Length(all, 1e-8, length);
        benchmark::DoNotOptimize(length);
    }
    state.counters["length"] = length;
    delete wave;
}

// The length of the cubic of 100 spans that the evaluation benchmarks and
// the peer comparison share, to the tolerance given in units of 1e-12.
void BM_CurveLengthCubic(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_curve* c = BenchNurbsCurve(false, kSpans, kDegree);
    GkCurve* cubic = new (context) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    GkExtent1d const all = cubic->GetNaturalInterval();
    double const tolerance = 1e-12 * (double)state.range(0);
    double length = 0.0;
    for (auto _ : state) {
        cubic->Length(all, tolerance, length);
        benchmark::DoNotOptimize(length);
    }
    state.counters["length"] = length;
    delete cubic;
}

BENCHMARK(BM_PointProjection);
BENCHMARK(BM_CurveLength);
BENCHMARK(BM_CurveLengthCubic)->Arg(1000000)->Arg(1000);
BENCHMARK(BM_CurveIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveMinimumDistance)->Unit(benchmark::kMillisecond);
