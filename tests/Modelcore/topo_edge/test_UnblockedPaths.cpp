// Edge and B-rep paths that stand on face classification, vertex sectors and
// trim curves: silhouettes of lamina edges, tangent edge strings, trim curves
// made on demand, and edges made in faces with holes, at closed edges and
// from one side of a cylinder's seam to the other.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

struct Lists {
    explicit Lists(GkBrep const& brep)
        : faces(*brep.GetContext()), edges(*brep.GetContext()), vertices(*brep.GetContext())
    {
        brep.GetFaces(faces);
        brep.GetEdges(edges);
        brep.GetVertices(vertices);
    }
    GkTA<GkFace*> faces;
    GkTA<GkEdge*> edges;
    GkTA<GkVertex*> vertices;
};

GkEdge* EdgeBetween(Lists const& lists, GkVertex* a, GkVertex* b)
{
    for (unsigned long i = 0; i < lists.edges.GetSize(); ++i) {
        GkEdge* e = lists.edges[i];
        GkVertex* s = e->GetStartVertex();
        if ((s == a && e->GetOtherVertex(s) == b) || (s == b && e->GetOtherVertex(s) == a))
            return e;
    }
    return nullptr;
}

unsigned long LoopCount(GkFace* face, GkContext const& ctx)
{
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    return loops.GetSize();
}

int FaceHasEdge(GkFace* face, GkEdge* edge, GkContext const& ctx)
{
    GkTA<GkEdge*> edges(ctx);
    face->GetEdges(edges);
    unsigned long where = 0;
    return edges.FindElement(edge, where) ? 1 : 0;
}

// A quadratic Bezier in 3-D (z = 0) or in the plane's UV (equal to x, y for
// the plates, whose planes have the first corner as origin and x, y as axes).
GkBSplineCurve* Bezier(GkContext const& ctx, unsigned long dimension, GkVector3d const& a, GkVector3d const& b,
                       GkVector3d const& c)
{
    GkTA<GkVector3d> points(ctx);
    points.Add(a);
    points.Add(b);
    points.Add(c);
    GkBSplineCurve* curve = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, dimension, 2, points, nullptr, 0, curve));
    return curve;
}

// The face's answer for a point, findBoundary 1; the status when it fails.
long Where(GkFace const* face, GkVector3d const& point)
{
    GkPointClass result;
    long const status = face->Point3DClassify(point, 1e-6, 1, result);
    return status != 1000 ? status : (long)result.GetPointClass();
}

} // namespace

// ---- silhouettes -----------------------------------------------------------------

TEST(UnblockedPaths, LaminaEdgesAreSilhouettesOnlyEdgeOn)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    ASSERT_EQ(4ul, lists.edges.GetSize());
    struct Case {
        GkVector3d view;
        int expected;
    } const cases[] = {
        {GkVector3d(1, 0, 0), 1},   {GkVector3d(0, 1, 0), 1}, {GkVector3d(1, 1, 0), 1},
        {GkVector3d(0, 0, 1), 0},   {GkVector3d(0, 0, -1), 0}, {GkVector3d(1, 0, 1), 0},
        // Two degrees out of the plane: inside a tolerance of 5, outside one of 1.
        {GkVector3d(1, 0, std::tan(2.0 * 3.141592653589793 / 180.0)), 1},
    };
    for (Case const& c : cases) {
        for (unsigned long i = 0; i < lists.edges.GetSize(); ++i) {
            GkVector3d view = c.view;
            EXPECT_EQ(c.expected, lists.edges[i]->IsLaminaAndSilhouette(view, 0, 5.0))
                << "edge " << i << " view " << c.view.x << " " << c.view.y << " " << c.view.z;
        }
    }
    GkVector3d tilted(1, 0, std::tan(2.0 * 3.141592653589793 / 180.0));
    EXPECT_EQ(0, lists.edges[0]->IsLaminaAndSilhouette(tilted, 0, 1.0));
    delete brep;
}

