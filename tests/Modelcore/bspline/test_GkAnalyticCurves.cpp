// Lines, ellipses and circles: their analytic data against their records,
// the polar conversion, and the mended edits.

#include "BSplineTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkEllipse.h"
#include "GkLine.h"
#include "GkPseudoBox.h"
#include "GkSolutionArray.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace bspline_tests;

namespace {

constexpr double kPi = 3.141592653589793;

// Adds one helper frame to CurveTest. The cases below create their own curves through ctx and free
// them with a plain delete, so a new case must pair each curve it makes with a delete.
class AnalyticCurveTest : public CurveTest {
protected:
    // A right-handed frame a quarter turn about z from the world's: its first axis is world y and
    // its second is minus world x. Swapped or ignored axes therefore show up in results. On a
    // circle of radius r in this frame, angle 0 lies at the origin plus r along y, and angle 90 at
    // the origin minus r along x.
    GkAxis2Placement Frame(GkVector3d origin)
    {
        GkAxis2Placement frame;
        frame.SetCanonical(origin, GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
        return frame;
    }
};

// ---------------------------------------------------------------------------
// Lines

TEST_F(AnalyticCurveTest, LineSegmentLengthAndEvaluation)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line));
    EXPECT_EQ(14010, line->GetType());
    EXPECT_TRUE(line->IsKindOf(14033));
    // The scale is the model length per unit of parameter. From (0,0,0) to (3,4,0) over [0, 1]
    // that is 5, and the direction is stored as the unit vector (0.6, 0.8, 0).
    EXPECT_DOUBLE_EQ(5.0, line->GetScale());
    EXPECT_DOUBLE_EQ(0.6, line->GetLineVector().x);
    GkVector3d out[3];
    // Asking for two derivatives fills three entries, the point first, so the buffer must hold one
    // more than the order asked for. The first derivative is scale times direction, 5 * (0.6, 0.8,
    // 0) = (3, 4, 0), and the second is zero because the line is linear in its parameter.
    ASSERT_EQ(1000, line->Evaluate(0.5, 2, 1, out));
    EXPECT_DOUBLE_EQ(1.5, out[0].x);
    EXPECT_DOUBLE_EQ(2.0, out[0].y);
    EXPECT_DOUBLE_EQ(3.0, out[1].x);
    EXPECT_DOUBLE_EQ(4.0, out[1].y);
    EXPECT_EQ(0.0, out[2].LengthSquared());
    EXPECT_DOUBLE_EQ(5.0, line->ApproximateLength(GkExtent1d(0, 1), 1));
    double length = 0.0;
    ASSERT_EQ(1000, line->Length(GkExtent1d(0, 1), 1e-9, length));
    EXPECT_NEAR(5.0, length, 1e-9);
    // Part of the domain gives its share of the length: (0.6 - 0.2) * 5 = 2.
    ASSERT_EQ(1000, line->Length(GkExtent1d(0.2, 0.6), 1e-9, length));
    EXPECT_NEAR(2.0, length, 1e-9);

    // The record is made on demand: degree 1 over the domain.
    qd_curve const* rec = line->GetQdNurbPointer();
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(1, rec->degree);
    EXPECT_EQ(3.0, rec->polygon->points[1].x);
    // The w of this point is -DBL_MAX and not 1, so code that takes it for a weight and divides by
    // it gets wrong coordinates.
    EXPECT_EQ(-DBL_MAX, rec->polygon->points[1].w);
    delete line;

    GkLine* none = nullptr;
    ReportCapture reports;
    // Two equal points give a length of zero and so no direction. The call answers 1007 and leaves
    // the caller's pointer as it was, which is why it starts out null.
    EXPECT_EQ(1007, GkLine::CreateLineSegment(ctx, 3, GkVector3d(1, 1, 1), GkVector3d(1, 1, 1), none));
    EXPECT_EQ(nullptr, none);
}

