#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveCache.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "GkCacheTestSurfaces.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

class SurfaceCacheTest : public ::testing::Test {
protected:
    SurfaceCacheTest() : ctx(100, 20, 20, 20) {}
    ~SurfaceCacheTest() override { delete surface; }
    GkSurfaceCache* Cached(GkBSplineSurface* s)
    {
        return static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, s));
    }
    GkContext ctx;
    GkBSplineSurface* surface = nullptr;
};

TEST_F(SurfaceCacheTest, TreeOfBicubicContainsSampledPoints)
{
    surface = gktest_MakeGridSurface(ctx, 3, 3, 3, 3, gktest_Wave);
    ASSERT_NE(surface, nullptr);
    GkSurfaceCache* cache = Cached(surface);
    ASSERT_NE(cache, nullptr);
    GkCacheCheckOutIn hold(cache);
    EXPECT_EQ(cache->GetType(), 15100);
    EXPECT_EQ(cache->m_lNumUPatches, 3u);
    EXPECT_EQ(cache->m_lNumVPatches, 3u);
    GkTree* tree = cache->GetTree();
    ASSERT_NE(tree, nullptr);
    GkTreeNode* top = tree->GetTopNode();
    ASSERT_NE(top, nullptr);
    const GkPatchNodeData* topRecord = static_cast<const GkPatchNodeData*>(top->m_pObject);
    EXPECT_EQ(topRecord->m_sUVBox.GetMin().x, 0.0);
    EXPECT_EQ(topRecord->m_sUVBox.GetMax().y, 1.0);
    GkTA<GkTreeNode*> nodes(ctx);
    int leaves = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            GkVector2d uv(i / 40.0, j / 40.0);
            GkVector3d p;
            ASSERT_EQ(surface->EvaluatePoint(uv, p), 1000);
            ASSERT_EQ(cache->FindUVNodes(GkExtent2d(uv), nodes), 1000);
            ASSERT_GT(nodes.GetSize(), 0u);
            EXPECT_EQ(nodes[0], top);
            for (unsigned long k = 0; k < nodes.GetSize(); ++k) {
                GkTreeNode* n = nodes[k];
                EXPECT_TRUE(n->m_sBox.ContainsPoint3d(p, 1e-9)) << uv.x << " " << uv.y << " kind " << n->m_lKind;
                if (!n->m_pChild1) {
                    ++leaves;
                    ASSERT_EQ(n->m_lKind, GK_PATCH_NODE);
                    GkBezierPatch* patch = static_cast<GkBezierPatch*>(n->m_pObject);
                    EXPECT_TRUE(patch->GetPseudoBox(n)->ContainsPoint3d(p, 1e-9));
                }
            }
        }
    EXPECT_GE(leaves, 41 * 41);
    // The same cache again; and kind 1 tolerances of a bicubic: size / 40, 20 degrees.
    EXPECT_EQ(Cached(surface), cache);
    EXPECT_EQ(cache->m_dAngleTolerance, 0.3490658503988659);
    EXPECT_EQ(cache->m_dMinDomainFraction, 0.001);
}

TEST_F(SurfaceCacheTest, GridPatchesAndTheirRecords)
{
    surface = gktest_MakeGridSurface(ctx, 3, 3, 2, 3, gktest_Wave);
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    ASSERT_EQ(cache.m_lNumUPatches, 2u);
    ASSERT_EQ(cache.m_lNumVPatches, 3u);
    // Loose tolerances: nothing subdivided, six leaves below five joins.
    GkTA<GkTreeNode*> all(ctx);
    cache.GetTree()->GetAllTreeNodes(all);
    EXPECT_EQ(all.GetSize(), 11u);
    for (unsigned long iu = 0; iu < 2; ++iu)
        for (unsigned long iv = 0; iv < 3; ++iv) {
            GkBezierPatch* patch = cache.GetPatchAt(iu, iv);
            ASSERT_NE(patch, nullptr);
            EXPECT_EQ(all[iu * 3 + iv]->m_pObject, patch);
            qd_surface* r = patch->GetBezierPtr();
            EXPECT_EQ(r->net->last_u, 3);
            EXPECT_EQ(r->knotvector_u->last, 7);
            EXPECT_DOUBLE_EQ(patch->m_sUVBox.GetMin().x, iu / 2.0);
            EXPECT_DOUBLE_EQ(patch->m_sUVBox.GetMax().y, (iv + 1) / 3.0);
            // The patch reproduces the surface over its box.
            GkVector2d uv = (patch->m_sUVBox.GetMin() + patch->m_sUVBox.GetMax()) / 2.0;
            GkVector3d a, b;
            surface->EvaluatePoint(uv, a);
            GkBSplineSurface view(r, 1);
            view.OnStack(&ctx);
            view.EvaluatePoint(uv, b);
            EXPECT_NEAR(a.DistanceBetween(b), 0.0, 1e-12);
            // Sides on the domain's ends are gaps; interior knot lines are smooth.
            EXPECT_EQ(patch->m_aSideContinuity[0], iu == 0 ? GK_CONTINUITY_GAP : (*cache.GetUContinuitiesArray())[iu]);
            EXPECT_EQ(patch->m_aSideContinuity[3], (*cache.GetVContinuitiesArray())[iv + 1]);
        }
    ReportCapture cap;
    EXPECT_EQ(cache.GetPatchAt(2, 0), nullptr);
    EXPECT_GE(cap.Count(1005), 1);
    // Inside one knot span: no knot line; across the line v = 1/3: its code.
    EXPECT_EQ(cache.GetSurfaceContinuity(GkExtent2d(GkVector2d(0.1, 0.1), GkVector2d(0.2, 0.2))),
              GK_CONTINUITY_NO_KNOT);
    EXPECT_EQ(cache.GetSurfaceContinuity(GkExtent2d(GkVector2d(0.1, 0.3), GkVector2d(0.2, 0.4))),
              (*cache.GetVContinuitiesArray())[1]);
}

