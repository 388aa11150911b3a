// Triangles of trimmed faces through the library tessellator: a plate with
// 20 square holes at two chord tolerances, and a cylinder face whose
// curvature is refined with Steiner points.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPolygonOutputCallback.h"
#include "support/GkTopoBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gktest;

// The plate [0,10] x [0,8] with a 5 x 4 grid of square holes of side 0.8.
TopoImageSpec HoledPlateSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(10, 8, 0), GkVector3d(0, 8, 0)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    std::vector<std::vector<int>> holes;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            // The first hole runs from (1, 1) to (1.8, 1.8) and the last from (9, 7) to (9.8,
            // 7.8), which leaves 0.2 to the plate's border.
            const double x = 1.0 + 2.0 * i, y = 1.0 + 2.0 * j;
            const int b = (int)spec.points.size();
            spec.points.push_back(GkVector3d(x, y, 0));
            spec.points.push_back(GkVector3d(x + 0.8, y, 0));
            spec.points.push_back(GkVector3d(x + 0.8, y + 0.8, 0));
            spec.points.push_back(GkVector3d(x, y + 0.8, 0));
            holes.push_back({b, b + 3, b + 2, b + 1}); // clockwise
            // Called once per hole after the outer ring, for 84 edges in all.
            AddRingEdges(context, spec, holes.back());
        }
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}, holes));
    return spec;
}

// Builds the solid from the given spec function once, then times the tessellation of its first
// face. The same tolerance goes into both tolerance arguments.
void Run(benchmark::State& state, TopoImageSpec (*make)(GkContext const&), double tolerance)
{
    GkContext ctx(1000, 200, 200, 200);
    TopoImageSpec spec = make(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    GkTA<GkFace*> faces(ctx);
    if (brep)
        brep->GetFaces(faces);
    // A missing solid leaves the face list empty, so one test covers both cases, and deleting a
    // null brep does nothing.
    if (!brep || faces.GetSize() == 0) {
        state.SkipWithError("build failed");
        delete brep;
        return;
    }
    unsigned long triangles = 0;
    for (auto _ : state) {
        // A new sink for each pass keeps the count to one tessellation; a shared one would carry
        // over from pass to pass.
        GkPolygonOutputCallback sink;
        if (faces[0]->OutputPolygons(tolerance, tolerance, 0, sink) != 1000)
            state.SkipWithError("tessellation failed");
        triangles = sink.GetNumPolygons();
    }
    state.counters["triangles"] = (double)triangles;
    delete brep;
}

void BM_HoledPlate(benchmark::State& state)
{
    Run(state, &HoledPlateSpec, state.range(0) == 0 ? 1e-2 : 1e-3);
}
BENCHMARK(BM_HoledPlate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CylinderFace(benchmark::State& state)
{
    // The chord height of an arc grows with the square of its angle, so a tolerance ten times
    // finer needs about 3.2 times as many segments round the cylinder.
    Run(state, &CylinderFaceSpec, state.range(0) == 0 ? 1e-3 : 1e-4);
}
BENCHMARK(BM_CylinderFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
