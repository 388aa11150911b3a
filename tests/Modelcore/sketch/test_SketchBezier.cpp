// Bezier curves through anchors with handle derivatives, and connectors
// between neighbouring curves.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <cmath>

namespace {

// Builds Bezier curves and connectors from fixture points, updates them and measures the resulting
// geometry. One helper gives the distance from a point to a curve, the other the unit tangent at
// either end. Handles reach a Bezier curve through referenced support curves, whereas a connector
// makes its own handle points during its update. A connector depends on the geometry of its
// neighbours, so those must be updated before it.
double Distance(const GkCurve* c, const GkVector3d& p)
{
    int found = 0;
    // The distance starts huge so that a failed search makes the callers' upper bounds fail
    // instead of passing with zero.
    double t = 0.0, d = 1e20;
    EXPECT_EQ(1000, c->DropPoint(c->GetNaturalInterval(), p, nullptr, 1e-3, nullptr, found, t, d));
    return found ? d : 1e20;
}

GkVector3d Tangent(const GkCurve* c, int atEnd)
{
    // Evaluating one derivative fills two entries, the position in v[0] and the first derivative
    // in v[1].
    GkVector3d v[2];
    const GkExtent1d i = c->GetNaturalInterval();
    EXPECT_EQ(1000, c->Evaluate(atEnd ? i.GetMax() : i.GetMin(), 1, 1, v));
    EXPECT_EQ(1000, v[1].Unitize());
    return v[1];
}

} // namespace

TEST_F(SketchTest, BezierWithoutHandlesRunsThroughItsPoints)
{
    GkSketchCurve* c = Curve(GK_SCT_BEZIER, {Point(0, 0), Point(1, 1), Point(2, 0)});
    c->AddLongValue(3);
    c->AddLongValue(0);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_TRUE(c->GetCurve());
    // The middle point is checked as well: the curve must pass through (1, 1), not merely be drawn
    // towards it as by a control point.
    for (GkVector3d p : {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0)})
        EXPECT_LT(Distance(c->GetCurve(), p), 1e-7);
    // A single point is no error. The update succeeds and leaves the curve without geometry.
    GkSketchCurve* single = Curve(GK_SCT_BEZIER, {Point(5, 5)});
    EXPECT_EQ(1000, single->UpdateCurve(context));
    EXPECT_EQ(nullptr, single->GetCurve());
}

