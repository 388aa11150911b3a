/*
 * Checks a patch that merely holds its boundary sides, and a function that adds two curves into a
 * surface. A side joins a model-space curve, a parameter-space curve and a surface, and the patch
 * keeps copies of all three, which its box, transform and copy then work through. The sum surface
 * goes through the curves' NURBS forms and is verified by evaluating points whose position is
 * known. As elsewhere, 1000 means success and 1001 refusal.
 */
#include "BlendTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using namespace neutral_test;
using namespace blend_test;

// A quarter turn about z that maps (x, y, z) to (-y, x, z).
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};

// A triangle (0,0,0), (4,0,0), (0,3,1) with parameter-space sides on the
// xy plane.
QxSpxNSidedSurface* MakeTriangle()
{
    point const corners[3] = {P(0, 0, 0), P(4, 0, 0), P(0, 3, 1)};
    // Only these three parameter points are paired with the corners; the third corner's height of
    // 1 has no counterpart in them.
    point const uv[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxSpxNSidedSurface* patch = new QxSpxNSidedSurface;
    for (int i = 0; i < 3; ++i) {
        // The remainder closes the loop: side 2 runs from corner 2 back to corner 0.
        QxSpxStraight side(corners[i], corners[(i + 1) % 3]);
        QxSpxStraight sideUV(uv[i], uv[(i + 1) % 3]);
        // The two lines die at the end of each pass and the plane when the function returns. The
        // patch stays usable only because AddSide stores copies.
        EXPECT_EQ(1000, patch->AddSide(&side, &sideUV, plane.get()));
    }
    return patch;
}

TEST(QxSpxNSidedSurface, HoldsItsSidesOnly)
{
    QxStdAutoPtr<QxSpxNSidedSurface> patch(MakeTriangle());
    EXPECT_EQ(5, patch->GetMajorType());
    EXPECT_EQ(12, patch->GetMinorType());
    EXPECT_EQ(3u, patch->GetNumberSides());
    QxStdString type;
    ASSERT_EQ(1000, patch->GetTypeString(type));
    EXPECT_STREQ("N-sided surface", type.c_str());
    EXPECT_FALSE(patch->IsInfinite());
    EXPECT_FALSE(patch->CanEvaluate());
    EXPECT_FALSE(patch->NurbsParameterizationCorrect());
    double a, b, c, d;
    EXPECT_EQ(1001, patch->GetParameterRange(a, b, c, d));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1001, patch->MakeNurbs(ws(), 0.001, nurbs));
    EXPECT_EQ(1001, patch->MakeNurbs(ws(), 0.001, 0, 1, 0, 1, nurbs));
    // No tag of its own: the text form writes nothing.
    EXPECT_EQ("", Text(patch.get()));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    EXPECT_EQ(1001, ReadSurface("QxSpxNSidedSurface\n", ws(), read));
    // A side lacking one of its three parts is refused.
    QxSpxStraight line(P(0, 0, 0), P(1, 0, 0));
    // Refused as a whole: the count below stays at 3, so no side with missing parts gets into the
    // list.
    EXPECT_EQ(1001, patch->AddSide(&line, nullptr, nullptr));
    EXPECT_EQ(3u, patch->GetNumberSides());
}

TEST(QxSpxNSidedSurface, BoxIsTheUnionOfTheSideBoxes)
{
    QxStdAutoPtr<QxSpxNSidedSurface> patch(MakeTriangle());
    minmaxbox box;
    ASSERT_EQ(1000, patch->GetMinMaxBox(box));
    minmaxbox expected;
    // The first side's box seeds the union, which is why the loop starts at 1. Starting from zeros
    // instead would wrongly pull the origin into the box.
    ASSERT_EQ(1000, patch->GetCurve(0)->GetMinMaxBox(expected));
    for (unsigned i = 1; i < 3; ++i) {
        minmaxbox one;
        ASSERT_EQ(1000, patch->GetCurve(i)->GetMinMaxBox(one));
        expected.xmin = std::fmin(expected.xmin, one.xmin);
        expected.ymax = std::fmax(expected.ymax, one.ymax);
        expected.zmax = std::fmax(expected.zmax, one.zmax);
    }
    EXPECT_EQ(expected.xmin, box.xmin);
    EXPECT_EQ(expected.ymax, box.ymax);
    EXPECT_EQ(expected.zmax, box.zmax);
    EXPECT_NEAR(4.0, box.xmax, 0.01);
    EXPECT_NEAR(1.0, box.zmax, 0.01);

    QxSpxNSidedSurface empty;
    // With no sides there is nothing to unite, and this case has its own status, 1005 instead of
    // 1001.
    EXPECT_EQ(1005, empty.GetMinMaxBox(box));
}

