// The trimmed-surface cache of a face: implanted trims, leaf classes against
// the exact answer, the honour switches and the B-rep's editing switch.
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "CircleHoleSpec.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkEdgeuse.h"
#include "GkLoopuse.h"
#include "GkCacheMgr.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTrimSrfCache.h"
#include "GkTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace gktest;

// Null when the brep has no faces. The face stays the brep's own and must not be deleted by the
// caller.
GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

// The plate [0,3]^2 with the square hole [1,2]^2.
class TrimSrfCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = FaceWithHoleSpec(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        face = FirstFace(ctx, brep);
        ASSERT_NE(nullptr, face);
        // The constructor leaves the tree unbuilt, so a test can set switches on the brep or the
        // cache before it calls BuildTree.
        cache = new (ctx) GkTrimSrfCache(face, 1e-3, 0.3490658503988659, 0.0, 0.0, 0.0, 0.001);
    }
    void TearDown() override
    {
        // The cache refers to the brep's face, so it is deleted while that face still exists.
        delete cache;
        delete brep;
    }

    // The plate's outline counts as outside and the hole's outline as part of the hole, so a point
    // on any trim gives false. For example, (1, 1.5) gives false and (0.99, 1.5) gives true.
    static bool Inside(GkVector2d p) // the exact answer, boundary excluded
    {
        const bool plate = p.x > 0 && p.x < 3 && p.y > 0 && p.y < 3;
        const bool hole = p.x >= 1 && p.x <= 2 && p.y >= 1 && p.y <= 2;
        return plate && !hole;
    }

    // The leaf whose UV box holds the point.
    GkTreeNode* LeafAt(GkVector2d p) const
    {
        // Walks down from the top to the first node without children. A point on the side shared
        // by two boxes goes to the first child, because later matches are ignored. If neither
        // child holds the point the walk ends with null, which callers must check.
        GkTreeNode* node = cache->m_pTree->GetTopNode();
        while (node && node->m_pChild1) {
            GkTreeNode* next = nullptr;
            for (GkTreeNode* c : {node->m_pChild1, node->m_pChild2}) {
                auto const* r = static_cast<GkPatchNodeData const*>(c->m_pObject);
                if (!next && r->m_sUVBox.ContainsPoint2d(p, 0.0))
                    next = c;
            }
            node = next;
        }
        return node;
    }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
    GkTrimSrfCache* cache = nullptr;
};

TEST_F(TrimSrfCacheTest, BuildImplantsTrimsAndClassifiesEveryLeaf)
{
    ASSERT_EQ(1000, cache->BuildTree());
    EXPECT_EQ(face, cache->GetFace());
    EXPECT_EQ(1, cache->m_bTrimsImplanted);
    EXPECT_EQ(1, cache->m_bUseTrims);
    EXPECT_EQ(0, cache->m_bProcessBoundaryCurves);
    EXPECT_EQ(1, cache->m_bContainmentMarked);
    EXPECT_EQ(0, cache->m_bStale);
    EXPECT_EQ(0, brep->GetEditInProgress()); // raised during the build only
    // The domain shrinks to the trims, enlarged by a hair.
    EXPECT_NEAR(0.0, cache->m_sUVDomain.GetMin().x, 1e-5);
    EXPECT_NEAR(3.0, cache->m_sUVDomain.GetMax().y, 1e-5);
    EXPECT_LE(cache->m_sUVDomain.GetMin().x, 0.0);

    // Every leaf is classified; trim leaves list edgeuses.
    GkTA<GkTreeNode*> nodes(ctx);
    // The list mixes inner nodes with leaves, so the loop passes over nodes that have a first
    // child. Classes are checked on leaves alone.
    cache->m_pTree->GetAllTreeNodes(nodes);
    int trim = 0, inside = 0, outside = 0;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        if (nodes[i]->m_pChild1)
            continue;
        auto const* r = static_cast<GkPatchNodeData const*>(nodes[i]->m_pObject);
        EXPECT_NE(GK_NODE_NOT_CLASSIFIED, r->m_eClass);
        trim += r->m_eClass == GK_NODE_ON_TRIM;
        inside += r->m_eClass == GK_NODE_INSIDE;
        outside += r->m_eClass == GK_NODE_OUTSIDE;
        if (r->m_eClass == GK_NODE_ON_TRIM)
            EXPECT_TRUE(r->m_sCurveList.m_pFirstNode || r->m_sVertexList.m_pFirstNode);
        // An inside leaf must also name the face it lies in, not just carry the class.
        if (r->m_eClass == GK_NODE_INSIDE)
            EXPECT_EQ(face, r->m_pClassFace);
    }
    EXPECT_GT(trim, 0);
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0); // the hole
}

TEST_F(TrimSrfCacheTest, LeafClassesAgreeWithTheExactAnswer)
{
    ASSERT_EQ(1000, cache->BuildTree());
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> d(0.0, 3.0);
    // The hand-picked points cover the plate, the hole and both sides of the trim x = 1, at a
    // distance of 0.01.
    std::vector<GkVector2d> points = {{0.5, 0.5}, {1.5, 1.5}, {2.5, 1.5}, {1.5, 0.2}, {1.01, 1.5}, {0.99, 1.5}};
    for (int i = 0; i < 2000; ++i)
        points.push_back(GkVector2d(d(rng), d(rng)));
    int decided = 0;
    for (GkVector2d const& p : points) {
        GkTreeNode* leaf = LeafAt(p);
        ASSERT_NE(nullptr, leaf);
        auto const* r = static_cast<GkPatchNodeData const*>(leaf->m_pObject);
        // A leaf on a trim has parts on both sides of it, so its class can't settle where the
        // point lies.
        if (r->m_eClass == GK_NODE_ON_TRIM)
            continue;
        ++decided;
        EXPECT_EQ(Inside(p), r->m_eClass == GK_NODE_INSIDE) << p.x << " " << p.y;
    }
    // Guards against a test that skips nearly everything: of the 2006 points, more than 1000 must
    // fall in leaves with a definite class.
    EXPECT_GT(decided, 1000);
}

TEST_F(TrimSrfCacheTest, PointTestFollowsTheFaceWhileHonoured)
{
    ASSERT_EQ(1000, cache->BuildTree());
    // The face's own classification is the reference for the random points below, so the test is
    // skipped when that call doesn't succeed.
    GkPointClass probe;
    if (face->PointClassify(GkVector2d(0.5, 0.5), 0, 1, probe) != 1000)
        GTEST_SKIP() << "face point classification not available";
    // The rejected points are of two kinds: (1.5, 1.5) and (1.2, 1.8) lie in the hole, and (3.5,
    // 1.0) lies off the plate.
    struct Case {
        GkVector2d uv;
        int inside;
    } const cases[] = {{{0.5, 0.5}, 1}, {{2.5, 2.9}, 1}, {{1.5, 1.5}, 0}, {{3.5, 1.0}, 0}, {{1.2, 1.8}, 0}};
    for (Case const& c : cases) {
        // Starting at -1 means that an answer left unwritten matches neither 0 nor 1 and fails the
        // check.
        int inside = -1;
        EXPECT_EQ(1000, cache->PointTest(c.uv, inside));
        EXPECT_EQ(c.inside, inside) << c.uv.x << " " << c.uv.y;
        GkPointClassType pc = 0;
        GkObject* object = nullptr;
        EXPECT_EQ(1000, cache->PointClassify(c.uv, pc, object));
        // An accepted point is reported as on the face, with the face as its object. A rejected
        // one is unknown with a null object, so hole and exterior are not told apart.
        EXPECT_EQ(c.inside ? GK_POINT_ON_FACE : GK_POINT_UNKNOWN, pc);
        EXPECT_EQ(c.inside ? (GkObject*)face : nullptr, object);
    }
    std::mt19937 rng(7);
    // The range reaches 0.5 past the plate on each side, so points beyond the outline are tried
    // too. The face covers 8 of the 16 square units, so about half the points should be inside.
    std::uniform_real_distribution<double> d(-0.5, 3.5);
    for (int i = 0; i < 10000; ++i) {
        GkVector2d p(d(rng), d(rng));
        GkPointClass exact;
        ASSERT_EQ(1000, face->PointClassify(p, 1, 1, exact));
        int inside = -1;
        ASSERT_EQ(1000, cache->PointTest(p, inside));
        // The cache answers yes or no, so points that the exact test puts on an edge or a vertex
        // count as inside.
        const GkPointClassType e = exact.GetPointClass();
        EXPECT_EQ(e == GK_POINT_ON_FACE || e == GK_POINT_ON_EDGE || e == GK_POINT_ON_VERTEX ? 1 : 0, inside);
    }
}

