// Boxes of the primitive builder, each into a fresh B-rep: three
// translational sweeps and their sewing. The rate is items_per_second.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPrimitiveCreation.h"

#include <benchmark/benchmark.h>

namespace {

// Boxes of growing size, so that no two runs are the same solid.
void BM_Box(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    double const size = (double)state.range(0);
    for (auto _ : state) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        long const status = builder.CreateBox(size, 2.0 * size, 3.0 * size, GkAxis2Placement());
        if (status != 1000)
            state.SkipWithError("box failed");
        benchmark::DoNotOptimize(brep);
        delete brep;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Box)->Arg(1)->Arg(10)->Arg(100);

} // namespace
