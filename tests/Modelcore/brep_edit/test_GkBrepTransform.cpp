// Geometry of a whole B-rep with its topology kept: moving and scaling,
// mirroring, straight curves to lines, plain NURBS, shrinking and the deform
// points. Checked on the unit box [0, 1]^3, whose corners, face normals and
// control points are known by hand.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace gktest;

namespace {

// Gives every test its own unit box and the measures to judge it by after an operation: where the
// corners are, how far edge curves have drifted from their vertices, and whether faces are flat
// and rightly turned. The helpers read whatever box points to at the time, so a test may replace
// it.
class BrepTransform : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        // A fatal failure here keeps the test body from running, so the tests can use box without
        // checking it again. TearDown still runs, and deleting a null pointer does nothing.
        ASSERT_NE(nullptr, box);
    }
    void TearDown() override { delete box; }

    // The points come in the order of GetVertices. The tests rely on it: index 0 is the corner (0,
    // 0, 0) and index 7 is (1, 1, 1).
    std::vector<GkVector3d> Corners() const
    {
        GkTA<GkVertex*> vertices(ctx);
        box->GetVertices(vertices);
        std::vector<GkVector3d> points;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            points.push_back(vertices[i]->GetPoint());
        return points;
    }

    // Largest gap between an edge curve's ends and the edge's vertices.
    double EdgeEndGap() const
    {
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        double worst = 0.0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            GkVector3d a, b;
            // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value
            // and so can't be used in a function that returns double.
            EXPECT_EQ(1000, edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMin(), a));
            EXPECT_EQ(1000, edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMax(), b));
            GkVertex* start = edge->GetStartVertex();
            // The interval's minimum is matched with the start vertex and its maximum with the
            // vertex at the other end, so a curve running against its edge shows up as a gap too.
            GkVertex* end = edge->GetOtherVertex(start);
            worst = std::fmax(worst, (a - start->GetPoint()).Length());
            worst = std::fmax(worst, (b - end->GetPoint()).Length());
        }
        return worst;
    }

    // Largest distance of a face's surface middle from the face's own
    // vertices' plane, and whether every face's normal points to the infinite
    // region exactly when it points away from the centre.
    void CheckFaces(GkVector3d const& centre, double& offPlane, int& normalsAgree) const
    {
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        offPlane = 0.0;
        normalsAgree = 1;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* face = faces[i];
            // The middle of the face's parameter domain stands for the whole face, which is enough
            // for the flat rectangular faces of the box.
            GkVector2d const mid = face->GetUVDomain().Evaluate(0.5, 0.5);
            GkVector3d point, normal;
            EXPECT_EQ(1000, face->GetSurface()->EvaluatePoint(mid, point));
            EXPECT_EQ(1000, face->GetSurface()->EvaluateNormal(mid, 0, 0, normal));
            GkTA<GkVertex*> vertices(ctx);
            face->GetVertices(vertices);
            for (unsigned long k = 0; k < vertices.GetSize(); ++k)
                offPlane = std::fmax(offPlane, std::fabs((vertices[k]->GetPoint() - point).Dot(normal)));
            // For the top of the unit box the middle is (0.5, 0.5, 1) and the centre (0.5, 0.5,
            // 0.5), so the difference is (0, 0, 0.5) and a normal of (0, 0, 1) gives 1. The sign
            // can be trusted because the box is convex and centre lies inside it.
            int const outward = normal.Dot(point - centre) > 0.0;
            // The upward faceuse is taken as the side the surface normal points to, and its shell
            // leads to the region on that side.
            GkRegion* region = face->GetUpwardFaceuse()->GetShell()->GetRegion();
            int const towardsInfinite = region == box->GetInfiniteRegion();
            // A normal that points into the solid is accepted as long as the region on that side
            // is the solid's; a mismatch between geometry and topology is what clears the flag.
            if (outward != towardsInfinite)
                normalsAgree = 0;
        }
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
};

