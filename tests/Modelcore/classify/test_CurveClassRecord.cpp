// Point classes and the curve classification record: strength order of
// classes, dump lines, storage growth, breakpoint lookup, insertion, squeezing,
// coincidence tests, interval insertion and homogenizing, on a straight line
// whose parameter is its length (so parameters are easy to check by hand).

#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkPointClass.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gktest;

// Fills a point class in one expression so that tables and calls can build them inline. Whatever
// is left out stays null or zero; UV parameters are not covered, so a test that needs them calls
// SetUVParam on the result.
GkPointClass Class(GkPointClassType code, GkObject* object = nullptr, double deviation = 0.0, double t = 0.0)
{
    GkPointClass pc;
    pc.SetPointClass(code);
    pc.SetObject(object);
    pc.SetDeviation(deviation);
    pc.SetTParam(t);
    return pc;
}

// The members are destroyed in reverse order, so ctx, declared first, outlives the two arrays
// built on it. The line and the B-rep are raw pointers and go in TearDown, while ctx still exists.
class CurveClassRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A line of length 10 along x, parameter [0, 1].
        line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0));
        // A fatal failure here skips the test body but not TearDown, which then deletes pointers
        // that are still null or already set; the nullptr initializers make that harmless.
        ASSERT_NE(nullptr, line);
        range = line->GetNaturalInterval();
        spec = LaminaSquareSpec(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        brep->GetEdges(edges);
        brep->GetVertices(vertices);
        // The tests index edges up to 3 and vertices up to 2 without checking, so the counts are
        // settled here.
        ASSERT_EQ(4u, edges.GetSize());
        ASSERT_EQ(4u, vertices.GetSize());
    }
    void TearDown() override
    {
        delete brep;
        delete line;
    }
    // Turns a fraction of the line into a parameter. Tests place breakpoints through it, so
    // At(0.25) is a quarter of the way along, 2.5 in length, whatever interval the line has.
    double At(double f) const { return range.Evaluate(f); }

    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* line = nullptr;
    GkExtent1d range;
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkTA<GkEdge*> edges{ctx};
    GkTA<GkVertex*> vertices{ctx};
};

TEST(PointClass, CombineKeepsTheStrongerWhole)
{
    // Two ints lend their addresses as two distinct object identities. No GkObject lives there, so
    // Combine may compare these pointers but must not read through them.
    int a = 0, b = 0;
    GkObject* va = reinterpret_cast<GkObject*>(&a);
    GkObject* vb = reinterpret_cast<GkObject*>(&b);
    struct Row {
        GkPointClass self, other;
        int takesOther;
    };
    // The rows climb from 100 to 104, the higher code winning from either side. Between two 104s
    // the smaller deviation wins, but only for different vertices: 0.6 against 0.5 takes the
    // other, while 0.6 against 0.1 on the same vertex keeps this one.
    const Row rows[] = {
        {Class(100), Class(101), 1},
        {Class(101), Class(102), 1},
        {Class(102), Class(101), 0},
        {Class(102), Class(103), 1},
        {Class(103), Class(102), 0}, // edge beats face whichever is this
        {Class(103), Class(104), 1},
        {Class(104, va, 0.5), Class(104, vb, 0.5), 0}, // equal deviations keep this
        {Class(104, va, 0.6), Class(104, vb, 0.5), 1},
        {Class(104, va, 0.6), Class(104, va, 0.1), 0}, // same vertex
    };
    for (const Row& r : rows) {
        const GkPointClass c = r.self.Combine(r.other);
        const GkPointClass& expected = r.takesOther ? r.other : r.self;
        // Code, object and deviation must all come from the same side; a result that took the
        // stronger code but kept the other's deviation would fail here.
        EXPECT_EQ(expected.GetPointClass(), c.GetPointClass());
        EXPECT_EQ(expected.GetObject(), c.GetObject());
        EXPECT_EQ(expected.GetDeviation(), c.GetDeviation());
    }
    // 106 has no place in the ranking above. Combine then keeps this class, even against a vertex,
    // and reports 1001 once; the capture starts after the loop so that it counts this call alone.
    ReportCapture capture;
    const GkPointClass odd = Class(106, nullptr, 2.0);
    EXPECT_EQ(106, odd.Combine(Class(104)).GetPointClass());
    EXPECT_EQ(1, capture.Count(1001));
}

