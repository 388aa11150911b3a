// The host's whole operations through the modelling interface, beside the
// peer kernel's own makers on the same solids: booleans (BrepsBoolean against
// BRepAlgoAPI_Cut and BRepAlgoAPI_Fuse) of the box [0, 2]^3 and a cylinder of
// radius 0.5 through (1, 1), and of the stud blocks of bench_boolean; rounding
// (AddEdgeUnique and PostProcess against BRepFilletAPI_MakeFillet and
// BRepFilletAPI_MakeChamfer); shells and offsets (OffsetOrShellBrep against
// BRepOffsetAPI_MakeThickSolid and BRepOffsetAPI_MakeOffsetShape, our
// extension switch as the peer's join: off is arcs, on is intersection); and
// meshing (MeshBrep against BRepMesh_IncrementalMesh) at a chord height of
// 1e-3 of the solid's size and 15 degrees.
//
// The answers are checked first: valid closed solids, volume and area within
// 1e-6 relative of each other (and of the closed form where there is one),
// the same face count; meshes within their chord height of the exact surface
// (at the triangles' side midpoints and centres). Only rows that agree are
// timed, in paired rounds on the thread's CPU clock (PairedTiming.h), and
// only the operation itself: both sides build fresh operands before each run
// since every operation but meshing consumes or rewrites them. Run it pinned
// to one core, e.g. taskset -c 3 compare_interface_peer.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkMerge.h"
#include "GkPolygonOutputCallback.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSolidFixtures.h"

#include "PairedTiming.h"
#include "PeerSolids.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Set on each operand of ours by Tolerant, and handed to the bare engine and to the offsets and
// shells of both sides, so that the two kernels offset under the same tolerance.
constexpr double kTolerance = 1e-6;
// Three orders tighter than the 1e-6 of Near, so that the error of integrating volume and area
// does not decide whether a row agrees.
constexpr double kMassAccuracy = 1e-9;
constexpr double kMeshAngle = 15.0; // degrees

enum Kind { BOOLEAN, ROUND, CHAMFER, SHELL, OFFSET, MESH };
// TORUS has to stay last: the caches of the meshing solids are arrays of TORUS + 1 entries indexed
// by this enum.
enum Operand { BOX, HOLE, STUDS, ROUNDED_BOX, TORUS };

// One line of the tables. Which fields count depends on kind: op is read for booleans and offsets,
// k for stud blocks, value for everything but booleans.
struct Row {
    const char* name;
    Kind kind;
    Operand operand;
    // For booleans the number goes unchanged into CBooleanData::Operation and, by a cast, into
    // GkBooleanOperationType, so it must be the engine's own value. The peer's side takes 2 as a
    // cut and anything else as a fuse.
    unsigned op;   // booleans: 0 union, 2 subtraction; offsets: the extension switch
    int k;         // studs a side
    // The sign matters for shells: -0.2 hollows the box inwards. For meshes it is an absolute
    // length, and also the unit in which the deviation is reported.
    double value;  // radius, chamfer distance, offset distance or chord height
    // A zero switches off the comparison with the closed form in main; the two sides are then held
    // only against each other.
    double volume; // the closed form, or 0 where there is none
    int burst;     // runs per timed burst
};

// The rounded box [0, 2]^3 of radius r: its core, six slabs, twelve quarter
// cylinders and eight ball octants.
constexpr double RoundedBox(double r)
{
    // For r = 0.2 the core is 1.6^3 = 4.096, the slabs 6 * 2.56 * 0.2 = 3.072, the twelve quarter
    // cylinders make three whole ones of length 1.6 (0.6032) and the eight octants one ball
    // (0.0335): 7.8047 in all.
    return (2 - 2 * r) * (2 - 2 * r) * (2 - 2 * r) + 6 * (2 - 2 * r) * (2 - 2 * r) * r +
           3 * kPi * r * r * (2 - 2 * r) + 4.0 / 3.0 * kPi * r * r * r;
}
// The box [0, 2]^3 offset outwards by d with rounded edges and corners.
constexpr double OffsetBox(double d) { return 8 + 24 * d + 6 * kPi * d * d + 4.0 / 3.0 * kPi * d * d * d; }

