// Polygon booleans of a sphere-like mesh and a torus in general position,
// union, intersection and difference; every result is checked closed and
// manifold before it counts.

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyMerge.h"
#include "poly_boolean/PolyClosedMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A latitude-longitude unit sphere of about `triangles` triangles, north
// pole first, the mesh of the peer comparison.
Mesh LatLongSphere(long triangles, const GkVector3d& centre)
{
    Mesh m;
    double const pi = 3.141592653589793;
    int const sectors = (int)std::lround(std::sqrt(triangles / 2.0));
    int const rings = std::max(3, (int)(triangles / (2 * sectors)));
    m.points.push_back(centre + GkVector3d(0, 0, 1));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            double const phi = pi * i / rings, theta = 2 * pi * j / sectors;
            m.points.push_back(centre + GkVector3d(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                                                   std::cos(phi)));
        }
    m.points.push_back(centre + GkVector3d(0, 0, -1));
    int const south = (int)m.points.size() - 1;
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j)
        m.faces.push_back({0, at(1, j), at(1, j + 1)});
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    for (int j = 0; j < sectors; ++j)
        m.faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
    return m;
}

// Two unit spheres whose centres lie about half a radius apart, their
// elements at a tolerance below the boolean's. At 800k triangles a sphere the
// curve crosses a face a hair beside the other model's edge; a boolean that
// still left an open result there must fail rather than hand it back as a
// success.
void BM_PolyBooleanOffsetSpheres(benchmark::State& state)
{
    GkPolyBooleanOperationType const op = (GkPolyBooleanOperationType)state.range(1);
    GkContext ctx(1000, 200, 200, 200);
    Mesh const first = LatLongSphere(state.range(0), GkVector3d(0, 0, 0));
    Mesh const second = LatLongSphere(state.range(0), GkVector3d(0.513, 0.291, 0.177));
    const char* error = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        GkPolyBrep* a = BuildClosedMesh(ctx, first, 1e-9);
        GkPolyBrep* b = BuildClosedMesh(ctx, second, 1e-9);
        state.ResumeTiming();
        GkPolyMerge merge(ctx, a, b, 1e-7, 0.3490658503988659);
        GkPolyBrep* result = nullptr;
        long const status = merge.ManifoldBoolean(op, result);
        state.PauseTiming();
        if (status == 1000 && !ClosedManifold(result))
            error = "an open boolean result reported as success";
        else if (status != 1000)
            error = "boolean failed";
        if (status != 1000)
            delete b;
        delete a;
        state.ResumeTiming();
    }
    // Reported after the loop: a skipped run may not resume its timing.
    if (error)
        state.SkipWithError(error);
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

BENCHMARK(BM_PolyBooleanOffsetSpheres)
    ->ArgsProduct({{100000, 700000, 800000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
