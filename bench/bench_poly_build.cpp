// Building a polygon B-rep face by face through the loop protocol (start,
// add edge, finish, normal), as tessellation does: a triangulated sheet of
// 10k, 100k and 1M triangles over shared vertices, with pooled elements.
// Time per triangle should stay flat from the smallest to the largest size.
// One untimed round goes first; the timed rounds pay for the pages they map,
// as a host does, and report them per triangle.

#include "BenchPolySheet.h"

namespace {

void BM_PolyBuildLoopProtocol(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    delete BenchBuildPolySheet(ctx, state.range(0), state);
    long built = 0;
    double faults = 0.0;
    for (auto _ : state) {
        const double before = BenchPageFaults();
        GkPolyBrep* brep = BenchBuildPolySheet(ctx, state.range(0), state);
        state.PauseTiming();
        faults += BenchPageFaults() - before;
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        built = (long)faces.GetSize();
        delete brep;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * built);
    state.counters["ns_per_triangle"] =
        benchmark::Counter((double)state.iterations() * (double)built,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["faults_per_triangle"] = faults / ((double)state.iterations() * (double)built);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PolyBuildLoopProtocol)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
