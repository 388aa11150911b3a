// The host's facade as a host calls it: a box minus a cylinder and stud
// blocks united through BrepsBoolean (target and tool consumed, result
// marked by origin), the indexing a boolean does on its operands, and
// meshing into a polygon callback with smoothing groups.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkInterface.h"
#include "GkPolygonOutputCallback.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSolidFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Counting : GkPolygonOutputCallback {
    unsigned long polygons = 0;
    GkStatus OutputPolygon(unsigned long, unsigned long, GkVector3d*, GkVector3d*, GkVector2d*, GkSurface*) override
    {
        ++polygons;
        return 1000;
    }
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>&, GkTA<GkVector3d>&, GkTA<GkVector3d>&,
                        GkTA<GkVector2d>&, GkSurface*, GkTA<int>&) override
    {
        polygons += counts.GetSize();
        return 1000;
    }
};

void BM_BoxMinusCylinder(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* box = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
        GkBrep* cylinder = gktest::cylinder(context, GkVector3d(1, 1, -0.5), 0.5, 3.0);
        CBooleanData request;
        request.Operation = 2;
        GkTA<GkBrep*> pieces(context);
        state.ResumeTiming();
        GkBrep* result = nullptr;
        long const status = facade.BrepsBoolean(context, box, cylinder, request, 0, 0, 0, result, pieces);
        state.PauseTiming();
        if (status != 1000)
            state.SkipWithError("boolean failed");
        delete result;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoxMinusCylinder)->Unit(benchmark::kMillisecond);

void BM_StudBlocksUnited(benchmark::State& state)
{
    const int k = (int)state.range(0);
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = gktest::StudBlock(context, GkVector3d(0, 0, 0), k);
        GkBrep* b = gktest::StudBlock(context, GkVector3d(0.3, 0.3, 0.3), k);
        CBooleanData request;
        request.Operation = 0;
        GkTA<GkBrep*> pieces(context);
        state.ResumeTiming();
        GkBrep* result = nullptr;
        long const status = facade.BrepsBoolean(context, a, b, request, 0, 0, 0, result, pieces);
        state.PauseTiming();
        if (status != 1000)
            state.SkipWithError("boolean failed");
        delete result;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StudBlocksUnited)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// What a boolean spends on naming its operands' elements, for the share of
// the boolean above.
void BM_IndexStudBlock(benchmark::State& state)
{
    const int k = (int)state.range(0);
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> a(gktest::StudBlock(context, GkVector3d(0, 0, 0), k));
    for (auto _ : state)
        facade.IndexBrep(a.get(), 1, 1);
}
BENCHMARK(BM_IndexStudBlock)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void MeshOf(benchmark::State& state, GkBrep* brep, double size)
{
    GkInterfaceCallbacks hooks(brep->GetContext());
    GkInterface facade(hooks);
    CMeshingData tolerances{};
    tolerances.FaceAngleTol = tolerances.EdgeAngleTol = 15.0;
    tolerances.FaceChordHeightTol = tolerances.EdgeChordHeightTol = 1e-3 * size;
    unsigned long polygons = 0;
    for (auto _ : state) {
        Counting output;
        if (facade.MeshBrep(brep, output, tolerances, 0) != 1000)
            state.SkipWithError("meshing failed");
        polygons = output.polygons;
    }
    state.counters["polygons"] = (double)polygons;
}

void BM_MeshBoxWithHole(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box_minus_cylinder(context, 0.5));
    MeshOf(state, brep.get(), 3.4641);
}
BENCHMARK(BM_MeshBoxWithHole)->Unit(benchmark::kMillisecond);

void BM_MeshBSplineTorus(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, 20));
    MeshOf(state, brep.get(), 11.5);
}
BENCHMARK(BM_MeshBSplineTorus)->Unit(benchmark::kMillisecond);

} // namespace
