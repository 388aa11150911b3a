// Facet tools and meshes over a real topology store: boxes,
// orientation, shells from triangles and the mended slope ties.

#include "TopologyFixtures.h"

#include "QxTopology.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace topology_test;

namespace {

QxFacet Tri(unsigned int a, unsigned int b, unsigned int c)
{
    QxFacet f = {};
    f.p_vertices[0] = a;
    f.p_vertices[1] = b;
    f.p_vertices[2] = c;
    return f;
}

QxStdVector<QxFacet*> List(std::vector<QxFacet>& facets)
{
    QxStdVector<QxFacet*> list;
    for (QxFacet& f : facets)
        list.push_back(&f);
    return list;
}

// The unit corner tetrahedron: 0 origin, 1 on x, 2 on y, 3 on z.
void AddTetrahedronVertices(QxSpxSolidComponents& store)
{
    point const corners[4] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)};
    for (point const& c : corners) {
        std::uint32_t index = 0;
        ASSERT_EQ(1000, store.AddVertex(c, index));
    }
}

// Its four faces, each facing out of the body.
std::vector<QxFacet> OutwardTetrahedron()
{
    return {Tri(0, 2, 1), Tri(0, 3, 2), Tri(0, 1, 3), Tri(1, 2, 3)};
}

long IsCorrect(QxSpxSolidComponents& store, std::vector<QxFacet>& facets, bool& correct)
{
    QxStdVector<QxFacet*> list = List(facets);
    QxFacetTools tools;
    return tools.IsOrientationCorrect(store, list, correct);
}

TEST(QxSpxMeshStore, TetrahedronMeshBoxAndSharedVertices)
{
    QxSpxSolidComponents store;
    QxSpxMesh mesh(store);
    point const corners[4] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)};
    for (QxFacet const& f : OutwardTetrahedron()) {
        QxStdVector<point> points;
        for (int k = 0; k < 3; ++k)
            points.push_back(corners[f.p_vertices[k]]);
        ASSERT_EQ(1000, mesh.AddFacet(points, 1e-9));
    }
    EXPECT_EQ(4u, store.GetNumberVertices()); // corners reused through the tolerance
    ASSERT_EQ(4u, mesh.GetFacets().size());
    EXPECT_EQ(3u, mesh.GetFacets()[3]->p_vertices.size());
    minmaxbox box;
    ASSERT_EQ(1000, mesh.GetMinMaxBox(box));
    ExpectBox(box, 0, 1, 0, 1, 0, 1, 1e-12);

    // Two points within the tolerance name one vertex.
    QxStdVector<point> close;
    close.push_back(P(2, 2, 2));
    close.push_back(P(2, 2, 2 + 1e-7));
    close.push_back(P(3, 2, 2));
    ASSERT_EQ(1000, mesh.AddFacet(close, 1e-6));
    QxSpxMeshFacet const* last = mesh.GetFacets()[4];
    EXPECT_EQ(last->p_vertices[0], last->p_vertices[1]);
    EXPECT_NE(last->p_vertices[0], last->p_vertices[2]);
    ASSERT_EQ(1000, mesh.GetMinMaxBox(box));
    ExpectBox(box, 0, 3, 0, 2, 0, 2, 1e-12);

    // Lists grow to the store's vertex count at least.
    ASSERT_EQ(1000, mesh.SetVertexNormal(0, P(0, 0, 1)));
    EXPECT_EQ(store.GetNumberVertices(), mesh.CountNormals());

    // Moving the mesh leaves the store others share where it was.
    double const rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 shift(rotation, 10, 0, 0);
    ASSERT_EQ(1000, mesh.Transform(&shift.matrix));
    ASSERT_EQ(1000, mesh.GetMinMaxBox(box));
    ExpectBox(box, 10, 13, 0, 2, 0, 2, 1e-12);
    EXPECT_NE(store, mesh.GetComponents());
    neutral_test::ExpectPoint(P(0, 1, 0), store.GetVertex(1)); // the second corner added, unmoved

    // A facet naming no store vertex: 1006, the box untouched.
    QxStdVector<unsigned int> stray;
    stray.push_back(999);
    ASSERT_EQ(1000, mesh.AddFacet(stray));
    ReportCapture capture;
    box.xmin = 7.0;
    EXPECT_EQ(1006, mesh.GetMinMaxBox(box));
    EXPECT_EQ(7.0, box.xmin);
}

