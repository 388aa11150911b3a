/*
 * Checks a torus surface in its three shapes: the ring, the horn with equal radii, and the
 * degenerate torus, whose minor radius is the larger one and which splits into an outer and an
 * inner part chosen by a flag. Expected values come from the closed form, central differences and
 * OffTorus, which measures a point against the generating circles without using the torus's
 * parameters. OffTorus cannot tell the two parts apart, so the NURBS tests also project each point
 * and evaluate it again. Global() makes coordinates easy to read, while Placed() brings out
 * mix-ups of axes.
 */
#include "support/NeutralTestSupport.h"
#include "Modelcore/support/GkSlotIndex.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace neutral_test;

double const kPi = 3.141592653589793;
double const kTwoPi = 6.283185307179586;
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
double const kMirrorZ[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
// A uniform scale: both radii grow by 3, so their ratio and the split into parts stay the same.
double const kTriple[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};

// With this system local and global coordinates agree, so expected points can be written down
// directly.
QxCoordinateSystem Global()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    return system;
}

// Origin (1, -2, 4); local x = global z, local y = global x, local z = global y.
QxCoordinateSystem Placed()
{
    QxCoordinateSystem system;
    // The axes are a cyclic shift of x, y, z and so right-handed.
    EXPECT_EQ(1000, system.SetSystem(P(1, -2, 4), P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)));
    return system;
}

QxSpxTorus* MakeTorus(double major, double minor, bool outer = false)
{
    QxSpxTorus* torus = new QxSpxTorus;
    // The form that takes a system accepts a minor radius above the major one, so this helper
    // builds degenerate tori too. The caller owns the result.
    EXPECT_EQ(1000, torus->SetTorus(Placed(), major, minor, outer));
    return torus;
}

// Distance of a global point from the nearer generating circle in its half
// plane: the one on its own side of the axis or, for the inner part of a
// degenerate torus, the one beyond the axis.
double OffTorus(QxSpxTorus const& torus, point const& p)
{
    double a, b, c;
    EXPECT_EQ(1000, torus.GetSystem().GlobalToLocal(p, a, b, c));
    // d is the distance from the axis and c the height. For radii 1 and 2, the axis point at
    // height sqrt(3) has d = 0 and hypot(-1, 1.732) = 2, which is the minor radius, so the result
    // is 0.
    double const d = std::hypot(a, b), R = torus.GetMajorRadius(), r = torus.GetMinorRadius();
    return std::min(std::fabs(std::hypot(d - R, c) - r), std::fabs(std::hypot(d + R, c) - r));
}

TEST(QxSpxTorus, SlotOfTheSelectOuterFlag)
{
    EXPECT_SLOT(33, &QxSpxTorus::SetSelectOuterFlag);
    // The cast picks one overload: MakeNurbs also exists with a parameter window, so its plain
    // address would be ambiguous.
    EXPECT_SLOT(26, static_cast<long (QxSpxTorus::*)(stacks*, double, surface*&) const>(&QxSpxTorus::MakeNurbs));
}

