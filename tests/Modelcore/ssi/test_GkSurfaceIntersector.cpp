// Known intersections through the general marching engine.

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "SsiFixtures.h"
#include "../../../Modelcore/src/GkBSplineSurfaceInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace ssi_fixtures;

namespace {

typedef std::function<double(const GkVector3d&)> Implicit;

struct Result {
    explicit Result(const GkContext& ctx) : curves(ctx), uv1(ctx), uv2(ctx), types(ctx), values(ctx) {}
    ~Result()
    {
        GkObjsDelete<GkCurve*> a(&curves), b(&uv1), c(&uv2);
    }
    GkTA<GkCurve*> curves, uv1, uv2;
    GkTA<GkTsectCurveType> types;
    GkTA<double> values;
    long status = 0;
};

void Intersect(const GkContext& ctx, const GkSurface& s1, const GkSurface& s2, double tol, Result& r)
{
    GkAdvSurfaceIntersector ssi(s1, s1.GetNaturalUVDomain(), s2, s2.GetNaturalUVDomain());
    r.status = ssi.DoIntersection(ctx, &tol, nullptr, &r.curves, &r.uv1, &r.uv2, &r.types, &r.values);
}

// Every marched point (the curve at its knots) lies on both implicit
// surfaces; the parameter curves lift back onto the 3D curve there.
void ExpectOnBoth(const Result& r, const GkSurface& s1, const GkSurface& s2, const Implicit& f1, const Implicit& f2,
                  double tol)
{
    ASSERT_EQ(r.curves.GetSize(), r.uv1.GetSize());
    ASSERT_EQ(r.curves.GetSize(), r.uv2.GetSize());
    ASSERT_EQ(r.curves.GetSize(), r.types.GetSize());
    ASSERT_EQ(r.curves.GetSize(), r.values.GetSize());
    for (unsigned long k = 0; k < r.curves.GetSize(); ++k) {
        std::vector<double> const knots = CurveKnots(*r.curves[k]);
        ASSERT_GE(knots.size(), 2u);
        for (double t : knots) {
            GkVector3d p, a, b, q1, q2;
            ASSERT_EQ(1000, r.curves[k]->EvaluatePoint(t, p));
            EXPECT_LT(std::fabs(f1(p)), tol) << "curve " << k << " t " << t;
            EXPECT_LT(std::fabs(f2(p)), tol) << "curve " << k << " t " << t;
            ASSERT_EQ(1000, r.uv1[k]->EvaluatePoint(t, a));
            ASSERT_EQ(1000, r.uv2[k]->EvaluatePoint(t, b));
            ASSERT_EQ(1000, s1.EvaluatePoint(GkVector2d(a.x, a.y), q1));
            ASSERT_EQ(1000, s2.EvaluatePoint(GkVector2d(b.x, b.y), q2));
            EXPECT_LT((q1 - p).Length(), tol);
            EXPECT_LT((q2 - p).Length(), tol);
        }
        EXPECT_LE(r.values[k], tol);
    }
}

double TotalLength(const Result& r)
{
    double L = 0.0;
    for (unsigned long k = 0; k < r.curves.GetSize(); ++k)
        L += CurveLength(*r.curves[k], 2000);
    return L;
}

class SsiTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

// Two B-spline cylinders at right angles, radii 1 (along z) and 0.7 (along
// x): two closed Steinmetz curves x = +-sqrt(1 - y^2), y^2 + z^2 = 0.49.
TEST_F(SsiTest, SteinmetzCurvesOfTwoCylinders)
{
    std::unique_ptr<GkBSplineSurface> a(Cylinder(ctx, 1.0, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                 GkVector3d(0, 0, 1), -2.0, 2.0));
    std::unique_ptr<GkBSplineSurface> b(Cylinder(ctx, 0.7, GkVector3d(0, 1, 0), GkVector3d(0, 0, 1),
                                                 GkVector3d(1, 0, 0), -2.0, 2.0));
    ASSERT_TRUE(a && b);
    Result r(ctx);
    Intersect(ctx, *a, *b, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_GE(r.curves.GetSize(), 2u);
    ExpectOnBoth(
        r, *a, *b, [](const GkVector3d& p) { return std::sqrt(p.x * p.x + p.y * p.y) - 1.0; },
        [](const GkVector3d& p) { return std::sqrt(p.y * p.y + p.z * p.z) - 0.7; }, 1e-6);
    // Length of one loop: integral over the angle around x of the speed.
    double loop = 0.0;
    int const n = 200000;
    for (int i = 0; i < n; ++i) {
        double const th = (i + 0.5) * 2.0 * M_PI / n;
        double const y = 0.7 * std::cos(th), dy = -0.7 * std::sin(th), dz = 0.7 * std::cos(th);
        double const dx = -y * dy / std::sqrt(1.0 - y * y);
        loop += std::sqrt(dx * dx + dy * dy + dz * dz) * 2.0 * M_PI / n;
    }
    EXPECT_NEAR(2.0 * loop, TotalLength(r), 1e-4);
    for (unsigned long k = 0; k < r.types.GetSize(); ++k)
        EXPECT_EQ(GK_TCT_TRANSVERSAL, r.types[k]);
}

// A plane z = 1 through a B-spline sphere of radius 2: the circle of radius
// sqrt(3) at height 1.
TEST_F(SsiTest, PlaneAndSphereGiveCircle)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(Plane(ctx, GkVector3d(-3, -3, 1), GkVector3d(6, 0, 0), GkVector3d(0, 6, 0)));
    Result r(ctx);
    Intersect(ctx, *plane, *sphere, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_GE(r.curves.GetSize(), 1u);
    ExpectOnBoth(
        r, *plane, *sphere, [](const GkVector3d& p) { return p.z - 1.0; },
        [](const GkVector3d& p) { return p.Length() - 2.0; }, 1e-6);
    for (unsigned long k = 0; k < r.curves.GetSize(); ++k)
        for (int i = 0; i <= 20; ++i) {
            GkExtent1d const I = r.curves[k]->GetNaturalInterval();
            GkVector3d p;
            r.curves[k]->EvaluatePoint(I.GetMin() + I.GetLength() * i / 20, p);
            EXPECT_NEAR(std::sqrt(3.0), std::sqrt(p.x * p.x + p.y * p.y), 1e-6);
        }
    EXPECT_NEAR(2.0 * M_PI * std::sqrt(3.0), TotalLength(r), 1e-5);
}

// A plane y = 1.5 cuts the sphere in a circle that touches no boundary of
// either parameter box: only the interior-loop search finds it, once.
TEST_F(SsiTest, InteriorCircleFoundOnce)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(
        Plane(ctx, GkVector3d(-3, 1.5, -3), GkVector3d(6, 0, 0), GkVector3d(0, 0, 6)));
    Result r(ctx);
    Intersect(ctx, *sphere, *plane, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_EQ(1u, r.curves.GetSize());
    ExpectOnBoth(
        r, *sphere, *plane, [](const GkVector3d& p) { return p.Length() - 2.0; },
        [](const GkVector3d& p) { return p.y - 1.5; }, 1e-6);
    EXPECT_NEAR(2.0 * M_PI * std::sqrt(4.0 - 2.25), TotalLength(r), 1e-5);
    // Closed: the curve ends where it starts.
    GkExtent1d const I = r.curves[0]->GetNaturalInterval();
    GkVector3d p0, p1;
    r.curves[0]->EvaluatePoint(I.GetMin(), p0);
    r.curves[0]->EvaluatePoint(I.GetMax(), p1);
    EXPECT_LT((p0 - p1).Length(), 1e-6);
}

// Two spheres of radius 1 touching at one point: no curve crosses.
TEST_F(SsiTest, TangentSpheresGiveNoCrossingCurve)
{
    GkVector3d const dir(std::cos(0.3), std::sin(0.3), 0.2);
    GkVector3d unit = dir;
    unit.Unitize();
    std::unique_ptr<GkBSplineSurface> s1(Sphere(ctx, 1.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> s2(Sphere(ctx, 1.0, unit * 2.0));
    Result r(ctx);
    Intersect(ctx, *s1, *s2, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    // Whatever is output stays at the contact point.
    for (unsigned long k = 0; k < r.curves.GetSize(); ++k)
        for (double t : CurveKnots(*r.curves[k])) {
            GkVector3d p;
            r.curves[k]->EvaluatePoint(t, p);
            EXPECT_LT((p - unit).Length(), 1e-3);
        }
}

// A torus (R = 3, a = 1) and the plane z = 0.5: two loops of radii
// 3 -+ sqrt(0.75).
TEST_F(SsiTest, TorusAndPlaneGiveTwoLoops)
{
    std::unique_ptr<GkBSplineSurface> torus(Torus(ctx, 3.0, 1.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(
        Plane(ctx, GkVector3d(-5, -5, 0.5), GkVector3d(10, 0, 0), GkVector3d(0, 10, 0)));
    auto onTorus = [](const GkVector3d& p) {
        double const q = std::sqrt(p.x * p.x + p.y * p.y) - 3.0;
        return std::sqrt(q * q + p.z * p.z) - 1.0;
    };
    Result r(ctx);
    Intersect(ctx, *torus, *plane, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_GE(r.curves.GetSize(), 2u);
    ExpectOnBoth(r, *torus, *plane, onTorus, [](const GkVector3d& p) { return p.z - 0.5; }, 1e-6);
    EXPECT_NEAR(2.0 * M_PI * 6.0, TotalLength(r), 1e-4);
}

// A plane y = 3.5 cuts a cap off the torus's outer side: one interior loop.
TEST_F(SsiTest, TorusCapIsAnInteriorLoop)
{
    std::unique_ptr<GkBSplineSurface> torus(Torus(ctx, 3.0, 1.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(
        Plane(ctx, GkVector3d(-5, 3.5, -5), GkVector3d(10, 0, 0), GkVector3d(0, 0, 10)));
    auto onTorus = [](const GkVector3d& p) {
        double const q = std::sqrt(p.x * p.x + p.y * p.y) - 3.0;
        return std::sqrt(q * q + p.z * p.z) - 1.0;
    };
    Result r(ctx);
    Intersect(ctx, *torus, *plane, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_EQ(1u, r.curves.GetSize());
    ExpectOnBoth(r, *torus, *plane, onTorus, [](const GkVector3d& p) { return p.y - 3.5; }, 1e-6);
}

// A surface and its offset never meet.
TEST_F(SsiTest, SurfaceAndItsOffsetDoNotMeet)
{
    std::unique_ptr<GkBSplineSurface> base(Bumpy(ctx, 6, 4.0, 0.3, 0.5, 0.0));
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.25, *base, 0);
    Result r(ctx);
    r.curves.Add(nullptr); // output arrays keep their contents when nothing is found
    r.curves.SetSize(0);
    Intersect(ctx, *base, *offset, 1e-6, r);
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(0u, r.curves.GetSize());
    delete offset;
}

// Two bumpy bicubic patches crossing along one curve.
TEST_F(SsiTest, BicubicPatchesCrossAlongOneCurve)
{
    std::unique_ptr<GkBSplineSurface> a(Bumpy(ctx, 8, 4.0, 0.0, 0.6, 0.0));
    std::unique_ptr<GkBSplineSurface> b(Bumpy(ctx, 8, 4.0, 0.5, -0.4, 0.1));
    Result r(ctx);
    Intersect(ctx, *a, *b, 1e-6, r);
    ASSERT_EQ(1000, r.status);
    ASSERT_EQ(1u, r.curves.GetSize());
    // On both surfaces: project each knot point back onto each surface.
    for (double t : CurveKnots(*r.curves[0])) {
        GkVector3d p, a1, b1, q1, q2;
        r.curves[0]->EvaluatePoint(t, p);
        r.uv1[0]->EvaluatePoint(t, a1);
        r.uv2[0]->EvaluatePoint(t, b1);
        a->EvaluatePoint(GkVector2d(a1.x, a1.y), q1);
        b->EvaluatePoint(GkVector2d(b1.x, b1.y), q2);
        EXPECT_LT((q1 - p).Length(), 1e-6);
        EXPECT_LT((q2 - p).Length(), 1e-6);
    }
}

// ---- planes nearly parallel to a cylinder's axis ------------------------------

namespace {

// A plane through O with normal n cuts the cylinder y^2 + z^2 = r^2 in the
// ellipse x(th) = (n.O - r (ny cos th + nz sin th)) / nx, y = r cos th,
// z = r sin th; the length of its part with x in [x0, x1] by a fine chord
// polygon, each chord clipped to the slab. Fine enough for the far ends of
// planes a hundredth of a degree off the axis, which turn on a radius of
// r sin(angle) (5e-5 there): 40,000 chords cut those turns 1.6e-6 short at
// 0.03 degrees and 4e-6 at 0.01.
double EllipseLength(const GkVector3d& O, const GkVector3d& n, double r, double x0 = -1e300, double x1 = 1e300)
{
    auto at = [&](double th) {
        double const y = r * std::cos(th), z = r * std::sin(th);
        return GkVector3d((n.Dot(O) - n.y * y - n.z * z) / n.x, y, z);
    };
    int const steps = 400000;
    double L = 0.0;
    GkVector3d p = at(0.0);
    for (int i = 1; i <= steps; ++i) {
        GkVector3d const q = at(2.0 * 3.141592653589793 * i / steps);
        double t0 = 0.0, t1 = 1.0;
        if (q.x != p.x) {
            double a = (x0 - p.x) / (q.x - p.x), b = (x1 - p.x) / (q.x - p.x);
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        } else if (p.x < x0 || p.x > x1) {
            t1 = -1.0;
        }
        if (t1 > t0)
            L += (t1 - t0) * (q - p).Length();
        p = q;
    }
    return L;
}

} // namespace

// The general intersector (asked directly: the plane's dispatch answers
// these in closed form) on planes within 2 degrees of a cylinder's axis,
// whose sections are ellipses hundreds of units long that cross the
// cylinder's seam nearly along it and turn sharply at their far ends, where
// the surfaces are almost tangent. Every piece must be traced: the pieces
// cover every angle round the axis, lie on both surfaces and add up to the
// ellipse's length.
TEST_F(SsiTest, PlaneNearlyAlongACylinderGivesTheWholeEllipse)
{
    double const r = 0.3, tol = 1e-6, kDeg = 3.141592653589793 / 180.0;
    GkCylinder* cylinder = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 0);
    struct Case {
        GkVector3d n, O;
    };
    std::vector<Case> cases = {
        // a start point on the seam's far side whose curve leaves across it
        {GkVector3d(0.00092986085379247521, 0.42570557055389135, -0.90486126149713064),
         GkVector3d(-0.35574451111591276, 0.089197475416438299, 0.10122340512165562)},
        // far ends where the normals are 0.08 degrees apart
        {GkVector3d(0.0012709459038017733, -0.090814026462238101, 0.99586705804250075),
         GkVector3d(0.46240815292046045, -0.3102009938097311, 0.41915776187471032)},
        // 13,000 units long with sides 0.5 apart: long spans on one side must
        // not take the start point on the other for reached
        {GkVector3d(-9.0794672103727678e-05, -0.51664517540933386, 0.8561995996743903),
         GkVector3d(-0.34690548475179384, 0.027892551308711599, -0.25335807707939695)},
    };
    // A sweep of inclinations and directions round the axis.
    for (int i = 0; i < 8; ++i) {
        double const delta = (0.06 + 0.24 * i) * kDeg, phi = (17.0 + 43.0 * i) * kDeg;
        cases.push_back({GkVector3d(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi)),
                         GkVector3d(0.1 * i - 0.35, 0.02 * i - 0.1, 0.15 - 0.03 * i)});
    }
    for (size_t c = 0; c < cases.size(); ++c) {
        GkVector3d n = cases[c].n;
        n.Unitize();
        GkPlane* plane = new (ctx) GkPlane(cases[c].O, n);
        Result res(ctx);
        res.status = plane->GkSurface::GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *cylinder,
                                                   cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                   &res.curves, &res.uv1, &res.uv2, &res.types, &res.values);
        ASSERT_EQ(1000, res.status) << c;
        ASSERT_GE(res.curves.GetSize(), 1u) << c;
        std::vector<char> covered(360, 0);
        double total = 0.0;
        for (unsigned long k = 0; k < res.curves.GetSize(); ++k) {
            GkCurve const& curve = *res.curves[k];
            GkExtent1d const I = curve.GetNaturalInterval();
            double length = 0.0;
            ASSERT_EQ(1000, curve.Length(I, tol, length)) << c << " " << k;
            total += length;
            // The ellipse is one point per angle round the axis: the angles
            // passed between two samples of a piece are covered.
            int const samples = 3000;
            double previous = 0.0;
            for (int i = 0; i <= samples; ++i) {
                GkVector3d p;
                ASSERT_EQ(1000, curve.EvaluatePoint(I.Evaluate(double(i) / samples), p));
                EXPECT_LT(std::fabs(n.Dot(p - cases[c].O)), 10 * tol) << c << " " << k;
                EXPECT_LT(std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - r), 10 * tol) << c << " " << k;
                double const th = std::atan2(p.z, p.y) / kDeg + 180.0;
                if (i > 0) {
                    double from = previous, to = th;
                    if (to - from > 180.0)
                        from += 360.0;
                    else if (from - to > 180.0)
                        to += 360.0;
                    if (from > to)
                        std::swap(from, to);
                    for (int b = (int)std::floor(from); b <= (int)std::floor(to); ++b)
                        covered[(b % 360 + 360) % 360] = 1;
                }
                previous = th;
            }
        }
        int missing = 0;
        for (char b : covered)
            missing += b ? 0 : 1;
        EXPECT_EQ(0, missing) << "case " << c << ": degrees round the axis without a piece";
        double const exact = EllipseLength(cases[c].O, n, r);
        EXPECT_NEAR(exact, total, 1e-4 * exact) << "case " << c;
        delete plane;
    }
    delete cylinder;
}

// The same planes against the cylinder bounded to x in [-1, 1] (the general
// intersector again, asked directly), each through
// a point of its seam, so that the section crosses the seam inside the box
// (along one of its two nearly straight pieces, or at its far end when that
// lies on the seam). With seam crossing off the crossing piece is two curves,
// one either side of the seam, each from a start point on the seam and one
// on a boundary circle: all pieces together give the section's length, and
// curves reach the seam from both sides.
TEST_F(SsiTest, PlaneNearlyAlongABoundedCylinderGivesEveryPieceAcrossTheSeam)
{
    double const r = 0.3, tol = 1e-6, kDeg = 3.141592653589793 / 180.0;
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0);
    struct Case {
        GkVector3d n, O;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 12; ++i) {
        double const delta = (0.1 + 0.16 * i) * kDeg, phi = (5.0 + 29.0 * i) * kDeg;
        cases.push_back({GkVector3d(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi)),
                         GkVector3d(-0.9 + 0.15 * i, r, 0.0)}); // on the seam
    }
    // Long spans nearly along the seam line, 0.3 and 1.45 degrees off the
    // axis: a span reaching the seam took the start point across it (the
    // same place, a period away) for reached, and the piece was traced twice.
    cases.push_back({GkVector3d(0.0051859244968204543, 0.26328510442304481, -0.96470413079661865),
                     GkVector3d(-0.94039727936284856, r, 0.0)});
    cases.push_back({GkVector3d(0.025344043195433777, 0.058080638813975245, -0.99799013966545214),
                     GkVector3d(-0.18739139772474733, r, 0.0)});
    for (int i = 0; i < (int)cases.size(); ++i) {
        GkVector3d n = cases[i].n;
        n.Unitize();
        GkVector3d const O = cases[i].O;
        GkPlane* plane = new (ctx) GkPlane(O, n);
        Result res(ctx);
        res.status = plane->GkSurface::GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *cylinder,
                                                   cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                   &res.curves, &res.uv1, &res.uv2, &res.types, &res.values);
        ASSERT_EQ(1000, res.status) << i;
        double total = 0.0;
        int atLowSeam = 0, atHighSeam = 0;
        for (unsigned long k = 0; k < res.curves.GetSize(); ++k) {
            double length = 0.0;
            ASSERT_EQ(1000, res.curves[k]->Length(res.curves[k]->GetNaturalInterval(), tol, length)) << i;
            total += length;
            ASSERT_TRUE(res.uv2[k]) << i;
            GkExtent1d const I = res.uv2[k]->GetNaturalInterval();
            for (double t : {I.GetMin(), I.GetMax()}) {
                GkVector3d uv;
                ASSERT_EQ(1000, res.uv2[k]->EvaluatePoint(t, uv));
                atLowSeam += uv.x < 1e-9;
                atHighSeam += uv.x > 1.0 - 1e-9;
            }
        }
        EXPECT_GE(atLowSeam, 1) << i;
        EXPECT_GE(atHighSeam, 1) << i;
        double const exact = EllipseLength(O, n, r, -1.0, 1.0);
        EXPECT_NEAR(exact, total, 1e-5 * exact) << i;
        delete plane;
    }
    delete cylinder;
}

// Planes through seam points whose section turns back near the seam (its
// far end), 0.03 to 0.8 degrees off the axis, where the surfaces are nearly
// tangent: a span within the tolerance of both surfaces strayed from the
// section by up to thirty times the tolerance there, so that the pieces came
// out longer than the section, and a piece ending at a seam point was not
// recognised by the piece traced back from it, which traced it again.
TEST_F(SsiTest, PlaneNearlyAlongABoundedCylinderKeepsToTheSectionAtItsFarEnd)
{
    double const r = 0.3, tol = 1e-6;
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0);
    struct Case {
        double x; // of the seam point (x, r, 0)
        GkVector3d n;
    } const cases[] = {
        // 3e-5, 1.5e-5 and 1e-5 too long
        {0.95984828542900358, GkVector3d(0.012567100487594728, 0.99946141230987129, 0.030314242344020196)},
        {-0.93736225690474939, GkVector3d(0.013763151806345684, -0.99892378046972052, -0.044292848908564518)},
        {0.98404569354547511, GkVector3d(0.013362758152642167, 0.99342786657247772, 0.11367722116505787)},
        // a piece traced twice
        {0.72577744739205419, GkVector3d(0.0034602031090422377, 0.99998426003038909, -0.0044166373995867744)},
        {0.80651529217474183, GkVector3d(0.0022917746868092895, -0.99998376157433411, 0.0052176964678067907)},
        // 0.03 degrees off the axis: 4e-5 too long
        {0.64131637779148609, GkVector3d(0.00060201082066468328, 0.99993192249432905, 0.011652809093385275)},
        // 0.3, 0.1, 0.03 and 0.01 degrees off the axis, where the allowed
        // stray from the section grew as the angle shrank (the row above was
        // 1.2e-6 too long, these 5e-7 to 6e-7 absolute)
        {0.55, GkVector3d(-0.0052359638314195796, 0.99993629334947387, 0.0099996962589255466)},
        {0.2, GkVector3d(0.0017453283658983088, 0.99979848388447268, 0.019998636233629574)},
        {-0.15, GkVector3d(-0.00052359875167370289, 0.99954989673283223, 0.02999549609077741)},
        {-0.5, GkVector3d(0.00017453292431333681, 0.99999948476917844, 0.00099999981810247325)},
        // 0.005 degrees off the axis, turning 0.01 radians past the seam: the
        // two sides of the section are 0.006 apart where the one reaching
        // the seam leaves it, and the seam point was taken for reached from
        // the other side, the 0.34 units through the turn left out
        {0.55, GkVector3d(-8.726646248895446e-05, 0.999949996609138, 0.009999833296090123)},
        // the same nearer the end circle, the seam point taken from the
        // other side's tangent line
        {0.9, GkVector3d(8.726646248895446e-05, 0.999949996609138, 0.009999833296090123)},
    };
    for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); ++c) {
        GkVector3d const O(cases[c].x, r, 0.0), n = cases[c].n;
        GkPlane* plane = new (ctx) GkPlane(O, n);
        Result res(ctx);
        res.status = plane->GkSurface::GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *cylinder,
                                                              cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                              &res.curves, &res.uv1, &res.uv2, &res.types,
                                                              &res.values);
        ASSERT_EQ(1000, res.status) << c;
        // One piece from each side of the seam point to the end circle.
        EXPECT_EQ(2u, res.curves.GetSize()) << c;
        double total = 0.0;
        for (unsigned long k = 0; k < res.curves.GetSize(); ++k) {
            double length = 0.0;
            GkExtent1d const I = res.curves[k]->GetNaturalInterval();
            ASSERT_EQ(1000, res.curves[k]->Length(I, 1e-9, length)) << c;
            total += length;
            for (int i = 0; i <= 200; ++i) {
                GkVector3d p;
                ASSERT_EQ(1000, res.curves[k]->EvaluatePoint(I.Evaluate(i / 200.0), p));
                EXPECT_LT(std::fabs(n.Dot(p - O)), tol) << c;
                EXPECT_LT(std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - r), tol) << c;
            }
        }
        double const exact = EllipseLength(O, n, r, -1.0, 1.0);
        EXPECT_NEAR(exact, total, 1e-6 * exact) << c;
        delete plane;
    }
    delete cylinder;
}

