// Offsets and shells of stud blocks with k x k studs (5k^2 + 6 faces: 86,
// 326 and 851 faces for k = 4, 8, 13): the whole solid moved out by 0.05
// (GkOffsetExecutive::OffsetBrep), and the solid hollowed inward by 0.05 with
// the faces on top left open (GkOffsetExecutive::ShellBrep). A fresh block
// is built for every round, outside the timing. "faces" is the face count,
// "us_per_face" the time of a round per input face, "failed" the rounds
// that did not answer 1000. The unit cube offset by +0.5 (rounded out: 6
// planes, 12 cylinders, 8 spheres) and by -0.25 (moved in: 6 planes) is
// timed the same way.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkOffsetExecutive.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The faces whose vertices all lie at the block's greatest height.
void TopFaces(GkBrep const& brep, GkTA<GkFace*>& top)
{
    GkContext const& context = *brep.GetContext();
    GkExtent3d box;
    brep.CalculateBoundingBox(box, 0);
    double const zmax = box.GetMax().z;
    GkTA<GkFace*> faces(context);
    GkTA<GkVertex*> vertices(context);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetVertices(vertices);
        int onTop = vertices.GetSize() > 0;
        for (unsigned long v = 0; v < vertices.GetSize() && onTop; ++v)
            onTop = vertices[v]->GetPoint().z > zmax - 1.0e-9;
        if (onTop)
            top.Add(faces[i]);
    }
}

void Run(benchmark::State& state, int shell)
{
    int const k = (int)state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    double seconds = 0.0;
    long rounds = 0;
    long failed = 0;
    unsigned long faceCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* block = gktest::stud_block(ctx, k);
        GkTA<GkFace*> all(ctx);
        block->GetFaces(all);
        faceCount = all.GetSize();
        GkTA<GkFace*> open(ctx);
        if (shell)
            TopFaces(*block, open);
        double const tolerance = 1.0e-5;
        GkBrep* result = nullptr;
        state.ResumeTiming();
        auto const start = std::chrono::steady_clock::now();
        long const status =
            shell ? GkOffsetExecutive::ShellBrep(ctx, block, -0.05, 0, 1, 0, 0, open, tolerance, result)
                  : GkOffsetExecutive::OffsetBrep(ctx, block, 0.05, 0, 1, tolerance, result);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        ++rounds;
        if (status != 1000)
            ++failed;
        // A successful offset consumed the block; a shell never does.
        if (shell || status != 1000)
            delete block;
        delete result;
        state.ResumeTiming();
    }
    state.counters["faces"] = (double)faceCount;
    state.counters["us_per_face"] = rounds && faceCount ? 1.0e6 * seconds / rounds / faceCount : 0.0;
    state.counters["failed"] = (double)failed;
}

// The unit cube offset by range(0) / 100.
void BM_OffsetCube(benchmark::State& state)
{
    double const distance = (double)state.range(0) / 100.0;
    GkContext ctx(1000, 200, 200, 200);
    long failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
        cube->SetTolerance(1.0e-6);
        GkBrep* result = nullptr;
        state.ResumeTiming();
        long const status = GkOffsetExecutive::OffsetBrep(ctx, cube, distance, 0, 1, 1.0e-6, result);
        state.PauseTiming();
        if (status != 1000) {
            ++failed;
            delete cube;
        }
        delete result;
        state.ResumeTiming();
    }
    state.counters["failed"] = (double)failed;
}

void BM_OffsetStudBlock(benchmark::State& state) { Run(state, 0); }
void BM_ShellStudBlockOpenTop(benchmark::State& state) { Run(state, 1); }

BENCHMARK(BM_OffsetStudBlock)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetCube)->Arg(50)->Arg(-25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellStudBlockOpenTop)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);

} // namespace
