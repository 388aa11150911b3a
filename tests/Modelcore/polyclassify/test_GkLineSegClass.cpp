// Segment classifications: storage, locating parameters, inserting classes
// and intervals, squeezing and giving two classifications common breakpoints.

#include "poly_geom/PolyGeomFixture.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include "GkLineSegClass.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins down how GkLineSegClass cuts a segment into consecutive pieces over the parameters 0 to 1,
// each with a start, middle and end class. Class builds a point class, Split cuts at chosen
// parameters and Breaks reads the cuts back, so a test can state its expected layout as one list
// of numbers. Plain tests work on classifications that touch no mesh, while the LineSegOnSquare
// fixture supplies real vertices, edges and a face for the rules that compare objects. Status 1000
// means success here, and ReportCapture catches the codes that are reported besides the returned
// status.
GkPolyPointClass Class(long code, GkObject* object = nullptr, double deviation = 0.0)
{
    GkPolyPointClass pc;
    pc.SetPointClass(code);
    pc.SetObject(object);
    pc.SetDeviation(deviation);
    return pc;
}

// Breakpoints at the given parameters, each an on-face class without a face
// (tolerance 0).
void Split(GkLineSegClass& cls, std::initializer_list<double> ts)
{
    // Every parameter must be new to the classification, since the flag has to come back as 1. A
    // failing ASSERT leaves only this helper, so the calling test runs on with fewer cuts.
    for (double t : ts) {
        int inserted = 0;
        ASSERT_EQ(1000, cls.InsertPointClass(Class(GK_POLY_POINT_ON_FACE), t, 0, inserted));
        ASSERT_EQ(1, inserted);
    }
}

std::vector<double> Breaks(const GkLineSegClass& cls)
{
    // A classification of n pieces gives n + 1 numbers: each lower bound, then the upper bound of
    // the last piece. An empty one gives an empty list. Inner upper bounds are not read, so a gap
    // between neighbours would not show up here.
    std::vector<double> out;
    for (unsigned long i = 0; i < cls.GetSize(); ++i)
        out.push_back(cls[i].m_sExtent.m_dMin);
    if (cls.GetSize())
        out.push_back(cls[cls.GetSize() - 1].m_sExtent.m_dMax);
    return out;
}

TEST(GkLineSegClass, LayoutAndNewClassification)
{
    EXPECT_SLOT(3, &GkLineSegClass::GetType);
    EXPECT_SLOT(5, &GkLineSegClass::Dump);
    EXPECT_SLOT(6, &GkLineSegClass::AssertValid);
    EXPECT_TRUE(std::is_trivially_copyable<GkPolyPointClass>::value);
    EXPECT_TRUE(std::is_trivially_copyable<GkLineSegInterval>::value);
    GkLineSegInterval zero;
    // Bytes set to zero have to read as an unknown class, because slots added by SetSize are
    // expected to be zero and are read without further setup.
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_EQ(GK_POLY_POINT_UNKNOWN, zero.m_sStartClass.GetPointClass());

    // The second vector is the direction with its length, not the end point. With capacity 0 and
    // no buffer the object starts on storage of its own, holding one unclassified piece over the
    // whole range.
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    EXPECT_EQ(nullptr, cls.GetContext());
    ASSERT_EQ(1u, cls.GetSize());
    EXPECT_EQ(16u, cls.GetCapacity());
    EXPECT_EQ(0.0, cls[0].m_sExtent.m_dMin);
    EXPECT_EQ(1.0, cls[0].m_sExtent.m_dMax);
    EXPECT_EQ(0, cls[0].m_sStartClass.GetPointClass());
    EXPECT_EQ(0, cls[0].m_sMidClass.GetPointClass());
    EXPECT_EQ(0, cls[0].m_sEndClass.GetPointClass());
    GkPolyPointClass fresh;
    EXPECT_EQ(0.0, fresh.GetTolerance());
}

