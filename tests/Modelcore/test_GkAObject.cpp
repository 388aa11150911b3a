// Attributed objects: attaching, detaching, lifetimes by behaviour, copies and notifications.

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts its own destructions and records the calls it receives.
class ProbeAttribute : public GkAttribute {
public:
    // Tests create probes with new (context), so each one belongs to the context it was made in,
    // and its behaviour decides what happens when its last user lets go.
    ProbeAttribute(unsigned long id, GkAttributeBehaviorType behaviour) : GkAttribute(id, behaviour) {}
    ProbeAttribute(ProbeAttribute const& other) : GkAttribute(other) {}
    // Counting in the destructor lets a test prove an attribute is gone without touching its
    // pointer. Copies made by MakeCopy count here too.
    ~ProbeAttribute() override { ++s_deaths; }

    // Recorded first and then handed on to GkAttribute, so the default hand-over to the pieces
    // still takes place. Copy and Merge work the same way.
    void Split(GkAObject* o, GkAObject* f, GkAObject* s) override
    {
        s_calls.push_back("split");
        GkAttribute::Split(o, f, s);
    }
    void Copy(GkAObject const* o, GkAObject* c) override
    {
        s_calls.push_back("copy");
        GkAttribute::Copy(o, c);
    }
    void Merge(GkAObject* o, GkAObject* f, GkAObject* s) override
    {
        s_calls.push_back("merge");
        GkAttribute::Merge(o, f, s);
    }
    // Edit and Destruction only record the call and, unlike the three above, do not go on to the
    // base class.
    void Edit(GkAObject*) override { s_calls.push_back("edit"); }
    void Destruction(GkAObject*) override { s_calls.push_back("destroyed"); }
    // The copy is built in the context passed in, not in the original's own, which
    // CopyConstructorFollowsBehaviour checks through GetContext.
    GkAttribute* MakeCopy(GkContext const& context) const override { return new (context) ProbeAttribute(*this); }

    // Static because the count must outlive the probes. It is shared by all of them, so a test
    // that runs several rounds resets it between rounds.
    static int s_deaths;
    static std::vector<std::string> s_calls;
};

int ProbeAttribute::s_deaths = 0;
std::vector<std::string> ProbeAttribute::s_calls;

// Returns a snapshot in the object's own order as a std::vector, so that EXPECT_EQ can compare
// content, order and duplicates at once. The pointers are not owned and go stale when an attribute
// dies.
std::vector<GkAttribute*> Attributes(GkAObject const* object)
{
    GkTA<GkAttribute*> all(0, nullptr, 0);
    object->GetAttributes(all);
    std::vector<GkAttribute*> out;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        out.push_back(all[i]);
    return out;
}

// The other side of the link: an attachment is recorded both in the object's list and in the
// attribute's user list, and tests compare the two to see that they agree.
std::vector<GkAObject*> Users(GkAttribute const* attribute)
{
    GkTA<GkAObject*> all(0, nullptr, 0);
    attribute->GetUsers(all);
    std::vector<GkAObject*> out;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        out.push_back(all[i]);
    return out;
}

class AObjectTest : public ::testing::Test {
protected:
    // The statics keep their values from one test to the next in the same run, so each test has to
    // start from zero deaths and no calls.
    void SetUp() override
    {
        ProbeAttribute::s_deaths = 0;
        ProbeAttribute::s_calls.clear();
    }
    // The refusal setting is global. Should a test leave early with refusal on, this turns
    // allocation back on before the next test.
    void TearDown() override { gkos_SetAllocationFailures(0); }

    ProbeAttribute* Probe(unsigned long id, GkAttributeBehaviorType b, GkContext& in)
    {
        return new (in) ProbeAttribute(id, b);
    }
    ProbeAttribute* Probe(unsigned long id, GkAttributeBehaviorType b) { return Probe(id, b, ctx); }

