#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkCacheMgrSrf.h"
#include "GkContext.h"
#include "GkSurfaceCache.h"
#include "../../../Modelcore/src/GkSurfaceCacheDeferredInternal.h"
#include "../../../Modelcore/src/GkSurfacePointProbeInternal.h"
#include "GkTree.h"
#include "GkCacheTestSurfaces.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SurfaceCase {
    const char* name;
    unsigned long du, dv, nu, nv;
    int rational;   // 1: weights between 0.6 and 1.4; 2: spread past what a deferred tree takes
    double height;  // of the wave
    double chord;   // the tree's tolerances; 0: the surface cache's own
    double angle;
};

const SurfaceCase kSurfaces[] = {
    {"bicubic wave 3 x 3", 3, 3, 3, 3, 0, 1.0, 0.0, 0.0},
    {"biquadratic rational 4 x 2", 2, 2, 4, 2, 1, 1.0, 0.0, 0.0},
    {"cubic by quadratic rational strip 12 x 1", 3, 2, 12, 1, 1, 0.5, 0.0, 0.0},
    {"bicubic wave 5 x 4, fine tolerances", 3, 3, 5, 4, 0, 2.0, 0.002, 0.05},
    {"rational 6 x 6, fine tolerances", 2, 3, 6, 6, 1, 1.5, 0.005, 0.1},
    {"flat bilinear 2 x 2", 1, 1, 2, 2, 0, 0.0, 0.0, 0.0},
};

double Wave(double x, double y) { return 0.3 * std::sin(3.0 * x) * std::cos(2.0 * y) + 0.2 * x * y; }

GkBSplineSurface* Make(const GkContext& ctx, const SurfaceCase& c)
{
    std::vector<double> weights;
    unsigned long const count = (c.nu + c.du) * (c.nv + c.dv);
    for (unsigned long k = 0; k < count; ++k)
        weights.push_back(c.rational == 2 ? (k % 3 == 0 ? 40.0 : 0.02) : 1.0 + 0.4 * std::sin(1.7 * (double)k));
    double const h = c.height;
    return gktest_MakeGridSurface(ctx, c.du, c.dv, c.nu, c.nv, [h](double x, double y) { return h * Wave(x, y); },
                                  c.rational ? &weights : nullptr);
}

void Tolerances(const GkSurface& s, const SurfaceCase& c, GkExtent2d& domain, double& chord, double& angle)
{
    ASSERT_EQ(1000, GkCacheMgrSrf::ComputeCacheTolerances(s, domain, chord, angle));
    if (c.chord > 0.0) {
        chord = c.chord;
        angle = c.angle;
    }
}

// Every node, parents before children, first child before second.
void Walk(GkTreeNode* node, std::vector<GkTreeNode*>& nodes)
{
    nodes.push_back(node);
    if (node->m_pChild1)
        Walk(node->m_pChild1, nodes);
    if (node->m_pChild2)
        Walk(node->m_pChild2, nodes);
}

