#include "GkContext.h"
#include "GkTree.h"
#include "support/GkTestSupport.h"
#include "../../Modelcore/src/GkTreeJournalInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <vector>

namespace {

GkExtent3d Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return GkExtent3d(GkVector3d(x0, y0, z0), GkVector3d(x1, y1, z1));
}

void ExpectBox(const GkExtent3d& b, double x0, double y0, double z0, double x1, double y1, double z1,
               double tol = 1e-12)
{
    EXPECT_NEAR(b.m_vMin.x, x0, tol);
    EXPECT_NEAR(b.m_vMin.y, y0, tol);
    EXPECT_NEAR(b.m_vMin.z, z0, tol);
    EXPECT_NEAR(b.m_vMax.x, x1, tol);
    EXPECT_NEAR(b.m_vMax.y, y1, tol);
    EXPECT_NEAR(b.m_vMax.z, z1, tol);
}

// Stand-ins for the filed objects: the tree never looks inside them.
struct Objects {
    GkObject items[400];
    GkObject* operator[](int i) { return &items[i]; }
};

unsigned long ChainLength(const GkTreeNode* node)
{
    unsigned long n = 0;
    for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
        ++n;
    return n;
}

std::set<GkObject*> Found(const GkTree& tree, const GkExtent3d& query)
{
    GkObject* buffer[8];
    GkTA<GkObject*> out(8, buffer, 0);
    EXPECT_EQ(tree.GetObjectsInBox(query, out), 1000);
    std::set<GkObject*> found(out.GetDataArray(), out.GetDataArray() + out.GetSize());
    EXPECT_EQ(found.size(), out.GetSize()) << "an object was found twice";
    return found;
}

// Ten small boxes spread along x in [0, 10] x [0, 4] x [0, 2].
std::vector<GkExtent3d> TenBoxes()
{
    std::vector<GkExtent3d> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(Box(i + 0.1, 1, 0.5, i + 0.6, 2, 1.5));
    return boxes;
}

} // namespace

TEST(GkTree, NewSpatialTree)
{
    GkTree tree(Box(0, 0, 0, 10, 4, 2), 64, 16);
    EXPECT_EQ(tree.GetType(), 12200);
    EXPECT_TRUE(tree.IsKindOf(12200));
    EXPECT_TRUE(tree.IsKindOf(11001));
    EXPECT_FALSE(tree.IsKindOf(12040));
    EXPECT_EQ(tree.GetOwner(), nullptr);
    EXPECT_EQ(tree.GetContext(), nullptr);
    GkTreeNode* top = tree.GetTopNode();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_pOwnerTree, &tree);
    EXPECT_EQ(top->m_pParent, nullptr);
    EXPECT_EQ(top->m_pChild1, nullptr);
    EXPECT_EQ(top->m_pChild2, nullptr);
    EXPECT_EQ(top->m_lKind, 8);
    EXPECT_EQ(top->m_eGeomType, 0);
    EXPECT_EQ(top->m_pObject, nullptr);
    ExpectBox(top->m_sBox, 0, 0, 0, 10, 4, 2);
    EXPECT_EQ(tree.GetFirstLeafNode(), top);
    EXPECT_EQ(tree.GetNextLeafNode(top), nullptr);
    EXPECT_EQ(tree.FindNode(Box(1, 1, 1, 2, 2, 2)), top);
    EXPECT_EQ(tree.FindNode(Box(11, 1, 1, 12, 2, 2)), top); // a leaf answers whatever the box

    ReportCapture cap;
    tree.Dump();
    EXPECT_TRUE(cap.pieces.empty());

    GkTreeNode fresh;
    EXPECT_EQ(fresh.m_pOwnerTree, nullptr);
    EXPECT_EQ(fresh.m_lKind, 0);
    EXPECT_EQ(fresh.m_sBox.m_vMin.x, 1e20);
}

TEST(GkTree, TenthObjectSplitsAlongTheLongestAxis)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 10, 4, 2), 64, 16);
    std::vector<GkExtent3d> const boxes = TenBoxes();
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(boxes[i], obj[i], 1), 1000);
    GkTreeNode* top = tree.GetTopNode();
    EXPECT_EQ(top->m_pChild1, nullptr);
    EXPECT_EQ(ChainLength(top), 9u);
    // Entries go to the head of the chain.
    EXPECT_EQ(static_cast<GkObjectList*>(top->m_pObject)->m_pObject, obj[8]);

    ASSERT_EQ(tree.AddToSpatialTree(boxes[9], obj[9], 1), 1000);
    GkTreeNode* low = top->m_pChild1;
    GkTreeNode* high = top->m_pChild2;
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // Each half covers 54.55 % of x; they overlap in the middle 9.1 %.
    ExpectBox(low->m_sBox, 0, 0, 0, 5.455, 4, 2);
    ExpectBox(high->m_sBox, 4.545, 0, 0, 10, 4, 2);
    EXPECT_EQ(low->m_pParent, top);
    EXPECT_EQ(low->m_lKind, 8);
    EXPECT_EQ(high->m_eGeomType, 1);
    EXPECT_EQ(low->m_pOwnerTree, &tree);
    // Boxes 0..4 lie in the low half, 5..9 in the high half; none straddles.
    EXPECT_EQ(ChainLength(top), 0u);
    EXPECT_EQ(ChainLength(low), 5u);
    EXPECT_EQ(ChainLength(high), 5u);

    // In the overlap band: the first half takes it. Across both: the parent keeps it.
    ASSERT_EQ(tree.AddToSpatialTree(Box(4.6, 1, 1, 5.4, 2, 2), obj[10], 1), 1000);
    EXPECT_EQ(ChainLength(low), 6u);
    ASSERT_EQ(tree.AddToSpatialTree(Box(4, 1, 1, 6, 2, 2), obj[11], 1), 1000);
    EXPECT_EQ(ChainLength(top), 1u);
    EXPECT_EQ(tree.FindNode(Box(4, 1, 1, 6, 2, 2)), top);
    EXPECT_EQ(tree.FindNode(Box(6, 1, 1, 7, 2, 2)), high);
    EXPECT_EQ(tree.FindNode(Box(-1, 1, 1, 7, 2, 2)), nullptr);

    // Nodes in allocation order; every entry once.
    GkTreeNode* nb[4];
    GkTA<GkTreeNode*> nodes(4, nb, 0);
    tree.GetAllTreeNodes(nodes);
    ASSERT_EQ(nodes.GetSize(), 3u);
    EXPECT_EQ(nodes[0], top);
    EXPECT_EQ(nodes[1], low);
    EXPECT_EQ(nodes[2], high);
    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    EXPECT_EQ(tree.GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 12u);
    EXPECT_EQ(entries[0]->m_pObject, obj[11]);
    EXPECT_EQ(low->GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 6u);
    EXPECT_EQ(entries[0]->m_pObject, obj[10]);
}

