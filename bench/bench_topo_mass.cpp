// Precise mass properties of a bicubic face (nested adaptive integration) at
// two accuracies, and of an edge as a tube.

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "support/GkTopoBuilder.h"
#include "surface/SurfaceFixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gktest;

// The whole bicubic patch u in [0, 2], v in [0, 3] as one face.
GkBrep* BicubicFace(GkContext const& ctx)
{
    GkSurface* surface = surf_fixtures::Bicubic(ctx);
    TopoImageSpec spec;
    GkVector2d const uv[4] = {GkVector2d(0, 0), GkVector2d(2, 0), GkVector2d(2, 3), GkVector2d(0, 3)};
    // Each vertex is evaluated on the surface at its own uv corner, so points and uv share one
    // index: point 2 is the surface at (2, 3).
    for (auto const& p : uv) {
        GkVector3d point;
        surface->EvaluatePoint(p, point);
        spec.points.push_back(point);
    }
    AddRingEdges(ctx, spec, {0, 1, 2, 3});
    TopoFaceSpec face;
    face.surface = surface;
    // Corners 0 and 2 are opposite, (0, 0) and (2, 3), so the face's domain is just the rectangle
    // the loop walks round.
    face.domain = GkExtent2d(uv[0], uv[2]);
    std::vector<TopoUseSpec> loop;
    // Use i runs from corner i to the next, counter-clockwise in uv. The modulo closes the loop:
    // use 3 goes from (0, 3) back to (0, 0).
    for (int i = 0; i < 4; ++i)
        loop.push_back({i, 1, uv[i], uv[(i + 1) % 4]});
    face.loops.push_back(loop);
    spec.faces.push_back(face);
    return BuildBrep(ctx, spec);
}

void BM_FacePreciseProperties(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* brep = BicubicFace(ctx);
    if (!brep) {
        state.SkipWithError("build failed");
        return;
    }
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // Only an argument of 6 selects 1e-6; any other value gets 1e-9, so a further Arg needs its
    // own case here.
    double const accuracy = state.range(0) == 6 ? 1e-6 : 1e-9;
    GkTA<GkVector3d> moments(ctx);
    for (auto _ : state) {
        double area = 0, volume = 0;
        if (faces[0]->ComputePreciseProperties(2, accuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume, moments) !=
            1000)
            state.SkipWithError("integration failed");
        // Keeps the result live, so that the compiler cannot discard the work being timed.
        benchmark::DoNotOptimize(area);
    }
    delete brep;
}
BENCHMARK(BM_FacePreciseProperties)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_EdgePreciseProperties(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* brep = BicubicFace(ctx);
    if (!brep) {
        state.SkipWithError("build failed");
        return;
    }
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkTA<GkVector3d> moments(ctx);
    for (auto _ : state) {
        double length = 0, area = 0, volume = 0;
        edges[0]->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), 0.5, length, area, volume, moments);
        benchmark::DoNotOptimize(length);
    }
    // ctx was declared before the B-rep was built and is still alive here; it goes only at the end
    // of the scope.
    delete brep;
}
BENCHMARK(BM_EdgePreciseProperties)->Unit(benchmark::kMicrosecond);

} // namespace
