// The virtual slot order of the surface classes: the exchange library derives
// from them, so every operation must keep its place in the table.

#include "GkBSplineSurface.h"
#include "GkSurface.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the expected table. The position of a row carries the expected slot, so the struct
// holds only what was measured and a label for it.
struct Slot {
    // Printed when the row's check fails. The comparison never uses it, so a label that differs
    // from its method would only mislead the reader of the failure.
    std::string name;
    // The slot that SlotOf reports for the method, filled in when the table is built and not
    // written by hand.
    long index;
};

} // namespace

// Walks the whole surface table in order. Inserting a virtual in the middle moves each later
// method by one, so the first name reported marks the place of the change, while two swapped
// methods fail on their own two rows only.
TEST(SurfaceSlots, SurfaceTableMatchesTheBindingOrder)
{
    typedef GkSurface S;
    // The rows must stand in slot order, because the loop below derives the expected number from
    // the row's position. Sorting or grouping them would break the test although the class had not
    // changed.
    std::vector<Slot> const expected = {
        {"Notify", SlotOf(&S::Notify)},
        {"GetType", SlotOf(&S::GetType)},
        {"IsKindOf", SlotOf(&S::IsKindOf)},
        {"Dump", SlotOf(&S::Dump)},
        {"AssertValid", SlotOf(&S::AssertValid)},
        {"AdjustSTEPUVDomain", SlotOf(&S::AdjustSTEPUVDomain)},
        {"Area", SlotOf(&S::Area)},
        {"CalculateBoundingBox", SlotOf(&S::CalculateBoundingBox)},
        {"CalculateContinuities", SlotOf(&S::CalculateContinuities)},
        {"CoincidenceCheck", SlotOf(&S::CoincidenceCheck)},
        {"ConvertUVFromSTEPToNURBS", SlotOf(&S::ConvertUVFromSTEPToNURBS)},
        {"ConvertUVFromNURBSToSTEP", SlotOf(&S::ConvertUVFromNURBSToSTEP)},
        {"Copy", SlotOf(&S::Copy)},
        {"CopyAndAddAnalytics", SlotOf(&S::CopyAndAddAnalytics)},
        {"CreateIsoParametricCurve", SlotOf(&S::CreateIsoParametricCurve)},
        {"CreateMirrorSurface", SlotOf(&S::CreateMirrorSurface)},
        {"CreateOffsetSurface", SlotOf(&S::CreateOffsetSurface)},
        {"CreateParallelProjectionCurves", SlotOf(&S::CreateParallelProjectionCurves)},
        {"CreatePlanarSectionCurves", SlotOf(&S::CreatePlanarSectionCurves)},
        {"CreateSilhouetteCurves", SlotOf(&S::CreateSilhouetteCurves)},
        {"CreateSurfaceRay", SlotOf(&S::CreateSurfaceRay)},
        // The whole-domain DropCurve is a non-virtual overload: name the slot's type.
        {"DropCurve", SlotOf(static_cast<long (S::*)(const GkContext&, const GkExtent2d&, const GkBSplineCurve&,
                                                     const GkExtent1d&, double, double&, double&,
                                                     GkTA<GkBSplineCurve*>&) const>(&S::DropCurve))},
        {"DropPointFast", SlotOf(&S::DropPointFast)},
        {"DropPointsToTangentPlane", SlotOf(&S::DropPointsToTangentPlane)},
        {"DropVectors", SlotOf(&S::DropVectors)},
        {"EvaluateNormal", SlotOf(&S::EvaluateNormal)},
        {"EvaluateNormalApprox", SlotOf(&S::EvaluateNormalApprox)},
        {"Evaluate", SlotOf(&S::Evaluate)},
        {"EvaluateSimple", SlotOf(&S::EvaluateSimple)},
        {"EvaluateNormalAtSingularity", SlotOf(&S::EvaluateNormalAtSingularity)},
        {"EvaluateGeometric", SlotOf(&S::EvaluateGeometric)},
        {"EvaluateNormalSection", SlotOf(&S::EvaluateNormalSection)},
        {"EvaluateApprox1stDerivatives", SlotOf(&S::EvaluateApprox1stDerivatives)},
        {"EvaluatePoint", SlotOf(&S::EvaluatePoint)},
        {"EvaluateSTEP", SlotOf(&S::EvaluateSTEP)},
        {"EvaluateSTEPPoint", SlotOf(&S::EvaluateSTEPPoint)},
        {"FindKnotsByMaxContinuity", SlotOf(&S::FindKnotsByMaxContinuity)},
        {"FindSingularities", SlotOf(&S::FindSingularities)},
        {"GetDegree", SlotOf(&S::GetDegree)},
        {"GetDomainWithContinuity", SlotOf(&S::GetDomainWithContinuity)},
        {"GetKnots", SlotOf(&S::GetKnots)},
        {"GetNaturalUVDomain", SlotOf(&S::GetNaturalUVDomain)},
        {"GetSTEPUVDomain", SlotOf(&S::GetSTEPUVDomain)},
        {"GetOwner", SlotOf(&S::GetOwner)},
        {"GlobalCurveIntersect", SlotOf(&S::GlobalCurveIntersect)},
        {"GlobalCurveSolve", SlotOf(&S::GlobalCurveSolve)},
        {"GlobalLineIntersect", SlotOf(&S::GlobalLineIntersect)},
        {"GlobalPointSolve", SlotOf(&S::GlobalPointSolve)},
        {"GlobalPointSolveSTEP", SlotOf(&S::GlobalPointSolveSTEP)},
        {"GlobalSurfaceIntersect", SlotOf(&S::GlobalSurfaceIntersect)},
        {"GlobalSurfaceSolve", SlotOf(&S::GlobalSurfaceSolve)},
        {"LiftCurve", SlotOf(&S::LiftCurve)},
        {"LocalCurveIntersect", SlotOf(&S::LocalCurveIntersect)},
        {"LocalCurveSolve", SlotOf(&S::LocalCurveSolve)},
        {"LocalLineIntersect", SlotOf(&S::LocalLineIntersect)},
        {"LocalPointSolve", SlotOf(&S::LocalPointSolve)},
        {"LocalSurfaceIntersect", SlotOf(&S::LocalSurfaceIntersect)},
        {"LocalSurfaceSolve", SlotOf(&S::LocalSurfaceSolve)},
        {"LocalSurfaceSurfaceIntersect", SlotOf(&S::LocalSurfaceSurfaceIntersect)},
        {"IsBounded", SlotOf(&S::IsBounded)},
        {"IsClosed", SlotOf(&S::IsClosed)},
        {"IsPeriodic", SlotOf(&S::IsPeriodic)},
        {"IsParallelToVector", SlotOf(&S::IsParallelToVector)},
        {"IsSingularity", SlotOf(&S::IsSingularity)},
        {"IntersectWithPlane", SlotOf(&S::IntersectWithPlane)},
        {"PassesValidityCheck", SlotOf(&S::PassesValidityCheck)},
        {"Reverse", SlotOf(&S::Reverse)},
        {"Reparameterize", SlotOf(&S::Reparameterize)},
        {"SimpleCoincidenceChecker", SlotOf(&S::SimpleCoincidenceChecker)},
        {"SplitAt", SlotOf(&S::SplitAt)},
        {"SwapUV", SlotOf(&S::SwapUV)},
        {"Transform", SlotOf(&S::Transform)},
        {"TrimWithDomain", SlotOf(&S::TrimWithDomain)},
        {"UnionCoincidenceDomains", SlotOf(&S::UnionCoincidenceDomains)},
        {"WriteToFile", SlotOf(&S::WriteToFile)},
        {"OutputGraphics", SlotOf(&S::OutputGraphics)},
        {"DrawUV", SlotOf(&S::DrawUV)},
        {"Draw", SlotOf(&S::Draw)},
        {"DrawPolygon", SlotOf(&S::DrawPolygon)},
    };
    // The loop only visits rows that exist, so a row lost from the end would go unnoticed without
    // this count. It is an ASSERT because positions mean nothing once the table has the wrong
    // length.
    ASSERT_EQ(79u, expected.size());
    // The list starts at slot 2, as slots 0 and 1 have no row: Notify is row 0 and must be in slot
    // 2, DropCurve is row 21 and must be in slot 23.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ((long)i + 2, expected[i].index) << expected[i].name;
    // The anchors other families count from.
    EXPECT_EQ(29, SlotOf(&S::Evaluate));
    // Written as plain numbers on purpose of the check: a virtual and its row added together at
    // the same place would satisfy the loop, but not these. EvaluatePoint is row 33, and 33 + 2 =
    // 35.
    EXPECT_EQ(35, SlotOf(&S::EvaluatePoint));
    // The last base slot, 79 rows + 1 = 80. A virtual appended to the base after it would push the
    // B-spline additions in the next test up by one.
    EXPECT_EQ(80, SlotOf(&S::DrawPolygon));
}

