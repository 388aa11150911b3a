// Joining B-spline surfaces at a point of a shared side, and corner blends of
// flat polygons.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class JoinCornerTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;

    GkBSplineSurface* Patch(double x0, double y0, double x1, double y1)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(x0, y0, 0), GkVector3d(x1, y0, 0),
                                                          GkVector3d(x0, y1, 0), GkVector3d(x1, y1, 0), s),
                  1000);
        return s;
    }
    GkBSplineCurve* Segment(GkVector3d const& a, GkVector3d const& b)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0), 1000);
        return c;
    }
    double Foot(GkSurface const& s, GkVector3d const& p)
    {
        GkSolution buffer[4];
        GkSolutionArray sols(4, buffer);
        EXPECT_EQ(s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0, sols), 1000);
        return sols.GetSize() ? sols[0].m_sStart.m_dValue : 1e9;
    }
};

// ---- joining ----------------------------------------------------------------------------

TEST_F(JoinCornerTest, JoinAtAPointOfTheSharedSide)
{
    std::unique_ptr<GkBSplineSurface> a(Patch(0, 0, 1, 1)), b(Patch(1, 0, 2, 1));
    GkBSplineSurface* joined = nullptr;
    ASSERT_EQ(a->JoinAtPoint(ctx, GkVector3d(1, 0.5, 0), *b, 1e-6, joined), 1000) << reports.Text();
    std::unique_ptr<GkBSplineSurface> own(joined);
    ASSERT_TRUE(joined);
    EXPECT_NE(joined, a.get());
    // The union of the two squares: both far corners and both middles on it.
    for (GkVector3d const& p : {GkVector3d(0, 0, 0), GkVector3d(2, 1, 0), GkVector3d(0.5, 0.5, 0),
                                GkVector3d(1.5, 0.5, 0)})
        EXPECT_LT(Foot(*joined, p), 1e-6) << p.x << " " << p.y;
    GkVector3d lo, hi;
    GkExtent2d const d = joined->GetNaturalUVDomain();
    ASSERT_EQ(joined->EvaluatePoint(d.GetMin(), lo), 1000);
    ASSERT_EQ(joined->EvaluatePoint(d.GetMax(), hi), 1000);
    EXPECT_NEAR((hi - lo).Length(), std::sqrt(5.0), 1e-9);
    // The given surfaces are untouched.
    GkVector3d p;
    ASSERT_EQ(a->EvaluatePoint(a->GetNaturalUVDomain().GetMax(), p), 1000);
    EXPECT_NEAR((p - GkVector3d(1, 1, 0)).Length(), 0.0, 1e-12);
}

TEST_F(JoinCornerTest, NothingToJoin)
{
    std::unique_ptr<GkBSplineSurface> a(Patch(0, 0, 1, 1)), b(Patch(1, 0, 2, 1)), shifted(Patch(1, 0.5, 2, 1.5));
    struct Case {
        GkBSplineSurface* other;
        GkVector3d point;
    } const cases[] = {
        {b.get(), GkVector3d(0.5, 0.5, 0)},         // inside the first surface
        {b.get(), GkVector3d(1.5, 0.5, 0)},         // inside the second
        {shifted.get(), GkVector3d(1, 0.75, 0)},    // on both sides, but the sides differ
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkBSplineSurface* joined = reinterpret_cast<GkBSplineSurface*>(1);
        EXPECT_EQ(a->JoinAtPoint(ctx, c.point, *c.other, 1e-6, joined), 1000);
        EXPECT_EQ(joined, nullptr);
    }
}

// ---- revolution of an analytic line ---------------------------------------------------------

// An analytic line profile gets its arcs parameterised by length, without
// changing their points: the net is the exact cone frustum.
TEST_F(JoinCornerTest, RevolvedAnalyticLineIsAConeFrustum)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(2, 0, 3), line, 1), 1000);
    std::unique_ptr<GkBSplineCurve> own(line);
    ASSERT_EQ(line->GetType(), 14010);
    GkBSplineSurface* revolved = nullptr;
    ASSERT_EQ(GkBSplineSurface::CreateSurfOfRevolution(ctx, line, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0,
                                                       revolved, 1),
              1000)
        << reports.Text();
    std::unique_ptr<GkBSplineSurface> ownSurface(revolved);
    GkExtent2d const d = revolved->GetNaturalUVDomain();
    EXPECT_NEAR(d.GetMin().y, 0.0, 1e-12);
    EXPECT_NEAR(d.GetMax().y, 2.0 * 3.141592653589793, 1e-9);
    for (double fu : {0.0, 0.4, 1.0})
        for (double fv : {0.0, 0.3, 0.8}) {
            GkVector3d p;
            ASSERT_EQ(revolved->EvaluatePoint(GkVector2d(d.GetMin().x + fu * d.GetSize().x,
                                                         d.GetMin().y + fv * d.GetSize().y),
                                              p),
                      1000);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0 + p.z / 3.0, 1e-9);
        }
}

// ---- corner blends ---------------------------------------------------------------------

struct Corner {
    std::vector<std::unique_ptr<GkCurve>> own;
    GkTA<GkCurve*> curves{0, nullptr, 0};
    GkTA<GkOrTy> orientations{0, nullptr, 0};
    GkTA<GkBSplineCurve*> uv{0, nullptr, 0};
    GkTA<GkSurface*> surfaces{0, nullptr, 0};
    void Add(GkCurve* c, GkOrTy o)
    {
        own.emplace_back(c);
        curves.Add(c);
        orientations.Add(o);
        uv.Add(nullptr);
        surfaces.Add(nullptr);
    }
};

