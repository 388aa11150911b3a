// Sweep surfaces: the records and their defaults, the set-up's stations and
// orientation, rail sweeps that must meet their tolerance, pipes, helices,
// squash planes, strips of surfaces and the input the sweepers refuse.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurfaceSweeper.h"
#include "../../../Modelcore/src/GkSurfaceSweeperInternal.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class SurfaceSweep : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
        return c;
    }
    // An arc about centre in the plane of the two axes, angles in degrees.
    GkBSplineCurve* Arc(GkVector3d const& centre, GkVector3d const& x, GkVector3d const& y, double r, double a0,
                        double a1)
    {
        GkAxis2Placement p;
        EXPECT_EQ(1000, p.SetCanonical(centre, x, y));
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, p, r, a0, a1, GK_NURB_CIRCLE_QUADRATIC, c));
        return c;
    }
};

GkVector3d Start(GkBSplineCurve const& c)
{
    GkVector3d s, e;
    EXPECT_EQ(1000, c.GetEnds(s, e, nullptr, nullptr));
    return s;
}

GkVector3d At(GkSurface const& s, double fu, double fv)
{
    GkExtent2d const d = s.GetNaturalUVDomain();
    GkVector3d p;
    EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(d.GetMin().x + fu * (d.GetMax().x - d.GetMin().x),
                                               d.GetMin().y + fv * (d.GetMax().y - d.GetMin().y)),
                                    p));
    return p;
}

void ExpectNear(GkVector3d const& a, GkVector3d const& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct Sections {
    GkTA<GkBSplineCurve*> list{0, nullptr, 0};
    ~Sections()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

} // namespace

// A rail keeps its defaults until told otherwise; a profile's stations give
// its two intervals; a fresh sweeper holds nothing.
TEST_F(SurfaceSweep, RecordsStartWithTheirDefaults)
{
    GkSweepRail rail(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), 2, GkVector3d(0, 0, 1));
    EXPECT_EQ(2u, rail.m_lFrameType);
    EXPECT_EQ(0u, rail.m_lMorphType);
    EXPECT_EQ(0u, rail.m_lNumMorphControlPoints);
    EXPECT_EQ(0, rail.m_bMorphFallOff);
    EXPECT_EQ(1.0, rail.m_dMorphStrength);
    EXPECT_EQ(0u, rail.m_lRailUsage);
    EXPECT_EQ(1e20, rail.GetBackwardInterval().GetMin());
    EXPECT_EQ(-1e20, rail.m_forwardInterval.GetMax());

    GkSweepProfile profile(Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)), 0.0, 0.5, 1.0);
    EXPECT_EQ(0.0, profile.m_backwardInterval.GetMin());
    EXPECT_EQ(0.5, profile.m_backwardInterval.GetMax());
    EXPECT_EQ(0.5, profile.m_forwardInterval.GetMin());
    EXPECT_EQ(1.0, profile.m_forwardInterval.GetMax());
    EXPECT_EQ(1.0, profile.m_dBackwardWeight);
    EXPECT_EQ(1.0, profile.m_dForwardWeight);

    GkSurfaceSweeper sweeper(1e-3, 1.0, 0.0, 0.0);
    EXPECT_EQ(nullptr, sweeper.GetLeftRail());
    EXPECT_EQ(nullptr, sweeper.GetRightRail());
    EXPECT_EQ(1e-3, sweeper.m_dTolerance);
    EXPECT_EQ(1u, sweeper.m_lProfileEndMatching);
    EXPECT_EQ(1, sweeper.m_bArcLengthRails);
    EXPECT_EQ(0u, sweeper.GetMaxMorph());
}

// Rails with morph types 0, 2 and 1: the largest is 2. The rails take the
// curves and free them with the sweeper.
TEST_F(SurfaceSweep, MaxMorphIsTheLargestRailMorph)
{
    GkSurfaceSweeper sweeper(1e-3, 1.0, 0.0, 0.0);
    GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
    GkTA<double> stations(0, nullptr, 0);
    GkTA<unsigned long> morph(0, nullptr, 0), cps(0, nullptr, 0), fall(0, nullptr, 0), usage(0, nullptr, 0);
    GkTA<double> strength(0, nullptr, 0);
    unsigned long const types[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        curves.Add(Line(GkVector3d(0, i, 0), GkVector3d(1, i, 0)));
        stations.Add(0.5 * i);
        morph.Add(types[i]);
        cps.Add(0);
        fall.Add(0);
        usage.Add(0);
        strength.Add(1.0);
    }
    GkTA<GkSurface*> none(0, nullptr, 0);
    ASSERT_EQ(1000, sweeper.CreateRails(ctx, curves, none, GkExtent1d(0.0, 1.0), stations, 1, GkVector3d(0, 0, 1),
                                        morph, cps, fall, strength, usage));
    EXPECT_EQ(2u, sweeper.GetMaxMorph());
    GkTA<GkSweepRail*> rails(0, nullptr, 0);
    sweeper.GetRails(rails);
    ASSERT_EQ(3u, rails.GetSize());
    EXPECT_EQ(0.5, rails[1]->GetBackwardInterval().GetMax());
    EXPECT_EQ(1.0, rails[1]->m_forwardInterval.GetMax());
}

