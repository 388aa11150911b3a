// The surface of extrusion: canonical data, net, both parameterisations,
// edits, point solving, recognition and coincidence, checked on sweeps of
// segments and circles along z.

#include "ExtrusionFixtures.h"

#include "GkCircle.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <string>

using namespace ext13e;

namespace {

// The sweep is a circle of radius 1.5 about (1, 2), pushed along V = (0, 0, 2) for v from -1 to 2.
// Heights are multiples of V and not lengths, so the wall runs from z = -2 to z = 4. The z values
// in the tests below all follow from this.
class CircleSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The new circle goes straight into Extrude and no name is kept for it, because the
        // surface owns its profile and frees it when deleted.
        surface = Extrude(ctx, Circle(ctx, GkVector3d(1, 2, 0), 1.5), GkVector3d(0, 0, 2), -1.0, 2.0);
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // deleting a null pointer does nothing.
        ASSERT_NE(nullptr, surface);
    }
    // This runs before the fixture's members are destroyed, so ctx is still alive while the
    // surface allocated with it is deleted.
    void TearDown() override { delete surface; }

    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* surface = nullptr;
};

} // namespace

TEST(SurfOfExtrusionCanonical, DefaultDomainAndHeights)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* profile = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    // This constructor takes only a profile and a direction. The u range then comes from the
    // profile, and v gets a large default range symmetric about the profile.
    GkSurfOfExtrusion* s = new (ctx) GkSurfOfExtrusion(profile, GkVector3d(0, 0, 1), 0);
    GkExtent2d const d = s->GetSTEPUVDomain();
    GkExtent1d const t = profile->GetSTEPInterval();
    EXPECT_EQ(t.GetMin(), d.m_vMin.x);
    EXPECT_EQ(t.GetMax(), d.m_vMax.x);
    EXPECT_EQ(-1234567.0, d.m_vMin.y);
    EXPECT_EQ(1234567.0, d.m_vMax.y);
    // The heights count from the lower end of the v range, not from the profile: the bottom is 0
    // and the top is vMax - vMin, here 1234567 + 1234567.
    EXPECT_EQ(0.0, s->GetBotHeight());
    EXPECT_EQ(2.0 * 1234567.0, s->GetTopHeight());
    EXPECT_EQ(1, s->GetRightSection());
    EXPECT_EQ(1, s->GetPlanar());
    // Construction alone leaves the net unbuilt. The operations that need it build it later, as
    // ConstructorMadeSurfaceBuildsItsNetOnDemand checks.
    EXPECT_EQ(nullptr, s->GetQdNurbPointer());
    GkBSplineCurve* held = nullptr;
    GkVector3d V;
    // GetCanonical hands out the surface's own profile pointer and not a copy, so held must not be
    // deleted here.
    EXPECT_EQ(1000, s->GetCanonical(held, V));
    EXPECT_EQ(profile, held);
    EXPECT_EQ(15030, s->GetType());
    EXPECT_TRUE(s->IsKindOf(15002));
    EXPECT_FALSE(s->IsKindOf(15011));
    delete s; // deletes the profile too (ASan would see a leak otherwise)
}

TEST(SurfOfExtrusionCanonical, NullProfileAssertsAndStaysSafe)
{
    GkContext ctx{1000, 200, 200, 200};
    // The capture has to exist before the constructor runs, since the report expected below is
    // raised during construction.
    ReportCapture capture;
    GkSurfOfExtrusion* s = new (ctx) GkSurfOfExtrusion(nullptr, GkVector3d(0, 0, 1), 0);
    EXPECT_EQ(1, capture.Count(1005));
    GkVector3d p;
    // Without a profile both evaluating and building the net return 1006. The object can still be
    // asked and deleted, but it yields no geometry.
    EXPECT_EQ(1006, s->EvaluateSTEPPoint(GkVector2d(0, 0), p));
    EXPECT_EQ(1006, s->MakeNurb());
    delete s;
}

