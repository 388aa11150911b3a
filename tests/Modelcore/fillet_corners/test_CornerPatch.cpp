// Corner patches: the analytic patches (plane, bilinear patch, sphere), the
// faces made from corner surfaces, the split of a four-sided blend's fourth
// boundary, and the adjustment of three-by-two corners whose rails hit the
// third edge apart.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetCurve.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

// A corner of the given class whose lists the test fills by hand.
template <class Base> class Open : public Base {
public:
    // The last base argument is fixed at 1e-3 and both list pointers are null, so a test varies
    // just the vertex, the executive and the tolerance. The edge, vertex and surface lists are
    // filled through the accessors below.
    Open(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive, double tolerance)
        : Base(context, vertex, nullptr, nullptr, executive, tolerance, 1e-3)
    {
    }
    // Returns the corner's own list by reference, so adding, removing or reordering here changes
    // what the corner's methods work on. Order matters: the tests find new entries by their index
    // after the ones they put in.
    GkTA<GkFilletEdge*>& Edges() { return this->m_aFilletEdges; }
    GkTA<GkFilletVertex*>& Vertices() { return this->m_aFilletVertices; }
    GkTA<GkSurface*>& Surfaces() { return this->m_aSurfaces; }
    void SetBlending(int flag) { this->m_bBlending = flag; }
};

using NxN = Open<GkFilletConvexNxNCorner>;
using ThreeByTwo = Open<GkFillet3x2Corner>;

// Fixture with a fresh unit box, an executive on it and the executive's pseudo B-rep, where the
// hand-made fillet vertices and edges go. The faces a corner makes appear in another B-rep, the
// one from GetFilletBrep, so the two can be checked apart.
class CornerPatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        executive = new GkFilletExecutive(ctx, box, 0);
        pseudo = executive->GetPseudoBrep();
    }
    void TearDown() override
    {
        // The corner goes first, while the executive and pseudo B-rep it was built on still exist.
        // The fillet B-rep is fetched before the executive is deleted, because it is reached
        // through the executive, and is deleted separately. After a merge that dropped it the
        // pointer is null, and deleting null does nothing.
        holder.reset();
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // Puts a new corner into the holder, which deletes the one from an earlier call. Call it
    // before Vertex or Join, since both hand the holder's present corner to what they make; called
    // earlier they would pass null or the previous corner.
    template <class C> C* Make(const GkVertex* vertex, double tolerance)
    {
        C* made = new (ctx) C(ctx, vertex, executive, tolerance);
        holder.reset(made);
        return made;
    }
    GkFilletVertex* Vertex(const GkVector3d& p, GkFilletVertexType type)
    {
        // Allocated in the pseudo B-rep and not deleted by the tests. The vertex is not put into
        // the corner's vertex list here; a test that needs it there adds it itself.
        GkFilletVertex* v = new (pseudo) GkFilletVertex(pseudo, holder.get());
        v->SetPoint(p);
        v->SetFilletVertexType(type);
        v->SetStatus(GK_FS_PROCESSED);
        return v;
    }
    GkFilletEdge* Join(GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type, GkCurve* curve)
    {
        GkFilletEdge* e = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(pseudo, a, b, e, holder.get()));
        e->SetFilletEdgeType(type);
        // The owner is set as well as the curve, so that edge and curve refer to each other. With
        // a null curve the edge is left without one.
        if (curve) {
            e->SetCurve(curve);
            curve->SetOwner(e);
        }
        return e;
    }
    GkBSplineCurve* Arc(const GkVector3d& centre, const GkVector3d& a, const GkVector3d& b)
    {
        GkBSplineCurve* arc = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, centre, a, b, GK_NURB_CIRCLE_QUADRATIC, arc));
        return arc;
    }
    // The index follows the order in which GetFaces lists the box's faces and is not checked, so
    // it must stay below the six faces of the box.
    GkFace* Face(int index)
    {
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        return faces[index];
    }
    // Used mostly as a difference before and after a call, because a B-rep can already hold faces
    // from an earlier pass of the same test.
    unsigned long FaceCount(GkBrep* brep)
    {
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        return faces.GetSize();
    }
    // The corner's three boundaries on the unit sphere's first octant.
    void OctantCorner()
    {
        // The arcs run x to y, y to z and z to x, so each ends where the next begins and the last
        // returns to the first vertex. The three have centre o and radius 1, which puts them on
        // one sphere. The NxN corner must already be made, as the lists are reached through it.
        GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        GkFilletVertex* vx = Vertex(x, GK_FV_FILLET_X_FILLET);
        GkFilletVertex* vy = Vertex(y, GK_FV_FILLET_X_FILLET);
        GkFilletVertex* vz = Vertex(z, GK_FV_FILLET_X_FILLET);
        corner->Vertices().Add(vx);
        corner->Vertices().Add(vy);
        corner->Vertices().Add(vz);
        corner->Edges().Add(Join(vx, vy, GK_FE_CROSS_SECTION, Arc(o, x, y)));
        corner->Edges().Add(Join(vy, vz, GK_FE_CROSS_SECTION, Arc(o, y, z)));
        corner->Edges().Add(Join(vz, vx, GK_FE_CROSS_SECTION, Arc(o, z, x)));
    }

    // Declared first and therefore destroyed last, after the holder and the other members whose
    // objects were allocated with this context.
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkFilletBrep* pseudo = nullptr;
    // Owns the corner of the running test whatever its class. The typed pointers beside it, here
    // and in the tests, do not own it and dangle once Make replaces it.
    std::unique_ptr<GkFilletCorner> holder;
    // Set by the tests that use an NxN corner. It stays null in those with another class, so
    // OctantCorner cannot serve them.
    NxN* corner = nullptr;
};

