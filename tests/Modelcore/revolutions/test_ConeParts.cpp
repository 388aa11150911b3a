// Cones and cylinders: recognition, offsets, inside-out parameters and the
// closed-form intersections with planes, cones and surfaces of revolution.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEllipse.h"
#include "GkPlane.h"
#include "GkSurfOfRevolution.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

struct Section {
    explicit Section(GkContext& ctx) : curves(ctx), types(ctx) {}
    ~Section()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
    GkTA<GkCurve*> curves;
    GkTA<GkTsectCurveType> types;
    int fallback = -1;
};

class ConePartsTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    int const edges[2] = {0, 0};

    long ConeCone(const GkCone& a, const GkCone& b, Section& s, const double* tol = nullptr)
    {
        return a.IntersectWithCone(ctx, a.GetSTEPUVDomain(), b, b.GetSTEPUVDomain(), edges, tol, nullptr, s.fallback,
                                   &s.curves, nullptr, nullptr, &s.types, nullptr);
    }

    static std::vector<GkVector3d> Samples(const GkCurve& c, int n = 8)
    {
        std::vector<GkVector3d> out;
        GkExtent1d const I = c.GetNaturalInterval();
        for (int i = 0; i <= n; ++i) {
            GkVector3d p;
            EXPECT_EQ(c.EvaluatePoint(I.Evaluate(double(i) / n), p), 1000);
            out.push_back(p);
        }
        return out;
    }
};

// ---- recognition and offsets -------------------------------------------------------------

TEST_F(ConePartsTest, ConeRecognisedInItsOwnNet)
{
    // Bottom radius 1 at height 0, radius 2 at height 2, turning 0 to 270.
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(GkVector3d(1, 2, 3), x, y, 1.0, 2.0, 0.0, 270.0, 2.0, 0, 0, 0));
    ASSERT_EQ(cone->MakeNurb(), 1000) << reports.Text();
    GkCone* found = nullptr;
    ASSERT_EQ(GkCone::IsNurbSurfaceCone(ctx, cone.get(), found, 1.0), 1) << reports.Text();
    std::unique_ptr<GkCone> own(found);
    GkAxis2Placement frame;
    double radius = 0.0, angle = 0.0;
    ASSERT_EQ(found->GetCanonical(frame, radius, angle), 1000);
    EXPECT_NEAR((frame.GetOrigin() - GkVector3d(1, 2, 3)).Length(), 0.0, 1e-9);
    EXPECT_NEAR(radius, 1.0, 1e-9);
    EXPECT_NEAR(angle, std::atan2(1.0, 2.0) * 180.0 / kPi, 1e-9);
    EXPECT_EQ(found->GetInsideOut(), 0);
    EXPECT_TRUE(found->HavePolarConversion());
    GkExtent2d const step = found->GetSTEPUVDomain();
    EXPECT_NEAR(step.m_vMin.x, 0.0, 1e-9);
    EXPECT_NEAR(step.m_vMax.x, 270.0, 1e-6);
    EXPECT_NEAR(step.m_vMax.y, 2.0, 1e-9);
    EXPECT_EQ(found->IsCylinder(), 0);
    // A cylinder's net is a cone of half angle 0; an inside-out net is flagged.
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(o, x, y, 3.0, 0.0, 360.0, 4.0, 0, 1, 0));
    ASSERT_EQ(cylinder->MakeNurb(), 1000);
    ASSERT_EQ(GkCone::IsNurbSurfaceCone(ctx, cylinder.get(), found, 1.0), 1);
    EXPECT_EQ(found->IsCylinder(), 1);
    EXPECT_EQ(found->GetInsideOut(), 1);
    EXPECT_NEAR(found->GetBotRadius(), 3.0, 1e-9);
    delete found;
    // A pointed cone runs into its apex: not recognised, nothing reported.
    std::unique_ptr<GkCone> pointed(new (ctx) GkCone(o, x, y, 1.0, 0.0, 0.0, 360.0, 1.0, 0, 0, 0));
    ASSERT_EQ(pointed->MakeNurb(), 1000);
    reports.Clear();
    found = reinterpret_cast<GkCone*>(0x1);
    EXPECT_EQ(GkCone::IsNurbSurfaceCone(ctx, pointed.get(), found, 1.0), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(reports.Text(), "");
}

