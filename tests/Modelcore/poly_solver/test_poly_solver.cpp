// Polygon solver answers on the unit cube, the sorted solution list, and the
// relation store of the polygon intersector.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "Modelcore/poly_geom/PolyGeomFixture.h"

#include "GkPolyIntersector.h"
#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkPolySolver.h"

#include <cmath>

namespace {

// Each test gets a glued unit cube with corners at 0 and 1 and puts to it questions whose answers
// can be worked out by hand. A test that needs two solids calls MakeCube once more. Both cubes are
// built through the brep member inherited from the fixture, so MakeCube has to put the first one
// back there afterwards.
class PolySolverCube : public PolyGeomTest {
protected:
    void SetUp() override { cube = MakeCube({0, 0, 0}); }

    // The first call, from SetUp, leaves the new solid in brep, so cube and brep name the same
    // object. A later call saves brep, builds over it, restores it and hands the new solid to
    // extra. There is room for one extra cube per test: a further call would overwrite the only
    // pointer TearDown deletes.
    GkPolyBrep* MakeCube(GkVector3d corner)
    {
        PolySolid solid = UnitBoxQuads();
        for (GkVector3d& p : solid.points)
            p = corner + p;
        GkPolyBrep* keep = brep;
        NewBrep();
        BuildSolid(solid);
        GkPolyBrep* made = brep;
        // The box starts as separate quads. Gluing pairs their edges, which the edge relation test
        // needs because it reads GetRadial.
        GlueNeighbourEdges(made);
        if (keep) {
            extra = made;
            brep = keep;
        }
        return made;
    }

    // Only the second cube is deleted here. The first is still held by brep, and deleting a null
    // extra does nothing.
    void TearDown() override { delete extra; }

