// Recognising lines, straight stretches, planar curves and curves on a plane
// by sampling against a tolerance.

#include "BSplineTestSupport.h"

namespace {

using namespace bspline_tests;

using Recognition = CurveTest;

TEST_F(Recognition, CollinearCubicIsALine)
{
    GkBSplineCurve* c = Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    GkVector3d base, vec;
    ASSERT_EQ(1, c->IsLine(10, 1e-9, base, vec));
    EXPECT_LT(base.DistanceBetween(GkVector3d(0, 0, 0)), 1e-15);
    EXPECT_LT(vec.DistanceBetween(GkVector3d(3, 0, 0)), 1e-14);
    // straight, but with a vanishing start derivative: not a line
    GkBSplineCurve* stalled = Curve({P3(0, 0, 0), P3(0, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    EXPECT_EQ(0, stalled->IsLine(10, 1e-9, base, vec));
    // a bend beyond the tolerance
    GkBSplineCurve* bent = Curve({P3(0, 0, 0), P3(1, 0.01, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {}));
    EXPECT_EQ(0, bent->IsLine(10, 1e-4, base, vec));
    // the line runs along the start derivative, which leans by 0.01 per unit
    EXPECT_EQ(1, bent->IsLine(10, 0.05, base, vec));
    delete c;
    delete stalled;
    delete bent;
}

TEST_F(Recognition, StraightStretchesAndClosedCurves)
{
    // straight on [0, 0.5] (first span), bent beyond
    GkBSplineCurve* c =
        Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0), P3(4, 3, 0)}, 3, Clamped(3, {0.5}));
    GkVector3d s, v;
    EXPECT_EQ(1, c->IsSegmentLine(GkExtent1d(0.0, 0.5), 8, 1e-9, s, v));
    EXPECT_LT(s.DistanceBetween(GkVector3d(0, 0, 0)), 1e-15);
    EXPECT_EQ(0, c->IsSegmentLine(GkExtent1d(0.0, 1.0), 8, 1e-3, s, v));
    // a closed curve is never a straight stretch
    GkBSplineCurve* loop =
        Curve({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(0, 0, 0)}, 3, Clamped(3, {0.5}));
    ReportCapture reports;
    EXPECT_EQ(0, loop->IsSegmentLine(GkExtent1d(0.0, 1.0), 2, 1e-6, s, v));
    delete c;
    delete loop;
}

TEST_F(Recognition, PlanarPolygonsAndCurvesOnAPlane)
{
    // three control points are always planar
    GkBSplineCurve* q = Curve({P3(0, 0, 0), P3(1, 2, 3), P3(4, -1, 2)}, 2, Clamped(2, {}));
    EXPECT_EQ(1, q->IsPlanar(1e-9));
    // a tilted planar polygon (z = x + y) and a twisted one
    GkBSplineCurve* flat = Curve({P3(0, 0, 0), P3(1, 0, 1), P3(1, 1, 2), P3(0, 2, 2), P3(-1, 1, 0)}, 3, Clamped(3, {0.5}));
    EXPECT_EQ(1, flat->IsPlanar(1e-9));
    GkBSplineCurve* twisted =
        Curve({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 1), P3(0, 0, 2)}, 3, Clamped(3, {0.5}));
    EXPECT_EQ(0, twisted->IsPlanar(1e-3));
    // on the plane z = x + y: flag 1 and the largest distance
    GkVector3d n(1, 1, -1);
    n.Unitize();
    int on = -1;
    double largest = -1;
    ASSERT_EQ(1000, flat->IsOnPlane(GkVector3d(0, 0, 0), n, 1e-9, on, largest));
    EXPECT_EQ(1, on);
    EXPECT_LT(largest, 1e-12);
    // the plane z = 0: the ends are off it beyond a small tolerance, the
    // largest distance is left as it was
    largest = 42.0;
    ASSERT_EQ(1000, flat->IsOnPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 0.1, on, largest));
    EXPECT_EQ(0, on);
    EXPECT_EQ(42.0, largest);
    // within a loose tolerance at the three samples but not at every control point
    GkBSplineCurve* hump = Curve({P3(0, 0, 0), P3(1, 0, 0.5), P3(2, 0, -0.5), P3(3, 0, 0)}, 3, Clamped(3, {}));
    ASSERT_EQ(1000, hump->IsOnPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 0.2, on, largest));
    EXPECT_EQ(0, on);
    EXPECT_NEAR(0.5, largest, 1e-12);
    delete q;
    delete flat;
    delete twisted;
    delete hump;
}

