/*
 * Checks blend surfaces, which hold a definition (two supports, an optional spine, two offsets and
 * a fit tolerance) and cannot be evaluated, along with the supports they rest on. A surface or
 * curve is wrapped in a support, two supports are handed to Create, and the result is then
 * bounded, transformed, copied, written or read back. Ownership moves along that path: a
 * successful Create takes both supports, while the spine is copied. Calls report through a status,
 * 1000 for success and 1001 for refusal, and a search that finds no box still returns 1000 and
 * clears a separate flag. Equality is often judged by comparing serialized text, which covers
 * nested objects in one step.
 */
#include "BlendTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace neutral_test;
using namespace blend_test;

// Doubles lengths in all directions, so offsets and tolerances have to follow; compare kRotateZ,
// which leaves lengths alone.
double const kScale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
// A quarter turn about z that maps (x, y, z) to (-y, x, z), so (1, 0, 0) becomes (0, 1, 0).
double const kRotateZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};

// Hands back the reader's status without checking it, so a test can expect a failure and then look
// at what support still holds.
long ReadSupport(std::string const& text, stacks* workspace, QxStdAutoPtr<QxSpxBlendSupportBase>& support)
{
    StringInput input(text);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    return UnSerialize(reader, workspace, support);
}

// Accepts a null support, which is written as the null tag. Two supports with the same text count
// as equal in these tests, so this is the usual way to show that a call changed nothing.
std::string SupportText(QxSpxBlendSupportBase const* support)
{
    QxStdString text;
    QxInternalStringOutput output(text);
    // EXPECT is needed because the fatal ASSERT macros contain a plain return and do not compile
    // in a function that returns a value. The same holds for the other helpers.
    EXPECT_EQ(1000, Serialize(support, output));
    return std::string(text.c_str());
}

// The caller gives up the surface: holder owns it from the first statement on. Pass a fresh heap
// object or a released pointer, not one that another smart pointer still owns, or it is deleted
// twice.
QxSpxBlendSupportBase* SurfaceSupport(QxSpxSurface* surface)
{
    QxStdAutoPtr<QxSpxSurface> holder(surface);
    return new QxSpxBlendSupportSurface(holder);
}

// Takes ownership of the curve in the same way as SurfaceSupport does of its surface. A straight
// line passed in makes an infinite support, an arc a finite one.
QxSpxBlendSupportBase* CurveSupport(QxSpxCurve* curve)
{
    QxStdAutoPtr<QxSpxCurve> holder(curve);
    return new QxSpxBlendSupportCurve(holder);
}

QxSpxCurve* MakeArc()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    QxSpxCircle* circle = new QxSpxCircle;
    // The arc starts at 0 and stops at 1.5 on a circle of radius 1, so it is both bounded and
    // curved. Tests use it for the case in which bounding must leave a curve alone.
    EXPECT_EQ(1000, circle->SetCircle(system, 1.0, 0.0, 1.5));
    return circle;
}

// The axis runs parallel to z through (x, 0, 0) and the radius is 1. No bounds are set, so a
// support built on it is infinite until something bounds it.
QxSpxCylinder* MakeInfiniteCylinder(double x)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(x, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxCylinder* cylinder = new QxSpxCylinder;
    EXPECT_EQ(1000, cylinder->SetCylinder(system, 1.0));
    return cylinder;
}

// A blend between the bounded xy plane (left) and a cylinder (right).
QxSpxBlendSurface* MakeBlend(double leftOffset, double rightOffset, double fit, QxSpxCurve* spine = nullptr)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> left(SurfaceSupport(MakeXYPlane()));
    QxStdAutoPtr<QxSpxBlendSupportBase> right(SurfaceSupport(MakeCylinder()));
    QxSpxBlendSurface* blend = new QxSpxBlendSurface;
    // The two flags are, in order, whether the spine is infinite and whether it was reversed. The
    // blend keeps its own copy of the spine, so the caller's curve stays with the caller.
    EXPECT_EQ(1000, blend->Create(left, right, spine, false, false, leftOffset, rightOffset, fit));
    EXPECT_EQ(nullptr, left.get());
    return blend;
}

// ---------------------------------------------------------------------------
// Bounding lines and boxes
// ---------------------------------------------------------------------------

TEST(QxSpxBlendSupport, BindLineClipsToTheBox)
{
    // The two points only fix a position and a direction. BindLine extends the line to x = -5 and
    // x = 5, well past both points.
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    // The limits are listed in pairs: xmin, xmax, ymin, ymax, zmin, zmax.
    minmaxbox box = {-5, 5, -1, 1, -1, 1};
    ASSERT_EQ(1000, BindLine(&box, line));
    point a, b;
    ASSERT_EQ(1000, line->GetEndPoints(a, b));
    ExpectPoint(P(-5, 0, 0), a, 1e-12);
    ExpectPoint(P(5, 0, 0), b, 1e-12);

    // A slanted line keeps its direction: entered through x = -5 on the way up.
    QxStdAutoPtr<QxSpxCurve> slanted(new QxSpxStraight(P(1, 1, 0), P(0, 0, 0)));
    // With x = y = 1 - t, the x limits allow t from -1 to 3 and the y limits t from -2 to 4. The
    // overlap is -1 to 3, which gives (2, 2, 0) and (-2, -2, 0). The constant z sets no limit
    // because 0 lies inside -1..1.
    minmaxbox square = {-2, 2, -3, 3, -1, 1};
    ASSERT_EQ(1000, BindLine(&square, slanted));
    ASSERT_EQ(1000, slanted->GetEndPoints(a, b));
    ExpectPoint(P(2, 2, 0), a, 1e-12);
    ExpectPoint(P(-2, -2, 0), b, 1e-12);
}

