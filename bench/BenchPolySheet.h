#ifndef BENCHPOLYSHEET_H
#define BENCHPOLYSHEET_H

// What the polygon benchmarks share: the triangulated sheet they build and
// read, and the count of pages they map.

#include "GkContext.h"
#include "GkPoly.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sys/resource.h>
#include <vector>

// Minor page faults of the process so far. Memory a round maps afresh is part
// of what a host pays, so the benchmarks time it and show it beside the time:
// faults per element tell fresh pages from the library's own work.
inline double BenchPageFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_minflt;
}

// A sheet of about `triangles` triangles over shared vertices (n x n quads, two
// triangles each), pooled, built face by face through the loop protocol (start,
// add edge, finish, normal) as tessellation builds it. A failing step marks the
// benchmark failed.
inline GkPolyBrep* BenchBuildPolySheet(const GkContext& ctx, long triangles, benchmark::State& state)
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

#endif
