// Planar offsets of composite curves and of single curves, with corners,
// caps and the trimming of overlapping offsets.

#include "CurveFamilyFixtures.h"
#include "GkCompositeCurve.h"

#include "../../../Modelcore/src/GkCompositeOffsetInternal.h"

using namespace family_tests;

namespace {

// Creates offsets at distance d in the plane with normal N and checks their number, order, end
// points and attached maps. Tests build composites with Polyline or by hand, pass them through
// Offsets, or call the single-curve entry directly; the curves arrive in results, where At samples
// them and ExpectMap tells which segments they came from. Further tests call the helpers for
// breaks, classification and trimming on their own. Curves in results and composites belong to the
// fixture, so a test that makes a second call first deletes and resets the results.
class PlanarOffsets : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, and before the members are destroyed, so ctx still
    // exists while the curves made in it are deleted. Segments handed to a composite are not
    // deleted separately by the tests, whereas single source curves are deleted by the test that
    // made them.
    void TearDown() override
    {
        for (unsigned long i = 0; i < results.GetSize(); ++i)
            delete results[i];
        for (auto* c : composites)
            delete c;
    }
    // A composite of straight segments through the points.
    GkCompositeCurve* Polyline(std::vector<GkVector3d> const& points, int closed)
    {
        GkTA<GkCurve*> curves(0, nullptr, 0);
        // Written as i + 1 < size because size() - 1 would wrap round for an empty list.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            curves.Add(Segment(ctx, points[i], points[i + 1]));
        GkCompositeCurve* c = new (ctx) GkCompositeCurve(3, curves, closed, nullptr, nullptr);
        composites.push_back(c);
        return c;
    }
    // Takes one side code per composite, in the same order. For a curve along T, code 2 offsets
    // towards T x N, code 1 to the opposite side and code 3 to both. The return value is passed
    // back unchecked so that tests can also expect a refusal.
    long Offsets(std::vector<GkCompositeCurve*> const& list, std::vector<unsigned long> const& codes,
                 GkOffsetCornerType corner, int trim)
    {
        GkTA<GkCompositeCurve*> c(ctx);
        for (auto* x : list)
            c.Add(x);
        GkTA<unsigned long> s(ctx);
        for (auto x : codes)
            s.Add(x);
        return GkCompositeCurve::CreateOffsetsOfManyCurves(ctx, c, s, 1e-6, N, corner, trim, d, results);
    }
    // Takes a fraction of the natural interval, 0 for the start and 1 for the end, so tests need
    // not know the parameter range of an offset. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    GkVector3d At(const GkCurve& c, double fraction)
    {
        GkVector3d p;
        EXPECT_EQ(1000, c.EvaluatePoint(c.GetNaturalInterval().Evaluate(fraction), p));
        return p;
    }
    // Gives null for a curve without the attribute, which is how a straight end cap is recognised.
    // The cast itself checks nothing; ExpectMap compares the type number before reading the
    // fields.
    const GkOffsetMapAttribute* Map(const GkCurve& c)
    {
        return static_cast<const GkOffsetMapAttribute*>(c.FindAttribute(102));
    }
    // Kind 0 is the offset of a segment, with its index in a and 0 in b. Kind 1 is a corner arc,
    // with the segment before it in a and the one after it in b. Side is 0 for offsets made with
    // code 2 and 1 for those made with code 1.
    void ExpectMap(const GkCurve& c, int kind, int side, unsigned long composite, unsigned long a, unsigned long b)
    {
        const GkOffsetMapAttribute* m = Map(c);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(14200, m->GetType());
        EXPECT_EQ(kind, m->m_lKind);
        EXPECT_EQ(side, m->m_lSide);
        EXPECT_EQ(composite, m->m_lComposite);
        EXPECT_EQ(a, m->m_lSegmentA);
        EXPECT_EQ(b, m->m_lSegmentB);
    }
    void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tolerance = 1e-9)
    {
        EXPECT_LT(expected.DistanceBetween(actual), tolerance)
            << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }

    // Has to stay ahead of results, which is initialised from it; members are built in the order
    // of declaration and destroyed in reverse.
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkBSplineCurve*> results{ctx};
    std::vector<GkCompositeCurve*> composites;
    // For travel along +x, T x N is (0, -1, 0), so code 2 gives y = -d and code 1 gives y = +d.
    GkVector3d const N{0, 0, 1};
    double const d = 0.25;
};

