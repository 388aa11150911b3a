// Deleting, squeezing and merging polygon elements, face relations
// (segments, coplanarity, directions into a face), and the whole-model
// operations and checks.

#include "GkAxis2Placement.h"
#include "PolyEditFixture.h"
#include "support/GkTestSupport.h"

namespace {

class GkPolyDeleteWhole : public PolyEditTest {
protected:
    // Gives the first face, in the order GetPolyFaces lists them, whose edge count equals count,
    // or nullptr when there is none. The octahedron case relies on the nullptr to show that no
    // two-edge face is left.
    GkPolyFace* FaceWithEdgeCount(unsigned long count)
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (Edges(faces[i]).size() == count)
                return faces[i];
        return nullptr;
    }
};

// RemoveEdgeBetweenCoplanarFaces answers 1 for a merge and 0 for a pair left alone, unlike the
// neighbouring calls, whose success code is 1000.
TEST_F(GkPolyDeleteWhole, ASplitSquareJoinsBackIntoOneFace)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    std::vector<GkPolyEdge*> e = Edges(face);
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* newLoop = nullptr;
    GkPolyFace* newFace = nullptr;
    // The cut between two opposite sides adds one edge, which is a pair of directed edges, one in
    // each half. That is why the removal below hands back two entries.
    ASSERT_EQ(1000, face->MakeManifoldEdge(e[0], e[2], 0, newEdge, newLoop, newFace));
    ASSERT_EQ(2u, CountFaces());
    GkTA<GkPolyEdge*> removed(ctx);
    EXPECT_EQ(1, brep->RemoveEdgeBetweenCoplanarFaces(newEdge, removed));
    EXPECT_EQ(2u, removed.GetSize());
    ASSERT_EQ(1u, CountFaces());
    GkPolyFace* joined = brep->GetFirstPolyFace();
    std::vector<GkPolyEdge*> j = Edges(joined);
    ASSERT_EQ(4u, j.size());
    // The joined loop must close: each edge ends at the very vertex where the next one starts, and
    // the modulo takes the last edge back to the first.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(j[(i + 1) % 4]->GetStartVertex(), j[i]->GetEndVertex());
    EXPECT_EQ(4u, CountVertices());
    EXPECT_NEAR(1.0, Area(joined), 1e-15);
    // Across these cases the first five numbers agree with faces, directed edges, vertices, lamina
    // edges and glued edges. The lone square has 1 face, 4 edges and 4 corners, with its 4 edges
    // lamina and none glued.
    EXPECT_EQ(1000, brep->ValidateCounts(1, 4, 4, 4, 0, 0, 1, 1));
}

// The face that survives is the one across the edge passed in, not the face the edge belongs to.
// The merged loop has 4 + 4 - 2 = 6 edges, and the two corners at x = 1 stay although they now lie
// in the middle of straight sides.
TEST_F(GkPolyDeleteWhole, TwoCoplanarSquaresMergeIntoTheNeighboursFace)
{
    NewBrep();
    PolySolid two{"two squares", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                  {{0, 1, 2, 3}, {1, 4, 5, 2}}};
    BuildGluedSolid(two);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    // Edge 1 of the first square runs from point 1 to point 2, the side at x = 1 that the second
    // square runs back along. This counts on faces and edges being listed in the order they were
    // built.
    GkPolyEdge* shared = Edges(faces[0])[1];
    ASSERT_TRUE(shared->IsManifold());
    // Read before the merge, because the shared edge and its partner are removed by it.
    GkPolyFace* partnerFace = shared->GetRadial()->GetPolyFace();
    GkTA<GkPolyEdge*> removed(ctx);
    EXPECT_EQ(1, brep->RemoveEdgeBetweenCoplanarFaces(shared, removed));
    ASSERT_EQ(1u, CountFaces());
    EXPECT_EQ(partnerFace, brep->GetFirstPolyFace());
    EXPECT_EQ(6u, Edges(partnerFace).size());
    EXPECT_EQ(6u, CountVertices());
    EXPECT_NEAR(2.0, Area(partnerFace), 1e-15);
}

