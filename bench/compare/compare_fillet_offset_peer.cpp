// Edge rounding, chamfers, offsets and shells, ours beside the peer kernel's
// (BRepFilletAPI_MakeFillet, BRepFilletAPI_MakeChamfer,
// BRepOffsetAPI_MakeOffsetShape with arcs, BRepOffsetAPI_MakeThickSolid) on
// the same solids: the unit cube, the cube of side 2 less a cylinder of
// radius 0.5 (its 14 sharp edges) and the stud block. Ours runs the host's
// path: the modelling interface's rounding and the offset executive's entry
// points. The answers are checked first: valid closed solids, volume and area
// within 1e-6 relative of each other (and of the closed form where there is
// one), the same face count; then only the operation is timed, both sides
// building fresh operands before each run since every operation consumes or
// rewrites them.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkExtent3d.h"
#include "GkOffsetExecutive.h"
#include "support/GkSolidFixtures.h"

#include "PairedTiming.h"
#include "SolidAnswers.h"
#include "PeerSolids.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;
// Both sides get this tolerance: it is set on our operand and passed to our offset and shell
// calls, and to the peer's two join calls, so neither works to a looser bound.
constexpr double kTolerance = 1e-6;
// Handed to the measuring of both sides, and far finer than the 1e-6 the answers are compared at,
// so integration error does not decide whether a row agrees.
constexpr double kMassAccuracy = 1e-9;

// STUDS is the fall-through case in both operand builders, as SHELL is in both operation chains,
// so a new value needs its own branch in each.
enum Operand { CUBE, BOX_MINUS_CYLINDER, STUDS };
enum Operation { ROUND, CHAMFER, OFFSET, SHELL };

struct Row {
    const char* name;
    Operand operand;
    Operation operation;
    double value;  // radius, chamfer distance or offset distance
    double volume; // the closed form, or 0 where there is none
};

// The closed forms add up simple pieces. Rounding at 0.1 leaves a core of 0.8^3 = 0.512, six slabs
// of 0.8 x 0.8 x 0.1 = 0.384 in all, twelve quarter cylinders 0.8 long (0.024 pi) and eight sphere
// octants (0.004 pi / 3). The offset by 0.5 gives 1 + 6 x 0.5 = 4, then 0.75 pi and pi / 6
// likewise. The shell is 1 - 0.8 x 0.8 x 0.9 = 0.424, since the open top takes no wall.
const Row kRows[] = {
    {"cube edges r = 0.1", CUBE, ROUND, 0.1, 0.512 + 0.384 + 0.024 * kPi + 0.004 * kPi / 3.0},
    {"box minus cylinder, sharp edges r = 0.1", BOX_MINUS_CYLINDER, ROUND, 0.1, 0.0},
    {"cube edges chamfered 0.1", CUBE, CHAMFER, 0.1, 0.0},
    {"cube offset +0.5", CUBE, OFFSET, 0.5, 4.0 + 0.75 * kPi + kPi / 6.0},
    {"cube offset -0.25", CUBE, OFFSET, -0.25, 0.125},
    {"cube shell -0.1 open on top", CUBE, SHELL, -0.1, 0.424},
    {"stud block 8 offset +0.05", STUDS, OFFSET, 0.05, 0.0},
    {"stud block 8 shell -0.05 open on top", STUDS, SHELL, -0.05, 0.0},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
constexpr int kStuds = 8;

using solid_answers::Answer;

// The caller owns the returned B-rep and must delete it before the context goes. A null from the
// fixture is passed on. Each solid has the same dimensions as its counterpart in PeerOperand, on
// which the volume, area and face comparisons rest.
GkBrep* OurOperand(GkContext const& ctx, Operand operand)
{
    GkBrep* brep = nullptr;
    if (operand == CUBE)
        brep = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    else if (operand == BOX_MINUS_CYLINDER)
        brep = gktest::box_minus_cylinder(ctx, 0.5);
    else
        brep = gktest::stud_block(ctx, kStuds);
    if (brep)
        brep->SetTolerance(kTolerance);
    return brep;
}

// The faces whose outward normal is +z at the top of the B-rep's box: the
// faces a shell leaves open.
void OurTopFaces(GkBrep* brep, GkTA<GkFace*>& top)
{
    GkExtent3d box;
    brep->CalculateBoundingBox(box, 0);
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d b;
        faces[i]->CalculateBoundingBox(b);
        // Both ends of the face's z range must lie at the top of the box. A side wall reaches the
        // top with its maximum only and is left out; on the stud block the stud tops pass and the
        // slab's upper face, lower down, does not.
        if (std::fabs(b.GetMin().z - box.GetMax().z) < 1e-9 && std::fabs(b.GetMax().z - box.GetMax().z) < 1e-9)
            top.Add(faces[i]);
    }
}

// The sharp edges of the operand: every edge whose faces are not tangent.
void OurSharpEdges(GkBrep* brep, GkTA<unsigned long>& indices)
{
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    // The threshold is 2 degrees in radians. What is kept is the position in the GetEdges list,
    // which later becomes the fillet target's EdgeIndex, so the B-rep must not change between this
    // call and the rounding.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * kPi / 180.0))
            indices.Add(i);
}

