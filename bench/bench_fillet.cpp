// Edge rounding through the host's path (the modelling interface's
// RoundBrepEdges): one edge of the box of side 10, radius 1; and the same
// edge of the box whose bicubic faces bow outward by 0.5, with 4, 8 and 16
// spans a side, timed per span. Each iteration rounds a fresh box; building
// it is not timed. The result is checked once, before timing: status, sound,
// closed, 7 faces, V - E + F = 2, and the plain box's closed-form volume.

#include "support/GkBulgedBox.h"
#include "support/GkRoundEdges.h"
#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

// Rounds the box's edge along z at x = y = 10 with radius r.
long RoundBoxEdge(GkContext const& ctx, GkBrep* brep, double r)
{
    GkFilletErrorInfo errors;
    long const status =
        gktest::round_edges(ctx, brep, r, 0, [](GkEdge* e) { return gktest::is_z_edge_at(e, 10); }, errors);
    if (status == 1000 && (errors.m_aFailedEdges.GetSize() != 0 || errors.m_aFailedVertices.GetSize() != 0))
        return 1001;
    return status;
}

GkBrep* Box(GkContext const& ctx)
{
    GkBrep* brep = gktest::box(ctx, GkVector3d(5, 5, 5), 10.0);
    if (brep)
        brep->SetTolerance(1e-6);
    return brep;
}

bool Check(GkContext const& ctx)
{
    std::unique_ptr<GkBrep> brep(Box(ctx));
    if (!brep || RoundBoxEdge(ctx, brep.get(), 1.0) != 1000)
        return false;
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    GkMassPropertyBehavior behavior;
    double area = 0.0, volume = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    if (brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments) != 1000)
        return false;
    double const expected = 1000.0 - 10.0 * (1.0 - kPi / 4.0);
    return faces.GetSize() == 7 && lamina.GetSize() == 0 && std::fabs(std::fabs(volume) - expected) < 1e-6 * expected;
}

void BM_RoundBoxEdge(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    if (!Check(ctx)) {
        state.SkipWithError("the rounded box is not the closed form");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GkBrep> brep(Box(ctx));
        state.ResumeTiming();
        long const status = RoundBoxEdge(ctx, brep.get(), 1.0);
        benchmark::DoNotOptimize(status);
        state.PauseTiming();
        brep.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RoundBoxEdge)->Unit(benchmark::kMillisecond);

GkBrep* BulgedBox(GkContext const& ctx, int spans)
{
    GkBrep* brep = gktest::bulged_box(ctx, spans);
    if (brep)
        brep->SetTolerance(1e-6);
    return brep;
}

bool CheckBulged(GkContext const& ctx, int spans)
{
    std::unique_ptr<GkBrep> brep(BulgedBox(ctx, spans));
    if (!brep || RoundBoxEdge(ctx, brep.get(), 1.0) != 1000 || brep->ValidatePointers() != 1000)
        return false;
    gktest::SolidMeasure const m = gktest::MeasureSolid(brep.get());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    return m.status == 1000 && m.faces == 7 && m.lamina == 0 &&
           (long)vertices.GetSize() - (long)edges.GetSize() + (long)m.faces == 2;
}

// The counter "per_span" is the time of one rounding over the spans a side.
void BM_RoundBulgedBoxEdge(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    int const spans = (int)state.range(0);
    if (!CheckBulged(ctx, spans)) {
        state.SkipWithError("the rounded bulged box is not a closed solid of 7 faces");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GkBrep> brep(BulgedBox(ctx, spans));
        state.ResumeTiming();
        long const status = RoundBoxEdge(ctx, brep.get(), 1.0);
        benchmark::DoNotOptimize(status);
        state.PauseTiming();
        brep.reset();
        state.ResumeTiming();
    }
    state.counters["per_span"] =
        benchmark::Counter((double)spans, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoundBulgedBoxEdge)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
