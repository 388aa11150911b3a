// The B-rep cache of a B-rep: elements enter through their geometry, so a
// curve shared by several edges is filed once, through its composite.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCEdge.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "support/GkBulgedBox.h"
#include "support/GkSolidFixtures.h"
#include "support/MyNurbsCurveFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<GkObject*> Objects(const GkContext& ctx, const GkTree* tree)
{
    GkTA<GkObjectList*> entries(ctx);
    EXPECT_EQ(1000, tree->GetObjectList(entries));
    std::vector<GkObject*> out;
    for (unsigned long i = 0; i < entries.GetSize(); ++i)
        out.push_back(entries[i]->m_pObject);
    return out;
}

class GkBrepCacheSolid : public ::testing::Test {
protected:
    GkBrepCacheSolid() : ctx{1000, 200, 200, 200} {}
    ~GkBrepCacheSolid() override { delete brep; }

    GkVertex* Vertex(double x, double y, double z)
    {
        GkShell* shell = nullptr;
        GkVertex* v = nullptr;
        EXPECT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(x, y, z), shell, v));
        return v;
    }

    GkEdge* Wire(GkVertex* a, GkVertex* b, GkCurve* curve)
    {
        GkEdge* e = nullptr;
        EXPECT_EQ(1000, brep->MakeWireEdge(brep->GetInfiniteRegion(), a, b, curve, GkExtent1d(0.0, 1.0), 1, e));
        return e;
    }

    GkContext ctx;
    GkBrep* brep = new (ctx) GkBrep;
};

TEST_F(GkBrepCacheSolid, SharedCurveEntersOnceThroughItsComposite)
{
    GkVertex* a = Vertex(0, 0, 0);
    GkVertex* b = Vertex(4, 0, 0);
    GkVertex* c = Vertex(4, 2, 0);
    GkLine* shared = new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), 3, 0);
    GkLine* own = new (ctx) GkLine(GkVector3d(4, 0, 0), GkVector3d(0, 2, 0), 3, 0);
    Wire(a, b, shared);
    Wire(a, b, shared); // a second edge on the curve makes a composite edge
    GkEdge* third = Wire(b, c, own);
    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    ASSERT_EQ(1u, composites.GetSize());
    ASSERT_EQ(static_cast<GkObject*>(composites[0]), shared->GetOwner());
    ASSERT_EQ(static_cast<GkObject*>(third), own->GetOwner());

    GkBrepCache* cache = new (ctx) GkBrepCache(brep);
    EXPECT_EQ(brep, cache->m_pBrep);
    EXPECT_EQ(nullptr, cache->m_pPolyBrep);
    ASSERT_EQ(1000, cache->BuildTrees());
    std::vector<GkObject*> curves = Objects(ctx, cache->GetCurveTree());
    ASSERT_EQ(2u, curves.size());
    EXPECT_EQ(1, std::count(curves.begin(), curves.end(), static_cast<GkObject*>(shared)));
    EXPECT_EQ(1, std::count(curves.begin(), curves.end(), static_cast<GkObject*>(own)));
    std::vector<GkObject*> vertices = Objects(ctx, cache->GetVertexTree());
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ(0u, Objects(ctx, cache->GetSurfaceTree()).size());
    EXPECT_EQ(1, cache->GetCurveTree()->GetTopNode()->m_eGeomType);

    // The filed boxes: the vertices and curves grown by their tolerances.
    GkExtent3d box;
    ASSERT_EQ(1000, cache->GetBBox(box));
    double tol = brep->GetTolerance();
    EXPECT_NEAR(-tol, box.GetMin().x, 1e-12);
    EXPECT_NEAR(4 + tol, box.GetMax().x, 1e-9);
    EXPECT_NEAR(2 + tol, box.GetMax().y, 1e-9);

    // The trees span the solid's box grown by 100 tolerances, then doubled
    // about its centre.
    const GkExtent3d& span = cache->GetSurfaceTree()->GetTopNode()->m_sBox;
    double grow = 100 * tol;
    EXPECT_NEAR(-grow - (4 + 2 * grow) / 2, span.GetMin().x, 1e-9);
    EXPECT_NEAR(4 + grow + (4 + 2 * grow) / 2, span.GetMax().x, 1e-9);
    EXPECT_NEAR(2 + grow + (2 + 2 * grow) / 2, span.GetMax().y, 1e-9);
    EXPECT_NEAR(-2 * grow, span.GetMin().z, 1e-9);
    delete cache;
}

// An owning list whose count can be set apart from its links.
class MiscountedList : public GkOwningTopology {
public:
    void ForceSize(uint32_t n) { m_ulSize = n; }
};

