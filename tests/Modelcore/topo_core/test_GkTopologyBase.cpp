// The element base: allocation from the owner's context, circular child
// lists, marks, the 32-bit fields, notices and the type-id table.

#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkOwningTopology.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_memory.h"

#include "../support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// An owning list whose count can be damaged, to see the list guard itself.
class DamagedList : public GkOwningTopology {
public:
    // Changes the count alone and leaves the links as they are, so ring and count disagree until
    // the true number is set again.
    void ForceSize(uint32_t n) { m_ulSize = n; }
};

// Gives the tests one context and a list of the elements made in it. Elements come from Make, are
// linked by the tests in whatever way they need, and are deleted by TearDown while the context
// still exists.
class TopologyBase : public ::testing::Test {
protected:
    TopologyBase() : anchor(ctx) {}

    template <class T> T* Make()
    {
        // The anchor serves as the owner argument of operator new. It only supplies the context;
        // the new element's GetOwner stays null until a list takes it.
        T* t = new (&anchor) T();
        made.push_back(t);
        return t;
    }

    void TearDown() override
    {
        // Children first: every element unlinks itself from its owner.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
    }

    // Copies the children, from the head in next order, into a vector that can be compared in one
    // step. The copy is needed because the array works on a local buffer.
    std::vector<GkTopology*> Ring(GkOwningTopology* list)
    {
        GkTopology* buffer[8];
        GkTA<GkTopology*> all(8, buffer, 0);
        EXPECT_EQ(1000, list->GetAll(all));
        return std::vector<GkTopology*>(all.GetDataArray(), all.GetDataArray() + all.GetSize());
    }

    // Declared before the anchor, which is constructed from it; members are initialised in this
    // order and destroyed in reverse.
    GkContext ctx{1000, 200, 200, 200};
    GkTA<int> anchor;
    // Holds the elements in the order of creation. TearDown deletes each entry, so a test that
    // deletes one itself has to erase it here first.
    std::vector<GkTopology*> made;
};

TEST_F(TopologyBase, AllocationNeedsAnOwnerAndTakesItsContext)
{
    ReportCapture reports;
    // Without an owner there is no context to allocate from: new yields null and reports 1001. An
    // owner that is given but null reports 1005 and throws instead.
    EXPECT_EQ(nullptr, new GkLoop());
    EXPECT_EQ(1, reports.Count(1001));
    EXPECT_THROW(new (static_cast<GkObject*>(nullptr)) GkLoop(), std::bad_alloc);
    EXPECT_EQ(1, reports.Count(1005));
    EXPECT_NE(std::string::npos, reports.Text().find("GkTopology("));

    GkLoop* loop = Make<GkLoop>();
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(&ctx, loop->GetContext());
    EXPECT_EQ(nullptr, loop->GetOwner());
    EXPECT_EQ(nullptr, loop->GetNext());
    EXPECT_EQ(nullptr, loop->GetLast());
    EXPECT_EQ(0u, loop->GetAllFlags());
    EXPECT_EQ(0u, loop->GetUserIndex1());
    EXPECT_EQ(0u, loop->GetUserIndex2());
    EXPECT_EQ(nullptr, loop->GetLoopuse());

    // An exhausted heap throws as for every kernel object: an operation unwinds
    // to its entry instead of ending the process.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(new (loop) GkLoopuse(), std::bad_alloc);
    // Switched off before the next element is made, since that allocation has to succeed.
    gkos_SetAllocationFailures(0);

    // An element made with another element as owner lives in that one's context.
    GkLoopuse* use = new (loop) GkLoopuse();
    EXPECT_EQ(&ctx, use->GetContext());
    // Not made through Make, so TearDown does not know it and the test deletes it.
    delete use;
}

