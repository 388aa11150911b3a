// B-spline curves moved onto new end positions, and simple planar offsets.

#include "CurveFamilyFixtures.h"
#include "GkOffsetCurve.h"

using namespace family_tests;

namespace {

// Positions are checked at fractions of each curve's own natural interval, so expectations hold
// whatever its parameter range: fraction 0.4 over [0, 5] is evaluated at t = 2.
class MovedCurves : public ::testing::Test {
protected:
    GkVector3d At(const GkCurve& c, double fraction)
    {
        GkVector3d p;
        EXPECT_EQ(1000, c.EvaluatePoint(c.GetNaturalInterval().Evaluate(fraction), p));
        return p;
    }
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const O{0, 0, 0};
    GkVector3d const X{1, 0, 0};
};

TEST_F(MovedCurves, TranslationAndEndShift)
{
    GkBSplineCurve* bow = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    GkBSplineCurve* moved = nullptr;
    // Equal offsets at both ends leave the chord as it was, so every point shifts by X. The zero
    // rotation axis goes with a zero angle.
    ASSERT_EQ(1000, bow->CreateByScaleTransRot(ctx, X, X, O, O, 0.0, 0, moved));
    ASSERT_NE(nullptr, moved);
    for (double f : {0.0, 0.3, 1.0})
        EXPECT_EQ(At(*bow, f) + X, At(*moved, f));
    delete moved;

    GkBSplineCurve* segment = Segment(ctx, {0, 0, 0}, {1, 0, 0});
    // Reset because the pointer still holds the address of the curve just deleted.
    moved = nullptr;
    // Only the start moves, so the chord turns and stretches from length 1 to sqrt(2), and the
    // midpoint lands at (0.5, 0.5, 0).
    ASSERT_EQ(1000, segment->CreateByScaleTransRot(ctx, GkVector3d(0, 1, 0), O, O, O, 0.0, 0, moved));
    EXPECT_EQ(GkVector3d(0, 1, 0), At(*moved, 0));
    EXPECT_EQ(GkVector3d(1, 0, 0), At(*moved, 1));
    EXPECT_EQ(GkVector3d(0.5, 0.5, 0), At(*moved, 0.5)); // still straight
    delete moved;
    delete segment;
    delete bow;
}

TEST_F(MovedCurves, ScaleRotationAndClosedCurves)
{
    // This curve is the source of the next three calls. Their expected values all start from its
    // original ends (0, 0, 0) and (2, 0, 0), so a call that altered its source would upset the
    // following checks.
    GkBSplineCurve* bow = Spline(ctx, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {3, 3}, {0, 1});
    GkBSplineCurve* moved = nullptr;
    // The end moves by 2: the chord doubles, the bow doubles with it.
    ASSERT_EQ(1000, bow->CreateByScaleTransRot(ctx, O, GkVector3d(2, 0, 0), O, O, 0.0, 1, moved));
    EXPECT_EQ(GkVector3d(0, 0, 0), At(*moved, 0));
    EXPECT_EQ(GkVector3d(4, 0, 0), At(*moved, 1));
    // The source's midpoint is 0.25 * P0 + 0.5 * P1 + 0.25 * P2 = (1, 0.5, 0), and doubling the
    // chord doubles both coordinates.
    EXPECT_EQ(GkVector3d(2, 1, 0), At(*moved, 0.5));
    delete moved;
    // A quarter turn about z through the origin, after the (zero) offsets.
    moved = nullptr;
    // The angle is in degrees and the axis need not have unit length: with an axis of length 3,
    // (2, 0, 0) still goes to (0, 2, 0) and the midpoint (1, 0.5, 0) to (-0.5, 1, 0).
    ASSERT_EQ(1000, bow->CreateByScaleTransRot(ctx, O, O, O, GkVector3d(0, 0, 3), 90.0, 0, moved));
    EXPECT_EQ(GkVector3d(0, 2, 0), At(*moved, 1));
    EXPECT_EQ(GkVector3d(-0.5, 1, 0), At(*moved, 0.5));
    delete moved;
    // New ends that meet collapse the curve onto the new start.
    moved = nullptr;
    // The start goes from 0 to 1 and the end from 2 to 1 on the x axis, so the new chord has
    // length 0.
    ASSERT_EQ(1000, bow->CreateByScaleTransRot(ctx, GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0), O, O, 0.0, 0, moved));
    EXPECT_EQ(GkVector3d(1, 0, 0), At(*moved, 0.3));
    EXPECT_EQ(GkVector3d(1, 0, 0), At(*moved, 1));
    delete moved;
    delete bow;

