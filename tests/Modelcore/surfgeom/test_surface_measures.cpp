// Measures and coincidence of surfaces, checked by hand on flat rectangles,
// a rational cylinder and a bicubic patch, through the generic algorithms.

#include "GkBSplineCurve.h"
#include "GkExtent3d.h"
#include "GkPseudoBox.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <memory>

using namespace surfgeom;

namespace {

double const kPi = 3.141592653589793;

// The context is a fixture member and the surfaces are locals of each test body, so the surfaces
// are destroyed first and never outlive the context they were created with.
class SurfaceMeasures : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

// The B-spline surfaces keep the generic area; their own boxes come from
// their nets.
TEST_F(SurfaceMeasures, AreaOfARectangleAndOfCylinderPatches)
{
    // Both surfaces have areas known by hand: the rectangle is 3 x 2, and the cylinder has radius
    // 2 and height 3, with u running round it and v along its axis.
    std::unique_ptr<GkBSplineSurface> flat(Rectangle(ctx, 3.0, 2.0));
    std::unique_ptr<GkBSplineSurface> round(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(flat && round);

    double area = -1.0;
    ASSERT_EQ(1000, flat->Area(flat->GetNaturalUVDomain(), 1e-6, area));
    EXPECT_NEAR(6.0, area, 6e-6);
    // Half of the u range times half of the v range is a quarter of the rectangle: 0.5 * 3 by 0.5
    // * 2 gives 1.5.
    ASSERT_EQ(1000, flat->Area(GkExtent2d(GkVector2d(0.5, 0.25), GkVector2d(1.0, 0.75)), 1e-6, area));
    EXPECT_NEAR(1.5, area, 1.5e-6);
    // A UV box that is a line has no area.
    ASSERT_EQ(1000, flat->Area(GkExtent2d(GkVector2d(0.5, 0.0), GkVector2d(0.5, 1.0)), 1e-6, area));
    EXPECT_NEAR(0.0, area, 1e-12);

    // Patch by patch around the cylinder: four quarters of 2 pi r h / 4.
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(1000, round->Area(GkExtent2d(GkVector2d(0.25 * k, 0.0), GkVector2d(0.25 * (k + 1), 1.0)), 1e-7,
                                    area));
        // One quarter is 2 * pi * 2 * 3 / 4 = 3 pi. The sum below is allowed four times this
        // tolerance because the four errors may add up.
        EXPECT_NEAR(3.0 * kPi, area, 1e-5);
        sum += area;
    }
    EXPECT_NEAR(12.0 * kPi, sum, 4e-5);

    // Too small a tolerance for the surface's size is asserted, and the
    // integration still runs.
    ReportCapture capture;
    // The return code stays 1000 although 1005 is reported, so a caller that looks at the return
    // code alone does not learn that the tolerance was too small.
    ASSERT_EQ(1000, flat->Area(flat->GetNaturalUVDomain(), 1e-10, area));
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_NEAR(6.0, area, 1e-6);
}

TEST_F(SurfaceMeasures, BoundingVolumesComeFromTheCacheForTheWholeSurface)
{
    std::unique_ptr<GkBSplineSurface> round(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(round);
    GkExtent3d whole, part;
    // The qualified call switches off virtual dispatch and runs the base class algorithm; an
    // unqualified call would use the B-spline surface's own box. Each of the three outputs is
    // optional, and null leaves it out.
    ASSERT_EQ(1000, round->GkSurface::CalculateBoundingBox(round->GetNaturalUVDomain(), &whole, nullptr, nullptr));
    ASSERT_EQ(1000, round->GkSurface::CalculateBoundingBox(GkExtent2d(GkVector2d(0, 0), GkVector2d(0.1, 0.1)), &part,
                                                           nullptr, nullptr));
    // Zero tolerance: the box asked for a tenth of each range is exactly the box of the whole
    // surface. Callers get a valid but loose bound for a part, not a tight one.
    ExpectNear(whole.GetMin(), part.GetMin(), 0.0);
    ExpectNear(whole.GetMax(), part.GetMax(), 0.0);
    // The box holds the cylinder, with a margin of a twentieth of its sphere.
    EXPECT_LE(whole.GetMax().x, 2.0 + 0.3);
    // A cylinder of radius 2 and height 3 fits in a sphere of radius sqrt(2^2 + 1.5^2) = 2.5. A
    // twentieth of even its diameter is 0.25, which stays under the 0.3 allowed above.
    EXPECT_GE(whole.GetMax().x, 2.0);
    EXPECT_LE(whole.GetMin().z, 0.0);
    EXPECT_GE(whole.GetMax().z, 3.0);
    for (double u : {0.0, 0.13, 0.5, 0.77})
        for (double v : {0.0, 0.5, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, round->EvaluatePoint(GkVector2d(u, v), p));
            EXPECT_TRUE(whole.ContainsPoint3d(p, 0.0));
        }
    GkPseudoBox oriented;
    ASSERT_EQ(1000, round->GkSurface::CalculateBoundingBox(round->GetNaturalUVDomain(), nullptr, &oriented, nullptr));
    for (double u : {0.0, 0.3, 0.6})
        for (double v : {0.0, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, round->EvaluatePoint(GkVector2d(u, v), p));
            EXPECT_TRUE(oriented.ContainsPoint3d(p, 1e-9));
        }
    // No cache without a context.
    WrappedSurface loose(*round);
    ReportCapture capture;
    // OnStack is not called on this wrapper, unlike in the tests below, so it has no context and
    // the call fails with 1006 instead of computing a box.
    EXPECT_EQ(1006, loose.CalculateBoundingBox(loose.GetNaturalUVDomain(), &whole, nullptr, nullptr));
}

TEST_F(SurfaceMeasures, SizesAndIsoLineSpread)
{
    std::unique_ptr<GkBSplineSurface> rect(Rectangle(ctx, 3.0, 2.0));
    ASSERT_TRUE(rect);
    GkVector2d size;
    // The x of the result is the length along u and the y is the length along v, in model units,
    // not parameter units.
    ASSERT_EQ(1000, rect->ApproximateUVSize(size));
    EXPECT_NEAR(3.0, size.x, 1e-9);
    EXPECT_NEAR(2.0, size.y, 1e-9);

    WrappedSurface flat(*rect);
    // Gives the wrapper a context, which a freshly wrapped surface lacks.
    flat.OnStack(&ctx);
    // Lines along u over [0, 1] (3 long), 3 points each: squared distances
    // 1.5^2 + 3^2 from the first point.
    double d = -1.0;
    ASSERT_EQ(1000, flat.CalculateApproxIsoCurveDistance(GK_SURF_PARAM_U, flat.GetNaturalUVDomain(),
                                                          GkExtent1d(0.0, 1.0), 4, 3, d));
    EXPECT_NEAR(std::sqrt(1.5 * 1.5 + 9.0), d, 1e-12);
    // Two points per line over half of the v range: the second lies 0.5 * 2 = 1 from the first, so
    // the root of the single squared distance is 1.
    ASSERT_EQ(1000, flat.CalculateApproxIsoCurveDistance(GK_SURF_PARAM_V, flat.GetNaturalUVDomain(),
                                                          GkExtent1d(0.0, 0.5), 2, 2, d));
    EXPECT_NEAR(1.0, d, 1e-12);
    // Counts below 2 would divide by zero.
    ReportCapture capture;
    EXPECT_EQ(1007, flat.CalculateApproxIsoCurveDistance(GK_SURF_PARAM_U, flat.GetNaturalUVDomain(),
                                                          GkExtent1d(0.0, 1.0), 1, 3, d));
    // The distance was 1 from the call before, so this shows that a refused call resets its output
    // to 0.
    EXPECT_EQ(0.0, d);
    GkBSplineSurface* none = nullptr;
    // Here the second count is the one below 2. No surface is handed out, so there is nothing to
    // delete.
    EXPECT_EQ(1007, flat.CreateArcLengthUVSurface(ctx, 10, 1, none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(SurfaceMeasures, ArcLengthSurfaceOfARectangle)
{
    std::unique_ptr<GkBSplineSurface> rect(Rectangle(ctx, 3.0, 2.0));
    ASSERT_TRUE(rect);
    WrappedSurface flat(*rect);
    flat.OnStack(&ctx);
    GkBSplineSurface* arc = nullptr;
    ASSERT_EQ(1000, flat.CreateArcLengthUVSurface(ctx, 10, 10, arc));
    ASSERT_NE(nullptr, arc);
    // The surface comes back through a raw pointer that the caller must delete.
    std::unique_ptr<GkBSplineSurface> owned(arc);
    GkVector3d p;
    ASSERT_EQ(1000, arc->EvaluatePoint(GkVector2d(0, 0), p));
    // The input rectangle starts at the origin, but the result is centred on it: its coordinates
    // are arc lengths measured from the middle. The corner (0, 0) gives (-3 / 2, -2 / 2), and
    // (0.5, 0.25) below gives (0.5 * 3 - 1.5, 0.25 * 2 - 1) = (0, -0.5).
    ExpectNear(GkVector3d(-1.5, -1.0, 0), p, 1e-9);
    ASSERT_EQ(1000, arc->EvaluatePoint(GkVector2d(1, 1), p));
    ExpectNear(GkVector3d(1.5, 1.0, 0), p, 1e-9);
    ASSERT_EQ(1000, arc->EvaluatePoint(GkVector2d(0.5, 0.25), p));
    ExpectNear(GkVector3d(0.0, -0.5, 0), p, 1e-9);
}

TEST_F(SurfaceMeasures, CoincidenceOfSurfaces)
{
    std::unique_ptr<GkBSplineSurface> s(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(s);
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, s->Copy(ctx, copy));
    std::unique_ptr<GkSurface> ownedCopy(copy);
    WrappedSurface a(*s), b(*copy);
    // The outputs start at values that no expected answer has, so a result the check failed to
    // write would show.
    int coincident = -1, second = -1;
    double distance = -1.0;
    ASSERT_EQ(1000, a.CoincidenceCheck(b, 1e-9, coincident, distance, second));
    EXPECT_EQ(1, coincident);
    EXPECT_EQ(0.0, distance);
    EXPECT_EQ(0, second);

    // Reversed in u: the same points, other UV.
    GkSurface* reversed = nullptr;
    ASSERT_EQ(1000, s->Copy(ctx, reversed));
    std::unique_ptr<GkSurface> ownedReversed(reversed);
    ASSERT_EQ(1000, reversed->Reverse(GK_SURF_PARAM_U));
    WrappedSurface c(*reversed);
    ASSERT_EQ(1000, a.CoincidenceCheck(c, 1e-6, coincident, distance, second));
    // The check compares points at equal UV, so surfaces of the same shape with different
    // parameters do not coincide. The distance is then 1e20, a marker rather than a measurement.
    EXPECT_EQ(0, coincident);
    EXPECT_EQ(1e20, distance);

    // Reparameterised: different domains answer no at once.
    GkSurface* moved = nullptr;
    ASSERT_EQ(1000, s->Copy(ctx, moved));
    std::unique_ptr<GkSurface> ownedMoved(moved);
    // The v range ends only 1e-9 later than 3. The check below still says no with a tolerance of
    // 1.0, so that tolerance applies to distances between points and does not loosen the
    // comparison of domains.
    ASSERT_EQ(1000, moved->Reparameterize(GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 3 + 1e-9))));
    WrappedSurface m(*moved);
    ASSERT_EQ(1000, a.CoincidenceCheck(m, 1.0, coincident, distance, second));
    EXPECT_EQ(0, coincident);
    int united = -1;
    // Differing domains are not an error: the call returns 1000 and the answer is in the second
    // argument.
    EXPECT_EQ(1000, a.UnionCoincidenceDomains(&m, united));
    EXPECT_EQ(0, united);
    EXPECT_EQ(1000, a.UnionCoincidenceDomains(&b, united));
    EXPECT_EQ(1, united);

    // A surface without knots or degree is still sampled (no division by 0).
    WrappedSurface flatA(*s, 0), flatB(*copy, 0);
    ASSERT_EQ(1000, flatA.CoincidenceCheck(flatB, 1e-9, coincident, distance, second));
    EXPECT_EQ(1, coincident);
}

TEST_F(SurfaceMeasures, CurvesOnTheSurface)
{
    std::unique_ptr<GkBSplineSurface> s(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(s);
    GkBSplineCurve* iso = nullptr;
    // The curve holds v at 1.7 and runs along u, so it lies on the surface over its whole length.
    ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_V, 1.7, 1e-9, iso, nullptr));
    std::unique_ptr<GkBSplineCurve> owned(iso);
    // The B-spline surface keeps the generic test; its cache serves the
    // point solves.
    GkSurface const& w = *s;
    GkExtent1d const i = iso->GetNaturalInterval();
    int on = -1;
    GkSolution range;
    ASSERT_EQ(1000, w.SimpleCoincidenceChecker(w.GetNaturalUVDomain(), *iso, i, 1e-6, on, range));
    ASSERT_EQ(1, on);
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, range.m_lType);
    // In each end of the range, parameter 0 is the curve's own and parameters 1 and 2 are the
    // surface's u and v. Here u goes from 0 to 2 while v stays at 1.7.
    EXPECT_EQ(i.GetMin(), range.m_sStart.m_dParameters[0]);
    EXPECT_EQ(i.GetMax(), range.m_sEnd.m_dParameters[0]);
    EXPECT_NEAR(0.0, range.m_sStart.m_dParameters[1], 1e-6);
    EXPECT_NEAR(1.7, range.m_sStart.m_dParameters[2], 1e-6);
    EXPECT_NEAR(2.0, range.m_sEnd.m_dParameters[1], 1e-6);
    EXPECT_NEAR(1.7, range.m_sEnd.m_dParameters[2], 1e-6);
    EXPECT_LE(range.m_sStart.m_dValue, 1e-6);

    // A line touching the surface only at its middle leaves it at once.
    GkVector3d p, su, sv;
    ASSERT_EQ(1000, s->Evaluate1stDerivatives(GkVector2d(1.0, 1.5), 1, 1, p, su, sv));
    // The product of the two derivatives is their cross product, scaled to length 1. The line from
    // p - normal to p + normal thus starts a distance of 1 off the surface, far beyond the 1e-6
    // tolerance.
    GkVector3d const normal = (su * sv) / (su * sv).Length();
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, p - normal, p + normal, line, 0));
    std::unique_ptr<GkBSplineCurve> ownedLine(line);
    // Clears the range found above; otherwise its old type could remain and hide whether this call
    // reported one.
    range = GkSolution();
    ASSERT_EQ(1000, w.SimpleCoincidenceChecker(w.GetNaturalUVDomain(), *line, line->GetNaturalInterval(), 1e-6, on,
                                               range));
    EXPECT_EQ(0, on);
    EXPECT_EQ(0, range.m_lType);
}