// Reads the slots through the derived class. An override keeps the slot of the base method,
// whereas a virtual whose signature no longer matches the base gets a new slot after the inherited
// ones.
TEST(SurfaceSlots, BSplineSurfaceAppendsFiveAndKeepsTheBase)
{
    typedef GkBSplineSurface B;
    // The same numbers as in the base table, sampled near the start, the middle and the end.
    EXPECT_EQ(29, SlotOf(&B::Evaluate));
    EXPECT_EQ(43, SlotOf(&B::GetNaturalUVDomain));
    EXPECT_EQ(80, SlotOf(&B::DrawPolygon));
    // The first slot after DrawPolygon, 80 + 1. The five additions run on without a gap to 85, so
    // their declaration order matters as much as that of the base.
    EXPECT_EQ(81, SlotOf(&B::CalculatePartialNetValues));
    EXPECT_EQ(82, SlotOf(&B::DegreeElevate));
    EXPECT_EQ(83, SlotOf(&B::DegreeReduction));
    EXPECT_EQ(84, SlotOf(&B::MakeNurb));
    EXPECT_EQ(85, SlotOf(&B::STEPInversion));
}

// Checks one method per class as a sample, not the full tables, so a change behind the sampled
// slot would not show here.
TEST(SurfaceSlots, SolversAndEquationObjectsKeepTheirBasesSlots)
{
    EXPECT_EQ(3, SlotOf(&GkSPGlobalSolver::BranchMayContainAnswers));
    EXPECT_EQ(7, SlotOf(&GkSPGlobalSolver::LocalSolve));
    // The point, curve and surface variants must agree on slot 7 for LocalSolve, so that a call
    // made through that slot reaches the right method in each.
    EXPECT_EQ(7, SlotOf(&GkCSGlobalSolver::LocalSolve));
    EXPECT_EQ(7, SlotOf(&GkSSGlobalSolver::LocalSolve));
    EXPECT_EQ(7, SlotOf(&GkCSIGlobalSolver::LocalSolve));
    EXPECT_EQ(3, SlotOf(&GkLSIGlobalSolver::BranchMayContainAnswers));
    // Slot 2 is the first after the two leading ones, the same place that Notify has in the
    // surface table. A virtual declared ahead of Evaluate would move it.
    EXPECT_EQ(2, SlotOf(&GkFindPSNormalENFO::Evaluate));
    EXPECT_EQ(2, SlotOf(&GkSSSIntersectENFO::Evaluate));
    EXPECT_EQ(2, SlotOf(&GkCSIntersectENFO::Evaluate));
    EXPECT_EQ(2, SlotOf(&GkAreaIFEO::Evaluate));
    EXPECT_EQ(2, SlotOf(&GkIsoCurveLengthIFEO::Evaluate));
}

// Compares sizes only. With 8-byte pointers the B-spline part adds 8 + 3 * 4 + 4 = 24 bytes, the
// last 4 being padding up to a multiple of 8. A fourth 4-byte field could fill that padding, and
// fields of equal size could trade places, without changing the sum.
TEST(SurfaceSlots, FieldsFollowTheObjectBase)
{
    // The B-spline fields: record, then three 4-byte values.
    EXPECT_EQ(sizeof(GkSurface) + sizeof(void*) + 3 * sizeof(int32_t) + 4, sizeof(GkBSplineSurface));
}