// Where the closed forms come from: the union's cylinder spans z = 1 to 3, so half of it stands
// out of the box and adds pi * 0.25 * 1. The chamfer removes a prism of 0.5 * 0.2 * 0.2 * 2 =
// 0.04. The open shell loses 1.6 * 1.6 * 1.8 = 4.608 of 8. Offsetting the bored box by 0.2 narrows
// the bore from radius 0.5 to 0.3, and pi * 0.09 * 2.4 = 0.216 pi.
const Row kRows[] = {
    {"BrepsBoolean box - cylinder", BOOLEAN, BOX, 2, 0, 0.0, 8 - kPi / 2, 8},
    {"BrepsBoolean box + cylinder", BOOLEAN, BOX, 0, 0, 0.0, 8 + kPi / 4, 8},
    {"BrepsBoolean studs 4 + studs 4", BOOLEAN, STUDS, 0, 4, 0.0, 0.0, 2},
    {"BrepsBoolean studs 4 - studs 4", BOOLEAN, STUDS, 2, 4, 0.0, 0.0, 2},
    {"BrepsBoolean studs 8 + studs 8", BOOLEAN, STUDS, 0, 8, 0.0, 0.0, 1},
    {"BrepsBoolean studs 8 - studs 8", BOOLEAN, STUDS, 2, 8, 0.0, 0.0, 1},
    {"BrepsBoolean studs 13 + studs 13", BOOLEAN, STUDS, 0, 13, 0.0, 0.0, 1},
    {"BrepsBoolean studs 13 - studs 13", BOOLEAN, STUDS, 2, 13, 0.0, 0.0, 1},
    {"round box, every edge r = 0.2", ROUND, BOX, 0, 0, 0.2, RoundedBox(0.2), 2},
    {"round box - cylinder, sharp edges r = 0.1", ROUND, HOLE, 0, 0, 0.1, 0.0, 2},
    {"chamfer 0.2, edge through (2, 0, 1)", CHAMFER, BOX, 0, 0, 0.2, 7.96, 4},
    {"shell box open on top, 0.2 inward", SHELL, BOX, 0, 0, -0.2, 3.392, 2},
    {"offset box +0.2, arcs", OFFSET, BOX, 0, 0, 0.2, OffsetBox(0.2), 2},
    {"offset box +0.2, extended", OFFSET, BOX, 1, 0, 0.2, 2.4 * 2.4 * 2.4, 2},
    {"offset box - cylinder +0.2, arcs", OFFSET, HOLE, 0, 0, 0.2, 0.0, 2},
    {"offset box - cylinder +0.2, extended", OFFSET, HOLE, 1, 0, 0.2, 2.4 * 2.4 * 2.4 - 0.216 * kPi, 2},
    {"MeshBrep box - cylinder", MESH, HOLE, 0, 0, 2e-3, 0.0, 4},
    {"MeshBrep rounded box r = 0.2", MESH, ROUNDED_BOX, 0, 0, 2e-3, 0.0, 2},
    {"MeshBrep bsplineTorus(20)", MESH, TORUS, 0, 0, 8e-3, 0.0, 1},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// What either side reports for a row. The defaults read as a refusal, since success is status 1000
// and valid starts false; a function can therefore return a fresh Answer when it has no solid to
// measure.
struct Answer {
    long status = 0;
    unsigned long faces = 0;     // faces, or triangles of a mesh
    double volume = 0.0;         // volume, or a mesh's deviation over its chord height
    double area = 0.0;
    bool valid = false;
};

// ---- the exact surfaces the meshes approximate ------------------------------------

double BoxDistance(double x, double y, double z, double half)
{
    // Signed distances from the three pairs of faces of a cube centred on (1, 1, 1): negative
    // between the two planes, positive beyond them.
    double const q[3] = {std::fabs(x - 1) - half, std::fabs(y - 1) - half, std::fabs(z - 1) - half};
    double const out = std::hypot(std::max(q[0], 0.0), std::hypot(std::max(q[1], 0.0), std::max(q[2], 0.0)));
    // Outside the cube the first term is the Euclidean distance and the second is 0; inside, the
    // first is 0 and the second is minus the distance to the nearest face. With half = 1, the
    // point (3, 1, 1) gives 1 and the centre gives -1.
    return out + std::min(std::max(q[0], std::max(q[1], q[2])), 0.0);
}

// The distance from the boundary of the mesh row's solid (a bound from below
// near the edges of the box less the cylinder, exact elsewhere).
double SurfaceDistance(Operand operand, const double* p)
{
    // A torus about the z axis with ring radius 3 and tube radius 1: (4, 0, 0) lies 1 from the
    // ring's circle and so at distance 0. PeerMeshed uses the same radii in its poles.
    if (operand == TORUS)
        return std::fabs(std::hypot(std::hypot(p[0], p[1]) - 3.0, p[2]) - 1.0);
    // The rounded box is the cube of half side 0.8 grown by 0.2 all round, so the two numbers must
    // follow the radius used in OurOperand and PeerOperand. At (2, 1, 1) the inner cube is 0.2
    // away and the result is 0.
    if (operand == ROUNDED_BOX)
        return std::fabs(BoxDistance(p[0], p[1], p[2], 0.8) - 0.2);
    // Taking the larger of two signed distances subtracts the cylinder from the box. At (1.5, 1,
    // 1), on the bore, the box gives -0.5 and the cylinder 0, so the result is 0. The cylinder may
    // be taken as endless because the bore runs right through.
    return std::fabs(std::max(BoxDistance(p[0], p[1], p[2], 1.0), 0.5 - std::hypot(p[0] - 1, p[1] - 1)));
}

// The largest distance at the triangle's side midpoints and centre.
double TriangleDeviation(Operand operand, const double* const q[3])
{
    double worst = 0.0;
    // Steps 0 to 2 take the midpoints of the sides, with the modulo closing the ring from corner 2
    // back to corner 0; step 3 takes the centroid.
    for (int a = 0; a < 4; ++a) {
        double m[3];
        for (int c = 0; c < 3; ++c)
            m[c] = a < 3 ? 0.5 * (q[a][c] + q[(a + 1) % 3][c]) : (q[0][c] + q[1][c] + q[2][c]) / 3.0;
        worst = std::max(worst, SurfaceDistance(operand, m));
    }
    return worst;
}

// ---- our side ---------------------------------------------------------------------

GkBrep* Tolerant(GkBrep* brep)
{
    // Null passes straight through, so a fixture call can be wrapped directly and the check for
    // failure left to whoever uses the result.
    if (brep)
        brep->SetTolerance(kTolerance);
    return brep;
}

// Our boolean of two fresh operands through the interface; the result, or
// null. Untimed unless ns is given.
GkBrep* OurBoolean(GkContext const& ctx, const Row& row, double* ns, long& status)
{
    GkBrep* target;
    GkBrep* tool;
    if (row.operand == STUDS) {
        target = Tolerant(gktest::StudBlock(ctx, GkVector3d(0, 0, 0), row.k));
        // The shift of 0.3 along all three axes keeps the planes of the two blocks apart: walls at
        // i + 0.25 and i + 0.75 meet ones at i + 0.55 and i + 1.05, and the levels 0, 1, 1.5 meet
        // 0.3, 1.3, 1.8. Translated gives the peer's block the same shift.
        tool = Tolerant(gktest::StudBlock(ctx, GkVector3d(0.3, 0.3, 0.3), row.k));
    } else {
        target = Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
        // The union's cylinder starts inside the box, while the one to subtract runs from z = -0.5
        // to 2.5 and overshoots both faces by 0.5, so its caps do not fall on the box's faces.
        // PeerCylinder must use the same numbers.
        tool = row.op == 0 ? Tolerant(gktest::cylinder(ctx, GkVector3d(1, 1, 1), 0.5, 2.0))
                           : Tolerant(gktest::cylinder(ctx, GkVector3d(1, 1, -0.5), 0.5, 3.0));
    }
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    CBooleanData request;
    request.Operation = row.op;
    GkBrep* result = nullptr;
    GkTA<GkBrep*> pieces(ctx);
    // The clock starts once the operands, the facade and the request exist, so the measured span
    // is the interface call alone.
    double const start = paired_timing::ThreadNow();
    status = facade.BrepsBoolean(ctx, target, tool, request, 0, 0, 0, result, pieces);
    if (ns)
        *ns = paired_timing::ThreadNow() - start;
    // The result can also be listed among the pieces; skipping it here keeps it from being freed
    // before it is returned.
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        if (pieces[i] != result)
            delete pieces[i];
    // Status 1000 is success. For anything else the caller gets null, with the reason left in
    // status; deleting is harmless if no result was set.
    if (status != 1000) {
        delete result;
        return nullptr;
    }
    return result;
}

// The same boolean by the engine alone, without the interface's indexing
// of the operands and marking of the result; its time in ns.
double OurEngineBoolean(const Row& row)
{
    // The operands repeat those of OurBoolean number for number; if they drift apart, the last
    // table no longer isolates the interface's share of the time.
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* a;
    GkBrep* b;
    if (row.operand == STUDS) {
        a = Tolerant(gktest::StudBlock(ctx, GkVector3d(0, 0, 0), row.k));
        b = Tolerant(gktest::StudBlock(ctx, GkVector3d(0.3, 0.3, 0.3), row.k));
    } else {
        a = Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
        b = row.op == 0 ? Tolerant(gktest::cylinder(ctx, GkVector3d(1, 1, 1), 0.5, 2.0))
                        : Tolerant(gktest::cylinder(ctx, GkVector3d(1, 1, -0.5), 0.5, 3.0));
    }
    GkBrep* result = nullptr;
    double const start = paired_timing::ThreadNow();
    long status;
    {
        // The inner block destroys the engine before the clock is read and before the operands are
        // deleted, so its teardown counts as part of the boolean.
        GkMerge engine(ctx, a, b, kTolerance, 0.3490658503988659);
        status = engine.ManifoldBoolean((GkBooleanOperationType)row.op, result);
    }
    double const ns = paired_timing::ThreadNow() - start;
    if (status != 1000)
        delete b; // a refused boolean leaves B with the caller
    // The engine may hand back A itself as the result. The comparison makes sure that such a B-rep
    // is deleted once, by the line that follows.
    if (result != a)
        delete result;
    delete a;
    return ns;
}

// The recipe for the HOLE operand. OurBoolean reads just operand, op and, for studs, k from a row,
// so the other fields are fillers.
Row const kHoleRow = {"", BOOLEAN, BOX, 2, 0, 0.0, 0.0, 1};

// The sharp edges of the operand: every edge whose faces are not tangent.
void OurSharpEdges(GkBrep* brep, GkTA<unsigned long>& indices)
{
    // What is collected is the position of an edge in the GetEdges list, not the edge itself,
    // because AddEdgeUnique addresses edges by index. The indices hold only as long as the B-rep
    // is not changed.
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    // The second argument is an angle of 2 degrees in radians: edges for which no edge use comes
    // back are left out. PeerRound selects differently, leaving out seams alone.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * kPi / 180.0))
            indices.Add(i);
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
        // Both ends of the face's z range must sit at the top, which means the face is flat there.
        // The box's side walls also reach z = 2, but start at 0 and fail the first test. The
        // margin of 1e-9 relies on boxes that fit the faces closely.
        if (std::fabs(b.GetMin().z - box.GetMax().z) < 1e-9 && std::fabs(b.GetMax().z - box.GetMax().z) < 1e-9)
            top.Add(faces[i]);
    }
}

