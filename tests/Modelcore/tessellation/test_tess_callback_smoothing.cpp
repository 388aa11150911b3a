// The plain tessellation callback and the smoothing of a meshed face.

#include "GkContext.h"
#include "GkTess.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(TessCallback, SlotOrderIsFixedAndThereIsNoData)
{
    typedef GkTessCallback C;
    EXPECT_SLOT(0, &C::Get3DPoint);
    EXPECT_SLOT(1, &C::Get3DLength);
    EXPECT_SLOT(2, &C::GetNormal);
    EXPECT_SLOT(3, &C::GetAge);
    EXPECT_SLOT(4, &C::PointAt3DDistInUV);
    EXPECT_SLOT(5, &C::GetInitialAge);
    EXPECT_SLOT(6, &C::IsEdgeShortEnough);
    EXPECT_SLOT(7, &C::Tweak);
    EXPECT_SLOT(8, &C::TweakQuad);
    EXPECT_SLOT(9, &C::EdgeChopping);
    EXPECT_SLOT(10, &C::FindPointNear);
    EXPECT_SLOT(11, &C::Draw);
    EXPECT_EQ(sizeof(void*), sizeof(GkTessCallback));
}

// A callback that never finds an edge short enough.
struct NeverShort : public GkTessCallback {
    int IsEdgeShortEnough(const GkVector3d&, const GkVector3d&, double) override { return 0; }
};

TEST(TessCallback, EdgeChoppingTakesTheStartOrHalvesSevenTimes)
{
    GkTessCallback plain;
    double d = -1.0;
    GkVector3d p = plain.EdgeChopping(2.0, 2.0, 1.5, GkVector3d(1, 1, 0), GkVector3d(0, 1, 0), d);
    EXPECT_EQ(2.0, d);
    EXPECT_EQ(GkVector3d(1, 3, 0), p);
    NeverShort never;
    p = never.EdgeChopping(2.0, 2.0, 1.5, GkVector3d(1, 1, 0), GkVector3d(0, 1, 0), d);
    EXPECT_EQ(2.0 / 128.0, d);
    EXPECT_EQ(GkVector3d(1, 1 + 2.0 / 128.0, 0), p);
    EXPECT_EQ(0.0, plain.Get3DLength(p, p));
    EXPECT_EQ(GkVector3d(1, 1, 0), plain.PointAt3DDistInUV(GkVector3d(1, 1, 0), GkVector3d(0, 0, 0), 5.0));
    GkTessGridPoint grid;
    EXPECT_EQ(0, grid.m_bOnGrid);
    EXPECT_EQ(nullptr, grid.m_pVertex);
    EXPECT_EQ(1000, plain.Tweak(p, GkVector3d(4, 5, 6), p, p, grid));
    EXPECT_EQ(GkVector3d(4, 5, 6), grid.m_point);
}

// A regular hexagon of boundary corners around one inner corner at c.
GkTessFaceMesh HexagonFan(GkVector2d c)
{
    GkTessFaceMesh mesh;
    for (int i = 0; i < 6; ++i) {
        const double a = 3.14159265358979323846 / 3.0 * i;
        mesh.m_uv.push_back(GkVector2d(std::cos(a), std::sin(a)));
        mesh.m_boundary.push_back(1);
    }
    mesh.m_uv.push_back(c);
    mesh.m_boundary.push_back(0);
    for (unsigned long i = 0; i < 6; ++i) {
        mesh.m_triangles.push_back(6);
        mesh.m_triangles.push_back(i);
        mesh.m_triangles.push_back((i + 1) % 6);
    }
    mesh.m_points.resize(mesh.m_uv.size());
    mesh.m_vertices.resize(mesh.m_uv.size(), nullptr);
    return mesh;
}

