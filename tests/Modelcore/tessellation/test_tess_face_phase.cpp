// The face phase through the face polygon: phase 1 cuts every edge into
// chord pieces and leaves each face a polygon of linked chords; the face's
// cache classifies its leaves against that polygon; phase 2 meshes the
// polygon and the face goes out from its triangles.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTess.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/TessCollect.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

struct Prepared {
    Prepared(double maxEdge, double cellEdge)
        : context(1000, 200, 200, 200), curve(0, 0.01, 0.0, maxEdge, 0.0001, 0),
          surface(0.01, 0.0, cellEdge, 0.0, 0.001, 0.0), tess(context, curve, surface)
    {
    }
    GkContext context;
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    GkTess tess;
};

TEST(TessFacePhase, PhaseOneCutsEveryEdgeIntoChordPiecesOfTheDriversLength)
{
    Prepared run(0.3, 0.0);
    GkBrep* cube = gktest::box(run.context, GkVector3d(0, 0, 0), 1.0);
    ASSERT_NE(nullptr, cube);
    int failed = -1;
    // The tessellator owns the B-rep from here on.
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(cube, failed, nullptr));
    EXPECT_EQ(0, failed);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    cube->GetEdges(edges);
    // Every side of the unit cube in four pieces of 0.25.
    EXPECT_EQ(48u, edges.GetSize());
    double total = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* a = edges[i]->GetStartVertex();
        const double length = a->GetPoint().DistanceBetween(edges[i]->GetOtherVertex(a)->GetPoint());
        EXPECT_NEAR(0.25, length, 1e-12);
        total += length;
    }
    EXPECT_NEAR(12.0, total, 1e-9);
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    GkTA<GkFace*> faces(0, nullptr, 0);
    cube->GetVertices(vertices);
    cube->GetFaces(faces);
    EXPECT_EQ(2, (long)vertices.GetSize() - (long)edges.GetSize() + (long)faces.GetSize());
    // A face the tessellator never saw has no cache and so no polygon.
    std::unique_ptr<GkBrep> other(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0));
    GkTA<GkFace*> otherFaces(0, nullptr, 0);
    other->GetFaces(otherFaces);
    ASSERT_NE(0u, otherFaces.GetSize());
    EXPECT_EQ(nullptr, run.tess.GetPolyBrepOfFace(otherFaces[0]));

    // Each face holds a polygon with one chord per edgeuse, linked to it.
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        SCOPED_TRACE(f);
        GkTessSrfCache* cache = run.tess.GetFaceCache(faces[f]);
        ASSERT_NE(nullptr, cache);
        GkPolyBrep* polygon = cache->GetFacePolygon();
        ASSERT_NE(nullptr, polygon);
        EXPECT_EQ(polygon, run.tess.GetPolyBrepOfFace(faces[f]));
        if (f == 0) {
            ReportCapture capture;
            cache->Dump();
            EXPECT_EQ("GkTessSrfCache Object\n", capture.Text());
        }
        GkTA<GkEdgeuse*> uses(0, nullptr, 0);
        faces[f]->GetUpwardFaceuse()->GetEdgeuses(uses);
        ASSERT_EQ(16u, uses.GetSize());
        GkTA<GkPolyEdge*> chords(0, nullptr, 0);
        polygon->GetPolyEdges(chords);
        ASSERT_EQ(16u, chords.GetSize());
        std::set<GkEdgeuse*> linked;
        for (unsigned long i = 0; i < chords.GetSize(); ++i)
            linked.insert(run.tess.GetPolyEdgeEU(chords[i]));
        EXPECT_EQ(std::set<GkEdgeuse*>(uses.GetDataArray(), uses.GetDataArray() + uses.GetSize()), linked);
    }
}