// Along x, then up: a counter-clockwise turn about +z at (1, 0, 0).
std::vector<GkVector3d> const kL = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};

// On the outer side of the turn the two offsets end apart, at (1, -0.25) and (1.25, 0), and an arc
// fills the gap. Segment offsets come first in the results, in segment order, followed by the
// corner.
TEST_F(PlanarOffsets, LShapeRoundCorner)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ASSERT_EQ(1000, Offsets({L}, {2}, GK_OFFSET_CORNER_ROUND, 0));
    ASSERT_EQ(3u, results.GetSize());
    ExpectNear(GkVector3d(0, -d, 0), At(*results[0], 0));
    ExpectNear(GkVector3d(1, -d, 0), At(*results[0], 1));
    ExpectNear(GkVector3d(1 + d, 0, 0), At(*results[1], 0));
    ExpectMap(*results[0], 0, 0, 0, 0, 0);
    ExpectMap(*results[1], 0, 0, 0, 1, 0);
    // The quarter arc about the corner from the first offset's end to the second's start.
    const GkBSplineCurve& arc = *results[2];
    ExpectNear(GkVector3d(1, -d, 0), At(arc, 0));
    ExpectNear(GkVector3d(1 + d, 0, 0), At(arc, 1));
    EXPECT_NEAR(d, At(arc, 0.5).DistanceBetween(GkVector3d(1, 0, 0)), 1e-12);
    // Rules out the long way round: the quarter arc has its middle at about x = 1.18, while the
    // remaining three quarters of the circle would have it left of the corner.
    EXPECT_GT(At(arc, 0.5).x, 1.0);
    ExpectMap(arc, 1, 0, 0, 0, 1);
}

// On the inner side the offsets cross at (0.75, 0.25) and leave no gap, so no arc is made. Without
// trimming both keep their full length, which is why the second still starts at y = 0.
TEST_F(PlanarOffsets, LShapeInnerSideHasNoCorner)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ASSERT_EQ(1000, Offsets({L}, {1}, GK_OFFSET_CORNER_ROUND, 0));
    ASSERT_EQ(2u, results.GetSize());
    ExpectNear(GkVector3d(0, d, 0), At(*results[0], 0));
    ExpectNear(GkVector3d(1 - d, 0, 0), At(*results[1], 0));
    ExpectMap(*results[0], 0, 1, 0, 0, 0);
    ExpectMap(*results[1], 0, 1, 0, 1, 0);
}

TEST_F(PlanarOffsets, LShapeExtendedCorner)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ASSERT_EQ(1000, Offsets({L}, {2}, GK_OFFSET_CORNER_EXTEND, 0));
    ASSERT_EQ(2u, results.GetSize());
    // The lines y = -0.25 and x = 1.25 meet here. Each offset is lengthened up to this point, so
    // there is no third curve for the corner.
    GkVector3d const meet(1 + d, -d, 0);
    ExpectNear(GkVector3d(0, -d, 0), At(*results[0], 0));
    ExpectNear(meet, At(*results[0], 1));
    ExpectNear(meet, At(*results[1], 0));
    ExpectNear(GkVector3d(1 + d, 1, 0), At(*results[1], 1));
    // The extensions carry the offsets' maps.
    ExpectMap(*results[0], 0, 0, 0, 0, 0);
    ExpectMap(*results[1], 0, 0, 0, 1, 0);
}

