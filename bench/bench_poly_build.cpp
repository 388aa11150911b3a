// Building a polygon B-rep face by face through the loop protocol (start,
// add edge, finish, normal), as tessellation does: a triangulated sheet of
// 10k, 100k and 1M triangles over shared vertices, with pooled elements.
// Time per triangle should stay flat from the smallest to the largest size.

#include "GkContext.h"
#include "GkPoly.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

GkPolyBrep* BuildSheet(const GkContext& ctx, long triangles, benchmark::State& state)
{
    const long n = std::lround(std::sqrt(triangles / 2.0)); // n x n quads, two triangles each
    const double tol = 1e-6;
    GkPolyBrep* brep = new (ctx) GkPolyBrep(tol, 50, 50, 30, 30, 30, 30, 30);
    brep->SetUseBlockManager();
    std::vector<GkPolyVertex*> vertices((size_t)((n + 1) * (n + 1)));
    for (long j = 0; j <= n; ++j)
        for (long i = 0; i <= n; ++i) {
            GkPolyVertex* v = new (brep) GkPolyVertex(GkVector3d((double)i, (double)j, 0.0), tol);
            brep->AddVertex(v);
            vertices[(size_t)(j * (n + 1) + i)] = v;
        }
    GkPolyShell* shell = nullptr;
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) {
            GkPolyVertex* q[4] = {vertices[(size_t)(j * (n + 1) + i)], vertices[(size_t)(j * (n + 1) + i + 1)],
                                  vertices[(size_t)((j + 1) * (n + 1) + i + 1)],
                                  vertices[(size_t)((j + 1) * (n + 1) + i)]};
            const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : corners) {
                GkPolyFace* face = new (brep) GkPolyFace(tol, shell ? nullptr : brep, nullptr, shell);
                shell = face->GetPolyShell();
                GkPolyLoop* loop = nullptr;
                face->StartEdgeLoop(loop);
                GkVector3d pendingEnd;
                GkPolyVertex* pendingVertex = nullptr;
                for (int k = 0; k < 3; ++k) {
                    GkPolyVertex* a = q[t[k]];
                    GkPolyVertex* b = q[t[(k + 1) % 3]];
                    GkPolyEdge* edge = nullptr;
                    if (loop->AddEdge(tol, a->GetPoint(), b->GetPoint(), a, b, brep, edge, pendingEnd,
                                      pendingVertex) != 1000)
                        state.SkipWithError("AddEdge failed");
                }
                if (loop->FinishEdgeLoop(brep, pendingEnd) != 1000)
                    state.SkipWithError("FinishEdgeLoop failed");
                face->GetNormal(0, 0);
            }
        }
    return brep;
}

void BM_PolyBuildLoopProtocol(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    long built = 0;
    for (auto _ : state) {
        GkPolyBrep* brep = BuildSheet(ctx, state.range(0), state);
        state.PauseTiming();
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
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PolyBuildLoopProtocol)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
