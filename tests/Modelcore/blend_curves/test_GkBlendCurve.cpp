// Blend curves through stations: arcs, corners, Hermite-type and two-sided
// blends, the blend scale, the debug text and the refused inputs.

#include "GkBlendCurve.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Weight 1 and the zeros after it are the same for each station built here, so rows differ only in
// position, normal, derivatives and continuity. The derivatives are listed from the first order
// up; an empty list leaves a station with position alone.
GkBlendPoint Station(GkVector3d p, GkVector3d normal, std::initializer_list<GkVector3d> derivs,
                     unsigned long continuity)
{
    GkTA<GkVector3d> d(0, nullptr, 0);
    for (GkVector3d const& v : derivs)
        d.Add(v);
    return GkBlendPoint(p, d, continuity, &normal, 1.0, 0.0, 0.0);
}

// Takes f as a fraction of the curve's natural interval, so checks need not know its parameter
// range. Evaluation fills the point and the derivatives up to the order asked; with four places in
// the buffer, order must not exceed 3. The check is an EXPECT because GoogleTest's ASSERT macros
// cannot be used in a function that returns a value.
GkVector3d At(GkBSplineCurve const& c, double f, unsigned long order = 0)
{
    GkVector3d out[4];
    GkExtent1d const r = c.GetNaturalInterval();
    EXPECT_EQ(1000, c.Evaluate(r.Evaluate(f), order, f >= 1.0, out));
    return out[order];
}

