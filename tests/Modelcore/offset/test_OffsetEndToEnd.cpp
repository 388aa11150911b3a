// Offsets and shells of the unit cube through the executive's entry points,
// checked against closed forms.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkLoopuse.h"
#include "GkMerge.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetGeometryCreation.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;


GkBrep* unit_cube(GkContext const& ctx)
{
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    cube->SetTolerance(1e-6);
    return cube;
}

// The primitive builder's box of the lengths at the placement (its corner at
// the placement's origin) in a B-rep of its own; null when the builder fails.
GkBrep* BuiltBox(GkContext const& ctx, double x, double y, double z, double tolerance,
                 GkAxis2Placement const& at = GkAxis2Placement())
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(tolerance);
    long status = 0;
    {
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        status = builder.CreateBox(x, y, z, at);
    }
    EXPECT_EQ(1000, status);
    if (status == 1000)
        return brep;
    delete brep;
    return nullptr;
}

// An offset's result: a closed manifold solid of the faces and the volume,
// within the relative error.
void ExpectGrownSolid(GkBrep* result, unsigned long faces, double volume, double relative)
{
    gktest::SolidMeasure const m = gktest::MeasureSolid(result);
    EXPECT_EQ(faces, m.faces);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_TRUE(result->IsManifoldSolid());
    EXPECT_NEAR(volume, m.volume, relative * volume);
}

// A box an offset or shell refused, as the caller gave it: valid, its six
// faces closed, its volume.
void ExpectBoxKept(GkBrep* box, double volume, double within)
{
    ASSERT_EQ(1000, box->ValidatePointers());
    gktest::SolidMeasure const m = gktest::MeasureSolid(box);
    EXPECT_EQ(6ul, m.faces);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_NEAR(volume, m.volume, within);
}

TEST(OffsetEndToEnd, TheCubeGrowsAndShrinks)
{
    struct Row {
        double distance;
        int extend;
        unsigned long faces;
        double volume, area;
    };
    // Outward: the Minkowski sum with a ball (six planes, twelve quarter
    // cylinders, eight eighth spheres), or with extended edges a box again;
    // inward always a box.
    Row const rows[] = {
        {0.5, 0, 26, 4.0 + 0.75 * kPi + kPi / 6.0, 6.0 + 3.0 * kPi + kPi},
        {0.5, 1, 6, 8.0, 24.0},
        {-0.25, 0, 6, 0.125, 1.5},
    };
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        GkBrep* cube = unit_cube(ctx);
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, cube, row.distance, row.extend, 1, 1e-6, result))
            << row.distance;
        // The input went with the success.
        std::unique_ptr<GkBrep> offset(result);
        ASSERT_NE(nullptr, offset);
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << row.distance;
        EXPECT_EQ(0ul, m.lamina) << row.distance;
        EXPECT_EQ(row.faces, m.faces) << row.distance;
        EXPECT_NEAR(row.volume, m.volume, 1e-6 * row.volume) << row.distance;
        EXPECT_NEAR(row.area, m.area, 1e-6 * row.area) << row.distance;
    }
}

// A box of side 2 with its edge through (2, 0, 1) chamfered grows by the
// Steiner formula of a convex solid: its own faces, edges and vertices give
// the pieces (7 + 15 + 10), and V + A r + M r^2 / 2 + 4 pi r^3 / 3 its
// volume, M summing each edge's length times its turning angle (a right
// angle on the box's edges and the chamfer's ends, a quarter of one on its
// sides), the area being the derivative. The chamfer's corners, where the
// rounded edges meet at angles other than right ones, are corners whose
// edge pieces meet at points only.
TEST(OffsetEndToEnd, AChamferedBoxGrowsByTheSteinerFormula)
{
    struct Row {
        double chamfer, distance;
    } const rows[] = {{0.2, 0.1}, {0.4, 0.3}};
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        GkBrep* box = gktest::box(ctx, GkVector3d(1, 1, 1), 2.0);
        box->SetTolerance(1e-6);
        GkInterfaceCallbacks hooks(&ctx);
        GkInterface facade(hooks);
        unsigned long edge = 0;
        ASSERT_EQ(1000, facade.GetBrepEdgeIndex(box, GkVector3d(2, 0, 1), edge));
        GkTA<CFilletSet*> sets(ctx);
        GkTA<double> none(ctx);
        int set = -1;
        long status = GkInterface::AddEdgeUnique(box, edge, sets, set, row.chamfer, none, none, 2, 0, 1.0, 0, 0.0,
                                                 100.0, GkVector3d(0, 0, 0));
        // A chamfer that goes names its B-rep in place of the box, which goes.
        if (status == 1000)
            status = facade.PostProcess(ctx, box, sets, 0, 0, 0, nullptr);
        for (unsigned long i = 0; i < sets.GetSize(); ++i)
            delete sets[i];
        std::unique_ptr<GkBrep> guard(box);
        ASSERT_EQ(1000, status) << row.chamfer;
        double const c = row.chamfer, r = row.distance;
        double const v0 = 8.0 - c * c, a0 = 24.0 - 4.0 * c - c * c + 2.0 * std::sqrt(2.0) * c;
        gktest::SolidMeasure const before = gktest::MeasureSolid(box);
        ASSERT_EQ(7ul, before.faces) << row.chamfer;
        ASSERT_NEAR(v0, before.volume, 1e-12) << row.chamfer;
        ASSERT_NEAR(a0, before.area, 1e-12) << row.chamfer;
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, box, r, 0, 1, 1e-6, result)) << row.chamfer;
        // The input went with the success.
        guard.release();
        std::unique_ptr<GkBrep> offset(result);
        ASSERT_NE(nullptr, offset);
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << row.chamfer;
        EXPECT_EQ(0ul, m.lamina) << row.chamfer;
        EXPECT_EQ(32ul, m.faces) << row.chamfer;
        double const M = kPi / 2.0 * (22.0 - 4.0 * c) + kPi / 4.0 * 4.0 + kPi / 2.0 * 2.0 * std::sqrt(2.0) * c;
        double const volume = v0 + a0 * r + M * r * r / 2.0 + 4.0 * kPi * r * r * r / 3.0;
        double const area = a0 + M * r + 4.0 * kPi * r * r;
        EXPECT_NEAR(volume, m.volume, 1e-12 * volume) << row.chamfer;
        EXPECT_NEAR(area, m.area, 1e-12 * area) << row.chamfer;
    }
}

