// Composite curves and chaining loose curves into composites.

#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The curve belongs to whoever receives it: a composite that takes it in deletes it, otherwise the
// test has to.
GkBSplineCurve* Line(const GkContext& ctx, GkVector3d a, GkVector3d b)
{
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
    return c;
}

// s is a fraction of the natural interval, 0 for the start and 1 for the end, so callers need not
// know the knots. It follows the curve's own direction and ignores the sense a composite gives it.
GkVector3d Point(const GkCurve& c, double s)
{
    const GkExtent1d in = c.GetNaturalInterval();
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(in.GetMin() + s * (in.GetMax() - in.GetMin()), p));
    return p;
}

double Dist(GkVector3d a, GkVector3d b) { return a.DistanceBetween(b); }

TEST(GkCompositeCurve, BreakValuesAndRecords)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, {0, 0, 0}, {1, 0, 0}));
    curves.Add(Line(ctx, {1, 0, 0}, {1, 1, 0}));
    GkTA<double> breaks(ctx);
    // Break i ends segment i and starts segment i + 1: 0.25 appears on both sides of the joint,
    // and 0.5 closes the second segment.
    breaks.Add(0.25);
    breaks.Add(0.5);
    GkCompositeCurve* open = new (ctx) GkCompositeCurve(3, curves, 0, nullptr, &breaks);
    // The first segment of an open composite has nothing before it, and 1e20 marks that free side.
    EXPECT_EQ(1e20, open->GetCurveSegment(0)->m_dStartBreak);
    EXPECT_EQ(0.25, open->GetCurveSegment(0)->m_dEndBreak);
    EXPECT_EQ(0.25, open->GetCurveSegment(1)->m_dStartBreak);
    EXPECT_EQ(0.5, open->GetCurveSegment(1)->m_dEndBreak);
    EXPECT_EQ(1, open->GetCurveSegment(1)->m_bSameSense);
    EXPECT_EQ(2, open->GetCurveSegment(1)->m_lTransitionCode);

    // a third curve at the front: every break value is 0 afterwards
    GkBSplineCurve* front = Line(ctx, {0, -1, 0}, {0, 0, 0});
    // The added curve becomes segment 0 with a sense of 0, and the two older segments move up by
    // one.
    ASSERT_EQ(1000, open->AddCurve(front, 0, 1, 1));
    ASSERT_EQ(3u, open->GetNumSegments());
    EXPECT_EQ(front, open->GetCurveSegment(0)->m_pCurve);
    EXPECT_EQ(0, open->GetCurveSegment(0)->m_bSameSense);
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(0.0, open->GetCurveSegment(i)->m_dStartBreak);
        EXPECT_EQ(0.0, open->GetCurveSegment(i)->m_dEndBreak);
    }
    // The outer ends of the three lines do not meet, so the closed state comes from the AddCurve
    // call and not from the geometry.
    EXPECT_EQ(1, open->IsClosed());
    {
        ReportCapture reports;
        // Three segments have the indexes 0 to 2. Index 3 gives a null pointer and one report of
        // 1001, so a caller must check the pointer before reading a field.
        EXPECT_EQ(nullptr, open->GetCurveSegment(3));
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_NE(nullptr, open->GetCurveSegment(2));
        // a container, not an evaluator
        GkVector3d p;
        EXPECT_EQ(1001, open->EvaluatePoint(0.0, p));
    }
    unsigned long dim = 0;
    int closed = 0;
    GkTA<GkCurve*> canon(ctx);
    GkTA<int> senses(ctx);
    ASSERT_EQ(1000, open->GetCanonical(dim, canon, closed, &senses));
    EXPECT_EQ(3u, dim);
    EXPECT_EQ(1, closed);
    ASSERT_EQ(3u, canon.GetSize());
    EXPECT_EQ(0, senses[0]);
    EXPECT_EQ(1, senses[2]);
    // curves and front still hold the addresses of the deleted curves and must not be used from
    // here on.
    delete open;  // deletes its three curves (ASan would see a leak otherwise)

    // without break values every break is 0
    GkTA<GkCurve*> one(ctx);
    one.Add(Line(ctx, {0, 0, 0}, {1, 0, 0}));
    GkCompositeCurve* plain = new (ctx) GkCompositeCurve(3, one, 0, nullptr, nullptr);
    // The composite is open here too, but without a break list the free side holds 0 and not 1e20.
    EXPECT_EQ(0.0, plain->GetCurveSegment(0)->m_dStartBreak);
    EXPECT_EQ(0.0, plain->GetCurveSegment(0)->m_dEndBreak);
    delete plain;
}