struct TransformCase {
    char const* name;
    GkVector3d origin, x, y; // the placement
    // With 0 the test passes a null scale pointer, and the scale field is not used.
    int scaled;
    GkVector3d scale;
    // Cases with a status other than 1000 expect an unchanged box, so they carry the corner (1, 1,
    // 1), a factor of 1 and no plain surfaces.
    long status;
    GkVector3d corner111;   // where (1, 1, 1) goes
    double toleranceFactor; // tolerances after / before
    int plainSurfaces;      // planes turned to plain B-splines
};

TEST_F(BrepTransform, TransformMovesAndScalesEverything)
{
    GkVector3d const o(0, 0, 0), ex(1, 0, 0), ey(0, 1, 0);
    // The rotation sends x to (0, 1, 0) and y to (-1, 0, 0), so (1, 1, 1) goes to (0, 1, 0) + (-1,
    // 0, 0) + (0, 0, 1) = (-1, 1, 1). Tolerances follow the largest factor: the stretch by (1, 2,
    // 1) doubles them although two directions keep their size. A stretch that is not uniform also
    // costs the planes their type. Factors that are negative, zero of either sign, infinite or not
    // a number are refused with 1007.
    std::vector<TransformCase> const cases = {
        {"translate", GkVector3d(1, 2, 3), ex, ey, 0, GkVector3d(), 1000, GkVector3d(2, 3, 4), 1.0, 0},
        {"rotate", o, ey, GkVector3d(-1, 0, 0), 0, GkVector3d(), 1000, GkVector3d(-1, 1, 1), 1.0, 0},
        {"uniform", o, ex, ey, 1, GkVector3d(2, 2, 2), 1000, GkVector3d(2, 2, 2), 2.0, 0},
        {"stretch", o, ex, ey, 1, GkVector3d(1, 2, 1), 1000, GkVector3d(1, 2, 1), 2.0, 1},
        {"nearly", o, ex, ey, 1, GkVector3d(2, 2 + 1e-6, 2), 1000, GkVector3d(2, 2, 2), 2 + 1e-6, 1},
        {"negative", o, ex, ey, 1, GkVector3d(-1, 1, 1), 1007, GkVector3d(1, 1, 1), 1.0, 0},
        {"zero", o, ex, ey, 1, GkVector3d(0, 0, 0), 1007, GkVector3d(1, 1, 1), 1.0, 0},
        {"flat", o, ex, ey, 1, GkVector3d(1, 0, 1), 1007, GkVector3d(1, 1, 1), 1.0, 0},
        {"minus zero", o, ex, ey, 1, GkVector3d(1, 1, -0.0), 1007, GkVector3d(1, 1, 1), 1.0, 0},
        {"infinite", o, ex, ey, 1, GkVector3d(std::numeric_limits<double>::infinity(), 0, 0), 1007,
         GkVector3d(1, 1, 1), 1.0, 0},
        {"nan", o, ex, ey, 1, GkVector3d(std::nan(""), 1, 1), 1007, GkVector3d(1, 1, 1), 1.0, 0},
    };
    for (auto const& c : cases) {
        // Transform changes the box in place, so each case starts from a new one; TearDown deletes
        // the last.
        delete box;
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkAxis2Placement placement;
        placement.SetCanonical(c.origin, c.x, c.y);
        double const tolerance = box->GetTolerance();
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        // The edge pointers gathered here are used again after the transform, which works because
        // the topology is kept and only the geometry changes.
        double const edgeTolerance = edges[0]->GetTolerance();
        // The lambda keeps its face array local, so the name faces is free for the query after the
        // transform.
        double const faceTolerance = [&] {
            GkTA<GkFace*> faces(ctx);
            box->GetFaces(faces);
            return faces[0]->GetTolerance();
        }();
        {
            ReportCapture capture;
            EXPECT_EQ(c.status, box->Transform(placement, c.scaled ? &c.scale : nullptr)) << c.name;
        }
        std::vector<GkVector3d> const corners = Corners();
        // Vertex 7 is (1, 1, 1) in the box's description.
        EXPECT_LT((corners[7] - c.corner111).Length(), 1e-12) << c.name;
        EXPECT_NEAR(tolerance * c.toleranceFactor, box->GetTolerance(), 1e-18) << c.name;
        EXPECT_NEAR(edgeTolerance * c.toleranceFactor, edges[0]->GetTolerance(), 1e-18) << c.name;
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        EXPECT_NEAR(faceTolerance * c.toleranceFactor, faces[0]->GetTolerance(), 1e-18) << c.name;
        EXPECT_LT(EdgeEndGap(), 1e-9) << c.name;
        GkVector3d centre;
        // The scale acts before the placement. The stretch puts the centre at (0.5, 1, 0.5), and
        // the translation, which has no scale, moves (0.5, 0.5, 0.5) to (1.5, 2.5, 3.5).
        placement.TransformPoint(c.status == 1000 && c.scaled ? GkVector3d(0.5 * c.scale.x, 0.5 * c.scale.y,
                                                                           0.5 * c.scale.z)
                                                              : GkVector3d(0.5, 0.5, 0.5),
                                 centre);
        // A refused transform leaves the box where it was, so the placement must not move the
        // expected centre either.
        if (c.status != 1000)
            centre = GkVector3d(0.5, 0.5, 0.5);
        double offPlane = 0.0;
        int agree = 0;
        CheckFaces(centre, offPlane, agree);
        EXPECT_LT(offPlane, 1e-9) << c.name;
        EXPECT_EQ(1, agree) << c.name;
        // The comparison yields a bool, which is checked against the 0 or 1 of the case.
        EXPECT_EQ(c.plainSurfaces, faces[0]->GetSurface()->GetType() == GK_TYPE_BSPLINE_SURFACE) << c.name;
    }
}