// Rounds (or chamfers) the edges of the B-rep in one set through the
// interface; the pointer names the result on success.
long OurRound(GkContext const& ctx, GkBrep*& brep, const Row& row, double* ns)
{
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    GkTA<unsigned long> edges(ctx);
    if (row.kind == CHAMFER) {
        unsigned long edge = 0;
        // The point (2, 0, 1) is the middle of the box's vertical edge at x = 2, y = 0, the one
        // PeerChamferEdge finds by its ends. If no edge is found there, the row fails before
        // anything is timed.
        if (facade.GetBrepEdgeIndex(brep, GkVector3d(2, 0, 1), edge) != 1000)
            return 1001;
        edges.Add(edge);
    } else {
        OurSharpEdges(brep, edges);
    }
    GkTA<CFilletSet*> sets(ctx);
    GkTA<double> none(ctx);
    long const section = row.kind == CHAMFER ? 2 : 0;
    // Choosing the edges is done by now; the span covers gathering them into sets and PostProcess,
    // which does the rounding on the B-rep.
    double const start = paired_timing::ThreadNow();
    int set = -1;
    long status = 1000;
    // The first edge refused ends the loop, and PostProcess is then skipped, so a partly filled
    // set is not applied.
    for (unsigned long i = 0; i < edges.GetSize() && status == 1000; ++i)
        status = GkInterface::AddEdgeUnique(brep, edges[i], sets, set, row.value, none, none, section, 0, 1.0, 0, 0.0,
                                            100.0, GkVector3d(0, 0, 0));
    if (status == 1000)
        status = facade.PostProcess(ctx, brep, sets, 0, 0, 0, nullptr);
    if (ns)
        *ns = paired_timing::ThreadNow() - start;
    // The sets belong to this function whether the rounding succeeded or not, and are freed after
    // the clock has been read.
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    return status;
}

