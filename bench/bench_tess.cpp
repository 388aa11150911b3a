// The tessellator on a torus of exact rational patches at three chord
// tolerances (angle limit off), with the triangle count and whether the
// mesh closed; and the two polygon operations it leans on, on growing
// inputs: planar ear cutting and planar sewing.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolygonOutputCallback.h"
#include "GkUberTess.h"
#include "support/GkSolidFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace {

// Counts triangles and pairs their sides by bitwise-equal end points.
class CountingSink : public GkPolygonOutputCallback {
public:
    // Receives the mesh one polygon at a time. Anything but a triangle of kind 0 is passed over,
    // yet still answered with 1000, the success status. Sides and deviation are gathered only with
    // checkSides set, so a timed run pays for little more than a counter.
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d*, GkVector2d*,
                           GkSurface*) override
    {
        if (kind != 0 || count != 3)
            return 1000;
        ++triangles;
        if (checkSides) {
            // Sides are stored with their direction: triangle A, B, C adds AB, BC and CA. A
            // neighbour wound the same way runs along the shared side as BA, which is what
            // Watertight looks for.
            for (int k = 0; k < 3; ++k)
                ++sides[{Key(points[k]), Key(points[(k + 1) % 3])}];
            // The mesh's distance from the torus, at the sides' midpoints
            // and at inner points of the triangle.
            static const double kWeights[][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5},
                                                 {1.0 / 3, 1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 6, 1.0 / 6},
                                                 {1.0 / 6, 2.0 / 3, 1.0 / 6}, {1.0 / 6, 1.0 / 6, 2.0 / 3}};
            // The weights of each row sum to 1, so each probe lies in the triangle's plane, on a
            // side or inside.
            for (const auto& b : kWeights) {
                const GkVector3d p = b[0] * points[0] + b[1] * points[1] + b[2] * points[2];
                // The inner hypot less 3 is the distance in plan from the tube's centre circle,
                // the outer one the distance from that circle in space, and 1 is the tube's
                // radius. The point (3.9, 0, 0) gives 0.9 and then a deviation of 0.1. This holds
                // only for a torus about the z axis with radii 3 and 1.
                deviation = std::max(deviation, std::fabs(std::hypot(std::hypot(p.x, p.y) - 3.0, p.z) - 1.0));
            }
        }
        return 1000;
    }
    typedef std::array<double, 3> K;
    // There is no tolerance: corners that differ in the last bit are different keys and leave the
    // mesh open. The map compares with <, so 0.0 and -0.0 do match.
    static K Key(const GkVector3d& p) { return {p.x, p.y, p.z}; }
    // Every directed side must occur exactly once and so must its reverse. A side without a
    // partner fails, and so does one used twice in the same direction. With no sides gathered the
    // answer is true, so checkSides has to be set before the tessellation.
    bool Watertight() const
    {
        for (const auto& s : sides) {
            auto back = sides.find({s.first.second, s.first.first});
            if (s.second != 1 || back == sides.end() || back->second != 1)
                return false;
        }
        return true;
    }
    long triangles = 0;
    bool checkSides = false;
    // The largest deviation at the sampled points, and so a lower bound for that of the whole
    // mesh.
    double deviation = 0.0;
    std::map<std::pair<K, K>, int> sides;
};

