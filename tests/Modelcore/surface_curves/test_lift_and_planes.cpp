// Lifting UV curves into space, planes through bounding curves, natural trim
// loops, offsets, silhouettes and the area integrands.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCubicBezierSurface.h"
#include "GkLine.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSurfaceSilhouette.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkSurfaceSilhouetteInternal.h"
#include "../surface/SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using surf_fixtures::Counts;
using surf_fixtures::Doubles;

// The caller owns the returned curve and is expected to wrap it or delete it. The creation status
// is not passed on; c starts as null, and callers use the pointer directly. With dim 2 the points
// are UV pairs and z is only a filler; with dim 3 they are space points. The parameter runs over
// [0, 1].
GkBSplineCurve* Segment(GkContext const& ctx, unsigned long dim, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, dim, a, b, c, 0);
    return c;
}

// The rational unit circle scaled by r about centre, in the z = centre.z plane;
// with an end fraction below 1 only the first part of it (knots kept).
GkBSplineCurve* Circle(GkContext const& ctx, double r, GkVector3d const& centre)
{
    std::vector<double> cx, cy, cw;
    surf_fixtures::UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    // Only the control points are scaled and moved. The weights stay as they are, because a
    // rational curve keeps its shape under scaling and translation of its points alone.
    for (size_t i = 0; i < cx.size(); ++i) {
        points.Add(centre + GkVector3d(r * cx[i], r * cy[i], 0));
        weights.Add(cw[i]);
    }
    // The multiplicities add up to 12, which for degree 2 calls for 12 - 2 - 1 = 9 control points.
    // The doubled inner knots separate the four quarter arcs, so t = 0.25 is the top of the circle
    // and t = 0.75 the bottom; the silhouette split test relies on that.
    GkTA<unsigned long> m = Counts({3, 2, 2, 2, 3});
    GkTA<double> knots = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 2, points, GK_BSPLINE_FORM_UNSPECIFIED, m, knots, GK_KNOT_TYPE_GENERAL,
                                    &weights, nullptr, c);
    return c;
}

// Curves and surfaces in the tests are made with this context, so it has to outlive them. As a
// fixture member it does: locals of a test body are destroyed before the fixture is.
class Surf72Test : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    // Collects the reports raised during a test, so that a test can count them by code or print
    // their text when a status is not the expected one.
    ReportCapture reports;

    // For arrays whose elements the test owns, since the array itself only holds pointers. Setting
    // the size to zero afterwards leaves no freed pointers behind, so the array can be filled
    // again.
    template <class T>
    void DeleteAll(GkTA<T*>& a)
    {
        for (unsigned long i = 0; i < a.GetSize(); ++i)
            delete a[i];
        a.SetSize(0);
    }
};

// ---- lifting ---------------------------------------------------------------------

double LiftGap(GkSurface const& s, GkBSplineCurve const& uv, GkBSplineCurve const& space, GkExtent1d const& I)
{
    // Surface image and space curve are compared at the same t, so a lifted curve with the right
    // shape but another parameterisation also shows up as a gap. The 101 samples include both ends
    // of the interval.
    double worst = 0.0;
    for (int i = 0; i <= 100; ++i) {
        double const t = I.Evaluate(i / 100.0);
        GkVector3d p, q, c;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning double cannot do.
        EXPECT_EQ(uv.EvaluatePoint(t, p), 1000);
        EXPECT_EQ(s.EvaluatePoint(GkVector2d(p.x, p.y), q), 1000);
        EXPECT_EQ(space.EvaluatePoint(t, c), 1000);
        worst = std::max(worst, (q - c).Length());
    }
    return worst;
}

TEST_F(Surf72Test, LiftIsoSegmentGivesTheIsoCurve)
{
    // Radius 2 and height 3, with v running linearly along the height. So v = 0.8 lies at z = 2.4
    // and v = 0.2 at z = 0.6, and a quarter turn in u leads to (0, 2), which gives the two end
    // points checked below.
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    // u = 0.25 (the +y ruling) from v = 0.8 down to v = 0.2, over t in [0, 1].
    std::unique_ptr<GkBSplineCurve> uv(Segment(ctx, 2, GkVector3d(0.25, 0.8, 0), GkVector3d(0.25, 0.2, 0)));
    GkBSplineCurve* space = nullptr;
    // Starts at a value no valid deviation can have, so a call that never sets it fails the check
    // below.
    double deviation = -1;
    ASSERT_EQ(cyl->LiftCurve(ctx, cyl->GetNaturalUVDomain(), *uv, uv->GetNaturalInterval(), 1e-6, deviation, space, 0),
              1000)
        << reports.Text();
    // Ownership is taken before the next assertion, so a failing check that leaves the test early
    // still frees the curve.
    std::unique_ptr<GkBSplineCurve> owned(space);
    ASSERT_TRUE(space);
    // An exact comparison on purpose: along an iso line no approximation is made, so not even a
    // rounding-sized deviation is accepted.
    EXPECT_EQ(deviation, 0.0);
    GkVector3d s, e;
    ASSERT_EQ(space->GetEnds(s, e, nullptr, nullptr), 1000);
    EXPECT_NEAR((s - GkVector3d(0, 2, 2.4)).Length(), 0.0, 1e-9);
    EXPECT_NEAR((e - GkVector3d(0, 2, 0.6)).Length(), 0.0, 1e-9);
    EXPECT_LT(LiftGap(*cyl, *uv, *space, uv->GetNaturalInterval()), 1e-9);
}