// Builds a new solid in the given context, which must outlive it. The caller owns the result and
// has to expect null when a boolean or a rounding fails on the way.
GkBrep* OurOperand(GkContext const& ctx, Operand operand)
{
    long status = 0;
    if (operand == BOX)
        return Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
    if (operand == HOLE)
        return OurBoolean(ctx, kHoleRow, nullptr, status);
    if (operand == TORUS)
        return Tolerant(gktest::bsplineTorus(ctx, 20));
    GkBrep* brep = Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
    // The radius 0.2 is fixed in three places: here, in PeerOperand and in SurfaceDistance.
    // Changing one alone would show up as a mesh deviation.
    Row const round = {"", ROUND, BOX, 0, 0, 0.2, 0.0, 1};
    // The B-rep goes in by reference because rounding may replace it; on success brep names the
    // rounded solid, and on failure whatever it names is deleted here.
    if (brep && OurRound(ctx, brep, round, nullptr) != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

// Fills in what main compares. It borrows the B-rep and leaves it to the caller, and with a failed
// status or a null B-rep it returns an answer that is not valid.
Answer OurMeasure(GkBrep* brep, long status)
{
    Answer answer;
    answer.status = status;
    if (status != 1000 || !brep)
        return answer;
    GkContext const& ctx = *brep->GetContext();
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    answer.faces = faces.GetSize();
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    // Closed means here that no lamina edge is left, that is, none bounding just one face; the
    // pointer check and the manifold test complete the counterpart of BRepCheck_Analyzer on the
    // peer's side.
    answer.valid = brep->ValidatePointers() == 1000 && lamina.GetSize() == 0 && brep->IsManifoldSolid();
    GkMassPropertyBehavior behavior;
    double mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    if (brep->ComputePreciseProperties(kMassAccuracy, GkVector3d(0, 0, 0), behavior, answer.area, answer.volume, mass,
                                       moments) != 1000)
        answer.valid = false;
    // The sign of the volume depends on the orientation of the faces. Peer drops it in the same
    // way, so that Near compares sizes.
    answer.volume = std::fabs(answer.volume);
    return answer;
}

// Counts the triangles the mesher hands out and, when asked, measures their
// distance from the exact surface.
class MeshSink : public GkPolygonOutputCallback {
public:
    // With measure false the sink just counts, which keeps the distance computation out of the
    // timed runs, since the mesher calls the sink while the clock is running.
    MeshSink(Operand operand, bool measure) : m_operand(operand), m_measure(measure) {}

    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d*, GkVector2d*,
                           GkSurface*) override
    {
        // Triangles, general polygons and fans share their first corner;
        // strips alternate.
        for (unsigned long i = 0; i + 2 < count; ++i) {
            // A fan of 5 points gives (0, 1, 2), (0, 2, 3) and (0, 3, 4). The loop's test i + 2 <
            // count, rather than i < count - 2, keeps the unsigned count from wrapping for
            // polygons of fewer than 3 points.
            GkVector3d const* t[3] = {&points[0], &points[i + 1], &points[i + 2]};
            // Kind 4 is the strip, whose triangle i is (i, i + 1, i + 2). Every second one comes
            // out with reversed winding, which changes neither the count nor the distances.
            if (kind == 4)
                t[0] = &points[i];
            ++triangles;
            if (m_measure) {
                double const p[3][3] = {{t[0]->x, t[0]->y, t[0]->z}, {t[1]->x, t[1]->y, t[1]->z},
                                        {t[2]->x, t[2]->y, t[2]->z}};
                double const* const q[3] = {p[0], p[1], p[2]};
                deviation = std::max(deviation, TriangleDeviation(m_operand, q));
            }
        }
        return 1000;
    }

    long triangles = 0;
    double deviation = 0.0;

private:
    Operand m_operand;
    bool m_measure;
};

// The meshing rows' solids, built once: meshing leaves them as they are.
struct OurMeshOperands {
    // Declared before the solids on purpose: members are destroyed in reverse order, so the B-reps
    // go first, while the context they were built in still exists.
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> solid[TORUS + 1];
};
OurMeshOperands& OurMeshed()
{
    // Created on the first call and kept until the program ends, so all rounds mesh the same
    // solid.
    static OurMeshOperands operands;
    return operands;
}

Answer OurMesh(const Row& row, double& ns, bool measure)
{
    OurMeshOperands& cache = OurMeshed();
    // A solid is built when a row first needs it, ahead of the clock. If building fails, the entry
    // stays null and the next call tries again.
    if (!cache.solid[row.operand])
        cache.solid[row.operand].reset(OurOperand(cache.ctx, row.operand));
    Answer answer;
    GkBrep* const brep = cache.solid[row.operand].get();
    if (!brep)
        return answer;
    GkInterfaceCallbacks hooks(&cache.ctx);
    GkInterface facade(hooks);
    // Chord height and angle are each given twice. The angle is in degrees here, whereas PeerMesh
    // has to convert the same constant to radians.
    CMeshingData const tolerances = {0, kMeshAngle, kMeshAngle, row.value, row.value, 0.0, 0.0, 0.0};
    MeshSink sink(row.operand, measure);
    double const start = paired_timing::ThreadNow();
    answer.status = facade.MeshBrep(brep, sink, tolerances, 0);
    ns = paired_timing::ThreadNow() - start;
    answer.faces = (unsigned long)sink.triangles;
    // In units of the chord height, so that main can test against 1: a deviation of 1.5e-3 at a
    // chord height of 2e-3 gives 0.75 and passes. Without measuring it is 0.
    answer.volume = sink.deviation / row.value;
    answer.valid = answer.status == 1000 && sink.triangles > 0;
    return answer;
}

// Runs one row once on our side. The time of the operation goes to ns; the full measurement is
// made when measure is set, otherwise the answer carries the status alone.
Answer Ours(const Row& row, double& ns, bool measure)
{
    if (row.kind == MESH)
        return OurMesh(row, ns, measure);
    // A new context for each run, declared ahead of the B-reps so that it outlives them; the
    // result is deleted before the function returns.
    GkContext ctx(1000, 200, 200, 200);
    long status = 1001;
    GkBrep* result = nullptr;
    if (row.kind == BOOLEAN) {
        result = OurBoolean(ctx, row, &ns, status);
    } else {
        GkBrep* brep = OurOperand(ctx, row.operand);
        if (!brep)
            return Answer();
        if (row.kind == ROUND || row.kind == CHAMFER) {
            status = OurRound(ctx, brep, row, &ns);
            // Assigned on failure as well, so that the delete at the end of the function frees the
            // B-rep in both cases.
            result = brep;
        } else {
            GkInterfaceCallbacks hooks(&ctx);
            GkInterface facade(hooks);
            GkTA<GkFace*> open(ctx);
            if (row.kind == SHELL)
                OurTopFaces(brep, open);
            int incomplete = 0;
            double const start = paired_timing::ThreadNow();
            status = facade.OffsetOrShellBrep(ctx, brep, row.kind == SHELL ? 1 : 0, (int)row.op, 0, 0, row.value, open,
                                              kTolerance, incomplete, result, 0);
            ns = paired_timing::ThreadNow() - start;
            // A call that succeeds but reports its answer incomplete is turned into a failure,
            // which keeps the row from being timed.
            if (status == 1000 && incomplete)
                status = 1001;
            // An offset takes its input over; a shell leaves it.
            if (row.kind == SHELL || status != 1000 || !result)
                if (brep != result)
                    delete brep;
        }
    }
    Answer answer;
    if (measure)
        answer = OurMeasure(result, status);
    else
        answer.status = status;
    delete result;
    return answer;
}

// ---- the peer's side --------------------------------------------------------------

TopoDS_Shape Translated(TopoDS_Shape const& shape, double d)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(d, d, d));
    // The last argument asks for a copy of the geometry. Without it a pure translation would
    // merely place the original's geometry elsewhere, and the moved block would share it.
    return BRepBuilderAPI_Transform(shape, move, Standard_True).Shape();
}