    // A fresh context for each test. The fixture destroys it only after the test body, so objects
    // deleted in the body go before the context they came from.
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(AObjectTest, TypeIds)
{
    GkAObject* o = new (ctx) GkAObject();
    EXPECT_EQ(12060, o->GetType());
    EXPECT_TRUE(o->IsKindOf(12060));
    // IsKindOf accepts the object's own type id and also 11001, while 12070 is refused.
    EXPECT_TRUE(o->IsKindOf(11001));
    EXPECT_FALSE(o->IsKindOf(12070));
    EXPECT_TRUE(Attributes(o).empty());
    EXPECT_EQ(nullptr, o->FindAttribute(0));
    delete o;
}

TEST_F(AObjectTest, AttributeSlotIsEmptyOnlyForAnObjectThatNeverHadAnArray)
{
    // What HasAttributeSlot answers along an object's life: an empty slot
    // means no attribute, a filled one may hold none once it is an array.
    GkAObject* o = new (ctx) GkAObject();
    GkAObject* viewer = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(1, GK_ATTR_COPY_KEEP);
    ProbeAttribute* b = Probe(2, GK_ATTR_COPY_KEEP);
    struct Step {
        const char* what;
        std::function<void()> act;
        int slot;
        size_t attributes;
    };
    // The steps run in order on the same o, each starting from what the last one left. Removing a
    // lone attribute empties the slot again (0, 0), but the second attachment turns the slot into
    // an array that stays after both are removed, hence slot 1 with 0 attributes.
    const std::vector<Step> steps = {
        {"new", [] {}, 0, 0},
        {"one attached", [&] { o->AddAttribute(a); }, 1, 1},
        {"the single one removed", [&] { o->RemoveAttribute(a, 1); }, 0, 0},
        {"two attached", [&] { o->AddAttribute(a); o->AddAttribute(b); }, 1, 2},
        {"both removed", [&] { o->RemoveAttribute(a, 1); o->RemoveAttribute(b, 1); }, 1, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(step.slot, o->HasAttributeSlot()) << step.what;
        EXPECT_EQ(step.attributes, Attributes(o).size()) << step.what;
    }
    EXPECT_FALSE(viewer->HasAttributeSlot());
    // o still has its array from the last step, now holding just a, and this is the slot that
    // viewer borrows.
    o->AddAttribute(a);
    *viewer = *o; // a borrowed slot is a slot
    EXPECT_TRUE(viewer->HasAttributeSlot());
    EXPECT_EQ(std::vector<GkAttribute*>{a}, Attributes(viewer));
    // The borrower goes first. Neither deletion may destroy a, whose behaviour is to be kept, so a
    // and b are deleted by hand below.
    delete viewer;
    delete o;
    EXPECT_EQ(0, ProbeAttribute::s_deaths);
    delete a;
    delete b;
}

TEST_F(AObjectTest, AttachingTheSameAttributeTwiceKeepsOneEntry)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(7, GK_ATTR_COPY_DELETE);
    ReportCapture cap;
    o->AddAttribute(a);
    // FindAttribute(7) already answers a, so the second call changes neither list. Had it reached
    // the attribute's AddUser again, a report would have been captured.
    o->AddAttribute(a);
    EXPECT_EQ(std::vector<GkAttribute*>{a}, Attributes(o));
    EXPECT_EQ(std::vector<GkAObject*>{o}, Users(a));
    EXPECT_TRUE(cap.codes.empty());
    delete o;
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, SameIdDifferentInstancesAreBothKept)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(7, GK_ATTR_COPY_DELETE);
    ProbeAttribute* b = Probe(7, GK_ATTR_COPY_DELETE);
    ProbeAttribute* c = Probe(9, GK_ATTR_COPY_DELETE);
    o->AddAttribute(a);
    o->AddAttribute(b);
    o->AddAttribute(c);
    // Identity is the pointer, not the id: a and b share id 7 and both stay, in the order they
    // were attached. FindAttribute answers the first match, so b cannot be reached through its id.
    EXPECT_EQ((std::vector<GkAttribute*>{a, b, c}), Attributes(o));
    EXPECT_EQ(a, o->FindAttribute(7));
    EXPECT_EQ(c, o->FindAttribute(9));
    EXPECT_EQ(nullptr, o->FindAttribute(8));
    // b is not what FindAttribute answers for its id, so it is listed again.
    o->AddAttribute(b);
    EXPECT_EQ((std::vector<GkAttribute*>{a, b, c, b}), Attributes(o));
    delete o;
    // The list held four entries for three attributes. Three deaths show that b, listed twice, was
    // destroyed once.
    EXPECT_EQ(3, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, RemovingKeepsOrderAndTheArraySlot)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(1, GK_ATTR_COPY_KEEP);
    ProbeAttribute* b = Probe(2, GK_ATTR_COPY_KEEP);
    ProbeAttribute* c = Probe(3, GK_ATTR_COPY_KEEP);
    o->AddAttribute(a);
    o->AddAttribute(b);
    o->AddAttribute(c);
    // The last argument 0 lets the behaviour decide whether b dies. With GK_ATTR_COPY_KEEP it
    // survives, so it can be attached again further down.
    o->RemoveAttribute(b, 0);
    EXPECT_EQ((std::vector<GkAttribute*>{a, c}), Attributes(o));
    EXPECT_TRUE(Users(b).empty());
    o->RemoveAttribute(a, 1);
    o->RemoveAttribute(c, 1);
    EXPECT_TRUE(Attributes(o).empty());
    EXPECT_EQ(0, ProbeAttribute::s_deaths);

