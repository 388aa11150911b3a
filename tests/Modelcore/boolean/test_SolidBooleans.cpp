// Booleans of solids checked as point sets: after every run the result is
// sound, the operands' flags are back, and seeded points fall inside or
// outside as the analytic answer says.

#include "BooleanChecks.h"
#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "GkPointClass.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace gktest;

// A = [0,1]^3 and B = [3,4] x [0,1]^2 share nothing.
TEST(SolidBooleans, DisjointBoxes)
{
    const GkVector3d aLo(0, 0, 0), aHi(1, 1, 1), bLo(3, 0, 0), bHi(4, 1, 1);
    struct Case {
        GkBooleanOperationType op;
        unsigned long faces;
        double volume;
    } const cases[] = {
        {GK_BOOLEAN_UNION, 12, 2.0},
        {GK_BOOLEAN_INTERSECTION, 0, 0.0},
        {GK_BOOLEAN_SUBTRACTION, 6, 1.0},
    };
    for (const Case& c : cases) {
        const std::string name = "op " + std::to_string(c.op);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, aLo, 1.0);
        GkBrep* b = AxisBox(ctx, bLo, 1.0);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << name;
        }
        ASSERT_EQ(a, result) << name;
        const BrepCounts n = CountOf(ctx, a);
        EXPECT_EQ(c.faces, n.faces) << name;
        EXPECT_EQ(c.faces / 3, (unsigned long)n.Euler()) << name; // 2 per box kept
        if (c.faces) {
            EXPECT_NEAR(c.volume, Volume(a), 1e-9) << name;
        }
        ExpectSound(ctx, a, name);
        ExpectBoxPairPointSet(a, c.op, aLo, aHi, bLo, bHi, name);
        delete a;
    }
}

// The disjoint boxes StudBlock(c, k) is made of: its slab and its studs.
std::vector<std::pair<GkVector3d, GkVector3d>> StudBlockBoxes(const GkVector3d& c, int k)
{
    std::vector<std::pair<GkVector3d, GkVector3d>> boxes = {{c, c + GkVector3d(k, k, 1)}};
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            boxes.push_back({c + GkVector3d(i + 0.25, j + 0.25, 1.0), c + GkVector3d(i + 0.75, j + 0.75, 1.5)});
    return boxes;
}

// Two stud blocks, the second shifted so that its slab cuts every stud of the
// first and each of its studs a stud of the first: a holed face crossed by
// many curves, a subtraction whose result closes a small volume per stud
// onto a large shell, and an intersection with small faces cornered where an
// edge of one block pierces a face of the other, their vertices within
// tolerance of the meeting edges rather than on them.
TEST(SolidBooleans, StudBlocks)
{
    const int k = 2;
    const GkVector3d aAt(0, 0, 0), bAt(0.3, 0.3, 0.3);
    const auto aBoxes = StudBlockBoxes(aAt, k), bBoxes = StudBlockBoxes(bAt, k);
    auto volume = [](const GkVector3d& lo, const GkVector3d& hi) {
        return std::fmax(0.0, hi.x - lo.x) * std::fmax(0.0, hi.y - lo.y) * std::fmax(0.0, hi.z - lo.z);
    };
    double aVolume = 0.0, bVolume = 0.0, common = 0.0;
    for (const auto& a : aBoxes) {
        aVolume += volume(a.first, a.second);
        for (const auto& b : bBoxes) {
            const GkVector3d lo(std::fmax(a.first.x, b.first.x), std::fmax(a.first.y, b.first.y),
                                std::fmax(a.first.z, b.first.z));
            const GkVector3d hi(std::fmin(a.second.x, b.second.x), std::fmin(a.second.y, b.second.y),
                                std::fmin(a.second.z, b.second.z));
            common += volume(lo, hi);
        }
    }
    for (const auto& b : bBoxes)
        bVolume += volume(b.first, b.second);
    auto inAny = [](const std::vector<std::pair<GkVector3d, GkVector3d>>& boxes, const GkVector3d& p) {
        for (const auto& box : boxes)
            if (InBox(p, box.first, box.second))
                return true;
        return false;
    };
    const Clearance clearance = [&](const GkVector3d& p) {
        double d = 1e30;
        for (const auto* boxes : {&aBoxes, &bBoxes})
            for (const auto& box : *boxes)
                d = std::fmin(d, BoxClearance(p, box.first, box.second));
        return d;
    };
    struct Case {
        GkBooleanOperationType op;
        double volume;
    } const cases[] = {
        {GK_BOOLEAN_UNION, aVolume + bVolume - common},
        {GK_BOOLEAN_INTERSECTION, common},
        {GK_BOOLEAN_SUBTRACTION, aVolume - common},
    };
    for (const Case& c : cases) {
        const std::string name = "stud blocks, op " + std::to_string(c.op);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = StudBlock(ctx, aAt, k);
        GkBrep* b = StudBlock(ctx, bAt, k);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << name;
        }
        ASSERT_EQ(a, result) << name;
        // The volume integral of this many faces comes to about 1e-7.
        EXPECT_NEAR(c.volume, Volume(a), 1e-6) << name;
        ExpectSound(ctx, a, name);
        ExpectPointSet(
            a, GkVector3d(-0.2, -0.2, -0.2), GkVector3d(k + 0.5, k + 0.5, 2.0),
            [&](const GkVector3d& p) {
                const bool inA = inAny(aBoxes, p), inB = inAny(bBoxes, p);
                return c.op == GK_BOOLEAN_UNION          ? inA || inB
                       : c.op == GK_BOOLEAN_INTERSECTION ? inA && inB
                                                         : inA && !inB;
            },
            clearance, name);
        delete a;
    }
}

} // namespace

