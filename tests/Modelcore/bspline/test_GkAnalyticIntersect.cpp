// Closed-form intersections of circles and lines, and their fast point drops.

#include "BSplineTestSupport.h"

#include "GkCircle.h"
#include "GkLine.h"
#include "GkSolutionArray.h"

#include <cmath>
#include <new>

using namespace bspline_tests;

namespace {

constexpr double kPi = 3.141592653589793;

// Supplies full circles and a check that accepts solutions in any order. The tests free the curves
// themselves.
class AnalyticIntersectTest : public CurveTest {
protected:
    // The circle starts at centre + r * x and runs toward y. That start is the seam, where
    // parameters 0 and 1 give the same point, so the choice of axes decides whether a crossing is
    // reported once or twice.
    GkCircle* Circle(GkVector3d const& centre, double r, GkVector3d const& x = GkVector3d(1, 0, 0),
                     GkVector3d const& y = GkVector3d(0, 1, 0))
    {
        return new (ctx) GkCircle(centre, x, y, GkExtent1d(0.0, 360.0), r, 3);
    }
    // count: crossings on the seam of a full circle come once per seam parameter.
    static void ExpectPoints(GkCurve const& c, GkSolutionArray& s, unsigned long parameter,
                             std::vector<GkVector3d> expected, double tol, unsigned long count = 0)
    {
        // A count of 0 stands for one solution per expected point. Pass a count when a crossing on
        // the seam adds an extra solution.
        ASSERT_EQ(count ? count : expected.size(), s.GetSize());
        for (unsigned long i = 0; i < s.GetSize(); ++i) {
            EXPECT_EQ(GK_ST_SINGLE_VALUE, s[i].m_lType);
            EXPECT_EQ(2u, s[i].m_lNumParameters);
            // The value in a solution is the distance left between the two curves there, so it has
            // to be within the tolerance the tests intersect with.
            EXPECT_LT(s[i].m_sStart.m_dValue, 1e-6);
            GkVector3d p;
            // The parameter index says whose parameter is read: 0 for the curve the call was made
            // on, 1 for the curve passed to it. It has to match the curve c, or the points come
            // out wrong.
            ASSERT_EQ(1000, c.EvaluatePoint(s[i].m_sStart.m_dParameters[parameter], p));
            // Each solution is compared with its nearest expected point, so the order in which the
            // solver returns them does not matter.
            double best = 1e300;
            for (auto const& e : expected)
                best = std::min(best, (p - e).Length());
            EXPECT_LT(best, tol) << "solution " << i;
        }
    }
};

TEST_F(AnalyticIntersectTest, TwoCirclesInAPlaneMeetWhereTheFormulaSays)
{
    GkCircle* a = Circle(GkVector3d(0, 0, 0), 1.0);
    GkCircle* b = Circle(GkVector3d(1, 0, 0), 1.0);
    GkSolutionArray s;
    // Starts at -1, which is neither answer, so a call that forgets to set the flag is noticed.
    int fallback = -1;
    // Unit circles with centres 1 apart cross halfway between them, at x = 0.5, where y = ±sqrt(1
    // - 0.25) = ±0.866.
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-6, fallback, s));
    EXPECT_EQ(0, fallback);
    double const h = std::sqrt(3.0) / 2;
    ExpectPoints(*a, s, 0, {GkVector3d(0.5, h, 0), GkVector3d(0.5, -h, 0)}, 1e-6);
    ExpectPoints(*b, s, 1, {GkVector3d(0.5, h, 0), GkVector3d(0.5, -h, 0)}, 1e-6);
    EXPECT_EQ(a, s[0].m_pObjects[0]);
    EXPECT_EQ(b, s[0].m_pObjects[1]);

    // Parallel planes farther apart than the tolerance: handed back.
    GkCircle* lifted = Circle(GkVector3d(1, 0, 1e-3), 1.0);
    // The planes are 1e-3 apart, a thousand times the tolerance. Handing back is no failure: the
    // status is still 1000 and the flag alone tells the caller to use another solver. The array
    // held two solutions before, so the call must also empty it.
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *lifted, lifted->GetNaturalInterval(), 1e-6,
                                            fallback, s));
    EXPECT_EQ(1, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // Circles apart in one plane: the answer is no crossing.
    GkCircle* apart = Circle(GkVector3d(5, 0, 0), 1.0);
    // The centres are 5 apart and the radii add up to 2. An empty array with flag 0 is a final
    // answer, while the same empty array with flag 1 says nothing about crossings.
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *apart, apart->GetNaturalInterval(), 1e-6,
                                            fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // Planes at 20 degrees: handed back.
    double const c = std::cos(20.0 * 3.141592653589793 / 180), sn = std::sin(20.0 * 3.141592653589793 / 180);
    // The second axis (0, cos 20, sin 20) keeps unit length and stays perpendicular to x, so only
    // the plane is tilted.
    GkCircle* tilted = Circle(GkVector3d(1, 0, 0), 1.0, GkVector3d(1, 0, 0), GkVector3d(0, c, sn));
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *tilted, tilted->GetNaturalInterval(), 1e-6,
                                            fallback, s));
    EXPECT_EQ(1, fallback);
    delete a;
    delete b;
    delete lifted;
    delete apart;
    delete tilted;
}

