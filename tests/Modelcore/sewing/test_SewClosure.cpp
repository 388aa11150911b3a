// Closure while sewing a stud block (a slab whose top face has a hole per
// stud): the closure walk answers from the neighbourhood of its start, and
// must answer as a walk over everything reachable does, in every state the
// sewing passes through.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkTopologyTraverser.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The stud block with every face on its own, each stud raised by lift off
// the slab (the holes in the slab's top stay where they were), with or
// without the studs' caps: the slab and the studs close up at the first
// attempt, their feet when the tolerance has grown past the lift.
GkBrep* lifted_stud_block(GkContext const& ctx, int k, double lift, bool caps)
{
    double const w = 2.0 * k + 1.0;
    std::vector<GkVector3d> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(GkVector3d(w * (i & 1), w * ((i >> 1) & 1), (i >> 2) & 1));
    std::vector<std::vector<int>> const slab = {
        {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5},
    };
    TopoImageSpec spec;
    // A face with points and edges of its own: the outer ring, then holes.
    auto face = [&](std::vector<std::vector<GkVector3d>> const& rings) {
        std::vector<std::vector<int>> loops;
        for (auto const& ring : rings) {
            std::vector<int> loop;
            for (GkVector3d const& p : ring) {
                loop.push_back((int)spec.points.size());
                spec.points.push_back(p);
            }
            AddRingEdges(ctx, spec, loop);
            loops.push_back(loop);
        }
        spec.faces.push_back(PlanarFace(ctx, spec, loops[0], {loops.begin() + 1, loops.end()}));
    };
    auto square = [](int i, int j, double z) {
        double const x = 2.0 * i + 1.0, y = 2.0 * j + 1.0;
        return std::vector<GkVector3d>{GkVector3d(x, y, z), GkVector3d(x + 1, y, z), GkVector3d(x + 1, y + 1, z),
                                       GkVector3d(x, y + 1, z)};
    };
    for (std::size_t f = 0; f < slab.size(); ++f) {
        std::vector<std::vector<GkVector3d>> rings(1);
        for (int c : slab[f])
            rings[0].push_back(corners[(std::size_t)c]);
        for (int j = 0; f == 1 && j < k; ++j)
            for (int i = 0; i < k; ++i) {
                std::vector<GkVector3d> const q = square(i, j, 1.0);
                rings.push_back({q[0], q[3], q[2], q[1]});
            }
        face(rings);
    }
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            std::vector<GkVector3d> const foot = square(i, j, 1.0 + lift), top = square(i, j, 2.0 + lift);
            for (int m = 0; m < 4; ++m)
                face({{foot[m], foot[(m + 1) % 4], top[(m + 1) % 4], top[m]}});
            if (caps)
                face({top});
        }
    return BuildBrep(ctx, spec);
}