namespace {

// The box of side 2 centred at the origin with a cylinder of radius 0.5 about
// the z axis: through it (a hole), standing in it and out of its top (a
// boss, or a blind pocket when subtracted).
struct CylinderCase {
    const char* name;
    GkBooleanOperationType op;
    double z0, h;       // the cylinder's extent along z
    unsigned long faces;
    long euler;         // V - E + F: 2, plus one per circular inner loop, less two per hole through
};

void RunBoxWithCylinder(const CylinderCase& c)
{
    const double r = 0.5;
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = cylinder(ctx, GkVector3d(0, 0, c.z0), r, c.h);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    GkBrep* result = nullptr;
    {
        GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
        ReportCapture capture;
        ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << c.name << capture.Text();
        // A sound boolean reports nothing on the way.
        EXPECT_TRUE(capture.codes.empty()) << c.name << " first code " << (capture.codes.empty() ? 0 : capture.codes[0])
                                           << capture.Text();
    }
    ASSERT_EQ(a, result) << c.name;
    const BrepCounts n = CountOf(ctx, a);
    EXPECT_EQ(c.faces, n.faces) << c.name;
    EXPECT_EQ(c.euler, n.Euler()) << c.name;
    ExpectSound(ctx, a, c.name);
    const double z0 = c.z0, z1 = c.z0 + c.h;
    const bool add = c.op == GK_BOOLEAN_UNION;
    const Inside inside = [&](const GkVector3d& p) {
        const bool inBox = InBox(p, GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1));
        const bool inCyl = p.x * p.x + p.y * p.y < r * r && p.z > z0 && p.z < z1;
        return add ? inBox || inCyl : inBox && !inCyl;
    };
    const Clearance clearance = [&](const GkVector3d& p) {
        const double wall = std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - r);
        return std::fmin(BoxClearance(p, GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1)),
                         std::fmin(wall, std::fmin(std::fabs(p.z - z0), std::fabs(p.z - z1))));
    };
    ExpectPointSet(a, GkVector3d(-1.3, -1.3, -1.3), GkVector3d(1.3, 1.3, 2.3), inside, clearance, c.name);
    delete a;
}

TEST(SolidBooleans, BoxWithBlindPocket)
{
    RunBoxWithCylinder({"blind pocket", GK_BOOLEAN_SUBTRACTION, 0.0, 2.0, 8, 3});
}

// The cylinder wall is copied along closed intersection edges (the circles
// where it crosses the box), so its sides follow from the direction it runs
// along them: the hole must split off its core as a region, the boss must
// enclose its material.
TEST(SolidBooleans, BoxWithThroughHoleAndBoss)
{
    RunBoxWithCylinder({"through hole", GK_BOOLEAN_SUBTRACTION, -2.0, 4.0, 7, 2});
    RunBoxWithCylinder({"boss", GK_BOOLEAN_UNION, 0.0, 2.0, 8, 3});
}

} // namespace

