// The surface of revolution's own geometry: canonical form, nets, parameter
// exchange, point inversion, recognition, offsets and coaxial intersections.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkExtent3d.h"
#include "GkLine.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurfOfRevolution.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

double const kPi = 3.141592653589793;

class RevolutionTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

    GkBSplineCurve* Segment(const GkVector3d& a, const GkVector3d& b, int analytic = 0)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, analytic), 1000);
        return c;
    }

    // An arc in the X-Z plane about a centre on the Z axis: a sphere-like profile.
    GkBSplineCurve* Arc(double zc, double r, double a0, double a1)
    {
        GkAxis2Placement frame;
        double const s = a0 * kPi / 180.0;
        EXPECT_EQ(frame.SetCanonical(GkVector3d(0, 0, zc), GkVector3d(std::cos(s), 0, std::sin(s)),
                                     GkVector3d(-std::sin(s), 0, std::cos(s))),
                  1000);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, 0.0, a1 - a0, GK_NURB_CIRCLE_QUADRATIC, c),
                  1000);
        return c;
    }

    GkSurfOfRevolution* Revolve(GkBSplineCurve* profile, const GkVector3d& axisPoint, const GkVector3d& axis)
    {
        GkSurfOfRevolution* s = nullptr;
        EXPECT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, profile, axisPoint, axis, s), 1000) << reports.Text();
        return s;
    }

    static double Radius(const GkVector3d& p) { return std::hypot(p.x, p.y); }
};

// The net of a canonical surface of revolution agrees with its STEP form: the
// generator turned by u degrees counter-clockwise about the axis.
TEST_F(RevolutionTest, NetAndStepFormAgree)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s && s->GetQdNurbPointer());
    EXPECT_EQ(s->GetPlanarProfile(), 1);
    GkExtent2d const step = s->GetSTEPUVDomain();
    EXPECT_EQ(step.m_vMin.x, 0.0);
    EXPECT_EQ(step.m_vMax.x, 360.0);
    GkExtent2d const natural = s->GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            GkVector2d const nurbs = natural.Evaluate(i / 4.0, j / 4.0);
            GkVector3d p;
            ASSERT_EQ(s->EvaluatePoint(nurbs, p), 1000);
            EXPECT_NEAR(Radius(p), 1.0 + p.z / 3.0, 1e-9);
            GkVector2d stepUV;
            ASSERT_EQ(s->ConvertUVFromNURBSToSTEP(nurbs, stepUV), 1000) << reports.Text();
            GkVector3d q;
            ASSERT_EQ(s->EvaluateSTEPPoint(stepUV, q), 1000);
            EXPECT_NEAR((p - q).Length(), 0.0, 1e-9) << i << "," << j;
            GkVector2d back;
            ASSERT_EQ(s->ConvertUVFromSTEPToNURBS(stepUV, back), 1000) << reports.Text();
            ASSERT_EQ(s->EvaluatePoint(back, q), 1000);
            EXPECT_NEAR((p - q).Length(), 0.0, 1e-9) << i << "," << j;
        }
    }
    // A point 30 degrees round at height 1.5.
    GkVector3d p;
    ASSERT_EQ(s->EvaluateSTEPPoint(GkVector2d(30.0, 0.5), p), 1000);
    EXPECT_NEAR(p.z, 1.5, 1e-12);
    EXPECT_NEAR(std::atan2(p.y, p.x) * 180.0 / kPi, 30.0, 1e-9);
}

// The revolution builder takes an analytic line as profile.
TEST_F(RevolutionTest, AnalyticLineProfile)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3), 1), o, z));
    ASSERT_TRUE(s && s->GetQdNurbPointer()) << reports.Text();
    GkExtent2d const natural = s->GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            ASSERT_EQ(s->EvaluatePoint(natural.Evaluate(i / 4.0, j / 4.0), p), 1000);
            EXPECT_NEAR(Radius(p), 1.0 + p.z / 3.0, 1e-9);
        }
    }
}