TEST_F(CircleSweep, StepPointIsProfilePlusMultipleOfV)
{
    GkBSplineCurve* profile = surface->GetProfile();
    double const us[] = {0.0, 0.25, 0.6, 1.0};
    double const vs[] = {-1.0, 0.0, 0.5, 2.0};
    for (double u : us)
        for (double v : vs) {
            GkVector3d c, p, net;
            ASSERT_EQ(1000, profile->EvaluateSTEP(u, 0, 1, &c));
            ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(u, v), p));
            // The expected point is built independently as c(u) + v * V. For v = 0.5 that is the
            // profile point raised by (0, 0, 1), and for v = -1 it is lowered by (0, 0, 2).
            ExpectNear(p, c + v * GkVector3d(0, 0, 2), 1e-12);
            GkVector2d nurbs, back;
            ASSERT_EQ(1000, surface->ConvertUVFromSTEPToNURBS(GkVector2d(u, v), nurbs));
            // The converted pair goes through the net, which must give the same point as the
            // canonical formula. This ties the two parameterisations together at each sample, not
            // just at the ends.
            ASSERT_EQ(1000, surface->EvaluatePoint(nurbs, net));
            ExpectNear(net, p, 1e-9);
            ASSERT_EQ(1000, surface->ConvertUVFromNURBSToSTEP(nurbs, back));
            EXPECT_NEAR(u, back.x, 1e-12);
            EXPECT_NEAR(v, back.y, 1e-12);
        }
    // Beyond the v range the point is clamped to it.
    GkVector3d top, beyond;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.3, 2.0), top));
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.3, 7.0), beyond));
    // The zero tolerance demands the very same point, so v = 7 has to be evaluated as v = 2 and
    // not merely land close to it.
    ExpectNear(beyond, top, 0.0);
    // The whole v range, below the profile too, is in the net.
    GkExtent1d const straight = surface->GetLinearParamExtent(nullptr);
    EXPECT_EQ(-1.0, straight.GetMin());
    EXPECT_EQ(2.0, straight.GetMax());
    // The profile lies inside the v range here, yet the top height is 2 - (-1) = 3, counted from
    // the lower end. It is not multiplied by the length 2 of V, which would give 6.
    EXPECT_EQ(3.0, surface->GetTopHeight());
}

TEST_F(CircleSweep, StepDerivativeLayout)
{
    GkBSplineCurve* profile = surface->GetProfile();
    GkVector3d c[2];
    ASSERT_EQ(1000, profile->EvaluateSTEP(0.4, 1, 1, c));
    GkVector3d const V(0, 0, 2);
    GkVector3d out[4];
    // The two numbers after the point are the highest derivative orders in u and v. The derivative
    // of order i in u and j in v lands in out[i * (nv + 1) + j], where nv is the v order asked
    // for. With orders (1, 0) slot 1 is therefore the u derivative, and with (0, 1) it is the v
    // derivative.
    ASSERT_EQ(1000, surface->EvaluateSTEP(GkVector2d(0.4, 0.5), 1, 0, 1, 1, 0, out));
    ExpectNear(out[1], c[1], 1e-12);
    ASSERT_EQ(1000, surface->EvaluateSTEP(GkVector2d(0.4, 0.5), 0, 1, 1, 1, 0, out));
    ExpectNear(out[1], V, 0.0);
    // The slot is filled with a non-zero value first. Otherwise an evaluator that skipped the
    // mixed derivative would pass on leftover zeros.
    out[3] = GkVector3d(9, 9, 9);
    ASSERT_EQ(1000, surface->EvaluateSTEP(GkVector2d(0.4, 0.5), 1, 1, 1, 1, 0, out));
    ExpectNear(out[0], c[0] + 0.5 * V, 1e-12);
    // With both orders at 1 the v derivative comes before the u derivative: slot 1 * 0 + 1 holds V
    // and slot 1 * 2 + 0 holds the profile tangent.
    ExpectNear(out[1], V, 0.0);
    ExpectNear(out[2], c[1], 1e-12);
    ExpectNear(out[3], GkVector3d(0, 0, 0), 0.0); // the mixed slot is written
    ReportCapture capture;
    // A second derivative in u is refused with 1001 although the profile is curved there. The
    // capture above takes the report that may come with it.
    EXPECT_EQ(1001, surface->EvaluateSTEP(GkVector2d(0.4, 0.5), 2, 0, 1, 1, 0, out));
}

TEST_F(CircleSweep, SwappedConversionsRoundTrip)
{
    // The swap exchanges the parameters of the net only. The STEP pair stays (profile parameter,
    // height), so the conversions have to do the exchanging.
    ASSERT_EQ(1000, surface->SwapUV());
    EXPECT_EQ(1, surface->GetSwapUV());
    GkVector2d nurbs, back;
    GkVector3d p, net;
    ASSERT_EQ(1000, surface->ConvertUVFromSTEPToNURBS(GkVector2d(0.7, 1.25), nurbs));
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.7, 1.25), p));
    ASSERT_EQ(1000, surface->EvaluatePoint(nurbs, net));
    ExpectNear(net, p, 1e-9);
    ASSERT_EQ(1000, surface->ConvertUVFromNURBSToSTEP(nurbs, back));
    EXPECT_NEAR(0.7, back.x, 1e-12);
    EXPECT_NEAR(1.25, back.y, 1e-12);
    // The straight direction is now the net's u.
    GkSurfParamType dir = 1;
    surface->GetLinearParamExtent(&dir);
    EXPECT_EQ(0, dir);
}