namespace {

// B = [1,3]^3 merged into A = [0,2]^3 one surface at a time, directly and
// through a piece per surface: A keeps every face of both, split along the
// intersection loop, and the three cells A - B, A and B, B - A are regions
// of their own.
TEST(SolidBooleans, PiecewiseMergeKeepsEveryCell)
{
    const GkVector3d aLo(0, 0, 0), aHi(2, 2, 2), bLo(1, 1, 1), bHi(3, 3, 3);
    for (int separate : {0, 1}) {
        const std::string name = "separate " + std::to_string(separate);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, aLo, 2.0);
        GkBrep* b = AxisBox(ctx, bLo, 2.0);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ReportCapture capture;
            ASSERT_EQ(1000, engine.PiecewiseMerge(nullptr, 0, separate, result)) << name << capture.Text();
        }
        ASSERT_EQ(a, result) << name;
        // Merging keeps B: it stays the caller's.
        EXPECT_EQ(1000, b->ValidatePointers()) << name;
        delete b;
        const BrepCounts n = CountOf(ctx, a);
        EXPECT_EQ(18u, n.faces) << name;
        GkTA<GkRegion*> regions(ctx);
        a->GetRegions(regions);
        EXPECT_EQ(4u, regions.GetSize()) << name;
        EXPECT_EQ(1000, a->ValidatePointers()) << name;
        EXPECT_EQ(0, ctx.GetDoingBoolean()) << name;
        // One region per cell: points of one cell share theirs, points of
        // different cells do not.
        struct Probe {
            GkVector3d p;
            int cell; // 0 outside, 1 A only, 2 both, 3 B only
        } const probes[] = {
            {GkVector3d(0.5, 0.5, 0.5), 1}, {GkVector3d(1.5, 0.3, 1.7), 1}, {GkVector3d(1.5, 1.5, 1.5), 2},
            {GkVector3d(1.2, 1.8, 1.1), 2}, {GkVector3d(2.5, 2.5, 2.5), 3}, {GkVector3d(1.5, 2.7, 1.2), 3},
            {GkVector3d(-1, 1, 1), 0},      {GkVector3d(2.5, 0.5, 0.5), 0},
        };
        GkRegion* cells[4] = {};
        for (const Probe& probe : probes) {
            GkPointClass pc;
            ASSERT_EQ(1000, a->Point3DClassify(probe.p, a->GetTolerance(), 1, pc)) << name;
            ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass()) << name;
            GkRegion* region = static_cast<GkRegion*>(pc.GetObject());
            if (cells[probe.cell] == nullptr)
                cells[probe.cell] = region;
            EXPECT_EQ(cells[probe.cell], region) << name << " cell " << probe.cell;
        }
        EXPECT_EQ(a->GetInfiniteRegion(), cells[0]) << name;
        for (int i = 0; i < 4; ++i)
            for (int k = i + 1; k < 4; ++k)
                EXPECT_NE(cells[i], cells[k]) << name << " " << i << " " << k;
        delete a;
    }
}

} // namespace

namespace {

// The same merge with an isolated vertex in B, outside both boxes: the
// vertex is carried into A's outside, and the faces and cells are those of
// the merge without it, whether B goes in as one or surface by surface.
TEST(SolidBooleans, PiecewiseMergeCarriesAnIsolatedVertexOfB)
{
    const GkVector3d far(5, 5, 5);
    for (int separate : {0, 1}) {
        const std::string name = "separate " + std::to_string(separate);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
        GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
        GkShell* shell = nullptr;
        GkVertex* isolated = nullptr;
        ASSERT_EQ(1000, b->MakeShellVertex(b->GetInfiniteRegion(), far, shell, isolated)) << name;
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ReportCapture capture;
            ASSERT_EQ(1000, engine.PiecewiseMerge(nullptr, 0, separate, result)) << name << capture.Text();
        }
        ASSERT_EQ(a, result) << name;
        EXPECT_EQ(1000, b->ValidatePointers()) << name;
        delete b;
        EXPECT_EQ(18u, CountOf(ctx, a).faces) << name;
        GkTA<GkRegion*> regions(ctx);
        a->GetRegions(regions);
        EXPECT_EQ(4u, regions.GetSize()) << name;
        EXPECT_EQ(1000, a->ValidatePointers()) << name;
        GkTA<GkVertex*> vertices(ctx);
        a->GetVertices(vertices);
        unsigned long carried = 0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            if (!vertices[i]->IsShellVertex())
                continue;
            ++carried;
            EXPECT_EQ(far.x, vertices[i]->GetPoint().x) << name;
            EXPECT_EQ(far.y, vertices[i]->GetPoint().y) << name;
            EXPECT_EQ(far.z, vertices[i]->GetPoint().z) << name;
            GkShell* own = vertices[i]->GetPrimaryVertexuse() ? vertices[i]->GetPrimaryVertexuse()->GetShell() : nullptr;
            EXPECT_EQ(a->GetInfiniteRegion(), own ? own->GetRegion() : nullptr) << name;
        }
        EXPECT_EQ(1u, carried) << name;
        delete a;
    }
}

} // namespace