TEST_F(TrimSrfCacheTest, UnhonouredTrimsAcceptEveryPoint)
{
    ASSERT_EQ(1000, cache->BuildTree());
    // The first pass sets only the stale flag and the second only turns the trims off, which shows
    // that either one is enough to stop the trims being honoured.
    for (int which = 0; which < 2; ++which) {
        GkTemporaryChangeValue<int> stale(cache->m_bStale, which == 0 ? 1 : 0);
        GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, which == 1 ? 0 : 1);
        // The first point lies in the hole and the second far off the plate. Both would be refused
        // if the trims were in use.
        for (GkVector2d p : {GkVector2d(1.5, 1.5), GkVector2d(-4.0, 9.0), GkVector2d(0.5, 0.5)}) {
            int inside = -1;
            EXPECT_EQ(1000, cache->PointTest(p, inside));
            EXPECT_EQ(1, inside);
        }
    }
}

TEST_F(TrimSrfCacheTest, EditInProgressLeavesTheTreeUntrimmed)
{
    // The switch must be up before BuildTree. The call still succeeds and leaves a tree, but one
    // without trims.
    brep->SetEditInProgress(1);
    EXPECT_EQ(1000, cache->BuildTree());
    // BuildTree must hand the switch back as it found it. Clearing it here would end an edit that
    // the caller still has open.
    EXPECT_EQ(1, brep->GetEditInProgress());
    brep->SetEditInProgress(0);
    EXPECT_NE(nullptr, cache->m_pTree);
    EXPECT_EQ(0, cache->m_bTrimsImplanted);
    int inside = -1;
    EXPECT_EQ(1000, cache->PointTest(GkVector2d(1.5, 1.5), inside));
    // With no trims implanted, even the hole's centre is accepted.
    EXPECT_EQ(1, inside);
}

TEST_F(TrimSrfCacheTest, DumpCountsTheNodes)
{
    ReportCapture capture;
    cache->Dump();
    // Before BuildTree there are no nodes, and Dump has to cope with that and report 0.
    EXPECT_EQ("GkTrimSrfCache = , Number of Nodes = 0\n", capture.Text());
    ASSERT_EQ(1000, cache->BuildTree());
    // Without this the second comparison would see the text of both dumps.
    capture.Clear();
    cache->Dump();
    // The number comes from the tree's own allocator, so the test doesn't depend on how finely the
    // plate is divided.
    const std::string expected = "GkTrimSrfCache = , Number of Nodes = " +
                                 std::to_string(cache->m_pTree->GetNodeAllocator().GetNumActiveElements()) + "\n";
    EXPECT_EQ(expected, capture.Text());
}

TEST(TrimSrfCacheFactor, ClampedBetweenTenAndHundred)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    // Made with new but held by reference, which is why it is deleted through its address further
    // down, ahead of the brep it refers to.
    GkTrimSrfCache& cache = *new (ctx) GkTrimSrfCache(face, 1e-3, 0.35, 0, 0, 0, 0.001);
    // Values outside the range move to the nearer limit, so 5 becomes 10 and 500 becomes 100,
    // while 20 is kept.
    for (auto c : {std::pair<double, double>{5, 10}, {500, 100}, {20, 20}}) {
        cache.SetTrimSubdivisionFactor(c.first);
        EXPECT_EQ(c.second, cache.GetTrimSubdivisionFactor());
    }
    // A square on the whole domain: inside at the centre, the sides on trims.
    cache.SetTrimSubdivisionFactor(20);
    ASSERT_EQ(1000, cache.BuildTree());
    GkTA<GkTreeNode*> nodes(ctx);
    // The extent is a single point, the centre of the unit square. The nodes found can include
    // inner ones, so the loop counts only those without children.
    ASSERT_EQ(1000, cache.FindUVNodes(GkExtent2d(GkVector2d(0.5, 0.5)), nodes));
    int insideLeaves = 0;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        auto const* r = static_cast<GkPatchNodeData const*>(nodes[i]->m_pObject);
        if (!nodes[i]->m_pChild1)
            insideLeaves += r->m_eClass == GK_NODE_INSIDE;
    }
    EXPECT_GE(insideLeaves, 1);
    delete &cache;
    delete brep;
}

} // namespace