TEST(TessFacePhase, TheCacheClassifiesItsLeavesAgainstTheFacePolygon)
{
    // The top of a box of side 2 with a hole of radius 0.5 about its
    // middle, over cells of an eighth of the side.
    Prepared run(0.1, 0.3);
    GkBrep* solid = gktest::box_minus_cylinder(run.context, 0.5);
    ASSERT_NE(nullptr, solid);
    int failed = -1;
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(solid, failed, nullptr));
    EXPECT_EQ(0, failed);
    GkFace* top = gktest::FaceAtHeight(solid, 1.0);
    ASSERT_NE(nullptr, top);
    GkTessSrfCache* cache = run.tess.GetFaceCache(top);
    ASSERT_NE(nullptr, cache);
    ASSERT_NE(nullptr, cache->GetFacePolygon());
    ASSERT_EQ(1000, cache->BuildTree());

    const GkExtent2d domain = top->GetUVDomain();
    ASSERT_NEAR(domain.GetSize().x, domain.GetSize().y, 1e-12);
    GkTA<GkTreeNode*> leaves(0, nullptr, 0);
    ASSERT_EQ(1000, cache->FindLeaves(domain, leaves));
    ASSERT_EQ(64u, leaves.GetSize());
    // In parameter space the hole is a circle about the domain's middle.
    const GkVector2d middle = 0.5 * (domain.GetMin() + domain.GetMax());
    const double radius = 0.25 * domain.GetSize().x;
    const double side = domain.GetSize().x;
    int counts[4] = {0, 0, 0, 0};
    for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
        const GkPatchNodeData* data = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject);
        const GkExtent2d& c = data->m_sUVBox;
        ASSERT_GE((int)data->m_eClass, 1);
        ASSERT_LE((int)data->m_eClass, 3);
        ++counts[data->m_eClass];
        // The nearest and farthest points of the cell from the middle tell
        // whether the circle or the domain's border crosses it.
        const double nx = std::fmax(std::fmax(c.GetMin().x - middle.x, middle.x - c.GetMax().x), 0.0);
        const double ny = std::fmax(std::fmax(c.GetMin().y - middle.y, middle.y - c.GetMax().y), 0.0);
        const double fx = std::fmax(std::fabs(c.GetMin().x - middle.x), std::fabs(c.GetMax().x - middle.x));
        const double fy = std::fmax(std::fabs(c.GetMin().y - middle.y), std::fabs(c.GetMax().y - middle.y));
        const double nearest = std::sqrt(nx * nx + ny * ny), farthest = std::sqrt(fx * fx + fy * fy);
        const int onBorder = fx > 0.5 * side - 1e-9 || fy > 0.5 * side - 1e-9;
        const int clearOfCircle = nearest > radius + 1e-6 || farthest < radius - 0.05 * side;
        if (clearOfCircle && !onBorder) {
            const GkNodeClassType expected = farthest < radius ? GK_NODE_OUTSIDE : GK_NODE_INSIDE;
            EXPECT_EQ(expected, data->m_eClass) << c.GetMin().x << " " << c.GetMin().y;
            EXPECT_EQ(expected == GK_NODE_INSIDE ? top : nullptr, data->m_pClassFace);
        }
        if (onBorder)
            EXPECT_EQ(GK_NODE_ON_TRIM, data->m_eClass);
    }
    // The four cells about the middle lie inside the hole.
    EXPECT_EQ(4, counts[GK_NODE_OUTSIDE]);
    EXPECT_GT(counts[GK_NODE_INSIDE], 0);
    GkTA<GkTreeNode*> inside(0, nullptr, 0);
    ASSERT_EQ(1000, cache->FindUVNodesOfClass(domain, GK_NODE_INSIDE, inside));
    EXPECT_EQ((unsigned long)counts[GK_NODE_INSIDE], inside.GetSize());
}

// The face polygon classifies a tree just built exactly as it classifies a
// tree it was implanted in before: every record, leaf, joined or region, ends
// with the same class, face, mark and segment count.
TEST(TessFacePhase, AFreshTreeIsClassifiedAsARebuiltOne)
{
    for (double radius : {0.5, 0.9}) {
        Prepared run(0.1, 0.3);
        GkBrep* solid = gktest::box_minus_cylinder(run.context, radius);
        ASSERT_NE(nullptr, solid);
        int failed = -1;
        ASSERT_EQ(1000, run.tess.Phase1SetupBrep(solid, failed, nullptr));
        EXPECT_EQ(0, failed);
        for (double height : {1.0, -1.0}) {
            GkFace* face = gktest::FaceAtHeight(solid, height);
            ASSERT_NE(nullptr, face);
            GkTessSrfCache* cache = run.tess.GetFaceCache(face);
            ASSERT_NE(nullptr, cache);
            ASSERT_NE(nullptr, cache->GetFacePolygon());
            // The setup built the tree already: let it go, so that the
            // next build starts from none.
            delete cache->m_pTree;
            cache->m_pTree = nullptr;
            struct State {
                long kind;
                int mark;
                int cls;
                const GkFace* face;
                int segments;
            };
            auto snapshot = [&](std::vector<State>& out) {
                GkTA<GkTreeNode*> all(0, nullptr, 0);
                cache->m_pTree->GetAllTreeNodes(all);
                out.clear();
                for (unsigned long i = 0; i < all.GetSize(); ++i) {
                    const GkPatchNodeData* r = static_cast<const GkPatchNodeData*>(all[i]->m_pObject);
                    ASSERT_NE(nullptr, r);
                    int segments = 0;
                    for (const GkCurveList* c = r->m_sCurveList.GetFirstNode(); c; c = c->m_pNext)
                        ++segments;
                    out.push_back({all[i]->m_lKind, r->m_lMark, (int)r->m_eClass, r->m_pClassFace, segments});
                }
            };
            ASSERT_EQ(1000, cache->BuildTree());
            std::vector<State> fresh, again;
            snapshot(fresh);
            ASSERT_EQ(1000, cache->BuildTree());
            snapshot(again);
            ASSERT_EQ(fresh.size(), again.size());
            int classified = 0, implanted = 0;
            for (size_t i = 0; i < fresh.size(); ++i) {
                EXPECT_EQ(fresh[i].kind, again[i].kind) << i;
                EXPECT_EQ(fresh[i].mark, again[i].mark) << i;
                EXPECT_EQ(fresh[i].cls, again[i].cls) << i;
                EXPECT_EQ(fresh[i].face, again[i].face) << i;
                EXPECT_EQ(fresh[i].segments, again[i].segments) << i;
                classified += fresh[i].cls != GK_NODE_NOT_CLASSIFIED;
                implanted += fresh[i].segments != 0;
            }
            EXPECT_GT(classified, 0);
            EXPECT_GT(implanted, 0);
        }
    }
}

