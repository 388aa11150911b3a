// The curve-list tools of the trim loops on small hand-checkable lists.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "QxStdAutoPtr.h"
#include "support/KeepLogger.h"

#include <cmath>
#include <vector>

namespace {

// Shared by the helpers and tests below: curves, surfaces and arrays are built in this one
// context. At namespace scope it outlives them, so a test can delete its objects at any point in
// its body.
GkContext ctx{1000, 200, 200, 200};

// Builds a 2D segment, so the zero z values carry no information. The creation status is dropped:
// a null return is the caller's only sign that no curve was made. The caller owns the result.
GkBSplineCurve* Line(double x0, double y0, double x1, double y1)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(x0, y0, 0), GkVector3d(x1, y1, 0), c, 0);
    return c;
}

// The points are control points, so the curve passes through the inner ones only at degree 1.
// Degree 1 with three points gives a polyline with a kink at the middle one; degree 3 with four
// points gives a single cubic span.
GkBSplineCurve* Curve(unsigned long degree, std::vector<GkVector3d> const& points)
{
    GkTA<GkVector3d> p(ctx);
    for (GkVector3d const& q : points)
        p.Add(q);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 2, degree, p, nullptr, 0, c);
    return c;
}

// Takes over the curves it is given. The destructor deletes whatever the list holds at that
// moment, not the original curves, so a function under test may swap entries, but a curve it drops
// from the list is no longer freed here.
struct Owned {
    QxStdVector<GkBSplineCurve*> list;
    explicit Owned(std::vector<GkBSplineCurve*> const& curves)
    {
        for (GkBSplineCurve* c : curves)
            list.push_back(c);
        QxFOIsOkay(list);
    }
    ~Owned()
    {
        QxFOIsOkay(list);
        for (std::uint32_t i = 0; i < list.size(); ++i)
            delete list[i];
    }
};

TEST(TrimCurves, DegenerateAtTheTolerance)
{
    GkBSplineCurve* c = Line(0, 0, 1e-3, 0);
    // The tolerance is inclusive: length 1e-3 counts as degenerate at 1e-3, but not at 0.999e-3.
    EXPECT_TRUE(IsDegenerate(c, 1e-3));
    EXPECT_FALSE(IsDegenerate(c, 0.999e-3));
    GkBSplineCurve* point = Line(1, 1, 1, 1);
    if (point) { // a point is degenerate whatever the tolerance
        EXPECT_TRUE(IsDegenerate(point, 0.0));
    }
    delete c;
    delete point;
}

TEST(TrimCurves, AnglesAndStraightness)
{
    // The first two points coincide, so there is no angle to measure. The answer 100.0 lies
    // outside 0 to pi and can't be mistaken for a real one.
    EXPECT_EQ(100.0, FindAngle(GkVector3d(1, 1, 0), GkVector3d(1, 1, 0), GkVector3d(2, 1, 0)));
    // The angle is the one enclosed at the middle point, so going straight on gives pi rather than
    // 0. The leg lengths (1 and 5 below) don't matter.
    EXPECT_NEAR(3.14159265358979323846, FindAngle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0)),
                1e-12);
    EXPECT_NEAR(3.14159265358979323846 / 2,
                FindAngle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 5, 0)), 1e-12);
    // The control points stray 0.0005 from the chord and the curve itself about 0.00014. Both lie
    // between the two tolerances, so the expected answers hold whichever of them is measured.
    GkBSplineCurve* nearlyStraight =
        Curve(3, {GkVector3d(0, 0, 0), GkVector3d(1, 0.0005, 0), GkVector3d(2, -0.0005, 0), GkVector3d(3, 0, 0)});
    bool line = false;
    EXPECT_EQ(1000, DetectLine(nearlyStraight, 1e-3, line));
    EXPECT_TRUE(line);
    EXPECT_EQ(1000, DetectLine(nearlyStraight, 1e-4, line));
    EXPECT_FALSE(line);
    delete nearlyStraight;
}

TEST(TrimCurves, ASquareHasFiveSignificantPointsAndStaysAsItIs)
{
    Owned square({Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0)});
    // Keeps the addresses, so the comparison at the end also fails if a curve is replaced by an
    // equal copy.
    std::vector<GkBSplineCurve*> before(square.list.begin(), square.list.end());
    QxStdVector<GkVector3d> points;
    EXPECT_EQ(1000, GetSignificantPoints(square.list, 1e-6, points));
    // Four corners plus the start point again at the end. Without that closing point the path
    // length would be 3, not 4.
    EXPECT_EQ(5u, points.size());
    EXPECT_DOUBLE_EQ(4.0, GetLinearPathLength(points));
    qxtest::KeepLogger logger;
    EXPECT_EQ(1000, DetectAndSmoothPiecewiseLinearLoop(ctx, 2, logger, square.list, 1e-6));
    EXPECT_EQ(before, std::vector<GkBSplineCurve*>(square.list.begin(), square.list.end()));
    EXPECT_TRUE(logger.messages.empty());
}

