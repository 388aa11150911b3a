// Point, ray and curve questions against B-reps, checked by hand on a centred
// box and by brute force on a stud block.

#include "../../../Modelcore/src/GkBrepOps.h"
#include "../../../Modelcore/src/GkEndTouchesKnown.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <typeinfo>

using namespace gktest;

namespace {

class GkTopologySolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.reset(box(ctx, GkVector3d(0, 0, 0), 2));
        ASSERT_NE(nullptr, cube);
    }

    long Solve(GkVector3d const& p, GkSolverOperationType op, GkSolutionRequestedType requested,
               GkVector3d const* dir = nullptr)
    {
        return GkTopologySolver::BrepPointSolve(cube.get(), p, op, requested, cube->GetTolerance(), 1e20, dir,
                                                solutions);
    }

    // The objects of every solution at the given value, as a set.
    std::set<GkObject*> ObjectsAt(double value, double tol = 1e-9)
    {
        std::set<GkObject*> found;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i)
            if (std::fabs(solutions[i].m_sStart.m_dValue - value) <= tol)
                found.insert(solutions[i].m_pObjects[0]);
        return found;
    }

    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube;
    GkSolutionArray solutions;
};

TEST_F(GkTopologySolverTest, NearestFarthestAndRayOnTheBox)
{
    // Nearest: the top face, 2.0 away, at (0, 0, 1).
    ASSERT_EQ(1000, Solve(GkVector3d(0, 0, 3), 3, 0));
    ASSERT_EQ(1ul, solutions.GetSize());
    GkSolution const nearest = solutions[0];
    EXPECT_NEAR(2.0, nearest.m_sStart.m_dValue, 1e-9);
    ASSERT_EQ(1ul, nearest.m_lNumObjects);
    ASSERT_TRUE(nearest.m_pObjects[0]->IsKindOf(GK_TYPE_FACE));
    EXPECT_EQ(2ul, nearest.m_lNumParameters);
    GkVector3d const foot = GkTopologySolver::GetPointFromSolution(nearest, 0);
    EXPECT_NEAR(0.0, (foot - GkVector3d(0, 0, 1)).Length(), 1e-9);

    // Farthest: the four bottom corners at sqrt(18).
    ASSERT_EQ(1000, Solve(GkVector3d(0, 0, 3), 4, 1));
    ASSERT_GE(solutions.GetSize(), 4ul);
    EXPECT_NEAR(std::sqrt(18.0), solutions[0].m_sStart.m_dValue, 1e-9);
    std::set<GkObject*> corners;
    for (GkObject* o : ObjectsAt(std::sqrt(18.0), 1e-6))
        if (o->IsKindOf(GK_TYPE_VERTEX)) {
            EXPECT_NEAR(-1.0, static_cast<GkVertex*>(o)->GetPoint().z, 1e-12);
            corners.insert(o);
        }
    EXPECT_EQ(4u, corners.size());

    // The ray down meets the top face at 2.
    GkVector3d const down(0, 0, -1);
    ASSERT_EQ(1000, Solve(GkVector3d(0, 0, 3), 8, 1, &down));
    ASSERT_GE(solutions.GetSize(), 1ul);
    EXPECT_NEAR(2.0, solutions[0].m_sStart.m_dValue, 1e-9);
    ASSERT_TRUE(solutions[0].m_pObjects[0]->IsKindOf(GK_TYPE_FACE));
    EXPECT_NEAR(0.0, (GkTopologySolver::GetPointFromSolution(solutions[0], 0) - GkVector3d(0, 0, 1)).Length(), 1e-9);
    // Pointing away it meets nothing.
    GkVector3d const up(0, 0, 1);
    ASSERT_EQ(1000, Solve(GkVector3d(0, 0, 3), 8, 1, &up));
    EXPECT_EQ(0ul, solutions.GetSize());
}

