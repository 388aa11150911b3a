// Approximating a curve known only by its evaluator (a helix of ten turns)
// by cubic Hermite spans, and the planar offset of a cubic B-spline of 100
// spans.

#include "GkBSplineCurve.h"
#include "GkContext.h"

#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

// Times two ways of deriving a B-spline from another curve. Helix supplies points and derivatives
// by formula alone, so its approximation has no control points to draw on, while the offset starts
// from a B-spline record filled in by hand. Both loops delete their result in each pass.
const double kPi = 3.14159265358979323846;

class Helix : public GkCurve {
public:
    Helix() : GkCurve(3) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        double const c = std::cos(t), s = std::sin(t);
        // Row i is the i-th derivative, so out needs n + 1 entries for n up to 3; no order above 3
        // is written.
        GkVector3d const d[4] = {{c, s, 0.1 * t}, {-s, c, 0.1}, {-c, -s, 0}, {s, -c, 0}};
        for (unsigned long i = 0; i <= n && i < 4; ++i)
            out[i] = d[i];
        return 1000;
    }
    long EvaluatePoint(double t, GkVector3d& p) const override { return Evaluate(t, 0, 1, &p); }
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0, 20 * kPi); }
};

void BM_ApproximateHelix(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    Helix helix;
    GkTA<double> breaks(ctx);
    // Eleven breaks from 0 to 20 pi, one per turn, with both ends of the natural interval
    // included.
    for (int i = 0; i <= 10; ++i)
        breaks.Add(2 * kPi * i);
    for (auto _ : state) {
        GkBSplineCurve* result = nullptr;
        double deviation = 0.0;
        if (helix.ApproximateCurve(ctx, GK_APPROX_HERMITE_SPANS, breaks, 1e-6, deviation, result, 0) != 1000)
            state.SkipWithError("approximation failed");
        benchmark::DoNotOptimize(result);
        delete result;
    }
}
BENCHMARK(BM_ApproximateHelix)->Unit(benchmark::kMillisecond);

void BM_SimpleOffset100Spans(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    int const spans = 100, degree = 3;
    // n and m are last indices, not counts: 102 and 106 here, so there are 103 control points and
    // 107 knots, and both loops run to <=.
    int const n = spans + degree - 1;
    int const m = n + degree + 1;
    qd_curve* c = my_allocate_nurb_curve(n, (short)degree, m, nullptr);
    for (int i = 0; i <= m; ++i) {
        int const j = i < degree ? 0 : (i > m - degree ? spans : i - degree);
        c->knotvector->knots[i] = (double)j / spans;
    }
    for (int i = 0; i <= n; ++i) {
        double const x = (double)i / n;
        // With z = 0 throughout, the curve lies in the plane perpendicular to the (0, 0, 1) passed
        // to the offset.
        c->polygon->points[i] = {x, 0.2 * std::sin(7.0 * x), 0.0, -DBL_MAX};
    }
    GkBSplineCurve* curve = new (ctx) GkBSplineCurve(3, c);
    // The curve is used long after this, so it must not depend on the record once constructed.
    gkos_Free(c, nullptr);
    for (auto _ : state) {
        GkBSplineCurve* offset = nullptr;
        if (curve->CreateSimpleOffset(ctx, 1e-5, GkVector3d(0, 0, 1), 0.05, offset) != 1000 || !offset)
            state.SkipWithError("offset failed");
        benchmark::DoNotOptimize(offset);
        delete offset;
    }
    delete curve;
}
BENCHMARK(BM_SimpleOffset100Spans)->Unit(benchmark::kMillisecond);

} // namespace
