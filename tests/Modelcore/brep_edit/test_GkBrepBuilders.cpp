// Face and B-rep builders from curves: faces split at their surface's
// creases, planar faces from closed 3-D curves, faces from a bag of
// parameter-space curves, filled planar holes, and B-reps from loose curves
// (tolerance from their box, short pieces dropped, one planar face or wire
// edges, the normal of their plane or their thinnest axis).

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "surface/SurfaceFixtures.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

class BrepBuilders : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

struct LooseCase {
    char const* name;
    std::vector<GkVector3d> polyline;
    unsigned long mode;
    unsigned long edges;
    double tolerance;
    GkVector3d normal; // up to sign
};

// The polylines span boxes of diagonal 100 (60 x 80) and about 100.5
// (10 x 80 x 60): tolerance 1e-5 of the diagonal. The 0.0005 step at the
// end of the first is shorter than that and is dropped. The second is not
// planar, so even mode 1 gives wire edges, and its thinnest axis is x.
TEST_F(BrepBuilders, BrepFromLooseCurves)
{
    std::vector<LooseCase> const cases = {
        {"planar", {GkVector3d(0, 0, 0), GkVector3d(60, 0, 0), GkVector3d(60, 80, 0), GkVector3d(60, 80.0005, 0)},
         0, 2, 100.0004 * 1e-5, GkVector3d(0, 0, 1)},
        {"skew", {GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(10, 80, 0), GkVector3d(10, 80, 60)},
         1, 3, std::sqrt(10.0 * 10 + 80 * 80 + 60 * 60) * 1e-5, GkVector3d(1, 0, 0)},
    };
    for (auto const& c : cases) {
        GkTA<GkCurve*> curves(ctx);
        for (size_t i = 0; i + 1 < c.polyline.size(); ++i)
            curves.Add(Line(ctx, c.polyline[i], c.polyline[i + 1]));
        GkBrep* brep = nullptr;
        GkVector3d point(9, 9, 9);
        GkVector3d normal(9, 9, 9);
        ASSERT_EQ(1000, GkBrep::BuildBrepFromCurves(ctx, curves, c.mode, brep, &point, &normal)) << c.name;
        ASSERT_NE(nullptr, brep) << c.name;
        EXPECT_NEAR(c.tolerance, brep->GetTolerance(), 1e-9) << c.name;
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize()) << c.name;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_TRUE(edges[i]->IsWire()) << c.name;
        EXPECT_NEAR(1.0, std::fabs(normal.Dot(c.normal)), 1e-9) << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        delete brep;
        // The caller's curves stay the caller's.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
}

// The four open edges of a lone square all lie on its one planar face: they
// bound that face and are no hole, so nothing is made.
TEST_F(BrepBuilders, LonePlanarFaceIsNoHole)
{
    GkBrep* square = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(1000, square->FillPlanarHoles(1));
    GkTA<GkFace*> faces(ctx);
    square->GetFaces(faces);
    EXPECT_EQ(1u, faces.GetSize());
    EXPECT_EQ(0, square->GetEditInProgress());
    delete square;
}

TEST_F(BrepBuilders, NoCurvesNoPlanarFace)
{
    GkBrep* brep = new (ctx) GkBrep;
    ASSERT_NE(nullptr, brep);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkFace*> faces(ctx);
    GkFace* face = reinterpret_cast<GkFace*>(brep);
    ReportCapture capture;
    EXPECT_EQ(1001, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-5, faces));
    EXPECT_EQ(0u, faces.GetSize());
    EXPECT_EQ(1001, brep->CreatePlanarFaceWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-5, face));
    EXPECT_EQ(nullptr, face);
    delete brep;
}

unsigned long CountFaces(GkBrep const& brep)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    return faces.GetSize();
}

unsigned long CountLoops(GkFace const* face)
{
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    return loops.GetSize();
}

// The closed polygon through the points, one line per side.
void AddPolygon(GkContext const& ctx, std::vector<GkVector3d> const& corners, GkTA<GkCurve*>& curves,
                unsigned long dimension = 3)
{
    for (size_t i = 0; i < corners.size(); ++i)
        curves.Add(Line(ctx, corners[i], corners[(i + 1) % corners.size()], dimension));
}

std::vector<GkVector3d> Square(double low, double high)
{
    return {GkVector3d(low, low, 0), GkVector3d(high, low, 0), GkVector3d(high, high, 0), GkVector3d(low, high, 0)};
}