// The second line runs from 2 to 1 and has sense 0, so it is walked from 1 to 2. The joined curve
// therefore goes from 0 to 2 in one direction.
TEST(GkCompositeCurve, JoinedNurbFollowsTheSensesAndTransformMovesEverySegment)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, {0, 0, 0}, {1, 0, 0}));
    curves.Add(Line(ctx, {2, 0, 0}, {1, 0, 0}));  // used reversed
    GkTA<int> senses(ctx);
    senses.Add(1);
    senses.Add(0);
    GkCompositeCurve* c = new (ctx) GkCompositeCurve(3, curves, 0, &senses, nullptr);
    GkBSplineCurve* joined = nullptr;
    ASSERT_EQ(1000, c->MakeCompositeNurb(ctx, joined));
    ASSERT_NE(nullptr, joined);
    EXPECT_LT(Dist(Point(*joined, 0), {0, 0, 0}), 1e-12);
    EXPECT_LT(Dist(Point(*joined, 1), {2, 0, 0}), 1e-12);
    // The joined curve is a separate object: it is deleted on its own, and the composite stays
    // usable.
    delete joined;

    GkAxis2Placement shift;
    // The axes are the unit x and y directions, so the placement is a pure shift by 5 along z.
    shift.SetCanonical(GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    EXPECT_EQ(1000, c->Transform(shift, nullptr));
    // The segment's curve keeps its own direction: its start is still the point at x = 2, now
    // lifted to z = 5. The sense flag is what reverses it, not the transform.
    EXPECT_LT(Dist(Point(*c->GetCurveSegment(1)->m_pCurve, 0), {2, 0, 5}), 1e-12);
    delete c;
}

TEST(GkCompositeCurve, ChainsOutOfOrderAndReversedCurves)
{
    GkContext ctx{1000, 200, 200, 200};
    // middle, last (reversed), first, with small gaps at the joints
    GkTA<GkBSplineCurve*> in(ctx);
    GkBSplineCurve* middle = Line(ctx, {1, 0, 0}, {2, 0, 0});
    GkBSplineCurve* last = Line(ctx, {3, 0, 0}, {2.001, 0, 0});
    GkBSplineCurve* first = Line(ctx, {0, 0, 0}, {0.9995, 0, 0});
    in.Add(middle);
    in.Add(last);
    in.Add(first);
    GkTA<GkCompositeCurve*> out(ctx);
    // The gaps are 0.0005 between first and middle and 0.001 between middle and last, both under
    // the 0.01 passed here, so one chain results.
    ASSERT_EQ(1000, GkCompositeCurve::BuildCompositesFromCurves(ctx, in, 0, 0.0, 0.01, 0, 0, 0, 0, out));
    ASSERT_EQ(1u, out.GetSize());
    GkCompositeCurve* c = out[0];
    ASSERT_EQ(3u, c->GetNumSegments());
    EXPECT_EQ(0, c->IsClosed());
    // The composite holds the input curves themselves and not copies. Deleting it deletes them,
    // and the input list must not be used afterwards.
    EXPECT_EQ(first, c->GetCurveSegment(0)->m_pCurve);
    EXPECT_EQ(middle, c->GetCurveSegment(1)->m_pCurve);
    EXPECT_EQ(last, c->GetCurveSegment(2)->m_pCurve);
    EXPECT_EQ(0, c->GetCurveSegment(2)->m_bSameSense);
    // On chained curves the breaks record the size of the gap at each joint, and the two free ends
    // of the open chain carry 1e20.
    EXPECT_EQ(1e20, c->GetCurveSegment(0)->m_dStartBreak);
    EXPECT_NEAR(0.0005, c->GetCurveSegment(0)->m_dEndBreak, 1e-12);
    EXPECT_NEAR(0.001, c->GetCurveSegment(1)->m_dEndBreak, 1e-12);
    EXPECT_EQ(1e20, c->GetCurveSegment(2)->m_dEndBreak);
    delete c;
}