// A diagonal UV line crosses the cylinder's interior knot lines; the lifted
// curve keeps the UV curve's parameterisation and follows the image.
TEST_F(Surf72Test, LiftAcrossKnotLinesFollowsTheImage)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    std::unique_ptr<GkBSplineCurve> uv(Segment(ctx, 2, GkVector3d(0.1, 0.1, 0), GkVector3d(0.9, 0.8, 0)));
    // Both values of the last argument have to meet the same bounds; the trace tells which one
    // failed.
    for (int endsOnly = 0; endsOnly < 2; ++endsOnly) {
        SCOPED_TRACE(endsOnly);
        GkBSplineCurve* space = nullptr;
        double deviation = -1;
        double const tol = 1e-5;
        ASSERT_EQ(cyl->LiftCurve(ctx, cyl->GetNaturalUVDomain(), *uv, uv->GetNaturalInterval(), tol, deviation, space,
                                 endsOnly),
                  1000)
            << reports.Text();
        std::unique_ptr<GkBSplineCurve> owned(space);
        ASSERT_TRUE(space);
        // The lower bound catches a deviation left at -1, the upper one a result that misses the
        // requested tolerance.
        EXPECT_GE(deviation, 0.0);
        EXPECT_LE(deviation, tol);
        EXPECT_NEAR(space->GetNaturalInterval().GetMin(), 0.0, 1e-9);
        EXPECT_NEAR(space->GetNaturalInterval().GetMax(), 1.0, 1e-9);
        // The gap is measured at equal parameters over the whole curve, so it gets a wider bound
        // than the reported deviation: 1e-4 against 1e-5.
        EXPECT_LT(LiftGap(*cyl, *uv, *space, uv->GetNaturalInterval()), 10 * tol);
    }
}

// ---- planes through curves ------------------------------------------------------------

struct PlaneResult {
    long status = 0;
    // Owned by this struct and deleted with it. Null when no plane was made, which delete accepts.
    GkSurface* plane = nullptr;
    // One entry for each loop, giving its number of curves. The loops lie one after another in
    // ordered, so with sizes {4, 4} the second loop starts at index 4.
    GkTA<unsigned long> sizes{0, nullptr, 0};
    // Borrowed pointers to the input curves, in loop order. The test that made the curves still
    // owns them, so the destructor leaves them alone.
    GkTA<GkCurve*> ordered{0, nullptr, 0};
    // Parallel to ordered: 1 means the loop runs along the curve's own direction, otherwise the
    // loop runs against it.
    GkTA<GkOrTy> orientations{0, nullptr, 0};
    // Results are handed on by reference only, since a copy of this struct would delete the same
    // plane twice.
    ~PlaneResult() { delete plane; }
};

// The order of the input is kept, and it matters: the tests expect the first loop to start with
// the first curve given.
void MakePlane(GkContext const& ctx, std::vector<GkCurve*> const& in, double tol, PlaneResult& r)
{
    GkTA<GkCurve*> curves(0, nullptr, 0);
    for (GkCurve* c : in)
        curves.Add(c);
    r.status = GkSurface::CreatePlaneWith3DCurves(ctx, curves, tol, r.plane, r.sizes, r.ordered, r.orientations);
}

// The oriented end of curve k of the ordered list.
GkVector3d OrientedEnd(PlaneResult const& r, unsigned long k, int atEnd)
{
    GkExtent1d const I = r.ordered[k]->GetNaturalInterval();
    // Has to be exactly 0 or 1, because it is compared with atEnd below.
    int const forward = r.orientations[k] == 1;
    GkVector3d p;
    // A reversed curve swaps its ends. With forward = 0 the end (atEnd = 1) differs from forward
    // and gives the minimum parameter, while the start (atEnd = 0) equals it and gives the
    // maximum. atEnd must therefore be 0 or 1, not just any non-zero value.
    r.ordered[k]->EvaluatePoint((atEnd == forward) ? I.GetMax() : I.GetMin(), p);
    return p;
}