// The bounded cylinder as a rational B-spline surface, on the net the
// cylinder builds for itself and on the nine-point net of four quarter
// circles (seam at the same place), cut through seam points by planes 0.02
// to 2 degrees off the axis: every piece on both surfaces and inside the
// slab, the pieces over the whole section, once, and reaching the seam from
// both sides. The last rows turn back near the seam and the end circle,
// where the length is least accurate (1.6e-7 long at most).
TEST_F(SsiTest, PlaneThroughTheSeamOfACylindersNetKeepsToTheSection)
{
    double const r = 0.3, tol = 1e-6, kDeg = 3.141592653589793 / 180.0;
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0),
                                                              GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0));
    ASSERT_EQ(1000, cylinder->EnsureNet());
    const void* record = cylinder->GetQdNurbPointer();
    std::unique_ptr<GkBSplineSurface> own(new (ctx) GkBSplineSurface(record));
    std::unique_ptr<GkBSplineSurface> quarters(
        Cylinder(ctx, r, GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), -1.0, 1.0));
    ASSERT_TRUE(own && quarters);
    struct Row {
        double x, delta, phi; // seam point (x, r, 0); degrees off the axis and round it
    };
    std::vector<Row> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({-0.95 + 0.16 * i, 0.02 + 0.18 * i, 7.0 + 31.0 * i});
    Row const turns[] = {{0.92535765031310913, 1.5650083447317094, 359.65844082002718},
                         {-0.93736225690474939, 0.78859540916628501, 182.53886446645578},
                         {0.94491953056582423, 1.6246889437888152, 3.213432208147061},
                         {0.90592445622253792, 1.5427269839160627, 3.3930835491113984},
                         {0.9280491546406493, 1.0226351851855005, 355.57324251506765}};
    rows.insert(rows.end(), std::begin(turns), std::end(turns));
    for (GkBSplineSurface const* net : {own.get(), quarters.get()}) {
        SCOPED_TRACE(net == own.get() ? "own net" : "quarter circles");
        ASSERT_EQ(1, net->IsRational());
        GkExtent2d const natural = net->GetNaturalUVDomain();
        for (size_t c = 0; c < rows.size(); ++c) {
            double const delta = rows[c].delta * kDeg, phi = rows[c].phi * kDeg;
            GkVector3d const O(rows[c].x, r, 0.0),
                n(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi));
            std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(O, n));
            Result res(ctx);
            res.status = plane->GkSurface::GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *net, natural,
                                                                  nullptr, &tol, nullptr, &res.curves, &res.uv1,
                                                                  &res.uv2, &res.types, &res.values);
            ASSERT_EQ(1000, res.status) << c;
            CylinderSection const section{O, n, r, -1.0, 1.0};
            SectionCheck const check = CheckSection(section, res.curves);
            double const exact = section.Length(section.Inside());
            EXPECT_NEAR(exact, check.total, 1e-6 * exact) << c;
            EXPECT_LT(check.uncovered, 1e-6 * exact) << c;
            EXPECT_LT(check.off, tol) << c;
            int atLowSeam = 0, atHighSeam = 0;
            for (unsigned long k = 0; k < res.uv2.GetSize(); ++k) {
                ASSERT_TRUE(res.uv2[k]) << c;
                GkExtent1d const I = res.uv2[k]->GetNaturalInterval();
                for (double t : {I.GetMin(), I.GetMax()}) {
                    GkVector3d uv;
                    ASSERT_EQ(1000, res.uv2[k]->EvaluatePoint(t, uv));
                    atLowSeam += uv.x < natural.GetMin().x + 1e-9;
                    atHighSeam += uv.x > natural.GetMax().x - 1e-9;
                }
            }
            EXPECT_GE(atLowSeam, 1) << c;
            EXPECT_GE(atHighSeam, 1) << c;
        }
    }
}

