// Placement, rings, corner data, composites and destruction of polygon
// elements: what every later polygon operation builds on.

#include "GkAttribute.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "PolyFixture.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkPolyInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <thread>
#include <tuple>
#include <vector>

namespace {

class GkPolyElements : public PolyTest {};

TEST_F(GkPolyElements, FacePlacementFollowsTheFirstOwnerGiven)
{
    NewBrep();
    GkPolyFace* alone = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
    GkPolyShell* shell = alone->GetPolyShell();
    ASSERT_NE(nullptr, shell);
    GkPolyRegion* region = shell->GetPolyRegion();
    ASSERT_NE(nullptr, region);
    EXPECT_EQ(brep, region->GetPolyBrep());
    EXPECT_EQ(brep, alone->GetPolyBrep());

    GkPolyFace* inRegion = new (brep) GkPolyFace(1e-3, brep, region, nullptr);
    EXPECT_NE(shell, inRegion->GetPolyShell());
    EXPECT_EQ(region, inRegion->GetPolyShell()->GetPolyRegion());

    GkPolyFace* inShell = new (brep) GkPolyFace(1e-3, brep, region, shell);
    EXPECT_EQ(shell, inShell->GetPolyShell());
    EXPECT_EQ(inShell, shell->GetList()->GetLast()); // appended at the end

    GkPolyFace* nowhere = new (brep) GkPolyFace(1e-3, nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, nowhere->GetPolyShell());
    EXPECT_EQ(nullptr, nowhere->GetPolyBrep());
    GkPolyFace::operator delete(nowhere, brep);

    GkTA<GkPolyShell*> shells(ctx);
    brep->GetPolyShells(shells);
    ASSERT_EQ(2u, shells.GetSize());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    ASSERT_EQ(3u, faces.GetSize());
    EXPECT_EQ(alone, faces[0]);
    EXPECT_EQ(inShell, faces[1]);
    EXPECT_EQ(inRegion, faces[2]);
}

TEST_F(GkPolyElements, LoopsAfterTheFirstAreHoles)
{
    NewBrep();
    GkPolyFace* face = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
    GkPolyLoop* outer = new (brep) GkPolyLoop(face);
    GkPolyLoop* hole = new (brep) GkPolyLoop(face);
    EXPECT_EQ(1, outer->GetOrientation());
    EXPECT_EQ(2, hole->GetOrientation());
    EXPECT_EQ(outer, face->GetOuterLoop());
    EXPECT_EQ(1, outer->IsVertexLoop()); // no edges yet
    EXPECT_EQ(0, outer->GetClosed());
    GkPolyLoop* free = new (brep) GkPolyLoop(nullptr);
    EXPECT_EQ(1, free->GetOrientation());
    GkPolyLoop::operator delete(free, brep);
}

TEST_F(GkPolyElements, VertexRingTakesNewEdgesAtItsHead)
{
    NewBrep();
    GkPolyVertex* v = Vertex(0, 0, 0);
    GkPolyVertex* w = Vertex(1, 0, 0);
    GkPolyFace* face = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
    GkPolyLoop* loop = new (brep) GkPolyLoop(face);
    GkPolyEdge* e[3];
    for (auto& x : e) {
        x = new (brep) GkPolyEdge(1e-3);
        loop->PostInsert(x);
        EXPECT_EQ(v, v->AddPolyEdge(x));
    }
    // Added a, b, c: the ring runs c, b, a from the first edge.
    EXPECT_EQ(e[2], v->GetFirstPolyEdge());
    EXPECT_EQ(e[1], e[2]->GetNextEdgeAtV());
    EXPECT_EQ(e[0], e[1]->GetNextEdgeAtV());
    EXPECT_EQ(e[2], e[0]->GetNextEdgeAtV());

    ReportCapture capture;
    EXPECT_EQ(1001, w->RemovePolyEdge(e[1])); // starts elsewhere: nothing changes
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(v, e[1]->GetStartVertex());

    EXPECT_EQ(1000, v->RemovePolyEdge(e[2]));
    EXPECT_EQ(nullptr, e[2]->GetStartVertex());
    EXPECT_EQ(e[1], v->GetFirstPolyEdge());
    EXPECT_EQ(e[0], e[1]->GetNextEdgeAtV());
    EXPECT_EQ(e[1], e[0]->GetNextEdgeAtV());
    EXPECT_EQ(1000, v->RemovePolyEdge(e[1]));
    EXPECT_EQ(1000, v->RemovePolyEdge(e[0]));
    EXPECT_EQ(nullptr, v->GetFirstPolyEdge());

    // Destroying the only edge of a ring leaves its vertex without edges.
    w->AddPolyEdge(e[0]);
    GkPolyEdge::operator delete(e[0], brep);
    EXPECT_EQ(nullptr, w->GetFirstPolyEdge());
    EXPECT_EQ(2u, loop->GetSize());
}

TEST_F(GkPolyElements, VertexRingClosesOverAnEdgeTakenFromItsMiddle)
{
    NewBrep();
    GkPolyVertex* v = Vertex(0, 0, 0);
    GkPolyFace* face = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
    GkPolyLoop* loop = new (brep) GkPolyLoop(face);
    GkPolyEdge* e[4];
    for (auto& x : e) {
        x = new (brep) GkPolyEdge(1e-3);
        loop->PostInsert(x);
        v->AddPolyEdge(x);
    }
    // The ring runs d, c, b, a; c and then a go from behind the head.
    ASSERT_EQ(1000, v->RemovePolyEdge(e[2]));
    EXPECT_EQ(nullptr, e[2]->GetStartVertex());
    EXPECT_EQ(nullptr, e[2]->GetNextEdgeAtV());
    ASSERT_EQ(1000, v->RemovePolyEdge(e[0]));
    EXPECT_EQ(e[3], v->GetFirstPolyEdge());
    EXPECT_EQ(e[1], e[3]->GetNextEdgeAtV());
    EXPECT_EQ(e[3], e[1]->GetNextEdgeAtV());
    // The backward links were closed too: a new head goes in behind b.
    v->AddPolyEdge(e[2]);
    EXPECT_EQ(e[2], v->GetFirstPolyEdge());
    EXPECT_EQ(e[3], e[2]->GetNextEdgeAtV());
    EXPECT_EQ(e[1], e[3]->GetNextEdgeAtV());
    EXPECT_EQ(e[2], e[1]->GetNextEdgeAtV());
}

TEST_F(GkPolyElements, EdgesOfALoopFollowTheLoopRing)
{
    NewBrep();
    GkPolyVertex* a = Vertex(0, 0, 0);
    GkPolyVertex* b = Vertex(2, 0, 0);
    GkPolyVertex* c = Vertex(0, 2, 0);
    GkPolyFace* face = Face({a, b, c});
    GkPolyEdge* ab = face->GetOuterLoop()->GetFirstPolyEdge();
    GkPolyEdge* bc = ab->GetCCWPolyEdge();
    GkPolyEdge* ca = ab->GetCWPolyEdge();
    EXPECT_EQ(b, ab->GetEndVertex());
    EXPECT_EQ(c, bc->GetEndVertex());
    EXPECT_EQ(a, ca->GetEndVertex());
    EXPECT_EQ(b, ab->GetOtherVertex(a));
    EXPECT_EQ(a, ab->GetOtherVertex(b));
    EXPECT_EQ(1, ab->IsLamina());
    EXPECT_EQ(0, ab->IsManifold());
    EXPECT_EQ(nullptr, ab->GetRadial());
    EXPECT_EQ(face, ab->GetPolyFace());
    EXPECT_EQ(brep, ab->GetPolyBrep());
    EXPECT_EQ(0, face->GetOuterLoop()->IsVertexLoop());

    GkExtent3d box;
    EXPECT_EQ(1000, bc->CalculateBoundingBox(box));
    EXPECT_EQ(0.0, box.GetMin().x);
    EXPECT_EQ(2.0, box.GetMax().x);
    EXPECT_EQ(2.0, box.GetMax().y);
    EXPECT_EQ(1000, face->CalculateBoundingBox(box));
    EXPECT_DOUBLE_EQ(-1e-3, box.GetMin().x);
    EXPECT_DOUBLE_EQ(2.001, box.GetMax().y);
}

TEST_F(GkPolyElements, ToleranceSettersRefuseMoreThanAThousandfold)
{
    NewBrep();
    GkPolyVertex* v = Vertex(0, 0, 0, 0.001);
    GkPolyEdge* e = new (brep) GkPolyEdge(0.001);
    ReportCapture capture;
    v->SetTolerance(1.0);
    e->SetTolerance(1.0);
    EXPECT_EQ(1.0, v->GetTolerance());
    EXPECT_EQ(1.0, e->GetTolerance());
    EXPECT_EQ(0, capture.Count(1001));
    v->SetTolerance(1000.0001);
    e->SetTolerance(1000.0001);
    EXPECT_EQ(1.0, v->GetTolerance());
    EXPECT_EQ(1.0, e->GetTolerance());
    EXPECT_EQ(2, capture.Count(1001));
    GkPolyEdge::operator delete(e, brep);
}

TEST_F(GkPolyElements, CornerDataLivesWhileItHasUsers)
{
    NewBrep();
    GkPolyVertAuxData* data = new (ctx) GkPolyVertAuxData();
    EXPECT_EQ(0u, data->GetUserCount());
    EXPECT_EQ(0u, data->GetLongValue());
    GkPolyEdge* e1 = new (brep) GkPolyEdge(1e-3);
    GkPolyEdge* e2 = new (brep) GkPolyEdge(1e-3);
    EXPECT_EQ(data, e1->AddAuxData(data));
    EXPECT_EQ(data, e2->AddAuxData(data));
    EXPECT_EQ(2u, data->GetUserCount());
    data->RemoveUser();
    EXPECT_EQ(1u, data->GetUserCount());
    e1->ResetAuxData();
    EXPECT_EQ(nullptr, e1->GetAuxData());
    e2->ResetAuxData();
    data->RemoveUser(); // the last user: deleted (ASan checks it is freed once)
    for (GkPolyEdge* e : {e1, e2})
        GkPolyEdge::operator delete(e, brep);
}

TEST_F(GkPolyElements, CompositeFaceCopiesItsFirstMemberAndForgetsDestroyedOnes)
{
    NewBrep();
    GkPolyVertex* a = Vertex(0, 0, 0);
    GkPolyVertex* b = Vertex(1, 0, 0);
    GkPolyVertex* c = Vertex(0, 1, 0);
    GkPolyVertex* d = Vertex(1, 1, 0);
    GkPolyFace* f1 = Face({a, b, c});
    GkPolyFace* f2 = Face({b, d, c}, f1->GetPolyShell());
    GkCPolyFace* composite = new (brep) GkCPolyFace(f1);
    EXPECT_EQ(composite, f1->GetCPolyFace());
    EXPECT_EQ(composite, composite->GetCPolyFace());
    EXPECT_EQ(nullptr, f2->GetCPolyFace());
    EXPECT_EQ(f1->GetTolerance(), composite->GetTolerance());
    EXPECT_EQ(f1->GetMaxDeviation(), composite->GetMaxDeviation());
    EXPECT_EQ(1000, composite->AddPolyFace(f2));
    EXPECT_EQ(1000, composite->AddPolyFace(f2)); // once only

    GkTA<GkPolyFace*> members(ctx);
    composite->GetFacesOfComposite(members);
    ASSERT_EQ(2u, members.GetSize());
    EXPECT_EQ(f1, members[0]);
    EXPECT_EQ(f2, members[1]);
    GkTA<GkPolyEdge*> edges(ctx);
    composite->GetPolyEdges(edges);
    EXPECT_EQ(6u, edges.GetSize());
    f2->GetFacesOfComposite(members);
    ASSERT_EQ(1u, members.GetSize());
    EXPECT_EQ(f2, members[0]);

    GkTA<GkCPolyFace*> composites(ctx);
    brep->GetCPolyFaces(composites);
    ASSERT_EQ(1u, composites.GetSize());

    // A destroyed member leaves the composite; a destroyed composite
    // clears its members' pointers.
    GkTA<GkTopology*> loops(ctx);
    f2->GetAll(loops);
    GkTA<GkTopology*> loopEdges(ctx);
    static_cast<GkPolyLoop*>(loops[0])->GetAll(loopEdges);
    for (unsigned long i = 0; i < loopEdges.GetSize(); ++i)
        GkPolyEdge::operator delete(loopEdges[i], brep);
    GkPolyLoop::operator delete(loops[0], brep);
    GkPolyFace::operator delete(f2, brep);
    composite->GetFacesOfComposite(members);
    ASSERT_EQ(1u, members.GetSize());
    GkCPolyFace::operator delete(composite, brep);
    EXPECT_EQ(nullptr, f1->GetCPolyFace());
    brep->GetCPolyFaces(composites);
    EXPECT_EQ(0u, composites.GetSize());
}

TEST_F(GkPolyElements, CollectorsFollowRegionShellFaceLoopOrder)
{
    NewBrep();
    GkPolyVertex* v[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    GkPolyFace* f1 = Face({v[0], v[1], v[2]});
    GkPolyFace* f2 = Face({v[0], v[2], v[3]});
    GkPolyFace* f3 = Face({v[2], v[1], v[3]}, f1->GetPolyShell());
    GkTA<GkPolyRegion*> regions(ctx);
    brep->GetPolyRegions(regions);
    EXPECT_EQ(2u, regions.GetSize());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    ASSERT_EQ(3u, faces.GetSize());
    EXPECT_EQ(f1, faces[0]);
    EXPECT_EQ(f3, faces[1]);
    EXPECT_EQ(f2, faces[2]);
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    ASSERT_EQ(9u, edges.GetSize());
    EXPECT_EQ(f1->GetOuterLoop()->GetFirstPolyEdge(), edges[0]);
    EXPECT_EQ(f3->GetOuterLoop()->GetFirstPolyEdge(), edges[3]);
    EXPECT_EQ(f2->GetOuterLoop()->GetFirstPolyEdge(), edges[6]);
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    ASSERT_EQ(4u, vertices.GetSize());
    EXPECT_EQ(v[3], vertices[3]);

    ReportCapture capture;
    brep->Dump();
    EXPECT_EQ("\n\nPolyBrep =   # PolyRegions = 2, # PolyShells = 2\n"
              "  # PolyFaces = 3, # PolyEdges = 9, # PolyVertices = 4\n"
              "     Lamina Edges = 9,  Manifold Edges = 0,  Non-Manifold Edges = 0\n",
              capture.Text());
}

// The list of faces holds exactly the faces, shell by shell, whatever the
// array held or could hold before: empty, a caller's buffer smaller than
// the list, or stale entries beyond the list's end or short of it.
TEST_F(GkPolyElements, FaceListIsExactWhateverTheArrayHeldBefore)
{
    NewBrep();
    GkPolyVertex* v[3] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    std::vector<GkPolyFace*> expected;
    for (int count : {9, 1, 10}) {
        GkPolyFace* first = Face({v[0], v[1], v[2]});
        expected.push_back(first);
        for (int k = 1; k < count; ++k)
            expected.push_back(Face({v[0], v[1], v[2]}, first->GetPolyShell()));
    }
    GkPolyFace* stale = expected[0];
    GkPolyFace* buffer[4];
    GkTA<GkPolyFace*> fresh(ctx), small(4, buffer, 0), longer(ctx), shorter(ctx);
    for (int k = 0; k < 30; ++k)
        longer.Add(stale);
    shorter.Add(stale);
    shorter.Add(stale);
    for (GkTA<GkPolyFace*>* list : {&fresh, &small, &longer, &shorter}) {
        brep->GetPolyFaces(*list);
        ASSERT_EQ(expected.size(), list->GetSize());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(expected[k], (*list)[k]) << "face " << k;
    }
}

// A face of more corners and more loops than the working lists of turning
// and deleting hold on the stack: turning lists the corners backwards from
// the first, and the B-rep still deletes every element once (AddressSanitizer
// checks the deletion).
TEST_F(GkPolyElements, LargeFacesTurnAndGoWhole)
{
    NewBrep();
    const int n = 70;
    std::vector<GkPolyVertex*> corners;
    for (int k = 0; k < n; ++k)
        corners.push_back(Vertex(std::cos(2 * 3.141592653589793 * k / n), std::sin(2 * 3.141592653589793 * k / n), 0));
    GkPolyFace* face = Face(corners);
    for (int k = 0; k < 20; ++k)
        new (brep) GkPolyLoop(face); // empty holes
    ASSERT_EQ(1000, face->ReverseOrientation());
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetOuterLoop()->GetPolyEdges(edges);
    ASSERT_EQ((unsigned long)n, edges.GetSize());
    // The first edge keeps its place and now starts where it ended.
    EXPECT_EQ(corners[1], edges[0]->GetStartVertex());
    for (int k = 1; k < n; ++k)
        EXPECT_EQ(corners[n + 1 - k == n ? 0 : n + 1 - k], edges[k]->GetStartVertex()) << "edge " << k;
    EXPECT_EQ(21u, face->GetSize());
    delete brep;
    brep = nullptr;
}

TEST_F(GkPolyElements, StandaloneVertexIsDeletedOnlyWithoutEdges)
{
    NewBrep();
    GkPolyVertex* a = Vertex(0, 0, 0);
    GkPolyVertex* b = Vertex(1, 0, 0);
    GkPolyVertex* c = Vertex(0, 1, 0);
    Face({a, b});
    ReportCapture capture;
    EXPECT_EQ(1001, brep->DeleteStandalonePolyVertex(a));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(1000, brep->DeleteStandalonePolyVertex(c));
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    EXPECT_EQ(2u, vertices.GetSize());
}

// Destruction frees every element, composite and corner data object once,
// with and without pools (AddressSanitizer checks both).
class GkPolyDestruction : public PolyTest, public ::testing::WithParamInterface<int> {};

TEST_P(GkPolyDestruction, FreesEverythingOnce)
{
    NewBrep(GetParam());
    EXPECT_EQ(GetParam(), brep->GetUseBlockManager());
    GkPolyVertex* v[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    GkPolyFace* f1 = Face({v[0], v[1], v[2]});
    Face({v[0], v[2], v[3]}, f1->GetPolyShell());
    new (brep) GkCPolyFace(f1);
    new (brep) GkPolyLoop(f1); // an empty hole
    GkPolyVertAuxData* shared = new (ctx) GkPolyVertAuxData();
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    edges[0]->AddAuxData(shared);
    edges[4]->AddAuxData(shared);
    GkPolyVertAuxData* own = nullptr;
    if (!GetParam()) {
        // Without pools the B-rep releases the corner data its edges hold.
        own = new (ctx) GkPolyVertAuxData();
        edges[2]->AddAuxData(own);
    }
    GkTA<GkPolyVertAuxData*> listed(ctx);
    brep->GetAuxDataList(listed);
    EXPECT_EQ(GetParam() ? 1u : 2u, listed.GetSize());
    EXPECT_EQ(1u, shared->GetLongValue());
    delete brep;
    brep = nullptr;
    if (GetParam()) {
        // With pools the corner data stays with its creator.
        EXPECT_EQ(2u, shared->GetUserCount());
        delete shared;
    }
}

INSTANTIATE_TEST_SUITE_P(PoolsOffAndOn, GkPolyDestruction, ::testing::Values(0, 1));

// A shared attribute on elements of a B-rep loses them as users when the
// B-rep goes, pooled or not, as each element's destructor takes it off: an
// attribute whose last user went is deleted or kept by its behaviour, and one
// kept walks no freed element when it is deleted later. An element deleted
// before the B-rep has left the list already; an edge with two attributes
// holds them in a list.
struct CountedAttribute : GkPointerAttribute {
    CountedAttribute(unsigned long id, GkAttributeBehaviorType behaviour, int* gone)
        : GkPointerAttribute(id, nullptr, behaviour), m_pGone(gone)
    {
    }
    ~CountedAttribute() override { ++*m_pGone; }
    int* m_pGone;
};

struct SharedAttributeCase {
    GkAttributeBehaviorType behaviour;
    bool userOutside; // a user that is no element of the B-rep
    int goneWithBrep;
};

const SharedAttributeCase kSharedAttributeCases[] = {
    {GK_ATTR_SHARE_KEEP, false, 0},
    {GK_ATTR_SHARE_DELETE, false, 1},
    {GK_ATTR_SHARE_KEEP, true, 0},
    {GK_ATTR_SHARE_DELETE, true, 0},
};

class GkPolySharedAttribute : public PolyTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(GkPolySharedAttribute, LeavesItsElementsWithTheBrep)
{
    const int pooled = std::get<0>(GetParam());
    const SharedAttributeCase c = kSharedAttributeCases[std::get<1>(GetParam())];
    NewBrep(pooled);
    GkPolyVertex* v[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    GkPolyFace* f1 = Face({v[0], v[1], v[2]});
    Face({v[0], v[2], v[3]}, f1->GetPolyShell());
    GkPolyVertex* lone = Vertex(5, 5, 5);
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    ASSERT_EQ(6u, edges.GetSize());

    int gone = 0;
    int secondGone = 0;
    CountedAttribute* shared = new (ctx) CountedAttribute(77, c.behaviour, &gone);
    CountedAttribute* second = new (ctx) CountedAttribute(78, GK_ATTR_SHARE_DELETE, &secondGone);
    GkAObject* outside = c.userOutside ? new (ctx) GkAObject() : nullptr;
    if (outside)
        outside->AddAttribute(shared);
    for (GkAObject* user : {static_cast<GkAObject*>(edges[0]), static_cast<GkAObject*>(edges[2]),
                            static_cast<GkAObject*>(edges[4]), static_cast<GkAObject*>(f1),
                            static_cast<GkAObject*>(v[1]), static_cast<GkAObject*>(lone)})
        user->AddAttribute(shared);
    edges[0]->AddAttribute(second);
    EXPECT_EQ(1000, brep->DeleteStandalonePolyVertex(lone));
    GkTA<GkAObject*> users(ctx);
    shared->GetUsers(users);
    EXPECT_EQ(c.userOutside ? 6u : 5u, users.GetSize());

    delete brep;
    brep = nullptr;
    EXPECT_EQ(1, secondGone);
    EXPECT_EQ(c.goneWithBrep, gone);
    if (!gone) {
        shared->GetUsers(users);
        EXPECT_EQ(outside ? 1u : 0u, users.GetSize());
        if (outside && users.GetSize()) {
            EXPECT_EQ(outside, users[0]);
        }
        delete shared;
        EXPECT_EQ(1, gone);
    }
    delete outside;
}

INSTANTIATE_TEST_SUITE_P(PoolsOffAndOn, GkPolySharedAttribute,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(0, (int)(sizeof(kSharedAttributeCases) /
                                                                      sizeof(kSharedAttributeCases[0])))));

// Without pools the B-rep gives back one user of a corner record for each
// edge that holds it: a record held by edges alone goes with the B-rep, one
// with a user of its own besides stays with that user, whatever the records'
// long values were before.
TEST_F(GkPolyElements, DestructionGivesBackTheUsersItsEdgesHold)
{
    NewBrep();
    GkPolyVertex* v[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    GkPolyFace* f1 = Face({v[0], v[1], v[2]});
    Face({v[0], v[2], v[3]}, f1->GetPolyShell());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    ASSERT_EQ(6u, edges.GetSize());
    GkPolyVertAuxData* kept = new (ctx) GkPolyVertAuxData();
    GkPolyVertAuxData* gone = new (ctx) GkPolyVertAuxData();
    kept->AddUser();
    kept->SetLongValue(7);
    gone->SetLongValue(1);
    for (unsigned long i : {0ul, 3ul, 5ul})
        edges[i]->AddAuxData(kept);
    for (unsigned long i : {1ul, 4ul})
        edges[i]->AddAuxData(gone);
    EXPECT_EQ(4u, kept->GetUserCount());
    delete brep;
    brep = nullptr;
    EXPECT_EQ(1u, kept->GetUserCount());
    kept->RemoveUser(); // the last user: the record goes
}

// Without pools every element is zeroed memory of its B-rep's context and
// may go on its own, in any order, by either delete; memory given back and
// taken again must come zeroed (the scratch word is set by no constructor).
// Two B-reps in two contexts are built by turns, past many elements each.
TEST_F(GkPolyElements, ElementsWithoutPoolsComeZeroedAndGoOneByOne)
{
    NewBrep();
    GkContext other{1000, 200, 200, 200};
    GkPolyBrep* second = new (other) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
    const int n = 3000;
    std::vector<GkPolyEdge*> mine, theirs;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i) {
            mine.push_back(new (brep) GkPolyEdge(1e-3));
            theirs.push_back(new (second) GkPolyEdge(1e-3));
        }
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(&ctx, mine[i]->GetContext());
            ASSERT_EQ(&other, theirs[i]->GetContext());
            ASSERT_EQ(0, mine[i]->GetScratch());
            ASSERT_EQ(0, theirs[i]->GetScratch());
            mine[i]->SetScratch(-1);
            theirs[i]->SetScratch(-1);
        }
        // Every other one first, the rest backwards; the second B-rep's by
        // the plain delete.
        for (int i = 0; i < n; i += 2)
            GkPolyEdge::operator delete(mine[i], brep);
        for (int i = n - 1; i >= 0; --i)
            if (i % 2)
                GkPolyEdge::operator delete(mine[i], brep);
        for (GkPolyEdge* e : theirs)
            delete e;
        mine.clear();
        theirs.clear();
    }
    // An element may outlive its B-rep.
    GkPolyVertex* kept = new (second) GkPolyVertex(GkVector3d(1, 2, 3), 1e-3);
    delete second;
    EXPECT_EQ(&other, kept->GetContext());
    EXPECT_EQ(GkVector3d(1, 2, 3), kept->GetPoint());
    delete kept;
}

// A thread's slabs outlive the thread while elements carved from them
// live, and go with the last of them, whichever thread deletes it: the
// sanitizer sees a slab freed early or never.
TEST_F(GkPolyElements, ElementsOutliveTheThreadThatCarvedThem)
{
    NewBrep();
    const int n = 2500; // past one slab
    std::vector<GkPolyEdge*> made;
    std::thread carver([&] {
        for (int i = 0; i < n; ++i)
            made.push_back(new (brep) GkPolyEdge(1e-3));
        // One goes at once, on the thread that carved it.
        GkPolyEdge::operator delete(made.back(), brep);
        made.pop_back();
    });
    carver.join();
    ASSERT_EQ((size_t)n - 1, made.size());
    for (size_t i = 0; i < made.size(); i += 2) {
        ASSERT_EQ(0, made[i]->GetScratch());
        made[i]->SetScratch(-1);
        GkPolyEdge::operator delete(made[i], brep);
    }
    for (size_t i = 1; i < made.size(); i += 2)
        GkPolyEdge::operator delete(made[i], brep);
    // This thread carves afresh after the other's slabs went.
    GkPolyEdge* fresh = new (brep) GkPolyEdge(1e-3);
    EXPECT_EQ(0, fresh->GetScratch());
    GkPolyEdge::operator delete(fresh, brep);
}

// Tens of megabytes of elements alive: the later slabs are large pages,
// mapped apart from the heap. Each element is cleared when carved, keeps
// what is written to it while its neighbours go, and its slab goes with the
// last of its elements, not before (a slab unmapped early faults on the
// next read) and not twice.
TEST_F(GkPolyElements, ElementsOfAModelOfManyMegabytesStayUntilTheirLast)
{
    NewBrep();
    const long n = 300000;
    std::vector<GkPolyEdge*> made;
    made.reserve(n);
    for (long i = 0; i < n; ++i) {
        GkPolyEdge* e = new (brep) GkPolyEdge(1e-3);
        ASSERT_NE(nullptr, e);
        ASSERT_EQ(0, e->GetScratch());
        e->SetScratch(i);
        made.push_back(e);
    }
    // Every other one, then the rest checked as the total alive falls back.
    for (long i = 0; i < n; i += 2)
        GkPolyEdge::operator delete(made[i], brep);
    for (long i = 1; i < n; i += 2)
        ASSERT_EQ(i, made[i]->GetScratch());
    for (long i = n - 1; i > 0; i -= 2)
        GkPolyEdge::operator delete(made[i], brep);
    made.clear();
    GkPolyEdge* fresh = new (brep) GkPolyEdge(1e-3);
    EXPECT_EQ(0, fresh->GetScratch());
    GkPolyEdge::operator delete(fresh, brep);
}

TEST_F(GkPolyElements, DeferredFacesAreDestroyedWithTheBrep)
{
    NewBrep();
    GkTA<GkPolyFace*>* deferred = new (ctx) GkTA<GkPolyFace*>(ctx);
    GkPolyFace* parked = new (brep) GkPolyFace(1e-3, nullptr, nullptr, nullptr);
    deferred->Add(parked);
    brep->SetDeletedFaces(deferred);
    delete brep; // destroys the parked face; the array stays the caller's
    brep = nullptr;
    EXPECT_EQ(0u, deferred->GetSize());
    delete deferred;
}

TEST_F(GkPolyElements, ElementsExistOnlyInsideABrep)
{
    ReportCapture capture;
    EXPECT_EQ(nullptr, new GkPolyEdge(1e-3));
    EXPECT_THROW(new (static_cast<GkPolyBrep*>(nullptr)) GkPolyVertex(GkVector3d(0, 0, 0), 1e-3), std::bad_alloc);
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_EQ(nullptr, new GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30));
    EXPECT_EQ(2, capture.Count(1001));
}

