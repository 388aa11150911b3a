// The voxel grid: addresses, filing, box queries and rays walked voxel by voxel,
// and walks of known reach that leave what they cannot meet for later ones.

#include "support/GkTestSupport.h"

#include "GkContext.h"
#include "GkCacheMgr.h"
#include "GkGrid.h"
#include "GkPlane.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

GkExtent3d Box(GkVector3d const& a, GkVector3d const& b)
{
    GkExtent3d box(a);
    box.AddPoint3d(b);
    return box;
}

class GkGridTest : public ::testing::Test {
protected:
    std::unique_ptr<GkGrid> Make(GkExtent3d const& box, unsigned long nx, unsigned long ny, unsigned long nz)
    {
        unsigned long counts[3] = {nx, ny, nz};
        return std::unique_ptr<GkGrid>(new (ctx) GkGrid(box, counts));
    }

    // Every element a walk reports, in order, stepping to the end.
    std::vector<void*> Walk(GkGrid& grid, GkVector3d const& from, GkVector3d const& direction)
    {
        std::vector<void*> seen;
        int miss = 0;
        EXPECT_EQ(1000, grid.Setup3DDDA(from, direction, miss));
        if (miss)
            return seen;
        GkSArray<GkGridElement*> hits(ctx);
        GkTA<double> entries(ctx), exits(ctx);
        for (int done = 0, guard = 0; !done && guard < 1000; ++guard) {
            EXPECT_EQ(1000, grid.Step3DDDA(1e20, done, nullptr, hits, entries, exits));
            for (unsigned long i = 0; i < hits.GetSize(); ++i)
                seen.push_back(hits[i]->m_pData);
        }
        return seen;
    }

    GkContext ctx{1000, 200, 200, 200};
    int a = 0, b = 0, c = 0;
};

TEST_F(GkGridTest, AddressesAndOutsideFlags)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 4, 4, 4);
    ASSERT_TRUE(grid->IsValid());
    struct Case {
        GkVector3d p;
        long i, j, k;
        int outside;
    } const table[] = {
        {GkVector3d(0.5, 0.5, 0.5), 0, 0, 0, 0},
        {GkVector3d(4, 4, 4), 3, 3, 3, 0}, // the max face falls in the last voxel
        {GkVector3d(1, 2.5, 3.999), 1, 2, 3, 0},
        {GkVector3d(-1, 2.5, 5), 0, 2, 3, 1},
        {GkVector3d(1e300, -1e300, 2), 3, 0, 2, 1},
    };
    for (Case const& t : table) {
        long index[3] = {-9, -9, -9};
        int outside = -1;
        ASSERT_EQ(1000, grid->GetVoxelAddress(t.p, index, outside));
        EXPECT_EQ(t.i, index[0]);
        EXPECT_EQ(t.j, index[1]);
        EXPECT_EQ(t.k, index[2]);
        EXPECT_EQ(t.outside, outside);
    }
    long index[3] = {1, 2, 3};
    GkExtent3d const voxel = grid->GetVoxelBBox(index);
    EXPECT_NEAR(0.0, (voxel.GetMin() - GkVector3d(1, 2, 3)).Length(), 1e-12);
    EXPECT_NEAR(0.0, (voxel.GetMax() - GkVector3d(2, 3, 4)).Length(), 1e-12);
}

TEST_F(GkGridTest, RaySetUpAndMiss)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 4, 4, 4);
    int miss = -1;
    ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1, 0.5, 0.5), GkVector3d(2, 0, 0), miss));
    EXPECT_EQ(0, miss);
    EXPECT_NEAR(1.0, grid->m_dEntry, 1e-12);
    EXPECT_EQ(0, grid->m_lCurrent[0]);
    EXPECT_EQ(0, grid->m_lCurrent[1]);
    EXPECT_EQ(0, grid->m_lCurrent[2]);
    EXPECT_NEAR(2.0, grid->m_sNextCrossing.x, 1e-12);
    EXPECT_EQ(1e20, grid->m_sNextCrossing.y);
    EXPECT_NEAR(1.0, grid->m_sSpacing.x, 1e-12);
    EXPECT_EQ(1, grid->m_lStep[0]);
    EXPECT_EQ(4, grid->m_lStop[0]);
    // Backwards from inside: the entry lies behind the origin, at the voxel's face.
    ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(2.5, 1.5, 0.5), GkVector3d(-1, 0, 0), miss));
    EXPECT_EQ(0, miss);
    EXPECT_NEAR(-0.5, grid->m_dEntry, 1e-12);
    EXPECT_EQ(-1, grid->m_lStep[0]);
    EXPECT_EQ(-1, grid->m_lStop[0]);
    EXPECT_NEAR(0.5, grid->m_sNextCrossing.x, 1e-12);

    ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1, 10, 0.5), GkVector3d(1, 0, 0), miss));
    EXPECT_EQ(1, miss);
    ReportCapture reports;
    EXPECT_EQ(1001, grid->Setup3DDDA(GkVector3d(-1, 1, 1), GkVector3d(0, 0, 0), miss));
}

TEST_F(GkGridTest, TiesStepZThenY)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 4, 4, 4);
    // One element over the whole box makes the first step stop after one voxel.
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4))));
    struct Case {
        GkVector3d direction;
        long i, j, k;
    } const table[] = {
        {GkVector3d(1, 1, 1), 0, 0, 1},   // three-way tie: z
        {GkVector3d(1, 1, 0.5), 0, 1, 0}, // x and y tie: y
        {GkVector3d(1, 0.5, 0.5), 1, 0, 0},
    };
    for (Case const& t : table) {
        int miss = 0, done = 0;
        // Along a line through the grid's corner.
        ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(0, 0, 0) - t.direction, t.direction, miss));
        ASSERT_EQ(0, miss);
        GkSArray<GkGridElement*> hits(ctx);
        GkTA<double> entries(ctx), exits(ctx);
        ASSERT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
        ASSERT_EQ(1ul, hits.GetSize());
        EXPECT_EQ(t.i, grid->m_lCurrent[0]);
        EXPECT_EQ(t.j, grid->m_lCurrent[1]);
        EXPECT_EQ(t.k, grid->m_lCurrent[2]);
    }
}

TEST_F(GkGridTest, HitsOncePerWalkSortedByEntry)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(10, 10, 10)), 1, 1, 1);
    // Added far first; met near first.
    ASSERT_EQ(1000, grid->AddElement(&c, Box(GkVector3d(7, 4, 4), GkVector3d(8, 6, 6))));
    ASSERT_EQ(1000, grid->AddElement(&b, Box(GkVector3d(4, 4, 4), GkVector3d(5, 6, 6))));
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(1, 4, 4), GkVector3d(2, 6, 6))));
    int miss = 0, done = 0;
    ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1, 5, 5), GkVector3d(1, 0, 0), miss));
    GkSArray<GkGridElement*> hits(ctx);
    GkTA<double> entries(ctx), exits(ctx);
    ASSERT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
    ASSERT_EQ(3ul, hits.GetSize());
    EXPECT_EQ(&a, hits[0]->m_pData);
    EXPECT_EQ(&b, hits[1]->m_pData);
    EXPECT_EQ(&c, hits[2]->m_pData);
    EXPECT_NEAR(2.0, entries[0], 1e-12);
    EXPECT_NEAR(5.0, entries[1], 1e-12);
    EXPECT_NEAR(8.0, entries[2], 1e-12);
    EXPECT_NEAR(9.0, exits[2], 1e-12);
    // The limit keeps back what starts beyond it.
    ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1, 5, 5), GkVector3d(1, 0, 0), miss));
    ASSERT_EQ(1000, grid->Step3DDDA(6.0, done, nullptr, hits, entries, exits));
    EXPECT_EQ(2ul, hits.GetSize());

    // An element across many voxels is reported once per walk.
    auto fine = Make(Box(GkVector3d(0, 0, 0), GkVector3d(10, 10, 10)), 10, 10, 10);
    ASSERT_EQ(1000, fine->AddElement(&a, Box(GkVector3d(0.5, 4.5, 4.5), GkVector3d(9.5, 5.5, 5.5))));
    std::vector<void*> const seen = Walk(*fine, GkVector3d(-1, 5, 5), GkVector3d(1, 0, 0));
    EXPECT_EQ(1u, seen.size());
    EXPECT_EQ(1u, Walk(*fine, GkVector3d(11, 5, 5), GkVector3d(-1, 0, 0)).size()); // and again on a new walk
}

