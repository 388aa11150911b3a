/*
 * Checks an intrusive, circular, doubly linked list whose nodes carry their own links and stay the
 * property of the caller. Each test starts from the fixture's four loose nodes, an empty list and
 * a capture of reported codes, then changes the list and inspects both the list's answers and the
 * raw links. The order is read forwards through GetAllNodes and backwards by following m_pPrev, so
 * damage to either direction shows. Misuse is expected to raise a report code and leave the list's
 * order intact.
 */
#include "GkDerivSurfDefinition.h"
#include "GkTArray.h"
#include "GkTList.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passing itself as the template argument gives links of type Node*, so name can be reached
// through them without a cast. One node has a single pair of links and can therefore sit in only
// one ring at a time.
struct Node : public GkListNode<Node> {
    explicit Node(char n) : name(n) {}
    char name;
};

// The list's nodes from the first, by name.
std::string Names(const GkTList<Node>& list)
{
    GkTA<Node*> nodes(0, nullptr, 0);
    list.GetAllNodes(nodes);
    std::string s;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i)
        s += nodes[i]->name;
    return s;
}

// Walks the ring backwards from the last node, by name.
std::string Backwards(const GkTList<Node>& list)
{
    std::string s;
    Node* last = list.GetLastNode();
    // In a ring there is no null to stop at, so the walk remembers its start. For "abc" it adds c,
    // b and a, then a's m_pPrev is c again and the loop ends. An empty list gives a null start and
    // skips the loop.
    Node* node = last;
    while (node) {
        s += node->name;
        node = node->m_pPrev;
        // The test comes after the step: made before it, the walk would stop at once with nothing
        // added. A lone node, its own predecessor, is added exactly once.
        if (node == last)
            break;
    }
    return s;
}

class GkTListTest : public ::testing::Test {
protected:
    // Declared before the list, so the nodes are destroyed after it.
    Node a{'a'}, b{'b'}, c{'c'}, d{'d'};
    GkTList<Node> list;
    ReportCapture cap;

    void AppendAbc()
    {
        list.Append(&a);
        list.Append(&b);
        list.Append(&c);
    }
};

TEST_F(GkTListTest, NewNodesAndListsAreEmpty)
{
    EXPECT_EQ(a.m_pNext, nullptr);
    EXPECT_EQ(a.m_pPrev, nullptr);
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    EXPECT_EQ(list.GetLastNode(), nullptr);
    EXPECT_EQ(Names(list), "");
    EXPECT_EQ(list.GetType(), 11001);
    EXPECT_TRUE(list.IsKindOf(11001));
    EXPECT_FALSE(list.IsKindOf(12040));
}

TEST_F(GkTListTest, AppendBuildsTheRing)
{
    AppendAbc();
    EXPECT_EQ(Names(list), "abc");
    EXPECT_EQ(Backwards(list), "cba");
    EXPECT_EQ(list.GetFirstNode(), &a);
    EXPECT_EQ(list.GetLastNode(), &c);
    // The ends are joined, so code that walks the links must compare with a node it knows instead
    // of waiting for null.
    EXPECT_EQ(a.m_pPrev, &c);
    EXPECT_EQ(c.m_pNext, &a);
    EXPECT_EQ(list.GetPrevNode(&a), &c);
    EXPECT_EQ(list.GetPrevNode(&b), &a);
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkTListTest, OneNodeRing)
{
    for (int prepend = 0; prepend < 2; ++prepend) {
        GkTList<Node> one;
        Node n('n');
        if (prepend)
            one.Prepend(&n);
        else
            one.Append(&n);
        // A lone member points at itself; null links mean the node is in no list.
        EXPECT_EQ(n.m_pNext, &n);
        EXPECT_EQ(n.m_pPrev, &n);
        EXPECT_EQ(one.GetFirstNode(), &n);
        EXPECT_EQ(one.GetLastNode(), &n);
        EXPECT_EQ(one.GetPrevNode(&n), &n);
        EXPECT_EQ(Names(one), "n");
    }
}

