// Offset, reparameterised and blend surfaces into kernel surfaces, the pipe
// round a spine, the sections of a blend, and the kernel surfaces that
// evaluate a neutral surface or the exact pipe.

#include "QxKalyxMath.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "neutral_blend/BlendTestSupport.h"
#include "support/KeepLogger.h"
#include "Modelcore/support/GkSlotIndex.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkOffsetSurface.h"
#include "GkVector2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using neutral_test::P;
using qxtest::KeepLogger;

namespace {

// Google Test builds a new fixture for each test, so tolerances and log messages don't carry over
// from one test to the next. The converter is built from the context and the logger, so both must
// stay declared above it: members are constructed in declaration order and destroyed in reverse.
struct SurfaceFixture : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    QxSpxObjectToKalyx converter{context, logger, nullptr};
    QxSpxStack workspace;

    // A failed ASSERT here keeps the test body from running, so no test converts with a tolerance
    // that was refused. The value 0.001 comes back later as the tolerance of a converted B-rep.
    // 1000 is the status the tests expect from a call that succeeds.
    void SetUp() override
    {
        ASSERT_EQ(converter.Set3DTolerance(0.001), 1000);
        ASSERT_EQ(converter.SetUVTolerance(1e-6), 1000);
    }
};

// Takes fractions of the natural domain instead of raw parameters, so surfaces with different
// ranges can be compared at corresponding places. On a u range of 0 to 10, fu = 0.3 evaluates at u
// = 3. Failures are reported with EXPECT because an ASSERT can't be used in a function that
// returns a value.
GkVector3d At(GkSurface const* s, double fu, double fv)
{
    GkExtent2d const d = s->GetNaturalUVDomain();
    GkVector3d p;
    EXPECT_EQ(s->EvaluatePoint(GkVector2d(d.GetMin().x + fu * (d.GetMax().x - d.GetMin().x),
                                          d.GetMin().y + fv * (d.GetMax().y - d.GetMin().y)),
                               p),
              1000);
    return p;
}

// A ball of radius 1 rolling along y in the corner of the floor z = 0 and the wall x = 0.
QxSpxBlendSurface* MakeCornerBlend(bool withSpine)
{
    // The third axes, (0, 0, 1) for the floor and (1, 0, 0) for the wall, both point into the
    // corner where the ball rolls. Turning one round would put the ball on the other side of that
    // plane.
    QxCoordinateSystem floorSystem, wallSystem;
    EXPECT_EQ(floorSystem.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    EXPECT_EQ(wallSystem.SetSystem(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0)), 1000);
    QxSpxPlane* floor = new QxSpxPlane;
    EXPECT_EQ(floor->SetPlane(floorSystem, -5, 5, -5, 5, 1.0), 1000);
    QxSpxPlane* wall = new QxSpxPlane;
    EXPECT_EQ(wall->SetPlane(wallSystem, -5, 5, -5, 5, 1.0), 1000);
    QxStdAutoPtr<QxSpxSurface> floorHolder(floor), wallHolder(wall);
    QxStdAutoPtr<QxSpxBlendSupportBase> left(new QxSpxBlendSupportSurface(floorHolder));
    QxStdAutoPtr<QxSpxBlendSupportBase> right(new QxSpxBlendSupportSurface(wallHolder));
    // The spine is the path of the ball's centre: x = 1 and z = 1 keep it one radius from the wall
    // and from the floor, and it runs from y = 0 to y = 4. The expected values in the tests below
    // rest on these numbers. Without a spine, Create gets a null pointer and must still succeed.
    QxStdAutoPtr<QxSpxCurve> spine(withSpine ? new QxSpxStraight(P(1, 0, 1), P(1, 4, 1)) : nullptr);
    QxSpxBlendSurface* blend = new QxSpxBlendSurface;
    EXPECT_EQ(blend->Create(left, right, spine.get(), false, false, 1.0, 1.0, 0.0), 1000);
    return blend;
}

} // namespace