bool SameBox(const GkExtent3d& a, const GkExtent3d& b)
{
    GkVector3d const p[4] = {a.GetMin(), a.GetMax(), b.GetMin(), b.GetMax()};
    return std::memcmp(&p[0], &p[2], sizeof(GkVector3d)) == 0 && std::memcmp(&p[1], &p[3], sizeof(GkVector3d)) == 0;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The points asked about: on the surface, off it by a little and by a
// lot along the normal, and far from it.
std::vector<GkVector3d> Probes(const GkSurface& s)
{
    std::vector<GkVector3d> points;
    GkExtent2d const d = s.GetNaturalUVDomain();
    double const offsets[] = {0.0, 4e-8, -4e-8, 1e-3, -0.05};
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            GkVector2d const uv = d.Evaluate((i + 0.37 * (j % 2)) / 6.3, (j + 0.21 * (i % 3)) / 6.4);
            GkVector3d p, su, sv;
            EXPECT_EQ(1000, s.Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
            GkVector3d const n = su * sv;
            double const length = n.Length();
            for (double o : offsets)
                points.push_back(length > 0.0 ? p + (o / length) * n : p);
        }
    points.push_back(GkVector3d(5.0, -3.0, 2.0));
    GkVector3d corner;
    EXPECT_EQ(1000, s.EvaluatePoint(d.GetMin(), corner));
    points.push_back(corner);
    return points;
}

class SurfacePointProbeTest : public ::testing::TestWithParam<SurfaceCase> {
protected:
    SurfacePointProbeTest() : ctx(100, 20, 20, 20) {}
    GkContext ctx;
};

// Tested and split all the way down, the deferred tree is the whole build's
// tree: the same nodes in the same order with the same boxes, but for the
// nodes above the patches, whose boxes hold the whole build's.
TEST_P(SurfacePointProbeTest, FullyExpandedDeferredTreeIsTheWholeBuilds)
{
    SurfaceCase const& c = GetParam();
    std::unique_ptr<GkBSplineSurface> s(Make(ctx, c));
    ASSERT_NE(nullptr, s);
    GkExtent2d domain;
    double chord = 0.0, angle = 0.0;
    Tolerances(*s, c, domain, chord, angle);
    GkSurfaceCache whole(*s, domain, chord, angle, 0.0, 0.0, 0.0, 0.001);
    whole.OnStack(&ctx);
    ASSERT_EQ(1000, whole.BuildTree());
    GkSurfaceCache deferred(*s, domain, chord, angle, 0.0, 0.0, 0.0, 0.001);
    deferred.OnStack(&ctx);
    ASSERT_EQ(1000, deferred.BuildDeferredTree());
    ASSERT_NE(nullptr, deferred.m_pTree);
    // Waiting nodes are tested as a search reaches them, parents first.
    for (int round = 0; round < 64; ++round) {
        std::vector<GkTreeNode*> nodes;
        Walk(deferred.m_pTree->GetTopNode(), nodes);
        int waiting = 0;
        for (GkTreeNode* n : nodes)
            if (deferred.IsDeferredPatch(n)) {
                ++waiting;
                ASSERT_EQ(1000, deferred.ExpandDeferredPatch(n));
                EXPECT_FALSE(deferred.IsDeferredPatch(n));
            }
        if (!waiting)
            break;
    }
    std::vector<GkTreeNode*> a, b;
    Walk(whole.GetTree()->GetTopNode(), a);
    Walk(deferred.m_pTree->GetTopNode(), b);
    ASSERT_EQ(a.size(), b.size());
    int leaves = 0, held = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k]->m_lKind, b[k]->m_lKind) << k;
        ASSERT_EQ(a[k]->m_pChild1 == nullptr, b[k]->m_pChild1 == nullptr) << k;
        const GkPatchNodeData* ra = static_cast<const GkPatchNodeData*>(a[k]->m_pObject);
        const GkPatchNodeData* rb = static_cast<const GkPatchNodeData*>(b[k]->m_pObject);
        EXPECT_EQ(0, std::memcmp(&ra->m_sUVBox, &rb->m_sUVBox, sizeof(GkExtent2d))) << k;
        if (!a[k]->m_pChild1) {
            ++leaves;
            EXPECT_TRUE(SameBox(a[k]->m_sBox, b[k]->m_sBox)) << k;
            const GkBezierPatch* pa = static_cast<const GkBezierPatch*>(a[k]->m_pObject);
            const GkBezierPatch* pb = static_cast<const GkBezierPatch*>(b[k]->m_pObject);
            // The codes the leaf solves read, the surface's analysis made
            // when first asked.
            for (int side = 0; side < 4; ++side) {
                GkContinuityType code = pb->m_aSideContinuity[side];
                gksurf_DeferredSideContinuity(*b[k], side / 2, side % 2, code);
                EXPECT_EQ(pa->m_aSideContinuity[side], code) << k << " " << side;
            }
        } else if (a[k]->m_lKind == GK_PATCH_NODE) {
            EXPECT_TRUE(a[k]->m_sBox.IsContainedBy(b[k]->m_sBox)) << k;
        } else {
            ++held;
            EXPECT_TRUE(a[k]->m_sBox.IsContainedBy(b[k]->m_sBox)) << k;
        }
    }
    EXPECT_GE(leaves, (int)(c.nu * c.nv));
    EXPECT_EQ(held, (int)(c.nu * c.nv) - 1);
}

