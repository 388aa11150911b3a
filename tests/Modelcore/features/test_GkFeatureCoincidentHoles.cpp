// Through holes whose walls lie on faces the model has already: on an
// earlier hole's walls, or flush with a side of the block.

#include "support/GkSweepChecks.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

double const kPi = 3.14159265358979323846;

// A profile at z = 2 over the block: a rectangle, or a circle when the
// radius is not zero.
struct Profile {
    double x0, y0, x1, y1;
    double radius;
};

Profile Rectangle(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1, 0.0}; }
Profile Circle(double x, double y, double radius) { return {x, y, 0.0, 0.0, radius}; }

struct Case {
    char const* name;
    std::vector<Profile> holes;
    double volume, area;
};

// The feature's operation flags and attach switches.
struct Setting {
    int union_, intersection, keepProfile, attachInside;
};
Setting const kHole = {1, 0, 0, 1};

// The block [0,4] x [0,2] x [0,1] with one feature per profile, swept down
// through it, in one run; by default through holes (attach inside).
GkBrep* Holed(GkContext& ctx, std::vector<Profile> const& holes, long& status, Setting const& setting = kHole)
{
    GkBrep* block = new (ctx) GkBrep;
    block->SetTolerance(1e-7);
    GkPrimitiveCreation builder(block->GetInfiniteRegion(), 0);
    EXPECT_EQ(1000, builder.CreateBox(4.0, 2.0, 1.0, GkAxis2Placement()));
    GkFeatureExecutive executive(ctx, block, 1);
    for (Profile const& hole : holes) {
        GkTA<GkCurve*> curves(ctx);
        if (hole.radius > 0.0) {
            GkAxis2Placement centre;
            centre.SetCanonical(GkVector3d(hole.x0, hole.y0, 2.0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
            GkBSplineCurve* circle = nullptr;
            EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, centre, hole.radius, 0.0, 360.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, circle));
            curves.Add(circle);
        } else {
            GkVector3d const p[4] = {GkVector3d(hole.x0, hole.y0, 2.0), GkVector3d(hole.x1, hole.y0, 2.0),
                                     GkVector3d(hole.x1, hole.y1, 2.0), GkVector3d(hole.x0, hole.y1, 2.0)};
            for (int k = 0; k < 4; ++k) {
                GkLine* line = nullptr;
                EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[k], p[(k + 1) % 4], line));
                curves.Add(line);
            }
        }
        GkAxis2Placement placement;
        GkVector3d down(0, 0, -1);
        executive.AddShapeSet(new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, down, 0.0, 0.0,
                                                          setting.union_, setting.intersection, 1,
                                                          setting.keepProfile, setting.attachInside, 1, 0.0, 0.0, 0));
    }
    GkBrep* result = nullptr;
    status = executive.DoApplyFeatures(result);
    return result;
}

// Runs the case's features and checks that they leave one closed solid of
// the case's volume and area, no face left open (and, when given, that many
// faces).
void ExpectFeaturesLeaveClosedSolid(Case const& c, Setting const& setting = kHole, unsigned long faces = 0)
{
    GkContext ctx(1000, 200, 200, 200);
    long status = 0;
    std::unique_ptr<GkBrep> result(Holed(ctx, c.holes, status, setting));
    ASSERT_EQ(1000, status) << c.name;
    ASSERT_NE(nullptr, result) << c.name;
    EXPECT_EQ(1000, result->ValidatePointers()) << c.name;
    EXPECT_EQ(1, result->IsManifoldSolid()) << c.name;
    if (faces)
        EXPECT_EQ(faces, CountsOf(*result).faces) << c.name;
    GkTA<GkEdge*> lamina(ctx);
    result->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize()) << c.name;
    PreciseMeasure const m = PreciseOf(*result);
    EXPECT_NEAR(c.volume, m.volume, 1e-6 * c.volume) << c.name;
    EXPECT_NEAR(c.area, m.area, 1e-6 * c.area) << c.name;
}