// The plain box of a segment over an interval is its two end points' box,
// bounds swapped where the segment runs down; the oriented box is the same
// whether asked alone or together with the plain one.
TEST_F(AnalyticCurveTest, LineBoxesOverAnInterval)
{
    GkLine* line = nullptr;
    // x rises from 1 to 4 while y falls from 5 to 1, so a box built from start and end without
    // sorting would have its y bounds the wrong way round. The z extent is flat at -2.
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(1, 5, -2), GkVector3d(4, 1, -2), line));
    // Expected corners come from start + t * (3, -4, 0). At 0.5 the point is (2.5, 3, -2) and at 1
    // it is (4, 1, -2), so the low corner takes x from the first and y from the second. The
    // interval [0.25, 0.25] has no width and gives the single point (1.75, 4, -2).
    struct Case {
        GkExtent1d interval;
        GkVector3d low, high;
    } const cases[] = {
        {GkExtent1d(0, 1), GkVector3d(1, 1, -2), GkVector3d(4, 5, -2)},
        {GkExtent1d(0.5, 1), GkVector3d(2.5, 1, -2), GkVector3d(4, 3, -2)},
        {GkExtent1d(0.25, 0.25), GkVector3d(1.75, 4, -2), GkVector3d(1.75, 4, -2)},
    };
    for (Case const& c : cases) {
        GkExtent3d plain;
        // Either box may be left out by passing null, and the three calls in this loop cover plain
        // only, oriented only and both.
        ASSERT_EQ(1000, line->CalculateBoundingBox(c.interval, &plain, nullptr));
        // Compared without a tolerance. The expected numbers are multiples of a quarter and are
        // exact as doubles.
        EXPECT_EQ(c.low.x, plain.GetMin().x);
        EXPECT_EQ(c.low.y, plain.GetMin().y);
        EXPECT_EQ(c.low.z, plain.GetMin().z);
        EXPECT_EQ(c.high.x, plain.GetMax().x);
        EXPECT_EQ(c.high.y, plain.GetMax().y);
        EXPECT_EQ(c.high.z, plain.GetMax().z);

        GkPseudoBox alone, together;
        GkExtent3d both;
        ASSERT_EQ(1000, line->CalculateBoundingBox(c.interval, nullptr, &alone));
        ASSERT_EQ(1000, line->CalculateBoundingBox(c.interval, &both, &together));
        // A byte comparison is stricter than ==, since it also tells 0.0 from -0.0. Asking for the
        // oriented box as well must not change one bit of the plain box.
        EXPECT_EQ(0, std::memcmp(&plain, &both, sizeof plain));
        GkVector3d a[3], t[3];
        // Axis k of the basis goes with interval k, so the two are compared under the same index.
        // A box with its axes in another order would fail here even if it enclosed the same
        // region.
        alone.GetBasis(a[0], a[1], a[2]);
        together.GetBasis(t[0], t[1], t[2]);
        GkExtent1d ai[3], ti[3];
        alone.GetIntervals(ai[0], ai[1], ai[2]);
        together.GetIntervals(ti[0], ti[1], ti[2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a[k].x, t[k].x);
            EXPECT_EQ(a[k].y, t[k].y);
            EXPECT_EQ(a[k].z, t[k].z);
            EXPECT_EQ(ai[k].GetMin(), ti[k].GetMin());
            EXPECT_EQ(ai[k].GetMax(), ti[k].GetMax());
        }
    }
    // A segment of some length has its direction as the oriented box's
    // first axis, along which the box spans the interval's length.
    GkPseudoBox oriented;
    ASSERT_EQ(1000, line->CalculateBoundingBox(GkExtent1d(0, 1), nullptr, &oriented));
    GkVector3d e0, e1, e2;
    oriented.GetBasis(e0, e1, e2);
    GkExtent1d i0, i1, i2;
    oriented.GetIntervals(i0, i1, i2);
    // The unit direction is (0.6, -0.8, 0), so this is the dot product of the first axis with it.
    // The absolute value accepts an axis that points either way along the segment.
    EXPECT_NEAR(1.0, std::fabs(e0.x * 0.6 - e0.y * 0.8), 1e-12);
    // Only the width is checked, not the bounds, because where the interval starts depends on the
    // sense of the axis. The other two widths are zero, as a segment has no thickness.
    EXPECT_NEAR(5.0, i0.GetMax() - i0.GetMin(), 1e-12);
    EXPECT_NEAR(0.0, i1.GetMax() - i1.GetMin(), 1e-12);
    EXPECT_NEAR(0.0, i2.GetMax() - i2.GetMin(), 1e-12);
    delete line;
}

TEST_F(AnalyticCurveTest, CanonicalLineIsUnboundedUntilTrimmed)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateCanonical(ctx, GkVector3d(1, 0, 0), GkVector3d(0, 2, 0), line));
    EXPECT_EQ(0, line->IsBounded());
    GkVector3d p, v;
    // The vector comes back as (0, 2, 0), with the length it was given, so making the direction
    // unit must not lose the 2.
    line->GetCanonical(p, v);
    EXPECT_EQ(1.0, p.x);
    EXPECT_EQ(2.0, v.y);
    qd_curve const* rec = line->GetQdNurbPointer();
    // The record needs finite knots even for a line without bounds. Degree 1 with two points takes
    // four knots, each end twice, so index 1 is still the start and index 3 the end. Readers of
    // the record see this finite span while IsBounded answers 0.
    EXPECT_EQ(-1234567.0, rec->knotvector->knots[1]);
    EXPECT_EQ(1234567.0, rec->knotvector->knots[3]);
    GkExtent1d unit(0, 1);
    // The line already holds the record asked for above, so this trims a line with a record, and
    // the bounded state must change all the same.
    ASSERT_EQ(1000, line->Trim(unit));
    EXPECT_EQ(1, line->IsBounded());
    delete line;
}