// A face over the whole of the creased tent splits at its crease u = 1 into
// two faces over [0, 1] and [1, 2], each on a surface piece of its own; over
// a smooth bicubic the face stays whole on the given surface.
TEST_F(BrepBuilders, MakeFacesWithCurvesSplitsAtCreases)
{
    struct Case {
        char const* name;
        GkBSplineSurface* (*make)(GkContext const&);
        std::vector<double> splits; // where the pieces' u ranges end
    };
    std::vector<Case> const cases = {
        {"tent", surf_fixtures::Tent, {1.0, 2.0}},
        {"smooth", surf_fixtures::Bicubic, {2.0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* surface = c.make(ctx);
        ASSERT_NE(nullptr, surface);
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkBSplineCurve*> uvCurves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        ASSERT_EQ(1000, surface->CreateNaturalTrimCurves(ctx, domain, GK_SURF_PARAM_U, 1, curves, uvCurves,
                                                         orientations));
        GkTA<unsigned long> sizes(ctx);
        sizes.Add(curves.GetSize());
        GkTA<GkVector3d> noPoints(ctx);
        GkRegion* newRegion = nullptr;
        GkShell* shell = nullptr;
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->MakeFacesWithCurves(brep->GetInfiniteRegion(), sizes, &curves, &uvCurves, orientations,
                                                  noPoints, surface, domain, 1, newRegion, shell, faces));
        ASSERT_EQ(c.splits.size(), faces.GetSize());
        EXPECT_EQ(faces.GetSize(), CountFaces(*brep));
        std::vector<double> ends;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkExtent2d const d = faces[i]->GetUVDomain();
            ends.push_back(d.GetMax().x);
            EXPECT_NEAR(domain.GetMin().y, d.GetMin().y, 1e-12);
            EXPECT_NEAR(domain.GetMax().y, d.GetMax().y, 1e-12);
            EXPECT_EQ(faces[i], faces[i]->GetSurface()->GetOwner());
        }
        std::sort(ends.begin(), ends.end());
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(c.splits[i], ends[i], 1e-12);
        if (faces.GetSize() == 1)
            EXPECT_EQ(surface, faces[0]->GetSurface());
        else
            EXPECT_NE(faces[0]->GetSurface(), faces[1]->GetSurface());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// Closed coplanar polygons, given in no order: a square gives one face, a
// square with a square hole one face of two loops, and two squares side by
// side a face each. The curves go with the call.
// The corners of a regular polygon of n sides round (x, y) through the
// point at angle 0.
std::vector<GkVector3d> Ngon(unsigned long n, double x, double y, double radius)
{
    std::vector<GkVector3d> corners;
    for (unsigned long i = 0; i < n; ++i) {
        double const t = 2.0 * 3.141592653589793 * (double)i / (double)n;
        corners.push_back(GkVector3d(x + radius * std::cos(t), y + radius * std::sin(t), 0));
    }
    return corners;
}

// Polygons of many sides are imprinted with their elements found by box:
// where one polygon meets another at a corner, or passes within the
// tolerance of it, the corner or edge met is found as among few sides. A
// hole is a hole whichever loop comes first.
TEST_F(BrepBuilders, PlanarFacesFromClosedCurves)
{
    struct Case {
        char const* name;
        std::vector<std::vector<GkVector3d>> polygons;
        std::vector<unsigned long> loops; // per face, sorted
        unsigned long edges;
        unsigned long vertices;
    };
    std::vector<Case> const cases = {
        {"square", {Square(0, 1)}, {1}, 4, 4},
        {"square with a hole", {Square(1, 2), Square(0, 3)}, {2}, 8, 8},
        {"square with a hole, the outer loop first", {Square(0, 3), Square(1, 2)}, {2}, 8, 8},
        {"two rings, the outer loops first",
         {Ngon(40, 0, 0, 4), Ngon(40, 0, 0, 3), Ngon(40, 0, 0, 2), Ngon(40, 0, 0, 1)},
         {2, 2},
         160,
         160},
        {"two squares apart", {Square(0, 1), Square(2, 3)}, {1, 1}, 8, 8},
        {"64-gon", {Ngon(64, 0, 0, 1)}, {1}, 64, 64},
        {"40-gon with a hole of 40 sides", {Ngon(40, 0, 0, 1), Ngon(40, 0, 0, 2)}, {2}, 80, 80},
        {"40-gons sharing a corner", {Ngon(40, 0, 0, 1), Ngon(40, 2, 0, 1)}, {1, 1}, 80, 79},
        {"40-gons a tenth of the tolerance apart", {Ngon(40, 0, 0, 1), Ngon(40, 2 + 1e-7, 0, 1)}, {1, 1}, 80, 79},
        {"40-gon in a 40-gon, along a side at a corner", {Ngon(40, 1, 0, 1), Ngon(40, 0, 0, 2)}, {1}, 78, 78},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkTA<GkCurve*> curves(ctx);
        for (auto const& polygon : c.polygons)
            AddPolygon(ctx, polygon, curves);
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-6, faces));
        ASSERT_EQ(c.loops.size(), faces.GetSize());
        EXPECT_EQ(faces.GetSize(), CountFaces(*brep));
        std::vector<unsigned long> loops;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            loops.push_back(CountLoops(faces[i]));
            EXPECT_TRUE(faces[i]->GetSurface()->IsKindOf(GK_TYPE_PLANE));
        }
        std::sort(loops.begin(), loops.end());
        EXPECT_EQ(c.loops, loops);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize());
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        EXPECT_EQ(c.vertices, vertices.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_NEAR(0.0, vertices[i]->GetPoint().z, 1e-9);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A bag of parameter-space lines, out of order and some reversed, bounds the
// square [1, 2] x [0.5, 1.5] on a plane whose parameters are its x and y: one
// face with those corners. An empty bag gives the face over the whole plane.
TEST_F(BrepBuilders, FacesFromATrimBag)
{
    struct Case {
        char const* name;
        std::vector<std::pair<GkVector3d, GkVector3d>> bag;
        std::vector<GkVector3d> corners;
        int natural;
    };
    std::vector<Case> const cases = {
        {"square",
         {{GkVector3d(2, 1.5, 0), GkVector3d(2, 0.5, 0)},
          {GkVector3d(1, 0.5, 0), GkVector3d(2, 0.5, 0)},
          {GkVector3d(1, 1.5, 0), GkVector3d(1, 0.5, 0)},
          {GkVector3d(2, 1.5, 0), GkVector3d(1, 1.5, 0)}},
         {GkVector3d(1, 0.5, 0), GkVector3d(2, 0.5, 0), GkVector3d(2, 1.5, 0), GkVector3d(1, 1.5, 0)},
         0},
        {"empty bag", {}, {GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), GkVector3d(4, 2, 0), GkVector3d(0, 2, 0)}, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                               GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 2)));
        ASSERT_NE(nullptr, plane);
        GkTA<GkBSplineCurve*> bag(ctx);
        for (auto const& line : c.bag)
            bag.Add(Line(ctx, line.first, line.second, 2));
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->CreateFacesFromTrimBag(nullptr, plane, bag, faces));
        ASSERT_EQ(1u, faces.GetSize());
        EXPECT_EQ(plane, faces[0]->GetSurface());
        EXPECT_EQ(c.natural, faces[0]->IsNaturallyTrimmed());
        EXPECT_EQ(1u, CountLoops(faces[0]));
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        ASSERT_EQ(c.corners.size(), vertices.GetSize());
        for (auto const& corner : c.corners) {
            double nearest = 1e9;
            for (unsigned long i = 0; i < vertices.GetSize(); ++i)
                nearest = std::fmin(nearest, vertices[i]->GetPoint().DistanceBetween(corner));
            EXPECT_LT(nearest, 1e-9);
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        for (unsigned long i = 0; i < bag.GetSize(); ++i)
            delete bag[i];
    }
}

