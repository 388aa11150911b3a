#include "GkTree.h"

#include "GkSArray.h"
#include "GkTreeJournalInternal.h"
#include "gkos_math.h"

#include <cmath>
#include <cstring>
#include <new>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace {

// Content kind of a spatial node: its m_pObject heads a chain of entries.
const long kObjectListNode = 8;

// The journals of this thread, and the one of the filing under way: null
// outside a journalled filing, so that every other filing pays one test per
// link it writes. One thread variable, and a filing asks for its address
// once: a library that may be loaded at run time reaches each thread
// variable through a descriptor call, made again at every access. No
// filing's journal changes while it files (a filing within it puts the outer
// one back), so the filing's journal is read once and handed down.
struct my_TreeThread {
    GkTreeJournal* journals;
    GkTreeJournal* filing;
};
thread_local my_TreeThread t_tree = {nullptr, nullptr};

// The variable's address, asked for once: left to itself, the optimiser
// takes a reference to it for the variable and asks again at each access.
inline my_TreeThread& my_tree_thread()
{
    my_TreeThread* thread = &t_tree;
    asm("" : "+r"(thread));
    return *thread;
}

// The link at 'at' is about to be written over its value 'was'.
inline void my_note(GkTreeJournal* journal, void* at, void* was)
{
    if (journal)
        journal->Note(at, was);
}

#ifdef GK_TREE_CHECK
[[noreturn]] void my_check_failed(const char* what)
{
    __builtin_printf("GK_TREE_CHECK: %s differs\n", what);
    __builtin_abort();
}
#endif

// x - x is zero for a finite x and undefined for an infinite or undefined
// one, and an undefined term leaves the sum undefined: one comparison answers
// for the six bounds.
[[maybe_unused]] int my_sum_is_zero(const GkExtent3d& box)
{
    double const sum = ((box.m_vMin.x - box.m_vMin.x) + (box.m_vMin.y - box.m_vMin.y)) +
                       ((box.m_vMin.z - box.m_vMin.z) + (box.m_vMax.x - box.m_vMax.x)) +
                       ((box.m_vMax.y - box.m_vMax.y) + (box.m_vMax.z - box.m_vMax.z));
    return sum == 0.0 ? 1 : 0;
}

int my_is_finite_box(const GkExtent3d& box)
{
#if defined(__SSE2__)
    // Every filing asks this. The six bounds lie side by side, so the same
    // differences and sums are taken two at a time.
    static_assert(sizeof(GkExtent3d) == 6 * sizeof(double), "a box is its six bounds");
    const double* const b = &box.m_vMin.x;
    __m128d const one = _mm_loadu_pd(b);
    __m128d const two = _mm_loadu_pd(b + 2);
    __m128d const three = _mm_loadu_pd(b + 4);
    __m128d const sum =
        _mm_add_pd(_mm_add_pd(_mm_sub_pd(one, one), _mm_sub_pd(two, two)), _mm_sub_pd(three, three));
    int const finite = _mm_movemask_pd(_mm_cmpeq_pd(sum, _mm_setzero_pd())) == 3 ? 1 : 0;
#ifdef GK_TREE_CHECK
    if (finite != my_sum_is_zero(box))
        my_check_failed("finite");
#endif
    return finite;
#else
    return my_sum_is_zero(box);
#endif
}

double my_diagonal(const GkExtent3d& box)
{
    GkVector3d const s = box.GetSize();
    return std::sqrt(s.LengthSquared());
}

} // namespace

// ---- GkTreeNode -----------------------------------------------------------

long GkTreeNode::GetObjectList(GkTA<GkObjectList*>& entries) const
{
    if (m_lKind != kObjectListNode) {
        GK_REPORT(1007);
        return 1007;
    }
    entries.ReSet();
    for (GkObjectList* e = static_cast<GkObjectList*>(m_pObject); e; e = e->m_pNext)
        entries.Add(e);
    return 1000;
}

// ---- GkTree: construction -------------------------------------------------

void GkTree::my_TakeContext()
{
    // A block just made by this class's allocation already carries its
    // context; anything else (a local, a member) holds garbage there.
    if (!ClaimFreshBlock(this))
        m_pContext = nullptr;
}

// Per node: the box, or an empty entry when nothing is filed below it. A ray
// asks for the boxes of both halves at every node it walks, so the lookup is
// the walk's inner step: the entries are held in one array addressed by the
// node's pointer (open addressing at most half full, a slot of one cache
// line), not in a general map whose every lookup divides and chases a chain.
struct GkTree::ContentBoxes {
    struct Slot {
        const GkTreeNode* node = nullptr;
        int known = 0;
        GkExtent3d box;
    };
    std::vector<Slot> slots;
    std::size_t mask = 0;

