// Box minus cylinder and box union cylinder, ours beside the peer kernel's
// boolean operations, on the same solids: the cube of side 2 centred at the
// origin and the cylinder of radius 0.5 about the z axis, through the cube
// (a hole) or standing in it and out of its top (a boss); and the ball of
// radius 1 at the origin less the concentric ball of radius 0.5, where no
// surfaces meet and one shell is classified against the other. Only the boolean
// is timed; both sides build their operands anew before each run, since a
// boolean consumes or rewrites them. The answers are checked first: both
// sides must give the same number of faces.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSolidFixtures.h"

#include "PairedTiming.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Row {
    const char* name;
    GkBooleanOperationType op;
    double z0, h; // the cylinder's extent along z
    int balls;    // the concentric balls instead of box and cylinder
};

const Row kRows[] = {
    {"box minus cylinder (through hole)", GK_BOOLEAN_SUBTRACTION, -2.0, 4.0, 0},
    {"box union cylinder (boss)", GK_BOOLEAN_UNION, 0.0, 2.0, 0},
    {"ball minus concentric ball", GK_BOOLEAN_SUBTRACTION, 0.0, 0.0, 1},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
constexpr double kRadius = 0.5;

// Our boolean of row r; the number of faces of the result (0 on failure) and
// the time of the boolean alone in ns.
unsigned long Ours(const Row& row, double& ns)
{
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* a = row.balls ? gktest::Ball(ctx, GkVector3d(0, 0, 0), 1.0) : gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = row.balls ? gktest::Ball(ctx, GkVector3d(0, 0, 0), 0.5)
                          : gktest::cylinder(ctx, GkVector3d(0, 0, row.z0), kRadius, row.h);
    if (a == nullptr || b == nullptr) {
        delete a;
        delete b;
        return 0;
    }
    GkBrep* result = nullptr;
    const double start = paired_timing::ThreadNow();
    long status;
    {
        GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
        status = engine.ManifoldBoolean(row.op, result);
    }
    ns = paired_timing::ThreadNow() - start;
    unsigned long faces = 0;
    if (status == 1000 && result != nullptr) {
        GkTA<GkFace*> list(ctx);
        result->GetFaces(list);
        faces = list.GetSize();
    } else {
        delete b; // a refused boolean leaves B with the caller
    }
    delete a;
    return faces;
}

unsigned long Peer(const Row& row, double& ns)
{
    TopoDS_Shape const box = row.balls ? BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 1.0).Shape()
                                       : BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2, 2, 2).Shape();
    TopoDS_Shape const cyl =
        row.balls ? BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 0.5).Shape()
                  : BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, row.z0), gp_Dir(0, 0, 1)), kRadius, row.h).Shape();
    const double start = paired_timing::ThreadNow();
    TopoDS_Shape result;
    bool done;
    if (row.op == GK_BOOLEAN_SUBTRACTION) {
        BRepAlgoAPI_Cut cut(box, cyl);
        done = cut.IsDone();
        result = cut.Shape();
    } else {
        BRepAlgoAPI_Fuse fuse(box, cyl);
        done = fuse.IsDone();
        result = fuse.Shape();
    }
    ns = paired_timing::ThreadNow() - start;
    if (!done)
        return 0;
    unsigned long faces = 0;
    for (TopExp_Explorer e(result, TopAbs_FACE); e.More(); e.Next())
        ++faces;
    return faces;
}

constexpr int kBurst = 8;
constexpr int kRounds = 21;

double Burst(int r, bool peer)
{
    double total = 0;
    for (int k = 0; k < kBurst; ++k) {
        double ns = 0;
        unsigned long const faces = peer ? Peer(kRows[r], ns) : Ours(kRows[r], ns);
        benchmark::DoNotOptimize(faces);
        total += ns;
    }
    return total / kBurst;
}

void BM_Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Burst((int)state.range(0), false));
}
void BM_Peer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Burst((int)state.range(0), true));
}
BENCHMARK(BM_Ours)->DenseRange(0, kRowCount - 1);
BENCHMARK(BM_Peer)->DenseRange(0, kRowCount - 1);

} // namespace

// Without arguments: the face counts of both sides and the paired ratio
// table. With Google Benchmark flags, the registered loops run afterwards.
int main(int argc, char** argv)
{
    bool const gbench = argc > 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    bool agree = true;
    std::printf("Faces of the result, ours / the peer's:\n");
    for (const Row& row : kRows) {
        double ns;
        unsigned long const ours = Ours(row, ns), peer = Peer(row, ns);
        std::printf("  %-36s %lu / %lu\n", row.name, ours, peer);
        agree = agree && ours != 0 && ours == peer;
    }
    if (!agree) {
        std::printf("The answers do not agree; no timing.\n");
        return 1;
    }
    if (gbench) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    std::printf("\nTime per boolean, ours over the peer's (median of %d paired rounds of %d):\n\n"
                "| row | ratio | ours us | peer us |\n|---|---|---|---|\n",
                kRounds, kBurst);
    for (int r = 0; r < kRowCount; ++r) {
        paired_timing::Paired const t =
            paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
        std::printf("| %s | %.2f | %.1f | %.1f |\n", kRows[r].name, t.ratio, t.ours / 1000, t.peer / 1000);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
