// A hollow box whose cavity faces have their normals turned into the
// cavity, as orienting a B-rep's trimmed surfaces leaves them: a cavity
// flagged void is outside the solid, so such a face is sent as it stands.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkInterface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTess.h"
#include "support/GkHollowBox.h"

#include <gtest/gtest.h>

namespace {

// The side rule is the engine's own, asked here face by face.
struct TessSideProbe : public GkTess {
    using GkTess::GkTess;
    using GkTess::IsReversedFace;
};

// The solid's volume and area as its mesh measures them; the area stays 30.
double CavityMeshVolume(const gktest::HollowBox& hollow)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, hollow.brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                                   0.0, 0.0, 0.0));
    EXPECT_NEAR(30.0, area, 1e-9);
    return volume;
}

TEST(TessCavitySides, ACavityFaceIsReversedOnlyWhenItsNormalPointsIntoMaterial)
{
    gktest::HollowBox hollow;
    ASSERT_EQ(1000, hollow.status);
    ASSERT_NE(nullptr, hollow.brep);
    GkTA<GkFace*> cavity(hollow.context);
    hollow.CavityFaces(cavity);
    ASSERT_EQ(6u, cavity.GetSize());
    EXPECT_NEAR(7.0, CavityMeshVolume(hollow), 1e-9);

    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    TessSideProbe tess(hollow.context, curve, surface);
    // As the boolean leaves them, the cavity's normals point into the
    // material; swapped, into the void cavity. Swapping one face, then all.
    for (unsigned long i = 0; i < cavity.GetSize(); ++i) {
        GkRegion* up = gktest::RegionOf(cavity[i]->GetUpwardFaceuse());
        ASSERT_FALSE(up->IsVoid());
        EXPECT_EQ(1, tess.IsReversedFace(cavity[i]));
    }
    ASSERT_EQ(1000, cavity[0]->SwapUV());
    ASSERT_TRUE(gktest::RegionOf(cavity[0]->GetUpwardFaceuse())->IsVoid());
    EXPECT_EQ(0, tess.IsReversedFace(cavity[0]));
    EXPECT_EQ(1, tess.IsReversedFace(cavity[1]));
    EXPECT_NEAR(7.0, CavityMeshVolume(hollow), 1e-9);
    for (unsigned long i = 1; i < cavity.GetSize(); ++i)
        ASSERT_EQ(1000, cavity[i]->SwapUV());
    for (unsigned long i = 0; i < cavity.GetSize(); ++i)
        EXPECT_EQ(0, tess.IsReversedFace(cavity[i]));
    EXPECT_NEAR(7.0, CavityMeshVolume(hollow), 1e-9);
    EXPECT_EQ(1000, hollow.brep->ValidatePointers());
}

// A finite region not flagged void is material whatever it encloses: the
// rule stays the region's, not the geometry's.
TEST(TessCavitySides, AFaceIntoAnUnflaggedRegionStaysReversed)
{
    gktest::HollowBox hollow;
    ASSERT_EQ(1000, hollow.status);
    GkTA<GkFace*> cavity(hollow.context);
    hollow.CavityFaces(cavity);
    ASSERT_EQ(6u, cavity.GetSize());
    ASSERT_EQ(1000, cavity[0]->SwapUV());
    GkRegion* pocket = gktest::RegionOf(cavity[0]->GetUpwardFaceuse());
    ASSERT_TRUE(pocket->IsVoid());
    pocket->SetIsVoid(0);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    TessSideProbe tess(hollow.context, curve, surface);
    EXPECT_EQ(1, tess.IsReversedFace(cavity[0]));
    EXPECT_EQ(1, tess.IsReversedFace(cavity[1]));
}

} // namespace