// With its edges extended a box grows into a box again: every edge is where
// two of the grown planes meet, so along it two coordinates are those of
// the grown box's faces, and every vertex is one of its corners.
TEST(OffsetEndToEnd, AnExtendedBoxMeetsAlongItsPlanesLines)
{
    struct Row {
        double side, distance;
    } const rows[] = {{1.0, 0.5}, {2.0, 0.2}, {1.0, 0.3}, {3.0, 0.05}};
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        GkBrep* box = gktest::box(ctx, GkVector3d(0.5 * row.side, 0.5 * row.side, 0.5 * row.side), row.side);
        box->SetTolerance(1e-6);
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, box, row.distance, 1, 1, 1e-6, result)) << row.side;
        std::unique_ptr<GkBrep> offset(result);
        ASSERT_NE(nullptr, offset);
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << row.side;
        EXPECT_EQ(0ul, m.lamina) << row.side;
        EXPECT_EQ(6ul, m.faces) << row.side;
        double const lo = -row.distance, hi = row.side + row.distance;
        EXPECT_NEAR((hi - lo) * (hi - lo) * (hi - lo), m.volume, 1e-9) << row.side;
        auto onFace = [&](double c) { return std::fabs(c - lo) <= 1e-15 || std::fabs(c - hi) <= 1e-15 * hi; };
        GkTA<GkEdge*> edges(ctx);
        offset->GetEdges(edges);
        ASSERT_EQ(12ul, edges.GetSize()) << row.side;
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkExtent1d const interval = edges[e]->GetInterval();
            for (int k = 0; k <= 4; ++k) {
                GkVector3d p;
                ASSERT_EQ(1000, edges[e]->GetCurve()->EvaluatePoint(interval.Evaluate(k / 4.0), p)) << row.side;
                int const on = onFace(p.x) + onFace(p.y) + onFace(p.z);
                EXPECT_LE(2, on) << row.side << " edge " << e << " at " << k;
                if (k == 0 || k == 4) {
                    EXPECT_EQ(3, on) << row.side << " edge " << e << " end " << k;
                }
            }
        }
    }
}

TEST(OffsetEndToEnd, AShellOpenOnTopKeepsTheInput)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> cube(unit_cube(ctx));
    GkTA<GkFace*> faces(ctx), top(ctx);
    cube->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        faces[i]->CalculateBoundingBox(box);
        if (box.GetMin().z > 1.0 - 1e-9)
            top.Add(faces[i]);
    }
    ASSERT_EQ(1ul, top.GetSize());
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, GkOffsetExecutive::ShellBrep(ctx, cube.get(), -0.1, 0, 1, 0, 0, top, 1e-6, result));
    std::unique_ptr<GkBrep> shell(result);
    ASSERT_NE(nullptr, shell);
    EXPECT_NE(cube.get(), shell.get());
    gktest::SolidMeasure const m = gktest::MeasureSolid(shell.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(11ul, m.faces);
    // The cube less the inner box 0.8 x 0.8 x 0.9 open through the top.
    EXPECT_NEAR(0.424, m.volume, 1e-6 * 0.424);
    // The caller's cube is left as it was.
    EXPECT_NEAR(1.0, gktest::MeasureSolid(cube.get()).volume, 1e-9);
}

TEST(OffsetEndToEnd, ASolidShelledWithTheBuildSwitchIsOpenAtItsFace)
{
    // With the switch that builds a solid from an open shell, a closed solid
    // came back as two nested closed shells with 1000: the open face kept,
    // the inner shell's copy of it lying on it. Each row opens one face of
    // the unit cube (any of the six) or one cap of the cylinder r 0.5, h 1.
    struct Row {
        int cylinder;
        double distance;
        int extend;
        unsigned long faces;
        double volume, area;
    };
    Row const rows[] = {
        // 1 - 0.8 * 0.8 * 0.9; outer 5, inner 0.64 + 4 * 0.72, rim 0.36.
        {0, -0.1, 0, 11, 0.424, 8.88},
        {0, -0.1, 1, 11, 0.424, 8.88},
        // 1.2 * 1.2 * 1.1 - 1; outer 1.44 + 4 * 1.32, inner 5, rim 0.44.
        {0, 0.1, 1, 11, 0.584, 12.16},
        // pi (0.5^2 - 0.4^2 * 0.9); pi (1 + 0.25 + 0.72 + 0.16 + 0.09).
        {1, -0.1, 0, 5, kPi * 0.106, kPi * 2.22},
        // pi (0.6^2 * 1.1 - 0.5^2); pi (1.32 + 0.36 + 1 + 0.25 + 0.11).
        {1, 0.1, 1, 5, kPi * 0.146, kPi * 3.04},
    };
    for (Row const& row : rows) {
        for (unsigned long open = 0; open < 6; ++open) {
            GkContext ctx(1000, 200, 200, 200);
            GkBrep* solid = row.cylinder ? gktest::cylinder(ctx, GkVector3d(0, 0, 0), 0.5, 1.0, 0, 1e-6)
                                         : unit_cube(ctx);
            solid->SetTolerance(1e-6);
            GkTA<GkFace*> faces(ctx), opened(ctx);
            solid->GetFaces(faces);
            ASSERT_EQ(row.cylinder ? 3ul : 6ul, faces.GetSize());
            if (open >= faces.GetSize()) {
                delete solid;
                break;
            }
            GkExtent3d box;
            faces[open]->CalculateBoundingBox(box);
            if (row.cylinder && box.GetMax().z - box.GetMin().z > 1e-9) {
                delete solid;
                continue;
            }
            opened.Add(faces[open]);
            GkBrep* result = nullptr;
            ASSERT_EQ(1000, GkOffsetExecutive::ShellBrep(ctx, solid, row.distance, row.extend, 1, 1, 0, opened, 1e-6,
                                                         result))
                << row.cylinder << " " << row.distance << " face " << open;
            // The input went with the success, as a built solid's does.
            std::unique_ptr<GkBrep> shell(result);
            ASSERT_NE(nullptr, shell);
            EXPECT_TRUE(shell->IsManifoldSolid()) << row.cylinder << " " << row.distance << " face " << open;
            gktest::SolidMeasure const m = gktest::MeasureSolid(shell.get());
            ASSERT_EQ(1000, m.status);
            EXPECT_EQ(0ul, m.lamina);
            EXPECT_EQ(row.faces, m.faces) << row.cylinder << " " << row.distance << " face " << open;
            EXPECT_NEAR(row.volume, m.volume, 1e-6 * row.volume) << row.cylinder << " " << row.distance << " face " << open;
            EXPECT_NEAR(row.area, m.area, 1e-6 * row.area) << row.cylinder << " " << row.distance << " face " << open;
            GkTA<GkRegion*> regions(ctx);
            shell->GetRegions(regions);
            EXPECT_EQ(2ul, regions.GetSize()) << row.cylinder << " " << row.distance << " face " << open;
        }
    }
}

