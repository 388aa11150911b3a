/*
 * Exercises an elliptic cylinder whose u is an angle in degrees and whose v runs along the axis,
 * through evaluation, projection, conversion to NURBS, transformation, copying and text form.
 * Several tests start from one small cylinder with a known closed form, so the expected points can
 * be worked out by hand. Calls report through status codes, with 1000 for success. The text form
 * doubles as a snapshot of the object's state when two cylinders must match.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

using namespace neutral_test;

double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
double const kMirrorZ[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
double const kZero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Origin (1, 2, 3), global axes: S(u, v) = (1 + 2 cos u, 2 + sin u, 3 + v), v in [-3, 3].
QxSpxCylinder* MakeElliptic()
{
    QxCoordinateSystem system;
    // EXPECT is used here because a failing ASSERT returns without a value, which a function
    // returning a pointer cannot do.
    EXPECT_EQ(1000, system.SetSystem(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxCylinder* cylinder = new QxSpxCylinder;
    // After the system come the two radii, half the height and the v scale, so 3 gives v from -3
    // to 3.
    EXPECT_EQ(1000, cylinder->SetCylinder(system, 2, 1, 3, 1));
    return cylinder;
}

QxCoordinateSystem GlobalSystem()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    return system;
}

TEST(QxSpxCylinder, SettersAndClosedForm)
{
    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    EXPECT_EQ(2, c->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, c->GetTypeString(type));
    EXPECT_EQ(std::string("cylinder"), type.c_str());
    EXPECT_FALSE(c->IsCircular());
    EXPECT_FALSE(c->IsInfinite());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, c->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(360, u1);
    EXPECT_EQ(-3, v0);
    EXPECT_EQ(3, v1);
    point p;
    ASSERT_EQ(1000, c->Evaluate(0, -3, p));
    ExpectPoint(P(3, 2, 0), p);
    ASSERT_EQ(1000, c->Evaluate(90, 3, p));
    ExpectPoint(P(1, 3, 6), p);
    point du, dv, duv;
    ASSERT_EQ(1000, c->EvaluateDeriv(90, 0, du, dv, duv));
    // u is in degrees, so the chain rule brings in pi / 180. At u = 90 the derivative is (-2 sin
    // 90, cos 90, 0) times k, which is (-2k, 0, 0).
    double const k = M_PI / 180;
    ExpectPoint(P(-2 * k, 0, 0), du);
    ExpectPoint(P(0, 0, 1), dv);
    ExpectPoint(P(0, 0, 0), duv);

    QxSpxCylinder round;
    // The local axes are global y, z and x in that order, with radius 5 and v scale 0.5.
    // Evaluating (0, 4) goes 5 along global y and 4 * 0.5 = 2 along global x, giving (2, 5, 0).
    ASSERT_EQ(1000, round.SetCylinder(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0), 5, 2, 0.5));
    EXPECT_TRUE(round.IsCircular());
    ASSERT_EQ(1000, round.Evaluate(0, 4, p));
    ExpectPoint(P(2, 5, 0), p);
}

TEST(QxSpxCylinder, InfiniteCylinderCannotBecomeNurbs)
{
    QxSpxCylinder c;
    ASSERT_EQ(1000, c.SetCylinder(GlobalSystem(), 2));
    EXPECT_TRUE(c.IsInfinite());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, c.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(360, u1);
    // Equal v bounds are how an unbounded cylinder shows in its range.
    EXPECT_EQ(0, v0);
    EXPECT_EQ(0, v1);
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(2326, c.MakeNurbs(ws(), 1e-6, nurbs));
    minmaxbox box = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(2326, c.GetMinMaxBox(box));
    bool cu = false, cv = false;
    EXPECT_EQ(2326, c.IsClosed(cu, cv));
}

TEST(QxSpxCylinder, BoundInfinite)
{
    QxSpxCylinder c;
    ASSERT_EQ(1000, c.SetCylinder(GlobalSystem(), 2));
    // A bound as small as 1e-13 is stored as exactly 0. In the second call both bounds shrink to
    // 0, become equal, and so make the cylinder infinite again.
    ASSERT_EQ(1000, c.BoundInfinite(0, 360, 1e-13, 5));
    double u0, u1, v0, v1;
    c.GetParameterRange(u0, u1, v0, v1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(5, v1);
    ASSERT_EQ(1000, c.BoundInfinite(0, 360, 5e-13, -5e-13));
    EXPECT_TRUE(c.IsInfinite());

    ASSERT_EQ(1000, c.SetCylinder(GlobalSystem(), 2, 2, 0, 0, 2.0));
    // z from 2 to 6 at scale 2 is v from 1 to 3. The result reaches 0.2 further at each end, a
    // tenth of the span of 2, giving 0.8 and 3.2.
    minmaxbox const box = {-1, 1, -1, 1, 2, 6};
    ASSERT_EQ(1000, c.BoundInfinite(&box));
    c.GetParameterRange(u0, u1, v0, v1);
    EXPECT_NEAR(0.8, v0, 1e-12);
    EXPECT_NEAR(3.2, v1, 1e-12);
}

TEST(QxSpxCylinder, ProjectionAndDrop)
{
    QxSpxCylinder c;
    ASSERT_EQ(1000, c.SetCylinder(GlobalSystem(), 2, 1, -10, 10, 2.0));
    double u = 0, v = 0;
    // The projection may return a negative angle, here -90, while DropPoint gives the same
    // direction as 270. The height is 5 / 2 = 2.5 because of the v scale.
    ASSERT_EQ(1000, c.ProjectToCylinder(P(0, -1, 5), u, v));
    EXPECT_NEAR(-90, u, 1e-12);
    EXPECT_NEAR(2.5, v, 1e-12);
    // Dropping stays inside the surface's u range.
    ASSERT_EQ(1000, c.DropPoint(P(0, -1, 5), u, v));
    EXPECT_NEAR(270, u, 1e-12);
    EXPECT_EQ(2, c.CanFindDistanceToSurface());
    double d = 0;
    ASSERT_EQ(1000, c.FindDistanceToSurface(P(4, 0, 1), d));
    EXPECT_NEAR(2, d, 1e-12);
}

TEST(QxSpxCylinder, NurbsAgreesWithTheSurface)
{
    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 m(rot, 0.25, -3, 7);
    ASSERT_EQ(1000, c->Transform(&m.matrix));
    // The windows cover a quarter turn, the full turn, an arc beyond 180 degrees and a window
    // reversed in both directions, which must give the same patch as its ordered form.
    struct Window {
        double u0, u1, v0, v1;
    } const windows[] = {{0, 90, 0, 1}, {0, 360, -3, 3}, {30, 250, -1, 2}, {90, 0, 1, 0}};
    for (Window const& w : windows) {
        SCOPED_TRACE(w.u1);
        QxSpxStack ws;
        surface* nurbs = nullptr;
        ASSERT_EQ(1000, c->MakeNurbs(ws(), 1e-6, w.u0, w.u1, w.v0, w.v1, nurbs));
        double const lu = std::min(w.u0, w.u1), hu = std::max(w.u0, w.u1);
        double const lv = std::min(w.v0, w.v1), hv = std::max(w.v0, w.v1);
        double nu0, nu1, nv0, nv1;
        U_surpar(nurbs, &nu0, &nu1, &nv0, &nv1);
        point expected, actual;
        c->Evaluate(lu, lv, expected);
        ASSERT_EQ(0, N_surevn(nurbs, nu0, nv0, 1, 1, &actual));
        ExpectPoint(expected, actual);
        c->Evaluate(hu, hv, expected);
        ASSERT_EQ(0, N_surevn(nurbs, nu1, nv1, 2, 2, &actual));
        ExpectPoint(expected, actual);
        // Every patch point lies on the surface at its own height.
        for (int i = 0; i <= 10; ++i) {
            ASSERT_EQ(0, N_surevn(nurbs, nu0 + (nu1 - nu0) * i / 10, nv0 + (nv1 - nv0) * 0.3, 1, 1, &actual));
            double pu = 0, pv = 0;
            // The u of the patch need not be the angle, so points inside it are compared by
            // projecting them back. Height does stay linear, so 0.3 of the way through the patch's
            // v must be 0.3 of the window.
            ASSERT_EQ(1000, c->ProjectToCylinder(actual, pu, pv));
            c->Evaluate(pu, pv, expected);
            ExpectPoint(expected, actual);
            EXPECT_NEAR(lv + (hv - lv) * 0.3, pv, 1e-9);
        }
    }
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1000, c->MakeNurbs(ws(), 1e-6, nurbs));
    EXPECT_EQ(1001, c->MakeNurbs(ws(), 1e-6, 10, 10, 0, 1, nurbs));
}

TEST(QxSpxCylinder, TransformMovesEveryPoint)
{
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 const moves[] = {Matrix4(kRotateZ, 1, 0, 0), Matrix4(rot, 0.5, 2, -1), Matrix4(kMirrorZ, 0, 0, 4)};
    for (Matrix4 const& m : moves) {
        QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
        QxStdAutoPtr<QxSpxCylinder> before(MakeElliptic());
        ASSERT_EQ(1000, c->Transform(&m.matrix));
        for (double u : {0.0, 45.0, 200.0})
            for (double v : {-3.0, 0.5, 3.0}) {
                point original, moved;
                before->Evaluate(u, v, original);
                c->Evaluate(u, v, moved);
                ExpectPoint(m.Apply(original), moved);
            }
    }
    QxStdAutoPtr<QxSpxCylinder> mirrored(MakeElliptic());
    Matrix4 mirror(kMirrorZ, 0, 0, 0);
    ASSERT_EQ(1000, mirrored->Transform(&mirror.matrix));
    // The reflection is carried by the sign of the v scale, so growing v now runs towards lower z.
    EXPECT_EQ(-1.0, mirrored->GetVScale());

    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    std::string const text = Text(c.get());
    Matrix4 collapse(kZero, 1, 1, 1);
    // The zero matrix leaves no usable axes. The text taken before the call shows that a refused
    // transform changes nothing.
    EXPECT_NE(1000, c->Transform(&collapse.matrix));
    EXPECT_EQ(text, Text(c.get()));
}

TEST(QxSpxCylinder, CopyIsDeepAndCarriesAttributes)
{
    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    c->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, c->MakeCopy(object));
    QxStdAutoPtr<QxSpxObject> copy(object);
    // This check comes first because the casts below hold only for a surface.
    ASSERT_EQ(5, copy->GetMajorType());
    EXPECT_EQ(2, static_cast<QxSpxSurface*>(copy.get())->GetMinorType());
    EXPECT_EQ(Text(c.get()), Text(copy.get()));
    ASSERT_NE(nullptr, copy->GetFirstAttribute());
    EXPECT_NE(c->GetFirstAttribute(), copy->GetFirstAttribute());
    Matrix4 m(kRotateZ, 1, 0, 0);
    ASSERT_EQ(1000, c->Transform(&m.matrix));
    point p;
    static_cast<QxSpxSurface*>(copy.get())->Evaluate(0, -3, p);
    ExpectPoint(P(3, 2, 0), p);
}

TEST(QxSpxCylinder, SerializationRoundTripsByteForByte)
{
    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    std::string const plain = Text(c.get());
    EXPECT_EQ(0u, plain.find("QxSpxCylinder\n"));
    // The searched piece is 12 characters long, so finding it at size - 12 proves that radii, v
    // range and scale form the last line.
    EXPECT_EQ(plain.size() - 12, plain.find("\n2 1 -3 3 1\n"));

    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    // Shifts such as 0.1 have no exact binary form, so equal text after reading also checks that
    // enough digits are written.
    Matrix4 m(rot, 0.1, 0.2, 0.3);
    ASSERT_EQ(1000, c->Transform(&m.matrix));
    std::string const text = Text(c.get());
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(2, read->GetMinorType());
    EXPECT_EQ(text, Text(read.get()));
}

TEST(QxSpxCylinder, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxCylinder> c(MakeElliptic());
    std::string const good = Text(c.get());
    std::string const numbers = "2 1 -3 3 1\n";
    // Everything up to the last line stays valid, so the number cases fail on that line alone.
    std::string const head = good.substr(0, good.size() - numbers.size());
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxCylindre\n" + good.substr(14)},
        {"tag only", "QxSpxCylinder\n"},
        {"system cut", good.substr(0, 30)},
        {"four numbers", head + "2 1 -3 3"},
        {"a word for a number", head + "2 1 -3 three 1\n"},
        {"truncated number", head + "2 1 -3 3 1e"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