TEST_F(AnalyticIntersectTest, PerpendicularPlanesMeetOnTheirCommonLine)
{
    GkCircle* a = Circle(GkVector3d(0, 0, 0), 1.0);
    // A circle of radius sqrt(0.75) in the plane x = 0.5 about (0.5, 0, 0): meets a where y = ±sqrt(0.75), z = 0.
    GkCircle* b = Circle(GkVector3d(0.5, 0, 0), std::sqrt(0.75), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    GkSolutionArray s;
    int fallback = -1;
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-6, fallback, s));
    EXPECT_EQ(0, fallback);
    double const h = std::sqrt(0.75);
    GkVector3d const p1(0.5, h, 0), p2(0.5, -h, 0);
    // Crossings within 10 tol of the plane line are paired; none is off the line.
    for (unsigned long i = 0; i < s.GetSize(); ++i) {
        GkVector3d p;
        a->EvaluatePoint(s[i].m_sStart.m_dParameters[0], p);
        // Both solutions and repeats are held to the two true points; a point elsewhere on the
        // common line fails.
        EXPECT_LT(std::min((p - p1).Length(), (p - p2).Length()), 1e-6);
    }
    // At least two and not exactly two, because a crossing on the seam of b can come with
    // parameter 0 and again with parameter 1.
    EXPECT_GE(s.GetSize(), 2u);
    delete a;
    delete b;
}

