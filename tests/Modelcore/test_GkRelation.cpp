/*
 * Exercises a two-way relation between objects, in which the cardinality given at construction
 * decides whether an object may have one partner or several on each side. Each test relates pairs,
 * then reads the partners back as strings of one-letter names, so contents and order can be
 * compared at once. A change has to show on both sides or on neither, which is why many tests
 * check the firsts and the seconds after a refusal. The return value and the captured reports are
 * checked separately, since some failures are returned without a report. The last tests make
 * allocations fail to check pair creation and destruction.
 */
#include "GkContext.h"
#include "GkObject.h"
#include "GkRelation.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

class Body : public GkObject {
public:
    explicit Body(char n) : name(n) {}
    long GetType() const override { return 12061; }
    char name;
};

class Item : public GkObject {
public:
    explicit Item(char n) : name(n) {}
    long GetType() const override { return 12062; }
    char name;
};

template <class T> std::string Names(const GkTA<T*>& items)
{
    std::string s;
    for (unsigned long i = 0; i < items.GetSize(); ++i)
        s += items[i]->name;
    return s;
}

// Used for the lists of all firsts or all seconds, so that these tests do not depend on the order
// in which the relation yields them. The partners of a single object are compared unsorted, in the
// order they were related.
template <class T> std::string SortedNames(const GkTA<T*>& items)
{
    std::string s = Names(items);
    std::sort(s.begin(), s.end());
    return s;
}

// The context and the named objects are fixture members, so they outlive the relations that a test
// declares as locals.
class GkRelationTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    Body a{'a'}, b{'b'}, c{'c'}, d{'d'};
    Item x{'x'}, y{'y'}, z{'z'}, w{'w'};
    ReportCapture cap;

    std::string Seconds(GkRelation<Body, Item>& r, const Body* first)
    {
        GkTA<Item*> out(0, nullptr, 0);
        r.GetSeconds(first, out);
        return Names(out);
    }
    std::string AllFirsts(GkRelation<Body, Item>& r)
    {
        GkTA<Body*> out(0, nullptr, 0);
        r.GetAllFirsts(out);
        return SortedNames(out);
    }
    std::string AllSeconds(GkRelation<Body, Item>& r)
    {
        GkTA<Item*> out(0, nullptr, 0);
        r.GetAllSeconds(out);
        return SortedNames(out);
    }
    // The number of entries of the first map (returned) and of the second
    // map, read from the dump.
    long MapCounts(GkRelation<Body, Item>& r, long& second)
    {
        // Dump output lands in the same capture as the reports. The position is remembered so that
        // just the new pieces are parsed and then dropped again, leaving earlier text as it was.
        size_t before = cap.pieces.size();
        r.Dump();
        std::vector<long> counts;
        for (size_t i = before; i < cap.pieces.size(); ++i) {
            long n;
            if (sscanf(cap.pieces[i].c_str(), "GkMapPtrToPtr with %ld elements", &n) == 1)
                counts.push_back(n);
        }
        cap.pieces.resize(before);
        EXPECT_EQ(counts.size(), 2u);
        // EXPECT_EQ does not stop the function, so a missing count is turned into -1 instead of
        // being read past the end of the vector.
        second = counts.size() > 1 ? counts[1] : -1;
        return counts.empty() ? -1 : counts[0];
    }
};

TEST_F(GkRelationTest, NewRelationIsEmpty)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    EXPECT_EQ(r.GetContext(), &ctx);
    EXPECT_EQ(AllFirsts(r), "");
    EXPECT_EQ(AllSeconds(r), "");
    EXPECT_EQ(r.GetSecond(&a), nullptr);
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_EQ(r.RemovePair(&a, &x), 1001);
    EXPECT_EQ(cap.Count(1001), 1);
    // With a start position of 0, rfind can match at index 0 alone, which makes this a test for a
    // prefix.
    EXPECT_EQ(cap.Text().rfind("GkRelation(", 0), 0u) << cap.Text();
    EXPECT_EQ(cap.Text().find("Message="), std::string::npos);
}

