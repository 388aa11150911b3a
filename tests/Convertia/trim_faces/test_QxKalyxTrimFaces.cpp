// Faces from a surface and UV trim loops along the whole road: trimming
// surface set-up, loops, assembler, kernel face, check. The faces are measured
// along their model-space edges (Green's theorem in the surface's own
// coordinates), so the area checks the edges as well as the topology.

#include "QxKalyxTrim.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkBSplineSurface.h"
#include "GkCone.h"
#include "GkCylinder.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPlane.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "gkos_error.h"
#include "QxStdAutoPtr.h"
#include "Modelcore/support/GkCreaseFixtures.h"
#include "TrimRoad.h"
#include "support/KeepLogger.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

GkContext ctx{1000, 200, 200, 200};
double const kPi = 3.14159265358979323846;

GkBSplineCurve* Segment(double u0, double v0, double u1, double v1)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(u0, v0, 0), GkVector3d(u1, v1, 0), c, 0);
    return c;
}

// A UV rectangle as four segments, counter-clockwise unless clockwise is set.
std::vector<GkBSplineCurve*> Rectangle(double u0, double v0, double u1, double v1, bool clockwise = false)
{
    if (clockwise)
        return {Segment(u0, v0, u0, v1), Segment(u0, v1, u1, v1), Segment(u1, v1, u1, v0), Segment(u1, v0, u0, v0)};
    return {Segment(u0, v0, u1, v0), Segment(u1, v0, u1, v1), Segment(u1, v1, u0, v1), Segment(u0, v1, u0, v0)};
}

// A full UV circle, counter-clockwise, as one curve.
std::vector<GkBSplineCurve*> Circle(double u, double v, double r)
{
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(u, v, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 2, frame, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, c);
    return {c};
}

struct Road : trimtest::Road<QxKalyxTrimLoop2d> {
    Road() : trimtest::Road<QxKalyxTrimLoop2d>(ctx) {}
};

// The oriented area of a face from its edges: the integral of a db over every
// loop, with (a, b) the surface's own coordinates of a model point. Each edge
// is integrated piece by piece between its curve's knots as well as over equal
// pieces, since a Gauss rule across a knot misses what the curve does between
// close knots (an end bent over a short span); b is differentiated along the
// curve's tangent at the point, so that no evaluation crosses a knot either.
double EdgeArea(GkFace* face, std::function<void(GkVector3d const&, double&, double&)> const& coordinates)
{
    static double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static double const w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    GkTA<GkLoopuse*> loopuses(ctx);
    face->GetUpwardLoopuses(loopuses);
    double area = 0.0;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkTA<GkEdgeuse*> uses(ctx);
        loopuses[l]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkEdge* edge = uses[k]->GetEdge();
            GkCurve const* curve = edge->GetCurve();
            GkExtent1d const I = edge->GetInterval();
            int const pieces = 400;
            std::vector<double> ends;
            for (int p = 0; p <= pieces; ++p)
                ends.push_back(I.Evaluate(double(p) / pieces));
            GkTA<double> knots(ctx);
            EXPECT_EQ(1000, curve->GetKnots(knots, nullptr));
            for (unsigned long q = 0; q < knots.GetSize(); ++q)
                if (knots[q] > I.GetMin() && knots[q] < I.GetMax())
                    ends.push_back(knots[q]);
            std::sort(ends.begin(), ends.end());
            double const h = 1e-7 * (I.GetMax() - I.GetMin());
            double sum = 0.0;
            for (std::size_t p = 0; p + 1 < ends.size(); ++p) {
                double const t0 = ends[p], t1 = ends[p + 1];
                for (int g = 0; g < 5 && t1 > t0; ++g) {
                    double const t = (t0 + t1) / 2 + x[g] * (t1 - t0) / 2;
                    GkVector3d d[2];
                    EXPECT_EQ(1000, curve->Evaluate(t, 1, 0, d));
                    double a, b, ap, bp, am, bm;
                    coordinates(d[0], a, b);
                    coordinates(d[0] + d[1] * h, ap, bp);
                    coordinates(d[0] - d[1] * h, am, bm);
                    sum += w[g] * (t1 - t0) / 2 * a * (bp - bm) / (2 * h);
                }
            }
            area += uses[k]->GetOrientation() == 2 ? -sum : sum;
        }
    }
    return area;
}

// The largest distance of sampled edge points from the surface.
double EdgeDeviation(GkFace* face, std::function<double(GkVector3d const&)> const& distance)
{
    GkTA<GkEdge*> edges(ctx);
    face->GetEdges(edges);
    double worst = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (int k = 0; k <= 16; ++k) {
            GkVector3d P;
            edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().Evaluate(k / 16.0), P);
            worst = std::fmax(worst, distance(P));
        }
    return worst;
}

std::vector<GkOrTy> LoopOrientations(GkFace* face)
{
    return trimtest::LoopOrientations(ctx, face);
}

GkSurface* Plane()
{
    return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

// The outer loop and the hole given in every combination of the flags the
// conversion passes: each ends as one face whose outer loop runs
// counter-clockwise and whose hole runs clockwise.
TEST(TrimFaces, PlaneWithARectangleAndACircularHole)
{
    struct Case {
        bool ordered, oriented, holeFirst, holeClockwise;
    } const cases[] = {
        {true, true, false, true},   // as the file says
        {true, false, false, false}, // the hole given counter-clockwise: reversed
        {false, true, true, true},   // the hole first: the outer loop is swapped to the front
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ordered << c.oriented << c.holeFirst);
        Road road;
        std::vector<GkBSplineCurve*> outer = Rectangle(0.5, 0.5, 3.5, 2.5);
        std::vector<GkBSplineCurve*> hole = Circle(2.0, 1.5, 0.5);
        if (c.holeClockwise) {
            GkExtent1d reversed;
            ASSERT_EQ(1000, hole[0]->ReverseParameterization(hole[0]->GetNaturalInterval(), reversed));
        }
        std::vector<std::vector<GkBSplineCurve*>> loops = {outer, hole};
        if (c.holeFirst)
            std::swap(loops[0], loops[1]);
        ASSERT_EQ(1000, road.Make(Plane(), loops, c.ordered, c.oriented));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(1000, road.brep->ValidatePointers());
        EXPECT_EQ((std::vector<GkOrTy>{1, 2}), LoopOrientations(face));
        double const expected = 6.0 - kPi * 0.25;
        double const area = EdgeArea(face, [](GkVector3d const& p, double& a, double& b) {
            a = p.x;
            b = p.y;
        });
        EXPECT_NEAR(expected, area, 1e-6 * expected);
        EXPECT_LT(EdgeDeviation(face, [](GkVector3d const& p) { return std::fabs(p.z); }), 1e-6);
        EXPECT_EQ(c.ordered && !c.oriented ? 1 : 0, road.logger.Count("Using loop in opposite direction"));
    }
}