TEST_F(SurfaceCacheTest, CompositeReproducesTheSurface)
{
    surface = gktest_MakeGridSurface(ctx, 3, 2, 2, 3, gktest_Wave);
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkBSplineSurface* composite = nullptr;
    ASSERT_EQ(cache.CreateCompositeBezier(ctx, 0, composite), 1000);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetNumberControlPoints(0), 7u);
    EXPECT_EQ(composite->GetNumberControlPoints(1), 7u);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            GkVector2d uv(i / 10.0, j / 10.0);
            GkVector3d a, b;
            surface->EvaluatePoint(uv, a);
            composite->EvaluatePoint(uv, b);
            EXPECT_NEAR(a.DistanceBetween(b), 0.0, 1e-12);
        }
    delete composite;
}

TEST_F(SurfaceCacheTest, TightTolerancesSubdivideAndKeepBoxes)
{
    surface = gktest_MakeGridSurface(ctx, 3, 3, 1, 1, [](double x, double y) { return std::sin(4 * x) + y * y; });
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.001, 0.2, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkTreeNode* top = cache.GetTree()->GetTopNode();
    ASSERT_NE(top->m_pChild1, nullptr); // the single grid patch, split
    EXPECT_EQ(top->m_lKind, GK_PATCH_NODE);
    EXPECT_LT(cache.GetMinDomainSize().x, 1.0);
    GkTA<GkTreeNode*> all(ctx);
    cache.GetTree()->GetAllTreeNodes(all);
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkTreeNode* n = all[k];
        if (n->m_pChild1) {
            EXPECT_TRUE(n->m_pChild1->m_sBox.IsContainedBy(n->m_sBox));
            EXPECT_TRUE(n->m_pChild2->m_sBox.IsContainedBy(n->m_sBox));
            continue;
        }
        // A leaf meets the angle tolerance or has become too small.
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(n->m_pObject);
        int subdivide = 1;
        GkSurfParamType direction = 0;
        ASSERT_EQ(cache.TestAgainstTolerances(cache.GetTree(), n, subdivide, direction), 1000);
        EXPECT_EQ(subdivide, 0);
        GkVector2d mid = (patch->m_sUVBox.GetMin() + patch->m_sUVBox.GetMax()) / 2.0;
        GkVector3d p;
        surface->EvaluatePoint(mid, p);
        EXPECT_TRUE(n->m_sBox.ContainsPoint3d(p, 1e-9));
    }
}