TEST_F(GkGridTest, ElementsCarryTheStampOfTheWalkThatReturnedThem)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(10, 10, 10)), 5, 5, 5);
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(1, 4, 4), GkVector3d(2, 6, 6))));
    ASSERT_EQ(1000, grid->AddElement(&b, Box(GkVector3d(4, 4, 4), GkVector3d(9, 6, 6))));
    ASSERT_EQ(1000, grid->AddElement(&c, Box(GkVector3d(4, 8, 4), GkVector3d(5, 9, 6))));
    GkSArray<GkGridElement*> hits(ctx);
    GkTA<double> entries(ctx), exits(ctx);
    // Each ray's elements, with the stamps they carry once it is walked.
    auto walk = [&](GkVector3d const& from, GkVector3d const& direction) {
        std::vector<GkGridElement*> met;
        int miss = 0;
        EXPECT_EQ(1000, grid->Setup3DDDA(from, direction, miss));
        for (int done = 0, guard = 0; !miss && !done && guard < 100; ++guard) {
            EXPECT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
            for (unsigned long i = 0; i < hits.GetSize(); ++i)
                met.push_back(hits[i]);
        }
        return met;
    };
    std::vector<GkGridElement*> const first = walk(GkVector3d(-1, 5, 5), GkVector3d(1, 0, 0));
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(&a, first[0]->m_pData);
    EXPECT_EQ(&b, first[1]->m_pData);
    unsigned long const stamp = first[0]->m_ulStamp;
    EXPECT_NE(0ul, stamp);
    EXPECT_EQ(stamp, first[1]->m_ulStamp);
    // A later walk stamps what it returns, and only that.
    std::vector<GkGridElement*> const second = walk(GkVector3d(4.5, -1, 5), GkVector3d(0, 1, 0));
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ(&b, second[0]->m_pData);
    EXPECT_EQ(&c, second[1]->m_pData);
    EXPECT_NE(stamp, second[0]->m_ulStamp);
    EXPECT_EQ(second[0]->m_ulStamp, second[1]->m_ulStamp);
    EXPECT_EQ(stamp, first[0]->m_ulStamp);
}

TEST_F(GkGridTest, BoxQueriesDoNotHideElementsFromWalks)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 4, 4, 4);
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(0.5, 0.5, 0.5), GkVector3d(3.5, 1.5, 1.5))));
    ASSERT_EQ(1000, grid->AddElement(&b, Box(GkVector3d(2.5, 2.5, 2.5), GkVector3d(3.5, 3.5, 3.5))));
    GkTA<GkPolyEdge*> found(ctx);
    grid->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(4, 2, 2)), found);
    ASSERT_EQ(1ul, found.GetSize()); // once, though it spans three voxels
    EXPECT_EQ((void*)&a, (void*)found[0]);
    // The first walk after the query still meets the element.
    EXPECT_EQ(1u, Walk(*grid, GkVector3d(-1, 1, 1), GkVector3d(1, 0, 0)).size());
    grid->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), found);
    EXPECT_EQ(2ul, found.GetSize());
}

// The voxels' element lists, read after walks that never needed them and
// again after more filings: each voxel lists exactly the elements whose
// boxes reach it, in filing order, as many as it holds.
TEST_F(GkGridTest, VoxelListsHoldTheirElementsInFilingOrderWhenRead)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 4, 4, 4);
    int own[8] = {};
    GkExtent3d const low = Box(GkVector3d(0.1, 0.1, 0.1), GkVector3d(1.9, 1.9, 1.9)); // voxels 0..1
    GkExtent3d const high = Box(GkVector3d(1.1, 1.1, 1.1), GkVector3d(2.9, 2.9, 2.9)); // voxels 1..2
    ASSERT_EQ(1000, grid->AddElement(&own[0], low));
    ASSERT_EQ(1000, grid->AddElement(&own[1], high));
    EXPECT_EQ(2u, Walk(*grid, GkVector3d(-1, 1.5, 1.5), GkVector3d(1, 0, 0)).size());
    auto listed = [&](long x, long y, long z) {
        long index[3] = {x, y, z};
        std::vector<void*> data;
        GkVoxel const* voxel = grid->GetVoxel(index);
        EXPECT_NE(nullptr, voxel);
        for (unsigned long e = 0; voxel && voxel->m_pElements && e < voxel->m_pElements->GetSize(); ++e)
            data.push_back((*voxel->m_pElements)[e]->m_pData);
        return data;
    };
    EXPECT_EQ((std::vector<void*>{&own[0], &own[1]}), listed(1, 1, 1));
    EXPECT_EQ((std::vector<void*>{&own[0]}), listed(0, 1, 0));
    EXPECT_EQ((std::vector<void*>{&own[1]}), listed(2, 2, 1));
    EXPECT_TRUE(listed(3, 3, 3).empty());
    // Filed after the first read: in the lists at once, after the others,
    // also past a list's own room.
    for (int i = 2; i < 8; ++i)
        ASSERT_EQ(1000, grid->AddElement(&own[i], i % 2 ? high : low));
    EXPECT_EQ((std::vector<void*>{&own[0], &own[1], &own[2], &own[3], &own[4], &own[5], &own[6], &own[7]}),
              listed(1, 1, 1));
    EXPECT_EQ((std::vector<void*>{&own[0], &own[2], &own[4], &own[6]}), listed(0, 0, 1));
    GkSArray<GkVoxel*> voxels(ctx);
    ASSERT_EQ(1000, grid->FindVoxelsInBox(Box(GkVector3d(2.2, 2.2, 2.2), GkVector3d(2.8, 2.8, 2.8)), voxels));
    ASSERT_EQ(1ul, voxels.GetSize());
    ASSERT_TRUE(voxels[0]->m_pElements);
    EXPECT_EQ(4ul, voxels[0]->m_pElements->GetSize());
}

TEST_F(GkGridTest, FlatBoxAndFailedConstruction)
{
    // All in the plane z = 1: no axis divides by zero.
    auto flat = Make(Box(GkVector3d(0, 0, 1), GkVector3d(4, 4, 1)), 4, 4, 2);
    ASSERT_TRUE(flat->IsValid());
    long index[3] = {-9, -9, -9};
    int outside = -1;
    ASSERT_EQ(1000, flat->GetVoxelAddress(GkVector3d(1.5, 2.5, 1), index, outside));
    EXPECT_EQ(1, index[0]);
    EXPECT_EQ(2, index[1]);
    EXPECT_EQ(0, index[2]);
    EXPECT_EQ(0, outside);
    ASSERT_EQ(1000, flat->AddElement(&a, Box(GkVector3d(1.2, 2.2, 1), GkVector3d(1.8, 2.8, 1))));
    GkTA<GkPolyEdge*> found(ctx);
    flat->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 2)), found);
    EXPECT_EQ(1ul, found.GetSize());
    std::vector<void*> const seen = Walk(*flat, GkVector3d(1.5, 2.5, 0), GkVector3d(0, 0, 1));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(&a, seen[0]);

    // A grid whose voxels could not be allocated refuses everything.
    ReportCapture reports;
    unsigned long counts[3] = {4, 4, 4};
    void* block = GkObject::operator new(sizeof(GkGrid), ctx); // carries the context
    gkos_SetAllocationFailures(1);
    std::unique_ptr<GkGrid> broken(::new (block) GkGrid(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), counts));
    gkos_SetAllocationFailures(0);
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->IsValid());
    EXPECT_EQ(1001, broken->AddElement(&a, Box(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1))));
    int miss = 0;
    EXPECT_EQ(1001, broken->Setup3DDDA(GkVector3d(-1, 1, 1), GkVector3d(1, 0, 0), miss));
    GkSArray<GkVoxel*> voxels(ctx);
    EXPECT_EQ(1001, broken->FindVoxelsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)), voxels));
    broken->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), found);
    EXPECT_EQ(0ul, found.GetSize());
}