// Nested offsets must be folded into one, with the distances added: 0.5 + 0.25 = 0.75. The base of
// the result must not be an offset again.
TEST_F(SurfaceFixture, AnOffsetOfAnOffsetIsOneKernelOffset)
{
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxOffsetSurface inner;
    ASSERT_EQ(inner.Create(patch.get(), 0.5), 1000);
    QxSpxOffsetSurface outer;
    ASSERT_EQ(outer.Create(&inner, 0.25), 1000);
    // The colour sits on the outer offset, the object handed to the converter, so finding
    // attribute 100 on the result shows that attributes survive the folding.
    outer.AddAttribute(new QxSpxColor(0, 0, 100));
    for (bool keep : {true, false}) {
        GkSurface* made = nullptr;
        ASSERT_EQ(converter.ConvertSurface(&outer, keep, made), 1000);
        std::unique_ptr<GkSurface> held(made);
        // This must be an ASSERT: the casts below are valid only for an offset surface, so the
        // test has to stop if another type arrives.
        ASSERT_EQ(made->GetType(), 15400);
        EXPECT_DOUBLE_EQ(static_cast<GkOffsetSurface*>(made)->GetOffsetDistance(), 0.75);
        EXPECT_NE(static_cast<GkOffsetSurface*>(made)->GetBaseSurface()->GetType(), 15400);
        // The patch lies in the plane z = 0, so the height of its middle is the summed offset.
        // This checks the geometry as well as the stored distance, and that the offset goes
        // towards positive z.
        EXPECT_NEAR(At(made, 0.5, 0.5).z, 0.75, 1e-9);
        EXPECT_TRUE(made->FindAttribute(100));
    }
}

TEST_F(SurfaceFixture, AReparameterisedSurfaceKeepsItsRangesOnlyWhenAsked)
{
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxReparameterizedSurface wrapped;
    ASSERT_EQ(wrapped.Set(patch.get(), 10.0, 0.0, 10.0, 0.0), 1000);
    // The expected end of the range is read from the wrapper and not written as a number, so the
    // check holds however the wrapper applies its factors of 10.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(wrapped.GetParameterRange(u0, u1, v0, v1), 1000);
    GkSurface* kept = nullptr;
    ASSERT_EQ(converter.ConvertSurface(&wrapped, true, kept), 1000);
    std::unique_ptr<GkSurface> heldKept(kept);
    EXPECT_NEAR(kept->GetNaturalUVDomain().GetMax().x, u1, 1e-9);
    GkSurface* shape = nullptr;
    ASSERT_EQ(converter.ConvertSurface(&wrapped, false, shape), 1000);
    std::unique_ptr<GkSurface> heldShape(shape);
    // Without the request to keep ranges, the u range ends at 1, whatever the wrapper says.
    EXPECT_NEAR(shape->GetNaturalUVDomain().GetMax().x, 1.0, 1e-9);
    // The same shape either way.
    EXPECT_LT((At(kept, 1, 1) - At(shape, 1, 1)).Length(), 1e-9);
    // The comparison above would also pass if both surfaces were wrong in the same way. The known
    // far corner of the patch, (2, 3, 0), pins them to the right shape.
    EXPECT_LT((At(shape, 1, 1) - GkVector3d(2, 3, 0)).Length(), 1e-9);
}