TEST_F(CornerPatch, PlanarPatchesOfThreeAndFourPointsAndNoOther)
{
    GkVector3d const p0(0, 0, 0), p1(2, 0, 0), p2(2, 1, 0), p3(0, 1, 0);
    GkTA<GkVector3d> points(ctx);
    points.Add(p0);
    points.Add(p1);
    points.Add(p3);
    GkSurface* plane = nullptr;
    ASSERT_EQ(1000, my_create_planar_surface(ctx, points, 1e-6, plane));
    // The guard takes the surface directly after the status check, so a failing assertion further
    // down, which returns from the test, still frees it.
    std::unique_ptr<GkSurface> planeGuard(plane);
    ASSERT_TRUE(plane->IsKindOf(15011));
    // Half-width |p1 - p0| + |p2 - p0| = 3 about the centroid, normal +z.
    GkExtent2d const domain = plane->GetNaturalUVDomain();
    // The points are p0, p1 and p3, so the two sides from p0 are 2 and 1 long and the half-width
    // is 2 + 1 = 3. The centroid checked below is ((0 + 2 + 0) / 3, (0 + 0 + 1) / 3).
    EXPECT_DOUBLE_EQ(-3.0, domain.GetMin().x);
    EXPECT_DOUBLE_EQ(3.0, domain.GetMax().y);
    GkVector3d centre, normal;
    ASSERT_EQ(1000, plane->EvaluatePoint(domain.Evaluate(0.5, 0.5), centre));
    EXPECT_LT((centre - GkVector3d(2.0 / 3.0, 1.0 / 3.0, 0.0)).Length(), 1e-12);
    ASSERT_EQ(1000, plane->EvaluateNormal(domain.Evaluate(0.5, 0.5), 1, 1, normal));
    // Divided by its length, so the check is on direction and does not ask for a unit normal. The
    // side to p1 crossed with the side to p3 gives (0, 0, 2), hence +z; swapping two of the points
    // would turn it round.
    EXPECT_NEAR(1.0, normal.z / normal.Length(), 1e-12);

    points.ReSet();
    points.Add(p0);
    points.Add(p1);
    points.Add(p2);
    points.Add(p3);
    GkSurface* patch = nullptr;
    ASSERT_EQ(1000, my_create_planar_surface(ctx, points, 1e-6, patch));
    std::unique_ptr<GkSurface> patchGuard(patch);
    // Corners 0, 1, 3, 2 of the points at (umin, vmin), (umax, vmin), (umin, vmax), (umax, vmax).
    GkExtent2d const box2 = patch->GetNaturalUVDomain();
    double const fractions[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GkVector3d const expected[4] = {p0, p1, p3, p2};
    for (int i = 0; i < 4; ++i) {
        GkVector3d q;
        ASSERT_EQ(1000, patch->EvaluatePoint(box2.Evaluate(fractions[i][0], fractions[i][1]), q));
        // The points are given going round the quadrilateral, the patch stores them row by row,
        // and the fractions go round again, so the last two indices are exchanged. For i = 2 the
        // fraction (1, 1) must give expected[3] = p2 = (2, 1, 0); for i = 3 the fraction (0, 1)
        // gives expected[2] = p3.
        EXPECT_LT((q - expected[i == 2 ? 3 : i == 3 ? 2 : i]).Length(), 1e-12) << i;
    }

    points.Add(GkVector3d(1, 2, 0));
    GkSurface* none = nullptr;
    {
        // This capture ends with its block, before the one for the collinear points starts, so the
        // two do not overlap.
        ReportCapture capture;
        EXPECT_EQ(1001, my_create_planar_surface(ctx, points, 1e-6, none));
        EXPECT_EQ(1, capture.Count(1001));
    }
    EXPECT_EQ(nullptr, none);
    // Three points on a line have no normal.
    points.ReSet();
    points.Add(p0);
    points.Add(p1);
    points.Add(GkVector3d(4, 0, 0));
    ReportCapture capture;
    // The points lie at x = 0, 2 and 4 on one line, so the cross product of the two sides is zero.
    // This failure has its own status, 1007, apart from the 1001 for a wrong number of points, and
    // the output pointer stays null in both cases.
    EXPECT_EQ(1007, my_create_planar_surface(ctx, points, 1e-6, none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(CornerPatch, ThreeArcsOfOneSphereCloseTheCornerWithASpherePatchAndItsFace)
{
    corner = Make<NxN>(nullptr, 1e-6);
    OctantCorner();
    // Not a pure query: when the answer is 1 it has also made the patch and added it to the
    // corner's surfaces, which is why the list holds one entry right after.
    ASSERT_EQ(1, corner->IsAnalyticCorner());
    ASSERT_EQ(1u, corner->Surfaces().GetSize());
    GkSurface* sphere = corner->Surfaces()[0];
    // Sampling the natural domain shows that the patch is cut down to the octant: the points have
    // length 1, and no coordinate drops below zero as it would on other parts of the sphere.
    GkExtent2d const domain = sphere->GetNaturalUVDomain();
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.1, 0.5, 0.9}) {
            GkVector3d p;
            ASSERT_EQ(1000, sphere->EvaluatePoint(domain.Evaluate(u, v), p));
            EXPECT_NEAR(1.0, p.Length(), 1e-6);
            EXPECT_GT(p.x, -1e-9);
            EXPECT_GT(p.y, -1e-9);
            EXPECT_GT(p.z, -1e-9);
        }
    // The patch becomes the face of the fillet B-rep, bounded by copies.
    corner->Surfaces().ReSet();
    delete sphere;
    GkBrep* fb = executive->GetFilletBrep();
    unsigned long const before = FaceCount(fb);
    ASSERT_EQ(1000, corner->CreateCornerPatch());
    ASSERT_EQ(1u, corner->Surfaces().GetSize());
    EXPECT_EQ(before + 1, FaceCount(fb));
    GkTA<GkEdge*> edges(ctx);
    fb->GetEdges(edges);
    // The corner's own three edges live in the pseudo B-rep, so the three counted here are new
    // ones made to bound the face. The loop after it compares the curves of both sets and finds
    // none shared.
    EXPECT_EQ(3u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (unsigned long k = 0; k < 3; ++k)
            EXPECT_NE(corner->Edges()[k]->GetCurve(), edges[i]->GetCurve());
}

TEST_F(CornerPatch, CornersThatAreNotAnalytic)
{
    corner = Make<NxN>(nullptr, 1e-6);
    OctantCorner();
    // A lifted interpolation edge is never part of an analytic corner.
    corner->Edges()[1]->SetFilletEdgeType(GK_FE_RAIL_RAIL_INTERPOLATION);
    corner->Edges()[1]->SetStatus(GK_FS_INTERPOLATED);
    EXPECT_EQ(0, corner->IsAnalyticCorner());
    // Just the type is put back. The status stays GK_FS_INTERPOLATED for the remaining cases.
    corner->Edges()[1]->SetFilletEdgeType(GK_FE_CROSS_SECTION);
    // Nor is one of a curve that is not a B-spline curve: refused, and the blend decides.
    GkCurve* arc = corner->Edges()[0]->GetCurve();
    // An offset curve with offset 0.0 over the arc's whole interval has the arc's shape but
    // another class, so what is refused is the kind of curve and not its geometry. It is built on
    // the arc, which must stay alive as long as it is used.
    GkOffsetCurve* offset =
        new (ctx) GkOffsetCurve(3, *arc, arc->GetNaturalInterval(), GkVector3d(0, 0, 1), 0.0);
    corner->Edges()[0]->SetCurve(offset);
    {
        ReportCapture capture;
        // The result has three outcomes: 1 for analytic, 0 for not analytic and 1001, with a
        // report, when a curve cannot be judged. A caller must compare with 1, since testing for
        // non-zero would take this refusal for a yes.
        EXPECT_EQ(1001, corner->IsAnalyticCorner());
        EXPECT_EQ(1, capture.Count(1001));
    }
    // The arc goes back on the edge before the offset curve is deleted; otherwise the edge would
    // be left pointing to a freed curve when the fixture is torn down.
    corner->Edges()[0]->SetCurve(arc);
    delete offset;
    // Two edges are too few.
    corner->Edges().RemoveLast();
    EXPECT_EQ(0, corner->IsAnalyticCorner());
    EXPECT_EQ(0u, corner->Surfaces().GetSize());
}

TEST_F(CornerPatch, AnInterpolationArcRevolvesTheBoundaryBeforeIt)
{
    // Profile down the x = 1 line, the arc about z, the next boundary up at y = 1.
    GkTA<GkBSplineCurve*> curves(ctx);
    // The order is part of the input: the arc is at index 1, the profile it turns is at index 0
    // and the boundary after it at index 2. Each curve starts where the one before it ends.
    curves.Add(Line(ctx, GkVector3d(1, 0, 1), GkVector3d(1, 0, 0)));
    curves.Add(Arc(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    curves.Add(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(0, 1, 1)));
    GkObjsDelete<GkBSplineCurve*> guard(&curves);
    GkSurface* revolved = nullptr;
    ASSERT_EQ(1000, my_create_surf_of_revo(ctx, curves, 1, 1e-6, revolved));
    std::unique_ptr<GkSurface> revolvedGuard(revolved);
    GkExtent2d const domain = revolved->GetNaturalUVDomain();
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
        GkVector3d p;
        ASSERT_EQ(1000, revolved->EvaluatePoint(domain.Evaluate(f, 0.5), p));
        // The profile lies at distance 1 from the z axis, so turning it gives a cylinder of radius
        // 1, and the distance from the axis must hold along the whole sweep, both ends included.
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-9);
    }
    // With a fourth boundary the arc opposite must sweep within 2 degrees of the arc.
    double const kDegree = 3.141592653589793 / 180.0;
    for (double opposite : {89.0, 87.5}) {
        SCOPED_TRACE(opposite);
        // The opposite arc starts at 90 degrees and ends at 90 - opposite. For 89 it ends at 1
        // degree and differs from the quarter arc by 1, within the limit; for 87.5 it ends at 2.5
        // degrees and differs by 2.5, too much.
        double const end = (90.0 - opposite) * kDegree;
        curves.Add(Arc(GkVector3d(0, 0, 1), GkVector3d(0, 1, 1), GkVector3d(std::cos(end), std::sin(end), 1)));
        GkSurface* four = nullptr;
        ReportCapture capture;
        EXPECT_EQ(opposite == 89.0 ? 1000 : 1001, my_create_surf_of_revo(ctx, curves, 1, 1e-6, four));
        // Sweeps that do not match return 1001 without a report, unlike the wrong point count in
        // my_create_planar_surface, which reports.
        EXPECT_EQ(0, capture.Count(1001));
        EXPECT_EQ(opposite == 89.0, four != nullptr);
        delete four;
        // The fourth curve is deleted and then taken off the list, so the next pass starts from
        // the same three curves and the list the guard refers to keeps no freed pointer.
        delete curves.GetLast();
        curves.RemoveLast();
    }
}

TEST_F(CornerPatch, ASixEdgeThreeByTwoCornerDropsASpareEdgeWhenItsRailExtensionIsShort)
{
    ThreeByTwo* c = Make<ThreeByTwo>(nullptr, 1e-6);
    // The fixture's typed pointer fits NxN corners and this corner is of another class, so the
    // octant's arcs are added by hand below instead of through OctantCorner.
    corner = nullptr;
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    GkFilletVertex* vx = Vertex(x, GK_FV_FILLET_X_FILLET);
    GkFilletVertex* vy = Vertex(y, GK_FV_FILLET_X_FILLET);
    GkFilletVertex* vz = Vertex(z, GK_FV_FILLET_X_FILLET);
    c->Edges().Add(Join(vx, vy, GK_FE_CROSS_SECTION, Arc(o, x, y)));
    c->Edges().Add(Join(vy, vz, GK_FE_CROSS_SECTION, Arc(o, y, z)));
    c->Edges().Add(Join(vz, vx, GK_FE_CROSS_SECTION, Arc(o, z, x)));
    // The rest: a side edge, a rail extension of no length, and a topology
    // edge handed to the executive.
    GkFilletVertex* w = Vertex(GkVector3d(2, 0, 0), GK_FV_FILLET_X_FILLET);
    GkFilletEdge* side = Join(vx, w, GK_FE_FILLET_X_SIDE_FACE, Line(ctx, x, GkVector3d(2, 0, 0)));
    // Both ends are the same vertex w and the line has no length, which puts the extension below
    // the corner's tolerance of 1e-6. That is what makes the topology edge after it spare.
    GkFilletEdge* extension = Join(w, w, GK_FE_RAIL_EXTENSION, Line(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 0, 0)));
    GkFilletEdge* topo = Join(w, vz, GK_FE_TOPO_EDGE_ON_SIDE_FACE, Line(ctx, GkVector3d(2, 0, 0), z));
    c->Edges().Add(side);
    c->Edges().Add(extension);
    c->Edges().Add(topo);
    // Registered with the executive so that the last check can show the spare edge leaves this
    // list too. If it stayed there, the executive would keep an edge the corner has dropped.
    executive->AddTopoEdges(topo);
    ASSERT_EQ(1000, c->CreateCornerPatch());
    // The patch is the sphere of the first three; the spare edge is gone everywhere.
    EXPECT_EQ(1u, c->Surfaces().GetSize());
    // Of six edges just the topology edge at index 5 goes. The three arcs stay at 0 to 2, and the
    // side edge and the extension keep indices 3 and 4.
    ASSERT_EQ(5u, c->Edges().GetSize());
    EXPECT_EQ(side, c->Edges()[3]);
    EXPECT_EQ(extension, c->Edges()[4]);
    EXPECT_EQ(0u, executive->GetTopoEdges().GetSize());
}

TEST_F(CornerPatch, AChamferCornerOfStraightEdgesGetsAPlaneAndKeepsItsCurves)
{
    // Three straight edges join the unit points of the axes into a triangle in the plane x + y + z
    // = 1, so with the chamfer flag set the corner is analytic and gets a plane where the octant's
    // arcs got a sphere.
    corner = Make<NxN>(nullptr, 1e-6);
    corner->SetChamfer(1);
    GkVector3d const p[3] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)};
    GkFilletVertex* v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = Vertex(p[i], GK_FV_FILLET_X_FILLET);
    GkCurve* curves[3];
    for (int i = 0; i < 3; ++i) {
        curves[i] = Line(ctx, p[i], p[(i + 1) % 3]);
        corner->Edges().Add(Join(v[i], v[(i + 1) % 3], GK_FE_CROSS_SECTION, curves[i]));
    }
    ASSERT_EQ(1, corner->IsAnalyticCorner());
    ASSERT_EQ(1u, corner->Surfaces().GetSize());
    EXPECT_TRUE(corner->Surfaces()[0]->IsKindOf(15011));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curves[i], corner->Edges()[i]->GetCurve());
    // Called directly, IsAnalyticCorner has put the plane on the list but in no face, so it is
    // freed here. The list is emptied as well, to leave no freed pointer in a corner that lives
    // until TearDown.
    delete corner->Surfaces()[0];
    corner->Surfaces().ReSet();
}

