// Fill surfaces: boundaries chained into a loop whatever order and direction
// they come in, and the patches of the loop.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkFillSurface.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class FillSurfaces : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> surfaces;

    GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
        curves.emplace_back(c);
        return c;
    }
    GkBSplineSurface* Plane(GkVector3d const& a, GkVector3d const& b, GkVector3d const& c, GkVector3d const& d)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, a, b, c, d, s));
        surfaces.emplace_back(s);
        return s;
    }
};

} // namespace

// The right triangle with legs 1 along x and y in the plane z = 0, each side
// lying on a strip of that plane outside it, given as the hypotenuse Y -> X,
// the leg Y -> o and the leg X -> o. The loop is chained head to tail from
// the first (which keeps its direction) and starts with the side whose
// length is nearest the one before it: the leg along y, after the leg along
// x. The strips are used, not changed.
TEST_F(FillSurfaces, ShuffledReversedTriangle)
{
    GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0);
    GkBSplineCurve* legX = Line(X, o);
    GkBSplineCurve* hyp = Line(Y, X);
    GkBSplineCurve* legY = Line(Y, o);
    GkBSplineSurface* below = Plane(o, X, o - Y, X - Y);
    GkBSplineSurface* beyond = Plane(X, Y, X + GkVector3d(0.5, 0.5, 0), Y + GkVector3d(0.5, 0.5, 0));
    GkBSplineSurface* left = Plane(Y, o, Y - X, o - X);
    GkTA<GkCurve*> list(0, nullptr, 0);
    GkTA<GkBSplineSurface*> adjacent(0, nullptr, 0);
    GkTA<int> flags(0, nullptr, 0);
    GkBSplineCurve* const given[3] = {hyp, legY, legX};
    GkBSplineSurface* const across[3] = {beyond, left, below};
    for (int i = 0; i < 3; ++i) {
        list.Add(given[i]);
        adjacent.Add(across[i]);
        flags.Add(1);
    }
    GkVector3d before[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1000, across[i]->EvaluatePoint(GkVector2d(0.25, 0.75), before[i]));

    GkFillSurface fill(ctx, 1e-4, 2.0, 0.0, 0.0, 0, 1e-6);
    EXPECT_EQ(1e-4, fill.GetGapTolerance());
    ReportCapture reports;
    ASSERT_EQ(1000, fill.CreateBoundaries(list, adjacent, &flags)) << reports.Text();
    ASSERT_EQ(3u, fill.GetSections().GetSize());
    // o -> Y against the leg, then Y -> X and X -> o along the others.
    EXPECT_EQ(legY, fill.GetSections()[0]->Get3DCurve());
    EXPECT_EQ(hyp, fill.GetSections()[1]->Get3DCurve());
    EXPECT_EQ(legX, fill.GetSections()[2]->Get3DCurve());
    EXPECT_EQ(2, fill.GetOrientations()[0]);
    EXPECT_EQ(1, fill.GetOrientations()[1]);
    EXPECT_EQ(1, fill.GetOrientations()[2]);
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_NE(nullptr, fill.GetSections()[i]->GetUVCurve()) << i;
    for (int i = 0; i < 3; ++i) {
        GkVector3d after;
        ASSERT_EQ(1000, across[i]->EvaluatePoint(GkVector2d(0.25, 0.75), after));
        EXPECT_EQ(0.0, after.DistanceBetween(before[i])) << i;
    }

    GkTA<GkSurface*> result(0, nullptr, 0);
    ASSERT_EQ(1000, fill.CreateSurfaces(result)) << reports.Text();
    EXPECT_GE(result.GetSize(), 1u);
    for (unsigned long i = 0; i < result.GetSize(); ++i) {
        std::unique_ptr<GkSurface> own(result[i]);
        GkExtent2d const d = result[i]->GetNaturalUVDomain();
        for (int a = 0; a <= 6; ++a)
            for (int b = 0; b <= 6; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, result[i]->EvaluatePoint(d.Evaluate(a / 6.0, b / 6.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-6);
                EXPECT_GT(std::fmin(p.x, p.y), -1e-6);
                EXPECT_LT(p.x + p.y, 1.0 + 1e-6);
            }
    }
}

