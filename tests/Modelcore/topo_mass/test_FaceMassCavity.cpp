// A face's own measure on a hollow box: each face is seen from the
// material's side, so the faces' volumes add up to the solid's, whichever
// way a cavity wall's surface is parameterised.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkInterface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "support/GkHollowBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every face's volume about (-1, -1, -1), where no face's plane passes.
std::vector<double> face_mass_cavity_volumes(GkTA<GkFace*> const& faces)
{
    std::vector<double> volumes;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double area = 0.0, volume = 0.0;
        GkVector3d centroid, moments[6];
        EXPECT_EQ(1000, faces[i]->ComputeProperties(GkVector3d(-1, -1, -1), area, volume, centroid, moments, 0.0,
                                                    0.0));
        volumes.push_back(volume);
    }
    return volumes;
}

TEST(FaceMassCavity, ACavityWallIsMeasuredFromTheMaterialAfterItsSurfaceIsSwapped)
{
    gktest::HollowBox box; // volume 7
    ASSERT_EQ(1000, box.status);
    ASSERT_NE(nullptr, box.brep);
    GkBrep* const hollow = box.brep;

    GkTA<GkFace*> faces(box.context);
    hollow->GetFaces(faces);
    ASSERT_EQ(12u, faces.GetSize());
    std::vector<double> const before = face_mass_cavity_volumes(faces);
    double total = 0.0;
    for (double v : before)
        total += v;
    EXPECT_NEAR(7.0, total, 1e-9);

    // Turn every cavity wall's normal into the void cavity.
    int swapped = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkRegion* up = faces[i]->GetUpwardFaceuse()->GetShell()->GetRegion();
        if (up == hollow->GetInfiniteRegion())
            continue;
        ASSERT_FALSE(up->IsVoid());
        ASSERT_EQ(1000, faces[i]->SwapUV());
        ASSERT_TRUE(faces[i]->GetUpwardFaceuse()->GetShell()->GetRegion()->IsVoid());
        ++swapped;
    }
    ASSERT_EQ(6, swapped);
    std::vector<double> const after = face_mass_cavity_volumes(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_NEAR(before[i], after[i], 1e-12) << "face " << i;
}

} // namespace