// The tolerance applies to each coordinate on its own, and 0.0 asks for equal values.
void ExpectNear(GkVector3d const& want, GkVector3d const& got, double tol, const char* what)
{
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

GkVector3d const kZero(0, 0, 0);

// One table: each row builds one curve through two stations and checks it
// by hand-known geometry.
TEST(GkBlendCurve, CurvesByType)
{
    GkContext ctx{1000, 200, 200, 200};
    double const h = std::sqrt(0.5);
    // The check is a plain function pointer, so the lambdas in the table can capture nothing and
    // must work out their own constants. The last two members have defaults, which lets rows
    // without a long arc or a knot count leave them out.
    struct Row {
        const char* name;
        GkBlendCurveType type;
        GkBlendPoint a, b;
        int twoSided;
        void (*check)(GkBSplineCurve const&);
        int longArc = 0;
        unsigned long arcKnots = 0;
    };
    Row const rows[] = {
        {"quarter arc", GK_BLEND_CURVE_ARC, Station({1, 0, 0}, {-1, 0, 0}, {}, 1), Station({0, 1, 0}, {0, -1, 0}, {}, 1),
         0,
         [](GkBSplineCurve const& c) {
             // Both stations lie on the unit circle about the origin with normals pointing at its
             // centre, so x squared plus y squared must be 1 at each of the 21 samples.
             for (int i = 0; i <= 20; ++i) {
                 GkVector3d const p = At(c, i / 20.0);
                 EXPECT_NEAR(1.0, p.x * p.x + p.y * p.y, 1e-12) << i;
                 EXPECT_NEAR(0.0, p.z, 1e-12) << i;
             }
             double const m = std::sqrt(0.5);
             // Half of the parameter range must fall at 45 degrees, about (0.707, 0.707, 0), which
             // also shows that the short way round was taken.
             ExpectNear({m, m, 0}, At(c, 0.5), 1e-12, "middle");
             ExpectNear({1, 0, 0}, At(c, 0.0), 1e-12, "start");
             ExpectNear({0, 1, 0}, At(c, 1.0), 1e-12, "end");
         }},
        {"three-quarter arc", GK_BLEND_CURVE_ARC, Station({1, 0, 0}, {-1, 0, 0}, {}, 1),
         Station({0, 1, 0}, {0, -1, 0}, {}, 1), 0,
         [](GkBSplineCurve const& c) {
             // These points at 270 and 180 degrees are met only when going the long way from (1,
             // 0, 0) to (0, 1, 0); the quarter arc passes neither.
             for (GkVector3d q : {GkVector3d(0, -1, 0), GkVector3d(-1, 0, 0)}) {
                 int found = 0;
                 double t = 0.0, distance = 1.0;
                 // The distance starts at 1.0, so a result left unset would fail the next check. A
                 // failed ASSERT in a check leaves only that lambda, and the loop over the rows
                 // goes on.
                 ASSERT_EQ(1000, c.DropPoint(c.GetNaturalInterval(), q, nullptr, 1e-9, nullptr, found, t, distance));
                 EXPECT_LT(distance, 1e-9);
             }
             ExpectNear({0, 1, 0}, At(c, 1.0), 1e-12, "end");
         },
         1},
        {"arc with knots", GK_BLEND_CURVE_ARC, Station({1, 0, 0}, {-1, 0, 0}, {}, 1),
         Station({0, 1, 0}, {0, -1, 0}, {}, 1), 0,
         [](GkBSplineCurve const& c) {
             GkTA<double> knots(0, nullptr, 0);
             ASSERT_EQ(1000, c.GetKnots(knots, nullptr));
             GkExtent1d const r = c.GetNaturalInterval();
             // The row asks for 4 knots: the two ends and two inner ones, which must cut the
             // interval into equal thirds.
             ASSERT_EQ(4u, knots.GetSize());
             EXPECT_NEAR(r.Evaluate(1.0 / 3.0), knots[1], 1e-12);
             EXPECT_NEAR(r.Evaluate(2.0 / 3.0), knots[2], 1e-12);
             // The added knots must not move the curve off the circle.
             GkVector3d const p = At(c, 0.3);
             EXPECT_NEAR(1.0, p.x * p.x + p.y * p.y, 1e-12);
         },
         0, 4},
        {"corner", GK_BLEND_CURVE_CORNER, Station({0, 0, 0}, {0, 1, 0}, {}, 1), Station({2, 2, 0}, {1, 0, 0}, {}, 1), 0,
         [](GkBSplineCurve const& c) {
             // Degree 2 with three control points is a single parabola piece. Its middle point is
             // where the end tangents meet: normal (0, 1, 0) at the origin gives the line y = 0,
             // normal (1, 0, 0) at (2, 2, 0) gives x = 2, and they cross at (2, 0, 0).
             EXPECT_EQ(2u, c.GetDegree());
             GkTA<GkVector3d> poly(0, nullptr, 0);
             ASSERT_EQ(1000, c.GetPolygon(c.GetNaturalInterval(), poly));
             ASSERT_EQ(3u, poly.GetSize());
             ExpectNear({0, 0, 0}, poly[0], 1e-12, "P0");
             ExpectNear({2, 0, 0}, poly[1], 1e-12, "P1");
             ExpectNear({2, 2, 0}, poly[2], 1e-12, "P2");
         }},
        {"two-sided", GK_BLEND_CURVE_BLEND, Station({0, 0, 0}, kZero, {{1, 0, 0}}, 1),
         Station({10, 0, 0}, kZero, {{1, 0, 0}}, 1), 1,
         [](GkBSplineCurve const& c) {
             ExpectNear({0, 0, 0}, At(c, 0.0), 1e-12, "start");
             ExpectNear({10, 0, 0}, At(c, 1.0), 1e-12, "end");
             // The straight piece (2, 0, 0)-(8, 0, 0) lies on the curve.
             for (double x : {2.0, 5.0, 8.0}) {
                 int found = 0;
                 double t = 0.0, distance = 1.0;
                 ASSERT_EQ(1000, c.DropPoint(c.GetNaturalInterval(), {x, 0, 0}, nullptr, 1e-9, nullptr, found, t,
                                             distance));
                 EXPECT_TRUE(found) << x;
                 EXPECT_LT(distance, 1e-9) << x;
                 GkVector3d d[3];
                 // A straight piece run at even speed has no second derivative. The bound grows
                 // with the squared first derivative because both scale alike when the parameter
                 // range is stretched; the added 1.0 keeps it above zero.
                 ASSERT_EQ(1000, c.Evaluate(t, 2, 0, d));
                 if (x == 5.0)
                     EXPECT_LT(d[2].Length(), 1e-9 * (1.0 + d[1].LengthSquared()));
             }
         }},
    };
    (void)h;
    for (Row const& r : rows) {
        ReportCapture cap;
        GkBlendCurve blend(r.type, r.a, r.b, 1, 1.0, 3, 1e-9, r.arcKnots, r.longArc, 0);
        // The constructor has no argument for this, so it is set before the curve is made.
        blend.SetTwoSidedBlend(r.twoSided);
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(1000, blend.CreateBlendCurve(ctx, 0.0, made)) << r.name;
        ASSERT_NE(nullptr, made) << r.name;
        // The caller owns the curve that was made; holding it here frees it at the end of each
        // row, even when a check fails.
        std::unique_ptr<GkBSplineCurve> curve(made);
        // The checks do not know which row they serve, so the trace adds the row's name to their
        // failures.
        SCOPED_TRACE(r.name);
        r.check(*curve);
    }
}

// A station on a surface carries the point, the first derivative along the
// UV direction, three higher ones and the unit normal, whatever continuity.
TEST(GkBlendPoint, StationOnASurface)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, made));
    std::unique_ptr<GkBSplineSurface> plane(made);
    ReportCapture cap;
    // The patch is 2 wide in x and 1 in y, so its middle is (1, 0.5, 0) and a unit step along u
    // moves 2 in x, giving the first derivative (2, 0, 0). The patch is flat and evenly
    // parametrized, so the higher ones vanish.
    GkBlendPoint const p(*plane, GkVector2d(0.5, 0.5), GkVector2d(1, 0), 1, 2.0, 0.0, 0.0);
    // A constructor returns no code, so an error could show only in the captured reports.
    EXPECT_TRUE(cap.codes.empty());
    ExpectNear({1, 0.5, 0}, p.m_vPoint, 1e-12, "point");
    ASSERT_EQ(4u, p.m_aDerivs.GetSize());
    ExpectNear({2, 0, 0}, p.m_aDerivs[0], 1e-12, "first");
    for (unsigned long i = 1; i < 4; ++i)
        ExpectNear(kZero, p.m_aDerivs[i], 1e-12, "higher");
    // Either side of the plane is accepted; only the normal's line and unit length are checked.
    EXPECT_NEAR(1.0, std::fabs(p.m_vPlaneNormal.z), 1e-12);
    EXPECT_EQ(1u, p.m_lContinuity);
    EXPECT_EQ(2.0, p.m_dWeight);
    // This value was not passed in: it is what the constructor sets by itself.
    EXPECT_EQ(10.0, p.m_dTwoSidedExtension);
}

