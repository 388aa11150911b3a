// Rays through the voxel grid: seeded rays from a sphere of radius 8 around
// the torus R = 3, r = 1 at points of its box, against the exact rational
// torus of k by k patches (k = 10, 20, 40) and against triangulated tori of
// about 10k, 40k and 160k triangles. One untimed pass of the same rays first,
// so that the surfaces are expanded into their patches before the timing;
// the rate is rays per second, which should stay near flat across the sizes.

#include "support/GkPolyFixtures.h"
#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct Ray {
    GkVector3d origin, direction;
};

std::vector<Ray> SeededRays(int count)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Ray> rays;
    while ((int)rays.size() < count) {
        GkVector3d o(unit(random), unit(random), unit(random));
        if (o.LengthSquared() < 1e-6)
            continue;
        o.Unitize();
        o = 8.0 * o;
        GkVector3d d = GkVector3d(4.0 * unit(random), 4.0 * unit(random), 1.0 * unit(random)) - o;
        d.Unitize();
        rays.push_back({o, d});
    }
    return rays;
}

void Fire(benchmark::State& state, GkRayTracer* tracer, std::vector<Ray> const& rays)
{
    GkContext const& ctx = *tracer->GetContext();
    GkSArray<GkGridElement*> elements(ctx);
    GkTA<double> enter(ctx), exit(ctx);
    long hits = 0;
    auto pass = [&]() {
        for (Ray const& r : rays) {
            GkSolution s;
            int hit = 0;
            tracer->FireRay(r.origin, r.direction, 1e20, hit, s, elements, enter, exit);
            hits += hit;
        }
    };
    pass();
    for (auto _ : state)
        pass();
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)rays.size());
    state.counters["hit_share"] = (double)hits / (double)((state.iterations() + 1) * rays.size());
}

void BM_RaysAtBSplineTorus(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(ctx, (int)state.range(0)));
    GkTA<GkBrep*> breps(ctx);
    breps.Add(torus.get());
    GkTA<GkPolyBrep*> noPolys(ctx);
    GkRayTracer* made = nullptr;
    if (GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 1, made) != 1000) {
        delete made;
        state.SkipWithError("no tracer");
        return;
    }
    std::unique_ptr<GkRayTracer> tracer(made);
    Fire(state, tracer.get(), SeededRays(2000));
}
BENCHMARK(BM_RaysAtBSplineTorus)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_RaysAtMesh(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    if (polyfix::BuildShared(mesh.get(), polyfix::Torus((int)state.range(0), 3.0, 1.0)) != 1000) {
        state.SkipWithError("no mesh");
        return;
    }
    GkTA<GkBrep*> noBreps(ctx);
    GkTA<GkPolyBrep*> polys(ctx);
    polys.Add(mesh.get());
    GkRayTracer* made = nullptr;
    if (GkRayTracer::CreateRayTracer(ctx, noBreps, polys, GkVector3d(0, 0, 0), 0, made) != 1000) {
        delete made;
        state.SkipWithError("no tracer");
        return;
    }
    std::unique_ptr<GkRayTracer> tracer(made);
    Fire(state, tracer.get(), SeededRays(20000));
}
BENCHMARK(BM_RaysAtMesh)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace
