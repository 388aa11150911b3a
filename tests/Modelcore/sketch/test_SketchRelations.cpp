// Links kept both ways, chains, references and the executive's list queries.

#include "support/SketchFixtures.h"

#include "support/GkTestSupport.h"

namespace {

// Counts entries instead of testing for presence, because a link list may hold the same curve more
// than once and the tests need the exact number.
unsigned long Occurrences(const GkTA<GkSketchCurve*>& list, const GkSketchCurve* c)
{
    unsigned long n = 0;
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        n += list[i] == c;
    return n;
}

} // namespace

// Repeating the last point is ignored once a curve has two points, but accepted while it has one.
// In both cases the point's list of curves matches: one link per entry, so the single-point curve
// ends up listed twice.
TEST_F(SketchTest, AddingTheLastPointAgain)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchCurve* two = Curve(GK_SCT_LINE, {a, b});
    two->AddSketchPoint(b);
    EXPECT_EQ(2ul, two->NumberSketchPoints());
    EXPECT_EQ(1ul, Occurrences(b->m_curves, two));

    GkSketchCurve* one = Curve(GK_SCT_POINT, {a}, GK_SKC_SUPPORT);
    one->AddSketchPoint(a);
    EXPECT_EQ(2ul, one->NumberSketchPoints());
    EXPECT_EQ(2ul, Occurrences(a->m_curves, one));
}

TEST_F(SketchTest, ClosedChainPositionsAndRemoval)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(1, 1);
    GkSketchCurve* loop = Curve(GK_SCT_CONTROL_POINTS, {a, b, c, a});
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    GkTA<long> positions(0, nullptr, 0);
    // The shared point holds two links to the loop, so the curve comes back twice. Both positions
    // are 0, not 0 and 3, since the position reported is that of the first match in the curve.
    a->GetSketchCurves(curves, &positions);
    ASSERT_EQ(2ul, curves.GetSize());
    EXPECT_EQ(0L, positions[0]);
    EXPECT_EQ(0L, positions[1]);
    // The same two lists are passed again. Reading 2 at index 0 shows that the call replaces the
    // earlier contents and does not append to them.
    c->GetSketchCurves(curves, &positions);
    EXPECT_EQ(2L, positions[0]);
    GkTA<GkSketchPoint*> unique(0, nullptr, 0);
    loop->GetUniqueSketchPoints(unique);
    EXPECT_EQ(3ul, unique.GetSize());

    // One call must clear every occurrence on both sides. The loop goes from four entries to two,
    // with b and c moved down to 0 and 1; a leftover entry would keep a point whose link back is
    // gone.
    a->RemoveCurve(loop);
    EXPECT_EQ(0ul, a->m_curves.GetSize());
    ASSERT_EQ(2ul, loop->NumberSketchPoints());
    EXPECT_EQ(b, loop->GetSketchPoint(0));
    EXPECT_EQ(c, loop->GetSketchPoint(1));
}

TEST_F(SketchTest, InsertingPastTheEndIsRefused)
{
    GkSketchCurve* line = Curve(GK_SCT_CONTROL_POINTS, {Point(0, 0), Point(1, 0)});
    GkSketchPoint* p = Point(2, 0);
    // An index equal to the number of points appends. After this the curve has three points, so 3
    // would still be valid and 4 is the first index refused, with the curve left unchanged.
    EXPECT_EQ(1000, line->InsertSketchPoint(p, 2));
    EXPECT_EQ(p, line->GetSketchPoint(2));
    ReportCapture capture;
    EXPECT_EQ(1001, line->InsertSketchPoint(Point(3, 0), 4));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(3ul, line->NumberSketchPoints());
    EXPECT_EQ(1000, line->InsertSketchPoint(Point(-1, 0), 0));
    // The index starts at a value no lookup here could give, so the check proves it was written.
    // The insertion at the front has moved p from 2 to 3.
    unsigned long index = 9;
    EXPECT_EQ(1, line->FindSketchPoint(p, index));
    EXPECT_EQ(3ul, index);
}