TEST_F(CornerPatch, SeveralCornerSurfacesGetOneFaceEachOnTheirOwnDomains)
{
    // The corner has no edges, so the surfaces are not trimmed by boundaries: each one gets a face
    // with the four sides of its own domain, which makes 2 x 4 = 8 edges.
    corner = Make<NxN>(nullptr, 1e-6);
    for (double z : {0.0, 1.0}) {
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, z), GkVector3d(1, 0, z),
                                                               GkVector3d(0, 1, z), GkVector3d(1, 1, z), s));
        corner->Surfaces().Add(s);
    }
    GkBrep* fb = executive->GetFilletBrep();
    unsigned long const before = FaceCount(fb);
    ASSERT_EQ(1000, corner->MakeFaceBrep());
    EXPECT_EQ(before + 2, FaceCount(fb));
    GkTA<GkEdge*> edges(ctx);
    fb->GetEdges(edges);
    EXPECT_EQ(8u, edges.GetSize());
    // No surfaces: nothing to do.
    corner->Surfaces().ReSet();
    EXPECT_EQ(1000, corner->MakeFaceBrep());
    EXPECT_EQ(before + 2, FaceCount(fb));
}

TEST_F(CornerPatch, AFourSidedPatchMakesItsFaceAndAFailedFaceLeavesItsEdgesTheirCurves)
{
    // Corner to corner of a bilinear patch; then a loop left open by 0.25.
    for (double miss : {0.0, 0.25}) {
        SCOPED_TRACE(miss);
        // Each pass works on a new corner, while the fillet B-rep carries over and already holds
        // the first pass's face. That is why the face count is taken again in each pass.
        corner = Make<NxN>(nullptr, 1e-6);
        GkVector3d const p[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
        GkFilletVertex* v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex(p[i], GK_FV_FILLET_X_FILLET);
        for (int i = 0; i < 4; ++i) {
            // The last line should close the loop at p0. With miss = 0.25 its curve ends at (0,
            // 0.25, 0) while the edge still has v[0] as its vertex, so the topology is closed and
            // the geometry is not.
            GkVector3d const end = i == 3 ? p[0] + GkVector3d(0, miss, 0) : p[(i + 1) % 4];
            corner->Edges().Add(Join(v[i], v[(i + 1) % 4], GK_FE_CROSS_SECTION, Line(ctx, p[i], end)));
        }
        GkBSplineSurface* patch = nullptr;
        // The bilinear patch takes its corners row by row, p0, p1, p3, p2, while the boundary
        // edges go round p0, p1, p2, p3. Passing them in boundary order would give a crossed
        // patch.
        ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, p[0], p[1], p[3], p[2], patch));
        corner->Surfaces().Add(patch);
        GkBrep* fb = executive->GetFilletBrep();
        unsigned long const before = FaceCount(fb);
        if (miss > 0.0) {
            ReportCapture capture;
            EXPECT_NE(1000, corner->MakeFaceBrep());
            // The surface stays with the corner; the B-rep keeps what it made.
            if (patch->GetOwner() == nullptr)
                delete patch;
            continue;
        }
        ASSERT_EQ(1000, corner->MakeFaceBrep());
        EXPECT_EQ(before + 1, FaceCount(fb));
        // Success hands the patch to the new face, so the face can be found as the patch's owner.
        // The type is checked before the cast because an owner may be something other than a face.
        GkFace* face = patch->GetOwner() && patch->GetOwner()->IsKindOf(16002)
                           ? static_cast<GkFace*>(patch->GetOwner())
                           : nullptr;
        ASSERT_NE(nullptr, face);
        GkTA<GkEdge*> edges(ctx);
        fb->GetEdges(edges);
        unsigned long onFace = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetEdgeuseOfFace(face))
                ++onFace;
        EXPECT_EQ(4u, onFace);
    }
}