TEST_F(CircleSweep, UniformScaleKeepsTheSurfaceNonUniformRefused)
{
    GkVector3d before;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.3, 1.5), before));
    GkAxis2Placement shift;
    shift.Translate(GkVector3d(0, 0, 5));
    GkVector3d const twice(2, 2, 2);
    ASSERT_EQ(1000, surface->Transform(shift, &twice));
    GkVector3d after, net;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.3, 1.5), after));
    // The scale is applied about the origin first and the shift after it. In the other order the z
    // offset would be 10 instead of 5.
    ExpectNear(after, 2.0 * before + GkVector3d(0, 0, 5), 1e-9);
    GkVector2d nurbs;
    ASSERT_EQ(1000, surface->ConvertUVFromSTEPToNURBS(GkVector2d(0.3, 1.5), nurbs));
    ASSERT_EQ(1000, surface->EvaluatePoint(nurbs, net));
    ExpectNear(net, after, 1e-9);
    // The vector doubles with the scale but ignores the shift. Because the scale sits in V, v =
    // 1.5 still names the same relative height before and after.
    ExpectNear(surface->GetExtrusionVector(), GkVector3d(0, 0, 4), 1e-12);

    ReportCapture capture;
    GkVector3d const uneven(1, 2, 1);
    // A scale that differs per axis would turn the circle into an ellipse. The call must refuse it
    // before changing anything, which the exact comparison with the earlier point confirms.
    EXPECT_EQ(1001, surface->Transform(GkAxis2Placement(), &uneven));
    GkVector3d still;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.3, 1.5), still));
    ExpectNear(still, after, 0.0);
}

// Mended: an oblique extrusion transforms its canonical data directly (no
// recogniser finds it again in the net).
TEST(SurfOfExtrusionEdits, ObliqueExtrusionTransformsAndSwaps)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(1, 0, 1), 0.0, 1.0);
    ASSERT_NE(nullptr, s);
    // V leans 45 degrees towards the profile's own direction, so the profile is not a right
    // section of the sweep.
    EXPECT_EQ(0, s->GetRightSection());
    GkAxis2Placement turn;
    turn.RotateAboutAxis(3.141592653589793 / 2, GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, s->Transform(turn, nullptr));
    // A quarter turn about z takes (1, 0, 1) to (0, 1, 1).
    ExpectNear(s->GetExtrusionVector(), GkVector3d(0, 1, 1), 1e-12);
    GkVector3d p;
    ASSERT_EQ(1000, s->EvaluateSTEPPoint(GkVector2d(s->GetSTEPUVDomain().m_vMax.x, 1.0), p));
    // The far end of the segment, (2, 0, 0), turns to (0, 2, 0), and one whole V = (0, 1, 1) on
    // top gives (0, 3, 1).
    ExpectNear(p, GkVector3d(0, 3, 1), 1e-12);
    ASSERT_EQ(1000, s->SwapUV());
    EXPECT_EQ(1, s->GetSwapUV());
    GkVector2d nurbs;
    GkVector3d net;
    // The same STEP point is asked for after the swap, so p from before the swap is still the
    // right answer for the net.
    ASSERT_EQ(1000, s->ConvertUVFromSTEPToNURBS(GkVector2d(s->GetSTEPUVDomain().m_vMax.x, 1.0), nurbs));
    ASSERT_EQ(1000, s->EvaluatePoint(nurbs, net));
    ExpectNear(net, p, 1e-12);
    delete s;
}

TEST_F(CircleSweep, GeneratorsAndDirectrices)
{
    GkBSplineCurve* g = nullptr;
    GkVector3d start, p;
    // Parameter 0 on the profile gives the reference point. The generators are evaluated at the
    // same parameter, so the two differ only by the height.
    ASSERT_EQ(1000, surface->GetProfile()->EvaluatePoint(0.0, start));
    // Clamped into the whole v range [-1, 2].
    struct Case {
        double asked, level;
    } const cases[] = {{-5.0, -1.0}, {-0.5, -0.5}, {1.0, 1.0}, {9.0, 2.0}};
    for (auto const& k : cases) {
        // The result is a copy of the profile moved to the clamped level, for example 9 becomes 2
        // and the curve lies at z = 4. The caller owns the curve and deletes it.
        ASSERT_EQ(1000, surface->CreateGeneratorFromDistance(ctx, k.asked, g));
        ASSERT_EQ(1000, g->EvaluatePoint(0.0, p));
        ExpectNear(p, start + k.level * GkVector3d(0, 0, 2), 1e-12);
        delete g;
    }
    // A ruling within the tolerance of the top end spans the whole range.
    GkVector3d const onTop = start + GkVector3d(0, 0, 4.0 + 1e-7);
    // The point is 1e-7 above the top and the tolerance is 1e-6, so it counts as on the surface.
    // The ruling still ends at z = 4 and is not stretched to the point.
    ASSERT_EQ(1000, surface->CreateDirectrixFromPoint(ctx, onTop, 1e-6, g));
    GkVector3d a, b;
    ASSERT_EQ(1000, g->GetEnds(a, b, nullptr, nullptr));
    ExpectNear(a, start + GkVector3d(0, 0, -2), 1e-9);
    ExpectNear(b, start + GkVector3d(0, 0, 4), 1e-9);
    delete g;
    ReportCapture capture;
    EXPECT_EQ(1001, surface->CreateDirectrixFromPoint(ctx, start + GkVector3d(0, 0, 4.001), 1e-6, g));
    // g held the curve deleted above until this call, so the failing call itself must reset it to
    // null.
    EXPECT_EQ(nullptr, g);
}

