// Faceuses, loops, loopuses and faces on hand-linked sheets: ring collectors,
// loop and face flips, loop insertion, neighbours and the vertex sector test
// that needs no geometry.

#include "TopoCoreFixture.h"

#include "GkBSplineCurve.h"
#include "GkExtent2d.h"
#include "../../../Modelcore/src/GkLoopuseInternal.h"

#include "../support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the ring walks, flips, loop insertion and removal, adjacency fills and sector searches on
// small sheets linked by hand through TopoSheet. SquareSheet keeps the edgeuses, edges and
// vertices it was built from, and these recorded lists are the expected values in most tests.
// Collectors write into a GkTA laid over a stack buffer, and Items turns the result into a vector
// that is compared in order. A ReportCapture counts what is reported while it is in scope, so the
// place where it is declared decides which calls are counted. Tests that take a link out of the
// square's ring put it back before they end.
template <class T> std::vector<T*> Items(GkTA<T*> const& a)
{
    // Copies GetSize() elements, not the whole buffer, so an array that was emptied yields an
    // empty vector whatever its slots still hold.
    return std::vector<T*>(a.GetDataArray(), a.GetDataArray() + a.GetSize());
}

// A unit square face: v0 (0,0), v1 (1,0), v2 (1,1), v3 (0,1).
class SquareSheet : public ::testing::Test {
protected:
    SquareSheet()
    {
        // The two conditions become the coordinates: i = 0 gives (0,0), 1 gives (1,0), 2 gives
        // (1,1) and 3 gives (0,1), a counterclockwise square.
        for (int i = 0; i < 4; ++i)
            v.push_back(sheet.Vertex(i == 1 || i == 2, i >= 2));
        f = sheet.AddFace();
        outer = sheet.AddLoop(f, v);
    }

    // Keeps one entry for each edgeuse, in ring order, so a vertex that the ring passes twice
    // contributes two different vertexuses.
    std::vector<GkVertexuse*> StartUses(std::vector<GkEdgeuse*> const& uses)
    {
        std::vector<GkVertexuse*> out;
        for (GkEdgeuse* e : uses)
            out.push_back(e->GetVertexuse());
        return out;
    }

    // Declared first, so it is built before and destroyed after the members below, which hold
    // pointers obtained from it.
    TopoSheet sheet;
    std::vector<GkVertex*> v;
    TopoSheet::Face f;
    // upUses[i] starts at v[i], and edges[i] joins v[i] to the next corner; edges[1], for example,
    // is v1-v2.
    TopoSheet::Loop outer;
};

TEST_F(SquareSheet, RingsAreCollectedInRingOrder)
{
    GkEdgeuse* eb[8];
    // The array begins with no elements and room for eight, more than the four that a ring of the
    // square needs.
    GkTA<GkEdgeuse*> uses(8, eb, 0);
    outer.up->GetEdgeuses(uses);
    EXPECT_EQ(outer.upUses, Items(uses));
    // The same array is passed again without being cleared. The expectation of four uses holds
    // only if the collector empties it first.
    outer.down->GetEdgeuses(uses);
    auto const& d = outer.downUses;
    // The down ring runs the other way round, so after d[0] come d[3], d[2] and d[1].
    EXPECT_EQ((std::vector<GkEdgeuse*>{d[0], d[3], d[2], d[1]}), Items(uses));
    // The face has a single loop here, so the list of its up faceuse equals the ring of that loop.
    f.up->GetEdgeuses(uses);
    EXPECT_EQ(outer.upUses, Items(uses));

    for (GkEdgeuse* e : outer.upUses)
        EXPECT_EQ(outer.up, e->GetLoopuse());
    for (GkEdgeuse* e : outer.downUses)
        EXPECT_EQ(outer.down, e->GetLoopuse());

    GkVertexuse* vb[8];
    GkTA<GkVertexuse*> vus(8, vb, 0);
    outer.up->GetVertexuses(vus);
    EXPECT_EQ(StartUses(outer.upUses), Items(vus));

    GkEdge* edb[8];
    GkTA<GkEdge*> edges(8, edb, 0);
    outer.up->GetEdges(edges);
    EXPECT_EQ(outer.edges, Items(edges));
    GkVertex* vtb[8];
    GkTA<GkVertex*> vertices(8, vtb, 0);
    outer.loop->GetVertices(vertices);
    EXPECT_EQ(v, Items(vertices));
    f.face->GetVertices(vertices);
    EXPECT_EQ(v, Items(vertices));

    EXPECT_EQ(sheet.shell, outer.up->GetShell());
    EXPECT_EQ(sheet.shell, f.down->GetShell());
    EXPECT_EQ(f.face, outer.loop->GetFace());
    EXPECT_EQ(1, outer.loop->IsOuterLoop());
    EXPECT_EQ(outer.up, outer.loop->GetLoopuse());
}

