// Cross-section edges across a patch: their UV curves on the patches on both
// sides and their curves on the fillet surface; and the fillet end's refusals.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

using namespace gktest;

namespace {

// Computes edges that cross a fillet patch from one side to the other, and checks their curves,
// their UV curves and the repair of patch boundaries that should coincide. The fixture gives one
// solver two patches with identical surfaces, and Section makes an edge whose ends lie on them. A
// test puts a patch on one or both edge uses and calls CalcCrossSection or CalcFilletEnd. When a
// corner is passed as well, CalcCrossSection may also change the control points of a patch, so the
// later tests build their own surfaces with Patch, measure them afterwards and put the fixture's
// surfaces back before deleting theirs.
class OpenCorner : public GkFilletCorner {
public:
    OpenCorner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-5, 1e-3)
    {
    }
    virtual int GetCornerType() const { return 1; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "OpenCorner"); }
    virtual long MakeCornerTopology() { return 1000; }
};

// A corner of a given type at a given vertex, blending or not.
class TypedCorner : public GkFilletCorner {
public:
    TypedCorner(const GkContext& context, const GkVertex* vertex, GkFilletExecutive* executive, int type,
                int blending)
        : GkFilletCorner(context, vertex, nullptr, nullptr, executive, 1e-5, 1e-3), m_iType(type)
    {
        // The flag is a member of the base class, so it can't go in the initializer list and is
        // set in the body.
        m_bBlending = blending;
    }
    virtual int GetCornerType() const { return m_iType; }
    virtual void GetName(char* buffer) const { std::strcpy(buffer, "TypedCorner"); }
    virtual long MakeCornerTopology() { return 1000; }

private:
    int m_iType;
};

// The bicubic patch over [0,1]^2 with its rows of control points (constant u)
// given, each row of `count` points evenly from row[i][0] to row[i][1] (count
// 4 is a single span in v, 5 two spans).
GkBSplineSurface* Patch(const GkContext& context, const GkVector3d (*rows)[2], unsigned long count)
{
    // These are the averages of three successive inner knots. For five points the knots 0, 0, 0,
    // 0.5, 1, 1, 1 give 0, 1/6, 1/2, 5/6 and 1. Control points spaced this way make each row a
    // straight line with uniform speed, so a row from y = 0 to 1 has y = v exactly, and the tests
    // can read positions straight off v.
    static double const greville4[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    static double const greville5[5] = {0.0, 1.0 / 6.0, 0.5, 5.0 / 6.0, 1.0};
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        for (unsigned long j = 0; j < count; ++j) {
            // A count of 4 takes the first table and anything else the second, so count must be 4
            // or 5.
            double const t = count == 4 ? greville4[j] : greville5[j];
            // Points are added row by row, with v running fastest.
            points.Add(rows[i][0] + t * (rows[i][1] - rows[i][0]));
        }
    GkTA<unsigned long> mu(0, nullptr, 0), mv(0, nullptr, 0);
    GkTA<double> ku(0, nullptr, 0), kv(0, nullptr, 0);
    // End knots of multiplicity 4 make the cubic patch start and end on its outer control rows, so
    // moving a boundary row moves the boundary itself. The multiplicities add up to the number of
    // points plus 4: 4 + 4 for four points, 4 + 1 + 4 for five.
    mu.Add(4);
    mu.Add(4);
    ku.Add(0.0);
    ku.Add(1.0);
    mv.Add(4);
    kv.Add(0.0);
    if (count == 5) {
        mv.Add(1);
        kv.Add(0.5);
    }
    mv.Add(4);
    kv.Add(1.0);
    GkBSplineSurface* surface = nullptr;
    // The result code isn't looked at. The callers check the returned pointer instead, and they
    // delete the surface.
    GkBSplineSurface::CreateCanonical(context, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mu, mv, ku, kv,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, surface);
    return surface;
}

GkVector3d At(const GkSurface& surface, double u, double v)
{
    GkVector3d p;
    EXPECT_EQ(1000, surface.EvaluatePoint(GkVector2d(u, v), p));
    return p;
}

class CrossSectionEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-5, 0.1, 1e-3, 0.25, edges[0]->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        first = solver->GetFirstFilletGeom();
        second = new GkFilletGeom(solver, GK_FG_NORMAL);
        solver->AddFilletGeom(second);
        brep = executive->GetPseudoBrep();
        // Two separate surfaces of the same shape, z = 0.2 x y over the unit square, so that one
        // section lies on both patches at once.
        for (GkBSplineSurface*& s : surfaces)
            s = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
        first->SetFilletSurface(surfaces[0]);
        second->SetFilletSurface(surfaces[1]);
    }
    void TearDown() override
    {
        delete surfaces[0];
        delete surfaces[1];
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // The ends are put on the patch at v = 0 and v = 1. There z = 0.2 x y gives 0 and 0.2 u1, so
    // u1 = 0.8 ends at (0.8, 1, 0.16). The vertices have no corner and stay unprocessed, which
    // CalcCrossSection accepts and CalcFilletEnd doesn't.
    GkFilletEdge* Section(double u0, double u1)
    {
        GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
        GkFilletVertex* b = new (brep) GkFilletVertex(brep, nullptr);
        a->SetPoint(GkVector3d(u0, 0, 0));
        b->SetPoint(GkVector3d(u1, 1, 0.2 * u1));
        GkFilletEdge* edge = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, edge, nullptr));
        edge->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        return edge;
    }

    // Takes the largest distance at nine evenly spaced parameters, both ends included, so a curve
    // that leaves the surface between its ends is noticed.
    static double Worst(const GkCurve& curve, const GkSurface& surface)
    {
        double worst = 0.0;
        GkExtent1d const range = curve.GetNaturalInterval();
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            EXPECT_EQ(1000, curve.EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, p));
            worst = std::fmax(worst, DistanceToSurface(surface, p));
        }
        return worst;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* first = nullptr;
    GkFilletGeom* second = nullptr;
    GkFilletBrep* brep = nullptr;
    GkBSplineSurface* surfaces[2] = {nullptr, nullptr};
};