TEST(GkTree, SplitAxisChoice)
{
    struct Case {
        double sx, sy, sz;
        int axis;
    } const cases[] = {{4, 4, 2, 0}, {2, 4, 4, 1}, {2, 3, 4, 2}, {4, 4, 4, 0}, {1, 5, 2, 1}};
    for (auto const& c : cases) {
        GkTree tree(Box(0, 0, 0, c.sx, c.sy, c.sz), 16, 16);
        GkObject o;
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(tree.AddToSpatialTree(Box(0, 0, 0, 0, 0, 0), &o, 0), 1000);
        GkTreeNode* low = tree.GetTopNode()->m_pChild1;
        ASSERT_NE(low, nullptr);
        GkVector3d const s = low->m_sBox.GetSize();
        double const got[3] = {s.x, s.y, s.z};
        double const full[3] = {c.sx, c.sy, c.sz};
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(got[a], a == c.axis ? full[a] * 0.5455 : full[a], 1e-12) << c.sx << c.sy << c.sz;
        // All ten points sit at the low corner, inside the first half.
        EXPECT_EQ(ChainLength(low), 10u);
    }
}

TEST(GkTree, SmallLeavesStopSplitting)
{
    Objects obj;
    std::vector<GkExtent3d> const boxes = TenBoxes();
    // Top diagonal sqrt(120) = 10.95; a half's is sqrt(5.455^2 + 20) = 7.05.
    GkTree tree(Box(0, 0, 0, 10, 4, 2), 64, 16);
    tree.SetMinSizeRatio(1.5);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(boxes[i], obj[i], 0), 1000);
    GkTreeNode* low = tree.GetTopNode()->m_pChild1;
    ASSERT_NE(low, nullptr);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(Box(1, 1, 1, 1.5, 1.5, 1.5), obj[20 + i], 0), 1000);
    EXPECT_EQ(low->m_pChild1, nullptr);
    EXPECT_EQ(ChainLength(low), 17u);

    GkTree deeper(Box(0, 0, 0, 10, 4, 2), 64, 16);
    deeper.SetMinSizeRatio(2.0);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(deeper.AddToSpatialTree(boxes[i], obj[i], 0), 1000);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(deeper.AddToSpatialTree(Box(1, 1, 1, 1.5, 1.5, 1.5), obj[20 + i], 0), 1000);
    EXPECT_NE(deeper.GetTopNode()->m_pChild1->m_pChild1, nullptr);

    // A smaller split count and a larger reduction.
    GkTree small(Box(0, 0, 0, 10, 4, 2), 64, 16);
    small.SetMaxElementsPerNode(2);
    small.SetNodeReduction(0.25);
    ASSERT_EQ(small.AddToSpatialTree(boxes[0], obj[0], 0), 1000);
    EXPECT_EQ(small.GetTopNode()->m_pChild1, nullptr);
    ASSERT_EQ(small.AddToSpatialTree(boxes[9], obj[9], 0), 1000);
    ASSERT_NE(small.GetTopNode()->m_pChild1, nullptr);
    ExpectBox(small.GetTopNode()->m_pChild1->m_sBox, 0, 0, 0, 7.5, 4, 2);
}

TEST(GkTree, QueriesFindExactlyTheOverlappingObjects)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 10, 10, 10), 64, 16);
    std::vector<GkExtent3d> boxes;
    // A 6 x 6 x 6 grid of unit-ish boxes, some wider so that some stay in
    // interior nodes.
    int k = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int l = 0; l < 6; ++l, ++k) {
                double const w = (k % 7 == 0) ? 2.5 : 0.8;
                boxes.push_back(Box(1.5 * i, 1.5 * j, 1.5 * l, 1.5 * i + w, 1.5 * j + 0.8, 1.5 * l + 0.8));
            }
    for (size_t i = 0; i < boxes.size(); ++i)
        ASSERT_EQ(tree.AddToSpatialTree(boxes[i], obj[(int)i], 0), 1000);

    GkExtent3d const queries[] = {
        Box(0, 0, 0, 10, 10, 10),     Box(2, 2, 2, 3, 3, 3),     Box(1.4, 1.4, 1.4, 1.6, 1.6, 1.6),
        Box(0.8, 0, 1.6, 1.0, 0.5, 1.7), // touches one box on its face x = 0.8
        Box(9.5, 9.5, 9.5, 20, 20, 20), Box(-5, -5, -5, -4, -4, -4), Box(4.4, 0, 0, 4.6, 10, 10),
        Box(3, 3, 3, 3, 3, 3),
    };
    for (auto const& q : queries) {
        std::set<GkObject*> expect;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (!boxes[i].AreDisjoint(q))
                expect.insert(obj[(int)i]);
        EXPECT_EQ(Found(tree, q), expect) << q.m_vMin.x << " " << q.m_vMax.x;
        EXPECT_EQ(tree.IntersectsBox(q), q.AreDisjoint(tree.GetTopNode()->m_sBox) ? 0 : 1);
    }
    // Closed boxes: the face-touching query finds its neighbour.
    EXPECT_EQ(Found(tree, Box(0.8, 0, 1.6, 1.0, 0.5, 1.7)), std::set<GkObject*>{obj[1]});
    // Disjoint from the top box: success and nothing.
    EXPECT_TRUE(Found(tree, Box(-5, -5, -5, -4, -4, -4)).empty());
    EXPECT_FALSE(tree.IntersectsBox(Box(-5, -5, -5, -4, -4, -4)));

    // The entry form gives the boxes too.
    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    EXPECT_EQ(tree.GetObjectListInBox(Box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2), entries), 1000);
    ASSERT_EQ(entries.GetSize(), 1u);
    EXPECT_EQ(entries[0]->m_pObject, obj[0]);
    ExpectBox(entries[0]->m_sBox, 0, 0, 0, 2.5, 0.8, 0.8);
}

