// Boxes, spheres, cones and tori of the primitive builder, each into a fresh
// B-rep: boxes are three translational sweeps and their sewing, the others a
// rotational sweep of a profile of one to four curves. The rate is
// items_per_second.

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

// Solids of revolution of growing size, whole turns.
template <class Make> void Revolved(benchmark::State& state, Make make)
{
    GkContext ctx(1000, 200, 200, 200);
    double const size = (double)state.range(0);
    for (auto _ : state) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        if (make(builder, size) != 1000)
            state.SkipWithError("solid failed");
        benchmark::DoNotOptimize(brep);
        delete brep;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Sphere(benchmark::State& state)
{
    Revolved(state, [](GkPrimitiveCreation& b, double s) { return b.CreateSphere(s, 0.0, 360.0, GkAxis2Placement()); });
}
BENCHMARK(BM_Sphere)->Arg(1)->Arg(10)->Arg(100);

void BM_Cone(benchmark::State& state)
{
    Revolved(state, [](GkPrimitiveCreation& b, double s) {
        return b.CreateCone(2.0 * s, s, 0.5 * s, 0.0, 360.0, GkAxis2Placement());
    });
}
BENCHMARK(BM_Cone)->Arg(1)->Arg(10)->Arg(100);

void BM_Torus(benchmark::State& state)
{
    Revolved(state, [](GkPrimitiveCreation& b, double s) {
        return b.CreateTorus(2.0 * s, s, 0.0, 360.0, GkAxis2Placement());
    });
}
BENCHMARK(BM_Torus)->Arg(1)->Arg(10)->Arg(100);

} // namespace