TEST(QxSpxMeshStore, OrientationCheckAndAFlippedFacetMadeToAgree)
{
    QxSpxSolidComponents store;
    AddTetrahedronVertices(store);
    std::vector<QxFacet> facets = OutwardTetrahedron();
    bool correct = false;
    ASSERT_EQ(1000, IsCorrect(store, facets, correct));
    EXPECT_TRUE(correct);

    for (QxFacet& f : facets)
        f.SwitchOrientation();
    ASSERT_EQ(1000, IsCorrect(store, facets, correct));
    EXPECT_FALSE(correct);
    for (QxFacet& f : facets)
        f.SwitchOrientation();

    facets[2].SwitchOrientation();
    QxStdVector<QxFacet*> list = List(facets);
    QxFacetTools tools;
    ASSERT_EQ(1000, tools.MakeOrientationsAgree(list));
    std::vector<QxFacet> const outward = OutwardTetrahedron();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(outward[2].p_vertices[k], facets[2].p_vertices[k]);
    ASSERT_EQ(1000, IsCorrect(store, facets, correct));
    EXPECT_TRUE(correct);

    ReportCapture capture;
    std::vector<QxFacet> none;
    EXPECT_EQ(1005, IsCorrect(store, none, correct));
}

TEST(QxSpxMeshStore, MakeShellGivesAClosedShellOfFourFaces)
{
    QxSpxSolidComponents store;
    AddTetrahedronVertices(store);
    std::vector<QxFacet> facets = OutwardTetrahedron();
    facets[1].p_has_face_number = true;
    facets[1].p_face_number = 42;
    facets[0].p_edges[0] = 77; // stale codes are cleared first
    QxStdVector<QxFacet*> list = List(facets);
    QxFacetTools tools;
    QxSpxShell* shell = nullptr;
    ASSERT_EQ(1000, tools.MakeShell(store, list, 0, 4, shell));
    QxStdAutoPtr<QxSpxShell> held(shell);
    ASSERT_NE(nullptr, shell);
    EXPECT_EQ(4u, shell->CountFaces());
    EXPECT_TRUE(shell->IsClosed());
    EXPECT_TRUE(shell->IsManifold());
    EXPECT_EQ(6u, store.GetNumberEdges());
    EXPECT_EQ(4u, store.GetNumberFaces());
    QxSpxSolidFace const* numbered = store.GetFace(shell->GetFaces()[1].first);
    ASSERT_NE(nullptr, numbered);
    QxSpxFaceNumberProperty const* number = FindAttribute<QxSpxFaceNumberProperty>(numbered->p_attributes.get());
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(42, number->GetFaceNumber());
    QxSpxSolidFace const* plain = store.GetFace(shell->GetFaces()[0].first);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, FindAttribute<QxSpxFaceNumberProperty>(plain->p_attributes.get()));
}

// Mended: a facet outside the range sharing sides with the range is found
// only after the range's own neighbours, so the range still closes.
TEST(QxSpxMeshStore, MakeShellSearchesTheRangeFirst)
{
    QxSpxSolidComponents store;
    AddTetrahedronVertices(store);
    std::vector<QxFacet> facets = OutwardTetrahedron();
    facets.insert(facets.begin(), Tri(0, 1, 2)); // outside the range, first in the vector
    QxStdVector<QxFacet*> list = List(facets);
    QxFacetTools tools;
    QxSpxShell* shell = nullptr;
    ASSERT_EQ(1000, tools.MakeShell(store, list, 1, 5, shell));
    QxStdAutoPtr<QxSpxShell> held(shell);
    EXPECT_TRUE(shell->IsClosed());
    EXPECT_EQ(6u, store.GetNumberEdges());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0, facets[0].p_edges[k]);
}