TEST(GkTree, LeafWalkVisitsEveryLeafOnce)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 16, 16, 16), 64, 16);
    tree.SetMaxElementsPerNode(3);
    for (int i = 0; i < 200; ++i) {
        double const x = (i * 7) % 16, y = (i * 3) % 13, z = (i * 5) % 11;
        ASSERT_EQ(tree.AddToSpatialTree(Box(x, y, z, x + 0.1, y + 0.1, z + 0.1), obj[i], 0), 1000);
    }
    GkTreeNode* nb[4];
    GkTA<GkTreeNode*> nodes(4, nb, 0);
    tree.GetAllTreeNodes(nodes);
    std::set<GkTreeNode*> leaves;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i)
        if (!nodes[i]->m_pChild1)
            leaves.insert(nodes[i]);
    ASSERT_GT(leaves.size(), 10u);
    std::set<GkTreeNode*> visited;
    unsigned long steps = 0;
    for (GkTreeNode* n = tree.GetFirstLeafNode(); n; n = tree.GetNextLeafNode(n)) {
        EXPECT_TRUE(visited.insert(n).second);
        if (++steps > nodes.GetSize())
            break;
    }
    EXPECT_EQ(visited, leaves);
    EXPECT_EQ(tree.GetNextLeafNode(nullptr), nullptr);

    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    EXPECT_EQ(tree.GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 200u);
}

// Trees of every size hand out their nodes in allocation order, each once,
// however the caller's array starts out: the list of a tree of more nodes
// than any first room takes all of them.
TEST(GkTree, AllNodesInAllocationOrderAtEverySize)
{
    Objects obj;
    for (int count : {1, 12, 90, 400}) {
        GkTree tree(Box(0, 0, 0, 16, 16, 16), 64, 16);
        tree.SetMaxElementsPerNode(1);
        for (int i = 0; i < count; ++i) {
            double const x = (i * 7) % 16, y = (i * 3) % 13, z = (i * 5) % 11;
            ASSERT_EQ(tree.AddToSpatialTree(Box(x, y, z, x + 0.1, y + 0.1, z + 0.1), obj[i], 0), 1000);
        }
        void* ab[4];
        GkTA<void*> allocated(4, ab, 0);
        tree.GetNodeAllocator().GetActiveElements(allocated);
        if (count == 400) {
            ASSERT_GT(allocated.GetSize(), 256u);
        }
        GkTreeNode* sb[4];
        GkTA<GkTreeNode*> small(4, sb, 0);
        GkTA<GkTreeNode*> fresh(0, nullptr, 0);
        GkTA<GkTreeNode*> reused(0, nullptr, 0);
        reused.Add(nullptr);
        tree.GetAllTreeNodes(reused); // a second call on a used array
        for (GkTA<GkTreeNode*>* nodes : {&small, &fresh, &reused}) {
            tree.GetAllTreeNodes(*nodes);
            ASSERT_EQ(nodes->GetSize(), allocated.GetSize()) << count;
            for (unsigned long i = 0; i < allocated.GetSize(); ++i)
                EXPECT_EQ((*nodes)[i], allocated[i]) << count << " " << i;
            EXPECT_EQ((*nodes)[0], tree.GetTopNode());
        }
    }
}

TEST(GkTree, OutsideBoxRebuildsTwiceAsLarge)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 1, 1, 1), 64, 16);
    ASSERT_EQ(tree.AddToSpatialTree(Box(0, 0, 0, 1, 1, 1), obj[0], 0), 1000);
    ASSERT_EQ(tree.AddToSpatialTree(Box(0.2, 0.2, 0.2, 0.4, 0.4, 0.4), obj[1], 0), 1000);
    ASSERT_EQ(tree.AddToSpatialTree(Box(12, 1, 0, 13, 2, 1), obj[2], 2), 1000);
    // Union [0,13] x [0,2] x [0,1], grown by half its size on every side.
    GkTreeNode* top = tree.GetTopNode();
    ExpectBox(top->m_sBox, -6.5, -1, -0.5, 19.5, 3, 1.5);
    EXPECT_EQ(top->m_eGeomType, 2);
    EXPECT_EQ(ChainLength(top), 3u);
    std::set<GkObject*> const all = {obj[0], obj[1], obj[2]};
    EXPECT_EQ(Found(tree, top->m_sBox), all);
    EXPECT_EQ(Found(tree, Box(0.3, 0.3, 0.3, 0.3, 0.3, 0.3)), (std::set<GkObject*>{obj[0], obj[1]}));

    // A rebuild of a split tree keeps every object.
    GkTree big(Box(0, 0, 0, 10, 10, 10), 8, 4);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(big.AddToSpatialTree(Box(i % 10, (i / 10) % 10, 1, i % 10 + 0.5, (i / 10) % 10 + 0.5, 2), obj[i], 0),
                  1000);
    ASSERT_EQ(big.AddToSpatialTree(Box(-30, 0, 0, -29, 1, 1), obj[60], 0), 1000);
    // Union [-30, 9.5] x [0, 5.5] x [0, 2].
    ExpectBox(big.GetTopNode()->m_sBox, -49.75, -2.75, -1, 29.25, 8.25, 3);
    std::set<GkObject*> expect;
    for (int i = 0; i <= 60; ++i)
        expect.insert(obj[i]);
    EXPECT_EQ(Found(big, big.GetTopNode()->m_sBox), expect);
}

TEST(GkTree, NonFiniteBoxesAreRejected)
{
    ReportCapture cap;
    Objects obj;
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    GkTree tree(Box(0, 0, 0, 1, 1, 1), 64, 16);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(Box(0.05 * i, 0, 0, 0.05 * i + 0.01, 0.5, 0.5), obj[i], 0), 1000);
    GkTreeNode* top = tree.GetTopNode();
    GkExtent3d bad[] = {Box(0, 0, 0, inf, 1, 1), Box(nan, 0, 0, 1, 1, 1), Box(2, 2, 2, 3, 3, nan),
                        Box(-inf, -inf, -inf, inf, inf, inf)};
    for (auto const& b : bad)
        EXPECT_EQ(tree.AddToSpatialTree(b, obj[50], 0), 1007);
    EXPECT_EQ(cap.Count(1007), 4);
    // Nothing rebuilt, nothing filed.
    EXPECT_EQ(tree.GetTopNode(), top);
    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    EXPECT_EQ(tree.GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 12u);
    // Finite boxes still rebuild and file normally.
    EXPECT_EQ(tree.AddToSpatialTree(Box(5, 5, 5, 6, 6, 6), obj[51], 0), 1000);
    EXPECT_EQ(tree.GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 13u);
}