// The stud block of the boolean fixtures face by face: the slab [0, k]^2 x
// [0, 1] with k x k studs [i + 0.25, i + 0.75] x [j + 0.25, j + 0.75] x [1, 1.5].
TopoDS_Shape PeerSmallStudBlock(int k)
{
    double const s = k;
    BRepBuilderAPI_Sewing sewing(1e-7);
    // The bits of the index pick the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is (k,
    // 0, 1).
    auto corner = [&](int i) { return gp_Pnt(s * (i & 1), s * ((i >> 1) & 1), (i >> 2) & 1); };
    // Each ring runs anticlockwise seen from outside, so the normals point outwards. Entry 1 is
    // the top, and the test on f below depends on that position.
    int const slab[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        std::vector<gp_Pnt> ring;
        for (int m = 0; m < 4; ++m)
            ring.push_back(corner(slab[f][m]));
        BRepBuilderAPI_MakeFace face(peer_solids::Ring(ring), Standard_True);
        if (f == 1)
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    // The openings under the studs are wound clockwise seen from above, against
                    // the outer ring, as the inner wire of a face must be. No face closes a stud
                    // at its foot, so slab and stud share one interior.
                    double const x = i + 0.25, y = j + 0.25;
                    face.Add(peer_solids::Ring({gp_Pnt(x, y, 1), gp_Pnt(x, y + 0.5, 1), gp_Pnt(x + 0.5, y + 0.5, 1),
                                                gp_Pnt(x + 0.5, y, 1)}));
                }
        sewing.Add(face.Face());
    }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            double const x = i + 0.25, y = j + 0.25;
            // The foot of the stud anticlockwise from above; going from corner m to corner n and
            // then up gives walls that face outwards. With five faces a stud, k = 4 makes 6 + 16 *
            // 5 = 86 faces.
            double const xy[4][2] = {{x, y}, {x + 0.5, y}, {x + 0.5, y + 0.5}, {x, y + 0.5}};
            for (int m = 0; m < 4; ++m) {
                int const n = (m + 1) % 4;
                sewing.Add(BRepBuilderAPI_MakeFace(peer_solids::Ring({gp_Pnt(xy[m][0], xy[m][1], 1),
                                                                      gp_Pnt(xy[n][0], xy[n][1], 1),
                                                                      gp_Pnt(xy[n][0], xy[n][1], 1.5),
                                                                      gp_Pnt(xy[m][0], xy[m][1], 1.5)}),
                                                   Standard_True)
                               .Face());
            }
            sewing.Add(BRepBuilderAPI_MakeFace(peer_solids::Ring({gp_Pnt(x, y, 1.5), gp_Pnt(x + 0.5, y, 1.5),
                                                                  gp_Pnt(x + 0.5, y + 0.5, 1.5),
                                                                  gp_Pnt(x, y + 0.5, 1.5)}),
                                               Standard_True)
                           .Face());
        }
    // Until now each face has edges of its own. Sewing joins those that coincide within 1e-7,
    // which turns the loose faces into a shell.
    sewing.Perform();
    TopoDS_Shape sewn = sewing.SewedShape();
    // Takes the first shell and returns its solid; the sewn shape itself goes back if there is no
    // shell in it.
    for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next())
        return BRepBuilderAPI_MakeSolid(TopoDS::Shell(e.Current())).Solid();
    return sewn;
}

