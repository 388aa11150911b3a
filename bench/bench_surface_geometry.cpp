// Generic surface geometry on a bicubic B-spline surface with a 30 x 30 net
// (27 x 27 knot spans): tessellation splits in both directions, by equal arc
// length (edge length only) and by bisection (chord height and angle), and
// the bicubic Bezier approximation of every knot span.

#include "GkContext.h"
#include "GkCubicBezierSurface.h"
#include "GkSurface.h"
#include "cache/GkCacheTestSurfaces.h"

#include <benchmark/benchmark.h>

namespace {

void Splits(benchmark::State& state, double chord, double angle, double edge)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineSurface* surface = gktest_MakeGridSurface(ctx, 3, 3, 27, 27, gktest_Wave);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    unsigned long values = 0;
    for (auto _ : state) {
        GkTA<double> u(ctx), v(ctx);
        if (surface->FindTessellationSplits(0, domain, chord, angle, edge, 0.0, v) != 1000 ||
            surface->FindTessellationSplits(1, domain, chord, angle, edge, 0.0, u) != 1000)
            state.SkipWithError("splits failed");
        values = u.GetSize() + v.GetSize();
    }
    state.counters["values"] = (double)values;
    delete surface;
}

void BM_TessellationSplitsEqualLength(benchmark::State& state)
{
    Splits(state, 0.0, 0.0, 0.05);
}

void BM_TessellationSplitsBisection(benchmark::State& state)
{
    Splits(state, 0.001, 10.0, 0.0);
}

void BM_CubicBezierApproxPerSpan(benchmark::State& state)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineSurface* surface = gktest_MakeGridSurface(ctx, 3, 3, 27, 27, gktest_Wave);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkCubicBezierSurface patch;
    for (auto _ : state)
        for (int i = 0; i < 27; ++i)
            for (int j = 0; j < 27; ++j) {
                GkExtent2d const box(domain.Evaluate(i / 27.0, j / 27.0),
                                     domain.Evaluate((i + 1) / 27.0, (j + 1) / 27.0));
                benchmark::DoNotOptimize(surface->ComputeCubicBezierApprox(box, patch));
            }
    delete surface;
}

} // namespace

BENCHMARK(BM_TessellationSplitsEqualLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellationSplitsBisection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicBezierApproxPerSpan)->Unit(benchmark::kMillisecond);
