// Blend sections, the Coons blend and the skinned blend across sections.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

class BlendSurfaces : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> surfaces;
    std::vector<std::unique_ptr<GkBlendSection>> sections;

    GkBSplineCurve* Bezier(std::vector<GkVector3d> const& points)
    {
        GkTA<GkVector3d> p(0, nullptr, 0);
        for (auto const& q : points)
            p.Add(q);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, points.size() - 1, p, nullptr, 0, c));
        curves.emplace_back(c);
        return c;
    }
    // The plane S(u, v) = a + v (b - a) + u (d + v (e - d)): v runs along the
    // segment a-b, u across it with the direction turning from d to e.
    GkBSplineSurface* Twisted(GkVector3d const& a, GkVector3d const& b, GkVector3d const& d, GkVector3d const& e)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, a, a + d, b, b + e, s));
        surfaces.emplace_back(s);
        return s;
    }
    GkBlendSection* Section(GkBSplineCurve* curve, GkSurface* surface, GkSurfParamType type = 0)
    {
        sections.emplace_back(new GkBlendSection(curve, surface, type, 0));
        return sections.back().get();
    }
};

GkVector3d Normal(GkSurface const& s, GkVector2d const& uv)
{
    GkVector3d n;
    EXPECT_EQ(1000, s.EvaluateNormal(uv, 1, 1, n));
    return n;
}

// The surface point nearest p, with its parameters.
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

} // namespace

// ---- sections ---------------------------------------------------------------------

// Along a twisted plane: the boundary is the plane's v = const... side at
// u = 0, the cross derivative its u partial, flipped with the flag.
TEST_F(BlendSurfaces, SectionEvaluation)
{
    GkBSplineCurve* c = Bezier({{0, 0, 0}, {2, 0, 0}});
    GkBSplineSurface* s = Twisted({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
    GkBlendSection* section = Section(c, s, 0);
    GkVector3d p;
    GkTA<GkVector3d> d(0, nullptr, 0);
    // Outside [0, 1] acts as the nearer end; order 0 gives the point only.
    ASSERT_EQ(1000, section->Evaluate(1.5, 0, p, d, nullptr));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(2, 0, 0)), 0.0, 1e-12);
    EXPECT_EQ(0u, d.GetSize());
    ASSERT_EQ(1000, section->Evaluate(0.25, 2, p, d, nullptr));
    ASSERT_EQ(2u, d.GetSize());
    EXPECT_NEAR(d[0].DistanceBetween(GkVector3d(2, 0, 0)), 0.0, 1e-12);
    ASSERT_EQ(1000, section->EvaluateDerivSurface(0.5, 7, p, d));
    ASSERT_EQ(4u, d.GetSize());
    EXPECT_NEAR(d[0].DistanceBetween(GkVector3d(0, 0.5, 0.5)), 0.0, 1e-12);
    section->SetFlipSurfaceTangentDirection(1);
    ASSERT_EQ(1000, section->EvaluateDerivSurface(0.5, 1, p, d));
    EXPECT_NEAR(d[0].DistanceBetween(GkVector3d(0, -0.5, -0.5)), 0.0, 1e-12);
    // UV evaluation without a UV curve, or of order 5.
    EXPECT_EQ(1000, section->EvaluateUV(0.5, 1, p, d));
    EXPECT_EQ(0u, d.GetSize());
    ReportCapture reports;
    EXPECT_EQ(1001, section->EvaluateUV(0.5, 5, p, d));
    // Neither curve: nothing to evaluate across.
    GkBlendSection empty;
    EXPECT_EQ(1000, empty.Evaluate(0.5, 2, p, d, nullptr));
    EXPECT_EQ(0u, d.GetSize());
    EXPECT_EQ(1006, empty.EvaluateDerivSurface(0.5, 1, p, d));
}

// A tangent scale of 2 doubles the first cross derivative and quadruples the
// second; cross-boundary type 1 delivers no second.
TEST_F(BlendSurfaces, CrossDerivativesScaleAndType)
{
    GkBSplineCurve* c = Bezier({{0, 0, 0}, {1, 0, 0}});
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0});
    GkBSplineCurve* uv = Bezier({{0, 0, 0}, {0, 1, 0}});
    GkBlendSection section(uv, plane, c, 0, GK_CROSS_BOUNDARY_FIRST);
    GkVector3d start[3] = {{0, 1, 0}, {0, 0, 0.5}, {0, 0, 0}};
    GkVector3d end[3] = {{0, 2, 0}, {0, 0, 1.0}, {0, 0, 0}};
    // The lists are still empty: short input is refused, nothing changes.
    ReportCapture reports;
    EXPECT_EQ(1001, section.SetCrossDerivs(3, start, end));
    EXPECT_EQ(0u, section.GetStartCrossDerivs().GetSize());
    // Build it into a corner so that the lists are filled, then replace.
    GkBSplineCurve* c2 = Bezier({{0, 1, 0}, {1, 1, 0}});
    GkBSplineCurve* c3 = Bezier({{0, 0, 0}, {0, 1, 0}});
    GkBSplineCurve* c4 = Bezier({{1, 0, 0}, {1, 1, 0}});
    GkBlendSection s2(c2, nullptr, 0, 0), s3(c3, nullptr, 0, 0), s4(c4, nullptr, 0, 0);
    GkBlendSurface corner(&section, &s2, &s3, &s4, 1e-6, 1.0, 0.0, 0.0);
    ASSERT_EQ(4u, section.GetStartCrossDerivs().GetSize());
    EXPECT_NEAR(section.GetStartCrossDerivs()[0].DistanceBetween(GkVector3d(0, 1, 0)), 0.0, 1e-12);
    EXPECT_EQ(1000, section.SetCrossDerivs(5, start, end));
    ASSERT_EQ(1000, section.ComputeLocalStartEndInFrame());
    for (double scale : {1.0, 2.0}) {
        for (GkCrossBoundaryType type : {GK_CROSS_BOUNDARY_FIRST, GK_CROSS_BOUNDARY_SECOND}) {
            section.SetTangentScale(scale);
            section.SetCrossBoundaryType(type);
            GkVector3d p, d1, d2, d3;
            ASSERT_EQ(1000, section.ComputeCrossDerivs(0.5, p, d1, d2, d3));
            EXPECT_NEAR(p.DistanceBetween(GkVector3d(0.5, 0, 0)), 0.0, 1e-12);
            EXPECT_NEAR(d1.DistanceBetween(GkVector3d(0, 1.5 * scale, 0)), 0.0, 1e-12);
            GkVector3d const second = type == GK_CROSS_BOUNDARY_SECOND ? GkVector3d(0, 0, 0.75 * scale * scale)
                                                                      : GkVector3d(0, 0, 0);
            EXPECT_NEAR(d2.DistanceBetween(second), 0.0, 1e-12);
            EXPECT_NEAR(d3.Length(), 0.0, 1e-12);
        }
    }
}

// A section of a curve alone gives with its cross derivative (zero) the very
// point its own evaluation gives, to the bit, at the ends, on the knots and
// between them, for lines, quadratics to quintics, a double knot and a
// rational arc: the Coons builder takes its side points from there. Both
// are what its cross constraints give, the derivative scaled.
TEST_F(BlendSurfaces, ACurveSectionsCrossDerivativeCarriesItsOwnPoint)
{
    std::vector<GkBSplineCurve*> plain = {
        Bezier({{0, 0, 0}, {0, 1, 0}}),
        Bezier({{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}),
        Bezier({{0, 0, 0}, {0.1, 0.3, 0.2}, {-0.1, 0.6, 0.1}, {0, 1, 0}}),
        Bezier({{0, 0, 0}, {0.1, 0.2, 0.1}, {0, 0.4, 0.3}, {-0.1, 0.7, 0.1}, {0, 1, 0}}),
        Bezier({{0, 0, 0}, {0.2, 0, 0.3}, {0.4, 0, -0.2}, {0.6, 0, 0.4}, {0.8, 0, -0.1}, {1, 0, 0}})};
    GkTA<GkVector3d> p(0, nullptr, 0);
    for (GkVector3d const& q : std::vector<GkVector3d>{
             {0, 0, 0}, {0.2, 0.05, 0.2}, {0.4, -0.05, 0.3}, {0.5, 0.0, 0.25}, {0.7, 0.05, 0.1}, {1, 0, 0}})
        p.Add(q);
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> mults(0, nullptr, 0);
    for (double k : {0.0, 0.5, 1.0})
        knots.Add(k);
    for (unsigned long m : {4ul, 2ul, 4ul})
        mults.Add(m);
    GkBSplineCurve* doubled = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 3, p, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots, 1,
                                                    nullptr, nullptr, doubled));
    curves.emplace_back(doubled);
    plain.push_back(doubled);
    GkBSplineCurve* arc = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(-0.3, 0.5, 0), GkVector3d(0, 0, 0),
                                                        GkVector3d(0, 1, 0), GK_NURB_CIRCLE_QUADRATIC, arc));
    curves.emplace_back(arc);
    ASSERT_TRUE(arc->IsRational());
    plain.push_back(arc);
    for (GkBSplineCurve* curve : plain) {
        GkBlendSection* section = Section(curve, nullptr);
        for (double scale : {1.0, 2.0}) {
            section->SetTangentScale(scale);
            for (int i = 0; i <= 40; ++i) {
                double const t = i / 40.0;
                SCOPED_TRACE(testing::Message() << "degree " << curve->GetDegree() << " t " << t);
                GkVector3d point, cross, d2, d3, own;
                GkTA<GkVector3d> none(0, nullptr, 0);
                ASSERT_EQ(1000, section->ComputeCrossDerivs(t, point, cross, d2, d3));
                ASSERT_EQ(1000, section->Evaluate(t, 0, own, none, nullptr));
                EXPECT_EQ(0, std::memcmp(&point, &own, sizeof point));
                EXPECT_EQ(0.0, cross.Length());
                GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
                ASSERT_EQ(1000, section->ComputeCrossConstraints(t, 1, points, firsts, highers, nullptr));
                ASSERT_EQ(1u, points.GetSize());
                ASSERT_EQ(1u, firsts.GetSize());
                EXPECT_EQ(0u, highers.GetSize());
                GkVector3d const scaled = firsts[0] * scale;
                EXPECT_EQ(0, std::memcmp(&point, &points[0], sizeof point));
                EXPECT_EQ(0, std::memcmp(&cross, &scaled, sizeof cross));
            }
        }
    }
}

