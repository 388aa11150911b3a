// Surfaces through curve networks: Gordon, Coons, skinned, N-sided and
// corner-blend surfaces.

#include "BuildFixtures.h"
#include "GkAxis2Placement.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace build_fixtures;

namespace {

// Builds surfaces from small Bezier curves whose shape is known in closed form, then checks the
// result by evaluating it against those curves or against an exact formula. The fixture owns the
// input curves: a test registers each one through Keep, TearDown deletes them, and the test itself
// deletes the surfaces it gets back. Calls that succeed return 1000. The refusal tests expect
// another code and an output pointer or array that is still empty, with ReportCapture collecting
// the codes and texts that were reported. Two tests also call the blend routine directly on the
// curves' own records, to see the warning value that the surface operation does not hand back.
class BSurfNetwork : public ::testing::Test {
protected:
    // The curves are created in this context. TearDown runs before the fixture's members are
    // destroyed, so they are deleted while it still exists.
    GkContext ctx{1000, 200, 200, 200};
    std::vector<GkBSplineCurve*> owned;
    void TearDown() override
    {
        // Each entry is deleted once, so a curve may be registered only once, even when a test
        // puts the same pointer into several arrays.
        for (GkBSplineCurve* c : owned)
            delete c;
    }
    // Returns its argument, so a creation call can be wrapped in place. Ownership passes to the
    // fixture here, and a test must not delete a curve it has kept.
    GkBSplineCurve* Keep(GkBSplineCurve* c)
    {
        owned.push_back(c);
        return c;
    }
};

// z = x^2 + y^2 / 2 over the unit square.
double Paraboloid(double x, double y)
{
    // For example, (0.3, 0.5) gives 0.09 + 0.125 = 0.215, and the far corner (1, 1) gives 1.5.
    return x * x + 0.5 * y * y;
}

// The parabola of the paraboloid along x at y (exact as a quadratic Bezier).
std::vector<GkVector3d> AlongX(double y)
{
    // Along x the height is x^2 plus a constant, with zero slope at x = 0, so the middle control
    // point has the height of the first. For y = 1 the heights are 0.5, 0.5 and 1.5, and the
    // curve's middle is 0.125 + 0.25 + 0.375 = 0.75, which equals 0.5^2 + 0.5.
    return {{0, y, Paraboloid(0, y)}, {0.5, y, 0.5 * y * y}, {1, y, Paraboloid(1, y)}};
}

// The same construction with the roles exchanged: the slope along y is zero at y = 0, so the first
// two heights are both x^2. For x = 0.3 they are 0.09, 0.09 and 0.59.
std::vector<GkVector3d> AlongY(double x)
{
    return {{x, 0, Paraboloid(x, 0)}, {x, 0.5, x * x}, {x, 1, Paraboloid(x, 1)}};
}

} // namespace

TEST_F(BSurfNetwork, GordonSurfaceContainsItsNetwork)
{
    GkTA<GkBSplineCurve*> first(0, nullptr, 0), second(0, nullptr, 0);
    // Both families lie on one paraboloid, so every curve of one meets every curve of the other in
    // a single point. The curve y = 0.5 and the curve x = 0.3, for instance, share (0.3, 0.5,
    // 0.215).
    for (double y : {0.0, 0.5, 1.0})
        first.Add(Keep(Bezier(ctx, AlongX(y))));
    // The uneven spacing puts the crossings at parameters 0, 0.3, 0.7 and 1 of the first family,
    // because x equals the parameter on those curves.
    for (double x : {0.0, 0.3, 0.7, 1.0})
        second.Add(Keep(Bezier(ctx, AlongY(x))));
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateGordenSurface(ctx, first, second, s));
    ASSERT_NE(nullptr, s);
    for (unsigned long i = 0; i < first.GetSize(); ++i)
        EXPECT_LT(CurveDistance(*s, *first[i]), 1e-6) << "first " << i;
    for (unsigned long j = 0; j < second.GetSize(); ++j)
        EXPECT_LT(CurveDistance(*s, *second[j]), 1e-6) << "second " << j;
    // The input curves keep their own degree.
    EXPECT_EQ(2u, static_cast<curve*>((void*)first[0]->GetQdNurbPointer())->degree);
    delete s;
}

