// Point classification against solids of growing size: stud blocks of about
// 90, 850 and 9,700 faces (4, 13 and 44 studs a side), 10,000 random points
// each in and around the block. Reported as points per second; the time per
// point should grow by at most 3x from the smallest block to the largest,
// since the topology solver walks the B-rep's spatial trees instead of every
// face.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPointClass.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace gktest;

// Cold: each face's trimmed-surface cache is made the first time a ray meets
// the face, inside the timed pass (a block of 9,700 faces meets most of them
// within 10,000 points). Warm: the same points once more, every cache made.
void RunPoint3DClassify(benchmark::State& state, bool warmed)
{
    int const k = (int)state.range(0);
    // Caches sized to hold every curve and surface of the largest block, as a
    // host sizes them for its models: otherwise the sweeps measure the
    // caches being dropped and remade.
    GkContext ctx{100000, 20000, 20000, 200};
    std::unique_ptr<GkBrep> block(stud_block(ctx, k));
    if (!block) {
        state.SkipWithError("stud block not built");
        return;
    }
    double const w = 2.0 * k + 1.0;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> xy(-0.5, w + 0.5);
    std::uniform_real_distribution<double> z(-0.5, 2.5);
    std::vector<GkVector3d> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back(GkVector3d(xy(random), xy(random), z(random)));
    double const tol = block->GetTolerance();
    // The first query builds the B-rep's evaluation cache; it is kept.
    GkPointClass warm;
    block->Point3DClassify(points[0], tol, 0, warm);
    if (warmed) {
        for (GkVector3d const& p : points) {
            GkPointClass result;
            block->Point3DClassify(p, tol, 0, result);
        }
    }
    for (auto _ : state) {
        for (GkVector3d const& p : points) {
            GkPointClass result;
            block->Point3DClassify(p, tol, 0, result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
    state.counters["faces"] = 5.0 * k * k + 6.0;
    state.counters["points/s"] =
        benchmark::Counter((double)points.size() * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_Point3DClassify(benchmark::State& state) { RunPoint3DClassify(state, false); }
void BM_Point3DClassifyWarm(benchmark::State& state) { RunPoint3DClassify(state, true); }

BENCHMARK(BM_Point3DClassify)->Arg(4)->Arg(13)->Arg(44)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Point3DClassifyWarm)->Arg(4)->Arg(13)->Arg(44)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