TEST_F(PlanarOffsets, BothSidesGetEndCaps)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ASSERT_EQ(1000, Offsets({L}, {3}, GK_OFFSET_CORNER_ROUND, 0));
    // Four offsets, one corner on the outer side, then the two caps.
    ASSERT_EQ(7u, results.GetSize());
    const GkBSplineCurve& startCap = *results[5];
    const GkBSplineCurve& endCap = *results[6];
    // Caps belong to no segment and therefore carry no map; code that reads the map of every
    // result has to allow for null.
    EXPECT_EQ(nullptr, Map(startCap));
    // From p - d w to p + d w, w = unit(T x N): across the end, length 2 d.
    ExpectNear(GkVector3d(0, d, 0), At(startCap, 0));
    ExpectNear(GkVector3d(0, -d, 0), At(startCap, 1));
    // At the end the curve runs along +y, so w = (0, 1, 0) x (0, 0, 1) = (1, 0, 0) and the cap
    // goes from x = 0.75 to x = 1.25.
    ExpectNear(GkVector3d(1 - d, 1, 0), At(endCap, 0));
    ExpectNear(GkVector3d(1 + d, 1, 0), At(endCap, 1));

    // The same through the composite's own entry, direction 2 (both sides).
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        delete results[i];
    // Deleting leaves the pointers in the array. Without this reset TearDown would delete them a
    // second time.
    results.ReSet();
    ASSERT_EQ(1000, L->CreateTrimmedOffsets(ctx, 1e-6, N, GK_OFFSET_CORNER_ROUND, GK_OFFSET_DIRECTION_BOTH, 0, d,
                                            results));
    EXPECT_EQ(7u, results.GetSize());
}

TEST_F(PlanarOffsets, ClosedSquareGetsFourCorners)
{
    // The closed argument is 0 although the last point repeats the first. Four corners and no caps
    // are still expected, so the closure is recognised from the meeting ends: 4 offsets + 4 arcs =
    // 8.
    GkCompositeCurve* square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 0);
    ASSERT_EQ(1000, Offsets({square}, {2}, GK_OFFSET_CORNER_ROUND, 0));
    ASSERT_EQ(8u, results.GetSize());
    GkVector3d const corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int arcs = 0;
    for (unsigned long i = 0; i < results.GetSize(); ++i) {
        const GkOffsetMapAttribute* m = Map(*results[i]);
        // An end cap would have no map, so this also shows that the closed outline got none.
        ASSERT_NE(nullptr, m);
        if (m->m_lKind != 1)
            continue;
        ++arcs;
        // Corner between segment a (before) and b (after), at the start of b.
        GkVector3d const centre = corners[m->m_lSegmentB];
        // The modulo covers the corner at the seam, between segment 3 and segment 0: (3 + 1) % 4 =
        // 0.
        EXPECT_EQ((m->m_lSegmentA + 1) % 4, m->m_lSegmentB);
        EXPECT_NEAR(d, At(*results[i], 0.3).DistanceBetween(centre), 1e-12);
    }
    EXPECT_EQ(4, arcs);
}

TEST_F(PlanarOffsets, CollapsedOffsetIsLeftOut)
{
    GkTA<GkCurve*> curves(0, nullptr, 0);
    // A counter-clockwise arc whose radius equals the offset distance. Code 1 moves it towards its
    // centre, to radius 0.25 - 0.25 = 0, so nothing is left of it.
    curves.Add(Arc(ctx, d, 0, 90, GkVector3d(0, 0, 0)));
    curves.Add(Segment(ctx, {0, d, 0}, {-1, d, 0}));
    GkCompositeCurve* c = new (ctx) GkCompositeCurve(3, curves, 0, nullptr, nullptr);
    composites.push_back(c);
    ASSERT_EQ(1000, Offsets({c}, {1}, GK_OFFSET_CORNER_ROUND, 0));
    ASSERT_EQ(1u, results.GetSize());
    // The surviving offset keeps segment index 1: indices refer to the composite's segments, not
    // to positions in the results. Its source runs along -x at y = d, so code 1 moves it down to y
    // = 0.
    ExpectMap(*results[0], 0, 1, 0, 1, 0);
    ExpectNear(GkVector3d(0, 0, 0), At(*results[0], 0));
}

