// Closed-form evaluation, inversion, offsets and intersections of the
// analytic surfaces, checked against geometry worked out by hand.

#include "GkCircle.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEllipse.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSphere.h"
#include "GkTArray.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"
#include "support/GkTsectSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

double const kPi = 3.141592653589793;
double const kBig = 1234567.0;

GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

::testing::AssertionResult Near(const GkVector3d& a, const GkVector3d& b, double tol = 1e-9)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Samples of a curve over its natural interval.
std::vector<GkVector3d> Samples(const GkCurve& curve, int n = 16)
{
    std::vector<GkVector3d> points;
    GkExtent1d const range = curve.GetNaturalInterval();
    for (int i = 0; i <= n; ++i) {
        GkVector3d p;
        EXPECT_EQ(curve.EvaluatePoint(range.Evaluate(double(i) / n), p), 1000);
        points.push_back(p);
    }
    return points;
}

class ClosedFormTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    int const edges[2] = {0, 0};

    GkPlane* Plane(const GkVector3d& point, const GkVector3d& normal) { return new (ctx) GkPlane(point, normal); }
    GkPlane* Square(const GkVector3d& origin, const GkVector3d& xa, const GkVector3d& ya, double size)
    {
        return new (ctx) GkPlane(origin, xa, ya, GkVector2d(1, 1), Box(-size, -size, size, size));
    }
    long Intersect(const GkSurface& a, const GkSurface& b, Section& s, const double* tol = nullptr)
    {
        return a.GlobalSurfaceIntersect(ctx, a.GetSTEPUVDomain(), b, b.GetSTEPUVDomain(), edges, tol, nullptr,
                                        &s.curves, &s.uv, &s.otherUV, &s.types, &s.values);
    }
};

} // namespace

// ---- STEP evaluation and inversion -----------------------------------------------

TEST_F(ClosedFormTest, SphereStepPointsAtPolesAndEquator)
{
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 2.0, 0, 0, 0);
    struct Case {
        double u, v;
        GkVector3d p;
    } const cases[] = {
        {0, 0, GkVector3d(2, 0, 0)},   {90, 0, GkVector3d(0, 2, 0)},   {0, 90, GkVector3d(0, 0, 2)},
        {0, -90, GkVector3d(0, 0, -2)}, {0, -120, GkVector3d(0, 0, -2)}, // below the range: clamped
    };
    for (auto const& c : cases) {
        GkVector3d p;
        EXPECT_EQ(sphere->EvaluateSTEPPoint(GkVector2d(c.u, c.v), p), 1000);
        EXPECT_TRUE(Near(p, c.p)) << c.u << " " << c.v;
    }
    GkVector3d d[4];
    EXPECT_EQ(sphere->EvaluateSTEP(GkVector2d(0, 0), 1, 1, 0, 0, 0, d), 1000);
    EXPECT_TRUE(Near(d[2], GkVector3d(0, 2 * kPi / 180, 0)));
    EXPECT_EQ(sphere->EvaluateSTEP(GkVector2d(30, 90), 1, 0, 0, 0, 0, d), 1000);
    EXPECT_TRUE(Near(d[1], GkVector3d(0, 0, 0))); // no turning speed at the pole
    EXPECT_EQ(sphere->EvaluateSTEP(GkVector2d(0, 0), 2, 0, 0, 0, 0, d), 1001);
    delete sphere;
}

// The u derivative must follow the turn on every side of the axis, and the
// mixed slot is written: compare with central differences.
TEST_F(ClosedFormTest, StepDerivativesMatchDifferencesAllRoundTheAxis)
{
    GkCone* cone = new (ctx) GkCone(o, x, y, 2.0, 20.0, 0, 0);
    GkSphere* sphere = new (ctx) GkSphere(GkVector3d(1, 2, 3), y, z, Box(0, -90, 360, 90), 1.5, 0, 0, 0);
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.0, 0);
    reports.Clear();
    GkSurface const* surfaces[] = {cone, sphere, torus};
    double const uvs[][2] = {{30, 10}, {135, 20}, {200, -30}, {300, 40}};
    for (GkSurface const* s : surfaces) {
        for (auto const& uv : uvs) {
            GkVector2d const q(uv[0], s == cone ? uv[1] / 10.0 : (s == torus ? uv[1] + 100.0 : uv[1]));
            GkVector3d d[4];
            d[3] = GkVector3d(99, 99, 99);
            ASSERT_EQ(s->EvaluateSTEP(q, 1, 1, 0, 0, 0, d), 1000);
            double const e = 1e-5;
            GkVector3d pu0, pu1, pv0, pv1, a, b, c, f;
            s->EvaluateSTEPPoint(GkVector2d(q.x - e, q.y), pu0);
            s->EvaluateSTEPPoint(GkVector2d(q.x + e, q.y), pu1);
            s->EvaluateSTEPPoint(GkVector2d(q.x, q.y - e), pv0);
            s->EvaluateSTEPPoint(GkVector2d(q.x, q.y + e), pv1);
            EXPECT_TRUE(Near(d[2], (pu1 - pu0) / (2 * e), 1e-6)) << s->GetType() << " u " << q.x;
            EXPECT_TRUE(Near(d[1], (pv1 - pv0) / (2 * e), 1e-6)) << s->GetType() << " v " << q.x;
            s->EvaluateSTEPPoint(GkVector2d(q.x + e, q.y + e), a);
            s->EvaluateSTEPPoint(GkVector2d(q.x - e, q.y - e), b);
            s->EvaluateSTEPPoint(GkVector2d(q.x + e, q.y - e), c);
            s->EvaluateSTEPPoint(GkVector2d(q.x - e, q.y + e), f);
            EXPECT_TRUE(Near(d[3], (a + b - c - f) / (4 * e * e), 1e-4)) << s->GetType() << " uv " << q.x;
        }
    }
    EXPECT_EQ(reports.Count(1001), 0);
    delete torus;
    delete sphere;
    delete cone;
}

TEST_F(ClosedFormTest, InversionReturnsTheParametersEvaluatedAt)
{
    GkCone* cone = new (ctx) GkCone(GkVector3d(1, 1, 1), y, z, 2.0, -15.0, 0, 0);
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 3.0, 0.0, 360.0, 10.0, 0, 0, 0);
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 2.0, 0, 0, 0);
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.0, 0);
    struct Case {
        GkBSplineSurface const* s;
        double u, v;
        GkLocationType where;
    } const cases[] = {
        // Within 10 degrees of the seam of a full turn a point counts as on it.
        {cone, 40, -3, 4},     {cone, 250, 5, 4},    {cylinder, 20, 2, 4}, {cylinder, 5, 2, 1}, {cylinder, 359, 9.5, 1},
        {cylinder, 0, 4, 1},   {sphere, 10, 45, 4},  {sphere, 300, -60, 4}, {sphere, 0, 90, 0},
        {torus, 30, 100, 4},   {torus, 200, 300, 4}, {torus, 0, 0, 3},
    };
    for (auto const& c : cases) {
        GkVector3d p;
        ASSERT_EQ(c.s->EvaluateSTEPPoint(GkVector2d(c.u, c.v), p), 1000);
        GkVector2d uv;
        GkLocationType where = -1;
        ASSERT_EQ(c.s->STEPInversion(c.s->GetSTEPUVDomain(), p, 1e-9, uv, where), 1000);
        EXPECT_NEAR(uv.x, c.u, 1e-9) << c.s->GetType();
        EXPECT_NEAR(uv.y, c.v, 1e-9) << c.s->GetType();
        EXPECT_EQ(where, c.where) << c.s->GetType() << " " << c.u << " " << c.v;
    }
    // The apex of a cone is its singular point.
    GkCone* pointed = new (ctx) GkCone(o, x, y, 0.0, 30.0, 0, 0);
    GkVector2d uv;
    GkLocationType where = -1;
    EXPECT_EQ(pointed->STEPInversion(pointed->GetSTEPUVDomain(), o, 1e-9, uv, where), 1000);
    EXPECT_EQ(where, 0);
    delete pointed;
    delete torus;
    delete sphere;
    delete cylinder;
    delete cone;
}

