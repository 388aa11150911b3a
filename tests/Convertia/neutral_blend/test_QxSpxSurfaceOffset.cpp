/*
 * Checks a surface that lies at a signed distance from a base surface along its normal, against
 * closed forms for planes, a cylinder and a flat NURBS patch. A test builds a base with a helper,
 * hands it to Create, which gives the offset a base of its own, and then evaluates, bounds,
 * transforms, copies, serializes, converts or inverts the result. Status 1000 stands for success;
 * the refusals checked here must leave the surface or the empty holder as it was. Later tests
 * recompute the memory estimate of the NURBS conversion by hand and follow an inversion into its
 * NURBS form.
 */
#include "BlendTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using namespace neutral_test;
using namespace blend_test;

// Quarter turn about z, applied as rows times column: (x, y, z) goes to (-y, x, z). Its scale is
// 1, so an offset distance must come through it unchanged.
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
// The same factor on all three axes, so the offset can follow by multiplying its distance by 3.
double const kScale3[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
// Doubles x alone. No single factor then fits the distance, which is why this matrix serves for
// the refusal.
double const kStretchX[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Makes an offset with an implicit normal, since the two-argument Create is given no vector. The
// caller owns the result. EXPECT is used because the ASSERT macros return without a value and do
// not compile in a function returning a pointer; after a failed Create the object is still handed
// back.
QxSpxOffsetSurface* MakeOffset(QxSpxSurface* base, double distance)
{
    QxSpxOffsetSurface* offset = new QxSpxOffsetSurface;
    EXPECT_EQ(1000, offset->Create(base, distance));
    return offset;
}

TEST(QxSpxOffsetSurface, DefaultHoldsNotSetValues)
{
    QxSpxOffsetSurface offset;
    EXPECT_EQ(5, offset.GetMajorType());
    EXPECT_EQ(13, offset.GetMinorType());
    EXPECT_EQ(nullptr, offset.GetBaseSurface());
    EXPECT_FALSE(offset.IsNormalExplicit());
    // DBL_MAX marks a distance that was not set, so the value must not enter arithmetic before
    // Create has succeeded.
    EXPECT_EQ(DBL_MAX, offset.GetOffsetDistance());
    double x = 0, y = 0, z = 0;
    // The zeros are overwritten even though no normal exists, so a caller cannot detect the unset
    // state by unchanged arguments.
    offset.GetNormal(x, y, z);
    EXPECT_EQ(DBL_MAX, x);
    EXPECT_EQ(DBL_MAX, z);
    EXPECT_FALSE(offset.CanEvaluate());
    EXPECT_EQ(1001, offset.Create(nullptr, 1.0));
}

TEST(QxSpxOffsetSurface, OffsetOfAPlaneIsTheParallelPlane)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), 2.0));
    // The offset holds a base other than the object passed in, so both holders can delete what
    // they own, and the plane can be used for further offsets.
    EXPECT_NE(plane.get(), offset->GetBaseSurface());
    EXPECT_TRUE(offset->CanEvaluate());
    EXPECT_FALSE(offset->NurbsParameterizationCorrect());
    EXPECT_FALSE(offset->CanCorrectForNurbsParameterization());
    EXPECT_FALSE(offset->CanEvaluateDeriv());
    EXPECT_FALSE(offset->IsInfinite());
    // Starting at 1 proves that GetNormal writes. After Create without a vector the normal reads
    // as zeros, not as the DBL_MAX of a default object.
    double x = 1, y = 1, z = 1;
    offset->GetNormal(x, y, z);
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(0.0, z);

    double u0, u1, v0, v1;
    ASSERT_EQ(1000, offset->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(2.0, u1);
    EXPECT_EQ(3.0, v1);
    point p;
    // The base point (1.5, 0.5, 0) moves 2 along the plane's normal (0, 0, 1), giving z = 2. The
    // parameters are those of the base.
    ASSERT_EQ(1000, offset->Evaluate(1.5, 0.5, p));
    ExpectPoint(P(1.5, 0.5, 2.0), p, 1e-12);

    // The distance is signed: -0.25 goes against the normal and lands below the plane at z =
    // -0.25.
    QxStdAutoPtr<QxSpxOffsetSurface> below(MakeOffset(plane.get(), -0.25));
    ASSERT_EQ(1000, below->Evaluate(2.0, 3.0, p));
    ExpectPoint(P(2.0, 3.0, -0.25), p, 1e-12);
}

