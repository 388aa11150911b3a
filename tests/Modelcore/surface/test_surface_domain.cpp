// Knot lines and their continuity, found through iso curves.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

using namespace surf_fixtures;

namespace {

// z = 1 - |u - 1| over [0, 2] x [0, 1]: a crease along the knot line u = 1.
class Creased : public GkSurface {
public:
    // User-provided: value-initialisation would zero the context the
    // allocation stored.
    Creased() {}
    long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* mult) const override
    {
        knots.RemoveAll();
        if (mult)
            mult->RemoveAll();
        std::vector<double> const k = direction == GK_SURF_PARAM_U ? std::vector<double>{0, 1, 2}
                                                                    : std::vector<double>{0, 1};
        for (double d : k)
            knots.Add(d);
        return 1000;
    }
    GkExtent2d GetNaturalUVDomain() const override { return GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 1)); }
    long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value, double,
                                  GkBSplineCurve*& curve, const GkExtent2d*) const override
    {
        ++isoCurves;
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0);
        if (direction == GK_SURF_PARAM_V) {
            // v fixed: the curve runs along u over the crease.
            points.Add(GkVector3d(0, value, 0));
            points.Add(GkVector3d(1, value, 1));
            points.Add(GkVector3d(2, value, 0));
            mult = Counts({2, 1, 2});
            knots = Doubles({0, 1, 2});
        } else {
            double const z = 1.0 - std::fabs(value - 1.0);
            points.Add(GkVector3d(value, 0, z));
            points.Add(GkVector3d(value, 1, z));
            mult = Counts({2, 2});
            knots = Doubles({0, 1});
        }
        return GkBSplineCurve::CreateCanonical(context, 3, 1, points, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                               GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    }
    mutable int isoCurves = 0;
};

} // namespace

TEST(SurfaceDomain, ContinuityOfKnotLinesComesFromTheIsoCurves)
{
    GkContext ctx(1000, 200, 200, 200);
    Creased* s = new (ctx) Creased();
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(0, nullptr, 0);
    ReportCapture capture;
    ASSERT_EQ(1000, s->CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot)) << capture.Text();
    // Two v knots: both ends and the middle are sampled.
    EXPECT_EQ(3, s->isoCurves);
    ASSERT_EQ(3UL, perKnot.GetSize());
    EXPECT_EQ(GK_CONTINUITY_GAP, perKnot[0]);
    EXPECT_EQ(GK_CONTINUITY_POSITION, perKnot[1]);
    EXPECT_EQ(GK_CONTINUITY_GAP, perKnot[2]);

    GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
    ASSERT_EQ(1000, s->FindKnotsByMaxContinuity(GK_CONTINUITY_POSITION, 1, uKnots, vKnots));
    ASSERT_EQ(1UL, uKnots.GetSize());
    EXPECT_EQ(1.0, uKnots[0]);
    EXPECT_EQ(0UL, vKnots.GetSize());
    ASSERT_EQ(1000, s->FindKnotsByMaxContinuity(GK_CONTINUITY_GAP, 1, uKnots, vKnots));
    EXPECT_EQ(0UL, uKnots.GetSize()) << "the domain ends never appear";
    delete s;
}

TEST(SurfaceDomain, ASurfaceWithoutKnotsFailsWithItsFamilyName)
{
    GkSurface s;
    s.OnStack(nullptr);
    ReportCapture capture;
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(0, nullptr, 0);
    EXPECT_EQ(1001, s.CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot));
    GkVector2d out;
    EXPECT_EQ(1001, s.SnapToKnots(GkVector2d(0, 0), 1.0, out));
    EXPECT_NE(std::string::npos, capture.Text().find("GkSurface("));
}

namespace {

// Any surface's way to the knot continuities, for a B-spline surface: the
// same knots, domain and iso curves, asked of a surface outside the family.
class ThroughIsoCurves : public GkSurface {
public:
    explicit ThroughIsoCurves(const GkBSplineSurface* inner) : m_pInner(inner) {}
    long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* mult) const override
    {
        return m_pInner->GetKnots(direction, knots, mult);
    }
    GkExtent2d GetNaturalUVDomain() const override { return m_pInner->GetNaturalUVDomain(); }
    long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                  double tolerance, GkBSplineCurve*& curve, const GkExtent2d* window) const override
    {
        return m_pInner->CreateIsoParametricCurve(context, direction, value, tolerance, curve, window);
    }

