// Sewing polygons laid side by side in a plane, and removing a vertex that
// only subdivides the edges through it.

#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include <limits>
#include <vector>

namespace {

class Sew2D : public PolyEditTest {
public:
    unsigned long Lamina()
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetLaminaPolyEdges(edges);
        return edges.GetSize();
    }
};

TEST_F(Sew2D, TwoSquaresWithADoubledSideShareOneManifoldEdge)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(8u, CountVertices());
    unsigned long glued = 9, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
    EXPECT_EQ(1u, glued);
    EXPECT_EQ(0u, second);
    EXPECT_EQ(6u, CountVertices());
    EXPECT_EQ(6u, Lamina());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(Sew2D, AVertexOnAnOpenEdgeIsInsertedAndBothPiecesGlued)
{
    NewBrep();
    // A tall rectangle beside two squares: their middle corner lies on its side.
    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}});
    Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    Polygon({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    unsigned long glued = 0, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
    EXPECT_EQ(3u, glued); // the two pieces of the long side and the squares' common side
    EXPECT_EQ(0u, second);
    EXPECT_EQ(7u, Lamina()); // the outline of the 2 by 2 square, its left side whole
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// m by m loose unit squares with a column of loose 1 by 2 rectangles on
// their right, each polygon with corners of its own: the squares' corners on
// the rectangles' left sides are inserted there, everything else merges and
// glues. The small sheet is searched with the coarse grid, the larger ones
// with a finer grid than that, whose cell walls some corners lie on; the
// largest has open edges enough for the walks to fetch ahead.
TEST_F(Sew2D, LooseSquaresAndTallerNeighboursSewIntoOneSheet)
{
    for (long m : {4L, 34L, 66L}) {
        SCOPED_TRACE(m);
        delete brep;
        NewBrep();
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < m; ++j) {
                const double x = (double)i, y = (double)j;
                Polygon({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
            }
        const double x = (double)m;
        for (long j = 0; j < m; j += 2) {
            const double y = (double)j;
            Polygon({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 2, 0}, {x, y + 2, 0}});
        }
        unsigned long glued = 0, second = 9;
        ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
        EXPECT_EQ((unsigned long)(2 * m * (m - 1) + m + m / 2 - 1), glued);
        EXPECT_EQ(0u, second);
        EXPECT_EQ((unsigned long)((m + 1) * (m + 1) + m / 2 + 1), CountVertices());
        EXPECT_EQ((unsigned long)(2 * (m + 1) + m + m / 2), Lamina());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A side shorter than the sewing tolerance whose ends are too far apart to
// merge: nothing merges or splits, and the side still collapses.
TEST_F(Sew2D, ASideShorterThanTheToleranceCollapsesWithoutAMerge)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.9999, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(5u, CountVertices());
    unsigned long glued = 9, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-3, glued, second));
    EXPECT_EQ(0u, glued);
    EXPECT_EQ(4u, CountVertices());
    EXPECT_EQ(4u, Lamina());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A lone polygon has mostly nothing to sew; where it has, the sew still
// finds it: a loop that runs into a slit and back (its two corners at the
// slit's mouth merge, the slit's sides glue), a loop whose corner touches
// its own bottom side (the side is split there), and a loop that comes back
// to within the tolerance of a corner it passed (the two corners merge).
TEST_F(Sew2D, ALonePolygonIsSewnOnlyWhereItTouchesItself)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> corners;
        unsigned long glued, vertices, edges, lamina;
    };
    const std::vector<Case> cases = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 4, 4, 4},
        {"slit", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 1, 6, 7, 5},
        {"touch", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 5e-7, 0}, {1, 2, 0}, {0, 2, 0}}, 0, 7, 8, 8},
        {"pinch", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1 + 5e-7, 0}}, 0, 6, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep();
        Polygon(c.corners);
        unsigned long glued = 9, second = 9;
        ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
        EXPECT_EQ(c.glued, glued);
        EXPECT_EQ(0u, second);
        EXPECT_EQ(c.vertices, CountVertices());
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize());
        EXPECT_EQ(c.lamina, Lamina());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// m by m loose unit squares, those of the top row with a fifth corner just
