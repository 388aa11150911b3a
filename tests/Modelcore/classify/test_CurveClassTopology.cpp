// Classifications against loose topology: the fillet side-edge variant, each
// vertex and edge answering for itself whatever the order, the
// partial-coincidence test on closed curves, extraction of common pieces and
// touching points, and bad input.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkOffsetExecutive.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include "../../../Modelcore/src/GkCurveClassInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace gktest;

class CurveClassTopology : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = LaminaSquareSpec(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        brep->GetVertices(vertices);
        brep->GetEdges(edges);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        face = faces[0];
    }
    void TearDown() override { delete brep; }

    GkVertex* VertexAt(const GkVector3d& p) const
    {
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if ((vertices[i]->GetPoint() - p).Length() < 1e-9)
                return vertices[i];
        return nullptr;
    }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
    GkTA<GkVertex*> vertices{ctx};
    GkTA<GkEdge*> edges{ctx};
};

TEST_F(CurveClassTopology, FilletSideEdgeTakesOnlyEndVertices)
{
    // The square's diagonal: both ends on vertices, the middle on nothing.
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)));
    GkFilletSideEdgeCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    EXPECT_EQ(16200, cc.GetType());
    vertices[0]->SetTolerance(1e-3, 0);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        vertices[i]->SetTolerance(1e-3, 1);
    ASSERT_EQ(1000, cc.IntersectVertices(vertices, *face->GetSurface(), 0));
    ASSERT_EQ(1000, cc.IntersectEdges(edges, *face->GetSurface(), 1, nullptr));
    ASSERT_EQ(1u, cc.GetSize());
    EXPECT_EQ(104, cc[0].m_sStartClass.GetPointClass());
    EXPECT_EQ(VertexAt(GkVector3d(0, 0, 0)), cc[0].m_sStartClass.GetObject());
    EXPECT_EQ(104, cc[0].m_sEndClass.GetPointClass());
    EXPECT_EQ(VertexAt(GkVector3d(1, 1, 0)), cc[0].m_sEndClass.GetObject());
    EXPECT_EQ(100, cc[0].m_sInteriorClass.GetPointClass());

    // The base classification also meets the edges at those corners.
    GkCurveClass base(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, base.IntersectVertices(vertices, *face->GetSurface(), 0));
    ASSERT_EQ(1000, base.IntersectEdges(edges, *face->GetSurface(), 0, nullptr));
    ASSERT_EQ(1u, base.GetSize());
    EXPECT_EQ(104, base[0].m_sStartClass.GetPointClass()); // the vertex beats its edges
    EXPECT_EQ(104, base[0].m_sEndClass.GetPointClass());
}

// Every vertex and edge a classification passes answers for itself alone,
// whichever of them came before: the square's diagonal meets the corners
// (0,0) and (1,1), and a line across it at y = 0.5 the left and right edges,
// with the lists taken in each of their turns.
TEST_F(CurveClassTopology, EachElementAnswersForItselfInAnyOrder)
{
    auto edgeAtX = [this](double x) -> GkEdge* {
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVector3d a, b;
            edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMin(), a);
            edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMax(), b);
            if (a.x == x && b.x == x)
                return edges[i];
        }
        return nullptr;
    };
    ASSERT_EQ(4u, vertices.GetSize());
    ASSERT_EQ(4u, edges.GetSize());
    std::unique_ptr<GkBSplineCurve> diagonal(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)));
    std::unique_ptr<GkBSplineCurve> across(Line(ctx, GkVector3d(-0.5, 0.5, 0), GkVector3d(1.5, 0.5, 0)));
    const GkExtent1d I = diagonal->GetNaturalInterval(), J = across->GetNaturalInterval();
    for (unsigned long shift = 0; shift < 4; ++shift) {
        GkTA<GkVertex*> someVertices(ctx);
        for (unsigned long i = 0; i < 4; ++i)
            someVertices.Add(vertices[(i + shift) % 4]);
        GkCurveClass corners(diagonal.get(), I, nullptr, 1e-6, 0, nullptr);
        ASSERT_EQ(1000, corners.IntersectVertices(someVertices, *face->GetSurface(), 0));
        ASSERT_EQ(1u, corners.GetSize()) << shift;
        EXPECT_EQ(I.GetMin(), corners[0].m_sExtent.GetMin()) << shift;
        EXPECT_EQ(I.GetMax(), corners[0].m_sExtent.GetMax()) << shift;
        EXPECT_EQ(104, corners[0].m_sStartClass.GetPointClass()) << shift;
        EXPECT_EQ(VertexAt(GkVector3d(0, 0, 0)), corners[0].m_sStartClass.GetObject()) << shift;
        EXPECT_EQ(104, corners[0].m_sEndClass.GetPointClass()) << shift;
        EXPECT_EQ(VertexAt(GkVector3d(1, 1, 0)), corners[0].m_sEndClass.GetObject()) << shift;

        GkTA<GkEdge*> someEdges(ctx);
        for (unsigned long i = 0; i < 4; ++i)
            someEdges.Add(edges[(i + shift) % 4]);
        GkCurveClass sides(across.get(), J, nullptr, 1e-6, 0, nullptr);
        ASSERT_EQ(1000, sides.IntersectEdges(someEdges, *face->GetSurface(), 0, nullptr));
        ASSERT_EQ(3u, sides.GetSize()) << shift;
        EXPECT_NEAR(J.Evaluate(0.25), sides[1].m_sExtent.GetMin(), 1e-12) << shift;
        EXPECT_NEAR(J.Evaluate(0.75), sides[1].m_sExtent.GetMax(), 1e-12) << shift;
        EXPECT_EQ(103, sides[1].m_sStartClass.GetPointClass()) << shift;
        EXPECT_EQ(edgeAtX(0.0), sides[1].m_sStartClass.GetObject()) << shift;
        EXPECT_EQ(103, sides[1].m_sEndClass.GetPointClass()) << shift;
        EXPECT_EQ(edgeAtX(1.0), sides[1].m_sEndClass.GetObject()) << shift;
    }
}