private:
    const GkBSplineSurface* m_pInner;
};

// A bicubic over [0, 2] x [0, 1] whose u rows bend at the triple knot u = 1
// along one straight line, the step after it twice the step before it:
// tangent continuous, first derivative not.
GkBSplineSurface* Bent(GkContext const& ctx)
{
    double const x[7] = {0.0, 0.3, 0.55, 1.0, 1.9, 2.4, 3.0};
    double const z[7] = {0.0, 0.5, 0.82, 1.0, 1.36, 1.1, 0.4};
    // x[2], z[2] lie on the line through (1, 1) with slope 0.6 at distance
    // 0.45, x[4], z[4] at 0.9 beyond it.
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            points.Add(GkVector3d(x[i], j / 3.0, z[i] + 0.05 * j * j));
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, Counts({4, 3, 4}),
                                      Counts({4, 4}), Doubles({0, 1, 2}), Doubles({0, 1}), GK_KNOT_TYPE_GENERAL,
                                      nullptr, nullptr, s);
    return s;
}

// A spindle: a closed cubic in u at v = 1/2 pinched to a point at either
// end of a single quadratic span in v, so that both end iso curves in u are
// points and the middle one is sampled instead.
GkBSplineSurface* Spindle(GkContext const& ctx)
{
    double const cx[7] = {1.0, 1.0, -1.0, -1.0, 0.5, 1.0, 1.0};
    double const cy[7] = {0.0, 1.0, 1.0, -1.0, -1.0, -0.5, 0.0};
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 7; ++i) {
        points.Add(GkVector3d(0.0, 0.0, -1.0));
        points.Add(GkVector3d(cx[i], cy[i], 0.0));
        points.Add(GkVector3d(0.0, 0.0, 1.0));
    }
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL,
                                      Counts({4, 1, 1, 1, 4}), Counts({3, 3}), Doubles({0, 1, 2, 3, 4}),
                                      Doubles({0, 1}), GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// A bicubic with seven v knots, so that the iso curves are cut between
// knots (at 0.345 and 0.845 of the range) as well as on them.
GkBSplineSurface* ManyKnots(GkContext const& ctx)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 9; ++j)
            points.Add(GkVector3d(i * 0.4, j * 0.25, std::sin(0.9 * i + 0.4 * j) + (i == 3 && j > 4 ? 0.3 : 0.0)));
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, Counts({4, 2, 4}),
                                      Counts({4, 1, 1, 1, 1, 1, 4}), Doubles({0, 0.7, 2}),
                                      Doubles({0, 0.5, 0.9, 1.4, 1.6, 2.2, 3}), GK_KNOT_TYPE_GENERAL, nullptr,
                                      nullptr, s);
    return s;
}

} // namespace

