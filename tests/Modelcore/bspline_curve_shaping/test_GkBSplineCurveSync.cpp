// Synchronising curve parameters: cutting a curve at its own parameters and
// giving each piece a target span, equal arc length, perpendicular sections,
// cross curves, and re-seaming closed curves where a guide crosses them.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class Sync : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (GkBSplineCurve* c : owned)
            delete c;
    }
    GkBSplineCurve* Curve(std::vector<GkVector3d> const& points, unsigned long degree = 3)
    {
        GkTA<GkVector3d> p(ctx);
        for (GkVector3d const& q : points)
            p.Add(q);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, degree, p, nullptr, 0, c));
        owned.push_back(c);
        return c;
    }
    // A straight cubic from a to b whose parameter crowds towards a.
    GkBSplineCurve* Uneven(GkVector3d const& a, GkVector3d const& b)
    {
        GkVector3d const d = b - a;
        return Curve({a, a + 0.02 * d, a + 0.1 * d, b});
    }
    GkTA<double> Values(std::vector<double> const& v)
    {
        GkTA<double> out(ctx);
        for (double x : v)
            out.Add(x);
        return out;
    }
    GkTA<GkBSplineCurve*> List(std::vector<GkBSplineCurve*> const& v)
    {
        GkTA<GkBSplineCurve*> out(ctx);
        for (GkBSplineCurve* c : v)
            out.Add(c);
        return out;
    }
    void Keep(GkTA<GkBSplineCurve*> const& list)
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            owned.push_back(list[i]);
    }
    GkContext ctx{1000, 200, 200, 200};
    std::vector<GkBSplineCurve*> owned;
};

GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

std::vector<GkVector3d> const kArc = {GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(3, 2, 1),
                                      GkVector3d(4, 0, 1), GkVector3d(5, -1, 0)};

} // namespace

TEST_F(Sync, CuttingAndRetargetingPieces)
{
    GkBSplineCurve* c = Curve(kArc);
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, c->CreateSyncronizeCurve(ctx, Values({0, 0.25, 1}), Values({0, 0.5, 1}), 1e-9, 0, 0, raw));
    std::unique_ptr<GkBSplineCurve> s(raw);
    EXPECT_EQ(0.0, s->GetNaturalInterval().GetMin());
    EXPECT_EQ(1.0, s->GetNaturalInterval().GetMax());
    // Each piece is mapped linearly: the old half [0, 0.5] now spans [0, 0.25].
    for (double t : {0.0, 0.1, 0.25})
        ExpectNear(At(*c, 2 * t), At(*s, t), 1e-9);
    for (double t : {0.25, 0.6, 1.0})
        ExpectNear(At(*c, 0.5 + (t - 0.25) * 0.5 / 0.75), At(*s, t), 1e-9);

    // Own parameters running backwards reverse the curve.
    ASSERT_EQ(1000, c->CreateSyncronizeCurve(ctx, Values({0, 1}), Values({1, 0}), 1e-9, 0, 0, raw));
    std::unique_ptr<GkBSplineCurve> r(raw);
    for (double t : {0.0, 0.3, 1.0})
        ExpectNear(At(*c, 1 - t), At(*r, t), 1e-9);

    // Rebuilt pieces keep the ends and stay close to the shape.
    ASSERT_EQ(1000, c->CreateSyncronizeCurve(ctx, Values({0, 0.25, 1}), Values({0, 0.5, 1}), 1e-9, 10, 1, raw));
    std::unique_ptr<GkBSplineCurve> rebuilt(raw);
    ExpectNear(At(*c, 0), At(*rebuilt, 0), 1e-9);
    ExpectNear(At(*c, 0.5), At(*rebuilt, 0.25), 1e-9);
    ExpectNear(At(*c, 1), At(*rebuilt, 1), 1e-9);
    for (double t : {0.1, 0.2, 0.4, 0.7, 0.9}) {
        GkSolutionArray closest;
        ASSERT_EQ(1000, c->GlobalPointSolve(c->GetNaturalInterval(), 3, At(*rebuilt, t), 1e-9, nullptr, nullptr, 0,
                                            closest));
        ASSERT_EQ(1UL, closest.GetSize());
        EXPECT_LT(closest[0].m_sStart.m_dValue, 1e-2) << t; // a 10-point fit of a 5-unit piece
    }

    ReportCapture capture;
    raw = reinterpret_cast<GkBSplineCurve*>(0x10);
    EXPECT_EQ(1001, c->CreateSyncronizeCurve(ctx, Values({0, 1}), Values({0, 0.5, 1}), 1e-9, 0, 0, raw));
    EXPECT_EQ(nullptr, raw);
}

