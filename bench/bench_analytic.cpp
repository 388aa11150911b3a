// Closed-form intersections and point inversions of the analytic surfaces:
// plane/cylinder (an oblique ellipse), two crossing spheres, two coaxial cones,
// and inversion of points on a torus and on a cone. Each call builds its
// curves in the context and the loop frees them, as a caller would.

#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkTArray.h"
#include "GkTorus.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times closed-form intersection and point inversion on fixed analytic shapes. An intersection
// benchmark makes a context and two surfaces, then passes them to RunIntersection, which wants at
// least one curve from every pass. An inversion benchmark makes one surface and passes it to
// RunInversion, which prepares its points before timing starts. The surfaces are allocated from
// the benchmark's local context, so they are deleted before that context goes out of scope.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

GkVector3d const kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0);

void RunIntersection(benchmark::State& state, const GkContext& ctx, const GkSurface& a, const GkSurface& b)
{
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    int const edges[2] = {0, 0};
    for (auto _ : state) {
        long const status = a.GlobalSurfaceIntersect(ctx, a.GetSTEPUVDomain(), b, b.GetSTEPUVDomain(), edges, nullptr,
                                                      nullptr, &curves, nullptr, nullptr, &types, &values);
        // A successful status with no curves also stops the run, since a quick miss would
        // otherwise be timed as an intersection.
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no closed-form result");
            break;
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        // The deleted pointers must leave the array, or the next pass would count them as results
        // and delete them twice.
        curves.ReSet();
    }
}

void BM_PlaneCylinder(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkCylinder* cylinder = new (ctx) GkCylinder(kO, kX, kY, 2.0, 0.0, 360.0, 20.0, 0, 0, 0);
    // The normal leans 30 degrees from z, so the plane is z = 10 - 0.577x. On radius 2 that stays
    // between about 8.85 and 11.15, well inside the height of 20, which gives a whole ellipse with
    // half axes 2 and 2.31.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 10), GkVector3d(0.5, 0, std::sqrt(0.75)));
    RunIntersection(state, ctx, *plane, *cylinder);
    delete plane;
    delete cylinder;
}
BENCHMARK(BM_PlaneCylinder);

void BM_SphereSphere(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkSphere* a = new (ctx) GkSphere(kO, kX, kY, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    // The centres are sqrt(37) = 6.08 apart, less than 5 + 5, so the spheres meet in a circle of
    // radius sqrt(25 - 37/4) = 3.97.
    GkSphere* b = new (ctx) GkSphere(GkVector3d(6, 1, 0), kX, kY, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    RunIntersection(state, ctx, *a, *b);
    delete b;
    delete a;
}
BENCHMARK(BM_SphereSphere);

void BM_ConeCone(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkCone* a = new (ctx) GkCone(kO, kX, kY, 1.0, 3.0, 0.0, 360.0, 4.0, 0, 0, 0);
    // The radii run as 1 + z/2 and 4 - z, which agree at z = 2, so the cones share one circle of
    // radius 2.
    GkCone* b = new (ctx) GkCone(kO, kX, kY, 4.0, 0.0, 0.0, 360.0, 4.0, 0, 0, 0);
    RunIntersection(state, ctx, *a, *b);
    delete b;
    delete a;
}
BENCHMARK(BM_ConeCone);

// Invert a ring of points evaluated on the surface.
void RunInversion(benchmark::State& state, const GkBSplineSurface& s)
{
    GkExtent2d const domain = s.GetSTEPUVDomain();
    GkVector3d points[64];
    for (int i = 0; i < 64; ++i) {
        // Half steps keep the samples off the domain's borders, while u rises as v falls. On the
        // 360 by 360 torus domain, i = 0 gives u = 2.8125 and v = 357.1875.
        double const f = (i + 0.5) / 64.0;
        GkVector2d const uv(domain.m_vMin.x + f * (domain.m_vMax.x - domain.m_vMin.x),
                            domain.m_vMin.y + (1.0 - f) * (domain.m_vMax.y - domain.m_vMin.y));
        s.EvaluateSTEPPoint(uv, points[i]);
    }
    for (auto _ : state) {
        for (GkVector3d const& p : points) {
            GkVector2d uv;
            GkLocationType where = 0;
            s.STEPInversion(domain, p, 1e-9, uv, where);
            benchmark::DoNotOptimize(uv);
        }
    }
    // One pass inverts all 64 points, so the reported rate is per point and not per ring.
    state.SetItemsProcessed(state.iterations() * 64);
}

void BM_TorusInversion(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkTorus* torus = new (ctx) GkTorus(kO, kX, kY, Box(0, 0, 360, 360), 5.0, 1.0, 0);
    RunInversion(state, *torus);
    delete torus;
}
BENCHMARK(BM_TorusInversion);

void BM_ConeInversion(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkCone* cone = new (ctx) GkCone(kO, kX, kY, 1.0, 3.0, 0.0, 360.0, 4.0, 0, 0, 0);
    RunInversion(state, *cone);
    delete cone;
}
BENCHMARK(BM_ConeInversion);

} // namespace