TEST_F(SquareSheet, ALoopOfOneEdgeuseClosesAfterOneStep)
{
    TopoSheet::Face g = sheet.AddFace();
    // One corner makes one side, an edge that leaves v0 and returns to it.
    TopoSheet::Loop single = sheet.AddLoop(g, {v[0]});
    GkEdgeuse* only = single.upUses[0];
    // The use is its own successor, so a ring walk has to compare with the start after stepping. A
    // test made before the first visit would find nothing.
    EXPECT_EQ(only, only->GetCCWEdgeuse());
    // Collecting a ring that the loopuse already holds succeeds, and the list below still has the
    // one use.
    EXPECT_EQ(1000, single.up->CollectEdgeuses(only));
    GkEdgeuse* eb[4];
    GkTA<GkEdgeuse*> uses(4, eb, 0);
    single.up->GetEdgeuses(uses);
    EXPECT_EQ(std::vector<GkEdgeuse*>{only}, Items(uses));

    ReportCapture reports;
    // A null start is refused with 1006 and a single report, whose text names the loopuse.
    EXPECT_EQ(1006, single.up->CollectEdgeuses(nullptr));
    EXPECT_EQ(1, reports.Count(1006));
    EXPECT_NE(std::string::npos, reports.Text().find("GkLoopuse("));
}

TEST_F(SquareSheet, AnEdgeUsedTwiceByOneRingIsListedOnce)
{
    // A slit: v0 -> v1 -> tip and back along the same edge -> v1 -> v0.
    GkVertex* tip = sheet.Vertex(2, 0);
    TopoSheet::Face g = sheet.AddFace();
    // The last list says for each side which earlier side's edge it reuses, -1 meaning a new edge.
    // Side 2, tip to v1, takes the edge of side 1, while side 3, v1 to v0, gets an edge of its
    // own, distinct from that of side 0.
    TopoSheet::Loop slit = sheet.AddLoop(g, {v[0], v[1], tip, v[1]}, {}, 1, {-1, -1, 1, -1});
    GkEdge* twice = slit.edges[1];
    EXPECT_EQ(twice, slit.edges[2]);

    GkEdgeuse* eb[8];
    GkTA<GkEdgeuse*> uses(8, eb, 0);
    slit.up->GetEdgeuses(uses);
    // Edgeuses are listed one for each side, so there are four although the ring has just three
    // edges.
    EXPECT_EQ(4u, uses.GetSize());

    GkEdge* edb[8];
    GkTA<GkEdge*> edges(8, edb, 0);
    // Cleared beforehand so that finding the flag set afterwards shows that GetEdges marked the
    // edge during this call.
    twice->ClearFlag(512);
    slit.up->GetEdges(edges);
    // Side 2 meets the edge already listed for side 1 and is passed over, which leaves the edges
    // of sides 0, 1 and 3.
    EXPECT_EQ((std::vector<GkEdge*>{slit.edges[0], twice, slit.edges[3]}), Items(edges));
    EXPECT_EQ(1, twice->TestFlag(512));

    GkVertex* vtb[8];
    GkTA<GkVertex*> vertices(8, vtb, 0);
    slit.up->GetVertices(vertices);
    // v1 starts sides 1 and 3 but keeps the place of its first appearance.
    EXPECT_EQ((std::vector<GkVertex*>{v[0], v[1], tip}), Items(vertices));
    GkVertexuse* vb[8];
    GkTA<GkVertexuse*> vus(8, vb, 0);
    slit.up->GetVertexuses(vus);
    EXPECT_EQ(StartUses(slit.upUses), Items(vus)); // v1 twice

    // A face never neighbours itself, even across an edge it uses twice.
    GkFace* fb[4];
    GkTA<GkFace*> faces(4, fb, 0);
    g.face->GetAdjacentFaces(faces);
    EXPECT_EQ(0u, faces.GetSize());
}

