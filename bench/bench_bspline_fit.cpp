// Global interpolation of 10,000 points through GkBSplineCurve, as the
// exchange conversion and the sketcher call it.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times the whole interpolation, including the deletion of each result, while the points are
// filled in once before the loop. With t running from 0 to 99.99 the data swings through about 16
// sine periods in y and 48 in z.
void BM_InterpolateTenThousandPoints(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 10000; ++i) {
        double const t = i * 0.01;
        points.Add(GkVector3d(t, std::sin(t), 0.1 * std::cos(3 * t)));
    }
    GkTA<GkVector3d> none(ctx);
    for (auto _ : state) {
        // Starts null in each pass, so the delete below is harmless if no curve comes back.
        GkBSplineCurve* curve = nullptr;
        long const status = GkBSplineCurve::CreateInterpolatingCurve(ctx, GK_PARAM_CHORD_LENGTH, 3, 3, points, none,
                                                                     nullptr, 0, curve);
        benchmark::DoNotOptimize(status);
        delete curve;
    }
}
BENCHMARK(BM_InterpolateTenThousandPoints)->Unit(benchmark::kMillisecond);

} // namespace