// The ring has no null ends. With a and b linked, b's next is a; inserting c before the head puts
// it between b and a and makes it the head, giving c, a, b.
TEST_F(TopologyBase, PostInsertAppendsAndPreInsertMakesTheHead)
{
    GkFaceuse* list = Make<GkFaceuse>();
    GkLoopuse* a = Make<GkLoopuse>();
    GkLoopuse* b = Make<GkLoopuse>();
    GkLoopuse* c = Make<GkLoopuse>();

    EXPECT_EQ(1000, list->PostInsert(a));
    EXPECT_EQ(a, list->GetList());
    // A single child is its own next and its own last, unlike an unlinked element, where both are
    // null.
    EXPECT_EQ(a, a->GetNext());
    EXPECT_EQ(a, a->GetLast());
    EXPECT_EQ(1u, list->GetSize());
    EXPECT_EQ(list, a->GetOwner());

    EXPECT_EQ(1000, list->PostInsert(b));
    EXPECT_EQ((std::vector<GkTopology*>{a, b}), Ring(list));
    EXPECT_EQ(a, b->GetNext());

    EXPECT_EQ(1000, list->PreInsert(c));
    EXPECT_EQ((std::vector<GkTopology*>{c, a, b}), Ring(list));
    EXPECT_EQ(c, b->GetNext());
    EXPECT_EQ(b, c->GetLast());
    EXPECT_EQ(3u, list->GetSize());
}

TEST_F(TopologyBase, InsertAfterTheTailAppendsAndKeepsTheHead)
{
    GkFaceuse* list = Make<GkFaceuse>();
    GkLoopuse* a = Make<GkLoopuse>();
    GkLoopuse* b = Make<GkLoopuse>();
    GkLoopuse* c = Make<GkLoopuse>();
    list->PostInsert(a);
    list->PostInsert(b);
    // Inserting after the tail b puts c between b and the head a. The same place in the ring could
    // also mean a new head, so the test checks that a stays first.
    EXPECT_EQ(1000, list->InsertAfter(c, b));
    EXPECT_EQ((std::vector<GkTopology*>{a, b, c}), Ring(list));
    EXPECT_EQ(list, c->GetOwner());

    ReportCapture reports;
    GkLoopuse* loose = Make<GkLoopuse>();
    GkLoopuse* unlinked = Make<GkLoopuse>();
    // The element to insert after must itself be linked. An unlinked one and a null one each
    // report 1001 and leave the count, and the owner of the loose element, unchanged.
    EXPECT_EQ(1001, list->InsertAfter(loose, unlinked));
    EXPECT_EQ(1001, list->InsertAfter(loose, nullptr));
    EXPECT_EQ(2, reports.Count(1001));
    EXPECT_EQ(3u, list->GetSize());
    EXPECT_EQ(nullptr, loose->GetOwner());
}

TEST_F(TopologyBase, RemoveUnlinksAndMovesTheHead)
{
    GkFaceuse* list = Make<GkFaceuse>();
    GkLoopuse* a = Make<GkLoopuse>();
    GkLoopuse* b = Make<GkLoopuse>();
    GkLoopuse* c = Make<GkLoopuse>();
    list->PostInsert(a);
    list->PostInsert(b);
    list->PostInsert(c);

    // Removing the head passes that role to its next element, so a, b, c becomes b, c. The removed
    // element loses its owner and both links and can be inserted again.
    EXPECT_EQ(1000, list->Remove(a));
    EXPECT_EQ(b, list->GetList());
    EXPECT_EQ(2u, list->GetSize());
    EXPECT_EQ((std::vector<GkTopology*>{b, c}), Ring(list));
    EXPECT_EQ(nullptr, a->GetOwner());
    EXPECT_EQ(nullptr, a->GetNext());
    EXPECT_EQ(nullptr, a->GetLast());

    ReportCapture reports;
    EXPECT_EQ(1001, list->Remove(a)); // no longer linked: refused quietly
    EXPECT_TRUE(reports.codes.empty());

    // Destroying a child unlinks it.
    made.erase(std::find(made.begin(), made.end(), c));
    delete c;
    EXPECT_EQ((std::vector<GkTopology*>{b}), Ring(list));
    EXPECT_EQ(b, b->GetNext());
    // Removing the last child must clear the head as well as the count, or the list would keep
    // pointing at an element it no longer owns.
    EXPECT_EQ(1000, list->Remove(b));
    EXPECT_EQ(nullptr, list->GetList());
    EXPECT_EQ(0u, list->GetSize());
}