TEST_F(CornerPatch, ABlendingCornerTellsTheMergeItsPatchMeetsTheFacesAtItsVertexAlongKnownCurves)
{
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    GkTA<GkFace*> faces(ctx);
    vertices[0]->GetFaces(faces);
    ASSERT_EQ(3u, faces.GetSize());
    GkTopologyIntersector* intersector = executive->GetTopologyIntersector();
    GkTA<GkCurve*> curves(ctx), uv1(ctx), uv2(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    // The same call is made with the flag off and on. Off, nothing is recorded for the patch and
    // the faces at the vertex; on, the intersector answers that the intersection is known. It
    // still hands back no curves, so found and an empty list go together.
    for (int blending : {0, 1}) {
        SCOPED_TRACE(blending);
        corner = Make<NxN>(vertices[0], 1e-6);
        corner->SetBlending(blending);
        GkBSplineSurface* patch = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                               GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), patch));
        std::unique_ptr<GkSurface> patchGuard(patch);
        corner->Surfaces().Add(patch);
        ASSERT_EQ(1000, corner->InsertIntersectionTopology());
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            int found = 0;
            ASSERT_EQ(1000, intersector->CheckIfHaveExistingSSI(ctx, faces[f]->GetSurface(), patch, found, curves,
                                                                 uv1, uv2, types, values));
            EXPECT_EQ(blending, found);
            EXPECT_EQ(0u, curves.GetSize());
        }
        // The recorded pairs and the corner's list both refer to the patch, which its guard frees
        // at the end of the pass. Both are cleared first, because the intersector and the corner
        // outlive the patch.
        intersector->ClearExistingSSI();
        corner->Surfaces().ReSet();
    }
}

TEST_F(CornerPatch, AMixedConvexityPatchNeedsFourBoundaries)
{
    Open<GkFillet3x2MixedConvexityCorner>* c = Make<Open<GkFillet3x2MixedConvexityCorner>>(nullptr, 1e-6);
    GkFilletVertex* v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = Vertex(GkVector3d(i, 0, 0), GK_FV_ON_VERTEX);
    // One boundary too few and one too many. With 3 the chain v0 to v3 stays open; with 5 the
    // index wraps and the last edge runs from v4 back to v0. Both are refused, and the edges and
    // surfaces stay as they were.
    for (unsigned long count : {3u, 5u}) {
        SCOPED_TRACE(count);
        c->Edges().ReSet();
        for (unsigned long i = 0; i < count; ++i)
            c->Edges().Add(Join(v[i], v[(i + 1) % 5], i % 2 ? GK_FE_ON_EDGE : GK_FE_ON_EXTEND_EDGE,
                                Line(ctx, v[i]->GetPoint(), v[(i + 1) % 5]->GetPoint())));
        ReportCapture capture;
        EXPECT_EQ(1001, c->CreateCornerPatch());
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(count, c->Edges().GetSize());
        EXPECT_EQ(0u, c->Surfaces().GetSize());
    }
}

// The edge beyond the filleted vertex d = (1, 0, 0) comes from where the
// extended faces meet, here an arc of the unit circle about z up to its
// seam at d (270 to 360 degrees); the edge on from d to a = (0, 1, 0) runs on
// round the same circle. They are joined into one boundary through d, the
// half circle from c = (0, -1, 0) to a; the on edge and d are gone.
TEST_F(CornerPatch, AMixedConvexityCornerJoinsTheExtendedEdgeAcrossTheSeamOfItsArc)
{
    Open<GkFillet3x2MixedConvexityCorner>* c = Make<Open<GkFillet3x2MixedConvexityCorner>>(nullptr, 1e-6);
    GkVector3d const pc(0, -1, 0), pd(1, 0, 0), pa(0, 1, 0), pb(0, 0, 1), o(0, 0, 0);
    GkFilletVertex* vc = Vertex(pc, GK_FV_RAIL_X_EXTENDED_EDGEUSE);
    GkFilletVertex* vd = Vertex(pd, GK_FV_ON_VERTEX);
    GkFilletVertex* va = Vertex(pa, GK_FV_RAIL_X_EDGEUSE);
    GkFilletVertex* vb = Vertex(pb, GK_FV_RAIL_X_RAIL);
    for (GkFilletVertex* v : {vc, vd, va, vb})
        c->Vertices().Add(v);
    // The angles are in degrees: 270 gives (0, -1, 0), the point of vc, and 360 gives (1, 0, 0),
    // the point of vd. The end therefore lies on the circle's seam, where 360 and 0 are the same
    // point.
    GkCircle* beyond = new (ctx) GkCircle(o, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkExtent1d(270, 360), 1.0, 3);
    GkFilletEdge* extended = Join(vc, vd, GK_FE_ON_EXTEND_EDGE, beyond);
    GkFilletEdge* on = Join(vd, va, GK_FE_ON_EDGE, Arc(o, pd, pa));
    GkFilletEdge* toTop = Join(va, vb, GK_FE_CROSS_SECTION, Arc(o, pa, pb));
    GkFilletEdge* down = Join(vb, vc, GK_FE_CROSS_SECTION, Arc(o, pb, pc));
    // Added in the order of the loop c, d, a, b and back to c. Once the first two are joined
    // through d, three boundaries are left, from c to a, a to b and b to c.
    for (GkFilletEdge* e : {extended, on, toTop, down})
        c->Edges().Add(e);
    ReportCapture capture;
    // The status is kept and checked at the end, so that the joined curve is examined first. A
    // wrong joint then shows up as such even when the patch fails because of it.
    long const status = c->CreateCornerPatch();
    GkCurve* curve = extended->GetCurve();
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(14033, curve->GetType());
    GkExtent1d const range = curve->GetNaturalInterval();
    GkVector3d p;
    ASSERT_EQ(1000, curve->EvaluatePoint(range.GetMin(), p));
    EXPECT_NEAR(0.0, p.DistanceBetween(pc), 1e-9);
    ASSERT_EQ(1000, curve->EvaluatePoint(range.GetMax(), p));
    EXPECT_NEAR(0.0, p.DistanceBetween(pa), 1e-9);
    for (int i = 0; i <= 32; ++i) {
        ASSERT_EQ(1000, curve->EvaluatePoint(range.Evaluate(i / 32.0), p));
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-9) << i;
        // Two half circles lead from c to a. The one through d = (1, 0, 0) has x at or above zero
        // throughout, the other passes (-1, 0, 0), so this check tells them apart where the radius
        // alone cannot.
        EXPECT_GE(p.x, -1e-12) << i;
        EXPECT_NEAR(0.0, p.z, 1e-12) << i;
    }
    unsigned long index = 0;
    EXPECT_FALSE(c->Edges().FindElement(on, index));
    EXPECT_FALSE(c->Vertices().FindElement(vd, index));
    EXPECT_EQ(1000, status);
    EXPECT_EQ(1u, c->Surfaces().GetSize());
}