// One rail with its profile at the start: stations [0, 1]; the default
// interpolation type starts the driver at thirds of the gap.
TEST_F(SurfaceSweep, OneProfileAtTheRailStartGivesThirds)
{
    GkSurfaceSweeper sweeper(1e-3, 1.0, 0.0, 0.0);
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
    std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0)));
    std::unique_ptr<GkBSplineCurve> profile(Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)));
    rails.Add(rail.get());
    profiles.Add(profile.get());
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(1);
    GkTA<GkSurface*> none(0, nullptr, 0);
    ASSERT_EQ(1000, sweeper.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr,
                                             nullptr));
    EXPECT_EQ(nullptr, sweeper.GetRightRail());
    GkExtent1d const I = sweeper.GetLeftRail()->Get3DCurve()->GetNaturalInterval();
    ASSERT_EQ(2u, sweeper.m_sParameters.GetSize());
    EXPECT_EQ(I.GetMin(), sweeper.m_sParameters[0]);
    EXPECT_EQ(I.GetMax(), sweeper.m_sParameters[1]);
    ASSERT_EQ(1u, sweeper.m_sProfiles.GetSize());
    EXPECT_EQ(I.GetMin(), sweeper.m_sProfiles[0]->m_backwardInterval.GetMax());
    EXPECT_EQ(I.GetMax(), sweeper.m_sProfiles[0]->m_forwardInterval.GetMax());

    int adaptive = 0;
    GkTA<double> stations(0, nullptr, 0);
    ASSERT_EQ(1000, sweeper.SetUpInitialParameters(adaptive, stations));
    EXPECT_EQ(1, adaptive);
    double const L = I.GetLength();
    double const expected[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    ASSERT_EQ(4u, stations.GetSize());
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(I.GetMin() + expected[k] * L, stations[k], 1e-15);

    // Frame type 1 on a straight rail: every section is the profile moved.
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, sweeper.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    ExpectNear(GkVector3d(1.5, 0.5, 0.0), At(*surface, 0.5, 0.5), 1e-9);
}