namespace {

// The manager builds the face cache once: the build's own edits leave it
// fresh, so the next request gets the same cache instead of a rebuild.
TEST(TrimSrfCacheManager, BuiltOnceAndKept)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    ASSERT_NE(nullptr, face);
    // The cache is asked for by surface, not by face, and comes back already built. It is not
    // deleted in this test, unlike the caches made directly with new.
    GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface());
    ASSERT_NE(nullptr, made);
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(made);
    EXPECT_EQ(1, cache->m_bContainmentMarked);
    EXPECT_EQ(0, cache->m_bStale);
    EXPECT_EQ(0, brep->GetEditInProgress());
    // Comparing addresses is the point here: a rebuilt cache would answer the same queries but
    // would be another object.
    EXPECT_EQ(made, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    {
        // The inner block ends the hold before the brep is deleted.
        GkCacheCheckOutIn hold(made);
        int inside = -1;
        EXPECT_EQ(1000, cache->PointTest(GkVector2d(1.5, 1.5), inside));
        // The centre of the hole is refused, so the trims are honoured in a cache that came from
        // the manager too.
        EXPECT_EQ(0, inside);
        EXPECT_EQ(1000, cache->PointTest(GkVector2d(0.5, 2.5), inside));
        EXPECT_EQ(1, inside);
    }
    delete brep;
}

} // namespace

namespace {

// The classification leaves the marks as the trims set them: a leaf marked
// exactly when on a trim, a node exactly when both its children are, and no
// other value. A tree left over from an earlier classification, with a node
// over unclassified leaves marked, still has every leaf classified as the
// first time.
struct MyStaleCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Picks the plate with the round hole, whose trim is curved, over the one with the square
    // hole.
    bool circle;
    bool markNode; // the parent of an unclassified leaf marked
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MyStaleCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const MyStaleCase& k, std::ostream* os)
{
    *os << k.name;
}

class TrimSrfCacheMarks : public ::testing::TestWithParam<MyStaleCase> {};

