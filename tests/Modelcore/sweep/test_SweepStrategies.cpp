// The geometry strategies of the topology sweeper: what a vertex, an edge and
// a face become over one translational or rotational step.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkRotationalSweepGeometry.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSweepGeometryCreation.h"
#include "GkTArray.h"
#include "GkTransSweepGeometry.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace gktest;

namespace {

// What one EdgeSweepHigher call hands out; the destructor frees it all.
struct EdgeLoop {
    // The pointers handed out start as null through their member initialisers, so the destructor
    // also works when Run was refused or never called.
    explicit EdgeLoop(GkContext const& context) : curves(context), uvCurves(context), orientations(context) {}
    // profile, image, startSide and endSide are left out on purpose. They point at curves that are
    // also entries of the curves array, as the straight edge test checks, so deleting them here
    // would free the same curve twice.
    ~EdgeLoop()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete uvCurves[i];
        delete surface;
    }
    // Passes the members as the output arguments and gives back the strategy's status untouched,
    // so a test can check a refusal and then see what was left in the members. The edge may be
    // null, as the base strategy test passes it.
    long Run(GkSweepGeometryCreation const& strategy, GkContext const& context, GkEdge const* edge)
    {
        return strategy.EdgeSweepHigher(context, edge, surface, surfaceTolerance, profile, profileTolerance, image,
                                        imageTolerance, startSide, startTolerance, endSide, endTolerance, curves,
                                        uvCurves, orientations, normal);
    }
    // Copies the values into a std::vector of int so that a whole loop can be compared with a
    // literal list in one EXPECT_EQ and printed on failure.
    std::vector<int> Orientations() const
    {
        std::vector<int> out;
        for (unsigned long i = 0; i < orientations.GetSize(); ++i)
            out.push_back(orientations[i]);
        return out;
    }
    GkSurface* surface = nullptr;
    double surfaceTolerance = 0, profileTolerance = 0, imageTolerance = 0, startTolerance = 0, endTolerance = 0;
    GkCurve* profile = nullptr;
    GkCurve* image = nullptr;
    GkCurve* startSide = nullptr;
    GkCurve* endSide = nullptr;
    GkTA<GkCurve*> curves;
    GkTA<GkBSplineCurve*> uvCurves;
    GkTA<GkOrTy> orientations;
    GkVector3d normal{0, 0, 0};
};

class SweepStrategies : public ::testing::Test {
protected:
    // The B-rep is allocated through this context. TearDown deletes it before the fixture's
    // members are destroyed, so the context outlives it.
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = nullptr;

    void SetUp() override
    {
        brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
    }
    void TearDown() override { delete brep; }

    // Makes a lone vertex in a shell in the infinite region, then overrides its tolerance, which
    // the degeneracy tests compare with the length of the sweep vector. Each call adds another
    // vertex, even at a point used before.
    GkVertex* Vertex(GkVector3d const& p, double tolerance)
    {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        EXPECT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), p, shell, vertex));
        vertex->SetTolerance(tolerance, 0);
        return vertex;
    }
    // Spans the edge over the curve's whole natural interval. The tests do not delete the curve
    // afterwards: it stays with the edge.
    GkEdge* EdgeOf(GkCurve* curve)
    {
        GkEdge* edge = nullptr;
        // EXPECT and not ASSERT, because the fatal gtest macros can only be used in functions that
        // return void. After a failure the helper still returns and the test goes on.
        EXPECT_EQ(1000, brep->CreateWireEdgeFromCurve(curve, curve->GetNaturalInterval(), edge));
        return edge;
    }
    GkEdge* Segment(GkVector3d const& a, GkVector3d const& b)
    {
        GkLine* line = nullptr;
        EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, a, b, line));
        return EdgeOf(line);
    }
    // The full circle gets the same vertex as start and end, which makes the edge closed. The full
    // circle test checks IsClosed before it relies on that.
    GkEdge* Circle(double radius)
    {
        GkBSplineCurve* circle = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, GkAxis2Placement(), radius, 0.0, 360.0,
                                                            GK_NURB_CIRCLE_QUADRATIC, circle));
        // One vertex where the circle starts and ends.
        GkVertex* vertex = Vertex(GkVector3d(radius, 0, 0), 1e-6);
        GkEdge* edge = nullptr;
        EXPECT_EQ(1000, brep->MakeWireEdge(brep->GetInfiniteRegion(), vertex, vertex, circle,
                                           circle->GetNaturalInterval(), 1, edge));
        return edge;
    }
};

