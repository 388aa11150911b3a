// Making faces from loops of existing edgeuses: a box face deleted and made
// again, a wire triangle turned into a face, and the refusals that must leave
// the B-rep untouched.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gktest;

namespace {

// Builds faces from edgeuses that already exist and checks the topology that results. The inputs
// are a unit box with a face deleted, or wire polygons laid edge by edge in the infinite region;
// the helpers find the edgeuses that run the right way round, and MakeFace or MakeFaceTopology
// gets them as one flat array with a list of loop sizes. After a call the tests compare the
// element counts and often the pointers, so a refusal shows as unchanged counts. The last test
// builds the same small B-rep twice and compares the contents of its elements word by word.
GkContext ctx{1000, 200, 200, 200};

// The edgeuse of the edge joining a and b that starts at a.
GkEdgeuse* UseFrom(GkBrep* brep, GkVertex* a, GkVertex* b)
{
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkTA<GkEdgeuse*> uses(ctx);
        edge->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkEdgeuse* use = uses[k];
            // An edgeuse holds the vertex it starts from and its mate the one at the other end, so
            // both must match to fix the direction. An edge with one pair of uses, such as a wire
            // edge or the rim of an opening, has a single match; with more pairs, the first in the
            // edge's list is taken.
            if (use->GetVertexuse()->GetVertex() == a && use->GetMate()->GetVertexuse()->GetVertex() == b)
                return use;
        }
    }
    // No edge joins the two vertices in this direction.
    return nullptr;
}

// Finds the vertex at p by a linear search, within 1e-12, and returns null when there is none. The
// callers pass the very coordinates the box was built from, so the tolerance only has to absorb
// rounding.
GkVertex* VertexAt(GkBrep* brep, GkVector3d const& p)
{
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if ((vertices[i]->GetPoint() - p).Length() < 1e-12)
            return vertices[i];
    return nullptr;
}

// Vertices minus edges plus faces: 8 - 12 + 6 = 2 for a closed box. The sizes are cast to signed
// first because the partial sum 8 - 12 is negative.
long Euler(GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    return (long)vertices.GetSize() - (long)edges.GetSize() + (long)faces.GetSize();
}

// A closed wire polygon in a shell of its own; its vertices in order.
std::vector<GkVertex*> WirePolygon(GkBrep* brep, std::vector<GkVector3d> const& p)
{
    GkRegion* infinite = brep->GetInfiniteRegion();
    // The points must not be empty, since the first and last are read unconditionally. Any failed
    // step returns an empty vector, which callers detect by comparing the size with the number of
    // points.
    std::vector<GkVertex*> v(p.size(), nullptr);
    GkShell* shell = nullptr;
    if (brep->MakeShellVertex(infinite, p[0], shell, v[0]) != 1000)
        return {};
    for (size_t i = 1; i < p.size(); ++i) {
        // Each step grows the wire by one edge and the vertex at its far end, starting from the
        // vertex made before it. The line is handed to the edge and not deleted here.
        GkBSplineCurve* line = Line(ctx, p[i - 1], p[i]);
        GkEdge* edge = nullptr;
        if (brep->MakeWireEdgeVertex(infinite, v[i - 1], line, line->GetNaturalInterval(), 1, p[i], edge, v[i]) !=
            1000)
            return {};
    }
    // The last edge joins two vertices that already exist, so it takes MakeWireEdge, which makes
    // no vertex. With it, n points give n edges.
    GkBSplineCurve* closing = Line(ctx, p.back(), p[0]);
    GkEdge* edge = nullptr;
    if (brep->MakeWireEdge(infinite, v.back(), v[0], closing, closing->GetNaturalInterval(), 1, edge) != 1000)
        return {};
    return v;
}