    // The slot is still an array with room: attaching two needs no memory.
    gkos_SetAllocationFailures(-1);
    // With every allocation refused, a call that needed memory would throw std::bad_alloc here.
    // That covers the user lists of a and b as well as the object's array.
    o->AddAttribute(a);
    o->AddAttribute(b);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ((std::vector<GkAttribute*>{a, b}), Attributes(o));
    delete o;
    EXPECT_EQ(0, ProbeAttribute::s_deaths); // behaviour 2 outlives its users
    // Outliving the object is not enough: a must also have dropped o from its user list, or it
    // would hold a pointer to a deleted object.
    EXPECT_TRUE(Users(a).empty());
    delete a;
    delete b;
    delete c;
}

// An attachment the heap refuses leaves both sides as they were, whichever
// slot the object had: the attribute can then be deleted on its own and the
// object after it, with no dangling entry left in either.
TEST_F(AObjectTest, ARefusedAttachmentLeavesBothAsTheyWere)
{
    // The number held picks the kind of slot the refused attachment meets: 0 an empty one, 1 a
    // single attribute, 2 an array.
    for (int held : {0, 1, 2}) {
        GkAObject* o = new (ctx) GkAObject();
        std::vector<GkAttribute*> kept;
        for (int i = 0; i < held; ++i) {
            kept.push_back(Probe(10 + i, GK_ATTR_COPY_DELETE));
            o->AddAttribute(kept.back());
        }
        ProbeAttribute* a = Probe(1, GK_ATTR_COPY_DELETE);
        bool thrown = false;
        // Refusal is switched on only around the call under test, because the probes, the object
        // and the vector before it need memory themselves.
        gkos_SetAllocationFailures(-1);
        try {
            o->AddAttribute(a);
        } catch (std::bad_alloc const&) {
            thrown = true;
        }
        // Turned back on before the checks, since building the snapshots and any failure message
        // allocates.
        gkos_SetAllocationFailures(0);
        EXPECT_TRUE(thrown) << held;
        EXPECT_EQ(kept, Attributes(o)) << held;
        EXPECT_EQ(nullptr, o->FindAttribute(1)) << held;
        EXPECT_TRUE(Users(a).empty()) << held;
        // Deleting a while o still lives is the real test of the rollback: an entry left on one
        // side would now point at a deleted partner.
        delete a;
        EXPECT_EQ(1, ProbeAttribute::s_deaths) << held;
        delete o;
        // One for a plus those o held. With held = 2, the probes with ids 10 and 11 die with o and
        // the count is 3.
        EXPECT_EQ(1 + held, ProbeAttribute::s_deaths) << held;
        ProbeAttribute::s_deaths = 0;
    }
}