TEST(GkCompositeCurve, ChainingCases)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        const char* name;
        std::vector<std::pair<GkVector3d, GkVector3d>> lines;
        double B, D, E, F;
        unsigned long composites;
        // Expected segment counts in the order in which the composites come out; the closed state
        // is checked on the first composite alone.
        std::vector<unsigned long> segments;
        int closed;
    };
    // The square's last line ends 0.0001 from the start, close enough to close it. The bridged
    // case has a gap of 0.2, and the builder fills it with a line of its own, hence three segments
    // from two inputs. In the last case two lines start at (1, 0, 0); index 1 is taken and index 2
    // is left to form its own composite.
    const std::vector<Case> cases = {
        {"square closes", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0.0001, 0}}},
         0.01, 0, 0, 0, 1, {4}, 1},
        {"far apart", {{{0, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}}, 0.01, 0, 0, 0, 2, {1, 1}, 0},
        {"bridged gap", {{{0, 0, 0}, {1, 0, 0}}, {{1.2, 0, 0}, {2, 0, 0}}}, 0.01, 0.1, 0.5, 1.0, 1, {3}, 0},
        {"equal distances take the lower index", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         0.01, 0, 0, 0, 2, {2, 1}, 0},
    };
    for (const Case& k : cases) {
        GkTA<GkBSplineCurve*> in(ctx);
        for (auto& l : k.lines)
            in.Add(Line(ctx, l.first, l.second));
        GkTA<GkCompositeCurve*> out(ctx);
        ASSERT_EQ(1000, GkCompositeCurve::BuildCompositesFromCurves(ctx, in, 0, 0.0, k.B, 0, k.D, k.E, k.F, out))
            << k.name;
        ASSERT_EQ(k.composites, out.GetSize()) << k.name;
        for (unsigned long i = 0; i < out.GetSize(); ++i) {
            EXPECT_EQ(k.segments[i], out[i]->GetNumSegments()) << k.name;
            if (i == 0)
                EXPECT_EQ(k.closed, out[0]->IsClosed()) << k.name;
        }
        if (std::string(k.name) == "equal distances take the lower index")
            EXPECT_EQ(in[1], out[0]->GetCurveSegment(1)->m_pCurve);
        if (std::string(k.name) == "bridged gap") {
            // This line was made by the builder and is not in the input list. It runs exactly from
            // the end of one curve to the start of the next.
            GkCurve* bridge = out[0]->GetCurveSegment(1)->m_pCurve;
            EXPECT_LT(Dist(Point(*bridge, 0), {1, 0, 0}), 1e-12);
            EXPECT_LT(Dist(Point(*bridge, 1), {1.2, 0, 0}), 1e-12);
        }
        for (unsigned long i = 0; i < out.GetSize(); ++i)
            delete out[i];
    }
}

// A single curve of length 0.001, shorter than the 0.01 passed in, gets no composite. Nobody takes
// it over, so the caller still has to delete it, while the other curve goes with its composite.
TEST(GkCompositeCurve, ShortLoneCurveStaysWithTheCaller)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBSplineCurve*> in(ctx);
    GkBSplineCurve* tiny = Line(ctx, {0, 0, 0}, {0.001, 0, 0});
    GkBSplineCurve* other = Line(ctx, {5, 0, 0}, {6, 0, 0});
    in.Add(tiny);
    in.Add(other);
    GkTA<GkCompositeCurve*> out(ctx);
    ASSERT_EQ(1000, GkCompositeCurve::BuildCompositesFromCurves(ctx, in, 0, 0.0, 0.01, 0, 0, 0, 0, out));
    ASSERT_EQ(1u, out.GetSize());
    EXPECT_EQ(other, out[0]->GetCurveSegment(0)->m_pCurve);
    delete out[0];
    delete tiny;
}

