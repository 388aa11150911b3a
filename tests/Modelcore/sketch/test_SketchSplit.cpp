// Splitting at a picked place, inserting points, joining and merging.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <vector>

namespace {

// Cuts curves at a position, inserts points into them, and joins curves or merges points, then
// checks which objects survive and what they share. The editing calls return 1000 even when the
// geometry does not allow the edit; a separate output tells, with 1 for not done and 0 for done.
// Another argument of splitting and joining decides whether the source curves stay as support
// curves or are replaced. Results are found by type in list order, where the original comes before
// the curves made from it.
std::vector<GkSketchCurve*> OfType(GkSketchExecutive* exec, GkSketchCurveType type)
{
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    std::vector<GkSketchCurve*> found;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->GetCurveType() == type)
            found.push_back(all[i]);
    return found;
}

// Gives 1e20 when the point is more than the search finds within 1e-3, so a miss fails the bound
// in the caller.
double Distance(const GkCurve* c, const GkVector3d& p)
{
    int found = 0;
    double t = 0.0, d = 1e20;
    EXPECT_EQ(1000, c->DropPoint(c->GetNaturalInterval(), p, nullptr, 1e-3, nullptr, found, t, d));
    return found ? d : 1e20;
}

} // namespace

TEST_F(SketchTest, SplittingALineAndAnArc)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
    // Starts at neither 0 nor 1, so the checks show that the call itself wrote the output.
    int unsplit = 7;
    ASSERT_EQ(1000, exec->SplitCurve(line, GkVector3d(1, 1, 0), 0, unsplit));
    EXPECT_EQ(1, unsplit) << "off the curve";
    ASSERT_EQ(1000, exec->SplitCurve(line, GkVector3d(1, 0, 0), 0, unsplit));
    EXPECT_EQ(0, unsplit);
    std::vector<GkSketchCurve*> lines = OfType(exec, GK_SCT_LINE);
    ASSERT_EQ(2u, lines.size());
    // The original keeps its start and is shortened to the split point; the new line takes over
    // the rest up to (4, 0).
    ExpectNear(GkVector3d(1, 0, 0), lines[0]->GetSketchPoint(1)->GetPoint(), 1e-9);
    EXPECT_EQ(lines[0]->GetSketchPoint(1), lines[1]->GetSketchPoint(0)) << "the halves share the split point";
    ExpectNear(GkVector3d(4, 0, 0), lines[1]->GetSketchPoint(1)->GetPoint(), 1e-9);

    // The middle point is the centre, so this is a quarter of the unit circle around (10, 0), and
    // (10 + h, h) is its point at 45 degrees.
    GkSketchCurve* arc = Curve(GK_SCT_ARC, {Point(11, 0), Point(10, 0), Point(10, 1)});
    ASSERT_EQ(1000, arc->UpdateCurve(context));
    // Read before the split, because the arc is replaced by two control point curves that must
    // carry this degree in their first long.
    const unsigned long degree = arc->GetCurve()->GetDegree();
    const double h = std::sqrt(0.5);
    ASSERT_EQ(1000, exec->SplitCurve(arc, GkVector3d(10 + h, h, 0), 0, unsplit));
    std::vector<GkSketchCurve*> controls = OfType(exec, GK_SCT_CONTROL_POINTS);
    ASSERT_EQ(2u, controls.size());
    for (GkSketchCurve* c : controls) {
        EXPECT_EQ((long)degree, c->m_longData[0]);
        ASSERT_TRUE(c->GetCurve());
        // The split point ends one half and starts the other, so it must lie on both.
        EXPECT_LT(Distance(c->GetCurve(), GkVector3d(10 + h, h, 0)), 1e-7);
    }
}