TEST_F(GkRelationTest, OneToOne)
{
    GkRelation<Body, Item> r(ctx, GK_RC_ONE_TO_ONE);
    EXPECT_EQ(r.RelatePair(&a, &x), 1000);
    EXPECT_EQ(r.GetSecond(&a), &x);
    EXPECT_EQ(r.RelatePair(&a, &y), 1001);
    EXPECT_EQ(r.RelatePair(&b, &x), 1001);
    // Repeating the existing pair is refused like any other second partner. The many-to-many
    // relation accepts the same repetition.
    EXPECT_EQ(r.RelatePair(&a, &x), 1001);
    EXPECT_EQ(cap.Count(1001), 3);
    EXPECT_EQ(AllFirsts(r), "a");
    EXPECT_EQ(AllSeconds(r), "x");
    EXPECT_EQ(r.RemovePair(&a, &x), 1000);
    // Both new pairs need the removal to have freed a as well as x. If one side had kept its
    // entry, one of these calls would be refused.
    EXPECT_EQ(r.RelatePair(&a, &y), 1000);
    EXPECT_EQ(r.RelatePair(&b, &x), 1000);
    EXPECT_EQ(r.GetSecond(&b), &x);
    EXPECT_EQ(cap.Count(1001), 3);
}

TEST_F(GkRelationTest, OneToManyAndManyToOne)
{
    GkRelation<Body, Item> om(ctx, GK_RC_ONE_TO_MANY);
    EXPECT_EQ(om.RelatePair(&a, &x), 1000);
    EXPECT_EQ(om.RelatePair(&a, &y), 1000);
    EXPECT_EQ(Seconds(om, &a), "xy");
    EXPECT_TRUE(cap.codes.empty());
    // GetSecond gives null both for no partner and for several, but it reports 1001 just for
    // several. A caller that may meet more than one second should use GetSeconds.
    EXPECT_EQ(om.GetSecond(&a), nullptr);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(om.RelatePair(&b, &x), 1001);
    // The refused pair must leave no entry for b, even though the conflict lies on the side of x.
    EXPECT_EQ(AllFirsts(om), "a");

    GkRelation<Body, Item> mo(ctx, GK_RC_MANY_TO_ONE);
    EXPECT_EQ(mo.RelatePair(&a, &x), 1000);
    EXPECT_EQ(mo.RelatePair(&b, &x), 1000);
    cap.Clear();
    EXPECT_EQ(mo.RelatePair(&a, &y), 1001);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(mo.GetSecond(&a), &x);
    EXPECT_EQ(AllSeconds(mo), "x");
    EXPECT_EQ(AllFirsts(mo), "ab");
    // Removing one first of x leaves the other as x's single first.
    EXPECT_EQ(mo.RemovePair(&a, &x), 1000);
    EXPECT_EQ(AllFirsts(mo), "b");
    EXPECT_EQ(mo.RelatePair(&a, &y), 1000);
    EXPECT_EQ(cap.Count(1001), 1);
}

TEST_F(GkRelationTest, ManyToMany)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    EXPECT_EQ(r.RelatePair(&a, &x), 1000);
    EXPECT_EQ(r.RelatePair(&a, &y), 1000);
    EXPECT_EQ(r.RelatePair(&b, &x), 1000);
    EXPECT_EQ(Seconds(r, &a), "xy");
    EXPECT_EQ(Seconds(r, &b), "x");
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_EQ(r.GetSecond(&a), nullptr);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(r.GetSecond(&b), &x);
    EXPECT_EQ(AllFirsts(r), "ab");
    EXPECT_EQ(AllSeconds(r), "xy");
    long second = 0;
    // Entries are counted per object and not per pair: three pairs over a, b and x, y give two
    // entries in each map.
    EXPECT_EQ(MapCounts(r, second), 2);
    EXPECT_EQ(second, 2);
}

