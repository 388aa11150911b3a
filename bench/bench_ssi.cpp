// Surface/surface intersection through the marching engine at 1e-6: two
// bicubic 30 x 30 patches crossing along one curve, and a cylinder crossing
// a sphere (both rational B-splines), and unbounded planes within 2 degrees
// of an unbounded cylinder's axis, whose long ellipses the closed form leaves
// to the marching engine. Counters: curves and marched points per curve.

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "ssi/SsiFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ssi_fixtures;

namespace {

void RunIntersection(benchmark::State& state, const GkContext& ctx, const GkSurface& a, const GkSurface& b)
{
    double const tol = 1e-6;
    GkTA<GkCurve*> curves(ctx);
    double curveCount = 0.0, pointCount = 0.0;
    for (auto _ : state) {
        GkAdvSurfaceIntersector ssi(a, a.GetNaturalUVDomain(), b, b.GetNaturalUVDomain());
        long const status = ssi.DoIntersection(ctx, &tol, nullptr, &curves, nullptr, nullptr, nullptr, nullptr);
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no intersection");
            break;
        }
        curveCount = (double)curves.GetSize();
        pointCount = 0.0;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            pointCount += (double)CurveKnots(*curves[i]).size();
            delete curves[i];
        }
        curves.ReSet();
    }
    state.counters["curves"] = curveCount;
    state.counters["points_per_curve"] = curveCount > 0 ? pointCount / curveCount : 0.0;
}

void BM_Bicubic30x30(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBSplineSurface> a(Bumpy(ctx, 30, 4.0, 0.0, 0.6, 0.0));
    std::unique_ptr<GkBSplineSurface> b(Bumpy(ctx, 30, 4.0, 0.5, -0.4, 0.1));
    RunIntersection(state, ctx, *a, *b);
}
BENCHMARK(BM_Bicubic30x30)->Unit(benchmark::kMillisecond);

void BM_CylinderSphere(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBSplineSurface> cylinder(
        Cylinder(ctx, 1.0, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), -3.0, 3.0));
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 1.5, GkVector3d(0.3, 0.2, 0.1)));
    RunIntersection(state, ctx, *cylinder, *sphere);
}
BENCHMARK(BM_CylinderSphere)->Unit(benchmark::kMillisecond);

// One query per iteration, round a fixed set of 16 planes inclined 0.1 to
// 1.9 degrees to the axis of a cylinder of radius 0.3, through the plane's
// own dispatch as a caller meets it.
void BM_PlaneNearlyAlongCylinder(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    double const tol = 1e-6, deg = 3.141592653589793 / 180.0;
    std::unique_ptr<GkCylinder> cylinder(
        new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 0.3, 0, 0));
    std::vector<std::unique_ptr<GkPlane>> planes;
    for (int i = 0; i < 16; ++i) {
        double const delta = (0.1 + 0.12 * i) * deg, phi = 23.0 * i * deg;
        GkVector3d const n(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi));
        planes.emplace_back(new (ctx) GkPlane(GkVector3d(0.01 * i, 0.1 - 0.012 * i, 0.05), n));
    }
    GkTA<GkCurve*> curves(ctx);
    double curveCount = 0.0;
    size_t next = 0;
    for (auto _ : state) {
        GkPlane const& plane = *planes[next];
        next = (next + 1) % planes.size();
        long const status = plane.GlobalSurfaceIntersect(ctx, plane.GetNaturalUVDomain(), *cylinder,
                                                         cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                         &curves, nullptr, nullptr, nullptr, nullptr);
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no intersection");
            break;
        }
        curveCount += (double)curves.GetSize();
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    }
    state.counters["curves"] = benchmark::Counter(curveCount, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaneNearlyAlongCylinder)->Unit(benchmark::kMillisecond);

} // namespace