TEST(TessFacePhase, APlaneFaceGoesOutAsItsPolygonsTriangles)
{
    // One face of the unit cube over cells of a quarter of the side: its
    // sides are cut where they enter the cells, its inside cells are the
    // four in the middle, each two triangles split along its rising
    // diagonal, and the band around them is cut by ears.
    Prepared run(0.0, 0.3);
    GkBrep* cube = gktest::box(run.context, GkVector3d(0.5, 0.5, 0.5), 1.0);
    int failed = -1;
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(cube, failed, nullptr));
    GkFace* top = gktest::FaceAtHeight(cube, 1.0);
    ASSERT_NE(nullptr, top);
    ASSERT_EQ(1000, run.tess.Phase2CreateFacePolygons(top));
    gktest::TessCollector sink;
    ASSERT_EQ(1000, run.tess.OutputFacePolygons(top, sink));
    // The 5 by 5 grid of corners, 16 on the boundary: 2 * 25 - 16 - 2.
    ASSERT_EQ(32u, sink.triangles.size());
    double area = 0.0;
    std::set<std::tuple<double, double>> corners;
    for (const gktest::TessTriangle& t : sink.triangles) {
        const GkVector3d n = (t.p[1] - t.p[0]) * (t.p[2] - t.p[0]);
        EXPECT_GT(n.z, 0.0);
        area += 0.5 * n.Length();
        for (const GkVector3d& p : t.p) {
            EXPECT_EQ(1.0, p.z);
            corners.insert(std::make_tuple(p.x, p.y));
        }
    }
    EXPECT_NEAR(1.0, area, 1e-12);
    EXPECT_EQ(25u, corners.size());
    for (const auto& c : corners) {
        EXPECT_EQ(0.0, std::fmod(std::get<0>(c), 0.25));
        EXPECT_EQ(0.0, std::fmod(std::get<1>(c), 0.25));
    }
    int diagonals = 0;
    for (const gktest::TessTriangle& t : sink.triangles)
        for (int k = 0; k < 3; ++k) {
            const GkVector3d &a = t.p[k], &b = t.p[(k + 1) % 3];
            const int inMiddle = std::fmin(a.x, b.x) >= 0.25 && std::fmax(a.x, b.x) <= 0.75 &&
                                 std::fmin(a.y, b.y) >= 0.25 && std::fmax(a.y, b.y) <= 0.75;
            if (inMiddle && std::fabs(b.x - a.x) == 0.25 && (b.x - a.x) * (b.y - a.y) == 0.0625)
                ++diagonals;
        }
    // Each diagonal is a side of both its triangles.
    EXPECT_EQ(8, diagonals);
}

TEST(TessFacePhase, ALaterPhaseOneLeavesTheEdgesOfEarlierFacesUncut)
{
    Prepared run(0.3, 0.0);
    GkBrep* cube = gktest::box(run.context, GkVector3d(0.5, 0.5, 0.5), 1.0);
    GkFace* top = gktest::FaceAtHeight(cube, 1.0);
    ASSERT_NE(nullptr, top);
    auto pieces = [&](GkFace* face) {
        GkTA<GkEdge*> edges(0, nullptr, 0);
        face->GetEdges(edges);
        return edges.GetSize();
    };
    GkTA<GkFace*> batch(0, nullptr, 0);
    batch.Add(top);
    int failed = -1;
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(cube, failed, &batch));
    ASSERT_EQ(16u, pieces(top));
    // A finer driver for the next batch: a side face's top edge, which the
    // top face shares, keeps its four pieces; its other sides are halved
    // down to sixteenths.
    run.curve.m_dMaxEdgeLength = 0.1;
    GkTA<GkFace*> sides(0, nullptr, 0);
    cube->GetFaces(sides);
    GkFace* side = nullptr;
    for (unsigned long i = 0; i < sides.GetSize() && !side; ++i) {
        GkTA<GkFace*> neighbours(0, nullptr, 0);
        run.tess.GetAdjacentFaces(sides[i], neighbours);
        for (unsigned long k = 0; k < neighbours.GetSize(); ++k)
            if (neighbours[k] == top)
                side = sides[i];
    }
    ASSERT_NE(nullptr, side);
    batch.ReSet();
    batch.Add(side);
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(cube, failed, &batch));
    EXPECT_EQ(16u, pieces(top));
    EXPECT_EQ(4u + 3u * 16u, pieces(side));
}

} // namespace