// Heights run over the STEP v range: a canonical cone keeps its lower half.
TEST_F(ClosedFormTest, ConeHeightsRunOverTheWholeStepRange)
{
    GkCone* cone = new (ctx) GkCone(o, x, y, 2.0, 45.0, 0, 0);
    EXPECT_DOUBLE_EQ(cone->GetHeight(), 2 * kBig);
    GkVector3d p;
    EXPECT_EQ(cone->EvaluateSTEPPoint(GkVector2d(0, -1), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(1, 0, -1)));
    delete cone;
}

// ---- offsets --------------------------------------------------------------------------

// The offset of a sphere is a B-spline surface of revolution over the
// sphere's own natural domain: at every parameter pair it lies on the ray from
// the centre through the sphere's point, at the offset radius.
TEST_F(ClosedFormTest, OffsetOfASphereIsABSplineSurfaceOfRevolution)
{
    GkVector3d const centre(1, 0, 0);
    struct Case {
        double d;
        int inside;
        GkExtent2d range;
        int made;
        double radius;
    } const cases[] = {
        {1.5, 0, Box(0, -90, 360, 90), 1, 3.5},
        {-0.5, 0, Box(0, -90, 360, 90), 1, 1.5},
        {0.5, 1, Box(0, -90, 360, 90), 1, 1.5},  // inside out: towards the centre
        {1.0, 0, Box(30, -60, 120, 45), 1, 3.0}, // a patch not starting at longitude 0
        {-2.0, 0, Box(0, -90, 360, 90), 0, 0},
        {-2.0 + 5e-7, 0, Box(0, -90, 360, 90), 0, 0}, // collapses within the tolerance
        {-4.0, 0, Box(0, -90, 360, 90), 0, 0},
    };
    for (auto const& c : cases) {
        GkSphere* s = new (ctx) GkSphere(centre, x, y, c.range, 2.0, 0, c.inside, 0);
        GkTA<GkSurface*> out(ctx);
        EXPECT_EQ(s->CreateOffsetSurface(ctx, c.d, 1e-6, out), 1000) << c.d;
        ASSERT_EQ((int)out.GetSize(), c.made) << c.d;
        if (c.made) {
            GkSurface* offset = out[0];
            EXPECT_EQ(offset->GetType(), 15002);
            GkExtent2d const natural = s->GetNaturalUVDomain();
            GkExtent2d const got = offset->GetNaturalUVDomain();
            EXPECT_NEAR((got.m_vMin - natural.m_vMin).Length(), 0.0, 1e-12);
            EXPECT_NEAR((got.m_vMax - natural.m_vMax).Length(), 0.0, 1e-12);
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    GkVector2d const uv = natural.Evaluate(i / 4.0, j / 4.0);
                    GkVector3d p, q;
                    ASSERT_EQ(s->EvaluatePoint(uv, p), 1000);
                    ASSERT_EQ(offset->EvaluatePoint(uv, q), 1000);
                    EXPECT_TRUE(Near(q, centre + (c.radius / 2.0) * (p - centre), 1e-7))
                        << c.d << " at " << i << "," << j;
                }
            delete offset;
        }
        delete s;
    }
}

// ---- plane / plane -----------------------------------------------------------------

TEST_F(ClosedFormTest, TwoPlanesMeetInALineAlongTheCrossOfTheirNormals)
{
    GkPlane* a = Plane(GkVector3d(0, 0, 1), z);
    GkPlane* b = Plane(GkVector3d(2, 0, 0), x);
    Section s(ctx);
    ASSERT_EQ(Intersect(*a, *b, s), 1000);
    ASSERT_EQ(s.curves.GetSize(), 1ul);
    ASSERT_EQ(s.types.GetSize(), 1ul);
    EXPECT_EQ(s.types[0], 1);
    EXPECT_EQ(s.values[0], 0.0);
    EXPECT_EQ(s.uv[0], nullptr);
    EXPECT_EQ(s.otherUV[0], nullptr);
    ASSERT_EQ(s.curves[0]->GetType(), 14010);
    GkLine const* line = static_cast<GkLine const*>(s.curves[0]);
    EXPECT_TRUE(Near(line->GetLineVector(), GkVector3d(0, 1, 0))); // z x x
    EXPECT_NEAR(line->GetLinePoint().x, 2.0, 1e-12);
    EXPECT_NEAR(line->GetLinePoint().z, 1.0, 1e-12);
    // Both planes unbounded: the line runs over the unbounded range.
    EXPECT_DOUBLE_EQ(line->GetAnalDomain().GetMax(), kBig);
    delete b;
    delete a;
}

TEST_F(ClosedFormTest, BoundedPlanesTrimTheLineToBothRectangles)
{
    // A: the square [-1, 1]^2 in z = 0; B: x = 0.5, its square spans y in [0, 3].
    GkPlane* a = Square(o, x, y, 1.0);
    GkPlane* b = new (ctx) GkPlane(GkVector3d(0.5, 1.5, 0), y, z, GkVector2d(1, 1), Box(-1.5, -1, 1.5, 1));
    GkPlane* unbounded = Plane(GkVector3d(0.5, 0, 0), x);
    Section s(ctx);
    ASSERT_EQ(Intersect(*a, *b, s), 1000);
    ASSERT_EQ(s.curves.GetSize(), 1ul);
    std::vector<GkVector3d> const ends = Samples(*s.curves[0], 1);
    // Trimmed to the rectangles exactly, not to rectangles grown by the
    // tolerance: the ends are the corners where the boxes' edges meet.
    EXPECT_NEAR(std::fabs(ends[1].y - ends[0].y), 1.0, 1e-12);
    EXPECT_NEAR(std::min(ends[0].y, ends[1].y), 0.0, 1e-12);
    // One bounded plane: the line is its chord, not an infinite line.
    Section t(ctx);
    ASSERT_EQ(Intersect(*a, *unbounded, t), 1000);
    ASSERT_EQ(t.curves.GetSize(), 1ul);
    std::vector<GkVector3d> const chord = Samples(*t.curves[0], 1);
    EXPECT_NEAR((chord[1] - chord[0]).Length(), 2.0, 1e-12);
    // A line that misses the rectangle gives nothing.
    GkPlane* far = Plane(GkVector3d(5, 0, 0), x);
    Section u(ctx);
    ASSERT_EQ(Intersect(*a, *far, u), 1000);
    EXPECT_EQ(u.curves.GetSize(), 0ul);
    delete far;
    delete unbounded;
    delete b;
    delete a;
}