TEST(GkTree, ExtremeButFiniteBoxesEnd)
{
    Objects obj;
    double const big = 1e308;
    GkTree tree(Box(0, 0, 0, 1, 1, 1), 64, 16);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(Box(-big, 0, 0, big, 1, 1), obj[i], 0), 1000);
    ASSERT_EQ(tree.AddToSpatialTree(Box(0, 0, 0, 1, 1, 1), obj[15], 0), 1000);
    // The top box overflows to infinity: it is not halved into undefined children.
    EXPECT_EQ(tree.GetTopNode()->m_pChild1, nullptr);
    EXPECT_EQ(Found(tree, Box(0.5, 0.5, 0.5, 0.6, 0.6, 0.6)).size(), 16u);

    // Everything at one point in a point-sized tree: nothing to halve.
    GkTree point(Box(1, 1, 1, 1, 1, 1), 64, 16);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(point.AddToSpatialTree(Box(1, 1, 1, 1, 1, 1), obj[i], 0), 1000);
    EXPECT_EQ(point.GetTopNode()->m_pChild1, nullptr);
    EXPECT_EQ(Found(point, Box(1, 1, 1, 1, 1, 1)).size(), 30u);
}

TEST(GkTree, PointTrees)
{
    ReportCapture cap;
    GkTreeNode node;
    GkObjectList entry;
    memset(static_cast<void*>(&entry), 0x5A, sizeof entry);
    {
        GkTree tree(GkVector3d(1, 2, 3), 0.5, &node, &entry);
        EXPECT_EQ(tree.GetTopNode(), &node);
        EXPECT_EQ(node.m_pOwnerTree, &tree);
        EXPECT_EQ(node.m_lKind, 8);
        EXPECT_EQ(node.m_pObject, &entry);
        ExpectBox(node.m_sBox, 0.5, 1.5, 2.5, 1.5, 2.5, 3.5);
        EXPECT_EQ(entry.m_pNext, nullptr);
        EXPECT_EQ(entry.m_pObject, nullptr);
        ExpectBox(entry.m_sBox, 1, 2, 3, 1, 2, 3);
        GkObjectList* eb[4];
        GkTA<GkObjectList*> entries(4, eb, 0);
        EXPECT_EQ(tree.GetObjectList(entries), 1000);
        ASSERT_EQ(entries.GetSize(), 1u);
        EXPECT_EQ(entries[0], &entry);
        EXPECT_EQ(tree.GetObjectListInBox(Box(0, 0, 0, 1, 2, 3), entries), 1000);
        EXPECT_EQ(entries.GetSize(), 1u);
        EXPECT_TRUE(tree.IntersectsBox(Box(1.4, 2, 3, 5, 5, 5)));
        EXPECT_EQ(tree.GetFirstLeafNode(), &node);
    }
    EXPECT_TRUE(cap.codes.empty());

    // Without an entry the node holds no list: asking for one is refused.
    GkTree bare(GkVector3d(0, 0, 0), 0.0, &node, nullptr);
    EXPECT_EQ(node.m_lKind, 0);
    ExpectBox(node.m_sBox, 0, 0, 0, 0, 0, 0);
    GkObjectList* marker = reinterpret_cast<GkObjectList*>(&cap);
    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    entries.Add(marker);
    EXPECT_EQ(node.GetObjectList(entries), 1007);
    EXPECT_EQ(entries.GetSize(), 1u);
    EXPECT_EQ(entries[0], marker);
    EXPECT_EQ(bare.GetObjectListInBox(Box(-1, -1, -1, 1, 1, 1), entries), 1007);
    EXPECT_EQ(cap.Count(1007), 3);
    GkObject* ob[4];
    GkTA<GkObject*> objects(4, ob, 0);
    EXPECT_EQ(bare.GetObjectsInBox(Box(-1, -1, -1, 1, 1, 1), objects), 1007);
    EXPECT_EQ(objects.GetSize(), 0u);

    // Without a node the tree makes its own.
    GkTree own(GkVector3d(4, 4, 4), 1.0, nullptr, nullptr);
    ASSERT_NE(own.GetTopNode(), nullptr);
    EXPECT_NE(own.GetTopNode(), &node);
    ExpectBox(own.GetTopNode()->m_sBox, 3, 3, 3, 5, 5, 5);
    GkTreeNode* nb[4];
    GkTA<GkTreeNode*> nodes(4, nb, 0);
    own.GetAllTreeNodes(nodes);
    ASSERT_EQ(nodes.GetSize(), 1u);
    EXPECT_EQ(nodes[0], own.GetTopNode());
}

TEST(GkTree, OwnerTrees)
{
    ReportCapture cap;
    GkObject owner;
    GkTree tree(&owner);
    EXPECT_EQ(tree.GetOwner(), &owner);
    EXPECT_EQ(tree.GetTopNode(), nullptr);
    EXPECT_EQ(tree.GetFirstLeafNode(), nullptr);
    EXPECT_FALSE(tree.IntersectsBox(Box(0, 0, 0, 1, 1, 1)));
    GkObject* ob[4];
    GkTA<GkObject*> objects(4, ob, 0);
    EXPECT_EQ(tree.GetObjectsInBox(Box(0, 0, 0, 1, 1, 1), objects), 1000);
    EXPECT_EQ(objects.GetSize(), 0u);
    EXPECT_TRUE(cap.codes.empty());

    // The owner builds its own nodes: a patch node with two children.
    tree.GetNodeAllocator().Initialize(sizeof(GkTreeNode), 4, nullptr);
    GkTreeNode* nodes[3];
    for (auto& n : nodes)
        n = new (tree.GetNodeAllocator().GetNewElement()) GkTreeNode();
    nodes[0]->m_lKind = 3;
    nodes[0]->m_sBox = Box(0, 0, 0, 2, 1, 1);
    nodes[0]->m_pChild1 = nodes[1];
    nodes[0]->m_pChild2 = nodes[2];
    nodes[1]->m_pParent = nodes[2]->m_pParent = nodes[0];
    nodes[1]->m_sBox = Box(0, 0, 0, 1, 1, 1);
    nodes[2]->m_sBox = Box(1, 0, 0, 2, 1, 1);
    tree.SetTopNode(nodes[0]);
    EXPECT_EQ(tree.GetFirstLeafNode(), nodes[1]);
    EXPECT_EQ(tree.GetNextLeafNode(nodes[1]), nodes[2]);
    EXPECT_EQ(tree.GetNextLeafNode(nodes[2]), nullptr);
    EXPECT_TRUE(tree.IntersectsBox(Box(1.5, 0.5, 0.5, 3, 3, 3)));
    GkTreeNode* nb[4];
    GkTA<GkTreeNode*> all(4, nb, 0);
    tree.GetAllTreeNodes(all);
    EXPECT_EQ(all.GetSize(), 3u);
    // Its nodes hold no entry lists.
    GkObjectList* eb[4];
    GkTA<GkObjectList*> entries(4, eb, 0);
    EXPECT_EQ(tree.GetObjectList(entries), 1000);
    EXPECT_EQ(entries.GetSize(), 0u);
    EXPECT_EQ(tree.GetObjectListInBox(Box(0, 0, 0, 1, 1, 1), entries), 1007);
    cap.Clear();
    EXPECT_EQ(tree.AddToSpatialTree(Box(0, 0, 0, 1, 1, 1), &owner, 0), 1001);
}

