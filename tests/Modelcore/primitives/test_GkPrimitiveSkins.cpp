// Skins, curve sweeps and pipes of the primitive builder.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

double const pi = 3.141592653589793;

class PrimitiveSkins : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    std::unique_ptr<GkBrep> NewBrep()
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        return brep;
    }
    // A full circle about the centre in the plane of the two axes.
    GkBSplineCurve* Circle(GkVector3d const& centre, GkVector3d const& x, GkVector3d const& y, double radius,
                           double start = 0.0, double end = 360.0)
    {
        GkAxis2Placement placement;
        EXPECT_EQ(1000, placement.SetCanonical(centre, x, y));
        GkBSplineCurve* circle = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, start, end,
                                                            GK_NURB_CIRCLE_QUADRATIC, circle));
        return circle;
    }
    // Points of the curve, to see that a call left it where it was.
    static std::vector<GkVector3d> Samples(GkCurve const& curve)
    {
        std::vector<GkVector3d> points;
        GkExtent1d const range = curve.GetNaturalInterval();
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            EXPECT_EQ(1000, curve.EvaluatePoint(range.Evaluate(i / 8.0), p));
            points.push_back(p);
        }
        return points;
    }
};

TEST_F(PrimitiveSkins, CappedSkinOfThreeCirclesIsACylinder)
{
    std::unique_ptr<GkBrep> brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkCurve*> curves(ctx);
    for (int z = 0; z < 3; ++z) {
        sizes.Add(1);
        curves.Add(Circle(GkVector3d(0, 0, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0));
    }
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    ASSERT_EQ(1000, builder.CreateSkinPrimitive(sizes, curves, 1e-6, 3, 1, start, sides, end));
    EXPECT_LE(1u, sides.GetSize());
    EXPECT_EQ(0u, start.GetSize());
    EXPECT_EQ(0u, end.GetSize());
    EXPECT_EQ(0u, curves.GetSize());
    EXPECT_EQ(sides.GetSize() + 2, CountsOf(*brep).faces);
    ExpectClosedSolid(*brep, 2.0 * pi, 2e-3, "skin");
    // Equal coaxial sections skin to the cylinder itself, not a fit of it.
    PreciseMeasure const m = PreciseOf(*brep);
    EXPECT_NEAR(2.0 * pi, m.volume, 1e-12 * 2.0 * pi);
    EXPECT_NEAR(6.0 * pi, m.area, 1e-12 * 6.0 * pi);
}

// Sections that make no skin, and open sections, which make no caps.
TEST_F(PrimitiveSkins, SkinSectionsMustBeTwoOrMore)
{
    std::unique_ptr<GkBrep> brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    {
        GkTA<unsigned long> sizes(ctx);
        GkTA<GkCurve*> curves(ctx);
        sizes.Add(1);
        curves.Add(Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0));
        ReportCapture capture;
        EXPECT_EQ(1001, builder.CreateSkinPrimitive(sizes, curves, 1e-6, 3, 1, start, sides, end));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(0u, CountsOf(*brep).faces);
    }
    // Half circles bound nothing: a sheet between them, uncapped.
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkCurve*> curves(ctx);
    for (int z = 0; z < 2; ++z) {
        sizes.Add(1);
        curves.Add(Circle(GkVector3d(0, 0, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 180.0));
    }
    ASSERT_EQ(1000, builder.CreateSkinPrimitive(sizes, curves, 1e-6, 1, 1, start, sides, end));
    EXPECT_EQ(sides.GetSize(), CountsOf(*brep).faces);
    EXPECT_LE(1u, sides.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(0, brep->GetEditInProgress());
}

// A circle of radius 0.2 carried along a quarter circle of radius 2: a bent
// tube of volume pi 0.2^2 times the rail's length, pi.
TEST_F(PrimitiveSkins, CappedPipeAlongAQuarterArc)
{
    double const volume = pi * 0.04 * pi;
    std::unique_ptr<GkCurve> rail(
        Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, 90.0));
    GkBSplineCurve* path = static_cast<GkBSplineCurve*>(rail.get());
    std::vector<GkVector3d> const before = Samples(*path);
    for (int beside : {0, 1}) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // A box elsewhere in the B-rep is not a cap of the pipe.
        if (beside) {
            ASSERT_EQ(1000, builder.CreateBox(1, 1, 1, GkAxis2Placement()));
        }
        GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
        ASSERT_EQ(1000, builder.CreatePipeSweep(0.2, path, nullptr, 0, 1e-6, 1, 0, start, sides, end)) << beside;
        EXPECT_EQ(1u, start.GetSize()) << beside;
        EXPECT_EQ(1u, sides.GetSize()) << beside;
        EXPECT_EQ(1u, end.GetSize()) << beside;
        EXPECT_EQ(beside ? 9u : 3u, CountsOf(*brep).faces) << beside;
        if (beside) {
            EXPECT_EQ(1000, brep->ValidatePointers());
            EXPECT_NEAR(volume + 1.0, VolumeOf(*brep), 1e-3 * volume);
        } else {
            ExpectClosedRoundSolid(*brep, 0, volume, 0.2, "pipe");
        }
        std::vector<GkVector3d> const after = Samples(*path);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(0.0, before[i].DistanceBetween(after[i])) << i;
    }
    // Uncapped: the tube alone, open at both ends.
    std::unique_ptr<GkBrep> brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    ASSERT_EQ(1000, builder.CreatePipeSweep(0.2, path, nullptr, 0, 1e-6, 0, 0, start, sides, end));
    EXPECT_EQ(0u, start.GetSize() + end.GetSize());
    EXPECT_EQ(1u, CountsOf(*brep).faces);
}

