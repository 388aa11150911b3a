// Trimmed-surface face building along the conversion's road: trimming
// surface, cleaned loops, assembler, checked one-face B-rep. Faces from
// B-spline patches with 4-curve UV loops and with model-space loops, at 100,
// 1000 and 10000 faces ("per_face" should stay flat), and a plate with 1, 10
// and 100 square holes ("per_loop" should stay flat: ordering and checks are
// not quadratic in the loops).

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "QxKalyxTrim.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Quiet : public QxNullLogger {};

GkBSplineCurve* Line(GkContext const& ctx, unsigned long dim, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, dim, a, b, c, 0);
    return c;
}

// A square of side s at (x, y) as four curves, clockwise when asked.
std::vector<GkBSplineCurve*> Square(GkContext const& ctx, unsigned long dim, double x, double y, double s, bool cw)
{
    GkVector3d p[4] = {GkVector3d(x, y, 0), GkVector3d(x + s, y, 0), GkVector3d(x + s, y + s, 0),
                       GkVector3d(x, y + s, 0)};
    std::vector<GkBSplineCurve*> out;
    // The clockwise square starts at the same corner and walks backwards: p0 to p3, p3 to p2, p2
    // to p1, p1 to p0. Either way each curve starts where the last one ended.
    for (int i = 0; i < 4; ++i)
        out.push_back(cw ? Line(ctx, dim, p[(4 - i) % 4], p[3 - i]) : Line(ctx, dim, p[i], p[(i + 1) % 4]));
    return out;
}

// The two overloads give MakeFace one call for both loop types; a UV loop has no use for the inner
// flag.
long CleanUp(QxKalyxTrimLoop2d* loop, bool)
{
    return loop->CleanUp();
}

long CleanUp(QxKalyxTrimLoop3d* loop, bool inner)
{
    return loop->CleanUp(inner);
}

// Builds, checks and throws away one face, returning 1000 or the status of the first step that
// failed. The first entry of curves must be the outer boundary, as the later ones are cleaned up
// as inner loops.
template <class Loop>
long MakeFace(GkContext const& ctx, GkSurface* surface, std::vector<std::vector<GkBSplineCurve*>> const& curves)
{
    // Declared ahead of the context that is given it, so it is destroyed after it.
    Quiet logger;
    QxKalyxContext context(ctx, logger, 1e-6, 1e-9);
    QxKalyxSurface* trimming = new QxKalyxSurface(context);
    long status = trimming->SetupSurface(surface);
    QxKalyxGkFaceAssembler assembler(context);
    // At this point the assembler does not have the trimming surface yet, so it is deleted here;
    // after SetSurface this function no longer deletes it.
    if (status != 1000) {
        delete trimming;
        return status;
    }
    assembler.SetSurface(trimming);
    QxStdVector<Loop*> loops;
    for (auto const& loop : curves) {
        QxStdVector<GkBSplineCurve*> given;
        for (GkBSplineCurve* c : loop)
            given.push_back(c);
        QxFOIsOkay(given);
        Loop* made = new Loop(context, trimming);
        made->SetupTrimLoop(given);
        loops.push_back(made);
        QxFOIsOkay(loops);
    }
    // Stops at the first failure, so that status keeps its cause and the steps below are skipped.
    for (std::uint32_t i = 0; i < loops.size() && status == 1000; ++i)
        status = CleanUp(loops[i], i > 0);
    if (status == 1000)
        status = assembler.SetLoops(loops, true, true);
    if (status == 1000)
        status = assembler.MakeFace();
    if (status == 1000)
        status = assembler.CheckFace();
    // Reached on failure as well as success. The B-rep and then the loops go while the assembler
    // still exists, and their deletion is part of the measured time.
    delete assembler.ReleaseBrep();
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        delete loops[i];
    return status;
}

GkSurface* Patch(GkContext const& ctx, double z)
{
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, z), GkVector3d(4, 0, z), GkVector3d(0, 3, z),
                                            GkVector3d(4, 3, z), s);
    return s;
}

void BM_UVLoopFaces(benchmark::State& state)
{
    long const n = state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    // The patch and its curves are made anew for every face, so their construction is timed too.
    for (auto _ : state)
        for (long i = 0; i < n; ++i)
            if (MakeFace<QxKalyxTrimLoop2d>(ctx, Patch(ctx, 0.0), {Square(ctx, 2, 0.2, 0.2, 0.6, false)}) != 1000)
                state.SkipWithError("a face failed");
    // The rate is n times the iterations over the time, and kInvert turns it into seconds per
    // face: 1000 faces in 0.05 s give 20000 per second, shown as 5e-5 s.
    state.counters["per_face"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_ModelLoopFaces(benchmark::State& state)
{
    long const n = state.range(0);
    GkContext ctx(1000, 200, 200, 200);
    for (auto _ : state)
        for (long i = 0; i < n; ++i)
            if (MakeFace<QxKalyxTrimLoop3d>(ctx, Patch(ctx, 0.0), {Square(ctx, 3, 0.5, 0.5, 2.0, false)}) != 1000)
                state.SkipWithError("a face failed");
    state.counters["per_face"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_PlateWithHoles(benchmark::State& state)
{
    long const holes = state.range(0);
    // Unit cells per row: 10 holes fill rows of 4, 4 and 2. Counts other than 1 and 10 get 10 per
    // row, which holds up to 100 holes before they leave the outer square.
    long const side = holes == 1 ? 1 : (holes == 10 ? 4 : 10);
    GkContext ctx(1000, 200, 200, 200);
    for (auto _ : state) {
        std::vector<std::vector<GkBSplineCurve*>> loops = {Square(ctx, 2, 0.0, 0.0, double(side), false)};
        // Each hole sits in the middle of its own cell, 0.25 from the cell's sides, so neighbours
        // stay 0.5 apart. With side 4, hole 5 starts at (1.25, 1.25). Holes run clockwise, against
        // the outer loop.
        for (long k = 0; k < holes; ++k)
            loops.push_back(Square(ctx, 2, double(k % side) + 0.25, double(k / side) + 0.25, 0.5, true));
        // The extent of -1 to 11 leaves a margin of 1 round the largest plate, whose side is 10.
        GkSurface* plate = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                             GkVector2d(1, 1), GkExtent2d(GkVector2d(-1, -1), GkVector2d(11, 11)));
        if (MakeFace<QxKalyxTrimLoop2d>(ctx, plate, loops) != 1000)
            state.SkipWithError("the plate failed");
    }
    // The outer boundary counts as a loop too, hence holes + 1.
    state.counters["per_loop"] = benchmark::Counter(double(holes + 1), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}

} // namespace

// One iteration is enough here, as the argument already repeats the work inside it; the plate
// benchmark leaves the count to the library.
BENCHMARK(BM_UVLoopFaces)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ModelLoopFaces)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlateWithHoles)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
