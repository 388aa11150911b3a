// Sewing loose polygon faces into shells: gluing coincident edges, the
// opening-angle and orientation rules, short edges, T-junctions and the
// merging of open vertices.

#include "support/GkPolyFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PolySew : public ::testing::Test {
protected:
    PolySew() : ctx{1000, 200, 200, 200} {}
    ~PolySew() override { delete brep; }

public:
    GkPolyBrep* NewBrep(double tolerance = 1e-6)
    {
        brep = new (ctx) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
        return brep;
    }

    void Face(std::vector<GkVector3d> points)
    {
        GkTA<GkVector3d> list(ctx);
        for (const GkVector3d& p : points)
            list.Add(p);
        GkPolyFace* face = nullptr;
        ASSERT_EQ(1000, brep->CreatePoly(nullptr, list, face));
    }

    long Sew(double tolerance, int laminaOnly, int splitT, int pairsFirst, int triangulate, double* angle)
    {
        return brep->Sew(tolerance, laminaOnly, splitT, pairsFirst, glued, open, triangulate, 0, angle);
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
    unsigned long glued = 99, open = 99;
};

// Two unit triangles sharing the diagonal from (1,0,0) to (0,1,0), each on
// its own vertices; the second is rotated about the diagonal by `fold`
// radians away from flat (pi folds it back onto the first).
void TwoTriangles(PolySew& t, double fold, bool sameWay)
{
    const double c = std::cos(fold), s = std::sin(fold);
    // The first triangle's apex is (0,0,0); the second's lies across the
    // diagonal at (1,1,0) when flat, turned about the diagonal by fold.
    const GkVector3d mid(0.5, 0.5, 0.0), out(0.5, 0.5, 0.0);
    const GkVector3d apex = mid + out * c + GkVector3d(0, 0, std::sqrt(0.5)) * s;
    t.Face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    if (sameWay)
        t.Face({{1, 0, 0}, {0, 1, 0}, apex});
    else
        t.Face({{0, 1, 0}, {1, 0, 0}, apex});
}

struct GlueCase {
    const char* name;
    double fold;      // radians from flat
    bool sameWay;     // the shared edge runs the same way in both faces
    int laminaOnly;
    double angle;     // minimum opening angle in degrees, negative: none
    unsigned long glued, open;
};

class PolySewGlue : public PolySew, public ::testing::WithParamInterface<GlueCase> {};

TEST_P(PolySewGlue, PairOfTriangles)
{
    const GlueCase& c = GetParam();
    NewBrep();
    TwoTriangles(*this, c.fold, c.sameWay);
    double angle = c.angle;
    ASSERT_EQ(1000, Sew(1e-6, c.laminaOnly, 0, 0, 0, c.angle < 0 ? nullptr : &angle));
    EXPECT_EQ(c.glued, glued);
    EXPECT_EQ(c.open, open);
    EXPECT_EQ(2 * c.glued, polyfix::Count(brep, ctx).manifold);
    // A pair glued running the same way is not yet oriented: the validation
    // demands that manifold partners run opposite.
    if (!c.sameWay || !c.glued)
        EXPECT_EQ(1000, brep->ValidatePointers());
}

INSTANTIATE_TEST_SUITE_P(Cases, PolySewGlue,
                         ::testing::Values(GlueCase{"flat", 0.0, false, 1, -1, 1, 4},
                                           GlueCase{"bent", 1.0, false, 1, -1, 1, 4},
                                           GlueCase{"folded_flat", 3.141592653589793, false, 1, -1, 0, 6},
                                           GlueCase{"below_angle", 2.8, false, 1, 30.0, 0, 6},
                                           GlueCase{"above_angle", 2.0, false, 1, 30.0, 1, 4},
                                           GlueCase{"same_way_lamina_only", 0.0, true, 1, -1, 0, 6},
                                           GlueCase{"same_way_all_edges", 0.0, true, 0, -1, 1, 4}),
                         [](const ::testing::TestParamInfo<GlueCase>& info) { return std::string(info.param.name); });

