// The virtual slot order of the curve classes is a binary contract with the
// exchange library: these tests read each operation's slot from its member
// pointer (Itanium ABI on LP64: a virtual member pointer holds 1 + 8 x slot).

#include "GkCompositeCurve.h"
#include "GkCurve.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Inserting, removing or moving a virtual function shifts the slots after it, so the first failing
// line points near the change. The numbers are fixed by the contract: when a check fails, the
// class declaration has to be put back in order, not the number adjusted here.
TEST(GkCurveSlots, EveryOperationInItsFixedSlot)
{
    // 0 and 1 are the complete and the deleting destructor.
    EXPECT_SLOT(2, &GkCurve::Notify);
    EXPECT_SLOT(3, &GkCurve::GetType);
    EXPECT_SLOT(4, &GkCurve::IsKindOf);
    EXPECT_SLOT(5, &GkCurve::Dump);
    EXPECT_SLOT(6, &GkCurve::AssertValid);
    EXPECT_SLOT(7, &GkCurve::AdjustSTEPInterval);
    EXPECT_SLOT(8, &GkCurve::ApproximateCurve);
    EXPECT_SLOT(9, &GkCurve::ApproximateLength);
    EXPECT_SLOT(10, &GkCurve::CalculateBoundingBox);
    EXPECT_SLOT(11, &GkCurve::ConvertTFromNURBSToSTEP);
    EXPECT_SLOT(12, &GkCurve::ConvertTFromSTEPToNURBS);
    EXPECT_SLOT(13, &GkCurve::ConvertTo2D);
    EXPECT_SLOT(14, &GkCurve::ConvertTo3D);
    EXPECT_SLOT(15, &GkCurve::Copy);
    EXPECT_SLOT(16, &GkCurve::CreateAnalyticCurve);
    EXPECT_SLOT(17, &GkCurve::CreateMirrorCurve);
    EXPECT_SLOT(18, &GkCurve::CreatePlaneProjection);
    EXPECT_SLOT(19, &GkCurve::CurveMaxDistanceBetween);
    EXPECT_SLOT(20, &GkCurve::CreateNonRationalNurb);
    EXPECT_SLOT(21, &GkCurve::DropPointSTEP);
    EXPECT_SLOT(22, &GkCurve::DropPoint);
    EXPECT_SLOT(23, &GkCurve::DropPointFast);
    // As a worked case, the member pointer of slot 24 holds 1 + 8 x 24 = 193: the function's entry
    // lies 192 bytes into the table and the added 1 marks the pointer as virtual.
    EXPECT_SLOT(24, &GkCurve::Evaluate);
    EXPECT_SLOT(25, &GkCurve::EvaluatePoint);
    EXPECT_SLOT(26, &GkCurve::Evaluate1stApprox);
    EXPECT_SLOT(27, &GkCurve::EvaluatePointNormalized);
    EXPECT_SLOT(28, &GkCurve::EvaluateSTEP);
    EXPECT_SLOT(29, &GkCurve::GetDegree);
    EXPECT_SLOT(30, &GkCurve::GetDim);
    EXPECT_SLOT(31, &GkCurve::GetKnots);
    EXPECT_SLOT(32, &GkCurve::GetNaturalInterval);
    EXPECT_SLOT(33, &GkCurve::GetNumberNaturalKnots);
    EXPECT_SLOT(34, &GkCurve::GetOwner);
    EXPECT_SLOT(35, &GkCurve::GlobalPropertyAnalysis);
    EXPECT_SLOT(36, &GkCurve::GlobalCurveIntersect);
    EXPECT_SLOT(37, &GkCurve::GlobalCurveSelfIntersect);
    EXPECT_SLOT(38, &GkCurve::GlobalCurveSolve);
    EXPECT_SLOT(39, &GkCurve::GlobalPointSolve);
    EXPECT_SLOT(40, &GkCurve::GlobalPointSolveSTEP);
    EXPECT_SLOT(41, &GkCurve::GetNullSegments);
    EXPECT_SLOT(42, &GkCurve::HasNullSegments);
    EXPECT_SLOT(43, &GkCurve::IntersectWithEllipse);
    EXPECT_SLOT(44, &GkCurve::IntersectWithLine);
    EXPECT_SLOT(45, &GkCurve::IsAnalytic);
    EXPECT_SLOT(46, &GkCurve::IsBounded);
    EXPECT_SLOT(47, &GkCurve::IsClosed);
    EXPECT_SLOT(48, &GkCurve::IsDegenerate);
    EXPECT_SLOT(49, &GkCurve::IsLine);
    EXPECT_SLOT(50, &GkCurve::IsPeriodic);
    EXPECT_SLOT(51, &GkCurve::IsPlanar);
    EXPECT_SLOT(52, &GkCurve::IsRational);
    EXPECT_SLOT(53, &GkCurve::IsOnPlane);
    EXPECT_SLOT(54, &GkCurve::Length);
    EXPECT_SLOT(55, &GkCurve::LocalPropertyAnalysis);
    EXPECT_SLOT(56, &GkCurve::LocalCurveIntersect);
    EXPECT_SLOT(57, &GkCurve::LocalCurveSolve);
    EXPECT_SLOT(58, &GkCurve::LocalPointSolve);
    EXPECT_SLOT(59, &GkCurve::MakeNurb);
    EXPECT_SLOT(60, &GkCurve::PassesValidityCheck);
    EXPECT_SLOT(61, &GkCurve::ReverseParameterization);
    EXPECT_SLOT(62, &GkCurve::EditParameterization);
    EXPECT_SLOT(63, &GkCurve::SimpleCoincidenceChecker);
    EXPECT_SLOT(64, &GkCurve::STEPInversion);
    EXPECT_SLOT(65, &GkCurve::Tessellate);
    EXPECT_SLOT(66, &GkCurve::Transform);
    EXPECT_SLOT(67, &GkCurve::Trim);
    EXPECT_SLOT(68, &GkCurve::WriteToFile);
    EXPECT_SLOT(69, &GkCurve::DrawAt);
    EXPECT_SLOT(70, &GkCurve::Draw);
    // The last slot of the base class. With the two destructors in 0 and 1 the table has 72
    // entries, so the first virtual function that a derived class adds lands in 72.
    EXPECT_SLOT(71, &GkCurve::DrawPolygon);
}

// SlotOf answers -1 for a member that is not virtual. Making one of these virtual would give it a
// slot of its own and could push later functions out of theirs.
TEST(GkCurveSlots, NonVirtualOperationsTakeNoSlot)
{
    EXPECT_EQ(-1, SlotOf(&GkCurve::EvaluateGeometric));
    EXPECT_EQ(-1, SlotOf(&GkCurve::SetOwner));
}

TEST(GkCurveSlots, CompositeAppendsIsClosedAfterTheCurveSlots)
{
    // IsClosed is overloaded, so the cast is needed to say which one is meant. The form without
    // arguments is new in the composite and takes the first slot after the base class.
    EXPECT_SLOT(72, static_cast<int (GkCompositeCurve::*)() const>(&GkCompositeCurve::IsClosed));
    // Overriding keeps the base slots.
    EXPECT_SLOT(47, static_cast<int (GkCompositeCurve::*)(const GkExtent1d&, double) const>(
                        &GkCompositeCurve::IsClosed));
    EXPECT_SLOT(66, &GkCompositeCurve::Transform);
    EXPECT_SLOT(70, &GkCompositeCurve::Draw);
}

} // namespace