TEST(OffsetEndToEnd, AStudBlockShellOpenOnTopAtACoarseTolerance)
{
    // At a stud's foot the rounding pipe of one base edge ends tangent to
    // the pipe of the next one, and the end arc grazes that pipe for a
    // short stretch. Within 0.0002 the arc's far end is a doubtful corner
    // of the other pipe's face: the arc must not be taken for a piece of
    // that face, whose surface lies up to 0.015 away from it.
    int const k = 3;
    double const r = 0.05;
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> block(gktest::stud_block(ctx, k));
    block->SetTolerance(1.7e-4);
    GkTA<GkFace*> faces(ctx), top(ctx);
    block->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        faces[i]->CalculateBoundingBox(box);
        if (box.GetMin().z > 2.0 - 1e-9)
            top.Add(faces[i]);
    }
    ASSERT_EQ((unsigned long)(k * k), top.GetSize());
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, GkOffsetExecutive::ShellBrep(ctx, block.get(), -r, 0, 1, 0, 0, top, 1e-5, result));
    std::unique_ptr<GkBrep> shell(result);
    ASSERT_NE(nullptr, shell);
    gktest::SolidMeasure const m = gktest::MeasureSolid(shell.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    // Outside the block's own 5k^2 + 6 faces (each stud top with its hole); inside
    // the slab's six and, for each stud, four walls and four pipes.
    EXPECT_EQ((unsigned long)(13 * k * k + 12), m.faces);
    // The block less the hollow: the slab's inner box, the studs' shafts
    // open to the top, along each stud's base edge the part of an r x r
    // square outside the pipe, and at each of its corners the part of an
    // r cube outside two crossing pipes (an eighth of their common part,
    // 16 r^3 / 3, counted back).
    double const w = 2.0 * k + 1.0;
    double const hollow = (w - 2 * r) * (w - 2 * r) * (1 - 2 * r) +
                          k * k *
                              ((1 - 2 * r) * (1 - 2 * r) * (1 + r) + 4 * (1 - kPi / 4) * r * r * (1 - 2 * r) +
                               4 * (5.0 / 3.0 - kPi / 2) * r * r * r);
    double const volume = w * w + k * k - hollow;
    EXPECT_NEAR(7.478685834706, volume, 1e-9);
    EXPECT_NEAR(volume, m.volume, 1e-6 * volume);
}

TEST(OffsetEndToEnd, AStudBlockGrowsWithoutPiecesAtItsConcaveEdges)
{
    // The slab's top plane, lifted by r, cuts the lifted stud sides and the
    // quarter cylinders of the stud's vertical edges at z = 1 + r; what lies
    // below is inside the grown solid and must go.
    double const r = 0.05;
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* block = gktest::stud_block(ctx, 1);
    block->SetTolerance(1e-6);
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, block, r, 0, 1, 1e-6, result));
    std::unique_ptr<GkBrep> offset(result);
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ(1000, offset->ValidatePointers());
    gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(43ul, m.faces);
    // Told apart by their boxes: a plane is thin in one direction, a quarter
    // cylinder in two, an eighth sphere in all three.
    unsigned long kinds[4] = {0, 0, 0, 0};
    GkTA<GkFace*> faces(ctx);
    offset->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        faces[i]->CalculateBoundingBox(box);
        GkVector3d const size = box.GetMax() - box.GetMin();
        int thin = (size.x < 1.5 * r) + (size.y < 1.5 * r) + (size.z < 1.5 * r);
        ++kinds[thin];
    }
    EXPECT_EQ(0ul, kinds[0]);
    EXPECT_EQ(11ul, kinds[1]);
    EXPECT_EQ(20ul, kinds[2]);
    EXPECT_EQ(12ul, kinds[3]);
    double const volume = 10.0 + 34.0 * r + (9.0 * kPi - 4.0) * r * r + kPi * r * r * r;
    EXPECT_NEAR(11.761078533787469, volume, 1e-12);
    EXPECT_NEAR(volume, m.volume, 1e-6 * volume);
}

// The extended offset of the box [-1, 1]^3 less a cylinder of radius 0.5,
// with the heap shifted by a different amount before each run: the kernel's
// maps hash addresses, and no answer may follow them. The hole's circles
// are approximated, so each run is checked against the closed form only
// within the tolerance, but against the first run bit for bit.
struct ExtendedHoleAnswer {
    gktest::SolidMeasure solid;
    std::vector<double> faceAreas;
};

ExtendedHoleAnswer ExtendedHoleOffset(size_t shift)
{
    ExtendedHoleAnswer answer;
    std::vector<char> pad(shift, 1);
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* brep = gktest::box_minus_cylinder(ctx, 0.5);
    brep->SetTolerance(1e-6);
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, brep, 0.2, 1, 0, 1e-6, result)) << shift;
    std::unique_ptr<GkBrep> offset(result);
    if (!offset)
        return answer;
    answer.solid = gktest::MeasureSolid(offset.get());
    GkTA<GkFace*> faces(ctx);
    offset->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double area = 0.0, volume = 0.0;
        GkTA<GkVector3d> moments(ctx);
        EXPECT_EQ(1000, faces[i]->ComputePreciseProperties((GkOrTy)0, 1e-9, GkVector3d(0, 0, 0), 1.0, 0.0, area,
                                                           volume, moments));
        answer.faceAreas.push_back(area);
    }
    return answer;
}

TEST(OffsetEndToEnd, AnExtendedOffsetDoesNotFollowTheHeapLayout)
{
    // The box grows to side 2.4, the hole shrinks to radius 0.3.
    double const volume = 2.4 * 2.4 * 2.4 - 0.3 * 0.3 * 2.4 * kPi;
    double const area = 6 * 2.4 * 2.4 - 2 * 0.09 * kPi + 2 * kPi * 0.3 * 2.4;
    ExtendedHoleAnswer const first = ExtendedHoleOffset(0);
    ASSERT_EQ(1000, first.solid.status);
    EXPECT_EQ(0ul, first.solid.lamina);
    EXPECT_EQ(7ul, first.solid.faces);
    EXPECT_NEAR(volume, first.solid.volume, 1e-6 * volume);
    EXPECT_NEAR(area, first.solid.area, 1e-6 * area);
    // Shifts of a few 16-byte steps up to most of the hash's 64 KiB period.
    size_t const shifts[] = {16, 48, 272, 1040, 4112, 9000, 23456, 40000, 61424};
    for (size_t shift : shifts) {
        ExtendedHoleAnswer const again = ExtendedHoleOffset(shift);
        ASSERT_EQ(1000, again.solid.status) << shift;
        EXPECT_EQ(first.solid.faces, again.solid.faces) << shift;
        EXPECT_EQ(first.solid.volume, again.solid.volume) << shift;
        EXPECT_EQ(first.solid.area, again.solid.area) << shift;
        EXPECT_EQ(first.faceAreas, again.faceAreas) << shift;
    }
}

// The box [0, 2]^3 less a cylinder of radius 0.5 about x = y = 1 that
// pierces it, or null (reported) when the boolean fails.
GkBrep* PiercedBox(GkContext const& ctx)
{
    GkBrep* box = gktest::box(ctx, GkVector3d(1, 1, 1), 2.0);
    box->SetTolerance(1e-6);
    // The merge takes the tool in.
    GkBrep* tool = gktest::cylinder(ctx, GkVector3d(1, 1, -0.5), 0.5, 3.0);
    tool->SetTolerance(1e-6);
    GkBrep* brep = nullptr;
    long status = 0;
    {
        GkMerge engine(ctx, box, tool, 1e-6, 0.3490658503988659);
        status = engine.ManifoldBoolean((GkBooleanOperationType)2, brep);
    }
    EXPECT_EQ(1000, status);
    if (brep != box)
        delete box;
    return status == 1000 ? brep : nullptr;
}

