// The face passes of phase 1 and the face polygon: edgeuses become linked
// chords of a parameter-space polygon, long segments are cut by halving the
// B-rep edges under them, misplaced loops split the boundary nearest to
// them, and phase 2 fills the polygon with the inside cells' rectangles and
// triangles.

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTess.h"
#include "GkTree.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

class TessFacePolygon : public PolyEditTest {
protected:
    TessFacePolygon() : curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0) {}

    void SetUp() override
    {
        cube = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
        ASSERT_NE(nullptr, cube);
        // As after phase 1, which opens the B-rep for the edge splits.
        cube->SetEditInProgress(1);
        GkTA<GkFace*> faces(ctx);
        cube->GetFaces(faces);
        face = faces[0];
        Start(surface);
    }
    void TearDown() override
    {
        tess.reset();
        delete brep;
        brep = nullptr;
        delete cube;
    }

    void Start(GkSurfaceTessDriver& driver)
    {
        tess.reset(new GkTess(ctx, curve, driver));
        ASSERT_EQ(1000, tess->CreateFaceTessCache(face));
        cache = tess->GetFaceCache(face);
        ASSERT_NE(nullptr, cache);
    }

    unsigned long BrepEdges() const
    {
        GkTA<GkEdge*> edges(ctx);
        cube->GetEdges(edges);
        return edges.GetSize();
    }

    std::vector<GkPolyEdge*> Segments(GkPolyBrep* polygon) const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        polygon->GetPolyEdges(edges);
        return std::vector<GkPolyEdge*>(edges.GetDataArray(), edges.GetDataArray() + edges.GetSize());
    }

    double DomainArea() const
    {
        const GkVector2d size = face->GetUVDomain().GetSize();
        return size.x * size.y;
    }

    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    std::unique_ptr<GkTess> tess;
    GkBrep* cube = nullptr;
    GkFace* face = nullptr;
    GkTessSrfCache* cache = nullptr;
};

TEST_F(TessFacePolygon, RefinementLeavesALinkedPolygonInTheCache)
{
    int changed = -1;
    ASSERT_EQ(1000, tess->RefineFaceUVSegments(face, changed));
    EXPECT_EQ(0, changed);
    GkPolyBrep* polygon = cache->GetFacePolygon();
    ASSERT_NE(nullptr, polygon);
    EXPECT_EQ(9.999999999999999e-11 * face->GetUVDomain().GetSize().Length(), polygon->GetTolerance());
    // One chord per edgeuse, each linked to its own edgeuse, tracing the
    // edgeuse from its start to its end in parameter space.
    std::vector<GkPolyEdge*> segments = Segments(polygon);
    ASSERT_EQ(4u, segments.size());
    std::set<GkEdgeuse*> uses;
    for (GkPolyEdge* s : segments) {
        GkEdgeuse* use = tess->GetPolyEdgeEU(s);
        ASSERT_NE(nullptr, use);
        uses.insert(use);
        GkVector3d a, b;
        ASSERT_EQ(1000, use->NormalizedEvaluate(0.0, 1, a, nullptr));
        ASSERT_EQ(1000, use->NormalizedEvaluate(1.0, 1, b, nullptr));
        EXPECT_NEAR(0.0, s->GetStartPoint().DistanceBetween(GkVector3d(a.x, a.y, 0)), 1e-12);
        EXPECT_NEAR(0.0, s->GetEndPoint().DistanceBetween(GkVector3d(b.x, b.y, 0)), 1e-12);
    }
    EXPECT_EQ(4u, uses.size());
    EXPECT_EQ(1, polygon->GetFirstPolyFace()->GetOriginalFace() == face);
    // A later refinement keeps the tolerance of the polygon it replaces.
    const double tolerance = polygon->GetTolerance();
    ASSERT_EQ(1000, tess->RefineFaceUVSegments(face, changed));
    ASSERT_NE(nullptr, cache->GetFacePolygon());
    EXPECT_EQ(tolerance, cache->GetFacePolygon()->GetTolerance());
    EXPECT_EQ(4u, Segments(cache->GetFacePolygon()).size());
}

