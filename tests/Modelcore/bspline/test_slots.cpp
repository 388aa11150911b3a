// The slots that the B-spline curve and the conic append after the curve
// interface's 72, and the type ids of the family.

#include "BSplineTestSupport.h"

#include "GkCircle.h"
#include "GkConic.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkParabola.h"

using namespace bspline_tests;

namespace {

// Pins the virtual table layout, the object size and the type ids of the curve family. Slots count
// from 0, so the interface's 72 operations end at 71, and the B-spline curve and the conic both
// append from 72. Inserting or reordering a virtual function shifts the slots behind it and fails
// these checks. The last test builds real objects, because the ids are asked of instances.
TEST(BSplineSlots, AppendedOperationsFollowTheCurveInterface)
{
    EXPECT_EQ(24, SlotOf(&GkCurve::Evaluate));
    EXPECT_EQ(71, SlotOf(&GkCurve::DrawPolygon));
    EXPECT_EQ(72, SlotOf(&GkBSplineCurve::CalculateContinuities));
    EXPECT_EQ(73, SlotOf(&GkBSplineCurve::EditEndPoint));
    EXPECT_EQ(74, SlotOf(&GkBSplineCurve::GetEnds));
    EXPECT_EQ(75, SlotOf(&GkBSplineCurve::GetNumberControlPoints));
    EXPECT_EQ(76, SlotOf(&GkBSplineCurve::GetSTEPInterval));
    EXPECT_EQ(77, SlotOf(&GkBSplineCurve::SetFromQdNurb));
    EXPECT_EQ(78, SlotOf(&GkBSplineCurve::SetQdNurbPointer));
    EXPECT_EQ(79, SlotOf(&GkBSplineCurve::SnapInsideInterval));
    // Overrides take the base's slots.
    EXPECT_EQ(24, SlotOf(&GkLine::Evaluate));
    // GetEnds got 74 in GkBSplineCurve; a line version with another signature would take a new
    // slot instead of this one.
    EXPECT_EQ(74, SlotOf(&GkLine::GetEnds));
    EXPECT_EQ(78, SlotOf(&GkEllipse::SetQdNurbPointer));
    EXPECT_EQ(76, SlotOf(&GkParabola::GetSTEPInterval));
    EXPECT_EQ(76, SlotOf(&GkHyperbola::GetSTEPInterval));
}

TEST(BSplineSlots, ConicAppendsThree)
{
    // These numbers overlap the B-spline ones, where 72 is CalculateContinuities, so a slot number
    // means nothing without its class.
    EXPECT_EQ(72, SlotOf(&GkConic::IntersectImplicitConic));
    EXPECT_EQ(73, SlotOf(&GkConic::ComputeImplicitEquation));
    EXPECT_EQ(74, SlotOf(&GkConic::Transform2D));
    EXPECT_EQ(24, SlotOf(&GkConic::Evaluate));
}

// The pointer and ints take 8 + 3 * 4 = 20 bytes; the final 4 pad that to 24, a multiple of the
// pointer's 8.
TEST(BSplineSlots, FieldsFollowTheCurveFields)
{
    // The record pointer, then three 32-bit ints.
    EXPECT_EQ(sizeof(GkCurve) + 8 + 3 * 4 + 4, sizeof(GkBSplineCurve));
}

TEST(BSplineSlots, TypeIds)
{
    GkContext ctx(1000, 200, 200, 200);
    ReportCapture reports; // parabola and hyperbola records come later
    GkParabola* parabola = nullptr;
    GkParabola::CreateCanonical(ctx, GkAxis2Placement(), 1.0, parabola);
    GkHyperbola* hyperbola = nullptr;
    GkHyperbola::CreateCanonical(ctx, GkAxis2Placement(), 1.0, 2.0, hyperbola);
    GkConic* conic = new (ctx) GkConic(GK_CONIC_ELLIPSE, 1.0, 1.0);
    EXPECT_EQ(14023, parabola->GetType());
    EXPECT_TRUE(parabola->IsKindOf(14033));
    EXPECT_EQ(0, parabola->IsBounded());
    EXPECT_EQ(GK_BSPLINE_FORM_PARABOLIC_ARC, parabola->GetCurveForm());
    EXPECT_EQ(14024, hyperbola->GetType());
    EXPECT_EQ(1, hyperbola->IsBounded());
    EXPECT_EQ(GK_BSPLINE_FORM_HYPERBOLIC_ARC, hyperbola->GetCurveForm());
    EXPECT_EQ(14020, conic->GetType());
    EXPECT_TRUE(conic->IsKindOf(14001));
    // The parabola answers to 14033 and the plain conic does not, so this id separates them.
    EXPECT_FALSE(conic->IsKindOf(14033));
    EXPECT_EQ(2UL, conic->GetDim());
    delete parabola;
    delete hyperbola;
    delete conic;
}

} // namespace