TEST_F(ConePartsTest, OffsetOfAConeIsAConeOfTheSameHalfAngle)
{
    struct Case {
        double bottom, top, d;
        int made;
        double expectBottom;
    } const cases[] = {
        {2.0, 2.0, 0.5, 1, 2.5},  // cylinder outwards
        {2.0, 2.0, -0.5, 1, 1.5}, // cylinder inwards
        {2.0, 2.0, -2.0, 0, 0.0}, // onto the axis: nothing
        {1.0, 2.0, 0.25, 1, 0.0}, // cone: radius checked below
    };
    for (auto const& c : cases) {
        std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, c.bottom, c.top, 0.0, 180.0, 2.0, 0, 0, 0));
        GkTA<GkSurface*> out(ctx);
        ASSERT_EQ(cone->CreateOffsetSurface(ctx, c.d, 1e-6, out), 1000) << reports.Text();
        ASSERT_EQ(out.GetSize(), unsigned(c.made)) << c.d;
        if (!c.made)
            continue;
        std::unique_ptr<GkSurface> offset(out[0]);
        ASSERT_TRUE(offset->IsKindOf(15012)) << offset->GetType();
        GkCone const& made = static_cast<const GkCone&>(*offset);
        EXPECT_NEAR(made.GetHalfAngle(), cone->GetHalfAngle(), 1e-9);
        EXPECT_NEAR(made.GetEndAngleDeg() - made.GetStartAngleDeg(), 180.0, 1e-6);
        if (c.bottom == c.top) {
            EXPECT_EQ(offset->GetType(), 15013);
            EXPECT_NEAR(made.GetBotRadius(), c.expectBottom, 1e-9);
        }
        // Every point of the offset is |d| from the cone.
        GkExtent2d const natural = offset->GetNaturalUVDomain();
        double const a = cone->GetHalfAngle() * kPi / 180.0;
        for (int i = 0; i <= 4; ++i) {
            GkVector3d p;
            ASSERT_EQ(offset->EvaluatePoint(natural.Evaluate(i / 4.0, 0.5), p), 1000);
            double const r = std::hypot(p.x, p.y);
            // Distance of (r, z) from the ruling r = 1 + tan(a) z in the profile plane.
            double const gap = (r - c.bottom - std::tan(a) * p.z) * std::cos(a);
            EXPECT_NEAR(gap, c.d, 1e-9);
        }
    }
}

// ---- inside-out cones turn clockwise ---------------------------------------------------

TEST_F(ConePartsTest, InsideOutConeMeasuresItsAnglesClockwise)
{
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 90.0, 1.0, 0, 1, 0));
    ASSERT_EQ(cylinder->MakeNurb(), 1000);
    GkVector3d p;
    ASSERT_EQ(cylinder->EvaluateSTEPPoint(GkVector2d(90.0, 0.5), p), 1000);
    EXPECT_NEAR((p - GkVector3d(0, -1, 0.5)).Length(), 0.0, 1e-12);
    GkVector3d d[4];
    ASSERT_EQ(cylinder->EvaluateSTEP(GkVector2d(0.0, 0.0), 1, 1, 0, 0, 0, d), 1000);
    EXPECT_NEAR((d[2] - GkVector3d(0, -kPi / 180.0, 0)).Length(), 0.0, 1e-15);
    // The net's end and the STEP end are the same point; inversion returns 90.
    GkExtent2d const natural = cylinder->GetNaturalUVDomain();
    GkVector3d q;
    ASSERT_EQ(cylinder->EvaluatePoint(GkVector2d(natural.m_vMax.x, natural.m_vMin.y), q), 1000);
    EXPECT_NEAR((q - GkVector3d(0, -1, 0)).Length(), 0.0, 1e-12);
    GkVector2d uv;
    GkLocationType where;
    ASSERT_EQ(cylinder->STEPInversion(cylinder->GetSTEPUVDomain(), GkVector3d(0, -1, 0.25), 1e-9, uv, where), 1000);
    EXPECT_NEAR(uv.x, 90.0, 1e-9);
    EXPECT_NEAR(uv.y, 0.25, 1e-12);
    // The directrix turns the same way.
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(cylinder->CreateDirectrixFromPoint(ctx, GkVector3d(1, 0, 0.5), 1e-9, circle), 1000);
    std::vector<GkVector3d> const pts = Samples(*circle, 2);
    delete circle;
    EXPECT_NEAR((pts[2] - GkVector3d(0, -1, 0.5)).Length(), 0.0, 1e-12);
}