TEST_F(GkGridTest, BaseHierarchyElementHasNothingToExpand)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 4, 4)), 2, 2, 2);
    GkHierarchyElement* h = new (ctx) GkHierarchyElement(0.1);
    ASSERT_EQ(1000, grid->AddHierarchyElement(h, Box(GkVector3d(1, 1, 1), GkVector3d(3, 3, 3)))); // the grid owns it
    EXPECT_NEAR(0.9, h->m_sElement.m_sBox.GetMin().x, 1e-12);
    EXPECT_EQ(h, h->m_sElement.m_pData);
    ReportCapture reports;
    EXPECT_EQ(1001, h->ExpandHierarchy(grid.get()));
    // A walk expands it once and goes on.
    EXPECT_EQ(0u, Walk(*grid, GkVector3d(-1, 2, 2), GkVector3d(1, 0, 0)).size());
    EXPECT_EQ(1, h->m_bExpanded);
}

} // namespace

namespace {

TEST_F(GkGridTest, SurfaceHierarchyExpandsIntoPatchBoxesOnFirstVisit)
{
    // The unit square at z = 0.5 as a plane with its own surface cache.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1.0, 1.0), GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    std::unique_ptr<GkSurface> owned(plane);
    GkCacheObj* cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, plane);
    ASSERT_NE(nullptr, cache);
    ASSERT_TRUE(cache->IsKindOf(15100));
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)), 2, 2, 2);
    GkSurfaceHierarchyElement* h =
        new (ctx) GkSurfaceHierarchyElement(plane, static_cast<GkSurfaceCache*>(cache), 1e-6);
    ASSERT_EQ(1000, grid->AddHierarchyElement(h, Box(GkVector3d(0, 0, 0.5), GkVector3d(1, 1, 0.5))));
    EXPECT_EQ(0, h->m_bExpanded);
    GkTA<GkPolyEdge*> found(ctx);
    grid->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)), found);
    EXPECT_EQ(0ul, found.GetSize()); // nothing filed before a walk reaches it
    // Straight down through the plane: the patch boxes are met once.
    std::vector<void*> const seen = Walk(*grid, GkVector3d(0.3, 0.3, 2), GkVector3d(0, 0, -1));
    EXPECT_EQ(1, h->m_bExpanded);
    ASSERT_GE(seen.size(), 1u);
    for (void* node : seen) {
        GkTreeNode const* patchNode = static_cast<GkTreeNode*>(node);
        EXPECT_EQ(GK_PATCH_NODE, patchNode->m_lKind);
        // The patch carries the plane's point, partials and normal at the
        // middle of its parameter box.
        GkBezierPatch const* patch = static_cast<GkBezierPatch const*>(patchNode->m_pObject);
        ASSERT_NE(nullptr, patch);
        GkExtent2d const& uv = patch->m_sUVBox;
        GkVector2d const middle = 0.5 * (uv.GetMin() + uv.GetMax());
        GkVector3d derivs[4];
        ASSERT_EQ(1000, plane->Evaluate(middle, 1, 1, 1, 1, 0, derivs));
        ASSERT_NE(nullptr, patch->m_pSide);
        GkPatchMiddle const& m = patch->GetMiddle();
        EXPECT_EQ(&m, &patch->m_pSide->m_sMiddle);
        EXPECT_NEAR(0.0, (m.m_sMidPoint - GkVector3d(middle.x, middle.y, 0.5)).Length(), 1e-12);
        EXPECT_NEAR(0.0, (m.m_sMidDerivU - derivs[2]).Length(), 1e-12);
        EXPECT_NEAR(0.0, (m.m_sMidDerivV - derivs[1]).Length(), 1e-12);
        EXPECT_NEAR(0.0, (m.m_sMidNormal - GkVector3d(0, 0, 1)).Length(), 1e-12);
        // Its cone of normals, asked once it is filed, is the plane's normal
        // alone: it holds a direction square to x, none square to z.
        GkPolarBox* cone = const_cast<GkBezierPatch*>(patch)->GetPolarBox(patchNode);
        ASSERT_NE(nullptr, cone);
        EXPECT_TRUE(cone->HasPerpendicularToVector(GkVector3d(1, 0, 0)));
        EXPECT_FALSE(cone->HasPerpendicularToVector(GkVector3d(0, 0, 1)));
        EXPECT_EQ(1, patch->m_bPolarBoxValid);
    }
    grid->GetObjectsInBox(Box(GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)), found);
    EXPECT_EQ(seen.size(), found.GetSize());
}

} // namespace

