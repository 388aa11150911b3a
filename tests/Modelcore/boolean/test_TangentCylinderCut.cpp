// A cylinder touching a face of a block from inside along a line: the contact
// line becomes an edge shared by the face's two halves and the cylinder's two
// pieces, and each piece copied into the block has to go into the material
// wedge beside the face, not onto its far side, or the hole never closes off
// and the block's material merges with the outside.

#include "support/GkSolidMeasure.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;
// The end area of the thin cylinders (radius 0.25).
const double kThinEnd = kPi / 16.0;

struct TangentCut {
    const char* name;
    GkVector3d origin, xAxis, yAxis; // the cylinder's base placement: its axis is x × y
    double radius, height;
    GkBooleanOperationType op;
    bool manifold;
    double volume, area;
    double scale = 1.0; // of the block
};

// The block is [0,4] × [0,2] × [0,1] (scaled in the last rows); every
// cylinder runs through it and touches one face from inside along a line.
//  - axis z, radius 0.5, z from -1 to 2, at (1, 0.5) touching y = 0 (or at
//    (0.5, 1) touching x = 0): the cut takes pi/4 of volume, leaves the top
//    and bottom faces two discs short (2 pi/4) and adds the hole's wall,
//    2 pi 0.5 × 1 = pi; the common part is the unit-high cylinder, pi/4,
//    with area 2 pi/4 + pi; the union adds 2 × pi/4 above and below, drops
//    the two discs and adds the outside wall 2 pi 0.5 × 2 and its two ends.
//  - axis x, radius 0.25, x from -1 to 5, through (y, z) = (0.25, 0.5),
//    touching y = 0 along z = 0.5: the 4-long hole takes 4 kThinEnd = pi/4,
//    the end faces lose two discs and the wall is 2 pi 0.25 × 4 = 2 pi.
//  - axis y, radius 0.25, y from -1 to 3, through (x, z) = (0.25, 0.5),
//    touching x = 0 along z = 0.5: the 2-long hole takes 2 kThinEnd = pi/8,
//    with a wall of 2 pi 0.25 × 2 = pi.
//  - the first cut and common part with everything ten times the size (a
//    hole of radius 5 at the same tolerance): volumes 1000 and areas 100
//    times those of the first rows; likewise twenty times (radius 10) and a
//    thousand times (radius 500), where the hole's wall leaves the face by
//    less than the tolerance over many steps off the contact line.
const TangentCut kCuts[] = {
    {"z axis touching y = 0, cut", {1, 0.5, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0, GK_BOOLEAN_SUBTRACTION, true,
     8.0 - kPi / 4.0, 28.0 - kPi / 2.0 + kPi},
    {"z axis touching y = 0, cut (non-manifold run)", {1, 0.5, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0,
     GK_BOOLEAN_SUBTRACTION, false, 8.0 - kPi / 4.0, 28.0 - kPi / 2.0 + kPi},
    {"z axis touching y = 0, common", {1, 0.5, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0, GK_BOOLEAN_INTERSECTION, true,
     kPi / 4.0, kPi / 2.0 + kPi},
    {"z axis touching y = 0, union", {1, 0.5, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0, GK_BOOLEAN_UNION, true,
     8.0 + kPi / 2.0, 28.0 - kPi / 2.0 + 2.0 * kPi + kPi / 2.0},
    {"z axis touching x = 0, cut", {0.5, 1, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0, GK_BOOLEAN_SUBTRACTION, true,
     8.0 - kPi / 4.0, 28.0 - kPi / 2.0 + kPi},
    {"z axis touching x = 0, common", {0.5, 1, -1}, {1, 0, 0}, {0, 1, 0}, 0.5, 3.0, GK_BOOLEAN_INTERSECTION, true,
     kPi / 4.0, kPi / 2.0 + kPi},
    {"x axis touching y = 0, cut", {-1, 0.25, 0.5}, {0, 1, 0}, {0, 0, 1}, 0.25, 6.0, GK_BOOLEAN_SUBTRACTION, true,
     8.0 - 4.0 * kThinEnd, 28.0 - 2.0 * kThinEnd + 2.0 * kPi},
    {"x axis touching y = 0, common", {-1, 0.25, 0.5}, {0, 1, 0}, {0, 0, 1}, 0.25, 6.0, GK_BOOLEAN_INTERSECTION,
     true, 4.0 * kThinEnd, 2.0 * kThinEnd + 2.0 * kPi},
    {"y axis touching x = 0, cut", {0.25, -1, 0.5}, {0, 0, 1}, {1, 0, 0}, 0.25, 4.0, GK_BOOLEAN_SUBTRACTION, true,
     8.0 - 2.0 * kThinEnd, 28.0 - 2.0 * kThinEnd + kPi},
    {"y axis touching x = 0, common", {0.25, -1, 0.5}, {0, 0, 1}, {1, 0, 0}, 0.25, 4.0, GK_BOOLEAN_INTERSECTION,
     true, 2.0 * kThinEnd, 2.0 * kThinEnd + kPi},
    {"z axis touching y = 0, cut, ten times the size", {10, 5, -10}, {1, 0, 0}, {0, 1, 0}, 5.0, 30.0,
     GK_BOOLEAN_SUBTRACTION, true, 1000.0 * (8.0 - kPi / 4.0), 100.0 * (28.0 - kPi / 2.0 + kPi), 10.0},
    {"z axis touching y = 0, common, ten times the size", {10, 5, -10}, {1, 0, 0}, {0, 1, 0}, 5.0, 30.0,
     GK_BOOLEAN_INTERSECTION, true, 1000.0 * kPi / 4.0, 100.0 * (kPi / 2.0 + kPi), 10.0},
    {"z axis touching y = 0, cut, twenty times the size", {20, 10, -20}, {1, 0, 0}, {0, 1, 0}, 10.0, 60.0,
     GK_BOOLEAN_SUBTRACTION, true, 8000.0 * (8.0 - kPi / 4.0), 400.0 * (28.0 - kPi / 2.0 + kPi), 20.0},
    {"z axis touching y = 0, common, twenty times the size", {20, 10, -20}, {1, 0, 0}, {0, 1, 0}, 10.0, 60.0,
     GK_BOOLEAN_INTERSECTION, true, 8000.0 * kPi / 4.0, 400.0 * (kPi / 2.0 + kPi), 20.0},
    {"z axis touching y = 0, cut, a thousand times the size", {1000, 500, -1000}, {1, 0, 0}, {0, 1, 0}, 500.0,
     3000.0, GK_BOOLEAN_SUBTRACTION, true, 1e9 * (8.0 - kPi / 4.0), 1e6 * (28.0 - kPi / 2.0 + kPi), 1000.0},
    {"z axis touching y = 0, common, a thousand times the size", {1000, 500, -1000}, {1, 0, 0}, {0, 1, 0}, 500.0,
     3000.0, GK_BOOLEAN_INTERSECTION, true, 1e9 * kPi / 4.0, 1e6 * (kPi / 2.0 + kPi), 1000.0},
};

GkBrep* NewSolid(GkContext const& ctx)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    return brep;
}

TEST(TangentCylinderCut, EachPieceOfTheTouchingCylinderGoesBesideTheFace)
{
    for (const TangentCut& c : kCuts) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* block = NewSolid(ctx);
        GkBrep* tool = NewSolid(ctx);
        {
            GkPrimitiveCreation maker(block->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, maker.CreateBox(4.0 * c.scale, 2.0 * c.scale, 1.0 * c.scale, GkAxis2Placement()));
        }
        {
            GkPrimitiveCreation maker(tool->GetInfiniteRegion(), 0);
            GkAxis2Placement placement;
            placement.SetCanonical(c.origin, c.xAxis, c.yAxis);
            ASSERT_EQ(1000, maker.CreateCone(c.height, c.radius, c.radius, 0.0, 360.0, placement));
        }
        GkBrep* result = nullptr;
        long status = 0;
        {
            GkMerge merge(ctx, block, tool, 1e-7, 0.3490658503988659);
            status = c.manifold ? merge.ManifoldBoolean(c.op, result) : merge.NonManifoldBoolean(c.op, result);
        }
        if (status != 1000)
            delete tool;
        ASSERT_EQ(1000, status);
        ASSERT_EQ(block, result);
        EXPECT_EQ(1000, result->ValidatePointers());
        GkTA<GkRegion*> regions(ctx);
        result->GetRegions(regions);
        unsigned long solids = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            solids += regions[i]->IsVoid() ? 0 : 1;
        EXPECT_EQ(1u, solids);
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        EXPECT_EQ(0u, m.lamina);
        ASSERT_EQ(1000, m.status);
        EXPECT_NEAR(c.volume, m.volume, 1e-6 * c.volume);
        EXPECT_NEAR(c.area, m.area, 1e-6 * c.area);
        delete result;
    }
}

} // namespace
