// A block whose side face lies in the plane of a sphere's seam, cutting the
// sphere between its poles: along the cut the sphere's remaining face is
// bounded by the seam itself, on one side of it only. The trim of that edge
// has to go on the side of the seam where the face lies. Walking the loop
// from it, past the seam's other pieces and round a pole, comes back to the
// seam from the far side; a trim put there by that walk leaves the face a
// quarter of the sphere short, and the solid with it.
//
// The sphere is the unit ball turned so that its axis is y (or x) and its
// seam the half plane x = 0, z > 0 (or z = 0, y > 0); the block is the
// quarter slab x <= 0, z >= 0, |y| <= a (turned likewise), so that the part
// of the ball in it is a quarter of the ball's slab |y| <= a:
//   common volume  pi (a - a^3 / 3) / 2,
//   sphere inside  pi a (a quarter of the band's 4 pi a),
//   block inside   two chord regions of the unit disc, each
//                  a sqrt(1 - a^2) + asin(a), and two quarter discs of
//                  radius sqrt(1 - a^2).

#include "support/GkSolidMeasure.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "GkPrimitiveCreation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace sphere_seam_boolean {

const double kPi = 3.14159265358979323846;
const double kA = 0.25; // the slab's half width

struct SeamCut {
    const char* name;
    GkVector3d sphereX, sphereY;           // the sphere's placement; its axis is x × y
    GkVector3d blockOrigin, blockX, blockY; // the block's corner and axes
    GkVector3d blockSize;                  // its lengths along them
    GkBooleanOperationType op;
};

const GkVector3d kAcrossY(2, 2 * kA, 2), kAcrossX(2 * kA, 2, 2);
const SeamCut kCuts[] = {
    {"axis y, union", {0, 0, 1}, {1, 0, 0}, {-2, -kA, 0}, {1, 0, 0}, {0, 1, 0}, kAcrossY, GK_BOOLEAN_UNION},
    {"axis y, common", {0, 0, 1}, {1, 0, 0}, {-2, -kA, 0}, {1, 0, 0}, {0, 1, 0}, kAcrossY, GK_BOOLEAN_INTERSECTION},
    {"axis y, block less ball", {0, 0, 1}, {1, 0, 0}, {-2, -kA, 0}, {1, 0, 0}, {0, 1, 0}, kAcrossY,
     GK_BOOLEAN_SUBTRACTION},
    {"axis x, union", {0, 1, 0}, {0, 0, 1}, {-kA, 0, -2}, {1, 0, 0}, {0, 1, 0}, kAcrossX, GK_BOOLEAN_UNION},
    {"axis x, common", {0, 1, 0}, {0, 0, 1}, {-kA, 0, -2}, {1, 0, 0}, {0, 1, 0}, kAcrossX, GK_BOOLEAN_INTERSECTION},
};

struct Expected {
    double volume, area;
};

Expected ClosedForm(GkBooleanOperationType op)
{
    double const ball = 4.0 * kPi / 3.0, sphere = 4.0 * kPi;
    double const block = 2.0 * 2.0 * kA * 2.0;
    double const blockArea = 2.0 * (2.0 * 2.0 * kA) * 2.0 + 2.0 * 2.0 * 2.0;
    double const common = kPi * (kA - kA * kA * kA / 3.0) / 2.0;
    double const sphereInside = kPi * kA;
    double const chord = kA * std::sqrt(1.0 - kA * kA) + std::asin(kA);
    double const blockInside = 2.0 * chord + 2.0 * kPi * (1.0 - kA * kA) / 4.0;
    switch (op) {
    case GK_BOOLEAN_UNION:
        return {ball + block - common, sphere - sphereInside + blockArea - blockInside};
    case GK_BOOLEAN_INTERSECTION:
        return {common, sphereInside + blockInside};
    default:
        return {block - common, blockArea - blockInside + sphereInside};
    }
}

GkBrep* NewSolid(GkContext const& ctx)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    return brep;
}

TEST(SphereSeamBoolean, TheFaceBesideTheSeamKeepsItsSide)
{
    for (const SeamCut& c : kCuts) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* block = NewSolid(ctx);
        GkBrep* ball = NewSolid(ctx);
        {
            GkAxis2Placement placement;
            placement.SetCanonical(c.blockOrigin, c.blockX, c.blockY);
            GkPrimitiveCreation maker(block->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, maker.CreateBox(c.blockSize.x, c.blockSize.y, c.blockSize.z, placement));
        }
        {
            GkAxis2Placement placement;
            placement.SetCanonical(GkVector3d(0, 0, 0), c.sphereX, c.sphereY);
            GkPrimitiveCreation maker(ball->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, maker.CreateSphere(1.0, 0.0, 360.0, placement));
        }
        GkBrep* result = nullptr;
        long status = 0;
        {
            GkMerge merge(ctx, block, ball, 1e-6, 0.3490658503988659);
            status = merge.ManifoldBoolean(c.op, result);
        }
        if (status != 1000)
            delete ball;
        ASSERT_EQ(1000, status);
        ASSERT_EQ(block, result);
        EXPECT_EQ(1000, result->ValidatePointers());
        EXPECT_TRUE(result->IsManifoldSolid());
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        EXPECT_EQ(0u, m.lamina);
        ASSERT_EQ(1000, m.status);
        Expected const e = ClosedForm(c.op);
        EXPECT_NEAR(e.volume, std::fabs(m.volume), 1e-9 * e.volume);
        EXPECT_NEAR(e.area, m.area, 1e-9 * e.area);
        delete result;
    }
}

} // namespace sphere_seam_boolean
} // namespace
