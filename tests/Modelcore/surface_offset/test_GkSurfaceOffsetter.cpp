// Explicit offsets of surfaces: the B-spline approximation of an implicit
// offset (a bicubic patch, a cylinder-like arc sweep, the declining cases),
// the replacement of offset faces before a non-uniform scale, and the
// constant-radius blend between a plane and a curve.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkSurfaceOffsetter.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

GkContext& Ctx()
{
    static GkContext context{1000, 200, 200, 200};
    return context;
}

double const kPi = 3.14159265358979323846;

void DeleteAll(GkTA<GkSurface*>& surfaces)
{
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    surfaces.SetSize(0);
}

// A single bicubic patch over [0, 1]^2 spanning [0, 2]^2, a gentle saddle with
// a bump; degree raised to `degree` in u when asked.
GkBSplineSurface* Bicubic(unsigned long uDegree = 3, double bump = 0.3)
{
    GkContext& ctx = Ctx();
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const x = 2.0 * i / 3.0, y = 2.0 * j / 3.0;
            double const z = 0.15 * (x - 1.0) * (x - 1.0) - 0.1 * (y - 1.0) * (y - 1.0) +
                             ((i == 1 || i == 2) && (j == 1 || j == 2) ? bump : 0.0);
            points.Add(GkVector3d(x, y, z));
        }
    GkTA<unsigned long> mults(ctx);
    mults.Add(4);
    mults.Add(4);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* made = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mults, mults,
                                                      knots, knots, 1, nullptr, nullptr, made));
    if (made && uDegree > 3) {
        EXPECT_EQ(1000, made->DegreeElevate(GK_SURF_PARAM_U, uDegree));
    }
    return made;
}

// A quarter of the cylinder x^2 + y^2 = 4, 0 <= z <= 3, as a plain B-spline
// surface: the rational arc swept along z.
GkBSplineSurface* QuarterCylinder()
{
    GkContext& ctx = Ctx();
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* arc = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        arc));
    GkBSplineSurface* made = nullptr;
    if (arc) {
        EXPECT_EQ(1000, GkBSplineSurface::CreateLinearSweep(ctx, *arc, GkVector3d(0, 0, 3), made));
    }
    delete arc;
    return made;
}

// Worst offset error | |B(uv) - S(uv)| - d | and worst distance from the
// exact offset point, over an n x n grid of the base's domain.
void OffsetErrors(GkSurface const& base, GkSurface const& approximation, double distance, int n, double& error,
                  double& fromExact)
{
    GkOffsetSurface exact(distance, const_cast<GkSurface&>(base), 0);
    GkExtent2d const domain = base.GetNaturalUVDomain();
    error = 0.0;
    fromExact = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            GkVector2d const uv = domain.Evaluate((double)i / n, (double)j / n);
            GkVector3d b, s, e;
            ASSERT_EQ(1000, base.EvaluatePoint(uv, b));
            ASSERT_EQ(1000, approximation.EvaluatePoint(uv, s));
            ASSERT_EQ(1000, exact.EvaluatePoint(uv, e));
            error = std::fmax(error, std::fabs((s - b).Length() - std::fabs(distance)));
            fromExact = std::fmax(fromExact, (s - e).Length());
        }
}

} // namespace

// The bicubic's offset comes back as one explicit B-spline surface that keeps
// the offset distance within the tolerance and lies along the exact offset.
TEST(SurfaceOffset, BicubicOffsetIsAnExplicitBSplineWithinTolerance)
{
    GkContext& ctx = Ctx();
    std::unique_ptr<GkBSplineSurface> base(Bicubic());
    ASSERT_NE(nullptr, base);
    struct Case {
        double distance, tolerance;
    } const cases[] = {{0.3, 1e-4}, {-0.2, 1e-5}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.distance);
        GkTA<GkSurface*> results(ctx);
        ASSERT_EQ(1000, base->CreateOffsetSurface(ctx, c.distance, c.tolerance, results));
        ASSERT_EQ(1u, results.GetSize());
        EXPECT_EQ(GK_TYPE_BSPLINE_SURFACE, results[0]->GetType());
        double error = 0.0, fromExact = 0.0;
        OffsetErrors(*base, *results[0], c.distance, 20, error, fromExact);
        EXPECT_LE(error, c.tolerance);
        // On the offset's side, not merely at the distance: the points only
        // slide a little along the offset.
        EXPECT_LT(fromExact, 1e-3);
        DeleteAll(results);
    }
}