TEST_F(PolySew, VertexPairsFirstClosesSharedMeshAtOnce)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildShared(brep, polyfix::TriangleCube()));
    ASSERT_EQ(36UL, polyfix::Count(brep, ctx).lamina);
    ASSERT_EQ(1000, Sew(1e-6, 1, 0, 1, 0, nullptr));
    EXPECT_EQ(18UL, glued);
    EXPECT_EQ(0UL, open);
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(36UL, n.manifold);
    EXPECT_EQ(8UL, n.vertices);
}

struct SoupCase {
    const char* name;
    polyfix::Mesh mesh;
    unsigned seed;
};

class PolySewSoup : public PolySew, public ::testing::WithParamInterface<SoupCase> {};

// Loose faces in any order sew back to one closed manifold shell with the
// mesh's own counts.
TEST_P(PolySewSoup, ClosesToManifold)
{
    const SoupCase& c = GetParam();
    NewBrep();
    polyfix::SoupOptions options;
    options.seed = c.seed;
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, c.mesh, options));
    ASSERT_EQ(1000, Sew(1e-6, 1, 0, 0, 0, nullptr));
    unsigned long directed = 0;
    for (const auto& f : c.mesh.faces)
        directed += f.size();
    EXPECT_EQ(directed / 2, glued);
    EXPECT_EQ(0UL, open);
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(c.mesh.points.size(), n.vertices);
    EXPECT_EQ(c.mesh.faces.size(), n.faces);
    EXPECT_EQ(directed, n.manifold);
    EXPECT_EQ(1UL, n.shells);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PolySewSoup,
                         ::testing::Values(SoupCase{"quad_cube", polyfix::QuadCube(), 7},
                                           SoupCase{"tetrahedron", polyfix::Tetrahedron(), 3},
                                           SoupCase{"sphere", polyfix::Sphere(120), 11},
                                           SoupCase{"torus", polyfix::Torus(128), 5}),
                         [](const ::testing::TestParamInfo<SoupCase>& info) { return std::string(info.param.name); });

TEST_F(PolySew, OpenSheetKeepsItsBorder)
{
    NewBrep();
    ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, polyfix::SquareSheet(3)));
    ASSERT_EQ(1000, Sew(1e-6, 1, 0, 0, 0, nullptr));
    // 3 by 3 squares of two triangles: 33 segments, 12 of them on the border.
    EXPECT_EQ(21UL, glued);
    EXPECT_EQ(12UL, open);
    EXPECT_EQ(16UL, polyfix::Count(brep, ctx).vertices);
}

// Many loose triangles, their shared sides' midpoints spread over many
// cells of the coincidence search and on their borders, with a few sides of
// a tolerance far above the others': every pair is found and glued.
TEST_F(PolySew, LargeSheetWithOutlyingTolerancesSewsEveryInnerPair)
{
    for (double outlier : {0.0, 5.0}) {
        SCOPED_TRACE(outlier);
        delete brep;
        NewBrep();
        ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, polyfix::SquareSheet(30)));
        if (outlier > 0.0) {
            GkTA<GkPolyEdge*> edges(ctx);
            brep->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); i += 97)
                edges[i]->SetTolerance(outlier);
        }
        ASSERT_EQ(1000, Sew(1e-6, 1, 0, 0, 0, nullptr));
        // 30 by 30 squares of two triangles: 2 * 30 * 31 + 900 segments,
        // 120 of them on the border.
        EXPECT_EQ(2640UL, glued);
        EXPECT_EQ(120UL, open);
        EXPECT_EQ(961UL, polyfix::Count(brep, ctx).vertices);
    }
}