// A line too short to give a direction, and a line that misses the box (its
// parameters cross), fail and leave the line as it was.
TEST(QxSpxBlendSupport, BindLineRefusesShortAndMissingLines)
{
    minmaxbox box = {-1, 1, -1, 1, -1, 1};
    // The first line is only 5e-11 long. The second runs parallel to x at y = 5, outside the box.
    // For the third, x allows t from -4 to -2, y from -5 to -3 and z from -2 to 2, so the largest
    // lower limit, -2, exceeds the smallest upper limit, -3.
    struct {
        point a, b;
    } const cases[] = {{P(0, 0, 0), P(5e-11, 0, 0)}, {P(0, 5, 0), P(1, 5, 0)}, {P(3, 4, 0), P(4, 5, 0.5)}};
    for (auto const& c : cases) {
        QxSpxStraight* original = new QxSpxStraight(c.a, c.b);
        QxStdAutoPtr<QxSpxCurve> line(original);
        EXPECT_EQ(1001, BindLine(&box, line));
        // Comparing addresses shows that the pointer still holds the very same object, not merely
        // an equal line.
        EXPECT_EQ(original, line.get());
    }
}

TEST(QxSpxBlendSupport, ProjectBoxToPlaneCastsTheShadow)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeInfinitePlane());
    minmaxbox box = {0, 1, 0, 1, 0, 1};
    // Starts as true so that the false expected below has to come from the call.
    bool found = true;
    minmaxbox shadow;
    // The direction is all but parallel to the plane, so the shadow would run off to a huge
    // distance. That counts as "nothing found" and not as an error, hence status 1000 with the
    // flag cleared.
    ASSERT_EQ(1000, ProjectBoxToPlane(box, P(1, 1, 1e-13), plane.get(), found, shadow));
    EXPECT_FALSE(found);

    // The direction has length 2, yet the shadow is the same unit square a unit vector would give:
    // only the direction counts.
    ASSERT_EQ(1000, ProjectBoxToPlane(box, P(0, 0, 2), plane.get(), found, shadow));
    EXPECT_TRUE(found);
    EXPECT_NEAR(0, shadow.xmin, 1e-12);
    EXPECT_NEAR(1, shadow.xmax, 1e-12);
    EXPECT_NEAR(1, shadow.ymax, 1e-12);
    EXPECT_NEAR(0, shadow.zmin, 1e-12);
    EXPECT_NEAR(0, shadow.zmax, 1e-12);

    // Along (1, 0, 1) a corner at height z lands z further back in x.
    ASSERT_EQ(1000, ProjectBoxToPlane(box, P(1, 0, 1), plane.get(), found, shadow));
    // The corner with x = 0 and z = 1 moves back by (1, 0, 1) and lands at x = -1. The corner with
    // x = 1 and z = 0 is already on the plane and keeps the upper limit at 1.
    EXPECT_NEAR(-1, shadow.xmin, 1e-12);
    EXPECT_NEAR(1, shadow.xmax, 1e-12);
}

TEST(QxSpxBlendSupport, IntersectionBoundingBoxOfTwoSupports)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> finite(SurfaceSupport(MakeXYPlane()));
    QxStdAutoPtr<QxSpxBlendSupportBase> other(SurfaceSupport(MakeCylinder()));
    QxStdAutoPtr<QxSpxBlendSupportBase> infinite(SurfaceSupport(MakeInfiniteCylinder(0)));
    QxStdAutoPtr<QxSpxBlendSupportBase> infinite2(SurfaceSupport(MakeInfiniteCylinder(5)));
    QxStdAutoPtr<QxSpxBlendSupportBase> line(CurveSupport(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    minmaxbox expected, box;
    bool found = false;

    // The finite first support wins, even when the second is finite too.
    ASSERT_EQ(1000, finite->GetMinMaxBox(expected));
    // The box is passed on unchanged, so the comparisons below can be exact.
    ASSERT_EQ(1000, GetIntersectionBoundingBox(finite.get(), other.get(), found, box));
    EXPECT_TRUE(found);
    EXPECT_EQ(expected.xmax, box.xmax);
    // With the order swapped the infinite support comes first and is passed over, and the box is
    // that of the second one.
    ASSERT_EQ(1000, GetIntersectionBoundingBox(infinite.get(), finite.get(), found, box));
    EXPECT_TRUE(found);
    EXPECT_EQ(expected.ymax, box.ymax);

    // Two infinite cylinders with parallel axes 5 apart give no box from either side. The call
    // still succeeds, so callers must look at found before they use the box.
    ASSERT_EQ(1000, GetIntersectionBoundingBox(infinite.get(), infinite2.get(), found, box));
    EXPECT_FALSE(found);
    // A straight line counts as infinite even though it was made from two points; it becomes
    // finite only by being bounded.
    EXPECT_TRUE(line->IsInfinite());
    ASSERT_EQ(1000, GetIntersectionBoundingBox(infinite.get(), line.get(), found, box));
    EXPECT_FALSE(found);

    // A plane against anything but a tabulated cylinder finds nothing.
    QxStdAutoPtr<QxSpxPlane> plane(MakeInfinitePlane());
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeInfiniteCylinder(0));
    // This overload takes the bare surfaces, without supports around them.
    ASSERT_EQ(1000, GetIntersectionBoundingBox(plane.get(), cylinder.get(), found, box));
    EXPECT_FALSE(found);

    // Against a tabulated cylinder: the directrix's box cast along the
    // cylinder's direction onto the plane.
    QxSpxStraight directrix(P(0, 0, 1), P(2, 0, 1));
    minmaxbox directrixBox;
    // The expected limits come from the directrix's own box and not from the numbers 0 and 2, so
    // the test does not depend on how tightly that box fits the line.
    ASSERT_EQ(1000, directrix.GetMinMaxBox(directrixBox));
    QxStdAutoPtr<QxSpxTabulatedCylinder> tabulated(new QxSpxTabulatedCylinder);
    // The cast along z leaves x and y as they are and drops the box from z = 1 onto the plane at z
    // = 0.
    ASSERT_EQ(1000, tabulated->CreateInfinite(&directrix, P(0, 0, 1)));
    ASSERT_EQ(1000, GetIntersectionBoundingBox(plane.get(), tabulated.get(), found, box));
    EXPECT_TRUE(found);
    EXPECT_NEAR(directrixBox.xmin, box.xmin, 1e-12);
    EXPECT_NEAR(directrixBox.xmax, box.xmax, 1e-12);
    EXPECT_NEAR(directrixBox.ymax, box.ymax, 1e-12);
    EXPECT_NEAR(0.0, box.zmin, 1e-12);
    EXPECT_NEAR(0.0, box.zmax, 1e-12);

    // Two infinite surface supports, one a plane, one a tabulated cylinder.
    QxStdAutoPtr<QxSpxBlendSupportBase> planeSupport(SurfaceSupport(MakeInfinitePlane()));
    QxSpxSurface* tabulatedCopy = nullptr;
    // SurfaceSupport takes ownership, and tabulated is still owned by its smart pointer, so the
    // support needs a copy of its own.
    ASSERT_EQ(1000, tabulated->MakeCopy(tabulatedCopy));
    QxStdAutoPtr<QxSpxBlendSupportBase> tabulatedSupport(SurfaceSupport(tabulatedCopy));
    // A precondition for the next call: if this support were finite, its own box would be returned
    // and the plane and tabulated cylinder would not be intersected at all.
    ASSERT_TRUE(tabulatedSupport->IsInfinite());
    // The tabulated cylinder comes first this time, which shows that the pair is recognised in
    // either order.
    ASSERT_EQ(1000, GetIntersectionBoundingBox(tabulatedSupport.get(), planeSupport.get(), found, box));
    EXPECT_TRUE(found);
    EXPECT_NEAR(directrixBox.xmax, box.xmax, 1e-12);
}

