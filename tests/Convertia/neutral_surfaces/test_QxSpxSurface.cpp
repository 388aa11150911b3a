/*
 * Covers a plane with its own closed form, a wrapper around a NURBS record, and small test classes
 * that fall back on the interface's default bodies. A plane needs a bounded range before its whole
 * patch can be built, either set directly or through BoundInfinite. MakeNurbs then delivers a raw
 * surface through a workspace, and the wrapper can hold and evaluate it. Objects leave as text
 * through Text and come back through ReadSurface into a holder, with equal text standing for equal
 * state. Status 1000 means success throughout.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

namespace {

using namespace neutral_test;

// A 4x4 matrix whose linear part is given, then a translation.
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
double const kScale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
// Sends every point to the translation alone, so no direction survives.
double const kZero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Origin (1, 2, 3), u along +y, v along +z, over [0, 2] x [-1, 1], scale 1.5:
// S(u, v) = (1, 2 + 1.5 u, 3 + 1.5 v).
QxSpxPlane* MakeSidePlane()
{
    QxCoordinateSystem system;
    // Only two axes are given. The third follows as y cross z, which is +x, so the surface lies in
    // x = 1, as the distance and box checks rely on.
    EXPECT_EQ(1000, system.SetSystem(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1)));
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(system, 0.0, 2.0, -1.0, 1.0, 1.5));
    return plane;
}

// ---------------------------------------------------------------------------
// Construction and closed forms
// ---------------------------------------------------------------------------

TEST(QxSpxPlane, DefaultPlaneIsAnInfiniteGlobalXYPlane)
{
    QxSpxPlane plane;
    EXPECT_EQ(5, plane.GetMajorType());
    EXPECT_EQ(1, plane.GetMinorType());
    EXPECT_EQ(1, GetBaseType(&plane));
    QxStdString type;
    EXPECT_EQ(1000, plane.GetTypeString(type));
    EXPECT_STREQ("plane", type.c_str());
    EXPECT_TRUE(plane.IsInfinite());
    EXPECT_EQ(2, plane.CanFindDistanceToSurface());
    EXPECT_FALSE(plane.NurbsParameterizationCorrect());
    EXPECT_FALSE(plane.CanCorrectForNurbsParameterization());

    QxSpxStack ws;
    surface* nurbs = nullptr;
    // Without a finite range there is no patch to build, and the infinite case has its own code,
    // 2326, apart from the general 1001.
    EXPECT_EQ(2326, plane.MakeNurbs(ws(), 0.001, nurbs));
}

TEST(QxSpxPlane, EvaluatesItsClosedForm)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    EXPECT_FALSE(plane->IsInfinite());
    double u0, u1, v0, v1;
    EXPECT_EQ(1000, plane->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(2.0, u1);
    EXPECT_EQ(-1.0, v0);
    EXPECT_EQ(1.0, v1);

    point p;
    EXPECT_EQ(1000, plane->Evaluate(2.0, -1.0, p));
    ExpectPoint(P(1, 5, 1.5), p);
    point du, dv, duv;
    EXPECT_EQ(1000, plane->EvaluateDeriv(0.3, 0.4, du, dv, duv));
    ExpectPoint(P(0, 1.5, 0), du);
    ExpectPoint(P(0, 0, 1.5), dv);
    ExpectPoint(P(0, 0, 0), duv);

    double u = 0, v = 0;
    // Dropping removes the x offset and divides by the scale: u = (5 - 2) / 1.5 = 2 and v = (6 -
    // 3) / 1.5 = 2. The v lies beyond the range end of 1, so the result is not limited to the
    // plane's range.
    EXPECT_EQ(1000, plane->DropPoint(P(7, 5, 6), u, v));
    EXPECT_NEAR(2.0, u, 1e-12);
    EXPECT_NEAR(2.0, v, 1e-12);
    double distance = 0;
    // The foot of this point is at u = -2 / 1.5, outside the range, yet the distance is the plain
    // |4 - 1| = 3. It is measured to the unbounded plane, and the next check shows that it carries
    // no sign for the side.
    EXPECT_EQ(1000, plane->FindDistanceToSurface(P(4, 0, 0), distance));
    EXPECT_NEAR(3.0, distance, 1e-12);
    EXPECT_EQ(1000, plane->FindDistanceToSurface(P(-2, 0, 0), distance));
    EXPECT_NEAR(3.0, distance, 1e-12);
}

// One plane a x + b y + c z = d with its expected frame. The origin is the point of the plane
// nearest the global origin, and the normal has unit length.
struct CoefficientCase {
    double a, b, c, d;
    point origin;
    point normal;
};

TEST(QxSpxPlane, CoefficientsGiveOriginAndNormal)
{
    // In the first row 2z = 4 gives z = 2. In the second 2z = -4 gives z = -2 and the normal turns
    // over, so for a nonzero d it points from the global origin towards the plane. With d = 0 the
    // normal keeps the direction of (a, b, c).
    CoefficientCase const cases[] = {
        {0, 0, 2, 4, P(0, 0, 2), P(0, 0, 1)},
        {0, 0, 2, -4, P(0, 0, -2), P(0, 0, -1)},
        {1, 0, 0, 0, P(0, 0, 0), P(1, 0, 0)},
        {0, 4, 0, 8, P(0, 2, 0), P(0, 1, 0)},
    };
    for (CoefficientCase const& c : cases) {
        QxSpxPlane plane;
        ASSERT_EQ(1000, plane.SetPlane(c.a, c.b, c.c, c.d));
        ExpectPoint(c.origin, plane.GetSystem().GetOrigin());
        ExpectPoint(c.normal, plane.GetSystem().GetZAxis());
        EXPECT_TRUE(plane.IsInfinite());
    }
    QxSpxPlane plane;
    // A normal of length 1e-11 counts as no direction at all, as does the zero vector in the form
    // that takes a point and a normal.
    EXPECT_EQ(1001, plane.SetPlane(0.0, 0.0, 1e-11, 1.0));
    EXPECT_EQ(1001, plane.SetPlane(P(1, 1, 1), P(0, 0, 0)));
}

TEST(QxSpxPlane, NormalAlongZTakesTheXAuxiliary)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(P(0, 0, 0), P(0, 0, 1)));
    // The axes agree with x = normal cross (1, 0, 0) = (0, 1, 0) and then y = normal cross x =
    // (-1, 0, 0). Code that reads u and v of such a plane must not expect u to run along global x.
    ExpectPoint(P(0, 1, 0), plane.GetSystem().GetXAxis());
    ExpectPoint(P(-1, 0, 0), plane.GetSystem().GetYAxis());
}

TEST(QxSpxPlane, ThroughThreePoints)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlaneFromPoints(P(1, 1, 1), P(3, 1, 1), P(1, 1, 5)));
    // The first two points fix the x axis and the third gives the side of y. The normal is x cross
    // y, here (1, 0, 0) cross (0, 0, 1) = (0, -1, 0).
    ExpectPoint(P(1, 0, 0), plane.GetSystem().GetXAxis());
    ExpectPoint(P(0, 0, 1), plane.GetSystem().GetYAxis());
    ExpectPoint(P(0, -1, 0), plane.GetSystem().GetZAxis());
    // Points on one line leave the normal undetermined. Only the refusal matters here, not its
    // code.
    EXPECT_NE(1000, plane.SetPlaneFromPoints(P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)));
}

TEST(QxSpxPlane, BoundsFromABox)
{
    minmaxbox box = {0, 1, 0, 1, 0, 1};
    for (double scale : {1.0, 2.0}) {
        QxSpxPlane plane;
        // Zero bounds in both directions make the plane infinite, which is the state BoundInfinite
        // starts from. The box is in model units, so scale 2 turns an extent of 1 into a parameter
        // range of 0.5.
        ASSERT_EQ(1000, plane.SetPlane(QxCoordinateSystem(), 0, 0, 0, 0, scale));
        QxStdVector<point> points;
        ASSERT_EQ(1000, plane.BoundInfinite(&box, points));
        double u0, u1, v0, v1;
        plane.GetParameterRange(u0, u1, v0, v1);
        EXPECT_DOUBLE_EQ(0.0, u0);
        EXPECT_DOUBLE_EQ(1.0 / scale, u1);
        EXPECT_DOUBLE_EQ(0.0, v0);
        EXPECT_DOUBLE_EQ(1.0 / scale, v1);
        EXPECT_FALSE(plane.IsInfinite());
    }
    // A box flat in x projects every corner onto u = 3.
    minmaxbox flat = {3, 3, 0, 2, 0, 1};
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.BoundInfinite(&flat));
    double u0, u1, v0, v1;
    plane.GetParameterRange(u0, u1, v0, v1);
    // A range of no width would leave nothing to build a patch on, so u = 3 is opened by 0.1 on
    // each side. The v range has width already and stays exactly 0 to 2.
    EXPECT_DOUBLE_EQ(2.9, u0);
    EXPECT_DOUBLE_EQ(3.1, u1);
    EXPECT_DOUBLE_EQ(0.0, v0);
    EXPECT_DOUBLE_EQ(2.0, v1);
}

TEST(QxSpxPlane, BoxClosureAndSingularitiesOfABoundedPlane)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    minmaxbox box;
    ASSERT_EQ(1000, plane->GetMinMaxBox(box));
    // The corners reach from y = 2 to 2 + 1.5 * 2 = 5 and from z = 1.5 to 4.5, with x fixed at 1.
    // The box is 0.001 larger on every side, so it has thickness even across the flat direction.
    EXPECT_NEAR(1 - 0.001, box.xmin, 1e-12);
    EXPECT_NEAR(1 + 0.001, box.xmax, 1e-12);
    EXPECT_NEAR(2 - 0.001, box.ymin, 1e-12);
    EXPECT_NEAR(5 + 0.001, box.ymax, 1e-12);
    EXPECT_NEAR(1.5 - 0.001, box.zmin, 1e-12);
    EXPECT_NEAR(4.5 + 0.001, box.zmax, 1e-12);
    bool cu = true, cv = true;
    EXPECT_EQ(1000, plane->IsClosed(cu, cv));
    EXPECT_FALSE(cu);
    EXPECT_FALSE(cv);
    bool f[4] = {true, true, true, true};
    // Edge length 1.5 from corner to mid-edge: exactly equal does not count.
    EXPECT_EQ(1000, plane->FindSingularities(1.5, f[0], f[1], f[2], f[3]));
    EXPECT_FALSE(f[0] || f[1] || f[2] || f[3]);
    // Each edge is 2 * 1.5 = 3 long, so half of it is 1.5. That is below 1.6, and all four edges
    // are reported.
    EXPECT_EQ(1000, plane->FindSingularities(1.6, f[0], f[1], f[2], f[3]));
    EXPECT_TRUE(f[0] && f[1] && f[2] && f[3]);
}

// ---------------------------------------------------------------------------
// NURBS form
// ---------------------------------------------------------------------------

TEST(QxSpxPlane, NurbsAgreesWithTheOwnEvaluation)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    Matrix4 m(rot, 0.25, -3, 7);
    ASSERT_EQ(1000, plane->Transform(&m.matrix));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, plane->MakeNurbs(ws(), 1e-6, nurbs));
    for (double u : {0.0, 0.3, 1.0, 1.7, 2.0})
        for (double v : {-1.0, -0.2, 0.5, 1.0}) {
            point expected, actual;
            ASSERT_EQ(1000, plane->Evaluate(u, v, expected));
            // The patch is evaluated at the plane's own u and v with no conversion, so this checks
            // that both share one parameterization, not merely one shape.
            ASSERT_EQ(0, N_surevn(nurbs, u, v, 1, 1, &actual));
            ExpectPoint(expected, actual);
        }
}

TEST(QxSpxPlane, NurbsRefusesReversedRangesAndWindows)
{
    QxSpxStack ws;
    surface* nurbs = nullptr;
    QxSpxPlane reversed;
    ASSERT_EQ(1000, reversed.SetPlane(QxCoordinateSystem(), 1, 0, 0, 1, 1));
    // The whole range is not put in order for the caller: running from 1 down to 0 gives 1005.
    EXPECT_EQ(1005, reversed.MakeNurbs(ws(), 0.001, nurbs));
    QxSpxPlane emptyV;
    ASSERT_EQ(1000, emptyV.SetPlane(QxCoordinateSystem(), 0, 1, 1, 1, 1));
    // Only v is empty here. That does not make the plane infinite, so the answer is 1005 and not
    // 2326.
    EXPECT_EQ(1005, emptyV.MakeNurbs(ws(), 0.001, nurbs));
    // A window gives the bilinear patch over it, in order; an empty one is refused.
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    // A window given as u from 1 to 0 is sorted, unlike the plane's own reversed range above, so
    // the patch runs from 0 to 1.
    ASSERT_EQ(1000, plane->MakeNurbs(ws(), 0.001, 1.0, 0.0, 0.0, 1.0, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(1.0, u1);
    EXPECT_EQ(1001, plane->MakeNurbs(ws(), 0.001, 0.0, 1.0, 0.5, 0.5, nurbs));
}

// A tolerance of 0 still accepts the exact patch, also off the global axes.
TEST(QxSpxPlane, ZeroToleranceAcceptsTheExactPatch)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(P(0.1, 0.7, -3.3), P(1, 2, 3)));
    // The odd origin, tilted normal and uneven bounds make rounding likely in the corner points. A
    // check that compared the patch with the plane without any allowance for rounding could then
    // fail at tolerance 0.
    ASSERT_EQ(1000, plane.BoundInfinite(-3.7, 11.3, 0.3, 9.1));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1000, plane.MakeNurbs(ws(), 0.0, nurbs));
    ASSERT_NE(nullptr, nurbs);
}

// ---------------------------------------------------------------------------
// Transform and copy
// ---------------------------------------------------------------------------

TEST(QxSpxPlane, TransformMovesEveryPoint)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    QxStdAutoPtr<QxSpxPlane> original(MakeSidePlane());
    Matrix4 m(kRotateZ, 10, 20, 30);
    ASSERT_EQ(1000, plane->Transform(&m.matrix));
    for (double u : {0.0, 1.0, 2.0})
        for (double v : {-1.0, 0.5}) {
            point before, after;
            // A point keeps its u and v when the plane moves, so the moved plane at (u, v) must
            // equal the moved image of the old point.
            original->Evaluate(u, v, before);
            plane->Evaluate(u, v, after);
            ExpectPoint(m.Apply(before), after);
        }
    EXPECT_DOUBLE_EQ(1.5, plane->GetParameterScale());

    Matrix4 scale(kScale2, 0, 0, 0);
    ASSERT_EQ(1000, plane->Transform(&scale.matrix));
    // Enlarging by 2 goes into the parameter scale, 1.5 * 2 = 3, while the rotation before it left
    // the scale at 1.5.
    EXPECT_DOUBLE_EQ(3.0, plane->GetParameterScale());
    point p, q;
    plane->Evaluate(1.0, 1.0, p);
    original->Evaluate(1.0, 1.0, q);
    // The transforms add up on the plane in call order, so the expected point takes the rotation
    // first and the scaling second.
    ExpectPoint(scale.Apply(m.Apply(q)), p);
}

// A transform that cannot place the axes leaves the plane as it was.
TEST(QxSpxPlane, FailedTransformChangesNothing)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    std::string const before = Text(plane.get());
    Matrix4 collapse(kZero, 1, 1, 1);
    EXPECT_NE(1000, plane->Transform(&collapse.matrix));
    EXPECT_EQ(before, Text(plane.get()));
}

TEST(QxSpxPlane, CopyIsDeepAndCarriesAttributes)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    plane->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, plane->MakeCopy(object));
    QxStdAutoPtr<QxSpxObject> copy(object);
    // The copy arrives as a general object, so its kind is confirmed before it is cast to a
    // surface.
    ASSERT_EQ(5, copy->GetMajorType());
    EXPECT_EQ(1, static_cast<QxSpxSurface*>(copy.get())->GetMinorType());
    EXPECT_EQ(Text(plane.get()), Text(copy.get()));
    QxSpxColor const* color = FindAttribute<QxSpxColor>(copy->GetFirstAttribute());
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(0.5, color->GetGreen());
    // Equal values but different addresses show that the attribute itself was copied and is not
    // shared with the source.
    EXPECT_NE(plane->GetFirstAttribute(), copy->GetFirstAttribute());

    Matrix4 m(kRotateZ, 1, 0, 0);
    // Only the source is moved. If the copy shared its coordinate system, its origin would no
    // longer be (1, 2, 3).
    ASSERT_EQ(1000, plane->Transform(&m.matrix));
    point p;
    static_cast<QxSpxSurface*>(copy.get())->Evaluate(0, 0, p);
    ExpectPoint(P(1, 2, 3), p);
}

// ---------------------------------------------------------------------------
// Serialization
// ---------------------------------------------------------------------------

TEST(QxSpxPlane, SerializationRoundTripsByteForByte)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    double const rot[3][3] = {{0.6, 0, 0.8}, {0, 1, 0}, {-0.8, 0, 0.6}};
    // The shifts have no exact binary form, so identical text after a round trip shows that no
    // digits are lost.
    Matrix4 m(rot, 0.1, 0.2, 0.3);
    ASSERT_EQ(1000, plane->Transform(&m.matrix));
    std::string const text = Text(plane.get());
    EXPECT_EQ(0u, text.find("QxSpxPlane\n"));
    // This line holds the u range, the v range and the scale, in that order.
    EXPECT_NE(std::string::npos, text.find("\n0 2 -1 1 1.5\n"));

    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(1, read->GetMinorType());
    EXPECT_EQ(text, Text(read.get()));
}

TEST(QxSpxSurfaceReading, KeepsOnlySurfaces)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    // Remembers the address only for comparison, since ownership passes to the holder on the next
    // line. It is never dereferenced.
    QxSpxSurface* kept = plane.get();
    QxStdAutoPtr<QxSpxSurface> holder(plane.release());

    QxSpxStraight line(0, 0, 0, 1, 1, 1);
    // A straight line is a valid object but not a surface. The refusal must leave the holder's
    // earlier surface in place rather than empty it.
    EXPECT_EQ(1001, ReadSurface(Text(&line), ws(), holder));
    EXPECT_EQ(kept, holder.get());

    // The null tag is a proper record, so reading it succeeds and clears the holder. Callers
    // therefore have to check for null even after status 1000.
    EXPECT_EQ(1000, ReadSurface("QxSpxObjectNull\n", ws(), holder));
    EXPECT_EQ(nullptr, holder.get());
}

// A text that must be refused, with a label that names the case in a failure message. It sits
// outside the tests because the plane and the NURBS readers both use it.
struct MalformedCase {
    char const* name;
    std::string text;
};

TEST(QxSpxSurfaceReading, MalformedPlaneTextsAreRefused)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    std::string const good = Text(plane.get());
    std::string const numbers = "0 2 -1 1 1.5\n";
    // Keeps the valid tag and coordinate system, so the cases built on it can go wrong only in the
    // last line.
    std::string const head = good.substr(0, good.size() - numbers.size());
    MalformedCase const cases[] = {
        {"unknown tag", "QxSpxPlain\n" + good.substr(11)},
        {"empty", ""},
        {"tag only", "QxSpxPlane\n"},
        {"system cut", good.substr(0, 30)},
        {"four numbers", head + "0 2 -1 1"},
        {"a word for a number", head + "0 2 -1 one 1.5\n"},
    };
    for (MalformedCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        long const status = ReadSurface(c.text, ws(), holder);
        EXPECT_EQ(1001, status);
        EXPECT_EQ(nullptr, holder.get());
    }
}

// ---------------------------------------------------------------------------
// The interface's default bodies
// ---------------------------------------------------------------------------

// Evaluates nothing: only the parameter range is known.
class RangeOnlySurface : public QxSpxSurface {
public:
    int GetMinorType() const override { return 12; }
    // Has to be overridden, because the base body ends the process instead of returning a status.
    long GetParameterRange(double& u0, double& u1, double& v0, double& v1) const override
    {
        u0 = 0;
        u1 = 1;
        v0 = 0;
        v1 = 1;
        return 1000;
    }
    bool NurbsParameterizationCorrect() const override { return true; }
};

TEST(QxSpxSurface, DefaultsAnswerNotAvailable)
{
    RangeOnlySurface s;
    EXPECT_EQ(1000, s.IsOkay());
    EXPECT_EQ(5, s.GetMajorType());
    EXPECT_FALSE(s.CanEvaluate());
    EXPECT_FALSE(s.CanEvaluateDeriv());
    EXPECT_FALSE(s.CanDropPoint());
    EXPECT_FALSE(s.IsInfinite());
    EXPECT_EQ(0, s.CanFindDistanceToSurface());
    point p;
    double u, v, d;
    // The operations answer with a plain 1001 rather than ending the process, so a caller may try
    // them on a surface that lacks them.
    EXPECT_EQ(1001, s.Evaluate(0, 0, p));
    EXPECT_EQ(1001, s.EvaluateDeriv(0, 0, p, p, p));
    EXPECT_EQ(1001, s.DropPoint(p, u, v));
    EXPECT_EQ(1001, s.FindDistanceToSurface(p, d));
    EXPECT_EQ(1001, s.BoundInfinite(0, 1, 0, 1));
    minmaxbox box = {0, 1, 0, 1, 0, 1};
    EXPECT_EQ(1001, s.BoundInfinite(&box));
    EXPECT_EQ(1001, s.BoundInfinite(&box, QxStdVector<point>()));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1001, s.MakeNurbs(ws(), 0.001, nurbs));
    EXPECT_EQ(1001, s.GetMinMaxBox(box));
    // All start as true so that the false values below prove that the call wrote to its outputs.
    bool a = true, b = true, c = true, e = true;
    EXPECT_EQ(1000, s.CanOnlyEvaluateInParameterRange(a, b));
    EXPECT_FALSE(a || b);
    EXPECT_EQ(1001, s.FindSingularities(1.0, a, b, c, e));
}

TEST(QxSpxSurfaceDeathTest, BaseBodiesThatMustNotRunEndTheProcess)
{
    RangeOnlySurface s;
    double u, v;
    // EXPECT_EXIT runs the statement in a child process and matches the message on its error
    // stream, so the test run itself goes on after the exit.
    EXPECT_EXIT(s.CorrectForNurbsParameterization(0, 0, u, v), testing::ExitedWithCode(1),
                "Cannot correct NURBS parameterization");
    // Naming the base class bypasses the override above, which would otherwise answer normally.
    EXPECT_EXIT(s.QxSpxSurface::GetParameterRange(u, u, v, v), testing::ExitedWithCode(1),
                "Default QxSpxSurface::GetParameterRange should never be called");
}

// A plane whose NURBS form runs against its own u: u' = uStart + uEnd - u.
class MirroredPlane : public QxSpxPlane {
public:
    // Tells the shared window code that its parameters can be converted through the function
    // below.
    bool CanCorrectForNurbsParameterization() const override { return true; }
    long CorrectForNurbsParameterization(double u, double v, double& nu, double& nv) const override
    {
        double u0, u1, v0, v1;
        GetParameterRange(u0, u1, v0, v1);
        nu = u0 + u1 - u;
        nv = v;
        return 1000;
    }
    // The shared window form, not the plane's own patch.
    using QxSpxPlane::MakeNurbs;
    // Any MakeNurbs declared here hides the inherited overloads, so the using line keeps the form
    // without a window callable. This override names the base body to skip the plane's version,
    // which would never apply the correction.
    long MakeNurbs(stacks* w, double tolerance, double u0, double u1, double v0, double v1,
                   surface*& result) const override
    {
        return QxSpxSurface::MakeNurbs(w, tolerance, u0, u1, v0, v1, result);
    }
};

// A correction that reverses u must still give the window's part, in order.
TEST(QxSpxSurface, ReversedCorrectedWindowIsOrdered)
{
    MirroredPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(QxCoordinateSystem(), 0, 1, 0, 1, 1));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // The correction maps u = 0.2 to 0 + 1 - 0.2 = 0.8 and u = 0.6 to 0.4. The ends come out
    // swapped and have to be sorted to 0.4 and 0.8 before the patch is cut, while v passes through
    // unchanged.
    ASSERT_EQ(1000, plane.MakeNurbs(ws(), 0.001, 0.2, 0.6, 0.1, 0.5, nurbs));
    int n, m, ku, kv;
    short du, dv;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(nurbs, &n, &m, nullptr, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    EXPECT_NEAR(0.4, knotsU[0], 1e-12);
    // ku and kv are used as the index of the last knot, not as the number of knots.
    EXPECT_NEAR(0.8, knotsU[ku], 1e-12);
    EXPECT_NEAR(0.1, knotsV[0], 1e-12);
    EXPECT_NEAR(0.5, knotsV[kv], 1e-12);
    point p;
    ASSERT_EQ(0, N_surevn(nurbs, 0.4, 0.1, 1, 1, &p));
    // The underlying patch still has the plane's own parameters, so (0.4, 0.1) lands on the same
    // coordinates. The mirroring affects only which part is cut.
    ExpectPoint(P(0.4, 0.1, 0), p);
}

// ---------------------------------------------------------------------------
// NURBS wrapper
// ---------------------------------------------------------------------------

// Bilinear patch over [0, 1]^2: S(u, v) = (2u, v, w-weighted uv), corner
// (1, 1) at (2, 1, 1); with weight 1 everywhere it is S = (2u, v, uv).
QxSpxSURFACE* MakeBilinear(stacks* workspace, double cornerWeight = -DBL_MAX)
{
    // -DBL_MAX stands for a point without a weight. Once one corner has a weight the other three
    // need one as well, and 1.0 leaves them neutral.
    double const w = cornerWeight == -DBL_MAX ? -DBL_MAX : 1.0;
    // The second parameter runs fastest: the corners follow as (0, 0), (0, 1), (1, 0), (1, 1).
    double const corners[4][4] = {{0, 0, 0, w}, {0, 1, 0, w}, {2, 0, 0, w}, {2, 1, 1, cornerWeight}};
    return NewBilinearSurface(workspace, corners);
}

TEST(QxSpxSURFACE, EvaluatesTheBilinearPatch)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> s(MakeBilinear(ws()));
    EXPECT_EQ(0, s->GetMinorType());
    QxStdString type;
    EXPECT_EQ(1000, s->GetTypeString(type));
    EXPECT_STREQ("NURBS surface", type.c_str());
    EXPECT_TRUE(s->NurbsParameterizationCorrect());
    bool a = false, b = false;
    EXPECT_EQ(1000, s->CanOnlyEvaluateInParameterRange(a, b));
    EXPECT_TRUE(a && b);

    point p;
    ASSERT_EQ(1000, s->Evaluate(0.5, 0.25, p));
    ExpectPoint(P(1, 0.25, 0.125), p);
    // Just outside the range is taken onto it.
    ASSERT_EQ(1000, s->Evaluate(-0.0005, 1.0005, p));
    ExpectPoint(P(0, 1, 0), p);
    point du, dv, duv;
    // From S = (2u, v, uv) the derivatives are (2, 0, v) and (0, 1, u), and the mixed one is (0,
    // 0, 1) everywhere.
    ASSERT_EQ(1000, s->EvaluateDeriv(0.5, 0.25, du, dv, duv));
    ExpectPoint(P(2, 0, 0.25), du);
    ExpectPoint(P(0, 1, 0.5), dv);
    ExpectPoint(P(0, 0, 1), duv);
    double u = 0, v = 0;
    // The point lies on the surface, since 0.75 * 0.5 = 0.375. The parameters found are held only
    // to 1e-3, so code using them should not expect full precision.
    ASSERT_EQ(1000, s->DropPoint(P(1.5, 0.5, 0.375), u, v));
    EXPECT_NEAR(0.75, u, 1e-3);
    EXPECT_NEAR(0.5, v, 1e-3);
}

TEST(QxSpxSURFACE, SerializesTheDocumentedRecord)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> s(MakeBilinear(ws()));
    std::string const zero = "0.0000000000000000";
    std::string const one = "1.0000000000000000";
    std::string const two = "2.0000000000000000";
    // The header holds the last point index in u and v, the two degrees and the rational flag, so
    // 1 1 means two by two points. Then come the points with v running fastest, then the u knots 0
    // 0 1 1 and the same for v. With the flag at 0 a point has three numbers and no weight.
    std::string const expected = "QxSpxSURFACE\n1 1 1 1 0\n" + zero + " " + zero + " " + zero + "\n" + zero + " " +
                                 one + " " + zero + "\n" + two + " " + zero + " " + zero + "\n" + two + " " + one +
                                 " " + one + "\n" + zero + "\n" + zero + "\n" + one + "\n" + one + "\n" + zero +
                                 "\n" + zero + "\n" + one + "\n" + one + "\n";
    EXPECT_EQ(expected, Text(s.get()));

    QxSpxStack other;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(expected, other(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(expected, Text(read.get()));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(static_cast<QxSpxSURFACE*>(read.get())->GetSurface(), &rows, &ku, &kv);
    double x, y, z, w;
    A_extcpc(rows[1][1], &x, &y, &z, &w);
    // Reading has to restore the mark for no weight. A weight of 1 would give the same shape but
    // turn the record into a rational one.
    EXPECT_EQ(-DBL_MAX, w);
}

TEST(QxSpxSURFACE, RationalRecordRoundTrips)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> s(MakeBilinear(ws(), 2.0));
    std::string const text = Text(s.get());
    // A real weight sets the last header number to 1.
    EXPECT_EQ(0u, text.find("QxSpxSURFACE\n1 1 1 1 1\n"));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    EXPECT_EQ(text, Text(read.get()));
    point p, q;
    s->Evaluate(0.3, 0.7, p);
    read->Evaluate(0.3, 0.7, q);
    ExpectPoint(p, q, 1e-12);
}

TEST(QxSpxSURFACE, TransformCopyAndNurbs)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> s(MakeBilinear(ws()));
    // A second, separately built patch serves as the reference, because s itself is moved below.
    QxStdAutoPtr<QxSpxSURFACE> original(MakeBilinear(ws()));
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    Matrix4 m(kRotateZ, 1, 2, 3);
    ASSERT_EQ(1000, s->Transform(&m.matrix));
    point p, q, r;
    s->Evaluate(0.4, 0.6, p);
    original->Evaluate(0.4, 0.6, q);
    ExpectPoint(m.Apply(q), p);
    held->Evaluate(0.4, 0.6, r);
    // The copy was taken before the transform and must still give the old point.
    ExpectPoint(q, r);

    QxSpxStack out;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, original->MakeNurbs(out(), 0.5, nurbs));
    ASSERT_EQ(0, N_surevn(nurbs, 0.4, 0.6, 1, 2, &r));
    ExpectPoint(q, r);
    // The cut keeps the original knot values instead of stretching to 0 to 1, so (0.4, 0.6) names
    // the same point on the part and on the whole.
    ASSERT_EQ(1000, original->MakeNurbs(out(), 0.001, 0.25, 0.75, 0.5, 1.0, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    EXPECT_NEAR(0.25, u0, 1e-12);
    EXPECT_NEAR(0.75, u1, 1e-12);
    EXPECT_NEAR(0.5, v0, 1e-12);
    EXPECT_NEAR(1.0, v1, 1e-12);
    ASSERT_EQ(0, N_surevn(nurbs, 0.4, 0.6, 1, 1, &r));
    ExpectPoint(q, r);
}

// A record cut from a larger surface keeps that surface beside it: copies
// and transforms carry it along, the record alone answers for the range and
// the text, and a text read back holds only the record.
TEST(QxSpxSURFACE, WholeSurfaceFollowsTheRecord)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> whole(MakeBilinear(ws()));
    surface* cut = nullptr;
    ASSERT_EQ(1000, whole->MakeNurbs(ws(), 0.001, 0.25, 0.75, 0.5, 1.0, cut));
    QxSpxSURFACE s(cut, ws());
    EXPECT_EQ(nullptr, s.GetWholeSurface());
    s.SetWholeSurface(whole->GetSurface());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s.GetParameterRange(u0, u1, v0, v1));
    // The range still ends where the cut does. Had the attached surface answered, u0 would be 0.
    EXPECT_NEAR(0.25, u0, 1e-12);
    EXPECT_NEAR(1.0, v1, 1e-12);

    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, s.MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    surface const* copiedWhole = static_cast<QxSpxSURFACE*>(copy)->GetWholeSurface();
    ASSERT_NE(nullptr, copiedWhole);
    // The copy needs its own whole surface, otherwise transforming the copy would also move the
    // source's.
    EXPECT_NE(whole->GetSurface(), copiedWhole);
    U_surpar(copiedWhole, &u0, &u1, &v0, &v1);
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(1.0, u1);
    EXPECT_EQ(0.0, v0);
    EXPECT_EQ(1.0, v1);

    Matrix4 m(kRotateZ, 1, 2, 3);
    ASSERT_EQ(1000, copy->Transform(&m.matrix));
    point p, q;
    // (0.1, 0.2) lies outside the cut window, so only the attached surface can answer there. The
    // pointer was fetched before the transform, so this also expects the surface to be changed in
    // place and not replaced.
    ASSERT_EQ(0, N_surevn(copiedWhole, 0.1, 0.2, 1, 1, &p));
    ASSERT_EQ(0, N_surevn(whole->GetSurface(), 0.1, 0.2, 1, 1, &q));
    ExpectPoint(m.Apply(q), p);
    // Inside the window the record must have moved by the same matrix, so that both still describe
    // one shape.
    ASSERT_EQ(1000, copy->Evaluate(0.5, 0.75, p));
    ASSERT_EQ(1000, whole->Evaluate(0.5, 0.75, q));
    ExpectPoint(m.Apply(q), p);

    QxSpxSURFACE plain(cut, ws());
    // The same cut without an attached surface gives identical text, which shows that the
    // attachment is not written. A reader therefore gets null for it.
    EXPECT_EQ(Text(&plain), Text(&s));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(Text(&s), ws(), read));
    EXPECT_EQ(nullptr, static_cast<QxSpxSURFACE*>(read.get())->GetWholeSurface());
}

// The plane's patch, wrapped, evaluates as the plane does.
TEST(QxSpxSURFACE, WrapsThePlanePatch)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeSidePlane());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, plane->MakeNurbs(ws(), 1e-9, nurbs));
    QxSpxSURFACE wrapped(nurbs, ws());
    // The values include both ends of each range, where the wrapper must agree with the plane just
    // as it does inside.
    for (double u : {0.0, 0.5, 2.0})
        for (double v : {-1.0, 0.0, 1.0}) {
            point a, b;
            plane->Evaluate(u, v, a);
            ASSERT_EQ(1000, wrapped.Evaluate(u, v, b));
            ExpectPoint(a, b);
        }
}

TEST(QxSpxSurfaceReading, MalformedNurbsTextsAreRefused)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> s(MakeBilinear(ws()));
    std::string const good = Text(s.get());
    // The first coordinate is the first place where this text occurs, so body is everything after
    // the header, and most cases below swap only the counts.
    std::string const body = good.substr(good.find("0.0000"));
    // Counts of 2000000000 each fit a 32-bit int, but their product does not. A degree of 70000
    // would become 4464 if narrowed to a 16-bit short. Counts of 5 and 5 ask for 36 points where
    // the text has 4. The cut in the knots leaves a last word that still reads as a number, and
    // the record must be refused all the same.
    MalformedCase const cases[] = {
        {"negative u count", "QxSpxSURFACE\n-1 1 1 1 0\n" + body},
        {"negative v degree", "QxSpxSURFACE\n1 1 1 -1 0\n" + body},
        {"huge counts", "QxSpxSURFACE\n2000000000 2000000000 1 1 0\n" + body},
        {"huge degree", "QxSpxSURFACE\n1 1 70000 1 0\n" + body},
        {"counts beyond the text", "QxSpxSURFACE\n5 5 1 1 0\n" + body},
        {"cut in the points", good.substr(0, good.size() / 2)},
        {"cut in the knots", good.substr(0, good.size() - 10)},
        {"a word for a count", "QxSpxSURFACE\n1 x 1 1 0\n" + body},
    };
    for (MalformedCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QxSpxStack local;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(c.text, local(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