// The blend holds two supports and a spine, and the converter has to construct the surface from
// them. The checks therefore use the geometry of the rolling ball and not a stored surface.
TEST_F(SurfaceFixture, ABlendIsRebuiltByRollingTheBallAlongItsSpine)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(true));
    GkSurface* made = nullptr;
    ASSERT_EQ(converter.ConvertSurface(blend.get(), false, made), 1000);
    std::unique_ptr<GkSurface> held(made);
    // Every point lies on the ball's path round the spine, between the two contacts.
    for (double fu : {0.0, 0.3, 0.5, 1.0})
        for (double fv : {0.0, 0.5, 1.0}) {
            GkVector3d const p = At(made, fu, fv);
            // The distance from the spine is measured in the xz plane, because the spine runs
            // along y. The allowance of 1e-3 equals the 3D tolerance set in SetUp.
            EXPECT_NEAR(std::hypot(p.x - 1.0, p.z - 1.0), 1.0, 1e-3) << fu << " " << fv;
            // Lying on the circle isn't enough, since the whole pipe does that. The contacts are
            // at (1, y, 0) and (0, y, 1), so x and z up to 1 leave just the quarter that faces the
            // corner. The small allowance covers rounding at the contacts.
            EXPECT_LE(p.x, 1.0 + 1e-6);
            EXPECT_LE(p.z, 1.0 + 1e-6);
        }
    // As a B-rep: one face, at the 3D tolerance.
    GkBrep* brep = nullptr;
    // This overload delivers a B-rep instead of a bare surface; the caller frees the result in
    // both cases.
    ASSERT_EQ(converter.ConvertSurface(blend.get(), brep), 1000);
    std::unique_ptr<GkBrep> heldBrep(brep);
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(brep->GetFaces(faces), 1000);
    EXPECT_EQ(faces.GetSize(), 1u);
    EXPECT_EQ(brep->GetTolerance(), 0.001);
}

TEST_F(SurfaceFixture, ABlendWithoutSpineCannotBeRebuilt)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(false));
    GkSurface* made = nullptr;
    EXPECT_EQ(converter.ConvertSurface(blend.get(), false, made), 2328);
    EXPECT_EQ(made, nullptr);
    // The address 1 is a marker and is not dereferenced. Starting from null would hide a call that
    // leaves the argument untouched. The call succeeds and reports the absence through a null
    // spine, so callers must test the pointer as well as the status.
    QxSpxCurve const* spine = reinterpret_cast<QxSpxCurve const*>(1);
    double radius = 0;
    EXPECT_EQ(GetBlendSurfacePipe(blend.get(), spine, radius), 1000);
    EXPECT_EQ(spine, nullptr);
}

TEST_F(SurfaceFixture, ThePipeRoundASpineHasItsRadiusEverywhere)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(true));
    // The test does not free this pointer, and it keeps the blend alive while the pipe is made
    // from it.
    QxSpxCurve const* spine = nullptr;
    double radius = 0;
    ASSERT_EQ(GetBlendSurfacePipe(blend.get(), spine, radius), 1000);
    ASSERT_TRUE(spine);
    EXPECT_EQ(radius, 1.0);
    GkSurface* pipe = nullptr;
    ASSERT_EQ(converter.MakePipeSurface(spine, radius, pipe), 1000);
    std::unique_ptr<GkSurface> held(pipe);
    // Sections round the spine are skinned along it, then u and v swap: u
    // runs along the spine.
    for (double fu : {0.0, 0.25, 0.6})
        for (double fv : {0.0, 0.5, 1.0}) {
            // The spine covers y = 0 to 4, so fu = 0.25 must land at y = 1 whatever fv is. If u
            // and v were not swapped, y would follow fv and this would fail. Unlike the blend, the
            // pipe goes all the way round, so x and z have no upper bound here.
            GkVector3d const p = At(pipe, fu, fv);
            EXPECT_NEAR(std::hypot(p.x - 1.0, p.z - 1.0), 1.0, 1e-3) << fu << " " << fv;
            EXPECT_NEAR(p.y, 4.0 * fu, 1e-6) << fu << " " << fv;
        }
}

namespace {

double const kPi = 3.14159265358979323846;

// The generic algorithms of the kernel surface reach these six slots; a host
// built against them must find them where the kernel put them.
template <class S> void ExpectSurfaceSlots()
{
    // The member pointers are taken through S, so one list of slot numbers serves each surface
    // class that is passed in.
    EXPECT_SLOT(29, &S::Evaluate);
    EXPECT_SLOT(35, &S::EvaluatePoint);
    EXPECT_SLOT(40, &S::GetDegree);
    EXPECT_SLOT(41, &S::GetDomainWithContinuity);
    EXPECT_SLOT(42, &S::GetKnots);
    EXPECT_SLOT(43, &S::GetNaturalUVDomain);
}

GkVector3d Gk(point const& p) { return GkVector3d(p.x, p.y, p.z); }

void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tolerance, char const* what)
{
    // Compares the length of the difference, not each coordinate. The comparison is "less or
    // equal" so that a tolerance of 0 can demand an exact match, as the check for a skipped
    // partial does.
    EXPECT_LE((expected - actual).Length(), tolerance) << what << ": (" << actual.x << ", " << actual.y << ", "
                                                       << actual.z << ")";
}

