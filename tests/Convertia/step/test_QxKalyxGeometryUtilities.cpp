// Kernel geometry utilities and debugging hooks of the conversion, point
// conversions and the text attribute.

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "test_QxStepSupport.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "spx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared by the tests of this file that allocate kernel objects. It has static storage, so it
// outlives the holders inside the test bodies.
GkContext ctx{1000, 200, 200, 200};

// The axes are x and y with unit scale, so (u, v) evaluates to (u, v, 0) within 0..4 by 0..3. The
// caller takes over the new plane.
GkPlane* UnitPlane()
{
    return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

} // namespace

TEST(QxKalyxGeometry, OffsetsFoldIntoOneOffsetOfTheBase)
{
    GkPlane* plane = UnitPlane();
    GkOffsetSurface* first = nullptr;
    // With the flag set to 1 the offset takes over the plane, which is why the plane has no holder
    // of its own here.
    ASSERT_EQ(1000, QxKalyxOffsetSurface(ctx, plane, 1, 2.0, first));
    std::unique_ptr<GkOffsetSurface> held(first);
    EXPECT_EQ(plane, first->GetBaseSurface());
    EXPECT_EQ(2.0, first->GetOffsetDistance());

    // Not owned: a new offset over a copy of the base, at the summed distance.
    GkOffsetSurface* second = nullptr;
    // With the flag at 0 the first offset stays with its holder, so the result must not share its
    // base. The distances add up to 2.0 + 0.5 = 2.5 in one offset instead of nesting.
    ASSERT_EQ(1000, QxKalyxOffsetSurface(ctx, first, 0, 0.5, second));
    std::unique_ptr<GkOffsetSurface> heldSecond(second);
    EXPECT_NE(first, second);
    EXPECT_NE(plane, second->GetBaseSurface());
    EXPECT_EQ(2.5, second->GetOffsetDistance());
    EXPECT_EQ(2.0, first->GetOffsetDistance());
    GkVector3d p;
    ASSERT_EQ(1000, second->EvaluatePoint(GkVector2d(1, 1), p));
    // The plane lies at z = 0, so the height is the offset distance. The absolute value leaves
    // open which side the normal points to.
    EXPECT_NEAR(2.5, std::fabs(p.z), 1e-12);

    // Owned: the offset itself, its distance moved.
    GkOffsetSurface* same = nullptr;
    ASSERT_EQ(1000, QxKalyxOffsetSurface(ctx, first, 1, -3.0, same));
    // The same object comes back at 2.0 - 3.0 = -1.0, so it must not get a second holder: the
    // first one already deletes it.
    EXPECT_EQ(first, same);
    EXPECT_EQ(-1.0, first->GetOffsetDistance());
}

TEST(QxKalyxGeometry, InvertingSwapsParametersAndNegatesAnOffset)
{
    GkOffsetSurface* offset = nullptr;
    ASSERT_EQ(1000, QxKalyxOffsetSurface(ctx, UnitPlane(), 1, 2.0, offset));
    std::unique_ptr<GkOffsetSurface> held(offset);
    GkVector3d before, after;
    // Inverting exchanges u and v, so (1, 3) before corresponds to (3, 1) after. The exchange also
    // turns the base normal round, and only a negated distance keeps the offset on its side: -2
    // along the opposite normal is 2 along the old one.
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(1, 3), before));
    ASSERT_EQ(1000, InvertGkSurface(*offset));
    EXPECT_EQ(-2.0, offset->GetOffsetDistance());
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(3, 1), after));
    EXPECT_NEAR(before.x, after.x, 1e-12);
    EXPECT_NEAR(before.y, after.y, 1e-12);
    EXPECT_NEAR(before.z, after.z, 1e-12); // the same place, the normal turned round

    std::unique_ptr<GkPlane> plane(UnitPlane());
    ASSERT_EQ(1000, InvertGkSurface(*plane));
    ASSERT_EQ(1000, plane->EvaluatePoint(GkVector2d(3, 1), after));
    EXPECT_NEAR(1.0, after.x, 1e-12);
    EXPECT_NEAR(3.0, after.y, 1e-12);
}

