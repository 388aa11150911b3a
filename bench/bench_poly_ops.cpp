// Polygon B-rep operations at scale: ear cutting of one large polygon by the
// heap of fold scores (1k, 10k, 100k corners), and the binary polygon file
// written and read back for triangulated sheets of 10k, 100k and 1M
// triangles. Time per element should stay near flat across the sizes.

#include "GkContext.h"
#include "GkPoly.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A star-shaped polygon with a slight wave in its radius.
GkPolyFace* MakePolygon(GkPolyBrep* brep, long corners)
{
    GkTA<GkVector3d> points(*brep->GetContext());
    for (long i = 0; i < corners; ++i) {
        const double a = 2.0 * M_PI * (double)i / (double)corners;
        // Edges about 6 long whatever the count, so no corner counts as straight.
        const double r = (double)corners * (1.0 + 0.01 * std::sin(7.0 * a));
        points.Add(GkVector3d(r * std::cos(a), r * std::sin(a), 0.0));
    }
    GkPolyFace* face = nullptr;
    brep->CreatePoly(nullptr, points, face);
    return face;
}

void BM_PolyTriangulateSimple(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    const long corners = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-9, 50, 50, 30, 30, 30, 30, 30);
        brep->SetUseBlockManager();
        GkPolyFace* face = MakePolygon(brep, corners);
        GkTA<GkPolyFace*> made(ctx);
        state.ResumeTiming();
        if (!face || face->TriangulateSimple(made) != 1000 || made.GetSize() != (unsigned long)(corners - 3)) {
            state.SkipWithError("TriangulateSimple failed");
            delete brep;
            break;
        }
        state.PauseTiming();
        delete brep;
        state.ResumeTiming();
    }
    state.counters["ns_per_corner"] = benchmark::Counter((double)state.iterations() * (double)corners,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolyTriangulateSimple)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A triangulated sheet over shared vertices, pooled, as tessellation builds it.
GkPolyBrep* BuildSheet(const GkContext& ctx, long triangles)
{
    const long n = std::lround(std::sqrt(triangles / 2.0));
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
                    loop->AddEdge(tol, a->GetPoint(), b->GetPoint(), a, b, brep, edge, pendingEnd, pendingVertex);
                }
                loop->FinishEdgeLoop(brep, pendingEnd);
                face->GetNormal(0, 0);
            }
        }
    return brep;
}

void BM_PolyBinaryWriteRead(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkPolyBrep* brep = BuildSheet(ctx, state.range(0));
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    const double triangles = (double)faces.GetSize();
    const std::string name = std::string(P_tmpdir) + "/bench_poly_ops_" + std::to_string(state.range(0)) + ".bin";
    for (auto _ : state) {
        GkPolyBrep* back = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        back->SetUseBlockManager();
        if (brep->WriteToFile(name.c_str(), GK_FILE_BINARY) != 1000 ||
            back->ReadFromFile(ctx, name.c_str(), GK_FILE_BINARY) != 1000) {
            state.SkipWithError("binary write or read failed");
            delete back;
            break;
        }
        state.PauseTiming();
        delete back;
        state.ResumeTiming();
    }
    std::remove(name.c_str());
    delete brep;
    state.counters["ns_per_triangle"] = benchmark::Counter((double)state.iterations() * triangles,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolyBinaryWriteRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