// Point inversion works in the start half-plane: the STEP pair a point was
// evaluated at comes back, with the seam and axis locations the surface defines.
TEST_F(RevolutionTest, StepInversionReturnsTheEvaluatedPair)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    GkExtent2d const step = s->GetSTEPUVDomain();
    struct Case {
        double u, v;
        GkLocationType where;
    } const cases[] = {{90.0, 0.25, 4}, {200.0, 0.75, 4}, {3.0, 0.5, 1}, {357.0, 0.5, 1}, {45.0, 0.0, 4}};
    for (auto const& c : cases) {
        GkVector3d p;
        ASSERT_EQ(s->EvaluateSTEPPoint(GkVector2d(c.u, c.v), p), 1000);
        GkVector2d uv;
        GkLocationType where = -1;
        ASSERT_EQ(s->STEPInversion(step, p, 1e-9, uv, where), 1000) << reports.Text();
        EXPECT_NEAR(uv.x, c.u, 1e-9) << c.u;
        EXPECT_NEAR(uv.y, c.v, 1e-9) << c.u;
        EXPECT_EQ(where, c.where) << c.u;
    }
    // Candidate angles near the seam of a full turn: two, the second the
    // far end of the range.
    GkVector3d turned;
    unsigned long count = 0;
    double angles[2] = {0, 0};
    GkVector3d const after(std::cos(3 * kPi / 180), std::sin(3 * kPi / 180), 1.0);
    ASSERT_EQ(s->TransformPointToStartPlane(after, turned, count, angles), 1000);
    ASSERT_EQ(count, 2ul);
    EXPECT_NEAR(angles[0], 3.0, 1e-9);
    EXPECT_NEAR(angles[1], 360.0, 1e-9);
    EXPECT_NEAR((turned - GkVector3d(1, 0, 1)).Length(), 0.0, 1e-12);
    GkVector3d const before(std::cos(-3 * kPi / 180), std::sin(-3 * kPi / 180), 1.0);
    ASSERT_EQ(s->TransformPointToStartPlane(before, turned, count, angles), 1000);
    ASSERT_EQ(count, 2ul);
    EXPECT_NEAR(angles[0], 0.0, 1e-9);
    EXPECT_NEAR(angles[1], 357.0, 1e-9);
    // On the axis: both ends of the range.
    ASSERT_EQ(s->TransformPointToStartPlane(GkVector3d(0, 0, 2), turned, count, angles), 1000);
    ASSERT_EQ(count, 2ul);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[1], 360.0);
}

TEST_F(RevolutionTest, HalfTurnDropsPointsFarOutsideItsRange)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(0, 0), GkVector2d(180, 1))), 1000) << reports.Text();
    GkVector3d turned;
    unsigned long count = 0;
    double angles[2] = {0, 0};
    double const a = -30 * kPi / 180, b = -5 * kPi / 180, c = 185 * kPi / 180;
    ASSERT_EQ(s->TransformPointToStartPlane(GkVector3d(std::cos(a), std::sin(a), 0), turned, count, angles), 1000);
    EXPECT_EQ(count, 0ul);
    GkVector2d uv;
    GkLocationType where;
    EXPECT_EQ(s->STEPInversion(s->GetSTEPUVDomain(), GkVector3d(std::cos(a), std::sin(a), 0), 1e-9, uv, where), 1001);
    // 5 degrees outside either end is clamped onto it.
    ASSERT_EQ(s->TransformPointToStartPlane(GkVector3d(std::cos(b), std::sin(b), 0), turned, count, angles), 1000);
    ASSERT_EQ(count, 1ul);
    EXPECT_EQ(angles[0], 0.0);
    ASSERT_EQ(s->TransformPointToStartPlane(GkVector3d(std::cos(c), std::sin(c), 0), turned, count, angles), 1000);
    ASSERT_EQ(count, 1ul);
    EXPECT_EQ(angles[0], 180.0);
    // The net followed the new range: it ends at 180 degrees.
    GkExtent2d const natural = s->GetNaturalUVDomain();
    GkVector3d end;
    ASSERT_EQ(s->EvaluatePoint(GkVector2d(natural.m_vMax.x, natural.m_vMin.y), end), 1000);
    EXPECT_NEAR((end - GkVector3d(-1, 0, 0)).Length(), 0.0, 1e-12);
}