// short of their top right corner: the sides between are shorter than the
// sewing tolerance, their ends too far apart to merge, and each collapses,
// leaving the sheet a plain one. The sheet has open edges enough for the
// walks to fetch ahead, and the short sides lie in polygons spread over the
// model's lists.
TEST_F(Sew2D, ShortSidesAcrossALargeSheetAllCollapse)
{
    const long m = 66;
    NewBrep();
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < m; ++j) {
            const double x = (double)i, y = (double)j;
            if (j == m - 1)
                Polygon({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x + 1 - 1e-4, y + 1, 0}, {x, y + 1, 0}});
            else
                Polygon({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
        }
    unsigned long glued = 0, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-3, glued, second));
    EXPECT_EQ((unsigned long)(2 * m * (m - 1)), glued);
    EXPECT_EQ(0u, second);
    EXPECT_EQ((unsigned long)((m + 1) * (m + 1)), CountVertices());
    EXPECT_EQ((unsigned long)(m * m), CountFaces());
    EXPECT_EQ((unsigned long)(4 * m), Lamina());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    EXPECT_EQ((unsigned long)(4 * m * m), edges.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A unit square and a pentagon on its right whose first corner lies 1.9e-6
// below the square's lower right corner and merges there; the pentagon's
// last corner sits 2.1e-6 right of and 2.2e-6 above that corner, too far to
// merge or to lie on an open edge. The side between the two corners is
// 4.1e-6 tall, no shorter than the sewing tolerance (4e-6) along y, until
// the merge moves its end onto the square's corner: then it is 3.04e-6 long
// and collapses. Exact neighbours on the left, where present, merge onto
// corners of the same bits before.
TEST_F(Sew2D, ASideMadeShortByAMergeCollapses)
{
    struct Case {
        bool left;
        unsigned long glued, vertices, lamina, edges;
    };
    for (const Case& c : {Case{false, 1, 6, 6, 8}, Case{true, 3, 10, 10, 16}}) {
        SCOPED_TRACE(c.left);
        delete brep;
        NewBrep();
        if (c.left) {
            Polygon({{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}});
            Polygon({{-1, 1, 0}, {0, 1, 0}, {0, 2, 0}, {-1, 2, 0}});
        }
        Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        Polygon({{1, -1.9e-6, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1 + 2.1e-6, 2.2e-6, 0}});
        unsigned long glued = 0, second = 9;
        ASSERT_EQ(1000, brep->Sew2D(4e-6, glued, second));
        EXPECT_EQ(0u, second);
        EXPECT_EQ(c.glued, glued);
        // Each polygon keeps four sides, the pentagon's last corner gone
        // with its short side.
        EXPECT_EQ(c.vertices, CountVertices());
        EXPECT_EQ(c.lamina, Lamina());
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A square's corner lies on a taller rectangle's side 5e-4 from its top
// corner, far beyond their vertices' tolerances but within the sewing
// tolerance (1e-3): the side is split there, and the piece left above the
// corner, shorter than the sewing tolerance, collapses. Every side was long
// before the split: only the piece the split made is short.
TEST_F(Sew2D, APieceASplitLeavesShorterThanTheToleranceCollapses)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}});
    Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1.9995, 0}, {1, 1.9995, 0}});
    unsigned long glued = 9, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-3, glued, second));
    EXPECT_EQ(1u, glued);
    EXPECT_EQ(0u, second);
    // The shared corner merged, the rectangle's top right corner went with
    // the short piece: the outline has six sides, and the glued side is one
    // more edge.
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    ASSERT_EQ(6u, vertices.GetSize());
    unsigned long atCorner = 0;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        EXPECT_FALSE(vertices[i]->GetPoint() == GkVector3d(1, 2, 0));
        if (vertices[i]->GetPoint() == GkVector3d(1, 1.9995, 0))
            ++atCorner;
    }
    EXPECT_EQ(1u, atCorner);
    EXPECT_EQ(6u, Lamina());
    EXPECT_EQ(7u, CountEdges());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// Two small squares side by side whose shared corners lie 5e-7 apart
