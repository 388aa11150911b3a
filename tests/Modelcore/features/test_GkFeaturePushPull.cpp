// Push-pull features: the imprinted region of a model moved along the feature.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"
#include "support/FeatureChecks.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gktest;

namespace {

class FeaturePushPull : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    GkBrep* Block()
    {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        EXPECT_EQ(1000, builder.CreateBox(4, 4, 1, GkAxis2Placement()));
        return brep;
    }
    GkFeatureShapeSet* Square(double depth, double displacement, double x0 = 1.0)
    {
        GkVector3d const p[4] = {GkVector3d(x0, 1, 3), GkVector3d(x0 + 2, 1, 3), GkVector3d(x0 + 2, 3, 3),
                                 GkVector3d(x0, 3, 3)};
        GkTA<GkCurve*> curves(ctx);
        for (int i = 0; i < 4; ++i) {
            GkLine* line = nullptr;
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % 4], line));
            curves.Add(line);
        }
        GkAxis2Placement placement;
        GkVector3d down(0, 0, -1);
        return new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, down, 0.0, 0.0, 1, 1, 1, 0,
                                           0, 1, depth, displacement, 0);
    }
};

TEST_F(FeaturePushPull, DepthEqualToTheDisplacementOnlyMovesTheModel)
{
    GkFeatureExecutive executive(ctx, Block(), 5);
    executive.AddShapeSet(Square(0.5, 0.5));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    std::unique_ptr<GkBrep> owned(result);
    GkExtent3d box;
    EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0));
    EXPECT_NEAR(-0.5, box.GetMin().z, 1e-9);
    EXPECT_NEAR(0.5, box.GetMax().z, 1e-9);
    EXPECT_EQ(0, result->GetEditInProgress());
    EXPECT_EQ(1000, result->ValidatePointers());
}

TEST_F(FeaturePushPull, RegionInsideOneFaceMoved)
{
    struct Case {
        char const* name;
        double depth, volume;
    } const cases[] = {{"pushed in", 0.5, 14.0}, {"pulled out", -0.5, 18.0}};
    for (Case const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 5);
        executive.AddShapeSet(Square(c.depth, 0.0));
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.DoApplyFeatures(result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        // The block with one face holed, four ruled walls and the moved face.
        EXPECT_EQ(11u, CountsOf(*result).faces) << c.name;
        ExpectClosedOfGenus(*result, 0, c.volume, 1e-9, c.name);
        EXPECT_EQ(4u, executive.GetSideFaces().GetSize()) << c.name;
        ASSERT_EQ(1u, executive.GetFeatureFaces().GetSize()) << c.name;
        GkExtent3d box;
        EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0));
        EXPECT_NEAR(c.depth > 0 ? 1.0 : 1.5, box.GetMax().z, 1e-9) << c.name;
    }
}

// The region reaches the face's boundary edge at x = 0, the profile ending
// there or overhanging it: with a negative depth that edge gets a ruled side
// face like the imprinted ones, flush with the block's own side, and the
// imprint's edges along the block's bottom edges stay.
TEST_F(FeaturePushPull, RegionOnTheFaceBoundaryPulledOut)
{
    struct Case {
        char const* name;
        double x0, volume;
    } const cases[] = {{"profile ending at the edge", 0.0, 18.0}, {"profile overhanging the edge", -1.0, 17.0}};
    for (Case const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 5);
        executive.AddShapeSet(Square(-0.5, 0.0, c.x0));
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.DoApplyFeatures(result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        EXPECT_EQ(11u, CountsOf(*result).faces) << c.name;
        ExpectClosedOfGenus(*result, 0, c.volume, 1e-9, c.name);
        EXPECT_EQ(4u, executive.GetSideFaces().GetSize()) << c.name;
    }
}

// Pushed in where the region reaches past the face's boundary edge: the
// block's side face and the moved face are extended to meet, and the block
// gets a notch open at x = 0.
TEST_F(FeaturePushPull, RegionOverhangingTheFaceBoundaryPushedIn)
{
    GkFeatureExecutive executive(ctx, Block(), 5);
    executive.AddShapeSet(Square(0.5, 0.0, -1.0));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    std::unique_ptr<GkBrep> owned(result);
    EXPECT_EQ(10u, CountsOf(*result).faces);
    ExpectClosedOfGenus(*result, 0, 15.0, 1e-9, "notch");
    EXPECT_EQ(3u, executive.GetSideFaces().GetSize());
    EXPECT_EQ(1u, executive.GetFeatureFaces().GetSize());
}

} // namespace