TEST(PointClass, DumpLinesAndTolerance)
{
    struct Row {
        GkPointClass pc;
        const char* line;
    };
    GkPointClass face = Class(102, nullptr, 0.25);
    face.SetUVParam(GkVector2d(0.5, 1.0));
    GkPointClass surface = Class(107, nullptr, 0.25);
    surface.SetUVParam(GkVector2d(0.5, 1.0));
    // The texts are compared whole, spacing included: the surface line has no blank after "Dev =",
    // unlike the others. With a null object nothing stands between the dash and the comma.
    const Row rows[] = {
        {GkPointClass(), "       Unknown Point Classification\n"},
        {Class(101), "        In Region - \n"},
        {face, "        On Face - , UV = 0.5000000000000000,1.0000000000000000, Dev = 0.2500000000000000\n"},
        {Class(103, nullptr, 0.25, 2.0), "        On Edge - , T = 2.0000000000000000, Dev = 0.2500000000000000\n"},
        {Class(104, nullptr, 0.25), "        On Vertex - , Dev = 0.2500000000000000\n"},
        {Class(106, nullptr, 0.25, 2.0), "        On Curve - , T = 2.0000000000000000, Dev = 0.2500000000000000\n"},
        {surface, "        On Surface - , UV = 0.5000000000000000,1.0000000000000000, Dev =0.2500000000000000\n"},
    };
    for (const Row& r : rows) {
        // A new capture for each row, so that its text holds one dump and not those of earlier
        // rows.
        ReportCapture capture;
        r.pc.Dump();
        EXPECT_EQ(r.line, capture.Text());
    }
    EXPECT_EQ(0.0, GkPointClass().GetTolerance());
    // An unknown class has no object to measure against: the call still succeeds, and the
    // deviation stays zero although the point is off the origin.
    GkPointClass unknown;
    EXPECT_EQ(1000, unknown.ComputePointParameters(GkVector3d(1, 2, 3)));
    EXPECT_EQ(0.0, unknown.GetDeviation());
}

TEST_F(CurveClassRecord, StorageGrowsFromOwnOrBorrowedSlots)
{
    GkCurveClass own(line, range, nullptr, 1e-6, 0, nullptr);
    EXPECT_EQ(1u, own.GetSize());
    EXPECT_EQ(16u, own.GetCapacity());
    EXPECT_EQ(100, own[0].m_sInteriorClass.GetPointClass());
    // One more than the sixteen slots forces growth to 32, and size zero gives the storage up
    // altogether, capacity included.
    own.SetSize(17);
    EXPECT_EQ(32u, own.GetCapacity());
    own.SetSize(0);
    EXPECT_EQ(0u, own.GetCapacity());
    EXPECT_EQ(0u, own.GetSize());

    // The buffer is declared before the record that borrows it and so outlives it. Ten pieces
    // still fit; the eleventh moves the record to storage of its own, with 16 slots rather than
    // twice the borrowed ten.
    GkCurveInterval buffer[10];
    GkCurveClass borrowed(line, range, nullptr, 1e-6, 10, buffer);
    borrowed.SetSize(10);
    EXPECT_EQ(1, borrowed.IsStorageBorrowed());
    EXPECT_EQ(10u, borrowed.GetCapacity());
    borrowed.SetSize(11);
    EXPECT_EQ(0, borrowed.IsStorageBorrowed());
    EXPECT_EQ(16u, borrowed.GetCapacity());
}

TEST_F(CurveClassRecord, MatesOfOpenAndClosedCurves)
{
    GkCurveClass open(line, range, nullptr, 1e-6, 0, nullptr);
    int inserted = 0;
    ASSERT_EQ(1000, open.InsertPointClass(Class(104, vertices[0]), At(0.5), 1e20, inserted));
    ASSERT_EQ(1, inserted);
    ASSERT_EQ(2u, open.GetSize());
    // Breakpoint i is where piece i starts, and its mate is the end class of piece i - 1. On an
    // open curve breakpoint 0 has no piece before it, and index 2, equal to the size, has no piece
    // starting there.
    EXPECT_EQ(nullptr, open.PointClassMate(0));
    EXPECT_EQ(&open[0].m_sEndClass, open.PointClassMate(1));
    EXPECT_EQ(nullptr, open.PointClassMate(2));

    // A full circle: breakpoint 0's mate is the end of the last piece.
    std::unique_ptr<GkBSplineCurve> loop;
    {
        GkBSplineCurve* circle = nullptr;
        GkAxis2Placement base;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 1.0, 0.0, 360.0, (GkNurbCircleParam)0,
                                                            circle));
        loop.reset(circle);
    }
    // With a single piece the last piece is also the first, so the start's mate is the end of the
    // same piece. Index 1 is past the last piece and has no mate even on a closed curve.
    GkCurveClass closed(loop.get(), loop->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    EXPECT_EQ(&closed[0].m_sEndClass, closed.PointClassMate(0));
    EXPECT_EQ(nullptr, closed.PointClassMate(1));
}

