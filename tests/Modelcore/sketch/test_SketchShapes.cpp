// Ready-made circles and rectangles.

#include "support/SketchFixtures.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"

#include <cmath>

namespace {

// Checks the circles and rectangles that the executive builds from a placement, sizes and a form
// number. The create calls hand back only a status, so the tests find the new curve through the
// sketch's curve list, which runs from oldest to newest. Shapes made within one test pile up in
// the same sketch, and a later shape may pick up points of an earlier one. Where geometry matters,
// a point computed by hand is dropped onto the curve and the distance compared with a small bound.
double Distance(const GkCurve* c, const GkVector3d& p, double tolerance = 1e-3)
{
    int found = 0;
    // The huge start value is also what a miss returns, so a curve that is not found fails every
    // upper bound on the distance.
    double t = 0.0, d = 1e20;
    EXPECT_EQ(1000, c->DropPoint(c->GetNaturalInterval(), p, nullptr, tolerance, nullptr, found, t, d));
    return found ? d : 1e20;
}

GkSketchCurve* Last(GkSketchExecutive* exec)
{
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    // An empty sketch has no last index, so it gives null.
    return all.GetSize() ? all[all.GetSize() - 1] : nullptr;
}

// The newest curve of a type with a number of points (handle curves come after it).
GkSketchCurve* Newest(GkSketchExecutive* exec, GkSketchCurveType type, unsigned long points)
{
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    // Later matches overwrite earlier ones, which makes the last match the newest; null means that
    // none fits.
    GkSketchCurve* found = nullptr;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->GetCurveType() == type && all[i]->NumberSketchPoints() == points)
            found = all[i];
    return found;
}

} // namespace

TEST_F(SketchTest, CirclesByForm)
{
    const GkAxis2Placement world;
    ASSERT_EQ(1000, exec->CreateCircle(world, 2.0, 1, 4));
    GkSketchCurve* points4 = Last(exec);
    // Four points on the circle and a fifth slot that closes it with the first point again.
    ASSERT_EQ(5ul, points4->NumberSketchPoints());
    const GkVector3d expected[4] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
    for (unsigned long i = 0; i < 4; ++i)
        ExpectNear(expected[i], points4->GetSketchPoint(i)->GetPoint(), 1e-12);
    EXPECT_EQ(points4->GetSketchPoint(0), points4->GetSketchPoint(4));
    EXPECT_EQ(nullptr, points4->GetCurve()) << "form 1 is not rebuilt";

    // A count of 1 cannot describe a circle; the result has three points plus the closing slot.
    ASSERT_EQ(1000, exec->CreateCircle(world, 2.0, 1, 1));
    GkSketchCurve* three = Last(exec);
    ASSERT_EQ(4ul, three->NumberSketchPoints());
    // Both circles have radius 2 and start at angle 0, so they meet at (2, 0, 0).
    EXPECT_EQ(points4->GetSketchPoint(0), three->GetSketchPoint(0)) << "an existing point is reused";

    ASSERT_EQ(1000, exec->CreateCircle(world, 1.0, 0, 0));
    GkSketchCurve* plain = Last(exec);
    EXPECT_EQ(GK_SCT_CIRCLE, plain->GetCurveType());
    // Form 0 stores the centre and then a point at the radius along the x axis.
    ExpectNear(GkVector3d(0, 0, 0), plain->GetSketchPoint(0)->GetPoint(), 0.0);
    ExpectNear(GkVector3d(1, 0, 0), plain->GetSketchPoint(1)->GetPoint(), 0.0);
    ASSERT_TRUE(plain->GetCurve());

    ASSERT_EQ(1000, exec->CreateCircle(world, 3.0, 2, 0));
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, Last(exec)->GetCurveType());

    ASSERT_EQ(1000, exec->CreateCircle(world, 5.0, 3, 4));
    GkSketchCurve* smooth = Newest(exec, GK_SCT_BEZIER, 5);
    ASSERT_TRUE(smooth);
    ExpectNear(GkVector3d(5, 0, 0), smooth->GetSketchPoint(0)->GetPoint(), 1e-12);
    ASSERT_TRUE(smooth->GetCurve());
    // Handles a third of the way to the neighbouring anchors: the cubic
    // through (5, 0) and (0, 5) with handles of length L has its middle at
    // ((20 + 3 L) / 8, (20 + 3 L) / 8).
    const double l = 5.0 * std::sqrt(2.0) / 3.0, mid = (20.0 + 3.0 * l) / 8.0;
    // Here l is about 2.357 and mid about 3.384, which puts the middle 4.786 from the centre,
    // inside the true circle of radius 5. The wide search tolerance only lets the point be found;
    // the 1e-6 bound does the judging.
    EXPECT_LT(Distance(smooth->GetCurve(), GkVector3d(mid, mid, 0), 0.5), 1e-6);
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    EXPECT_EQ(1, exec->GetBezierPointType(smooth->GetSketchPoint(1)));

    const unsigned long before = all.GetSize();
    // An unknown form counts as success but adds no curve, so the status alone does not tell
    // whether a circle was made.
    ASSERT_EQ(1000, exec->CreateCircle(world, 1.0, 9, 4));
    exec->GetSketchCurves(all, 0);
    EXPECT_EQ(before, all.GetSize());
}

