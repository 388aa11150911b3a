// Edges and vertices on faces: the seam test, the parameter point of a
// vertexuse, and composite edges and faces sharing one curve or surface.

#include "TopoEdgeFixture.h"

#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkBSplineSurface.h"
#include "GkPlane.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---- seams ------------------------------------------------------------------------------

GkBSplineSurface* Closed(const GkContext& ctx)
{
    // The four corners are two points, each given twice, so the surface collapses onto the segment
    // from (2, 0, 0) to (2, 0, 5). That makes its two ends in one direction coincide, which is all
    // the seam tests need. A failed creation is recorded but does not stop the caller, who then
    // gets null.
    GkBSplineSurface* surface = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 0, 0),
                                                            GkVector3d(2, 0, 5), GkVector3d(2, 0, 5), surface));
    return surface;
}

// An edge along the line where the closed surface meets itself, with both loops of one face ready
// to take uses of it. The members are initialized in the order they are declared and later ones
// use earlier ones, so that order must stay.
struct SeamFace : ::testing::Test {
    TopoEdgeFixture f;
    GkShell* shell = f.Make<GkShell>();
    // Closed in u: its u = 0 and u = 1 boundaries coincide.
    GkBSplineSurface* cylinder = Closed(f.ctx);
    GkExtent2d domain = cylinder->GetNaturalUVDomain();
    TopoEdgeFixture::Side side = f.Face(cylinder, domain, 1e-6, shell);
    GkVertex* v0 = f.Vertex(GkVector3d(2, 0, 0), 1e-6);
    GkVertex* v1 = f.Vertex(GkVector3d(2, 0, 5), 1e-6);
    GkEdge* edge = f.Edge(GkVector3d(2, 0, 0), GkVector3d(2, 0, 5));

    // A pair of uses of the edge on the face, its trim curve at the given u.
    GkEdgeuse* Pair(double u)
    {
        // One pass of the edge over the face is two uses: orientation 1 from v0 in the upper loop
        // and orientation 2 from v1 in the lower loop. Each call adds another pass, so two calls
        // leave four uses on the edge.
        GkEdgeuse* up = f.Use(edge, 1, v0, 16004, side.upLoop);
        f.Use(edge, 2, v1, 16004, side.downLoop);
        GkExtent2d d = domain;
        // Only the upper use gets a trim curve, a line at constant u over the full v range. The u
        // value is what tells one pass from another.
        up->SetUVTrimCurve(f.Line(2, GkVector3d(u, d.GetMin().y, 0), GkVector3d(u, d.GetMax().y, 0)), 0.0);
        return up;
    }
    double UMin() const { return domain.GetMin().x; }
    double UMax() const { return domain.GetMax().x; }
};

TEST_F(SeamFace, TwoPassesAtOppositeEndsOfAClosedDirectionAreASeam)
{
    double tolerance = 1e-6;
    // The seam answer depends on the surface being closed, so this is checked first. Either
    // direction will do, since the test does not rely on which index the closed one has.
    ASSERT_TRUE(cylinder->IsClosed(domain, 0, &tolerance) || cylinder->IsClosed(domain, 1, &tolerance));
    Pair(UMin());
    Pair(UMax());
    EXPECT_EQ(1, edge->IsSeam(*cylinder, 0));
    EXPECT_EQ(1, edge->IsSeam(*cylinder, 1));
    // Counts passes over the face, not uses: four uses in two pairs make 2.
    EXPECT_EQ(2u, edge->GetNumberFaceOccurances(side.face));
}

TEST_F(SeamFace, CoincidentPassesAndThirdPassesAreNotASeam)
{
    // Two passes on a closed surface, but both at the same end, so no seam. The later pass at the
    // other end does supply an opposite partner, yet the edge then has three passes, and a seam
    // needs exactly two.
    Pair(UMin());
    Pair(UMin());
    EXPECT_EQ(0, edge->IsSeam(*cylinder, 0));
    Pair(UMax());
    EXPECT_EQ(0, edge->IsSeam(*cylinder, 0));
}