// Two rails, one profile drawn from the right rail to the left one: it is
// turned round so that it starts on the left rail, and the single profile in
// the middle gets end stations on both sides.
TEST_F(SurfaceSweep, TwoRailProfileIsTurnedToStartOnTheLeftRail)
{
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    std::unique_ptr<GkBSplineCurve> r1(Line(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    std::unique_ptr<GkBSplineCurve> r2(Line(GkVector3d(0, 1, 0), GkVector3d(4, 1, 0)));
    std::unique_ptr<GkBSplineCurve> p(Line(GkVector3d(2, 1, 0), GkVector3d(2, 0, 0)));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(p.get());
    ASSERT_EQ(1000, sweeper.SetUpTwoRailSweep(ctx, r1.get(), r2.get(), 1, 1, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, sweeper.GetRightRail());
    ASSERT_EQ(3u, sweeper.m_sParameters.GetSize());
    ExpectNear(GkVector3d(2, 0, 0), Start(*sweeper.m_sProfiles[0]->m_pCurve), 1e-12);
    GkExtent1d const I = sweeper.GetLeftRail()->Get3DCurve()->GetNaturalInterval();
    EXPECT_NEAR(I.Evaluate(0.5), sweeper.m_sParameters[1], 1e-9);
    EXPECT_EQ(sweeper.m_sParameters[0], sweeper.m_sProfiles[0]->m_backwardInterval.GetMin());

    sweeper.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    sweeper.SetNumberRailSteps(4);
    GkBSplineSurface* surface = nullptr;
    {
        // Swept forward only, the stations before the profile stay empty.
        ReportCapture reports;
        EXPECT_EQ(1001, sweeper.CreateRailSweep(ctx, surface));
        EXPECT_EQ(nullptr, surface);
    }
    sweeper.SetSweepToEndsOfRails(1);
    ASSERT_EQ(1000, sweeper.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    for (double f = 0.0; f <= 1.0; f += 0.25) {
        GkVector3d const q = At(*surface, f, 0.3);
        EXPECT_NEAR(4.0 * f, q.x, 1e-9);
        EXPECT_NEAR(0.3, q.y, 1e-9);
        EXPECT_NEAR(0.0, q.z, 1e-9);
    }
}

// The two rails decide their end stations on their own; lists of different
// lengths are refused before the sweeper holds anything.
TEST_F(SurfaceSweep, UnequalStationListsAreRefusedUntouched)
{
    ReportCapture reports;
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    std::unique_ptr<GkBSplineCurve> r1(Line(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    std::unique_ptr<GkBSplineCurve> r2(Line(GkVector3d(5, 1, 0), GkVector3d(15, 1, 0)));
    std::unique_ptr<GkBSplineCurve> p(Line(GkVector3d(5, 0, 0), GkVector3d(5, 1, 0)));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(p.get());
    EXPECT_EQ(1001, sweeper.SetUpTwoRailSweep(ctx, r1.get(), r2.get(), 1, 1, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, sweeper.m_sRails.GetSize());
    EXPECT_EQ(0u, sweeper.m_sProfiles.GetSize());
    EXPECT_EQ(0u, sweeper.m_sParameters.GetSize());
    EXPECT_EQ(nullptr, sweeper.GetLeftRail());
    EXPECT_GE(reports.Count(1001), 1);
}

// A circle of radius 0.2 whose start lies on a quarter arc of radius 2.2
// turns with the rail: its centre runs along the arc of radius 2, and the
// swept surface lies on that torus within the sweep tolerance.
TEST_F(SurfaceSweep, CircleAlongQuarterArcMeetsItsTolerance)
{
    double const tol = 1e-4;
    GkSurfaceSweeper sweeper(tol, 1.0, 0.0, 0.0);
    std::unique_ptr<GkBSplineCurve> rail(
        Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.2, 0.0, 90.0));
    std::unique_ptr<GkBSplineCurve> circle(
        Arc(GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), 0.2, 0.0, 360.0));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(circle.get());
    ASSERT_EQ(1000, sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, GkVector3d(0, 0, 1), profiles,
                                              nullptr, nullptr, nullptr, nullptr));
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, sweeper.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    double worst = 0.0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            GkVector3d const q = At(*surface, i / 16.0, j / 16.0);
            double const rho = std::sqrt(q.x * q.x + q.y * q.y) - 2.0;
            worst = std::fmax(worst, std::fabs(std::sqrt(rho * rho + q.z * q.z) - 0.2));
        }
    EXPECT_LT(worst, tol);
    // The end section is the profile turned by a quarter turn about z.
    ExpectNear(GkVector3d(0, 2.2, 0), At(*surface, 1.0, 0.0), 1e-9);
}

// A pipe of radius 2 along the x axis starts on the world y side; an end
// angle of 400 degrees fails at the first section.
TEST_F(SurfaceSweep, PipeSectionsAndRefusedEndAngle)
{
    std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    std::unique_ptr<GkBSplineCurve> placeholder(Line(GkVector3d(0, 0, 0), GkVector3d(0, 0.1, 0)));
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
    rails.Add(rail.get());
    profiles.Add(placeholder.get());
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(0);
    GkTA<GkSurface*> none(0, nullptr, 0);

    GkPipeSweeper pipe(1e-4, 2.0, nullptr, nullptr, 0);
    EXPECT_EQ(2.0, pipe.angleTolerance);
    ASSERT_EQ(1000, pipe.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr, nullptr));
    Sections s;
    ASSERT_EQ(1000, pipe.SweepProfile(ctx, pipe.m_sProfiles[0], pipe.m_sParameters, 1, s.list));
    ASSERT_EQ(2u, s.list.GetSize());
    ExpectNear(GkVector3d(0, 2, 0), Start(*s.list[0]), 1e-12);
    ExpectNear(GkVector3d(10, 2, 0), Start(*s.list[1]), 1e-12);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, pipe.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    for (double f = 0.0; f <= 1.0; f += 0.125) {
        GkVector3d const q = At(*surface, 0.5, f);
        EXPECT_NEAR(2.0, std::sqrt(q.y * q.y + q.z * q.z), 1e-9);
    }

    ReportCapture reports;
    double const end = 400.0;
    GkPipeSweeper bad(1e-4, 2.0, nullptr, const_cast<double*>(&end), 0);
    ASSERT_EQ(1000, bad.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr, nullptr));
    GkBSplineSurface* none2 = nullptr;
    EXPECT_EQ(1007, bad.CreateRailSweep(ctx, none2));
    EXPECT_EQ(nullptr, none2);
}

// A twist of 360 along a straight rail on z: the section at the middle is
// the profile moved up and turned half round the rail.
TEST_F(SurfaceSweep, HelixTurnsHalfWayAtTheMiddle)
{
    GkHelixSweeper helix(1e-4, 1.0, 0.0, 0.0, 360.0);
    GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
    curves.Add(Line(GkVector3d(0, 0, 0), GkVector3d(0, 0, 10)));
    GkTA<GkSurface*> none(0, nullptr, 0);
    GkTA<double> at(0, nullptr, 0);
    GkTA<unsigned long> zeros(0, nullptr, 0);
    GkTA<double> ones(0, nullptr, 0);
    ASSERT_EQ(1000, helix.CreateRails(ctx, curves, none, GkExtent1d(0.0, 1.0), at, 0, GkVector3d(0, 0, 1), zeros,
                                      zeros, zeros, ones, zeros));
    helix.m_pLeftRail = helix.m_sRails[0];
    GkExtent1d const I = helix.m_pLeftRail->Get3DCurve()->GetNaturalInterval();
    GkTA<double> stations(0, nullptr, 0);
    stations.Add(I.GetMin());
    stations.Add(I.Evaluate(0.5));
    stations.Add(I.GetMax());
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(Line(GkVector3d(1, 0, 0), GkVector3d(2, 0, 0)));
    GkTA<double> one(0, nullptr, 0);
    one.Add(I.GetMin());
    ASSERT_EQ(1000, helix.CreateProfiles(ctx, profiles, I, one, nullptr, nullptr));
    Sections s;
    ASSERT_EQ(1000, helix.SweepProfile(ctx, helix.m_sProfiles[0], stations, 1, s.list));
    ASSERT_EQ(3u, s.list.GetSize());
    ExpectNear(GkVector3d(1, 0, 0), Start(*s.list[0]), 1e-12);
    ExpectNear(GkVector3d(-1, 0, 5), Start(*s.list[1]), 1e-9);
    ExpectNear(GkVector3d(1, 0, 10), Start(*s.list[2]), 1e-9);
}

// A one-rail section crossing a plane of normal x at x = 1: the interior
// control point beyond it is projected onto it, the point before it stays.
TEST_F(SurfaceSweep, SquashPlaneProjectsPointsBeyondIt)
{
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    GkAxis2Placement plane;
    ASSERT_EQ(1000, plane.SetCanonical(GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    ASSERT_EQ(1000, sweeper.AddSquashPlane(plane, 0.0, 0.0, 0));
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.Add(GkVector3d(0, 0, 0));
    points.Add(GkVector3d(2, 0, 0));
    points.Add(GkVector3d(0.5, 1, 0));
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 1, points, nullptr, 0, c));
    Sections s;
    s.list.Add(c);
    ASSERT_EQ(1000, sweeper.SquashPlaneMorph(s.list));
    GkVector3d p;
    double w = 0.0;
    ASSERT_EQ(1000, c->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, p, w));
    ExpectNear(GkVector3d(1, 0, 0), p, 1e-15);
    ASSERT_EQ(1000, c->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 2, p, w));
    ExpectNear(GkVector3d(0.5, 1, 0), p, 1e-15);
}

