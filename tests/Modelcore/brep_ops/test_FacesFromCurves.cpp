// Faces built from loops of curves: loops that close on their first vertex,
// pieces dropped as degenerate, gaps closed or refused, seams of closed
// surfaces turned into one edge used twice, holes, and the fast form whose
// edge curves are exact curves on the surface.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "surface/SurfaceFixtures.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();

using brepops::CountElements;
using brepops::FaceFromOneLoop;

// One loop of straight pieces through the points; the last piece ends at
// `close` (the first point unless given).
struct LoopInput {
    GkTA<unsigned long> sizes{ctx};
    GkTA<GkCurve*> curves{ctx};
    GkTA<GkOrTy> orientations{ctx};
    GkTA<GkVector3d> points{ctx};

    void AddLoop(std::vector<GkVector3d> const& p, GkVector3d const* close = nullptr)
    {
        for (size_t i = 0; i < p.size(); ++i) {
            GkVector3d const end = i + 1 < p.size() ? p[i + 1] : (close ? *close : p[0]);
            curves.Add(Line(ctx, p[i], end));
            orientations.Add(1);
        }
        sizes.Add((unsigned long)p.size());
    }
    // Curves still held by the caller (not taken by an edge) after a refusal.
    void DeleteUnowned()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i] && !curves[i]->GetOwner())
                delete curves[i];
    }
};

GkSurface* XYPlane(double size)
{
    return Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                 GkExtent2d(GkVector2d(0, 0), GkVector2d(size, size)));
}

long MakeFace(GkBrep* brep, LoopInput& in, GkSurface* surface, double size, GkFace*& face)
{
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    return brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), in.sizes, &in.curves, nullptr, in.orientations,
                                    in.points, surface, GkExtent2d(GkVector2d(0, 0), GkVector2d(size, size)), 1,
                                    region, shell, face);
}

} // namespace

// Square loops whose second piece starts a little off the first piece's end:
// a gap below a hundred tolerances is bridged, a wider one is a hole in the
// loop.
TEST(FacesFromCurves, SquareLoopClosesOrRefusesGaps)
{
    struct Case {
        double gapInTolerances;
        long status;
    } const cases[] = {{0.0, 1000}, {50.0, 1000}, {150.0, 1007}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.gapInTolerances);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        double const t = brep->GetTolerance();
        LoopInput in;
        double const g = c.gapInTolerances * t;
        in.curves.Add(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
        in.curves.Add(Line(ctx, GkVector3d(1, g, 0), GkVector3d(1, 1, 0)));
        in.curves.Add(Line(ctx, GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)));
        in.curves.Add(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0)));
        for (int i = 0; i < 4; ++i)
            in.orientations.Add(1);
        in.sizes.Add(4);
        GkSurface* plane = XYPlane(1.0);
        GkFace* face = nullptr;
        ReportCapture reports;
        long const status = MakeFace(brep.get(), in, plane, 1.0, face);
        EXPECT_EQ(c.status, status);
        if (status == 1000) {
            ASSERT_NE(nullptr, face);
            EXPECT_EQ(plane, face->GetSurface());
            brepops::ElementCounts const n = CountElements(brep.get());
            EXPECT_EQ(1u, n.faces);
            EXPECT_EQ(4u, n.edges);
            EXPECT_EQ(4u, n.vertices); // the last piece ends on the loop's first vertex
            EXPECT_EQ(1000, brep->ValidatePointers());
            // The plane has not built its net before the face asks whether
            // it is valid: no failed assertion for it.
            EXPECT_EQ(0, reports.Count(1005));
        } else {
            EXPECT_EQ(nullptr, face);
            EXPECT_EQ(1, reports.Count(1007));
            in.DeleteUnowned();
            delete plane;
        }
    }
}