TEST_F(AnalyticIntersectTest, LineAndCircle)
{
    GkCircle* circle = Circle(GkVector3d(0, 0, 0), 1.0);
    GkBSplineCurve* segment = nullptr;
    // In the plane, through the centre, longer than the diameter.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(-2, 0, 0), GkVector3d(2, 0, 0), segment, 1));
    // The cast is unchecked and relies on the segment having been created as a GkLine, which the
    // final argument 1 in the call above asks for.
    GkLine* line = static_cast<GkLine*>(segment);
    GkSolutionArray s;
    int fallback = -1;
    // The line runs from x = -2 to 2 and meets the circle at t = 0.25, circle parameter 0.5, and
    // at t = 0.75, circle parameter 0 or 1. That makes three pairs for two points.
    ASSERT_EQ(1000, circle->IntersectWithLine(circle->GetNaturalInterval(), *line, line->GetNaturalInterval(), 1e-6,
                                              fallback, s));
    EXPECT_EQ(0, fallback);
    // (1, 0, 0) is the seam: parameters 0 and 1 of the circle both pair with it.
    ExpectPoints(*circle, s, 0, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    // The same solutions read through the second parameter, which belongs to the line.
    ExpectPoints(*line, s, 1, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    // The line's own view: its parameter first.
    ASSERT_EQ(1000, line->IntersectWithEllipse(line->GetNaturalInterval(), *circle, circle->GetNaturalInterval(), 1e-6,
                                               fallback, s));
    EXPECT_EQ(0, fallback);
    ExpectPoints(*line, s, 0, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    EXPECT_EQ(line, s[0].m_pObjects[0]);
    EXPECT_EQ(circle, s[0].m_pObjects[1]);
    // This also ends the life of line, which points to the same object, so it is set again before
    // its next use.
    delete segment;

    // Through the centre perpendicular to the plane: the one candidate is off the circle.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, -1), GkVector3d(0, 0, 1), segment, 1));
    line = static_cast<GkLine*>(segment);
    // The line meets the plane z = 0 at the centre, a full radius away from the circle. That is
    // settled here, so the flag stays 0.
    ASSERT_EQ(1000, circle->IntersectWithLine(circle->GetNaturalInterval(), *line, line->GetNaturalInterval(), 1e-6,
                                              fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // A slanted line through a point of the circle.
    delete segment;
    // This line runs parallel to z at y = 1 and meets the plane at (0, 1, 0). That is 90 degrees
    // on the circle, away from the seam, so one solution is expected and no count is passed.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 1, -1), GkVector3d(0, 1, 1), segment, 1));
    line = static_cast<GkLine*>(segment);
    ASSERT_EQ(1000, line->IntersectWithEllipse(line->GetNaturalInterval(), *circle, circle->GetNaturalInterval(), 1e-6,
                                               fallback, s));
    EXPECT_EQ(0, fallback);
    ExpectPoints(*line, s, 0, {GkVector3d(0, 1, 0)}, 1e-9);
    delete segment;
    delete circle;
}

TEST_F(AnalyticIntersectTest, TrueEllipsesAreHandedBack)
{
    // The parameter type is GkEllipse for circles too, so whether the radii are equal can only be
    // found out when the call runs.
    GkEllipse* ellipse = new (ctx) GkEllipse(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                             GkExtent1d(0.0, 360.0), 2.0, 1.0, 3);
    GkBSplineCurve* segment = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(-3, 0, 0), GkVector3d(3, 0, 0), segment, 1));
    GkSolutionArray s;
    int fallback = -1;
    ASSERT_EQ(1000, static_cast<GkLine*>(segment)->IntersectWithEllipse(segment->GetNaturalInterval(), *ellipse,
                                                                        ellipse->GetNaturalInterval(), 1e-6,
                                                                        fallback, s));
    // The segment does cross this ellipse, at x = -2 and x = 2. The flag of 1 is what keeps the
    // empty array from being read as no crossing.
    EXPECT_EQ(1, fallback);
    EXPECT_EQ(0u, s.GetSize());
    delete segment;
    delete ellipse;
}

// ---------------------------------------------------------------------------
// Lines with lines

TEST_F(AnalyticIntersectTest, TwoLinesInClosedForm)
{
    // Expected: type 0 for no solution, else the parameters (this line's
    // first) at the start and, for a range, at the end; values are zero.
    struct Case {
        const char* name;
        GkVector3d a0, a1, b0, b1;
        long type;
        double s0, s1, e0, e1;
    };
    // In the overlap case the second line runs backward from x = 3 to 1. The shared part is x from
    // 1 to 2, where the first line's parameter goes from 0.5 to 1 and the second's from 1 to 0.5,
    // so the end parameter is smaller than the start one. The skew pair crosses when seen along z
    // but is 1 apart, which is no solution.
    Case const cases[] = {
        {"crossing at right angles", GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, -1, 0),
         GkVector3d(1, 1, 0), GK_ST_SINGLE_VALUE, 0.5, 0.5, 0, 0},
        {"collinear overlap", GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 0, 0), GkVector3d(1, 0, 0),
         GK_ST_RANGE_OF_VALUES, 0.5, 1, 1, 0.5},
        {"end to end", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0),
         GK_ST_SINGLE_VALUE, 1, 0, 0, 0},
        {"parallel apart", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), 0, 0,
         0, 0, 0},
        {"boxes apart", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(5, 5, 0), GkVector3d(6, 6, 0), 0, 0, 0,
         0, 0},
        {"skew, passing by", GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(1, -1, 1), GkVector3d(1, 1, 1), 0,
         0, 0, 0, 0},
    };
    for (Case const& c : cases) {
        GkLine *a = nullptr, *b = nullptr;
        ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.a0, c.a1, a)) << c.name;
        ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.b0, c.b1, b)) << c.name;
        GkSolutionArray s;
        // A leftover entry is put in so that the cases without a solution prove that the array is
        // emptied.
        s.Add(GkSolution()); // reset first
        int fallback = -1;
        ASSERT_EQ(1000, a->IntersectWithLine(GkExtent1d(0, 1), *b, GkExtent1d(0, 1), 1e-6, fallback, s)) << c.name;
        EXPECT_EQ(0, fallback) << c.name;
        ASSERT_EQ(c.type ? 1u : 0u, s.GetSize()) << c.name;
        if (c.type) {
            EXPECT_EQ(c.type, s[0].m_lType) << c.name;
            EXPECT_EQ(2u, s[0].m_lNumParameters) << c.name;
            // Line with line stores no curve pointers, unlike the circle intersections above, so a
            // reader must check this number before using m_pObjects.
            EXPECT_EQ(0u, s[0].m_lNumObjects) << c.name;
            EXPECT_NEAR(c.s0, s[0].m_sStart[0], 1e-12) << c.name;
            EXPECT_NEAR(c.s1, s[0].m_sStart[1], 1e-12) << c.name;
            EXPECT_NEAR(0.0, s[0].m_sStart.m_dValue, 1e-12) << c.name;
            // The end values are looked at for a range alone; a single value promises nothing
            // about them.
            if (c.type == GK_ST_RANGE_OF_VALUES) {
                EXPECT_NEAR(c.e0, s[0].m_sEnd[0], 1e-12) << c.name;
                EXPECT_NEAR(c.e1, s[0].m_sEnd[1], 1e-12) << c.name;
                EXPECT_NEAR(0.0, s[0].m_sEnd.m_dValue, 1e-12) << c.name;
            }
        }
        delete a;
        delete b;
    }
}