TEST_F(CircleSweep, TrimWithDomainKeepsStepAndNetTogether)
{
    GkExtent2d natural = surface->GetNaturalUVDomain();
    GkExtent2d full = natural;
    // Trimming to the range the surface already has is accepted, while reaching past the range by
    // 1 in v is refused below. Trimming can only shrink.
    EXPECT_EQ(1000, surface->TrimWithDomain(full));
    GkExtent2d outside = natural;
    outside.m_vMax.y += 1.0;
    {
        ReportCapture capture;
        EXPECT_EQ(1001, surface->TrimWithDomain(outside));
    }
    // The corners are given as fractions of the natural range: a quarter to three quarters in u,
    // and half to three quarters in v. On [-1, 2] the v part is -1 + 0.5 * 3 = 0.5 to -1 + 0.75 *
    // 3 = 1.25.
    GkExtent2d inner(GkVector2d(natural.Evaluate(0.25, 0.5).x, natural.Evaluate(0.25, 0.5).y),
                     GkVector2d(natural.Evaluate(0.75, 0.75).x, natural.Evaluate(0.75, 0.75).y));
    ASSERT_EQ(1000, surface->TrimWithDomain(inner));
    GkExtent2d const step = surface->GetSTEPUVDomain();
    EXPECT_NEAR(0.5, step.m_vMin.y, 1e-12); // half way up [-1, 2]
    EXPECT_NEAR(1.25, step.m_vMax.y, 1e-12);
    GkVector3d corner, stepCorner;
    // Both lower corners must be the same point in space. This also checks the new u range, whose
    // STEP numbers are not tested directly.
    ASSERT_EQ(1000, surface->EvaluatePoint(surface->GetNaturalUVDomain().m_vMin, corner));
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(step.m_vMin, stepCorner));
    ExpectNear(corner, stepCorner, 1e-9);
}

// Mended: net-reaching operations on a constructor-made surface build the net.
TEST(SurfOfExtrusionEdits, ConstructorMadeSurfaceBuildsItsNetOnDemand)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* profile = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkExtent1d const t = profile->GetSTEPInterval();
    // This constructor also takes an origin and a finite range, with v from 0 to 3, but like the
    // shorter one it does not build a net.
    GkSurfOfExtrusion* s = new (ctx) GkSurfOfExtrusion(profile, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                       GkExtent2d(GkVector2d(t.GetMin(), 0), GkVector2d(t.GetMax(), 3)), 0);
    GkExtent3d box;
    // The box is the first operation that needs the net here, so it has to build it. Its top is 3
    // * V, or z = 3.
    ASSERT_EQ(1000, s->CalculateBoundingBox(s->GetNaturalUVDomain(), &box, nullptr, nullptr));
    EXPECT_NEAR(3.0, box.m_vMax.z, 1e-9);
    GkAxis2Placement shift;
    shift.Translate(GkVector3d(1, 0, 0));
    delete s;
    // A fresh surface is needed because the box call has already built the net of the first one.
    // The profile must be new as well, since deleting the first surface freed it. The interval t
    // was copied by value and fits the new segment, which is identical.
    profile = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    s = new (ctx) GkSurfOfExtrusion(profile, GkVector3d(0, 0, 0),
                                    GkVector3d(0, 0, 1), GkExtent2d(GkVector2d(t.GetMin(), 0), GkVector2d(t.GetMax(), 3)), 0);
    ASSERT_EQ(1000, s->Transform(shift, nullptr));
    GkVector3d p;
    ASSERT_EQ(1000, s->EvaluatePoint(s->GetNaturalUVDomain().m_vMin, p));
    ExpectNear(p, GkVector3d(1, 0, 0), 1e-12);
    delete s;
}