TEST_F(GkTopologySolverTest, PointsOnEdgesAndCornersFindThem)
{
    struct Case {
        GkVector3d p;
        unsigned long vertices, edges, faces;
    } const table[] = {
        {GkVector3d(1, 1, 0), 0, 1, 2},     // on the edge x = y = 1
        {GkVector3d(1, 1, 1), 1, 3, 3},     // at a corner
        {GkVector3d(0.25, 0.5, -1), 0, 0, 1}, // inside the bottom face
        {GkVector3d(0, 0, 0), 0, 0, 0},     // the centre touches nothing
    };
    for (Case const& c : table) {
        ASSERT_EQ(1000, Solve(c.p, 0, 1)) << c.p.x << " " << c.p.y << " " << c.p.z;
        unsigned long v = 0, e = 0, f = 0;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkSolution const& s = solutions[i];
            EXPECT_NEAR(0.0, s.m_sStart.m_dValue, 1e-9);
            GkObject* o = s.m_pObjects[0];
            if (o->IsKindOf(GK_TYPE_VERTEX)) {
                ++v;
                EXPECT_EQ(0ul, s.m_lNumParameters);
            } else if (o->IsKindOf(GK_TYPE_EDGE)) {
                ++e;
                EXPECT_EQ(1ul, s.m_lNumParameters);
            } else if (o->IsKindOf(GK_TYPE_FACE)) {
                ++f;
                EXPECT_EQ(2ul, s.m_lNumParameters);
            }
            EXPECT_NEAR(0.0, (GkTopologySolver::GetPointFromSolution(s, 0) - c.p).Length(), 1e-9);
        }
        EXPECT_EQ(c.vertices, v) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(c.edges, e) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(c.faces, f) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// A box's vertices and edges lie inside its faces' boxes, so a ray that meets
// no face box meets nothing; a wire edge or a lone vertex lies in no face's box
// and a ray that meets only it still finds it, whether the cache took them in
// as they were made or was built with them.
TEST_F(GkTopologySolverTest, RaysMeetingNoFaceStillFindWiresAndLoneVertices)
{
    auto cache = [&]() {
        GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, cube.get());
        return made && made->IsKindOf(16400) ? static_cast<GkBrepCache*>(made) : nullptr;
    };
    ASSERT_NE(nullptr, cache());
    EXPECT_EQ(1, cache()->BoundaryInFaceBoxes());

    GkShell* shell = nullptr;
    GkVertex* lone = nullptr;
    ASSERT_EQ(1000, cube->MakeShellVertex(cube->GetInfiniteRegion(), GkVector3d(-5, 5, 5), shell, lone));
    GkVertex* start = nullptr;
    ASSERT_EQ(1000, cube->MakeShellVertex(cube->GetInfiniteRegion(), GkVector3d(5, 5, 5), shell, start));
    GkBSplineCurve* line = Line(ctx, GkVector3d(5, 5, 5), GkVector3d(6, 5, 5));
    GkEdge* wire = nullptr;
    GkVertex* end = nullptr;
    ASSERT_EQ(1000, cube->MakeWireEdgeVertex(cube->GetInfiniteRegion(), start, line, line->GetNaturalInterval(), 1,
                                             GkVector3d(6, 5, 5), wire, end));

    struct Case {
        GkVector3d from, direction;
        GkObject* met; // null: nothing
        double at;
    } const table[] = {
        {GkVector3d(5.5, 0, 5), GkVector3d(0, 1, 0), wire, 5.0},
        {GkVector3d(-5, 5, 0), GkVector3d(0, 0, 1), lone, 5.0},
        {GkVector3d(5, 5, 0), GkVector3d(0, 0, 1), start, 5.0},
        {GkVector3d(5.5, 0, 6), GkVector3d(0, 1, 0), nullptr, 0.0},
        {GkVector3d(0, 0, 3), GkVector3d(0, 0, -1), nullptr, 2.0}, // the top face
    };
    for (int fresh = 0; fresh < 2; ++fresh) {
        if (fresh)
            GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, cube.get());
        ASSERT_NE(nullptr, cache());
        EXPECT_EQ(0, cache()->BoundaryInFaceBoxes());
        for (Case const& c : table) {
            ASSERT_EQ(1000, Solve(c.from, 8, 1, &c.direction)) << fresh << ": " << c.from.x << " " << c.from.y;
            if (c.at == 0.0) {
                EXPECT_EQ(0ul, solutions.GetSize()) << fresh << ": " << c.from.x << " " << c.from.y;
                continue;
            }
            ASSERT_GE(solutions.GetSize(), 1ul) << fresh << ": " << c.from.x << " " << c.from.y;
            EXPECT_NEAR(c.at, solutions[0].m_sStart.m_dValue, 1e-9);
            if (c.met)
                EXPECT_EQ(1u, ObjectsAt(c.at).count(c.met)) << fresh << ": " << c.from.x << " " << c.from.y;
        }
    }
}

TEST_F(GkTopologySolverTest, RefusalsLeaveOrEmptyTheSolutions)
{
    GkSolution marker;
    marker.m_lType = GK_ST_SINGLE_VALUE;
    marker.m_sStart.m_dValue = 42.0;
    GkBSplineCurve* line = Line(ctx, GkVector3d(-3, 0, 0), GkVector3d(3, 0, 0));
    std::unique_ptr<GkCurve> owned(line);
    GkVector3d const down(0, 0, -1);
    ReportCapture reports;
    struct Case {
        char const* what;
        int editing;
        GkSolverOperationType op;
        long point, curve;
        unsigned long pointLeft, curveLeft; // solutions the refused queries leave
    } const table[] = {
        // Under edit the point query leaves the solutions, the curve query empties them.
        {"editing", 1, 3, 1001, 1001, 1, 0},
        {"operation 2", 0, 2, 1007, 1007, 1, 1},
        {"operation 1 on a point", 0, 1, 1007, 1000, 1, 0},
    };
    for (Case const& c : table) {
        cube->SetEditInProgress(c.editing);
        solutions.ReSet();
        solutions.Add(marker);
        EXPECT_EQ(c.point, Solve(GkVector3d(0, 0, 3), c.op, 1, &down)) << c.what;
        EXPECT_EQ(c.pointLeft, solutions.GetSize()) << c.what;
        solutions.ReSet();
        solutions.Add(marker);
        long const status = GkTopologySolver::BrepCurveSolve(cube.get(), *line, line->GetNaturalInterval(), c.op, 1,
                                                             1e-6, 1e20, &down, solutions);
        EXPECT_EQ(c.curve, status) << c.what;
        if (status != 1000)
            EXPECT_EQ(c.curveLeft, solutions.GetSize()) << c.what;
        cube->SetEditInProgress(0);
    }
    EXPECT_EQ(1006, GkTopologySolver::BrepPointSolve(nullptr, GkVector3d(0, 0, 0), 3, 1, 1e-6, 1e20, nullptr,
                                                     solutions));
}