// The probe's answers are the surface's own, bit for bit, and it asks for
// no tree of the surface's while it answers.
TEST_P(SurfacePointProbeTest, PointSolvesAreTheSurfacesOwn)
{
    SurfaceCase const& c = GetParam();
    if (c.chord > 0.0)
        return; // the surface's own search uses its own tolerances
    std::unique_ptr<GkBSplineSurface> s(Make(ctx, c));
    ASSERT_NE(nullptr, s);
    std::vector<GkVector3d> const points = Probes(*s);
    GkExtent2d const domain = s->GetNaturalUVDomain();
    GkExtent2d const part(domain.Evaluate(0.25, 0.1), domain.Evaluate(0.9, 0.7));
    double const accuracies[] = {1e-7, 1e-2};
    struct Answer {
        long status;
        std::vector<GkSolution> solutions;
    };
    std::vector<Answer> probed;
    {
        GkSurfacePointProbe probe(*s);
        for (const GkExtent2d* d : {&domain, &part})
            for (double accuracy : accuracies)
                for (GkVector3d const& p : points) {
                    GkSolution buffer[10];
                    GkSolutionArray solutions(10, buffer);
                    Answer answer;
                    answer.status = probe.GlobalPointSolve(*d, p, accuracy, solutions);
                    for (unsigned long k = 0; k < solutions.GetSize(); ++k)
                        answer.solutions.push_back(solutions[k]);
                    probed.push_back(answer);
                }
        EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s.get()));
    }
    std::size_t at = 0;
    int found = 0;
    for (const GkExtent2d* d : {&domain, &part})
        for (double accuracy : accuracies)
            for (GkVector3d const& p : points) {
                GkSolution buffer[10];
                GkSolutionArray solutions(10, buffer);
                long const status = s->GlobalPointSolve(*d, 0, p, accuracy, nullptr, 0, solutions);
                Answer const& answer = probed[at++];
                ASSERT_EQ(status, answer.status);
                ASSERT_EQ(solutions.GetSize(), answer.solutions.size()) << at;
                for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                    GkSolution const& x = solutions[k];
                    GkSolution const& y = answer.solutions[k];
                    EXPECT_EQ(x.m_lType, y.m_lType);
                    EXPECT_EQ(x.m_lNumParameters, y.m_lNumParameters);
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dValue, y.m_sStart.m_dValue)) << at;
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dParameters[0], y.m_sStart.m_dParameters[0])) << at;
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dParameters[1], y.m_sStart.m_dParameters[1])) << at;
                    ++found;
                }
            }
    // Near and far points both: some are found and some are not.
    EXPECT_GT(found, (int)points.size() / 2);
    EXPECT_LT(found, (int)(4 * points.size()));
}

struct Answer {
    long status;
    std::vector<GkSolution> solutions;
};