TEST_F(AnalyticCurveTest, LongDirectionIsMadeUnitAndTheScaleKept)
{
    // The point at t is point + t * scale * direction, with a direction
    // longer than 1 made unit first and one of length 1 or less kept.
    struct Case {
        const char* name;
        GkVector3d point, direction;
        GkExtent1d domain;
        double scale;
        GkVector3d vector; // the stored direction
        GkVector3d end;    // the point at the domain maximum
    };
    Case const cases[] = {
        {"long direction", GkVector3d(0, 0, 0), GkVector3d(0, 3, 0), GkExtent1d(0, 3), 1.0, GkVector3d(0, 1, 0),
         GkVector3d(0, 3, 0)},
        {"box edge from two corners", GkVector3d(1, 2, 3), GkVector3d(3, 4, 0), GkExtent1d(0, 1), 5.0,
         GkVector3d(0.6, 0.8, 0), GkVector3d(4, 6, 3)},
        {"unit direction", GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), GkExtent1d(0, 2), 2.0, GkVector3d(0, 0, 1),
         GkVector3d(1, 0, 4)},
        {"short direction", GkVector3d(0, 0, 0), GkVector3d(0, 0.5, 0), GkExtent1d(0, 1), 1.0, GkVector3d(0, 0.5, 0),
         GkVector3d(0, 0.5, 0)},
    };
    for (Case const& c : cases) {
        // The constructor takes the scale as given and returns no status, unlike
        // CreateLineSegment, which works the scale out from the two points.
        GkLine* line = new (ctx) GkLine(c.point, c.direction, c.domain, c.scale, 3);
        EXPECT_LT((line->GetLineVector() - c.vector).Length(), 1e-15) << c.name;
        EXPECT_EQ(c.scale, line->GetScale()) << c.name;
        GkVector3d start, end;
        // The two trailing pointers are null because only the end points are wanted.
        ASSERT_EQ(1000, line->GetEnds(start, end, nullptr, nullptr)) << c.name;
        EXPECT_LT((start - c.point).Length(), 1e-15) << c.name;
        EXPECT_LT((end - c.end).Length(), 1e-14) << c.name;
        // The record follows the analytic data.
        qd_curve const* rec = line->GetQdNurbPointer();
        ASSERT_NE(nullptr, rec) << c.name;
        // In a degree 1 record the second control point is the end of the curve, so the record and
        // the analytic data must put it in the same place.
        EXPECT_LT((GkVector3d(rec->polygon->points[1].x, rec->polygon->points[1].y, rec->polygon->points[1].z) - c.end)
                      .Length(),
                  1e-14)
            << c.name;
        delete line;
    }
}

TEST_F(AnalyticCurveTest, LineReversalReflectsTheInterval)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line));
    GkExtent1d reversed;
    // The call does two things: it reverses the line itself and maps the given interval into the
    // new parameter. On the domain [0, 1], t becomes 1 - t, so [0.2, 0.3] turns into [0.7, 0.8],
    // the new minimum coming from the old maximum.
    ASSERT_EQ(1000, line->ReverseParameterization(GkExtent1d(0.2, 0.3), reversed));
    EXPECT_DOUBLE_EQ(0.7, reversed.GetMin());
    EXPECT_DOUBLE_EQ(0.8, reversed.GetMax());
    GkVector3d p;
    // Parameter 0 now gives the former end point, which shows that the line was reversed and not
    // only the interval.
    line->EvaluatePoint(0.0, p);
    EXPECT_DOUBLE_EQ(3.0, p.x);
    EXPECT_DOUBLE_EQ(4.0, p.y);
    delete line;
}

TEST_F(AnalyticCurveTest, LineDegeneracyIsAModelLength)
{
    GkLine* tiny = nullptr;
    // The segment is 1e-6 long over the full domain [0, 1]. Its parameter width is 1, so the
    // answer has to come from the model length, which lies between the two tolerances.
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1e-6, 0, 0), tiny));
    EXPECT_EQ(1, tiny->IsDegenerate(1e-3));
    EXPECT_EQ(0, tiny->IsDegenerate(1e-9));
    delete tiny;
    GkLine* longLine = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(100, 0, 0), longLine));
    // The reverse situation: the trimmed domain is 1e-4 wide, below the tolerance of 1e-3, but the
    // scale is 100. A check of parameter width alone would call this line degenerate.
    GkExtent1d small(0, 1e-4);
    longLine->Trim(small);
    EXPECT_EQ(0, longLine->IsDegenerate(1e-3)); // 1e-2 long in the model
    delete longLine;
}

