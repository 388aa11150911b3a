// Rails cut back to their end vertices, and the end curves that close a patch.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

// The saddle p(u, v) = (u, v, 0.2 u v) with rail 0 on v = 0 and rail 1 on
// v = 1, both over u in [0, 1].
class RailTrim : public ::testing::Test {
protected:
    // The box and its edge 0 serve only to get a solver, a patch and a pseudo B-rep. The patch's
    // surface is then set to the saddle and its two rails are laid by hand, so every expected
    // number in the tests follows from z = 0.2 u v and not from a computed fillet.
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-5, 0.1, 1e-3, 0.25, edges[0]->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
        brep = executive->GetPseudoBrep();
        surface = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                  GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
        geom->SetFilletSurface(surface);
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(brep, i, rail));
            // For a fixed v the saddle is linear in u, so a straight line lies exactly on it: rail
            // 0 runs from (0, 0, 0) to (1, 0, 0) and rail 1 from (0, 1, 0) to (1, 1, 0.2). The
            // line's parameter equals u, which lets the tests read curve intervals as u values.
            GkBSplineCurve* curve = Line(ctx, Point(0.0, i), Point(1.0, i));
            rail->SetCurve(curve);
            curve->SetOwner(rail);
            // Curve, owner and edge interval have to agree before trimming, since the tests later
            // compare all three.
            rail->SetInterval(curve->GetNaturalInterval());
        }
    }
    void TearDown() override
    {
        delete surface;
        // The fillet B-rep is fetched while the executive still exists, because it is reached
        // through it, and is deleted only after the executive has gone.
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // Evaluates the saddle directly, so a vertex placed with it lies on the surface with no
    // projection error.
    static GkVector3d Point(double u, double v) { return GkVector3d(u, v, 0.2 * u * v); }

    // The rail index doubles as v, so Place(1, 0, 0.2) puts the start of rail 1 at (0.2, 1, 0.04).
    // The processed status matters as much as the point: a rail whose ends lack it is not cut.
    void Place(unsigned long rail, unsigned long end, double u)
    {
        GkFilletVertex* v = static_cast<GkFilletVertex*>(geom->GetRailVertex(rail, end));
        v->SetPoint(Point(u, rail));
        v->SetStatus(GK_FS_PROCESSED);
    }

    // Reads the UV point stored on the rail's end vertexuse. Place does not set it, so a value
    // found here after a trim comes from the trim.
    GkVector2d UVAt(unsigned long rail, unsigned long end)
    {
        return static_cast<GkFilletVertexuse*>(geom->GetRailVertexuse(rail, end))->GetUVPoint();
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
    GkBSplineSurface* surface = nullptr;
};

// Only rail 0 gets processed ends, so one call shows both outcomes: rail 0 is cut to [0.2, 0.8]
// and rail 1 stays whole.
TEST_F(RailTrim, RailsAreCutToTheirProcessedEnds)
{
    Place(0, 0, 0.2);
    Place(0, 1, 0.8);
    ASSERT_EQ(1000, geom->TrimRailCurves());
    GkExtent1d const cut = geom->GetRail(0)->GetCurve()->GetNaturalInterval();
    EXPECT_NEAR(0.2, cut.GetMin(), 1e-9);
    EXPECT_NEAR(0.8, cut.GetMax(), 1e-9);
    // The edge's interval must follow the shortened curve; if it stayed at [0, 1] it would reach
    // past the curve's ends.
    EXPECT_NEAR(0.2, geom->GetRail(0)->GetInterval().GetMin(), 1e-9);
    EXPECT_NEAR(0.2, UVAt(0, 0).x, 1e-9);
    // Compared exactly, because v must be the boundary's own value and not the result of a nearby
    // projection.
    EXPECT_EQ(0.0, UVAt(0, 0).y);
    EXPECT_NEAR(0.8, UVAt(0, 1).x, 1e-9);
    // The UV trim curve is held as a 3D curve whose x and y are u and v. For rail 0 it must run
    // from (0.2, 0) to (0.8, 0).
    GkBSplineCurve* line = geom->GetRail(0)->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
    ASSERT_NE(nullptr, line);
    GkVector3d a, b;
    ASSERT_EQ(1000, line->EvaluatePoint(line->GetNaturalInterval().GetMin(), a));
    ASSERT_EQ(1000, line->EvaluatePoint(line->GetNaturalInterval().GetMax(), b));
    EXPECT_NEAR(0.2, a.x, 1e-9);
    EXPECT_NEAR(0.8, b.x, 1e-9);
    EXPECT_NEAR(0.0, a.y, 1e-12);
    // Rail 1 has unprocessed ends: its whole interval and a line on v = 1.
    GkExtent1d const whole = geom->GetRail(1)->GetCurve()->GetNaturalInterval();
    EXPECT_NEAR(0.0, whole.GetMin(), 1e-12);
    EXPECT_NEAR(1.0, whole.GetMax(), 1e-12);
    GkBSplineCurve* other = geom->GetRail(1)->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
    ASSERT_NE(nullptr, other);
    ASSERT_EQ(1000, other->EvaluatePoint(other->GetNaturalInterval().GetMin(), a));
    EXPECT_NEAR(1.0, a.y, 1e-12);
}

// Both rows run on the same fixture. The first refusal must leave rail 0 intact, and the second
// row then replaces its curve, so the order of the rows matters.
TEST_F(RailTrim, RefusedRailsKeepTheirCurves)
{
    struct Row {
        const char* what;
        double start, end;
        int lift;
    };
    Row const rows[] = {{"ends in the wrong order", 0.8, 0.2, 0}, {"rail off both boundaries", 0.2, 0.8, 1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.lift) {
            // This line has z = 0.5 along y = 0, while the saddle has z = 0 there and at most 0.2
            // on v = 1, so it fits neither boundary. Its end vertices are still in the right
            // order, which leaves the position as the only reason to refuse.
            GkBSplineCurve* lifted = Line(ctx, GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 0.5));
            GkCurve* old = geom->GetRail(0)->GetCurve();
            geom->GetRail(0)->SetCurve(lifted);
            lifted->SetOwner(geom->GetRail(0));
            // Deleted only after SetCurve has put the lifted line in its place, so the rail does
            // not point at a freed curve.
            delete old;
        }
        Place(0, 0, row.start);
        Place(0, 1, row.end);
        // Taken after a possible swap, so it describes the curve that TrimRailCurves actually
        // receives.
        GkExtent1d const before = geom->GetRail(0)->GetCurve()->GetNaturalInterval();
        ReportCapture capture;
        EXPECT_EQ(1001, geom->TrimRailCurves());
        EXPECT_GE(capture.Count(1001), 1);
        GkExtent1d const after = geom->GetRail(0)->GetCurve()->GetNaturalInterval();
        // Exact equality, since a refused trim must not touch the curve at all.
        EXPECT_EQ(before.GetMin(), after.GetMin());
        EXPECT_EQ(before.GetMax(), after.GetMax());
    }
}

