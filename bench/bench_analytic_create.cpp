// Making and freeing analytic objects: each analytic curve kind and each
// analytic surface kind through its constructor, a sphere through its
// canonical form, and one copy. Nothing else happens in the loop, so the time
// is what a closed-form intersection or a section pays for each object it
// hands out.

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkParabola.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkTorus.h"

#include <benchmark/benchmark.h>

namespace {

// Times one allocation, construction and deletion per pass for analytic curves and surfaces. The
// benchmarks supply a small factory lambda, and RunCreate owns the context, the loop and the
// deletion. RunCanonical adapts factories that answer through an output pointer to that same loop,
// so both ways of making a surface are timed alike. BM_CopyCircle has its own loop, because it
// needs a source object that lives through all passes.
GkVector3d const kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Make takes the context and returns a new object that the caller owns. It must allocate from the
// context it is given, which lives until the loop is over.
template <class Make>
void RunCreate(benchmark::State& state, Make make)
{
    GkContext ctx(1000, 200, 200, 200);
    delete make(ctx); // the pools' first pages are not what is measured
    for (auto _ : state) {
        auto* object = make(ctx);
        // Letting the pointer escape keeps the compiler from dropping an object that nothing else
        // reads.
        benchmark::DoNotOptimize(object);
        delete object;
    }
}

void BM_CreateLine(benchmark::State& state)
{
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkLine(kO, kX, GkExtent1d(0.0, 1.0), 2.0, 3); });
}
BENCHMARK(BM_CreateLine);

void BM_CreateEllipse(benchmark::State& state)
{
    RunCreate(state,
              [](GkContext& ctx) { return new (ctx) GkEllipse(kO, kX, kY, GkExtent1d(0.0, 360.0), 3.0, 2.0, 3); });
}
BENCHMARK(BM_CreateEllipse);

void BM_CreateCircle(benchmark::State& state)
{
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkCircle(kO, kX, kY, GkExtent1d(0.0, 360.0), 3.0, 3); });
}
BENCHMARK(BM_CreateCircle);

void BM_CreateParabola(benchmark::State& state)
{
    RunCreate(state,
              [](GkContext& ctx) { return new (ctx) GkParabola(kO, kX, kY, GkExtent1d(-2.0, 2.0), 0.5, 3); });
}
BENCHMARK(BM_CreateParabola);

void BM_CreateHyperbola(benchmark::State& state)
{
    RunCreate(state,
              [](GkContext& ctx) { return new (ctx) GkHyperbola(kO, kX, kY, GkExtent1d(-1.0, 1.0), 2.0, 1.0, 3); });
}
BENCHMARK(BM_CreateHyperbola);

void BM_CreatePlane(benchmark::State& state)
{
    // A point and a normal are enough here; unlike the cylinder, cone, sphere and torus
    // benchmarks, no parameter range is passed.
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkPlane(GkVector3d(0, 0, 1), kZ); });
}
BENCHMARK(BM_CreatePlane);

void BM_CreateCylinder(benchmark::State& state)
{
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkCylinder(kO, kX, kY, 2.0, 0.0, 360.0, 5.0, 0, 0, 0); });
}
BENCHMARK(BM_CreateCylinder);

void BM_CreateCone(benchmark::State& state)
{
    // The two radii differ, 2 and 1, so the shape is a cut-off cone that does not reach its apex
    // within the height of 5.
    RunCreate(state,
              [](GkContext& ctx) { return new (ctx) GkCone(kO, kX, kY, 2.0, 1.0, 0.0, 360.0, 5.0, 0, 0, 0); });
}
BENCHMARK(BM_CreateCone);

void BM_CreateSphere(benchmark::State& state)
{
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkSphere(kO, kX, kY, Box(0, -90, 360, 90), 5.0, 0, 0, 0); });
}
BENCHMARK(BM_CreateSphere);

void BM_CreateTorus(benchmark::State& state)
{
    RunCreate(state, [](GkContext& ctx) { return new (ctx) GkTorus(kO, kX, kY, Box(0, 0, 360, 360), 5.0, 1.0, 0); });
}
BENCHMARK(BM_CreateTorus);

// Through a canonical factory: create(context, frame, result) with the
// values bound in.
template <class Surface, class Create>
void RunCanonical(benchmark::State& state, Create create)
{
    GkAxis2Placement const frame;
    // Capturing by reference is enough, since RunCreate uses the lambda only before it returns,
    // while frame and create are still alive. The frame is built once, so its construction is not
    // part of the time.
    RunCreate(state, [&frame, &create](GkContext& ctx) {
        Surface* surface = nullptr;
        create(ctx, frame, surface);
        return surface;
    });
}

void BM_CreateSphereCanonical(benchmark::State& state)
{
    // The radius matches BM_CreateSphere, so the two times set the canonical form against the
    // constructor for the same size of sphere. The reference to the pointer carries the new sphere
    // back to RunCanonical.
    RunCanonical<GkSphere>(state, [](GkContext& ctx, GkAxis2Placement const& frame, GkSphere*& s) {
        return GkSphere::CreateCanonical(ctx, frame, 5.0, s);
    });
}
BENCHMARK(BM_CreateSphereCanonical);

void BM_CreatePlaneCanonical(benchmark::State& state)
{
    RunCanonical<GkPlane>(state, [](GkContext& ctx, GkAxis2Placement const& frame, GkPlane*& s) {
        return GkPlane::CreateCanonical(ctx, frame, s);
    });
}
BENCHMARK(BM_CreatePlaneCanonical);

void BM_CreateCylinderCanonical(benchmark::State& state)
{
    // Same radius as BM_CreateCylinder, but neither an angle range nor a height is passed.
    RunCanonical<GkCylinder>(state, [](GkContext& ctx, GkAxis2Placement const& frame, GkCylinder*& s) {
        return GkCylinder::CreateCanonical(ctx, frame, 2.0, s);
    });
}
BENCHMARK(BM_CreateCylinderCanonical);

void BM_CreateConeCanonical(benchmark::State& state)
{
    RunCanonical<GkCone>(state, [](GkContext& ctx, GkAxis2Placement const& frame, GkCone*& s) {
        return GkCone::CreateCanonical(ctx, frame, 2.0, 20.0, s);
    });
}
BENCHMARK(BM_CreateConeCanonical);

void BM_CopyCircle(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    // The source is a quarter arc, made once outside the loop, so that only the copy and its
    // deletion are timed.
    GkCircle* circle = new (ctx) GkCircle(kO, kX, kY, GkExtent1d(0.0, 90.0), 3.0, 3);
    for (auto _ : state) {
        // Copy hands its result back through a GkCurve pointer, so the copy is deleted through the
        // base class. It is freed in the same pass, which keeps the number of live objects
        // constant.
        GkCurve* copy = nullptr;
        circle->Copy(ctx, copy);
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
    delete circle;
}
BENCHMARK(BM_CopyCircle);

} // namespace
