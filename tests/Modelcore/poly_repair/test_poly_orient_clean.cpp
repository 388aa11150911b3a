// Oriented sewing of soups with flipped faces, mesh cleanup, hole filling
// and the manifold test.

#include "support/GkPolyFixtures.h"

#include <gtest/gtest.h>

namespace {

// Gives each test one context and one brep, built by NewBrep, and measures a result through the
// signed volume of its faces. The tests fill the brep from a polyfix mesh, run a sewing or repair
// call on it and then compare counts, volume and pointers with the mesh they started from. In
// these tests 1000 is the status of a call that worked, while some queries and the hole filler
// answer 1 or 0 instead.
class PolyRepair : public ::testing::Test {
protected:
    // Elements start on mark-2 generation 0, the context's first: a fresh
    // generation, as callers start one, leaves no edge exempt from repair.
    PolyRepair() : ctx{1000, 200, 200, 200} { ctx.NewMark2(); }
    // The body runs before the members are destroyed, so the brep goes while the context it was
    // allocated in still lives. A test that never called NewBrep deletes a null pointer, which
    // does nothing.
    ~PolyRepair() override { delete brep; }

    // Overwrites the pointer without freeing what it held, so a test that wants a second brep must
    // delete the first one itself.
    GkPolyBrep* NewBrep(double tolerance = 1e-6)
    {
        brep = new (ctx) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
        return brep;
    }

    // The volume the faces enclose, positive when they face outward.
    double Volume() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyFaces(faces);
        double v = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            // The array is reused from face to face, so this counts on GetPolyEdges replacing the
            // contents instead of appending to them.
            faces[i]->GetPolyEdges(edges);
            const GkVector3d a = edges[0]->GetStartPoint();
            // Fans the face from its first corner and adds the signed tetrahedra to the origin;
            // the star between two vectors is the cross product. A quad gives two terms, corners
            // 0,1,2 and 0,2,3. The sum is independent of where the origin lies only when the faces
            // close up.
            for (unsigned long k = 1; k + 1 < edges.GetSize(); ++k)
                v += a.Dot(edges[k]->GetStartPoint() * edges[k + 1]->GetStartPoint()) / 6.0;
        }
        return v;
    }

    // Takes the mesh by value, so the caller's copy stays whole as the reference. The faces after
    // the erased one move down by one index, and the points are kept.
    static polyfix::Mesh Without(polyfix::Mesh mesh, size_t face)
    {
        mesh.faces.erase(mesh.faces.begin() + (long)face);
        return mesh;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

// One soup to sew: the mesh gives the expected result, and flipEvery is handed on to the soup
// builder unchanged.
struct OrientCase {
    const char* name;
    polyfix::Mesh mesh;
    int flipEvery;
};

class PolyOrientedSew : public PolyRepair, public ::testing::WithParamInterface<OrientCase> {};

TEST_P(PolyOrientedSew, SoupComesOutClosedAndOutward)
{
    const OrientCase& c = GetParam();
    NewBrep();
    polyfix::SoupOptions options;
    options.seed = 17;
    options.flipEvery = c.flipEvery;
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, c.mesh, options));
    // The 99 makes sure that the 0 expected below was written by OrientedSew and is not a leftover
    // start value.
    unsigned long glued = 0, open = 99;
    ASSERT_EQ(1000, brep->OrientedSew(1e-6, 1, glued, open, 0, 0, nullptr));
    EXPECT_EQ(0UL, open);
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    // Each face has its own edge along a shared side, so a side joined properly counts as two
    // manifold edges. Equal numbers mean that no edge is left without a partner.
    EXPECT_EQ(n.edges, n.manifold);
    // The soup gives each face its own corners, so a tetrahedron starts with 12 vertices and must
    // come down to the 4 points of its mesh.
    EXPECT_EQ(c.mesh.points.size(), n.vertices);
    EXPECT_EQ(1UL, n.shells);
    EXPECT_EQ(1000, brep->ValidatePointers());
    const double expected = polyfix::MeshVolume(c.mesh);
    // The volume is signed, so this also checks the direction: a unit cube left facing inward
    // would give -1 instead of 1 and fail, even though it is closed.
    EXPECT_NEAR(expected, Volume(), 1e-9 * expected);
}

// The last argument names each instance after its case. GoogleTest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, PolyOrientedSew,
                         ::testing::Values(OrientCase{"cube_some_flipped", polyfix::TriangleCube(2.0), 3},
                                           OrientCase{"cube_all_inward", polyfix::TriangleCube(), 1},
                                           OrientCase{"sphere_some_flipped", polyfix::Sphere(100), 2},
                                           OrientCase{"torus_some_flipped", polyfix::Torus(98), 4},
                                           OrientCase{"tetrahedron_in_order", polyfix::Tetrahedron(), 0}),
                         [](const ::testing::TestParamInfo<OrientCase>& info) { return std::string(info.param.name); });