TEST_F(Sync, OwnParametersSnapToNearbyKnots)
{
    // Six points, degree 3: interior knots at 1/3 and 2/3.
    GkBSplineCurve* c = Curve({GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0), GkVector3d(3, 1, 0),
                               GkVector3d(4, 0, 0), GkVector3d(5, 1, 0)});
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, c->CreateSyncronizeCurve(ctx, Values({0, 0.5, 1}), Values({0, 1.0 / 3 + 1e-7, 1}), 1e-6, 0, 0,
                                             raw));
    std::unique_ptr<GkBSplineCurve> s(raw);
    ExpectNear(At(*c, 1.0 / 3), At(*s, 0.5), 1e-12);
}

TEST_F(Sync, ByArcLength)
{
    GkBSplineCurve* a = Uneven(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0));
    GkBSplineCurve* b = Uneven(GkVector3d(0, 1, 0), GkVector3d(8, 1, 0));
    GkTA<GkBSplineCurve*> out(ctx);
    // Count 0 is raised to 2: four points at thirds of the length.
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeByArcLength(ctx, List({a, b}), 0, out));
    Keep(out);
    ASSERT_EQ(2UL, out.GetSize());
    GkTA<double> U(ctx);
    ASSERT_EQ(1000, a->EquallySpacedPoints(0, 1, 3, 1e-9, nullptr, &U));
    ASSERT_EQ(4UL, U.GetSize());
    for (unsigned long j = 0; j < U.GetSize(); ++j) {
        EXPECT_NEAR(4.0 * j / 3, At(*out[0], U[j]).x, 1e-6) << j;
        EXPECT_NEAR(8.0 * j / 3, At(*out[1], U[j]).x, 1e-6) << j;
    }
}

TEST_F(Sync, ByPerpendiculars)
{
    GkTA<GkBSplineCurve*> out(ctx);
    GkBSplineCurve* base = Curve({GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)}, 1);
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeByPurpendiculars(ctx, List({base}), 3, out));
    EXPECT_EQ(0UL, out.GetSize());

    // A parallel line over x in [-4, 8]: the base's perpendiculars at
    // x = 1, 2, 3 meet it at 5/12, 1/2, 7/12; with its ends that list is
    // smoothed ten times towards neighbouring means before the line is cut.
    GkBSplineCurve* other = Curve({GkVector3d(-4, 1, 0), GkVector3d(8, 1, 0)}, 1);
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeByPurpendiculars(ctx, List({base, other}), 3, out));
    Keep(out);
    ASSERT_EQ(2UL, out.GetSize());
    double V[5] = {0, 5.0 / 12, 0.5, 7.0 / 12, 1};
    for (int pass = 0; pass < 10; ++pass)
        for (int l = 2; l < 5; ++l)
            V[l - 1] += 0.1 * ((V[l - 2] + V[l]) / 2 - V[l - 1]);
    for (int j = 0; j < 5; ++j) {
        double const t = 0.25 * j;
        ExpectNear(GkVector3d(4 * t, 0, 0), At(*out[0], t), 1e-9);
        ExpectNear(GkVector3d(-4 + 12 * V[j], 1, 0), At(*out[1], t), 1e-9);
    }
}