// Points past the apex of a double cone invert onto the far nappe.
TEST_F(ConePartsTest, InversionPastTheApex)
{
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 2.0, 45.0, 0, 0));
    struct Case {
        double u, v;
    } const cases[] = {{30.0, 1.0}, {30.0, -3.0}, {250.0, -5.0}};
    for (auto const& c : cases) {
        GkVector3d p;
        ASSERT_EQ(cone->EvaluateSTEPPoint(GkVector2d(c.u, c.v), p), 1000);
        GkVector2d uv;
        GkLocationType where;
        ASSERT_EQ(cone->STEPInversion(cone->GetSTEPUVDomain(), p, 1e-9, uv, where), 1000);
        EXPECT_NEAR(uv.x, c.u, 1e-9) << c.v;
        EXPECT_NEAR(uv.y, c.v, 1e-9) << c.v;
    }
    // The default height range runs through the apex: the net covers both
    // nappes of the double cone, |radius| = |2 + h|.
    ASSERT_EQ(cone->MakeNurb(), 1000) << reports.Text();
    GkExtent2d const natural = cone->GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i) {
        for (double f : {0.0, 0.25, 0.4999999, 0.5000001, 0.75, 1.0}) {
            GkVector2d const uv = cone->GetSwapUV() ? natural.Evaluate(f, i / 4.0) : natural.Evaluate(i / 4.0, f);
            GkVector3d p;
            ASSERT_EQ(cone->EvaluatePoint(uv, p), 1000);
            EXPECT_NEAR(std::hypot(p.x, p.y), std::fabs(2.0 + p.z), 1e-9 * (1.0 + std::fabs(p.z))) << f;
        }
    }
}

// The angle comes from the candidates of the point's half-plane (a point near
// the seam of a full turn lies on it), the height from the point's foot on the
// axis, and a point within tolerance of the axis is the singular point.
TEST_F(ConePartsTest, InversionTakesCandidateAnglesAndTheFootOnTheAxis)
{
    double const a357 = 357.0 * kPi / 180.0;
    // Radius 1 at height 0, half angle 45: radius 1 + h.
    std::unique_ptr<GkCone> full(new (ctx) GkCone(o, x, y, 1.0, 45.0, 0, 0));
    // Radius 1 at height 0 to 2 at height 1, over half a turn.
    std::unique_ptr<GkCone> half(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 180.0, 1.0, 0, 0, 0));
    double const tol = 1e-6;
    reports.Clear();
    struct Case {
        const GkCone* cone;
        GkVector3d p;
        long status;
        double u, v;
        GkLocationType where;
    } const cases[] = {
        {full.get(), GkVector3d(2 * std::cos(a357), 2 * std::sin(a357), 1), 1000, 357, 1, 1},
        {full.get(), GkVector3d(0, 2, 1), 1000, 90, 1, 4},
        {full.get(), GkVector3d(0, 0, 0.7), 1000, 0, 0.7, 0},    // on the axis
        {full.get(), GkVector3d(5e-7, 0, 0.7), 1000, 0, 0.7, 0}, // within tol of it
        {half.get(), GkVector3d(0, 1.5, 0.5), 1000, 90, 0.5, 4},
        {half.get(), GkVector3d(0, 0, 0.5), 1000, 180, 0.5, 0},  // on the axis: the end angle
        {half.get(), GkVector3d(1.5 * std::cos(-kPi / 6), 1.5 * std::sin(-kPi / 6), 0.5), 1001, 0, 0, 4},
    };
    for (auto const& c : cases) {
        GkVector2d uv(-1, -1);
        GkLocationType where = -1;
        ASSERT_EQ(c.cone->STEPInversion(c.cone->GetSTEPUVDomain(), c.p, tol, uv, where), c.status)
            << c.p.x << " " << c.p.y << " " << c.p.z;
        if (c.status != 1000)
            continue;
        EXPECT_NEAR(uv.x, c.u, 1e-9) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_NEAR(uv.y, c.v, 1e-12) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(where, c.where) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    EXPECT_TRUE(reports.codes.empty()); // an angle outside the range answers 1001 unreported
}