TEST_F(SeamFace, SurfaceClosedInNeitherDirectionIsNeverASeam)
{
    // The same two passes that make a seam in the first test, so here the surface passed to IsSeam
    // is what decides the answer.
    Pair(UMin());
    Pair(UMax());
    GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                  GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    EXPECT_EQ(0, edge->IsSeam(plane, 1));
    // Another surface than the face's: no use matches.
    GkBSplineSurface* other = Closed(f.ctx);
    // This surface has the same shape as the face's own, so the 0 shows that uses are matched by
    // the surface object and not by its geometry.
    EXPECT_EQ(0, edge->IsSeam(*other, 0));
    // Never given to a face or to the fixture, so the test has to delete it.
    delete other;
}

// ---- the parameter point of a vertexuse -----------------------------------------------------

struct PlaneFace : ::testing::Test {
    // Must come first: the shell, the plane and the face below are all made through it.
    TopoEdgeFixture f;
    GkShell* shell = f.Make<GkShell>();
    GkPlane* plane = new (f.ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                         GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(10, 10)));
    TopoEdgeFixture::Side side = f.Face(plane, plane->GetNaturalUVDomain(), 0.001, shell);

    // An edge from the vertex along x, its use in the face, its trim curve
    // from the vertex's place in the face's parameter space.
    GkEdgeuse* EdgeFrom(GkVertex* vertex, const GkVector2d& uv)
    {
        // The edge keeps the vertex's height, so for a vertex above the plane it runs parallel to
        // the plane, while the trim curve stays in the face's parameters. A uv of (2, 3) gives a
        // trim from (2, 3) to (5, 3), inside the 10 by 10 domain.
        GkVector3d at = vertex->GetPoint();
        GkEdge* edge = f.Edge(at, at + GkVector3d(3, 0, 0), 0.0);
        GkVertex* end = f.Vertex(at + GkVector3d(3, 0, 0), 0.001);
        GkEdgeuse* eu = f.Use(edge, 1, vertex, 16004, side.upLoop);
        f.Use(edge, 2, end, 16004, side.downLoop);
        eu->SetUVTrimCurve(f.Line(2, GkVector3d(uv.x, uv.y, 0), GkVector3d(uv.x + 3, uv.y, 0)), 0.0);
        return eu;
    }
    GkVector2d Foot(const GkVector3d& p)
    {
        // The plane's own parameters of the foot point.
        GkSolution solution;
        // The point (5, 5) passed to the solver is the middle of the domain. The foot's u and v
        // are read from the first two parameters of the solution's start.
        int found = 0;
        plane->LocalPointSolve(plane->GetNaturalUVDomain(), 3, p, GkVector2d(5, 5), found, solution);
        return GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
    }
};

TEST_F(PlaneFace, VertexOnTheSurfaceKeepsItsTolerance)
{
    GkVertex* vertex = f.Vertex(GkVector3d(2, 3, 0), 0.001);
    GkVector2d expected = Foot(vertex->GetPoint());
    GkEdgeuse* eu = EdgeFrom(vertex, expected);
    // Starts outside the domain, so if the call left uv untouched, the point evaluated from it
    // would miss the vertex and the test would fail.
    GkVector2d uv(-1, -1);
    EXPECT_EQ(1000, eu->GetVertexuse()->ComputeUVPoint(uv));
    GkVector3d back;
    plane->EvaluatePoint(uv, back);
    EXPECT_NEAR(0.0, (back - vertex->GetPoint()).Length(), 1e-9);
    EXPECT_EQ(0.001, vertex->GetTolerance());
}

