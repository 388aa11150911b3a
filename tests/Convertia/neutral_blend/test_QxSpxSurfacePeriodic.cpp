/*
 * Checks two wrappers around a base surface, one that wraps parameters by whole periods and one
 * that continues a NURBS surface beyond its knot range, and the basis functions behind that
 * continuation. The periodic wrapper first brings a parameter into the base range and then asks
 * the base. The extended one answers exactly as its base inside the knot range and with continued
 * end polynomials outside it. Both can replace the surface in a holder in place, and both are
 * written as a tag, the base text and one closing line.
 */
#include "BlendTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace neutral_test;
using namespace blend_test;

// Quarter turn about z that takes (x, y, z) to (-y, x, z), as the transform tests below rely on.
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};

// The xy plane over u in [0, 6], v in [0, 3]: S(u, v) = (u, v, 0).
QxSpxPlane* MakeWidePlane()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxPlane* plane = new QxSpxPlane;
    // The ranges differ, 6 in u and 3 in v, so a test notices if the two periods are swapped.
    EXPECT_EQ(1000, plane->SetPlane(system, 0.0, 6.0, 0.0, 3.0, 1.0));
    return plane;
}

// Wraps the base with one flag for each direction; the caller owns the wrapper. EXPECT does not
// stop the function, so a wrapper whose Set failed is still returned.
QxSpxPeriodicSurface* MakePeriodic(QxSpxSurface const* base, bool inU, bool inV)
{
    QxSpxPeriodicSurface* periodic = new QxSpxPeriodicSurface;
    EXPECT_EQ(1000, periodic->Set(base, inU, inV));
    return periodic;
}

// ---------------------------------------------------------------------------
// Periodic surface
// ---------------------------------------------------------------------------

TEST(QxSpxPeriodicSurface, ParametersWrapByWholePeriods)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> periodic(MakePeriodic(plane.get(), true, false));
    EXPECT_EQ(17, periodic->GetMinorType());
    // Only as many periods are taken off or added as are needed to reach the closed range [0, 6].
    // So 12 stops at 6 and does not go on to 0, -6 stops at 0, and 6 itself stays. The value
    // 600000001 is 100000000 periods plus 1.
    struct {
        double u, v, expectedU, expectedV;
    } const cases[] = {
        {7.0, 1.0, 1.0, 1.0},   {-1.0, 1.0, 5.0, 1.0}, {6.0, 1.0, 6.0, 1.0},  {0.0, 1.0, 0.0, 1.0},
        {12.0, 2.0, 6.0, 2.0},  {-6.0, 2.0, 0.0, 2.0}, {3.5, 9.0, 3.5, 9.0}, // v is not periodic
        {600000001.0, 0.0, 1.0, 0.0},
    };
    for (auto const& c : cases) {
        // FixParameters changes its arguments in place, so it works on copies and the raw values
        // remain for Evaluate.
        double u = c.u, v = c.v;
        ASSERT_EQ(1000, periodic->FixParameters(u, v)) << c.u;
        EXPECT_NEAR(c.expectedU, u, 1e-9) << c.u;
        EXPECT_EQ(c.expectedV, v) << c.u;
        point p;
        // Evaluate wraps by itself and gets the unwrapped parameters. In the case (3.5, 9) the
        // plane is asked for v = 9, beyond its range, because v is not periodic.
        ASSERT_EQ(1000, periodic->Evaluate(c.u, c.v, p));
        ExpectPoint(P(c.expectedU, c.expectedV, 0), p, 1e-9);
    }
    point du, dv, duv;
    // u = 7 is taken as 1 for derivatives too. Shifting by a constant does not change them, so du
    // remains (1, 0, 0).
    ASSERT_EQ(1000, periodic->EvaluateDeriv(7.0, 1.0, du, dv, duv));
    ExpectPoint(P(1, 0, 0), du);
}