// The probe's nearest points (operation 3) against the surface's own search,
// asked after it (which builds the surface's tree): the same status and the
// same solutions in the same order, bit for bit.
void ExpectSameNearest(const GkSurface& s, const std::vector<const GkExtent2d*>& domains,
                       const std::vector<GkVector3d>& points, const std::vector<Answer>& probed, int& found,
                       int& twice)
{
    std::size_t at = 0;
    for (const GkExtent2d* d : domains)
        for (double accuracy : {1e-7, 1e-3})
            for (GkVector3d const& p : points) {
                GkSolution buffer[10];
                GkSolutionArray solutions(10, buffer);
                long const status = s.GlobalPointSolve(*d, 3, p, accuracy, nullptr, 1, solutions);
                ASSERT_LT(at, probed.size());
                Answer const& answer = probed[at++];
                ASSERT_EQ(status, answer.status) << at;
                ASSERT_EQ(solutions.GetSize(), answer.solutions.size()) << at;
                for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                    GkSolution const& x = solutions[k];
                    GkSolution const& y = answer.solutions[k];
                    EXPECT_EQ(x.m_lType, y.m_lType) << at;
                    EXPECT_EQ(x.m_lNumParameters, y.m_lNumParameters) << at;
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dValue, y.m_sStart.m_dValue)) << at;
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dParameters[0], y.m_sStart.m_dParameters[0])) << at;
                    EXPECT_TRUE(SameBits(x.m_sStart.m_dParameters[1], y.m_sStart.m_dParameters[1])) << at;
                    ++found;
                }
                twice += solutions.GetSize() == 2;
            }
}

std::vector<Answer> ProbeNearest(const GkSurface& s, const std::vector<const GkExtent2d*>& domains,
                                 const std::vector<GkVector3d>& points)
{
    std::vector<Answer> probed;
    GkSurfacePointProbe probe(s);
    for (const GkExtent2d* d : domains)
        for (double accuracy : {1e-7, 1e-3})
            for (GkVector3d const& p : points) {
                GkSolution buffer[10];
                GkSolutionArray solutions(10, buffer);
                Answer answer;
                answer.status = probe.NearestPointSolve(*d, p, accuracy, solutions);
                for (unsigned long k = 0; k < solutions.GetSize(); ++k)
                    answer.solutions.push_back(solutions[k]);
                probed.push_back(answer);
            }
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &s));
    return probed;
}

TEST_P(SurfacePointProbeTest, NearestPointSolvesAreTheSurfacesOwn)
{
    SurfaceCase const& c = GetParam();
    if (c.chord > 0.0)
        return; // the surface's own search uses its own tolerances
    std::unique_ptr<GkBSplineSurface> s(Make(ctx, c));
    ASSERT_NE(nullptr, s);
    std::vector<GkVector3d> points = Probes(*s);
    // Corners and sides of the domain, and points beyond them.
    GkExtent2d const domain = s->GetNaturalUVDomain();
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0 / 3.0, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, s->EvaluatePoint(domain.Evaluate(u, v), p));
            points.push_back(p);
            points.push_back(p + GkVector3d(u - 0.5, v - 0.5, 0.3));
        }
    GkExtent2d const part(domain.Evaluate(0.25, 0.1), domain.Evaluate(0.9, 0.7));
    std::vector<const GkExtent2d*> const domains = {&domain, &part};
    std::vector<Answer> const probed = ProbeNearest(*s, domains, points);
    int found = 0, twice = 0;
    ExpectSameNearest(*s, domains, points, probed, found, twice);
    // A nearest point is found for most points, over the part too.
    EXPECT_GT(found, (int)points.size() * 3);
}

// A trough symmetric about its middle: a point above the middle, higher
// than the trough's centre of curvature, has two nearest points, one each
// side; the probe finds both, in the surface's own order.
TEST(SurfacePointProbeNearest, TwoEqualFeetOfASymmetricTrough)
{
    GkContext ctx(100, 20, 20, 20);
    std::unique_ptr<GkBSplineSurface> s(gktest_MakeGridSurface(
        ctx, 2, 2, 6, 3, [](double x, double) { return 4.0 * (x - 0.5) * (x - 0.5); }));
    ASSERT_NE(nullptr, s);
    std::vector<GkVector3d> points;
    for (double y : {0.0, 0.3, 0.5, 1.0})
        for (double h : {0.6, 0.9})
            points.push_back(GkVector3d(0.5, y, h));
    GkExtent2d const domain = s->GetNaturalUVDomain();
    std::vector<const GkExtent2d*> const domains = {&domain};
    std::vector<Answer> const probed = ProbeNearest(*s, domains, points);
    int found = 0, twice = 0;
    ExpectSameNearest(*s, domains, points, probed, found, twice);
    EXPECT_EQ(2 * (int)points.size(), twice);
    for (Answer const& answer : probed) {
        ASSERT_EQ(2u, answer.solutions.size());
        double const u0 = answer.solutions[0].m_sStart.m_dParameters[0];
        double const u1 = answer.solutions[1].m_sStart.m_dParameters[0];
        EXPECT_NEAR(1.0, u0 + u1, 1e-6);
        EXPECT_GT(std::fabs(u0 - u1), 0.2);
    }
}