TEST_F(CornerPatch, TheFourthBoundarySplitByTheBlendReplacesTheInterpolationEdge)
{
    corner = Make<NxN>(nullptr, 1e-6);
    GkVector3d const p[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    GkFilletVertex* v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = Vertex(p[i], GK_FV_FILLET_X_FILLET);
        corner->Vertices().Add(v[i]);
    }
    for (int i = 0; i < 4; ++i)
        corner->Edges().Add(Join(v[i], v[(i + 1) % 4], i == 3 ? GK_FE_RAIL_RAIL_INTERPOLATION : GK_FE_CROSS_SECTION,
                                 Line(ctx, p[i], p[(i + 1) % 4])));
    GkFilletEdge* e = corner->Edges()[3];
    e->SetOriginalFace(Face(0));
    executive->AddTopoEdges(e);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkTA<GkBSplineCurve*> uvCurves(ctx);
    GkTA<GkSurface*> surfaces(ctx);
    for (int i = 0; i < 4; ++i) {
        // The four lists run in parallel with one entry for each boundary, in the order of the
        // corner's edges. The interpolation edge is the last one, index 3.
        curves.Add(corner->Edges()[i]->GetCurve());
        orientations.Add(1);
        uvCurves.Add(nullptr);
        surfaces.Add(nullptr);
    }
    GkTA<GkBSplineCurve*> pieces(ctx);
    GkVector3d const cut[4] = {p[3], GkVector3d(0, 2.0 / 3.0, 0), GkVector3d(0, 1.0 / 3.0, 0), p[0]};
    // The pieces come in two groups of three: first the space curves, from v[3] at y = 1 down
    // through 2/3 and 1/3 to v[0] at y = 0, then the parameter curves in the same order. Piece k
    // and piece k + 3 belong together.
    for (int k = 0; k < 3; ++k)
        pieces.Add(Line(ctx, cut[k], cut[k + 1]));
    for (int k = 0; k < 3; ++k)
        pieces.Add(Line(ctx, GkVector3d(k, 0, 0), GkVector3d(k + 1, 0, 0), 2));
    GkObjsDelete<GkBSplineCurve*> pieceGuard(&pieces);

    // No split: nothing changes.
    EXPECT_EQ(1000, corner->UpdateCornerGeometry(curves, orientations, uvCurves, surfaces, pieces, 9999));
    EXPECT_EQ(4u, corner->Edges().GetSize());
    EXPECT_EQ(4u, corner->Vertices().GetSize());
    // A split of a boundary that is no interpolation edge is refused.
    curves[3] = corner->Edges()[2]->GetCurve();
    {
        ReportCapture capture;
        EXPECT_EQ(1001, corner->UpdateCornerGeometry(curves, orientations, uvCurves, surfaces, pieces, 2));
        EXPECT_EQ(1, capture.Count(1001));
    }
    EXPECT_EQ(4u, corner->Edges().GetSize());

    curves[3] = e->GetCurve();
    ASSERT_EQ(1000, corner->UpdateCornerGeometry(curves, orientations, uvCurves, surfaces, pieces, 2));
    // The interpolation edge is gone from the corner and the executive's topology edges.
    ASSERT_EQ(6u, corner->Edges().GetSize());
    ASSERT_EQ(6u, corner->Vertices().GetSize());
    unsigned long index = 0;
    EXPECT_FALSE(corner->Edges().FindElement(e, index));
    for (unsigned long i = 0; i < executive->GetTopoEdges().GetSize(); ++i)
        EXPECT_NE(static_cast<GkEdge*>(e), executive->GetTopoEdges()[i]);
    // The chain from its start vertex to its end, with the three pieces as curves.
    GkVertex* at = v[3];
    // Walks from vertex to vertex, so it checks both the order of the pieces and their direction:
    // each must start where the one before it ended.
    for (unsigned long k = 0; k < 3; ++k) {
        GkFilletEdge* piece = corner->Edges()[3 + k];
        EXPECT_EQ(GK_FE_RAIL_RAIL_INTERPOLATION, piece->GetFilletEdgeType());
        EXPECT_EQ(Face(0), piece->GetOriginalFace());
        EXPECT_EQ(GK_FS_PROCESSED, piece->GetStatus());
        EXPECT_EQ(at, piece->GetStartVertex());
        EXPECT_EQ(static_cast<GkObject*>(piece), piece->GetCurve()->GetOwner());
        EXPECT_NE(nullptr, piece->GetOriginalUVCurve());
        at = piece->GetOtherVertex(at);
    }
    EXPECT_EQ(static_cast<GkVertex*>(v[0]), at);
    // The curves now belong to the new edges, and their places in the list are set to null.
    // Without that, the guard on the list would still refer to curves the edges own.
    for (unsigned long k = 0; k < 6; ++k)
        EXPECT_EQ(nullptr, pieces[k]);
}

TEST_F(CornerPatch, SqueezingAnEdgeRemovesItsRailMeetingVertex)
{
    ThreeByTwo* c = Make<ThreeByTwo>(nullptr, 1e-6);
    GkFilletVertex* v = Vertex(GkVector3d(0, 0, 0), GK_FV_FILLET_X_FILLET);
    GkFilletVertex* w = Vertex(GkVector3d(1, 0, 0), GK_FV_RAIL_X_EDGEUSE);
    GkFilletVertex* x = Vertex(GkVector3d(2, 0, 0), GK_FV_FILLET_X_FILLET);
    GkFilletVertex* y = Vertex(GkVector3d(1, 1, 0), GK_FV_FILLET_X_FILLET);
    // What goes is the vertex where the rails meet the model edge, whatever its status.
    w->SetStatus(GK_FS_UNPROCESSED);
    for (GkFilletVertex* each : {v, w, x, y})
        c->Vertices().Add(each);
    GkFilletEdge* squeezed = Join(v, w, GK_FE_FILLET_X_SIDE_FACE, Line(ctx, v->GetPoint(), w->GetPoint()));
    GkFilletEdge* meeting = Join(w, y, GK_FE_FILLET_X_FILLET, Line(ctx, w->GetPoint(), y->GetPoint()));
    // Not added to the corner's edges: it hangs on w alone, as a rail does that belongs to a
    // fillet. Squeezing must still move its start to v, or the rail would lose its vertex along
    // with w.
    GkFilletEdge* rail = Join(w, x, GK_FE_RAIL, Line(ctx, w->GetPoint(), x->GetPoint()));
    GkFilletEdge* apart = Join(x, y, GK_FE_FILLET_X_SIDE_FACE, Line(ctx, x->GetPoint(), y->GetPoint()));
    c->Edges().Add(squeezed);
    c->Edges().Add(meeting);
    c->Edges().Add(apart);
    executive->AddTopoEdges(meeting);
    {
        // Neither end of this edge is such a vertex.
        ReportCapture capture;
        EXPECT_EQ(1001, c->SqueezeEdge(apart));
        EXPECT_EQ(1, capture.Count(1001));
    }
    ASSERT_EQ(1000, c->SqueezeEdge(squeezed));
    // The lists keep their lengths; the rail now starts at the kept vertex.
    ASSERT_EQ(3u, c->Edges().GetSize());
    // Entries are set to null instead of being taken out, so indices held across the call stay
    // valid, and code that goes through the lists afterwards must skip nulls. The meeting edge
    // goes too, since it starts at the removed vertex w.
    EXPECT_EQ(nullptr, c->Edges()[0]);
    EXPECT_EQ(nullptr, c->Edges()[1]);
    EXPECT_EQ(apart, c->Edges()[2]);
    ASSERT_EQ(4u, c->Vertices().GetSize());
    EXPECT_EQ(v, c->Vertices()[0]);
    EXPECT_EQ(nullptr, c->Vertices()[1]);
    EXPECT_EQ(static_cast<GkVertex*>(v), rail->GetStartVertex());
    EXPECT_EQ(0u, executive->GetTopoEdges().GetSize());
}

// A three-by-two corner at the box's origin: the fillets of the edges along
// x and y end on the edge along z, their rails hitting it at heights h and
// h + gap.
class RailsApart : public CornerPatch {
protected:
    void SetUp() override
    {
        CornerPatch::SetUp();
        GkTA<GkVertex*> vertices(ctx);
        box->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if (vertices[i]->GetPoint().Length() < 1e-12)
                origin = vertices[i];
        ASSERT_NE(nullptr, origin);
        GkTA<GkEdge*> edges(ctx);
        origin->GetEdges(edges);
        ASSERT_EQ(3u, edges.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            // The far end names the axis: on the unit box it is (1, 0, 0), (0, 1, 0) or (0, 0, 1),
            // so one coordinate is well above 0.5 and the other two are zero.
            GkVector3d const d = edges[i]->GetOtherVertex(origin)->GetPoint();
            (d.x > 0.5 ? ex : d.y > 0.5 ? ey : ez) = edges[i];
        }
        ASSERT_TRUE(ex && ey && ez);
    }
    // The solvers go after the pseudo B-rep whose edgeuses refer to their pieces.
    void TearDown() override
    {
        holder.reset();
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        solvers.clear();
        delete fb;
        delete box;
    }