TEST_F(SquareSheet, ALongRingThereAndBackListsEachElementOnceInRingOrder)
{
    // A chain c0 .. c(n-1) walked out and back: 2n - 2 edgeuses, each edge
    // used twice by the one ring, more than the walks hold on the stack.
    int const n = 300;
    std::vector<GkVertex*> chain;
    for (int i = 0; i < n; ++i)
        chain.push_back(sheet.Vertex(i, 0.5));
    std::vector<GkVertex*> ring(chain);
    // The 299 sides of the way out each get a new edge.
    std::vector<int> reuse(n - 1, -1);
    // Appends the way back. The first pass adds chain[298] and lets the side that leaves
    // chain[299] reuse edge 298; the last pass adds chain[1] and reuse entry 1.
    for (int m = 0; m < n - 2; ++m) {
        ring.push_back(chain[n - 2 - m]);
        reuse.push_back(n - 2 - m);
    }
    // The closing side, chain[1] to chain[0], reuses edge 0.
    reuse.push_back(0);
    // Asserted, not merely expected, because AddLoop reads the two lists side by side: 300 + 298
    // corners against 299 + 298 + 1 reuse entries, 598 each.
    ASSERT_EQ(size_t(2 * n - 2), ring.size());
    ASSERT_EQ(ring.size(), reuse.size());
    TopoSheet::Face g = sheet.AddFace();
    TopoSheet::Loop there = sheet.AddLoop(g, ring, {}, 1, reuse);

    // The buffer holds eight, yet 299 edges are expected, so this also exercises an array that
    // outgrows the storage it was given.
    GkEdge* edb[8];
    GkTA<GkEdge*> edges(8, edb, 0);
    there.up->GetEdges(edges);
    // The first 299 entries are the distinct edges; those after them repeat the same edges for the
    // way back.
    std::vector<GkEdge*> const out(there.edges.begin(), there.edges.begin() + (n - 1));
    EXPECT_EQ(out, Items(edges));
    GkVertex* vtb[8];
    GkTA<GkVertex*> vertices(8, vtb, 0);
    there.up->GetVertices(vertices);
    EXPECT_EQ(chain, Items(vertices));
    g.face->GetEdges(edges);
    EXPECT_EQ(out, Items(edges));
    // The other side's ring, first appearances found by search.
    std::vector<GkVertex*> seen;
    GkEdgeuse* first = there.down->GetFirstEdgeuse();
    GkEdgeuse* e = first;
    do {
        GkVertex* start = e->GetVertexuse()->GetVertex();
        // A plain search instead of flag bits keeps the expected list independent of any marks
        // left on the vertices by the calls above.
        if (std::find(seen.begin(), seen.end(), start) == seen.end())
            seen.push_back(start);
        e = e->GetCCWEdgeuse();
    } while (e != first);
    there.down->GetVertices(vertices);
    EXPECT_EQ(seen, Items(vertices));
    // Guards the expectation itself: the down ring has to pass all 300 chain vertices.
    EXPECT_EQ(size_t(n), seen.size());
}

TEST_F(SquareSheet, ABrokenRingIsReportedOnEachPassOfTheWalk)
{
    GkVertex* vtb[8];
    GkTA<GkVertex*> vertices(8, vtb, 0);
    GkEdge* edb[8];
    GkTA<GkEdge*> edges(8, edb, 0);
    {
        // A use without its start vertexuse: the vertex list skips it.
        GkVertexuse* held = outer.upUses[2]->GetVertexuse();
        // Use 2 starts at v[2], so that is the one corner missing from the list below.
        outer.upUses[2]->SetVertexuse(nullptr);
        ReportCapture reports;
        outer.up->GetVertices(vertices);
        // Put back before anything is checked, so a failed expectation cannot leave the ring
        // broken.
        outer.upUses[2]->SetVertexuse(held);
        EXPECT_EQ((std::vector<GkVertex*>{v[0], v[1], v[3]}), Items(vertices));
        // One missing vertexuse gives two reports because the collector goes over the ring twice
        // and meets the gap each time.
        EXPECT_EQ(2, reports.Count(1005));
    }
    {
        // A ring cut after its second use ends there.
        outer.upUses[1]->SetCCWEdgeuse(nullptr);
        // Starts after the cut, so just the reports of GetEdges are counted.
        ReportCapture reports;
        outer.up->GetEdges(edges);
        outer.upUses[1]->SetCCWEdgeuse(outer.upUses[2]);
        // The walk lists the edges of uses 0 and 1, then meets the null link and stops without
        // reaching uses 2 and 3.
        EXPECT_EQ((std::vector<GkEdge*>{outer.edges[0], outer.edges[1]}), Items(edges));
        EXPECT_EQ(2, reports.Count(1005));
    }
    {
        // With both links restored the full list comes back without a report, so neither the
        // repairs nor marks from the broken walks hide an edge.
        ReportCapture reports;
        outer.up->GetEdges(edges);
        EXPECT_EQ(outer.edges, Items(edges));
        EXPECT_EQ(0, reports.Count(1005));
    }
}

// The ring's start vertices and edges at their first meeting, paired by
// edgeuse as the one walk of both lists visits them, found through the
// checking accessors; stop pairs at most.
std::vector<std::pair<GkVertex*, GkEdge*>> FirstMet(GkEdgeuse* first, size_t stop)
{
    // A pair holds null for an element met before, and a use that brings nothing new gives no
    // pair. The slit v0, v1, tip, v1 would give (v0, e0), (v1, e1), (tip, null), (null, e3).
    std::vector<std::pair<GkVertex*, GkEdge*>> out;
    std::vector<GkTopology*> seen;
    // Null is never new. Vertices and edges share one list, which works because both are compared
    // as GkTopology pointers.
    auto isNew = [&](GkTopology* t) {
        if (!t || std::find(seen.begin(), seen.end(), t) != seen.end())
            return false;
        seen.push_back(t);
        return true;
    };
    GkEdgeuse* e = first;
    // The limit is tested before the next use is read, so after the last wanted pair nothing
    // further is touched. A null use ends a cut ring.
    while (e && out.size() < stop) {
        GkVertexuse* start = e->GetVertexuse();
        // A use without a start vertexuse still takes part through its edge.
        GkVertex* v = start ? start->GetVertex() : nullptr;
        GkEdge* edge = e->GetEdge();
        v = isNew(v) ? v : nullptr;
        edge = isNew(edge) ? edge : nullptr;
        if (v || edge)
            out.emplace_back(v, edge);
        // Stepping first and comparing afterwards visits a ring of one use exactly once.
        e = e->GetCCWEdgeuse();
        if (e == first)
            break;
    }
    return out;
}

