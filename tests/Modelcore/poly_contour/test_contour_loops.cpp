// Contour loops and tie lines: lookup, splitting and inner/outer merging.

#include "GkPolyContour.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the slot bookkeeping of contour loops and tie lines on small rings whose results can be
// counted by hand. Each test builds circles of vertices through the fixture, which keeps both the
// loops and the contour the vertices are added to, then compares results by slot number and by
// pointer identity. A tie line stores pairs of loop and slot, so most expectations check that
// these pairs still fit after a loop is split, joined or copied. Loops returned through out
// parameters belong to the test, which wraps them in a unique_ptr.
class ContourLoops : public ::testing::Test {
protected:
    ContourLoops() : ctx{1000, 200, 200, 200}
    {
        contour = new (ctx) GkPolyContour(1e-6, 50, 50, 30, 30, 30, 30, 30);
    }
    // The body runs before the members are destroyed, so the contour goes first, then the loops,
    // and ctx last because it is declared first.
    ~ContourLoops() override { delete contour; }

    // A loop of n vertices on a circle of radius r at height z.
    GkContourLoop* Ring(unsigned long n, double r, double z)
    {
        loops.emplace_back(new GkContourLoop);
        for (unsigned long i = 0; i < n; ++i) {
            // Slot i lies at i/n of a turn from +x, counter-clockwise seen from +z: in a ring of
            // 4, slot 1 is at (0, r); in a ring of 8 that point is slot 2.
            const double a = 2 * 3.141592653589793 * i / n;
            GkPolyVertex* v = new (contour) GkPolyVertex({r * std::cos(a), r * std::sin(a), z}, 1e-6);
            contour->AddVertex(v);
            loops.back()->AddNewVertex(v);
        }
        // The pointer is borrowed from the fixture. It stays valid when later rings make the
        // vector grow, because only the unique_ptrs move.
        return loops.back().get();
    }

    GkContext ctx;
    GkPolyContour* contour;
    std::vector<std::unique_ptr<GkContourLoop>> loops;
};

TEST_F(ContourLoops, OnlyThreeSlotsOnThreeLoopsConnectInnerAndOuter)
{
    GkContourLoop* a = Ring(4, 1, 0);
    GkContourLoop* b = Ring(4, 2, 0);
    GkContourLoop* c = Ring(4, 1, 1);
    struct Case {
        std::vector<GkContourCoord> coords;
        int connecting;
    } cases[] = {
        {{{a, 0}, {c, 1}}, 0},
        {{{a, 0}, {a, 2}, {c, 1}}, 0},
        {{{a, 0}, {c, 1}, {c, 2}}, 0},
        {{{a, 0}, {b, 1}, {c, 2}}, 1},
    };
    for (const Case& k : cases) {
        GkTieLine tie;
        for (const GkContourCoord& coord : k.coords)
            tie.Add(coord);
        // Three entries are not enough: a loop that appears twice, as a or c does in the middle
        // cases, leaves only two loops and the answer is 0.
        EXPECT_EQ(k.connecting, tie.IsConnectingInnerAndOuterLoops());
        unsigned long index = 0;
        EXPECT_EQ(k.connecting ? 1000 : 1001, tie.FindDividingIndex(b, index));
        // The index is the position of b within the tie line, not b's slot number. On failure the
        // 0 set above is overwritten with 99999999.
        EXPECT_EQ(k.connecting ? 1ul : 99999999ul, index);
    }
}

TEST_F(ContourLoops, PointsAreFoundInTheFirstLoopThatHoldsThem)
{
    GkContourLoop* a = Ring(4, 1, 0);
    GkContourLoop* b = Ring(8, 1, 0); // shares (1, 0, 0) and the other quarter points
    GkTA<GkContourLoop*> list(ctx);
    list.Add(b);
    list.Add(a);
    GkVector3d p(0, 1, 0);
    GkContourLoop* found = nullptr;
    unsigned long index = 0;
    // The ring's own vertex has x near 6e-17 instead of 0, since the angle is rounded, so the
    // lookup has to match within a tolerance.
    ASSERT_EQ(1, GkContourLoop::FindPointInLoops(p, list, found, index));
    EXPECT_EQ(b, found);
    EXPECT_EQ(2u, index);
    GkVector3d away(5, 5, 5);
    EXPECT_EQ(0, GkContourLoop::FindPointInLoops(away, list, found, index));
    EXPECT_EQ(nullptr, found);
    // A miss overwrites both outputs, so the loop and slot of the earlier hit do not linger.
    EXPECT_EQ(99999999u, index);
    EXPECT_EQ(1, a->FindPointInLoop(p, index));
    EXPECT_EQ(1u, index);
}