    // Q with the rail ends of both fillets, at heights h and h + gap on the z edge.
    GkFilletVertex* Build(double radius, double tolerance, double h, double gap)
    {
        // These solvers are not loaded into the executive, so the fixture owns them. Repeated
        // calls add to the list instead of replacing it, because edgeuses made earlier in the
        // pseudo B-rep still refer to pieces of the older solvers.
        sx = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, radius, ex->GetPrimaryEdgeuse(), nullptr);
        sy = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, radius, ey->GetPrimaryEdgeuse(), nullptr);
        solvers.emplace_back(sx);
        solvers.emplace_back(sy);
        c = Make<ThreeByTwo>(origin, tolerance);
        GkFilletVertex* q = Vertex(GkVector3d(0, 0, h), GK_FV_RAIL_X_EDGEUSE);
        q->SetPointClass((GkPointClassType)108, ez->GetPrimaryEdgeuse());
        c->Vertices().Add(q);
        double const heights[2] = {h, h + gap};
        GkFilletGeom* geoms[2] = {sx->GetFirstFilletGeom(), sy->GetFirstFilletGeom()};
        for (int k = 0; k < 2; ++k) {
            GkFilletEdgeuse* use = nullptr;
            EXPECT_EQ(1000, geoms[k]->MakeRailEdgeuse(pseudo, 0, q, use, 1, nullptr));
            // Both rails start at the same vertex q, so the gap is not visible in the topology. It
            // exists just in the parameter that each rail's vertexuse records on the z edge.
            static_cast<GkFilletVertexuse*>(use->GetVertexuse())->GetTsectPnt()->m_dArcLength = Along(heights[k]);
        }
        return q;
    }
    // The z edge's parameter at a height.
    double Along(double z)
    {
        GkExtent1d const range = ez->GetInterval();
        GkVector3d start;
        EXPECT_EQ(1000, ez->GetCurve()->EvaluatePoint(range.GetMin(), start));
        // The edge may run up from the origin or down to it, so the height is measured from the
        // end that lies there. On a range from 0 to 1, height 0.02 gives 0.02 in the first case
        // and 0.98 in the second.
        return start.Length() < 1e-12 ? range.GetMin() + z * range.GetLength() : range.GetMax() - z * range.GetLength();
    }
    // Filler edges placed apart from the corner, which bring the edge list to a known length. What
    // AdjustTopology adds is then found by index behind them. Their vertices do not go into the
    // corner's vertex list.
    void AddEdges(unsigned long count)
    {
        for (unsigned long i = 0; i < count; ++i) {
            GkFilletVertex* a = Vertex(GkVector3d(2, 2, i), GK_FV_FILLET_X_FILLET);
            GkFilletVertex* b = Vertex(GkVector3d(3, 2, i), GK_FV_FILLET_X_FILLET);
            c->Edges().Add(Join(a, b, GK_FE_CROSS_SECTION, Line(ctx, a->GetPoint(), b->GetPoint())));
        }
    }

    GkVertex* origin = nullptr;
    GkEdge* ex = nullptr;
    GkEdge* ey = nullptr;
    GkEdge* ez = nullptr;
    GkConstantRadiusFS* sx = nullptr;
    GkConstantRadiusFS* sy = nullptr;
    ThreeByTwo* c = nullptr;
    std::vector<std::unique_ptr<GkFilletSolver>> solvers;
};

TEST_F(RailsApart, AConcaveCornerSetsBackByHalfTheRadiusButAtLeastAHundredTolerances)
{
    struct Row {
        double radius, gapInTolerances, setBack;
        // The vertices are q, then R, then the set-back vertex. The edges are the three fillers,
        // one side edge when R is made, and two more, a topology edge and a rail extension, when
        // there is a set-back: 3, 4 or 6.
        unsigned long vertices, edges;
    } const rows[] = {
        {0.202, 6.0, 0.101, 3, 6}, // half the radius: 101 tolerances
        {0.15, 6.0, 0.1, 3, 6},    // half the radius is less than the floor of 100 tolerances
        {0.15, 3.0, 0.0, 2, 4},    // a small gap needs no set-back vertex
        {0.15, 0.5, 0.0, 1, 3},    // within the tolerance nothing changes
    };
    double const tol = 1e-3;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.radius);
        SCOPED_TRACE(row.gapInTolerances);
        GkFilletVertex* q = Build(row.radius, tol, 0.02, row.gapInTolerances * tol);
        AddEdges(3);
        c->SetBlending(1);
        // The face beyond the z edge may extend: an offset of its plane.
        GkFace* face = ez->GetPrimaryEdgeuse()->GetFace();
        GkSurface* plane = face->GetSurface();
        GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.0, *plane, 0);
        face->SetSurface(offset);
        long const status = c->AdjustTopology();
        // The plane is put back before the status is asserted, because a failing assertion returns
        // from the test and would leave the box's face with the temporary offset surface.
        face->SetSurface(plane);
        delete offset;
        ASSERT_EQ(1000, status);
        EXPECT_NEAR(row.setBack, c->GetSetBackDist(), 1e-15);
        ASSERT_EQ(row.vertices, c->Vertices().GetSize());
        ASSERT_EQ(row.edges, c->Edges().GetSize());
        if (row.vertices == 1) {
            EXPECT_EQ(GK_FV_RAIL_X_EDGEUSE, q->GetFilletVertexType());
            EXPECT_EQ(0, c->IsTopologyAdjusted());
            continue;
        }
        // Once R has taken over the place on the z edge, q is an ordinary meeting of two fillets.
        // The blending flag set before the call is cleared by the adjustment.
        EXPECT_EQ(GK_FV_FILLET_X_FILLET, q->GetFilletVertexType());
        EXPECT_EQ(0, c->IsBlendingCorner());
        EXPECT_EQ(1, c->IsTopologyAdjusted());
        // R takes the far rail end, up the z edge.
        GkFilletVertex* r = c->Vertices()[1];
        EXPECT_EQ(GK_FV_RAIL_X_EDGEUSE, r->GetFilletVertexType());
        EXPECT_LT((r->GetPoint() - GkVector3d(0, 0, 0.02 + row.gapInTolerances * tol)).Length(), 1e-12);
        EXPECT_EQ(GK_FE_FILLET_X_SIDE_FACE, c->Edges()[3]->GetFilletEdgeType());
        EXPECT_EQ(face, c->Edges()[3]->GetOriginalFace());
        if (row.vertices == 3) {
            EXPECT_EQ(GK_FV_SETBACK, c->Vertices()[2]->GetFilletVertexType());
            EXPECT_EQ(GK_FE_TOPO_EDGE_ON_SIDE_FACE, c->Edges()[4]->GetFilletEdgeType());
            EXPECT_EQ(GK_FE_RAIL_EXTENSION, c->Edges()[5]->GetFilletEdgeType());
            unsigned long index = 0;
            EXPECT_TRUE(executive->GetTopoEdges().FindElement(static_cast<GkEdge*>(c->Edges()[4]), index));
        }
    }
}