TEST(QxSpxTorus, ClosedFormRangesAndTypes)
{
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(Global(), 5, 1));
    EXPECT_EQ(5, torus.GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, torus.GetTypeString(type));
    EXPECT_EQ(std::string("torus"), type.c_str());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, torus.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(kTwoPi, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(kTwoPi, v1);
    point p;
    // The distance from the axis is 5 + cos v and the height is sin v. This gives 6 at v = 0, 5
    // with height 1 at v = pi/2, and 4 at v = pi, there along y because u is pi/2.
    torus.Evaluate(0, 0, p);
    ExpectPoint(P(6, 0, 0), p);
    torus.Evaluate(0, kPi / 2, p);
    ExpectPoint(P(5, 0, 1), p);
    torus.Evaluate(kPi / 2, kPi, p);
    ExpectPoint(P(0, 4, 0), p);

    QxSpxTorus degenerate;
    ASSERT_EQ(1000, degenerate.SetTorus(Global(), 1, 2, true));
    EXPECT_TRUE(degenerate.IsDegenerate());
    ASSERT_EQ(1000, degenerate.GetTypeString(type));
    EXPECT_EQ(std::string("degenerate torus"), type.c_str());
    // The angle where the profile crosses the axis: 1 + 2 cos v = 0 gives cos v = -1/2, so v = 2
    // pi / 3. The outer part is [-alpha, alpha]; the inner part is the rest of the circle, [alpha,
    // 2 pi - alpha].
    double const alpha = 2.0943951023931957;
    ASSERT_EQ(1000, degenerate.GetParameterRange(u0, u1, v0, v1));
    EXPECT_NEAR(-alpha, v0, 1e-15);
    EXPECT_NEAR(alpha, v1, 1e-15);
    ASSERT_EQ(1000, degenerate.SetTorus(Global(), 1, 2, false));
    ASSERT_EQ(1000, degenerate.GetParameterRange(u0, u1, v0, v1));
    EXPECT_NEAR(alpha, v0, 1e-15);
    EXPECT_NEAR(kTwoPi - alpha, v1, 1e-15);
    // The ends of the inner part's range lie on the axis.
    degenerate.Evaluate(0.7, v0, p);
    EXPECT_NEAR(0, std::hypot(p.x, p.y), 1e-14);

    QxSpxTorus horn;
    // Equal radii only touch the axis and leave no inner part, so the horn counts as an ordinary
    // torus; degenerate means strictly major < minor.
    ASSERT_EQ(1000, horn.SetTorus(Global(), 2, 2));
    EXPECT_FALSE(horn.IsDegenerate());
    ASSERT_EQ(1000, horn.GetTypeString(type));
    EXPECT_EQ(std::string("torus"), type.c_str());
    EXPECT_FALSE(torus.IsInfinite());
    EXPECT_EQ(1001, torus.BoundInfinite(0, 1, 0, 1));
}

TEST(QxSpxTorus, SettersTestTheirRadii)
{
    QxSpxTorus torus;
    EXPECT_EQ(1001, torus.SetTorus(Global(), 0, 1));
    EXPECT_EQ(1001, torus.SetTorus(Global(), 2, -1));
    // NaN makes ordered comparisons false, so a test for "radius <= 0" alone would let it through.
    EXPECT_EQ(1001, torus.SetTorus(Global(), std::nan(""), 1));
    // The refused calls have stored nothing: the major radius is still that of a torus never set.
    EXPECT_EQ(0, torus.GetMajorRadius());
    // The same radii are refused by the point forms below; only the form that takes a system lets
    // a degenerate torus through. The flag is left out here and comes back false.
    EXPECT_EQ(1000, torus.SetTorus(Global(), 1, 2));
    EXPECT_FALSE(torus.GetSelectOuter());

    // The point forms refuse a degenerate torus but keep its values.
    EXPECT_EQ(1001, torus.SetTorus(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 1, 3));
    // So 1001 from a point form does not mean the torus is unchanged: the new minor radius 3 is
    // already in place.
    EXPECT_EQ(3, torus.GetMinorRadius());
    // Only an axis direction of length 2 is given, so the z axis must come out normalised. Where
    // the x axis ends up is not tested, which is why the point is checked with OffTorus and not by
    // coordinates.
    EXPECT_EQ(1000, torus.SetTorus(P(1, 1, 1), P(0, 0, 2), 4, 1));
    point p;
    torus.Evaluate(1.1, 0.4, p);
    EXPECT_NEAR(0, OffTorus(torus, p), 1e-14);
    ExpectPoint(P(0, 0, 1), torus.GetSystem().GetZAxis(), 1e-15);
    EXPECT_EQ(1001, torus.SetTorus(P(1, 1, 1), P(0, 0, 2), 1, 2));
    // A zero vector gives no axis direction.
    EXPECT_EQ(1001, torus.SetTorus(P(1, 1, 1), P(0, 0, 0), 4, 1));

    // The opposite rule to the point forms of SetTorus: radii 4 and 1 describe a ring and are
    // refused, yet the major radius reads 4 afterwards.
    EXPECT_EQ(1001, torus.SetDegenerateTorus(Global(), 4, 1, true));
    EXPECT_EQ(4, torus.GetMajorRadius());
    EXPECT_EQ(1000, torus.SetDegenerateTorus(Global(), 1, 4, true));
    EXPECT_TRUE(torus.GetSelectOuter());
    EXPECT_EQ(1000, torus.SetDegenerateTorus(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0), 1, 3, false));
    EXPECT_FALSE(torus.GetSelectOuter());
    EXPECT_EQ(1001, torus.SetDegenerateTorus(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0), 3, 1, false));
    EXPECT_EQ(1000, torus.SetDegenerateTorus(P(0, 0, 0), P(1, 1, 0), 1, 3, true));
    EXPECT_EQ(1001, torus.SetDegenerateTorus(P(0, 0, 0), P(1, 1, 0), 3, 1, true));
    // A failed system set-up stores nothing.
    QxSpxTorus kept;
    ASSERT_EQ(1000, kept.SetTorus(Global(), 5, 1));
    std::string const before = Text(&kept);
    // Two equal axes cannot form a system. The radii 7 and 2 and the flag must then not be stored
    // either, which the text comparison shows.
    EXPECT_NE(1000, kept.SetTorus(P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(0, 0, 1), 7, 2, true));
    EXPECT_EQ(before, Text(&kept));
}

