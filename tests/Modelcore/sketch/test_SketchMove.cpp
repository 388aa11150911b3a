// Moving points with what hangs on them, the events the host hears, and the
// update operations that rebuild geometry afterwards.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <cmath>

// Moves points with SetPoint and checks what else moves, which events come and in what order, and
// when curve geometry follows. Positions change at once, while the geometry of curves on a moved
// point stays as it was until UpdateCurves runs. Satellites and tangent handles follow even with a
// second argument of 0. The proportional drag of a control point curve needs the argument 1 and
// flag 1 set on exactly one end point beforehand.
TEST_F(SketchTest, MovingToTheSamePlaceDoesNothing)
{
    GkSketchPoint* p = Point(1, 2, 3);
    EventLog log;
    exec->m_callback = &log;
    p->SetPoint(GkVector3d(1, 2, 3), 1);
    EXPECT_TRUE(log.events.empty());
    p->SetPoint(GkVector3d(1, 2, 4), 0);
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(2, log.events[0].event);
    exec->m_callback = nullptr;
}

TEST_F(SketchTest, AnchorMovesItsSatellitesFirst)
{
    GkSketchPoint* anchor = Point(0, 0);
    GkSketchPoint* s1 = Point(1, 0);
    GkSketchPoint* s2 = Point(0, 2);
    // The first point of a point curve is its anchor; the points after it are the satellites.
    Curve(GK_SCT_POINT, {anchor, s1, s2});
    EventLog log;
    exec->m_callback = &log;
    // The anchor's shift of (1,1,0) is added to each satellite: (1,0) becomes (2,1) and (0,2)
    // becomes (1,3).
    anchor->SetPoint(GkVector3d(1, 1, 0), 0);
    ExpectNear(GkVector3d(2, 1, 0), s1->GetPoint(), 0.0);
    ExpectNear(GkVector3d(1, 3, 0), s2->GetPoint(), 0.0);
    ASSERT_EQ(3u, log.events.size());
    // The anchor's event comes last, so a host that reacts to it finds the satellites already in
    // place.
    EXPECT_EQ(s1, log.events[0].point);
    EXPECT_EQ(s2, log.events[1].point);
    EXPECT_EQ(anchor, log.events[2].point);
    exec->m_callback = nullptr;
    // A satellite moved alone drags nothing.
    s1->SetPoint(GkVector3d(5, 5, 0), 0);
    ExpectNear(GkVector3d(1, 1, 0), anchor->GetPoint(), 0.0);
}

TEST_F(SketchTest, ProportionalDragTurnsAndScalesAboutTheFixedEnd)
{
    struct Row {
        GkVector3d to;
        GkVector3d middle;
    };
    // Each row drags the end from (2,0) with the other end fixed at the origin, so the middle
    // starts at (1,0). First row: the length goes from 2 to 4, factor 2, with a quarter turn, so
    // the middle lands on (0,2). Third row: the factor is again 2, but opposite directions fix no
    // single plane to turn in, and the middle goes to (2,0), on the far side from the dragged end.
    const Row rows[] = {
        {{0, 4, 0}, {0, 2, 0}},   // a quarter turn, twice as long
        {{3, 0, 0}, {1.5, 0, 0}}, // same ray: scaled only
        {{-4, 0, 0}, {2, 0, 0}},  // opposite side on the line: scaled, not turned
    };
    for (const Row& row : rows) {
        GkSketchPoint* e = Point(0, 0);
        GkSketchPoint* m = Point(1, 0);
        GkSketchPoint* p = Point(2, 0);
        Curve(GK_SCT_CONTROL_POINTS, {e, m, p});
        // The mark tells which end is being dragged; without it the move would shift p alone.
        p->SetFlag(1);
        p->SetPoint(row.to, 1);
        ExpectNear(row.to, p->GetPoint(), 0.0);
        ExpectNear(row.middle, m->GetPoint(), 1e-12);
        ExpectNear(GkVector3d(0, 0, 0), e->GetPoint(), 0.0);
        p->ClearFlag(1);
    }
}