TEST_F(AnalyticIntersectTest, LineIntersectionParametersFollowTheIntervals)
{
    // (0,0,0)-(2,0,0) over [0, 4] and (1,-1,0)-(1,1,0) over [10, 20]: they
    // cross at (1, 0, 0), the middle of both.
    GkLine* a = new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 4), 0.5, 3);
    GkLine* b = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(1, -1, 0), GkVector3d(1, 1, 0), b));
    ASSERT_EQ(1000, b->EditParameterization(GkExtent1d(10, 20)));
    GkSolutionArray s;
    int fallback = -1;
    // Results come in each line's own parameter and not as fractions: 2 is the middle of [0, 4]
    // and 15 the middle of [10, 20].
    ASSERT_EQ(1000, a->IntersectWithLine(GkExtent1d(0, 4), *b, GkExtent1d(10, 20), 1e-6, fallback, s));
    ASSERT_EQ(1u, s.GetSize());
    EXPECT_NEAR(2.0, s[0].m_sStart[0], 1e-12);
    EXPECT_NEAR(15.0, s[0].m_sStart[1], 1e-12);
    // A line with itself: nothing, and nothing left to the general solver.
    fallback = -1;
    // Two identical lines would overlap along their whole length, yet no range is returned. The
    // array still holds the crossing from above and must be emptied.
    ASSERT_EQ(1000, a->IntersectWithLine(GkExtent1d(0, 4), *a, GkExtent1d(0, 4), 1e-6, fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // A segment shorter than 1e-12 lying on the other line: no solution.
    GkLine* tiny = new (ctx) GkLine(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkExtent1d(0, 1), 1e-13, 3);
    fallback = -1;
    ASSERT_EQ(1000, tiny->IntersectWithLine(GkExtent1d(0, 1), *a, GkExtent1d(0, 4), 1e-6, fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    delete tiny;
    delete a;
    delete b;
}

TEST_F(AnalyticIntersectTest, LineDropsAPointInClosedForm)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), line));
    double const one = 1.0;
    struct Case {
        const char* name;
        GkExtent1d interval;
        GkSolverOperationType op;
        GkVector3d point;
        const double* bound;
        long status;
        int found;
        double t, d;
    };
    // The foot is at t = x / 4, then held to the interval. For (6, 1, 0) that is t = 1.5, pulled
    // back to 1, and the distance to (4, 0, 0) is sqrt(4 + 1). For (1, 2, 0) on [0.5, 1] it is
    // 0.25, raised to 0.5, and the distance to (2, 0, 0) is sqrt(1 + 4). With the bound of 1 the
    // distance 2 is too far: nothing is found, but the status is still 1000.
    Case const cases[] = {
        {"closest, beyond the end", GkExtent1d(0, 1), 3, GkVector3d(6, 1, 0), nullptr, 1000, 1, 1.0, std::sqrt(5.0)},
        {"closest, inside", GkExtent1d(0, 1), 3, GkVector3d(1, 2, 0), nullptr, 1000, 1, 0.25, 2.0},
        {"closest, part of the line", GkExtent1d(0.5, 1), 3, GkVector3d(1, 2, 0), nullptr, 1000, 1, 0.5,
         std::sqrt(5.0)},
        {"closest, beyond the bound", GkExtent1d(0, 1), 3, GkVector3d(1, 2, 0), &one, 1000, 0, 0, 0},
        {"within tolerance", GkExtent1d(0, 1), 0, GkVector3d(1, 1e-7, 0), nullptr, 1000, 1, 0.25, 1e-7},
        {"off by more than the tolerance", GkExtent1d(0, 1), 0, GkVector3d(1, 1, 0), nullptr, 1000, 0, 0, 0},
        {"farthest point", GkExtent1d(0, 1), 4, GkVector3d(1, 1, 0), nullptr, 1001, 0, 0, 0},
        {"perpendicular foot", GkExtent1d(0, 1), 5, GkVector3d(1, 1, 0), nullptr, 1001, 0, 0, 0},
    };
    ReportCapture reports;
    for (Case const& c : cases) {
        GkSolutionArray s;
        s.Add(GkSolution()); // reset first
        // A null bound means no limit on the distance. Status 1000 with an empty array says there
        // is no such point, while 1001 says this operation is not answered here.
        EXPECT_EQ(c.status, line->DropPointFast(c.interval, c.op, c.point, nullptr, 1e-6, c.bound, 0, s)) << c.name;
        ASSERT_EQ(c.found ? 1u : 0u, s.GetSize()) << c.name;
        if (c.found) {
            EXPECT_EQ(GK_ST_SINGLE_VALUE, s[0].m_lType) << c.name;
            EXPECT_EQ(1u, s[0].m_lNumParameters) << c.name;
            EXPECT_NEAR(c.t, s[0].m_sStart[0], 1e-15) << c.name;
            EXPECT_NEAR(c.d, s[0].m_sStart.m_dValue, 1e-15) << c.name;
            ASSERT_EQ(1u, s[0].m_lNumObjects) << c.name;
            EXPECT_EQ(line, s[0].m_pObjects[0]) << c.name;
        }
    }
    // Declining an operation is an expected outcome, so the two cases that answer 1001 must not
    // send a report.
    EXPECT_EQ(0u, reports.codes.size());
    delete line;
}

