// Closed polygon solids built by the loop protocol: Euler counts, areas,
// volumes, outward normals and centres checkable by hand.

#include "PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include <cmath>

namespace {

// Builds three small solids face by face and compares the model's answers with figures worked out
// by hand: counts, areas, volumes, normals and the edges round each vertex. A row of the case
// table pairs a solid with its expected figures, and the test parameter is an index into that
// table. Nothing is sewn here, so a side shared by two faces is two directed edges, one in each
// loop. Several checks pick faces and vertices by index and so depend on the order in which they
// are listed.
struct SolidCase {
    PolySolid solid;
    size_t vertices, edges, faces;
    double area;
    double volume; // < 0: faces are not all triangles
    GkVector3d centroid;
};

// The plain tests below share this class but run without a parameter, so they must not call
// GetParam().
class GkPolySolids : public PolyGeomTest, public ::testing::WithParamInterface<int> {};

// The tetrahedron has three right triangles of area 1/2 and a slanted one of side sqrt(2), whose
// area is sqrt(3)/2. Splitting the box's six squares adds six diagonals, 12 + 6 = 18 edges.
std::vector<SolidCase> Cases()
{
    return {{UnitBoxQuads(), 8, 12, 6, 6.0, -1.0, {0.5, 0.5, 0.5}},
            {UnitBoxTriangles(), 8, 18, 12, 6.0, 1.0, {0.5, 0.5, 0.5}},
            {UnitTetrahedron(), 4, 6, 4, 1.5 + std::sqrt(3.0) / 2.0, 1.0 / 6.0, {0.25, 0.25, 0.25}}};
}

TEST_P(GkPolySolids, EulerCountsAreasVolumesAndOutwardNormals)
{
    // A copy, because the table is a temporary that is gone at the end of this statement.
    const SolidCase c = Cases()[GetParam()];
    SCOPED_TRACE(c.solid.name);
    NewBrep(GetParam() == 1); // one solid built with pooling
    // Starts before the build, so the last check, for no reports, covers construction as well as
    // measuring.
    ReportCapture capture;
    BuildSolid(c.solid);

    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    GkTA<GkPolyEdge*> directed(ctx);
    brep->GetPolyEdges(directed);
    EXPECT_EQ(c.vertices, vertices.GetSize());
    EXPECT_EQ(c.faces, faces.GetSize());
    EXPECT_EQ(c.edges, CountEdges());
    EXPECT_EQ(2 * c.edges, directed.GetSize()); // closed: every side is walked both ways
    EXPECT_EQ(2, (long)vertices.GetSize() - (long)CountEdges() + (long)faces.GetSize());

    double area = 0.0, volume = 0.0;
    GkVector3d moment(0, 0, 0);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkPolyFace* f = faces[i];
        // The dot product below is the distance from the centre to the face's plane: 0.5 for the
        // box, 0.25 and about 0.144 for the tetrahedron, so 0.1 lies under all of them.
        const GkVector3d n = f->GetNormal(0, 0);
        EXPECT_NEAR(1.0, n.Length(), 1e-14);
        EXPECT_EQ(0.0, f->GetMaxDeviation());
        // Outward: the normal points away from the solid's centre.
        EXPECT_GT(n.Dot(f->GetPoint(0) - c.centroid), 0.1);
        GkOrTy orientation = 0;
        double loopArea = 0.0;
        EXPECT_EQ(1000, f->GetOuterLoop()->ComputeLoopOrientation(n, orientation, loopArea));
        EXPECT_EQ(1, orientation);
        area += loopArea;
        if (c.volume > 0.0) {
            double a, v;
            GkVector3d m, second[6];
            // Each triangle adds the signed volume it spans with the origin. In the triangulated
            // box the six triangles on planes through the origin add 0 and the other six 1/6 each,
            // which makes 1.
            EXPECT_EQ(1000, f->ComputeProperties(GkVector3d(0, 0, 0), a, v, m, second, 0.0));
            EXPECT_NEAR(loopArea, a, 1e-14);
            volume += v;
            moment = moment + m;
        }
    }
    EXPECT_NEAR(c.area, area, 1e-14);
    if (c.volume > 0.0) {
        EXPECT_NEAR(c.volume, volume, 1e-15);
        EXPECT_NEAR(0.0, (moment / volume - c.centroid).Length(), 1e-14);
    }
    EXPECT_EQ(0u, capture.codes.size());
}

// These are row numbers of the case table: a new row is not run until its index is added here.
INSTANTIATE_TEST_SUITE_P(Solids, GkPolySolids, ::testing::Values(0, 1, 2));

TEST_F(GkPolySolids, BoxNormalsAndCentresAreTheAxes)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    // Row i belongs to face i, so the rows must follow the order of the box's faces: bottom, top,
    // then the four sides.
    const GkVector3d normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(0.0, (faces[i]->GetNormal(0, 0) - normals[i]).Length(), 1e-15) << i;
        EXPECT_NEAR(0.0, (faces[i]->GetPoint(0) - (GkVector3d(0.5, 0.5, 0.5) + 0.5 * normals[i])).Length(), 1e-15);
        unsigned long lamina, nonManifold, manifold;
        faces[i]->GetFaceDetail(lamina, nonManifold, manifold);
        EXPECT_EQ(4u, lamina); // sides are glued by a later sewing step, not here
    }
}

