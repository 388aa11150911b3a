// The stages that solve a vertex or an edge against the other B-rep, and the
// repairs of open intersection ends.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkContext.h"
#include "GkEdge.h"
#include "GkTopologyIntersector.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gktest;

// The stages run inside a boolean run, which holds both operands under edit.
void Editing(GkBrep* a, GkBrep* b)
{
    a->SetEditInProgress(1);
    b->SetEditInProgress(1);
}

// A corner of A = [0,2]^3 against B = [1,3]^2 x [2,4], whose bottom face
// holds (2,2,2) inside it; (0,0,0) touches nothing. The solved B-rep gets a
// vertex loop at the corner, related to it.
TEST(OpenEnds, IsolatedVertexSolvedAgainstTheOtherBrep)
{
    struct Case {
        GkVector3d corner;
        int onB;          // the corner lies on B
        int inSubset;     // 1 the vertex and the plane, 0 no subset, -1 a subset without them
        int cornerIsB;    // the vertex solved is B's, against A
    } const cases[] = {
        {GkVector3d(2, 2, 2), 1, 0, 0},
        {GkVector3d(2, 2, 2), 1, 1, 0},
        {GkVector3d(2, 2, 2), 1, -1, 0},
        {GkVector3d(0, 0, 0), 0, 0, 0},
        {GkVector3d(2, 2, 2), 1, 0, 1},
    };
    for (const Case& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
        std::unique_ptr<GkBrep> b(AxisBox(ctx, GkVector3d(1, 1, 2), 2.0));
        // B's own corner (1,1,2) lies inside A's top face.
        GkBrep* own = c.cornerIsB ? b.get() : a.get();
        GkBrep* against = c.cornerIsB ? a.get() : b.get();
        const GkVector3d corner = c.cornerIsB ? GkVector3d(1, 1, 2) : c.corner;
        GkVertex* v = VertexAt(ctx, own, corner);
        ASSERT_NE(nullptr, v);
        GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
        if (c.inSubset != 0) {
            GkTA<GkObject*> subset(ctx);
            if (c.inSubset > 0) {
                subset.Add(v);
                GkTA<GkFace*> faces(ctx);
                against->GetFaces(faces);
                for (unsigned long i = 0; i < faces.GetSize(); ++i)
                    subset.Add(faces[i]->GetSurface());
            } else {
                subset.Add(against);
            }
            ASSERT_EQ(1000, ti.SetSubset(subset));
        }
        const BrepCounts before = CountOf(ctx, against);
        ASSERT_EQ(1000, ti.IIRVertexBrep(v, against, c.cornerIsB));
        const BrepCounts after = CountOf(ctx, against);
        const bool merged = c.onB && c.inSubset >= 0;
        EXPECT_EQ(before.vertices + (merged ? 1 : 0), after.vertices);
        EXPECT_EQ(before.edges, after.edges);
        GkTopology* partner = c.cornerIsB ? ti.GetBrep(v) : ti.GetOther(v);
        if (!merged) {
            EXPECT_EQ(nullptr, partner);
            continue;
        }
        ASSERT_NE(nullptr, partner);
        ASSERT_TRUE(partner->IsKindOf(16021));
        EXPECT_NEAR(0.0, static_cast<GkVertex*>(partner)->GetPoint().DistanceBetween(corner), 1e-9);
        EXPECT_EQ(0, against->GetEditInProgress());
        EXPECT_EQ(1000, against->ValidatePointers());
    }
}

// A's vertical edge x = y = 2 pierces the lamina z = 1 over [1,3]^2: both
// get a vertex at (2,2,1), A's edge is split there, and the two are related.
TEST(OpenEnds, EdgeSolvedAgainstTheOtherBrepSplitsAtTheCrossing)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> b(LaminaQuad(ctx, {GkVector3d(1, 1, 1), GkVector3d(3, 1, 1), GkVector3d(3, 3, 1),
                                               GkVector3d(1, 3, 1)}));
    GkEdge* e = EdgeBetween(ctx, a.get(), GkVector3d(2, 2, 0), GkVector3d(2, 2, 2));
    ASSERT_NE(nullptr, e);
    GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
    Editing(a.get(), b.get());
    ASSERT_EQ(1000, ti.IIREdgeBrep(e, b.get(), 0, 1));
    const BrepCounts na = CountOf(ctx, a.get());
    EXPECT_EQ(9u, na.vertices);
    EXPECT_EQ(13u, na.edges);
    EXPECT_EQ(5u, CountOf(ctx, b.get()).vertices);
    GkVertex* crossing = VertexAt(ctx, a.get(), GkVector3d(2, 2, 1));
    ASSERT_NE(nullptr, crossing);
    GkTopology* partner = ti.GetOther(crossing);
    ASSERT_NE(nullptr, partner);
    EXPECT_EQ(VertexAt(ctx, b.get(), GkVector3d(2, 2, 1)), partner);
    EXPECT_EQ(1000, a->ValidatePointers());
    EXPECT_EQ(1000, b->ValidatePointers());
}