TEST_F(CrossSectionEdges, AnIsoSectionIsAStraightUVLineOnBothPatches)
{
    GkFilletEdge* edge = Section(0.5, 0.5);
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(primary->GetMate());
    primary->SetFilletGeom(first);
    mate->SetFilletGeom(second);
    ASSERT_EQ(1000, edge->CalcCrossSection(ctx, nullptr));
    ASSERT_NE(nullptr, edge->GetCurve());
    EXPECT_LT(Worst(*edge->GetCurve(), *surfaces[0]), 1e-5);
    // Both UV curves run from v = 0 to v = 1. The mate's isn't turned round, although its edge use
    // runs the other way.
    for (GkFilletEdgeuse* use : {primary, mate}) {
        GkBSplineCurve* uv = use->GetUVTrimCurvePointer();
        ASSERT_NE(nullptr, uv);
        GkExtent1d const range = uv->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, uv->EvaluatePoint(range.GetMin(), a));
        ASSERT_EQ(1000, uv->EvaluatePoint(range.GetMax(), b));
        EXPECT_NEAR(0.5, a.x, 1e-9);
        EXPECT_NEAR(0.5, b.x, 1e-9);
        EXPECT_NEAR(0.0, a.y, 1e-9);
        EXPECT_NEAR(1.0, b.y, 1e-9);
    }
    ASSERT_EQ(1u, first->GetSideFilletEdgeuses().GetSize());
    // Each patch lists the use on its own side, not the primary one for both.
    EXPECT_EQ(primary, first->GetSideFilletEdgeuses()[0]);
    ASSERT_EQ(1u, second->GetSideFilletEdgeuses().GetSize());
    EXPECT_EQ(mate, second->GetSideFilletEdgeuses()[0]);
}

TEST_F(CrossSectionEdges, AnObliqueSectionStaysOnTheSurface)
{
    // The straight chord between these ends would not do: its midpoint is (0.5, 0.5, 0.08), while
    // the surface has z = 0.05 there. The curve has to follow the patch to stay within 1e-5.
    GkFilletEdge* edge = Section(0.2, 0.8);
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    primary->SetFilletGeom(first);
    ASSERT_EQ(1000, edge->CalcCrossSection(ctx, nullptr));
    EXPECT_LT(Worst(*edge->GetCurve(), *surfaces[0]), 1e-5);
    EXPECT_NE(nullptr, primary->GetUVTrimCurvePointer());
    // The mate was given no patch, so it has no UV curve, and the section still succeeds with one
    // side.
    EXPECT_EQ(nullptr, primary->GetMate()->GetUVTrimCurvePointer());
    GkExtent1d const range = edge->GetCurve()->GetNaturalInterval();
    GkVector3d s, e;
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMin(), s));
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMax(), e));
    EXPECT_LT((s - GkVector3d(0.2, 0, 0)).Length(), 1e-6);
    EXPECT_LT((e - GkVector3d(0.8, 1, 0.16)).Length(), 1e-6);
}

