// Hidden-curve removal of the stud block (k x k studs, 12k^2 + 12 edges) in
// one oblique view, whole: copy, silhouettes, one ray per piece. The counter
// "per_edge_us" is the time per edge of the block, which should stay near
// flat from k = 4 to k = 8. Apart: the copy of the block made and deleted,
// k = 4, 8 and 13.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkHCR.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

GkAxis2Placement ObliqueView()
{
    GkVector3d toward(0.4, -0.7, 1.0);
    toward.Unitize();
    GkVector3d x = GkVector3d(0, 0, 1) * toward;
    x.Unitize();
    GkVector3d const y = toward * x;
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(0, 0, 0), x, y);
    GkAxis2Placement view;
    frame.Invert(view);
    return view;
}

void BM_StudBlockObliqueView(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    int const k = (int)state.range(0);
    std::unique_ptr<GkBrep> block(gktest::stud_block(ctx, k));
    if (!block) {
        state.SkipWithError("no stud block");
        return;
    }
    GkAxis2Placement const view = ObliqueView();
    unsigned long visible = 0, hidden = 0;
    for (auto _ : state) {
        GkHCR hcr(ctx, block.get(), view, 1e-6, 0.01);
        if (hcr.ComputeGlobalVisibility() != 1000) {
            state.SkipWithError("removal failed");
            return;
        }
        visible = hcr.GetVisibleCurves()->GetSize();
        hidden = hcr.GetHiddenCurves()->GetSize();
    }
    double const edges = 12.0 * k * k + 12.0;
    state.counters["edges"] = edges;
    state.counters["visible"] = (double)visible;
    state.counters["hidden"] = (double)hidden;
    state.counters["per_edge_us"] =
        benchmark::Counter(edges * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What every view of the removal starts and ends with: the copy of the block
// it works on, made and deleted, with nothing between. The block of 13 x 13
// studs has 851 faces, some 25,000 elements and 6,000 curves to copy.
void BM_StudBlockCopyDelete(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    int const k = (int)state.range(0);
    std::unique_ptr<GkBrep> block(gktest::stud_block(ctx, k));
    if (!block) {
        state.SkipWithError("no stud block");
        return;
    }
    for (auto _ : state) {
        GkBrep* copy = new (ctx) GkBrep(*block);
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
    state.counters["faces"] = 5.0 * k * k + 6.0;
}

} // namespace

BENCHMARK(BM_StudBlockObliqueView)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudBlockCopyDelete)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);