TEST_F(SketchTest, KeepingTheCurveSplitsItIntoPieces)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* loop = Curve(GK_SCT_CONTROL_POINTS, {a, Point(2, 0), Point(2, 2), Point(0, 2), a});
    // Degree 1 makes the curve follow its control polygon, so (2, 1) is exactly on the second side
    // and (1, 0) on the first.
    loop->AddLongValue(1);
    ASSERT_EQ(1000, loop->UpdateCurve(context));
    int unsplit = 7;
    ASSERT_EQ(1000, exec->SplitCurve(loop, GkVector3d(2, 1, 0), 1, unsplit));
    EXPECT_EQ(0, unsplit);
    EXPECT_EQ(GK_SKC_SUPPORT, loop->GetClassification());
    std::vector<GkSketchCurve*> pieces = OfType(exec, GK_SCT_PIECE);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ(a, pieces[0]->GetSketchPoint(0));
    EXPECT_EQ(a, pieces[1]->GetSketchPoint(1)) << "both pieces end at the start of the closed curve";
    // The first piece runs from a to the split point and the second from there back to a, both
    // through the same point object.
    EXPECT_EQ(pieces[0]->GetSketchPoint(1), pieces[1]->GetSketchPoint(0));
    EXPECT_EQ(2ul, pieces[0]->GetSketchPoint(1)->GetPointType());

    // A piece splits into two pieces of the same base.
    ASSERT_EQ(1000, exec->SplitCurve(pieces[0], GkVector3d(1, 0, 0), 1, unsplit));
    std::vector<GkSketchCurve*> more = OfType(exec, GK_SCT_PIECE);
    ASSERT_EQ(3u, more.size());
    // The new piece refers to the loop itself, not to the piece it was cut from, so pieces do not
    // stack up into chains.
    EXPECT_EQ(loop, more[2]->GetReferenceCurve(0));
}

TEST_F(SketchTest, InsertingPointsByCurveType)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)}, GK_SKC_UNMIRRORED);
    ASSERT_EQ(1000, line->UpdateCurve(context));
    int notInserted = 7;
    ASSERT_EQ(1000, exec->InsertSketchPoint(line, GkVector3d(0, 0, 0), notInserted));
    EXPECT_EQ(1, notInserted) << "at an end";
    // A line has no inner points, so inserting one cuts it in two, with the cut at the shared
    // point.
    ASSERT_EQ(1000, exec->InsertSketchPoint(line, GkVector3d(3, 0, 0), notInserted));
    EXPECT_EQ(0, notInserted);
    std::vector<GkSketchCurve*> lines = OfType(exec, GK_SCT_LINE);
    ASSERT_EQ(2u, lines.size());
    // The second half does not take over the classification of the line it came from.
    EXPECT_EQ(GK_SKC_NORMAL, lines[1]->GetClassification());
    EXPECT_EQ(lines[0]->GetSketchPoint(1), lines[1]->GetSketchPoint(0));

    // Knot insertion keeps the shape and raises a quadratic to a cubic.
    GkSketchCurve* nurbs = Curve(GK_SCT_CONTROL_POINTS, {Point(10, 0), Point(11, 2), Point(12, -1), Point(13, 0)});
    nurbs->AddLongValue(2);
    ASSERT_EQ(1000, nurbs->UpdateCurve(context));
    ASSERT_EQ(1000, nurbs->ConvertToNurbs(nullptr));
    ASSERT_TRUE(nurbs->GetCurve());
    // Positions are taken as fractions of the interval, so the test does not depend on where the
    // parameter range starts or how long it is.
    const GkExtent1d natural = nurbs->GetCurve()->GetNaturalInterval();
    GkVector3d on, probe;
    ASSERT_EQ(1000, nurbs->GetCurve()->EvaluatePoint(natural.GetMin() + 0.3 * natural.GetLength(), on));
    // Taken before the insertion and well away from the inserted point at 0.3; finding it on the
    // new curve shows that the shape held elsewhere too.
    ASSERT_EQ(1000, nurbs->GetCurve()->EvaluatePoint(natural.GetMin() + 0.7 * natural.GetLength(), probe));
    ASSERT_EQ(1000, exec->InsertSketchPoint(nurbs, on, notInserted));
    EXPECT_EQ(0, notInserted);
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, nurbs->GetCurveType());
    EXPECT_EQ(3L, nurbs->m_longData[0]);
    ASSERT_EQ(1000, nurbs->UpdateCurve(context));
    ASSERT_TRUE(nurbs->GetCurve());
    EXPECT_LT(Distance(nurbs->GetCurve(), probe), 1e-7);

    // An arc becomes a NURBS sketch curve even when the position is off it.
    GkSketchCurve* arc = Curve(GK_SCT_ARC, {Point(21, 0), Point(20, 0), Point(20, 1)});
    ASSERT_EQ(1000, exec->InsertSketchPoint(arc, GkVector3d(50, 50, 0), notInserted));
    // The output speaks only of the point: a caller cannot read 1 as an unchanged curve, since the
    // type has changed.
    EXPECT_EQ(1, notInserted);
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, arc->GetCurveType());
}