// (their tolerances 1e-6 each), inside a large square that sets the box of
// the sew's grid (ten cells a side, 1.2 wide): the corners merge and the
// sides glue wherever the pair lies. The pair is moved across the first
// cell wall in steps smaller than its gap, so that at some step its corners
// lie in neighbouring cells.
TEST_F(Sew2D, CornersWithinTheirTolerancesMergeAcrossTheGridsCells)
{
    for (int k = 0; k <= 100; ++k) {
        SCOPED_TRACE(k);
        delete brep;
        NewBrep();
        const double x = 0.2 - 2.5e-5 + 2.5e-7 * (double)k;
        Polygon({{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}});
        Polygon({{x - 0.1, 5, 0}, {x, 5, 0}, {x, 5.1, 0}, {x - 0.1, 5.1, 0}});
        Polygon({{x + 5e-7, 5, 0}, {x + 0.1, 5, 0}, {x + 0.1, 5.1, 0}, {x + 5e-7, 5.1, 0}});
        unsigned long glued = 9, second = 9;
        ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
        EXPECT_EQ(1u, glued);
        EXPECT_EQ(0u, second);
        EXPECT_EQ(10u, CountVertices());
        EXPECT_EQ(10u, Lamina());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A corner given a tolerance of 1e-3 lies 5e-4 below a corner of the
// sewing tolerance (1e-6), made before it: the first's search (100 times
// its tolerance wide) does not reach the second, the second's reaches the
// first, and the later merge takes the corner searched earlier away. The
// corner kept lies 5.5e-4 below the bottom side of a rectangle, within its
// own tolerance of that side but outside the band the side's search covers
// (1e-4), where the corner taken away was: the side is not split. Alone, and
// beside a sheet of m by m loose unit squares: with the sheet the model has
// open edges enough for the walks to fetch ahead, and the corner taken away
// must not be where the side's search looks then either. The sheet sews
// whole, apart from the corners.
TEST_F(Sew2D, ACornerTakenByALaterMergeIsSearchedWhereTheCornerKeptLies)
{
    for (long m : {0L, 66L}) {
        SCOPED_TRACE(m);
        delete brep;
        NewBrep();
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < m; ++j) {
                const double x = 10.0 + (double)i, y = 10.0 + (double)j;
                Polygon({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
            }
        Polygon({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}});
        Polygon({{1, -1, 0}, {2, -5e-5, 0}, {1, -0.5, 0}});
        Polygon({{3, -1, 0}, {3, -0.5, 0}, {2, -5.5e-4, 0}});
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        GkPolyVertex* wide = nullptr;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if (vertices[i]->GetPoint() == GkVector3d(2, -5.5e-4, 0))
                wide = vertices[i];
        ASSERT_NE(nullptr, wide);
        wide->SetTolerance(1e-3);
        // Nothing is near an end of an edge: the edges that left the corner
        // taken away start where the corner kept lies.
        ReportCapture capture;
        unsigned long glued = 9, second = 9;
        ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
        EXPECT_EQ(0, capture.Count(1001));
        EXPECT_EQ((unsigned long)(2 * m * (m - 1)), glued);
        EXPECT_EQ(0u, second);
        brep->GetPolyVertices(vertices);
        ASSERT_EQ((unsigned long)((m ? (m + 1) * (m + 1) : 0) + 9), vertices.GetSize());
        unsigned long atWide = 0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            EXPECT_FALSE(vertices[i]->GetPoint() == GkVector3d(2, -5e-5, 0));
            if (vertices[i] == wide)
                ++atWide;
        }
        EXPECT_EQ(1u, atWide);
        EXPECT_EQ((unsigned long)(2 * m * (m + 1) + 10), CountEdges());
        EXPECT_EQ((unsigned long)(4 * m + 10), Lamina());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

TEST_F(Sew2D, AVertexNearAnEndOfTheEdgeIsReportedAndLeft)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}});
    // Its corner is too far from the long side's end to merge with it, but
    // lies on the side with its foot within the two tolerances of the end.
    Polygon({{1 + 1.9e-6, 2 - 1.5e-6, 0}, {2, 2 - 1.5e-6, 0}, {2, 3, 0}, {1 + 1.9e-6, 3, 0}});
    ReportCapture capture;
    unsigned long glued = 0, second = 0;
    ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
    EXPECT_GE(capture.Count(1001), 1);
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    EXPECT_EQ(8u, edges.GetSize());
}

TEST_F(Sew2D, DeletingAVertexWhereThreeEdgesStartIsRefused)
{
    NewBrep();
    PolySolid box = UnitBoxQuads();
    BuildGluedSolid(box);
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    const unsigned long edges = CountEdges();
    ReportCapture capture;
    GkTA<GkPolyEdge*> removed(ctx);
    EXPECT_EQ(1001, brep->DeleteTopologicalVertex(vertices[0], removed));
    EXPECT_EQ(0u, removed.GetSize());
    EXPECT_EQ(8u, CountVertices());
    EXPECT_EQ(edges, CountEdges());
}

TEST_F(Sew2D, DeletingAMidVertexJoinsTheEdgesOnBothSides)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    Polygon({{2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {2, -1, 0}});
    unsigned long glued = 0, second = 0;
    ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
    ASSERT_EQ(2u, glued);
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkPolyVertex* mid = nullptr;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetPoint() == GkVector3d(1, 0, 0))
            mid = vertices[i];
    ASSERT_NE(nullptr, mid);
    GkTA<GkPolyEdge*> removed(ctx);
    ASSERT_EQ(1000, brep->DeleteTopologicalVertex(mid, removed));
    EXPECT_EQ(2u, removed.GetSize());
    EXPECT_EQ(6u, CountVertices());
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_EQ(4u, Edges(faces[i]).size());
    EXPECT_EQ(6u, Lamina());
}