TEST_F(ClosedFormTest, ParallelPlanesAndTheSamePlane)
{
    GkPlane* a = Plane(o, z);
    GkPlane* apart = Plane(GkVector3d(0, 0, 1), z);
    GkPlane* on = Plane(GkVector3d(3, 0, 0), GkVector3d(0, 0, -1));
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(a->IntersectWithPlane(ctx, a->GetSTEPUVDomain(), *a, a->GetSTEPUVDomain(), edges, nullptr, nullptr,
                                    fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(curves.GetSize(), 0ul);
    EXPECT_EQ(a->IntersectWithPlane(ctx, a->GetSTEPUVDomain(), *apart, apart->GetSTEPUVDomain(), edges, nullptr,
                                    nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(a->IntersectWithPlane(ctx, a->GetSTEPUVDomain(), *on, on->GetSTEPUVDomain(), edges, nullptr, nullptr,
                                    fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 1); // coincident: the general intersector's case
    EXPECT_EQ(curves.GetSize(), 0ul);
    // Through the dispatcher the coincident pair reaches the general
    // intersector, which finds no crossing curve between coincident planes.
    Section s(ctx);
    EXPECT_EQ(Intersect(*a, *on, s), 1000);
    EXPECT_EQ(s.curves.GetSize(), 0ul);
    delete on;
    delete apart;
    delete a;
}

// ---- sphere / plane, sphere / sphere ---------------------------------------------

TEST_F(ClosedFormTest, SphereAndPlaneMeetInACircleOfRadiusSqrtR2MinusD2)
{
    GkSphere* sphere = new (ctx) GkSphere(GkVector3d(1, 2, 3), x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    double const tol = 1e-6;
    struct Case {
        double d;
        int n;
        GkTsectCurveType type;
        double value;
    } const cases[] = {
        {3.0, 1, 1, 0.0}, {0.0, 1, 1, 0.0}, {-4.0, 1, 1, 0.0}, {5.0 + 2 * tol, 0, 0, 0},
        {5.0 + 0.5 * tol, 1, 0, 0.5 * tol}, {5.0 - 0.5 * tol, 1, 0, 0.5 * tol},
    };
    for (auto const& c : cases) {
        GkPlane* plane = Plane(GkVector3d(1, 2, 3 + c.d), z);
        Section s(ctx);
        // From either side: the plane's dispatch swaps the call.
        for (int side = 0; side < 2; ++side) {
            long const status = side ? Intersect(*plane, *sphere, s, &tol) : Intersect(*sphere, *plane, s, &tol);
            ASSERT_EQ(status, 1000);
            ASSERT_EQ((int)s.curves.GetSize(), c.n) << c.d;
            ASSERT_EQ((int)s.types.GetSize(), c.n);
            if (!c.n)
                continue;
            EXPECT_EQ(s.types[0], c.type);
            EXPECT_NEAR(s.values[0], c.value, 1e-12);
            double const rho = std::sqrt(std::max(0.0, 25.0 - c.d * c.d));
            for (GkVector3d const& p : Samples(*s.curves[0])) {
                EXPECT_NEAR(p.z, 3 + c.d, 1e-9);
                EXPECT_NEAR((p - GkVector3d(1, 2, 3 + c.d)).Length(), c.type == 1 ? rho : 0.0, 1e-9);
            }
            for (unsigned long i = 0; i < s.curves.GetSize(); ++i)
                delete s.curves[i];
            s.curves.ReSet();
        }
        delete plane;
    }
    delete sphere;
}

TEST_F(ClosedFormTest, TwoSpheres)
{
    GkSphere* a = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    GkSphere* b = new (ctx) GkSphere(GkVector3d(6, 0, 0), x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    Section s(ctx);
    ASSERT_EQ(Intersect(*a, *b, s), 1000);
    ASSERT_EQ(s.curves.GetSize(), 1ul);
    EXPECT_EQ(s.types[0], 1);
    for (GkVector3d const& p : Samples(*s.curves[0])) {
        EXPECT_NEAR(p.x, 3.0, 1e-9);
        EXPECT_NEAR(std::hypot(p.y, p.z), 4.0, 1e-9);
    }
    // Equal spheres 2R apart touch at the midpoint; a small sphere inside
    // touches on the far side, whichever sphere the call is made on.
    GkSphere* touching = new (ctx) GkSphere(GkVector3d(10, 0, 0), x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    GkSphere* inner = new (ctx) GkSphere(GkVector3d(3, 0, 0), x, y, Box(0, -90, 360, 90), 2.0, 0, 0, 0);
    GkSphere* concentric = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 3.0, 0, 0, 0);
    struct Case {
        GkSphere const *p, *q;
        GkVector3d at;
    } const cases[] = {{a, touching, GkVector3d(5, 0, 0)}, {a, inner, GkVector3d(5, 0, 0)},
                       {inner, a, GkVector3d(5, 0, 0)}};
    for (auto const& c : cases) {
        Section t(ctx);
        ASSERT_EQ(Intersect(*c.p, *c.q, t), 1000);
        ASSERT_EQ(t.curves.GetSize(), 1ul);
        EXPECT_EQ(t.types[0], 0);
        EXPECT_NEAR(t.values[0], 0.0, 1e-12);
        EXPECT_TRUE(Near(Samples(*t.curves[0], 1)[0], c.at));
    }
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(a->IntersectWithSphere(ctx, a->GetSTEPUVDomain(), *concentric, concentric->GetSTEPUVDomain(), edges,
                                     nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 0); // one inside the other: apart
    EXPECT_EQ(a->IntersectWithSphere(ctx, a->GetSTEPUVDomain(), *a, a->GetSTEPUVDomain(), edges, nullptr, nullptr,
                                     fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 1);
    EXPECT_EQ(a->IntersectWithSphere(ctx, a->GetSTEPUVDomain(), *b, b->GetSTEPUVDomain(), edges, nullptr, nullptr,
                                     fallback, nullptr, nullptr, nullptr, nullptr, nullptr),
              1001);
    delete concentric;
    delete inner;
    delete touching;
    delete b;
    delete a;
}

// The circle where two spheres cross is placed in the frame the axis between
// their centres gives without a reference direction (x and y across world Y,
// or world Z when the axis runs along Y), so its parameters mean the same
// points whichever way the frame is computed.
TEST_F(ClosedFormTest, TwoSpheresCircleFollowsTheAxisFrame)
{
    GkVector3d const offsets[] = {GkVector3d(3, 1, 2),    GkVector3d(0, 6, 0),     GkVector3d(0, -4, 1e-14),
                                  GkVector3d(-2, 0, 5),   GkVector3d(1e-3, 7, 0),  GkVector3d(0, 0, -6),
                                  GkVector3d(4, -3, 0.5), GkVector3d(1e-13, 5, 0)};
    GkVector3d const c1(1, -2, 3);
    GkSphere* a = new (ctx) GkSphere(c1, x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    for (GkVector3d const& d : offsets) {
        GkSphere* b = new (ctx) GkSphere(c1 + d, x, y, Box(0, -90, 360, 90), 4.0, 0, 0, 0);
        Section s(ctx);
        ASSERT_EQ(Intersect(*a, *b, s), 1000);
        ASSERT_EQ(s.curves.GetSize(), 1ul);
        ASSERT_EQ(s.curves[0]->GetType(), 14021);
        GkCircle const* circle = static_cast<GkCircle const*>(s.curves[0]);
        GkVector3d z, ex, ey;
        ASSERT_EQ(d.MakeUnitOrthoVectors(nullptr, z, ex, ey), 1000);
        GkAxis2Placement const* frame = circle->GetPosition();
        double const L = d.Length();
        double const h = (L * L + 25.0 - 16.0) / (2.0 * L);
        EXPECT_TRUE(Near(frame->GetOrigin(), c1 + h * z, 1e-12)) << d.x << " " << d.y << " " << d.z;
        EXPECT_TRUE(Near(frame->GetXAxis(), ex, 1e-12)) << d.x << " " << d.y << " " << d.z;
        EXPECT_TRUE(Near(frame->GetYAxis(), ey, 1e-12)) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(std::fabs(frame->GetXAxis().Length() - 1.0), 0.0, 1e-15);
        EXPECT_NEAR(frame->GetXAxis().Dot(frame->GetYAxis()), 0.0, 1e-15);
        for (GkVector3d const& p : Samples(*s.curves[0])) {
            EXPECT_NEAR((p - c1).Length(), 5.0, 1e-9);
            EXPECT_NEAR((p - c1 - d).Length(), 4.0, 1e-9);
        }
        delete b;
    }
    delete a;
}

TEST_F(ClosedFormTest, SphereCentredOnACylinderAxisGivesTwoParallels)
{
    GkSphere* sphere = new (ctx) GkSphere(GkVector3d(0, 0, 5), x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 3.0, 0.0, 360.0, 10.0, 0, 0, 0);
    GkCylinder* shorter = new (ctx) GkCylinder(o, x, y, 3.0, 0.0, 360.0, 6.0, 0, 0, 0);
    for (int side = 0; side < 2; ++side) {
        Section s(ctx);
        ASSERT_EQ(side ? Intersect(*cylinder, *sphere, s) : Intersect(*sphere, *cylinder, s), 1000);
        ASSERT_EQ(s.curves.GetSize(), 2ul);
        double const heights[2] = {1.0, 9.0};
        for (int i = 0; i < 2; ++i)
            for (GkVector3d const& p : Samples(*s.curves[i])) {
                EXPECT_NEAR(p.z, heights[i], 1e-9);
                EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);
            }
    }
    Section t(ctx);
    ASSERT_EQ(Intersect(*sphere, *shorter, t), 1000);
    EXPECT_EQ(t.curves.GetSize(), 1ul); // the upper parallel lies above its height range
    GkSphere* offAxis = new (ctx) GkSphere(GkVector3d(1, 0, 5), x, y, Box(0, -90, 360, 90), 5.0, 0, 0, 0);
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(offAxis->IntersectWithCone(ctx, offAxis->GetSTEPUVDomain(), *cylinder, cylinder->GetSTEPUVDomain(),
                                         edges, nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr,
                                         nullptr),
              1000);
    EXPECT_EQ(fallback, 1);
    delete offAxis;
    delete shorter;
    delete cylinder;
    delete sphere;
}

// ---- cone and cylinder with planes ------------------------------------------------

TEST_F(ClosedFormTest, PlaneCutsACylinderInACircleOrAnEllipse)
{
    double const r = 2.0;
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, r, 0.0, 360.0, 20.0, 0, 0, 0);
    for (double deg : {0.0, 30.0, 60.0}) {
        double const th = deg * kPi / 180;
        GkVector3d const n(std::sin(th), 0, std::cos(th));
        GkPlane* plane = Plane(GkVector3d(0, 0, 10), n);
        Section s(ctx);
        ASSERT_EQ(Intersect(*cylinder, *plane, s), 1000) << deg;
        ASSERT_EQ(s.curves.GetSize(), 1ul) << deg;
        EXPECT_EQ(s.types[0], 1);
        double far = 0, near = 1e9;
        for (GkVector3d const& p : Samples(*s.curves[0], 64)) {
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
            EXPECT_NEAR((p - GkVector3d(0, 0, 10)).Dot(n), 0.0, 1e-9);
            double const l = (p - GkVector3d(0, 0, 10)).Length();
            far = std::max(far, l);
            near = std::min(near, l);
        }
        EXPECT_NEAR(near, r, 1e-9);
        EXPECT_NEAR(far, r / std::cos(th), 1e-9);
        if (deg > 0) {
            ASSERT_TRUE(s.curves[0]->IsKindOf(14022));
            GkEllipse const* e = static_cast<GkEllipse const*>(s.curves[0]);
            EXPECT_NEAR(e->GetXRadius(), r / std::cos(th), 1e-12);
            EXPECT_NEAR(e->GetYRadius(), r, 1e-12);
        } else {
            EXPECT_EQ(s.curves[0]->GetType(), 14021);
        }
        delete plane;
    }
    // An ellipse that leaves the height range is not given untrimmed: the
    // top circle cuts it, and the arc below it is kept, from the top circle
    // round to the top circle again.
    GkVector3d const tilted(std::sin(1.0), 0, std::cos(1.0));
    GkPlane* steep = Plane(GkVector3d(0, 0, 19), tilted);
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(cylinder->IntersectWithPlane(ctx, cylinder->GetSTEPUVDomain(), *steep, steep->GetSTEPUVDomain(), edges,
                                           nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 0);
    ASSERT_EQ(curves.GetSize(), 1ul);
    EXPECT_TRUE(curves[0]->IsKindOf(14022));
    std::vector<GkVector3d> const arc = Samples(*curves[0], 64);
    for (GkVector3d const& p : arc) {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
        EXPECT_NEAR((p - GkVector3d(0, 0, 19)).Dot(tilted), 0.0, 1e-9);
        EXPECT_LT(p.z, 20.0 + 1e-9);
    }
    EXPECT_NEAR(arc.front().z, 20.0, 1e-9);
    EXPECT_NEAR(arc.back().z, 20.0, 1e-9);
    delete curves[0];
    delete steep;
    delete cylinder;
}

// Within 2 degrees of the axis, a cylinder round the whole turn still has
// its section in closed form: one ellipse of radii r / cos and r on the
// unbounded cylinder, however long; on a cylinder over part of the turn,
// the arc of it inside the cylinder's ranges.
TEST_F(ClosedFormTest, PlaneNearlyAlongAWholeCylinderIsStillAnEllipse)
{
    double const r = 2.0;
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, r, 0, 0);
    for (double deg : {88.1, 89.0, 89.9, 89.999}) {
        double const th = deg * kPi / 180;
        GkVector3d const n(std::sin(th), 0, std::cos(th)), at(0.5, -0.3, 10);
        GkPlane* plane = Plane(at, n);
        Section s(ctx);
        ASSERT_EQ(Intersect(*plane, *cylinder, s), 1000) << deg;
        ASSERT_EQ(s.curves.GetSize(), 1ul) << deg;
        EXPECT_EQ(s.types[0], 1);
        ASSERT_TRUE(s.curves[0]->IsKindOf(14022)) << deg;
        GkEllipse const* e = static_cast<GkEllipse const*>(s.curves[0]);
        double const major = r / std::cos(th);
        EXPECT_NEAR(e->GetXRadius(), major, 1e-12 * major) << deg;
        EXPECT_NEAR(e->GetYRadius(), r, 1e-12) << deg;
        // The ellipse's centre is where the axis meets the plane.
        double const zc = at.z + at.x * n.x / n.z;
        double far = 0;
        for (GkVector3d const& p : Samples(*s.curves[0], 256)) {
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9) << deg;
            EXPECT_NEAR((p - at).Dot(n), 0.0, 1e-9) << deg;
            far = std::max(far, std::fabs(p.z - zc));
        }
        EXPECT_NEAR(far, r * std::tan(th), 1e-9 * major) << deg;
        delete plane;
    }
    // Over a quarter turn and 20 high the same kind of plane keeps one arc
    // in closed form too: on the quarter the plane's height is
    // 10 - 2 tan(89 degrees) cos(phi), so the arc runs from the bottom circle,
    // at cos(phi) = 5 / tan(89 degrees), to the boundary ruling at 90 degrees,
    // at height 10.
    GkCylinder* quarter = new (ctx) GkCylinder(o, x, y, r, 0.0, 90.0, 20.0, 0, 0, 0);
    GkVector3d const steep(std::sin(89.0 * kPi / 180), 0, std::cos(89.0 * kPi / 180));
    GkPlane* shallow = Plane(GkVector3d(0, 0, 10), steep);
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(quarter->IntersectWithPlane(ctx, quarter->GetSTEPUVDomain(), *shallow, shallow->GetSTEPUVDomain(), edges,
                                          nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 0);
    ASSERT_EQ(curves.GetSize(), 1ul);
    std::vector<GkVector3d> const arc = Samples(*curves[0], 256);
    for (GkVector3d const& p : arc) {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
        EXPECT_NEAR((p - GkVector3d(0, 0, 10)).Dot(steep), 0.0, 1e-9);
        EXPECT_GE(p.x, -1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_GE(p.z, -1e-9);
        EXPECT_LE(p.z, 20.0 + 1e-9);
    }
    double const c = 5.0 / std::tan(89.0 * kPi / 180);
    GkVector3d const lo = arc.front().z < arc.back().z ? arc.front() : arc.back();
    GkVector3d const hi = arc.front().z < arc.back().z ? arc.back() : arc.front();
    EXPECT_TRUE(Near(lo, GkVector3d(r * c, r * std::sqrt(1 - c * c), 0)));
    EXPECT_TRUE(Near(hi, GkVector3d(0, r, 10)));
    delete curves[0];
    delete shallow;
    delete quarter;
    delete cylinder;
}

// An oblique plane cuts a cone or cylinder over part of the turn in one
// elliptic arc, the part of the section inside the angle range: its ends lie
// on the boundary rulings, every point between them inside the range. On a
// cone the ellipse's centre is off the axis, so the ellipse's own angle is
// not the angle about the axis.
TEST_F(ClosedFormTest, PlaneCutsAPartialConeInTheArcWithinItsAngles)
{
    double const height = 6.0, deg = kPi / 180.0;
    struct Case {
        double bottom, top, a0, a1;
        int insideOut;
        double tilt, towards; // of the plane's normal from the axis, and round it
    } const cases[] = {
        {2.0, 3.0, 60.0, 330.0, 0, 25.0, 200.0}, {2.0, 3.0, 60.0, 330.0, 0, 25.0, 20.0},
        {2.0, 3.0, 60.0, 330.0, 1, 25.0, 200.0}, {2.0, 3.0, 0.0, 90.0, 0, 40.0, 45.0},
        {2.0, 3.0, 10.0, 200.0, 0, 30.0, 300.0}, {3.0, 1.5, 60.0, 330.0, 0, 20.0, 10.0},
        {3.0, 1.5, 200.0, 350.0, 1, 35.0, 250.0}, {2.0, 2.0, 60.0, 330.0, 0, 25.0, 200.0},
        {2.0, 2.0, 60.0, 330.0, 1, 25.0, 200.0}, {2.0, 2.0, 0.0, 90.0, 0, 50.0, 170.0},
        {2.0, 2.0, 100.0, 280.0, 0, 10.0, 90.0}, {2.0, 2.0, 30.0, 300.0, 1, 45.0, 0.0},
    };
    for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); ++c) {
        Case const& k = cases[c];
        GkCone* cone = new (ctx) GkCone(o, x, y, k.bottom, k.top, k.a0, k.a1, height, 0, k.insideOut, 0);
        GkVector3d const n(std::sin(k.tilt * deg) * std::cos(k.towards * deg),
                           std::sin(k.tilt * deg) * std::sin(k.towards * deg), std::cos(k.tilt * deg));
        GkVector3d const at(0, 0, 3);
        GkPlane* plane = Plane(at, n);
        // The ruling at a STEP angle, and the STEP angle of a point, from
        // the cone's own evaluation.
        auto ruling = [&](double u, GkVector3d& from, GkVector3d& to) {
            EXPECT_EQ(cone->EvaluateSTEPPoint(GkVector2d(u, 0.0), from), 1000);
            EXPECT_EQ(cone->EvaluateSTEPPoint(GkVector2d(u, height), to), 1000);
        };
        GkVector3d r0, r1, s0, s1;
        ruling(k.a0, r0, r1);
        ruling(k.a0 + 1.0, s0, s1);
        double const phi0 = std::atan2(r0.y, r0.x) / deg;
        double turn = std::atan2(s0.y, s0.x) / deg - phi0;
        turn = turn > 180.0 ? turn - 360.0 : turn < -180.0 ? turn + 360.0 : turn;
        double const sense = turn > 0.0 ? 1.0 : -1.0;
        auto stepAngle = [&](const GkVector3d& p) {
            double u = std::fmod(sense * (std::atan2(p.y, p.x) / deg - phi0) + 3600.0, 360.0);
            return k.a0 + (u > 360.0 - 1e-7 ? u - 360.0 : u);
        };
        auto offRuling = [&](const GkVector3d& p, double u) {
            GkVector3d from, to;
            ruling(u, from, to);
            GkVector3d const d = (to - from) / (to - from).Length();
            GkVector3d const w = p - from;
            return (w - w.Dot(d) * d).Length();
        };
        int fallback = -1;
        GkTA<GkCurve*> curves(ctx);
        ASSERT_EQ(cone->IntersectWithPlane(ctx, cone->GetSTEPUVDomain(), *plane, plane->GetSTEPUVDomain(), edges,
                                           nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
                  1000)
            << c;
        ASSERT_EQ(fallback, 0) << c;
        ASSERT_EQ(curves.GetSize(), 1ul) << c;
        ASSERT_TRUE(curves[0]->IsKindOf(14022)) << c;
        std::vector<GkVector3d> const arc = Samples(*curves[0], 200);
        double const first = offRuling(arc.front(), k.a0), last = offRuling(arc.back(), k.a1);
        double const firstSwapped = offRuling(arc.front(), k.a1), lastSwapped = offRuling(arc.back(), k.a0);
        EXPECT_LT(std::min(std::max(first, last), std::max(firstSwapped, lastSwapped)), 1e-9)
            << c << ": ends " << first << " " << last << " / " << firstSwapped << " " << lastSwapped;
        double const slope = (k.top - k.bottom) / height;
        double offPlane = 0.0, offCone = 0.0;
        int outside = 0;
        for (GkVector3d const& p : arc) {
            offPlane = std::max(offPlane, std::fabs((p - at).Dot(n)));
            offCone = std::max(offCone, std::fabs(std::hypot(p.x, p.y) - (k.bottom + slope * p.z)));
            double const u = stepAngle(p);
            outside += u < k.a0 - 1e-7 || u > k.a1 + 1e-7;
        }
        EXPECT_LT(offPlane, 1e-9) << c;
        EXPECT_LT(offCone, 1e-9) << c;
        EXPECT_EQ(outside, 0) << c << ": samples outside the angle range";
        delete curves[0];
        delete plane;
        delete cone;
    }
}

TEST_F(ClosedFormTest, PlaneParallelToACylinderAxisGivesRulings)
{
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0);
    GkCylinder* quarter = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 90.0, 5.0, 0, 0, 0);
    double const tol = 1e-6;
    struct Case {
        GkCylinder const* c;
        double d;
        int n;
        GkTsectCurveType type;
    } const cases[] = {{cylinder, 2 + 2 * tol, 0, 0}, {cylinder, 2 + 0.5 * tol, 1, 2}, {cylinder, 2 - 2 * tol, 2, 1},
                       {cylinder, 0.0, 2, 1},         {quarter, -2.0, 0, 0}};
    for (auto const& c : cases) {
        GkPlane* plane = Plane(GkVector3d(c.d, 0, 0), x);
        Section s(ctx);
        ASSERT_EQ(Intersect(*c.c, *plane, s, &tol), 1000);
        ASSERT_EQ((int)s.curves.GetSize(), c.n) << c.d;
        for (unsigned long i = 0; i < s.curves.GetSize(); ++i) {
            EXPECT_EQ(s.types[i], c.type);
            std::vector<GkVector3d> const ends = Samples(*s.curves[i], 1);
            EXPECT_NEAR(ends[0].z, 0.0, 1e-12);
            EXPECT_NEAR(ends[1].z, 5.0, 1e-12);
            EXPECT_NEAR(ends[0].x, c.d, 1e-6);
        }
        delete plane;
    }
    delete quarter;
    delete cylinder;
}

TEST_F(ClosedFormTest, ConeAndAPlaneThroughItsAxisMeetInTwoLines)
{
    GkCone* cone = new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 360.0, 2.0, 0, 0, 0); // half angle 45
    GkPlane* plane = Plane(o, y);
    Section s(ctx);
    ASSERT_EQ(Intersect(*plane, *cone, s), 1000);
    ASSERT_EQ(s.curves.GetSize(), 2ul);
    for (unsigned long i = 0; i < 2; ++i) {
        std::vector<GkVector3d> const ends = Samples(*s.curves[i], 1);
        EXPECT_NEAR(std::fabs(ends[0].x), 1.0, 1e-12);
        EXPECT_NEAR(std::fabs(ends[1].x), 3.0, 1e-12);
        EXPECT_NEAR(ends[1].z, 2.0, 1e-12);
        EXPECT_NEAR(ends[0].y, 0.0, 1e-12);
    }
    // Parallel to the axis but off it: a hyperbola, declined.
    GkPlane* off = Plane(GkVector3d(0, 1e-9, 0), y);
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(cone->IntersectWithPlane(ctx, cone->GetSTEPUVDomain(), *off, off->GetSTEPUVDomain(), edges, nullptr,
                                       nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 1);
    // Perpendicular to the axis: the parallel at the plane's height.
    GkPlane* across = Plane(GkVector3d(0, 0, 1), z);
    Section t(ctx);
    ASSERT_EQ(Intersect(*cone, *across, t), 1000);
    ASSERT_EQ(t.curves.GetSize(), 1ul);
    for (GkVector3d const& p : Samples(*t.curves[0]))
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
    delete across;
    delete off;
    delete plane;
    delete cone;
}

// ---- cone / cone ------------------------------------------------------------------

TEST_F(ClosedFormTest, ConesAndCylindersWithParallelAxes)
{
    GkCylinder* a = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 10.0, 0, 0, 0);
    GkCylinder* b = new (ctx) GkCylinder(GkVector3d(0, 0, 3), x, y, 3.0, 0.0, 360.0, 10.0, 0, 0, 0);
    Section s(ctx);
    ASSERT_EQ(Intersect(*a, *b, s), 1000); // coaxial, different radii
    EXPECT_EQ(s.curves.GetSize(), 0ul);
    // A cone narrowing to 0 at height 4 meets the cylinder of radius 2 at height 2.
    GkCone* cone = new (ctx) GkCone(o, x, y, 4.0, 0.0, 0.0, 360.0, 4.0, 0, 0, 0);
    Section t(ctx);
    ASSERT_EQ(Intersect(*a, *cone, t), 1000);
    ASSERT_EQ(t.curves.GetSize(), 1ul);
    for (GkVector3d const& p : Samples(*t.curves[0])) {
        EXPECT_NEAR(p.z, 2.0, 1e-9);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
    }
    // Parallel cylinders 3 apart with radii 2 and 2 cross in two rulings over
    // their common heights.
    GkCylinder* c = new (ctx) GkCylinder(GkVector3d(3, 0, 4), x, y, 2.0, 0.0, 360.0, 10.0, 0, 0, 0);
    Section u(ctx);
    ASSERT_EQ(Intersect(*a, *c, u), 1000);
    ASSERT_EQ(u.curves.GetSize(), 2ul);
    for (unsigned long i = 0; i < 2; ++i) {
        std::vector<GkVector3d> const ends = Samples(*u.curves[i], 1);
        EXPECT_NEAR(ends[0].x, 1.5, 1e-9);
        EXPECT_NEAR(std::fabs(ends[0].y), std::sqrt(4 - 2.25), 1e-9);
        EXPECT_NEAR(ends[0].z, 4.0, 1e-9);
        EXPECT_NEAR(ends[1].z, 10.0, 1e-9);
    }
    // Crossing axes: left to the general intersector.
    // (Unequal radii: equal crossing cylinders have their own closed form.)
    GkCylinder* crossing = new (ctx) GkCylinder(o, y, z, 1.5, 0.0, 360.0, 10.0, 0, 0, 0);
    int fallback = -1;
    GkTA<GkCurve*> curves(ctx);
    EXPECT_EQ(a->IntersectWithCone(ctx, a->GetSTEPUVDomain(), *crossing, crossing->GetSTEPUVDomain(), edges, nullptr,
                                   nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
              1000);
    EXPECT_EQ(fallback, 1);
    delete crossing;
    delete c;
    delete cone;
    delete b;
    delete a;
}

// Two cylinders of one radius r whose axes meet at p cross in the two
// ellipses in the planes through p bisecting the axes' angles: radius r
// across both axes, 2 r / |a1 -+ a2| along a1 +- a2 (r sqrt 2 both for
// perpendicular axes). Where neither ellipse lies whole on both cylinders
// the arcs within both domains come out in closed form: every point on both
// cylinders and in a bisecting plane, inside both domains, and the arcs
// adding up to the angle worked out by hand. The stud corner: quarter
// cylinders along x and y ending where their axes meet leave one quarter
// of the ellipse in x + y = 2 from (2 - r, r, 0) to (2, 0, r), or, both
// inside out (the angles turning the other way), to (2, 0, -r). A cylinder
// along x starting on the z axis leaves the halves x >= 0 of both ellipses,
// 180 degrees each, ending where the cylinders touch at (0, +-1, 5). An axis
// at 60 degrees to z crossing it at height 9.4, 0.6 under the top of the
// upright cylinder: the ellipses, of radii 2 and 1 / cos 30 degrees along
// their long axes, reach 1.73 and 0.58 above the crossing, so the top
// circle cuts the first only, 2 acos(0.6 / 1.73) = 139.5 degrees of it gone.
TEST_F(ClosedFormTest, EqualCylindersWithMeetingAxesCrossInArcsOfTheBisectingEllipses)
{
    double const r = 0.5, c30 = std::cos(kPi / 6), s30 = 0.5;
    GkVector3d const tilted(2 * s30 * c30, 0, 2 * c30 * c30 - 1); // 60 degrees from z in the x-z plane
    GkVector3d const across = tilted * y;
    struct Case {
        const char* name;
        GkCylinder* one;
        GkCylinder* two;
        GkVector3d p;
        double span, majors[2];
        GkVector3d ends[2]; // of a single arc, the lower first
    } const cases[] = {
        {"stud corner", new (ctx) GkCylinder(o, y, z, r, 0.0, 90.0, 2.0, 0, 0, 0),
         new (ctx) GkCylinder(GkVector3d(2, 0, 0), -1.0 * x, z, r, 0.0, 90.0, 2.0, 0, 0, 0), GkVector3d(2, 0, 0),
         90.0, {r * std::sqrt(2.0), r * std::sqrt(2.0)}, {GkVector3d(2 - r, r, 0), GkVector3d(2, 0, r)}},
        // Inside out the quarters turn from X towards -Y: below z = 0.
        {"stud corner inside out", new (ctx) GkCylinder(o, y, z, r, 0.0, 90.0, 2.0, 0, 1, 0),
         new (ctx) GkCylinder(GkVector3d(2, 0, 0), -1.0 * x, z, r, 0.0, 90.0, 2.0, 0, 1, 0), GkVector3d(2, 0, 0),
         90.0, {r * std::sqrt(2.0), r * std::sqrt(2.0)}, {GkVector3d(2, 0, -r), GkVector3d(2 - r, r, 0)}},
        {"tee", new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 10.0, 0, 0, 0),
         new (ctx) GkCylinder(GkVector3d(0, 0, 5), y, z, 1.0, 0.0, 360.0, 10.0, 0, 0, 0), GkVector3d(0, 0, 5), 360.0,
         {std::sqrt(2.0), std::sqrt(2.0)}, {o, o}},
        {"60 degrees near the top", new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 10.0, 0, 0, 0),
         new (ctx) GkCylinder(GkVector3d(0, 0, 9.4) - 5.0 * tilted, y, across, 1.0, 0.0, 360.0, 10.0, 0, 0, 0),
         GkVector3d(0, 0, 9.4), 720.0 - 2.0 * std::acos(0.6 / (2.0 * c30)) * 180.0 / kPi, {2.0, 1.0 / c30}, {o, o}},
    };
    for (Case const& k : cases) {
        GkVector3d const a1 = k.one->GetPosition()->GetZAxis(), a2 = k.two->GetPosition()->GetZAxis();
        double const radius = k.one->GetBotRadius();
        Section s(ctx);
        ASSERT_EQ(Intersect(*k.one, *k.two, s), 1000) << k.name;
        ASSERT_GE(s.curves.GetSize(), 1ul) << k.name;
        double span = 0;
        for (unsigned long i = 0; i < s.curves.GetSize(); ++i) {
            EXPECT_EQ(s.types[i], 1) << k.name;
            ASSERT_TRUE(s.curves[i]->IsKindOf(14022)) << k.name;
            // A parameter trace, where one comes with the arc, lifts onto its
            // cylinder to the arc's own point at the arc's own parameter. The
            // quarter cylinders have no seam to cross: both come.
            GkCurve* const traces[2] = {s.uv[i], s.otherUV[i]};
            GkCylinder const* const walls[2] = {k.one, k.two};
            for (int side = 0; side < 2; ++side) {
                if (k.span == 90.0) {
                    EXPECT_NE(traces[side], nullptr) << k.name << " " << side;
                }
                if (!traces[side])
                    continue;
                GkExtent1d const range = s.curves[i]->GetNaturalInterval(), own = traces[side]->GetNaturalInterval();
                EXPECT_EQ(own.GetMin(), range.GetMin()) << k.name;
                EXPECT_EQ(own.GetMax(), range.GetMax()) << k.name;
                for (int j = 0; j <= 64; ++j) {
                    double const t = range.Evaluate(j / 64.0);
                    GkVector3d p, uvp, lifted;
                    ASSERT_EQ(s.curves[i]->EvaluatePoint(t, p), 1000) << k.name;
                    ASSERT_EQ(traces[side]->EvaluatePoint(t, uvp), 1000) << k.name;
                    ASSERT_EQ(walls[side]->EvaluatePoint(GkVector2d(uvp.x, uvp.y), lifted), 1000) << k.name;
                    EXPECT_LT((lifted - p).Length(), 1e-12) << k.name << " " << side << " " << t;
                }
            }
            GkEllipse const* e = static_cast<GkEllipse const*>(s.curves[i]);
            EXPECT_NEAR(e->GetYRadius(), radius, 1e-15) << k.name;
            EXPECT_TRUE(std::fabs(e->GetXRadius() - k.majors[0]) < 1e-12 ||
                        std::fabs(e->GetXRadius() - k.majors[1]) < 1e-12)
                << k.name << " " << e->GetXRadius();
            span += e->GetEndAngleDeg() - e->GetStartAngleDeg();
            for (GkVector3d const& p : Samples(*e, 64)) {
                for (GkCylinder const* c : {k.one, k.two}) {
                    GkVector3d const a = c->GetPosition()->GetZAxis(), q = p - c->GetPosition()->GetOrigin();
                    GkVector3d const radial = q - q.Dot(a) * a;
                    EXPECT_NEAR(radial.Length(), radius, 1e-12) << k.name;
                    EXPECT_GE(q.Dot(a), -1e-12) << k.name;
                    EXPECT_LE(q.Dot(a), c->GetSTEPUVDomain().m_vMax.y + 1e-12) << k.name;
                    double const phi = (c->GetInsideOut() ? -1.0 : 1.0) *
                                       std::atan2(radial.Dot(c->GetPosition()->GetYAxis()),
                                                  radial.Dot(c->GetPosition()->GetXAxis()));
                    if (c->GetSTEPUVDomain().m_vMax.x < 360.0) {
                        EXPECT_TRUE(phi >= -1e-12 && phi <= kPi / 2 + 1e-12) << k.name << " " << phi;
                    }
                }
                double const d = (p - k.p).Dot(a1);
                EXPECT_NEAR(std::fabs(d), std::fabs((p - k.p).Dot(a2)), 1e-12) << k.name;
            }
        }
        EXPECT_NEAR(span, k.span, 1e-9) << k.name;
        if (k.span == 90.0) {
            std::vector<GkVector3d> const ends = Samples(*s.curves[0], 1);
            bool const rising = ends[0].z < ends[1].z;
            GkVector3d const low = rising ? ends[0] : ends[1], high = rising ? ends[1] : ends[0];
            EXPECT_TRUE(Near(low, k.ends[0], 1e-15)) << k.name;
            EXPECT_TRUE(Near(high, k.ends[1], 1e-15)) << k.name;
        }
        delete k.two;
        delete k.one;
    }
}

// Cylinders whose crossing is not the pair of ellipses within the
// tolerance stay with the general intersector: axes 0.01 apart, radii 1 and
// 1.001, axes half a degree apart (meeting, but the ellipses 229 long, the
// meeting point ill determined).
TEST_F(ClosedFormTest, SkewUnequalOrNearlyParallelCylindersKeepTheGeneralIntersector)
{
    double const half = 0.5 * kPi / 180;
    GkVector3d const slanted(std::sin(half), 0, std::cos(half));
    GkCylinder* upright = new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 10.0, 0, 0, 0);
    GkCylinder* others[] = {
        new (ctx) GkCylinder(GkVector3d(0, 0.01, 5), y, z, 1.0, 0.0, 360.0, 10.0, 0, 0, 0),
        new (ctx) GkCylinder(GkVector3d(0, 0, 5), y, z, 1.001, 0.0, 360.0, 10.0, 0, 0, 0),
        new (ctx) GkCylinder(GkVector3d(0, 0, 5), y, slanted * y, 1.0, 0.0, 360.0, 10.0, 0, 0, 0),
    };
    for (GkCylinder* other : others) {
        int fallback = -1;
        GkTA<GkCurve*> curves(ctx);
        EXPECT_EQ(upright->IntersectWithCone(ctx, upright->GetSTEPUVDomain(), *other, other->GetSTEPUVDomain(), edges,
                                             nullptr, nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
                  1000);
        EXPECT_EQ(fallback, 1);
        EXPECT_EQ(curves.GetSize(), 0ul);
        delete other;
    }
    delete upright;
}

// ---- dispatch -----------------------------------------------------------------------

TEST_F(ClosedFormTest, SwappedCallsExchangeTheParameterCurveLists)
{
    GkPlane* plane = Plane(o, z);
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 1.0, 0, 0, 0);
    Section s(ctx);
    // Pre-fill the lists: the closed form empties them first.
    s.uv.Add(reinterpret_cast<GkCurve*>(0x10));
    ASSERT_EQ(Intersect(*plane, *sphere, s), 1000);
    EXPECT_EQ(s.curves.GetSize(), 1ul);
    EXPECT_EQ(s.uv.GetSize(), 1ul);
    EXPECT_EQ(s.otherUV.GetSize(), 1ul);
    EXPECT_EQ(s.uv[0], nullptr);
    // The plane through the torus's centre cuts the circles of radius 4 and 6
    // (the revolution/plane closed form or the general intersector; either
    // hands its curves back in the swapped lists).
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.0, 0);
    GkPlane* square = Square(o, x, y, 10.0);
    Section t(ctx);
    EXPECT_EQ(Intersect(*square, *torus, t), 1000);
    delete square;
    ASSERT_GE(t.curves.GetSize(), 2ul);
    double rmin = 1e9, rmax = 0;
    for (unsigned long i = 0; i < t.curves.GetSize(); ++i) {
        GkExtent1d iv = t.curves[i]->GetNaturalInterval();
        for (int k = 0; k <= 4; ++k) {
            GkVector3d p;
            ASSERT_EQ(t.curves[i]->EvaluatePoint(iv.GetMin() + k * 0.25 * (iv.GetMax() - iv.GetMin()), p), 1000);
            // Within the default intersection tolerance.
            EXPECT_NEAR(p.z, 0.0, 1e-3);
            double r = std::sqrt(p.x * p.x + p.y * p.y);
            EXPECT_TRUE(std::fabs(r - 4.0) < 1e-3 || std::fabs(r - 6.0) < 1e-3) << r;
            rmin = std::min(rmin, r);
            rmax = std::max(rmax, r);
        }
    }
    EXPECT_NEAR(rmin, 4.0, 1e-3);
    EXPECT_NEAR(rmax, 6.0, 1e-3);
    delete torus;
    delete sphere;
    delete plane;
}

// ---- dump texts --------------------------------------------------------------------

TEST_F(ClosedFormTest, DumpTextsOfTheSurfacesAndTheirProfiles)
{
    std::string const placement = "GkAxis2Placement =\n       Origin =  [0.0000000000000000,0.0000000000000000,"
                                  "0.0000000000000000] \n       XAxis =  [1.0000000000000000,0.0000000000000000,"
                                  "0.0000000000000000] \n       YAxis =  [0.0000000000000000,1.0000000000000000,"
                                  "0.0000000000000000] \n";
    std::string const revolution = "\nGkSurfOfRevolution = Swap UV = 0, Transform - \n" + placement;
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0);
    reports.Clear();
    cylinder->Dump();
    EXPECT_EQ(reports.Text(),
              "\nGkCylinder = , Radius = 2.0000000000000000, Swap UV = 0, lfTransform - \n"
              "\nGkCone = Bottom Radius = 2.0000000000000000, Top Radius = 2.0000000000000000, Swap UV = 0, "
              "lfTransform - \n" +
                  revolution +
                  "\n\nGkLine Dump - Point =  [2.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                  "          Line Vector =  [0.0000000000000000,0.0000000000000000,1.0000000000000000] \n"
                  "           Line Scale = 1.0000000000000000\n"
                  "       Line Start Point =  [2.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                  "         Line End Point =  [2.0000000000000000,0.0000000000000000,5.0000000000000000] \n"
                  "         AnalDomain =  [0.0000000000000000 -> 5.0000000000000000] \n"
                  "\nGkBSplineCurve = Dump of GkCurve\nGkSurface object\n");

    // A cone from 1 to 3 over a height of 2: the generator's scale is the
    // ruling's length per unit of height, sqrt(2) (tan(atan2(2, 2)) rounds
    // one unit low).
    GkCone* cone = new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 360.0, 2.0, 0, 0, 0);
    reports.Clear();
    cone->Dump();
    std::string const text = reports.Text();
    std::string const head = "\nGkCone = Bottom Radius = 1.0000000000000000, Top Radius = 3.0000000000000000, "
                             "Swap UV = 0, lfTransform - \n" +
                             revolution + "\n\nGkLine Dump - Point =  [1.0000000000000000,0.0000000000000000,"
                                          "0.0000000000000000] \n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("           Line Scale = 1.4142135623730949\n"), std::string::npos);
    EXPECT_NE(text.find("         Line End Point =  [2.9999999999999996,0.0000000000000000,2.0000000000000000] \n"),
              std::string::npos);

    // The sphere's profile: the half circle from the south pole, x axis -Z.
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 3.0, 0, 0, 0);
    reports.Clear();
    sphere->Dump();
    std::string const sphereHead =
        "\nGkSphere = Radius = 3.0000000000000000, Swap UV = 0, Transform - \n" + placement + revolution +
        "GkCircle - Radius = 3.0000000000000000\n"
        "GkEllipse - Radius1 = 3.0000000000000000, Radius2 = 3.0000000000000000\n"
        " [0.0000000000000000 -> 180.0000000000000000] GkAxis2Placement =\n"
        "       Origin =  [0.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
        "       XAxis =  [0.0000000000000000,0.0000000000000000,-1.0000000000000000] \n"
        "       YAxis =  [1.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
        "GkBSplineCurve = Dump of GkCurve\n";
    EXPECT_EQ(reports.Text().substr(0, sphereHead.size()), sphereHead);

    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.5, 0);
    reports.Clear();
    torus->Dump();
    // The torus has its net: the B-spline listing follows the placement.
    std::string const torusHead = "\nGkTorus =  Major Radius = 5.0000000000000000, Minor Radius = 1.5000000000000000,"
                                  " Swap UV = 0, Transform - \n" +
                                  placement + "\nGkBSplineSurface = lUDegree = 2 lVDegree = 2";
    EXPECT_EQ(reports.Text().substr(0, torusHead.size()), torusHead);
    delete torus;
    delete sphere;
    delete cone;
    delete cylinder;
}