// A point within tolerance beyond an end circle makes that very circle;
// farther away there is no circle of the cone.
TEST_F(ConePartsTest, DirectrixNearAnEndCircleIsThatCircle)
{
    // Radius 1 at height 0 to 2 at height 1, a full turn.
    std::unique_ptr<GkCone> cone(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 1.0, 0, 0, 0));
    double const tol = 1e-6;
    struct Case {
        GkVector3d p;
        long status;
        double height, radius;
    } const cases[] = {
        {GkVector3d(2, 0, 1 + 0.5e-6), 1000, 1, 2},  // just above the top
        {GkVector3d(1, 0, -0.5e-6), 1000, 0, 1},     // just below the bottom
        {GkVector3d(1.5, 0, 0.5), 1000, 0.5, 1.5},   // between
        {GkVector3d(2, 0, 1 + 1e-3), 1001, 0, 0},    // beyond tolerance
    };
    for (auto const& c : cases) {
        reports.Clear();
        GkBSplineCurve* circle = nullptr;
        ASSERT_EQ(cone->CreateDirectrixFromPoint(ctx, c.p, tol, circle), c.status) << c.p.z;
        std::unique_ptr<GkBSplineCurve> own(circle);
        if (c.status != 1000) {
            EXPECT_EQ(circle, nullptr);
            EXPECT_EQ(reports.Count(1001), 1);
            continue;
        }
        ASSERT_NE(circle, nullptr);
        for (GkVector3d const& q : Samples(*circle)) {
            EXPECT_NEAR(q.z, c.height, 1e-12) << c.p.z;
            EXPECT_NEAR(std::hypot(q.x, q.y), c.radius, 1e-12) << c.p.z;
        }
    }
}

// ---- cone / plane --------------------------------------------------------------------------

TEST_F(ConePartsTest, BoundedPlaneAwayFromTheConeMeetsNothing)
{
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 2.0, 0, 0, 0));
    // A square perpendicular to the axis at height 1, but 10 to the side.
    std::unique_ptr<GkPlane> far(new (ctx) GkPlane(GkVector3d(10, 0, 1), x, y, GkVector2d(1, 1), Box(-1, -1, 1, 1)));
    Section s(ctx);
    ASSERT_EQ(cylinder->IntersectWithPlane(ctx, cylinder->GetSTEPUVDomain(), *far, far->GetSTEPUVDomain(), edges,
                                           nullptr, nullptr, s.fallback, &s.curves, nullptr, nullptr, &s.types,
                                           nullptr),
              1000);
    EXPECT_EQ(s.fallback, 0);
    EXPECT_EQ(s.curves.GetSize(), 0ul);
    // The same square over the axis cuts the circle.
    std::unique_ptr<GkPlane> near(new (ctx) GkPlane(GkVector3d(0, 0, 1), x, y, GkVector2d(1, 1), Box(-2, -2, 2, 2)));
    Section t(ctx);
    ASSERT_EQ(cylinder->IntersectWithPlane(ctx, cylinder->GetSTEPUVDomain(), *near, near->GetSTEPUVDomain(), edges,
                                           nullptr, nullptr, t.fallback, &t.curves, nullptr, nullptr, &t.types,
                                           nullptr),
              1000);
    ASSERT_EQ(t.curves.GetSize(), 1ul);
}

// The section across the axis of a quarter cylinder runs over the quarter
// itself, whichever way the cylinder turns.
TEST_F(ConePartsTest, PlaneAcrossAQuarterCylinderGivesItsOwnQuarterArc)
{
    std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(0, 0, 0.5), x, y, GkVector2d(1, 1), Box(-2, -2, 2, 2)));
    for (int insideOut = 0; insideOut < 2; ++insideOut) {
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 90.0, 1.0, 0, insideOut, 0));
        Section s(ctx);
        ASSERT_EQ(cylinder->IntersectWithPlane(ctx, cylinder->GetSTEPUVDomain(), *plane, plane->GetSTEPUVDomain(),
                                               edges, nullptr, nullptr, s.fallback, &s.curves, nullptr, nullptr,
                                               &s.types, nullptr),
                  1000)
            << insideOut;
        ASSERT_EQ(s.curves.GetSize(), 1ul) << insideOut;
        // Counter-clockwise from (1, 0) to (0, 1), or clockwise to (0, -1).
        double const side = insideOut ? -1.0 : 1.0;
        std::vector<GkVector3d> const pts = Samples(*s.curves[0], 2);
        EXPECT_NEAR((pts[0] - GkVector3d(1, 0, 0.5)).Length(), 0.0, 1e-12) << insideOut;
        EXPECT_NEAR((pts[1] - GkVector3d(std::sqrt(0.5), side * std::sqrt(0.5), 0.5)).Length(), 0.0, 1e-12)
            << insideOut;
        EXPECT_NEAR((pts[2] - GkVector3d(0, side, 0.5)).Length(), 0.0, 1e-12) << insideOut;
    }
}

