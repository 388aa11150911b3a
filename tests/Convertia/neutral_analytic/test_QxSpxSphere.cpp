/*
 * Checks a sphere surface against geometry that can be worked out by hand: closed-form points,
 * central differences, distances from the centre and a second, equal sphere. The sphere's methods
 * answer 1000 on success, and several tests expect the refusal 1001. Some tests use global axes,
 * where expected coordinates read off directly; others use turned axes, where a mix-up of local
 * and global shows. The NURBS form has its own parameters, so it is tied back to the sphere
 * through DropPoint, its normals and its collapsed sides. The text form serves as a snapshot for
 * the copy, refusal and round-trip checks.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace neutral_test;

double const kPi = 3.141592653589793;
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
// Determinant -1: this reverses handedness, which Transform has to refuse.
double const kMirrorZ[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
// A uniform scale, so a sphere stays a sphere and only its radius and centre change.
double const kDouble[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};

point Sub(point const& a, point const& b) { return P(a.x - b.x, a.y - b.y, a.z - b.z); }

// Centre (1, 2, 3), axes turned: local x = global y, local y = global z, local z = global x.
QxSpxSphere* MakeSphere(double radius = 2)
{
    // The caller owns the result and puts it in a QxStdAutoPtr.
    QxSpxSphere* sphere = new QxSpxSphere;
    // EXPECT is used because ASSERT returns without a value and so compiles only in a void
    // function. The axes are a cyclic shift of x, y, z and therefore still right-handed.
    EXPECT_EQ(1000, sphere->SetSphere(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0), radius));
    return sphere;
}

TEST(QxSpxSphere, ClosedFormAndRange)
{
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(1, 2, 3), 2));
    EXPECT_EQ(4, sphere.GetMinorType());
    EXPECT_EQ(5, sphere.GetMajorType());
    QxStdString type;
    ASSERT_EQ(1000, sphere.GetTypeString(type));
    EXPECT_EQ(std::string("sphere"), type.c_str());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, sphere.GetParameterRange(u0, u1, v0, v1));
    // The range ends are compared exactly, not within a tolerance: u covers a full turn from 0 and
    // v runs from -pi/2 to pi/2.
    EXPECT_EQ(0, u0);
    EXPECT_EQ(6.283185307179586, u1);
    EXPECT_EQ(-1.5707963267948966, v0);
    EXPECT_EQ(1.5707963267948966, v1);
    EXPECT_FALSE(sphere.IsInfinite());
    EXPECT_TRUE(sphere.CanEvaluate());
    point p;
    // The values follow centre + r (cos v cos u, cos v sin u, sin v). With r = 2, (0, 0) gives 1 +
    // 2 = 3 in x, and (pi/2, 0) gives 2 + 2 = 4 in y.
    ASSERT_EQ(1000, sphere.Evaluate(0, 0, p));
    ExpectPoint(P(3, 2, 3), p);
    ASSERT_EQ(1000, sphere.Evaluate(kPi / 2, 0, p));
    ExpectPoint(P(1, 4, 3), p);
    // At v = pi/2 the factor cos v vanishes, so different u must give the same pole, 3 + 2 = 5 in
    // z.
    for (double u : {0.0, 1.0, 4.0}) {
        ASSERT_EQ(1000, sphere.Evaluate(u, kPi / 2, p));
        ExpectPoint(P(1, 2, 5), p);
    }
    for (double u : {0.3, 2.0, 5.5})
        for (double v : {-1.2, 0.1, 0.9}) {
            ASSERT_EQ(1000, sphere.Evaluate(u, v, p));
            EXPECT_NEAR(2.0, Distance(p, P(1, 2, 3)), 1e-14);
        }
    // A sphere is never infinite: bounding it fails.
    minmaxbox const box = {0, 1, 0, 1, 0, 1};
    EXPECT_EQ(1001, sphere.BoundInfinite(&box));
    EXPECT_EQ(1001, sphere.BoundInfinite(0, 1, 0, 1));
}

TEST(QxSpxSphere, DerivativesMatchDifferences)
{
    QxStdAutoPtr<QxSpxSphere> sphere(MakeSphere());
    // With central differences the truncation error is of the order h * h = 1e-12 and the rounding
    // error about 1e-10, so the bound 1e-7 below leaves room for both.
    double const h = 1e-6;
    for (double u : {0.4, 2.5})
        for (double v : {-0.7, 0.3}) {
            point du, dv, duv;
            ASSERT_EQ(1000, sphere->EvaluateDeriv(u, v, du, dv, duv));
            point a, b, c, d;
            sphere->Evaluate(u + h, v, a);
            sphere->Evaluate(u - h, v, b);
            point const fu = Sub(a, b);
            ExpectPoint(P(fu.x / (2 * h), fu.y / (2 * h), fu.z / (2 * h)), du, 1e-7);
            sphere->Evaluate(u, v + h, a);
            sphere->Evaluate(u, v - h, b);
            point const fv = Sub(a, b);
            ExpectPoint(P(fv.x / (2 * h), fv.y / (2 * h), fv.z / (2 * h)), dv, 1e-7);
            point pu, mu;
            // The mixed derivative is the change of dv along u, so the dv outputs go into a and b;
            // pu, mu, c and d only take the outputs that are not needed.
            sphere->EvaluateDeriv(u + h, v, pu, a, c);
            sphere->EvaluateDeriv(u - h, v, mu, b, d);
            point const fuv = Sub(a, b);
            ExpectPoint(P(fuv.x / (2 * h), fuv.y / (2 * h), fuv.z / (2 * h)), duv, 1e-7);
        }
}

TEST(QxSpxSphere, ProjectionAndDistance)
{
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(1, 2, 3), 2));
    // Neither start value is an expected answer, so an output left unwritten makes the checks
    // below fail.
    double u = -1, v = -1;
    // This point is straight above the centre, where the longitude is undetermined; u is expected
    // to come back as exactly 0.
    ASSERT_EQ(1000, sphere.ProjectToSphere(P(1, 2, 6), u, v));
    EXPECT_EQ(0, u);
    EXPECT_NEAR(kPi / 2, v, 1e-15);
    // The offset from the centre is (-1, -1, 0), an angle of 225 degrees. It must be reported as 5
    // pi / 4 = 3.927 and not as a negative angle, because u runs from 0 to 2 pi. The point is
    // inside the sphere, but only its direction matters.
    ASSERT_EQ(1000, sphere.ProjectToSphere(P(0, 1, 3), u, v));
    EXPECT_NEAR(3.9269908169872414, u, 1e-15);
    EXPECT_NEAR(0, v, 1e-15);
    // Dropping is the projection; the dropped point lies on the ray from the centre.
    EXPECT_TRUE(sphere.CanDropPoint());
    point const far = P(4, -2, 8);
    ASSERT_EQ(1000, sphere.DropPoint(far, u, v));
    point on;
    sphere.Evaluate(u, v, on);
    // The ray is (3, -4, 5) with length sqrt(50), about 7.07; the expected point goes 2 units
    // along it from the centre.
    point const ray = Sub(far, P(1, 2, 3));
    double const length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
    ExpectPoint(P(1 + 2 * ray.x / length, 2 + 2 * ray.y / length, 3 + 2 * ray.z / length), on, 1e-12);
    // The centre has no direction: the library's refusal comes back.
    EXPECT_NE(1000, sphere.ProjectToSphere(P(1, 2, 3), u, v));

    EXPECT_EQ(1, sphere.CanFindDistanceToSurface());
    double d = 0;
    // Unlike the projection, the distance needs no direction, so the centre is a valid input: |0 -
    // 2| = 2.
    ASSERT_EQ(1000, sphere.FindDistanceToSurface(P(1, 2, 3), d));
    EXPECT_EQ(2, d);
    // The point is 5 from the centre, so 5 - 2 = 3 from the surface.
    ASSERT_EQ(1000, sphere.FindDistanceToSurface(P(1, 2, 8), d));
    EXPECT_NEAR(3, d, 1e-15);
    QxSpxSphere negative;
    // The setter takes a negative radius, and the distance from the centre must still come out as
    // 2.
    ASSERT_EQ(1000, negative.SetSphere(P(1, 2, 3), -2));
    ASSERT_EQ(1000, negative.FindDistanceToSurface(P(1, 2, 3), d));
    EXPECT_EQ(2, d);
}

TEST(QxSpxSphere, RealignPutsTheWindowMiddleAtTheOrigin)
{
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(1, 2, 3), 2));
    // The window's middle is u = pi/2, v = 0. The old y axis therefore becomes the new x axis, and
    // the z axis stays because the middle is on the equator.
    ASSERT_EQ(1000, sphere.Realign(0, kPi, 0, 0));
    ExpectPoint(P(0, 1, 0), sphere.GetSystem().GetXAxis(), 1e-15);
    ExpectPoint(P(-1, 0, 0), sphere.GetSystem().GetYAxis(), 1e-15);
    ExpectPoint(P(0, 0, 1), sphere.GetSystem().GetZAxis(), 1e-15);

    QxStdAutoPtr<QxSpxSphere> turned(MakeSphere());
    point middle;
    // The middle of [1.5, 2.5] x [0.2, 0.8] is (2.0, 0.5). It is evaluated before Realign, which
    // changes what the parameters mean. Here v is not 0, so the z axis has to tilt as well.
    turned->Evaluate(2.0, 0.5, middle);
    ASSERT_EQ(1000, turned->Realign(1.5, 2.5, 0.2, 0.8));
    point p;
    turned->Evaluate(0, 0, p);
    ExpectPoint(middle, p, 1e-12);
}

TEST(QxSpxSphere, TransformMovesEveryPointAndRefusesMirrors)
{
    // A rotation about the y axis with exact decimal entries: 0.6 * 0.6 + 0.8 * 0.8 = 1.
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 const moves[] = {Matrix4(kRotateZ, 1, 0, 0), Matrix4(rot, 0.5, 2, -1), Matrix4(kDouble, 0, 3, 0)};
    for (Matrix4 const& m : moves) {
        QxStdAutoPtr<QxSpxSphere> s(MakeSphere());
        // Transform works in place, so an equal, untouched sphere supplies the original points.
        QxStdAutoPtr<QxSpxSphere> before(MakeSphere());
        ASSERT_EQ(1000, s->Transform(&m.matrix));
        for (double u : {0.0, 1.0, 4.0})
            for (double v : {-1.0, 0.2, 1.5}) {
                point original, moved;
                before->Evaluate(u, v, original);
                s->Evaluate(u, v, moved);
                // Comparing at equal (u, v) is stricter than testing distances from the new
                // centre: the axes must turn with the sphere, or the points would slide along it.
                ExpectPoint(m.Apply(original), moved);
            }
    }
    QxStdAutoPtr<QxSpxSphere> s(MakeSphere());
    // Taken before the refused call, to prove that a mirror leaves the sphere as it was and not
    // half transformed.
    std::string const text = Text(s.get());
    Matrix4 mirror(kMirrorZ, 0, 0, 0);
    EXPECT_EQ(1001, s->Transform(&mirror.matrix));
    EXPECT_EQ(text, Text(s.get()));
    EXPECT_EQ(2, s->GetRadius());
}

TEST(QxSpxSphere, NurbsLiesOnTheSphereAndFacesOutwards)
{
    QxStdAutoPtr<QxSpxSphere> sphere(MakeSphere(1.5));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, sphere->MakeNurbs(ws(), 1e-6, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    point const centre = P(1, 2, 3);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            double const u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
            point p, su, sv, normal;
            // The last row and column lie on the upper end of the range and pass 2 instead of 1 as
            // the side argument.
            ASSERT_EQ(0, N_surnor(nurbs, u, v, i == 6 ? 2 : 1, j == 6 ? 2 : 1, &p, &su, &sv, &normal));
            EXPECT_NEAR(1.5, Distance(p, centre), 1e-9);
            // The class's own evaluation at the dropped parameters gives the point back.
            double pu = 0, pv = 0;
            // The NURBS parameters are not the sphere's longitude and latitude, so u and v cannot
            // be passed to Evaluate directly.
            ASSERT_EQ(1000, sphere->DropPoint(p, pu, pv));
            point again;
            sphere->Evaluate(pu, pv, again);
            ExpectPoint(p, again, 1e-9);
            // Off the poles (where the normal is only a limit) it points outwards.
            point const out = Sub(p, centre);
            // The poles lie along the local z axis, global x here.
            if (std::fabs(out.x) < 1.5 - 1e-6) {
                EXPECT_GT(normal.x * out.x + normal.y * out.y + normal.z * out.z, 0.0) << i << " " << j;
            }
        }
    // A window of a sphere is not offered.
    EXPECT_EQ(1001, sphere->MakeNurbs(ws(), 1e-6, 0.0, 1.0, 0.0, 1.0, nurbs));
    // A sphere without a positive radius has no NURBS form.
    QxSpxSphere empty;
    EXPECT_NE(1000, empty.MakeNurbs(ws(), 1e-6, nurbs));
    // The box goes through the NURBS form.
    minmaxbox box;
    ASSERT_EQ(1000, sphere->GetMinMaxBox(box));
    double lo[3], hi[3];
    G_boxbre(&box, &lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]);
    EXPECT_LE(lo[0], -0.5);
    EXPECT_GE(hi[2], 4.5);
}

// The sides the sphere reports as collapsed are the sides where its NURBS form
// collapses, and the NURBS is closed in the direction the sphere says: the
// one-face B-rep of a sphere is built from these answers together.
TEST(QxSpxSphere, CollapsedSidesAgreeWithTheNurbsForm)
{
    QxStdAutoPtr<QxSpxSphere> sphere(MakeSphere(1.5));
    bool reported[4] = {false, false, false, false};
    ASSERT_EQ(1000, sphere->FindSingularities(1e-6, reported[0], reported[1], reported[2], reported[3]));
    EXPECT_FALSE(reported[0]);
    EXPECT_FALSE(reported[1]);
    EXPECT_TRUE(reported[2]);
    EXPECT_TRUE(reported[3]);
    // Both start values are the opposite of the expected answers, so an answer that is never
    // written fails.
    bool closedU = false, closedV = true;
    ASSERT_EQ(1000, sphere->IsClosed(closedU, closedV));
    EXPECT_TRUE(closedU);
    EXPECT_FALSE(closedV);

    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, sphere->MakeNurbs(ws(), 1e-6, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    // Sides in the order u-min, u-max, v-min, v-max: a fixed parameter and
    // the running one.
    for (int side = 0; side < 4; ++side) {
        bool const alongV = side < 2;
        double const fixed = side == 0 ? u0 : side == 1 ? u1 : side == 2 ? v0 : v1;
        point first;
        // The largest distance from the side's first sample. A collapsed side stays near 0, while
        // a side running from pole to pole reaches the diameter, 3.
        double spread = 0.0;
        for (int k = 0; k <= 8; ++k) {
            double const t = alongV ? v0 + (v1 - v0) * k / 8 : u0 + (u1 - u0) * k / 8;
            double const u = alongV ? fixed : t, v = alongV ? t : fixed;
            point p;
            ASSERT_EQ(0, N_surevn(nurbs, u, v, u < u1 ? 1 : 2, v < v1 ? 1 : 2, &p));
            if (k == 0)
                first = p;
            spread = std::max(spread, Distance(first, p));
        }
        // Compared for equality, so a collapsed side that goes unreported fails just like a false
        // report. The limit 1e-6 is the tolerance given to FindSingularities.
        EXPECT_EQ(reported[side], spread < 1e-6) << "side " << side << " spread " << spread;
    }
    // The collapsed v sides are the poles, on the local z axis (global x
    // here); the half circle is drawn from the north pole, so v-min is north.
    point north, south;
    // The sphere's own v grows towards local +z, while the NURBS v starts there: 1 + 1.5 = 2.5 in
    // x at v-min and 1 - 1.5 = -0.5 at v-max. Code that matches sides between the two forms must
    // allow for this.
    ASSERT_EQ(0, N_surevn(nurbs, u0, v0, 1, 1, &north));
    ASSERT_EQ(0, N_surevn(nurbs, u0, v1, 1, 2, &south));
    ExpectPoint(P(-0.5, 2, 3), south, 1e-9);
    ExpectPoint(P(2.5, 2, 3), north, 1e-9);
}

TEST(QxSpxSphere, CopyIsDeepAndCarriesAttributes)
{
    QxStdAutoPtr<QxSpxSphere> s(MakeSphere());
    s->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(object));
    QxStdAutoPtr<QxSpxObject> copy(object);
    // The major type is checked with ASSERT because the cast below is static and relies on it.
    ASSERT_EQ(5, copy->GetMajorType());
    QxSpxSurface* surface = static_cast<QxSpxSurface*>(copy.get());
    ASSERT_EQ(4, surface->GetMinorType());
    EXPECT_EQ(Text(s.get()), Text(copy.get()));
    EXPECT_NE(nullptr, copy->GetFirstAttribute());
    // Changing the original leaves the copy.
    Matrix4 move(kRotateZ, 5, 0, 0);
    // A copy that shared the coordinate system with its original would move along here.
    ASSERT_EQ(1000, s->Transform(&move.matrix));
    EXPECT_NE(Text(s.get()), Text(copy.get()));
}

TEST(QxSpxSphere, TextRoundTrip)
{
    QxStdAutoPtr<QxSpxSphere> s(MakeSphere(2.5));
    std::string const text = Text(s.get());
    ASSERT_EQ(0u, text.find("QxSpxSphere\n"));
    // The radius is the last line of the text; the malformed cases below depend on that layout.
    EXPECT_EQ("\n2.5\n", text.substr(text.size() - 5));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> back(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), back));
    ASSERT_NE(nullptr, back.get());
    EXPECT_EQ(4, back->GetMinorType());
    EXPECT_EQ(text, Text(back.get()));
}

TEST(QxSpxSphere, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxSphere> s(MakeSphere(2.5));
    std::string const good = Text(s.get());
    // Cuts the four characters of "2.5" and its newline, so head ends just after the coordinate
    // system and each case can add its own radius.
    std::string const head = good.substr(0, good.size() - 4);
    // The tag line is 12 characters long, so substr(12) keeps the valid remainder behind a
    // misspelt tag. The first 30 characters hold the tag and only 18 characters of the system.
    // "2.5e" starts like a number but has no exponent digits, so reading just the 2.5 would be
    // wrong.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxSfere\n" + good.substr(12)},
        {"tag only", "QxSpxSphere\n"},
        {"system cut", good.substr(0, 30)},
        {"no radius", head},
        {"a word for the radius", head + "two\n"},
        {"truncated radius", head + "2.5e"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        // A refusal must also leave the holder empty, with no partly read surface in it.
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