TEST(TrimFaces, CylinderPatchWithARectangularHole)
{
    double const r = 2.0;
    GkSurface* cylinder = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0.0,
                                               90.0, 3.0, 0, 0, 0);
    GkExtent2d const D = cylinder->GetNaturalUVDomain();
    auto at = [&D](double s, double t) { return D.Evaluate(s, t); };
    GkVector2d const o0 = at(0.1, 0.1), o1 = at(0.9, 0.9), h0 = at(0.4, 0.3), h1 = at(0.6, 0.7);
    // The closed form from the corners: iso lines of a cylinder are arcs and rulings.
    auto band = [&](GkVector2d const& lo, GkVector2d const& hi) {
        GkVector3d a, b;
        cylinder->EvaluatePoint(lo, a);
        cylinder->EvaluatePoint(hi, b);
        return r * std::fabs(std::atan2(b.y, b.x) - std::atan2(a.y, a.x)) * std::fabs(b.z - a.z);
    };
    double const expected = band(o0, o1) - band(h0, h1);

    Road road;
    ASSERT_EQ(1000, road.Make(cylinder,
                              {Rectangle(o0.x, o0.y, o1.x, o1.y), Rectangle(h0.x, h0.y, h1.x, h1.y, true)}, true,
                              true));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1000, road.brep->ValidatePointers());
    EXPECT_EQ((std::vector<GkOrTy>{1, 2}), LoopOrientations(face));
    double const area = EdgeArea(face, [r](GkVector3d const& p, double& a, double& b) {
        a = r * std::atan2(p.y, p.x);
        b = p.z;
    });
    EXPECT_NEAR(expected, area, 1e-6 * expected);
    EXPECT_LT(EdgeDeviation(face, [r](GkVector3d const& p) { return std::fabs(std::hypot(p.x, p.y) - r); }), 1e-6);
}

// A UV polyline through the given points, as one degree-1 curve.
GkBSplineCurve* Polyline(std::vector<GkVector3d> const& points)
{
    GkTA<GkVector3d> p(ctx);
    for (GkVector3d const& q : points)
        p.Add(q);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 2, 1, p, nullptr, 0, c);
    return c;
}

// A regular n-gon of radius r about (u, v) as n segments, counter-clockwise.
std::vector<GkBSplineCurve*> Polygon(double u, double v, double r, int n)
{
    std::vector<GkBSplineCurve*> out;
    for (int i = 0; i < n; ++i) {
        double const a = 2 * kPi * i / n, b = 2 * kPi * (i + 1) / n;
        out.push_back(Segment(u + r * std::cos(a), v + r * std::sin(a), u + r * std::cos(b), v + r * std::sin(b)));
    }
    return out;
}

double PolygonArea(double r, int n)
{
    return 0.5 * n * r * r * std::sin(2 * kPi / n);
}

GkSurface* FullCylinder()
{
    return new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 360.0, 3.0,
                                0, 0, 0);
}