// A strip without inner u knots gets three sections; the profile's start
// lands on the strip's v-minimum edge and it stands off the surface.
TEST_F(SurfaceSweep, AlongSurfaceSweepsOneStripWithThreeSections)
{
    GkBSplineSurface* strip = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0),
                                                            GkVector3d(0, 1, 0), GkVector3d(4, 1, 0), strip));
    std::unique_ptr<GkBSplineSurface> ownStrip(strip);
    std::unique_ptr<GkBSplineCurve> profile(
        Arc(GkVector3d(0.5, 0, 0), GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0), 0.5, 0.0, 180.0));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(profile.get());
    GkTA<GkSurface*> surfaces(0, nullptr, 0);
    surfaces.Add(nullptr);
    surfaces.Add(strip);
    GkAlongSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0, 1.0);
    GkTA<GkSurface*> sweeps(0, nullptr, 0);
    GkObjsDelete<GkSurface*> guard(&sweeps);
    ASSERT_EQ(1000, sweeper.CreateSurfaceSweeps(ctx, profiles, surfaces, sweeps));
    ASSERT_EQ(1u, sweeps.GetSize());
    GkBSplineSurface const* made = static_cast<GkBSplineSurface const*>(sweeps[0]);
    // Three sections along v, so the skin across them is quadratic.
    unsigned long const d0 = made->GetDegree(0), d1 = made->GetDegree(1);
    EXPECT_EQ(2u, d0); // the arc
    EXPECT_EQ(2u, d1);
    EXPECT_EQ(3u, made->GetNumberControlPoints(1));
    GkVector3d const first = At(*made, 0.0, 0.0);
    EXPECT_NEAR(0.0, first.y, 1e-9);
    EXPECT_NEAR(0.0, first.z, 1e-9);
    // The arc's top stands off the strip by the scaled radius.
    double const D = std::sqrt(1.0 + 0.25);
    double top = 0.0;
    for (int j = 0; j <= 20; ++j)
        top = std::fmax(top, std::fabs(At(*made, 0.5, j / 20.0).z));
    EXPECT_NEAR(0.5 / D, top, 1e-3);
}

// Refusals: clear codes, nothing half-built left behind.
TEST_F(SurfaceSweep, BadInputIsRefused)
{
    ReportCapture reports;
    std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    std::unique_ptr<GkBSplineCurve> profile(Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)));
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0), empty(0, nullptr, 0);
    rails.Add(rail.get());
    profiles.Add(profile.get());
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(0);
    GkTA<GkSurface*> none(0, nullptr, 0);
    GkVector3d const up(0, 0, 1);

    {
        GkSurfaceSweeper s(1e-4, 1.0, 0.0, 0.0);
        EXPECT_EQ(1001, s.SetUpSweepCurves(ctx, empty, frames, up, none, profiles, nullptr, nullptr)) << "no rails";
        EXPECT_EQ(1001, s.SetUpSweepCurves(ctx, rails, frames, up, none, empty, nullptr, nullptr)) << "no profiles";
        GkBSplineSurface* out = nullptr;
        EXPECT_EQ(1001, s.CreateRailSweep(ctx, out)) << "not set up";
        EXPECT_EQ(nullptr, out);
    }
    for (double tol : {0.0, -1e-3}) {
        GkSurfaceSweeper s(tol, 1.0, 0.0, 0.0);
        ASSERT_EQ(1000, s.SetUpSweepCurves(ctx, rails, frames, up, none, profiles, nullptr, nullptr));
        GkBSplineSurface* out = nullptr;
        EXPECT_EQ(1001, s.CreateRailSweep(ctx, out)) << "tolerance " << tol;
        EXPECT_EQ(nullptr, out);
    }
    for (double radius : {0.0, -1.0}) {
        GkPipeSweeper pipe(1e-4, radius, nullptr, nullptr, 0);
        ASSERT_EQ(1000, pipe.SetUpSweepCurves(ctx, rails, frames, up, none, profiles, nullptr, nullptr));
        GkBSplineSurface* out = nullptr;
        EXPECT_EQ(1007, pipe.CreateRailSweep(ctx, out)) << "radius " << radius;
        EXPECT_EQ(nullptr, out);
    }
    {
        GkAlongSurfaceSweeper along(1e-4, 1.0, 0.0, 0.0, 1.0);
        GkTA<GkSurface*> sweeps(0, nullptr, 0);
        EXPECT_EQ(1001, along.CreateSurfaceSweeps(ctx, empty, none, sweeps)) << "no profiles";
        GkBSplineCurve* point = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreatePointCurve(ctx, GkVector3d(1, 1, 1), 3, point));
        std::unique_ptr<GkBSplineCurve> ownPoint(point);
        GkTA<GkBSplineCurve*> points(0, nullptr, 0);
        points.Add(point);
        EXPECT_EQ(1001, along.CreateSurfaceSweeps(ctx, points, none, sweeps)) << "profiles of no size";
        EXPECT_EQ(0u, sweeps.GetSize());
    }
}

// Three rails crossing two bent profiles: the sweep runs through the middle
// rail as well as the outer ones.
TEST_F(SurfaceSweep, NRailSweepFollowsEveryRail)
{
    auto bent = [&](double x) {
        GkTA<GkVector3d> pts(0, nullptr, 0);
        pts.Add(GkVector3d(x, 0, 0));
        pts.Add(GkVector3d(x, 1, 0.5));
        pts.Add(GkVector3d(x, 2, 0));
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::InterpolatePoints(ctx, pts, nullptr, 2, nullptr, nullptr, 0,
                                                          GK_INTERP_CHORD_LENGTH, c));
        return c;
    };
    std::unique_ptr<GkBSplineCurve> r0(Line(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    std::unique_ptr<GkBSplineCurve> r1(Line(GkVector3d(0, 1, 0.5), GkVector3d(4, 1, 0.5)));
    std::unique_ptr<GkBSplineCurve> r2(Line(GkVector3d(0, 2, 0), GkVector3d(4, 2, 0)));
    std::unique_ptr<GkBSplineCurve> p0(bent(0.0)), p1(bent(4.0));
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
    // Given out of order: the set-up orders the rails along the profile.
    rails.Add(r1.get());
    rails.Add(r0.get());
    rails.Add(r2.get());
    profiles.Add(p1.get());
    profiles.Add(p0.get());
    GkTA<GkSurface*> none(0, nullptr, 0);
    GkTA<unsigned long> zeros(0, nullptr, 0);
    GkTA<double> ones(0, nullptr, 0), weights(0, nullptr, 0);
    zeros.Add(0);
    ones.Add(1.0);
    GkNRailSweeper sweeper(1e-5, 1.0, 0.0, 0.0);
    ASSERT_EQ(1000, sweeper.SetUpNRailSweepCurves(ctx, rails, none, 1, GkVector3d(0, 0, 1), zeros, zeros, zeros, ones,
                                                  zeros, profiles, weights, weights, 1, 0));
    EXPECT_EQ(3u, sweeper.m_sRails.GetSize());
    EXPECT_EQ(2u, sweeper.m_sProfiles.GetSize());
    EXPECT_EQ(3u, sweeper.m_lMinDegree);
    EXPECT_EQ(4u, sweeper.m_lMinControlPoints);
    ExpectNear(GkVector3d(0, 1, 0.5), Start(*sweeper.m_sRails[1]->Get3DCurve()), 1e-9);
    sweeper.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    sweeper.SetNumberRailSteps(4);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, sweeper.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    for (double x : {0.5, 2.0, 3.5})
        for (GkVector3d const& p : {GkVector3d(x, 0, 0), GkVector3d(x, 1, 0.5), GkVector3d(x, 2, 0)}) {
            GkSolutionArray sols;
            ASSERT_EQ(1000, surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, p, 1e-10, nullptr, 0, sols));
            ASSERT_GT(sols.GetSize(), 0u);
            GkVector3d q;
            ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(sols[0].m_sStart[0], sols[0].m_sStart[1]), q));
            EXPECT_LT(q.DistanceBetween(p), 1e-5) << p.x << " " << p.y;
        }
}