// ---- cone / cone -----------------------------------------------------------------------------

TEST_F(ConePartsTest, CoincidentCoaxialCylindersGiveTheEndCirclesOfTheCommonRange)
{
    std::unique_ptr<GkCylinder> a(new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 10.0, 0, 0, 0));
    std::unique_ptr<GkCylinder> b(new (ctx) GkCylinder(GkVector3d(0, 0, 4), x, y, 2.0, 0.0, 360.0, 10.0, 0, 0, 0));
    Section s(ctx);
    ASSERT_EQ(ConeCone(*a, *b, s), 1000) << reports.Text();
    EXPECT_EQ(s.fallback, 0);
    ASSERT_EQ(s.curves.GetSize(), 2ul);
    double const heights[2] = {4.0, 10.0};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.types[i], 3);
        for (GkVector3d const& p : Samples(*s.curves[i])) {
            EXPECT_NEAR(p.z, heights[i], 1e-9);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
        }
    }
    // Anti-parallel: the other runs down from 12 to 2; the circles lie on this one.
    std::unique_ptr<GkCylinder> c(new (ctx) GkCylinder(GkVector3d(0, 0, 12), y, x, 2.0, 0.0, 360.0, 10.0, 0, 0, 0));
    Section t(ctx);
    ASSERT_EQ(ConeCone(*a, *c, t), 1000);
    ASSERT_EQ(t.curves.GetSize(), 2ul);
    EXPECT_NEAR(Samples(*t.curves[0])[3].z, 2.0, 1e-9);
    EXPECT_NEAR(Samples(*t.curves[1])[3].z, 10.0, 1e-9);
    // A cone with itself: nothing to trace, not declined.
    Section u(ctx);
    ASSERT_EQ(ConeCone(*a, *a, u), 1000);
    EXPECT_EQ(u.fallback, 0);
    EXPECT_EQ(u.curves.GetSize(), 0ul);
}

// Coaxial cones of one apex angle whose profiles overlap: the circles at the
// ends of the overlap, type 1.
TEST_F(ConePartsTest, OverlappingCoaxialConesGiveTheEndCirclesOfTheOverlap)
{
    std::unique_ptr<GkCone> a(new (ctx) GkCone(o, x, y, 1.0, 2.0, 0.0, 360.0, 2.0, 0, 0, 0));
    std::unique_ptr<GkCone> b(new (ctx) GkCone(GkVector3d(0, 0, 1), x, y, 1.5, 2.5, 0.0, 360.0, 2.0, 0, 0, 0));
    Section s(ctx);
    ASSERT_EQ(ConeCone(*a, *b, s), 1000) << reports.Text();
    ASSERT_EQ(s.curves.GetSize(), 2ul);
    double const heights[2] = {1.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.types[i], 1);
        GkVector3d const p = Samples(*s.curves[i])[3];
        EXPECT_NEAR(p.z, heights[i], 1e-9);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0 + 0.5 * heights[i], 1e-9);
    }
}

// A non-uniform scale is refused with a report; the cone is unchanged.
TEST_F(ConePartsTest, NonUniformScaleIsRefusedAndReported)
{
    GkAxis2Placement frame;
    ASSERT_EQ(frame.SetCanonical(o, x, y), 1000);
    GkCone* cone = nullptr;
    ASSERT_EQ(GkCone::CreateCanonical(ctx, frame, 1.0, 30.0, cone), 1000);
    std::unique_ptr<GkCone> drop(cone);
    GkAxis2Placement identity;
    GkVector3d const stretch(1, 1, 2);
    reports.Clear();
    EXPECT_EQ(cone->Transform(identity, &stretch), 1001);
    EXPECT_EQ(reports.Count(1001), 1u);
    EXPECT_EQ(cone->GetBotRadius(), 1.0);
    GkVector3d const two(2, 2, 2);
    ASSERT_EQ(cone->Transform(identity, &two), 1000);
    EXPECT_NEAR(cone->GetBotRadius(), 2.0, 1e-12);
    EXPECT_NEAR(cone->GetHalfAngle(), 30.0, 1e-12);
}