TEST(TrimCurves, SubLoopLengthsFollowTheOrderOfTheCuts)
{
    Owned loop({Line(0, 0, 4, 0), Line(4, 0, 4, 3), Line(4, 3, 0, 0)}); // 4 + 3 + 5
    double forward = 0, back = 0;
    // The cuts lie at 1 and 3 along the first side, so forward is 2 and back is the rest of the
    // perimeter, 12 - 2 = 10.
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.25, 0, 0.75, forward, back));
    EXPECT_NEAR(2.0, forward, 1e-12);
    EXPECT_NEAR(10.0, back, 1e-12);
    // With the cuts exchanged, forward runs from 3 past the loop's end round to 1: 1 + 3 + 5 + 1 =
    // 10.
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.75, 0, 0.25, forward, back));
    EXPECT_NEAR(10.0, forward, 1e-12);
    EXPECT_NEAR(2.0, back, 1e-12);
    // Cuts on different curves: forward takes half the first side, the whole second and half the
    // third, 7.5; back takes the remaining 4.5.
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.5, 2, 0.5, forward, back));
    EXPECT_NEAR(2.0 + 3.0 + 2.5, forward, 1e-12);
    EXPECT_NEAR(2.0 + 2.5, back, 1e-12);
}

TEST(TrimCurves, SplittingAtKinks)
{
    QxStdVector<GkBSplineCurve*> out;
    GkBSplineCurve* smooth = Line(0, 0, 1, 0);
    EXPECT_EQ(1000, SplitCurve(ctx, 2, smooth, out));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(smooth, out[0]); // kept alive, not copied
    GkBSplineCurve* kinked = Curve(1, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)});
    // Results are appended: the smooth curve stays at index 0 and the two pieces follow in the
    // direction of travel, meeting at the kink (1, 0, 0).
    EXPECT_EQ(1000, SplitCurve(ctx, 2, kinked, out));
    ASSERT_EQ(3u, out.size());
    GkVector3d a, b;
    ASSERT_EQ(1000, out[1]->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(0, 0, 0), a);
    EXPECT_EQ(GkVector3d(1, 0, 0), b);
    ASSERT_EQ(1000, out[2]->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(1, 0, 0), a);
    EXPECT_EQ(GkVector3d(1, 1, 0), b);
    EXPECT_EQ(2u, out[2]->GetDim());
    // The swap hands all three curves to an owner that deletes them. As the list holds the smooth
    // curve itself, deleting that one separately would free it twice.
    Owned owned({});
    owned.list.QxSwap(out);
}

} // namespace

namespace {

// Builds a 3D curve from distinct knots and their multiplicities, which must add up to points +
// degree + 1: four points at degree 1 need 2 + 1 + 1 + 2 = 6. A null w passes no weight array at
// all, rather than an empty one.
GkBSplineCurve* Canonical(unsigned long degree, std::vector<GkVector3d> const& p, std::vector<unsigned long> const& m,
                          std::vector<double> const& k, std::vector<double> const* w = nullptr)
{
    GkTA<GkVector3d> points(ctx);
    for (GkVector3d const& q : p)
        points.Add(q);
    GkTA<unsigned long> multiplicities(ctx);
    for (unsigned long x : m)
        multiplicities.Add(x);
    GkTA<double> knots(ctx), weights(ctx);
    for (double x : k)
        knots.Add(x);
    if (w)
        for (double x : *w)
            weights.Add(x);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, degree, points, (GkBSplineCurveForm)0, multiplicities,
                                                    knots, (GkKnotType)0, w ? &weights : nullptr, nullptr, c));
    return c;
}