namespace {

// A hierarchy element that files fixed boxes when it is expanded, some of
// them reaching back into voxels a walk has passed already.
class FixedHierarchy : public GkHierarchyElement {
public:
    FixedHierarchy(std::vector<GkExtent3d> boxes, std::vector<int>* payloads)
        : GkHierarchyElement(0.0), m_boxes(std::move(boxes)), m_payloads(payloads)
    {
    }
    long ExpandHierarchy(GkGrid* grid) override
    {
        m_bExpanded = 1;
        for (GkExtent3d const& box : m_boxes) {
            m_payloads->push_back(0);
            long const status = grid->AddElement(&m_payloads->back(), box);
            if (status != 1000)
                return status;
        }
        return 1000;
    }

private:
    std::vector<GkExtent3d> m_boxes;
    std::vector<int>* m_payloads; // reserved by the caller: the addresses stay
};

struct StepRecord {
    void* data;
    double entry, exit;
    bool operator==(StepRecord const& o) const { return data == o.data && entry == o.entry && exit == o.exit; }
};

// The walk's rule followed literally on the grid's own voxel lists: in
// every voxel expand what is not expanded, then take each element not yet
// returned whose sphere and box the line meets within the step's limit,
// sorted by entry (ties in filing order); step across the nearest boundary.
std::vector<std::vector<StepRecord>> WalkByTheRule(GkGrid& grid, GkVector3d const& from, GkVector3d const& direction,
                                                   std::vector<double> const& limits)
{
    std::vector<std::vector<StepRecord>> steps;
    int miss = 0;
    if (grid.Setup3DDDA(from, direction, miss) != 1000 || miss)
        return steps;
    GkVector3d const O = grid.m_sOrigin, D = grid.m_sDirection;
    long current[3] = {grid.m_lCurrent[0], grid.m_lCurrent[1], grid.m_lCurrent[2]};
    double next[3] = {grid.m_sNextCrossing.x, grid.m_sNextCrossing.y, grid.m_sNextCrossing.z};
    double const spacing[3] = {grid.m_sSpacing.x, grid.m_sSpacing.y, grid.m_sSpacing.z};
    std::vector<GkGridElement*> returned;
    for (size_t s = 0; s < limits.size(); ++s) {
        std::vector<StepRecord> hits;
        for (;;) {
            GkVoxel* voxel = grid.GetVoxel(current);
            if (!voxel) {
                steps.push_back(hits);
                return steps;
            }
            for (int again = 1; again && voxel->m_pHierarchyElements;) {
                again = 0;
                for (unsigned long i = 0; i < voxel->m_pHierarchyElements->GetSize(); ++i) {
                    GkHierarchyElement* h = (*voxel->m_pHierarchyElements)[i];
                    if (!h->m_bExpanded) {
                        h->ExpandHierarchy(&grid);
                        h->m_bExpanded = again = 1;
                    }
                }
            }
            for (unsigned long e = 0; voxel->m_pElements && e < voxel->m_pElements->GetSize(); ++e) {
                GkGridElement* element = (*voxel->m_pElements)[e];
                if (std::find(returned.begin(), returned.end(), element) != returned.end())
                    continue;
                GkVector3d const c = element->m_sCentre;
                GkVector3d const foot = O + ((c - O).Dot(D)) * D;
                if ((foot - c).LengthSquared() > element->m_dRadius * element->m_dRadius)
                    continue;
                unsigned long count = 0;
                double t0 = 0.0, t1 = 0.0;
                EXPECT_EQ(1000, element->m_sBox.IntersectLine(O, D, count, t0, t1));
                double const entry = std::fmin(t0, t1), exit = std::fmax(t0, t1);
                if (!count || exit < -1e-12 || entry > limits[s])
                    continue;
                returned.push_back(element);
                size_t at = hits.size();
                while (at > 0 && hits[at - 1].entry > entry)
                    --at;
                hits.insert(hits.begin() + (long)at, StepRecord{element->m_pData, entry, exit});
            }
            int const axis = (next[0] < next[1] && next[0] < next[2]) ? 0 : (next[1] < next[2] ? 1 : 2);
            current[axis] += grid.m_lStep[axis];
            next[axis] += spacing[axis];
            if (current[axis] == grid.m_lStop[axis]) {
                steps.push_back(hits);
                return steps;
            }
            if (!hits.empty())
                break;
        }
        steps.push_back(hits);
    }
    return steps;
}

std::vector<std::vector<StepRecord>> WalkByTheGrid(GkGrid& grid, GkContext& ctx, GkVector3d const& from,
                                                   GkVector3d const& direction, std::vector<double> const& limits)
{
    std::vector<std::vector<StepRecord>> steps;
    int miss = 0;
    if (grid.Setup3DDDA(from, direction, miss) != 1000 || miss)
        return steps;
    GkSArray<GkGridElement*> hits(ctx);
    GkTA<double> entries(ctx), exits(ctx);
    for (size_t s = 0; s < limits.size(); ++s) {
        int done = 0;
        EXPECT_EQ(1000, grid.Step3DDDA(limits[s], done, nullptr, hits, entries, exits));
        std::vector<StepRecord> step;
        for (unsigned long i = 0; i < hits.GetSize(); ++i)
            step.push_back(StepRecord{hits[i]->m_pData, entries[i], exits[i]});
        steps.push_back(step);
        if (done)
            break;
    }
    return steps;
}

// The walk of the grid under test (got) against its twin's walk by the rule
// (expected), step by step. The expansions' payloads differ between the
// grids: they are compared by place, the caller's own data first.
static void CompareWalksByPlace(std::vector<std::vector<StepRecord>> const& expected,
                                std::vector<std::vector<StepRecord>> const& got, std::vector<int> const& own,
                                std::vector<int> const (&payloads)[2], std::string const& label, size_t& compared)
{
    ASSERT_EQ(expected.size(), got.size()) << label;
    auto place = [&](void* data, int g) -> long {
        int const* p = static_cast<int const*>(data);
        if (p >= own.data() && p < own.data() + own.size())
            return p - own.data();
        return 1000 + (p - payloads[g].data());
    };
    for (size_t s = 0; s < got.size(); ++s) {
        ASSERT_EQ(expected[s].size(), got[s].size()) << label << " step " << s;
        for (size_t k = 0; k < got[s].size(); ++k) {
            EXPECT_EQ(place(expected[s][k].data, 1), place(got[s][k].data, 0));
            EXPECT_EQ(expected[s][k].entry, got[s][k].entry);
            EXPECT_EQ(expected[s][k].exit, got[s][k].exit);
            ++compared;
        }
    }
}

// A long row of voxels, mostly empty, and elements whose later voxels a walk
// enters from a side they do not begin on: each element is met once, in the
// voxel where the walk first reaches it, with its exact entry and exit, and
// the walk steps through every voxel between to the grid's end.
TEST_F(GkGridTest, WalksCrossEmptyVoxelsToTheElementsBeyond)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(20, 1, 1)), 20, 1, 1);
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(2.5, 0.25, 0.25), GkVector3d(5.5, 0.75, 0.75))));
    ASSERT_EQ(1000, grid->AddElement(&b, Box(GkVector3d(9.25, 0.25, 0.25), GkVector3d(9.75, 0.75, 0.75))));
    ASSERT_EQ(1000, grid->AddElement(&c, Box(GkVector3d(15.5, 0.25, 0.25), GkVector3d(16.5, 0.75, 0.75))));
    struct Met {
        void* data;
        double entry, exit;
        long next; // the voxel the walk has stepped to when it hands the element out
    };
    struct Case {
        GkVector3d from, direction;
        Met met[3];
    } const table[] = {
        {GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0), {{&a, 3.5, 6.5, 3}, {&b, 10.25, 10.75, 10}, {&c, 16.5, 17.5, 16}}},
        {GkVector3d(21, 0.5, 0.5), GkVector3d(-1, 0, 0), {{&c, 4.5, 5.5, 15}, {&b, 11.25, 11.75, 8}, {&a, 15.5, 18.5, 4}}},
    };
    for (Case const& t : table) {
        int miss = 0;
        ASSERT_EQ(1000, grid->Setup3DDDA(t.from, t.direction, miss));
        ASSERT_EQ(0, miss);
        GkSArray<GkGridElement*> hits(ctx);
        GkTA<double> entries(ctx), exits(ctx);
        std::vector<Met> got;
        int done = 0;
        for (int guard = 0; !done && guard < 100; ++guard) {
            ASSERT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
            for (unsigned long i = 0; i < hits.GetSize(); ++i)
                got.push_back({hits[i]->m_pData, entries[i], exits[i], grid->m_lCurrent[0]});
        }
        EXPECT_EQ(1, done);
        ASSERT_EQ(3u, got.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.met[k].data, got[k].data) << k;
            EXPECT_EQ(t.met[k].entry, got[k].entry) << k;
            EXPECT_EQ(t.met[k].exit, got[k].exit) << k;
            EXPECT_EQ(t.met[k].next, got[k].next) << k;
        }
    }
}

// Seeded boxes and rays, some steps with a short limit that turns elements
// away for their distance alone, and hierarchy elements whose expansion
// files boxes into voxels the walk has passed: the grid returns, step by
// step, what its rule returns.
TEST_F(GkGridTest, WalksReturnWhatTheirRuleReturns)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GkVector3d const size(8.0, 6.0, 5.0);
    auto point = [&]() { return GkVector3d(size.x * unit(random), size.y * unit(random), size.z * unit(random)); };
    auto box = [&](double scale) {
        GkVector3d const p = point(), q = p + scale * GkVector3d(unit(random), unit(random), unit(random));
        return Box(p, GkVector3d(std::fmin(q.x, size.x), std::fmin(q.y, size.y), std::fmin(q.z, size.z)));
    };
    size_t compared = 0;
    for (int model = 0; model < 6; ++model) {
        std::vector<GkExtent3d> boxes;
        for (int i = 0; i < 60; ++i)
            boxes.push_back(box(model % 2 ? 4.0 : 1.5));
        std::vector<std::vector<GkExtent3d>> expansions(4);
        std::vector<GkExtent3d> hierarchyBoxes;
        for (auto& filed : expansions) {
            hierarchyBoxes.push_back(box(3.0));
            for (int i = 0; i < 8; ++i)
                filed.push_back(box(3.0));
        }
        std::vector<int> payloads[2];
        std::unique_ptr<GkGrid> grids[2];
        std::vector<int> own(boxes.size());
        for (int g = 0; g < 2; ++g) {
            payloads[g].reserve(64);
            grids[g] = Make(Box(GkVector3d(0, 0, 0), size), 8, 6, 5);
            for (size_t i = 0; i < boxes.size(); ++i)
                ASSERT_EQ(1000, grids[g]->AddElement(&own[i], boxes[i]));
            for (size_t h = 0; model >= 2 && h < expansions.size(); ++h) {
                GkHierarchyElement* element = new (ctx) FixedHierarchy(expansions[h], &payloads[g]);
                ASSERT_EQ(1000, grids[g]->AddHierarchyElement(element, hierarchyBoxes[h]));
            }
        }
        for (int ray = 0; ray < 40; ++ray) {
            GkVector3d from = ray % 3 ? point() : GkVector3d(-2.0, -1.0, -1.5);
            GkVector3d direction = point() - from;
            if (ray % 5 == 0)
                direction = GkVector3d(ray % 2 ? -1.0 : 1.0, 0.0, 0.0);
            if (ray % 3 == 0 && ray % 5 != 0)
                direction = GkVector3d(8.0, 6.0, 5.0) + GkVector3d(unit(random), unit(random), unit(random)) - from;
            if (direction.LengthSquared() < 1e-6)
                continue;
            direction.Unitize();
            std::vector<double> limits;
            for (int s = 0; s < 60; ++s)
                limits.push_back(ray % 2 && s % 3 == 1 ? 1.0 + 0.1 * s : 1e20);
            auto const expected = WalkByTheRule(*grids[1], from, direction, limits);
            auto const got = WalkByTheGrid(*grids[0], ctx, from, direction, limits);
            ASSERT_NO_FATAL_FAILURE(CompareWalksByPlace(
                expected, got, own, payloads, "model " + std::to_string(model) + " ray " + std::to_string(ray), compared));
        }
    }
    EXPECT_GT(compared, 500u); // the rays meet the boxes
}

