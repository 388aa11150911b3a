// Polygon booleans of a sphere-like mesh and a torus in general position,
// union, intersection and difference; every result is checked closed and
// manifold before it counts.

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyMerge.h"
#include "poly_boolean/PolyClosedMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

bool ClosedManifold(GkPolyBrep* b)
{
    GkTA<GkPolyEdge*> edges(*b->GetContext());
    b->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* r = edges[k]->GetRadial();
        if (!r || r->GetRadial() != edges[k])
            return false;
    }
    return b->ValidatePointers() == 1000;
}

// state.range(0): triangles per operand; range(1): the operation.
void BM_PolyBoolean(benchmark::State& state)
{
    int const n = (int)std::sqrt((double)state.range(0) / 2.0);
    GkPolyBooleanOperationType const op = (GkPolyBooleanOperationType)state.range(1);
    GkContext ctx(1000, 200, 200, 200);
    Mesh const sphere = Sphere(n, n, 1.0, GkVector3d(0.013, 0.021, 0.017));
    Mesh const torus = Torus(n, n, 1.0, 0.35, GkVector3d(0.4, 0.3, 0.2));
    for (auto _ : state) {
        state.PauseTiming();
        GkPolyBrep* a = BuildClosedMesh(ctx, sphere);
        GkPolyBrep* b = BuildClosedMesh(ctx, torus);
        state.ResumeTiming();
        GkPolyMerge merge(ctx, a, b, 1e-7, 0.3490658503988659);
        GkPolyBrep* result = nullptr;
        long const status = merge.ManifoldBoolean(op, result);
        state.PauseTiming();
        if (status != 1000 || !ClosedManifold(result))
            state.SkipWithError("boolean result not closed and manifold");
        if (status != 1000)
            delete b;
        delete a;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

BENCHMARK(BM_PolyBoolean)
    ->ArgsProduct({{2000, 20000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
