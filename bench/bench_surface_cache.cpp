// Building the evaluation cache of a bicubic B-spline surface with a 30 x 30
// net (27 x 27 knot spans): the Bezier patch block, the subdivision to the
// tolerances the cache manager uses (chord size / 40, 20 degrees), and the
// upper tree. BM_SurfaceCacheBuildTight divides the chord tolerance by ten
// more, which makes the subdivision dominate.

#include "GkCacheMgrSrf.h"
#include "GkContext.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "cache/GkCacheTestSurfaces.h"

#include <benchmark/benchmark.h>

namespace {

void BuildCache(benchmark::State& state, double tighten)
{
    GkContext ctx(100, 20, 20, 20);
    GkBSplineSurface* surface = gktest_MakeGridSurface(ctx, 3, 3, 27, 27, gktest_Wave);
    GkExtent2d domain;
    double tolerance = 0.0, angle = 0.0;
    GkCacheMgrSrf::ComputeCacheTolerances(*surface, domain, tolerance, angle);
    unsigned long nodes = 0;
    for (auto _ : state) {
        GkSurfaceCache* cache =
            new (ctx) GkSurfaceCache(*surface, domain, tolerance / tighten, angle, 0.0, 0.0, 0.0, 0.001);
        if (cache->BuildTree() != 1000)
            state.SkipWithError("build failed");
        nodes = cache->GetTree() ? cache->GetTree()->GetNodeAllocator().GetNumActiveElements() : 0;
        delete cache;
    }
    state.counters["nodes"] = (double)nodes;
    delete surface;
}

void BM_SurfaceCacheBuild(benchmark::State& state)
{
    BuildCache(state, 1.0);
}
BENCHMARK(BM_SurfaceCacheBuild)->Unit(benchmark::kMicrosecond);

void BM_SurfaceCacheBuildTight(benchmark::State& state)
{
    BuildCache(state, 10.0);
}
BENCHMARK(BM_SurfaceCacheBuildTight)->Unit(benchmark::kMicrosecond);

} // namespace