// The first partials of a surface against central differences of its points.
void ExpectPartialsMatchDifferences(GkSurface const& s, GkVector2d const& uv, double tolerance)
{
    // With one derivative asked for in each direction, the results come as point, Sv, Su, Suv: the
    // v order runs fastest. The array needs (1 + 1) * (1 + 1) = 4 places.
    GkVector3d out[4];
    ASSERT_EQ(s.Evaluate(uv, 1, 1, 0, 0, 0, out), 1000);
    // The step balances two errors: a larger one worsens the difference formula, a smaller one
    // magnifies rounding. The parameters passed in must lie more than h inside the domain, or a
    // surface that clamps would falsify the differences.
    double const h = 1e-5;
    GkVector3d p[8];
    // The first four points move one parameter at a time and serve Su and Sv. The last four are
    // the corners ++, +-, -+ and --, whose signed sum gives the mixed partial.
    GkVector2d const at[8] = {{uv.x + h, uv.y},     {uv.x - h, uv.y},     {uv.x, uv.y + h},     {uv.x, uv.y - h},
                              {uv.x + h, uv.y + h}, {uv.x + h, uv.y - h}, {uv.x - h, uv.y + h}, {uv.x - h, uv.y - h}};
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(s.EvaluatePoint(at[i], p[i]), 1000);
    ExpectNear((p[0] - p[1]) / (2 * h), out[2], tolerance, "Su");
    ExpectNear((p[2] - p[3]) / (2 * h), out[1], tolerance, "Sv");
    // Dividing by 4 * h * h = 4e-10 magnifies rounding errors far more than dividing by 2 * h =
    // 2e-5 does, hence the looser bound: a tolerance of 1e-5 becomes 1e-3.
    ExpectNear((p[4] - p[5] - p[6] + p[7]) / (4 * h * h), out[3], 100 * tolerance, "Suv");
}

} // namespace

TEST(KalyxSurfaceSlots, OverridesArePinned)
{
    ExpectSurfaceSlots<QxKalyxSurfaceInternalSpx>();
    ExpectSurfaceSlots<QxKalyxIdealPipeSurface>();
}