TEST(QxSpxOffsetSurface, OffsetOfACylinderChangesTheRadius)
{
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeCylinder());
    // The base radius is 2, so the distances give radii 3 and 1.5. The outward normal has no z
    // part, so the height stays at the 0.5 given as v.
    for (double d : {1.0, -0.5}) {
        QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(cylinder.get(), d));
        for (double u : {0.0, 45.0, 200.0}) {
            point p;
            ASSERT_EQ(1000, offset->Evaluate(u, 0.5, p));
            EXPECT_NEAR(2.0 + d, AxisDistance(p), 1e-12);
            EXPECT_NEAR(0.5, p.z, 1e-12);
        }
    }
}

TEST(QxSpxOffsetSurface, TypeStringsNameTheSign)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    // Zero counts as not negative, so it takes the plain prefix. The rest of the text comes from
    // the base.
    struct {
        double distance;
        char const* text;
    } const cases[] = {{2.0, "offset plane"}, {-2.0, "negative offset plane"}, {0.0, "offset plane"}};
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), c.distance));
        QxStdString text;
        ASSERT_EQ(1000, offset->GetTypeString(text));
        EXPECT_STREQ(c.text, text.c_str());
    }
}

TEST(QxSpxOffsetSurface, BoxIsTheBaseBoxGrownByTheDistance)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    minmaxbox base;
    ASSERT_EQ(1000, plane->GetMinMaxBox(base));
    // A negative distance shows that its absolute value is used: -2 widens each side by 2, where
    // adding the signed value would shrink the box. The box also grows in x and y, where this
    // offset does not move, so it is a bound and not a tight fit.
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), -2.0));
    minmaxbox box;
    ASSERT_EQ(1000, offset->GetMinMaxBox(box));
    EXPECT_DOUBLE_EQ(base.xmin - 2, box.xmin);
    EXPECT_DOUBLE_EQ(base.ymin - 2, box.ymin);
    EXPECT_DOUBLE_EQ(base.zmin - 2, box.zmin);
    EXPECT_DOUBLE_EQ(base.xmax + 2, box.xmax);
    EXPECT_DOUBLE_EQ(base.ymax + 2, box.ymax);
    EXPECT_DOUBLE_EQ(base.zmax + 2, box.zmax);
}