// The extended offset by distance (by 0.2 unless told) of the pierced box,
// its pieces merged when asked.
std::unique_ptr<GkBrep> ExtendedPiercedBoxOffset(GkContext const& ctx, double distance = 0.2, int merge = 0)
{
    GkBrep* brep = PiercedBox(ctx);
    if (!brep)
        return nullptr;
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, brep, distance, 1, merge, 1e-6, result)) << distance;
    return std::unique_ptr<GkBrep>(result);
}

// The hole's face comes back onto its cylinder: its domain spans the whole
// turn and the height of the grown box (z in [-0.2, 2.2]), and every trim of
// the face lies inside it.
TEST(OffsetEndToEnd, AnExtendedHoleKeepsItsCylinderAndATrimmedDomain)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> offset = ExtendedPiercedBoxOffset(ctx);
    ASSERT_TRUE(offset);
    GkTA<GkFace*> faces(ctx);
    offset->GetFaces(faces);
    unsigned long cylinders = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurface();
        ASSERT_TRUE(surface);
        if (surface->GetType() != 15013)
            continue;
        ++cylinders;
        GkExtent2d const D = faces[i]->GetUVDomain();
        GkExtent2d const N = surface->GetNaturalUVDomain();
        int const uTurns = surface->IsClosed(N, GK_SURF_PARAM_U, nullptr) ? 1 : 0;
        ASSERT_NE(uTurns, surface->IsClosed(N, GK_SURF_PARAM_V, nullptr) ? 1 : 0);
        EXPECT_EQ(uTurns ? N.GetMin().x : N.GetMin().y, uTurns ? D.GetMin().x : D.GetMin().y);
        EXPECT_EQ(uTurns ? N.GetMax().x : N.GetMax().y, uTurns ? D.GetMax().x : D.GetMax().y);
        GkVector3d low, high;
        ASSERT_EQ(1000, surface->EvaluatePoint(D.GetMin(), low));
        ASSERT_EQ(1000, surface->EvaluatePoint(D.GetMax(), high));
        EXPECT_NEAR(-0.2, low.z, 1e-12);
        EXPECT_NEAR(2.2, high.z, 1e-12);
        EXPECT_NEAR(0.3, std::hypot(low.x - 1.0, low.y - 1.0), 1e-9);
        GkTA<GkLoopuse*> loopuses(ctx);
        faces[i]->GetUpwardLoopuses(loopuses);
        unsigned long trims = 0;
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            GkTA<GkEdgeuse*> ring(ctx);
            loopuses[l]->GetEdgeuses(ring);
            for (unsigned long k = 0; k < ring.GetSize(); ++k) {
                GkBSplineCurve* trim = ring[k]->GetUVTrimCurve();
                ASSERT_TRUE(trim);
                ++trims;
                GkExtent1d const T = trim->GetNaturalInterval();
                for (int j = 0; j <= 64; ++j) {
                    GkVector3d q;
                    ASSERT_EQ(1000, trim->EvaluatePoint(T.Evaluate(j / 64.0), q));
                    EXPECT_TRUE(D.ContainsPoint2d(GkVector2d(q.x, q.y), 1e-12)) << q.x << " " << q.y;
                }
            }
        }
        // Two circles and the seam from either side.
        EXPECT_EQ(4ul, trims);
    }
    EXPECT_EQ(1ul, cylinders);
}

// The grown planes meet the shrunk hole in exact circles: radius 0.3 about
// x = y = 1 at z = -0.2 and z = 2.2 along their whole length (a traced
// intersection strays by some 1e-7), and the solid measures as its closed
// form does.
TEST(OffsetEndToEnd, AnExtendedHoleMeetsThePlanesInExactCircles)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> offset = ExtendedPiercedBoxOffset(ctx);
    ASSERT_TRUE(offset);
    GkTA<GkEdge*> edges(ctx);
    offset->GetEdges(edges);
    double heights[2] = {0.0, 0.0};
    unsigned long circles = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* curve = edges[i]->GetCurve();
        ASSERT_TRUE(curve);
        GkExtent1d const I = edges[i]->GetInterval();
        GkVector3d start, end;
        ASSERT_EQ(1000, curve->EvaluatePoint(I.GetMin(), start));
        ASSERT_EQ(1000, curve->EvaluatePoint(I.GetMax(), end));
        if ((end - start).Length() > 1e-9)
            continue;
        ASSERT_LT(circles, 2ul);
        heights[circles++] = start.z;
        for (int j = 0; j <= 64; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, curve->EvaluatePoint(I.Evaluate(j / 64.0), p));
            EXPECT_NEAR(0.3, std::hypot(p.x - 1.0, p.y - 1.0), 1e-12) << j;
            EXPECT_NEAR(start.z, p.z, 1e-12) << j;
        }
    }
    ASSERT_EQ(2ul, circles);
    EXPECT_NEAR(-0.2, std::min(heights[0], heights[1]), 1e-12);
    EXPECT_NEAR(2.2, std::max(heights[0], heights[1]), 1e-12);
    gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(7ul, m.faces);
    double const volume = 2.4 * 2.4 * 2.4 - 0.3 * 0.3 * 2.4 * kPi;
    double const area = 6 * 2.4 * 2.4 - 2 * 0.09 * kPi + 2 * kPi * 0.3 * 2.4;
    EXPECT_NEAR(volume, m.volume, 1e-9 * volume);
    EXPECT_NEAR(area, m.area, 1e-9 * area);
}

// Grown or shrunk, merged or not, the pierced box stays a box with a hole:
// 7 faces, 15 edges (the box's 12, two circles, the seam) and 10 vertices,
// measuring as its closed form does. Merged at 0.4 the traced circles once
// left an edge and a vertex too many.
TEST(OffsetEndToEnd, AnExtendedPiercedBoxKeepsItsTopologyAndClosedForm)
{
    struct Row {
        double distance;
        int merge;
    } const rows[] = {{0.2, 0}, {0.2, 1}, {0.4, 1}, {-0.1, 1}, {0.05, 0}};
    for (const Row& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> offset = ExtendedPiercedBoxOffset(ctx, row.distance, row.merge);
        ASSERT_TRUE(offset) << row.distance;
        GkTA<GkVertex*> vertices(ctx);
        offset->GetVertices(vertices);
        GkTA<GkEdge*> edges(ctx);
        offset->GetEdges(edges);
        EXPECT_EQ(10ul, vertices.GetSize()) << row.distance << " " << row.merge;
        EXPECT_EQ(15ul, edges.GetSize()) << row.distance << " " << row.merge;
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << row.distance;
        EXPECT_EQ(0ul, m.lamina) << row.distance;
        EXPECT_EQ(7ul, m.faces) << row.distance;
        double const side = 2.0 + 2.0 * row.distance, r = 0.5 - row.distance;
        double const volume = side * side * side - kPi * r * r * side;
        double const area = 6.0 * side * side - 2.0 * kPi * r * r + 2.0 * kPi * r * side;
        EXPECT_NEAR(volume, m.volume, 1e-12 * volume) << row.distance << " " << row.merge;
        EXPECT_NEAR(area, m.area, 1e-12 * area) << row.distance << " " << row.merge;
    }
}

