// Sweeps of a profile along a path by projection-normal frames.

#include "QxKalyxMath.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"

#include <cmath>

namespace {

GkContext ctx{1000, 200, 200, 200};

TEST(BridgeSweep, FractionsEndExactly)
{
    EXPECT_EQ(1.0, GetFraction(0, 0));
    EXPECT_EQ(1.0, GetFraction(5, 5));
    EXPECT_EQ(1.0 / 3.0, GetFraction(1, 3));
    EXPECT_EQ(0.7, GetFractionOfRange(GkExtent1d(0.1, 0.7), 9, 9));
}

// A unit circle swept along a straight cubic path up the placement's z axis:
// every section is the circle moved up, so the surface is a cylinder; the
// caller's profile and path are left as they were.
TEST(BridgeSweep, ACircleAlongAStraightPathMakesACylinder)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    // In model space the placement's z axis is model x; its xy plane is the model yz plane.
    GkAxis2Placement circleFrame;
    ASSERT_EQ(1000, circleFrame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    GkBSplineCurve* profile = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, circleFrame, 1.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        profile));
    GkBSplineCurve* path = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 2, 3), GkVector3d(4, 2, 3), path, 0));
    ASSERT_EQ(1000, path->DegreeElevate(3));
    GkVector3d before, after;
    ASSERT_EQ(1000, profile->EvaluatePoint(profile->GetNaturalInterval().GetMin(), before));

    QxShieldedPointerVector<GkBSplineCurve> sections;
    QxStdVector<double> parameters;
    ASSERT_EQ(1000, MakeSweepCurves(ctx, profile, path, placement, 4, sections, parameters));
    ASSERT_EQ(4u, sections.Size());
    EXPECT_EQ(path->GetNaturalInterval().GetMax(), parameters[3]);

    QxStdAutoPtr<GkBSplineSurface> surface;
    ASSERT_EQ(1000, MakeSweepSurface(ctx, profile, path, placement, surface));
    ASSERT_NE(nullptr, surface.get());
    GkExtent2d const D = surface->GetNaturalUVDomain();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(D.Evaluate(i / 8.0, j / 8.0), p));
            EXPECT_NEAR(1.0, std::hypot(p.y - 2, p.z - 3), 1e-9);
            EXPECT_GE(p.x, 1 - 1e-9);
            EXPECT_LE(p.x, 4 + 1e-9);
        }
    ASSERT_EQ(1000, profile->EvaluatePoint(profile->GetNaturalInterval().GetMin(), after));
    EXPECT_EQ(before, after);
    delete profile;
    delete path;
}

TEST(BridgeSweep, ProjectionNormalsFollowThePath)
{
    GkBSplineCurve* path = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), path, 0));
    QxStdVector<double> one, two;
    one.push_back(0.0);
    two.push_back(0.0);
    two.push_back(0.5);
    QxFOIsOkay(one);
    QxFOIsOkay(two);
    QxStdVector<GkVector3d> normals;
    ASSERT_EQ(1000, ComputeProjectionNormalVectors(path, GkVector3d(0, 0, 2), one, normals));
    ASSERT_EQ(1u, normals.size());
    EXPECT_EQ(GkVector3d(0, 0, 2), normals[0]); // the first normal stays as given
    QxStdVector<GkVector3d> tilted;
    ASSERT_EQ(1000, ComputeProjectionNormalVectors(path, GkVector3d(1, 0, 1), two, tilted));
    EXPECT_EQ(GkVector3d(0, 0, 1), tilted[1]);
    QxStdVector<GkVector3d> along;
    EXPECT_EQ(1007, ComputeProjectionNormalVectors(path, GkVector3d(1, 0, 0), two, along));
    delete path;
}

} // namespace