    explicit ContentBoxes(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        slots.resize(size);
        mask = size - 1;
    }
    std::size_t Home(const GkTreeNode* node) const
    {
        // Nodes come from pooled blocks: the low bits carry no spread.
        std::uint64_t const key = (std::uint64_t)(std::uintptr_t)node;
        return (std::size_t)(((key >> 4) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    Slot& Place(const GkTreeNode* node)
    {
        std::size_t i = Home(node);
        while (slots[i].node && slots[i].node != node)
            i = (i + 1) & mask;
        slots[i].node = node;
        return slots[i];
    }
    const Slot* Find(const GkTreeNode* node) const
    {
        for (std::size_t i = Home(node);; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.node == node)
                return &slot;
            if (!slot.node)
                return nullptr;
        }
    }
};

GkTree::GkTree(GkObject* owner)
    : m_lMaxElementsPerNode(10), m_dMinSizeRatio(100.0), m_dNodeReduction(0.4545), m_pTopNode(nullptr),
      m_pOwner(owner), m_bFiledTree(0), m_pContentBoxes(nullptr)
{
    my_TakeContext();
}

GkTree::GkTree(const GkExtent3d& box, unsigned long entriesPerBlock, unsigned long nodesPerBlock)
    : m_lMaxElementsPerNode(10), m_dMinSizeRatio(100.0), m_dNodeReduction(0.4545), m_pTopNode(nullptr),
      m_pOwner(nullptr), m_bFiledTree(1), m_pContentBoxes(nullptr)
{
    my_TakeContext();
    m_sObjectListMgr.Initialize(sizeof(GkObjectList), entriesPerBlock, GetContext());
    m_sNodeMgr.Initialize(sizeof(GkTreeNode), nodesPerBlock, GetContext());
    // Every node is constructed and every entry filled in when it is taken.
    m_sObjectListMgr.SetClearBlocks(0);
    m_sNodeMgr.SetClearBlocks(0);
    m_pTopNode = my_NewNode(nullptr, box, 0);
}

GkTree::GkTree(const GkVector3d& point, double size, GkTreeNode* node, GkObjectList* entry)
    : m_lMaxElementsPerNode(10), m_dMinSizeRatio(100.0), m_dNodeReduction(0.4545), m_pTopNode(nullptr),
      m_pOwner(nullptr), m_bFiledTree(0), m_pContentBoxes(nullptr)
{
    my_TakeContext();
    if (!node) {
        m_sNodeMgr.Initialize(sizeof(GkTreeNode), 1, GetContext());
        void* block = m_sNodeMgr.GetNewElement();
        if (!block)
            return;
        node = new (block) GkTreeNode();
    } else {
        *node = GkTreeNode();
    }
    node->m_pOwnerTree = this;
    GkExtent3d box(point);
    box.ExpandAbsolute(size);
    node->m_sBox = box;
    if (entry) {
        entry->m_pNext = nullptr;
        entry->m_sBox = GkExtent3d(point);
        entry->m_pObject = nullptr;
        node->m_lKind = kObjectListNode;
        node->m_pObject = entry;
    }
    m_pTopNode = node;
}

GkTree::~GkTree()
{
    // The two allocators release every block of nodes and entries.
    delete m_pContentBoxes;
    if (t_tree.journals)
        if (GkTreeJournal* const journal = GkTreeJournal::Of(this))
            journal->Forget();
}

int GkTree::GetContentBox(const GkTreeNode* node, GkExtent3d& box) const
{
    if (!m_bFiledTree || !node || node->m_pOwnerTree != this || !m_pTopNode)
        return 0;
    if (!m_pContentBoxes) {
        // Children before parents: a walk down, then its nodes in reverse.
        std::vector<const GkTreeNode*> order;
        order.push_back(m_pTopNode);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i]->m_pChild1)
                order.push_back(order[i]->m_pChild1);
            if (order[i]->m_pChild2)
                order.push_back(order[i]->m_pChild2);
        }
        ContentBoxes* made = new (std::nothrow) ContentBoxes(order.size());
        if (!made)
            return 0;
        for (std::size_t i = order.size(); i-- > 0;) {
            const GkTreeNode* n = order[i];
            ContentBoxes::Slot held;
            auto join = [&held](const GkExtent3d& b) {
                if (held.known)
                    held.box.Union(b, held.box);
                else {
                    held.known = 1;
                    held.box = b;
                }
            };
            if (n->m_lKind == 8) {
                unsigned long steps = 0;
                for (const GkObjectList* e = static_cast<const GkObjectList*>(n->m_pObject); e && steps < 100000000;
                     e = e->m_pNext, ++steps)
                    join(e->m_sBox);
            } else if (n->m_pObject) {
                join(n->m_sBox); // a record of another kind: its cell is all that is known
            }
            const GkTreeNode* children[2] = {n->m_pChild1, n->m_pChild2};
            for (const GkTreeNode* c : children) {
                if (!c)
                    continue;
                const ContentBoxes::Slot* found = made->Find(c);
                if (found && found->known)
                    join(found->box);
            }
            ContentBoxes::Slot& slot = made->Place(n);
            slot.known = held.known;
            slot.box = held.box;
        }
        m_pContentBoxes = made;
    }
    const ContentBoxes::Slot* found = m_pContentBoxes->Find(node);
    if (!found)
        return 0;
    if (!found->known)
        return -1;
    box = found->box;
    return 1;
}