TEST_F(SketchTest, NoProportionalDragWithoutExactlyOneMarkedEnd)
{
    GkSketchPoint* e = Point(0, 0);
    GkSketchPoint* m = Point(1, 0);
    GkSketchPoint* p = Point(2, 0);
    Curve(GK_SCT_CONTROL_POINTS, {e, m, p});
    p->SetFlag(1);
    // The mark is set, but the second argument of 0 turns the drag off: p goes and the middle
    // stays.
    p->SetPoint(GkVector3d(0, 4, 0), 0);
    ExpectNear(GkVector3d(1, 0, 0), m->GetPoint(), 0.0, "flags 0 never drags");
    e->SetFlag(1);
    p->SetPoint(GkVector3d(0, 5, 0), 1);
    ExpectNear(GkVector3d(1, 0, 0), m->GetPoint(), 0.0, "two marked points");
    // Marks stay on points until cleared, so they are removed before the next case, which needs
    // the inner point as the only marked one.
    e->ClearFlag(1);
    p->ClearFlag(1);
    m->SetFlag(1);
    m->SetPoint(GkVector3d(1, 1, 0), 1);
    // p is where the case before left it, at (0,5).
    ExpectNear(GkVector3d(0, 5, 0), p->GetPoint(), 0.0, "an inner point drags nothing");
    m->ClearFlag(1);

    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(1, 1);
    // The chain starts and ends at the same point, so dragging it leaves no other end to turn and
    // scale about.
    Curve(GK_SCT_CONTROL_POINTS, {a, b, c, a});
    a->SetFlag(1);
    a->SetPoint(GkVector3d(-1, -1, 0), 1);
    ExpectNear(GkVector3d(1, 0, 0), b->GetPoint(), 0.0, "closed on the dragged point");
}

namespace {

// One anchor with its two tangent handles, and the support point curve that ties them together and
// carries the Bezier point type.
struct Handles {
    GkSketchPoint* anchor;
    GkSketchPoint* out;
    GkSketchPoint* in;
    GkSketchCurve* curve;
};

} // namespace

TEST_F(SketchTest, DraggedTangentHandleTurnsTheOtherByBezierPointType)
{
    struct Row {
        long type;
        GkVector3d in;
    };
    // The out handle goes from (1,0) to (0,3), while the in handle starts at (-2,0) with length 2.
    // Type 1 puts it opposite at the same length, (0,-3); type 2 opposite at its own length,
    // (0,-2); type 5 leaves it alone. Type 0 acts like type 1.
    const Row rows[] = {{1, {0, -3, 0}}, {2, {0, -2, 0}}, {5, {-2, 0, 0}}, {0, {0, -3, 0}}};
    for (const Row& row : rows) {
        Handles h;
        h.anchor = Point(0, 0);
        h.out = Point(1, 0);
        h.out->SetPointType(GK_SPT_OUT_TANGENT);
        h.in = Point(-2, 0);
        h.in->SetPointType(GK_SPT_IN_TANGENT);
        h.curve = Curve(GK_SCT_POINT, {h.anchor, h.out, h.in}, GK_SKC_SUPPORT);
        // The type is the curve's first long value and has to be there before the handle is moved.
        h.curve->AddLongValue(row.type);
        EventLog log;
        exec->m_callback = &log;
        h.out->SetPoint(GkVector3d(0, 3, 0), 0);
        exec->m_callback = nullptr;
        ExpectNear(GkVector3d(0, 3, 0), h.out->GetPoint(), 0.0);
        ExpectNear(row.in, h.in->GetPoint(), 1e-12, "type " + std::to_string(row.type));
        ExpectNear(GkVector3d(0, 0, 0), h.anchor->GetPoint(), 0.0);
        // One event for each point that moved: both handles, or the dragged one alone for type 5.
        EXPECT_EQ(row.type == 5 ? 1 : 2, log.Count(2)) << "type " << row.type;
    }
}