TEST_F(SurfaceFixture, TheKernelSurfaceEvaluatesItsNeutralSurface)
{
    // The kernel surface is given the address of this local torus, so it must not free it.
    // Declaring the torus first makes it outlive the surface.
    QxSpxTorus torus;
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetSystem(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    ASSERT_EQ(torus.SetTorus(system, 3.0, 1.0), 1000);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(torus.GetParameterRange(u0, u1, v0, v1), 1000);
    QxKalyxSurfaceInternalSpx surface(&torus);
    EXPECT_EQ(surface.GetType(), 15001);
    EXPECT_TRUE(surface.IsKindOf(15001));
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    EXPECT_EQ(domain.GetMin().x, u0);
    EXPECT_EQ(domain.GetMax().x, u1);
    EXPECT_EQ(domain.GetMin().y, v0);
    EXPECT_EQ(domain.GetMax().y, v1);
    EXPECT_EQ(surface.GetDomainWithContinuity(GkContinuityType(2), GkVector2d(0, 0), GkVector2d(1, 0)).GetMax().y,
              v1);
    // The surface presents itself as a single cubic span: two distinct knots at the ends of the
    // range, each with multiplicity 3 + 1 = 4.
    EXPECT_EQ(surface.GetDegree(1), 3u);
    GkTA<double> knots(context);
    GkTA<unsigned long> multiplicities(context);
    ASSERT_EQ(surface.GetKnots(1, knots, &multiplicities), 1000);
    ASSERT_EQ(knots.GetSize(), 2u);
    EXPECT_EQ(knots[0], v0);
    EXPECT_EQ(knots[1], v1);
    ASSERT_EQ(multiplicities.GetSize(), 2u);
    EXPECT_EQ(multiplicities[0], 4u);
    EXPECT_EQ(multiplicities[1], 4u);
    // The multiplicities are optional, so null is passed here. The knot array is reused with its
    // two v knots still in it; a size of 2 afterwards shows that the call replaces the contents
    // and doesn't append.
    ASSERT_EQ(surface.GetKnots(0, knots, nullptr), 1000);
    ASSERT_EQ(knots.GetSize(), 2u);
    EXPECT_EQ(knots[1], u1);

    // Different fractions, 0.3 and 0.6, let a mix-up of u and v show up in the results.
    double const u = u0 + 0.3 * (u1 - u0), v = v0 + 0.6 * (v1 - v0);
    point p{}, su{}, sv{}, suv{};
    ASSERT_EQ(torus.Evaluate(u, v, p), 1000);
    ASSERT_EQ(torus.EvaluateDeriv(u, v, su, sv, suv), 1000);
    GkVector3d out[4];
    ASSERT_EQ(surface.Evaluate(GkVector2d(u, v), 1, 1, 0, 0, 0, out), 1000);
    ExpectNear(Gk(p), out[0], 1e-12, "point");
    ExpectNear(Gk(sv), out[1], 1e-12, "Sv");
    ExpectNear(Gk(su), out[2], 1e-12, "Su");
    ExpectNear(Gk(suv), out[3], 1e-12, "Suv");
    // One direction at a time, and the mixed partial left alone when skipped.
    ASSERT_EQ(surface.Evaluate(GkVector2d(u, v), 1, 0, 0, 0, 0, out), 1000);
    // The place of a derivative depends on the orders asked for: Su sat at index 2 above but moves
    // to index 1 when no v derivative is requested.
    ExpectNear(Gk(su), out[1], 1e-12, "Su alone");
    ASSERT_EQ(surface.Evaluate(GkVector2d(u, v), 0, 1, 0, 0, 0, out), 1000);
    ExpectNear(Gk(sv), out[1], 1e-12, "Sv alone");
    // A recognisable value goes in first, so a write to the skipped place can't go unnoticed.
    out[3] = GkVector3d(7, 7, 7);
    ASSERT_EQ(surface.Evaluate(GkVector2d(u, v), 1, 1, 0, 0, 1, out), 1000);
    ExpectNear(GkVector3d(7, 7, 7), out[3], 0, "skipped");
    // The kernel's generic normal works through the overrides.
    GkVector3d normal;
    ASSERT_EQ(surface.EvaluateNormal(GkVector2d(u, v), 0, 0, normal), 1000);
    // The operator * between two vectors is the cross product. The order Su, Sv decides which side
    // the normal points to, so swapping them would flip the expected sign.
    GkVector3d const cross = Gk(su) * Gk(sv);
    ExpectNear(cross / cross.Length(), normal, 1e-9, "normal");

    // Outside the domain: the point at the nearest parameters inside.
    ASSERT_EQ(torus.Evaluate(u1, v0, p), 1000);
    GkVector3d outside;
    // u lies beyond the upper end and v below the lower end, so both sides of the clamping are
    // tried. Wrapping round the torus would give a different point from the one at (u1, v0).
    ASSERT_EQ(surface.EvaluatePoint(GkVector2d(u1 + 0.5, v0 - 0.5), outside), 1000);
    ExpectNear(Gk(p), outside, 1e-12, "clamped");
    // Second derivatives are refused with a status.
    EXPECT_EQ(surface.Evaluate(GkVector2d(u, v), 2, 0, 0, 0, 0, out), 1001);

    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(true));
    // Wrapping a blend in a kernel surface works, but evaluating it reports 1001. This is why a
    // blend has to be rebuilt before it can be used as a kernel surface.
    QxKalyxSurfaceInternalSpx unevaluable(blend.get());
    EXPECT_EQ(unevaluable.EvaluatePoint(GkVector2d(0, 0), outside), 1001);
}