TEST_F(CurveClassTopology, PartialCoincidenceSkipsClosedCurves)
{
    GkBSplineCurve* circle = nullptr;
    GkAxis2Placement base;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, circle));
    std::unique_ptr<GkBSplineCurve> hold(circle);
    GkCurveClass cc(circle, circle->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    cc[0].m_sInteriorClass.SetPointClass(103);
    cc[0].m_sInteriorClass.SetObject(edges[0]);
    double distance = -1.0;
    GkBSplineCurve* piece = reinterpret_cast<GkBSplineCurve*>(&distance);
    ASSERT_EQ(1000, cc.TestForPartialCoincidentEdges(cc, distance, piece));
    EXPECT_EQ(nullptr, piece);
    EXPECT_EQ(0.0, distance);

    // One piece between two vertices in both: nothing to report either.
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    GkCurveClass along(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    along[0].m_sStartClass.SetPointClass(104);
    along[0].m_sEndClass.SetPointClass(104);
    along[0].m_sInteriorClass.SetPointClass(103);
    along[0].m_sInteriorClass.SetObject(edges[0]);
    ASSERT_EQ(1000, along.TestForPartialCoincidentEdges(along, distance, piece));
    EXPECT_EQ(nullptr, piece);
}

TEST_F(CurveClassTopology, ExtractKeepsCommonPiecesAndTouchingPoints)
{
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    const GkExtent1d range = line->GetNaturalInterval();
    GkCurveClass a(line.get(), range, nullptr, 1e-6, 0, nullptr);
    GkCurveClass b(line.get(), range, nullptr, 1e-6, 0, nullptr);
    GkPointClass onFace;
    onFace.SetPointClass(102);
    onFace.SetObject(face);
    GkPointClass region;
    region.SetPointClass(101);
    int inserted = 0;
    // a: in over [0.2, 0.5] and [0.7, 1]; b: in over [0.3, 0.5] and [0, 0.2]
    // (touching a at 0.2 only) and on a vertex at 0.6 that a passes by.
    GkPointClass at;
    at.SetPointClass(101);
    for (double t : {0.2, 0.5, 0.7})
        ASSERT_EQ(1000, a.InsertPointClass(at, range.Evaluate(t), 1e20, inserted));
    a[1].m_sInteriorClass = region;
    a[3].m_sInteriorClass = region;
    for (double t : {0.2, 0.3, 0.5})
        ASSERT_EQ(1000, b.InsertPointClass(at, range.Evaluate(t), 1e20, inserted));
    b[0].m_sInteriorClass = region;
    b[2].m_sInteriorClass = region;

    GkTA<GkCurve*> curves(ctx);
    GkTA<GkVector3d> points(ctx);
    ASSERT_EQ(1000, a.ExtractGeometry(ctx, b, curves, nullptr, nullptr, &points));
    ASSERT_EQ(1u, curves.GetSize());
    GkVector3d p, q;
    const GkExtent1d piece = curves[0]->GetNaturalInterval();
    ASSERT_EQ(1000, curves[0]->EvaluatePoint(piece.GetMin(), p));
    ASSERT_EQ(1000, curves[0]->EvaluatePoint(piece.GetMax(), q));
    EXPECT_NEAR(0.0, (p - GkVector3d(3, 0, 0)).Length(), 1e-9);
    EXPECT_NEAR(0.0, (q - GkVector3d(5, 0, 0)).Length(), 1e-9);
    delete curves[0];
    ASSERT_EQ(1u, points.GetSize());
    EXPECT_NEAR(0.0, (points[0] - GkVector3d(2, 0, 0)).Length(), 1e-9);
}

TEST_F(CurveClassTopology, BadInputGivesAStatus)
{
    ReportCapture capture;
    GkPointClass result;
    // A face without surface.
    GkSurface* surface = face->GetSurfacePointer();
    face->SetSurface(nullptr);
    EXPECT_EQ(1006, face->PointClassify(GkVector2d(0.5, 0.5), 0, 1, result));
    EXPECT_EQ(1006, face->Point3DClassify(GkVector3d(0.5, 0.5, 0), 1e-6, 0, result));
    EXPECT_EQ(100, result.GetPointClass());
    face->SetSurface(surface);

    int inside = 1, unsure = 1;
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)));
    EXPECT_EQ(1006, face->EdgeCurveOnClassify(nullptr, 0.0, *line, line->GetNaturalInterval(), 1, 1e-6, inside,
                                              unsure));
    EXPECT_EQ(1006, face->SectorClassifyCurveOn(nullptr, 0.0, 0.0, 1, nullptr, 0.0, 0.0, 2, *line,
                                                line->GetNaturalInterval(), 1, 1e-6, 0, GkVector2d(0, 0), inside,
                                                unsure));
    GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkTA<GkEdge*> broken(ctx);
    broken.Add(nullptr);
    EXPECT_EQ(1006, cc.IntersectEdges(broken, *face->GetSurface(), 0, nullptr));
    EXPECT_EQ(1u, cc.GetSize());
}

TEST_F(CurveClassTopology, IntersectionResultsBecomeClasses)
{
    // A line along the square's bottom edge and beyond: a range on the edge
    // over [0, 0.5] of the line, a vertex hit at 0.5, and a reversed range
    // that is ignored.
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)));
    const GkExtent1d range = line->GetNaturalInterval();
    GkEdge* bottom = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d a, b;
        edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMin(), a);
        edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMax(), b);
        if (std::fabs(a.y) < 1e-12 && std::fabs(b.y) < 1e-12)
            bottom = edges[i];
    }
    ASSERT_NE(nullptr, bottom);
    GkSolutionArray solutions;
    GkSolution onEdge;
    onEdge.m_lType = GK_ST_RANGE_OF_VALUES;
    onEdge.m_lNumObjects = 1;
    onEdge.m_pObjects[0] = bottom;
    onEdge.m_sStart[0] = range.Evaluate(0.0);
    onEdge.m_sStart[1] = 0.0;
    onEdge.m_sEnd[0] = range.Evaluate(0.5);
    onEdge.m_sEnd[1] = 1.0;
    solutions.Add(onEdge);
    GkSolution reversed = onEdge;
    reversed.m_sStart[0] = range.Evaluate(0.9);
    reversed.m_sEnd[0] = range.Evaluate(0.8);
    solutions.Add(reversed);
    GkSolution atVertex;
    atVertex.m_lType = GK_ST_SINGLE_VALUE;
    atVertex.m_lNumObjects = 1;
    atVertex.m_pObjects[0] = VertexAt(GkVector3d(1, 0, 0));
    atVertex.m_sStart[0] = range.Evaluate(0.5);
    atVertex.m_sStart.m_dValue = 1e-9;
    solutions.Add(atVertex);

    GkCurveClass cc(line.get(), range, nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, cc.InsertTopologyIntersections(solutions));
    ASSERT_EQ(2u, cc.GetSize());
    EXPECT_EQ(103, cc[0].m_sStartClass.GetPointClass());
    EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(bottom, cc[0].m_sInteriorClass.GetObject());
    EXPECT_EQ(104, cc[0].m_sEndClass.GetPointClass()); // the vertex wins at the end of the run
    EXPECT_EQ(104, cc[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(100, cc[1].m_sInteriorClass.GetPointClass());

    // A piece already on a face is left alone without a restricting face.
    cc[1].m_sInteriorClass.SetPointClass(102);
    cc[1].m_sInteriorClass.SetObject(face);
    ASSERT_EQ(1000, cc.ClassifyFaceInterval(1, 1, face, nullptr));
    EXPECT_EQ(102, cc[1].m_sInteriorClass.GetPointClass());
}

// The unit cube moved out by 0.5: planes, quarter cylinders and sphere
// octants, its rounded edges quarter circles of radius 0.5.
GkBrep* RoundedCube(GkContext const& ctx)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    if (!cube)
        return nullptr;
    cube->SetTolerance(1e-6);
    GkBrep* result = nullptr;
    if (GkOffsetExecutive::OffsetBrep(ctx, cube, 0.5, 0, 1, 1e-6, result) != 1000) {
        delete cube;
        delete result;
        return nullptr;
    }
    return result;
}

// The control points and weights of a quarter circle of radius 0.5 and its
// centre: the middle control point is the far corner of the square.
bool QuarterArc(const GkBSplineCurve& spline, GkVector3d P[3], double w[3], GkVector3d& centre)
{
    if (spline.GetNumberControlPoints() != 3)
        return false;
    for (unsigned long k = 0; k < 3; ++k)
        if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k, P[k], w[k]) != 1000)
            return false;
    centre = P[0] + P[2] - P[1];
    return std::fabs((P[0] - centre).Length() - 0.5) < 1e-12 && std::fabs((P[2] - centre).Length() - 0.5) < 1e-12;
}

// The brep's edges whose curves are rational quadratic B-splines (the
// rounded cube's quarter circles), each with its place among the brep's
// edges and its curve.
struct ConicEdge {
    unsigned long index;
    GkEdge* edge;
    const GkBSplineCurve* spline;
};

