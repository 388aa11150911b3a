// Primitive and swept solids, ours beside the peer kernel's: the box 1 x 2 x 3;
// the regular 256-gon of radius 1 extruded by 1; the square [1, 2] x [0, 1]
// of the xz plane turned about z a full turn and a quarter turn; the
// cylinder of radius 2 and height 3, the unit sphere, the cone of radii 1 and
// 0.5 and height 2, the torus of radii 2 and 1; a circle of radius 0.2 piped
// along a quarter circle of radius 2 and capped, and the same circle
// rail-swept along it at 1e-8 and capped; the skin of unit circles at
// z = 0, 1 and 2, capped. Each run
// builds its profile and its solid in a fresh B-rep (the peer: a fresh
// shape). The answers are checked first: both sides valid closed solids of
// the same number of faces, volumes and areas within 1e-6 relative of each
// other or of the closed form, both measured by exact integration.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include "PairedTiming.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

// The kind picks the branch in Profile, ClosedFormOf, Ours and Peer, so a new number needs a case
// in each of them. Kinds 7 and up go to the two free-form builders, and whatever no other test
// catches there ends up as the skin.
struct Row {
    const char* name;
    int kind;     // 0 box, 1 prism, 2 revolution, 3 cylinder, 4 sphere, 5 cone, 6 torus, 7 pipe, 8 skin,
                  // 9 rail sweep
    double angle; // degrees, for the revolution
};

const Row kRows[] = {
    {"box 1 x 2 x 3", 0, 0.0},
    {"256-gon extruded 1", 1, 0.0},
    {"square turned 360 about z", 2, 360.0},
    {"square turned 90 about z", 2, 90.0},
    {"cylinder 2, 3", 3, 0.0},
    {"sphere 1", 4, 0.0},
    {"cone 1, 0.5, 2", 5, 0.0},
    {"torus 2, 1", 6, 0.0},
    {"pipe 0.2 along a quarter arc", 7, 0.0},
    {"skin of three unit circles", 8, 0.0},
    {"circle 0.2 rail-swept at 1e-8", 9, 0.0},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
constexpr int kGon = 256;

// Returns the corners in order without repeating the first at the end; both callers add the
// closing edge themselves. Only kinds 1 and 2 come here.
std::vector<GkVector3d> Profile(const Row& row)
{
    std::vector<GkVector3d> points;
    if (row.kind == 1) {
        for (int i = 0; i < kGon; ++i) {
            double const t = 2.0 * kPi * i / kGon;
            points.push_back(GkVector3d(std::cos(t), std::sin(t), 0));
        }
    } else {
        // In (x, z) this runs (1, 0), (2, 0), (2, 1), (1, 1). The nearest edge stays 1 away from
        // the z axis, so no edge collapses to a point or a seam on the axis when the square is
        // turned.
        points = {GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 0, 1), GkVector3d(1, 0, 1)};
    }
    return points;
}

// The defaults stand for a build that failed or was not measured. Since valid starts as false, a
// failed build of ours makes main report a disagreement without further checks.
struct Answer {
    unsigned long faces = 0;
    double volume = 0.0;
    double area = 0.0;
    bool valid = false;
};

// The arc runs from 0 to end in degrees, 90.0 for the rails and 360.0 for whole circles, starting
// on the x direction from the centre. The caller gets the raw pointer, and it stays null if
// nothing is created.
GkBSplineCurve* OurCircle(GkContext const& ctx, GkVector3d const& centre, GkVector3d const& x, GkVector3d const& y,
                          double radius, double end)
{
    GkAxis2Placement placement;
    placement.SetCanonical(centre, x, y);
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, 0.0, end, GK_NURB_CIRCLE_QUADRATIC, circle);
    return circle;
}

// Ours are measured by exact integration over the faces at this relative
// accuracy, the peer's by its own integration at the same, so the rows
// compare the solids rather than a mesh of them.
double const kMassAccuracy = 1e-9;

// The closed form of the row's volume and area.
struct ClosedForm {
    // main prints and tests a closed form only when it is above zero, so a row left at zero would
    // be compared with the peer alone.
    double volume = 0.0, area = 0.0;
};