TEST_F(GkPolySolids, VertexRingsOfTheBox)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkTA<GkPolyEdge*> out(ctx), all(ctx);
        GkTA<GkPolyFace*> faces(ctx);
        vertices[i]->GetStartingPolyEdges(out);
        vertices[i]->GetPolyEdges(all);
        vertices[i]->GetPolyFaces(faces);
        ASSERT_EQ(3u, out.GetSize());
        ASSERT_EQ(6u, all.GetSize());
        EXPECT_EQ(3u, faces.GetSize());
        for (unsigned long k = 0; k < 3; ++k) {
            EXPECT_EQ(vertices[i], out[k]->GetStartVertex());
            // The full list runs in pairs: the edge that leaves at 2k, one that arrives at 2k + 1.
            EXPECT_EQ(out[k], all[2 * k]);
            EXPECT_EQ(vertices[i], all[2 * k + 1]->GetEndVertex());
            GkTA<GkPolyEdge*> ofFace(ctx);
            vertices[i]->GetPolyEdgesOfFace(faces[k], ofFace);
            ASSERT_EQ(1u, ofFace.GetSize());
            EXPECT_EQ(out[k], ofFace[0]);
        }
        EXPECT_EQ(0, vertices[i]->IsTopologicalVertex()); // six incident edges
    }
    // Vertices 0 and 1 share a side (walked both ways), 0 and 6 do not.
    GkPolyEdge* edge = nullptr;
    EXPECT_EQ(1000, vertices[0]->FindPolyEdgeBetween(vertices[1], edge));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(vertices[0], edge->GetStartVertex());
    EXPECT_EQ(vertices[1], edge->GetEndVertex());
    // edge still holds the last hit, so the null check shows that a miss clears it, although the
    // call answers 1000.
    EXPECT_EQ(1000, vertices[0]->FindPolyEdgeBetween(vertices[6], edge));
    EXPECT_EQ(nullptr, edge);
    // 0 and 2 are opposite corners of the bottom face: the face is found.
    GkPolyFace* face = nullptr;
    EXPECT_EQ(1000, vertices[0]->FindPolyEdgeOrFaceBetween(vertices[2], edge, face));
    EXPECT_EQ(nullptr, edge);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(faces[0], face);
    EXPECT_EQ(1000, vertices[0]->FindPolyEdgeOrFaceBetween(vertices[6], edge, face));
    EXPECT_EQ(nullptr, face);
    // Every vertex lies on the planes of its own faces.
    GkTA<GkPolyFace*> mine(ctx);
    vertices[6]->GetPolyFaces(mine);
    EXPECT_EQ(0.0, my_get_max_distance_to_faces(vertices[6], mine));
    EXPECT_EQ(1.0, vertices[0]->GetFaceDeviation(faces[1])); // the top is one unit away
}

TEST_F(GkPolySolids, ReversingTwiceRestoresLoopsAndNormal)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    GkPolyFace* top = faces[1];
    GkTA<GkPolyEdge*> before(ctx);
    top->GetPolyEdges(before);
    // The reversal swaps the ends inside the same edge objects, so the old ends have to be saved
    // first.
    std::vector<GkPolyVertex*> starts, ends;
    for (unsigned long i = 0; i < before.GetSize(); ++i) {
        starts.push_back(before[i]->GetStartVertex());
        ends.push_back(before[i]->GetEndVertex());
    }
    EXPECT_EQ(1000, top->ReverseOrientation());
    EXPECT_NEAR(0.0, (top->GetNormal(0, 0) - GkVector3d(0, 0, -1)).Length(), 1e-15);
    for (unsigned long i = 0; i < before.GetSize(); ++i) {
        EXPECT_EQ(ends[i], before[i]->GetStartVertex());
        EXPECT_EQ(starts[i], before[i]->GetEndVertex());
        GkTA<GkPolyEdge*> out(ctx);
        // The vertex's own list must follow the swap: it loses the top edge that left it and gains
        // the one that arrived, so three still start here.
        ends[i]->GetStartingPolyEdges(out);
        EXPECT_EQ(3u, out.GetSize());
    }
    EXPECT_EQ(1000, top->ReverseOrientation());
    EXPECT_NEAR(0.0, (top->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    GkTA<GkPolyEdge*> after(ctx);
    top->GetPolyEdges(after);
    for (unsigned long i = 0; i < before.GetSize(); ++i) {
        // Compared pointer by pointer, so the order of the loop must come back too.
        EXPECT_EQ(before[i], after[i]);
        EXPECT_EQ(starts[i], after[i]->GetStartVertex());
        EXPECT_EQ(ends[i], after[i]->GetEndVertex());
    }
}

} // namespace