// A huge parameter is wrapped in one step (no loop of 1e300 / 6 turns), and
// a periodic direction without a positive period or a value that is not a
// number is refused rather than looping for ever.
TEST(QxSpxPeriodicSurface, HugeNonFiniteAndZeroPeriodParameters)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> periodic(MakePeriodic(plane.get(), true, true));
    // Neighbouring doubles near 1e300 lie much farther apart than one period, so no exact
    // remainder can be expected; only the range is checked, for both signs.
    double u = 1e300, v = -1e300;
    ASSERT_EQ(1000, periodic->FixParameters(u, v));
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 6.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 3.0);

    double const inf = std::numeric_limits<double>::infinity();
    for (double bad : {inf, -inf, std::nan("")}) {
        u = bad;
        v = 1.0;
        EXPECT_EQ(1001, periodic->FixParameters(u, v));
        point p;
        // The refusal has to pass through Evaluate as well, so that the base is not asked for a
        // point at a value that is not finite.
        EXPECT_EQ(1001, periodic->Evaluate(bad, 1.0, p));
    }

    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    QxStdAutoPtr<QxSpxPlane> flat(new QxSpxPlane);
    // The u range runs from 2 to 2, which makes the period zero. A value outside it, such as 3,
    // could not be brought back by any number of periods.
    ASSERT_EQ(1000, flat->SetPlane(system, 2.0, 2.0, 0.0, 3.0, 1.0));
    QxStdAutoPtr<QxSpxPeriodicSurface> zero(MakePeriodic(flat.get(), true, false));
    u = 3.0;
    v = 1.0;
    EXPECT_EQ(1001, zero->FixParameters(u, v));
    u = 2.0; // the range end itself needs no period
    EXPECT_EQ(1000, zero->FixParameters(u, v));
}

TEST(QxSpxPeriodicSurface, ForwardsToTheBase)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> nurbs(MakeBilinear(ws()));
    QxStdAutoPtr<QxSpxPeriodicSurface> periodic(MakePeriodic(nurbs.get(), true, false));
    // Both flags start with the opposite of the expected answer, which proves that they are
    // written.
    bool forU = true, forV = false;
    ASSERT_EQ(1000, periodic->CanOnlyEvaluateInParameterRange(forU, forV));
    // Any finite u can be wrapped into the range, so the limit falls away there. In v, which is
    // not periodic, the limit of the NURBS base remains.
    EXPECT_FALSE(forU);
    EXPECT_TRUE(forV);
    QxStdString text;
    ASSERT_EQ(1000, periodic->GetTypeString(text));
    EXPECT_STREQ("periodic NURBS surface", text.c_str());
    EXPECT_TRUE(periodic->NurbsParameterizationCorrect());
    EXPECT_TRUE(periodic->CanEvaluate());
    EXPECT_TRUE(periodic->CanEvaluateDeriv());
    EXPECT_FALSE(periodic->IsInfinite());
    EXPECT_EQ(nurbs->CanFindDistanceToSurface(), periodic->CanFindDistanceToSurface());

    surface* made = nullptr;
    ASSERT_EQ(1000, periodic->MakeNurbs(ws(), 0.001, made));
    point p;
    ASSERT_EQ(0, N_surevn(made, 0.5, 0.25, 1, 1, &p));
    // The base is S(u, v) = (2u, v, uv), so (0.5, 0.25) gives (1, 0.25, 0.125). The conversion
    // describes the base itself, with the same parameters.
    ExpectPoint(P(1, 0.25, 0.125), p);
    // This overload takes a parameter window, u from 0 to 0.5 and v from 0 to 1, and the result
    // must end at u = 0.5.
    ASSERT_EQ(1000, periodic->MakeNurbs(ws(), 0.001, 0.0, 0.5, 0.0, 1.0, made));
    double u0, u1, v0, v1;
    U_surpar(made, &u0, &u1, &v0, &v1);
    EXPECT_NEAR(0.5, u1, 1e-12);

    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> overPlane(MakePeriodic(plane.get(), false, true));
    EXPECT_EQ(2, overPlane->CanFindDistanceToSurface());
    double distance = 0;
    ASSERT_EQ(1000, overPlane->FindDistanceToSurface(P(1, 1, -4), distance));
    // The point lies 4 below the plane z = 0. The absolute value keeps the test independent of the
    // sign given to that side.
    EXPECT_NEAR(4.0, std::fabs(distance), 1e-12);

    QxStdAutoPtr<QxSpxPlane> infinite(MakeInfinitePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> overInfinite(MakePeriodic(infinite.get(), true, false));
    EXPECT_TRUE(overInfinite->IsInfinite());
    // The bounds reach the infinite base through the wrapper, after which the wrapper no longer
    // reports itself as infinite.
    ASSERT_EQ(1000, overInfinite->BoundInfinite(0.0, 4.0, 0.0, 1.0));
    EXPECT_FALSE(overInfinite->IsInfinite());
}