ClosedForm ClosedFormOf(const Row& row)
{
    switch (row.kind) {
    case 0:
        // Volume 1 * 2 * 3 = 6, area 2 * (2 + 3 + 6) = 22.
        return {6.0, 22.0};
    case 1: { // the regular 256-gon of circumradius 1, height 1
        // The polygon must not be replaced by its circle: base is about 3.141277 against pi =
        // 3.141593, a relative gap of 1e-4, a hundred times what main tolerates. The walls add 256
        // * 0.024543, about 6.2830, to the two bases.
        double const side = 2.0 * std::sin(kPi / kGon);
        double const base = 0.5 * kGon * std::sin(2.0 * kPi / kGon);
        return {base, 2.0 * base + kGon * side};
    }
    case 2: { // the square [1, 2] x [0, 1] turned by the angle: Pappus
        // The square has area 1 and its centroid at radius 1.5. Its edges of length 1 have their
        // centres at radii 1, 2, 1.5 and 1.5, which sum to 6. A full turn gives volume 3 pi and
        // area 12 pi; a quarter turn gives 0.75 pi and 3 pi + 2, the 2 being the square faces at
        // both ends, which a full turn does not have.
        double const turn = row.angle * kPi / 180.0;
        double const volume = turn * 1.5;
        double const area = turn * (1.0 + 2.0 + 1.5 + 1.5) + (row.angle < 360.0 ? 2.0 : 0.0);
        return {volume, area};
    }
    case 3:
        return {kPi * 4.0 * 3.0, 2.0 * kPi * 2.0 * 3.0 + 2.0 * kPi * 4.0};
    case 4:
        return {4.0 * kPi / 3.0, 4.0 * kPi};
    case 5: { // frustum of radii 1 and 0.5, height 2
        // The slant is the root of height squared plus the difference of the radii squared,
        // sqrt(4.25) = 2.0616. The area is then 1.5 pi * 2.0616 for the side plus 1.25 pi for the
        // discs, about 13.642.
        double const slant = std::sqrt(4.0 + 0.25);
        return {kPi * 2.0 * (1.0 + 0.5 + 0.25) / 3.0, kPi * (1.0 + 0.5) * slant + kPi * (1.0 + 0.25)};
    }
    case 6:
        return {2.0 * kPi * kPi * 2.0 * 1.0, 4.0 * kPi * kPi * 2.0 * 1.0};
    case 7:
    case 9: { // a quarter of the torus (2, 0.2) and its two discs
        // The whole torus has volume 2 pi^2 R r^2 and area 4 pi^2 R r. A quarter of each gives
        // 0.39478 and 3.94784, and the two end discs add 0.08 pi = 0.25133 to the area.
        double const r = 0.2, R = 2.0;
        return {0.5 * kPi * kPi * R * r * r, kPi * kPi * R * r + 2.0 * kPi * r * r};
    }
    default: // equal coaxial circles skin to the cylinder of radius 1, height 2
        return {2.0 * kPi, 6.0 * kPi};
    }
}

// Builds kinds 7, 8 and 9 into the builder's B-rep and returns the builder's status, where 1000 is
// success. The three face lists are only there to receive the call's output; Ours counts faces
// from the B-rep itself.
long OurFreeForm(GkContext const& ctx, GkPrimitiveCreation& builder, const Row& row)
{
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    if (row.kind == 7) {
        // The rail goes from (2, 0, 0) to (0, 2, 0) and leaves its start along +y. It is deleted
        // here once the sweep has returned, so the delete has to stay after the call.
        GkBSplineCurve* rail = OurCircle(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 90.0);
        long const status = builder.CreatePipeSweep(0.2, rail, nullptr, 0, 1e-7, 1, 0, start, sides, end);
        delete rail;
        return status;
    }
    if (row.kind == 9) {
        // The profile lies in the plane normal to the rail's start, carried in
        // the rail's moving frame without twist.
        GkBSplineCurve* rail = OurCircle(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 90.0);
        GkTA<GkCurve*> curves(ctx);
        // The circle is spanned by x and z about (2, 0, 0), where the rail starts, so its plane is
        // perpendicular to the rail's +y direction there. Another pair of axes would tilt the
        // section, and the closed form of the quarter torus would no longer apply.
        curves.Add(OurCircle(ctx, GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), 0.2, 360.0));
        long const status =
            builder.CreateCurveSweep(curves, rail, nullptr, nullptr, 1e-8, 1, 0, 0, 0, start, sides, end);
        delete rail;
        return status;
    }
    // The curves go in as one flat list, and sizes says how many belong to each section: three
    // entries of 1 make three sections of one circle each. Both lists must grow together.
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkCurve*> curves(ctx);
    for (int z = 0; z < 3; ++z) {
        sizes.Add(1);
        curves.Add(OurCircle(ctx, GkVector3d(0, 0, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 360.0));
    }
    return builder.CreateSkinPrimitive(sizes, curves, 1e-7, 3, 1, start, sides, end);
}

