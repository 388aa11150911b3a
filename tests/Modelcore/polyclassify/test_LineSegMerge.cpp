// Segments classified against a polygon square and merged into its mesh.

#include "poly_geom/PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include "GkLineSegClass.h"

#include <gtest/gtest.h>

namespace {

// Follows segments and points from classification against a unit square to their merge into its
// mesh. LineSegOnClassify fills a GkLineSegClass with the vertices, edges or face that each piece
// lies on, and MergeInterval or Merge then turns those classes into real mesh elements. Merging
// changes both the mesh and the class itself, which afterwards names the vertex or edge that was
// found or made. Each test starts from a new square, but steps within a test build on the mesh
// left by the steps before.
class SegmentOnSquare : public PolyGeomTest {
protected:
    void SetUp() override
    {
        NewBrep();
        face = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    }
    GkPolyEdge* EdgeFrom(const GkVector3d& p) const
    {
        // The edges are fetched anew on each call because merging can split them, which would
        // leave a list kept from SetUp incomplete.
        GkTA<GkPolyEdge*> list(ctx);
        face->GetPolyEdges(list);
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (list[i]->GetStartVertex()->GetPoint().DistanceBetween(p) < 1e-12)
                return list[i];
        return nullptr;
    }
    size_t CountFaces() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        return faces.GetSize();
    }
    GkPolyFace* face = nullptr;
};

TEST_F(SegmentOnSquare, PointClassMergeOntoVertexEdgeAndFace)
{
    GkPolyEdge* bottom = EdgeFrom({0, 0, 0});
    ASSERT_NE(nullptr, bottom);
    GkPolyVertex* corner = bottom->GetStartVertex();
    ASSERT_DOUBLE_EQ(1e-6, corner->GetTolerance());

    // Vertex: 1.3 times the distance when above the given tolerance.
    GkPolyPointClass onVertex;
    onVertex.SetPointClass(GK_POLY_POINT_ON_VERTEX);
    onVertex.SetObject(corner);
    // The point lies 1e-4 from the corner, above the 1e-6 passed in, so the tolerance becomes 1.3
    // * 1e-4 = 1.3e-4.
    EXPECT_EQ(1000, onVertex.Merge(GkVector3d(1e-4, 0, 0), 1e-6, nullptr));
    EXPECT_NEAR(1.3e-4, corner->GetTolerance(), 1e-18);
    // A raise beyond 1000 times is refused by the vertex and not passed on.
    {
        ReportCapture capture;
        // The point is about 1.414 away and would need a tolerance near 1.84, while 1000 times the
        // present 1.3e-4 is only 0.13. The vertex keeps its value and Merge still returns 1000, so
        // the refusal shows only in the report.
        EXPECT_EQ(1000, onVertex.Merge(GkVector3d(1, 1, 0), 1e-6, nullptr));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_NEAR(1.3e-4, corner->GetTolerance(), 1e-18);
    }

    // Edge near its end: the end vertex, nothing split.
    GkTA<GkPolyEdge*> split(ctx);
    GkPolyPointClass nearEnd;
    nearEnd.SetPointClass(GK_POLY_POINT_ON_EDGE);
    nearEnd.SetObject(bottom);
    // The point is 5e-5 from the corner, inside the 1.3e-4 it was raised to above although far
    // outside the 1e-6 passed here. Changing the order of these steps changes what this one meets.
    EXPECT_EQ(1000, nearEnd.Merge(GkVector3d(5e-5, 0, 0), 1e-6, &split));
    EXPECT_EQ(corner, nearEnd.GetObject());
    EXPECT_EQ(0u, split.GetSize());

    // Edge inside: split; the new vertex gets twice its distance from the point.
    GkPolyPointClass inside;
    inside.SetPointClass(GK_POLY_POINT_ON_EDGE);
    inside.SetObject(bottom);
    // The old edge remains as the first half and the second entry is the new edge that starts at
    // the new vertex. The point lies exactly on the edge, so twice its distance is 0 and the
    // vertex stays at 1e-6.
    ASSERT_EQ(1000, inside.Merge(GkVector3d(0.5, 0, 0), 1e-6, &split));
    ASSERT_EQ(2u, split.GetSize());
    EXPECT_EQ(bottom, split[0]);
    EXPECT_EQ(GK_POLY_POINT_ON_VERTEX, inside.GetPointClass());
    GkPolyVertex* middle = static_cast<GkPolyVertex*>(inside.GetObject());
    EXPECT_EQ(middle, split[1]->GetStartVertex());
    EXPECT_NEAR(0.0, middle->GetPoint().DistanceBetween(GkVector3d(0.5, 0, 0)), 1e-12);
    EXPECT_DOUBLE_EQ(1e-6, middle->GetTolerance());

    // Face: a single-vertex loop at the point.
    GkPolyPointClass onFace;
    onFace.SetPointClass(GK_POLY_POINT_ON_FACE);
    onFace.SetObject(face);
    ASSERT_EQ(1000, onFace.Merge(GkVector3d(0.5, 0.5, 0), 2e-6, nullptr));
    EXPECT_EQ(GK_POLY_POINT_ON_VERTEX, onFace.GetPointClass());
    EXPECT_DOUBLE_EQ(2e-6, static_cast<GkPolyVertex*>(onFace.GetObject())->GetTolerance());

    GkPolyPointClass unknown;
    ReportCapture capture;
    EXPECT_EQ(1001, unknown.Merge(GkVector3d(0, 0, 0), 1e-6, nullptr));
}