// A build reads the vertex and edge lists as their links run, bounded by
// their counts: a list that runs past its count (by one, or with a count of
// none) is refused, reported by the reading and by the build, and a list its
// count holds is filed whole.
TEST_F(GkBrepCacheSolid, AListRunningPastItsCountIsRefused)
{
    GkVertex* a = Vertex(0, 0, 0);
    GkVertex* b = Vertex(3, 0, 0);
    GkVertex* c = Vertex(3, 2, 0);
    GkVertex* d = Vertex(0, 2, 0);
    Wire(a, b, new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), 3, 0));
    Wire(b, c, new (ctx) GkLine(GkVector3d(3, 0, 0), GkVector3d(0, 2, 0), 3, 0));
    Wire(c, d, new (ctx) GkLine(GkVector3d(3, 2, 0), GkVector3d(-3, 0, 0), 3, 0));
    struct Case {
        bool vertices;
        uint32_t count;
        long status;
        int reports;
    };
    Case const cases[] = {
        {true, 4, 1000, 0}, {true, 3, 1001, 2}, {true, 0, 1001, 2},
        {false, 3, 1000, 0}, {false, 2, 1001, 2}, {false, 0, 1001, 2},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.vertices ? "vertices " : "edges ") << k.count);
        GkOwningTopology* list = k.vertices ? brep->GetVertexList() : brep->GetEdgeList();
        uint32_t const real = (uint32_t)list->GetSize();
        static_cast<MiscountedList*>(list)->ForceSize(k.count);
        long status;
        std::size_t vertices = 0, curves = 0;
        {
            ReportCapture capture;
            GkBrepCache cache(brep);
            cache.OnStack(&ctx);
            status = cache.BuildTrees();
            EXPECT_EQ(k.reports, capture.Count(1001));
            if (status == 1000) {
                vertices = Objects(ctx, cache.GetVertexTree()).size();
                curves = Objects(ctx, cache.GetCurveTree()).size();
            }
        }
        static_cast<MiscountedList*>(list)->ForceSize(real);
        EXPECT_EQ(k.status, status);
        EXPECT_EQ(k.status == 1000 ? 4u : 0u, vertices);
        EXPECT_EQ(k.status == 1000 ? 3u : 0u, curves);
    }
}

TEST_F(GkBrepCacheSolid, SingleVertexGivesItsToleranceBox)
{
    Vertex(5, 5, 5);
    GkBrepCache* cache = static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(1u, Objects(ctx, cache->GetVertexTree()).size());
    EXPECT_EQ(0u, Objects(ctx, cache->GetCurveTree()).size());
    GkExtent3d box;
    ASSERT_EQ(1000, cache->GetBBox(box));
    double tol = brep->GetTolerance();
    EXPECT_DOUBLE_EQ(5 - tol, box.GetMin().x);
    EXPECT_DOUBLE_EQ(5 + tol, box.GetMax().z);
    // A before-edit notice of the B-rep drops its cache.
    brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep));
}

// The box the cache gives is gathered while the trees are built: it must be
// the union of every filed box, and a vertex made while the cache is held,
// filed late, must widen it.
TEST_F(GkBrepCacheSolid, FiledBoxIsTheUnionOfTheEntriesAndFollowsALateFiling)
{
    GkVertex* a = Vertex(0, 0, 0);
    GkVertex* b = Vertex(3, -1, 0);
    Wire(a, b, new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(3, -1, 0), 3, 0));
    Vertex(1, 2, -4);
    GkBrepCache* cache = static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
    ASSERT_NE(nullptr, cache);
    auto walked = [&](GkExtent3d& all) {
        int first = 1;
        for (const GkTree* tree : {cache->GetVertexTree(), cache->GetCurveTree(), cache->GetSurfaceTree()}) {
            GkTA<GkObjectList*> entries(ctx);
            ASSERT_EQ(1000, tree->GetObjectList(entries));
            for (unsigned long i = 0; i < entries.GetSize(); ++i) {
                if (first)
                    all = entries[i]->m_sBox;
                else
                    all.Union(entries[i]->m_sBox, all);
                first = 0;
            }
        }
    };
    const double tol = brep->GetTolerance();
    GkExtent3d box, all;
    ASSERT_EQ(1000, cache->GetBBox(box));
    walked(all);
    EXPECT_EQ(all.GetMin(), box.GetMin());
    EXPECT_EQ(all.GetMax(), box.GetMax());
    EXPECT_DOUBLE_EQ(-4 - tol, box.GetMin().z);
    EXPECT_DOUBLE_EQ(3 + tol, box.GetMax().x);

    Vertex(7, 8, 9);
    ASSERT_EQ(static_cast<GkCacheObj*>(cache), GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep));
    ASSERT_EQ(1000, cache->GetBBox(box));
    walked(all);
    EXPECT_EQ(all.GetMin(), box.GetMin());
    EXPECT_EQ(all.GetMax(), box.GetMax());
    EXPECT_DOUBLE_EQ(9 + tol, box.GetMax().z);
    EXPECT_DOUBLE_EQ(-4 - tol, box.GetMin().z);
}

TEST_F(GkBrepCacheSolid, ImagesFileEachEdgeCurveAndFaceSurfaceOnce)
{
    struct Case {
        const char* name;
        gktest::TopoImageSpec spec;
        size_t vertices, curves, surfaces;
    } cases[] = {
        {"unit box", gktest::UnitBoxSpec(ctx, 2.0), 8, 12, 6},
        // Inner edges are used by two faces: still one curve each.
        {"3 x 3 sheet", gktest::QuadSheetSpec(ctx, 3), 16, 24, 9},
    };
    for (Case& k : cases) {
        GkBrep* solid = gktest::BuildBrep(ctx, k.spec);
        ASSERT_NE(nullptr, solid) << k.name;
        GkBrepCache* cache = new (ctx) GkBrepCache(solid);
        ASSERT_EQ(1000, cache->BuildTrees()) << k.name;
        std::vector<GkObject*> curves = Objects(ctx, cache->GetCurveTree());
        std::vector<GkObject*> surfaces = Objects(ctx, cache->GetSurfaceTree());
        EXPECT_EQ(k.vertices, Objects(ctx, cache->GetVertexTree()).size()) << k.name;
        EXPECT_EQ(k.curves, curves.size()) << k.name;
        EXPECT_EQ(k.surfaces, surfaces.size()) << k.name;
        GkTA<GkEdge*> edges(ctx);
        solid->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(1, std::count(curves.begin(), curves.end(), static_cast<GkObject*>(edges[i]->GetCurve())));
        GkExtent3d box;
        ASSERT_EQ(1000, cache->GetBBox(box));
        EXPECT_NEAR(-solid->GetTolerance(), box.GetMin().x, 1e-9) << k.name;
        delete cache;
        delete solid;
    }
}

// Every entry is filed with its own element's box grown by the element's
// tolerance, and the solid's box is the one the B-rep measures itself: the
// curve boxes of edges whose curve a composite owns must not take another
// edge's place, nor the faces' boxes each other's.
TEST_F(GkBrepCacheSolid, FiledBoxesAreTheElementsOwnBoxes)
{
    // Bit for bit, down to the sign of a zero bound.
    auto same = [](const GkExtent3d& a, const GkExtent3d& b, const char* name) {
        double const mine[6] = {a.GetMin().x, a.GetMin().y, a.GetMin().z, a.GetMax().x, a.GetMax().y, a.GetMax().z};
        double const filed[6] = {b.GetMin().x, b.GetMin().y, b.GetMin().z, b.GetMax().x, b.GetMax().y, b.GetMax().z};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(mine[i], filed[i]) << name << " bound " << i;
            EXPECT_EQ(std::signbit(mine[i]), std::signbit(filed[i])) << name << " bound " << i;
        }
    };
    // A wire solid whose first two edges share a curve, owned by their
    // composite, ahead of an edge owning its own.
    GkVertex* a = Vertex(0, 0, 0);
    GkVertex* b = Vertex(4, 0, 0);
    GkVertex* c = Vertex(4, 2, 1);
    GkLine* shared = new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), 3, 0);
    Wire(a, b, shared);
    Wire(a, b, shared);
    Wire(b, c, new (ctx) GkLine(GkVector3d(4, 0, 0), GkVector3d(0, 2, 1), 3, 0));
    // A lamina of 40 sides round a hole of 3: a ring longer than the short
    // rings listed in one walk, beside one that is.
    gktest::TopoImageSpec polygon;
    std::vector<int> outer, hole;
    for (int i = 0; i < 40; ++i) {
        double const t = 2.0 * M_PI * i / 40.0;
        polygon.points.push_back(GkVector3d(5.0 * std::cos(t), 3.0 * std::sin(t), 0.0));
        outer.push_back(i);
    }
    for (int i = 0; i < 3; ++i) {
        double const t = -2.0 * M_PI * i / 3.0;
        polygon.points.push_back(GkVector3d(std::cos(t), std::sin(t), 0.0));
        hole.push_back(40 + i);
    }
    gktest::AddRingEdges(ctx, polygon, outer);
    gktest::AddRingEdges(ctx, polygon, hole);
    polygon.faces.push_back(gktest::PlanarFace(ctx, polygon, outer, {hole}));
    // A plate of 21 loops: more than a face's loops listed in stack room.
    gktest::TopoImageSpec plate;
    plate.points = {GkVector3d(0, 0, 0), GkVector3d(42, 0, 0), GkVector3d(42, 3, 0), GkVector3d(0, 3, 0)};
    gktest::AddRingEdges(ctx, plate, {0, 1, 2, 3});
    std::vector<std::vector<int>> holes;
    for (int i = 0; i < 20; ++i) {
        int const first = (int)plate.points.size();
        double const x = 2.0 * i + 1.0;
        plate.points.push_back(GkVector3d(x, 1.0, 0.0));
        plate.points.push_back(GkVector3d(x + 0.5, 2.0, 0.0));
        plate.points.push_back(GkVector3d(x + 1.0, 1.0 + 0.01 * i, 0.0));
        holes.push_back({first, first + 1, first + 2});
        gktest::AddRingEdges(ctx, plate, holes.back());
    }
    plate.faces.push_back(gktest::PlanarFace(ctx, plate, {0, 1, 2, 3}, holes));
    struct Case {
        const char* name;
        GkBrep* solid;
    } cases[] = {
        {"wires with a composite", brep},
        {"40-gon with a hole", gktest::BuildBrep(ctx, polygon)},
        {"plate with 20 holes", gktest::BuildBrep(ctx, plate)},
        {"box", gktest::BuildBrep(ctx, gktest::UnitBoxSpec(ctx, 2.0))},
        {"3 x 3 sheet", gktest::BuildBrep(ctx, gktest::QuadSheetSpec(ctx, 3))},
        // Faces bounded by arcs, a seam met twice in its ring, a face of two
        // loops, many faces round one.
        {"cylinder", gktest::cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 3.0)},
        {"box minus cylinder", gktest::box_minus_cylinder(ctx, 0.5)},
        {"stud block", gktest::stud_block(ctx, 2)},
        // Faces of surfaces straight in no direction, boxed from the surface.
        {"torus of biquadratic patches", gktest::bsplineTorus(ctx, 3)},
        {"bulged box", gktest::bulged_box(ctx, 2)},
    };
    for (Case& k : cases) {
        ASSERT_NE(nullptr, k.solid) << k.name;
        GkBrepCache* cache = new (ctx) GkBrepCache(k.solid);
        ASSERT_EQ(1000, cache->BuildTrees()) << k.name;
        GkExtent3d measured, kept;
        ASSERT_EQ(1000, k.solid->CalculateBoundingBox(measured, 0)) << k.name;
        ASSERT_EQ(1, cache->GetBrepBox(kept)) << k.name;
        same(measured, kept, k.name);

        GkTA<GkObjectList*> entries(ctx);
        ASSERT_EQ(1000, cache->GetCurveTree()->GetObjectList(entries)) << k.name;
        for (unsigned long i = 0; i < entries.GetSize(); ++i) {
            GkCurve* curve = static_cast<GkCurve*>(entries[i]->m_pObject);
            GkEdge* edge = static_cast<GkEdge*>(static_cast<GkTopology*>(curve->GetOwner()));
            GkExtent3d own;
            ASSERT_EQ(1000, curve->CalculateBoundingBox(edge->GetInterval(), &own, nullptr)) << k.name;
            own.ExpandAbsolute(edge->GetTolerance());
            same(own, entries[i]->m_sBox, k.name);
        }
        entries.ReSet();
        ASSERT_EQ(1000, cache->GetSurfaceTree()->GetObjectList(entries)) << k.name;
        GkTA<GkFace*> faces(ctx);
        k.solid->GetFaces(faces);
        EXPECT_EQ(faces.GetSize(), entries.GetSize()) << k.name;
        for (unsigned long i = 0; i < entries.GetSize(); ++i) {
            GkFace* face = static_cast<GkFace*>(static_cast<GkTopology*>(
                static_cast<GkSurface*>(entries[i]->m_pObject)->GetOwner()));
            GkExtent3d own;
            ASSERT_EQ(1000, face->CalculateBoundingBox(own)) << k.name;
            own.ExpandAbsolute(face->GetTolerance());
            same(own, entries[i]->m_sBox, k.name);
        }
        delete cache;
        if (k.solid != brep)
            delete k.solid;
    }
}

// A tree's whole state: every node's box (bits), kind and entries in chain
// order, depth first.
std::vector<double> Shape(const GkTree* tree)
{
    std::vector<double> out;
    std::vector<const GkTreeNode*> stack{tree->GetTopNode()};
    while (!stack.empty()) {
        const GkTreeNode* node = stack.back();
        stack.pop_back();
        if (!node) {
            out.push_back(-1.0);
            continue;
        }
        const GkExtent3d& b = node->m_sBox;
        out.insert(out.end(), {b.m_vMin.x, b.m_vMin.y, b.m_vMin.z, b.m_vMax.x, b.m_vMax.y, b.m_vMax.z,
                               (double)node->m_lKind, (double)node->m_eGeomType});
        if (node->m_lKind == 8)
            for (const GkObjectList* e = static_cast<const GkObjectList*>(node->m_pObject); e; e = e->m_pNext)
                out.insert(out.end(), {(double)(uintptr_t)e->m_pObject, e->m_sBox.m_vMin.x, e->m_sBox.m_vMin.y,
                                       e->m_sBox.m_vMin.z, e->m_sBox.m_vMax.x, e->m_sBox.m_vMax.y,
                                       e->m_sBox.m_vMax.z});
        stack.push_back(node->m_pChild2);
        stack.push_back(node->m_pChild1);
    }
    return out;
}

