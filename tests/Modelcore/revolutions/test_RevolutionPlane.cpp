// A surface of revolution (torus, revolved segments) cut by a plane in closed
// form: profile copies for a plane through the axis, parallels for a plane
// square to it, and the declines that leave every other plane to the general
// intersector.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkSurfOfRevolution.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"
#include "support/GkTsectSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Corners are given low u and v first, then high u and v. The torus helper uses it with degrees, u
// running round the axis and v round the tube.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// What one section curve must be: a circle (centre, unit normal of its plane,
// radius) or a straight segment between two points (either way round), within
// a tolerance.
struct Shape {
    // 1 for a circle, 0 for a segment; it decides how the fields below are read.
    int circle;
    // For a circle, a is the centre and b the normal; for a segment they are its two ends.
    GkVector3d a, b;
    double r;
    double tol;
};

// The normal has to be of unit length, because Fits takes its dot product with an offset as a
// distance. Its sign makes no difference, so a circle cut by a plane facing down can still be
// described with +Z.
Shape Circle(const GkVector3d& centre, const GkVector3d& normal, double r, double tol = 1e-7)
{
    return Shape{1, centre, normal, r, tol};
}

Shape Segment(const GkVector3d& p, const GkVector3d& q)
{
    return Shape{0, p, q, 0.0, 1e-7};
}

::testing::AssertionResult Fits(const GkCurve& curve, const Shape& shape)
{
    GkExtent1d const range = curve.GetNaturalInterval();
    double const tol = shape.tol;
    std::vector<GkVector3d> points;
    // Takes 25 samples at even parameter steps, both ends included, so index 12 is exactly the
    // middle of the range. The whole-circle test below relies on that index.
    for (int i = 0; i <= 24; ++i) {
        GkVector3d p;
        if (curve.EvaluatePoint(range.Evaluate(i / 24.0), p) != 1000)
            return ::testing::AssertionFailure() << "no point";
        points.push_back(p);
    }
    if (shape.circle) {
        for (GkVector3d const& p : points) {
            GkVector3d const w = p - shape.a;
            // Two conditions put a point on the circle: its distance from the centre is r, and its
            // height over the circle's plane is zero. The first alone would accept a point
            // anywhere on a sphere.
            if (std::fabs(w.Length() - shape.r) > tol || std::fabs(w.Dot(shape.b)) > tol)
                return ::testing::AssertionFailure()
                       << "(" << p.x << ", " << p.y << ", " << p.z << ") is off the circle of radius " << shape.r;
        }
        // A whole circle, not an arc of it: it comes back to its start, through its far side.
        GkVector3d const far = points[12] - shape.a;
        // Opposite offsets from the centre cancel. With radius 4, a start at (4, 0, 0) and a
        // middle at (-4, 0, 0) sum to zero. A half circle fails because its ends lie 8 apart; a
        // circle run round twice fails because its middle is back at the start, giving a sum of
        // length 8.
        if ((points.front() - points.back()).Length() > tol || (far + (points.front() - shape.a)).Length() > tol)
            return ::testing::AssertionFailure() << "not a whole circle";
        return ::testing::AssertionSuccess();
    }
    GkVector3d const& s = points.front();
    GkVector3d const& e = points.back();
    // The direction of a section curve is not part of the expectation, so the ends may match p and
    // q or q and p.
    int const same = (s - shape.a).Length() < tol && (e - shape.b).Length() < tol;
    int const reversed = (s - shape.b).Length() < tol && (e - shape.a).Length() < tol;
    if (!same && !reversed)
        return ::testing::AssertionFailure() << "ends (" << s.x << ", " << s.y << ", " << s.z << ") and (" << e.x
                                             << ", " << e.y << ", " << e.z << ")";
    GkVector3d const d = shape.b - shape.a;
    for (GkVector3d const& p : points)
        if (((p - shape.a) * d).Length() > tol * d.Length())
            return ::testing::AssertionFailure() << "bends";
    return ::testing::AssertionSuccess();
}

class RevolutionPlaneTest : public ::testing::Test {
protected:
    // Curves, surfaces and planes are created with this context. The tests hold them in local
    // pointers, which are released before the fixture and its context go.
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    int const edges[2] = {0, 0};