TEST_F(BSurfNetwork, GordonRefusesOversizedFamiliesBeforeAnyWork)
{
    ReportCapture capture;
    GkBSplineCurve* c = Keep(Bezier(ctx, AlongX(0)));
    GkTA<GkBSplineCurve*> big(0, nullptr, 0), one(0, nullptr, 0);
    // One curve fills all 641 places. The fixture holds it once, so it is still deleted once.
    for (int i = 0; i < 641; ++i)
        big.Add(c);
    one.Add(c);
    GkBSplineSurface* s = nullptr;
    // The long family is tried in each position, since a size check on one argument alone would
    // let the other call through.
    EXPECT_EQ(1007, GkBSplineSurface::CreateGordenSurface(ctx, big, one, s));
    EXPECT_EQ(1007, GkBSplineSurface::CreateGordenSurface(ctx, one, big, s));
    EXPECT_EQ(nullptr, s);
    // One report for each refused call and nothing besides; a follow-up error from later work
    // would raise the count.
    EXPECT_EQ(2u, capture.codes.size());
}

TEST_F(BSurfNetwork, GordonFailsWhenAPairMeetsTwice)
{
    ReportCapture capture;
    GkTA<GkBSplineCurve*> first(0, nullptr, 0), second(0, nullptr, 0);
    // A parabola in the plane z = 0 that the line y = 0.5 crosses twice.
    first.Add(Keep(Bezier(ctx, {{0, 0, 0}, {0.5, 2, 0}, {1, 0, 0}})));
    first.Add(Keep(Bezier(ctx, {{0, 1.5, 1}, {0.5, 1.5, 1}, {1, 1.5, 1}})));
    // On the parabola x = t and y = 4t(1 - t). Setting y to 0.5 gives t = 0.146 and t = 0.854, so
    // this line has two intersections with it and no single parameter can stand for the pair.
    second.Add(Keep(Bezier(ctx, {{-1, 0.5, 0}, {2, 0.5, 0}})));
    second.Add(Keep(Bezier(ctx, {{0.5, -1, 0}, {0.5, 2, 2}})));
    GkBSplineSurface* s = nullptr;
    EXPECT_EQ(1001, GkBSplineSurface::CreateGordenSurface(ctx, first, second, s));
    EXPECT_EQ(nullptr, s);
    // A lower bound, because the failure may be reported at more than one level.
    EXPECT_GE(capture.Count(1001), 1);
}

TEST_F(BSurfNetwork, BilinearCoonsPatchContainsItsBoundaries)
{
    // The boundary order matters: b0 and b1 run in v at u = 0 and u = 1, while b2 and b3 run in u
    // at v = 0 and v = 1. Neighbouring curves share their corner points exactly, for example (0,
    // 1, 0) is the end of b0 and the start of b3.
    GkBSplineCurve* b0 = Keep(Bezier(ctx, {{0, 0, 0}, {0, 0.5, 0.3}, {0, 1, 0}}));
    GkBSplineCurve* b1 = Keep(Bezier(ctx, {{1, 0, 0}, {1, 0.5, -0.2}, {1, 1, 0}}));
    GkBSplineCurve* b2 = Keep(Bezier(ctx, {{0, 0, 0}, {0.5, 0, 0.4}, {1, 0, 0}}));
    // Cubic, while the opposite side b2 is quadratic, so the patch needs a common degree for the
    // two. The degree checks after the call show that this raising happens on copies.
    GkBSplineCurve* b3 = Keep(Bezier(ctx, {{0, 1, 0}, {0.3, 1, 0.1}, {0.7, 1, 0.1}, {1, 1, 0}}));
    GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
    GkTA<GkBSplineCurve*> none(0, nullptr, 0);
    GkBSplineSurface* s = nullptr;
    // The argument 1 selects the bilinear blend, which takes no cross derivatives, so an empty
    // array is accepted here. The bicubic blend, selected by 0, needs four.
    ASSERT_EQ(1000, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 1, boundaries, none, s));
    for (GkBSplineCurve* b : {b0, b1, b2, b3})
        EXPECT_LT(CurveDistance(*s, *b), 1e-9);
    // The caller's curves keep their degrees.
    EXPECT_EQ(3, static_cast<curve*>((void*)b3->GetQdNurbPointer())->degree);
    EXPECT_EQ(2, static_cast<curve*>((void*)b2->GetQdNurbPointer())->degree);
    delete s;
}