// Blend type 3 runs one segment on through stations of continuity 0; type 2
// makes a segment between every pair.
TEST(GkBlendCurve, SegmentsThroughPositionOnlyStations)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSArray<GkBlendPoint> points(0, nullptr, 0);
    points.Add(Station({0, 0, 0}, kZero, {{1, 0, 0}}, 1));
    // The two inner stations give no derivative and continuity 0, so they fix only where the curve
    // passes.
    points.Add(Station({1, 1, 0}, kZero, {}, 0));
    points.Add(Station({2, 1, 0}, kZero, {}, 0));
    points.Add(Station({3, 0, 0}, kZero, {{1, 0, 0}}, 1));
    for (GkBlendCurveType type : {GK_BLEND_CURVE_BLEND_THROUGH, GK_BLEND_CURVE_BLEND}) {
        GkBlendCurve blend(type, points, 1, 1.0, 3, 1e-9, 0, 0, 0);
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(1000, blend.CreateBlendCurve(ctx, 0.0, made)) << type;
        ASSERT_NE(nullptr, made);
        std::unique_ptr<GkBSplineCurve> curve(made);
        for (unsigned long i = 0; i < 4; ++i) {
            int found = 0;
            double t = 0.0, distance = 1.0;
            GkVector3d const q = points[i].m_vPoint;
            // Dropping each station onto the curve tests that it passes through without assuming
            // at which parameter, which may differ between the two types.
            ASSERT_EQ(1000, curve->DropPoint(curve->GetNaturalInterval(), q, nullptr, 1e-9, nullptr, found, t, distance));
            EXPECT_LT(distance, 1e-9) << type << " station " << i;
        }
        ExpectNear({3, 0, 0}, At(*curve, 1.0), 1e-12, "end");
    }
    // The elements are destroyed by hand, so this comes after the last use of the points and
    // nothing may read them afterwards.
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        points[i].~GkBlendPoint();
}