TEST(QxKalyxGeometry, CopiesAndReversals)
{
    GkBSplineCurve* line = nullptr;
    // The z coordinate runs from 0 to 3 along the line, so it tells which end a curve starts from.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 2, 3), line, 0));
    std::unique_ptr<GkBSplineCurve> held(line);
    GkCurve* copy = nullptr;
    ASSERT_EQ(1000, QxCopyGkCurve(ctx, *line, copy));
    std::unique_ptr<GkCurve> heldCopy(copy);
    ASSERT_NE(static_cast<GkCurve*>(line), copy);
    GkVector3d start;
    ASSERT_EQ(1000, ReverseGkCurve(*copy));
    // The interval is asked for again after a reversal, so the check does not assume that the
    // parameter range stays the same.
    ASSERT_EQ(1000, copy->EvaluatePoint(copy->GetNaturalInterval().GetMin(), start));
    EXPECT_NEAR(3.0, start.z, 1e-12);
    ASSERT_EQ(1000, ReverseGkCurve(*copy));
    ASSERT_EQ(1000, copy->EvaluatePoint(copy->GetNaturalInterval().GetMin(), start));
    EXPECT_NEAR(0.0, start.z, 1e-12);
    // The original is untouched by the copy's reversals.
    ASSERT_EQ(1000, line->EvaluatePoint(line->GetNaturalInterval().GetMax(), start));
    EXPECT_NEAR(3.0, start.z, 1e-12);

    std::unique_ptr<GkPlane> plane(UnitPlane());
    GkSurface* surfaceCopy = nullptr;
    ASSERT_EQ(1000, QxCopyGkSurface(ctx, *plane, surfaceCopy));
    std::unique_ptr<GkSurface> heldSurface(surfaceCopy);
    ASSERT_NE(static_cast<GkSurface*>(plane.get()), surfaceCopy);
    GkVector3d p;
    ASSERT_EQ(1000, surfaceCopy->EvaluatePoint(GkVector2d(2, 1), p));
    EXPECT_NEAR(2.0, p.x, 1e-12);
}

TEST(QxKalyxGeometry, DebuggingLoggersNestAndNothingIsRegisteredAtFirst)
{
    // Holds only while nothing earlier in the same process leaves a hook registered.
    EXPECT_EQ(nullptr, GetDebuggingCadExportInterface());
    EXPECT_EQ(nullptr, GetDebuggingMessageLoggerInterface());
    StepTestLogger a, b;
    {
        // The scope registers the logger and its end brings back the one before, so the blocks
        // have to close in reverse order: b gives way to a, then a to none.
        QxSetDebuggingMessageLogger outer(&a);
        {
            QxSetDebuggingMessageLogger inner(&b);
            EXPECT_EQ(&b, GetDebuggingMessageLoggerInterface());
        }
        EXPECT_EQ(&a, GetDebuggingMessageLoggerInterface());
    }
    EXPECT_EQ(nullptr, GetDebuggingMessageLoggerInterface());
    QxDebuggingCadExportFunction const none = nullptr;
    SetDebuggingCadExportInterface(none);
    EXPECT_EQ(nullptr, GetDebuggingCadExportInterface());
}

TEST(QxKalyxGeometry, SurfaceToNeutralIsANurbsSurfaceWithoutTheAnalyticOption)
{
    std::unique_ptr<GkPlane> plane(UnitPlane());
    QxSpxStack workspace;
    QxKalyxToSpxObject converter(workspace(), 1e-6);
    QxSpxSurface* result = nullptr;
    ASSERT_EQ(1000, converter.ConvertGkSurface(plane.get(), result));
    std::unique_ptr<QxSpxSurface> held(result);
    EXPECT_TRUE(result->NurbsParameterizationCorrect());
    // The plane carries a finite extent of 4 by 3, and the neutral surface must keep to it.
    EXPECT_FALSE(result->IsInfinite());
}

TEST(QxKalyxGeneric, PointsConvertBothWaysAndAdd)
{
    point const p = QxMakePoint(1.5, -2.0, 3.25);
    GkVector3d const v = QxConvertPoint(p);
    // The coordinates are exact in binary, so the conversions can be compared without a tolerance.
    EXPECT_EQ(1.5, v.x);
    EXPECT_EQ(-2.0, v.y);
    EXPECT_EQ(3.25, v.z);
    point const back = QxConvertVector(QxConvertVector(p));
    EXPECT_EQ(3.25, back.z);
    point const q = QxConvertPoint(GkVector3d(4, 5, 6));
    point const sum = p + q;
    EXPECT_EQ(5.5, sum.x);
    EXPECT_EQ(3.0, sum.y);
    EXPECT_EQ(9.25, sum.z);
}

TEST(QxKalyxGeneric, TheTextAttributeHoldsItsTextAsCharacters)
{
    QxKalyxStringAttribute* name = new (ctx) QxKalyxStringAttribute(9501, GK_ATTR_COPY_DELETE);
    std::unique_ptr<QxKalyxStringAttribute> held(name);
    // Three numbers are kept apart: the type of the attribute class, a kind it also answers to,
    // and the attribute's own number 9501, which its copy must keep.
    EXPECT_EQ(12951, name->GetType());
    EXPECT_TRUE(name->IsKindOf(12070));
    EXPECT_EQ(0u, name->GetNumCharacterElements());
    ASSERT_EQ(1000, name->SetValue("Face 7"));
    EXPECT_TRUE(name->GetValue() == "Face 7");
    // The count leaves out a terminating zero: "Face 7" has six characters and the last is at
    // index 5.
    EXPECT_EQ(6u, name->GetNumCharacterElements());
    EXPECT_EQ('7', name->GetCharacterElementsAddress()[5]);
    std::unique_ptr<GkAttribute> copy(name->MakeCopy(ctx));
    // Must hold before the cast below, which does not check the type itself.
    ASSERT_TRUE(copy->IsKindOf(12951));
    EXPECT_EQ(9501u, copy->GetAttributeID());
    EXPECT_TRUE(static_cast<QxKalyxStringAttribute*>(copy.get())->GetValue() == "Face 7");
}