TEST(QxSpxMeshStore, MakeShellRefusals)
{
    ReportCapture capture;
    {
        QxSpxSolidComponents store;
        AddTetrahedronVertices(store);
        std::vector<QxFacet> facets = {Tri(0, 1, 2), Tri(0, 1, 3)}; // side 0 -> 1 run twice
        QxStdVector<QxFacet*> list = List(facets);
        QxFacetTools tools;
        QxSpxShell* shell = nullptr;
        EXPECT_EQ(1001, tools.MakeShell(store, list, 0, 2, shell));
        EXPECT_EQ(nullptr, shell);
        EXPECT_EQ(1001, tools.MakeShell(store, list, 1, 3, shell));
        EXPECT_EQ(1001, tools.MakeShell(store, list, 2, 1, shell));
    }
    {
        // One triangle: an open shell with three edges.
        QxSpxSolidComponents store;
        AddTetrahedronVertices(store);
        std::vector<QxFacet> facets = {Tri(0, 1, 2)};
        QxStdVector<QxFacet*> list = List(facets);
        QxFacetTools tools;
        QxSpxShell* shell = nullptr;
        ASSERT_EQ(1000, tools.MakeShell(store, list, 0, 1, shell));
        QxStdAutoPtr<QxSpxShell> held(shell);
        EXPECT_FALSE(shell->IsClosed());
        EXPECT_EQ(3u, store.GetNumberEdges());
    }
}

// The leftmost facet decides; ties on least x go to the smaller slope
// |dx / dy| from the midpoint of the other corners. Mended: 0/0 is 0 and
// x/0 is infinity (the choice was undefined).
TEST(QxSpxMeshStore, LeastXTiesAndTheMendedSlopes)
{
    QxSpxSolidComponents store;
    point const corners[] = {P(0, 0, 0),  P(0, 1, 0),  P(0, -1, 1), // A: dx 0, dy 0 -> slope 0, faces +x
                             P(1, 1, 1),  P(1, -1, 1),               // B: dx 1, dy 0 -> infinity, faces +x
                             P(1, 3, -1)};                           // C: with 0 and 3: slope 0.5, faces -x
    for (point const& c : corners) {
        std::uint32_t index = 0;
        ASSERT_EQ(1000, store.AddVertex(c, index));
    }
    QxFacet const a = Tri(0, 1, 2), b = Tri(0, 3, 4), c = Tri(0, 3, 5);
    bool correct = false;
    std::vector<QxFacet> one = {c};
    ASSERT_EQ(1000, IsCorrect(store, one, correct));
    EXPECT_TRUE(correct);
    one = {a};
    ASSERT_EQ(1000, IsCorrect(store, one, correct));
    EXPECT_FALSE(correct);
    one = {b};
    ASSERT_EQ(1000, IsCorrect(store, one, correct));
    EXPECT_FALSE(correct);

    std::vector<QxFacet> ca = {c, a}; // 0/0 gives 0: A wins over 0.5
    ASSERT_EQ(1000, IsCorrect(store, ca, correct));
    EXPECT_FALSE(correct);
    std::vector<QxFacet> bc = {b, c}; // x/0 gives infinity: C wins although B comes first
    ASSERT_EQ(1000, IsCorrect(store, bc, correct));
    EXPECT_TRUE(correct);
    std::vector<QxFacet> ba = {b, a}; // 0 beats infinity
    ASSERT_EQ(1000, IsCorrect(store, ba, correct));
    EXPECT_FALSE(correct);
    std::vector<QxFacet> ac = {a, c};
    ASSERT_EQ(1000, IsCorrect(store, ac, correct));
    EXPECT_FALSE(correct);
}

} // namespace
