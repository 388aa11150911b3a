// A ray through a hole whose wall is split into pieces sharing one surface
// (the members of a composite face): the near crossing of the wall's
// cylinder lies where the wall was cut away, and the ray must still meet the
// far wall. Missing it, the ray that decides a boolean's outside came out
// of the solid: the result's infinite region was the solid's own, and its
// volume negative.
//
// The model: a 2-box with two edges rounded (their fillets' nets reach past
// every flat face, so no plane names the outside and the ray decides), less
// a cylinder of radius 0.55 about (1.75, 1.5) that cuts both sides at the
// corner (2, 2) and leaves a sliver there.

#include "GkBrep.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double my_split_wall_volume(GkBrep* brep)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0,
                                            0.0, 0.0));
    return volume;
}

class RayThroughSplitFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        GkInterfaceCallbacks hooks(&ctx);
        GkInterface facade(hooks);
        GkBrep* brep = gktest::box(ctx, GkVector3d(1, 1, 1), 2.0);
        GkTA<CFilletSet*> sets(ctx);
        GkTA<double> none(ctx);
        int set = -1;
        long status = 1000;
        for (unsigned long edge : {0ul, 1ul})
            if (status == 1000)
                status = GkInterface::AddEdgeUnique(brep, edge, sets, set, 0.10941195040441332, none, none, 0, 0,
                                                    1.0, 0, 0.0, 100.0, GkVector3d(0, 0, 0));
        if (status == 1000)
            status = facade.PostProcess(ctx, brep, sets, 0, 0, 0, nullptr);
        for (unsigned long i = 0; i < sets.GetSize(); ++i)
            delete sets[i];
        ASSERT_EQ(1000, status);
        GkBrep* tool = gktest::cylinder(ctx, GkVector3d(1.75, 1.5, -0.5), 0.55, 3.0);
        CBooleanData request;
        request.Operation = 2;
        GkTA<GkBrep*> pieces(ctx);
        ASSERT_EQ(1000, facade.BrepsBoolean(ctx, brep, tool, request, 0, 0, 0, result, pieces));
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
        ASSERT_NE(nullptr, result);
    }
    void TearDown() override { delete result; }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* result = nullptr;
};

TEST_F(RayThroughSplitFace, TheRayMeetsTheFarWallAndTheOutsideIsTheOutside)
{
    // Along y = 1.5 from x = 3: the hole's cylinder is first crossed at
    // x = 2.3, outside the box, and then at x = 1.2 on the body's wall.
    GkRegion* region = nullptr;
    GkPointClass hit;
    ASSERT_EQ(1000, result->RayFire(GkVector3d(3, 1.5, 1), GkVector3d(-1, 0, 0), region, hit));
    ASSERT_EQ(GK_POINT_ON_FACE, hit.GetPointClass());
    ASSERT_NE(nullptr, hit.GetObject());
    GkSurface* wall = static_cast<GkFace*>(hit.GetObject())->GetSurfacePointer();
    ASSERT_NE(nullptr, wall);
    GkVector3d at;
    ASSERT_EQ(1000, wall->EvaluatePoint(hit.GetUVParam(), at));
    EXPECT_NEAR(1.2, at.x, 1e-9);
    EXPECT_NEAR(1.5, at.y, 1e-9);
    EXPECT_NEAR(1.0, at.z, 1e-9);
    EXPECT_EQ(result->GetInfiniteRegion(), region);
    // The wall is two faces on the cylinder, held by a composite face: the
    // wall of the body and that of the sliver.
    ASSERT_NE(nullptr, wall->GetOwner());
    ASSERT_TRUE(gktopo_IsCompositeFace(wall->GetOwner()));
    GkTA<GkFace*> members(ctx);
    static_cast<GkCFace*>(wall->GetOwner())->GetFaces(members);
    EXPECT_EQ(2ul, members.GetSize());

    // Two lumps, the body and the sliver at the corner, both in the one
    // outside: its region holds both outer shells.
    GkTA<GkRegion*> regions(ctx);
    result->GetRegions(regions);
    ASSERT_EQ(3ul, regions.GetSize());
    GkTA<GkShell*> shells(ctx);
    result->GetInfiniteRegion()->GetShells(shells);
    EXPECT_EQ(2ul, shells.GetSize());
    EXPECT_TRUE(result->IsManifoldSolid());

    // 8, less the two rounds' 2 (1 - pi / 4) r^2 each and the hole's 2 A,
    // A the disc of radius 0.55 less its parts past x = 2 and y = 2; the
    // volume is summed over a mesh, within a few thousandths.
    double const r = 0.55, f = 0.10941195040441332;
    auto segment = [r](double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); };
    double const disc = 3.141592653589793 * r * r - segment(0.25) - segment(0.5);
    double const expected = 8.0 - 2.0 * 2.0 * (1.0 - 3.141592653589793 / 4.0) * f * f - 2.0 * disc;
    EXPECT_NEAR(expected, my_split_wall_volume(result), 5e-3);
}

} // namespace