TEST_F(SquareSheet, TheWalkOfBothListsMeetsEachElementFirstInRingOrder)
{
    // Rings about the room the walk reads short rings into, some out and
    // back along their edges, some broken.
    struct Case {
        int corners;     // a polygon of this many vertices ...
        bool thereAndBack; // ... or a chain of them walked out and back
        int cut;         // the use whose next link is removed, or -1
        int noStart;     // the use whose start vertexuse is removed, or -1
        size_t stop;     // the pairs visited before the walk is stopped
        // How many 1005 reports the walk under test is expected to make.
        int reports;
    };
    // A chain of 5 corners walked out and back has 8 uses and one of 6 has 10, so both ring shapes
    // fall on either side of eight. A missing start vertexuse is reported twice in a full walk,
    // but once in the last case, where the visits stop after three pairs, before use 4. The cut
    // ring is expected to end without a report.
    const Case cases[] = {
        {1, false, -1, -1, 99, 0}, {3, false, -1, -1, 99, 0}, {8, false, -1, -1, 99, 0},
        {9, false, -1, -1, 99, 0}, {40, false, -1, -1, 99, 0}, {5, true, -1, -1, 99, 0},
        {6, true, -1, -1, 99, 0},  {4, false, -1, -1, 2, 0},   {4, false, -1, 2, 99, 2},
        {12, false, -1, 9, 99, 2}, {4, false, 1, -1, 99, 0},   {6, true, -1, 4, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corners << (c.thereAndBack ? " there and back" : "") << " cut "
                                        << c.cut << " no start " << c.noStart << " stop " << c.stop);
        std::vector<GkVertex*> corners;
        // Steps of 0.1 radian on the unit circle keep all corners apart: 40 of them span 3.9
        // radians, less than a full turn.
        for (int i = 0; i < c.corners; ++i)
            corners.push_back(sheet.Vertex(std::cos(0.1 * i), std::sin(0.1 * i)));
        std::vector<GkVertex*> ring(corners);
        std::vector<int> reuse(corners.size(), -1);
        if (c.thereAndBack) {
            // An open chain has one side fewer than corners, so the entry for the closing side
            // goes. Five corners end up with reuse -1, -1, -1, -1, 3, 2, 1, 0.
            reuse.pop_back();
            for (int m = 0; m < c.corners - 2; ++m) {
                ring.push_back(corners[c.corners - 2 - m]);
                reuse.push_back(c.corners - 2 - m);
            }
            reuse.push_back(0);
        }
        TopoSheet::Face g = sheet.AddFace();
        TopoSheet::Loop loop = sheet.AddLoop(g, ring, {}, 1, reuse);
        GkEdgeuse* cutUse = c.cut >= 0 ? loop.upUses[c.cut] : nullptr;
        // The old links are read before they are cleared below, since they are needed again to
        // repair the ring.
        GkEdgeuse* cutNext = cutUse ? cutUse->GetCCWEdgeusePointer() : nullptr;
        GkEdgeuse* bare = c.noStart >= 0 ? loop.upUses[c.noStart] : nullptr;
        GkVertexuse* held = bare ? bare->GetVertexusePointer() : nullptr;
        if (cutUse)
            cutUse->SetCCWEdgeuse(nullptr);
        if (bare)
            bare->SetVertexuse(nullptr);
        std::vector<std::pair<GkVertex*, GkEdge*>> expected;
        {
            // Takes up the reports that FirstMet causes on a broken ring, so they stay out of the
            // count for the walk under test.
            ReportCapture quiet;
            expected = FirstMet(loop.up->GetFirstEdgeuse(), c.stop);
        }
        // Stale marks from an earlier walk must not hide anything.
        for (GkVertex* v : corners)
            v->SetFlag(kGkLoopuseListedBit);
        std::vector<std::pair<GkVertex*, GkEdge*>> visited;
        ReportCapture reports;
        // The callback returns false to end the walk. The pair is stored before the size is
        // compared, so a stop of 2 yields exactly two pairs.
        gkloopuse_RingOnceBoth(loop.up->GetFirstEdgeuse(), [&](GkVertex* v, GkEdge* edge) {
            visited.emplace_back(v, edge);
            return visited.size() < c.stop;
        });
        EXPECT_EQ(c.reports, reports.Count(1005));
        // The ring is made whole again before the lists are compared; the comparison needs only
        // the stored pointers.
        if (cutUse)
            cutUse->SetCCWEdgeuse(cutNext);
        if (bare)
            bare->SetVertexuse(held);
        EXPECT_EQ(expected, visited);
        // Each element visited stays marked as met.
        for (const auto& pair : visited) {
            // A null half of a pair stands for an element met earlier or missing, so there is no
            // mark to check on it.
            EXPECT_TRUE(!pair.first || pair.first->TestFlag(kGkLoopuseListedBit));
            EXPECT_TRUE(!pair.second || pair.second->TestFlag(kGkLoopuseListedBit));
        }
    }
}

