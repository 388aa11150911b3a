// Surface/surface intersection through the marching engine at 1e-6: two
// bicubic 30 x 30 patches crossing along one curve, and a cylinder crossing
// a sphere (both rational B-splines). Counters: curves and marched points
// per curve. Unbounded planes within 2 degrees of an unbounded cylinder's
// axis, long ellipses, through the plane's dispatch (in closed form).
// Also 10,000 seeded planes through a cylinder bounded to x in [-1, 1] (over
// the whole turn or part of it) and through the unbounded one, counting the
// planes left to the general intersector and the sections whose length is
// not the ellipse's within 1e-6; and 2,000 seeded planes through points of the
// bounded cylinder's seam, nearly along its axis, through the general
// intersector, against the cylinder and against its B-spline net.

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "ssi/SsiFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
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

// The length of the part with x in [x0, x1] of the section of the cylinder
// y^2 + z^2 = r^2 by the plane, inside the plane's UV box: a fine chord
// polygon, each chord clipped to the slab and (its parameters being affine
// in the model) to the box.
double SectionLength(const GkPlane& plane, const GkExtent2d& box, const GkVector3d& O, const GkVector3d& n,
                     double r, double x0, double x1, double a0 = 0.0, double a1 = 360.0)
{
    auto at = [&](double th) {
        double const y = r * std::cos(th), z = r * std::sin(th);
        return GkVector3d((n.Dot(O) - n.y * y - n.z * z) / n.x, y, z);
    };
    auto clip = [](double p, double q, double lo, double hi, double& t0, double& t1) {
        if (q != p) {
            double a = (lo - p) / (q - p), b = (hi - p) / (q - p);
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        } else if (p < lo || p > hi) {
            t1 = -1.0;
        }
    };
    int const steps = 40000;
    double L = 0.0;
    GkVector3d p = at(0.0);
    GkVector2d pu;
    plane.ProjectPointToUVDomain(p, pu);
    for (int i = 1; i <= steps; ++i) {
        GkVector3d const q = at(2.0 * 3.141592653589793 * i / steps);
        GkVector2d qu;
        plane.ProjectPointToUVDomain(q, qu);
        double t0 = 0.0, t1 = 1.0;
        clip(p.x, q.x, x0, x1, t0, t1);
        clip(360.0 * (i - 1) / steps, 360.0 * i / steps, a0, a1, t0, t1);
        clip(pu.x, qu.x, box.GetMin().x, box.GetMax().x, t0, t1);
        clip(pu.y, qu.y, box.GetMin().y, box.GetMax().y, t0, t1);
        if (t1 > t0)
            L += (t1 - t0) * (q - p).Length();
        p = q;
        pu = qu;
    }
    return L;
}

