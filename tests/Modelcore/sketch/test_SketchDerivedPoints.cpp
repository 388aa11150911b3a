// Dragging derived points and scaling handles.

#include "support/SketchFixtures.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"

// Drags points whose position is derived from a curve and checks that the move is turned into a
// change of the numbers behind them. EditDerivedPoint takes the wanted position, may put the point
// somewhere else that its curve allows, and reports through moved whether it dealt with the point
// at all. ScaleDerivative does the like for handles, relative to their anchor. A free point is
// left for the caller to move.
TEST_F(SketchTest, DraggingConnectorHandlesChangesTheMagnitudes)
{
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(2, 1);
    GkSketchCurve* before = Curve(GK_SCT_LINE, {Point(0, 0), b});
    GkSketchCurve* after = Curve(GK_SCT_LINE, {c, Point(3, 1)});
    GkSketchCurve* connector = Curve(GK_SCT_BLEND, {b, c});
    for (long v : {1L, 1L, 1L})
        connector->AddLongValue(v);
    connector->AddDoubleValue(1.0);
    connector->AddDoubleValue(1.0);
    ASSERT_EQ(1000, before->UpdateCurve(context));
    ASSERT_EQ(1000, after->UpdateCurve(context));
    ASSERT_EQ(1000, connector->UpdateCurve(context));
    // The update has put two handle points between b and c, so the first handle is at index 1.
    ASSERT_EQ(4ul, connector->NumberSketchPoints());
    GkSketchPoint* h1 = connector->GetSketchPoint(1);
    const GkVector3d start = b->GetPoint();
    const GkVector3d offset = h1->GetPoint() - start;
    // The odd start value shows that the call really writes the flag.
    int moved = 7;
    // The line before the connector runs along x, so the 0.3 in y lies across the tangent and is
    // dropped. Twice the offset is left, and the magnitude goes from 1 to 2.
    ASSERT_EQ(1000, exec->EditDerivedPoint(h1, start + 2.0 * offset + GkVector3d(0, 0.3, 0), moved));
    EXPECT_EQ(1, moved);
    EXPECT_NEAR(2.0, connector->GetDoubleData(0), 1e-9);
    ExpectNear(start + 2.0 * offset, h1->GetPoint(), 1e-9, "the foot on the tangent");
    ASSERT_EQ(1000, exec->EditDerivedPoint(h1, start - offset, moved));
    ExpectNear(start - offset, h1->GetPoint(), 0.0, "behind the end it goes where it was dragged");
    // A drag behind the end moves the point but keeps the last magnitude, so no negative value
    // gets in.
    EXPECT_NEAR(2.0, connector->GetDoubleData(0), 1e-9);

    ASSERT_EQ(1000, exec->EditDerivedPoint(b, GkVector3d(9, 9, 0), moved));
    EXPECT_EQ(0, moved) << "a free point is not derived";
}

TEST_F(SketchTest, DraggingAHeldPointKeepsItOnItsCurve)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchPoint* p = Point(1, 0.5);
    // This ties p to the nearby line and stores its relative position there. It comes before the
    // next curve is added, which is why the attachment is m_curves[0] below.
    ASSERT_EQ(1000, p->OntoCurve());
    Curve(GK_SCT_LINE, {p, Point(1, 3)});
    int moved = 0;
    ASSERT_EQ(1000, exec->EditDerivedPoint(p, GkVector3d(3, 2, 0), moved));
    EXPECT_EQ(1, moved);
    ExpectNear(GkVector3d(3, 0, 0), p->GetPoint(), 1e-9);
    // The target (3, 2) drops to (3, 0), which is 3 / 4 = 0.75 of the way along the line.
    EXPECT_NEAR(0.75, p->m_curves[0]->GetDoubleData(0), 1e-9);
}

TEST_F(SketchTest, CurvaturePointsStayOnTheirLineAndHandlesScale)
{
    GkSketchPoint* anchor = Point(0, 0);
    GkSketchPoint* out = Point(1, 0);
    GkSketchPoint* in = Point(-1, 0);
    GkSketchPoint* curvature = Point(0.5, 0.5);
    out->SetPointType(3);
    in->SetPointType(6);
    curvature->SetPointType(4);
    GkSketchCurve* h = Curve(GK_SCT_POINT, {anchor, out, in, curvature}, GK_SKC_SUPPORT);
    h->AddLongValue(4);
    int moved = 0;
    // The out handle points along x, so the curvature point may move along y alone: of (0.7, 2)
    // just the 2 is kept.
    ASSERT_EQ(1000, exec->EditDerivedPoint(curvature, GkVector3d(0.7, 2, 0), moved));
    EXPECT_EQ(1, moved);
    ExpectNear(GkVector3d(0, 2, 0), curvature->GetPoint(), 1e-12, "perpendicular to the anchor's handle");

    const GkAxis2Placement tool;
    int changed = 7;
    anchor->ScaleDerivative(tool, GkVector3d(1, 1, 1), changed);
    // The anchor is not a handle, so scaling it changes nothing.
    EXPECT_EQ(0, changed);
    out->ScaleDerivative(tool, GkVector3d(1, 1, 1), changed);
    // A handle counts as changed even when the factor is 1 and it stays where it was.
    EXPECT_EQ(1, changed);
    ExpectNear(GkVector3d(1, 0, 0), out->GetPoint(), 0.0);
    out->ScaleDerivative(tool, GkVector3d(2, 2, 2), changed);
    ExpectNear(GkVector3d(2, 0, 0), out->GetPoint(), 1e-12);
    // The flag is set on out, but it is in that gets scaled next: with its partner flagged, the
    // opposite handle is left alone.
    out->SetFlag(1);
    const GkVector3d kept = in->GetPoint();
    in->ScaleDerivative(tool, GkVector3d(3, 3, 3), changed);
    EXPECT_EQ(0, changed);
    ExpectNear(kept, in->GetPoint(), 0.0);
}
