// Linear and rotational sweeps of regular polygons of 16, 256 and 4,096
// edges into solids, each into a fresh B-rep. The time per profile edge
// ("per_edge_us") should stay flat as the profile grows; and features cut
// into a block.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkAxis2Placement.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

double const pi = 3.141592653589793;

// A regular polygon of n edges about the centre, in the plane of the two axes.
void Polygon(GkContext const& ctx, long n, GkVector3d const& centre, GkVector3d const& a, GkVector3d const& b,
             GkTA<GkCurve*>& curves)
{
    auto corner = [&](long i) {
        double const t = 2.0 * pi * (double)(i % n) / (double)n;
        return centre + std::cos(t) * a + std::sin(t) * b;
    };
    for (long i = 0; i < n; ++i) {
        GkLine* line = nullptr;
        GkLine::CreateLineSegment(ctx, 3, corner(i), corner(i + 1), line);
        curves.Add(line);
    }
}

template <class Sweep> void Run(benchmark::State& state, Sweep sweep, GkVector3d const& centre, GkVector3d const& a,
                                GkVector3d const& b)
{
    GkContext ctx(1000, 200, 200, 200);
    long const n = state.range(0);
    double seconds = 0.0;
    for (auto _ : state) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-7);
        GkTA<GkCurve*> curves(ctx);
        Polygon(ctx, n, centre, a, b, curves);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        auto const start = std::chrono::steady_clock::now();
        if (sweep(builder, curves) != 1000)
            state.SkipWithError("sweep failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        delete brep;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_edge_us"] = 1e6 * seconds / ((double)state.iterations() * (double)n);
}

void BM_LinearSweep(benchmark::State& state)
{
    Run(
        state,
        [](GkPrimitiveCreation& builder, GkTA<GkCurve*>& curves) {
            return builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 1.0, 1, 1);
        },
        GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
}
BENCHMARK(BM_LinearSweep)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// A quarter turn about z of a polygon in the xz plane, off the axis.
void BM_RotationalSweep(benchmark::State& state)
{
    Run(
        state,
        [](GkPrimitiveCreation& builder, GkTA<GkCurve*>& curves) {
            return builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 90.0, 1, 1);
        },
        GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1));
}
BENCHMARK(BM_RotationalSweep)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// A row of n square through holes cut into a block 2n long, one feature each,
// in one run of the feature executive. The time per feature ("per_feature_us")
// may grow with the model but should stay within 3x from 10 to 160 holes.
void BM_ApplyFeatures(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    long const n = state.range(0);
    double seconds = 0.0;
    for (auto _ : state) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-7);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        if (builder.CreateBox(2.0 * (double)n, 2.0, 1.0, GkAxis2Placement()) != 1000)
            state.SkipWithError("box failed");
        GkFeatureExecutive executive(ctx, brep, 1);
        for (long i = 0; i < n; ++i) {
            double const x = 2.0 * (double)i + 0.5;
            GkVector3d const p[4] = {GkVector3d(x, 0.5, 2), GkVector3d(x + 1, 0.5, 2), GkVector3d(x + 1, 1.5, 2),
                                     GkVector3d(x, 1.5, 2)};
            GkTA<GkCurve*> curves(ctx);
            for (int k = 0; k < 4; ++k) {
                GkLine* line = nullptr;
                GkLine::CreateLineSegment(ctx, 3, p[k], p[(k + 1) % 4], line);
                curves.Add(line);
            }
            GkAxis2Placement placement;
            GkVector3d down(0, 0, -1);
            executive.AddShapeSet(new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, down, 0.0,
                                                              0.0, 1, 0, 1, 0, 1, 1, 0.0, 0.0, 0));
        }
        GkBrep* result = nullptr;
        auto const start = std::chrono::steady_clock::now();
        if (executive.DoApplyFeatures(result) != 1000)
            state.SkipWithError("features failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        delete result;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_feature_us"] = 1e6 * seconds / ((double)state.iterations() * (double)n);
}
BENCHMARK(BM_ApplyFeatures)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

} // namespace