TEST(QxSpxPeriodicSurface, TransformCopyAndHolderWrapping)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> periodic(MakePeriodic(plane.get(), true, false));
    periodic->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, periodic->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    EXPECT_EQ(Text(periodic.get()), Text(copy.get()));
    EXPECT_NE(nullptr, FindAttribute<QxSpxColor>(copy->GetFirstAttribute()));

    Matrix4 motion(kRotateZ, 0, 0, 1);
    ASSERT_EQ(1000, periodic->Transform(&motion.matrix));
    point p, q;
    ASSERT_EQ(1000, periodic->Evaluate(7.0, 2.0, p));
    // u = 7 wraps to 1, the base point (1, 2, 0) turns to (-2, 1, 0), and the shift lifts it to z
    // = 1. The wrapping is done in parameters, so it works the same after a motion.
    ExpectPoint(P(-2, 1, 1), p, 1e-12);
    ASSERT_EQ(1000, copy->Evaluate(7.0, 2.0, q));
    // The copy was made before the motion and must not follow it, which shows that the two do not
    // share a base.
    ExpectPoint(P(1, 2, 0), q, 1e-12);

    QxStdAutoPtr<QxSpxSurface> holder(MakeWidePlane());
    // The holder is passed by reference and its plane is replaced by a wrapper around it, so a
    // plain pointer to the old content should not be kept across this call.
    ASSERT_EQ(1000, QxSpxPeriodicSurface::PeriodicSurface(holder, false, true));
    ASSERT_EQ(17, holder->GetMinorType());
    // The unwrapping looks through the periodic wrapper.
    EXPECT_EQ(1, GetBaseType(holder.get()));
    // Only v was made periodic: v = 4 loses one period of 3 and becomes 1, while u is used as it
    // is.
    ASSERT_EQ(1000, holder->Evaluate(1.0, 4.0, p));
    ExpectPoint(P(1, 1, 0), p, 1e-12);

    QxStdAutoPtr<QxSpxSurface> empty(nullptr);
    EXPECT_EQ(1001, QxSpxPeriodicSurface::PeriodicSurface(empty, true, true));
    EXPECT_EQ(nullptr, empty.get());
}

TEST(QxSpxPeriodicSurface, SerializationRoundTrips)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    QxStdAutoPtr<QxSpxPeriodicSurface> periodic(MakePeriodic(plane.get(), false, true));
    std::string const text = Text(periodic.get());
    // The closing line holds the flag for u and then the one for v; 0 1 is the wrapper that is
    // periodic in v alone.
    EXPECT_EQ("QxSpxPeriodicSurface\n" + Text(plane.get()) + "0 1\n", text);
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));

    std::string const planeText = Text(plane.get());
    // The cases are a null base, a missing second flag and a flag that is not a number. Each must
    // leave the holder empty.
    struct {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxPeriodicSurface\nQxSpxObjectNull\n1 1\n", 1001},
        {"QxSpxPeriodicSurface\n" + planeText + "1\n", 1001},
        {"QxSpxPeriodicSurface\n" + planeText + "one 1\n", 1001},
    };
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxSurface> bad(nullptr);
        EXPECT_EQ(c.status, ReadSurface(c.text, ws(), bad)) << c.text;
        EXPECT_EQ(nullptr, bad.get());
    }
    // Flags other than 1 read as not periodic.
    ASSERT_EQ(1000, ReadSurface("QxSpxPeriodicSurface\n" + planeText + "2 1\n", ws(), read));
    // The 2 comes back as 0, so the text written differs from the text read. The normal flag of
    // the offset surface behaves differently: there 7 counts as set.
    EXPECT_EQ("QxSpxPeriodicSurface\n" + planeText + "0 1\n", Text(read.get()));
}

// ---------------------------------------------------------------------------
// Basis functions and the extended surface
// ---------------------------------------------------------------------------