// A unit box with its top removed, together with the arguments that would put the top back: the
// rim's edgeuses in order and a single loop size of 4. SetUp checks the open box first, so a test
// starts from known counts.
class BrepMakeFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        box->SetEditInProgress(1);
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        ASSERT_EQ(1000, box->DeleteFace(faces[1])); // the top, z = 1
        // The counts are faces, edges, vertices, wire edges, edges with one face, edges with two,
        // regions and shells. Without the top, the 4 rim edges have one face left and the other 8
        // keep two; inside and outside are joined into one region with one shell.
        ASSERT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
        // The top's rim counter-clockwise about +z.
        GkVector3d const corners[4] = {GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(1, 1, 1),
                                       GkVector3d(0, 1, 1)};
        for (int i = 0; i < 4; ++i)
            rim[i] = VertexAt(box, corners[i]);
        for (int i = 0; i < 4; ++i) {
            GkEdgeuse* use = UseFrom(box, rim[i], rim[(i + 1) % 4]);
            // Once the top is gone, a rim edge has one pair of uses, so there is exactly one that
            // starts at rim[i]. Each use added ends where the next one starts, and the last closes
            // on the first.
            ASSERT_NE(nullptr, use);
            loop.Add(use);
        }
        sizes.Add(4);
    }
    void TearDown() override { delete box; }

    // Makes a new plane at z = 1 on each call. Its axes are +x and +y, so the normal is +z and
    // agrees with the rim's counter-clockwise order. The plane belongs to the caller until a face
    // takes it.
    GkSurface* TopPlane() const
    {
        return Plane(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                     GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    }

    TopoImageSpec spec;
    GkBrep* box = nullptr;
    GkVertex* rim[4] = {};
    GkTA<GkEdgeuse*> loop{ctx};
    // One entry per loop: how many consecutive edgeuses of the flat array belong to it.
    GkTA<unsigned long> sizes{ctx};
    GkTA<GkVertex*> noVertices{ctx};
};

TEST_F(BrepMakeFaces, ADeletedBoxFaceIsMadeAgainAndClosesTheBox)
{
    GkSurface* plane = TopPlane();
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* face = nullptr;
    ASSERT_EQ(1000, box->MakeFace(box->GetInfiniteRegion(), sizes, loop, noVertices, plane,
                                  GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), 1, newRegion, newShell, face));
    ASSERT_NE(nullptr, face);
    // Closing the opening cuts the space in two, so a region and a shell must come back, and the
    // last two counts rise from 1 to 2.
    EXPECT_NE(nullptr, newRegion);
    EXPECT_NE(nullptr, newShell);
    EXPECT_EQ(static_cast<GkObject*>(face), plane->GetOwner());
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(2, Euler(box));
    EXPECT_EQ(1000, box->ValidatePointers());
    // The face's upward side points along +z: it lies in the void outside.
    GkRegion* infinite = box->GetInfiniteRegion();
    ASSERT_NE(nullptr, infinite);
    EXPECT_TRUE(infinite->IsVoid());
    EXPECT_EQ(infinite, face->GetUpwardFaceuse()->GetShell()->GetRegion());
    // The other side of the face must lie in the region that the box encloses.
    EXPECT_NE(infinite, face->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell()->GetRegion());
    // Every rim edge is manifold again: two pairs.
    for (int i = 0; i < 4; ++i) {
        GkTA<GkEdgeuse*> uses(ctx);
        loop[i]->GetEdge()->GetEdgeuses(uses);
        EXPECT_EQ(4u, uses.GetSize());
    }
    // And the cycle runs again.
    ASSERT_EQ(1000, box->DeleteFace(face));
    // Deleting the made face gives the same counts as deleting the original one in SetUp.
    EXPECT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
}