TEST_F(GkPolyDeleteWhole, TiltedOrOffPlaneNeighboursAreLeftAlone)
{
    // Over the unit width of the second square this lifts the far side by about 3.5e-5; the other
    // case lifts it by 1e-7.
    const double tilt = 0.002 * M_PI / 180.0;
    const std::vector<std::pair<const char*, GkVector3d>> cases = {
        {"tilted 0.002 degree", {2, 0, std::sin(tilt)}},
        {"corner off the plane", {2, 0, 1e-7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        delete brep;
        NewBrep();
        // Both far corners get the same height, so the second square stays flat and just turns
        // about the shared side. The refusal then comes from the angle between two plane faces,
        // not from a warped one.
        PolySolid two{"two", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, c.second, {2, 1, c.second.z}},
                      {{0, 1, 2, 3}, {1, 4, 5, 2}}};
        BuildGluedSolid(two);
        GkTA<GkPolyEdge*> removed(ctx);
        EXPECT_EQ(0, brep->RemoveEdgeBetweenCoplanarFaces(Edges(brep->GetFirstPolyFace())[1], removed));
        EXPECT_EQ(0u, removed.GetSize());
        EXPECT_EQ(2u, CountFaces());
    }
}

// The octahedron starts with 6 - 12 + 8 = 2. The squeeze takes one vertex and one edge, and each
// of the two slivers then takes one face and merges two edges into one, which leaves 5 - 9 + 6 =
// 2.
TEST_F(GkPolyDeleteWhole, CollapsingAnOctahedronEdgeKeepsItClosed)
{
    NewBrep();
    BuildGluedSolid(UnitOctahedron());
    ASSERT_EQ(2, Euler());
    ASSERT_EQ(1000, brep->ValidatePointers());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* edge = edges[0];
    GkPolyVertex* keep = edge->GetStartVertex();
    // A copy of the position, taken before the squeeze, so that the check below shows the kept
    // vertex did not move.
    const GkVector3d kept = keep->GetPoint();
    ASSERT_EQ(1000, brep->SqueezeEdge(edge, keep, 0));
    EXPECT_EQ(5u, CountVertices());
    EXPECT_EQ(kept, keep->GetPoint());
    // The two faces of the edge are two-edge faces now; each goes, gluing its
    // neighbours together.
    for (int k = 0; k < 2; ++k) {
        // Looked up anew on each pass, since the squeeze removes the face found before.
        GkPolyFace* sliver = FaceWithEdgeCount(2);
        ASSERT_NE(nullptr, sliver);
        int squeezed = 0;
        GkPolyEdge *e1, *e2, *r1, *r2;
        ASSERT_EQ(1000, brep->SqueezeFaceIfDegenerate(sliver, 0.0, squeezed, e1, e2, r1, r2));
        EXPECT_EQ(1, squeezed);
        EXPECT_NE(nullptr, r1);
        EXPECT_NE(nullptr, r2);
    }
    EXPECT_EQ(nullptr, FaceWithEdgeCount(2));
    EXPECT_EQ(6u, CountFaces());
    EXPECT_EQ(9u, CountEdges());
    EXPECT_EQ(2, Euler());
    EXPECT_TRUE(AllManifold());
    // Six triangles have 6 x 3 = 18 directed edges, the two directions of the 9 edges counted
    // above.
    EXPECT_EQ(1000, brep->ValidateCounts(6, 18, 5, 0, 18, 0, 1, 1));
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(GkPolyDeleteWhole, SqueezeFaceIfDegenerateLeavesATriangle)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Starts at 1 so that the 0 below must have been written by the call. The status is 1000 even
    // though nothing is squeezed, so callers have to read this flag, and the four edge pointers
    // are not looked at here.
    int squeezed = 1;
    GkPolyEdge *e1, *e2, *r1, *r2;
    EXPECT_EQ(1000, brep->SqueezeFaceIfDegenerate(face, 0.0, squeezed, e1, e2, r1, r2));
    EXPECT_EQ(0, squeezed);
    EXPECT_EQ(1u, CountFaces());
}

// Six triangles around a hub at the origin, with rim points at 60 degree steps. The spokes are
// shared by two triangles and get glued, while the rim edges have no partner.
TEST_F(GkPolyDeleteWhole, AFlatFanCanBeSqueezedAndDegenerateCornersAreNotOpposite)
{
    NewBrep();
    PolySolid fan{"fan", {{0, 0, 0}}, {}};
    for (int i = 0; i < 6; ++i)
        fan.points.push_back({std::cos(M_PI * i / 3), std::sin(M_PI * i / 3), 0.0});
    // The modulo closes the fan: for i = 5 the triangle is {0, 6, 1}, back to the first rim point.
    for (int i = 0; i < 6; ++i)
        fan.faces.push_back({0, 1 + i, 1 + (i + 1) % 6});
    BuildGluedSolid(fan);
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* spoke = edges[0];
    ASSERT_TRUE(spoke->IsManifold());
    const GkVector3d a = spoke->GetStartPoint(), b = spoke->GetEndPoint();
    // CanSqueezeEdge is a question, not an edit: after trying the midpoint it must leave both ends
    // exactly where they were, hence the exact comparisons that follow.
    EXPECT_EQ(1, brep->CanSqueezeEdge(spoke, 0.5 * (a + b)));
    EXPECT_EQ(a, spoke->GetStartPoint());
    EXPECT_EQ(b, spoke->GetEndPoint());
    // A corner whose legs are parallel has no normal.
    GkPolyFace* flat = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    // Edges 0 and 1 both run along x, so their cross product is zero and there is no direction to
    // compare; the answer must be 0.
    EXPECT_EQ(0, my_test_opposite_normals(Edges(flat)[1], Edges(flat)[0]));
}

TEST_F(GkPolyDeleteWhole, DeferredFacesStayAllocatedUntilTheBrepGoes)
{
    for (int pooled = 0; pooled < 2; ++pooled) {
        SCOPED_TRACE(pooled ? "pooled" : "plain");
        delete brep;
        NewBrep(pooled);
        // The brep is given the address of this array, so the array has to outlive it. That is why
        // the brep is deleted inside the loop body, before the array goes out of scope.
        GkTA<GkPolyFace*> deferred(ctx);
        brep->SetDeletedFaces(&deferred);
        GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        GkPolyShell* shell = face->GetPolyShell();
        ASSERT_EQ(1000, brep->DeletePolyFace(face));
        ASSERT_EQ(1u, deferred.GetSize());
        EXPECT_EQ(face, deferred[0]);
        // The face may still be read after DeletePolyFace just because its release is deferred. It
        // has lost its loops but still knows its shell.
        EXPECT_EQ(0u, face->GetSize());
        EXPECT_EQ(shell, face->GetPolyShell());
        EXPECT_EQ(0u, CountVertices());
        // The destructor frees the face once and leaves the caller's array.
        delete brep;
        // The next pass begins with delete brep, which must find a null pointer here and not the
        // brep already deleted.
        brep = nullptr;
        EXPECT_EQ(0u, deferred.GetSize());
    }
}

// Deleting the loop leaves the face itself in place, empty, so it can still be asked for its size;
// the three corners go because nothing else uses them.
TEST_F(GkPolyDeleteWhole, DeletingATrianglesLoopTakesItsVertices)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(1000, brep->DeletePolyLoop(face->GetOuterLoop()));
    EXPECT_EQ(0u, face->GetSize());
    EXPECT_EQ(0u, CountVertices());
}

