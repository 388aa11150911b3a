// Deleting and replacing sketch elements with their relations repaired.

#include "support/SketchFixtures.h"

// Builds small sketches from points and curves, deletes or replaces one element through exec, and
// checks which neighbours went with it and which stayed. A point and its curves know each other
// from both sides, the curve through its point list and the point through m_curves, so several
// tests read both after a change. Curves are also tied to curves: ReferenceCurve makes one depend
// on another, and deletions follow these ties. A return of 1000 means the call went through, even
// where nothing had to be removed, so the contents of the sketch are checked as well.
TEST_F(SketchTest, DeletingACurveTakesItsUnsharedPoints)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(1, 1);
    GkSketchCurve* ab = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* bc = Curve(GK_SCT_LINE, {b, c});
    EventLog log;
    exec->m_callback = &log;
    EXPECT_EQ(1000, exec->DeleteSketchCurve(ab));
    // The log is a local object, so exec must let go of it before the test body ends; otherwise it
    // would keep a pointer to a destroyed log.
    exec->m_callback = nullptr;
    EXPECT_EQ(1ul, Curves());
    EXPECT_FALSE(exec->ContainsPoint(a));
    // a was held by ab alone and goes with it, while b is still an end of bc and has to stay.
    EXPECT_TRUE(exec->ContainsPoint(b));
    // Event 1 is counted once, for the removed point a; removing the curve itself adds nothing to
    // this count.
    EXPECT_EQ(1, log.Count(1));
    // The entry for ab must be gone from b's list, or b would still point at a deleted curve.
    ASSERT_EQ(1ul, b->m_curves.GetSize());
    EXPECT_EQ(bc, b->m_curves[0]);
}

TEST_F(SketchTest, DeletingABezierCurveTakesItsHandles)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(3, 0);
    GkSketchCurve* bezier = Curve(GK_SCT_BEZIER, {a, b});
    GkSketchPoint* out = Point(1, 1);
    GkSketchPoint* in = Point(-1, -1);
    GkSketchCurve* handles = Curve(GK_SCT_POINT, {a, out, in}, GK_SKC_SUPPORT);
    // This reference is what ties the handle curve to the Bezier curve. Sharing the point a would
    // not by itself mark it as belonging there.
    ASSERT_EQ(1000, bezier->ReferenceCurve(handles));
    EXPECT_EQ(1000, exec->DeleteSketchCurve(bezier));
    EXPECT_EQ(0ul, Curves());
    // a lies in both curves, b in the Bezier curve alone, and out and in in the handle curve
    // alone. A count of zero therefore needs the handle curve to go and its points to be cleaned
    // up too.
    EXPECT_EQ(0ul, Points());
}

TEST_F(SketchTest, DeletingABaseCurveTakesItsPiecesButNotTheirPoints)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(4, 0);
    GkSketchPoint* m = Point(2, 0);
    // The base is a support curve from 0 to 4, and the two pieces that refer to it cover 0 to 2
    // and 2 to 4. They share a and b with the base, but m belongs to the pieces alone.
    GkSketchCurve* base = Curve(GK_SCT_LINE, {a, b}, GK_SKC_SUPPORT);
    GkSketchCurve* left = Curve(GK_SCT_PIECE, {a, m});
    GkSketchCurve* right = Curve(GK_SCT_PIECE, {m, b});
    ASSERT_EQ(1000, left->ReferenceCurve(base));
    ASSERT_EQ(1000, right->ReferenceCurve(base));
    EXPECT_EQ(1000, exec->DeleteSketchCurve(base));
    EXPECT_EQ(0ul, Curves());
    EXPECT_TRUE(exec->ContainsPoint(m)) << "only the base curve's own points are cleaned up";
    EXPECT_FALSE(exec->ContainsPoint(a));
}

TEST_F(SketchTest, DeletingTheJointOfTwoPiecesRestoresTheBaseCurve)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(4, 0);
    GkSketchPoint* m = Point(2, 0);
    GkSketchCurve* base = Curve(GK_SCT_LINE, {a, b}, GK_SKC_SUPPORT);
    GkSketchCurve* left = Curve(GK_SCT_PIECE, {a, m});
    GkSketchCurve* right = Curve(GK_SCT_PIECE, {m, b});
    ASSERT_EQ(1000, left->ReferenceCurve(base));
    ASSERT_EQ(1000, right->ReferenceCurve(base));
    // Without m each piece is left with a single end, so both go and the base takes their place
    // again.
    EXPECT_EQ(1000, exec->DeleteSketchPoint(m));
    EXPECT_EQ(1ul, Curves());
    // The base was created as a support curve, so this shows that its classification was changed
    // back and not just left alone.
    EXPECT_EQ(GK_SKC_NORMAL, base->GetClassification());
    EXPECT_EQ(2ul, Points());
    // The links from the base to its pieces have to go with the pieces, or a later walk over the
    // dependents would reach deleted curves.
    EXPECT_EQ(0ul, base->m_dependentCurves.GetSize());
}