TEST_F(SketchTest, HandlesGiveSidedDerivatives)
{
    GkSketchPoint* a = Point(1, 1);
    GkSketchPoint* b = Point(4, 1);
    GkSketchCurve* bezier = Curve(GK_SCT_BEZIER, {a, b});
    // A tangent handle counts three times its offset from the anchor. From (1, 1) to (2, 1) that
    // is (3, 0, 0) on the outgoing side. The incoming handle sits at the same place but is
    // measured towards the anchor, which gives (-3, 0, 0).
    GkSketchPoint* out = Point(2, 1);
    out->SetPointType(GK_SPT_OUT_TANGENT);
    GkSketchPoint* in = Point(2, 1);
    in->SetPointType(GK_SPT_IN_TANGENT);
    // The offset 2/9 comes back as a second derivative of (0, 2, 0), a factor of nine.
    GkSketchPoint* curvature = Point(1, 1 + 2.0 / 9.0);
    curvature->SetPointType(GK_SPT_OUT_CURVATURE);
    GkSketchCurve* handles = Curve(GK_SCT_POINT, {a, out, in, curvature}, GK_SKC_SUPPORT);
    handles->AddLongValue(1);
    ASSERT_EQ(1000, bezier->ReferenceCurve(handles));
    // This support curve holds the anchor b and no handles, yet it contributes one zero derivative
    // on each side of b.
    GkSketchCurve* flat = Curve(GK_SCT_POINT, {b}, GK_SKC_SUPPORT);
    flat->AddLongValue(5);
    ASSERT_EQ(1000, bezier->ReferenceCurve(flat));

    GkTA<GkVector3d> positions(0, nullptr, 0), derivatives(0, nullptr, 0);
    GkTA<unsigned long> counts(0, nullptr, 0);
    bezier->GetSketchPointsDerivs(positions, counts, derivatives);
    // Each anchor takes two entries, its incoming side before its outgoing one. The counts 1, 2,
    // 1, 1 add up to the five derivatives, stored in the same order, so derivatives[1] and [2]
    // both belong to the outgoing side of a.
    ASSERT_EQ(4ul, positions.GetSize());
    ASSERT_EQ(4ul, counts.GetSize());
    EXPECT_EQ(1ul, counts[0]);
    EXPECT_EQ(2ul, counts[1]);
    EXPECT_EQ(1ul, counts[2]);
    EXPECT_EQ(1ul, counts[3]);
    ASSERT_EQ(5ul, derivatives.GetSize());
    ExpectNear(GkVector3d(-3, 0, 0), derivatives[0], 1e-12);
    ExpectNear(GkVector3d(3, 0, 0), derivatives[1], 1e-12);
    ExpectNear(GkVector3d(0, 2, 0), derivatives[2], 1e-12);
    ExpectNear(GkVector3d(0, 0, 0), derivatives[3], 0.0);
    ExpectNear(GkVector3d(0, 0, 0), derivatives[4], 0.0);

    ASSERT_EQ(1000, bezier->UpdateCurve(context));
    ASSERT_TRUE(bezier->GetCurve());
    EXPECT_LT(Distance(bezier->GetCurve(), GkVector3d(4, 1, 0)), 1e-7);
    ExpectNear(GkVector3d(1, 0, 0), Tangent(bezier->GetCurve(), 0), 1e-6);

    ReportCapture capture;
    // The lists still hold the Bezier data, so this also shows that a refused call empties the
    // positions.
    GkSketchCurve* line = Curve(GK_SCT_LINE, {});
    line->GetSketchPointsDerivs(positions, counts, derivatives);
    EXPECT_EQ(0ul, positions.GetSize());
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(SketchTest, ConnectorBlendsTheNeighboursAndPlacesItsHandles)
{
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(2, 1);
    GkSketchCurve* before = Curve(GK_SCT_LINE, {Point(0, 0), b});
    GkSketchCurve* after = Curve(GK_SCT_LINE, {c, Point(3, 1)});
    // The connector gets no reference to its neighbours; all it shares with them is the points b
    // and c.
    GkSketchCurve* connector = Curve(GK_SCT_BLEND, {b, c});
    for (long v : {1L, 1L, 1L})
        connector->AddLongValue(v);
    connector->AddDoubleValue(1.0);
    connector->AddDoubleValue(1.0);

    // Without geometry on its neighbours it is the straight line.
    ASSERT_EQ(1000, connector->UpdateCurve(context));
    ASSERT_TRUE(connector->GetCurve());
    EXPECT_EQ(1ul, connector->GetCurve()->GetDegree());
    EXPECT_EQ(2ul, connector->NumberSketchPoints());

    ASSERT_EQ(1000, before->UpdateCurve(context));
    ASSERT_EQ(1000, after->UpdateCurve(context));
    ASSERT_EQ(1000, connector->UpdateCurve(context));
    ASSERT_TRUE(connector->GetCurve());
    // The update has put two handles between b and c, at indices 1 and 2.
    ASSERT_EQ(4ul, connector->NumberSketchPoints());
    ExpectNear(GkVector3d(1, 0, 0), Tangent(connector->GetCurve(), 0), 1e-6);
    ExpectNear(GkVector3d(1, 0, 0), Tangent(connector->GetCurve(), 1), 1e-6);
    for (unsigned long k = 1; k <= 2; ++k) {
        GkSketchPoint* handle = connector->GetSketchPoint(k);
        EXPECT_EQ(2ul, handle->GetPointType());
        ASSERT_EQ(1ul, handle->m_curves.GetSize()) << "linked once";
        EXPECT_EQ(connector, handle->m_curves[0]);
    }
    // The first handle lies on the extension of the incoming line, beyond b at x = 1, which gives
    // the tangent (1, 0, 0) checked above.
    const GkVector3d h1 = connector->GetSketchPoint(1)->GetPoint();
    EXPECT_NEAR(0.0, h1.y, 1e-9);
    EXPECT_GT(h1.x, 1.0);

    // A repeated update must reuse the two handles. Adding new ones would make the sketch grow
    // with each update.
    const unsigned long points = Points();
    ASSERT_EQ(1000, connector->UpdateCurve(context));
    EXPECT_EQ(4ul, connector->NumberSketchPoints());
    EXPECT_EQ(points, Points());
    ExpectNear(h1, connector->GetSketchPoint(1)->GetPoint(), 1e-9);

    // Deleting the connector takes its handles with it.
    EXPECT_EQ(1000, exec->DeleteSketchCurve(connector));
    // Only the two handles go; b and c remain as ends of the lines.
    EXPECT_EQ(points - 2, Points());
}
