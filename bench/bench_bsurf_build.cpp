// Surfaces built from curve families: skinning through 50 cubic sections and
// a Gordon surface through a 10 x 10 network of crossing curves.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Turns a point list into one curve for both benchmarks, which collect the curves in arrays before
// the timed loop and build a surface from them in each pass. The count passed on is the number of
// points less one: 7 for a skinning section, 2 for a network curve. The caller owns the result.
GkBSplineCurve* Curve(GkContext const& ctx, std::vector<GkVector3d> const& pts)
{
    GkTA<GkVector3d> p(ctx);
    for (auto const& q : pts)
        p.Add(q);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 3, pts.size() - 1, p, nullptr, 0, c);
    return c;
}

void BM_SkinFiftySections(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBSplineCurve*> sections(ctx);
    // The sections lie in parallel planes from y = 0 to 4.9, and adding y to the phase makes each
    // differ from its neighbour.
    for (int i = 0; i < 50; ++i) {
        double const y = 0.1 * i;
        std::vector<GkVector3d> pts;
        for (int k = 0; k < 8; ++k)
            pts.push_back(GkVector3d(0.2 * k, y, 0.3 * std::sin(0.7 * k + y)));
        sections.Add(Curve(ctx, pts));
    }
    for (auto _ : state) {
        GkBSplineSurface* s = nullptr;
        long const status = GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, nullptr, nullptr, 0,
                                                                   nullptr, nullptr, s, 3);
        benchmark::DoNotOptimize(status);
        delete s;
    }
    // The array holds plain pointers, so the sections are deleted one by one, after the last
    // surface built from them.
    for (unsigned long i = 0; i < sections.GetSize(); ++i)
        delete sections[i];
}
BENCHMARK(BM_SkinFiftySections)->Unit(benchmark::kMillisecond);

// z = x^2 + y^2 / 2: its x and y sections are exact quadratic Beziers that
// cross each other once.
double Height(double x, double y)
{
    return x * x + 0.5 * y * y;
}

void BM_GordonTenByTen(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBSplineCurve*> first(ctx), second(ctx);
    for (int i = 0; i < 10; ++i) {
        double const c = i / 9.0;
        // The middle control height leaves out the term that varies along the curve, because x^2
        // has the Bezier heights 0, 0, 1. At x = 0.5 the curve then gives 0.25 + c^2 / 2, which is
        // Height(0.5, c).
        first.Add(Curve(ctx, {{0, c, Height(0, c)}, {0.5, c, 0.5 * c * c}, {1, c, Height(1, c)}}));
        second.Add(Curve(ctx, {{c, 0, Height(c, 0)}, {c, 0.5, c * c}, {c, 1, Height(c, 1)}}));
    }
    for (auto _ : state) {
        GkBSplineSurface* s = nullptr;
        long const status = GkBSplineSurface::CreateGordenSurface(ctx, first, second, s);
        benchmark::DoNotOptimize(status);
        delete s;
    }
    for (unsigned long i = 0; i < 10; ++i) {
        delete first[i];
        delete second[i];
    }
}
BENCHMARK(BM_GordonTenByTen)->Unit(benchmark::kMillisecond);

} // namespace