// A loop of two pieces between the same two vertices: the upper half of a
// circle and then its lower half, or the diameter back. The first edge's
// middle lies far from the second piece (outside the box of the lower half's
// poles; off the diameter), so the second piece is an edge of its own.
TEST(FacesFromCurves, TwoPiecesBetweenTheSameVerticesAreTwoEdges)
{
    for (int diameter : {0, 1}) {
        SCOPED_TRACE(diameter);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(2, 2, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        LoopInput in;
        GkBSplineCurve* upper = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 0.0, 180.0,
                                                            GK_NURB_CIRCLE_QUADRATIC, upper));
        in.curves.Add(upper);
        if (diameter) {
            in.curves.Add(Line(ctx, GkVector3d(1, 2, 0), GkVector3d(3, 2, 0)));
        } else {
            GkBSplineCurve* lower = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 180.0, 360.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, lower));
            in.curves.Add(lower);
        }
        in.orientations.Add(1);
        in.orientations.Add(1);
        in.sizes.Add(2);
        GkSurface* plane = XYPlane(4.0);
        GkFace* face = nullptr;
        ASSERT_EQ(1000, MakeFace(brep.get(), in, plane, 4.0, face));
        ASSERT_NE(nullptr, face);
        brepops::ElementCounts const n = CountElements(brep.get());
        EXPECT_EQ(1u, n.faces);
        EXPECT_EQ(2u, n.edges);
        EXPECT_EQ(2u, n.vertices);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(1u, edges[i]->GetNumberFaceOccurances(face));
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A piece shorter than the tolerance is dropped and nulled in the caller's
// array; the loop keeps the other four.
TEST(FacesFromCurves, ShortPieceIsDropped)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    double const t = brep->GetTolerance();
    GkVector3d const nudge(0.5 * t, 0, 0);
    LoopInput in;
    in.curves.Add(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    in.curves.Add(Line(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 0, 0) + nudge));
    in.curves.Add(Line(ctx, GkVector3d(1, 0, 0) + nudge, GkVector3d(1, 1, 0)));
    in.curves.Add(Line(ctx, GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)));
    in.curves.Add(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0)));
    for (int i = 0; i < 5; ++i)
        in.orientations.Add(1);
    in.sizes.Add(5);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, MakeFace(brep.get(), in, XYPlane(1.0), 1.0, face));
    EXPECT_EQ(nullptr, in.curves[1]);
    for (unsigned long i : {0ul, 2ul, 3ul, 4ul})
        EXPECT_NE(nullptr, in.curves[i]);
    brepops::ElementCounts const n = CountElements(brep.get());
    EXPECT_EQ(4u, n.edges);
    EXPECT_EQ(4u, n.vertices);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A piece is measured along itself, not across its ends: a whole circle,
// whose ends meet, bounds a disc on one closed edge, and a piece a few
// tolerances long stays in the loop.
TEST(FacesFromCurves, PiecesAreMeasuredAlongTheirLength)
{
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(0.5, 0.5, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* circle = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.3, 0.0, 360.0,
                                                            GK_NURB_CIRCLE_QUADRATIC, circle));
        LoopInput in;
        in.curves.Add(circle);
        in.orientations.Add(1);
        in.sizes.Add(1);
        GkFace* face = nullptr;
        ASSERT_EQ(1000, MakeFace(brep.get(), in, XYPlane(1.0), 1.0, face));
        EXPECT_NE(nullptr, in.curves[0]);
        brepops::ElementCounts const n = CountElements(brep.get());
        EXPECT_EQ(1u, n.edges);
        EXPECT_EQ(1u, n.vertices);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        double const t = brep->GetTolerance();
        GkVector3d const nudge(3.0 * t, 0, 0);
        LoopInput in;
        in.AddLoop({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0) + nudge, GkVector3d(1, 1, 0),
                    GkVector3d(0, 1, 0)});
        GkFace* face = nullptr;
        ASSERT_EQ(1000, MakeFace(brep.get(), in, XYPlane(1.0), 1.0, face));
        for (unsigned long i = 0; i < 5; ++i)
            EXPECT_NE(nullptr, in.curves[i]) << i;
        brepops::ElementCounts const n = CountElements(brep.get());
        EXPECT_EQ(5u, n.edges);
        EXPECT_EQ(5u, n.vertices);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A loop given against the curves (orientation 2 throughout) and an inner