TEST(QxSpxOffsetSurface, BoundsAnInfiniteBaseWithTheGrownBox)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeInfinitePlane());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), 1.0));
    EXPECT_TRUE(offset->IsInfinite());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    // An infinite offset has no NURBS form and answers with its own status, 2326, so BoundInfinite
    // has to come first.
    EXPECT_EQ(2326, offset->MakeNurbs(ws(), 0.001, nurbs));

    minmaxbox box = {0, 1, 0, 1, 0, 1};
    ASSERT_EQ(1000, offset->BoundInfinite(&box));
    EXPECT_FALSE(offset->IsInfinite());
    // The plane took the box grown by 1 on every side.
    QxStdAutoPtr<QxSpxPlane> same(MakeInfinitePlane());
    // The unit box [0, 1] grown by the distance 1 becomes [-1, 2] on each axis. A plane bounded
    // directly with it serves as the reference for the parameter range.
    minmaxbox grown = {-1, 2, -1, 2, -1, 2};
    ASSERT_EQ(1000, same->BoundInfinite(&grown));
    double a[4], b[4];
    ASSERT_EQ(1000, offset->GetParameterRange(a[0], a[1], a[2], a[3]));
    ASSERT_EQ(1000, same->GetParameterRange(b[0], b[1], b[2], b[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b[i], a[i]);

    QxStdAutoPtr<QxSpxOffsetSurface> windowed(MakeOffset(plane.get(), 1.0));
    // A parameter window is taken as given and not grown by the distance: -1 and 4 come back
    // exactly. Only the box form above has to allow for the offset.
    ASSERT_EQ(1000, windowed->BoundInfinite(-1.0, 1.0, 2.0, 4.0));
    ASSERT_EQ(1000, windowed->GetParameterRange(a[0], a[1], a[2], a[3]));
    EXPECT_EQ(-1.0, a[0]);
    EXPECT_EQ(4.0, a[3]);
}

TEST(QxSpxOffsetSurface, TransformMovesPointsAndScalesTheDistance)
{
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeCylinder());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(cylinder.get(), 1.0));
    point before;
    ASSERT_EQ(1000, offset->Evaluate(30.0, 0.25, before));

    Matrix4 motion(kRotateZ, 1, 2, 3);
    // A rigid motion has scale 1, so the distance is compared exactly, while the moved point gets
    // a tolerance for rounding.
    ASSERT_EQ(1000, offset->Transform(&motion.matrix));
    EXPECT_EQ(1.0, offset->GetOffsetDistance());
    point after;
    ASSERT_EQ(1000, offset->Evaluate(30.0, 0.25, after));
    ExpectPoint(motion.Apply(before), after, 1e-9);

    Matrix4 scale(kScale3, 0, 0, 0);
    // Base and distance must scale together. The radius 2 + 1 = 3 becomes 6 + 3 = 9; leaving the
    // distance at 1 would give 7.
    ASSERT_EQ(1000, offset->Transform(&scale.matrix));
    EXPECT_NEAR(3.0, offset->GetOffsetDistance(), 1e-12);
    ASSERT_EQ(1000, offset->Evaluate(30.0, 0.25, after));
    // Transforms accumulate in call order, so the motion is applied to the old point first and the
    // scaling second. The parameters (30, 0.25) keep naming the same point throughout.
    ExpectPoint(scale.Apply(motion.Apply(before)), after, 1e-9);
}

// A refused matrix leaves the base and the distance as they were (the base
// is moved on a copy, committed only with the distance).
TEST(QxSpxOffsetSurface, NonUniformScalingFailsAndChangesNothing)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), 2.0));
    // The written text holds both base and distance, so comparing it before and after reveals a
    // change to either one.
    std::string const text = Text(offset.get());
    Matrix4 stretch(kStretchX, 0, 0, 0);
    EXPECT_EQ(1001, offset->Transform(&stretch.matrix));
    EXPECT_EQ(text, Text(offset.get()));
    EXPECT_EQ(2.0, offset->GetOffsetDistance());
}

TEST(QxSpxOffsetSurface, CopyIsDeepAndCarriesAttributes)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(new QxSpxOffsetSurface);
    // The five-argument form takes the normal (0, 0, 1) before the distance 2 and marks it as
    // explicit, a state the copy must carry as well.
    ASSERT_EQ(1000, offset->Create(plane.get(), 0.0, 0.0, 1.0, 2.0));
    offset->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, offset->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    ASSERT_EQ(13, copy->GetMinorType());
    // The downcast is valid only because the minor type 13 was asserted just before.
    QxSpxOffsetSurface const* same = static_cast<QxSpxOffsetSurface const*>(copy.get());
    EXPECT_TRUE(same->IsNormalExplicit());
    EXPECT_NE(offset->GetBaseSurface(), same->GetBaseSurface());
    EXPECT_EQ(Text(offset.get()), Text(copy.get()));
    QxSpxColor const* color = FindAttribute<QxSpxColor>(copy->GetFirstAttribute());
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(0.5, color->GetGreen());

    Matrix4 move(kRotateZ, 5, 0, 0);
    // Moving the original tests the depth of the copy. The original's point at (1, 1) goes to (4,
    // 1, 2), while the copy must still give (1, 1, 2); a shared base would move both.
    ASSERT_EQ(1000, offset->Transform(&move.matrix));
    point p;
    ASSERT_EQ(1000, copy->Evaluate(1, 1, p));
    ExpectPoint(P(1, 1, 2), p, 1e-12);
}