std::vector<ConicEdge> ConicEdges(GkContext const& ctx, const GkBrep& brep)
{
    GkTA<GkEdge*> all(ctx);
    brep.GetEdges(all);
    std::vector<ConicEdge> found;
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        const GkCurve* curve = all[i]->GetCurve();
        if (curve && curve->IsKindOf(GK_TYPE_BSPLINE_CURVE) && curve->GetDegree() == 2 && curve->IsRational())
            found.push_back(ConicEdge{i, all[i], static_cast<const GkBSplineCurve*>(curve)});
    }
    return found;
}

// The cube moved out by 0.5 has quarter-circle edges on its rounded faces. A
// ray along such an edge, the edge's own arc, meets it over its whole length
// with the surface check on; the same arc pushed 1.5 tolerances off the
// surface and the edge still meets it, since the approaches' surface check
// widens the working tolerance.
TEST(CurveClassArcs, ArcAlongARoundedEdgeMeetsItWhereverTheSurfaceCheckReaches)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> hold(RoundedCube(ctx));
    ASSERT_NE(nullptr, hold);
    GkBrep* result = hold.get();
    unsigned long arcs = 0;
    for (const auto& [i, edge, conic] : ConicEdges(ctx, *result)) {
        const GkBSplineCurve& spline = *conic;
        GkVector3d P[3], centre;
        double w[3];
        ASSERT_TRUE(QuarterArc(spline, P, w, centre));
        ASSERT_NEAR(0.5, (P[0] - centre).Length(), 1e-12);
        GkTA<GkFace*> faces(ctx);
        edge->GetFaces(faces);
        ASSERT_EQ(2u, faces.GetSize());
        const GkSurface& surface = *faces[0]->GetSurface();
        const double tolerance = faces[0]->GetTolerance();
        const double tol = tolerance + edge->GetTolerance();
        ++arcs;
        for (double off : {0.0, 1.5 * tol}) {
            SCOPED_TRACE(testing::Message() << "edge " << i << " off " << off);
            std::unique_ptr<GkBSplineCurve> ray(new (ctx) GkBSplineCurve(spline));
            const double scale = (0.5 + off) / 0.5;
            for (unsigned long k = 0; k < 3; ++k)
                ASSERT_EQ(1000, ray->SetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k,
                                                     centre + (P[k] - centre) * scale, w[k]));
            GkTA<GkEdge*> one(ctx);
            one.Add(edge);
            GkCurveClass cc(ray.get(), edge->GetInterval(), nullptr, tolerance, 0, nullptr);
            ASSERT_EQ(1000, cc.IntersectEdges(one, surface, 1, nullptr));
            ASSERT_EQ(1u, cc.GetSize());
            EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
            EXPECT_EQ(edge, cc[0].m_sInteriorClass.GetObject());
            EXPECT_NEAR(edge->GetInterval().GetMin(), cc[0].m_sExtent.GetMin(), 1e-9);
            EXPECT_NEAR(edge->GetInterval().GetMax(), cc[0].m_sExtent.GetMax(), 1e-9);
            // Without the surface check the pushed arc is beyond the tolerance.
            GkCurveClass plain(ray.get(), edge->GetInterval(), nullptr, tolerance, 0, nullptr);
            ASSERT_EQ(1000, plain.IntersectEdges(one, surface, 0, nullptr));
            ASSERT_EQ(1u, plain.GetSize());
            EXPECT_EQ(off == 0.0 ? 103 : 100, plain[0].m_sInteriorClass.GetPointClass());
        }
    }
    EXPECT_EQ(24u, arcs);
}

// On the same rounded faces, a ray along a straight edge meets the arc edges
// at its end, and an arc ray meets the straight edges at its ends; pushed 1.5
// tolerances out from the axis, only the surface check still finds the
// meeting points.
TEST(CurveClassArcs, RulingAndArcOfARoundedFaceMeetAtTheirCommonEnd)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> hold(RoundedCube(ctx));
    ASSERT_NE(nullptr, hold);
    GkBrep* result = hold.get();
    GkTA<GkFace*> faces(ctx);
    result->GetFaces(faces);
    unsigned long pairs = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkTA<GkEdge*> edges(ctx);
        faces[f]->GetEdges(edges);
        GkEdge* arc = nullptr;
        GkEdge* ruling = nullptr;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            const GkCurve* curve = edges[i]->GetCurve();
            if (curve->GetDegree() == 2 && curve->IsRational())
                arc = arc ? arc : edges[i];
            else if (curve->GetDegree() == 1)
                ruling = ruling ? ruling : edges[i];
        }
        if (!arc || !ruling)
            continue; // the planes and the corner spheres
        ++pairs;
        const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(*arc->GetCurve());
        GkVector3d P[3], centre;
        double w[3];
        ASSERT_TRUE(QuarterArc(spline, P, w, centre));
        const GkVector3d axis = (P[0] - centre) * (P[2] - centre) * 4.0; // unit: both legs are 0.5
        GkVector3d r0, r1;
        ASSERT_EQ(1000, ruling->GetCurve()->EvaluatePoint(ruling->GetInterval().GetMin(), r0));
        ASSERT_EQ(1000, ruling->GetCurve()->EvaluatePoint(ruling->GetInterval().GetMax(), r1));
        const double tolerance = faces[f]->GetTolerance();
        const double tol = tolerance + ruling->GetTolerance();
        const GkSurface& surface = *faces[f]->GetSurface();
        for (double off : {0.0, 1.5 * tol}) {
            SCOPED_TRACE(testing::Message() << "face " << f << " off " << off);
            // The ruling pushed out from the axis, against the arc.
            const GkVector3d out0 = r0 - centre - axis * (r0 - centre).Dot(axis);
            const GkVector3d push = out0 * (off / out0.Length());
            std::unique_ptr<GkBSplineCurve> line(Line(ctx, r0 + push, r1 + push));
            // The arc pushed out from its centre, against the ruling.
            std::unique_ptr<GkBSplineCurve> round(new (ctx) GkBSplineCurve(spline));
            for (unsigned long k = 0; k < 3; ++k)
                ASSERT_EQ(1000, round->SetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k,
                                                       centre + (P[k] - centre) * ((0.5 + off) / 0.5), w[k]));
            struct Case {
                const GkCurve* ray;
                GkExtent1d interval;
                GkEdge* edge;
            } const cases[2] = {{line.get(), line->GetNaturalInterval(), arc}, {round.get(), arc->GetInterval(), ruling}};
            for (const Case& c : cases) {
                GkTA<GkEdge*> one(ctx);
                one.Add(c.edge);
                for (int check = 1; check >= 0; --check) {
                    GkCurveClass cc(const_cast<GkCurve*>(c.ray), c.interval, nullptr, tolerance, 0, nullptr);
                    ASSERT_EQ(1000, cc.IntersectEdges(one, surface, check, nullptr));
                    unsigned long met = 0;
                    for (unsigned long k = 0; k < cc.GetSize(); ++k) {
                        const GkPointClass* ends[2] = {&cc[k].m_sStartClass, &cc[k].m_sEndClass};
                        for (const GkPointClass* e : ends)
                            if (e->GetPointClass() == 103) {
                                EXPECT_EQ(c.edge, e->GetObject());
                                ++met;
                            }
                        EXPECT_EQ(100, cc[k].m_sInteriorClass.GetPointClass());
                    }
                    EXPECT_EQ(check || off == 0.0 ? 1u : 0u, met) << "surface check " << check;
                }
            }
        }
    }
    EXPECT_EQ(12u, pairs);
}