TEST_F(PolyRepair, SeparatePiecesEndInTheirOwnRegions)
{
    NewBrep();
    polyfix::Mesh two = polyfix::TriangleCube();
    const polyfix::Mesh far = polyfix::Tetrahedron();
    // Must be read before the points are appended: it is the index at which the first point of the
    // second piece will land.
    const int base = (int)two.points.size();
    for (const GkVector3d& p : far.points)
        two.points.push_back(p + GkVector3d(5, 0, 0));
    // Copies each face because its indices are rewritten; with a base of 8, tetrahedron corner 0
    // becomes point 8 of the joint mesh.
    for (std::vector<int> f : far.faces) {
        for (int& k : f)
            k += base;
        two.faces.push_back(f);
    }
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, two));
    unsigned long glued = 0, open = 99;
    ASSERT_EQ(1000, brep->OrientedSew(1e-6, 0, glued, open, 0, 0, nullptr));
    // Counts glued pairs, not edges: 12 triangles have 36 edges, which make 18 pairs, and the 4 of
    // the tetrahedron add 6.
    EXPECT_EQ(24UL, glued);
    EXPECT_EQ(0UL, open);
    GkTA<GkPolyRegion*> regions(ctx);
    brep->GetPolyRegions(regions);
    EXPECT_EQ(2UL, regions.GetSize());
}

TEST_F(PolyRepair, ClosedMeshPassesCleanupUnchanged)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildShared(brep, polyfix::Sphere(80)));
    unsigned long glued = 0, open = 0;
    // BuildShared shares the vertices but leaves the edges unglued, so the mesh is sewn first. The
    // reference counts are taken after that, which leaves the cleanup as the only step between the
    // two counts.
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 1, glued, open, 0, 0, nullptr));
    const polyfix::Counts before = polyfix::Count(brep, ctx);
    EXPECT_EQ(1000, brep->CleanSolidMesh());
    const polyfix::Counts after = polyfix::Count(brep, ctx);
    EXPECT_EQ(before.faces, after.faces);
    EXPECT_EQ(before.edges, after.edges);
    EXPECT_EQ(before.vertices, after.vertices);
}

TEST_F(PolyRepair, FixTriangulationCutsQuadsAndDropsInvalidFaces)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, polyfix::QuadCube()));
    unsigned long triangulated = 0;
    ASSERT_EQ(1000, brep->FixTriangulation(triangulated));
    // The count is of faces that were cut, not of triangles made: 6 quads are reported and 12
    // triangles remain.
    EXPECT_EQ(6UL, triangulated);
    EXPECT_EQ(12UL, polyfix::Count(brep, ctx).faces);
}

// The mesh is stored whole, and missing is the index of the face left out when the soup is built,
// so the same mesh supplies the expected counts and volume.
struct HoleCase {
    const char* name;
    polyfix::Mesh mesh;
    size_t missing;
};

class PolyCleanHoles : public PolyRepair, public ::testing::WithParamInterface<HoleCase> {};