// Grown with arcs, the pierced box keeps its planes' rims exactly on the
// hole's circles, radius 0.5 about x = y = 1 at z = -d and z = 2 + d (made
// span by span they strayed by some 1e-13), and measures as the Steiner
// formula gives: V + S d + M d^2 with M = 4 pi + pi^2 / 2 from the box's
// edges, the hole and its two rims (the d^3 terms of the corners and the rims
// cancel).
TEST(OffsetEndToEnd, AnArcsOffsetOfThePiercedBoxKeepsItsRimsOnTheirCircles)
{
    for (double const d : {0.2, 0.4}) {
        GkContext ctx(1000, 200, 200, 200);
        GkBrep* brep = PiercedBox(ctx);
        ASSERT_TRUE(brep);
        GkBrep* made = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, brep, d, 0, 1, 1e-6, made)) << d;
        std::unique_ptr<GkBrep> offset(made);
        GkTA<GkEdge*> edges(ctx);
        offset->GetEdges(edges);
        unsigned long rims = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            ASSERT_TRUE(curve);
            GkExtent1d const I = edges[i]->GetInterval();
            GkVector3d start, middle;
            ASSERT_EQ(1000, curve->EvaluatePoint(I.GetMin(), start));
            ASSERT_EQ(1000, curve->EvaluatePoint(I.Evaluate(0.5), middle));
            double const z = start.z;
            if (std::fabs(z + d) > 1e-9 && std::fabs(z - 2.0 - d) > 1e-9)
                continue;
            if (std::fabs(std::hypot(middle.x - 1.0, middle.y - 1.0) - 0.5) > 1e-9)
                continue;
            ++rims;
            for (int j = 0; j <= 64; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, curve->EvaluatePoint(I.Evaluate(j / 64.0), p));
                EXPECT_NEAR(0.5, std::hypot(p.x - 1.0, p.y - 1.0), 1e-14) << d << " " << j;
                EXPECT_NEAR(z, p.z, 1e-14) << d << " " << j;
            }
        }
        EXPECT_EQ(2ul, rims) << d;
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << d;
        EXPECT_EQ(0ul, m.lamina) << d;
        EXPECT_EQ(29ul, m.faces) << d;
        double const M = 4.0 * kPi + kPi * kPi / 2.0;
        double const volume = (8.0 - kPi / 2.0) + (24.0 + 1.5 * kPi) * d + M * d * d;
        double const area = (24.0 + 1.5 * kPi) + 2.0 * M * d;
        EXPECT_NEAR(volume, m.volume, 5e-15 * volume) << d;
        EXPECT_NEAR(area, m.area, 5e-15 * area) << d;
    }
}

// The merge of the offset's pieces hands each piece's curves, trims and
// surfaces to the result before the piece goes: every edge and face of the
// result owns a curve or surface of its own, every edgeuse's trim is its
// pair's alone and leads from the use's start vertex on the face's surface,
// and the solid measures as it did.
TEST(OffsetEndToEnd, TheMergedPiecesLeaveTheirGeometryToTheResultAlone)
{
    struct Row {
        double size, distance;
        bool pierced;
        unsigned long faces, edges, vertices, trims;
    };
    Row const rows[] = {
        {1.0, 0.5, false, 26, 48, 24, 96},
        {2.0, 0.2, false, 26, 48, 24, 96},
        {2.0, 0.2, true, 29, 55, 28, 110},
        {1.0, -0.25, false, 6, 12, 8, 16},
    };
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        GkVector3d const centre(row.size / 2.0, row.size / 2.0, row.size / 2.0);
        GkBrep* brep = gktest::box(ctx, centre, row.size);
        brep->SetTolerance(1e-6);
        if (row.pierced) {
            GkBrep* tool = gktest::cylinder(ctx, GkVector3d(1, 1, -0.5), 0.5, 3.0);
            tool->SetTolerance(1e-6);
            GkBrep* pierced = nullptr;
            {
                GkMerge engine(ctx, brep, tool, 1e-6, 0.3490658503988659);
                ASSERT_EQ(1000, engine.ManifoldBoolean((GkBooleanOperationType)2, pierced));
            }
            if (pierced != brep)
                delete brep;
            brep = pierced;
        }
        GkBrep* made = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, brep, row.distance, 0, 1, 1e-6, made)) << row.size;
        std::unique_ptr<GkBrep> offset(made);
        ASSERT_EQ(1000, offset->ValidatePointers()) << row.size;
        GkTA<GkEdge*> edges(ctx);
        offset->GetEdges(edges);
        GkTA<GkVertex*> vertices(ctx);
        offset->GetVertices(vertices);
        EXPECT_EQ(row.edges, edges.GetSize()) << row.size;
        EXPECT_EQ(row.vertices, vertices.GetSize()) << row.size;
        std::vector<const GkObject*> held;
        unsigned long trims = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            ASSERT_TRUE(curve) << row.size << " " << i;
            EXPECT_EQ(static_cast<GkObject*>(edges[i]), curve->GetOwner()) << row.size << " " << i;
            held.push_back(curve);
            GkTA<GkEdgeuse*> uses(ctx);
            edges[i]->GetEdgeuses(uses);
            for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                GkBSplineCurve* trim = uses[u]->GetUVTrimCurvePointer();
                if (!trim)
                    continue;
                ++trims;
                held.push_back(trim);
                GkBSplineCurve* const pair = uses[u]->GetUVTrimCurve();
                EXPECT_EQ(trim, pair) << row.size << " " << i;
                GkFace* face = uses[u]->GetFace();
                ASSERT_TRUE(face && face->GetSurface()) << row.size << " " << i;
                GkExtent1d const range = trim->GetNaturalInterval();
                GkVector3d uv, point;
                ASSERT_EQ(1000, trim->EvaluatePoint(uses[u]->GetOrientation() == 1 ? range.GetMin() : range.GetMax(),
                                                    uv));
                ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(GkVector2d(uv.x, uv.y), point));
                GkVertexuse* startUse = uses[u]->GetVertexuse();
                GkVertex* start = startUse ? startUse->GetVertex() : nullptr;
                ASSERT_TRUE(start) << row.size << " " << i;
                EXPECT_LE((point - start->GetPoint()).Length(), 1e-6) << row.size << " " << i << " " << u;
            }
        }
        EXPECT_EQ(row.trims, trims) << row.size;
        GkTA<GkFace*> faces(ctx);
        offset->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkSurface* surface = faces[i]->GetSurfacePointer();
            ASSERT_TRUE(surface) << row.size << " " << i;
            EXPECT_EQ(static_cast<GkObject*>(faces[i]), surface->GetOwner()) << row.size << " " << i;
            held.push_back(surface);
        }
        std::vector<const GkObject*> sorted = held;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << row.size;
        gktest::SolidMeasure const m = gktest::MeasureSolid(offset.get());
        ASSERT_EQ(1000, m.status) << row.size;
        EXPECT_EQ(0ul, m.lamina) << row.size;
        EXPECT_EQ(row.faces, m.faces) << row.size;
    }
}

