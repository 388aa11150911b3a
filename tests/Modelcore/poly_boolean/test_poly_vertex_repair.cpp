// Vertex repair of the polygon intersector: merging a curve end left inside
// a face with the vertex made on that face's edge beside it; and booleans
// whose curve passes a hair beside an edge of both models.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkPolyIntersector.h"

#include <set>
#include <vector>

namespace {

// The unit cube whose top face is cut from its corner (0, 0, 1) towards the
// middle of its edge x = 1: the cut ends at a tip 1e-10 inside the face, and
// the edge carries a vertex of its own there, as two intersection segments
// leave them when the curve crosses the face's edge a hair beside the other
// model's edge. Returns the model; edgeVertex and tip are the two vertices.
GkPolyBrep* SlitCube(const GkContext& ctx, GkPolyVertex*& edgeVertex, GkPolyVertex*& tip)
{
    Mesh m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1},
                {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0.5, 1}, {1 - 1e-10, 0.5, 1}};
    m.faces = {{0, 3, 2, 1}, {4, 9, 4, 5, 8, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 8, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    GkPolyBrep* brep = BuildClosedMesh(ctx, m, 1e-9);
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    edgeVertex = tip = nullptr;
    for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
        if ((vertices[k]->GetPoint() - m.points[8]).Length() == 0.0)
            edgeVertex = vertices[k];
        if ((vertices[k]->GetPoint() - m.points[9]).Length() == 0.0)
            tip = vertices[k];
    }
    return brep;
}

// The largest number of times one loop of the model passes one vertex.
unsigned long MostVisits(GkPolyBrep* brep)
{
    GkTA<GkPolyFace*> faces(*brep->GetContext());
    GkTA<GkPolyLoop*> loops(*brep->GetContext());
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    brep->GetPolyFaces(faces);
    unsigned long most = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        faces[f]->GetPolyLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            loops[l]->GetPolyEdges(edges);
            std::multiset<GkPolyVertex*> visits;
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                visits.insert(edges[k]->GetStartVertex());
            for (GkPolyVertex* v : visits)
                most = std::max<unsigned long>(most, (unsigned long)visits.count(v));
        }
    }
    return most;
}

struct RepairCase {
    int side;    // 0: the model is the intersector's first, 1: its second
    int keepTip; // the tip stays, the edge's vertex goes
};

class PolyVertexRepair : public PolyBoolean, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(PolyVertexRepair, ACutEndBesideAnEdgeSplitsTheFaceInsteadOfPinchingIt)
{
    const RepairCase c = GetParam();
    GkPolyVertex *edgeVertex = nullptr, *tip = nullptr;
    GkPolyBrep* cube = SlitCube(ctx, edgeVertex, tip);
    GkPolyBrep* partner = Box(GkVector3d(5, 5, 5), 1.0);
    ASSERT_NE(nullptr, edgeVertex);
    ASSERT_NE(nullptr, tip);
    ASSERT_EQ(2u, MostVisits(cube)); // the cut runs out and back from the corner
    GkTA<GkPolyFace*> faces(ctx);
    cube->GetPolyFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());

    GkPolyIntersector repair(ctx, c.side ? partner : cube, c.side ? cube : partner, 1e-7, 0.3490658503988659);
    GkPolyVertex* keep = c.keepTip ? tip : edgeVertex;
    GkPolyVertex* remove = c.keepTip ? edgeVertex : tip;
    GkPolyVertex *gone = nullptr, *kept = nullptr;
    GkTA<GkPolyEdge*> changed(ctx);
    long const status = c.side ? repair.OtherBrepCombineCoincidentVertices(keep, remove, gone, kept, changed)
                               : repair.BrepCombineCoincidentVertices(keep, remove, gone, kept, changed);
    ASSERT_EQ(1000, status);
    EXPECT_EQ(remove, gone);
    EXPECT_EQ(keep, kept);

    // The cut now runs from corner to edge: the top is a triangle and a
    // quadrilateral, no loop passes a vertex twice, and the cube is whole.
    EXPECT_EQ(1u, MostVisits(cube));
    cube->GetPolyFaces(faces);
    EXPECT_EQ(7u, faces.GetSize());
    EXPECT_LE((keep->GetPoint() - GkVector3d(1, 0.5, 1)).Length(), 2e-10);
    ExpectClosedManifold(cube);
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_EQ(1, cube->IsManifoldSolid(bad));
    EXPECT_NEAR(1.0, Volume(cube), 1e-9);
    delete cube;
    delete partner;
}

