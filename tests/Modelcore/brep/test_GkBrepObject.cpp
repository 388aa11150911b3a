// The B-rep object itself: a new B-rep, identity, tolerances, the graphics
// cache of the stand-alone object base, and destruction.

#include "support/GkTestSupport.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkSAGObject.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gktest;

namespace {

TEST(GkBrep, NewBrepHoldsOnlyItsVoidInfiniteRegion)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    ASSERT_NE(nullptr, brep);
    GkTA<GkRegion*> regions(ctx);
    EXPECT_EQ(1000, brep->GetRegions(regions));
    ASSERT_EQ(1u, regions.GetSize());
    EXPECT_EQ(brep->GetInfiniteRegion(), regions[0]);
    EXPECT_EQ(1, regions[0]->IsVoid());
    EXPECT_EQ(brep, regions[0]->GetBrep());
    GkTA<GkShell*> shells(ctx);
    brep->GetShells(shells);
    EXPECT_EQ(0u, shells.GetSize());
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    EXPECT_EQ(1000, brep->GetFaces(faces));
    EXPECT_EQ(1000, brep->GetEdges(edges));
    EXPECT_EQ(1000, brep->GetVertices(vertices));
    EXPECT_EQ(0u, faces.GetSize() + edges.GetSize() + vertices.GetSize());
    EXPECT_DOUBLE_EQ(0.00001, brep->GetTolerance());
    EXPECT_EQ(0, brep->GetEditInProgress());
    EXPECT_EQ(0, brep->GetMakeComposites());
    // The element lists belong to the B-rep without being its children.
    EXPECT_EQ(brep, brep->GetFaceList()->GetOwner());
    EXPECT_EQ(brep, brep->GetVertexList()->GetOwner());
    delete brep;
}

TEST(GkBrep, IsAStandAloneObjectButNoTopologyElement)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    EXPECT_EQ(16011, brep->GetType());
    long const yes[] = {16011, 16050, 12060, 11001};
    long const no[] = {16001, 16010, 16012, 16055};
    for (long id : yes)
        EXPECT_EQ(1, brep->IsKindOf(id)) << id;
    for (long id : no)
        EXPECT_EQ(0, brep->IsKindOf(id)) << id;
    delete brep;
}

TEST(GkBrep, PlainAllocationIsRefused)
{
    ReportCapture capture;
    void* block = GkBrep::operator new(sizeof(GkBrep));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(1, capture.Count(1001));
}

TEST(GkBrep, ToleranceFromSizeIsATenThousandthOfAPercentOfTheDiagonal)
{
    GkContext ctx{1000, 200, 200, 200};
    // Empty: the box's diagonal is huge, so 1 is used.
    GkBrep* empty = new (ctx) GkBrep;
    empty->SetTolerance();
    EXPECT_DOUBLE_EQ(0.00001, empty->GetTolerance());
    delete empty;

    TopoImageSpec spec = UnitBoxSpec(ctx, 2.0);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    box->SetTolerance();
    EXPECT_NEAR(0.00001 * 2.0 * std::sqrt(3.0), box->GetTolerance(), 1e-15);
    delete box;

    // A single vertex: diagonal 0, so 1 is used.
    GkBrep* point = new (ctx) GkBrep;
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, point->MakeShellVertex(point->GetInfiniteRegion(), GkVector3d(5, 5, 5), shell, vertex));
    point->SetTolerance();
    EXPECT_DOUBLE_EQ(0.00001, point->GetTolerance());
    delete point;
}

TEST(GkBrep, SetToleranceRaisesElementsButNeverLowersThem)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    double const built = box->GetTolerance();
    box->SetTolerance(0.01);
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    box->GetFaces(faces);
    box->GetEdges(edges);
    box->GetVertices(vertices);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(0.01, faces[i]->GetTolerance());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(0.01, edges[i]->GetTolerance());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(0.01, vertices[i]->GetTolerance());
    // A lower value changes only the B-rep's own field.
    box->SetTolerance(built);
    EXPECT_DOUBLE_EQ(built, box->GetTolerance());
    EXPECT_DOUBLE_EQ(0.01, faces[0]->GetTolerance());
    EXPECT_DOUBLE_EQ(0.01, edges[0]->GetTolerance());
    EXPECT_DOUBLE_EQ(0.01, vertices[0]->GetTolerance());
    delete box;
}