TEST_F(PolySew, ShortEdgeCollapsesAndEmptiedTriangleGoes)
{
    NewBrep();
    // A quadrilateral with a 1e-4 side, and a sliver triangle on that side.
    Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - 1e-4, 1, 0}});
    Face({{1 - 1e-4, 1, 0}, {1, 1, 0}, {0.5, 2, 0}});
    ASSERT_EQ(1000, Sew(1e-3, 1, 0, 0, 0, nullptr));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    // The quad falls to a triangle, the sliver triangle to two edges and goes.
    EXPECT_EQ(1UL, n.faces);
    EXPECT_EQ(3UL, n.edges);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(PolySew, TJunctionsSplitThenGlue)
{
    NewBrep();
    // A long bottom edge from (0,0) to (3,0) touched by two faces whose
    // edges run (1,0)-(0,0)... each third of it is matched by one edge.
    Face({{0, 0, 0}, {3, 0, 0}, {1.5, 2, 0}});
    Face({{0, 0, 0}, {1, -1, 0}, {1, 0, 0}});
    Face({{1, 0, 0}, {2, -1, 0}, {2, 0, 0}});
    Face({{2, 0, 0}, {3, -1, 0}, {3, 0, 0}});
    ASSERT_EQ(1000, Sew(1e-6, 1, 1, 0, 0, nullptr));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    // The long edge became three, each glued to one small triangle.
    EXPECT_EQ(6UL, n.manifold);
    EXPECT_EQ(3UL, glued);
    EXPECT_EQ(n.lamina, open);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(PolySew, SplitNotMadeNearAnEnd)
{
    NewBrep();
    // The touching point lies within the long edge's tolerance of its start.
    Face({{0, 0, 0}, {3, 0, 0}, {1.5, 2, 0}});
    Face({{0, 0, 0}, {1, -1, 0}, {5e-7, 0, 0}});
    ASSERT_EQ(1000, Sew(1e-9, 1, 1, 0, 0, nullptr));
    EXPECT_EQ(6UL, polyfix::Count(brep, ctx).edges);
}

TEST_F(PolySew, OpenVerticesWithinToleranceMerge)
{
    NewBrep();
    // Two triangles touching at one corner, 1e-4 apart: no edge to glue.
    Face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Face({{1 + 1e-4, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    ASSERT_EQ(1000, Sew(1e-3, 1, 0, 0, 0, nullptr));
    EXPECT_EQ(0UL, glued);
    EXPECT_EQ(6UL, open);
    EXPECT_EQ(5UL, polyfix::Count(brep, ctx).vertices);
}

// Vertex tolerances as long as a triangle's sides: two sides of one triangle
// are never taken for one edge, so no corner is moved onto another and the
// triangle keeps its shape under both sewing forms.
TEST_F(PolySew, SidesOfOneTriangleNeverMatch)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> corners;
        int oriented;
    };
    // Tested against the side before it, the closing side matches it running
    // the same way in the first triangle and the opposite way in the second.
    const std::vector<GkVector3d> sameWay = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const std::vector<GkVector3d> opposite = {{0, 0, 0}, {1, 0, 0}, {1.2, 0.3, 0}};
    const Case cases[] = {
        {"same way, sewing", sameWay, 0},
        {"same way, oriented sewing", sameWay, 1},
        {"opposite, sewing", opposite, 0},
        {"opposite, oriented sewing", opposite, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(0.6);
        Face(c.corners);
        if (c.oriented)
            ASSERT_EQ(1000, brep->OrientedSew(1e-3, 1, glued, open, 0, 0, nullptr));
        else
            ASSERT_EQ(1000, Sew(1e-3, 1, 1, 0, 0, nullptr));
        EXPECT_EQ(0UL, glued);
        EXPECT_EQ(3UL, open);
        EXPECT_EQ(1000, brep->ValidatePointers());
        GkTA<GkPolyEdge*> sides(ctx);
        brep->GetPolyEdges(sides);
        GkOrTy orientation = 0;
        if (sides.GetSize() == 3)
            EXPECT_EQ(0, sides[2]->IsCoincidentWith(1e-3, sides[0], orientation, nullptr));
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        EXPECT_EQ(3UL, vertices.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_NE(c.corners.end(), std::find(c.corners.begin(), c.corners.end(), vertices[i]->GetPoint()));
    }
}

// A thin spike: the sides into and out of its tip (0,0,0) run back on each
// other within the vertex tolerance, and their far ends (10,0,0) and
// (10,0.2,0) are two corners of one face with a third corner between them.
// Folding the sides together, or merging the two open corners, would pinch
// the face onto one vertex twice: every form of sewing leaves it as it is.
TEST_F(PolySew, SidesOfASpikeAreNotFoldedTogether)
{
    struct Case {
        const char* name;
        int oriented;
        double tolerance; // 0.3 also reaches the merging of open vertices
    };
    const std::vector<GkVector3d> corners = {{0, 0, 0}, {10, 0, 0}, {11, 1, 0}, {10, 0.2, 0}};
    const Case cases[] = {
        {"sewing", 0, 1e-3},
        {"sewing, open vertices", 0, 0.3},
        {"oriented sewing", 1, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(0.3);
        Face(corners);
        if (c.oriented)
            ASSERT_EQ(1000, brep->OrientedSew(c.tolerance, 1, glued, open, 0, 0, nullptr));
        else
            ASSERT_EQ(1000, Sew(c.tolerance, 1, 1, 0, 0, nullptr));
        EXPECT_EQ(0UL, glued);
        EXPECT_EQ(4UL, open);
        EXPECT_EQ(1000, brep->ValidatePointers());
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        ASSERT_EQ(4UL, vertices.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_NE(corners.end(), std::find(corners.begin(), corners.end(), vertices[i]->GetPoint()));
    }
}

// Vertex tolerances or a sewing tolerance larger than a small face's height:
// a glue's snap, a merge of open vertices or a collapse of a short edge
// would move a corner of the face (0,0,0), (10,0,0), (5,0.2,0) onto the line
// of its long side, leaving a face without a plane. Every form leaves the
// face its shape and the model valid.
TEST_F(PolySew, NoMoveLaysAFaceFlat)
{
    struct Case {
        const char* name;
        polyfix::Mesh mesh;
        bool shared;      // one shell over shared vertices, else a soup
        double vertexTol; // the model's tolerance, given to its vertices
        double sewing;
        int oriented;
        int splitT;
        unsigned long faces, vertices;
    };
    const GkVector3d p0(0, 0, 0), p1(10, 0, 0), tip(5, 0.2, 0), foot(5, 0, 0);
    // A face whose edge from (5,0.125) to (10,0.25) the side from (10,0) to
    // the tip snaps onto: both ends move, onto one line with (0,0). Sewing
    // snaps the later edge of a pair, so that face comes first; oriented
    // sewing snaps the edges of the face it grows from, the first one.
    polyfix::Mesh snap;
    snap.points = {{5, 0.125, 0}, {10, 0.25, 0}, {7.5, 2, 0}, p0, p1, tip};
    snap.faces = {{0, 1, 2}, {3, 4, 5}};
    polyfix::Mesh snapGrown = snap;
    std::swap(snapGrown.faces[0], snapGrown.faces[1]);
    polyfix::Mesh merge; // an open corner at the foot, made before the face
    merge.points = {foot, {4, -3, 0}, {6, -3, 0}, p0, p1, tip};
    merge.faces = {{0, 1, 2}, {3, 4, 5}};
    polyfix::Mesh collapse; // a short edge from the foot to the shared tip
    collapse.points = {p0, p1, tip, foot, {5.1, 3, 1}};
    collapse.faces = {{0, 1, 2}, {3, 2, 4}};
    const Case cases[] = {
        {"glue, sewing", snap, false, 0.3, 1e-3, 0, 0, 2, 6},
        {"glue, oriented sewing", snapGrown, false, 0.3, 1e-3, 1, 0, 2, 6},
        {"open vertex merge", merge, false, 1e-6, 0.3, 0, 1, 2, 6},
        {"short edge collapse", collapse, true, 1e-6, 0.3, 0, 1, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(c.vertexTol);
        ASSERT_EQ(1000, c.shared ? polyfix::BuildShared(brep, c.mesh) : polyfix::BuildSoup(brep, ctx, c.mesh));
        if (c.oriented)
            ASSERT_EQ(1000, brep->OrientedSew(c.sewing, c.splitT, glued, open, 0, 0, nullptr));
        else
            ASSERT_EQ(1000, Sew(c.sewing, 1, c.splitT, 0, 0, nullptr));
        EXPECT_EQ(0UL, glued);
        const polyfix::Counts n = polyfix::Count(brep, ctx);
        EXPECT_EQ(c.faces, n.faces);
        EXPECT_EQ(c.vertices, n.vertices);
        EXPECT_EQ(1000, brep->ValidatePointers());
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            EXPECT_EQ(0, faces[i]->IsDegenerate(1));
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        int tips = 0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            tips += vertices[i]->GetPoint() == tip;
        EXPECT_EQ(1, tips);
    }
}

// A quadrilateral (0,0,0), (2.5,0,0), (10,0.1,0.25), (5,0.3,-0.35), not
// flat, and a triangle whose side from (5,0,0) to (10,0,0) lies within the
// vertex tolerances of the quadrilateral's side from (10,0.1,0.25) to
// (5,0.3,-0.35); the triangle's corner (5,0,0) has the wider tolerance
// 0.6. The coincidence test snaps that side onto the triangle's, which lays
// the quadrilateral flat, so the pair is passed over and the ends go back.
// The quadrilateral must get back its plane as it was, not one fitted while
// one end was back and the other still on the line, from which the other
// end lies farther than its tolerances.
TEST_F(PolySew, RefusedSnapLeavesFacePlanesAsTheyWere)
{
    struct Case {
        const char* name;
        int oriented;
    };
    const Case cases[] = {{"sewing", 0}, {"oriented sewing", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(0.3);
        polyfix::Mesh m;
        m.points = {{5, 0, 0}, {10, 0, 0}, {7.5, 2, 0}, {0, 0, 0}, {2.5, 0, 0}, {10, 0.1, 0.25}, {5, 0.3, -0.35}};
        // Sewing snaps the later edge of a pair, oriented sewing the edges
        // of the face it grows from, the first one.
        m.faces = {{0, 1, 2}, {3, 4, 5, 6}};
        if (c.oriented)
            std::swap(m.faces[0], m.faces[1]);
        ASSERT_EQ(1000, polyfix::BuildSoup(brep, ctx, m));
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        int widened = 0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if (vertices[i]->GetPoint() == m.points[0]) {
                vertices[i]->SetTolerance(0.6);
                ++widened;
            }
        ASSERT_EQ(1, widened);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(2UL, faces.GetSize());
        GkPolyFace* quad = faces[c.oriented ? 0 : 1];
        const GkVector3d normal = quad->GetNormal(0, 0), centre = quad->GetPoint(0);
        const double deviation = quad->GetMaxDeviation();
        ASSERT_EQ(1000, brep->ValidatePointers());
        if (c.oriented)
            ASSERT_EQ(1000, brep->OrientedSew(1e-3, 0, glued, open, 0, 0, nullptr));
        else
            ASSERT_EQ(1000, Sew(1e-3, 1, 0, 0, 0, nullptr));
        EXPECT_EQ(0UL, glued);
        EXPECT_EQ(7UL, open);
        EXPECT_EQ(2UL, polyfix::Count(brep, ctx).faces);
        EXPECT_EQ(normal, quad->GetNormal(0, 0));
        EXPECT_EQ(centre, quad->GetPoint(0));
        EXPECT_EQ(deviation, quad->GetMaxDeviation());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// Three triangles over shared corners: G (0,0,0), (4,0,0), (2,3,0); H,
// whose side from (0.1,-0.1,0) to (4.1,-0.1,0) runs the same way as G's
// from (0,0,0) to (4,0,0) and within the corner tolerances 0.3, its apex
// folded back over G; and F, which meets G only at (0,0,0), with its far
// side from (-3,-1,0) to (-1,-3,0) widened by hand to 0.9. The coincidence
// test snaps G's side onto H's, and the vertex update at (0,0,0) refits F,
// which sets all of F's sides to the model's 0.3. The pair is refused (same
// way, or too narrow an opening once H is turned over) and the ends go back:
// every side keeps the tolerance it had, F's far side included.
TEST_F(PolySew, RefusedSnapLeavesEveryEdgeToleranceAsItWas)
{
    struct Case {
        const char* name;
        int oriented;
    };
    const Case cases[] = {{"sewing", 0}, {"oriented sewing", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(0.3);
        polyfix::Mesh m;
        m.points = {{0, 0, 0},     {4, 0, 0},       {2, 3, 0},   {0.1, -0.1, 0},
                    {4.1, -0.1, 0}, {2, 2, 0.4}, {-3, -1, 0}, {-1, -3, 0}};
        // Sewing snaps the later edge of a pair, oriented sewing the edges
        // of the face it grows from, the first one.
        m.faces = {{3, 4, 5}, {0, 1, 2}, {0, 6, 7}};
        if (c.oriented)
            std::swap(m.faces[0], m.faces[1]);
        ASSERT_EQ(1000, polyfix::BuildShared(brep, m));
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        ASSERT_EQ(9UL, edges.GetSize());
        int widened = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetStartPoint() == m.points[6] && edges[i]->GetEndPoint() == m.points[7]) {
                edges[i]->SetTolerance(0.9);
                ++widened;
            }
        ASSERT_EQ(1, widened);
        std::vector<double> before;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            before.push_back(edges[i]->GetTolerance());
        ASSERT_EQ(1000, brep->ValidatePointers());
        double angle = 30.0;
        if (c.oriented)
            ASSERT_EQ(1000, brep->OrientedSew(1e-3, 0, glued, open, 0, 0, &angle));
        else
            ASSERT_EQ(1000, Sew(1e-3, 1, 0, 0, 0, &angle));
        EXPECT_EQ(0UL, glued);
        EXPECT_EQ(9UL, open);
        GkTA<GkPolyEdge*> after(ctx);
        brep->GetPolyEdges(after);
        ASSERT_EQ(edges.GetSize(), after.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(before[i], edges[i]->GetTolerance());
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// Three triangles on the edge from (0,0,0) to (10,0,0) in one radial ring:
// two run it the same way, the third back, and the third has a side shorter
// than a second, wider sewing. Its collapse takes that triangle away, and
// the two left must not stand as one manifold edge whose sides run alike:
// they are parted, each open.
TEST_F(PolySew, FaceTakenFromARingOfThreePartsTheSameWayPair)
{
    NewBrep();
    Face({{0, 0, 0}, {10, 0, 0}, {5, 5, 0}});
    Face({{0, 0, 0}, {10, 0, 0}, {5, 0, 5}});
    Face({{10, 0, 0}, {0, 0, 0}, {0, -0.01, -0.01}});
    ASSERT_EQ(1000, Sew(1e-6, 1, 0, 0, 0, nullptr));
    ASSERT_EQ(2UL, glued);
    ASSERT_EQ(3UL, polyfix::Count(brep, ctx).other);
    ASSERT_EQ(1000, brep->ValidatePointers());
    ASSERT_EQ(1000, Sew(0.1, 1, 0, 0, 0, nullptr));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(2UL, n.faces);
    EXPECT_EQ(0UL, n.manifold);
    EXPECT_EQ(0UL, n.other);
    EXPECT_EQ(6UL, n.lamina);
    EXPECT_EQ(6UL, open);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A face split at a T-junction is triangulated, and the triangulation first
// squeezes its side from (10,0) to (10,0.2), shorter than the face's
// tolerance, together with the triangle glued on that side. The triangle,
// left with two edges, goes; the squeezed edges, still listed by the
// T-junction pass, are not read after they are freed.
TEST_F(PolySew, TriangulatingASplitFaceTakesTheTriangleOnItsSqueezedSide)
{
    NewBrep(0.3);
    polyfix::Mesh m;
    m.points = {{0, 0, 0}, {10, 0, 0}, {10, 0.2, 0}, {5, 5, 0}, {11, 0.1, 0}, {6, 0, 0}, {3, 0, 0}, {4.5, -2, 0}};
    m.faces = {{0, 1, 2, 3}, {2, 1, 4}, {5, 6, 7}};
    ASSERT_EQ(1000, polyfix::BuildShared(brep, m));
    ASSERT_EQ(1000, Sew(1e-3, 1, 1, 0, 1, nullptr));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    // The quadrilateral in three triangles, the small one below.
    EXPECT_EQ(4UL, n.faces);
    EXPECT_EQ(6UL, n.manifold);
    EXPECT_EQ(6UL, n.lamina);
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkPolyFace*> faces(ctx);
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        EXPECT_EQ(3UL, edges.GetSize());
    }
}

// A needle (1,0,0), (1,0,1e6), (0,3,1) and a triangle whose side runs back
// over the needle's side from its tip (1,0,1e6) to 0.1 below it. The needle
// is split there and triangulated: the piece at the tip has its new corner
// 3e-7 off the line through the two far corners, farther than the
// tolerances but below the rounding at that length, so it has no plane and
// goes; the rest validates.
TEST_F(PolySew, SplitTriangulationDropsAPieceFlatOnALine)
{
    NewBrep(1e-9);
    Face({{1, 0, 0}, {1, 0, 1e6}, {0, 3, 1}});
    Face({{1, 0, 1e6}, {1, 0, 1e6 - 0.1}, {2, 0, 1e6 - 0.05}});
    ASSERT_EQ(1000, Sew(1e-3, 1, 1, 0, 1, nullptr));
    // The needle's other piece and the triangle, each with its three sides
    // open: the side at the tip went with the flat piece.
    EXPECT_EQ(0UL, glued);
    EXPECT_EQ(6UL, open);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(2UL, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_EQ(0, faces[i]->IsDegenerate(1));
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A triangle whose third corner sits on a second vertex at the end of its
// longest side, or nearer to it than the rounding of its coordinates, or
// nearer to the side's line than 1e-12 times a length above 1, has no
// plane. Far from the origin the foot of that corner on the side's line is
// rounded by far more than 1e-12; the face must still be
// called degenerate, so that the cleanup after sewing deletes it instead of
// leaving a face without a normal glued to its neighbour.
TEST_F(PolySew, CornerOnAnEndOfTheLongestSideIsDegenerateAtAnyScale)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        int degenerate;
    };
    const GkVector3d far(1.2707697497354171e+31, 4.5449756594228573e+30, 2.1039985115139816e-19);
    const GkVector3d end(-3.2124309882675143e+19, 4.5251447425093533e+30, 2.7415056752356164e-12);
    const Case cases[] = {
        {"far, third corner on the end", {far, end, end}, 1},
        {"far, third corner on the start", {far, end, far}, 1},
        {"near, third corner on the end", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}, 1},
        // 6e-10 from the end, far below the rounding of coordinates near 5e27.
        {"far, third corner by the end",
         {{1.49184298e-19, 1.35558979e-19, 4.54495178e+30},
          {9.5609983e-21, 4.68339427e+27, 7.45056347e-12},
          {2.10399851e-19, 4.68339427e+27, 5.83616766e-10}},
         1},
        {"near, third corner 1e-9 from the end", {{0, 0, 0}, {10, 0, 0}, {10, 1e-9, 0}}, 0},
        // 6e-10 from a side 8e31 long, along the side from its end.
        {"long, third corner by the line",
         {{1.3563128e-19, 7.68184639e+31, 5.83787518e-10},
          {2.10399851e-19, 4.68339427e+27, 5.83616766e-10},
          {1.76765633e-31, 1.07888329e-31, 7.96075358e-12}},
         1},
        {"long, third corner off the line", {{0, 0, 0}, {1e6, 0, 0}, {5e5, 2e-6, 0}}, 0},
        {"long, third corner by the line, unit coordinates", {{0, 0, 0}, {1e6, 0, 0}, {5e5, 5e-7, 0}}, 1},
        {"far, a proper triangle", {far, end, {0, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep(1e-6);
        polyfix::Mesh mesh;
        mesh.points = c.points;
        mesh.faces = {{0, 1, 2}};
        ASSERT_EQ(1000, polyfix::BuildShared(brep, mesh));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(1UL, faces.GetSize());
        // The normal's own collapse test gives the same answer.
        faces[0]->GetNormal(1, 0);
        EXPECT_EQ(c.degenerate, faces[0]->IsDegenerate(0));
        EXPECT_EQ(c.degenerate, faces[0]->IsDegenerate(1));
        EXPECT_EQ(c.degenerate, faces[0]->IsDegenerate(0));
    }
}

} // namespace