TEST_F(RailTrim, EndCurvesJoinTheRailEndsOnTheSurface)
{
    Place(0, 0, 0.2);
    Place(0, 1, 0.8);
    Place(1, 0, 0.2);
    Place(1, 1, 0.8);
    // Trimming comes first because it gives the rail ends their UV points and cuts the rails to
    // the corners that the end curves have to join.
    ASSERT_EQ(1000, geom->TrimRailCurves());
    for (unsigned long end = 0; end < 2; ++end)
        for (GkBoundaryTrimmingType type : {GK_BT_FIRST_PAIR, GK_BT_ALONG_EDGE}) {
            SCOPED_TRACE(end);
            ASSERT_EQ(1000, geom->CreateEndCurve(end, type, nullptr));
        }
    // One edge per end: the second call reuses the first call's edge.
    GkTA<GkFilletEdge*> ends(ctx);
    geom->GetFilletEdges(ends);
    ASSERT_EQ(2u, ends.GetSize());
    EXPECT_EQ(2u, geom->GetSideFilletEdgeuses().GetSize());
    for (unsigned long k = 0; k < 2; ++k) {
        GkFilletEdge* e = ends[k];
        EXPECT_EQ(GK_FE_CROSS_SECTION, e->GetFilletEdgeType());
        // The edges are expected in the order they were created, so ends[0] is the section at u =
        // 0.2 and ends[1] the one at u = 0.8.
        double const u = k ? 0.8 : 0.2;
        GkCurve* curve = e->GetCurve();
        GkExtent1d const range = curve->GetNaturalInterval();
        for (int i = 0; i <= 4; ++i) {
            GkVector3d p;
            // Five samples check that the curve keeps its u and stays on the saddle. At u = 0.2 it
            // climbs from (0.2, 0, 0) to (0.2, 1, 0.04), so a point with y = 0.5 must have z =
            // 0.02.
            ASSERT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 4.0, p));
            EXPECT_NEAR(u, p.x, 1e-5);
            EXPECT_NEAR(0.2 * p.x * p.y, p.z, 1e-5);
        }
        ASSERT_NE(nullptr, e->GetPrimaryEdgeuse()->GetUVTrimCurvePointer());
    }
    // A side-face end needs its face.
    ReportCapture capture;
    // The two types used above accept a null face; this one is refused with 1006 and a single
    // report.
    EXPECT_EQ(1006, geom->CreateEndCurve(0, GK_BT_SIDE_FACE, nullptr));
    EXPECT_EQ(1, capture.Count(1006));
}