// The sweeping calls of the base class refuse with 1001 and leave the caller's pointers as they
// were. IsSweepClosed is different: it succeeds and answers 0.
TEST_F(SweepStrategies, BaseStrategyMakesNothing)
{
    GkSweepGeometryCreation base;
    ReportCapture capture;
    GkCurve* curve = nullptr;
    GkVector3d point;
    double tolerance = 0.0;
    EXPECT_EQ(1001, base.VertexSweepHigher(ctx, nullptr, curve, tolerance));
    EXPECT_EQ(1001, base.VertexSweepSame(nullptr, point, tolerance));
    EXPECT_EQ(1001, base.EdgeSweepSame(ctx, nullptr, curve, tolerance));
    GkSurface* surface = nullptr;
    EXPECT_EQ(1001, base.FaceSweepSame(ctx, nullptr, surface, tolerance));
    EdgeLoop loop(ctx);
    EXPECT_EQ(1001, loop.Run(base, ctx, nullptr));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int closed = 1;
    EXPECT_EQ(1000, base.IsSweepClosed(7, closed));
    EXPECT_EQ(0, closed);
    EXPECT_EQ(1, base.GetCreateAnalyticSurfaces());
    EXPECT_EQ(nullptr, curve);
    EXPECT_EQ(nullptr, surface);
}

// A vector of length 2 moves a vertex of tolerance 1, not one a hair looser;
// the traced edge needs the vector strictly longer than twice the tolerance.
TEST_F(SweepStrategies, TranslationDegeneracyFollowsTwiceTheTolerance)
{
    // Both calls share the same limit here. Tolerance 1.0 doubled is 2, equal to the vector's
    // length, and both succeed; 1.0000001 doubled is 2.0000002, longer than the vector, and both
    // refuse with 1001.
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 2));
    struct Case {
        double tolerance;
        long same, higher;
    } const cases[] = {{1.0, 1000, 1000}, {1.0000001, 1001, 1001}, {0.5, 1000, 1000}};
    for (Case const& c : cases) {
        GkVertex* vertex = Vertex(GkVector3d(1, 2, 3), c.tolerance);
        ReportCapture capture;
        GkVector3d point;
        double tolerance = 0.0;
        EXPECT_EQ(c.same, move.VertexSweepSame(vertex, point, tolerance)) << c.tolerance;
        GkCurve* curve = nullptr;
        EXPECT_EQ(c.higher, move.VertexSweepHigher(ctx, vertex, curve, tolerance)) << c.tolerance;
        if (c.same == 1000) {
            // The bound can be this tight because 3 + 2 is exact in doubles.
            EXPECT_LT(point.DistanceBetween(GkVector3d(1, 2, 5)), 1e-15);
            ASSERT_NE(nullptr, curve);
            GkVector3d end;
            ASSERT_EQ(1000, curve->EvaluatePoint(curve->GetNaturalInterval().GetMax(), end));
            EXPECT_LT(end.DistanceBetween(GkVector3d(1, 2, 5)), 1e-15);
            // Compared exactly: the traced curve takes over the vertex's tolerance without any
            // widening.
            EXPECT_EQ(c.tolerance, tolerance);
        } else {
            EXPECT_EQ(nullptr, curve);
        }
        // The caller owns the traced curve. After a refusal the pointer is still null and the
        // delete does nothing.
        delete curve;
    }
}

// The edge's sweep is stricter: a vertex tolerance of half the vector's
// length is too much.
TEST_F(SweepStrategies, EdgeSweepNeedsMoreThanTwiceItsVertexTolerance)
{
    GkEdge* edge = Segment(GkVector3d(0, 0, 0), GkVector3d(4, 0, 0));
    // Twice 1.0 equals the vector's length of 2. That is the boundary value which a single vertex
    // passes and an edge does not.
    edge->GetStartVertex()->SetTolerance(1.0, 1);
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 2));
    ReportCapture capture;
    EdgeLoop loop(ctx);
    EXPECT_EQ(1001, loop.Run(move, ctx, edge));
    EXPECT_EQ(nullptr, loop.surface);
    EXPECT_EQ(0u, loop.curves.GetSize());
    GkVector3d point;
    double tolerance = 0.0;
    // The same vertex and vector succeed when swept alone, so the refusal above comes from the
    // edge's own stricter limit.
    EXPECT_EQ(1000, move.VertexSweepSame(edge->GetStartVertex(), point, tolerance));
}