// The box walk hands out the nodes, and in the order, of a plain walk that
// stacks every child (the first, then the second) and tests each as it
// comes off: whole-domain, outside, point, thin and split-line queries
// (every split line of the tree), all nodes and leaves only, over a tree of
// several patches and one of a single patch (whose halves are told apart by
// their new sides alone).
TEST_F(SurfaceCacheTest, BoxWalkHandsOutThePlainWalksNodesInItsOrder)
{
    for (unsigned long spans : {2ul, 1ul}) {
        SCOPED_TRACE(testing::Message() << spans << " spans");
        delete surface;
        surface = gktest_MakeGridSurface(ctx, 3, 3, spans, spans,
                                         [](double x, double y) { return std::sin(4 * x) + y * y; });
        GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.001, 0.2, 0, 0, 0, 0.001);
        cache.OnStack(&ctx);
        ASSERT_EQ(cache.BuildTree(), 1000);
        GkTreeNode* top = cache.GetTree()->GetTopNode();
        ASSERT_NE(top, nullptr);
        ASSERT_NE(top->m_pChild1, nullptr);
        EXPECT_EQ(top->m_lKind, spans == 1 ? GK_PATCH_NODE : GK_UPPER_TREE_NODE);
        const GkExtent2d left = static_cast<const GkPatchNodeData*>(top->m_pChild1->m_pObject)->m_sUVBox;
        const double split = left.GetMax().x; // the top node's first split line, where it splits along u
        auto plain = [&](const GkExtent2d& query, int leavesOnly) {
            std::vector<GkTreeNode*> out, stack{top};
            while (!stack.empty()) {
                GkTreeNode* node = stack.back();
                stack.pop_back();
                const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(node->m_pObject);
                if (record->m_sUVBox.AreDisjoint(query))
                    continue;
                if (!leavesOnly || !node->m_pChild1)
                    out.push_back(node);
                if (node->m_pChild1) {
                    stack.push_back(node->m_pChild1);
                    stack.push_back(node->m_pChild2);
                }
            }
            return out;
        };
        std::vector<GkExtent2d> queries = {
            GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)),
            GkExtent2d(GkVector2d(1.5, 0.2), GkVector2d(2, 0.4)),
            GkExtent2d(GkVector2d(0.3, 0.7)),
            GkExtent2d(GkVector2d(0.1, 0.25), GkVector2d(0.9, 0.25)),
            GkExtent2d(GkVector2d(split, 0.1), GkVector2d(split, 0.9)),
            GkExtent2d(GkVector2d(split + 2e-12, 0.4), GkVector2d(0.8, 0.6)),
            GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(split - 2e-12, 1e-3)),
        };
        // Boxes ending on every split line of the tree, on it and just past
        // the test's slack either way, on each side of the split node's
        // middle.
        GkTA<GkTreeNode*> all(ctx);
        cache.GetTree()->GetAllTreeNodes(all);
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            const GkTreeNode* n = all[k];
            if (!n->m_pChild1)
                continue;
            const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(n->m_pObject);
            const GkVector2d lo = record->m_sUVBox.GetMin(), hi = record->m_sUVBox.GetMax();
            const GkVector2d middle = (lo + hi) / 2.0;
            const GkExtent2d& low = static_cast<const GkPatchNodeData*>(n->m_pChild1->m_pObject)->m_sUVBox;
            const int alongV = record->m_eSplitDir != 0;
            const double line = alongV ? low.GetMax().y : low.GetMax().x;
            for (double off : {-2e-12, 0.0, 2e-12}) {
                const double at = line + off;
                queries.push_back(alongV ? GkExtent2d(GkVector2d(middle.x, at), GkVector2d(hi.x, at + 1e-3))
                                         : GkExtent2d(GkVector2d(at, middle.y), GkVector2d(at + 1e-3, hi.y)));
                queries.push_back(alongV ? GkExtent2d(GkVector2d(lo.x, at - 1e-3), GkVector2d(middle.x, at))
                                         : GkExtent2d(GkVector2d(at - 1e-3, lo.y), GkVector2d(at, middle.y)));
            }
        }
        EXPECT_GT(queries.size(), 50u);
        size_t handedOut = 0;
        for (const GkExtent2d& query : queries) {
            for (int leavesOnly = 0; leavesOnly < 2; ++leavesOnly) {
                SCOPED_TRACE(testing::Message() << query.GetMin().x << " " << query.GetMin().y << " " << leavesOnly);
                GkTA<GkTreeNode*> nodes(ctx);
                ASSERT_EQ(1000, cache.FindUVNodes(query, nodes, leavesOnly));
                const std::vector<GkTreeNode*> expected = plain(query, leavesOnly);
                ASSERT_EQ(expected.size(), nodes.GetSize());
                for (size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ(expected[k], nodes[k]) << k;
                handedOut += expected.size();
            }
        }
        EXPECT_GT(handedOut, 20u);
    }
}

// A strip tiny in u, long and bent in v: the tests choose v and the strip is
// still split along its long direction.
TEST_F(SurfaceCacheTest, TinyStripIsSplitAlongItsLongDirection)
{
    GkTA<GkVector3d> pts(ctx);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            pts.Add(GkVector3d(i == 0 ? 0.0 : (i == 1 ? 0.0005 : 1.0), j / 3.0, (j == 1 || j == 2) ? 1.0 : 0.0));
    GkTA<double> uk(ctx), vk(ctx);
    GkTA<unsigned long> um(ctx), vm(ctx);
    for (double v : {0.0, 0.0005, 1.0})
        uk.Add(v);
    for (unsigned long m : {2UL, 1UL, 2UL})
        um.Add(m);
    vk.Add(0.0);
    vk.Add(1.0);
    vm.Add(4);
    vm.Add(4);
    ASSERT_EQ(GkBSplineSurface::CreateCanonical(ctx, 1, 3, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk, 1,
                                                nullptr, nullptr, surface),
              1000);
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.0, 0.2, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkTreeNode* strip = static_cast<GkTreeNode*>(cache.GetTree()->GetNodeAllocator().GetAt(0));
    ASSERT_NE(strip->m_pChild1, nullptr);
    EXPECT_EQ(static_cast<GkPatchNodeData*>(strip->m_pObject)->m_eSplitDir, 1);
    // The children are cut across v at the middle.
    GkPatchNodeData* first = static_cast<GkPatchNodeData*>(strip->m_pChild1->m_pObject);
    EXPECT_DOUBLE_EQ(first->m_sUVBox.GetMax().y, 0.5);
    EXPECT_DOUBLE_EQ(first->m_sUVBox.GetMax().x, 0.0005);
}

