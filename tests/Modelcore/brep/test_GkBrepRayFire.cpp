// Rays fired at the unit box from inside and outside.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

class GkBrepRayFire : public ::testing::Test {
protected:
    void SetUp() override
    {
        TopoImageSpec spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        GkTA<GkRegion*> regions(ctx);
        box->GetRegions(regions);
        ASSERT_EQ(2ul, regions.GetSize());
        solid = regions[1];
        box->GetFaces(faces);
    }
    void TearDown() override { delete box; }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkRegion* solid = nullptr;
    GkTA<GkFace*> faces{ctx};
};

TEST_F(GkBrepRayFire, RaysFromInsideFindTheSolidRegion)
{
    struct Case {
        GkVector3d direction;
        int face;
        double distance;
    } const cases[] = {
        {GkVector3d(1, 0, 0), 5, 0.75},   // x = 1
        {GkVector3d(0, 0, 1), 1, 0.5},    // the top
        {GkVector3d(0, -2, 0), 2, 0.25},  // y = 0; the direction need not be unit
    };
    for (Case const& c : cases) {
        GkRegion* region = nullptr;
        GkPointClass hit;
        ASSERT_EQ(1000, box->RayFire(GkVector3d(0.25, 0.25, 0.5), c.direction, region, hit)) << c.face;
        EXPECT_EQ(solid, region) << c.face;
        EXPECT_EQ(102, hit.GetPointClass()) << c.face;
        EXPECT_EQ(static_cast<GkObject*>(faces[c.face]), hit.GetObject()) << c.face;
        EXPECT_NEAR(c.distance, hit.GetDeviation(), 1e-9) << c.face;
    }
}

TEST_F(GkBrepRayFire, RaysFromOutsideFindTheInfiniteRegion)
{
    GkRegion* region = nullptr;
    GkPointClass hit;
    // Towards the box: the near face is met from outside.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 0.5, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(102, hit.GetPointClass());
    EXPECT_EQ(static_cast<GkObject*>(faces[5]), hit.GetObject());
    EXPECT_NEAR(2.0, hit.GetDeviation(), 1e-9);
    // Away from it: nothing is met.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 0.5, 0.5), GkVector3d(1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(100, hit.GetPointClass());
    // Past the box's side: nothing is met either.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 2, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(100, hit.GetPointClass());
}

TEST_F(GkBrepRayFire, UndecidableRaysFail)
{
    GkRegion* region = nullptr;
    GkPointClass hit;
    ReportCapture capture;
    // From a point on a face: the hit is at distance 0.
    EXPECT_EQ(1001, box->RayFire(GkVector3d(1, 0.5, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(1007, box->RayFire(GkVector3d(0.5, 0.5, 0.5), GkVector3d(0, 0, 0), region, hit));
    // Ray queries need the editing switch off.
    box->SetEditInProgress(1);
    EXPECT_EQ(1001, box->RayFire(GkVector3d(0.5, 0.5, 0.5), GkVector3d(1, 0, 0), region, hit));
    box->SetEditInProgress(0);
}

} // namespace
