// Building the spatial trees of the B-rep cache over a quad sheet of n x n
// faces (2,500, 10,000 and 40,000 faces), as a B-rep (every vertex, edge
// curve and face surface filed once) and as a polygon B-rep built as
// tessellation builds one (pools on, each quad with its own four directed
// edges over shared vertices). Builds should grow near-linearly.

#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkTree.h"
#include "support/GkTopoBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures GkBrepCache::BuildTrees on the same size of sheet in two representations. MakeQuadSheet
// builds the polygon form by hand, vertices first and then one loop of four edges per quad, while
// the other form comes from a test fixture. In both benchmarks the sheet is built once outside the
// loop, and each pass makes, fills and deletes a fresh cache over it. The sheet has to outlive
// those caches, and the context has to outlive both.
GkPolyBrep* MakeQuadSheet(GkContext& ctx, unsigned long n)
{
    GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
    brep->SetUseBlockManager();
    // Vertices are stored row by row with n + 1 to a row, so n = 50 gives 51 * 51 = 2,601 of them,
    // and column i of row j sits at j * 51 + i.
    std::vector<GkPolyVertex*> grid((n + 1) * (n + 1));
    for (unsigned long j = 0; j <= n; ++j) {
        for (unsigned long i = 0; i <= n; ++i) {
            // The remainder gives a ripple in z from 0 to 0.06; i = 2 and j = 4 give 8 % 7 = 1, a
            // height of 0.01.
            GkVector3d point((double)i, (double)j, 0.01 * (double)((i * j) % 7));
            GkPolyVertex* v = new (brep) GkPolyVertex(point, 1e-3);
            brep->AddVertex(v);
            grid[j * (n + 1) + i] = v;
        }
    }
    GkPolyShell* shell = nullptr;
    for (unsigned long j = 0; j < n; ++j) {
        for (unsigned long i = 0; i < n; ++i) {
            // Only the first face is given the B-rep. Later ones are given the shell read back
            // from the face before, so the whole sheet ends up in one shell.
            GkPolyFace* face = new (brep) GkPolyFace(1e-3, shell ? nullptr : brep, nullptr, shell);
            shell = face->GetPolyShell();
            GkPolyLoop* loop = new (brep) GkPolyLoop(face);
            // The corners go round the quad counterclockwise seen from +z. For n = 50 the first
            // quad takes entries 0, 1, 52 and 51.
            GkPolyVertex* corners[4] = {grid[j * (n + 1) + i], grid[j * (n + 1) + i + 1],
                                        grid[(j + 1) * (n + 1) + i + 1], grid[(j + 1) * (n + 1) + i]};
            for (GkPolyVertex* v : corners) {
                GkPolyEdge* e = new (brep) GkPolyEdge(1e-3);
                loop->PostInsert(e);
                // An edge is filed with the corner it was made for, so an inner vertex collects
                // four, one from each quad around it.
                v->AddPolyEdge(e);
            }
        }
    }
    return brep;
}

void BM_BrepCacheBuildTreesPolySheet(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    unsigned long n = (unsigned long)state.range(0);
    GkPolyBrep* sheet = MakeQuadSheet(ctx, n);
    for (auto _ : state) {
        GkBrepCache* cache = new (ctx) GkBrepCache(sheet);
        if (cache->BuildTrees() != 1000)
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(cache->GetSurfaceTree());
        delete cache;
    }
    state.counters["faces"] = (double)(n * n);
    // Complexity is fitted against the number of faces, not the side n, so linear growth shows up
    // as O(N).
    state.SetComplexityN((int64_t)(n * n));
    delete sheet;
}

void BM_BrepCacheBuildTreesBrepSheet(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    int n = (int)state.range(0);
    GkBrep* sheet = gktest::BuildBrep(ctx, gktest::QuadSheetSpec(ctx, n));
    if (!sheet) {
        state.SkipWithError("sheet not built");
        return;
    }
    for (auto _ : state) {
        GkBrepCache* cache = new (ctx) GkBrepCache(sheet);
        if (cache->BuildTrees() != 1000)
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(cache->GetSurfaceTree());
        delete cache;
    }
    state.counters["faces"] = (double)n * n;
    // The cast comes before the product, so the multiplication is done in 64 bits.
    state.SetComplexityN((int64_t)n * n);
    delete sheet;
}

} // namespace

// The arguments are sides, so 50, 100 and 200 stand for 2,500, 10,000 and 40,000 faces, four times
// more at each step.
BENCHMARK(BM_BrepCacheBuildTreesBrepSheet)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BrepCacheBuildTreesPolySheet)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();