// Loops longer than the deletion's list on the stack: the list grows and
// every edge and corner still goes, by loop or by face.
TEST_F(GkPolyDeleteWhole, DeletingALongLoopTakesAllItsEdgesAndVertices)
{
    for (int byFace = 0; byFace < 2; ++byFace) {
        SCOPED_TRACE(byFace ? "face" : "loop");
        delete brep;
        NewBrep();
        std::vector<GkVector3d> corners;
        // The step is 2 pi / 100, so the 100 corners go round the circle once without repeating
        // the first.
        for (int i = 0; i < 100; ++i)
            corners.push_back({std::cos(i * 0.0628318530717958), std::sin(i * 0.0628318530717958), 0.0});
        GkPolyFace* face = Polygon(corners);
        ASSERT_EQ(100u, Edges(face).size());
        ASSERT_EQ(100u, CountVertices());
        // After DeletePolyFace the face pointer is not used again and the model's face count is
        // checked instead; after DeletePolyLoop the face remains and must be empty.
        if (byFace) {
            ASSERT_EQ(1000, brep->DeletePolyFace(face));
            EXPECT_EQ(0u, CountFaces());
        } else {
            ASSERT_EQ(1000, brep->DeletePolyLoop(face->GetOuterLoop()));
            EXPECT_EQ(0u, face->GetSize());
        }
        EXPECT_EQ(0u, CountVertices());
    }
}