TEST_F(SweepStrategies, StraightEdgeTracesAPlaneWithAFourSidedLoop)
{
    GkEdge* edge = Segment(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    EdgeLoop loop(ctx);
    ASSERT_EQ(1000, loop.Run(move, ctx, edge));
    ASSERT_NE(nullptr, loop.surface);
    EXPECT_EQ(15011, loop.surface->GetType());
    // The order is profile, start side, image, end side. For the loop to close, the profile and
    // the end side must be run in one sense relative to their own direction and the start side and
    // the image in the other, hence the pairing of the 2s and the 1s.
    EXPECT_EQ((std::vector<int>{2, 1, 1, 2}), loop.Orientations());
    ASSERT_EQ(4u, loop.curves.GetSize());
    EXPECT_EQ(4u, loop.uvCurves.GetSize());
    // These four checks pin the aliasing that EdgeLoop's destructor depends on: the named pointers
    // are entries of the array and not further copies.
    EXPECT_EQ(loop.curves[0], loop.profile);
    EXPECT_EQ(loop.curves[1], loop.startSide);
    EXPECT_EQ(loop.curves[2], loop.image);
    EXPECT_EQ(loop.curves[3], loop.endSide);
    // The image runs along the profile, one step up.
    GkVector3d a, b;
    ASSERT_EQ(1000, loop.image->EvaluatePoint(loop.image->GetNaturalInterval().GetMin(), a));
    ASSERT_EQ(1000, loop.image->EvaluatePoint(loop.image->GetNaturalInterval().GetMax(), b));
    EXPECT_NEAR(1.0, a.z, 1e-12);
    EXPECT_NEAR(1.0, b.z, 1e-12);
    EXPECT_NEAR(1.0, a.DistanceBetween(b), 1e-12);
    // The edge runs along x and the sweep along z, so the normal lies along y. Its sign is left
    // open by the fabs.
    EXPECT_NEAR(1.0, std::fabs(loop.normal.y), 1e-12);
}

// A straight edge's sweep is framed as the plane recogniser frames the same
// net on its own, bit for bit, whether it is square (the recogniser may then
// read its frame at the first corner alone), lies too far out for that, leans
// just within the recogniser's angle or just beyond it, or leans enough to be
// no plane at all.
TEST_F(SweepStrategies, StraightEdgeSweepIsThePlaneTheRecogniserFinds)
{
    // Angles for the second case. Its edge direction (c, s, 0) and its vector have a dot product
    // of -0.9*s*c*cb + 0.9*c*s*cb = 0, so the net is a tilted rectangle of 1.7 by 0.9 with square
    // corners.
    double const c = std::cos(0.3), s = std::sin(0.3), cb = std::cos(1.1), sb = std::sin(1.1);
    // The lean is the vector's part along the edge divided by its part across it: 1.7e-4 / 100 =
    // 1.7e-6 rad. The limit of 1e-4 degrees is about 1.745e-6 rad, so that case is still a plane
    // and 1.8e-6 is not. The field plane holds the expected answer.
    struct Case {
        GkVector3d from, to, vector;
        int plane;
    } const cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, 1},
        {{0.5, -1.25, 3}, {0.5 + 1.7 * c, -1.25 + 1.7 * s, 3}, {-0.9 * s * cb, 0.9 * c * cb, 0.9 * sb}, 1},
        {{1e5, 2e5, -3e5}, {1e5 + 250, 2e5, -3e5}, {0, 0, 40}, 1},
        {{2e6, 0, 0}, {2e6 + 10, 0, 0}, {0, 5, 0}, 1},
        {{0, 0, 0}, {1, 0, 0}, {2e-8, 2, 0}, 1},
        // Leaning by 1.7e-6 and 1.8e-6 rad: just within and just beyond the
        // recogniser's angle (1e-4 degrees).
        {{0, 0, 0}, {1, 0, 0}, {1.7e-4, 100, 0}, 1},
        {{0, 0, 0}, {1, 0, 0}, {1.8e-4, 100, 0}, 0},
        {{0, 0, 0}, {1, 0, 0}, {0.02, 2, 0}, 0},
    };
    // Compares bits and not values, so a difference in the last digit fails, and so does 0.0
    // against -0.0.
    auto same = [](GkVector3d const& a, GkVector3d const& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (Case const& one : cases) {
        SCOPED_TRACE(one.vector.x);
        GkEdge* edge = Segment(one.from, one.to);
        GkTranslationalSweepGeometry move(one.vector);
        EdgeLoop loop(ctx);
        ASSERT_EQ(1000, loop.Run(move, ctx, edge));
        ASSERT_NE(nullptr, loop.surface);
        GkBSplineSurface* net = nullptr;
        // Builds the reference independently, from the same curve and vector: first the plain
        // swept net, then the recogniser's reading of it. The static_cast checks nothing at run
        // time and relies on the segment's curve being a B-spline.
        ASSERT_EQ(1000, GkBSplineSurface::CreateLinearSweep(
                            ctx, *static_cast<GkBSplineCurve const*>(edge->GetCurve()), one.vector, net));
        GkSurface* found = nullptr;
        ASSERT_EQ(1000, net->CopyAndAddAnalytics(ctx, found));
        // The recogniser hands back a surface of its own, so the net can go before the comparison
        // starts.
        delete net;
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(found->GetType(), loop.surface->GetType());
        EXPECT_EQ(one.plane ? 15011 : 15002, loop.surface->GetType());
        // The type checks above do not stop the test when they fail. Without this guard the casts
        // to GkPlane below could be applied to a surface of another type.
        if (found->GetType() == loop.surface->GetType()) {
            if (found->GetType() == 15011) {
                GkAxis2Placement const& a = *static_cast<GkPlane*>(found)->GetPosition();
                GkAxis2Placement const& b = *static_cast<GkPlane*>(loop.surface)->GetPosition();
                EXPECT_TRUE(same(a.GetOrigin(), b.GetOrigin()));
                EXPECT_TRUE(same(a.GetXAxis(), b.GetXAxis()));
                EXPECT_TRUE(same(a.GetYAxis(), b.GetYAxis()));
                EXPECT_TRUE(same(a.GetZAxis(), b.GetZAxis()));
            }
            GkExtent2d const da = found->GetNaturalUVDomain(), db = loop.surface->GetNaturalUVDomain();
            EXPECT_EQ(0, std::memcmp(&da, &db, sizeof da));
            // Takes the corners, points on the sides and an inner point, nine in all. Each surface
            // maps the fractions through its own domain before evaluating.
            for (double u : {0.0, 0.37, 1.0})
                for (double v : {0.0, 0.61, 1.0}) {
                    GkVector3d pa, pb;
                    ASSERT_EQ(1000, found->EvaluatePoint(da.Evaluate(u, v), pa));
                    ASSERT_EQ(1000, loop.surface->EvaluatePoint(db.Evaluate(u, v), pb));
                    EXPECT_TRUE(same(pa, pb));
                }
        }
        delete found;
    }
}