TEST_F(BSurfNetwork, BicubicCoonsOfAUnitSquareIsThePlane)
{
    GkBSplineCurve* b0 = Keep(Bezier(ctx, {{0, 0, 0}, {0, 1, 0}}));
    GkBSplineCurve* b1 = Keep(Bezier(ctx, {{1, 0, 0}, {1, 1, 0}}));
    GkBSplineCurve* b2 = Keep(Bezier(ctx, {{0, 0, 0}, {1, 0, 0}}));
    GkBSplineCurve* b3 = Keep(Bezier(ctx, {{0, 1, 0}, {1, 1, 0}}));
    // dS/du = b1 - b0 = (1, 0, 0), dS/dv = b3 - b2 = (0, 1, 0).
    GkBSplineCurve* du = Keep(Bezier(ctx, {{1, 0, 0}, {1, 0, 0}}));
    // The control points of a derivative curve are vectors, not positions. Two equal ones make a
    // constant derivative along the whole side.
    GkBSplineCurve* dv = Keep(Bezier(ctx, {{0, 1, 0}, {0, 1, 0}}));
    GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
    // Entries follow the order of the boundaries: du belongs to b0 and b1, which are crossed in
    // the u direction, and dv to b2 and b3.
    GkTA<GkBSplineCurve*> derivatives = Array<GkBSplineCurve*>({du, du, dv, dv});
    ReportCapture capture;
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-9, 0, boundaries, derivatives, s));
    EXPECT_TRUE(capture.codes.empty());
    // The patch must reproduce the parameters as well as the shape: the point at (0.25, 0.5) has
    // to be (0.25, 0.5, 0), not merely some point of the plane.
    for (double u : {0.0, 0.25, 0.6, 1.0})
        for (double v : {0.0, 0.5, 0.9}) {
            GkVector3d const p = At(*s, u, v);
            EXPECT_LT(p.DistanceBetween(GkVector3d(u, v, 0)), 1e-12) << u << "," << v;
        }
    delete s;

    // The warning itself, from the routine: 0 for consistent corners.
    stacks first, second;
    // Declared after the stacks they point to, so the handlers are destroyed before them.
    GkSpxStackHandler h1(&first), h2(&second);
    surface result;
    U_inisur(&result);
    // Starts at a value that is not expected, so a 0 afterwards proves that the routine wrote it.
    unsigned long warning = 9;
    // Gives the curve's own record, not a copy, so anything the routine changed in its inputs
    // would change the kernel curve.
    auto rec = [](GkBSplineCurve* c) { return reinterpret_cast<curve*>(c->GetQdNurbPointer()); };
    // Here each boundary is followed directly by its cross derivative, unlike the surface
    // operation, which takes the two groups as separate arrays. A return value of 1 counts as
    // failure.
    ASSERT_NE(1, my_N_ascbbc(1e-9, rec(b0), rec(du), rec(b1), rec(du), rec(b2), rec(dv), rec(b3), rec(dv), &result,
                             &first, &second, warning));
    EXPECT_EQ(0u, warning);
}