GkTreeNode* GkTree::my_NewNode(GkTreeNode* parent, const GkExtent3d& box, GkNodeGeomType kind)
{
    void* block = m_sNodeMgr.GetNewElement();
    if (!block)
        return nullptr;
    GkTreeNode* node = new (block) GkTreeNode();
    node->m_pOwnerTree = this;
    node->m_pParent = parent;
    node->m_sBox = box;
    node->m_lKind = kObjectListNode;
    node->m_eGeomType = kind;
    return node;
}

// ---- GkTree: filing -------------------------------------------------------

namespace {

// The deepest node at or below the start that holds the box, as FindNode
// descends; null when the box leaves the node the descent stops at.
GkTreeNode* my_find_from(GkTreeNode* node, const GkExtent3d& box)
{
    while (node) {
        if (!node->m_pChild1)
            return node;
        if (box.IsContainedBy(node->m_pChild1->m_sBox))
            node = node->m_pChild1;
        else if (node->m_pChild2 && box.IsContainedBy(node->m_pChild2->m_sBox))
            node = node->m_pChild2;
        else
            return box.IsContainedBy(node->m_sBox) ? node : nullptr;
    }
    return nullptr;
}

// my_find_from for a box inside the start node of a tree built by filing
// alone. Each child there is its parent's box with one side moved in, so a
// box inside the parent is inside the lower child when no maximum passes the
// child's, and inside the upper one when no minimum is below the child's: the
// same node, found with half the comparisons on every step down.
GkTreeNode* my_file_from(GkTreeNode* node, const GkExtent3d& box)
{
#ifdef GK_TREE_CHECK
    GkTreeNode* const start = node;
#endif
    const GkVector3d& low = box.m_vMin;
    const GkVector3d& high = box.m_vMax;
    while (node->m_pChild1) {
        const GkExtent3d& one = node->m_pChild1->m_sBox;
        // Nothing compared here is undefined: the box is finite, and a node is
        // split only when its box is finite, so its halves are too. "Not
        // above" is then "at most", and it is one test a bound where "at
        // most" takes a second one for the undefined case.
        //
        // The box lies inside the node, and the lower half is the node with
        // its maximum moved in along the split axis alone: the box can pass
        // the half's maximum on that axis only. The upper half is the node
        // with its minimum moved in along the same axis, so there the box's
        // minimum on that axis answers for all three.
#ifdef GK_TREE_CHECK
        {
            bool const inFirst = high.x <= one.m_vMax.x && high.y <= one.m_vMax.y && high.z <= one.m_vMax.z;
            // Only a split makes nodes here, and it makes both halves at once.
            const GkTreeNode* const two = node->m_pChild2;
            if (!two)
                my_check_failed("second half");
            bool const inSecond = low.x >= two->m_sBox.m_vMin.x && low.y >= two->m_sBox.m_vMin.y &&
                                  low.z >= two->m_sBox.m_vMin.z;
            GkTreeNode* const was = inFirst ? node->m_pChild1 : inSecond ? node->m_pChild2 : nullptr;
            GkTreeNode* is = nullptr;
            if (high.x > one.m_vMax.x)
                is = low.x >= two->m_sBox.m_vMin.x ? node->m_pChild2 : nullptr;
            else if (high.y > one.m_vMax.y)
                is = low.y >= two->m_sBox.m_vMin.y ? node->m_pChild2 : nullptr;
            else if (high.z > one.m_vMax.z)
                is = low.z >= two->m_sBox.m_vMin.z ? node->m_pChild2 : nullptr;
            else
                is = node->m_pChild1;
            if (is != was)
                my_check_failed("descent");
        }
#endif
        if (high.x > one.m_vMax.x) {
            if (!(low.x >= node->m_pChild2->m_sBox.m_vMin.x))
                break;
        } else if (high.y > one.m_vMax.y) {
            if (!(low.y >= node->m_pChild2->m_sBox.m_vMin.y))
                break;
        } else if (high.z > one.m_vMax.z) {
            if (!(low.z >= node->m_pChild2->m_sBox.m_vMin.z))
                break;
        } else {
            node = node->m_pChild1;
            continue;
        }
        node = node->m_pChild2;
    }
#ifdef GK_TREE_CHECK
    if (my_find_from(start, box) != node)
        my_check_failed("filing");
#endif
    return node;
}

} // namespace

