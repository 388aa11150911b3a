/*
 * Checks scope guards that undo something when a block ends: deleting one object, freeing a block,
 * closing a kernel workspace, deleting an array's elements or restoring a variable. Tracked
 * objects write their id to the fixture's log as they die, so comparing the log after the closing
 * brace shows what was deleted and in which order. The same guards are left by normal exit, by
 * exception and after being disarmed. Objects a guard has let go must be deleted by the test
 * itself. The last tests pin the initial values and copy rules of record types used with the
 * guards.
 */
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkInterface.h"
#include "GkObjDelete.h"
#include "GkObject.h"
#include "GkSurfaceIntersector.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "spx.h"

// A declaration is enough here, because the test below only stores and compares pointers to this
// type.
class GkRegion;

namespace {

// A kernel object that logs its destruction.
class Tracked : public GkObject {
public:
    Tracked(std::vector<int>& log, int id) : m_pLog(&log), m_iId(id) {}
    ~Tracked() override { m_pLog->push_back(m_iId); }

private:
    // Borrowed, not owned: the vector must still exist when the object is destroyed, since the
    // destructor appends to it.
    std::vector<int>* m_pLog;
    int m_iId;
};

// GoogleTest builds a new fixture for each test, so the log starts empty every time. The aliases
// below reuse it under different suite names.
struct GuardFixture : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
    std::vector<int> log;
    // The caller owns the result. Either a guard or an explicit delete has to destroy it, and both
    // leave the id in the log.
    Tracked* Make(int id) { return new (ctx) Tracked(log, id); }
};

// ---- single-object guards ---------------------------------------------------

using ObjDelete = GuardFixture;

TEST_F(ObjDelete, DeletesUnlessCleared)
{
    {
        GkObjDelete guard(Make(1));
    }
    EXPECT_EQ((std::vector<int>{1}), log);

    Tracked* kept = Make(2);
    {
        GkObjDelete guard(kept);
        guard.Clear();
    }
    // The log has not grown, so the cleared guard left object 2 alone. The delete that follows
    // adds the 2 expected at the end of the test.
    EXPECT_EQ((std::vector<int>{1}), log);
    delete kept;

    {
        // A guard on null and a guard never given an object must both do nothing at scope exit.
        GkObjDelete none(nullptr);
        GkObjDelete empty;
    }
    EXPECT_EQ((std::vector<int>{1, 2}), log);
}

TEST_F(ObjDelete, SetObjForgetsTheFirst)
{
    Tracked* first = Make(1);
    {
        GkObjDelete guard(first);
        // Replacing the object does not delete the previous one: the log ends as 2 alone, not 1
        // and 2, and the test still has to delete the first.
        guard.SetObj(Make(2));
    }
    EXPECT_EQ((std::vector<int>{2}), log);
    delete first;
}

