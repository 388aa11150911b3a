// Planar polygon faces cut into triangles by ears, holes bridged in.

#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include <cmath>

namespace {

class TriangulatePlanar : public PolyEditTest {
public:
    // The three corners of every face, and the total area.
    double TotalArea()
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double total = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            total += Area(faces[i]);
        return total;
    }
};

TEST_F(TriangulatePlanar, ConvexQuadrilateralIsSplitThroughTheLowestCorner)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {0, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    ASSERT_EQ(1u, made.GetSize());
    EXPECT_EQ(3u, Edges(face).size());
    EXPECT_EQ(3u, Edges(made[0]).size());
    // The new edge runs between (2, 0) and (0, 1), invisible on both sides.
    GkPolyEdge* cut = nullptr;
    for (GkPolyEdge* e : Edges(face))
        if (e->GetRadial())
            cut = e;
    ASSERT_NE(nullptr, cut);
    GkVector3d a = cut->GetStartPoint(), b = cut->GetEndPoint();
    GkVector3d p(2, 0, 0), q(0, 1, 0);
    EXPECT_TRUE((a == p && b == q) || (a == q && b == p)) << a.x << "," << a.y << " " << b.x << "," << b.y;
    EXPECT_EQ(0, cut->GetVisible());
    EXPECT_EQ(0, cut->GetRadial()->GetVisible());
    EXPECT_NEAR(2.5, TotalArea(), 1e-14);
}

TEST_F(TriangulatePlanar, SquareWithASquareHoleGivesEightTriangles)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyLoop* hole = nullptr;
    ASSERT_EQ(1000, face->StartEdgeLoop(hole));
    hole->SetOrientation(2);
    const std::vector<GkVector3d> inner = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
    GkVector3d pending;
    GkPolyVertex* pendingVertex = nullptr;
    for (size_t i = 0; i < inner.size(); ++i) {
        GkPolyEdge* edge = nullptr;
        ASSERT_EQ(1000, hole->AddEdge(1e-6, inner[i], inner[(i + 1) % 4], nullptr, nullptr, brep, edge, pending,
                                      pendingVertex));
    }
    ASSERT_EQ(1000, hole->FinishEdgeLoop(brep, pending));
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(7u, made.GetSize());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(8u, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(3u, Edges(faces[i]).size());
        EXPECT_GT(Area(faces[i]), 0.0);
        EXPECT_GT(faces[i]->GetNormal(1, 0).z, 0.0);
    }
    EXPECT_NEAR(12.0, TotalArea(), 1e-13);
}

// Reaches the cached normal of a face, to turn it against the loop.
struct NormalAccess : public GkPolyFace {
    static void Set(GkPolyFace* face, const GkVector3d& normal)
    {
        GkVector3d GkPolyFace::*cached = &NormalAccess::m_sNormal;
        face->*cached = normal;
    }
};

TEST_F(TriangulatePlanar, LoopClockwiseAboutItsNormalIsReportedAsBadOrientation)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    face->GetNormal(1, 0);
    NormalAccess::Set(face, GkVector3d(0, 0, -1));
    ReportCapture capture;
    GkTA<GkPolyFace*> made(ctx);
    EXPECT_EQ(1001, face->TriangulatePlanar(made));
    EXPECT_EQ(1, capture.Count(1023));
    EXPECT_EQ(0u, made.GetSize());
}

TEST_F(TriangulatePlanar, TriangleIsLeftAlone)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    EXPECT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(0u, made.GetSize());
}

} // namespace
