// The closed-form hits of a line on a torus against the general line solve:
// the same hits in the same order, points on the line and on the torus, and
// the closed form standing aside for lines that graze the tube.

#include "../../../Modelcore/src/GkTorusLineInternal.h"
#include "GkContext.h"
#include "GkBSplineCurve.h"
#include "GkSolutionArray.h"
#include "GkSurfOfRevolution.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <memory>
#include <random>

namespace {

struct TorusCase {
    GkVector3d origin, x, y;
    double major, minor;
};

class TorusLineHitsTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    double const tol = 1e-6;

    std::unique_ptr<GkTorus> Torus(const TorusCase& c)
    {
        return std::unique_ptr<GkTorus>(new (ctx) GkTorus(c.origin, c.x, c.y, GkExtent2d(GkVector2d(0, 0), GkVector2d(360, 360)), c.major,
                                 c.minor, 0));
    }

    // Every closed-form hit lies on the line and, through its (u, v), on the
    // torus within the tolerance.
    void ExpectOnBoth(const GkTorus& torus, const GkVector3d& o, const GkVector3d& d, GkSolutionArray& hits)
    {
        for (unsigned long i = 0; i < hits.GetSize(); ++i) {
            double const t = hits[i].m_sStart.m_dParameters[0];
            GkVector2d const uv(hits[i].m_sStart.m_dParameters[1], hits[i].m_sStart.m_dParameters[2]);
            EXPECT_TRUE(torus.GetNaturalUVDomain().ContainsPoint2d(uv, 1e-12));
            GkVector3d p;
            ASSERT_EQ(torus.EvaluatePoint(uv, p), 1000);
            EXPECT_LE((p - (o + t * d)).Length(), tol);
            if (i > 0)
                EXPECT_LT(hits[i - 1].m_sStart.m_dParameters[0], t);
        }
    }
};

TorusCase const kTori[] = {
    {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 1.0},
    {GkVector3d(5, -2, 7), GkVector3d(0.6, 0.8, 0), GkVector3d(0, 0, 1), 10.0, 3.0},
    {GkVector3d(100, 50, -30), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), 0.5, 0.1},
};

// Seeded lines and rays through a torus's neighbourhood: wherever the closed
// form answers, it answers what the general solve does (of a ray, the first
// hit); it answers nearly everywhere.
template <class Closed>
void SeededLines(GkSurface& torus, const TorusCase& c, double tol, Closed closedForm)
{
    std::mt19937 random(20261229);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    GkExtent2d const domain = torus.GetNaturalUVDomain();
    double const L = c.major + c.minor;
    int answered = 0, total = 0, hit = 0;
    for (int n = 0; n < 60; ++n) {
        GkVector3d const o = c.origin + 1.5 * L * GkVector3d(unit(random), unit(random), unit(random));
        GkVector3d d(unit(random), unit(random), unit(random));
        if (d.Length() < 0.1)
            continue;
        d = (0.5 + std::fabs(unit(random))) * d;
        for (int ray = 0; ray < 2; ++ray) {
            SCOPED_TRACE(testing::Message() << "torus " << c.major << " line " << n << " ray " << ray);
            ++total;
            GkSolutionArray closed, general;
            long const status = closedForm(domain, o, d, ray, closed);
            ASSERT_EQ(torus.GlobalLineIntersect(domain, o, d, nullptr, ray, tol, general), 1000);
            if (status != 1000)
                continue;
            ++answered;
            hit += closed.GetSize() > 0;
            if (ray)
                ASSERT_EQ(general.GetSize(), closed.GetSize() ? 1ul : 0ul);
            else
                ASSERT_EQ(closed.GetSize(), general.GetSize());
            for (unsigned long i = 0; i < closed.GetSize(); ++i) {
                double const t = closed[i].m_sStart.m_dParameters[0];
                GkVector2d const uv(closed[i].m_sStart.m_dParameters[1], closed[i].m_sStart.m_dParameters[2]);
                EXPECT_TRUE(domain.ContainsPoint2d(uv, 1e-12));
                GkVector3d pc;
                ASSERT_EQ(torus.EvaluatePoint(uv, pc), 1000);
                EXPECT_LE((pc - (o + t * d)).Length(), tol);
                if (i > 0)
                    EXPECT_LT(closed[i - 1].m_sStart.m_dParameters[0], t);
                if (i >= general.GetSize())
                    continue;
                double const g = general[i].m_sStart.m_dParameters[0];
                EXPECT_LE(((t - g) * d).Length(), tol);
                GkVector3d pg;
                ASSERT_EQ(torus.EvaluatePoint(GkVector2d(general[i].m_sStart.m_dParameters[1],
                                                         general[i].m_sStart.m_dParameters[2]),
                                              pg),
                          1000);
                EXPECT_LE((pc - pg).Length(), 2.0 * tol);
            }
        }
    }
    EXPECT_GE(answered, total * 9 / 10);
    EXPECT_GE(hit, 10);
}