TEST_F(SweepStrategies, FullCircleReportsOneSideAndACompositeIsOnlyMoved)
{
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    {
        EdgeLoop loop(ctx);
        GkEdge* circle = Circle(1.0);
        ASSERT_EQ(1, circle->IsClosed());
        ASSERT_EQ(1000, loop.Run(move, ctx, circle));
        // The loop still has four entries although the edge is closed, but just one side is
        // reported. The number of curves therefore does not tell whether endSide is set.
        EXPECT_EQ(4u, loop.curves.GetSize());
        EXPECT_NE(nullptr, loop.startSide);
        EXPECT_EQ(nullptr, loop.endSide);
    }
    // The moved circle: the same circle one step up.
    GkCurve* moved = nullptr;
    double tolerance = 0.0;
    // Circle(2.0) starts at (2, 0, 0), so one step of (0, 0, 1) must put the start of the moved
    // curve at (2, 0, 1). The result belongs to the caller.
    ASSERT_EQ(1000, move.EdgeSweepSame(ctx, Circle(2.0), moved, tolerance));
    GkVector3d first;
    ASSERT_EQ(1000, moved->EvaluatePoint(moved->GetNaturalInterval().GetMin(), first));
    EXPECT_LT(first.DistanceBetween(GkVector3d(2, 0, 1)), 1e-12);
    delete moved;

    // A composite edge curve is no B-spline: it cannot trace a face.
    GkEdge* edge = Segment(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkTA<GkCurve*> pieces(ctx);
    GkLine* piece = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), piece));
    pieces.Add(piece);
    // The edge's own line is kept here and put back before the composite is deleted, so that the
    // edge is not left pointing at a freed curve when the B-rep is torn down.
    GkCurve* line = edge->GetCurve();
    GkCurve* composite = new (ctx) GkCompositeCurve(3, pieces, 0, nullptr, nullptr);
    edge->SetCurve(composite);
    {
        ReportCapture capture;
        EdgeLoop loop(ctx);
        EXPECT_EQ(1006, loop.Run(move, ctx, edge));
        EXPECT_EQ(nullptr, loop.surface);
        EXPECT_EQ(0u, loop.curves.GetSize());
        // The refusal is reported exactly once, and nothing has been handed out by then.
        EXPECT_EQ(1, capture.Count(1006));
    }
    edge->SetCurve(line);
    delete composite;
    int closed = 1;
    // A translation does not come back to its start, however many steps are taken.
    EXPECT_EQ(1000, move.IsSweepClosed(1000, closed));
    EXPECT_EQ(0, closed);
}