TEST(QxSpxBlendSupport, CurveSupportInfiniteOnlyForALine)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> arc(CurveSupport(MakeArc()));
    EXPECT_EQ(1, arc->GetType());
    EXPECT_FALSE(arc->IsInfinite());
    std::string const before = SupportText(arc.get());
    minmaxbox box = {-5, 5, -5, 5, -5, 5};
    // Bounding a support that is already finite succeeds and does nothing, so callers need not ask
    // first.
    ASSERT_EQ(1000, arc->BoundInfinite(&box));
    EXPECT_EQ(before, SupportText(arc.get()));

    QxStdAutoPtr<QxSpxBlendSupportBase> line(CurveSupport(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    QxStdString type;
    ASSERT_EQ(1000, line->GetTypeString(type));
    EXPECT_STREQ("straight", type.c_str());
    ASSERT_TRUE(line->IsInfinite());
    ASSERT_EQ(1000, line->BoundInfinite(&box));
    EXPECT_FALSE(line->IsInfinite());
    point a, b;
    // The cast is valid because the support was built from a curve; GetType returns 1 for that
    // kind and 0 for a surface support. The curve is fetched after bounding, so it is the one the
    // support holds now.
    QxSpxCurve* curve = static_cast<QxSpxBlendSupportCurve*>(line.get())->GetCurve();
    ASSERT_EQ(1000, curve->GetEndPoints(a, b));
    ExpectPoint(P(-5, 0, 0), a, 1e-12);

    // A copy, and a written and read support, derive their flag afresh.
    QxStdAutoPtr<QxSpxBlendSupportBase> copy(nullptr);
    ASSERT_EQ(1000, line->MakeCopy(copy));
    // The line was bounded just before, yet its copy is infinite again. The flag follows from the
    // curve being a straight line and is not carried over, so a copied support must be bounded
    // anew.
    EXPECT_TRUE(copy->IsInfinite());
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxBlendSupportBase> read(nullptr);
    std::string const text = SupportText(line.get());
    // The text holds the support's tag followed directly by the curve, with no word for the flag.
    // That is why reading it back gives an infinite support too.
    EXPECT_EQ(0u, text.find("QxSpxBlendSupportCurve\nQxSpxStraight\n"));
    ASSERT_EQ(1000, ReadSupport(text, ws(), read));
    EXPECT_TRUE(read->IsInfinite());
    EXPECT_EQ(text, SupportText(read.get()));

    // A failed bounding keeps the line and its flag.
    QxStdAutoPtr<QxSpxBlendSupportBase> away(CurveSupport(new QxSpxStraight(P(0, 50, 0), P(1, 50, 0))));
    EXPECT_EQ(1001, away->BoundInfinite(&box));
    EXPECT_TRUE(away->IsInfinite());
}

TEST(QxSpxBlendSupport, SurfaceSupportForwardsAndRoundTrips)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> support(SurfaceSupport(MakeInfinitePlane()));
    EXPECT_EQ(0, support->GetType());
    EXPECT_TRUE(support->IsInfinite());
    minmaxbox box = {0, 1, 0, 1, 0, 1};
    // Bounds the plane before it is moved, so the box taken afterwards is that of a finite patch.
    ASSERT_EQ(1000, support->BoundInfinite(&box));
    EXPECT_FALSE(support->IsInfinite());
    // Turns about z and lifts by 1. The plane lay at z = 0, so its box must now start near z = 1.
    Matrix4 motion(kRotateZ, 0, 0, 1);
    ASSERT_EQ(1000, support->Transform(&motion.matrix));
    minmaxbox moved;
    ASSERT_EQ(1000, support->GetMinMaxBox(moved));
    EXPECT_NEAR(1.0, moved.zmin, 0.01);

    std::string const text = SupportText(support.get());
    QxStdString planeText;
    ASSERT_EQ(1000, SerializeToString(static_cast<QxSpxBlendSupportSurface*>(support.get())->GetSurface(),
                                      planeText));
    // A surface support adds nothing but its own tag line in front of the surface's text.
    EXPECT_EQ("QxSpxBlendSupportSurface\n" + std::string(planeText.c_str()), text);
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxBlendSupportBase> read(nullptr);
    ASSERT_EQ(1000, ReadSupport(text, ws(), read));
    EXPECT_EQ(text, SupportText(read.get()));
    QxStdAutoPtr<QxSpxBlendSupportBase> copy(nullptr);
    ASSERT_EQ(1000, support->MakeCopy(copy));
    EXPECT_EQ(text, SupportText(copy.get()));
    // Equal text but different addresses: the copy owns a surface of its own, so changing one
    // support leaves the other alone.
    EXPECT_NE(static_cast<QxSpxBlendSupportSurface*>(support.get())->GetSurface(),
              static_cast<QxSpxBlendSupportSurface*>(copy.get())->GetSurface());
}