// A section on a curve alone gives each order asked for, 0 to 4, as the
// curve's own evaluation of all four derivatives gives it, to the bit:
// polynomial and rational spans of degrees 1 to 5, at knots, the ends and
// past them.
TEST_F(BlendSurfaces, ACurveSectionsOrdersAreThoseOfItsCurvesFullEvaluation)
{
    struct Case {
        unsigned long degree, count;
        bool weighted;
    };
    std::vector<GkBSplineCurve*> list;
    for (Case const& c : {Case{1, 2, false}, Case{1, 5, true}, Case{2, 3, false}, Case{2, 6, true}, Case{3, 4, false},
                          Case{3, 7, true}, Case{4, 8, false}, Case{5, 6, true}, Case{5, 9, false}}) {
        GkTA<GkVector3d> p(0, nullptr, 0);
        GkTA<double> w(0, nullptr, 0);
        for (unsigned long i = 0; i < c.count; ++i) {
            p.Add(GkVector3d(i + 0.3 * std::sin(1.7 * i), std::cos(0.9 * i), 0.1 * i * i - 0.7));
            w.Add(0.5 + 0.25 * (i % 3));
        }
        GkBSplineCurve* curve = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, c.degree, p, c.weighted ? &w : nullptr, 0,
                                                                curve));
        curves.emplace_back(curve);
        list.push_back(curve);
    }
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, -2, 3), GkVector3d(0.6, 0.8, 0), GkVector3d(0, 0, 1)));
    for (double end : {90.0, 250.0, 360.0}) {
        GkBSplineCurve* arc = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.5, 10.0, end,
                                                            GK_NURB_CIRCLE_QUADRATIC, arc));
        curves.emplace_back(arc);
        list.push_back(arc);
    }
    for (GkBSplineCurve* curve : list) {
        GkBlendSection* section = Section(curve, nullptr);
        GkExtent1d const I = curve->GetNaturalInterval();
        for (double t : {-0.25, 0.0, 1e-9, 0.125, 0.2, 0.25, 1.0 / 3.0, 0.5, 0.6, 0.75, 1.0 - 1e-9, 1.0, 1.25}) {
            GkVector3d full[5];
            ASSERT_EQ(1000, curve->Evaluate(I.Evaluate(t), 4, 0, full));
            for (unsigned long order = 0; order <= 4; ++order) {
                SCOPED_TRACE(testing::Message() << "degree " << curve->GetDegree() << " rational "
                                                << curve->IsRational() << " t " << t << " order " << order);
                GkVector3d point;
                GkVector3d room[2];
                GkTA<GkVector3d> d(2, room, 0);
                ASSERT_EQ(1000, section->Evaluate(t, order, point, d, nullptr));
                ASSERT_EQ(order, d.GetSize());
                double const got[3] = {point.x, point.y, point.z}, want[3] = {full[0].x, full[0].y, full[0].z};
                EXPECT_EQ(0, std::memcmp(got, want, sizeof got));
                for (unsigned long i = 1; i <= order; ++i) {
                    double const a[3] = {d[i - 1].x, d[i - 1].y, d[i - 1].z}, b[3] = {full[i].x, full[i].y, full[i].z};
                    EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << "derivative " << i;
                }
            }
        }
    }
}

// ---- Coons blends ------------------------------------------------------------------

// The four boundaries S1 = (0, y, 0), S2 = (1, y, 0), S3 = (x, 0, x - x^2)
// and S4 = (x, 1, 0). Without adjacent surfaces no derivative terms enter:
// the bilinearly blended patch is (x, y, (x - x^2)(1 - y)), the cubically
// blended one that the surface is fitted to (x, y, (x - x^2) H0(y)) with
// H0(y) = 2y^3 - 3y^2 + 1; both pass through (0.5, 0.5, 0.125).
TEST_F(BlendSurfaces, CoonsPatchOfFourBoundaries)
{
    GkBlendSection* s1 = Section(Bezier({{0, 0, 0}, {0, 1, 0}}), nullptr);
    GkBlendSection* s2 = Section(Bezier({{1, 0, 0}, {1, 1, 0}}), nullptr);
    GkBlendSection* s3 = Section(Bezier({{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}), nullptr);
    GkBlendSection* s4 = Section(Bezier({{0, 1, 0}, {1, 1, 0}}), nullptr);
    GkBlendSurface blend(s1, s2, s3, s4, 1e-6, 1.0, 0.0, 0.0);
    auto patch = [](double x, double y) {
        return GkVector3d(x, y, (x - x * x) * (2.0 * y * y * y - 3.0 * y * y + 1.0));
    };
    for (int withDerivatives : {0, 1}) {
        GkVector3d p;
        ASSERT_EQ(1000, blend.EvaluateCoons(GkVector2d(0.4, 0.2), withDerivatives, p));
        double const blend02 = withDerivatives ? 2.0 * 0.008 - 3.0 * 0.04 + 1.0 : 0.8;
        EXPECT_NEAR(p.DistanceBetween(GkVector3d(0.4, 0.2, 0.24 * blend02)), 0.0, 1e-15);
        ASSERT_EQ(1000, blend.EvaluateCoons(GkVector2d(0.5, 0.5), withDerivatives, p));
        EXPECT_NEAR(p.DistanceBetween(GkVector3d(0.5, 0.5, 0.125)), 0.0, 1e-15);
        ASSERT_EQ(1000, blend.EvaluateCoons(GkVector2d(0.0, 0.3), withDerivatives, p));
        EXPECT_NEAR(p.DistanceBetween(GkVector3d(0, 0.3, 0)), 0.0, 1e-15);
    }
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, blend.CreateCoonsBlend(ctx, 1e-6, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    // u follows the first and second sections (y), v the third and fourth (x).
    GkExtent2d const d = surface->GetNaturalUVDomain();
    double worst = 0.0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(i / 10.0, j / 10.0), p));
            worst = std::fmax(worst, p.DistanceBetween(patch(j / 10.0, i / 10.0)));
        }
    EXPECT_LT(worst, 1e-9);
}

// Boundaries of degree 1 to 3 are reproduced by the bicubic patch: its
// edges run on them at equal parameters to rounding, whatever the
// tolerance. An edge over a boundary of degree 5 is refined until
// its checked points are within the tolerance: between them it keeps
// within twice the tolerance.
TEST_F(BlendSurfaces, CoonsEdgesFollowTheirBoundaries)
{
    struct Case {
        std::vector<GkVector3d> s1, s2, s3, s4;
        double gap; // largest edge-to-boundary distance expected, 0: twice the tolerance
    };
    std::vector<Case> const cases = {
        {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}},
         1e-12},
        {{{0, 0, 0}, {-0.2, 0.5, 0.3}, {0, 1, 0}},
         {{1, 0, 0}, {1.1, 0.3, -0.2}, {0.9, 0.7, 0.1}, {1, 1, 0}},
         {{0, 0, 0}, {0.3, -0.1, 0.2}, {0.7, 0.1, -0.1}, {1, 0, 0}},
         {{0, 1, 0}, {0.5, 1.2, 0.5}, {1, 1, 0}},
         1e-12},
        {{{0, 0, 0}, {0.1, 0.25, 0.2}, {-0.1, 0.5, -0.2}, {0.1, 0.75, 0.2}, {-0.1, 0.9, -0.1}, {0, 1, 0}},
         {{1, 0, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}},
         {{0, 1, 0}, {1, 1, 0}},
         0.0},
    };
    for (size_t k = 0; k < cases.size(); ++k)
        for (double tolerance : {1e-3, 1e-6, 1e-9}) {
            SCOPED_TRACE(testing::Message() << "case " << k << " tolerance " << tolerance);
            Case const& c = cases[k];
            GkBSplineCurve* boundary[4] = {Bezier(c.s1), Bezier(c.s2), Bezier(c.s3), Bezier(c.s4)};
            GkBlendSurface blend(Section(boundary[0], nullptr), Section(boundary[1], nullptr),
                                 Section(boundary[2], nullptr), Section(boundary[3], nullptr), tolerance, 1.0, 0.0,
                                 0.0);
            GkBSplineSurface* surface = nullptr;
            ASSERT_EQ(1000, blend.CreateCoonsBlend(ctx, tolerance, surface));
            std::unique_ptr<GkBSplineSurface> own(surface);
            GkExtent2d const d = surface->GetNaturalUVDomain();
            // u follows the first and second boundaries, v the third and fourth.
            GkTA<double> us(0, nullptr, 0), vs(0, nullptr, 0);
            ASSERT_EQ(1000, surface->GetKnots(0, us, nullptr));
            ASSERT_EQ(1000, surface->GetKnots(1, vs, nullptr));
            for (int e = 0; e < 4; ++e) {
                GkTA<double> const& along = e < 2 ? us : vs;
                double const fixed = e % 2 == 0 ? (e < 2 ? d.GetMin().y : d.GetMin().x)
                                                : (e < 2 ? d.GetMax().y : d.GetMax().x);
                double worst = 0.0;
                for (unsigned long i = 1; i < along.GetSize(); ++i) {
                    double const t = (along[i - 1] + along[i]) / 2.0;
                    GkVector3d p, q;
                    ASSERT_EQ(1000, surface->EvaluatePoint(e < 2 ? GkVector2d(t, fixed) : GkVector2d(fixed, t), p));
                    ASSERT_EQ(1000, boundary[e]->EvaluatePoint(t, q));
                    worst = std::fmax(worst, p.DistanceBetween(q));
                }
                EXPECT_LE(worst, c.gap > 0.0 ? c.gap : 2.0 * tolerance) << "edge " << e;
            }
        }
}