TEST_F(Surf72Test, PlaneThroughAScrambledSquare)
{
    // The square (0,0)-(2,0)-(2,2)-(0,2) at z = 1, given out of order and with
    // two sides reversed.
    std::unique_ptr<GkBSplineCurve> s0(Segment(ctx, 3, GkVector3d(0, 0, 1), GkVector3d(2, 0, 1)));
    // Runs from (2,2) down to (2,0), against the loop, so a chain starting with s0 has to take it
    // reversed. The same holds for s3, which runs from (0,2) to (2,2).
    std::unique_ptr<GkBSplineCurve> s1(Segment(ctx, 3, GkVector3d(2, 2, 1), GkVector3d(2, 0, 1)));
    std::unique_ptr<GkBSplineCurve> s2(Segment(ctx, 3, GkVector3d(0, 2, 1), GkVector3d(0, 0, 1)));
    std::unique_ptr<GkBSplineCurve> s3(Segment(ctx, 3, GkVector3d(0, 2, 1), GkVector3d(2, 2, 1)));
    PlaneResult r;
    MakePlane(ctx, {s0.get(), s2.get(), s3.get(), s1.get()}, 1e-6, r);
    ASSERT_EQ(r.status, 1000) << reports.Text();
    ASSERT_TRUE(r.plane);
    EXPECT_TRUE(r.plane->IsKindOf(15011));
    ASSERT_EQ(r.sizes.GetSize(), 1u);
    EXPECT_EQ(r.sizes[0], 4u);
    ASSERT_EQ(r.ordered.GetSize(), 4u);
    // The first input curve fixes both the start and the direction of the loop. Were it taken
    // reversed, the loop would run clockwise and the normal checked below would point to -z.
    EXPECT_EQ(r.ordered[0], s0.get());
    EXPECT_EQ(r.orientations[0], 1);
    // Each oriented end has to meet the next start, and the modulo also tests the closing joint
    // from curve 3 back to curve 0. The bound can be tight because neighbouring sides were built
    // from the same coordinates.
    for (unsigned long k = 0; k < 4; ++k)
        EXPECT_NEAR((OrientedEnd(r, k, 1) - OrientedEnd(r, (k + 1) % 4, 0)).Length(), 0.0, 1e-12) << k;
    // The loop runs (0,0) -> (2,0) -> (2,2) -> (0,2): counter-clockwise about +z.
    GkVector3d normal;
    GkExtent2d const d = r.plane->GetNaturalUVDomain();
    GkVector2d const mid((d.GetMin().x + d.GetMax().x) / 2, (d.GetMin().y + d.GetMax().y) / 2);
    ASSERT_EQ(r.plane->EvaluateNormal(mid, 1, 1, normal), 1000);
    EXPECT_NEAR((normal - GkVector3d(0, 0, 1)).Length(), 0.0, 1e-12);
    GkVector3d p;
    ASSERT_EQ(r.plane->EvaluatePoint(mid, p), 1000);
    EXPECT_NEAR(p.z, 1.0, 1e-12);
    // The plane carries the square with room to spare.
    for (GkVector3d const& corner : {GkVector3d(0, 0, 1), GkVector3d(2, 2, 1)}) {
        GkSolution buffer[4];
        GkSolutionArray sols(4, buffer);
        // The search is limited to the plane's own UV domain, so a corner outside the patch would
        // give no solution even though it lies on the infinite plane.
        ASSERT_EQ(r.plane->GlobalPointSolve(d, 3, corner, 1e-9, nullptr, 0, sols), 1000);
        ASSERT_GE(sols.GetSize(), 1u);
        EXPECT_LT(sols[0].m_sStart.m_dValue, 1e-9);
    }
}

// Squares near and far from the origin, small and large: the patch framed at
// its first corner (near, and large against its place) and the one measured
// at every corner (too far, or too small for its place) give the same plane
// through the curves.
TEST_F(Surf72Test, PlaneThroughSquaresNearAndFar)
{
    // The sides range from 1e-3 to 1e4 and the places from 0 to 3e6, so the ratio of side to place
    // takes very different values. For {1e4, 1e-3} it is only 1e-7.
    struct Case {
        double at, side;
    } const cases[] = {{0.0, 2.0}, {1e3, 2.0}, {3e6, 2.0}, {1e4, 1e-3}, {-2e5, 1e4}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.at);
        // All three coordinates are moved: at = 1e3 gives the corner (1000, -1000, 500).
        GkVector3d const o(c.at, -c.at, 0.5 * c.at);
        GkVector3d const q[4] = {o, o + GkVector3d(c.side, 0, 0), o + GkVector3d(c.side, c.side, 0),
                                 o + GkVector3d(0, c.side, 0)};
        std::vector<std::unique_ptr<GkBSplineCurve>> own;
        std::vector<GkCurve*> in;
        for (int i = 0; i < 4; ++i) {
            own.emplace_back(Segment(ctx, 3, q[i], q[(i + 1) % 4]));
            in.push_back(own.back().get());
        }
        PlaneResult r;
        // The tolerance scales with the square, since a fixed 1e-6 would be a thousandth of the
        // smallest side but next to nothing on the largest.
        MakePlane(ctx, in, 1e-6 * c.side, r);
        ASSERT_EQ(r.status, 1000) << reports.Text();
        ASSERT_TRUE(r.plane);
        EXPECT_TRUE(r.plane->IsKindOf(15011));
        GkExtent2d const d = r.plane->GetNaturalUVDomain();
        GkVector3d normal;
        ASSERT_EQ(r.plane->EvaluateNormal(d.Evaluate(0.5, 0.5), 1, 1, normal), 1000);
        EXPECT_NEAR((normal - GkVector3d(0, 0, 1)).Length(), 0.0, 1e-12);
        for (GkVector3d const& corner : q) {
            GkSolution buffer[4];
            GkSolutionArray sols(4, buffer);
            ASSERT_EQ(r.plane->GlobalPointSolve(d, 3, corner, 1e-9 * c.side, nullptr, 0, sols), 1000);
            ASSERT_GE(sols.GetSize(), 1u);
            // The bound grows with the distance from the origin as well as with the side. Near 3e6
            // neighbouring doubles are already about 5e-10 apart, so a bound from the side alone
            // would leave hardly any room for rounding.
            EXPECT_LT(sols[0].m_sStart.m_dValue, 1e-9 * (c.side + std::fabs(c.at)));
        }
    }
}