// A ray in the plane of a quarter-circle edge of the rounded cube, the plane
// given as the face's surface: tangent to the arc at its first end, the ray
// touches it there; along the chord it crosses the arc at both ends; clear
// of the circle by ten tolerances it meets nothing. The same rays lifted 1.5
// tolerances off the plane are found by the approaches' surface check alone,
// which widens the working tolerance; without it the lifted rays meet
// nothing. So for the edge off a lifted plane, whose tolerance the check
// raises.
TEST(CurveClassArcs, RaysInTheArcsPlaneMeetItWhereverTheSurfaceCheckReaches)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> hold(RoundedCube(ctx));
    ASSERT_NE(nullptr, hold);
    unsigned long arcs = 0;
    for (const auto& [i, edge, conic] : ConicEdges(ctx, *hold)) {
        const GkBSplineCurve& spline = *conic;
        GkVector3d P[3], centre;
        double w[3];
        ASSERT_TRUE(QuarterArc(spline, P, w, centre));
        ++arcs;
        // The arc's plane, its first end at the origin, the tangent there along x.
        const GkVector3d x = (P[1] - P[0]) * (1.0 / (P[1] - P[0]).Length());
        GkVector3d normal = (P[1] - P[0]) * (P[2] - P[1]);
        normal = normal * (1.0 / normal.Length());
        const GkVector3d y = normal * x;
        std::unique_ptr<GkPlane> plane(Plane(ctx, P[0], x, y, GkExtent2d(GkVector2d(-4, -4), GkVector2d(4, 4))));
        const double tolerance = 1e-6;
        const double tol = tolerance + edge->GetTolerance();
        const GkVector3d inward = (centre - P[0]) * 2.0; // unit
        struct Ray {
            const char* name;
            GkVector3d from, to;
            unsigned long met;
        } const rays[] = {
            {"tangent", P[0] - 0.3 * x, P[0] + 0.7 * x, 2},
            {"chord", P[0] + (P[0] - P[2]) * 0.5, P[2] + (P[2] - P[0]) * 0.5, 4},
            {"clear", P[0] - 0.3 * x - 10.0 * tol * inward, P[0] + 0.7 * x - 10.0 * tol * inward, 0},
        };
        for (const Ray& r : rays)
            for (double lift : {0.0, 1.5 * tol})
                for (int check = 1; check >= 0; --check) {
                    SCOPED_TRACE(testing::Message() << "edge " << i << " " << r.name << " lift " << lift << " check "
                                                    << check);
                    std::unique_ptr<GkBSplineCurve> line(Line(ctx, r.from + lift * normal, r.to + lift * normal));
                    GkTA<GkEdge*> one(ctx);
                    one.Add(edge);
                    GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
                    ASSERT_EQ(1000, cc.IntersectEdges(one, *plane, check, nullptr));
                    // Each meeting point ends one piece and starts the next.
                    unsigned long met = 0;
                    for (unsigned long k = 0; k < cc.GetSize(); ++k) {
                        const GkPointClass* ends[2] = {&cc[k].m_sStartClass, &cc[k].m_sEndClass};
                        for (const GkPointClass* e : ends)
                            met += e->GetPointClass() == 103 ? 1 : 0;
                        EXPECT_EQ(100, cc[k].m_sInteriorClass.GetPointClass());
                    }
                    EXPECT_EQ(lift == 0.0 || check ? r.met : 0u, met);
                    EXPECT_EQ(met / 2 + 1, cc.GetSize());
                }
        // The plane and the tangent ray lifted 1.5 tolerances: now the edge
        // lies off the plane, and the surface check finds the touch and
        // raises the edge's tolerance to twice its distance.
        std::unique_ptr<GkPlane> lifted(
            Plane(ctx, P[0] + 1.5 * tol * normal, x, y, GkExtent2d(GkVector2d(-4, -4), GkVector2d(4, 4))));
        std::unique_ptr<GkBSplineCurve> line(
            Line(ctx, P[0] - 0.3 * x + 1.5 * tol * normal, P[0] + 0.7 * x + 1.5 * tol * normal));
        for (int check = 0; check <= 1; ++check) {
            SCOPED_TRACE(testing::Message() << "edge " << i << " off the plane, check " << check);
            GkTA<GkEdge*> one(ctx);
            one.Add(edge);
            GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
            ASSERT_EQ(1000, cc.IntersectEdges(one, *lifted, check, nullptr));
            EXPECT_EQ(check ? 2u : 1u, cc.GetSize());
            EXPECT_NEAR(check ? 3.0 * tol : 1e-6, edge->GetTolerance(), 1e-12);
        }
    }
    EXPECT_EQ(24u, arcs);
}

// Whole circles of several arcs against the faces of a hole through a box,
// with the surface check: the circle where a rolled rim leaves the wall meets
// the wall's seam at its start and nothing else of the wall; the circle where
// it leaves the top goes round the hole's rim without meeting it; a ray
// across the top meets the rim once; a circle on the rim itself meets it all
// the way round.
TEST(CurveClassArcs, WholeCirclesAgainstAHoleTheirSeamsAndRays)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> hold(box_minus_cylinder(ctx, 0.5));
    ASSERT_NE(nullptr, hold);
    GkTA<GkFace*> faces(ctx);
    hold->GetFaces(faces);
    GkFace* top = nullptr;
    GkFace* wall = nullptr;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkExtent3d box;
        ASSERT_EQ(1000, faces[f]->CalculateBoundingBox(box));
        if (box.GetMin().z > 0.99)
            top = faces[f];
        else if (box.GetMax().x < 0.51 && box.GetMin().x > -0.51)
            wall = faces[f];
    }
    ASSERT_NE(nullptr, top);
    ASSERT_NE(nullptr, wall);
    auto circle = [&](double radius, double z) {
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(0, 0, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* made = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, 0.0, 360.0,
                                                            (GkNurbCircleParam)0, made));
        return made;
    };
    std::unique_ptr<GkBSplineCurve> leaving(circle(0.5, 0.8)), around(circle(0.7, 1.0)), rim(circle(0.5, 1.0));
    std::unique_ptr<GkBSplineCurve> ray(Line(ctx, GkVector3d(0.2, -0.9, 1.0), GkVector3d(0.2, 0.2, 1.0)));
    ASSERT_TRUE(leaving && around && rim && ray);
    struct Case {
        const char* name;
        const GkCurve* curve;
        GkFace* face;
        unsigned long pieces, onEdge;
    } const cases[] = {
        {"leaving the wall", leaving.get(), wall, 1, 2},
        {"around the rim", around.get(), top, 1, 0},
        {"ray across the top", ray.get(), top, 2, 2},
        {"on the rim", rim.get(), top, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<GkEdge*> edges(ctx);
        c.face->GetEdges(edges);
        GkCurveClass cc(const_cast<GkCurve*>(c.curve), c.curve->GetNaturalInterval(), nullptr, c.face->GetTolerance(),
                        0, nullptr);
        ASSERT_EQ(1000, cc.IntersectEdges(edges, *c.face->GetSurface(), 1, nullptr));
        unsigned long onEdge = 0;
        for (unsigned long k = 0; k < cc.GetSize(); ++k) {
            const GkPointClass* ends[2] = {&cc[k].m_sStartClass, &cc[k].m_sEndClass};
            for (const GkPointClass* e : ends)
                onEdge += e->GetPointClass() == 103 || e->GetPointClass() == 104 ? 1 : 0;
        }
        EXPECT_EQ(c.pieces, cc.GetSize());
        EXPECT_EQ(c.onEdge, onEdge);
    }
}