TEST_F(BSurfNetwork, BicubicCoonsOverBoundariesNotOnTheUnitInterval)
{
    // The same plane with u over [0, 2] and v over [0, 3]: S(u, v) = (u/2, v/3, 0).
    auto line = [&](GkVector3d a, GkVector3d b, double t0, double t1) {
        // The curve is made over [0, 1] and then stretched to [t0, t1]. Its shape stays, but its
        // derivative is divided by t1 - t0.
        GkBSplineCurve* c = Keep(Bezier(ctx, {a, b}));
        c->EditParameterization(GkExtent1d(t0, t1));
        return c;
    };
    // Curves that run in v get [0, 3] and curves that run in u get [0, 2]. Opposite sides must
    // agree in their range.
    GkBSplineCurve* b0 = line({0, 0, 0}, {0, 1, 0}, 0, 3);
    GkBSplineCurve* b1 = line({1, 0, 0}, {1, 1, 0}, 0, 3);
    GkBSplineCurve* b2 = line({0, 0, 0}, {1, 0, 0}, 0, 2);
    GkBSplineCurve* b3 = line({0, 1, 0}, {1, 1, 0}, 0, 2);
    // Crossing one unit of length takes a u range of 2, so dS/du is 1/2; in v it takes 3, so dS/dv
    // is 1/3. The curve du itself runs along v and therefore has the range [0, 3].
    GkBSplineCurve* du = line({0.5, 0, 0}, {0.5, 0, 0}, 0, 3);
    GkBSplineCurve* dv = line({0, 1.0 / 3, 0}, {0, 1.0 / 3, 0}, 0, 2);
    GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
    GkTA<GkBSplineCurve*> derivatives = Array<GkBSplineCurve*>({du, du, dv, dv});
    ReportCapture capture;
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-9, 0, boundaries, derivatives, s));
    EXPECT_TRUE(capture.codes.empty());
    GkExtent2d const d = s->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(2.0, d.GetMax().x);
    EXPECT_DOUBLE_EQ(3.0, d.GetMax().y);
    // For example, (0.5, 1.2) must give (0.25, 0.4, 0).
    for (double u : {0.0, 0.5, 2.0})
        for (double v : {0.0, 1.2, 3.0})
            EXPECT_LT(At(*s, u, v).DistanceBetween(GkVector3d(u / 2, v / 3, 0)), 1e-12) << u << "," << v;
    delete s;
}

