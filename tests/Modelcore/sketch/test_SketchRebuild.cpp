// Rebuilding kernel curves from sketch points: the dispatch, the tag
// attribute, spline curves, lines, circles and arcs.

#include "support/SketchFixtures.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "support/GkTestSupport.h"

#include <cmath>

namespace {

// Maps a fraction linearly onto the curve's natural interval, so 0.0 is its start and 1.0 its end:
// on an interval from 2 to 5, a fraction of 0.5 evaluates at 3.5. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
GkVector3d At(const GkCurve* c, double fraction)
{
    GkVector3d p;
    const GkExtent1d i = c->GetNaturalInterval();
    EXPECT_EQ(1000, c->EvaluatePoint(i.GetMin() + fraction * (i.GetMax() - i.GetMin()), p));
    return p;
}

// Evaluates up to the first derivative, which lands in the second slot, so the array needs room
// for two vectors. The result keeps its length; a caller that only wants the direction must
// unitize it, as the tangent arc test does.
GkVector3d StartTangent(const GkCurve* c)
{
    GkVector3d v[2];
    EXPECT_EQ(1000, c->Evaluate(c->GetNaturalInterval().GetMin(), 1, 1, v));
    return v[1];
}

// Distance from a point to the curve (1e20 when the drop finds nothing).
double Distance(const GkCurve* c, const GkVector3d& p)
{
    int found = 0;
    double t = 0.0, d = 1e20;
    EXPECT_EQ(1000, c->DropPoint(c->GetNaturalInterval(), p, nullptr, 1e-3, nullptr, found, t, d));
    // The huge value fails every upper limit the tests set, so a drop that finds nothing shows up
    // as a failed distance check and not as a hit at distance 0.
    return found ? d : 1e20;
}

// Reads the curve identifier from the first long element of attribute 106. A curve without the
// attribute records a failure and gives -1, so the test goes on without reading through a null
// pointer.
long TagOf(const GkCurve* c)
{
    GkAttribute* a = c->FindAttribute(106);
    EXPECT_TRUE(a);
    return a ? a->GetLongElementsAddress()[0] : -1;
}

// Counts every attribute on the curve, whatever its kind. Paired with TagOf, a count of 1 shows
// that repeated rebuilds have not piled up tags.
unsigned long AttributeCount(const GkCurve* c)
{
    GkTA<GkAttribute*> all(0, nullptr, 0);
    c->GetAttributes(all);
    return all.GetSize();
}

GkBSplineCurve* Segment(const GkContext& context, GkVector3d a, GkVector3d b)
{
    GkBSplineCurve* line = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(context, 3, a, b, line, 1));
    return line;
}

const double kPi = 3.141592653589793;

} // namespace