// A = [0,2]^3 stands on B = [0,2]^2 x [-2,0] (B moved by a little less than
// the tolerance, or not at all); the corners (0,0,0) and (2,0,0) of both are
// related, the edge between them is not.
TEST(OpenEnds, OpenEndClosedAlongAnEdgeOfBoth)
{
    for (double shift : {0.0, 4e-7}) {
        GkContext ctx{1000, 200, 200, 200};
        const GkVector3d off(0, shift, 0);
        std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
        std::unique_ptr<GkBrep> b(AxisBox(ctx, GkVector3d(0, 0, -2) + off, 2.0));
        GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
        Editing(a.get(), b.get());
        for (const GkVector3d& p : {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)})
            ASSERT_EQ(1000, ti.Relate(VertexAt(ctx, a.get(), p), VertexAt(ctx, b.get(), p + off)));
        int changed = 0;
        ASSERT_EQ(1000, ti.CloseIntersectionLoop(VertexAt(ctx, a.get(), GkVector3d(0, 0, 0)), changed)) << shift;
        EXPECT_EQ(1, changed) << shift;
        GkEdge* ea = EdgeBetween(ctx, a.get(), GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
        GkEdge* eb = EdgeBetween(ctx, b.get(), off, GkVector3d(2, 0, 0) + off);
        EXPECT_EQ(eb, ti.GetOther(ea)) << shift;
        EXPECT_EQ(6u, CountOf(ctx, a.get()).faces);
        EXPECT_EQ(6u, CountOf(ctx, b.get()).faces);
    }
}

// Boxes meeting at the corner (2,2,2) only: no edge or surface pair around
// the end adds anything.
TEST(OpenEnds, OpenEndWithNothingToRepair)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> b(AxisBox(ctx, GkVector3d(2, 2, 2), 2.0));
    GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
    GkVertex* v = VertexAt(ctx, a.get(), GkVector3d(2, 2, 2));
    GkVertex* w = VertexAt(ctx, b.get(), GkVector3d(2, 2, 2));
    ASSERT_EQ(1000, ti.Relate(v, w));
    int changed = -1;
    ASSERT_EQ(1000, ti.CloseIntersectionLoop(v, changed));
    EXPECT_EQ(0, changed);
    changed = -1;
    ASSERT_EQ(1000, ti.ReIntersectAtVertex(v, w, changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(2L, CountOf(ctx, a.get()).Euler());
    EXPECT_EQ(6u, CountOf(ctx, b.get()).faces);
}

TEST(OpenEnds, MissingVerticesAreRefused)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> b(AxisBox(ctx, GkVector3d(1, 1, 1), 2.0));
    GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
    ReportCapture capture;
    int changed = -1;
    EXPECT_EQ(1006, ti.CloseIntersectionLoop(nullptr, changed));
    EXPECT_EQ(0, changed);
    // A vertex without a related vertex.
    EXPECT_EQ(1006, ti.CloseIntersectionLoop(VertexAt(ctx, a.get(), GkVector3d(0, 0, 0)), changed));
    EXPECT_EQ(1006, ti.ReIntersectAtVertex(nullptr, nullptr, changed));
    GkTA<GkVertex*> ends(ctx);
    ends.Add(VertexAt(ctx, a.get(), GkVector3d(0, 0, 0)));
    ends.Add(VertexAt(ctx, a.get(), GkVector3d(2, 0, 0)));
    SetVertexTolerances(ctx, a.get(), 0.15);
    EXPECT_EQ(1006, ti.FixGaps(ends, changed));
}

// Two isolated vertices in each B-rep, related in pairs, d apart with
// tolerance t each: joined when d < 10 (t + t).
TEST(OpenEnds, GapsJoinedOnlyWithinTenTimesTheTolerances)
{
    const double t = 1e-4;
    for (double times : {5.0, 15.0}) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> a(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0));
        std::unique_ptr<GkBrep> b(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0));
        const GkVector3d p(5, 5, 5), q(5 + times * 2 * t, 5, 5);
        GkVertex* ends[2][2] = {};
        for (int side = 0; side < 2; ++side) {
            GkBrep* brep = side ? b.get() : a.get();
            for (int k = 0; k < 2; ++k) {
                GkShell* shell = nullptr;
                ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), k ? q : p, shell, ends[side][k]));
                ASSERT_EQ(1000, ends[side][k]->SetTolerance(t, 0));
            }
        }
        GkTopologyIntersector ti(ctx, a.get(), b.get(), 1e-6, 0.3490658503988659);
        Editing(a.get(), b.get());
        ASSERT_EQ(1000, ti.Relate(ends[0][0], ends[1][0]));
        ASSERT_EQ(1000, ti.Relate(ends[0][1], ends[1][1]));
        GkTA<GkVertex*> open(ctx);
        open.Add(ends[0][0]);
        open.Add(ends[0][1]);
        int changed = -1;
        ASSERT_EQ(1000, ti.FixGaps(open, changed));
        const bool joined = times < 10;
        EXPECT_EQ(joined ? 1 : 0, changed) << times;
        EXPECT_EQ(joined ? 9u : 10u, CountOf(ctx, a.get()).vertices) << times;
        EXPECT_EQ(joined ? 9u : 10u, CountOf(ctx, b.get()).vertices) << times;
        GkTA<GkVertex*> va(ctx), vb(ctx);
        ti.GetCommonVertices(va, vb);
        ASSERT_EQ(joined ? 1u : 2u, va.GetSize()) << times;
        if (joined) { // the later end is kept on both sides
            EXPECT_EQ(ends[0][1], va[0]);
            EXPECT_EQ(ends[1][1], ti.GetOther(va[0]));
        }
        EXPECT_EQ(1000, a->ValidatePointers());
        EXPECT_EQ(1000, b->ValidatePointers());
    }
}

} // namespace