TEST_F(AnalyticCurveTest, LineEditsKeepTheGeometry)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line));
    // The same 5 units of length now spread over a parameter width of 10, so the scale drops to
    // 0.5. Both ends must stay where they were, now at 10 and 20.
    ASSERT_EQ(1000, line->EditParameterization(GkExtent1d(10, 20)));
    GkVector3d p;
    line->EvaluatePoint(10, p);
    EXPECT_NEAR(0.0, p.Length(), 1e-12);
    line->EvaluatePoint(20, p);
    EXPECT_NEAR(3.0, p.x, 1e-12);
    EXPECT_DOUBLE_EQ(0.5, line->GetScale());
    delete line;

    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line));
    line->GetQdNurbPointer(); // with a record, the record follows
    // With 0 as the second argument the end point moves and the start stays at the origin. The new
    // length of 10 over a domain of width 1 gives scale 10, and the direction changes to z.
    ASSERT_EQ(1000, line->EditEndPoint(GkVector3d(0, 0, 10), 0, nullptr));
    EXPECT_DOUBLE_EQ(10.0, line->GetScale());
    EXPECT_EQ(0.0, line->GetAnalDomain().GetMin());
    EXPECT_EQ(10.0, line->GetQdNurbPointer()->polygon->points[1].z);

    GkVector3d const twice(2, 2, 2), skew(2, 1, 1);
    // The default placement adds no turn or shift, so only the factors act. Equal factors of 2
    // double the scale from 10 to 20.
    ASSERT_EQ(1000, line->Transform(GkAxis2Placement(), &twice));
    EXPECT_DOUBLE_EQ(20.0, line->GetScale());
    ReportCapture reports;
    // Unequal factors are refused for a line too, although it would stay straight, and exactly one
    // report goes out.
    EXPECT_EQ(1001, line->Transform(GkAxis2Placement(), &skew));
    EXPECT_EQ(1, reports.Count(1003));
    EXPECT_NE(std::string::npos, reports.Text().find("Unable to scale analytical curves non-uniformly\n"));
    delete line;
}

TEST_F(AnalyticCurveTest, LineDestructionNoticeGoesOutOnce)
{
    // Run without and with a record, since destroying the line has to release a record in one case
    // and not in the other, and neither path may send the notice twice or drop it.
    for (int withRecord : {0, 1}) {
        GkLine* line = nullptr;
        ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line));
        if (withRecord)
            line->GetQdNurbPointer();
        // The probe outlives the line: its counter is read after the line is gone and the test
        // deletes it. Attaching it does not hand over ownership.
        DeathProbe* probe = new (ctx) DeathProbe();
        line->AddAttribute(probe);
        delete line;
        EXPECT_EQ(1, probe->destroyed) << withRecord;
        delete probe;
    }
}

TEST_F(AnalyticCurveTest, LineTessellationAndPointQueries)
{
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), line));
    GkTA<double> params(ctx);
    // Asking for 4 pieces gives 5 parameters, both ends included: 0, 0.25, 0.5, 0.75 and 1.
    ASSERT_EQ(1000, line->Tessellate(GkExtent1d(0, 1), 0, 0, 4, &params, nullptr));
    ASSERT_EQ(5UL, params.GetSize());
    EXPECT_EQ(0.25, params[1]);
    // Zero pieces still gives the two ends. The array is used again without clearing, so a size of
    // 2 also shows that the earlier five values were replaced.
    ASSERT_EQ(1000, line->Tessellate(GkExtent1d(0, 1), 0, 0, 0, &params, nullptr));
    EXPECT_EQ(2UL, params.GetSize());

    GkSolutionArray solutions;
    // Operation 4 asks for the farthest point. (2, 3, 0) lies over the middle of the segment, so
    // both ends are equally far, at sqrt(13), and both are returned.
    ASSERT_EQ(1000, line->GlobalPointSolveSTEP(GkExtent1d(0, 1), 4, GkVector3d(2, 3, 0), 1e-9, nullptr, nullptr, 1,
                                               solutions));
    ASSERT_EQ(2UL, solutions.GetSize());
    EXPECT_EQ(0.0, solutions[0].m_sStart[0]);
    EXPECT_EQ(1.0, solutions[1].m_sStart[0]);
    solutions.ReSet();
    // Operation 5 asks for a perpendicular foot. For x = 3 it would be at t = 0.75, outside [0,
    // 0.5], and it is dropped rather than moved to the limit.
    ASSERT_EQ(1000, line->GlobalPointSolveSTEP(GkExtent1d(0, 0.5), 5, GkVector3d(3, 1, 0), 1e-9, nullptr, nullptr, 0,
                                               solutions));
    EXPECT_EQ(0UL, solutions.GetSize());
    // Operation 3 asks for the closest point, and here the same foot at 0.75 is pulled back to the
    // interval's end at 0.5.
    ASSERT_EQ(1000, line->GlobalPointSolveSTEP(GkExtent1d(0, 0.5), 3, GkVector3d(3, 1, 0), 1e-9, nullptr, nullptr, 0,
                                               solutions));
    ASSERT_EQ(1UL, solutions.GetSize());
    EXPECT_EQ(0.5, solutions[0].m_sStart[0]);
    // The solution holds a pointer to the line and not a copy, so it must not be followed once the
    // line has been deleted.
    EXPECT_EQ(line, solutions[0].m_pObjects[0]);
    // The query leaves the line's own domain alone.
    EXPECT_EQ(1.0, line->GetAnalDomain().GetMax());
    delete line;
}

// ---------------------------------------------------------------------------
// Circles and ellipses

