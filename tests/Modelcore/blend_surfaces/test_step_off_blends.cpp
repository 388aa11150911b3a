// Step-off blends of planes that share a side: at a right angle they are cut
// back and bridged; continuing each other smoothly they are left alone. The
// corner-side search and the smoothness test of the executive's sides.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double const kDegree = 3.141592653589793 / 180.0;

class StepOff : public ::testing::Test {
protected:
    GkContext ctx {1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkSurface>> owned;

    GkBSplineSurface* Bilinear(GkVector3d const& p00, GkVector3d const& p10, GkVector3d const& p01,
                               GkVector3d const& p11)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, p00, p10, p01, p11, s));
        owned.emplace_back(s);
        return s;
    }
    // The floor z = 0 over x in [0, 4], y in [0, 2] (u along y, v along x)
    // and the wall y = 0 over z in [0, 2] (u along z): both have the edge
    // x in [0, 4] as their low-u side.
    GkBSplineSurface* Floor() { return Bilinear({0, 0, 0}, {0, 2, 0}, {4, 0, 0}, {4, 2, 0}); }
    GkBSplineSurface* Wall() { return Bilinear({0, 0, 0}, {0, 0, 2}, {4, 0, 0}, {4, 0, 2}); }
    // The floor continued to y in [-2, 0].
    GkBSplineSurface* Continuation() { return Bilinear({0, 0, 0}, {0, -2, 0}, {4, 0, 0}, {4, -2, 0}); }
};

double Foot(GkSurface const& s, GkVector3d const& p, GkVector2d& uv)
{
    GkSolution buffer[4];
    GkSolutionArray sols(4, buffer);
    EXPECT_EQ(1000, s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-10, nullptr, 0, sols));
    if (!sols.GetSize())
        return 1e9;
    uv.Set(sols[0].m_sStart.m_dParameters[0], sols[0].m_sStart.m_dParameters[1]);
    GkVector3d q;
    EXPECT_EQ(1000, s.EvaluatePoint(uv, q));
    return q.DistanceBetween(p);
}

GkVector3d UnitNormal(GkSurface const& s, GkVector2d const& uv)
{
    GkVector3d n;
    EXPECT_EQ(1000, s.EvaluateNormal(uv, 1, 1, n));
    return n;
}

// The blend runs from (x, d, 0) on the floor to (x, 0, d) on the wall and
// leaves each along its plane.
void ExpectBridge(GkSurface const& blend, double d)
{
    for (int k = 0; k <= 10; ++k) {
        double const x = 0.4 * k;
        SCOPED_TRACE(x);
        GkVector2d uv;
        EXPECT_LT(Foot(blend, GkVector3d(x, d, 0), uv), 1e-4);
        EXPECT_GT(std::fabs(UnitNormal(blend, uv).z), std::cos(0.5 * kDegree));
        EXPECT_LT(Foot(blend, GkVector3d(x, 0, d), uv), 1e-4);
        EXPECT_GT(std::fabs(UnitNormal(blend, uv).y), std::cos(0.5 * kDegree));
    }
}

struct Surfaces {
    GkTA<GkSurface*> list {0, nullptr, 0};
    ~Surfaces()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

} // namespace

// A right angle: two trimmed copies, cut back by the step-off distance, and
// the blend between their new sides.
TEST_F(StepOff, RightAngleIsBridged)
{
    GkTA<GkSurface*> input(0, nullptr, 0);
    input.Add(Floor());
    input.Add(Wall());
    double const D = std::sqrt(24.0); // the diagonal of the box [0, 4] x [0, 2] x [0, 2]
    double const d = 10.0 * D / 200.0;
    GkBlendSurface options(1e-4, 1.0, 0.0, 0.0);
    options.SetContinuity(1);
    Surfaces result;
    ReportCapture reports;
    ASSERT_EQ(1000, options.CreateStepOffBlends(ctx, input, GK_CROSS_BOUNDARY_FIRST, 10.0, 1.0, 1e-6, result.list))
        << reports.Text();
    ASSERT_EQ(3u, result.list.GetSize());
    GkVector2d uv;
    EXPECT_LT(Foot(*result.list[0], GkVector3d(2, d, 0), uv), 1e-9);
    EXPECT_NEAR(uv.x, result.list[0]->GetNaturalUVDomain().GetMin().x, 1e-9);
    EXPECT_LT(Foot(*result.list[1], GkVector3d(2, 0, d), uv), 1e-9);
    EXPECT_NEAR(uv.x, result.list[1]->GetNaturalUVDomain().GetMin().x, 1e-9);
    ExpectBridge(*result.list[2], d);
}