// Bad loops from files on a plane [0, 4] x [0, 3] (tolerances 1e-6 in UV and
// in model space): each is repaired with its message and gives a valid face,
// or fails with its status; nothing leaks either way.
TEST(TrimFaces, BadLoopsAreRepairedOrRefused)
{
    using Loops = std::vector<std::vector<GkBSplineCurve*>>;
    auto openCorner = [](double gap) {
        return Loops{{Segment(0.5, 0.5, 3.5, 0.5), Segment(3.5 + gap, 0.5, 3.5, 2.5), Segment(3.5, 2.5, 0.5, 2.5),
                      Segment(0.5, 2.5, 0.5, 0.5)}};
    };
    struct Case {
        char const* name;
        std::function<GkSurface*()> surface;
        std::function<Loops()> loops;
        bool ordered, oriented;
        long status;
        char const* message;
        double area; // of a made face; 0 when not checked
    } const cases[] = {
        {"UV gap of 1.5 tolerances", Plane, [&] { return openCorner(1.5e-6); }, true, true, 1000,
         "    Tweaking curve ends", 6.0},
        {"UV gap of 2 tolerances", Plane, [&] { return openCorner(2e-6); }, true, true, 1000, "    Tweaking curve ends",
         6.0},
        {"model gap", Plane, [&] { return openCorner(1e-3); }, true, true, 1000,
         "Inserted curve from (3.5, 0.5) to (3.501, 0.5)", 6.0 + 0.001}, // the slanted side adds a sliver
        {"zero-length curve", Plane,
         [] {
             Loops l = {Rectangle(0.5, 0.5, 3.5, 2.5)};
             l[0].insert(l[0].begin() + 1, Segment(3.5, 0.5, 3.5, 0.5));
             return l;
         },
         true, true, 1000, "UV Curve was degenerate -- deleting", 6.0},
        {"reversed outer loop", Plane, [] { return Loops{Rectangle(0.5, 0.5, 3.5, 2.5, true)}; }, true, false, 1000,
         "Using loop in opposite direction", 6.0},
        {"straight pieces beyond the domain are clamped", Plane,
         [] { return Loops{Rectangle(-1.0, 0.5, 3.5, 5.0)}; }, true, true, 1000, "", 3.5 * 2.5},
        // A 10-degree turn is a corner: the loop is made of its own straight pieces again.
        {"36-gon", Plane, [] { return Loops{Polygon(2, 1.5, 1, 36)}; }, true, true, 1000,
         "Loop replaced with smooth approximation", PolygonArea(1, 36)},
        {"bow-tie", Plane,
         [] {
             return Loops{{Segment(0.5, 0.5, 3.5, 2.5),
                           Polyline({GkVector3d(3.5, 2.5, 0), GkVector3d(3.5, 0.5, 0), GkVector3d(0.5, 2.5, 0),
                                     GkVector3d(0.5, 0.5, 0)})}};
         },
         true, true, 2321, "", 0},
        {"only degenerate curves", Plane,
         [] {
             return Loops{{Segment(1, 1, 1, 1), Segment(1, 1, 1, 1 + 1e-12), Segment(1, 1 + 1e-12, 1, 1)}};
         },
         true, true, 2309, "UV Curve was degenerate -- deleting", 0},
        {"a crossing curve on a closed surface", FullCylinder,
         [] {
             std::vector<GkBSplineCurve*> c = Circle(0.5, 1.5, 1.0);
             return Loops{c};
         },
         true, true, 2318, "", 0},
        {"two outer loops", Plane, [] { return Loops{Rectangle(0.5, 0.5, 1.5, 1.5), Rectangle(2, 1, 3, 2)}; }, false,
         true, 2304, "", 0},
        {"no outer loop", Plane,
         [] { return Loops{Rectangle(0.5, 0.5, 1.5, 1.5, true), Rectangle(2, 1, 3, 2, true)}; }, false, true, 2305,
         "", 0},
        {"NaN in a pole", Plane,
         [] {
             Loops l = {Rectangle(0.5, 0.5, 3.5, 2.5)};
             delete l[0][1];
             l[0][1] = Polyline({GkVector3d(3.5, 0.5, 0), GkVector3d(std::nan(""), 1.5, 0), GkVector3d(3.5, 2.5, 0)});
             return l;
         },
         true, true, 1001, "", 0},
        {"neither ordered nor oriented", Plane, [] { return Loops{Rectangle(0.5, 0.5, 3.5, 2.5)}; }, false, false,
         2203, "", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        EXPECT_EQ(c.status, road.Make(c.surface(), c.loops(), c.ordered, c.oriented));
        if (*c.message) {
            EXPECT_LE(1, road.logger.Count(c.message));
        }
        if (c.status != 1000)
            continue;
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(1000, road.brep->ValidatePointers());
        EXPECT_EQ(1, LoopOrientations(face).at(0));
        if (std::string(c.name) == "36-gon") {
            GkTA<GkEdge*> edges(ctx);
            face->GetEdges(edges);
            EXPECT_EQ(36u, edges.GetSize());
        }
        double const area = EdgeArea(face, [](GkVector3d const& p, double& a, double& b) {
            a = p.x;
            b = p.y;
        });
        EXPECT_NEAR(c.area, area, 1e-6 * c.area);
    }
}

TEST(TrimFaces, TheAssemblerRefusesCallsOutOfOrder)
{
    qxtest::KeepLogger logger;
    QxKalyxContext context(ctx, logger, 1e-6, 1e-9);
    QxKalyxGkFaceAssembler assembler(context);
    QxStdVector<QxKalyxTrimLoop2d*> none;
    EXPECT_EQ(1005, assembler.SetLoops(none, true, true)); // no surface yet
    EXPECT_EQ(1005, assembler.AdjustSurface());
    EXPECT_EQ(1005, assembler.MakeFace());
    QxKalyxSurface* first = new QxKalyxSurface(context);
    ASSERT_EQ(1000, first->SetupSurface(Plane()));
    EXPECT_EQ(1000, assembler.SetSurface(first));
    QxKalyxSurface second(context);
    EXPECT_EQ(1005, assembler.SetSurface(&second)); // refused, and stays ours
    EXPECT_EQ(1000, assembler.SetLoops(none, true, true));
    EXPECT_EQ(1005, assembler.SetLoops(none, true, true));
}

int s_iFlips = 0;
void CountFlips(long code)
{
    s_iFlips += code == 2338;
}

// The trimming called directly, as a host may: loops not marked oriented are
// turned before the face is made; a face whose loops contradict its normal
// is flipped afterwards, with a report.
TEST(TrimFaces, LoopOrientationIsRepairedBeforeOrAfterTheFaceIsMade)
{
    struct Case {
        char const* name;
        bool holeClockwise;
        bool outerClockwise;
        int oriented;
        int flips;
        std::vector<GkOrTy> orientations;
    } const cases[] = {
        {"unoriented loops turned in advance", false, true, 0, 0, {1, 2}},
        {"a face upside down is flipped", false, true, 1, 1, {1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GkBSplineCurve*> loops = Rectangle(0.5, 0.5, 3.5, 2.5, c.outerClockwise);
        GkTA<unsigned long> sizes(ctx);
        sizes.Add(4);
        if (c.orientations.size() == 2) {
            std::vector<GkBSplineCurve*> hole = Rectangle(1, 1, 2, 2, c.holeClockwise);
            loops.insert(loops.end(), hole.begin(), hole.end());
            sizes.Add(4);
        }
        GkTA<GkBSplineCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        for (GkBSplineCurve* curve : loops) {
            curves.Add(curve);
            orientations.Add(1);
        }
        GkTA<GkVector3d> points(ctx);
        GkBrep* brep = nullptr;
        GkSurface* plane = Plane();
        s_iFlips = 0;
        gkos_SetErrorCallback(CountFlips);
        long const status = QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
            ctx, 1e-6, sizes, curves, orientations, points, plane, plane->GetNaturalUVDomain(), 1, 1, c.oriented, 0.0,
            brep);
        gkos_SetErrorCallback(nullptr);
        ASSERT_EQ(1000, status);
        EXPECT_EQ(c.flips, s_iFlips);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        EXPECT_EQ(c.orientations, LoopOrientations(faces[0]));
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// The B-rep tolerance follows the largest edge tolerance from 1000 of its
// own upwards, and refuses beyond 100000.
TEST(TrimFaces, TheBrepToleranceFollowsItsEdges)
{
    struct Case {
        double edge;
        long status;
        double tolerance;
    } const cases[] = {{1.0, 1000, 0.001}, {1.8, 1000, 0.002}, {100.5, 1001, 0.001}};
    for (Case const& c : cases) {
        Road road;
        road.context.OverrideTolerance3d(0.001);
        ASSERT_EQ(1000, road.Make(Plane(), {Rectangle(0.5, 0.5, 3.5, 2.5)}, true, true));
        road.brep->SetTolerance(0.001);
        GkTA<GkEdge*> edges(ctx);
        road.brep->GetEdges(edges);
        ASSERT_EQ(1000, edges[2]->SetTolerance(c.edge, 1));
        EXPECT_EQ(c.status, QxKalyxTrimmingTools::AdjustBrepTolerance(road.brep)) << c.edge;
        EXPECT_DOUBLE_EQ(c.tolerance, road.brep->GetTolerance()) << c.edge;
    }
}

TEST(TrimFaces, AFaceWithTwoCounterClockwiseLoopsFailsItsCheck)
{
    Road road;
    ASSERT_EQ(1000, road.Make(Plane(), {Rectangle(0.5, 0.5, 3.5, 2.5), Rectangle(1, 1, 2, 2, true)}, true, true));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1000, QxKalyxTrimmingTools::CheckFace(face, 1e-6, 0.0));
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    ASSERT_EQ(1000, loops[1]->FlipLoopOrientation());
    EXPECT_EQ(1001, QxKalyxTrimmingTools::CheckFace(face, 1e-6, 0.0));
    double d = -1;
    EXPECT_EQ(1000, QxKalyxTrimmingTools::FindPointDistanceToSurface(GkVector3d(1, 1, 2.5), face->GetSurface(), 1e-9, d));
    EXPECT_NEAR(2.5, d, 1e-12);
}

// The order repair hands on what it measured only for a face it left as it
// measured it; a face it turned over has to be measured again.
TEST(TrimFaces, TheOrderRepairHandsOnOrientationsOnlyOfFacesItLeftAlone)
{
    for (int upsideDown = 0; upsideDown < 2; ++upsideDown) {
        SCOPED_TRACE(upsideDown);
        Road road;
        ASSERT_EQ(1000, road.Make(Plane(), {Rectangle(0.5, 0.5, 3.5, 2.5), Rectangle(1, 1, 2, 2, true)}, true, true));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        if (upsideDown)
            ASSERT_EQ(1000, face->FlipFaceOrientation());
        int changed = -1;
        GkTA<GkOrTy> measured(ctx);
        measured.Add(7);
        s_iFlips = 0;
        gkos_SetErrorCallback(CountFlips);
        long const status = QxKalyxTrimmingTools::FixTrimLoopOrder(face, changed, measured);
        gkos_SetErrorCallback(nullptr);
        ASSERT_EQ(1000, status);
        EXPECT_EQ(upsideDown, s_iFlips);
        GkTA<GkOrTy> now(ctx);
        ASSERT_EQ(1000, QxKalyxTrimmingTools::ComputeLoopOrientations(face, now));
        ASSERT_EQ(2u, now.GetSize());
        EXPECT_EQ(1, now[0]);
        EXPECT_EQ(2, now[1]);
        if (upsideDown) {
            EXPECT_EQ(0u, measured.GetSize());
        } else {
            ASSERT_EQ(2u, measured.GetSize());
            EXPECT_EQ(now[0], measured[0]);
            EXPECT_EQ(now[1], measured[1]);
        }
        EXPECT_EQ(1000, QxKalyxTrimmingTools::CheckFace(face, 1e-6, 0.0, measured));
        // Orientations known for another face shape are not taken: the
        // check measures, and finds the hole turned the wrong way.
        GkTA<GkLoop*> loops(ctx);
        face->GetLoops(loops);
        ASSERT_EQ(1000, loops[1]->FlipLoopOrientation());
        GkTA<GkOrTy> stale(ctx);
        stale.Add(1);
        EXPECT_EQ(1001, QxKalyxTrimmingTools::CheckFace(face, 1e-6, 0.0, stale));
    }
}

// Two separate counter-clockwise loops given as one ordered face: the
// second piece goes to a face of its own.
TEST(TrimFaces, SeparatePiecesOfOneFaceBecomeFacesOfTheirOwn)
{
    std::vector<std::vector<GkBSplineCurve*>> const loops = {Rectangle(0.5, 0.5, 1.5, 2.5), Rectangle(2, 0.5, 3.5, 2.5)};
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    for (auto const& loop : loops) {
        sizes.Add(loop.size());
        for (GkBSplineCurve* curve : loop) {
            curves.Add(curve);
            orientations.Add(1);
        }
    }
    GkTA<GkVector3d> none(ctx);
    GkSurface* plane = Plane();
    GkBrep* made = nullptr;
    qxtest::KeepLogger logger;
    long const status = QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
        ctx, 1e-6, sizes, curves, orientations, none, plane, plane->GetNaturalUVDomain(), 1, 1, 1, 0.0, made);
    QxStdAutoPtr<GkBrep> brep(made);
    ASSERT_EQ(1000, status);
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(2u, faces.GetSize());
    std::vector<std::vector<GkOrTy>> found = {LoopOrientations(faces[0]), LoopOrientations(faces[1])};
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::vector<GkOrTy>>{{1}, {1}}), found);
    double area = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(1000, QxKalyxTrimmingTools::CheckFace(faces[i], 1e-6, 0.0));
        area += EdgeArea(faces[i], [](GkVector3d const& p, double& a, double& b) {
            a = p.x;
            b = p.y;
        });
    }
    EXPECT_NEAR(2.0 + 3.0, area, 1e-6 * 5.0);
}