TEST(QxSpxTorus, DerivativesAtTheTopCircle)
{
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(Global(), 3, 1));
    point du, dv, duv;
    // With c = 3 + cos v = 3 here, du = c (-sin u, cos u, 0) = (-3, 0, 0) and dv = (-sin v cos u,
    // -sin v sin u, cos v) = (0, -1, 0). The mixed derivative is sin v (sin u, -cos u, 0) = (1, 0,
    // 0), and (0, -1, 0) at u = 0.
    ASSERT_EQ(1000, torus.EvaluateDeriv(kPi / 2, kPi / 2, du, dv, duv));
    ExpectPoint(P(1, 0, 0), duv, 1e-15);
    ExpectPoint(P(-3, 0, 0), du, 1e-15);
    ExpectPoint(P(0, -1, 0), dv, 1e-15);
    ASSERT_EQ(1000, torus.EvaluateDeriv(0, kPi / 2, du, dv, duv));
    ExpectPoint(P(0, -1, 0), duv, 1e-15);
    // Placed and rotated: differences agree.
    QxStdAutoPtr<QxSpxTorus> placed(MakeTorus(4, 1.5));
    double const h = 1e-6;
    double const u = 0.8, v = 2.1;
    ASSERT_EQ(1000, placed->EvaluateDeriv(u, v, du, dv, duv));
    point a, b;
    placed->Evaluate(u + h, v, a);
    placed->Evaluate(u - h, v, b);
    ExpectPoint(P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)), du, 1e-7);
    placed->Evaluate(u, v + h, a);
    placed->Evaluate(u, v - h, b);
    ExpectPoint(P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)), dv, 1e-7);
    point x, y;
    // The mixed derivative is taken here as the change of du along v; a and b only receive outputs
    // that are not used.
    placed->EvaluateDeriv(u, v + h, x, a, b);
    placed->EvaluateDeriv(u, v - h, y, a, b);
    ExpectPoint(P((x.x - y.x) / (2 * h), (x.y - y.y) / (2 * h), (x.z - y.z) / (2 * h)), duv, 1e-7);
}

