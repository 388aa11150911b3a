// Point and derivative evaluation of a cubic B-spline curve of 100 spans,
// non-rational and rational.

#include "my_nurbs_crv.h"

#include "gkos_memory.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr int kSpans = 100;
constexpr int kDegree = 3;
constexpr int kSamples = 1024;

// A clamped uniform cubic with kSpans spans on [0, 1]; rational curves get
// weights between 0.5 and 1.5.
qd_curve* MakeCurve(bool rational)
{
    int const n = kSpans + kDegree - 1;
    int const m = n + kDegree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, kDegree, m, nullptr);
    double* U = c->knotvector->knots;
    for (int i = 0; i <= m; ++i) {
        int const j = i < kDegree ? 0 : (i > m - kDegree ? kSpans : i - kDegree);
        U[i] = (double)j / kSpans;
    }
    for (int i = 0; i <= n; ++i) {
        double const x = (double)i / n;
        double const y = std::sin(7.0 * x);
        double const z = std::cos(5.0 * x);
        qd_cpoint& P = c->polygon->points[i];
        if (rational) {
            double const w = 1.0 + 0.5 * std::sin(3.0 * i);
            P = {w * x, w * y, w * z, w};
        } else {
            P = {x, y, z, -DBL_MAX};
        }
    }
    return c;
}

// Parameters spread over the whole domain, visiting every span.
double Parameter(long k) { return std::fmod(0.6180339887498949 * (double)k, 1.0); }

void BM_CurvePoint(benchmark::State& state)
{
    qd_curve* c = MakeCurve(state.range(0) != 0);
    long k = 0;
    qd_point p;
    for (auto _ : state) {
        my_N_curevn(c, Parameter(k++ % kSamples), 1, &p);
        benchmark::DoNotOptimize(p);
    }
    state.SetLabel(state.range(0) ? "rational" : "non-rational");
    gkos_Free(c, nullptr);
}

void BM_CurveDerivatives(benchmark::State& state)
{
    qd_curve* c = MakeCurve(state.range(0) != 0);
    long const order = state.range(1);
    long k = 0;
    qd_point d[5];
    for (auto _ : state) {
        my_N_curder(c, Parameter(k++ % kSamples), 1, order, d);
        benchmark::DoNotOptimize(d);
    }
    state.SetLabel(state.range(0) ? "rational" : "non-rational");
    gkos_Free(c, nullptr);
}

} // namespace

BENCHMARK(BM_CurvePoint)->Arg(0)->Arg(1);
BENCHMARK(BM_CurveDerivatives)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2});
