/*
 * Tests a cone surface given by a coordinate system, a radius at height 0, a semi-angle, a range
 * of v and a scale for v, with u in degrees. The radius grows linearly with height, so there is an
 * apex where it reaches zero, and many of the cases turn on which side of it a point or range
 * lies. Evaluation and projection are checked against each other, against the converted NURBS
 * surface and against transformed points. The text form is written, read back and then damaged to
 * see that reading refuses it. Most tests start from one 45-degree cone made by a helper.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

using namespace neutral_test;

// A quarter of pi, 45 degrees in radians. Semi-angles are in radians here, unlike u. The tangent
// is 1, so radius and height change by equal amounts.
double const kQuarter = 0.7853981633974483;
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
double const kMirrorZ[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
// Together with any shift this sends every point to one place, so no cone can result from it.
double const kZero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

QxCoordinateSystem GlobalSystem()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    return system;
}

// Radius 1 at height 0, 45 degrees, v in [0, 2], apex at v = -1.
QxSpxCone* MakeCone()
{
    QxSpxCone* cone = new QxSpxCone;
    EXPECT_EQ(1000, cone->SetCone(GlobalSystem(), 1, kQuarter, 0, 2, 1));
    return cone;
}

TEST(QxSpxCone, FrustumSetterAndClosedForm)
{
    QxSpxCone cone;
    // This overload takes two radii and a height in place of an angle. The radius goes from 1 to 2
    // over height 1, so the semi-angle is atan(1), or 45 degrees, and v runs from 0 to 1.
    ASSERT_EQ(1000, cone.SetCone(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 1, 2, 1));
    EXPECT_EQ(3, cone.GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, cone.GetTypeString(type));
    EXPECT_EQ(std::string("cone"), type.c_str());
    EXPECT_DOUBLE_EQ(kQuarter, cone.GetSemiAngle());
    double u0, u1, v0, v1;
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_EQ(360, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(1, v1);
    point p;
    ASSERT_EQ(1000, cone.Evaluate(0, 1, p));
    ExpectPoint(P(2, 0, 1), p);
    ASSERT_EQ(1000, cone.Evaluate(90, 0, p));
    ExpectPoint(P(0, 1, 0), p);
    // The half-angle: the ruling through u = 0 rises one for one.
    point du, dv, duv;
    ASSERT_EQ(1000, cone.EvaluateDeriv(0, 0.5, du, dv, duv));
    ExpectPoint(P(1, 0, 1), dv);
    // Since u is in degrees, derivatives in u carry the factor pi/180. At v = 0.5 the radius is
    // 1.5, which gives 1.5 k, and the radius grows by 1 per unit of v, which gives the mixed
    // derivative k.
    double const k = M_PI / 180;
    ExpectPoint(P(0, 1.5 * k, 0), du);
    ExpectPoint(P(0, k, 0), duv);
}

TEST(QxSpxCone, Apex)
{
    QxStdAutoPtr<QxSpxCone> cone(MakeCone());
    EXPECT_NEAR(-1, cone->GetApexV(), 1e-12);
    point apex;
    ASSERT_EQ(1000, cone->GetApexPoint(apex));
    ExpectPoint(P(0, 0, -1), apex);
    QxSpxCone scaled;
    scaled.SetCone(GlobalSystem(), 1, kQuarter, 0, 2, 2);
    // With scale 2 the height is twice v, so the apex at height -1 has v = -0.5.
    EXPECT_NEAR(-0.5, scaled.GetApexV(), 1e-12);
    double u = 5, v = 0;
    ASSERT_EQ(1000, cone->ProjectToCone(P(0, 0, -1), u, v));
    // At the apex every angle gives the same point, so u is set to 0. The 5 it held before must
    // not remain.
    EXPECT_EQ(0, u);
    EXPECT_NEAR(-1, v, 1e-12);
    ASSERT_EQ(1000, cone->ProjectToCone(P(0, -3, 2), u, v));
    // Angles come back as -90 here rather than 270, so a caller comparing with a range from 0 to
    // 360 has to allow for a full turn.
    EXPECT_NEAR(-90, u, 1e-12);
    // Beyond the apex the angle turns by half a turn.
    ASSERT_EQ(1000, cone->ProjectToCone(P(1, 0, -2), u, v));
    // At height -2 the radius is 1 - 2 = -1. The point at x = +1 therefore has u = 180, and either
    // sign of it is accepted. Evaluating at the result must lead back to the same point.
    EXPECT_NEAR(180, std::fabs(u), 1e-12);
    ASSERT_EQ(1000, cone->Evaluate(u, v, apex));
    ExpectPoint(P(1, 0, -2), apex);
    EXPECT_FALSE(cone->CanDropPoint());
    EXPECT_EQ(0, cone->CanFindDistanceToSurface());
}

// Semi-angle 0 puts the apex at infinity: no apex point, and bounding and
// conversion take the range as given.
TEST(QxSpxCone, ZeroSemiAngleHasNoApex)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(GlobalSystem(), 2, 0.0));
    EXPECT_TRUE(std::isinf(cone.GetApexV()));
    point apex;
    EXPECT_EQ(1001, cone.GetApexPoint(apex));
    minmaxbox const box = {-1, 1, -1, 1, 2, 5};
    QxStdVector<point> none;
    ASSERT_EQ(1000, none.IsOkay());
    ASSERT_EQ(1000, cone.BoundInfinite(&box, none));
    double u0, u1, v0, v1;
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_EQ(2, v0);
    EXPECT_EQ(5, v1);
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, cone.MakeNurbs(ws(), 1e-6, nurbs));
    point p;
    // The ruled form runs v over [0, 1] from the section at v = 2 to the one at 5.
    double nu0, nu1, nv0, nv1;
    U_surpar(nurbs, &nu0, &nu1, &nv0, &nv1);
    EXPECT_EQ(0, nv0);
    EXPECT_EQ(1, nv1);
    // One third of the way from 2 to 5 is height 3, and u is still in degrees. With semi-angle 0
    // the radius stays 2, so the point is (0, 2, 3).
    ASSERT_EQ(0, N_surevn(nurbs, 90, 1.0 / 3.0, 1, 1, &p));
    ExpectPoint(P(0, 2, 3), p);
}

TEST(QxSpxCone, EllipticConeCannotEvaluate)
{
    QxSpxCone cone;
    // Takes two radii, 2 and 1, ahead of the angle. Unequal radii make the section an ellipse, and
    // the calls below refuse such a cone.
    ASSERT_EQ(1000, cone.SetCone(GlobalSystem(), 2, 1, 0.0, 0, 1, 1));
    EXPECT_FALSE(cone.CanEvaluate());
    EXPECT_FALSE(cone.CanEvaluateDeriv());
    point p, a, b;
    EXPECT_EQ(1001, cone.Evaluate(0, 0, p));
    EXPECT_EQ(1001, cone.EvaluateDeriv(0, 0, p, a, b));
    double u, v;
    EXPECT_EQ(1001, cone.ProjectToCone(p, u, v));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1001, cone.MakeNurbs(ws(), 1e-6, 0, 90, 0, 1, nurbs));
}

TEST(QxSpxCone, BoundingKeepsOneNappe)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(GlobalSystem(), 1, kQuarter));
    EXPECT_TRUE(cone.IsInfinite());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // Without a window the conversion uses the cone's own range, which is still infinite. The cone
    // must be bounded first, or the overload with explicit limits used.
    EXPECT_EQ(2326, cone.MakeNurbs(ws(), 1e-6, nurbs));

    minmaxbox const straddling = {-1, 1, -1, 1, -3, 2};
    QxStdVector<point> points;
    // Both points lie above the apex at height -1, the first by only 1e-7. The box reaches down to
    // -3, but the range is cut at the apex so that the surface keeps the side with the points.
    points.push_back(P(0, 0, -1 + 1e-7));
    points.push_back(P(1, 0, 0.5));
    ASSERT_EQ(1000, points.IsOkay());
    ASSERT_EQ(1000, cone.BoundInfinite(&straddling, points));
    double u0, u1, v0, v1;
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_NEAR(-1, v0, 1e-12);
    EXPECT_EQ(2, v1);

    minmaxbox const above = {-1, 1, -1, 1, 2, 5};
    QxStdVector<point> none;
    ASSERT_EQ(1000, none.IsOkay());
    ASSERT_EQ(1000, cone.BoundInfinite(&above, none));
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_NEAR(-1, v0, 1e-12);
    // The new bound replaces the earlier one, which ended at 2. The lower end goes down to the
    // apex although the box starts at 2, while the much smaller box that follows keeps its own
    // height range.
    EXPECT_EQ(5, v1);
    minmaxbox const small = {-0.1, 0.1, -0.1, 0.1, 2, 2.1};
    ASSERT_EQ(1000, cone.BoundInfinite(&small, none));
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_EQ(2, v0);
    EXPECT_NEAR(2.1, v1, 1e-12);
    // Without a list of points the height range of the box is taken unchanged, so the result runs
    // across the apex from -3 to 2.
    ASSERT_EQ(1000, cone.BoundInfinite(&straddling));
    cone.GetParameterRange(u0, u1, v0, v1);
    EXPECT_EQ(-3, v0);
    EXPECT_EQ(2, v1);
}

TEST(QxSpxCone, NurbsAgreesWithTheSurfaceAndStopsAtTheApex)
{
    QxStdAutoPtr<QxSpxCone> cone(MakeCone());
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    // Moves the cone out of the global system first, so the conversion cannot pass by ignoring the
    // coordinate system.
    Matrix4 m(rot, 0.25, -3, 7);
    ASSERT_EQ(1000, cone->Transform(&m.matrix));
    struct Window {
        // The last value is the v at which the NURBS surface is expected to begin. It differs from
        // v0 in the third window alone, where -3 lies beyond the apex at -1 and the surface starts
        // there.
        double u0, u1, v0, v1, cutV0;
    } const windows[] = {{0, 90, 0, 1, 0}, {0, 360, 0, 2, 0}, {30, 250, -3, 2, -1}};
    for (Window const& w : windows) {
        SCOPED_TRACE(w.v0);
        QxSpxStack ws;
        surface* nurbs = nullptr;
        ASSERT_EQ(1000, cone->MakeNurbs(ws(), 1e-6, w.u0, w.u1, w.v0, w.v1, nurbs));
        double nu0, nu1, nv0, nv1;
        U_surpar(nurbs, &nu0, &nu1, &nv0, &nv1);
        point expected, actual;
        cone->Evaluate(w.u0, w.cutV0, expected);
        ASSERT_EQ(0, N_surevn(nurbs, nu0, nv0, 1, 1, &actual));
        ExpectPoint(expected, actual);
        cone->Evaluate(w.u1, w.v1, expected);
        ASSERT_EQ(0, N_surevn(nurbs, nu1, nv1, 2, 2, &actual));
        ExpectPoint(expected, actual);
        for (int i = 0; i <= 10; ++i) {
            // v is linear in the NURBS parameter, so it can be predicted: in the third window it
            // is -1 + 3 * 0.7 = 1.1. The angle need not advance evenly, so each point is projected
            // back onto the cone and its u is not compared.
            double const v = w.cutV0 + (w.v1 - w.cutV0) * 0.7;
            ASSERT_EQ(0, N_surevn(nurbs, nu0 + (nu1 - nu0) * i / 10, nv0 + (nv1 - nv0) * 0.7, 1, 1, &actual));
            double pu = 0, pv = 0;
            ASSERT_EQ(1000, cone->ProjectToCone(actual, pu, pv));
            cone->Evaluate(pu, pv, expected);
            ExpectPoint(expected, actual);
            EXPECT_NEAR(v, pv, 1e-9);
        }
    }
}

TEST(QxSpxCone, TransformMovesEveryPoint)
{
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 const moves[] = {Matrix4(kRotateZ, 1, 0, 0), Matrix4(rot, 0.5, 2, -1), Matrix4(kMirrorZ, 0, 0, 4)};
    for (Matrix4 const& m : moves) {
        QxStdAutoPtr<QxSpxCone> cone(MakeCone());
        QxStdAutoPtr<QxSpxCone> before(MakeCone());
        ASSERT_EQ(1000, cone->Transform(&m.matrix));
        for (double u : {0.0, 45.0, 200.0})
            for (double v : {-3.0, 0.5, 2.0}) {
                point original, moved;
                before->Evaluate(u, v, original);
                cone->Evaluate(u, v, moved);
                ExpectPoint(m.Apply(original), moved);
            }
    }
    QxStdAutoPtr<QxSpxCone> mirrored(MakeCone());
    Matrix4 mirror(kMirrorZ, 0, 0, 0);
    ASSERT_EQ(1000, mirrored->Transform(&mirror.matrix));
    EXPECT_EQ(-1.0, mirrored->GetVScale());
    // The mirror is absorbed by the signs of scale and angle. At v = 1 the height becomes -1 and
    // the radius 1 + (-1)(-1) = 2, the same radius as before at the opposite height.
    EXPECT_EQ(-kQuarter, mirrored->GetSemiAngle());

    QxStdAutoPtr<QxSpxCone> cone(MakeCone());
    std::string const text = Text(cone.get());
    Matrix4 collapse(kZero, 1, 1, 1);
    EXPECT_NE(1000, cone->Transform(&collapse.matrix));
    // A refused transform must leave the cone as it was. Comparing the texts covers the written
    // values in one go.
    EXPECT_EQ(text, Text(cone.get()));
}

TEST(QxSpxCone, CopyAndSerialization)
{
    QxStdAutoPtr<QxSpxCone> cone(MakeCone());
    cone->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, cone->MakeCopy(object));
    QxStdAutoPtr<QxSpxObject> copy(object);
    EXPECT_EQ(3, static_cast<QxSpxSurface*>(copy.get())->GetMinorType());
    ASSERT_NE(nullptr, copy->GetFirstAttribute());
    // The copy has an attribute object of its own, so each surface can be destroyed without regard
    // to the other.
    EXPECT_NE(cone->GetFirstAttribute(), copy->GetFirstAttribute());
    EXPECT_EQ(Text(cone.get()), Text(copy.get()));

    std::string const plain = Text(cone.get());
    EXPECT_EQ(0u, plain.find("QxSpxCone\n"));
    std::string const numbers = "\n1 1 0.785398163397448 0 2 1\n";
    // The numbers must be the last line. They are the radius twice, the semi-angle, the v range
    // from 0 to 2 and the scale.
    EXPECT_EQ(plain.size() - numbers.size(), plain.find(numbers));

    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 m(rot, 0.1, 0.2, 0.3);
    ASSERT_EQ(1000, cone->Transform(&m.matrix));
    std::string const text = Text(cone.get());
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(3, read->GetMinorType());
    EXPECT_EQ(text, Text(read.get()));

    // Everything up to the numbers, with the extra 1 keeping the line break that starts them. The
    // cases can then append a damaged last line.
    std::string const head = plain.substr(0, plain.size() - numbers.size() + 1);
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxCome\n" + plain.substr(10)},
        {"tag only", "QxSpxCone\n"},
        {"system cut", plain.substr(0, 25)},
        {"five numbers", head + "1 1 0.7 0 2"},
        {"a word for a number", head + "1 1 angle 0 2 1\n"},
        {"truncated number", head + "1 1 0.7 0 2 -"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        // A failed read must leave the holder empty and not hand out a partly filled surface.
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