TopoDS_Shape PeerBox() { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2.0, 2.0, 2.0).Shape(); }

TopoDS_Shape PeerCylinder(unsigned op)
{
    return op == 0 ? BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, 1), gp_Dir(0, 0, 1)), 0.5, 2.0).Shape()
                   : BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, -0.5), gp_Dir(0, 0, 1)), 0.5, 3.0).Shape();
}

bool IsSeam(TopoDS_Shape const& shape, TopoDS_Edge const& edge)
{
    // An edge is closed on a face when it bounds that face on both sides, as the line along a full
    // cylinder does. There is no corner to round at such an edge, so PeerRound leaves it out.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(f.Current())))
            return true;
    return false;
}

// The edge from (2, 0, 0) to (2, 0, 2).
TopoDS_Edge PeerChamferEdge(TopoDS_Shape const& shape)
{
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
        TopoDS_Edge const& edge = TopoDS::Edge(e.Current());
        gp_Pnt const a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        // The sum of the two distances is near 0 only if both ends match. Both directions are
        // tried because the edge may be stored running either way.
        if (a.Distance(gp_Pnt(2, 0, 0)) + b.Distance(gp_Pnt(2, 0, 2)) < 1e-9 ||
            a.Distance(gp_Pnt(2, 0, 2)) + b.Distance(gp_Pnt(2, 0, 0)) < 1e-9)
            return edge;
    }
    return TopoDS_Edge();
}

bool PeerRound(TopoDS_Shape const& operand, const Row& row, TopoDS_Shape& shape)
{
    if (row.kind == CHAMFER) {
        BRepFilletAPI_MakeChamfer chamfer(operand);
        chamfer.Add(row.value, PeerChamferEdge(operand));
        chamfer.Build();
        if (!chamfer.IsDone())
            return false;
        shape = chamfer.Shape();
        return true;
    }
    BRepFilletAPI_MakeFillet fillet(operand);
    for (TopExp_Explorer e(operand, TopAbs_EDGE); e.More(); e.Next())
        if (!IsSeam(operand, TopoDS::Edge(e.Current())))
            fillet.Add(row.value, TopoDS::Edge(e.Current()));
    fillet.Build();
    if (!fillet.IsDone())
        return false;
    shape = fillet.Shape();
    return true;
}

// Anything but BOX and HOLE becomes the rounded box here; the torus is made in PeerMeshed, which
// does not call this function for it.
TopoDS_Shape PeerOperand(Operand operand)
{
    if (operand == BOX)
        return PeerBox();
    if (operand == HOLE) {
        // The solid itself rather than the compound the boolean hands out:
        // an offset of a compound is a shell.
        TopoDS_Shape const cut = BRepAlgoAPI_Cut(PeerBox(), PeerCylinder(2)).Shape();
        for (TopExp_Explorer e(cut, TopAbs_SOLID); e.More(); e.Next())
            return e.Current();
        return cut;
    }
    Row const round = {"", ROUND, BOX, 0, 0, 0.2, 0.0, 1};
    TopoDS_Shape shape;
    PeerRound(PeerBox(), round, shape);
    return shape;
}

// The peer's triangle count and its mesh's largest distance from the exact
// surface, read back from its own text form of the shape (its triangulation
// header is not usable on every installation), as compare_tess_peer does.
void PeerMeshRead(const TopoDS_Shape& shape, Operand operand, long& count, double& deviation)
{
    std::ostringstream out;
    BRepTools::Write(shape, out);
    std::istringstream in(out.str());
    std::string word;
    int normals = 0;
    // Skips to the section of the triangulations and notes on the way a version word beginning
    // with V3, in which each triangulation carries an extra flag for normals. If the section is
    // missing, n stays 0 and PeerMesh calls the mesh invalid.
    while (in >> word && word != "Triangulations")
        if (word.compare(0, 2, "V3") == 0)
            normals = 1;
    long n = 0;
    in >> n;
    count = 0;
    deviation = 0.0;
    std::vector<double> xyz;
    for (long t = 0; t < n && in; ++t) {
        long nodes = 0, triangles = 0;
        int uv = 0, hasNormals = 0;
        double deflection = 0.0, skip = 0.0;
        in >> nodes >> triangles >> uv;
        // Reading this flag from a form that lacks it, or leaving it unread where it is present,
        // would shift every number after it.
        if (normals)
            in >> hasNormals;
        in >> deflection;
        xyz.assign((size_t)(3 * nodes), 0.0);
        for (double& c : xyz)
            in >> c;
        // Two parameters per node, of no use here, but they have to be consumed to bring the
        // stream to the triangles. The normals further down are skipped for the same reason.
        for (long i = 0; i < (uv ? 2 * nodes : 0) && in; ++i)
            in >> skip;
        for (long i = 0; i < triangles && in; ++i) {
            long corner[3] = {0, 0, 0};
            in >> corner[0] >> corner[1] >> corner[2];
            if (corner[0] < 1 || corner[1] < 1 || corner[2] < 1 || corner[0] > nodes || corner[1] > nodes ||
                corner[2] > nodes)
                continue;
            // Node numbers start at 1 and the coordinates lie flat in threes, so node 3 begins at
            // xyz[6]. The range check above keeps the index inside the array.
            double const* const q[3] = {&xyz[(size_t)(3 * (corner[0] - 1))], &xyz[(size_t)(3 * (corner[1] - 1))],
                                        &xyz[(size_t)(3 * (corner[2] - 1))]};
            deviation = std::max(deviation, TriangleDeviation(operand, q));
        }
        for (long i = 0; i < (hasNormals ? 3 * nodes : 0) && in; ++i)
            in >> skip;
        // Adds the number stated in the header, so triangles passed over by the range check are
        // counted too.
        count += triangles;
    }
}

