// The surface cache's block and fast subdivision paths, which cut region
// nodes at tessellation split values or on bicubic approximations, and the
// bounding planes of a surface's boundary curves.

#include "GkCacheMgr.h"
#include "GkCubicBezierSurface.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <cstring>
#include <memory>

using namespace surfgeom;

namespace {

class SurfaceCacheBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        cylinder.reset(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
        ASSERT_TRUE(cylinder);
        // Clearing must come before the box is set, or it would wipe it. It also leaves m_pSurface
        // null, which the test of the refused block relies on.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.m_sUVBox = cylinder->GetNaturalUVDomain();
    }
    // A region node over the whole cylinder in the cache's tree.
    void Attach(GkSurfaceCache& cache)
    {
        // The node is not linked into the tree that BuildTree made; it only names that tree as its
        // owner. It points at the fixture's record, so changes a test makes to the record after
        // this call are seen through the node.
        node.m_pOwnerTree = cache.GetTree();
        node.m_lKind = GK_REGION_NODE;
        node.m_pObject = &record;
    }
    // Collects the leaves below a node, first child before second, and checks parent links and box
    // nesting on the way down. A node without a first child counts as a leaf; one with a first
    // child must also have a second, which is used unchecked.
    void Leaves(GkTreeNode* n, std::vector<GkTreeNode*>& out)
    {
        if (!n->m_pChild1) {
            out.push_back(n);
            return;
        }
        EXPECT_EQ(n, n->m_pChild1->m_pParent);
        EXPECT_EQ(n, n->m_pChild2->m_pParent);
        // Every joined node's box holds its children's.
        EXPECT_TRUE(n->m_pChild1->m_sBox.IsContainedBy(n->m_sBox));
        EXPECT_TRUE(n->m_pChild2->m_sBox.IsContainedBy(n->m_sBox));
        Leaves(n->m_pChild1, out);
        Leaves(n->m_pChild2, out);
    }
    void ExpectLeavesCoverTheCylinder(std::vector<GkTreeNode*> const& leaves, double boxTolerance)
    {
        // The cylinder's parameter domain has area 1, so the leaf rectangles must add up to 1: a
        // gap lowers the sum and an overlap raises it.
        double area = 0.0;
        for (GkTreeNode* leaf : leaves) {
            EXPECT_EQ(GK_REGION_NODE, leaf->m_lKind);
            GkExtent2d const& uv = static_cast<GkPatchNodeData*>(leaf->m_pObject)->m_sUVBox;
            area += uv.GetSize().x * uv.GetSize().y;
            for (double a : {0.0, 0.5, 1.0})
                for (double b : {0.0, 0.5, 1.0}) {
                    GkVector3d p;
                    // A fatal assertion in a helper leaves only the helper, so the calling test
                    // carries on after a failure here.
                    ASSERT_EQ(1000, cylinder->EvaluatePoint(uv.Evaluate(a, b), p));
                    EXPECT_TRUE(leaf->m_sBox.ContainsPoint3d(p, boxTolerance));
                }
        }
        EXPECT_NEAR(1.0, area, 1e-12);
    }
    // Members are destroyed in reverse order, so the context outlives the surface created with it.
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> cylinder;
    GkPatchNodeData record;
    GkTreeNode node;
};

} // namespace

TEST_F(SurfaceCacheBlocks, BlockCutsARegionAtEqualLengthSplits)
{
    GkSurfaceCache cache(*cylinder, cylinder->GetNaturalUVDomain(), 0.1, 0.3, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.BuildTree());
    // Only an edge length: the splits are spaced evenly in arc length.
    cache.m_dChordTolerance = 0.0;
    // The tolerances are changed after BuildTree, so they affect the block subdivision and not the
    // tree already built. With chord and angle tolerances at 0, the edge length alone decides the
    // splits.
    cache.m_dAngleTolerance = 0.0;
    cache.m_dMaxEdgeLength = 1.5;
    Attach(cache);
    record.m_pSurface = cylinder.get();
    GkTA<double> us(ctx), vs(ctx);
    // The direction names the parameter held fixed: GK_SURF_PARAM_V follows a curve of constant v
    // around the cylinder and yields u values. The arguments repeat the cache's settings, so the
    // expected grid matches the one the cache cuts.
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, record.m_sUVBox, 0, 0, 1.5, 0.001, us));
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_U, record.m_sUVBox, 0, 0, 1.5, 0.001, vs));
    ASSERT_EQ(1000, cache.SubdivideByBlock(cache.GetTree(), &node));
    std::vector<GkTreeNode*> leaves;
    Leaves(&node, leaves);
    // Splits include both ends of the range, so n values bound n - 1 intervals, and the grid has
    // one leaf for each pair of intervals.
    ASSERT_EQ((us.GetSize() - 1) * (vs.GetSize() - 1), leaves.size());
    ASSERT_GT(leaves.size(), 2u);
    ExpectLeavesCoverTheCylinder(leaves, 0.05);
    // Leaves refer to the same surface object as the node's record; the block path cuts parameter
    // boxes and makes no surface of its own for them.
    for (GkTreeNode* leaf : leaves)
        EXPECT_EQ(cylinder.get(), static_cast<GkPatchNodeData*>(leaf->m_pObject)->m_pSurface);
}

