// Edges, vertices and composites in B-reps made by the image builder and the
// make operators.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkCEdge.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace gktest;

// Each box edge borders two faces and each face uses it on both of its sides, so an edge carries 2
// x 2 = 4 edgeuses. Mate and radial are tested as pairings that undo themselves, so the checks
// hold whichever of the four uses comes first in the list.
TEST(TopoEdgeBrep, BoxEdgesReadAroundInMatePairs)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    ASSERT_EQ(12u, edges.GetSize());
    // Opened after the box is built, so the two counts after the loop cover what the queries on
    // the edges report and not what building the box reports.
    ReportCapture capture;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        EXPECT_EQ(1, edge->IsManifold());
        EXPECT_EQ(box, edge->GetBrep());
        GkTA<GkFace*> faces(ctx);
        edge->GetFaces(faces);
        EXPECT_EQ(2u, faces.GetSize());
        GkTA<GkEdgeuse*> uses(ctx);
        edge->GetEdgeuses(uses);
        ASSERT_EQ(4u, uses.GetSize());
        for (unsigned long k = 0; k < 4; ++k) {
            GkEdgeuse* u = uses[k];
            EXPECT_EQ(u, u->GetMate()->GetMate());
            // The mate is the use on the other side of the same face and runs the other way; the
            // radial crosses over to the neighbouring face.
            EXPECT_EQ(u->GetFace(), u->GetMate()->GetFace());
            EXPECT_NE(u->GetFace(), u->GetRadial()->GetFace());
            EXPECT_NE(u->GetOrientation(), u->GetMate()->GetOrientation());
            EXPECT_EQ(u, u->GetRadial()->GetRadial());
        }
        // The start vertex sits at the interval's minimum.
        GkVector3d start;
        edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMin(), start);
        EXPECT_NEAR(0.0, (start - edge->GetStartVertex()->GetPoint()).Length(), 1e-12);
        EXPECT_EQ(1000, edge->ValidateGeometry(0));
        // The surface comes from one of the edge's own faces, so the answer 0 can't be put down to
        // a surface the edge does not lie on.
        EXPECT_EQ(0, edge->IsSeam(*faces[0]->GetSurface(), 1));
        // A vertex covers its edges.
        EXPECT_GE(edge->GetVertex()->GetTolerance(), edge->GetTolerance());
    }
    EXPECT_EQ(0, capture.Count(1024));
    EXPECT_EQ(0, capture.Count(1001));
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    ASSERT_EQ(8u, vertices.GetSize());
    // Three edges and three faces meet at each corner. This agrees with the edge count: 8 corners
    // x 3 edge ends = 24 = 12 edges x 2 ends.
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkTA<GkEdge*> at(ctx);
        vertices[i]->GetEdges(at);
        EXPECT_EQ(3u, at.GetSize());
        GkTA<GkFace*> faces(ctx);
        vertices[i]->GetFaces(faces);
        EXPECT_EQ(3u, faces.GetSize());
        EXPECT_EQ(0, vertices[i]->IsTopologicalVertex());
        EXPECT_EQ(0, vertices[i]->IsWireVertex());
    }
    delete box;
}

// Sends each corner of each face from the vertex to the face's parameters and back to space, 6 x 4
// = 24 round trips, and compares the result with the vertex's own point.
TEST(TopoEdgeBrep, VertexuseParameterPointsLieOnTheirFaces)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoopuse*> loopuses(ctx);
        // The upward side is enough here: one loop with four corners per face.
        faces[i]->GetUpwardFaceuse()->GetLoopuses(loopuses);
        ASSERT_EQ(1u, loopuses.GetSize());
        GkTA<GkVertexuse*> vertexuses(ctx);
        loopuses[0]->GetVertexuses(vertexuses);
        ASSERT_EQ(4u, vertexuses.GetSize());
        for (unsigned long k = 0; k < vertexuses.GetSize(); ++k) {
            // Read first because ComputeUVPoint can widen the vertex's tolerance when the vertex
            // lies off the surface. The exact comparison below shows that it left the value alone
            // on these faces.
            double before = vertexuses[k]->GetVertex()->GetTolerance();
            GkVector2d uv;
            // A failing status ends the test here, since uv would then hold nothing worth
            // evaluating.
            ASSERT_EQ(1000, vertexuses[k]->ComputeUVPoint(uv));
            GkVector3d back;
            faces[i]->GetSurface()->EvaluatePoint(uv, back);
            EXPECT_NEAR(0.0, (back - vertexuses[k]->GetVertex()->GetPoint()).Length(), 1e-9);
            EXPECT_EQ(before, vertexuses[k]->GetVertex()->GetTolerance());
        }
    }
    delete box;
}