// About a straight centre curve: one circle gives a rail at constant distance
// and angle, and the sweep is the cylinder through the circle; open profiles
// given out of order come back ordered along the centre curve.
TEST_F(SurfaceSweep, CenterCurveSweepMakesItsOwnRail)
{
    std::unique_ptr<GkBSplineCurve> centre(Line(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    {
        GkCenterCurveSweeper sweeper(1e-5, 1.0, 0.0, 0.0, centre.get(), GK_CENTER_SWEEP_START_POINT);
        std::unique_ptr<GkBSplineCurve> circle(
            Arc(GkVector3d(2, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 1.0, 0.0, 360.0));
        GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
        profiles.Add(circle.get());
        GkBSplineCurve* rail = nullptr;
        ASSERT_EQ(1000, sweeper.CreateRail(ctx, profiles, rail));
        std::unique_ptr<GkBSplineCurve> ownRail(rail);
        for (int k = 0; k <= 8; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, rail->EvaluatePointNormalized(k / 8.0, p));
            EXPECT_NEAR(1.0, p.y, 1e-6) << k;
            EXPECT_NEAR(0.0, p.z, 1e-6) << k;
        }
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(1000, sweeper.CreateCenterCurveSweep(ctx, profiles, surface));
        std::unique_ptr<GkBSplineSurface> own(surface);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 8; ++j) {
                GkVector3d const q = At(*surface, i / 4.0, j / 8.0);
                EXPECT_NEAR(1.0, std::sqrt(q.y * q.y + q.z * q.z), 1e-5);
            }
    }
    {
        GkCenterCurveSweeper sweeper(1e-5, 1.0, 0.0, 0.0, centre.get(), GK_CENTER_SWEEP_CURVATURE);
        GkBSplineCurve* halves[3];
        double const xs[3] = {6.0, 2.0, 4.0};
        GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
        std::vector<std::unique_ptr<GkBSplineCurve>> own;
        for (int k = 0; k < 3; ++k) {
            halves[k] = Arc(GkVector3d(xs[k], 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 1.0, 0.0, 180.0);
            own.emplace_back(halves[k]);
            profiles.Add(halves[k]);
        }
        GkBSplineCurve* rail = nullptr;
        ASSERT_EQ(1000, sweeper.CreateRail(ctx, profiles, rail));
        std::unique_ptr<GkBSplineCurve> ownRail(rail);
        ASSERT_EQ(3u, profiles.GetSize());
        EXPECT_EQ(halves[1], profiles[0]);
        EXPECT_EQ(halves[2], profiles[1]);
        EXPECT_EQ(halves[0], profiles[2]);
        ExpectNear(GkVector3d(2, 1, 0), Start(*rail), 1e-5);
    }
}

// Station rules and profile preparation: type 2 with no rail steps raises
// them to 3; a morph-free sweep leaves the profiles alone; a line brought to
// degree 3 with 4 control points.
TEST_F(SurfaceSweep, StationsAndProfilePreparation)
{
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    sweeper.m_sParameters.Add(0.0);
    sweeper.m_sParameters.Add(1.0);
    sweeper.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    int adaptive = 1;
    GkTA<double> stations(0, nullptr, 0);
    ASSERT_EQ(1000, sweeper.SetUpInitialParameters(adaptive, stations));
    EXPECT_EQ(0, adaptive);
    EXPECT_EQ(3u, sweeper.numberRailSteps);
    ASSERT_EQ(4u, stations.GetSize());
    EXPECT_NEAR(2.0 / 3.0, stations[2], 1e-15);
    sweeper.SetSurfaceInterpolation((GkSurfaceInterpolationType)5);
    ASSERT_EQ(1000, sweeper.SetUpInitialParameters(adaptive, stations));
    EXPECT_EQ(0u, stations.GetSize());

    // Without a morphing rail every section fits.
    int fits = 0;
    EXPECT_EQ(1000, sweeper.CheckContinuity(nullptr, nullptr, fits));
    EXPECT_EQ(1, fits);

    GkBSplineCurve* line = Line(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0));
    sweeper.m_sProfiles.Add(new GkSweepProfile(line, 0.0, 0.0, 1.0));
    ASSERT_EQ(1000, sweeper.FixProfileDegreeKnots(0));
    EXPECT_EQ(1u, line->GetDegree());
    EXPECT_EQ(2u, line->GetNumberControlPoints());
    GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
    curves.Add(line);
    ASSERT_EQ(1000, sweeper.FixDegreeKnotsOfCurves(3, 6, curves));
    EXPECT_EQ(3u, line->GetDegree());
    EXPECT_EQ(6u, line->GetNumberControlPoints());
    GkVector3d p;
    ASSERT_EQ(1000, line->EvaluatePointNormalized(0.5, p));
    ExpectNear(GkVector3d(1.5, 0, 0), p, 1e-12);

    // Ten profile control points: every profile is rebuilt as a cubic of ten.
    GkSurfaceSweeper rebuilt(1e-4, 1.0, 0.0, 0.0);
    rebuilt.m_lProfileControlPoints = 10;
    std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0)));
    std::unique_ptr<GkBSplineCurve> arc(
        Arc(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 1.0, 0.0, 180.0));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(arc.get());
    ASSERT_EQ(1000, rebuilt.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 1, 0, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, nullptr, nullptr));
    GkBSplineCurve const* c = rebuilt.m_sProfiles[0]->m_pCurve;
    EXPECT_EQ(3u, c->GetDegree());
    EXPECT_EQ(10u, c->GetNumberControlPoints());
    EXPECT_FALSE(c->IsRational());
}

