// A ray fired from a point at a closed box's outer shell tells in which
// region the point lies.

#include "../support/GkTestSupport.h"
#include "../support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a unit box and fires rays at the shell that its infinite region lists first, checking
// which region comes back for the start point. The fixture sorts the box's regions into the
// infinite one and the solid one, and the tests compare the ray's answer with these two. The
// result region and the point class are written through references, so the tests preset or reuse
// them to show that a call really sets them.
class BoxRayFire : public ::testing::Test {
protected:
    void SetUp() override
    {
        gktest::TopoImageSpec spec = gktest::UnitBoxSpec(ctx);
        box = gktest::BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        infinite = box->GetInfiniteRegion();
        ASSERT_NE(nullptr, infinite);
        GkRegion* rb[4];
        GkTA<GkRegion*> regions(4, rb, 0);
        box->GetRegions(regions);
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            if (regions[i] != infinite)
                solid = regions[i];
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // deleting a null box does no harm.
        ASSERT_NE(nullptr, solid);
        outer = static_cast<GkShell*>(infinite->GetList());
        ASSERT_NE(nullptr, outer);
    }
    void TearDown() override { delete box; }

    // The box is built from this context, and TearDown deletes the box before the fixture's
    // members are destroyed.
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkRegion* infinite = nullptr;
    GkRegion* solid = nullptr;
    GkShell* outer = nullptr;
};

TEST_F(BoxRayFire, APointInsideLiesInTheSolidRegion)
{
    // The slanted ray from z = 0.5 reaches z = 0 after 0.5 / 0.9 = 0.556 steps, at about x = 0.567
    // and y = 0.561, well inside the bottom face and away from its edges.
    const GkVector3d directions[] = {GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0),
                                     GkVector3d(0.3, 0.2, -0.9)};
    for (GkVector3d const& d : directions) {
        GkRegion* region = nullptr;
        GkPointClass where;
        EXPECT_EQ(1000, outer->RayFire(GkVector3d(0.4, 0.45, 0.5), d, region, where));
        EXPECT_EQ(solid, region);
        EXPECT_EQ(GK_POINT_ON_FACE, where.GetPointClass());
    }
}

TEST_F(BoxRayFire, APointOutsideLiesInTheInfiniteRegion)
{
    // Starts with the wrong region, so a call that leaves it alone would fail the check.
    GkRegion* region = solid;
    GkPointClass where;
    EXPECT_EQ(1000, outer->RayFire(GkVector3d(0.4, 0.45, -2.0), GkVector3d(0, 0, 1), region, where));
    EXPECT_EQ(infinite, region);
    EXPECT_EQ(GK_POINT_ON_FACE, where.GetPointClass());
    GkFace* hit = static_cast<GkFace*>(where.GetObject());
    ASSERT_NE(nullptr, hit);
    // The bottom face z = 0 is the first met.
    GkVertex* vb[8];
    GkTA<GkVertex*> corners(8, vb, 0);
    hit->GetVertices(corners);
    ASSERT_EQ(4u, corners.GetSize());
    for (unsigned long i = 0; i < corners.GetSize(); ++i)
        EXPECT_EQ(0.0, corners[i]->GetPoint().z);

    // A ray pointing away meets nothing.
    region = solid;
    // A miss is still status 1000. The region goes from solid to null, and the face left in the
    // point class by the first ray is replaced by unknown.
    EXPECT_EQ(1000, outer->RayFire(GkVector3d(0.4, 0.45, -2.0), GkVector3d(0, 0, -1), region, where));
    EXPECT_EQ(nullptr, region);
    EXPECT_EQ(GK_POINT_UNKNOWN, where.GetPointClass());
}

TEST_F(BoxRayFire, APointOnTheShellHasNoSide)
{
    ReportCapture reports;
    GkRegion* region = nullptr;
    GkPointClass where;
    EXPECT_EQ(1001, outer->RayFire(GkVector3d(0.4, 0.45, 1.0), GkVector3d(0, 0, 1), region, where));
    EXPECT_EQ(0, reports.Count(1001)); // not a failure of any step
}

TEST_F(BoxRayFire, AZeroDirectionFails)
{
    ReportCapture reports;
    GkRegion* region = nullptr;
    GkPointClass where;
    // The same status that is returned must also have been reported at least once.
    long status = outer->RayFire(GkVector3d(0.4, 0.45, 0.5), GkVector3d(0, 0, 0), region, where);
    EXPECT_NE(1000, status);
    EXPECT_GE(reports.Count(status), 1);
    EXPECT_NE(std::string::npos, reports.Text().find("GkShell("));
}

} // namespace
