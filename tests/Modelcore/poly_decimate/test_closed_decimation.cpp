// A closed manifold in gives a closed manifold out: decimated spheres and
// tori keep every segment in exactly two faces, one shell, their genus and
// their volume; and the manifold test sees the fins a bad collapse leaves.

#include "DecimateFixture.h"

#include <map>
#include <random>

namespace {

// A grid of rings by sectors on a sphere (closed by two poles) or a torus
// (periodic both ways), the points jittered radially so that costs tie
// nowhere and the collapse order is an irregular one.
PolySolid NoisyMesh(bool torus, int rings, int sectors)
{
    PolySolid s{torus ? "torus" : "sphere", {}, {}};
    const double pi = 3.141592653589793;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    if (torus) {
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sectors; ++j) {
                const double u = 2 * pi * i / rings, v = 2 * pi * j / sectors;
                const double r = 0.4 + noise(random);
                s.points.push_back(
                    {(1 + r * std::cos(v)) * std::cos(u), (1 + r * std::cos(v)) * std::sin(u), r * std::sin(v)});
            }
        auto at = [&](int i, int j) { return (i % rings) * sectors + (j % sectors); };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sectors; ++j) {
                s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        return s;
    }
    s = LatLongSphere(rings, sectors);
    for (size_t i = 1; i + 1 < s.points.size(); ++i)
        s.points[i] = s.points[i] * (1 + noise(random));
    return s;
}

// What a closed mesh is, counted from the faces' loops alone (not from the
// radial links, which a faulty collapse can leave looking sound).
struct MeshCounts {
    unsigned long faces = 0, vertices = 0, segments = 0;
    unsigned long badSegments = 0; // not used exactly once in each direction
    unsigned long shells = 0;
    double volume = 0;
    long Euler() const { return (long)vertices - (long)segments + (long)faces; }
};

MeshCounts Count(GkPolyBrep* brep, GkContext& ctx)
{
    MeshCounts m;
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    m.faces = faces.GetSize();
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    m.vertices = vertices.GetSize();
    std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, std::vector<unsigned long>> uses; // faces, signed by direction
    std::map<GkPolyFace*, unsigned long> index;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        index[faces[i]] = i;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(ctx);
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyVertex* a = edges[k]->GetStartVertex();
            GkPolyVertex* b = edges[k]->GetEndVertex();
            // A fan from the first corner; the mesh is all triangles here.
            if (k >= 1 && k + 1 < edges.GetSize())
                m.volume += edges[0]->GetStartPoint().Dot(a->GetPoint() * b->GetPoint()) / 6.0;
            uses[a < b ? std::make_pair(a, b) : std::make_pair(b, a)].push_back(2 * i + (a < b ? 0 : 1));
        }
    }
    std::vector<unsigned long> parent(faces.GetSize());
    for (unsigned long i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto root = [&](unsigned long i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    m.segments = uses.size();
    for (const auto& u : uses) {
        if (u.second.size() != 2 || (u.second[0] & 1) == (u.second[1] & 1)) {
            ++m.badSegments;
            continue;
        }
        parent[root(u.second[0] / 2)] = root(u.second[1] / 2);
    }
    for (unsigned long i = 0; i < parent.size(); ++i)
        m.shells += root(i) == i ? 1 : 0;
    return m;
}

using ClosedDecimation = DecimateTest;

TEST_F(ClosedDecimation, SpheresAndToriStayClosedManifolds)
{
    struct Case {
        bool torus;
        int rings, sectors; // about 2 * rings * sectors triangles
        double ratio;       // of the vertices collapsed
        double volumeTolerance;
    } cases[] = {
        {false, 70, 70, 0.9, 0.01}, {false, 70, 70, 0.99, 0.10}, {false, 50, 100, 0.9, 0.01},
        {true, 70, 70, 0.9, 0.01},  {true, 70, 70, 0.99, 0.10},  {true, 100, 50, 0.9, 0.01},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.torus ? "torus " : "sphere ") + std::to_string(c.rings) + "x" +
                                 std::to_string(c.sectors) + " ratio " + std::to_string(c.ratio);
        delete brep;
        NewBrep();
        brep->SetTolerance(1e-9);
        BuildGluedSolid(NoisyMesh(c.torus, c.rings, c.sectors));
        const MeshCounts before = Count(brep, ctx);
        ASSERT_EQ(0u, before.badSegments) << what;
        GkPolyDecimate decimator(brep, c.ratio, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1)) << what;
        const MeshCounts after = Count(brep, ctx);
        EXPECT_LT(after.faces, before.faces / 5) << what;
        EXPECT_EQ(0u, after.badSegments) << what;
        EXPECT_EQ(1u, after.shells) << what;
        EXPECT_EQ(before.Euler(), after.Euler()) << what;
        EXPECT_NEAR(before.volume, after.volume, c.volumeTolerance * before.volume) << what;
        GkTA<GkPolyFace*> bad(ctx);
        EXPECT_TRUE(brep->IsManifoldSolid(bad)) << what;
        EXPECT_EQ(1000, brep->ValidatePointers()) << what;
    }
}

