// An open cup whose cavity the other operand shuts a pocket off from: the
// pocket lies in neither operand, so it is a void of the result, although
// it is bounded only by faces that stay (the cup's walls and a piece of the
// cylinder) and no deletion ever merges it with the outside.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kPocketPi = 3.14159265358979323846;
const double kPocketR = 0.7; // of the cylinder
const double kPocketAngle = 0.3490658503988659;

// The parts of the cylinder's disc beyond a line at distance d from its
// centre: the segment's area, the arc's length and the chord's.
double PocketSegment(double d)
{
    return kPocketR * kPocketR * std::acos(d / kPocketR) - d * std::sqrt(kPocketR * kPocketR - d * d);
}
double PocketArc(double d) { return 2.0 * kPocketR * std::acos(d / kPocketR); }
double PocketChord(double d) { return 2.0 * std::sqrt(kPocketR * kPocketR - d * d); }

// The cup: the cube [0,2]^3 less the cavity [0.1,1.9]^3, less the window
// [0.5,1.5] × [1.9,2] × [0.5,1.5] that opens the cavity at the top. Volume
// 8 - 1.8^3 - 0.1 = 2.068; area 24 - 1 outside, 19.44 - 1 in the cavity, 0.4
// round the window.
// The cylinder, radius 0.7 about the z axis through (1.25, 0.5) or its
// mirror (0.75, 0.5), from z = -0.5 to 2.5: it leaves the cube through y = 0
// (d 0.5) and cuts the cavity's walls y = 0.1 (d 0.4) and x = 1.9 (or 0.1,
// d 0.65), but misses their corner (0.763 from the axis). Between the two
// cuts and the cylinder lies the pocket, 1.8 high.
struct PocketCase {
    const char* name;
    double axisX;
    GkBooleanOperationType op;
    bool manifold;
    unsigned long regions;
    double volume, area;
};

double PocketDisc() { return kPocketPi * kPocketR * kPocketR; }
// The cylinder's volume within the cup's material; the cup's faces within
// the cylinder; the cylinder's wall within the cup's material; the union's
// area: the cup's less its faces within the cylinder, with the cylinder's
// wall and ends outside the cube and its wall within the cavity.
double PocketCommonVolume()
{
    return 2.0 * (PocketDisc() - PocketSegment(0.5)) -
           1.8 * (PocketDisc() - PocketSegment(0.4) - PocketSegment(0.65));
}
double PocketCupFacesInside()
{
    return 2.0 * (PocketDisc() - PocketSegment(0.5)) + 2.0 * PocketChord(0.5) +
           2.0 * (PocketDisc() - PocketSegment(0.4) - PocketSegment(0.65)) + 1.8 * PocketChord(0.4) +
           1.8 * PocketChord(0.65);
}
double PocketWallInside()
{
    return (2.0 * kPocketPi * kPocketR - PocketArc(0.5)) * 0.2 +
           (PocketArc(0.4) - PocketArc(0.5) + PocketArc(0.65)) * 1.8;
}
double PocketUnionArea()
{
    double const cylinderOutside = 2.0 * PocketArc(0.5) + 2.0 * kPocketPi * kPocketR + 2.0 * PocketDisc();
    double const wallInCavity = (2.0 * kPocketPi * kPocketR - PocketArc(0.4) - PocketArc(0.65)) * 1.8;
    return 41.84 - PocketCupFacesInside() + cylinderOutside + wallInCavity;
}

GkBrep* PocketCup(GkContext const& ctx)
{
    GkBrep* cup = gktest::box(ctx, GkVector3d(1, 1, 1), 2.0);
    GkBrep* cuts[2] = {gktest::box(ctx, GkVector3d(1, 1, 1), 1.8), gktest::box(ctx, GkVector3d(1, 2, 1), 1.0)};
    for (GkBrep* cut : cuts) {
        GkBrep* result = nullptr;
        GkMerge merge(ctx, cup, cut, 1e-7, kPocketAngle);
        if (merge.ManifoldBoolean(GK_BOOLEAN_SUBTRACTION, result) != 1000 || result != cup)
            return nullptr;
    }
    return cup;
}

TEST(EnclosedPocket, ThePocketShutOffFromTheCavityIsVoid)
{
    PocketCase const cases[] = {
        {"union", 1.25, GK_BOOLEAN_UNION, true, 3, 2.068 + 3.0 * PocketDisc() - PocketCommonVolume(),
         PocketUnionArea()},
        {"union (non-manifold run)", 1.25, GK_BOOLEAN_UNION, false, 3,
         2.068 + 3.0 * PocketDisc() - PocketCommonVolume(), PocketUnionArea()},
        {"union, mirrored", 0.75, GK_BOOLEAN_UNION, true, 3, 2.068 + 3.0 * PocketDisc() - PocketCommonVolume(),
         PocketUnionArea()},
        {"common", 1.25, GK_BOOLEAN_INTERSECTION, true, 2, PocketCommonVolume(),
         PocketCupFacesInside() + PocketWallInside()},
        {"cut", 1.25, GK_BOOLEAN_SUBTRACTION, true, 2, 2.068 - PocketCommonVolume(),
         41.84 - PocketCupFacesInside() + PocketWallInside()},
    };
    for (PocketCase const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* cup = PocketCup(ctx);
        ASSERT_NE(nullptr, cup);
        GkBrep* tool = gktest::cylinder(ctx, GkVector3d(c.axisX, 0.5, -0.5), kPocketR, 3.0);
        GkBrep* result = nullptr;
        long status = 0;
        {
            GkMerge merge(ctx, cup, tool, 1e-7, kPocketAngle);
            status = c.manifold ? merge.ManifoldBoolean(c.op, result) : merge.NonManifoldBoolean(c.op, result);
        }
        if (status != 1000)
            delete tool;
        ASSERT_EQ(1000, status);
        ASSERT_EQ(cup, result);
        EXPECT_EQ(1000, result->ValidatePointers());
        GkTA<GkRegion*> regions(ctx);
        result->GetRegions(regions);
        EXPECT_EQ(c.regions, regions.GetSize());
        unsigned long solids = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            solids += regions[i]->IsVoid() ? 0 : 1;
        EXPECT_EQ(1u, solids);
        ASSERT_NE(nullptr, result->GetInfiniteRegion());
        EXPECT_TRUE(result->GetInfiniteRegion()->IsVoid());
        // A point of the pocket, next to the cut walls' corner.
        GkPointClass pc;
        ASSERT_EQ(1000, result->Point3DClassify(GkVector3d(c.axisX < 1.0 ? 0.13 : 1.87, 0.15, 1.0), 1e-9, 0, pc));
        ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass());
        ASSERT_NE(nullptr, pc.GetObject());
        EXPECT_TRUE(static_cast<GkRegion*>(pc.GetObject())->IsVoid());
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        EXPECT_EQ(0u, m.lamina);
        ASSERT_EQ(1000, m.status);
        EXPECT_NEAR(c.volume, m.volume, 1e-9);
        EXPECT_NEAR(c.area, m.area, 1e-9);
        delete result;
    }
}

} // namespace