TEST_F(ObjDelete, DeletesOnException)
{
    try {
        // Unwinding destroys the guard before the handler is entered, so the id is already logged
        // when the test goes on.
        GkObjDelete guard(Make(7));
        throw std::runtime_error("early");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ((std::vector<int>{7}), log);
}

TEST(MemDelete, FreesBlockUnlessCleared)
{
    GkContext ctx(1000, 200, 200, 200);
    // Leak checking under the sanitizer confirms that the guarded block goes.
    {
        // The guard receives the same pool the block was allocated from, because freeing takes the
        // pool as an argument too.
        GkMemDelete guard(gkos_Calloc(1, 64, ctx.GetMemPool()), ctx.GetMemPool());
    }
    void* block = gkos_Calloc(1, 32, nullptr);
    {
        GkMemDelete guard(block, nullptr);
        guard.Clear();
    }
    static_cast<char*>(block)[0] = 1; // still ours
    gkos_Free(block, nullptr);
    {
        GkMemDelete none(nullptr, ctx.GetMemPool());
    }
}

TEST(SpxStackHandler, ClosesWorkspaceAlsoOnException)
{
    // Raw zeroed storage viewed as the workspace record, aligned for any ordinary type because of
    // the cast. It is declared outside the try block so that it can still be inspected after the
    // handler has gone.
    alignas(std::max_align_t) unsigned char record[1024] = {};
    stacks* workspace = reinterpret_cast<stacks*>(record);
    try {
        GkSpxStackHandler handler(workspace);
        EXPECT_EQ(0, S_count(workspace));
        ASSERT_NE(nullptr, S_alloc(workspace, 0, 100));
        ASSERT_NE(nullptr, S_alloc(workspace, 3, 50));
        EXPECT_EQ(2, S_count(workspace));
        throw std::runtime_error("early");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(0, S_count(workspace));

    {
        // The same record can be opened again after being closed. This time the handler is left by
        // normal exit.
        GkSpxStackHandler handler(workspace);
        S_alloc(workspace, 1, 10);
    }
    EXPECT_EQ(0, S_count(workspace));
}

// ---- array guard ------------------------------------------------------------

using ObjsDelete = GuardFixture;

TEST_F(ObjsDelete, EmptyArrayUntouched)
{
    GkTA<Tracked*> objects(0, nullptr, 0);
    // Gives the empty array storage first, so that the unchanged data pointer below shows the
    // guard neither released nor replaced it.
    objects.SetDataSize(8);
    Tracked** data = objects.GetDataArray();
    {
        GkObjsDelete<Tracked*> guard(&objects);
    }
    EXPECT_EQ(0u, objects.GetSize());
    EXPECT_EQ(data, objects.GetDataArray());
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjsDelete, DeletesInIndexOrderSkippingNulls)
{
    GkTA<Tracked*> objects(0, nullptr, 0);
    {
        // The guard is armed while the array is still empty, so it has to read the contents at
        // scope exit, not at construction. Ids 3, 1, 2 tell index order apart from sorted order
        // (1, 2, 3) and from reverse order (2, 1, 3).
        GkObjsDelete<Tracked*> guard(&objects);
        objects.Add(Make(3));
        objects.Add(nullptr);
        objects.Add(Make(1));
        objects.Add(nullptr);
        objects.Add(Make(2));
    }
    EXPECT_EQ((std::vector<int>{3, 1, 2}), log);
    EXPECT_EQ(0u, objects.GetSize());
    EXPECT_NE(nullptr, objects.GetDataArray()); // buffer kept for the array itself
}

TEST_F(ObjsDelete, ClearLeavesElements)
{
    GkTA<Tracked*> objects(0, nullptr, 0);
    {
        GkObjsDelete<Tracked*> guard(&objects);
        objects.Add(Make(1));
        objects.Add(Make(2));
        guard.Clear();
    }
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(2u, objects.GetSize());
    {
        GkObjsDelete<Tracked*> guard;
        guard.SetArray(&objects); // armed again
    }
    EXPECT_EQ((std::vector<int>{1, 2}), log);
}

TEST_F(ObjsDelete, OnlyTheLastArraySet)
{
    GkTA<Tracked*> first(0, nullptr, 0);
    GkTA<Tracked*> second(0, nullptr, 0);
    first.Add(Make(1));
    second.Add(Make(2));
    {
        GkObjsDelete<Tracked*> unarmed;
    }
    EXPECT_TRUE(log.empty());
    {
        GkObjsDelete<Tracked*> guard(&first);
        // Retargeting drops the first array without touching its elements: object 2 dies and
        // object 1 stays in place.
        guard.SetArray(&second);
    }
    EXPECT_EQ((std::vector<int>{2}), log);
    EXPECT_EQ(1u, first.GetSize());
    {
        GkObjsDelete<Tracked*> guard(&first);
        // Setting a null array disarms the guard, which leaves the element for the test to delete.
        guard.SetArray(nullptr);
    }
    EXPECT_EQ(1u, first.GetSize());
    delete first[0];
}

TEST_F(ObjsDelete, ReadOnlyPointerStillDeletes)
{
    GkTA<Tracked*> objects(0, nullptr, 0);
    objects.Add(Make(5));
    // The guard accepts a pointer to a const array, yet still deletes the elements and sets the
    // array's size to 0.
    const GkTA<Tracked*>* view = &objects;
    {
        GkObjsDelete<Tracked*> guard(view);
    }
    EXPECT_EQ((std::vector<int>{5}), log);
    EXPECT_EQ(0u, objects.GetSize());
}

TEST_F(ObjsDelete, ExceptionDeletesAsReturnDoes)
{
    // The array starts on four slots of caller storage, and the two added elements fit into them.
    // The buffer is declared first so that it outlives the array.
    Tracked* buffer[4];
    GkTA<Tracked*> objects(4, buffer, 0);
    try {
        GkObjsDelete<Tracked*> guard(&objects);
        objects.Add(Make(1));
        objects.Add(Make(2));
        throw std::runtime_error("early");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ((std::vector<int>{1, 2}), log);
    EXPECT_EQ(0u, objects.GetSize());
}

// The element classes without a virtual destructor are deleted to the general
// heap; the sanitizer's leak check confirms that their members go with them.
TEST(ObjsDeleteElementKinds, RecordsAndContexts)
{
    {
        // Array and guard share a scope here, so their order matters: locals are destroyed in
        // reverse, and the guard must run while the array still exists.
        GkTA<GkBlendSection*> sections(0, nullptr, 0);
        GkObjsDelete<GkBlendSection*> guard(&sections);
        sections.Add(new GkBlendSection());
        sections.Add(new GkBlendSection());
    }
    {
        GkTA<GkTsectPnt*> points(0, nullptr, 0);
        GkObjsDelete<GkTsectPnt*> guard(&points);
        points.Add(new GkTsectPnt());
    }
    {
        GkTA<CFilletSet*> sets(0, nullptr, 0);
        GkObjsDelete<CFilletSet*> guard(&sets);
        CFilletSet* set = new CFilletSet();
        set->Radii.Add(2.0);
        set->Parameters.Add(0.5);
        set->Targets.Add(CFilletTarget());
        sets.Add(set);
        sets.Add(nullptr);
    }
    {
        GkTA<GkContext const*> contexts(0, nullptr, 0);
        // The elements are pointers to const, which does not prevent deletion in C++.
        GkObjsDelete<GkContext const*> guard(&contexts);
        contexts.Add(new GkContext(1000, 200, 200, 200));
    }
}

// ---- temporary value --------------------------------------------------------

TEST(TemporaryChangeValue, RestoresInReverseOrder)
{
    int flag = 0;
    {
        // Each guard saves the value it finds. The flag goes 0, 1, 2, 5, returns to 1 when the
        // inner guard ends, becomes 9, and returns to 0 when the outer one ends.
        GkTemporaryChangeValue<int> outer(flag, 1);
        EXPECT_EQ(1, flag);
        {
            GkTemporaryChangeValue<int> inner(flag, 2);
            EXPECT_EQ(2, flag);
            flag = 5;
        }
        EXPECT_EQ(1, flag);
        flag = 9; // changes inside the scope are undone
    }
    EXPECT_EQ(0, flag);
}

TEST(TemporaryChangeValue, RestoresOnException)
{
    unsigned long depth = 3;
    try {
        GkTemporaryChangeValue<unsigned long> guard(depth, depth + 1);
        EXPECT_EQ(4u, depth);
        throw std::runtime_error("early");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(3u, depth);
}

TEST(TemporaryChangeValue, FullDoubleAndPointerOnly)
{
    // This sum is not exactly the double nearest 0.3, so the exact comparison below would catch a
    // restore that recomputed the value or passed it through a narrower type.
    double scale = 0.1 + 0.2;
    double const before = scale;
    {
        GkTemporaryChangeValue<double> guard(scale, scale * 1e-7);
    }
    EXPECT_EQ(before, scale); // every bit

    GkRegion* region = reinterpret_cast<GkRegion*>(&scale); // never dereferenced
    {
        GkTemporaryChangeValue<GkRegion*> guard(region, nullptr);
        EXPECT_EQ(nullptr, region);
    }
    EXPECT_EQ(reinterpret_cast<GkRegion*>(&scale), region);
}

// ---- records the guard deletes ------------------------------------------------

TEST(GuardedRecords, TsectPntStartsCleared)
{
    GkTsectPnt p;
    EXPECT_EQ(nullptr, p.m_pNext);
    EXPECT_EQ(nullptr, p.m_pPrev);
    EXPECT_EQ(0, p.m_lPointType);
    EXPECT_EQ(0.0, p.m_vDerivs[1][2][2].z);
    EXPECT_EQ(0.0, p.m_vUV[1][1].y);
    EXPECT_EQ(0.0, p.m_dLawParams[3]);
    EXPECT_EQ(0, p.m_lLawData[1]);
}

TEST(GuardedRecords, FilletTargetCopiesLeaveTagAttribute)
{
    // Made-up addresses serve as distinguishable markers; the test only compares them.
    GkAttribute* tagA = reinterpret_cast<GkAttribute*>(0x1000); // never dereferenced
    GkAttribute* tagB = reinterpret_cast<GkAttribute*>(0x2000);
    CFilletTarget source;
    EXPECT_EQ(nullptr, source.TagAttribute);
    EXPECT_EQ(1.0, source.EndLaw);
    source.TagAttribute = tagA;
    source.ObjectType = 1;
    source.EdgeIndex = 17;
    source.VertexIndex = 4;
    source.SelectionPoint = GkVector3d(1.0, 2.0, 3.0);
    source.StartLaw = 0.25;
    source.EndLaw = 0.75;

    // Copy construction takes the other fields but leaves the tag null, although the source holds
    // tagA.
    CFilletTarget copy(source);
    EXPECT_EQ(nullptr, copy.TagAttribute);
    EXPECT_EQ(17u, copy.EdgeIndex);
    EXPECT_EQ(4u, copy.VertexIndex);
    EXPECT_EQ(3.0, copy.SelectionPoint.z);
    EXPECT_EQ(0.75, copy.EndLaw);

    CFilletTarget target;
    target.TagAttribute = tagB;
    target = source;
    // Assignment differs from copy construction: the target keeps the tag it already had, neither
    // taking the source's nor becoming null.
    EXPECT_EQ(tagB, target.TagAttribute);
    EXPECT_EQ(1, target.ObjectType);
    EXPECT_EQ(0.25, target.StartLaw);

    CFilletSet set;
    EXPECT_EQ(1, set.Active);
    EXPECT_EQ(1.5, set.BlendScale);
    EXPECT_EQ(nullptr, set.SelectionGroup);
}

} // namespace