// Natural outer loops and UV rectangles on the other kinds of surface, also
// across a seam, through a pole and to an apex: one valid face each, its
// outer loop counter-clockwise.
TEST(TrimFaces, FacesOnEveryKindOfSurface)
{
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    struct Case {
        char const* name;
        std::function<GkSurface*()> surface;
        bool natural;   // the surface's own boundary, else a rectangle inside the domain
        double area;    // of a flat surface; 0 when not measured here
    } const cases[] = {
        {"B-spline patch",
         [] {
             GkBSplineSurface* s = nullptr;
             GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0), GkVector3d(0, 3, 0),
                                                     GkVector3d(4, 3, 0), s);
             return (GkSurface*)s;
         },
         false, 0.8 * 0.8 * 12},
        {"cylinder band across its seam", [&] { return (GkSurface*)new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 2.0, 0, 0, 0); },
         true, 0},
        {"sphere cap through a pole",
         [&] {
             return (GkSurface*)new (ctx)
                 GkSphere(o, x, y, GkExtent2d(GkVector2d(0, 30), GkVector2d(360, 90)), 1.0, 0, 0, 0);
         },
         true, 0},
        {"cone to its apex",
         [&] { return (GkSurface*)new (ctx) GkCone(o, x, y, 1.0, 0.0, 0.0, 90.0, 2.0, 0, 0, 0); }, true, 0},
        {"torus", [&] { return (GkSurface*)new (ctx) GkTorus(o, x, y, GkExtent2d(GkVector2d(0, 0), GkVector2d(360, 360)), 3.0, 1.0, 0); },
         false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::KeepLogger logger;
        QxKalyxContext context(ctx, logger, 1e-6, 1e-9);
        QxKalyxSurface* trimming = new QxKalyxSurface(context);
        ASSERT_EQ(1000, trimming->SetupSurface(c.surface()));
        QxKalyxGkFaceAssembler assembler(context);
        ASSERT_EQ(1000, assembler.SetSurface(trimming));
        QxKalyxTrimLoop2d* loop = new QxKalyxTrimLoop2d(context, trimming);
        QxStdAutoPtr<QxKalyxTrimLoop2d> held(loop);
        if (c.natural) {
            ASSERT_EQ(1000, loop->SetupNaturalOuterTrimLoop());
        } else {
            GkExtent2d const D = trimming->GetNaturalUVDomain();
            GkVector2d const a = D.Evaluate(0.1, 0.1), b = D.Evaluate(0.9, 0.9);
            QxStdVector<GkBSplineCurve*> given;
            for (GkBSplineCurve* curve : Rectangle(a.x, a.y, b.x, b.y))
                given.push_back(curve);
            QxFOIsOkay(given);
            ASSERT_EQ(1000, loop->SetupTrimLoop(given));
        }
        ASSERT_EQ(1000, loop->CleanUp());
        QxStdVector<QxKalyxTrimLoop2d*> loops;
        loops.push_back(loop);
        QxFOIsOkay(loops);
        ASSERT_EQ(1000, assembler.SetLoops(loops, true, true));
        ASSERT_EQ(1000, assembler.AdjustSurface());
        ASSERT_EQ(1000, assembler.MakeFace());
        ASSERT_EQ(1000, assembler.CheckFace());
        QxStdAutoPtr<GkBrep> brep(assembler.ReleaseBrep());
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_EQ(1, LoopOrientations(faces[0]).at(0));
        if (std::string(c.name) == "cylinder band across its seam") {
            // The seam is one edge the face uses both ways, not two coincident edges.
            GkTA<GkEdge*> edges(ctx);
            faces[0]->GetEdges(edges);
            EXPECT_EQ(1u, trimtest::SeamEdgeCount(ctx, faces[0]));
            EXPECT_EQ(3u, edges.GetSize());
        }
        if (c.area > 0) {
            double const area = EdgeArea(faces[0], [](GkVector3d const& p, double& a, double& b) {
                a = p.x;
                b = p.y;
            });
            EXPECT_NEAR(c.area, area, 1e-6 * c.area);
        }
    }
}