// Builds a tree, records each node's class, wipes the definite leaves and has MarkFaceContainment
// fill them in again. The node list is fetched once and kept, so index i means the same node
// before and after.
TEST_P(TrimSrfCacheMarks, MarksAreTheTrimsAndStaleTreesAreClassifiedAgain)
{
    const MyStaleCase& k = GetParam();
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = k.circle ? CircleHoleSpec(ctx) : FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTrimSrfCache* cache = new (ctx) GkTrimSrfCache(face, 1e-3, 0.35, 0, 0, 0, 0.001);
    ASSERT_EQ(1000, cache->BuildTree());
    GkTA<GkTreeNode*> nodes(ctx);
    cache->m_pTree->GetAllTreeNodes(nodes);
    // Takes a const node but returns its data as writable, since the test changes classes and
    // marks through it.
    auto rec = [](const GkTreeNode* n) { return static_cast<GkPatchNodeData*>(n->m_pObject); };
    auto checkMarks = [&]() {
        for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
            const GkTreeNode* n = nodes[i];
            const int mark = rec(n)->m_lMark;
            ASSERT_TRUE(mark == 0 || mark == 1) << i;
            if (n->m_pChild1) {
                // An inner node's mark is the logical AND of its children's marks, so one child
                // off the trims is enough to leave it at 0.
                EXPECT_EQ(rec(n->m_pChild1)->m_lMark && rec(n->m_pChild2)->m_lMark, mark == 1) << i;
            } else {
                EXPECT_EQ(rec(n)->m_eClass == GK_NODE_ON_TRIM, mark == 1) << i;
            }
        }
    };
    checkMarks();
    // Holds the classes in the order of the node list and covers inner nodes as well, so that the
    // indexes match.
    std::vector<GkNodeClassType> first;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i)
        first.push_back(rec(nodes[i])->m_eClass);

    // Every leaf off the trims back to unclassified.
    int unclassified = 0;
    GkTreeNode* staleNode = nullptr;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkPatchNodeData* r = rec(nodes[i]);
        if (nodes[i]->m_pChild1 || (r->m_eClass != GK_NODE_INSIDE && r->m_eClass != GK_NODE_OUTSIDE))
            continue;
        // Remembers the parent of the first leaf to be wiped. The check on m_pParent passes over a
        // leaf that is itself the top of the tree.
        if (!staleNode && nodes[i]->m_pParent)
            staleNode = nodes[i]->m_pParent;
        r->m_eClass = GK_NODE_NOT_CLASSIFIED;
        // The face is cleared along with the class, so the leaf keeps no trace of the earlier
        // answer.
        r->m_pClassFace = nullptr;
        ++unclassified;
    }
    // With few wiped leaves the second classification would prove little, so more than ten are
    // required.
    ASSERT_GT(unclassified, 10);
    ASSERT_NE(nullptr, staleNode);
    // This must hold because at least one child is off the trims and so has mark 0. Setting the
    // mark to 1 below therefore creates a state that the trims alone could not give.
    ASSERT_EQ(0, rec(staleNode)->m_lMark);
    if (k.markNode)
        rec(staleNode)->m_lMark = 1;
    // Called directly rather than through BuildTree, so the existing nodes and their trim lists
    // are used again.
    ASSERT_EQ(1000, cache->MarkFaceContainment());
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        if (!nodes[i]->m_pChild1) {
            // Trim leaves are compared too. They were not wiped, so the second pass must have left
            // them alone.
            EXPECT_EQ(first[i], rec(nodes[i])->m_eClass) << i;
        }
    }
    // In the marked case the planted mark breaks the rule that checkMarks tests, so there only the
    // classes are compared.
    if (!k.markNode)
        checkMarks();
    delete cache;
    delete brep;
}

// Crosses the two hole shapes with the planted mark on and off. The lambda supplies the name of
// each instance.
INSTANTIATE_TEST_SUITE_P(Trees, TrimSrfCacheMarks,
                         ::testing::Values(MyStaleCase{"squareAgain", false, false},
                                           MyStaleCase{"squareMarkedNode", false, true},
                                           MyStaleCase{"circleAgain", true, false},
                                           MyStaleCase{"circleMarkedNode", true, true}),
                         [](const ::testing::TestParamInfo<MyStaleCase>& info) { return info.param.name; });

// A plate [0,3]^2 with a diamond hole whose sides, x + y = 2.25 and the
// like, run through the corners of the leaves' dyadic boxes.
TopoImageSpec MyDiamondHoleSpec(GkContext const& ctx)
{
    // The diamond's corners lie at quarters of the plate's width of 3, namely 0.75, 1.5 and 2.25,
    // so repeated halving of the domain puts box corners on its sides.
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0),     GkVector3d(3, 0, 0),    GkVector3d(3, 3, 0),
                   GkVector3d(0, 3, 0),     GkVector3d(1.5, 0.75, 0), GkVector3d(2.25, 1.5, 0),
                   GkVector3d(1.5, 2.25, 0), GkVector3d(0.75, 1.5, 0)};
    AddRingEdges(ctx, spec, {0, 1, 2, 3});
    // The ring runs bottom, left, top, right, which is clockwise and opposite to the outline: that
    // makes it a hole. The same order is given to PlanarFace below.
    AddRingEdges(ctx, spec, {4, 7, 6, 5});
    spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2, 3}, {{4, 7, 6, 5}}));
    return spec;
}

