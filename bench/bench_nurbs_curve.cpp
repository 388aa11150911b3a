// Point and derivative evaluation of B-spline curves, non-rational and
// rational: a cubic of 100 spans, and the growth of the cost with the number
// of spans (10, 100, 1000) and the degree (2, 3, 5, 9).
//
// The cost of one evaluation may grow with the square of the degree at most,
// and with the number of spans only through the span search (a bisection):
// BM_SpanSearch measures that search alone for the same knot vectors, and
// BM_CurveOneSpan repeats the evaluations inside one span, where the search
// always takes the same path.

#include "my_nurbs_crv.h"

#include "gkos_memory.h"

#include "BenchNurbsGeometry.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSpans = 100;
constexpr int kDegree = 3;
constexpr int kSamples = 1024;

// A clamped uniform curve of the given degree with spans spans on [0, 1];
// rational curves get weights between 0.5 and 1.5.
qd_curve* MakeCurve(bool rational, int spans = kSpans, int degree = kDegree)
{
    return BenchNurbsCurve(rational, spans, degree);
}

// Parameters spread over the whole domain, visiting every span.
double Parameter(long k) { return std::fmod(0.6180339887498949 * (double)k, 1.0); }

// Pseudo-random parameters in [0, 1) (xorshift): a sequence that does not
// repeat within a run, so that the bisection of the span search meets its
// real, unpredictable branches, as in an application.
struct Sampler {
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (double)(state >> 11) * (1.0 / 9007199254740992.0);
    }
    uint64_t state = 88172645463325252ULL;
};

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

// Arguments: spans, degree, rational (0/1), order (0: the point alone by the
// point evaluator; 1, 2: the point with derivatives up to that order).
void BM_CurveScaling(benchmark::State& state)
{
    int const spans = (int)state.range(0);
    int const degree = (int)state.range(1);
    bool const rational = state.range(2) != 0;
    long const order = state.range(3);
    qd_curve* c = MakeCurve(rational, spans, degree);
    Sampler u;
    qd_point d[5];
    if (order == 0) {
        for (auto _ : state) {
            my_N_curevn(c, u.Next(), 1, d);
            benchmark::DoNotOptimize(d);
        }
    } else {
        for (auto _ : state) {
            my_N_curder(c, u.Next(), 1, order, d);
            benchmark::DoNotOptimize(d);
        }
    }
    state.SetLabel(rational ? "rational" : "non-rational");
    gkos_Free(c, nullptr);
}

// The same evaluations with every parameter inside the middle span: the
// search takes the same path each time and touches the same knots and
// points, so what remains is the cost beyond the search.
void BM_CurveOneSpan(benchmark::State& state)
{
    int const spans = (int)state.range(0);
    int const degree = (int)state.range(1);
    bool const rational = state.range(2) != 0;
    long const order = state.range(3);
    qd_curve* c = MakeCurve(rational, spans, degree);
    Sampler u;
    double const first = (double)(spans / 2) / spans;
    double const width = 1.0 / spans;
    qd_point d[5];
    if (order == 0) {
        for (auto _ : state) {
            my_N_curevn(c, first + width * u.Next(), 1, d);
            benchmark::DoNotOptimize(d);
        }
    } else {
        for (auto _ : state) {
            my_N_curder(c, first + width * u.Next(), 1, order, d);
            benchmark::DoNotOptimize(d);
        }
    }
    state.SetLabel(rational ? "rational" : "non-rational");
    gkos_Free(c, nullptr);
}

// The span search alone over the knots of the curves above.
void BM_SpanSearch(benchmark::State& state)
{
    int const spans = (int)state.range(0);
    int const degree = (int)state.range(1);
    qd_curve* c = MakeCurve(false, spans, degree);
    Sampler u;
    int span = 0;
    for (auto _ : state) {
        qd_N_kntfsp(c->knotvector, (short)degree, u.Next(), 1, &span);
        benchmark::DoNotOptimize(span);
    }
    gkos_Free(c, nullptr);
}

void ScalingArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"spans", "degree", "rational", "order"});
    for (int order : {0, 1, 2})
        for (int rational : {0, 1})
            for (int degree : {2, 3, 5, 9})
                for (int spans : {10, 100, 1000})
                    b->Args({spans, degree, rational, order});
}

void OneSpanArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"spans", "degree", "rational", "order"});
    for (int order : {0, 2})
        for (int rational : {0, 1})
            for (int degree : {2, 3, 5, 9})
                for (int spans : {10, 100, 1000})
                    b->Args({spans, degree, rational, order});
}

void SearchArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"spans", "degree"});
    for (int degree : {2, 3, 5, 9})
        for (int spans : {10, 100, 1000})
            b->Args({spans, degree});
}

} // namespace

BENCHMARK(BM_CurvePoint)->Arg(0)->Arg(1);
BENCHMARK(BM_CurveDerivatives)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2});
BENCHMARK(BM_CurveScaling)->Apply(ScalingArguments);
BENCHMARK(BM_CurveOneSpan)->Apply(OneSpanArguments);
BENCHMARK(BM_SpanSearch)->Apply(SearchArguments);
