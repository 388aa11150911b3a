// Building B-reps from their indexed images, and destroying them: lamina
// sheets of n x n unit quads (2,500, 10,000 and 40,000 faces), each face
// with its own plane and four line edges. Both should grow linearly.

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "support/GkTopoBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// An image serves one build: its geometry names its copies afterwards. The
// marks are cleared so that the next build copies again.
void ForgetCopies(GkBrepData& image)
{
    for (unsigned long i = 0; i < image.m_p3DCurves->GetSize(); ++i)
        (*image.m_p3DCurves)[i]->SetOwner(nullptr);
    for (unsigned long i = 0; i < image.m_pSurfaces->GetSize(); ++i)
        (*image.m_pSurfaces)[i]->SetOwner(nullptr);
}

GkBrep* Build(GkContext const& ctx, GkBrepData* image, benchmark::State& state)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkTA<GkAttribute*> attributes(ctx);
    if (brep->MakeTopologyFromData(image, attributes, 0, 0) != 1000)
        state.SkipWithError("build failed");
    return brep;
}

void BM_BrepImageBuild(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    int const n = (int)std::lround(std::sqrt((double)state.range(0)));
    GkBrepData* image = gktest::MakeImage(ctx, gktest::QuadSheetSpec(ctx, n));
    for (auto _ : state) {
        GkBrep* brep = Build(ctx, image, state);
        state.PauseTiming();
        delete brep;
        ForgetCopies(*image);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    delete image;
}

void BM_BrepDestroy(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    int const n = (int)std::lround(std::sqrt((double)state.range(0)));
    GkBrepData* image = gktest::MakeImage(ctx, gktest::QuadSheetSpec(ctx, n));
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* brep = Build(ctx, image, state);
        ForgetCopies(*image);
        state.ResumeTiming();
        delete brep;
    }
    state.SetComplexityN(state.range(0));
    delete image;
}

// The collectors walk regions, shells, faces, loops and edge rings: faces,
// edges and vertices of a built sheet.
void BM_BrepCollectors(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    int const n = (int)std::lround(std::sqrt((double)state.range(0)));
    GkBrepData* image = gktest::MakeImage(ctx, gktest::QuadSheetSpec(ctx, n));
    GkBrep* brep = Build(ctx, image, state);
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    for (auto _ : state) {
        brep->GetFaces(faces);
        brep->GetEdges(edges);
        brep->GetVertices(vertices);
        benchmark::DoNotOptimize(faces.GetSize() + edges.GetSize() + vertices.GetSize());
    }
    state.SetComplexityN(state.range(0));
    delete brep;
    delete image;
}

BENCHMARK(BM_BrepImageBuild)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BrepDestroy)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BrepCollectors)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