TEST_F(PlanarOffsets, RefusedInputs)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ReportCapture reports;
    EXPECT_EQ(1001, Offsets({L}, {4}, GK_OFFSET_CORNER_ROUND, 0));
    EXPECT_EQ(0u, results.GetSize());
    EXPECT_EQ(1001, Offsets({L}, {2}, (GkOffsetCornerType)7, 0));
    EXPECT_EQ(0u, results.GetSize());
    // A segment that is not a B-spline curve.
    GkTA<GkCurve*> curves(0, nullptr, 0);
    // A line in a curve class that is not a B-spline. One such segment makes the whole call fail,
    // so the valid L beside it yields no offsets either.
    curves.Add(new (ctx) PieceCurve(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1)));
    GkCompositeCurve* other = new (ctx) GkCompositeCurve(3, curves, 0, nullptr, nullptr);
    composites.push_back(other);
    // Drops the reports of the two earlier refusals, so the count below covers the last call
    // alone.
    reports.Clear();
    EXPECT_EQ(1001, Offsets({L, other}, {2, 2}, GK_OFFSET_CORNER_ROUND, 0));
    EXPECT_EQ(1, reports.Count(1005));
    EXPECT_EQ(0u, results.GetSize());
}

TEST_F(PlanarOffsets, TrimmingRemovesTheCrossedEnds)
{
    GkCompositeCurve* L = Polyline(kL, 0);
    ASSERT_EQ(1000, Offsets({L}, {1}, GK_OFFSET_CORNER_ROUND, 1));
    // The inner offsets cross at (1 - d, d); the parts beyond it run too
    // close to the other leg and go.
    ASSERT_EQ(2u, results.GetSize());
    // Beyond this crossing at (0.75, 0.25) the first offset nears the upright leg: at x = 0.9 it
    // is only 0.1 from it, less than d, so that end is cut off. The same holds for the second
    // offset below y = 0.25. The looser 1e-6 in the checks matches the tolerance given to the
    // trimming, since the cut is a computed intersection.
    GkVector3d const meet(1 - d, d, 0);
    ExpectNear(GkVector3d(0, d, 0), At(*results[0], 0), 1e-6);
    ExpectNear(meet, At(*results[0], 1), 1e-6);
    ExpectNear(meet, At(*results[1], 0), 1e-6);
    ExpectNear(GkVector3d(1 - d, 1, 0), At(*results[1], 1), 1e-6);
}

TEST(OffsetBreaks, SortedInsertion)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<double> b(ctx);
    b.Add(0.0);
    b.Add(1.0);
    EXPECT_EQ(1000, my_insert_sorted_breaks(b, 0.5));
    // The allowed gap here is 1.5e-12, so this value counts as the 0.5 already present: it is
    // dropped, yet the call still reports success. The list ends as -1, 0, 0.5, 1, 2, with five
    // entries.
    EXPECT_EQ(1000, my_insert_sorted_breaks(b, 0.5 + 1e-13)); // within 1e-12 (|t| + 1)
    EXPECT_EQ(1000, my_insert_sorted_breaks(b, 2.0));
    EXPECT_EQ(1000, my_insert_sorted_breaks(b, -1.0));
    ASSERT_EQ(5u, b.GetSize());
    EXPECT_EQ(-1.0, b[0]);
    EXPECT_EQ(0.5, b[2]);
    EXPECT_EQ(2.0, b[4]);
}

TEST(OffsetClassify, SlackAndDistance)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* profile = Segment(ctx, {0, 0, 0}, {10, 0, 0});
    GkBSplineCurve* near = Segment(ctx, {0, 0.95, 0}, {10, 0.95, 0});
    GkTA<GkBSplineCurve*> profiles(ctx);
    profiles.Add(profile);
    struct Case {
        double distance, tolerance;
        int keep;
    } const cases[] = {
        {1.0, 0.02, 0},   // slack 1.1 x 0.02: 0.95 < 0.978
        {1.0, 0.2, 1},    // slack 1.02 x 0.2: 0.95 > 0.796
        {1.0, 0.01, 0},   // slack 3 x 0.01: 0.95 < 0.97
        {1.0, 0.005, 0},  // slack 3 x 0.005
        {0.0, 0.01, 1},   // no distance: everything stays
        {-1.0, 0.01, 1},  // a negative bound: no point is closer
    };
    for (auto const& c : cases) {
        // Neither valid answer is -1, so a call that does not write keep fails the comparison.
        int keep = -1;
        EXPECT_EQ(1000, my_curve_classify(*near, c.distance, c.tolerance, profiles, keep));
        EXPECT_EQ(c.keep, keep) << c.distance << " " << c.tolerance;
    }
    delete near;
    delete profile;
}

