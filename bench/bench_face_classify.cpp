// Point classification on a plate with 20 square holes: the ray test alone
// against the quick test of the face's trimmed-surface cache.

#include "support/GkTopoBuilder.h"

#include "GkCacheMgr.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkTrimSrfCache.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace gktest;

// The plate [0, 41] x [0, 3] with the holes [2k + 1, 2k + 2] x [1, 2].
TopoImageSpec HoledPlateSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(41, 0, 0), GkVector3d(41, 3, 0), GkVector3d(0, 3, 0)};
    std::vector<std::vector<int>> holes;
    for (int k = 0; k < 20; ++k) {
        const double x = 2.0 * k + 1.0;
        const int base = (int)spec.points.size();
        spec.points.push_back(GkVector3d(x, 1, 0));
        spec.points.push_back(GkVector3d(x + 1, 1, 0));
        spec.points.push_back(GkVector3d(x + 1, 2, 0));
        spec.points.push_back(GkVector3d(x, 2, 0));
        holes.push_back({base, base + 3, base + 2, base + 1});
    }
    AddRingEdges(context, spec, {0, 1, 2, 3});
    for (auto const& hole : holes)
        AddRingEdges(context, spec, hole);
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}, holes));
    return spec;
}

void BM_PointClassify(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HoledPlateSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkFace* face = faces[0];
    // The first classification builds the cache; without it the leaves
    // count as unclassified and every point fires its ray.
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    if (cache && state.range(0) == 0)
        cache->m_bContainmentMarked = 0;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 41.0), v(0.0, 3.0);
    std::vector<GkVector2d> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(GkVector2d(u(random), v(random)));
    for (auto _ : state) {
        for (const GkVector2d& p : points) {
            GkPointClass result;
            face->PointClassify(p, 0, 1, result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
    if (cache)
        cache->m_bContainmentMarked = 1;
    delete brep;
}
BENCHMARK(BM_PointClassify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