TEST_F(GkTListTest, Prepend)
{
    list.Prepend(&a);
    list.Prepend(&b);
    list.Prepend(&c);
    EXPECT_EQ(Names(list), "cba");
    EXPECT_EQ(Backwards(list), "abc");
    EXPECT_EQ(list.GetLastNode(), &a);
    EXPECT_EQ(list.GetPrevNode(&c), &a);
    EXPECT_EQ(list.GetPrevNode(&b), &c);

    // Prepending to a ring that Append built: z goes before x, while y stays last.
    GkTList<Node> other;
    Node x('x'), y('y'), z('z');
    other.Append(&x);
    other.Append(&y);
    other.Prepend(&z);
    EXPECT_EQ(Names(other), "zxy");
    EXPECT_EQ(Backwards(other), "yxz");
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkTListTest, Remove)
{
    // A middle, a first and a last node: the last two cases also require the list's own ends to
    // move.
    struct Case {
        char removed;
        const char* after;
        char first, last;
    } cases[] = {{'b', "ac", 'a', 'c'}, {'a', "bc", 'b', 'c'}, {'c', "ab", 'a', 'b'}};
    for (const Case& k : cases) {
        Node n[3] = {Node('a'), Node('b'), Node('c')};
        GkTList<Node> l;
        for (Node& x : n)
            l.Append(&x);
        // The letter gives the index: 'c' - 'a' is 2, the third node.
        Node* gone = &n[k.removed - 'a'];
        l.Remove(gone);
        EXPECT_EQ(Names(l), k.after);
        // Swaps the two remaining letters, so "ac" is expected as "ca" backwards.
        EXPECT_EQ(Backwards(l), std::string(k.after).substr(1, 1) + std::string(k.after).substr(0, 1));
        EXPECT_EQ(l.GetFirstNode()->name, k.first);
        EXPECT_EQ(l.GetLastNode()->name, k.last);
        EXPECT_EQ(gone->m_pNext, nullptr);
        EXPECT_EQ(gone->m_pPrev, nullptr);
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkTListTest, RemovingTheOnlyNodeEmptiesTheList)
{
    list.Append(&a);
    list.Remove(&a);
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    EXPECT_EQ(list.GetLastNode(), nullptr);
    EXPECT_EQ(a.m_pNext, nullptr);
    EXPECT_EQ(a.m_pPrev, nullptr);
    // The node can be added again.
    list.Append(&a);
    EXPECT_EQ(Names(list), "a");
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkTListTest, RemoveLast)
{
    AppendAbc();
    list.RemoveLast();
    EXPECT_EQ(Names(list), "ab");
    EXPECT_EQ(c.m_pNext, nullptr);
    EXPECT_EQ(c.m_pPrev, nullptr);
    EXPECT_EQ(b.m_pNext, &a);
    EXPECT_EQ(a.m_pPrev, &b);
    list.RemoveLast();
    list.RemoveLast();
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    EXPECT_TRUE(cap.codes.empty());

    // On an empty list: one assertion, the list stays empty.
    list.RemoveLast();
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(cap.codes.size(), 1u);
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test.
    EXPECT_EQ(cap.Text().rfind("GkTList(", 0), 0u) << cap.Text();
}

TEST_F(GkTListTest, GetAllNodesReplacesTheArrayContents)
{
    Node x('x'), y('y');
    GkTA<Node*> nodes(0, nullptr, 0);
    nodes.Add(&x);
    nodes.Add(&y);
    AppendAbc();
    list.GetAllNodes(nodes);
    ASSERT_EQ(nodes.GetSize(), 3u);
    EXPECT_EQ(nodes[0], &a);
    EXPECT_EQ(nodes[2], &c);

    // Emptying the array must keep its storage, hence the comparison of buffer addresses.
    Node** buffer = nodes.GetDataArray();
    GkTList<Node> empty;
    empty.GetAllNodes(nodes);
    EXPECT_EQ(nodes.GetSize(), 0u);
    EXPECT_EQ(nodes.GetDataArray(), buffer);
}

TEST_F(GkTListTest, InitForgetsTheNodesButLeavesTheirLinks)
{
    AppendAbc();
    list.Init();
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    EXPECT_EQ(Names(list), "");
    EXPECT_EQ(a.m_pNext, &b);
    EXPECT_EQ(b.m_pNext, &c);
    EXPECT_EQ(c.m_pNext, &a);
    // The stale links are overwritten when the nodes are added again: the
    // usual reversal of a chain.
    list.Append(&c);
    list.Append(&b);
    list.Append(&a);
    EXPECT_EQ(Names(list), "cba");
    EXPECT_EQ(Backwards(list), "abc");
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkTListTest, DestroyingAListLeavesTheNodes)
{
    {
        GkTList<Node> scoped;
        scoped.Append(&a);
        scoped.Append(&b);
    }
    EXPECT_EQ(a.m_pNext, &b);
    // With two nodes, the other one is both next and previous.
    EXPECT_EQ(a.m_pPrev, &b);
    EXPECT_EQ(b.m_pNext, &a);
}

TEST_F(GkTListTest, NullNodes)
{
    AppendAbc();
    // This query reports 1001, whereas the changing calls below report 1005.
    EXPECT_EQ(list.GetPrevNode(nullptr), nullptr);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(cap.Text().rfind("GkTList(", 0), 0u) << cap.Text();
    EXPECT_EQ(cap.Text().find("Message="), std::string::npos);

    cap.Clear();
    list.Append(nullptr);
    list.Prepend(nullptr);
    list.Remove(nullptr);
    EXPECT_EQ(cap.Count(1005), 3);
    EXPECT_EQ(Names(list), "abc");
}

// A null node given to an empty list: two separate reports, nothing changes.
TEST_F(GkTListTest, RemoveNullFromAnEmptyListReportsTwice)
{
    list.Remove(nullptr);
    // Comparing the whole vector also fails on an extra code of another kind, which Count(1005)
    // would let through.
    EXPECT_EQ(cap.codes, (std::vector<long>{1005, 1005}));
    EXPECT_EQ(list.GetFirstNode(), nullptr);
    EXPECT_EQ(list.GetLastNode(), nullptr);
}

TEST_F(GkTListTest, RemoveFromAnEmptyListOnlyClearsTheLinks)
{
    // Links set by hand, since d was never added; otherwise the clearing could not be seen.
    d.m_pNext = &a;
    d.m_pPrev = &b;
    list.Remove(&d);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(d.m_pNext, nullptr);
    EXPECT_EQ(d.m_pPrev, nullptr);
    EXPECT_EQ(list.GetFirstNode(), nullptr);
}

TEST_F(GkTListTest, RemovingANodeThatIsInNoListIsRefused)
{
    AppendAbc();
    list.Remove(&b);
    cap.Clear();
    // b has null links now; unlinking it again must not follow them.
    list.Remove(&b);
    // d was never linked and b was unlinked before; both have null links and are refused alike,
    // one report each.
    list.Remove(&d);
    EXPECT_EQ(cap.Count(1005), 2);
    EXPECT_EQ(Names(list), "ac");
    EXPECT_EQ(Backwards(list), "ca");
}

} // namespace