TEST_F(SquareSheet, FlippingALoopExchangesTheRings)
{
    // These lists were recorded when the loop was built and do not follow the flip, so u and d go
    // on naming the original uses of each side.
    auto const& u = outer.upUses;
    auto const& d = outer.downUses;
    EXPECT_EQ(1000, outer.loop->FlipLoopOrientation());
    // The primary holds the other side's former ring and vice versa.
    EXPECT_EQ(d[0], outer.up->GetFirstEdgeuse());
    EXPECT_EQ(u[0], outer.down->GetFirstEdgeuse());
    for (int i = 0; i < 4; ++i) {
        // The uses must name their new owner as well; exchanging only the ring heads would leave
        // them pointing at the former loopuse.
        EXPECT_EQ(outer.up, d[i]->GetLoopuse());
        EXPECT_EQ(outer.down, u[i]->GetLoopuse());
    }
    // The loopuses stay in their faceuses with their orientation values.
    EXPECT_EQ(f.up, outer.up->GetFaceuse());
    EXPECT_EQ(1, outer.up->GetOrientation());
    EXPECT_EQ(1, outer.down->GetOrientation());

    // A second flip undoes the first, down to which use heads each ring.
    EXPECT_EQ(1000, outer.loop->FlipLoopOrientation());
    EXPECT_EQ(u[0], outer.up->GetFirstEdgeuse());
    EXPECT_EQ(d[0], outer.down->GetFirstEdgeuse());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(outer.up, u[i]->GetLoopuse());
}

TEST_F(SquareSheet, FlippingAVertexLoopExchangesTheVertexuses)
{
    GkVertex* centre = sheet.Vertex(0.5, 0.5);
    TopoSheet::Loop dot = sheet.AddVertexLoop(f, centre);
    GkVertexuse* a = dot.up->GetVertexuse();
    GkVertexuse* b = dot.down->GetVertexuse();
    EXPECT_EQ(1000, dot.loop->FlipLoopOrientation());
    EXPECT_EQ(b, dot.up->GetVertexuse());
    EXPECT_EQ(a, dot.down->GetVertexuse());
    // The link back from the vertexuse to its loopuse has to change along with the forward one.
    EXPECT_EQ(dot.up, b->GetLoopuse());
    EXPECT_EQ(dot.down, a->GetLoopuse());
    EXPECT_EQ(1000, dot.loop->FlipLoopOrientation());
    EXPECT_EQ(a, dot.up->GetVertexuse());
    EXPECT_EQ(dot.up, a->GetLoopuse());
}

TEST_F(SquareSheet, FlippingALoopWithoutItsLoopusesFails)
{
    ReportCapture reports;
    // This loop never receives a loopuse, so there is nothing to flip. The test deletes it itself.
    GkLoop* bare = new (&sheet.anchor) GkLoop();
    EXPECT_EQ(1006, bare->FlipLoopOrientation());
    EXPECT_EQ(1, reports.Count(1006));
    delete bare;

    // A ring loopuse paired with an empty one: nothing is re-linked.
    reports.Clear();
    GkLoopuse* empty = outer.down;
    // Saved because SetVertexuse(nullptr) makes the loopuse lose its ring head; the last line of
    // the test rebuilds the ring from this use.
    GkEdgeuse* d0 = empty->GetFirstEdgeuse();
    empty->SetVertexuse(nullptr);
    EXPECT_EQ(1006, outer.loop->FlipLoopOrientation());
    // The failure has to be found before any relinking, so the intact side still starts with its
    // own first use.
    EXPECT_EQ(outer.upUses[0], outer.up->GetFirstEdgeuse());
    EXPECT_EQ(1000, empty->CollectEdgeuses(d0));
}