TEST_F(GkTopologySolverTest, CurveThroughTheBoxCrossesTwoFaces)
{
    // The x axis from -3 to 3 crosses the faces x = -1 and x = 1 at their centres.
    std::unique_ptr<GkCurve> line(Line(ctx, GkVector3d(-3, 0, 0), GkVector3d(3, 0, 0)));
    ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *line, line->GetNaturalInterval(), 0, 1,
                                                     cube->GetTolerance(), 1e20, nullptr, solutions));
    ASSERT_EQ(2ul, solutions.GetSize());
    std::set<double> xs;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution const& s = solutions[i];
        ASSERT_EQ(2ul, s.m_lNumObjects);
        EXPECT_EQ(line.get(), s.m_pObjects[0]);
        ASSERT_TRUE(s.m_pObjects[1]->IsKindOf(GK_TYPE_FACE));
        EXPECT_EQ(3ul, s.m_lNumParameters);
        GkVector3d const onCurve = GkTopologySolver::GetPointFromSolution(s, 0);
        GkVector3d const onFace = GkTopologySolver::GetPointFromSolution(s, 1);
        EXPECT_NEAR(0.0, (onCurve - onFace).Length(), 1e-9);
        xs.insert(std::round(onCurve.x));
    }
    EXPECT_EQ((std::set<double>{-1.0, 1.0}), xs);
    // Operation 1 stops before the faces: the axis meets no edge or vertex.
    ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *line, line->GetNaturalInterval(), 1, 1,
                                                     cube->GetTolerance(), 1e20, nullptr, solutions));
    EXPECT_EQ(0ul, solutions.GetSize());
}

TEST_F(GkTopologySolverTest, TouchesAtASharedEndVertexLeftToTheVertex)
{
    // Lines from the corner (1, 1, 1): the faces round the corner are met
    // there, and a known touch leaves that to the corner vertex and its
    // edges; a crossing or a run along a face elsewhere stays. Known only in
    // the solve of an edge: any other curve solve counts every answer.
    GkVector3d const corner(1, 1, 1);
    struct Case {
        char const* what;
        GkVector3d to;
        unsigned long crossings, runs; // face answers away from the corner, with the touch known
    } const table[] = {
        {"outward, meeting the box only at the corner", GkVector3d(3, 3, 3), 0, 0},
        {"through the box, crossing x = -1 at (-1, 0, 0)", GkVector3d(-3, -1, -1), 1, 0},
        {"on the face x = 1, to its centre", GkVector3d(1, 0, 0), 0, 1},
    };
    for (Case const& c : table) {
        std::unique_ptr<GkCurve> line(Line(ctx, corner, c.to));
        for (int mode = 0; mode < 3; ++mode) {
            // 0 nothing known, 1 known but not an edge's solve, 2 an edge's solve.
            std::unique_ptr<GkEndTouchesKnown> scope(mode ? new GkEndTouchesKnown : nullptr);
            std::unique_ptr<GkEndTouchesKnown::EdgeSolve> edgeSolve(mode == 2 ? new GkEndTouchesKnown::EdgeSolve
                                                                              : nullptr);
            int const known = mode == 2;
            ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *line, line->GetNaturalInterval(), 0, 1,
                                                             cube->GetTolerance(), 1e20, nullptr, solutions))
                << c.what;
            unsigned long atCorner = 0, faceAtCorner = 0, crossings = 0, runs = 0;
            int vertexAtCorner = 0;
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution const& s = solutions[i];
                ASSERT_EQ(2ul, s.m_lNumObjects) << c.what;
                bool const face = s.m_pObjects[1]->IsKindOf(GK_TYPE_FACE);
                if (face && s.m_lType == GK_ST_RANGE_OF_VALUES) {
                    ++runs;
                    continue;
                }
                GkVector3d const p = GkTopologySolver::GetPointFromSolution(s, 0);
                if ((p - corner).Length() < 1e-6) {
                    ++atCorner;
                    faceAtCorner += face;
                    vertexAtCorner |= s.m_pObjects[1]->IsKindOf(GK_TYPE_VERTEX);
                } else if (face) {
                    ++crossings;
                    EXPECT_NEAR(0.0, (p - GkVector3d(-1, 0, 0)).Length(), 1e-9) << c.what;
                }
            }
            EXPECT_TRUE(vertexAtCorner) << c.what << " mode " << mode;
            EXPECT_EQ(c.crossings, crossings) << c.what << " mode " << mode;
            if (known) {
                EXPECT_EQ(0ul, faceAtCorner) << c.what;
                EXPECT_EQ(c.runs, runs) << c.what;
            } else {
                // Unknown, the faces at the corner answer there.
                EXPECT_GE(faceAtCorner, 2ul) << c.what << " mode " << mode;
            }
            EXPECT_GT(atCorner, 0ul) << c.what;
        }
    }
}