TopoDS_Wire PeerCircle(gp_Pnt const& centre, gp_Dir const& normal, double radius)
{
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, normal), radius)).Edge()).Wire();
}

TopoDS_Shape PeerFreeForm(const Row& row)
{
    // Both sweeps share the spine, the same quarter arc as our rail but with its angles in
    // radians. The profile circle has the normal +y, the spine's direction at (2, 0, 0).
    if (row.kind == 7 || row.kind == 9) {
        Handle(Geom_TrimmedCurve) const arc =
            GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0), 0.0, kPi / 2.0, Standard_True)
                .Value();
        TopoDS_Wire const spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(arc).Edge()).Wire();
        if (row.kind == 9) {
            // Profile and tolerance have to be set before Build. Sweeping a wire yields only the
            // open tube, so MakeSolid must follow Build to cap both ends; without it the face
            // count and volume would not describe a closed solid.
            BRepOffsetAPI_MakePipeShell sweep(spine);
            sweep.Add(PeerCircle(gp_Pnt(2, 0, 0), gp_Dir(0, 1, 0), 0.2));
            sweep.SetTolerance(1e-8);
            sweep.Build();
            sweep.MakeSolid();
            return sweep.Shape();
        }
        // The profile is made a face because a swept face yields a solid with its ends closed,
        // while a swept wire would yield just a shell.
        TopoDS_Face const profile =
            BRepBuilderAPI_MakeFace(PeerCircle(gp_Pnt(2, 0, 0), gp_Dir(0, 1, 0), 0.2), Standard_True).Face();
        BRepOffsetAPI_MakePipe pipe(spine, profile);
        pipe.Build();
        return pipe.Shape();
    }
    // The first flag asks for a capped solid and the second turns off ruled mode. Ruled mode would
    // put separate side faces between neighbouring circles and so change the face count that main
    // compares.
    BRepOffsetAPI_ThruSections skin(Standard_True, Standard_False, 1e-7);
    for (int z = 0; z < 3; ++z)
        skin.AddWire(PeerCircle(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1), 1.0));
    skin.Build();
    return skin.Shape();
}

// Builds one row and stores the construction time in ns. With measure false, as in the timed
// bursts, the returned answer keeps its defaults and only ns is of use.
Answer Ours(const Row& row, double& ns, bool measure)
{
    GkContext ctx(1000, 200, 200, 200);
    // The clock starts after the context exists and stops before any checking, so context setup,
    // measurement and the deletion of the B-rep are all left out of ns.
    const double start = paired_timing::ThreadNow();
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    long status = 1000;
    if (row.kind == 0) {
        status = builder.CreateBox(1, 2, 3, GkAxis2Placement());
    } else if (row.kind == 3) {
        // The cylinder is a cone with equal radii. The height comes first here, then the two
        // radii, whereas the peer's cone takes the radii first and the height last: compare (2.0,
        // 1.0, 0.5) below with its (1.0, 0.5, 2.0).
        status = builder.CreateCone(3.0, 2.0, 2.0, 0.0, 360.0, GkAxis2Placement());
    } else if (row.kind == 4) {
        status = builder.CreateSphere(1.0, 0.0, 360.0, GkAxis2Placement());
    } else if (row.kind == 5) {
        status = builder.CreateCone(2.0, 1.0, 0.5, 0.0, 360.0, GkAxis2Placement());
    } else if (row.kind == 6) {
        status = builder.CreateTorus(2.0, 1.0, 0.0, 360.0, GkAxis2Placement());
    } else if (row.kind >= 7) {
        status = OurFreeForm(ctx, builder, row);
    } else {
        std::vector<GkVector3d> const points = Profile(row);
        GkTA<GkCurve*> curves(ctx);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GkLine* line = nullptr;
            // The remainder closes the loop: for the 256-gon, i = 255 joins point 255 to point 0.
            // Without it the last edge would read past the end of the list.
            GkLine::CreateLineSegment(ctx, 3, points[i], points[(i + 1) % points.size()], line);
            curves.Add(line);
        }
        if (row.kind == 1)
            status = builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 1.0, 1, 1);
        else // a full turn as the closed surface of the profile's edges
            status = builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), row.angle, 1,
                                                   row.angle < 360.0 ? 1 : 0);
    }
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    if (status == 1000 && measure) {
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        answer.faces = faces.GetSize();
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        // A lamina edge borders a face on one side only, so a closed solid must have none.
        answer.valid = brep->ValidatePointers() == 1000 && lamina.GetSize() == 0;
        GkMassPropertyBehavior const behavior;
        double mass = 0.0;
        GkTA<GkVector3d> moments(ctx);
        long const measured = brep->ComputePreciseProperties(kMassAccuracy, GkVector3d(0, 0, 0), behavior,
                                                             answer.area, answer.volume, mass, moments);
        if (measured != 1000)
            std::printf("  (%s: properties %ld)\n", row.name, measured);
        // The sign of a volume follows the orientation of the faces. Only its size is compared,
        // and Peer drops the sign in the same way.
        answer.volume = std::fabs(answer.volume);
    }
    // The B-rep was allocated from ctx, so it has to be deleted before ctx goes out of scope, and
    // after the measurement that reads its faces.
    delete brep;
    return answer;
}