TEST_F(SurfaceCacheBlocks, TwoByOneBlockHangsBelowTheNode)
{
    GkSurfaceCache cache(*cylinder, cylinder->GetNaturalUVDomain(), 0.1, 0.3, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.BuildTree());
    // Around: 1 + 4 pi / 6.5 values, 2 intervals; along: 1 + 3 / 6.5, one.
    cache.m_dChordTolerance = 0.0;
    cache.m_dAngleTolerance = 0.0;
    cache.m_dMaxEdgeLength = 6.5;
    Attach(cache);
    record.m_pSurface = cylinder.get();
    GkTA<double> us(ctx), vs(ctx);
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_V, record.m_sUVBox, 0, 0, 6.5, 0.001, us));
    ASSERT_EQ(1000, cylinder->FindTessellationSplits(GK_SURF_PARAM_U, record.m_sUVBox, 0, 0, 6.5, 0.001, vs));
    // 1 + 4 pi / 6.5 is about 2.93 and gives 3 values; 1 + 3 / 6.5 is about 1.46 and gives 2. The
    // grid is therefore 2 x 1, the smallest that still needs a cut.
    ASSERT_EQ(3u, us.GetSize());
    ASSERT_EQ(2u, vs.GetSize());
    ASSERT_EQ(1000, cache.SubdivideByBlock(cache.GetTree(), &node));
    ASSERT_TRUE(node.m_pChild1 && node.m_pChild2);
    // The two blocks are the node's own children, with no level in between, and the node's record
    // keeps the direction of the cut: u, around the cylinder.
    EXPECT_FALSE(node.m_pChild1->m_pChild1);
    EXPECT_FALSE(node.m_pChild2->m_pChild1);
    EXPECT_EQ(GK_SURF_PARAM_U, record.m_eSplitDir);
    std::vector<GkTreeNode*> leaves;
    Leaves(&node, leaves);
    ExpectLeavesCoverTheCylinder(leaves, 0.3);
}

TEST_F(SurfaceCacheBlocks, BlockWithoutASurfacePieceIsRefused)
{
    GkSurfaceCache cache(*cylinder, cylinder->GetNaturalUVDomain(), 0.1, 0.3, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.BuildTree());
    Attach(cache);
    ReportCapture capture;
    // Attach does not set m_pSurface, so it is still null from SetUp. The call fails with 1006 and
    // must leave the node a leaf.
    EXPECT_EQ(1006, cache.SubdivideByBlock(cache.GetTree(), &node));
    EXPECT_EQ(nullptr, node.m_pChild1);
}

TEST_F(SurfaceCacheBlocks, FastPathSplitsBicubicApproximationsAndBoxesEveryNode)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(bicubic);
    // The cache is declared after the surface it is built on, so it is destroyed first.
    GkSurfaceCache cache(*bicubic, bicubic->GetNaturalUVDomain(), 0.01, 0.2, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(1000, cache.BuildTree());
    node.m_pOwnerTree = cache.GetTree();
    node.m_lKind = GK_REGION_NODE;
    node.m_pObject = &record;
    // This replaces the cylinder's domain left by SetUp. The approximation passed below must be
    // computed over this same box, because the subdivision receives the net and the parameter box
    // separately.
    record.m_sUVBox = GkExtent2d(GkVector2d(0.0, 1.0), GkVector2d(1.2, 2.5));
    GkCubicBezierSurface approximation;
    ASSERT_EQ(1000, bicubic->ComputeCubicBezierApprox(record.m_sUVBox, approximation));
    ASSERT_EQ(1000, cache.SubdivideToTolerancesFast(cache.GetTree(), &node, approximation));
    std::vector<GkTreeNode*> leaves;
    Leaves(&node, leaves);
    ASSERT_GT(leaves.size(), 1u);
    double area = 0.0;
    for (GkTreeNode* leaf : leaves) {
        GkExtent2d const& uv = static_cast<GkPatchNodeData*>(leaf->m_pObject)->m_sUVBox;
        area += uv.GetSize().x * uv.GetSize().y;
        // One knot span: the approximations are exact, so their boxes hold
        // the surface.
        for (double a : {0.0, 0.3, 1.0})
            for (double b : {0.0, 0.6, 1.0}) {
                GkVector3d p;
                ASSERT_EQ(1000, bicubic->EvaluatePoint(uv.Evaluate(a, b), p));
                // A Bezier patch lies within the convex hull of its points, so a box around the
                // net also holds the patch. The tolerance only has to absorb rounding, unlike the
                // looser ones used for the cylinder.
                EXPECT_TRUE(leaf->m_sBox.ContainsPoint3d(p, 1e-12));
            }
    }
    // The region measures 1.2 by 1.5, so the leaves must add up to 1.8 and not to 1 as on the
    // cylinder.
    EXPECT_NEAR(1.2 * 1.5, area, 1e-12);
}