    // A closed curve uses its middle point as the far end.
    GkBSplineCurve* circle = Arc(ctx, 1.0, 0, 360);
    moved = nullptr;
    // Start and end of a full circle coincide and give no chord to scale or turn by. The second
    // offset therefore applies at fraction 0.5, while the start stays put.
    ASSERT_EQ(1000, circle->CreateByScaleTransRot(ctx, O, GkVector3d(0, 1, 0), O, O, 0.0, 0, moved));
    EXPECT_EQ(At(*circle, 0), At(*moved, 0));
    EXPECT_EQ(At(*circle, 0.5) + GkVector3d(0, 1, 0), At(*moved, 0.5));
    // The weights have to survive the move.
    EXPECT_EQ(1, moved->IsRational());
    delete moved;
    delete circle;

    // A point curve stays a point, moved by the start offset.
    GkBSplineCurve* point = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateDegenerateCurve(ctx, 3, GkVector3d(1, 1, 1), point));
    moved = nullptr;
    ASSERT_EQ(1000, point->CreateByScaleTransRot(ctx, X, X, O, O, 0.0, 1, moved));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(GkVector3d(1, 1, 1), At(*moved, 0.5));
    delete moved;
    delete point;
}

TEST_F(MovedCurves, SimpleOffsetOfQuarterCircle)
{
    GkBSplineCurve* quarter = Arc(ctx, 2.0, 0, 90);
    // A range other than [0, 1] shows that the offset takes over the source's parameters.
    ASSERT_EQ(1000, quarter->EditParameterization(GkExtent1d(0, 5)));
    // The curve moves towards tangent x normal. At the start of this arc the tangent is +y, so
    // normal +z points outwards and gives radius 2 + 0.5 = 2.5, while -z gives 2 - 0.5 = 1.5. With
    // distance 3 the signed radius is 2 - 3 = -1: the radius is 1 and the start lies on the
    // opposite side, at (-1, 0, 0).
    struct Case {
        GkVector3d normal;
        double distance;
        double radius;
        GkVector3d start;
    } const cases[] = {
        {{0, 0, 1}, 0.5, 2.5, {2.5, 0, 0}},
        {{0, 0, -1}, 0.5, 1.5, {1.5, 0, 0}},
        {{0, 0, -1}, 3.0, 1.0, {-1, 0, 0}}, // through the centre: placement turned
    };
    for (auto const& c : cases) {
        GkBSplineCurve* offset = nullptr;
        ASSERT_EQ(1000, quarter->CreateSimpleOffset(ctx, 1e-6, c.normal, c.distance, offset));
        ASSERT_NE(nullptr, offset);
        EXPECT_EQ(1, offset->IsRational());
        EXPECT_EQ(0.0, offset->GetNaturalInterval().GetMin());
        EXPECT_EQ(5.0, offset->GetNaturalInterval().GetMax());
        // The arc is centred on the origin, so the length of an inner point is its radius.
        EXPECT_NEAR(c.radius, At(*offset, 0.4).Length(), 1e-12);
        EXPECT_LT(At(*offset, 0).DistanceBetween(c.start), 1e-12);
        // The same points as the procedural offset at the ends.
        GkOffsetCurve exact(3, *quarter, quarter->GetNaturalInterval(), c.normal, c.distance);
        EXPECT_LT(At(*offset, 1).DistanceBetween(At(exact, 1)), 1e-12);
        delete offset;
    }
    // Radius 0: a degenerate curve at the centre.
    GkBSplineCurve* collapsed = nullptr;
    // The inward distance equals the radius, 2 - 2 = 0, and the call still succeeds.
    ASSERT_EQ(1000, quarter->CreateSimpleOffset(ctx, 1e-6, GkVector3d(0, 0, -1), 2.0, collapsed));
    ASSERT_NE(nullptr, collapsed);
    EXPECT_EQ(1, collapsed->IsDegenerate(1e-12));
    EXPECT_EQ(GkVector3d(0, 0, 0), At(*collapsed, 0.5));
    delete collapsed;
    // Distance 0: a plain copy.
    GkBSplineCurve* copy = nullptr;
    ASSERT_EQ(1000, quarter->CreateSimpleOffset(ctx, 1e-6, GkVector3d(0, 0, 1), 0.0, copy));
    ASSERT_NE(nullptr, copy);
    // The result must be an object of its own, because both pointers are deleted below.
    EXPECT_NE(quarter, copy);
    EXPECT_EQ(At(*quarter, 0.3), At(*copy, 0.3));
    delete copy;
    delete quarter;
}