// The peer's counterpart of OurMeshed: one solid per operand, built on first use and kept.
// PeerMesh strips the mesh from it before each run.
TopoDS_Shape& PeerMeshed(Operand operand)
{
    static TopoDS_Shape solid[TORUS + 1];
    if (solid[operand].IsNull()) {
        if (operand == TORUS) {
            // The fixture's torus patch for patch, sewn into one shell so
            // that shared edges are meshed once, as ours are.
            double const step = 2.0 * kPi / 20, w = std::cos(step / 2.0);
            BRepBuilderAPI_Sewing sewing(1e-7);
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j) {
                    TColgp_Array2OfPnt poles(1, 3, 1, 3);
                    TColStd_Array2OfReal weights(1, 3, 1, 3);
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b) {
                            // The three poles of an arc sit at its start, middle and end angle: a
                            // = 0, 1, 2 gives i, i + 0.5 and i + 1 steps of 18 degrees.
                            double const au = step * (i + 0.5 * a), av = step * (j + 0.5 * b);
                            // A circular arc as a rational quadratic: the middle pole moves out to
                            // where the end tangents meet, by 1 / cos(9 degrees) = 1.0125, and
                            // gets the weight cos(9 degrees) = 0.9877. With weights of 1 the patch
                            // would miss the torus.
                            double const fu = a == 1 ? 1.0 / w : 1.0, fv = b == 1 ? 1.0 / w : 1.0;
                            double const x = 3.0 + fv * std::cos(av);
                            poles.SetValue(a + 1, b + 1, gp_Pnt(x * fu * std::cos(au), x * fu * std::sin(au),
                                                                fv * std::sin(av)));
                            // The weight of a pole is the product of the weights along the two
                            // directions, so the centre pole gets w * w and the four corners 1.
                            weights.SetValue(a + 1, b + 1, (a == 1 ? w : 1.0) * (b == 1 ? w : 1.0));
                        }
                    TColStd_Array1OfReal knots(1, 2);
                    knots.SetValue(1, 0.0);
                    knots.SetValue(2, 1.0);
                    TColStd_Array1OfInteger mults(1, 2);
                    // A multiplicity of 3, the degree plus one, at both ends and no knot between
                    // them makes each patch a single Bezier piece that reaches its corner poles.
                    mults.SetValue(1, 3);
                    mults.SetValue(2, 3);
                    Handle(Geom_BSplineSurface) patch =
                        new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, 2, 2);
                    sewing.Add(BRepBuilderAPI_MakeFace(patch, 1e-7).Face());
                }
            sewing.Perform();
            solid[operand] = sewing.SewedShape();
        } else {
            solid[operand] = PeerOperand(operand);
        }
    }
    return solid[operand];
}

Answer PeerMesh(const Row& row, double& ns, bool measure)
{
    TopoDS_Shape const& shape = PeerMeshed(row.operand);
    // The mesher stores its triangles in the shape and may reuse those it finds there. Removing
    // them makes each run do the whole work, and happens before the clock starts.
    BRepTools::Clean(shape);
    double const start = paired_timing::ThreadNow();
    // The first flag makes the chord height an absolute length, as on our side. The last one turns
    // parallel meshing off, so that the clock of this thread sees all the work.
    BRepMesh_IncrementalMesh mesher(shape, row.value, Standard_False, kMeshAngle * kPi / 180.0, Standard_False);
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    answer.status = mesher.IsDone() ? 1000 : 1001;
    if (measure && answer.status == 1000) {
        long triangles = 0;
        double deviation = 0.0;
        PeerMeshRead(shape, row.operand, triangles, deviation);
        answer.faces = (unsigned long)triangles;
        answer.volume = deviation / row.value;
        answer.valid = triangles > 0;
    }
    return answer;
}

// The counterpart of Ours, with the same contract: operands are built before the clock starts, ns
// gets the time of the operation, and checks and mass properties come after it and only if asked
// for.
Answer Peer(const Row& row, double& ns, bool measure)
{
    if (row.kind == MESH)
        return PeerMesh(row, ns, measure);
    TopoDS_Shape a, b;
    if (row.kind == BOOLEAN) {
        a = row.operand == STUDS ? PeerSmallStudBlock(row.k) : PeerBox();
        b = row.operand == STUDS ? Translated(PeerSmallStudBlock(row.k), 0.3) : PeerCylinder(row.op);
    } else {
        a = PeerOperand(row.operand);
    }
    TopoDS_Shape shape;
    bool done = false;
    double const start = paired_timing::ThreadNow();
    // The peer can report a failure by throwing as well as through IsDone. Both end as status
    // 1001, so one failing row does not stop the table.
    try {
        if (row.kind == BOOLEAN) {
            if (row.op == 2) {
                BRepAlgoAPI_Cut cut(a, b);
                done = cut.IsDone();
                if (done)
                    shape = cut.Shape();
            } else {
                BRepAlgoAPI_Fuse fuse(a, b);
                done = fuse.IsDone();
                if (done)
                    shape = fuse.Shape();
            }
        } else if (row.kind == ROUND || row.kind == CHAMFER) {
            done = PeerRound(a, row, shape);
        } else if (row.kind == OFFSET) {
            BRepOffsetAPI_MakeOffsetShape offset;
            // The join type carries the row's switch: arcs round off the gaps between the moved
            // faces, while intersection extends the faces until they meet, giving the plain 2.4
            // cube for the box.
            offset.PerformByJoin(a, row.value, kTolerance, BRepOffset_Skin, Standard_False, Standard_False,
                                 row.op ? GeomAbs_Intersection : GeomAbs_Arc);
            done = offset.IsDone();
            if (done)
                shape = offset.Shape();
        } else {
            TopTools_ListOfShape open;
            for (TopExp_Explorer f(a, TopAbs_FACE); f.More(); f.Next()) {
                GProp_GProps p;
                BRepGProp::SurfaceProperties(f.Current(), p);
                // The box's top face has its centroid at z = 2, the sides at 1 and the bottom at
                // 0, so this picks the face that OurTopFaces finds by bounding boxes.
                if (std::fabs(p.CentreOfMass().Z() - 2.0) < 1e-9)
                    open.Append(f.Current());
            }
            BRepOffsetAPI_MakeThickSolid thick;
            thick.MakeThickSolidByJoin(a, open, row.value, kTolerance);
            done = thick.IsDone();
            if (done)
                shape = thick.Shape();
        }
    } catch (...) {
        done = false;
    }
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    answer.status = done ? 1000 : 1001;
    if (done && measure) {
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
            ++answer.faces;
        int solids = 0;
        for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next())
            ++solids;
        // At least one solid is required besides a valid shape, since a bare shell can pass the
        // analyzer as well.
        answer.valid = BRepCheck_Analyzer(shape).IsValid() && solids >= 1;
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props, kMassAccuracy);
        answer.volume = std::fabs(props.Mass());
        GProp_GProps surface;
        BRepGProp::SurfaceProperties(shape, surface, kMassAccuracy);
        answer.area = surface.Mass();
    }
    return answer;
}

