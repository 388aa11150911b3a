// Surfaces rebuilt from samples: the sample record against finite
// differences, the fresh grid and its uniform subdivision, a bicubic patch
// rebuilt exactly by either refinement, a torus quarter within tolerance, and
// the refusals and limits of the stack-driven refinement.

#include "support/GkTestSupport.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurfaceReconstructor.h"
#include "GkTorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// A bicubic Bezier patch over [0, 1]^2 with a wavy net.
GkBSplineSurface* Bicubic(const GkContext& ctx)
{
    // The outer index runs along u, so each run of four points shares one u index. The 16 points
    // are the full net of a single bicubic span.
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            points.Add(GkVector3d(i, j, std::sin(1.3 * i + 0.7 * j) + 0.2 * i * j));
    // Multiplicity 4 at 0 and at 1 makes 8 knots, which is what 4 control points of degree 3 need
    // (4 + 3 + 1). The same two arrays serve u and v.
    GkTA<unsigned long> m(ctx);
    m.Add(4);
    m.Add(4);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots, knots, 1,
                                      nullptr, nullptr, s);
    return s;
}

// Compares the surfaces at equal parameters over a's domain, not by closest points, so b must
// share a's parameterization. A shape that matches but is parameterized differently counts as a
// deviation. The default n = 15 gives 16 x 16 points.
double MaxDeviation(GkSurface const& a, GkSurface const& b, int n = 15)
{
    GkExtent2d const d = a.GetNaturalUVDomain();
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            GkVector2d const uv = d.Evaluate((double)i / n, (double)j / n);
            GkVector3d p, q;
            a.EvaluatePoint(uv, p);
            b.EvaluatePoint(uv, q);
            worst = std::fmax(worst, (p - q).Length());
        }
    return worst;
}

// The array holds plain pointers, so its rows are deleted here one by one. Setting the size to 0
// afterwards drops the dangling pointers and lets the array be filled again.
void FreeRows(GkSurfaceSampleRows& rows)
{
    for (unsigned long i = 0; i < rows.GetSize(); ++i)
        delete rows[i];
    rows.SetSize(0);
}

} // namespace

class SurfaceSamples : public ::testing::Test {
protected:
    // Each test gets its own context. As a fixture member it outlives the surfaces and arrays that
    // a test body allocates from it.
    GkContext ctx{1000, 200, 200, 200};
};

// P, Pu, Pv and Puv against central differences of the surface's points.
TEST_F(SurfaceSamples, SampleMatchesFiniteDifferences)
{
    std::unique_ptr<GkTorus> torus(new (ctx) GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                     GkExtent2d(GkVector2d(0, 0), GkVector2d(90, 90)), 3.0, 1.0, 0));
    // The position passed in is a fraction of the domain, while the UV in the record is in the
    // surface's own parameters, as the next check shows.
    GkSurfacePointData const s = GkSurfaceReconstructor::GenerateSurfacePointData(GkVector2d(0.3, 0.6), torus.get());
    GkExtent2d const d = torus->GetNaturalUVDomain();
    EXPECT_NEAR(0.0, (s.UV - d.Evaluate(0.3, 0.6)).Length(), 1e-15);
    // The step follows the domain's width, so it fits whatever units the torus uses. Since 0.3 and
    // 0.6 lie well inside, the stencil never leaves the domain.
    double const h = 1e-4 * (d.GetMax().x - d.GetMin().x);
    auto at = [&](double du, double dv) {
        GkVector3d p;
        torus->EvaluatePoint(s.UV + GkVector2d(du, dv), p);
        return p;
    };
    EXPECT_NEAR(0.0, (s.P - at(0, 0)).Length(), 1e-12);
    GkVector3d const pu = (1.0 / (2 * h)) * (at(h, 0) - at(-h, 0));
    GkVector3d const pv = (1.0 / (2 * h)) * (at(0, h) - at(0, -h));
    GkVector3d const puv = (1.0 / (4 * h * h)) * (at(h, h) - at(h, -h) - at(-h, h) + at(-h, -h));
    double const scale = s.Pu.Length() + s.Pv.Length();
    EXPECT_NEAR(0.0, (s.Pu - pu).Length(), 1e-6 * scale);
    EXPECT_NEAR(0.0, (s.Pv - pv).Length(), 1e-6 * scale);
    // The mixed difference divides by 4h^2 instead of 2h, which magnifies rounding far more, hence
    // the looser factor. The added 1e-3 keeps the bound above zero if Puv is tiny.
    EXPECT_NEAR(0.0, (s.Puv - puv).Length(), 1e-4 * (s.Puv.Length() + 1e-3));
    // These two keep the comparison meaningful: Pu is not near zero, and Pu and Pv differ, so
    // exchanging them would fail the checks above.
    EXPECT_GT(s.Pu.Length(), 1e-3);
    EXPECT_GT((s.Pu - s.Pv).Length(), 1e-3);
}