// ---------------------------------------------------------------------------
// One curve

TEST_F(PlanarOffsets, OneCurveFullCircle)
{
    GkBSplineCurve* circle = Arc(ctx, 1.0, 0, 360);
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, circle, 2, 1e-6, N, 0, d, results));
    ASSERT_EQ(1u, results.GetSize());
    // The circle runs counter-clockwise, so code 2 points away from the centre and the radius
    // grows to 1.25. The seam is smooth, so it gets neither an arc nor a cap.
    EXPECT_NEAR(1 + d, At(*results[0], 0.3).Length(), 1e-12);
    delete circle;
}

TEST_F(PlanarOffsets, OneCurveSeamCorner)
{
    // A counter-clockwise loop whose ends meet at a corner at the origin.
    GkBSplineCurve* loop = Spline(ctx, 3, {{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {0, 0, 0}}, {4, 4}, {0, 1});
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, loop, 2, 1e-6, N, 0, d, results));
    ASSERT_EQ(2u, results.GetSize());
    EXPECT_NEAR(d, At(*results[1], 0.5).Length(), 1e-12); // the seam arc about the origin
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        delete results[i];
    results.ReSet();
    // On the inner side the two ends of the offset overlap at the seam instead of leaving a gap,
    // so the offset comes alone.
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, loop, 1, 1e-6, N, 0, d, results));
    EXPECT_EQ(1u, results.GetSize());
    delete loop;
}

// A single open curve offset to both sides is closed by half circles, unlike the straight caps of
// a composite. The order is the code 2 side, the code 1 side, the cap at the start and the cap at
// the end.
TEST_F(PlanarOffsets, OneOpenLineBothSidesHalfCircles)
{
    GkBSplineCurve* line = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, line, 3, 1e-6, N, 0, d, results));
    ASSERT_EQ(4u, results.GetSize());
    ExpectNear(GkVector3d(0, -d, 0), At(*results[0], 0));
    ExpectNear(GkVector3d(0, d, 0), At(*results[1], 0));
    // Behind the start and beyond the end, radius d.
    ExpectNear(GkVector3d(0, -d, 0), At(*results[2], 0));
    ExpectNear(GkVector3d(0, d, 0), At(*results[2], 1));
    // The middle of the cap tells which way it bulges: x = -d lies behind the start, while a half
    // circle the other way would pass through x = +d.
    ExpectNear(GkVector3d(-d, 0, 0), At(*results[2], 0.5));
    ExpectNear(GkVector3d(2, -d, 0), At(*results[3], 0));
    ExpectNear(GkVector3d(2 + d, 0, 0), At(*results[3], 0.5));
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        delete results[i];
    results.ReSet();
    // With one side only there is nothing to join across the ends, so no caps are made.
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, line, 1, 1e-6, N, 0, d, results));
    EXPECT_EQ(1u, results.GetSize());
    ReportCapture reports;
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        delete results[i];
    results.ReSet();
    EXPECT_EQ(1001, GkCompositeCurve::CreateOffsetsOfCurve(ctx, line, 4, 1e-6, N, 0, d, results));
    EXPECT_EQ(0u, results.GetSize());
    delete line;
}

} // namespace