TEST(GkTree, ContextOfHeapAndStackTrees)
{
    GkContext ctx(1000, 200, 200, 200);
    GkTree* heap = new (ctx) GkTree(Box(0, 0, 0, 1, 1, 1), 16, 4);
    EXPECT_EQ(heap->GetContext(), &ctx);
    GkObject o;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(heap->AddToSpatialTree(Box(0.04 * i, 0, 0, 0.04 * i + 0.01, 0.1, 0.1), &o, 0), 1000);
    delete heap;

    // A local starts without a context, whatever its storage held.
    alignas(GkTree) unsigned char storage[sizeof(GkTree)];
    memset(storage, 0xA5, sizeof storage);
    GkTree* local = ::new (static_cast<void*>(storage)) GkTree(Box(0, 0, 0, 1, 1, 1), 16, 4);
    EXPECT_EQ(local->GetContext(), nullptr);
    EXPECT_EQ(local->AddToSpatialTree(Box(0, 0, 0, 0.5, 0.5, 0.5), &o, 0), 1000);
    local->~GkTree();
}

// What a node's subtree holds, against its cell: the union of the boxes filed
// below it, an empty subtree told apart, and a new box taken in.
TEST(GkTree, ContentBoxesBoundWhatIsFiledBelow)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 10, 4, 2), 64, 16);
    GkExtent3d held;
    EXPECT_EQ(-1, tree.GetContentBox(tree.GetTopNode(), held)); // nothing filed yet
    std::vector<GkExtent3d> const boxes = TenBoxes();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(tree.AddToSpatialTree(boxes[(std::size_t)i], obj[i], 1), 1000);
    GkTreeNode* top = tree.GetTopNode();
    ASSERT_NE(nullptr, top->m_pChild1);
    ASSERT_EQ(1, tree.GetContentBox(top, held));
    ExpectBox(held, 0.1, 1, 0.5, 9.6, 2, 1.5);
    // Each child against the boxes of its own chain and below, found by hand.
    GkTreeNode* nb[64];
    GkTA<GkTreeNode*> nodes(64, nb, 0);
    tree.GetAllTreeNodes(nodes);
    for (unsigned long n = 0; n < nodes.GetSize(); ++n) {
        GkExtent3d expected;
        int any = 0;
        for (int i = 0; i < 10; ++i) {
            GkTreeNode const* at = tree.FindNode(boxes[(std::size_t)i]);
            for (GkTreeNode const* up = at; up; up = up->m_pParent)
                if (up == nodes[n]) {
                    if (any)
                        expected.Union(boxes[(std::size_t)i], expected);
                    else
                        expected = boxes[(std::size_t)i];
                    any = 1;
                }
        }
        GkExtent3d got;
        int const known = tree.GetContentBox(nodes[n], got);
        ASSERT_EQ(any ? 1 : -1, known) << "node " << n;
        if (any) {
            ExpectBox(got, expected.m_vMin.x, expected.m_vMin.y, expected.m_vMin.z, expected.m_vMax.x,
                      expected.m_vMax.y, expected.m_vMax.z);
            EXPECT_TRUE(got.IsContainedBy(nodes[n]->m_sBox));
        }
    }
    // A box filed later is taken in.
    ASSERT_EQ(tree.AddToSpatialTree(Box(4, 3, 0, 5, 4, 0.2), obj[10], 1), 1000);
    ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), held));
    ExpectBox(held, 0.1, 1, 0, 9.6, 4, 1.5);
    // Nodes of other trees and trees built by their owner are not known.
    GkTree other(Box(0, 0, 0, 1, 1, 1), 64, 16);
    EXPECT_EQ(0, tree.GetContentBox(other.GetTopNode(), held));
    GkTree point(GkVector3d(1, 2, 3), 0.0, nullptr, nullptr);
    EXPECT_EQ(0, point.GetContentBox(point.GetTopNode(), held));
}

// A tree of a few thousand nodes: every node's content box is the union of
// the entries filed at it and below, found here by walking the chains.
TEST(GkTree, ContentBoxesOfEveryNodeOfALargeTree)
{
    Objects obj;
    GkTree tree(Box(0, 0, 0, 40, 44, 4), 64, 16);
    std::vector<GkExtent3d> filed;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            double const z = (i * 7 + j * 3) % 5 * 0.5;
            filed.push_back(Box(i + 0.25, j + 0.25, z, i + 0.75, j + 0.75 + (i % 3), z + 0.5));
            ASSERT_EQ(tree.AddToSpatialTree(filed.back(), obj[(i + 40 * j) % 400], 1), 1000);
        }
    GkTreeNode* nb[64];
    GkTA<GkTreeNode*> nodes(64, nb, 0);
    tree.GetAllTreeNodes(nodes);
    ASSERT_GT(nodes.GetSize(), 300UL);
    std::set<GkTreeNode const*> seen;
    unsigned long entries = 0;
    for (unsigned long n = 0; n < nodes.GetSize(); ++n) {
        GkExtent3d expected;
        int any = 0;
        std::vector<GkTreeNode const*> below{nodes[n]};
        while (!below.empty()) {
            GkTreeNode const* at = below.back();
            below.pop_back();
            for (GkObjectList* e = static_cast<GkObjectList*>(at->m_pObject); e; e = e->m_pNext) {
                if (any)
                    expected.Union(e->m_sBox, expected);
                else
                    expected = e->m_sBox;
                any = 1;
                if (at == nodes[n])
                    ++entries;
            }
            if (at->m_pChild1)
                below.push_back(at->m_pChild1);
            if (at->m_pChild2)
                below.push_back(at->m_pChild2);
        }
        GkExtent3d got;
        ASSERT_EQ(any ? 1 : -1, tree.GetContentBox(nodes[n], got)) << "node " << n;
        if (any)
            ExpectBox(got, expected.m_vMin.x, expected.m_vMin.y, expected.m_vMin.z, expected.m_vMax.x,
                      expected.m_vMax.y, expected.m_vMax.z);
        EXPECT_TRUE(seen.insert(nodes[n]).second);
    }
    EXPECT_EQ(filed.size(), entries);
    GkExtent3d top;
    ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), top));
    ExpectBox(top, 0.25, 0.25, 0, 39.75, 41.75, 2.5);
}

