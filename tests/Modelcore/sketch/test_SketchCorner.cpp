// Corners at sketch points: fillet arcs, chamfers and blends, and the
// trimming of the curves that meet there.

#include "support/SketchFixtures.h"

#include "GkAttribute.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <cmath>

namespace {

// Checks what happens at a point with a corner radius where two lines meet. UpdateCurves creates
// one corner curve at the point, gives it a fillet arc, chamfer or blend, and trims the two lines
// back to its ends. The tests read the trimmed ends through the lines' sketch intervals and find
// the corner curve among the curves linked to the point. Updating again must reuse that curve.
const double kPi = 3.141592653589793;

// Searches the curves linked to the point and returns null if none is a corner. Finding a second
// one fails the test.
GkSketchCurve* CornerOf(GkSketchPoint* p)
{
    GkSketchCurve* corner = nullptr;
    for (unsigned long i = 0; i < p->m_curves.GetSize(); ++i)
        if (p->m_curves[i]->GetCurveType() == GK_SCT_CORNER) {
            EXPECT_EQ(nullptr, corner) << "one corner curve per point";
            corner = p->m_curves[i];
        }
    return corner;
}

// Uses the sketch curve's own interval, not the natural interval of its geometry, because trimming
// shows only there. The curve must already have geometry.
GkVector3d At(const GkSketchCurve* c, int atMax)
{
    GkVector3d p;
    EXPECT_EQ(1000, c->GetCurve()->EvaluatePoint(atMax ? c->GetInterval().GetMax() : c->GetInterval().GetMin(), p));
    return p;
}

double Length(const GkCurve* c)
{
    return c->ApproximateLength(c->GetNaturalInterval(), 400);
}

} // namespace

// Lines must run first, as the three pointers are null until then. The first line ends at p and
// the second starts there, so At(into, 1) and At(out, 0) are the ends that a corner trims.
class CornerTest : public SketchTest {
public:
    // Two lines meeting at p: from (-2, 0) and on to `towards`.
    void Lines(GkVector3d towards)
    {
        p = Point(0, 0);
        into = Curve(GK_SCT_LINE, {Point(-2, 0), p});
        out = Curve(GK_SCT_LINE, {p, Point(towards.x, towards.y)});
    }
    GkSketchPoint* p = nullptr;
    GkSketchCurve* into = nullptr;
    GkSketchCurve* out = nullptr;
};

TEST_F(CornerTest, FilletAtARightAngle)
{
    Lines(GkVector3d(0, 2, 0));
    p->SetCornerRadius(0.5);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    GkSketchCurve* corner = CornerOf(p);
    ASSERT_TRUE(corner && corner->GetCurve());
    EXPECT_EQ(nullptr, p->GetCurve()) << "the geometry belongs to the corner curve alone";
    // A right angle gives a quarter circle: 0.5 times half of pi is 0.25 pi, about 0.785.
    EXPECT_NEAR(0.25 * kPi, Length(corner->GetCurve()), 1e-4);
    // Centre (-0.5, 0.5): the arc's middle lies 0.5 from it towards the corner.
    const GkCurve* arc = corner->GetCurve();
    const GkExtent1d n = arc->GetNaturalInterval();
    int found = 0;
    double t = 0.0, d = 1.0;
    // This comes to about (-0.146, 0.146), a point that only the arc bulging towards the corner
    // passes through.
    const GkVector3d expected = GkVector3d(-0.5, 0.5, 0) + 0.5 * GkVector3d(std::sqrt(0.5), -std::sqrt(0.5), 0);
    ASSERT_EQ(1000, arc->DropPoint(n, expected, nullptr, 1e-6, nullptr, found, t, d));
    EXPECT_EQ(1, found);
    // At a right angle the arc touches each line one radius from the corner, so both lines lose
    // 0.5.
    ExpectNear(GkVector3d(-0.5, 0, 0), At(into, 1), 1e-7);
    ExpectNear(GkVector3d(0, 0.5, 0), At(out, 0), 1e-7);
    // The arc carries the ID of its sketch point in attribute 106.
    GkAttribute* tag = arc->FindAttribute(106);
    ASSERT_TRUE(tag);
    EXPECT_EQ((long)p->GetID(), tag->GetLongElementsAddress()[0]);

    const unsigned long curves = Curves();
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    EXPECT_EQ(curves, Curves());
    EXPECT_EQ(corner, CornerOf(p));

    // Without a radius the corner curve stays, without geometry.
    p->SetCornerRadius(0.0);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    EXPECT_EQ(corner, CornerOf(p));
    EXPECT_EQ(nullptr, corner->GetCurve());
    // With the radius gone the line must reach the corner point again, so trimming is undone and
    // not kept from the last update.
    ExpectNear(GkVector3d(0, 0, 0), At(into, 1), 1e-12);
}