// A hierarchy element that files its boxes and then further hierarchy
// elements when it is expanded.
class NestingHierarchy : public FixedHierarchy {
public:
    NestingHierarchy(std::vector<GkExtent3d> boxes, std::vector<int>* payloads,
                     std::vector<std::pair<GkExtent3d, std::vector<GkExtent3d>>> children)
        : FixedHierarchy(std::move(boxes), payloads), m_children(std::move(children)), m_childPayloads(payloads)
    {
    }
    long ExpandHierarchy(GkGrid* grid) override
    {
        long status = FixedHierarchy::ExpandHierarchy(grid);
        for (auto const& child : m_children) {
            if (status != 1000)
                break;
            status = grid->AddHierarchyElement(new (GetContext()) FixedHierarchy(child.second, m_childPayloads),
                                               child.first);
        }
        return status;
    }

private:
    std::vector<std::pair<GkExtent3d, std::vector<GkExtent3d>>> m_children;
    std::vector<int>* m_childPayloads;
};

// Many hierarchy elements over large boxes, more than a walk can find by
// their ranges (some only filed by expansions during a walk), expanding into
// more large boxes than are kept by range, some of them the same box (equal
// entries, the filing order decides), and a packing between rounds of
// walks: the grid returns, step by step, what its rule returns, and the
// expansions come in the same order.
TEST_F(GkGridTest, WalksAmongManyLargeElementsReturnWhatTheirRuleReturns)
{
    struct Case {
        int hierarchy;      // filed before the walks
        int nested;         // of them, those filing 3 more hierarchy elements each when expanded
        int boxes;          // filed by each expansion
        bool packedBetween; // enough walks between the two rounds for a packing
    } const table[] = {
        {4, 0, 20, false}, {70, 0, 2, false},  {40, 20, 2, false}, {260, 0, 1, false},
        {120, 4, 1, false}, {60, 2, 3, true}, {6, 0, 12, true},
    };
    GkVector3d const size(8.0, 6.0, 5.0);
    size_t compared = 0;
    for (Case const& t : table) {
        std::mt19937 random(1000 + t.hierarchy + t.nested);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        auto point = [&]() { return GkVector3d(size.x * unit(random), size.y * unit(random), size.z * unit(random)); };
        auto box = [&](double scale) {
            GkVector3d const p = point(), q = p + scale * GkVector3d(unit(random), unit(random), unit(random));
            return Box(p, GkVector3d(std::fmin(q.x, size.x), std::fmin(q.y, size.y), std::fmin(q.z, size.z)));
        };
        std::vector<GkExtent3d> own;
        for (int i = 0; i < 30; ++i)
            own.push_back(box(1.0));
        struct Made {
            GkExtent3d box;
            std::vector<GkExtent3d> filed;
            std::vector<std::pair<GkExtent3d, std::vector<GkExtent3d>>> children;
        };
        std::vector<Made> made(t.hierarchy);
        for (int h = 0; h < t.hierarchy; ++h) {
            made[h].box = box(4.0);
            for (int i = 0; i < t.boxes; ++i)
                made[h].filed.push_back(i % 4 == 3 ? made[h].filed[i - 1] : box(5.0));
            for (int c = 0; h < t.nested && c < 3; ++c)
                made[h].children.push_back({box(4.0), {box(5.0), box(2.0)}});
        }
        std::vector<int> payloads[2];
        std::unique_ptr<GkGrid> grids[2];
        std::vector<int> ownData(own.size());
        for (int g = 0; g < 2; ++g) {
            payloads[g].reserve(4096);
            grids[g] = Make(Box(GkVector3d(0, 0, 0), size), 8, 6, 5);
            for (size_t i = 0; i < own.size(); ++i)
                ASSERT_EQ(1000, grids[g]->AddElement(&ownData[i], own[i]));
            for (Made const& m : made) {
                GkHierarchyElement* element = new (ctx) NestingHierarchy(m.filed, &payloads[g], m.children);
                ASSERT_EQ(1000, grids[g]->AddHierarchyElement(element, m.box));
            }
        }
        for (int round = 0; round < 2; ++round) {
            for (int ray = 0; ray < 30; ++ray) {
                GkVector3d const from = ray % 3 ? point() : GkVector3d(-2.0, -1.0, -1.5);
                GkVector3d direction = point() - from;
                if (direction.LengthSquared() < 1e-6)
                    continue;
                direction.Unitize();
                std::vector<double> limits;
                for (int s = 0; s < 60; ++s)
                    limits.push_back(ray % 2 && s % 3 == 1 ? 1.0 + 0.1 * s : 1e20);
                auto const expected = WalkByTheRule(*grids[1], from, direction, limits);
                auto const got = WalkByTheGrid(*grids[0], ctx, from, direction, limits);
                ASSERT_NO_FATAL_FAILURE(CompareWalksByPlace(expected, got, ownData, payloads,
                                                            std::to_string(t.hierarchy) + " round " +
                                                                std::to_string(round) + " ray " + std::to_string(ray),
                                                            compared));
            }
            ASSERT_EQ(payloads[1].size(), payloads[0].size()) << t.hierarchy; // the same expansions
            // Walks that step nowhere, enough for the next walk to pack.
            for (unsigned long w = 0; t.packedBetween && round == 0 && w < GkGrid::kPackingWalks; ++w) {
                int miss = 0;
                ASSERT_EQ(1000, grids[0]->Setup3DDDA(GkVector3d(4, 3, 2.5), GkVector3d(0, 0, 1), miss));
            }
        }
    }
    EXPECT_GT(compared, 1000u);
}