// A Bezier patch whose four middle points stand a hundred above its flat
// unit corners: its thickness is the hundred, its box's diagonal barely more.
// A chord a thousandth below the thickness splits it, however close the
// diagonal; a chord over the thickness, or over the diagonal, leaves it whole.
TEST_F(SurfaceCacheTest, ChordTestOfASpikeHoldsUpToItsThickness)
{
    GkTA<GkVector3d> pts(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const int inner = (i == 1 || i == 2) && (j == 1 || j == 2);
            pts.Add(GkVector3d(i / 3.0, j / 3.0, inner ? 100.0 : 0.0));
        }
    GkTA<double> uk(ctx), vk(ctx);
    GkTA<unsigned long> um(ctx), vm(ctx);
    for (GkTA<double>* k : {&uk, &vk}) {
        k->Add(0.0);
        k->Add(1.0);
    }
    for (GkTA<unsigned long>* m : {&um, &vm}) {
        m->Add(4);
        m->Add(4);
    }
    ASSERT_EQ(GkBSplineSurface::CreateCanonical(ctx, 3, 3, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk, 1,
                                                nullptr, nullptr, surface),
              1000);
    struct Case {
        double chord;
        int split;
    } const cases[] = {{99.9, 1}, {100.1, 0}, {101.0, 0}, {200.0, 0}};
    for (const Case& c : cases) {
        GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), c.chord, 0.0, 0, 0, 0, 0.001);
        cache.OnStack(&ctx);
        ASSERT_EQ(cache.BuildTree(), 1000) << c.chord;
        GkTreeNode* top = static_cast<GkTreeNode*>(cache.GetTree()->GetNodeAllocator().GetAt(0));
        EXPECT_EQ(top->m_pChild1 != nullptr, c.split != 0) << c.chord;
    }
}

// A bilinear patch with one corner thrown far out of the others' plane: its
// rows turn from one edge to the other, and halving across the rows, the
// direction the angle test asks for, leaves that turn as it was. Halving
// stops once four halvings did not reduce it; before, the patch filled the
// tree down to the domain-fraction limit, some seven hundred thousand nodes.
TEST_F(SurfaceCacheTest, TwistThatHalvingDoesNotReduceStopsEarly)
{
    GkTA<GkVector3d> pts(ctx);
    pts.Add(GkVector3d(-0.5, -0.5, -0.5)); // (0, 0)
    pts.Add(GkVector3d(0.5, -0.5, -0.5));  // (0, 1)
    pts.Add(GkVector3d(0.0, 0.0, 5.5));    // (1, 0)
    pts.Add(GkVector3d(0.5, 0.5, -0.5));   // (1, 1)
    GkTA<double> knots(ctx);
    GkTA<unsigned long> multiplicities(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    multiplicities.Add(2);
    multiplicities.Add(2);
    ASSERT_EQ(GkBSplineSurface::CreateCanonical(ctx, 1, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, multiplicities,
                                                multiplicities, knots, knots, 1, nullptr, nullptr, surface),
              1000);
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.273105, 0.698132, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkTA<GkTreeNode*> all(ctx);
    cache.GetTree()->GetAllTreeNodes(all);
    EXPECT_LT(all.GetSize(), 64u);
    // What was built is still a tree of boxes holding the surface.
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkTreeNode* n = all[k];
        if (n->m_pChild1)
            continue;
        GkPatchNodeData* r = static_cast<GkPatchNodeData*>(n->m_pObject);
        for (int i = 0; i <= 2; ++i) {
            GkVector3d p;
            surface->EvaluatePoint(r->m_sUVBox.Evaluate(i / 2.0, 1.0 - i / 2.0), p);
            EXPECT_TRUE(n->m_sBox.ContainsPoint3d(p, 1e-9));
        }
    }
}

TEST_F(SurfaceCacheTest, SplitPatchHalvesAreExact)
{
    surface = gktest_MakeGridSurface(ctx, 3, 3, 1, 1, gktest_Wave);
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkTreeNode* leaf = cache.GetTree()->GetTopNode();
    ASSERT_EQ(leaf->m_pChild1, nullptr);
    ASSERT_EQ(cache.SubdivideNode(leaf, 1, 0), 1000);
    GkBezierPatch* a = static_cast<GkBezierPatch*>(leaf->m_pChild1->m_pObject);
    GkBezierPatch* b = static_cast<GkBezierPatch*>(leaf->m_pChild2->m_pObject);
    EXPECT_EQ(a->m_aSideContinuity[3], GK_CONTINUITY_NO_KNOT);
    EXPECT_EQ(b->m_aSideContinuity[2], GK_CONTINUITY_NO_KNOT);
    EXPECT_EQ(a->m_aSideContinuity[2], GK_CONTINUITY_GAP);
    EXPECT_DOUBLE_EQ(a->m_sUVBox.GetMax().y, 0.5);
    EXPECT_DOUBLE_EQ(b->m_sUVBox.GetMin().y, 0.5);
    for (GkBezierPatch* p : {a, b}) {
        GkBSplineSurface view(p->GetBezierPtr(), 1);
        view.OnStack(&ctx);
        for (int i = 0; i <= 4; ++i) {
            GkVector2d uv = p->m_sUVBox.Evaluate(i / 4.0, 1.0 - i / 4.0);
            GkVector3d x, y;
            surface->EvaluatePoint(uv, x);
            view.EvaluatePoint(uv, y);
            EXPECT_NEAR(x.DistanceBetween(y), 0.0, 1e-12);
        }
    }
}