TEST_F(Surf72Test, NestedSquaresGiveTwoLoops)
{
    std::vector<std::unique_ptr<GkBSplineCurve>> own;
    // Adds the four sides of the square from (a,a) to (b,b), counter-clockwise and already in
    // order, so this test is about telling loops apart and not about sorting.
    auto square = [&](double a, double b) {
        GkVector3d const c[4] = {GkVector3d(a, a, 0), GkVector3d(b, a, 0), GkVector3d(b, b, 0), GkVector3d(a, b, 0)};
        for (int i = 0; i < 4; ++i)
            own.emplace_back(Segment(ctx, 3, c[i], c[(i + 1) % 4]));
    };
    square(1, 2); // inner first: the first loop starts with the first curve
    square(0, 3);
    std::vector<GkCurve*> in;
    for (auto& c : own)
        in.push_back(c.get());
    PlaneResult r;
    MakePlane(ctx, in, 1e-6, r);
    ASSERT_EQ(r.status, 1000) << reports.Text();
    ASSERT_EQ(r.sizes.GetSize(), 2u);
    EXPECT_EQ(r.sizes[0], 4u);
    EXPECT_EQ(r.sizes[1], 4u);
    EXPECT_EQ(r.ordered[0], in[0]);
    // Index 4 is where the second loop begins, after the four curves of the first. It has to start
    // with the first curve of the outer square.
    EXPECT_EQ(r.ordered[4], in[4]);
}

// Polygons of few and of many sides, their sides scrambled and every third
// reversed, chain into one loop each whether the ends are searched whole or
// through the sorted index that many ends take.
TEST_F(Surf72Test, ScrambledPolygonsChainIntoTheirLoops)
{
    double const pi = 3.141592653589793;
    struct Case {
        int sides;
        int rings;
    } const cases[] = {{6, 1}, {40, 1}, {20, 2}, {7, 3}};
    // The cases give 6, 40, 40 and 21 curves, so both few and many end points are covered, in one
    // loop and in several.
    for (Case const& c : cases) {
        std::vector<std::unique_ptr<GkBSplineCurve>> own;
        for (int ring = 0; ring < c.rings; ++ring) {
            // The rings have radii 1, 2 and 3, so no end point of one ring comes near another ring
            // and a chain cannot cross over.
            double const radius = 1.0 + ring;
            for (int i = 0; i < c.sides; ++i) {
                // The end angle of side i is computed just like the start angle of side i + 1, so
                // those points agree exactly. Only the closing joint compares the angles 2 pi and
                // 0, where the sine is off by some 1e-16, far below the tolerance.
                double const a = 2.0 * pi * i / c.sides, b = 2.0 * pi * (i + 1) / c.sides;
                GkVector3d const p(radius * std::cos(a), radius * std::sin(a), 0.5);
                GkVector3d const q(radius * std::cos(b), radius * std::sin(b), 0.5);
                own.emplace_back(i % 3 == 2 ? Segment(ctx, 3, q, p) : Segment(ctx, 3, p, q));
            }
        }
        std::vector<GkCurve*> in;
        unsigned long const n = own.size();
        // Having no common factor with n, the step 11 visits every index once, so no side is lost
        // or given twice. For n = 6 the order is 0, 5, 4, 3, 2, 1. Index 0 always comes first, and
        // that side is never a reversed one.
        for (unsigned long k = 0; k < n; ++k)
            in.push_back(own[(k * 11) % n].get()); // 11 is prime to every count here
        PlaneResult r;
        MakePlane(ctx, in, 1e-6, r);
        ASSERT_EQ(r.status, 1000) << c.sides << " " << reports.Text();
        ASSERT_EQ(r.sizes.GetSize(), (unsigned long)c.rings) << c.sides;
        ASSERT_EQ(r.ordered.GetSize(), n);
        EXPECT_EQ(r.ordered[0], in[0]);
        // Offset of the current loop in the ordered list. Which ring a loop belongs to is left
        // open; all rings of a case have the same number of sides, so the size check holds in any
        // order.
        unsigned long first = 0;
        for (unsigned long loop = 0; loop < r.sizes.GetSize(); ++loop) {
            unsigned long const size = r.sizes[loop];
            EXPECT_EQ(size, (unsigned long)c.sides);
            // The wrap-around stays within the loop. For two rings of 20, the last side of the
            // second loop is index 39 and is compared with index 20, not with index 0.
            for (unsigned long k = 0; k < size; ++k)
                EXPECT_NEAR((OrientedEnd(r, first + k, 1) - OrientedEnd(r, first + (k + 1) % size, 0)).Length(),
                            0.0, 1e-12)
                    << c.sides << " loop " << loop << " side " << k;
            first += size;
        }
    }
}

