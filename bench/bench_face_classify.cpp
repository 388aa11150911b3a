// Point classification on a plate with 20 square holes: the ray test alone
// against the quick test of the face's trimmed-surface cache. Also the two
// set-up costs on a face of 200 edges (a plate with 49 holes): building its
// UV trim curves, and building its trimmed-surface cache.

#include "support/GkTopoBuilder.h"
#include "surface/SurfaceFixtures.h"

#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkTrimSrfCache.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace gktest;

// The plate [0, 2n + 1] x [0, 3] with the holes [2k + 1, 2k + 2] x [1, 2].
TopoImageSpec HoledPlateSpec(GkContext const& context, int n = 20)
{
    // The defaults give a length of 41 with 84 corners; n = 49 gives a length of 99 with 200
    // corners.
    TopoImageSpec spec;
    const double length = 2.0 * n + 1.0;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(length, 0, 0), GkVector3d(length, 3, 0), GkVector3d(0, 3, 0)};
    std::vector<std::vector<int>> holes;
    for (int k = 0; k < n; ++k) {
        const double x = 2.0 * k + 1.0;
        // Taken before the four corners are added, so base is the index of the hole's first
        // corner: 4 for the first hole, 8 for the second.
        const int base = (int)spec.points.size();
        spec.points.push_back(GkVector3d(x, 1, 0));
        spec.points.push_back(GkVector3d(x + 1, 1, 0));
        spec.points.push_back(GkVector3d(x + 1, 2, 0));
        spec.points.push_back(GkVector3d(x, 2, 0));
        // The corners were added counter-clockwise; listing them as base, base + 3, base + 2, base
        // + 1 makes the hole run against the outer ring.
        holes.push_back({base, base + 3, base + 2, base + 1});
    }
    AddRingEdges(context, spec, {0, 1, 2, 3});
    for (auto const& hole : holes)
        AddRingEdges(context, spec, hole);
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}, holes));
    return spec;
}

// Argument 0 measures the ray test and argument 1 the cache, both on the same plate and points.
// Only the classification loop is timed; the solid, the cache and the points are ready before it.
void BM_PointClassify(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HoledPlateSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // The face belongs to the brep and is valid only until the brep is deleted.
    GkFace* face = faces[0];
    // The first classification builds the cache; without it the leaves
    // count as unclassified and every point fires its ray.
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    if (cache && state.range(0) == 0)
        cache->m_bContainmentMarked = 0;
    // A fixed seed gives both arguments the same points. The holes cover 20 of the plate's 123
    // units of area, so about one point in six falls in a hole.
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
    // Counts points rather than passes, so the rate reads as classifications per second.
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
    if (cache)
        cache->m_bContainmentMarked = 1;
    delete brep;
}
BENCHMARK(BM_PointClassify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same plate on a bicubic B-spline sheet over [0, 41] x [0, 3]: corners
// on the surface, trims straight in UV, model edges the chords between the
// corners (the point test works in UV).
TopoImageSpec HoledSheetSpec(GkContext const& context)
{
    GkTA<GkVector3d> net(0, nullptr, 0);
    // Sixteen control points, v running fastest. They are evenly spaced in x and y, so x = u and y
    // = v on the sheet; z alternates between 0 and 0.4, which makes the surface truly curved.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            net.Add(GkVector3d(41.0 * i / 3.0, 3.0 * j / 3.0, 0.4 * ((i + j) % 2)));
    // Multiplicity 4 at both ends of a cubic clamps the sheet to its corner points and leaves one
    // span: 8 knots for 4 control points in each direction.
    GkTA<unsigned long> mult = surf_fixtures::Counts({4, 4});
    GkTA<double> uKnots = surf_fixtures::Doubles({0, 41});
    GkTA<double> vKnots = surf_fixtures::Doubles({0, 3});
    GkBSplineSurface* sheet = nullptr;
    GkBSplineSurface::CreateCanonical(context, 3, 3, net, GK_BSPLINE_SURFACE_FORM_GENERAL, mult, mult, uKnots, vKnots,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, sheet);
    TopoImageSpec spec;
    // Entry i of uv is the parameter point of spec.points[i]. The ring lambda indexes uv with
    // corner numbers, so both lists must grow in the same order.
    std::vector<GkVector2d> uv = {GkVector2d(0, 0), GkVector2d(41, 0), GkVector2d(41, 3), GkVector2d(0, 3)};
    for (int k = 0; k < 20; ++k) {
        const double x = 2.0 * k + 1.0;
        for (GkVector2d c : {GkVector2d(x, 1), GkVector2d(x + 1, 1), GkVector2d(x + 1, 2), GkVector2d(x, 2)})
            uv.push_back(c);
    }
    // The model points are evaluated from the sheet, so the vertices lie on it exactly where the
    // trims have their corners.
    for (const GkVector2d& c : uv) {
        GkVector3d p;
        sheet->EvaluatePoint(c, p);
        spec.points.push_back(p);
    }
    TopoFaceSpec face;
    face.surface = sheet;
    face.domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(41, 3));
    // Adds the ring's edges, then finds the edge for each pair of neighbouring corners by its end
    // points. An edge that runs with the ring is used with flag 1, one that runs against it with
    // flag 0. In both cases the UV points are given from the edge's start to its end: for ring
    // step a to b on an edge stored b to a, that is uv[b], uv[a].
    auto ring = [&](std::vector<int> const& corners) {
        AddRingEdges(context, spec, corners);
        std::vector<TopoUseSpec> loop;
        for (size_t i = 0; i < corners.size(); ++i) {
            // The remainder closes the ring: after the last corner comes the first.
            const int a = corners[i], b = corners[(i + 1) % corners.size()];
            for (size_t e = 0; e < spec.edges.size(); ++e) {
                if (spec.edges[e].start == a && spec.edges[e].end == b)
                    loop.push_back({(int)e, 1, uv[a], uv[b]});
                else if (spec.edges[e].start == b && spec.edges[e].end == a)
                    loop.push_back({(int)e, 0, uv[b], uv[a]});
            }
        }
        face.loops.push_back(loop);
    };
    // The outer ring goes in first, so it is loop 0 and the holes follow.
    ring({0, 1, 2, 3});
    for (int k = 0; k < 20; ++k) {
        // Four outer corners come first, then four per hole: hole 0 starts at 4, hole 19 at 80.
        const int base = 4 + 4 * k;
        ring({base, base + 3, base + 2, base + 1});
    }
    spec.faces.push_back(face);
    return spec;
}

