// Building curves point by point: snapping, commits, closing, undo.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "support/GkTestSupport.h"

namespace {

// Plays through interactive drawing as a sequence of calls on the sketch executor.
// CreateOrAddCurve starts, continues or retypes the construction curve, AddOrUpdateConstPoint
// creates or moves the construction point, and CommitConstructPoint fixes it, optionally onto an
// existing point. The calls share the construction curve and point, m_lastPoint and
// m_previousPoint, and m_newChain, which is 0 while the next curve is to continue from the last
// point. Undo and finishing must keep all of these consistent, so the tests check them along with
// the point and curve counts.
const GkTA<long> kNoLongs(0, nullptr, 0);
const GkTA<double> kNoDoubles(0, nullptr, 0);

GkVector3d V(double x, double y)
{
    return GkVector3d(x, y, 0.0);
}

} // namespace

TEST_F(SketchTest, SnappingWithinTheRelativeTolerance)
{
    // The offsets bracket a tolerance of about one millionth of the coordinate. At 1000 an offset
    // of 0.0009 is a share of 0.9 millionths and snaps; at 2000 an offset of 0.0021 is 1.05
    // millionths and does not.
    GkSketchPoint* near = Point(1000, 0.0009);
    EXPECT_EQ(near, exec->AddOrSnapPoint(GkVector3d(1000, 0, 0)));
    GkSketchPoint* far = Point(2000, 0.0021);
    GkSketchPoint* made = exec->AddOrSnapPoint(GkVector3d(2000, 0, 0));
    EXPECT_NE(far, made);
    // A miss creates a new point at exactly the requested position, linked to no curve.
    ExpectNear(GkVector3d(2000, 0, 0), made->GetPoint(), 0.0);
    EXPECT_EQ(0ul, made->m_curves.GetSize());
    // These are near, far and made; the successful snap added nothing.
    EXPECT_EQ(3ul, Points());
    // The first snapping point in the sketch's order wins over a nearer later one.
    GkSketchPoint* first = Point(5, 5.0000035);
    Point(5, 5.0000001);
    EXPECT_EQ(first, exec->AddOrSnapPoint(GkVector3d(5, 5, 0)));
}

TEST_F(SketchTest, SnappingWithAutoFilletGivesThePointTheCorner)
{
    GkSketchPoint* p = Point(1, 1);
    // The setting takes effect when a point is snapped to, not at once: corner type 2 and radius
    // 0.25 arrive on p only after the call below.
    exec->SetAutoFillet(1, 2, 0.25);
    EXPECT_EQ(0.0, p->GetCornerRadius()) << "existing points keep their corner";
    EXPECT_EQ(p, exec->AddOrSnapPoint(GkVector3d(1, 1, 0)));
    EXPECT_EQ(0.25, p->GetCornerRadius());
    EXPECT_EQ(2ul, p->GetCornerType());
}

TEST_F(SketchTest, DrawingAChainOfLines)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    GkSketchCurve* first = exec->GetConstructionCurve();
    ASSERT_TRUE(first);
    // Starting the first curve clears the flag, so the following lines continue the chain.
    EXPECT_EQ(0, exec->m_newChain);
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    // The point is fetched before the commit, because afterwards it is no longer the construction
    // point.
    GkSketchPoint* p0 = exec->GetConstructionPoint();
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    EXPECT_EQ(p0, exec->m_lastPoint);
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(1, 0), GK_SPT_FREE));
    // With a construction point present the call moves it instead of adding another, which the
    // total of three points further down confirms.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(2, 0), GK_SPT_FREE)) << "the rubber band follows";
    GkSketchPoint* p1 = exec->GetConstructionPoint();
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    EXPECT_EQ(nullptr, exec->GetConstructionCurve()) << "a full line commits itself";
    ASSERT_TRUE(first->GetCurve());
    EXPECT_EQ(p1, exec->m_lastPoint);
    EXPECT_EQ(p0, exec->m_previousPoint);

    // Here the point comes before the curve. The new line takes p1 as its start and the waiting
    // construction point as its end, so it has two points at once.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(2, 3), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    GkSketchCurve* second = exec->GetConstructionCurve();
    ASSERT_TRUE(second && second != first);
    ASSERT_EQ(2ul, second->NumberSketchPoints());
    EXPECT_EQ(p1, second->GetSketchPoint(0)) << "continues from the last point";
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_TRUE(second->GetCurve());
    EXPECT_EQ(2ul, Curves());
    // Two lines need only three points because they share p1.
    EXPECT_EQ(3ul, Points());

    // Undo while drawing the third line: the rubber band goes back to the
    // point before it.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 3), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    GkSketchCurve* third = exec->GetConstructionCurve();
    GkSketchPoint* p2 = second->GetSketchPoint(1);
    // This drops the moving point at (0, 3), the fourth in the sketch. p2, already committed,
    // becomes the construction point again and is all that the third line has left.
    ASSERT_EQ(1000, exec->RemoveLastPoint(context));
    EXPECT_EQ(p2, exec->GetConstructionPoint());
    EXPECT_EQ(third, exec->GetConstructionCurve());
    EXPECT_EQ(1ul, third->NumberSketchPoints());
    EXPECT_EQ(3ul, Points());
    // The second undo removes p2, which empties the third line. That line is deleted and the
    // second one becomes the construction curve again, with p1 as its moving end.
    ASSERT_EQ(1000, exec->RemoveLastPoint(context));
    EXPECT_EQ(p1, exec->GetConstructionPoint());
    EXPECT_EQ(second, exec->GetConstructionCurve()) << "the emptied curve is gone";
    EXPECT_EQ(2ul, Curves());
    EXPECT_EQ(2ul, Points());
}