TEST_F(SquareSheet, AVertexLoopHasAVertexAndNoEdges)
{
    GkVertex* centre = sheet.Vertex(0.5, 0.5);
    TopoSheet::Loop dot = sheet.AddVertexLoop(f, centre);
    EXPECT_EQ(1, dot.up->IsVertexLoopuse());
    EXPECT_EQ(nullptr, dot.up->GetFirstEdgeuse());
    GkEdgeuse* eb[4];
    GkTA<GkEdgeuse*> uses(4, eb, 0);
    // A leftover entry shows that the list is emptied even when a vertex loop has nothing to put
    // in it.
    uses.Add(outer.upUses[0]);
    dot.up->GetEdgeuses(uses);
    EXPECT_EQ(0u, uses.GetSize());
    GkEdge* edb[4];
    GkTA<GkEdge*> edges(4, edb, 0);
    dot.up->GetEdges(edges);
    EXPECT_EQ(0u, edges.GetSize());
    GkVertex* vtb[8];
    GkTA<GkVertex*> vertices(8, vtb, 0);
    dot.up->GetVertices(vertices);
    EXPECT_EQ(std::vector<GkVertex*>{centre}, Items(vertices));
    GkVertexuse* vb[4];
    GkTA<GkVertexuse*> vus(4, vb, 0);
    dot.up->GetVertexuses(vus);
    EXPECT_EQ(std::vector<GkVertexuse*>{dot.up->GetVertexuse()}, Items(vus));

    // The box starts as the point (7,7), so the check below can tell an untouched box from one
    // that was reset or extended.
    GkExtent2d box(GkVector2d(7, 7));
    ReportCapture reports;
    EXPECT_EQ(1001, dot.up->CalculateUVBoundingBox(box));
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ(7.0, box.GetMin().x);

    // The face lists the vertex loop after the outer loop.
    GkLoop* lb[4];
    GkTA<GkLoop*> loops(4, lb, 0);
    f.face->GetLoops(loops);
    EXPECT_EQ((std::vector<GkLoop*>{outer.loop, dot.loop}), Items(loops));
    EXPECT_EQ(0, dot.loop->IsOuterLoop());
    EXPECT_EQ(1, outer.loop->IsOuterLoop());
    f.face->GetVertices(vertices);
    EXPECT_EQ(5u, vertices.GetSize());
    // The four corners of the outer loop come first, because the face goes through its loops in
    // order.
    EXPECT_EQ(centre, vertices[4]);
}

TEST_F(SquareSheet, TheUVBoxIsTheUnionOfTheTrimCurveBoxes)
{
    GkExtent2d box;
    ReportCapture reports;
    // Having no curve to measure is answered with 1001 and no report, unlike the 1006 failures
    // elsewhere.
    EXPECT_EQ(1001, outer.up->CalculateUVBoundingBox(box)); // no trim curves yet
    EXPECT_TRUE(reports.codes.empty());

    // A 2 by 3 rectangle in parameter space, different from the unit square of the vertices, so a
    // box made from vertex positions would not pass.
    const double corners[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve* line = nullptr;
        GkVector3d a(corners[i][0], corners[i][1], 0.0);
        // The modulo closes the outline: for i = 3 the line runs from (0,3) back to (0,0).
        GkVector3d b(corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0.0);
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(sheet.ctx, 2, a, b, line, 0));
        outer.upUses[i]->SetUVTrimCurve(line, 0.0);
    }
    EXPECT_EQ(1000, outer.up->CalculateUVBoundingBox(box));
    EXPECT_NEAR(0.0, box.GetMin().x, 1e-12);
    EXPECT_NEAR(0.0, box.GetMin().y, 1e-12);
    EXPECT_NEAR(2.0, box.GetMax().x, 1e-12);
    EXPECT_NEAR(3.0, box.GetMax().y, 1e-12);
    // The other side finds the pair's curves through the mates.
    GkExtent2d other;
    EXPECT_EQ(1000, outer.down->CalculateUVBoundingBox(other));
    EXPECT_NEAR(3.0, other.GetMax().y, 1e-12);
    for (GkEdgeuse* e : outer.upUses)
        e->SetUVTrimCurve(nullptr, 0.0);
}

TEST_F(SquareSheet, RemovingAndInsertingALoopNotifiesTheFace)
{
    GkVertex* centre = sheet.Vertex(0.5, 0.5);
    TopoSheet::Loop dot = sheet.AddVertexLoop(f, centre);
    // Set by hand so that reading 0 after RemoveLoop shows the removal cleared it. The same is
    // done again before InsertLoop.
    f.face->SetIsNaturallyTrimmed(1);
    EXPECT_EQ(1000, f.face->RemoveLoop(outer.loop));
    EXPECT_EQ(0, f.face->IsNaturallyTrimmed());
    // One loopuse is left on each side, that of the vertex loop.
    EXPECT_EQ(1u, f.up->GetSize());
    EXPECT_EQ(1u, f.down->GetSize());
    EXPECT_EQ(nullptr, outer.up->GetFaceuse());

    ReportCapture reports;
    EXPECT_EQ(1006, f.face->RemoveLoop(outer.loop)); // its loopuses lie in no faceuse
    EXPECT_EQ(1, reports.Count(1006));
    EXPECT_NE(std::string::npos, reports.Text().find("GkFace("));

    f.face->SetIsNaturallyTrimmed(1);
    EXPECT_EQ(1000, f.face->InsertLoop(outer.loop));
    EXPECT_EQ(0, f.face->IsNaturallyTrimmed());
    GkLoop* lb[4];
    GkTA<GkLoop*> loops(4, lb, 0);
    f.face->GetLoops(loops);
    EXPECT_EQ((std::vector<GkLoop*>{dot.loop, outer.loop}), Items(loops));
    EXPECT_EQ(f.down, outer.down->GetFaceuse());
    // InsertLoop appends, so the square's loop now comes second and no longer counts as outer. The
    // position in the list decides this, not the shape of the loop.
    EXPECT_EQ(0, outer.loop->IsOuterLoop());
}

