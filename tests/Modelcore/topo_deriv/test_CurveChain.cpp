// Chaining curves end to end: orientation, order, joints, closed loops.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkDerivSurfDefinition.h"
#include "GkMapPtrToPtr.h"
#include "GkTList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace gktest;

// Sorts loose curves into a chain and checks order, direction and smooth joints. The helper makes
// the curves and keeps them for deletion, hands them to MakeOrientedAndSortedCurves in a chosen
// order, and reads the resulting circular node list into a vector. An open chain ends with an
// extra node that has no curve, while a closed one has just its curves. Orientation 1 means a
// curve runs in its own direction, 2 that it is reversed.
struct Chain {
    GkContext ctx{1000, 200, 200, 200};
    std::vector<GkCurve*> owned;
    GkTList<GkCurveNode> list;
    ~Chain()
    {
        // The nodes point at the curves without owning them, so the nodes are unlinked and deleted
        // first and the curves afterwards.
        while (GkCurveNode* node = list.GetFirstNode()) {
            list.Remove(node);
            delete node;
        }
        for (GkCurve* c : owned)
            delete c;
    }
    GkCurve* Seg(GkVector3d a, GkVector3d b)
    {
        owned.push_back(Line(ctx, a, b));
        return owned.back();
    }
    // Makes an arc of radius 1 with its angles in degrees: from 180 to 270 it runs from (-1, 0) to
    // (0, -1).
    GkCurve* Arc(double from, double to)
    {
        GkBSplineCurve* arc = nullptr;
        GkAxis2Placement base;
        GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 1.0, from, to, (GkNurbCircleParam)0, arc);
        owned.push_back(arc);
        return arc;
    }
    long Make(std::vector<GkCurve*> const& curves, double tolerance = 1e-6)
    {
        GkTA<GkCurve*> input(ctx);
        for (GkCurve* c : curves)
            input.Add(c);
        return GkCurveNode::MakeOrientedAndSortedCurves(tolerance, 2, 2.0, input, list);
    }
    std::vector<GkCurveNode*> Nodes() const
    {
        std::vector<GkCurveNode*> out;
        GkCurveNode* first = list.GetFirstNode();
        // The last node's next is the first one again, so the walk stops there instead of at null.
        // An empty list gives an empty vector.
        for (GkCurveNode* n = first; n; n = n->m_pNext == first ? nullptr : n->m_pNext)
            out.push_back(n);
        return out;
    }
};

