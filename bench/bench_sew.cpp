// Sewing loose faces: an n x n sheet of unit squares, each with its own four
// vertices and edges in a lamina shell of its own, sewn into one sheet
// (vertex gluing through the spatial tree, then lamina edge pairs). Sizes of
// 1k, 4k and 10k faces. Every gluing runs the region closure test; on an open
// sheet it is answered near the glued edge, so time per face stays flat.

#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

GkBrep* LooseSheet(GkContext const& ctx, long faces)
{
    long const n = std::lround(std::sqrt((double)faces));
    gktest::TopoImageSpec spec;
    spec.withUVCurves = 0;
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) {
            int const v = (int)spec.points.size();
            int const e = (int)spec.edges.size();
            double const x = (double)i;
            double const y = (double)j;
            spec.points.push_back(GkVector3d(x, y, 0));
            spec.points.push_back(GkVector3d(x + 1, y, 0));
            spec.points.push_back(GkVector3d(x + 1, y + 1, 0));
            spec.points.push_back(GkVector3d(x, y + 1, 0));
            for (int k = 0; k < 4; ++k)
                gktest::AddLineEdge(ctx, spec, v + k, v + (k + 1) % 4);
            gktest::TopoFaceSpec face;
            GkExtent2d const domain(GkVector2d(x, y), GkVector2d(x + 1, y + 1));
            face.surface = gktest::Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
            face.domain = domain;
            face.loops.push_back({{e, 1, GkVector2d(x, y), GkVector2d(x + 1, y)},
                                  {e + 1, 1, GkVector2d(x + 1, y), GkVector2d(x + 1, y + 1)},
                                  {e + 2, 1, GkVector2d(x + 1, y + 1), GkVector2d(x, y + 1)},
                                  {e + 3, 1, GkVector2d(x, y + 1), GkVector2d(x, y)}});
            spec.faces.push_back(face);
        }
    GkBrepData* image = gktest::MakeImage(ctx, spec);
    unsigned long const count = spec.faces.size();
    (*image->m_pRegions)[0].m_ulShellCount = count;
    (*image->m_pShells)[0].m_ulFaceuseCount = 2;
    for (unsigned long k = 1; k < count; ++k) {
        GkShellData shell;
        shell.m_bFaceuseShell = 1;
        shell.m_ulFirstFaceuse = 2 * k;
        shell.m_ulFaceuseCount = 2;
        image->m_pShells->Add(shell);
    }
    GkBrep* brep = new (ctx) GkBrep;
    GkTA<GkAttribute*> attributes(ctx);
    long const status = brep->MakeTopologyFromData(image, attributes, 0, 0);
    delete image;
    if (status != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

void BM_SewLooseSheet(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    unsigned long glued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* brep = LooseSheet(ctx, state.range(0));
        state.ResumeTiming();
        unsigned long lamina = 0;
        double vertexGap = 0.0;
        double edgeGap = 0.0;
        if (!brep || brep->SewFaces(1e-3, glued, lamina, vertexGap, edgeGap) != 1000) {
            state.SkipWithError("sewing failed");
            delete brep;
            break;
        }
        state.PauseTiming();
        delete brep;
        state.ResumeTiming();
    }
    state.counters["glued"] = (double)glued;
    state.counters["per_face"] =
        benchmark::Counter((double)state.range(0) * (double)state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SewLooseSheet)->Arg(1024)->Arg(4096)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