// Short or mismatched input is refused before any boundary is trimmed.
TEST_F(FillSurfaces, Refusals)
{
    GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0);
    // The first line overshoots its neighbours: a boundary test would trim it.
    GkBSplineCurve* a = Line(GkVector3d(-0.5, 0, 0), GkVector3d(1.5, 0, 0));
    GkBSplineCurve* b = Line(X, Y);
    GkBSplineCurve* c = Line(Y, o);
    struct Case {
        int curves, surfaces, flags;
        long code;
    } const cases[] = {{2, 2, 2, 1007}, {3, 2, 3, 1007}, {3, 3, 2, 1007}};
    for (auto const& k : cases) {
        SCOPED_TRACE(&k - cases);
        GkTA<GkCurve*> list(0, nullptr, 0);
        GkTA<GkBSplineSurface*> adjacent(0, nullptr, 0);
        GkTA<int> flags(0, nullptr, 0);
        GkBSplineCurve* const all[3] = {a, b, c};
        for (int i = 0; i < k.curves; ++i)
            list.Add(all[i]);
        for (int i = 0; i < k.surfaces; ++i)
            adjacent.Add(nullptr);
        for (int i = 0; i < k.flags; ++i)
            flags.Add(0);
        GkFillSurface fill(ctx, 1e-4, 2.0, 0.0, 0.0, 0, 1e-4);
        ReportCapture reports;
        EXPECT_EQ(k.code, fill.CreateBoundaries(list, adjacent, &flags));
        EXPECT_EQ(0u, fill.GetSections().GetSize());
        GkVector3d start;
        ASSERT_EQ(1000, a->EvaluatePoint(a->GetNaturalInterval().GetMin(), start));
        EXPECT_EQ(0.0, start.DistanceBetween(GkVector3d(-0.5, 0, 0)));
    }
    // SetFixGap never goes below the first tolerance.
    GkFillSurface fill(ctx, 1e-4, 2.0, 0.0, 0.0, 0, 1e-2);
    EXPECT_EQ(1e-2, fill.GetGapTolerance());
    fill.SetFixGap(0, 1.0);
    EXPECT_EQ(1e-4, fill.GetGapTolerance());
    fill.SetFixGap(1, 1e-6);
    EXPECT_EQ(1e-4, fill.GetGapTolerance());
    fill.SetFixGap(1, 1e-3);
    EXPECT_EQ(1e-3, fill.GetGapTolerance());
}

// The flat strip [0, 4] x [0, 1]: a section along its far end replaces the
// last 20 % of it by a fill; the near 80 % comes first, unchanged, and the
// fill stays in the strip's plane over the cut-off part.
TEST_F(FillSurfaces, ReplaceSurfaceEnds)
{
    GkBSplineSurface* strip = Plane({0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0});
    GkBSplineCurve* far = Line({4, 0, 0}, {4, 1, 0});
    GkBlendSection section(far, nullptr, 0, 0);
    GkTA<GkBlendSection*> sections(0, nullptr, 0);
    sections.Add(&section);
    struct Case {
        std::vector<double> percentages;
        long code;
    } const cases[] = {{{20.0}, 1000}, {{0.0}, 1007}, {{100.0}, 1007}, {{}, 1007}, {{20.0, 20.0}, 1007}};
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkTA<double> percentages(0, nullptr, 0);
        for (double p : c.percentages)
            percentages.Add(p);
        GkTA<GkBSplineSurface*> result(0, nullptr, 0);
        ReportCapture reports;
        EXPECT_EQ(c.code, GkFillSurface::ReplaceSurfaceEnds(ctx, 1e-4, strip, 0, sections, percentages, result))
            << reports.Text();
        std::vector<std::unique_ptr<GkSurface>> own;
        for (unsigned long i = 0; i < result.GetSize(); ++i)
            own.emplace_back(result[i]);
        if (c.code != 1000) {
            EXPECT_EQ(0u, result.GetSize());
            continue;
        }
        ASSERT_GE(result.GetSize(), 2u);
        GkExtent2d const d0 = result[0]->GetNaturalUVDomain();
        EXPECT_NEAR(d0.GetMax().x, 3.2 / 4.0 * (strip->GetNaturalUVDomain().GetMax().x -
                                                strip->GetNaturalUVDomain().GetMin().x) +
                                       strip->GetNaturalUVDomain().GetMin().x,
                    1e-9);
        for (unsigned long i = 1; i < result.GetSize(); ++i) {
            GkExtent2d const d = result[i]->GetNaturalUVDomain();
            for (int a = 0; a <= 4; ++a)
                for (int b = 0; b <= 4; ++b) {
                    GkVector3d p;
                    ASSERT_EQ(1000, result[i]->EvaluatePoint(d.Evaluate(a / 4.0, b / 4.0), p));
                    EXPECT_NEAR(p.z, 0.0, 1e-6);
                    EXPECT_GT(p.x, 3.2 - 1e-3);
                    EXPECT_LT(p.x, 4.0 + 1e-3);
                }
        }
    }
}