// Every word of a solid in list order: each vertex's point and tolerance;
// each edge's tolerance, interval and curve (its kind, points along it and,
// for a B-spline, its knots, poles and weights), and each of its edgeuses'
// trim the same way; each face's domain, its surface's kind and points of it.
std::vector<uint64_t> solid_words(GkContext const& ctx, GkBrep const& brep)
{
    std::vector<uint64_t> words;
    auto add = [&words](double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        words.push_back(bits);
    };
    auto addVector = [&add](GkVector3d const& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    };
    auto addCurve = [&](GkCurve const* curve, GkExtent1d const& range) {
        words.push_back(curve ? (uint64_t)curve->GetType() : 0u);
        if (!curve)
            return;
        add(range.GetMin());
        add(range.GetMax());
        for (int k = 0; k <= 4; ++k) {
            GkVector3d p;
            words.push_back((uint64_t)curve->EvaluatePoint(range.Evaluate(k / 4.0), p));
            addVector(p);
        }
        if (!curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            return;
        GkBSplineCurve const* spline = static_cast<GkBSplineCurve const*>(curve);
        GkTA<double> knots(ctx), weights(ctx);
        GkTA<unsigned long> multiplicities(ctx);
        GkTA<GkVector3d> poles(ctx);
        words.push_back((uint64_t)spline->GetKnots(knots, &multiplicities));
        words.push_back((uint64_t)spline->GetControlPolygon(poles, weights));
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            add(knots[i]);
            words.push_back(multiplicities[i]);
        }
        for (unsigned long i = 0; i < poles.GetSize(); ++i)
            addVector(poles[i]);
        for (unsigned long i = 0; i < weights.GetSize(); ++i)
            add(weights[i]);
    };
    GkTA<GkVertex*> vertices(ctx);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        addVector(vertices[i]->GetPoint());
        add(vertices[i]->GetTolerance());
    }
    GkTA<GkEdge*> edges(ctx);
    brep.GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        add(edges[i]->GetTolerance());
        addCurve(edges[i]->GetCurve(), edges[i]->GetInterval());
        GkTA<GkEdgeuse*> uses(ctx);
        edges[i]->GetEdgeuses(uses);
        for (unsigned long u = 0; u < uses.GetSize(); ++u) {
            GkBSplineCurve const* trim = uses[u]->GetUVTrimCurvePointer();
            words.push_back((uint64_t)uses[u]->GetOrientation());
            addCurve(trim, trim ? trim->GetNaturalInterval() : GkExtent1d());
        }
    }
    GkTA<GkFace*> faces(ctx);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent2d const domain = faces[i]->GetUVDomain();
        add(domain.GetMin().x);
        add(domain.GetMin().y);
        add(domain.GetMax().x);
        add(domain.GetMax().y);
        GkSurface const* surface = faces[i]->GetSurfacePointer();
        words.push_back(surface ? (uint64_t)surface->GetType() : 0u);
        for (int k = 0; surface && k < 9; ++k) {
            GkVector3d p;
            words.push_back((uint64_t)surface->EvaluatePoint(domain.Evaluate((k % 3) / 2.0, (k / 3) / 2.0), p));
            addVector(p);
        }
    }
    return words;
}

// An entry point's run lets its pieces' copies take the curves over, as
// the pieces go once it is done; the executive's own run hands its pieces
// out whole and copies. Both give the same solid to the bit, and the pieces
// handed out keep every edge's curve and every trim they were made with.
TEST(OffsetEndToEnd, AnEntryPointsRunGivesTheExecutivesOwnRunsSolidToTheBit)
{
    struct Row {
        double size, distance;
        bool pierced;
    };
    Row const rows[] = {{1.0, 0.5, false}, {2.0, 0.2, false}, {2.0, 0.2, true}, {1.0, -0.25, false}};
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        auto operand = [&]() -> GkBrep* {
            if (row.pierced)
                return PiercedBox(ctx);
            GkVector3d const centre(row.size / 2.0, row.size / 2.0, row.size / 2.0);
            GkBrep* brep = gktest::box(ctx, centre, row.size);
            brep->SetTolerance(1e-6);
            return brep;
        };
        GkBrep* made = nullptr;
        ASSERT_EQ(1000, GkOffsetExecutive::OffsetBrep(ctx, operand(), row.distance, 0, 1, 1e-6, made)) << row.size;
        std::unique_ptr<GkBrep> taken(made);
        std::unique_ptr<GkBrep> input(operand());
        ASSERT_TRUE(input);
        GkBrep* result = nullptr;
        GkBrep* pieces = nullptr;
        {
            GkOffsetGeometryCreation geometry(std::fabs(row.distance), 1e-6);
            GkOffsetExecutive executive(ctx, GK_OFFSET_OPERATION_OFFSET, &geometry, input.get());
            if (row.distance < 0.0)
                executive.SetInset(1);
            executive.SetMergeResults(1);
            ASSERT_EQ(1000, executive.DoSolidOffset(result, 0)) << row.size;
            pieces = executive.GetOffsetBrep();
        }
        std::unique_ptr<GkBrep> copied(result);
        std::unique_ptr<GkBrep> held(pieces != result ? pieces : nullptr);
        ASSERT_TRUE(copied && held) << row.size;
        EXPECT_EQ(solid_words(ctx, *taken), solid_words(ctx, *copied)) << row.size;
        GkTA<GkEdge*> edges(ctx);
        held->GetEdges(edges);
        EXPECT_LT(0ul, edges.GetSize()) << row.size;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            ASSERT_TRUE(curve) << row.size << " " << i;
            EXPECT_EQ(static_cast<GkObject*>(edges[i]), curve->GetOwner()) << row.size << " " << i;
            GkTA<GkEdgeuse*> uses(ctx);
            edges[i]->GetEdgeuses(uses);
            for (unsigned long u = 0; u < uses.GetSize(); ++u)
                EXPECT_TRUE(uses[u]->GetUVTrimCurve()) << row.size << " " << i << " " << u;
        }
    }
}

