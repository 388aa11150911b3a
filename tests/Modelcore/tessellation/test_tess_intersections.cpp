// Repair of face polygons whose boundary segments cross: segments and the
// B-rep edges under them are split where the crossing segment's ends project
// into them; what cannot be split is refused.

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkTess.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TessIntersections : public PolyEditTest {
protected:
    TessIntersections() : curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0) {}

    void SetUp() override
    {
        cube = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
        ASSERT_NE(nullptr, cube);
        // As after phase 1, which opens the B-rep for the edge splits.
        cube->SetEditInProgress(1);
        tess.reset(new GkTess(ctx, curve, surface));
        GkTA<GkFace*> faces(ctx);
        cube->GetFaces(faces);
        face = faces[0];
        GkTA<GkLoopuse*> loopuses(ctx);
        face->GetUpwardLoopuses(loopuses);
        ASSERT_EQ(1u, loopuses.GetSize());
        GkTA<GkEdgeuse*> list(ctx);
        loopuses[0]->GetEdgeuses(list);
        ASSERT_EQ(4u, list.GetSize());
        for (unsigned long i = 0; i < 4; ++i) {
            uses.push_back(list[i]);
            GkVector3d p;
            ASSERT_EQ(1000, list[i]->NormalizedEvaluate(0.0, 1, p, nullptr));
            corners.push_back(GkVector3d(p.x, p.y, 0.0));
        }
    }
    void TearDown() override
    {
        tess.reset();
        delete brep;
        brep = nullptr;
        delete cube;
    }

    // The face polygon through the points, segment i linked to edgeuse i.
    GkPolyFace* LinkedPolygon(const std::vector<GkVector3d>& points)
    {
        NewBrep();
        GkPolyFace* polygon = Polygon(points);
        std::vector<GkPolyEdge*> edges = Edges(polygon);
        for (GkPolyEdge* e : edges)
            for (size_t i = 0; i < points.size(); ++i)
                if (e->GetStartPoint().DistanceBetween(points[i]) < 1e-12)
                    tess->SetPolyEdgeEU(e, uses[i % uses.size()]);
        return polygon;
    }

    unsigned long BrepEdges() const
    {
        GkTA<GkEdge*> edges(ctx);
        cube->GetEdges(edges);
        return edges.GetSize();
    }

    bool HasVertexAt(GkPolyFace* polygon, const GkVector3d& p)
    {
        for (GkPolyEdge* e : Edges(polygon))
            if (e->GetStartPoint().DistanceBetween(p) < 1e-9)
                return true;
        return false;
    }

    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    std::unique_ptr<GkTess> tess;
    GkBrep* cube = nullptr;
    GkFace* face = nullptr;
    std::vector<GkEdgeuse*> uses;
    std::vector<GkVector3d> corners; // the face's corners in parameter space, in loop order
};