TEST_F(AnalyticCurveTest, CirclePointsLieAtTheRadiusWithPerpendicularTangents)
{
    GkVector3d const centre(1, -2, 3);
    GkCircle* circle = nullptr;
    ASSERT_EQ(1000, GkCircle::CreateCanonical(ctx, Frame(centre), 2.0, circle));
    EXPECT_EQ(14021, circle->GetType());
    // 14022 is the type an ellipse reports, so a circle also counts as an ellipse. 14033 is
    // answered by lines as well.
    EXPECT_TRUE(circle->IsKindOf(14022));
    EXPECT_TRUE(circle->IsKindOf(14033));
    EXPECT_EQ(1, circle->IsCircle());
    EXPECT_EQ(GK_BSPLINE_FORM_CIRCULAR_ARC, circle->GetCurveForm());
    for (int i = 0; i <= 40; ++i) {
        GkVector3d out[2];
        // Evaluate takes the record's parameter in [0, 1], not an angle. Forty steps pass through
        // the joints at 0.25, 0.5 and 0.75 as well as the seam.
        ASSERT_EQ(1000, circle->Evaluate(i / 40.0, 1, 1, out));
        GkVector3d const radius = out[0] - centre;
        EXPECT_NEAR(2.0, radius.Length(), 1e-12);
        // Dividing by the tangent's length takes out the parameter speed, which is not constant
        // along a rational arc, so the tolerance means the same at each sample.
        EXPECT_NEAR(0.0, radius.Dot(out[1]) / out[1].Length(), 1e-12);
        EXPECT_NEAR(0.0, radius.z, 1e-12);
    }
    GkVector3d top[2];
    // EvaluateSTEP takes degrees. At 90 the point lies along the frame's second axis, (-1, 0, 0),
    // which gives (-1, -2, 3) for this centre and radius 2.
    ASSERT_EQ(1000, circle->EvaluateSTEP(90, 1, 1, top));
    EXPECT_NEAR(0.0, top[0].DistanceBetween(centre + 2.0 * GkVector3d(-1, 0, 0)), 1e-12);
    delete circle;
}

TEST_F(AnalyticCurveTest, FullCirclePolarConversion)
{
    GkCircle* circle = nullptr;
    ASSERT_EQ(1000, GkCircle::CreateCanonical(ctx, GkAxis2Placement(), 2.0, circle));
    // A reference into the circle, not a copy. It reflects the record the circle has now, so it is
    // fetched anew after the degree change below.
    GkPolarConversion const& conv = circle->GetPolarConversion();
    ASSERT_EQ(1, conv.IsPolarConversionPossible());
    double const angles[5] = {0, 90, 180, 270, 360};
    ASSERT_EQ(5UL, conv.GetAngles().GetSize());
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(angles[i], conv.GetAngles()[i], 1e-9);
    // Flags belong to the spans between neighbouring angles, so there are four flags for five
    // angles.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, conv.GetExactFlags()[i]);
    double u = 0;
    int exact = 0;
    // By symmetry 45 degrees is halfway through the first span, which covers u from 0 to 0.25.
    ASSERT_EQ(1000, conv.ConvertToNURBSParameter(45, u, exact));
    EXPECT_NEAR(0.125, u, 1e-12);
    // The link between angle and parameter is not linear inside a span. A proportional rule would
    // give 30 / 360 = 0.0833, while the rational quadratic reaches 30 degrees at 0.0852703.
    ASSERT_EQ(1000, conv.ConvertToNURBSParameter(30, u, exact));
    EXPECT_NEAR(0.0852703, u, 1e-7);
    double angle = 0;
    ASSERT_EQ(1000, conv.ConvertToPolarParameter(u, angle, exact));
    EXPECT_NEAR(30.0, angle, 1e-9);
    GkVector3d p;
    circle->EvaluatePoint(u, p);
    EXPECT_NEAR(std::cos(kPi / 6) * 2, p.x, 1e-12);
    ReportCapture reports;
    // Angles past the end are refused and not wrapped round to 1 degree.
    EXPECT_EQ(1001, conv.ConvertToNURBSParameter(361, u, exact));

    // Every record swap refreshes the conversion: a cubic record has none.
    ASSERT_EQ(1000, circle->DegreeElevate(3));
    EXPECT_EQ(0, circle->GetPolarConversion().IsPolarConversionPossible());
    delete circle;
}

TEST_F(AnalyticCurveTest, ArcOffTheAxisHasNoConversion)
{
    // The arc covers 90 degrees, just like the quarter circle in the next test. What differs is
    // its start at 30, off the frame's axes, and that alone rules out the conversion.
    GkCircle* arc = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkExtent1d(30, 120), 1.0, 3);
    EXPECT_EQ(0, arc->GetPolarConversion().IsPolarConversionPossible());
    GkVector3d p;
    // Parameter 0 is the start of the arc and not angle 0, so x is cos(30 degrees).
    arc->EvaluatePoint(0.0, p);
    EXPECT_NEAR(std::cos(kPi / 6), p.x, 1e-12);
    delete arc;
}

