// A bicubic Hermite patch must pass through its corner data: corners, u
// tangents along both boundaries and v tangents at the corners.

#include "GkContext.h"
#include "GkHermiteSurface.h"

#include <gtest/gtest.h>

namespace {

GkVector3d At(const GkHermiteSurface& s, double u, double v)
{
    GkVector3d p;
    EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(u, v), p));
    return p;
}

void ExpectNear(const GkVector3d& a, const GkVector3d& b, double tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

class HermitePatch : public ::testing::Test {
protected:
    void TearDown() override { delete zero; delete patch; }

    GkContext ctx{1000, 200, 200, 200};
    // A deliberately skewed patch so no term vanishes by symmetry.
    GkVector3d corners[4] = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 1), GkVector3d(0, 3, -1), GkVector3d(2.5, 3, 2)};
    GkVector3d uTan[4] = {GkVector3d(1, 1, 0), GkVector3d(3, -1, 2), GkVector3d(2, 0, 1), GkVector3d(1, 2, -1)};
    GkVector3d vTan[4] = {GkVector3d(0, 2, 1), GkVector3d(1, 4, 0), GkVector3d(-1, 3, 2), GkVector3d(0, 1, 1)};
    GkHermiteSurface* patch = new (ctx) GkHermiteSurface(corners, uTan, vTan);
    GkHermiteSurface* zero = new (ctx) GkHermiteSurface();
};

TEST_F(HermitePatch, ReproducesCorners)
{
    ExpectNear(At(*patch, 0, 0), corners[0], 1e-12);
    ExpectNear(At(*patch, 1, 0), corners[1], 1e-12);
    ExpectNear(At(*patch, 0, 1), corners[2], 1e-12);
    ExpectNear(At(*patch, 1, 1), corners[3], 1e-12);
}

// Central differences of a cubic are exact up to h^2 times the third derivative.
TEST_F(HermitePatch, ReproducesCornerTangents)
{
    double const h = 1e-4;
    double const uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        double const u = uv[i][0], v = uv[i][1];
        GkVector3d const du = (At(*patch, u + h, v) - At(*patch, u - h, v)) / (2 * h);
        GkVector3d const dv = (At(*patch, u, v + h) - At(*patch, u, v - h)) / (2 * h);
        SCOPED_TRACE(i);
        ExpectNear(du, uTan[i], 1e-6);
        ExpectNear(dv, vTan[i], 1e-6);
    }
}

TEST_F(HermitePatch, TypeAndDefaultPatch)
{
    EXPECT_EQ(15041, zero->GetType());
    EXPECT_EQ(1, zero->IsKindOf(15041));
    ExpectNear(At(*zero, 0.3, 0.7), GkVector3d(0, 0, 0), 0.0);
}

} // namespace