// Sections of an unbounded cylinder by planes 0.1 to 1.9 degrees off its
// axis through the general intersector, pinned: each is one closed curve
// over the same parameter interval,
// through the same points (to 1e-9) at fractions 0, 1/4, ..., 1 of it.
TEST_F(SsiTest, PlaneNearlyAlongACylinderKeepsItsSection)
{
    double const r = 0.3, tol = 1e-6, kDeg = 3.14159265358979323846 / 180.0;
    GkCylinder* cylinder = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 0);
    struct Pinned {
        int plane;
        double length; // of the natural interval, which starts at 0
        double points[5][3];
    };
    Pinned const pinned[] = {
        {0,
         687.55724940121854,
         {{-114.59144267076795, 0.30000000000000454, 3.4924597935859225e-11},
          {57.295721774364146, -7.6609844725341377e-10, -0.30000000001027954},
          {229.18288534045899, -0.29999999999766463, 8.9637488905628012e-07},
          {57.295720753341925, 1.0159860435559589e-09, 0.30000000001027555},
          {-114.59144267088176, 0.30000000000000004, 0}}},
        {5,
         98.262486189945506,
         {{12.752344640000809, 0.30000000002223171, 3.2728125765046912e-12},
          {16.561899259526989, -0.14866673526451293, -0.26057324539459553},
          {-8.0016894997336436, -0.30000000001597416, 2.1453865145125081e-08},
          {-11.811244119797632, 0.14866671444825044, 0.26057325714229884},
          {12.752344640000809, 0.30000000002223171, 3.2728125765046912e-12}}},
        {10,
         52.956437666980761,
         {{7.4762184424299143, 0.29999999995365767, 1.4317991237078331e-12},
          {-5.7590205095226796, 0.14544020304300856, -0.26238747324214418},
          {-9.5188735080739093, -0.30000000046511516, -2.9576199990629867e-08},
          {3.7163654181818608, -0.14544019138878, 0.26238743266046677},
          {7.4762184424299143, 0.29999999995365767, 1.4317991237078331e-12}}},
        {15,
         36.278718448332612,
         {{-11.304737110927347, 0.3000000000173686, 8.723466393689705e-12},
          {-2.8936883585889355, -0.067207759726354219, -0.29237506224255766},
          {6.1657420952241369, -0.30000000000020888, -4.1809349253976155e-08},
          {-2.2453062322327959, 0.067207756565223292, 0.29237506299131216},
          {-11.304737110927347, 0.3000000000173686, 8.723466393689705e-12}}},
    };
    for (Pinned const& pin : pinned) {
        int const i = pin.plane;
        double const delta = (0.1 + 0.12 * i) * kDeg, phi = 23.0 * i * kDeg;
        GkVector3d const n(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi));
        GkPlane* plane = new (ctx) GkPlane(GkVector3d(0.01 * i, 0.1 - 0.012 * i, 0.05), n);
        Result res(ctx);
        res.status = plane->GkSurface::GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *cylinder,
                                                   cylinder->GetNaturalUVDomain(), nullptr, &tol, nullptr,
                                                   &res.curves, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(1000, res.status) << i;
        ASSERT_EQ(1u, res.curves.GetSize()) << i;
        GkExtent1d const I = res.curves[0]->GetNaturalInterval();
        EXPECT_EQ(0.0, I.GetMin()) << i;
        EXPECT_NEAR(pin.length, I.GetMax(), 1e-9 * pin.length) << i;
        for (int k = 0; k < 5; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, res.curves[0]->EvaluatePoint(I.Evaluate(k / 4.0), p));
            GkVector3d const q(pin.points[k][0], pin.points[k][1], pin.points[k][2]);
            EXPECT_LT((p - q).Length(), 1e-9) << i << " " << k;
        }
        delete plane;
    }
    delete cylinder;
}