// Recognition finds the surface again in its own net, with the polar
// conversion set up, and declines nets of other kinds without a report.
TEST_F(RevolutionTest, RecognitionInItsOwnNet)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Arc(1.0, 2.0, -60.0, 60.0), GkVector3d(0, 0, 5), z));
    ASSERT_TRUE(s);
    GkExtent2d const step = s->GetSTEPUVDomain();
    ASSERT_EQ(s->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(30, step.m_vMin.y), GkVector2d(120, step.m_vMax.y))), 1000)
        << reports.Text();
    GkSurface* plain = nullptr;
    ASSERT_EQ(s->GkBSplineSurface::Copy(ctx, plain), 1000);
    std::unique_ptr<GkSurface> keep(plain);
    GkSurfOfRevolution* found = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(ctx, s.get(), found, 1.0), 1) << reports.Text();
    std::unique_ptr<GkSurfOfRevolution> own(found);
    EXPECT_EQ(found->GetSwapUV(), 0);
    EXPECT_TRUE(found->HavePolarConversion());
    EXPECT_NEAR(found->GetStartAngleDeg(), 0.0, 1e-9);
    EXPECT_NEAR(found->GetEndAngleDeg(), 90.0, 1e-6);
    EXPECT_NEAR((found->GetPosition()->GetZAxis() - z).Length(), 0.0, 1e-9);
    EXPECT_NEAR(found->GetPosition()->GetXAxis().Dot(GkVector3d(std::cos(kPi / 6), std::sin(kPi / 6), 0)), 1.0, 1e-9);
    // The same net, not a rebuilt one; STEP and NURBS parameters still meet.
    GkExtent2d const natural = found->GetNaturalUVDomain();
    for (int i = 0; i <= 3; ++i) {
        GkVector2d const nurbs = natural.Evaluate(i / 3.0, 0.4);
        GkVector3d p, q;
        ASSERT_EQ(found->EvaluatePoint(nurbs, p), 1000);
        ASSERT_EQ(s->EvaluatePoint(nurbs, q), 1000);
        EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
        GkVector2d stepUV;
        ASSERT_EQ(found->ConvertUVFromNURBSToSTEP(nurbs, stepUV), 1000) << reports.Text();
        ASSERT_EQ(found->EvaluateSTEPPoint(stepUV, q), 1000);
        EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
    }
    // Swapped nets are found with the flag set.
    ASSERT_EQ(s->SwapUV(), 1000);
    EXPECT_EQ(s->GetSwapUV(), 1);
    GkSurfOfRevolution* swapped = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(ctx, s.get(), swapped, 1.0), 1);
    EXPECT_EQ(swapped->GetSwapUV(), 1);
    delete swapped;
    // A bilinear patch is not one, and nothing is reported.
    GkBSplineSurface* bilinear = nullptr;
    ASSERT_EQ(GkBSplineSurface::CreateBilinearSurface(ctx, o, x, y, x + y, bilinear), 1000);
    std::unique_ptr<GkBSplineSurface> dropBilinear(bilinear);
    reports.Clear();
    GkSurfOfRevolution* none = reinterpret_cast<GkSurfOfRevolution*>(0x1);
    EXPECT_EQ(GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(ctx, bilinear, none, 1.0), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(reports.Text(), "");
}

