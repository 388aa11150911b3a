// Interpolation of points on a helix by a cubic B-spline, solved as the
// banded system it is, through 10, 100 and 1000 points ("per_point" should
// stay flat: the set-up and the solve are linear in the points).

#include "GkBSplineCurve.h"
#include "GkContext.h"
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

} // namespace

BENCHMARK(BM_InterpolateCurve)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