    GkPolyBrep* cube = nullptr;
    GkPolyBrep* extra = nullptr;
};

struct PointCase {
    GkVector3d point;
    GkSolverOperationType op;
    double value;
    long element; // type id of the element answered
    // Point on the cube that gives the value, compared with start parameters 3 to 5 of the answer.
    GkVector3d foot;
};

// Distances are taken to the boundary, so a point inside does not answer zero: from (0.5, 0.5,
// 0.25) the bottom is 0.25 away, the sides 0.5 and the top 0.75. For (0.5, -1, -1) the nearest
// point is (0.5, 0, 0) on an edge, at the root of 1 + 1.
TEST_F(PolySolverCube, PointAnswersNearestAndFarthestElement)
{
    const PointCase cases[] = {
        {{0.5, 0.5, 3.0}, 3, 2.0, 18005, {0.5, 0.5, 1.0}},                   // above the top face
        {{2.0, 2.0, 2.0}, 3, std::sqrt(3.0), 18008, {1.0, 1.0, 1.0}},        // off the corner
        {{0.5, -1.0, -1.0}, 3, std::sqrt(2.0), 18007, {0.5, 0.0, 0.0}},      // off an edge
        {{1.0, 1.0, 1.0}, 3, 0.0, 18008, {1.0, 1.0, 1.0}},                   // on a vertex
        {{0.0, 0.0, 0.0}, 4, std::sqrt(3.0), 18008, {1.0, 1.0, 1.0}},        // farthest corner
        {{0.5, 0.5, 0.25}, 3, 0.25, 18005, {0.5, 0.5, 0.0}},                 // inside, nearest the bottom
    };
    for (const PointCase& c : cases) {
        GkSolutionArray answers;
        ASSERT_EQ(1000, GkPolySolver::PolyBrepPointSolve(cube, c.point, c.op, 0, 1e-8, 1e20, nullptr, answers));
        // The 0 after the operation asks for a single answer, even on a corner where several faces
        // and edges meet at the same distance.
        ASSERT_EQ(1u, answers.GetSize());
        GkSolution s = answers.GetAt(0);
        EXPECT_NEAR(c.value, s.m_sStart.m_dValue, 1e-12);
        ASSERT_EQ(1u, s.m_lNumObjects);
        EXPECT_EQ(c.element, s.m_pObjects[0]->GetType());
        EXPECT_NEAR(c.foot.x, s.m_sStart.m_dParameters[3], 1e-12);
        EXPECT_NEAR(c.foot.y, s.m_sStart.m_dParameters[4], 1e-12);
        EXPECT_NEAR(c.foot.z, s.m_sStart.m_dParameters[5], 1e-12);
    }
}

TEST_F(PolySolverCube, AllAnswersWithinToleranceOfTheBest)
{
    // Centre of the cube: all six faces at 0.5.
    GkSolutionArray answers;
    // With 1 after the operation, every answer tied with the best is kept. Edges and corners are
    // further from the centre, about 0.707 and 0.866, so only the faces remain.
    ASSERT_EQ(1000, GkPolySolver::PolyBrepPointSolve(cube, {0.5, 0.5, 0.5}, 3, 1, 1e-8, 1e20, nullptr, answers));
    EXPECT_EQ(6u, answers.GetSize());
    for (unsigned long k = 0; k < answers.GetSize(); ++k)
        EXPECT_NEAR(0.5, answers.GetAt(k).m_sStart.m_dValue, 1e-12);
}

TEST_F(PolySolverCube, PlaneCrossingAndAbove)
{
    GkSolutionArray answers;
    ASSERT_EQ(1000, GkPolySolver::PolyBrepPlaneSolve(cube, {0, 0, 0.5}, {0, 0, 1}, 3, 1, 1e-8, 1e20, nullptr,
                                                     answers));
    // The four vertical edges cross the plane at value 0.
    ASSERT_EQ(4u, answers.GetSize());
    for (unsigned long k = 0; k < answers.GetSize(); ++k) {
        EXPECT_EQ(0.0, answers.GetAt(k).m_sStart.m_dValue);
        EXPECT_NEAR(0.5, answers.GetAt(k).m_sStart.m_dParameters[2], 1e-12);
    }
    // The same array is passed again while it still holds the four crossings. They must be gone
    // afterwards, since a leftover zero would fail the loop below. The sign tells the side of the
    // plane, but nearness goes by size: the top corners at 1 - 3 = -2 win over the bottom ones at
    // -3.
    ASSERT_EQ(1000, GkPolySolver::PolyBrepPlaneSolve(cube, {0, 0, 3}, {0, 0, 1}, 3, 1, 1e-8, 1e20, nullptr,
                                                     answers));
    // The four top corners, below the plane: negative.
    ASSERT_EQ(4u, answers.GetSize());
    for (unsigned long k = 0; k < answers.GetSize(); ++k)
        EXPECT_NEAR(-2.0, answers.GetAt(k).m_sStart.m_dValue, 1e-12);
}

TEST_F(PolySolverCube, RefusedCodesLeaveTheArray)
{
    GkSolutionArray answers;
    GkSolution keep;
    // One entry is put in beforehand, so that a refused call that emptied or extended the array
    // would show in the final count.
    answers.InsertAt(0, keep, 1);
    EXPECT_EQ(1007, GkPolySolver::PolyBrepPlaneSolve(cube, {0, 0, 0}, {0, 0, 1}, 4, 1, 1e-8, 1e20, nullptr, answers));
    EXPECT_EQ(1007, GkPolySolver::CachePointSolve(nullptr, {0, 0, 0}, 4, 1, 1e-8, 1e20, nullptr, answers));
    EXPECT_EQ(1007, GkPolySolver::PolyBrepPointSolve(cube, {0, 0, 0}, 0, 1, 1e-8, 1e20, nullptr, answers));
    EXPECT_EQ(1006, GkPolySolver::PolyBrepPointSolve(nullptr, {0, 0, 0}, 3, 1, 1e-8, 1e20, nullptr, answers));
    // The directional codes need their direction.
    for (GkSolverOperationType op = 9; op <= 14; ++op) {
        EXPECT_EQ(1007, GkPolySolver::PolyBrepPointSolve(cube, {0, 0, 0}, op, 1, 1e-8, 1e20, nullptr, answers));
        EXPECT_EQ(1007, GkPolySolver::PolyBrepPolyBrepSolve(cube, cube, op, 1, 1e-8, 1e20, nullptr, answers));
    }
    EXPECT_EQ(1u, answers.GetSize());
}

TEST_F(PolySolverCube, TwoCubesAGapApart)
{
    // The second cube spans 2 to 3 in x and 0.25 to 1.25 in y and z. It overlaps the first in y
    // and z, so the distance is the plain gap in x, 2 - 1 = 1.
    GkPolyBrep* other = MakeCube({2.0, 0.25, 0.25});
    GkSolutionArray answers;
    ASSERT_EQ(1000, GkPolySolver::PolyBrepPolyBrepSolve(cube, other, 3, 0, 1e-8, 1e20, nullptr, answers));
    ASSERT_EQ(1u, answers.GetSize());
    EXPECT_NEAR(1.0, answers.GetAt(0).m_sStart.m_dValue, 1e-12);
}

TEST_F(PolySolverCube, RectangleContactAndVertexList)
{
    GkAxis2Placement placement;
    // The rectangle's extent is measured from this origin: 0 to 3 becomes -1 to 2 in x and y at
    // height 0.5, which encloses the whole cross-section of the cube. The extent 5 to 6 becomes 4
    // to 5, clear of it.
    ASSERT_EQ(1000, placement.SetCanonical({-1, -1, 0.5}, {1, 0, 0}, {0, 1, 0}));
    GkSolutionArray answers;
    // Across the middle of the cube: a contact, at most one answer.
    ASSERT_EQ(1000, GkPolySolver::PolyBrepRectangleIntersect(cube, placement, GkExtent2d({0, 0}, {3, 3}), 1e-8,
                                                             answers));
    ASSERT_EQ(1u, answers.GetSize());
    EXPECT_EQ(0.0, answers.GetAt(0).m_sStart.m_dValue);
    // Far beside it: none.
    ASSERT_EQ(1000, GkPolySolver::PolyBrepRectangleIntersect(cube, placement, GkExtent2d({5, 5}, {6, 6}), 1e-8,
                                                             answers));
    // A miss is still a success with status 1000. The empty array is what reports it, and the
    // contact found before must not survive.
    EXPECT_EQ(0u, answers.GetSize());

    GkTA<GkPolyVertex*> none(ctx);
    EXPECT_EQ(1001, GkPolySolver::PolyVertexListSolve(nullptr, nullptr, none, nullptr, 3, 0, 1e-8, 1e20, nullptr,
                                                      answers));
}

TEST_F(PolySolverCube, DistanceFromPointToFace)
{
    GkTA<GkPolyFace*> faces(ctx);
    cube->GetPolyFaces(faces);
    GkPolyFace* top = nullptr;
    // On this cube only the top face has a normal with a positive z, so the search does not depend
    // on the order of the faces.
    for (unsigned long k = 0; k < faces.GetSize(); ++k)
        if (faces[k]->GetNormal(0, 0).z > 0.5)
            top = faces[k];
    ASSERT_NE(nullptr, top);
    double distance = -1.0;
    EXPECT_EQ(1000, GkPolyIntersector::DistanceFromPointToFace({0.5, 0.5, 3.0}, top, distance));
    EXPECT_NEAR(2.0, distance, 1e-12);
    // This point lies in the plane of the top face but one unit past its edge at x = 1. The answer
    // 1 shows that the distance goes to the bounded face, as the plane alone would give 0.
    EXPECT_EQ(1000, GkPolyIntersector::DistanceFromPointToFace({2.0, 0.5, 1.0}, top, distance));
    EXPECT_NEAR(1.0, distance, 1e-12);
    EXPECT_EQ(1006, GkPolyIntersector::DistanceFromPointToFace({0, 0, 0}, nullptr, distance));
}

// ---- the sorted list ----------------------------------------------------------------

GkSolution Answer(double value, double tag)
{
    GkSolution s;
    s.m_lNumParameters = 1;
    // The tag is the answer's one parameter. A test can repeat value and tag to make a duplicate,
    // or use the tag as the position that key 1 sorts by.
    s.m_sStart.m_dParameters[0] = tag;
    s.m_sStart.m_dValue = value;
    return s;
}

// Values come back in list order and unrounded, so comparing the vectors checks the order as well
// as the contents.
std::vector<double> Values(const GkSolutionArray& list)
{
    std::vector<double> v;
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        v.push_back(list.GetAt(k).m_sStart.m_dValue);
    return v;
}

TEST(PolySolverList, MinimumKeepsTheBestAndItsNeighbours)
{
    GkSolutionArray list;
    GkPolySolver solver(3, 1, 1e-8, 1e20, nullptr, list);
    solver.AddSortedSolution(Answer(5.0, 1), 0);
    // A better answer drops those now outside the tolerance: 5.0 goes when 3.0 arrives. Next,
    // 3.0000000001 is only 1e-10 off the best and is kept behind it, while 3.1 is too far and
    // leaves the list alone.
    solver.AddSortedSolution(Answer(3.0, 2), 0);
    EXPECT_EQ(std::vector<double>({3.0}), Values(list));
    solver.AddSortedSolution(Answer(3.0000000001, 3), 0);
    EXPECT_EQ(std::vector<double>({3.0, 3.0000000001}), Values(list));
    solver.AddSortedSolution(Answer(3.1, 4), 0);
    EXPECT_EQ(2u, list.GetSize());
    EXPECT_DOUBLE_EQ(9.0, solver.GetBestAnswerSquared());
    // The same answer again is a duplicate.
    solver.AddSortedSolution(Answer(3.0, 2), 0);
    EXPECT_EQ(2u, list.GetSize());
}

TEST(PolySolverList, MaximumAndSigned)
{
    GkSolutionArray list;
    // A maximum search starts from a low bound, here 0, and sorts downwards. 6.99999999995 is
    // 5e-11 below the best, inside the tolerance of 1e-8.
    GkPolySolver maximum(4, 1, 1e-8, 0.0, nullptr, list);
    maximum.AddSortedSolution(Answer(2.0, 1), 0);
    maximum.AddSortedSolution(Answer(7.0, 2), 0);
    EXPECT_EQ(std::vector<double>({7.0}), Values(list));
    maximum.AddSortedSolution(Answer(6.99999999995, 3), 0);
    EXPECT_EQ(std::vector<double>({7.0, 6.99999999995}), Values(list));

    GkSolutionArray signedList;
    GkVector3d d0(0, 0, 1);
    // The bound is given squared with its sign kept, so -16 stands for -4. Lower is better here,
    // and -3.5 lies 0.5 above the bound, outside the tolerance of 0.1, so it is not added.
    GkPolySolver signedSolver(9, 1, 0.1, -16.0, &d0, signedList);
    signedSolver.AddSortedSolution(Answer(-3.5, 1), 0);
    EXPECT_EQ(0u, signedList.GetSize());
    // The best answer of a signed search is the root of its size.
    EXPECT_DOUBLE_EQ(4.0, signedSolver.GetBestAnswer());
}

TEST(PolySolverList, KeyToleranceHoldsAtNegativeParameters)
{
    // Key 1: an answer within the tolerance of a held range goes before it.
    // At a first parameter of -1 the tolerance must not collapse to zero.
    GkSolutionArray list;
    GkPolySolver solver(0, 1, 1e-8, 1e20, nullptr, list);
    GkSolution range = Answer(0.5, -1.0);
    range.m_lType = GK_ST_RANGE_OF_VALUES;
    solver.AddSortedSolution(range, 1);
    // The parameter lies 1e-13 above that of the range, so by plain order this answer would come
    // second. It comes first only if the tolerance treats the two as equal.
    solver.AddSortedSolution(Answer(0.25, -1.0 + 1e-13), 1);
    ASSERT_EQ(2u, list.GetSize());
    EXPECT_EQ(0.25, list.GetAt(0).m_sStart.m_dValue);
}

TEST(PolySolverList, RequestedTypeZeroKeepsOne)
{
    GkSolutionArray list;
    GkPolySolver solver(0, 0, 1e-8, 1e20, nullptr, list);
    solver.AddSortedSolution(Answer(0.3, 1), 0);
    // The smaller value replaces the one held, and the later 0.2 is dropped although it beats the
    // first answer: only the current best counts.
    solver.AddSortedSolution(Answer(0.1, 2), 0);
    solver.AddSortedSolution(Answer(0.2, 3), 0);
    EXPECT_EQ(std::vector<double>({0.1}), Values(list));
}

// ---- the intersector's relations ------------------------------------------------------

TEST_F(PolySolverCube, RelationsOfVerticesAndEdges)
{
    GkPolyIntersector empty(ctx);
    GkTA<GkPolyVertex*> vertices(ctx);
    cube->GetPolyVertices(vertices);
    EXPECT_EQ(nullptr, empty.GetOther(vertices[0]));
    EXPECT_EQ(nullptr, empty.GetBrep(vertices[0]));

    GkPolyBrep* other = MakeCube({0, 0, 0});
    GkTA<GkPolyVertex*> others(ctx);
    other->GetPolyVertices(others);
    // The order of the two solids fixes the direction of the lookups: GetOther goes from an entity
    // of cube to its partner in other, and GetBrep goes back.
    GkPolyIntersector relations(ctx, cube, other, 1e-6, 0.1);
    vertices[0]->SetTolerance(0.0001);
    others[0]->SetTolerance(0.0002);
    // Relating two vertices raises both to the larger tolerance, here 0.0002. Relating the same
    // pair again is accepted and changes nothing.
    EXPECT_EQ(1000, relations.Relate(vertices[0], others[0]));
    EXPECT_EQ(1000, relations.Relate(vertices[0], others[0]));
    EXPECT_DOUBLE_EQ(0.0002, vertices[0]->GetTolerance());
    EXPECT_DOUBLE_EQ(0.0002, others[0]->GetTolerance());
    EXPECT_EQ(1001, relations.Relate(vertices[0], others[1]));
    // The other side's partner is checked as well: the maps stay one to one.
    EXPECT_EQ(1001, relations.Relate(vertices[1], others[0]));
    // The refused call must not leave half an entry behind for this vertex.
    EXPECT_EQ(nullptr, relations.GetOther(vertices[1]));
    EXPECT_EQ(others[0], relations.GetOther(vertices[0]));
    EXPECT_EQ(vertices[0], relations.GetBrep(others[0]));
    EXPECT_EQ(1006, relations.Relate(vertices[1], cube->GetFirstPolyFace()));

    // An edge counts as related through its radial partner.
    GkTA<GkPolyEdge*> edges(ctx);
    GkTA<GkPolyEdge*> otherEdges(ctx);
    cube->GetPolyEdges(edges);
    other->GetPolyEdges(otherEdges);
    GkPolyEdge* e = edges[0];
    GkPolyEdge* f = otherEdges[0];
    ASSERT_NE(nullptr, e->GetRadial());
    EXPECT_EQ(1000, relations.Relate(e->GetRadial(), f));
    EXPECT_EQ(1000, relations.Relate(e, f));
    // The second call succeeded without storing anything: the relation stays under the radial
    // partner alone. That is also why GetCommonEdges finds one pair below and not two.
    EXPECT_EQ(nullptr, relations.GetOther(e));
    EXPECT_EQ(1001, relations.Relate(e, otherEdges[5]));

    GkTA<GkPolyEdge*> a(ctx), b(ctx);
    // The null entry checks that GetCommonEdges empties its arrays before filling them. Entries of
    // a and b at the same index form a pair.
    a.Add(nullptr);
    relations.GetCommonEdges(a, b);
    ASSERT_EQ(1u, a.GetSize());
    EXPECT_EQ(e->GetRadial(), a[0]);
    EXPECT_EQ(f, b[0]);
    EXPECT_EQ(1000, relations.RemoveRelationship(e->GetRadial(), f));
    relations.GetCommonEdges(a, b);
    EXPECT_EQ(0u, a.GetSize());

    // A related pair only has its tolerances levelled, beyond one per cent.
    struct {
        double v, w, expectV, expectW;
    } levels[] = {{1e-4, 1.005e-4, 1e-4, 1.005e-4}, {1e-4, 1.02e-4, 1.02e-4, 1.02e-4}};
    GkTA<GkPolyVertex*> removed(ctx), kept(ctx);
    GkTA<GkPolyEdge*> changed(ctx);
    for (auto& l : levels) {
        vertices[2]->SetTolerance(l.v);
        others[2]->SetTolerance(l.w);
        // The result is not checked, because in the first round there is no relation to remove
        // yet.
        relations.RemoveRelationship(vertices[2], others[2]);
        ASSERT_EQ(1000, relations.Relate(vertices[2], others[2]));
        // Relate has just levelled the tolerances itself, so they are set apart again to let the
        // next call be tested. At 1.005 to 1 they stay as they are; at 1.02 to 1 both become
        // 1.02e-4.
        vertices[2]->SetTolerance(l.v);
        others[2]->SetTolerance(l.w);
        EXPECT_EQ(1000, relations.CheckForSqueezeVertices(vertices[2], others[2], removed, kept, changed));
        EXPECT_DOUBLE_EQ(l.expectV, vertices[2]->GetTolerance());
        EXPECT_DOUBLE_EQ(l.expectW, others[2]->GetTolerance());
        EXPECT_EQ(0u, removed.GetSize());
    }

    // Deleting a face hands its edge's relation to the partner across it.
    GkPolyEdge* g = edges[3];
    // The partner is fetched before the deletion, since g belongs to the doomed face and must not
    // be used afterwards. Both directions of the lookup have to move over to r.
    GkPolyEdge* r = g->GetRadial();
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(1000, relations.Relate(g, otherEdges[7]));
    GkTA<GkPolyFace*> doomed(ctx);
    doomed.Add(g->GetPolyFace());
    EXPECT_EQ(1000, relations.DeleteFaces(doomed));
    EXPECT_EQ(otherEdges[7], relations.GetOther(r));
    EXPECT_EQ(r, relations.GetBrep(otherEdges[7]));
}

} // namespace