// ---- transforms of surfaces made without a net --------------------------------------

TEST_F(ClosedFormTest, TransformMovesTheCanonicalDataWithoutANet)
{
    GkAxis2Placement turn; // a quarter turn about z, then a shift
    ASSERT_EQ(turn.SetCanonical(GkVector3d(1, 2, 3), y, GkVector3d(-1, 0, 0)), 1000);
    GkSphere* sphere = new (ctx) GkSphere(GkVector3d(1, 0, 0), x, y, Box(0, -90, 360, 90), 2.0, 0, 0, 0);
    GkVector3d const two(2, 2, 2), uneven(1, 2, 1);
    EXPECT_EQ(sphere->Transform(turn, &uneven), 1001);
    ASSERT_EQ(sphere->Transform(turn, &two), 1000);
    EXPECT_DOUBLE_EQ(sphere->GetRadius(), 4.0);
    GkVector3d p;
    EXPECT_EQ(sphere->EvaluateSTEPPoint(GkVector2d(0, 0), p), 1000);
    // Centre (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), shifted; the
    // point at longitude 0 lies along the turned X axis, y.
    EXPECT_TRUE(Near(p, GkVector3d(1, 2 + 2 + 4, 3)));

    GkCone* cone = new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 360.0, 2.0, 0, 0, 0);
    ASSERT_EQ(cone->Transform(turn, &two), 1000);
    EXPECT_DOUBLE_EQ(cone->GetBotRadius(), 2.0);
    EXPECT_DOUBLE_EQ(cone->GetHeight(), 4.0);
    EXPECT_EQ(cone->EvaluateSTEPPoint(GkVector2d(0, 4), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(1, 2 + 6, 3 + 4), 1e-9));
    delete cone;
    delete sphere;
}

