// The knots-stepping blend between two planes meeting at a right angle, its
// profile search, the alignment of the control rows next to the ends and
// the input it refuses.

#include "GkAxis2Placement.h"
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

// The strip of width 1 in the corner between the floor z = 0 (y >= 0) and
// the wall y = 0 (z >= 0), along x from 0 to 4. The floor is S(u, v) =
// (-1 + 6 v, 4 u, 0), the wall (-1 + 6 v, 0, 4 u): the contact line y = 1 and
// the rail z = 1 both lie at u = 1/4, v = (x + 1) / 6.
class KnotsStepping : public ::testing::Test {
protected:
    GkContext ctx {1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> surfaces;
    std::vector<std::unique_ptr<GkBlendSection>> sections;
    GkBSplineSurface* floor = nullptr;
    GkBSplineSurface* wall = nullptr;

    void SetUp() override
    {
        floor = Bilinear({-1, 0, 0}, {-1, 4, 0}, {5, 0, 0}, {5, 4, 0});
        wall = Bilinear({-1, 0, 0}, {-1, 0, 4}, {5, 0, 0}, {5, 0, 4});
    }
    GkBSplineSurface* Bilinear(GkVector3d const& p00, GkVector3d const& p10, GkVector3d const& p01,
                               GkVector3d const& p11)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, p00, p10, p01, p11, s));
        surfaces.emplace_back(s);
        return s;
    }
    GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
    {
        GkTA<GkVector3d> p(0, nullptr, 0);
        p.Add(a);
        p.Add(b);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 1, p, nullptr, 0, c));
        curves.emplace_back(c);
        return c;
    }
    // The faired blend of the given degree (3 or 5) from (x, 1, 0) leaving
    // along -y to (x, 0, 1) arriving along +z, flat at both ends.
    GkBSplineCurve* CrossSection(double x, unsigned long degree = 3)
    {
        GkTA<GkVector3d> p(0, nullptr, 0), t(0, nullptr, 0), d(0, nullptr, 0);
        p.Add(GkVector3d(x, 1, 0));
        p.Add(GkVector3d(x, 0, 1));
        t.Add(GkVector3d(0, -1, 0));
        t.Add(GkVector3d(0, 0, 1));
        d.Add(GkVector3d(0, 0, 0));
        d.Add(GkVector3d(0, 0, 0));
        GkTA<GkVector3d>* second = degree == 5 ? &d : nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::FairBlendCurveDerivatives(p, t, second, 0));
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000,
                  GkBSplineCurve::CreateInterpolatingCurve(ctx, (GkCurveParameterizationType)0, 3, degree, p, t, second,
                                                           0, c));
        curves.emplace_back(c);
        return c;
    }
    GkBlendSection* Section(GkBSplineCurve* uv, GkSurface* s, GkBSplineCurve* c)
    {
        sections.emplace_back(new GkBlendSection(uv, s, c, 0, GK_CROSS_BOUNDARY_FIRST));
        return sections.back().get();
    }
    GkBSplineCurve* Polyline(std::vector<GkVector3d> const& points)
    {
        GkTA<GkVector3d> p(0, nullptr, 0);
        for (auto const& q : points)
            p.Add(q);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 1, p, nullptr, 0, c));
        curves.emplace_back(c);
        return c;
    }
    GkBlendSection* Contact()
    {
        return Section(Line({0.25, 1.0 / 6, 0}, {0.25, 5.0 / 6, 0}), floor, Line({0, 1, 0}, {4, 1, 0}));
    }
    GkBlendSection* Rail()
    {
        return Section(Line({0.25, 1.0 / 6, 0}, {0.25, 5.0 / 6, 0}), wall, Line({0, 0, 1}, {4, 0, 1}));
    }
    GkBlendSection* End(GkBSplineCurve* c, GkSurface* s = nullptr) { return Section(nullptr, s, c); }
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

} // namespace

