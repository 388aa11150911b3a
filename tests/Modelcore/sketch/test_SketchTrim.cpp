// Trimming at crossings, by pick and automatically, destructively or by
// pieces, and conversion to NURBS sketch curves.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <vector>

namespace {

// Trims small sketches whose crossings lie at round coordinates, then checks the end points, the
// classification and the count of curves left. Some tests start from the evaluated cross that the
// fixture builds; others draw a curve point by point through exec, so that committing it sets off
// the trimming or blending. Accepted calls return 1000 even when nothing was cut, which only the
// untrimmed flag tells; refused ones return 1006.
const GkTA<long> kNoLongs(0, nullptr, 0);
const GkTA<double> kNoDoubles(0, nullptr, 0);

// Evaluates the curve at the minimum or, for a nonzero atMax, the maximum of its natural interval.
// The curve pointer is used unchecked, so callers assert GetCurve() first. A failed evaluation
// marks the test as failed but still returns the point.
GkVector3d End(const GkSketchCurve* c, int atMax)
{
    GkVector3d p;
    const GkExtent1d i = c->GetCurve()->GetNaturalInterval();
    EXPECT_EQ(1000, c->GetCurve()->EvaluatePoint(atMax ? i.GetMax() : i.GetMin(), p));
    return p;
}

} // namespace

// The three pointers stay null until Cross() or the test itself sets them; the tests that draw
// their own curve set v1 and v2 and leave line null.
class TrimTest : public SketchTest {
public:
    // A line along x from 0 to 4, crossed by vertical lines at x = 1 and 3.
    void Cross()
    {
        line = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
        v1 = Curve(GK_SCT_LINE, {Point(1, -1), Point(1, 1)});
        v2 = Curve(GK_SCT_LINE, {Point(3, -1), Point(3, 1)});
        // Evaluates the curves now, since tests read line->GetCurve() straight after this call.
        for (GkSketchCurve* c : {line, v1, v2})
            EXPECT_EQ(1000, c->UpdateCurve(context));
    }
    // Keeps the order in which exec lists its curves. Tests index into the result by that order,
    // so sorting it here would break them.
    std::vector<GkSketchCurve*> OfType(GkSketchCurveType type)
    {
        GkTA<GkSketchCurve*> all(0, nullptr, 0);
        exec->GetSketchCurves(all, 0);
        std::vector<GkSketchCurve*> found;
        for (unsigned long i = 0; i < all.GetSize(); ++i)
            if (all[i]->GetCurveType() == type)
                found.push_back(all[i]);
        return found;
    }
    GkSketchCurve* line = nullptr;
    GkSketchCurve* v1 = nullptr;
    GkSketchCurve* v2 = nullptr;
};

TEST_F(TrimTest, PickBetweenTwoCrossingsRemovesTheMiddle)
{
    Cross();
    // Starts at a value that is neither 0 nor 1, so the check below proves the call wrote it.
    int untrimmed = 7;
    // The pick at x = 2 lies between the crossings at 1 and 3, so that stretch goes and 0 to 1 and
    // 3 to 4 remain.
    ASSERT_EQ(1000, exec->TrimCurve(line, GkVector3d(2, 0, 0), 0, untrimmed));
    EXPECT_EQ(0, untrimmed);
    ASSERT_TRUE(line->GetCurve());
    ExpectNear(GkVector3d(0, 0, 0), line->GetSketchPoint(0)->GetPoint(), 1e-9);
    ExpectNear(GkVector3d(1, 0, 0), line->GetSketchPoint(1)->GetPoint(), 1e-9);
    std::vector<GkSketchCurve*> lines = OfType(GK_SCT_LINE);
    ASSERT_EQ(4u, lines.size());
    // The cross made three lines, so index 3 is the one the trim added for 3 to 4, while the
    // picked line itself shrank to 0 to 1.
    GkSketchCurve* rest = lines[3];
    ASSERT_TRUE(rest->GetCurve());
    ExpectNear(GkVector3d(3, 0, 0), End(rest, 0), 1e-9);
    ExpectNear(GkVector3d(4, 0, 0), End(rest, 1), 1e-9);
    EXPECT_EQ(GK_SKC_NORMAL, rest->GetClassification());
}