TEST_F(AnalyticCurveTest, QuarterCircleConversionEnds)
{
    GkCircle* arc = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkExtent1d(0, 90), 1.0, 3);
    GkPolarConversion const& conv = arc->GetPolarConversion();
    ASSERT_EQ(1, conv.IsPolarConversionPossible());
    double u = -1;
    int exact = 0;
    // The end must come out as exactly 1.0, since a value a hair above would fall outside the
    // record's domain.
    ASSERT_EQ(1000, conv.ConvertToNURBSParameter(90, u, exact));
    EXPECT_EQ(1.0, u);
    // An angle 5e-7 degrees past the end is pulled onto it and counts as exact, while a whole
    // degree past it is refused below.
    ASSERT_EQ(1000, conv.ConvertToNURBSParameter(90 + 5e-7, u, exact));
    EXPECT_EQ(1.0, u);
    EXPECT_EQ(1, exact);
    ReportCapture reports;
    EXPECT_EQ(1001, conv.ConvertToNURBSParameter(91, u, exact));
    delete arc;
}

TEST_F(AnalyticCurveTest, ZeroRadiusMakesNoRecord)
{
    ReportCapture reports;
    // A constructor has no status to return, so the reports are the one sign of trouble and the
    // capture must exist before this line. The object is still made, knows its type and can be
    // deleted.
    GkCircle* circle = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkExtent1d(0, 360), 0.0, 3);
    EXPECT_EQ(3, reports.Count(1005));
    EXPECT_GE(reports.Count(1007), 1);
    ASSERT_NE(nullptr, circle);
    EXPECT_EQ(14021, circle->GetType());
    delete circle;
}

TEST_F(AnalyticCurveTest, EllipseRecordStepParameterAndInversion)
{
    GkEllipse* e = nullptr;
    ASSERT_EQ(1000, GkEllipse::CreateCanonical(ctx, GkAxis2Placement(), 2.0, 1.0, e));
    EXPECT_EQ(14022, e->GetType());
    EXPECT_EQ(GK_BSPLINE_FORM_ELLIPTIC_ARC, e->GetCurveForm());
    qd_curve const* rec = e->GetQdNurbPointer();
    // Degree 2 with both end knots tripled and the inner ones doubled: four spans, one per
    // quadrant. Twelve knots less three leaves nine control points. The field last is the index of
    // the final knot, hence 11 and not 12.
    double const knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    ASSERT_EQ(11, rec->knotvector->last);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(knots[i], rec->knotvector->knots[i], 1e-15);
    // The ellipse is full and starts on its axis like the circle above, but its radii differ, so
    // there is no polar conversion.
    EXPECT_EQ(0, e->GetPolarConversion().IsPolarConversionPossible());
    GkVector3d out[3];
    ASSERT_EQ(1000, e->EvaluateSTEP(90, 0, 1, out));
    EXPECT_NEAR(0.0, out[0].DistanceBetween(GkVector3d(0, 1, 0)), 1e-12);
    // An angle past the end is held at 360 and gives (2, 0, 0). Wrapping it to 40 would give about
    // (1.53, 0.64, 0). The polar conversion, in contrast, refuses 361.
    ASSERT_EQ(1000, e->EvaluateSTEP(400, 0, 1, out));
    EXPECT_NEAR(0.0, out[0].DistanceBetween(GkVector3d(2, 0, 0)), 1e-12);
    ReportCapture reports;
    // The buffer has room for the second derivative, so the refusal concerns the order asked for
    // and not the space.
    EXPECT_EQ(1001, e->EvaluateSTEP(45, 2, 1, out));
    double a = -1;
    // The seam point belongs to both 0 and 360, and inversion answers 0.
    ASSERT_EQ(1000, e->STEPInversion(GkVector3d(2, 0, 0), a));
    EXPECT_EQ(0.0, a);
    // Angles come back in the range from 0 up to 360, so the point below the centre is 270 and not
    // -90.
    ASSERT_EQ(1000, e->STEPInversion(GkVector3d(0, -1, 0), a));
    EXPECT_NEAR(270.0, a, 1e-12);
    // A point off the ellipse is refused. Inversion does not look for the nearest point.
    EXPECT_EQ(1001, e->STEPInversion(GkVector3d(3, 0, 0), a));
    // Every record point lies on the ellipse.
    for (int i = 0; i <= 20; ++i) {
        GkVector3d p;
        e->EvaluatePoint(i / 20.0, p);
        // The implicit equation x^2 / 4 + y^2 = 1 tests the record against the radii without using
        // any angle.
        EXPECT_NEAR(1.0, p.x * p.x / 4 + p.y * p.y, 1e-12);
    }
    delete e;
}