TEST_F(BrepMakeFaces, RefusalsLeaveTheBoxAlone)
{
    struct Case {
        const char* name;
        std::vector<unsigned long> sizes;
        std::vector<int> order; // indices into the rim loop
        int nullSurface;
        long status;
        // Expected number of 1005 reports, checked apart from the returned status: some refusals
        // report and others only return.
        long asserts;
    };
    // The sizes 3 and 2 ask for 5 edgeuses where the array has 4. In the order 0, 2, 1, 3 the
    // first use ends at corner 1 but the next starts at corner 2, so the loop does not chain and
    // the status is 1007 instead of 1001.
    Case const cases[] = {
        {"null surface", {4}, {0, 1, 2, 3}, 1, 1006, 0},
        {"no edgeuses", {}, {}, 0, 1001, 0},
        {"loop of size 0", {0, 4}, {0, 1, 2, 3}, 0, 1001, 1},
        {"sizes past the array", {3, 2}, {0, 1, 2, 3}, 0, 1001, 1},
        {"a loop that does not chain", {4}, {0, 2, 1, 3}, 0, 1007, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<unsigned long> s(ctx);
        for (unsigned long v : c.sizes)
            s.Add(v);
        GkTA<GkEdgeuse*> uses(ctx);
        for (int i : c.order)
            uses.Add(loop[i]);
        GkSurface* plane = c.nullSurface ? nullptr : TopPlane();
        GkRegion* newRegion = nullptr;
        GkShell* newShell = nullptr;
        GkFace* face = nullptr;
        ReportCapture capture;
        EXPECT_EQ(c.status, box->MakeFaceTopology(box->GetInfiniteRegion(), plane, 1, s, uses, noVertices, newRegion,
                                                  newShell, face));
        EXPECT_EQ(c.asserts, capture.Count(1005));
        EXPECT_EQ(nullptr, face);
        EXPECT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
        // A refused call does not take the surface, so the test still has to delete it. In the
        // null surface case this does nothing.
        delete plane;
    }
}

TEST_F(BrepMakeFaces, AnOwnedSurfaceNeedsCompositesOrTheSameBrep)
{
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    // This surface already belongs to a face of the box. With the top deleted, the first face in
    // the list is one that SetUp left alone.
    GkSurface* bottom = faces[0]->GetSurfacePointer();
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* face = nullptr;
    GkExtent2d const domain(GkVector2d(0, 0), GkVector2d(1, 1));
    // Two faces can share a surface only through a composite that owns it, so with composites off
    // the call must be refused.
    box->SetMakeComposites(0);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, box->MakeFace(box->GetInfiniteRegion(), sizes, loop, noVertices, bottom, domain, 1,
                                      newRegion, newShell, face));
    }
    EXPECT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
    // With composites on, a surface of another B-rep is still refused.
    box->SetMakeComposites(1);
    TopoImageSpec otherSpec = UnitBoxSpec(ctx);
    GkBrep* other = BuildBrep(ctx, otherSpec);
    ASSERT_NE(nullptr, other);
    GkTA<GkFace*> otherFaces(ctx);
    other->GetFaces(otherFaces);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, box->MakeFace(box->GetInfiniteRegion(), sizes, loop, noVertices,
                                      otherFaces[1]->GetSurfacePointer(), domain, 1, newRegion, newShell, face));
    }
    EXPECT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));
    // The refusal must not have moved the surface away from the face of the other B-rep.
    EXPECT_EQ(static_cast<GkObject*>(otherFaces[1]), otherFaces[1]->GetSurfacePointer()->GetOwner());
    delete other;
    // A surface of this B-rep: the new face shares the bottom's surface.
    ASSERT_EQ(1000, box->MakeFace(box->GetInfiniteRegion(), sizes, loop, noVertices, bottom, domain, 1, newRegion,
                                  newShell, face));
    ASSERT_NE(nullptr, face);
    // The surface is shared by pointer, not copied. Its owner is now a composite face and neither
    // of the two faces that use it.
    EXPECT_EQ(bottom, face->GetSurfacePointer());
    ASSERT_NE(nullptr, bottom->GetOwner());
    EXPECT_TRUE(bottom->GetOwner()->IsKindOf(GK_TYPE_CFACE));
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
}