TEST_F(CornerTest, StraightJointHasNoFilletButAChamfer)
{
    Lines(GkVector3d(2, 0, 0));
    p->SetCornerRadius(0.5);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    // Lines that run straight on leave no angle to round. Either no corner curve or one without
    // geometry is accepted.
    EXPECT_TRUE(!CornerOf(p) || !CornerOf(p)->GetCurve());

    // Type 1 cuts the corner with a straight piece. The radius now serves as the distance along
    // each line, so the piece runs from -0.5 to 0.5 even on a straight joint.
    p->SetCornerType(1);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    GkSketchCurve* corner = CornerOf(p);
    ASSERT_TRUE(corner && corner->GetCurve());
    GkVector3d a, b;
    const GkExtent1d n = corner->GetCurve()->GetNaturalInterval();
    ASSERT_EQ(1000, corner->GetCurve()->EvaluatePoint(n.GetMin(), a));
    ASSERT_EQ(1000, corner->GetCurve()->EvaluatePoint(n.GetMax(), b));
    ExpectNear(GkVector3d(-0.5, 0, 0), a, 1e-7);
    ExpectNear(GkVector3d(0.5, 0, 0), b, 1e-7);
    ExpectNear(GkVector3d(-0.5, 0, 0), At(into, 1), 1e-7);
    ExpectNear(GkVector3d(0.5, 0, 0), At(out, 0), 1e-7);
}

TEST_F(CornerTest, BlendCornerMeetsBothLines)
{
    Lines(GkVector3d(0, 2, 0));
    p->SetCornerRadius(0.5);
    p->SetCornerType(2);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    GkSketchCurve* corner = CornerOf(p);
    ASSERT_TRUE(corner && corner->GetCurve());
    GkVector3d v[2];
    const GkExtent1d n = corner->GetCurve()->GetNaturalInterval();
    ASSERT_EQ(1000, corner->GetCurve()->Evaluate(n.GetMin(), 1, 1, v));
    // The blend has to start where the first line was trimmed and leave in that line's direction,
    // (1, 0, 0).
    ExpectNear(At(into, 1), v[0], 1e-7);
    ASSERT_EQ(1000, v[1].Unitize());
    ExpectNear(GkVector3d(1, 0, 0), v[1], 1e-6);
}

TEST_F(CornerTest, OnlyTwoEndingOrdinaryCurvesTakePart)
{
    Lines(GkVector3d(0, 2, 0));
    // This line also ends at p but was linked after the other two, so it takes no part and keeps
    // its full length.
    GkSketchCurve* third = Curve(GK_SCT_LINE, {p, Point(0, -2)});
    // Here p is an inner point, so the curve passes it without ending there.
    GkSketchCurve* through = Curve(GK_SCT_CONTROL_POINTS, {Point(-1, -1), p, Point(1, 1)});
    through->AddLongValue(2);
    Curve(GK_SCT_LINE, {p, Point(3, 3)}, GK_SKC_SUPPORT);
    p->SetCornerRadius(0.5);
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    ASSERT_TRUE(CornerOf(p) && CornerOf(p)->GetCurve());
    ExpectNear(GkVector3d(0, 0, 0), At(third, 0), 1e-12);
    ExpectNear(GkVector3d(-0.5, 0, 0), At(into, 1), 1e-7);
}

TEST_F(CornerTest, PointWithoutEndingCurvesHasNoCorner)
{
    // The radius sits on the middle control point, where no curve ends, so the update must not add
    // even an empty corner curve.
    GkSketchPoint* inner = Point(1, 1);
    GkSketchCurve* c = Curve(GK_SCT_CONTROL_POINTS, {Point(0, 0), inner, Point(2, 0)});
    c->AddLongValue(2);
    inner->SetCornerRadius(0.3);
    const unsigned long curves = Curves();
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    EXPECT_EQ(curves, Curves());
    EXPECT_EQ(nullptr, CornerOf(inner));
}