TEST_F(SurfaceFixture, TheKeepingFormSaysWhetherTheParameterisationIsTheNurbsOne)
{
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxTorus torus;
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetStandardGlobalSystem(), 1000);
    ASSERT_EQ(torus.SetTorus(system, 3.0, 1.0), 1000);
    QxSpxOffsetSurface overPatch, overTorus;
    ASSERT_EQ(overPatch.Create(patch.get(), 0.5), 1000);
    ASSERT_EQ(overTorus.Create(&torus, 0.5), 1000);
    struct Case {
        QxSpxSurface const* surface;
        bool nurbs;
    } const cases[] = {
        {patch.get(), true},
        {&torus, false},
        // An offset answers for its base.
        {&overPatch, true},
        {&overTorus, false},
    };
    for (Case const& c : cases) {
        GkSurface* made = nullptr;
        // Starting from the opposite of the expected answer makes a call that leaves the flag
        // unset fail.
        bool nurbs = !c.nurbs;
        ASSERT_EQ(converter.ConvertSurface(c.surface, made, nurbs), 1000);
        std::unique_ptr<GkSurface> held(made);
        EXPECT_EQ(nurbs, c.nurbs) << c.surface->GetMinorType();
        GkSurface* kept = nullptr;
        // The overload that reports the flag must give the same surface as the one asked to keep
        // ranges, so range and points are compared between the two.
        ASSERT_EQ(converter.ConvertSurface(c.surface, true, kept), 1000);
        std::unique_ptr<GkSurface> heldKept(kept);
        EXPECT_EQ(made->GetNaturalUVDomain().GetMax().x, kept->GetNaturalUVDomain().GetMax().x);
        EXPECT_LT((At(made, 0.3, 0.7) - At(kept, 0.3, 0.7)).Length(), 1e-12);
    }
}