TEST_F(ContourLoops, ASplitLeavesEachPartItsSideOfTheChordInPlace)
{
    GkVector3d D(0, 0, 1);
    // The same chord is given in both directions, and the expected parts are the same for both.
    const unsigned long ends[2][2] = {{2, 6}, {6, 2}};
    for (const auto& e : ends) {
        GkContourLoop* loop = Ring(10, 1, 0);
        GkContourLoop* part = nullptr;
        ASSERT_EQ(1000, loop->Split(0, D, e[0], e[1], part));
        std::unique_ptr<GkContourLoop> guard(part);
        ASSERT_EQ(10u, part->GetNumVerts());
        for (unsigned long i = 0; i < 10; ++i) {
            // Cut-off slots become null and the array keeps its 10 entries, so slot numbers held
            // by tie lines stay valid. The chord's ends 2 and 6 remain in both parts.
            EXPECT_EQ(i >= 3 && i <= 5, loop->m_Vertices[i] == nullptr) << i;
            EXPECT_EQ(i < 2 || i > 6, part->m_Vertices[i] == nullptr) << i;
        }
    }
    GkContourLoop* loop = Ring(10, 1, 0);
    GkContourLoop* part = nullptr;
    ReportCapture capture;
    // A chord from a slot to itself divides nothing: the split fails and hands out no part.
    EXPECT_EQ(1001, loop->Split(0, D, 4, 4, part));
    EXPECT_EQ(nullptr, part);
}

TEST_F(ContourLoops, ASplitMovesTheTieLinesOfTheCutOffSide)
{
    GkVector3d D(0, 0, 1);
    GkContourLoop* lower = Ring(10, 1, 0);
    GkContourLoop* upper = Ring(10, 1, 1);
    // Two tie lines arrive at the lower loop, at slots 1 and 4.
    GkTieLine* stays = new GkTieLine;
    stays->Add({upper, 1});
    stays->Add({lower, 1});
    GkTieLine* goes = new GkTieLine;
    goes->Add({upper, 4});
    // Slot 4 lies between the chord ends 2 and 6, on the side that is cut off; slot 1 does not.
    goes->Add({lower, 4});
    upper->m_TieLines.Add(stays);
    upper->m_TieLines.Add(goes);
    lower->m_ArrivingTieLines.Add(stays);
    lower->m_ArrivingTieLines.Add(goes);
    GkContourLoop* part = nullptr;
    ASSERT_EQ(1000, lower->Split(1, D, 2, 6, part));
    std::unique_ptr<GkContourLoop> guard(part);
    ASSERT_EQ(1u, lower->m_ArrivingTieLines.GetSize());
    EXPECT_EQ(stays, lower->m_ArrivingTieLines[0]);
    ASSERT_EQ(1u, part->m_ArrivingTieLines.GetSize());
    EXPECT_EQ(goes, part->m_ArrivingTieLines[0]);
    // Moving the tie line between the lists is not enough. Its entry for the lower loop must also
    // name the new part, or it would lead to a slot that is now null.
    EXPECT_EQ(part, goes->GetAt(1).m_pLoop);
    EXPECT_EQ(lower, stays->GetAt(1).m_pLoop);
}

