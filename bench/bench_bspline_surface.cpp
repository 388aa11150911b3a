// B-spline surface evaluation through the abstract surface interface against
// the raw NURBS routines, on the bicubic 30 x 30 net of the NURBS surface
// benchmarks (rational and not). The object adds the virtual call, the domain
// clamp, the escape poll and the derivative check; the pairs below show what
// that costs per evaluation. Compare BM_Raw* with BM_Object* of the same
// arguments (run with --benchmark_repetitions=5 on a busy machine).

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"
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

// The net of the NURBS surface benchmarks: wavy, uniform clamped knots on
// [0, 1], weights between 0.5 and 1.5 when rational.
qd_surface* MakeSurface(bool rational, GkMemPool const* pool)
{
    return BenchNurbsSurface(rational, kSpans, kDegree, pool);
}

std::vector<double> Parameters()
{
    std::vector<double> uv;
    for (int k = 0; k < 1024; ++k) {
        uv.push_back(std::fmod(0.6180339887 * k, 1.0));
        uv.push_back(std::fmod(0.4142135623 * k + 0.1, 1.0));
    }
    return uv;
}

// Arguments: rational (0/1), order (0: the point alone; 1, 2: the point with
// the partials up to that total order, triangular).
void BM_RawSurface(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_surface* s = MakeSurface(state.range(0) != 0, context.GetMemPool());
    long const order = (long)state.range(1);
    std::vector<double> const uv = Parameters();
    qd_point cell[3][3];
    qd_point* rows[3] = {cell[0], cell[1], cell[2]};
    size_t k = 0;
    for (auto _ : state) {
        if (order == 0)
            my_N_surevn(s, uv[k], uv[k + 1], 1, 1, cell[0]);
        else
            my_N_surder(&context, s, uv[k], uv[k + 1], 1, 1, 1, order, order, rows);
        benchmark::DoNotOptimize(cell);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, context.GetMemPool());
}

void BM_ObjectSurface(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_surface* record = MakeSurface(state.range(0) != 0, context.GetMemPool());
    // The surface owns the record from here on.
    GkSurface* surface = new (context) GkBSplineSurface(record, 0);
    GkSurface const& s = *surface;
    long const order = (long)state.range(1);
    std::vector<double> const uv = Parameters();
    GkVector3d d[9];
    size_t k = 0;
    for (auto _ : state) {
        if (order == 0)
            s.EvaluatePoint(GkVector2d(uv[k], uv[k + 1]), d[0]);
        else
            s.Evaluate(GkVector2d(uv[k], uv[k + 1]), order, order, 1, 1, 1, d);
        benchmark::DoNotOptimize(d);
        k = (k + 2) % uv.size();
    }
    delete surface;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rational", "order"});
    for (int rational : {0, 1})
        for (int order : {0, 1, 2})
            b->Args({rational, order});
}

} // namespace

BENCHMARK(BM_RawSurface)->Apply(Arguments);
BENCHMARK(BM_ObjectSurface)->Apply(Arguments);