TEST_F(BSurfNetwork, CoonsWarningsAndRefusals)
{
    GkBSplineCurve* b0 = Keep(Bezier(ctx, {{0, 0, 0}, {0, 1, 0}}));
    GkBSplineCurve* b1 = Keep(Bezier(ctx, {{1, 0, 0}, {1, 1, 0}}));
    GkBSplineCurve* b2 = Keep(Bezier(ctx, {{0, 0, 0}, {1, 0, 0}}));
    GkBSplineCurve* b3 = Keep(Bezier(ctx, {{0, 1, 0}, {1, 1, 0}}));
    GkBSplineCurve* du = Keep(Bezier(ctx, {{1, 0, 0}, {1, 0, 0}}));
    GkBSplineCurve* dv = Keep(Bezier(ctx, {{0, 1, 0}, {0, 1, 0}}));
    // A cross derivative that lifts at v = 1: its end disagrees with b3's tangent.
    GkBSplineCurve* tilted = Keep(Bezier(ctx, {{1, 0, 0}, {1, 0, 0.5}}));
    GkBSplineSurface* s = nullptr;
    {
        ReportCapture capture;
        GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
        // The tilted curve belongs to b0, so its end at v = 1 meets the start of b3. There (1, 0,
        // 0.5) stands against the tangent (1, 0, 0), a difference of 0.5 that is above 1e-3. The
        // twist also differs by 0.5, but its limit is 10.
        GkTA<GkBSplineCurve*> derivatives = Array<GkBSplineCurve*>({tilted, du, dv, dv});
        // A tolerance that lets the twists pass (10000 x 1e-3) but not the tangent.
        ASSERT_EQ(1000, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-3, 0, boundaries, derivatives, s));
        // The call still returns 1000 and delivers a surface; 1023 is only a warning.
        EXPECT_EQ(1, capture.Count(1023));
        EXPECT_NE(std::string::npos, capture.Text().find("Possible Problem In Coons Patch Creation - Ignoring\n"))
            << capture.Text();
        delete s;
        // Cleared so that the null checks below speak for the refused calls and not for the
        // surface just deleted.
        s = nullptr;
    }
    {
        // Mended: three boundaries are refused, not read past.
        ReportCapture capture;
        GkTA<GkBSplineCurve*> three = Array<GkBSplineCurve*>({b0, b1, b2});
        GkTA<GkBSplineCurve*> none(0, nullptr, 0);
        EXPECT_EQ(1007, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 1, three, none, s));
        // The bicubic blend needs the four derivatives.
        GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
        // With the same empty derivative array the bilinear blend would be valid; it is the 0 that
        // makes this a refusal.
        EXPECT_EQ(1001, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 0, boundaries, none, s));
        EXPECT_EQ(nullptr, s);
    }
    {
        // A rational boundary: the bicubic blend refuses it; the bilinear
        // construction hands it to the library, whose patch is polynomial only.
        ReportCapture capture;
        // The points are collinear, so the curve is still the straight side from (0, 0, 0) to (1,
        // 0, 0) and the corners match. Only the middle weight of 2 makes it rational.
        GkTA<GkVector3d> pts = Points({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}});
        GkTA<double> w = Array<double>({1, 2, 1});
        GkBSplineCurve* rational = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 2, pts, &w, 0, rational));
        Keep(rational);
        GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, rational, b3});
        GkTA<GkBSplineCurve*> derivatives = Array<GkBSplineCurve*>({du, du, dv, dv});
        EXPECT_EQ(1001, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 0, boundaries, derivatives, s));
        EXPECT_EQ(nullptr, s);
        GkTA<GkBSplineCurve*> none(0, nullptr, 0);
        EXPECT_EQ(1001, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 1, boundaries, none, s));
        // The library's error state must still be set when the failed call returns.
        EXPECT_EQ(E_errtyp() != 0, true);
        EXPECT_EQ(nullptr, s);
    }
}