// Elements filed in batches between walks, some batches too small to be
// packed with the earlier ones at once, some repeating earlier boxes (equal
// entries, so the filing order decides their order): after every batch the
// walks return what the rule returns over everything filed so far.
TEST_F(GkGridTest, WalksBetweenFilingsSeeEveryElementInFilingOrder)
{
    std::mt19937 random(91);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GkVector3d const size(8.0, 6.0, 5.0);
    auto point = [&]() { return GkVector3d(size.x * unit(random), size.y * unit(random), size.z * unit(random)); };
    std::unique_ptr<GkGrid> grids[2] = {Make(Box(GkVector3d(0, 0, 0), size), 8, 6, 5),
                                        Make(Box(GkVector3d(0, 0, 0), size), 8, 6, 5)};
    std::vector<int> own(400);
    std::vector<GkExtent3d> filed;
    size_t compared = 0, ties = 0;
    for (int batch : {40, 3, 1, 12, 60, 2, 0, 30}) {
        for (int i = 0; i < batch; ++i) {
            GkExtent3d box;
            if (!filed.empty() && i % 4 == 1) {
                box = filed[(size_t)(unit(random) * (double)filed.size()) % filed.size()];
            } else {
                GkVector3d const p = point(), q = p + 2.0 * GkVector3d(unit(random), unit(random), unit(random));
                box = Box(p, GkVector3d(std::fmin(q.x, size.x), std::fmin(q.y, size.y), std::fmin(q.z, size.z)));
            }
            for (auto& grid : grids)
                ASSERT_EQ(1000, grid->AddElement(&own[filed.size()], box));
            filed.push_back(box);
        }
        for (int ray = 0; ray < 24; ++ray) {
            GkVector3d const from = ray % 2 ? point() : GkVector3d(-2.0, -1.0, -1.5);
            GkVector3d direction = point() - from;
            if (direction.LengthSquared() < 1e-6)
                continue;
            direction.Unitize();
            std::vector<double> const limits(60, 1e20);
            // The grid walked by the rule is walked by the grid too, so that
            // both have met walks after every batch.
            auto const expected = WalkByTheRule(*grids[1], from, direction, limits);
            WalkByTheGrid(*grids[1], ctx, from, direction, limits);
            auto const got = WalkByTheGrid(*grids[0], ctx, from, direction, limits);
            ASSERT_EQ(expected.size(), got.size()) << "batch " << batch << " ray " << ray;
            for (size_t s = 0; s < got.size(); ++s) {
                ASSERT_EQ(expected[s].size(), got[s].size()) << "batch " << batch << " ray " << ray << " step " << s;
                for (size_t k = 0; k < got[s].size(); ++k) {
                    EXPECT_EQ(expected[s][k].data, got[s][k].data) << "batch " << batch << " ray " << ray;
                    EXPECT_EQ(expected[s][k].entry, got[s][k].entry);
                    ties += k > 0 && got[s][k].entry == got[s][k - 1].entry;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 500u);
    EXPECT_GT(ties, 10u); // repeated boxes met in one step
}

// Walks read the entries filed since the last packing from the voxels'
// blocks and the others packed, and a packing waits until the grid has been
// walked often enough since the last one. Seeded boxes filed in two
// batches, the second repeating some boxes of the first (equal entries, so
// the filing order decides), rays walked with long and short limits: after
// each batch, before any packing could come and again after enough walks
// for one (the second batch first loose over the packed first batch), every
// walk returns what the rule returns, and the same steps both times.
// A grid of the voxels given and one of kLookAheadVoxels or more, which
// asks for the voxels' lists well ahead of the walk, over the same boxes:
// the large one's walks also cross many voxels, empty and full, between
// elements, and run along the axes.
TEST_F(GkGridTest, WalksReturnTheSameStepsBeforeAndAfterAPacking)
{
    struct Shape {
        unsigned long nx, ny, nz;
    } const shapes[] = {{8, 6, 5}, {40, 40, 24}};
    static_assert(8 * 6 * 5 < GkGrid::kLookAheadVoxels && 40 * 40 * 24 >= GkGrid::kLookAheadVoxels,
                  "the second grid alone looks ahead");
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(shape.nx);
        std::mt19937 random(17);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        GkVector3d const size(8.0, 6.0, 5.0);
        auto point = [&]() { return GkVector3d(size.x * unit(random), size.y * unit(random), size.z * unit(random)); };
        auto grid = Make(Box(GkVector3d(0, 0, 0), size), shape.nx, shape.ny, shape.nz);
        std::vector<int> own(200);
        std::vector<GkExtent3d> filed;
        size_t compared = 0, ties = 0;
        for (int batch : {60, 40}) {
            for (int i = 0; i < batch; ++i) {
                GkExtent3d box;
                if (!filed.empty() && i % 3 == 1) {
                    box = filed[(size_t)(unit(random) * (double)filed.size()) % filed.size()];
                } else {
                    GkVector3d const p = point(), q = p + 2.0 * GkVector3d(unit(random), unit(random), unit(random));
                    box = Box(p, GkVector3d(std::fmin(q.x, size.x), std::fmin(q.y, size.y), std::fmin(q.z, size.z)));
                }
                ASSERT_EQ(1000, grid->AddElement(&own[filed.size()], box));
                filed.push_back(box);
            }
            struct Ray {
                GkVector3d from, direction;
                std::vector<double> limits;
            };
            std::vector<Ray> rays;
            while (rays.size() < 64) {
                Ray ray;
                ray.from = rays.size() % 2 ? point() : GkVector3d(-2.0, -1.0, -1.5);
                ray.direction = point() - ray.from;
                if (ray.direction.LengthSquared() < 1e-6)
                    continue;
                ray.direction.Unitize();
                for (int s = 0; s < 60; ++s)
                    ray.limits.push_back(rays.size() % 3 == 2 && s % 3 == 1 ? 1.0 + 0.1 * s : 1e20);
                rays.push_back(ray);
            }
            for (int axis = 0; shape.nx > 8 && axis < 6; ++axis) {
                // Along each axis both ways, from inside the grid.
                double const d[3] = {axis == 0 ? 1.0 : axis == 1 ? -1.0 : 0.0, axis == 2 ? 1.0 : axis == 3 ? -1.0 : 0.0,
                                     axis == 4 ? 1.0 : axis == 5 ? -1.0 : 0.0};
                Ray ray;
                ray.from = point();
                ray.direction = GkVector3d(d[0], d[1], d[2]);
                ray.limits.assign(60, 1e20);
                rays.push_back(ray);
            }
            std::vector<std::vector<std::vector<StepRecord>>> first;
            for (int round = 0; round < 2; ++round) {
                if (round == 1) {
                    // Enough walks for a packing to come at the next one.
                    for (unsigned long w = 0; w < GkGrid::kPackingWalks; ++w) {
                        int miss = 0;
                        ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1.0, -1.0, -1.0), GkVector3d(1.0, 1.0, 1.0),
                                                         miss));
                        ASSERT_FALSE(miss);
                    }
                }
                for (size_t r = 0; r < rays.size(); ++r) {
                    auto const expected = WalkByTheRule(*grid, rays[r].from, rays[r].direction, rays[r].limits);
                    auto const got = WalkByTheGrid(*grid, ctx, rays[r].from, rays[r].direction, rays[r].limits);
                    ASSERT_EQ(expected, got) << "batch " << batch << " round " << round << " ray " << r;
                    if (round == 0) {
                        first.push_back(got);
                    } else {
                        EXPECT_EQ(first[r], got) << "batch " << batch << " ray " << r;
                    }
                    for (auto const& step : got) {
                        for (size_t k = 0; k < step.size(); ++k)
                            ties += k > 0 && step[k].entry == step[k - 1].entry;
                        compared += step.size();
                    }
                }
            }
        }
        EXPECT_GT(compared, 300u);
        EXPECT_GT(ties, 10u); // repeated boxes met in one step
    }
}

// Small elements near the middle of a huge grid, where the voxel entries'
// centres lie on a lattice about a unit apart, far coarser than the
// elements: rays through their centres and past their edges, from close by,
// return what the rule returns.
TEST_F(GkGridTest, CoarseEntryCentresHideNoElement)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto grid = Make(Box(GkVector3d(-1e6, -1e6, -1e6), GkVector3d(1e6, 1e6, 1e6)), 2, 2, 2);
    std::vector<int> own(48);
    std::vector<GkVector3d> centres;
    for (size_t i = 0; i < own.size(); ++i) {
        GkVector3d const c(3.0 * unit(random), 3.0 * unit(random), 3.0 * unit(random));
        double const half = 0.005 + 0.01 * (1.0 + unit(random));
        ASSERT_EQ(1000, grid->AddElement(&own[i], Box(c - GkVector3d(half, half, half), c + GkVector3d(half, half, half))));
        centres.push_back(c);
    }
    std::vector<double> const limits(8, 1e20);
    size_t met = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        for (int edge = 0; edge < 2; ++edge) {
            GkVector3d direction(unit(random), unit(random), unit(random));
            if (direction.LengthSquared() < 1e-3)
                direction = GkVector3d(0.0, 0.0, 1.0);
            direction.Unitize();
            // Through the centre, or a little inside a corner of the box.
            GkVector3d const target = centres[i] + (edge ? 0.004 : 0.0) * GkVector3d(1.0, 1.0, 1.0);
            GkVector3d const from = target - 4.0 * direction;
            auto const expected = WalkByTheRule(*grid, from, direction, limits);
            auto const got = WalkByTheGrid(*grid, ctx, from, direction, limits);
            ASSERT_EQ(expected.size(), got.size()) << i;
            int found = 0;
            for (size_t st = 0; st < got.size(); ++st) {
                ASSERT_EQ(expected[st].size(), got[st].size()) << i << " step " << st;
                for (size_t k = 0; k < got[st].size(); ++k) {
                    EXPECT_EQ(expected[st][k].data, got[st][k].data) << i;
                    EXPECT_EQ(expected[st][k].entry, got[st][k].entry) << i;
                    found += got[st][k].data == &own[i];
                }
            }
            EXPECT_EQ(1, found) << i << " " << edge;
            met += found;
        }
    }
    EXPECT_EQ(2 * centres.size(), met);
}