TEST_F(SketchTest, RectangleOfLinesWithClampedCorners)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // The placement's origin is a corner, not the centre: the rectangle runs from (1, 1) to (5,
    // 3). Radius 3 is cut to 2 / 2 = 1, the most that two corners on one short side can share.
    ASSERT_EQ(1000, exec->CreateRectangle(placement, 4.0, 2.0, 1, 3.0));
    GkTA<GkSketchCurve*> lines(0, nullptr, 0);
    exec->GetSketchCurves(lines, 0);
    ASSERT_EQ(4ul, lines.GetSize());
    ExpectNear(GkVector3d(1, 1, 0), lines[0]->GetSketchPoint(0)->GetPoint(), 0.0);
    ExpectNear(GkVector3d(5, 1, 0), lines[0]->GetSketchPoint(1)->GetPoint(), 0.0);
    ExpectNear(GkVector3d(5, 3, 0), lines[1]->GetSketchPoint(1)->GetPoint(), 0.0);
    // The last line ends in the very point where the first begins, so the fourth corner is shared
    // like the others.
    EXPECT_EQ(lines[0]->GetSketchPoint(0), lines[3]->GetSketchPoint(1));
    for (unsigned long i = 0; i < 4; ++i) {
        EXPECT_EQ(1.0, lines[i]->GetSketchPoint(0)->GetCornerRadius()) << "clamped to half the height";
        EXPECT_EQ(3ul, lines[i]->GetSketchPoint(0)->GetCornerType());
    }
    // Creating the rectangle only stores radius and type on its points; the corner curves appear
    // with this update, which is why four curves were listed before it.
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    unsigned long corners = 0;
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        corners += all[i]->GetCurveType() == GK_SCT_CORNER && all[i]->GetCurve() ? 1 : 0;
    EXPECT_EQ(4ul, corners);

    ASSERT_EQ(1000, exec->CreateRectangle(placement, 4.0, 2.0, 2, 0.0));
    exec->GetSketchCurves(all, 0);
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, all[all.GetSize() - 1]->GetCurveType());
}

TEST_F(SketchTest, BezierRectangles)
{
    const GkAxis2Placement world;
    ASSERT_EQ(1000, exec->CreateRectangle(world, 4.0, 2.0, 0, 0.0));
    GkSketchCurve* square = Newest(exec, GK_SCT_BEZIER, 5);
    ASSERT_TRUE(square);
    ASSERT_EQ(5ul, square->NumberSketchPoints());
    EXPECT_EQ(square->GetSketchPoint(0), square->GetSketchPoint(4));
    // A sharp corner reports type 4, where an anchor of the smooth circle reports 1.
    EXPECT_EQ(4, exec->GetBezierPointType(square->GetSketchPoint(1)));
    ASSERT_EQ(1000, square->UpdateCurve(context));
    ASSERT_TRUE(square->GetCurve());
    // The middles of the bottom and the right edge; handles pointing off the edges would bend the
    // curve away from them.
    EXPECT_LT(Distance(square->GetCurve(), GkVector3d(2, 0, 0)), 1e-6) << "straight edges";
    EXPECT_LT(Distance(square->GetCurve(), GkVector3d(4, 1, 0)), 1e-6);

    // Ten units along x keeps the second rectangle clear of the first one's points, which could
    // otherwise be reused.
    GkAxis2Placement away;
    ASSERT_EQ(1000, away.SetCanonical(GkVector3d(10, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    ASSERT_EQ(1000, exec->CreateRectangle(away, 4.0, 2.0, 0, 0.5));
    // Rounding gives two anchors for each of the four corners, and the closing slot makes nine.
    GkSketchCurve* rounded = Newest(exec, GK_SCT_BEZIER, 9);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->GetSketchPoint(0), rounded->GetSketchPoint(8));
    // The first edge runs from x 10 to 14 and loses 0.5 at both ends, leaving 10.5 to 13.5.
    ExpectNear(GkVector3d(10.5, 0, 0), rounded->GetSketchPoint(0)->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(13.5, 0, 0), rounded->GetSketchPoint(1)->GetPoint(), 1e-12);
    EXPECT_EQ(nullptr, rounded->GetCurve());
    ASSERT_EQ(1000, rounded->UpdateCurve(context));
    EXPECT_TRUE(rounded->GetCurve());
}