// Every leaf a trim passes through lists the trim's edgeuse: straight trims
// along the leaves' sides and across their corners, and a curved one.
TEST(TrimSrfCacheShapes, EveryLeafATrimPassesThroughListsIt)
{
    struct Shape {
        const char* name;
        // A function pointer, so each shape's spec is built with the context made for that round
        // of the loop.
        TopoImageSpec (*spec)(GkContext const&);
        int curved; // trims not straight
    } const shapes[] = {{"square hole", FaceWithHoleSpec, 0},
                        {"diamond hole", MyDiamondHoleSpec, 0},
                        {"circle hole", CircleHoleSpec, 1}};
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(shape.name);
        GkContext ctx{1000, 200, 200, 200};
        TopoImageSpec spec = shape.spec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = FirstFace(ctx, brep);
        GkTrimSrfCache* cache = new (ctx) GkTrimSrfCache(face, 1e-3, 0.35, 0, 0, 0, 0.001);
        ASSERT_EQ(1000, cache->BuildTree());
        GkTA<GkTreeNode*> nodes(ctx);
        cache->m_pTree->GetAllTreeNodes(nodes);
        GkTA<GkLoopuse*> loopuses(ctx);
        face->GetUpwardLoopuses(loopuses);
        // These totals check the test itself: how many trims were walked, how many were curved and
        // how many samples fell within a leaf.
        int trims = 0, curved = 0;
        long crossings = 0;
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            GkTA<GkEdgeuse*> uses(ctx);
            loopuses[l]->GetEdgeuses(uses);
            for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                GkEdgeuse* use = uses[u];
                GkBSplineCurve* trim = use->GetUVTrimCurve();
                // The round hole's spec asks for no UV curves, yet a trim curve must be there once
                // the tree is built.
                ASSERT_NE(nullptr, trim);
                ++trims;
                // Lines have degree 1, so a higher degree marks a curved trim.
                curved += trim->GetDegree() > 1;
                const GkExtent1d interval = trim->GetNaturalInterval();
                // Takes 401 evenly spaced parameters, both ends included, and compares each sample
                // with all the leaves. The eight straight trims of a plate with a four-sided hole
                // give 3208 samples.
                for (int k = 0; k <= 400; ++k) {
                    GkVector3d q;
                    ASSERT_EQ(1000, trim->EvaluatePoint(interval.Evaluate(k / 400.0), q));
                    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
                        if (nodes[i]->m_pChild1)
                            continue;
                        auto const* r = static_cast<GkPatchNodeData const*>(nodes[i]->m_pObject);
                        // Strictly inside: the trim crosses the leaf, not just its side.
                        if (!r->m_sUVBox.ContainsPoint2d(GkVector2d(q.x, q.y), -1e-9))
                            continue;
                        bool listed = false;
                        // Walks the leaf's linked list and stops at the first entry for this
                        // edgeuse. Entries are compared by address, so another edgeuse with the
                        // same geometry would not count.
                        for (const GkCurveList* c = r->m_sCurveList.m_pFirstNode; c && !listed; c = c->m_pNext)
                            listed = c->m_pTrim == use;
                        EXPECT_TRUE(listed) << "at " << q.x << " " << q.y;
                        EXPECT_EQ(GK_NODE_ON_TRIM, r->m_eClass);
                        ++crossings;
                    }
                }
            }
        }
        // The outline has four trims. A four-sided hole adds four more, while the round hole adds
        // one, made of a single full circle.
        EXPECT_EQ(shape.curved ? 5 : 8, trims);
        EXPECT_EQ(shape.curved ? 1 : 0, curved);
        // Samples that fall on a box side are passed over, so this makes sure enough were left for
        // the checks above to mean something.
        EXPECT_GT(crossings, 300);
        delete cache;
        delete brep;
    }
}