TEST(GkCompositeCurveRegion, DoesNotOwnItsComposites)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, {0, 0, 0}, {1, 0, 0}));
    GkCompositeCurve* c = new (ctx) GkCompositeCurve(3, curves, 0, nullptr, nullptr);
    GkTA<unsigned long> values(ctx);
    values.Add(7);
    GkTA<GkCompositeCurve*> list(ctx);
    list.Add(c);
    ReportCapture reports;
    GkCompositeCurveRegion* region = new (ctx) GkCompositeCurveRegion(values, list);
    region->Dump();
    // A find position of 0 means that the captured text begins with this string; more text may
    // follow it.
    EXPECT_EQ(0u, reports.Text().find("GkCompositeCurveRegion  Num Composites = 1\nGkCompositeCurve  Num Segments = 1, Closed =0\n     Curve[0]=0x,  Same Sense=1\n"));
    delete region;
    // Read after the region is gone: the composite must still be alive and is deleted by the test.
    EXPECT_EQ(1u, c->GetNumSegments());
    delete c;
}

}  // namespace

namespace {

TEST(GkCompositeCurveOrientation, SquaresAndCircles)
{
    GkContext ctx{1000, 200, 200, 200};
    const GkVector3d c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int analytic = 0; analytic < 2; ++analytic) {
        GkTA<GkCurve*> forward(ctx), backward(ctx);
        GkTA<int> ones(ctx), zeros(ctx);
        for (int i = 0; i < 4; ++i) {
            GkBSplineCurve* l = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, c[i], c[(i + 1) % 4], l, analytic));
            forward.Add(l);
            ones.Add(1);
            zeros.Add(0);
        }
        // The same four curves in opposite order. With senses of 0 each is also walked backwards,
        // so the loop still chains but turns clockwise. Since the pointers are shared, only the
        // forward list is deleted below.
        for (int i = 3; i >= 0; --i)
            backward.Add(forward[i]);
        GkOrTy o = 0;
        // The box starts as a single point inside the square and is extended, not reset. A start
        // point outside the square would stay in the result and spoil the checks of 0 and 1.
        GkExtent2d box(GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5));
        ASSERT_EQ(1000, GkCompositeCurve::ComputeProjectedLoopOrientation(forward, ones, GkVector3d(0, 0, 1), o, &box));
        // 1 is counterclockwise and 2 clockwise, seen with the normal pointing at the viewer.
        EXPECT_EQ(1u, (unsigned)o) << analytic;
        EXPECT_EQ(0.0, box.GetMin().x);
        EXPECT_EQ(1.0, box.GetMax().y);
        ASSERT_EQ(1000, GkCompositeCurve::ComputeProjectedLoopOrientation(backward, zeros, GkVector3d(0, 0, 1), o, nullptr));
        EXPECT_EQ(2u, (unsigned)o) << analytic;
        // Turning the normal over swaps the answer for the same loop, and the length 2 shows that
        // it need not be a unit vector.
        ASSERT_EQ(1000, GkCompositeCurve::ComputeProjectedLoopOrientation(forward, ones, GkVector3d(0, 0, -2), o, nullptr));
        EXPECT_EQ(2u, (unsigned)o) << analytic;
        for (unsigned long i = 0; i < 4; ++i)
            delete forward[i];
    }
    // a clockwise circle about +z, tessellated
    GkAxis2Placement frame;
    // The second axis is -y, so the angle grows from +x towards -y, which is clockwise when seen
    // from +z.
    frame.SetCanonical(GkVector3d(3, 3, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0));
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 2.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, circle));
    GkTA<GkCurve*> one(ctx);
    GkTA<int> sense(ctx);
    one.Add(circle);
    sense.Add(1);
    GkOrTy o = 0;
    ASSERT_EQ(1000, GkCompositeCurve::ComputeProjectedLoopOrientation(one, sense, GkVector3d(0, 0, 1), o, nullptr));
    EXPECT_EQ(2u, (unsigned)o);
    delete circle;
    // nothing to orient
    ReportCapture reports;
    GkTA<GkCurve*> none(ctx);
    // An empty curve list is refused with 1001 although the sense list still has an entry.
    EXPECT_EQ(1001, GkCompositeCurve::ComputeProjectedLoopOrientation(none, sense, GkVector3d(0, 0, 1), o, nullptr));
}