TEST_F(SurfaceFixture, TheIdealPipeIsExactRoundStraightAndCircularSpines)
{
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(0, 0, 10), line, 0), 1000);
    std::unique_ptr<GkBSplineCurve> straight(line);
    GkAxis2Placement placement;
    GkBSplineCurve* ring = nullptr;
    // A full turn of radius 5 as a rational quadratic curve. Its parameter is not proportional to
    // the angle, which is why the table below has no simple formula for u on this spine.
    ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(context, 3, placement, 5.0, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC,
                                                 ring),
              1000);
    std::unique_ptr<GkBSplineCurve> circle(ring);
    // The lambdas capture nothing, so they convert to plain function pointers. Round the circle
    // the pipe is a torus: the point (6, 0, 0) gives hypot(6 - 5, 0) - 1 = 0 and so lies on it.
    struct Case {
        GkBSplineCurve const* spine;
        double radius;
        // The distance of a point from the pipe's surface, by its closed form.
        double (*off)(GkVector3d const&, double);
        double (*along)(GkVector3d const&); // u from the point, when the spine gives it simply
    } const cases[] = {
        {straight.get(), 2.0, [](GkVector3d const& p, double r) { return std::hypot(p.x, p.y) - r; },
         [](GkVector3d const& p) { return p.z / 10.0; }},
        {circle.get(), 1.0,
         [](GkVector3d const& p, double r) { return std::hypot(std::hypot(p.x, p.y) - 5.0, p.z) - r; }, nullptr},
    };
    for (Case const& c : cases) {
        QxKalyxIdealPipeSurface pipe(c.spine, c.radius);
        EXPECT_EQ(pipe.GetType(), 15001);
        GkVector3d p;
        // Evaluation needs the v = 0 curve as its reference for the angle, so before MakeV0Curve
        // it must report 1001.
        EXPECT_EQ(pipe.EvaluatePoint(GkVector2d(0.5, 1.0), p), 1001);
        ASSERT_EQ(pipe.MakeV0Curve(context), 1000);
        // The unique_ptr frees the curve, so the pipe must not. The curve stays held until the
        // last evaluation of the pipe.
        std::unique_ptr<GkBSplineCurve> v0(pipe.GetV0Curve());
        ASSERT_TRUE(v0);
        for (double u : {0.0, 0.2, 0.55, 1.0})
            for (double v : {0.0, 1.0, 3.5, 2 * kPi}) {
                ASSERT_EQ(pipe.EvaluatePoint(GkVector2d(u, v), p), 1000);
                // The bound is 1e-12, not the 1e-3 used for the constructed pipe: this surface is
                // computed exactly at each point.
                EXPECT_NEAR(c.off(p, c.radius), 0.0, 1e-12) << u << " " << v;
                if (c.along)
                    EXPECT_NEAR(c.along(p), u, 1e-12);
            }
        // v is the angle round the spine from the v = 0 curve.
        GkVector3d q, centre, tangent, quarter;
        ASSERT_EQ(v0->EvaluatePoint(0.4, q), 1000);
        ASSERT_EQ(pipe.EvaluatePoint(GkVector2d(0.4, 0.0), p), 1000);
        ExpectNear(q, p, 1e-6, "v = 0");
        // The pipe runs over u from 0 to 1, while EvaluateSpine takes the spine's own parameter,
        // so the fraction 0.4 is mapped into the spine's interval first.
        ASSERT_EQ(EvaluateSpine(c.spine, c.spine->GetNaturalInterval().Evaluate(0.4), centre, tangent), 1000);
        ASSERT_EQ(pipe.EvaluatePoint(GkVector2d(0.4, kPi / 2), quarter), 1000);
        EXPECT_NEAR((p - centre).Dot(quarter - centre), 0.0, 1e-12);
        // The right angle alone would also fit a turn the other way. The cross product, measured
        // along the tangent, must be plus radius squared, 4 for the straight spine, which fixes
        // the sense of rotation about the spine's direction.
        EXPECT_NEAR(((p - centre) * (quarter - centre)).Dot(tangent) / tangent.Length(), c.radius * c.radius, 1e-12);

        GkVector3d out[4];
        ASSERT_EQ(pipe.Evaluate(GkVector2d(0.4, 1.0), 0, 0, 0, 0, 0, out), 1000);
        ASSERT_EQ(pipe.EvaluatePoint(GkVector2d(0.4, 1.0), p), 1000);
        ExpectNear(p, out[0], 1e-12, "point");
        // The partials are checked at two places with different v, so that an error which happens
        // to vanish at one angle shows at the other.
        ExpectPartialsMatchDifferences(pipe, GkVector2d(0.4, 1.0), 1e-5);
        ExpectPartialsMatchDifferences(pipe, GkVector2d(0.85, 5.0), 1e-5);
        EXPECT_EQ(pipe.Evaluate(GkVector2d(0.4, 1.0), 0, 2, 0, 0, 0, out), 1001);

        EXPECT_EQ(pipe.GetDegree(0), 3u);
        GkExtent2d const domain = pipe.GetNaturalUVDomain();
        EXPECT_EQ(domain.GetMax().x, 1.0);
        EXPECT_EQ(domain.GetMax().y, 2 * kPi);
        GkTA<double> knots(context);
        GkTA<unsigned long> multiplicities(context);
        ASSERT_EQ(pipe.GetKnots(1, knots, &multiplicities), 1000);
        ASSERT_EQ(knots.GetSize(), 2u);
        EXPECT_EQ(knots[0], 0.0);
        EXPECT_EQ(knots[1], 2 * kPi);
        EXPECT_EQ(multiplicities[0], 4u);
        EXPECT_EQ(multiplicities[1], 4u);
    }
}