TEST_F(Surf72Test, SingleCurvesClosedOpenAndStraight)
{
    std::unique_ptr<GkBSplineCurve> circle(Circle(ctx, 1.5, GkVector3d(1, 1, 2)));
    {
        PlaneResult r;
        MakePlane(ctx, {circle.get()}, 1e-6, r);
        ASSERT_EQ(r.status, 1000) << reports.Text();
        ASSERT_TRUE(r.plane);
        ASSERT_EQ(r.sizes.GetSize(), 1u);
        EXPECT_EQ(r.sizes[0], 1u);
        // A closed curve is a complete loop by itself and is taken in its own direction.
        EXPECT_EQ(r.orientations[0], 1);
        GkVector3d n;
        ASSERT_EQ(r.plane->EvaluateNormal(GkVector2d(0, 0), 1, 1, n), 1000);
        // Only the axis of the normal is checked here, not its sign.
        EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    }
    {
        // Half the circle: an open arc still gives its plane, with 1001.
        std::unique_ptr<GkBSplineCurve> arc(static_cast<GkBSplineCurve*>(nullptr));
        // Trim changes the curve in place, so it is applied to a copy and the shared circle stays
        // whole.
        GkBSplineCurve* copy = new (ctx) GkBSplineCurve(*circle);
        GkExtent1d half(0.0, 0.5);
        ASSERT_EQ(copy->Trim(half), 1000);
        arc.reset(copy);
        PlaneResult r;
        MakePlane(ctx, {arc.get()}, 1e-6, r);
        // 1001 comes together with a usable plane here. In the test of curves off the plane the
        // same status comes without one, so a caller has to look at the plane pointer and not at
        // the status alone.
        EXPECT_EQ(r.status, 1001);
        ASSERT_TRUE(r.plane);
        GkVector3d n;
        ASSERT_EQ(r.plane->EvaluateNormal(GkVector2d(0, 0), 1, 1, n), 1000);
        EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    }
    {
        // A straight line lies in infinitely many planes, so it cannot fix one: the call fails
        // with 1007 and the plane stays null.
        std::unique_ptr<GkBSplineCurve> line(Segment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)));
        PlaneResult r;
        MakePlane(ctx, {line.get()}, 1e-6, r);
        EXPECT_EQ(r.status, 1007);
        EXPECT_EQ(r.plane, nullptr);
    }
}

// A degenerate curve among the sides keeps the others' end points aligned: the
// square still closes into one loop of its four sides.
TEST_F(Surf72Test, DegenerateCurveIsLeftOutOfTheLoops)
{
    std::unique_ptr<GkBSplineCurve> s0(Segment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    std::unique_ptr<GkBSplineCurve> s1(Segment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)));
    std::unique_ptr<GkBSplineCurve> s2(Segment(ctx, 3, GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineCurve> s3(Segment(ctx, 3, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0)));
    GkBSplineCurve* point = nullptr;
    // The point lies 5 above the plane z = 0 of the square. A success status therefore also shows
    // that the degenerate curve is not held against the plane.
    ASSERT_EQ(GkBSplineCurve::CreatePointCurve(ctx, GkVector3d(5, 5, 5), 3, point), 1000);
    std::unique_ptr<GkBSplineCurve> dot(point);
    PlaneResult r;
    // Placed second, so that leaving it out shifts the index of every curve after it. End points
    // stored without that shift would be matched to the wrong curves.
    MakePlane(ctx, {s0.get(), dot.get(), s1.get(), s2.get(), s3.get()}, 1e-6, r);
    EXPECT_EQ(r.status, 1000) << reports.Text();
    // The call as a whole succeeds, but the dropped curve must not go unmentioned.
    EXPECT_GE(reports.Count(1001), 1);
    ASSERT_EQ(r.sizes.GetSize(), 1u);
    EXPECT_EQ(r.sizes[0], 4u);
    for (unsigned long k = 0; k < r.ordered.GetSize(); ++k)
        EXPECT_NE(r.ordered[k], dot.get());
}