// Circular sections offset into circular sections: every point of the
// approximation lies on the cylinder of radius 2 + d (the sweep's normal
// points away from the axis).
TEST(SurfaceOffset, CylinderLikeOffsetKeepsTheExactRadius)
{
    GkContext& ctx = Ctx();
    std::unique_ptr<GkBSplineSurface> base(QuarterCylinder());
    ASSERT_NE(nullptr, base);
    GkVector3d normal;
    GkExtent2d const domain = base->GetNaturalUVDomain();
    ASSERT_EQ(1000, base->EvaluateNormal(domain.Evaluate(0.5, 0.5), 1, 1, normal));
    GkVector3d point;
    ASSERT_EQ(1000, base->EvaluatePoint(domain.Evaluate(0.5, 0.5), point));
    double const outward = normal.Dot(GkVector3d(point.x, point.y, 0.0)) > 0.0 ? 1.0 : -1.0;
    for (double d : {0.5, -0.5}) {
        SCOPED_TRACE(d);
        GkTA<GkSurface*> results(ctx);
        ASSERT_EQ(1000, base->CreateOffsetSurface(ctx, d, 1e-6, results));
        ASSERT_EQ(1u, results.GetSize());
        EXPECT_EQ(GK_TYPE_BSPLINE_SURFACE, results[0]->GetType());
        GkExtent2d const box = results[0]->GetNaturalUVDomain();
        double worst = 0.0, zLow = 1e9, zHigh = -1e9;
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, results[0]->EvaluatePoint(box.Evaluate(i / 16.0, j / 16.0), p));
                worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - (2.0 + outward * d)));
                zLow = std::fmin(zLow, p.z);
                zHigh = std::fmax(zHigh, p.z);
            }
        // Exact arcs, not merely within the tolerance of 1e-6.
        EXPECT_LT(worst, 1e-9);
        EXPECT_NEAR(0.0, zLow, 1e-9);
        EXPECT_NEAR(3.0, zHigh, 1e-9);
        DeleteAll(results);
    }
}

// The offsetter declines with 1000 and an empty list: a base above degree 3,
// or a deviation that one pass cannot remove; the B-spline surface then hands
// back the exact offset surface.
TEST(SurfaceOffset, DecliningGivesAnEmptyListWith1000)
{
    GkContext& ctx = Ctx();
    struct Case {
        char const* name;
        unsigned long degree;
        double bump, tolerance;
        unsigned long iterations;
    } const cases[] = {
        {"degree 5", 5, 0.3, 1e-4, 6},
        {"one pass", 3, 1.5, 1e-9, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBSplineSurface> base(Bicubic(c.degree, c.bump));
        ASSERT_NE(nullptr, base);
        GkOffsetSurface offset(0.4, *base, 0);
        GkSurfaceOffsetter offsetter(&offset);
        GkTA<GkSurface*> list(ctx);
        ReportCapture reports;
        EXPECT_EQ(1000, offsetter.CreateOffsetWithPolygon(ctx, c.tolerance, c.iterations, list));
        EXPECT_EQ(0u, list.GetSize());
        EXPECT_TRUE(reports.codes.empty());
        DeleteAll(list);
    }
    std::unique_ptr<GkBSplineSurface> quintic(Bicubic(5));
    GkTA<GkSurface*> results(ctx);
    ASSERT_EQ(1000, quintic->CreateOffsetSurface(ctx, 0.4, 1e-4, results));
    ASSERT_EQ(1u, results.GetSize());
    EXPECT_EQ(GK_TYPE_OFFSET_SURFACE, results[0]->GetType());
    DeleteAll(results);

    GkSurfaceOffsetter none(nullptr);
    ReportCapture reports;
    EXPECT_EQ(1006, none.CreateOffsetWithPolygon(ctx, 1e-4, 3, results));
    EXPECT_EQ(1, reports.Count(1006));
}

namespace {

// The unit box [0, 1]^3 whose top face lies on the offset (by 0.5) of the
// plane z = 0.5, a B-spline of the given degree in u.
GkBrep* BoxWithOffsetTop(unsigned long degree = 1)
{
    GkContext& ctx = Ctx();
    GkBrep* brep = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    if (!brep)
        return nullptr;
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkFace* top = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d p;
        faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetUVDomain().Evaluate(0.5, 0.5), p);
        if (std::fabs(p.z - 1.0) < 1e-9)
            top = faces[i];
    }
    GkBSplineSurface* plane = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(-1, -1, 0.5), GkVector3d(2, -1, 0.5),
                                                            GkVector3d(-1, 2, 0.5), GkVector3d(2, 2, 0.5), plane));
    if (!top || !plane || (degree > 1 && plane->DegreeElevate(GK_SURF_PARAM_U, degree) != 1000)) {
        delete plane;
        delete brep;
        return nullptr;
    }
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.5, *plane, 1);
    EXPECT_EQ(1000, brep->ReplaceSurface(top, offset, 0, nullptr, 0, 1, 0));
    return brep;
}