// The box a loop's orientation gives is the box of its curves' polygons as
// Tessellate makes them, to the bit: over straight two-point pieces on
// knots of several lengths and origins, weighted or not, used forwards and
// reversed, down to knot intervals so short that halving them stops early.
TEST(GkCompositeCurveOrientation, StraightPiecesBoxedAsTessellated)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        double scale, lo, hi, weight;
        int reversed;
    };
    const Case cases[] = {{1.0, 0.0, 1.0, 1.0, 0},    {1.0, 0.0, 1.0, 1.0, 1},     {0.3, 0.1, 0.7, 1.0, 0},
                          {0.3, 0.1, 0.7, 1.0, 1},    {7e4, -3.0, 1e5, 1.0, 0},    {1.0, 0.0, 1.0, 3.0, 0},
                          {1.0, 0.0, 1.0, 3.0, 1},    {1.0, 5.0, 5.0 + 1e-7, 1.0, 0}, {1e-7, 0.0, 1e-7, 1.0, 1}};
    for (const Case& k : cases) {
        // At scale 1 the corners are (0.1, 0.2), (1.4, 0.3) and (0.5, 1.1), a counterclockwise
        // triangle. The scale leaves the first corner in place.
        const GkVector3d c[3] = {{0.1, 0.2, 0}, {0.1 + 1.3 * k.scale, 0.2 + 0.1 * k.scale, 0},
                                 {0.1 + 0.4 * k.scale, 0.2 + 0.9 * k.scale, 0}};
        GkTA<GkCurve*> loop(ctx);
        GkTA<int> senses(ctx);
        GkExtent2d expected;
        // Reversed, the pieces are taken last first, so that they still
        // chain: the triangle then turns clockwise.
        for (int n = 0; n < 3; ++n) {
            // Reversed, the pieces come as 2, 1, 0 and run c0 to c2, c2 to c1 and c1 to c0, so
            // each starts where the one before ended.
            const int i = k.reversed ? 2 - n : n;
            GkTA<GkVector3d> ends(ctx);
            ends.Add(c[i]);
            ends.Add(c[(i + 1) % 3]);
            GkTA<unsigned long> multiplicities(ctx);
            // Two points of degree 1 need 2 + 1 + 1 = 4 knots, which are the two end knots taken
            // twice.
            multiplicities.Add(2);
            multiplicities.Add(2);
            GkTA<double> knots(ctx), weights(ctx);
            knots.Add(k.lo);
            knots.Add(k.hi);
            weights.Add(1.0);
            weights.Add(k.weight);
            GkBSplineCurve* l = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 2, 1, ends, (GkBSplineCurveForm)0, multiplicities,
                                                            knots, (GkKnotType)0,
                                                            k.weight != 1.0 ? &weights : nullptr, nullptr, l));
            if (k.reversed) {
                GkExtent1d reversed;
                // The curve itself is turned round here, so its sense in the loop stays 1. It has
                // to happen before the tessellation below, so that both boxes come from the same
                // curve.
                ASSERT_EQ(1000, l->ReverseParameterization(l->GetNaturalInterval(), reversed));
            }
            GkTA<GkVector3d> points(ctx);
            ASSERT_EQ(1000, l->Tessellate(l->GetNaturalInterval(), 0.0, 10.0, 3, nullptr, &points));
            // The expected box gathers the points of all three pieces before it is compared.
            for (unsigned long j = 0; j < points.GetSize(); ++j)
                expected.AddPoint2d(GkVector2d(points[j].x, points[j].y));
            loop.Add(l);
            senses.Add(1);
        }
        GkOrTy o = 0;
        GkExtent2d box;
        ASSERT_EQ(1000, GkCompositeCurve::ComputeProjectedLoopOrientation(loop, senses, GkVector3d(0, 0, 1), o, &box));
        // Below a micrometre the polygon's steps are too short to turn.
        if (k.scale > 1e-3) {
            EXPECT_EQ(k.reversed ? 2u : 1u, (unsigned)o) << k.lo << " " << k.hi;
        }
        // The four comparisons are exact on purpose: a shortcut for straight pieces that rounds
        // differently from Tessellate fails here.
        EXPECT_EQ(expected.GetMin().x, box.GetMin().x) << k.lo << " " << k.hi;
        EXPECT_EQ(expected.GetMin().y, box.GetMin().y) << k.lo << " " << k.hi;
        EXPECT_EQ(expected.GetMax().x, box.GetMax().x) << k.lo << " " << k.hi;
        EXPECT_EQ(expected.GetMax().y, box.GetMax().y) << k.lo << " " << k.hi;
        for (unsigned long i = 0; i < loop.GetSize(); ++i)
            delete loop[i];
    }
}

}  // namespace