TEST_F(SketchTest, TypesWithoutARuleLoseTheirCurve)
{
    for (int type : {6, 21, 23, 31}) {
        GkSketchCurve* c = Curve((GkSketchCurveType)type, {Point(0, 0), Point(1, 0)}, GK_SKC_UNMIRRORED);
        // The curve is put there first so that the null found afterwards proves the update removed
        // it; a sketch curve that started out empty would pass without any work done.
        c->SetCurve(Segment(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
        EXPECT_EQ(1000, c->UpdateCurve(context)) << type;
        EXPECT_EQ(nullptr, c->GetCurve()) << type;
    }
}

TEST_F(SketchTest, FixedCurveKeepsItsCurveAndGetsOneTag)
{
    GkSketchCurve* c = Curve(GK_SCT_FIXED, {});
    EXPECT_EQ(1000, c->UpdateCurve(context));
    // With nothing set, a fixed curve has no geometry to make: the update still returns 1000 and
    // leaves the pointer null.
    EXPECT_EQ(nullptr, c->GetCurve());
    GkBSplineCurve* line = Segment(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    c->SetCurve(line);
    EXPECT_EQ(1000, c->UpdateCurve(context));
    // The second update is deliberate. If each update simply added a tag, the count below would be
    // 2; the same pointer must also survive both calls.
    EXPECT_EQ(1000, c->UpdateCurve(context));
    EXPECT_EQ(line, c->GetCurve());
    EXPECT_EQ(1ul, AttributeCount(line));
    EXPECT_EQ((long)c->GetID(), TagOf(line));
}

TEST_F(SketchTest, RebuiltCurveCarriesTheCurrentIdentifier)
{
    GkSketchCurve* c = Curve(GK_SCT_LINE, {Point(0, 0), Point(2, 0)});
    EXPECT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    EXPECT_EQ((long)c->GetID(), TagOf(c->GetCurve()));
    // Changing the identifier does not by itself check anything on the geometry; the next update
    // must bring the tag into line. The curve is fetched anew after that update because a rebuild
    // may replace the object.
    c->SetID(4242);
    EXPECT_EQ(1000, c->UpdateCurve(context));
    EXPECT_EQ(4242, TagOf(c->GetCurve()));
    EXPECT_EQ(1ul, AttributeCount(c->GetCurve()));
    ExpectNear(GkVector3d(2, 0, 0), At(c->GetCurve(), 1.0));
}

// Each row gives a type too few points, or points that coincide, for its curve. The outcome must
// be quiet: 1000 is returned, an earlier curve is dropped and nothing is reported. The type 8 row
// sets its points 1e-13 apart, so nearly equal positions must be treated like equal ones.
TEST_F(SketchTest, DegenerateInputEndsQuietlyWithoutCurve)
{
    struct Row {
        int type;
        std::vector<GkVector3d> points;
    };
    const Row rows[] = {
        {1, {{1, 1, 0}, {1, 1, 0}}},
        {1, {{1, 1, 0}}},
        {0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {2, {{1, 0, 0}, {1, 0, 0}}},
        {7, {{1, 0, 0}, {1, 0, 0}}},
        {8, {{1, 0, 0}, {1, 0, 1e-13}}},
        {9, {{0, 0, 0}, {1, 0, 0}}},
        {11, {{0, 0, 0}, {1, 0, 0}}},
        {12, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {22, {{2, 0, 0}, {2, 0, 0}}},
    };
    for (const Row& row : rows) {
        GkSketchCurve* c = new (exec) GkSketchCurve((GkSketchCurveType)row.type, GK_SKC_NORMAL, exec);
        for (const GkVector3d& p : row.points)
            c->AddSketchPoint(Point(p.x, p.y, p.z));
        // Every row gets the same 3, 0 and 2.0, the kind of values the approximated curve test
        // supplies, so the rows differ only in type and points.
        c->AddLongValue(3);
        c->AddLongValue(0);
        c->AddDoubleValue(2.0);
        // An old curve far from the row's points makes the null check meaningful: it can only pass
        // if the update took this curve away.
        c->SetCurve(Segment(context, GkVector3d(5, 5, 5), GkVector3d(6, 5, 5)));
        // A new capture for each row keeps one row's reports from being counted against the next.
        ReportCapture capture;
        EXPECT_EQ(1000, c->UpdateCurve(context)) << row.type;
        EXPECT_EQ(nullptr, c->GetCurve()) << row.type;
        EXPECT_TRUE(capture.codes.empty()) << row.type;
    }
}

// Of the three points two share the position (1, 0), which leaves two distinct positions. Degree 3
// is requested, but two control points carry at most degree 1, so the result is a straight piece
// with a polygon of two.
TEST_F(SketchTest, ControlPointCurveDropsRepeatedPositions)
{
    GkSketchCurve* c = Curve(GK_SCT_CONTROL_POINTS, {Point(0, 0), Point(1, 0), Point(1, 0)});
    c->AddLongValue(3);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    GkBSplineCurve* b = static_cast<GkBSplineCurve*>(c->GetCurve());
    // The static_cast above checks nothing at run time, so the kind is tested here before any
    // B-spline method is called.
    ASSERT_TRUE(b && b->IsKindOf(14033));
    EXPECT_EQ(1ul, b->GetDegree());
    GkTA<GkVector3d> polygon(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    ASSERT_EQ(1000, b->GetControlPolygon(polygon, weights));
    EXPECT_EQ(2ul, polygon.GetSize());
    ExpectNear(GkVector3d(1, 0, 0), At(b, 1.0));
    // The sketch curve's own interval must match the new geometry exactly, with no tolerance,
    // because the update is expected to take the values over from it.
    const GkExtent1d natural = b->GetNaturalInterval();
    EXPECT_EQ(natural.GetMin(), c->GetInterval().GetMin());
    EXPECT_EQ(natural.GetMax(), c->GetInterval().GetMax());
}

// Closing depends on the same point object standing first and last, not on equal positions. The
// first curve lists a twice; the second has two separate points at (0, 0) and stays open. Anyone
// changing the closing test must keep these two cases apart.
TEST_F(SketchTest, ControlPointCurveClosesOnItsFirstPoint)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* closed = Curve(GK_SCT_CONTROL_POINTS, {a, Point(2, 0), Point(2, 2), Point(0, 2), a});
    GkSketchCurve* open = Curve(GK_SCT_CONTROL_POINTS, {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0)});
    closed->AddLongValue(3);
    open->AddLongValue(3);
    ASSERT_EQ(1000, closed->UpdateCurve(context));
    ASSERT_EQ(1000, open->UpdateCurve(context));
    ASSERT_TRUE(closed->GetCurve() && open->GetCurve());
    // The open curve is clamped: it starts on its first control point. The
    // closed one runs smoothly through its seam, away from the corner.
    ExpectNear(GkVector3d(0, 0, 0), At(open->GetCurve(), 0.0));
    const GkVector3d seam = At(closed->GetCurve(), 0.0);
    EXPECT_GT(seam.Length(), 0.1);
    ExpectNear(seam, At(closed->GetCurve(), 1.0), 1e-9);
    // Equal end positions alone would also allow a corner at the seam. Comparing the first
    // derivative at both ends, direction and length together, shows that the curve passes through
    // it smoothly.
    const GkVector3d t0 = StartTangent(closed->GetCurve());
    GkVector3d v[2];
    ASSERT_EQ(1000, closed->GetCurve()->Evaluate(closed->GetCurve()->GetNaturalInterval().GetMax(), 1, 0, v));
    ExpectNear(t0, v[1], 1e-6);
}

// The y value of the start point's data selects the attachment: 1.0 follows the line's direction,
// 2.0 its normal. The second point is projected onto that direction through s0. The line runs
// along (1, 0, 0), so (1, 0.5) goes to (1, 0) in the first case and to (0, 0.5) in the second.
TEST_F(SketchTest, TangentAttachedStartAlignsTheSecondPoint)
{
    GkSketchPoint* q = Point(-2, 0);
    GkSketchPoint* s0 = Point(0, 0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {q, s0});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchPoint* s1 = Point(1, 0.5);
    GkSketchCurve* c = Curve(GK_SCT_CONTROL_POINTS, {s0, s1, Point(2, 2)});
    c->AddLongValue(2);
    s0->SetPointData(GkVector3d(0, 1.0, 0));
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ExpectNear(GkVector3d(1, 0, 0), s1->GetPoint(), 1e-9);
    // Normal-attached: along the line's direction turned about the up axis.
    s0->SetPointData(GkVector3d(0, 2.0, 0));
    // The first update left this point at (1, 0). Projected onto the normal from there it would
    // fall on the start point itself, so its original position is restored first.
    s1->SetPoint(GkVector3d(1, 0.5, 0), 0);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ExpectNear(GkVector3d(0, 0.5, 0), s1->GetPoint(), 1e-9);
    EventLog log;
    // The log is attached only now, so it sees just the third update. That one finds the point
    // already in line and must raise no event, or a listener would be told of moves that did not
    // happen.
    exec->m_callback = &log;
    ASSERT_EQ(1000, c->UpdateCurve(context));
    EXPECT_TRUE(log.events.empty()) << "an aligned point is not moved again";
    // The log is a local of this test while the executive lives on after the body, so the pointer
    // has to be taken off before the log goes out of scope.
    exec->m_callback = nullptr;
}

// Three distinct knots, 0, 0.5 and 1, are given for four control points of degree 2. A clamped
// curve of that size needs 4 + 2 + 1 = 7 knots: three at each end and one inside. The end checks
// show the result, since only full end knots make the curve start and finish on its outer points.
TEST_F(SketchTest, KnotVectorCurveTakesClampedEnds)
{
    GkSketchCurve* c =
        Curve(GK_SCT_CONTROL_POINTS_KNOTS, {Point(0, 0), Point(1, 1), Point(2, -1), Point(3, 0)});
    for (long v : {2L, 0L, 3L, 1L, 1L, 1L})
        c->AddLongValue(v);
    for (double k : {0.0, 0.5, 1.0})
        c->AddDoubleValue(k);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    EXPECT_EQ(2ul, c->GetCurve()->GetDegree());
    ExpectNear(GkVector3d(0, 0, 0), At(c->GetCurve(), 0.0));
    ExpectNear(GkVector3d(3, 0, 0), At(c->GetCurve(), 1.0));
}

TEST_F(SketchTest, InterpolatedCurvePassesThroughItsPoints)
{
    // The middle point lies off the plane of the others, so a fit that ignored z would miss it.
    const GkVector3d p[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0.5}, {3, 1, 0}, {4, 0, 0}};
    GkSketchCurve* c =
        Curve(GK_SCT_INTERPOLATED, {Point(p[0].x, p[0].y, p[0].z), Point(p[1].x, p[1].y, p[1].z),
                                    Point(p[2].x, p[2].y, p[2].z), Point(p[3].x, p[3].y, p[3].z),
                                    Point(p[4].x, p[4].y, p[4].z)});
    c->AddLongValue(3);
    c->AddLongValue(0);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    ExpectNear(p[0], At(c->GetCurve(), 0.0), 1e-9);
    ExpectNear(p[4], At(c->GetCurve(), 1.0), 1e-9);
    // The inner points have no parameter known to the test, so they are checked by distance to the
    // curve; only the two ends can be evaluated directly.
    for (const GkVector3d& q : p)
        EXPECT_LT(Distance(c->GetCurve(), q), 1e-7);
}

// The ratio divides the number of points to give the number of control points, with degree + 1 as
// the floor. Ten points at ratio 2 give 5; at ratio 10 the division gives 1, which is raised to 4
// for a cubic.
TEST_F(SketchTest, ApproximatedCurveControlPointCountFollowsTheRatio)
{
    for (double ratio : {2.0, 10.0}) {
        GkSketchCurve* c = new (exec) GkSketchCurve(GK_SCT_APPROXIMATED, GK_SKC_NORMAL, exec);
        for (int i = 0; i < 10; ++i)
            c->AddSketchPoint(Point(i, std::sin(i * 0.7)));
        c->AddLongValue(3);
        c->AddLongValue(0);
        c->AddDoubleValue(ratio);
        ASSERT_EQ(1000, c->UpdateCurve(context)) << ratio;
        GkBSplineCurve* b = static_cast<GkBSplineCurve*>(c->GetCurve());
        ASSERT_TRUE(b);
        GkTA<GkVector3d> polygon(0, nullptr, 0);
        GkTA<double> weights(0, nullptr, 0);
        ASSERT_EQ(1000, b->GetControlPolygon(polygon, weights));
        EXPECT_EQ(ratio == 2.0 ? 5ul : 4ul, polygon.GetSize()) << ratio;
    }
}

// Unlike the control point curve, this one closes on position alone: its first and last points are
// two separate objects at (0, 0). It also passes through its points, as the check at (2, 2) shows.
TEST_F(SketchTest, CardinalSplineClosesWhenItsEndsMeet)
{
    GkSketchCurve* c = Curve(GK_SCT_CARDINAL, {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0)});
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    ExpectNear(At(c->GetCurve(), 0.0), At(c->GetCurve(), 1.0), 1e-9);
    EXPECT_LT(Distance(c->GetCurve(), GkVector3d(2, 2, 0)), 1e-7);
}

TEST_F(SketchTest, ArcByCentre)
{
    // Two points: the full circle about the second point, over its natural interval.
    GkSketchCurve* full = Curve(GK_SCT_ARC, {Point(1, 0), Point(0, 0)});
    // A stale interval is planted so that the checks below prove the update overwrites it with the
    // natural interval of the new circle.
    full->m_interval = GkExtent1d(5.0, 6.0);
    ASSERT_EQ(1000, full->UpdateCurve(context));
    ASSERT_TRUE(full->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), At(full->GetCurve(), 0.0));
    ExpectNear(GkVector3d(1, 0, 0), At(full->GetCurve(), 1.0));
    EXPECT_LT(Distance(full->GetCurve(), GkVector3d(0, -1, 0)), 1e-9);
    EXPECT_EQ(full->GetCurve()->GetNaturalInterval().GetMin(), full->GetInterval().GetMin());
    EXPECT_EQ(full->GetCurve()->GetNaturalInterval().GetMax(), full->GetInterval().GetMax());

    // Centre on the chord: a half circle; a far end point is pulled onto it.
    for (double endX : {-1.0, -2.0}) {
        GkSketchPoint* end = Point(endX, 0);
        GkSketchCurve* half = Curve(GK_SCT_ARC, {Point(1, 0), Point(0, 0), end});
        ASSERT_EQ(1000, half->UpdateCurve(context));
        ASSERT_TRUE(half->GetCurve());
        ExpectNear(GkVector3d(1, 0, 0), At(half->GetCurve(), 0.0));
        ExpectNear(GkVector3d(-1, 0, 0), At(half->GetCurve(), 1.0));
        EXPECT_LT(Distance(half->GetCurve(), GkVector3d(0, 1, 0)), 1e-9);
        ExpectNear(GkVector3d(-1, 0, 0), end->GetPoint());
    }

    // Three quarters of a turn asked: the shorter quarter is built.
    GkSketchPoint* end = Point(0, -2);
    GkSketchCurve* quarter = Curve(GK_SCT_ARC, {Point(1, 0), Point(0, 0), end});
    ASSERT_EQ(1000, quarter->UpdateCurve(context));
    ASSERT_TRUE(quarter->GetCurve());
    ExpectNear(GkVector3d(0, -1, 0), end->GetPoint());
    EXPECT_NEAR(kPi / 2.0, quarter->GetCurve()->ApproximateLength(quarter->GetCurve()->GetNaturalInterval(), 200),
                1e-3);
}

TEST_F(SketchTest, HalfCircleKeepsTheSideOfItsPreviousCurve)
{
    GkSketchCurve* half = Curve(GK_SCT_ARC, {Point(1, 0), Point(0, 0), Point(-1, 0)});
    // The same points without a previous curve give the upper half. This old curve leaves (1, 0)
    // downwards, so the rebuild must read it before replacing it and choose the half through (0,
    // -1).
    half->SetCurve(Segment(context, GkVector3d(1, 0, 0), GkVector3d(1, -1, 0)));
    ASSERT_EQ(1000, half->UpdateCurve(context));
    ASSERT_TRUE(half->GetCurve());
    EXPECT_LT(Distance(half->GetCurve(), GkVector3d(0, -1, 0)), 1e-9);
}

TEST_F(SketchTest, ArcThroughThreePoints)
{
    GkSketchCurve* upper = Curve(GK_SCT_CIRCLE_3_POINTS, {Point(1, 0), Point(0, 1), Point(-1, 0)});
    ASSERT_EQ(1000, upper->UpdateCurve(context));
    ASSERT_TRUE(upper->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), At(upper->GetCurve(), 0.0));
    ExpectNear(GkVector3d(-1, 0, 0), At(upper->GetCurve(), 1.0));
    EXPECT_LT(Distance(upper->GetCurve(), GkVector3d(0, 1, 0)), 1e-9);

    const double h = std::sqrt(0.5);
    // The points stand at 0, 90 and 45 degrees, in the order start, through, end. Going
    // counterclockwise would meet the end before the middle point, so the arc has to run clockwise
    // by way of (0, -1), which makes 360 - 45 = 315 degrees.
    GkSketchCurve* wide = Curve(GK_SCT_CIRCLE_3_POINTS, {Point(1, 0), Point(0, 1), Point(h, h)});
    ASSERT_EQ(1000, wide->UpdateCurve(context));
    ASSERT_TRUE(wide->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), At(wide->GetCurve(), 0.0));
    ExpectNear(GkVector3d(h, h, 0), At(wide->GetCurve(), 1.0), 1e-9);
    EXPECT_LT(Distance(wide->GetCurve(), GkVector3d(0, 1, 0)), 1e-9);
    EXPECT_LT(Distance(wide->GetCurve(), GkVector3d(0, -1, 0)), 1e-9);
    EXPECT_NEAR(2.0 * kPi * 315.0 / 360.0,
                wide->GetCurve()->ApproximateLength(wide->GetCurve()->GetNaturalInterval(), 400), 1e-3);

    // With only two points there is no circle to find, and the curve falls back to a straight
    // segment of degree 1.
    GkSketchCurve* straight = Curve(GK_SCT_CIRCLE_3_POINTS, {Point(0, 0), Point(1, 0)});
    ASSERT_EQ(1000, straight->UpdateCurve(context));
    ASSERT_TRUE(straight->GetCurve());
    EXPECT_EQ(1ul, straight->GetCurve()->GetDegree());

    ReportCapture capture;
    // Three distinct points on one line have no common circle. Unlike the degenerate rows above,
    // this is a failure the caller sees: the update returns something other than 1000 and leaves
    // no curve.
    GkSketchCurve* collinear = Curve(GK_SCT_CIRCLE_3_POINTS, {Point(0, 0), Point(1, 0), Point(2, 0)});
    EXPECT_NE(1000, collinear->UpdateCurve(context));
    EXPECT_EQ(nullptr, collinear->GetCurve());
}