// A roof whose ridge is a crease of the surface (a knot of full
// multiplicity): points above the ridge have their nearest point on it, which
// only the leaf solves along the patches' sides find, reading the ridge's
// code from the surface's analysis of its knots.
TEST(SurfacePointProbeNearest, NearestPointsOnACreaseAreTheSurfacesOwn)
{
    GkContext ctx(100, 20, 20, 20);
    std::unique_ptr<GkBSplineSurface> s(
        gktest_MakeGridSurface(ctx, 1, 2, 2, 2, [](double x, double) { return -std::fabs(x - 0.5); }));
    ASSERT_NE(nullptr, s);
    std::vector<GkVector3d> points;
    for (double y : {0.1, 0.5, 0.8})
        for (double h : {0.05, 0.4, 2.0})
            for (double dx : {0.0, 0.02, -0.03})
                points.push_back(GkVector3d(0.5 + dx, y, h));
    GkExtent2d const domain = s->GetNaturalUVDomain();
    std::vector<const GkExtent2d*> const domains = {&domain};
    std::vector<Answer> const probed = ProbeNearest(*s, domains, points);
    int found = 0, twice = 0;
    ExpectSameNearest(*s, domains, points, probed, found, twice);
    // Each point's nearest point is the one on the ridge below it: the roof's
    // sides slope at 45 degrees, and each point is further above the ridge
    // than it is off to the side.
    for (std::size_t k = 0; k < probed.size(); ++k) {
        ASSERT_EQ(1000, probed[k].status);
        ASSERT_FALSE(probed[k].solutions.empty()) << k;
        GkSolution const& foot = probed[k].solutions[0];
        GkVector3d const& p = points[k % points.size()];
        EXPECT_NEAR(0.5, foot.m_sStart.m_dParameters[0], 1e-6) << k;
        GkVector3d at;
        ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d(foot.m_sStart.m_dParameters[0], foot.m_sStart.m_dParameters[1]), at));
        EXPECT_NEAR(0.5, at.x, 1e-6) << k;
        EXPECT_NEAR(p.y, at.y, 1e-6) << k;
        EXPECT_NEAR(0.0, at.z, 1e-6) << k;
    }
}