// A Coons blend between four sections whose sides are missing is refused.
TEST_F(BlendSurfaces, CoonsNeedsFourSections)
{
    GkBlendSection* s1 = Section(Bezier({{0, 0, 0}, {0, 1, 0}}), nullptr);
    GkBlendSurface blend(s1, nullptr, nullptr, nullptr, 1e-6, 1.0, 0.0, 0.0);
    ReportCapture reports;
    GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&blend);
    EXPECT_EQ(1001, blend.CreateCoonsBlend(ctx, 1e-6, surface));
    EXPECT_EQ(nullptr, surface);
    GkVector3d p(7, 7, 7);
    EXPECT_EQ(1001, blend.EvaluateCoons(GkVector2d(0.5, 0.5), 1, p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(7, 7, 7)), 0.0, 0.0);
}

// ---- options ------------------------------------------------------------------

TEST_F(BlendSurfaces, BuilderDefaults)
{
    GkAdvancedSurfacing base(0.01, 1.0, 0.0, 0.0);
    EXPECT_EQ(6ul, base.maxSubdivisionLevel);
    EXPECT_EQ(1ul, base.blendDegree);
    EXPECT_EQ(15.0, base.angleThreshold);
    GkBlendSurface tol(0.01, 1.0, 0.0, 0.0);
    EXPECT_EQ(8ul, tol.maxSubdivisionLevel);
    EXPECT_EQ(0ul, tol.numberRailSteps);
    GkBlendSection* s1 = Section(Bezier({{0, 0, 0}, {0, 1, 0}}), nullptr);
    GkBlendSurface four(s1, s1, s1, s1, 0.01, 1.0, 0.0, 0.0);
    EXPECT_EQ(6ul, four.maxSubdivisionLevel);
}

// ---- skinning across sections -------------------------------------------------------

// Four sections along x, each on a plane whose cross direction turns along
// it: the blend passes through every section curve and its tangent plane is
// the section plane's at ten stations along each.
TEST_F(BlendSurfaces, SkinningMatchesCrossDerivatives)
{
    struct Row {
        double y, z;
        GkVector3d d, e;
    } const rows[4] = {
        {0.0, 0.0, {0, 1, 0}, {0, 1, 0.3}},
        {1.0, 0.4, {0, 1, 0.2}, {0, 1, 0.5}},
        {2.0, 0.5, {0, 1, -0.1}, {0, 1, 0.1}},
        {3.0, 0.0, {0, 1, -0.4}, {0, 1, -0.2}},
    };
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    std::vector<GkSurface*> planes;
    for (auto const& r : rows) {
        GkVector3d const a(0, r.y, r.z), b(2, r.y, r.z);
        GkBSplineSurface* plane = Twisted(a, b, r.d, r.e);
        planes.push_back(plane);
        list.Add(Section(Bezier({a, b}), plane, 0));
    }
    GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
    // The profiles honour the sections' first cross derivatives from
    // continuity 1; at 0 they would only pass through the points.
    builder.SetContinuity(1);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    ASSERT_NE(nullptr, surface);
    for (unsigned long j = 0; j < 4; ++j)
        for (int k = 0; k < 10; ++k) {
            double const t = k / 9.0;
            GkVector3d p(2 * t, rows[j].y, rows[j].z);
            GkVector2d uv;
            EXPECT_LT(Foot(*surface, p, uv), 1e-5) << j << " " << t;
            GkVector3d const n = Normal(*surface, uv);
            GkVector3d const m = Normal(*planes[j], GkVector2d(0, t));
            EXPECT_GT(std::fabs(n.Dot(m)), std::cos(0.5 * 3.141592653589793 / 180.0)) << j << " " << t;
        }
}

// Two-sided profiles between two strips of the plane z = 0 facing each
// other across a gap of 3 stay in the plane between the strips; faded with a
// run-out size of nothing, which leaves no share to fade over, they are
// refused.
TEST_F(BlendSurfaces, SkinningTwoSidedProfilesFade)
{
    struct Row {
        int fade;
        double size;
        long code;
    } const rows[] = {{0, 10.0, 1000}, {1, 10.0, 1000}, {1, 0.0, 1007}};
    for (Row const& r : rows) {
        GkTA<GkBlendSection*> list(0, nullptr, 0);
        for (double y : {0.0, 3.0}) {
            GkVector3d const a(0, y, 0), b(2, y, 0);
            list.Add(Section(Bezier({a, b}), Twisted(a, b, {0, 1, 0}, {0, 1, 0}), 0));
        }
        GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
        builder.SetContinuity(1);
        builder.SetTwoSidedBlend(1);
        builder.SetFadeOutTwoSided(r.fade);
        builder.SetTwoSidedStartSize(r.size);
        builder.SetTwoSidedEndSize(r.size);
        ReportCapture reports;
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(r.code, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface))
            << r.fade << " " << r.size << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        if (r.code != 1000) {
            EXPECT_EQ(nullptr, surface);
            continue;
        }
        ASSERT_NE(nullptr, surface);
        for (double y : {0.0, 3.0})
            for (int k = 0; k <= 8; ++k) {
                GkVector2d uv;
                EXPECT_LT(Foot(*surface, GkVector3d(k / 4.0, y, 0), uv), 1e-5) << r.fade << " " << y << " " << k;
            }
        GkExtent2d const dom = surface->GetNaturalUVDomain();
        GkVector2d const lo = dom.GetMin(), hi = dom.GetMax();
        for (int i = 0; i <= 8; ++i)
            for (int k = 0; k <= 8; ++k) {
                GkVector3d p;
                GkVector2d const uv(lo.x + (hi.x - lo.x) * i / 8.0, lo.y + (hi.y - lo.y) * k / 8.0);
                ASSERT_EQ(1000, surface->EvaluatePoint(uv, p));
                EXPECT_NEAR(0.0, p.z, 1e-6) << r.fade << " " << i << " " << k;
                EXPECT_GE(p.y, -1e-6) << r.fade << " " << i << " " << k;
                EXPECT_LE(p.y, 3.0 + 1e-6) << r.fade << " " << i << " " << k;
            }
    }
}

// Between the strip z = 0 and the strip z = 1 three further along y, both
// leaving along +y: the faded profiles start as the two-sided profile and
// end as the one-sided one, which differ (the two-sided one runs straight
// between short end blends).
TEST_F(BlendSurfaces, FadedProfilesRunFromTwoSidedToOneSided)
{
    auto run = [&](int twoSided, int fade, GkBSplineCurve* ends[2]) {
        GkTA<GkBlendSection*> list(0, nullptr, 0);
        for (double y : {0.0, 3.0}) {
            GkVector3d const a(0, y, y / 3.0), b(2, y, y / 3.0);
            list.Add(Section(Bezier({a, b}), Twisted(a, b, {0, 1, 0}, {0, 1, 0}), 0));
        }
        auto builder = std::make_unique<GkBlendSurface>(1e-4, 1.0, 0.0, 0.0);
        builder->SetContinuity(1);
        builder->SetTwoSidedBlend(twoSided);
        builder->SetFadeOutTwoSided(fade);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        EXPECT_EQ(1000, builder->InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        GkTA<GkBSplineCurve*> const& profiles = builder->GetProfileCurves();
        EXPECT_GE(profiles.GetSize(), 4u);
        for (int e = 0; e < 2; ++e) {
            GkCurve* copy = nullptr;
            EXPECT_EQ(1000, profiles[e ? profiles.GetSize() - 1 : 0]->Copy(ctx, copy));
            curves.emplace_back(copy);
            ends[e] = static_cast<GkBSplineCurve*>(copy);
        }
    };
    GkBSplineCurve *faded[2], *two[2], *one[2];
    run(1, 1, faded);
    run(1, 0, two);
    run(0, 0, one);
    // The largest distance of a's points from b (the rebuilt profiles run
    // at their own speed).
    auto gap = [](GkBSplineCurve* a, GkBSplineCurve* b) {
        double d = 0.0;
        for (int k = 0; k <= 20; ++k) {
            GkVector3d p;
            EXPECT_EQ(1000, a->EvaluatePointNormalized(k / 20.0, p));
            int found = 0;
            double t = 0.0, distance = 1e9;
            EXPECT_EQ(1000, b->DropPoint(b->GetNaturalInterval(), p, nullptr, 1e20, nullptr, found, t, distance));
            d = std::fmax(d, found ? distance : 1e9);
        }
        return d;
    };
    EXPECT_GT(gap(two[0], one[0]), 0.04);
    EXPECT_LT(gap(faded[0], two[0]), 1e-3);
    EXPECT_LT(gap(faded[1], one[1]), 1e-3);
}

// Bad input is refused before anything is made or changed.
TEST_F(BlendSurfaces, SkinningRefusals)
{
    GkBlendSection* one = Section(Bezier({{0, 0, 0}, {1, 0, 0}}), nullptr);
    GkBlendSection* two = Section(Bezier({{0, 1, 0}, {1, 1, 0}}), nullptr);
    GkBlendSection noCurve;
    struct Case {
        std::vector<GkBlendSection*> list;
        long interpolation;
        long code;
    } const cases[] = {
        {{one}, 0, 1001},
        {{}, 0, 1001},
        {{one, &noCurve}, 0, 1007},
        {{one, two}, 5, 1007},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkTA<GkBlendSection*> list(0, nullptr, 0);
        for (auto* s : c.list)
            list.Add(s);
        GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
        builder.SetSurfaceInterpolation((GkSurfaceInterpolationType)c.interpolation);
        ReportCapture reports;
        GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&builder);
        EXPECT_EQ(c.code, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface));
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(0u, builder.GetProfileCurves().GetSize());
    }
    // Loops: fewer than two sections, loops of different sizes.
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    list.Add(one);
    list.Add(two);
    list.Add(one);
    GkTA<unsigned long> sizes(0, nullptr, 0);
    sizes.Add(1);
    sizes.Add(2);
    GkTA<GkCurve*> none(0, nullptr, 0);
    GkTA<GkBSplineSurface*> made(0, nullptr, 0);
    GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
    ReportCapture reports;
    EXPECT_EQ(1007, builder.InterpolateLoops(ctx, list, sizes, none, 0, 0, 0, 1.0, made));
    EXPECT_EQ(0u, made.GetSize());
    // Skinning without parameters and without cross curves to take them from.
    GkBSplineSurface* skinned = reinterpret_cast<GkBSplineSurface*>(&builder);
    EXPECT_EQ(1001, builder.CreateSurface(ctx, nullptr, skinned));
    EXPECT_EQ(nullptr, skinned);
    // A level of nothing runs no iteration: no surface, and no success.
    GkTA<GkBlendSection*> pair(0, nullptr, 0);
    pair.Add(one);
    pair.Add(two);
    builder.SetMaxSubdivisionLevel(0);
    GkBSplineSurface* surface = nullptr;
    EXPECT_EQ(1001, builder.InterpolateCurves(ctx, pair, 0, 0, 0, 1.0, surface));
    EXPECT_EQ(nullptr, surface);
}