TEST_F(GkRelationTest, TheSamePairTwice)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    EXPECT_EQ(r.RelatePair(&a, &x), 1000);
    EXPECT_EQ(r.RelatePair(&a, &x), 1000);
    EXPECT_EQ(Seconds(r, &a), "xx");
    // A repeated pair is stored twice, and one removal takes away one occurrence on each side. As
    // many removals as relations are needed before the objects disappear from the lists.
    EXPECT_EQ(r.RemovePair(&a, &x), 1000);
    EXPECT_EQ(Seconds(r, &a), "x");
    EXPECT_EQ(r.GetSecond(&a), &x);
    // Both sides hold the one remaining occurrence.
    EXPECT_EQ(r.RemovePair(&a, &x), 1000);
    EXPECT_EQ(AllFirsts(r), "");
    EXPECT_EQ(AllSeconds(r), "");
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkRelationTest, RemovingFromLists)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    r.RelatePair(&a, &x);
    r.RelatePair(&a, &y);
    r.RelatePair(&a, &z);
    r.RelatePair(&b, &y);
    EXPECT_EQ(r.RemovePair(&a, &x), 1000);
    EXPECT_EQ(Seconds(r, &a), "yz");
    EXPECT_EQ(AllSeconds(r), "yz");
    EXPECT_EQ(r.RemovePair(&a, &y), 1000);
    // The list of a has shrunk from three to one, so GetSecond answers again without a report. y
    // remains among the seconds because b still holds it.
    EXPECT_EQ(r.GetSecond(&a), &z);
    EXPECT_EQ(Seconds(r, &b), "y");
    EXPECT_EQ(AllSeconds(r), "yz");
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkRelationTest, RemovingAPairThatIsNotRelated)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    r.RelatePair(&a, &x);
    r.RelatePair(&a, &y);
    // x related, w not at all: refused before anything changes.
    EXPECT_EQ(r.RemovePair(&a, &w), 1001);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(Seconds(r, &a), "xy");

    // Both have partners, but not each other: one report per side.
    r.RelatePair(&b, &z);
    cap.Clear();
    // Here a and z each have an entry, so the search fails once on each side and gives two
    // reports. Above, w had no entry at all and a single report was made.
    EXPECT_EQ(r.RemovePair(&a, &z), 1001);
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_EQ(Seconds(r, &a), "xy");
    EXPECT_EQ(Seconds(r, &b), "z");

    // Single partners that differ: the same.
    GkRelation<Body, Item> s(ctx, GK_RC_ONE_TO_ONE);
    s.RelatePair(&a, &x);
    s.RelatePair(&b, &y);
    cap.Clear();
    EXPECT_EQ(s.RemovePair(&a, &y), 1001);
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_EQ(s.GetSecond(&a), &x);
    EXPECT_EQ(s.GetSecond(&b), &y);
}

TEST_F(GkRelationTest, NullObjects)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    // RelatePair returns 1007 for a null object without reporting it. RelateToMany does report:
    // 1006 for a null first, and 1007 when an element turns out to be null.
    EXPECT_EQ(r.RelatePair(&a, nullptr), 1007);
    EXPECT_EQ(r.RelatePair(nullptr, &x), 1007);
    EXPECT_TRUE(cap.codes.empty());

    GkTA<Item*> list(0, nullptr, 0);
    list.Add(&x);
    EXPECT_EQ(r.RelateToMany(nullptr, list), 1006);
    EXPECT_EQ(cap.Count(1006), 1);

    GkTA<Item*> empty(0, nullptr, 0);
    cap.Clear();
    EXPECT_EQ(r.RelateToMany(&a, empty), 1000);
    EXPECT_EQ(AllFirsts(r), "");
    EXPECT_TRUE(cap.codes.empty());

    // A null element ends the loop: the pairs before it stay.
    GkTA<Item*> withNull(0, nullptr, 0);
    withNull.Add(&x);
    withNull.Add(nullptr);
    withNull.Add(&y);
    // There is no rollback: x is related before the null is reached and stays, while y after it is
    // never tried.
    EXPECT_EQ(r.RelateToMany(&a, withNull), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
    EXPECT_EQ(Seconds(r, &a), "x");
}

