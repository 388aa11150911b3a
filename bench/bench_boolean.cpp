// Booleans of boxes, cylinders and balls. Union and subtraction of two stud blocks of about 90, 330 and 850 faces
// (k = 4, 8 and 13 studs a side), the second shifted so that every stud of
// one cuts a stud of the other. The time per face should stay nearly flat:
// the run fetches the B-rep caches anew per surface of A, and rebuilding
// whole trees after every insertion would make it quadratic.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "boolean/BooleanFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// Times one boolean of a and b, made while the timer was paused; frees both
// with the timer paused again.
void TimedBoolean(benchmark::State& state, GkContext const& ctx, GkBrep* a, GkBrep* b, double tolerance,
                  GkBooleanOperationType op)
{
    state.ResumeTiming();
    GkBrep* result = nullptr;
    long status = 1001;
    {
        GkMerge engine(ctx, a, b, tolerance, 0.3490658503988659);
        status = engine.ManifoldBoolean(op, result);
    }
    state.PauseTiming();
    if (status != 1000) {
        state.SkipWithError("boolean failed");
        delete b;
    }
    delete a;
    state.ResumeTiming();
}

void RunBoolean(benchmark::State& state, GkBooleanOperationType op)
{
    const int k = (int)state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    unsigned long faces = 5ul * k * k + 6;
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = gktest::StudBlock(ctx, GkVector3d(0, 0, 0), k);
        GkBrep* b = gktest::StudBlock(ctx, GkVector3d(0.3, 0.3, 0.3), k);
        TimedBoolean(state, ctx, a, b, 1e-6, op);
    }
    state.counters["faces"] = (double)faces;
    state.counters["per_face"] =
        benchmark::Counter((double)faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN((long)faces);
}

// The cube of side 2 centred at the origin with the cylinder of radius 0.5
// about the z axis: through it and subtracted (a hole), or standing in it and
// out of its top and added (a boss). The same pair is put through the peer
// kernel by bench/compare.
void RunBoxCylinder(benchmark::State& state, GkBooleanOperationType op, double z0, double h)
{
    GkContext ctx(1000, 200, 200, 200);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
        GkBrep* b = gktest::cylinder(ctx, GkVector3d(0, 0, z0), 0.5, h);
        TimedBoolean(state, ctx, a, b, 1e-6, op);
    }
}

// The ball of radius 1 at the origin less the concentric ball of radius 0.5:
// no surface meets the other, so the result is decided by classifying one
// shell against the other.
void BM_BallMinusConcentricBall(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = gktest::Ball(ctx, GkVector3d(0, 0, 0), 1.0);
        GkBrep* b = gktest::Ball(ctx, GkVector3d(0, 0, 0), 0.5);
        TimedBoolean(state, ctx, a, b, 1e-6, GK_BOOLEAN_SUBTRACTION);
    }
}

// Curved walls meeting in traced curves, at tolerance 1e-5: the cylinder of
// radius 0.5 about z (z in [-1, 1]) less the cylinder of radius 0.3 about x
// (x in [-1.5, 1.5]), and the ball of radius 1 at the origin less the ball of
// radius 0.6 at (0.7, 0.3, 0.2). The intersection curves are traced well
// within the tolerance, so this is where their cost shows.
void RunCurvedPair(benchmark::State& state, int balls)
{
    GkContext ctx(1000, 200, 200, 200);
    GkAxis2Placement turn; // z onto x
    turn.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = balls ? gktest::Ball(ctx, GkVector3d(0, 0, 0), 1.0)
                          : gktest::cylinder(ctx, GkVector3d(0, 0, -1), 0.5, 2.0);
        GkBrep* b = balls ? gktest::Ball(ctx, GkVector3d(0.7, 0.3, 0.2), 0.6)
                          : gktest::cylinder(ctx, GkVector3d(0, 0, -1.5), 0.3, 3.0);
        if (!balls)
            b->Transform(turn, nullptr);
        TimedBoolean(state, ctx, a, b, 1e-5, GK_BOOLEAN_SUBTRACTION);
    }
}

void BM_CrossedCylinders(benchmark::State& state) { RunCurvedPair(state, 0); }
void BM_OverlappingBalls(benchmark::State& state) { RunCurvedPair(state, 1); }

void BM_BoxMinusCylinder(benchmark::State& state) { RunBoxCylinder(state, GK_BOOLEAN_SUBTRACTION, -2.0, 4.0); }
void BM_BoxUnionCylinder(benchmark::State& state) { RunBoxCylinder(state, GK_BOOLEAN_UNION, 0.0, 2.0); }

void BM_StudBlockUnion(benchmark::State& state) { RunBoolean(state, GK_BOOLEAN_UNION); }
void BM_StudBlockSubtraction(benchmark::State& state) { RunBoolean(state, GK_BOOLEAN_SUBTRACTION); }

} // namespace

BENCHMARK(BM_BallMinusConcentricBall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxMinusCylinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossedCylinders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlappingBalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxUnionCylinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StudBlockUnion)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudBlockSubtraction)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMillisecond);