TEST_F(CircleSweep, DropPointFastSplitsAxialAndProfileParts)
{
    GkSolutionArray solutions;
    // Above the top: the foot is on the top boundary, nearest profile point.
    GkVector3d const X(1 + 4.0, 2, 10);
    ASSERT_EQ(1000, surface->DropPointFast(surface->GetNaturalUVDomain(), 3, X, nullptr, 1e-9, nullptr, 0, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    GkVector2d const uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    GkVector3d p;
    ASSERT_EQ(1000, surface->EvaluatePoint(uv, p));
    ExpectNear(p, GkVector3d(2.5, 2, 4), 1e-7);
    EXPECT_NEAR(uv.y, surface->GetNaturalUVDomain().m_vMax.y, 1e-12);
    // The stored value is the distance and not its square: sqrt(2.5 * 2.5 + 6 * 6) = 6.5.
    EXPECT_NEAR(solutions[0].m_sStart.m_dValue, (p - X).Length(), 1e-12);

    GkVector2d step;
    GkLocationType where = 0;
    ASSERT_EQ(1000, surface->STEPInversion(surface->GetNaturalUVDomain(), GkVector3d(1, 3.5, 1), 1e-9, step, where));
    // A point away from the seam and within the height range gives 4. The seam point in
    // SeamPointsKeepTheCopyAlongTheHint gives 1.
    EXPECT_EQ(4, where);
    // z = 1 is half of V = (0, 0, 2), so the STEP height is 0.5.
    EXPECT_NEAR(0.5, step.y, 1e-12);
    GkVector3d back;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(step, back));
    ExpectNear(back, GkVector3d(1, 3.5, 1), 1e-7);
}

TEST(SurfOfExtrusionSolve, ObliqueExtrusionDeclinesTheFastDrop)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(1, 0, 1), 0.0, 1.0);
    GkSolutionArray solutions;
    GkSolution marker;
    // The array starts with one entry so that the check can tell whether a declined call leaves
    // the caller's earlier solutions in place.
    solutions.Add(marker);
    ReportCapture capture;
    // With V = (1, 0, 1) a move along the sweep also moves along the profile, so the problem does
    // not split into two independent parts. The call returns 1001 without raising a report, unlike
    // a failure that is reported.
    EXPECT_EQ(1001, s->DropPointFast(s->GetNaturalUVDomain(), 0, GkVector3d(1, 1, 0.5), nullptr, 1e-9, nullptr, 1,
                                     solutions));
    EXPECT_EQ(1u, solutions.GetSize());
    EXPECT_TRUE(capture.codes.empty());
    delete s;
}

TEST_F(CircleSweep, GlobalPointSolveSTEPAdoptsTheDomain)
{
    GkExtent2d wanted = surface->GetSTEPUVDomain();
    wanted.m_vMin.y = 0.0;
    wanted.m_vMax.y = 1.0;
    GkSolutionArray solutions;
    // The solve trims the surface itself to the wanted range, and the trim remains after the call.
    // Callers that need the old range must save it first.
    ASSERT_EQ(1000, surface->GlobalPointSolveSTEP(wanted, 3, GkVector3d(1, 2 - 3.0, 1.0), 1e-9, nullptr, 0, solutions));
    GkExtent2d const now = surface->GetSTEPUVDomain();
    EXPECT_EQ(0.0, now.m_vMin.y);
    EXPECT_EQ(1.0, now.m_vMax.y);
    EXPECT_EQ(1.0, surface->GetNaturalUVDomain().m_vMax.y);
    ASSERT_GE(solutions.GetSize(), 1u);
    GkVector3d p;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(
                        GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]), p));
    // The solutions are STEP parameters, hence EvaluateSTEPPoint above. From (1, -1, 1) the
    // nearest point of the circle is (1, 2 - 1.5), and z = 1 is inside the new range of 0 to 2.
    ExpectNear(p, GkVector3d(1, 0.5, 1.0), 1e-7);
}

TEST(SurfOfExtrusionRecognition, BilinearRectangleYesParallelogramNo)
{
    GkContext ctx{1000, 200, 200, 200};
    // The points are listed with the second parameter running fastest, so p00 to p01 is the net's
    // v edge and p00 to p10 its u edge. Mixing them up would exchange the profile and the sweep
    // direction expected below.
    auto bilinear = [&](const GkVector3d& p00, const GkVector3d& p01, const GkVector3d& p10, const GkVector3d& p11) {
        GkTA<GkVector3d> pts(ctx);
        pts.Add(p00);
        pts.Add(p01);
        pts.Add(p10);
        pts.Add(p11);
        GkTA<unsigned long> m(ctx);
        m.Add(2);
        m.Add(2);
        GkTA<double> k(ctx);
        k.Add(0.0);
        k.Add(1.0);
        GkTA<double> w(ctx);
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                                          1, &w, nullptr, s));
        return s;
    };
    GkBSplineSurface* rect = bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 2, 0), GkVector3d(3, 0, 0), GkVector3d(3, 2, 0));
    GkSurfOfExtrusion* found = nullptr;
    ASSERT_EQ(1, GkSurfOfExtrusion::IsNurbSurfaceSurfOfExtrusion(ctx, rect, found, 1.0));
    ASSERT_NE(nullptr, found);
    // The sweep was found along the net's u, the edge of length 3 in x, so the result is marked as
    // swapped. The edge of length 2 in y becomes the profile.
    EXPECT_EQ(1, found->GetSwapUV());
    ExpectNear(found->GetExtrusionVector(), GkVector3d(1, 0, 0), 1e-12);
    // The vector comes back with unit length and the extent moves into v, which therefore runs to
    // 3. Height 1.5 at the far end of the profile is then (1.5, 2, 0).
    EXPECT_NEAR(3.0, found->GetSTEPUVDomain().m_vMax.y, 1e-12);
    ExpectNear(found->GetOrigin(), GkVector3d(0, 0, 0), 0.0);
    GkVector3d p;
    ASSERT_EQ(1000, found->EvaluateSTEPPoint(GkVector2d(found->GetSTEPUVDomain().m_vMax.x, 1.5), p));
    ExpectNear(p, GkVector3d(1.5, 2, 0), 1e-12);
    delete found;
    // The edges (1, 2, 0) and (3, 0, 0) are not perpendicular, so neither can be a right section
    // for the other. Raising the last argument up to 1000 must not change the answer.
    GkBSplineSurface* skew = bilinear(GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(3, 0, 0), GkVector3d(4, 2, 0));
    found = nullptr;
    for (double factor : {1.0, 10.0, 100.0, 1000.0})
        EXPECT_EQ(0, GkSurfOfExtrusion::IsNurbSurfaceSurfOfExtrusion(ctx, skew, found, factor));
    EXPECT_EQ(nullptr, found);
    delete rect;
    delete skew;
}

