// Points held on curves, and the joint and smoothness queries at a point.

#include "support/SketchFixtures.h"

#include <cmath>

// Holds points on their nearest curve and asks how curves meet at a point. Holding a point adds a
// support point curve that references the curve and stores the parameter on it; a later update
// places the point from these, and IsConstrainedToCurve reads them back. The lines are given
// geometry with UpdateCurve before any search or query.
TEST_F(SketchTest, HoldingAPointOnItsNearestCurve)
{
    GkSketchPoint* lone = Point(1, 1);
    // With no curve in the sketch the call succeeds and adds nothing.
    EXPECT_EQ(1000, lone->OntoCurve());
    EXPECT_EQ(0ul, Curves());

    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, Point(4, 0)});
    GkSketchCurve* other = Curve(GK_SCT_LINE, {Point(0, 1), Point(4, 1)});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    ASSERT_EQ(1000, other->UpdateCurve(context));
    const unsigned long curves = Curves();
    EXPECT_EQ(1000, a->OntoCurve());
    EXPECT_EQ(curves + 1, Curves()) << "its own line is no candidate, the other one is";

    GkSketchPoint* p = Point(1, 0.25);
    GkSketchCurve* held = nullptr;
    GkSketchCurve* pointCurve = nullptr;
    double parameter = 9.0;
    EXPECT_EQ(0, p->IsConstrainedToCurve(held, pointCurve, parameter));
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(nullptr, pointCurve);
    ASSERT_EQ(1000, p->OntoCurve());
    // Holding the point also changes its type, from the 1 of a new point to 2.
    EXPECT_EQ(2ul, p->GetPointType());
    ASSERT_EQ(1ul, p->m_curves.GetSize());
    GkSketchCurve* attachment = p->m_curves[0];
    EXPECT_EQ(GK_SCT_POINT, attachment->GetCurveType());
    EXPECT_EQ(GK_SKC_SUPPORT, attachment->GetClassification());
    EXPECT_EQ(line, attachment->GetReferenceCurve(0));
    ASSERT_EQ(1ul, attachment->NumberDoubles());
    EXPECT_NEAR(0.25, attachment->GetDoubleData(0), 1e-9);
    GkTA<GkSketchCurve*> order(0, nullptr, 0);
    exec->GetSketchCurves(order, 0);
    EXPECT_EQ(line, order[0]);
    // A pass through the list in this order reaches the held curve before the attachment that
    // depends on it.
    EXPECT_EQ(attachment, order[1]) << "right after the curve it holds the point on";

    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    ExpectNear(GkVector3d(1, 0, 0), p->GetPoint(), 1e-9);
    ASSERT_EQ(1, p->IsConstrainedToCurve(held, pointCurve, parameter));
    EXPECT_EQ(line, held);
    EXPECT_EQ(attachment, pointCurve);
    EXPECT_NEAR(0.25, parameter, 1e-9);
}

TEST_F(SketchTest, EquallyNearCurvesGiveTheFirst)
{
    GkSketchCurve* below = Curve(GK_SCT_LINE, {Point(0, 0), Point(2, 0)});
    GkSketchCurve* above = Curve(GK_SCT_LINE, {Point(0, 2), Point(2, 2)});
    ASSERT_EQ(1000, below->UpdateCurve(context));
    ASSERT_EQ(1000, above->UpdateCurve(context));
    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    GkSketchPoint* p = Point(1, 1);
    points.Add(p);
    // Both lines are exactly 1 away. The earlier one is kept, so a later curve has to be strictly
    // nearer to replace it.
    EXPECT_EQ(1000, exec->VerticesOntoCurve(points));
    ASSERT_EQ(1ul, p->m_curves.GetSize());
    EXPECT_EQ(below, p->m_curves[0]->GetReferenceCurve(0));
}

TEST_F(SketchTest, JointsAndHowSmoothlyCurvesMeet)
{
    struct Row {
        GkVector3d end;
        // The two answers exclude each other: the straight continuation is smooth but not nearly
        // smooth, the 10-degree bend the other way round.
        int smooth;
        int nearlySmooth;
    };
    const double a = 10.0 * 3.141592653589793 / 180.0;
    // A right angle, a straight continuation and a 10-degree bend at (1, 0).
    const Row rows[] = {{{1, 2, 0}, 0, 0}, {{3, 0, 0}, 1, 0}, {{1 + std::cos(a), std::sin(a), 0}, 0, 1}};
    for (const Row& row : rows) {
        // Every row makes its own point at (1,0). Curves of earlier rows end at the same place but
        // not on this point object, so they do not affect its answers.
        GkSketchPoint* p = Point(1, 0);
        GkSketchCurve* first = Curve(GK_SCT_LINE, {Point(-1, 0), p});
        GkSketchCurve* second = Curve(GK_SCT_LINE, {p, Point(row.end.x, row.end.y)});
        ASSERT_EQ(1000, first->UpdateCurve(context));
        ASSERT_EQ(1000, second->UpdateCurve(context));
        // Starting at 9 shows that all four outputs are written, zeros included.
        int joint = 9, compared = 9, smooth = 9, nearly = 9;
        EXPECT_EQ(1, p->IsOnCurve(joint, compared, smooth, nearly));
        EXPECT_EQ(1, joint);
        EXPECT_EQ(1, compared);
        EXPECT_EQ(row.smooth, smooth) << row.end.x;
        EXPECT_EQ(row.nearlySmooth, nearly) << row.end.x;
    }

    GkSketchPoint* inner = Point(1, 1);
    Curve(GK_SCT_BEZIER, {Point(0, 0), inner, Point(2, 0)});
    int joint = 9, compared = 9, smooth = 9, nearly = 9;
    EXPECT_EQ(1, inner->IsOnCurve(joint, compared, smooth, nearly));
    // An inner point lies on its curve, but no curves end there, so there is no joint and nothing
    // to compare.
    EXPECT_EQ(0, joint);
    EXPECT_EQ(0, compared);
    EXPECT_EQ(0, Point(7, 7)->IsOnCurve(joint, compared, smooth, nearly));
}