TEST_F(SurfaceFixture, IsoCirclesOfAConstantRadiusBlendAreItsSections)
{
    // The corner blend's ball: radius 1 round the spine x = 1, z = 1, touching
    // the floor at z = 0 and the wall at x = 0.
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(1, 0, 1), GkVector3d(1, 4, 1), line, 0), 1000);
    std::unique_ptr<GkBSplineCurve> spine(line);
    GkExtent1d const interval = spine->GetNaturalInterval();

    double height = 0;
    // The height is the signed distance along the spine from the given parameter. The fraction
    // 0.625 of a spine of length 4 is y = 2.5, so a point at y = 3 has height 0.5.
    ASSERT_EQ(GetSplinePointCylinderHeight(spine.get(), interval.Evaluate(0.625), 1.0, GkVector3d(1, 3, 0), height),
              1000);
    EXPECT_NEAR(height, 0.5, 1e-12);
    // The radius given is 7 although the point is at distance 1 from the spine; the height is
    // still 2 - 2.5 = -0.5, so it does not depend on the radius.
    ASSERT_EQ(GetSplinePointCylinderHeight(spine.get(), interval.Evaluate(0.625), 7.0, GkVector3d(0, 2, 1), height),
              1000);
    EXPECT_NEAR(height, -0.5, 1e-12);

    // The fraction is the point's y divided by the spine's length: 1.3 / 4 = 0.325. The last two
    // spots lie at the very ends of the spine, where a search could step outside its interval.
    struct Spot {
        GkVector3d point;
        double fraction;
    } const spots[] = {{{1, 2.5, 0}, 0.625}, {{0, 1.3, 1}, 0.325}, {{1, 0, 0}, 0.0}, {{0, 4, 1}, 1.0}};
    for (Spot const& s : spots) {
        double t = -1;
        ASSERT_EQ(FindPointOnSpine(spine.get(), 1.0, s.point, t), 1000);
        EXPECT_NEAR(t, interval.Evaluate(s.fraction), 1e-6) << s.point.y;
    }

    // The arcs all start at (1, 2.5, 0) and turn the same way, towards the wall first. Reaching
    // (2, 2.5, 1) therefore takes three quarters, past the wall contact and the top, and not the
    // short quarter. Equal end points mean a full turn and not an empty arc.
    struct Case {
        GkVector3d to;
        double sweep;
        GkVector3d middle;
    } const cases[] = {
        // Floor contact to wall contact: the quarter the blend covers.
        {{0, 2.5, 1}, kPi / 2, {1 - std::sqrt(0.5), 2.5, 1 - std::sqrt(0.5)}},
        // The other way round the ball: three quarters.
        {{2, 2.5, 1}, 3 * kPi / 2, {1 - std::sqrt(0.5), 2.5, 1 + std::sqrt(0.5)}},
        // Back at the start: the whole section.
        {{1, 2.5, 0}, 2 * kPi, {1, 2.5, 2}},
    };
    for (Case const& c : cases) {
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(GetBlendIsoCircle(context, spine.get(), 1.0, GkVector3d(1, 2.5, 0), c.to, made), 1000);
        std::unique_ptr<GkBSplineCurve> arc(made);
        GkExtent1d const range = arc->GetNaturalInterval();
        GkVector3d start, end, middle;
        ASSERT_EQ(arc->EvaluatePoint(range.GetMin(), start), 1000);
        ASSERT_EQ(arc->EvaluatePoint(range.GetMax(), end), 1000);
        ExpectNear(GkVector3d(1, 2.5, 0), start, 1e-12, "start");
        ExpectNear(c.to, end, 1e-12, "end");
        for (double f : {0.1, 0.5, 0.9}) {
            ASSERT_EQ(arc->EvaluatePoint(range.Evaluate(f), middle), 1000);
            EXPECT_NEAR(std::hypot(middle.x - 1, middle.z - 1), 1.0, 1e-12);
            EXPECT_NEAR(middle.y, 2.5, 1e-12);
        }
        double length = 0;
        ASSERT_EQ(arc->Length(range, 1e-10, length), 1000);
        // The radius is 1, so the length equals the swept angle. The end points alone could not
        // tell an arc from its complement, or a full circle from nothing.
        EXPECT_NEAR(length, c.sweep, 1e-8);
        if (c.sweep < 2 * kPi) {
            // The middle of a rational arc's parameters is the middle of its angle.
            ASSERT_EQ(arc->EvaluatePoint(range.Evaluate(0.5), middle), 1000);
            ExpectNear(c.middle, middle, 1e-12, "middle");
        }
    }
}