// Every edge of a tetrahedron joins two vertices whose other faces stand on
// the same far side: any collapse would leave two triangles back to back.
// No other test refuses them (the common neighbours are exactly the far
// corners, and the merged point lies inside), so the run must leave it as
// it is, closed.
TEST_F(ClosedDecimation, ATetrahedronKeepsAllItsEdges)
{
    delete brep;
    NewBrep();
    brep->SetTolerance(1e-9);
    BuildGluedSolid(PolySolid{"tetrahedron",
                              {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
                              {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}}});
    const MeshCounts before = Count(brep, ctx);
    ASSERT_EQ(4u, before.faces);
    ASSERT_EQ(0u, before.badSegments);
    GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    const MeshCounts after = Count(brep, ctx);
    EXPECT_EQ(4u, after.faces);
    EXPECT_EQ(4u, after.vertices);
    EXPECT_EQ(0u, after.badSegments);
    EXPECT_DOUBLE_EQ(before.volume, after.volume);
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_TRUE(brep->IsManifoldSolid(bad));
}

TEST_F(ClosedDecimation, TheManifoldTestSeesAFin)
{
    // Two triangles back to back on the same three vertices: each of their
    // radial rings is a sound pair, yet the pair encloses nothing. Alone it
    // is a fin; sewn onto an octahedron's corner it also puts four faces on
    // the segments it shares.
    struct Case {
        const char* name;
        bool withSolid;
    } cases[] = {{"alone", false}, {"on a solid", true}};
    for (const Case& c : cases) {
        delete brep;
        NewBrep();
        PolySolid s = c.withSolid ? UnitOctahedron() : PolySolid{"fin", {}, {}};
        if (!c.withSolid)
            s.points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        s.faces.push_back({0, 1, 2});
        s.faces.push_back({0, 2, 1});
        BuildSolid(s);
        // Pair every face's edges: the fin's with each other, the solid's
        // with each other, even where the two share a segment.
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, GkPolyEdge*> open[2];
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            const int part = i + 2 >= faces.GetSize() ? 1 : 0;
            for (GkPolyEdge* e : Edges(faces[i])) {
                auto back = open[part].find({e->GetEndVertex(), e->GetStartVertex()});
                if (back != open[part].end()) {
                    brep->GlueSimple(back->second, e);
                    open[part].erase(back);
                } else {
                    open[part][{e->GetStartVertex(), e->GetEndVertex()}] = e;
                }
            }
        }
        ASSERT_TRUE(AllManifold()) << c.name;
        ASSERT_EQ(1000, brep->ValidatePointers()) << c.name;
        GkTA<GkPolyFace*> bad(ctx);
        EXPECT_FALSE(brep->IsManifoldSolid(bad)) << c.name;
        EXPECT_GE(bad.GetSize(), 2u) << c.name;
    }
    // The octahedron alone is a manifold solid.
    delete brep;
    NewBrep();
    BuildGluedSolid(UnitOctahedron());
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_TRUE(brep->IsManifoldSolid(bad));
    EXPECT_EQ(0u, bad.GetSize());
}

TEST_F(ClosedDecimation, TheOtherModesKeepClosedMeshesClosedToo)
{
    // The measured decimation and the collapse of short edges on the same
    // kind of meshes: whatever they remove, a closed manifold remains.
    struct Case {
        bool measured, torus;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.measured ? "measured " : "short edges ") + (c.torus ? "torus" : "sphere");
        ReleaseAndDelete();
        NewBrep();
        brep->SetTolerance(1e-9);
        BuildGluedSolid(NoisyMesh(c.torus, 50, 50));
        const MeshCounts before = Count(brep, ctx);
        GkPolyDecimate decimator(brep, 0.9, c.measured ? 0.05 : 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, c.measured ? decimator.DoMeasuredDecimation()
                                   : decimator.DoMinimumEdgeLengthDecimation(0.2, 0.0))
            << what;
        const MeshCounts after = Count(brep, ctx);
        EXPECT_LT(after.faces, before.faces / 4) << what;
        EXPECT_EQ(0u, after.badSegments) << what;
        EXPECT_EQ(1u, after.shells) << what;
        EXPECT_EQ(before.Euler(), after.Euler()) << what;
        GkTA<GkPolyFace*> bad(ctx);
        EXPECT_TRUE(brep->IsManifoldSolid(bad)) << what;
        EXPECT_EQ(1000, brep->ValidatePointers()) << what;
    }
}

} // namespace