// ---- plane / line -------------------------------------------------------------------

TEST_F(ClosedFormTest, LinesMeetAPlaneInAPointOrAlongAStretch)
{
    GkPlane* plane = Square(o, x, y, 1.0); // z = 0, [-1, 1]^2
    double const tol = 1e-6;
    GkExtent2d const box = Box(-1, -1, 1, 1);
    GkSolutionArray solutions;
    struct Case {
        GkVector3d p, v;
        unsigned long n;
        long type;
        double value;
    } const cases[] = {
        {GkVector3d(0.5, 0.25, 2), GkVector3d(0, 0, -2), 1, 2, 0.0},     // crosses at t = 1
        {GkVector3d(1 + 0.5 * tol, 0, 2), GkVector3d(0, 0, -1), 1, 2, 0.5 * tol},
        {GkVector3d(1 + 2 * tol, 0, 2), GkVector3d(0, 0, -1), 0, 0, 0.0},
        {GkVector3d(-5, 0.5, 0), GkVector3d(2, 0, 0), 1, 3, 0.0},       // in the plane: a stretch
        {GkVector3d(-5, 0.5, 0.1), GkVector3d(1, 0, 0), 0, 0, 0.0},     // parallel and apart
    };
    for (auto const& c : cases) {
        ASSERT_EQ(plane->GlobalLineIntersect(box, c.p, c.v, nullptr, 0, tol, solutions), 1000);
        ASSERT_EQ(solutions.GetSize(), c.n) << c.p.x;
        if (!c.n)
            continue;
        GkSolution const s0 = solutions.GetAt(0);
        EXPECT_EQ(s0.m_lType, c.type);
        EXPECT_NEAR(s0.m_sStart.m_dValue, c.value, 1e-12);
        if (c.type == 2) {
            GkVector3d const hit = c.p + s0.m_sStart.m_dParameters[0] * c.v;
            EXPECT_NEAR(hit.z, 0.0, 1e-12);
            EXPECT_NEAR(s0.m_sStart.m_dParameters[1], std::min(hit.x, 1.0), 1e-12);
        } else {
            EXPECT_NEAR(s0.m_sStart.m_dParameters[0], 2.0, 1e-12); // x = -1
            EXPECT_NEAR(s0.m_sEnd.m_dParameters[0], 3.0, 1e-12);   // x = 1
            EXPECT_NEAR(s0.m_sEnd.m_dParameters[1], 1.0, 1e-12);
        }
    }
    // A ray pointing away misses; a zero vector is refused.
    ASSERT_EQ(plane->GlobalLineIntersect(box, GkVector3d(0, 0, 2), z, nullptr, 1, tol, solutions), 1000);
    EXPECT_EQ(solutions.GetSize(), 0ul);
    EXPECT_EQ(plane->GlobalLineIntersect(box, o, GkVector3d(0, 0, 0), nullptr, 0, tol, solutions), 1007);
    delete plane;
}