// Seeded random damage to an octagon with a square hole (gaps up to 100
// tolerances, reversed curves, shuffled order, degenerate curves, moved
// corners that make crossings): each loop set gives a valid face or one of
// the named statuses, and nothing leaks.
TEST(TrimFaces, RandomlyDamagedLoopsGiveAFaceOrANamedStatus)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long const named[] = {1000, 1001, 2201, 2203, 2304, 2305, 2307, 2309, 2318, 2320, 2321};
    std::map<long, int> seen;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<GkVector3d> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(GkVector3d(2 + 1.4 * std::cos(kPi * i / 4), 1.5 + 1.2 * std::sin(kPi * i / 4), 0));
        int const kind = trial % 5;
        if (kind == 4) // a crossing: one corner pulled across the loop
            corners[trial % 8] = GkVector3d(4 - corners[trial % 8].x, 3 - corners[trial % 8].y, 0);
        std::vector<GkBSplineCurve*> outer;
        for (int i = 0; i < 8; ++i) {
            GkVector3d a = corners[i], b = corners[(i + 1) % 8];
            if (kind == 0 && unit(random) < 0.5)
                b = b + GkVector3d(100e-6 * unit(random), 100e-6 * unit(random), 0);
            outer.push_back(Segment(a.x, a.y, b.x, b.y));
            if (kind == 3 && unit(random) < 0.3)
                outer.push_back(Segment(b.x, b.y, b.x, b.y + 1e-12));
        }
        if (kind == 1) {
            GkExtent1d reversed;
            outer[trial % 8]->ReverseParameterization(outer[trial % 8]->GetNaturalInterval(), reversed);
        }
        if (kind == 2)
            std::shuffle(outer.begin(), outer.end(), random);
        Road road;
        long const status = road.Make(Plane(), {outer, Rectangle(1.7, 1.2, 2.3, 1.8, true)}, true, true);
        ++seen[status];
        ASSERT_TRUE(std::find(std::begin(named), std::end(named), status) != std::end(named))
            << "trial " << trial << " status " << status;
        if (status != 1000)
            continue;
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face) << trial;
        ASSERT_EQ(1000, road.brep->ValidatePointers()) << trial;
        ASSERT_EQ(1, LoopOrientations(face).at(0)) << trial;
    }
    EXPECT_LT(0, seen[1000]);
}