namespace {

// Where curved surfaces meet, every edge keeps within half its tolerance of
// the walls it lies on, as tolerance validation asks: the intersection
// edges of two crossed cylinders (radii 0.5 about z, z in [-1, 1], and 0.3
// about x, x in [-1.5, 1.5]) and of two balls (radius 1 at the origin and
// 0.6 at (0.7, 0.3, 0.2)), at tolerance 1e-5, and the points of the results
// fall inside or outside as the closed forms say.
TEST(SolidBooleans, CurvedSurfacesMeetInEdgesWithinHalfTheTolerance)
{
    const double tol = 1e-5;
    const GkVector3d centre(0.7, 0.3, 0.2);
    for (int balls : {0, 1}) {
        for (GkBooleanOperationType op : {GK_BOOLEAN_UNION, GK_BOOLEAN_INTERSECTION, GK_BOOLEAN_SUBTRACTION}) {
            const std::string name = (balls ? "balls op " : "cylinders op ") + std::to_string(op);
            GkContext ctx{1000, 200, 200, 200};
            GkBrep* a = balls ? Ball(ctx, GkVector3d(0, 0, 0), 1.0) : cylinder(ctx, GkVector3d(0, 0, -1), 0.5, 2.0);
            GkBrep* b = balls ? Ball(ctx, centre, 0.6) : cylinder(ctx, GkVector3d(0, 0, -1.5), 0.3, 3.0);
            ASSERT_NE(nullptr, a);
            ASSERT_NE(nullptr, b);
            if (!balls) {
                // b's axis z onto x: x -> y, y -> z.
                GkAxis2Placement turn;
                ASSERT_EQ(1000, turn.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
                ASSERT_EQ(1000, b->Transform(turn, nullptr));
            }
            GkBrep* result = nullptr;
            {
                GkMerge engine(ctx, a, b, tol, 0.3490658503988659);
                ReportCapture capture;
                ASSERT_EQ(1000, engine.ManifoldBoolean(op, result)) << name << capture.Text();
                EXPECT_TRUE(capture.codes.empty()) << name << capture.Text();
            }
            ASSERT_EQ(a, result) << name;
            ExpectSound(ctx, a, name);
            int exceeded = -1;
            double edgeDeviation = -1.0, vertexDeviation = -1.0;
            ASSERT_EQ(1000, a->ValidateAndUpdateTolerances(1, 0, exceeded, edgeDeviation, vertexDeviation)) << name;
            EXPECT_EQ(0, exceeded) << name;
            EXPECT_LE(edgeDeviation, 0.5 * tol) << name;
            EXPECT_LE(vertexDeviation, 0.5 * tol) << name;
            const Inside inA = [&](const GkVector3d& p) {
                return balls ? p.Length() < 1.0 : std::hypot(p.x, p.y) < 0.5 && std::fabs(p.z) < 1.0;
            };
            const Inside inB = [&](const GkVector3d& p) {
                return balls ? (p - centre).Length() < 0.6 : std::hypot(p.y, p.z) < 0.3 && std::fabs(p.x) < 1.5;
            };
            const Clearance clearance = [&](const GkVector3d& p) {
                if (balls)
                    return std::fmin(std::fabs(p.Length() - 1.0), std::fabs((p - centre).Length() - 0.6));
                return std::fmin(std::fmin(std::fabs(std::hypot(p.x, p.y) - 0.5), std::fabs(std::fabs(p.z) - 1.0)),
                                 std::fmin(std::fabs(std::hypot(p.y, p.z) - 0.3), std::fabs(std::fabs(p.x) - 1.5)));
            };
            ExpectPointSet(
                a, GkVector3d(-1.6, -1.1, -1.1), GkVector3d(1.6, 1.1, 1.1),
                [&](const GkVector3d& p) {
                    return op == GK_BOOLEAN_UNION          ? inA(p) || inB(p)
                           : op == GK_BOOLEAN_INTERSECTION ? inA(p) && inB(p)
                                                           : inA(p) && !inB(p);
                },
                clearance, name);
            delete a;
        }
    }
}

} // namespace

namespace {

// The ball of radius 1 less the concentric ball of radius 0.5: no surfaces
// meet, the inner ball's face is copied in as the wall of a void, and the
// copy keeps the source's trims (the seam's two lines, exact) rather than
// trims dropped again, so that its edges lie on their trims exactly.
TEST(SolidBooleans, BallLessAConcentricBallIsAShellWithAVoid)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = Ball(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = Ball(ctx, GkVector3d(0, 0, 0), 0.5);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    GkBrep* result = nullptr;
    {
        GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
        ReportCapture capture;
        ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_SUBTRACTION, result)) << capture.Text();
        EXPECT_TRUE(capture.codes.empty()) << capture.Text();
    }
    ASSERT_EQ(a, result);
    ExpectSound(ctx, a, "concentric");
    EXPECT_EQ(2u, CountOf(ctx, a).faces);
    int exceeded = -1;
    double edgeDeviation = -1.0, vertexDeviation = -1.0;
    ASSERT_EQ(1000, a->ValidateAndUpdateTolerances(1, 0, exceeded, edgeDeviation, vertexDeviation));
    EXPECT_EQ(0, exceeded);
    EXPECT_LT(edgeDeviation, 1e-12);
    struct Probe {
        GkVector3d p;
        int kind; // 0 the infinite region, 1 material, 2 a void inside
    } const probes[] = {
        {GkVector3d(0.1, 0.2, -0.1), 2}, {GkVector3d(0.5, 0.4, 0.3), 1}, {GkVector3d(-0.2, 0.1, 0.8), 1},
        {GkVector3d(1.2, 0.0, 0.1), 0},  {GkVector3d(0, 0, 0), 2},
    };
    for (const Probe& probe : probes) {
        GkPointClass pc;
        ASSERT_EQ(1000, a->Point3DClassify(probe.p, a->GetTolerance(), 1, pc));
        ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass());
        GkRegion* region = static_cast<GkRegion*>(pc.GetObject());
        const int kind = region == a->GetInfiniteRegion() ? 0 : region->IsVoid() ? 2 : 1;
        EXPECT_EQ(probe.kind, kind) << probe.p.x << " " << probe.p.y << " " << probe.p.z;
    }
    delete a;
}

} // namespace

