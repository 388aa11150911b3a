// Settings of the marked curves, Z offset, transforms, copies of selections
// and of whole sketches.

#include "support/SketchFixtures.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

// Runs a sketch executive's settings, its transform and its two ways of copying against small
// hand-built sketches. The tests make points and curves with the fixture's helpers, act through
// exec, then read the same objects or their copies back. Flag 1 marks the selection that the
// setters and CloneSelected work on, so it has to be set before those calls. Accepted calls return
// 1000, refused ones 1001.
TEST_F(SketchTest, SettersTouchTheMarkedCurvesOfTheirTypes)
{
    GkSketchCurve* fit = Curve(GK_SCT_APPROXIMATED, {Point(0, 0), Point(1, 1), Point(2, 0)});
    // The starting values differ from those set below, so degree 2 in slot 0 and parameterization
    // 1 in slot 1 can only come from the setters.
    for (long v : {3L, 0L})
        fit->AddLongValue(v);
    fit->AddDoubleValue(2.0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(5, 5), Point(6, 5)});
    fit->SetFlag(1);
    line->SetFlag(1);
    ReportCapture capture;
    EXPECT_EQ(1001, exec->SetDegree(0));
    EXPECT_EQ(1001, exec->SetDegree(31));
    EXPECT_EQ(1001, exec->SetParameterization(3));
    EXPECT_EQ(3, capture.Count(1001));
    EXPECT_EQ(1000, exec->SetDegree(2));
    EXPECT_EQ(1000, exec->SetParameterization(1));
    EXPECT_EQ(1000, exec->SetControlPointRatio(1.5));
    EXPECT_EQ(2L, fit->m_longData[0]);
    EXPECT_EQ(1L, fit->m_longData[1]);
    EXPECT_EQ(1.5, fit->GetDoubleData(0));
    // The line was marked as well, but it is of a type without these settings, so it must not gain
    // a slot.
    EXPECT_EQ(0ul, line->m_longData.GetSize());
}

TEST_F(SketchTest, DegreeOfANurbsSketchCurve)
{
    GkSketchCurve* c = Curve(GK_SCT_LINE, {Point(0, 0), Point(3, 0)});
    ASSERT_EQ(1000, c->ConvertToNurbs(nullptr));
    c->SetFlag(1);
    // Degree 4 needs at least five control points; the call still succeeds and stores the highest
    // degree that fits.
    ASSERT_EQ(1000, exec->SetDegree(4));
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, c->GetCurveType());
    EXPECT_EQ(3L, c->m_longData[0]) << "four control points hold degree 3 at most";
    ASSERT_TRUE(c->GetCurve());
}

TEST_F(SketchTest, ZOffsetLiftsAndTransformMovesEveryPoint)
{
    GkSketchPoint* a = Point(1, 2, 3);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, Point(2, 2, 3)});
    exec->SetZOffset(0.5);
    EXPECT_EQ(0.5, exec->m_zOffset);
    ExpectNear(GkVector3d(1, 2, 3.5), a->GetPoint(), 0.0);
    ASSERT_TRUE(line->GetCurve()) << "the sketch is rebuilt";
    // The offset is a level, not a step: setting 0.5 a second time must leave z at 3.5 instead of
    // lifting it to 4.
    exec->SetZOffset(0.5);
    ExpectNear(GkVector3d(1, 2, 3.5), a->GetPoint(), 0.0);

    GkAxis2Placement placement;
    // The local x axis points along world y and the local y axis along world -x. Scaling comes
    // first: (1, 2, 3.5) becomes (2, 2, 3.5), then 10 - 2 = 8 in x and 2 in y.
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(10, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)));
    EventLog log;
    exec->m_callback = &log;
    EXPECT_EQ(1000, exec->Transform(placement, GkVector3d(2, 1, 1)));
    // The log is a local of this test, so the sketch must let go of it before it goes out of
    // scope.
    exec->m_callback = nullptr;
    EXPECT_TRUE(log.events.empty());
    ExpectNear(GkVector3d(10 - 2, 2, 3.5), a->GetPoint(), 1e-12);
}

TEST_F(SketchTest, CloningASelectionIntoTheSameSketch)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchCurve* base = Curve(GK_SCT_LINE, {a, b}, GK_SKC_SUPPORT);
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, b});
    ASSERT_EQ(1000, piece->ReferenceCurve(base));
    Curve(GK_SCT_LINE, {Point(5, 5), Point(6, 6)});
    // Only the piece is marked. Its base is copied because the piece refers to it, while the
    // unrelated line is not: 3 + 2 curves and 4 + 2 points.
    piece->SetFlag(1);
    ASSERT_EQ(1000, exec->CloneSelected(exec, 1));
    EXPECT_EQ(5ul, Curves()) << "the piece and its base";
    EXPECT_EQ(6ul, Points());
    GkTA<GkSketchCurve*> marked(0, nullptr, 0);
    exec->GetSketchCurves(marked, 1);
    ASSERT_EQ(2ul, marked.GetSize()) << "the copies become the selection";
    GkSketchCurve* baseCopy = marked[0];
    GkSketchCurve* pieceCopy = marked[1];
    EXPECT_EQ(baseCopy, pieceCopy->GetReferenceCurve(0));
    EXPECT_NE(piece->GetID(), pieceCopy->GetID());
    EXPECT_NE(a, pieceCopy->GetSketchPoint(0));
    ExpectNear(GkVector3d(0, 0, 0), pieceCopy->GetSketchPoint(0)->GetPoint(), 0.0);
    EXPECT_EQ(GK_SKC_NORMAL, baseCopy->GetClassification()) << "a support curve without references becomes ordinary";
    EXPECT_FALSE(piece->TestFlag(1));
}

TEST_F(SketchTest, AssigningAWholeSketch)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* loop = Curve(GK_SCT_CONTROL_POINTS, {a, Point(2, 0), Point(2, 2), a});
    loop->AddLongValue(2);
    ASSERT_EQ(1000, loop->UpdateCurve(context));
    exec->SetAutoBlend(1);
    GkSketchExecutive* other = new (context) GkSketchExecutive(&context);
    // A point of the target's own, which the assignment has to drop for the count of three below
    // to hold.
    new (other) GkSketchPoint(other);
    *other = *exec;
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    other->GetSketchCurves(curves, 0);
    other->GetSketchPoints(points, 0);
    ASSERT_EQ(1ul, curves.GetSize());
    ASSERT_EQ(3ul, points.GetSize());
    EXPECT_EQ(loop->GetID(), curves[0]->GetID()) << "another sketch keeps the identifiers";
    EXPECT_EQ(points[0], curves[0]->GetSketchPoint(3));
    // A point lists a curve once for every slot it fills, here slots 0 and 3 of the closed loop.
    EXPECT_EQ(2ul, points[0]->m_curves.GetSize());
    EXPECT_TRUE(curves[0]->GetCurve());
    EXPECT_EQ(1, other->m_autoBlend);
    delete other;
}