// A 5-degree turn is no corner: the 72 pieces become one fitted curve
// through the corners, which encloses a little more than the polygon.
TEST(TrimFaces, A72GonBecomesOneSmoothCurve)
{
    Road road;
    ASSERT_EQ(1000, road.Make(Plane(), {Polygon(2, 1.5, 1, 72)}, true, true));
    EXPECT_EQ(1, road.logger.Count("Loop replaced with smooth approximation", 1));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    GkTA<GkEdge*> edges(ctx);
    face->GetEdges(edges);
    EXPECT_EQ(1u, edges.GetSize());
    double const area = EdgeArea(face, [](GkVector3d const& p, double& a, double& b) {
        a = p.x;
        b = p.y;
    });
    EXPECT_GT(area, PolygonArea(1, 72));
    EXPECT_LT(area, kPi * 1.001);
}

// The oriented area of a UV loop, the integral of u dv along its curves by a
// Gauss rule per knot span (exact for curves of degree up to 5).
double LoopArea(QxStdVector<GkBSplineCurve*> const& curves)
{
    static double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static double const w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    double area = 0.0;
    for (GkBSplineCurve const* c : curves) {
        GkTA<double> knots(ctx);
        EXPECT_EQ(1000, c->GetKnots(knots, nullptr));
        for (unsigned long k = 0; k + 1 < knots.GetSize(); ++k) {
            double const t0 = knots[k], t1 = knots[k + 1];
            for (int g = 0; g < 5 && t1 > t0; ++g) {
                GkVector3d d[2];
                EXPECT_EQ(1000, c->Evaluate((t0 + t1) / 2 + x[g] * (t1 - t0) / 2, 1, 0, d));
                area += w[g] * (t1 - t0) / 2 * d[0].x * d[1].y;
            }
        }
    }
    return area;
}

// The rectangle [0.5, 3.5] x [0.5, 2.5] whose bottom is one span of the given
// degree and whose right side starts 1.5e-6 above the bottom's end: a gap in
// UV only, closed by moving both ends to its middle. The bottom bends there
// only within a hundred moves of its end and is as given before that, and
// the loop keeps the rectangle's area; bent over its whole span, the bottom
// would take 0.75e-6 x 3 / (degree + 1) off it (a line is raised to a cubic
// first).
TEST(TrimFaces, AUVGapIsClosedNearTheCurvesEndsOnly)
{
    double const gap = 1.5e-6, move = gap / 2;
    for (unsigned long degree : {1ul, 3ul, 5ul}) {
        SCOPED_TRACE(degree);
        qxtest::KeepLogger logger;
        QxKalyxContext context(ctx, logger, 1e-6, 1e-9);
        QxStdAutoPtr<QxKalyxSurface> trimming(new QxKalyxSurface(context));
        ASSERT_EQ(1000, trimming->SetupSurface(Plane()));
        std::vector<GkBSplineCurve*> l = Rectangle(0.5, 0.5, 3.5, 2.5);
        if (degree > 1) {
            EXPECT_EQ(1000, l[0]->DegreeElevate(degree));
        }
        delete l[1];
        l[1] = Segment(3.5, 0.5 + gap, 3.5, 2.5);
        QxStdVector<GkBSplineCurve*> given;
        for (GkBSplineCurve* c : l)
            given.push_back(c);
        QxStdAutoPtr<QxKalyxTrimLoop2d> trim(new QxKalyxTrimLoop2d(context, trimming.get()));
        ASSERT_EQ(1000, trim->SetupTrimLoop(given));
        ASSERT_EQ(1000, trim->CleanUp());
        EXPECT_EQ(1, logger.Count("    Tweaking curve ends", 1));
        QxStdVector<GkBSplineCurve*>& curves = trim->GetCurves();
        ASSERT_EQ(4u, curves.size());
        GkVector3d s, e, unused;
        ASSERT_EQ(1000, curves[0]->GetEnds(s, e, nullptr, nullptr));
        GkVector3d const middle(3.5, 0.5 + move, 0);
        EXPECT_LE((s - GkVector3d(0.5, 0.5, 0)).Length(), 1e-15);
        EXPECT_LE((e - middle).Length(), 1e-15);
        ASSERT_EQ(1000, curves[1]->GetEnds(s, unused, nullptr, nullptr));
        EXPECT_LE((s - middle).Length(), 1e-15);
        // Samples over the whole bottom and, finer, over its last 3e-4.
        GkExtent1d const t = curves[0]->GetNaturalInterval();
        double from = 1e300;
        for (int i = 0; i <= 40000; ++i) {
            double const f = i <= 30000 ? i / 30000.0 : 1.0 - 1e-4 * (40000 - i) / 10000.0;
            GkVector3d p;
            ASSERT_EQ(1000, curves[0]->EvaluatePoint(t.Evaluate(f), p));
            EXPECT_LE(p.y - 0.5, move + 1e-15);
            if (std::fabs(p.y - 0.5) > 1e-15)
                from = std::fmin(from, p.x);
        }
        EXPECT_GE(from, 3.5 - 100 * move * (1 + 1e-9));
        EXPECT_LE(from, 3.5 - 50 * move);
        EXPECT_NEAR(6.0, LoopArea(curves), 1e-10);
    }
}