TEST(UnblockedPaths, SolidEdgesAreNeverLaminaSilhouettes)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    Lists lists(*box);
    GkVector3d view(1, 0, 0);
    for (unsigned long i = 0; i < lists.edges.GetSize(); ++i)
        EXPECT_EQ(0, lists.edges[i]->IsLaminaAndSilhouette(view, 0, 5.0));
    delete box;
}

// ---- tangent edge strings ----------------------------------------------------------

TEST(UnblockedPaths, TangentStringRunsAlongASplitSideAndStopsAtCorners)
{
    GkContext ctx{1000, 200, 200, 200};
    // The lamina unit square with its bottom side split at (0.5, 0).
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0),
                   GkVector3d(0.5, 0, 0)};
    AddRingEdges(ctx, spec, {0, 4, 1, 2, 3});
    spec.faces.push_back(PlanarFace(ctx, spec, {0, 4, 1, 2, 3}));
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkEdge* left = EdgeBetween(lists, lists.vertices[0], lists.vertices[4]);
    GkEdge* right = EdgeBetween(lists, lists.vertices[4], lists.vertices[1]);
    GkEdge* side = EdgeBetween(lists, lists.vertices[1], lists.vertices[2]);
    ASSERT_TRUE(left && right && side);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkOrTy> orientations(ctx);
    for (GkEdge* from : {left, right}) {
        ASSERT_EQ(1000, from->FindTangentEdgeString(1.0, edges, orientations));
        ASSERT_EQ(2ul, edges.GetSize());
        EXPECT_EQ(left, edges[0]);
        EXPECT_EQ(right, edges[1]);
        EXPECT_EQ(1, orientations[0]);
        EXPECT_EQ(1, orientations[1]);
    }
    // A side between two right-angled corners is a string of its own.
    ASSERT_EQ(1000, side->FindTangentEdgeString(1.0, edges, orientations));
    ASSERT_EQ(1ul, edges.GetSize());
    EXPECT_EQ(side, edges[0]);
    delete brep;
}

TEST(UnblockedPaths, CylinderCirclesAreStringsOfThemselves)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = CylinderFaceSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    ASSERT_EQ(3ul, lists.edges.GetSize());
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkOrTy> orientations(ctx);
    for (unsigned long i = 0; i < lists.edges.GetSize(); ++i) {
        GkEdge* e = lists.edges[i];
        ASSERT_EQ(1000, e->FindTangentEdgeString(1.0, edges, orientations));
        // A circle is closed; the seam meets only closed edges at its ends.
        ASSERT_EQ(1ul, edges.GetSize()) << i;
        EXPECT_EQ(e, edges[0]);
        EXPECT_EQ(1, orientations[0]);
    }
    delete brep;
}

// ---- trim curves on demand -------------------------------------------------------

