// The sketch model: defaults, identifiers, point events, point-count rules,
// ownership and the guarded-member rule.

#include "support/SketchFixtures.h"

#include "GkBSplineCurve.h"
#include "GkTopology.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include <cstdlib>
#include <string>

// Builds small sketches with the fixture's Point and Curve helpers and reads back counts, links,
// events and reports after one operation at a time. Curves link to points and, through references,
// to other curves, so the deletion tests look at both ends of a link. Where events matter, a local
// log is put in the executive's m_callback before the step under test. It must be taken out again,
// or its executive deleted, before the log leaves scope, since deleting a single point still calls
// the callback.
TEST_F(SketchTest, NewExecutiveIsEmptyWithItsDefaults)
{
    EXPECT_EQ(0ul, Curves());
    EXPECT_EQ(0ul, Points());
    EXPECT_EQ(1, exec->m_newChain);
    EXPECT_EQ(1, exec->m_reservedFlag1);
    EXPECT_EQ(0, exec->m_reservedFlag2);
    EXPECT_EQ(3.0, exec->m_reservedValue);
    EXPECT_EQ(0.0, exec->m_zOffset);
    EXPECT_EQ(0, exec->m_autoTrim);
    EXPECT_EQ(0, exec->m_autoBlend);
    EXPECT_EQ(0, exec->m_autoFillet);
    ExpectNear(GkVector3d(0, 0, 0), exec->m_box.GetMin(), 0.0);
    ExpectNear(GkVector3d(1, 1, 1), exec->m_box.GetMax(), 0.0);
    EXPECT_EQ(&context, exec->GetContext());
    EXPECT_EQ(nullptr, exec->GetConstructionCurve());
    EXPECT_EQ(nullptr, exec->GetConstructionPoint());
}

TEST_F(SketchTest, ExecutiveWithoutContextIsRefused)
{
    ReportCapture capture;
    // This form of new names no context to allocate from. The context handed to the constructor
    // does not make up for it: the result is null, with one 1001 report.
    GkSketchExecutive* none = new GkSketchExecutive(&context);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1, capture.Count(1001));
}

TEST_F(SketchTest, NewPointIsFreeAndSendsOneCreationEvent)
{
    EventLog log;
    // The log has to be in place before the point is built, because the event comes out of the
    // construction itself.
    exec->m_callback = &log;
    GkSketchPoint* p = new (exec) GkSketchPoint(exec);
    ASSERT_EQ(1u, log.events.size());
    // Event codes used by these tests: 0 when a point is made, 1 when it is destroyed, 2 when its
    // position or corner changes.
    EXPECT_EQ(0, log.events[0].event);
    EXPECT_EQ(p, log.events[0].point);
    EXPECT_EQ(1ul, p->GetPointType());
    EXPECT_EQ(0.0, p->GetCornerRadius());
    EXPECT_EQ(0ul, p->GetCornerType());
    ExpectNear(GkVector3d(0, 0, 0), p->GetPoint(), 0.0);
    EXPECT_EQ(1ul, Points());
    EXPECT_EQ(exec->GetLastPoint(), p);
    exec->m_callback = nullptr;
}

TEST_F(SketchTest, AutoFilletGivesNewPointsItsCorner)
{
    // The second argument comes back as the corner type and the third as the radius. The call has
    // to come before the point is made, as the point takes its corner at creation.
    exec->SetAutoFillet(1, 3, 0.5);
    GkSketchPoint* p = Point(1, 2);
    EXPECT_EQ(0.5, p->GetCornerRadius());
    EXPECT_EQ(3ul, p->GetCornerType());
}

TEST_F(SketchTest, UnchangedValuesSendNoChangeEvent)
{
    GkSketchPoint* p = Point(1, 2, 3);
    EventLog log;
    exec->m_callback = &log;
    p->SetPointSimple(GkVector3d(1, 2, 3));
    // A new point already has radius 0.0, so this sets nothing new, just like the position above
    // it.
    p->SetCornerRadius(0.0);
    EXPECT_TRUE(log.events.empty());
    // A difference in z alone, 3 to 4, is a change. Each of the two setters sends one event 2,
    // which gives the count of 2.
    p->SetPointSimple(GkVector3d(1, 2, 4));
    p->SetCornerRadius(0.25);
    EXPECT_EQ(2, log.Count(2));
    exec->m_callback = nullptr;
}