TEST_F(CurveClassRecord, FindIntervalAtAndBeyondBreakpoints)
{
    GkCurveClass cc(line, range, nullptr, 0.0, 0, nullptr);
    int inserted = 0;
    ASSERT_EQ(1000, cc.InsertPointClass(Class(103, edges[0], 0.0, 0.25), At(0.4), 1e20, inserted));
    // Starting values that differ from the expected results, so that an output left unwritten
    // shows.
    unsigned long index = 9;
    double distance = -1.0;
    GkIntervalPosition position = 3;
    // The query lies 5e-13 past the breakpoint, yet it is answered as the end of piece 0, position
    // 2, and not as part of piece 1. Past the end of the whole range, 1e-9 is already too far and
    // gives 1001.
    ASSERT_EQ(1000, cc.FindInterval(At(0.4) + 5e-13, 1e20, 0.0, index, distance, position));
    EXPECT_EQ(0u, index);
    EXPECT_EQ(2, position);
    EXPECT_EQ(1001, cc.FindInterval(range.GetMax() + 1e-9, 1e20, 0.0, index, distance, position));
    // Zero tolerances: exactly the first minimum takes the strict 3-D test.
    ASSERT_EQ(1000, cc.FindInterval(range.GetMin(), 1e20, 0.0, index, distance, position));
    EXPECT_EQ(1, position);
    ASSERT_EQ(1000, cc.FindInterval(At(0.7), 1e20, 0.0, index, distance, position));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(1, position);
}