TEST(UnblockedPaths, TrimCurveIsMadeOnDemandAndKept)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkEdge* bottom = EdgeBetween(lists, lists.vertices[0], lists.vertices[1]);
    ASSERT_NE(nullptr, bottom);
    GkTA<GkEdgeuse*> uses(ctx);
    ASSERT_EQ(1000, bottom->GetEdgeuses(uses));
    ASSERT_EQ(2ul, uses.GetSize());
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        ASSERT_EQ(nullptr, uses[i]->GetUVTrimCurve());

    // The middle of the bottom side in UV; the plane's UV is (x, y).
    GkVector3d uv, tangent;
    ASSERT_EQ(1000, uses[1]->NormalizedEvaluate(0.25, 1, uv, &tangent));
    GkVector3d xyz;
    ASSERT_EQ(1000, uses[1]->NormalizedEvaluate(0.25, 0, xyz, nullptr));
    EXPECT_NEAR(xyz.x, uv.x, 1e-9);
    EXPECT_NEAR(xyz.y, uv.y, 1e-9);

    GkBSplineCurve* trim = uses[0]->GetUVTrimCurve();
    ASSERT_NE(nullptr, trim);
    EXPECT_EQ(trim, uses[1]->GetUVTrimCurve());
    // One curve for the pair, held by the use on the upward faceuse.
    GkEdgeuse* holder = uses[0]->GetFaceuse()->GetOrientation() == 1 ? uses[0] : uses[1];
    GkEdgeuse* other = holder == uses[0] ? uses[1] : uses[0];
    EXPECT_EQ(trim, holder->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, other->GetUVTrimCurvePointer());
    // Asked again from either use: the same curve, nothing new.
    GkVector3d again;
    ASSERT_EQ(1000, uses[0]->NormalizedEvaluate(0.75, 1, again, nullptr));
    EXPECT_EQ(trim, uses[0]->GetUVTrimCurve());
    EXPECT_EQ(trim, holder->GetUVTrimCurvePointer());
    EXPECT_EQ(nullptr, other->GetUVTrimCurvePointer());
    // The trim curve runs with the edge curve.
    GkVector3d start, end;
    ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMin(), start));
    ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMax(), end));
    GkVector3d const s3 = bottom->GetStartVertex()->GetPoint();
    EXPECT_NEAR(s3.x, start.x, 1e-9);
    EXPECT_NEAR(s3.y, start.y, 1e-9);
    EXPECT_NEAR(1.0, (end - start).Length(), 1e-9);
    delete brep;
}

// ---- edges made in faces -----------------------------------------------------------

TEST(UnblockedPaths, SplittingAHoledFaceSendsTheHoleToTheSideThatHoldsIt)
{
    // Bezier chords from (0,0) to (3,0): a low one leaves the hole [1,2]^2
    // above it, a high one (peak y = 2.5) passes over it.
    struct Case {
        double control;
        int holeWithBottom;
    } const cases[] = {{1.0, 0}, {5.0, 1}};
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        TopoImageSpec spec = FaceWithHoleSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        Lists lists(*brep);
        GkFace* plate = lists.faces[0];
        GkEdge* bottom = EdgeBetween(lists, lists.vertices[0], lists.vertices[1]);
        ASSERT_NE(nullptr, bottom);
        GkBSplineCurve* chord = Bezier(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1.5, c.control, 0), GkVector3d(3, 0, 0));
        GkBSplineCurve* uv = Bezier(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1.5, c.control, 0), GkVector3d(3, 0, 0));
        brep->SetEditInProgress(1);
        GkEdge* edge = nullptr;
        GkLoop* loop = nullptr;
        GkFace* made = nullptr;
        ASSERT_EQ(1000, brep->MakeEdgeInFace(plate, lists.vertices[0], lists.vertices[1], chord, uv,
                                             chord->GetNaturalInterval(), 1, 0.0, edge, loop, made))
            << c.control;
        brep->SetEditInProgress(0);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(1000, brep->ValidatePointers());
        Lists after(*brep);
        EXPECT_EQ(2ul, after.faces.GetSize());
        EXPECT_EQ(9ul, after.edges.GetSize());
        GkFace* withBottom = FaceHasEdge(plate, bottom, ctx) ? plate : made;
        GkFace* withTop = withBottom == plate ? made : plate;
        EXPECT_EQ(1, FaceHasEdge(withBottom, edge, ctx));
        EXPECT_EQ(1, FaceHasEdge(withTop, edge, ctx));
        EXPECT_EQ(c.holeWithBottom ? 2ul : 1ul, LoopCount(withBottom, ctx)) << c.control;
        EXPECT_EQ(c.holeWithBottom ? 1ul : 2ul, LoopCount(withTop, ctx)) << c.control;
        // A point just above the bottom side lies in the face that has the bottom side.
        GkFace* hit = nullptr;
        for (GkFace* f : {plate, made}) {
            if (Where(f, GkVector3d(1.5, 0.1, 0)) == 102)
                hit = f;
        }
        EXPECT_EQ(withBottom, hit);
        delete brep;
    }
}