    // The axis is Z, the tube's centre runs at radius 3 and the tube's radius is 1, so the surface
    // spans radii 2 to 4 and heights -1 to 1. With uEnd = 180 the half on the +y side remains,
    // from +x at 0 degrees to -x at 180. The caller owns the result.
    GkTorus* Torus(double uEnd)
    {
        return new (ctx) GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                 Box(0, 0, uEnd, 360), 3.0, 1.0, 0);
    }

    // The segment from p to q (in the X-Z plane) turned about the Z axis.
    GkSurfOfRevolution* Revolved(const GkVector3d& p, const GkVector3d& q)
    {
        GkBSplineCurve* c = nullptr;
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a
        // function returning a pointer does not allow. A failure is recorded and the helper
        // carries on.
        EXPECT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, p, q, c, 0), 1000);
        GkSurfOfRevolution* s = nullptr;
        EXPECT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, c, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), s), 1000)
            << reports.Text();
        return s;
    }

    // Intersects over the full domains of both surfaces. The status and out.fallback are separate
    // answers: a decline still returns 1000 and shows itself by fallback 1 with no curves.
    long Cut(const GkSurfOfRevolution& s, const GkPlane& plane, Section& out)
    {
        return s.IntersectWithPlane(ctx, s.GetNaturalUVDomain(), plane, plane.GetNaturalUVDomain(), edges, nullptr,
                                    nullptr, out.fallback, &out.curves, &out.uv, &out.otherUV, &out.types,
                                    &out.values);
    }
};

} // namespace