// Planes continuing each other get no blend: both come back copied whole.
TEST_F(StepOff, SmoothSeamIsLeftAlone)
{
    GkTA<GkSurface*> input(0, nullptr, 0);
    input.Add(Floor());
    input.Add(Continuation());
    GkBlendSurface options(1e-4, 1.0, 0.0, 0.0);
    Surfaces result;
    ASSERT_EQ(1000, options.CreateStepOffBlends(ctx, input, GK_CROSS_BOUNDARY_FIRST, 10.0, 1.0, 1e-6, result.list));
    ASSERT_EQ(2u, result.list.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_NE(input[i], result.list[i]);
        GkExtent2d const a = input[i]->GetNaturalUVDomain(), b = result.list[i]->GetNaturalUVDomain();
        EXPECT_EQ(a.GetMin().x, b.GetMin().x);
        EXPECT_EQ(a.GetMax().x, b.GetMax().x);
        EXPECT_EQ(a.GetMin().y, b.GetMin().y);
        EXPECT_EQ(a.GetMax().y, b.GetMax().y);
    }
}

// The pair form: a right angle is bridged (1) with both surfaces trimmed in
// place; a smooth seam or no shared side makes nothing (0) and leaves both.
TEST_F(StepOff, TwoSurfaces)
{
    struct Case {
        int kind; // 0 right angle, 1 smooth seam, 2 apart
        long code;
    } const cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        GkBSplineSurface* first = Floor();
        GkBSplineSurface* second = c.kind == 0 ? Wall()
            : c.kind == 1                      ? Continuation()
                                               : Bilinear({0, 5, 1}, {0, 7, 1}, {4, 5, 1}, {4, 7, 1});
        GkExtent2d const before = first->GetNaturalUVDomain();
        GkBlendSurface options(1e-4, 1.0, 0.0, 0.0);
        options.SetContinuity(1);
        GkBSplineSurface* blend = nullptr;
        ReportCapture reports;
        ASSERT_EQ(c.code,
                  options.StepOffBlendTwoSurfaces(ctx, first, second, GK_CROSS_BOUNDARY_FIRST, 0.25, 1.0, 1e-6, blend))
            << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(blend);
        GkVector2d uv;
        if (c.code == 0) {
            EXPECT_EQ(nullptr, blend);
            EXPECT_EQ(before.GetMin().x, first->GetNaturalUVDomain().GetMin().x);
            EXPECT_LT(Foot(*first, GkVector3d(2, 0, 0), uv), 1e-9);
            continue;
        }
        ASSERT_NE(nullptr, blend);
        EXPECT_GT(Foot(*first, GkVector3d(2, 0, 0), uv), 0.2);
        EXPECT_LT(Foot(*first, GkVector3d(2, 0.25, 0), uv), 1e-9);
        EXPECT_LT(Foot(*second, GkVector3d(2, 0, 0.25), uv), 1e-9);
        ExpectBridge(*blend, 0.25);
    }
}

// The corner of a box: floor z = 0, walls y = 0 and x = 0, each over [0, 2]
// in its two coordinates. Three trimmed copies, three side blends and the
// corner blend where the ends of two side blends meet the end of the third.
TEST_F(StepOff, BoxCorner)
{
    GkTA<GkSurface*> input(0, nullptr, 0);
    input.Add(Bilinear({0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}));
    input.Add(Bilinear({0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}));
    input.Add(Bilinear({0, 0, 0}, {0, 0, 2}, {0, 2, 0}, {0, 2, 2}));
    GkBlendSurface options(1e-4, 1.0, 0.0, 0.0);
    options.SetContinuity(1);
    Surfaces result;
    ReportCapture reports;
    ASSERT_EQ(1000, options.CreateStepOffBlends(ctx, input, GK_CROSS_BOUNDARY_FIRST, 10.0, 1.0, 1e-6, result.list))
        << reports.Text();
    ASSERT_EQ(7u, result.list.GetSize());
    // The corner blend is skinned between two of the side-blend ends at the
    // corner; its last profile runs along the third. It meets all three
    // with their tangent planes.
    GkSurface const& corner = *result.list[6];
    int met = 0;
    for (unsigned long i = 3; i < 6; ++i) {
        GkSurface const& side = *result.list[i];
        GkExtent2d const dom = side.GetNaturalUVDomain();
        for (double v : {dom.GetMin().y, dom.GetMax().y}) {
            GkVector3d mid;
            ASSERT_EQ(1000, side.EvaluatePoint(GkVector2d(0.5 * (dom.GetMin().x + dom.GetMax().x), v), mid));
            if (mid.Length() > 0.5)
                continue;
            bool on = true;
            for (int k = 0; k <= 8 && on; ++k) {
                GkVector2d const at(dom.GetMin().x + (dom.GetMax().x - dom.GetMin().x) * k / 8.0, v);
                GkVector3d p;
                ASSERT_EQ(1000, side.EvaluatePoint(at, p));
                GkVector2d uv;
                on = Foot(corner, p, uv) < 1e-4;
                if (on && k > 0 && k < 8)
                    EXPECT_GT(std::fabs(UnitNormal(corner, uv).Dot(UnitNormal(side, at))), std::cos(1.0 * kDegree))
                        << i << " " << k;
            }
            met += on;
        }
    }
    EXPECT_EQ(3, met);
}