TEST_F(GkTopologySolverTest, TouchAtTheEndDroppedFromASolvedFace)
{
    // The parabola from the corner (1, 1, 1) with control point (0, 0, 0) to
    // (3, -1, -1): x = 1 - 2t + 4t^2, y = z = 1 - 2t. It dips into the box and
    // crosses x = 1 again at t = 1/2, at that face's centre (1, 0, 0), so the
    // face x = 1 is solved, not passed over. Known, the touch is dropped
    // answer by answer: that face's touch at the corner goes, its crossing
    // stays. The faces y = 1 and z = 1 it leaves at once.
    GkVector3d const corner(1, 1, 1), centre(1, 0, 0);
    GkTA<GkVector3d> points(ctx);
    points.Add(corner);
    points.Add(GkVector3d(0, 0, 0));
    points.Add(GkVector3d(3, -1, -1));
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 2, points, nullptr, 0, made));
    std::unique_ptr<GkCurve> parabola(made);
    for (int mode = 0; mode < 3; ++mode) {
        // 0 nothing known, 1 known but not an edge's solve, 2 an edge's solve.
        std::unique_ptr<GkEndTouchesKnown> scope(mode ? new GkEndTouchesKnown : nullptr);
        std::unique_ptr<GkEndTouchesKnown::EdgeSolve> edgeSolve(mode == 2 ? new GkEndTouchesKnown::EdgeSolve
                                                                          : nullptr);
        ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *parabola, parabola->GetNaturalInterval(), 0, 1,
                                                         cube->GetTolerance(), 1e20, nullptr, solutions))
            << "mode " << mode;
        std::set<GkObject*> facesAtCorner;
        unsigned long crossings = 0, others = 0;
        int vertexAtCorner = 0;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkSolution const& s = solutions[i];
            ASSERT_EQ(2ul, s.m_lNumObjects) << "mode " << mode;
            bool const face = s.m_pObjects[1]->IsKindOf(GK_TYPE_FACE);
            GkVector3d const p = GkTopologySolver::GetPointFromSolution(s, 0);
            if ((p - corner).Length() < 1e-6) {
                vertexAtCorner |= s.m_pObjects[1]->IsKindOf(GK_TYPE_VERTEX);
                if (face)
                    facesAtCorner.insert(s.m_pObjects[1]);
            } else if (face && (p - centre).Length() < 1e-9) {
                ++crossings;
                EXPECT_NEAR(0.0, (GkTopologySolver::GetPointFromSolution(s, 1) - centre).Length(), 1e-9);
            } else {
                ++others;
            }
        }
        EXPECT_TRUE(vertexAtCorner) << "mode " << mode;
        EXPECT_EQ(1ul, crossings) << "mode " << mode;
        EXPECT_EQ(0ul, others) << "mode " << mode;
        // Unknown, the three faces at the corner answer there.
        EXPECT_EQ(mode == 2 ? 0ul : 3ul, facesAtCorner.size()) << "mode " << mode;
    }
}

TEST_F(GkTopologySolverTest, OneSpanCurvesOnAFaceFromASharedEndVertex)
{
    // One-span B-spline curves from the corner (1, 1, 1) that run on a face
    // of the box, where halving their hulls can never settle that they meet
    // that face only at the corner: the face is solved and its run kept,
    // whether the touch is known or not. Known, the faces they only touch at
    // the corner are left to the corner vertex. Each curve's other end lies
    // on no other face's boundary.
    GkVector3d const corner(1, 1, 1);
    struct Case {
        char const* what;
        int arc;
        GkVector3d centre, to;
        unsigned long runs; // face answers of the curve's run, known or not
    } const table[] = {
        {"line on the face x = 1, to its centre", 0, {0, 0, 0}, {1, 0, 0}, 1},
        {"quadratic line on the face z = 1, to its centre", 2, {0, 0, 0}, {0, 0, 1}, 1},
        // Tangent to the edge x = 1, z = 1 at the corner: it leaves the
        // face x = 1 as slowly as a curve can.
        {"quarter circle on the face z = 1, about (0, 1, 1), to its centre", 1, {0, 1, 1}, {0, 0, 1}, 1},
    };
    for (Case const& c : table) {
        GkBSplineCurve* made = nullptr;
        if (c.arc == 1) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, c.centre, corner, c.to,
                                                                GK_NURB_CIRCLE_QUADRATIC, made))
                << c.what;
        } else {
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, corner, c.to, made, 0)) << c.what;
            if (c.arc == 2) {
                ASSERT_EQ(1000, made->DegreeElevate(2)) << c.what;
            }
        }
        std::unique_ptr<GkCurve> curve(made);
        for (int mode = 0; mode < 3; ++mode) {
            // 0 nothing known, 1 known but not an edge's solve, 2 an edge's solve.
            std::unique_ptr<GkEndTouchesKnown> scope(mode ? new GkEndTouchesKnown : nullptr);
            std::unique_ptr<GkEndTouchesKnown::EdgeSolve> edgeSolve(mode == 2 ? new GkEndTouchesKnown::EdgeSolve
                                                                              : nullptr);
            ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *curve, curve->GetNaturalInterval(), 0, 1,
                                                             cube->GetTolerance(), 1e20, nullptr, solutions))
                << c.what;
            unsigned long runs = 0, faceAtCorner = 0, others = 0;
            int vertexAtCorner = 0;
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution const& s = solutions[i];
                ASSERT_EQ(2ul, s.m_lNumObjects) << c.what;
                bool const face = s.m_pObjects[1]->IsKindOf(GK_TYPE_FACE);
                if (face && s.m_lType == GK_ST_RANGE_OF_VALUES) {
                    ++runs;
                    continue;
                }
                GkVector3d const p = GkTopologySolver::GetPointFromSolution(s, 0);
                if ((p - corner).Length() < 1e-6) {
                    faceAtCorner += face;
                    vertexAtCorner |= s.m_pObjects[1]->IsKindOf(GK_TYPE_VERTEX);
                } else {
                    ++others;
                }
            }
            EXPECT_TRUE(vertexAtCorner) << c.what << " mode " << mode;
            EXPECT_EQ(c.runs, runs) << c.what << " mode " << mode;
            EXPECT_EQ(0ul, others) << c.what << " mode " << mode;
            if (mode == 2) {
                EXPECT_EQ(0ul, faceAtCorner) << c.what;
            } else {
                EXPECT_GE(faceAtCorner, 2ul) << c.what << " mode " << mode;
            }
        }
    }
}