TEST_F(TessFacePolygon, FacesWithoutACacheAreRefused)
{
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    GkFace* other = faces[1];
    int changed = -1;
    GkPolyBrep* polygon = nullptr;
    GkPolyFace* polygonFace = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1006, tess->CreateFaceUVSegments(other));
    EXPECT_EQ(1006, tess->RefineFaceUVSegments(other, changed));
    EXPECT_EQ(1006, tess->MakePolygon(other, 1e-10, polygon, polygonFace));
    EXPECT_EQ(nullptr, polygon);
    EXPECT_EQ(1006, tess->AddQuadBoundaries(other));
    // A cache without a face polygon is refused as well.
    EXPECT_EQ(1006, tess->AddQuadBoundaries(face));
}

TEST_F(TessFacePolygon, SegmentsThatFitTheirCellsSplitNoEdge)
{
    ASSERT_EQ(1000, tess->CreateFaceUVSegments(face));
    EXPECT_EQ(12u, BrepEdges());
    // Every edgeuse of the face got its trim curve.
    GkTA<GkLoopuse*> loopuses(ctx);
    face->GetUpwardLoopuses(loopuses);
    GkTA<GkEdgeuse*> uses(ctx);
    loopuses[0]->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        EXPECT_NE(nullptr, uses[i]->GetUVTrimCurvePointer());
}

TEST_F(TessFacePolygon, LongSegmentsHalveTheirEdgesUntilTheyFit)
{
    // Cells of a quarter of the side: every side of the face is halved
    // until its pieces fit the cells they cross.
    GkSurfaceTessDriver fine(0.01, 0, 0.3, 0, 0.001, 0);
    Start(fine);
    ASSERT_EQ(1000, tess->CreateFaceUVSegments(face));
    const unsigned long edges = BrepEdges();
    EXPECT_GT(edges, 12u);
    int changed = -1;
    ASSERT_EQ(1000, tess->RefineFaceUVSegments(face, changed));
    std::vector<GkPolyEdge*> segments = Segments(cache->GetFacePolygon());
    // Each B-rep edge piece is one chord; the face's four sides together
    // hold edges - 12 + 4 of them.
    EXPECT_EQ(edges - 12 + 4, segments.size());
    for (GkPolyEdge* s : segments) {
        EXPECT_NE(nullptr, tess->GetPolyEdgeEU(s));
        unsigned long count = 99;
        ASSERT_EQ(1000, tess->CheckAgainstSurfaceCache(cache, s->GetStartPoint(), s->GetEndPoint(), 1.1, 0, count));
        EXPECT_EQ(0u, count);
    }
    // With advancing-front meshing on, nothing more is split.
    tess->SetAdvancingFront(1);
    ASSERT_EQ(1000, tess->CreateFaceUVSegments(face));
    EXPECT_EQ(edges, BrepEdges());
}

TEST_F(TessFacePolygon, AMisplacedLoopSplitsTheNearestSegment)
{
    GkPolyBrep* polygon = nullptr;
    GkPolyFace* polygonFace = nullptr;
    ASSERT_EQ(1000, tess->MakePolygon(face, 1e-10, polygon, polygonFace));
    std::unique_ptr<GkPolyBrep, void (*)(GkPolyBrep*)> owned(polygon, &GkTessSrfCache::DeleteFacePolygon);
    int changed = -1;
    ASSERT_EQ(1000, tess->CheckPolygonNesting(polygonFace, changed));
    EXPECT_EQ(0, changed);
    // A hole whose first point lies just outside the middle of the first
    // segment.
    GkPolyEdge* first = Segments(polygon)[0];
    const GkVector3d a = first->GetStartPoint(), b = first->GetEndPoint();
    const GkVector3d middle = 0.5 * (a + b);
    GkVector3d out = (b - a) * GkVector3d(0, 0, 1);
    out.Unitize();
    const GkVector3d p = middle + 0.01 * out;
    GkPolyLoop* hole = nullptr;
    ASSERT_EQ(1000, polygonFace->StartEdgeLoop(hole));
    hole->SetOrientation(2);
    GkVector3d pending;
    GkPolyVertex* pendingVertex = nullptr;
    const GkVector3d q[3] = {p, middle - 0.2 * out, middle - 0.2 * out + 0.1 * (b - a)};
    for (int i = 0; i < 3; ++i) {
        GkPolyEdge* e = nullptr;
        ASSERT_EQ(1000, hole->AddEdge(1e-10, q[i], q[(i + 1) % 3], nullptr, nullptr, polygon, e, pending,
                                      pendingVertex));
    }
    ASSERT_EQ(1000, hole->FinishEdgeLoop(polygon, pending));
    ASSERT_EQ(1000, tess->CheckPolygonNesting(polygonFace, changed));
    EXPECT_EQ(1, changed);
    // The first segment and its B-rep edge were split at the middle, and
    // both pieces stay linked.
    EXPECT_EQ(13u, BrepEdges());
    GkTA<GkPolyEdge*> outer(ctx);
    polygonFace->GetOuterLoop()->GetPolyEdges(outer);
    ASSERT_EQ(5u, outer.GetSize());
    int atMiddle = 0;
    for (unsigned long i = 0; i < outer.GetSize(); ++i) {
        EXPECT_NE(nullptr, tess->GetPolyEdgeEU(outer[i]));
        atMiddle += outer[i]->GetStartPoint().DistanceBetween(middle) < 1e-9;
    }
    EXPECT_EQ(1, atMiddle);
}