// Uniform stations: two rail steps are raised to three and the first skinned
// surface is the result; two free sections give the ruled surface.
TEST_F(BlendSurfaces, UniformStationsOfTwoFreeSections)
{
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    list.Add(Section(Bezier({{0, 0, 0}, {1, 0, 0}}), nullptr));
    list.Add(Section(Bezier({{0, 1, 1}, {1, 1, 1}}), nullptr));
    GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
    builder.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    builder.SetNumberRailSteps(2);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    EXPECT_EQ(3ul, builder.numberRailSteps);
    EXPECT_EQ(4u, builder.GetProfileCurves().GetSize());
    GkVector2d uv;
    EXPECT_LT(Foot(*surface, GkVector3d(0.3, 0.5, 0.5), uv), 1e-9);
}

// Wavy sections that leave their planes by up to 0.05, farther than the point
// tolerance: the blend leaves each from where its plane starts, refines in
// several passes, and ends with profiles on one knot vector and a skin
// through every section.
TEST_F(BlendSurfaces, SectionsOffTheirSurfacesAreSkinnedThrough)
{
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    std::vector<GkBSplineCurve*> waves;
    for (int j = 0; j < 5; ++j) {
        double const y = j, z = 0.2 * std::sin(0.3 * j);
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (int k = 0; k <= 8; ++k)
            points.Add(GkVector3d(0.5 * k, y, z + 0.05 * std::sin(0.7 * k + 0.1 * j)));
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::InterpolatePoints(ctx, points, nullptr, 3, nullptr, nullptr, 0,
                                                          GK_INTERP_UNIFORM, c));
        curves.emplace_back(c);
        waves.push_back(c);
        list.Add(Section(c, Twisted({0, y, z}, {4, y, z}, {0, 0.5, 0}, {0, 0.5, 0})));
    }
    GkBlendSurface builder(1e-3, 1.0, 0.0, 0.0);
    builder.SetContinuity(0);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    GkTA<GkBSplineCurve*> const& profiles = builder.GetProfileCurves();
    ASSERT_GT(profiles.GetSize(), 4u);
    GkTA<double> first(0, nullptr, 0), knots(0, nullptr, 0);
    ASSERT_EQ(1000, profiles[0]->GetKnots(first, nullptr));
    for (unsigned long i = 1; i < profiles.GetSize(); ++i) {
        ASSERT_EQ(1000, profiles[i]->GetKnots(knots, nullptr));
        ASSERT_EQ(first.GetSize(), knots.GetSize()) << i;
        for (unsigned long k = 0; k < knots.GetSize(); ++k)
            EXPECT_EQ(first[k], knots[k]) << i << " " << k;
    }
    for (GkBSplineCurve* c : waves)
        for (int i = 0; i <= 10; ++i) {
            GkVector3d p;
            ASSERT_EQ(1000, c->EvaluatePoint(c->GetNaturalInterval().Evaluate(i / 10.0), p));
            GkVector2d uv;
            EXPECT_LT(Foot(*surface, p, uv), 1e-3) << i;
        }
}

// Coaxial quarter circles of radius 1 a unit apart: every profile is a
// line along z. Each pass halves every interval of the four first stations
// until the subdivision level (six) is spent, 3 x 2^4 intervals; the skin
// runs through every section and stays on the cylinder between them.
TEST_F(BlendSurfaces, CoaxialQuarterCirclesAreSkinnedThroughEverySection)
{
    int const count = 6;
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    std::vector<GkBSplineCurve*> arcs;
    for (int j = 0; j < count; ++j) {
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, j), GkVector3d(1, 0, j),
                                                            GkVector3d(0, 1, j), GK_NURB_CIRCLE_QUADRATIC, c));
        curves.emplace_back(c);
        arcs.push_back(c);
        list.Add(Section(c, nullptr));
    }
    GkBlendSurface builder(1e-6, 1.0, 0.0, 0.0);
    builder.SetContinuity(0);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(49u, builder.GetProfileCurves().GetSize());
    for (GkBSplineCurve* c : arcs)
        for (int i = 0; i <= 16; ++i) {
            GkVector3d p;
            ASSERT_EQ(1000, c->EvaluatePoint(c->GetNaturalInterval().Evaluate(i / 16.0), p));
            GkVector2d uv;
            EXPECT_LT(Foot(*surface, p, uv), 1e-6) << p.z << " " << i;
        }
    GkExtent2d const d = surface->GetNaturalUVDomain();
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(a / 20.0, b / 20.0), p));
            EXPECT_NEAR(1.0, std::sqrt(p.x * p.x + p.y * p.y), 1e-7) << a << " " << b;
            EXPECT_GE(p.z, -1e-9);
            EXPECT_LE(p.z, count - 1 + 1e-9);
        }
}

// ---- continuity matching of two control nets ---------------------------------------

// Net A ends in the row x = 0 of seven points along y; net B starts there
// (within the tolerance) and bends away. Position-only matching copies the
// row; tangent matching also lines B's next row up with A's across it, for
// the points the column fix moves (the fourth and fifth of seven).
TEST_F(BlendSurfaces, ContinuityMatchingOfTwoNets)
{
    unsigned long const rows = 3, columns = 7;
    auto netA = [&] {
        GkTA<GkVector3d> net(0, nullptr, 0);
        for (unsigned long a = 0; a < rows; ++a)
            for (unsigned long b = 0; b < columns; ++b)
                net.Add(GkVector3d(double(a) - 2.0, double(b), 0.0));
        return net;
    };
    auto netB = [&](double shift, bool reversed) {
        GkTA<GkVector3d> net(0, nullptr, 0);
        for (unsigned long a = 0; a < rows; ++a)
            for (unsigned long b = 0; b < columns; ++b) {
                double const y = reversed ? double(columns - 1 - b) : double(b);
                net.Add(GkVector3d(double(a) + shift, y, a ? 0.3 * std::sin(y) + 0.2 * a : 1e-5 * y));
            }
        return net;
    };
    struct Case {
        GkCrossBoundaryType type;
        double shift;
        bool reversed;
        int answer;
    } const cases[] = {
        {GK_CROSS_BOUNDARY_POSITION, 0.0, false, 1000}, {(GkCrossBoundaryType)0, 0.0, false, 1},
        {GK_CROSS_BOUNDARY_THIRD, 0.0, false, 1},       {(GkCrossBoundaryType)0, 0.0, true, 1},
        {(GkCrossBoundaryType)0, 0.01, false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkTA<GkVector3d> A = netA(), B = netB(c.shift, c.reversed), original = netB(c.shift, c.reversed);
        EXPECT_EQ(c.answer, my_match_continuity(c.type, A, nullptr, rows, columns, 1, rows - 1, B, nullptr, rows,
                                                columns, 1, 0, 1e-3));
        for (unsigned long a = 0; a < rows; ++a)
            for (unsigned long b = 0; b < columns; ++b) {
                GkVector3d const p = B[a * columns + b], q = original[a * columns + b];
                bool const boundary = a == 0 && c.answer;
                bool const moved = a == 1 && c.answer == 1 && (b == 3 || b == 4);
                if (boundary)
                    EXPECT_NEAR(p.DistanceBetween(GkVector3d(0, q.y, 0)), 0.0, 1e-15) << a << " " << b;
                else if (moved)
                    EXPECT_NEAR(p.z, 0.0, 1e-12) << a << " " << b;
                else
                    EXPECT_EQ(0.0, p.DistanceBetween(q)) << a << " " << b;
            }
    }
}

// ---- mends ---------------------------------------------------------------------------

// The second control row next to a boundary moves into the adjacent plane
// z = 0; the third row moves half as far, where there are six points along
// the boundary and three rows across it.
TEST_F(BlendSurfaces, TangencyForcingRows)
{
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, -1, 0});
    // The boundary y = 0 lies on the plane at u = 0, v along x.
    GkBSplineCurve* uv = Bezier({{0, 0, 0}, {0, 1, 0}});
    GkBSplineCurve* curve = Bezier({{0, 0, 0}, {1, 0, 0}});
    GkBlendSection section(uv, plane, curve, 0, GK_CROSS_BOUNDARY_FIRST);
    struct Case {
        unsigned long n, m;
    } const cases[] = {{4, 4}, {6, 4}, {6, 2}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.n * 10 + c.m);
        unsigned long const dv = c.m - 1 < 3 ? c.m - 1 : 3;
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (unsigned long i = 0; i < c.n; ++i)
            for (unsigned long j = 0; j < c.m; ++j)
                points.Add(GkVector3d(double(i) / (c.n - 1), double(j) / (c.m - 1), j ? 0.2 * j : 0.0));
        auto knots = [](unsigned long count, unsigned long degree, GkTA<double>& k, GkTA<unsigned long>& mult) {
            unsigned long const spans = count - degree;
            for (unsigned long s = 0; s <= spans; ++s) {
                k.Add(double(s) / spans);
                mult.Add(s == 0 || s == spans ? degree + 1 : 1);
            }
        };
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0);
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        knots(c.n, 3, uk, um);
        knots(c.m, dv, vk, vm);
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, dv, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm,
                                                          uk, vk, (GkKnotType)1, nullptr, nullptr, s));
        std::unique_ptr<GkBSplineSurface> own(s);
        ASSERT_EQ(1000, section.ForceTangency(s, 0, 1));
        for (unsigned long i = 0; i < c.n; ++i)
            for (unsigned long j = 0; j < c.m; ++j) {
                GkVector3d p;
                double w = 0.0;
                ASSERT_EQ(1000, s->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, p, w));
                bool const inner = i >= 1 && i + 1 < c.n;
                double z = j ? 0.2 * j : 0.0;
                if (j == 1 && inner)
                    z = 0.0;
                if (j == 2 && c.m >= 3 && i >= 2 && i + 3 <= c.n)
                    z = 0.4 - 0.1;
                EXPECT_NEAR(p.z, z, 1e-12) << i << " " << j;
            }
    }
}

