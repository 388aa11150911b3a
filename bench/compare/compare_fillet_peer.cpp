// Single-edge rounding and chamfers, ours beside the peer kernel's
// (BRepFilletAPI_MakeFillet with constant and linear radius,
// BRepFilletAPI_MakeChamfer) on the same solids: the box of side 10 with one
// edge along z rounded or chamfered, the same edge of the box whose bicubic
// faces bow outward by 0.5 (4, 8 and 16 spans a side, the peer's faces made
// from our poles and knots), and the top rim of the hole of the cube of side
// 2 less a cylinder of radius 0.5. Ours runs the host's path, the modelling
// interface's rounding. The answers are checked first: valid closed solids,
// volume and area within 1e-6 relative of each other and of the closed form
// where there is one, the same face count; then only the operation is timed,
// both sides building fresh operands before each run since rounding rewrites
// them. Rows that disagree are shown and not timed.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"
#include "support/GkBulgedBox.h"
#include "support/GkSolidFixtures.h"

#include "PairedTiming.h"
#include "PeerSolids.h"
#include "SolidAnswers.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1e-6;
constexpr double kMassAccuracy = 1e-9;
constexpr double kHole = 0.5;

enum Operand { BOX, BOX_WITH_HOLE, BULGED_BOX };
enum Operation { ROUND, ROUND_LINEAR, CHAMFER };

struct Row {
    const char* name;
    Operand operand;
    Operation operation;
    double r0, r1; // radius (at both ends, or start and end of a linear law) or chamfer distance
    double volume, area; // closed forms; 0 has none
    int spans;           // of the bulged box's faces
};

// The corner square less the quarter disc that rounding the hole's rim
// removes, turned about the axis (Pappus).
double HoleRimVolume(double r)
{
    double const R = kHole, square = r * r, disc = kPi * r * r / 4.0;
    double const x = (square * (R + r / 2) - disc * (R + r - 4 * r / (3 * kPi))) / (square - disc);
    return 8.0 - kPi * R * R * 2.0 - (square - disc) * 2 * kPi * x;
}

// The integral of r^2 along the edge of length 10 for r from 0.5 to 1.5.
constexpr double kLinearSquares = (1.5 * 1.5 * 1.5 - 0.5 * 0.5 * 0.5) / 0.3;

const Row kRows[] = {
    {"box edge r = 1", BOX, ROUND, 1.0, 1.0, 1000.0 - 10.0 * (1.0 - kPi / 4.0),
     580.0 + 5.0 * kPi - 2.0 * (1.0 - kPi / 4.0), 0},
    {"box edge r = 0.5 -> 1.5 linear", BOX, ROUND_LINEAR, 0.5, 1.5, 1000.0 - (1.0 - kPi / 4.0) * kLinearSquares, 0.0,
     0},
    {"box edge chamfered 1", BOX, CHAMFER, 1.0, 1.0, 995.0, 579.0 + 10.0 * std::sqrt(2.0), 0},
    {"hole rim r = 0.2", BOX_WITH_HOLE, ROUND, 0.2, 0.2, HoleRimVolume(0.2), 0.0, 0},
    // No closed form: against the peer only. (The peer's fillet strays from
    // the rolling ball towards the edge's ends, 1.3e-3 inside it a quarter
    // from the end, which the rounding test measures of ours.)
    {"bulged-box edge r = 1, 4 spans", BULGED_BOX, ROUND, 1.0, 1.0, 0.0, 0.0, 4},
    {"bulged-box edge r = 1, 8 spans", BULGED_BOX, ROUND, 1.0, 1.0, 0.0, 0.0, 8},
    {"bulged-box edge r = 1, 16 spans", BULGED_BOX, ROUND, 1.0, 1.0, 0.0, 0.0, 16},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

using solid_answers::Answer;

bool At(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The edge of the box along z at x = y = 10, or the hole's rim at z = 1.
bool OurPick(Operand operand, GkEdge* edge)
{
    GkVertex* const v = edge->GetStartVertex();
    GkVector3d const a = v->GetPoint(), b = edge->GetOtherVertex(v)->GetPoint();
    if (operand != BOX_WITH_HOLE)
        return At(a.x, 10) && At(a.y, 10) && At(b.x, 10) && At(b.y, 10);
    return edge->IsClosed() && At(a.z, 1.0) && At(a.x * a.x + a.y * a.y, kHole * kHole);
}

Answer OurMeasure(GkBrep* brep, long status) { return solid_answers::Ours(brep, status, kMassAccuracy); }

Answer Ours(const Row& row, double& ns, bool measure)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(row.operand == BOX          ? gktest::box(ctx, GkVector3d(5, 5, 5), 10.0)
                                 : row.operand == BULGED_BOX ? gktest::bulged_box(ctx, row.spans)
                                                             : gktest::box_minus_cylinder(ctx, kHole));
    if (!brep)
        return Answer();
    brep->SetTolerance(kTolerance);
    std::unique_ptr<CFilletSet> set(new CFilletSet);
    set->Active = 1;
    set->CrossSectionType = row.operation == CHAMFER ? 2 : 0;
    set->SolverType = row.operation == ROUND_LINEAR ? 2 : 0;
    set->Radii.Add(row.r0);
    if (row.operation == ROUND_LINEAR) {
        set->Radii.Add(row.r1);
        set->Parameters.Add(0.0);
        set->Parameters.Add(1.0);
    }
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!OurPick(row.operand, edges[i]))
            continue;
        CFilletTarget target;
        target.ObjectType = 1;
        target.EdgeIndex = (uint32_t)i;
        // The law starts at the end nearer the picked point.
        target.SelectionPoint = edges[i]->GetStartVertex()->GetPoint();
        target.StartLaw = 0.0;
        target.EndLaw = 1.0;
        set->Targets.Add(target);
    }
    GkTA<CFilletSet*> sets(ctx);
    sets.Add(set.get());
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    GkFilletErrorInfo errors;
    const double start = paired_timing::ThreadNow();
    long const status = facade.RoundBrepEdges(ctx, brep.get(), 1, 0, sets, 0, 1, 0, 0, 0, &errors);
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    if (measure)
        answer = OurMeasure(brep.get(), status);
    answer.status = status;
    answer.stage = errors.m_lStage;
    if (errors.m_aFailedEdges.GetSize() != 0 || errors.m_aFailedVertices.GetSize() != 0)
        answer.valid = false;
    return answer;
}