// A capped pipe along a slanted line whose caps are cut short by a bound on
// the solver's steps: a hole refused then may well be planar, so the pipe
// is refused too instead of passing for capped with both ends open.
TEST_F(PrimitiveSkins, APipeWhoseCapsTheSolveBoundCutsShortIsRefused)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 1, 1), line, 0));
    std::unique_ptr<GkCurve> rail(line);
    std::unique_ptr<GkBrep> brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    {
        GkSolveBudget budget(1);
        EXPECT_EQ(GkSolveBudget::kSpent, builder.CreatePipeSweep(0.2, line, nullptr, 0, 1e-6, 1, 0, start, sides, end));
        EXPECT_TRUE(budget.IsSpent());
    }
    EXPECT_EQ(0u, start.GetSize() + end.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// The refinement keeps a new section only where the check finds it off the
// skin, so a check that settles a sample it should not keeps fewer
// stations: each tube's skin has the points along its rail of the sweep's
// own refinement, and lies within the tolerance of the torus it stands for.
TEST_F(PrimitiveSkins, PipeSkinsKeepTheirStations)
{
    struct Case {
        double angle, radius, tolerance;
        unsigned long along;
    };
    Case const cases[] = {{90.0, 0.2, 1e-7, 47},  {90.0, 0.2, 1e-5, 15},  {90.0, 0.05, 1e-7, 47},
                          {90.0, 0.05, 1e-5, 15}, {200.0, 0.2, 1e-7, 115}, {200.0, 0.2, 1e-5, 41},
                          {200.0, 0.05, 1e-7, 111}, {200.0, 0.05, 1e-5, 41}};
    for (Case const& c : cases) {
        std::unique_ptr<GkCurve> rail(
            Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, c.angle));
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
        ASSERT_EQ(1000, builder.CreatePipeSweep(c.radius, static_cast<GkBSplineCurve*>(rail.get()), nullptr, 0,
                                                c.tolerance, 0, 0, start, sides, end))
            << c.angle << " " << c.radius << " " << c.tolerance;
        ASSERT_EQ(1u, sides.GetSize());
        GkSurface* const surface = sides[0]->GetSurface();
        ASSERT_TRUE(surface && surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE));
        GkBSplineSurface const& skin = *static_cast<GkBSplineSurface*>(surface);
        EXPECT_EQ(c.along, skin.GetNumberControlPoints(GK_SURF_PARAM_U))
            << c.angle << " " << c.radius << " " << c.tolerance;
        EXPECT_EQ(9u, skin.GetNumberControlPoints(GK_SURF_PARAM_V));
        GkExtent2d const D = skin.GetNaturalUVDomain();
        double worst = 0.0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                GkVector3d q;
                ASSERT_EQ(1000, skin.EvaluatePoint(GkVector2d(D.GetMin().x + i / 40.0 * (D.GetMax().x - D.GetMin().x),
                                                              D.GetMin().y + j / 40.0 * (D.GetMax().y - D.GetMin().y)),
                                                   q));
                double const rho = std::sqrt(q.x * q.x + q.y * q.y);
                worst = std::max(worst, std::fabs(std::hypot(rho - 2.0, q.z) - c.radius));
            }
        EXPECT_LE(worst, c.tolerance) << c.angle << " " << c.radius << " " << c.tolerance;
    }
}