TEST_F(SketchTest, NextAndPreviousCurvesOfAChain)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(2, 0);
    GkSketchPoint* d = Point(3, 1);
    GkSketchCurve* first = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* second = Curve(GK_SCT_CONTROL_POINTS, {b, c, d});
    // The interval is set by hand because no geometry is built. The queries return the neighbour's
    // parameter at the shared point, here the lower end, 2.0.
    second->m_interval = GkExtent1d(2.0, 5.0);
    double parameter = 0.0;
    int same = 9;
    EXPECT_EQ(second, first->GetNextSketchCurve(parameter, same));
    EXPECT_EQ(1, same);
    EXPECT_EQ(2.0, parameter);
    // Index 0 is the shared point itself and higher numbers walk away from it along the neighbour.
    // Past its last point the result is null. The previous-point query counts the same way,
    // backwards.
    EXPECT_EQ(b, first->GetNextSKPoint(0));
    EXPECT_EQ(c, first->GetNextSKPoint(1));
    EXPECT_EQ(d, first->GetNextSKPoint(2));
    EXPECT_EQ(nullptr, first->GetNextSKPoint(3));
    EXPECT_EQ(first, second->GetPreviousSketchCurve(parameter, same));
    EXPECT_EQ(1, same);
    EXPECT_EQ(a, second->GetPreviousSKPoint(1));
    EXPECT_EQ(nullptr, second->GetNextSketchCurve(parameter, same));

    // A reversed neighbour: it ends where the first curve ends.
    GkSketchPoint* e = Point(0, -1);
    // This curve runs from e to a, so it ends where the first one starts. Both run the same way,
    // and the parameter at the shared point is the upper end of its interval, 4.0.
    GkSketchCurve* back = Curve(GK_SCT_LINE, {e, a});
    back->m_interval = GkExtent1d(0.0, 4.0);
    EXPECT_EQ(back, first->GetPreviousSketchCurve(parameter, same));
    EXPECT_EQ(1, same);
    EXPECT_EQ(4.0, parameter);
    EXPECT_EQ(e, first->GetPreviousSKPoint(1));

    // A third curve at b makes the chain branch.
    Curve(GK_SCT_LINE, {b, Point(1, 5)});
    EXPECT_EQ(nullptr, first->GetNextSketchCurve(parameter, same));
    // Mirror copies, point curves, pieces and composites are no neighbours.
    Curve(GK_SCT_PIECE, {a, Point(9, 9)});
    EXPECT_EQ(back, first->GetPreviousSketchCurve(parameter, same));
}

TEST_F(SketchTest, ChainWithoutPointsIsReported)
{
    GkSketchCurve* empty = Curve(GK_SCT_LINE, {});
    ReportCapture capture;
    double parameter = 0.0;
    int same = 0;
    EXPECT_EQ(nullptr, empty->GetNextSketchCurve(parameter, same));
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(SketchTest, NextAndPreviousPoints)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(2, 0);
    GkSketchPoint* d = Point(3, 0);
    Curve(GK_SCT_LINE, {a, b});
    Curve(GK_SCT_LINE, {b, c});
    EXPECT_EQ(c, b->GetNextSketchPoint(nullptr));
    EXPECT_EQ(a, b->GetPreviousSketchPoint(nullptr));
    // The avoided point lets a caller walk a chain without turning back: if the next point is the
    // one it came from, it gets the one on the other side.
    EXPECT_EQ(a, b->GetNextSketchPoint(c)) << "the avoided point is replaced by the previous one";
    EXPECT_EQ(nullptr, c->GetNextSketchPoint(nullptr)) << "c ends the chain";
    (void)d;

    // A free point: with a new chain pending it has no previous point,
    // otherwise the last point of the last curve.
    GkSketchPoint* free = Point(7, 7);
    EXPECT_EQ(1, exec->m_newChain);
    EXPECT_EQ(nullptr, free->GetPreviousSketchPoint(nullptr));
    // Without a pending new chain, the free point counts as the continuation of the last curve,
    // from b to c, so its previous point is c.
    exec->m_newChain = 0;
    EXPECT_EQ(c, free->GetPreviousSketchPoint(nullptr));
    EXPECT_EQ(a, free->GetNextSketchPoint(nullptr)) << "the point list wraps around";

    GkTA<GkSketchPoint*> adjacent(0, nullptr, 0);
    b->GetAdjacentSketchPoints(adjacent, nullptr);
    ASSERT_EQ(2ul, adjacent.GetSize());
    EXPECT_EQ(a, adjacent[0]);
    EXPECT_EQ(c, adjacent[1]);
    // The avoided point is left out, and the list is refilled, which is why its size is now 1 and
    // c has moved to index 0.
    b->GetAdjacentSketchPoints(adjacent, a);
    ASSERT_EQ(1ul, adjacent.GetSize());
    EXPECT_EQ(c, adjacent[0]);
}

