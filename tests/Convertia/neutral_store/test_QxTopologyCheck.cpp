/*
 * Damages a small store in memory one way at a time and checks that the matching topology check,
 * and not its neighbours, reports it. Each check returns a status, with 1000 expected on success,
 * and writes its finding through a bool, so a found fault is still a successful call. The unit
 * square serves the integrity tests and a second, smaller store serves the dump tests, which
 * compare printed text character for character. Faults are written straight into the store's
 * records, after the store has been built through its Add calls.
 */
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "QxTranslatorGeneric.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

using neutral_test::P;

namespace {

// Returns a raw pointer that the fixtures pass straight to AddNewFace and never delete themselves.
// The plane has the range 0 to 1 in both directions, unlike one set from a point and a normal.
QxSpxPlane* NewUnitPlane()
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, 0, 1, 0, 1, 1.0));
    return plane;
}

// Swaps only the curve and leaves the edge's vertex indices alone, so a caller can make curve and
// vertices disagree on purpose. The edge must exist, because the record is used without a null
// check.
void ReplaceCurve(QxSpxSolidComponents& store, std::uint32_t edge, point start, point end)
{
    QxSpxSolidEdge* record = store.GetEdge(edge);
    delete record->p_curve;
    record->p_curve = new QxSpxStraight(start, end);
}

// The unit square on the plane z = 0: vertices 0-3 counter-clockwise, edge k
// from vertex k to k + 1, one loop using them forward, one face.
struct Square {
    QxSpxSolidComponents store;
    std::uint32_t loop = 0, face = 0;
    point corners[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};

    // The order matters: edges name vertices, loop uses name edges and the face names the loop.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    Square()
    {
        std::uint32_t index = 0;
        for (point const& c : corners)
            EXPECT_EQ(1000, store.AddVertex(c, index));
        EXPECT_EQ(1000, store.AddLoop(loop));
        // The modulo closes the square: for k = 3 the end vertex is (3 + 1) % 4 = 0. index
        // receives the new edge's number and is read by the next call.
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(1000, store.AddStraightEdge(k, (k + 1) % 4, 0.0, index));
            EXPECT_EQ(1000, store.AddLoopEdge(loop, true, index, true));
        }
        QxStdVector<std::uint32_t> loops;
        loops.push_back(loop);
        EXPECT_EQ(1000, QxFOIsOkay(loops));
        EXPECT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, loops, 0.0, face));
    }
    // Gives the live record, so a test can change it without going through the store's Add calls.
    // k runs from 0 to 3.
    QxSpxSolidEdgeUse* Use(std::uint32_t k) { return store.GetInternal()->p_loops[loop]->p_edge_uses[k]; }
};

// One row of the table: a change to make and what the checks must then say. edgeBad is expected
// from both the store-wide edge check and the one for a single loop. edgeStatus also decides
// whether the flag checks run at all.
struct Fault {
    char const* name;
    std::function<void(Square&)> inject;
    long edgeStatus;
    bool edgeBad, loopBad, orientationBad, planeBad;
    long assertStatus;
};