// A face of a closed box: its edges go, the neighbours' edges across them
// are left lamina, and the corners stay for the neighbours; deleting the
// faces one after another then empties the model.
TEST_F(GkPolyDeleteWhole, DeletingBoxFacesLeavesTheNeighboursLamina)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    ASSERT_EQ(1000, brep->ValidateCounts(6, 24, 8, 0, 24, 0, 1, 1));
    GkPolyFace* face = brep->GetFirstPolyFace();
    std::vector<GkPolyEdge*> across;
    // The partners are gathered before the deletion, while the face's edges still exist to lead to
    // them.
    for (GkPolyEdge* e : Edges(face))
        across.push_back(e->GetRadial());
    ASSERT_EQ(1000, brep->DeletePolyFace(face));
    // 24 - 4 = 20 directed edges remain. Four of them have lost their partner, 16 are still glued,
    // and the 8 corners are each held by two other faces.
    EXPECT_EQ(1000, brep->ValidateCounts(5, 20, 8, 4, 16, 0, 1, 1));
    EXPECT_EQ(1000, brep->ValidatePointers());
    for (GkPolyEdge* r : across)
        EXPECT_TRUE(r->IsLamina());
    for (size_t k = 1; k < 6; ++k) {
        ASSERT_EQ(1000, brep->DeletePolyFace(brep->GetFirstPolyFace()));
        // One face went before the loop, so after pass k there are 6 - k - 1 left: 4 for k = 1 and
        // 0 for k = 5.
        EXPECT_EQ(6 - k - 1, CountFaces());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    EXPECT_EQ(0u, CountVertices());
}

TEST_F(GkPolyDeleteWhole, AMovedBoxCornerIsRefittedToItsThreePlanes)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkPolyVertex* corner = vertices[6]; // (1, 1, 1)
    // The corner is pushed off the three faces that meet in it. The refit has to use their planes
    // from before the move, x = 1, y = 1 and z = 1, whose common point is (1, 1, 1) again.
    corner->SetPoint({1.01, 0.98, 1.02});
    EXPECT_EQ(1000, corner->UpdateMovedVertex(1, 0));
    EXPECT_NEAR(0.0, (corner->GetPoint() - GkVector3d(1, 1, 1)).Length(), 1e-12);
    // A vertex without edges has nothing to refit.
    GkPolyVertex* lonely = new (brep) GkPolyVertex({5, 5, 5}, 1e-6);
    brep->AddVertex(lonely);
    EXPECT_EQ(1000, lonely->UpdateMovedVertex(1, 1));
}