TEST_F(SketchTest, JoiningAndMerging)
{
    // The first two lines meet in this one point object, while the third lies apart and cannot be
    // joined.
    GkSketchPoint* m = Point(1, 0);
    GkSketchCurve* first = Curve(GK_SCT_LINE, {Point(0, 0), m});
    GkSketchCurve* second = Curve(GK_SCT_LINE, {m, Point(1, 1)});
    GkSketchCurve* apart = Curve(GK_SCT_LINE, {Point(5, 5), Point(6, 5)});
    for (GkSketchCurve* c : {first, second, apart})
        ASSERT_EQ(1000, c->UpdateCurve(context));
    GkSketchCurve* joined = nullptr;
    int notJoined = 7;
    ASSERT_EQ(1000, exec->JoinCurves(first, apart, 1, joined, notJoined));
    EXPECT_EQ(1, notJoined);
    // With 1 as the third argument the sources stay, and the result is a composite that refers to
    // them.
    ASSERT_EQ(1000, exec->JoinCurves(first, second, 1, joined, notJoined));
    EXPECT_EQ(0, notJoined);
    ASSERT_TRUE(joined);
    EXPECT_EQ(GK_SCT_COMPOSITE, joined->GetCurveType());
    EXPECT_EQ(GK_SKC_SUPPORT, first->GetClassification());
    EXPECT_TRUE(joined->GetCurve());

    GkSketchCurve* third = Curve(GK_SCT_LINE, {Point(1, 1), Point(0, 1)});
    ASSERT_EQ(1000, third->UpdateCurve(context));
    GkSketchCurve* again = nullptr;
    ASSERT_EQ(1000, exec->JoinCurves(joined, third, 1, again, notJoined));
    // Joining onto a composite extends it in place, so the same object comes back with a third
    // reference.
    EXPECT_EQ(joined, again);
    EXPECT_EQ(3ul, joined->NumberReferenceCurves());

    // Destructively the second curve goes and the first takes the joined shape.
    GkSketchPoint* n = Point(11, 0);
    GkSketchCurve* left = Curve(GK_SCT_LINE, {Point(10, 0), n});
    GkSketchCurve* right = Curve(GK_SCT_LINE, {n, Point(12, 0)});
    ASSERT_EQ(1000, left->UpdateCurve(context));
    ASSERT_EQ(1000, right->UpdateCurve(context));
    ASSERT_EQ(1000, exec->JoinCurves(left, right, 0, joined, notJoined));
    EXPECT_EQ(left, joined);
    // The curve is gone from the sketch, so its pointer serves only for this lookup and must not
    // be followed.
    EXPECT_FALSE(exec->ContainsCurve(right));
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, left->GetCurveType());
    ASSERT_TRUE(left->GetCurve());
    // This end belonged to the removed line; reaching it shows that the first line took over the
    // whole length from 10 to 12.
    EXPECT_LT(Distance(left->GetCurve(), GkVector3d(12, 0, 0)), 1e-9);

    GkSketchPoint* p = Point(0, 0);
    GkSketchPoint* q = Point(9, 9);
    GkSketchCurve* onQ = Curve(GK_SCT_LINE, {q, Point(9, 10)});
    GkTA<GkSketchPoint*> pair(0, nullptr, 0);
    pair.Add(p);
    ReportCapture capture;
    // Merging needs at least two points; a single one is refused.
    EXPECT_EQ(1001, exec->MergeVertices(pair));
    pair.Add(q);
    // The first point in the list stays and replaces the others, however far apart they are, so
    // the line that began at (9, 9) now begins at p.
    EXPECT_EQ(1000, exec->MergeVertices(pair));
    EXPECT_FALSE(exec->ContainsPoint(q));
    EXPECT_EQ(p, onQ->GetSketchPoint(0));
}