// A generated edge curve with a tiny first span loses it and keeps its range.
TEST(TrimCurves, GeneratedEdgeCurvesAreTidied)
{
    GkBSplineCurve* c = Canonical(1, {GkVector3d(0, 0, 0), GkVector3d(1e-8, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0)},
                                  {2, 1, 1, 2}, {0, 1e-8, 1, 2});
    ASSERT_NE(nullptr, c);
    bool flag = false;
    // The extent starts at 1e-8, which cuts off the first span, yet the range must still be
    // exactly 0 to 2 afterwards. Of four distinct knots three remain.
    ASSERT_EQ(1000, TrimEdgeCurve(c, GkExtent1d(1e-8, 2), flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(0.0, c->GetNaturalInterval().GetMin());
    EXPECT_EQ(2.0, c->GetNaturalInterval().GetMax());
    GkTA<double> knots(ctx);
    ASSERT_EQ(1000, c->GetKnots(knots, nullptr));
    EXPECT_EQ(3u, knots.GetSize());
    delete c;

    std::vector<double> const weights = {1, 2};
    // The unequal weights make the check at 2.5 telling: this curve would be two thirds along
    // there, at (2, 8/3), while an evenly parameterised straight one is at (1.5, 2).
    GkBSplineCurve* rational = Canonical(1, {GkVector3d(0, 0, 0), GkVector3d(3, 4, 0)}, {2, 2}, {0, 5}, &weights);
    ASSERT_NE(nullptr, rational);
    ASSERT_EQ(1000, QxKalyxTrimmingTools::ReplaceCurveWithStraight(rational, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0)));
    EXPECT_FALSE(rational->IsRational());
    EXPECT_EQ(5.0, rational->GetNaturalInterval().GetMax());
    GkVector3d half;
    ASSERT_EQ(1000, rational->EvaluatePoint(2.5, half));
    EXPECT_NEAR(0.0, (half - GkVector3d(1.5, 2, 0)).Length(), 1e-15);
    delete rational;
}

TEST(TrimCurves, LengthsThroughASurface)
{
    GkBSplineSurface* triangle = nullptr; // the side v = 0 collapses into one point
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0),
                                                            GkVector3d(-1, 1, 0), GkVector3d(1, 1, 0), triangle));
    // Both curves have length 1 in the parameter plane. Through the surface this one shrinks to a
    // point and the other stretches from (-1, 1, 0) to (1, 1, 0), length 2, so degeneracy has to
    // be judged on the image.
    GkBSplineCurve* alongPole = Line(0, 0, 1, 0);
    GkBSplineCurve* across = Line(0, 1, 1, 1);
    double length = -1;
    ASSERT_EQ(1000, QxKalyxTrimmingTools::ApproximateLengthThroughSurface(alongPole, triangle, 7, length));
    EXPECT_EQ(0.0, length);
    ASSERT_EQ(1000, QxKalyxTrimmingTools::ApproximateLengthThroughSurface(across, triangle, 2, length));
    EXPECT_DOUBLE_EQ(2.0, length);
    int degenerate = 0;
    ASSERT_EQ(1000, QxKalyxTrimmingTools::IsCurveOnSurfaceDegenerate(alongPole, triangle, 1e-6, degenerate));
    EXPECT_EQ(1, degenerate);
    ASSERT_EQ(1000, QxKalyxTrimmingTools::IsCurveOnSurfaceDegenerate(across, triangle, 1e-6, degenerate));
    EXPECT_EQ(0, degenerate);
    delete alongPole;
    delete across;
    delete triangle;
}

} // namespace

namespace {

// Iso-curves, mirrored to the other side of a seam and moved across it.
TEST(TrimSeams, IsoCurvesMirroredAndMovedAcrossTheSeam)
{
    GkBSplineCurve* iso = Curve(2, {GkVector3d(0, 0.2, 0), GkVector3d(0, 0.5, 0), GkVector3d(0, 0.9, 0)});
    EXPECT_EQ(1, QxKalyxTrimmingTools::IsIsoCurve(iso, 0, 0.0, 1e-9));
    // The curve starts at v = 0.2 but runs on to 0.9, so a matching end point isn't enough.
    EXPECT_EQ(0, QxKalyxTrimmingTools::IsIsoCurve(iso, 1, 0.2, 1e-9));
    ASSERT_EQ(1000, QxKalyxTrimmingTools::MirrorCurve(iso, 0, 0.0, 6.0));
    EXPECT_EQ(1, QxKalyxTrimmingTools::IsIsoCurve(iso, 0, 6.0, 1e-9));
    EXPECT_EQ(2u, iso->GetDim());

    // A full cylinder closed in u: an edge lying within a tenth of the period
    // of the maximum side is moved to exactly the minimum side.
    QxStdAutoPtr<GkCylinder> cylinder(
        new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 360.0, 3.0, 0, 0, 0));
    GkExtent2d const D = cylinder->GetNaturalUVDomain();
    double const u1 = D.GetMax().x - 1e-4 * (D.GetMax().x - D.GetMin().x);
    GkVector2d const a(u1, D.Evaluate(0, 0.2).y), b(u1, D.Evaluate(0, 0.8).y), n(D.GetMin().x, a.y);
    GkBSplineCurve* edge = Line(a.x, a.y, b.x, b.y);
    int fixed = 0;
    // A thousandth of the domain each way, so the edge's offset of 1e-4 of the period is within
    // tolerance.
    GkVector2d const tolerance((D.GetMax().x - D.GetMin().x) / 1000, (D.GetMax().y - D.GetMin().y) / 1000);
    ASSERT_EQ(1000, QxKalyxTrimmingTools::CheckForMisplacedEdge(cylinder.get(), edge, true, 0, a, b, n, tolerance,
                                                                D.GetMin(), D.GetMax(), fixed));
    EXPECT_EQ(1, fixed);
    GkVector3d s, e;
    ASSERT_EQ(1000, edge->GetEnds(s, e, nullptr, nullptr));
    // Compared exactly because a plain shift by one period would leave the edge 1e-4 of a period
    // below the minimum; it has to land on the side itself, with its height untouched.
    EXPECT_EQ(D.GetMin().x, s.x);
    EXPECT_EQ(D.GetMin().x, e.x);
    EXPECT_EQ(a.y, s.y);
    delete edge;
    delete iso;
}

} // namespace