// Offsets cut short by a bound on the solver's steps, each where a fault
// once met them: an inset whose pieces' merge refuses a face after it went
// into the merged B-rep beside a composite of faces on one plane (the
// composite keeps that plane, so no face deletes it twice); a growth whose
// edges fail for the spent bound alone (the run fails with them instead of
// handing out the six planes with every round missing); the pierced cube's
// inset whose pairs of surfaces fail in the merge for the bound alone (the
// merge fails with them instead of joining pieces it took for meeting
// nowhere into an open shell). Each run fails and leaves its solid as it
// was.
TEST(OffsetEndToEnd, OffsetsTheSolveBoundCutsShortFailAndLeaveTheirSolids)
{
    struct Case {
        const char* what;
        bool pierced;
        double distance;
        unsigned long steps;
    };
    const Case cases[] = {
        {"cube inset, pieces' merge", false, -0.25, 128},
        {"cube growth, rounds", false, 0.3, 23},
        {"pierced cube inset, pairs' merge", true, -0.1, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(c.pierced ? gktest::box_minus_cylinder(ctx, 0.4) : unit_cube(ctx));
        if (c.pierced)
            solid->SetTolerance(1e-6);
        gktest::SolidMeasure const before = gktest::MeasureSolid(solid.get());
        GkBrep* result = nullptr;
        {
            GkSolveBudget budget(c.steps);
            EXPECT_EQ(1001, GkOffsetExecutive::OffsetBrep(ctx, solid.get(), c.distance, 0, 1, 1e-6, result));
            EXPECT_TRUE(budget.IsSpent());
        }
        EXPECT_EQ(nullptr, result);
        ASSERT_EQ(1000, solid->ValidatePointers());
        gktest::SolidMeasure const m = gktest::MeasureSolid(solid.get());
        EXPECT_EQ(c.pierced ? 7ul : 6ul, m.faces);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_EQ(before.volume, m.volume);
        if (!c.pierced)
            EXPECT_EQ(1.0, m.volume);
    }
}

// The offset B-rep is built to the tolerance asked for: one no B-rep may hold
// is refused before the run, and the solid stays the caller's as it was.
TEST(OffsetEndToEnd, AToleranceNoBrepMayHoldIsRefusedLeavingTheSolid)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const tolerances[] = {0.0, -0.0, -1.0, 1e-300, 1e-15, std::nan(""), -inf, inf};
    for (double tolerance : tolerances) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(unit_cube(ctx));
        GkBrep* result = nullptr;
        EXPECT_EQ(1007, GkOffsetExecutive::OffsetBrep(ctx, solid.get(), 0.25, 0, 1, tolerance, result)) << tolerance;
        EXPECT_EQ(nullptr, result);
        SCOPED_TRACE(tolerance);
        ExpectBoxKept(solid.get(), 1.0, 0.0);
    }
}

// An inset deeper than half a slab's thickness, extended and merged: the
// merge squeezes edges, whose notice deletes the cache tree the lamina edge
// loop was reading. The run fails and leaves the slab as it was.
TEST(OffsetEndToEnd, AnInsetThroughASlabFailsLeavingTheSlab)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> slab(BuiltBox(ctx, 1.0, 1.0, 0.5, 1e-6));
    ASSERT_NE(nullptr, slab);
    GkBrep* result = nullptr;
    EXPECT_EQ(1001, GkOffsetExecutive::OffsetBrep(ctx, slab.get(), -1.0, 1, 1, 1e-6, result));
    EXPECT_EQ(nullptr, result);
    ExpectBoxKept(slab.get(), 0.5, 1e-12);
}

} // namespace

namespace {

// A shell's run is built to the tolerance as an offset's is: one no B-rep may
// hold made an empty B-rep, and a wall no thicker than the tolerance lies on
// the solid within it, so the boolean that hollows the solid took all of it
// away and answered 1000 with nothing left. Both are refused before the run,
// closed or open, and the solid stays the caller's as it was.
TEST(OffsetEndToEnd, AShellNoToleranceCanHoldIsRefusedLeavingTheSolid)
{
    double const inf = std::numeric_limits<double>::infinity();
    struct Row {
        double distance, tolerance;
        int open;
    } const rows[] = {
        {-0.1, 0.0, 0},   {-0.1, -1.0, 1},   {-0.1, 1e-15, 0},  {0.1, std::nan(""), 0}, {-0.1, inf, 1},
        {-1e-6, 1e-6, 0}, {-5e-7, 1e-6, 1},  {0.0, 1e-6, 0},    {5e-7, 1e-6, 0},        {1e-6, 1e-6, 1},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.distance);
        SCOPED_TRACE(row.tolerance);
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(unit_cube(ctx));
        GkTA<GkFace*> faces(ctx), open(ctx);
        solid->GetFaces(faces);
        if (row.open)
            open.Add(faces[0]);
        GkBrep* result = nullptr;
        EXPECT_EQ(1007, GkOffsetExecutive::ShellBrep(ctx, solid.get(), row.distance, 0, 1, 0, 0, open,
                                                     row.tolerance, result));
        EXPECT_EQ(nullptr, result);
        ExpectBoxKept(solid.get(), 1.0, 0.0);
    }
}

} // namespace

namespace {

// An extended offset far larger than the solid: the convex edges' offset
// faces are not mated (the run only warns), and the pieces came back open,
// 24 lamina edges, with 1000 while the solid was deleted. An offset of a
// closed solid that is no closed solid fails and leaves the solid.
TEST(OffsetEndToEnd, AnOffsetOfASolidThatComesBackOpenFailsLeavingTheSolid)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> solid(BuiltBox(ctx, 1.0, 2.0, 3.0, 1e-6));
    ASSERT_NE(nullptr, solid);
    GkBrep* result = nullptr;
    long const status = GkOffsetExecutive::OffsetBrep(ctx, solid.get(), 100.0, 1, 0, 1e-6, result);
    if (status == 1000) {
        // A closed result is the right one: the box grown by 100 each way.
        std::unique_ptr<GkBrep> grown(result);
        solid.release(); // the entry point deleted it
        ASSERT_NE(nullptr, result);
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_TRUE(result->IsManifoldSolid());
        EXPECT_NEAR(201.0 * 202.0 * 203.0, m.volume, 1e-6 * 201.0 * 202.0 * 203.0);
        return;
    }
    EXPECT_EQ(1001, status);
    EXPECT_EQ(nullptr, result);
    ExpectBoxKept(solid.get(), 6.0, 1e-12);
}

} // namespace