// Rulings of the hole's wall against the wall's edges, the top rim split in
// two arcs: a ruling reaching the rim meets the arc it stands on at its end
// and the other arc nowhere; ending short of the rim by half the tolerances
// it still meets the arc, by three times them, or by half the height, not.
TEST(CurveClassArcs, RulingsOfTheWallAgainstTheArcsOfItsRim)
{
    GkContext ctx(1000, 200, 200, 200);
    const double r = 0.5;
    std::unique_ptr<GkBrep> hold(box_minus_cylinder(ctx, r));
    ASSERT_NE(nullptr, hold);
    GkTA<GkFace*> faces(ctx);
    hold->GetFaces(faces);
    GkFace* wall = nullptr;
    for (unsigned long f = 0; f < faces.GetSize(); ++f)
        if (faces[f]->GetSurface()->GetType() == 15013)
            wall = faces[f];
    ASSERT_NE(nullptr, wall);
    GkTA<GkEdge*> edges(ctx);
    wall->GetEdges(edges);
    GkEdge* rim = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d p;
        ASSERT_EQ(1000, edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().Evaluate(0.5), p));
        if (std::fabs(p.z - 1.0) < 1e-12 && std::fabs(std::hypot(p.x, p.y) - r) < 1e-12)
            rim = edges[i];
    }
    ASSERT_NE(nullptr, rim);
    const GkExtent1d whole = rim->GetInterval();
    // Where the rulings stand: a sixth of the way round the rim, on the
    // short arc, and past half way, on the long one.
    GkVector3d feet[2];
    ASSERT_EQ(1000, rim->GetCurve()->EvaluatePoint(whole.Evaluate(0.15), feet[0]));
    ASSERT_EQ(1000, rim->GetCurve()->EvaluatePoint(whole.Evaluate(0.6), feet[1]));
    GkEdge* short_ = nullptr;
    GkEdge* long_ = nullptr;
    GkVertex* split = nullptr;
    hold->SetEditInProgress(1);
    ASSERT_EQ(1000, hold->MakeVertexSplitEdge(rim, whole.Evaluate(0.3), short_, long_, split));
    hold->SetEditInProgress(0);
    ASSERT_TRUE(short_ && long_);
    if (short_->GetInterval().GetLength() > long_->GetInterval().GetLength())
        std::swap(short_, long_);
    edges.ReSet();
    wall->GetEdges(edges);
    double rimTolerance = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        rimTolerance = std::max(rimTolerance, edges[i]->GetTolerance());
    const double tolerance = wall->GetTolerance();
    const double t = tolerance + rimTolerance;
    struct Case {
        int foot;
        double z1;
        const GkEdge* met;
    } const cases[] = {
        {0, 1.0, short_}, {1, 1.0, long_}, {0, 1.0 - 0.5 * t, short_}, {1, 1.0 - 0.5 * t, long_},
        {0, 1.0 - 3.0 * t, nullptr}, {0, 0.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "foot " << c.foot << " to " << c.z1);
        const GkVector3d foot = feet[c.foot];
        std::unique_ptr<GkBSplineCurve> ruling(
            Line(ctx, GkVector3d(foot.x, foot.y, -0.5), GkVector3d(foot.x, foot.y, c.z1)));
        GkCurveClass cc(ruling.get(), ruling->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
        ASSERT_EQ(1000, cc.IntersectEdges(edges, *wall->GetSurface(), 1, nullptr));
        unsigned long onEdge = 0;
        for (unsigned long k = 0; k < cc.GetSize(); ++k) {
            const GkPointClass* ends[2] = {&cc[k].m_sStartClass, &cc[k].m_sEndClass};
            for (const GkPointClass* e : ends) {
                if (e->GetPointClass() != 103)
                    continue;
                ++onEdge;
                EXPECT_EQ(c.met, e->GetObject());
                GkVector3d p;
                const GkEdge* edge = static_cast<const GkEdge*>(e->GetObject());
                ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(e->GetTParam(), p));
                EXPECT_NEAR(0.0, (p - foot).Length(), 1e-9);
            }
        }
        EXPECT_EQ(c.met ? 1u : 0u, onEdge);
    }
}

// A curve of arcs of one circle is known by its knots and control points,
// whatever the interval asked about, wherever the curve lives and whatever
// was asked before: an edit in place makes it another curve, and undoing the
// edit gives the first answer back.
TEST(CurveClassArcs, ACircleOfArcsIsFoundByTheCurvesNumbersAlone)
{
    GkContext ctx(1000, 200, 200, 200);
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* made = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.5, 0.0, 360.0, (GkNurbCircleParam)0,
                                                        made));
    std::unique_ptr<GkBSplineCurve> rim(made);
    GkCurve* copied = nullptr;
    ASSERT_EQ(1000, rim->Copy(ctx, copied));
    std::unique_ptr<GkCurve> copy(copied);
    struct Found {
        bool circle = false, whole = false;
        GkVector3d centre, normal, start;
        double radius = 0.0;
    };
    auto ask = [](const GkCurve& curve, const GkExtent1d& interval) {
        Found f;
        f.circle = gkcc_CircleOfArcs(curve, interval, f.centre, f.normal, f.radius, f.start, f.whole);
        return f;
    };
    auto same = [](const Found& a, const Found& b) {
        EXPECT_EQ(a.circle, b.circle);
        EXPECT_EQ(a.radius, b.radius);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.centre[k], b.centre[k]);
            EXPECT_EQ(a.normal[k], b.normal[k]);
            EXPECT_EQ(a.start[k], b.start[k]);
        }
    };
    const GkExtent1d all = rim->GetNaturalInterval();
    const GkExtent1d half(all.GetMin(), 0.5 * (all.GetMin() + all.GetMax()));
    const Found first = ask(*rim, all);
    ASSERT_TRUE(first.circle);
    EXPECT_TRUE(first.whole);
    EXPECT_NEAR(0.5, first.radius, 1e-12);
    EXPECT_NEAR(1.0, first.centre.z, 1e-12);
    const Found part = ask(*rim, half);
    EXPECT_FALSE(part.whole);
    same(first, part);
    const Found other = ask(*copy, all);
    EXPECT_TRUE(other.whole);
    same(first, other);
    // Control point 1 pulled off the circle, in place: no longer a circle;
    // put back as it was stored, the same curve again.
    GkVector3d point;
    double weight = 0.0;
    ASSERT_EQ(1000, rim->GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, 1, point, weight));
    ASSERT_EQ(1000, rim->SetControlPoint(GK_POINT_FORM_HOMOGENEOUS, 1, point + GkVector3d(0, 0, 0.1), weight));
    EXPECT_FALSE(ask(*rim, all).circle);
    EXPECT_TRUE(ask(*copy, all).circle);
    ASSERT_EQ(1000, rim->SetControlPoint(GK_POINT_FORM_HOMOGENEOUS, 1, point, weight));
    const Found again = ask(*rim, all);
    EXPECT_TRUE(again.whole);
    same(first, again);
}