// Same contract as Ours: ns covers the construction alone, and the answer is filled only when
// measure is true. The profile's points come from the same function, so both sides start from
// identical coordinates.
Answer Peer(const Row& row, double& ns, bool measure)
{
    const double start = paired_timing::ThreadNow();
    TopoDS_Shape shape;
    if (row.kind == 0) {
        shape = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    } else if (row.kind == 3) {
        shape = BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape();
    } else if (row.kind == 4) {
        shape = BRepPrimAPI_MakeSphere(1.0).Shape();
    } else if (row.kind == 5) {
        shape = BRepPrimAPI_MakeCone(1.0, 0.5, 2.0).Shape();
    } else if (row.kind == 6) {
        shape = BRepPrimAPI_MakeTorus(2.0, 1.0).Shape();
    } else if (row.kind >= 7) {
        shape = PeerFreeForm(row);
    } else {
        std::vector<GkVector3d> const points = Profile(row);
        BRepBuilderAPI_MakePolygon polygon;
        for (GkVector3d const& p : points)
            polygon.Add(gp_Pnt(p.x, p.y, p.z));
        // Close adds the edge from the last point back to the first, the counterpart of the
        // wrapped index in Ours. The wire must be closed before a face can be laid in it.
        polygon.Close();
        TopoDS_Shape const face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Shape();
        // Sweeping the face rather than its wire makes the result a solid. The prism's vector
        // carries both direction and length, and the revolution wants radians, so 90 degrees
        // becomes pi / 2.
        if (row.kind == 1)
            shape = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 1)).Shape();
        else
            shape = BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), row.angle * kPi / 180.0)
                        .Shape();
    }
    ns = paired_timing::ThreadNow() - start;
    Answer answer;
    if (measure) {
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
            ++answer.faces;
        answer.valid = BRepCheck_Analyzer(shape).IsValid();
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props, kMassAccuracy);
        answer.volume = std::fabs(props.Mass());
        GProp_GProps surface;
        BRepGProp::SurfaceProperties(shape, surface, kMassAccuracy);
        answer.area = surface.Mass();
    }
    return answer;
}

constexpr int kBurst = 8;
constexpr int kRounds = 21;

// One timing sample: the mean over kBurst builds of row r. It adds up the ns reported by each
// build instead of timing the loop, so that the work outside the builders' own clocks is not
// counted.
double Burst(int r, bool peer)
{
    double total = 0;
    for (int k = 0; k < kBurst; ++k) {
        double ns = 0;
        Answer const a = peer ? Peer(kRows[r], ns, false) : Ours(kRows[r], ns, false);
        benchmark::DoNotOptimize(a.faces);
        total += ns;
    }
    return total / kBurst;
}

// The block [0, 2n] x [0, 2] x [0, 1] with n square through holes of side 1,
// one feature each (the peer: a prism of each square cut from the block).
struct HoleAnswer {
    // For checking by hand: a block with n holes has 6 + 4n faces and volume 4n - n = 3n, so n =
    // 10 gives 46 faces and volume 30.
    unsigned long faces = 0;
    double volume = 0.0;
    bool valid = false;
};