TEST(QxSpxOffsetSurface, SerializationWritesTheDocumentedLines)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    std::string const planeText = Text(plane.get());
    QxStdAutoPtr<QxSpxOffsetSurface> implicit(MakeOffset(plane.get(), 2.5));
    // The last line holds the normal flag and the distance. With flag 0 no vector is written, so
    // the distance follows at once.
    EXPECT_EQ("QxSpxOffsetSurface\n" + planeText + "0 2.5\n", Text(implicit.get()));

    QxStdAutoPtr<QxSpxOffsetSurface> explicitNormal(new QxSpxOffsetSurface);
    // The vector (0, 0.5, 1) is not of unit length and is written just as given, so storing it
    // must not normalise it.
    ASSERT_EQ(1000, explicitNormal->Create(plane.get(), 0.0, 0.5, 1.0, -0.125));
    std::string const text = Text(explicitNormal.get());
    EXPECT_EQ("QxSpxOffsetSurface\n" + planeText + "1 0 0.5 1 -0.125\n", text);

    // Reading and writing again must give the same text for both layouts, the short line and the
    // one with the vector.
    for (std::string const& written : {Text(implicit.get()), text}) {
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> read(nullptr);
        ASSERT_EQ(1000, ReadSurface(written, ws(), read));
        ASSERT_NE(nullptr, read.get());
        EXPECT_EQ(13, read->GetMinorType());
        EXPECT_EQ(written, Text(read.get()));
    }

    // Any non-zero flag reads the normal.
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    // Flag 7 makes the reader take three numbers, 1 0 0, as the normal before it takes 3 as the
    // distance. Treated as zero, it would have left 1 as the distance.
    ASSERT_EQ(1000, ReadSurface("QxSpxOffsetSurface\n" + planeText + "7 1 0 0 3\n", ws(), read));
    QxSpxOffsetSurface const* offset = static_cast<QxSpxOffsetSurface const*>(read.get());
    EXPECT_TRUE(offset->IsNormalExplicit());
    EXPECT_EQ(3.0, offset->GetOffsetDistance());
}

TEST(QxSpxOffsetSurface, MalformedTextsAreRefused)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    std::string const planeText = Text(plane.get());
    // A valid object of the wrong kind: it can be read by itself, but a curve cannot be the base
    // of an offset.
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    std::string const lineText = Text(line.get());
    // The first three cases break the base, the others the line after it. In "1 0 0" the flag asks
    // for three vector parts and a distance, but only two numbers follow.
    struct {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxOffsetSurface\nQxSpxObjectNull\n0 2\n", 1001},     // no base
        {"QxSpxOffsetSurface\n" + lineText + "0 2\n", 1001},      // a curve as base
        {"QxSpxOffsetSurface\nQxSpxNoSuchThing\n0 2\n", 1001},    // unknown tag
        {"QxSpxOffsetSurface\n" + planeText + "x 2\n", 1001},     // flag not a number
        {"QxSpxOffsetSurface\n" + planeText + "1 0 0\n", 1001},   // normal cut short
        {"QxSpxOffsetSurface\n" + planeText + "0\n", 1001},       // distance missing
    };
    for (auto const& c : cases) {
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> read(nullptr);
        long const status = ReadSurface(c.text, ws(), read);
        EXPECT_NE(1000, status) << c.text;
        EXPECT_EQ(c.status, status) << c.text;
        // The holder stays empty after a failure, so no partly read surface reaches the caller.
        EXPECT_EQ(nullptr, read.get()) << c.text;
    }
}

// ---------------------------------------------------------------------------
// NURBS form and its memory estimate
// ---------------------------------------------------------------------------