TEST_F(AnalyticCurveTest, EllipseTrimReverseAndDomain)
{
    GkEllipse* e = nullptr;
    ASSERT_EQ(1000, GkEllipse::CreateCanonical(ctx, GkAxis2Placement(), 2.0, 1.0, e));
    GkCurve* copy = nullptr;
    // The copy is taken before the trim, and trimming the original must leave it whole, as the
    // second half is cut from it below.
    ASSERT_EQ(1000, e->Copy(ctx, copy));
    GkExtent1d firstHalf(0, 0.5);
    // Trim works in the record's parameter. The knot 0.5 is the joint after two quadrants, so it
    // matches 180 degrees.
    ASSERT_EQ(1000, e->Trim(firstHalf));
    EXPECT_NEAR(0.0, e->GetStartAngleDeg(), 1e-9);
    EXPECT_NEAR(180.0, e->GetEndAngleDeg(), 1e-9);
    GkEllipse* second = static_cast<GkEllipse*>(copy);
    GkExtent1d secondHalf(0.5, 1);
    ASSERT_EQ(1000, second->Trim(secondHalf));
    EXPECT_NEAR(180.0, second->GetStartAngleDeg(), 1e-9);
    // The end stays 360 and is not folded to 0, which would make the interval run backward.
    EXPECT_EQ(360.0, second->GetEndAngleDeg());
    delete copy;
    delete e;

    GkEllipse* arc = new (ctx) GkEllipse(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                         GkExtent1d(30, 120), 2.0, 1.0, 3);
    GkVector3d before[1];
    arc->EvaluateSTEP(30, 0, 1, before);
    GkExtent1d reversed;
    // Reversal flips the second axis and replaces each angle a by 360 - a, so [30, 120] becomes
    // [240, 330]. This keeps the angles rising while the arc is run the other way.
    ASSERT_EQ(1000, arc->ReverseParameterization(arc->GetNaturalInterval(), reversed));
    EXPECT_NEAR(240.0, arc->GetStartAngleDeg(), 1e-12);
    EXPECT_NEAR(330.0, arc->GetEndAngleDeg(), 1e-12);
    EXPECT_NEAR(-1.0, arc->GetPosition()->GetYAxis().y, 1e-15);
    GkVector3d after[1];
    // What was at 30 is now at 330: sin(330) is -0.5, and with the second axis negated the point's
    // y is again 0.5.
    arc->EvaluateSTEP(330, 0, 1, after);
    EXPECT_NEAR(0.0, before[0].DistanceBetween(after[0]), 1e-12);

    // The domain of an arc stays inside [0, 360] and runs forward.
    ReportCapture reports;
    EXPECT_EQ(1007, arc->AdjustSTEPInterval(GkExtent1d(-10, 90)));
    EXPECT_EQ(1007, arc->AdjustSTEPInterval(GkExtent1d(90, 90)));
    // Neither refused interval may leave a trace, so the start is still the one set by the
    // reversal.
    EXPECT_NEAR(240.0, arc->GetStartAngleDeg(), 1e-12);
    ASSERT_EQ(1000, arc->AdjustSTEPInterval(GkExtent1d(0, 90)));
    // One span of degree 2 has six knots, so the last index is 5. The record must have followed
    // the new 90 degree domain.
    EXPECT_EQ(5, arc->GetQdNurbPointer()->knotvector->last); // one span
    delete arc;
}

TEST_F(AnalyticCurveTest, EllipseTransformNeedsUniformScale)
{
    GkEllipse* e = nullptr;
    ASSERT_EQ(1000, GkEllipse::CreateCanonical(ctx, Frame(GkVector3d(1, 0, 0)), 2.0, 1.0, e));
    GkVector3d const twice(2, 2, 2), skew(2, 1, 1);
    // Scaling works about the world origin, so besides the radii it moves the centre from x = 1 to
    // x = 2.
    ASSERT_EQ(1000, e->Transform(GkAxis2Placement(), &twice));
    EXPECT_DOUBLE_EQ(4.0, e->GetXRadius());
    EXPECT_DOUBLE_EQ(2.0, e->GetYRadius());
    EXPECT_DOUBLE_EQ(2.0, e->GetPosition()->GetOrigin().x);
    GkVector3d p[1], q;
    e->EvaluateSTEP(0, 0, 1, p);
    // The start is evaluated by angle and again through the record. Agreement shows that both were
    // scaled together.
    e->EvaluatePoint(0.0, q);
    EXPECT_NEAR(0.0, p[0].DistanceBetween(q), 1e-12);
    ReportCapture reports;
    EXPECT_EQ(1001, e->Transform(GkAxis2Placement(), &skew));
    EXPECT_EQ(1, reports.Count(1003));
    delete e;
}

TEST_F(AnalyticCurveTest, EllipsePointSolveLeavesTheCurveWhole)
{
    GkEllipse* e = nullptr;
    ASSERT_EQ(1000, GkEllipse::CreateCanonical(ctx, GkAxis2Placement(), 2.0, 1.0, e));
    // The pointer is kept to compare identity later. An equal but rebuilt record would fail the
    // check.
    qd_curve* record = e->GetQdNurbPointer();
    GkSolutionArray solutions;
    ReportCapture reports; // the general solver may not answer yet
    // The status is left out on purpose. What counts is that the smaller interval given here does
    // not stay behind as the curve's domain.
    e->GlobalPointSolveSTEP(GkExtent1d(0, 90), 3, GkVector3d(3, 3, 0), 1e-9, nullptr, nullptr, 0, solutions);
    EXPECT_EQ(0.0, e->GetStartAngleDeg());
    EXPECT_EQ(360.0, e->GetEndAngleDeg());
    EXPECT_EQ(record, e->GetQdNurbPointer());
    delete e;
}