TEST_F(TessIntersections, TheTrueBoundaryIsLeftAsItIs)
{
    GkPolyFace* polygon = LinkedPolygon(corners);
    int changed = -1;
    EXPECT_EQ(1000, tess->CheckPolygonIntersections(polygon, changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(4u, Edges(polygon).size());
    EXPECT_EQ(12u, BrepEdges());
}

TEST_F(TessIntersections, FewerThanTwoSegmentsAnswerAtOnce)
{
    NewBrep();
    // A face of one single-vertex loop: one segment, which runs from its
    // vertex to itself.
    GkPolyFace* lone = new (brep) GkPolyFace(1e-6, brep, nullptr, nullptr);
    GkPolyVertex* v = nullptr;
    GkPolyEdge* e = nullptr;
    GkPolyLoop* l = nullptr;
    ASSERT_EQ(1000, lone->AddSingleVertexLoop(GkVector3d(5, 5, 0), 1e-6, v, e, l));
    tess->SetPolyEdgeEU(e, uses[0]);
    int changed = -1;
    EXPECT_EQ(1000, tess->CheckPolygonIntersections(lone, changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(1u, Edges(lone).size());
}

// The square (c0 c1 c2 c3) with its third corner pulled out past the first
// side: the third side crosses the first. The first side is split where the
// pulled corner projects onto it, then the third where the new vertex
// projects onto it; after that the segments only touch.
TEST_F(TessIntersections, ACrossingIsSplitOnTheBrepEdgesUnderIt)
{
    const GkVector3d& c0 = corners[0];
    const GkVector3d& c1 = corners[1];
    const GkVector3d& c2 = corners[2];
    const GkVector3d& c3 = corners[3];
    const GkVector3d pulled = c1 + 0.3 * (c0 - c1) + 0.3 * (c1 - c2);
    GkPolyFace* polygon = LinkedPolygon({c0, c1, pulled, c3});
    int changed = -1;
    EXPECT_EQ(1000, tess->CheckPolygonIntersections(polygon, changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(6u, Edges(polygon).size());
    EXPECT_EQ(14u, BrepEdges());
    EXPECT_TRUE(HasVertexAt(polygon, c0 + 0.7 * (c1 - c0)));
    EXPECT_TRUE(HasVertexAt(polygon, c2 + 0.3 * (c3 - c2)));
    // Every segment keeps an edgeuse, and its ends lie on that edgeuse.
    for (GkPolyEdge* e : Edges(polygon)) {
        GkEdgeuse* use = tess->GetPolyEdgeEU(e);
        ASSERT_NE(nullptr, use);
        GkVector3d s, t;
        ASSERT_EQ(1000, use->NormalizedEvaluate(0.0, 1, s, nullptr));
        ASSERT_EQ(1000, use->NormalizedEvaluate(1.0, 1, t, nullptr));
        const GkVector3d a = e->GetStartPoint(), b = e->GetEndPoint();
        if (a.DistanceBetween(pulled) > 1e-9)
            EXPECT_NEAR(0.0, a.DistanceBetween(GkVector3d(s.x, s.y, 0)), 1e-9);
        if (b.DistanceBetween(pulled) > 1e-9)
            EXPECT_NEAR(0.0, b.DistanceBetween(GkVector3d(t.x, t.y, 0)), 1e-9);
    }
}

// Sides one and three crossing in their middles, every end projecting onto
// an end of the other's edgeuse: nothing splits, and the tessellator's
// polygons carry no vertexuse links for the second pass, so the check
// refuses with the polygon unchanged. With its other sides in pieces, the
// same polygon goes through the spatial tree and finds the same crossing.
TEST_F(TessIntersections, AnUnsplittableCrossingIsRefusedWithOrWithoutTheTree)
{
    const GkVector3d& c0 = corners[0];
    const GkVector3d& c1 = corners[1];
    const GkVector3d& c2 = corners[2];
    const GkVector3d& c3 = corners[3];
    const GkVector3d q1 = c1 + 0.2 * (c1 - c0) + 0.5 * (c1 - c2);
    const GkVector3d q2 = c0 + 0.2 * (c0 - c1) + 0.5 * (c3 - c0);
    // Sides two and four in 1 or 9 pieces: 4 or 20 segments.
    for (unsigned long pieces : {1ul, 9ul}) {
        SCOPED_TRACE(pieces);
        std::vector<GkVector3d> ends = {c0, c1, q1, q2};
        std::vector<GkVector3d> points;
        std::vector<GkEdgeuse*> links;
        for (size_t i = 0; i < 4; ++i)
            for (unsigned long k = 0; k < (i % 2 ? pieces : 1ul); ++k) {
                points.push_back(ends[i] + (double(k) / (i % 2 ? pieces : 1ul)) * (ends[(i + 1) % 4] - ends[i]));
                links.push_back(uses[i]);
            }
        NewBrep();
        GkPolyFace* polygon = Polygon(points);
        for (GkPolyEdge* e : Edges(polygon))
            for (size_t i = 0; i < points.size(); ++i)
                if (e->GetStartPoint().DistanceBetween(points[i]) < 1e-12)
                    tess->SetPolyEdgeEU(e, links[i]);
        int changed = -1;
        EXPECT_EQ(1001, tess->CheckPolygonIntersections(polygon, changed));
        EXPECT_EQ(0, changed);
        EXPECT_EQ(points.size(), Edges(polygon).size());
        EXPECT_EQ(12u, BrepEdges());
        delete brep;
        brep = nullptr;
    }
}

// The crossing of the pulled square again, with its second and fourth
// sides in pieces, so that the candidates come through the spatial tree
// and the face is first screened for segments that come near each other,
// the stack holding its lists up to 24 segments and the heap beyond (9 and
// 11 pieces a side give 20 and 24 segments, 12 and 40 give 26 and 84); the
// polygon starts at each of its corners, so that the crossing pair sits
// anywhere in the segment list, the last segment included. Every case
// splits as the four-segment square does.
TEST_F(TessIntersections, ACrossingAmongManySegmentsIsFoundWhereverItSits)
{
    const GkVector3d c0 = corners[0];
    const GkVector3d c1 = corners[1];
    const GkVector3d c2 = corners[2];
    const GkVector3d c3 = corners[3];
    const GkVector3d pulled = c1 + 0.3 * (c0 - c1) + 0.3 * (c1 - c2);
    const std::vector<GkVector3d> ends = {c0, c1, pulled, c3};
    for (unsigned long pieces : {9ul, 11ul, 12ul, 40ul}) {
        for (size_t first = 0; first < 4; ++first) {
            SCOPED_TRACE(testing::Message() << pieces << " pieces, first corner " << first);
            std::vector<GkVector3d> points;
            std::vector<GkEdgeuse*> links;
            for (size_t n = 0; n < 4; ++n) {
                const size_t i = (first + n) % 4;
                const unsigned long count = i % 2 ? pieces : 1ul;
                for (unsigned long k = 0; k < count; ++k) {
                    points.push_back(ends[i] + (double(k) / count) * (ends[(i + 1) % 4] - ends[i]));
                    links.push_back(uses[i]);
                }
            }
            ASSERT_GE(points.size(), 20u);
            NewBrep();
            GkPolyFace* polygon = Polygon(points);
            for (GkPolyEdge* e : Edges(polygon))
                for (size_t i = 0; i < points.size(); ++i)
                    if (e->GetStartPoint().DistanceBetween(points[i]) < 1e-12)
                        tess->SetPolyEdgeEU(e, links[i]);
            int changed = -1;
            EXPECT_EQ(1000, tess->CheckPolygonIntersections(polygon, changed));
            EXPECT_EQ(1, changed);
            EXPECT_EQ(points.size() + 2, Edges(polygon).size());
            EXPECT_EQ(14u, BrepEdges());
            EXPECT_TRUE(HasVertexAt(polygon, c0 + 0.7 * (c1 - c0)));
            EXPECT_TRUE(HasVertexAt(polygon, c2 + 0.3 * (c3 - c2)));
            delete brep;
            brep = nullptr;
            // The next case starts from the B-rep's own four edges again.
            TearDown();
            uses.clear();
            corners.clear();
            SetUp();
        }
    }
}

} // namespace