// A surface of one span each way: the cache's codes are those the surface's
// own analysis gives at its two knot lines, and every side of the one patch
// is a gap; a surface of several spans keeps the analysis's interior codes.
TEST_F(SurfaceCacheTest, OneSpanSurfaceCodesAreTheAnalysisCodes)
{
    const std::vector<double> weights = {1.0, 0.7, 1.0, 0.8, 0.5, 0.8, 1.0, 0.7, 1.0};
    struct Case {
        unsigned long du, dv, nu, nv;
        const std::vector<double>* weights;
    } const cases[] = {{3, 3, 1, 1, nullptr}, {2, 3, 1, 1, nullptr}, {2, 2, 1, 1, &weights}, {3, 2, 2, 1, nullptr}};
    for (const Case& c : cases) {
        delete surface;
        surface = gktest_MakeGridSurface(ctx, c.du, c.dv, c.nu, c.nv, gktest_Wave, c.weights);
        ASSERT_NE(surface, nullptr);
        GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
        cache.OnStack(&ctx);
        ASSERT_EQ(cache.BuildTree(), 1000);
        for (int direction = 0; direction < 2; ++direction) {
            GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
            GkTA<GkContinuityType> analysis(ctx);
            ASSERT_EQ(surface->CalculateContinuities(direction, overall, analysis), 1000);
            const GkTA<GkContinuityType>& held =
                direction ? *cache.GetVContinuitiesArray() : *cache.GetUContinuitiesArray();
            ASSERT_EQ(held.GetSize(), analysis.GetSize()) << c.du << c.dv << c.nu << c.nv << " " << direction;
            for (unsigned long k = 0; k < held.GetSize(); ++k)
                EXPECT_EQ(held[k], analysis[k]) << c.du << c.dv << c.nu << c.nv << " " << direction << " " << k;
        }
        if (c.nu == 1 && c.nv == 1) {
            for (int side = 0; side < 4; ++side)
                EXPECT_EQ(cache.GetPatchAt(0, 0)->m_aSideContinuity[side], GK_CONTINUITY_GAP);
        }
    }
}

// The patch pool's blocks are not cleared: a patch made by a split still
// starts from a cleared header (mid point, polar box, trim words, split
// direction), whatever the heap handed out before.
TEST_F(SurfaceCacheTest, SplitPatchesStartFromClearedHeaders)
{
    // Blocks of the patch pool's size, written over and given back, so that
    // the heap hands written memory to the pool.
    std::vector<void*> dirty;
    for (int k = 0; k < 64; ++k) {
        void* block = malloc(8192);
        ASSERT_NE(block, nullptr);
        memset(block, 0xA5, 8192);
        dirty.push_back(block);
    }
    for (void* block : dirty)
        free(block);
    surface = gktest_MakeGridSurface(ctx, 3, 3, 1, 1, [](double x, double y) { return std::sin(4 * x) + y * y; });
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.001, 0.2, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    GkTA<GkTreeNode*> all(ctx);
    cache.GetTree()->GetAllTreeNodes(all);
    ASSERT_GT(all.GetSize(), 20u);
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkTreeNode* n = all[k];
        ASSERT_EQ(n->m_lKind, GK_PATCH_NODE);
        const GkBezierPatch* patch = static_cast<const GkBezierPatch*>(n->m_pObject);
        EXPECT_EQ(patch->m_eSplitDir, n->m_pChild1 ? patch->m_eSplitDir : 0);
        EXPECT_TRUE(patch->m_eSplitDir == 0 || patch->m_eSplitDir == 1);
        EXPECT_EQ(patch->m_lMark, 0);
        EXPECT_EQ(patch->m_pClassFace, nullptr);
        EXPECT_EQ(patch->m_pSurface, nullptr);
        EXPECT_EQ(patch->m_lTrimData1, 0);
        EXPECT_EQ(patch->m_lTrimData2, 0);
        EXPECT_EQ(patch->m_bPolarBoxValid, 0);
        // The oriented box is made when first asked: the tests read its
        // thickness alone.
        EXPECT_EQ(patch->m_bPseudoBoxValid, 0);
        EXPECT_EQ(patch->m_pSide, nullptr);
        const GkPatchMiddle& middle = patch->GetMiddle();
        for (const GkVector3d* v :
             {&middle.m_sMidPoint, &middle.m_sMidDerivU, &middle.m_sMidDerivV, &middle.m_sMidNormal})
            EXPECT_TRUE(v->x == 0.0 && v->y == 0.0 && v->z == 0.0);
        EXPECT_EQ(patch->m_sVertexList.m_pFirstNode, nullptr);
        EXPECT_EQ(patch->m_sCurveList.m_pFirstNode, nullptr);
    }
}