TEST(UnblockedPaths, EdgeFromTheOuterLoopToTheHoleJoinsThem)
{
    // With the caller's UV curve, and with one dropped from the spoke.
    for (int givenUV = 1; givenUV >= 0; --givenUV) {
        SCOPED_TRACE(givenUV);
        GkContext ctx{1000, 200, 200, 200};
        TopoImageSpec spec = FaceWithHoleSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        Lists lists(*brep);
        GkFace* plate = lists.faces[0];
        ASSERT_EQ(2ul, LoopCount(plate, ctx));
        GkBSplineCurve* spoke = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0));
        GkBSplineCurve* uv = givenUV ? Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), 2) : nullptr;
        brep->SetEditInProgress(1);
        GkEdge* edge = nullptr;
        GkLoop* loop = nullptr;
        GkFace* made = nullptr;
        ASSERT_EQ(1000, brep->MakeEdgeInFace(plate, lists.vertices[0], lists.vertices[4], spoke, uv,
                                             spoke->GetNaturalInterval(), 1, 0.0, edge, loop, made));
        brep->SetEditInProgress(0);
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_EQ(nullptr, made);
        EXPECT_EQ(nullptr, loop);
        Lists after(*brep);
        EXPECT_EQ(1ul, after.faces.GetSize());
        EXPECT_EQ(9ul, after.edges.GetSize());
        GkTA<GkLoop*> loops(ctx);
        plate->GetLoops(loops);
        ASSERT_EQ(1ul, loops.GetSize());
        GkTA<GkEdgeuse*> ring(ctx);
        loops[0]->GetLoopuse()->GetEdgeuses(ring);
        EXPECT_EQ(10ul, ring.GetSize()); // four sides, the spoke, four hole sides, the spoke back
        GkTA<GkEdgeuse*> uses(ctx);
        ASSERT_EQ(1000, edge->GetEdgeuses(uses));
        ASSERT_EQ(4ul, uses.GetSize());
        // All four in the plate: a strut, both sides of it in the one face.
        for (unsigned long i = 0; i < uses.GetSize(); ++i)
            EXPECT_EQ(plate, uses[i]->GetFace()) << i;
        // The hole stays a hole: the middle of the plate is outside the face.
        EXPECT_EQ(100, Where(plate, GkVector3d(1.5, 1.5, 0)));
        EXPECT_EQ(102, Where(plate, GkVector3d(0.5, 2.5, 0)));
        // The pair's UV curve, given or dropped, runs from (0,0) to (1,1).
        GkBSplineCurve* trim = uses[0]->GetUVTrimCurve();
        ASSERT_NE(nullptr, trim);
        GkVector3d a, b;
        ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMin(), a));
        ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMax(), b));
        EXPECT_NEAR(0.0, a.x, 1e-9);
        EXPECT_NEAR(0.0, a.y, 1e-9);
        EXPECT_NEAR(1.0, b.x, 1e-9);
        EXPECT_NEAR(1.0, b.y, 1e-9);
        delete brep;
    }
}