// A surface made by the constructor has no net until one is needed; moving it
// first moves the canonical data, and the net built later follows them.
TEST_F(RevolutionTest, ConstructorMadeSurfaceBuildsItsNetOnDemand)
{
    GkBSplineCurve* profile = Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3));
    std::unique_ptr<GkSurfOfRevolution> s(
        new (ctx) GkSurfOfRevolution(profile, o, x, y, GkExtent2d(GkVector2d(0, 0), GkVector2d(90, 1)), 0));
    EXPECT_EQ(s->GetQdNurbPointer(), nullptr);
    GkAxis2Placement move;
    move.Translate(GkVector3d(0, 0, 10));
    ASSERT_EQ(s->Transform(move, nullptr), 1000) << reports.Text();
    EXPECT_EQ(s->GetQdNurbPointer(), nullptr);
    GkExtent3d box;
    ASSERT_EQ(s->EnsureNet(), 1000) << reports.Text();
    ASSERT_EQ(s->CalculateBoundingBox(s->GetNaturalUVDomain(), &box, nullptr, nullptr), 1000);
    EXPECT_NEAR(box.m_vMin.z, 10.0, 1e-9);
    EXPECT_NEAR(box.m_vMax.z, 13.0, 1e-9);
    GkVector3d p;
    ASSERT_EQ(s->EvaluatePoint(s->GetNaturalUVDomain().m_vMax, p), 1000);
    EXPECT_NEAR((p - GkVector3d(0, 2, 13)).Length(), 0.0, 1e-9);
}

TEST_F(RevolutionTest, DumpText)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    reports.Clear();
    s->Dump();
    std::string const head = "\nGkSurfOfRevolution = Swap UV = 0, Transform - \n"
                             "GkAxis2Placement =\n       Origin =  [0.0000000000000000,0.0000000000000000,"
                             "0.0000000000000000] \n       XAxis =  [1.0000000000000000,0.0000000000000000,"
                             "0.0000000000000000] \n       YAxis =  [0.0000000000000000,1.0000000000000000,"
                             "0.0000000000000000] \nGkBSplineCurve = Dump of GkCurve\n";
    EXPECT_EQ(reports.Text().substr(0, head.size()), head);
    EXPECT_NE(reports.Text().find("\nGkBSplineSurface = lUDegree = 2 lVDegree = 1"), std::string::npos);
}

// A rational net collapsed to one point has only degenerate iso curves: no
// reference circle, so no surface (and no use of an unset placement).
TEST_F(RevolutionTest, CollapsedNetIsNotASurfaceOfRevolution)
{
    GkTA<GkVector3d> points(ctx);
    GkTA<double> weights(ctx);
    for (int i = 0; i < 9; ++i) {
        points.Add(GkVector3d(1, 1, 1));
        weights.Add(i % 2 ? 0.5 : 1.0);
    }
    GkTA<unsigned long> mult(ctx);
    mult.Add(3);
    mult.Add(3);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* point = nullptr;
    ASSERT_EQ(GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mult, mult, knots,
                                                knots, GK_KNOT_TYPE_GENERAL, &weights, nullptr, point),
              1000);
    std::unique_ptr<GkBSplineSurface> drop(point);
    GkSurfOfRevolution* found = reinterpret_cast<GkSurfOfRevolution*>(0x1);
    EXPECT_EQ(GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(ctx, point, found, 1.0), 0);
    EXPECT_EQ(found, nullptr);
}