TEST(QxBasisFunctions, ExtendedKnotsAndRatio)
{
    // Three quadratic functions need 3 + 2 + 1 = 6 knots. The repeated end knots reduce them to
    // the Bernstein polynomials on [0, 1], which gives simple expected values.
    double knots[6] = {0, 0, 0, 1, 1, 1};
    QxBasisFunctions basis(0.5, knots, 2, 2);
    // The repeated end knots are moved outwards by 10000: 0 becomes -10000 and 1 becomes 10001.
    // Parameters outside [0, 1] then still fall into a span.
    EXPECT_EQ(-10000.0, basis.lax_U(0));
    EXPECT_EQ(-10000.0, basis.lax_U(2));
    EXPECT_EQ(10001.0, basis.lax_U(3));
    EXPECT_EQ(10001.0, basis.lax_U(5));
    // A tiny denominator yields 0 instead of a huge quotient, which is what repeated knots need,
    // as their differences vanish. The limit lies between 5e-11 and 2e-10.
    EXPECT_EQ(0.0, basis.Ratio(1.0, 5e-11));
    EXPECT_DOUBLE_EQ(1.0 / 2e-10, basis.Ratio(1.0, 2e-10));

    // Inside the range the ordinary quadratic Bernstein values.
    double sum = 0;
    // At t = 0.5 these are (1 - t)^2, 2t(1 - t) and t^2. They must add up to 1, or a surface would
    // shift with its distance from the origin.
    double const expected[3] = {0.25, 0.5, 0.25};
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        ASSERT_EQ(1000, basis.N(i, 2, value));
        EXPECT_DOUBLE_EQ(expected[i], value);
        sum += value;
    }
    EXPECT_DOUBLE_EQ(1.0, sum);
    double derivative = 0;
    ASSERT_EQ(1000, basis.dN(0, 2, derivative));
    EXPECT_DOUBLE_EQ(-1.0, derivative); // d/dt (1 - t)^2 at 0.5
    // A function of degree 0 is constant on its span, so its derivative is 0.
    ASSERT_EQ(1000, basis.dN(0, 0, derivative));
    EXPECT_EQ(0.0, derivative);

    // Below the range the end polynomials continue: (1 - t)^2 at t = -1 is 4.
    QxBasisFunctions below(-1.0, knots, 2, 2);
    // At t = -1 the three polynomials are 4, -4 and 1. They still add up to 1, but weights outside
    // [0, 1] show that this is extrapolation.
    double value = 0;
    ASSERT_EQ(1000, below.N(0, 2, value));
    EXPECT_DOUBLE_EQ(4.0, value);
    ASSERT_EQ(1000, below.N(2, 2, value));
    EXPECT_DOUBLE_EQ(1.0, value);
}

TEST(QxSpxExtendedSurface, InsideTheKnotRangeIsTheBaseExactly)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> nurbs(MakeBilinear(ws()));
    QxStdAutoPtr<QxSpxExtendedSurface> extended(new QxSpxExtendedSurface);
    ASSERT_EQ(1000, extended->Set(nurbs.get(), -1.0, 2.0, -1.0, 2.0));
    EXPECT_EQ(20, extended->GetMinorType());
    EXPECT_FALSE(extended->IsInfinite());
    double u0, u1, v0, v1;
    // The range reported is the window passed to Set and not the knot range [0, 1] of the base, so
    // callers may ask for points outside the base.
    ASSERT_EQ(1000, extended->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(-1.0, u0);
    EXPECT_EQ(2.0, v1);
    QxStdString text;
    ASSERT_EQ(1000, extended->GetTypeString(text));
    EXPECT_STREQ("extended NURBS surface", text.c_str());
    surface* made = nullptr;
    // The wrapper offers neither a NURBS form nor a box, even though its base is NURBS. Code that
    // needs either must be ready for 1001.
    EXPECT_EQ(1001, extended->MakeNurbs(ws(), 0.001, made));
    minmaxbox box;
    EXPECT_EQ(1001, extended->GetMinMaxBox(box));

    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            point a, b, da, db, ea, eb, fa, fb;
            ASSERT_EQ(1000, extended->Evaluate(u, v, a));
            ASSERT_EQ(1000, nurbs->Evaluate(u, v, b));
            // Exact equality is intended: inside the knot range the wrapper must give the base's
            // own result, bit for bit, and not a value recomputed by the extended formulas.
            EXPECT_EQ(b.x, a.x);
            EXPECT_EQ(b.z, a.z);
            ASSERT_EQ(1000, extended->EvaluateDeriv(u, v, da, ea, fa));
            ASSERT_EQ(1000, nurbs->EvaluateDeriv(u, v, db, eb, fb));
            EXPECT_EQ(db.z, da.z);
            EXPECT_EQ(eb.z, ea.z);
            EXPECT_EQ(fb.z, fa.z);
            // The extended evaluation itself agrees inside the range.
            point c;
            // Called directly, the extended formulas take another route to the same point, so only
            // agreement within rounding is asked for.
            ASSERT_EQ(1000, nurbs->ExtendedEvaluate(u, v, c));
            ExpectPoint(b, c, 1e-12);
        }
}