TEST_F(SketchTest, ReferencesAreKeptBothWaysAndRefuseCycles)
{
    GkSketchCurve* a = Curve(GK_SCT_COMPOSITE, {});
    GkSketchCurve* b = Curve(GK_SCT_COMPOSITE, {});
    GkSketchCurve* c = Curve(GK_SCT_COMPOSITE, {});
    GkSketchCurve* d = Curve(GK_SCT_LINE, {});
    // The references form a diamond: a leads to d both through b and through c. This checks that d
    // is collected only once, giving b, c and d, and that each reference also enters the dependent
    // on the other side.
    ASSERT_EQ(1000, a->ReferenceCurve(b));
    ASSERT_EQ(1000, a->ReferenceCurve(c));
    ASSERT_EQ(1000, b->ReferenceCurve(d));
    ASSERT_EQ(1000, c->ReferenceCurve(d));
    EXPECT_EQ(1ul, Occurrences(b->m_dependentCurves, a));
    EXPECT_EQ(2ul, d->m_dependentCurves.GetSize());
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    a->GetAllReferencedCurves(all);
    ASSERT_EQ(3ul, all.GetSize());
    EXPECT_EQ(1ul, Occurrences(all, d));
    // The answer is 1 when the argument reaches this curve through its references, directly or
    // through others. Here a reaches d by way of b, while d references nothing, so the reversed
    // question gives 0.
    EXPECT_EQ(1, d->IsDependentOn(a));
    EXPECT_EQ(0, a->IsDependentOn(d));

    ReportCapture capture;
    // This reference would close the ring a, b, d, a, and the next one would tie d to itself. Both
    // must be refused before either list changes, since a walk through the references could
    // otherwise go round without end.
    EXPECT_EQ(1001, d->ReferenceCurve(a)) << "a cycle through b";
    EXPECT_EQ(1001, d->ReferenceCurve(d));
    EXPECT_EQ(2, capture.Count(1001));
    EXPECT_EQ(0ul, d->NumberReferenceCurves());

    a->RemoveReference(b);
    EXPECT_EQ(1ul, a->NumberReferenceCurves());
    EXPECT_EQ(0ul, b->m_dependentCurves.GetSize());

    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {});
    // A piece that references nothing is its own base, so callers get a curve back in either
    // state.
    EXPECT_EQ(piece, piece->GetBaseCurve());
    ASSERT_EQ(1000, piece->ReferenceCurve(d));
    EXPECT_EQ(d, piece->GetBaseCurve());
}

TEST_F(SketchTest, LoopOfOrdinaryCurves)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(1, 1);
    GkSketchCurve* ab = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* bc = Curve(GK_SCT_LINE, {b, c});
    GkSketchCurve* ca = Curve(GK_SCT_LINE, {c, a});
    // This support curve sits on b without leading anywhere, and the next line touches none of the
    // loop's points. Neither may appear in the result, nor may the extra curve at b break the
    // loop.
    Curve(GK_SCT_POINT, {b}, GK_SKC_SUPPORT);
    Curve(GK_SCT_LINE, {Point(5, 5), Point(6, 6)});
    GkTA<GkSketchCurve*> loop(0, nullptr, 0);
    ab->GetCurveLoop(loop);
    ASSERT_EQ(3ul, loop.GetSize());
    EXPECT_EQ(1ul, Occurrences(loop, ab));
    EXPECT_EQ(1ul, Occurrences(loop, bc));
    EXPECT_EQ(1ul, Occurrences(loop, ca));
}

TEST_F(SketchTest, MarkedQueriesAndTheLastTwoCurves)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(2, 0);
    // Only the second point and the second curve are marked. Passing 1 to the queries selects
    // marked items, while 0 returns all of them in list order.
    b->SetFlag(1);
    GkSketchCurve* first = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* second = Curve(GK_SCT_LINE, {});
    second->SetFlag(1);
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    exec->GetSketchCurves(curves, 1);
    ASSERT_EQ(1ul, curves.GetSize());
    EXPECT_EQ(second, curves[0]);
    GkTA<GkVector3d> positions(0, nullptr, 0);
    exec->GetPoints(positions, 1);
    ASSERT_EQ(1ul, positions.GetSize());
    EXPECT_EQ(2.0, positions[0].x);

    // Exchanges the last two entries, so first and second change places. With a single curve, as
    // in the executive below, there is nothing to exchange and the call still returns 1000.
    EXPECT_EQ(1000, exec->PushBackLastSketchCurve());
    exec->GetSketchCurves(curves, 0);
    EXPECT_EQ(second, curves[0]);
    EXPECT_EQ(first, curves[1]);

    GkSketchExecutive* lone = new (context) GkSketchExecutive(&context);
    new (lone) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, lone);
    EXPECT_EQ(1000, lone->PushBackLastSketchCurve());
    ReportCapture capture;
    // An executive that holds a curve but no points gives null and reports 1005 once, so an empty
    // sketch is not passed over silently here.
    EXPECT_EQ(nullptr, lone->GetLastPoint());
    EXPECT_EQ(1, capture.Count(1005));
    delete lone;
}