TEST_F(SketchTest, BrokenHandleTurnsItsSideOnly)
{
    GkSketchPoint* b = Point(0, 0);
    GkSketchPoint* f = Point(1, 0);
    GkSketchPoint* k = Point(-2, 0);
    GkSketchPoint* c4 = Point(0.5, 0.5);
    GkSketchPoint* c7 = Point(-0.5, 0.5);
    // Both coordinates of the unit vector at 45 degrees, which is the direction from b to c4 at
    // the start.
    const double r = std::sqrt(0.5);
    // The out offset point sits at parameter 0.5 on its offset line.
    GkSketchPoint* x5 = Point(0.5 - 0.1 * r + 0.25, -0.1 * r);
    GkSketchPoint* x8 = Point(-1, 0.3);
    f->SetPointType(3);
    k->SetPointType(6);
    c4->SetPointType(4);
    c7->SetPointType(7);
    x5->SetPointType(5);
    x8->SetPointType(8);
    // Anchor first, as before; the other points are told apart by their point types, 3 to 5 on the
    // side of f and 6 to 8 on the side of k.
    GkSketchCurve* h = Curve(GK_SCT_POINT, {b, f, k, c4, c7, x5, x8}, GK_SKC_SUPPORT);
    h->AddLongValue(4);
    // A quarter turn about b, which takes (x, y) to (-y, x). On the side of f, c4 goes from (0.5,
    // 0.5) to (-0.5, 0.5), while k, c7 and x8 on the other side stay.
    f->SetPoint(GkVector3d(0, 1, 0), 0);
    ExpectNear(GkVector3d(-2, 0, 0), k->GetPoint(), 0.0);
    ExpectNear(GkVector3d(-0.5, 0.5, 0), c7->GetPoint(), 0.0);
    ExpectNear(GkVector3d(-1, 0.3, 0), x8->GetPoint(), 0.0);
    ExpectNear(GkVector3d(-0.5, 0.5, 0), c4->GetPoint() - GkVector3d(0, 0, 0), 1e-12);
    // The start (0.75 - 0.1r, -0.1r) under the same quarter turn gives (0.1r, 0.75 - 0.1r).
    ExpectNear(GkVector3d(0.1 * r, 0.5 - 0.1 * r + 0.25, 0), x5->GetPoint(), 1e-12);

    GkVector3d linePoint(9, 9, 9), direction(9, 9, 9);
    EXPECT_EQ(1000, x5->GetAccelOffsetPointAndDeriv(linePoint, direction, nullptr));
    // The line now starts at (0.1r, 0.5 - 0.1r) and runs along (0, 0.5). Half of that direction,
    // (0, 0.25), leads from the start to x5, so the turn has kept its parameter of 0.5.
    ExpectNear(GkVector3d(0.1 * r, 0.5 - 0.1 * r, 0), linePoint, 1e-12);
    ExpectNear(GkVector3d(0, 0.5, 0), direction, 1e-12);
}

TEST_F(SketchTest, OffsetLineNeedsItsAnchorAndTangentHandle)
{
    GkSketchPoint* b = Point(0, 0);
    GkSketchPoint* x5 = Point(1, 1);
    GkSketchPoint* x8 = Point(-1, 1);
    x5->SetPointType(5);
    x8->SetPointType(8);
    Curve(GK_SCT_POINT, {b, x5, x8}, GK_SKC_SUPPORT);
    GkVector3d linePoint(7, 7, 7), direction(7, 7, 7);
    // The anchor is there but no point of type 3. The call still returns 1000 and leaves both
    // outputs as they were, so the return code alone does not tell a caller that they were filled.
    EXPECT_EQ(1000, x5->GetAccelOffsetPointAndDeriv(linePoint, direction, nullptr));
    ExpectNear(GkVector3d(7, 7, 7), linePoint, 0.0);
    ExpectNear(GkVector3d(7, 7, 7), direction, 0.0);
    ReportCapture capture;
    EXPECT_EQ(1006, x8->GetAccelOffsetPointAndDeriv(linePoint, direction, nullptr));
    // A new point has type 1 and lies on no curve; it is refused with 1006 as x8 is, each with its
    // own report.
    EXPECT_EQ(1006, Point(3, 3)->GetAccelOffsetPointAndDeriv(linePoint, direction, nullptr));
    EXPECT_EQ(2, capture.Count(1006));
    ExpectNear(GkVector3d(7, 7, 7), linePoint, 0.0);
}