// Builds the block, adds one shape set per hole and applies them all in a single DoApplyFeatures
// call. ns covers everything from the new B-rep to the end of that call, including the making of
// the profiles.
HoleAnswer OursHoles(int n, double& ns, bool measure)
{
    GkContext ctx(1000, 200, 200, 200);
    const double start = paired_timing::ThreadNow();
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    builder.CreateBox(2.0 * n, 2.0, 1.0, GkAxis2Placement());
    GkFeatureExecutive executive(ctx, brep, 1);
    for (int i = 0; i < n; ++i) {
        // Hole i spans x from 2i + 0.5 to 2i + 1.5, which leaves 0.5 of material at each end of
        // the block and 1 between neighbours. For n = 10 the last hole ends at 19.5 of 20, so
        // holes never touch and the face count stays predictable.
        double const x = 2.0 * i + 0.5;
        // The squares lie at z = 2, above the block's top at z = 1, and are swept downwards
        // through it.
        GkVector3d const p[4] = {GkVector3d(x, 0.5, 2), GkVector3d(x + 1, 0.5, 2), GkVector3d(x + 1, 1.5, 2),
                                 GkVector3d(x, 1.5, 2)};
        GkTA<GkCurve*> curves(ctx);
        for (int k = 0; k < 4; ++k) {
            GkLine* line = nullptr;
            GkLine::CreateLineSegment(ctx, 3, p[k], p[(k + 1) % 4], line);
            curves.Add(line);
        }
        GkAxis2Placement placement;
        GkVector3d down(0, 0, -1);
        executive.AddShapeSet(new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, down, 0.0, 0.0,
                                                          1, 0, 1, 0, 1, 1, 0.0, 0.0, 0));
    }
    GkBrep* result = nullptr;
    long const status = executive.DoApplyFeatures(result);
    ns = paired_timing::ThreadNow() - start;
    HoleAnswer answer;
    if (status == 1000 && result && measure) {
        GkTA<GkFace*> faces(ctx);
        result->GetFaces(faces);
        answer.faces = faces.GetSize();
        GkTA<GkEdge*> lamina(ctx);
        result->GetLaminaEdges(lamina);
        answer.valid = result->ValidatePointers() == 1000 && lamina.GetSize() == 0 && result->IsManifoldSolid();
        double area = 0.0;
        GkVector3d centroid;
        result->ComputeProperties(GkVector3d(0, 0, 0), area, answer.volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                  0.0);
        answer.volume = std::fabs(answer.volume);
    }
    // result may still be null after a failed run; deleting a null pointer does nothing.
    delete result;
    return answer;
}

// The holes are cut one after another, each cut taking the previous result as its input, so cut i
// works on a block that already has i holes. Our side hands over all n at once, which matters when
// the ratios for growing n are read.
HoleAnswer PeerHoles(int n, double& ns, bool measure)
{
    const double start = paired_timing::ThreadNow();
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(2.0 * n, 2.0, 1.0).Shape();
    for (int i = 0; i < n; ++i) {
        double const x = 2.0 * i + 0.5;
        // The prism starts at z = -1 and is 3 high, so it ends at z = 2 and sticks out of the
        // block by 1 on both sides. No end face of the tool coincides with a face of the block,
        // which keeps the cut free of coplanar faces.
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x, 0.5, -1), gp_Pnt(x + 1, 0.5, -1), gp_Pnt(x + 1, 1.5, -1),
                                           gp_Pnt(x, 1.5, -1), Standard_True);
        TopoDS_Shape const face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Shape();
        TopoDS_Shape const prism = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 3)).Shape();
        shape = BRepAlgoAPI_Cut(shape, prism).Shape();
    }
    ns = paired_timing::ThreadNow() - start;
    HoleAnswer answer;
    if (measure) {
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
            ++answer.faces;
        answer.valid = BRepCheck_Analyzer(shape).IsValid();
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        answer.volume = std::fabs(props.Mass());
    }
    return answer;
}