TEST_F(SegmentOnSquare, ClassifyingACrossingAndARunAlongAnEdge)
{
    // The segment runs from x = -1 to x = 2. It enters the square at x = 0, where t = 1/3, and
    // leaves at x = 1, where t = 2/3, which gives three pieces with only the middle one on the
    // face.
    GkLineSegClass across(GkVector3d(-1, 0.5, 0), GkVector3d(3, 0, 0), 1e-6, 0, nullptr);
    ASSERT_EQ(1000, face->LineSegOnClassify(1, across));
    ASSERT_EQ(3u, across.GetSize());
    EXPECT_NEAR(1.0 / 3.0, across[1].m_sExtent.m_dMin, 1e-12);
    EXPECT_NEAR(2.0 / 3.0, across[1].m_sExtent.m_dMax, 1e-12);
    EXPECT_EQ(GK_POLY_POINT_ON_EDGE, across[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(GK_POLY_POINT_ON_FACE, across[1].m_sMidClass.GetPointClass());
    EXPECT_EQ(face, across[1].m_sMidClass.GetObject());
    EXPECT_EQ(GK_POLY_POINT_UNKNOWN, across[0].m_sMidClass.GetPointClass());
    EXPECT_EQ(GK_POLY_POINT_UNKNOWN, across[2].m_sMidClass.GetPointClass());

    // From x = 0.2 to x = 0.8 the segment stays within the bottom edge and meets no corner, so
    // nothing cuts it and all three classes name that edge.
    GkLineSegClass along(GkVector3d(0.2, 0, 0), GkVector3d(0.6, 0, 0), 1e-6, 0, nullptr);
    ASSERT_EQ(1000, face->LineSegOnClassify(1, along));
    ASSERT_EQ(1u, along.GetSize());
    GkPolyEdge* bottom = EdgeFrom({0, 0, 0});
    EXPECT_EQ(bottom, along[0].m_sStartClass.GetObject());
    EXPECT_EQ(bottom, along[0].m_sMidClass.GetObject());
    EXPECT_EQ(bottom, along[0].m_sEndClass.GetObject());
}

TEST_F(SegmentOnSquare, MergingACrossingSplitsTheFace)
{
    GkLineSegClass across(GkVector3d(-1, 0.5, 0), GkVector3d(3, 0, 0), 1e-6, 0, nullptr);
    ASSERT_EQ(1000, face->LineSegOnClassify(1, across));
    GkTA<GkPolyFace*> faces(ctx);
    GkTA<GkPolyEdge*> edges(ctx);
    // Both ends of the middle piece lie inside edges, so two edges are split and one new edge
    // joins the new vertices: 4 + 2 = 6 vertices and 4 + 2 + 1 = 7 edges. The list receives only
    // the added face, as the old one lives on as the other half.
    ASSERT_EQ(1000, across.MergeInterval(1, &faces, &edges));
    EXPECT_EQ(2u, CountFaces());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    EXPECT_EQ(6u, vertices.GetSize());
    EXPECT_EQ(7u, CountEdges());
    ASSERT_EQ(1u, faces.GetSize());
    EXPECT_EQ(GK_POLY_POINT_ON_EDGE, across[1].m_sMidClass.GetPointClass());
    EXPECT_EQ(GK_POLY_POINT_ON_VERTEX, across[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(GK_POLY_POINT_ON_VERTEX, across[0].m_sEndClass.GetPointClass()); // the mate follows
    EXPECT_NE(nullptr, face->GetCPolyFace());
    EXPECT_EQ(face->GetCPolyFace(), faces[0]->GetCPolyFace());
    // Merging it again finds its classes on vertices and its edge in place.
    ASSERT_EQ(1000, across.MergeInterval(1, &faces, &edges));
    EXPECT_EQ(2u, CountFaces());
    EXPECT_EQ(7u, CountEdges());
}

TEST_F(SegmentOnSquare, ClassificationsIntersectOnlyWhereBothLieOnTheMesh)
{
    GkLineSegClass a(GkVector3d(-1, 0.5, 0), GkVector3d(3, 0, 0), 1e-6, 0, nullptr);
    GkLineSegClass b(GkVector3d(-1, 0.5, 0), GkVector3d(3, 0, 0), 1e-6, 0, nullptr);
    ASSERT_EQ(1000, face->LineSegOnClassify(1, a));
    // Comparing piece by piece needs equal breakpoints, so b takes over the cuts of a first. It
    // has no classes yet and therefore no intersection.
    ASSERT_EQ(1000, a.Homogenize(b));
    EXPECT_EQ(0, a.ClassificationsIntersect(b));
    // After the call above index 1 covers the same range in both, so copying the middle class puts
    // both on the face there.
    b[1].m_sMidClass = a[1].m_sMidClass;
    EXPECT_EQ(1, a.ClassificationsIntersect(b));
}

} // namespace
