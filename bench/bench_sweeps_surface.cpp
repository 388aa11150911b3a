// Sweep surfaces at three sizes: one-rail sweeps of 2, 8 and 32 arc profiles
// spaced along a wavy rail (four sections per gap, one skin), and pipes of
// radius 0.1 along cubic paths of 10, 100 and 1,000 spans (a section at every
// knot, one skin). Items are profiles and spans, so the per-item time shows
// how the cost grows with the size of the sweep.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurfaceSweeper.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A cubic through n + 3 control points that wave gently along x.
GkBSplineCurve* Path(const GkContext& ctx, unsigned long spans)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // A cubic B-spline has three more control points than spans, so 10 spans take 13 points.
    for (unsigned long i = 0; i < spans + 3; ++i)
        points.Add(GkVector3d((double)i, 0.3 * std::sin(0.7 * i), 0.2 * std::cos(0.5 * i)));
    GkBSplineCurve* c = nullptr;
    // Both callers test for the null before they use the curve.
    if (GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, points, nullptr, 0, c) != 1000)
        return nullptr;
    return c;
}

void BM_RailSweepProfiles(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    unsigned long const n = (unsigned long)state.range(0);
    // The rail grows with the profiles, 3 spans for 2 of them and 33 for 32, so the spans per gap
    // stay about the same.
    GkBSplineCurve* rail = Path(ctx, n + 1);
    if (!rail) {
        state.SkipWithError("no rail");
        return;
    }
    GkExtent1d const I = rail->GetNaturalInterval();
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    for (unsigned long k = 0; k < n; ++k) {
        GkVector3d p;
        // The profiles sit at equal parameter steps from one end of the rail to the other, 1/7
        // apart for n = 8. This needs n of at least 2, since n = 1 would divide zero by zero.
        rail->EvaluatePoint(I.Evaluate((double)k / (double)(n - 1)), p);
        GkAxis2Placement frame;
        // The centre lies one radius back from the rail point along y, so the arc, measured from
        // the y axis, starts on the rail. For p = (0, 0, 0.2) it runs from p over the centre (0,
        // -0.25, 0.2) to (0, -0.5, 0.2).
        frame.SetCanonical(p + GkVector3d(0.0, -0.25, 0.0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
        GkBSplineCurve* arc = nullptr;
        GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 0.25, 0.0, 180.0, GK_NURB_CIRCLE_QUADRATIC, arc);
        profiles.Add(arc);
    }
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0);
    rails.Add(rail);
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(1);
    GkTA<GkSurface*> none(0, nullptr, 0);
    for (auto _ : state) {
        // The sweeper is new in each iteration, so its set-up is timed too, while the rail and
        // profiles are shared by all iterations. The interpolation and rail steps are set before
        // the curves are handed over.
        GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
        sweeper.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
        sweeper.SetNumberRailSteps(4);
        GkBSplineSurface* surface = nullptr;
        long status = sweeper.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr,
                                               nullptr);
        // The sweep runs only if the set-up worked, and status keeps the first failure, so the one
        // test below covers both steps.
        if (status == 1000)
            status = sweeper.CreateRailSweep(ctx, surface);
        if (status != 1000) {
            state.SkipWithError("sweep failed");
            // Leaving by break and not by return lets the curves below still be deleted.
            break;
        }
        // Each iteration makes a surface of its own. Deleting it here keeps memory from growing
        // and is part of the measured time.
        delete surface;
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)n);
    // The curves belong to this function, since every iteration reuses the same pointers. They are
    // deleted once, after the last sweep and while the context they were created in still exists.
    for (unsigned long k = 0; k < profiles.GetSize(); ++k)
        delete profiles[k];
    delete rail;
}
BENCHMARK(BM_RailSweepProfiles)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_PipeSpans(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    unsigned long const n = (unsigned long)state.range(0);
    GkBSplineCurve* path = Path(ctx, n);
    if (!path) {
        state.SkipWithError("no path");
        return;
    }
    GkVector3d s, e;
    path->GetEnds(s, e, nullptr, nullptr);
    GkBSplineCurve* placeholder = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, s, s + GkVector3d(0.0, 0.0, 0.01), placeholder, 0);
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
    rails.Add(path);
    profiles.Add(placeholder);
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(0);
    GkTA<GkSurface*> none(0, nullptr, 0);
    for (auto _ : state) {
        GkPipeSweeper pipe(1e-4, 0.1, nullptr, nullptr, 0);
        pipe.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_KNOTS);
        GkBSplineSurface* surface = nullptr;
        long status =
            pipe.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr, nullptr);
        // As in the rail sweep, a failed set-up skips the sweep and reaches the test below with
        // its own status.
        if (status == 1000)
            status = pipe.CreateRailSweep(ctx, surface);
        if (status != 1000) {
            state.SkipWithError("pipe failed");
            break;
        }
        delete surface;
    }
    // Items are spans times iterations, so a steady item rate from 10 to 1,000 spans means the
    // cost grows linearly.
    state.SetItemsProcessed(state.iterations() * (int64_t)n);
    delete placeholder;
    delete path;
}
BENCHMARK(BM_PipeSpans)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