// loop: one face with two loops, eight edges and vertices; the two loops
// never share vertices.
TEST(FacesFromCurves, SquareWithSquareHole)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    LoopInput in;
    in.AddLoop({GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0)});
    // The hole runs clockwise, (1,1) (1,2) (2,2) (2,1), each piece used against its curve.
    GkVector3d const h[4] = {GkVector3d(1, 1, 0), GkVector3d(1, 2, 0), GkVector3d(2, 2, 0), GkVector3d(2, 1, 0)};
    for (int i = 0; i < 4; ++i) {
        in.curves.Add(Line(ctx, h[(i + 1) % 4], h[i]));
        in.orientations.Add(2);
    }
    in.sizes.Add(4);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, MakeFace(brep.get(), in, XYPlane(3.0), 3.0, face));
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    EXPECT_EQ(2u, loops.GetSize());
    brepops::ElementCounts const n = CountElements(brep.get());
    EXPECT_EQ(8u, n.edges);
    EXPECT_EQ(8u, n.vertices);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// The two sides of a closed surface's natural loop along its seam: one curve
// of the loop and a later one running through the same points, or -1.
std::pair<int, int> SeamSides(GkTA<GkCurve*> const& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        for (unsigned long j = i + 1; j < curves.GetSize(); ++j) {
            GkExtent1d const a = curves[i]->GetNaturalInterval(), b = curves[j]->GetNaturalInterval();
            bool alike = a.GetMin() == b.GetMin() && a.GetMax() == b.GetMax();
            for (int k = 0; alike && k <= 4; ++k) {
                GkVector3d p, q;
                alike = curves[i]->EvaluatePoint(a.Evaluate(k / 4.0), p) == 1000 &&
                        curves[j]->EvaluatePoint(b.Evaluate(k / 4.0), q) == 1000 && p == q;
            }
            if (alike)
                return {(int)i, (int)j};
        }
    return {-1, -1};
}

// The natural loop of a closed surface: the two sides along the seam become
// one edge used twice, whether they are one curve twice or the second side
// lies a little off the first; sides that collapse to a pole are dropped.
TEST(FacesFromCurves, SeamsOfClosedSurfaces)
{
    struct Case {
        char const* name;
        GkBSplineSurface* (*make)();
        unsigned long pieces, edges, vertices;
    } const cases[] = {
        {"cylinder", [] { return surf_fixtures::Cylinder(ctx, 1.0, 2.0); }, 4, 3, 2},
        {"sphere", [] { return surf_fixtures::Sphere(ctx, 1.0); }, 4, 1, 2},
    };
    for (auto const& c : cases) {
        for (double off : {0.0, 1e-9}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(off);
            std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
            GkBSplineSurface* surface = c.make();
            ASSERT_NE(nullptr, surface);
            GkExtent2d const domain = surface->GetNaturalUVDomain();
            GkTA<GkCurve*> curves(ctx);
            GkTA<GkBSplineCurve*> uv(ctx);
            GkTA<GkOrTy> orientations(ctx);
            ASSERT_EQ(1000,
                      surface->CreateNaturalTrimCurves(ctx, domain, GK_SURF_PARAM_U, 0, curves, uv, orientations));
            ASSERT_EQ(c.pieces, curves.GetSize());
            std::pair<int, int> const seam = SeamSides(curves);
            ASSERT_LE(0, seam.first);
            if (off > 0.0) {
                GkAxis2Placement move;
                move.Translate(GkVector3d(off, off, 0.0));
                ASSERT_EQ(1000, curves[seam.second]->Transform(move, nullptr));
                ASSERT_EQ(-1, SeamSides(curves).first);
            }
            GkFace* face = nullptr;
            ASSERT_EQ(1000, FaceFromOneLoop(brep.get(), &curves, &uv, orientations, surface, face));
            brepops::ElementCounts const n = CountElements(brep.get());
            EXPECT_EQ(c.edges, n.edges);
            EXPECT_EQ(c.vertices, n.vertices);
            GkTA<GkEdge*> edges(ctx);
            brep->GetEdges(edges);
            unsigned long twice = 0;
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                twice += edges[i]->GetNumberFaceOccurances(face) == 2;
            EXPECT_EQ(1u, twice); // the seam
            // Every use has its trim curve.
            GkTA<GkEdgeuse*> uses(ctx);
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                edges[i]->GetEdgeuses(uses);
                for (unsigned long k = 0; k < uses.GetSize(); ++k)
                    EXPECT_NE(nullptr, uses[k]->GetUVTrimCurve());
            }
            EXPECT_EQ(1000, brep->ValidatePointers());
        }
    }
}