// The net points a patch's measures share are held while the tree is built
// only: whatever the number of patches that took some (one pool block,
// several, the last one partly used), the built tree holds none; a measure
// afterwards converts the net again, to the same constants a held measure
// gives, and a patch asked again is handed fresh points, kept for its next ask.
TEST_F(SurfaceCacheTest, BuiltTreeHoldsNoNetPointsAndMeasuresAgainAlike)
{
    for (unsigned long spans : {2ul, 9ul, 14ul}) {
        delete surface;
        surface = gktest_MakeGridSurface(ctx, 3, 3, spans, spans, [](double x, double y) { return std::sin(3 * x) * y; });
        ASSERT_NE(surface, nullptr);
        GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.001, 0.2, 0, 0, 0, 0.001);
        cache.OnStack(&ctx);
        ASSERT_EQ(cache.BuildTree(), 1000);
        GkTA<GkTreeNode*> all(ctx);
        cache.GetTree()->GetAllTreeNodes(all);
        unsigned long patches = 0;
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            if (all[k]->m_lKind != GK_PATCH_NODE)
                continue;
            GkBezierPatch* patch = static_cast<GkBezierPatch*>(all[k]->m_pObject);
            ASSERT_NE(patch, nullptr);
            ++patches;
            EXPECT_EQ(patch->m_pNetPoints, nullptr) << spans << " " << k;
        }
        EXPECT_GT(patches, spans * spans) << spans;
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            if (all[k]->m_lKind != GK_PATCH_NODE)
                continue;
            GkBezierPatch* patch = static_cast<GkBezierPatch*>(all[k]->m_pObject);
            // Measured afresh, then from the points that measure took, then
            // from the same points again: bit for bit the same.
            double fresh[4], held[4];
            int twisted = 0;
            my_NetMeasureMemo none{};
            ASSERT_EQ(my_compute_net_constants_memo(surface, &patch->m_sUVBox, patch->GetBezierPtr(), &none,
                                                    &fresh[0], &fresh[1], &fresh[2], &fresh[3], twisted, nullptr),
                      1000);
            my_NetPoints* points = cache.HeldNetPoints(patch);
            ASSERT_NE(points, nullptr);
            EXPECT_EQ(points->count, 0);
            EXPECT_EQ(patch->m_pNetPoints, points);
            for (int pass = 0; pass < 2; ++pass) {
                my_NetMeasureMemo memo{};
                ASSERT_EQ(my_compute_net_constants_memo(surface, &patch->m_sUVBox, patch->GetBezierPtr(), &memo,
                                                        &held[0], &held[1], &held[2], &held[3], twisted, points),
                          1000);
                EXPECT_EQ(points->count, 16);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(held[i], fresh[i]) << spans << " pass " << pass << " value " << i;
            }
            EXPECT_EQ(cache.HeldNetPoints(patch), points);
        }
    }
}

// The tolerance tests of a tree read the measures its patches keep (the
// thickness, the flatness and turning taken with the boxes): each is the
// one a fresh measure of the patch's net finds, bit for bit, so that the
// tree is the one fresh measures would build.
TEST_F(SurfaceCacheTest, KeptMeasuresOfATreeAreTheFreshOnes)
{
    struct Case {
        unsigned long degree, spans;
        double chord, angle;
    } const cases[] = {{3, 4, 0.001, 0.2}, {3, 6, 0.05, 0.35}, {2, 5, 0.002, 0.1}, {3, 2, 1e-4, 0.7}};
    for (const Case& c : cases) {
        delete surface;
        surface = gktest_MakeGridSurface(ctx, c.degree, c.degree, c.spans, c.spans,
                                         [](double x, double y) { return std::sin(3 * x) * y + 0.3 * x * x; });
        ASSERT_NE(surface, nullptr);
        GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), c.chord, c.angle, 0, 0, 0, 0.001);
        cache.OnStack(&ctx);
        ASSERT_EQ(cache.BuildTree(), 1000);
        GkTA<GkTreeNode*> all(ctx);
        cache.GetTree()->GetAllTreeNodes(all);
        unsigned long thick = 0, turned = 0, flat = 0, split = 0;
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            if (all[k]->m_lKind != GK_PATCH_NODE)
                continue;
            GkBezierPatch* patch = static_cast<GkBezierPatch*>(all[k]->m_pObject);
            split += all[k]->m_pChild1 != nullptr;
            double fresh[4];
            int twisted = 0;
            ASSERT_EQ(my_compute_net_constants(nullptr, nullptr, patch->GetBezierPtr(), &fresh[0], &fresh[1],
                                               &fresh[2], &fresh[3], twisted),
                      1000);
            if (patch->m_bNetFlatnessValid) {
                ++flat;
                EXPECT_EQ(patch->m_aNetFlatness[0], fresh[0]) << c.spans << " " << k;
                EXPECT_EQ(patch->m_aNetFlatness[1], fresh[1]) << c.spans << " " << k;
            }
            if (patch->m_sNetMeasures.measured) {
                ++turned;
                double kept[4];
                ASSERT_EQ(cache.ComputeNetConstants(nullptr, nullptr, patch, &kept[0], &kept[1], &kept[2], &kept[3]),
                          1000);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(kept[i], fresh[i]) << c.spans << " " << k << " value " << i;
            }
            const int thicknessKept = patch->m_bNetThicknessValid;
            const double thickness = patch->m_dNetThickness;
            GkExtent1d i0, i1, i2;
            patch->GetPseudoBox(all[k])->GetIntervals(i0, i1, i2);
            if (thicknessKept) {
                ++thick;
                EXPECT_EQ(thickness, i2.GetLength()) << c.spans << " " << k;
            }
        }
        // Every patch was tested for its thickness and its turning; some
        // were split.
        EXPECT_GT(split, 0u) << c.spans;
        EXPECT_GT(thick, c.spans * c.spans) << c.spans;
        EXPECT_GT(turned, c.spans * c.spans) << c.spans;
        EXPECT_GT(flat, 0u) << c.spans;
    }
}