TEST_F(TopologyBase, UpdateListAdoptsARingAndRefusesABrokenOne)
{
    GkFaceuse* from = Make<GkFaceuse>();
    GkFaceuse* to = Make<GkFaceuse>();
    GkLoopuse* a = Make<GkLoopuse>();
    GkLoopuse* b = Make<GkLoopuse>();
    GkLoopuse* c = Make<GkLoopuse>();
    from->PostInsert(a);
    from->PostInsert(b);
    from->PostInsert(c);

    // The given element becomes the head, so the ring a, b, c is listed as b, c, a. The count is
    // found by walking the ring, and each element met gets the new owner.
    EXPECT_EQ(1000, to->UpdateList(b));
    EXPECT_EQ(3u, to->GetSize());
    EXPECT_EQ((std::vector<GkTopology*>{b, c, a}), Ring(to));
    for (GkTopology* e : {a, b, c})
        EXPECT_EQ(to, e->GetOwner());
    // Null is accepted and sets the count of the former list to 0, so that it no longer claims
    // elements that now belong to the other list.
    EXPECT_EQ(1000, from->UpdateList(nullptr));
    EXPECT_EQ(0u, from->GetSize());

    // An element spliced into another list leaves its old ring broken: its
    // predecessor's successor no longer points back.
    GkFaceuse* l1 = Make<GkFaceuse>();
    GkFaceuse* l2 = Make<GkFaceuse>();
    GkFaceuse* adopter = Make<GkFaceuse>();
    GkLoopuse* p = Make<GkLoopuse>();
    GkLoopuse* q = Make<GkLoopuse>();
    GkLoopuse* r = Make<GkLoopuse>();
    GkLoopuse* s = Make<GkLoopuse>();
    l1->PostInsert(p);
    l1->PostInsert(q);
    l2->PostInsert(r);
    l2->PostInsert(s);
    // The first ring becomes p, r, q. The element s was not touched and still has r as its next,
    // but r's last is now p instead of s.
    EXPECT_EQ(1000, l1->InsertAfter(r, p));
    ReportCapture reports;
    // The walk starts at s and fails on the step to r. By then s already has the new owner and is
    // the head, while the count remains 0, so a failed call does change the list.
    EXPECT_EQ(1001, adopter->UpdateList(s));
    EXPECT_EQ(1, reports.Count(1001));
    EXPECT_EQ(adopter, s->GetOwner());
    EXPECT_EQ(s, adopter->GetList());
    EXPECT_EQ(0u, adopter->GetSize());
    // Damaged links are not walked again on destruction.
    for (GkTopology* e : {p, q, r, s})
        e->SetOwner(nullptr);
}

TEST_F(TopologyBase, GetAllRefusesARingLongerThanTheCount)
{
    DamagedList* list = Make<DamagedList>();
    GkLoopuse* a = Make<GkLoopuse>();
    GkLoopuse* b = Make<GkLoopuse>();
    GkLoopuse* c = Make<GkLoopuse>();
    list->PostInsert(a);
    list->PostInsert(b);
    list->PostInsert(c);

    GkTopology* buffer[8];
    GkTA<GkTopology*> all(8, buffer, 0);
    list->ForceSize(2);
    ReportCapture reports;
    // With the count forced to 2, the third element proves that the ring is too long. The call
    // fails, but the three entries collected so far stay in the array.
    EXPECT_EQ(1001, list->GetAll(all));
    EXPECT_EQ(1, reports.Count(1001));
    EXPECT_EQ(3u, all.GetSize());
    // The true count is put back so that the list is consistent again before its children are
    // removed in TearDown.
    list->ForceSize(3);
    // The array still holds three entries from the failed call. A size of 3 and not 6 shows that
    // GetAll replaces the contents, and an empty list clears them too.
    EXPECT_EQ(1000, list->GetAll(all));
    EXPECT_EQ(3u, all.GetSize());

    DamagedList* empty = Make<DamagedList>();
    all.Add(a);
    EXPECT_EQ(1000, empty->GetAll(all));
    EXPECT_EQ(0u, all.GetSize());
}