TEST(QxSpxOffsetSurface, NurbsOfAFlatPatchIsRaisedToDegreeTwoAndAgrees)
{
    // Declared before the holders, so it is destroyed after them and the memory it supplies
    // outlasts the surfaces built with it.
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> patch(MakeFlatPatch(ws()));
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(patch.get(), 0.5));
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, offset->MakeNurbs(ws(), 1e-6, nurbs));
    short du = 0, dv = 0;
    U_surdeg(nurbs, &du, &dv);
    EXPECT_EQ(2, du);
    EXPECT_EQ(2, dv);
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(1.0, u1);
    EXPECT_EQ(1.0, v1);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.7, 1.0}) {
            point own, made;
            ASSERT_EQ(1000, offset->Evaluate(u, v, own));
            // The patch is (2u, 3v, 0) on the unit square. At u = 0.3, v = 0.7 the offset gives
            // (0.6, 2.1, 0.5), and the NURBS must give that point at the same parameters.
            ExpectPoint(P(2 * u, 3 * v, 0.5), own, 1e-12);
            // The N_ evaluation returns 0 on success, unlike the 1000 of the surface methods.
            ASSERT_EQ(0, N_surevn(nurbs, u, v, 1, 1, &made));
            ExpectPoint(own, made, 1e-9);
        }
}

TEST(QxSpxOffsetSurface, NurbsOfACylinderLiesAtTheNewRadius)
{
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeCylinder());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(cylinder.get(), 1.0));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, offset->MakeNurbs(ws(), 1e-4, nurbs));
    double u0, u1, v0, v1;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 2; ++j) {
            point p;
            // Samples 7 by 3 points over the NURBS's own range and checks only their distance from
            // the axis, 2 + 1 = 3, so nothing is assumed about how its parameters match those of
            // the cylinder. The limit 1e-3 is ten times the conversion tolerance.
            ASSERT_EQ(0, N_surevn(nurbs, u0 + (u1 - u0) * i / 6, v0 + (v1 - v0) * j / 2, 1, 1, &p));
            EXPECT_NEAR(3.0, AxisDistance(p), 1e-3);
        }
}

// One flat Bezier patch costs nothing beyond its floor: count = ceil(density
// 2 max(du, dv)) in both directions, and the bytes follow by hand.
TEST(QxSpxOffsetSurface, MemoryEstimateOfOnePatchFollowsByHand)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> patch(MakeFlatPatch(ws()));
    struct {
        // The first case stays under the size limit: 100^0.34 * 4 rounds up to 20, which gives
        // 21516 bytes. The other two start at 190 and 439, and both are cut to 99, which gives
        // 481612 bytes.
        short du, dv;
        double tolerance;
    } const cases[] = {{2, 2, 1e-2}, {1, 3, 1e-3}, {2, 2, 1e-6}};
    for (auto const& c : cases) {
        unsigned int bytes = 7;
        ASSERT_EQ(1000, N_apposs_memory_needed(patch->GetSurface(), 0.5, c.du, c.dv, c.tolerance, c.tolerance,
                                               bytes));
        // A degree of 1 in either direction selects the larger exponent, so (1, 3) uses 0.5
        // although the other degree is 3.
        double const power = (c.du == 1 || c.dv == 1) ? 0.5 : 0.34;
        double const density = std::pow(1.0 / c.tolerance, power);
        unsigned long long count =
            static_cast<unsigned long long>(std::ceil(density * 2.0 * (c.du > c.dv ? c.du : c.dv)));
        unsigned long long rows = count, columns = count;
        // The grid of (rows + 1)(columns + 1) points is limited to 10000. For 190 the factor is
        // 100 / 191, and 190 * 0.5236 = 99.48 truncates to 99, which meets the limit exactly with
        // 100 * 100.
        if ((rows + 1.0) * (columns + 1.0) > 10000.0) {
            double const f = std::sqrt(10000.0 / ((rows + 1.0) * (columns + 1.0)));
            rows = static_cast<unsigned long long>(static_cast<int>(count * f));
            columns = rows;
            if (rows < 1)
                rows = columns = 1;
        }
        unsigned long long const expected =
            12 + 8 * rows + 8 + 8 * columns + 8 + (columns + 1) * (48 * rows + 48);
        EXPECT_EQ(expected, bytes) << c.tolerance;
    }
    unsigned int bytes = 0;
    EXPECT_EQ(1001, N_apposs_memory_needed(nullptr, 0.5, 2, 2, 1e-3, 1e-3, bytes));
}