// Every patch of a tree gets a side record of its own, zero-filled, however
// many patches there are; a cache of one patch holds room for one record.
TEST_F(SurfaceCacheTest, SideRecordsOfEveryPatchAreZeroAndApart)
{
    struct Case {
        unsigned long degree, spans;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 2}, Case{3, 7}}) {
        SCOPED_TRACE(c.spans);
        GkBSplineSurface* s = gktest_MakeGridSurface(ctx, c.degree, c.degree, c.spans, c.spans,
                                                     [](double x, double y) { return x + 0.5 * y; });
        {
            GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 1e-6, 0.01, 0, 0, 0, 0.001);
            cache.OnStack(&ctx);
            ASSERT_EQ(cache.BuildTree(), 1000);
            GkTA<GkTreeNode*> all(ctx);
            cache.GetTree()->GetAllTreeNodes(all);
            std::vector<GkPatchSideRecord*> records;
            for (unsigned long k = 0; k < all.GetSize(); ++k) {
                GkPatchSideRecord* side = cache.GetSideRecord(static_cast<GkBezierPatch*>(all[k]->m_pObject));
                ASSERT_NE(side, nullptr);
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(side);
                for (unsigned long b = 0; b < sizeof(GkPatchSideRecord); ++b)
                    ASSERT_EQ(bytes[b], 0u);
                for (GkPatchSideRecord* other : records)
                    ASSERT_TRUE(other + 1 <= side || side + 1 <= other);
                records.push_back(side);
                std::memset(static_cast<void*>(side), 0xff, sizeof(GkPatchSideRecord));
            }
            if (all.GetSize() == 1)
                EXPECT_EQ(cache.m_sSidePool.GetMemoryUsed(), (sizeof(GkPatchSideRecord) + 7) / 8 * 8);
        }
        delete s;
    }
}

// The cone of normals lives in a side record made for the patch asked, kept
// for its later asks; the other patches get none, and a rebuilt tree starts
// without any.
TEST_F(SurfaceCacheTest, PolarBoxesAreKeptInSideRecordsOfTheAskedPatches)
{
    // z = x: every normal is (-1, 0, 1) / sqrt 2.
    surface = gktest_MakeGridSurface(ctx, 3, 3, 1, 1, [](double x, double y) { return x + 0.0 * y; });
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 1e-6, 0.01, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    for (int build = 0; build < 2; ++build) {
        ASSERT_EQ(cache.BuildTree(), 1000);
        GkTA<GkTreeNode*> all(ctx);
        cache.GetTree()->GetAllTreeNodes(all);
        GkTreeNode* leaf = nullptr;
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            const GkBezierPatch* patch = static_cast<const GkBezierPatch*>(all[k]->m_pObject);
            ASSERT_NE(patch, nullptr);
            EXPECT_EQ(patch->m_pSide, nullptr);
            EXPECT_EQ(patch->m_bPolarBoxValid, 0);
            if (all[k]->m_lKind == GK_PATCH_NODE && !all[k]->m_pChild1)
                leaf = all[k];
        }
        ASSERT_NE(leaf, nullptr);
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(leaf->m_pObject);
        const long heldBefore = cache.GetMemoryUsed();
        GkPolarBox* box = patch->GetPolarBox(leaf);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(patch->m_pSide, nullptr);
        // The record is part of what the cache holds.
        EXPECT_EQ(cache.GetMemoryUsed() - heldBefore, (long)cache.m_sSidePool.GetMemoryUsed());
        EXPECT_GE(cache.m_sSidePool.GetMemoryUsed(), sizeof(GkPatchSideRecord));
        EXPECT_EQ(box, &patch->m_pSide->m_sPolarBox);
        EXPECT_EQ(patch->m_bPolarBoxValid, 1);
        EXPECT_EQ(patch->GetPolarBox(leaf), box);
        const double r = std::sqrt(0.5);
        EXPECT_TRUE(box->HasPerpendicularToVector(GkVector3d(0, 1, 0)));
        EXPECT_FALSE(box->IsDisjointWithCone(GkVector3d(-r, 0, r), 1e-6));
        EXPECT_TRUE(box->IsDisjointWithCone(GkVector3d(r, 0, r), 0.1));
        unsigned long withSide = 0;
        for (unsigned long k = 0; k < all.GetSize(); ++k)
            withSide += static_cast<const GkBezierPatch*>(all[k]->m_pObject)->m_pSide != nullptr;
        EXPECT_EQ(withSide, 1u);
        // The middle stays zero until the grid fills it.
        EXPECT_EQ(patch->GetMiddle().m_sMidNormal.z, 0.0);
    }
}