// A B-spline surface that refuses every transform.
class RefusingSurface : public GkBSplineSurface {
public:
    explicit RefusingSurface(GkBSplineSurface const& other) : GkBSplineSurface(other) {}
    // Reports failure without touching the surface, so the caller can't take it for moved.
    long Transform(GkAxis2Placement const&, GkVector3d const*) override { return 1001; }
};

// A face on a surface that refuses to move gets a plain copy that does move
// with the rest: the top, moved up by 3, lies in z = 4.
TEST_F(BrepTransform, RefusingSurfaceIsReplacedByAMovedCopy)
{
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkFace* top = faces[1];
    // The copy has the shape of the top's present surface, so replacing one by the other leaves
    // the box as it was.
    RefusingSurface* refusing = new (ctx) RefusingSurface(*static_cast<GkBSplineSurface*>(top->GetSurface()));
    ASSERT_EQ(1000, box->ReplaceSurface(top, refusing, 0, nullptr, 0, 1, 1));
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_EQ(1000, box->Transform(placement, nullptr));
    GkSurface* surface = top->GetSurface();
    // Only the address is compared; nothing is read through refusing, which the B-rep may have
    // dropped by now.
    EXPECT_NE(static_cast<GkSurface*>(refusing), surface);
    GkVector3d middle;
    ASSERT_EQ(1000, surface->EvaluatePoint(top->GetUVDomain().Evaluate(0.5, 0.5), middle));
    EXPECT_NEAR(4.0, middle.z, 1e-12);
    // The vertices must have moved along with the replaced surface: (1, 1, 1) goes to (1, 1, 4).
    EXPECT_LT((Corners()[7] - GkVector3d(1, 1, 4)).Length(), 1e-12);
}