// A triangle with a vertex inserted in one side, as sewing splits one: its
// apex moved onto the line of the other three marks the face collapsed;
// moved back, the face is whole again with its own plane.
TEST_F(GkPolyDeleteWhole, AVertexMovedBackOutOfACollapseRestoresTheFace)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    // The fourth edge runs from the last corner back to the first, so its start is the apex.
    GkPolyVertex* corner = Edges(face)[3]->GetStartVertex();
    ASSERT_EQ(GkVector3d(1, 1, 0), corner->GetPoint());
    // With the apex at (0.5, 0, 0) the four corners lie on y = 0 and the face has no area.
    // SetPoint moves the point, and the update after it brings the face's collapsed mark and plane
    // into line, so the two calls go together after each move.
    corner->SetPoint({0.5, 0, 0});
    ASSERT_EQ(1000, corner->UpdateMovedVertex(0, 0));
    ASSERT_EQ(1, face->IsDegenerate(0));
    corner->SetPoint({1, 1, 0});
    ASSERT_EQ(1000, corner->UpdateMovedVertex(0, 0));
    EXPECT_EQ(0, face->IsDegenerate(0));
    EXPECT_NEAR(0.0, (face->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A corner moved onto the line of a triangle's other two corners marks the
// triangle collapsed; the refit onto the neighbouring quad's plane then lifts
// it off that line, and the triangle has its plane again.
TEST_F(GkPolyDeleteWhole, ARefitOffTheLineRestoresTheCollapsedFace)
{
    NewBrep();
    BuildGluedSolid({"quad and triangle",
                     {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 4, 2}},
                     {{0, 1, 2, 3}, {2, 1, 4}}});
    GkPolyFace* quad = FaceWithEdgeCount(4);
    GkPolyFace* triangle = FaceWithEdgeCount(3);
    ASSERT_TRUE(quad && triangle);
    GkPolyVertex* corner = nullptr;
    // The vertex is shared with the quad, so moving it disturbs both faces and the refit has the
    // quad's plane to work with.
    for (GkPolyEdge* e : Edges(triangle))
        if (e->GetStartPoint() == GkVector3d(2, 2, 0))
            corner = e->GetStartVertex();
    ASSERT_TRUE(corner);
    // (2, 2, 1) is the midpoint of (2, 0, 0) and (2, 4, 2), so the triangle is flat at this
    // moment. The quad's plane z = 0 brings the corner back to (2, 2, 0), and the corner order
    // then gives a normal along -x.
    corner->SetPoint({2, 2, 1});
    ASSERT_EQ(1000, corner->UpdateMovedVertex(1, 0));
    EXPECT_NEAR(0.0, (corner->GetPoint() - GkVector3d(2, 2, 0)).Length(), 1e-15);
    EXPECT_EQ(0, triangle->IsDegenerate(0));
    EXPECT_NEAR(0.0, (triangle->GetNormal(0, 0) - GkVector3d(-1, 0, 0)).Length(), 1e-15);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(GkPolyDeleteWhole, PointsSegmentsAndPlanesAgainstTheCubesFaces)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    // Each face holds its own centre and none of the others'.
    for (unsigned long i = 0; i < 6; ++i) {
        // The centre of the opposite face lies straight above or below this one's, so a test that
        // ignored the distance from the plane would wrongly count it as inside.
        for (unsigned long k = 0; k < 6; ++k) {
            int inside = -1;
            ASSERT_EQ(1000, faces[i]->PointInPolygon(faces[k]->GetPoint(0), inside, 1));
            EXPECT_EQ(i == k ? 1 : 0, inside) << i << " " << k;
        }
    }
    GkPolyFace* bottom = faces[0]; // z = 0, normal -z
    GkPolyFace* top = faces[1];
    // Directions at a bottom edge: into the face, out of it.
    GkPolyEdge* edge = Edges(bottom)[0];
    // From the middle of the edge to the centre of the face: a direction in the face's plane that
    // points inward, and outward once negated.
    const GkVector3d toCentre = bottom->GetPoint(0) - 0.5 * (edge->GetStartPoint() + edge->GetEndPoint());
    int inside = -1;
    EXPECT_EQ(1000, bottom->EdgeLineSegOnClassify(edge, toCentre, inside));
    EXPECT_EQ(1, inside);
    EXPECT_EQ(1000, bottom->EdgeLineSegOnClassify(edge, -1.0 * toCentre, inside));
    EXPECT_EQ(0, inside);
    // A segment across the bottom crosses two edges; one of no length nothing.
    GkTA<GkVector3d> points(ctx);
    GkTA<GkPolyEdge*> crossed(ctx);
    EXPECT_EQ(1000, bottom->IntersectSegment({-1, 0.5, 0}, {2, 0.5, 0}, 1e-9, points, crossed, nullptr));
    EXPECT_EQ(2u, points.GetSize());
    // The arrays from the call before are passed again. The count going from 2 to 0 shows that the
    // call clears the points before it fills them.
    EXPECT_EQ(1000, bottom->IntersectSegment({0.5, 0.5, 0}, {0.5, 0.5, 0}, 1e-9, points, crossed, nullptr));
    EXPECT_EQ(0u, points.GetSize());
    // A segment from a corner across the face: the touch at the corner is dropped.
    EXPECT_EQ(1000, bottom->IntersectSegment({0, 0, 0}, {2, 1, 0}, 1e-9, points, crossed, nullptr));
    // What remains is the point where the segment leaves the square, (1, 0.5, 0).
    EXPECT_EQ(1u, points.GetSize());
    // Parallel planes have no common line; neighbours meet along their edge.
    GkVector3d point, vector;
    EXPECT_EQ(1001, bottom->IntersectWithPolyFace(*top, point, vector));
    EXPECT_EQ(1000, bottom->IntersectWithPolyFace(*faces[2], point, vector));
    // The length of the dot product with the x axis equals the vector's own length just when the
    // two are parallel, so the check holds for either sign and any length of the line's direction.
    EXPECT_NEAR(0.0, std::fabs(vector.Dot(GkVector3d(1, 0, 0))) - vector.Length(), 1e-9);
    // Coincidence: top and bottom are parallel but a unit apart.
    int coincident = -1;
    double deviation = -1.0;
    EXPECT_EQ(1000, bottom->CoincidenceCheck(*top, 1e-6, coincident, deviation));
    EXPECT_EQ(0, coincident);
    // This square runs the other way round from the bottom, with its normal along +z, and must
    // still count as coincident.
    GkPolyFace* copy = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(1000, bottom->CoincidenceCheck(*copy, 1e-6, coincident, deviation));
    EXPECT_EQ(1, coincident);
    EXPECT_EQ(0.0, deviation);
}

TEST_F(GkPolyDeleteWhole, WholeModelMeasuresAndChecks)
{
    NewBrep();
    {
        ReportCapture capture;
        double area = -1.0;
        // Starts away from zero so that the check shows the failing call resets it.
        GkVector3d centroid(1, 1, 1);
        EXPECT_EQ(1001, brep->ComputeAreaCentroid(area, centroid));
        EXPECT_EQ(GkVector3d(0, 0, 0), centroid);
        EXPECT_EQ(nullptr, brep->GetFirstPolyFace());
        EXPECT_EQ(1, capture.Count(1006));
        capture.Clear();
        EXPECT_EQ(1000, brep->ValidatePointers());
        // Position 0 means that the captured text begins with this line, which is why the earlier
        // report is cleared first.
        EXPECT_EQ(0u, capture.Text().find("Validating\n"));
        EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 0, 0));
    }
    BuildGluedSolid(UnitBoxTriangles());
    double area = 0.0;
    GkVector3d centroid;
    ASSERT_EQ(1000, brep->ComputeAreaCentroid(area, centroid));
    EXPECT_NEAR(6.0, area, 1e-14);
    EXPECT_NEAR(0.0, (centroid - GkVector3d(0.5, 0.5, 0.5)).Length(), 1e-14);
    EXPECT_EQ(1000, brep->ValidateCounts(12, 36, 8, 0, 36, 0, 1, 1));
    {
        ReportCapture capture;
        // 1 + 35 still adds up to the 36 edges, so the mismatch must be found in the split between
        // lamina and glued edges.
        EXPECT_EQ(1001, brep->ValidateCounts(12, 36, 8, 1, 35, 0, 1, 1));
    }
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkPolyEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    brep->GetLaminaPolyEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());

    // A copy keeps every count and passes the checks.
    GkPolyBrep* copy = new (ctx) GkPolyBrep(*brep);
    EXPECT_EQ(1000, copy->ValidateCounts(12, 36, 8, 0, 36, 0, 1, 1));
    EXPECT_EQ(1000, copy->ValidatePointers());
    // The original is read again below, so deleting the copy must leave its elements untouched.
    delete copy;

    // Duplicates are lamina with vertices of their own.
    GkPolyBrep* target = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    GkTA<GkPolyFace*> two(ctx);
    two.Add(faces[0]);
    two.Add(faces[1]);
    EXPECT_EQ(1000, brep->SimpleMerge(two, target));
    // Two triangles with nothing joined between them: 2 x 3 = 6 vertices and 6 edges, none of them
    // glued.
    EXPECT_EQ(1000, target->ValidateCounts(2, 6, 6, 6, 0, 0, 1, 1));
    delete target;
}

