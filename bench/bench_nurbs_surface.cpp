// Point and derivative evaluation of NURBS surfaces, rational and
// non-rational: a bicubic surface with a 30 x 30 net, and the growth of the
// cost with the number of spans (10 x 10, 30 x 30, 100 x 100) and the degree
// (2, 3, 5 in both directions).
//
// The cost of one evaluation may grow with the square of the degree at most,
// and with the number of spans only through the span search (a bisection in
// each direction): BM_SurfaceSpanSearch measures the two searches alone for
// the same knot vectors. Parameters spread over the whole domain also touch
// more memory as the net grows (a 100 x 100 net of degree 5 holds 350 KB of
// control points); BM_SurfaceScalingLocal keeps the parameters in the first
// 10 x 10 spans, so that every case reads a net part of the same size and
// what remains of the growth is the evaluator's own. On a busy machine run
// with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and compare the medians.

#include "GkContext.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"

#include "BenchNurbsGeometry.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr int kSpans = 27; // 30 x 30 control points at degree 3
constexpr int kDegree = 3;

// A wavy net on uniform clamped knots with spans spans in each direction on
// [0, 1]; rational nets get weights between 0.5 and 1.5.
qd_surface* MakeSurface(bool rational, int spans = kSpans, int degree = kDegree)
{
    return BenchNurbsSurface(rational, spans, degree);
}

// Parameter pairs spread over [0, extent] in both directions, so that every
// span there is visited.
std::vector<double> Parameters(double extent = 1.0)
{
    std::vector<double> uv;
    for (int k = 0; k < 1024; ++k) {
        uv.push_back(extent * std::fmod(0.6180339887 * k, 1.0));
        uv.push_back(extent * std::fmod(0.4142135623 * k + 0.1, 1.0));
    }
    return uv;
}

// Rows for derivative output.
struct Derivatives {
    qd_point cell[6][6];
    qd_point* rows[6] = {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]};
};

void BM_SurfacePoint(benchmark::State& state)
{
    qd_surface* s = MakeSurface(state.range(0) != 0);
    std::vector<double> const uv = Parameters();
    size_t k = 0;
    for (auto _ : state) {
        qd_point p;
        my_N_surevn(s, uv[k], uv[k + 1], 1, 1, &p);
        benchmark::DoNotOptimize(p);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, nullptr);
}

void BM_SurfaceDerivatives(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_surface* s = MakeSurface(state.range(0) != 0);
    long const order = (long)state.range(1);
    std::vector<double> const uv = Parameters();
    Derivatives d;
    size_t k = 0;
    for (auto _ : state) {
        my_N_surder(&context, s, uv[k], uv[k + 1], 1, 1, 1, order, order, d.rows);
        benchmark::DoNotOptimize(d.cell);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, nullptr);
}

// Arguments: spans per direction, degree in both directions, rational (0/1),
// order (0: the point alone by the point evaluator; 1, 2: the point with all
// partial derivatives up to that order in each direction). The parameters
// cover [0, extent] in both directions.
void RunScaling(benchmark::State& state, double extent)
{
    int const spans = (int)state.range(0);
    int const degree = (int)state.range(1);
    bool const rational = state.range(2) != 0;
    long const order = (long)state.range(3);
    GkContext context(1000, 200, 200, 200);
    qd_surface* s = MakeSurface(rational, spans, degree);
    std::vector<double> const uv = Parameters(extent);
    Derivatives d;
    size_t k = 0;
    if (order == 0) {
        for (auto _ : state) {
            my_N_surevn(s, uv[k], uv[k + 1], 1, 1, d.cell[0]);
            benchmark::DoNotOptimize(d.cell);
            k = (k + 2) % uv.size();
        }
    } else {
        for (auto _ : state) {
            my_N_surder(&context, s, uv[k], uv[k + 1], 1, 1, 0, order, order, d.rows);
            benchmark::DoNotOptimize(d.cell);
            k = (k + 2) % uv.size();
        }
    }
    state.SetLabel(rational ? "rational" : "non-rational");
    gkos_Free(s, nullptr);
}

// The whole domain.
void BM_SurfaceScaling(benchmark::State& state)
{
    RunScaling(state, 1.0);
}

// The first 10 x 10 spans only.
void BM_SurfaceScalingLocal(benchmark::State& state)
{
    RunScaling(state, 10.0 / (double)state.range(0));
}

// The two span searches alone over the knots of the surfaces above.
void BM_SurfaceSpanSearch(benchmark::State& state)
{
    int const spans = (int)state.range(0);
    int const degree = (int)state.range(1);
    qd_surface* s = MakeSurface(false, spans, degree);
    std::vector<double> const uv = Parameters();
    size_t k = 0;
    int span[2] = {0, 0};
    for (auto _ : state) {
        qd_N_kntfsp(s->knotvector_u, (short)degree, uv[k], 1, &span[0]);
        qd_N_kntfsp(s->knotvector_v, (short)degree, uv[k + 1], 1, &span[1]);
        benchmark::DoNotOptimize(span);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, nullptr);
}

void ScalingArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"spans", "degree", "rational", "order"});
    for (int order : {0, 1, 2})
        for (int rational : {0, 1})
            for (int degree : {2, 3, 5})
                for (int spans : {10, 30, 100})
                    b->Args({spans, degree, rational, order});
}

void SearchArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"spans", "degree"});
    for (int degree : {2, 3, 5})
        for (int spans : {10, 30, 100})
            b->Args({spans, degree});
}

} // namespace

BENCHMARK(BM_SurfacePoint)->ArgName("rational")->Arg(0)->Arg(1);
BENCHMARK(BM_SurfaceDerivatives)->ArgNames({"rational", "order"})->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2});
BENCHMARK(BM_SurfaceScaling)->Apply(ScalingArguments);
BENCHMARK(BM_SurfaceScalingLocal)->Apply(ScalingArguments);
BENCHMARK(BM_SurfaceSpanSearch)->Apply(SearchArguments);