// With the rotational switch and one rail, the profile's far end becomes a
// point rail: every section keeps that end while its start follows the rail.
TEST_F(SurfaceSweep, RotationalSweepKeepsTheFarEnd)
{
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    sweeper.SetRotationalSweep(1);
    std::unique_ptr<GkBSplineCurve> rail(
        Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, 90.0));
    std::unique_ptr<GkBSplineCurve> spoke(Line(GkVector3d(2, 0, 0), GkVector3d(0, 0, 1)));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(spoke.get());
    ASSERT_EQ(1000, sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, sweeper.GetRightRail());
    GkExtent1d const I = sweeper.GetLeftRail()->Get3DCurve()->GetNaturalInterval();
    GkTA<double> stations(0, nullptr, 0);
    for (int k = 0; k <= 4; ++k)
        stations.Add(I.Evaluate(k / 4.0));
    Sections s;
    ASSERT_EQ(1000, sweeper.SweepProfile(ctx, sweeper.m_sProfiles[0], stations, 1, s.list));
    for (int k = 0; k <= 4; ++k) {
        ASSERT_NE(nullptr, s.list[k]);
        GkVector3d a, b, r;
        ASSERT_EQ(1000, s.list[k]->GetEnds(a, b, nullptr, nullptr));
        ASSERT_EQ(1000, sweeper.GetLeftRail()->Get3DCurve()->EvaluatePoint(stations[k], r));
        ExpectNear(r, a, 1e-9);
        ExpectNear(GkVector3d(0, 0, 1), b, 1e-9);
    }
}

// A two-rail section whose left rail carries a surface with morph type 1
// leaves that rail tangent to the surface.
TEST_F(SurfaceSweep, MorphMakesTheSectionTangentAtItsRail)
{
    GkBSplineSurface* floor = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(-1, -1, 0), GkVector3d(5, -1, 0),
                                                            GkVector3d(-1, 3, 0), GkVector3d(5, 3, 0), floor));
    std::unique_ptr<GkBSplineSurface> ownFloor(floor);
    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    std::unique_ptr<GkBSplineCurve> r1(Line(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    std::unique_ptr<GkBSplineCurve> r2(Line(GkVector3d(0, 1, 1), GkVector3d(4, 1, 1)));
    GkTA<GkVector3d> pts(0, nullptr, 0);
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(0, 0.3, 0.5));
    pts.Add(GkVector3d(0, 0.7, 0.8));
    pts.Add(GkVector3d(0, 1, 1));
    GkBSplineCurve* p = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, pts, nullptr, 0, p));
    std::unique_ptr<GkBSplineCurve> own(p);
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(p);
    ASSERT_EQ(1000, sweeper.SetUpTwoRailSweep(ctx, r1.get(), r2.get(), 1, 1, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, floor, nullptr));
    sweeper.GetLeftRail()->SetMorphType(1);
    GkExtent1d const I = sweeper.GetLeftRail()->Get3DCurve()->GetNaturalInterval();
    GkTA<double> stations(0, nullptr, 0);
    stations.Add(I.GetMin());
    stations.Add(I.Evaluate(0.5));
    stations.Add(I.GetMax());
    Sections s;
    ASSERT_EQ(1000, sweeper.SweepProfile(ctx, sweeper.m_sProfiles[0], stations, 1, s.list));
    for (unsigned long k = 0; k < s.list.GetSize(); ++k) {
        ASSERT_NE(nullptr, s.list[k]);
        GkVector3d d[2];
        ASSERT_EQ(1000, s.list[k]->Evaluate(s.list[k]->GetNaturalInterval().GetMin(), 1, 0, d));
        EXPECT_NEAR(0.0, d[0].z, 1e-9);
        EXPECT_NEAR(0.0, d[1].z / d[1].Length(), 1e-6) << k;
        GkVector3d a, b;
        ASSERT_EQ(1000, s.list[k]->GetEnds(a, b, nullptr, nullptr));
        EXPECT_NEAR(1.0, b.z, 1e-9);
    }
}