// 100,000 random UV points on the B-spline sheet, by ray (0) and through the cache (1).
void BM_PointClassifyBSpline(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, HoledSheetSpec(ctx));
    if (!brep) {
        state.SkipWithError("build failed");
        return;
    }
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkFace* face = faces[0];
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    if (cache && state.range(0) == 0)
        cache->m_bContainmentMarked = 0;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(0.0, 41.0), v(0.0, 3.0);
    std::vector<GkVector2d> points;
    for (int i = 0; i < 100000; ++i)
        points.push_back(GkVector2d(u(random), v(random)));
    // The cache's answers against the ray's on the first 2,000 points.
    long disagree = 0;
    // Runs before the timing, and only for argument 1. The flag is cleared for the ray's answer
    // and set again straight after, so each quick answer and the timed loop below see the cache in
    // use.
    if (cache && state.range(0) == 1) {
        for (int i = 0; i < 2000; ++i) {
            GkPointClass quick, ray;
            face->PointClassify(points[i], 0, 1, quick);
            cache->m_bContainmentMarked = 0;
            face->PointClassify(points[i], 0, 1, ray);
            cache->m_bContainmentMarked = 1;
            if (quick.GetPointClass() != ray.GetPointClass())
                ++disagree;
        }
    }
    // Argument 0 reports 0 here because it makes no comparison.
    state.counters["disagree"] = (double)disagree;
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
BENCHMARK(BM_PointClassifyBSpline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A fresh 200-edge face without UV curves for every iteration, outside the timing.
GkFace* FreshPlate(GkContext const& ctx, GkBrep*& brep)
{
    // 4 outer edges and 4 for each of 49 holes make 200.
    TopoImageSpec spec = HoledPlateSpec(ctx, 49);
    // Leaves the face without UV curves, so that CreateTrimCurves has them all to build.
    spec.withUVCurves = 0;
    brep = BuildBrep(ctx, spec);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // The face is owned by the brep handed back through the parameter; the caller deletes the brep
    // alone.
    return faces[0];
}

// A new face is needed for each pass because the call under test leaves its curves on the face.
// Building and deleting the solid happen with the clock stopped.
void BM_CreateTrimCurves200(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* brep = nullptr;
        GkFace* face = FreshPlate(ctx, brep);
        state.ResumeTiming();
        // Takes the six values the call hands back; nothing reads them.
        double r[6];
        if (face->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]) != 1000)
            state.SkipWithError("trim curves failed");
        state.PauseTiming();
        delete brep;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateTrimCurves200)->Unit(benchmark::kMillisecond);

void BM_TrimCacheBuild200(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* brep = nullptr;
        GkFace* face = FreshPlate(ctx, brep);
        double r[6];
        // The trim curves are made before the clock starts, so their cost stays out of the cache's
        // figure.
        face->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
        state.ResumeTiming();
        // Creates the cache only if the surface has none yet, so a reused face would time a lookup
        // instead of a build.
        GkCacheObj* cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface());
        if (!cache)
            state.SkipWithError("no cache");
        benchmark::DoNotOptimize(cache);
        state.PauseTiming();
        delete brep;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrimCacheBuild200)->Unit(benchmark::kMillisecond);

} // namespace