TEST(QxSpxTorus, ProjectionAndSelectOuterFlag)
{
    QxStdAutoPtr<QxSpxTorus> torus(MakeTorus(5, 1));
    point p;
    torus->Evaluate(0.3, 0.2, p);
    // A ring has no second part, so the flag must not change the projection. The point p was made
    // once, before the flag is varied.
    for (bool outer : {true, false}) {
        ASSERT_EQ(1000, torus->SetTorus(Placed(), 5, 1, outer));
        double u = 0, v = 0;
        ASSERT_EQ(1000, torus->ProjectToTorus(p, u, v));
        EXPECT_NEAR(0.3, u, 1e-12);
        EXPECT_NEAR(0.2, v, 1e-12);
    }
    // A degenerate torus: an empty list chooses the outer part; points on the
    // inner part choose it.
    QxStdAutoPtr<QxSpxTorus> degenerate(MakeTorus(1, 2, false));
    QxStdVector<point> points;
    ASSERT_EQ(1000, points.IsOkay());
    // The torus was built with the flag false, so the true that follows is the work of this call.
    ASSERT_EQ(1000, degenerate->SetSelectOuterFlag(points));
    EXPECT_TRUE(degenerate->GetSelectOuter());
    // The inner range for radii 1 and 2 is about 2.094 to 4.189, and the three values lie inside
    // it. The flag says outer at this moment, so the test needs Evaluate to accept a v beyond the
    // selected part's range.
    for (double v : {2.3, 3.0, 3.9}) {
        degenerate->Evaluate(0.4 * v, v, p);
        points.push_back(p);
    }
    // The results of the push_back calls are not looked at, so this shows whether the list was
    // filled.
    ASSERT_EQ(1000, points.IsOkay());
    ASSERT_EQ(1000, degenerate->SetSelectOuterFlag(points));
    EXPECT_FALSE(degenerate->GetSelectOuter());
    // Inner points project back to themselves once the flag says inner.
    double u = 0, v = 0;
    // This needs the flag set just above: with the outer part selected, the projection would look
    // for the point on the wrong part.
    ASSERT_EQ(1000, degenerate->ProjectToTorus(points[1], u, v));
    degenerate->Evaluate(u, v, p);
    ExpectPoint(points[1], p, 1e-12);
    QxStdVector<point> outerPoints;
    // These values lie inside the outer range of about -2.094 to 2.094, and u = 2 + w spreads the
    // points around the axis.
    for (double w : {-1.5, 0.0, 1.0}) {
        degenerate->Evaluate(2.0 + w, w, p);
        outerPoints.push_back(p);
    }
    ASSERT_EQ(1000, outerPoints.IsOkay());
    ASSERT_EQ(1000, degenerate->SetSelectOuterFlag(outerPoints));
    EXPECT_TRUE(degenerate->GetSelectOuter());
}

TEST(QxSpxTorus, RealignPutsTheWindowMiddleAtUZero)
{
    QxStdAutoPtr<QxSpxTorus> torus(MakeTorus(5, 1));
    point middle;
    // The middle of the window 1.0 to 1.5, taken before Realign moves the origin of u.
    torus->Evaluate(1.25, 0.6, middle);
    ASSERT_EQ(1000, torus->Realign(1.0, 1.5));
    point p;
    // The same v is used before and after: a torus can only be spun about its axis, so v keeps its
    // meaning and the z axis checked below stays put.
    torus->Evaluate(0, 0.6, p);
    ExpectPoint(middle, p, 1e-12);
    ExpectPoint(P(0, 1, 0), torus->GetSystem().GetZAxis(), 1e-15);
}