TEST_F(SketchTest, DeletingTheJointOfTwoLinesJoinsThem)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* p = Point(1, 0);
    GkSketchPoint* b = Point(2, 0);
    GkSketchCurve* ap = Curve(GK_SCT_LINE, {a, p});
    GkSketchCurve* pb = Curve(GK_SCT_LINE, {p, b});
    // With p gone, {a, p} and {p, b} become {a, b}. The curve ap takes over the far end of pb.
    EXPECT_EQ(1000, exec->DeleteSketchPoint(p));
    EXPECT_FALSE(exec->ContainsPoint(p));
    ASSERT_EQ(2ul, ap->NumberSketchPoints());
    EXPECT_EQ(a, ap->GetSketchPoint(0));
    EXPECT_EQ(b, ap->GetSketchPoint(1));
    // pb has handed over its points, so it must not list b any longer.
    EXPECT_EQ(0ul, pb->NumberSketchPoints());
    // b swaps its entry for pb against one for ap. Two entries here would mean that the old link
    // was kept.
    EXPECT_EQ(1ul, b->m_curves.GetSize());
    EXPECT_EQ(1ul, a->m_curves.GetSize());
}

TEST_F(SketchTest, DeletingAPointShortensOrRemovesItsCurves)
{
    GkSketchPoint* s = Point(1, 0);
    GkSketchPoint* c = Point(0, 0);
    GkSketchPoint* e = Point(-1, 0);
    GkSketchCurve* arc = Curve(GK_SCT_ARC, {s, c, e});
    // s is the first of four control points and also the start of the arc, so one deletion shows
    // both outcomes: a curve that gets shorter and one that cannot.
    GkSketchCurve* knots = Curve(GK_SCT_CONTROL_POINTS_KNOTS, {s, Point(2, 1), Point(3, 0), Point(4, 1)});
    for (long v : {2L, 0L, 3L, 3L, 1L, 3L})
        knots->AddLongValue(v);
    knots->AddDoubleValue(0.0);
    EXPECT_EQ(1000, exec->DeleteSketchPoint(s));
    EXPECT_FALSE(exec->ContainsCurve(arc)) << "an arc of two points needs more and goes";
    ASSERT_TRUE(exec->ContainsCurve(knots));
    // Losing a control point also costs the curve its knots. The type changes, the double is
    // dropped, and of the six long values one is left, equal to the first, 2.
    EXPECT_EQ(GK_SCT_CONTROL_POINTS, knots->GetCurveType());
    EXPECT_EQ(0ul, knots->NumberDoubles());
    ASSERT_EQ(1ul, knots->m_longData.GetSize());
    EXPECT_EQ(2L, knots->GetLastLongValue());
    EXPECT_EQ(3ul, knots->NumberSketchPoints());
    EXPECT_TRUE(exec->ContainsPoint(c)) << "points of a deleted curve stay";
}

TEST_F(SketchTest, UnreferencedPointsOnly)
{
    GkSketchPoint* a = Point(0, 0);
    // Even a curve of one point counts as a reference and protects a from removal.
    Curve(GK_SCT_POINT, {a});
    EXPECT_EQ(1000, exec->RemoveUnReferencedSKPoint(a));
    // The call returns 1000 whether or not it removes the point, so the result shows in the sketch
    // alone.
    EXPECT_TRUE(exec->ContainsPoint(a));
    GkSketchPoint* free = Point(1, 1);
    EXPECT_EQ(1000, exec->RemoveUnReferencedSKPoint(free));
    EXPECT_FALSE(exec->ContainsPoint(free));
}

TEST_F(SketchTest, ReplacingTheLastPointByTheFirstClosesTheChain)
{
    GkSketchPoint* first = Point(0, 0);
    GkSketchPoint* last = Point(0, 0.5);
    GkSketchCurve* open = Curve(GK_SCT_CONTROL_POINTS, {first, Point(1, 0), Point(1, 1), last});
    GkSketchCurve* handle = Curve(GK_SCT_POINT, {last}, GK_SKC_SUPPORT);
    // Replacing a point by itself must do nothing. If it ran as a normal replacement, the point
    // would be removed as the one replaced.
    EXPECT_EQ(1000, exec->ReplaceSketchPoint(first, first));
    EXPECT_TRUE(exec->ContainsPoint(first));
    // The first argument stays and the second is replaced by it and removed.
    EXPECT_EQ(1000, exec->ReplaceSketchPoint(first, last));
    EXPECT_FALSE(exec->ContainsPoint(last));
    // The support curve held nothing but last; it is deleted and not moved over to first.
    EXPECT_FALSE(exec->ContainsCurve(handle));
    ASSERT_EQ(4ul, open->NumberSketchPoints());
    EXPECT_EQ(first, open->GetSketchPoint(3));
    int closed = 0;
    EXPECT_EQ(0, open->CanTakeMorePoints(closed));
    // The chain now starts and ends at the same point, so it reports itself closed and takes no
    // more points.
    EXPECT_EQ(1, closed);
    // The open curve lists first at index 0 and at index 3, and m_curves holds an entry for each
    // occurrence. That makes two entries from a single curve.
    EXPECT_EQ(2ul, first->m_curves.GetSize());
}