// A cross derivative that cannot be evaluated is no success for the Coons
// patch: here a section without UV curve whose straight neighbours give it
// no second corner derivative to build its frame from (1007).
TEST_F(BlendSurfaces, CoonsReportsFailingCrossDerivatives)
{
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, 0, 0});
    GkBlendSection* s1 = Section(Bezier({{0, 0, 0}, {0, 1, 0}}), plane);
    GkBlendSection* s2 = Section(Bezier({{1, 0, 0}, {1, 1, 0}}), nullptr);
    GkBlendSection* s3 = Section(Bezier({{0, 0, 0}, {1, 0, 0}}), nullptr);
    GkBlendSection* s4 = Section(Bezier({{0, 1, 0}, {1, 1, 0}}), nullptr);
    GkBlendSurface blend(s1, s2, s3, s4, 1e-6, 1.0, 0.0, 0.0);
    ReportCapture reports;
    GkVector3d p;
    EXPECT_EQ(1007, blend.EvaluateCoons(GkVector2d(0.5, 0.5), 1, p));
    EXPECT_EQ(1000, blend.EvaluateCoons(GkVector2d(0.5, 0.5), 0, p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(0.5, 0.5, 0)), 0.0, 1e-15);
    GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&blend);
    EXPECT_EQ(1007, blend.CreateCoonsBlend(ctx, 1e-6, surface));
    EXPECT_EQ(nullptr, surface);
}

// A section's cross derivatives are its zero derivative times its tangent
// scale: a scale that is no finite number makes them no numbers, and the
// patch is refused (1001); any finite scale makes them zeros, and the patch
// is the one of scale 1, to the bit.
TEST_F(BlendSurfaces, CoonsTangentScalesOfSectionsOfCurves)
{
    GkBlendSection* s[4] = {Section(Bezier({{0, 0, 0}, {0, 1, 0}}), nullptr),
                            Section(Bezier({{1, 0, 0}, {1, 1, 0}}), nullptr),
                            Section(Bezier({{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}), nullptr),
                            Section(Bezier({{0, 1, 0}, {1, 1, 0}}), nullptr)};
    GkBlendSurface blend(s[0], s[1], s[2], s[3], 1e-6, 1.0, 0.0, 0.0);
    // The poles, then the knots of both ways as points of their own.
    auto poles = [](GkBSplineSurface const& surface) {
        unsigned long ud = 0, vd = 0;
        GkTA<GkVector3d> p(0, nullptr, 0);
        GkBSplineSurfaceForm form;
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), w(0, nullptr, 0);
        GkKnotType kt;
        EXPECT_EQ(1000, surface.GetCanonical(ud, vd, p, form, um, vm, uk, vk, kt, w));
        std::vector<GkVector3d> all(p.GetDataArray(), p.GetDataArray() + p.GetSize());
        for (unsigned long i = 0; i < uk.GetSize(); ++i)
            all.emplace_back(uk[i], double(um[i]), 0.0);
        for (unsigned long i = 0; i < vk.GetSize(); ++i)
            all.emplace_back(vk[i], double(vm[i]), 1.0);
        return all;
    };
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, blend.CreateCoonsBlend(ctx, 1e-6, made));
    std::unique_ptr<GkBSplineSurface> own(made);
    std::vector<GkVector3d> const unit = poles(*made);
    ASSERT_EQ(17u * 17u + 2u * 15u, unit.size());
    struct Row {
        double scale;
        long status;
    } const rows[] = {{2.0, 1000}, {-0.0, 1000}, {1e308, 1000}, {-3.5, 1000},
                      {HUGE_VAL, 1001}, {-HUGE_VAL, 1001}, {std::nan(""), 1001}};
    ReportCapture reports;
    for (int k = 0; k < 4; ++k)
        for (Row const& row : rows) {
            SCOPED_TRACE(testing::Message() << "section " << k << " scale " << row.scale);
            s[k]->SetTangentScale(row.scale);
            GkBSplineSurface* surface = nullptr;
            EXPECT_EQ(row.status, blend.CreateCoonsBlend(ctx, 1e-6, surface));
            std::unique_ptr<GkBSplineSurface> kept(surface);
            s[k]->SetTangentScale(1.0);
            if (row.status != 1000) {
                EXPECT_EQ(nullptr, surface);
                continue;
            }
            ASSERT_NE(nullptr, surface);
            std::vector<GkVector3d> const p = poles(*surface);
            ASSERT_EQ(unit.size(), p.size());
            EXPECT_EQ(0, std::memcmp(p.data(), unit.data(), sizeof(GkVector3d) * p.size()));
        }
}

// Boundaries finite everywhere whose Coons points are not: a square lifted
// to z = 1.5e308, where the sums of the patch's terms overflow inside it.
// The grid's points are refused, the way a grid given with such points is,
// and no surface is made, whether the points are made a column at a time
// or otherwise.
TEST_F(BlendSurfaces, CoonsOfPointsOverflowingIsRefused)
{
    double const z = 1.5e308;
    for (int more = 0; more < 2; ++more) {
        std::vector<GkVector3d> first = {{0, 0, z}, {0, 1, z}};
        if (more)
            first = {{0, 0, z}, {0.1, 0.25, z}, {-0.1, 0.5, z}, {0.1, 0.75, z}, {-0.1, 0.9, z}, {0, 1, z}};
        SCOPED_TRACE(testing::Message() << "points along the first boundary " << first.size());
        GkBlendSection* s1 = Section(Bezier(first), nullptr);
        GkBlendSection* s2 = Section(Bezier({{1, 0, z}, {1, 1, z}}), nullptr);
        GkBlendSection* s3 = Section(Bezier({{0, 0, z}, {1, 0, z}}), nullptr);
        GkBlendSection* s4 = Section(Bezier({{0, 1, z}, {1, 1, z}}), nullptr);
        GkBlendSurface blend(s1, s2, s3, s4, 1e-6, 1.0, 0.0, 0.0);
        ReportCapture reports;
        GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&blend);
        EXPECT_EQ(1001, blend.CreateCoonsBlend(ctx, 1e-6, surface));
        EXPECT_EQ(nullptr, surface);
    }
}

// ---- boundary approximation and cross curves ----------------------------------------

// A cubic boundary is within the tolerance at once; a quarter circle needs
// more steps than four, and the pair approximation doubles them until both
// boundaries are within it. A step count of nothing takes one interval.
TEST_F(BlendSurfaces, BoundaryApproximation)
{
    GkBSplineCurve* cubic = Bezier({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
    GkBSplineCurve* arc = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, 1), GkVector3d(1, 0, 1),
                                                        GkVector3d(0, 1, 1), GK_NURB_CIRCLE_QUADRATIC, arc));
    curves.emplace_back(arc);
    GkBlendSection* a = Section(cubic, nullptr);
    GkBlendSection* b = Section(arc, nullptr);
    GkBlendSurface builder(1e-6, 1.0, 0.0, 0.0);
    for (unsigned long steps : {0ul, 1ul, 4ul}) {
        SCOPED_TRACE(steps);
        GkBSplineCurve* c = nullptr;
        double deviation = -1.0;
        ASSERT_EQ(1000, builder.ApproximateBoundaryCurves(ctx, a, steps, c, deviation));
        std::unique_ptr<GkBSplineCurve> own(c);
        EXPECT_LT(deviation, 1e-9);
        ASSERT_EQ(1000, builder.ApproximateBoundaryCurves(ctx, b, steps, c, deviation));
        std::unique_ptr<GkBSplineCurve> ownArc(c);
        EXPECT_GT(deviation, 1e-6);
    }
    GkBSplineCurve* ca = nullptr;
    GkBSplineCurve* cb = nullptr;
    ASSERT_EQ(1000, builder.ApproximateBoundaryCurves(ctx, a, b, 4, ca, cb));
    std::unique_ptr<GkBSplineCurve> ownA(ca), ownB(cb);
    double worst = 0.0;
    for (int k = 0; k <= 40; ++k) {
        GkVector3d p;
        ASSERT_EQ(1000, cb->EvaluatePointNormalized(k / 40.0, p));
        worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - 1.0));
    }
    EXPECT_LT(worst, 1e-6);
}