// The iso curves of a B-spline surface are cut from its net into one reused
// record: the classes found must be those of the surface's own iso curves.
TEST(SurfaceDomain, KnotContinuitiesOfANetAgreeWithItsIsoCurves)
{
    GkContext ctx(1000, 200, 200, 200);
    struct Case {
        const char* name;
        GkBSplineSurface* (*make)(GkContext const&);
        // The class of the first interior knot of each direction, 0 for none.
        int firstU, firstV;
    } const cases[] = {
        {"bicubic", Bicubic, GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE},
        {"crease (C0 knot)", Tent, GK_CONTINUITY_POSITION, 0},
        {"bend (G1, not C1)", Bent, GK_CONTINUITY_TANGENT_DIRECTION, 0},
        {"rational closed cylinder", [](GkContext const& c) { return Cylinder(c, 2.0, 3.0); },
         GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE, 0},
        {"rational sphere (degenerate edges)", [](GkContext const& c) { return Sphere(c, 1.5); },
         GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE, GK_CONTINUITY_FIRST_DERIVATIVE_CURVATURE},
        {"spindle (both end iso curves points)", Spindle, GK_CONTINUITY_SECOND_DERIVATIVE, 0},
        {"seven v knots", ManyKnots, GK_CONTINUITY_FIRST_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkBSplineSurface* s = c.make(ctx);
        ASSERT_NE(nullptr, s);
        ThroughIsoCurves* general = new (ctx) ThroughIsoCurves(s);
        for (GkSurfParamType d : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
            SCOPED_TRACE(d == GK_SURF_PARAM_U ? "u" : "v");
            GkContinuityType overall = GK_CONTINUITY_NO_KNOT, expectedOverall = GK_CONTINUITY_NO_KNOT;
            GkTA<GkContinuityType> perKnot(0, nullptr, 0), expected(0, nullptr, 0);
            ReportCapture capture;
            long const status = s->CalculateContinuities(d, overall, perKnot);
            long const expectedStatus = general->CalculateContinuities(d, expectedOverall, expected);
            ASSERT_EQ(1000, expectedStatus) << capture.Text();
            EXPECT_EQ(expectedStatus, status);
            EXPECT_EQ(expectedOverall, overall);
            ASSERT_EQ(expected.GetSize(), perKnot.GetSize());
            for (unsigned long i = 0; i < expected.GetSize(); ++i)
                EXPECT_EQ(expected[i], perKnot[i]) << "knot " << i;
            int const first = d == GK_SURF_PARAM_U ? c.firstU : c.firstV;
            if (first) {
                ASSERT_LE(3UL, perKnot.GetSize());
                EXPECT_EQ(first, perKnot[1]);
            } else {
                EXPECT_EQ(2UL, perKnot.GetSize());
            }
        }
        delete general;
        delete s;
    }
}

// A rational cubic strip along u whose knots are of every kind: 1 smooth, 2 a
// crease, 3 a tangent whose speed jumps, 4 a first derivative that goes on.
// The knots split at a level are those whose class (the lowest over the iso
// curves) passes it, whatever the level and the test.
TEST(SurfaceDomain, KnotsSplitAtALevelAreThoseTheirClassesPass)
{
    GkContext ctx(1000, 200, 200, 200);
    double const xz[14][2] = {{0, 0}, {1, 0.5}, {2, 0},  {3, 0.5}, {4, 0},  {5, 1},  {6, 1},
                              {7, 1}, {9, 1},   {10, 2}, {11, 2},  {12, 2}, {13, 0}, {14, 1}};
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 2; ++j) {
            points.Add(GkVector3d(xz[i][0], j, xz[i][1] + 0.25 * j * xz[i][0]));
            weights.Add(i == 1 || i == 2 ? 2.0 : i == 12 ? 1.5 : 1.0);
        }
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL,
                                                      Counts({4, 1, 3, 3, 3, 4}), Counts({2, 2}),
                                                      Doubles({0, 1, 2, 3, 4, 5}), Doubles({0, 1}),
                                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s));
    ReportCapture capture;
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(0, nullptr, 0);
    ASSERT_EQ(1000, s->CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot)) << capture.Text();
    GkContinuityType const expected[6] = {GK_CONTINUITY_GAP, GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_POSITION,
                                          GK_CONTINUITY_TANGENT_DIRECTION, GK_CONTINUITY_FIRST_DERIVATIVE,
                                          GK_CONTINUITY_GAP};
    ASSERT_EQ(6UL, perKnot.GetSize());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], perKnot[i]) << "knot " << i;
    for (int exact = 0; exact < 2; ++exact)
        for (int level = GK_CONTINUITY_GAP; level <= GK_CONTINUITY_NO_KNOT; ++level) {
            GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
            ASSERT_EQ(1000, s->FindKnotsByMaxContinuity((GkContinuityType)level, exact, uKnots, vKnots));
            std::vector<double> want;
            for (int i = 1; i < 5; ++i)
                if (exact ? expected[i] == level : expected[i] <= level)
                    want.push_back(i);
            std::vector<double> got;
            for (unsigned long i = 0; i < uKnots.GetSize(); ++i)
                got.push_back(uKnots[i]);
            EXPECT_EQ(want, got) << "level " << level << " exact " << exact;
            EXPECT_EQ(0UL, vKnots.GetSize());
        }
    EXPECT_EQ("", capture.Text());
    delete s;
}