TEST(UnblockedPaths, HelixAcrossTheCylinderSeamSplitsItsFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = CylinderFaceSpec(ctx);
    GkExtent2d const domain = spec.faces[0].domain;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkFace* face = lists.faces[0];
    GkVertex* low = lists.vertices[0];
    GkVertex* high = lists.vertices[1];
    ASSERT_NEAR(0.0, low->GetPoint().z, 1e-12);
    ASSERT_NEAR(1.0, high->GetPoint().z, 1e-12);
    GkEdge* bottom = EdgeBetween(lists, low, low);
    ASSERT_NE(nullptr, bottom);
    ASSERT_EQ(1, bottom->IsClosed());

    // One turn of the helix from the bottom seam vertex to the top one: it
    // leaves the bottom vertex at the seam's start side and arrives at the
    // top vertex from the seam's end side.
    GkTA<GkVector3d> points(ctx);
    int const n = 64;
    for (int i = 0; i <= n; ++i) {
        double const a = 2.0 * 3.141592653589793 * i / n;
        points.Add(GkVector3d(std::cos(a), std::sin(a), double(i) / n));
    }
    GkBSplineCurve* helix = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::C1NonRationalCubicInterpolate(ctx, points, helix));
    GkBSplineCurve* uv = Line(ctx, GkVector3d(domain.GetMin().x, 0, 0), GkVector3d(domain.GetMax().x, 1, 0), 2);
    brep->SetEditInProgress(1);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* made = nullptr;
    ASSERT_EQ(1000, brep->MakeEdgeInFace(face, low, high, helix, uv, helix->GetNaturalInterval(), 1, 0.0, edge, loop,
                                         made));
    brep->SetEditInProgress(0);
    EXPECT_EQ(1000, brep->ValidatePointers());
    ASSERT_NE(nullptr, made);
    Lists after(*brep);
    EXPECT_EQ(2ul, after.faces.GetSize());
    EXPECT_EQ(4ul, after.edges.GetSize());
    EXPECT_EQ(1, edge->IsManifold());
    // Each half holds one circle, one side of the seam and the helix.
    for (GkFace* f : {face, made}) {
        GkTA<GkEdge*> edges(ctx);
        f->GetEdges(edges);
        EXPECT_EQ(3ul, edges.GetSize());
        EXPECT_EQ(1ul, LoopCount(f, ctx));
        EXPECT_EQ(1, FaceHasEdge(f, edge, ctx));
    }
    EXPECT_NE(FaceHasEdge(face, bottom, ctx), FaceHasEdge(made, bottom, ctx));
    delete brep;
}

TEST(UnblockedPaths, ClosedEdgeFromAHoleCornerSplitsOffADisc)
{
    // At a vertex of the hole, a closed edge made round a disc of the plate
    // beside the hole: the new loop comes off the hole's loop.
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    Lists lists(*brep);
    GkFace* plate = lists.faces[0];
    GkVertex* corner = lists.vertices[5]; // (2, 1)
    ASSERT_NEAR(2.0, corner->GetPoint().x, 1e-12);
    ASSERT_NEAR(1.0, corner->GetPoint().y, 1e-12);
    // A circle of radius 0.25 through the corner, its centre on the corner's
    // outward diagonal, so that it lies in the plate beside the hole.
    double const r = 0.25;
    GkVector3d const centre(2.0 + r / std::sqrt(2.0), 1.0 - r / std::sqrt(2.0), 0.0);
    GkVector3d const toCorner = (1.0 / r) * (corner->GetPoint() - centre);
    GkAxis2Placement placement;
    placement.SetCanonical(centre, toCorner, GkVector3d(-toCorner.y, toCorner.x, 0));
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve* uvCircle = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, r, 0.0, 360.0, (GkNurbCircleParam)0,
                                                        circle));
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 2, placement, r, 0.0, 360.0, (GkNurbCircleParam)0,
                                                        uvCircle));
    brep->SetEditInProgress(1);
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* disc = nullptr;
    ASSERT_EQ(1000, brep->MakeEdgeInFace(plate, corner, corner, circle, uvCircle, circle->GetNaturalInterval(), 1, 0.0,
                                         edge, loop, disc));
    brep->SetEditInProgress(0);
    EXPECT_EQ(1000, brep->ValidatePointers());
    ASSERT_NE(nullptr, disc);
    EXPECT_EQ(1, edge->IsClosed());
    Lists after(*brep);
    EXPECT_EQ(2ul, after.faces.GetSize());
    EXPECT_EQ(9ul, after.edges.GetSize());
    GkTA<GkEdge*> edges(ctx);
    disc->GetEdges(edges);
    ASSERT_EQ(1ul, edges.GetSize());
    EXPECT_EQ(edge, edges[0]);
    EXPECT_EQ(1ul, LoopCount(disc, ctx));
    EXPECT_EQ(102, Where(disc, centre));
    EXPECT_NE(102, Where(plate, centre));
    EXPECT_EQ(102, Where(plate, GkVector3d(0.5, 0.5, 0)));
    delete brep;
}