TEST_F(GkTopologySolverTest, EdgesMetOnlyAtASharedEndVertexLeftToTheVertex)
{
    // Curves from the corner (1, 1, 1) against the three box edges there, x
    // to (-1, 1, 1), y to (1, -1, 1) and z to (1, 1, -1). Known, an edge the
    // curve meets only at the corner is not solved and the corner vertex
    // answers there alone; an edge the curve meets again elsewhere is solved
    // and answers at both places. Unknown, every edge at the corner answers.
    GkVector3d const corner(1, 1, 1);
    struct Case {
        char const* what;
        GkVector3d control, to; // a line when the control point is the corner
        unsigned long knownAtCorner, away; // edge answers, known; edge answers away from the corner
    } const table[] = {
        {"line outward, meeting the box only at the corner", {1, 1, 1}, {3, 3, 3}, 0, 0},
        // x = 1 + 2t(1 - t), y = 1 - t, z = 1: out of the box and back onto
        // the y edge's middle, its hull obtuse to the x and z edges only.
        {"parabola in z = 1 back onto the y edge at (1, 0, 1)", {2, 0.5, 1}, {1, 0, 1}, 1, 1},
    };
    for (Case const& c : table) {
        GkTA<GkVector3d> points(ctx);
        points.Add(corner);
        if ((c.control - corner).Length() > 0.0)
            points.Add(c.control);
        points.Add(c.to);
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, points.GetSize() - 1, points, nullptr, 0,
                                                                made))
            << c.what;
        std::unique_ptr<GkCurve> curve(made);
        for (int mode = 0; mode < 3; ++mode) {
            // 0 nothing known, 1 known but not an edge's solve, 2 an edge's solve.
            std::unique_ptr<GkEndTouchesKnown> scope(mode ? new GkEndTouchesKnown : nullptr);
            std::unique_ptr<GkEndTouchesKnown::EdgeSolve> edgeSolve(mode == 2 ? new GkEndTouchesKnown::EdgeSolve
                                                                              : nullptr);
            ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(cube.get(), *curve, curve->GetNaturalInterval(), 1, 1,
                                                             cube->GetTolerance(), 1e20, nullptr, solutions))
                << c.what;
            std::set<GkObject*> edgesAtCorner;
            unsigned long away = 0;
            int vertexAtCorner = 0;
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution const& s = solutions[i];
                ASSERT_EQ(2ul, s.m_lNumObjects) << c.what;
                GkVector3d const p = GkTopologySolver::GetPointFromSolution(s, 0);
                bool const edge = s.m_pObjects[1]->IsKindOf(GK_TYPE_EDGE);
                if ((p - corner).Length() < 1e-6) {
                    vertexAtCorner |= s.m_pObjects[1]->IsKindOf(GK_TYPE_VERTEX);
                    if (edge)
                        edgesAtCorner.insert(s.m_pObjects[1]);
                } else if (edge) {
                    ++away;
                    EXPECT_NEAR(0.0, (p - c.to).Length(), 1e-9) << c.what << " mode " << mode;
                }
            }
            EXPECT_TRUE(vertexAtCorner) << c.what << " mode " << mode;
            EXPECT_EQ(c.away, away) << c.what << " mode " << mode;
            EXPECT_EQ(mode == 2 ? c.knownAtCorner : 3ul, edgesAtCorner.size()) << c.what << " mode " << mode;
        }
    }
}