// A copy given to an object whose attachment the heap refuses is deleted,
// not left without an owner; the object stays without it.
TEST_F(AObjectTest, ACopyWhoseAttachmentIsRefusedIsDeleted)
{
    // Refusal has to begin after the copy exists but before it is attached. Overriding MakeCopy
    // reaches that moment, which lies inside GkAttribute::Copy.
    struct Arming : ProbeAttribute {
        using ProbeAttribute::ProbeAttribute;
        GkAttribute* MakeCopy(GkContext const& context) const override
        {
            GkAttribute* copy = ProbeAttribute::MakeCopy(context);
            gkos_SetAllocationFailures(-1);
            return copy;
        }
    };
    Arming* original = new (ctx) Arming(5, GK_ATTR_COPY_DELETE);
    GkAObject* target = new (ctx) GkAObject();
    bool thrown = false;
    try {
        // The original is attached to nothing, so there is no source object to name, and Copy is
        // called directly instead of through Notify.
        original->Copy(nullptr, target);
    } catch (std::bad_alloc const&) {
        thrown = true;
    }
    gkos_SetAllocationFailures(0);
    EXPECT_TRUE(thrown);
    // The one death is the copy's. The original is deleted by hand below and brings the count to
    // 2.
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
    EXPECT_TRUE(Attributes(target).empty());
    delete target;
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
    delete original;
    EXPECT_EQ(2, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, LifetimeByBehaviour)
{
    struct Case {
        GkAttributeBehaviorType behaviour;
        int dies;
    };
    // The second half of each name decides: with DELETE the attribute dies with its last user,
    // with KEEP it stays. COPY or SHARE makes no difference here, as nothing is copied.
    const Case cases[] = {{GK_ATTR_COPY_DELETE, 1},
                          {GK_ATTR_SHARE_DELETE, 1},
                          {GK_ATTR_COPY_KEEP, 0},
                          {GK_ATTR_SHARE_KEEP, 0}};
    for (const Case& c : cases) {
        ProbeAttribute::s_deaths = 0;
        GkAObject* o = new (ctx) GkAObject();
        ProbeAttribute* a = Probe(5, c.behaviour);
        o->AddAttribute(a);
        delete o;
        EXPECT_EQ(c.dies, ProbeAttribute::s_deaths) << c.behaviour;
        if (!c.dies) {
            // A survivor must have forgotten o before it is deleted, because its deletion detaches
            // it from every user it still lists.
            EXPECT_TRUE(Users(a).empty());
            delete a;
        }
    }
}

TEST_F(AObjectTest, RemoveWithKeepLeavesTheAttributeAlive)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(5, GK_ATTR_COPY_DELETE);
    o->AddAttribute(a);
    // A 1 as last argument overrides the behaviour: a would die with its last user, yet it stays
    // and can be attached again. The same call with 0 destroys it, and the pointer must not be
    // used after that.
    o->RemoveAttribute(a, 1);
    EXPECT_EQ(0, ProbeAttribute::s_deaths);
    o->AddAttribute(a);
    o->RemoveAttribute(a, 0);
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
    delete o;
}