// S(u, v) = (2u, v, uv) is one bilinear span: beyond the range it continues
// along the same straight lines.
TEST(QxSpxExtendedSurface, BeyondTheRangeTheBilinearSpanContinues)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> nurbs(MakeBilinear(ws()));
    QxStdAutoPtr<QxSpxSurface> holder(MakeBilinear(ws()));
    // As with the periodic wrapper, the surface in the holder is replaced in place, so the
    // separate nurbs is kept for calling the base's own method below.
    ASSERT_EQ(1000, QxSpxExtendedSurface::MakeExtendedSurface(holder, -2.0, 3.0, -2.0, 3.0));
    ASSERT_EQ(20, holder->GetMinorType());
    struct {
        double u, v;
    } const cases[] = {{-0.5, 0.25}, {1.5, -1.0}, {2.5, 2.5}, {-2.0, 0.5}};
    for (auto const& c : cases) {
        point p;
        ASSERT_EQ(1000, holder->Evaluate(c.u, c.v, p));
        // At (1.5, -1) the point is (3, -1, -1.5). The derivatives follow from S as (2, 0, v), (0,
        // 1, u) and (0, 0, 1).
        ExpectPoint(P(2 * c.u, c.v, c.u * c.v), p, 1e-12);
        point du, dv, duv;
        ASSERT_EQ(1000, holder->EvaluateDeriv(c.u, c.v, du, dv, duv));
        ExpectPoint(P(2, 0, c.v), du, 1e-12);
        ExpectPoint(P(0, 1, c.u), dv, 1e-12);
        ExpectPoint(P(0, 0, 1), duv, 1e-12);
    }
    // Farther than the continued spans reach, nothing is left to evaluate.
    point p;
    // The last knot moves from 1 to 10001, so 20001 lies beyond the last span and the call is
    // refused.
    EXPECT_EQ(1001, nurbs->ExtendedEvaluate(20001.0, 0.5, p));
}

// A rational quadratic quarter circle in u (times a line in v) continues
// along the same circle: the weighted sums and the quotient rule agree with
// the closed form beyond the range too.
TEST(QxSpxExtendedSurface, RationalQuarterCircleContinuesOnTheCircle)
{
    QxSpxStack ws;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(ws(), s));
    // The last control point indices are 2 and 1, which makes a net of 3 by 2. The last knot
    // indices follow from index + degree + 1: 2 + 2 + 1 = 5 in u and 1 + 1 + 1 = 3 in v.
    ASSERT_EQ(0, U_surchk(s, 2, 1, 2, 1, 5, 3, "test", ws()));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    // These pointers lead into the surface's own arrays, so the writes below fill it. That has to
    // be done before the surface is wrapped and evaluated.
    U_surpwu(s, &rows, &ku, &kv);
    // The cosine of 45 degrees, the middle weight that makes a quadratic with these corners a true
    // 90 degree arc. At u = 0.5 it gives x = 0.60355 / 0.85355 = 0.70711, a point on the unit
    // circle.
    double const w = std::sqrt(0.5);
    point const corners[3] = {P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    double const weights[3] = {1.0, w, 1.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            point q = corners[i];
            // The height is set before weighting, so that z is scaled with x and y. Rows at z = 0
            // and z = 1 make z equal to v, inside the range and beyond it.
            q.z = j;
            A_weight(q, weights[i], &rows[i][j]);
        }
    double const knotsU[6] = {0, 0, 0, 1, 1, 1};
    double const knotsV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
        ku[i] = knotsU[i];
    for (int i = 0; i < 4; ++i)
        kv[i] = knotsV[i];
    QxStdAutoPtr<QxSpxSURFACE> nurbs(new QxSpxSURFACE(s, ws()));
    // The outer values lie beyond the knot range on either side; 0.5 lies inside and checks the
    // same formulas there.
    for (double u : {-0.3, 0.5, 1.4})
        for (double v : {-0.5, 0.5}) {
            point p;
            ASSERT_EQ(1000, nurbs->ExtendedEvaluate(u, v, p));
            EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12) << u;
            EXPECT_NEAR(v, p.z, 1e-12);
            // Derivatives against central differences.
            point du, dv, duv, a, b;
            ASSERT_EQ(1000, nurbs->ExtendedEvaluateDeriv(u, v, du, dv, duv));
            // The error of a central difference falls with h squared, and at 1e-6 the rounding
            // error is still far below the 1e-6 allowed.
            double const h = 1e-6;
            ASSERT_EQ(1000, nurbs->ExtendedEvaluate(u + h, v, a));
            ASSERT_EQ(1000, nurbs->ExtendedEvaluate(u - h, v, b));
            ExpectPoint(P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)), du, 1e-6);
            // z equals v and the circle does not depend on v, so dv is constant and the mixed
            // derivative vanishes. Errors in the quotient rule would show up here.
            ExpectPoint(P(0, 0, 1), dv, 1e-12);
            ExpectPoint(P(0, 0, 0), duv, 1e-12);
            // Tangent perpendicular to the radius.
            EXPECT_NEAR(0.0, du.x * p.x + du.y * p.y, 1e-9);
        }
}