// The same rectangles made into faces along the whole road, and the plain
// rectangle with no gap: the edges lifted from the bent curves follow the
// bend within the lifting tolerance (a quarter of the B-rep's), so that the
// face keeps the rectangle's area, measured by the kernel and along the
// edges. Lifted with one cubic across the bottom's last thousandth, the bottom
// edge dipped 1.25e-5 (2.1e-5 from the quintic) below the side.
TEST(TrimFaces, AUVGapClosedNearTheCurvesEndsKeepsTheFacesArea)
{
    struct Case {
        unsigned long degree;
        double gap;
    } const cases[] = {{1, 0.0}, {1, 1.5e-6}, {3, 1.5e-6}, {5, 1.5e-6}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.gap);
        std::vector<GkBSplineCurve*> l = Rectangle(0.5, 0.5, 3.5, 2.5);
        if (c.degree > 1) {
            EXPECT_EQ(1000, l[0]->DegreeElevate(c.degree));
        }
        if (c.gap > 0.0) {
            delete l[1];
            l[1] = Segment(3.5, 0.5 + c.gap, 3.5, 2.5);
        }
        Road road;
        ASSERT_EQ(1000, road.Make(Plane(), {l}, true, true));
        EXPECT_EQ(c.gap > 0.0 ? 1 : 0, road.logger.Count("    Tweaking curve ends", 1));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(1000, road.brep->ValidatePointers());
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(up, other);
        ASSERT_NE(nullptr, up);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, face->ComputePreciseProperties(up->GetOrientation(), 1e-12, GkVector3d(0, 0, 0), 1.0, 0.0,
                                                       area, volume, moments));
        EXPECT_NEAR(6.0, area, 1e-10);
        EXPECT_NEAR(6.0, EdgeArea(face, [](GkVector3d const& p, double& a, double& b) {
                        a = p.x;
                        b = p.y;
                    }),
                    2e-9);
        // No edge point below the bottom or right of the right side, and
        // none off the plane.
        GkTA<GkEdge*> edges(ctx);
        face->GetEdges(edges);
        double below = 0.0, right = 0.0, off = 0.0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkExtent1d const I = edges[i]->GetInterval();
            for (int k = 0; k <= 20000; ++k) {
                double const f = k <= 10000 ? k / 10000.0 : 1e-3 * (k - 10000) / 10000.0;
                for (double g : {f, 1.0 - f}) {
                    GkVector3d p;
                    ASSERT_EQ(1000, edges[i]->GetCurve()->EvaluatePoint(I.Evaluate(g), p));
                    below = std::fmax(below, 0.5 - p.y);
                    right = std::fmax(right, p.x - 3.5);
                    off = std::fmax(off, std::fabs(p.z));
                }
            }
        }
        EXPECT_LE(below, 2.5e-7);
        EXPECT_LE(right, 2.5e-7);
        EXPECT_EQ(0.0, off);
    }
}

} // namespace

// A loop across the crease of a surface that is only position-continuous
// there becomes one face on each side of the crease, each on a smooth piece,
// together the area of the loop's image: two slopes of width 0.6 (x from 0.4
// to 1 and from 1 to 1.6) and depth 0.6 (y from 0.2 to 0.8), each sqrt(2)
// times as long as it is wide.
TEST(TrimFaces, LoopAcrossACreaseGivesAFaceOnEachSide)
{
    GkSurface* tent = trimtest::Tent(ctx);
    ASSERT_NE(nullptr, tent);
    Road road;
    ASSERT_EQ(1000, road.Make(tent, {Rectangle(0.4, 0.2, 1.6, 0.8)}, true, true));
    GkTA<GkFace*> faces(ctx);
    road.brep->GetFaces(faces);
    ASSERT_EQ(2ul, faces.GetSize());
    EXPECT_EQ(1000, road.brep->ValidatePointers());
    double total = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double const area = EdgeArea(faces[i], [](GkVector3d const& p, double& a, double& b) {
            a = p.x;
            b = p.y;
        });
        EXPECT_NEAR(0.36, std::fabs(area), 1e-6) << i; // projected onto the xy plane
        total += std::fabs(area);
    }
    EXPECT_NEAR(0.72, total, 1e-6);
}

// A fine loop across a crease of a curved surface: the faces on both sides
// keep the given loop as their trims, so that together they cover the area
// of its image to the integration's accuracy, not only to the tolerance of
// trims dropped again from the edges.
TEST(TrimFaces, FacesSplitAtACreaseKeepTheGivenLoop)
{
    GkSurface* surface = gkcrease::CurvedCrease(ctx);
    GkBSplineCurve* loop = gkcrease::WavyLoop(ctx);
    ASSERT_NE(nullptr, surface);
    ASSERT_NE(nullptr, loop);
    double const expected = gkcrease::CreaseLoopArea(ctx, *loop);
    Road road;
    ASSERT_EQ(1000, road.Make(surface, {{loop}}, true, true));
    GkTA<GkFace*> faces(ctx);
    road.brep->GetFaces(faces);
    ASSERT_EQ(2ul, faces.GetSize());
    double total = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        faces[i]->GetFaceuses(up, other);
        ASSERT_NE(nullptr, up);
        double area = 0.0, volume = 0.0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, faces[i]->ComputePreciseProperties(up->GetOrientation(), 1e-12, GkVector3d(0, 0, 0), 0.04,
                                                           0.0, area, volume, moments));
        total += area;
    }
    EXPECT_NEAR(expected, total, 1e-9 * expected);
}