TEST_F(CrossSectionEdges, FilletEndsNeedACornerAndEndsOnSideEdges)
{
    GkTA<GkVertex*> vertices(ctx);
    box->GetVertices(vertices);
    OpenCorner corner(ctx, vertices[0], executive);
    GkFilletEdge* edge = Section(0.5, 0.5);
    edge->SetFilletEdgeType(GK_FE_FILLET_END);
    static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse())->SetFilletGeom(first);
    ReportCapture capture;
    // The refusals come one by one: no corner gives 1006, then unprocessed ends give 1001.
    EXPECT_EQ(1006, edge->CalcFilletEnd(ctx, nullptr));
    EXPECT_EQ(1001, edge->CalcFilletEnd(ctx, &corner));
    GkFilletVertex* a = static_cast<GkFilletVertex*>(edge->GetVertex());
    GkFilletVertex* b = static_cast<GkFilletVertex*>(edge->GetOtherVertex(a));
    a->SetStatus(GK_FS_PROCESSED);
    b->SetStatus(GK_FS_PROCESSED);
    // On the surface but not on a side edge.
    EXPECT_EQ(1001, edge->CalcFilletEnd(ctx, &corner));
    EXPECT_EQ(nullptr, edge->GetCurve());
    // The two refusals with 1001 are counted here, before the dispatch below adds another. The one
    // with 1006 isn't among them.
    EXPECT_EQ(2, capture.Count(1001));
    // Through the corner's dispatch, with the corner's own context.
    edge->SetFilletCorner(&corner);
    // This call takes no corner, so the edge must have been given one first. Section leaves it
    // without.
    EXPECT_EQ(1001, edge->CalcCornerEdgeGeom(1e-5));
}