TEST(QxSpxBlendSupport, SupportReaderTags)
{
    QxSpxStack ws;
    // Starts with a support in place, so the null expected below shows that reading the null tag
    // clears what was there. The blanks before the tag are skipped.
    QxStdAutoPtr<QxSpxBlendSupportBase> support(SurfaceSupport(MakeXYPlane()));
    ASSERT_EQ(1000, ReadSupport("  QxSpxObjectNull\n", ws(), support));
    EXPECT_EQ(nullptr, support.get());
    EXPECT_EQ("QxSpxObjectNull\n", SupportText(nullptr));

    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    std::string const lineText = Text(line.get());
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    std::string const planeText = Text(plane.get());
    // Covers tags that name no known support, a support whose content is of the wrong kind, and a
    // support around a null object. The null tag is accepted in place of a whole support but not
    // inside one.
    struct {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxBlendSupportPoint\n" + planeText, 1001},
        {"QxSpxPlane\n", 1001},
        {"QxSpxBlendSupportSurface\n" + lineText, 1001},  // a curve as surface
        {"QxSpxBlendSupportCurve\n" + planeText, 1001},   // a surface as curve
        {"QxSpxBlendSupportSurface\nQxSpxObjectNull\n", 1001},
        {"QxSpxBlendSupportCurve\nQxSpxObjectNull\n", 1001},
    };
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxBlendSupportBase> kept(SurfaceSupport(MakeXYPlane()));
        // Remembers the address: a failed read must leave the caller's support untouched, not
        // replace or clear it.
        QxSpxBlendSupportBase* before = kept.get();
        EXPECT_EQ(c.status, ReadSupport(c.text, ws(), kept)) << c.text;
        EXPECT_EQ(before, kept.get());
    }
}

// ---------------------------------------------------------------------------
// Blend surface
// ---------------------------------------------------------------------------

TEST(QxSpxBlendSurface, DefinitionOnly)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeBlend(1.0, 2.0, 0.01));
    EXPECT_EQ(5, blend->GetMajorType());
    EXPECT_EQ(11, blend->GetMinorType());
    EXPECT_EQ(11, GetBaseType(blend.get()));
    QxStdString type;
    ASSERT_EQ(1000, blend->GetTypeString(type));
    // The name is put together from the type names of the two supports.
    EXPECT_STREQ("blend surface supported by plane and cylinder", type.c_str());
    EXPECT_FALSE(blend->CanEvaluate());
    EXPECT_FALSE(blend->CanEvaluateDeriv());
    EXPECT_FALSE(blend->NurbsParameterizationCorrect());
    EXPECT_FALSE(blend->IsInfinite());
    double a, b, c, d;
    // Without a parameterization there is no range to report and nothing to convert, so this call
    // and both MakeNurbs overloads refuse.
    EXPECT_EQ(1001, blend->GetParameterRange(a, b, c, d));
    QxSpxStack ws;
    surface* nurbs = nullptr;
    EXPECT_EQ(1001, blend->MakeNurbs(ws(), 0.001, nurbs));
    EXPECT_EQ(1001, blend->MakeNurbs(ws(), 0.001, 0, 1, 0, 1, nurbs));
    // Both start as true so that the false values have to be written by IsClosed, which succeeds
    // although the surface cannot be evaluated.
    bool closedU = true, closedV = true;
    ASSERT_EQ(1000, blend->IsClosed(closedU, closedV));
    EXPECT_FALSE(closedU);
    EXPECT_FALSE(closedV);
    EXPECT_EQ(1.0, blend->GetLeftOffset());
    EXPECT_EQ(2.0, blend->GetRightOffset());
    EXPECT_EQ(0.01, blend->GetFitTolerance());
    EXPECT_EQ(nullptr, blend->GetSpine());
    EXPECT_FALSE(blend->WasSpineReversed());

    // Both supports are needed; the caller keeps them when one is missing.
    QxStdAutoPtr<QxSpxBlendSupportBase> left(SurfaceSupport(MakeXYPlane()));
    QxStdAutoPtr<QxSpxBlendSupportBase> none(nullptr);
    QxSpxBlendSurface empty;
    EXPECT_EQ(1001, empty.Create(left, none, nullptr, false, false, 0, 0, 0));
    // Ownership passes only on success. After a refused Create the caller still holds the support
    // and can use it again.
    EXPECT_NE(nullptr, left.get());
    minmaxbox box;
    // The failed Create left this surface without supports, and it has no box to report.
    EXPECT_EQ(1001, empty.GetMinMaxBox(box));
}