TEST_F(TrimTest, PickBeforeTheFirstCrossingOrAwayFromTheCurve)
{
    Cross();
    int untrimmed = 7;
    // Half a unit off the line, the pick selects nothing.
    ASSERT_EQ(1000, exec->TrimCurve(line, GkVector3d(2, 0.5, 0), 0, untrimmed));
    EXPECT_EQ(1, untrimmed);
    EXPECT_EQ(2ul, line->NumberSketchPoints());
    // The line still runs from 0 to 4 after the missed pick. A pick at 0.5 has a crossing on one
    // side only, so the part from the start to x = 1 goes and the crossing at 3 plays no part.
    ASSERT_EQ(1000, exec->TrimCurve(line, GkVector3d(0.5, 0, 0), 0, untrimmed));
    EXPECT_EQ(0, untrimmed);
    ExpectNear(GkVector3d(1, 0, 0), line->GetSketchPoint(0)->GetPoint(), 1e-9);
    ExpectNear(GkVector3d(4, 0, 0), line->GetSketchPoint(1)->GetPoint(), 1e-9);

    // Here the pick is on the curve, but nothing crosses it to bound a part.
    GkSketchCurve* lone = Curve(GK_SCT_LINE, {Point(10, 10), Point(11, 10)});
    ASSERT_EQ(1000, exec->TrimCurve(lone, GkVector3d(10.5, 10, 0), 0, untrimmed));
    EXPECT_EQ(1, untrimmed);
    ReportCapture capture;
    EXPECT_EQ(1006, exec->TrimCurve(nullptr, GkVector3d(0, 0, 0), 0, untrimmed));
}

TEST_F(TrimTest, KeepingTheCurveDescribesWhatRemainsByPieces)
{
    Cross();
    int untrimmed = 7;
    // With 1 as third argument the line keeps both its points and turns into support; the remains
    // become separate pieces.
    ASSERT_EQ(1000, exec->TrimCurve(line, GkVector3d(2, 0, 0), 1, untrimmed));
    EXPECT_EQ(0, untrimmed);
    EXPECT_EQ(GK_SKC_SUPPORT, line->GetClassification());
    EXPECT_EQ(2ul, line->NumberSketchPoints());
    std::vector<GkSketchCurve*> pieces = OfType(GK_SCT_PIECE);
    ASSERT_EQ(2u, pieces.size());
    ASSERT_TRUE(pieces[0]->GetCurve() && pieces[1]->GetCurve());
    // Both pieces are 1 long, so the length can't tell them apart; the start point at x = 3 does.
    EXPECT_NEAR(1.0, pieces[0]->GetCurve()->ApproximateLength(pieces[0]->GetInterval(), 5), 1e-9)
        << "the last part first";
    ExpectNear(GkVector3d(3, 0, 0), pieces[0]->GetSketchPoint(0)->GetPoint(), 1e-9);
    ExpectNear(GkVector3d(1, 0, 0), pieces[1]->GetSketchPoint(1)->GetPoint(), 1e-9);
    EXPECT_EQ(2ul, pieces[0]->GetSketchPoint(0)->GetPointType());
    std::vector<GkSketchCurve*> markers = OfType(GK_SCT_INTERSECTION);
    ASSERT_EQ(2u, markers.size());
    EXPECT_EQ(GK_SKC_SUPPORT, markers[0]->GetClassification());
    // A marker refers to the trimmed curve first and the crossing curve second. Markers run from x
    // = 1 up, opposite to the pieces, so markers[0] belongs with pieces[1].
    EXPECT_EQ(line, markers[0]->GetReferenceCurve(0));
    EXPECT_EQ(v1, markers[0]->GetReferenceCurve(1));
    EXPECT_EQ(pieces[1]->GetSketchPoint(1), markers[0]->GetSketchPoint(0)) << "snapped onto the piece's end";
}