namespace {

// Boxes some hundreds long grown with their edges extended: two offset
// planes meet along a line whose parameter runs along the cross product of
// their unscaled normals, and the stretch of it within both planes, hundreds
// long, spans a parameter range below 1e-9; it was taken for no line, no
// edge was mated and the pieces stayed apart. The box grows into the box
// larger by twice the distance each way, merged or not.
TEST(OffsetEndToEnd, ALargeBoxGrowsWithItsEdgesExtended)
{
    struct Row {
        double size, tolerance;
        int merge;
    } const rows[] = {{400.0, 1e-6, 0}, {1000.0, 1e-3, 0}, {1000.0, 1e-6, 1}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.size);
        SCOPED_TRACE(row.merge);
        GkContext ctx(1000, 200, 200, 200);
        double const a = row.size, b = 2.0 * row.size, c = 3.0 * row.size, d = 0.1 * row.size;
        GkBrep* solid = BuiltBox(ctx, a, b, c, row.tolerance);
        ASSERT_NE(nullptr, solid);
        GkBrep* result = nullptr;
        long const status = GkOffsetExecutive::OffsetBrep(ctx, solid, d, 1, row.merge, row.tolerance, result);
        if (status != 1000)
            delete solid;
        ASSERT_EQ(1000, status);
        std::unique_ptr<GkBrep> grown(result);
        ExpectGrownSolid(result, 6ul, (a + 2.0 * d) * (b + 2.0 * d) * (c + 2.0 * d), 1e-9);
    }
}

} // namespace

namespace {

// A small box grown by far more than its size, edges extended: each offset
// face's edges are tied to the input's by dropping their middles onto the
// input edges, and the end of a neighbouring edge, sqrt(d^2 + h^2) away,
// came within the widened tolerance of d. The top's middle was tied to a
// side edge, two edges at a corner swapped their curves, stayed unsewn, and
// the box came back open. It grows into the box larger by 2d each way.
TEST(OffsetEndToEnd, ASmallBoxGrowsFarWithItsEdgesExtended)
{
    for (double d : {35.0, 40.0, 60.0}) {
        for (int merge = 0; merge < 2; ++merge) {
            SCOPED_TRACE(d);
            SCOPED_TRACE(merge);
            GkContext ctx(1000, 200, 200, 200);
            GkBrep* solid = BuiltBox(ctx, 1.0, 2.0, 3.0, 1e-6);
            ASSERT_NE(nullptr, solid);
            GkBrep* result = nullptr;
            long const status = GkOffsetExecutive::OffsetBrep(ctx, solid, d, 1, merge, 1e-6, result);
            if (status != 1000)
                delete solid;
            ASSERT_EQ(1000, status);
            std::unique_ptr<GkBrep> grown(result);
            ExpectGrownSolid(result, 6ul, (1.0 + 2.0 * d) * (2.0 + 2.0 * d) * (3.0 + 2.0 * d), 1e-9);
        }
    }
}

} // namespace

namespace {

// A 1 x 2 x 3 box some 1e4 from the origin, grown by 0.1 with its edges
// extended and by its rounded offset: each offset face's edges
// are tied to the input's, last by their parameters, within a tolerance that
// grows with the coordinates; far out it spanned the faces' whole parameter
// box, edges were tied to their neighbours and the pieces stayed apart.
TEST(OffsetEndToEnd, ASmallBoxFarOutGrows)
{
    double const pi = 3.141592653589793, d = 0.1;
    struct Row {
        int extend, merge;
        unsigned long faces;
        double volume;
    } const rows[] = {
        {1, 0, 6, 1.2 * 2.2 * 3.2},
        {0, 1, 26, 6.0 + d * 2.0 * 11.0 + pi * d * d * 6.0 + 4.0 * pi * d * d * d / 3.0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.extend * 10 + row.merge);
        GkContext ctx(1000, 200, 200, 200);
        GkAxis2Placement at;
        at.SetCanonical(GkVector3d(-8742.7385861493367, -3858.9765531453181, 2944.9655306183431), GkVector3d(1, 0, 0),
                        GkVector3d(0, 1, 0));
        GkBrep* solid = BuiltBox(ctx, 1.0, 2.0, 3.0, 1e-6, at);
        ASSERT_NE(nullptr, solid);
        GkBrep* result = nullptr;
        long const status = GkOffsetExecutive::OffsetBrep(ctx, solid, d, row.extend, row.merge, 1e-6, result);
        if (status != 1000)
            delete solid;
        ASSERT_EQ(1000, status);
        std::unique_ptr<GkBrep> grown(result);
        ExpectGrownSolid(result, row.faces, row.volume, 1e-6);
    }
}

} // namespace

namespace {

// A 1e-3 box some 1e4 out, grown and shrunk by a tenth of its size with its
// edges extended: the tolerance that ties each offset edge to its input
// edge follows the coordinates, 1e-2 there, ten times the face, and the
// first input edge of the face was taken. The box comes back the box larger
// or smaller by twice the distance each way.
TEST(OffsetEndToEnd, ATinyBoxFarOutGrowsAndShrinks)
{
    double const s = 1e-3;
    for (double d : {0.1 * s, -0.1 * s}) {
        SCOPED_TRACE(d);
        GkContext ctx(1000, 200, 200, 200);
        GkAxis2Placement at;
        at.SetCanonical(GkVector3d(-5324.2501919576343, 684.15577520305419, 8437.0783313120555), GkVector3d(1, 0, 0),
                        GkVector3d(0, 1, 0));
        GkBrep* solid = BuiltBox(ctx, s, 2.0 * s, 3.0 * s, 1e-6 * s, at);
        ASSERT_NE(nullptr, solid);
        GkBrep* result = nullptr;
        long const status = GkOffsetExecutive::OffsetBrep(ctx, solid, d, 1, 0, 1e-6 * s, result);
        if (status != 1000)
            delete solid;
        ASSERT_EQ(1000, status);
        std::unique_ptr<GkBrep> moved(result);
        ExpectGrownSolid(result, 6ul, (s + 2.0 * d) * (2.0 * s + 2.0 * d) * (3.0 * s + 2.0 * d), 1e-6);
    }
}

} // namespace

namespace {

// A wall of twice the tolerance, open at the top: the boolean that hollows
// the cube took all of it away and the shell answered 1000 with an empty
// B-rep. It fails, and the cube stays the caller's as it was.
TEST(OffsetEndToEnd, AShellThatLeavesNothingFailsLeavingTheSolid)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> cube(BuiltBox(ctx, 1.0, 1.0, 1.0, 1e-6));
    ASSERT_NE(nullptr, cube);
    GkTA<GkFace*> faces(ctx), top(ctx);
    cube->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        faces[i]->CalculateBoundingBox(box);
        if (box.GetMin().z > 1.0 - 1e-12 && box.GetMax().z < 1.0 + 1e-12)
            top.Add(faces[i]);
    }
    ASSERT_EQ(1ul, top.GetSize());
    GkBrep* result = nullptr;
    EXPECT_EQ(1001, GkOffsetExecutive::ShellBrep(ctx, cube.get(), -2e-6, 0, 1, 0, 0, top, 1e-6, result));
    EXPECT_EQ(nullptr, result);
    if (result != cube.get())
        delete result;
    ExpectBoxKept(cube.get(), 1.0, 1e-12);
}

} // namespace
