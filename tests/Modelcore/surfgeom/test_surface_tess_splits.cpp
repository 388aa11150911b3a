// Tessellation splits: equal arc-length spacing along the longest iso curve,
// chord-height splits by bisection, and the refused oversized count.

#include "GkIsoCurve.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <memory>

using namespace surfgeom;

namespace {

class SurfaceTessSplits : public ::testing::Test {
protected:
    void SetUp() override
    {
        cylinder.reset(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
        ASSERT_TRUE(cylinder);
    }
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> cylinder;
};

} // namespace

TEST_F(SurfaceTessSplits, EqualLengthSpacingAroundACylinder)
{
    GkTA<double> splits(ctx);
    splits.Add(42.0);
    // Iso curves of constant v are circles of length 4 pi: values are u.
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, cylinder->GetNaturalUVDomain(), 0.0, 0.0, 2.0,
                                                     0.0, splits));
    ASSERT_GE(splits.GetSize(), 3u);
    EXPECT_DOUBLE_EQ(0.0, splits[0]);
    EXPECT_NEAR(1.0, splits.GetLast(), 1e-12);
    // Equal arc lengths: equal chords on the circle, each at most the edge.
    std::vector<double> chords;
    for (unsigned long k = 1; k < splits.GetSize(); ++k) {
        ASSERT_LT(splits[k - 1], splits[k]);
        GkVector3d a, b;
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(splits[k - 1], 0.5), a));
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(splits[k], 0.5), b));
        chords.push_back((b - a).Length());
    }
    for (double c : chords) {
        EXPECT_NEAR(chords[0], c, 1e-3);
        EXPECT_LE(c, 2.0);
    }
    // A minimum step thins the list but keeps both ends.
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, cylinder->GetNaturalUVDomain(), 0.0, 0.0, 2.0,
                                                     0.3, splits));
    EXPECT_DOUBLE_EQ(0.0, splits[0]);
    EXPECT_NEAR(1.0, splits.GetLast(), 1e-12);
    for (unsigned long k = 2; k + 1 < splits.GetSize(); ++k)
        EXPECT_GE(splits[k] - splits[k - 1], 0.3);
}

TEST_F(SurfaceTessSplits, AnEdgeLengthTooSmallIsRefusedNotAllocated)
{
    GkTA<double> splits(ctx);
    ReportCapture capture;
    EXPECT_EQ(1007, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, cylinder->GetNaturalUVDomain(), 0.0, 0.0,
                                                     1e-300, 0.0, splits));
    EXPECT_EQ(0u, splits.GetSize());
}

TEST_F(SurfaceTessSplits, ChordHeightSplitsOnACylinderPatch)
{
    GkIsoCurve probe(*cylinder, GK_SURF_PARAM_V, 0.0, 1);
    GkTA<double> check(ctx);
    {
        ReportCapture capture;
        if (probe.TessellateByPureBisection(probe.GetNaturalInterval(), 0.01, 0.0, 0.0, 0.0, &check, nullptr) ==
            1001)
            GTEST_SKIP() << "curve bisection not available";
    }
    GkExtent2d const patch(GkVector2d(0.0, 0.0), GkVector2d(0.25, 1.0));
    GkTA<double> splits(ctx);
    double const chord = 0.01;
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, patch, chord, 0.0, 0.0, 0.0, splits));
    ASSERT_GE(splits.GetSize(), 2u);
    for (unsigned long k = 1; k < splits.GetSize(); ++k) {
        // Sagitta of the arc between neighbouring values.
        GkVector3d a, b, m;
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(splits[k - 1], 0.0), a));
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(splits[k], 0.0), b));
        double const half = (b - a).Length() / 2.0;
        EXPECT_LE(2.0 - std::sqrt(4.0 - half * half), chord * 1.0001);
    }
}

TEST_F(SurfaceTessSplits, StraightDirectionsGiveTheirEnds)
{
    // Iso curves of constant u are straight lines: the values along v are the
    // ends whatever the bisection gives for the sides.
    std::unique_ptr<GkBSplineSurface> flat(Rectangle(ctx, 3.0, 2.0));
    ASSERT_TRUE(flat);
    GkTA<double> splits(ctx);
    ASSERT_EQ(1000, flat->FindTessellationSplits(GK_SURF_PARAM_U, flat->GetNaturalUVDomain(), 0.1, 10.0, 0.0, 0.0,
                                                 splits));
    ASSERT_EQ(2u, splits.GetSize());
    EXPECT_DOUBLE_EQ(0.0, splits[0]);
    EXPECT_DOUBLE_EQ(1.0, splits[1]);
}