TEST_F(SketchTest, MirrorLineClassMakesALine)
{
    // The class wins over the requested type: interpolated is asked for, a line is made.
    GkSketchCurve* c = Curve(GK_SCT_INTERPOLATED, {}, GK_SKC_MIRROR_LINE);
    EXPECT_EQ(GK_SCT_LINE, c->GetCurveType());
    EXPECT_EQ(1ul, Curves());
    // An index equal to the count, one past the last reference, gives null, so a caller may probe
    // there without a range check.
    EXPECT_EQ(nullptr, c->GetReferenceCurve(c->NumberReferenceCurves()));
}

TEST_F(SketchTest, LaterCurvesGetMirrorCopiesAboutEarlierMirrorLines)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(0, 1);
    // The mirror line must exist before the curve that is to be copied, and it gets no copy of
    // itself.
    Curve(GK_SCT_LINE, {a, b}, GK_SKC_MIRROR_LINE);
    GkSketchCurve* c = Curve(GK_SCT_LINE, {Point(1, 0), Point(2, 0)});
    // Three curves: the mirror line, c, and the copy that was made along with c.
    ASSERT_EQ(3ul, Curves());
    ASSERT_EQ(1ul, c->m_dependentCurves.GetSize());
    GkSketchCurve* mirror = c->m_dependentCurves[0];
    EXPECT_EQ(GK_SCT_MIRROR, mirror->GetCurveType());
    EXPECT_EQ(c, mirror->GetReferenceCurve(0));
    ASSERT_EQ(2ul, mirror->NumberSketchPoints());
    // The copy holds the mirror line's own two points, not mirrored points of c. Its source is
    // reached through the reference, its axis through these shared points.
    EXPECT_EQ(a, mirror->GetSketchPoint(0));
    EXPECT_EQ(b, mirror->GetSketchPoint(1));
    // A support curve gets no copy.
    Curve(GK_SCT_POINT, {}, GK_SKC_SUPPORT);
    EXPECT_EQ(4ul, Curves());
}

TEST_F(SketchTest, TypesAndKindsAreTheirOwn)
{
    GkSketchPoint* p = Point(0, 0);
    GkSketchCurve* c = Curve(GK_SCT_LINE, {});
    EXPECT_EQ(16024, p->GetType());
    EXPECT_EQ(16023, c->GetType());
    EXPECT_TRUE(p->IsKindOf(16024));
    EXPECT_TRUE(c->IsKindOf(16023));
    EXPECT_TRUE(c->IsKindOf(GK_TYPE_TOPOLOGY));
    EXPECT_FALSE(c->IsKindOf(GK_TYPE_FACE)) << "a sketch curve is no face although it shares the face id";
    EXPECT_FALSE(gktopo_IsCompositeFace(c));
    EXPECT_FALSE(p->IsKindOf(16023));
    EXPECT_FALSE(exec->IsKindOf(16023));
}

// The numbers are positions in the order of virtual functions. Adding, removing or moving a
// virtual function in these classes or their bases shifts the positions behind it and fails here,
// even when everything still compiles.
TEST(SketchSlots, VirtualOrderIsTheTopologyOrder)
{
    EXPECT_SLOT(0, &GkSketchCallback::SketchPointEvent);
    EXPECT_SLOT(3, &GkSketchPoint::GetType);
    EXPECT_SLOT(4, &GkSketchPoint::IsKindOf);
    EXPECT_SLOT(5, &GkSketchPoint::Dump);
    EXPECT_SLOT(8, &GkSketchPoint::GetBrep);
    EXPECT_SLOT(3, &GkSketchCurve::GetType);
    EXPECT_SLOT(5, &GkSketchCurve::Dump);
    EXPECT_SLOT(9, &GkSketchExecutive::BuildGraphicsStructure);
}

TEST_F(SketchTest, IdentifiersFollowTheSeededDraw)
{
    GkSketchPoint* p = Point(0, 0);
    const uint32_t id = p->m_id;
    EXPECT_EQ(id, (uint32_t)p->GetID());
    // A copy within the executive draws a new identifier, a copy into another
    // executive keeps it.
    GkSketchPoint* same = new (exec) GkSketchPoint(exec, *p);
    GkSketchExecutive* other = new (context) GkSketchExecutive(&context);
    GkSketchPoint* moved = new (other) GkSketchPoint(other, *p);
    EXPECT_EQ(id, moved->m_id);
    EXPECT_NE(id, same->m_id);
    delete other;
    GkSketchCurve* c = Curve(GK_SCT_LINE, {});
    // The top bit of this 32-bit value is set, so it also shows that the identifier comes back
    // unsigned: a signed 32-bit step would change it where long is wider.
    c->SetID(0xdeadbeef);
    EXPECT_EQ(0xdeadbeeful, c->GetID());
    GkSketchCurve* found = nullptr;
    exec->FindSketchCurveByID(0xdeadbeef, found);
    EXPECT_EQ(c, found);
    // found still holds c from the search before, so the null shows that a failed search clears
    // its result instead of leaving it alone.
    exec->FindSketchCurveByID(12345, found);
    EXPECT_EQ(nullptr, found);
}