TEST_F(SweepStrategies, QuarterTurnsCloseAfterFourSteps)
{
    // The axis has length 2 here and 1 in the other tests. The expected results are still those of
    // plain quarter turns.
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 2), 90.0, 1e-6);
    struct Case {
        unsigned long steps;
        long status;
        int closed;
    } const cases[] = {{1, 1000, 0}, {3, 1000, 0}, {4, 1000, 1}, {5, 1001, 0}};
    // The total angle decides: 3 steps make 270 degrees and stay open, 4 make 360 and close, 5
    // make 450 and are refused with 1001. Since closed starts at -1, the 0 expected for 5 steps
    // shows that it is written on refusal too.
    for (Case const& c : cases) {
        int closed = -1;
        EXPECT_EQ(c.status, turn.IsSweepClosed(c.steps, closed)) << c.steps;
        EXPECT_EQ(c.closed, closed) << c.steps;
    }
}

TEST_F(SweepStrategies, TurnedVertexTracesAnArcAndOneOnTheAxisStays)
{
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 90.0, 1e-6);
    GkVertex* vertex = Vertex(GkVector3d(2, 0, 0), 1e-6);
    GkCurve* arc = nullptr;
    double tolerance = 0.0;
    ASSERT_EQ(1000, turn.VertexSweepHigher(ctx, vertex, arc, tolerance));
    ASSERT_NE(nullptr, arc);
    GkVector3d start, middle, end;
    GkExtent1d const range = arc->GetNaturalInterval();
    ASSERT_EQ(1000, arc->EvaluatePoint(range.GetMin(), start));
    ASSERT_EQ(1000, arc->EvaluatePoint(range.GetMax(), end));
    int found = 0;
    double t = 0.0, distance = 1.0;
    // The point at 45 degrees on the radius 2 circle. A straight chord would have the right ends
    // too, but its middle (1, 1, 0) lies about 0.586 away from here. Dropping the point finds its
    // parameter without assuming how the arc is parameterised.
    GkVector3d const diagonal(std::sqrt(2.0), std::sqrt(2.0), 0);
    ASSERT_EQ(1000, arc->DropPoint(range, diagonal, nullptr, 1e-9, nullptr, found, t, distance));
    ASSERT_EQ(1, found);
    ASSERT_EQ(1000, arc->EvaluatePoint(t, middle));
    EXPECT_LT(start.DistanceBetween(GkVector3d(2, 0, 0)), 1e-12);
    EXPECT_LT(end.DistanceBetween(GkVector3d(0, 2, 0)), 1e-12);
    EXPECT_LT(middle.DistanceBetween(diagonal), 1e-9);
    delete arc;
    GkVector3d image;
    ASSERT_EQ(1000, turn.VertexSweepSame(vertex, image, tolerance));
    EXPECT_LT(image.DistanceBetween(GkVector3d(0, 2, 0)), 1e-12);

    // On the axis: no arc, and the vertex is its own image.
    GkVertex* onAxis = Vertex(GkVector3d(0, 0, 5), 1e-6);
    // A deliberately invalid non-null pointer, never to be followed or deleted. It proves that the
    // call itself writes null.
    arc = reinterpret_cast<GkCurve*>(1);
    // Success with a null curve means that there is nothing to trace. A caller must look at the
    // pointer as well as the status.
    EXPECT_EQ(1000, turn.VertexSweepHigher(ctx, onAxis, arc, tolerance));
    EXPECT_EQ(nullptr, arc);
    ReportCapture capture;
    ASSERT_EQ(1000, turn.VertexSweepSame(onAxis, image, tolerance));
    EXPECT_LT(image.DistanceBetween(GkVector3d(0, 0, 5)), 1e-15);
    // A vertex on the axis is an ordinary case for the sweep, so not even a report may be raised.
    EXPECT_EQ(0u, capture.codes.size());
}