// Mirrored in the plane x = 0: the corners go to negative x, each face still
// faces out of the solid, and the B-rep stays one solid region.
TEST_F(BrepTransform, MirrorKeepsNormalsOutward)
{
    GkAxis2Placement plane;
    // The placement's axes are y and z, so they span the plane x = 0 and the mirroring changes the
    // sign of x alone.
    plane.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, box->Mirror(plane));
    std::vector<GkVector3d> const corners = Corners();
    EXPECT_LT((corners[7] - GkVector3d(-1, 1, 1)).Length(), 1e-12);
    // The corner (0, 0, 0) lies in the mirror plane and has to stay put.
    EXPECT_LT((corners[0] - GkVector3d(0, 0, 0)).Length(), 1e-12);
    EXPECT_LT(EdgeEndGap(), 1e-9);
    double offPlane = 0.0;
    int agree = 0;
    // The centre is mirrored too. A reflection reverses handedness, so this check would fail if
    // the normals and the regions on their sides were not kept in step.
    CheckFaces(GkVector3d(-0.5, 0.5, 0.5), offPlane, agree);
    EXPECT_LT(offPlane, 1e-9);
    EXPECT_EQ(1, agree);
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, box->ValidatePointers());
}

// 8 vertices, then 12 two-point edge lines, then 6 bilinear planes of 2 x 2
// control points.
TEST_F(BrepTransform, DeformPointsRoundTrip)
{
    GkTA<GkVector3d> points(ctx);
    ASSERT_EQ(1000, box->GetDeformPoints(points));
    // Twelve lines of two points give 24 and six planes of four points give 24, which with the 8
    // vertices makes 56.
    ASSERT_EQ(8u + 24u + 24u, points.GetSize());
    EXPECT_LT((points[7] - GkVector3d(1, 1, 1)).Length(), 1e-15);
    // Points written back unchanged must read back exactly, hence the comparison with 0.0 below.
    ASSERT_EQ(1000, box->SetDeformPoints(points));
    GkTA<GkVector3d> again(ctx);
    ASSERT_EQ(1000, box->GetDeformPoints(again));
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        EXPECT_EQ(0.0, (points[i] - again[i]).Length()) << i;

    // Every point moved by (0, 0, 5) moves the whole box.
    GkTA<GkVector3d> moved(ctx);
    // Vertices, curves and surfaces have their own points in the list, so all of them must be
    // moved; shifting the vertices alone would part them from their curves, which EdgeEndGap would
    // show.
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        moved.Add(points[i] + GkVector3d(0, 0, 5));
    ASSERT_EQ(1000, box->SetDeformPoints(moved));
    EXPECT_LT((Corners()[7] - GkVector3d(1, 1, 6)).Length(), 1e-15);
    EXPECT_LT(EdgeEndGap(), 1e-12);

    ReportCapture capture;
    GkTA<GkVector3d> shorter(ctx);
    // One point too few, 55, and below one too many, 57: both are refused with 1001, since the
    // number must match the walk over the B-rep exactly.
    shorter.Copy(points, 0, points.GetSize() - 1);
    EXPECT_EQ(1001, box->SetDeformPoints(shorter));
    GkTA<GkVector3d> longer(ctx);
    longer.Append(points);
    longer.Add(GkVector3d(0, 0, 0));
    EXPECT_EQ(1001, box->SetDeformPoints(longer));
}