// Holes inside the face: a hole whose first point lies in another hole is
// misplaced, one beside it is not; a third hole far off (its box apart from
// every first point) changes neither answer.
TEST_F(TessFacePolygon, AHoleInsideAnotherHoleIsMisplaced)
{
    const GkExtent2d domain = face->GetUVDomain();
    const GkVector2d lo = domain.GetMin(), size = domain.GetSize();
    auto at = [&](double fu, double fv) { return GkVector3d(lo.x + fu * size.x, lo.y + fv * size.y, 0.0); };
    struct Case {
        double secondU; // where the second hole sits across the first one
        int changed;
    } const cases[] = {{0.25, 1}, {0.6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondU);
        GkPolyBrep* polygon = nullptr;
        GkPolyFace* polygonFace = nullptr;
        ASSERT_EQ(1000, tess->MakePolygon(face, 1e-10, polygon, polygonFace));
        std::unique_ptr<GkPolyBrep, void (*)(GkPolyBrep*)> owned(polygon, &GkTessSrfCache::DeleteFacePolygon);
        // Clockwise squares: the first hole over [0.1, 0.4] x [0.1, 0.4], the
        // second a tenth wide, the third near the far corner.
        auto hole = [&](double u, double v, double w) {
            GkPolyLoop* loop = nullptr;
            ASSERT_EQ(1000, polygonFace->StartEdgeLoop(loop));
            loop->SetOrientation(2);
            const GkVector3d q[4] = {at(u, v), at(u, v + w), at(u + w, v + w), at(u + w, v)};
            GkVector3d pending;
            GkPolyVertex* pendingVertex = nullptr;
            for (int i = 0; i < 4; ++i) {
                GkPolyEdge* e = nullptr;
                ASSERT_EQ(1000, loop->AddEdge(1e-10, q[i], q[(i + 1) % 4], nullptr, nullptr, polygon, e, pending,
                                              pendingVertex));
            }
            ASSERT_EQ(1000, loop->FinishEdgeLoop(polygon, pending));
        };
        hole(0.1, 0.1, 0.3);
        hole(c.secondU, 0.2, 0.1);
        hole(0.8, 0.8, 0.1);
        int changed = -1;
        ASSERT_EQ(1000, tess->CheckPolygonNesting(polygonFace, changed));
        EXPECT_EQ(c.changed, changed);
    }
}

TEST_F(TessFacePolygon, ALoopWithoutLinkedSegmentsSplitsNothing)
{
    NewBrep();
    GkPolyFace* square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    int split = -1;
    EXPECT_EQ(1000, tess->SplitSegmentOfLoop(square->GetOuterLoop(), GkVector3d(0.5, -0.1, 0), split));
    EXPECT_EQ(0, split);
    EXPECT_EQ(4u, Edges(square).size());
}