GkTreeNode* GkTree::FindNode(const GkExtent3d& box) const
{
    return my_find_from(m_pTopNode, box);
}

namespace {

// A new entry for the object at the head of the node's chain; null when the
// pool has no room.
inline GkObjectList* my_chain_entry(GkMemBlockMgr& pool, GkTreeNode* node, const GkExtent3d& box, GkObject* object,
                                    GkTreeJournal* journal)
{
    GkObjectList* entry = static_cast<GkObjectList*>(pool.GetNewElement());
    if (!entry)
        return nullptr;
    entry->m_pNext = static_cast<GkObjectList*>(node->m_pObject);
    entry->m_sBox = box;
    entry->m_pObject = object;
    my_note(journal, &node->m_pObject, node->m_pObject);
    node->m_pObject = entry;
    return entry;
}

// Whether as many links as asked follow the entry; they are followed four a
// round.
inline bool my_has_links(const GkObjectList* e, unsigned long links)
{
    for (; links >= 4; links -= 4) {
        const GkObjectList* const a = e->m_pNext;
        if (!a)
            return false;
        const GkObjectList* const b = a->m_pNext;
        if (!b)
            return false;
        const GkObjectList* const c = b->m_pNext;
        if (!c)
            return false;
        e = c->m_pNext;
        if (!e)
            return false;
    }
    for (; links; --links) {
        e = e->m_pNext;
        if (!e)
            return false;
    }
    return true;
}

// Whether the leaf that just took entry at the head of its chain is to be
// split.
inline int my_due_split(const GkTreeNode* node, const GkObjectList* entry, unsigned long limit, const GkTreeNode* top,
                        double minSizeRatio)
{
    // Counted only as far as the split limit: a node too small to split
    // keeps every entry, and counting its whole chain at each filing made
    // filing quadratic in what such a node holds.
    if (node->m_pChild1)
        return 0;
    // The chain holds as many entries as the limit when the limit less one
    // links follow the head.
    if (limit > 1) {
        bool const full = my_has_links(entry, limit - 1);
#ifdef GK_TREE_CHECK
        unsigned long count = 0;
        for (const GkObjectList* f = entry; f && count < limit; f = f->m_pNext)
            ++count;
        if (full != (count >= limit))
            my_check_failed("count");
#endif
        if (!full)
            return 0;
    }
    double const nodeDiagonal = my_diagonal(node->m_sBox);
    // A node without a finite, non-zero extent cannot be halved: its children
    // would be undefined or equal to it.
    if (!my_is_finite_box(node->m_sBox) || !std::isfinite(nodeDiagonal) || !(nodeDiagonal > 0.0))
        return 0;
    if (my_diagonal(top->m_sBox) > minSizeRatio * nodeDiagonal)
        return 0;
    return 1;
}

// Files the object at the head of the node's chain: 1000, or kSplitDue when
// the leaf is then to be split, or 1001 when the node is no leaf or the pool
// has no room.
constexpr long kSplitDue = 1;

inline long my_file_into(GkMemBlockMgr& pool, GkTreeNode* node, const GkExtent3d& box, GkObject* object,
                         unsigned long limit, const GkTreeNode* top, double minSizeRatio, GkTreeJournal* journal)
{
    if (!node || node->m_lKind != kObjectListNode) {
        GK_REPORT(1001);
        return 1001;
    }
    GkObjectList* entry = my_chain_entry(pool, node, box, object, journal);
    if (!entry)
        return 1001;
    return my_due_split(node, entry, limit, top, minSizeRatio) ? kSplitDue : 1000;
}

} // namespace

inline long GkTree::my_File(const GkExtent3d& box, GkObject* object, GkNodeGeomType kind)
{
    // Every box filed lies inside the top node (a larger one rebuilt the tree
    // first), and in a tree of filed boxes only splits make nodes.
    GkTreeNode* node = nullptr;
    if (m_bFiledTree && m_pTopNode && box.IsContainedBy(m_pTopNode->m_sBox))
        node = my_file_from(m_pTopNode, box);
    else
        node = FindNode(box);
    if (!node)
        node = m_pTopNode;
    long const status = my_file_into(m_sObjectListMgr, node, box, object, m_lMaxElementsPerNode, m_pTopNode,
                                     m_dMinSizeRatio, t_tree.filing);
    return status == kSplitDue ? my_Split(node, kind) : status;
}