// Two patches meeting at the section x = 0, y in [0, 1] of a 3x2 corner at
// the solver's start vertex: the floor [0,1]^2 and a second patch running
// to -x whose boundary row at u = 0 is lifted by `lift` (and the floor's by
// `floorLift`), runs from y = 1 to 0 when `reversed`, and has five points
// when `five`. The patch farther off takes the nearer one's row.
TEST_F(CrossSectionEdges, TwoPatchesAtACornerSectionShareTheirBoundaryRow)
{
    // The tolerance is 1e-5. A lift of 2e-5 is above it and gets repaired, while 5e-6 is within it
    // and stays. 6e-3 is over 500 tolerances, 5e-3, and is left alone. With lifts of 2e-3 either
    // way the gap of 4e-3 is under that limit, but both patches are more than 100 tolerances,
    // 1e-3, from the section, so neither moves.
    struct Case {
        const char* name;
        double lift, floorLift;
        int reversed, five, withCorner;
        // With rows of five and four points the row can't be copied across, and just the ends are
        // moved. The middle keeps its 2e-5, because the end control points of a five-point row
        // have no weight at v = 0.5.
        double expectedLift; // of the second patch's boundary middle afterwards
        double expectedEnd;  // of its boundary corners afterwards
    } const cases[] = {
        {"snapped", 2e-5, 0.0, 0, 0, 1, 0.0, 0.0},
        {"within tolerance", 5e-6, 0.0, 0, 0, 1, 5e-6, 5e-6},
        {"beyond 500 tolerances", 6e-3, 0.0, 0, 0, 1, 6e-3, 6e-3},
        {"both beyond 100 tolerances", -2e-3, 2e-3, 0, 0, 1, -2e-3, -2e-3},
        {"running the other way", 2e-5, 0.0, 1, 0, 1, 0.0, 0.0},
        {"rows of different lengths", 2e-5, 0.0, 0, 1, 1, 2e-5, 0.0},
        {"no corner", 2e-5, 0.0, 0, 0, 0, 2e-5, 2e-5},
    };
    GkVertex* start = solver->GetVertex(0);
    TypedCorner corner(ctx, start, executive, 5, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lift is applied to the control row at u = 0 alone. The other rows stay at z = 0, so
        // the patch bends down to them.
        GkVector3d const lift(0, 0, c.lift), floorLift(0, 0, c.floorLift);
        GkVector3d const floorRows[4][2] = {{GkVector3d(0, 0, 0) + floorLift, GkVector3d(0, 1, 0) + floorLift},
                                            {GkVector3d(1.0 / 3, 0, 0), GkVector3d(1.0 / 3, 1, 0)},
                                            {GkVector3d(2.0 / 3, 0, 0), GkVector3d(2.0 / 3, 1, 0)},
                                            {GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)}};
        // Swapping a and b makes every row of the second patch run from y = 1 to y = 0, while the
        // floor's rows still run upwards.
        GkVector3d a(0, 0, 0), b(0, 1, 0);
        if (c.reversed)
            std::swap(a, b);
        GkVector3d const rows[4][2] = {{a + lift, b + lift},
                                       {a + GkVector3d(-1.0 / 3, 0, 0), b + GkVector3d(-1.0 / 3, 0, 0)},
                                       {a + GkVector3d(-2.0 / 3, 0, 0), b + GkVector3d(-2.0 / 3, 0, 0)},
                                       {a + GkVector3d(-1, 0, 0), b + GkVector3d(-1, 0, 0)}};
        GkBSplineSurface* floor = Patch(ctx, floorRows, 4);
        GkBSplineSurface* other = Patch(ctx, rows, c.five ? 5 : 4);
        ASSERT_NE(nullptr, floor);
        ASSERT_NE(nullptr, other);
        first->SetFilletSurface(floor);
        second->SetFilletSurface(other);
        GkFilletEdge* rails[2] = {nullptr, nullptr};
        // The geoms outlast the loop's passes, so the rails are made in the first pass and used
        // again in the others.
        if (!second->GetRail(0)) {
            ASSERT_EQ(1000, second->MakeRailEdge(brep, 0, rails[0]));
            ASSERT_EQ(1000, second->MakeRailEdge(brep, 1, rails[1]));
        }
        GkFilletEdge* edge = Section(0.0, 0.0);
        static_cast<GkFilletVertex*>(edge->GetOtherVertex(edge->GetVertex()))->SetPoint(GkVector3d(0, 1, 0));
        // The floor is on the primary use and the second patch on the mate. Both have the section
        // as their u = 0 boundary.
        static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse())->SetFilletGeom(first);
        static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(second);
        // A point drop before the repair leaves the patch's cache filled.
        EXPECT_NEAR(std::fabs(c.lift), DistanceToSurface(*other, GkVector3d(0, 0.5, 0)), 0.01 * std::fabs(c.lift));
        {
            ReportCapture capture;
            // The returned value isn't checked. What counts here is what the call does to the two
            // patches.
            edge->CalcCrossSection(ctx, c.withCorner ? &corner : nullptr);
        }
        // The same point is dropped as before the call. A cache still holding the old control
        // points would give 2e-5 where 0 is expected. The fixed 1e-11 is there because one percent
        // of a zero lift leaves no room at all.
        EXPECT_NEAR(std::fabs(c.expectedLift), DistanceToSurface(*other, GkVector3d(0, 0.5, 0)),
                    0.01 * std::fabs(c.expectedLift) + 1e-11);
        // The floor is the nearer patch in every case: it never moves.
        EXPECT_NEAR(c.floorLift, At(*floor, 0.0, 0.5).z, 1e-12);
        EXPECT_NEAR(c.expectedLift, At(*other, 0.0, 0.5).z, 1e-12);
        EXPECT_NEAR(c.expectedEnd, At(*other, 0.0, 0.0).z, 1e-12);
        EXPECT_NEAR(c.expectedEnd, At(*other, 0.0, 1.0).z, 1e-12);
        // On a row from y = 1 to 0, v = 0.25 lies at y = 0.75. A row copied without turning it
        // would give 0.25 and twist the patch.
        if (c.reversed) {
            // The row went in reversed: the patch still starts at y = 1.
            EXPECT_NEAR(0.75, At(*other, 0.0, 0.25).y, 1e-12);
        }
        // This picks the cases whose boundary corners were moved to z = 0. In the others the
        // second patch is unchanged and its rails aren't examined.
        if (c.expectedEnd == 0.0) {
            // The second patch's rails follow its changed v boundaries.
            for (unsigned long k = 0; k < 2; ++k) {
                // The end of each pass clears the rail curves, so a curve found here was made in
                // this pass.
                GkCurve* rail = second->GetRail(k)->GetCurve();
                ASSERT_NE(nullptr, rail);
                GkExtent1d const range = rail->GetNaturalInterval();
                GkVector3d p0, p1;
                ASSERT_EQ(1000, rail->EvaluatePoint(range.GetMin(), p0));
                ASSERT_EQ(1000, rail->EvaluatePoint(range.GetMax(), p1));
                // Rail 0 follows the boundary v = 0 and rail 1 the boundary v = 1, each from u = 0
                // to u = 1.
                GkVector3d const corner0 = At(*other, 0.0, k ? 1.0 : 0.0), corner1 = At(*other, 1.0, k ? 1.0 : 0.0);
                // The rail may run either way along its boundary, so each patch corner is compared
                // with both ends and the nearer one counts.
                EXPECT_LT(std::fmin((p0 - corner0).Length(), (p1 - corner0).Length()), 1e-9);
                EXPECT_LT(std::fmin((p0 - corner1).Length(), (p1 - corner1).Length()), 1e-9);
            }
        }
        // The geoms get the fixture's surfaces back before this pass's are deleted, so they don't
        // keep pointers to freed patches into the next pass or the teardown.
        first->SetFilletSurface(surfaces[0]);
        second->SetFilletSurface(surfaces[1]);
        // A rail curve left over would still describe this pass's patch, and the check for a new
        // curve would mean nothing. The pointer is cleared because the rail itself lives on.
        for (unsigned long k = 0; k < 2; ++k) {
            GkFilletEdge* rail = second->GetRail(k);
            if (rail && rail->GetCurve()) {
                delete rail->GetCurve();
                rail->SetCurve(nullptr);
            }
        }
        delete floor;
        delete other;
    }
}