TopoDS_Shape PeerOperand(const Row& row)
{
    if (row.operand == BOX)
        return BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    if (row.operand == BULGED_BOX)
        return peer_solids::PeerBulgedBox(row.spans);
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2.0, 2.0, 2.0).Shape();
    TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -2), gp_Dir(0, 0, 1)), kHole, 4.0).Shape();
    return BRepAlgoAPI_Cut(box, cylinder).Shape();
}

bool PeerPick(Operand operand, TopoDS_Edge const& edge)
{
    BRepAdaptor_Curve curve(edge);
    gp_Pnt const a = curve.Value(curve.FirstParameter()), b = curve.Value(curve.LastParameter());
    gp_Pnt const m = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
    if (operand != BOX_WITH_HOLE)
        return At(a.X(), 10) && At(a.Y(), 10) && At(b.X(), 10) && At(b.Y(), 10);
    return curve.GetType() == GeomAbs_Circle && At(a.Z(), 1.0) && At(m.Z(), 1.0);
}

Answer Peer(const Row& row, double& ns, bool measure)
{
    TopoDS_Shape const operand = PeerOperand(row);
    TopoDS_Shape shape;
    bool done = false;
    const double start = paired_timing::ThreadNow();
    try {
        if (row.operation == CHAMFER) {
            BRepFilletAPI_MakeChamfer chamfer(operand);
            for (TopExp_Explorer e(operand, TopAbs_EDGE); e.More(); e.Next())
                if (PeerPick(row.operand, TopoDS::Edge(e.Current())))
                    chamfer.Add(row.r0, TopoDS::Edge(e.Current()));
            chamfer.Build();
            done = chamfer.IsDone();
            if (done)
                shape = chamfer.Shape();
        } else {
            BRepFilletAPI_MakeFillet fillet(operand);
            for (TopExp_Explorer e(operand, TopAbs_EDGE); e.More(); e.Next())
                if (PeerPick(row.operand, TopoDS::Edge(e.Current())))
                    fillet.Add(row.r0, row.r1, TopoDS::Edge(e.Current()));
            fillet.Build();
            done = fillet.IsDone();
            if (done)
                shape = fillet.Shape();
        }
    } catch (...) {
        done = false;
    }
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    answer.status = done ? 1000 : 1001;
    if (done && measure)
        solid_answers::MeasurePeer(shape, kMassAccuracy, answer);
    return answer;
}

constexpr int kBurst = 5;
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    std::printf("| row | status ours / peer | stage | valid | faces | volume ours | volume peer | closed form | "
                "area ours | area peer | closed form | agree |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool agreeing[kRowCount];
    for (int r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        double ns;
        Answer const ours = Ours(row, ns, true), peer = Peer(row, ns, true);
        bool agree = ours.status == 1000 && peer.status == 1000 && ours.valid && peer.valid &&
                     ours.faces == peer.faces && Near(ours.volume, peer.volume) && Near(ours.area, peer.area);
        if (row.volume > 0.0)
            agree = agree && Near(ours.volume, row.volume);
        if (row.area > 0.0)
            agree = agree && Near(ours.area, row.area);
        agreeing[r] = agree;
        std::printf("| %s | %ld / %ld | %ld | %d / %d | %lu / %lu | %.9g | %.9g | %.9g | %.9g | %.9g | %.9g | %s |\n",
                    row.name, ours.status, peer.status, ours.stage, ours.valid ? 1 : 0, peer.valid ? 1 : 0,
                    ours.faces, peer.faces, ours.volume, peer.volume, row.volume, ours.area, peer.area, row.area,
                    agree ? "yes" : "no");
        std::fflush(stdout);
    }
    std::printf("\nTime per operation, ours over the peer's (median of %d paired rounds of %d), rows that agree:\n\n"
                "| row | ratio | ours ms | peer ms |\n|---|---|---|---|\n",
                kRounds, kBurst);
    for (int r = 0; r < kRowCount; ++r) {
        if (!agreeing[r])
            continue;
        paired_timing::Paired const t =
            paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
        std::printf("| %s | %.2f | %.2f | %.2f |\n", kRows[r].name, t.ratio, t.ours / 1e6, t.peer / 1e6);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