TEST(QxSpxBlendSurface, BoxIsTheLeftSupportBoxGrownByBothOffsets)
{
    // The offsets have opposite signs on purpose. The box grows by |1| + |-2| = 3; a plain sum of
    // -1 would shrink it.
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeBlend(1.0, -2.0, 0.0));
    minmaxbox left, box;
    ASSERT_EQ(1000, blend->GetLeftSupport()->GetMinMaxBox(left));
    ASSERT_EQ(1000, blend->GetMinMaxBox(box));
    EXPECT_DOUBLE_EQ(left.xmin - 3, box.xmin);
    EXPECT_DOUBLE_EQ(left.ymax + 3, box.ymax);
    EXPECT_DOUBLE_EQ(left.zmax + 3, box.zmax);

    // An infinite left support is bounded by Create (to the right support's
    // box) and then gives the box itself.
    QxStdAutoPtr<QxSpxBlendSupportBase> l(SurfaceSupport(MakeInfiniteCylinder(0)));
    QxStdAutoPtr<QxSpxBlendSupportBase> r(SurfaceSupport(MakeCylinder()));
    QxSpxBlendSurface other;
    ASSERT_EQ(1000, other.Create(l, r, nullptr, false, false, 0.5, 0.5, 0.0));
    // There is no spine, so the finite right support provided the box that bounded the left one.
    // The blend's box then adds 0.5 + 0.5 = 1 on each side.
    EXPECT_FALSE(other.GetLeftSupport()->IsInfinite());
    ASSERT_EQ(1000, other.GetLeftSupport()->GetMinMaxBox(left));
    ASSERT_EQ(1000, other.GetMinMaxBox(box));
    EXPECT_DOUBLE_EQ(left.xmax + 1, box.xmax);
    EXPECT_DOUBLE_EQ(left.zmin - 1, box.zmin);
}

TEST(QxSpxBlendSurface, InfiniteSupportsWithoutAnyBoxStayInfinite)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> l(SurfaceSupport(MakeInfiniteCylinder(0)));
    QxStdAutoPtr<QxSpxBlendSupportBase> r(SurfaceSupport(MakeInfiniteCylinder(5)));
    QxSpxBlendSurface blend;
    // Create succeeds even though neither support can be bounded. The blend stays infinite and has
    // no box until BoundInfinite is called with one.
    ASSERT_EQ(1000, blend.Create(l, r, nullptr, false, false, 1, 1, 0));
    EXPECT_TRUE(blend.IsInfinite());
    minmaxbox box;
    EXPECT_EQ(1001, blend.GetMinMaxBox(box));

    minmaxbox given = {-1, 1, -1, 1, -1, 1};
    ASSERT_EQ(1000, blend.BoundInfinite(&given));
    EXPECT_FALSE(blend.IsInfinite());
    // The supports took the box grown by |1| + |1|: the cylinder runs z -3..3.
    double u0, u1, v0, v1;
    QxSpxSurface* left = static_cast<QxSpxBlendSupportSurface*>(blend.GetLeftSupport())->GetSurface();
    // An equal cylinder bounded directly to the grown box supplies the expected range, so no
    // parameter values need to be written down. Only the second pair, the range along the axis, is
    // compared.
    QxStdAutoPtr<QxSpxCylinder> same(MakeInfiniteCylinder(0));
    minmaxbox grown = {-3, 3, -3, 3, -3, 3};
    ASSERT_EQ(1000, same->BoundInfinite(&grown));
    double w0, w1, x0, x1;
    ASSERT_EQ(1000, left->GetParameterRange(u0, u1, v0, v1));
    ASSERT_EQ(1000, same->GetParameterRange(w0, w1, x0, x1));
    EXPECT_EQ(x0, v0);
    EXPECT_EQ(x1, v1);
}

