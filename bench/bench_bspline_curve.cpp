// B-spline curve evaluation through the curve interface (a virtual call on a
// GkCurve*) against the raw kernel NURBS routines on the same record: the
// cubic of 100 spans of bench_nurbs_curve, non-rational and rational, for the
// point alone and with one and two derivatives. The object layer (virtual
// dispatch, escape poll, counter, clamping) should cost under 20% over the
// raw routine.

#include "GkBSplineCurve.h"
#include "GkContext.h"

#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include "BenchNurbsGeometry.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr int kSpans = 100;
constexpr int kDegree = 3;
constexpr int kSamples = 1024;

// The curve of bench_nurbs_curve: clamped uniform on [0, 1]; rational curves
// get weights between 0.5 and 1.5.
qd_curve* MakeCurve(bool rational)
{
    return BenchNurbsCurve(rational, kSpans, kDegree);
}

double Parameter(long k) { return std::fmod(0.6180339887498949 * (double)k, 1.0); }

// Arguments: rational (0/1), order (0: point only; 1, 2: derivatives).
void BM_RawCurve(benchmark::State& state)
{
    qd_curve* c = MakeCurve(state.range(0) != 0);
    long const order = state.range(1);
    long k = 0;
    qd_point d[5];
    if (order == 0) {
        for (auto _ : state) {
            my_N_curevn(c, Parameter(k++ % kSamples), 1, d);
            benchmark::DoNotOptimize(d);
        }
    } else {
        for (auto _ : state) {
            my_N_curder(c, Parameter(k++ % kSamples), 1, order, d);
            benchmark::DoNotOptimize(d);
        }
    }
    gkos_Free(c, nullptr);
}

void BM_GkBSplineCurveEvaluate(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_curve* c = MakeCurve(state.range(0) != 0);
    GkCurve* curve = new (context) GkBSplineCurve(3, c);
    gkos_Free(c, nullptr);
    unsigned long const order = (unsigned long)state.range(1);
    long k = 0;
    GkVector3d out[5];
    for (auto _ : state) {
        curve->Evaluate(Parameter(k++ % kSamples), order, 1, out);
        benchmark::DoNotOptimize(out);
    }
    delete curve;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rational", "order"});
    for (int order : {0, 1, 2})
        for (int rational : {0, 1})
            b->Args({rational, order});
}

} // namespace

BENCHMARK(BM_RawCurve)->Apply(Arguments);
BENCHMARK(BM_GkBSplineCurveEvaluate)->Apply(Arguments);