namespace {

// The rays that place a point against a ball meet its sphere in closed form:
// inside, outside and in the void of a ball less a concentric ball, the
// regions come out right with no surface tree nor trimmed-surface cache built
// for the sphere.
TEST(SolidBooleans, RaysMeetABallsSphereWithoutBuildingItsTree)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* ball = Ball(ctx, GkVector3d(0, 0, 0), 1.0);
    ASSERT_NE(nullptr, ball);
    GkTA<GkFace*> faces(ctx);
    ball->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkSurface const* sphere = faces[0]->GetSurface();
    struct Probe {
        GkVector3d p;
        int inside;
    } const probes[] = {{GkVector3d(0.1, 0.2, -0.3), 1}, {GkVector3d(0.0, 0.0, 0.0), 1}, {GkVector3d(0.6, -0.5, 0.4), 1},
                        {GkVector3d(1.2, 0.1, 0.0), 0},  {GkVector3d(-0.8, 0.8, 0.8), 0}};
    for (const Probe& probe : probes) {
        GkPointClass pc;
        ASSERT_EQ(1000, ball->Point3DClassify(probe.p, ball->GetTolerance(), 0, pc));
        ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass());
        EXPECT_EQ(probe.inside, pc.GetObject() != ball->GetInfiniteRegion()) << probe.p.x << " " << probe.p.y;
    }
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, sphere));
    // The face is the whole sphere, so its hits need no trim test either.
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, sphere));
    delete ball;
}

} // namespace

