/*
 * Checks surfaces ruled between two rail curves, where u runs along the rails and v from the first
 * rail to the second. Patches with known formulas, a bilinear one and a half cone, serve as the
 * reference for evaluation, NURBS conversion, transforms, copies and text. The tests also cover
 * recognising cones and planes, because a cone's circles allow an exact conversion and a plane can
 * replace the ruled surface. Sampling of a curve is tested with a stub that records the parameters
 * it is asked for.
 */
#include "SweptTestSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace neutral_test;
using namespace swept_test;

// Form 1 between (0,0,0)-(1,0,0) and (0,1,1)-(2,1,1): the bilinear patch
// S(u, v) = (u (1 + v), v, v).
QxSpxRuledSurface* MakeBilinear(unsigned form = 1, unsigned flag = 0)
{
    // The rails end with this function while the surface lives on, so callers rely on it holding
    // no reference to them.
    QxSpxStraight first(P(0, 0, 0), P(1, 0, 0));
    QxSpxStraight second(P(0, 1, 1), P(2, 1, 1));
    QxSpxRuledSurface* ruled = new QxSpxRuledSurface;
    EXPECT_EQ(1000, ruled->Create(&first, &second, form, flag));
    return ruled;
}

QxSpxCircle* MakeCircle(point const& centre, double radius, double start, double end)
{
    QxSpxCircle* circle = new QxSpxCircle;
    EXPECT_EQ(1000, circle->SetCircle(centre, P(1, 0, 0), P(0, 1, 0), radius, start, end));
    return circle;
}

// Rules between two half circles of radius 1 and 2 in planes parallel to xy. Moving the second
// centre or its start angle slightly spoils the match between the rails, which the recognition
// test uses to probe the tolerances.
QxSpxRuledSurface* MakeCone(point const& secondCentre, double secondStart = 0.0)
{
    QxStdAutoPtr<QxSpxCircle> bottom(MakeCircle(P(0, 0, 0), 1, 0, M_PI));
    QxStdAutoPtr<QxSpxCircle> top(MakeCircle(secondCentre, 2, secondStart, M_PI));
    QxSpxRuledSurface* ruled = new QxSpxRuledSurface;
    EXPECT_EQ(1000, ruled->Create(bottom.get(), top.get(), 1, 0));
    return ruled;
}

// Records the parameters it is evaluated at; the point is (t, 0, 0).
class RecordingCurve : public QxSpxCurve {
public:
    explicit RecordingCurve(double end) : last(end) {}
    long GetParameterRange(double& start, double& end) const override
    {
        start = 0.0;
        end = last;
        return 1000;
    }
    bool CanEvaluate() const override { return true; }
    long Evaluate(double t, point& result) const override
    {
        seen.push_back(t);
        result = P(t, 0, 0);
        return 1000;
    }
    double last;
    // Mutable because Evaluate is const but has to log its calls.
    mutable std::vector<double> seen;
};