TEST_F(AObjectTest, DetachingWhatIsNotAttachedIsReported)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(1, GK_ATTR_COPY_KEEP);
    ProbeAttribute* b = Probe(2, GK_ATTR_COPY_KEEP);
    ProbeAttribute* c = Probe(3, GK_ATTR_COPY_KEEP);
    ReportCapture cap;
    // The three wrong removals meet the three states of the slot in turn: empty, holding only a,
    // and an array of a and b. Each reports 1001 once and changes nothing.
    o->RemoveAttribute(a, 0); // empty slot
    o->AddAttribute(a);
    o->RemoveAttribute(b, 0); // single other attribute
    o->AddAttribute(b);
    o->RemoveAttribute(c, 0); // not in the array
    EXPECT_EQ(3, cap.Count(1001));
    EXPECT_NE(std::string::npos, cap.Text().find("GkAObject("));
    EXPECT_EQ((std::vector<GkAttribute*>{a, b}), Attributes(o));
    cap.Clear();
    // The same mistake made from the attribute's side. The report text then names GkAttribute
    // instead of GkAObject.
    c->RemoveUser(o, 0); // not a user
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_NE(std::string::npos, cap.Text().find("GkAttribute("));
    cap.Clear();
    // Calling AddUser directly skips the object, so o's list still holds a once while a now lists
    // o twice.
    a->AddUser(o); // already a user: reported, listed twice
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_EQ((std::vector<GkAObject*>{o, o}), Users(a));
    // Takes the extra entry back so that both sides agree again before o is deleted. The 1 keeps a
    // alive.
    a->RemoveUser(o, 1);
    delete o;
    delete a;
    delete b;
    delete c;
}

TEST_F(AObjectTest, DeletingAnAttributeDetachesItFromEveryUser)
{
    GkAObject* o1 = new (ctx) GkAObject();
    GkAObject* o2 = new (ctx) GkAObject();
    ProbeAttribute* keep = Probe(1, GK_ATTR_SHARE_KEEP);
    ProbeAttribute* other = Probe(2, GK_ATTR_COPY_DELETE);
    o1->AddAttribute(keep);
    o2->AddAttribute(other);
    o2->AddAttribute(keep);
    ReportCapture cap;
    // keep is the single attribute of o1 and the second entry in the array of o2, so one deletion
    // has to clear both kinds of slot, without any report.
    delete keep;
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_TRUE(Attributes(o1).empty());
    EXPECT_EQ(std::vector<GkAttribute*>{other}, Attributes(o2));
    delete o1;
    delete o2;
    // keep was deleted by hand and other died with o2, its last user. o1 had nothing left to
    // release.
    EXPECT_EQ(2, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, CopyConstructorFollowsBehaviour)
{
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* shared = Probe(1, GK_ATTR_SHARE_DELETE);
    ProbeAttribute* copied = Probe(2, GK_ATTR_COPY_DELETE);
    o->AddAttribute(shared);
    o->AddAttribute(copied);

    // Declared before c is made in it, and c is deleted inside the test, so the context outlives
    // its object.
    GkContext other(1000, 200, 200, 200);
    GkAObject* c = new (other) GkAObject(*o);
    EXPECT_EQ(&other, c->GetContext());
    std::vector<GkAttribute*> got = Attributes(c);
    ASSERT_EQ(2u, got.size());
    // SHARE hands the same pointer to the copy and adds c as a second user. COPY calls MakeCopy,
    // so c gets a new attribute with the same id, and the original keeps o as its only user.
    EXPECT_EQ(shared, got[0]);
    EXPECT_NE(copied, got[1]);
    EXPECT_EQ(2u, got[1]->GetAttributeID());
    EXPECT_EQ(&other, got[1]->GetContext()); // made in the copy's context
    EXPECT_EQ((std::vector<GkAObject*>{o, c}), Users(shared));
    EXPECT_EQ(std::vector<GkAObject*>{c}, Users(got[1]));
    EXPECT_EQ(std::vector<GkAObject*>{o}, Users(copied));

    delete o;
    EXPECT_EQ(1, ProbeAttribute::s_deaths); // copied; shared lives on in c
    delete c;
    // Trace: deleting o kills copied (1). Deleting c then kills shared, whose last user it was,
    // and c's own copy (3).
    EXPECT_EQ(3, ProbeAttribute::s_deaths);
}

// Every way of holding attributes reaches the copy: none, a single one, and a
// slot borrowed through assignment.
TEST_F(AObjectTest, CopyConstructorOffersEachKindOfSlot)
{
    GkAObject* bare = new (ctx) GkAObject();
    GkAObject* single = new (ctx) GkAObject();
    GkAObject* assigned = new (ctx) GkAObject();
    ProbeAttribute* shared = Probe(1, GK_ATTR_SHARE_DELETE);
    single->AddAttribute(shared);
    *assigned = *single;

    struct Case {
        GkAObject* source;
        std::vector<GkAttribute*> carried;
    } const cases[] = {{bare, {}}, {single, {shared}}, {assigned, {shared}}};
    std::vector<GkAObject*> copies;
    for (Case const& c : cases) {
        GkAObject* copy = new (ctx) GkAObject(*c.source);
        EXPECT_EQ(c.carried, Attributes(copy));
        EXPECT_EQ(!c.carried.empty(), copy->HasAttributeSlot() != 0);
        copies.push_back(copy);
    }
    // assigned is missing from the users although it shows the attribute: assignment borrows the
    // slot without registering. Copying from it does register the copy, as copies[2] shows.
    EXPECT_EQ((std::vector<GkAObject*>{single, copies[1], copies[2]}), Users(shared));
    // Two calls for three sources, because bare has no attribute to ask.
    EXPECT_EQ((std::vector<std::string>{"copy", "copy"}), ProbeAttribute::s_calls);

    for (GkAObject* copy : copies)
        delete copy;
    // Deleting a borrower releases nothing. shared dies only with single, its last registered
    // user.
    delete assigned;
    delete bare;
    EXPECT_EQ(0, ProbeAttribute::s_deaths);
    delete single;
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, HoldFlagStopsCopyingAndNotification)
{
    GkContext held(1000, 200, 200, 200);
    GkAObject* o = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(1, GK_ATTR_SHARE_DELETE, held);
    ProbeAttribute* b = Probe(2, GK_ATTR_SHARE_DELETE);
    o->AddAttribute(a);
    o->AddAttribute(b);
    // Only a lives in the held context, yet b is neither copied nor notified: one attribute with a
    // held context is enough to stop the whole object.
    held.SetAttributeHold(1);
    GkAObject* c = new (ctx) GkAObject(*o);
    EXPECT_TRUE(Attributes(c).empty());
    o->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    EXPECT_TRUE(ProbeAttribute::s_calls.empty());
    held.SetAttributeHold(0);
    o->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"edit", "edit"}), ProbeAttribute::s_calls);
    delete c;
    delete o;
}