TEST(QxSpxBlendSurface, AnInfiniteSupportIsBoundedAroundTheSpine)
{
    QxStdAutoPtr<QxSpxCurve> spine(new QxSpxStraight(P(0, 0, 0), P(10, 0, 0)));
    QxStdAutoPtr<QxSpxBlendSupportBase> l(SurfaceSupport(MakeInfinitePlane()));
    QxStdAutoPtr<QxSpxBlendSupportBase> r(SurfaceSupport(MakeCylinder()));
    QxSpxBlendSurface blend;
    // The spine is a straight line but is passed as finite, and the blend believes the caller's
    // flag instead of judging by the curve. The spine therefore also serves as the place around
    // which the infinite plane is bounded.
    ASSERT_EQ(1000, blend.Create(l, r, spine.get(), false, true, 1.0, -2.0, 0.0));
    EXPECT_FALSE(blend.IsInfinite());
    EXPECT_TRUE(blend.WasSpineReversed());
    EXPECT_NE(spine.get(), blend.GetSpine());

    // The spine's box grown by |left offset| = 1, then by 1 + 2 for the support.
    minmaxbox box;
    ASSERT_EQ(1000, spine->GetMinMaxBox(box));
    // The support's share is |1| + |-2| = 3, again without signs, which makes 4 in total. A spine
    // from x = 0 to 10 thus gives a range of about -4 to 14.
    double const grow = 1.0 + 3.0;
    box.xmin -= grow;
    box.ymin -= grow;
    box.zmin -= grow;
    box.xmax += grow;
    box.ymax += grow;
    box.zmax += grow;
    QxStdAutoPtr<QxSpxPlane> same(MakeInfinitePlane());
    ASSERT_EQ(1000, same->BoundInfinite(&box));
    double a[4], b[4];
    QxSpxSurface* left = static_cast<QxSpxBlendSupportSurface*>(blend.GetLeftSupport())->GetSurface();
    ASSERT_EQ(1000, left->GetParameterRange(a[0], a[1], a[2], a[3]));
    ASSERT_EQ(1000, same->GetParameterRange(b[0], b[1], b[2], b[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(b[i], a[i]);
}

TEST(QxSpxBlendSurface, AnInfiniteSpineIsClippedToTheCallersBox)
{
    QxStdAutoPtr<QxSpxCurve> spine(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    QxStdAutoPtr<QxSpxBlendSupportBase> l(SurfaceSupport(MakeXYPlane()));
    QxStdAutoPtr<QxSpxBlendSupportBase> r(SurfaceSupport(MakeCylinder()));
    QxSpxBlendSurface blend;
    ASSERT_EQ(1000, blend.Create(l, r, spine.get(), true, false, 1.0, 1.0, 0.0));
    // Both supports are finite, so the infinite mark on the spine is enough to make the whole
    // blend infinite.
    EXPECT_TRUE(blend.IsInfinite());
    EXPECT_EQ(0u, Text(&blend).find("QxSpxBlendSurface_v3\n"));
    // The last line of the record lists the spine's mark, the reversed flag, the left and right
    // offsets and the fit tolerance.
    EXPECT_NE(std::string::npos, Text(&blend).find("\ninf 0 1 1 0\n"));
    minmaxbox box = {-4, 6, -1, 1, -1, 1};
    // The spine is clipped to the box as given and ends at -4 and 6. Growing the box by the
    // offsets, as is done for supports, would have put the ends at -6 and 8.
    ASSERT_EQ(1000, blend.BoundInfinite(&box));
    EXPECT_FALSE(blend.IsInfinite());
    point a, b;
    ASSERT_EQ(1000, blend.GetSpine()->GetEndPoints(a, b));
    ExpectPoint(P(-4, 0, 0), a, 1e-12);
    ExpectPoint(P(6, 0, 0), b, 1e-12);
}

// A curved spine marked infinite is kept as it is (clipping would put the
// chord in its place); a missing spine just loses the mark.
TEST(QxSpxBlendSurface, BoundingKeepsACurvedOrMissingSpine)
{
    QxStdAutoPtr<QxSpxCurve> arc(MakeArc());
    std::string const arcText = Text(arc.get());
    minmaxbox box = {-4, 6, -4, 6, -4, 6};
    // The cast gives both entries the same type; without it the type of the braced list cannot be
    // deduced.
    for (QxSpxCurve* spine : {arc.get(), static_cast<QxSpxCurve*>(nullptr)}) {
        QxStdAutoPtr<QxSpxBlendSupportBase> l(SurfaceSupport(MakeXYPlane()));
        QxStdAutoPtr<QxSpxBlendSupportBase> r(SurfaceSupport(MakeCylinder()));
        QxSpxBlendSurface blend;
        ASSERT_EQ(1000, blend.Create(l, r, spine, true, false, 1.0, 1.0, 0.0));
        EXPECT_TRUE(blend.IsInfinite());
        ASSERT_EQ(1000, blend.BoundInfinite(&box));
        EXPECT_FALSE(blend.IsInfinite());
        if (spine)
            EXPECT_EQ(arcText, Text(blend.GetSpine()));
        else
            EXPECT_EQ(nullptr, blend.GetSpine());
    }
}

TEST(QxSpxBlendSurface, TransformScalesOffsetsAndTolerance)
{
    QxStdAutoPtr<QxSpxCurve> spine(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeBlend(1.0, -2.0, 0.01, spine.get()));
    // Scales by 2 and then shifts by 1 along x. The spine's end at x = 1 goes to 2 * 1 + 1 = 3,
    // while offsets and tolerance are lengths and take the factor 2 without the shift.
    Matrix4 scale(kScale2, 1, 0, 0);
    ASSERT_EQ(1000, blend->Transform(&scale.matrix));
    EXPECT_DOUBLE_EQ(2.0, blend->GetLeftOffset());
    // The sign of an offset survives; only its size is scaled.
    EXPECT_DOUBLE_EQ(-4.0, blend->GetRightOffset());
    EXPECT_DOUBLE_EQ(0.02, blend->GetFitTolerance());
    point a, b;
    ASSERT_EQ(1000, blend->GetSpine()->GetEndPoints(a, b));
    ExpectPoint(P(3, 0, 0), b, 1e-12);
    minmaxbox box;
    ASSERT_EQ(1000, blend->GetLeftSupport()->GetMinMaxBox(box));
    // The plane's edge at x = 2 goes to 2 * 2 + 1 = 5, which shows that the supports move together
    // with the spine.
    EXPECT_NEAR(5.0, box.xmax, 0.01);

    Matrix4 turn(kRotateZ, 0, 0, 0);
    ASSERT_EQ(1000, blend->Transform(&turn.matrix));
    // A rotation has scale 1, so the offset keeps the 2 it got from the scaling before.
    EXPECT_DOUBLE_EQ(2.0, blend->GetLeftOffset());
}

TEST(QxSpxBlendSurface, CopyAndVersionThreeRoundTrip)
{
    QxStdAutoPtr<QxSpxCurve> spine(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeBlend(1.5, 2.0, 0.001, spine.get()));
    // The colour does not show up in the text expected below, so comparing texts cannot tell
    // whether a copy kept it. That is why the attribute is looked up separately.
    blend->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    std::string const text = Text(blend.get());
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeCylinder());
    // The record is the version tag, the left support, the right support, the spine and one line
    // of numbers. Supports carry a tag of their own, whereas the spine is written as a bare curve.
    EXPECT_EQ("QxSpxBlendSurface_v3\nQxSpxBlendSupportSurface\n" + Text(plane.get()) +
                  "QxSpxBlendSupportSurface\n" + Text(cylinder.get()) + Text(spine.get()) +
                  "fin 0 1.5 2 0.001\n",
              text);

    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, blend->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    EXPECT_EQ(text, Text(copy.get()));
    EXPECT_NE(nullptr, FindAttribute<QxSpxColor>(copy->GetFirstAttribute()));
    QxSpxBlendSurface const* same = static_cast<QxSpxBlendSurface const*>(copy.get());
    EXPECT_NE(blend->GetLeftSupport(), same->GetLeftSupport());
    EXPECT_NE(blend->GetSpine(), same->GetSpine());

    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));
    // A blend without spine writes the null tag in its place.
    QxStdAutoPtr<QxSpxBlendSurface> bare(MakeBlend(1, 1, 0));
    std::string const bareText = Text(bare.get());
    EXPECT_NE(std::string::npos, bareText.find("QxSpxObjectNull\nfin 0 1 1 0\n"));
    // read still holds the surface from the read above; a successful read replaces it.
    ASSERT_EQ(1000, ReadSurface(bareText, ws(), read));
    EXPECT_EQ(bareText, Text(read.get()));
}

TEST(QxSpxBlendSurface, OlderRecordsReadAndComeBackAsVersionThree)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxCylinder> cylinder(MakeCylinder());
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    std::string const planeText = Text(plane.get());
    std::string const cylinderText = Text(cylinder.get());
    std::string const lineText = Text(line.get());
    std::string const supports =
        "QxSpxBlendSupportSurface\n" + planeText + "QxSpxBlendSupportSurface\n" + cylinderText;
    QxSpxStack ws;
    // The tail is the last line expected once the record has been read and written again. In the
    // bare-int case the leading 1 comes back as "fin 1". After a word, the 3 comes back as 0. In
    // the version 1 case the final 0 is an int flag, while the 0 in the tail is the fit tolerance,
    // which older records lack.
    struct {
        std::string text;
        std::string tail;
    } const cases[] = {
        // Version 3 whose flag word is the bare int: finite, reversed.
        {"QxSpxBlendSurface_v3\n" + supports + lineText + "1 1 2 0.5\n", "fin 1 1 2 0.5\n"},
        {"QxSpxBlendSurface_v3\n" + supports + lineText + "inf 3 1 2 0.5\n", "inf 0 1 2 0.5\n"},
        // Version 2: no fit tolerance.
        {"QxSpxBlendSurface_v2\n" + supports + "QxSpxObjectNull\nfin 1 1 2\n", "fin 1 1 2 0\n"},
        // Version 1: surfaces, two dropped curves, the spine, offsets and an int.
        {"QxSpxBlendSurface\n" + planeText + lineText + cylinderText + lineText + lineText + "fin 0 3 4 0\n",
         "fin 0 3 4 0\n"},
    };
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxSurface> read(nullptr);
        ASSERT_EQ(1000, ReadSurface(c.text, ws(), read)) << c.text;
        ASSERT_NE(nullptr, read.get());
        std::string const written = Text(read.get());
        // Holds for version 1 as well: its bare surfaces come back wrapped in surface supports,
        // and its two extra curves are gone.
        EXPECT_EQ(0u, written.find("QxSpxBlendSurface_v3\n" + supports)) << written;
        EXPECT_EQ(c.tail, written.substr(written.size() - c.tail.size())) << written;
        // The written form reads back to the same text.
        QxStdAutoPtr<QxSpxSurface> again(nullptr);
        ASSERT_EQ(1000, ReadSurface(written, ws(), again));
        EXPECT_EQ(written, Text(again.get()));
    }
}