TEST(GkTree, EveryEntryLiesWhereTheDescentFromTheTopLeadsItsBox)
{
    // Boxes of many sizes filed one by one split leaves again and again; each
    // split hands its entries down, and each must land where a filing of its
    // box would put it now.
    GkTree tree(Box(0, 0, 0, 16, 8, 4), 64, 16);
    static Objects objects;
    unsigned long seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245ul + 12345ul;
        return (double)((seed >> 8) % 10000) / 10000.0;
    };
    for (int i = 0; i < 400; ++i) {
        double const x = 15.0 * next(), y = 7.0 * next(), z = 3.0 * next();
        double const size = i % 7 == 0 ? 0.9 : i % 3 == 0 ? 0.2 : 0.02;
        ASSERT_EQ(1000, tree.AddToSpatialTree(Box(x, y, z, x + size, y + size, z + size), objects[i], 0));
    }
    GkTA<GkTreeNode*> nodes(0, nullptr, 0);
    tree.GetAllTreeNodes(nodes);
    ASSERT_GT(nodes.GetSize(), 40u);
    unsigned long filed = 0, inner = 0;
    for (unsigned long n = 0; n < nodes.GetSize(); ++n) {
        for (GkObjectList* e = static_cast<GkObjectList*>(nodes[n]->m_pObject); e; e = e->m_pNext) {
            ++filed;
            inner += nodes[n]->m_pChild1 != nullptr;
            EXPECT_EQ(nodes[n], tree.FindNode(e->m_sBox)) << "entry " << filed;
        }
    }
    EXPECT_EQ(400u, filed);
    EXPECT_GT(inner, 0u); // some entries fit neither half of a split
}