// Blend scale 2 with proportional blending at the chord as reference length:
// the end derivatives are twice those of scale 1.
TEST(GkBlendCurve, ScaleDoublesTheEndDerivatives)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBlendPoint const a = Station({0, 0, 0}, kZero, {{1, 1, 0}}, 1);
    GkBlendPoint const b = Station({3, 0, 0}, kZero, {{1, -1, 0}}, 1);
    // First index: the scale, 1.0 then 2.0. Second index: the start, then the end of the curve.
    GkVector3d ends[2][2];
    for (int k = 0; k < 2; ++k) {
        GkBlendCurve blend(GK_BLEND_CURVE_BLEND, a, b, 1, k == 0 ? 1.0 : 2.0, 3, 1e-9, 0, 0, 0);
        GkBSplineCurve* made = nullptr;
        // The reference length 3.0 is the distance between the stations (0, 0, 0) and (3, 0, 0).
        ASSERT_EQ(1000, blend.CreateBlendCurve(ctx, 3.0, made));
        std::unique_ptr<GkBSplineCurve> curve(made);
        ASSERT_NE(nullptr, made);
        ends[k][0] = At(*curve, 0.0, 1);
        ends[k][1] = At(*curve, 1.0, 1);
        ExpectNear({3, 0, 0}, At(*curve, 1.0), 1e-12, "end point");
    }
    // Whole vectors are compared, so the larger scale must keep the directions as well as double
    // the lengths.
    ExpectNear(2.0 * ends[0][0], ends[1][0], 1e-9, "start derivative");
    ExpectNear(2.0 * ends[0][1], ends[1][1], 1e-9, "end derivative");
    // Both along the stations' first derivatives.
    EXPECT_NEAR(0.0, (ends[0][0] * GkVector3d(1, 1, 0)).Length(), 1e-9);
    // The product of two vectors is their cross product here, which has zero length when they are
    // parallel.
    EXPECT_NEAR(0.0, (ends[0][1] * GkVector3d(1, -1, 0)).Length(), 1e-9);
}

TEST(GkBlendCurve, DumpText)
{
    // Built from a position alone, this station shows the defaults in the text below: continuity
    // 0, no derivatives, weight 1 and a zero normal.
    GkBlendPoint a(GkVector3d(1, 2, 3));
    GkBlendPoint b = Station({0.5, 0, 0}, {0, 0, 1}, {{1, 0, 0}}, 2);
    GkBlendCurve blend(GK_BLEND_CURVE_LINE, a, b, 1, 1.0, 3, 1e-9, 0, 0, 0);
    // The dump goes out through the reports, so the capture has to be in place before the call.
    ReportCapture cap;
    blend.Dump();
    // The text is compared whole, spaces included. No line break follows the section count, and
    // the "Derivs" heading is printed even for the first station, which has none.
    EXPECT_EQ("Blend Curve Type-4, Continuity = 1, lNumSections=2"
              "Blend Point Continuity = 0, lNumDerivs=0, Weight=1.000000, AngFromPlane=0.000000, AngInPlane=0.000000\n"
              "Point -  [1.0000000000000000,2.0000000000000000,3.0000000000000000] \n"
              "Plane Normal -  [0.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
              "Derivs\n"
              "Blend Point Continuity = 2, lNumDerivs=1, Weight=1.000000, AngFromPlane=0.000000, AngInPlane=0.000000\n"
              "Point -  [0.5000000000000000,0.0000000000000000,0.0000000000000000] \n"
              "Plane Normal -  [0.0000000000000000,0.0000000000000000,1.0000000000000000] \n"
              "Derivs\n"
              " [1.0000000000000000,0.0000000000000000,0.0000000000000000] \n",
              cap.Text());
}

TEST(GkBlendPoint, LoadDerivsByOrder)
{
    // The x values 1 to 4 mark the order of each derivative, so the loop below can tell which ones
    // were handed over.
    GkBlendPoint const p = Station({1, 0, 0}, kZero, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 4);
    struct Row {
        unsigned long continuity;
        unsigned long first, higher;
    };
    // The point is loaded whatever the continuity. Continuity 1 adds the first derivative and each
    // further order one higher one, up to what the station holds: 5 gives 3 higher ones, since
    // only four derivatives are stored.
    for (Row r : {Row{0, 0, 0}, Row{1, 1, 0}, Row{2, 1, 1}, Row{5, 1, 3}}) {
        GkTA<GkVector3d> points(0, nullptr, 0), first(0, nullptr, 0), higher(0, nullptr, 0);
        EXPECT_EQ(1000, p.LoadDerivs(r.continuity, points, first, higher));
        EXPECT_EQ(1u, points.GetSize());
        EXPECT_EQ(r.first, first.GetSize()) << r.continuity;
        ASSERT_EQ(r.higher, higher.GetSize()) << r.continuity;
        // The higher list starts at the second derivative, so its entry 0 has x = 2.
        for (unsigned long i = 0; i < r.higher; ++i)
            EXPECT_EQ(2.0 + i, higher[i].x);
    }
}