TEST_F(SketchTest, ClickingBackOntoThePreviousPointCommitsNothing)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_CONTROL_POINTS, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    GkSketchPoint* a = exec->GetConstructionPoint();
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(1, 1), GK_SPT_FREE));
    GkSketchPoint* moving = exec->GetConstructionPoint();
    GkSketchCurve* curve = exec->GetConstructionCurve();
    // Point a is the one committed just before, so this commit would make a segment of no length.
    // The moving point is taken off the curve and the chain pointers are cleared, while the curve
    // stays under construction with a alone.
    ASSERT_EQ(1000, exec->CommitConstructPoint(a));
    EXPECT_EQ(nullptr, exec->GetConstructionPoint());
    EXPECT_EQ(nullptr, exec->m_lastPoint);
    EXPECT_EQ(nullptr, exec->m_previousPoint);
    EXPECT_EQ(curve, exec->GetConstructionCurve());
    EXPECT_EQ(1ul, curve->NumberSketchPoints());
    // The point is detached from the curve but must still exist, since it is read here.
    EXPECT_EQ(0ul, moving->m_curves.GetSize());
}

TEST_F(SketchTest, SnappingOntoTheFirstPointClosesAndCommits)
{
    GkTA<long> degree(0, nullptr, 0);
    degree.Add(3);
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_CONTROL_POINTS, GK_SKC_NORMAL, degree, kNoDoubles));
    GkSketchCurve* curve = exec->GetConstructionCurve();
    GkSketchPoint* first = nullptr;
    for (GkVector3d p : {V(0, 0), V(2, 0), V(2, 2), V(0, 2)}) {
        ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(p, GK_SPT_FREE));
        // Only the first pass stores the point, and it does so before the commit takes away the
        // construction point.
        if (!first)
            first = exec->GetConstructionPoint();
        ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    }
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0.0001, 0), GK_SPT_FREE));
    // Committing onto the curve's own first point puts that point in place of the construction
    // point and ends the curve.
    ASSERT_EQ(1000, exec->CommitConstructPoint(first));
    EXPECT_EQ(nullptr, exec->GetConstructionCurve());
    EXPECT_EQ(1, exec->m_newChain);
    // Five entries refer to four distinct points, as the first one also stands at index 4.
    ASSERT_EQ(5ul, curve->NumberSketchPoints());
    EXPECT_EQ(first, curve->GetSketchPoint(4));
    EXPECT_EQ(4ul, Points()) << "the construction point merged into the first point";
    ASSERT_TRUE(curve->GetCurve());
}

TEST_F(SketchTest, FinishingAnIncompleteCurveRemovesIt)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(1, 0), GK_SPT_FREE));
    // The flag is set to 0 by hand so that the 1 found below must come from finishing the curve.
    exec->m_newChain = 0;
    // The line has a committed and a moving point. Finishing discards the moving one, and a line
    // with one point cannot be kept.
    ASSERT_EQ(1000, exec->CommitConstructCurve(1, 1));
    EXPECT_EQ(0ul, Curves());
    EXPECT_EQ(1ul, Points()) << "the construction point went, the committed one stays";
    EXPECT_EQ(nullptr, exec->GetConstructionPoint());
    EXPECT_EQ(1, exec->m_newChain);

    // With no construction curve nothing changes.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(5, 0), GK_SPT_FREE));
    // Again 0 beforehand, this time to show that the call leaves the flag and the construction
    // point alone.
    exec->m_newChain = 0;
    ASSERT_EQ(1000, exec->CommitConstructCurve(1, 1));
    EXPECT_TRUE(exec->GetConstructionPoint());
    EXPECT_EQ(0, exec->m_newChain);
}