TEST_F(BSurfNetwork, TwistMismatchGivesWarningTwoWithoutMessage)
{
    GkBSplineCurve* b0 = Keep(Bezier(ctx, {{0, 0, 0}, {0, 1, 0}}));
    GkBSplineCurve* b1 = Keep(Bezier(ctx, {{1, 0, 0}, {1, 1, 0}}));
    GkBSplineCurve* b2 = Keep(Bezier(ctx, {{0, 0, 0}, {1, 0, 0}}));
    GkBSplineCurve* b3 = Keep(Bezier(ctx, {{0, 1, 0}, {1, 1, 0}}));
    // Ends agree with the boundary tangents, but the middles bulge: the
    // derivative curves' own derivatives (the twists) disagree at the corners.
    GkBSplineCurve* du = Keep(Bezier(ctx, {{1, 0, 0}, {1, 0, 1}, {1, 0, 0}}));
    // Constant but written as a quadratic, so its twist is zero. The twist of du at v = 0 is 2 *
    // ((1, 0, 1) - (1, 0, 0)) = (0, 0, 2), far above the limit of 10000 x 1e-6 = 0.01.
    GkBSplineCurve* dv = Keep(Bezier(ctx, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    stacks first, second;
    GkSpxStackHandler h1(&first), h2(&second);
    surface result;
    U_inisur(&result);
    unsigned long warning = 0;
    auto rec = [](GkBSplineCurve* c) { return reinterpret_cast<curve*>(c->GetQdNurbPointer()); };
    ASSERT_NE(1, my_N_ascbbc(1e-6, rec(b0), rec(du), rec(b1), rec(du), rec(b2), rec(dv), rec(b3), rec(dv), &result,
                             &first, &second, warning));
    EXPECT_EQ(2u, warning);
    // Mended: the kernel curves' own records were not made compatible in place.
    EXPECT_EQ(1, rec(b0)->degree);
    // last is the highest index, so 1 means two control points. Blending b0 with the quadratic du
    // needs more, and those must not show up in the curve's own record.
    EXPECT_EQ(1, rec(b0)->polygon->last);
    EXPECT_EQ(2, rec(du)->degree);
    // Through the surface operation the surface comes with no message.
    ReportCapture capture;
    GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({b0, b1, b2, b3});
    GkTA<GkBSplineCurve*> derivatives = Array<GkBSplineCurve*>({du, du, dv, dv});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCoonsPatch(ctx, 1e-6, 0, boundaries, derivatives, s));
    EXPECT_TRUE(capture.codes.empty());
    // The twist disagreement does not disturb the boundaries, which the patch must still contain.
    for (GkBSplineCurve* b : {b0, b1, b2, b3})
        EXPECT_LT(CurveDistance(*s, *b), 1e-9);
    delete s;
}

TEST_F(BSurfNetwork, SkinnedSurfaceContainsItsSections)
{
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    // The sections are cubic and lie in parallel planes at uneven distances.
    for (double y : {0.0, 0.4, 0.7, 1.0, 1.6})
        sections.Add(Keep(Bezier(ctx, {{0, y, 0}, {0.5, y, 0.3 * y}, {1, y, std::sin(y)}, {1.5, y, 0}})));
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, nullptr, nullptr, 0, nullptr,
                                                           nullptr, s, 3));
    for (unsigned long i = 0; i < sections.GetSize(); ++i)
        EXPECT_LT(CurveDistance(*s, *sections[i]), 1e-8) << i;
    delete s;

    // With section parameters and a degree above what four gaps allow.
    GkTA<double> params = Array<double>({0, 0.4, 0.7, 1.0, 1.6});
    s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, nullptr, nullptr, 0, &params,
                                                           nullptr, s, 7));
    for (unsigned long i = 0; i < sections.GetSize(); ++i)
        EXPECT_LT(CurveDistance(*s, *sections[i]), 1e-8) << i;
    // Five sections allow at most degree 4, so the requested 7 is lowered. The sections are cubic,
    // so the direction with degree 3 is theirs and the other one is the skinning direction.
    EXPECT_EQ(4u, s->GetDegree(0) == 3 ? s->GetDegree(1) : s->GetDegree(0));
    delete s;
}