// A trim that touches the side it ends on before it ends there: the sliver
// between the touch and the end is part of the face (a touch is no
// crossing), and the face meshes though its loop meets itself at the touch.
// Plane [0, 4] x [0, 3]; the loop runs up the domain's side u = 4 from
// (4, 0.7), round by (0.5, 2.5) and (0.5, 0.5) to the touch (4, 0.8), then
// by a parabola bulging 0.02 into the face back to (4, 0.7).
TEST(TrimFaces, ATrimTouchingTheSideItEndsOnKeepsTheSliverAndMeshes)
{
    Road road;
    GkTA<GkVector3d> bulge(ctx);
    bulge.Add(GkVector3d(4, 0.8, 0));
    bulge.Add(GkVector3d(3.96, 0.75, 0));
    bulge.Add(GkVector3d(4, 0.7, 0));
    GkBSplineCurve* parabola = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 2, 2, bulge, nullptr, 0, parabola));
    std::vector<std::vector<GkBSplineCurve*>> loops = {
        {Segment(0.5, 0.5, 4, 0.8), parabola, Segment(4, 0.7, 4, 2.5), Segment(4, 2.5, 0.5, 2.5),
         Segment(0.5, 2.5, 0.5, 0.5)}};
    ASSERT_EQ(1000, road.Make(Plane(), loops, true, true));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1000, road.brep->ValidatePointers());
    // The trapezoid under the touch and the parabolic segment of the sliver
    // (two thirds of its 0.1 by 0.02 box).
    double const trapezoid = 3.5 * (2.0 + 1.7) / 2, sliver = 2.0 / 3.0 * 0.1 * 0.02;
    double const area = EdgeArea(face, [](GkVector3d const& p, double& a, double& b) {
        a = p.x;
        b = p.y;
    });
    EXPECT_NEAR(trapezoid + sliver, area, 1e-8);

    GkPolyBrep* mesh = nullptr;
    unsigned long sewn = 0;
    int failed = -1;
    ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(ctx, road.brep, 1e-5, 15.0, 0.0, 0.0, 0, 0, failed, mesh, sewn));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(0, failed);
    // Welded by position, every mesh edge inside the face is used twice, once
    // each way; the polygons cover the face up to the chords of the parabola.
    GkTA<GkPolyFace*> polygons(ctx);
    mesh->GetPolyFaces(polygons);
    auto key = [](GkVector3d const& p) {
        return std::make_pair(std::llround(p.x * 1e8), std::llround(p.y * 1e8));
    };
    std::map<std::pair<std::pair<long long, long long>, std::pair<long long, long long>>, int> uses;
    double meshArea = 0.0;
    GkTA<GkPolyEdge*> edges(ctx);
    for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
        polygons[f]->GetPolyEdges(edges);
        std::vector<GkVector3d> corners;
        for (unsigned long k = 0; k < edges.GetSize(); ++k)
            corners.push_back(edges[k]->GetStartVertex()->GetPoint());
        for (size_t k = 0; k < corners.size(); ++k) {
            GkVector3d const& p = corners[k];
            GkVector3d const& q = corners[(k + 1) % corners.size()];
            meshArea += 0.5 * (p.x * q.y - q.x * p.y);
            auto const a = key(p), b = key(q);
            if (a == b)
                continue;
            // +1 for a forward use, +100 for a backward one.
            if (a < b)
                uses[{a, b}] += 1;
            else
                uses[{b, a}] += 100;
        }
    }
    int bad = 0, boundary = 0;
    for (auto const& u : uses) {
        if (u.second == 1 || u.second == 100)
            ++boundary;
        else if (u.second != 101)
            ++bad;
    }
    EXPECT_EQ(0, bad);
    // Four straight sides and the parabola's chords (the side u = 4 split at
    // the touch).
    EXPECT_GE(boundary, 7);
    EXPECT_NEAR(trapezoid + sliver, meshArea, 1e-6);
    delete mesh;
}

// As above, with the touch inside one trim curve, at a knot where it only
// stays continuous: the curve runs from (0.5, 0.5) straight to the touch
// (4, 0.8) and on by the parabola to (4, 0.7), where the side starts, either
// as a quadratic with a double knot there or as a long cubic of many spans
// (a long trim, as files give them). The sliver belongs to the face all the
// same.
TEST(TrimFaces, ATrimTouchingTheSideAtOneOfItsKnotsKeepsTheSliver)
{
    for (unsigned long spans : {1ul, 24ul}) {
        SCOPED_TRACE(spans);
        // The straight part as a cubic of equal spans (a quadratic when it
        // is one span), then the parabola raised to the same degree.
        unsigned long const degree = spans == 1 ? 2 : 3;
        GkTA<GkVector3d> points(ctx);
        GkTA<unsigned long> multiplicities(ctx);
        GkTA<double> knots(ctx);
        GkVector3d const a(0.5, 0.5, 0), b(4, 0.8, 0);
        for (unsigned long k = 0; k < degree * spans; ++k)
            points.Add(a + (b - a) * (double(k) / double(degree * spans)));
        points.Add(b);
        if (degree == 2)
            points.Add(GkVector3d(3.96, 0.75, 0));
        else {
            points.Add(GkVector3d(4 - 0.04 * 2 / 3, 0.8 - 0.1 / 3, 0));
            points.Add(GkVector3d(4 - 0.04 * 2 / 3, 0.7 + 0.1 / 3, 0));
        }
        points.Add(GkVector3d(4, 0.7, 0));
        for (unsigned long k = 0; k <= spans + 1; ++k) {
            knots.Add(double(k));
            multiplicities.Add(k == 0 || k == spans + 1 ? degree + 1 : degree);
        }
        GkBSplineCurve* trim = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 2, degree, points, (GkBSplineCurveForm)0, multiplicities,
                                                        knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, trim));
        Road road;
        std::vector<std::vector<GkBSplineCurve*>> loops = {
            {trim, Segment(4, 0.7, 4, 2.5), Segment(4, 2.5, 0.5, 2.5), Segment(0.5, 2.5, 0.5, 0.5)}};
        ASSERT_EQ(1000, road.Make(Plane(), loops, true, true));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(1000, road.brep->ValidatePointers());
        double const trapezoid = 3.5 * (2.0 + 1.7) / 2, sliver = 2.0 / 3.0 * 0.1 * 0.02;
        double const area = EdgeArea(face, [](GkVector3d const& p, double& u, double& v) {
            u = p.x;
            v = p.y;
        });
        EXPECT_NEAR(trapezoid + sliver, area, 1e-8);
    }
}