// The N-rail and centre-curve sweepers refuse what they cannot sweep and
// free their working copies on the way out.
TEST_F(SurfaceSweep, NRailAndCenterCurveRefusals)
{
    ReportCapture reports;
    std::unique_ptr<GkBSplineCurve> rail(Line(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    std::unique_ptr<GkBSplineCurve> profile(Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)));
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0), empty(0, nullptr, 0);
    rails.Add(rail.get());
    profiles.Add(profile.get());
    GkTA<GkSurface*> none(0, nullptr, 0);
    GkTA<unsigned long> zeros(0, nullptr, 0);
    GkTA<double> ones(0, nullptr, 0);
    GkNRailSweeper n(1e-4, 1.0, 0.0, 0.0);
    EXPECT_EQ(1001, n.SetUpNRailSweepCurves(ctx, empty, none, 1, GkVector3d(0, 0, 1), zeros, zeros, zeros, ones, zeros,
                                            profiles, ones, ones, 0, 0));
    EXPECT_EQ(1001, n.SetUpNRailSweepCurves(ctx, rails, none, 1, GkVector3d(0, 0, 1), zeros, zeros, zeros, ones, zeros,
                                            empty, ones, ones, 0, 0));
    EXPECT_EQ(0u, n.m_sRails.GetSize());

    GkCenterCurveSweeper c(1e-4, 1.0, 0.0, 0.0, rail.get(), GK_CENTER_SWEEP_START_POINT);
    GkBSplineCurve* out = nullptr;
    EXPECT_EQ(1001, c.CreateRail(ctx, empty, out)) << "no profiles";
    // A circle in a plane along the centre line is never crossed by it.
    std::unique_ptr<GkBSplineCurve> aside(
        Arc(GkVector3d(2, 5, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), 1.0, 0.0, 360.0));
    GkTA<GkBSplineCurve*> asides(0, nullptr, 0);
    asides.Add(aside.get());
    EXPECT_EQ(1001, c.CreateRail(ctx, asides, out)) << "plane not crossed";
    EXPECT_EQ(nullptr, out);
    GkBSplineSurface* surface = nullptr;
    EXPECT_EQ(1001, c.CreateCenterCurveSweep(ctx, asides, surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(aside.get(), asides[0]);
}

// A pipe along a cubic path with a section at every knot: the surface keeps
// the radius at the sections.
TEST_F(SurfaceSweep, PipeAlongCubicPathAtItsKnots)
{
    GkTA<GkVector3d> pts(0, nullptr, 0);
    for (int i = 0; i < 8; ++i)
        pts.Add(GkVector3d(i, 0.3 * std::sin(0.7 * i), 0.2 * std::cos(0.5 * i)));
    GkBSplineCurve* path = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, pts, nullptr, 0, path));
    std::unique_ptr<GkBSplineCurve> ownPath(path);
    GkVector3d s, e;
    ASSERT_EQ(1000, path->GetEnds(s, e, nullptr, nullptr));
    std::unique_ptr<GkBSplineCurve> placeholder(Line(s, s + GkVector3d(0, 0, 0.01)));
    GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
    rails.Add(path);
    profiles.Add(placeholder.get());
    GkTA<unsigned long> frames(0, nullptr, 0);
    frames.Add(0);
    GkTA<GkSurface*> none(0, nullptr, 0);
    GkPipeSweeper pipe(1e-4, 0.1, nullptr, nullptr, 0);
    pipe.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_KNOTS);
    ASSERT_EQ(1000, pipe.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr, nullptr));
    int adaptive = 0;
    GkTA<double> stations(0, nullptr, 0);
    ASSERT_EQ(1000, pipe.SetUpInitialParameters(adaptive, stations));
    EXPECT_EQ(0, adaptive);
    // Eight control points of a cubic: six distinct knots, each once.
    ASSERT_EQ(6u, stations.GetSize());
    for (unsigned long k = 1; k < stations.GetSize(); ++k)
        EXPECT_GT(stations[k], stations[k - 1]);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, pipe.CreateRailSweep(ctx, surface));
    std::unique_ptr<GkBSplineSurface> own(surface);
    GkExtent2d const d = surface->GetNaturalUVDomain();
    for (unsigned long k = 0; k < stations.GetSize(); ++k) {
        GkVector3d c;
        ASSERT_EQ(1000, path->EvaluatePoint(stations[k], c));
        double const u = d.GetMin().x + (d.GetMax().x - d.GetMin().x) * k / (stations.GetSize() - 1.0);
        for (int j = 0; j < 8; ++j) {
            GkVector3d q;
            ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(u, d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / 8.0), q));
            EXPECT_NEAR(0.1, q.DistanceBetween(c), 1e-9) << k << " " << j;
        }
    }
}

// Automatic squash planes need a left rail; a threshold below every bend
// measure adds none.
TEST_F(SurfaceSweep, AutomaticSquashPlanes)
{
    ReportCapture reports;
    GkSurfaceSweeper fresh(1e-4, 1.0, 0.0, 0.0);
    EXPECT_EQ(1001, fresh.CreateAutomaticSquashPlanes(1.0, 0.5, 0));
    EXPECT_EQ(0u, fresh.m_sSquashPlanes.GetSize());

    GkSurfaceSweeper sweeper(1e-4, 1.0, 0.0, 0.0);
    std::unique_ptr<GkBSplineCurve> rail(
        Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, 90.0));
    std::unique_ptr<GkBSplineCurve> profile(Line(GkVector3d(2, 0, 0), GkVector3d(2, 0, 1)));
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(profile.get());
    ASSERT_EQ(1000, sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, GkVector3d(0, 0, 1), profiles, nullptr,
                                              nullptr, nullptr, nullptr));
    EXPECT_EQ(1000, sweeper.CreateAutomaticSquashPlanes(-1e300, 0.5, 1));
    EXPECT_EQ(0u, sweeper.m_sSquashPlanes.GetSize());
}