TEST_F(MovedCurves, SimpleOffsetOfLineAndFreeCurve)
{
    GkBSplineCurve* segment = Segment(ctx, {0, 0, 0}, {4, 0, 0});
    GkBSplineCurve* offset = nullptr;
    // Tangent +x crossed with normal +z gives -y, so the line drops to y = -1.
    ASSERT_EQ(1000, segment->CreateSimpleOffset(ctx, 1e-6, GkVector3d(0, 0, 1), 1.0, offset));
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ(14010, offset->GetType());
    EXPECT_EQ(GkVector3d(0, -1, 0), At(*offset, 0));
    EXPECT_EQ(GkVector3d(4, -1, 0), At(*offset, 1));
    EXPECT_EQ(0.0, offset->GetNaturalInterval().GetMin());
    EXPECT_EQ(1.0, offset->GetNaturalInterval().GetMax());
    delete offset;

    GkBSplineCurve* wave = Spline(ctx, 3, {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 0}, {4, 0, 0}}, {4, 1, 4},
                                  {0, 0.5, 1});
    offset = nullptr;
    // This curve is neither a line nor an arc, so the result is held to the tolerance against the
    // procedural offset at equal parameters. Its inner knot is simple, which keeps a cubic's
    // tangent continuous there.
    ASSERT_EQ(1000, wave->CreateSimpleOffset(ctx, 1e-5, GkVector3d(0, 0, 1), 0.2, offset));
    ASSERT_NE(nullptr, offset);
    GkOffsetCurve exact(3, *wave, wave->GetNaturalInterval(), GkVector3d(0, 0, 1), 0.2);
    EXPECT_LT(MaxDistance(exact, *offset, GkExtent1d(0, 1)), 1e-5);
    delete offset;

    ReportCapture reports;
    // Cleared after the delete so that the null check further down can tell that neither failing
    // call left a curve behind.
    offset = nullptr;
    // A zero normal gives no side to offset towards.
    EXPECT_EQ(1007, wave->CreateSimpleOffset(ctx, 1e-5, GkVector3d(0, 0, 0), 0.2, offset));
    // The tangent jumps from +x to +y at the inner knot. Offset by 0.2, the first leg would end at
    // (1, -0.2, 0) and the second begin at (1.2, 0, 0), so no single connected curve results and
    // the call is refused.
    GkBSplineCurve* kinked = Spline(ctx, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {2, 1, 2}, {0, 0.5, 1});
    EXPECT_EQ(1007, kinked->CreateSimpleOffset(ctx, 1e-5, GkVector3d(0, 0, 1), 0.2, offset));
    EXPECT_EQ(nullptr, offset);
    delete kinked;
    delete wave;
    delete segment;
}

} // namespace