TEST_F(PlaneFace, VertexOffTheSurfaceWidensToTwiceTheGap)
{
    // With the tolerance 0.001 the limit 1000 T is 1. A height of 0.01 is below it and gives
    // status 1000 and a tolerance of 2 x 0.01 = 0.02; a height of 3 is above it and gives 1001,
    // though the tolerance still grows to 2 x 3 = 6.
    struct {
        double height;
        long status;
        double tolerance;
        int failures;
    } cases[] = {
        {0.01, 1000, 0.02, 0}, // gap d gives 2d
        {3.0, 1001, 6.0, 1},   // over 1000 T away: widened, but a failure
    };
    for (auto& c : cases) {
        // A new vertex for each case, so that the tolerance widened by the first does not carry
        // over into the second.
        GkVertex* vertex = f.Vertex(GkVector3d(2, 3, c.height), 0.001);
        GkEdgeuse* eu = EdgeFrom(vertex, Foot(vertex->GetPoint()));
        GkVector2d uv(-7, -7);
        ReportCapture capture;
        EXPECT_EQ(c.status, eu->GetVertexuse()->ComputeUVPoint(uv)) << c.height << capture.Text();
        EXPECT_NEAR(c.tolerance, vertex->GetTolerance(), 1e-9) << c.height;
        // Reports of this family only: the surface solvers report their own.
        std::string text = capture.Text();
        int own = 0;
        // Counts each place where the name occurs in the captured text; going on from at + 1 keeps
        // the search from finding the same place again.
        for (size_t at = text.find("GkVertexuse("); at != std::string::npos; at = text.find("GkVertexuse(", at + 1))
            ++own;
        EXPECT_EQ(c.failures, own) << c.height << text;
        if (c.status == 1000) {
            GkVector3d back;
            plane->EvaluatePoint(uv, back);
            // The parameter point is the foot on the plane, so it is compared with height 0 and
            // not with the raised vertex.
            EXPECT_NEAR(0.0, (back - GkVector3d(2, 3, 0)).Length(), 1e-9);
        } else {
            // On failure the caller's uv keeps the value it came with.
            EXPECT_EQ(-7.0, uv.x);
        }
    }
}

TEST_F(PlaneFace, VertexLoopUseTakesTheGlobalSolveAndKeepsItsTolerance)
{
    GkVertex* vertex = f.Vertex(GkVector3d(4, 5, 0.0005), 0.001);
    GkVertexuse* vu = f.Make<GkVertexuse>();
    // A lone vertex in a loop has no edgeuse, and so no trim curve to read a parameter point from.
    // The links are set by hand in both directions: the vertexuse names the loop, the vertex lists
    // the vertexuse, and the loop points back to it.
    vu->SetUser(16004, side.upLoop);
    vertex->PostInsert(vu);
    side.upLoop->SetVertexuse(vu);
    GkVector2d uv;
    EXPECT_EQ(1000, vu->ComputeUVPoint(uv));
    GkVector3d back;
    plane->EvaluatePoint(uv, back);
    EXPECT_NEAR(0.0, (back - GkVector3d(4, 5, 0)).Length(), 1e-6);
    // The distance is not checked: the tolerance stays.
    EXPECT_EQ(0.001, vertex->GetTolerance());
}

TEST_F(PlaneFace, ShellVertexuseHasNoFace)
{
    GkVertex* vertex = f.Vertex(GkVector3d(4, 5, 3), 0.001);
    // This vertexuse belongs to the shell itself, so no loop leads from it to a face. The call
    // fails with status 1006 and one report of 1001, and the vertex counts as a shell vertex and a
    // wire vertex at once.
    GkVertexuse* vu = f.Make<GkVertexuse>();
    vu->SetUser(16013, shell);
    vertex->PostInsert(vu);
    ReportCapture capture;
    GkVector2d uv;
    EXPECT_EQ(1006, vu->ComputeUVPoint(uv));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(1, vertex->IsShellVertex());
    EXPECT_EQ(1, vertex->IsWireVertex());
    EXPECT_EQ(0, vertex->IsLaminaVertex());
}

