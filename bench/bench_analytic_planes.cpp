// The plane's closed forms against the general machinery on the same input:
// plane/plane intersection by the closed form and by the general surface
// intersector, two crossing spheres likewise, and the plane and sphere
// recognisers on B-spline nets.

#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkTArray.h"
#include "surface/SurfaceFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Compares special and general routes on equal input. RunPlanePlane and RunSphereSphere take a
// flag that selects the route, and a thin pair of benchmarks around each passes 0 or 1, so setup,
// checks and freeing are the same for both. The recogniser benchmarks go the other way, from a
// B-spline net back to an analytic surface. PlanePair serves the plane intersections and also
// supplies the net for plane recognition.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Two bounded planes crossing at 60 degrees, each with its net.
struct PlanePair {
    // Declared first so that it is ready when the constructor allocates from it and is destroyed
    // last, after the destructor body has deleted both planes.
    GkContext ctx{1000, 200, 200, 200};
    GkPlane* a = nullptr;
    GkPlane* b = nullptr;
    PlanePair()
    {
        a = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                              Box(-5, -5, 5, 5));
        // The axes y and (0.5, 0, 0.866) give the normal (0.866, 0, -0.5). Its product with the
        // first plane's normal z is -0.5, hence the 60 degrees. Both planes contain the y axis,
        // which is the line they meet in.
        b = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0.5, 0, std::sqrt(0.75)),
                              GkVector2d(1, 1), Box(-4, -4, 4, 4));
        // The nets are made here, ahead of any timing loop. BM_RecognisePlane depends on this too,
        // as it builds its input from the net of b.
        a->MakeNurb();
        b->MakeNurb();
    }
    ~PlanePair()
    {
        delete a;
        delete b;
    }
};

void RunPlanePlane(benchmark::State& state, int general)
{
    PlanePair pair;
    GkTA<GkCurve*> curves(pair.ctx);
    GkTA<GkTsectCurveType> types(pair.ctx);
    GkTA<double> values(pair.ctx);
    for (auto _ : state) {
        // Naming GkSurface in the call switches off virtual dispatch and runs the base class's
        // general intersector on the same object; the plain call reaches the plane's own version.
        // The arguments are otherwise identical, so the times differ by the route alone.
        long const status =
            general ? pair.a->GkSurface::GlobalSurfaceIntersect(pair.ctx, pair.a->GetNaturalUVDomain(), *pair.b,
                                                                pair.b->GetNaturalUVDomain(), nullptr, nullptr, nullptr,
                                                                &curves, nullptr, nullptr, &types, &values)
                    : pair.a->GlobalSurfaceIntersect(pair.ctx, pair.a->GetNaturalUVDomain(), *pair.b,
                                                     pair.b->GetNaturalUVDomain(), nullptr, nullptr, nullptr,
                                                     &curves, nullptr, nullptr, &types, &values);
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no intersection curve");
            break;
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        // Emptied after the deletions so that the next pass neither counts nor frees old curves.
        curves.ReSet();
    }
}

void BM_PlanePlaneClosedForm(benchmark::State& state)
{
    RunPlanePlane(state, 0);
}
BENCHMARK(BM_PlanePlaneClosedForm);

void BM_PlanePlaneGeneral(benchmark::State& state)
{
    RunPlanePlane(state, 1);
}
// Reported in microseconds, whereas the closed form keeps the library's default of nanoseconds;
// mind the unit when comparing the two.
BENCHMARK(BM_PlanePlaneGeneral)->Unit(benchmark::kMicrosecond);

void RunSphereSphere(benchmark::State& state, int general)
{
    GkContext ctx(1000, 200, 200, 200);
    GkAxis2Placement frame;
    GkSphere* a = nullptr;
    GkSphere* b = nullptr;
    GkSphere::CreateCanonical(ctx, frame, 5.0, a);
    // The first sphere is already made, so moving the frame places only the second. The centres
    // end up sqrt(14) = 3.74 apart, between 5 - 4 and 5 + 4, so the spheres cross in a circle of
    // radius about 3.94.
    frame.Translate(GkVector3d(3, 1, 2));
    GkSphere::CreateCanonical(ctx, frame, 4.0, b);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    for (auto _ : state) {
        long const status =
            general ? a->GkSurface::GlobalSurfaceIntersect(ctx, a->GetNaturalUVDomain(), *b, b->GetNaturalUVDomain(),
                                                           nullptr, nullptr, nullptr, &curves, nullptr, nullptr, &types,
                                                           &values)
                    : a->GlobalSurfaceIntersect(ctx, a->GetNaturalUVDomain(), *b, b->GetNaturalUVDomain(), nullptr,
                                                nullptr, nullptr, &curves, nullptr, nullptr, &types, &values);
        if (status != 1000 || curves.GetSize() == 0) {
            state.SkipWithError("no intersection curve");
            break;
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    }
    delete a;
    delete b;
}

void BM_SphereSphereClosedForm(benchmark::State& state)
{
    RunSphereSphere(state, 0);
}
BENCHMARK(BM_SphereSphereClosedForm);

void BM_SphereSphereGeneral(benchmark::State& state)
{
    RunSphereSphere(state, 1);
}
BENCHMARK(BM_SphereSphereGeneral)->Unit(benchmark::kMicrosecond);

void BM_RecognisePlane(benchmark::State& state)
{
    PlanePair pair;
    // Wrapping the net in a plain B-spline surface means the recogniser is not handed a GkPlane.
    // The surface lives in the pair's context and must be deleted before the pair goes.
    GkBSplineSurface* net = new (pair.ctx) GkBSplineSurface(pair.b->GetQdNurbPointer());
    for (auto _ : state) {
        GkPlane* plane = nullptr;
        // A recognised plane comes back through the pointer and belongs to this loop, so its
        // making and deletion are part of the measured time.
        if (!GkPlane::IsNurbSurfacePlane(pair.ctx, net, plane, 1.0)) {
            state.SkipWithError("not recognised");
            break;
        }
        delete plane;
    }
    delete net;
}
BENCHMARK(BM_RecognisePlane);

void BM_RecogniseSphere(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    // The net comes from the fixture once, outside the loop, and is reused for every pass.
    GkBSplineSurface* net = surf_fixtures::Sphere(ctx, 2.0);
    for (auto _ : state) {
        GkSphere* sphere = nullptr;
        if (!GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0)) {
            state.SkipWithError("not recognised");
            break;
        }
        delete sphere;
    }
    delete net;
}
BENCHMARK(BM_RecogniseSphere)->Unit(benchmark::kMicrosecond);

} // namespace
