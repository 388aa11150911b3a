// Blend and derivative-surface builders at growing sizes (release build, one
// core): the work of a blend should grow with its input, not faster.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkDerivSurfDefinition.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

GkContext& Context()
{
    static GkContext ctx(1000, 200, 200, 200);
    return ctx;
}

// ---- skinning across sections ---------------------------------------------------------

// n cubic sections of 20 spans, wavy along x, stacked along y at unit steps
// with a gentle bend in z, each on a plane that leaves it along y.
struct SectionStack {
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> planes;
    std::vector<std::unique_ptr<GkBlendSection>> sections;
    GkTA<GkBlendSection*> list{0, nullptr, 0};

    explicit SectionStack(unsigned long n)
    {
        GkContext& ctx = Context();
        for (unsigned long j = 0; j < n; ++j) {
            double const y = (double)j, z = 0.2 * std::sin(0.3 * (double)j);
            GkTA<GkVector3d> points(0, nullptr, 0);
            for (int k = 0; k <= 20; ++k)
                points.Add(GkVector3d(0.5 * k, y, z + 0.05 * std::sin(0.7 * k + 0.1 * (double)j)));
            GkBSplineCurve* c = nullptr;
            GkBSplineCurve::InterpolatePoints(ctx, points, nullptr, 3, nullptr, nullptr, 0, GK_INTERP_UNIFORM, c);
            curves.emplace_back(c);
            GkBSplineSurface* plane = nullptr;
            GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, y, z), GkVector3d(0, y + 0.5, z),
                                                    GkVector3d(10, y, z), GkVector3d(10, y + 0.5, z), plane);
            planes.emplace_back(plane);
            sections.emplace_back(new GkBlendSection(c, plane, 0, 0));
            list.Add(sections.back().get());
        }
    }
};

// The skinned blend through n sections.
void BM_InterpolateCurves(benchmark::State& state)
{
    unsigned long const n = (unsigned long)state.range(0);
    SectionStack stack(n);
    for (auto _ : state) {
        GkBlendSurface builder(1e-3, 1.0, 0.0, 0.0);
        builder.SetContinuity(0);
        GkBSplineSurface* surface = nullptr;
        long const status = builder.InterpolateCurves(Context(), stack.list, 0, 0, 0, 1.0, surface);
        if (status != 1000 || !surface)
            state.SkipWithError("no blend");
        delete surface;
    }
    state.SetComplexityN((int64_t)n);
}
BENCHMARK(BM_InterpolateCurves)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Complexity();

// ---- end of the skinning block ----------------------------------------------------------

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