// An element filed between two steps of a walk is met by the steps after,
// if it lies ahead; one filed behind the walk is not. First on a grid that
// has never been walked, then on one walked before.
TEST_F(GkGridTest, ElementsFiledDuringAWalkAreMetAhead)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(10, 1, 1)), 10, 1, 1);
    ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(0.2, 0.2, 0.2), GkVector3d(0.8, 0.8, 0.8))));
    int own[4] = {};
    GkSArray<GkGridElement*> hits(ctx);
    GkTA<double> entries(ctx), exits(ctx);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int miss = 0, done = 0;
        ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0), miss));
        ASSERT_EQ(0, miss);
        ASSERT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
        ASSERT_EQ((unsigned long)(1 + round), hits.GetSize()); // a, and then the last round's element behind
        EXPECT_EQ(&a, hits[0]->m_pData);
        ASSERT_EQ(1000, grid->AddElement(&own[2 * round], Box(GkVector3d(0.3, 0.3, 0.3), GkVector3d(0.6, 0.6, 0.6))));
        ASSERT_EQ(1000,
                  grid->AddElement(&own[2 * round + 1], Box(GkVector3d(6.2, 0.2, 0.2), GkVector3d(6.8, 0.8, 0.8))));
        std::vector<void*> seen;
        std::vector<double> at;
        for (int guard = 0; !done && guard < 20; ++guard) {
            ASSERT_EQ(1000, grid->Step3DDDA(1e20, done, nullptr, hits, entries, exits));
            for (unsigned long i = 0; i < hits.GetSize(); ++i) {
                seen.push_back(hits[i]->m_pData);
                at.push_back(entries[i]);
            }
        }
        // Equal entries in filing order.
        std::vector<void*> const expected =
            round ? std::vector<void*>{&own[1], &own[3]} : std::vector<void*>{&own[1]};
        EXPECT_EQ(expected, seen);
        for (double t : at)
            EXPECT_DOUBLE_EQ(7.2, t);
    }
}

// Far more elements and hierarchy elements in one voxel than a fresh list
// has room for, filed before and after the grid turns to whole voxels: the
// voxel lists hold them all in filing order, a walk meets each once in that
// order (equal boxes, equal entries), and the grid frees them cleanly.
TEST_F(GkGridTest, CrowdedVoxelsKeepEveryElementInFilingOrder)
{
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(2, 1, 1)), 2, 1, 1);
    GkExtent3d const both = Box(GkVector3d(0.2, 0.2, 0.2), GkVector3d(1.8, 0.8, 0.8));
    int own[40] = {};
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(1000, grid->AddElement(&own[i], both));
    EXPECT_EQ(20u, Walk(*grid, GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0)).size());
    GkHierarchyElement* hierarchy[9];
    for (int h = 0; h < 9; ++h) {
        hierarchy[h] = new (ctx) GkHierarchyElement(0.01); // the grid owns them
        ASSERT_EQ(1000, grid->AddHierarchyElement(hierarchy[h], Box(GkVector3d(0.1, 0.1, 0.1), GkVector3d(0.9, 0.9, 0.9))));
    }
    for (int i = 20; i < 40; ++i)
        ASSERT_EQ(1000, grid->AddElement(&own[i], both));
    for (long x = 0; x < 2; ++x) {
        long index[3] = {x, 0, 0};
        GkVoxel const* voxel = grid->GetVoxel(index);
        ASSERT_TRUE(voxel && voxel->m_pElements);
        ASSERT_EQ(40u, voxel->m_pElements->GetSize());
        for (unsigned long i = 0; i < 40; ++i)
            EXPECT_EQ(&own[i], (*voxel->m_pElements)[i]->m_pData);
        if (x == 0) {
            ASSERT_TRUE(voxel->m_pHierarchyElements);
            ASSERT_EQ(9u, voxel->m_pHierarchyElements->GetSize());
            for (unsigned long h = 0; h < 9; ++h)
                EXPECT_EQ(hierarchy[h], (*voxel->m_pHierarchyElements)[h]);
        } else {
            EXPECT_EQ(nullptr, voxel->m_pHierarchyElements);
        }
    }
    ReportCapture reports; // plain hierarchy elements have nothing to expand
    std::vector<void*> const seen = Walk(*grid, GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0));
    ASSERT_EQ(40u, seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(&own[i], seen[i]);
    for (int h = 0; h < 9; ++h)
        EXPECT_EQ(1, hierarchy[h]->m_bExpanded);
}

// Thousands of small elements in the middle voxel of a 3 x 3 x 3 grid, so
// that every one of them begins there on all six sides: with 10,900 the
// voxel's side lists hold 65,400 entries together, with 11,000 66,000 —
// more than a voxel's packed offsets reach. Rays entering that voxel from
// each side along a row, a column or through one element return exactly
// the elements on them, in order along the ray.
TEST_F(GkGridTest, VoxelsCrowdedOnEverySideReturnTheElementsOnEachRay)
{
    // Each case once on a fresh grid and once walked often enough first for
    // its entries to be packed (which the larger one's offsets refuse).
    for (int packable = 0; packable < 4; ++packable) {
        int const columns = packable % 2 ? 110 : 109;
        int const rows = 100;
        auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(3, 3, 3)), 3, 3, 3);
        std::vector<int> own((size_t)(rows * columns));
        auto const x = [](int i) { return 1.05 + 0.008 * i; };
        auto const y = [](int j) { return 1.05 + 0.009 * j; };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                ASSERT_EQ(1000, grid->AddElement(&own[(size_t)(j * columns + i)],
                                                 Box(GkVector3d(x(i) - 0.001, y(j) - 0.001, 1.499),
                                                     GkVector3d(x(i) + 0.001, y(j) + 0.001, 1.501))));
        for (unsigned long w = 0; packable >= 2 && w < GkGrid::kPackingWalks; ++w) {
            int miss = 0;
            ASSERT_EQ(1000, grid->Setup3DDDA(GkVector3d(-1.0, 0.5, 0.5), GkVector3d(1.0, 0.0, 0.0), miss));
        }
        for (int j : {0, 57, rows - 1}) {
            for (double sense : {1.0, -1.0}) {
                std::vector<void*> expected;
                for (int i = 0; i < columns; ++i)
                    expected.push_back(&own[(size_t)(j * columns + (sense > 0 ? i : columns - 1 - i))]);
                EXPECT_EQ(expected, Walk(*grid, GkVector3d(1.5 - 2.0 * sense, y(j), 1.5), GkVector3d(sense, 0, 0)))
                    << columns << " columns" << (packable >= 2 ? ", walked first" : "") << ", row " << j;
            }
        }
        for (int i : {0, 31, columns - 1}) {
            for (double sense : {1.0, -1.0}) {
                std::vector<void*> expected;
                for (int j = 0; j < rows; ++j)
                    expected.push_back(&own[(size_t)((sense > 0 ? j : rows - 1 - j) * columns + i)]);
                EXPECT_EQ(expected, Walk(*grid, GkVector3d(x(i), 1.5 - 2.0 * sense, 1.5), GkVector3d(0, sense, 0)))
                    << columns << " columns" << (packable >= 2 ? ", walked first" : "") << ", column " << i;
            }
        }
        for (int k : {0, 4321, rows * columns - 1}) {
            int const i = k % columns, j = k / columns;
            for (double sense : {1.0, -1.0})
                EXPECT_EQ(std::vector<void*>{&own[(size_t)k]},
                          Walk(*grid, GkVector3d(x(i), y(j), 1.5 - 2.0 * sense), GkVector3d(0, 0, sense)))
                    << columns << " columns" << (packable >= 2 ? ", walked first" : "") << ", element " << k;
        }
    }
}