TEST_F(ClosedFormTest, ParallelsThroughAPoint)
{
    GkCone* cone = new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 360.0, 2.0, 0, 0, 0);
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, 0, 360, 90), 2.0, 0, 0, 0); // northern half
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(cone->CreateDirectrixFromPoint(ctx, GkVector3d(0, 2, 1), 1e-9, circle), 1000);
    for (GkVector3d const& p : Samples(*circle)) {
        EXPECT_NEAR(p.z, 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
    }
    delete circle;
    EXPECT_EQ(cone->CreateDirectrixFromPoint(ctx, GkVector3d(0, 5, 4), 1e-9, circle), 1001); // above the top
    ASSERT_EQ(sphere->CreateDirectrixFromPoint(ctx, GkVector3d(0, std::sqrt(3.0), 1), circle), 1000);
    for (GkVector3d const& p : Samples(*circle)) {
        EXPECT_NEAR(p.z, 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(p.x, p.y), std::sqrt(3.0), 1e-9);
    }
    delete circle;
    EXPECT_EQ(sphere->CreateDirectrixFromPoint(ctx, GkVector3d(0, std::sqrt(3.0), -1), circle), 1001); // south
    delete sphere;
    delete cone;
}

// The area element |P_u x P_v| of the STEP derivatives (per degree) sums to
// the torus's area 4 pi^2 R r.
TEST_F(ClosedFormTest, TorusAreaFromItsStepDerivatives)
{
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.5, 0);
    reports.Clear();
    int const n = 24; // the integrand is periodic: the midpoint rule is exact to rounding
    double const step = 360.0 / n;
    double area = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            GkVector3d d[4];
            ASSERT_EQ(torus->EvaluateSTEP(GkVector2d((i + 0.5) * step, (j + 0.5) * step), 1, 1, 0, 0, 0, d), 1000);
            area += (d[2] * d[1]).Length() * step * step;
        }
    EXPECT_NEAR(area, 4 * kPi * kPi * 5.0 * 1.5, 1e-9);
    EXPECT_EQ(reports.Count(1001), 0);
    delete torus;
}
