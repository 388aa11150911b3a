// B-rep operations on the torus R = 3, r = 1 made of k x k exact rational
// patches (k = 10, 20, 40: 100, 400 and 1,600 faces): precise mass
// properties and the approximate ones through the mesh, reported per face
// with the relative error of the volume against 2 pi^2 R r^2; and ray firing
// and point classification of 10,000 random points around the torus,
// reported as points per second and checked against the analytic inside
// test beyond 1e-3 of the surface.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Builds a torus for each benchmark, works on it in the timed loop and attaches counters that show
// accuracy beside the time. The two mass property benchmarks hand their last volume to Report,
// which compares it with kVolume, about 59.218. The two point benchmarks draw the same set from
// Points and let InsideTorus say what each answer must be, so their wrong counter is 0 when every
// region agrees. A status of 1000 counts as success, and a null torus ends a benchmark before its
// loop.
constexpr double kR = 3.0, kr = 1.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kVolume = 2.0 * kPi * kPi * kR * kr * kr;

struct Torus {
    // Must stay declared before brep: members are built in order and destroyed in reverse, so the
    // context exists when the torus is made from it and outlives it.
    GkContext ctx{100000, 20000, 20000, 200};
    std::unique_ptr<GkBrep> brep;
    explicit Torus(int k) : brep(gktest::bsplineTorus(ctx, k, kR, kr)) {}
};

void Report(benchmark::State& state, double faces, double volume)
{
    state.counters["faces"] = faces;
    // Inverting the iteration-invariant rate turns it into seconds per face: 100 faces at 10 ms a
    // pass give 1e-4 s.
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["volume_error"] = std::fabs(volume - kVolume) / kVolume;
}

void BM_PreciseMassProperties(benchmark::State& state)
{
    int const k = (int)state.range(0);
    Torus torus(k);
    if (!torus.brep) {
        state.SkipWithError("no torus");
        return;
    }
    GkMassPropertyBehavior behavior;
    double area = 0, volume = 0, mass = 0;
    for (auto _ : state) {
        GkTA<GkVector3d> moments(torus.ctx);
        if (torus.brep->ComputePreciseProperties(1e-6, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments) !=
            1000) {
            // SkipWithError does not leave the loop by itself, hence the return, which also keeps
            // an unset volume out of Report.
            state.SkipWithError("precise properties failed");
            return;
        }
    }
    // The sign of the volume is dropped, so the error counter measures size only and says nothing
    // about orientation.
    Report(state, (double)k * k, std::fabs(volume));
}

void BM_ApproximateMassProperties(benchmark::State& state)
{
    int const k = (int)state.range(0);
    Torus torus(k);
    if (!torus.brep) {
        state.SkipWithError("no torus");
        return;
    }
    double area = 0, volume = 0;
    for (auto _ : state) {
        GkVector3d centroid;
        if (torus.brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 1e-3, 0.0,
                                          0.0) != 1000) {
            state.SkipWithError("approximate properties failed");
            return;
        }
    }
    Report(state, (double)k * k, std::fabs(volume));
}

// Inside the solid torus: the distance from the tube's centre circle below r.
bool InsideTorus(GkVector3d const& p)
{
    // q is the signed radial offset from the centre circle. For (3.5, 0, 0.5) it is 0.5, and 0.25
    // + 0.25 < 1 is inside; on the z axis q = -3, so the hole is outside.
    double const q = std::hypot(p.x, p.y) - kR;
    return q * q + p.z * p.z < kr * kr;
}

// Unsigned distance to the surface from either side: (4.5, 0, 0) has q = 1.5 and gives 0.5, while
// (3, 0, 0) on the centre circle gives 1.
double Clearance(GkVector3d const& p)
{
    double const q = std::hypot(p.x, p.y) - kR;
    return std::fabs(std::sqrt(q * q + p.z * p.z) - kr);
}

std::vector<GkVector3d> Points()
{
    // The generator restarts from the same seed on each call, so both point benchmarks and all
    // face counts see the same points. The box reaches 0.5 past the torus, which ends at 4 in x
    // and y and at 1 in z.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> xy(-4.5, 4.5), z(-1.5, 1.5);
    std::vector<GkVector3d> points;
    while (points.size() < 10000) {
        GkVector3d const p(xy(random), xy(random), z(random));
        if (Clearance(p) > 1e-3)
            points.push_back(p);
    }
    return points;
}

void BM_Point3DClassify(benchmark::State& state)
{
    int const k = (int)state.range(0);
    Torus torus(k);
    if (!torus.brep) {
        state.SkipWithError("no torus");
        return;
    }
    std::vector<GkVector3d> const points = Points();
    double const tol = torus.brep->GetTolerance();
    GkRegion* const outside = torus.brep->GetInfiniteRegion();
    long wrong = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter holds the errors of one pass and does not grow with
        // the iterations.
        wrong = 0;
        for (GkVector3d const& p : points) {
            GkPointClass result;
            if (torus.brep->Point3DClassify(p, tol, 0, result) != 1000) {
                ++wrong;
                continue;
            }
            // Any object other than the infinite region counts as inside, so this test relies on
            // the solid being the only other region.
            bool const inside = result.GetObject() != outside;
            wrong += inside != InsideTorus(p);
        }
    }
    state.counters["faces"] = (double)k * k;
    state.counters["wrong"] = (double)wrong;
    state.counters["points/s"] =
        benchmark::Counter((double)points.size() * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RayFire(benchmark::State& state)
{
    int const k = (int)state.range(0);
    Torus torus(k);
    if (!torus.brep) {
        state.SkipWithError("no torus");
        return;
    }
    std::vector<GkVector3d> const points = Points();
    GkRegion* const outside = torus.brep->GetInfiniteRegion();
    long wrong = 0;
    for (auto _ : state) {
        wrong = 0;
        for (GkVector3d const& p : points) {
            GkRegion* region = nullptr;
            GkPointClass hit;
            // A call that succeeds but leaves the region null is counted as wrong too; otherwise
            // null would differ from outside and pass for inside.
            if (torus.brep->RayFire(p, GkVector3d(0.3, 0.5, 0.8), region, hit) != 1000 || !region) {
                ++wrong;
                continue;
            }
            wrong += (region != outside) != InsideTorus(p);
        }
    }
    state.counters["faces"] = (double)k * k;
    state.counters["wrong"] = (double)wrong;
    state.counters["points/s"] =
        benchmark::Counter((double)points.size() * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PreciseMassProperties)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproximateMassProperties)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
// One pass already covers 10,000 points, so the count is pinned instead of being left to the
// library.
BENCHMARK(BM_Point3DClassify)->Arg(10)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayFire)->Arg(10)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