// A regular polygon of n sides in the xy plane, radius 2; side k given in
// reverse with orientation 2 when reversed == k; side gap moved by shift.
void Polygon(JoinCornerTest* t, GkContext const& ctx, Corner& c, int n, int reversed = -1, int gap = -1,
             double shift = 0.0)
{
    std::vector<GkVector3d> v;
    for (int k = 0; k < n; ++k) {
        double const a = 2.0 * 3.141592653589793 * k / n;
        v.emplace_back(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0);
    }
    for (int k = 0; k < n; ++k) {
        GkVector3d s = v[k], e = v[(k + 1) % n];
        if (k == gap)
            s = s + GkVector3d(0, 0, shift);
        GkBSplineCurve* c1 = nullptr;
        if (k == reversed)
            GkBSplineCurve::CreateLineSegment(ctx, 3, e, s, c1, 0);
        else
            GkBSplineCurve::CreateLineSegment(ctx, 3, s, e, c1, 0);
        c.Add(c1, k == reversed ? 2 : 1);
    }
    (void)t;
}

TEST_F(JoinCornerTest, CornerInputChecks)
{
    GkTA<GkSurface*> result(ctx);
    {
        Corner c;
        Polygon(this, ctx, c, 3);
        c.orientations.RemoveLast();
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  1007);
    }
    {
        Corner c;
        Polygon(this, ctx, c, 3);
        c.curves.RemoveLast();
        c.orientations.RemoveLast();
        c.uv.RemoveLast();
        c.surfaces.RemoveLast();
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  1007);
    }
    EXPECT_EQ(result.GetSize(), 0u);
}

// Every surface of a corner of the flat polygon lies in its plane and
// inside its circle, and together they cover its centre.
void ExpectFlatCover(JoinCornerTest* t, GkTA<GkSurface*> const& result)
{
    double centre = 1e9;
    for (unsigned long i = 0; i < result.GetSize(); ++i) {
        GkExtent2d const d = result[i]->GetNaturalUVDomain();
        for (int a = 0; a <= 6; ++a)
            for (int b = 0; b <= 6; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, result[i]->EvaluatePoint(d.Evaluate(a / 6.0, b / 6.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-6) << i;
                EXPECT_LT(std::hypot(p.x, p.y), 2.0 + 1e-6) << i;
            }
        GkSolution buffer[4];
        GkSolutionArray sols(4, buffer);
        ASSERT_EQ(1000, result[i]->GlobalPointSolve(d, 3, GkVector3d(0, 0, 0), 1e-9, nullptr, 0, sols));
        if (sols.GetSize()) {
            GkVector3d q;
            ASSERT_EQ(1000, result[i]->EvaluatePoint(GkVector2d(sols[0].m_sStart.m_dParameters[0],
                                                                sols[0].m_sStart.m_dParameters[1]),
                                                     q));
            centre = std::fmin(centre, q.Length());
        }
    }
    EXPECT_LT(centre, 1e-3);
    (void)t;
}

void DeleteAll(GkTA<GkSurface*>& result)
{
    for (unsigned long i = 0; i < result.GetSize(); ++i)
        delete result[i];
    result.RemoveAll();
}

// Three and four sides go to the corner builder whole: a tip strip and a
// patch for three, one ruled surface between the straight sides for four.
TEST_F(JoinCornerTest, SmallCornersAreClosed)
{
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        Corner c;
        Polygon(this, ctx, c, n);
        GkTA<GkSurface*> result(ctx);
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  1000)
            << reports.Text();
        EXPECT_EQ(result.GetSize(), n == 3 ? 2u : 1u);
        ExpectFlatCover(this, result);
        DeleteAll(result);
    }
}

// Five sides and more are split into four-sided patches around a centre, one
// per side, whichever way the sides are given.
TEST_F(JoinCornerTest, PentagonIsPatchedPerSide)
{
    for (int reversed : {-1, 3}) {
        SCOPED_TRACE(reversed);
        Corner c;
        Polygon(this, ctx, c, 5, reversed);
        GkTA<GkSurface*> result(ctx);
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  1000)
            << reports.Text();
        EXPECT_EQ(result.GetSize(), 5u);
        ExpectFlatCover(this, result);
        DeleteAll(result);
    }
}

TEST_F(JoinCornerTest, PentagonGapsAndNonSplineSides)
{
    struct Case {
        double shift;
        long code;
    } const cases[] = {{0.9e-3, 1000}, {1.1e-3, 1001}};
    for (auto const& k : cases) {
        SCOPED_TRACE(k.shift);
        Corner c;
        Polygon(this, ctx, c, 5, -1, 2, k.shift);
        GkTA<GkSurface*> result(ctx);
        reports.Clear();
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  k.code);
        EXPECT_EQ(result.GetSize(), k.code == 1000 ? 5u : 0u);
        DeleteAll(result);
    }
    // A side that is a curve but no B-spline curve object: refused by the
    // corner builder for four sides (without a report of its own), 1006 from
    // five sides on.
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        Corner c;
        Polygon(this, ctx, c, n);
        GkTA<GkCurve*> pieces(0, nullptr, 0);
        pieces.Add(new (ctx) GkBSplineCurve(*static_cast<GkBSplineCurve*>(c.curves[1])));
        GkCompositeCurve* composite = new (ctx) GkCompositeCurve(3, pieces, 0, nullptr, nullptr);
        c.own.emplace_back(composite);
        c.curves[1] = composite;
        GkTA<GkSurface*> result(ctx);
        EXPECT_EQ(GkBSplineSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3, 0.01,
                                                      result),
                  n >= 5 ? 1006 : 1001);
        EXPECT_EQ(result.GetSize(), 0u);
    }
}

} // namespace