TEST_F(AObjectTest, NotifyDispatchesByOperation)
{
    GkAObject* o = new (ctx) GkAObject();
    GkAObject* x = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(1, GK_ATTR_SHARE_DELETE);
    o->AddAttribute(a);
    const GkNotifyOperation ops[] = {GK_NOTIFY_COPY,      GK_NOTIFY_SPLIT,  GK_NOTIFY_MERGE,  GK_NOTIFY_PRE_EDIT,
                                     GK_NOTIFY_POST_EDIT, GK_NOTIFY_CREATE, GK_NOTIFY_DESTROY};
    // Seven operations give five calls, because GK_NOTIFY_POST_EDIT and GK_NOTIFY_CREATE reach
    // none of the recorded methods.
    for (GkNotifyOperation op : ops)
        o->Notify(op, x, x);
    EXPECT_EQ((std::vector<std::string>{"copy", "split", "merge", "edit", "destroyed"}), ProbeAttribute::s_calls);
    // Copy, split and merge all name x as target, but only the first attaches a. The later ones
    // find its id already there.
    EXPECT_EQ(std::vector<GkAttribute*>{a}, Attributes(x));
    delete x;
    delete o;
    EXPECT_EQ(1, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, SplitGivesToBothPiecesButNotTheObjectItself)
{
    GkAObject* o = new (ctx) GkAObject();
    GkAObject* second = new (ctx) GkAObject();
    ProbeAttribute* copied = Probe(2, GK_ATTR_COPY_DELETE);
    o->AddAttribute(copied);
    // o is passed as its own first piece, as when an object is cut and keeps one half. It keeps
    // the original attribute, and only second receives a copy.
    o->Notify(GK_NOTIFY_SPLIT, o, second);
    EXPECT_EQ(std::vector<GkAttribute*>{copied}, Attributes(o));
    std::vector<GkAttribute*> got = Attributes(second);
    ASSERT_EQ(1u, got.size());
    EXPECT_NE(copied, got[0]);
    // Split again: second already has an attribute with the id, so no second copy.
    o->Notify(GK_NOTIFY_SPLIT, o, second);
    EXPECT_EQ(1u, Attributes(second).size());

    ReportCapture cap;
    // These go straight to the attribute to pass a null target in each place. Each call reports
    // 1005 once instead of using the pointer.
    copied->Split(o, nullptr, second);
    copied->Copy(o, nullptr);
    copied->Merge(o, o, nullptr);
    EXPECT_EQ(3, cap.Count(1005));
    delete second;
    delete o;
}

TEST_F(AObjectTest, MergeSkipsTargetsHoldingTheId)
{
    GkAObject* o = new (ctx) GkAObject();
    GkAObject* keep = new (ctx) GkAObject();
    ProbeAttribute* a = Probe(4, GK_ATTR_SHARE_DELETE);
    ProbeAttribute* b = Probe(4, GK_ATTR_SHARE_DELETE);
    o->AddAttribute(a);
    keep->AddAttribute(b);
    // The id decides, not the instance: keep already has b with id 4, so a is not added beside it.
    o->Notify(GK_NOTIFY_MERGE, keep, keep);
    EXPECT_EQ(std::vector<GkAttribute*>{b}, Attributes(keep));
    GkAObject* fresh = new (ctx) GkAObject();
    // fresh stands for both targets and still lists a only once, since the id is present when the
    // second one is handled.
    o->Notify(GK_NOTIFY_MERGE, fresh, fresh);
    EXPECT_EQ(std::vector<GkAttribute*>{a}, Attributes(fresh));
    delete fresh;
    delete keep;
    delete o;
    EXPECT_EQ(2, ProbeAttribute::s_deaths);
}

TEST_F(AObjectTest, LongAttributeCopiesHaveBehaviourZero)
{
    GkAObject* o = new (ctx) GkAObject();
    GkAObject* c = new (ctx) GkAObject();
    GkLongAttribute* a = new (ctx) GkLongAttribute(11, 42, GK_ATTR_COPY_KEEP);
    o->AddAttribute(a);
    o->Notify(GK_NOTIFY_COPY, c, nullptr);
    GkLongAttribute* got = static_cast<GkLongAttribute*>(c->FindAttribute(11));
    ASSERT_NE(nullptr, got);
    EXPECT_NE(a, got);
    EXPECT_EQ(12071, got->GetType());
    EXPECT_EQ(42, got->GetValue());
    // The behaviour is not carried over: the original is GK_ATTR_COPY_KEEP and must be deleted by
    // hand, while its copy dies with c.
    EXPECT_EQ(GK_ATTR_COPY_DELETE, got->GetBehavior());
    delete c; // its copy goes with it
    delete o;
    EXPECT_TRUE(Users(a).empty());
    delete a;
}

TEST_F(AObjectTest, DumpWritesEachAttribute)
{
    GkAObject* o = new (ctx) GkAObject();
    ReportCapture cap;
    o->Dump();
    // The heading is written even when there is nothing to list.
    EXPECT_EQ("GkAObject - attributes =\n", cap.Text());
    o->AddAttribute(new (ctx) GkLongAttribute(1, -3, GK_ATTR_COPY_DELETE));
    o->AddAttribute(new (ctx) GkAttribute(2, GK_ATTR_COPY_DELETE));
    // Captured text builds up, so the first dump has to be cleared before the second is compared
    // as a whole.
    cap.Clear();
    o->Dump();
    EXPECT_EQ("GkAObject - attributes =\nGkLongAttribute = -3\nGkAttribute\n", cap.Text());
    delete o;
}

TEST_F(AObjectTest, AssignmentSharesTheSlotWithoutDoubleRelease)
{
    // Both orders are tried because after the assignment a and b show the same slot, and either
    // one may go first.
    for (int order = 0; order < 2; ++order) {
        ProbeAttribute::s_deaths = 0;
        GkContext other(1000, 200, 200, 200);
        GkAObject* a = new (ctx) GkAObject();
        GkAObject* b = new (other) GkAObject();
        ProbeAttribute* x = Probe(1, GK_ATTR_COPY_DELETE);
        ProbeAttribute* y = Probe(2, GK_ATTR_COPY_DELETE);
        ProbeAttribute* old = Probe(3, GK_ATTR_COPY_DELETE);
        a->AddAttribute(x);
        a->AddAttribute(y);
        b->AddAttribute(old);

        *b = *a;
        // Assignment takes over the context as well: b was allocated in other but now answers a's
        // context.
        EXPECT_EQ(&ctx, b->GetContext());
        // b's own attribute let go of it; b now sees a's attributes.
        EXPECT_EQ(1, ProbeAttribute::s_deaths);
        EXPECT_EQ((std::vector<GkAttribute*>{x, y}), Attributes(b));
        // Only a is registered as a user. b reads the slot without owning it, which is why the
        // removal below is refused and reported.
        EXPECT_EQ(std::vector<GkAObject*>{a}, Users(x));
        EXPECT_EQ(x, b->FindAttribute(1));

        ReportCapture cap;
        b->RemoveAttribute(x, 0); // b carries nothing of its own
        EXPECT_EQ(1, cap.Count(1001));
        EXPECT_EQ((std::vector<GkAttribute*>{x, y}), Attributes(a));

        if (order == 0) {
            delete b;
            // Still 1, from old: the borrower leaves x and y alone, and they die with a
            // afterwards.
            EXPECT_EQ(1, ProbeAttribute::s_deaths);
            delete a;
        } else {
            delete a;
            // The owner went first and took x and y with it (1 + 2 = 3). Deleting b afterwards
            // must not release the slot again, so the final count stays 3.
            EXPECT_EQ(3, ProbeAttribute::s_deaths);
            delete b;
        }
        EXPECT_EQ(3, ProbeAttribute::s_deaths);
    }
}

TEST_F(AObjectTest, AttachingToAnAssignedObjectGivesItItsOwnSlot)
{
    GkAObject* a = new (ctx) GkAObject();
    GkAObject* b = new (ctx) GkAObject();
    ProbeAttribute* x = Probe(1, GK_ATTR_COPY_DELETE);
    ProbeAttribute* z = Probe(2, GK_ATTR_COPY_DELETE);
    a->AddAttribute(x);
    *b = *a;
    *a = *b; // same slot: nothing changes
    EXPECT_EQ(std::vector<GkAttribute*>{x}, Attributes(a));
    // b stops borrowing on its first own attachment and starts a new slot holding z alone. x is
    // not carried over, and a's list is not touched.
    b->AddAttribute(z);
    EXPECT_EQ(std::vector<GkAttribute*>{z}, Attributes(b));
    EXPECT_EQ(std::vector<GkAttribute*>{x}, Attributes(a));
    *a = *a;
    // Self-assignment must not release the slot first, or x, which dies with its last user, would
    // be lost.
    EXPECT_EQ(std::vector<GkAttribute*>{x}, Attributes(a));
    delete a;
    delete b;
    // x dies with a and z with b, once each, since the two no longer share a slot.
    EXPECT_EQ(2, ProbeAttribute::s_deaths);
}

} // namespace