long GkTree::AddToSpatialTree(const GkExtent3d& box, GkObject* object, GkNodeGeomType kind)
{
    my_TreeThread& thread = my_tree_thread();
    auto file = [&](GkTreeJournal* journal) -> long {
        delete m_pContentBoxes;
        m_pContentBoxes = nullptr;
        // A box with an infinite or undefined coordinate is contained in no
        // box, so it would send every rebuild after it into another rebuild.
        if (!my_is_finite_box(box)) {
            GK_REPORT(1007);
            return 1007;
        }
        if (!m_pTopNode) {
            GK_REPORT(1001);
            return 1001;
        }
        if (!box.IsContainedBy(m_pTopNode->m_sBox)) {
            long const status = my_Rebuild(box, kind);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            return my_File(box, object, kind);
        }
        if (!m_bFiledTree)
            return my_File(box, object, kind);
        // The box is inside the top node, as just tested: the filing's own
        // test of it, made again for every box filed, is left out.
        GkTreeNode* node = my_file_from(m_pTopNode, box);
        long const status = my_file_into(m_sObjectListMgr, node, box, object, m_lMaxElementsPerNode, m_pTopNode,
                                         m_dMinSizeRatio, journal);
        return status == kSplitDue ? my_Split(node, kind) : status;
    };
    GkTreeJournal* const journal = thread.journals ? GkTreeJournal::Of(this) : nullptr;
    if (__builtin_expect(journal == nullptr, 1))
        return file(thread.filing);
    journal->Begin(m_sNodeMgr.GetNumActiveElements(), m_sObjectListMgr.GetNumActiveElements());
    // The filing under way on every way out, a throw from a full journal
    // included.
    struct Filing {
        my_TreeThread& thread;
        GkTreeJournal* outer;
        GkTreeJournal* journal;
        bool done;
        ~Filing()
        {
            thread.filing = outer;
            if (!done)
                journal->Break();
        }
    } filing{thread, thread.filing, journal, false};
    thread.filing = journal;
    long const status = file(journal);
    filing.done = status == 1000;
    return status;
}