TEST_F(SketchTest, PointCountRulesOfEveryCurveType)
{
    // Per type: the fewest points from which no more are needed, and for 1 to
    // 4 points (open chain) whether more can be taken.
    struct Row {
        // The curve type as a number, cast to the enum below.
        int type;
        unsigned long needs;
        // Index n - 1 holds the answer for n points. For the types marked {1, 0, 1, 1} the stop is
        // at exactly two points: with three or four the answer is 1 again, so it is no upper
        // limit.
        int takes[4];
    };
    const Row rows[] = {
        {0, 2, {1, 1, 1, 1}},  {1, 2, {1, 0, 1, 1}},  {2, 3, {1, 1, 0, 1}},  {3, 2, {1, 1, 1, 1}},
        {4, 2, {1, 0, 1, 1}},  {5, 2, {1, 0, 1, 1}},  {6, 0, {0, 0, 0, 0}},  {7, 2, {1, 0, 1, 1}},
        {8, 2, {1, 1, 1, 1}},  {9, 2, {1, 1, 1, 1}},  {10, 2, {1, 1, 1, 1}}, {11, 2, {1, 1, 1, 1}},
        {12, 3, {1, 1, 0, 1}}, {13, 2, {1, 0, 1, 1}}, {14, 1, {0, 0, 0, 0}}, {15, 3, {1, 1, 0, 1}},
        {16, 0, {0, 0, 0, 0}}, {17, 0, {0, 0, 0, 0}}, {18, 0, {0, 0, 0, 0}}, {19, 0, {0, 0, 0, 0}},
        {20, 0, {0, 0, 0, 0}}, {21, 0, {0, 0, 0, 0}}, {22, 3, {1, 1, 0, 1}}, {23, 0, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        GkSketchCurve* c = Curve((GkSketchCurveType)row.type, {}, GK_SKC_UNMIRRORED);
        EXPECT_EQ(row.needs > 0 ? 1 : 0, c->NeedsMorePoints()) << "type " << row.type;
        for (int n = 1; n <= 4; ++n) {
            // Each pass adds a newly made point, so the first and last are never the same one and
            // the chain stays open.
            c->AddSketchPoint(Point(n, 0));
            // The 7 is neither answer, so a call that leaves closed unwritten fails the check.
            int closed = 7;
            EXPECT_EQ(row.takes[n - 1], c->CanTakeMorePoints(closed)) << "type " << row.type << ", " << n;
            // Even on an open chain closed is set in one case: type 7 at two points. For the other
            // types at two points it stays 0, although many of them take no more either.
            EXPECT_EQ(row.type == 7 && n == 2 ? 1 : 0, closed) << "type " << row.type << ", " << n;
            // Type 2 needs 3 points: the answer is 1 after one and two points and 0 from the third
            // on.
            EXPECT_EQ((unsigned long)n < row.needs ? 1 : 0, c->NeedsMorePoints()) << "type " << row.type;
        }
    }
}

TEST_F(SketchTest, ClosedChainCanTakeNoMorePoints)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* c = Curve(GK_SCT_CONTROL_POINTS, {a, Point(1, 0), Point(1, 1)});
    int closed = 0;
    EXPECT_EQ(1, c->CanTakeMorePoints(closed));
    // The same point object goes in a second time, which makes first and last identical. That
    // alone turns the answer from 1 to 0 for a type that otherwise goes on taking points.
    c->AddSketchPoint(a);
    EXPECT_EQ(0, c->CanTakeMorePoints(closed));
    EXPECT_EQ(1, closed);
}

TEST_F(SketchTest, DeletingACurveDeletesWhatIsBuiltOnItUnlessItIsAPointCurve)
{
    GkSketchCurve* base = Curve(GK_SCT_LINE, {Point(0, 0), Point(1, 0)});
    GkSketchCurve* a = Curve(GK_SCT_PIECE, {});
    GkSketchCurve* b = Curve(GK_SCT_PIECE, {});
    ASSERT_EQ(1000, a->ReferenceCurve(base));
    ASSERT_EQ(1000, b->ReferenceCurve(a));
    // The deletion runs down the chain base, a, b, although b references only a. Both a and b are
    // dangling pointers after this line.
    delete base;
    EXPECT_EQ(0ul, Curves());
    EXPECT_EQ(2ul, Points()) << "points stay";

    GkSketchCurve* holder = Curve(GK_SCT_POINT, {Point(5, 5)}, GK_SKC_SUPPORT);
    GkSketchCurve* user = Curve(GK_SCT_BEZIER, {});
    ASSERT_EQ(1000, user->ReferenceCurve(holder));
    // A point curve is the exception: user loses its reference but lives on, and is the one curve
    // counted next.
    delete holder;
    ASSERT_EQ(1ul, Curves());
    EXPECT_EQ(0ul, user->NumberReferenceCurves());
}