TEST_F(SurfaceCacheTest, SizeMeasuresAndFlatAngleLimitInDegrees)
{
    surface = gktest_MakeGridSurface(ctx, 1, 1, 1, 1, [](double x, double y) { return x * y; });
    GkSurfaceCache cache(*surface, surface->GetNaturalUVDomain(), 0.01, 0.3490658503988659, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    EXPECT_EQ(cache.m_dFlatAngleLimit, 30.0);
    // A twisted bilinear net: straight lines, corners off one plane.
    double du, dv, au, av;
    ASSERT_EQ(cache.ComputeNetConstants(nullptr, nullptr, surface->GetQdNurbPointer(), &du, &dv, &au, &av), 1000);
    EXPECT_NEAR(cache.m_dFlatAngleLimit, 20.0, 1e-9);
    // Side measures: a 12 x 4 rectangle and a pole.
    GkVector2d ratio, longest, shortest;
    cache.ComputeSizeTolerances(GkVector3d(0, 0, 0), GkVector3d(12, 0, 0), GkVector3d(12, 4, 0), GkVector3d(0, 4, 0),
                                ratio, longest, shortest);
    EXPECT_EQ(longest.x, 12.0);
    EXPECT_EQ(longest.y, 4.0);
    EXPECT_EQ(ratio.x, 3.0);
    cache.ComputeSizeTolerances(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(2, 4, 0), GkVector3d(-2, 4, 0),
                                ratio, longest, shortest);
    EXPECT_EQ(shortest.x, 4.0); // the collapsed side is replaced by the longest
}

TEST_F(SurfaceCacheTest, SettingsQueriesAndDump)
{
    surface = gktest_MakeGridSurface(ctx, 2, 2, 2, 2, gktest_Wave);
    GkSurfaceCache* cache = Cached(surface);
    ASSERT_NE(cache, nullptr);
    // Both degrees at most 2: 40 degrees.
    EXPECT_EQ(cache->m_dAngleTolerance, 0.6981317007977318);
    cache->SetTrimSubdivisionFactor(5);
    EXPECT_EQ(cache->GetTrimSubdivisionFactor(), 10.0);
    cache->SetTrimSubdivisionFactor(250);
    EXPECT_EQ(cache->GetTrimSubdivisionFactor(), 100.0);
    cache->SetTrimSubdivisionFactor(55.5);
    EXPECT_EQ(cache->GetTrimSubdivisionFactor(), 55.5);
    int inside = 0;
    EXPECT_EQ(cache->PointTest(GkVector2d(7, 7), inside), 1000);
    EXPECT_EQ(inside, 1);
    ReportCapture cap;
    GkPointClassType pc = 0;
    GkObject* element = nullptr;
    EXPECT_EQ(cache->PointClassify(GkVector2d(0, 0), pc, element), 1001);
    cap.Clear();
    cache->Dump();
    char expected[80];
    snprintf(expected, sizeof expected, "GkSurfaceCache = , Number of Nodes = %ld\n",
             (long)cache->GetTree()->GetNodeAllocator().GetNumActiveElements());
    EXPECT_EQ(cap.Text(), expected);
    EXPECT_GT(cache->GetMemoryUsed(), (long)sizeof(GkSurfaceCache));
    // Marked subtrees are skipped; leaves of the asked class come back one by one.
    auto leavesBelow = [&](GkTreeNode* n) {
        int count = 0;
        GkTA<GkTreeNode*> walk(ctx);
        walk.Add(n);
        GkTreeNode* x = nullptr;
        while (walk.Pop(x))
            if (x->m_pChild1) {
                walk.Add(x->m_pChild1);
                walk.Add(x->m_pChild2);
            } else
                ++count;
        return count;
    };
    GkTreeNode* top = cache->GetTree()->GetTopNode();
    GkTA<GkTreeNode*> stack(ctx);
    stack.Add(top);
    int found = 0;
    while (cache->FindUnmarkedLeafNode(GK_NODE_NOT_CLASSIFIED, stack))
        ++found;
    EXPECT_EQ(found, leavesBelow(top));
    static_cast<GkPatchNodeData*>(top->m_pChild1->m_pObject)->m_lMark = 1;
    stack.Add(top);
    found = 0;
    while (cache->FindUnmarkedLeafNode(GK_NODE_NOT_CLASSIFIED, stack))
        ++found;
    EXPECT_EQ(found, leavesBelow(top->m_pChild2));
    EXPECT_EQ(cache->FindUnmarkedLeafNode(GK_NODE_INSIDE, stack), nullptr);
}

// Member-pointer slot test: on LP64 a virtual member pointer holds 1 + 8 x slot.
template <class M> long SlotOf(M member)
{
    long word = 0;
    std::memcpy(&word, &member, sizeof word);
    return (word - 1) / 8;
}

TEST(SurfaceCacheLayout, VirtualSlotsAndRecords)
{
    EXPECT_EQ(SlotOf(&GkSurfaceCache::GetType), 3);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::Dump), 5);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::PointTest), 7);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::PointClassify), 8);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::GetMemoryUsed), 9);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::SubdivideToTolerances), 10);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::SubdivideToTolerancesFast), 11);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::TestAgainstTolerances), 12);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::BuildTree), 13);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::BuildTreeBase), 14);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::BuildTreeTop), 15);
    EXPECT_EQ(SlotOf(&GkSurfaceCache::Draw), 16);
    EXPECT_EQ(SlotOf(&GkCurveCache::GetType), 3);
    EXPECT_EQ(SlotOf(&GkCurveCache::IsKindOf), 4);
    EXPECT_EQ(SlotOf(&GkCurveCache::Dump), 5);
    EXPECT_EQ(SlotOf(&GkCurveCache::Draw), 7);
    EXPECT_EQ(SlotOf(&GkCacheMgr::Dump), 5);
    EXPECT_EQ(SlotOf(&GkCacheMgr::CacheMakeOrValidate), 7);
    // A patch is viewed as its node record.
    GkBezierPatch patch;
    std::memset(static_cast<void*>(&patch), 0, sizeof patch);
    EXPECT_EQ(static_cast<void*>(static_cast<GkPatchNodeData*>(&patch)), static_cast<void*>(&patch));
    EXPECT_EQ(patch.m_eClass, GK_NODE_NOT_CLASSIFIED);
    EXPECT_EQ(patch.m_sVertexList.GetFirstNode(), nullptr);
}

} // namespace