// A circle carried along a line, swept and translated, and capped on its
// side surface's end curves; the caller's rail stays where it was.
TEST_F(PrimitiveSkins, CappedCurveSweepsOfACircle)
{
    struct Case {
        char const* name;
        GkBSplineCurve* rail;
        GkVector3d centre, x, y;
        double volume;
        int translational;
        GkBSplineCurve *first, *second;
    };
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), line, 0));
    std::unique_ptr<GkCurve> ownLine(line);
    // Guides a constant distance apart: a scale of 1 all along.
    GkBSplineCurve* first = nullptr;
    GkBSplineCurve* second = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(1, 0, 1), first, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(2, 0, 0), GkVector3d(2, 0, 1), second, 0));
    std::unique_ptr<GkCurve> ownFirst(first), ownSecond(second);
    // A quarter turn: its end tangent is square to its start, where a frame
    // kept square to a fixed vector in the rail's plane would break down.
    GkBSplineCurve* arc = Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, 90.0);
    std::unique_ptr<GkCurve> ownArc(arc);
    Case const cases[] = {
        {"line", line, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), pi * 0.04, 0, nullptr, nullptr},
        {"line, translational", line, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), pi * 0.04, 1,
         nullptr, nullptr},
        {"line, guided", line, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), pi * 0.04, 0, first,
         second},
        {"quarter arc", arc, GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), pi * 0.04 * pi, 0, nullptr,
         nullptr},
    };
    for (Case const& c : cases) {
        std::vector<GkVector3d> const before = Samples(*c.rail);
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        curves.Add(Circle(c.centre, c.x, c.y, 0.2));
        GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
        ASSERT_EQ(1000, builder.CreateCurveSweep(curves, c.rail, c.first, c.second, 1e-6, 1, c.translational, 0, 0,
                                                 start, sides, end))
            << c.name;
        EXPECT_EQ(1u, start.GetSize()) << c.name;
        EXPECT_EQ(1u, end.GetSize()) << c.name;
        ExpectClosedRoundSolid(*brep, 0, c.volume, 0.2, c.name);
        PreciseMeasure const m = PreciseOf(*brep);
        // A side within the tolerance of the true one moves the volume by at
        // most its area times that.
        EXPECT_NEAR(c.volume, m.volume, 1e-6 * m.area) << c.name;
        std::vector<GkVector3d> const after = Samples(*c.rail);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(0.0, before[i].DistanceBetween(after[i])) << c.name << i;
    }
}

// A profile of more than one loop: the face it bounds keeps its hole, and
// the faces around it in the profile's plane go (the outer ring and the
// hole's disk), so the sweep is a thick tube with annular caps.
TEST_F(PrimitiveSkins, CappedCurveSweepOfARingKeepsItsHole)
{
    struct Case {
        char const* name;
        double outer, inner;
    };
    Case const cases[] = {
        {"wide ring", 0.5, 0.2},
        {"thin ring", 0.3, 0.25},
    };
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), line, 0));
    std::unique_ptr<GkCurve> ownLine(line);
    for (Case const& c : cases) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        curves.Add(Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), c.outer));
        curves.Add(Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), c.inner));
        GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
        ASSERT_EQ(1000, builder.CreateCurveSweep(curves, line, nullptr, nullptr, 1e-6, 1, 0, 0, 0, start, sides, end))
            << c.name;
        EXPECT_EQ(1u, start.GetSize()) << c.name;
        EXPECT_EQ(1u, end.GetSize()) << c.name;
        EXPECT_EQ(2u, sides.GetSize()) << c.name;
        for (GkFace* cap : {start.GetSize() ? start[0] : nullptr, end.GetSize() ? end[0] : nullptr}) {
            ASSERT_NE(nullptr, cap) << c.name;
            GkTA<GkLoop*> loops(ctx);
            cap->GetLoops(loops);
            EXPECT_EQ(2u, loops.GetSize()) << c.name;
        }
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(1, brep->IsManifoldSolid()) << c.name;
        PreciseMeasure const m = PreciseOf(*brep);
        double const volume = pi * (c.outer * c.outer - c.inner * c.inner);
        EXPECT_NEAR(volume, m.volume, 1e-6 * m.area) << c.name;
    }
}