// Every closed-form configuration of the Part's table and its declines. The
// profile copies come in their fixed order (side a x n first); parallels may
// come in any order, one per crossing of the profile.
TEST_F(RevolutionPlaneTest, SectionsByPlanesThroughAndAcrossTheAxis)
{
    std::unique_ptr<GkSurfOfRevolution> torus(Torus(360));
    std::unique_ptr<GkSurfOfRevolution> half(Torus(180));
    std::unique_ptr<GkSurfOfRevolution> cone(Revolved(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)));
    std::unique_ptr<GkSurfOfRevolution> tube(Revolved(GkVector3d(2, 0, 0), GkVector3d(2, 0, 3)));
    std::unique_ptr<GkSurfOfRevolution> ring(Revolved(GkVector3d(1, 0, 1), GkVector3d(2, 0, 1)));
    ASSERT_TRUE(torus && half && cone && tube && ring);
    GkVector3d const X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1), O(0, 0, 0);
    // Half the chord of the unit tube circle at height 0.5: sqrt(1 - 0.25), about 0.866. A plane
    // at that height therefore cuts the torus in parallels of radius 3.866 and 2.134.
    double const h = std::sqrt(0.75);
    struct Case {
        const char* name;
        const GkSurfOfRevolution* surface;
        // The point may be any point of the plane and need not be near the section: (7, -4, 1.5)
        // still gives a circle centred on the axis. The normal need not be of unit length either,
        // as in the tilted case.
        GkVector3d point, normal;
        // 1 when the closed form must decline. An empty shape list with 0 here is a real answer,
        // that the plane misses the surface.
        int fallback;
        // 1 when curve i must be shape i. With axis a = +Z, a normal of +x gives a x n = +y, so
        // the copy on the +y side comes first; a normal of -y gives +x.
        int ordered;
        std::vector<Shape> shapes;
    } const cases[] = {
        // Across the axis.
        {"torus, equator plane: inner and outer equator, the closed profile's start counted once", torus.get(), O, Z,
         0, 0, {Circle(O, Z, 4), Circle(O, Z, 2)}},
        {"torus, plane half-way up", torus.get(), GkVector3d(0, 0, 0.5), Z, 0, 0,
         {Circle(GkVector3d(0, 0, 0.5), Z, 3 + h), Circle(GkVector3d(0, 0, 0.5), Z, 3 - h)}},
        {"torus, plane with a downward normal", torus.get(), GkVector3d(0, 0, -0.5), -1.0 * Z, 0, 0,
         {Circle(GkVector3d(0, 0, -0.5), Z, 3 + h), Circle(GkVector3d(0, 0, -0.5), Z, 3 - h)}},
        // Along a contact the crossing is only found within the search's 1e-5.
        {"torus, plane touching its top: one circle of contact", torus.get(), GkVector3d(0, 0, 1), Z, 0, 0,
         {Circle(GkVector3d(0, 0, 1), Z, 3, 1e-5)}},
        {"torus, plane above it: no section", torus.get(), GkVector3d(0, 0, 5), Z, 0, 0, {}},
        {"revolved slanted segment (cone-like)", cone.get(), GkVector3d(7, -4, 1.5), Z, 0, 0,
         {Circle(GkVector3d(0, 0, 1.5), Z, 1.5)}},
        {"revolved parallel segment (cylinder-like), at its bottom end", tube.get(), O, Z, 0, 0,
         {Circle(O, Z, 2)}},
        {"revolved parallel segment (cylinder-like), at its top end", tube.get(), GkVector3d(0, 0, 3), Z, 0, 0,
         {Circle(GkVector3d(0, 0, 3), Z, 2)}},
        {"profile lying in the plane: declined", ring.get(), GkVector3d(0, 0, 1), Z, 1, 0, {}},
        // Through the axis.
        {"torus, plane x = 0: two tube circles, side a x n = +y first", torus.get(), O, X, 0, 1,
         {Circle(GkVector3d(0, 3, 0), X, 1), Circle(GkVector3d(0, -3, 0), X, 1)}},
        {"torus, plane y = 0 with normal -y: side a x n = +x first", torus.get(), GkVector3d(0, 0, 7), -1.0 * Y, 0,
         1, {Circle(GkVector3d(3, 0, 0), Y, 1), Circle(GkVector3d(-3, 0, 0), Y, 1)}},
        {"half torus, plane y = 0: both ends of the range, 180 degrees first", half.get(), O, Y, 0, 1,
         {Circle(GkVector3d(-3, 0, 0), Y, 1), Circle(GkVector3d(3, 0, 0), Y, 1)}},
        {"half torus, plane x = 0: the copy at 90 degrees only", half.get(), O, X, 0, 1,
         {Circle(GkVector3d(0, 3, 0), X, 1)}},
        {"half torus, plane x = 0 with normal -x: 270 degrees is outside the range", half.get(), O, -1.0 * X, 0, 1,
         {Circle(GkVector3d(0, 3, 0), X, 1)}},
        {"revolved slanted segment, plane x = 0: two generators", cone.get(), GkVector3d(0, 5, 5), X, 0, 1,
         {Segment(GkVector3d(0, 1, 0), GkVector3d(0, 2, 3)), Segment(GkVector3d(0, -1, 0), GkVector3d(0, -2, 3))}},
        // Declines.
        {"plane along the axis but off it by 1e-9", torus.get(), GkVector3d(1e-9, 0, 0), X, 1, 0, {}},
        {"plane along the axis, well off it", tube.get(), GkVector3d(1, 0, 0), X, 1, 0, {}},
        {"tilted plane", torus.get(), O, GkVector3d(0, 0.1, 1), 1, 0, {}},
        {"plane tilted by a thousandth of a degree", torus.get(), O,
         GkVector3d(0, std::sin(1e-3 * 3.141592653589793 / 180), std::cos(1e-3 * 3.141592653589793 / 180)), 1, 0,
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(c.point, c.normal));
        Section s(ctx);
        ASSERT_EQ(Cut(*c.surface, *plane, s), 1000) << reports.Text();
        EXPECT_EQ(s.fallback, c.fallback);
        // These sizes are asserted, not just expected, because the loop below indexes all five
        // lists and the shapes with the same i.
        ASSERT_EQ(s.curves.GetSize(), c.shapes.size());
        ASSERT_EQ(s.uv.GetSize(), c.shapes.size());
        ASSERT_EQ(s.otherUV.GetSize(), c.shapes.size());
        ASSERT_EQ(s.types.GetSize(), c.shapes.size());
        ASSERT_EQ(s.values.GetSize(), c.shapes.size());
        // Marks the shapes already matched. As there are as many curves as shapes, using each
        // shape once makes the match one to one, so a circle returned twice cannot stand in for a
        // missing one.
        std::vector<int> used(c.shapes.size(), 0);
        for (unsigned long i = 0; i < s.curves.GetSize(); ++i) {
            ASSERT_TRUE(s.curves[i]);
            // The UV lists still get an entry for each curve, but a null one, which keeps them in
            // step with the curve list.
            EXPECT_EQ(s.uv[i], nullptr);
            EXPECT_EQ(s.otherUV[i], nullptr);
            EXPECT_EQ(s.types[i], 1);
            EXPECT_EQ(s.values[i], 0.0);
            if (c.ordered) {
                EXPECT_TRUE(Fits(*s.curves[i], c.shapes[i])) << "curve " << i;
                continue;
            }
            int found = 0;
            // Takes the first free shape that fits. If the torus equators arrive as radius 2 then
            // 4, the first curve fails shape 0 and takes shape 1, and the second takes shape 0.
            // Taking the first fit is enough because the expected circles lie much farther apart
            // than the tolerance.
            for (size_t k = 0; k < c.shapes.size() && !found; ++k)
                if (!used[k] && Fits(*s.curves[i], c.shapes[k]))
                    used[k] = found = 1;
            EXPECT_TRUE(found) << "curve " << i << " matches no expected section";
        }
    }
}