// Parameter-space loops only: the plain form lifts them into space curves of
// their own and keeps them as trim curves, the fast form wraps them as exact
// curves on the surface (keeping its own copies). Either way the edges end
// where the parameter square's corners map to, with no report.
TEST(FacesFromCurves, ParameterSpaceLoops)
{
    struct Case {
        int fast;
    } const cases[] = {{0}, {1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fast);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkVector3d const corner[4] = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 2, 0),
                                      GkVector3d(0, 2, 0)};
        GkTA<GkBSplineCurve*> uv(ctx);
        GkTA<GkOrTy> orientations(ctx);
        for (int i = 0; i < 4; ++i) {
            uv.Add(Line(ctx, corner[i], corner[(i + 1) % 4], 2));
            orientations.Add(1);
        }
        // Model point = (10 + u, v, 5).
        GkSurface* plane = Plane(ctx, GkVector3d(10, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                 GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 2)));
        GkFace* face = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, FaceFromOneLoop(brep.get(), nullptr, &uv, orientations, plane, face, c.fast));
        // The plane builds its net when asked whether it is valid: nothing
        // is reported on either path.
        EXPECT_TRUE(reports.codes.empty());
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        ASSERT_EQ(4u, edges.GetSize());
        GkTA<GkEdgeuse*> uses(ctx);
        for (unsigned long i = 0; i < 4; ++i) {
            EXPECT_TRUE(edges[i]->GetCurve()->IsKindOf(14033));
            EXPECT_EQ(c.fast, edges[i]->GetCurve()->IsKindOf(15210)); // exact on the surface
            edges[i]->GetEdgeuses(uses);
            int withTrim = 0;
            for (unsigned long k = 0; k < uses.GetSize(); ++k)
                withTrim += uses[k]->GetUVTrimCurvePointer() != nullptr;
            EXPECT_EQ(c.fast ? 0 : 1, withTrim); // the face's side only
        }
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        ASSERT_EQ(4u, vertices.GetSize());
        for (unsigned long i = 0; i < 4; ++i) {
            GkVector3d const p = vertices[i]->GetPoint();
            EXPECT_NEAR(5.0, p.z, 1e-9);
            EXPECT_TRUE(std::fabs(p.x - 10.0) < 1e-9 || std::fabs(p.x - 12.0) < 1e-9);
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        if (c.fast)
            for (unsigned long i = 0; i < 4; ++i)
                delete uv[i];
    }
}

TEST(FacesFromCurves, Refusals)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkTA<GkVector3d> none(ctx);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkBSplineCurve*> uv(ctx);
    std::unique_ptr<GkSurface> plane(XYPlane(1.0));
    GkExtent2d const domain = plane->GetNaturalUVDomain();
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    GkRegion* infinite = brep->GetInfiniteRegion();
    ReportCapture reports;
    sizes.Add(1);
    EXPECT_EQ(1007, brep->MakeFaceWithCurves(infinite, sizes, nullptr, nullptr, orientations, none, plane.get(),
                                             domain, 1, region, shell, face));
    GkTA<unsigned long> empty(ctx);
    EXPECT_EQ(1007, brep->MakeFaceWithCurves(infinite, empty, &curves, nullptr, orientations, none, plane.get(),
                                             domain, 1, region, shell, face));
    EXPECT_EQ(1007, brep->MakeFaceWithCurvesFast(infinite, empty, uv, orientations, none, plane.get(), domain, 1,
                                                 region, shell, face));
    curves.Add(nullptr);
    orientations.Add(1);
    EXPECT_EQ(1006, brep->MakeFaceWithCurves(infinite, sizes, &curves, nullptr, orientations, none, plane.get(),
                                             domain, 1, region, shell, face));
    EXPECT_EQ(3, reports.Count(1007));
    EXPECT_EQ(1, reports.Count(1006));
    brepops::ElementCounts const n = CountElements(brep.get());
    EXPECT_EQ(0u, n.faces);
    EXPECT_EQ(0u, n.edges);
    EXPECT_EQ(0u, n.vertices);
}

