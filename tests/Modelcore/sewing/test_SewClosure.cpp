// Closure while sewing a stud block (a slab whose top face has a hole per
// stud): the closure walk answers from the neighbourhood of its start, and
// must answer as a walk over everything reachable does, in every state the
// sewing passes through.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkTopologyTraverser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace gktest;

namespace {

class SewClosure : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Closed as the whole walk sees it: no lamina edge on the face, and the other
// side not among the faceuses reachable across radial edgeuses.
int ClosedByFullWalk(GkFaceuse* fu)
{
    GkContext const& ctx = *fu->GetContext();
    GkTA<GkEdge*> edges(ctx);
    fu->GetFace()->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsLamina())
            return 0;
    GkTopologyTraverser walker;
    GkTA<GkFaceuse*> reached(ctx);
    fu->NewMark();
    int unused = 0;
    EXPECT_EQ(1000, walker.FaceuseTraversal(fu, unused, &reached));
    for (unsigned long i = 0; i < reached.GetSize(); ++i)
        if (reached[i] == fu->GetOtherFaceuse())
            return 0;
    return 1;
}

// Every faceuse's closure answer against the whole walk's; the number closed.
int CheckEveryFaceuse(GkBrep* brep)
{
    GkContext const& ctx = *brep->GetContext();
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    int closedCount = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* sides[2] = {nullptr, nullptr};
        faces[i]->GetFaceuses(sides[0], sides[1]);
        for (GkFaceuse* fu : sides) {
            if (!fu)
                continue;
            GkTopologyTraverser walker;
            int closed = -1;
            EXPECT_EQ(1000, walker.ClosureTraversal(fu, closed));
            EXPECT_EQ(ClosedByFullWalk(fu), closed) << "face " << i;
            closedCount += closed;
        }
    }
    return closedCount;
}

TEST_F(SewClosure, WalkAnswersAsTheWholeWalkWhileAStudBlockIsSewnPieceByPiece)
{
    int const k = 3;
    GkBrep* brep = exploded_stud_block(ctx, k);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> all(ctx);
    brep->GetEdges(all);
    ASSERT_EQ(24u * k * k + 24u, all.GetSize()); // each face's own edges
    std::vector<GkEdge*> order(all.GetDataArray(), all.GetDataArray() + all.GetSize());
    std::mt19937 random(5);
    std::shuffle(order.begin(), order.end(), random);
    EXPECT_EQ(0, CheckEveryFaceuse(brep));
    // A third of the edges, then two thirds: open states with holed and
    // plain faces partly sewn.
    for (int part = 1; part <= 2; ++part) {
        GkTA<GkEdge*> some(ctx);
        for (std::size_t i = 0; i < order.size() * (std::size_t)part / 3; ++i)
            some.Add(order[i]);
        GkSewCallBack callBack;
        GkSew sew(callBack, 1e-3, 1, 1);
        sew.m_bIgnoreGlueFailures = 1;
        unsigned long sewn = 0;
        unsigned long open = 0;
        double vertexGap = 0.0;
        double edgeGap = 0.0;
        // Edges merged by the first pass are gone: hand over the survivors.
        GkTA<GkEdge*> present(ctx);
        brep->GetEdges(present);
        GkTA<GkEdge*> allowed(ctx);
        for (unsigned long i = 0; i < some.GetSize(); ++i) {
            unsigned long at = 0;
            if (present.FindElement(some[i], at))
                allowed.Add(some[i]);
        }
        ASSERT_EQ(1000, sew.DoSewing(brep, nullptr, &allowed, sewn, open, vertexGap, edgeGap));
        EXPECT_LT(0u, sewn);
        EXPECT_LT(0u, open);
        EXPECT_EQ(0, CheckEveryFaceuse(brep)) << "pass " << part;
    }
    int closed = 0;
    unsigned long sewn = 0;
    double vertexGap = 0.0;
    double edgeGap = 0.0;
    ASSERT_EQ(1000, GkSew::SewIntoSolid(brep, closed, sewn, vertexGap, edgeGap));
    EXPECT_EQ(1, closed);
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    GkTA<GkRegion*> regions(ctx);
    brep->GetRegions(regions);
    EXPECT_EQ(2u, regions.GetSize()); // the block and the space around it
    // Closed now: every faceuse of the 5k^2 + 6 faces answers closed.
    EXPECT_EQ(2 * (5 * k * k + 6), CheckEveryFaceuse(brep));
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// A unit cube with a fin: a square on the edge from corner 0 to corner 1
// reaching out and down from the cube, so that edge has three faces. The
// crossings at it are not mirrored on the other side, and the walk reaches
// the fin's open edges only through them. Faces of the cube listed in skip
// are left out.
GkBrep* finned_cube(GkContext const& ctx, std::vector<int> const& skip)
{
    TopoImageSpec spec;
    TopoEdgeIndex index;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    spec.points.push_back(GkVector3d(0, -1, -1));
    spec.points.push_back(GkVector3d(1, -1, -1));
    std::vector<std::vector<int>> const cube = {
        {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5},
    };
    std::vector<std::vector<int>> rings;
    for (std::size_t f = 0; f < cube.size(); ++f)
        if (std::find(skip.begin(), skip.end(), (int)f) == skip.end())
            rings.push_back(cube[f]);
    rings.push_back({0, 1, 9, 8});
    for (auto const& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            int const a = ring[i];
            int const b = ring[(i + 1) % ring.size()];
            auto const key = std::make_pair(std::min(a, b), std::max(a, b));
            if (index.find(key) == index.end())
                index[key] = AddLineEdge(ctx, spec, a, b);
        }
    for (auto const& ring : rings)
        spec.faces.push_back(PlanarFace(ctx, spec, ring, {}, &index));
    return BuildBrep(ctx, spec);
}

TEST_F(SewClosure, WalkAnswersAsTheWholeWalkAcrossAFinOnACubeEdge)
{
    struct Case {
        std::vector<int> skip; // cube faces left out
        unsigned long faces;
        unsigned long lamina; // open edges
    };
    Case const cases[] = {
        {{}, 7, 3},      // the cube closed, the fin open on three sides
        {{1}, 6, 7},     // the top face away: the cube open too
        {{2}, 6, 6},     // the face at the fin's edge away: that edge has two faces
        {{1, 4}, 5, 9},  // two faces away
    };
    for (Case const& c : cases) {
        GkBrep* brep = finned_cube(ctx, c.skip);
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        EXPECT_EQ(c.faces, faces.GetSize());
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        EXPECT_EQ(c.lamina, lamina.GetSize());
        CheckEveryFaceuse(brep);
        delete brep;
    }
}

// A stud block with one stud's cap taken off: open, with every other face
// closed round; the walk must find the way round the hole in the slab's top.
TEST_F(SewClosure, WalkFindsTheOpeningOfABlockMissingAStudCap)
{
    int const k = 3;
    GkBrep* brep = stud_block(ctx, k);
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(2 * (5 * k * k + 6), CheckEveryFaceuse(brep));
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // Faces come as the slab's six, then each stud's four sides and its cap.
    ASSERT_EQ((unsigned long)(5 * k * k + 6), faces.GetSize());
    brep->SetEditInProgress(1);
    ASSERT_EQ(1000, brep->DeleteFace(faces[6 + 5 * 4 + 4])); // the cap of the middle stud
    brep->SetEditInProgress(0);
    EXPECT_EQ(0, CheckEveryFaceuse(brep));
    delete brep;
}

} // namespace