long GkTree::my_Rebuild(const GkExtent3d& box, GkNodeGeomType kind)
{
    // The tree is made anew: no journal takes it back past this.
    if (GkTreeJournal* const journal = t_tree.filing)
        journal->Break();
    GkObjectList* entryBuffer[512];
    GkTA<GkObjectList*> entries(512, entryBuffer, 0);
    long status = GetObjectList(entries);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long const count = entries.GetSize();
    GkObject* objectBuffer[512];
    GkTA<GkObject*> objects(512, objectBuffer, 0);
    GkSArray<GkExtent3d> boxes(0, nullptr, 0);
    GkExtent3d all = box;
    for (unsigned long i = 0; i < count; ++i) {
        GkObjectList* e = entries[i];
        objects.Add(e->m_pObject);
        boxes.Add(e->m_sBox);
        all.Union(e->m_sBox, all);
    }
    if (objects.GetSize() != count || boxes.GetSize() != count) {
        GK_REPORT(1001);
        return 1001;
    }

    // Twice the union in every direction, so that the tree does not have to
    // be rebuilt for every object that lands just outside it.
    GkVector3d const d = all.GetSize();
    all.ExpandAbsolute(1e-24 * d.GetMaxDimension());
    all.AddPoint3d(all.m_vMax + d / 2.0);
    all.AddPoint3d(all.m_vMin - d / 2.0);

    m_sNodeMgr.ReSet();
    m_sObjectListMgr.ReSet();
    m_pTopNode = my_NewNode(nullptr, all, kind);
    if (!m_pTopNode) {
        GK_REPORT(1001);
        return 1001;
    }
    // Every remembered box lies inside the new top box, so re-filing never
    // rebuilds again.
    for (unsigned long i = 0; i < count; ++i) {
        status = my_File(boxes[i], objects[i], kind);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTree::my_Split(GkTreeNode* node, GkNodeGeomType kind)
{
    GkVector3d const s = node->m_sBox.GetSize();
    int axis = 2;
    if (s.x >= s.y && s.x >= s.z)
        axis = 0;
    else if (s.y >= s.x && s.y >= s.z)
        axis = 1;
    double const cut = m_dNodeReduction * (axis == 0 ? s.x : axis == 1 ? s.y : s.z);
    GkExtent3d low = node->m_sBox;
    GkExtent3d high = node->m_sBox;
    if (axis == 0) {
        low.m_vMax.x -= cut;
        high.m_vMin.x += cut;
    } else if (axis == 1) {
        low.m_vMax.y -= cut;
        high.m_vMin.y += cut;
    } else {
        low.m_vMax.z -= cut;
        high.m_vMin.z += cut;
    }
    GkTreeNode* first = my_NewNode(node, low, kind);
    if (!first)
        return 1001;
    GkTreeNode* second = my_NewNode(node, high, kind);
    if (!second)
        return 1001;
    GkTreeJournal* const journal = t_tree.filing;
    my_note(journal, &node->m_pChild1, node->m_pChild1);
    my_note(journal, &node->m_pChild2, node->m_pChild2);
    node->m_pChild1 = first;
    node->m_pChild2 = second;

    // The node's entries are handed out head first, straight off its chain
    // (only a node holding a chain is split), each put at the head of the
    // chain it goes to. An entry of a leaf got there by descending from the
    // top through nodes that have not changed since, so the descent from the
    // top comes back to this node: it starts here. In a tree built by filing
    // alone that descent takes one step at most, into a child that has none
    // yet: the lower child when no maximum passes its own, else the upper
    // one when no minimum is below its own, as my_file_from decides.
    GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject);
    my_note(journal, &node->m_pObject, node->m_pObject);
    node->m_pObject = nullptr;
    if (m_bFiledTree) {
        // Each entry lies inside the node (it was filed so), and the halves
        // are the node with one side moved in along the axis: the lower half
        // holds an entry whose maximum along the axis is at most its own, the
        // upper one an entry whose minimum along it is at least its own. The
        // other two axes answer yes in both tests, so they are not asked.
        double GkVector3d::*const along = axis == 0 ? &GkVector3d::x : axis == 1 ? &GkVector3d::y : &GkVector3d::z;
        double const firstMax = first->m_sBox.m_vMax.*along;
        double const secondMin = second->m_sBox.m_vMin.*along;
        while (e) {
            GkObjectList* const next = e->m_pNext;
            GkTreeNode* target = node;
            if (e->m_sBox.m_vMax.*along <= firstMax)
                target = first;
            else if (e->m_sBox.m_vMin.*along >= secondMin)
                target = second;
#ifdef GK_TREE_CHECK
            {
                const GkVector3d& fm = first->m_sBox.m_vMax;
                const GkVector3d& sm = second->m_sBox.m_vMin;
                const GkVector3d& l = e->m_sBox.m_vMin;
                const GkVector3d& h = e->m_sBox.m_vMax;
                GkTreeNode* was = node;
                if (h.x <= fm.x && h.y <= fm.y && h.z <= fm.z)
                    was = first;
                else if (l.x >= sm.x && l.y >= sm.y && l.z >= sm.z)
                    was = second;
                if (was != target || my_find_from(node, e->m_sBox) != target)
                    my_check_failed("split");
            }
#endif
            // Only the node split was there before the split; its halves
            // are new.
            my_note(journal, &e->m_pNext, e->m_pNext);
            if (target == node)
                my_note(journal, &node->m_pObject, node->m_pObject);
            e->m_pNext = static_cast<GkObjectList*>(target->m_pObject);
            target->m_pObject = e;
            e = next;
        }
        return 1000;
    }
    while (e) {
        GkObjectList* const next = e->m_pNext;
        my_note(journal, &e->m_pNext, e->m_pNext);
        e->m_pNext = nullptr;
        GkTreeNode* target = my_find_from(node, e->m_sBox);
        // An entry that fits in neither half stays with the split node.
        if (!target)
            target = node;
        if (target == node)
            my_note(journal, &node->m_pObject, node->m_pObject);
        e->m_pNext = static_cast<GkObjectList*>(target->m_pObject);
        target->m_pObject = e;
        e = next;
    }
    return 1000;
}

// ---- GkTree: queries ------------------------------------------------------

void GkTree::my_ListNodes(GkTA<void*>& nodes) const
{
    m_sNodeMgr.GetActiveElements(nodes);
    // A point tree built on its caller's node has no node of its own.
    if (nodes.GetSize() == 0 && m_pTopNode)
        nodes.Add(m_pTopNode);
}

int GkTree::IntersectsBox(const GkExtent3d& box) const
{
    if (!m_pTopNode)
        return 0;
    GkTreeNode* buffer[40];
    GkTA<GkTreeNode*> stack(40, buffer, 0);
    stack.Add(m_pTopNode);
    GkTreeNode* node = nullptr;
    while (stack.Pop(node)) {
        if (!node || node->m_sBox.AreDisjoint(box))
            continue;
        if (!node->m_pChild1)
            return 1;
        stack.Add(node->m_pChild1);
        if (node->m_pChild2)
            stack.Add(node->m_pChild2);
    }
    return 0;
}

long GkTree::GetObjectList(GkTA<GkObjectList*>& entries) const
{
    entries.ReSet();
    void* buffer[2048];
    GkTA<void*> nodes(2048, buffer, 0);
    my_ListNodes(nodes);
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkTreeNode const* node = static_cast<GkTreeNode const*>(nodes[i]);
        if (node->m_lKind != kObjectListNode)
            continue;
        for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
            entries.Add(e);
    }
    return 1000;
}