// Under a reuse scope the trees of a dropped cache are kept, and the next
// build takes over those whose filings begin its own. Whatever happened to
// the B-rep in between, the rebuilt trees are the ones a build without the
// scope makes, node for node and entry for entry; a tree filed only with
// what the build files again (here the vertices, made while the cache was
// held) is taken over.
TEST_F(GkBrepCacheSolid, TreesRebuiltUnderAReuseScopeAreThoseOfAFreshBuild)
{
    struct Case {
        const char* name;
        // 0 more vertices, 1 a wire edge, 2 a vertex far out, 3 a vertex gone,
        // 4 a vertex moved, 5 an edge along 'along' lengthened at its end
        int change;
        bool vertexTreeKept;
        GkVector3d along;
    } const cases[] = {
        {"vertices made while held", 0, true, GkVector3d()},
        {"wire edge made while held", 1, false, GkVector3d()},
        {"vertex beyond the trees' box", 2, false, GkVector3d()},
        {"vertex deleted", 3, false, GkVector3d()},
        {"vertex moved", 4, false, GkVector3d()},
        // Each moves one bound alone of the edge's filed box, inside the
        // solid's box: the trees are kept, and only that bound tells.
        {"edge along +x lengthened", 5, true, GkVector3d(1, 0, 0)},
        {"edge along -x lengthened", 5, true, GkVector3d(-1, 0, 0)},
        {"edge along +y lengthened", 5, true, GkVector3d(0, 1, 0)},
        {"edge along -y lengthened", 5, true, GkVector3d(0, -1, 0)},
        {"edge along +z lengthened", 5, true, GkVector3d(0, 0, 1)},
        {"edge along -z lengthened", 5, true, GkVector3d(0, 0, -1)},
    };
    for (const Case& k : cases) {
        delete brep;
        brep = new (ctx) GkBrep;
        std::vector<GkVertex*> made;
        for (int i = 0; i < 30; ++i)
            made.push_back(Vertex(i % 5, (i / 5) % 3, 0.25 * i));
        GkEdge* lengthened = nullptr;
        if (k.change == 5)
            lengthened = Wire(made[1], made[2], new (ctx) GkLine(GkVector3d(2, 1, 3.5), 0.5 * k.along, 3, 0));
        Wire(made[0], made[7], new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(2, 1, 1.75), 3, 0));
        std::vector<double> kept[3];
        {
            GkBrepTreeReuse reuse(brep);
            auto held = [&]() {
                return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
            };
            GkBrepCache* first = held();
            ASSERT_NE(nullptr, first) << k.name;
            GkTree* firstVertices = first->GetVertexTree();
            if (k.change == 0) {
                for (int i = 0; i < 12; ++i)
                    made.push_back(Vertex(0.3 * i, 1.5, 2.0));
                ASSERT_EQ(static_cast<GkCacheObj*>(first), GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep));
            } else if (k.change == 1) {
                Wire(made[3], made[4], new (ctx) GkLine(GkVector3d(3, 0, 0.75), GkVector3d(1, 0, 0.25), 3, 0));
            } else if (k.change == 2) {
                made.push_back(Vertex(400, -300, 900));
            } else if (k.change == 3) {
                GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
                ASSERT_EQ(1000, brep->DeleteVertex(made[29])) << k.name;
            } else if (k.change == 4) {
                made[12]->SetPoint(GkVector3d(2.5, 1.25, 3.0));
            } else {
                lengthened->SetInterval(GkExtent1d(0.0, 1.5));
            }
            brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            ASSERT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep)) << k.name;
            GkBrepCache* second = held();
            ASSERT_NE(nullptr, second) << k.name;
            if (k.vertexTreeKept)
                EXPECT_EQ(firstVertices, second->GetVertexTree()) << k.name;
            kept[0] = Shape(second->GetVertexTree());
            kept[1] = Shape(second->GetCurveTree());
            kept[2] = Shape(second->GetSurfaceTree());
        }
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
        GkBrepCache fresh(brep);
        fresh.OnStack(&ctx);
        ASSERT_EQ(1000, fresh.BuildTrees()) << k.name;
        EXPECT_EQ(Shape(fresh.GetVertexTree()), kept[0]) << k.name;
        EXPECT_EQ(Shape(fresh.GetCurveTree()), kept[1]) << k.name;
        EXPECT_EQ(Shape(fresh.GetSurfaceTree()), kept[2]) << k.name;
    }
}