// A profile off the axis plane (a skew segment: a hyperboloid) declines every
// plane, and a call without a curve list fails.
TEST_F(RevolutionPlaneTest, NonPlanarProfileDeclinesAndCurvesAreRequired)
{
    GkBSplineCurve* skew = nullptr;
    // The ends lie at 0 and 45 degrees round the Z axis, at radii 1 and sqrt(2), so no plane
    // through the axis holds both.
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(1, 1, 3), skew, 0), 1000);
    GkSurfOfRevolution* made = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, skew, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), made), 1000);
    std::unique_ptr<GkSurfOfRevolution> hyperboloid(made);
    // Confirms the premise of the test: the declines below are for the profile, not for the
    // planes.
    ASSERT_EQ(hyperboloid->GetPlanarProfile(), 0);
    // The shared point (0, 0, 1) is on the axis, so the first normal gives a plane square to the
    // axis and the second one through it. These are the two positions that a planar profile gets
    // answered for.
    for (GkVector3d const& n : {GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)}) {
        std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(0, 0, 1), n));
        Section s(ctx);
        ASSERT_EQ(Cut(*hyperboloid, *plane, s), 1000);
        EXPECT_EQ(s.fallback, 1);
        EXPECT_EQ(s.curves.GetSize(), 0u);
    }
    std::unique_ptr<GkSurfOfRevolution> torus(Torus(360));
    std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)));
    // Starts at a value the call must overwrite, and the type list starts with a stale entry for
    // the same reason: even a failing call has to leave fallback at 0 and the list empty.
    int fallback = -1;
    GkTA<GkTsectCurveType> types(ctx);
    types.Add(7);
    reports.Clear();
    EXPECT_EQ(torus->IntersectWithPlane(ctx, torus->GetNaturalUVDomain(), *plane, plane->GetNaturalUVDomain(), edges,
                                        nullptr, nullptr, fallback, nullptr, nullptr, nullptr, &types, nullptr),
              1001);
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(types.GetSize(), 0u);
}

// The dispatch reaches the closed form from either side: a torus cut by a plane
// through its own dispatch, a revolved segment from the plane's (swapped).
TEST_F(RevolutionPlaneTest, DispatchUsesTheClosedForm)
{
    std::unique_ptr<GkSurfOfRevolution> torus(Torus(360));
    // The profile goes from radius 1 at height 0 to radius 2 at height 3, so the plane at height
    // 1.5 cuts it at radius 1 + 1.5 / 3 = 1.5.
    std::unique_ptr<GkSurfOfRevolution> cone(Revolved(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)));
    std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(0, 0, 1.5), GkVector3d(0, 0, 1)));
    GkVector3d const Z(0, 0, 1), centre(0, 0, 1.5);
    {
        std::unique_ptr<GkPlane> equator(new (ctx) GkPlane(GkVector3d(0, 0, 0), Z));
        Section s(ctx);
        ASSERT_EQ(torus->GlobalSurfaceIntersect(ctx, torus->GetNaturalUVDomain(), *equator,
                                                equator->GetNaturalUVDomain(), edges, nullptr, nullptr, &s.curves,
                                                &s.uv, &s.otherUV, &s.types, &s.values),
                  1000)
            << reports.Text();
        ASSERT_EQ(s.curves.GetSize(), 2u);
        // Parallels come in no promised order, so the first curve may be either the outer or the
        // inner equator.
        EXPECT_TRUE(Fits(*s.curves[0], Circle(GkVector3d(0, 0, 0), Z, 4)) ||
                    Fits(*s.curves[0], Circle(GkVector3d(0, 0, 0), Z, 2)));
    }
    Section s(ctx);
    // Here the plane is the object called and the revolved surface the argument, so the dispatch
    // has to swap the two to reach the closed form.
    ASSERT_EQ(plane->GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *cone, cone->GetNaturalUVDomain(), edges,
                                            nullptr, nullptr, &s.curves, &s.uv, &s.otherUV, &s.types, &s.values),
              1000)
        << reports.Text();
    ASSERT_EQ(s.curves.GetSize(), 1u);
    EXPECT_TRUE(Fits(*s.curves[0], Circle(centre, Z, 1.5)));
    // The same type value that the closed form gives its curves in the table of cases above.
    EXPECT_EQ(s.types[0], 1);
}