// The unit box without its top: the four open edges lie on four different
// planar faces, so they bound a hole, which a planar face fills; sewn, the
// box is closed again.
TEST_F(BrepBuilders, FillPlanarHolesClosesAnOpenBox)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    spec.solid = 0;
    delete spec.faces[1].surface;
    spec.faces.erase(spec.faces.begin() + 1);
    GkBrep* open = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, open);
    open->SetTolerance(1e-6);
    ASSERT_EQ(5u, CountFaces(*open));
    ASSERT_EQ(1000, open->FillPlanarHoles(1));
    ASSERT_EQ(6u, CountFaces(*open));
    GkTA<GkEdge*> edges(ctx);
    open->GetEdges(edges);
    EXPECT_EQ(12u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_FALSE(edges[i]->IsLamina()) << i;
    GkTA<GkFace*> faces(ctx);
    open->GetFaces(faces);
    int top = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d middle;
        ASSERT_EQ(1000, faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetUVDomain().Evaluate(0.5, 0.5), middle));
        top += std::fabs(middle.z - 1.0) < 1e-9 && std::fabs(middle.x - 0.5) < 1e-9;
    }
    EXPECT_EQ(1, top);
    EXPECT_EQ(1000, open->ValidatePointers());
    delete open;
}

// Mode 1 with a closed planar polygon: one planar face of four edges.
TEST_F(BrepBuilders, BrepFromClosedPlanarCurvesIsOneFace)
{
    GkTA<GkCurve*> curves(ctx);
    AddPolygon(ctx, {GkVector3d(0, 0, 2), GkVector3d(60, 0, 2), GkVector3d(60, 80, 2), GkVector3d(0, 80, 2)},
               curves);
    GkBrep* brep = nullptr;
    GkVector3d point(9, 9, 9);
    GkVector3d normal(9, 9, 9);
    ASSERT_EQ(1000, GkBrep::BuildBrepFromCurves(ctx, curves, 1, brep, &point, &normal));
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(1u, CountFaces(*brep));
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(4u, edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_TRUE(edges[i]->IsLamina());
    EXPECT_NEAR(2.0, point.z, 1e-9);
    EXPECT_NEAR(1.0, std::fabs(normal.z), 1e-9);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
}

} // namespace