TEST_F(TrimTest, CuttingDownToAnInterval)
{
    Cross();
    // A copy, so it still holds the full interval after the trims below change the line.
    const GkExtent1d whole = line->GetCurve()->GetNaturalInterval();
    ASSERT_EQ(1000, line->Trim(GkExtent1d(whole.GetMin() - 1.0, whole.GetMax() + 1.0), 0, 0));
    EXPECT_EQ(2ul, line->NumberSketchPoints());
    // The keep argument is 1 again, but the whole interval cuts nothing off, so the line doesn't
    // become support.
    ASSERT_EQ(1000, line->Trim(whole, 1, 0));
    EXPECT_EQ(GK_SKC_NORMAL, line->GetClassification());
    GkSketchCurve* bare = Curve(GK_SCT_FIXED, {});
    ReportCapture capture;
    EXPECT_EQ(1006, bare->Trim(whole, 0, 0));

    exec->SetAutoFillet(1, 1, 0.25);
    // Taken from the interval instead of written as 2, so the test assumes nothing about how the
    // line is parametrised.
    const double mid = whole.GetMin() + 0.5 * whole.GetLength();
    // With 1 as last argument the fillet settings reach the points: the new end at x = 2 reads the
    // radius 0.25.
    ASSERT_EQ(1000, line->Trim(GkExtent1d(whole.GetMin(), mid), 0, 1));
    ExpectNear(GkVector3d(2, 0, 0), line->GetSketchPoint(1)->GetPoint(), 1e-9);
    EXPECT_EQ(0.25, line->GetSketchPoint(1)->GetCornerRadius());
    EXPECT_EQ(1ul, line->GetSketchPoint(0)->GetCornerType());
}

TEST_F(TrimTest, CommittedCurveIsCutBackToItsCrossings)
{
    v1 = Curve(GK_SCT_LINE, {Point(1, -1), Point(1, 1)});
    v2 = Curve(GK_SCT_LINE, {Point(3, -1), Point(3, 1)});
    exec->SetAutoTrim(1);
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    // Fetched while the curve is still under construction, because the checks after the last
    // commit need it.
    GkSketchCurve* drawn = exec->GetConstructionCurve();
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(GkVector3d(0, 0, 0), GK_SPT_FREE));
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(GkVector3d(4, 0, 0), GK_SPT_FREE));
    // The second point completes the line and with it the automatic trim: 0 to 4 becomes 1 to 3.
    ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    ASSERT_TRUE(drawn->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), drawn->GetSketchPoint(0)->GetPoint(), 1e-9);
    ExpectNear(GkVector3d(3, 0, 0), drawn->GetSketchPoint(1)->GetPoint(), 1e-9);
    // Each crossed line keeps its side from its start (the sides are equal).
    ExpectNear(GkVector3d(1, -1, 0), v1->GetSketchPoint(0)->GetPoint(), 1e-9);
    // Compares addresses: both curves must hold the same point object, not two points at (1, 0).
    EXPECT_EQ(drawn->GetSketchPoint(0), v1->GetSketchPoint(1)) << "the cut ends share their point";
    EXPECT_EQ(nullptr, exec->GetConstructionPoint());
    EXPECT_EQ(nullptr, exec->m_lastPoint);
}

TEST_F(TrimTest, AutoBlendTurnsACurveBetweenTwoCrossingsIntoAConnector)
{
    v1 = Curve(GK_SCT_LINE, {Point(1, -1), Point(1, 1)});
    v2 = Curve(GK_SCT_LINE, {Point(3, -1), Point(3, 1)});
    exec->SetAutoBlend(1);
    ASSERT_EQ(1000, exec->CreateOrAddCurve(GK_SCT_CONTROL_POINTS, GK_SKC_NORMAL, kNoLongs, kNoDoubles));
    GkSketchCurve* drawn = exec->GetConstructionCurve();
    GkTA<long> degree(0, nullptr, 0);
    // Degree 2 is set before any point is placed; the three points below are just enough for it.
    degree.Add(2);
    drawn->m_longData = degree;
    // The curve is y = 0.4 t (1 - t) with x = 4t, so it passes x = 1 and x = 3 at y = 0.075, well
    // within the verticals' reach of -1 to 1.
    for (GkVector3d p : {GkVector3d(0, 0, 0), GkVector3d(2, 0.2, 0), GkVector3d(4, 0, 0)}) {
        ASSERT_EQ(1000, exec->AddOrUpdateConstPoint(p, GK_SPT_FREE));
        ASSERT_EQ(1000, exec->CommitConstructPoint(nullptr));
    }
    // Three control points don't end the curve by themselves, as two points end a line, so it is
    // committed explicitly.
    ASSERT_EQ(1000, exec->CommitConstructCurve(1, 1));
    EXPECT_EQ(GK_SCT_BLEND, drawn->GetCurveType());
    ASSERT_EQ(4ul, drawn->NumberSketchPoints()) << "its two ends and the connector handles";
    EXPECT_EQ(1L, drawn->GetLastLongValue());
    ASSERT_EQ(2ul, drawn->NumberDoubles());
    EXPECT_EQ(1.0, drawn->GetDoubleData(1));
    EXPECT_TRUE(drawn->GetCurve());
}