// A cross-derivative curve along the first section holds the skin only when
// the sections and the curve are all polynomial: it adds a row of control
// points. With any of them rational the skin is the one without it, through
// the sections all the same.
TEST_F(BSurfNetwork, SkinCrossDerivativeCurveOnlyForPolynomialCurves)
{
    struct Case {
        bool rationalSections, rationalCurve;
        unsigned long rows;
    };
    // Four sections give four rows; the derivative curve adds a fifth in the all-polynomial case
    // alone.
    Case const cases[] = {{false, false, 5}, {true, false, 4}, {false, true, 4}, {true, true, 4}};
    // An arc from (r, y, 0) to (0, y, r). The checks inside are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    auto quarter = [&](double y, double r) {
        GkAxis2Placement p;
        EXPECT_EQ(1000, p.SetCanonical(GkVector3d(0, y, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)));
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, p, r, 0, 90, GK_NURB_CIRCLE_QUADRATIC, c));
        return Keep(c);
    };
    GkTA<double> params = Array<double>({0, 1, 2, 3});
    for (Case const& c : cases) {
        GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
        for (double y : {0.0, 1.0, 2.0, 3.0}) {
            double const r = 1.0 + 0.1 * y;
            // Both variants run between the same end points and are quadratics with three control
            // points. Without weights the curve is a parabola instead of a circular arc, so the
            // cases differ in rationality but not in size.
            sections.Add(c.rationalSections ? quarter(y, r) : Keep(Bezier(ctx, {{r, y, 0}, {r, y, r}, {0, y, r}})));
        }
        GkBSplineCurve* tangent =
            c.rationalCurve ? quarter(0.0, 0.5) : Keep(Bezier(ctx, {{0, 1, 0}, {0.2, 1, 0.1}, {0, 1.2, 0}}));
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, tangent, nullptr, 0, &params,
                                                               nullptr, s, 3))
            << c.rationalSections << c.rationalCurve;
        // Comparing the product avoids depending on which direction carries the sections: 3 * 5 =
        // 15 with the extra row, 3 * 4 = 12 without.
        EXPECT_EQ(3 * c.rows, s->GetNumberControlPoints(GK_SURF_PARAM_U) * s->GetNumberControlPoints(GK_SURF_PARAM_V))
            << c.rationalSections << c.rationalCurve;
        for (unsigned long i = 0; i < sections.GetSize(); ++i)
            EXPECT_LT(CurveDistance(*s, *sections[i]), 1e-8) << c.rationalSections << c.rationalCurve << i;
        delete s;
    }
}

TEST_F(BSurfNetwork, SkinningRefusals)
{
    ReportCapture capture;
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    for (double y : {0.0, 1.0, 2.0})
        sections.Add(Keep(Bezier(ctx, {{0, y, 0}, {1, y, 0}})));
    GkBSplineCurve* tangent = Keep(Bezier(ctx, {{0, 0, 1}, {0, 0, 1}}));
    GkBSplineSurface* s = nullptr;
    // The alternative routine needs the start tangent and the parameters.
    EXPECT_EQ(1006, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, nullptr, nullptr, 1, nullptr,
                                                           nullptr, s, 2));
    // Tangent curves need section parameters.
    EXPECT_EQ(1001, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, tangent, nullptr, 0, nullptr,
                                                           nullptr, s, 2));
    // Too few parameters would be read past their end.
    GkTA<double> two = Array<double>({0, 1});
    EXPECT_EQ(1007, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 1, 0, 0.0, nullptr, nullptr, 0, &two,
                                                           nullptr, s, 2));
    // The pointer is shared by the three calls and never reset, so this one check covers them all.
    EXPECT_EQ(nullptr, s);
}

TEST_F(BSurfNetwork, NSidedPatchGivesOneSurfacePerSide)
{
    // The three sides form a closed loop, each starting where the one before it ends: (1, 0, 0),
    // then (0.5, 0.9, 0), then back to the origin.
    GkBSplineCurve* a = Keep(Bezier(ctx, {{0, 0, 0}, {0.5, -0.1, 0.1}, {1, 0, 0}}));
    GkBSplineCurve* b = Keep(Bezier(ctx, {{1, 0, 0}, {0.8, 0.5, 0.1}, {0.5, 0.9, 0}}));
    GkBSplineCurve* c = Keep(Bezier(ctx, {{0.5, 0.9, 0}, {0.2, 0.5, 0.1}, {0, 0, 0}}));
    GkTA<GkBSplineCurve*> boundaries = Array<GkBSplineCurve*>({a, b, c});
    // One entry per side is needed even when no cross derivative is given; null marks its absence.
    GkTA<GkBSplineCurve*> cross = Array<GkBSplineCurve*>({nullptr, nullptr, nullptr});
    GkTA<GkSurface*> result(0, nullptr, 0);
    ASSERT_EQ(1000, GkBSplineSurface::CreateNSidedPatch(ctx, boundaries, cross, 0.5, result));
    ASSERT_EQ(3u, result.GetSize());
    // The surfaces belong to the caller.
    for (unsigned long i = 0; i < result.GetSize(); ++i)
        delete result[i];
}