// The coincidence check through the probe is the surface's own: iso curves
// on it, the same lifted off it, and lines through it.
TEST_P(SurfacePointProbeTest, CoincidenceChecksAreTheSurfacesOwn)
{
    SurfaceCase const& c = GetParam();
    if (c.chord > 0.0)
        return;
    std::unique_ptr<GkBSplineSurface> s(Make(ctx, c));
    ASSERT_NE(nullptr, s);
    GkExtent2d const domain = s->GetNaturalUVDomain();
    std::vector<std::unique_ptr<GkBSplineCurve>> curves;
    for (int k = 0; k <= 4; ++k) {
        for (int dir = 0; dir < 2; ++dir) {
            double const at = dir == 0 ? domain.Evaluate(0.13 + 0.19 * k, 0.0).x : domain.Evaluate(0.0, 0.07 + 0.21 * k).y;
            GkBSplineCurve* iso = nullptr;
            ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, dir == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, at, 1e-9,
                                                        iso, nullptr));
            ASSERT_NE(nullptr, iso);
            curves.emplace_back(iso);
        }
        GkVector3d p, q;
        ASSERT_EQ(1000, s->EvaluatePoint(domain.Evaluate(0.1 * k, 0.3), p));
        ASSERT_EQ(1000, s->EvaluatePoint(domain.Evaluate(0.9 - 0.1 * k, 0.8), q));
        GkBSplineCurve* line = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, p, q, line, 0));
        curves.emplace_back(line);
    }
    {
        GkBSplineCurve* lifted = nullptr;
        ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, domain.Evaluate(0.5, 0.0).x, 1e-9, lifted,
                                                    nullptr));
        GkAxis2Placement shift;
        shift.SetCanonical(GkVector3d(0.0, 0.0, 3e-6), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        ASSERT_EQ(1000, lifted->Transform(shift, nullptr));
        curves.emplace_back(lifted);
    }
    double const tolerances[] = {1e-7, 1e-5};
    std::vector<std::pair<int, GkSolution>> probed;
    {
        GkSurfacePointProbe probe(*s);
        for (double tolerance : tolerances)
            for (auto const& curve : curves) {
                int on = -1;
                GkSolution range;
                ASSERT_EQ(1000, probe.SimpleCoincidenceChecker(domain, *curve, curve->GetNaturalInterval(), tolerance,
                                                               on, range));
                probed.emplace_back(on, range);
            }
    }
    std::size_t at = 0;
    int on = 0;
    for (double tolerance : tolerances)
        for (auto const& curve : curves) {
            int own = -1;
            GkSolution range;
            ASSERT_EQ(1000, s->SimpleCoincidenceChecker(domain, *curve, curve->GetNaturalInterval(), tolerance, own,
                                                        range));
            auto const& answer = probed[at++];
            EXPECT_EQ(own, answer.first) << at;
            EXPECT_EQ(range.m_lType, answer.second.m_lType);
            EXPECT_TRUE(SameBits(range.m_sStart.m_dValue, answer.second.m_sStart.m_dValue)) << at;
            EXPECT_TRUE(SameBits(range.m_sEnd.m_dValue, answer.second.m_sEnd.m_dValue)) << at;
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(SameBits(range.m_sStart.m_dParameters[k], answer.second.m_sStart.m_dParameters[k])) << at;
                EXPECT_TRUE(SameBits(range.m_sEnd.m_dParameters[k], answer.second.m_sEnd.m_dParameters[k])) << at;
            }
            on += own;
        }
    // The iso curves lie on the surface, the lifted one only within the
    // looser tolerance; lines through a curved surface leave it.
    EXPECT_GE(on, 2 * 10 + 1);
    if (c.height > 0.0)
        EXPECT_LT(on, 2 * (int)curves.size());
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SurfacePointProbeTest, ::testing::ValuesIn(kSurfaces),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// Weights too far apart for sure boxes: the tree is refused and the probe
// answers by the surface's own search.
TEST(SurfacePointProbeRefusal, WidelySpreadWeightsAreRefused)
{
    GkContext ctx(100, 20, 20, 20);
    SurfaceCase const c = {"spread", 2, 2, 3, 3, 2, 1.0, 0.0, 0.0};
    std::unique_ptr<GkBSplineSurface> s(Make(ctx, c));
    ASSERT_NE(nullptr, s);
    GkExtent2d domain;
    double chord = 0.0, angle = 0.0;
    Tolerances(*s, c, domain, chord, angle);
    GkSurfaceCache deferred(*s, domain, chord, angle, 0.0, 0.0, 0.0, 0.001);
    deferred.OnStack(&ctx);
    EXPECT_EQ(1001, deferred.BuildDeferredTree());
    EXPECT_EQ(nullptr, deferred.m_pTree);
    EXPECT_EQ(nullptr, deferred.m_pDeferred);
    GkVector3d p;
    ASSERT_EQ(1000, s->EvaluatePoint(domain.Evaluate(0.4, 0.6), p));
    GkSurfacePointProbe probe(*s);
    GkSolution buffer[10];
    GkSolutionArray solutions(10, buffer);
    ASSERT_EQ(1000, probe.GlobalPointSolve(domain, p, 1e-7, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    EXPECT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s.get()));
}

} // namespace