// An element is marked when its own mark word equals the context's counter. Raising the counter
// therefore unmarks all elements of the context at once, without visiting them.
TEST_F(TopologyBase, NewMarkUnmarksEveryElementOfTheContext)
{
    GkLoop* a = Make<GkLoop>();
    GkFace* b = Make<GkFace>();
    // Counters start at 0 and so do the marks: new elements count as marked.
    EXPECT_EQ(1, a->IsMarked());
    EXPECT_EQ(1, b->IsMarked2());

    // The counter goes from 0 to 1 while the words of a and b stay 0, so both become unmarked,
    // whichever element the call was made on.
    EXPECT_EQ(1ul, b->NewMark());
    EXPECT_EQ(0, a->IsMarked());
    EXPECT_EQ(0, b->IsMarked());
    EXPECT_EQ(1, a->IsMarked2()); // the second counter is independent
    // Marking copies the current counter value, here 1, into the element's word.
    a->Mark();
    EXPECT_EQ(1, a->IsMarked());
    EXPECT_EQ(1ul, a->GetMarkWord());

    EXPECT_EQ(1ul, a->NewMark2());
    EXPECT_EQ(0, b->IsMarked2());
    b->Mark2();
    EXPECT_EQ(1, b->IsMarked2());
    EXPECT_EQ(1, a->IsMarked());
    EXPECT_EQ(ctx.GetCurrentMark(), 1u);
    EXPECT_EQ(ctx.GetCurrentMark2(), 1u);

    // Another context's counters are its own.
    GkContext other{1000, 200, 200, 200};
    GkTA<int> otherAnchor(other);
    GkLoop* c = new (&otherAnchor) GkLoop();
    EXPECT_EQ(1, c->IsMarked());
    c->NewMark();
    EXPECT_EQ(1, a->IsMarked());
    // Deleted here because c belongs to the local context, which ends with this test, before
    // TearDown runs.
    delete c;
}

TEST_F(TopologyBase, FieldsStoreTheLow32Bits)
{
    GkLoop* a = Make<GkLoop>();
    // Needs more than 32 bits, so it relies on a 64-bit unsigned long. The leading 1 is cut off on
    // storing: 0x123456789 is read back as 0x23456789.
    const unsigned long wide = 0x123456789ul;
    a->SetUserIndex1(wide);
    a->SetUserIndex2(wide + 1);
    a->SetAllFlags(wide);
    a->SetMarkWord(wide);
    a->SetMark2Word(0xFFFFFFFFul);
    EXPECT_EQ(0x23456789ul, a->GetUserIndex1());
    EXPECT_EQ(0x2345678Aul, a->GetUserIndex2());
    EXPECT_EQ(0x23456789ul, a->GetAllFlags());
    EXPECT_EQ(0x23456789ul, a->GetMarkWord());
    EXPECT_EQ(0xFFFFFFFFul, a->GetMark2Word());

    // Marks compare 32-bit words: a value past 2^32 is the same mark.
    a->NewMark();
    EXPECT_EQ(0, a->IsMarked());
    // The counter is 1 here, so the word is set to 0x100000001, which is stored as 1 and matches.
    a->SetMarkWord((unsigned long)ctx.GetCurrentMark() + 0x100000000ul);
    EXPECT_EQ(1, a->IsMarked());

    a->SetAllFlags(0);
    EXPECT_EQ(a, a->SetFlag(512 | 2));
    EXPECT_EQ(1, a->TestFlag(2));
    // Bit 1 is not set, yet the answer is 1: TestFlag is true when at least one of the given bits
    // is set.
    EXPECT_EQ(1, a->TestFlag(1 | 512));
    // Clearing 512 from 514 leaves 2. SetFlag and ClearFlag both return the element, so calls can
    // be chained.
    EXPECT_EQ(a, a->ClearFlag(512));
    EXPECT_EQ(0, a->TestFlag(512));
    EXPECT_EQ(2ul, a->GetAllFlags());
}

// One notice sent to element A, with the two elements passed along and the state expected of B and
// C afterwards.
struct NoticeCase {
    const char* name;
    GkNotifyOperation operation;
    int p; // 0 none, 1 this element, 2 B, 3 C
    int q;
    bool bChanged, cChanged; // whether B and C took A's fields
    unsigned long bFlags, cFlags;
};

