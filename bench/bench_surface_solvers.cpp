// Global surface solves on a bumpy 20 x 20 bicubic: the nearest point to
// points scattered near the surface, and the intersections of vertical and
// oblique lines with it. The surface's patch tree is built before timing, as
// a caller's repeated queries would find it.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSolutionArray.h"
#include "solvers/SolverSurfaces.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

GkExtent2d const kUnit(GkVector2d(0, 0), GkVector2d(1, 1));

// The seed is fixed, so repeated runs of one build query the same points and their timings can be
// compared. A spread of 0 puts every point at height 0, which is how the line benchmark gets its
// feet.
std::vector<GkVector3d> NearPoints(unsigned count, double spread)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> plan(0.0, 19.0), height(-spread, spread);
    std::vector<GkVector3d> points;
    for (unsigned i = 0; i < count; ++i)
        points.emplace_back(plan(random), plan(random), height(random));
    return points;
}

void BM_PointProjectionBicubic20(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBSplineSurface> surface(solver_surfaces::Bumpy(ctx, 20));
    std::vector<GkVector3d> const points = NearPoints(256, 1.0);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    // The status is not looked at here: the loop's first query takes the same point again and
    // checks it.
    surface->GlobalPointSolve(kUnit, 3, points[0], 1e-6, nullptr, 0, solutions);
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps, so query 257 is points[0] again and the iteration count may be
        // anything.
        long const status = surface->GlobalPointSolve(kUnit, 3, points[i++ % points.size()], 1e-6, nullptr, 0,
                                                      solutions);
        if (status != 1000 || solutions.GetSize() != 1) {
            state.SkipWithError("no nearest point");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(solutions[0].m_sStart.m_dValue);
    }
}
BENCHMARK(BM_PointProjectionBicubic20);

void BM_LineIntersectBicubic20(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBSplineSurface> surface(solver_surfaces::Bumpy(ctx, 20));
    std::vector<GkVector3d> const feet = NearPoints(256, 0.0);
    // Argument 0 times vertical lines, 1 oblique ones.
    GkVector3d const direction = state.range(0) ? GkVector3d(0.3, 0.2, -1.0) : GkVector3d(0, 0, -1);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    surface->GlobalLineIntersect(kUnit, feet[0], direction, nullptr, 0, 1e-7, solutions);
    size_t i = 0;
    for (auto _ : state) {
        // Both directions have z = -1, so stepping back two of them starts the line at height 2,
        // aimed at its foot. For the foot (5, 5, 0) the oblique line starts at (4.4, 4.6, 2).
        GkVector3d const origin = feet[i++ % feet.size()] - 2.0 * direction;
        long const status = surface->GlobalLineIntersect(kUnit, origin, direction, nullptr, 0, 1e-7, solutions);
        // The number of hits is not tested, so a line that meets nothing still counts as a query.
        if (status != 1000) {
            state.SkipWithError("line intersection failed");
            break;
        }
        benchmark::DoNotOptimize(solutions.GetSize());
    }
}
BENCHMARK(BM_LineIntersectBicubic20)->Arg(0)->Arg(1);

} // namespace