// A new grid holds just two rows and two columns. Asking for 2 extra rows and 0 extra columns
// splits the one u interval into thirds: 2 + 2 = 4 rows at 0, 1/3, 2/3 and 1.
TEST_F(SurfaceSamples, FreshGridAndUniformSubdivision)
{
    std::unique_ptr<GkBSplineSurface> patch(Bicubic(ctx));
    ASSERT_NE(nullptr, patch);
    GkSurfaceSampleGrid grid(patch.get());
    EXPECT_EQ(2, grid.GetRowCount());
    EXPECT_EQ(2, grid.GetColumnCount());
    EXPECT_EQ(1, grid.ValidateData());
    ASSERT_EQ(1000, grid.UniformSubdivide(2, 0));
    ASSERT_EQ(4, grid.GetRowCount());
    EXPECT_EQ(2, grid.GetColumnCount());
    double const u[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(u[i], grid.GetUValue(i), 1e-15);
    EXPECT_EQ(1, grid.ValidateData());
    EXPECT_EQ(1001, grid.InsertIsolineSample(2, 0.5, 1));
}

// A bicubic polynomial passes every segment test: one Bezier patch comes
// back, equal to the surface.
TEST_F(SurfaceSamples, BicubicRebuiltExactly)
{
    std::unique_ptr<GkBSplineSurface> patch(Bicubic(ctx));
    ASSERT_NE(nullptr, patch);
    GkSurfaceSampleRows rows(ctx);
    ASSERT_EQ(1000, GkSurfaceReconstructor::ApproximateSurfaceWithPoints(patch.get(), 1e-9, rows));
    // Four corner samples suffice: each carries P, Pu, Pv and Puv, so 4 x 4 = 16 vectors fix the
    // 16 control points of a bicubic patch.
    ASSERT_EQ(2u, rows.GetSize());
    EXPECT_EQ(2u, rows[0]->GetSize());
    GkBSplineSurface* rebuilt = nullptr;
    ASSERT_EQ(1000, GkSurfaceReconstructor::CreateSurfaceUsingHermite(ctx, rows, 1, rebuilt));
    std::unique_ptr<GkBSplineSurface> owned(rebuilt);
    // Tighter than the 1e-9 given to the refinement, so this checks an exact rebuild and not
    // merely one within tolerance.
    EXPECT_LT(MaxDeviation(*patch, *rebuilt), 1e-12);
    FreeRows(rows);

    GkSurfaceSampleGrid grid(patch.get());
    ASSERT_EQ(1000, grid.ApproximateWithPoints(1e-9));
    EXPECT_EQ(2, grid.GetRowCount());
    EXPECT_EQ(2, grid.GetColumnCount());
    GkBSplineSurface* fromGrid = nullptr;
    ASSERT_EQ(1000, grid.GetBezierSurface(fromGrid));
    std::unique_ptr<GkBSplineSurface> ownedGrid(fromGrid);
    EXPECT_LT(MaxDeviation(*patch, *fromGrid), 1e-12);
}

// A torus is not a bicubic polynomial, so both refinements have to add samples. The grid must grow
// in both directions.
TEST_F(SurfaceSamples, TorusWithinTolerance)
{
    std::unique_ptr<GkTorus> torus(new (ctx) GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                     GkExtent2d(GkVector2d(0, 0), GkVector2d(90, 90)), 3.0, 1.0, 0));
    double const tolerance = 1e-4;
    GkSurfaceSampleGrid grid(torus.get());
    ASSERT_EQ(1000, grid.ApproximateWithPoints(tolerance));
    EXPECT_EQ(1, grid.ValidateData());
    EXPECT_GT(grid.GetRowCount(), 2);
    EXPECT_GT(grid.GetColumnCount(), 2);
    GkBSplineSurface* rebuilt = nullptr;
    ASSERT_EQ(1000, grid.GetBezierSurface(rebuilt));
    std::unique_ptr<GkBSplineSurface> owned(rebuilt);
    // Measured at 41 x 41 parameters, with 4e-4 allowed against the 1e-4 that steered the
    // refinement.
    EXPECT_LT(MaxDeviation(*torus, *rebuilt, 40), 4 * tolerance);

    // The array has to be empty on entry, and its rows stay the caller's to delete once the
    // surface is built.
    GkSurfaceSampleRows rows(ctx);
    ASSERT_EQ(1000, GkSurfaceReconstructor::ApproximateSurfaceWithPoints(torus.get(), tolerance, rows));
    GkBSplineSurface* stacked = nullptr;
    ASSERT_EQ(1000, GkSurfaceReconstructor::CreateSurfaceUsingHermite(ctx, rows, 1, stacked));
    std::unique_ptr<GkBSplineSurface> ownedStacked(stacked);
    EXPECT_LT(MaxDeviation(*torus, *stacked, 40), 4 * tolerance);
    FreeRows(rows);
}

