// Shapes take each element once, with the boundary of the faces and edges
// given, into trees the solver queries as it queries a B-rep's.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkShape.h"
#include "GkSolutionArray.h"
#include "GkTopologySolver.h"
#include "GkTree.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

// Shapes are built here from mixed lists of breps, faces, edges and vertices, their lists and
// three trees are counted, and points, curves and a second shape are then solved against them. The
// fixture's cube supplies the elements, and must outlive the shapes made from them within each
// test. Entries counts what a tree holds and takes a null tree as zero, so a kind of element that
// is absent can be compared with a plain 0.
unsigned long Entries(GkTree const* tree)
{
    if (!tree)
        return 0;
    GkTA<GkObjectList*> entries(0, nullptr, 0);
    // The array is made without a context and takes the tree's own before the tree fills it.
    entries.SetContext(tree->GetContext());
    EXPECT_EQ(1000, tree->GetObjectList(entries));
    return entries.GetSize();
}

class GkShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.reset(box(ctx, GkVector3d(0, 0, 0), 2));
        ASSERT_NE(nullptr, cube);
        cube->GetFaces(faces);
        cube->GetEdges(edges);
        cube->GetVertices(vertices);
    }

    // Comes first because the arrays and the cube below are made with it and must be destroyed
    // before it.
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube;
    GkTA<GkFace*> faces{ctx};
    GkTA<GkEdge*> edges{ctx};
    GkTA<GkVertex*> vertices{ctx};
};

TEST_F(GkShapeTest, EachElementOnce)
{
    // Two faces of the cube that share an edge.
    GkFace* first = faces[0];
    GkFace* second = nullptr;
    GkTA<GkEdge*> firstEdges(ctx), otherEdges(ctx);
    first->GetEdges(firstEdges);
    // Starts at 1 because faces[0] is the first face itself. Only the opposite face of a cube
    // shares no edge with it, so the search ends after two tries at the latest.
    for (unsigned long i = 1; i < faces.GetSize() && !second; ++i) {
        faces[i]->GetEdges(otherEdges);
        for (unsigned long k = 0; k < otherEdges.GetSize(); ++k)
            if (unsigned long at = 0; firstEdges.FindElement(otherEdges[k], at))
                second = faces[i];
    }
    ASSERT_NE(nullptr, second);

    struct Case {
        char const* what;
        std::vector<GkBrep*> breps;
        std::vector<GkFace*> faces;
        std::vector<GkEdge*> edges;
        std::vector<GkVertex*> vertices;
        // Counts after shared elements are merged. Two adjacent faces have 4 + 4 - 1 = 7 edges and
        // 4 + 4 - 2 = 6 vertices; an edge alone brings its 2 end vertices. A face given along with
        // its cube adds nothing to 6, 12 and 8.
        unsigned long nFaces, nEdges, nVertices;
    } const table[] = {
        {"the cube with one of its faces", {cube.get()}, {first}, {}, {}, 6, 12, 8},
        {"two faces sharing an edge", {}, {first, second}, {}, {}, 2, 7, 6},
        {"an edge alone", {}, {}, {edges[0]}, {}, 0, 1, 2},
        {"a vertex twice", {}, {}, {}, {vertices[0], vertices[0]}, 0, 0, 1},
        {"faces repeated", {}, {second, first, second, first}, {}, {}, 2, 7, 6},
    };
    for (Case const& c : table) {
        GkTA<GkBrep*> b(ctx);
        GkTA<GkFace*> f(ctx);
        GkTA<GkEdge*> e(ctx);
        GkTA<GkVertex*> v(ctx);
        for (auto x : c.breps)
            b.Add(x);
        for (auto x : c.faces)
            f.Add(x);
        for (auto x : c.edges)
            e.Add(x);
        for (auto x : c.vertices)
            v.Add(x);
        GkShape shape(b, f, e, v);
        GkTA<GkFace*> outFaces(ctx);
        GkTA<GkEdge*> outEdges(ctx);
        shape.GetFaces(outFaces);
        shape.GetEdges(outEdges);
        EXPECT_EQ(c.nFaces, outFaces.GetSize()) << c.what;
        EXPECT_EQ(c.nEdges, outEdges.GetSize()) << c.what;
        // The lists and the trees are checked separately, so an element repeated in only one of
        // them would still be caught.
        EXPECT_EQ(c.nFaces, Entries(shape.GetSurfaceTree())) << c.what;
        EXPECT_EQ(c.nEdges, Entries(shape.GetCurveTree())) << c.what;
        EXPECT_EQ(c.nVertices, Entries(shape.GetVertexTree())) << c.what;
        if (!c.faces.empty())
            EXPECT_EQ(c.faces[0], outFaces[0]) << c.what; // given faces come first
        // Just the row of repeated faces has more than two: second, first, second, first must come
        // out as second, first.
        if (c.faces.size() > 2)
            EXPECT_EQ(c.faces[1], outFaces[1]) << c.what; // in the order first given
        EXPECT_EQ(16500, shape.GetType());
        EXPECT_TRUE(shape.IsKindOf(16500));
    }
}