TEST_F(GkTopologySolverTest, TwoBoxesCloseIn)
{
    // A second box 3 units along x: the nearest pair lies 1 apart.
    std::unique_ptr<GkBrep> other(box(ctx, GkVector3d(3, 0, 0), 2));
    ASSERT_EQ(1000, GkTopologySolver::BrepBrepSolve(cube.get(), other.get(), 3, 0, cube->GetTolerance(), 1e20,
                                                    nullptr, solutions));
    ASSERT_EQ(1ul, solutions.GetSize());
    EXPECT_NEAR(1.0, solutions[0].m_sStart.m_dValue, 1e-9);
    EXPECT_EQ(2ul, solutions[0].m_lNumObjects);
}

// ---- brute force against the stud block --------------------------------------

struct Block {
    GkExtent3d box;
};

// The stud block of StudBlockSpec(k) as boxes.
std::vector<GkExtent3d> BlockBoxes(int k)
{
    std::vector<GkExtent3d> boxes;
    double const w = 2.0 * k + 1.0;
    GkExtent3d slab(GkVector3d(0, 0, 0));
    slab.AddPoint3d(GkVector3d(w, w, 1));
    boxes.push_back(slab);
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            GkExtent3d stud(GkVector3d(2 * i + 1, 2 * j + 1, 1));
            stud.AddPoint3d(GkVector3d(2 * i + 2, 2 * j + 2, 2));
            boxes.push_back(stud);
        }
    return boxes;
}

double DistanceOutside(std::vector<GkExtent3d> const& boxes, GkVector3d const& p)
{
    double best = 1e300;
    for (GkExtent3d const& b : boxes)
        best = std::min(best, std::sqrt(b.MinimumDistanceSquared(GkExtent3d(p))));
    return best;
}

TEST(GkTopologySolverBrute, StudBlockAgreesWithBruteForce)
{
    GkContext ctx{1000, 200, 200, 200};
    int const k = 2;
    std::unique_ptr<GkBrep> block(stud_block(ctx, k));
    ASSERT_NE(nullptr, block);
    std::vector<GkExtent3d> const boxes = BlockBoxes(k);
    double const tol = block->GetTolerance();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> xy(-1.0, 2.0 * k + 2.0);
    std::uniform_real_distribution<double> z(1.05, 3.0);
    GkSolutionArray solutions;
    GkVector3d const down(0, 0, -1);
    int checked = 0;
    while (checked < 40) {
        GkVector3d const p(xy(random), xy(random), z(random));
        double const outside = DistanceOutside(boxes, p);
        if (outside < 1e-3)
            continue; // inside a stud
        ++checked;
        ASSERT_EQ(1000, GkTopologySolver::BrepPointSolve(block.get(), p, 3, 0, tol, 1e20, nullptr, solutions));
        ASSERT_EQ(1ul, solutions.GetSize());
        EXPECT_NEAR(outside, solutions[0].m_sStart.m_dValue, 1e-7) << p.x << " " << p.y << " " << p.z;

        // Farthest: a corner of one of the boxes.
        double farthest = 0.0;
        for (GkExtent3d const& b : boxes)
            for (int corner = 0; corner < 8; ++corner)
                farthest = std::max(farthest, (b.Evaluate(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1) - p).Length());
        ASSERT_EQ(1000, GkTopologySolver::BrepPointSolve(block.get(), p, 4, 0, tol, 1e20, nullptr, solutions));
        ASSERT_EQ(1ul, solutions.GetSize());
        EXPECT_NEAR(farthest, solutions[0].m_sStart.m_dValue, 1e-7) << p.x << " " << p.y << " " << p.z;

        // Straight down: the stud top, the slab top or nothing.
        double hit = -1.0;
        for (size_t b = boxes.size(); b-- > 0 && hit < 0.0;) {
            GkExtent3d const& box = boxes[b];
            if (p.x >= box.GetMin().x && p.x <= box.GetMax().x && p.y >= box.GetMin().y && p.y <= box.GetMax().y &&
                p.z > box.GetMax().z)
                hit = p.z - box.GetMax().z;
        }
        ASSERT_EQ(1000, GkTopologySolver::BrepPointSolve(block.get(), p, 8, 1, tol, 1e20, &down, solutions));
        if (hit < 0.0) {
            EXPECT_EQ(0ul, solutions.GetSize()) << p.x << " " << p.y << " " << p.z;
        } else {
            ASSERT_GE(solutions.GetSize(), 1ul) << p.x << " " << p.y << " " << p.z;
            EXPECT_NEAR(hit, solutions[0].m_sStart.m_dValue, 1e-7) << p.x << " " << p.y << " " << p.z;
        }
    }

    // Segments above the block: the nearest approach by sampling.
    for (int n = 0; n < 8; ++n) {
        GkVector3d const a(xy(random), xy(random), 2.5);
        GkVector3d const b(xy(random), xy(random), 3.0);
        std::unique_ptr<GkCurve> segment(Line(ctx, a, b));
        ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(block.get(), *segment, segment->GetNaturalInterval(), 3, 0,
                                                         tol, 1e20, nullptr, solutions));
        ASSERT_EQ(1ul, solutions.GetSize());
        double sampled = 1e300;
        for (int i = 0; i <= 4000; ++i)
            sampled = std::min(sampled, DistanceOutside(boxes, a + (i / 4000.0) * (b - a)));
        EXPECT_LE(solutions[0].m_sStart.m_dValue, sampled + 1e-9);
        EXPECT_GE(solutions[0].m_sStart.m_dValue, sampled - 1e-3 * (b - a).Length());
    }
}