TEST(QxSpxRuledSurface, BilinearPatchBetweenTwoSegments)
{
    QxStdAutoPtr<QxSpxRuledSurface> ruled(MakeBilinear());
    EXPECT_EQ(6, ruled->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, ruled->GetTypeString(type));
    EXPECT_EQ(std::string("ruled surface"), type.c_str());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, ruled->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(1, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(1, v1);
    ASSERT_TRUE(ruled->CanEvaluate());
    point p;
    // The midpoint of the two points at relative parameter u.
    ASSERT_EQ(1000, ruled->Evaluate(0.4, 0.5, p));
    ExpectPoint(P(0.6, 0.5, 0.5), p);
    ASSERT_EQ(1000, ruled->Evaluate(1, 1, p));
    ExpectPoint(P(2, 1, 1), p);

    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, ruled->MakeNurbs(ws(), 1e-6, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_EQ(0, k.u0);
    EXPECT_EQ(1, k.u1);
    EXPECT_EQ(0, k.v0);
    EXPECT_EQ(1, k.v1);
    // Since the parameters need no correction, the NURBS must give the same point at the same u
    // and v, not merely lie on the same surface.
    EXPECT_TRUE(ruled->NurbsParameterizationCorrect());
    for (double u : {0.0, 0.3, 0.75, 1.0})
        for (double v : {0.0, 0.2, 1.0}) {
            ASSERT_EQ(1000, ruled->Evaluate(u, v, p));
            ExpectPoint(p, NurbsPoint(nurbs, u, v), 1e-9);
        }
}

TEST(QxSpxRuledSurface, FormZeroDoesNotEvaluateButConverts)
{
    QxStdAutoPtr<QxSpxRuledSurface> ruled(MakeBilinear(0));
    EXPECT_FALSE(ruled->CanEvaluate());
    // The unusual start value shows that a refused evaluation leaves the result untouched.
    // Conversion does not depend on CanEvaluate and still succeeds.
    point p = P(7, 7, 7);
    EXPECT_EQ(1005, ruled->Evaluate(0.5, 0.5, p));
    ExpectPoint(P(7, 7, 7), p, 0);
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, ruled->MakeNurbs(ws(), 1e-6, nurbs));
    Knots const k = KnotRange(nurbs);
    EXPECT_EQ(0, k.u0);
    EXPECT_EQ(1, k.u1);
    EXPECT_EQ(0, k.v0);
    EXPECT_EQ(1, k.v1);
    // Equal relative arc length on two straight rails is the bilinear patch too.
    ExpectPoint(P(0.6, 0.5, 0.5), NurbsPoint(nurbs, 0.4, 0.5), 1e-9);
}

TEST(QxSpxRuledSurface, DirectionFlagReversesOnlyOnce)
{
    // Flag 1 runs the second rail backwards, so u = 0 at v = 1 gives its end (2,1,1). Flag 2
    // leaves the rail as it is, so not every nonzero flag reverses.
    QxStdAutoPtr<QxSpxRuledSurface> reversed(MakeBilinear(1, 1));
    point p;
    ASSERT_EQ(1000, reversed->Evaluate(0, 1, p));
    ExpectPoint(P(2, 1, 1), p);
    QxStdAutoPtr<QxSpxRuledSurface> other(MakeBilinear(1, 2));
    ASSERT_EQ(1000, other->Evaluate(0, 1, p));
    ExpectPoint(P(0, 1, 1), p);

    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, reversed->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    // A copy that reversed the rail a second time would give (0,1,1) at u = 0. The ends reveal
    // this; the middle of the rail is the same in both directions.
    for (double u : {0.0, 0.5, 1.0}) {
        point a, b;
        ASSERT_EQ(1000, reversed->Evaluate(u, 1, a));
        ASSERT_EQ(1000, held->Evaluate(u, 1, b));
        ExpectPoint(a, b, 0);
    }
    EXPECT_EQ(Text(reversed.get()), Text(held.get()));
}

TEST(QxSpxRuledSurface, SimpleConeRecognition)
{
    QxStdAutoPtr<QxSpxRuledSurface> cone(MakeCone(P(0, 0, 3)));
    EXPECT_TRUE(cone->IsAlmostSimpleCone());
    EXPECT_TRUE(cone->IsSimpleCone());
    EXPECT_TRUE(cone->CanCorrectForNurbsParameterization());

    // A centre 2e-9 off the axis passes the looser test but not the strict one. A start angle off
    // by 1e-9 already fails the looser test, so angles are held to a tighter limit than centres.
    QxStdAutoPtr<QxSpxRuledSurface> offAxis(MakeCone(P(2e-9, 0, 3)));
    EXPECT_TRUE(offAxis->IsAlmostSimpleCone());
    EXPECT_FALSE(offAxis->IsSimpleCone());

    QxStdAutoPtr<QxSpxRuledSurface> shifted(MakeCone(P(0, 0, 3), 1e-9));
    EXPECT_FALSE(shifted->IsAlmostSimpleCone());
    EXPECT_FALSE(shifted->CanCorrectForNurbsParameterization());
    // Circles following their own parameter become polynomial NURBS, so the
    // parameters need no correction even though the cone is not simple.
    EXPECT_TRUE(shifted->NurbsParameterizationCorrect());
    // Where no correction is needed, the call succeeds and returns the parameters unchanged.
    double nu = 0, nv = 0;
    EXPECT_EQ(1000, shifted->CorrectForNurbsParameterization(0.5, 0.25, nu, nv));
    EXPECT_EQ(0.5, nu);
    EXPECT_EQ(0.25, nv);

    // A rational rail that is no circle: neither correct nor correctable.
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxCircle> arc(MakeCircle(P(0, 0, 0), 1, 0, M_PI));
    curve* exact = nullptr;
    ASSERT_EQ(1000, arc->MakeSingleNurbs(ws(), QxSpxCurveNurbsExact, 1e-6, exact));
    // The case means something only if the rail really is rational, so this is asserted before the
    // rail is used.
    ASSERT_EQ(1, U_iscurr(exact));
    QxSpxCURVE rational(exact, ws());
    QxSpxStraight straight(P(-1, 0, 1), P(1, 0, 1));
    QxSpxRuledSurface mixed;
    ASSERT_EQ(1000, mixed.Create(&rational, &straight, 1, 0));
    EXPECT_FALSE(mixed.NurbsParameterizationCorrect());
    EXPECT_EQ(1001, mixed.CorrectForNurbsParameterization(0.5, 0.5, nu, nv));

    // Straight rails are no circles.
    QxStdAutoPtr<QxSpxRuledSurface> bilinear(MakeBilinear());
    EXPECT_FALSE(bilinear->IsAlmostSimpleCone());
}

TEST(QxSpxRuledSurface, ConeNurbsForms)
{
    QxStdAutoPtr<QxSpxRuledSurface> cone(MakeCone(P(0, 0, 3)));
    EXPECT_TRUE(cone->NurbsParameterizationCorrect());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, cone->MakeNurbs(ws(), 1e-6, nurbs));
    // The exact circles of the simple-cone conversion.
    surface* exact = nullptr;
    // The exact circles have the right shape but may run at another speed in u. They are therefore
    // checked by radius and height to 1e-9, while the default form is compared point by point at
    // the same parameters.
    ASSERT_EQ(1000, cone->MakeNurbsMode(ws(), 1e-6, QxSpxCurveNurbsExact, exact));
    Knots const k = KnotRange(exact);
    EXPECT_EQ(0, k.u0);
    EXPECT_EQ(1, k.u1);
    EXPECT_EQ(0, k.v0);
    EXPECT_EQ(1, k.v1);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            point p;
            ASSERT_EQ(1000, cone->Evaluate(u, v, p));
            // A point of the cone: radius 1 + v at height 3 v.
            EXPECT_NEAR(1 + v, DistanceToZAxis(p), 1e-12);
            EXPECT_NEAR(3 * v, p.z, 1e-12);
            // Own parameters are kept within the conversion's tolerance.
            ExpectPoint(p, NurbsPoint(nurbs, u, v), 2e-6);
            point const q = NurbsPoint(exact, u, v);
            EXPECT_NEAR(1 + v, DistanceToZAxis(q), 1e-9);
            EXPECT_NEAR(3 * v, q.z, 1e-9);
        }
}

