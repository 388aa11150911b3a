// A box shelled open on top, then offset outward as a whole. The shell's rim
// has a quarter-disc at each corner, a plane face whose trim curves are lines
// in its own parameters; the offset face on the moved plane takes those
// curves over, and their images on it have to be the lines in space, not the
// lines of the parameter plane, or the face's loop does not close and the
// offset fails.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace shelled_box_offset {

constexpr double kPi = 3.141592653589793;

// The 2-box B at (0, 0, 0)-(2, 2, 2) shelled outward by s, open at z = 2: the
// cup of the points within s of B, outside it, below z = 2; its rim R is the
// ring in z = 2 between the square and the square grown by s. The cup grown
// by t is, below z = 2, B's parallel body of radius u = s + t cut at z = 2
// (8 + 20u + 4 pi u^2 + 2/3 pi u^3) less the inside of B clear of the walls
// and the bottom by t; above z = 2, the points within t of R, whose section
// at height h is the ring grown by r = sqrt(t^2 - h^2) outward and inward:
// 8s + pi s^2 + (16 + 2 pi s) r + (pi - 4) r^2, with the mean of r over the
// height pi t / 4 and of r^2 two thirds t^2.
double grown_cup(double s, double t)
{
    double const u = s + t;
    double const below = 20.0 * u + 4.0 * kPi * u * u + 2.0 / 3.0 * kPi * u * u * u +
                         (8.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t) * (2.0 - t));
    double const above = (8.0 * s + kPi * s * s) * t + (16.0 + 2.0 * kPi * s) * kPi * t * t / 4.0 +
                         (kPi - 4.0) * 2.0 / 3.0 * t * t * t;
    return below + above;
}

TEST(OffsetOfShelledBox, AShelledBoxGrowsAsAWhole)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkTA<GkFace*> top(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        if (faces[i]->CalculateBoundingBox(box) == 1000 && box.GetMin().z > 2.0 - 1e-9)
            top.Add(faces[i]);
    }
    ASSERT_EQ(1ul, top.GetSize());
    int incomplete = 1;
    GkBrep* cup = nullptr;
    ASSERT_EQ(1000, facade.OffsetOrShellBrep(context, brep, 1, 0, 0, 0, 0.1, top, 1e-6, incomplete, cup, 0));
    ASSERT_NE(nullptr, cup);
    ASSERT_EQ(0, incomplete);
    if (cup != brep)
        delete brep;

    GkTA<GkFace*> none(context);
    incomplete = 1;
    GkBrep* grown = nullptr;
    long const status = facade.OffsetOrShellBrep(context, cup, 0, 0, 0, 0, 0.1, none, 1e-6, incomplete, grown, 0);
    EXPECT_EQ(1000, status);
    // A grown solid replaces its input, which is gone; a failure leaves it.
    if (status != 1000 || !grown) {
        delete cup;
        ASSERT_NE(nullptr, grown);
    }
    EXPECT_EQ(0, incomplete);
    EXPECT_EQ(1000, grown->ValidatePointers());
    EXPECT_EQ(1, grown->IsManifoldSolid());
    gktest::SolidMeasure const m = gktest::MeasureSolid(grown);
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_NEAR(grown_cup(0.1, 0.1), m.volume, 1e-9);
    delete grown;
}

} // namespace shelled_box_offset
} // namespace