// Rays up and down through the slab's top face, which has a hole under every
// stud: on a block this wide the face's cache leaves hold several holes each.
// From z = 0.5 a ray up meets the top face at 0.5, or in a hole the stud's top
// at 1.5; from z = 1.5 a ray down meets the top face at 0.5, or inside a stud
// the slab's bottom at 1.5.
TEST(GkTopologySolverBrute, RaysThroughAFaceWithManyHoles)
{
    GkContext ctx{20000, 2000, 2000, 200};
    int const k = 20;
    double const w = 2.0 * k + 1.0;
    std::unique_ptr<GkBrep> block(stud_block(ctx, k));
    ASSERT_NE(nullptr, block);
    double const tol = block->GetTolerance();
    auto toGrid = [](double v) { return std::fabs(v - std::round(v)); };
    auto inStud = [&](double v) { return v > 1.0 && v < w - 1.0 && (long)std::floor(v) % 2 == 1; };
    std::mt19937 random(31);
    std::uniform_real_distribution<double> xy(0.0, w);
    GkVector3d const up(0, 0, 1), down(0, 0, -1);
    GkSolutionArray solutions;
    int tested = 0, holes = 0;
    while (tested < 200) {
        double const x = xy(random), y = xy(random);
        if (std::fmin(toGrid(x), toGrid(y)) < 1e-2)
            continue;
        ++tested;
        bool const hole = inStud(x) && inStud(y);
        holes += hole ? 1 : 0;
        struct Ray {
            double z;
            GkVector3d const* direction;
        } const rays[] = {{0.5, &up}, {1.5, &down}};
        for (Ray const& ray : rays) {
            GkVector3d const p(x, y, ray.z);
            ASSERT_EQ(1000, GkTopologySolver::BrepPointSolve(block.get(), p, 8, 1, tol, 1e20, ray.direction, solutions));
            ASSERT_GE(solutions.GetSize(), 1ul) << x << " " << y << " " << ray.z;
            EXPECT_NEAR(hole ? 1.5 : 0.5, solutions[0].m_sStart.m_dValue, 1e-7) << x << " " << y << " " << ray.z;
        }
    }
    EXPECT_GT(holes, 20);
    EXPECT_LT(holes, 180);
}

// The box the curve solves read for a face is the face's own, bit for bit, on
// every face of solids with straight and curved edges (a stud block, whose
// top face has a ring round every stud; a cylinder; a box with a round hole,
// whose top and bottom have a circle each), before and after every edge's
// B-spline curve has a cache, which its box is then read from.
TEST(GkTopologySolverBrute, FaceBoxesOfSolidsAreTheFacesOwn)
{
    struct Case {
        char const* name;
        GkBrep* (*make)(GkContext const&);
        bool cached;
    } const cases[] = {
        {"stud block", [](GkContext const& c) { return stud_block(c, 3); }, false},
        {"stud block", [](GkContext const& c) { return stud_block(c, 3); }, true},
        {"cylinder", [](GkContext const& c) { return cylinder(c, GkVector3d(0.5, -0.25, 1), 0.75, 2); }, false},
        {"cylinder", [](GkContext const& c) { return cylinder(c, GkVector3d(0.5, -0.25, 1), 0.75, 2); }, true},
        {"box with a hole", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, false},
        {"box with a hole", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, true},
    };
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> solid(c.make(ctx));
        ASSERT_NE(nullptr, solid) << c.name;
        GkTA<GkEdge*> edges(ctx);
        solid->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize() && c.cached; ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            if (curve && typeid(*curve) == typeid(GkBSplineCurve))
                ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curve)) << c.name;
        }
        GkTA<GkFace*> faces(ctx);
        solid->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkExtent3d own, solved;
            ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(own));
            ASSERT_EQ(1000, gksolve_FaceBox(faces[i], solved));
            EXPECT_EQ(0, std::memcmp(&own, &solved, sizeof own)) << c.name << " cached " << c.cached << " face " << i;
        }
    }
}

} // namespace

namespace {

// Seen along x, a torus of three by three patches is outlined on top by its
// top circle (z = 1), which no edge follows: the nearest point of the view to
// (2, 6) is on that circle, 5 away, found through the faces' silhouettes.
TEST(GkTopologySolverProjected, NearestAsSeenAlongADirectionUsesSilhouettes)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(ctx, 3));
    ASSERT_NE(nullptr, torus);
    GkVector3d const along(1, 0, 0);
    GkSolutionArray solutions;
    ReportCapture reports;
    ASSERT_EQ(1000, GkTopologySolver::BrepPointSolve(torus.get(), GkVector3d(5, 2, 6), 13, 1, torus->GetTolerance(),
                                                     1e20, &along, solutions))
        << reports.Text();
    ASSERT_GE(solutions.GetSize(), 1ul);
    EXPECT_NEAR(5.0, solutions[0].m_sStart.m_dValue, 1e-6);
    ASSERT_GE(solutions[0].m_lNumObjects, 1ul);
    GkObject* const element = solutions[0].m_pObjects[solutions[0].m_lNumObjects - 1];
    ASSERT_TRUE(element && element->IsKindOf(GK_TYPE_FACE));
}

} // namespace