TEST(BrepMakeFacesWire, AWireTriangleBecomesALaminaFace)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkRegion* infinite = brep->GetInfiniteRegion();
    std::vector<GkVertex*> v = WirePolygon(brep, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)});
    ASSERT_EQ(3u, v.size());
    // Kept to show below that the wire's own shell turns into the shell of the face.
    GkShell* shell = v[0]->GetPrimaryVertexuse()->GetShell();
    ASSERT_EQ(1000, brep->ValidateCounts(0, 3, 3, 3, 0, 0, 1, 1));
    // An isolated vertex inside becomes a vertex loop.
    GkShell* pointShell = nullptr;
    GkVertex* inside = nullptr;
    ASSERT_EQ(1000, brep->MakeShellVertex(infinite, GkVector3d(0.25, 0.25, 0), pointShell, inside));
    GkVertexuse* insideUse = inside->GetPrimaryVertexuse();
    // The lone vertex sits in a shell of its own: 4 vertices and 2 shells, still in one region.
    ASSERT_EQ(1000, brep->ValidateCounts(0, 3, 4, 3, 0, 0, 1, 2));

    GkTA<GkEdgeuse*> uses(ctx);
    for (int i = 0; i < 3; ++i)
        uses.Add(UseFrom(brep, v[i], v[(i + 1) % 3]));
    GkTA<unsigned long> sizes(ctx);
    // Only edge loops are counted here. The isolated vertex goes in through the separate vertex
    // array.
    sizes.Add(3);
    GkTA<GkVertex*> vertices(ctx);
    vertices.Add(inside);
    GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brep->MakeFace(infinite, sizes, uses, vertices, plane,
                                   GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), 1, newRegion, newShell, face));
    // A single open face encloses nothing, so no region is made.
    EXPECT_EQ(nullptr, newRegion);
    EXPECT_TRUE(shell->IsFaceuseShell());
    // The 3 wire edges now have one face each, and the 2 shells have become 1 because the vertex's
    // shell was absorbed into the face's.
    EXPECT_EQ(1000, brep->ValidateCounts(1, 3, 4, 0, 3, 0, 1, 1));
    for (int i = 0; i < 3; ++i) {
        GkTA<GkEdgeuse*> list(ctx);
        uses[i]->GetEdge()->GetEdgeuses(list);
        // One face gives an edge one pair of uses, one on each side of the face.
        EXPECT_EQ(2u, list.GetSize());
        EXPECT_EQ(face, uses[i]->GetFace()); // the wire edge's own uses were taken
    }
    // The vertex loop takes over the vertexuse that the lone vertex had; it does not make another.
    EXPECT_EQ(insideUse, inside->GetPrimaryVertexuse());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

TEST(BrepMakeFacesCycle, EveryBoxFaceDeletedAndMadeAgain)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    box->SetEditInProgress(1);
    // Six rounds reach all six original faces, because the face made in one round goes behind
    // those still waiting.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        GkFace* face = faces[0]; // the made face goes to the end of the list
        // The corners counter-clockwise about the outward normal.
        GkLoopuse* outer = static_cast<GkLoopuse*>(face->GetUpwardFaceuse()->GetList());
        ASSERT_NE(nullptr, outer);
        GkTA<GkEdgeuse*> ring(ctx);
        outer->GetEdgeuses(ring);
        ASSERT_EQ(4u, ring.GetSize());
        // The corners are kept as vertices because the face's edgeuses go when it is deleted,
        // while the box's 8 vertices stay.
        GkVertex* corner[4];
        for (int i = 0; i < 4; ++i)
            corner[i] = ring[i]->GetVertexuse()->GetVertex();
        ASSERT_EQ(1000, box->DeleteFace(face));
        ASSERT_EQ(1000, box->ValidateCounts(5, 12, 8, 0, 4, 8, 1, 1));

        // The edgeuses have to be looked up again after the deletion. Each rim edge then has one
        // pair left, so the start vertex settles which use is meant.
        GkTA<GkEdgeuse*> loop(ctx);
        for (int i = 0; i < 4; ++i)
            loop.Add(UseFrom(box, corner[i], corner[(i + 1) % 4]));
        GkTA<unsigned long> sizes(ctx);
        sizes.Add(4);
        GkTA<GkVertex*> none(ctx);
        GkVector3d const o = corner[0]->GetPoint();
        GkExtent2d const domain(GkVector2d(0, 0), GkVector2d(1, 1));
        // The axes run from corner 0 to its two neighbours, so their cross product points outward.
        // For corners starting at (0, 0, 1), (1, 0, 1) with (0, 1, 1) last, they are +x and +y and
        // the normal is +z.
        GkSurface* plane =
            Plane(ctx, o, corner[1]->GetPoint() - o, corner[3]->GetPoint() - o, domain);
        GkRegion* newRegion = nullptr;
        GkShell* newShell = nullptr;
        GkFace* made = nullptr;
        ASSERT_EQ(1000, box->MakeFace(box->GetInfiniteRegion(), sizes, loop, none, plane, domain, 1, newRegion,
                                      newShell, made));
        EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
        EXPECT_EQ(2, Euler(box));
        EXPECT_EQ(1000, box->ValidatePointers());
        EXPECT_TRUE(box->GetInfiniteRegion()->IsVoid());
        // The upward side must face the outside again. With the normal or the loop reversed it
        // would lie in the enclosed region.
        EXPECT_EQ(box->GetInfiniteRegion(), made->GetUpwardFaceuse()->GetShell()->GetRegion());
    }
    delete box;
}