TEST_F(GkShapeTest, NothingGivenGivesNoTrees)
{
    ReportCapture reports;
    GkTA<GkBrep*> b(ctx);
    GkTA<GkFace*> f(ctx);
    GkTA<GkEdge*> e(ctx);
    GkTA<GkVertex*> v(ctx);
    GkShape shape(b, f, e, v);
    // A constructor returns no status, so the failure shows as a single report with code 1001 and
    // as three null trees.
    EXPECT_EQ(1, reports.Count(1001));
    EXPECT_EQ(nullptr, shape.GetVertexTree());
    EXPECT_EQ(nullptr, shape.GetCurveTree());
    EXPECT_EQ(nullptr, shape.GetSurfaceTree());
    // A face is put in beforehand so that the size of 0 shows GetFaces emptying the array even
    // when the shape has nothing to give.
    f.Add(faces[0]);
    shape.GetFaces(f);
    EXPECT_EQ(0ul, f.GetSize());
}

TEST_F(GkShapeTest, SolverQueriesAShapeAsABrep)
{
    GkTA<GkBrep*> b(ctx);
    GkTA<GkEdge*> e(ctx);
    GkTA<GkVertex*> v(ctx);
    // Made from the six faces alone; the edges and vertices come in as their boundary.
    GkShape shape(b, faces, e, v);
    GkSolutionArray solutions;
    GkVector3d const down(0, 0, -1);
    ASSERT_EQ(1000, GkTopologySolver::ShapePointSolve(&shape, GkVector3d(0.5, 0.25, 3), 8, 1, 1e-6, 1e20, &down,
                                                      solutions));
    ASSERT_GE(solutions.GetSize(), 1ul);
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);
    // The same array is passed again, and exactly one solution must remain: the answers of the ray
    // query are replaced, not added to.
    ASSERT_EQ(1000, GkTopologySolver::ShapePointSolve(&shape, GkVector3d(0, 0, 3), 3, 0, 1e-6, 1e20, nullptr,
                                                      solutions));
    ASSERT_EQ(1ul, solutions.GetSize());
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);

    // A curve and a second shape against it.
    std::unique_ptr<GkCurve> line(Line(ctx, GkVector3d(-3, 0.5, 0.25), GkVector3d(3, 0.5, 0.25)));
    // The line runs along x at y = 0.5 and z = 0.25, so it enters through x = -1 and leaves
    // through x = 1.
    ASSERT_EQ(1000, GkTopologySolver::ShapeCurveSolve(&shape, *line, line->GetNaturalInterval(), 0, 1, 1e-6, 1e20,
                                                      nullptr, solutions));
    ASSERT_EQ(2ul, solutions.GetSize());
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        // The curve is object 0 of each pair and the shape's element object 1, hence the index 1
        // below. Taking the absolute value of x lets the two crossings come in either order.
        EXPECT_EQ(line.get(), solutions[i].m_pObjects[0]);
        EXPECT_NEAR(1.0, std::fabs(GkTopologySolver::GetPointFromSolution(solutions[i], 1).x), 1e-9);
    }
    std::unique_ptr<GkBrep> other(box(ctx, GkVector3d(0, 0, 4), 2));
    GkTA<GkBrep*> others(ctx);
    others.Add(other.get());
    GkTA<GkFace*> none(ctx);
    GkShape second(others, none, e, v);
    // The second cube spans z = 3 to 5 and the first ends at z = 1, a gap of 2. The facing sides
    // are parallel and many point pairs are equally near, yet a single solution is expected.
    ASSERT_EQ(1000, GkTopologySolver::ShapeShapeSolve(&shape, &second, 3, 0, 1e-6, 1e20, nullptr, solutions));
    ASSERT_EQ(1ul, solutions.GetSize());
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);

    // A shape of vertices only has no edges to solve against.
    ReportCapture reports;
    // Operation 1 is for B-reps only.
    EXPECT_EQ(1007, GkTopologySolver::ShapeCurveSolve(&shape, *line, line->GetNaturalInterval(), 1, 1, 1e-6, 1e20,
                                                      nullptr, solutions));
    // The brep, face and edge lists are empty here. The nearest query is refused with 1001 even
    // though the shape has vertices it could be measured to.
    GkShape points(b, none, e, vertices);
    EXPECT_EQ(1001, GkTopologySolver::ShapePointSolve(&points, GkVector3d(0, 0, 3), 3, 0, 1e-6, 1e20, nullptr,
                                                      solutions));
}

} // namespace