// Within a scope naming it, an unbounded cylinder's evaluations (whose scale
// check looks at the centre of its domain every time) answer exactly as
// outside one, taking the centre once; scopes nest, and outside every scope
// each evaluation takes the centre again.
TEST_F(SsiTest, CentreDerivativesScopeAnswersAsWithout)
{
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 0.3, 0, 0);
    GkCylinder* other = new (ctx) GkCylinder(GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), 2.0, 0, 0);
    GkExtent2d const D = cylinder->GetNaturalUVDomain();
    GkVector2d const at[3] = {D.Evaluate(0.1, 0.5), D.Evaluate(0.7, 0.5000001), D.Evaluate(0.95, 0.4999)};
    auto evaluate = [&](GkSurface const& s, GkVector2d const& uv, std::vector<double>& out) {
        GkVector3d d[9];
        ASSERT_EQ(1000, s.Evaluate(uv, 2, 2, 1, 1, 1, d));
        for (int k : {0, 1, 2, 3, 4, 6})
            out.insert(out.end(), {d[k].x, d[k].y, d[k].z});
    };
    std::vector<double> outside, inside;
    unsigned long const before = gksurf_GetSurfEvalCount();
    for (GkVector2d const& uv : at)
        evaluate(*cylinder, uv, outside);
    unsigned long const plain = gksurf_GetSurfEvalCount() - before;
    EXPECT_EQ(6u, plain); // each point and its centre
    {
        GkCentreDerivativesScope outer(other, nullptr);
        GkCentreDerivativesScope scope(nullptr, cylinder);
        unsigned long const start = gksurf_GetSurfEvalCount();
        for (GkVector2d const& uv : at)
            evaluate(*cylinder, uv, inside);
        EXPECT_EQ(4u, gksurf_GetSurfEvalCount() - start); // the centre once
        std::vector<double> a, b;
        evaluate(*other, at[0], a);
        {
            GkCentreDerivativesScope none(nullptr, nullptr);
            evaluate(*other, at[0], b); // found in the outer scope
        }
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(outside, inside);
    unsigned long const after = gksurf_GetSurfEvalCount();
    std::vector<double> again;
    for (GkVector2d const& uv : at)
        evaluate(*cylinder, uv, again);
    EXPECT_EQ(6u, gksurf_GetSurfEvalCount() - after);
    EXPECT_EQ(outside, again);
    delete other;
    delete cylinder;
}