// ---- composite edges ----------------------------------------------------------------------

struct Composite : ::testing::Test {
    // Declared before the anchor array, which is built from it.
    GkContext ctx{1000, 200, 200, 200};
    GkTA<int> anchor{ctx};
    GkBSplineCurve* curve = nullptr;

    GkEdge* Member(GkEdge* owner, double a, double b, double tolerance)
    {
        // The first call must pass null: it makes the curve, with parameter equal to x over 0 to
        // 4, and makes its edge the owner. Later calls pass some earlier edge and merely refer to
        // the same curve, leaving its owner as it is.
        GkEdge* e = new (&anchor) GkEdge();
        if (!owner) {
            EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0),
                                                              curve, 0));
            curve->EditParameterization(GkExtent1d(0, 4));
            curve->SetOwner(e);
        }
        e->SetCurve(curve);
        e->SetInterval(GkExtent1d(a, b));
        e->SetTolerance(tolerance, 0);
        return e;
    }
};

TEST_F(Composite, IntervalIsTheUnionAndToleranceTheLargest)
{
    GkEdge* e1 = Member(nullptr, 0, 1, 0.001);
    GkEdge* e2 = Member(e1, 1, 3, 0.01);
    GkEdge* e3 = Member(e1, 3, 4, 0.002);
    GkCEdge* composite;
    {
        // Edges without uses cannot name a B-rep: none is asked for.
        ReportCapture capture;
        composite = new (&anchor) GkCEdge(e1, e2, nullptr);
        EXPECT_EQ(0u, capture.codes.size());
    }
    EXPECT_EQ(composite, curve->GetOwner());
    EXPECT_EQ(1, composite->IsKindOf(16016));
    // [0, 1] and [1, 3] join to [0, 3], and the larger of 0.001 and 0.01 is kept.
    EXPECT_EQ(0.0, composite->GetInterval().GetMin());
    EXPECT_EQ(3.0, composite->GetInterval().GetMax());
    EXPECT_EQ(0.01, composite->GetTolerance());
    EXPECT_EQ(1000, composite->AddEdge(e3));
    EXPECT_EQ(4.0, composite->GetInterval().GetMax());
    EXPECT_EQ(0.01, composite->GetTolerance());
    {
        ReportCapture capture;
        // An edge that is already a member is refused, and the interval stays as it was.
        EXPECT_EQ(1001, composite->AddEdge(e3));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(4.0, composite->GetInterval().GetMax());
    }
    // The interval covers the span from the lowest to the highest member, so [0, 1] and [3, 4]
    // still give 0 to 4 with a hole between them. The tolerance is worked out afresh from the
    // remaining members and drops from 0.01 to 0.002.
    EXPECT_EQ(1000, composite->RemoveEdge(e2));
    EXPECT_EQ(0.0, composite->GetInterval().GetMin());
    EXPECT_EQ(4.0, composite->GetInterval().GetMax());
    EXPECT_EQ(0.002, composite->GetTolerance());
    GkTA<GkEdge*> members(0, nullptr, 0);
    composite->GetEdges(members);
    ASSERT_EQ(2u, members.GetSize());
    EXPECT_EQ(e1, members[0]);
    EXPECT_EQ(e3, members[1]);
    delete e2; // no longer a member: leaves the curve alone

    // The last member takes the curve back; with no B-rep to delete the
    // composite, the composite lets go of the curve.
    ReportCapture capture;
    EXPECT_EQ(1000, composite->RemoveEdge(e1));
    EXPECT_EQ(e3, curve->GetOwner());
    EXPECT_EQ(nullptr, composite->GetCurve());
    // The composite has let go of the curve, so deleting it here does not touch the curve that e3
    // now owns. The edge e3 goes last because it takes the curve with it.
    delete composite;
    delete e1;
    EXPECT_EQ(e3, curve->GetOwner());
    delete e3; // deletes the curve, once
}