TEST(QxSpxTorus, NurbsFormsPassTheirChecks)
{
    // The profile's range in degrees is the record's first direction.
    struct Case {
        char const* name;
        double major, minor;
        bool outer;
        double profileStart, profileEnd;
    } const cases[] = {{"ring", 5, 1, false, 0, 360},
                       {"horn", 2, 2, false, 180, 540},
                       {"outer part", 1, 2, true, 240, 480},
                       {"inner part", 1, 2, false, 120, 240}};
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxStdAutoPtr<QxSpxTorus> torus(MakeTorus(k.major, k.minor, k.outer));
        QxSpxStack ws;
        surface* nurbs = nullptr;
        ASSERT_EQ(1000, torus->MakeNurbs(ws(), 1e-6, nurbs));
        double u0, u1, v0, v1;
        U_surpar(nurbs, &u0, &u1, &v0, &v1);
        // The NURBS u is the torus's v in degrees, so the two forms have their directions swapped.
        EXPECT_NEAR(k.profileStart, u0, 1e-9);
        EXPECT_NEAR(k.profileEnd, u1, 1e-9);
        double a, b, c;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                point p;
                ASSERT_EQ(0, N_surevn(nurbs, u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8, i == 8 ? 2 : 1,
                                      j == 8 ? 2 : 1, &p));
                // This alone would also pass for a point on the part that was not selected, so the
                // projection below has to confirm the part.
                EXPECT_NEAR(0, OffTorus(*torus, p), 1e-9);
                // The point lies on the chosen part: the class's evaluation at
                // its projection gives it back.
                double u = 0, v = 0;
                ASSERT_EQ(1000, torus->ProjectToTorus(p, u, v));
                point again;
                torus->Evaluate(u, v, again);
                ASSERT_EQ(1000, torus->GetSystem().GlobalToLocal(p, a, b, c));
                if (std::hypot(a, b) > 1e-9) // on the axis the longitude is arbitrary
                    ExpectPoint(p, again, 1e-9);
            }
    }
    // A window of a torus is not offered.
    QxStdAutoPtr<QxSpxTorus> torus(MakeTorus(5, 1));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1001, torus->MakeNurbs(ws(), 1e-6, 0.0, 1.0, 0.0, 1.0, nurbs));
}

// The NURBS form faces where the torus does: readers give a torus face its
// sense against the torus's own normal, and the kernel sees only the NURBS.
TEST(QxSpxTorus, NurbsFormFacesAsTheTorus)
{
    // The horn is not among these cases.
    struct Case {
        char const* name;
        double major, minor;
        bool outer;
    } const cases[] = {{"ring", 5, 1, false}, {"outer part", 1, 2, true}, {"inner part", 1, 2, false}};
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxStdAutoPtr<QxSpxTorus> torus(MakeTorus(k.major, k.minor, k.outer));
        QxSpxStack ws;
        surface* nurbs = nullptr;
        ASSERT_EQ(1000, torus->MakeNurbs(ws(), 1e-6, nurbs));
        double u0, u1, v0, v1;
        U_surpar(nurbs, &u0, &u1, &v0, &v1);
        // Both ends of the profile are left out: on the two degenerate parts they lie on the axis,
        // where du is zero and the torus has no normal of its own. The loop over j stops before
        // the closing seam, so the side arguments can stay 1.
        for (int i = 1; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                point p, su, sv, normal;
                ASSERT_EQ(0, N_surnor(nurbs, u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8, 1, 1, &p, &su, &sv,
                                      &normal));
                double u = 0, v = 0;
                ASSERT_EQ(1000, torus->ProjectToTorus(p, u, v));
                point du, dv, duv;
                ASSERT_EQ(1000, torus->EvaluateDeriv(u, v, du, dv, duv));
                // The cross product du x dv. On the inner part it points towards the axis: for
                // radii 1 and 2 at u = 0, v = pi, the local point is (-1, 0, 0), du = (0, -1, 0),
                // dv = (0, 0, -2) and the product is (2, 0, 0). A plain "points outwards" test
                // would therefore be wrong here.
                point const own = P(du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x);
                // Only the sign counts, because the two normals may differ in length.
                EXPECT_GT(own.x * normal.x + own.y * normal.y + own.z * normal.z, 0.0) << i << " " << j;
            }
    }
}