// A sheet's outer edge borders a single face, so its one pair of uses has to serve as both mates
// and radials.
TEST(TopoEdgeBrep, LaminaEdgesHaveOnePairEach)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, sheet);
    GkTA<GkEdge*> edges(ctx);
    sheet->GetEdges(edges);
    ASSERT_EQ(4u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        EXPECT_EQ(1, edges[i]->IsLamina());
        GkEdgeuse* p = edges[i]->GetPrimaryEdgeuse();
        EXPECT_EQ(p->GetMate(), p->GetRadial());
        // The vertices of the square touch nothing but lamina edges, so they count as lamina
        // vertices too.
        EXPECT_EQ(1, edges[i]->GetVertex()->IsLaminaVertex());
    }
    delete sheet;
}

// Three wire edges on one curve share it through one composite; taking the
// curve away from two of them dissolves the composite through the B-rep,
// whose editing switch is off.
TEST(TopoEdgeBrep, CompositeOfThreeDissolvesThroughTheBrep)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkBSplineCurve* curve = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(3, 0, 0));
    // Makes the parameter equal to x, so that the interval [i, i + 1] of each edge ends exactly at
    // the point (i + 1, 0, 0) passed along with it.
    ASSERT_EQ(1000, curve->EditParameterization(GkExtent1d(0, 3)));
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    // The chain grows from this single vertex: each MakeWireEdgeVertex call returns the new end in
    // next, which is the start of the following edge.
    ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, vertex));
    GkEdge* edges[3] = {};
    for (int i = 0; i < 3; ++i) {
        GkVertex* next = nullptr;
        ASSERT_EQ(1000, brep->MakeWireEdgeVertex(brep->GetInfiniteRegion(), vertex, curve, GkExtent1d(i, i + 1), 1,
                                                 GkVector3d(i + 1, 0, 0), edges[i], next));
        vertex = next;
    }
    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    ASSERT_EQ(1u, composites.GetSize());
    GkCEdge* composite = composites[0];
    // Once several edges share the curve, its owner is the composite and no longer a single edge.
    EXPECT_EQ(composite, curve->GetOwner());
    GkTA<GkEdge*> members(ctx);
    composite->GetEdges(members);
    ASSERT_EQ(3u, members.GetSize());
    EXPECT_EQ(0.0, composite->GetInterval().GetMin());
    EXPECT_EQ(3.0, composite->GetInterval().GetMax());
    EXPECT_EQ(brep, composite->GetBrep());
    EXPECT_EQ(1, edges[1]->IsWire());

    // A precondition of the test: the removals below have to work with the switch off, and it must
    // still be off afterwards.
    ASSERT_EQ(0, brep->GetEditInProgress());
    // Each new line spans the same points as the edge it is given to. After edges[1] leaves, the
    // composite still holds edges 0 and 2; after edges[0] leaves, edges[2] is alone and the curve
    // passes to it. The composite pointer must not be used from then on.
    EXPECT_EQ(1000, edges[1]->Replace3DCurve(Line(ctx, GkVector3d(1, 0, 0), GkVector3d(2, 0, 0))));
    EXPECT_EQ(1000, edges[0]->Replace3DCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0))));
    // The array still holds the old composite from the first call, so a size of 0 shows that
    // GetCEdges replaces the contents instead of appending.
    brep->GetCEdges(composites);
    EXPECT_EQ(0u, composites.GetSize());
    EXPECT_EQ(edges[2], curve->GetOwner());
    EXPECT_EQ(0, brep->GetEditInProgress());
    delete brep; // every curve once
}