// Curves laid on a plane and on a quarter cylinder, and curves that leave
// the face's domain or the surface: within the offset's merge scope the
// question whether a curve lies on the surface is answered on the net, and
// every answer must stay what the general check gives.
TEST(GkTopologySolverOnNet, CurvesOnPlaneAndCylinderAsTheGeneralCheck)
{
    GkContext ctx{1000, 200, 200, 200};
    double const tol = 1e-6;
    // Axis z, radius 2, angles 0..90, heights 0..3.
    std::unique_ptr<GkCylinder> drum(new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                          GkVector3d(0, 1, 0), 2.0, 0.0, 90.0, 3.0, 0, 0, 0));
    std::unique_ptr<GkPlane> floor(Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                         GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 2))));
    double const s = std::sqrt(0.5);
    struct Case {
        const char* what;
        int onCylinder;
        int arc; // 1: arc about the axis from a to b at centre's height; 0: line a-b raised to degree 2
        GkVector3d centre, a, b;
        unsigned long ranges; // range answers expected
    } const cases[] = {
        {"arc round the quarter", 1, 1, {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 1},
        {"arc over half the quarter", 1, 1, {0, 0, 2}, {2 * s, 2 * s, 2}, {0, 2, 2}, 1},
        {"arc 2 tolerances outside", 1, 1, {0, 0, 1}, {2 + 2 * tol, 0, 1}, {0, 2 + 2 * tol, 1}, 0},
        {"arc on the surface beyond the face", 1, 1, {0, 0, 1}, {-2, 0, 1}, {0, -2, 1}, 0},
        {"ruling line", 1, 0, {0, 0, 0}, {2 * s, 2 * s, 0.5}, {2 * s, 2 * s, 2.5}, 1},
        {"line across the plane", 0, 0, {0, 0, 0}, {0.5, 0.25, 0}, {3.5, 1.75, 0}, 1},
        {"line along the plane's edge", 0, 0, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}, 1},
        {"line just above the plane", 0, 0, {0, 0, 0}, {0.5, 0.5, 2 * tol}, {3.5, 0.5, 2 * tol}, 0},
        {"line leaving the plane's domain", 0, 0, {0, 0, 0}, {3, 1, 0}, {6, 1, 0}, 1},
        {"line on the plane beyond its domain", 0, 0, {0, 0, 0}, {5, 1, 0}, {7, 1, 0}, 0},
        {"line on the plane beside its domain", 0, 0, {0, 0, 0}, {1, 2.5, 0}, {3, 2.5, 0}, 0},
    };
    for (Case const& c : cases) {
        GkBSplineCurve* made = nullptr;
        if (c.arc) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, c.centre, c.a, c.b, GK_NURB_CIRCLE_QUADRATIC,
                                                                made))
                << c.what;
        } else {
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, c.a, c.b, made, 0)) << c.what;
            ASSERT_EQ(1000, made->DegreeElevate(2)) << c.what;
        }
        std::unique_ptr<GkBSplineCurve> curve(made);
        GkSurface const& surface = c.onCylinder ? static_cast<GkSurface const&>(*drum) : *floor;
        GkExtent2d const domain = surface.GetNaturalUVDomain();
        GkExtent1d const interval = curve->GetNaturalInterval();
        GkSolutionArray general, scoped;
        ASSERT_EQ(1000, surface.GlobalCurveIntersect(domain, *curve, interval, tol, general)) << c.what;
        {
            GkEndTouchesKnown scope;
            ASSERT_EQ(1000, surface.GlobalCurveIntersect(domain, *curve, interval, tol, scoped)) << c.what;
        }
        unsigned long ranges = 0;
        for (unsigned long i = 0; i < general.GetSize(); ++i)
            ranges += general[i].m_lType == GK_ST_RANGE_OF_VALUES;
        EXPECT_EQ(c.ranges, ranges) << c.what;
        ASSERT_EQ(general.GetSize(), scoped.GetSize()) << c.what;
        for (unsigned long i = 0; i < general.GetSize(); ++i) {
            EXPECT_EQ(general[i].m_lType, scoped[i].m_lType) << c.what;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(general[i].m_sStart.m_dParameters[k], scoped[i].m_sStart.m_dParameters[k]) << c.what;
                EXPECT_EQ(general[i].m_sEnd.m_dParameters[k], scoped[i].m_sEnd.m_dParameters[k]) << c.what;
            }
        }
        if (c.ranges == 1 && ranges == 1 && general.GetSize() == 1) {
            // The whole curve lies on the face except where it leaves the domain.
            EXPECT_EQ(interval.GetMin(), general[0].m_sStart.m_dParameters[0]) << c.what;
        }
    }
}