TEST_F(ContourLoops, CombiningAtOneSlotRunsOnceAroundAndDropsATwoSlotRest)
{
    GkContourLoop* outer = Ring(6, 2, 0);
    GkContourLoop* inner = Ring(4, 1, 0);
    GkContourLoop* joined = nullptr;
    GkContourLoop* rest = nullptr;
    ASSERT_EQ(1000, outer->CombineInnerOuterLoops(2, 2, inner, 1, 1, joined, rest));
    std::unique_ptr<GkContourLoop> g1(joined), g2(rest);
    EXPECT_EQ(nullptr, rest);
    ASSERT_EQ(12u, joined->GetNumVerts()); // 6 + back to the first + 4 + back to its first
    const unsigned long outerOrder[] = {2, 3, 4, 5, 0, 1, 2};
    for (unsigned long k = 0; k < 7; ++k)
        EXPECT_EQ(outer->m_Vertices[outerOrder[k]], joined->m_Vertices[k]) << k;
    // Both rings are walked in ascending order and each repeats its starting vertex, so the bridge
    // between outer 2 and inner 1 is passed once each way.
    const unsigned long innerOrder[] = {1, 2, 3, 0, 1};
    for (unsigned long k = 0; k < 5; ++k)
        EXPECT_EQ(inner->m_Vertices[innerOrder[k]], joined->m_Vertices[7 + k]) << k;
}

TEST_F(ContourLoops, CombiningAlongTwoBridgesLeavesTheRestOfTheBand)
{
    GkContourLoop* outer = Ring(8, 2, 0);
    GkContourLoop* inner = Ring(6, 1, 0);
    GkContourLoop* joined = nullptr;
    GkContourLoop* rest = nullptr;
    // The bridges pair outer 1 with inner 3 and outer 4 with inner 0. The joined loop runs along
    // the outer ring to 4, crosses to inner 0 and follows the inner ring to 3, opposite its start:
    // 4 + 4 slots.
    ASSERT_EQ(1000, outer->CombineInnerOuterLoops(1, 4, inner, 3, 0, joined, rest));
    std::unique_ptr<GkContourLoop> g1(joined), g2(rest);
    ASSERT_NE(nullptr, rest);
    // Joined: outer 1..4, inner 0..3. Rest: outer 4..7 and 0, 1; inner 3..5.
    EXPECT_EQ(8u, joined->GetNumVerts());
    EXPECT_EQ(outer->m_Vertices[1], joined->m_Vertices[0]);
    EXPECT_EQ(outer->m_Vertices[4], joined->m_Vertices[3]);
    EXPECT_EQ(inner->m_Vertices[0], joined->m_Vertices[4]);
    EXPECT_EQ(inner->m_Vertices[3], joined->m_Vertices[7]);
    // Six outer slots, wrapping past 7 to 0 and 1, and three inner slots.
    ASSERT_EQ(9u, rest->GetNumVerts());
    EXPECT_EQ(outer->m_Vertices[4], rest->m_Vertices[0]);
    EXPECT_EQ(outer->m_Vertices[1], rest->m_Vertices[5]);
    EXPECT_EQ(inner->m_Vertices[3], rest->m_Vertices[6]);
    EXPECT_EQ(inner->m_Vertices[5], rest->m_Vertices[8]);
}

TEST_F(ContourLoops, ACopyWarnsAndPointsItsTieLinesAtItself)
{
    GkContourLoop* loop = Ring(4, 1, 1);
    GkContourLoop* below = Ring(4, 1, 0);
    GkTieLine* tie = new GkTieLine;
    tie->Add({loop, 2});
    tie->Add({below, 2});
    loop->m_TieLines.Add(tie);
    ReportCapture capture;
    GkContourLoop* copy = nullptr;
    ASSERT_EQ(1000, loop->Copy(copy));
    std::unique_ptr<GkContourLoop> guard(copy);
    EXPECT_EQ(1, capture.Count(1023));
    EXPECT_NE(std::string::npos, capture.Text().find("Should be removed"));
    ASSERT_EQ(1u, copy->GetNumTieLines());
    // The copy gets a tie line object of its own. Only the entry naming the copied loop is
    // redirected; the one for the loop below still names the original neighbour.
    EXPECT_NE(tie, copy->m_TieLines[0]);
    EXPECT_EQ(copy, copy->m_TieLines[0]->GetAt(0).m_pLoop);
    EXPECT_EQ(below, copy->m_TieLines[0]->GetAt(1).m_pLoop);
}

} // namespace