// A composite edge whose curve is missing adds no points: the walk passes
// over it, like the B-rep's own list of curves, instead of failing on it.
TEST_F(BrepTransform, DeformPointsPassOverACompositeWithoutCurve)
{
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkSurface* top = faces[1]->GetSurface();
    GkTA<GkCurve*> cut(ctx);
    // The line crosses the top at x = 0.5 from the edge at y = 0 to the edge at y = 1. Its ends
    // fall inside those edges, so the imprint splits them, and with composites switched on the
    // pieces share a curve.
    cut.Add(Line(ctx, GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1)));
    GkTA<GkFace*> touched(ctx);
    GkTA<GkEdge*> onEdges(ctx);
    box->SetEditInProgress(1);
    box->SetMakeComposites(1);
    ASSERT_EQ(1000, box->MergeCurvesOnSurface(*top, 1e-6, cut, nullptr, touched, onEdges, 0));
    box->SetEditInProgress(0);
    delete cut[0];
    GkTA<GkCEdge*> composites(ctx);
    box->GetCEdges(composites);
    // At least one composite is needed, because composites[0] is used below.
    ASSERT_LE(1u, composites.GetSize());
    GkTA<GkVector3d> whole(ctx);
    ASSERT_EQ(1000, box->GetDeformPoints(whole));
    GkCurve* held = composites[0]->GetCurve();
    ASSERT_NE(nullptr, held);
    // Guards the cast on the next line, which does no check of its own.
    ASSERT_TRUE(held->IsKindOf(GK_TYPE_BSPLINE_CURVE));
    unsigned long const its = static_cast<GkBSplineCurve*>(held)->GetNumberControlPoints();
    // From here on the test holds the curve through held, so it has to be given back before the
    // box is deleted.
    composites[0]->SetCurve(nullptr);
    GkTA<GkVector3d> without(ctx);
    EXPECT_EQ(1000, box->GetDeformPoints(without));
    // The list must shrink by exactly the control points of the detached curve, so the rest of the
    // walk is unaffected.
    EXPECT_EQ(whole.GetSize() - its, without.GetSize());
    // Setting has to pass over the same composite as getting; otherwise the shorter list would not
    // match in number.
    EXPECT_EQ(1000, box->SetDeformPoints(without));
    composites[0]->SetCurve(held);
}

TEST_F(BrepTransform, StraightEdgeCurvesBecomeLines)
{
    // The starting value 99 is not an expected result, so the checks below can't pass on counts
    // that the call left unwritten.
    unsigned long edgeCurves = 99, trimCurves = 99;
    ASSERT_EQ(1000, box->ConvertCurvesToAnalytics(edgeCurves, trimCurves));
    EXPECT_EQ(12u, edgeCurves);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        EXPECT_EQ(GK_TYPE_LINE, edges[i]->GetCurve()->GetType());
        // A curve put in place of another must name the same edge as its owner.
        EXPECT_EQ(static_cast<GkObject*>(edges[i]), edges[i]->GetCurve()->GetOwner());
    }
    EXPECT_LT(EdgeEndGap(), 1e-12);
    // A second run finds nothing left to convert, so both counts must be set to 0 and not added to
    // those of the first run.
    ASSERT_EQ(1000, box->ConvertCurvesToAnalytics(edgeCurves, trimCurves));
    EXPECT_EQ(0u, edgeCurves);
    EXPECT_EQ(0u, trimCurves);

    // The cylinder's circles stay; its seam becomes a line.
    GkBrep* can = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
    ASSERT_NE(nullptr, can);
    ASSERT_EQ(1000, can->ConvertCurvesToAnalytics(edgeCurves, trimCurves));
    // The count was 0 after the previous call, so the 1 comes from the cylinder's seam.
    EXPECT_EQ(1u, edgeCurves);
    delete can;
}