TEST_F(TorusLineHitsTest, SeededLinesHitWhereTheGeneralSolveHits)
{
    for (TorusCase const& c : kTori) {
        std::unique_ptr<GkTorus> const torus = Torus(c);
        SeededLines(*torus, c, tol, [&](const GkExtent2d& domain, const GkVector3d& o, const GkVector3d& d, int ray,
                                        GkSolutionArray& out) {
            return gk_torus_line_hits(*torus, domain, o, d, ray, tol, out);
        });
    }
}

// The primitive torus is a circle turned about an axis in its plane, not a
// torus surface: it is recognised from its generator and answered alike. A
// circle whose plane misses the axis turns into no torus.
TEST_F(TorusLineHitsTest, TurnedCirclesAreTori)
{
    for (TorusCase const& c : kTori) {
        GkVector3d const z = c.x * c.y;
        GkAxis2Placement tube;
        ASSERT_EQ(tube.SetCanonical(c.origin + c.major * c.x, c.x, z), 1000);
        GkBSplineCurve* circle = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(ctx, 3, tube, c.minor, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC,
                                                      circle),
                  1000);
        GkSurfOfRevolution* turned = nullptr;
        ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, circle, c.origin, z, turned), 1000);
        SeededLines(*turned, c, tol, [&](const GkExtent2d& domain, const GkVector3d& o, const GkVector3d& d, int ray,
                                         GkSolutionArray& out) {
            return gk_net_torus_line_hits(*turned, domain, o, d, ray, tol, out);
        });
        delete turned;
    }
    GkAxis2Placement tilted;
    ASSERT_EQ(tilted.SetCanonical(GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0.6, 0.8)), 1000);
    GkBSplineCurve* circle = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(ctx, 3, tilted, 1.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, circle),
              1000);
    GkSurfOfRevolution* turned = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, circle, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), turned),
              1000);
    GkSolutionArray hits;
    EXPECT_EQ(gk_net_torus_line_hits(*turned, turned->GetNaturalUVDomain(), GkVector3d(-10, 0, 0),
                                     GkVector3d(1, 0, 0), 0, tol, hits),
              1001);
    delete turned;
}

// A line through the centre in the torus's plane crosses the tube four times,
// at hand-checkable places, one of them on both seams (u = v = 0); the ray
// from the centre keeps the two ahead. The axis and a line parallel to it
// through the hole miss.
TEST_F(TorusLineHitsTest, LinesThroughTheCentreAndTheHole)
{
    std::unique_ptr<GkTorus> const torus = Torus(kTori[0]);
    GkExtent2d const domain = torus->GetNaturalUVDomain();
    GkSolutionArray hits;
    GkVector3d const o(-10, 0, 0), d(2, 0, 0);
    ASSERT_EQ(gk_torus_line_hits(*torus, domain, o, d, 0, tol, hits), 1000);
    ASSERT_EQ(hits.GetSize(), 4ul);
    double const x[4] = {-3, -1, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(hits[i].m_sStart.m_dParameters[0], (x[i] + 10.0) / 2.0, 1e-9);
    ExpectOnBoth(*torus, o, d, hits);

    ASSERT_EQ(gk_torus_line_hits(*torus, domain, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1, tol, hits), 1000);
    ASSERT_EQ(hits.GetSize(), 2ul);
    EXPECT_NEAR(hits[0].m_sStart.m_dParameters[0], 1.0, 1e-9);
    EXPECT_NEAR(hits[1].m_sStart.m_dParameters[0], 3.0, 1e-9);

    for (GkVector3d const& start : {GkVector3d(0, 0, -10), GkVector3d(0.3, -0.4, -10)}) {
        ASSERT_EQ(gk_torus_line_hits(*torus, domain, start, GkVector3d(0, 0, 1), 0, tol, hits), 1000);
        EXPECT_EQ(hits.GetSize(), 0ul);
    }
    // Far outside the bounding sphere.
    ASSERT_EQ(gk_torus_line_hits(*torus, domain, GkVector3d(0, 0, 3.5), GkVector3d(1, 1, 0), 0, tol, hits), 1000);
    EXPECT_EQ(hits.GetSize(), 0ul);
}

// Lines touching the tube, or passing within a few tolerances of it, are a
// double root: the closed form leaves them to the general solve.
TEST_F(TorusLineHitsTest, GrazingLinesAreLeftToTheGeneralSolve)
{
    std::unique_ptr<GkTorus> const torus = Torus(kTori[0]);
    GkExtent2d const domain = torus->GetNaturalUVDomain();
    GkSolutionArray hits;
    struct Graze {
        GkVector3d origin, direction;
    } const grazes[] = {
        {GkVector3d(3, -5, 0), GkVector3d(0, 1, 0)},          // the outer equator
        {GkVector3d(3 + 5 * tol, -5, 0), GkVector3d(0, 1, 0)}, // just outside it
        {GkVector3d(3 - 5 * tol, -5, 0), GkVector3d(0, 1, 0)}, // just inside it
        {GkVector3d(-5, 2, 1), GkVector3d(1, 0, 0)},          // the top circle
        {GkVector3d(1, -5, 0), GkVector3d(0, 1, 0)},          // the inner equator
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gk_torus_line_hits(*torus, domain, grazes[i].origin, grazes[i].direction, 0, tol, hits), 1001);
    }
}

} // namespace