int CountOffsetFaces(GkBrep const& brep)
{
    GkTA<GkFace*> faces(Ctx());
    brep.GetFaces(faces);
    int n = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        n += faces[i]->GetSurface()->GetType() == GK_TYPE_OFFSET_SURFACE;
    return n;
}

void ExpectValidSolid(GkBrep const& brep, double volume)
{
    GkContext& ctx = Ctx();
    EXPECT_EQ(1000, brep.ValidatePointers());
    GkTA<GkEdge*> lamina(ctx);
    brep.GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    double area = 0.0, measured = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    GkMassPropertyBehavior behavior;
    ASSERT_EQ(1000, brep.ComputePreciseProperties(1e-8, GkVector3d(0, 0, 0), behavior, area, measured, mass, moments));
    EXPECT_NEAR(volume, measured, 1e-6 * volume);
}

} // namespace

// The offset face gets an explicit surface on the same place: the box stays
// a valid unit cube; scaled by (1, 2, 3) afterwards it holds volume 6.
TEST(SurfaceOffset, OffsetFacesAreReplacedBeforeANonUniformScale)
{
    GkContext& ctx = Ctx();
    // Degree 5 is past the offsetter: the base's own offset approximation
    // takes its place.
    for (unsigned long degree : {1ul, 5ul}) {
        SCOPED_TRACE(degree);
        std::unique_ptr<GkBrep> brep(BoxWithOffsetTop(degree));
        ASSERT_NE(nullptr, brep);
        ASSERT_EQ(1, CountOffsetFaces(*brep));
        ASSERT_EQ(1000, GkOffsetExecutive::ReplaceImplicitOffsets(brep.get(), 1e-6));
        EXPECT_EQ(0, CountOffsetFaces(*brep));
        ExpectValidSolid(*brep, 1.0);
    }
    {
        std::unique_ptr<GkBrep> brep(BoxWithOffsetTop());
        ASSERT_NE(nullptr, brep);
        GkAxis2Placement identity;
        identity.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkVector3d const scale(1, 2, 3);
        ASSERT_EQ(1000, brep->Transform(identity, &scale));
        EXPECT_EQ(0, CountOffsetFaces(*brep));
        ExpectValidSolid(*brep, 6.0);
    }
    std::unique_ptr<GkBrep> plain(box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    EXPECT_EQ(1000, GkOffsetExecutive::ReplaceImplicitOffsets(plain.get(), 1e-6));
    ExpectValidSolid(*plain, 1.0);
}

namespace {

GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* line = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(Ctx(), 3, a, b, line, 0));
    return line;
}

// The plane z = 0, normal +z, over [-2, 12] x [-4, 4].
GkBSplineSurface* Floor()
{
    GkBSplineSurface* plane = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(Ctx(), GkVector3d(-2, -4, 0), GkVector3d(12, -4, 0),
                                                            GkVector3d(-2, 4, 0), GkVector3d(12, 4, 0), plane));
    return plane;
}

// Worst distance of the blend from the centre line y = 0, z = zc (x along
// 0 to 10) over a grid, and the worst height and tilt of the normal where
// the blend meets the floor (the start of its arcs, u = min).
void BlendMeasures(GkSurface const& blend, double zc, double& offRadius, double r, double& footHeight,
                   double& footTilt)
{
    GkExtent2d const domain = blend.GetNaturalUVDomain();
    offRadius = footHeight = footTilt = 0.0;
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, blend.EvaluatePoint(domain.Evaluate(i / 20.0, j / 20.0), p));
            offRadius = std::fmax(offRadius, std::fabs(std::hypot(p.y, p.z - zc) - r));
        }
        GkVector2d const foot = domain.Evaluate(0.0, i / 20.0);
        GkVector3d p, n;
        ASSERT_EQ(1000, blend.EvaluatePoint(foot, p));
        ASSERT_EQ(1000, blend.EvaluateNormal(foot, 1, 1, n));
        ASSERT_EQ(1000, n.Unitize());
        footHeight = std::fmax(footHeight, std::fabs(p.z));
        footTilt = std::fmax(footTilt, std::hypot(n.x, n.y));
    }
}

} // namespace