// Five points exist before the reset. The line keeps its outer two; of the inner ones, the point
// at (1, 0) is on no other curve and leaves the sketch, while the point at (2, 0) is held by the
// second line. That leaves four.
TEST_F(SketchTest, ResettingALineKeepsItsEnds)
{
    GkSketchPoint* p[4] = {Point(0, 0), Point(1, 0), Point(2, 0), Point(3, 0)};
    GkSketchCurve* line = Curve(GK_SCT_LINE, {p[0], p[1], p[2], p[3]});
    Curve(GK_SCT_LINE, {p[2], Point(2, 5)});
    EXPECT_EQ(1000, exec->ResetPointIndices(line));
    ASSERT_EQ(2ul, line->NumberSketchPoints());
    EXPECT_EQ(p[0], line->GetSketchPoint(0));
    EXPECT_EQ(p[3], line->GetSketchPoint(1));
    EXPECT_FALSE(exec->ContainsPoint(p[1]));
    EXPECT_TRUE(exec->ContainsPoint(p[2])) << "still on the other line";
    EXPECT_EQ(4ul, Points());
}

// Only the change to mirror line removes dependents: the other classification leaves both curves
// in place. After the second call the copy has been deleted, so its pointer must not be used
// again.
TEST_F(SketchTest, MirrorLineClassDeletesDependents)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(0, 1)});
    GkSketchCurve* copy = Curve(GK_SCT_MIRROR, {});
    ASSERT_EQ(1000, copy->ReferenceCurve(line));
    GkTA<GkSketchCurve*> list(0, nullptr, 0);
    list.Add(line);
    EXPECT_EQ(1000, exec->SetCurvesClassification(list, GK_SKC_UNMIRRORED));
    EXPECT_EQ(2ul, Curves());
    EXPECT_EQ(1000, exec->SetCurvesClassification(list, GK_SKC_MIRROR_LINE));
    EXPECT_EQ(1ul, Curves());
    EXPECT_EQ(GK_SKC_MIRROR_LINE, line->GetClassification());
}

TEST_F(SketchTest, MovingPointersOfCopies)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchCurve* base = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, b});
    ASSERT_EQ(1000, piece->ReferenceCurve(base));

    // Copy the points and the piece, not the base curve.
    a->SetUserIndex1(0);
    b->SetUserIndex1(1);
    piece->SetUserIndex1(0);
    base->SetUserIndex1(99999999);
    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    points.Add(new (exec) GkSketchPoint(exec, *a));
    points.Add(new (exec) GkSketchPoint(exec, *b));
    GkSketchCurve* copy = Curve(GK_SCT_PIECE, {});
    // The lists are copied raw, not through AddSketchPoint or ReferenceCurve, so the copy still
    // points at the originals and they do not know of it. MovePointers has to redirect the entries
    // and complete the links.
    copy->m_points.Append(piece->m_points);
    copy->m_referenceCurves.Append(piece->m_referenceCurves);
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    curves.Add(copy);
    EXPECT_EQ(1000, points[0]->MovePointers(points, curves));
    EXPECT_EQ(1000, points[1]->MovePointers(points, curves));
    EXPECT_EQ(1000, copy->MovePointers(points, curves));
    EXPECT_EQ(points[0], copy->GetSketchPoint(0));
    EXPECT_EQ(points[1], copy->GetSketchPoint(1));
    // The original point is on both the base and the piece. Its copy keeps only the link to the
    // copied piece, since the base has no copy to move to.
    ASSERT_EQ(1ul, points[0]->m_curves.GetSize());
    EXPECT_EQ(copy, points[0]->m_curves[0]);
    // A reference to a curve that was not copied stays on the original, and that curve must then
    // list the copy among its dependents, exactly once.
    EXPECT_EQ(base, copy->GetReferenceCurve(0));
    EXPECT_EQ(1ul, Occurrences(base->m_dependentCurves, copy));
}