TEST_F(ConePartsTest, EqualCylindersWithCrossingAxesMeetInTwoEllipses)
{
    double const r = 1.0;
    std::unique_ptr<GkCylinder> a(new (ctx) GkCylinder(GkVector3d(0, 0, -5), x, y, r, 0.0, 360.0, 10.0, 0, 0, 0));
    // Axis along X through the origin: Z2 = X2 x Y2 = y x z = x.
    std::unique_ptr<GkCylinder> b(new (ctx) GkCylinder(GkVector3d(-5, 0, 0), y, z, r, 0.0, 360.0, 10.0, 0, 0, 0));
    Section s(ctx);
    ASSERT_EQ(ConeCone(*a, *b, s), 1000) << reports.Text();
    EXPECT_EQ(s.fallback, 0);
    ASSERT_EQ(s.curves.GetSize(), 4ul);
    for (unsigned long i = 0; i < 4; ++i) {
        EXPECT_EQ(s.types[i], 1);
        for (GkVector3d const& p : Samples(*s.curves[i])) {
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9); // on the first cylinder
            EXPECT_NEAR(std::hypot(p.y, p.z), r, 1e-9); // on the second
        }
    }
    // A cylinder too short to hold the whole ellipses, |x| <= 0.8, cuts
    // them: on the ellipse (cos t, sin t, +-cos t) the arcs |cos t| <= 0.8
    // are left, two of 180 - 2 acos(0.8) degrees on each.
    std::unique_ptr<GkCylinder> stub(new (ctx) GkCylinder(GkVector3d(-0.8, 0, 0), y, z, r, 0.0, 360.0, 1.6, 0, 0, 0));
    Section w(ctx);
    ASSERT_EQ(ConeCone(*a, *stub, w), 1000);
    EXPECT_EQ(w.fallback, 0);
    ASSERT_EQ(w.curves.GetSize(), 4ul);
    for (unsigned long i = 0; i < 4; ++i) {
        ASSERT_TRUE(w.curves[i]->IsKindOf(14022));
        GkEllipse const* e = static_cast<GkEllipse const*>(w.curves[i]);
        EXPECT_NEAR(e->GetEndAngleDeg() - e->GetStartAngleDeg(), 180.0 - 2.0 * std::acos(0.8) * 180.0 / kPi, 1e-9);
        for (GkVector3d const& p : Samples(*e)) {
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-12);
            EXPECT_NEAR(std::hypot(p.y, p.z), r, 1e-12);
            EXPECT_LE(std::fabs(p.x), 0.8 + 1e-12);
        }
    }
    // One starting at x = 1, where the ellipses only reach its end circle at
    // (1, 0, +-1): nothing.
    std::unique_ptr<GkCylinder> short_(new (ctx) GkCylinder(GkVector3d(1, 0, 0), y, z, r, 0.0, 360.0, 3.0, 0, 0, 0));
    Section v(ctx);
    ASSERT_EQ(ConeCone(*a, *short_, v), 1000);
    EXPECT_EQ(v.fallback, 0);
    EXPECT_EQ(v.curves.GetSize(), 0ul);
    // Unequal radii: declined.
    std::unique_ptr<GkCylinder> thin(new (ctx) GkCylinder(GkVector3d(-5, 0, 0), y, z, 0.5, 0.0, 360.0, 10.0, 0, 0, 0));
    Section t(ctx);
    ASSERT_EQ(ConeCone(*a, *thin, t), 1000);
    EXPECT_EQ(t.fallback, 1);
    EXPECT_EQ(t.curves.GetSize(), 0ul);
    // Cylinders whose boxes lie apart by more than the tolerance: nothing, not declined.
    std::unique_ptr<GkCylinder> away(new (ctx) GkCylinder(GkVector3d(20, 20, 20), y, z, r, 0.0, 360.0, 3.0, 0, 0, 0));
    Section u(ctx);
    ASSERT_EQ(ConeCone(*a, *away, u), 1000);
    EXPECT_EQ(u.fallback, 0);
    EXPECT_EQ(u.curves.GetSize(), 0ul);
}

} // namespace