TEST_F(BSurfNetwork, CornerBlendRefusals)
{
    ReportCapture capture;
    GkTA<GkCurve*> curves(0, nullptr, 0);
    GkTA<GkOrTy> orientations(0, nullptr, 0);
    GkTA<GkBSplineCurve*> uv(0, nullptr, 0);
    GkTA<GkSurface*> surfaces(0, nullptr, 0);
    GkTA<GkSurface*> result(0, nullptr, 0);
    // Two sides, or arrays of different lengths.
    for (int i = 0; i < 2; ++i) {
        curves.Add(Keep(Bezier(ctx, {{0, 0, 0}, {1, 0, 0}})));
        orientations.Add(1);
        uv.Add(nullptr);
        surfaces.Add(nullptr);
    }
    EXPECT_EQ(1007, GkBSplineSurface::CreateCornerBlend(ctx, curves, orientations, uv, surfaces, 1e-6, 0.01, result));
    // Now there are three curves, but the other arrays still have two entries.
    curves.Add(Keep(Bezier(ctx, {{0, 0, 0}, {1, 0, 0}})));
    EXPECT_EQ(1007, GkBSplineSurface::CreateCornerBlend(ctx, curves, orientations, uv, surfaces, 1e-6, 0.01, result));

    // A pentagon of straight sides with a gap after the second side.
    std::vector<GkVector3d> corner;
    for (int k = 0; k < 5; ++k)
        corner.push_back(GkVector3d(std::cos(2 * M_PI * k / 5), std::sin(2 * M_PI * k / 5), 0));
    GkTA<GkCurve*> pentagon(0, nullptr, 0);
    GkTA<GkOrTy> along(0, nullptr, 0);
    GkTA<GkBSplineCurve*> noUV(0, nullptr, 0);
    GkTA<GkSurface*> noSurfaces(0, nullptr, 0);
    for (int k = 0; k < 5; ++k) {
        // The second side ends at corner[2] itself, while the third starts 1e-3 above it. That is
        // wider than the tolerance 1e-4 of the first call, but within the 1e-2 of the last one, so
        // there the null side is what causes the refusal.
        GkVector3d start = corner[k];
        if (k == 2)
            start = start + GkVector3d(0, 0, 1e-3);
        pentagon.Add(Keep(Bezier(ctx, {start, corner[(k + 1) % 5]})));
        along.Add(1);
        noUV.Add(nullptr);
        noSurfaces.Add(nullptr);
    }
    EXPECT_EQ(1001, GkBSplineSurface::CreateCornerBlend(ctx, pentagon, along, noUV, noSurfaces, 1e-4, 0.01, result));
    EXPECT_EQ(0u, result.GetSize());
    // A side that is not a B-spline curve object.
    pentagon[3] = nullptr;
    EXPECT_EQ(1006, GkBSplineSurface::CreateCornerBlend(ctx, pentagon, along, noUV, noSurfaces, 1e-2, 0.01, result));
}

TEST_F(BSurfNetwork, SkinningThroughCirclesContainsThem)
{
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    // The radii go up and then down, so the skin has to bulge and is not a cone. Three sections
    // are just enough for the requested degree 2.
    double const radii[3] = {1.0, 1.5, 1.2};
    for (int i = 0; i < 3; ++i) {
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(0, 0, i), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radii[i], 0, 360, (GkNurbCircleParam)0, c));
        sections.Add(Keep(c));
    }
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateSkinnedSurface(ctx, sections, 0, 0, 0.0, nullptr, nullptr, 0, nullptr,
                                                           nullptr, s, 2));
    for (unsigned long i = 0; i < sections.GetSize(); ++i)
        EXPECT_LT(CurveDistance(*s, *sections[i], 13), 1e-8) << i;
    delete s;
}