TEST(QxTopologyCheck, EachInjectedFaultIsFoundByItsOwnCheck)
{
    Fault const faults[] = {
        {"clean", [](Square&) {}, 1000, false, false, false, false, 1000},
        {"curve end off its vertex",
         [](Square& s) { ReplaceCurve(s.store, 1, P(1, 0, 0), P(1, 1, 0.002)); }, 1000, true, false, false, false,
         1005},
        {"vertex off the plane",
         [](Square& s) {
             // Vertex 2 is where edges 1 and 2 meet, so both curves are moved with it. Curve ends
             // and vertices still agree, which leaves the 0.002 distance from the plane as the
             // only thing to find at tolerance 0.001.
             s.store.GetInternal()->p_vertices[2] = P(1, 1, 0.002);
             ReplaceCurve(s.store, 1, P(1, 0, 0), P(1, 1, 0.002));
             ReplaceCurve(s.store, 2, P(1, 1, 0.002), P(0, 1, 0));
         },
         1000, false, false, false, true, 1005},
        {"use running the wrong way", [](Square& s) { s.Use(1)->p_sense = false; }, 1000, false, true, true, false,
         1005},
        {"loop without uses",
         [](Square& s) {
             std::uint32_t empty = 0;
             ASSERT_EQ(1000, s.store.AddLoop(empty));
         },
         1000, false, false, false, false, 1000},
        {"edge naming a missing vertex", [](Square& s) { s.store.GetEdge(0)->p_end_vertex = 4; }, 1001, false, false,
         false, false, 1001},
    };
    for (Fault const& f : faults) {
        SCOPED_TRACE(f.name);
        // A new square for each row keeps one fault from reaching the next.
        Square s;
        f.inject(s);
        // Starting from the opposite of the expected answer makes a check that never writes its
        // result fail the test.
        bool bad = !f.edgeBad;
        EXPECT_EQ(f.edgeStatus, CheckEdgeIntegrity(s.store, 0.001, bad));
        // With an edge naming vertex 4 of a square that has only 0 to 3, the check itself fails
        // with 1001, so there are no flags worth comparing.
        if (f.edgeStatus == 1000) {
            EXPECT_EQ(f.edgeBad, bad);
            bad = !f.edgeBad;
            EXPECT_EQ(1000, CheckLoopEdgeIntegrity(s.store, s.loop, 0.001, bad));
            EXPECT_EQ(f.edgeBad, bad);
            bad = !f.loopBad;
            EXPECT_EQ(1000, CheckLoopIntegrity(s.store, 0.001, bad));
            EXPECT_EQ(f.loopBad, bad);
            bad = !f.orientationBad;
            EXPECT_EQ(1000, CheckLoopForEdgeOrientation(s.store, s.loop, bad));
            EXPECT_EQ(f.orientationBad, bad);
            bad = !f.planeBad;
            EXPECT_EQ(1000, CheckPlaneFaceIntegrity(s.store, 0.001, bad));
            EXPECT_EQ(f.planeBad, bad);
        }
        // In the table a raised flag becomes 1005 here, while a check that could not run passes
        // its own 1001 through.
        EXPECT_EQ(f.assertStatus, AssertIntegrity(s.store, 0.001));
        // A loop of no uses has nothing to compare.
        std::uint32_t last = s.store.GetNumberLoops() - 1;
        bad = true;
        EXPECT_EQ(f.edgeStatus, CheckLoopForEdgeOrientation(s.store, last, bad));
        // last differs from s.loop only in the row that adds an empty loop. In the missing vertex
        // row false is expected although bad started as true, so the flag has to be cleared even
        // when the call returns 1001.
        EXPECT_EQ(f.orientationBad && last == s.loop, bad);
    }
}

TEST(QxTopologyCheck, ExactEndsPassWithToleranceZeroAndAClosedEdgeLoopCloses)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddVertex(P(1, 0, 0), index));
    ASSERT_EQ(1000, store.AddStraightEdge(0, 1, 0.0, index));
    // A straight of no length from vertex 0 back to vertex 0 becomes edge 1. Used alone, it forms
    // a loop whose end meets its own start.
    ASSERT_EQ(1000, store.AddEdge(0, new QxSpxStraight(P(0, 0, 0), P(0, 0, 0)), true, 0, 0.0, index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 1, true));
    bool bad = true;
    // The distances here are exactly 0, so a distance equal to the tolerance has to count as
    // within it.
    EXPECT_EQ(1000, CheckEdgeIntegrity(store, 0.0, bad));
    EXPECT_FALSE(bad);
    bad = true;
    EXPECT_EQ(1000, CheckLoopIntegrity(store, 0.0, bad));
    EXPECT_FALSE(bad);
}

TEST(QxTopologyCheck, PlaneToleranceDecidesAndAWrappedPlaneIsNotTested)
{
    Square s;
    // Only the vertex moves and the edge curves stay in the plane, so the finding comes from the
    // vertex position. Its offset of 0.002 fails at 0.001 and passes at 0.01.
    s.store.GetInternal()->p_vertices[2] = P(1, 1, 0.002);
    bool bad = false;
    ASSERT_EQ(1000, CheckPlaneFaceIntegrity(s.store, 0.001, bad));
    EXPECT_TRUE(bad);
    ASSERT_EQ(1000, CheckPlaneFaceIntegrity(s.store, 0.01, bad));
    EXPECT_FALSE(bad);
    // The vertex is still 0.002 off, yet after the flip the same tolerance of 0.001 must report
    // nothing.
    ASSERT_EQ(1000, s.store.GetInternal()->FlipFace(s.face));
    ASSERT_EQ(1000, CheckPlaneFaceIntegrity(s.store, 0.001, bad));
    EXPECT_FALSE(bad);
}