TEST(TessSmoothing, AnInnerCornerMovesPartWayToItsFanCentroid)
{
    GkContext context(1000, 200, 200, 200);
    GkCurveTessDriver curve(0, 0.01, 0, 0, 0.001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    GkTess tess(context, curve, surface);
    GkSmoothingData data;
    data.m_lIterations = 1;
    data.m_dFactor = 0.5;
    data.m_dRatioLimit = 1.0;
    tess.SetSmoothingData(data);
    GkTessFaceMesh mesh = HexagonFan(GkVector2d(0.2, 0.1));
    ASSERT_EQ(1000, tess.SmoothPolygons(nullptr, mesh));
    EXPECT_NEAR(0.1, mesh.m_uv[6].x, 1e-15);
    EXPECT_NEAR(0.05, mesh.m_uv[6].y, 1e-15);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(HexagonFan(GkVector2d(0, 0)).m_uv[i].x, mesh.m_uv[i].x);
    // At the centre the fan is even: nothing moves.
    GkTessFaceMesh even = HexagonFan(GkVector2d(0, 0));
    data.m_dRatioLimit = 1.5;
    tess.SetSmoothingData(data);
    ASSERT_EQ(1000, tess.SmoothPolygons(nullptr, even));
    EXPECT_EQ(0.0, even.m_uv[6].x);
}

TEST(TessSmoothing, WrongMethodAndInvertedFansAreRefused)
{
    GkContext context(1000, 200, 200, 200);
    GkCurveTessDriver curve(0, 0.01, 0, 0, 0.001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    GkTess tess(context, curve, surface);
    GkSmoothingData data;
    data.m_lIterations = 1;
    data.m_dFactor = 0.5;
    data.m_lMethod = 2;
    tess.SetSmoothingData(data);
    ReportCapture capture;
    GkTessFaceMesh mesh = HexagonFan(GkVector2d(0.2, 0.1));
    EXPECT_EQ(1001, tess.SmoothPolygons(nullptr, mesh));
    EXPECT_EQ(0.2, mesh.m_uv[6].x);
    data.m_lMethod = 1;
    tess.SetSmoothingData(data);
    // The inner corner outside its hexagon: one fan triangle turns over.
    GkTessFaceMesh inverted = HexagonFan(GkVector2d(1.5, 0.0));
    EXPECT_EQ(1001, tess.SmoothPolygons(nullptr, inverted));
    EXPECT_EQ(1.5, inverted.m_uv[6].x);
    data.m_lIterations = 0;
    data.m_lMethod = 2;
    tess.SetSmoothingData(data);
    EXPECT_EQ(1000, tess.SmoothPolygons(nullptr, mesh));
}

} // namespace

#include "GkAttribute.h"
#include "GkPoly.h"

namespace {

// A tessellator beside a polygon B-rep holding one triangle of legs `side`
// along x and y, with the triangle's edges in the order the face lists them.
struct LinkTriangle {
    explicit LinkTriangle(double side)
    {
        GkTA<GkVector3d> points(context);
        points.Add(GkVector3d(0, 0, 0));
        points.Add(GkVector3d(side, 0, 0));
        points.Add(GkVector3d(0, side, 0));
        status = brep->CreatePoly(nullptr, points, face);
        if (face)
            face->GetPolyEdges(edges);
    }

    GkContext context{1000, 200, 200, 200};
    GkCurveTessDriver curve{0, 0.01, 0, 0, 0.001, 0};
    GkSurfaceTessDriver surface{0.01, 0, 0, 0, 0.001, 0};
    GkTess tess{context, curve, surface};
    std::unique_ptr<GkPolyBrep> brep{new (context) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30)};
    GkPolyFace* face = nullptr;
    GkTA<GkPolyEdge*> edges{context};
    long status = 0;
};

TEST(TessLinks, AnEdgeKeepsOneVertexuseLinkWithTheLastVertexuse)
{
    LinkTriangle t(1.0);
    ASSERT_EQ(1000, t.status);
    GkTess& tess = t.tess;
    GkTA<GkPolyEdge*>& edges = t.edges;
    GkVertexuse* first = reinterpret_cast<GkVertexuse*>(0x10);
    GkVertexuse* second = reinterpret_cast<GkVertexuse*>(0x20);
    EXPECT_EQ(nullptr, tess.GetPolyEdgeVU(edges[0]));
    tess.SetPolyEdgeVU(edges[0], first);
    tess.SetPolyEdgeVU(edges[0], second);
    EXPECT_EQ(second, tess.GetPolyEdgeVU(edges[0]));
    EXPECT_EQ(nullptr, tess.GetPolyEdgeVU(edges[1]));
    ReportCapture capture;
    EXPECT_EQ(nullptr, tess.GetPolyEdgeVU(nullptr));
    EXPECT_EQ(1, capture.Count(1001));
}

// A link whose list of users starts in its own block with room for one
// takes a second user and lets the first go as any attribute does, follows
// its edge's split into both pieces as a copy, and goes with its last user;
// the mesh's teardown (and the sanitizers) see every block freed once.
TEST(TessLinks, ALinkTakesAndLosesUsersAndFollowsItsEdgesSplit)
{
    LinkTriangle t(2.0);
    ASSERT_EQ(1000, t.status);
    GkTess& tess = t.tess;
    GkPolyFace* const face = t.face;
    GkTA<GkPolyEdge*>& edges = t.edges;
    ASSERT_EQ(3u, edges.GetSize());
    GkEdgeuse* use = reinterpret_cast<GkEdgeuse*>(0x30);
    GkVertexuse* start = reinterpret_cast<GkVertexuse*>(0x40);
    tess.SetPolyEdgeEU(edges[0], use);
    tess.SetPolyEdgeVU(edges[0], start);
    tess.SetPolyEdgeVU(edges[2], start);
    GkAttribute* link = edges[0]->FindAttribute(310);
    ASSERT_NE(nullptr, link);
    EXPECT_NE(link, edges[2]->FindAttribute(310));
    // A second and a third user: the list outgrows its room.
    edges[1]->AddAttribute(link);
    edges[2]->RemoveAttribute(edges[2]->FindAttribute(310), 0);
    edges[2]->AddAttribute(link);
    GkTA<GkAObject*> users(t.context);
    link->GetUsers(users);
    ASSERT_EQ(3u, users.GetSize());
    EXPECT_EQ(edges[0], users[0]);
    EXPECT_EQ(edges[1], users[1]);
    EXPECT_EQ(edges[2], users[2]);
    edges[0]->RemoveAttribute(link, 0);
    edges[2]->RemoveAttribute(link, 0);
    link->GetUsers(users);
    ASSERT_EQ(1u, users.GetSize());
    EXPECT_EQ(edges[1], users[0]);
    EXPECT_EQ(nullptr, tess.GetPolyEdgeEU(edges[0]));
    EXPECT_EQ(use, tess.GetPolyEdgeEU(edges[1]));
    EXPECT_EQ(start, tess.GetPolyEdgeVU(edges[1]));
    // Split, the piece gets a copy of its own; the edge keeps the link.
    GkPolyEdge* piece = nullptr;
    GkPolyVertex* middle = nullptr;
    ASSERT_EQ(1000, face->MakeVertexSplitPolyEdge(edges[1], GkVector3d(1, 1, 0), piece, middle));
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(link, edges[1]->FindAttribute(310));
    GkAttribute* copy = piece->FindAttribute(310);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(link, copy);
    EXPECT_EQ(use, tess.GetPolyEdgeEU(piece));
    EXPECT_EQ(start, tess.GetPolyEdgeVU(piece));
    // A fresh link on the first edge again, then the mesh goes with all.
    tess.SetPolyEdgeEU(edges[0], use);
    EXPECT_EQ(use, tess.GetPolyEdgeEU(edges[0]));
    t.brep.reset();
}

} // namespace