// The face's elements near the curve, each list against the face's whole
// list filtered by the exact tests, element by element in the face's order;
// tells how many vertices and edges were expected.
void CheckNearAgainstFiltered(GkContext& ctx, GkCurveClass const& cc, GkFace const& face, int surfaceCheck,
                              double tolerance, GkExtent3d const& box, GkTA<GkVertex*> const& allVertices,
                              GkTA<GkEdge*> const& allEdges, unsigned long checked, size_t& wantVertexCount,
                              size_t& wantEdgeCount)
{
    GkTA<GkVertex*> vertices(ctx);
    GkTA<GkEdge*> edges(ctx);
    gkcc_FaceElementsNear(cc, face, surfaceCheck, vertices, edges);
    std::vector<GkVertex*> wantVertices;
    for (unsigned long i = 0; i < allVertices.GetSize(); ++i)
        if (!gkcc_VertexBeyond(*allVertices[i], tolerance, surfaceCheck, box))
            wantVertices.push_back(allVertices[i]);
    std::vector<GkEdge*> wantEdges;
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i)
        if (!gkcc_EdgeBeyond(*allEdges[i], tolerance, box))
            wantEdges.push_back(allEdges[i]);
    wantVertexCount = wantVertices.size();
    wantEdgeCount = wantEdges.size();
    ASSERT_EQ(wantVertices.size(), vertices.GetSize()) << checked;
    for (unsigned long i = 0; i < wantVertices.size(); ++i)
        ASSERT_EQ(wantVertices[i], vertices[i]) << checked << " " << i;
    ASSERT_EQ(wantEdges.size(), edges.GetSize()) << checked;
    for (unsigned long i = 0; i < wantEdges.size(); ++i)
        ASSERT_EQ(wantEdges[i], edges[i]) << checked << " " << i;
}

// Every probe checked as CheckNearAgainstFiltered checks it, with and without
// the surface check; tally is told the vertices and edges each expected.
template <class Tally>
void CheckProbesNear(GkContext& ctx, std::vector<std::unique_ptr<GkBSplineCurve>> const& probes, GkFace const& face,
                     double tolerance, GkTA<GkVertex*> const& allVertices, GkTA<GkEdge*> const& allEdges,
                     unsigned long& checked, Tally tally)
{
    for (auto const& probe : probes) {
        GkCurveClass cc(probe.get(), probe->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
        GkExtent3d box;
        ASSERT_EQ(1000, probe->CalculateBoundingBox(probe->GetNaturalInterval(), &box, nullptr));
        for (int surfaceCheck = 0; surfaceCheck < 2; ++surfaceCheck) {
            size_t wantVertices = 0, wantEdges = 0;
            CheckNearAgainstFiltered(ctx, cc, face, surfaceCheck, tolerance, box, allVertices, allEdges, checked,
                                     wantVertices, wantEdges);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            tally(wantVertices, wantEdges);
            ++checked;
        }
    }
}

} // namespace

// The elements of a face near a curve: an edge whose curve has a cache is
// ruled out by the cache's box, read where the cache is found, exactly as the
// exact box test rules it out; without caches the edges' pole hulls keep at
// least what the exact test keeps. Both in the face's edge order.
TEST(CurveClassNearElements, CachedEdgesAreRuledOutAsTheExactTestRulesThemOut)
{
    GkContext ctx(1000, 200, 200, 200);
    double const pi = 3.141592653589793;
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-6);
    GkTA<GkCurve*> sides(ctx);
    int const count = 10;
    for (int i = 0; i < count; ++i) {
        double const a = 2.0 * pi * i / count, b = 2.0 * pi * (i + 1) / count;
        GkBSplineCurve* side = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(3.0 * std::cos(a), 2.0 * std::sin(a), 0),
                                                          GkVector3d(3.0 * std::cos(b), 2.0 * std::sin(b), 0), side,
                                                          0));
        sides.Add(side);
    }
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), sides, 1e-6, faces));
    ASSERT_EQ(1u, faces.GetSize());
    GkFace const& face = *faces[0];
    GkTA<GkEdge*> all(ctx);
    face.GetEdges(all);
    ASSERT_EQ((unsigned long)count, all.GetSize());
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        ASSERT_EQ(14033, all[i]->GetCurve()->GetType());

    // Probes across the face and past it, short and long.
    std::vector<std::unique_ptr<GkBSplineCurve>> probes;
    for (int i = -4; i <= 4; ++i)
        for (double length : {0.2, 1.5, 7.0}) {
            GkBSplineCurve* probe = nullptr;
            GkVector3d const start(0.8 * i, 0.45 * i - 0.3, 0);
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, start, start + GkVector3d(length, 0.1, 0),
                                                              probe, 0));
            probes.emplace_back(probe);
        }
    for (int cached = 0; cached < 2; ++cached) {
        for (unsigned long i = 0; i < all.GetSize(); ++i) {
            if (cached)
                ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, all[i]->GetCurve()));
            else
                GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, all[i]->GetCurve());
            ASSERT_EQ(cached != 0, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, all[i]->GetCurve()) != nullptr);
        }
        unsigned long keptSome = 0, ruledOutSome = 0;
        for (auto const& probe : probes) {
            double const tolerance = 1e-6;
            GkCurveClass cc(probe.get(), probe->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
            GkExtent3d box;
            ASSERT_EQ(1000, probe->CalculateBoundingBox(probe->GetNaturalInterval(), &box, nullptr));
            GkTA<GkVertex*> vertices(ctx);
            GkTA<GkEdge*> near(ctx);
            gkcc_FaceElementsNear(cc, face, 0, vertices, near);
            GkTA<GkEdge*> exact(ctx);
            for (unsigned long i = 0; i < all.GetSize(); ++i)
                if (!gkcc_EdgeBeyond(*all[i], tolerance, box))
                    exact.Add(all[i]);
            if (cached) {
                ASSERT_EQ(exact.GetSize(), near.GetSize());
                for (unsigned long i = 0; i < exact.GetSize(); ++i)
                    EXPECT_EQ(exact[i], near[i]) << i;
            } else {
                // The exact test's edges, in order, among those kept.
                unsigned long at = 0;
                for (unsigned long i = 0; i < near.GetSize() && at < exact.GetSize(); ++i)
                    if (near[i] == exact[at])
                        ++at;
                EXPECT_EQ(exact.GetSize(), at);
            }
            keptSome += exact.GetSize() > 0;
            ruledOutSome += exact.GetSize() < all.GetSize();
        }
        EXPECT_GT(keptSome, 0u);
        EXPECT_GT(ruledOutSome, 0u);
    }
    delete brep;
}

// A face bounded by arcs, each one rational quadratic span without a cache:
// the elements near short probes inside the arcs' bulges, on them and just
// past them are those the exact tests keep, in the face's order.
TEST(CurveClassNearElements, ArcsAreRuledOutAsTheExactTestRulesThemOut)
{
    GkContext ctx(1000, 200, 200, 200);
    double const pi = 3.141592653589793;
    double const tolerance = 1e-6;
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(tolerance);
    GkAxis2Placement const placement;
    GkTA<GkCurve*> arcs(ctx);
    int const count = 6;
    for (int i = 0; i < count; ++i) {
        GkBSplineCurve* arc = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 2.0, 60.0 * i, 60.0 * (i + 1),
                                                            GK_NURB_CIRCLE_QUADRATIC, arc));
        arcs.Add(arc);
    }
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), arcs, tolerance, faces));
    ASSERT_EQ(1u, faces.GetSize());
    GkFace const& face = *faces[0];
    GkTA<GkVertex*> allVertices(ctx);
    GkTA<GkEdge*> allEdges(ctx);
    face.GetVertices(allVertices);
    face.GetEdges(allEdges);
    ASSERT_EQ((unsigned long)count, allEdges.GetSize());
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i) {
        GkCurve const* curve = allEdges[i]->GetCurve();
        ASSERT_TRUE(curve && typeid(*curve) == typeid(GkBSplineCurve));
        qd_curve const* record = static_cast<GkBSplineCurve const*>(curve)->GetQdNurbPointer();
        ASSERT_TRUE(record);
        ASSERT_EQ(2, (int)record->degree);
        ASSERT_EQ(2, (int)record->polygon->last);
        ASSERT_GT(record->polygon->points[1].w, 0.0);
        ASSERT_LT(record->polygon->points[1].w, 1.0);
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, curve);
        ASSERT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, curve));
    }
    // Short probes along the circle, at the arcs' middles (where a chord lies
    // 0.27 inside) and between, from well inside to just past the arcs.
    std::vector<std::unique_ptr<GkBSplineCurve>> probes;
    for (int k = 0; k < 24; ++k) {
        double const a = 2.0 * pi * (k + 0.5) / 24.0;
        GkVector3d const radial(std::cos(a), std::sin(a), 0), along(-std::sin(a), std::cos(a), 0);
        for (double r : {1.5, 1.8, 1.9, 1.99, 2.0, 2.01, 2.2}) {
            GkBSplineCurve* probe = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, r * radial - 0.02 * along,
                                                              r * radial + 0.02 * along, probe, 0));
            probes.emplace_back(probe);
        }
    }
    unsigned long checked = 0, keptSome = 0, ruledOutSome = 0;
    CheckProbesNear(ctx, probes, face, tolerance, allVertices, allEdges, checked,
                    [&](size_t, size_t wantEdges) {
                        keptSome += wantEdges != 0;
                        ruledOutSome += wantEdges < allEdges.GetSize();
                    });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_GT(keptSome, 100u);
    EXPECT_EQ(checked, ruledOutSome);
    delete brep;
}