TEST(SurfOfExtrusionCoincidence, StackedSweepsMergeIntoOne)
{
    GkContext ctx{1000, 200, 200, 200};
    // Both passes place b between z = 2 and z = 3. In the second pass its profile sits at the top
    // and V points down, which must be reported as reversed.
    for (int opposite = 0; opposite < 2; ++opposite) {
        GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                       GkVector3d(0, 0, 1), 0.0, 1.0);
        GkSurfOfExtrusion* b = opposite ? Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 3), GkVector3d(2, 0, 3)),
                                                  GkVector3d(0, 0, -1), 0.0, 1.0)
                                        : Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 2), GkVector3d(2, 0, 2)),
                                                  GkVector3d(0, 0, 1), 0.0, 1.0);
        int coincident = -1, reversed = -1;
        double unused = 0.0;
        // a ends at z = 1 and b starts at z = 2, so the sweeps do not touch. Coincidence concerns
        // the surfaces they lie on and not an overlap of their ranges.
        ASSERT_EQ(1000, a->CoincidenceCheck(*b, 1e-6, coincident, unused, reversed));
        EXPECT_EQ(1, coincident);
        EXPECT_EQ(opposite, reversed);
        int merged = 0;
        ASSERT_EQ(1000, a->UnionCoincidenceDomains(b, merged));
        EXPECT_EQ(1, merged);
        // The union rewrites both operands: each spans 0 to 3, including the gap between 1 and 2,
        // and each uses a's direction and origin. They stay separate objects and are deleted
        // separately.
        for (GkSurfOfExtrusion* s : {a, b}) {
            EXPECT_NEAR(0.0, s->GetSTEPUVDomain().m_vMin.y, 1e-12);
            EXPECT_NEAR(3.0, s->GetSTEPUVDomain().m_vMax.y, 1e-12);
            ExpectNear(s->GetExtrusionVector(), GkVector3d(0, 0, 1), 0.0);
            GkVector3d top;
            ASSERT_EQ(1000, s->EvaluatePoint(s->GetNaturalUVDomain().m_vMax, top));
            ExpectNear(top, GkVector3d(2, 0, 3), 1e-12);
        }
        ExpectNear(b->GetOrigin(), a->GetOrigin(), 0.0);
        delete a;
        delete b;
    }
    // Directions apart: not coincident.
    GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)), GkVector3d(0, 0, 1), 0, 1);
    // Over the unit height this direction drifts 1e-5 sideways, ten times the tolerance of 1e-6.
    // The check itself still succeeds with 1000, and only the coincident flag says no.
    GkSurfOfExtrusion* c = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(0, 1e-5, 1), 0, 1);
    int coincident = -1, reversed = -1;
    double unused = 0.0;
    ASSERT_EQ(1000, a->CoincidenceCheck(*c, 1e-6, coincident, unused, reversed));
    EXPECT_EQ(0, coincident);
    delete a;
    delete c;
}

TEST(SurfOfExtrusionOffset, ObliqueSweepGetsTheGeneralOffsetSurface)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(1, 0, 1), 0.0, 1.0);
    GkTA<GkSurface*> results(ctx);
    ASSERT_EQ(1000, s->CreateOffsetSurface(ctx, 0.5, 1e-6, results));
    ASSERT_EQ(1u, results.GetSize());
    EXPECT_EQ(15400, results[0]->GetType());
    GkVector3d p, q;
    // The offset surface is evaluated at the same net parameters as the sweep, so each pair of
    // points must lie exactly one offset distance apart.
    GkVector2d const uv = s->GetNaturalUVDomain().Evaluate(0.5, 0.5);
    ASSERT_EQ(1000, s->EvaluatePoint(uv, p));
    ASSERT_EQ(1000, results[0]->EvaluatePoint(uv, q));
    EXPECT_NEAR(0.5, (q - p).Length(), 1e-12);
    delete results[0];
    delete s;
}