// A build reads and measures into room the thread keeps from build to build.
// Whatever was built before it, larger or smaller, curved or straight, and
// past the room the thread keeps, a build makes the trees the first build of
// the same B-rep made, node for node and entry for entry.
TEST_F(GkBrepCacheSolid, ABuildIsTheSameWhateverWasBuiltBefore)
{
    auto shapes = [&](GkBrep* solid) {
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, solid);
        GkBrepCache fresh(solid);
        fresh.OnStack(&ctx);
        EXPECT_EQ(1000, fresh.BuildTrees());
        std::vector<std::vector<double>> out{Shape(fresh.GetVertexTree()), Shape(fresh.GetCurveTree()),
                                             Shape(fresh.GetSurfaceTree())};
        return out;
    };
    // Past the room kept after a build: more vertices than it holds.
    for (int i = 0; i < 5000; ++i)
        Vertex(0.001 * i, 0.5 * (i % 7), 0.25 * (i % 11));
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    GkBrep* holed = gktest::box_minus_cylinder(ctx, 0.5);
    GkBrep* studs = gktest::stud_block(ctx, 3);
    ASSERT_NE(nullptr, cube);
    ASSERT_NE(nullptr, holed);
    ASSERT_NE(nullptr, studs);
    GkBrep* const solids[] = {cube, holed, studs, brep};
    const char* const names[] = {"cube", "box less a cylinder", "stud block", "many vertices"};
    std::vector<std::vector<double>> first[4];
    for (int k = 0; k < 4; ++k)
        first[k] = shapes(solids[k]);
    // Each again after each of the others, the largest among them.
    for (int before = 0; before < 4; ++before)
        for (int k = 0; k < 4; ++k) {
            shapes(solids[before]);
            EXPECT_EQ(first[k], shapes(solids[k])) << names[k] << " after " << names[before];
        }
    delete cube;
    delete holed;
    delete studs;
}

// A scope for another B-rep, opened inside, hides the outer one: the outer
// B-rep's cache dropped in there is forgotten by the outer scope too, so the
// cache made again in its place (and, likely, at its address) is not taken
// for the one the outer scope recorded, and a build after the inner scope
// is again a fresh build's.
TEST_F(GkBrepCacheSolid, AnInnerReuseScopeHidesTheOuterOne)
{
    std::vector<GkVertex*> made;
    for (int i = 0; i < 20; ++i)
        made.push_back(Vertex(i % 4, i / 4, 0.5 * i));
    GkBrep* other = new (ctx) GkBrep;
    std::vector<double> rebuilt;
    {
        GkBrepTreeReuse outer(brep);
        ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
        {
            // Built in here with one vertex elsewhere, then put back: the
            // trees differ from what the outer scope recorded before.
            GkBrepTreeReuse inner(other);
            brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            GkVector3d const was = made[5]->GetPoint();
            made[5]->SetPoint(GkVector3d(1.5, 2.5, -1.0));
            ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
            made[5]->SetPoint(was);
        }
        brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        auto* cache = static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
        ASSERT_NE(nullptr, cache);
        rebuilt = Shape(cache->GetVertexTree());
    }
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
    GkBrepCache fresh(brep);
    fresh.OnStack(&ctx);
    ASSERT_EQ(1000, fresh.BuildTrees());
    EXPECT_EQ(Shape(fresh.GetVertexTree()), rebuilt);
    delete other;
}