// A line that counts its own deletions.
class CountedLine : public GkBSplineCurve {
public:
    // Copies the line's geometry through the base class and keeps a reference to the counter, so
    // the counter must outlive the line.
    CountedLine(const GkBSplineCurve& line, int& deaths) : GkBSplineCurve(line), m_deaths(deaths) {}
    ~CountedLine() override { ++m_deaths; }

private:
    int& m_deaths;
};

// Deleting a B-rep deletes each curve its composites share once, whether the
// composite still holds every member, has lost some to other curves, or
// has none left but the last: wire chains of 2 to 60 edges on one line.
TEST(TopoEdgeBrep, DeletedBrepDeletesEveryCompositeCurveOnce)
{
    struct Case {
        int members;
        int replaced; // members given a curve of their own first
    };
    // The cases leave 2, 3, 60, 59, 30 and 1 members on the shared line. Two is the smallest
    // composite, and with one left the composite is gone and the edge holds the curve itself.
    Case const cases[] = {{2, 0}, {3, 0}, {60, 0}, {60, 1}, {60, 30}, {3, 2}};
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* brep = new (ctx) GkBrep;
        // Declared inside the loop, so each case counts from 0, and still alive when the B-rep
        // deletes the line.
        int deaths = 0;
        GkBSplineCurve* plain = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(c.members, 0, 0));
        ASSERT_EQ(1000, plain->EditParameterization(GkExtent1d(0, c.members)));
        // The edges share the counting copy. The plain line was just the pattern for it and was
        // never handed to an edge, so it is deleted by hand.
        GkBSplineCurve* curve = new (ctx) CountedLine(*plain, deaths);
        delete plain;
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, vertex));
        std::vector<GkEdge*> edges((size_t)c.members, nullptr);
        for (int i = 0; i < c.members; ++i) {
            GkVertex* next = nullptr;
            ASSERT_EQ(1000, brep->MakeWireEdgeVertex(brep->GetInfiniteRegion(), vertex, curve, GkExtent1d(i, i + 1), 1,
                                                     GkVector3d(i + 1, 0, 0), edges[(size_t)i], next));
            vertex = next;
        }
        // Edges leave from the front of the chain, and each gets a line between its own old end
        // points, so its vertices still fit.
        for (int i = 0; i < c.replaced; ++i)
            ASSERT_EQ(1000, edges[(size_t)i]->Replace3DCurve(Line(ctx, GkVector3d(i, 0, 0), GkVector3d(i + 1, 0, 0))));
        GkTA<GkCEdge*> composites(ctx);
        brep->GetCEdges(composites);
        // A composite exists while at least two edges share the line: 60 - 30 = 30 gives one, 3 -
        // 2 = 1 gives none.
        EXPECT_EQ(c.members - c.replaced > 1 ? 1u : 0u, composites.GetSize()) << c.members << " " << c.replaced;
        // Taking the line away from some edges must not delete it while others still use it.
        EXPECT_EQ(0, deaths);
        delete brep;
        // A count of 0 would mean the line leaked, and 2 or more that it was deleted by several
        // holders.
        EXPECT_EQ(1, deaths) << c.members << " " << c.replaced;
    }
}

TEST(TopoEdgeBrep, TangentWireChainFromItsMiddle)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, MakeWireChain(*brep, 3, &chain));
    ASSERT_EQ(3u, chain.size());
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkOrTy> orientations(ctx);
    // Starting from the middle edge makes the search extend both ways. The result is in chain
    // order, not with the starting edge first, and orientation 1 throughout says that each edge
    // runs along the string.
    EXPECT_EQ(1000, chain[1]->FindTangentEdgeString(1.0, edges, orientations));
    ASSERT_EQ(3u, edges.GetSize());
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(chain[i], edges[i]) << i;
        EXPECT_EQ(1, orientations[i]) << i;
    }
    // The middle vertex only joins wire edges, which run on into each other there.
    GkVertex* middle = chain[1]->GetStartVertex();
    EXPECT_EQ(1, middle->IsWireVertex());
    EXPECT_EQ(1, middle->AreEdgesTangent(chain[1], chain[0], 1.0));
    delete brep;
}

} // namespace