namespace {

// The box search's walk. In a tree built by filing alone (Filed) each child is
// its parent's box with one side moved in: the lower half keeps the parent's
// minimum and the upper half its maximum. The walk enters a child only from a
// parent that meets the box, so the child's three tests against the kept side
// are the parent's own and answer "meets" again; only the three against the
// moved side are asked. The answer is the full test's, bound by bound, also
// for an undefined bound.
template <bool Filed>
long my_walk_box(GkTreeNode* top, const GkExtent3d& box, GkTA<GkObjectList*>& out)
{
    // The nodes still to visit, last in first out, in a plain array held in
    // registers across the walk (the walk holds about one node per level;
    // a deeper tree's go on to the heap), as this is the step every box
    // search takes once per node.
    GkTreeNode* nodeBuffer[64];
    GkTreeNode** stack = nodeBuffer;
    std::size_t depth = 0, room = 64;
    std::vector<GkTreeNode*> spilled;
    auto push = [&](GkTreeNode* n) {
        if (depth == room) {
            if (stack == nodeBuffer)
                spilled.assign(nodeBuffer, nodeBuffer + depth);
            room *= 2;
            spilled.resize(room);
            stack = spilled.data();
        }
        stack[depth++] = n;
    };
    const GkVector3d& low = box.m_vMin;
    const GkVector3d& high = box.m_vMax;
    // Visited in the order of a walk that stacks both children met and takes
    // the last stacked first: the child that would come off next is taken at
    // once, never stacked.
    GkTreeNode* node = top->m_sBox.AreDisjoint(box) ? nullptr : top;
    while (node) {
        // The node's entries are read in place: this is the inner step of
        // every box search, and copying each list out first cost more than
        // the tests.
        if (node->m_lKind != kObjectListNode) {
            // Refused as the node's own list query refuses it, and reported
            // by both.
            GkObjectList* none[1];
            GkTA<GkObjectList*> entries(1, none, 0);
            long const status = node->GetObjectList(entries);
            GK_REPORT(status);
            return status;
        }
        for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
            if (!e->m_sBox.AreDisjoint(box))
                out.Add(e);
        GkTreeNode* next = nullptr;
        if (GkTreeNode* const first = node->m_pChild1) {
            GkTreeNode* const second = node->m_pChild2;
            bool meetsFirst, meetsSecond;
            if (Filed) {
                const GkVector3d& firstMax = first->m_sBox.m_vMax;
                const GkVector3d& secondMin = second->m_sBox.m_vMin;
                meetsFirst = !(firstMax.x < low.x || firstMax.y < low.y || firstMax.z < low.z);
                meetsSecond = !(secondMin.x > high.x || secondMin.y > high.y || secondMin.z > high.z);
#ifdef GK_TREE_CHECK
                if (!second || meetsFirst != !first->m_sBox.AreDisjoint(box) ||
                    meetsSecond != !second->m_sBox.AreDisjoint(box))
                    my_check_failed("search");
#endif
            } else {
                meetsFirst = !first->m_sBox.AreDisjoint(box);
                meetsSecond = second && !second->m_sBox.AreDisjoint(box);
            }
            if (meetsSecond) {
                if (meetsFirst)
                    push(first);
                next = second;
            } else if (meetsFirst) {
                next = first;
            }
        }
        if (!next && depth)
            next = stack[--depth];
        node = next;
    }
    return 1000;
}

} // namespace

long GkTree::GetObjectListInBox(const GkExtent3d& box, GkTA<GkObjectList*>& out) const
{
    out.ReSet();
    if (!m_pTopNode)
        return 1000;
    // Only splits make nodes in a tree of filed boxes, and a split makes both
    // halves from the node's box.
    return m_bFiledTree ? my_walk_box<true>(m_pTopNode, box, out) : my_walk_box<false>(m_pTopNode, box, out);
}

long GkTree::GetObjectsInBox(const GkExtent3d& box, GkTA<GkObject*>& objects) const
{
    objects.ReSet();
    GkObjectList* buffer[128];
    GkTA<GkObjectList*> entries(128, buffer, 0);
    long const status = GetObjectListInBox(box, entries);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < entries.GetSize(); ++i)
        objects.Add(entries[i]->m_pObject);
    return 1000;
}