// ---- checks and timing ------------------------------------------------------------

double Burst(int r, bool peer)
{
    // Adds up the times the runs report, not the time of the loop, so building and freeing
    // operands between the runs stays out. The mean per run keeps rows with different bursts
    // comparable.
    double total = 0;
    for (int k = 0; k < kRows[r].burst; ++k) {
        double ns = 0;
        Answer const a = peer ? Peer(kRows[r], ns, false) : Ours(kRows[r], ns, false);
        benchmark::DoNotOptimize(a.faces);
        total += ns;
    }
    return total / kRows[r].burst;
}

// Relative to the larger magnitude: 8 and 8.000007 are near, 8 and 8.00001 are not. Two zeros
// count as near because the comparison includes equality.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fmax(std::fabs(a), std::fabs(b)); }

constexpr int kRounds = 7;

} // namespace

// The answers of both sides row by row, then the paired times of the rows
// that agree.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    std::printf("| row | status ours / peer | valid | faces (mesh: triangles) | volume ours (mesh: deviation / "
                "chord) | volume peer | closed form | area ours | area peer | agree |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    // Filled by the first loop and read by both timing loops, so every row is checked before
    // anything is timed for the tables.
    bool agreeing[kRowCount];
    for (int r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        double ns = 0;
        Answer const ours = Ours(row, ns, true), peer = Peer(row, ns, true);
        bool agree = ours.status == 1000 && peer.status == 1000 && ours.valid && peer.valid;
        // Two sound meshes of one solid can differ in their triangles, so counts and areas are
        // printed but not compared; each side has to stay within its chord height.
        if (row.kind == MESH)
            agree = agree && ours.volume <= 1.0 && peer.volume <= 1.0;
        else
            agree = agree && ours.faces == peer.faces && Near(ours.volume, peer.volume) && Near(ours.area, peer.area) &&
                    (row.volume == 0.0 || Near(ours.volume, row.volume));
        agreeing[r] = agree;
        std::printf("| %s | %ld / %ld | %d / %d | %lu / %lu | %.9g | %.9g | %.9g | %.9g | %.9g | %s |\n", row.name,
                    ours.status, peer.status, ours.valid ? 1 : 0, peer.valid ? 1 : 0, ours.faces, peer.faces,
                    ours.volume, peer.volume, row.volume, ours.area, peer.area, agree ? "yes" : "no");
        std::fflush(stdout);
    }
    std::printf("\nTime per operation, ours over the peer's (median of %d paired rounds), rows that agree:\n\n"
                "| row | ratio | ours ms | peer ms |\n|---|---|---|---|\n",
                kRounds);
    for (int r = 0; r < kRowCount; ++r) {
        if (!agreeing[r])
            continue;
        paired_timing::Paired const t =
            paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
        std::printf("| %s | %.2f | %.3f | %.3f |\n", kRows[r].name, t.ratio, t.ours / 1e6, t.peer / 1e6);
        std::fflush(stdout);
    }
    std::printf("\nBrepsBoolean over the engine's boolean alone (the interface's indexing and marking), median of "
                "%d paired rounds:\n\n| row | ratio | interface ms | engine ms |\n|---|---|---|---|\n",
                kRounds);
    for (int r = 0; r < kRowCount; ++r) {
        if (kRows[r].kind != BOOLEAN || !agreeing[r])
            continue;
        // The flag that elsewhere selects the peer selects the bare engine here, so t.ours is the
        // interface and t.peer the engine. A ratio of 1.05 would mean that the interface adds 5
        // percent.
        paired_timing::Paired const t = paired_timing::TimePaired(kRounds, [r](bool engine) {
            double total = 0;
            for (int k = 0; k < kRows[r].burst; ++k) {
                double ns = 0;
                if (engine)
                    ns = OurEngineBoolean(kRows[r]);
                else
                    benchmark::DoNotOptimize(Ours(kRows[r], ns, false).status);
                total += ns;
            }
            return total / kRows[r].burst;
        });
        std::printf("| %s | %.3f | %.3f | %.3f |\n", kRows[r].name, t.ratio, t.ours / 1e6, t.peer / 1e6);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