TEST_F(AnalyticCurveTest, CircleDumpLines)
{
    GkCircle* circle = nullptr;
    ASSERT_EQ(1000, GkCircle::CreateCanonical(ctx, GkAxis2Placement(), 1.0, circle));
    ReportCapture capture;
    circle->Dump();
    std::string const text = capture.Text();
    // Position 0 means nothing is printed ahead of the circle's own line. The ellipse's line
    // follows, since a circle is an ellipse with both radii equal.
    EXPECT_EQ(0u, text.find("GkCircle - Radius = 1.0000000000000000\n"
                            "GkEllipse - Radius1 = 1.0000000000000000, Radius2 = 1.0000000000000000\n"));
    EXPECT_NE(std::string::npos, text.find("GkBSplineCurve = "));
    delete circle;
}

// ---------------------------------------------------------------------------
// Records made on demand

// Whether a curve holds a record, asked without making one.
struct RecordOf : GkBSplineCurve {
    // The member is named through the derived struct so that access to it is allowed, then applied
    // to any base curve; no RecordOf object is ever made. GetQdNurbPointer cannot serve here
    // because asking it makes the record.
    static bool Held(GkBSplineCurve const& c) { return c.*(&RecordOf::m_pNurb) != nullptr; }
};

// Arcs are made without a record. The record made on first demand, after the
// analytic data were edited, equals the record of an arc that had one all
// along through the same edits, and so do the polar conversion and the fast
// point drop that rests on it.
TEST_F(AnalyticCurveTest, RecordMadeOnDemandEqualsOneKeptAllAlong)
{
    GkAxis2Placement const turn = Frame(GkVector3d(1, -2, 3));
    GkVector3d const two(2, 2, 2);
    struct Case {
        char const* name;
        double r1, r2;
    } const cases[] = {{"circle", 3.0, 3.0}, {"ellipse", 3.0, 2.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal radii select GkCircle, so one body runs for both classes through a GkEllipse
        // pointer.
        auto make = [&]() -> GkEllipse* {
            GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
            if (c.r1 == c.r2)
                return new (ctx) GkCircle(o, x, y, GkExtent1d(0, 360), c.r1, 3);
            return new (ctx) GkEllipse(o, x, y, GkExtent1d(0, 360), c.r1, c.r2, 3);
        };
        GkEllipse* kept = make();
        GkEllipse* lazy = make();
        EXPECT_FALSE(RecordOf::Held(*lazy));
        ASSERT_NE(nullptr, kept->GetQdNurbPointer());
        // Both arcs get the same edits in the same order. One carries its record through them, the
        // other changes only its analytic data.
        for (GkEllipse* e : {kept, lazy}) {
            ASSERT_EQ(1000, e->AdjustSTEPInterval(GkExtent1d(30, 200)));
            ASSERT_EQ(1000, e->Transform(turn, &two));
        }
        // The edits themselves must not have made a record. Without this check the comparison
        // below could pass on two records that were both edited.
        EXPECT_FALSE(RecordOf::Held(*lazy));
        ExpectSameRecord(kept->GetQdNurbPointer(), lazy->GetQdNurbPointer(), 1e-12);
        EXPECT_EQ(kept->GetPolarConversion().IsPolarConversionPossible(),
                  lazy->GetPolarConversion().IsPolarConversionPossible());
        GkVector3d const point = turn.GetOrigin() + GkVector3d(4, 5, 6);
        // Each result array gets its own row of four, so the second drop does not write over the
        // first.
        GkSolution buffer[2][4];
        GkSolutionArray first(4, buffer[0]), second(4, buffer[1]);
        // The status is kept and not compared with a fixed value, because this arc may be one the
        // fast drop declines. The requirement is that both arcs are treated alike.
        long const statusA = kept->DropPointFast(GkExtent1d(0, 1), 3, point, nullptr, 1e-9, nullptr, 0, first);
        // Asked before it has a record, an arc makes it for the drop.
        GkEllipse* fresh = make();
        ASSERT_EQ(1000, fresh->AdjustSTEPInterval(GkExtent1d(30, 200)));
        ASSERT_EQ(1000, fresh->Transform(turn, &two));
        EXPECT_EQ(statusA, fresh->DropPointFast(GkExtent1d(0, 1), 3, point, nullptr, 1e-9, nullptr, 0, second));
        ASSERT_EQ(first.GetSize(), second.GetSize());
        for (unsigned long i = 0; i < first.GetSize(); ++i)
            EXPECT_NEAR(first[i].m_sStart[0], second[i].m_sStart[0], 1e-12);
        delete fresh;
        delete kept;
        delete lazy;
    }
}

} // namespace