TEST_F(SketchTest, DrawingAHandleMakesAHandleCurve)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_BEZIER, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    GkSketchCurve* bezier = exec->GetConstructionCurve();
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    GkSketchPoint* anchor = exec->GetConstructionPoint();
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    // The user pulls a handle out of the committed anchor.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(1, 2), GK_SPT_OUT_TANGENT));
    GkSketchPoint* handle = exec->GetConstructionPoint();
    EXPECT_EQ(3ul, handle->GetPointType());
    // Pulling the handle makes a support curve that the Bezier curve refers to. It lists the
    // anchor, the pulled handle and an opposite handle, in that order.
    ASSERT_EQ(1ul, bezier->NumberReferenceCurves());
    GkSketchCurve* h = bezier->GetReferenceCurve(0);
    EXPECT_EQ(GK_SCT_POINT, h->GetCurveType());
    EXPECT_EQ(GK_SKC_SUPPORT, h->GetClassification());
    EXPECT_EQ(1L, h->GetLastLongValue());
    ASSERT_EQ(3ul, h->NumberSketchPoints());
    EXPECT_EQ(anchor, h->GetSketchPoint(0));
    EXPECT_EQ(handle, h->GetSketchPoint(1));
    EXPECT_EQ(6ul, h->GetSketchPoint(2)->GetPointType());
    // The opposite handle is the pulled one mirrored through the anchor: (1, 2) about (0, 0) gives
    // (-1, -2).
    ExpectNear(GkVector3d(-1, -2, 0), h->GetSketchPoint(2)->GetPoint(), 0.0);
    EXPECT_EQ(1ul, bezier->NumberSketchPoints()) << "the handle left the Bezier curve";
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    exec->GetSketchCurves(curves, 0);
    EXPECT_EQ(bezier, curves[curves.GetSize() - 1]) << "the Bezier curve is pushed back behind its handles";

    // Moving it again turns the opposite handle through the anchor.
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 3), GK_SPT_OUT_TANGENT));
    EXPECT_EQ(3ul, h->NumberSketchPoints());
    ExpectNear(GkVector3d(0, -3, 0), h->GetSketchPoint(2)->GetPoint(), 1e-12);
}

TEST_F(SketchTest, CurveTypesTheWorkflowRefuses)
{
    ReportCapture capture;
    for (int type : {6, 16, 17, 18, 19, 20, 21, 23}) {
        EXPECT_EQ(1001, exec->CreateOrAddCurve((GkSketchCurveType)type, GK_SKC_NORMAL, kNoLongs, kNoDoubles))
            << type;
    }
    // Each of the eight types gives one report, and none leaves a curve behind.
    EXPECT_EQ(8, capture.Count(1001));
    EXPECT_EQ(0ul, Curves());
}

TEST_F(SketchTest, RetypingAnIncompleteCurveKeepsItsPoints)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    GkSketchCurve* curve = exec->GetConstructionCurve();
    GkTA<double> values(0, nullptr, 0);
    values.Add(0.5);
    // The curve is still incomplete, so the call changes its type in place and stores the new
    // value on it instead of starting a second curve.
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_SPAN_ARC, GK_SKC_NORMAL, kNoLongs, values));
    EXPECT_EQ(curve, exec->GetConstructionCurve());
    EXPECT_EQ(GK_SCT_SPAN_ARC, curve->GetCurveType());
    EXPECT_EQ(1ul, curve->NumberSketchPoints());
    ASSERT_EQ(1ul, curve->NumberDoubles());
    EXPECT_EQ(0.5, curve->GetDoubleData(0));
}

TEST_F(SketchTest, UndoingACommittedPointLeavesNoDanglingChain)
{
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(0, 0), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(1, 0), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    GkSketchPoint* committed = exec->m_lastPoint;
    ASSERT_TRUE(committed);
    // No construction point: the undo takes the newest point, the one just committed.
    ASSERT_EQ(1000, exec->RemoveLastPoint(context));
    // The point has left the sketch, so the pointer is only passed for lookup and not dereferenced
    // here.
    EXPECT_FALSE(exec->ContainsPoint(committed));
    // If m_lastPoint kept the deleted point, the next line would start from it.
    EXPECT_EQ(nullptr, exec->m_lastPoint);
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(V(2, 2), GK_SPT_FREE));
    // This unrelated line puts other points into the sketch, and the continuation must not pick
    // one of them as its start.
    Curve(GK_SCT_LINE, {Point(7, 7), Point(8, 8)});
    ReportCapture capture;
    EXPECT_EQ(1001, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles))
        << "nothing left to continue from";
}