TEST_F(TessFacePolygon, PhaseTwoFillsTheFaceWithRectanglesAndTriangles)
{
    GkSurfaceTessDriver fine(0.01, 0, 0.3, 0, 0.001, 0);
    Start(fine);
    ASSERT_EQ(1000, tess->CreateFaceUVSegments(face));
    int changed = -1;
    ASSERT_EQ(1000, tess->RefineFaceUVSegments(face, changed));
    // The cells away from the boundary are the ones inside the face; the
    // cache classifies them once it holds the polygon.
    ASSERT_EQ(1000, cache->BuildTree());
    const GkExtent2d domain = face->GetUVDomain();
    const double margin = 1e-9 * domain.GetSize().Length();
    GkTA<GkTreeNode*> leaves(ctx);
    ASSERT_EQ(1000, cache->FindLeaves(domain, leaves));
    unsigned long inside = 0;
    double insideArea = 0.0;
    for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
        GkPatchNodeData* data = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject);
        const GkExtent2d& c = data->m_sUVBox;
        const int clear = c.GetMin().x > domain.GetMin().x + margin && c.GetMin().y > domain.GetMin().y + margin &&
                          c.GetMax().x < domain.GetMax().x - margin && c.GetMax().y < domain.GetMax().y - margin;
        EXPECT_EQ(clear ? GK_NODE_INSIDE : GK_NODE_ON_TRIM, data->m_eClass);
        inside += clear;
        insideArea += clear ? c.GetSize().x * c.GetSize().y : 0.0;
    }
    ASSERT_GT(inside, 0u);
    ASSERT_EQ(1000, tess->AddQuadBoundaries(face));
    GkPolyBrep* polygon = cache->GetFacePolygon();
    EXPECT_NEAR(DomainArea(), gktest::CounterclockwiseTriangleArea(polygon), 1e-9 * DomainArea());
    EXPECT_EQ(1000, polygon->ValidatePointers());
    // Every diagonal of an inside cell is an edge of the result.
    unsigned long diagonals = 0;
    for (GkPolyEdge* e : Segments(polygon))
        for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
            const GkPatchNodeData* data = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject);
            const GkExtent2d& c = data->m_sUVBox;
            if (data->m_eClass == GK_NODE_INSIDE &&
                e->GetStartPoint().DistanceBetween(GkVector3d(c.GetMin().x, c.GetMin().y, 0)) < 1e-12 &&
                e->GetEndPoint().DistanceBetween(GkVector3d(c.GetMax().x, c.GetMax().y, 0)) < 1e-12)
                ++diagonals;
        }
    EXPECT_EQ(inside, diagonals);
    // The sides between the band and the rectangles are shared: no lamina
    // edge is left but on the face's boundary.
    for (GkPolyEdge* e : Segments(polygon))
        if (e->IsLamina())
            EXPECT_NE(nullptr, tess->GetPolyEdgeEU(e));
}

} // namespace

namespace {

TEST(TessFacePolygonLoops, ALoopOfOneEdgeuseFailsTheFace)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> solid(gktest::cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 1.0));
    solid->SetEditInProgress(1);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0, 0, 0.001, 0);
    GkTess tess(ctx, curve, surface);
    GkFace* lid = gktest::FaceAtHeight(solid.get(), 1.0);
    ASSERT_NE(nullptr, lid);
    ASSERT_EQ(1000, tess.CreateFaceTessCache(lid));
    // The lid's one circle makes no chord polygon: the face fails rather
    // than being filled whole.
    GkPolyBrep* polygon = nullptr;
    GkPolyFace* polygonFace = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, tess.MakePolygon(lid, 1e-10, polygon, polygonFace));
    EXPECT_EQ(nullptr, polygon);
    int changed = -1;
    EXPECT_EQ(1001, tess.RefineFaceUVSegments(lid, changed));
    EXPECT_EQ(nullptr, tess.GetFaceCache(lid)->GetFacePolygon());
}