TEST_F(Composite, DeletingAMemberLeavesTheComposite)
{
    GkEdge* e1 = Member(nullptr, 0, 1, 0.001);
    GkEdge* e2 = Member(e1, 1, 2, 0.001);
    GkEdge* e3 = Member(e1, 2, 3, 0.001);
    GkCEdge* composite = new (&anchor) GkCEdge(e1, e2);
    composite->AddEdge(e3);
    // No RemoveEdge call comes first: the edge's own deletion takes it out of the composite, which
    // keeps the curve because two members remain.
    delete e2;
    GkTA<GkEdge*> members(0, nullptr, 0);
    composite->GetEdges(members);
    EXPECT_EQ(2u, members.GetSize());
    EXPECT_EQ(composite, curve->GetOwner());
    ReportCapture capture;
    // This leaves e3 as the last member, so the curve passes to it before the composite is
    // deleted.
    delete e1;
    EXPECT_EQ(e3, curve->GetOwner());
    delete composite;
    delete e3;
}

// ---- composite faces --------------------------------------------------------------------

TEST(CompositeFace, DomainIsTheUnionAndToleranceTheLargest)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<int> anchor{ctx};
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 3)));
    // Faces made here all refer to the one plane without owning it; ownership is given to A
    // separately, and the composite then takes it over.
    auto face = [&](double u0, double v0, double u1, double v1, double tolerance) {
        GkFace* face = new (&anchor) GkFace();
        face->SetSurface(plane);
        face->SetUVDomain(GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1)));
        face->SetTolerance(tolerance);
        return face;
    };
    GkFace* A = face(0, 0, 1, 1, 1e-4);
    plane->SetOwner(A);
    GkFace* B = face(1, 0, 2, 1, 1e-3);
    GkFace* C = face(0, 1, 2, 3, 1e-5);
    GkCFace* composite = new (&anchor) GkCFace(A, B);
    EXPECT_EQ(composite, plane->GetOwner());
    EXPECT_EQ(16023, composite->GetType());
    EXPECT_EQ(1, composite->IsKindOf(16002));
    // A covers [0, 1] x [0, 1] and B covers [1, 2] x [0, 1], which join to [0, 2] x [0, 1].
    EXPECT_EQ(2.0, composite->GetUVDomain().GetMax().x);
    EXPECT_EQ(1.0, composite->GetUVDomain().GetMax().y);
    EXPECT_EQ(1e-3, composite->GetTolerance());
    // C covers [0, 2] x [1, 3] and so raises the upper v from 1 to 3, while its smaller tolerance
    // of 1e-5 leaves the composite's 1e-3 in place.
    EXPECT_EQ(1000, composite->AddFace(C));
    EXPECT_EQ(3.0, composite->GetUVDomain().GetMax().y);
    EXPECT_EQ(1e-3, composite->GetTolerance());
    {
        ReportCapture capture;
        EXPECT_EQ(1001, composite->AddFace(A));
    }
    // A and C still span [0, 2] x [0, 3], but without B the largest tolerance is A's 1e-4. B keeps
    // its pointer to the plane although it is no longer a member.
    EXPECT_EQ(1000, composite->RemoveFace(B));
    EXPECT_EQ(0.0, composite->GetUVDomain().GetMin().x);
    EXPECT_EQ(3.0, composite->GetUVDomain().GetMax().y);
    EXPECT_EQ(1e-4, composite->GetTolerance());
    EXPECT_EQ(plane, B->GetSurfacePointer());
    // One member left and no B-rep: the surface goes back to C, the composite lets go.
    ReportCapture capture;
    EXPECT_EQ(1000, composite->RemoveFace(A));
    EXPECT_EQ(C, plane->GetOwner());
    EXPECT_EQ(nullptr, composite->GetSurfacePointer());
    delete composite;
    delete A;
    delete B;
    delete C; // deletes the plane, once
}

} // namespace