TEST_F(GkPolyDeleteWhole, ToleranceSettersAcceptAnyValueFromZero)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    GkPolyEdge* edge = Edges(face)[0];
    GkPolyVertex* vertex = edge->GetStartVertex();
    ReportCapture capture;
    vertex->SetTolerance(0.0);
    edge->SetTolerance(0.0);
    // From a tolerance of zero a factor would allow no rise at all, so 0.5 is taken and nothing is
    // reported.
    vertex->SetTolerance(0.5);
    edge->SetTolerance(0.5);
    EXPECT_EQ(0.5, vertex->GetTolerance());
    EXPECT_EQ(0.5, edge->GetTolerance());
    EXPECT_EQ(0, capture.Count(1001));
    // Otherwise the 1000-times rule holds.
    vertex->SetTolerance(1e-4);
    edge->SetTolerance(1e-4);
    // The limit from 1e-4 is 1000 x 1e-4 = 0.1, so 0.2 is refused. Each setter keeps its old value
    // and reports once, which makes the two reports counted below.
    vertex->SetTolerance(0.2);
    edge->SetTolerance(0.2);
    EXPECT_EQ(1e-4, vertex->GetTolerance());
    EXPECT_EQ(1e-4, edge->GetTolerance());
    EXPECT_EQ(2, capture.Count(1001));
    // The B-rep's setter raises what it can and goes on past a refusal.
    brep->SetTolerance(1.0);
    EXPECT_EQ(1.0, brep->GetTolerance());
    EXPECT_EQ(1e-4, edge->GetTolerance());
    EXPECT_EQ(1.0, face->GetTolerance());
}