// A curved trim goes through the curve cache: leaves inside the circle are
// outside the face, those beyond it inside; a 50 x 1 strip splits its trim
// leaves across u only while they are over 50 times wider than high.
TEST(TrimSrfCacheShapes, CircularHoleAndLongStrip)
{
    // Both blocks share the context, and each deletes its cache and then its brep before it ends.
    GkContext ctx{1000, 200, 200, 200};
    {
        TopoImageSpec spec = CircleHoleSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = FirstFace(ctx, brep);
        GkTrimSrfCache* cache = new (ctx) GkTrimSrfCache(face, 1e-3, 0.35, 0, 0, 0, 0.001);
        ASSERT_EQ(1000, cache->BuildTree());
        GkTA<GkTreeNode*> nodes(ctx);
        cache->m_pTree->GetAllTreeNodes(nodes);
        int decided = 0, holeLeaves = 0;
        for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
            if (nodes[i]->m_pChild1)
                continue;
            auto const* r = static_cast<GkPatchNodeData const*>(nodes[i]->m_pObject);
            EXPECT_NE(GK_NODE_NOT_CLASSIFIED, r->m_eClass);
            if (r->m_eClass == GK_NODE_ON_TRIM)
                continue;
            // A decided leaf lies wholly on one side of the circle.
            const GkVector2d lo = r->m_sUVBox.GetMin(), hi = r->m_sUVBox.GetMax();
            const GkVector2d c = (lo + hi) / 2.0;
            // The centre can stand for the whole box because a decided leaf does not straddle the
            // circle. A centre at (1.5, 1.2) is 0.3 from the middle, so the leaf is in the hole
            // and must be classed as outside the face.
            const bool inHole = std::hypot(c.x - 1.5, c.y - 1.5) < 0.5;
            EXPECT_EQ(inHole ? GK_NODE_OUTSIDE : GK_NODE_INSIDE, r->m_eClass) << c.x << " " << c.y;
            holeLeaves += inHole;
            ++decided;
        }
        EXPECT_GT(decided, 10);
        // At least one leaf must fit wholly within the circle, or the outside class would never
        // have been tested.
        EXPECT_GT(holeLeaves, 0);
        delete cache;
        delete brep;
    }
    {
        TopoImageSpec spec;
        spec.points = {GkVector3d(0, 0, 0), GkVector3d(50, 0, 0), GkVector3d(50, 1, 0), GkVector3d(0, 1, 0)};
        AddRingEdges(ctx, spec, {0, 1, 2, 3});
        spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2, 3}));
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = FirstFace(ctx, brep);
        GkTrimSrfCache* cache = new (ctx) GkTrimSrfCache(face, 1e-3, 0.35, 0, 0, 0, 0.001);
        ASSERT_EQ(1000, cache->BuildTree());
        GkTA<GkTreeNode*> nodes(ctx);
        cache->m_pTree->GetAllTreeNodes(nodes);
        int splits = 0;
        for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
            GkTreeNode* n = nodes[i];
            // The kind of the first child tells why a node was split. Leaves have no children, and
            // splits whose children are of another kind follow other rules, so both are passed
            // over.
            if (!n->m_pChild1 || n->m_pChild1->m_lKind != GK_REGION_NODE)
                continue; // not split for a trim
            auto const* r = static_cast<GkPatchNodeData const*>(n->m_pObject);
            const GkVector2d s = r->m_sUVBox.GetSize();
            // Direction 0 is expected only when the width is strictly more than 50 times the
            // height. A 25 x 0.25 box gives 0, as 25 exceeds 12.5, and a 25 x 1 box gives 1.
            EXPECT_EQ(s.x > 50.0 * s.y ? 0 : 1, (int)r->m_eSplitDir) << s.x << " x " << s.y;
            ++splits;
        }
        // Without a single trim split the direction check above would pass without testing
        // anything.
        EXPECT_GT(splits, 0);
        int inside = 0;
        for (unsigned long i = 0; i < nodes.GetSize(); ++i)
            if (!nodes[i]->m_pChild1)
                inside += static_cast<GkPatchNodeData const*>(nodes[i]->m_pObject)->m_eClass == GK_NODE_INSIDE;
        // Even on so narrow a strip the division must go far enough to leave some leaves clear of
        // the trims.
        EXPECT_GT(inside, 0);
        delete cache;
        delete brep;
    }
}

} // namespace