TEST(QxSpxOffsetSurface, UnsafeDensityToleranceCostsNothing)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> patch(MakeFlatPatch(ws()));
    unsigned int bytes = 99;
    // A zero tolerance would mean dividing by zero in the density. The call still reports 1000 but
    // sets the size to 0, so success alone does not promise a usable estimate.
    ASSERT_EQ(1000, N_apposs_memory_needed(patch->GetSurface(), 0.5, 2, 2, 1e-3, 0.0, bytes));
    EXPECT_EQ(0u, bytes);
}

// ---------------------------------------------------------------------------
// Inverting an offset surface
// ---------------------------------------------------------------------------

TEST(QxSpxOffsetSurface, InvertingNegatesTheDistanceOverAnInvertedBase)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(plane.get(), 2.0));
    QxStdAutoPtr<QxSpxSurface> inverted(nullptr);
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(offset.get(), inverted));
    ASSERT_EQ(13, inverted->GetMinorType());
    QxSpxOffsetSurface const* result = static_cast<QxSpxOffsetSurface const*>(inverted.get());
    // Reversing the normal and negating the distance cancel: -2 times (0, 0, -1) is again (0, 0,
    // 2), so the points stay where they were.
    EXPECT_EQ(-2.0, result->GetOffsetDistance());
    EXPECT_FALSE(result->IsNormalExplicit());
    ASSERT_NE(nullptr, result->GetBaseSurface());
    EXPECT_EQ(14, result->GetBaseSurface()->GetMinorType());
    QxStdString text;
    ASSERT_EQ(1000, result->GetTypeString(text));
    EXPECT_STREQ("negative offset inverted plane", text.c_str());

    QxStdAutoPtr<QxSpxOffsetSurface> explicitNormal(new QxSpxOffsetSurface);
    ASSERT_EQ(1000, explicitNormal->Create(plane.get(), 0.0, 0.0, 1.0, 2.0));
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(explicitNormal.get(), inverted));
    // The holder now owns a new surface, so the pointer taken from it earlier must be fetched
    // again before use.
    result = static_cast<QxSpxOffsetSurface const*>(inverted.get());
    ASSERT_TRUE(result->IsNormalExplicit());
    double x, y, z;
    result->GetNormal(x, y, z);
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(-1.0, z);
    EXPECT_EQ(-2.0, result->GetOffsetDistance());

    // Inverting twice gives back an offset over the plane itself.
    QxStdAutoPtr<QxSpxSurface> twice(nullptr);
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(inverted.get(), twice));
    ASSERT_EQ(13, twice->GetMinorType());
    QxSpxOffsetSurface const* back = static_cast<QxSpxOffsetSurface const*>(twice.get());
    // The base is the plain plane, type 1, and not an inverted surface of type 14 wrapped once
    // more, so repeated inversion does not pile up wrappers.
    EXPECT_EQ(1, back->GetBaseSurface()->GetMinorType());
    EXPECT_EQ(2.0, back->GetOffsetDistance());
}

// The NURBS form of the inverted offset holds the same points as the
// offset's own: the inverted base's NURBS normal is reversed and the distance
// negated.
TEST(QxSpxOffsetSurface, InvertedOffsetNurbsKeepsThePoints)
{
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSURFACE> patch(MakeFlatPatch(ws()));
    QxStdAutoPtr<QxSpxOffsetSurface> offset(MakeOffset(patch.get(), 0.5));
    QxStdAutoPtr<QxSpxSurface> inverted(nullptr);
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(offset.get(), inverted));
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, inverted->MakeNurbs(ws(), 1e-6, nurbs));
    // For u = 0.25, v = 0.5 the offset gives (0.5, 1.5, 0.5), and the inverted NURBS is read at u
    // = 0.75 for the same point.
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 0.5}) {
            point own, made;
            ASSERT_EQ(1000, offset->Evaluate(u, v, own));
            // The inverted NURBS runs u backwards over the same range.
            ASSERT_EQ(0, N_surevn(nurbs, 1.0 - u, v, 1, 1, &made));
            ExpectPoint(own, made, 1e-9);
        }
}

} // namespace