TEST_F(Surf72Test, PlaneToleranceAndCurvesOffThePlane)
{
    // Ends that miss by more than 0.01 t form separate chains.
    double const t = 1e-3;
    std::unique_ptr<GkBSplineCurve> a(Segment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    // The gap to the end of a is 0.02 t = 2e-5, twice the joining distance of 0.01 t = 1e-5. The
    // other two joints, at (1,1,0) and at the origin, match exactly, so this gap is the only
    // break.
    std::unique_ptr<GkBSplineCurve> b(Segment(ctx, 3, GkVector3d(1 + 0.02 * t, 0, 0), GkVector3d(1, 1, 0)));
    std::unique_ptr<GkBSplineCurve> c(Segment(ctx, 3, GkVector3d(1, 1, 0), GkVector3d(0, 0, 0)));
    {
        PlaneResult r;
        MakePlane(ctx, {a.get(), b.get(), c.get()}, t, r);
        EXPECT_EQ(r.status, 1000);
        // An open chain is no failure: the status stays 1000 and the break shows only in the
        // number of chains.
        EXPECT_EQ(r.sizes.GetSize(), 2u);
    }
    // A curve 1000 t off the plane still counts; one well beyond it fails.
    std::unique_ptr<GkBSplineCurve> nearOff(Segment(ctx, 3, GkVector3d(0, 1, 0), GkVector3d(0.5, 1, 0.9 * t)));
    std::unique_ptr<GkBSplineCurve> farOff(Segment(ctx, 3, GkVector3d(0, 1, 0), GkVector3d(0.5, 1, 5.0)));
    // This closed triangle at z = 0 is the same in both calls, so only the fourth curve decides
    // between success and failure.
    std::unique_ptr<GkBSplineCurve> tri1(Segment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    std::unique_ptr<GkBSplineCurve> tri2(Segment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(0, 0.5, 0)));
    std::unique_ptr<GkBSplineCurve> tri3(Segment(ctx, 3, GkVector3d(0, 0.5, 0), GkVector3d(0, 0, 0)));
    {
        PlaneResult r;
        MakePlane(ctx, {tri1.get(), tri2.get(), tri3.get(), nearOff.get()}, t, r);
        EXPECT_EQ(r.status, 1000);
        EXPECT_TRUE(r.plane);
    }
    {
        PlaneResult r;
        MakePlane(ctx, {tri1.get(), tri2.get(), tri3.get(), farOff.get()}, t, r);
        EXPECT_EQ(r.status, 1001);
        // On failure no plane is handed out, not even the one that would fit the triangle.
        EXPECT_EQ(r.plane, nullptr);
    }
}

// ---- natural trim loops -----------------------------------------------------------------

TEST_F(Surf72Test, NaturalTrimLoopOfABox)
{
    std::unique_ptr<GkBSplineSurface> s(surf_fixtures::Bicubic(ctx));
    GkExtent2d const box(GkVector2d(0, 0), GkVector2d(1, 2));
    // One side of the box in UV, from (x0, y0) to (x1, y1), with its expected orientation code o:
    // 1 along the line, 2 against it.
    struct Line {
        double x0, y0, x1, y1;
        int o;
    } const expected[4] = {{0, 0, 0, 2, 2}, {0, 0, 1, 0, 1}, {1, 0, 1, 2, 1}, {0, 2, 1, 2, 2}};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkBSplineCurve*> lines(ctx);
        GkTA<GkOrTy> orientations(ctx);
        ASSERT_EQ(s->CreateNaturalTrimCurves(ctx, box, start ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, 0, curves, lines,
                                             orientations),
                  1000);
        ASSERT_EQ(curves.GetSize(), 4u);
        ASSERT_EQ(lines.GetSize(), 4u);
        for (unsigned long k = 0; k < 4; ++k) {
            // Starting with V gives the same cycle one side later: k = 0 is then the bottom side
            // and k = 3 wraps round to the side u = 0.
            Line const& e = expected[(k + start) % 4];
            GkVector3d a, b;
            ASSERT_EQ(lines[k]->GetEnds(a, b, nullptr, nullptr), 1000);
            EXPECT_EQ(lines[k]->GetDim(), 2u);
            EXPECT_NEAR((a - GkVector3d(e.x0, e.y0, 0)).Length(), 0.0, 1e-12) << k;
            EXPECT_NEAR((b - GkVector3d(e.x1, e.y1, 0)).Length(), 0.0, 1e-12) << k;
            EXPECT_EQ(orientations[k], e.o);
            // The space curve is the side's image.
            GkVector3d c0, s0;
            // Compares the start of the space curve with the image of the line's start, which also
            // shows that both run the same way even where the orientation is 2.
            ASSERT_EQ(curves[k]->EvaluatePoint(curves[k]->GetNaturalInterval().GetMin(), c0), 1000);
            ASSERT_EQ(s->EvaluatePoint(GkVector2d(e.x0, e.y0), s0), 1000);
            EXPECT_NEAR((c0 - s0).Length(), 0.0, 1e-9) << k;
        }
        // The call allocates both sets of curves and the test owns them. They are freed here
        // because the arrays go out of scope on each pass.
        DeleteAll(curves);
        DeleteAll(lines);
    }
}

TEST_F(Surf72Test, NaturalTrimLoopSkipsCollapsedSides)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.0));
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkBSplineCurve*> lines(ctx);
    GkTA<GkOrTy> orientations(ctx);
    ASSERT_EQ(sphere->CreateNaturalTrimCurves(ctx, sphere->GetNaturalUVDomain(), GK_SURF_PARAM_U, 1, curves, lines,
                                              orientations),
              1000);
    // The poles v = 0 and v = 1 collapse: only the two u sides remain.
    EXPECT_EQ(curves.GetSize(), 2u);
    EXPECT_EQ(lines.GetSize(), 2u);
    ASSERT_EQ(orientations.GetSize(), 2u);
    // The sides that remain keep the codes they have in a full loop, as in the box test: 2 for the
    // low u side and 1 for the high one. The three arrays stay parallel after sides are dropped.
    EXPECT_EQ(orientations[0], 2);
    EXPECT_EQ(orientations[1], 1);
    DeleteAll(curves);
    DeleteAll(lines);
}

// ---- offsets ----------------------------------------------------------------------------------