// Generators, directrices and rotation about the axis.
TEST_F(RevolutionTest, GeneratorsAndDirectrices)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(0, 0, 0), GkVector3d(5, 0, 5)), o, z));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(0, 0), GkVector2d(90, 1))), 1000) << reports.Text();
    // The generator starts on the axis: X comes from its point at 0.45.
    EXPECT_NEAR((s->GetPosition()->GetXAxis() - x).Length(), 0.0, 1e-12);
    GkBSplineCurve* g = nullptr;
    ASSERT_EQ(s->CreateGeneratorFromAngle(ctx, -90.0, g), 1000);
    GkVector3d end;
    ASSERT_EQ(g->EvaluatePoint(g->GetNaturalInterval().GetMax(), end), 1000);
    EXPECT_NEAR((end - GkVector3d(0, -5, 5)).Length(), 0.0, 1e-12);
    delete g;
    GkBSplineCurve* circle = nullptr;
    double radius = -1.0;
    GkVector3d centre;
    GkExtent1d const interval = s->GetGenCurve()->GetNaturalInterval();
    ASSERT_EQ(s->CreateDirectrixAtGeneratorParam(ctx, interval.GetMax(), circle, radius, centre), 1000);
    EXPECT_NEAR(radius, 5.0, 1e-12);
    EXPECT_NEAR((centre - GkVector3d(0, 0, 5)).Length(), 0.0, 1e-12);
    GkVector3d a, b;
    ASSERT_EQ(circle->EvaluatePoint(circle->GetNaturalInterval().GetMin(), a), 1000);
    ASSERT_EQ(circle->EvaluatePoint(circle->GetNaturalInterval().GetMax(), b), 1000);
    EXPECT_NEAR((a - GkVector3d(5, 0, 5)).Length(), 0.0, 1e-12);
    EXPECT_NEAR((b - GkVector3d(0, 5, 5)).Length(), 0.0, 1e-12);
    delete circle;
    // The generator's start lies on the axis: a degenerate curve of radius 0.
    ASSERT_EQ(s->CreateDirectrixAtGeneratorParam(ctx, interval.GetMin(), circle, radius, centre), 1000);
    EXPECT_EQ(radius, 0.0);
    EXPECT_TRUE(circle->IsDegenerate(1e-12));
    delete circle;
    EXPECT_EQ(s->CreateDirectrixAtGeneratorParam(ctx, interval.GetMax() + 1.0, circle, radius, centre), 1001);
    EXPECT_EQ(circle, nullptr);
    GkSurfOfRevolution* turned = nullptr;
    ASSERT_EQ(s->RotationAboutAxisZ(ctx, 90.0, turned), 1000);
    std::unique_ptr<GkSurfOfRevolution> dropTurned(turned);
    EXPECT_NEAR((turned->GetPosition()->GetXAxis() - y).Length(), 0.0, 1e-12);
    GkVector3d p;
    ASSERT_EQ(turned->EvaluateSTEPPoint(GkVector2d(0.0, 1.0), p), 1000);
    EXPECT_NEAR((p - GkVector3d(0, 5, 5)).Length(), 0.0, 1e-12);
}

// A rigid motion with a uniform scale moves placement, generator and net
// together; a non-uniform one is refused with a report and changes nothing.
TEST_F(RevolutionTest, TransformKeepsTheSurfaceOfRevolution)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    GkAxis2Placement move;
    move.RotateAboutAxisAtPoint(kPi / 2, o, x);
    move.Translate(GkVector3d(1, 2, 3));
    GkVector3d const two(2, 2, 2);
    ASSERT_EQ(s->Transform(move, &two), 1000) << reports.Text();
    GkVector3d p, q;
    ASSERT_EQ(s->EvaluateSTEPPoint(GkVector2d(0.0, 1.0), p), 1000);
    EXPECT_NEAR((p - (GkVector3d(1, 2, 3) + GkVector3d(4, -6, 0))).Length(), 0.0, 1e-9);
    GkExtent2d const natural = s->GetNaturalUVDomain();
    ASSERT_EQ(s->EvaluatePoint(GkVector2d(natural.m_vMin.x, natural.m_vMax.y), q), 1000);
    EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
    reports.Clear();
    GkVector3d const stretch(1, 1, 2);
    EXPECT_EQ(s->Transform(move, &stretch), 1001);
    EXPECT_EQ(reports.Count(1001), 1u);
    ASSERT_EQ(s->EvaluateSTEPPoint(GkVector2d(0.0, 1.0), q), 1000);
    EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
}