TEST_F(SketchTest, DeletingEverything)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(3, 0);
    GkSketchCurve* bezier = Curve(GK_SCT_BEZIER, {a, b});
    GkSketchPoint* out = Point(1, 1);
    out->SetPointType(3);
    GkSketchPoint* in = Point(-1, -1);
    in->SetPointType(6);
    GkSketchCurve* handles = Curve(GK_SCT_POINT, {a, out, in}, GK_SKC_SUPPORT);
    ASSERT_EQ(1000, bezier->ReferenceCurve(handles));
    Curve(GK_SCT_LINE, {b, Point(5, 5)});
    EventLog log;
    exec->m_callback = &log;
    EXPECT_EQ(1000, exec->DeleteAllSketchPoints());
    exec->m_callback = nullptr;
    EXPECT_EQ(0ul, Points());
    // The five are a, b, out, in and the far end of the line. a and b lie in two curves each, yet
    // must not be reported twice.
    EXPECT_EQ(5, log.Count(1)) << "each point once";

    Curve(GK_SCT_LINE, {Point(0, 0), Point(1, 0)});
    GkSketchCurve* base = Curve(GK_SCT_LINE, {Point(0, 0), Point(1, 0)});
    // The piece has no points and hangs on its base by the reference alone, so deleting all curves
    // has to cope with one that may already have gone with its base.
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {});
    ASSERT_EQ(1000, piece->ReferenceCurve(base));
    EXPECT_EQ(1000, exec->DeleteAllSketchCurves());
    EXPECT_EQ(0ul, Curves());
    EXPECT_EQ(0ul, Points());
}

TEST_F(SketchTest, RemovingTheConstructionCurve)
{
    GkSketchCurve* c = Curve(GK_SCT_LINE, {Point(0, 0)});
    exec->SetConstructionCurve(c);
    EXPECT_EQ(1000, exec->RemoveConstructCurve());
    EXPECT_EQ(0ul, Curves());
    EXPECT_EQ(1ul, Points()) << "removed plainly, without the point clean-up";
    EXPECT_EQ(nullptr, exec->GetConstructionCurve());
    // With no construction curve set, the call still succeeds and does nothing.
    EXPECT_EQ(1000, exec->RemoveConstructCurve());
}

TEST_F(SketchTest, CurvesDeletedByAnEarlierDeletionAreSkipped)
{
    // All three curves need more points once p goes, and the arc is built on
    // the first line, so deleting that line already deletes the arc.
    GkSketchPoint* p = Point(0, 0);
    GkSketchCurve* first = Curve(GK_SCT_LINE, {p, Point(1, 0)});
    GkSketchCurve* second = Curve(GK_SCT_LINE, {Point(0, 1), p});
    GkSketchCurve* third = Curve(GK_SCT_ARC, {p, Point(3, 0), Point(4, 0)});
    ASSERT_EQ(1000, third->ReferenceCurve(first));
    // p is in all three curves, so the deletion works through several of them while the list of
    // curves shrinks under it.
    EXPECT_EQ(1000, exec->DeleteSketchPoint(p));
    EXPECT_EQ(0ul, Curves());
    (void)second;

    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(0, 1)});
    GkSketchCurve* copy = Curve(GK_SCT_MIRROR, {});
    GkSketchCurve* copyOfCopy = Curve(GK_SCT_MIRROR, {});
    ASSERT_EQ(1000, copy->ReferenceCurve(line));
    ASSERT_EQ(1000, copyOfCopy->ReferenceCurve(copy));
    // copyOfCopy depends on the line directly and also through copy. Removing copy can take it
    // away before its own turn as a dependent of the line comes.
    ASSERT_EQ(1000, copyOfCopy->ReferenceCurve(line));
    GkTA<GkSketchCurve*> list(0, nullptr, 0);
    list.Add(line);
    const unsigned long before = Curves();
    EXPECT_EQ(1000, exec->SetCurvesClassification(list, GK_SKC_MIRROR_LINE));
    // Both mirror images go and the line stays: three curves before the call, one after it.
    EXPECT_EQ(before - 2, Curves());
}