TEST(TessFacePolygonLoops, AHoleIsCutIntoTheFaceOnceItsEdgeIsSplit)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> solid(gktest::box_minus_cylinder(ctx, 0.5));
    solid->SetEditInProgress(1);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0, 0.4, 0, 0.001, 0);
    GkTess tess(ctx, curve, surface);
    GkFace* top = gktest::FaceAtHeight(solid.get(), 1.0);
    ASSERT_NE(nullptr, top);
    ASSERT_EQ(1000, tess.CreateFaceTessCache(top));
    // The edge pass cuts the hole's closed circle into pieces first; a
    // closed edge's segment has no length to measure.
    GkTA<GkLoopuse*> loopuses(ctx);
    top->GetUpwardLoopuses(loopuses);
    ASSERT_EQ(2u, loopuses.GetSize());
    GkTA<GkEdgeuse*> circle(ctx);
    loopuses[1]->GetEdgeuses(circle);
    ASSERT_EQ(1u, circle.GetSize());
    GkEdge* edge = circle[0]->GetEdge();
    const GkExtent1d interval = edge->GetInterval();
    GkEdge *first = nullptr, *second = nullptr;
    GkVertex* vertex = nullptr;
    ASSERT_EQ(1000, solid->MakeVertexSplitEdge(edge, interval.Evaluate(2.0 / 3.0), first, second, vertex));
    const double t = interval.Evaluate(1.0 / 3.0);
    GkEdge* holder = first->GetInterval().GetMin() < t && t < first->GetInterval().GetMax() ? first : second;
    ASSERT_EQ(1000, solid->MakeVertexSplitEdge(holder, t, first, second, vertex));
    ASSERT_EQ(1000, tess.CreateFaceUVSegments(top));
    int changed = -1;
    ASSERT_EQ(1000, tess.RefineFaceUVSegments(top, changed));
    GkTessSrfCache* cache = tess.GetFaceCache(top);
    GkPolyBrep* polygon = cache->GetFacePolygon();
    ASSERT_NE(nullptr, polygon);
    GkTA<GkPolyLoop*> loops(ctx);
    polygon->GetFirstPolyFace()->GetPolyLoops(loops);
    ASSERT_EQ(2u, loops.GetSize());
    EXPECT_EQ(1, loops[0]->GetOrientation());
    EXPECT_EQ(2, loops[1]->GetOrientation());
    // The hole's chords run clockwise about +z around an area a little
    // under the circle's.
    GkOrTy orientation = 0;
    double outerArea = 0.0, holeArea = 0.0;
    ASSERT_EQ(1000, loops[0]->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, outerArea));
    EXPECT_EQ(1, orientation);
    ASSERT_EQ(1000, loops[1]->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, holeArea));
    EXPECT_EQ(2, orientation);
    holeArea = std::fabs(holeArea);
    outerArea = std::fabs(outerArea);
    EXPECT_LT(holeArea, 3.14159265358979323846 * 0.25);
    EXPECT_GT(holeArea, 0.9 * 3.14159265358979323846 * 0.25);
    ASSERT_EQ(1000, tess.AddQuadBoundaries(top));
    EXPECT_NEAR(outerArea - holeArea, gktest::CounterclockwiseTriangleArea(polygon), 1e-9);
    EXPECT_EQ(1000, polygon->ValidatePointers());
}

} // namespace