// A soup with one triangle missing is sewn, and the cleanup fills the hole
// back to a closed manifold with the original counts.
TEST_P(PolyCleanHoles, HoleIsFilled)
{
    const HoleCase& c = GetParam();
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, Without(c.mesh, c.missing)));
    unsigned long glued = 0, open = 0;
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 0, glued, open, 0, 0, nullptr));
    // The hole shows up as the three edges of the neighbouring triangles that lost their partner.
    ASSERT_EQ(3UL, open);
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_EQ(0, brep->IsManifoldSolid(bad));
    // The faces reported are the ones bordering the hole, one for each open edge. The same array
    // is passed again after the filling and must then come back empty.
    EXPECT_EQ(3UL, bad.GetSize());
    ASSERT_EQ(1000, brep->CleanSolidMesh());
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(c.mesh.faces.size(), n.faces);
    EXPECT_EQ(c.mesh.points.size(), n.vertices);
    EXPECT_EQ(n.edges, n.manifold);
    EXPECT_EQ(1, brep->IsManifoldSolid(bad));
    EXPECT_EQ(0UL, bad.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    const double expected = polyfix::MeshVolume(c.mesh);
    EXPECT_NEAR(expected, Volume(), 1e-9 * std::fabs(expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PolyCleanHoles,
                         ::testing::Values(HoleCase{"cube", polyfix::TriangleCube(), 4},
                                           HoleCase{"sphere", polyfix::Sphere(100), 30},
                                           HoleCase{"torus", polyfix::Torus(98), 11}),
                         [](const ::testing::TestParamInfo<HoleCase>& info) { return std::string(info.param.name); });

TEST_F(PolyRepair, LaminaLoopOfAnInnerHole)
{
    NewBrep();
    // The 3 by 3 sheet without one triangle of its middle square.
    ASSERT_EQ(1000, polyfix::BuildShared(brep, Without(polyfix::SquareSheet(3), 8)));
    unsigned long glued = 0, open = 0;
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 1, glued, open, 0, 0, nullptr));
    GkTA<GkPolyEdge*> pool(ctx), chain(ctx);
    // Without a start edge the search finds nothing and leaves the chain empty.
    EXPECT_EQ(0, GkPolyBrep::FindLaminaLoop(pool, nullptr, chain));
    EXPECT_EQ(0UL, chain.GetSize());
    brep->GetLaminaEdges(pool);
    // Twelve edges lie on the outer border, three on each side of the sheet, and three surround
    // the missing triangle.
    ASSERT_EQ(15UL, pool.GetSize());
    // The inner edges are those off the border of the unit square.
    GkPolyEdge* inner = nullptr;
    for (unsigned long i = 0; i < pool.GetSize() && !inner; ++i) {
        const GkVector3d m = (pool[i]->GetStartPoint() + pool[i]->GetEndPoint()) * 0.5;
        // A border edge has its midpoint at 0 or 1 in x or y, while the edges of the hole have
        // theirs within the middle square, so the margin of 0.01 separates them clearly.
        if (m.x > 0.01 && m.x < 0.99 && m.y > 0.01 && m.y < 0.99)
            inner = pool[i];
    }
    ASSERT_NE(nullptr, inner);
    ASSERT_EQ(1, GkPolyBrep::FindLaminaLoop(pool, inner, chain));
    ASSERT_EQ(3UL, chain.GetSize());
    // The chain starts with the edge given and runs head to tail; the last edge must end where the
    // first one starts.
    EXPECT_EQ(inner, chain[0]);
    EXPECT_EQ(chain[0]->GetEndVertex(), chain[1]->GetStartVertex());
    EXPECT_EQ(chain[2]->GetEndVertex(), chain[0]->GetStartVertex());
    EXPECT_EQ(1, brep->FillLaminaHole(chain));
    EXPECT_EQ(18UL, polyfix::Count(brep, ctx).faces);
    // The ring is spanned now: a second fill refuses it.
    EXPECT_EQ(0, brep->FillLaminaHole(chain));
    EXPECT_EQ(18UL, polyfix::Count(brep, ctx).faces);
    GkTA<GkPolyEdge*> two(ctx);
    two.Add(chain[0]);
    two.Add(chain[1]);
    EXPECT_EQ(0, brep->FillLaminaHole(two));
}

TEST_F(PolyRepair, ManifoldTestOnClosedAndOpenBoxes)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildShared(brep, Without(polyfix::QuadCube(), 1)));
    unsigned long glued = 0, open = 0;
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 1, glued, open, 0, 0, nullptr));
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_EQ(0, brep->IsManifoldSolid(bad));
    // The four sides next to the missing face each have an open edge. The face opposite has all
    // its partners and is not reported.
    EXPECT_EQ(4UL, bad.GetSize());
    // The face pointers still in bad die with this brep; they are not read again before the next
    // IsManifoldSolid call refills the array.
    delete brep;
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildShared(brep, polyfix::QuadCube()));
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 1, glued, open, 0, 0, nullptr));
    EXPECT_EQ(1, brep->IsManifoldSolid(bad));
    EXPECT_EQ(0UL, bad.GetSize());
}

TEST_F(PolyRepair, BadNormalsUnglueAndDeleteFoldedPair)
{
    NewBrep();
    // Two triangles on one edge, the second folded back onto the first's
    // plane from the other side, glued although their normals disagree.
    ASSERT_EQ(1000, polyfix::BuildShared(brep, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 0}},
                                               {{0, 1, 2}, {3, 2, 1}}}));
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* a = nullptr;
    GkPolyEdge* b = nullptr;
    // Looks for two edges running between the same two vertices in opposite directions. Comparing
    // pointers works because BuildShared makes one vertex for each point; here only the side from
    // point 1 to point 2 matches.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (unsigned long k = 0; k < edges.GetSize(); ++k)
            if (edges[i]->GetStartVertex() == edges[k]->GetEndVertex() &&
                edges[i]->GetEndVertex() == edges[k]->GetStartVertex() && !a) {
                a = edges[i];
                b = edges[k];
            }
    ASSERT_NE(nullptr, a);
    brep->GlueSimple(a, b);
    unsigned long deleted = 0;
    brep->RemoveFacesWithBadNormals(deleted);
    EXPECT_EQ(2UL, deleted);
    EXPECT_EQ(0UL, polyfix::Count(brep, ctx).faces);
}