// The strip meets both planes along the contact line and the rail with
// their normals, and every cross section is the end section moved along x.
// A rail of one span gets stations at its quarters; one of two spans keeps
// its three knots. The strip runs its stations along u with a knot of the
// degree next to each end; with a single span in u the two are one.
TEST_F(KnotsStepping, StripBetweenTwoPlanes)
{
    struct Case {
        unsigned long degree;
        int spans;
        unsigned long profiles;
        std::vector<double> knots;
        std::vector<unsigned long> multiplicities;
    } const cases[] = {
        {3, 1, 5, {0, 1, 2, 3, 4}, {4, 3, 1, 3, 4}},
        {5, 1, 5, {0, 1, 2, 3, 4}, {4, 3, 1, 3, 4}},
        {3, 3, 4, {0, 2, 4}, {4, 3, 4}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.degree * 10 + c.spans);
        unsigned long const degree = c.degree;
        GkBlendSection* contact = Contact();
        GkBlendSection* rail = c.spans == 1
            ? Rail()
            : Section(Polyline({{0.25, 1.0 / 6, 0}, {0.25, 7.0 / 18, 0}, {0.25, 11.0 / 18, 0}, {0.25, 5.0 / 6, 0}}),
                      wall, Polyline({{0, 0, 1}, {4.0 / 3, 0, 1}, {8.0 / 3, 0, 1}, {4, 0, 1}}));
        GkBSplineCurve* start = CrossSection(0, degree);
        GkBlendSurface builder(contact, rail, End(start), End(CrossSection(4, degree)), 1e-4, 1.0, 0.0, 0.0);
        builder.SetNumberRailSteps(6);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, builder.CreateKnotsSteppingBlend(ctx, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(2u, builder.GetCrossCurves().GetSize());
        ASSERT_EQ(c.profiles, builder.GetProfileCurves().GetSize());
        EXPECT_EQ(degree, builder.GetProfileCurves()[1]->GetDegree());
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> multiplicities(0, nullptr, 0);
        ASSERT_EQ(1000, surface->GetKnots(0, knots, &multiplicities));
        ASSERT_EQ(c.knots.size(), knots.GetSize());
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            EXPECT_NEAR(c.knots[i], knots[i], 1e-9) << i;
            EXPECT_EQ(c.multiplicities[i], multiplicities[i]) << i;
        }
        EXPECT_EQ(degree + 1, surface->GetNumberControlPoints(1));
        for (int k = 0; k <= 20; ++k) {
            double const x = 4.0 * k / 20.0;
            SCOPED_TRACE(x);
            GkVector2d uv;
            EXPECT_LT(Foot(*surface, GkVector3d(x, 1, 0), uv), 1e-4);
            EXPECT_GT(std::fabs(UnitNormal(*surface, uv).z), std::cos(0.5 * kDegree));
            EXPECT_LT(Foot(*surface, GkVector3d(x, 0, 1), uv), 1e-4);
            EXPECT_GT(std::fabs(UnitNormal(*surface, uv).y), std::cos(0.5 * kDegree));
            for (int i = 1; i < 4; ++i) {
                GkVector3d p;
                ASSERT_EQ(1000, start->EvaluatePointNormalized(i / 4.0, p));
                EXPECT_LT(Foot(*surface, GkVector3d(x, p.y, p.z), uv), 1e-4) << i;
            }
        }
    }
}

