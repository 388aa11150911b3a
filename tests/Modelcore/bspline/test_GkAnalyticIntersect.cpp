// Closed-form intersections of circles with circles and lines.

#include "BSplineTestSupport.h"

#include "GkCircle.h"
#include "GkLine.h"
#include "GkSolutionArray.h"

#include <cmath>
#include <new>

using namespace bspline_tests;

namespace {

class AnalyticIntersectTest : public CurveTest {
protected:
    GkCircle* Circle(GkVector3d const& centre, double r, GkVector3d const& x = GkVector3d(1, 0, 0),
                     GkVector3d const& y = GkVector3d(0, 1, 0))
    {
        return new (ctx) GkCircle(centre, x, y, GkExtent1d(0.0, 360.0), r, 3);
    }
    // count: crossings on the seam of a full circle come once per seam parameter.
    static void ExpectPoints(GkCurve const& c, GkSolutionArray& s, unsigned long parameter,
                             std::vector<GkVector3d> expected, double tol, unsigned long count = 0)
    {
        ASSERT_EQ(count ? count : expected.size(), s.GetSize());
        for (unsigned long i = 0; i < s.GetSize(); ++i) {
            EXPECT_EQ(GK_ST_SINGLE_VALUE, s[i].m_lType);
            EXPECT_EQ(2u, s[i].m_lNumParameters);
            EXPECT_LT(s[i].m_sStart.m_dValue, 1e-6);
            GkVector3d p;
            ASSERT_EQ(1000, c.EvaluatePoint(s[i].m_sStart.m_dParameters[parameter], p));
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
    int fallback = -1;
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-6, fallback, s));
    EXPECT_EQ(0, fallback);
    double const h = std::sqrt(3.0) / 2;
    ExpectPoints(*a, s, 0, {GkVector3d(0.5, h, 0), GkVector3d(0.5, -h, 0)}, 1e-6);
    ExpectPoints(*b, s, 1, {GkVector3d(0.5, h, 0), GkVector3d(0.5, -h, 0)}, 1e-6);
    EXPECT_EQ(a, s[0].m_pObjects[0]);
    EXPECT_EQ(b, s[0].m_pObjects[1]);

    // Parallel planes farther apart than the tolerance: handed back.
    GkCircle* lifted = Circle(GkVector3d(1, 0, 1e-3), 1.0);
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *lifted, lifted->GetNaturalInterval(), 1e-6,
                                            fallback, s));
    EXPECT_EQ(1, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // Circles apart in one plane: the answer is no crossing.
    GkCircle* apart = Circle(GkVector3d(5, 0, 0), 1.0);
    ASSERT_EQ(1000, a->IntersectWithEllipse(a->GetNaturalInterval(), *apart, apart->GetNaturalInterval(), 1e-6,
                                            fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // Planes at 20 degrees: handed back.
    double const c = std::cos(20.0 * 3.141592653589793 / 180), sn = std::sin(20.0 * 3.141592653589793 / 180);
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
        EXPECT_LT(std::min((p - p1).Length(), (p - p2).Length()), 1e-6);
    }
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
    GkLine* line = static_cast<GkLine*>(segment);
    GkSolutionArray s;
    int fallback = -1;
    ASSERT_EQ(1000, circle->IntersectWithLine(circle->GetNaturalInterval(), *line, line->GetNaturalInterval(), 1e-6,
                                              fallback, s));
    EXPECT_EQ(0, fallback);
    // (1, 0, 0) is the seam: parameters 0 and 1 of the circle both pair with it.
    ExpectPoints(*circle, s, 0, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    ExpectPoints(*line, s, 1, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    // The line's own view: its parameter first.
    ASSERT_EQ(1000, line->IntersectWithEllipse(line->GetNaturalInterval(), *circle, circle->GetNaturalInterval(), 1e-6,
                                               fallback, s));
    EXPECT_EQ(0, fallback);
    ExpectPoints(*line, s, 0, {GkVector3d(1, 0, 0), GkVector3d(-1, 0, 0)}, 1e-9, 3);
    EXPECT_EQ(line, s[0].m_pObjects[0]);
    EXPECT_EQ(circle, s[0].m_pObjects[1]);
    delete segment;

    // Through the centre perpendicular to the plane: the one candidate is off the circle.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, -1), GkVector3d(0, 0, 1), segment, 1));
    line = static_cast<GkLine*>(segment);
    ASSERT_EQ(1000, circle->IntersectWithLine(circle->GetNaturalInterval(), *line, line->GetNaturalInterval(), 1e-6,
                                              fallback, s));
    EXPECT_EQ(0, fallback);
    EXPECT_EQ(0u, s.GetSize());
    // A slanted line through a point of the circle.
    delete segment;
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
    GkEllipse* ellipse = new (ctx) GkEllipse(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                             GkExtent1d(0.0, 360.0), 2.0, 1.0, 3);
    GkBSplineCurve* segment = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(-3, 0, 0), GkVector3d(3, 0, 0), segment, 1));
    GkSolutionArray s;
    int fallback = -1;
    ASSERT_EQ(1000, static_cast<GkLine*>(segment)->IntersectWithEllipse(segment->GetNaturalInterval(), *ellipse,
                                                                        ellipse->GetNaturalInterval(), 1e-6,
                                                                        fallback, s));
    EXPECT_EQ(1, fallback);
    EXPECT_EQ(0u, s.GetSize());
    delete segment;
    delete ellipse;
}

} // namespace