// Offsets sweep the offset profile: a band of a cylinder-like surface of
// revolution offset outwards keeps its axis and grows its radius.
TEST_F(RevolutionTest, OffsetSweepsTheOffsetProfile)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Arc(0.0, 2.0, -45.0, 45.0), o, z));
    ASSERT_TRUE(s);
    GkTA<GkSurface*> out(ctx);
    ASSERT_EQ(s->CreateOffsetSurface(ctx, 0.5, 1e-6, out), 1000) << reports.Text();
    ASSERT_EQ(out.GetSize(), 1ul);
    std::unique_ptr<GkSurface> dropOffset(out[0]);
    GkExtent2d const natural = out[0]->GetNaturalUVDomain();
    EXPECT_NEAR(natural.m_vMin.x, s->GetNaturalUVDomain().m_vMin.x, 1e-12);
    EXPECT_NEAR(natural.m_vMax.x, s->GetNaturalUVDomain().m_vMax.x, 1e-12);
    // The arc of radius 2 about the origin offset by 0.5 along the net's
    // normal: a sphere band of radius 2.5 or 1.5, whichever side it faces.
    GkVector3d p0, n0;
    ASSERT_EQ(s->EvaluatePoint(s->GetNaturalUVDomain().Evaluate(0.3, 0.5), p0), 1000);
    ASSERT_EQ(s->EvaluateNormal(s->GetNaturalUVDomain().Evaluate(0.3, 0.5), 1, 1, n0), 1000);
    double const expected = (p0 + 0.5 * n0).Length();
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            ASSERT_EQ(out[0]->EvaluatePoint(natural.Evaluate(i / 4.0, j / 4.0), p), 1000);
            EXPECT_NEAR(p.Length(), expected, 1e-5);
        }
    }
}

// The STEP point solve sets the domain, then answers in STEP parameters;
// the fast projection needs the polar conversion of a recognised surface.
TEST_F(RevolutionTest, PointSolvesInStepParameters)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    GkExtent2d const step = s->GetSTEPUVDomain();
    GkExtent2d const part(GkVector2d(0, step.m_vMin.y), GkVector2d(180, step.m_vMax.y));
    GkVector3d p;
    ASSERT_EQ(s->EvaluateSTEPPoint(GkVector2d(60.0, 0.5), p), 1000);
    GkSolution buffer[8];
    GkSolutionArray found(8, buffer);
    ASSERT_EQ(s->GlobalPointSolveSTEP(part, 3, p + GkVector3d(0, 0, 0), 1e-9, nullptr, 0, found), 1000)
        << reports.Text();
    EXPECT_NEAR(s->GetEndAngleDeg(), 180.0, 0.0);
    ASSERT_GE(found.GetSize(), 1ul);
    EXPECT_NEAR(found[0].m_sStart.m_dParameters[0], 60.0, 1e-6);
    EXPECT_NEAR(found[0].m_sStart.m_dParameters[1], 0.5, 1e-6);
    // An unknown operation is asserted, and the solve goes on to the net's
    // solver, which answers for itself.
    reports.Clear();
    GkSolutionArray again(8, buffer);
    s->GlobalPointSolveSTEP(part, 9, p, 1e-9, nullptr, 0, again);
    EXPECT_GE(reports.Count(1005), 1u);
    EXPECT_NE(reports.Text().find("GK_ASSERT"), std::string::npos);
    // No polar conversion on a canonical surface: declined without a report.
    reports.Clear();
    GkSolutionArray fast(8, buffer);
    EXPECT_EQ(s->DropPointFast(s->GetNaturalUVDomain(), 3, p, nullptr, 1e-9, nullptr, 0, fast), 1001);
    EXPECT_EQ(reports.Text(), "");
    GkSurfOfRevolution* found2 = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(ctx, s.get(), found2, 1.0), 1);
    std::unique_ptr<GkSurfOfRevolution> recognised(found2);
    ASSERT_EQ(found2->DropPointFast(found2->GetNaturalUVDomain(), 3, p + 0.1 * GkVector3d(0, 0, 1), nullptr, 1e-9,
                                    nullptr, 0, fast),
              1000)
        << reports.Text();
    ASSERT_GE(fast.GetSize(), 1ul);
    GkVector3d q;
    ASSERT_EQ(
        found2->EvaluatePoint(GkVector2d(fast[0].m_sStart.m_dParameters[0], fast[0].m_sStart.m_dParameters[1]), q),
        1000);
    // The foot of the perpendicular: the offset is square to the ruling.
    GkVector3d const ruling(std::cos(kPi / 3) / 3.0, std::sin(kPi / 3) / 3.0, 1.0);
    EXPECT_NEAR((p + GkVector3d(0, 0, 0.1) - q).Dot(ruling), 0.0, 1e-7);
}