TEST(CurveChain, OneCurveAndTwoInEitherOrder)
{
    {
        Chain c;
        GkCurve* a = c.Seg(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        ASSERT_EQ(1000, c.Make({a}));
        auto nodes = c.Nodes();
        // One curve gives two nodes, the second being the end node without a curve.
        ASSERT_EQ(2u, nodes.size());
        EXPECT_EQ(a, nodes[0]->m_pCurve);
        EXPECT_EQ(1, nodes[0]->m_eOrientation);
        EXPECT_NEAR(1.0, nodes[0]->m_dLength, 1e-9);
        EXPECT_EQ(nullptr, nodes[1]->m_pCurve);
        EXPECT_EQ(2u, nodes[1]->m_ulTag);
        GkMapPtrToPtr map(100, &c.ctx);
        GkVector3d point(7, 7, 7);
        // Asking the end node for a tangent gives the zero vector and leaves the point at its old
        // value 7.
        GkVector3d const zero = nodes[1]->Get3DTanStart(map, point);
        EXPECT_EQ(0.0, zero.Length());
        EXPECT_EQ(7.0, point.x);
    }
    for (int reversed = 0; reversed < 2; ++reversed) {
        Chain c;
        GkCurve* c1 = c.Seg(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        GkCurve* c2 = c.Seg(GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
        ASSERT_EQ(1000, reversed ? c.Make({c2, c1}) : c.Make({c1, c2}));
        auto nodes = c.Nodes();
        ASSERT_EQ(3u, nodes.size());
        EXPECT_EQ(reversed ? c2 : c1, nodes[0]->m_pCurve);
        EXPECT_EQ(reversed ? c1 : c2, nodes[1]->m_pCurve);
        // The first input curve stays at the head. Starting with c2, it has to run backwards from
        // (1, 1) to (1, 0) so that c1 can follow, itself reversed to end at (0, 0).
        EXPECT_EQ(reversed ? 2 : 1, nodes[0]->m_eOrientation);
        EXPECT_EQ(reversed ? 2 : 1, nodes[1]->m_eOrientation);
        EXPECT_EQ(0, nodes[0]->m_bSmoothWithNext); // a right-angled corner
        EXPECT_EQ(nullptr, nodes[2]->m_pCurve);
    }
}

TEST(CurveChain, NearerCurveWinsAndTiesGoToTheEarlier)
{
    Chain c;
    GkCurve* a = c.Seg(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkCurve* far = c.Seg(GkVector3d(1.0004, 0, 0), GkVector3d(2, -1, 0));
    GkCurve* nearer = c.Seg(GkVector3d(1.0001, 0, 0), GkVector3d(2, -1, 0));
    // The gaps to the end of a are 0.0004 and 0.0001, both within the tolerance of 0.001. The
    // smaller one wins although it comes later in the input; the other curve then joins at (2, -1)
    // and is reversed.
    ASSERT_EQ(1000, c.Make({a, far, nearer}, 1e-3));
    auto chain = c.Nodes();
    ASSERT_EQ(4u, chain.size());
    EXPECT_EQ(nearer, chain[1]->m_pCurve);
    EXPECT_EQ(1, chain[1]->m_eOrientation);
    EXPECT_EQ(far, chain[2]->m_pCurve);
    EXPECT_EQ(2, chain[2]->m_eOrientation);
    EXPECT_EQ(nullptr, chain[3]->m_pCurve);

    Chain d;
    GkCurve* b = d.Seg(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkCurve* up = d.Seg(GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
    GkCurve* back = d.Seg(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0)); // ends where up starts
    // up and back both touch b's end at distance 0: the earlier (up) wins.
    ASSERT_EQ(1000, d.Make({b, up, back}));
    auto nodes = d.Nodes();
    ASSERT_EQ(4u, nodes.size());
    EXPECT_EQ(up, nodes[1]->m_pCurve);
    EXPECT_EQ(1, nodes[1]->m_eOrientation);
    EXPECT_EQ(back, nodes[2]->m_pCurve);
    EXPECT_EQ(1, nodes[2]->m_eOrientation);
    EXPECT_EQ(1, nodes[1]->m_bSmoothWithNext); // reversal counts as parallel
}

TEST(CurveChain, SquareIsClosedWithSharpCorners)
{
    Chain c;
    GkVector3d const p[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    std::vector<GkCurve*> sides;
    for (int i = 0; i < 4; ++i)
        sides.push_back(c.Seg(p[i], p[(i + 1) % 4]));
    // The sides are passed out of order, so the chain has to be found from their end points. It
    // closes at (0, 0), hence four nodes and no end node.
    ASSERT_EQ(1000, c.Make({sides[0], sides[2], sides[1], sides[3]}));
    auto nodes = c.Nodes();
    ASSERT_EQ(4u, nodes.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sides[i], nodes[i]->m_pCurve) << i;
        EXPECT_EQ(1, nodes[i]->m_eOrientation) << i;
        EXPECT_EQ(0, nodes[i]->m_bSmoothWithNext) << i;
        EXPECT_EQ(0, nodes[i]->m_bSmoothWithPrevious) << i;
    }
}

// Smooth everywhere but at the joint between the third and fourth curve: the
// closed chain is rotated to start with the fourth.
TEST(CurveChain, ClosedChainStartsAfterItsCorner)
{
    Chain c;
    GkCurve* a1 = c.Arc(0.0, 180.0);
    GkCurve* a2 = c.Arc(180.0, 270.0);
    GkCurve* l1 = c.Seg(GkVector3d(0, -1, 0), GkVector3d(1, -1, 0));
    GkCurve* l2 = c.Seg(GkVector3d(1, -1, 0), GkVector3d(1, 0, 0));
    // The arcs pass (1, 0), (-1, 0) and (0, -1), and l1 leaves along the arc's tangent. The only
    // corner is at (1, -1) between l1 and l2; l2 then runs upwards into the start of a1 without a
    // bend.
    ASSERT_EQ(1000, c.Make({a1, a2, l1, l2}));
    auto nodes = c.Nodes();
    ASSERT_EQ(4u, nodes.size());
    GkCurve* const order[4] = {l2, a1, a2, l1};
    // The corner now lies between the last node and the first, so only the first has no smooth
    // predecessor and only the last no smooth successor.
    int const smoothPrevious[4] = {0, 1, 1, 1};
    int const smoothNext[4] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], nodes[i]->m_pCurve) << i;
        EXPECT_EQ(1, nodes[i]->m_eOrientation) << i;
        EXPECT_EQ(smoothPrevious[i], nodes[i]->m_bSmoothWithPrevious) << i;
        EXPECT_EQ(smoothNext[i], nodes[i]->m_bSmoothWithNext) << i;
    }
}

TEST(CurveChain, BadInputAppendsNothing)
{
    Chain c;
    GkCurve* a = c.Seg(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkCurve* b = c.Seg(GkVector3d(1, 0, 0), GkVector3d(2, 0, 0));
    GkCurve* lone = c.Seg(GkVector3d(5, 5, 0), GkVector3d(6, 5, 0));
    ReportCapture reports;
    EXPECT_EQ(1007, c.Make({}));
    // The curves a and b would join, but one curve that touches neither makes the whole call fail.
    // No partial chain is left in the list.
    EXPECT_EQ(1007, c.Make({a, b, lone}));
    EXPECT_EQ(1006, c.Make({a, nullptr}));
    EXPECT_EQ(nullptr, c.list.GetFirstNode());
}

} // namespace