TEST(QxSpxTorus, TransformMovesEveryPointAndRefusesMirrors)
{
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 const moves[] = {Matrix4(kRotateZ, 1, 0, 0), Matrix4(rot, 0.5, 2, -1), Matrix4(kTriple, 0, 3, 0)};
    for (Matrix4 const& m : moves) {
        // The outer part of a degenerate torus; the v values below stay inside its range of about
        // -2.094 to 2.094.
        QxStdAutoPtr<QxSpxTorus> t(MakeTorus(1, 2, true));
        QxStdAutoPtr<QxSpxTorus> before(MakeTorus(1, 2, true));
        ASSERT_EQ(1000, t->Transform(&m.matrix));
        for (double u : {0.0, 1.0, 4.0})
            for (double v : {-1.0, 0.2, 1.5}) {
                point original, moved;
                before->Evaluate(u, v, original);
                t->Evaluate(u, v, moved);
                // Compared at equal (u, v), so the axes and radii must follow the move together.
                ExpectPoint(m.Apply(original), moved);
            }
    }
    QxStdAutoPtr<QxSpxTorus> t(MakeTorus(5, 1));
    std::string const text = Text(t.get());
    Matrix4 mirror(kMirrorZ, 0, 0, 0);
    EXPECT_EQ(1001, t->Transform(&mirror.matrix));
    // The refused mirror must leave the system, the radii and the flag as they were.
    EXPECT_EQ(text, Text(t.get()));
}

TEST(QxSpxTorus, CopyIsDeepAndCarriesAttributes)
{
    QxStdAutoPtr<QxSpxTorus> t(MakeTorus(1, 2, true));
    t->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, t->MakeCopy(object));
    QxStdAutoPtr<QxSpxObject> copy(object);
    ASSERT_EQ(5, static_cast<QxSpxSurface*>(copy.get())->GetMinorType());
    EXPECT_EQ(Text(t.get()), Text(copy.get()));
    ASSERT_NE(nullptr, copy->GetFirstAttribute());
    // The copy needs an attribute object of its own; a shared one would be tied to the original.
    EXPECT_NE(t->GetFirstAttribute(), copy->GetFirstAttribute());
    EXPECT_TRUE(static_cast<QxSpxTorus*>(copy.get())->GetSelectOuter());
    // A torus never set cannot be copied: its radii fail the setter's test.
    QxSpxTorus unset;
    QxSpxSurface* none = nullptr;
    EXPECT_EQ(1001, unset.MakeCopy(none));
    // The failed copy must not hand out a half-built torus.
    EXPECT_EQ(nullptr, none);
}

TEST(QxSpxTorus, TextRoundTripAndFlag)
{
    QxStdAutoPtr<QxSpxTorus> t(MakeTorus(1, 2.5, true));
    std::string const text = Text(t.get());
    ASSERT_EQ(0u, text.find("QxSpxTorus\n"));
    // The last line holds the major radius, the minor radius and the flag. With the newline before
    // it, it is 9 characters long.
    EXPECT_EQ(text.size() - 9, text.find("\n1 2.5 1\n"));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> back(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), back));
    ASSERT_NE(nullptr, back.get());
    EXPECT_EQ(text, Text(back.get()));
    // Only 1 means the outer part.
    std::string const two = text.substr(0, text.size() - 2) + "2\n";
    ASSERT_EQ(1000, ReadSurface(two, ws(), back));
    EXPECT_FALSE(static_cast<QxSpxTorus*>(back.get())->GetSelectOuter());
}

TEST(QxSpxTorus, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxTorus> t(MakeTorus(1, 2.5, true));
    std::string const good = Text(t.get());
    // Cuts the 8 characters of the last line, so head ends just after the coordinate system.
    std::string const head = good.substr(0, good.size() - 8);
    // The tag line is 11 characters long, hence substr(11). The last two cases are readable
    // numbers that break the rule for the radii, so reading has to test values as well as syntax,
    // just as the setter does.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxTorsu\n" + good.substr(11)},
        {"tag only", "QxSpxTorus\n"},
        {"system cut", good.substr(0, 30)},
        {"no flag", head + "1 2.5\n"},
        {"a word for a radius", head + "one 2.5 1\n"},
        {"truncated radius", head + "1 2.5e"},
        {"a word for the flag", head + "1 2.5 x\n"},
        {"null major radius", head + "0 2.5 1\n"},
        {"negative minor radius", head + "1 -2.5 1\n"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        // The status and the empty holder are checked together: a caller must not receive a torus
        // from a text that was refused.
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