// Each wall that meets a face already there, with the materials on opposite
// sides (an earlier hole's wall) or on the same side (a side of the block),
// bounds the block as the plain cut of the prisms does: the volume and area
// of the block less the union of the holes, and no face left open.
TEST(FeatureCoincidentHoles, WallsOnFacesAlreadyThereBoundTheCut)
{
    double const disc = kPi / 4.0;     // the circle's area, r = 1/2
    double const wall = kPi;           // its wall, 1 high
    Case const cases[] = {
        {"the same square twice", {Rectangle(0.5, 0.5, 1.5, 1.5), Rectangle(0.5, 0.5, 1.5, 1.5)}, 7.0, 30.0},
        {"a square half over the first", {Rectangle(0.5, 0.5, 1.5, 1.5), Rectangle(1, 0.5, 2, 1.5)}, 6.5, 30.0},
        {"two squares sharing a side", {Rectangle(0.5, 0.5, 1.5, 1.5), Rectangle(1.5, 0.5, 2.5, 1.5)}, 6.0, 30.0},
        {"the same circle twice", {Circle(1, 1, 0.5), Circle(1, 1, 0.5)}, 8.0 - disc, 28.0 - 2.0 * disc + wall},
        {"flush with x = 0", {Rectangle(0, 0.5, 1, 1.5)}, 7.0, 28.0},
        {"flush with y = 0", {Rectangle(1, 0, 2, 1)}, 7.0, 28.0},
        {"at the corner", {Rectangle(0, 0, 1, 1)}, 7.0, 26.0},
        {"flush with x = 0 after a hole beside it", {Rectangle(1, 0.5, 2, 1.5), Rectangle(0, 0.5, 1, 1.5)}, 6.0,
         28.0},
    };
    for (Case const& c : cases)
        ExpectFeaturesLeaveClosedSolid(c);
}

// A hole through the whole width, flush with both sides, leaves two blocks.
TEST(FeatureCoincidentHoles, AHoleFlushWithBothSidesLeavesTwoBlocks)
{
    GkContext ctx(1000, 200, 200, 200);
    long status = 0;
    std::unique_ptr<GkBrep> result(Holed(ctx, {Rectangle(1, 0, 2, 2)}, status));
    ASSERT_EQ(1000, status);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(1000, result->ValidatePointers());
    GkTA<GkEdge*> lamina(ctx);
    result->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    EXPECT_EQ(12u, CountsOf(*result).faces);
    PreciseMeasure const m = PreciseOf(*result);
    EXPECT_NEAR(6.0, m.volume, 6e-6);
    EXPECT_NEAR(10.0 + 16.0, m.area, 26e-6); // the block [0,1] and the block [2,4]
}

// An intersection feature that keeps its profile fills the prism from the
// profile down to the model. A wall flush with a side of the block meets
// that side only below the fill, where nothing is kept: the fill stays a
// closed block with no strip of the side hanging from it.
TEST(FeatureCoincidentHoles, AKeptProfileIntersectionFlushWithASideStaysClosed)
{
    Setting const fill = {0, 1, 1, 0};
    Case const cases[] = {
        {"inside the top face", {Rectangle(0.5, 0.5, 1.5, 1.5)}, 1.0, 6.0},
        {"flush with x = 0", {Rectangle(0, 0.5, 1, 1.5)}, 1.0, 6.0},
        {"flush with x = 4", {Rectangle(3, 0.5, 4, 1.5)}, 1.0, 6.0},
        {"flush with y = 0", {Rectangle(1, 0, 2, 1)}, 1.0, 6.0},
        {"at the corner", {Rectangle(0, 0, 1, 1)}, 1.0, 6.0},
        {"flush with y = 0 and y = 2", {Rectangle(1, 0, 2, 2)}, 2.0, 10.0},
        // Beside the block the whole prism is outside: its wall on the side
        // of the block is the side's strip. The prism is 3 r long, r the
        // radius of the block's bounding sphere, sqrt(21) / 2.
        {"beside x = 0", {Rectangle(-1, 0.5, 0, 1.5)}, 1.5 * std::sqrt(21.0), 2.0 + 6.0 * std::sqrt(21.0)},
    };
    for (Case const& c : cases)
        ExpectFeaturesLeaveClosedSolid(c, fill, 6);
}

// A boss that keeps its profile, standing beside the block against a side,
// joins the block: the strip where they touch is inside the union.
TEST(FeatureCoincidentHoles, AKeptProfileBossBesideTheBlockJoinsIt)
{
    Setting const boss = {1, 0, 1, 0};
    double const prism = 1.5 * std::sqrt(21.0); // 1 x 1 x 3 r, r = sqrt(21) / 2
    Case const cases[] = {
        {"beside x = 0", {Rectangle(-1, 0.5, 0, 1.5)}, 8.0 + prism, 28.0 + 4.0 * prism},
        {"beside y = 0", {Rectangle(1, -1, 2, 0)}, 8.0 + prism, 28.0 + 4.0 * prism},
    };
    for (Case const& c : cases)
        ExpectFeaturesLeaveClosedSolid(c, boss, 14);
}

} // namespace