// ---------------------------------------------------------------------------
// Circles: turning a point into the start plane and the fast point drop

TEST_F(AnalyticIntersectTest, PointsAreTurnedIntoTheStartPlane)
{
    struct Case {
        const char* name;
        GkExtent1d domain;
        GkVector3d point;
        unsigned long count;
        double a0, a1;
    };
    // A point at distance 2 from the axis, 5 degrees from the first axis. With s5 negated it is 5
    // degrees before the seam.
    double const c5 = 2 * std::cos(5 * kPi / 180), s5 = 2 * std::sin(5 * kPi / 180);
    // Near the seam of a full circle the point's own angle comes first and the far side of the
    // seam second: 355 then 0, or 5 then 360. An arc with one end on the seam gives just that end,
    // so a point at 355 degrees is moved to 0 on the arc from 0 to 90. On the axis no angle is
    // defined and the count is 0.
    Case const cases[] = {
        {"at 90 degrees", GkExtent1d(0, 360), GkVector3d(0, 2, 7), 1, 90, 0},
        {"on the seam of a full circle", GkExtent1d(0, 360), GkVector3d(2, 0, 5), 2, 0, 360},
        {"just before the seam of a full circle", GkExtent1d(0, 360), GkVector3d(c5, -s5, 0), 2, 355, 0},
        {"just after the seam of a full circle", GkExtent1d(0, 360), GkVector3d(c5, s5, 0), 2, 5, 360},
        {"just before an arc starting at 0", GkExtent1d(0, 90), GkVector3d(c5, -s5, 0), 1, 0, 0},
        {"just after an arc ending at 360", GkExtent1d(270, 360), GkVector3d(c5, s5, 0), 1, 360, 0},
        {"on the axis", GkExtent1d(0, 360), GkVector3d(0, 0, 3), 0, 0, 0},
    };
    for (Case const& c : cases) {
        GkCircle* circle = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                              c.domain, 1.0, 3);
        // The starting values differ from the expected results, so an output the call did not
        // write shows up.
        GkVector3d rotated(-9, -9, -9);
        unsigned long count = 9;
        double angles[2] = {-1, -1};
        ASSERT_EQ(1000, circle->TransformPointToStartPlane(c.point, 1e-6, rotated, count, angles)) << c.name;
        ASSERT_EQ(c.count, count) << c.name;
        if (count >= 1) {
            EXPECT_NEAR(c.a0, angles[0], 1e-9) << c.name;
            // Turned about the axis: same height, same distance from it.
            double const r = std::hypot(c.point.x, c.point.y);
            // For (0, 2, 7) the turned point is (2, 0, 7). The point itself is turned, not its
            // foot on the circle, so its distance from the axis stays 2 although the radius is 1.
            EXPECT_LT((rotated - GkVector3d(r, 0, c.point.z)).Length(), 1e-12) << c.name;
        }
        if (count == 2) {
            EXPECT_NEAR(c.a1, angles[1], 1e-9) << c.name;
        }
        delete circle;
    }
}

