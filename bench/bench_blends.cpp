// Blend and derivative-surface builders at growing sizes.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkDerivSurfDefinition.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// ---- derivative surfaces along a curve -------------------------------------------

// A planar wave of 100 cubic spans; the surface leaves it sideways (tangent x
// up), one Taylor section per sample, skinned along the curve.
void BM_DerivativeSurfaceAlongCubic(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 103; ++i)
        points.Add(GkVector3d(0.1 * i, 0.2 * std::sin(0.3 * i), 0.0));
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, points, nullptr, 0, curve);
    GkDerivSurfDefinition def;
    def.directionType = 5;
    def.surfaceMode = 1;
    def.continuity = 0;
    def.fixedDirection = GkVector3d(0, 0, 1);
    def.sampleCount = (unsigned long)state.range(0);
    for (auto _ : state) {
        GkBSplineSurface* surface = nullptr;
        long const status = def.CreateDerivativeSurface(ctx, *curve, nullptr, 1, 1e-6, surface);
        benchmark::DoNotOptimize(status);
        delete surface;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete curve;
}
BENCHMARK(BM_DerivativeSurfaceAlongCubic)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// ---- end of derivative surfaces ------------------------------------------------------

} // namespace