namespace {

// A plate of 8 x 8 unit cells, 0.5 thick, with a round hole of radius 0.3
// drilled through the middle of each cell, one cylinder subtracted at a time:
// no boolean reports anything, and the result is one closed solid (no lamina
// edge; V - E + F = 2, each hole adding an inner loop to the top and the
// bottom face and taking a handle) of 6 + 64 faces whose volume and area
// are the plate's less the holes' (precise properties, to 1e-9).
TEST(SolidBooleans, PlateDrilledWithManyHolesIsOneClosedSolid)
{
    const int k = 8;
    const double r = 0.3, t = 0.5, pi = 3.14159265358979323846;
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* plate = nullptr;
    long status = 1001;
    {
        ReportCapture capture;
        status = DrilledPlate(ctx, k, r, 1e-6, plate);
        EXPECT_TRUE(capture.codes.empty()) << capture.codes.size() << " reports, first code "
                                           << (capture.codes.empty() ? 0 : capture.codes[0]) << capture.Text();
    }
    ASSERT_NE(nullptr, plate);
    ASSERT_EQ(1000, status);
    ExpectSound(ctx, plate, "plate");
    const BrepCounts n = CountOf(ctx, plate);
    EXPECT_EQ(6u + k * k, n.faces);
    EXPECT_EQ(2, n.Euler());
    GkTA<GkEdge*> lamina(ctx);
    ASSERT_EQ(1000, plate->GetLaminaEdges(lamina));
    EXPECT_EQ(0u, lamina.GetSize());
    GkTA<GkRegion*> regions(ctx);
    plate->GetRegions(regions);
    EXPECT_EQ(2u, regions.GetSize());
    GkMassPropertyBehavior behavior;
    double area = 0.0, volume = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, plate->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    EXPECT_NEAR(k * k * t * (1.0 - pi * r * r), volume, 1e-9);
    // The top and bottom with their holes, the four sides, the hole walls.
    EXPECT_NEAR(2.0 * k * k * (1.0 - pi * r * r) + 4.0 * k * t + k * k * 2.0 * pi * r * t, area, 1e-9);
    delete plate;
}

} // namespace

namespace {

// A cube of 2e-3 less a cylinder of radius 5e-4 through it, far out: the
// section circles did not close (their records' ends read back through the
// arc cosine at the rounding of the centre), the run took them for open
// intersections and gave the cube back untouched as the difference and
// nothing as the common part, both with 1000.
TEST(SolidBooleans, ACubeDrilledFarOutKeepsItsHole)
{
    double const s = 1e-3, r = 0.5 * s, pi = 3.141592653589793;
    GkVector3d const origin(-5324.2501919576343, 684.15577520305419, 8437.0783313120555);
    struct Case {
        GkBooleanOperationType op;
        unsigned long faces;
        double volume;
    } const cases[] = {
        {GK_BOOLEAN_SUBTRACTION, 7, 8.0 * s * s * s - pi * r * r * 2.0 * s},
        {GK_BOOLEAN_INTERSECTION, 3, pi * r * r * 2.0 * s},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.op);
        GkContext ctx(1000, 200, 200, 200);
        GkBrep* cube = new (ctx) GkBrep;
        GkBrep* drill = new (ctx) GkBrep;
        cube->SetTolerance(1e-6 * s);
        drill->SetTolerance(1e-6 * s);
        GkAxis2Placement at, axis;
        at.SetCanonical(origin, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        axis.SetCanonical(origin + GkVector3d(s, s, -s), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        {
            GkPrimitiveCreation builder(cube->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, builder.CreateBox(2.0 * s, 2.0 * s, 2.0 * s, at));
        }
        {
            GkPrimitiveCreation builder(drill->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, builder.CreateCone(4.0 * s, r, r, 0.0, 360.0, axis));
        }
        GkBrep* made = nullptr;
        long status = 0;
        {
            GkMerge merge(ctx, cube, drill, 1e-6 * s, 0.3490658503988659);
            status = merge.ManifoldBoolean(c.op, made);
        }
        ASSERT_EQ(1000, status);
        ASSERT_EQ(cube, made);
        std::unique_ptr<GkBrep> result(made);
        gktest::SolidMeasure const m = gktest::MeasureSolid(result.get());
        EXPECT_EQ(c.faces, m.faces);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_TRUE(result->IsManifoldSolid());
        EXPECT_NEAR(c.volume, m.volume, 1e-6 * c.volume);
    }
}

} // namespace