TEST_F(AnalyticIntersectTest, CircleDropsAPointInClosedForm)
{
    GkCircle* full = Circle(GkVector3d(0, 0, 0), 1.0);
    GkCircle* quarter = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                           GkExtent1d(0, 90), 1.0, 3);
    // The drop turns an angle into a curve parameter through this conversion. Without it the cases
    // below would answer 1001 and test nothing of the formula.
    ASSERT_EQ(1, full->GetPolarConversion().IsPolarConversionPossible());
    ASSERT_EQ(1, quarter->GetPolarConversion().IsPolarConversionPossible());
    GkVector3d const yPlus(0, 1, 0), yMinus(0, -1, 0);
    double const r45 = std::sqrt(0.5), c5 = 2 * std::cos(5 * kPi / 180), s5 = 2 * std::sin(5 * kPi / 180);
    struct Case {
        const char* name;
        GkCircle* circle;
        GkSolverOperationType op;
        GkVector3d point;
        const GkVector3d* vector;
        GkSolutionRequestedType kind;
        std::vector<GkVector3d> feet; // the curve points found, in order
        double d;
    };
    // Distances are measured in space. From (2, 0, 5) to (1, 0, 0) it is sqrt(1 + 25), and the
    // seam point is listed twice because it has two parameters. From (0, 0, 3) all points of the
    // quarter are sqrt(1 + 9) away, and its two ends stand for them. The last point is 1 away from
    // the circle, far over the tolerance that operation 0 goes by.
    Case const cases[] = {
        {"on the seam, both sides", full, 3, GkVector3d(2, 0, 5), nullptr, 1,
         {GkVector3d(1, 0, 0), GkVector3d(1, 0, 0)}, std::sqrt(26.0)},
        {"on the seam, first only", full, 3, GkVector3d(2, 0, 5), nullptr, 0, {GkVector3d(1, 0, 0)}, std::sqrt(26.0)},
        {"at 45 degrees", full, 3, GkVector3d(2 * r45, 2 * r45, 0), nullptr, 1, {GkVector3d(r45, r45, 0)}, 1.0},
        {"on the axis: the arc's ends", quarter, 3, GkVector3d(0, 0, 3), nullptr, 1,
         {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)}, std::sqrt(10.0)},
        {"before an arc starting at 0", quarter, 3, GkVector3d(c5, -s5, 0), nullptr, 1, {GkVector3d(1, 0, 0)},
         std::hypot(c5 - 1, s5)},
        {"on the circle within the tolerance", full, 0, GkVector3d(r45, -r45, 0), nullptr, 1,
         {GkVector3d(r45, -r45, 0)}, 0.0},
        {"off the circle", full, 0, GkVector3d(2 * r45, -2 * r45, 0), nullptr, 1, {}, 0.0},
    };
    for (Case const& c : cases) {
        GkSolutionArray s;
        s.Add(GkSolution()); // reset first
        ASSERT_EQ(1000, c.circle->DropPointFast(c.circle->GetNaturalInterval(), c.op, c.point, c.vector, 1e-6,
                                                nullptr, c.kind, s))
            << c.name;
        ASSERT_EQ(c.feet.size(), s.GetSize()) << c.name;
        for (unsigned long i = 0; i < s.GetSize(); ++i) {
            EXPECT_EQ(GK_ST_SINGLE_VALUE, s[i].m_lType) << c.name;
            EXPECT_EQ(1u, s[i].m_lNumParameters) << c.name;
            EXPECT_EQ(c.circle, s[i].m_pObjects[0]) << c.name;
            EXPECT_NEAR(c.d, s[i].m_sStart.m_dValue, 1e-12) << c.name;
            GkVector3d p;
            // Evaluating the returned parameter checks the step from angle to curve parameter as
            // well as the foot itself. The feet are compared in order, unlike in ExpectPoints.
            ASSERT_EQ(1000, c.circle->EvaluatePoint(s[i].m_sStart[0], p)) << c.name;
            EXPECT_LT((p - c.feet[i]).Length(), 1e-12) << c.name << " " << i;
        }
    }
    // The seam's two sides are the parameters 0 and 1; a direction picks one.
    struct Side {
        const GkVector3d* vector;
        std::vector<double> parameters;
    };
    // The circle leaves the seam heading toward +y, so a vector along +y picks the start, 0, and
    // one along -y picks the end, 1. Without a vector both are returned, 0 first.
    for (Side const& side : {Side{nullptr, {0.0, 1.0}}, Side{&yPlus, {0.0}}, Side{&yMinus, {1.0}}}) {
        GkSolutionArray s;
        ASSERT_EQ(1000, full->DropPointFast(GkExtent1d(0, 1), 3, GkVector3d(2, 0, 5), side.vector, 1e-6, nullptr, 1, s));
        ASSERT_EQ(side.parameters.size(), s.GetSize());
        for (unsigned long i = 0; i < s.GetSize(); ++i)
            EXPECT_EQ(side.parameters[i], s[i].m_sStart[0]);
    }
    // A distance beyond the bound gives nothing.
    GkSolutionArray s;
    // The distance is sqrt(26), about 5.1, so a bound of 4 shuts out both sides of the seam.
    double const bound = 4.0;
    ASSERT_EQ(1000, full->DropPointFast(GkExtent1d(0, 1), 3, GkVector3d(2, 0, 5), nullptr, 1e-6, &bound, 1, s));
    EXPECT_EQ(0u, s.GetSize());
    delete full;
    delete quarter;
}