// Rows already in the array would be read as samples of this surface: 1001,
// nothing added. A tolerance the grid cannot meet stops at 2,500 samples.
TEST_F(SurfaceSamples, StackRefinementRefusalsAndLimit)
{
    std::unique_ptr<GkTorus> torus(new (ctx) GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                     GkExtent2d(GkVector2d(0, 0), GkVector2d(90, 90)), 3.0, 1.0, 0));
    GkSurfaceSampleRows rows(ctx);
    // A single row without samples is enough to trigger the refusal.
    rows.Add(new (ctx) GkSArray<GkSurfacePointData>(ctx));
    {
        ReportCapture reports;
        EXPECT_EQ(1001, GkSurfaceReconstructor::ApproximateSurfaceWithPoints(torus.get(), 1e-4, rows));
        EXPECT_EQ(1u, rows.GetSize());
    }
    // Without emptying the array, the next call would be refused as well.
    FreeRows(rows);
    ReportCapture reports;
    // Reaching the limit still answers 1000 and leaves usable rows; the 1001 appears only as a
    // report.
    ASSERT_EQ(1000, GkSurfaceReconstructor::ApproximateSurfaceWithPoints(torus.get(), 1e-13, rows));
    EXPECT_EQ(1, reports.Count(1001));
    unsigned long const samples = rows.GetSize() * rows[0]->GetSize();
    EXPECT_GE(samples, 2500u);
    // A new row or column adds a whole line of samples, so the count can pass 2,500. For example,
    // 51 x 50 gives 2,550, below the bound of 2,500 + 2 x 101 = 2,702.
    EXPECT_LT(samples, 2500u + 2 * (rows.GetSize() + rows[0]->GetSize()));
    // Equal row lengths confirm a full rectangular grid, which the product used for the sample
    // count relies on.
    for (unsigned long i = 0; i < rows.GetSize(); ++i)
        EXPECT_EQ(rows[0]->GetSize(), rows[i]->GetSize());
    FreeRows(rows);
}