TEST_F(Sync, GridByCrossCurves)
{
    // Two sections, the second running backwards, crossed by x = 1 and x = 3.
    GkBSplineCurve* s0 = Curve({GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)}, 1);
    GkBSplineCurve* s1 = Uneven(GkVector3d(4, 1, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* x1 = Curve({GkVector3d(1, -1, 0), GkVector3d(1, 2, 0)}, 1);
    GkBSplineCurve* x3 = Curve({GkVector3d(3, -1, 0), GkVector3d(3, 2, 0)}, 1);
    GkTA<GkBSplineCurve*> out(ctx);
    GkExtent1d unused(0, 1);
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeGridByMinimize(ctx, List({s0, s1}), List({x1, x3}), unused,
                                                             Values({0.3, 0.6}), 0, 0, 0, out));
    Keep(out);
    ASSERT_EQ(2UL, out.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        double const y = (double)i;
        ExpectNear(GkVector3d(0, y, 0), At(*out[i], 0.0), 1e-6);
        ExpectNear(GkVector3d(1, y, 0), At(*out[i], 0.3), 1e-6);
        ExpectNear(GkVector3d(3, y, 0), At(*out[i], 0.6), 1e-6);
        ExpectNear(GkVector3d(4, y, 0), At(*out[i], 1.0), 1e-6);
    }
    EXPECT_TRUE(GkBSplineCurve::AreCurvesCompatible(out));
}

TEST_F(Sync, PinnedGridRunsEachSectionBetweenItsRails)
{
    // Sections spanning exactly from the rail x = 1 to the rail x = 3, the
    // second running backwards: pinned, each is reversed where needed and
    // mapped whole onto the grid positions.
    GkBSplineCurve* s0 = Curve({GkVector3d(1, 0, 0), GkVector3d(3, 0, 0)}, 1);
    GkBSplineCurve* s1 = Uneven(GkVector3d(3, 1, 0), GkVector3d(1, 1, 0));
    GkBSplineCurve* x1 = Curve({GkVector3d(1, -1, 0), GkVector3d(1, 2, 0)}, 1);
    GkBSplineCurve* x3 = Curve({GkVector3d(3, -1, 0), GkVector3d(3, 2, 0)}, 1);
    GkTA<GkBSplineCurve*> out(ctx);
    GkExtent1d unused(0, 1);
    ASSERT_EQ(1000, GkBSplineCurve::SyncronizeGridByMinimize(ctx, List({s0, s1}), List({x1, x3}), unused,
                                                             Values({0.3, 0.6}), 1, 0, 0, out));
    Keep(out);
    ASSERT_EQ(2UL, out.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_NEAR(0.3, out[i]->GetNaturalInterval().GetMin(), 1e-12);
        EXPECT_NEAR(0.6, out[i]->GetNaturalInterval().GetMax(), 1e-12);
        ExpectNear(GkVector3d(1, (double)i, 0), At(*out[i], 0.3), 1e-6);
        ExpectNear(GkVector3d(3, (double)i, 0), At(*out[i], 0.6), 1e-6);
    }
}

TEST_F(Sync, PeriodicCurvesRestartWhereTheGuideCrosses)
{
    // A closed square-ish loop (degree 1) starting at (0, 0).
    auto Loop = [&]() {
        return Curve({GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0),
                      GkVector3d(0, 0, 0)},
                     1);
    };
    GkBSplineCurve* loop = Loop();
    // A guide through the middle of the second side (2, 1).
    GkBSplineCurve* guide = Curve({GkVector3d(2, 1, -1), GkVector3d(2, 1, 1)}, 1);
    GkTA<GkBSplineCurve*> list = List({loop});
    owned.erase(std::find(owned.begin(), owned.end(), loop)); // the list's now
    ASSERT_EQ(1000, guide->SyncronizePeriodicCurvesTo(ctx, list));
    ASSERT_NE(nullptr, list[0]);
    EXPECT_NE(loop, list[0]);
    owned.push_back(list[0]);
    ExpectNear(GkVector3d(2, 1, 0), At(*list[0], list[0]->GetNaturalInterval().GetMin()), 1e-9);
    ExpectNear(GkVector3d(2, 1, 0), At(*list[0], list[0]->GetNaturalInterval().GetMax()), 1e-9);

    // Near the seam (within 1/20 of the interval): left alone.
    GkBSplineCurve* other = Loop();
    GkBSplineCurve* nearSeam = Curve({GkVector3d(0.1, 0, -1), GkVector3d(0.1, 0, 1)}, 1);
    GkTA<GkBSplineCurve*> second = List({other});
    ASSERT_EQ(1000, nearSeam->SyncronizePeriodicCurvesTo(ctx, second));
    EXPECT_EQ(other, second[0]);
}