TEST(QxSpxNSidedSurface, TransformMovesModelSpaceButNotParameterSpace)
{
    QxStdAutoPtr<QxSpxNSidedSurface> patch(MakeTriangle());
    // Turns and then lifts by 2, so the corner (4, 0, 0) goes to (0, 4, 2).
    Matrix4 motion(kRotateZ, 0, 0, 2);
    ASSERT_EQ(1000, patch->Transform(&motion.matrix));
    point a, b;
    ASSERT_EQ(1000, patch->GetCurve(0)->GetEndPoints(a, b));
    ExpectPoint(P(0, 4, 2), b, 1e-12);
    ASSERT_EQ(1000, patch->GetUVCurve(0)->GetEndPoints(a, b));
    // Parameter-space curves refer to the surface's own u and v, which do not change when the
    // surface moves. Transforming them as well would detach the side from its surface.
    ExpectPoint(P(1, 0, 0), b, 1e-12);
    point p;
    // The point at (1, 0) of the xy plane was (1, 0, 0) and must follow the motion to (0, 1, 2).
    ASSERT_EQ(1000, patch->GetSurface(2)->Evaluate(1, 0, p));
    ExpectPoint(P(0, 1, 2), p, 1e-12);
}

TEST(QxSpxNSidedSurface, CopiesAreDeep)
{
    QxStdAutoPtr<QxSpxNSidedSurface> patch(MakeTriangle());
    patch->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, patch->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    ASSERT_EQ(12, copy->GetMinorType());
    QxSpxNSidedSurface const* same = static_cast<QxSpxNSidedSurface const*>(copy.get());
    ASSERT_EQ(3u, same->GetNumberSides());
    EXPECT_NE(patch->GetCurve(1), same->GetCurve(1));
    EXPECT_NE(patch->GetSurface(1), same->GetSurface(1));
    EXPECT_NE(nullptr, FindAttribute<QxSpxColor>(copy->GetFirstAttribute()));

    // A side's own copy, and a surface made from a list of sides.
    QxSpxPatchSide side;
    QxSpxStraight line(P(0, 0, 0), P(1, 1, 1));
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    ASSERT_EQ(1000, side.Set(&line, &line, plane.get()));
    QxStdAutoPtr<QxSpxPatchSide> sideCopy(nullptr);
    ASSERT_EQ(1000, side.MakeCopy(sideCopy));
    EXPECT_NE(side.GetCurve(), sideCopy->GetCurve());
    // The list only borrows: one side is a local and the other belongs to sideCopy. Create must
    // copy them, which the last check confirms.
    QxStdVector<QxSpxPatchSide*> list;
    list.push_back(&side);
    list.push_back(sideCopy.get());
    ASSERT_EQ(1000, QxFOIsOkay(list));
    QxSpxNSidedSurface fromList;
    ASSERT_EQ(1000, fromList.Create(list));
    EXPECT_EQ(2u, fromList.GetNumberSides());
    EXPECT_NE(side.GetCurve(), fromList.GetCurve(0));
}

// ---------------------------------------------------------------------------
// Sum surface
// ---------------------------------------------------------------------------

TEST(QxSpxSumSurface, EuclideanPointsWithMissingMarks)
{
    point p;
    double w = 0;
    // The fields are x, y, z and weight. DBL_MAX marks a missing z, read as 0, and -DBL_MAX a
    // missing weight, read as 1.
    cpoint plain = {1, 2, DBL_MAX, -DBL_MAX};
    GetEuclidean(plain, p, w);
    ExpectPoint(P(1, 2, 0), p, 0);
    EXPECT_EQ(1.0, w);
    // The coordinates are stored multiplied by the weight, so (2, 4, 6) with weight 2 is the point
    // (1, 2, 3).
    cpoint weighted = {2, 4, 6, 2};
    GetEuclidean(weighted, p, w);
    ExpectPoint(P(1, 2, 3), p, 0);
    EXPECT_EQ(2.0, w);
}