namespace {

// The same segment stands on both sides of the corner, so both cuts have to land on one curve. Its
// offset ends at about (-0.11, -0.22) and (-0.11, 0.22); carried on along the end tangents, these
// meet near (-0.56, 0).
TEST_F(PlanarOffsets, ClosedSingleSegmentExtendsIntoItself)
{
    // One closed segment turning counter-clockwise with a corner at its seam:
    // the one offset is extended at both ends and trimmed where the
    // extensions cross, once.
    GkTA<GkCurve*> curves(0, nullptr, 0);
    curves.Add(Spline(ctx, 3, {{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {0, 0, 0}}, {4, 4}, {0, 1}));
    GkCompositeCurve* loop = new (ctx) GkCompositeCurve(3, curves, 1, nullptr, nullptr);
    composites.push_back(loop);
    ASSERT_EQ(1000, Offsets({loop}, {2}, GK_OFFSET_CORNER_EXTEND, 0));
    ASSERT_EQ(1u, results.GetSize());
    const GkBSplineCurve& offset = *results[0];
    GkVector3d const start = At(offset, 0), end = At(offset, 1);
    EXPECT_LT(start.DistanceBetween(end), 1e-6);
    EXPECT_LT(start.x, 0.0); // the meeting point lies beyond the seam, outside the loop
    ExpectMap(offset, 0, 0, 0, 0, 0);
}

// The second segment is not a B-spline, which Offsets refuses, but joining converts it. It runs
// from (1, 0, 0) to (1, 1, 0), and the joined curve has to span both segments. The result belongs
// to the caller.
TEST_F(PlanarOffsets, CompositeNurbConvertsOtherSegments)
{
    GkTA<GkCurve*> curves(0, nullptr, 0);
    curves.Add(Segment(ctx, {0, 0, 0}, {1, 0, 0}));
    curves.Add(new (ctx) PieceCurve(curve_tests::Line(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)), GkExtent1d(0, 1)));
    GkCompositeCurve* c = new (ctx) GkCompositeCurve(3, curves, 0, nullptr, nullptr);
    composites.push_back(c);
    GkBSplineCurve* joined = nullptr;
    ASSERT_EQ(1000, c->MakeCompositeNurb(ctx, joined));
    ASSERT_NE(nullptr, joined);
    ExpectNear(GkVector3d(0, 0, 0), At(*joined, 0));
    ExpectNear(GkVector3d(1, 1, 0), At(*joined, 1));
    delete joined;
}

} // namespace

namespace {

// With x(t) + x(1 - t) = 2 the crossing lies at x = 1, which gives t of about 0.173 and 0.827.
// Cutting at both leaves three pieces: the lead-in, the closed loop and the way out. A distance of
// 0 and an empty profile list mean that no piece is dropped for being too close.
TEST_F(PlanarOffsets, SelfLoopIsSplitAtBothParameters)
{
    // y = 6 t (1 - t) is symmetric, so the loop closes at t and 1 - t.
    GkBSplineCurve* loop = Spline(ctx, 3, {{0, 0, 0}, {3, 2, 0}, {-1, 2, 0}, {2, 0, 0}}, {4, 4}, {0, 1});
    GkTA<GkBSplineCurve*> offsets(ctx), profile(ctx);
    offsets.Add(loop);
    ASSERT_EQ(1000, GkCompositeCurve::IntersectAndTrimOffsets(ctx, offsets, 0.0, 1e-6, profile, results));
    ASSERT_EQ(3u, results.GetSize());
    // The pieces keep the parameters of the curve they are cut from, so the ends of their
    // intervals are the split parameters themselves.
    double const t1 = results[0]->GetNaturalInterval().GetMax();
    double const t2 = results[1]->GetNaturalInterval().GetMax();
    EXPECT_NEAR(1.0, t1 + t2, 1e-6);
    // The lead-in ends at the crossing and the loop comes back to it, so both end at the same
    // point.
    EXPECT_LT(At(*results[0], 1).DistanceBetween(At(*results[1], 1)), 1e-6);
    EXPECT_EQ(1.0, results[2]->GetNaturalInterval().GetMax());
    // Still the test's to delete: the results are new curves, and trimming does not take over its
    // input.
    delete loop;
}

} // namespace

namespace {

TEST_F(PlanarOffsets, OneCurveTrimmedKeepsWhatStaysAway)
{
    // A line offset to both sides with its caps stays at the distance
    // everywhere: trimming keeps every piece whole.
    GkBSplineCurve* line = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    ASSERT_EQ(1000, GkCompositeCurve::CreateOffsetsOfCurve(ctx, line, 3, 1e-6, N, 1, d, results));
    ASSERT_EQ(4u, results.GetSize());
    double length = 0.0;
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        length += results[i]->ApproximateLength(results[i]->GetNaturalInterval(), 200);
    // Two lines of length 2 plus two half circles of length pi d give 4 + 2 pi x 0.25, about
    // 5.571. The total would show a piece cut short even with the count still at 4. The tolerance
    // is wide because the length is an approximation.
    EXPECT_NEAR(4.0 + 2.0 * kPi * d, length, 1e-3);
    delete line;
}

} // namespace