TEST(QxSpxRuledSurface, PlanarityTest)
{
    QxStdAutoPtr<QxSpxRuledSurface> flat(nullptr);
    {
        // The inner block ends the rails' lifetime before the surface is tested for planarity.
        QxSpxStraight first(P(0, 0, 0), P(2, 0, 0));
        QxSpxStraight second(P(0, 1, 0), P(3, 1, 0));
        flat.reset(new QxSpxRuledSurface);
        ASSERT_EQ(1000, flat->Create(&first, &second, 1, 0));
    }
    QxStdAutoPtr<QxSpxSurface> plane(nullptr);
    ASSERT_EQ(1000, flat->IsPlane(1e-9, plane));
    ASSERT_NE(nullptr, plane.get());
    EXPECT_EQ(1, plane->GetMinorType());
    EXPECT_FALSE(plane->IsInfinite());
    // Bounded by the union of the rails' boxes: every corner of the rails lies on it.
    minmaxbox box;
    ASSERT_EQ(1000, plane->GetMinMaxBox(box));
    EXPECT_LE(box.xmin, 0.0);
    EXPECT_GE(box.xmax, 3.0);
    EXPECT_LE(box.ymin, 0.0);
    EXPECT_GE(box.ymax, 1.0);
    // The plane lies at z = 0, and its box may be thicker than that by up to 0.001 on either side.
    EXPECT_GE(box.zmin, -0.001 - 1e-9);
    EXPECT_LE(box.zmax, 0.001 + 1e-9);

    // Rails that are not coplanar: a hyperbolic paraboloid.
    QxSpxStraight low(P(0, 0, 0), P(1, 0, 0));
    QxSpxStraight high(P(0, 1, 0), P(1, 1, 1));
    QxSpxRuledSurface twisted;
    ASSERT_EQ(1000, twisted.Create(&low, &high, 1, 0));
    // The holder still owns the plane found above and must be emptied, or the null check below
    // would see the old result.
    plane.reset(nullptr);
    // Three corners lie at z = 0 and the fourth at z = 1, far beyond the tolerance. Not being
    // planar is a valid answer, so the code is 1000 and the holder stays null.
    EXPECT_EQ(1000, twisted.IsPlane(1e-3, plane));
    EXPECT_EQ(nullptr, plane.get());

    QxSpxStraight first(P(0, 0, 0), P(1, 0, 0));
    QxSpxStraight second(P(2, 0, 0), P(3, 0, 0));
    QxSpxRuledSurface collinear;
    ASSERT_EQ(1000, collinear.Create(&first, &second, 1, 0));
    // Both rails lie on the x axis, and a single line fits infinitely many planes. Unlike the
    // twisted patch, this is reported as a failure.
    EXPECT_NE(1000, collinear.IsPlane(1e-3, plane));
    EXPECT_EQ(nullptr, plane.get());
}