TEST_F(Recognition, ArcsGiveTheirCentreRadiusAndTurn)
{
    // Arcs of every size of turn, about a slanted frame; the turn read at the
    // curve's end (a full circle reads 360, not 0).
    GkVector3d const centre(0.5, -2.0, 3.0);
    GkVector3d x(1.0, 2.0, 0.5), z(-2.0, 1.0, 0.0);
    ASSERT_EQ(1000, x.Unitize());
    ASSERT_EQ(1000, z.Unitize());
    GkVector3d y = z * x;
    ASSERT_EQ(1000, y.Unitize());
    GkAxis2Placement frame;
    ASSERT_EQ(1000, frame.SetCanonical(centre, x, y));
    struct Case {
        double radius, start, end;
    } const cases[] = {{1.0, 0.0, 30.0}, {2.5, 10.0, 100.0}, {0.1, 0.0, 180.0}, {3.0, 45.0, 315.0},
                       {1.0, 0.0, 360.0}, {7.0, 200.0, 359.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.end);
        GkBSplineCurve* arc = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, c.radius, c.start, c.end,
                                                            GK_NURB_CIRCLE_QUADRATIC, arc));
        GkAxis2Placement found;
        double radius = 0.0, a0 = -1.0, a1 = -1.0;
        ASSERT_EQ(1, arc->IsArc(5, 1e-9, found, radius, a0, a1));
        EXPECT_NEAR(c.radius, radius, 1e-12 * c.radius);
        EXPECT_LT(found.GetOrigin().DistanceBetween(centre), 1e-12);
        EXPECT_NEAR(1.0, std::fabs(found.GetZAxis().Dot(z)), 1e-12);
        EXPECT_EQ(0.0, a0);
        EXPECT_NEAR(c.end - c.start, a1, 1e-9);
        GkVector3d start, end;
        ASSERT_EQ(1000, arc->EvaluatePoint(arc->GetNaturalInterval().GetMin(), start));
        ASSERT_EQ(1000, arc->EvaluatePoint(arc->GetNaturalInterval().GetMax(), end));
        EXPECT_LT((start - found.GetOrigin()).Dot(found.GetYAxis()), 1e-12 * c.radius);
        delete arc;
    }
    // Off the circle beyond the tolerance: a quarter circle with a pole moved.
    GkBSplineCurve* bent = Curve({{1, 0, 0, 1}, {0.75, 0.75, 0, 0.75}, {0, 1, 0, 1}}, 2, Clamped(2, {}));
    GkAxis2Placement found;
    double radius = 0.0, a0 = 0.0, a1 = 0.0;
    EXPECT_EQ(0, bent->IsArc(5, 1e-9, found, radius, a0, a1));
    delete bent;
}

TEST_F(Recognition, ArcTestKeepsTheDegeneracyAnswerOfItsCurve)
{
    // The arc test hands back the degeneracy test's answer at the same
    // tolerance, and answers as it does without being asked for it: curves of
    // every kind, a line (its own degeneracy test) among them.
    GkAxis2Placement frame;
    ASSERT_EQ(1000, frame.SetCanonical(GkVector3d(1.0, -2.0, 0.5), GkVector3d(0.6, 0.8, 0.0),
                                       GkVector3d(0.0, 0.0, 1.0)));
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 2.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        circle));
    GkBSplineCurve* half = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 0.5, 30.0, 210.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        half));
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 2, 3), line, 1));
    GkBSplineCurve* shortLine = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 1, 1), GkVector3d(1, 1, 1 + 1e-10),
                                                      shortLine, 1));
    ASSERT_TRUE(line->IsKindOf(GK_TYPE_LINE));
    ASSERT_TRUE(shortLine->IsKindOf(GK_TYPE_LINE));
    struct Case {
        char const* name;
        GkBSplineCurve* curve;
        int arc, degenerate;
    } const cases[] = {
        {"pole", Curve({P3(1, 2, 3), P3(1, 2, 3), P3(1, 2, 3)}, 2, Clamped(2, {})), 0, 1},
        {"circle", circle, 1, 0},
        {"half circle", half, 1, 0},
        {"bent quarter", Curve({{1, 0, 0, 1}, {0.75, 0.75, 0, 0.75}, {0, 1, 0, 1}}, 2, Clamped(2, {})), 0, 0},
        {"straight cubic", Curve({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, Clamped(3, {})), 0, 0},
        {"closed square", Curve({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(0, 0, 0)}, 3,
                                Clamped(3, {0.5})),
         0, 0},
        {"line", line, 0, 0},
        {"short line", shortLine, 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.curve);
        EXPECT_EQ(c.degenerate, c.curve->IsDegenerate(1e-9));
        GkAxis2Placement asked, plain;
        double radius = -1.0, a0 = -1.0, a1 = -1.0, r = -1.0, b0 = -1.0, b1 = -1.0;
        int degenerate = -1;
        EXPECT_EQ(c.arc, c.curve->IsArc(5, 1e-9, asked, radius, a0, a1, &degenerate));
        EXPECT_EQ(c.degenerate, degenerate);
        EXPECT_EQ(c.arc, c.curve->IsArc(5, 1e-9, plain, r, b0, b1));
        EXPECT_EQ(r, radius);
        EXPECT_EQ(b0, a0);
        EXPECT_EQ(b1, a1);
        GkVector3d const pairs[3][2] = {{plain.GetOrigin(), asked.GetOrigin()},
                                        {plain.GetXAxis(), asked.GetXAxis()},
                                        {plain.GetYAxis(), asked.GetYAxis()}};
        for (auto const& pair : pairs) {
            EXPECT_EQ(pair[0].x, pair[1].x);
            EXPECT_EQ(pair[0].y, pair[1].y);
            EXPECT_EQ(pair[0].z, pair[1].z);
        }
        delete c.curve;
    }
}

}  // namespace