TEST_F(SketchTest, AMovedPointRebuildsItsCurves)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchPoint* c = Point(1, 1);
    GkSketchCurve* ab = Curve(GK_SCT_LINE, {a, b});
    GkSketchCurve* bc = Curve(GK_SCT_LINE, {b, c});
    // New curves have no geometry yet; this first update gives both lines the curves that are
    // compared below.
    ASSERT_EQ(1000, exec->UpdateCurves(context, 0));
    ASSERT_TRUE(ab->GetCurve() && bc->GetCurve());
    EventLog log;
    exec->m_callback = &log;
    b->SetPoint(GkVector3d(2, 0, 0), 0);
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(b, log.events[0].point);
    exec->m_callback = nullptr;
    // The second argument names a curve to skip: ab is rebuilt to end at (2,0), while bc keeps its
    // old start at (1,0) until the whole sketch is updated.
    EXPECT_EQ(1000, b->UpdateCurves(context, bc));
    GkVector3d end;
    ASSERT_EQ(1000, ab->GetCurve()->EvaluatePoint(ab->GetCurve()->GetNaturalInterval().GetMax(), end));
    ExpectNear(GkVector3d(2, 0, 0), end);
    ASSERT_EQ(1000, bc->GetCurve()->EvaluatePoint(bc->GetCurve()->GetNaturalInterval().GetMin(), end));
    ExpectNear(GkVector3d(1, 0, 0), end, 1e-9, "left out of the update");
    EXPECT_EQ(1000, exec->UpdateCurves(context, 0));
    ASSERT_EQ(1000, bc->GetCurve()->EvaluatePoint(bc->GetCurve()->GetNaturalInterval().GetMin(), end));
    ExpectNear(GkVector3d(2, 0, 0), end);
}

TEST_F(SketchTest, WholeSketchUpdateDropsMirrorCurvesWithoutReference)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(1, 0)});
    GkSketchCurve* mirror = Curve(GK_SCT_MIRROR, {Point(0, 0), Point(0, 1)});
    ASSERT_EQ(1000, mirror->ReferenceCurve(line));
    // Leaves a mirror curve with nothing to mirror, which the whole-sketch update deletes.
    mirror->RemoveReference(line);
    exec->SetConstructionCurve(mirror);
    ReportCapture capture;
    EXPECT_EQ(1000, exec->UpdateCurves(context, 0));
    EXPECT_EQ(1ul, Curves());
    // The construction curve was the deleted one, so the executive has to drop its pointer too, or
    // it would dangle.
    EXPECT_EQ(nullptr, exec->GetConstructionCurve());
    EXPECT_TRUE(line->GetCurve());
}

TEST_F(SketchTest, ConstructionOnlyUpdate)
{
    // With no construction curve set there is nothing to update, and that counts as success.
    EXPECT_EQ(1000, exec->UpdateCurves(context, 1));
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(1, 0)});
    GkSketchCurve* other = Curve(GK_SCT_LINE, {Point(5, 0), Point(6, 0)});
    exec->SetConstructionCurve(line);
    EXPECT_EQ(1000, exec->UpdateCurves(context, 1));
    EXPECT_TRUE(line->GetCurve());
    EXPECT_FALSE(other->GetCurve());
}

TEST_F(SketchTest, SettingAllPositionsAtOnce)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    b->SetFlag(1);
    GkTA<GkVector3d> positions(0, nullptr, 0);
    positions.Add(GkVector3d(4, 4, 4));
    // With 1 the positions go to the marked points only: one position for the one marked point, b.
    EXPECT_EQ(1000, exec->SetPoints(positions, 1));
    ExpectNear(GkVector3d(4, 4, 4), b->GetPoint(), 0.0);
    ReportCapture capture;
    // With 0 every point needs a position. One position for two points is refused before anything
    // moves, so a stays at the origin.
    EXPECT_EQ(1001, exec->SetPoints(positions, 0));
    EXPECT_EQ(1, capture.Count(1001));
    ExpectNear(GkVector3d(0, 0, 0), a->GetPoint(), 0.0);
}