// One query per iteration, round 10,000 planes through points uniform in
// [-0.2, 0.2]^3 with random unit normals, against the cylinder of radius 0.3
// about the x axis, bounded to x in [-1, 1] (argument 0), unbounded (1), or
// bounded and over the angles [30, 250] only (2), through the cylinder's
// dispatch over its natural box and the plane's box [-2, 2]^2. From one pass
// over all planes before the timing: "declined", the planes the closed form
// leaves to the general intersector; for the bounded cylinders "wrong", the
// planes whose sections miss the length of the ellipse's part within the
// bounds by more than 1e-6, and "short" those of them that come short of it
// (a piece missing); the unbounded cylinder's whole closed-form ellipses run
// past the plane's box, where the general intersector stops.
void BM_PlanesThroughCylinder(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    double const r = 0.3, tol = 1e-6;
    int const kind = (int)state.range(0), unbounded = kind == 1;
    double const a0 = kind == 2 ? 30.0 : 0.0, a1 = kind == 2 ? 250.0 : 360.0;
    std::unique_ptr<GkCylinder> cylinder(
        unbounded ? new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 0)
                  : new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, a0, a1,
                                         2.0, 0, 0, 0));
    GkExtent2d const planeBox(GkVector2d(-2, -2), GkVector2d(2, 2));
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> inside(-0.2, 0.2);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::unique_ptr<GkPlane>> planes;
    std::vector<GkVector3d> points, normals;
    for (int c = 0; c < 10000; ++c) {
        GkVector3d O, n;
        O.x = inside(random);
        O.y = inside(random);
        O.z = inside(random);
        n.x = gauss(random);
        n.y = gauss(random);
        n.z = gauss(random);
        n.Unitize();
        points.push_back(O);
        normals.push_back(n);
        planes.emplace_back(new (ctx) GkPlane(O, n));
    }
    GkTA<GkCurve*> curves(ctx);
    auto query = [&](size_t c) {
        return cylinder->GlobalSurfaceIntersect(ctx, cylinder->GetNaturalUVDomain(), *planes[c], planeBox, nullptr,
                                                &tol, nullptr, &curves, nullptr, nullptr, nullptr, nullptr);
    };
    auto drop = [&]() {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    };
    double wrong = 0.0, shorter = 0.0, declined = 0.0;
    int const edges[2] = {0, 0};
    for (size_t c = 0; c < planes.size(); ++c) {
        int fallback = 0;
        if (cylinder->IntersectWithPlane(ctx, cylinder->GetNaturalUVDomain(), *planes[c], planeBox, edges, &tol,
                                         nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr) != 1000) {
            state.SkipWithError("intersection failed");
            return;
        }
        declined += fallback != 0;
        drop();
        if (query(c) != 1000) {
            state.SkipWithError("intersection failed");
            return;
        }
        double total = 0.0;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            double length = 0.0;
            curves[i]->Length(curves[i]->GetNaturalInterval(), 1e-9, length);
            total += length;
        }
        drop();
        if (!unbounded) {
            double const exact = SectionLength(*planes[c], planeBox, points[c], normals[c], r, -1.0, 1.0, a0, a1);
            wrong += std::fabs(exact - total) > 1e-6;
            shorter += total < exact - 1e-6;
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        if (query(next) != 1000) {
            state.SkipWithError("intersection failed");
            break;
        }
        drop();
        next = (next + 1) % planes.size();
    }
    state.counters["declined"] = declined;
    state.counters["wrong"] = wrong;
    state.counters["short"] = shorter;
}
BENCHMARK(BM_PlanesThroughCylinder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The 2,000 seeded planes of the seam benchmarks, as point and normal: through
// points of the seam line of the radius-r cylinder about the x axis, their
// normals 0.02 to 2 degrees off the axis, turned anywhere about it.
std::vector<std::pair<GkVector3d, GkVector3d>> SeamPlanes(double r)
{
    double const deg = 3.141592653589793 / 180.0;
    std::mt19937 random(20261229);
    std::uniform_real_distribution<double> along(-1.0, 1.0), inclination(0.02, 2.0), round(0.0, 360.0);
    std::vector<std::pair<GkVector3d, GkVector3d>> planes;
    for (int c = 0; c < 2000; ++c) {
        GkVector3d const O(along(random), r, 0.0);
        double const delta = inclination(random) * deg, phi = round(random) * deg;
        planes.emplace_back(O, GkVector3d(std::sin(delta), std::cos(delta) * std::cos(phi),
                                          std::cos(delta) * std::sin(phi)));
    }
    return planes;
}

// One query per iteration, round 2,000 seeded planes through points of the
// seam of the cylinder of radius 0.3 bounded to x in [-1, 1], inclined 0.02
// to 2 degrees to its axis in random directions round it, through the
// general intersector asked directly (the cylinder's dispatch answers them
// in closed form). From one pass before the timing, the counters "long" and
// "short" are the planes whose sections exceed or miss the length of the
// ellipse's part within the bounds by more than 1e-6 of it.
void BM_PlanesThroughTheSeam(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    double const r = 0.3, tol = 1e-6;
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0),
                                                              GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0));
    std::vector<std::unique_ptr<GkPlane>> planes;
    std::vector<double> exact;
    for (auto const& [O, n] : SeamPlanes(r)) {
        planes.emplace_back(new (ctx) GkPlane(O, n));
        exact.push_back(SectionLength(*planes.back(), planes.back()->GetNaturalUVDomain(), O, n, r, -1.0, 1.0));
    }
    GkTA<GkCurve*> curves(ctx);
    auto query = [&](size_t c) {
        GkPlane const& plane = *planes[c];
        return plane.GkSurface::GlobalSurfaceIntersect(ctx, plane.GetNaturalUVDomain(), *cylinder,
                                                       cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                       &curves, nullptr, nullptr, nullptr, nullptr);
    };
    auto drop = [&]() {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    };
    double overshoot = 0.0, undershoot = 0.0;
    for (size_t c = 0; c < planes.size(); ++c) {
        if (query(c) != 1000) {
            state.SkipWithError("intersection failed");
            return;
        }
        double total = 0.0;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            double length = 0.0;
            curves[i]->Length(curves[i]->GetNaturalInterval(), 1e-9, length);
            total += length;
        }
        drop();
        overshoot += total > exact[c] * (1.0 + 1e-6);
        undershoot += total < exact[c] * (1.0 - 1e-6);
    }
    size_t next = 0;
    for (auto _ : state) {
        if (query(next) != 1000) {
            state.SkipWithError("intersection failed");
            break;
        }
        drop();
        next = (next + 1) % planes.size();
    }
    state.counters["long"] = overshoot;
    state.counters["short"] = undershoot;
}
BENCHMARK(BM_PlanesThroughTheSeam)->Unit(benchmark::kMicrosecond);