// Rays that pass just inside a corner of an element's box, square to the
// line from its centre, graze the element's bounding sphere: whatever the
// element's size against the voxels (flat ones here: 1 x 1 x 0.05), from
// smaller than a hundredth of a voxel to wider than the whole grid, and
// wherever its centre lies from the voxels it is filed in, every such ray
// meets it, and each walk returns what the rule returns.
TEST_F(GkGridTest, RaysGrazingTheSpheresOfElementsOfEverySizeMeetThem)
{
    std::mt19937 random(53);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GkExtent3d const bounds = Box(GkVector3d(0, 0, 0), GkVector3d(8, 8, 0.5));
    auto grid = Make(bounds, 8, 8, 10);
    std::vector<GkVector3d> centres, halves;
    for (double half : {0.002, 0.03, 0.4, 2.5, 90.0})
        for (int i = 0; i < 6; ++i) {
            centres.push_back(GkVector3d(8.0 * unit(random), 8.0 * unit(random), 0.5 * unit(random)));
            halves.push_back(half * GkVector3d(0.5 + unit(random), 0.5 + unit(random), 0.5 + unit(random)));
        }
    std::vector<int> own(centres.size());
    for (size_t i = 0; i < own.size(); ++i)
        ASSERT_EQ(1000, grid->AddElement(&own[i], Box(centres[i] - halves[i], centres[i] + halves[i])));
    std::vector<double> const limits(40, 1e20);
    size_t rays = 0;
    for (size_t i = 0; i < own.size(); ++i)
        for (int corner = 0; corner < 8; ++corner)
            for (int turn = 0; turn < 2; ++turn) {
                GkVector3d const out((corner & 1 ? 1 : -1) * halves[i].x, (corner & 2 ? 1 : -1) * halves[i].y,
                                     (corner & 4 ? 1 : -1) * halves[i].z);
                GkVector3d const at = centres[i] + (1.0 - 1e-7) * out;
                if (!bounds.ContainsPoint3d(at, 0.0))
                    continue;
                GkVector3d direction = out * GkVector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
                if (direction.LengthSquared() < 1e-12 * out.LengthSquared())
                    continue;
                direction.Unitize();
                if (turn)
                    direction = -1.0 * direction;
                GkVector3d const from = at - 20.0 * direction;
                auto const expected = WalkByTheRule(*grid, from, direction, limits);
                auto const got = WalkByTheGrid(*grid, ctx, from, direction, limits);
                ASSERT_EQ(expected.size(), got.size()) << i << " corner " << corner;
                int found = 0;
                for (size_t st = 0; st < got.size(); ++st) {
                    ASSERT_EQ(expected[st].size(), got[st].size()) << i << " corner " << corner << " step " << st;
                    for (size_t k = 0; k < got[st].size(); ++k) {
                        EXPECT_EQ(expected[st][k].data, got[st][k].data) << i << " corner " << corner;
                        found += got[st][k].data == &own[i];
                    }
                }
                EXPECT_EQ(1, found) << i << " corner " << corner << " turn " << turn;
                ++rays;
            }
    EXPECT_GT(rays, 200u); // most corners lie in the flat grid
}

} // namespace

namespace {

// A hierarchy element that answers whether a ray can meet it as told and
// counts the questions and expansions.
class ScriptedElement : public GkHierarchyElement {
public:
    ScriptedElement() : GkHierarchyElement(0.0) {}
    int MayBeMet(const GkVector3d&, const GkVector3d&, double reach) override
    {
        ++asked;
        lastReach = reach;
        return answer;
    }
    long ExpandHierarchy(GkGrid*) override
    {
        ++expanded;
        return 1000;
    }
    int answer = 1, asked = 0, expanded = 0;
    double lastReach = -1.0;
};

// A walk of known reach expands only the elements that say a ray can meet
// them, asking each once however many of its voxels it passes; one that
// cannot be met keeps its voxels marked and waits for a walk that can meet
// it, and a walk without a reach expands it without asking.
TEST_F(GkGridTest, AWalkOfKnownReachLeavesWhatItCannotMeetForALaterWalk)
{
    struct Case {
        double reach;  // negative: no reach told
        int answer;    // what the element answers
        int asked;     // questions so far
        int expanded;  // expansions so far
    } const walks[] = {
        {10.0, 0, 1, 0}, // cannot be met: asked once over its three voxels
        {10.0, 0, 2, 0}, // again, by the next walk
        {2.5, 1, 3, 1},  // can be met: expanded, its reach told
        {10.0, 1, 3, 1}, // expanded already: neither asked nor expanded
    };
    auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(4, 1, 1)), 4, 1, 1);
    ScriptedElement* h = new (ctx) ScriptedElement;
    ASSERT_EQ(1000, grid->AddHierarchyElement(h, Box(GkVector3d(1.2, 0.2, 0.2), GkVector3d(3.5, 0.8, 0.8))));
    for (Case const& w : walks) {
        SCOPED_TRACE(w.reach);
        h->answer = w.answer;
        grid->SetWalkReach(w.reach);
        EXPECT_EQ(0u, Walk(*grid, GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0)).size());
        EXPECT_EQ(w.asked, h->asked);
        EXPECT_EQ(w.expanded, h->expanded);
        EXPECT_EQ(w.expanded ? 1 : 0, h->m_bExpanded);
    }
    EXPECT_EQ(2.5, h->lastReach);

    // Without a reach the walk expands where it first comes, unasked.
    ScriptedElement* other = new (ctx) ScriptedElement;
    other->answer = 0;
    ASSERT_EQ(1000, grid->AddHierarchyElement(other, Box(GkVector3d(0.2, 0.2, 0.2), GkVector3d(1.5, 0.8, 0.8))));
    grid->SetWalkReach(-1.0);
    EXPECT_EQ(0u, Walk(*grid, GkVector3d(-1, 0.5, 0.5), GkVector3d(1, 0, 0)).size());
    EXPECT_EQ(0, other->asked);
    EXPECT_EQ(1, other->expanded);
}

// A walk of known reach ends in the first voxel it enters more than the
// smallest side of a voxel past the reach (here 1 of 1 x 4 x 4): what lies
// there and beyond is neither reported nor asked, while an element less
// than that past the reach still is (the room for the rounding). Without a
// reach the walk goes to the end.
TEST_F(GkGridTest, AWalkOfKnownReachEndsAVoxelPastIt)
{
    struct Case {
        double reach;    // negative: no reach told
        int asked;       // whether the element in voxel 4 is asked
        size_t reported; // the filed elements reported
    } const walks[] = {
        {-1.0, 0, 2}, // to the end, the element expanded unasked
        {1.5, 0, 1},  // voxel k is entered at k + 1: the walk ends in voxel 2
        {2.5, 0, 1},  // ends in voxel 3, entered at 4, past 3.5
        {3.2, 0, 2},  // reads voxel 3 (entered within a voxel past the reach), ends in 4
        {4.2, 1, 2},  // reads voxel 4 as well
    };
    for (Case const& w : walks) {
        SCOPED_TRACE(w.reach);
        auto grid = Make(Box(GkVector3d(0, 0, 0), GkVector3d(8, 4, 4)), 8, 1, 1);
        ASSERT_EQ(1000, grid->AddElement(&a, Box(GkVector3d(1.2, 1, 1), GkVector3d(1.8, 3, 3))));
        ASSERT_EQ(1000, grid->AddElement(&b, Box(GkVector3d(3.2, 1, 1), GkVector3d(3.8, 3, 3))));
        ScriptedElement* h = new (ctx) ScriptedElement;
        h->answer = 0;
        ASSERT_EQ(1000, grid->AddHierarchyElement(h, Box(GkVector3d(4.2, 1, 1), GkVector3d(4.8, 3, 3))));
        grid->SetWalkReach(w.reach);
        std::vector<void*> const seen = Walk(*grid, GkVector3d(-1, 2, 2), GkVector3d(1, 0, 0));
        ASSERT_EQ(w.reported, seen.size());
        EXPECT_EQ(static_cast<void*>(&a), seen[0]);
        if (w.reported > 1)
            EXPECT_EQ(static_cast<void*>(&b), seen[1]);
        EXPECT_EQ(w.asked, h->asked);
        EXPECT_EQ(w.reach < 0.0 ? 1 : 0, h->expanded);
    }
}

} // namespace