TEST(GkBrep, BoundingBoxOfTheBox)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkExtent3d extent;
    ASSERT_EQ(1000, box->CalculateBoundingBox(extent, 1));
    EXPECT_NEAR(0.0, extent.GetMin().x, 1e-12);
    EXPECT_NEAR(1.0, extent.GetMax().z, 1e-12);
    GkExtent3d empty;
    GkBrep* none = new (ctx) GkBrep;
    ASSERT_EQ(1000, none->CalculateBoundingBox(empty, 0));
    EXPECT_GT(empty.GetMin().x, empty.GetMax().x);
    delete none;
    delete box;
}

// The whole box is the union of the vertices, the edge curves and every face
// box, to the bit, whichever faces its computation may pass over: flat and
// ruled faces bounded by their edges, and the torus patches whose tube
// bulges past their iso-line edges (their top lies between two edges).
TEST(GkBrep, BoundingBoxIsTheUnionOfEdgeAndFaceBoxesToTheBit)
{
    GkContext ctx{100000, 20000, 20000, 200};
    struct Case {
        const char* name;
        GkBrep* brep;
        double bulge; // how far the face boxes reach above the edges' box
    } cases[] = {
        {"stud block", stud_block(ctx, 2), 0.0},
        {"box minus cylinder", box_minus_cylinder(ctx, 0.5), 0.0},
        {"cylinder", cylinder(ctx, GkVector3d(1, 2, 3), 0.5, 2.0), 0.0},
        {"torus", bsplineTorus(ctx, 3), 0.1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.brep);
        GkExtent3d whole, boundary;
        ASSERT_EQ(1000, c.brep->CalculateBoundingBox(whole, 0));
        ASSERT_EQ(1000, c.brep->CalculateBoundingBox(boundary, 1));
        GkExtent3d expected = boundary;
        GkTA<GkFace*> faces(ctx);
        c.brep->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkExtent3d face;
            ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(face));
            expected.Union(face, expected);
        }
        EXPECT_EQ(expected.GetMin().x, whole.GetMin().x);
        EXPECT_EQ(expected.GetMin().y, whole.GetMin().y);
        EXPECT_EQ(expected.GetMin().z, whole.GetMin().z);
        EXPECT_EQ(expected.GetMax().x, whole.GetMax().x);
        EXPECT_EQ(expected.GetMax().y, whole.GetMax().y);
        EXPECT_EQ(expected.GetMax().z, whole.GetMax().z);
        if (c.bulge > 0.0)
            EXPECT_GT(whole.GetMax().z, boundary.GetMax().z + c.bulge);
        else
            EXPECT_EQ(boundary.GetMax().z, whole.GetMax().z);
        delete c.brep;
    }
}

// An edge without its curve leaves the whole box to its faces, and a face
// bounded by its edges cannot measure itself then: the box fails, whether
// the edge bounds flat faces or a curved one, while the vertex and edge box
// passes the edge by. Given its curve back, the edge is measured again.
TEST(GkBrep, BoundingBoxFailsWhileAnEdgeOfABoundedFaceLacksItsCurve)
{
    GkContext ctx{100000, 20000, 20000, 200};
    struct Case {
        const char* name;
        GkBrep* brep;
    } cases[] = {
        {"stud block", stud_block(ctx, 2)},
        {"box minus cylinder", box_minus_cylinder(ctx, 0.5)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.brep);
        GkExtent3d before;
        ASSERT_EQ(1000, c.brep->CalculateBoundingBox(before, 0));
        // The first, middle and last of the edges bounding a flat face.
        GkTA<GkEdge*> all(ctx);
        c.brep->GetEdges(all);
        std::vector<GkEdge*> flat;
        for (unsigned long i = 0; i < all.GetSize(); ++i) {
            GkTA<GkFace*> faces(ctx);
            all[i]->GetFaces(faces);
            for (unsigned long k = 0; k < faces.GetSize(); ++k)
                if (faces[k]->GetSurface()->IsKindOf(GK_TYPE_PLANE)) {
                    flat.push_back(all[i]);
                    break;
                }
        }
        ASSERT_LT(2u, flat.size());
        for (GkEdge* edge : {flat.front(), flat[flat.size() / 2], flat.back()}) {
            GkCurve* held = edge->GetCurve();
            ASSERT_NE(nullptr, held);
            edge->SetCurve(nullptr);
            GkExtent3d box;
            EXPECT_EQ(1006, c.brep->CalculateBoundingBox(box, 0));
            EXPECT_EQ(1000, c.brep->CalculateBoundingBox(box, 1));
            edge->SetCurve(held);
            GkExtent3d after;
            ASSERT_EQ(1000, c.brep->CalculateBoundingBox(after, 0));
            EXPECT_EQ(before.GetMin().x, after.GetMin().x);
            EXPECT_EQ(before.GetMin().y, after.GetMin().y);
            EXPECT_EQ(before.GetMin().z, after.GetMin().z);
            EXPECT_EQ(before.GetMax().x, after.GetMax().x);
            EXPECT_EQ(before.GetMax().y, after.GetMax().y);
            EXPECT_EQ(before.GetMax().z, after.GetMax().z);
        }
        delete c.brep;
    }
}