// Refused before anything is made: no rail steps to iterate, end sections
// that are an arc or a line (the stepping takes blends of degree 3 to 7
// only) or of different kinds, silently; a first section without its
// surface with a report. A point at the far end is accepted.
TEST_F(KnotsStepping, RefusalsAndPointEnd)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(0, 1, 1), GkVector3d(0, 0, -1), GkVector3d(0, -1, 0)));
    GkBSplineCurve* arc = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 0.0, 90.0, (GkNurbCircleParam)0, arc));
    curves.emplace_back(arc);
    GkBSplineCurve* line = Line({0, 1, 0}, {0, 0, 1});
    GkBSplineCurve* point = Line({4, 0.5, 0.5}, {4, 0.5, 0.5});
    struct Case {
        char const* name;
        unsigned long steps;
        GkBSplineCurve *third, *fourth;
        bool bare; // the first section without surface
        long code;
        int reports;
    } const cases[] = {
        {"no steps", 0, CrossSection(0), CrossSection(4), false, 1001, 0},
        {"arc", 6, arc, arc, false, 1001, 0},
        {"line", 6, line, line, false, 1001, 0},
        {"kinds differ", 6, CrossSection(0), CrossSection(4, 5), false, 1001, 0},
        {"bare", 6, CrossSection(0), CrossSection(4), true, 1006, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        GkBlendSection* contact = c.bare ? Section(nullptr, nullptr, Line({0, 1, 0}, {4, 1, 0})) : Contact();
        GkBlendSurface builder(contact, Rail(), End(c.third), End(c.fourth), 1e-4, 1.0, 0.0, 0.0);
        builder.SetNumberRailSteps(c.steps);
        ReportCapture reports;
        GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&builder);
        EXPECT_EQ(c.code, builder.CreateKnotsSteppingProfileCurves(ctx));
        EXPECT_EQ(1001, builder.CreateKnotsSteppingBlend(ctx, surface));
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(c.reports * 2, (int)reports.codes.size());
        EXPECT_EQ(0u, builder.GetProfileCurves().GetSize());
        EXPECT_EQ(0u, builder.GetCrossCurves().GetSize());
    }
    GkBlendSurface builder(Contact(), Rail(), End(CrossSection(0)), End(point), 1e-4, 1.0, 0.0, 0.0);
    builder.SetNumberRailSteps(6);
    ReportCapture reports;
    ASSERT_EQ(1000, builder.CreateKnotsSteppingProfileCurves(ctx)) << reports.Text();
    ASSERT_EQ(5u, builder.GetProfileCurves().GetSize());
    EXPECT_TRUE(builder.GetProfileCurves()[4]->IsDegenerate(1e-12));
    EXPECT_FALSE(builder.GetProfileCurves()[3]->IsDegenerate(1e-12));
}

// Rows of four in u (degree 3) and four points in v: the end of row 1 lifted
// off its neighbours' line is moved to where the line from row 0's end
// through it comes closest to row 1's own end tangent line; rows 0 and 3, at
// multiples of the degree, and row 2, already in line, stay. Rational nets
// stay whole; rows of two points give no tangent line and are refused.
TEST_F(KnotsStepping, AlignmentOfRowEnds)
{
    auto make = [&](unsigned long nv, bool rational) {
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<double> weights(0, nullptr, 0);
        for (unsigned long i = 0; i < 4; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                points.Add(i == 1 && j == 0 ? GkVector3d(0, 1, 0.5) : GkVector3d(double(j), double(i), 0.0));
                weights.Add(rational && j == 1 ? 2.0 : 1.0);
            }
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0);
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        uk.Add(0.0);
        uk.Add(1.0);
        um.Add(4);
        um.Add(4);
        vk.Add(0.0);
        vk.Add(1.0);
        vm.Add(nv);
        vm.Add(nv);
        GkBSplineSurface* made = nullptr;
        EXPECT_EQ(1000,
                  GkBSplineSurface::CreateCanonical(ctx, 3, nv - 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk,
                                                    vk, (GkKnotType)1, rational ? &weights : nullptr, nullptr, made));
        return std::unique_ptr<GkBSplineSurface>(made);
    };
    struct Case {
        unsigned long nv;
        bool rational;
        long code;
        bool moved;
    } const cases[] = {{4, false, 1000, true}, {4, true, 1000, false}, {2, false, 1001, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.nv * 10 + c.rational);
        auto surface = make(c.nv, c.rational), original = make(c.nv, c.rational);
        ReportCapture reports;
        EXPECT_EQ(c.code, my_fix_control_points_alignment(surface.get(), 1e-3));
        for (unsigned long i = 0; i < 4; ++i)
            for (unsigned long j = 0; j < c.nv; ++j) {
                GkVector3d p, q;
                double w = 0.0;
                ASSERT_EQ(1000, surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, p, w));
                ASSERT_EQ(1000, original->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, q, w));
                if (c.moved && i == 1 && j == 0)
                    EXPECT_NEAR(0.0, p.DistanceBetween(GkVector3d(0, 0.8, 0.4)), 1e-12);
                else
                    EXPECT_EQ(0.0, p.DistanceBetween(q)) << i << " " << j;
            }
    }
}