// Trimming the net re-bases the STEP domain on the trimmed box.
TEST_F(RevolutionTest, TrimmingFollowsTheNet)
{
    std::unique_ptr<GkSurfOfRevolution> s(Revolve(Segment(GkVector3d(1, 0, 0), GkVector3d(2, 0, 3)), o, z));
    ASSERT_TRUE(s);
    GkExtent2d const natural = s->GetNaturalUVDomain();
    GkExtent2d outside(natural.m_vMin, GkVector2d(natural.m_vMax.x + 1.0, natural.m_vMax.y));
    EXPECT_EQ(s->TrimWithDomain(outside), 1001);
    GkExtent2d same = natural;
    EXPECT_EQ(s->TrimWithDomain(same), 1000);
    GkExtent2d box(natural.Evaluate(0.0, 0.25), natural.Evaluate(0.5, 1.0));
    ASSERT_EQ(s->TrimWithDomain(box), 1000) << reports.Text();
    GkExtent2d const step = s->GetSTEPUVDomain();
    EXPECT_NEAR(step.m_vMin.x, 0.0, 1e-9);
    EXPECT_NEAR(step.m_vMax.x, 180.0, 1e-6);
    GkVector3d p, q;
    GkExtent2d const now = s->GetNaturalUVDomain();
    ASSERT_EQ(s->EvaluatePoint(now.m_vMax, p), 1000);
    ASSERT_EQ(s->EvaluateSTEPPoint(step.m_vMax, q), 1000);
    EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
    ASSERT_EQ(s->EvaluatePoint(now.m_vMin, p), 1000);
    ASSERT_EQ(s->EvaluateSTEPPoint(step.m_vMin, q), 1000);
    EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
}

} // namespace

namespace {

// Every number of a net and of the STEP form, bit for bit.
void ExpectSameSurface(const GkSurfOfRevolution& a, const GkSurfOfRevolution& b, const char* what)
{
    SCOPED_TRACE(what);
    unsigned long du[2] = {0, 0}, dv[2] = {0, 0};
    GkContext const& ctx = *a.GetContext();
    GkTA<GkVector3d> points[2] = {GkTA<GkVector3d>(ctx), GkTA<GkVector3d>(ctx)};
    GkTA<unsigned long> um[2] = {GkTA<unsigned long>(ctx), GkTA<unsigned long>(ctx)};
    GkTA<unsigned long> vm[2] = {GkTA<unsigned long>(ctx), GkTA<unsigned long>(ctx)};
    GkTA<double> uk[2] = {GkTA<double>(ctx), GkTA<double>(ctx)}, vk[2] = {GkTA<double>(ctx), GkTA<double>(ctx)};
    GkTA<double> w[2] = {GkTA<double>(ctx), GkTA<double>(ctx)};
    GkBSplineSurfaceForm form[2];
    GkKnotType type[2];
    const GkSurfOfRevolution* s[2] = {&a, &b};
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(s[k]->GkBSplineSurface::GetCanonical(du[k], dv[k], points[k], form[k], um[k], vm[k], uk[k], vk[k], type[k], w[k]),
                  1000);
    EXPECT_EQ(du[0], du[1]);
    EXPECT_EQ(dv[0], dv[1]);
    EXPECT_EQ(form[0], form[1]);
    EXPECT_EQ(type[0], type[1]);
    auto same = [](const void* p, const void* q, size_t bytes) { return bytes == 0 || std::memcmp(p, q, bytes) == 0; };
    ASSERT_EQ(points[0].GetSize(), points[1].GetSize());
    EXPECT_TRUE(same(&points[0][0], &points[1][0], sizeof(GkVector3d) * points[0].GetSize()));
    ASSERT_EQ(w[0].GetSize(), w[1].GetSize());
    EXPECT_TRUE(same(&w[0][0], &w[1][0], sizeof(double) * w[0].GetSize()));
    ASSERT_EQ(uk[0].GetSize(), uk[1].GetSize());
    EXPECT_TRUE(same(&uk[0][0], &uk[1][0], sizeof(double) * uk[0].GetSize()));
    ASSERT_EQ(vk[0].GetSize(), vk[1].GetSize());
    EXPECT_TRUE(same(&vk[0][0], &vk[1][0], sizeof(double) * vk[0].GetSize()));
    ASSERT_EQ(um[0].GetSize(), um[1].GetSize());
    for (unsigned long i = 0; i < um[0].GetSize(); ++i)
        EXPECT_EQ(um[0][i], um[1][i]);
    ASSERT_EQ(vm[0].GetSize(), vm[1].GetSize());
    for (unsigned long i = 0; i < vm[0].GetSize(); ++i)
        EXPECT_EQ(vm[0][i], vm[1][i]);
    GkExtent2d const stepA = a.GetSTEPUVDomain(), stepB = b.GetSTEPUVDomain();
    EXPECT_TRUE(same(&stepA, &stepB, sizeof stepA));
    GkExtent2d const natA = a.GetNaturalUVDomain(), natB = b.GetNaturalUVDomain();
    EXPECT_TRUE(same(&natA, &natB, sizeof natA));
    GkExtent1d const genA = a.GetGenCurve()->GetSTEPInterval(), genB = b.GetGenCurve()->GetSTEPInterval();
    EXPECT_TRUE(same(&genA, &genB, sizeof genA));
}

} // namespace