namespace {

// The order a box search gives its entries in: a node's own chain head
// first, then the second child's subtree, then the first child's, each
// subtree entered only where its node's box meets the query.
std::vector<GkObjectList*> BoxSearchWalkOrder(const GkTreeNode* node, const GkExtent3d& query)
{
    std::vector<GkObjectList*> out;
    if (!node || node->m_sBox.AreDisjoint(query))
        return out;
    for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
        if (!e->m_sBox.AreDisjoint(query))
            out.push_back(e);
    for (const GkTreeNode* child : {node->m_pChild2, node->m_pChild1}) {
        std::vector<GkObjectList*> const below = BoxSearchWalkOrder(child, query);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<GkObjectList*> BoxSearchEntries(const GkTree& tree, const GkExtent3d& query)
{
    GkObjectList* buffer[8];
    GkTA<GkObjectList*> entries(8, buffer, 0);
    EXPECT_EQ(tree.GetObjectListInBox(query, entries), 1000);
    return std::vector<GkObjectList*>(entries.GetDataArray(), entries.GetDataArray() + entries.GetSize());
}

unsigned long TreeDepthBelow(const GkTreeNode* node)
{
    if (!node)
        return 0;
    return 1 + std::max(TreeDepthBelow(node->m_pChild1), TreeDepthBelow(node->m_pChild2));
}

} // namespace

TEST(GkTree, BoxSearchesListEntriesInTheOrderOfTheWalk)
{
    static Objects objects;
    // A tree of many boxes of mixed sizes, and one grown far deeper than
    // the search keeps on its stack: ever more copies of the top box's upper
    // corner split the leaf that holds them at every filing, each time into
    // the second half, so that a search holds every first half on the way.
    GkTree mixed(Box(0, 0, 0, 16, 8, 4), 64, 16);
    unsigned long seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245ul + 12345ul;
        return (double)((seed >> 8) % 10000) / 10000.0;
    };
    for (int i = 0; i < 400; ++i) {
        double const x = 15.0 * next(), y = 7.0 * next(), z = 3.0 * next();
        double const size = i % 5 == 0 ? 1.3 : i % 3 == 0 ? 0.3 : 0.04;
        ASSERT_EQ(1000, mixed.AddToSpatialTree(Box(x, y, z, x + size, y + size, z + size), objects[i], 0));
    }
    GkTree deep(Box(0, 0, 0, 1, 1, 1), 64, 16);
    deep.SetMinSizeRatio(1e300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(1000, deep.AddToSpatialTree(Box(1, 1, 1, 1, 1, 1), objects[i], 0));
    ASSERT_GT(TreeDepthBelow(deep.GetTopNode()), 200u);

    struct Case {
        const GkTree* tree;
        GkExtent3d query;
        unsigned long found; // entries the search must give
    } const cases[] = {
        {&mixed, Box(0, 0, 0, 16, 8, 4), 400},
        {&mixed, Box(-1, -1, -1, 20, 20, 20), 400},
        {&mixed, Box(-3, -3, -3, -2, -2, -2), 0},
        {&deep, Box(0, 0, 0, 1, 1, 1), 300},
        {&deep, Box(1, 1, 1, 1, 1, 1), 300},
        {&deep, Box(0.5, 0.5, 0.5, 2, 2, 2), 300},
        {&deep, Box(0, 0, 0, 0.99999, 1, 1), 0},
        {&deep, Box(1.5, 1.5, 1.5, 2, 2, 2), 0},
    };
    for (const Case& c : cases) {
        std::vector<GkObjectList*> const got = BoxSearchEntries(*c.tree, c.query);
        EXPECT_EQ(got, BoxSearchWalkOrder(c.tree->GetTopNode(), c.query));
        EXPECT_EQ(got.size(), c.found);
    }
    // Smaller queries over the mixed tree: a part of it, in the walk's order.
    unsigned long some = 0;
    for (int q = 0; q < 60; ++q) {
        double const x = 16.0 * next(), y = 8.0 * next(), z = 4.0 * next(), size = 2.0 * next();
        GkExtent3d const query = Box(x, y, z, x + size, y + size / 2, z + size / 4);
        std::vector<GkObjectList*> const got = BoxSearchEntries(mixed, query);
        EXPECT_EQ(got, BoxSearchWalkOrder(mixed.GetTopNode(), query)) << "query " << q;
        some += !got.empty() && got.size() < 400;
    }
    EXPECT_GT(some, 30u);
}

namespace {

// Everything a search or a walk of the tree reads, node by node in the order
// of allocation: the node's box, kinds, parent and children (by their places
// in that order) and its chain of objects and boxes, head first.
std::vector<std::vector<double>> TreeLayout(const GkTree& tree)
{
    GkTA<GkTreeNode*> nodes(0, nullptr, 0);
    tree.GetAllTreeNodes(nodes);
    auto place = [&nodes](const GkTreeNode* node) {
        for (unsigned long i = 0; i < nodes.GetSize(); ++i)
            if (nodes[i] == node)
                return (double)i;
        return node ? -2.0 : -1.0;
    };
    auto bits = [](const GkExtent3d& b, std::vector<double>& row) {
        double const v[6] = {b.m_vMin.x, b.m_vMin.y, b.m_vMin.z, b.m_vMax.x, b.m_vMax.y, b.m_vMax.z};
        for (double x : v) {
            uint64_t u;
            std::memcpy(&u, &x, sizeof u);
            row.push_back((double)(u >> 32));
            row.push_back((double)(u & 0xffffffffu));
        }
    };
    std::vector<std::vector<double>> layout;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        const GkTreeNode* n = nodes[i];
        std::vector<double> row = {place(n->m_pParent), place(n->m_pChild1), place(n->m_pChild2), (double)n->m_lKind,
                                   (double)n->m_eGeomType, n == tree.GetTopNode() ? 1.0 : 0.0};
        bits(n->m_sBox, row);
        for (GkObjectList* e = static_cast<GkObjectList*>(n->m_pObject); e; e = e->m_pNext) {
            row.push_back((double)(reinterpret_cast<uintptr_t>(e->m_pObject) & 0xffffffffu));
            bits(e->m_sBox, row);
        }
        layout.push_back(row);
    }
    return layout;
}

struct Filing {
    GkExtent3d box;
    int object;
    GkNodeGeomType kind;
};

} // namespace

// A tree taken back to an earlier filing and given the rest of another
// sequence that begins with the same filings is, node for node and chain for
// chain, the tree a fresh filing of that sequence makes: at a filing, inside
// a run that splits leaves, at the ends, and after filings of another kind.
TEST(GkTree, TakenBackToAFilingItIsTheFreshTreeOfTheSequenceGoingOnFromThere)
{
    static Objects objects;
    unsigned long seed = 4242;
    auto next = [&seed]() {
        seed = seed * 1103515245ul + 12345ul;
        return (double)((seed >> 8) % 10000) / 10000.0;
    };
    auto some = [&next](int count, int firstObject, GkNodeGeomType kind) {
        std::vector<Filing> run;
        // Inside the top box, so that no filing makes the tree anew.
        for (int i = 0; i < count; ++i) {
            double const x = 13.0 * next(), y = 5.5 * next(), z = 1.5 * next();
            double const size = i % 7 == 0 ? 2.5 : i % 3 == 0 ? 0.4 : 0.02;
            run.push_back({Box(x, y, z, x + size, y + size, z + size), firstObject + i, kind});
        }
        return run;
    };
    std::vector<Filing> const first = some(300, 0, 1);
    // What the first tree took after those, before it is taken back: more
    // filings, the last ones of another kind.
    std::vector<Filing> late = some(60, 300, 1);
    for (Filing& f : late)
        if (f.object >= 340)
            f.kind = 0;
    std::vector<Filing> const rest = some(120, 200, 1);
    GkExtent3d const top = Box(0, 0, 0, 16, 8, 4);

    for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(9), std::size_t(10), std::size_t(11),
                           std::size_t(137), std::size_t(299), std::size_t(300), std::size_t(330),
                           std::size_t(360)}) {
        std::vector<Filing> taken = first;
        taken.insert(taken.end(), late.begin(), late.end());
        std::vector<Filing> wanted(taken.begin(), taken.begin() + at);
        wanted.insert(wanted.end(), rest.begin(), rest.end());

        GkTree tree(top, 64, 16);
        GkTreeJournal journal(&tree);
        for (const Filing& f : taken)
            ASSERT_EQ(1000, tree.AddToSpatialTree(f.box, objects[f.object], f.kind));
        ASSERT_TRUE(journal.CanTakeBack());
        ASSERT_EQ(journal.GetFilings(), taken.size());
        GkExtent3d content;
        ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), content)); // made, and to be dropped
        ASSERT_EQ(1000, journal.TakeBackTo(at)) << at;
        EXPECT_EQ(journal.GetFilings(), at);
        for (std::size_t i = at; i < wanted.size(); ++i)
            ASSERT_EQ(1000, tree.AddToSpatialTree(wanted[i].box, objects[wanted[i].object], wanted[i].kind));

        GkTree fresh(top, 64, 16);
        for (const Filing& f : wanted)
            ASSERT_EQ(1000, fresh.AddToSpatialTree(f.box, objects[f.object], f.kind));
        std::vector<std::vector<double>> const got = TreeLayout(tree);
        ASSERT_EQ(got.size(), TreeLayout(fresh).size()) << at;
        EXPECT_TRUE(got == TreeLayout(fresh)) << "taken back to " << at;
        EXPECT_GT(got.size(), 30u); // many splits, some of them taken back
        GkExtent3d freshContent;
        ASSERT_EQ(1, fresh.GetContentBox(fresh.GetTopNode(), freshContent));
        ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), content));
        EXPECT_EQ(0, std::memcmp(&content, &freshContent, sizeof content)) << at;
        EXPECT_EQ(BoxSearchEntries(tree, Box(2, 2, 1, 9, 5, 3)).size(),
                  BoxSearchEntries(fresh, Box(2, 2, 1, 9, 5, 3)).size());
    }
}