namespace {

TEST_F(TessFacePolygon, IsoLinesAreSplitWhereTheyEnterTheCacheCells)
{
    // Cells of a quarter of the side over the unit square.
    GkSurfaceTessDriver fine(0.01, 0, 0.3, 0, 0.001, 0);
    Start(fine);
    ASSERT_EQ(GkVector2d(1, 1), face->GetUVDomain().GetSize());
    struct Case {
        const char* name;
        GkVector3d start, direction;
        GkExtent1d interval;
        std::vector<double> given, expected;
    } const cases[] = {
        {"along v over the whole side", {0.6, 0, 0}, {0, 1, 0}, {0, 1}, {}, {0, 0.25, 0.5, 0.75, 1}},
        // u from 0.1 to 0.9 mapped onto [0, 8]: borders 0.25, 0.5, 0.75 at
        // fractions 0.1875, 0.5, 0.8125; the cell starting before the line
        // gives the interval's start again.
        {"along u inside", {0.1, 0.3, 0}, {0.8, 0, 0}, {0, 8}, {}, {0, 1.5, 4, 6.5, 8}},
        {"a listed value is kept once", {0.1, 0.3, 0}, {0.8, 0, 0}, {0, 8}, {4.0}, {0, 1.5, 4, 6.5, 8}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<double> breaks(ctx);
        for (double g : c.given)
            breaks.Add(g);
        ASSERT_EQ(1000, tess->FindIsoLineSplits(nullptr, cache, c.start, c.direction, c.interval, breaks));
        ASSERT_EQ(c.expected.size(), breaks.GetSize());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(c.expected[i], breaks[i], 1e-12);
    }
}

} // namespace

TEST_F(TessFacePolygon, SegmentCountsFollowTheNarrowestCellTheyMeet)
{
    // Cells of a quarter of the unit domain; the corner cell [0, 1/4]^2 is
    // halved along u, its low half again and that one's low half once more:
    // [0, 1/32], [1/32, 1/16], [1/16, 1/8] and [1/8, 1/4] wide, 1/4 high.
    GkSurfaceTessDriver fine(0.01, 0, 0.3, 0, 0.001, 0);
    Start(fine);
    auto leafAt = [&](double u, double v) -> GkTreeNode* {
        GkTA<GkTreeNode*> leaves(ctx);
        EXPECT_EQ(1000, cache->FindLeaves(GkExtent2d(GkVector2d(u, v)), leaves));
        return leaves.GetSize() == 1 ? leaves[0] : nullptr;
    };
    for (double u : {0.1, 0.05, 0.02}) {
        GkTreeNode* leaf = leafAt(u, 0.1);
        ASSERT_NE(nullptr, leaf);
        ASSERT_EQ(1000, cache->SubdivideNode(leaf, 0, 0));
    }
    // Segment ends in (u, v), factor, counts: the box of the segment's middle
    // 98 % (from 1 % to 99 % of the way) meets the cells; each asks for its
    // width (height) over the factor times its own, rounded down.
    struct Case {
        double su, sv, eu, ev, k;
        unsigned long count;
    } const cases[] = {
        {0.05, 0.1, 0.95, 0.1, 1.1, 25},   // 0.882 / (1.1 / 32): the 1/32 cell from u = 0.059 on
        {0.05, 0.1, 0.95, 0.1, 0.9, 31},   // 0.882 / (0.9 / 32)
        {0.07, 0.1, 0.95, 0.1, 1.1, 12},   // from u = 0.0788 the narrowest is 1/16: 0.8624 / 0.06875
        {0.9, 0.05, 0.9, 0.95, 1.1, 3},    // the last column's cells alone: 0.882 / 0.275
        {0.02, 0.02, 0.6, 0.3, 1.1, 16},   // 0.5684 / (1.1 / 32); its height 0.2744 fits 1.1 / 4
        {0.3, 0.3, 0.45, 0.45, 1.1, 0},    // inside one cell
        {0.55, 0.1, 0.99, 0.1, 1.001, 1},  // 0.4356 across cells of 0.25
    };
    for (const Case& c : cases) {
        unsigned long count = 99;
        ASSERT_EQ(1000, tess->CheckAgainstSurfaceCache(cache, GkVector3d(c.su, c.sv, 0), GkVector3d(c.eu, c.ev, 0), c.k,
                                                       1, count));
        EXPECT_EQ(c.count, count) << c.su << " " << c.sv << " " << c.eu << " " << c.ev << " k " << c.k;
    }
    // Over a grid of segments the count is the most pieces any cell the
    // segment's box meets asks for, cell by cell as the leaves are listed.
    for (int a = 0; a < 9; ++a) {
        for (int b = 0; b < 9; ++b) {
            const GkVector3d S(0.013 + 0.11 * a, 0.021 + 0.07 * b, 0), E(0.97 - 0.09 * b, 0.9 - 0.1 * a, 0);
            for (double k : {0.9, 1.1}) {
                const GkVector3d D = E - S, Q0 = S + 0.01 * D, Q1 = S + 0.99 * D;
                const GkExtent2d box(GkVector2d(std::fmin(Q0.x, Q1.x), std::fmin(Q0.y, Q1.y)),
                                     GkVector2d(std::fmax(Q0.x, Q1.x), std::fmax(Q0.y, Q1.y)));
                const double w = box.GetSize().x, h = box.GetSize().y;
                GkTA<GkTreeNode*> leaves(ctx);
                ASSERT_EQ(1000, cache->FindLeaves(box, leaves));
                unsigned long expected = 0;
                for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
                    const GkVector2d cell = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject)->m_sUVBox.GetSize();
                    if (w > k * cell.x)
                        expected = std::max(expected, (unsigned long)(w / (k * cell.x)));
                    if (h > k * cell.y)
                        expected = std::max(expected, (unsigned long)(h / (k * cell.y)));
                }
                unsigned long count = 99;
                ASSERT_EQ(1000, tess->CheckAgainstSurfaceCache(cache, S, E, k, 1, count));
                EXPECT_EQ(expected, count) << a << " " << b << " k " << k;
            }
        }
    }
}