TEST_F(SquareSheet, FlippingAFaceSwapsItsSidesAndFlippingBackRestores)
{
    GkVertex* centre = sheet.Vertex(0.5, 0.5);
    TopoSheet::Loop dot = sheet.AddVertexLoop(f, centre);
    f.face->SetIsNaturallyTrimmed(1);
    EXPECT_EQ(1000, f.face->FlipFaceOrientation());
    EXPECT_EQ(0, f.face->IsNaturallyTrimmed());
    // The two faceuses exchange roles and orientation values; neither is replaced by a new object.
    EXPECT_EQ(f.down, f.face->GetUpwardFaceuse());
    EXPECT_EQ(1, f.down->GetOrientation());
    EXPECT_EQ(2, f.up->GetOrientation());
    // Each loop must also switch its primary loopuse to the one on the new upward side, the vertex
    // loop included.
    EXPECT_EQ(outer.down, outer.loop->GetLoopuse());
    EXPECT_EQ(dot.down, dot.loop->GetLoopuse());
    GkLoop* lb[4];
    GkTA<GkLoop*> loops(4, lb, 0);
    f.face->GetLoops(loops);
    EXPECT_EQ((std::vector<GkLoop*>{outer.loop, dot.loop}), Items(loops));
    // Nothing else turns: loopuse and edgeuse orientations stay.
    EXPECT_EQ(1, outer.upUses[0]->GetOrientation());

    EXPECT_EQ(1000, f.face->FlipFaceOrientation());
    EXPECT_EQ(f.up, f.face->GetUpwardFaceuse());
    EXPECT_EQ(1, f.up->GetOrientation());
    EXPECT_EQ(2, f.down->GetOrientation());
    EXPECT_EQ(outer.up, outer.loop->GetLoopuse());
    EXPECT_EQ(dot.up, dot.loop->GetLoopuse());
}

TEST_F(SquareSheet, FlippingAFaceWithoutItsOtherSideFails)
{
    GkFace* lonely = new (&sheet.anchor) GkFace();
    GkFaceuse* side = new (&sheet.anchor) GkFaceuse();
    // The faceuse gets its orientation and its face but no opposite faceuse, the one link that a
    // flip cannot do without.
    side->SetOrientation(1);
    side->SetFace(lonely);
    lonely->SetUpwardFaceuse(side);
    ReportCapture reports;
    EXPECT_EQ(1006, lonely->FlipFaceOrientation());
    EXPECT_EQ(1, reports.Count(1006));
    // The failed flip leaves the face with the side it had.
    EXPECT_EQ(side, lonely->GetUpwardFaceuse());
    delete side;
    delete lonely;
}

TEST_F(SquareSheet, TheDumpCountsEdgesAndVertices)
{
    ReportCapture reports;
    f.face->Dump();
    char expected[128];
    // The address is formatted here in the same way as in the dump, since the whole text is
    // compared and not just the counts.
    snprintf(expected, sizeof expected, "\n\nFace = 0x%lx,  # Edges = 4, # Vertices = 4\n",
             (unsigned long)reinterpret_cast<uintptr_t>(f.face));
    EXPECT_EQ(expected, reports.Text());
}

TEST_F(SquareSheet, NeighboursAcrossASharedEdge)
{
    // A second square on the edge v1-v2, run the other way round.
    GkVertex* v4 = sheet.Vertex(2, 0);
    GkVertex* v5 = sheet.Vertex(2, 1);
    TopoSheet::Face g = sheet.AddFace();
    // The third list gives an existing edge for a side, or null for a new one. The last side, v2
    // to v1, takes the edge that the first square runs from v1 to v2.
    TopoSheet::Loop right = sheet.AddLoop(g, {v[1], v4, v5, v[2]}, {nullptr, nullptr, nullptr, outer.edges[1]});
    // Two faces with two sides each make four uses. Asserted because the neighbour checks mean
    // nothing unless the edge is really shared.
    ASSERT_EQ(4ul, outer.edges[1]->GetSize());
    EXPECT_EQ(0, outer.edges[1]->IsLamina());

    GkFace* fb[4];
    GkTA<GkFace*> faces(4, fb, 0);
    f.face->GetAdjacentFaces(faces);
    EXPECT_EQ(std::vector<GkFace*>{g.face}, Items(faces));
    g.face->GetAdjacentFaces(faces);
    EXPECT_EQ(std::vector<GkFace*>{f.face}, Items(faces));

    // The fill crosses to the same side of the sheet and stops at lamina edges.
    GkFaceuse* ub[4];
    GkTA<GkFaceuse*> reached(4, ub, 0);
    // The starting faceuse is not put into the result; only those reached from it are.
    EXPECT_EQ(1000, f.up->CollectAdjacentFaceuses(reached));
    EXPECT_EQ(std::vector<GkFaceuse*>{g.up}, Items(reached));
    EXPECT_EQ(1000, g.down->CollectAdjacentFaceuses(reached)); // not emptied first
    EXPECT_EQ((std::vector<GkFaceuse*>{g.up, f.down}), Items(reached));
    // Faceuses already collected are neither added again nor searched from.
    reached.ReSet();
    reached.Add(g.up);
    EXPECT_EQ(1000, f.up->CollectAdjacentFaceuses(reached));
    EXPECT_EQ(std::vector<GkFaceuse*>{g.up}, Items(reached));
    (void)right;
}