// The hole rows: answers, then the paired table; false when they disagree.
bool HoleRows()
{
    bool agree = true;
    // Each size is four times the one before, so a side whose cost grows linearly shows about four
    // times the time from row to row.
    int const sizes[] = {10, 40, 160};
    std::printf("\nBlock with through holes, ours / the peer's:\n");
    for (int n : sizes) {
        double ns;
        HoleAnswer const ours = OursHoles(n, ns, true), peer = PeerHoles(n, ns, true);
        // A peer volume of zero gives infinity or NaN here. Neither passes the <= 1e-6 test below,
        // so such a row counts as a disagreement.
        double const relative = std::fabs(ours.volume - peer.volume) / peer.volume;
        std::printf("  %3d holes: %lu / %lu faces, volume %.9f / %.9f (%.1e), valid %d / %d\n", n, ours.faces,
                    peer.faces, ours.volume, peer.volume, relative, (int)ours.valid, (int)peer.valid);
        agree = agree && ours.valid && peer.valid && ours.faces == peer.faces && relative <= 1e-6;
    }
    std::printf("\n| row | ratio | ours ms | peer ms |\n|---|---|---|---|\n");
    for (int n : sizes) {
        // The largest block gets 3 rounds and the others 7. Each sample is a single build, not a
        // burst as for the solids above.
        paired_timing::Paired const t = paired_timing::TimePaired(n > 40 ? 3 : 7, [n](bool peer) {
            double ns = 0;
            HoleAnswer const a = peer ? PeerHoles(n, ns, false) : OursHoles(n, ns, false);
            benchmark::DoNotOptimize(a.faces);
            return ns;
        });
        std::printf("| block with %d through holes | %.2f | %.1f | %.1f |\n", n, t.ratio, t.ours / 1e6,
                    t.peer / 1e6);
        std::fflush(stdout);
    }
    return agree;
}

} // namespace

// The answers of both sides, then the paired ratio table.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bool agree = true;
    std::printf("Faces, volume, area and validity, ours / the peer's; each against the other and the closed form:\n");
    for (const Row& row : kRows) {
        double ns;
        Answer const ours = Ours(row, ns, true), peer = Peer(row, ns, true);
        ClosedForm const exact = ClosedFormOf(row);
        // Relative distance of a from the reference b; a reference that is not positive gives 0
        // instead of a division. For example, off(6.000003, 6.0) is 5e-7, which is within the
        // limit.
        auto off = [](double a, double b) { return b > 0.0 ? std::fabs(a - b) / b : 0.0; };
        double const relative = off(ours.volume, peer.volume), relativeArea = off(ours.area, peer.area);
        std::printf("  %-28s %lu / %lu faces, valid %d / %d\n", row.name, ours.faces, peer.faces, (int)ours.valid,
                    (int)peer.valid);
        std::printf("    volume %.9f / %.9f (%.1e)", ours.volume, peer.volume, relative);
        if (exact.volume > 0.0)
            std::printf(", closed form %.9f (ours %.1e, peer %.1e)", exact.volume, off(ours.volume, exact.volume),
                        off(peer.volume, exact.volume));
        std::printf("\n    area   %.9f / %.9f (%.1e)", ours.area, peer.area, relativeArea);
        if (exact.area > 0.0)
            std::printf(", closed form %.9f (ours %.1e, peer %.1e)", exact.area, off(ours.area, exact.area),
                        off(peer.area, exact.area));
        std::printf("\n");
        // Equal answers: within 1e-6 of the peer's or of the closed form.
        bool const volumeAgrees =
            relative <= 1e-6 || (exact.volume > 0.0 && off(ours.volume, exact.volume) <= 1e-6);
        // The second way to pass tests only our value against the closed form, so a row can still
        // agree when the peer's own figure is the one that is off.
        bool const areaAgrees = relativeArea <= 1e-6 || (exact.area > 0.0 && off(ours.area, exact.area) <= 1e-6);
        // One bad row makes agree false for good, but the loop goes on, so the remaining rows are
        // still printed and the timings still run.
        agree = agree && ours.valid && peer.valid && ours.faces == peer.faces && volumeAgrees && areaAgrees;
    }
    if (!agree)
        std::printf("The answers do not all agree.\n");
    std::printf("\nTime per solid, ours over the peer's (median of %d paired rounds of %d):\n\n"
                "| row | ratio | ours us | peer us |\n|---|---|---|---|\n",
                kRounds, kBurst);
    for (int r = 0; r < kRowCount; ++r) {
        paired_timing::Paired const t =
            paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
        std::printf("| %s | %.2f | %.1f | %.1f |\n", kRows[r].name, t.ratio, t.ours / 1000, t.peer / 1000);
        std::fflush(stdout);
    }
    // HoleRows stands first on purpose: with the operands swapped, an earlier disagreement would
    // short-circuit the && and the hole rows would be neither checked nor timed.
    agree = HoleRows() && agree;
    benchmark::Shutdown();
    return agree ? 0 : 1;
}