TEST_F(TrimTest, TangentTouchIsNoCrossing)
{
    // Centre (2, 1) and rim (2, 0) give radius 1, so the circle touches y = 0 at (2, 0) without
    // passing through it.
    GkSketchCurve* circle = Curve(GK_SCT_CIRCLE, {Point(2, 1), Point(2, 0)});
    ASSERT_EQ(1000, circle->UpdateCurve(context));
    GkSketchCurve* touching = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
    ASSERT_EQ(1000, touching->UpdateCurve(context));
    // Switched on so that the untrimmed result can't come from the mode being off.
    exec->SetAutoTrim(1);
    int untrimmed = 7;
    ASSERT_EQ(1000, exec->AutoTrimCurve(touching, 0, untrimmed));
    EXPECT_EQ(1, untrimmed);
    EXPECT_EQ(2ul, touching->NumberSketchPoints());
}

TEST_F(TrimTest, NurbsSketchCurveFromALineAndACircle)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(3, 0);
    GkSketchCurve* c = Curve(GK_SCT_LINE, {a, b});
    ASSERT_EQ(1000, c->ConvertToNurbs(nullptr));
    EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, c->GetCurveType());
    ASSERT_EQ(5ul, c->m_longData.GetSize());
    const long expected[5] = {3, 0, 2, 4, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], c->m_longData[(unsigned long)i]) << i;
    ASSERT_EQ(4ul, c->NumberSketchPoints());
    // The line's own end points are reused as first and last control points; only the two between
    // are new.
    EXPECT_EQ(a, c->GetSketchPoint(0));
    EXPECT_EQ(b, c->GetSketchPoint(3));
    // Raising a line from 0 to 3 to degree 3 spaces its control points evenly, at 0, 1, 2 and 3.
    ExpectNear(GkVector3d(1, 0, 0), c->GetSketchPoint(1)->GetPoint(), 1e-9);
    ASSERT_TRUE(c->GetCurve());
    ExpectNear(GkVector3d(3, 0, 0), End(c, 1), 1e-9);

    GkSketchPoint* centre = Point(5, 5);
    GkSketchPoint* rim = Point(6, 5);
    GkSketchCurve* circle = Curve(GK_SCT_CIRCLE, {centre, rim});
    // Counted once centre and rim exist. Were there 7 control points, 5 would be new and the total
    // would rise by 4.
    unsigned long const before = Points();
    ASSERT_EQ(1000, circle->ConvertToNurbs(nullptr));
    // The centre goes and the closed curve's new control points come, the
    // rim standing at both ends (asked by count: the centre's address may be
    // taken again by a point the conversion makes).
    EXPECT_EQ(before - 1 + (circle->NumberSketchPoints() - 2), Points());
    const unsigned long n = circle->NumberSketchPoints();
    ASSERT_GT(n, 3ul);
    EXPECT_EQ(rim, circle->GetSketchPoint(0));
    EXPECT_EQ(rim, circle->GetSketchPoint(n - 1));
    ASSERT_TRUE(circle->GetCurve());
    ExpectNear(End(circle, 0), End(circle, 1), 1e-9);

    ReportCapture capture;
    GkSketchCurve* empty = Curve(GK_SCT_LINE, {});
    EXPECT_EQ(1006, empty->ConvertToNurbs(nullptr));
}
