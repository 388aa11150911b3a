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
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

namespace {

GkRegion* tess_cavity_region_of(GkFaceuse* use)
{
    GkShell* shell = use ? use->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

// The side rule is the engine's own, asked here face by face.
struct TessSideProbe : public GkTess {
    using GkTess::GkTess;
    using GkTess::IsReversedFace;
};

// The 2-cube centred at (1, 1, 1) less the centred 1-cube: volume 7, the
// cavity a void region of its own.
struct TessHollowBox {
    TessHollowBox()
    {
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        GkBrep* outer = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
        GkBrep* inner = gktest::box(context, GkVector3d(1, 1, 1), 1.0);
        CBooleanData request;
        request.Operation = 2;
        GkTA<GkBrep*> pieces(context);
        status = facade.BrepsBoolean(context, outer, inner, request, 0, 0, 0, brep, pieces);
    }
    ~TessHollowBox() { delete brep; }

    // The faces between the solid and the void cavity.
    void CavityFaces(GkTA<GkFace*>& cavity) const
    {
        GkTA<GkFace*> faces(context);
        brep->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFaceuse* up = faces[i]->GetUpwardFaceuse();
            GkRegion* a = tess_cavity_region_of(up);
            GkRegion* b = tess_cavity_region_of(up ? up->GetOtherFaceuse() : nullptr);
            if (a && b && a != brep->GetInfiniteRegion() && b != brep->GetInfiniteRegion())
                cavity.Add(faces[i]);
        }
    }
    double MeshVolume() const
    {
        double area = 0.0, volume = 0.0;
        GkVector3d centroid;
        EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                                0.0, 0.0, 0.0));
        EXPECT_NEAR(30.0, area, 1e-9);
        return volume;
    }

    GkContext context{1000, 200, 200, 200};
    GkBrep* brep = nullptr;
    long status = 0;
};

TEST(TessCavitySides, ACavityFaceIsReversedOnlyWhenItsNormalPointsIntoMaterial)
{
    TessHollowBox hollow;
    ASSERT_EQ(1000, hollow.status);
    ASSERT_NE(nullptr, hollow.brep);
    GkTA<GkFace*> cavity(hollow.context);
    hollow.CavityFaces(cavity);
    ASSERT_EQ(6u, cavity.GetSize());
    EXPECT_NEAR(7.0, hollow.MeshVolume(), 1e-9);

    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    TessSideProbe tess(hollow.context, curve, surface);
    // As the boolean leaves them, the cavity's normals point into the
    // material; swapped, into the void cavity. Swapping one face, then all.
    for (unsigned long i = 0; i < cavity.GetSize(); ++i) {
        GkRegion* up = tess_cavity_region_of(cavity[i]->GetUpwardFaceuse());
        ASSERT_FALSE(up->IsVoid());
        EXPECT_EQ(1, tess.IsReversedFace(cavity[i]));
    }
    ASSERT_EQ(1000, cavity[0]->SwapUV());
    ASSERT_TRUE(tess_cavity_region_of(cavity[0]->GetUpwardFaceuse())->IsVoid());
    EXPECT_EQ(0, tess.IsReversedFace(cavity[0]));
    EXPECT_EQ(1, tess.IsReversedFace(cavity[1]));
    EXPECT_NEAR(7.0, hollow.MeshVolume(), 1e-9);
    for (unsigned long i = 1; i < cavity.GetSize(); ++i)
        ASSERT_EQ(1000, cavity[i]->SwapUV());
    for (unsigned long i = 0; i < cavity.GetSize(); ++i)
        EXPECT_EQ(0, tess.IsReversedFace(cavity[i]));
    EXPECT_NEAR(7.0, hollow.MeshVolume(), 1e-9);
    EXPECT_EQ(1000, hollow.brep->ValidatePointers());
}

// A finite region not flagged void is material whatever it encloses: the
// rule stays the region's, not the geometry's.
TEST(TessCavitySides, AFaceIntoAnUnflaggedRegionStaysReversed)
{
    TessHollowBox hollow;
    ASSERT_EQ(1000, hollow.status);
    GkTA<GkFace*> cavity(hollow.context);
    hollow.CavityFaces(cavity);
    ASSERT_EQ(6u, cavity.GetSize());
    ASSERT_EQ(1000, cavity[0]->SwapUV());
    GkRegion* pocket = tess_cavity_region_of(cavity[0]->GetUpwardFaceuse());
    ASSERT_TRUE(pocket->IsVoid());
    pocket->SetIsVoid(0);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    TessSideProbe tess(hollow.context, curve, surface);
    EXPECT_EQ(1, tess.IsReversedFace(cavity[0]));
    EXPECT_EQ(1, tess.IsReversedFace(cavity[1]));
}

} // namespace
