// Mate and radial order around an edge, the insertion of mate pairs, and the
// vertex and face queries that read the edgeuse list.

#include "TopoEdgeFixture.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An edge along x with a vertex at each end and no uses yet. The tests add uses in a chosen order,
// and that order fixes the list positions which mates and radials are read from.
struct RadialEdge : ::testing::Test {
    TopoEdgeFixture f;
    GkVertex* v0 = f.Vertex(GkVector3d(0, 0, 0), 1e-5);
    GkVertex* v1 = f.Vertex(GkVector3d(1, 0, 0), 1e-5);
    GkEdge* edge = f.Edge(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));

    // A use starting at the vertex where an orientation-o use of this edge starts.
    GkEdgeuse* Use(GkOrTy o, unsigned long kind = 16004)
    {
        // Orientation 1 starts at v0 and orientation 2 at v1, so the uses of a pair start at
        // opposite ends of the edge.
        return f.Use(edge, o, o == 1 ? v0 : v1, kind);
    }
};

TEST_F(RadialEdge, ManifoldMatesAndRadialsFollowListPositions)
{
    // Primary orientation 1 or 2: the same positions give the same answers.
    for (GkOrTy first : {1, 2}) {
        // A new fixture on each pass, so the second primary orientation starts from an empty edge.
        TopoEdgeFixture g;
        GkVertex* a0 = g.Vertex(GkVector3d(0, 0, 0), 0);
        GkVertex* a1 = g.Vertex(GkVector3d(1, 0, 0), 0);
        GkEdge* e = g.Edge(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        GkOrTy second = first == 1 ? 2 : 1;
        GkEdgeuse* A = g.Use(e, first, first == 1 ? a0 : a1);
        GkEdgeuse* B = g.Use(e, second, second == 1 ? a0 : a1);
        GkEdgeuse* C = g.Use(e, first, first == 1 ? a0 : a1);
        GkEdgeuse* D = g.Use(e, second, second == 1 ? a0 : a1);
        // With the uses at positions 0 to 3, mates are the pairs (0, 1) and (2, 3), and radials
        // the pairs (1, 2) and (3, 0), the last one wrapping around the end of the list.
        struct {
            GkEdgeuse* use;
            GkEdgeuse* mate;
            GkEdgeuse* radial;
        } expect[] = {{A, B, D}, {B, A, C}, {C, D, B}, {D, C, A}};
        for (auto& x : expect) {
            EXPECT_EQ(x.mate, x.use->GetMate()) << "primary orientation " << first;
            EXPECT_EQ(x.radial, x.use->GetRadial()) << "primary orientation " << first;
        }
        EXPECT_EQ(1, e->IsManifold());
        EXPECT_EQ(0, e->IsLamina());
        EXPECT_EQ(0, e->IsWire());
        // The first use in the list with orientation 1: position 0 when the primary has it,
        // otherwise position 1. The start vertex is a0 either way.
        EXPECT_EQ(first == 1 ? A : B, e->GetSameOrientedEdgeuse());
        EXPECT_EQ(a0, e->GetStartVertex());
    }
}

TEST_F(RadialEdge, LaminaMateIsRadialAndNewPairGoesAfterTheMate)
{
    // With two uses the wrap-around makes position 1 both the mate and the radial of position 0.
    GkEdgeuse* P = Use(1);
    GkEdgeuse* M = Use(2);
    EXPECT_EQ(M, P->GetMate());
    EXPECT_EQ(M, P->GetRadial());
    EXPECT_EQ(P, M->GetMate());
    EXPECT_EQ(P, M->GetRadial());
    EXPECT_EQ(1, edge->IsLamina());

    // Made without the Use helper, so they are not in the edge's list until AddOrientedEUPair puts
    // them there.
    GkEdgeuse* N1 = f.Make<GkEdgeuse>();
    GkEdgeuse* N2 = f.Make<GkEdgeuse>();
    N1->SetOrientation(1);
    N2->SetOrientation(2);
    N1->SetUser(16004, nullptr);
    N2->SetUser(16004, nullptr);
    EXPECT_EQ(1000, edge->AddOrientedEUPair(N1, N2, P));
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    EXPECT_EQ(1000, edge->GetEdgeuses(uses));
    ASSERT_EQ(4u, uses.GetSize());
    EXPECT_EQ(P, uses[0]);
    EXPECT_EQ(M, uses[1]);
    EXPECT_EQ(N1, uses[2]);
    EXPECT_EQ(N2, uses[3]);
    EXPECT_EQ(N2, N1->GetMate());
    // In the order P, M, N1, N2 the radial of N1 is its neighbour M, and N2 at the end wraps
    // around to P.
    EXPECT_EQ(M, N1->GetRadial());
    EXPECT_EQ(P, N2->GetRadial());
}

TEST_F(RadialEdge, PairInsertedBetweenAfterAndItsRadial)
{
    GkEdgeuse* A = Use(1);
    GkEdgeuse* B = Use(2);
    GkEdgeuse* C = Use(1);
    GkEdgeuse* D = Use(2);
    // after at an even position (C): the pair goes before it, after its radial B.
    GkEdgeuse* N1 = f.Make<GkEdgeuse>();
    GkEdgeuse* N2 = f.Make<GkEdgeuse>();
    N1->SetOrientation(1);
    N2->SetOrientation(2);
    N1->SetUser(16004, nullptr);
    N2->SetUser(16004, nullptr);
    EXPECT_EQ(1000, edge->AddOrientedEUPair(N1, N2, C));
    // after at an odd position (D): directly after it.
    GkEdgeuse* M1 = f.Make<GkEdgeuse>();
    GkEdgeuse* M2 = f.Make<GkEdgeuse>();
    M1->SetOrientation(2);
    M2->SetOrientation(1);
    M1->SetUser(16004, nullptr);
    M2->SetUser(16004, nullptr);
    // The list is now A, B, N1, N2, C, D, and even positions hold orientation 1. M1 has
    // orientation 2, so the pair goes in swapped, as M2, M1; the earlier pair began with
    // orientation 1 and went in as given.
    EXPECT_EQ(1000, edge->AddOrientedEUPair(M1, M2, D));
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    edge->GetEdgeuses(uses);
    GkEdgeuse* expect[] = {A, B, N1, N2, C, D, M2, M1};
    ASSERT_EQ(8u, uses.GetSize());
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(expect[i], uses[i]) << i;
    // The orientations still alternate from the primary's.
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(i % 2 ? 2 : 1, uses[i]->GetOrientation()) << i;
}

TEST_F(RadialEdge, SetOrientationGivesPairsOppositeValues)
{
    for (int i = 0; i < 3; ++i) {
        Use(1);
        Use(2);
    }
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    // The value is for the primary use, and the others alternate from it: 2, 1, 2, 1, 2, 1 for the
    // three pairs.
    edge->SetOrientation(2);
    edge->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        EXPECT_EQ(i % 2 ? 1 : 2, uses[i]->GetOrientation());
    // The array is not read again: the call changes the uses' orientations, not their places in
    // the list.
    edge->SetOrientation(1);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        EXPECT_EQ(i % 2 ? 2 : 1, uses[i]->GetOrientation());
}

TEST_F(RadialEdge, WireUsesAreEachOthersMateAndRadial)
{
    // Two uses, just as on a lamina edge; the kind passed for their user is what makes the edge a
    // wire and not a lamina.
    GkEdgeuse* P = Use(1, 16013);
    GkEdgeuse* M = Use(2, 16013);
    EXPECT_EQ(M, P->GetMate());
    EXPECT_EQ(M, P->GetRadial());
    EXPECT_EQ(P, M->GetRadial());
    EXPECT_EQ(1, edge->IsWire());
    EXPECT_EQ(0, edge->IsLamina());
    EXPECT_EQ(nullptr, P->GetFaceuse());
    EXPECT_EQ(nullptr, P->GetLoopuse());
    // This use has neither faceuse nor loopuse, and asking for its CW neighbour gives one report
    // of 1005.
    ReportCapture capture;
    P->GetCWEdgeuse();
    EXPECT_EQ(1, capture.Count(1005));
}

TEST_F(RadialEdge, VerticesOfOpenAndClosedEdges)
{
    Use(1);
    Use(2);
    EXPECT_EQ(v0, edge->GetVertex());
    EXPECT_EQ(v1, edge->GetOtherVertex(v0));
    EXPECT_EQ(v0, edge->GetOtherVertex(v1));
    EXPECT_EQ(0, edge->IsClosed());
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    edge->GetVertices(vertices);
    ASSERT_EQ(2u, vertices.GetSize());
    GkTA<GkEdge*> common(0, nullptr, 0);
    v0->GetCommonEdges(v1, common);
    ASSERT_EQ(1u, common.GetSize());
    EXPECT_EQ(edge, common[0]);
    {
        ReportCapture capture;
        // A vertex that is on neither end gives null and one report.
        GkVertex* stranger = f.Vertex(GkVector3d(5, 5, 5), 0);
        EXPECT_EQ(nullptr, edge->GetOtherVertex(stranger));
        EXPECT_EQ(1, capture.Count(1001));
    }

    TopoEdgeFixture g;
    GkVertex* only = g.Vertex(GkVector3d(0, 0, 0), 0);
    // The line's end points differ, yet the edge counts as closed because both of its uses start
    // at the same vertex: the vertices decide, not the curve.
    GkEdge* loop = g.Edge(GkVector3d(0, 0, 0), GkVector3d(1, 1, 0));
    g.Use(loop, 1, only);
    g.Use(loop, 2, only);
    EXPECT_EQ(1, loop->IsClosed());
    loop->GetVertices(vertices);
    // The array held two vertices from the first edge, so a size of 1 shows that it is refilled
    // and that the shared vertex is listed once.
    EXPECT_EQ(1u, vertices.GetSize());
    // One closed edge at a vertex is one edge: the vertex is not topological.
    EXPECT_EQ(0, only->IsTopologicalVertex());
}

TEST_F(RadialEdge, StrutVertexuseAtTheTipOfADanglingEdge)
{
    GkEdgeuse* out = Use(1);
    GkEdgeuse* back = Use(2);
    // One ring runs out along the edge and back: the loop turns at v1.
    out->SetCCWEdgeuse(back);
    out->SetCWEdgeuse(back);
    back->SetCCWEdgeuse(out);
    back->SetCWEdgeuse(out);
    // The use back has orientation 2 and so starts at v1, the tip. Both of its ring neighbours are
    // its own mate, which is what marks the turn.
    EXPECT_EQ(1, back->GetVertexuse()->IsStrutVertexuse());
    EXPECT_EQ(1, out->IsStrut());
}

TEST_F(RadialEdge, ManifoldEdgeEndSplicedIntoAVertexLoop)
{
    // Made before the uses, so that it outlives the vertexuses it receives.
    GkVertex* at = f.Vertex(GkVector3d(0, 0, 0), 0);
    GkVertexuse* loopUse = f.Make<GkVertexuse>();
    loopUse->SetUser(16004, nullptr);
    at->PostInsert(loopUse);
    GkEdgeuse* A = Use(1);
    GkEdgeuse* B = Use(2);
    GkEdgeuse* C = Use(1);
    GkEdgeuse* D = Use(2);
    // The uses' start vertexuses move from v0 to the vertex of the loop.
    v0->Remove(A->GetVertexuse());
    // Only A and C start at v0, having orientation 1; B and D start at v1 and stay there.
    v0->Remove(C->GetVertexuse());
    EXPECT_EQ(1000, edge->InsertManifoldEdgeEnd(loopUse, 1));
    // The loop's own vertexuse plus those moved from A and C.
    EXPECT_EQ(3u, at->GetSize());
    // At this end D runs into A and B runs into C, so the radial partners become ring neighbours,
    // each link set in both directions.
    EXPECT_EQ(D, A->GetCWEdgeuse());
    EXPECT_EQ(A, D->GetCCWEdgeuse());
    EXPECT_EQ(C, B->GetCCWEdgeuse());
    EXPECT_EQ(B, C->GetCWEdgeuse());

    TopoEdgeFixture g;
    GkEdge* lamina = g.Edge(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    g.Use(lamina, 1, nullptr);
    g.Use(lamina, 2, nullptr);
    ReportCapture capture;
    // The splice needs the four uses of a manifold edge; a lamina edge has two and is turned down
    // with status 1007.
    EXPECT_EQ(1007, lamina->InsertManifoldEdgeEnd(loopUse, 1));
}

TEST(TopoEdgeSplice, ManifoldEdgeEndThreadedBetweenTwoRingNeighbours)
{
    TopoEdgeFixture f;
    GkVertex* V = f.Vertex(GkVector3d(0, 0, 0), 0);
    GkVertex* W = f.Vertex(GkVector3d(-1, 0, 0), 0);
    GkVertex* X = f.Vertex(GkVector3d(0, -1, 0), 0);
    GkVertex* Y = f.Vertex(GkVector3d(1, 1, 0), 0);
    // e leaves V, f arrives at V just before it; g and h are their mates.
    GkEdge* E1 = f.Edge(GkVector3d(0, 0, 0), GkVector3d(0, -1, 0));
    GkEdgeuse* e = f.Use(E1, 1, V);
    GkEdgeuse* g = f.Use(E1, 2, X);
    GkEdge* E2 = f.Edge(GkVector3d(-1, 0, 0), GkVector3d(0, 0, 0));
    GkEdgeuse* fu = f.Use(E2, 1, W);
    GkEdgeuse* h = f.Use(E2, 2, V);
    // Only this side of the corner is linked by hand. The other side is reached through the mates
    // g and h, whose links are checked at the end.
    e->SetCWEdgeuse(fu);
    fu->SetCCWEdgeuse(e);
    // The new edge from V to Y, its four uses not yet in any ring.
    GkEdge* N = f.Edge(GkVector3d(0, 0, 0), GkVector3d(1, 1, 0));
    // The uses a and c start at V but get no vertex here: the splice has to place them there. That
    // takes V from 2 vertexuses to 4.
    GkEdgeuse* a = f.Use(N, 1, nullptr);
    GkEdgeuse* b = f.Use(N, 2, Y);
    GkEdgeuse* c = f.Use(N, 1, nullptr);
    GkEdgeuse* d = f.Use(N, 2, Y);
    ASSERT_EQ(2u, V->GetSize());
    EXPECT_EQ(1000, N->InsertManifoldEdgeEnd(e->GetVertexuse(), 1));
    EXPECT_EQ(4u, V->GetSize());
    EXPECT_EQ(V, a->GetVertexuse()->GetVertex());
    EXPECT_EQ(V, c->GetVertexuse()->GetVertex());
    // The ring that went from fu straight to e now goes from fu out along a to Y and back along d
    // into e.
    EXPECT_EQ(d, e->GetCWEdgeuse());
    EXPECT_EQ(e, d->GetCCWEdgeuse());
    EXPECT_EQ(a, fu->GetCCWEdgeuse());
    EXPECT_EQ(fu, a->GetCWEdgeuse());
    // The mates' side mirrors this: g arrives at V, c runs out, b comes back, and h leaves V.
    EXPECT_EQ(c, g->GetCCWEdgeuse());
    EXPECT_EQ(g, c->GetCWEdgeuse());
    EXPECT_EQ(b, h->GetCWEdgeuse());
    EXPECT_EQ(h, b->GetCCWEdgeuse());
}

TEST(TopoVertex, TopologicalWhenTwoEdgesContinueEachOther)
{
    // On a shared curve the intervals decide: [0, 1] and [1, 2] meet at 1, while [1.5, 2] leaves a
    // gap and fails although both edges use the same vertex. On separate lines the directions at
    // the vertex decide.
    struct Case {
        const char* name;
        int sharedCurve;
        double secondStart;       // shared curve: where the second interval starts
        GkVector3d secondEnd;     // own lines: where the second edge goes
        int expected;
    } cases[] = {
        {"shared, meeting at 1", 1, 1.0, GkVector3d(), 1},
        {"shared, gap 1 to 1.5", 1, 1.5, GkVector3d(), 0},
        {"collinear lines", 0, 0, GkVector3d(2, 0, 0), 1},
        {"lines at a right angle", 0, 0, GkVector3d(1, 1, 0), 0},
    };
    for (const Case& c : cases) {
        TopoEdgeFixture f;
        GkVertex* v0 = f.Vertex(GkVector3d(0, 0, 0), 0);
        GkVertex* v1 = f.Vertex(GkVector3d(1, 0, 0), 0);
        GkVertex* v2 = f.Vertex(c.sharedCurve ? GkVector3d(2, 0, 0) : c.secondEnd, 0);
        GkEdge* e1 = f.Make<GkEdge>();
        GkEdge* e2 = f.Make<GkEdge>();
        if (c.sharedCurve) {
            GkBSplineCurve* curve = f.Line(3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
            // Makes the parameter equal to x, so the intervals below can be read as positions
            // along the line.
            curve->EditParameterization(GkExtent1d(0, 2));
            curve->SetOwner(e1);
            e1->SetCurve(curve);
            e2->SetCurve(curve);
            e1->SetInterval(GkExtent1d(0, 1));
            e2->SetInterval(GkExtent1d(c.secondStart, 2));
        } else {
            GkBSplineCurve* lines[2] = {};
            GkBSplineCurve::CreateLineSegment(f.ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), lines[0], 1);
            GkBSplineCurve::CreateLineSegment(f.ctx, 3, GkVector3d(1, 0, 0), c.secondEnd, lines[1], 1);
            ASSERT_EQ(1, lines[0]->IsKindOf(14010)) << c.name;
            e1->Replace3DCurve(lines[0]);
            e2->Replace3DCurve(lines[1]);
        }
        f.Use(e1, 1, v0);
        f.Use(e1, 2, v1);
        f.Use(e2, 1, v1);
        f.Use(e2, 2, v2);
        EXPECT_EQ(c.expected, v1->IsTopologicalVertex()) << c.name;
        // A single edge ends at v0, so there is no second one to continue it.
        EXPECT_EQ(0, v0->IsTopologicalVertex()) << c.name;
    }
}

TEST_F(RadialEdge, IsoCurveOfTheFirstPairOnly)
{
    GkEdgeuse* P = Use(1);
    GkEdgeuse* M = Use(2);
    (void)M;
    EXPECT_EQ(0, edge->IsIsoCurve(0)); // no trim curve
    // The line keeps u at 0.5 while v runs from 0 to 1, so it is an iso curve for index 0 and not
    // for index 1. The diagonal set later changes both parameters.
    P->SetUVTrimCurve(f.Line(2, GkVector3d(0.5, 0, 0), GkVector3d(0.5, 1, 0)), 0.0);
    EXPECT_EQ(1, edge->IsIsoCurve(0));
    EXPECT_EQ(0, edge->IsIsoCurve(1));
    P->SetUVTrimCurve(f.Line(2, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)), 0.0);
    EXPECT_EQ(0, edge->IsIsoCurve(0));
}

TEST_F(RadialEdge, ClosestPointAndEndTangents)
{
    Use(1);
    Use(2);
    int found = 0;
    // Impossible starting values, so results that were never written would show up in the checks.
    double t = -1, distance = -1;
    EXPECT_EQ(1000, edge->ClosestPoint(GkVector3d(0.25, 0.5, 0), found, t, distance));
    ASSERT_EQ(1, found);
    GkVector3d foot;
    // The foot of (0.25, 0.5, 0) on the edge is (0.25, 0, 0), at distance 0.5. It is compared as a
    // point, so the test does not depend on how the line is parameterized.
    edge->GetCurve()->EvaluatePoint(t, foot);
    EXPECT_NEAR(0.25, foot.x, 1e-9);
    EXPECT_NEAR(0.5, distance, 1e-9);
    GkVector3d start, end;
    EXPECT_EQ(1000, edge->GetEndTangent(1, start));
    EXPECT_EQ(1000, edge->GetEndTangent(0, end));
    // Both tangents point along the edge from start to end; the one at the end is not turned back
    // inward. The sign is tested, not the length.
    EXPECT_GT(start.x, 0.0);
    EXPECT_GT(end.x, 0.0);
}

} // namespace