// Long lists are checked through an index rather than searched: repeats
// on either side of the point where it is made, in any order, are still
// refused (ASan reports the second destruction otherwise).
TEST(GkBrep, RepeatedDeletedSurfacesOfALongListAreDestroyedOnce)
{
    GkContext ctx{1000, 200, 200, 200};
    for (int count : {31, 32, 33, 200}) {
        GkBrep* brep = new (ctx) GkBrep;
        std::vector<GkSurface*> planes;
        for (int i = 0; i < count; ++i) {
            planes.push_back(Plane(ctx, GkVector3d(0, 0, i), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                   GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1))));
            brep->AddDeletedSurface(planes.back());
            brep->AddDeletedSurface(planes[i / 2]);
        }
        for (int i = count; i-- > 0;)
            brep->AddDeletedSurface(planes[i]);
        delete brep;
    }
}

TEST(GkBrep, DeletedSurfacesAreDestroyedOnceWithTheBrep)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                           GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    brep->AddDeletedSurface(plane);
    brep->AddDeletedSurface(plane); // a second addition must not destroy it twice
    GkTA<GkCurve*> record(ctx);
    GkBSplineCurve* kept = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    record.Add(kept);
    brep->SetDeletedCurvesArray(&record);
    delete brep; // ASan checks the surface goes once and the record stays
    EXPECT_EQ(1u, record.GetSize());
    delete kept;
}

// What an attribute saw of its use's ring as the use's deletion took it off.
struct RingSeen {
    int calls = 0;
    unsigned long count = 0;
    bool listed = false;
    bool owned = false;
};

class RingProbe : public GkAttribute {
public:
    RingProbe(GkOwningTopology* ring, RingSeen& seen)
        : GkAttribute(9001, (GkAttributeBehaviorType)0), m_ring(ring), m_seen(seen)
    {
    }
    void RemoveUser(GkAObject* user, int keep) override
    {
        ++m_seen.calls;
        m_seen.count = m_ring->GetSize();
        m_seen.owned = static_cast<GkTopology*>(user)->GetOwner() != nullptr;
        GkTopology* head = m_ring->GetList();
        GkTopology* e = head;
        for (unsigned long k = 0; e && k < m_ring->GetSize(); ++k, e = e->GetNext())
            m_seen.listed = m_seen.listed || e == user;
        GkAttribute::RemoveUser(user, keep); // the last user gone, this goes too
    }

private:
    GkOwningTopology* m_ring;
    RingSeen& m_seen;
};

// A whole B-rep's deletion may spare its uses the unlinking from rings that
// go right after them, but a use carrying an attribute is still off its
// edge's or vertex's ring, and the ring one shorter, when the attribute
// leaves it: the first use of the ring, deleted first.
TEST(GkBrep, AnAttributeLeavingAUseOnDeletionFindsItOffItsRing)
{
    GkContext ctx{1000, 200, 200, 200};
    for (int onVertex : {0, 1}) {
        SCOPED_TRACE(onVertex ? "vertexuse" : "edgeuse");
        GkBrep* brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
        ASSERT_NE(nullptr, brep);
        GkOwningTopology* ring = nullptr;
        if (onVertex) {
            GkTA<GkVertex*> vertices(ctx);
            brep->GetVertices(vertices);
            ASSERT_EQ(8u, vertices.GetSize());
            ring = vertices[0];
        } else {
            GkTA<GkEdge*> edges(ctx);
            brep->GetEdges(edges);
            ASSERT_EQ(12u, edges.GetSize());
            ring = edges[0];
        }
        unsigned long const before = ring->GetSize();
        ASSERT_GE(before, 2u);
        RingSeen seen;
        static_cast<GkAObject*>(ring->GetList())->AddAttribute(new (ctx) RingProbe(ring, seen));
        delete brep;
        EXPECT_EQ(1, seen.calls);
        EXPECT_EQ(before - 1, seen.count);
        EXPECT_FALSE(seen.listed);
        EXPECT_FALSE(seen.owned);
    }
}