TEST(BrepMakeFacesWire, AHoleInAnotherShellBringsItsShellAlong)
{
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkVertex*> outer =
        WirePolygon(brep, {GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0)});
    std::vector<GkVertex*> hole =
        WirePolygon(brep, {GkVector3d(1, 1, 0), GkVector3d(1, 2, 0), GkVector3d(2, 2, 0), GkVector3d(2, 1, 0)});
    ASSERT_EQ(4u, outer.size());
    ASSERT_EQ(4u, hole.size());
    // Two separate wires: 8 wire edges in two shells of one region. The outer square runs
    // counter-clockwise about +z and the hole clockwise, so the face's material is on the left of
    // both.
    ASSERT_EQ(1000, brep->ValidateCounts(0, 8, 8, 8, 0, 0, 1, 2));
    GkTA<GkEdgeuse*> uses(ctx);
    for (int i = 0; i < 4; ++i)
        uses.Add(UseFrom(brep, outer[i], outer[(i + 1) % 4]));
    for (int i = 0; i < 4; ++i)
        uses.Add(UseFrom(brep, hole[i], hole[(i + 1) % 4]));
    // The shell of the outer loop's first edgeuse is the one expected to survive.
    GkShell* kept = uses[0]->GetShell();
    GkTA<unsigned long> sizes(ctx);
    // The first 4 edgeuses are the outer loop and the next 4 the hole.
    sizes.Add(4);
    sizes.Add(4);
    GkTA<GkVertex*> none(ctx);
    GkExtent2d const domain(GkVector2d(0, 0), GkVector2d(3, 3));
    GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brep->MakeFace(brep->GetInfiniteRegion(), sizes, uses, none, plane, domain, 1, newRegion,
                                   newShell, face));
    // The two shells are now one, and the 8 wire edges have one face each.
    EXPECT_EQ(1000, brep->ValidateCounts(1, 8, 8, 0, 8, 0, 1, 1));
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        EXPECT_EQ(kept, uses[i]->GetShell());
    // The outer loop first, then the hole.
    GkLoopuse* first = static_cast<GkLoopuse*>(face->GetUpwardFaceuse()->GetList());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->GetOrientation());
    // The loop passed first must head the list and still start at the edgeuse given first.
    EXPECT_EQ(uses[0], first->GetFirstEdgeuse());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// The words each element of a lamina triangle with a vertex loop holds