TEST_F(GkRelationTest, RelateToMany)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    GkTA<Item*> list(0, nullptr, 0);
    list.Add(&x);
    list.Add(&y);
    list.Add(&z);
    EXPECT_EQ(r.RelateToMany(&a, list), 1000);
    EXPECT_EQ(Seconds(r, &a), "xyz");

    // Many-to-one with a first that already has its second: the first
    // element fails, reported twice, and nothing is related.
    GkRelation<Body, Item> mo(ctx, GK_RC_MANY_TO_ONE);
    mo.RelatePair(&a, &w);
    EXPECT_TRUE(cap.codes.empty());
    // One report belongs to the refused pair and one to the call that passes the failure on. The
    // loop stops at x, so y and z are not tried.
    EXPECT_EQ(mo.RelateToMany(&a, list), 1001);
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_EQ(Seconds(mo, &a), "w");
    EXPECT_EQ(AllSeconds(mo), "w");
}

TEST_F(GkRelationTest, GetSecondsReplacesTheArrayContents)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    r.RelatePair(&a, &x);
    GkTA<Item*> out(0, nullptr, 0);
    out.Add(&z);
    out.Add(&w);
    r.GetSeconds(&a, out);
    EXPECT_EQ(Names(out), "x");
    out.Add(&z);
    // An object without partners empties the array and does not leave it alone, so z is gone
    // afterwards.
    r.GetSeconds(&b, out);
    EXPECT_EQ(out.GetSize(), 0u);

    GkTA<Body*> firsts(0, nullptr, 0);
    firsts.Add(&d);
    r.GetAllFirsts(firsts);
    EXPECT_EQ(Names(firsts), "a");
}