// In a version 1 record whose final int is 1, a support that is itself a
// blend is replaced by a curve support on that blend's spine.
TEST(QxSpxBlendSurface, VersionOneUsesTheSpineOfABlendSupport)
{
    QxStdAutoPtr<QxSpxCurve> spine(new QxSpxStraight(P(0, 0, 0), P(0, 0, 1)));
    QxStdAutoPtr<QxSpxBlendSurface> inner(MakeBlend(1, 1, 0, spine.get()));
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    // The left surface is a whole blend record nested inside the outer one. The last line means a
    // finite, unreversed spine, both offsets 1, and the final int 1 that asks for the inner
    // blend's spine.
    std::string const text = "QxSpxBlendSurface\n" + Text(inner.get()) + "QxSpxObjectNull\n" + Text(plane.get()) +
                             "QxSpxObjectNull\n" + Text(line.get()) + "0 1 1 1\n";
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, ws(), read));
    QxSpxBlendSurface const* blend = static_cast<QxSpxBlendSurface const*>(read.get());
    ASSERT_EQ(1, blend->GetLeftSupport()->GetType());
    // The flag has no effect on the plane, which is no blend and stays a surface support.
    EXPECT_EQ(0, blend->GetRightSupport()->GetType());
    point a, b;
    QxSpxCurve* curve = static_cast<QxSpxBlendSupportCurve*>(blend->GetLeftSupport())->GetCurve();
    ASSERT_EQ(1000, curve->GetEndPoints(a, b));
    // The inner spine runs along z; as a line support it was bounded at once.
    EXPECT_NEAR(0.0, b.x, 1e-12);
    EXPECT_NEAR(0.0, b.y, 1e-12);
    // The inner spine ended at z = 1, so a larger z shows that the line was extended when it was
    // bounded.
    EXPECT_GT(b.z, 1.0);
    EXPECT_FALSE(blend->GetLeftSupport()->IsInfinite());
    EXPECT_EQ(0.0, blend->GetFitTolerance());

    // Without the flag the blend itself is the support.
    QxStdAutoPtr<QxSpxSurface> surface(nullptr);
    QxSpxSurface* copied = nullptr;
    ASSERT_EQ(1000, inner->MakeCopy(copied));
    surface.reset(copied);
    QxStdAutoPtr<QxSpxBlendSupportBase> support(nullptr);
    ASSERT_EQ(1000, QxSpxBlendSurface::MakeParasolidSupport(surface, false, support));
    // The surface itself became the support, so ownership moved and the caller's pointer is empty.
    EXPECT_EQ(nullptr, surface.get());
    ASSERT_EQ(0, support->GetType());
    // The first copy has been given away, so the second call needs a fresh one.
    ASSERT_EQ(1000, inner->MakeCopy(copied));
    surface.reset(copied);
    ASSERT_EQ(1000, QxSpxBlendSurface::MakeParasolidSupport(surface, true, support));
    // The support is built on the blend's spine this time, so the surface is not consumed and the
    // caller still owns it.
    EXPECT_NE(nullptr, surface.get());
    EXPECT_EQ(1, support->GetType());
}

