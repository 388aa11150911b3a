// The procedural curve classes: type ids and what their constructors keep.

#include "CurveTestCurves.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkDeformedCurve.h"
#include "GkHermiteCurve.h"
#include "GkOffsetCurve.h"
#include "GkProjectedCurve.h"
#include "GkSurfaceCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

using namespace curve_tests;

namespace {

// Checks the curves built on other curves or on given points: offset, deformed, projected,
// Hermite, composite and surface curves. Most tests construct one from simple line pieces and read
// back its type ids, interval, knots, segments or dump text, with little evaluation. Ownership
// divides them. The offset, deformed and projected curves are given a base that lives on the
// stack, while composite and surface curves delete their members, so those members are allocated
// through a GkContext. The deformer here shifts points by 1 in z, which makes the recorded
// deformation exactly 1.
class ShiftDeformer : public GkSpaceDeformer {
public:
    GkVector3d DeformPoint(const GkVector3d& p) override { return p + GkVector3d(0, 0, 1); }
};

TEST(GkCurveFamilies, TypeIdsAndKinds)
{
    PieceCurve base(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    GkOffsetCurve offset(3, base, GkExtent1d(0, 1), GkVector3d(0, 0, 2), 1.0);
    ShiftDeformer deformer;
    GkDeformedCurve deformed(3, base, GkExtent1d(0, 1), &deformer);
    GkProjectedCurve projected;
    GkHermiteCurve hermite(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0), 3);
    struct Case {
        const GkCurve* curve;
        long type;
    } const cases[] = {{&offset, 14036}, {&deformed, 14036}, {&projected, 14037}, {&hermite, 14034}};
    // Every curve answers to its own id and to 14001, the id of a bare GkCurve. The id 14033
    // belongs to none of them, so a kind test that always says yes would fail.
    for (auto const& c : cases) {
        EXPECT_EQ(c.type, c.curve->GetType());
        EXPECT_EQ(1, c.curve->IsKindOf(c.type));
        EXPECT_EQ(1, c.curve->IsKindOf(14001));
        EXPECT_EQ(1, c.curve->IsKindOf(12060));
        EXPECT_EQ(0, c.curve->IsKindOf(14033));
    }
    // The offset and the deformed curve share their id.
    EXPECT_EQ(1, deformed.IsKindOf(14036));
    EXPECT_EQ(1, offset.IsKindOf(14036));
    EXPECT_EQ(3u, projected.GetDim());
}

TEST(GkCurveFamilies, OffsetNormalIsMadeUnitAndKnotsAreTheBase)
{
    PieceCurve base(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1), {0.0, 0.25, 1.0});
    // The normal is given with length 2 and must come back with length 1. The interval [0.5, 1] is
    // narrower than the base's [0, 1].
    GkOffsetCurve offset(3, base, GkExtent1d(0.5, 1), GkVector3d(0, 0, 2), 1.0);
    EXPECT_EQ(GkVector3d(0, 0, 1), offset.GetNormal());
    EXPECT_EQ(0.5, offset.GetNaturalInterval().GetMin());
    GkTA<double> knots(0, nullptr, 0);
    // The knots are not cut to the offset's own interval: 0 and 0.25 are listed although it starts
    // at 0.5. A null second argument means that no multiplicities are wanted.
    EXPECT_EQ(1000, offset.GetKnots(knots, nullptr));
    ASSERT_EQ(3u, knots.GetSize());
    EXPECT_EQ(0.25, knots[1]);
}

TEST(GkCurveFamilies, DeformerIsResetAndChecked)
{
    PieceCurve base(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    ShiftDeformer deformer;
    // This leaves a maximum of 1 in the deformer before the curve exists. If the constructor did
    // not reset it, the first check against 0.5 would answer 1.
    deformer.DeformPointAndSetMaxDeform(GkVector3d(0, 0, 0));
    GkDeformedCurve deformed(3, base, GkExtent1d(0, 1), &deformer);
    EXPECT_EQ(0, deformed.CheckDeformationMagnitude(0.5));
    deformer.DeformPointAndSetMaxDeform(GkVector3d(0, 0, 0));
    // The deformer is shared, not copied, so a deformation made directly on it is seen through the
    // curve: 1 exceeds 0.5 but not 1.5.
    EXPECT_EQ(1, deformed.CheckDeformationMagnitude(0.5));
    EXPECT_EQ(0, deformed.CheckDeformationMagnitude(1.5));
}

TEST(GkCurveFamilies, ProjectedCurveTakesTheBaseInterval)
{
    PieceCurve base(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(2, 5));
    GkProjectedCurve projected;
    projected.SetCanonical(base, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GK_PROJECTION_PARALLEL);
    EXPECT_EQ(2.0, projected.GetNaturalInterval().GetMin());
    EXPECT_EQ(5.0, projected.GetNaturalInterval().GetMax());
}

TEST(GkCurveFamilies, HermiteBezierPoints)
{
    // The arguments are start point, start tangent, end point, end tangent. The inner Bezier
    // points lie a third of a tangent from the ends: (0,0,0) + (3,0,0)/3 = (1,0,0) and (1,1,0) -
    // (0,3,0)/3 = (1,0,0), so here they coincide.
    GkHermiteCurve hermite(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 3, 0), 3);
    GkVector3d b0, b1, b2, b3;
    hermite.GetBezierPoints(b0, b1, b2, b3);
    EXPECT_EQ(GkVector3d(0, 0, 0), b0);
    EXPECT_EQ(GkVector3d(1, 0, 0), b1);
    EXPECT_EQ(GkVector3d(1, 0, 0), b2);
    EXPECT_EQ(GkVector3d(1, 1, 0), b3);
    EXPECT_EQ(0.0, hermite.GetNaturalInterval().GetMin());
    EXPECT_EQ(1.0, hermite.GetNaturalInterval().GetMax());
}