TEST_F(PolyRepair, CombineVerticesOfSeparateShellsMovesTheEdges)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                                   {{0, 1, 2}, {1, 3, 4}}}));
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkPolyVertex* kept = nullptr;
    GkPolyVertex* other = nullptr;
    // The conditional picks the variable to assign: the first vertex found at the point becomes
    // kept, a later one other.
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if ((vertices[i]->GetPoint() - GkVector3d(1, 0, 0)).Length() == 0.0)
            (kept ? other : kept) = vertices[i];
    ASSERT_NE(nullptr, other);
    GkTA<GkPolyEdge*> edges(ctx);
    GkTA<GkPolyFace*> faces(ctx);
    ASSERT_EQ(1000, brep->CombineCoincidentVertices(kept, other, edges, faces));
    // No edge joins the two vertices, so nothing is collapsed and nothing reported; the six soup
    // vertices become five.
    EXPECT_EQ(0UL, edges.GetSize());
    EXPECT_EQ(5UL, polyfix::Count(brep, ctx).vertices);
    GkTA<GkPolyEdge*> ring(ctx);
    kept->GetStartingPolyEdges(ring);
    // One edge from each triangle now starts at the kept vertex, which shows that the other
    // vertex's edge was moved over.
    EXPECT_EQ(2UL, ring.GetSize());
    EXPECT_EQ(GkVector3d(1, 0, 0), kept->GetPoint());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(PolyRepair, CombineVerticesJoinedByOppositeLaminaEdges)
{
    NewBrep();
    // Two triangles whose shared side was made twice, the second copy of
    // its end 1e-9 away: the edges between those two vertices are glued and
    // collapsed.
    ASSERT_EQ(1000, polyfix::BuildShared(brep, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                               {{0, 1, 2}, {2, 1, 3}}}));
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkTA<GkPolyEdge*> between(ctx);
    // Both directions are found: 1 to 2 in the first triangle and 2 to 1 in the second. No other
    // pair of points here has two edges, so this also confirms that the vertices come in mesh
    // order.
    ASSERT_EQ(1000, vertices[1]->FindPolyEdgesBetween(vertices[2], between));
    EXPECT_EQ(2UL, between.GetSize());
    GkTA<GkPolyEdge*> edges(ctx);
    GkTA<GkPolyFace*> faces(ctx);
    // The two points are the square root of 2 apart, and the call still merges them: it acts on
    // the vertices it is handed. Each triangle loses one side, so both edges and both faces are
    // reported.
    ASSERT_EQ(1000, brep->CombineCoincidentVertices(vertices[1], vertices[2], edges, faces));
    EXPECT_EQ(2UL, edges.GetSize());
    EXPECT_EQ(2UL, faces.GetSize());
    EXPECT_EQ(3UL, polyfix::Count(brep, ctx).vertices);
}

} // namespace

namespace {

// A closed shell of two triangles back to back is folded flat: it goes
// entirely, with its region; the largest shell stays.
TEST_F(PolyRepair, DegenerateRemovalDropsFlatExtraShell)
{
    NewBrep();
    polyfix::Mesh both = polyfix::TriangleCube();
    const int base = (int)both.points.size();
    for (const GkVector3d& p : {GkVector3d(5, 0, 0), GkVector3d(6, 0, 0), GkVector3d(5, 1, 0)})
        both.points.push_back(p);
    both.faces.push_back({base, base + 1, base + 2});
    // The same three corners in the opposite order, so each edge of one triangle has a partner
    // running back in the other and the pair can close without a border.
    both.faces.push_back({base, base + 2, base + 1});
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, both));
    unsigned long glued = 0, open = 0;
    double angle = -1.0; // folded pairs glued too
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 0, glued, open, 0, 0, &angle));
    ASSERT_EQ(0UL, open);
    // Confirms that the flat pair became a shell of its own before the removal runs; otherwise the
    // single shell found afterwards would prove nothing.
    ASSERT_EQ(2UL, polyfix::Count(brep, ctx).shells);
    ASSERT_EQ(1000, brep->RemoveDegenerateFaces());
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(1UL, n.shells);
    EXPECT_EQ(12UL, n.faces);
    GkTA<GkPolyRegion*> regions(ctx);
    brep->GetPolyRegions(regions);
    EXPECT_EQ(1UL, regions.GetSize());
}

} // namespace