TEST_F(SketchTest, DeletingTheExecutiveSendsNoEvents)
{
    EventLog log;
    GkSketchExecutive* other = new (context) GkSketchExecutive(&context);
    other->m_callback = &log;
    GkSketchPoint* a = new (other) GkSketchPoint(other);
    GkSketchPoint* b = new (other) GkSketchPoint(other);
    GkSketchCurve* c = new (other) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, other);
    c->AddSketchPoint(a);
    c->AddSketchPoint(b);
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 1));
    c->SetCurve(line);
    // Making the two points has already logged events, so the log is emptied to leave only what
    // the deletion sends.
    log.events.clear();
    // Unlike the deletion of a single point, this sends no event 1. The callback is not reset
    // afterwards, since the executive that held it is gone.
    delete other;
    EXPECT_TRUE(log.events.empty());
}

TEST_F(SketchTest, DestroyingAPointSendsItsLastEventAndUnlinks)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchCurve* c = Curve(GK_SCT_LINE, {a, b});
    EventLog log;
    exec->m_callback = &log;
    delete a;
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(1, log.events[0].event);
    // The curve survives with one point, too few for a line, and b moves down to index 0. Code
    // that keeps point indices must fetch them again after a deletion.
    EXPECT_EQ(1ul, c->NumberSketchPoints());
    EXPECT_EQ(b, c->GetSketchPoint(0));
    exec->m_callback = nullptr;
}

TEST_F(SketchTest, DumpTexts)
{
    GkSketchPoint* p = Point(1.5, -2, 0.25);
    GkSketchCurve* c = Curve(GK_SCT_ARC, {});
    GkSketchCurve* d = Curve(GK_SCT_PIECE, {}, GK_SKC_SUPPORT);
    ASSERT_EQ(1000, d->ReferenceCurve(c));
    ReportCapture capture;
    p->Dump();
    c->Dump();
    d->Dump();
    // The text pins enum values as well: arc 2, piece 15, support 4. An empty list prints no line,
    // so c shows just its dependent and d just its reference.
    EXPECT_EQ("GkSketchPoint - Type = 1, Point = 1.500000,-2.000000,0.250000\n"
              "GkSketchCurve -  Type = 2, Class = 0\n"
              " Dep Curves #=1,  [0] = \n"
              "GkSketchCurve -  Type = 15, Class = 4\n"
              " Ref Curves #=1,  [0] = \n",
              capture.Text());
}

namespace {

// Counts the captured pieces that equal the trap text exactly; the same words inside a longer
// piece would not count.
int Traps(const ReportCapture& capture)
{
    int n = 0;
    for (const std::string& piece : capture.pieces)
        n += piece == "Catch trap\n";
    return n;
}

class ThrowingLog : public GkSketchCallback {
public:
    // Throws an int other than the 1001 expected later, so the test can tell a passed-on exception
    // from a newly thrown code.
    long SketchPointEvent(long, GkSketchExecutive*, GkSketchPoint*, long) override { throw 7; }
};

} // namespace

TEST_F(SketchTest, GuardedMembersReportAndThrowOn)
{
    GkSketchPoint* p = Point(0, 0);
    ThrowingLog thrower;
    // Set after p is made, because the creation event would already throw.
    exec->m_callback = &thrower;
    ReportCapture capture;
    int thrown = 0;
    try {
        // The position has to differ from the old one: an unchanged point sends no event, and
        // nothing would be thrown.
        p->SetPointSimple(GkVector3d(1, 0, 0));
    } catch (int value) {
        thrown = value;
    }
    // The 7 does not get through. The member catches it, reports 1005 and 1001 once each, and
    // throws 1001 in its place.
    EXPECT_EQ(1001, thrown);
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(1, Traps(capture));
    // A destructor reports the same way and does not throw.
    capture.Clear();
    // The destruction event throws again, and this time it must end inside: an exception leaving a
    // destructor, which is noexcept by default, ends the program.
    delete p;
    EXPECT_EQ(1, Traps(capture));
    EXPECT_EQ(1, capture.Count(1005));
    // The point is still taken off the executive even though its callback threw halfway.
    EXPECT_EQ(0ul, Points());
    exec->m_callback = nullptr;
}