// A guide that moves away from the rail widens the profile with it: a
// circle and a square of half-width 1 along a rail of length 2, the guide
// going from 1 to 2 off the rail (the other guide is the rail's line, so
// the distance between the guides is the half-width all along). The sides
// lie on the frustum through the guide; its volume is h/3 (A0 + sqrt(A0 A1)
// + A1) with the end section four times the start.
TEST_F(PrimitiveSkins, CurveSweepWidensWithItsGuides)
{
    struct Case {
        char const* name;
        int square;
        double volume;
    };
    Case const cases[] = {
        {"circle", 0, 2.0 / 3.0 * pi * (1.0 + 2.0 + 4.0)},
        {"square", 1, 2.0 / 3.0 * (4.0 + 8.0 + 16.0)},
    };
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* made = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, made, 0));
        return made;
    };
    std::unique_ptr<GkCurve> rail(line(GkVector3d(0, 0, 0), GkVector3d(0, 0, 2)));
    std::unique_ptr<GkCurve> first(line(GkVector3d(0, 0, 0), GkVector3d(0, 0, 2)));
    std::unique_ptr<GkCurve> second(line(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2)));
    double const tolerance = 1e-6;
    for (Case const& c : cases) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        if (c.square) {
            GkVector3d const corners[] = {GkVector3d(-1, -1, 0), GkVector3d(1, -1, 0), GkVector3d(1, 1, 0),
                                          GkVector3d(-1, 1, 0)};
            for (int k = 0; k < 4; ++k)
                curves.Add(line(corners[k], corners[(k + 1) % 4]));
        } else {
            curves.Add(Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0));
        }
        GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
        ASSERT_EQ(1000, builder.CreateCurveSweep(curves, static_cast<GkBSplineCurve*>(rail.get()),
                                                 static_cast<GkBSplineCurve*>(first.get()),
                                                 static_cast<GkBSplineCurve*>(second.get()), tolerance, 1, 0, 0, 0,
                                                 start, sides, end))
            << c.name;
        EXPECT_EQ(1u, start.GetSize()) << c.name;
        EXPECT_EQ(1u, end.GetSize()) << c.name;
        ASSERT_LE(1u, sides.GetSize()) << c.name;
        // Every side point at height z is 1 + z / 2 off the rail: round, or
        // in the larger of |x| and |y| for the square.
        double furthest = 0.0, top = 0.0;
        for (unsigned long f = 0; f < sides.GetSize(); ++f) {
            GkSurface const* surface = sides[f]->GetSurface();
            ASSERT_NE(nullptr, surface) << c.name;
            GkExtent2d const domain = surface->GetNaturalUVDomain();
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    GkVector2d const uv(domain.GetMin().x + (domain.GetMax().x - domain.GetMin().x) * i / 8.0,
                                        domain.GetMin().y + (domain.GetMax().y - domain.GetMin().y) * j / 8.0);
                    GkVector3d p;
                    ASSERT_EQ(1000, surface->EvaluatePoint(uv, p)) << c.name;
                    double const off = c.square ? std::max(std::fabs(p.x), std::fabs(p.y)) : std::hypot(p.x, p.y);
                    furthest = std::max(furthest, std::fabs(off - (1.0 + 0.5 * p.z)));
                    top = std::max(top, p.z);
                }
        }
        EXPECT_GE(tolerance, furthest) << c.name;
        EXPECT_NEAR(2.0, top, tolerance) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(1, brep->IsManifoldSolid()) << c.name;
        PreciseMeasure const m = PreciseOf(*brep);
        EXPECT_NEAR(c.volume, m.volume, tolerance * m.area) << c.name;
    }
}

// Guides that meet where the sweep starts give no scale to measure by.
TEST_F(PrimitiveSkins, GuidesTouchingAtTheStartAreRefused)
{
    std::unique_ptr<GkBrep> brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkBSplineCurve* rail = nullptr;
    GkBSplineCurve* first = nullptr;
    GkBSplineCurve* second = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), rail, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(1, 0, 1), first, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(2, 0, 1), second, 0));
    std::unique_ptr<GkCurve> own1(rail), own2(first), own3(second);
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Circle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0));
    GkTA<GkFace*> start(ctx), sides(ctx), end(ctx);
    ReportCapture capture;
    EXPECT_EQ(1001, builder.CreateCurveSweep(curves, rail, first, second, 1e-6, 1, 0, 0, 0, start, sides, end));
    EXPECT_LE(1, capture.Count(1001));
    EXPECT_EQ(0, brep->GetEditInProgress());
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(0u, CountsOf(*brep).faces);
}

} // namespace