// Here the two ends come first and the centre last. The ends stay fixed and the centre gives way,
// the reverse of the centre arc, where the end point is moved.
TEST_F(SketchTest, SpanArcKeepsItsCentreOnTheBisector)
{
    GkSketchPoint* centre = Point(0, 0.5);
    GkSketchCurve* arc = Curve(GK_SCT_SPAN_ARC, {Point(1, 0), Point(-1, 0), centre});
    ASSERT_EQ(1000, arc->UpdateCurve(context));
    ASSERT_TRUE(arc->GetCurve());
    ExpectNear(GkVector3d(0, 0.5, 0), centre->GetPoint());
    // The centre is 0.5 above a chord of half length 1, so the radius is sqrt(1 + 0.25), about
    // 1.118. The shorter arc lies on the far side of the chord from the centre, with its lowest
    // point at 0.5 - 1.118 = -0.618; the longer one would pass through y = 1.618.
    const double below = 0.5 - std::sqrt(1.25);
    EXPECT_NEAR(-0.618034, below, 1e-6);
    EXPECT_LT(Distance(arc->GetCurve(), GkVector3d(0, below, 0)), 1e-9);
    ExpectNear(GkVector3d(1, 0, 0), At(arc->GetCurve(), 0.0));
    ExpectNear(GkVector3d(-1, 0, 0), At(arc->GetCurve(), 1.0));

    // A centre off the bisector is put back on it.
    GkSketchPoint* off = Point(0.3, 2);
    GkSketchCurve* moved = Curve(GK_SCT_SPAN_ARC, {Point(1, 0), Point(-1, 0), off});
    ASSERT_EQ(1000, moved->UpdateCurve(context));
    ExpectNear(GkVector3d(0, 2, 0), off->GetPoint());

    // On the chord: the half circle on the diameter, its centre point moved there.
    GkSketchPoint* onChord = Point(0.5, 0);
    GkSketchCurve* half = Curve(GK_SCT_SPAN_ARC, {Point(1, 0), Point(-1, 0), onChord});
    ASSERT_EQ(1000, half->UpdateCurve(context));
    ASSERT_TRUE(half->GetCurve());
    ExpectNear(GkVector3d(0, 0, 0), onChord->GetPoint());
    EXPECT_NEAR(kPi, half->GetCurve()->ApproximateLength(half->GetCurve()->GetNaturalInterval(), 400), 1e-3);

    // Two points: the full circle on them as a diameter.
    GkSketchCurve* full = Curve(GK_SCT_SPAN_ARC, {Point(2, 0), Point(0, 0)});
    ASSERT_EQ(1000, full->UpdateCurve(context));
    ASSERT_TRUE(full->GetCurve());
    EXPECT_LT(Distance(full->GetCurve(), GkVector3d(1, 1, 0)), 1e-9);
    EXPECT_EQ(full->GetCurve()->GetNaturalInterval().GetMax(), full->GetInterval().GetMax());
}