// ---- alignment of neighbouring sections ------------------------------------------------

// Two closed circles with their seams half a turn apart and different knot
// counts: the first pair's first curve moves its seam to the knot nearest
// the second's start (a new curve; the caller's stays as it was). An open
// curve that starts against its neighbour is reversed. Equal knot counts
// without synchronised divisions change nothing.
TEST_F(BlendSurfaces, AlignmentOfNeighbours)
{
    auto arcs = [&](double z, std::vector<double> const& degrees) {
        GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
        for (size_t k = 0; k + 1 < degrees.size(); ++k) {
            double const a = degrees[k] * 3.141592653589793 / 180.0, b = degrees[k + 1] * 3.141592653589793 / 180.0;
            GkBSplineCurve* c = nullptr;
            EXPECT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, z),
                                                                GkVector3d(std::cos(a), std::sin(a), z),
                                                                GkVector3d(std::cos(b), std::sin(b), z),
                                                                GK_NURB_CIRCLE_QUADRATIC, c));
            pieces.Add(c);
        }
        GkBSplineCurve* joined = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, pieces, nullptr, joined));
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
        curves.emplace_back(joined);
        return joined;
    };
    GkBSplineCurve* A = arcs(0.0, {0, 90, 180, 270, 360});
    GkBSplineCurve* B = arcs(1.0, {180, 300, 420, 540});
    GkBlendSection* sa = Section(A, nullptr);
    GkBlendSection* sb = Section(B, nullptr);
    GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
    GkTA<GkCurve*> none(0, nullptr, 0);
    ASSERT_EQ(1000, builder.AlignTwoSections(ctx, sa, 0, sb, none));
    ASSERT_NE(A, sa->Get3DCurve());
    GkVector3d p;
    ASSERT_EQ(1000, sa->Get3DCurve()->EvaluatePoint(sa->Get3DCurve()->GetNaturalInterval().GetMin(), p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(-1, 0, 0)), 0.0, 1e-9);
    ASSERT_EQ(1000, A->EvaluatePoint(A->GetNaturalInterval().GetMin(), p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(1, 0, 0)), 0.0, 1e-12);

    GkBlendSection* la = Section(Bezier({{0, 0, 0}, {1, 0, 0}}), nullptr);
    GkBlendSection* lb = Section(Bezier({{1, 1, 0}, {0.5, 1, 0}, {0, 1, 0}}), nullptr);
    GkBlendSection* lc = Section(Bezier({{1, 2, 0}, {0, 2, 0}}), nullptr);
    GkTA<GkBlendSection*> list(0, nullptr, 0);
    list.Add(la);
    list.Add(lb);
    list.Add(lc);
    ASSERT_EQ(1000, builder.AlignBlendSections(ctx, list, none));
    // lb has as many knots as la: left as it is; lc was compared with lb.
    ASSERT_EQ(1000, lb->Get3DCurve()->EvaluatePointNormalized(0.0, p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(1, 1, 0)), 0.0, 1e-12);
    ASSERT_EQ(1000, lc->Get3DCurve()->EvaluatePointNormalized(0.0, p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(1, 2, 0)), 0.0, 1e-12);
    GkBlendSection* ld = Section(Bezier({{0, 3, 0}, {1, 3, 0}}), nullptr);
    GkBSplineCurve* twoSpans = nullptr;
    {
        GkTA<GkVector3d> pts(0, nullptr, 0);
        pts.Add(GkVector3d(1, 4, 0));
        pts.Add(GkVector3d(0.7, 4, 0));
        pts.Add(GkVector3d(0.3, 4, 0));
        pts.Add(GkVector3d(0, 4, 0));
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 1, pts, nullptr, 0, twoSpans));
        curves.emplace_back(twoSpans);
    }
    GkBlendSection* le = Section(twoSpans, nullptr);
    ASSERT_EQ(1000, builder.AlignTwoSections(ctx, ld, 0, le, none));
    ASSERT_EQ(1000, le->Get3DCurve()->EvaluatePointNormalized(0.0, p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(0, 4, 0)), 0.0, 1e-12);
}

// ---- profile equations at a knot --------------------------------------------------------

// On the plane S(u, v) = (u, v, 0) with the line from Q = (0, 0, 1) down the
// z axis and the plane axis x: the profile centre (0, 0, 0) is one unit from
// Q and from P = (0, 1, 0), so x = (0, 1, 1, -1) solves the system.
TEST_F(BlendSurfaces, ProfileEquations)
{
    GkBSplineSurface* plane = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                            GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), plane));
    surfaces.emplace_back(plane);
    GkVector3d const Q(0, 0, 1), D(0, 0, -1), A(1, 0, 0);
    GkBlendProfileENFO equations(*plane, Q, D, A, 1e-12);
    auto array = [](std::vector<double> const& v) {
        GkTA<double> a(0, nullptr, 0);
        for (double d : v)
            a.Add(d);
        return a;
    };
    // At the solution: found, whatever f held on entry, and f left as it was.
    GkTA<double> x = array({0, 1, 1, -1}), f = array({7, 7, 7, 7});
    int found = 0;
    ASSERT_EQ(1000, equations.Evaluate(x, f, nullptr, found));
    EXPECT_EQ(1, found);
    EXPECT_EQ(7.0, f[3]);
    // Elsewhere the residuals, and a Jacobian that agrees with differences.
    x = array({0.3, 0.4, 0.6, -0.7});
    GkMatrix jacobian(4, 4), numeric(4, 4);
    ASSERT_EQ(1000, equations.Evaluate(x, f, &jacobian, found));
    EXPECT_EQ(0, found);
    EXPECT_NEAR(f[0], 0.3, 1e-12);
    EXPECT_NEAR(f[1], 0.4 - 0.7, 1e-12);
    EXPECT_NEAR(f[2], 0.6 - 1.0, 1e-12);
    EXPECT_NEAR(f[3], 0.49 - 0.36, 1e-12);
    ASSERT_EQ(1000, equations.ComputeJacobian(x, f, numeric));
    for (unsigned long r = 0; r < 4; ++r)
        for (unsigned long c = 0; c < 4; ++c)
            EXPECT_NEAR(jacobian.GetAt(r, c), numeric.GetAt(r, c), 1e-5) << r << " " << c;
    // With a = b = 0 the fourth residual and its row vanish.
    x = array({0.3, 0.4, 0.0, 0.0});
    ASSERT_EQ(1000, equations.Evaluate(x, f, &jacobian, found));
    EXPECT_EQ(0.0, f[3]);
    for (unsigned long c = 0; c < 4; ++c)
        EXPECT_EQ(0.0, jacobian.GetAt(3, c));
}

// On the plane z = 0 with corner derivatives (0, 1, 1) at both ends: the iso
// constraints give the corner derivative at the ends and the plane's cross
// direction with its length in the middle; the section-plane constraint
// turns it into the plane x = const.
TEST_F(BlendSurfaces, IsoAndSectionPlaneConstraints)
{
    GkBSplineCurve* c = Bezier({{0, 0, 0}, {1, 0, 0}});
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0});
    GkBSplineCurve* uv = Bezier({{0, 0, 0}, {0, 1, 0}});
    GkBlendSection section(uv, plane, c, 0, GK_CROSS_BOUNDARY_FIRST);
    GkBlendSection s2(Bezier({{0, 1, 0}, {1, 1, 0}}), nullptr, 0, 0), s3(Bezier({{0, 0, 0}, {0, 1, 0}}), nullptr, 0, 0),
        s4(Bezier({{1, 0, 0}, {1, 1, 0}}), nullptr, 0, 0);
    GkBlendSurface corner(&section, &s2, &s3, &s4, 1e-6, 1.0, 0.0, 0.0);
    GkVector3d start[1] = {{0, 1, 1}}, end[1] = {{0, 1, 1}};
    ASSERT_EQ(1000, section.SetCrossDerivs(1, start, end));
    ASSERT_EQ(1000, section.ComputeLocalStartEndInFrame());
    struct Case {
        double t;
        GkVector3d first;
    } const cases[] = {{0.0, {0, 1, 1}}, {0.5, {0, std::sqrt(2.0), 0}}, {1.0, {0, 1, 1}}};
    for (auto const& k : cases) {
        SCOPED_TRACE(k.t);
        GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
        ASSERT_EQ(1000, section.ComputeIsoCrossConstraints(k.t, 4, GkVector2d(0, k.t), points, firsts, highers));
        ASSERT_EQ(1u, firsts.GetSize());
        EXPECT_NEAR(firsts[0].DistanceBetween(k.first), 0.0, 1e-12);
        EXPECT_EQ(1u, highers.GetSize());
    }
    GkTA<GkVector3d> points(0, nullptr, 0), firsts(0, nullptr, 0), highers(0, nullptr, 0);
    ASSERT_EQ(1000, section.ComputeSectionCrossConstraints(0.5, GkVector3d(1, 0, 0), points, firsts, highers));
    ASSERT_EQ(1u, firsts.GetSize());
    EXPECT_NEAR(firsts[0].DistanceBetween(GkVector3d(0, std::sqrt(2.0), 0)), 0.0, 1e-12);
    EXPECT_NEAR(points[0].DistanceBetween(GkVector3d(0.5, 0, 0)), 0.0, 1e-12);
}