TEST(QxSpxRuledSurface, SamplePointsAccumulateAndEndExactly)
{
    RecordingCurve curve(9.0);
    QxStdVector<point> points;
    points.push_back(P(-1, -1, -1));
    // Ten samples over 0 to 9 are 9 / (10 - 1) = 1 apart, so the recorded parameters are whole
    // numbers and can be compared exactly. The point already in the vector must survive, which
    // makes 11 in all.
    ASSERT_EQ(1000, GetSamplePoints(&curve, 10, points));
    ASSERT_EQ(11u, points.size());
    ExpectPoint(P(-1, -1, -1), points[0], 0);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(double(i), curve.seen[i]);
    EXPECT_EQ(9.0, points[10].x);

    RecordingCurve single(2.0);
    QxStdVector<point> one;
    // A single sample is taken at the end of the range, 2, not at its start. A count of 0 still
    // adds one point, so the vector grows from 1 to 2.
    ASSERT_EQ(1000, GetSamplePoints(&single, 1, one));
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(2.0, one[0].x);
    ASSERT_EQ(1000, GetSamplePoints(&single, 0, one));
    EXPECT_EQ(2u, one.size());
}

TEST(QxSpxRuledSurface, TransformMovesBothRails)
{
    QxStdAutoPtr<QxSpxRuledSurface> ruled(MakeBilinear());
    Matrix4 const move(kQuarterZ, 1, -2, 3);
    // The rails are the edges v = 0 and v = 1, so a transform that missed one of them would leave
    // that edge behind. The second matrix acts on the patch already moved by the first.
    ExpectMovesWithMatrix(*ruled, move);
    Matrix4 const scale(kStretchX, 0, 0, 0);
    ExpectMovesWithMatrix(*ruled, scale);
}

TEST(QxSpxRuledSurface, CopyCarriesAttributesAndRoundTrips)
{
    QxStdAutoPtr<QxSpxRuledSurface> ruled(MakeBilinear(1, 1));
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, ruled->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    EXPECT_EQ(Text(ruled.get()), Text(held.get()));
    ExpectRoundTrip(ruled.get(), 6);
    ExpectCopyWithAttributes(ruled.get());
    QxStdAutoPtr<QxSpxRuledSurface> cone(MakeCone(P(0, 0, 3)));
    ExpectRoundTrip(cone.get(), 6);
    std::string const text = Text(ruled.get());
    EXPECT_EQ(0u, text.find("QxSpxRuledSurface\n"));
    EXPECT_EQ("1\n", text.substr(text.size() - 2));
}

TEST(QxSpxRuledSurface, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxRuledSurface> ruled(MakeBilinear());
    std::string const good = Text(ruled.get());
    std::string const head = good.substr(0, good.size() - 2);
    std::string const firstRail = Text(ruled->GetFirstCurve());
    // 18 is the length of the tag line with its line break; adding the first rail's length reaches
    // the second rail. head is the valid text without its last line, the form. The wrong tag has
    // one letter too many, so matching the beginning of a tag is not enough, and the last case
    // offers well-formed surfaces where curves belong.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxRuledSurfaces\n" + good.substr(18)},
        {"tag only", "QxSpxRuledSurface\n"},
        {"null first rail", "QxSpxRuledSurface\nQxSpxObjectNull\n" + good.substr(18 + firstRail.size())},
        {"null second rail", "QxSpxRuledSurface\n" + firstRail + "QxSpxObjectNull\n1\n"},
        {"no form", head},
        {"a word for the form", head + "one\n"},
        {"a surface for a rail", "QxSpxRuledSurface\n" + good + good + "1\n"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        // As well as the code 1001, a refused text must leave nothing in the holder.
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