TEST(GkLineSegClass, OutgrowingTheCallersBufferMovesToOwnedStorage)
{
    // Two slots are just enough for one cut: the initial piece takes the first and the cut at 0.5
    // the second. The cut at 0.25 needs a third, which forces the move. The buffer is declared
    // before the classification, so it outlives it.
    GkLineSegInterval buffer[2];
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 2, buffer);
    EXPECT_TRUE(cls.IsBorrowed());
    Split(cls, {0.5});
    EXPECT_TRUE(cls.IsBorrowed());
    Split(cls, {0.25});
    EXPECT_FALSE(cls.IsBorrowed());
    EXPECT_EQ(16u, cls.GetCapacity());
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.5, 1.0}), Breaks(cls));
    // The buffer keeps what it held when the intervals moved: the lower
    // half had been cut before, the upper one never reached it.
    EXPECT_EQ(0.25, buffer[0].m_sExtent.m_dMax);
    EXPECT_EQ(0.5, buffer[1].m_sExtent.m_dMin);
    EXPECT_EQ(1.0, buffer[1].m_sExtent.m_dMax);
    // Growing to 40 ends at a capacity of 64, so capacity may exceed the size asked for. Going
    // back to size 0 gives the storage up as well, as the last check shows.
    cls.SetSize(40);
    EXPECT_EQ(64u, cls.GetCapacity());
    EXPECT_EQ(0, cls[39].m_sMidClass.GetPointClass()); // new slots are zero
    cls.SetSize(0);
    EXPECT_EQ(0u, cls.GetCapacity());
}

TEST(GkLineSegClass, FindIntervalSnapsWithinToleranceAlongTheSegment)
{
    // |V| = 10: a parameter step of 1e-4 is 1e-3 along the segment.
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), 1e-3, 0, nullptr);
    Split(cls, {0.5});
    // Position is 0 for the start of the piece, 1 for its inside and 2 for its end. Distances are
    // lengths along the segment: 5e-5 * 10 = 5e-4 is under the tolerance of 1e-3 and snaps, 2e-4 *
    // 10 = 2e-3 does not. A previous parameter of 1e20 is too far off to prevent a snap, while 0.5
    // + 1e-5 lies only 1e-4 from the breakpoint and does prevent it, though the distance of 5e-4
    // is still returned.
    struct Case {
        double t, previous;
        long status;
        unsigned long index;
        long position;
        double distance;
    } const cases[] = {
        {-0.5, 1e20, 1000, 0, 0, 0.0},          // below the first piece: its start
        {0.5, 1e20, 1000, 0, 2, 0.0},           // on the breakpoint: the end of the first
        {0.25, 1e20, 1000, 0, 1, 0.0},          // inside
        {0.5 - 5e-5, 1e20, 1000, 0, 2, 5e-4},   // within tolerance of the end
        {0.5 + 5e-5, 1e20, 1000, 1, 0, 5e-4},   // within tolerance of the start
        {0.5 + 5e-5, 0.5 + 1e-5, 1000, 1, 1, 5e-4}, // farther than the previous: no snap
        {0.5 + 2e-4, 1e20, 1000, 1, 1, 0.0},    // beyond tolerance
        {1.0 + 1e-9, 1e20, 1001, 0, 0, 0.0},    // beyond the last piece
    };
    for (const Case& c : cases) {
        // The starting values 99, -1 and 3 occur in no row, so an output left unwritten on success
        // would fail the comparison.
        unsigned long index = 99;
        double distance = -1;
        GkPolyIntervalPosition position = 3;
        ReportCapture capture;
        EXPECT_EQ(c.status, cls.FindInterval(c.t, c.previous, 1e-3, index, distance, position)) << c.t;
        EXPECT_TRUE(capture.codes.empty());
        // For a parameter past the end only the status counts. The zeros in that row are fillers,
        // and the capture shows that this status comes without a report.
        if (c.status != 1000)
            continue;
        EXPECT_EQ(c.index, index) << c.t;
        EXPECT_EQ(c.position, position) << c.t;
        EXPECT_NEAR(c.distance, distance, 1e-12) << c.t;
    }
}