TEST_F(CurveClassRecord, InsertRefusesAnotherEdgesInteriorAndCombinesAtVertices)
{
    GkCurveClass cc(line, range, nullptr, 1e-6, 0, nullptr);
    cc[0].m_sInteriorClass = Class(103, edges[1]);
    // Starts at 1 to show that the refusal clears it. The status is 1000 all the same, so a caller
    // learns of a refusal from this flag and not from the return value.
    int inserted = 1;
    ASSERT_EQ(1000, cc.InsertPointClass(Class(103, edges[0], 0.0, 0.5), At(0.5), 1e20, inserted));
    EXPECT_EQ(0, inserted);
    EXPECT_EQ(1u, cc.GetSize());

    // The vertex at an end of the start's edge combines instead of splitting.
    GkCurveClass other(line, range, nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, other.InsertPointClass(Class(103, edges[0], 0.0, 0.0), At(0.5), 1e20, inserted));
    ASSERT_EQ(2u, other.GetSize());
    GkVertex* end = edges[0]->GetVertex();
    // At 1e-9 from the breakpoint, within the record's 1e-6, the vertex replaces the edge class on
    // both sides of the breakpoint. The flag reads 1 though no piece was added, so it does not
    // tell a split from a combination.
    ASSERT_EQ(1000, other.InsertPointClass(Class(104, end), At(0.5) + 1e-9, 1e20, inserted));
    EXPECT_EQ(1, inserted);
    EXPECT_EQ(2u, other.GetSize());
    EXPECT_EQ(104, other[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(104, other[0].m_sEndClass.GetPointClass());
    EXPECT_EQ(At(0.5), other[1].m_sExtent.GetMin()); // the breakpoint never moves
}

TEST_F(CurveClassRecord, SqueezingPieces)
{
    GkCurveClass cc(line, range, nullptr, 1e-6, 0, nullptr);
    // Squeezing out the only piece leaves a record with no pieces, which still reports the full
    // range as its interval.
    ASSERT_EQ(1000, cc.SqueezeInterval(0, 0, 1));
    EXPECT_EQ(0u, cc.GetSize());
    EXPECT_EQ(range.GetMax(), cc.GetInterval().GetMax());

    GkCurveClass three(line, range, nullptr, 1e-6, 0, nullptr);
    int inserted = 0;
    // Leaves three pieces: 0 to 0.3, 0.3 to 0.6 and 0.6 to 1, with an edge class at the first
    // breakpoint and a vertex class at the second.
    ASSERT_EQ(1000, three.InsertPointClass(Class(103, edges[0]), At(0.3), 1e20, inserted));
    ASSERT_EQ(1000, three.InsertPointClass(Class(104, vertices[0]), At(0.6), 1e20, inserted));
    ASSERT_EQ(3u, three.GetSize());
    // Piece 0: start unknown, end on an edge: the stronger class survives at
    // the classification's start.
    EXPECT_EQ(0, three.FindBestSqueezeEnd(0));
    // FindBestSqueezeEnd does more than choose an end: it has written the edge class from the
    // piece's end over the unknown start.
    EXPECT_EQ(103, three[0].m_sStartClass.GetPointClass());
    // The middle piece is absorbed by the next one.
    ASSERT_EQ(1000, three.SqueezeInterval(1, 2, 0));
    ASSERT_EQ(2u, three.GetSize());
    // The surviving piece now runs from 0.3 to 1 and takes the start class of the absorbed piece.
    // The breakpoint at 0.6 is gone, and its vertex class with it, although a vertex is the
    // stronger class.
    EXPECT_EQ(At(0.3), three[1].m_sExtent.GetMin());
    EXPECT_EQ(103, three[1].m_sStartClass.GetPointClass());
    ReportCapture capture;
    EXPECT_EQ(1001, three.SqueezeInterval(5, 0, 0));
}

TEST_F(CurveClassRecord, LooseOnEdgeStartsAreSqueezed)
{
    GkCurveClass a(line, range, nullptr, 1e-6, 0, nullptr);
    a[0].m_sInteriorClass = Class(102);
    GkIntervalPosition position = 0;
    EXPECT_EQ(0, a.AreCoincidentMaybe(a, 0, position));
    EXPECT_EQ(1, position);

    // A piece of length 0.05 along an edge, starting on another edge of
    // length 1 (loose: 1 / 10 > 0.05), compared with itself.
    GkCurveClass b(line, range, nullptr, 1.0, 0, nullptr);
    // The pieces are filled in by hand, so the test itself keeps them consistent: the second
    // starts where the first ends, at 0.005, and its start class is a copy of the first's end
    // class.
    b.SetSize(2);
    b[0].m_sExtent = GkExtent1d(At(0.0), At(0.005));
    b[0].m_sStartClass = Class(103, edges[1], 0.001); // exactly tol / 1000
    b[0].m_sInteriorClass = Class(103, edges[0]);
    b[0].m_sEndClass = Class(103, edges[0]);
    b[1].m_sExtent = GkExtent1d(At(0.005), At(1.0));
    b[1].m_sStartClass = b[0].m_sEndClass;
    b[1].m_sInteriorClass = Class(102);
    b[1].m_sEndClass = Class(100);
    EXPECT_EQ(0, b.AreCoincidentMaybe(b, 0, position));
    EXPECT_EQ(1, position);
    // The same pieces are tried three ways. With tangency considered and a deviation of 0.001 the
    // answer is 0; ignoring tangency turns it to 1, and so does a deviation of 0.002 with the flag
    // set back.
    b.SetIgnoreTangency(1);
    EXPECT_EQ(1, b.AreCoincidentMaybe(b, 0, position));
    EXPECT_EQ(0, position);
    b.SetIgnoreTangency(0);
    b[0].m_sStartClass.SetDeviation(0.002);
    EXPECT_EQ(1, b.AreCoincidentMaybe(b, 0, position));
    EXPECT_EQ(0, position);
    // The partner's start on a vertex does not agree with its edge interior.
    GkCurveClass partner(line, range, nullptr, 1.0, 0, nullptr);
    partner.SetSize(2);
    // Copied before b's end class is reset below, so the partner keeps the edge class at its end
    // while b's becomes unknown.
    partner[0] = b[0];
    partner[1] = b[1];
    partner[0].m_sStartClass = Class(104, vertices[0]);
    partner[0].m_sInteriorClass = Class(102);
    b[0].m_sEndClass = Class(100);
    EXPECT_EQ(0, b.AreCoincidentMaybe(partner, 0, position));
}

TEST_F(CurveClassRecord, InsertCurveIntervalSplitsAndCombines)
{
    GkCurveClass cc(line, range, nullptr, 1e-6, 0, nullptr);
    // The piece ends where the line does, so only its start at 0.25 makes a new breakpoint: one
    // piece becomes two, and the part before 0.25 stays unknown.
    GkCurveInterval piece(GkExtent1d(At(0.25), At(1.0)));
    piece.m_sStartClass = Class(103, edges[0], 0.0, 0.5);
    piece.m_sInteriorClass = Class(103, edges[0]);
    piece.m_sEndClass = Class(104, vertices[1]);
    ASSERT_EQ(1000, cc.InsertCurveInterval(piece));
    ASSERT_EQ(2u, cc.GetSize());
    EXPECT_EQ(At(0.25), cc[0].m_sExtent.GetMax());
    EXPECT_EQ(100, cc[0].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(103, cc[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(103, cc[1].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(edges[0], cc[1].m_sInteriorClass.GetObject());
    EXPECT_EQ(104, cc[1].m_sEndClass.GetPointClass());

    // A piece shorter than nothing: both ends on one breakpoint.
    GkCurveInterval dot(GkExtent1d(At(0.25), At(0.25)));
    dot.m_sStartClass = Class(104, vertices[2]);
    dot.m_sEndClass = Class(103, edges[1]);
    dot.m_sInteriorClass = Class(103, edges[3]);
    // Both ends fall on the breakpoint at 0.25, where the vertex beats the edge classes. Having no
    // length, the piece adds no interval and its interior class on edges[3] is dropped.
    ASSERT_EQ(1000, cc.InsertCurveInterval(dot));
    EXPECT_EQ(2u, cc.GetSize());
    EXPECT_EQ(104, cc[0].m_sEndClass.GetPointClass());
    EXPECT_EQ(edges[0], cc[1].m_sInteriorClass.GetObject());
}

TEST_F(CurveClassRecord, HomogenizeSharesBreakpoints)
{
    GkCurveClass a(line, range, nullptr, 1e-6, 0, nullptr);
    GkCurveClass b(line, range, nullptr, 1e-6, 0, nullptr);
    int inserted = 0;
    ASSERT_EQ(1000, a.InsertPointClass(Class(104, vertices[0]), At(0.5), 1e20, inserted));
    ASSERT_EQ(1000, a.InsertPointClass(Class(103, edges[2]), At(0.8), 1e20, inserted));
    ASSERT_EQ(1000, b.InsertPointClass(Class(104, vertices[0]), At(0.5), 1e20, inserted));
    // Set after the insertions, once the pieces have their final indices: a[0] covers 0 to 0.5 and
    // b[1] covers 0.5 to 1.
    a[0].m_sInteriorClass = Class(101);
    b[1].m_sInteriorClass = Class(101);
    // Both records change: b lacks the breakpoint at 0.8 and gets it from a, which splits its last
    // piece into 0.5 to 0.8 and 0.8 to 1. The limits must then match exactly, not within a
    // tolerance.
    ASSERT_EQ(1000, a.Homogenize(b));
    ASSERT_EQ(3u, a.GetSize());
    ASSERT_EQ(3u, b.GetSize());
    for (unsigned long k = 0; k < 3; ++k) {
        EXPECT_EQ(a[k].m_sExtent.GetMin(), b[k].m_sExtent.GetMin());
        EXPECT_EQ(a[k].m_sExtent.GetMax(), b[k].m_sExtent.GetMax());
    }
    EXPECT_EQ(101, b[1].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(101, b[2].m_sInteriorClass.GetPointClass()); // the new breakpoint carries the interior

    // Cleanup finds nothing loose: nothing changes.
    ASSERT_EQ(1000, a.CleanupAndValidate(b));
    EXPECT_EQ(3u, a.GetSize());
    EXPECT_EQ(3u, b.GetSize());
}

// Pins the position of each virtual function listed. Adding, removing or reordering virtual
// functions ahead of one shifts its number and fails here. The two overrides in
// GkFilletSideEdgeCurveClass must sit at 7 and 8, as in GkCurveClass.
TEST(CurveClassSlots, VirtualOperationsKeepTheirSlots)
{
    EXPECT_SLOT(2, &GkCurveClass::Notify);
    EXPECT_SLOT(3, &GkCurveClass::GetType);
    EXPECT_SLOT(4, &GkCurveClass::IsKindOf);
    EXPECT_SLOT(5, &GkCurveClass::Dump);
    EXPECT_SLOT(6, &GkCurveClass::AssertValid);
    EXPECT_SLOT(7, &GkCurveClass::IntersectVertices);
    EXPECT_SLOT(8, &GkCurveClass::IntersectEdges);
    EXPECT_SLOT(7, &GkFilletSideEdgeCurveClass::IntersectVertices);
    EXPECT_SLOT(8, &GkFilletSideEdgeCurveClass::IntersectEdges);
}

} // namespace