// besides its links (flags, user indices, marks, tolerance, orientation, trim
// curve or none), element by element along the B-rep's lists: the
// region, its shells and their uses, then the faces, loops, edges and
// vertices with their uses.
std::vector<unsigned long> MadeTriangleWords()
{
    // The words are compared by position, so the walk below must visit the elements in the same
    // order on each build. Addresses are left out, since they differ from one build to the next.
    std::vector<unsigned long> words;
    // A mark word counts against the context's counter, which every build
    // moves on: a marked element gives the mark, an unmarked one its word.
    auto head = [&](GkTopology const* element) {
        unsigned long const marks[2] = {element->IsMarked() ? ~0UL : element->GetMarkWord(),
                                        element->IsMarked2() ? ~0UL : element->GetMark2Word()};
        for (unsigned long w : {element->GetAllFlags(), element->GetUserIndex1(), element->GetUserIndex2(), marks[0],
                                marks[1]})
            words.push_back(w);
    };
    // Takes the bytes of the value and not a rounded form, so the smallest difference in the
    // copied bytes shows.
    auto bits = [&](double value) {
        unsigned long word = 0;
        std::memcpy(&word, &value, sizeof word);
        words.push_back(word);
    };
    auto edgeuse = [&](GkEdgeuse const* use) {
        head(use);
        words.push_back((unsigned long)use->GetOrientation());
        // Only whether there is a trim curve is recorded, because its address would differ between
        // builds.
        words.push_back(use->GetUVTrimCurve() != nullptr);
        head(use->GetVertexuse());
    };
    // The same triangle with a vertex inside as in the lamina test, so that edge loops and a
    // vertex loop are both present.
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkVertex*> v = WirePolygon(brep, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)});
    GkShell* pointShell = nullptr;
    GkVertex* inside = nullptr;
    GkTA<GkEdgeuse*> uses(ctx);
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkVertex*> vertices(ctx);
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* face = nullptr;
    GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    EXPECT_EQ(3u, v.size());
    EXPECT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0.25, 0.25, 0), pointShell, inside));
    for (size_t i = 0; i < v.size(); ++i)
        uses.Add(UseFrom(brep, v[i], v[(i + 1) % v.size()]));
    sizes.Add(3);
    vertices.Add(inside);
    EXPECT_EQ(1000, brep->MakeFace(brep->GetInfiniteRegion(), sizes, uses, vertices, plane,
                                   GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), 1, newRegion, newShell, face));
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkRegion*> regions(ctx);
    brep->GetRegions(regions);
    for (unsigned long r = 0; r < regions.GetSize(); ++r) {
        head(regions[r]);
        words.push_back((unsigned long)regions[r]->IsVoid());
        GkTA<GkShell*> shells(ctx);
        regions[r]->GetShells(shells);
        for (unsigned long s = 0; s < shells.GetSize(); ++s) {
            head(shells[s]);
            GkTA<GkFaceuse*> faceuses(ctx);
            shells[s]->GetFaceuses(faceuses);
            for (unsigned long f = 0; f < faceuses.GetSize(); ++f) {
                head(faceuses[f]);
                words.push_back((unsigned long)faceuses[f]->GetOrientation());
                GkTA<GkLoopuse*> loopuses(ctx);
                faceuses[f]->GetLoopuses(loopuses);
                for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
                    head(loopuses[l]);
                    GkTA<GkEdgeuse*> ring(ctx);
                    loopuses[l]->GetEdgeuses(ring);
                    for (unsigned long e = 0; e < ring.GetSize(); ++e)
                        edgeuse(ring[e]);
                    // A vertex loop has no edgeuses to lead to its vertexuse, so these are read
                    // from the loopuse directly.
                    GkTA<GkVertexuse*> alone(ctx);
                    loopuses[l]->GetVertexuses(alone);
                    for (unsigned long k = 0; k < alone.GetSize(); ++k)
                        head(alone[k]);
                }
            }
        }
    }
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        head(faces[f]);
        bits(faces[f]->GetTolerance());
        GkTA<GkLoop*> loops(ctx);
        faces[f]->GetLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l)
            head(loops[l]);
    }
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        head(edges[e]);
        bits(edges[e]->GetTolerance());
        // These uses were already met through the shells. Reading them again from the edge repeats
        // their words, which does no harm as both builds repeat them alike.
        GkTA<GkEdgeuse*> pairs(ctx);
        edges[e]->GetEdgeuses(pairs);
        for (unsigned long k = 0; k < pairs.GetSize(); ++k)
            edgeuse(pairs[k]);
    }
    GkTA<GkVertex*> points(ctx);
    brep->GetVertices(points);
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        head(points[i]);
        bits(points[i]->GetTolerance());
        GkTA<GkVertexuse*> vertexuses(ctx);
        points[i]->GetVertexuses(vertexuses);
        for (unsigned long k = 0; k < vertexuses.GetSize(); ++k)
            head(vertexuses[k]);
    }
    // The words were copied out above, so the vector stays valid after the B-rep is gone.
    delete brep;
    return words;
}

// The builders' elements start from their constructors alone: made on
// freed blocks full of stale bytes, the B-rep's every element holds the
// words it holds when made on blocks fresh from the heap.
TEST(BrepMakeFacesWire, ElementsOnStaleBlocksHoldWhatFreshOnesHold)
{
    std::vector<unsigned long> const fresh = MadeTriangleWords();
    // Two empty or nearly empty lists would compare equal and prove nothing, so the walk must have
    // gathered a fair number of words first.
    ASSERT_GT(fresh.size(), 200u);
    std::vector<void*> stale;
    // Sizes 24, 40 and so on up to 280 make 17 sizes with 64 blocks each, 1088 in all, to cover a
    // range of element sizes.
    for (unsigned long size = 24; size <= 280; size += 16)
        for (int i = 0; i < 64; ++i) {
            void* block = gkos_Malloc(size, nullptr);
            std::memset(block, 0xA5, size);
            // The blocks are held until all are filled. If each were freed at once, the allocator
            // could hand the same one back and few would end up stale.
            stale.push_back(block);
        }
    for (void* block : stale)
        gkos_Free(block, nullptr);
    // This build can now be given the filled blocks. A field that a constructor leaves unset would
    // then show the stale bytes and differ from the first list.
    EXPECT_EQ(fresh, MadeTriangleWords());
}

} // namespace