TEST_F(SquareSheet, ALaminaFaceReachesNoOtherFaceuse)
{
    GkFaceuse* ub[4];
    GkTA<GkFaceuse*> reached(4, ub, 0);
    // With all four edges used by this face alone there is nowhere to cross, and an empty result
    // still counts as success.
    EXPECT_EQ(1000, f.up->CollectAdjacentFaceuses(reached));
    EXPECT_EQ(0u, reached.GetSize());
}

// Adds a line along the square's diagonal, from (0,0) to (1,1), which each search receives as its
// curve. The fixture owns the line and deletes it.
class VertexSector : public SquareSheet {
protected:
    VertexSector()
    {
        // EXPECT is used because the ASSERT macros of GoogleTest return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(sheet.ctx, 3, GkVector3d(0, 0, 0),
                                                           GkVector3d(1, 1, 0), line, 0));
    }
    ~VertexSector() override { delete line; }

    // Holds the remaining arguments of FindVertexSector fixed, so the tests differ only in face,
    // vertex and alwaysTest. The results come back through sector and unsure.
    long Find(GkFace* face, GkVertex* vertex, int alwaysTest, GkVertexuse*& sector, int& unsure)
    {
        return face->FindVertexSector(vertex, *line, nullptr, 0.0, 1, 1e-6, alwaysTest, sector, unsure);
    }

    GkBSplineCurve* line = nullptr;
};

TEST_F(VertexSector, OneCandidateIsTheSectorUnlessTestingIsAsked)
{
    GkVertexuse* sector = nullptr;
    // Starts at 1 so that a 0 afterwards shows the search wrote it.
    int unsure = 1;
    // The corner has one use on the upward side, and without forced testing that use is returned
    // with no look at the curves.
    EXPECT_EQ(1000, Find(f.face, v[0], 0, sector, unsure));
    EXPECT_EQ(outer.upUses[0]->GetVertexuse(), sector);
    EXPECT_EQ(0, unsure);

    // Testing a corner walks along the edges' curves; these edges have none.
    ReportCapture reports;
    EXPECT_EQ(1006, Find(f.face, v[0], 1, sector, unsure));
    EXPECT_LE(1, reports.Count(1006));
    // sector still held the result of the first search, so null here shows that a failed search
    // clears it.
    EXPECT_EQ(nullptr, sector);
}

TEST_F(VertexSector, StrutsAndVertexLoopsNeedNoTest)
{
    GkVertex* centre = sheet.Vertex(0.5, 0.5);
    TopoSheet::Loop dot = sheet.AddVertexLoop(f, centre);
    GkVertexuse* sector = nullptr;
    int unsure = 1;
    // Testing is asked for, yet the call succeeds on a sheet without edge curves, because a vertex
    // loop has no edges to test against.
    EXPECT_EQ(1000, Find(f.face, centre, 1, sector, unsure));
    EXPECT_EQ(dot.up->GetVertexuse(), sector);

    GkVertex* tip = sheet.Vertex(2, 0);
    TopoSheet::Face g = sheet.AddFace();
    TopoSheet::Loop slit = sheet.AddLoop(g, {v[0], v[1], tip, v[1]}, {}, 1, {-1, -1, 1, -1});
    EXPECT_EQ(1000, Find(g.face, tip, 1, sector, unsure));
    // Side 2 starts at the tip. The sides before and after the tip use the same edge, so there is
    // one sector and nothing to decide.
    EXPECT_EQ(slit.upUses[2]->GetVertexuse(), sector);
    EXPECT_EQ(0, unsure);
}

TEST_F(VertexSector, AVertexOutsideTheFaceHasNoSector)
{
    GkVertex* loose = sheet.Vertex(5, 5);
    // Preset to a real vertexuse to show that the search clears it when the vertex is not found.
    GkVertexuse* sector = outer.upUses[0]->GetVertexuse();
    int unsure = 1;
    // A vertex that the face does not use is a normal answer, 1000 with a null sector, whereas the
    // null vertex below is an error with 1006.
    EXPECT_EQ(1000, Find(f.face, loose, 1, sector, unsure));
    EXPECT_EQ(nullptr, sector);
    EXPECT_EQ(0, unsure);

    ReportCapture reports;
    EXPECT_EQ(1006, Find(f.face, nullptr, 1, sector, unsure));
    EXPECT_EQ(1, reports.Count(1006));
}

} // namespace