Answer OurMeasure(GkBrep* brep, long status) { return solid_answers::Ours(brep, status, kMassAccuracy); }

// Runs one row on a fresh operand. ns receives the time of the operation alone, and stays unset if
// the operand could not be built; the default Answer is returned then. With measure false only the
// status is filled in.
Answer Ours(const Row& row, double& ns, bool measure)
{
    // Declared first so that it outlives the B-reps, arrays and fillet set made with it below.
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* brep = OurOperand(ctx, row.operand);
    if (!brep)
        return Answer();
    GkBrep* result = nullptr;
    long status = 1000;
    if (row.operation == ROUND || row.operation == CHAMFER) {
        GkTA<unsigned long> sharp(ctx);
        OurSharpEdges(brep, sharp);
        // The unique_ptr keeps ownership and the array below receives only the raw pointer, so the
        // set has to live until RoundBrepEdges returns.
        std::unique_ptr<CFilletSet> set(new CFilletSet);
        set->Active = 1;
        set->CrossSectionType = row.operation == CHAMFER ? 2 : 0;
        set->SolverType = 0;
        // One value serves every target: the radius when rounding, the setback distance when
        // chamfering.
        set->Radii.Add(row.value);
        for (unsigned long i = 0; i < sharp.GetSize(); ++i) {
            CFilletTarget target;
            target.ObjectType = 1;
            target.EdgeIndex = (uint32_t)sharp[i];
            set->Targets.Add(target);
        }
        GkTA<CFilletSet*> sets(ctx);
        sets.Add(set.get());
        GkInterfaceCallbacks hooks(&ctx);
        GkInterface facade(hooks);
        GkFilletErrorInfo errors;
        const double start = paired_timing::ThreadNow();
        status = facade.RoundBrepEdges(ctx, brep, 1, 0, sets, 0, 1, 0, 0, 0, &errors);
        ns = paired_timing::ThreadNow() - start;
        // Rounding works in place, so the operand is also the result. Clearing brep leaves one
        // owner and the cleanup below deletes it once.
        result = brep;
        brep = nullptr;
    } else if (row.operation == OFFSET) {
        const double start = paired_timing::ThreadNow();
        status = GkOffsetExecutive::OffsetBrep(ctx, brep, row.value, 0, 1, kTolerance, result);
        ns = paired_timing::ThreadNow() - start;
        // After any other status the operand still belongs to this function and is deleted at the
        // end.
        if (status == 1000)
            brep = nullptr; // consumed
    } else {
        // The shell call leaves brep set, so operand and result are both released below.
        GkTA<GkFace*> open(ctx);
        OurTopFaces(brep, open);
        const double start = paired_timing::ThreadNow();
        status = GkOffsetExecutive::ShellBrep(ctx, brep, row.value, 0, 1, 0, 0, open, kTolerance, result);
        ns = paired_timing::ThreadNow() - start;
    }
    Answer answer;
    // Measuring must come before the deletes and after the clock has been read.
    if (measure)
        answer = OurMeasure(result, status);
    else
        answer.status = status;
    // Guards against a double delete should an operation hand back its own operand; a null on
    // either side is harmless.
    if (result != brep)
        delete result;
    delete brep;
    return answer;
}

TopoDS_Shape PeerOperand(Operand operand)
{
    if (operand == CUBE)
        return BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    if (operand == BOX_MINUS_CYLINDER) {
        TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2.0, 2.0, 2.0).Shape();
        // The cylinder runs from z = -2 to z = 2, past the box's faces at -1 and 1, so its caps
        // never coincide with a box face in the cut.
        TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -2), gp_Dir(0, 0, 1)), 0.5, 4.0).Shape();
        return BRepAlgoAPI_Cut(box, cylinder).Shape();
    }
    return peer_solids::PeerStudBlock(kStuds);
}

