// Planar sections and parallel projections of curves onto a surface: both
// run through the surface/surface intersection.

#include "GkBSplineCurve.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <memory>

using namespace surfgeom;

namespace {

class SurfaceProjection : public ::testing::Test {
protected:
    // The arrays hold raw pointers to curves that the test owns. Deleting them here also covers a
    // test that stopped at a failed ASSERT, and it happens while the context still exists, since
    // members are destroyed after TearDown.
    void TearDown() override
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < uv.GetSize(); ++i)
            delete uv[i];
    }
    GkContext ctx{1000, 200, 200, 200};
    // Declared after ctx because both arrays are constructed with it; members are destroyed in
    // reverse order, so the arrays go first.
    GkTA<GkCurve*> curves{ctx}, uv{ctx};
};

// Uses EXPECT because the fatal ASSERT macros only compile in functions that return void. After a
// failure the caller still gets a point, and the test goes on.
GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

} // namespace

TEST_F(SurfaceProjection, PlanarSectionOfAFlatPatchIsASegment)
{
    // 3 x 2 in z = 0, cut by the plane x = 1.
    std::unique_ptr<GkBSplineSurface> flat(Rectangle(ctx, 3.0, 2.0));
    ASSERT_TRUE(flat);
    ASSERT_EQ(1000, flat->CreatePlanarSectionCurves(ctx, flat->GetNaturalUVDomain(), GkVector3d(1, 0, 0),
                                                    GkVector3d(1, 0, 0), nullptr, nullptr, &curves, &uv));
    ASSERT_EQ(1UL, curves.GetSize());
    ASSERT_EQ(1UL, uv.GetSize());
    GkExtent1d const i = curves[0]->GetNaturalInterval();
    for (double s : {0.0, 0.3, 0.7, 1.0}) {
        GkVector3d const p = At(*curves[0], i.Evaluate(s));
        EXPECT_NEAR(1.0, p.x, 1e-6);
        EXPECT_NEAR(0.0, p.z, 1e-6);
    }
    // The absolute value is taken because the section may run up or down in y; only its length of
    // 2 matters.
    double const y0 = At(*curves[0], i.GetMin()).y, y1 = At(*curves[0], i.GetMax()).y;
    EXPECT_NEAR(2.0, std::fabs(y1 - y0), 1e-6);
    // In UV: u = 1/3 along the whole v range.
    GkExtent1d const j = uv[0]->GetNaturalInterval();
    // A UV curve is an ordinary curve whose point carries u in x. The plane x = 1 cuts a width of
    // 3, hence 1/3.
    EXPECT_NEAR(1.0 / 3, At(*uv[0], j.Evaluate(0.5)).x, 1e-6);
}

TEST_F(SurfaceProjection, ParallelProjectionOntoAFlatPatch)
{
    std::unique_ptr<GkBSplineSurface> flat(Rectangle(ctx, 3.0, 2.0));
    ASSERT_TRUE(flat);
    // A smooth curve 5 above the patch, projected straight down.
    GkTA<GkVector3d> p(ctx);
    // The control points stay within x 0.5 to 2.5 and y 0.5 to 1.5. A B-spline curve without
    // weights lies in their convex hull, so its shadow never leaves the 3 x 2 patch and one
    // unbroken curve is expected.
    p.Add(GkVector3d(0.5, 0.5, 5));
    p.Add(GkVector3d(1.0, 1.5, 5));
    p.Add(GkVector3d(2.0, 0.5, 5));
    p.Add(GkVector3d(2.5, 1.5, 5));
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, p, nullptr, 0, raw));
    std::unique_ptr<GkBSplineCurve> curve(raw);
    ASSERT_EQ(1000, flat->CreateParallelProjectionCurves(ctx, flat->GetNaturalUVDomain(), *curve,
                                                         GkVector3d(0, 0, -1), nullptr, nullptr, nullptr, &curves,
                                                         &uv));
    ASSERT_EQ(1UL, curves.GetSize());
    GkExtent1d const i = curves[0]->GetNaturalInterval();
    for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        GkVector3d const q = At(*curves[0], i.Evaluate(s));
        EXPECT_NEAR(0.0, q.z, 1e-6);
        // Straight below the curve: the curve's closest point in plan.
        GkSolutionArray closest;
        // Lifting q by 5 brings it back to the height of the source curve, so the distance to the
        // closest point is the error in plan alone.
        ASSERT_EQ(1000, curve->GlobalPointSolve(curve->GetNaturalInterval(), 3, q + GkVector3d(0, 0, 5), 1e-9,
                                                nullptr, nullptr, 0, closest));
        ASSERT_EQ(1UL, closest.GetSize());
        EXPECT_LT(closest[0].m_sStart.m_dValue, 1e-3) << s; // within the intersection's fit
    }
    // A zero direction is refused.
    ReportCapture capture;
    // The arrays still hold the curves of the successful call, which TearDown deletes.
    EXPECT_EQ(1007, flat->CreateParallelProjectionCurves(ctx, flat->GetNaturalUVDomain(), *curve,
                                                         GkVector3d(0, 0, 0), nullptr, nullptr, nullptr, &curves,
                                                         &uv));
}