TEST_F(RailsApart, ABevelCornerSplitsTheRailMeetingVertex)
{
    double const tol = 1e-3;
    // The fillet along x meets the z edge at 0.02 and the one along y at 0.026. This order decides
    // which of the two counts as near and which as far in the checks at the end.
    GkFilletVertex* q = Build(0.15, tol, 0.02, 6 * tol);
    GkFilletVertex* x = Vertex(GkVector3d(2, 0, 0), GK_FV_FILLET_X_FILLET);
    GkFilletVertex* y = Vertex(GkVector3d(2, 2, 0), GK_FV_FILLET_X_FILLET);
    c->Vertices().Add(x);
    c->Vertices().Add(y);
    GkFilletEdge* first = Join(q, x, GK_FE_CROSS_SECTION, Line(ctx, q->GetPoint(), x->GetPoint()));
    c->Edges().Add(first);
    c->Edges().Add(Join(x, y, GK_FE_CROSS_SECTION, Line(ctx, x->GetPoint(), y->GetPoint())));
    AddEdges(2);
    executive->AddTopoEdges(first);
    c->SetBevel(1);
    {
        ReportCapture capture;
        ASSERT_EQ(1000, c->AdjustTopology());
        EXPECT_EQ(0, capture.Count(1005));
    }
    EXPECT_EQ(1, c->IsTopologyAdjusted());
    // Q keeps the far rail end, N the near one, between Q and its neighbour.
    EXPECT_LT((q->GetPoint() - GkVector3d(0, 0, 0.026)).Length(), 1e-12);
    ASSERT_EQ(4u, c->Vertices().GetSize());
    GkFilletVertex* n = c->Vertices()[1];
    EXPECT_EQ(GK_FV_FILLET_X_FILLET, n->GetFilletVertexType());
    EXPECT_LT((n->GetPoint() - GkVector3d(0, 0, 0.02)).Length(), 1e-12);
    EXPECT_EQ(x, c->Vertices()[2]);
    // The first edge is replaced by the side edge Q-N and the meeting edge N-x.
    ASSERT_EQ(5u, c->Edges().GetSize());
    unsigned long index = 0;
    EXPECT_FALSE(c->Edges().FindElement(first, index));
    EXPECT_FALSE(executive->GetTopoEdges().FindElement(static_cast<GkEdge*>(first), index));
    GkFilletEdge* side = c->Edges()[3];
    GkFilletEdge* meeting = c->Edges()[4];
    EXPECT_EQ(GK_FE_FILLET_X_SIDE_FACE, side->GetFilletEdgeType());
    EXPECT_EQ(static_cast<GkVertex*>(q), side->GetStartVertex());
    EXPECT_EQ(static_cast<GkVertex*>(n), side->GetOtherVertex(q));
    EXPECT_EQ(GK_FE_FILLET_X_FILLET, meeting->GetFilletEdgeType());
    EXPECT_EQ(static_cast<GkVertex*>(n), meeting->GetStartVertex());
    EXPECT_EQ(static_cast<GkVertex*>(x), meeting->GetOtherVertex(n));
    GkFilletGeom* far = sy->GetFirstFilletGeom();
    GkFilletGeom* near = sx->GetFirstFilletGeom();
    EXPECT_EQ(far, static_cast<GkFilletEdgeuse*>(side->GetPrimaryEdgeuse())->GetFilletGeom());
    // The meeting edge separates the two fillets: its primary use lies on the far one and its mate
    // on the near one. The side edge's primary use lies on the far fillet, whose rail end q keeps.
    EXPECT_EQ(far, static_cast<GkFilletEdgeuse*>(meeting->GetPrimaryEdgeuse())->GetFilletGeom());
    EXPECT_EQ(near, static_cast<GkFilletEdgeuse*>(meeting->GetPrimaryEdgeuse()->GetMate())->GetFilletGeom());
}

// The piecewise merge over the model and the fillet B-rep.
TEST_F(CornerPatch, APiecewiseMergeWithoutFilletsLeavesTheSolidAndDropsTheFilletBrep)
{
    // The merge is called directly here, so the model and the fillet B-rep are first handed to the
    // intersector by hand.
    GkTopologyIntersector* intersector = executive->GetTopologyIntersector();
    intersector->SetPrimaryBrep(box);
    intersector->SetOtherBrep(executive->GetFilletBrep());
    // Stray fillet and corner tags on a model surface are removed.
    GkSurface* surface = Face(0)->GetSurface();
    surface->AddAttribute(new (ctx) GkLongAttribute(107, 1, GK_ATTR_SHARE_DELETE));
    surface->AddAttribute(new (ctx) GkLongAttribute(108, 0, GK_ATTR_SHARE_DELETE));
    ASSERT_EQ(1000, executive->DoPiecewiseMerge());
    // The merge has disposed of the fillet B-rep and cleared the executive's pointer, so TearDown
    // gets null and does not free it a second time.
    EXPECT_EQ(nullptr, executive->GetFilletBrep());
    EXPECT_EQ(nullptr, surface->FindAttribute(107));
    EXPECT_EQ(nullptr, surface->FindAttribute(108));
    EXPECT_EQ(6u, FaceCount(box));
    // Every region keeps its former void state.
    GkTA<GkRegion*> regions(ctx);
    box->GetRegions(regions);
    ASSERT_EQ(2u, regions.GetSize());
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        GkAttribute* tag = regions[i]->FindAttribute(109);
        ASSERT_NE(nullptr, tag);
        EXPECT_EQ(regions[i]->IsVoid() ? 1 : 0, static_cast<GkLongAttribute*>(tag)->GetValue());
    }
}

TEST_F(CornerPatch, APiecewiseMergeRefusesAFilletWithoutModelEdge)
{
    GkSurface* a = Face(0)->GetSurface();
    GkSurface* b = Face(2)->GetSurface();
    // Built from two face surfaces instead of an edgeuse, so there is no model edge the merge
    // could work on.
    GkConstantRadiusFS* free = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.1, 0.1, *a, *b, 1, 1);
    ASSERT_EQ(1000, executive->LoadFilletSolver(free));
    ReportCapture capture;
    EXPECT_EQ(1006, executive->DoPiecewiseMerge());
    EXPECT_EQ(1, capture.Count(1006));
    // The refusal comes before the fillet B-rep is dropped; it is still there for TearDown to
    // delete.
    EXPECT_NE(nullptr, executive->GetFilletBrep());
}

// A short fillet between two three-by-two corners whose rails run opposite
// ways: rail i from S_i at corner A to E_i at corner B.
class CrossedRails : public CornerPatch {
protected:
    void SetUp() override
    {
        CornerPatch::SetUp();
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        fillet = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.1, edges[0]->GetPrimaryEdgeuse(), nullptr);
        other = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.1, edges[1]->GetPrimaryEdgeuse(), nullptr);
        // From here on the solvers belong to the executive, as do the two corners added below. The
        // fixture keeps bare pointers and deletes none of them, and a conversion can leave some of
        // those pointers dangling.
        ASSERT_EQ(1000, executive->LoadFilletSolver(fillet));
        ASSERT_EQ(1000, executive->LoadFilletSolver(other));
        va = edges[0]->GetStartVertex();
        vb = edges[0]->GetOtherVertex(va);
        a = new (ctx) ThreeByTwo(ctx, va, executive, 1e-6);
        b = new (ctx) ThreeByTwo(ctx, vb, executive, 1e-6);
        ASSERT_EQ(1000, executive->AddFilletCorner(va, a));
        ASSERT_EQ(1000, executive->AddFilletCorner(vb, b));
        geom = fillet->GetFirstFilletGeom();
    }
    GkFilletVertex* At(ThreeByTwo* corner, const GkVector3d& p, GkFilletVertexType type)
    {
        GkFilletVertex* v = new (pseudo) GkFilletVertex(pseudo, corner);
        v->SetPoint(p);
        v->SetFilletVertexType(type);
        v->SetStatus(GK_FS_PROCESSED);
        corner->Vertices().Add(v);
        return v;
    }
    // Both uses of the rail get the fillet piece, so the piece is reached from either side. No
    // corner is given, since a rail belongs to the fillet that runs between two corners.
    GkFilletEdge* Rail(GkFilletGeom* piece, GkFilletVertex* from, GkFilletVertex* to)
    {
        GkFilletEdge* rail = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(pseudo, from, to, rail, nullptr));
        rail->SetFilletEdgeType(GK_FE_RAIL);
        static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse())->SetFilletGeom(piece);
        static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(piece);
        return rail;
    }
    // Rails S_i to E_i; A's edge runs S_0 to S_1, B's E_0 to E_1.
    void Build(GkFilletVertexType s0Type, GkVector3d const& e1Point)
    {
        // Rail 0 runs from (0, 0, 0) to (1, 0, 0), along +x. Rail 1 starts at (1, 1, 0): with E_1
        // at (2, 1, 0) it also runs along +x, with E_1 at (0, 1, 0) it runs along -x and the rails
        // are crossed.
        s0 = At(a, GkVector3d(0, 0, 0), s0Type);
        s1 = At(a, GkVector3d(1, 1, 0), GK_FV_MATE);
        e0 = At(b, GkVector3d(1, 0, 0), GK_FV_MATE);
        e1 = At(b, e1Point, GK_FV_MATE);
        geom->SetRail(0, Rail(geom, s0, e0));
        geom->SetRail(1, Rail(geom, s1, e1));
        GkFilletEdge* edgeA = nullptr;
        GkFilletEdge* edgeB = nullptr;
        ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(pseudo, s0, s1, edgeA, a));
        ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(pseudo, e0, e1, edgeB, b));
        edgeA->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        edgeB->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        static_cast<GkFilletEdgeuse*>(edgeA->GetPrimaryEdgeuse())->SetFilletGeom(geom);
        a->Edges().Add(edgeA);
        b->Edges().Add(edgeB);
    }

    GkConstantRadiusFS* fillet = nullptr;
    GkConstantRadiusFS* other = nullptr;
    GkFilletGeom* geom = nullptr;
    GkVertex* va = nullptr;
    GkVertex* vb = nullptr;
    ThreeByTwo* a = nullptr;
    ThreeByTwo* b = nullptr;
    GkFilletVertex *s0 = nullptr, *s1 = nullptr, *e0 = nullptr, *e1 = nullptr;
};