TEST_F(GkRelationTest, RelationWithinOneClass)
{
    GkRelation<Body, Body> r(ctx, GK_RC_MANY_TO_MANY);
    EXPECT_EQ(r.RelatePair(&a, &b), 1000);
    GkTA<Body*> out(0, nullptr, 0);
    r.GetSeconds(&a, out);
    EXPECT_EQ(Names(out), "b");
    // The two roles are kept apart even when both classes are the same: b is a second of a, but as
    // a first it has no partner.
    r.GetSeconds(&b, out);
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_EQ(r.GetSecond(&b), nullptr);
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(GkRelationTest, RemoveAllDeletesEveryListAndLeavesAReusableRelation)
{
    GkRelation<Body, Item>* r = new (ctx) GkRelation<Body, Item>(ctx, GK_RC_MANY_TO_MANY);
    // Three by three pairs give each of the six objects a list of three partners, so RemoveAll has
    // lists to delete on both sides.
    for (Body* p : {&a, &b, &c})
        for (Item* q : {&x, &y, &z})
            EXPECT_EQ(r->RelatePair(p, q), 1000);
    r->RemoveAll();
    EXPECT_EQ(AllFirsts(*r), "");
    EXPECT_EQ(AllSeconds(*r), "");
    EXPECT_EQ(r->GetSecond(&a), nullptr);
    EXPECT_EQ(Seconds(*r, &a), "");
    long second = -1;
    EXPECT_EQ(MapCounts(*r, second), 0);
    EXPECT_EQ(second, 0);
    // The related objects are untouched and can be related again.
    EXPECT_EQ(a.name, 'a');
    EXPECT_EQ(r->RelatePair(&a, &x), 1000);
    EXPECT_EQ(r->RelatePair(&a, &y), 1000);
    EXPECT_EQ(r->RelatePair(&b, &y), 1000);
    EXPECT_TRUE(cap.codes.empty());
    // The destructor frees the lists made since (the leak check sees any
    // that it misses).
    delete r;
}

TEST_F(GkRelationTest, OneToOneClearsWithoutAskingDeletedPartners)
{
    // The tessellator's pattern: every second is deleted, then the relation
    // is cleared; the dead partners must not be asked for their type.
    GkRelation<Body, Item> r(ctx, GK_RC_ONE_TO_ONE);
    // These items are created in the context because the test deletes them itself, which it could
    // not do with the fixture's members. Their pointers are collected before the deletion, while
    // the relation can still be read.
    Item* p = new (ctx) Item('p');
    Item* q = new (ctx) Item('q');
    r.RelatePair(&a, p);
    r.RelatePair(&b, q);
    GkTA<Item*> seconds(0, nullptr, 0);
    r.GetAllSeconds(seconds);
    EXPECT_EQ(SortedNames(seconds), "pq");
    for (unsigned long i = 0; i < seconds.GetSize(); ++i)
        delete seconds[i];
    r.RemoveAll();
    EXPECT_EQ(AllFirsts(r), "");
}

TEST_F(GkRelationTest, ExhaustionWhileAListIsMadeLeavesThePair)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    r.RelatePair(&a, &x);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(r.RelatePair(&a, &y), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    // The second partner of a needs a list, and the allocation for it fails. The pair must still
    // be whole on both sides: a keeps x, y has no entry, and the pair can be removed normally.
    EXPECT_EQ(r.GetSecond(&a), &x);
    EXPECT_EQ(AllSeconds(r), "x");
    EXPECT_EQ(r.RemovePair(&a, &x), 1000);
}

TEST_F(GkRelationTest, TypeAndDump)
{
    GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
    GkRelation<Body, Body> s(ctx, GK_RC_ONE_TO_ONE);
    EXPECT_EQ(r.GetType(), 12055);
    EXPECT_EQ(s.GetType(), 12055);
    EXPECT_TRUE(r.IsKindOf(12055));
    EXPECT_TRUE(r.IsKindOf(11001));
    EXPECT_FALSE(r.IsKindOf(12040));
    EXPECT_FALSE(r.IsKindOf(12003));

    r.RelatePair(&a, &x);
    r.RelatePair(&b, &x);
    r.Dump();
    ASSERT_FALSE(cap.pieces.empty());
    EXPECT_EQ(cap.pieces[0], "GkRelation\n");
    std::string text = cap.Text();
    // Two firsts share one second, so the maps differ in size and the dump shows which comes
    // first: 2 elements for the firsts, then 1 for the seconds.
    size_t first = text.find("GkMapPtrToPtr with 2 elements  ");
    size_t second = text.find("GkMapPtrToPtr with 1 elements  ");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

// The refusals a test has met.
int g_relationRefusals = 0;
// The callback is a plain function and cannot hold state, so the count is a global that the test
// sets to zero before it registers the function.
void CountRelationRefusal(unsigned long) { ++g_relationRefusals; }

TEST_F(GkRelationTest, DeletedWithNoRoomForItsListOfValues)
{
    // Lists on both sides: a has x and y, x has a and b.
    g_relationRefusals = 0;
    gkos_SetMemoryErrorCallback(CountRelationRefusal);
    {
        GkRelation<Body, Item> r(ctx, GK_RC_MANY_TO_MANY);
        ASSERT_EQ(r.RelatePair(&a, &x), 1000);
        ASSERT_EQ(r.RelatePair(&a, &y), 1000);
        ASSERT_EQ(r.RelatePair(&b, &x), 1000);
        // c and z have one partner each and no list, so the destructor meets single partners and
        // lists in the same relation.
        ASSERT_EQ(r.RelatePair(&c, &z), 1000);
        // The destructor may not throw: its walk for the partner lists gets
        // no room and goes on without one, every list deleted (the leak check
        // of the sanitizer build tells).
        gkos_SetAllocationFailures(1);
    }
    gkos_SetAllocationFailures(0);
    // The callback is global too and is taken out here, so that refusals in later tests do not
    // reach this counter.
    gkos_SetMemoryErrorCallback(nullptr);
    // Exactly one refusal shows that the destructor did ask for memory and was turned down, so the
    // path without the list of values has really run.
    EXPECT_EQ(1, g_relationRefusals);
}

} // namespace
