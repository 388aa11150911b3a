/*
 * Checks how triangles are turned to agree and how a facet mesh keeps its values, without filling
 * a vertex store: facets carry bare indices, so agreement is judged from index order alone. Each
 * orientation test builds facets by value, passes pointers to them through one helper and reads
 * the reordered indices back from the same vector. The mesh test takes one mesh through a fixed
 * sequence, and its later expectations rest on values set earlier.
 */
#include "TopologyFixtures.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace topology_test;
using neutral_test::ExpectPoint;
using neutral_test::Matrix4;

namespace {

QxFacet Tri(unsigned int a, unsigned int b, unsigned int c)
{
    QxFacet f = {};
    f.p_vertices[0] = a;
    f.p_vertices[1] = b;
    f.p_vertices[2] = c;
    return f;
}

// True when the side a -> b is run by exactly one facet one way and one the other.
bool SidesOpposed(std::vector<QxFacet> const& facets)
{
    for (QxFacet const& f : facets)
        for (int k = 0; k < 3; ++k) {
            // The modulo closes the triangle: for k = 2 the side runs from the last corner back to
            // the first.
            unsigned int a = f.p_vertices[k], b = f.p_vertices[(k + 1) % 3];
            int same = 0;
            for (QxFacet const& g : facets)
                for (int j = 0; j < 3; ++j)
                    if (g.p_vertices[j] == a && g.p_vertices[(j + 1) % 3] == b)
                        ++same;
            if (same != 1)
                return false;
        }
    return true;
}

long Agree(std::vector<QxFacet>& facets)
{
    // The list points into the caller's vector, so flips show up there and the vector must not
    // grow meanwhile.
    QxStdVector<QxFacet*> list;
    for (QxFacet& f : facets)
        list.push_back(&f);
    QxFacetTools tools;
    return tools.MakeOrientationsAgree(list);
}

TEST(QxFacetTools, SecondTriangleRunningTheSideTheSameWayIsFlipped)
{
    std::vector<QxFacet> facets = {Tri(0, 1, 2), Tri(0, 1, 3)};
    ASSERT_EQ(1000, Agree(facets));
    EXPECT_TRUE(facets[0].p_settled);
    EXPECT_TRUE(facets[1].p_settled);
    EXPECT_EQ(0u, facets[0].p_vertices[0]); // the first keeps its orientation
    // A flip swaps the first and last index: (0, 1, 3) becomes (3, 1, 0), which runs 1 -> 0
    // against the first facet's 0 -> 1.
    EXPECT_EQ(3u, facets[1].p_vertices[0]);
    EXPECT_EQ(0u, facets[1].p_vertices[2]);
}

TEST(QxFacetTools, TetrahedronEndsWithEverySideOpposed)
{
    std::vector<QxFacet> facets = {Tri(0, 1, 2), Tri(0, 1, 3), Tri(1, 2, 3), Tri(0, 2, 3)};
    ASSERT_EQ(1000, Agree(facets));
    // The six sides belong to two facets each, so twelve directed runs that all differ mean
    // opposed pairs.
    EXPECT_TRUE(SidesOpposed(facets));
}

TEST(QxFacetTools, DisconnectedAndConflictingFacetsAreRefused)
{
    ReportCapture capture;
    std::vector<QxFacet> apart = {Tri(0, 1, 2), Tri(3, 4, 5)};
    EXPECT_EQ(1001, Agree(apart));
    // A Moebius-like strip: the band 0-1-2-3-4-5 closed with a half twist.
    std::vector<QxFacet> strip = {Tri(0, 1, 2), Tri(1, 3, 2), Tri(2, 3, 4), Tri(3, 5, 4), Tri(4, 5, 1),
                                  Tri(5, 0, 1)};
    // Neighbours agree along the strip until the last facet runs 0 -> 1 just as the first does;
    // flipping it would break its agreement over side 5-1.
    EXPECT_EQ(1001, Agree(strip));
    std::vector<QxFacet> none;
    EXPECT_EQ(1005, Agree(none));
}

TEST(QxSpxMesh, FacetsNormalsAndTextureCoordinates)
{
    // Braces are needed: with parentheses this would declare a function.
    QxSpxMesh mesh{QxSpxSolidComponents()};
    EXPECT_EQ(15, mesh.GetMajorType());
    minmaxbox box;
    box.xmin = box.xmax = box.ymin = box.ymax = box.zmin = box.zmax = 9.0;
    ASSERT_EQ(1000, mesh.GetMinMaxBox(box));
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0); // an empty mesh has the zero box

    ASSERT_EQ(1000, mesh.SetTextureCoordinate(10, 0.25, 0.75));
    // Writing index 10 grows the list to 11; skipped entries and indices past the end both read as
    // 1e50.
    EXPECT_EQ(11u, mesh.CountTextureCoordinates());
    ExpectPoint(P(1e50, 1e50, 0), mesh.GetTextureCoordinate(5));
    ExpectPoint(P(0.25, 0.75, 0), mesh.GetTextureCoordinate(10));
    ExpectPoint(P(1e50, 1e50, 0), mesh.GetTextureCoordinate(99));
    ExpectPoint(P(0, 0, 0), mesh.GetVertexNormal(3));
    ASSERT_EQ(1000, mesh.SetVertexNormal(2, P(1, 0, 0)));
    EXPECT_EQ(3u, mesh.CountNormals());
    ExpectPoint(P(1, 0, 0), mesh.GetVertexNormal(2));

    // Normals turn with the rotation part only.
    double const rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    Matrix4 turn(rotation, 5, 5, 5);
    ASSERT_EQ(1000, mesh.Transform(&turn.matrix));
    // The quarter turn takes (1, 0, 0) to (0, 1, 0); with the shift of 5 it would be (5, 6, 5).
    ExpectPoint(P(0, 1, 0), mesh.GetVertexNormal(2));

    QxStdVector<unsigned int> quad;
    for (unsigned int i : {0u, 1u, 2u, 3u})
        quad.push_back(i);
    ASSERT_EQ(1000, mesh.AddFacet(quad));
    mesh.AddAttribute(NewName("m"));
    QxSpxMesh* copy = nullptr;
    ASSERT_EQ(1000, mesh.MakeCopy(copy));
    QxStdAutoPtr<QxSpxMesh> held(copy);
    ASSERT_EQ(1u, copy->GetFacets().size());
    EXPECT_EQ(4u, copy->GetFacets()[0]->p_vertices.size());
    EXPECT_NE(mesh.GetFacets()[0], copy->GetFacets()[0]);
    ExpectPoint(P(0.25, 0.75, 0), copy->GetTextureCoordinate(10));
    ExpectPoint(P(0, 1, 0), copy->GetVertexNormal(2));
    EXPECT_NE(nullptr, FindAttribute<QxSpxNameProperty>(copy->GetFirstAttribute()));
}

} // namespace