Answer Peer(const Row& row, double& ns, bool measure)
{
    TopoDS_Shape const operand = PeerOperand(row.operand);
    TopoDS_Shape shape;
    bool done = false;
    const double start = paired_timing::ThreadNow();
    // The peer can report failure by throwing. Any exception becomes a failed status, so the row
    // is printed as disagreeing and the run goes on.
    try {
        if (row.operation == ROUND) {
            BRepFilletAPI_MakeFillet fillet(operand);
            for (TopExp_Explorer e(operand, TopAbs_EDGE); e.More(); e.Next()) {
                TopoDS_Edge const& edge = TopoDS::Edge(e.Current());
                // The hole's wall closes on itself along a seam edge, which has the same face on
                // both sides and is no sharp edge. Skipping it leaves the 12 box edges and 2 rims
                // that our side also rounds.
                bool seam = false;
                for (TopExp_Explorer f(operand, TopAbs_FACE); f.More() && !seam; f.Next())
                    seam = BRep_Tool::IsClosed(edge, TopoDS::Face(f.Current()));
                if (!seam)
                    fillet.Add(row.value, edge);
            }
            fillet.Build();
            done = fillet.IsDone();
            if (done)
                shape = fillet.Shape();
        } else if (row.operation == CHAMFER) {
            // No seam test here: the only chamfer row uses the cube, whose edges are all sharp.
            BRepFilletAPI_MakeChamfer chamfer(operand);
            for (TopExp_Explorer e(operand, TopAbs_EDGE); e.More(); e.Next())
                chamfer.Add(row.value, TopoDS::Edge(e.Current()));
            chamfer.Build();
            done = chamfer.IsDone();
            if (done)
                shape = chamfer.Shape();
        } else if (row.operation == OFFSET) {
            BRepOffsetAPI_MakeOffsetShape offset;
            // Arc joins fill the gaps at convex edges and corners with cylinder and sphere pieces,
            // which is the shape the closed form for +0.5 assumes.
            offset.PerformByJoin(operand, row.value, kTolerance, BRepOffset_Skin, Standard_False, Standard_False,
                                 GeomAbs_Arc);
            done = offset.IsDone();
            if (done)
                shape = offset.Shape();
        } else {
            TopTools_ListOfShape open;
            // Two passes: the first finds the highest face centroid, the second collects every
            // face within 1e-9 of it. On the cube the side walls sit at 0.5 and the top at 1, so
            // only the top is opened.
            double top = -1e300;
            for (TopExp_Explorer f(operand, TopAbs_FACE); f.More(); f.Next()) {
                GProp_GProps p;
                BRepGProp::SurfaceProperties(f.Current(), p);
                top = std::fmax(top, p.CentreOfMass().Z());
            }
            for (TopExp_Explorer f(operand, TopAbs_FACE); f.More(); f.Next()) {
                GProp_GProps p;
                BRepGProp::SurfaceProperties(f.Current(), p);
                if (std::fabs(p.CentreOfMass().Z() - top) < 1e-9)
                    open.Append(f.Current());
            }
            BRepOffsetAPI_MakeThickSolid thick;
            thick.MakeThickSolidByJoin(operand, open, row.value, kTolerance);
            done = thick.IsDone();
            if (done)
                shape = thick.Shape();
        }
    } catch (...) {
        done = false;
    }
    // Read outside the try block, so ns is set even when the peer threw.
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    // Uses our kernel's success code, 1000, so main can test both sides alike.
    answer.status = done ? 1000 : 1001;
    if (done && measure)
        solid_answers::MeasurePeer(shape, kMassAccuracy, answer);
    return answer;
}

constexpr int kBurst = 3;
// An odd number of rounds makes the median one of the measured rounds.
constexpr int kRounds = 11;

double Burst(int r, bool peer)
{
    return solid_answers::Burst(kBurst, [r, peer](double& ns) {
        return peer ? Peer(kRows[r], ns, false) : Ours(kRows[r], ns, false);
    });
}

using solid_answers::Near;

} // namespace

int main(int argc, char** argv)
{
    // The benchmark library only handles the command line here; the timings come from
    // paired_timing.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    std::printf("| row | status ours / peer | valid | faces | volume ours | volume peer | closed form | area ours | "
                "area peer | agree |\n|---|---|---|---|---|---|---|---|---|---|\n");
    // Filled by the checking pass and read by the timing pass, so a row with differing answers
    // never gets a ratio.
    bool agreeing[kRowCount];
    for (int r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        // The times from the checking pass are discarded.
        double ns;
        Answer const ours = Ours(row, ns, true), peer = Peer(row, ns, true);
        bool agree = ours.status == 1000 && peer.status == 1000 && ours.valid && peer.valid &&
                     ours.faces == peer.faces && Near(ours.volume, peer.volume) && Near(ours.area, peer.area);
        // Only our volume is held to the closed form; the peer's is already tied to ours by the
        // test above.
        if (row.volume > 0.0)
            agree = agree && Near(ours.volume, row.volume);
        agreeing[r] = agree;
        std::printf("| %s | %ld / %ld | %d / %d | %lu / %lu | %.9g | %.9g | %.9g | %.9g | %.9g | %s |\n", row.name,
                    ours.status, peer.status, ours.valid ? 1 : 0, peer.valid ? 1 : 0, ours.faces, peer.faces,
                    ours.volume, peer.volume, row.volume, ours.area, peer.area, agree ? "yes" : "no");
        // Flushed per row so that finished rows show while a slow one runs.
        std::fflush(stdout);
    }
    std::printf("\nTime per operation, ours over the peer's (median of %d paired rounds of %d), rows that agree:\n\n"
                "| row | ratio | ours ms | peer ms |\n|---|---|---|---|\n",
                kRounds, kBurst);
    for (int r = 0; r < kRowCount; ++r) {
        if (!agreeing[r])
            continue;
        // The flag passed to the callback picks the side, true for the peer. Times come back in
        // nanoseconds and are divided by 1e6 to print milliseconds.
        paired_timing::Paired const t =
            paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
        std::printf("| %s | %.2f | %.2f | %.2f |\n", kRows[r].name, t.ratio, t.ours / 1e6, t.peer / 1e6);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