// The upper half of the cylinder of radius r about z, from z = 0 to z = h:
// u over the half circle from (r, 0) to (-r, 0), v up.
GkBSplineSurface* HalfCylinder(GkContext const& ctx, double r, double h)
{
    // The middle point of a quadratic quarter circle needs the weight cos 45 degrees. Halfway
    // along the first quarter, x is r (0.25 + 0.5 w) / (0.5 + 0.5 w), about 0.7071 r, which is on
    // the circle.
    double const w = std::sqrt(0.5);
    double const x[5] = {1, 1, 0, -1, -1}, y[5] = {0, 1, 1, 1, 0}, wt[5] = {1, w, 1, w, 1};
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    // Points go in with v running fastest, the order CreateCanonical is also given in Bilinear.
    // Each point needs its own weight, so the weight of a column is added once for each v.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) {
            points.Add(GkVector3d(r * x[i], r * y[i], j * h));
            weights.Add(wt[i]);
        }
    GkBSplineSurface* s = nullptr;
    // Multiplicities must add up to points + degree + 1: 3 + 2 + 3 = 5 + 2 + 1 in u and 2 + 2 = 2
    // + 1 + 1 in v. The double knot at 0.5 makes the surface pass through the point (0, r) where
    // the two quarters meet.
    GkTA<unsigned long> um = surf_fixtures::Counts({3, 2, 3}), vm = surf_fixtures::Counts({2, 2});
    GkTA<double> uk = surf_fixtures::Doubles({0, 0.5, 1}), vk = surf_fixtures::Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    // The caller owns the surface. The pointer starts as null, so a creation that stores nothing
    // can be caught by the caller's check.
    return s;
}

TEST_F(SurfaceCacheBlocks, BoundingPlaneOfAPlanarBoundary)
{
    // A closed side (the full bottom circle) starts and ends at one point: the
    // three-point plane has a zero chord, so the side gets no plane.
    {
        GkSurfaceCache* cache =
            static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, cylinder.get()));
        ASSERT_NE(nullptr, cache);
        GkCacheCheckOutIn hold(cache);
        // The starting values of -1 differ from any expected result, so an output that was never
        // written cannot pass for a 0.
        int valid = -1, degenerate = -1;
        GkVector3d point, normal;
        double deviation = -1.0;
        ASSERT_EQ(1000, cache->GetPatchBoundaryBoundingPlanes()->GetBoundingPlane(GK_SURF_PARAM_V, 0, valid,
                                                                                    degenerate, point, normal,
                                                                                    deviation));
        // Having no plane is not an error: the call returns 1000 and says so through valid. The
        // side is not degenerate either, since a full circle has length even though its ends meet.
        EXPECT_EQ(0, valid);
        EXPECT_EQ(0, degenerate);
    }
    // The half cylinder's bottom half circle lies in z = 0 with the surface
    // above it: a bounding plane whose normal points away, down.
    std::unique_ptr<GkBSplineSurface> half(HalfCylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(half);
    GkSurfaceCache* cache =
        static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, half.get()));
    ASSERT_NE(nullptr, cache);
    // Declared after the half cylinder, so the hold on the cache ends before the surface is
    // deleted.
    GkCacheCheckOutIn hold(cache);
    int valid = -1, degenerate = -1;
    GkVector3d point, normal;
    double deviation = -1.0;
    ASSERT_EQ(1000, cache->GetPatchBoundaryBoundingPlanes()->GetBoundingPlane(GK_SURF_PARAM_V, 0, valid, degenerate,
                                                                                point, normal, deviation));
    // This side is open: it runs from (2, 0, 0) to (-2, 0, 0), a chord of length 4, so a plane can
    // be built.
    EXPECT_EQ(1, valid);
    EXPECT_EQ(0, degenerate);
    EXPECT_NEAR(0.0, point.z, 1e-9);
    EXPECT_NEAR(-1.0, normal.z, 1e-9);
    EXPECT_NEAR(0.0, deviation, 1e-9);
    // the top side bounds from above
    ASSERT_EQ(1000, cache->GetPatchBoundaryBoundingPlanes()->GetBoundingPlane(GK_SURF_PARAM_V, 1, valid, degenerate,
                                                                                point, normal, deviation));
    // Side 1 is the edge at v = 1, where z = 3 and the surface lies below. The normal flips to +z,
    // so on both sides it points away from the surface.
    EXPECT_EQ(1, valid);
    EXPECT_NEAR(3.0, point.z, 1e-9);
    EXPECT_NEAR(1.0, normal.z, 1e-9);
}