TEST_F(TopologyBase, NoticesPassFlagsMarksAndUserIndices)
{
    // The three values share no bits, so the result shows where it came from: a merge of A into B
    // gives 0x10 | 0x3 = 0x13, a plain copy gives 0x10.
    const unsigned long aFlags = 0x10, bFlags = 0x3, cFlags = 0x100;
    // A copy and a split overwrite the flags of the receiver, while a merge adds A's flags to
    // those already there. A split acts only when both pieces are given. In a merge the second
    // element receives, so with B and C passed, B keeps its own fields.
    const NoticeCase cases[] = {
        {"copy", GK_NOTIFY_COPY, 2, 0, true, false, aFlags, cFlags},
        {"copy without copy", GK_NOTIFY_COPY, 0, 0, false, false, bFlags, cFlags},
        {"split into itself and B", GK_NOTIFY_SPLIT, 1, 2, true, false, aFlags, cFlags},
        {"split into B and C", GK_NOTIFY_SPLIT, 2, 3, true, true, aFlags, aFlags},
        {"split with one piece", GK_NOTIFY_SPLIT, 2, 0, false, false, bFlags, cFlags},
        {"merge into B", GK_NOTIFY_MERGE, 2, 2, true, false, aFlags | bFlags, cFlags},
        {"merge of B into C", GK_NOTIFY_MERGE, 2, 3, false, true, bFlags, aFlags | bFlags},
        {"before edit", GK_NOTIFY_PRE_EDIT, 2, 3, false, false, bFlags, cFlags},
        {"created", GK_NOTIFY_CREATE, 2, 3, false, false, bFlags, cFlags},
    };
    for (NoticeCase const& k : cases) {
        SCOPED_TRACE(k.name);
        GkEdge* a = Make<GkEdge>(); // any element using the base's notices
        GkLoop* b = Make<GkLoop>();
        GkLoopuse* c = Make<GkLoopuse>();
        GkTopology* items[3] = {a, b, c};
        unsigned long flags[3] = {aFlags, bFlags, cFlags};
        // Each field gets its own range of ten plus the element's index, so a value names both the
        // field and the element it came from.
        for (int i = 0; i < 3; ++i) {
            items[i]->SetAllFlags(flags[i]);
            items[i]->SetMarkWord(10 + i);
            items[i]->SetMark2Word(20 + i);
            items[i]->SetUserIndex1(30 + i);
            items[i]->SetUserIndex2(40 + i);
        }
        // Turns the table's codes into pointers; code 0 selects null.
        GkTopology* pick[4] = {nullptr, a, b, c};
        a->Notify(k.operation, pick[k.p], pick[k.q]);

        EXPECT_EQ(k.bFlags, b->GetAllFlags());
        EXPECT_EQ(k.cFlags, c->GetAllFlags());
        EXPECT_EQ(aFlags, a->GetAllFlags());
        for (int i = 1; i < 3; ++i) {
            bool changed = i == 1 ? k.bChanged : k.cChanged;
            // The expected source is A, index 0, if the element took over the fields, and
            // otherwise the element itself. For C the mark word is then 10 or 12.
            unsigned long from = changed ? 0 : (unsigned long)i;
            EXPECT_EQ(10 + from, items[i]->GetMarkWord());
            EXPECT_EQ(20 + from, items[i]->GetMark2Word());
            EXPECT_EQ(30 + from, items[i]->GetUserIndex1());
            EXPECT_EQ(40 + from, items[i]->GetUserIndex2());
        }
    }
}

// GetShell and GetBrep have reporting defaults in the base. Each of the three calls returns null
// and adds one report of 1001 under the base's name, not that of the element's class.
TEST_F(TopologyBase, DefaultsOfTheBaseReportTheirFamily)
{
    ReportCapture reports;
    GkLoop* loop = Make<GkLoop>();
    GkFaceuse* faceuse = Make<GkFaceuse>();
    EXPECT_EQ(nullptr, loop->GetShell());
    EXPECT_EQ(nullptr, loop->GetBrep());
    EXPECT_EQ(nullptr, faceuse->GetBrep());
    EXPECT_EQ(3, reports.Count(1001));
    EXPECT_NE(std::string::npos, reports.Text().find("GkTopology("));

    // A loopuse outside a faceuse answers no shell, quietly.
    reports.Clear();
    GkLoopuse* use = Make<GkLoopuse>();
    EXPECT_EQ(nullptr, use->GetShell());
    EXPECT_TRUE(reports.codes.empty());
}