// The B-spline surface's own offset is an explicit B-spline surface on the
// exact offset; the generic one is the exact offset surface.
TEST_F(Surf72Test, OffsetsAreExplicitOrExactOffsetSurfaces)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    for (int base = 0; base < 2; ++base) {
        SCOPED_TRACE(base);
        GkTA<GkSurface*> out(ctx);
        // The qualified call bypasses the override and runs the base class version on the same
        // cylinder, so both ways of offsetting are tested on one input.
        long const status = base ? cyl->GkSurface::CreateOffsetSurface(ctx, 0.5, 1e-4, out)
                                 : cyl->CreateOffsetSurface(ctx, 0.5, 1e-4, out);
        ASSERT_EQ(status, 1000) << reports.Text();
        ASSERT_EQ(out.GetSize(), 1u);
        EXPECT_EQ(out[0]->GetType(), base ? 15400 : 15002);
        // The type check guards the static_cast, which would not notice a wrong type by itself.
        if (out[0]->IsKindOf(15400)) {
            auto* offset = static_cast<GkOffsetSurface*>(out[0]);
            EXPECT_EQ(offset->GetOffsetDistance(), 0.5);
            EXPECT_NE(offset->GetBaseSurface(), cyl.get()); // a copy, owned by the offset
        }
        GkVector3d p;
        // A point inside a quarter arc, away from the quarter marks. The radius should be 2 + 0.5
        // = 2.5, which also fixes the offset as outward, and the height 0.5 * 3 = 1.5.
        ASSERT_EQ(out[0]->EvaluatePoint(GkVector2d(0.125, 0.5), p), 1000);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.5, 1e-9);
        EXPECT_NEAR(p.z, 1.5, 1e-9);
        DeleteAll(out);
    }
}

// ---- silhouettes ------------------------------------------------------------------------

TEST_F(Surf72Test, SilhouetteChecksBeforeTracing)
{
    std::unique_ptr<GkBSplineSurface> cyl(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    GkTA<GkCurve*> space(ctx), uv(ctx);
    GkVector3d const view(1, 0, 0);
    // Seen from the side, the cylinder's outline is its two rulings.
    EXPECT_EQ(cyl->CreateSilhouetteCurves(ctx, cyl->GetNaturalUVDomain(), view, 0, nullptr, nullptr, &space, &uv),
              1000);
    // The normal is square to the view direction x only at y = 2 and y = -2, which gives one
    // ruling each.
    EXPECT_EQ(space.GetSize(), 2u);
    EXPECT_EQ(uv.GetSize(), 2u);
    EXPECT_EQ(reports.Count(1005), 0);
    for (unsigned long i = 0; i < space.GetSize(); ++i) {
        delete space[i];
        delete uv[i];
    }
    // Neither array: an assertion report, then the operation goes on.
    EXPECT_EQ(cyl->CreateSilhouetteCurves(ctx, cyl->GetNaturalUVDomain(), view, 0, nullptr, nullptr, nullptr, nullptr),
              1000);
    // The same count was 0 after the first call, so this single report stems from the call without
    // arrays.
    EXPECT_EQ(reports.Count(1005), 1);

    // A surface folded along u = 1: positional continuity only.
    GkTA<GkVector3d> points(0, nullptr, 0);
    // Rows run along u and columns along v. The height stays 0 up to u = 1 and climbs to 1 at u =
    // 2, which makes the crease.
    GkVector3d const net[3][2] = {{GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)},
                                  {GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)},
                                  {GkVector3d(2, 0, 1), GkVector3d(2, 1, 1)}};
    for (auto const& row : net)
        for (auto const& p : row)
            points.Add(p);
    GkBSplineSurface* folded = nullptr;
    // In u the multiplicities add up to 5 = 3 points + degree 1 + 1. A single inner knot at degree
    // 1 leaves only positional continuity there, which is the property under test.
    GkTA<unsigned long> um = Counts({2, 1, 2}), vm = Counts({2, 2});
    GkTA<double> uk = Doubles({0, 1, 2}), vk = Doubles({0, 1});
    ASSERT_EQ(GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                                GK_KNOT_TYPE_GENERAL, nullptr, nullptr, folded),
              1000);
    std::unique_ptr<GkBSplineSurface> own(folded);
    // Clears the earlier reports, so the count below belongs to the folded surface alone.
    reports.Clear();
    EXPECT_EQ(folded->CreateSilhouetteCurves(ctx, folded->GetNaturalUVDomain(), view, 0, nullptr, nullptr, &space, &uv),
              1007);
    EXPECT_EQ(reports.Count(1007), 1);
    // Within one flat half the fold is not in the box; that half, not seen
    // edge-on, has no outline.
    EXPECT_EQ(folded->CreateSilhouetteCurves(ctx, GkExtent2d(GkVector2d(0, 0), GkVector2d(0.9, 1)),
                                             GkVector3d(0, 0.6, 0.8), 0, nullptr, nullptr, &space, &uv),
              1000);
    // Both arrays still had size 2 from the cylinder, so zero also shows that old entries are not
    // kept.
    EXPECT_EQ(space.GetSize(), 0u);
    EXPECT_EQ(uv.GetSize(), 0u);
}