TEST(QxSpxExtendedSurface, OnlyNurbsBasesAreWrapped)
{
    QxStdAutoPtr<QxSpxSurface> plane(MakeWidePlane());
    EXPECT_EQ(1001, QxSpxExtendedSurface::MakeExtendedSurface(plane, 0, 1, 0, 1));
    // A refusal leaves the plane in its holder, so the caller can go on using the surface without
    // the extension.
    ASSERT_NE(nullptr, plane.get());
    EXPECT_EQ(1, plane->GetMinorType());
    QxStdAutoPtr<QxSpxSurface> empty(nullptr);
    EXPECT_EQ(1001, QxSpxExtendedSurface::MakeExtendedSurface(empty, 0, 1, 0, 1));
    QxSpxExtendedSurface extended;
    EXPECT_EQ(1001, extended.Set(nullptr, 0, 1, 0, 1));
}

TEST(QxSpxExtendedSurface, TransformCopyAndSerialization)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> nurbs(MakeBilinear(ws()));
    QxStdAutoPtr<QxSpxExtendedSurface> extended(new QxSpxExtendedSurface);
    ASSERT_EQ(1000, extended->Set(nurbs.get(), -1.0, 2.0, -0.5, 1.5));
    std::string const text = Text(extended.get());
    // The closing line holds the window as u from, u to, v from, v to. The four values differ, so
    // a changed order would show.
    EXPECT_EQ("QxSpxExtendedSurface\n" + Text(nurbs.get()) + "-1 2 -0.5 1.5\n", text);
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    EXPECT_EQ(text, Text(read.get()));

    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, extended->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    EXPECT_EQ(text, Text(copy.get()));
    Matrix4 motion(kRotateZ, 1, 0, 0);
    ASSERT_EQ(1000, extended->Transform(&motion.matrix));
    point p, q;
    ASSERT_EQ(1000, extended->Evaluate(-0.5, 0.25, p));
    // The base continues to (-1, 0.25, -0.125) at these parameters, and the motion takes that to
    // (0.75, -1, -0.125). The point lies outside the knot range, so the continuation has to follow
    // the transform too.
    ExpectPoint(motion.Apply(P(-1, 0.25, -0.125)), p, 1e-12);
    ASSERT_EQ(1000, copy->Evaluate(-0.5, 0.25, q));
    ExpectPoint(P(-1, 0.25, -0.125), q, 1e-12);

    QxStdAutoPtr<QxSpxPlane> plane(MakeWidePlane());
    std::string const nurbsText = Text(nurbs.get());
    // The first case has a base that can be read but is not NURBS, so the reader must check the
    // kind of base as Set does. The last one gives three of the four window values.
    struct {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxExtendedSurface\n" + Text(plane.get()) + "0 1 0 1\n", 1001}, // not a NURBS base
        {"QxSpxExtendedSurface\nQxSpxObjectNull\n0 1 0 1\n", 1001},
        {"QxSpxExtendedSurface\n" + nurbsText + "0 1 0\n", 1001},
    };
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxSurface> bad(nullptr);
        EXPECT_EQ(c.status, ReadSurface(c.text, ws(), bad)) << c.text;
        EXPECT_EQ(nullptr, bad.get());
    }
}

} // namespace