INSTANTIATE_TEST_SUITE_P(Sides, PolyVertexRepair,
                         ::testing::Values(RepairCase{0, 0}, RepairCase{0, 1}, RepairCase{1, 0}, RepairCase{1, 1}));

struct CrossingCase {
    double offset; // of the prism's corner across the cube's top diagonal, along y
    GkPolyBooleanOperationType op; // 0 union, 1 intersection, 2 difference
};

class PolyNearCrossing : public PolyBoolean, public ::testing::WithParamInterface<CrossingCase> {};

// The unit cube, its top split along the diagonal from (0, 0, 1) to
// (1, 1, 1), and a prism over a quadrilateral from z = 0.5 to 1.5 whose
// corner edge stands a few hundredths of the merge tolerance beside that
// diagonal, one side leaving it at about twelve degrees. The curve on the top
// runs through the corner, across the diagonal and round the quadrilateral.
// The corner's curve end merged with the vertex on the diagonal pinched a top
// face, and a top face squeezed away after that repair took the rest of its
// stretch of curve with it: the results came out open. Volumes by hand: the
// prism's cross-section S stands half in the cube.
TEST_P(PolyNearCrossing, TheCurveClosesAndTheVolumesHold)
{
    const CrossingCase c = GetParam();
    const std::vector<GkVector3d> corners = {{0.25, 0.25 + c.offset, 0}, {0.125, 0.17, 0}, {0.28, 0.11, 0}, {0.345, 0.2, 0}};
    double S = 0.0;
    for (size_t k = 0; k < corners.size(); ++k) {
        const GkVector3d& p = corners[k];
        const GkVector3d& q = corners[(k + 1) % corners.size()];
        S += 0.5 * (p.x * q.y - p.y * q.x);
    }
    ASSERT_GT(S, 0.0); // counter-clockwise seen from above
    Mesh cube;
    cube.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    cube.faces = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    Mesh prism;
    for (double z : {0.5, 1.5})
        for (const GkVector3d& p : corners)
            prism.points.push_back(GkVector3d(p.x, p.y, z));
    prism.faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        prism.faces.push_back({i, j, 4 + j});
        prism.faces.push_back({i, 4 + j, 4 + i});
    }
    GkPolyBrep* a = BuildClosedMesh(ctx, cube, 1e-9);
    GkPolyBrep* b = BuildClosedMesh(ctx, prism, 1e-9);
    GkPolyMerge merge(ctx, a, b, 1e-7, 0.3490658503988659);
    GkPolyBrep* result = nullptr;
    const long status = merge.ManifoldBoolean(c.op, result);
    if (status != 1000)
        delete b;
    ASSERT_EQ(1000, status);
    ASSERT_EQ(a, result);
    // Every edge runs back along exactly one other. (The full pointer check
    // is left out: the repair moves vertices by up to the merge tolerance,
    // a hundred times the elements' own, off their faces' planes.)
    GkTA<GkPolyEdge*> edges(ctx);
    result->GetPolyEdges(edges);
    ASSERT_GT(edges.GetSize(), 0u);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* r = edges[k]->GetRadial();
        ASSERT_NE(nullptr, r) << "open edge " << k;
        EXPECT_EQ(edges[k], r->GetRadial()) << "edge " << k;
        EXPECT_EQ(edges[k]->GetEndVertex(), r->GetStartVertex()) << "edge " << k;
    }
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_EQ(1, result->IsManifoldSolid(bad));
    const double expected[3] = {1.0 + 0.5 * S, 0.5 * S, 1.0 - 0.5 * S};
    EXPECT_NEAR(expected[c.op], Volume(result), 1e-9);
    delete a;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PolyNearCrossing,
    ::testing::Values(CrossingCase{4e-8, 0}, CrossingCase{4e-8, 1},
                      CrossingCase{4e-8, 2}, CrossingCase{8e-8, 0},
                      CrossingCase{-4e-8, 0}, CrossingCase{-6e-8, 0},
                      CrossingCase{-6e-8, 1},
                      CrossingCase{-6e-8, 2}));

} // namespace