// A parallel view splits a traced curve where its tangent runs along the view:
// the traced curve keeps its last piece, the earlier pieces are appended.
TEST_F(Surf72Test, SilhouetteSplitAtViewTangents)
{
    GkTA<GkCurve*> space(ctx), uv(ctx);
    space.Add(Circle(ctx, 1.0, GkVector3d(0, 0, 0)));
    // The two arrays are paired by index and share their parameter, here [0, 1]. This line need
    // not be the true UV image of the circle, since only the parameter ranges of the pieces are
    // checked.
    uv.Add(Segment(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    ASSERT_EQ(gksurfgeom::my_split_along_view(ctx, GkVector3d(1, 0, 0), space, &uv), 1000) << reports.Text();
    ASSERT_EQ(space.GetSize(), 3u);
    ASSERT_EQ(uv.GetSize(), 3u);
    // The tangent is along x at the top (t = 0.25) and bottom (t = 0.75).
    double const ranges[3][2] = {{0.75, 1.0}, {0.0, 0.25}, {0.25, 0.75}};
    for (int k = 0; k < 3; ++k) {
        GkExtent1d const I = space[k]->GetNaturalInterval();
        EXPECT_NEAR(I.GetMin(), ranges[k][0], 1e-6) << k;
        EXPECT_NEAR(I.GetMax(), ranges[k][1], 1e-6) << k;
        // The UV curve has to be cut at the same parameters, or the pairs would no longer describe
        // the same piece.
        GkExtent1d const J = uv[k]->GetNaturalInterval();
        EXPECT_NEAR(J.GetMin(), ranges[k][0], 1e-6) << k;
        EXPECT_NEAR(J.GetMax(), ranges[k][1], 1e-6) << k;
    }
    DeleteAll(space);
    DeleteAll(uv);
}

// ---- re-approximation ---------------------------------------------------------------------

TEST_F(Surf72Test, ReapproximatingSurfaceFollowsTheSurface)
{
    std::unique_ptr<GkBSplineSurface> s(surf_fixtures::Bicubic(ctx));
    GkBSplineSurface* again = nullptr;
    ASSERT_EQ(s->CreateReapproximatingSurface(ctx, 0, 0, 8, 3, 8, 3, again), 1000) << reports.Text();
    std::unique_ptr<GkBSplineSurface> own(again);
    ASSERT_TRUE(again);
    GkExtent2d const d = s->GetNaturalUVDomain();
    // The samples include the domain's borders, so edges and corners are compared as well as the
    // inside.
    for (double fu : {0.0, 0.3, 0.7, 1.0})
        for (double fv : {0.0, 0.5, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(s->EvaluatePoint(GkVector2d(d.GetMin().x + fu * d.GetSize().x, d.GetMin().y + fv * d.GetSize().y),
                                       p),
                      1000);
            GkSolution buffer[4];
            GkSolutionArray sols(4, buffer);
            // Looks for the nearest place on the new surface instead of evaluating it at the same
            // parameters, so the check is about shape and does not presume equal
            // parameterisations.
            ASSERT_EQ(again->GlobalPointSolve(again->GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0, sols), 1000);
            ASSERT_GE(sols.GetSize(), 1u);
            EXPECT_LT(sols[0].m_sStart.m_dValue, 1e-2) << fu << " " << fv;
        }
    // A non-null marker that is never dereferenced. Starting from null, the check after the call
    // could not tell whether the failing call resets its output.
    GkBSplineSurface* none = reinterpret_cast<GkBSplineSurface*>(1);
    EXPECT_EQ(s->CreateReapproximatingSurface(ctx, 0, 0, 0, 3, 8, 3, none), 1007);
    EXPECT_EQ(none, nullptr);
}

// ---- integrands and the cubic patch ---------------------------------------------------

TEST_F(Surf72Test, CubicPatchCornersGoAround)
{
    GkCubicBezierSurface patch;
    // The height 10 * i + j tells which control point a corner came from: 3 is P[0][3] and 30 is
    // P[3][0].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            patch.P[i][j] = GkVector3d(i, j, 10 * i + j);
    GkVector3d c1, c2, c3, c4;
    ASSERT_EQ(patch.GetCorners(c1, c2, c3, c4), 1000);
    EXPECT_EQ(c1.z, 0.0);
    EXPECT_EQ(c2.z, 3.0);
    // The corners go round the patch: P[0][0], P[0][3], P[3][3], P[3][0]. Taken row by row, the
    // third would be 30 and the fourth 33.
    EXPECT_EQ(c3.z, 33.0);
    EXPECT_EQ(c4.z, 30.0);
}

TEST_F(Surf72Test, AreaElementOfAPlaneIsOne)
{
    GkPlane plane(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1));
    // The plane is a local object and not created through the context's new, so it is given its
    // context here, before it is used.
    plane.OnStack(&ctx);
    GkIsoCurveLengthIFEO element(plane, 0.3);
    // A plane's area element is the same everywhere, so the parameters are arbitrary and one of
    // them is negative.
    for (double v : {-1.0, 0.0, 0.7}) {
        double value = 0;
        ASSERT_EQ(element.Evaluate(v, value), 1000);
        EXPECT_NEAR(value, 1.0, 1e-12);
    }
    GkExtent2d const box(GkVector2d(0, 0), GkVector2d(2, 3));
    GkAreaIFEO area(plane, box, 1e-9);
    double strip = 0;
    // At fixed u = 0.5 this is the inner integral over v from 0 to 3, so it gives 3 * 1 = 3 and
    // not the area of the whole box, which would be 6.
    ASSERT_EQ(area.Evaluate(0.5, strip), 1000);
    EXPECT_NEAR(strip, 3.0, 1e-9);
}

} // namespace
