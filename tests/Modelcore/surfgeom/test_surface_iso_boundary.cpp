// The sides of a surface's natural domain: finding the side a point lies on,
// matching sides of two surfaces, inward directions and offset iso
// parameters.

#include "GkBSplineCurve.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <memory>
#include <type_traits>

using namespace surfgeom;

namespace {

class IsoBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 3 x 2 in the z = 0 plane: u along x, v along y over [0, 1]^2.
        flat.reset(Rectangle(ctx, 3.0, 2.0));
        ASSERT_TRUE(flat);
    }
    GkBSplineSurface* Box(double x0, double y0, double x1, double y1)
    {
        return Bilinear(ctx, GkVector3d(x0, y0, 0), GkVector3d(x1, y0, 0), GkVector3d(x0, y1, 0),
                        GkVector3d(x1, y1, 0));
    }
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> flat;
};

GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

} // namespace

TEST_F(IsoBoundary, IsAPlainFourByteFieldRecord)
{
    static_assert(std::is_trivially_copyable<GkSurfaceIsoBoundary>::value, "copied bitwise");
    static_assert(sizeof(GkSurfaceIsoBoundary) == 8, "two 4-byte fields");
    struct Case {
        unsigned long index;
        int32_t type;
        int32_t atMinimum;
        double du, dv;
    };
    Case const cases[] = {{0, 0, 1, 1, 0}, {1, 0, 0, -1, 0}, {2, 1, 1, 0, 1}, {3, 1, 0, 0, -1}};
    for (Case const& c : cases) {
        GkSurfaceIsoBoundary const side(c.index);
        EXPECT_EQ(c.type, side.m_eParamType) << c.index;
        EXPECT_EQ(c.atMinimum, side.m_bAtMinimum) << c.index;
        EXPECT_EQ(c.du, side.GetUVBinormal().x) << c.index;
        EXPECT_EQ(c.dv, side.GetUVBinormal().y) << c.index;
    }
    GkSurfaceIsoBoundary const byDefault;
    EXPECT_EQ(0, byDefault.m_eParamType);
    EXPECT_EQ(1, byDefault.m_bAtMinimum);
}

TEST_F(IsoBoundary, FindsTheSideAPointLiesOn)
{
    struct Case {
        GkVector3d point;
        bool on;
        int32_t type, atMinimum;
    };
    // The corner (u min, v min) counts as the u minimum side.
    Case const cases[] = {{GkVector3d(0, 1, 0), true, 0, 1},   {GkVector3d(3, 0.5, 0), true, 0, 0},
                          {GkVector3d(1, 0, 0), true, 1, 1},   {GkVector3d(2, 2, 0), true, 1, 0},
                          {GkVector3d(0, 0, 0), true, 0, 1},   {GkVector3d(3, 2, 0), true, 0, 0},
                          {GkVector3d(1.5, 1, 0), false, 1, 0}, {GkVector3d(0, 1, 5), false, 1, 0}};
    for (Case const& c : cases) {
        // Start from a side the answer is not, so that a change shows.
        GkSurfaceIsoBoundary side(3);
        EXPECT_EQ(c.on, side.IsPointOnSurfaceSide(*flat, c.point, 1e-6)) << c.point.x << " " << c.point.y;
        EXPECT_EQ(c.type, side.m_eParamType) << c.point.x << " " << c.point.y;
        EXPECT_EQ(c.atMinimum, side.m_bAtMinimum) << c.point.x << " " << c.point.y;
    }
}

TEST_F(IsoBoundary, IsoCurveOfASide)
{
    std::unique_ptr<GkBSplineCurve> curve(GkSurfaceIsoBoundary(1).CreateIsoCurve(ctx, *flat, 1e-6));
    ASSERT_TRUE(curve);
    GkExtent1d const i = curve->GetNaturalInterval();
    ExpectNear(GkVector3d(3, 0, 0), At(*curve, i.GetMin()), 1e-9);
    ExpectNear(GkVector3d(3, 2, 0), At(*curve, i.GetMax()), 1e-9);
    std::unique_ptr<GkBSplineCurve> low(GkSurfaceIsoBoundary(2).CreateIsoCurve(ctx, *flat, 1e-6));
    ASSERT_TRUE(low);
    ExpectNear(GkVector3d(0, 0, 0), At(*low, low->GetNaturalInterval().GetMin()), 1e-9);
    ExpectNear(GkVector3d(3, 0, 0), At(*low, low->GetNaturalInterval().GetMax()), 1e-9);
}