// The sides of the unit square z = 0 (u along y, v along x) around a corner,
// and a side far off starting at (300, 300, 300): a missing start neighbour
// leaves the opposite side unsought, whatever point a side starts at.
TEST_F(StepOff, CornerSidesAndSmoothness)
{
    GkTA<GkSurface*> input(0, nullptr, 0);
    input.Add(Bilinear({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}));
    input.Add(Bilinear({300, 300, 300}, {300, 301, 300}, {301, 300, 300}, {301, 301, 300}));
    input.Add(Bilinear({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {1, -1, 0}));
    input.Add(Bilinear({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}));
    std::unique_ptr<GkSurfaceBlendExec> exec(
        new (ctx) GkSurfaceBlendExec(ctx, 1e-6, 0.1, 1.0, GK_CROSS_BOUNDARY_FIRST, input));
    auto side = [&](unsigned long surface, unsigned long index) {
        return new (ctx) GkSideStepOff(exec->m_aBlendingSurfaces[surface], nullptr, GkSurfaceIsoBoundary(index));
    };
    GkSideStepOff* low = side(0, 0);
    GkSideStepOff* square[4] = {low, side(0, 1), side(0, 2), side(0, 3)};
    GkSideStepOff* far = side(1, 0);
    struct Case {
        std::vector<GkSideStepOff*> list;
        GkSideStepOff *start, *end, *opposite;
        int startReversed, endReversed;
        unsigned long left;
    } const cases[] = {
        {{square[1], square[2], square[3]}, square[2], square[3], square[1], 1, 0, 0},
        {{far}, nullptr, nullptr, nullptr, -1, -1, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkTA<GkSideStepOff*> list(0, nullptr, 0);
        for (auto* s : c.list)
            list.Add(s);
        GkSideStepOff *start = far, *end = far, *opposite = nullptr;
        int startReversed = -1, endReversed = -1;
        ASSERT_EQ(1000, exec->FindAdjoiningCornerSides(low, list, start, startReversed, end, endReversed, opposite));
        EXPECT_EQ(c.start, start);
        EXPECT_EQ(c.end, end);
        EXPECT_EQ(c.opposite, opposite);
        EXPECT_EQ(c.startReversed, startReversed);
        EXPECT_EQ(c.endReversed, endReversed);
        EXPECT_EQ(c.left, list.GetSize());
    }
    // The square's low-u side against the continuing plane's is smooth at
    // any count (one sample takes both ends), against the wall's not.
    GkSideStepOff* continuing = side(2, 0);
    GkSideStepOff* wall = side(3, 0);
    struct Smooth {
        GkSideStepOff* other;
        unsigned long count;
        int smooth;
    } const smooth[] = {{continuing, 5, 1}, {continuing, 1, 1}, {continuing, 0, 1}, {wall, 5, 0}, {wall, 1, 0}};
    for (auto const& s : smooth)
        EXPECT_EQ(s.smooth, low->IsSmoothTransition(s.other, s.count)) << s.count;
    exec->ReleaseRecords();
}

// No surfaces, a missing surface or a missing pair partner: refused (1007)
// with nothing made.
TEST_F(StepOff, Refusals)
{
    GkBlendSurface options(1e-4, 1.0, 0.0, 0.0);
    GkTA<GkSurface*> none(0, nullptr, 0), holey(0, nullptr, 0);
    holey.Add(Floor());
    holey.Add(nullptr);
    for (auto* list : {&none, &holey}) {
        Surfaces result;
        ReportCapture reports;
        EXPECT_EQ(1007, options.CreateStepOffBlends(ctx, *list, GK_CROSS_BOUNDARY_FIRST, 10.0, 1.0, 1e-6, result.list));
        EXPECT_EQ(0u, result.list.GetSize());
    }
    GkBSplineSurface* blend = reinterpret_cast<GkBSplineSurface*>(&options);
    ReportCapture reports;
    EXPECT_EQ(1007,
              options.StepOffBlendTwoSurfaces(ctx, Floor(), nullptr, GK_CROSS_BOUNDARY_FIRST, 0.25, 1.0, 1e-6, blend));
    EXPECT_EQ(nullptr, blend);
}