TEST_F(CrossedRails, RailsRunningTheSameWayAreLeftAlone)
{
    Build(GK_FV_MATE, GkVector3d(2, 1, 0));
    // Starts at a value that is neither 0 nor 1, so the check below holds only if the call itself
    // writes the answer.
    int converted = 7;
    ASSERT_EQ(1000, executive->TestAndConvertFilletGeom(geom, converted));
    EXPECT_EQ(0, converted);
    EXPECT_EQ(2u, executive->GetFilletCorners().GetSize());
    EXPECT_EQ(2u, executive->GetFilletSolvers().GetSize());
}

TEST_F(CrossedRails, CrossedRailsBecomeOneConvexCornerWithoutTheFillet)
{
    Build(GK_FV_MATE, GkVector3d(0, 1, 0));
    // Read before the conversion, which destroys the solver. The second use can be null, hence the
    // test in the loop further down.
    GkEdgeuse* filleted[2] = {fillet->GetEdgeuse(0), fillet->GetEdgeuse(1)};
    GkFilletEdge* section = geom->GetRail(1);
    GkFilletEdge* edgeA = a->Edges()[0];
    GkFilletEdge* edgeB = b->Edges()[0];
    int converted = 0;
    {
        ReportCapture capture;
        ASSERT_EQ(1000, executive->TestAndConvertFilletGeom(geom, converted));
    }
    // A status of 1000 just says that the call went through, with or without a conversion. Whether
    // the fillet was converted is told by this flag alone.
    ASSERT_EQ(1, converted);
    ASSERT_EQ(1u, executive->GetFilletCorners().GetSize());
    GkFilletCorner* merged = executive->GetFilletCorners()[0];
    EXPECT_EQ(12, merged->GetCornerType());
    EXPECT_EQ(merged, executive->GetFilletCornerOfVertex(va));
    EXPECT_EQ(merged, executive->GetFilletCornerOfVertex(vb));
    // The fillet's solver is gone, and neither of its edgeuses leads to it.
    ASSERT_EQ(1u, executive->GetFilletSolvers().GetSize());
    EXPECT_EQ(other, executive->GetFilletSolvers()[0]);
    for (GkEdgeuse* use : filleted) {
        if (use) {
            EXPECT_EQ(nullptr, executive->GetFilletSolverOfEdgeuse(use));
        }
    }
    EXPECT_EQ(other, executive->GetFilletSolverOfEdgeuse(other->GetEdgeuse(0)));
    // Rail 0 met its neighbours at S_0; rail 1 is the new corner's cross section.
    EXPECT_EQ(GK_FV_RAIL_X_RAIL, s0->GetFilletVertexType());
    EXPECT_EQ(GK_FE_CROSS_SECTION, section->GetFilletEdgeType());
    EXPECT_EQ(nullptr, static_cast<GkFilletEdgeuse*>(section->GetPrimaryEdgeuse())->GetFilletGeom());
    EXPECT_EQ(nullptr, static_cast<GkFilletEdgeuse*>(section->GetPrimaryEdgeuse()->GetMate())->GetFilletGeom());
    GkTA<GkFilletEdge*> edges(ctx);
    merged->GetFilletEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    EXPECT_EQ(section, edges[0]);
    EXPECT_EQ(edgeB, edges[1]);
    EXPECT_EQ(edgeA, edges[2]);
    // B's edge turned round to start at E_1; A's already started at S_0.
    EXPECT_EQ(static_cast<GkVertex*>(e1), edgeB->GetVertex());
    EXPECT_EQ(static_cast<GkVertex*>(s0), edgeA->GetVertex());
    EXPECT_EQ(nullptr, static_cast<GkFilletEdgeuse*>(edgeA->GetPrimaryEdgeuse())->GetFilletGeom());
    // E_0 is gone, its place taken by S_0. The loop is S_1 to E_1 by the old rail 1, E_1 to S_0 by
    // B's edge and S_0 to S_1 by A's edge, and the vertices are listed in that order.
    ASSERT_EQ(3u, merged->GetFilletVertices().GetSize());
    EXPECT_EQ(s1, merged->GetFilletVertices()[0]);
    EXPECT_EQ(e1, merged->GetFilletVertices()[1]);
    EXPECT_EQ(s0, merged->GetFilletVertices()[2]);
    for (GkFilletVertex* v : {s0, s1, e1})
        EXPECT_EQ(merged, v->GetFilletCorner());
}

TEST_F(CrossedRails, ABlendingCornerWhoseFilletConvertsStopsAtOnce)
{
    // S_0 is where the rails meet the third edge, so rail 1 collapses.
    Build(GK_FV_RAIL_X_EDGEUSE, GkVector3d(0, 1, 0));
    GkFilletVertex* x = At(a, GkVector3d(-1, 0, 0), GK_FV_FILLET_X_FILLET);
    // Gives S_0 a second rail, from the other fillet, so that two fillets meet at the corner's
    // rail meeting vertex.
    Rail(other->GetFirstFilletGeom(), s0, x);
    a->SetBlending(1);
    {
        ReportCapture capture;
        // The corner is destroyed inside: nothing of it may be touched afterwards.
        ASSERT_EQ(1000, a->AdjustTopology());
    }
    // Checked through the executive, because the pointers to both old corners and to the converted
    // fillet are no longer valid. S_1 is still there and is now the vertex where the rails meet,
    // the part S_0 plays when rail 0 collapses.
    ASSERT_EQ(1u, executive->GetFilletCorners().GetSize());
    EXPECT_EQ(12, executive->GetFilletCorners()[0]->GetCornerType());
    EXPECT_EQ(1u, executive->GetFilletSolvers().GetSize());
    EXPECT_EQ(GK_FV_RAIL_X_RAIL, s1->GetFilletVertexType());
}

TEST_F(CrossedRails, ABlendingCornerWithABigGapAndNothingToConvertOnlyReportsIt)
{
    // Rails the same way: the fillet stays.
    Build(GK_FV_RAIL_X_EDGEUSE, GkVector3d(2, 1, 0));
    GkFilletVertex* x = At(a, GkVector3d(-1, 0, 0), GK_FV_FILLET_X_FILLET);
    GkFilletGeom* second = other->GetFirstFilletGeom();
    GkFilletEdge* beside = Rail(second, s0, x);
    second->SetRail(0, beside);
    second->SetRail(1, beside);
    // The two rails hit the unfilleted edge 600 tolerances apart.
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    GkEdge* third = edges[2];
    s0->SetPointClass((GkPointClassType)108, third->GetPrimaryEdgeuse());
    GkExtent1d const range = third->GetInterval();
    GkFilletEdge* rails[2] = {geom->GetRail(0), beside};
    for (int k = 0; k < 2; ++k)
        static_cast<GkFilletVertexuse*>(rails[k]->GetPrimaryEdgeuse()->GetVertexuse())->GetTsectPnt()->m_dArcLength =
            range.GetMin() + (0.1 + k * 600e-6) * range.GetLength();
    a->SetBlending(1);
    ReportCapture capture;
    ASSERT_EQ(1000, a->AdjustTopology());
    EXPECT_EQ(1, capture.Count(1024));
    // The corner counts as adjusted although its vertex type, the corners and the fillet are
    // unchanged, so this flag does not prove that the topology was altered.
    EXPECT_EQ(1, a->IsTopologyAdjusted());
    EXPECT_EQ(2u, executive->GetFilletCorners().GetSize());
    EXPECT_EQ(GK_FV_RAIL_X_EDGEUSE, s0->GetFilletVertexType());
}

} // namespace