// A vertex is beyond a curve's box when its distance outside the box along
// some axis, the largest of 0 and its gaps that is a number, exceeds the
// reach: inside, on the reach, just past it, past on each side and axis, with
// gaps that are no number, and for reaches that are negative or no number.
TEST(CurveClassNearElements, VertexBeyondTheReachOfTheBox)
{
    GkContext ctx(1000, 200, 200, 200);
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-5);
    double const nan = std::nan("");
    GkExtent3d const box(GkVector3d(0, 0, 0), GkVector3d(1, 2, 3));
    struct Case {
        GkVector3d point;
        double tolerance; // of the classification
        int surfaceCheck;
        bool beyond;
    } const cases[] = {
        {GkVector3d(0.5, 1, 1.5), 1e-3, 0, false},           // inside
        {GkVector3d(1.0 + 1e-3, 1, 1.5), 1e-3, 0, false},    // within the reach
        {GkVector3d(1.0 + 2e-3, 1, 1.5), 1e-3, 0, true},     // past it in x above
        {GkVector3d(0.5, -2e-3, 1.5), 1e-3, 0, true},        // in y below
        {GkVector3d(0.5, 1, 3.0 + 2e-3), 1e-3, 0, true},     // in z above
        {GkVector3d(0.5, 1, 3.0 + 2e-3), 1e-3, 1, false},    // the surface check reaches 1000 B-rep tolerances, 1e-2
        {GkVector3d(0.5, 1, 3.0 + 2e-2), 1e-3, 1, true},
        {GkVector3d(nan, 1, 1.5), 1e-3, 0, false},           // a gap that is no number counts as none
        {GkVector3d(nan, 5.0, 1.5), 1e-3, 0, true},
        {GkVector3d(0.5, 1, 1.5), -1.0, 0, true},            // no reach at all: beyond even inside
        {GkVector3d(0.5, 1, 1.5), nan, 0, false},            // a reach that is no number rules out nothing
        {GkVector3d(nan, nan, nan), -1.0, 0, true},
    };
    for (Case const& c : cases) {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, vertex));
        vertex->SetPoint(c.point);
        EXPECT_EQ(c.beyond, gkcc_VertexBeyond(*vertex, c.tolerance, c.surfaceCheck, box))
            << c.point.x << " " << c.point.y << " " << c.point.z << " " << c.tolerance;
    }
    delete brep;
}