void GkTree::GetAllTreeNodes(GkTA<GkTreeNode*>& out) const
{
    out.ReSet();
    void* buffer[256];
    GkTA<void*> nodes(256, buffer, 0);
    // The count is known: both lists take their room at once instead of
    // growing through every size on the way (a trimmed face's tree holds a
    // thousand nodes and more). The room ends as growing would leave it.
    unsigned long const count = m_sNodeMgr.GetNumActiveElements();
    if (count > 256) {
        nodes.SetSize(count);
        nodes.ReSet();
    }
    if (count > 16) {
        out.SetSize(count);
        out.ReSet();
    }
    my_ListNodes(nodes);
    for (unsigned long i = 0; i < nodes.GetSize(); ++i)
        out.Add(static_cast<GkTreeNode*>(nodes[i]));
}

GkTreeNode* GkTree::GetFirstLeafNode() const
{
    GkTreeNode* node = m_pTopNode;
    while (node && node->m_pChild1)
        node = node->m_pChild1;
    return node;
}

GkTreeNode* GkTree::GetNextLeafNode(GkTreeNode* node) const
{
    if (!node)
        return nullptr;
    bool moved = false;
    while (node->m_pParent) {
        GkTreeNode* parent = node->m_pParent;
        if (node == parent->m_pChild1 && parent->m_pChild2) {
            node = parent->m_pChild2;
            moved = true;
            break;
        }
        node = parent;
    }
    if (!moved)
        return nullptr;
    while (node->m_pChild1)
        node = node->m_pChild1;
    return node;
}

// ---- GkTreeJournal --------------------------------------------------------

GkTreeJournal::GkTreeJournal(GkTree* tree) : m_pTree(tree), m_pNext(t_tree.journals), m_bBroken(0)
{
    t_tree.journals = this;
}

GkTreeJournal::~GkTreeJournal() { my_Unlink(); }

void GkTreeJournal::Watch(GkTree* tree)
{
    my_Unlink();
    m_changes.clear();
    m_marks.clear();
    m_pTree = tree;
    m_bBroken = 0;
    my_TreeThread& thread = my_tree_thread();
    m_pNext = thread.journals;
    thread.journals = this;
}

void GkTreeJournal::my_Unlink()
{
    for (GkTreeJournal** at = &t_tree.journals; *at; at = &(*at)->m_pNext) {
        if (*at == this) {
            *at = m_pNext;
            break;
        }
    }
    m_pNext = nullptr;
}

void GkTreeJournal::Forget()
{
    my_Unlink();
    m_pTree = nullptr;
    m_bBroken = 1;
}

GkTreeJournal* GkTreeJournal::Of(const GkTree* tree)
{
    for (GkTreeJournal* journal = t_tree.journals; journal; journal = journal->m_pNext)
        if (journal->m_pTree == tree)
            return journal;
    return nullptr;
}

int GkTreeJournal::Rebox(const GkObject* object, const GkExtent3d& was, const GkExtent3d& now)
{
    GkTree* const tree = m_pTree;
    if (!CanTakeBack() || !tree->m_bFiledTree || !tree->m_pTopNode)
        return 0;
    GkTreeNode* const top = tree->m_pTopNode;
    // Both boxes as a filing takes them: finite and inside the top node, so
    // that neither would rebuild the tree and both descend as filings do.
    if (!my_is_finite_box(was) || !my_is_finite_box(now) || !was.IsContainedBy(top->m_sBox) ||
        !now.IsContainedBy(top->m_sBox))
        return 0;
    GkTreeNode* const node = my_file_from(top, was);
    if (node->m_lKind != kObjectListNode || my_file_from(top, now) != node)
        return 0;
    GkObjectList* found = nullptr;
    for (GkObjectList* e = static_cast<GkObjectList*>(node->m_pObject); e; e = e->m_pNext) {
        if (e->m_pObject != object || std::memcmp(&e->m_sBox, &was, sizeof was) != 0)
            continue;
        if (found)
            return 0;
        found = e;
    }
    if (!found)
        return 0;
    found->m_sBox = now;
    delete tree->m_pContentBoxes;
    tree->m_pContentBoxes = nullptr;
    return 1;
}

long GkTreeJournal::TakeBackTo(std::size_t count)
{
    if (!CanTakeBack() || count > m_marks.size()) {
        GK_REPORT(1001);
        return 1001;
    }
    if (count == m_marks.size())
        return 1000;
    Mark const mark = m_marks[count];
    // Last written first: a link written twice ends with the value it had
    // before the first of its writes.
    for (std::size_t i = m_changes.size(); i-- > mark.changes;)
        std::memcpy(m_changes[i].at, &m_changes[i].was, sizeof(void*));
    m_changes.resize(mark.changes);
    m_marks.resize(count);
    m_pTree->m_sNodeMgr.TakeBackTo(mark.nodes);
    m_pTree->m_sObjectListMgr.TakeBackTo(mark.entries);
    delete m_pTree->m_pContentBoxes;
    m_pTree->m_pContentBoxes = nullptr;
    return 1000;
}