// Lines and planes become plain B-splines, then cubic ones with knots no
// farther apart than the distance allows; the shape does not move.
TEST_F(BrepTransform, TurnToNURBSAndRefine)
{
    unsigned long edgeCurves = 0, trimCurves = 0;
    // The edges are made lines first, so that TurnToNURBS has analytic curves to turn back as well
    // as planes.
    ASSERT_EQ(1000, box->ConvertCurvesToAnalytics(edgeCurves, trimCurves));
    ASSERT_EQ(1000, box->TurnToNURBS());
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        EXPECT_EQ(GK_TYPE_BSPLINE_CURVE, edges[i]->GetCurve()->GetType());
        EXPECT_EQ(static_cast<GkObject*>(edges[i]), edges[i]->GetCurve()->GetOwner());
    }
    GkTA<GkSurface*> surfaces(ctx);
    box->GetSurfaces(surfaces);
    ASSERT_EQ(6u, surfaces.GetSize());
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        EXPECT_EQ(GK_TYPE_BSPLINE_SURFACE, surfaces[i]->GetType());
    EXPECT_LT(EdgeEndGap(), 1e-12);

    ASSERT_EQ(1000, box->TurnToNURBSAndSubdivide(3, 0.25));
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // The cast rests on the type check made after TurnToNURBS. The curve is fetched from the
        // edge again, as its old curve object may have been replaced.
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(edges[i]->GetCurve());
        EXPECT_EQ(3u, curve->GetDegree());
        // A cubic with a single span has 4 control points, so more than 4 shows that knots were
        // added and not just the degree raised.
        EXPECT_GT(curve->GetNumberControlPoints(), 4u);
    }
    // The surfaces are gathered anew because refining may put other objects in their place; the
    // edges are topology and stay.
    surfaces.ReSet();
    box->GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkBSplineSurface* surface = static_cast<GkBSplineSurface*>(surfaces[i]);
        EXPECT_EQ(3u, surface->GetDegree(0));
        EXPECT_EQ(3u, surface->GetDegree(1));
    }
    EXPECT_LT(EdgeEndGap(), 1e-9);
    double offPlane = 0.0;
    int agree = 0;
    // The same centre as for the untouched box, since only the representation was changed.
    CheckFaces(GkVector3d(0.5, 0.5, 0.5), offPlane, agree);
    EXPECT_LT(offPlane, 1e-9);
    EXPECT_EQ(1, agree);
}

// A face put on a plane wider than itself takes the plane's whole domain;
// shrinking gives both back the face's own [0, 1]^2.
TEST_F(BrepTransform, ShrinkGeometryCutsSurfacesToTheirFaces)
{
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkFace* top = faces[1];
    // The plane's origin is (0, 0, 1) with axes x and y, so u and v equal x and y, and the range
    // from (-3, -2) to (4, 5) holds the top's [0, 1]^2 with room on every side.
    GkExtent2d const wide(GkVector2d(-3, -2), GkVector2d(4, 5));
    GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), wide);
    ASSERT_EQ(1000, box->ReplaceSurface(top, plane, 0, nullptr, 0, 1, 1));
    // Confirms that the face took over the wide domain, without which the shrinking would have
    // nothing to cut.
    EXPECT_EQ(-3.0, top->GetUVDomain().GetMin().x);
    ASSERT_EQ(1000, box->ShrinkGeometry());
    GkExtent2d const domain = top->GetUVDomain();
    EXPECT_NEAR(0.0, domain.GetMin().x, 1e-9);
    EXPECT_NEAR(0.0, domain.GetMin().y, 1e-9);
    EXPECT_NEAR(1.0, domain.GetMax().x, 1e-9);
    EXPECT_NEAR(1.0, domain.GetMax().y, 1e-9);
    // The surface itself must be cut as well, not just the domain that the face records.
    GkExtent2d const natural = top->GetSurface()->GetNaturalUVDomain();
    EXPECT_NEAR(0.0, natural.GetMin().x, 1e-9);
    EXPECT_NEAR(1.0, natural.GetMax().y, 1e-9);
    // A face whose trims reach its plane's edges keeps them exactly.
    GkExtent2d const side = faces[2]->GetUVDomain();
    GkExtent2d const sideNatural = faces[2]->GetSurface()->GetNaturalUVDomain();
    // Compared for equality, unlike the top: where nothing needs cutting, the face's domain and
    // its surface's must agree to the last bit.
    EXPECT_EQ(sideNatural.GetMin().x, side.GetMin().x);
    EXPECT_EQ(sideNatural.GetMax().y, side.GetMax().y);
    EXPECT_LT(EdgeEndGap(), 1e-12);
}

} // namespace