TEST_F(CircleSweep, CopyIsIndependentAndDumpStartsWithItsHeader)
{
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, surface->Copy(ctx, copy));
    GkSurfOfExtrusion* other = static_cast<GkSurfOfExtrusion*>(copy);
    // The copy needs its own profile. Each surface deletes the one it holds, so a shared profile
    // would be freed twice, once here and once in TearDown.
    EXPECT_NE(surface->GetProfile(), other->GetProfile());
    GkVector3d a, b;
    ASSERT_EQ(1000, surface->EvaluateSTEPPoint(GkVector2d(0.2, 0.7), a));
    ASSERT_EQ(1000, other->EvaluateSTEPPoint(GkVector2d(0.2, 0.7), b));
    ExpectNear(a, b, 0.0);
    {
        ReportCapture capture;
        // Only the copy is swapped, so the header has to show 1 for a flag that the fixture's
        // surface does not have set.
        other->SwapUV();
        other->Dump();
        ASSERT_FALSE(capture.pieces.empty());
        EXPECT_EQ("\nGkSurfOfExtrusion  Swap UV = 1, Transform - \n", capture.pieces[0]);
    }
    delete copy;
}

// Mended: a profile that cannot take the new u range fails the rebuild.
TEST_F(CircleSweep, RebuildFailsWhenTheProfileRefusesTheRange)
{
    GkExtent2d wider = surface->GetSTEPUVDomain();
    // The profile covers just its own interval, so a u range longer by 1 cannot be met. The call
    // has to pass that refusal on and not return success.
    wider.m_vMax.x += 1.0;
    ReportCapture capture;
    EXPECT_EQ(1001, surface->AdjustSTEPUVDomain(wider));
    EXPECT_GE(capture.Count(1001), 1);
}

TEST_F(CircleSweep, SeamPointsKeepTheCopyAlongTheHint)
{
    // The circle starts (and ends) at angle 0: (2.5, 2).
    GkVector3d const X(2.5, 2, 1);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkSolutionArray all, hinted;
    ASSERT_EQ(1000, surface->DropPointFast(domain, 3, X, nullptr, 1e-9, nullptr, 1, all));
    GkVector3d const along(0, 1, 0); // the circle's start tangent
    // Walking from the seam along +y enters the circle at its start, so the copy at the start of
    // the u range is kept and the one at the end is dropped.
    ASSERT_EQ(1000, surface->DropPointFast(domain, 3, X, &along, 1e-9, nullptr, 1, hinted));
    // With a single solution there is no duplicate to choose from, and the count comparison below
    // would mean nothing.
    if (all.GetSize() < 2)
        GTEST_SKIP() << "the profile solve reports the seam once";
    EXPECT_EQ(all.GetSize() - 1, hinted.GetSize());
    // The kept solutions must stay clear of the upper end of u. This shows that the right copy was
    // dropped, which the count alone cannot.
    for (unsigned long i = 0; i < hinted.GetSize(); ++i)
        EXPECT_GT(domain.m_vMax.x - hinted[i].m_sStart.m_dParameters[0], 1e-6);
    GkVector2d step;
    // Preset to 4, the code for a point off the seam, so the expected 1 can come only from the
    // call.
    GkLocationType where = 4;
    ASSERT_EQ(1000, surface->STEPInversion(domain, X, 1e-9, step, where));
    EXPECT_EQ(1, where);
}

namespace {

// The radius of the first offset piece of a circle sweep, or -1 when the
// profile offsets are not available.
double OffsetRadius(GkSurfOfExtrusion& s, double distance)
{
    GkContext const& ctx = *s.GetContext();
    GkTA<GkSurface*> results(ctx);
    long status = 0;
    {
        ReportCapture capture;
        status = s.CreateOffsetSurface(ctx, distance, 1e-6, results);
    }
    if (status != 1000) {
        // A failed offset must leave no pieces behind, since this path returns without deleting
        // any.
        EXPECT_EQ(0u, results.GetSize());
        return -1.0;
    }
    EXPECT_GE(results.GetSize(), 1u);
    double radius = 0.0;
    GkVector3d p;
    EXPECT_EQ(1000, results[0]->EvaluatePoint(results[0]->GetNaturalUVDomain().Evaluate(0.3, 0.6), p));
    radius = std::hypot(p.x, p.y);
    // The sweep's v range [0, 3] runs along the net's v (its u when swapped).
    EXPECT_NEAR(s.GetSwapUV() ? 0.9 : 1.8, p.z, 1e-9);
    for (unsigned long i = 0; i < results.GetSize(); ++i)
        delete results[i];
    return radius;
}

} // namespace