TEST_F(TopologyBase, DumpsWriteTheirClassLine)
{
    struct {
        GkTopology* element;
        const char* text;
    } const cases[] = {
        {Make<GkTopology>(), "GkTopology object\n"},
        {Make<GkOwningTopology>(), "GkOwningTopology object\n"},
        {Make<GkRegion>(), "GkRegion object\n"},
        {Make<GkShell>(), "GkShell object\n"},
        {Make<GkFaceuse>(), "GkFaceuse object\n"},
        {Make<GkLoop>(), "GkLoop object\n"},
        {Make<GkLoopuse>(), "GkLoopuse object\n"},
    };
    for (auto const& k : cases) {
        // A new capture for each element, so that the text compared is the output of this one
        // dump.
        ReportCapture reports;
        k.element->Dump();
        EXPECT_EQ(k.text, reports.Text());
    }
}

// Each class answers GetType with its id and IsKindOf exactly as the one
// table's chain says, for every id of the table.
TEST_F(TopologyBase, IsKindOfFollowsTheTypeTable)
{
    std::vector<GkTopology*> elements = {
        Make<GkTopology>(), Make<GkOwningTopology>(), Make<GkRegion>(), Make<GkShell>(),  Make<GkFace>(),
        Make<GkFaceuse>(),  Make<GkLoop>(),           Make<GkLoopuse>(), Make<GkEdge>(),  Make<GkEdgeuse>(),
        Make<GkVertex>(),   Make<GkVertexuse>(),
    };
    // Runs parallel to the elements above: the id at index i belongs to the element at index i, so
    // a new class has to be added to both at the same place.
    const long ids[] = {GK_TYPE_TOPOLOGY, GK_TYPE_OWNING_TOPOLOGY, GK_TYPE_REGION, GK_TYPE_SHELL,
                        GK_TYPE_FACE,     GK_TYPE_FACEUSE,         GK_TYPE_LOOP,   GK_TYPE_LOOPUSE,
                        GK_TYPE_EDGE,     GK_TYPE_EDGEUSE,         GK_TYPE_VERTEX, GK_TYPE_VERTEXUSE};
    for (size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(ids[i], elements[i]->GetType());
        // Compares the virtual answer of the object with the table's answer for its id, so an
        // override that departs from the table is noticed.
        for (GkTopoTypeEntry const& e : gktopo_TypeTable)
            EXPECT_EQ(gktopo_TypeIsKindOf(ids[i], e.id), elements[i]->IsKindOf(e.id))
                << ids[i] << " kind of " << e.id;
        // These ids get the same answer from each of the elements: no to the first, yes to the
        // other two.
        EXPECT_EQ(0, elements[i]->IsKindOf(16050));
        EXPECT_EQ(1, elements[i]->IsKindOf(12060));
        EXPECT_EQ(1, elements[i]->IsKindOf(11001));
    }
}

// The chains that callers rely on, fixed at compile time.
static_assert(gktopo_TypeIsKindOf(GK_TYPE_BREP, GK_TYPE_SAG_OBJECT), "a B-rep is a stand-alone object");
// Code that handles an element as kind of topology does not cover a B-rep, so B-reps need a test
// of their own.
static_assert(!gktopo_TypeIsKindOf(GK_TYPE_BREP, GK_TYPE_TOPOLOGY), "a B-rep is not kind of 16001");
static_assert(!gktopo_TypeIsKindOf(GK_TYPE_ASSEMBLY, GK_TYPE_OWNING_TOPOLOGY), "nor is an assembly of 16010");
// The relation lets a test for the plain edge or face accept the composite kinds too; to tell them
// apart, the exact type has to be compared.
static_assert(gktopo_TypeIsKindOf(GK_TYPE_CEDGE, GK_TYPE_EDGE), "composite edges are edges");
static_assert(gktopo_TypeIsKindOf(GK_TYPE_CFACE, GK_TYPE_FACE), "composite faces are faces");
static_assert(gktopo_TypeIsKindOf(GK_TYPE_CPOLY_FACE, GK_TYPE_POLY_FACE), "18004 answers 18005");
static_assert(gktopo_TypeIsKindOf(GK_TYPE_TRIM_SRF_CACHE, GK_TYPE_SURFACE_CACHE), "16300 answers 15100");
static_assert(!gktopo_TypeIsKindOf(GK_TYPE_BREP_CACHE, GK_TYPE_TOPOLOGY), "caches are not topology");
static_assert(gktopo_TypeIsKindOf(GK_TYPE_POLY_EDGE, GK_TYPE_TOPOLOGY), "polygon edges are topology");

} // namespace