// The same 2,000 planes against the same bounded cylinder, the cylinder
// given as itself (0), as a rational B-spline surface on its own net (1) or
// as the nine-point rational net of four quarter circles with the seam at the
// same place (2), through the general intersector. From one pass before the
// timing, against the section worked out over the angle: "long" and "short"
// as above, "lost" the planes where more than 1e-6 of the section's length
// has no piece over it, "off" the largest distance of a piece from either
// surface or from the slab, "worst" the largest relative length error.
void BM_PlanesThroughTheSeamOfItsNet(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    double const r = 0.3, tol = 1e-6;
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0),
                                                              GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0));
    std::unique_ptr<GkBSplineSurface> net;
    if (state.range(0) == 2) {
        net.reset(Cylinder(ctx, r, GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), -1.0, 1.0));
    } else if (state.range(0)) {
        if (cylinder->EnsureNet() != 1000) {
            state.SkipWithError("no net");
            return;
        }
        const void* record = cylinder->GetQdNurbPointer();
        net.reset(new (ctx) GkBSplineSurface(record));
    }
    GkSurface const& surface = net ? static_cast<const GkSurface&>(*net) : *cylinder;
    std::vector<std::unique_ptr<GkPlane>> planes;
    std::vector<CylinderSection> sections;
    for (auto const& [O, n] : SeamPlanes(r)) {
        planes.emplace_back(new (ctx) GkPlane(O, n));
        sections.push_back({O, n, r, -1.0, 1.0});
    }
    GkTA<GkCurve*> curves(ctx);
    auto query = [&](size_t c) {
        GkPlane const& plane = *planes[c];
        return plane.GkSurface::GlobalSurfaceIntersect(ctx, plane.GetNaturalUVDomain(), surface,
                                                       surface.GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                       &curves, nullptr, nullptr, nullptr, nullptr);
    };
    auto drop = [&]() {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    };
    double overshoot = 0.0, undershoot = 0.0, lost = 0.0, off = 0.0, failed = 0.0, worst = 0.0;
    for (size_t c = 0; c < planes.size(); ++c) {
        if (query(c) != 1000) {
            ++failed;
            drop();
            continue;
        }
        SectionCheck const check = CheckSection(sections[c], curves);
        drop();
        double const exact = sections[c].Length(sections[c].Inside());
        overshoot += check.total > exact * (1.0 + 1e-6);
        undershoot += check.total < exact * (1.0 - 1e-6);
        lost += check.uncovered > 1e-6 * exact;
        off = std::max(off, check.off);
        worst = std::max(worst, std::fabs(check.total - exact) / exact);
    }
    size_t next = 0;
    for (auto _ : state) {
        query(next);
        drop();
        next = (next + 1) % planes.size();
    }
    state.counters["failed"] = failed;
    state.counters["long"] = overshoot;
    state.counters["short"] = undershoot;
    state.counters["lost"] = lost;
    state.counters["off"] = off;
    state.counters["worst"] = worst;
    state.counters["rational"] = net ? net->IsRational() : 0;
}
BENCHMARK(BM_PlanesThroughTheSeamOfItsNet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