// Sewing into a solid tries T, 2T, 4T, ... up to a bound while edges stay
// open; an attempt after one that changed nothing reads the B-rep as that
// one did. The escalation must end as the same attempts made one by one,
// each by a sewing of its own: the same counts, gaps and closure, and the
// same vertices, edges and faces to the bit, whether the feet close at the
// first attempt, after many that glue nothing, at the last attempt (no later
// one would make up for an attempt that misread the B-rep), or never.
TEST_F(SewClosure, IntoSolidEndsAsItsAttemptsMadeOneByOne)
{
    struct Case {
        double lift;
        bool caps;
        unsigned long open; // edges open at the end
        int closed;
        int attempts;       // at least
    };
    int const k = 2;
    Case const cases[] = {
        {0.0, false, 16, 0, 10}, {3e-4, false, 16, 0, 10}, {0.02, false, 16, 0, 10}, {0.2, false, 48, 0, 10},
        {0.0, true, 0, 1, 1},    {3e-4, true, 0, 1, 6},    {0.02, true, 0, 1, 10},
    };
    for (Case const& c : cases) {
        GkBrep* escalated = lifted_stud_block(ctx, k, c.lift, c.caps);
        GkBrep* stepped = lifted_stud_block(ctx, k, c.lift, c.caps);
        ASSERT_NE(nullptr, escalated);
        ASSERT_NE(nullptr, stepped);
        int closed = 0;
        unsigned long sewn = 0;
        double vertexGap = 0.0, edgeGap = 0.0;
        ASSERT_EQ(1000, GkSew::SewIntoSolid(escalated, closed, sewn, vertexGap, edgeGap));

        // The escalation by hand.
        GkExtent3d box;
        ASSERT_EQ(1000, stepped->CalculateBoundingBox(box, 0));
        double const bound = box.GetSize().Length() / 200.0;
        double T = stepped->GetTolerance() / 10.0;
        unsigned long stepSewn = 0, open = 0;
        double stepVertexGap = 0.0, stepEdgeGap = 0.0;
        int settled = 0, attempts = 0;
        while (bound > T) {
            GkSewCallBack callBack;
            GkSew sew(callBack, T, 1, 0);
            sew.m_bRegionsSettled = settled;
            sew.m_bIgnoreGlueFailures = 0;
            sew.m_bQuickDistanceCheck = 1;
            sew.m_bSplitEdgesAtVertices = 0;
            sew.m_bLaminaOnly = 1;
            unsigned long s = 0;
            double vGap = 0.0, eGap = 0.0;
            ASSERT_EQ(1000, sew.DoSewing(stepped, nullptr, nullptr, s, open, vGap, eGap));
            settled = sew.m_bRegionsSettled;
            stepSewn += s;
            stepVertexGap = std::fmax(stepVertexGap, vGap);
            stepEdgeGap = std::fmax(stepEdgeGap, eGap);
            ++attempts;
            if (!open)
                break;
            T *= 2.0;
        }
        int stepClosed = 0;
        if (!open) {
            GkTA<GkRegion*> regions(ctx);
            stepped->GetRegions(regions);
            stepClosed = regions.GetSize() > 1 ? 1 : 0;
        }
        EXPECT_LE(c.attempts, attempts) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(c.open, open) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(c.closed, stepClosed) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(stepClosed, closed) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(stepSewn, sewn) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(stepVertexGap, vertexGap) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(stepEdgeGap, edgeGap) << c.lift << (c.caps ? " capped" : "");
        GkTA<GkEdge*> lamina(ctx);
        escalated->GetLaminaEdges(lamina);
        EXPECT_EQ(c.open, lamina.GetSize()) << c.lift << (c.caps ? " capped" : "");
        GkTA<GkVertex*> va(ctx), vb(ctx);
        escalated->GetVertices(va);
        stepped->GetVertices(vb);
        ASSERT_EQ(vb.GetSize(), va.GetSize()) << c.lift << (c.caps ? " capped" : "");
        for (unsigned long i = 0; i < va.GetSize(); ++i) {
            GkVector3d const a = va[i]->GetPoint(), b = vb[i]->GetPoint();
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << c.lift << (c.caps ? " capped" : "") << " vertex " << i;
            EXPECT_EQ(vb[i]->GetTolerance(), va[i]->GetTolerance()) << c.lift << (c.caps ? " capped" : "") << " vertex " << i;
        }
        GkTA<GkEdge*> ea(ctx), eb(ctx);
        escalated->GetEdges(ea);
        stepped->GetEdges(eb);
        ASSERT_EQ(eb.GetSize(), ea.GetSize()) << c.lift << (c.caps ? " capped" : "");
        for (unsigned long i = 0; i < ea.GetSize(); ++i)
            EXPECT_EQ(eb[i]->GetTolerance(), ea[i]->GetTolerance()) << c.lift << (c.caps ? " capped" : "") << " edge " << i;
        GkTA<GkFace*> fa(ctx), fb(ctx);
        escalated->GetFaces(fa);
        stepped->GetFaces(fb);
        EXPECT_EQ(fb.GetSize(), fa.GetSize()) << c.lift << (c.caps ? " capped" : "");
        GkTA<GkRegion*> ra(ctx), rb(ctx);
        escalated->GetRegions(ra);
        stepped->GetRegions(rb);
        EXPECT_EQ(rb.GetSize(), ra.GetSize()) << c.lift << (c.caps ? " capped" : "");
        EXPECT_EQ(1000, escalated->ValidatePointers());
        delete escalated;
        delete stepped;
    }
}

} // namespace
