// Sewing loose faces through the real engine. An n x n sheet of unit
// squares, each with its own four vertices and edges in a lamina shell of its
// own, sewn into one sheet (GkBrep::SewFaces); and stud blocks whose faces
// were each given their own vertices and edges, sewn back into a solid
// (GkSew::SewIntoSolid). Sizes of about 1k, 4k and 16k faces. "cold_ms" is the
// first run in a fresh context, the reported time the mean of the runs after.

#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkSew.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Builds n x n squares, n being the rounded root of `faces`: 1024 gives 32 x 32, and so does 1000,
// which is no square. The spec becomes an image, and the image is edited to give each face its own
// shell before the B-rep is made from it. Returns null when that last step fails; otherwise the
// caller owns the B-rep.
GkBrep* LooseSheet(GkContext const& ctx, long faces)
{
    long const n = std::lround(std::sqrt((double)faces));
    gktest::TopoImageSpec spec;
    spec.withUVCurves = 0;
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) {
            // Taken before this square's points and edges are pushed, so these index its first
            // ones. Neighbouring squares repeat coordinates but share no vertex, which leaves the
            // sheet loose.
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
            // The plane starts at the origin with unit axes along x and y, so a corner's UV equals
            // its model x and y.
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
    // Shell 0 is already there, cut down to two faceuses above. A face takes two consecutive
    // faceuses, so shell 5 starts at 10 and holds 10 and 11.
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

// Owns what `make` returns and deletes it on both paths. Building and deleting run with the timer
// paused, so they stay out of the reported time. The iterations share one context, so later ones
// find it already used.
template <class Make, class Sew> void Run(benchmark::State& state, long faces, Make make, Sew sew)
{
    GkContext ctx{1000, 200, 200, 200};
    unsigned long sewn = 0;
    double cold = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* brep = make(ctx);
        state.ResumeTiming();
        auto const start = std::chrono::steady_clock::now();
        // Null is tested first so that `sew` never receives it. SkipWithError does not leave the
        // loop, hence the break.
        if (!brep || sew(brep, sewn) != 1000) {
            state.SkipWithError("sewing failed");
            delete brep;
            break;
        }
        // The negative start value means no run is recorded yet, so only the first is stored. That
        // iteration is timed too and counts in the mean.
        if (cold < 0.0)
            cold = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        delete brep;
        state.ResumeTiming();
    }
    state.counters["sewn"] = (double)sewn;
    state.counters["cold_ms"] = cold;
    // An inverted rate gives seconds per face: 1024 faces in 10 iterations of 2 ms each come to
    // about 2 microseconds.
    state.counters["per_face"] = benchmark::Counter((double)faces * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(faces);
}

void BM_SewLooseSheet(benchmark::State& state)
{
    long const faces = state.range(0);
    Run(
        state, faces, [faces](GkContext const& ctx) { return LooseSheet(ctx, faces); },
        [](GkBrep* brep, unsigned long& sewn) {
            unsigned long lamina = 0;
            double vertexGap = 0.0;
            double edgeGap = 0.0;
            return brep->SewFaces(1e-3, sewn, lamina, vertexGap, edgeGap);
        });
}

void BM_SewIntoSolidStudBlock(benchmark::State& state)
{
    int const k = (int)state.range(0);
    Run(
        state, 5L * k * k + 6, [k](GkContext const& ctx) { return gktest::exploded_stud_block(ctx, k); },
        [](GkBrep* brep, unsigned long& sewn) {
            int closed = 0;
            double vertexGap = 0.0;
            double edgeGap = 0.0;
            long const status = GkSew::SewIntoSolid(brep, closed, sewn, vertexGap, edgeGap);
            // An open result counts as a failure: status 1000 with `closed` 0 becomes 1001, which
            // stops Run with an error.
            return status == 1000 && closed ? 1000L : 1001L;
        });
}

} // namespace

BENCHMARK(BM_SewLooseSheet)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->Complexity();
// 986, 3926 and 16251 faces.
BENCHMARK(BM_SewIntoSolidStudBlock)->Arg(14)->Arg(28)->Arg(57)->Unit(benchmark::kMillisecond)->Complexity();