class LineSegOnSquare : public PolyGeomTest {
protected:
    void SetUp() override
    {
        NewBrep();
        face = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        GkTA<GkPolyEdge*> list(ctx);
        face->GetPolyEdges(list);
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            edges.push_back(list[i]);
    }
    // The square is a closed loop, so each corner is the start of one edge and searching start
    // vertices finds them all. A point that is no corner gives null, which the tests check for
    // before use.
    GkPolyVertex* VertexAt(const GkVector3d& p) const
    {
        for (GkPolyEdge* e : edges)
            if (e->GetStartVertex()->GetPoint().DistanceBetween(p) < 1e-12)
                return e->GetStartVertex();
        return nullptr;
    }
    GkPolyEdge* EdgeFrom(const GkVector3d& p) const
    {
        for (GkPolyEdge* e : edges)
            if (e->GetStartVertex()->GetPoint().DistanceBetween(p) < 1e-12)
                return e;
        return nullptr;
    }
    GkPolyFace* face = nullptr;
    std::vector<GkPolyEdge*> edges;
};

TEST_F(LineSegOnSquare, InsertingAtABreakpointCombinesByStrength)
{
    GkPolyVertex* v0 = VertexAt({0, 0, 0});
    GkPolyVertex* v1 = VertexAt({1, 0, 0});
    GkPolyEdge* e0 = EdgeFrom({0, 0, 0}); // from (0,0,0) to (1,0,0)
    GkPolyEdge* e1 = EdgeFrom({1, 0, 0});
    ASSERT_NE(nullptr, v0);
    ASSERT_NE(nullptr, e1);
    struct Case {
        GkPolyPointClass first, second;
        long code;
        GkObject* object;
    } const cases[] = {
        {Class(3, e0), Class(3, e1), 3, e0},             // a second edge keeps the first
        {Class(3, e0), Class(4, v1), 4, v1},             // a vertex replaces an edge
        {Class(2, face), Class(3, e0), 3, e0},           // an edge replaces a face
        {Class(4, v0, 2e-7), Class(4, v1, 1e-7), 4, v1}, // the smaller deviation stays
        {Class(4, v0, 1e-7), Class(4, v1, 1e-7), 4, v0}, // the existing one on a tie
    };
    for (const Case& c : cases) {
        GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
        int inserted = 0;
        ASSERT_EQ(1000, cls.InsertPointClass(c.first, 0.5, 0, inserted));
        // The second insertion meets the breakpoint made by the first, so it combines classes
        // instead of cutting again and the size stays 2. That breakpoint is stored twice, as the
        // end of piece 0 and the start of piece 1, and both copies must name the same object.
        ASSERT_EQ(1000, cls.InsertPointClass(c.second, 0.5, 0, inserted));
        ASSERT_EQ(2u, cls.GetSize());
        EXPECT_EQ(c.code, cls[0].m_sEndClass.GetPointClass());
        EXPECT_EQ(c.object, cls[0].m_sEndClass.GetObject());
        EXPECT_EQ(c.object, cls[1].m_sStartClass.GetObject()); // mates alike
    }
    // Objects that are not polygon vertices count as none: two such vertex
    // classes are the same vertex, whatever their deviations.
    GkPolyPointClass notVertex = Class(4, face, 2e-7);
    EXPECT_EQ(face, notVertex.Combine(Class(4, e0, 1e-7)).GetObject());
    EXPECT_EQ(v0, notVertex.Combine(Class(4, v0, 1e-7)).GetObject());

    // Inside a piece already classified on another object nothing is inserted.
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    cls[0].m_sMidClass = Class(2, face);
    // The flag starts at 1 so that the later 0 proves the call wrote it. Success with a flag of 0
    // is the normal answer for a point that was not needed.
    int inserted = 1;
    EXPECT_EQ(1000, cls.InsertPointClass(Class(3, e1), 0.5, 0, inserted));
    EXPECT_EQ(0, inserted);
    EXPECT_EQ(1u, cls.GetSize());
}