// Quarter turns about z of segments in the xz plane.
TEST_F(SweepStrategies, TurnedSegmentsTraceTheirFaces)
{
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 90.0, 1e-6);
    struct Case {
        char const* name;
        GkVector3d a, b;
        unsigned long curves, uvCurves;
        // 0 stands for any type but the plane's, which is what the segment parallel to the axis
        // needs because it sweeps a cylindrical face.
        long type; // of the face's surface
        int startSide, endSide;
    } const cases[] = {
        {"from the axis", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 3, 0, 15011, 0, 1},
        {"annulus", GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), 4, 0, 15011, 1, 1},
        {"along the axis at radius 1", GkVector3d(1, 0, 0), GkVector3d(1, 0, 1), 4, 4, 0, 1, 1},
    };
    // The segment from the axis has its start on the axis, where the start side would shrink to a
    // point, so it has three curves and no startSide. The two planar faces come without uv curves
    // here, unlike the plane made by a translation, which has four.
    for (Case const& c : cases) {
        EdgeLoop loop(ctx);
        ASSERT_EQ(1000, loop.Run(turn, ctx, Segment(c.a, c.b))) << c.name;
        ASSERT_NE(nullptr, loop.surface) << c.name;
        EXPECT_EQ(c.curves, loop.curves.GetSize()) << c.name;
        EXPECT_EQ(c.uvCurves, loop.uvCurves.GetSize()) << c.name;
        if (c.type)
            EXPECT_EQ(c.type, loop.surface->GetType()) << c.name;
        else
            EXPECT_NE(15011, loop.surface->GetType()) << c.name;
        EXPECT_EQ(c.startSide, loop.startSide != nullptr) << c.name;
        EXPECT_EQ(c.endSide, loop.endSide != nullptr) << c.name;
        EXPECT_NE(nullptr, loop.profile) << c.name;
        ASSERT_NE(nullptr, loop.image) << c.name;
        // The image is the segment turned a quarter: along y.
        GkVector3d end;
        ASSERT_EQ(1000, loop.image->EvaluatePoint(loop.image->GetNaturalInterval().GetMax(), end)) << c.name;
        // A quarter turn takes (1, 0, 0) to (0, 1, 0), so x must vanish at the image's end in each
        // case.
        EXPECT_NEAR(0.0, end.x, 1e-9) << c.name;
    }
}

// After a full turn the profile and its image coincide inside the disc and bound nothing, so both
// are null. The inner end lies on the axis and traces no side, which leaves the outer end's circle
// as the whole boundary.
TEST_F(SweepStrategies, RadialEdgeTurnedAFullTurnTracesADisc)
{
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1e-6);
    EdgeLoop loop(ctx);
    ASSERT_EQ(1000, loop.Run(turn, ctx, Segment(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0))));
    ASSERT_NE(nullptr, loop.surface);
    EXPECT_EQ(15011, loop.surface->GetType());
    ASSERT_EQ(1u, loop.curves.GetSize());
    EXPECT_EQ(0u, loop.uvCurves.GetSize());
    EXPECT_EQ(nullptr, loop.profile);
    EXPECT_EQ(nullptr, loop.image);
    // The one curve is the full circle of radius 1.
    EXPECT_TRUE(loop.curves[0] == loop.startSide || loop.curves[0] == loop.endSide);
    GkVector3d a, b;
    GkExtent1d const range = loop.curves[0]->GetNaturalInterval();
    ASSERT_EQ(1000, loop.curves[0]->EvaluatePoint(range.GetMin(), a));
    ASSERT_EQ(1000, loop.curves[0]->EvaluatePoint(range.Evaluate(0.5), b));
    EXPECT_NEAR(1.0, a.Length(), 1e-12);
    EXPECT_NEAR(1.0, b.Length(), 1e-12);
    EXPECT_LT(a.DistanceBetween(b), 1e-12 + 2.0);
    // On a circle of radius 1 a chord longer than 1 spans more than 60 degrees. This rules out a
    // curve whose middle is still at or near its start, which the two length checks alone would
    // let through.
    EXPECT_GT(a.DistanceBetween(b), 1.0);

    // A straight edge along the axis traces nothing.
    EdgeLoop along(ctx);
    // An edge lying on the axis is not an error: the status is 1000 while surface and curves stay
    // empty, so callers must test the surface before using it.
    ASSERT_EQ(1000, along.Run(turn, ctx, Segment(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1))));
    EXPECT_EQ(nullptr, along.surface);
    EXPECT_EQ(0u, along.curves.GetSize());
}

} // namespace