TEST_F(SketchTest, TangentArcLeavesThePreviousSegmentAlongIt)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 1);
    // This line is linked to the arc only through the shared point a, and the test never updates
    // it itself. Its direction at a is (1, 0, 0), which puts the arc's centre at (0, 1) with
    // radius 1, a quarter turn to (1, 1).
    Curve(GK_SCT_LINE, {Point(-1, 0), a});
    GkSketchCurve* arc = Curve(GK_SCT_FILLET, {a, b});
    ASSERT_EQ(1000, arc->UpdateCurve(context));
    ASSERT_TRUE(arc->GetCurve());
    ExpectNear(GkVector3d(0, 0, 0), At(arc->GetCurve(), 0.0));
    ExpectNear(GkVector3d(1, 1, 0), At(arc->GetCurve(), 1.0), 1e-9);
    GkVector3d t = StartTangent(arc->GetCurve());
    ASSERT_EQ(1000, t.Unitize());
    ExpectNear(GkVector3d(1, 0, 0), t, 1e-9);
    // The tolerance is zero because b must not move at all: no curve follows the arc whose tangent
    // could draw its end elsewhere.
    ExpectNear(GkVector3d(1, 1, 0), b->GetPoint(), 0.0);
    EXPECT_NEAR(kPi / 2.0, arc->GetCurve()->ApproximateLength(arc->GetCurve()->GetNaturalInterval(), 200), 1e-3);

    // Without a previous segment there is nothing to be tangent to.
    ReportCapture capture;
    // The update returns 1000 here too, but unlike the degenerate rows it reports 1001 once, so
    // the return value alone does not tell that no curve was built.
    GkSketchCurve* lone = Curve(GK_SCT_FILLET, {Point(5, 5), Point(6, 6)});
    EXPECT_EQ(1000, lone->UpdateCurve(context));
    EXPECT_EQ(nullptr, lone->GetCurve());
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(SketchTest, FullCircleFromCentreAndPoint)
{
    // The centre comes first and the point on the circle second, the opposite of the two-point
    // centre arc. The radius is 2, so (1, 3) is the top and the length is 4 pi.
    GkSketchCurve* c = Curve(GK_SCT_CIRCLE, {Point(1, 1), Point(3, 1)});
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    ExpectNear(GkVector3d(3, 1, 0), At(c->GetCurve(), 0.0));
    EXPECT_LT(Distance(c->GetCurve(), GkVector3d(1, 3, 0)), 1e-9);
    EXPECT_NEAR(4.0 * kPi, c->GetCurve()->ApproximateLength(c->GetCurve()->GetNaturalInterval(), 400), 1e-3);
}