TEST(GkBrep, IndexedArrayUsesTheSecondMarkWord)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkRegion* region = brep->GetInfiniteRegion();
    GkTA<GkTopology*> table(ctx);
    table.SetSize(3);
    region->SetMark2Word(2);
    brep->SetIndexedArray(region, brep->GetFaceList(), table);
    EXPECT_EQ(brep->GetFaceList(), brep->GetFromIndexedArray(region, table));
    ReportCapture capture;
    region->SetMark2Word(3);
    brep->SetIndexedArray(region, brep->GetFaceList(), table);
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(nullptr, brep->GetFromIndexedArray(region, table));
    delete brep;
}

// ---- the graphics cache of stand-alone objects ----------------------------------

TEST(GkSAGObject, GraphicsCacheKeysOnTheDisplayParameters)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkDisplayParameters p(GK_GRAPHICS_MODE_DEFAULT, 0, 0.5, 15.0);
    unsigned long id = 0;
    EXPECT_EQ(1000, brep->RetrieveGraphicsStructure(p, id));
    EXPECT_EQ(99999999ul, id);
    EXPECT_EQ(1000, brep->SaveGraphicsStructure(p, 7));
    brep->RetrieveGraphicsStructure(p, id);
    EXPECT_EQ(7ul, id);

    struct Case {
        double chordDelta;
        unsigned long expected;
    } const cases[] = {{1e-9, 99999999ul}, {0.1e-12 * 1.5, 7ul}, {0.0, 7ul}};
    for (Case const& c : cases) {
        GkDisplayParameters q(GK_GRAPHICS_MODE_DEFAULT, 0, 0.5 + c.chordDelta, 15.0);
        brep->RetrieveGraphicsStructure(q, id);
        EXPECT_EQ(c.expected, id) << c.chordDelta;
    }
    GkDisplayParameters hatched = p;
    hatched.m_ulUHatchCount = 5;
    brep->RetrieveGraphicsStructure(hatched, id);
    EXPECT_EQ(99999999ul, id);

    brep->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    brep->RetrieveGraphicsStructure(p, id);
    EXPECT_EQ(7ul, id);
    brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    brep->RetrieveGraphicsStructure(p, id);
    EXPECT_EQ(99999999ul, id);
    delete brep;
}

TEST(GkSAGObject, DisplayParameterDefaultsAndPlainBuildRefused)
{
    GkDisplayParameters p(GK_GRAPHICS_MODE_DEFAULT, 3, 0.25, 10.0);
    EXPECT_EQ(4u, p.m_ulUHatchCount);
    EXPECT_EQ(4u, p.m_ulVHatchCount);
    EXPECT_DOUBLE_EQ(1.0, p.m_dFurther1);
    EXPECT_DOUBLE_EQ(2.0, p.m_dFurther2);
    GkDisplayParameters other(GK_GRAPHICS_MODE_DEFAULT, 2, 0.25, 10.0);
    EXPECT_EQ(0, p == other);

    GkContext ctx{1000, 200, 200, 200};
    GkSAGObject* object = new (ctx) GkSAGObject;
    EXPECT_EQ(16050, object->GetType());
    EXPECT_EQ(0, object->IsKindOf(16001));
    ReportCapture capture;
    unsigned long id = 0;
    EXPECT_EQ(1001, object->BuildGraphicsStructure(p, id));
    EXPECT_EQ(1, capture.Count(1001));
    capture.Clear();
    object->Dump();
    EXPECT_EQ("Stand Alone Geometry Object\n", capture.Text());
    delete object;
}

} // namespace

#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkLoop.h"
#include "GkTree.h"

namespace {

// A created notice files the new vertex in the evaluation cache's vertex
// tree instead of dropping the cache.
TEST(GkBrep, CreatedVertexIsFiledInTheExistingCache)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, box);
    if (!made || !made->IsKindOf(16400) || !static_cast<GkBrepCache*>(made)->GetVertexTree()) {
        delete box;
        GTEST_SKIP() << "no B-rep cache in this context";
    }
    GkBrepCache* cache = static_cast<GkBrepCache*>(made);
    GkTA<GkObjectList*> entries(ctx);
    cache->GetVertexTree()->GetObjectList(entries);
    unsigned long const before = entries.GetSize();
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkLoop* loop = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, box->MakeVertexLoop(faces[1], GkVector3d(0.5, 0.5, 1.0), loop, vertex));
    EXPECT_EQ(made, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, box));
    cache->GetVertexTree()->GetObjectList(entries);
    EXPECT_EQ(before + 1, entries.GetSize());
    // An edit notice drops it.
    box->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, box));
    delete box;
}

} // namespace