TEST_F(IsoBoundary, MatchesSidesThatAreOneCurveEndToEnd)
{
    // Right of the 3 x 2 rectangle: the same edge x = 3, y in [0, 2]; a
    // neighbour whose edge is shorter or longer meets it over a stretch only.
    std::unique_ptr<GkBSplineSurface> same(Box(3, 0, 5, 2)), shorter(Box(3, 0.5, 5, 1.5)),
        longer(Box(3, -1, 5, 3)), apart(Box(4, 0, 5, 2));
    ASSERT_TRUE(same && shorter && longer && apart);
    GkSurfaceIsoBoundary const uMax(1), uMin(0), vMin(2);
    EXPECT_TRUE(uMax.AreMatchingBoundaries(ctx, 1e-6, *flat, uMin, *same));
    EXPECT_TRUE(uMin.AreMatchingBoundaries(ctx, 1e-6, *same, uMax, *flat));
    EXPECT_FALSE(uMax.AreMatchingBoundaries(ctx, 1e-6, *flat, uMin, *shorter));
    EXPECT_FALSE(uMax.AreMatchingBoundaries(ctx, 1e-6, *flat, uMin, *longer));
    EXPECT_FALSE(uMax.AreMatchingBoundaries(ctx, 1e-6, *flat, uMin, *apart));
    // Another side of the neighbour touches the edge at one point only.
    EXPECT_FALSE(uMax.AreMatchingBoundaries(ctx, 1e-6, *flat, vMin, *same));
}

TEST_F(IsoBoundary, NormalizedEvaluatePointsInward)
{
    struct Case {
        unsigned long side;
        double t;
        GkVector3d point, inward;
        double u, v;
    };
    Case const cases[] = {{0, 0.25, GkVector3d(0, 0.5, 0), GkVector3d(3, 0, 0), 0, 0.25},
                          {1, 0.5, GkVector3d(3, 1, 0), GkVector3d(-3, 0, 0), 1, 0.5},
                          {2, 1.0, GkVector3d(3, 0, 0), GkVector3d(0, 2, 0), 1, 0},
                          {3, 0.0, GkVector3d(0, 2, 0), GkVector3d(0, -2, 0), 0, 1}};
    for (Case const& c : cases) {
        GkVector3d point, inward;
        GkVector2d uv;
        ASSERT_EQ(1000, GkSurfaceIsoBoundary(c.side).NormalizedEvaluate(*flat, c.t, point, inward, uv));
        ExpectNear(c.point, point, 1e-12);
        ExpectNear(c.inward, inward, 1e-12);
        EXPECT_EQ(c.u, uv.x) << c.side;
        EXPECT_EQ(c.v, uv.y) << c.side;
    }
}

TEST_F(IsoBoundary, PercentOffsetIsLimitedTo45)
{
    // Over a v range [2, 6] to show the range is used, not [0, 1].
    std::unique_ptr<GkBSplineSurface> s(Rectangle(ctx, 3.0, 2.0));
    ASSERT_EQ(1000, s->Reparameterize(GkExtent2d(GkVector2d(0, 2), GkVector2d(1, 6))));
    struct Case {
        unsigned long side;
        double percent, expected;
    };
    Case const cases[] = {{0, 60, 0.45}, {1, 60, 0.55}, {0, 0, 0.0}, {1, 0, 1.0}, {0, 10, 0.1},
                          {2, 25, 3.0},  {3, 25, 5.0},  {2, -10, 2.0}};
    for (Case const& c : cases) {
        double parameter = -1;
        EXPECT_EQ(1000, GkSurfaceIsoBoundary(c.side).ComputePercentOffsetIsoParameter(*s, c.percent, parameter));
        EXPECT_NEAR(c.expected, parameter, 1e-15) << c.side << " " << c.percent;
    }
}

TEST_F(IsoBoundary, OffsetIsoParameterAtADistance)
{
    // u runs 3 units of length per unit of parameter, v 2.
    struct Case {
        unsigned long side;
        double distance, expected;
    };
    Case const cases[] = {{0, 0.6, 0.2}, {1, 0.6, 0.8}, {2, 0.5, 0.25}, {3, 0.5, 0.75},
                          // Farther than half the width: the centre.
                          {0, 2.0, 0.5}, {1, 2.0, 0.5}};
    for (Case const& c : cases) {
        double parameter = -1;
        EXPECT_EQ(1000, GkSurfaceIsoBoundary(c.side).ComputeOffsetIsoParameter(*flat, c.distance, 5, parameter));
        EXPECT_NEAR(c.expected, parameter, 1e-6) << c.side << " " << c.distance;
    }
    // No sample, nothing to average: the side's own parameter and 1001
    // instead of a division by zero.
    ReportCapture capture;
    double parameter = -1;
    EXPECT_EQ(1001, GkSurfaceIsoBoundary(1).ComputeOffsetIsoParameter(*flat, 0.6, 0, parameter));
    EXPECT_EQ(1.0, parameter);
    EXPECT_EQ(1, capture.Count(1001));
}