// A ball of radius 0.5 rolling along the floor with its centre on
// y = 0, z = +-0.5, ending on the line y = 0.5 at the centre's height: the
// blend lies at 0.5 from the centre line and touches the floor tangentially,
// whichever sign the radius is given with; a rail curve on a shorter
// parameter range still gets the whole centre curve.
TEST(SurfaceOffset, PlaneLineBlendIsAQuarterPipe)
{
    GkContext& ctx = Ctx();
    std::unique_ptr<GkBSplineSurface> floor(Floor());
    ASSERT_NE(nullptr, floor);
    struct Case {
        char const* name;
        double zc, radius, railEnd;
    } const cases[] = {
        {"front side", 0.5, 0.5, 1.0},
        {"front side, negative radius", 0.5, -0.5, 1.0},
        {"back side, positive radius", -0.5, 0.5, 1.0},
        {"rail on half the range", 0.5, 0.5, 0.5},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBSplineCurve> centre(Line(GkVector3d(0, 0, c.zc), GkVector3d(10, 0, c.zc)));
        std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0.5, c.zc), GkVector3d(10, 0.5, c.zc)));
        ASSERT_NE(nullptr, centre);
        ASSERT_NE(nullptr, rail);
        ASSERT_EQ(1000, rail->EditParameterization(GkExtent1d(0.0, c.railEnd)));
        GkBSplineSurface* blend = nullptr;
        ASSERT_EQ(1000, GkFilletExecutive::ConstRadiusSurfaceCurveBlending(ctx, floor.get(), rail.get(), centre.get(),
                                                                           c.radius, 0, 0.0, 1e-6, blend));
        ASSERT_NE(nullptr, blend);
        std::unique_ptr<GkBSplineSurface> owned(blend);
        double offRadius = 0.0, footHeight = 0.0, footTilt = 0.0;
        BlendMeasures(*blend, c.zc, offRadius, 0.5, footHeight, footTilt);
        EXPECT_LT(offRadius, 1e-5);
        EXPECT_LT(footHeight, 1e-6);
        EXPECT_LT(footTilt, 1e-5);
    }
}

// The rail winds from the -y side over the top of the centre line to the
// +y side: the first section reverses the sweeping sense and the arcs then
// grow past half a turn in that same sense, so the last one still passes
// through the -y side.
TEST(SurfaceOffset, BlendArcsKeepOneSweepingSense)
{
    GkContext& ctx = Ctx();
    std::unique_ptr<GkBSplineSurface> floor(Floor());
    std::unique_ptr<GkBSplineCurve> centre(Line(GkVector3d(0, 0, 0.5), GkVector3d(10, 0, 0.5)));
    ASSERT_NE(nullptr, floor);
    ASSERT_NE(nullptr, centre);
    // theta from -90 to -200 degrees about +x, measured from straight down.
    double const r = 0.5;
    GkTA<GkVector3d> points(ctx), tangents(ctx);
    GkTA<double> parameters(ctx);
    for (int k = 0; k <= 40; ++k) {
        double const t = k / 40.0;
        double const theta = (-90.0 - 110.0 * t) * kPi / 180.0;
        double const dtheta = -110.0 * kPi / 180.0;
        points.Add(GkVector3d(10.0 * t, r * std::sin(theta), 0.5 - r * std::cos(theta)));
        tangents.Add(GkVector3d(10.0, r * std::cos(theta) * dtheta, r * std::sin(theta) * dtheta));
        parameters.Add(t);
    }
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkCurve::CreateByInterpolateWithKnots(ctx, 3, points, tangents, parameters, made));
    std::unique_ptr<GkBSplineCurve> rail(made);
    GkBSplineSurface* blend = nullptr;
    ASSERT_EQ(1000, GkFilletExecutive::ConstRadiusSurfaceCurveBlending(ctx, floor.get(), rail.get(), centre.get(), r,
                                                                       0, 0.0, 1e-6, blend));
    std::unique_ptr<GkBSplineSurface> owned(blend);
    for (double x : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(x);
        int found = 0;
        double distance = 1.0;
        GkVector2d uv;
        ASSERT_EQ(1000, blend->ClosestPoint(GkVector3d(x, -r, 0.5), found, distance, uv));
        EXPECT_EQ(1, found);
        EXPECT_LT(distance, 1e-5);
    }
}