// Iso stepping along a straight boundary of the plane z = 0: the boundary
// and its UV line come back at the first attempt, whichever way the UV line
// runs; no attempt at all makes no curves, which is a failure.
TEST_F(BlendSurfaces, IsoSteppingBoundaries)
{
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0});
    GkBSplineCurve* c = Bezier({{0, 0, 0}, {1, 0, 0}});
    GkBSplineCurve* back = Bezier({{1, 0, 0}, {0, 0, 0}});
    GkBlendSection along(Bezier({{0, 0, 0}, {0, 1, 0}}), plane, c, 0, GK_CROSS_BOUNDARY_FIRST);
    GkBlendSection against(Bezier({{0, 1, 0}, {0, 0, 0}}), plane, back, 0, GK_CROSS_BOUNDARY_FIRST);
    GkBlendSurface builder(1e-6, 1.0, 0.0, 0.0);
    builder.SetNumberRailSteps(4);
    for (GkBlendSection* s : {&along, &against}) {
        GkBSplineCurve* curve = nullptr;
        GkBSplineCurve* uv = nullptr;
        double deviation = -1.0;
        ReportCapture reports;
        ASSERT_EQ(1000, builder.ApproximateIsoBoundaryCurve(ctx, s, 4, curve, uv, deviation)) << reports.Text();
        std::unique_ptr<GkBSplineCurve> own(curve), ownUV(uv);
        EXPECT_LT(deviation, 1e-9);
        GkVector3d p, q;
        ASSERT_EQ(1000, curve->EvaluatePointNormalized(0.0, p));
        ASSERT_EQ(1000, s->Get3DCurve()->EvaluatePointNormalized(0.0, q));
        EXPECT_NEAR(p.DistanceBetween(q), 0.0, 1e-9);
    }
    GkBSplineCurve *a = nullptr, *b = nullptr, *ua = nullptr, *ub = nullptr;
    ASSERT_EQ(1000, builder.ApproximateIsoSteppingBoundaryCurves(ctx, &along, &against, 3, a, b, ua, ub));
    std::unique_ptr<GkBSplineCurve> oa(a), ob(b), oua(ua), oub(ub);
    EXPECT_TRUE(a && b && ua && ub);
    ReportCapture reports;
    GkBSplineCurve *a2 = nullptr, *b2 = nullptr, *ua2 = nullptr, *ub2 = nullptr;
    EXPECT_EQ(1001, builder.ApproximateIsoSteppingBoundaryCurves(ctx, &along, &against, 0, a2, b2, ua2, ub2));
    EXPECT_TRUE(!a2 && !b2 && !ua2 && !ub2);
}

// The same two nets as surfaces (three rows in u, seven points in v): types
// 0 and 3 are refused and leave the second surface as it was; type 6 snaps
// its boundary row onto the first's; type 1 also lines its next row up.
TEST_F(BlendSurfaces, ContinuityMatchingOfTwoSurfaces)
{
    unsigned long const nu = 3, nv = 7;
    auto make = [&](bool second) {
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                double const y = double(j);
                points.Add(second ? GkVector3d(double(i), y, i ? 0.3 * std::sin(y) + 0.2 * i : 1e-5 * y)
                                  : GkVector3d(double(i) - 2.0, y, 0.0));
            }
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0);
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        uk.Add(0.0);
        uk.Add(1.0);
        um.Add(3);
        um.Add(3);
        for (unsigned long s = 0; s <= nv - 3; ++s) {
            vk.Add(double(s));
            vm.Add(s == 0 || s == nv - 3 ? 4 : 1);
        }
        GkBSplineSurface* made = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 2, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm,
                                                          uk, vk, (GkKnotType)1, nullptr, nullptr, made));
        return std::unique_ptr<GkBSplineSurface>(made);
    };
    struct Case {
        long type, code;
        bool boundary, inner;
    } const cases[] = {{0, 1001, false, false}, {3, 1001, false, false}, {6, 1000, true, false}, {1, 1000, true, true}};
    auto first = make(false);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        auto second = make(true), original = make(true);
        EXPECT_EQ(c.code, GkAdvancedSurfacing::MatchContinuityBetweenTwoSurfaces(first.get(), second.get(),
                                                                               (GkCrossBoundaryType)c.type, 1e-3));
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                GkVector3d p, q;
                double w = 0.0;
                ASSERT_EQ(1000, second->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, p, w));
                ASSERT_EQ(1000, original->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, q, w));
                if (i == 0 && c.boundary)
                    EXPECT_NEAR(p.z, 0.0, 1e-15) << i << " " << j;
                else if (i == 1 && c.inner && (j == 3 || j == 4))
                    EXPECT_NEAR(p.z, 0.0, 1e-12) << i << " " << j;
                else
                    EXPECT_EQ(0.0, p.DistanceBetween(q)) << i << " " << j;
            }
    }
}

// ---- extending a profile to the next knot line ---------------------------------------

