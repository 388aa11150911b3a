// A lone surface that closes on itself: a bilinear B-spline surface collapsed
// to a point at both ends of u and closed in v (a double pyramid over a
// square) is read as a one-face solid. Its loop is the seam alone, so the
// face runs up to the two poles with no trim there.

#include "QxKalyxIges.h"
#include "support/KeepLogger.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

std::string const kDoublePyramid = std::string(GK_TEST_DATA_DIR) + "/exchange_entry/bipyramid_sheet.igs";

class ClosedSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        qxtest::KeepLogger log;
        QxImportOptions options;
        QxHeaderInfo header;
        ASSERT_EQ(1000, QxKalyxIgesRead(Context(), kDoublePyramid.c_str(), log, options, header, nullptr, nullptr,
                                        nullptr, &breps, nullptr, nullptr));
        ASSERT_EQ(1ul, breps.GetSize());
    }
    void TearDown() override
    {
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
    }
    GkTA<GkBrep*> breps{Context()};
};

TEST_F(ClosedSheet, BoundsItsVolumeFromOutside)
{
    GkBrep* brep = breps[0];
    GkTA<GkEdge*> lamina(Context());
    brep->GetLaminaEdges(lamina);
    EXPECT_TRUE(brep->IsManifoldSolid());
    EXPECT_EQ(0ul, lamina.GetSize());
    GkMassPropertyBehavior behavior;
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(Context());
    ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    // Eight triangles of base 2 and slant height sqrt(2); two pyramids of
    // base 4 and height 1.
    EXPECT_NEAR(8.0 * std::sqrt(2.0), area, 1e-8);
    EXPECT_NEAR(8.0 / 3.0, volume, 1e-8);
}

// Rays from outside the (convex) solid at points of the face next to its
// seam, whose stretch of parameters reaches the poles without a trim, meet
// the face there and see the outside region.
TEST_F(ClosedSheet, RaysAtTheSeamBandMeetTheFace)
{
    GkBrep* brep = breps[0];
    GkTA<GkFace*> faces(Context());
    brep->GetFaces(faces);
    ASSERT_EQ(1ul, faces.GetSize());
    GkSurface const* surface = faces[0]->GetSurface();
    for (double v : {0.01, 0.2, 0.6, 0.99}) {
        for (double u : {0.1, 0.3, 0.45, 0.7, 0.9}) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(u, v), p));
            GkVector3d const from = 10.0 * p;
            GkVector3d direction = p - from;
            direction = (1.0 / direction.Length()) * direction;
            GkRegion* region = nullptr;
            GkPointClass hit;
            ASSERT_EQ(1000, brep->RayFire(from, direction, region, hit)) << u << " " << v;
            EXPECT_EQ(GK_POINT_ON_FACE, hit.GetPointClass()) << u << " " << v;
            EXPECT_EQ(brep->GetInfiniteRegion(), region) << u << " " << v;
        }
    }
}

// The box of a face on a surface of degree 1 whose straight direction runs
// over several spans (the square round the pyramids) holds the whole face,
// not just its seam.
TEST_F(ClosedSheet, FaceBoxHoldsTheWholeSurface)
{
    GkTA<GkFace*> faces(Context());
    breps[0]->GetFaces(faces);
    ASSERT_EQ(1ul, faces.GetSize());
    GkExtent3d box;
    ASSERT_EQ(1000, faces[0]->CalculateBoundingBox(box));
    for (GkVector3d const& corner : {GkVector3d(1, 1, 0), GkVector3d(-1, 1, 0), GkVector3d(-1, -1, 0),
                                     GkVector3d(1, -1, 0), GkVector3d(0, 0, 1), GkVector3d(0, 0, -1)})
        EXPECT_TRUE(box.ContainsPoint3d(corner, 1e-9)) << corner.x << " " << corner.y << " " << corner.z;
}

} // namespace