// Planes through points of [-0.2, 0.2]^3 against the cylinder of radius 0.3
// about the x axis bounded to x in [-1, 1], searched over the cylinder's
// natural box and the plane's box [-2, 2]^2: every section is the part of
// its ellipse between the cylinder's end circles, whole, lying on both
// surfaces and within the bounds. Ellipses that an end circle cuts are
// trimmed in closed form, also within 2 degrees of the axis; the general
// intersector lost up to 1.5e-6 of their length at the cut (the first
// planes) and doubled or lost pieces at the seam (the next), and seeded
// planes with random unit normals follow.
TEST_F(SsiTest, PlanesThroughABoundedCylinderGiveThePartOfTheEllipseInside)
{
    double const r = 0.3, tol = 1e-6;
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), r, 0, 360, 2.0, 0, 0, 0);
    GkExtent2d const planeBox(GkVector2d(-2, -2), GkVector2d(2, 2));
    struct Case {
        GkVector3d O, n;
    };
    std::vector<Case> cases = {
        {GkVector3d(0.024543207148595869, 0.12621294731443872, 0.044662569012029252), GkVector3d(0.39386346509896636, 0.91687989017521754, 0.064829297794411406)},
        {GkVector3d(0.1956381852572508, 0.15593418055816838, -0.18908920006436791), GkVector3d(0.17893843550081795, 0.98370782097441845, -0.017319331808158266)},
        {GkVector3d(-0.085966855676098769, -0.067937208090265322, -0.042902177725503754), GkVector3d(-0.20007861729134532, -0.66706959489376716, -0.71762573983313116)},
        {GkVector3d(-0.17341529569037681, -0.19440354218334216, -0.18064105062052382), GkVector3d(0.046206310440747612, 0.58741663649365761, 0.80796452400209484)},
        {GkVector3d(-0.18845463442464194, -0.15062607110343829, 0.12216362213811033), GkVector3d(-0.20658517304930837, 0.96524333395384543, 0.16008707797274702)},
        {GkVector3d(0.10125787811644016, -0.13989923243685704, 0.15722934399753546), GkVector3d(0.1263921188348946, -0.015876467869616981, 0.99185330067727795)},
        {GkVector3d(-0.13099307367781332, -0.1473823870544983, -0.073817824501357571), GkVector3d(0.16659938120708703, 0.25064430680022137, 0.95363623968998379)},
        {GkVector3d(0.1123038179636725, 0.18667049761172233, 0.12818739910796279), GkVector3d(-0.32222149315762461, -0.94650417287765298, 0.017411492539722455)},
        {GkVector3d(-0.14076275540744615, 0.19715543482557835, 0.18295243831786157), GkVector3d(-0.15355083402770792, -0.98763581266097378, -0.0315854858897772)},
        {GkVector3d(0.0096419492778129501, 0.19041515258275921, -0.14055724454685106), GkVector3d(0.15494211374805708, 0.9864680761496637, -0.053606679853030983)},
        {GkVector3d(0.035753879162904456, 0.1070549661004957, 0.11077617689146341), GkVector3d(-0.20473269155936474, -0.97852169513972898, -0.024079392594687429)},
        // Planes 0.3 to 1.45 degrees off the axis, the last three through
        // points of the seam. The general intersector they were left to
        // traced one piece across the seam twice (the first three) or lost
        // 3.7e-6 where its pieces met at the seam (the last).
        {GkVector3d(0.14734997787205378, -0.031370040218474865, 0.13377950077251016), GkVector3d(-0.016379610171024038, 0.33759046572853363, 0.94115056490438187)},
        {GkVector3d(-0.94039727936284856, 0.3, 0.0), GkVector3d(0.0051859244968204543, 0.26328510442304481, -0.96470413079661865)},
        {GkVector3d(-0.18739139772474733, 0.3, 0.0), GkVector3d(0.025344043195433777, 0.058080638813975245, -0.99799013966545214)},
        {GkVector3d(-0.17642424164438175, 0.3, 0.0), GkVector3d(0.020842429517478285, -0.47251772955649612, -0.88107467809861784)},
    };
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> inside(-0.2, 0.2);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (int c = 0; c < 300; ++c) {
        Case one;
        one.O.x = inside(random);
        one.O.y = inside(random);
        one.O.z = inside(random);
        one.n.x = gauss(random);
        one.n.y = gauss(random);
        one.n.z = gauss(random);
        one.n.Unitize();
        cases.push_back(one);
    }
    for (size_t c = 0; c < cases.size(); ++c) {
        GkVector3d const O = cases[c].O, n = cases[c].n;
        GkPlane* plane = new (ctx) GkPlane(O, n);
        Result res(ctx);
        res.status = cylinder->GlobalSurfaceIntersect(ctx, cylinder->GetNaturalUVDomain(), *plane, planeBox, nullptr,
                                                      &tol, nullptr, &res.curves, &res.uv1, &res.uv2, &res.types,
                                                      &res.values);
        ASSERT_EQ(1000, res.status) << c;
        double total = 0.0;
        for (unsigned long k = 0; k < res.curves.GetSize(); ++k) {
            GkCurve const& curve = *res.curves[k];
            GkExtent1d const I = curve.GetNaturalInterval();
            double length = 0.0;
            ASSERT_EQ(1000, curve.Length(I, 1e-9, length)) << c << " " << k;
            total += length;
            for (int i = 0; i <= 16; ++i) {
                GkVector3d p;
                ASSERT_EQ(1000, curve.EvaluatePoint(I.Evaluate(i / 16.0), p));
                EXPECT_LT(std::fabs(n.Dot(p - O)), 10 * tol) << c << " " << k;
                EXPECT_LT(std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - r), 10 * tol) << c << " " << k;
                EXPECT_LT(std::fabs(p.x), 1.0 + 10 * tol) << c << " " << k;
            }
        }
        EXPECT_NEAR(EllipseLength(O, n, r, -1.0, 1.0), total, 1e-6) << "plane " << c;
        delete plane;
    }
    delete cylinder;
}