TEST(GkCurveFamilies, CompositeBreakValuesAndSegments)
{
    GkContext context{1000, 200, 200, 200};
    Piece const piece = Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    // Each block needs new curves, because deleting a composite deletes the curves it was given.
    auto makeCurves = [&](GkTA<GkCurve*>& curves) {
        for (int i = 0; i < 3; ++i)
            curves.Add(new (context) PieceCurve(piece, GkExtent1d(0, 1)));
    };
    double b[3] = {0.1, 0.2, 0.3};
    GkTA<double> breaks(3, b, 3);
    int s[3] = {1, 0, 1};
    GkTA<int> senses(3, s, 3);
    {
        GkTA<GkCurve*> curves(0, nullptr, 0);
        makeCurves(curves);
        GkCompositeCurve* open = new (context) GkCompositeCurve(3, curves, 0, &senses, &breaks);
        EXPECT_EQ(14032, open->GetType());
        EXPECT_EQ(1, open->IsKindOf(14001));
        EXPECT_EQ(0, open->IsClosed());
        ASSERT_EQ(3u, open->GetNumSegments());
        // An open composite has no break before its first segment, and 1e20 marks that. Otherwise
        // segment i runs from break i-1 to break i, so 0.1 ends segment 0 and starts segment 1.
        EXPECT_EQ(1e20, open->GetCurveSegment(0)->m_dStartBreak);
        EXPECT_EQ(0.1, open->GetCurveSegment(0)->m_dEndBreak);
        EXPECT_EQ(0.1, open->GetCurveSegment(1)->m_dStartBreak);
        EXPECT_EQ(0, open->GetCurveSegment(1)->m_bSameSense);
        EXPECT_EQ(2, open->GetCurveSegment(1)->m_lTransitionCode);
        // The segment holds the very pointer passed in, not a copy.
        EXPECT_EQ(curves[2], open->GetCurveSegment(2)->m_pCurve);
        ReportCapture reports;
        // Index 3 is one past the last segment: the answer is null with a single report.
        EXPECT_EQ(nullptr, open->GetCurveSegment(3));
        EXPECT_EQ(1, reports.Count(1001));
        // The composite deletes its curves (the sanitizer build checks for leaks).
        delete open;
    }
    {
        GkTA<GkCurve*> curves(0, nullptr, 0);
        makeCurves(curves);
        GkCompositeCurve* closed = new (context) GkCompositeCurve(3, curves, 1, nullptr, &breaks);
        EXPECT_EQ(1, closed->IsClosed());
        // In a closed composite the last break, 0.3, also serves as the start of the first
        // segment.
        EXPECT_EQ(0.3, closed->GetCurveSegment(0)->m_dStartBreak);
        // Without a list of senses, segments run in the direction of their curves.
        EXPECT_EQ(1, closed->GetCurveSegment(1)->m_bSameSense);
        delete closed;
    }
    {
        GkTA<GkCurve*> curves(0, nullptr, 0);
        makeCurves(curves);
        GkCompositeCurve* plain = new (context) GkCompositeCurve(3, curves, 0, nullptr, nullptr);
        // With no breaks given, both ends read 0, and the 1e20 marker is not used even though the
        // curve is open.
        EXPECT_EQ(0.0, plain->GetCurveSegment(0)->m_dStartBreak);
        EXPECT_EQ(0.0, plain->GetCurveSegment(2)->m_dEndBreak);
        ReportCapture reports;
        plain->Dump();
        // Finding the text at position 0 requires the dump to begin with it; what follows is not
        // compared.
        EXPECT_EQ(0u, reports.Text().find("GkCompositeCurve  Num Segments = 3, Closed =0\n     Curve[0]=0x,  Same "
                                          "Sense=1\n"));
        delete plain;
    }
}

TEST(GkCurveFamilies, SurfaceCurveOwnsItsCurvesAndDumps)
{
    GkContext context{1000, 200, 200, 200};
    GkCurve* space = new (context) GkCurve(3);
    GkCurve* parameterCurves[2] = {new (context) GkCurve(2), new (context) GkCurve(2)};
    GkSurface* surfaces[2] = {nullptr, nullptr};
    GkSurfaceCurve* curve =
        new (context) GkSurfaceCurve(*space, 2, parameterCurves, surfaces, GK_PREFERED_REP_SPACE_CURVE, 0.001);
    EXPECT_EQ(15300, curve->GetType());
    ReportCapture reports;
    curve->Dump();
    // The surface curve writes its own lines and lets each member dump itself in between, first
    // the space curve and then the parameter curves in order.
    EXPECT_EQ("GkSurfaceCurve , Curve=, 3DTolerance=0.001000\nDump of GkCurve\n"
              "     PCurve[0]=,  Basis Surface[0]=\nDump of GkCurve\n"
              "     PCurve[1]=,  Basis Surface[1]=\nDump of GkCurve\n",
              reports.Text());
    GkVector3d p;
    // The space curve is a bare GkCurve, which cannot evaluate, so no point is available.
    EXPECT_EQ(1001, curve->EvaluatePoint(0.5, p));
    delete curve; // deletes the three curves
}

} // namespace