// A cliff patch whose rail 0 was divided in two: each piece gets its own
// trimmed copies, and the rail's shared curves go once nothing holds them.
TEST_F(RailTrim, CliffRailPiecesGetTheirOwnCurves)
{
    geom->SetFilletGeomType(GK_FG_CLIFF_ROLL_OVER);
    ASSERT_EQ(1000, geom->DivideAndCopyRail(0, 2));
    // The first piece is rail 0's own edge, and the second is the first entry of its list of
    // further pieces.
    GkFilletEdge* pieces[2] = {geom->GetRail(0), geom->GetRailPieces(0)[0]};
    // The division's new vertex sits in the middle, the ends at 0.1 and 0.9.
    GkFilletVertex* start = static_cast<GkFilletVertex*>(pieces[0]->GetVertex());
    // The pieces are walked from vertex to vertex. The far vertex of piece 0 is also the near
    // vertex of piece 1, so placing three vertices fixes both pieces.
    GkFilletVertex* middle = static_cast<GkFilletVertex*>(pieces[0]->GetOtherVertex(start));
    GkFilletVertex* end = static_cast<GkFilletVertex*>(pieces[1]->GetOtherVertex(middle));
    // Piece k runs from at[k] to at[k + 1]: 0.1 to 0.5, then 0.5 to 0.9.
    double const at[3] = {0.1, 0.5, 0.9};
    GkFilletVertex* vertices[3] = {start, middle, end};
    for (int i = 0; i < 3; ++i) {
        vertices[i]->SetPoint(Point(at[i], 0));
        vertices[i]->SetStatus(GK_FS_PROCESSED);
    }
    Place(1, 0, 0.1);
    Place(1, 1, 0.9);
    ASSERT_EQ(1000, geom->TrimCliffRails());
    for (int k = 0; k < 2; ++k) {
        GkCurve* curve = pieces[k]->GetCurve();
        ASSERT_NE(nullptr, curve);
        GkExtent1d const range = curve->GetNaturalInterval();
        EXPECT_NEAR(at[k], range.GetMin(), 1e-9) << k;
        EXPECT_NEAR(at[k + 1], range.GetMax(), 1e-9) << k;
        // Each piece must own its copy. A curve still owned by the undivided rail or by the other
        // piece would fail here.
        EXPECT_EQ(static_cast<GkObject*>(pieces[k]), curve->GetOwner());
        GkBSplineCurve* uv = pieces[k]->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
        ASSERT_NE(nullptr, uv);
        EXPECT_NEAR(at[k], uv->GetNaturalInterval().GetMin(), 1e-9);
    }
    // With one shared curve the two pieces could not have different natural intervals.
    EXPECT_NE(pieces[0]->GetCurve(), pieces[1]->GetCurve());
    EXPECT_NEAR(0.1, geom->GetRail(1)->GetCurve()->GetNaturalInterval().GetMin(), 1e-9);
}

TEST_F(RailTrim, BoundariesNeedSomethingToAdjustTo)
{
    GkBSplineCurve* none[2] = {nullptr, nullptr};
    GkFace* noFaces[2] = {nullptr, nullptr};
    ReportCapture capture;
    EXPECT_EQ(1001, geom->AdjustCrossSectionalBoundaries(none, noFaces));
    EXPECT_EQ(1, capture.Count(1001));
    // The patch must keep the very same surface object when the call is refused; TearDown also
    // deletes it through this pointer.
    EXPECT_EQ(surface, geom->GetFilletSurface());
}

TEST_F(RailTrim, ACollapsedEndGetsNoCurve)
{
    // Rail 0 ends at (1, 0, 0), and the end of rail 1 is moved to the same point, so the closing
    // curve would have no length. The point is set directly because Place would put it on v = 1.
    // The call still succeeds, and the patch simply gets no edge.
    Place(0, 1, 1.0);
    GkFilletVertex* v = static_cast<GkFilletVertex*>(geom->GetRailVertex(1, 1));
    v->SetPoint(Point(1.0, 0.0));
    ASSERT_EQ(1000, geom->CreateEndCurve(1, GK_BT_INTERSECTION, nullptr));
    GkTA<GkFilletEdge*> ends(ctx);
    geom->GetFilletEdges(ends);
    EXPECT_EQ(0u, ends.GetSize());
}

} // namespace
