// Ray hits on the walls of a void cavity: the normal a hit carries points
// out of the material, into the cavity, however the wall's surface is
// parameterised.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkInterface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "support/GkHollowBox.h"

#include <gtest/gtest.h>

namespace {

// One ray's nearest hit: its face and its normal.
struct RayCavityHit {
    GkFace* face = nullptr;
    GkVector3d normal;
};

RayCavityHit ray_cavity_fire(GkBrep* brep, GkVector3d const& from, GkVector3d const& direction)
{
    RayCavityHit result;
    GkSolutionArray hits;
    EXPECT_EQ(1000, brep->RayIntersection(from, &direction, 1e-6, 0.0, hits));
    EXPECT_EQ(1u, hits.GetSize());
    if (hits.GetSize() != 1)
        return result;
    GkSolution const hit = hits.GetAt(0);
    result.face = static_cast<GkFace*>(hit.m_pObjects[0]);
    result.normal = GkVector3d(hit.m_sStart.m_dParameters[2], hit.m_sStart.m_dParameters[3],
                               hit.m_sStart.m_dParameters[4]);
    return result;
}

TEST(BrepRayCavity, ACavityWallsNormalPointsIntoTheCavityAfterItsSurfaceIsSwapped)
{
    gktest::HollowBox box;
    ASSERT_EQ(1000, box.status);
    ASSERT_NE(nullptr, box.brep);
    GkBrep* const hollow = box.brep;

    struct Case {
        GkVector3d from, direction, point, normal;
    };
    Case const cases[] = {
        {GkVector3d(1, 1, 1), GkVector3d(1, 0, 0), GkVector3d(1.5, 1, 1), GkVector3d(-1, 0, 0)},
        {GkVector3d(1, 1, 1), GkVector3d(0, 0, -1), GkVector3d(1, 1, 0.5), GkVector3d(0, 0, 1)},
        {GkVector3d(1, 1, 5), GkVector3d(0, 0, -1), GkVector3d(1, 1, 2), GkVector3d(0, 0, 1)},
    };
    for (int swapped = 0; swapped < 2; ++swapped) {
        for (Case const& c : cases) {
            RayCavityHit const hit = ray_cavity_fire(hollow, c.from, c.direction);
            ASSERT_NE(nullptr, hit.face);
            EXPECT_NEAR(c.normal.x, hit.normal.x, 1e-12) << "swapped " << swapped << " at z " << c.point.z;
            EXPECT_NEAR(c.normal.y, hit.normal.y, 1e-12) << "swapped " << swapped;
            EXPECT_NEAR(c.normal.z, hit.normal.z, 1e-12) << "swapped " << swapped << " at x " << c.point.x;
            // Turn every cavity wall hit here so that its normal points
            // into the void cavity.
            if (!swapped && c.from.z < 2.0) {
                GkRegion* up = gktest::RegionOf(hit.face->GetUpwardFaceuse());
                ASSERT_NE(hollow->GetInfiniteRegion(), up);
                ASSERT_FALSE(up->IsVoid());
                ASSERT_EQ(1000, hit.face->SwapUV());
                ASSERT_TRUE(gktest::RegionOf(hit.face->GetUpwardFaceuse())->IsVoid());
            }
        }
    }
}

} // namespace