// An exhausted heap throws as for every kernel object, so an operation
// unwinds to its entry instead of ending the process; the B-rep is left as
// it was and the same element is then made. A pooled B-rep asks the heap for
// its first block of each class.
TEST_F(GkPolyElements, AnElementRefusedItsMemoryThrowsAndLeavesTheBrepWhole)
{
    NewBrep(1);
    GkPolyVertex* a = Vertex(0, 0, 0);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(new (brep) GkPolyEdge(1e-3), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(1u, brep->GetVertexList()->GetSize());
    EXPECT_EQ(nullptr, a->GetFirstPolyEdge());
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkPolyEdge* e = new (brep) GkPolyEdge(1e-3);
    EXPECT_EQ(0, e->GetScratch());
    GkPolyEdge::operator delete(e, brep);
}

// The face and composite constructors may not throw: what they make for
// themselves and the heap refuses leaves a whole element outside the B-rep,
// which the maker tells by the missing shell or composite, and nothing of
// theirs behind. Each pool's first block is had before, so that the refusal
// lands on the record named.
TEST_F(GkPolyElements, AFaceWhoseRegionOrShellIsRefusedStandsInNoShell)
{
    struct Case {
        const char* refused;
        bool regionPoolReady; // the region comes from a block already had
    } cases[] = {{"region", false}, {"shell", true}};
    for (const Case& c : cases) {
        delete brep;
        NewBrep(1);
        GkPolyFace::operator delete(new (brep) GkPolyFace(1e-3, nullptr, nullptr, nullptr), brep);
        if (c.regionPoolReady)
            GkPolyRegion::operator delete(new (brep) GkPolyRegion(brep), brep);
        ReportCapture capture;
        gkos_SetAllocationFailures(1);
        GkPolyFace* face = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(nullptr, face->GetPolyShell()) << c.refused;
        EXPECT_EQ(nullptr, face->GetOwner()) << c.refused;
        EXPECT_EQ(1, capture.Count(1002)) << c.refused;
        GkTA<GkPolyRegion*> regions(ctx);
        brep->GetPolyRegions(regions);
        EXPECT_EQ(0u, regions.GetSize()) << c.refused;
        GkPolyFace::operator delete(face, brep);
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.refused;
        // The makers' routine gives such a face back and throws.
        gkos_SetAllocationFailures(1);
        EXPECT_THROW(gkpoly_NewFace(brep, 1e-3, brep, nullptr, nullptr), std::bad_alloc) << c.refused;
        gkos_SetAllocationFailures(0);
        brep->GetPolyRegions(regions);
        EXPECT_EQ(0u, regions.GetSize()) << c.refused;
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        EXPECT_EQ(0u, faces.GetSize()) << c.refused;
        // Nothing is left in the way of the same face made again.
        face = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
        ASSERT_NE(nullptr, face->GetPolyShell()) << c.refused;
        EXPECT_EQ(brep, face->GetPolyShell()->GetPolyRegion()->GetPolyBrep()) << c.refused;
    }
}

TEST_F(GkPolyElements, ACompositeRefusedItsMemberListStaysOutOfTheBrep)
{
    NewBrep(1);
    GkPolyVertex* v[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    GkPolyFace* f1 = Face({v[0], v[1], v[2]});
    GkPolyFace* f2 = Face({v[0], v[2], v[3]}, f1->GetPolyShell());
    GkCPolyFace* kept = new (brep) GkCPolyFace(f1);
    ReportCapture capture;
    gkos_SetAllocationFailures(1);
    GkCPolyFace* refused = new (brep) GkCPolyFace(f2);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(1, capture.Count(1002));
    EXPECT_EQ(nullptr, f2->GetCPolyFace());
    EXPECT_EQ(kept, f1->GetCPolyFace());
    GkTA<GkCPolyFace*> composites(ctx);
    brep->GetCPolyFaces(composites);
    ASSERT_EQ(1u, composites.GetSize());
    EXPECT_EQ(kept, composites[0]);
    GkCPolyFace::operator delete(refused, brep);
    EXPECT_EQ(kept, f1->GetCPolyFace());
    EXPECT_EQ(nullptr, f2->GetCPolyFace());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// An attribute that counts its live instances and, once attached to an
// element of a copy, refuses the copy's next allocation.
struct LiveCopyAttribute : GkAttribute {
    static inline int live = 0;
    static inline bool armOnAttach = false;
    explicit LiveCopyAttribute(unsigned long id) : GkAttribute(id, GK_ATTR_COPY_DELETE) { ++live; }
    ~LiveCopyAttribute() override { --live; }
    GkAttribute* MakeCopy(const GkContext& context) const override
    {
        return new (context) LiveCopyAttribute(GetAttributeID());
    }
    void AddUser(GkAObject* user) override
    {
        GkAttribute::AddUser(user);
        if (armOnAttach) {
            armOnAttach = false;
            gkos_SetAllocationFailures(1);
        }
    }
};

// A copy that throws part way runs the B-rep's destructor: the elements made
// so far and the attributes copied for them go with it. The first vertex
// carries two attributes: attaching the first copy arms the refusal of the
// list the second one needs.
TEST_F(GkPolyElements, ACopyCutShortByTheHeapLeavesNothingOfItself)
{
    NewBrep();
    GkPolyVertex* v[3] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0)};
    Face({v[0], v[1], v[2]});
    v[0]->AddAttribute(new (ctx) LiveCopyAttribute(7001));
    v[0]->AddAttribute(new (ctx) LiveCopyAttribute(7002));
    ASSERT_EQ(2, LiveCopyAttribute::live);
    LiveCopyAttribute::armOnAttach = true;
    EXPECT_THROW(new (ctx) GkPolyBrep(*brep), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_FALSE(LiveCopyAttribute::armOnAttach);
    EXPECT_EQ(2, LiveCopyAttribute::live);
    // The source is untouched and copies whole.
    GkPolyBrep* copy = new (ctx) GkPolyBrep(*brep);
    EXPECT_EQ(4, LiveCopyAttribute::live);
    GkTA<GkPolyVertex*> vertices(ctx);
    copy->GetPolyVertices(vertices);
    ASSERT_EQ(3u, vertices.GetSize());
    EXPECT_NE(nullptr, vertices[0]->FindAttribute(7002));
    EXPECT_EQ(1000, copy->ValidatePointers());
    delete copy;
    EXPECT_EQ(2, LiveCopyAttribute::live);
    delete brep;
    brep = nullptr;
    EXPECT_EQ(0, LiveCopyAttribute::live);
}

TEST_F(GkPolyElements, EditNoticesDropTheBrepCache)
{
    NewBrep();
    Vertex(0, 0, 0);
    struct Case {
        GkNotifyOperation operation;
        bool dropped;
    } cases[] = {{GK_NOTIFY_COPY, false},    {GK_NOTIFY_SPLIT, false},   {GK_NOTIFY_MERGE, false},
                 {GK_NOTIFY_CREATE, false},  {GK_NOTIFY_PRE_EDIT, true}, {GK_NOTIFY_POST_EDIT, true},
                 {GK_NOTIFY_DESTROY, true}};
    for (const Case& k : cases) {
        GkBrepCache* cache = new (ctx) GkBrepCache(brep);
        GkCacheMgr::AddToObjectCache(GK_CACHE_BREP, brep, cache);
        brep->Notify(k.operation, nullptr, nullptr);
        EXPECT_EQ(k.dropped ? nullptr : cache, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep)) << k.operation;
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
    }
}

} // namespace