TEST(QxTopologyCheck, EdgeuseVerticesFollowTheUseAndInfiniteFacesAreFound)
{
    Square s;
    point a, b;
    GetEdgeuseVertices(s.store, s.Use(0), a, b);
    EXPECT_EQ(0.0, Distance(a, P(0, 0, 0)));
    EXPECT_EQ(0.0, Distance(b, P(1, 0, 0)));
    s.Use(0)->p_sense = false;
    GetEdgeuseVertices(s.store, s.Use(0), a, b);
    EXPECT_EQ(0.0, Distance(a, P(1, 0, 0)));
    EXPECT_EQ(0.0, Distance(b, P(0, 0, 0)));
    // A vertex use has no direction to follow, so both returned points are vertex 2, the corner
    // (1, 1, 0).
    QxSpxSolidEdgeUse vertexUse(false, 2, true);
    GetEdgeuseVertices(s.store, &vertexUse, a, b);
    EXPECT_EQ(0.0, Distance(a, P(1, 1, 0)));
    EXPECT_EQ(0.0, Distance(b, P(1, 1, 0)));

    EXPECT_FALSE(CheckForInfiniteFace(s.store));
    QxSpxPlane* infinite = new QxSpxPlane;
    ASSERT_EQ(1000, infinite->SetPlane(P(0, 0, 0), P(0, 0, 1)));
    // The old surface is deleted by hand because overwriting the pointer would leak it. The new
    // plane is set from a point and a normal alone, without ranges.
    delete s.store.GetInternal()->p_faces[0]->p_surface;
    s.store.GetInternal()->p_faces[0]->p_surface = infinite;
    EXPECT_TRUE(CheckForInfiniteFace(s.store));
}

// A face named "lid" on the unit plane with one edge use along the x axis,
// its parameter curve along u, and one vertex use.
struct DumpStore {
    QxSpxSolidComponents store;
    DumpStore()
    {
        std::uint32_t index = 0, loop = 0, face = 0;
        EXPECT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
        EXPECT_EQ(1000, store.AddVertex(P(1, 0, 0), index));
        EXPECT_EQ(1000, store.AddStraightEdge(0, 1, 0.0, index));
        EXPECT_EQ(1000, store.AddLoop(loop));
        QxStdVector<QxSpxCurve*> uv;
        uv.push_back(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
        EXPECT_EQ(1000, QxFOIsOkay(uv));
        EXPECT_EQ(1000, store.AddLoopEdge(loop, true, 0, true, uv, true));
        EXPECT_EQ(1000, store.AddLoopEdge(loop, false, 1, false));
        QxSpxNameProperty* name = new QxSpxNameProperty;
        EXPECT_EQ(1000, name->SetName(QxStdString("lid")));
        QxStdVector<std::uint32_t> loops;
        loops.push_back(loop);
        EXPECT_EQ(1000, QxFOIsOkay(loops));
        // The tolerance 0.25 and the name both reach the dump text. 0.25 is exact in binary, so it
        // prints without rounding noise.
        EXPECT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, loops, 0.25, name, face));
    }
};

std::string Captured(std::function<long()> dump)
{
    // The status is tested only after the capture has ended, so a failure message cannot land in
    // the captured text. The flush pushes buffered output into the capture first.
    testing::internal::CaptureStdout();
    long status = dump();
    std::fflush(stdout);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1000, status);
    return text;
}

TEST(QxTopologyDump, FaceDumpIsByteExact)
{
    DumpStore d;
    EXPECT_EQ("Face #0 (lid)\n"
              "    face tolerance = 0.25\n"
              "    first loop is outer loop\n"
              "    plane\n"
              "    Loop\n"
              "        Edgeuse orientation forward\n"
              "        Edge 0 (straight)\n"
              "              (0, 0, 0)==> (1, 0, 0)\n"
              "            Vertex 0 (0, 0, 0)\n"
              "            Vertex 1 (1, 0, 0)\n"
              "            UV 0 is straight\n"
              "               (0, 0)==> (1, 0)\n"
              "                 (0, 0, 0) ==> (1, 0, 0)\n"
              "        Edgeuse orientation reversed\n"
              "        Vertex 1 (1, 0, 0)\n",
              Captured([&] { return DumpFaces(d.store); }));
    // With a last argument of 0 the line has no leading spaces, unlike the same vertex inside the
    // face dump.
    EXPECT_EQ("Vertex 1 (1, 0, 0)\n", Captured([&] { return DumpVertex(d.store, 1, 0); }));
}

TEST(QxTopologyDump, UVLoopPlotIsByteExact)
{
    DumpStore d;
    // 11 points of the one parameter curve, "Triangle" before the seventh;
    // the vertex use has no points but still takes a colour.
    std::string expected = "UV Loop\n0 1\n0 1\n";
    for (int use = 0; use < 2; ++use) {
        unsigned int r = 0, g = 0, b = 0;
        // The colour is asked for by the use's position in the loop, so the expected text follows
        // GetIntColor instead of fixing its values.
        GetIntColor(use, r, g, b);
        char line[64];
        std::snprintf(line, sizeof line, "Color: %d %d %d\n", int(r), int(g), int(b));
        expected += line;
        expected += "Rectangle\n";
        if (use == 0)
            expected += "0 0\n0.1 0\n0.2 0\n0.3 0\n0.4 0\n0.5 0\nTriangle\n0.6 0\n0.7 0\n0.8 0\n0.9 0\n1 0\n";
    }
    EXPECT_EQ(expected, Captured([&] { return DumpUVLoop(d.store, 0); }));
}

} // namespace