TEST(GkLineSegClass, AnIntervalSpanningSeveralPiecesIsRefusedUnchanged)
{
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    Split(cls, {0.25, 0.5, 0.75});
    GkLineSegInterval wide(GkExtent1d(0.1, 0.9));
    wide.m_sMidClass = Class(2);
    ReportCapture capture;
    // The range 0.1 to 0.9 touches all four pieces. The refusal shows only as report 1024 while
    // the status stays 1000, so the status alone does not tell a caller whether the interval went
    // in.
    EXPECT_EQ(1000, cls.InsertLineSegInterval(wide));
    EXPECT_EQ(1, capture.Count(1024));
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}), Breaks(cls));
    for (unsigned long i = 0; i < cls.GetSize(); ++i)
        EXPECT_EQ(0, cls[i].m_sMidClass.GetPointClass());

    // One piece: split at both ends, the interior takes the class.
    GkLineSegClass one(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    ASSERT_EQ(1000, one.InsertLineSegInterval(wide));
    EXPECT_EQ((std::vector<double>{0.0, 0.1, 0.9, 1.0}), Breaks(one));
    EXPECT_EQ(2, one[1].m_sMidClass.GetPointClass());
    EXPECT_EQ(0, one[0].m_sMidClass.GetPointClass());
}

TEST(GkLineSegClass, SqueezingGivesTheRangeToANeighbour)
{
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    Split(cls, {0.25, 0.5});
    // Squeezing removes a piece but leaves no gap. A second argument of 0 hands the range to the
    // piece before; the first piece has none, so its range goes to the one after.
    ASSERT_EQ(1000, cls.SqueezeInterval(1, 0, 0)); // the first piece takes [0.25, 0.5]
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 1.0}), Breaks(cls));
    ASSERT_EQ(1000, cls.SqueezeInterval(0, 0, 0)); // 0 on the first becomes 2
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), Breaks(cls));
    ReportCapture capture;
    // One piece is left, so index 1 is just past the end and is both reported and returned as
    // 1001.
    EXPECT_EQ(1001, cls.SqueezeInterval(1, 0, 0));
    EXPECT_EQ(1, capture.Count(1001));
    ASSERT_EQ(1000, cls.SqueezeInterval(0, 0, 1)); // kept: the only piece goes
    EXPECT_EQ(0u, cls.GetSize());
}

TEST(GkLineSegClass, HomogenizeGivesBothTheSameBreakpoints)
{
    GkLineSegClass a(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    GkLineSegClass b(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    Split(a, {0.3});
    Split(b, {0.6, 0.8});
    // Both sides are changed: a gains 0.6 and 0.8, b gains 0.3. Three inner cuts make four pieces,
    // and the cleanup afterwards must not remove any of them.
    ASSERT_EQ(1000, a.Homogenize(b));
    EXPECT_EQ((std::vector<double>{0.0, 0.3, 0.6, 0.8, 1.0}), Breaks(a));
    EXPECT_EQ(Breaks(a), Breaks(b));
    EXPECT_EQ(1000, a.CleanupAndValidate(b));
    EXPECT_EQ(4u, a.GetSize());
}

TEST(GkLineSegClass, DumpWritesTheIntervalsLineByLine)
{
    GkLineSegClass cls(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1e-6, 0, nullptr);
    // The values 0.25, 0.125 and 0.5 are exact in binary, so the sixteen printed decimals can be
    // compared as text.
    cls[0].m_sEndClass = Class(4, nullptr, 0.25);
    ReportCapture capture;
    cls.Dump();
    const std::string text = capture.Text();
    EXPECT_EQ(0u, text.find("GkLineSegClass size=1, alloc size=16  "));
    EXPECT_NE(std::string::npos, text.find("   [0] - "
                                           "    Curve Interval - 0.0000000000000000, 1.0000000000000000\n"
                                           "       Unknown Point Classification\n"
                                           "       Unknown Point Classification\n"
                                           "        On Vertex Dev = 0.2500000000000000\n"));
    capture.Clear();
    // Code 1 has no line of its own in the dump: it leads to report 1001. The capture is cleared
    // first because the earlier dump already contained the searched text.
    Class(1).Dump();
    EXPECT_EQ(std::string::npos, capture.Text().find("On "));
    EXPECT_EQ(1, capture.Count(1001));
    capture.Clear();
    GkPolyPointClass edge = Class(3, nullptr, 0.5);
    edge.SetTParam(0.125);
    edge.Dump();
    EXPECT_EQ("        On Edge T = 0.1250000000000000, Dev = 0.5000000000000000\n", capture.Text());
}

} // namespace