// Refused inputs: a clear code, no curve, the inputs as they were.
TEST(GkBlendCurve, BadInput)
{
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture cap;
    // A pointer that is not null on entry lets the checks below show that the call itself cleared
    // it. It does not point at a curve, so it must never be used or deleted as one.
    GkBSplineCurve* curve = reinterpret_cast<GkBSplineCurve*>(&ctx);
    // A plane normal longer than a unit vector.
    {
        // The first normal has length 2; apart from that, these are the stations of the quarter
        // arc that succeeds above.
        GkBlendCurve blend(GK_BLEND_CURVE_ARC, Station({1, 0, 0}, {-2, 0, 0}, {}, 1),
                           Station({0, 1, 0}, {0, -1, 0}, {}, 1), 1, 1.0, 3, 1e-9, 0, 0, 0);
        EXPECT_EQ(1001, blend.CreateBlendCurve(ctx, 0.0, curve));
        EXPECT_EQ(nullptr, curve);
    }
    // An arc asked across more than one interval of stations.
    {
        GkSArray<GkBlendPoint> points(0, nullptr, 0);
        points.Add(Station({1, 0, 0}, {-1, 0, 0}, {}, 1));
        points.Add(Station({0, 1, 0}, {0, -1, 0}, {}, 1));
        points.Add(Station({-1, 0, 0}, {1, 0, 0}, {}, 1));
        GkBlendCurve blend(GK_BLEND_CURVE_ARC, points, 1, 1.0, 3, 1e-9, 0, 0, 0);
        curve = reinterpret_cast<GkBSplineCurve*>(&ctx);
        // Stations 0 to 2 span two intervals. All three lie on one unit circle with normals
        // towards its centre, so the span is what gets refused, not the geometry.
        EXPECT_EQ(1001, blend.CreateBlendSegment(ctx, 0, 2, 0.0, curve));
        EXPECT_EQ(nullptr, curve);
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i].~GkBlendPoint();
    }
    // A zero end direction cannot be scaled: the curve stays as it was.
    {
        GkTA<GkVector3d> pts(0, nullptr, 0);
        pts.Add({0, 0, 0});
        pts.Add({1, 1, 0});
        pts.Add({2, 0, 0});
        pts.Add({3, 1, 0});
        GkBSplineCurve* c = nullptr;
        // Four control points at degree 3 make a single cubic piece, which starts along its first
        // leg, from (0, 0, 0) towards (1, 1, 0).
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, pts, nullptr, 0, c));
        std::unique_ptr<GkBSplineCurve> held(c);
        GkVector3d before = At(*c, 0.0, 1);
        GkVector3d zero(0, 0, 0), along(1, 0, 0);
        // The refusals above reported into the same capture; clearing it makes the count below
        // belong to this one call.
        cap.Clear();
        EXPECT_EQ(1007, GkBlendCurve::AdjustCurveEndTangents(ctx, c, zero, along));
        EXPECT_EQ(1, cap.Count(1007));
        // With tolerance 0.0 the start derivative must have exactly its old value, although the
        // other direction given was a usable one.
        ExpectNear(before, At(*c, 0.0, 1), 0.0, "unchanged");
        // A sound direction turns the start tangent and keeps its length.
        GkVector3d up(0, 1, 0);
        EXPECT_EQ(1000, GkBlendCurve::AdjustCurveEndTangents(ctx, c, up, along));
        // The start derivative pointed along (1, 1, 0). Turned to (0, 1, 0) it must lose its x
        // part, while its length stays as before.
        GkVector3d const after = At(*c, 0.0, 1);
        EXPECT_NEAR(before.Length(), after.Length(), 1e-9);
        EXPECT_NEAR(0.0, after.x, 1e-9);
    }
    // Fewer than two stations and blend type 5 make nothing, successfully.
    {
        GkSArray<GkBlendPoint> one(0, nullptr, 0);
        one.Add(GkBlendPoint(GkVector3d(0, 0, 0)));
        GkBlendCurve blend(GK_BLEND_CURVE_BLEND, one, 1, 1.0, 3, 1e-9, 0, 0, 0);
        // Set to a non-null value again, so that the null below must come from this call even
        // though it reports success.
        curve = reinterpret_cast<GkBSplineCurve*>(&ctx);
        EXPECT_EQ(1000, blend.CreateBlendCurve(ctx, 0.0, curve));
        EXPECT_EQ(nullptr, curve);
        one[0].~GkBlendPoint();
        GkBlendCurve none(GK_BLEND_CURVE_NONE, Station({0, 0, 0}, kZero, {}, 1), Station({1, 0, 0}, kZero, {}, 1), 1,
                          1.0, 3, 1e-9, 0, 0, 0);
        EXPECT_EQ(1000, none.CreateBlendCurve(ctx, 0.0, curve));
        EXPECT_EQ(nullptr, curve);
    }
}

} // namespace
