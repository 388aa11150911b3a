// Interpolation of points on a helix by a cubic B-spline, solved as the
// banded system it is, through 10, 100 and 1000 points ("per_point" should
// stay flat: the set-up and the solve are linear in the points); and the
// intersection curve of a floor and a slanted wall from charts of 10, 100
// and 1000 points.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "QxKalyxMath.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_InterpolateCurve(benchmark::State& state)
{
    long const n = state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    QxStdVector<GkVector3d> points;
    for (long i = 0; i < n; ++i) {
        double const a = 6.0 * 3.14159265358979 * double(i) / double(n);
        points.push_back(GkVector3d(std::cos(a), std::sin(a), 0.1 * a));
    }
    QxFOIsOkay(points);
    for (auto _ : state) {
        GkBSplineCurve* curve = nullptr;
        if (InterpolateCurve(ctx, 3, 3, points, curve, nullptr) != 1000)
            state.SkipWithError("the interpolation failed");
        delete curve;
    }
    state.counters["per_point"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

// The chart method: the chart set up from the points, refined and
// interpolated by a cubic.
void BM_IntersectionCurveFromChart(benchmark::State& state)
{
    long const n = state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    GkPlane floor(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                  GkExtent2d(GkVector2d(0, 0), GkVector2d(10, 10)));
    // The wall x = 1 + z / 2 meets the floor along x = 1.
    GkPlane wall(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0.5, 0, 1) * (1.0 / std::sqrt(1.25)),
                 GkVector2d(1, 1), GkExtent2d(GkVector2d(0, -5), GkVector2d(10, 5)));
    QxStdVector<GkVector3d> points;
    for (long i = 0; i < n; ++i)
        points.push_back(GkVector3d(1, 1 + 8.0 * double(i) / double(n - 1), 0));
    QxFOIsOkay(points);
    for (auto _ : state) {
        GkBSplineCurve* curve = nullptr;
        if (IntersectSurfacesToGetCurve(false, ctx, &floor, &wall, 1e-6, points, curve) != 1000)
            state.SkipWithError("the intersection curve failed");
        delete curve;
    }
    state.counters["per_point"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_IntersectionCurveFromChart)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpolateCurve)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
