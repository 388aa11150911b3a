// Surfaces of extrusion: closed-form intersections with a plane, a parallel
// cylinder and a parallel extrusion, and nearest-point projection through
// the axial split against the general solver on a plain copy of the net.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurfOfExtrusion.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

namespace {

// Times the closed-form intersections and the nearest-point solve on circles swept along z.
// CircleSweep builds a full circle of radius r, sweeps it and sets the second parameter to run
// from v0 to v1; the caller owns the surface and deletes it before its context goes away. The
// intersection cases build both surfaces outside the timing and hand them to RunIntersection,
// which accepts a pass only with status 1000 and at least one curve. The nearest-point case drives
// the solver itself.
GkSurfOfExtrusion* CircleSweep(const GkContext& ctx, const GkVector3d& centre, double r, double v0, double v1)
{
    GkAxis2Placement placement;
    placement.Translate(centre);
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, circle);
    GkSurfOfExtrusion* s = nullptr;
    GkSurfOfExtrusion::CreateCanonical(ctx, circle, GkVector3d(0, 0, 1), s);
    // The domain is read, changed and written back so that the range round the circle stays as the
    // surface made it.
    GkExtent2d d = s->GetSTEPUVDomain();
    d.m_vMin.y = v0;
    d.m_vMax.y = v1;
    s->AdjustSTEPUVDomain(d);
    return s;
}

void RunIntersection(benchmark::State& state, const GkContext& ctx, const GkSurface& a, const GkSurface& b)
{
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    int const edges[2] = {0, 0};
    for (auto _ : state) {
        long const status = a.GlobalSurfaceIntersect(ctx, a.GetNaturalUVDomain(), b, b.GetNaturalUVDomain(), edges,
                                                      nullptr, nullptr, &curves, nullptr, nullptr, &types, &values);
        // The pairs passed in all meet, so an empty result is as much a failure as a bad status.
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no closed-form result");
            break;
        }
        // The curves belong to the caller; freeing them is part of the timed pass.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        // Emptied so that the next pass does not meet the deleted pointers again.
        curves.ReSet();
    }
}

void BM_ExtrusionPlane(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = CircleSweep(ctx, GkVector3d(0, 0, 0), 1.0, 0.0, 3.0);
    // The plane x = 0.5 holds the sweep direction and cuts the unit circle at y = +-0.866, giving
    // two straight lines.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0));
    RunIntersection(state, ctx, *s, *plane);
    delete plane;
    delete s;
}
BENCHMARK(BM_ExtrusionPlane);

void BM_ExtrusionCylinder(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = CircleSweep(ctx, GkVector3d(0, 0, 0), 1.0, 0.0, 3.0);
    GkAxis2Placement placement;
    // Two unit circles with centres 1.5 apart cross at x = 0.75, y = +-0.661.
    placement.Translate(GkVector3d(1.5, 0, 0));
    GkCylinder* cylinder = nullptr;
    GkCylinder::CreateCanonical(ctx, placement, 1.0, cylinder);
    GkExtent2d d = cylinder->GetSTEPUVDomain();
    d.m_vMin.y = 0.0;
    d.m_vMax.y = 2.0;
    cylinder->AdjustSTEPUVDomain(d);
    RunIntersection(state, ctx, *s, *cylinder);
    delete cylinder;
    delete s;
}
BENCHMARK(BM_ExtrusionCylinder);

void BM_ExtrusionExtrusion(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* a = CircleSweep(ctx, GkVector3d(0, 0, 0), 1.0, 0.0, 3.0);
    // The axes are 1.237 apart, between 0.2 and 1.8, so the circles cross twice; in z the sweeps
    // share 1 to 3.
    GkSurfOfExtrusion* b = CircleSweep(ctx, GkVector3d(1.2, 0.3, 1.0), 0.8, 0.0, 3.0);
    RunIntersection(state, ctx, *a, *b);
    delete a;
    delete b;
}
BENCHMARK(BM_ExtrusionExtrusion);

// Nearest point: the extrusion's axial split (arg 0) or the general solver
// on a plain B-spline copy of the same net (arg 1).
void BM_ExtrusionNearestPoint(benchmark::State& state)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = CircleSweep(ctx, GkVector3d(0, 0, 0), 1.0, 0.0, 3.0);
    // Copying through the base type keeps only the B-spline part, so virtual calls on the copy no
    // longer reach the extrusion's own solver.
    GkBSplineSurface* plain = new (ctx) GkBSplineSurface(*static_cast<GkBSplineSurface*>(s));
    GkSurface const* target = state.range(0) ? static_cast<GkSurface*>(plain) : static_cast<GkSurface*>(s);
    GkSolutionArray solutions;
    double z = 0.0;
    for (auto _ : state) {
        // The point moves each pass: 0.013, 0.026 and so on to 3.003, just above the top, then
        // back to 0.
        z = z > 3.0 ? 0.0 : z + 0.013;
        long const status = target->GlobalPointSolve(target->GetNaturalUVDomain(), 3, GkVector3d(2.0, 0.7, z), 1e-9,
                                                     nullptr, 0, solutions);
        if (status != 1000 || solutions.GetSize() == 0) {
            state.SkipWithError("no solution");
            break;
        }
    }
    delete plain;
    delete s;
}
BENCHMARK(BM_ExtrusionNearestPoint)->Arg(0)->Arg(1);

} // namespace