// The elements of a face near a curve while a long chain of curves is merged
// into the face one by one, as a profile is, and then a cut splits the face:
// after each merge every probe's vertices are those of the face's whole list
// the exact test keeps, in the list's order, and its edges, their curves all
// cached, likewise; a finder that files the face's elements must answer the
// same lists, for the plain face and for the composite the cut makes.
TEST(CurveClassNearElements, AnswerFollowsTheFaceThroughManyMerges)
{
    GkContext ctx(1000, 200, 200, 200);
    double const pi = 3.141592653589793;
    double const tolerance = 1e-6;
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(tolerance);
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* curve = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, curve, 0));
        return curve;
    };
    GkTA<GkCurve*> square(ctx);
    GkVector3d const corners[] = {GkVector3d(-4, -4, 0), GkVector3d(4, -4, 0), GkVector3d(4, 4, 0),
                                  GkVector3d(-4, 4, 0)};
    for (int i = 0; i < 4; ++i)
        square.Add(line(corners[i], corners[(i + 1) % 4]));
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), square, tolerance, faces));
    ASSERT_EQ(1u, faces.GetSize());
    GkSurface const& surface = *faces[0]->GetSurface();

    // An open spiral of sides inside the face, then a cut right across it.
    std::vector<std::unique_ptr<GkBSplineCurve>> pieces;
    int const sides = 48;
    auto spiral = [&](int i) {
        double const a = 2.0 * pi * i / 16.0, r = 0.5 + 2.5 * i / sides;
        return GkVector3d(r * std::cos(a), r * std::sin(a), 0);
    };
    for (int i = 0; i < sides; ++i)
        pieces.emplace_back(line(spiral(i), spiral(i + 1)));
    pieces.emplace_back(line(GkVector3d(-4, 0.1, 0), GkVector3d(4, 0.1, 0)));

    std::vector<std::unique_ptr<GkBSplineCurve>> probes;
    for (int i = -3; i <= 3; ++i)
        for (double length : {0.3, 2.0}) {
            GkVector3d const start(1.1 * i, 0.7 * i - 0.2, 0);
            probes.emplace_back(line(start, start + GkVector3d(length, 0.2 * length, 0)));
        }
    brep->SetEditInProgress(1);
    brep->SetMakeComposites(1);
    unsigned long checked = 0, keptSome = 0, ruledOutSome = 0, edgeCount = 0;
    int composite = 0;
    for (auto const& piece : pieces) {
        GkTA<GkCurve*> one(ctx);
        one.Add(piece.get());
        GkTA<GkFace*> touched(ctx);
        GkTA<GkEdge*> on(ctx);
        ASSERT_EQ(1000, brep->MergeCurvesOnSurface(surface, tolerance, one, nullptr, touched, on, 0));
        GkObject* owner = surface.GetOwner();
        ASSERT_TRUE(owner && owner->IsKindOf(GK_TYPE_FACE));
        GkFace const& face = *static_cast<GkFace*>(owner);
        GkTA<GkVertex*> allVertices(ctx);
        GkTA<GkEdge*> allEdges(ctx);
        face.GetVertices(allVertices);
        face.GetEdges(allEdges);
        for (unsigned long i = 0; i < allEdges.GetSize(); ++i)
            ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, allEdges[i]->GetCurve()));
        composite = owner->IsKindOf(GK_TYPE_CFACE);
        edgeCount = allEdges.GetSize();
        CheckProbesNear(ctx, probes, face, tolerance, allVertices, allEdges, checked,
                        [&](size_t, size_t wantEdges) {
                            keptSome += wantEdges != 0;
                            ruledOutSome += wantEdges < allEdges.GetSize();
                        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    brep->SetEditInProgress(0);
    brep->SetMakeComposites(0);
    EXPECT_EQ(2u * probes.size() * pieces.size(), checked);
    EXPECT_GT(keptSome, 0u);
    EXPECT_GT(ruledOutSome, 0u);
    // The cut split the face and, where it crossed the spiral, its sides.
    EXPECT_TRUE(composite);
    EXPECT_GT(edgeCount, 4ul + sides + 1);
    delete brep;
}

// The elements of a face near a curve while squares are merged into it one
// side at a time, as the cuts of a row of pockets meet the top of a slab:
// over a face of many elements, an index learnt from the first walk and
// kept up to date by the merges answers every probe as the walk of the
// face's whole lists does, the probes that meet several squares' rings and
// those that meet none alike.
TEST(CurveClassNearElements, IndexLearntFromTheWalkFollowsTheMergedSquares)
{
    GkContext ctx(1000, 200, 200, 200);
    double const tolerance = 1e-6;
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(tolerance);
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* curve = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, curve, 0));
        return curve;
    };
    GkTA<GkCurve*> outline(ctx);
    int const squares = 72, unindexed = 66;
    GkVector3d const corners[] = {GkVector3d(0, 0, 0), GkVector3d(2.0 * squares, 0, 0),
                                  GkVector3d(2.0 * squares, 2, 0), GkVector3d(0, 2, 0)};
    for (int i = 0; i < 4; ++i)
        outline.Add(line(corners[i], corners[(i + 1) % 4]));
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), outline, tolerance, faces));
    ASSERT_EQ(1u, faces.GetSize());
    GkSurface const& surface = *faces[0]->GetSurface();

    // Squares in a row, each side in turn.
    std::vector<std::unique_ptr<GkBSplineCurve>> sides;
    for (int s = 0; s < squares; ++s) {
        double const x = 2.0 * s + 0.5;
        GkVector3d const p[4] = {GkVector3d(x, 0.5, 0), GkVector3d(x + 1, 0.5, 0), GkVector3d(x + 1, 1.5, 0),
                                 GkVector3d(x, 1.5, 0)};
        for (int k = 0; k < 4; ++k)
            sides.emplace_back(line(p[k], p[(k + 1) % 4]));
    }
    // Probes along the row cross many squares; short ones meet one or none.
    std::vector<std::unique_ptr<GkBSplineCurve>> probes;
    probes.emplace_back(line(GkVector3d(2.0 * unindexed - 3.8, 1.0, 0), GkVector3d(2.0 * squares - 0.2, 1.0, 0)));
    probes.emplace_back(line(GkVector3d(2.0 * unindexed - 3.5, 0.5, 0), GkVector3d(2.0 * squares - 1.0, 1.5, 0)));
    for (int i = unindexed - 2; i < squares; ++i) {
        GkVector3d const start(2.0 * i + 0.4, 0.45, 0);
        probes.emplace_back(line(start, start + GkVector3d(0.3, 0.1, 0)));
        probes.emplace_back(line(start + GkVector3d(0.3, 0.3, 0), start + GkVector3d(0.5, 0.5, 0)));
    }
    brep->SetEditInProgress(1);
    // Split off, each square is a face of its own, the rest a plain face.
    brep->SetMakeComposites(0);
    auto merge = [&](GkBSplineCurve* side) {
        GkObject* now = surface.GetOwner();
        ASSERT_TRUE(now && now->IsKindOf(GK_TYPE_FACE));
        GkCurveClass cc(side, side->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
        ASSERT_EQ(1000, static_cast<GkFace*>(now)->CurveOnClassify(1, cc, 0, nullptr));
        GkTA<GkFace*> touched(ctx);
        GkFaceElementIndex::BeforeMergeAll(cc);
        ASSERT_EQ(1000, cc.MergeIntervals(&touched, nullptr, nullptr));
        GkFaceElementIndex::AfterMergeAll(cc);
    };
    // The first squares before any index, so that the face it learns is large.
    for (int i = 0; i < 4 * unindexed; ++i)
        merge(sides[i].get());
    unsigned long checked = 0, several = 0, none = 0;
    GkObject* owner = surface.GetOwner();
    ASSERT_TRUE(owner && owner->IsKindOf(GK_TYPE_FACE));
    GkFaceElementIndex index(*static_cast<GkFace*>(owner));
    {
        // The first walk of the face passes unlearnt; the next learns it.
        GkFace const& face = *static_cast<GkFace*>(owner);
        GkTA<GkVertex*> vertices(ctx);
        GkTA<GkEdge*> edges(ctx);
        GkCurveClass cc(probes[0].get(), probes[0]->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
        gkcc_FaceElementsNear(cc, face, 0, vertices, edges);
        EXPECT_EQ(nullptr, GkFaceElementIndex::LiveFor(face));
        gkcc_FaceElementsNear(cc, face, 0, vertices, edges);
        EXPECT_EQ(&index, GkFaceElementIndex::LiveFor(face));
    }
    auto probeAll = [&]() {
        GkObject* now = surface.GetOwner();
        ASSERT_TRUE(now && now->IsKindOf(GK_TYPE_FACE));
        GkFace const& face = *static_cast<GkFace*>(now);
        GkTA<GkVertex*> allVertices(ctx);
        GkTA<GkEdge*> allEdges(ctx);
        face.GetVertices(allVertices);
        face.GetEdges(allEdges);
        CheckProbesNear(ctx, probes, face, tolerance, allVertices, allEdges, checked,
                        [&](size_t wantVertices, size_t wantEdges) {
                            several += wantEdges > 1;
                            none += wantEdges == 0 && wantVertices == 0;
                        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    };
    probeAll();
    // A chord across a square split off lies on none of the face, its ends on
    // the face's edges round the hole: its merge changes nothing, and the
    // index answers on without walking the face again.
    unsigned long crossed = 0;
    auto cross = [&](int s) {
        GkObject* now = surface.GetOwner();
        ASSERT_TRUE(now && now->IsKindOf(GK_TYPE_FACE));
        GkFace const& face = *static_cast<GkFace*>(now);
        ASSERT_NE(nullptr, GkFaceElementIndex::LiveFor(face));
        double const x = 2.0 * s + 0.5;
        std::unique_ptr<GkBSplineCurve> chord(line(GkVector3d(x, 0.8, 0), GkVector3d(x + 1, 1.1, 0)));
        GkCurveClass cc(chord.get(), chord->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
        ASSERT_EQ(1000, face.CurveOnClassify(1, cc, 0, nullptr));
        ASSERT_EQ(1ul, cc.GetSize());
        EXPECT_EQ(GK_POINT_ON_EDGE, cc[0].m_sStartClass.GetPointClass());
        EXPECT_EQ(GK_POINT_UNKNOWN, cc[0].m_sInteriorClass.GetPointClass());
        EXPECT_EQ(GK_POINT_ON_EDGE, cc[0].m_sEndClass.GetPointClass());
        GkTA<GkFace*> touched(ctx);
        GkFaceElementIndex::BeforeMergeAll(cc);
        ASSERT_EQ(1000, cc.MergeIntervals(&touched, nullptr, nullptr));
        GkFaceElementIndex::AfterMergeAll(cc);
        EXPECT_NE(nullptr, GkFaceElementIndex::LiveFor(face));
        ++crossed;
    };
    for (size_t i = 4 * unindexed; i < sides.size(); ++i) {
        merge(sides[i].get());
        probeAll();
        cross((int)(i % unindexed));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        probeAll();
    }
    brep->SetEditInProgress(0);
    EXPECT_EQ(sides.size() - 4 * unindexed, crossed);
    EXPECT_EQ(2u * probes.size() * (2 * (sides.size() - 4 * unindexed) + 1), checked);
    EXPECT_GT(several, 0u);
    EXPECT_GT(none, 0u);
    GkTA<GkEdge*> all(ctx);
    brep->GetEdges(all);
    EXPECT_EQ(4u + sides.size(), all.GetSize());
    delete brep;
}