// A surface made for its sweep at once is the canonical full turn with its
// domain adjusted after: profiles of each kind (plain and analytic segments,
// an analytic line, an arc), sweeps from part turns to the full turn, axes
// through the origin and beside it.
TEST_F(RevolutionTest, SweepAtOnceIsTheAdjustedFullTurn)
{
    struct Case {
        int profile; // 0 segment, 1 analytic segment, 2 line, 3 arc
        double sweep;
        GkVector3d axisPoint, axis;
    };
    Case const cases[] = {
        {0, 90.0, {0, 0, 0}, {0, 0, 1}},        {0, 37.5, {0.25, -1, 0}, {0, 0, 1}},
        {1, 180.0, {0, 0, 0}, {0, 0, 1}},       {1, 359.999, {0, 0, 2}, {0, 0, -1}},
        {2, 90.0, {0, 0, 0}, {0, 0, 1}},        {2, 270.25, {0, 0.5, 0}, {0, 0.6, 0.8}},
        {2, 360.0, {0, 0, 0}, {0, 0, 1}},       {3, 45.0, {0, 0, 0}, {0, 0, 1}},
        {3, 360.0, {0, 0, 1}, {0, 0, 1}},       {3, 123.456, {0.1, 0.2, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        auto profile = [&]() -> GkBSplineCurve* {
            GkVector3d const a(1, 0, 0), b(2, 0, 3);
            if (c.profile == 2) {
                GkVector3d along = b - a;
                double const length = along.Length();
                along.Unitize();
                return new (ctx) GkLine(a, along, GkExtent1d(0.0, length), 1.0, 3);
            }
            return c.profile == 3 ? Arc(0.5, 1.5, -60.0, 60.0) : Segment(a, b, c.profile);
        };
        std::string const what = "profile " + std::to_string(c.profile) + " sweep " + std::to_string(c.sweep);
        GkSurfOfRevolution* adjusted = nullptr;
        ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, profile(), c.axisPoint, c.axis, adjusted), 1000) << what;
        std::unique_ptr<GkSurfOfRevolution> keepAdjusted(adjusted);
        GkExtent2d step = adjusted->GetSTEPUVDomain();
        step.SetMinMax(step.GetMin(), GkVector2d(c.sweep, step.GetMax().y));
        ASSERT_EQ(adjusted->AdjustSTEPUVDomain(step), 1000) << what;
        GkSurfOfRevolution* swept = nullptr;
        ASSERT_EQ(GkSurfOfRevolution::CreateCanonicalSweep(ctx, profile(), c.axisPoint, c.axis, c.sweep, swept), 1000)
            << what << reports.Text();
        std::unique_ptr<GkSurfOfRevolution> keepSwept(swept);
        if (c.sweep < 359.0)
            EXPECT_EQ(swept->GetEndAngleDeg(), c.sweep) << what;
        ExpectSameSurface(*adjusted, *swept, what.c_str());
    }
}