// Under a reuse scope a build keeps the boxes of B-spline edge curves for the
// next, each with the record and interval it was measured from. Whatever
// happened to a curve in between, even an edit of its record in place that
// told nobody, the rebuilt cache holds the boxes a build without the scope
// measures, bit for bit.
TEST_F(GkBrepCacheSolid, CurveBoxesKeptUnderAReuseScopeFollowTheirCurves)
{
    using nurbs_fixtures::Clamped;
    using nurbs_fixtures::P3;
    struct Case {
        const char* name;
        int change; // 0 none, 1 a control point moved, 2 a knot moved, 3 an interval narrowed, 4 a span cache
        bool boxMoves;
    } const cases[] = {
        {"nothing changed", 0, false},
        {"control point moved in place", 1, true},
        {"knot moved in place", 2, true},
        {"interval narrowed", 3, true},
        {"span cache made", 4, true},
    };
    auto bits = [](const GkExtent3d& box) {
        std::vector<uint64_t> out(6);
        double const v[6] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z, box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
        std::memcpy(out.data(), v, sizeof v);
        return out;
    };
    for (const Case& k : cases) {
        delete brep;
        brep = new (ctx) GkBrep;
        // A cubic of three spans, and a straight span boxed from its points
        // at the interval's ends.
        std::vector<qd_cpoint> const wavy = {P3(0, 0, 0), P3(1, 2, 0), P3(2, -1, 1), P3(3, 3, 1), P3(4, 0, 2),
                                             P3(5, 1, 2)};
        std::vector<double> const wavyKnots = Clamped(3, {0.3, 0.6});
        std::vector<qd_cpoint> const straight = {P3(0, 4, 0), P3(6, 4, 3)};
        std::vector<double> const straightKnots = Clamped(1, {});
        GkBSplineCurve* curves[2] = {nullptr, nullptr};
        for (int c = 0; c < 2; ++c) {
            std::vector<qd_cpoint> const& points = c ? straight : wavy;
            std::vector<double> const& knots = c ? straightKnots : wavyKnots;
            short const degree = c ? 1 : 3;
            qd_curve* record = my_allocate_nurb_curve((int)points.size() - 1, degree, (int)knots.size() - 1, nullptr);
            ASSERT_NE(nullptr, record);
            for (size_t i = 0; i < points.size(); ++i)
                record->polygon->points[i] = points[i];
            for (size_t i = 0; i < knots.size(); ++i)
                record->knotvector->knots[i] = knots[i];
            curves[c] = new (ctx) GkBSplineCurve(3, record);
            gkos_Free(record, nullptr);
        }
        // Over part of its knots, so that the knots choose the control
        // points that bound it.
        GkEdge* wavyEdge = Wire(Vertex(0, 0, 0), Vertex(4, 0, 2), curves[0]);
        wavyEdge->SetInterval(GkExtent1d(0.0, 0.5));
        GkEdge* straightEdge = Wire(Vertex(0, 4, 0), Vertex(6, 4, 3), curves[1]);
        straightEdge->SetInterval(GkExtent1d(0.125, 0.875));
        std::vector<uint64_t> after;
        std::vector<double> firstTree, keptTree;
        {
            GkBrepTreeReuse reuse(brep);
            auto held = [&]() {
                return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
            };
            GkBrepCache* first = held();
            ASSERT_NE(nullptr, first) << k.name;
            firstTree = Shape(first->GetCurveTree());
            qd_curve* record = GET_QD_CURVE(curves[0]);
            if (k.change == 1)
                record->polygon->points[3].y = 7.5;
            else if (k.change == 2)
                record->knotvector->knots[5] = 0.45;
            else if (k.change == 3)
                wavyEdge->SetInterval(GkExtent1d(0.0, 0.25));
            else if (k.change == 4) {
                ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curves[0])) << k.name;
            }
            brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            GkBrepCache* second = held();
            ASSERT_NE(nullptr, second) << k.name;
            GkExtent3d box;
            ASSERT_EQ(1, second->GetBrepBox(box)) << k.name;
            after = bits(box);
            keptTree = Shape(second->GetCurveTree());
        }
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
        GkBrepCache fresh(brep);
        fresh.OnStack(&ctx);
        ASSERT_EQ(1000, fresh.BuildTrees()) << k.name;
        GkExtent3d measured;
        ASSERT_EQ(1, fresh.GetBrepBox(measured)) << k.name;
        EXPECT_EQ(bits(measured), after) << k.name;
        EXPECT_EQ(Shape(fresh.GetCurveTree()), keptTree) << k.name;
        EXPECT_EQ(k.boxMoves, firstTree != keptTree) << k.name;
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, curves[0]);
    }
}

// Under a reuse scope a build keeps the surface boxes of faces their
// boundary does not bound (here the torus's biquadratic patches), each with
// the net it was measured from. Whatever happened to a net in between, even
// an edit in place that told nobody, the rebuilt cache holds the boxes a
// build without the scope measures, bit for bit.
TEST_F(GkBrepCacheSolid, SurfaceBoxesKeptUnderAReuseScopeFollowTheirNets)
{
    struct Case {
        const char* name;
        int change; // 0 none, 1 a control point moved, 2 a weight changed
        bool boxMoves;
    } const cases[] = {
        {"nothing changed", 0, false},
        {"control point moved in place", 1, true},
        {"weight changed in place", 2, true},
    };
    auto bits = [](const GkExtent3d& box) {
        std::vector<uint64_t> out(6);
        double const v[6] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z, box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
        std::memcpy(out.data(), v, sizeof v);
        return out;
    };
    for (const Case& k : cases) {
        delete brep;
        brep = gktest::bsplineTorus(ctx, 3);
        ASSERT_NE(nullptr, brep) << k.name;
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(9u, faces.GetSize()) << k.name;
        GkBSplineSurface* surface = static_cast<GkBSplineSurface*>(faces[4]->GetSurface());
        std::vector<uint64_t> before, after;
        std::vector<double> firstTree, keptTree;
        {
            GkBrepTreeReuse reuse(brep);
            auto held = [&]() {
                return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
            };
            GkBrepCache* first = held();
            ASSERT_NE(nullptr, first) << k.name;
            GkExtent3d box;
            ASSERT_EQ(1, first->GetBrepBox(box)) << k.name;
            before = bits(box);
            firstTree = Shape(first->GetSurfaceTree());
            // The middle point of the net, stored weighted.
            qd_cpoint& middle = static_cast<qd_surface*>(GET_QD_SURFACE(surface))->net->rows[1][1];
            if (k.change == 1)
                middle.z = 5.0 * middle.w;
            else if (k.change == 2)
                middle.w *= 0.25;
            brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            GkBrepCache* second = held();
            ASSERT_NE(nullptr, second) << k.name;
            ASSERT_EQ(1, second->GetBrepBox(box)) << k.name;
            after = bits(box);
            keptTree = Shape(second->GetSurfaceTree());
        }
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
        GkBrepCache fresh(brep);
        fresh.OnStack(&ctx);
        ASSERT_EQ(1000, fresh.BuildTrees()) << k.name;
        GkExtent3d measured;
        ASSERT_EQ(1, fresh.GetBrepBox(measured)) << k.name;
        EXPECT_EQ(bits(measured), after) << k.name;
        EXPECT_EQ(Shape(fresh.GetSurfaceTree()), keptTree) << k.name;
        EXPECT_EQ(k.boxMoves, before != after) << k.name;
    }
}