TEST(QxSpxSumSurface, SumOfTwoLinesIsTheBilinearSquare)
{
    QxSpxStraight first(P(0, 0, 0), P(1, 0, 0));
    // Starts at y = 5 to show that the second curve counts relative to its own start. The corner
    // at u0, v1 is (0, 0, 0) + (0, 6, 0) - (0, 5, 0) = (0, 1, 0).
    QxSpxStraight second(P(0, 5, 0), P(0, 6, 0));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> sum(nullptr);
    ASSERT_EQ(1000, MakeSumSurface(ws(), &first, &second, 1e-6, sum));
    ASSERT_NE(nullptr, sum.get());
    ASSERT_EQ(0, sum->GetMinorType());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, sum->GetParameterRange(u0, u1, v0, v1));
    struct {
        double u, v;
        point expected;
    } const corners[] = {{u0, v0, P(0, 0, 0)}, {u1, v0, P(1, 0, 0)}, {u0, v1, P(0, 1, 0)}, {u1, v1, P(1, 1, 0)}};
    for (auto const& c : corners) {
        point p;
        ASSERT_EQ(1000, sum->Evaluate(c.u, c.v, p));
        ExpectPoint(c.expected, p, 1e-12);
    }
}

// C1 a rational quarter circle of radius 1, C2 a line up z: every point of
// the sum lies on the unit cylinder, so the weights multiplied correctly.
TEST(QxSpxSumSurface, RationalCurveGivesAnExactCylinder)
{
    QxSpxStack ws;
    curve* arc = nullptr;
    ASSERT_EQ(1000, MakeRawCurve(ws(), arc));
    // Sets up degree 2 with highest indices 2 and 5, that is, three points and six knots. It has
    // to come before the arrays are fetched and filled.
    ASSERT_EQ(0, U_curchk(arc, 2, 2, 5, "test", ws()));
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curpwu(arc, &points, &knots);
    // The cosine of half the 90 degree sweep, the weight the middle control point needs for an
    // exact quarter circle. Halfway along, x and y are both 0.60355 / 0.85355 = 0.70711, which
    // lies at radius 1.
    double const w = std::sqrt(0.5);
    A_weight(P(1, 0, 0), 1.0, &points[0]);
    A_weight(P(1, 1, 0), w, &points[1]);
    A_weight(P(0, 1, 0), 1.0, &points[2]);
    double const k[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        knots[i] = k[i];
    QxSpxCURVE circle(arc, ws());
    // The offset of 7 in x and y must cancel out, leaving a pure rise of 2.
    QxSpxStraight up(P(7, 7, 0), P(7, 7, 2));
    QxStdAutoPtr<QxSpxSurface> sum(nullptr);
    ASSERT_EQ(1000, MakeSumSurface(ws(), &circle, &up, 1e-6, sum));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, sum->GetParameterRange(u0, u1, v0, v1));
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) {
            point p;
            ASSERT_EQ(1000, sum->Evaluate(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 2, p));
            EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12);
            EXPECT_NEAR(2.0 * j / 2, p.z, 1e-12);
        }
}

TEST(QxSpxSumSurface, CurvesWithOtherParameterizationAreRefused)
{
    QxStdAutoPtr<QxSpxCircle> circle(new QxSpxCircle);
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    ASSERT_EQ(1000, circle->SetCircle(system, 1.0, 0.0, 1.0));
    // A precondition: the circle's own parameter differs from that of its NURBS form, which is the
    // very property the refusal depends on.
    ASSERT_FALSE(circle->NurbsParameterizationCorrect());
    QxSpxStraight line(P(0, 0, 0), P(0, 0, 1));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> sum(nullptr);
    EXPECT_EQ(1001, MakeSumSurface(ws(), circle.get(), &line, 1e-6, sum));
    // The order is swapped so that both curve arguments are shown to be checked.
    EXPECT_EQ(1001, MakeSumSurface(ws(), &line, circle.get(), 1e-6, sum));
    EXPECT_EQ(nullptr, sum.get());
}

} // namespace