// On a floor rising as z = 0.2 y the contact line moves off the first
// section: the profiles are solved to where the floor's and the wall's
// tangent lines meet at equal distances, on the floor and tangent to it.
TEST_F(KnotsStepping, ContactSolvedOnTiltedFloor)
{
    GkBSplineSurface* tilted = Bilinear({-1, 0, 0}, {-1, 4, 0.8}, {5, 0, 0}, {5, 4, 0.8});
    GkBlendSection* contact =
        Section(Line({0.25, 1.0 / 6, 0}, {0.25, 5.0 / 6, 0}), tilted, Line({0, 1, 0.2}, {4, 1, 0.2}));
    GkBlendSurface builder(contact, Rail(), End(CrossSection(0)), End(CrossSection(4)), 1e-4, 1.0, 0.0, 0.0);
    builder.SetNumberRailSteps(6);
    GkVector3d point, tangent;
    GkBSplineCurve* profile = nullptr;
    ReportCapture reports;
    ASSERT_EQ(1000, builder.FindProfileAtKnot(ctx, 0.5, 3, 1.0, point, tangent, profile)) << reports.Text();
    std::unique_ptr<GkBSplineCurve> own(profile);
    // The wall's tangent line from (2, 0, 1) runs down to the edge corner C
    // at (2, 0, 0); the floor's from P runs along the floor to C, as long.
    GkVector2d uv;
    EXPECT_LT(Foot(*tilted, point, uv), 1e-9);
    EXPECT_NEAR(2.0, point.x, 1e-9);
    EXPECT_NEAR(1.0, point.DistanceBetween(GkVector3d(2, 0, 0)), 1e-6);
    // The rail runs x from 0 to 4 over its unit interval.
    EXPECT_NEAR(0.0, tangent.DistanceBetween(GkVector3d(4, 0, 0)), 1e-6);
    GkVector3d a, b;
    ASSERT_EQ(1000, profile->EvaluatePointNormalized(0.0, a));
    ASSERT_EQ(1000, profile->EvaluatePointNormalized(1.0, b));
    EXPECT_NEAR(0.0, a.DistanceBetween(point), 1e-9);
    EXPECT_NEAR(0.0, b.DistanceBetween(GkVector3d(2, 0, 1)), 1e-9);
    // It leaves along the floor, down towards the edge, and arrives up the
    // wall.
    GkVector3d d0[2], d1[2];
    ASSERT_EQ(1000, profile->Evaluate(profile->GetNaturalInterval().GetMin(), 1, 0, d0));
    ASSERT_EQ(1000, profile->Evaluate(profile->GetNaturalInterval().GetMax(), 1, 1, d1));
    EXPECT_NEAR(0.0, d0[1].Dot(GkVector3d(0, -0.2, 1)), 1e-9 * d0[1].Length());
    EXPECT_LT(d0[1].y, 0.0);
    EXPECT_NEAR(0.0, std::hypot(d1[1].x, d1[1].y), 1e-9 * d1[1].Length());
    EXPECT_GT(d1[1].z, 0.0);
}