// A tree made anew over a larger box, or gone, is not taken back.
TEST(GkTree, TreeRebuiltOrGoneIsNotTakenBack)
{
    Objects obj;
    GkTree* tree = new GkTree(Box(0, 0, 0, 1, 1, 1), 64, 16);
    GkTreeJournal journal(tree);
    ASSERT_EQ(1000, tree->AddToSpatialTree(Box(0, 0, 0, 0.5, 0.5, 0.5), obj[0], 0));
    EXPECT_TRUE(journal.CanTakeBack());
    EXPECT_EQ(1000, journal.TakeBackTo(1));
    EXPECT_EQ(1001, journal.TakeBackTo(2));
    ASSERT_EQ(1000, tree->AddToSpatialTree(Box(0, 0, 0, 3, 1, 1), obj[1], 0));
    EXPECT_FALSE(journal.CanTakeBack());
    EXPECT_EQ(1001, journal.TakeBackTo(1));
    EXPECT_EQ(2u, Found(*tree, Box(-10, -10, -10, 10, 10, 10)).size());
    delete tree;
    EXPECT_EQ(nullptr, journal.GetTree());
    GkTree other(Box(0, 0, 0, 1, 1, 1), 64, 16);
    EXPECT_EQ(nullptr, GkTreeJournal::Of(&other));
}

// A filed entry given another box in place is kept only when the tree is
// then, node for node and chain for chain, the tree a fresh filing of the
// sequence with the new box makes, and the journal can still take it back
// to any filing; else the tree is left as it was.
TEST(GkTree, ReboxedInPlaceItIsTheFreshTreeOfTheSequenceWithTheNewBox)
{
    static Objects objects;
    unsigned long seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245ul + 12345ul;
        return (double)((seed >> 8) % 10000) / 10000.0;
    };
    std::vector<Filing> filings;
    for (int i = 0; i < 300; ++i) {
        double const x = 13.0 * next(), y = 5.5 * next(), z = 1.5 * next();
        double const size = i % 7 == 0 ? 2.5 : i % 3 == 0 ? 0.4 : 0.02;
        filings.push_back({Box(x, y, z, x + size, y + size, z + size), i, 1});
    }
    // The same object twice with one box: which entry stands for which filing
    // is not known.
    filings.push_back(filings[40]);
    GkExtent3d const top = Box(0, 0, 0, 16, 8, 4);
    double const inf = std::numeric_limits<double>::infinity();
    auto moved = [](const GkExtent3d& b, double dx, double dy, double dz, double grow) {
        return Box(b.m_vMin.x + dx, b.m_vMin.y + dy, b.m_vMin.z + dz, b.m_vMax.x + dx + grow, b.m_vMax.y + dy + grow,
                   b.m_vMax.z + dz + grow);
    };
    struct Case {
        std::size_t at;
        GkExtent3d box;
        int kept;
    };
    Case const cases[] = {
        {1, moved(filings[1].box, 0, 0, 0, 1e-9), 1},          // grown a little, in its leaf
        {2, moved(filings[2].box, 1e-9, -1e-9, 0, 0), 1},      // moved a little
        {150, moved(filings[150].box, 0, 0, 0, -1e-9), 1},     // shrunk a little
        {299, moved(filings[299].box, 0, 0, 0, 1e-9), 1},      // the last filing
        {7, moved(filings[7].box, 0, 0, 0, -2.45), 0},         // a large box made small: it goes deeper
        {1, Box(15.9, 7.9, 3.9, 15.95, 7.95, 3.95), 0},        // far away, in another leaf
        {1, moved(filings[1].box, 0, 0, 0, 40.0), 0},          // beyond the top node
        {1, Box(1, 1, 1, inf, 2, 2), 0},                       // not finite
        {40, moved(filings[40].box, 0, 0, 0, 1e-9), 0},        // filed twice with that box
    };
    for (const Case& c : cases) {
        GkTree tree(top, 64, 16);
        GkTreeJournal journal(&tree);
        for (const Filing& f : filings)
            ASSERT_EQ(1000, tree.AddToSpatialTree(f.box, objects[f.object], f.kind));
        std::vector<std::vector<double>> const before = TreeLayout(tree);
        GkExtent3d content;
        ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), content)); // made, and to be dropped
        std::vector<Filing> wanted = filings;
        wanted[c.at].box = c.box;
        EXPECT_EQ(c.kept, journal.Rebox(objects[filings[c.at].object], filings[c.at].box, c.box)) << c.at;
        if (!c.kept) {
            EXPECT_TRUE(TreeLayout(tree) == before) << c.at;
            continue;
        }
        GkTree fresh(top, 64, 16);
        for (const Filing& f : wanted)
            ASSERT_EQ(1000, fresh.AddToSpatialTree(f.box, objects[f.object], f.kind));
        EXPECT_FALSE(TreeLayout(tree) == before);
        EXPECT_TRUE(TreeLayout(tree) == TreeLayout(fresh)) << c.at;
        GkExtent3d freshContent;
        ASSERT_EQ(1, fresh.GetContentBox(fresh.GetTopNode(), freshContent));
        ASSERT_EQ(1, tree.GetContentBox(tree.GetTopNode(), content));
        EXPECT_EQ(0, std::memcmp(&content, &freshContent, sizeof content)) << c.at;
        // Taken back past the new box and before it, and filed on from there.
        for (std::size_t back : {c.at + 1, c.at}) {
            ASSERT_EQ(1000, journal.TakeBackTo(back));
            for (std::size_t i = back; i < wanted.size(); ++i)
                ASSERT_EQ(1000, tree.AddToSpatialTree(wanted[i].box, objects[wanted[i].object], wanted[i].kind));
            EXPECT_TRUE(TreeLayout(tree) == TreeLayout(fresh)) << c.at << " taken back to " << back;
        }
    }

    // A tree made anew over a larger box is not the product of its filings
    // alone: nothing is given another box.
    GkTree tree(Box(0, 0, 0, 1, 1, 1), 64, 16);
    GkTreeJournal journal(&tree);
    ASSERT_EQ(1000, tree.AddToSpatialTree(Box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2), objects[0], 0));
    ASSERT_EQ(1000, tree.AddToSpatialTree(Box(0, 0, 0, 3, 1, 1), objects[1], 0));
    ASSERT_FALSE(journal.CanTakeBack());
    EXPECT_EQ(0, journal.Rebox(objects[0], Box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2), Box(0.1, 0.1, 0.1, 0.21, 0.2, 0.2)));
}