TEST_F(AnalyticIntersectTest, CircleDropHandsBackWhatItDoesNotTake)
{
    GkCircle* circle = Circle(GkVector3d(0, 0, 0), 1.0);
    GkEllipse* ellipse = new (ctx) GkEllipse(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                             GkExtent1d(0.0, 360.0), 2.0, 1.0, 3);
    GkCircle* offAxis = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                           GkExtent1d(30, 120), 1.0, 3);
    // Makes sure the last case is declined for the missing conversion, as this is a true circle
    // asked for the closest point, which is otherwise answered.
    ASSERT_EQ(0, offAxis->GetPolarConversion().IsPolarConversionPossible());
    struct Case {
        const char* name;
        // Held as GkEllipse so that circles and the ellipse go through the same call.
        GkEllipse* curve;
        GkSolverOperationType op;
    };
    Case const cases[] = {
        {"farthest point", circle, 4},
        {"perpendicular foot", circle, 5},
        {"a true ellipse", ellipse, 3},
        {"no polar conversion", offAxis, 3},
    };
    ReportCapture reports;
    for (Case const& c : cases) {
        GkSolutionArray s;
        s.Add(GkSolution());
        // Unlike the intersections, which set a flag and answer 1000, the drop hands back through
        // its status.
        EXPECT_EQ(1001, c.curve->DropPointFast(c.curve->GetNaturalInterval(), c.op, GkVector3d(3, 1, 0), nullptr,
                                               1e-6, nullptr, 1, s))
            << c.name;
        // The entry added above must be gone even though the call was declined, so a caller can
        // pass the same array on to another solver.
        EXPECT_EQ(0u, s.GetSize()) << c.name;
    }
    EXPECT_EQ(0u, reports.codes.size());
    delete circle;
    delete ellipse;
    delete offAxis;
}

} // namespace