TEST_F(GkPolyDeleteWhole, FillingATriangularHoleGluesAllSixEdges)
{
    NewBrep();
    PolySolid open = UnitTetrahedron();
    // Without its last face the solid has 9 directed edges, 3 of them lamina; the fill adds 3
    // more, which gives the 12 glued edges checked at the end.
    open.faces.pop_back();
    BuildGluedSolid(open);
    GkTA<GkPolyEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    ASSERT_EQ(3u, lamina.GetSize());
    // The rim as a chain, each edge ending where the next starts.
    GkTA<GkPolyEdge*> chain(ctx);
    chain.Add(lamina[0]);
    // The lamina edges may come in any order, so the list is gone through again until the chain is
    // full. If the successors stand as 0, 2, 1, the first pass adds edge 2 and the second adds
    // edge 1. The size is tested inside as well because one pass can add two edges. The loop ends
    // because the rim is a closed ring of three.
    while (chain.GetSize() < 3) {
        for (unsigned long i = 0; i < 3; ++i)
            if (lamina[i]->GetStartVertex() == chain[chain.GetSize() - 1]->GetEndVertex() &&
                chain.GetSize() < 3 && lamina[i] != chain[0])
                chain.Add(lamina[i]);
    }
    GkPolyFace* face = nullptr;
    ASSERT_EQ(1000, brep->FillPlanarHole(nullptr, chain, face));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(4u, CountVertices());
    EXPECT_TRUE(AllManifold());
    EXPECT_EQ(1u, brep->GetSize());
    EXPECT_EQ(1000, brep->ValidateCounts(4, 12, 4, 0, 12, 0, 1, 1));
    EXPECT_NEAR(0.0, (face->GetNormal(0, 0) - GkVector3d(1, 1, 1) / std::sqrt(3.0)).Length(), 1e-12);
}


TEST_F(GkPolyDeleteWhole, MovedFacesRejoinOnSharedVerticesInTheTarget)
{
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy ? "CopyFaces" : "MoveFaces");
        delete brep;
        NewBrep();
        BuildGluedSolid(UnitBoxQuads());
        GkPolyBrep* target = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        // Opposite sides first: they share nothing until their neighbours come.
        GkTA<GkPolyFace*> order(ctx);
        for (unsigned long i : {0, 1, 2, 4, 3, 5})
            order.Add(faces[i]);
        // Both calls are held to the same outcome, including a source left empty: CopyFaces too
        // takes the faces out of brep.
        ASSERT_EQ(1000, copy ? brep->CopyFaces(order, target) : brep->MoveFaces(order, target));
        // Had the corners not been rejoined, six quads would bring 6 x 4 = 24 vertices instead of
        // 8, and their edges would be lamina.
        EXPECT_EQ(1000, target->ValidateCounts(6, 24, 8, 0, 24, 0, 1, 1));
        EXPECT_EQ(1000, target->ValidatePointers());
        EXPECT_EQ(1000, brep->ValidateCounts(0, 0, 0, 0, 0, 0, 0, 0));
        delete target;
    }
}

} // namespace