// The adaptive pipe along arcs, open and closed, part and whole sections:
// the refinement ends with exactly the stations it always chose (the rail
// way count of control points) and the surface within the tolerance of the
// torus the pipe lies on, its sections and the part between them alike.
TEST_F(SurfaceSweep, AdaptivePipeAlongArcsKeepsItsStations)
{
    struct Case {
        double railRadius, railEnd, radius, startAngle, endAngle, tolerance;
        unsigned long along, across;
    };
    Case const cases[] = {
        {2.0, 90.0, 0.2, 0.0, 180.0, 1e-6, 27, 5},
        {2.0, 360.0, 0.3, 0.0, 360.0, 1e-6, 117, 9},
        {2.0, 90.0, 0.2, 0.0, 360.0, 1e-7, 49, 9},
        {3.0, 180.0, 0.5, 0.0, 360.0, 1e-7, 107, 9},
    };
    for (Case const& c : cases) {
        std::unique_ptr<GkBSplineCurve> rail(
            Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), c.railRadius, 0.0, c.railEnd));
        GkVector3d const s = Start(*rail);
        std::unique_ptr<GkBSplineCurve> placeholder(Line(s, s + GkVector3d(0, 0, 0.01)));
        GkTA<GkBSplineCurve*> rails(0, nullptr, 0), profiles(0, nullptr, 0);
        rails.Add(rail.get());
        profiles.Add(placeholder.get());
        GkTA<unsigned long> frames(0, nullptr, 0);
        frames.Add(0);
        GkTA<GkSurface*> none(0, nullptr, 0);
        none.Add(nullptr);
        double a0 = c.startAngle, a1 = c.endAngle;
        GkPipeSweeper pipe(c.tolerance, c.radius, &a0, &a1, 0);
        pipe.SetBlendDegree(3);
        pipe.SetNumberRailSteps(30);
        pipe.SetUniformScaling(1);
        ASSERT_EQ(1000,
                  pipe.SetUpSweepCurves(ctx, rails, frames, GkVector3d(0, 0, 1), none, profiles, nullptr, nullptr));
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(1000, pipe.CreateRailSweep(ctx, surface));
        std::unique_ptr<GkBSplineSurface> own(surface);
        EXPECT_EQ(c.along, surface->GetNumberControlPoints(GK_SURF_PARAM_U)) << c.railRadius << " " << c.railEnd;
        EXPECT_EQ(c.across, surface->GetNumberControlPoints(GK_SURF_PARAM_V)) << c.railRadius << " " << c.railEnd;
        double worst = 0.0;
        for (int i = 0; i <= 64; ++i)
            for (int j = 0; j <= 16; ++j) {
                GkVector3d const q = At(*surface, i / 64.0, j / 16.0);
                double const rho = std::sqrt(q.x * q.x + q.y * q.y) - c.railRadius;
                worst = std::fmax(worst, std::fabs(std::sqrt(rho * rho + q.z * q.z) - c.radius));
            }
        EXPECT_LT(worst, c.tolerance) << c.railRadius << " " << c.railEnd;
    }
}

// The pipe's arcs kept from one pass to the next: the next sweep of the
// same profile the same way gets an arc back only at the same station for
// the very same values (any one bit off, or another context, misses), in
// its visiting order; a list returned keeps its lent arcs and loses its
// other curves; an arc not taken again is deleted with the sweep.
TEST_F(SurfaceSweep, ArcMemoLendsAnArcOnlyForTheSameCircle)
{
    GkContext other{1000, 200, 200, 200};
    GkSweepArcMemo::Key const key{&ctx, {1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.6, 0.8, 0.0, 0.25, 0.0, 360.0}};
    int const profile = 0;
    for (int forward = 0; forward < 2; ++forward) {
        GkSweepArcMemo memo;
        GkBSplineCurve* const arc =
            Arc(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1), GkVector3d(0.6, 0.8, 0), 0.25, 0, 360);
        GkBSplineCurve* const gone = Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1, 0, 90);
        // Stations in visiting order: 0.5 then 0.7 forward, the other way back.
        double const first = forward ? 0.5 : 0.7, second = forward ? 0.7 : 0.5;
        memo.Begin(&profile, forward);
        EXPECT_EQ(nullptr, memo.Take(first, key, 1));
        memo.Lend(first, gone, key, 1);
        EXPECT_EQ(nullptr, memo.Take(second, key, 2));
        memo.Lend(second, arc, key, 2);
        memo.End();

        // Another list holding a curve at the arc's place does not take it.
        GkTA<GkBSplineCurve*> stranger(0, nullptr, 0);
        stranger.Add(nullptr);
        stranger.Add(nullptr);
        stranger.Add(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
        memo.Return(stranger);
        EXPECT_EQ(0ul, stranger.GetSize());
        GkTA<GkBSplineCurve*> list(0, nullptr, 0);
        list.Add(Line(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)));
        list.Add(gone);
        list.Add(arc);
        memo.Return(list);
        EXPECT_EQ(0ul, list.GetSize());

        // The other direction, or another profile, has its own arcs.
        memo.Begin(&profile, !forward);
        EXPECT_EQ(nullptr, memo.Take(second, key, 0));
        memo.End();
        memo.Begin(&other, forward);
        EXPECT_EQ(nullptr, memo.Take(second, key, 0));
        memo.End();

        memo.Begin(&profile, forward);
        for (int k = 0; k <= 13; ++k) {
            GkSweepArcMemo::Key near = key;
            double station = second;
            if (k < 12)
                near.values[k] = std::nextafter(near.values[k], 1e300);
            else if (k == 12)
                near.context = &other;
            else // just before it in the visiting order
                station = std::nextafter(second, forward ? 0.0 : 1.0);
            EXPECT_EQ(nullptr, memo.Take(station, near, 0)) << k;
        }
        GkSweepArcMemo::Key negative = key;
        negative.values[3] = -0.0;
        EXPECT_EQ(nullptr, memo.Take(second, negative, 0));
        // The first station passed without a take: its arc is the memo's to
        // delete; the second's comes back, once.
        EXPECT_EQ(arc, memo.Take(second, key, 0));
        EXPECT_EQ(nullptr, memo.Take(second, key, 0));
        memo.End();
        GkTA<GkBSplineCurve*> again(0, nullptr, 0);
        again.Add(arc);
        memo.Return(again);

        memo.Begin(&profile, forward);
        EXPECT_EQ(nullptr, memo.Take(first, key, 0));
        EXPECT_EQ(arc, memo.Take(second, key, 1));
        memo.End();
        GkTA<GkBSplineCurve*> last(0, nullptr, 0);
        last.Add(nullptr);
        last.Add(arc);
        memo.Return(last);
    }
}
