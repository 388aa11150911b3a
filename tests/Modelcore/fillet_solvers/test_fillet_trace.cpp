// Tracing a fillet spine between two curved bicubic faces with the fillet
// intersector, and the trace output it writes into a fillet piece.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkFilletGeom.h"
#include "GkFilletIntersector.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// f(t) = 0.5 (2t - 1)^2 on [0, 1] as cubic Bernstein coefficients.
double const kBulge[4] = {0.5, -1.0 / 6.0, -1.0 / 6.0, 0.5};

class FilletTrace : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> floor, wall;
    std::unique_ptr<GkFilletBrep> brep;

    // Floor z = 0.5 (y/2 - 1)^2 over x, y in [0, 4]; wall x = the same
    // function of y, for z in [-1, 2]. They meet along a curved edge at
    // angles between 78 and 90 degrees; their normals point +z and +x.
    void SetUp() override
    {
        floor.reset(Bicubic([](int i, int j) { return GkVector3d(4.0 * i / 3.0, 4.0 * j / 3.0, kBulge[j]); }));
        wall.reset(Bicubic([](int i, int j) { return GkVector3d(kBulge[i], 4.0 * i / 3.0, -1.0 + j); }));
        ASSERT_TRUE(floor && wall);
        brep.reset(new (ctx) GkFilletBrep());
    }

    template <class F> GkBSplineSurface* Bicubic(F pole)
    {
        GkTA<GkVector3d> poles(0, nullptr, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                poles.Add(pole(i, j));
        GkTA<unsigned long> mult(0, nullptr, 0);
        mult.Add(4);
        mult.Add(4);
        GkTA<double> knots(0, nullptr, 0);
        knots.Add(0.0);
        knots.Add(1.0);
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 3, poles, GK_BSPLINE_SURFACE_FORM_GENERAL, mult, mult,
                                                          knots, knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
        return s;
    }

    static double Distance(const GkSurface& s, const GkVector3d& p)
    {
        GkSolutionArray solutions;
        EXPECT_EQ(1000, s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-12, nullptr, 0, solutions));
        if (solutions.GetSize() < 1)
            return 1e20;
        GkVector3d q;
        s.EvaluatePoint(GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]),
                        q);
        return (q - p).Length();
    }
};

TEST_F(FilletTrace, SpineKeepsTheRadiusFromBothCurvedFaces)
{
    double const r = 0.5;
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, r, r, *floor, *wall, 1, 1);
    GkFilletGeom* geom = solver.GetFirstFilletGeom();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdge(brep.get(), i, rail));
    }
    ASSERT_TRUE(geom->GetRail(0) && geom->GetRail(1));

    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkTsectPnt ends[2];
    double const ys[2] = {0.4, 3.6};
    for (int k = 0; k < 2; ++k) {
        int found = 0;
        double const t = ys[k] / 4.0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, ys[k], 0), GkVector3d(0, 1, 0), d0, d1,
                                                 GkVector2d(0.2, t), GkVector2d(t, 0.5), found, ends[k]));
        ASSERT_EQ(1, found);
    }
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    points.Add(&ends[0]);
    points.Add(&ends[1]);
    {
        GkFilletSolver::SetupOffsetExtension(floor.get(), d0, solver.GetSurfaceExtensionFactor());
        GkFilletSolver::SetupOffsetExtension(wall.get(), d1, solver.GetSurfaceExtensionFactor());
        GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
        GkVector3d const direction(0, 1, 0);
        double const tolerance = solver.GetApproximationTol();
        double const angle = solver.GetAngleTolerance();
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        ASSERT_EQ(1000, tracer.DoPointIntersection(ctx, points, 0, 0, &direction, &tolerance, &angle, c, u0, u1,
                                                   type, value));
        EXPECT_EQ(nullptr, c);
    }
    GkBSplineCurve* centre = geom->GetCenterLineCurve();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(geom->GetRail(0)->GetCurve() && geom->GetRail(1)->GetCurve());
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> multiplicities(0, nullptr, 0);
    ASSERT_EQ(1000, centre->GetKnots(knots, &multiplicities));
    // Marched in several spans, each a cubic Bezier piece.
    EXPECT_GT(knots.GetSize(), 3ul);
    for (unsigned long i = 1; i + 1 < multiplicities.GetSize(); ++i)
        EXPECT_EQ(3ul, multiplicities[i]);
    GkExtent1d const I = centre->GetNaturalInterval();
    for (int k = 0; k <= 20; ++k) {
        double const t = I.GetMin() + I.GetLength() * k / 20.0;
        GkVector3d p;
        ASSERT_EQ(1000, centre->EvaluatePoint(t, p));
        EXPECT_NEAR(r, Distance(*floor, p), 1e-6) << t;
        EXPECT_NEAR(r, Distance(*wall, p), 1e-6) << t;
        for (unsigned long i = 0; i < 2; ++i) {
            GkCurve* rail = geom->GetRail(i)->GetCurve();
            GkExtent1d const R = rail->GetNaturalInterval();
            GkVector3d q;
            ASSERT_EQ(1000, rail->EvaluatePoint(R.GetMin() + R.GetLength() * k / 20.0, q));
            EXPECT_NEAR(0.0, Distance(i == 0 ? *floor : *wall, q), 1e-6);
            EXPECT_NEAR(r, (q - p).Length(), 1e-5);
        }
    }
    GkVector3d a, b;
    centre->EvaluatePoint(I.GetMin(), a);
    centre->EvaluatePoint(I.GetMax(), b);
    EXPECT_NEAR(0.4, a.y, 1e-6);
    EXPECT_NEAR(3.6, b.y, 1e-6);
}

} // namespace