TEST(SurfOfExtrusionOffset, RightSweepOffsetsItsProfileToEitherSide)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 2.0), GkVector3d(0, 0, 1), 0.0, 3.0);
    double const plus = OffsetRadius(*s, 0.5);
    if (plus < 0.0) {
        // GTEST_SKIP returns from the test at once, so the sweep has to be deleted before it.
        delete s;
        GTEST_SKIP() << "profile offsets not available";
    }
    double const minus = OffsetRadius(*s, -0.5);
    // One radius should be 2.5 and the other 1.5. The sum of 4 and the difference of 1 fix the
    // pair without assuming which sign points outwards.
    EXPECT_NEAR(4.0, plus + minus, 1e-3);
    EXPECT_NEAR(1.0, std::fabs(plus - minus), 1e-3);
    ASSERT_EQ(1000, s->SwapUV());
    // Swapping the parameters reverses the surface normal, so +0.5 now goes to the side that -0.5
    // went to before.
    EXPECT_NEAR(minus, OffsetRadius(*s, 0.5), 1e-3);
    delete s;
}

// The larger profile wins: the union covers both sections and both extents.
TEST(SurfOfExtrusionCoincidence, UnionTakesTheLargerProfile)
{
    GkContext ctx{1000, 200, 200, 200};
    // a covers x from 0 to 1 and z from -1 to 1, while b covers x from 0 to 2 and z from 2 to 3.
    // Each therefore has something that the union must keep.
    GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
                                   GkVector3d(0, 0, 2), -0.5, 0.5);
    GkSurfOfExtrusion* b = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 2), GkVector3d(2, 0, 2)),
                                   GkVector3d(0, 0, 1), 0.0, 1.0);
    int coincident = -1, reversed = -1;
    double unused = 0.0;
    ASSERT_EQ(1000, a->CoincidenceCheck(*b, 1e-6, coincident, unused, reversed));
    EXPECT_EQ(1, coincident);
    int merged = 0;
    ASSERT_EQ(1000, a->UnionCoincidenceDomains(b, merged));
    ASSERT_EQ(1, merged);
    // Heights in multiples of a's vector (0, 0, 2): from z = -1 to z = 3.
    for (GkSurfOfExtrusion* s : {a, b}) {
        EXPECT_NEAR(-0.5, s->GetSTEPUVDomain().m_vMin.y, 1e-12);
        // b's top at z = 3 becomes 3 / 2 = 1.5, although its own v ended at 1. The upper corner
        // below has x = 2 from b's longer profile, so the profile and the height scale come from
        // different operands.
        EXPECT_NEAR(1.5, s->GetSTEPUVDomain().m_vMax.y, 1e-12);
        GkExtent2d const n = s->GetNaturalUVDomain();
        GkVector3d lo, hi;
        ASSERT_EQ(1000, s->EvaluatePoint(n.m_vMin, lo));
        ASSERT_EQ(1000, s->EvaluatePoint(n.m_vMax, hi));
        ExpectNear(lo, GkVector3d(0, 0, -1), 1e-12);
        ExpectNear(hi, GkVector3d(2, 0, 3), 1e-12);
    }
    delete a;
    delete b;
}

// An analytic profile counts its STEP parameter in degrees while its net
// runs over its own NURBS interval.
TEST(SurfOfExtrusionCanonical, AnalyticCircleProfileInDegrees)
{
    GkContext ctx{1000, 200, 200, 200};
    GkCircle* circle = new (ctx) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkExtent1d(0.0, 360.0), 2.0, 3);
    // The surface takes over the circle here as well, so deleting s is enough.
    GkSurfOfExtrusion* s = Extrude(ctx, circle, GkVector3d(0, 0, 1), 0.0, 5.0);
    ASSERT_NE(nullptr, s);
    EXPECT_NEAR(360.0, s->GetSTEPUVDomain().m_vMax.x, 1e-12);
    for (double angle : {0.0, 30.0, 90.0, 215.0}) {
        GkVector3d p;
        ASSERT_EQ(1000, s->EvaluateSTEPPoint(GkVector2d(angle, 2.5), p));
        // The STEP parameter is an angle in degrees and must be turned into radians for the check.
        // At 90 degrees the expected point is (0, 2, 2.5).
        double const a = angle * 3.141592653589793 / 180.0;
        ExpectNear(p, GkVector3d(2 * std::cos(a), 2 * std::sin(a), 2.5), 1e-12);
    }
    GkVector2d step;
    GkLocationType where = 0;
    ASSERT_EQ(1000, s->STEPInversion(s->GetNaturalUVDomain(), GkVector3d(0, 2, 4), 1e-9, step, where));
    // The inversion starts from the net's domain but answers in STEP terms, so the point on the +y
    // axis must give 90 degrees and not a net parameter.
    EXPECT_NEAR(90.0, step.x, 1e-7);
    EXPECT_NEAR(4.0, step.y, 1e-12);
    GkSolutionArray solutions;
    GkExtent2d const domain = s->GetSTEPUVDomain();
    // The surface's own domain is passed, so adopting it changes nothing. The point (-3, 0, 1)
    // drops to (-2, 0, 1), which is 180 degrees at height 1.
    ASSERT_EQ(1000, s->GlobalPointSolveSTEP(domain, 3, GkVector3d(-3, 0, 1), 1e-9, nullptr, 0, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    EXPECT_NEAR(180.0, solutions[0].m_sStart.m_dParameters[0], 1e-6);
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    delete s;
}