// Four unit squares in a block, one of them with a corner that is not
// finite, sewn at tolerances that are not finite either. The grid the sew
// files its points in took such a point (or a box such a tolerance widened)
// to a cell index through a cast of NaN; it now goes to the first cell. The
// finite squares sew as they did, and the model stays whole.
TEST_F(Sew2D, PointsAndTolerancesNotFiniteFileInTheGrid)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double tolerance;
        double cornerX; // of the first square's third corner
        unsigned long glued;
    } cases[] = {
        {1e-6, nan, 2}, {1e-6, inf, 2}, {0.0, nan, 2}, {-1e300, -inf, 2}, {1e300, nan, 0},
        {-inf, 1.0, 4}, {-inf, nan, 2}, {inf, 1.0, 0},  {inf, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tolerance << " " << c.cornerX);
        delete brep;
        NewBrep();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const GkVector3d o(i, j, 0);
                GkVector3d third = o + GkVector3d(1, 1, 0);
                if (i == 0 && j == 0)
                    third.x = c.cornerX;
                Polygon({o, o + GkVector3d(1, 0, 0), third, o + GkVector3d(0, 1, 0)});
            }
        unsigned long glued = 9, second = 9;
        EXPECT_EQ(1000, brep->Sew2D(c.tolerance, glued, second));
        EXPECT_EQ(c.glued, glued);
        EXPECT_EQ(0u, second);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A side shorter than its corners' tolerances (1e-6 each): the merge of
// coincident vertices joins its two ends, which turned it into an edge from
// a vertex to itself. That edge was listed as gone and never squeezed, and
// the sew answered 1000 with a side of no length in the loop, whatever the
// sew's own tolerance. It now goes; with the square above or without.
TEST_F(Sew2D, ASideWhoseEndsMergeGoesWhateverTheTolerance)
{
    struct Case {
        double tolerance, side;
        bool above;
        unsigned long vertices, lamina;
    } cases[] = {
        {1e-6, 1e-7, false, 3, 3}, {0.5, 1e-7, false, 3, 3}, {1e-300, 1e-6, false, 3, 3},
        {0.0, 1e-7, false, 3, 3},  {-1.0, 1e-6, false, 3, 3}, {1e-6, 1e-7, true, 6, 7},
        {1e-300, 1e-7, true, 6, 7}, {-1.0, 1e-6, true, 6, 7},
        // Ends farther apart than their tolerances do not merge: the side
        // stays unless it is shorter than the sew's tolerance.
        {1e-6, 3e-6, false, 4, 4},  {0.5, 3e-6, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tolerance << " " << c.side << " " << c.above);
        delete brep;
        NewBrep();
        Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 + c.side, 1, 0}});
        if (c.above)
            Polygon({{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
        ASSERT_EQ(1000, brep->ValidatePointers());
        unsigned long glued = 9, second = 9;
        EXPECT_EQ(1000, brep->Sew2D(c.tolerance, glued, second));
        EXPECT_EQ(0u, glued);
        EXPECT_EQ(c.vertices, CountVertices());
        EXPECT_EQ(c.lamina, Lamina());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

} // namespace

// A hexagon fanned into eight triangles around an inner edge 1e-4 long,
// sewn exactly first, so the short edge is glued and its ends lie on no open
// edge. Sewn again at 1e-3, the short edge is squeezed with its partner: both
// triangles on it lose a side and go, and the partner is not read again.
TEST_F(Sew2D, AGluedShortEdgeGoesWithItsPartnerAndBothItsTriangles)
{
    NewBrep();
    const double c = 0.5, s = std::sqrt(3.0) / 2.0;
    const GkVector3d o[6] = {{1, 0, 0}, {c, s, 0}, {-c, s, 0}, {-1, 0, 0}, {-c, -s, 0}, {c, -s, 0}};
    const GkVector3d p(-5e-5, 0, 0), q(5e-5, 0, 0);
    Polygon({p, q, o[1]});
    Polygon({q, p, o[4]});
    Polygon({p, o[1], o[2]});
    Polygon({p, o[2], o[3]});
    Polygon({p, o[3], o[4]});
    Polygon({q, o[4], o[5]});
    Polygon({q, o[5], o[0]});
    Polygon({q, o[0], o[1]});
    unsigned long glued = 0, second = 9;
    ASSERT_EQ(1000, brep->Sew2D(1e-6, glued, second));
    ASSERT_EQ(9u, glued);
    ASSERT_EQ(8u, CountFaces());
    ASSERT_EQ(8u, CountVertices());
    ASSERT_EQ(6u, Lamina());
    ASSERT_EQ(1000, brep->Sew2D(1e-3, glued, second));
    EXPECT_EQ(6u, CountFaces());
    EXPECT_EQ(7u, CountVertices());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(ctx);
        faces[i]->GetPolyEdges(edges);
        EXPECT_EQ(3u, edges.GetSize()) << "face " << i;
    }
    EXPECT_EQ(6u, Lamina());
    EXPECT_EQ(1000, brep->ValidatePointers());
}