// Long loops find the vertex at each piece's ends among the vertices near
// it: the answers are those of reading the whole loop so far. A piece that
// starts within the reach of the last vertex (its tolerance and the
// B-rep's) in any direction joins it; a gap up to a hundred tolerances is
// bridged, a wider one refused; a piece that ends on a vertex made long
// before shares it, the first of the loop at that place.
TEST(FacesFromCurves, LongLoopsFindTheirVertices)
{
    int const n = 48;
    std::vector<GkVector3d> p;
    for (int i = 0; i < n; ++i) {
        double const a = 2.0 * 3.14159265358979323846 * i / n;
        p.push_back(GkVector3d(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a), 0));
    }
    struct Case {
        int piece;        // whose start is moved off the end before it (-1: every one's)
        double dx, dy;    // by this many tolerances
        int touch;        // the piece ending on vertex touch / 3 (0: none)
        long status;
        unsigned long vertices;
    } const cases[] = {
        {0, 0, 0, 0, 1000, 48},       {17, 1.5, 0, 0, 1000, 48},   {18, -1.5, 0, 0, 1000, 48},
        {19, 0, 1.5, 0, 1000, 48},    {20, 0, -1.5, 0, 1000, 48},  {21, 1.0, 1.0, 0, 1000, 48},
        {22, -1.0, -1.0, 0, 1000, 48}, {30, 50.0, 0, 0, 1000, 48}, {31, 0, -150.0, 0, 1007, 0},
        {47, 0, 70.0, 0, 1000, 48},   {0, 0, 0, 30, 1000, 47},     {-1, 1.9, 0, 0, 1000, 48},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.piece << " " << c.dx << " " << c.dy << " " << c.touch);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        double const t = brep->GetTolerance();
        LoopInput in;
        for (int i = 0; i < n; ++i) {
            GkVector3d start = p[i];
            GkVector3d end = p[(i + 1) % n];
            if (i == c.piece && i > 0)
                start = start + GkVector3d(c.dx * t, c.dy * t, 0);
            // Just inside the reach, each piece turned another way.
            double const turn = 0.65 * i;
            if (c.piece == -1 && i > 0)
                start = start + GkVector3d(c.dx * t * std::cos(turn), c.dx * t * std::sin(turn), 0);
            if (c.touch && i == c.touch - 1)
                end = p[c.touch / 3];
            if (c.touch && i == c.touch)
                start = p[c.touch / 3];
            in.curves.Add(Line(ctx, start, end));
            in.orientations.Add(1);
        }
        in.sizes.Add(n);
        GkSurface* plane = XYPlane(1.0);
        GkFace* face = nullptr;
        ReportCapture reports;
        long const status = MakeFace(brep.get(), in, plane, 1.0, face);
        EXPECT_EQ(c.status, status);
        brepops::ElementCounts const n2 = CountElements(brep.get());
        if (status == 1000) {
            ASSERT_NE(nullptr, face);
            EXPECT_EQ(1u, n2.faces);
            EXPECT_EQ(unsigned(n), n2.edges);
            EXPECT_EQ(c.vertices, n2.vertices);
            EXPECT_EQ(1000, brep->ValidatePointers());
        } else {
            EXPECT_EQ(nullptr, face);
            EXPECT_EQ(1, reports.Count(1007));
            in.DeleteUnowned();
            delete plane;
        }
    }
}

// A loop twice round, the second time through points just inside the reach
// of the first time's vertices, each off another way: every piece of the
// second round ends on a vertex of the first, and the loop has the first
// round's vertices only.
TEST(FacesFromCurves, LoopTwiceRoundSharesItsVertices)
{
    int const n = 48;
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    double const t = brep->GetTolerance();
    std::vector<GkVector3d> p;
    for (int i = 0; i < 2 * n; ++i) {
        double const a = 2.0 * 3.14159265358979323846 * (i % n) / n;
        double const turn = 0.65 * i;
        double const off = i < n ? 0.0 : 1.9 * t;
        p.push_back(GkVector3d(0.5 + 0.4 * std::cos(a) + off * std::cos(turn),
                               0.5 + 0.4 * std::sin(a) + off * std::sin(turn), 0));
    }
    LoopInput in;
    in.AddLoop(p);
    GkSurface* plane = XYPlane(1.0);
    GkFace* face = nullptr;
    ReportCapture reports;
    long const status = MakeFace(brep.get(), in, plane, 1.0, face);
    brepops::ElementCounts const counts = CountElements(brep.get());
    ASSERT_EQ(1000, status);
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1u, counts.faces);
    EXPECT_EQ(96u, counts.edges);
    EXPECT_EQ(48u, counts.vertices);
    EXPECT_EQ(1000, brep->ValidatePointers());
}