// The fillet route on the quarter cylinder (one span along its rails): four
// sections at 0, 1/3, 2/3 and 1 already keep the distance, so the skin has
// exactly those knots; without a pass it answers 1001 and reports nothing.
TEST(SurfaceOffset, FilletRouteStartsWithFourSections)
{
    GkContext& ctx = Ctx();
    std::unique_ptr<GkBSplineSurface> base(QuarterCylinder());
    ASSERT_NE(nullptr, base);
    GkOffsetSurface offset(0.5, *base, 0);
    GkSurfaceOffsetter offsetter(&offset);
    GkTA<GkSurface*> list(ctx);
    ASSERT_EQ(1000, offsetter.CreateFilletSurfaceOffset(ctx, 1e-6, 0, 0, GK_SURF_PARAM_U, 3, list));
    ASSERT_EQ(1u, list.GetSize());
    GkTA<double> knots(ctx);
    ASSERT_EQ(1000, list[0]->GetKnots(GK_SURF_PARAM_U, knots, nullptr));
    // One cubic span through the four sections.
    EXPECT_EQ(2u, knots.GetSize());
    EXPECT_EQ(4u, static_cast<GkBSplineSurface*>(list[0])->GetNumberControlPoints(GK_SURF_PARAM_U));
    DeleteAll(list);

    ReportCapture reports;
    EXPECT_EQ(1001, offsetter.CreateFilletSurfaceOffset(ctx, 1e-6, 0, 0, GK_SURF_PARAM_U, 0, list));
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_TRUE(reports.codes.empty());
}

// A base whose u = 0 side is one point: the approximation made over the
// base collapses there, and FixDegeneracy collapses the first control line
// of any surface it is handed to the average of that line's points.
TEST(SurfaceOffset, PoleOfTheBaseCollapsesTheApproximationsBoundary)
{
    GkContext& ctx = Ctx();
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const s = i / 3.0;
            double const a = 0.5 * kPi * j / 3.0;
            double const z[4] = {0.0, 0.0, 0.1, 0.3}; // level at the pole
            points.Add(GkVector3d(s * std::cos(a), s * std::sin(a), z[i]));
        }
    GkTA<unsigned long> mults(ctx);
    mults.Add(4);
    mults.Add(4);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mults, mults,
                                                      knots, knots, 1, nullptr, nullptr, made));
    std::unique_ptr<GkBSplineSurface> base(made);
    GkOffsetSurface offset(0.1, *base, 0);
    GkSurfaceOffsetter offsetter(&offset);
    GkTA<GkSurface*> list(ctx);
    ASSERT_EQ(1000, offsetter.CreateOffsetWithPolygon(ctx, 1e-3, 6, list));
    ASSERT_EQ(1u, list.GetSize());
    std::unique_ptr<GkBSplineSurface> spread(Bicubic());
    ASSERT_NE(nullptr, spread);
    GkVector3d average(0, 0, 0);
    for (unsigned long j = 0; j < 4; ++j) {
        GkVector3d p;
        double weight = 1.0;
        ASSERT_EQ(1000, spread->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, j, p, weight));
        average = average + 0.25 * p;
    }
    ASSERT_EQ(1000, offsetter.FixDegeneracy(spread.get()));
    for (GkBSplineSurface const* surface : {static_cast<GkBSplineSurface const*>(list[0]),
                                            static_cast<GkBSplineSurface const*>(spread.get())}) {
        GkVector3d first;
        double weight = 1.0;
        ASSERT_EQ(1000, surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, 0, first, weight));
        for (unsigned long j = 1; j < surface->GetNumberControlPoints(GK_SURF_PARAM_V); ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, j, p, weight));
            EXPECT_LT((p - first).Length(), 1e-12) << j;
        }
    }
    GkVector3d first;
    double weight = 1.0;
    ASSERT_EQ(1000, spread->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, 0, first, weight));
    EXPECT_LT((first - average).Length(), 1e-12);
    // The other sides of the spread surface keep their points.
    GkVector3d corner;
    ASSERT_EQ(1000, spread->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 3, 3, corner, weight));
    EXPECT_LT((corner - GkVector3d(2, 2, 0.15 - 0.1)).Length(), 1e-12);
    DeleteAll(list);
}