// Under a reuse scope a build of a B-rep of many faces keeps the boxes of the
// faces bounded by their boundary for the next, each standing until an
// element it was read from is edited. Whatever was edited in between, the
// rebuilt cache files every face with the box a build without the scope
// measures, bit for bit.
TEST_F(GkBrepCacheSolid, FaceBoxesKeptUnderAReuseScopeFollowTheirFaces)
{
    struct Case {
        const char* name;
        int change; // 0 none, 1 a vertex moved, 3 an edge given a longer curve, 4 a vertex moved in each of two
                    // builds
    } const cases[] = {
        {"nothing changed", 0},
        {"vertex moved", 1},
        {"edge curve swapped", 3},
        {"vertex moved twice", 4},
    };
    for (Case const& k : cases) {
        delete brep;
        brep = gktest::stud_block(ctx, 6);
        ASSERT_NE(nullptr, brep) << k.name;
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_GE(faces.GetSize(), 128u) << k.name;
        // A corner of a stud top: its faces' boxes follow its point.
        GkVertex* top = nullptr;
        for (unsigned long i = 0; i < vertices.GetSize() && !top; ++i)
            if (vertices[i]->GetPoint().z > 1.25)
                top = vertices[i];
        ASSERT_NE(nullptr, top) << k.name;
        GkEdge* line = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !line; ++i)
            if (edges[i]->GetCurve() && edges[i]->GetCurve()->GetOwner() == edges[i])
                line = edges[i];
        ASSERT_NE(nullptr, line) << k.name;
        std::vector<double> firstTree, keptTree;
        {
            GkBrepTreeReuse reuse(brep);
            auto held = [&]() {
                return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
            };
            for (int round = 0; round < (k.change == 4 ? 2 : 1); ++round) {
                GkBrepCache* first = held();
                ASSERT_NE(nullptr, first) << k.name;
                firstTree = Shape(first->GetSurfaceTree());
                GkVector3d const p = top->GetPoint();
                if (k.change == 1 || k.change == 4)
                    top->SetPoint(GkVector3d(p.x + 0.125, p.y - 0.0625, p.z + 0.25));
                if (k.change == 3) {
                    GkExtent1d const was = line->GetInterval();
                    GkLine* longer = new (ctx) GkLine(GkVector3d(-3, -3, -3), GkVector3d(1, 2, 3), 3, 0);
                    longer->SetOwner(line);
                    line->SetInterval(GkExtent1d(was.GetMin() - 4.0, was.GetMax()));
                    GkCurve* const old = line->GetCurve();
                    line->SetCurve(longer);
                    delete old;
                }
                brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
                ASSERT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep)) << k.name;
            }
            GkBrepCache* second = held();
            ASSERT_NE(nullptr, second) << k.name;
            keptTree = Shape(second->GetSurfaceTree());
        }
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
        GkBrepCache fresh(brep);
        fresh.OnStack(&ctx);
        ASSERT_EQ(1000, fresh.BuildTrees()) << k.name;
        EXPECT_EQ(Shape(fresh.GetSurfaceTree()), keptTree) << k.name;
        EXPECT_EQ(k.change == 0, firstTree == keptTree) << k.name;
    }
}

TEST_F(GkBrepCacheSolid, ManagerRefusesKeysThatAreNoBreps)
{
    GkObject plain;
    plain.OnStack(&ctx);
    ReportCapture capture;
    EXPECT_EQ(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, &plain));
    EXPECT_EQ(1, capture.Count(1005));
}

} // namespace