// A closed fillet at a blending corner meets itself: its u-end boundary
// takes the u-start row even when the two lie well within the tolerance.
TEST_F(CrossSectionEdges, AClosedPatchAtABlendingCornerClosesExactly)
{
    // The control rows go round a loop in x and z, and the last comes back to within 1e-7 of the
    // first. That is a hundredth of the tolerance of 1e-5, so a repair based on distance alone
    // would leave it open.
    GkVector3d const rows[4][2] = {{GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)},
                                   {GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)},
                                   {GkVector3d(1, 0, 1), GkVector3d(1, 1, 1)},
                                   {GkVector3d(1e-7, 0, 0), GkVector3d(1e-7, 1, 0)}};
    GkBSplineSurface* loop = Patch(ctx, rows, 4);
    ASSERT_NE(nullptr, loop);
    first->SetFilletSurface(loop);
    GkFilletEdge* rails[2] = {nullptr, nullptr};
    ASSERT_EQ(1000, first->MakeRailEdge(brep, 0, rails[0]));
    ASSERT_EQ(1000, first->MakeRailEdge(brep, 1, rails[1]));
    GkFilletEdge* edge = Section(0.0, 0.0);
    static_cast<GkFilletVertex*>(edge->GetOtherVertex(edge->GetVertex()))->SetPoint(GkVector3d(0, 1, 0));
    // Both sides of the section carry the same patch: one stands for its start at u = 0, the other
    // for its end at u = 1.
    static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse())->SetFilletGeom(first);
    static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse()->GetMate())->SetFilletGeom(first);
    // The two corners differ in the blending flag alone, so any difference in the outcome comes
    // from it.
    TypedCorner plain(ctx, solver->GetVertex(0), executive, 9, 0);
    TypedCorner blending(ctx, solver->GetVertex(0), executive, 9, 1);
    {
        ReportCapture capture;
        // The plain corner has to go first. Once the blending corner has closed the gap, there
        // would be nothing left to show that the plain one keeps it.
        edge->CalcCrossSection(ctx, &plain);
    }
    EXPECT_NEAR(1e-7, At(*loop, 1.0, 0.5).x, 1e-15);
    {
        ReportCapture capture;
        edge->CalcCrossSection(ctx, &blending);
    }
    // The comparison is exact because the start row is copied, not approached. The check on u = 0
    // shows that the start row itself stayed where it was.
    EXPECT_EQ(0.0, At(*loop, 1.0, 0.5).x);
    EXPECT_EQ(0.0, At(*loop, 0.0, 0.5).x);
    // The fixture's surface goes back in before the loop is deleted, so the geom isn't left
    // pointing at it during the teardown.
    first->SetFilletSurface(surfaces[0]);
    delete loop;
}

} // namespace