// The torus of k x k patches, major radius 3 and minor 1: size 8 across.
void BM_TessTorus(benchmark::State& state)
{
    const int k = (int)state.range(0);
    // The second argument is a negative power of ten relative to the size 8: 3 gives a tolerance
    // of 0.008.
    const double tolerance = 8.0 * std::pow(10.0, -(double)state.range(1));
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k));
    if (!brep) {
        state.SkipWithError("torus not built");
        return;
    }
    GkCurveTessDriver curve(0, tolerance, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(tolerance, 0.0, 0.0, 0.0, 0.001, 0.0);
    long triangles = 0;
    for (auto _ : state) {
        GkUberTess tess(context, curve, surface);
        // A new sink for each iteration keeps the count that of one mesh, not a running total.
        CountingSink sink;
        int failed = 0;
        tess.UberTessellation(brep.get(), failed, nullptr, sink);
        triangles = sink.triangles;
        benchmark::DoNotOptimize(triangles);
    }
    // Watertightness once, outside the timing.
    GkUberTess tess(context, curve, surface);
    CountingSink sink;
    sink.checkSides = true;
    int failed = 0;
    tess.UberTessellation(brep.get(), failed, nullptr, sink);
    state.counters["triangles"] = (double)triangles;
    // A failed face gives 0 even where the sides that were output all pair up.
    state.counters["watertight"] = sink.Watertight() && !failed ? 1 : 0;
    // A value above 1 means that some sampled point lies farther from the torus than the
    // tolerance.
    state.counters["deviation_over_chord"] = sink.deviation / tolerance;
    // The rate is inverted, giving seconds per triangle: 1,000 triangles in each of 10 iterations
    // taking 0.01 s in all give 1e-6, or 1,000 ns.
    state.counters["ns_per_triangle"] =
        benchmark::Counter((double)triangles * (double)state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TessTorus)
    ->ArgsProduct({{16, 24}, {2, 3, 4}})
    ->ArgNames({"k", "tol_exp"})
    ->Unit(benchmark::kMillisecond);

// A star of n corners, alternately at radius 1 and 0.6: every other corner
// reflex.
GkPolyFace* Star(GkPolyBrep* brep, long n)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (long i = 0; i < n; ++i) {
        // The radii alternate all the way round only for an even n. With an odd one the last and
        // first corners would both be at radius 1.
        const double a = 2.0 * 3.14159265358979323846 * (double)i / (double)n, r = i % 2 ? 0.6 : 1.0;
        points.Add(GkVector3d(r * std::cos(a), r * std::sin(a), 0.0));
    }
    GkPolyFace* face = nullptr;
    brep->CreatePoly(nullptr, points, face);
    return face;
}

void BM_TriangulatePlanar(benchmark::State& state)
{
    const long n = state.range(0);
    GkContext context(1000, 200, 200, 200);
    long made = 0;
    for (auto _ : state) {
        // Each iteration cuts a newly built star, because the cutting changes the face. Building
        // it is kept out of the timing.
        state.PauseTiming();
        std::unique_ptr<GkPolyBrep> brep(new (context) GkPolyBrep(1e-9, 1000, 1000, 100, 100, 1000, 10, 10));
        GkPolyFace* face = Star(brep.get(), n);
        GkTA<GkPolyFace*> faces(0, nullptr, 0);
        state.ResumeTiming();
        face->TriangulatePlanar(faces);
        made = (long)faces.GetSize();
        state.PauseTiming();
        // Freed by hand while the clock is stopped; left to the end of the scope, the deletion
        // would be timed.
        brep.reset();
        state.ResumeTiming();
    }
    // One is added for the face that was cut, beside those in the list. A star of 1,000 corners
    // makes 998 triangles.
    state.counters["triangles"] = (double)(made + 1);
    state.SetComplexityN(n);
}
BENCHMARK(BM_TriangulatePlanar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// m x m unit squares side by side, each with vertices of its own.
void BM_Sew2D(benchmark::State& state)
{
    const long quads = state.range(0);
    // The side is rounded to a whole number, so the argument is only approximate: 1,000 gives m =
    // 32 and 1,024 squares, 100,000 gives 316 and 99,856.
    const long m = (long)std::lround(std::sqrt((double)quads));
    GkContext context(1000, 200, 200, 200);
    unsigned long glued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GkPolyBrep> brep(new (context) GkPolyBrep(1e-6, 1000, 1000, 100, 100, 1000, 10, 10));
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < m; ++j) {
                // Neighbours repeat their shared corners at exactly equal whole-number
                // coordinates. For m = 32 that is 4,096 corners at 1,089 places.
                GkTA<GkVector3d> points(0, nullptr, 0);
                points.Add(GkVector3d((double)i, (double)j, 0));
                points.Add(GkVector3d((double)i + 1, (double)j, 0));
                points.Add(GkVector3d((double)i + 1, (double)j + 1, 0));
                points.Add(GkVector3d((double)i, (double)j + 1, 0));
                GkPolyFace* face = nullptr;
                brep->CreatePoly(nullptr, points, face);
            }
        unsigned long second = 0;
        state.ResumeTiming();
        brep->Sew2D(1e-6, glued, second);
        state.PauseTiming();
        brep.reset();
        state.ResumeTiming();
    }
    state.counters["glued"] = (double)glued;
    // The fit uses the number of squares really built, not the argument.
    state.SetComplexityN(m * m);
}
BENCHMARK(BM_Sew2D)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