TEST(QxSpxBlendSurface, MalformedRecordsAreRefused)
{
    QxStdAutoPtr<QxSpxPlane> plane(MakeXYPlane());
    std::string const planeText = Text(plane.get());
    std::string const support = "QxSpxBlendSupportSurface\n" + planeText;
    // The records fail at different stages: an unknown support tag, a null support, a line of
    // numbers that stops early or holds no number, a surface where the spine belongs, and an
    // unknown version tag. No surface may come out of a record that fails partway.
    struct {
        std::string text;
        long status;
    } const cases[] = {
        {"QxSpxBlendSurface_v3\nQxSpxBlendSupportSolid\n" + planeText + support + "QxSpxObjectNull\nfin 0 1 1 0\n",
         1001},
        {"QxSpxBlendSurface_v3\nQxSpxObjectNull\n" + support + "QxSpxObjectNull\nfin 0 1 1 0\n", 1001},
        {"QxSpxBlendSurface_v3\n" + support + support + "QxSpxObjectNull\nfin 0 1\n", 1001},
        {"QxSpxBlendSurface_v3\n" + support + support + "QxSpxObjectNull\nfin x 1 1 0\n", 1001},
        {"QxSpxBlendSurface_v3\n" + support + support + planeText + "fin 0 1 1 0\n", 1001}, // surface spine
        {"QxSpxBlendSurface_v2\n" + support + support + "QxSpxObjectNull\ninf\n", 1001},
        {"QxSpxBlendSurface\n" + planeText + "QxSpxObjectNull\n" + planeText + "QxSpxObjectNull\nQxSpxObjectNull\n0 1 1\n",
         1001},
        {"QxSpxBlendSurface_v4\n", 1001},
    };
    QxSpxStack ws;
    for (auto const& c : cases) {
        QxStdAutoPtr<QxSpxSurface> read(nullptr);
        EXPECT_EQ(c.status, ReadSurface(c.text, ws(), read)) << c.text;
        EXPECT_EQ(nullptr, read.get());
    }
}

TEST(QxSpxBlendSurface, SupportTypesAndBlendClass)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> plane(SurfaceSupport(MakeXYPlane()));
    // Left unset on purpose to the caller's side: GetBlendSupportType has to fill in all five
    // flags, since they are read right after it.
    bool kind2, curve, surface, analytic, blend;
    ASSERT_EQ(1000, GetBlendSupportType(plane.get(), kind2, curve, surface, analytic, blend));
    EXPECT_TRUE(surface && analytic);
    EXPECT_FALSE(kind2 || curve || blend);

    // An inverted plane is still analytic underneath.
    QxStdAutoPtr<QxSpxPlane> bare(MakeXYPlane());
    QxStdAutoPtr<QxSpxSurface> inverted(nullptr);
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(bare.get(), inverted));
    // release gives the surface up to the support; passing get() would leave two owners.
    QxStdAutoPtr<QxSpxBlendSupportBase> wrapped(SurfaceSupport(inverted.release()));
    ASSERT_EQ(1000, GetBlendSupportType(wrapped.get(), kind2, curve, surface, analytic, blend));
    EXPECT_TRUE(analytic);

    QxSpxStack ws;
    QxStdAutoPtr<QxSpxBlendSupportBase> nurbs(SurfaceSupport(MakeBilinear(ws())));
    ASSERT_EQ(1000, GetBlendSupportType(nurbs.get(), kind2, curve, surface, analytic, blend));
    EXPECT_TRUE(surface);
    EXPECT_FALSE(analytic || blend);

    // The left support is a plane throughout, so the right one decides. Analytic requires both
    // sides to be analytic; an arc or a NURBS surface makes the pair "other", and a blend as
    // support makes a blend of a blend.
    struct {
        QxSpxBlendSupportBase* right;
        QxSpxBlendClass expected;
    } cases[] = {
        {SurfaceSupport(MakeCylinder()), QxSpxBlendAnalytic},
        {CurveSupport(MakeArc()), QxSpxBlendOther},
        {SurfaceSupport(MakeBlend(1, 1, 0)), QxSpxBlendOfBlend},
        {SurfaceSupport(MakeBilinear(ws())), QxSpxBlendOther},
    };
    for (auto& c : cases) {
        QxStdAutoPtr<QxSpxBlendSupportBase> left(SurfaceSupport(MakeXYPlane()));
        // The table holds raw pointers, and ownership is taken up at this point. An entry must
        // therefore be used only once.
        QxStdAutoPtr<QxSpxBlendSupportBase> right(c.right);
        QxSpxBlendSurface surfaceBlend;
        ASSERT_EQ(1000, surfaceBlend.Create(left, right, nullptr, false, false, 1, 1, 0));
        QxSpxBlendClass found = QxSpxBlendOther;
        ASSERT_EQ(1000, GetBlendClass(&surfaceBlend, found));
        EXPECT_EQ(c.expected, found);
    }
}

} // namespace