// On the plane (4u, 4v, 0) with u knots 0, 0.5, 0.75, 1, a profile along u =
// 0.25 between the rails y = 1 and y = 3 is carried to the knot line the
// first rail points to (x = 2 ahead, x = 0 behind); the iso curve there runs
// like the profile. A diagonal profile, or none beyond, is refused.
TEST_F(BlendSurfaces, ProfileExtendedToNextKnotLine)
{
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {4, 0, 0});
    ASSERT_EQ(1000, plane->InsertOneKnot(0.5, 1, 0));
    ASSERT_EQ(1000, plane->InsertOneKnot(0.75, 1, 0));
    struct Case {
        GkVector3d uv0, uv1;    // the profile
        double a0, a1;          // rail x from a0 to a1
        int atStart;
        long code;
        double x;               // the knot line's x
        GkVector3d from, to;    // the extended first rail
        double isoStartY;
    } const cases[] = {
        {{0.25, 0.25, 0}, {0.25, 0.75, 0}, 0, 1, 0, 1000, 2, {0, 1, 0}, {2, 1, 0}, 0},
        {{0.25, 0.75, 0}, {0.25, 0.25, 0}, 0, 1, 0, 1000, 2, {0, 3, 0}, {2, 3, 0}, 4},
        {{0.25, 0.25, 0}, {0.25, 0.75, 0}, 1, 0, 1, 1000, 2, {2, 1, 0}, {0, 1, 0}, 0},
        {{0.25, 0.25, 0}, {0.25, 0.75, 0}, 2, 1, 0, 1000, 0, {2, 1, 0}, {0, 1, 0}, 0},
        {{0.25, 0.25, 0}, {0.5, 0.75, 0}, 0, 1, 0, 1001, 0, {0, 0, 0}, {0, 0, 0}, 0},
        {{0.0, 0.25, 0}, {0.0, 0.75, 0}, 1, 0, 0, 1001, 0, {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkBSplineCurve* profile = Bezier({c.uv0, c.uv1});
        double const yA = 4 * c.uv0.y, yB = 4 * c.uv1.y;
        GkBSplineCurve* railA = Bezier({{c.a0, yA, 0}, {c.a1, yA, 0}});
        GkBSplineCurve* railB = Bezier({{c.a0, yB, 0}, {c.a1, yB, 0}});
        GkBSplineCurve *iso = nullptr, *A = nullptr, *B = nullptr;
        ReportCapture reports;
        ASSERT_EQ(c.code, my_find_extend_profile_on_surface(ctx, nullptr, profile, plane, railA, railB, c.atStart,
                                                             1e-6, iso, A, B));
        std::unique_ptr<GkBSplineCurve> own[3] = {std::unique_ptr<GkBSplineCurve>(iso),
                                                  std::unique_ptr<GkBSplineCurve>(A),
                                                  std::unique_ptr<GkBSplineCurve>(B)};
        if (c.code != 1000) {
            EXPECT_TRUE(!iso && !A && !B);
            continue;
        }
        ASSERT_TRUE(iso && A && B);
        GkVector3d p;
        ASSERT_EQ(1000, A->EvaluatePointNormalized(0.0, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(c.from), 1e-6);
        ASSERT_EQ(1000, A->EvaluatePointNormalized(1.0, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(c.to), 1e-6);
        ASSERT_EQ(1000, A->EvaluatePointNormalized(0.5, p));
        EXPECT_NEAR(yA, p.y, 1e-6);
        ASSERT_EQ(1000, B->EvaluatePointNormalized(0.5, p));
        EXPECT_NEAR(yB, p.y, 1e-6);
        ASSERT_EQ(1000, iso->EvaluatePointNormalized(0.0, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(GkVector3d(c.x, c.isoStartY, 0)), 1e-9);
    }
}

// On the plane z = 0, whose iso curves are lines, the profile along u = 1
// from (1, 1) to (1, 3) is carried back to u = 0. The first rail turns away
// from the iso line it continues: a quarter circle about (1, 2, 0) from
// (1, 1, 0) to (2, 2, 0); it is joined on a plain copy of the line. The
// second rail, y = 3, widens its line.
TEST_F(BlendSurfaces, ProfileExtendedBeforeARailThatTurns)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1.0, 1.0), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 4)));
    surfaces.emplace_back(plane);
    GkBSplineCurve* profile = Bezier({{1, 1, 0}, {1, 3, 0}});
    GkCircle* railA = new (ctx) GkCircle(GkVector3d(1, 2, 0), GkVector3d(0, -1, 0), GkVector3d(1, 0, 0),
                                         GkExtent1d(0, 90), 1.0, 3);
    curves.emplace_back(railA);
    GkBSplineCurve* railB = Bezier({{1, 3, 0}, {3, 3, 0}});
    GkBSplineCurve *iso = nullptr, *A = nullptr, *B = nullptr;
    ReportCapture reports;
    ASSERT_EQ(1000, my_find_extend_profile_on_surface(ctx, nullptr, profile, plane, railA, railB, 1, 1e-6, iso, A, B));
    std::unique_ptr<GkBSplineCurve> own[3] = {std::unique_ptr<GkBSplineCurve>(iso), std::unique_ptr<GkBSplineCurve>(A),
                                              std::unique_ptr<GkBSplineCurve>(B)};
    ASSERT_TRUE(iso && A && B);
    EXPECT_EQ(14033, A->GetType());
    struct Rail {
        GkBSplineCurve* curve;
        GkVector3d from, to;
        bool arc;
    } const rails[] = {{A, {0, 1, 0}, {2, 2, 0}, true}, {B, {0, 3, 0}, {3, 3, 0}, false}};
    for (Rail const& r : rails) {
        SCOPED_TRACE(r.arc);
        GkVector3d p;
        ASSERT_EQ(1000, r.curve->EvaluatePointNormalized(0.0, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(r.from), 1e-9);
        ASSERT_EQ(1000, r.curve->EvaluatePointNormalized(1.0, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(r.to), 1e-9);
        for (int i = 0; i <= 32; ++i) {
            ASSERT_EQ(1000, r.curve->EvaluatePointNormalized(i / 32.0, p));
            double const off = r.arc && p.x > 1.0 ? std::fabs(std::hypot(p.x - 1.0, p.y - 2.0) - 1.0)
                                                  : std::fabs(p.y - (r.arc ? 1.0 : 3.0));
            EXPECT_LT(off, 1e-9) << i;
            EXPECT_NEAR(0.0, p.z, 1e-12) << i;
        }
    }
    GkVector3d p;
    ASSERT_EQ(1000, iso->EvaluatePointNormalized(0.5, p));
    EXPECT_NEAR(0.0, p.x, 1e-12);
}

// ---- stations along a spine ------------------------------------------------------------

// Two free sections along x, the second run at an uneven speed: with a spine
// along x every profile lies in a plane x = const (without, the inner ones
// lean); a spine running past the sections' ends leaves the station whose
// plane misses them without profile.
TEST_F(BlendSurfaces, StationsAlongSpine)
{
    GkBSplineCurve* straight = Bezier({{0, 0, 0}, {2, 0, 0}});
    GkBSplineCurve* uneven = Bezier({{0, 1, 1}, {1.6, 1, 1}, {1.9, 1, 1}, {2, 1, 1}});
    GkBSplineCurve* spine = Bezier({{0, 0.5, 0.5}, {2, 0.5, 0.5}});
    GkBSplineCurve* longSpine = Bezier({{0, 0.5, 0.5}, {3, 0.5, 0.5}});
    struct Case {
        GkCurve* spine;
        unsigned long profiles;
        bool upright;
    } const cases[] = {{spine, 4, true}, {longSpine, 3, true}, {nullptr, 4, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(&c - cases);
        GkTA<GkBlendSection*> list(0, nullptr, 0);
        list.Add(Section(straight, nullptr));
        list.Add(Section(uneven, nullptr));
        GkBlendSurface builder(1e-4, 1.0, 0.0, 0.0);
        builder.SetMaxSubdivisionLevel(1);
        builder.SetSpineCurve(c.spine);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, builder.InterpolateCurves(ctx, list, 0, 0, 0, 1.0, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        ASSERT_EQ(c.profiles, builder.GetProfileCurves().GetSize());
        double lean = 0.0;
        for (unsigned long i = 0; i < c.profiles; ++i) {
            GkVector3d a, b;
            ASSERT_EQ(1000, builder.GetProfileCurves()[i]->EvaluatePointNormalized(0.0, a));
            ASSERT_EQ(1000, builder.GetProfileCurves()[i]->EvaluatePointNormalized(1.0, b));
            lean = std::fmax(lean, std::fabs(a.x - b.x));
        }
        if (c.upright)
            EXPECT_LT(lean, 1e-6);
        else
            EXPECT_GT(lean, 0.1);
    }
}

// ---- arc-length synchronised boundaries --------------------------------------------------

// The four sides of the square (4u, 4v, 0), the first run evenly, the
// others at an uneven speed: after the synchronisation all run like the
// first (their middle parameter at their middle point) and their UV curves
// follow them on the plane; a section without UV curve is refused with
// nothing changed.
TEST_F(BlendSurfaces, ArcLengthSynchronisedBoundaries)
{
    GkBSplineSurface* plane = Twisted({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {4, 0, 0});
    GkVector3d const corners[4][2] = {{{0, 0, 0}, {4, 0, 0}}, {{0, 4, 0}, {4, 4, 0}}, {{0, 0, 0}, {0, 4, 0}},
                                      {{4, 0, 0}, {4, 4, 0}}};
    GkBlendSection* s[4];
    for (int i = 0; i < 4; ++i) {
        GkVector3d const a = corners[i][0], b = corners[i][1];
        GkBSplineCurve* c = i ? Bezier({a, a + 0.75 * (b - a), a + 0.95 * (b - a), b}) : Bezier({a, b});
        GkBSplineCurve* uv = Bezier({a / 4.0, b / 4.0});
        sections.emplace_back(new GkBlendSection(uv, plane, c, 0, GK_CROSS_BOUNDARY_FIRST));
        s[i] = sections.back().get();
    }
    GkBlendSection bare(Bezier({{0, 0, 0}, {4, 0, 0}}), plane, 0, 0);
    {
        GkBlendSurface builder(&bare, s[1], s[2], s[3], 1e-4, 1.0, 0.0, 0.0);
        ReportCapture reports;
        EXPECT_EQ(1006, builder.ArcLengthSyncBoundaries(1e-4, 20));
        GkVector3d p;
        ASSERT_EQ(1000, s[1]->Get3DCurve()->EvaluatePointNormalized(0.5, p));
        EXPECT_GT(p.x, 2.5);
    }
    GkBlendSurface builder(s[0], s[1], s[2], s[3], 1e-4, 1.0, 0.0, 0.0);
    ReportCapture reports;
    ASSERT_EQ(1000, builder.ArcLengthSyncBoundaries(1e-4, 20)) << reports.Text();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GkBSplineCurve const* c = s[i]->Get3DCurve();
        GkBSplineCurve const* uv = s[i]->GetUVCurve();
        GkVector3d p;
        ASSERT_EQ(1000, c->EvaluatePointNormalized(0.5, p));
        EXPECT_NEAR(0.0, p.DistanceBetween(0.5 * (corners[i][0] + corners[i][1])), 1e-2);
        for (int k = 0; k <= 10; ++k) {
            double const t = c->GetNaturalInterval().Evaluate(k / 10.0);
            GkVector3d q, w, S;
            ASSERT_EQ(1000, c->EvaluatePoint(t, q));
            ASSERT_EQ(1000, uv->EvaluatePoint(t, w));
            ASSERT_EQ(1000, plane->EvaluatePoint(GkVector2d(w.x, w.y), S));
            // The drop fits its own parameterisation to a few thousandths
            // (the old UV curve was up to 1.05 away).
            EXPECT_LT(S.DistanceBetween(q), 1e-2) << k;
        }
    }
}

// ---- section points met again -------------------------------------------------------------

namespace {

// A section that counts its point evaluations by parameter.
class CountedSection : public GkBSplineCurve {
public:
    explicit CountedSection(GkBSplineCurve const& curve) : GkBSplineCurve(curve) {}
    long EvaluatePoint(double t, GkVector3d& point) const override
    {
        ++counts[t];
        return GkBSplineCurve::EvaluatePoint(t, point);
    }
    mutable std::map<double, int> counts;
};

} // namespace

// Coaxial quarter circles refined over several passes: a split interval's
// halves share their middle and quarters with it, and a station is an
// earlier quarter. Each section is evaluated once at each of those
// parameters; only the few parameters of the length and spacing samples are
// met twice. The skin is the same whether the sections count or not.
TEST_F(BlendSurfaces, SectionPointsMetAgainAreNotEvaluatedAgain)
{
    int const n = 6;
    std::vector<std::unique_ptr<CountedSection>> counted;
    GkTA<GkBlendSection*> plain(0, nullptr, 0), list(0, nullptr, 0);
    for (int j = 0; j < n; ++j) {
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, GkVector3d(0, 0, j), GkVector3d(1, 0, j),
                                                            GkVector3d(0, 1, j), GK_NURB_CIRCLE_QUADRATIC, c));
        curves.emplace_back(c);
        counted.emplace_back(new (ctx) CountedSection(*c));
        plain.Add(Section(c, nullptr));
        list.Add(Section(counted.back().get(), nullptr));
    }
    GkBSplineSurface* surfaces[2] = {nullptr, nullptr};
    unsigned long profiles[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        GkBlendSurface builder(1e-6, 1.0, 0.0, 0.0);
        builder.SetContinuity(0);
        ASSERT_EQ(1000, builder.InterpolateCurves(ctx, k == 0 ? plain : list, 0, 0, 0, 1.0, surfaces[k]));
        profiles[k] = builder.GetProfileCurves().GetSize();
    }
    std::unique_ptr<GkBSplineSurface> own0(surfaces[0]), own1(surfaces[1]);
    EXPECT_GE(profiles[1], 13ul);
    EXPECT_EQ(profiles[0], profiles[1]);
    GkTA<GkVector3d> a(0, nullptr, 0), b(0, nullptr, 0);
    unsigned long ud, vd;
    GkBSplineSurfaceForm form;
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), wa(0, nullptr, 0), wb(0, nullptr, 0);
    GkKnotType kt;
    ASSERT_EQ(1000, surfaces[0]->GetCanonical(ud, vd, a, form, um, vm, uk, vk, kt, wa));
    ASSERT_EQ(1000, surfaces[1]->GetCanonical(ud, vd, b, form, um, vm, uk, vk, kt, wb));
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (unsigned long i = 0; i < a.GetSize(); ++i)
        EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z) << i;
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE(j);
        int twice = 0, most = 0;
        for (auto const& e : counted[j]->counts) {
            twice += e.second > 1;
            most = std::max(most, e.second);
        }
        // The first and last sections are sampled for the spacing at 31
        // parameters as well, every section for its length.
        EXPECT_LE(most, 4);
        EXPECT_LE(twice, j == 0 || j == n - 1 ? 16 : 4);
        EXPECT_GT(counted[j]->counts.size(), 3u * profiles[1]);
    }
}
