// Tracing a fillet spine between two curved bicubic faces with the fillet
// intersector, and the trace output it writes into a fillet piece.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletIntersector.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkVertex.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// f(t) = 0.5 (2t - 1)^2 on [0, 1] as cubic Bernstein coefficients.
double const kBulge[4] = {0.5, -1.0 / 6.0, -1.0 / 6.0, 0.5};

class FilletTrace : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> floor, wall;
    std::unique_ptr<GkFilletBrep> brep;

    // Floor z = 0.5 (y/2 - 1)^2 over x, y in [0, 4]; wall x = the same
    // function of y, for z in [-1, 2]. They meet along a curved edge at
    // angles between 78 and 90 degrees; their normals point +z and +x.
    void SetUp() override
    {
        floor.reset(Bicubic([](int i, int j) { return GkVector3d(4.0 * i / 3.0, 4.0 * j / 3.0, kBulge[j]); }));
        wall.reset(Bicubic([](int i, int j) { return GkVector3d(kBulge[i], 4.0 * i / 3.0, -1.0 + j); }));
        ASSERT_TRUE(floor && wall);
        brep.reset(new (ctx) GkFilletBrep());
    }

    template <class F> GkBSplineSurface* Bicubic(F pole)
    {
        GkTA<GkVector3d> poles(0, nullptr, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                poles.Add(pole(i, j));
        GkTA<unsigned long> mult(0, nullptr, 0);
        mult.Add(4);
        mult.Add(4);
        GkTA<double> knots(0, nullptr, 0);
        knots.Add(0.0);
        knots.Add(1.0);
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 3, poles, GK_BSPLINE_SURFACE_FORM_GENERAL, mult, mult,
                                                          knots, knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
        return s;
    }

    // The edge of the B-rep between the two points, either way round.
    static GkEdge* EdgeBetween(GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
    {
        GkTA<GkEdge*> edges(0, nullptr, 0);
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVertex* s = edges[i]->GetStartVertex();
            GkVector3d const p = s->GetPoint(), q = edges[i]->GetOtherVertex(s)->GetPoint();
            if (((p - a).Length() < 1e-9 && (q - b).Length() < 1e-9) ||
                ((p - b).Length() < 1e-9 && (q - a).Length() < 1e-9))
                return edges[i];
        }
        return nullptr;
    }

    // Rails for the solver's first piece whose end records are the spine
    // points on the planes through p0 (normal n0) and p1 (normal n1), solved
    // from the points' feet on the faces, as the corners would place them.
    void MakeRails(GkFilletSolver& solver, GkVector3d const& p0, GkVector3d const& p1, GkVector3d const& n0,
                   GkVector3d const* n1 = nullptr)
    {
        GkTsectPnt ends[2];
        GkVector3d const at[2] = {p0, p1};
        GkVector3d const normals[2] = {n0, n1 ? *n1 : n0};
        GkExtent2d domains[2];
        for (int i = 0; i < 2; ++i)
            domains[i] = static_cast<GkOffsetSurface*>(solver.GetSurface(i))->GetBaseSurface()->GetNaturalUVDomain();
        for (int k = 0; k < 2; ++k) {
            GkVector2d feet[2];
            for (int i = 0; i < 2; ++i) {
                GkSurface* base = static_cast<GkOffsetSurface*>(solver.GetSurface(i))->GetBaseSurface();
                GkSolutionArray solutions;
                ASSERT_EQ(1000, base->GlobalPointSolve(domains[i], 3, at[k], 1e-9, nullptr, 1, solutions));
                ASSERT_GE(solutions.GetSize(), 1ul);
                feet[i] = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
            }
            int found = 0;
            ASSERT_EQ(1000, solver.PointOnPlaneSolve(at[k], normals[k], domains[0], domains[1], feet[0], feet[1], found,
                                                     ends[k]));
            ASSERT_EQ(1, found);
        }
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, solver.GetFirstFilletGeom()->MakeRailEdge(brep.get(), i, rail));
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            rail->GetEdgeuses(uses);
            ASSERT_EQ(2ul, uses.GetSize());
            for (unsigned long u = 0; u < 2; ++u) {
                static_cast<GkFilletVertexuse*>(uses[u]->GetVertexuse())->SetTsectPnt(ends[u]);
                static_cast<GkFilletEdgeuse*>(uses[u])->SetFilletGeom(solver.GetFirstFilletGeom());
            }
        }
    }

    static double Distance(const GkSurface& s, const GkVector3d& p)
    {
        GkSolutionArray solutions;
        EXPECT_EQ(1000, s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-12, nullptr, 0, solutions));
        if (solutions.GetSize() < 1)
            return 1e20;
        GkVector3d q;
        s.EvaluatePoint(GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]),
                        q);
        return (q - p).Length();
    }
};

TEST_F(FilletTrace, SpineKeepsTheRadiusFromBothCurvedFaces)
{
    double const r = 0.5;
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, r, r, *floor, *wall, 1, 1);
    GkFilletGeom* geom = solver.GetFirstFilletGeom();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdge(brep.get(), i, rail));
    }
    ASSERT_TRUE(geom->GetRail(0) && geom->GetRail(1));

    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkTsectPnt ends[2];
    double const ys[2] = {0.4, 3.6};
    for (int k = 0; k < 2; ++k) {
        int found = 0;
        double const t = ys[k] / 4.0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, ys[k], 0), GkVector3d(0, 1, 0), d0, d1,
                                                 GkVector2d(0.2, t), GkVector2d(t, 0.5), found, ends[k]));
        ASSERT_EQ(1, found);
    }
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    points.Add(&ends[0]);
    points.Add(&ends[1]);
    {
        GkFilletSolver::SetupOffsetExtension(floor.get(), d0, solver.GetSurfaceExtensionFactor());
        GkFilletSolver::SetupOffsetExtension(wall.get(), d1, solver.GetSurfaceExtensionFactor());
        GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
        GkVector3d const direction(0, 1, 0);
        double const tolerance = solver.GetApproximationTol();
        double const angle = solver.GetAngleTolerance();
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        ASSERT_EQ(1000, tracer.DoPointIntersection(ctx, points, 0, 0, &direction, &tolerance, &angle, c, u0, u1,
                                                   type, value));
        EXPECT_EQ(nullptr, c);
    }
    GkBSplineCurve* centre = geom->GetCenterLineCurve();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(geom->GetRail(0)->GetCurve() && geom->GetRail(1)->GetCurve());
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> multiplicities(0, nullptr, 0);
    ASSERT_EQ(1000, centre->GetKnots(knots, &multiplicities));
    // Marched in several spans, each a cubic Bezier piece.
    EXPECT_GT(knots.GetSize(), 3ul);
    for (unsigned long i = 1; i + 1 < multiplicities.GetSize(); ++i)
        EXPECT_EQ(3ul, multiplicities[i]);
    GkExtent1d const I = centre->GetNaturalInterval();
    for (int k = 0; k <= 20; ++k) {
        double const t = I.GetMin() + I.GetLength() * k / 20.0;
        GkVector3d p;
        ASSERT_EQ(1000, centre->EvaluatePoint(t, p));
        EXPECT_NEAR(r, Distance(*floor, p), 1e-6) << t;
        EXPECT_NEAR(r, Distance(*wall, p), 1e-6) << t;
        for (unsigned long i = 0; i < 2; ++i) {
            GkCurve* rail = geom->GetRail(i)->GetCurve();
            GkExtent1d const R = rail->GetNaturalInterval();
            GkVector3d q;
            ASSERT_EQ(1000, rail->EvaluatePoint(R.GetMin() + R.GetLength() * k / 20.0, q));
            EXPECT_NEAR(0.0, Distance(i == 0 ? *floor : *wall, q), 1e-6);
            EXPECT_NEAR(r, (q - p).Length(), 1e-5);
        }
    }
    GkVector3d a, b;
    centre->EvaluatePoint(I.GetMin(), a);
    centre->EvaluatePoint(I.GetMax(), b);
    EXPECT_NEAR(0.4, a.y, 1e-6);
    EXPECT_NEAR(3.6, b.y, 1e-6);
}

// A trace whose piece has no rails to receive the curves fails, and the
// offsets stand where they stood before the output zeroed them.
TEST_F(FilletTrace, FailedOutputRestoresTheOffsets)
{
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkTsectPnt ends[2];
    double const ys[2] = {1.0, 3.0};
    for (int k = 0; k < 2; ++k) {
        int found = 0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, ys[k], 0), GkVector3d(0, 1, 0), d0, d1,
                                                 GkVector2d(0.2, ys[k] / 4), GkVector2d(ys[k] / 4, 0.5), found,
                                                 ends[k]));
        ASSERT_EQ(1, found);
    }
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    points.Add(&ends[0]);
    points.Add(&ends[1]);
    GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
    GkVector3d const direction(0, 1, 0);
    double const tolerance = 1e-7, angle = 0.1;
    GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
    GkTsectCurveType type = 0;
    double value = 0.0;
    ReportCapture reports;
    EXPECT_NE(1000, tracer.DoPointIntersection(ctx, points, 0, 0, &direction, &tolerance, &angle, c, u0, u1, type,
                                               value));
    EXPECT_GE(reports.Count(1006), 1);
    EXPECT_EQ(0, solver.AreOffsetsZeroed());
    EXPECT_EQ(0.5, static_cast<GkOffsetSurface*>(solver.GetSurface(0))->GetOffsetDistance());
    EXPECT_EQ(0.5, static_cast<GkOffsetSurface*>(solver.GetSurface(1))->GetOffsetDistance());
    EXPECT_EQ(nullptr, solver.GetFirstFilletGeom()->GetCenterLineCurve());
}

// A trace point that repeats its predecessor's parameter is dropped before
// the knots are made.
TEST_F(FilletTrace, OutputDropsPointsThatDoNotAdvance)
{
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    GkFilletGeom* geom = solver.GetFirstFilletGeom();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdge(brep.get(), i, rail));
    }
    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
    double const ys[4] = {1.0, 1.5, 1.5, 2.0};
    double const ts[4] = {0.0, 0.5, 0.5, 1.0};
    for (int k = 0; k < 4; ++k) {
        GkTsectPnt solved;
        int found = 0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, ys[k], 0), GkVector3d(0, 1, 0), d0, d1,
                                                 GkVector2d(0.2, ys[k] / 4), GkVector2d(ys[k] / 4, 0.5), found,
                                                 solved));
        ASSERT_EQ(1, found);
        GkTsectPnt* p = tracer.NewPoint();
        ASSERT_TRUE(p);
        GkVector2d uv[2] = {solved.m_vUV[0][0], solved.m_vUV[1][0]};
        ASSERT_EQ(1000, solver.ComputePointValues(uv, d0, d1, 1.0, *p, nullptr));
        p->m_dArcLength = ts[k];
        tracer.m_lCurvePoints.Append(p);
    }
    GkTA<GkCurve*> curves(0, nullptr, 0), uv0(0, nullptr, 0), uv1(0, nullptr, 0);
    GkTA<GkTsectCurveType> types(0, nullptr, 0);
    GkTA<double> values(0, nullptr, 0);
    ASSERT_EQ(1000, tracer.FlushCurve(curves, uv0, uv1, types, values));
    EXPECT_EQ(0ul, curves.GetSize());
    ASSERT_EQ(1ul, types.GetSize());
    GkBSplineCurve* centre = geom->GetCenterLineCurve();
    ASSERT_TRUE(centre);
    GkTA<double> knots(0, nullptr, 0);
    ASSERT_EQ(1000, centre->GetKnots(knots, nullptr));
    ASSERT_EQ(3ul, knots.GetSize());
    EXPECT_EQ(0.5, knots[1]);
    GkVector3d mid;
    ASSERT_EQ(1000, centre->EvaluatePoint(0.5, mid));
    EXPECT_NEAR(1.5, mid.y, 1e-9);
    EXPECT_NEAR(0.5, Distance(*floor, mid), 1e-9);
    EXPECT_EQ(0, solver.AreOffsetsZeroed());
}

// One edge of a 10-unit box, r = 1, between rail ends the corners would
// have placed at x = 1 and x = 9.
TEST_F(FilletTrace, BoxEdgeTracesBetweenTheRailEnds)
{
    using namespace gktest;
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 10.0)));
    ASSERT_TRUE(box);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    box->GetEdges(edges);
    GkEdge* edge = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !edge; ++i) {
        GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
        GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetStartVertex())->GetPoint();
        if (std::fabs(p.y) + std::fabs(q.y) < 1e-9 && std::fabs(p.z - 10) + std::fabs(q.z - 10) < 1e-9)
            edge = edges[i];
    }
    ASSERT_TRUE(edge);
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 1.0, edge->GetPrimaryEdgeuse(), nullptr);
    ASSERT_TRUE(solver.GetSurface(0) && solver.GetSurface(1));
    GkFilletGeom* geom = solver.GetFirstFilletGeom();
    GkTsectPnt ends[2];
    for (int k = 0; k < 2; ++k) {
        double const x = k == 0 ? 1.0 : 9.0;
        GkExtent2d const d0 = solver.GetSurface(0)->GetNaturalUVDomain();
        GkExtent2d const d1 = solver.GetSurface(1)->GetNaturalUVDomain();
        int found = 0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(x, 0, 0), GkVector3d(1, 0, 0), d0, d1,
                                                 0.5 * (d0.GetMin() + d0.GetMax()), 0.5 * (d1.GetMin() + d1.GetMax()),
                                                 found, ends[k]));
        ASSERT_EQ(1, found);
    }
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        ASSERT_EQ(1000, geom->MakeRailEdge(brep.get(), i, rail));
        GkTA<GkEdgeuse*> uses(0, nullptr, 0);
        rail->GetEdgeuses(uses);
        ASSERT_EQ(2ul, uses.GetSize());
        for (unsigned long u = 0; u < 2; ++u)
            static_cast<GkFilletVertexuse*>(uses[u]->GetVertexuse())->SetTsectPnt(ends[u]);
    }
    ASSERT_EQ(1000, solver.CalcFilletGeom());
    EXPECT_EQ(0, (int)solver.GetStatus());
    GkTA<GkFilletGeom*> pieces(0, nullptr, 0);
    solver.GetFilletGeoms(pieces);
    ASSERT_EQ(1ul, pieces.GetSize());
    GkBSplineCurve* centre = geom->GetCenterLineCurve();
    ASSERT_TRUE(centre);
    GkExtent1d const I = centre->GetNaturalInterval();
    GkVector3d a, b;
    centre->EvaluatePoint(I.GetMin(), a);
    centre->EvaluatePoint(I.GetMax(), b);
    EXPECT_LE(std::min(a.x, b.x), 1.0 + 1e-6);
    EXPECT_GE(std::max(a.x, b.x), 9.0 - 1e-6);
    for (int k = 0; k <= 10; ++k) {
        GkVector3d p;
        centre->EvaluatePoint(I.GetMin() + I.GetLength() * k / 10.0, p);
        EXPECT_NEAR(1.0, p.y, 1e-7);
        EXPECT_NEAR(9.0, p.z, 1e-7);
    }
    for (unsigned long i = 0; i < 2; ++i) {
        GkCurve* rail = geom->GetRail(i)->GetCurve();
        ASSERT_TRUE(rail);
        GkVector3d p;
        rail->EvaluatePoint(rail->GetNaturalInterval().GetMin(), p);
        EXPECT_TRUE((std::fabs(p.y) < 1e-7 && std::fabs(p.z - 9) < 1e-7) ||
                    (std::fabs(p.y - 1) < 1e-7 && std::fabs(p.z - 10) < 1e-7));
    }
}

// Without an edge there is nothing to trace along; without the rails the
// corners place there are no start points.
TEST_F(FilletTrace, TracingNeedsTheEdgeAndTheRails)
{
    using namespace gktest;
    GkConstantRadiusFS loose(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    {
        ReportCapture reports;
        EXPECT_EQ(1001, loose.CalcFilletGeom());
        EXPECT_EQ(1, reports.Count(1001));
    }
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 10.0)));
    GkTA<GkEdge*> edges(0, nullptr, 0);
    box->GetEdges(edges);
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 1.0, edges[0]->GetPrimaryEdgeuse(), nullptr);
    ReportCapture reports;
    EXPECT_EQ(1006, solver.CalcFilletGeom());
    EXPECT_EQ(1, reports.Count(1006));
    EXPECT_EQ(nullptr, solver.GetFirstFilletGeom()->GetCenterLineCurve());
}

// Closed forms along a straight edge: a linear generator gives one bilinear
// patch, a circular generator a cylinder about the spine, at a convex box
// edge and at the concave edge of an L-block alike. Traced from 0.2 to 0.8 of
// the edge, the rails are extended by half that at both ends.
TEST_F(FilletTrace, StraightEdgesGiveClosedForms)
{
    using namespace gktest;
    struct Row {
        char const* what;
        TopoImageSpec spec;
        GkVector3d a, axis;
        double length;
        int circular;
    };
    Row rows[] = {
        {"box chamfer", UnitBoxSpec(ctx, 10.0), GkVector3d(0, 0, 10), GkVector3d(1, 0, 0), 10.0, 0},
        {"box round", UnitBoxSpec(ctx, 10.0), GkVector3d(0, 0, 10), GkVector3d(1, 0, 0), 10.0, 1},
        {"concave round", LBlockSpec(ctx), GkVector3d(1, 1, 0), GkVector3d(0, 0, 1), 1.0, 1},
    };
    GkLinearCrossSectionFSG linear;
    GkCircularCrossSectionFSG circular(0, 1e-6, 0, 0);
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<GkBrep> body(BuildBrep(ctx, row.spec));
        ASSERT_TRUE(body);
        GkVector3d const dir = row.axis;
        GkEdge* edge = EdgeBetween(body.get(), row.a, row.a + row.length * dir);
        ASSERT_TRUE(edge);
        double const r = row.length / 10.0;
        GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, r, edge->GetPrimaryEdgeuse(), nullptr);
        solver.SetFilletSurfaceGenerator(row.circular ? static_cast<GkFilletSurfaceGenerator*>(&circular) : &linear);
        MakeRails(solver, row.a + (0.2 * row.length) * dir, row.a + (0.8 * row.length) * dir, dir);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1000, solver.CalcFilletGeom());
        GkFilletGeom* geom = solver.GetFirstFilletGeom();
        GkBSplineSurface* surface = geom->GetFilletSurface();
        ASSERT_TRUE(surface);
        GkCurve* rails[2] = {geom->GetRail(0)->GetCurve(), geom->GetRail(1)->GetCurve()};
        ASSERT_TRUE(rails[0] && rails[1]);
        GkVector3d ends[2][2];
        for (int i = 0; i < 2; ++i) {
            GkExtent1d const R = rails[i]->GetNaturalInterval();
            rails[i]->EvaluatePoint(R.GetMin(), ends[i][0]);
            rails[i]->EvaluatePoint(R.GetMax(), ends[i][1]);
            EXPECT_NEAR(1.2 * row.length, std::fabs((ends[i][1] - ends[i][0]).Dot(dir)), 1e-6);
            // Each rail runs at r from the edge on its face.
            GkVector3d const off = (ends[i][0] - row.a) - ((ends[i][0] - row.a).Dot(dir)) * dir;
            EXPECT_NEAR(r, off.Length(), 1e-9);
        }
        GkVector3d normal = (ends[0][1] - ends[0][0]) * (ends[1][0] - ends[0][0]);
        ASSERT_EQ(1000, normal.Unitize());
        GkVector3d centre;
        if (row.circular) {
            ASSERT_TRUE(geom->GetCenterLineCurve());
            geom->GetCenterLineCurve()->EvaluatePoint(geom->GetCenterLineCurve()->GetNaturalInterval().GetMin(),
                                                      centre);
        }
        GkExtent2d const D = surface->GetNaturalUVDomain();
        for (int k = 0; k <= 4; ++k)
            for (int j = 0; j <= 4; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(D.GetMin().x + D.GetSize().x * k / 4.0,
                                                                  D.GetMin().y + D.GetSize().y * j / 4.0),
                                                       p));
                if (row.circular) {
                    GkVector3d const off = (p - centre) - ((p - centre).Dot(dir)) * dir;
                    EXPECT_NEAR(r, off.Length(), 1e-9);
                } else {
                    EXPECT_NEAR(0.0, (p - ends[0][0]).Dot(normal), 1e-9);
                }
            }
        // The surface passes to the face made from the piece; here nobody takes it.
        delete surface;
        geom->SetFilletSurface(nullptr);
    }
}

TEST(FilletHandlers, SlotsTypesAndFactors)
{
    typedef long (GkSelfIntersectionHandler::*Smooth)(GkFilletGeom*, GkTA<GkBSplineCurve*>&,
                                                      GkTA<GkBSplineCurve*>&, GkTA<GkBSplineCurve*>&);
    EXPECT_SLOT(7, &GkSelfIntersectionHandler::CreateBlends);
    EXPECT_SLOT(8, static_cast<Smooth>(&GkSelfIntersectionHandler::SmoothOutIntersection));
    EXPECT_SLOT(9, &GkSelfIntersectionHandler::GetAlgorithmType);
    GkMakeCurveBlendSIH curves(0.5);
    GkMakeSurfaceBlendSIH surfaces(1.0);
    EXPECT_EQ(1, curves.GetAlgorithmType());
    EXPECT_EQ(2, surfaces.GetAlgorithmType());
    EXPECT_EQ(0.5, curves.GetCutBackFactor());
    EXPECT_EQ(1.0, surfaces.GetCutBackFactor());
}

// A trace marked as running into the solver's earlier piece fails its
// output with 1006 when the executive gave no handler; the new curves are
// freed and the offsets restored.
TEST_F(FilletTrace, SelfIntersectingOutputNeedsAHandler)
{
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
    tracer.SetSelfIntersect(1);
    for (int k = 0; k < 3; ++k) {
        double const y = 1.0 + 0.5 * k;
        GkTsectPnt solved;
        int found = 0;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, y, 0), GkVector3d(0, 1, 0), d0, d1,
                                                 GkVector2d(0.2, y / 4), GkVector2d(y / 4, 0.5), found, solved));
        GkTsectPnt* p = tracer.NewPoint();
        GkVector2d uv[2] = {solved.m_vUV[0][0], solved.m_vUV[1][0]};
        ASSERT_EQ(1000, solver.ComputePointValues(uv, d0, d1, 1.0, *p, nullptr));
        p->m_dArcLength = 0.5 * k;
        tracer.m_lCurvePoints.Append(p);
    }
    GkTA<GkCurve*> curves(0, nullptr, 0), uv0(0, nullptr, 0), uv1(0, nullptr, 0);
    GkTA<GkTsectCurveType> types(0, nullptr, 0);
    GkTA<double> values(0, nullptr, 0);
    ReportCapture reports;
    EXPECT_EQ(1006, tracer.FlushCurve(curves, uv0, uv1, types, values));
    EXPECT_GE(reports.Count(1006), 1);
    EXPECT_EQ(0, solver.AreOffsetsZeroed());
    EXPECT_EQ(0.5, static_cast<GkOffsetSurface*>(solver.GetSurface(0))->GetOffsetDistance());
    EXPECT_EQ(nullptr, solver.GetFirstFilletGeom()->GetCenterLineCurve());
}

// The curve-blend handler owns the five new curves it is given and frees
// them also when it cannot cut (here: the previous piece has no centre line).
TEST_F(FilletTrace, CurveBlendFreesTheNewCurvesOnFailure)
{
    using namespace gktest;
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    GkMakeCurveBlendSIH handler(1.0);
    GkTA<GkBSplineCurve*> space(0, nullptr, 0), first(0, nullptr, 0), second(0, nullptr, 0);
    for (int k = 0; k < 3; ++k)
        space.Add(Line(ctx, GkVector3d(0, k, 0), GkVector3d(1, k, 0)));
    first.Add(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
    second.Add(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), 2));
    ReportCapture reports;
    EXPECT_EQ(1006, handler.SmoothOutIntersection(solver.GetFirstFilletGeom(), space, first, second));
    EXPECT_EQ(1, reports.Count(1006));
    EXPECT_EQ(0ul, space.GetSize() + first.GetSize() + second.GetSize());
    GkMakeSurfaceBlendSIH blends(1.0);
    EXPECT_EQ(1000, blends.SmoothOutIntersection(nullptr, space, first, second));
    EXPECT_EQ(1000, handler.CreateBlends(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr));
}

// An angle in degrees brought into (-180, 180].
double Normal(double a)
{
    a = std::fmod(a, 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a <= -180.0)
        a += 360.0;
    return a;
}

// The turn in degrees of a point about the z axis from the angle a0.
double Turn(GkVector3d const& p, double a0)
{
    return Normal((std::atan2(p.y, p.x) - a0) * 180.0 / 3.141592653589793);
}

// Along the top circle of a cylinder (radius 3) a circular generator gives
// a torus: every point at 1 from the spine circle of radius 2, one below the
// lid. Traced over 270 degrees, a quarter of the rest is added at each end
// (the surface starts 22.5 degrees early); over 355 degrees nothing is
// added, and the surface starts where the rails do. (The rail ends sort by
// their parameter on the edge, which starts at angle 0.)
TEST_F(FilletTrace, CircularEdgeGivesATorus)
{
    using namespace gktest;
    double const pi = 3.141592653589793;
    struct Row {
        double a0, span, early, total;
    };
    Row const rows[] = {{0.5, 270.0, 22.5, 315.0}, {0.05, 355.0, 0.0, 355.0}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.span);
        std::unique_ptr<GkBrep> body(cylinder(ctx, GkVector3d(0, 0, 0), 3.0, 4.0));
        ASSERT_TRUE(body);
        GkTA<GkEdge*> edges(0, nullptr, 0);
        body->GetEdges(edges);
        GkEdge* circle = nullptr;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVertex* v = edges[i]->GetStartVertex();
            if (edges[i]->GetOtherVertex(v) == v && std::fabs(v->GetPoint().z - 4.0) < 1e-9)
                circle = edges[i];
        }
        ASSERT_TRUE(circle);
        GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 1.0, circle->GetPrimaryEdgeuse(), nullptr);
        ASSERT_TRUE(solver.GetSurface(0) && solver.GetSurface(1));
        GkCircularCrossSectionFSG circular(0, 1e-6, 0, 0);
        solver.SetFilletSurfaceGenerator(&circular);
        double const a0 = row.a0, a1 = row.a0 + row.span * pi / 180.0;
        GkVector3d const n0(-std::sin(a0), std::cos(a0), 0), n1(-std::sin(a1), std::cos(a1), 0);
        MakeRails(solver, GkVector3d(3 * std::cos(a0), 3 * std::sin(a0), 4),
                  GkVector3d(3 * std::cos(a1), 3 * std::sin(a1), 4), n0, &n1);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1000, solver.CalcFilletGeom());
        GkFilletGeom* geom = solver.GetFirstFilletGeom();
        GkBSplineSurface* surface = geom->GetFilletSurface();
        ASSERT_TRUE(surface);
        EXPECT_EQ(nullptr, geom->GetCenterLineCurve());
        GkExtent2d const D = surface->GetNaturalUVDomain();
        for (int k = 0; k <= 6; ++k)
            for (int j = 0; j <= 4; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(D.GetMin().x + D.GetSize().x * k / 6.0,
                                                                  D.GetMin().y + D.GetSize().y * j / 4.0),
                                                       p));
                double const rho = std::sqrt(p.x * p.x + p.y * p.y);
                EXPECT_NEAR(1.0, std::sqrt((rho - 2.0) * (rho - 2.0) + (p.z - 3.0) * (p.z - 3.0)), 1e-7);
            }
        // Where the surface starts and ends round the axis.
        GkVector3d s0, s1;
        surface->EvaluatePoint(GkVector2d(D.GetMin().x, D.GetMin().y + 0.5 * D.GetSize().y), s0);
        surface->EvaluatePoint(GkVector2d(D.GetMax().x, D.GetMin().y + 0.5 * D.GetSize().y), s1);
        EXPECT_NEAR(row.early, std::fabs(Turn(s0, a0)), 1e-6);
        EXPECT_NEAR(std::fabs(Normal(row.total - row.early)), std::fabs(Turn(s1, a0)), 1e-6);
        delete surface;
        geom->SetFilletSurface(nullptr);
    }
}

// Near a domain side the march retries a rejected step with shorter steps
// from the same point; steps still cut at the same side land on the same
// boundary point. The spine from y = 3.6, marched along +y, is cut where the
// floor ends at y = 4. With a turn limit no span meets, every
// try is refused after the point's values are found. The retry, made
// straight after the first try, must answer bit for bit what the same retry
// answers when made afresh (another intersector made in between): the
// landed point, the flags, the turn and the offsets left on the surfaces.
TEST_F(FilletTrace, RetriedBoundaryStepAnswersLikeAFreshStep)
{
    GkConstantRadiusFS solver(ctx, 1e-7, 0.1, 1e-3, 0.5, 0.5, *floor, *wall, 1, 1);
    GkExtent2d d0 = floor->GetNaturalUVDomain();
    GkExtent2d d1 = wall->GetNaturalUVDomain();
    GkTsectPnt solved, start;
    int found = 0;
    ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, 3.6, 0), GkVector3d(0, 1, 0), d0, d1, GkVector2d(0.2, 0.9),
                                             GkVector2d(0.9, 0.5), found, solved));
    ASSERT_EQ(1, found);
    GkVector2d uv[2] = {solved.m_vUV[0][0], solved.m_vUV[1][0]};
    ASSERT_EQ(1000, solver.ComputePointValues(uv, d0, d1, 1.0, start, nullptr));
    ASSERT_GT(start.m_vTangent.y, 0.5);
    start.m_dArcLength = 1.0;

    struct Answer {
        long status = 0;
        int accepted = -1, clipped = -1, stalled = -1;
        double deviation = -1.0, turn = -1.0;
        GkTsectPnt point;
        double offsets[2] = {0.0, 0.0};
    };
    auto march = [&](GkFilletIntersector& tracer, GkTsectPnt& next, double step, Answer& answer) {
        answer.status = tracer.ComputeNextPoint(start, step, next, answer.accepted, answer.deviation, answer.turn,
                                                answer.clipped, answer.stalled);
        answer.point = next;
        for (unsigned long i = 0; i < 2; ++i)
            answer.offsets[i] = static_cast<GkOffsetSurface*>(solver.GetSurface(i))->GetOffsetDistance();
    };
    auto setUp = [&](GkFilletIntersector& tracer) {
        tracer.m_dTolerance = 1e-7;
        tracer.m_dAngleTolerance = 1e-12;
        tracer.m_dMarchSign = 1.0;
    };
    double const steps[2] = {1.0, 1.0 / 1.5};
    Answer retried[2], fresh[2];
    {
        GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
        setUp(tracer);
        GkTsectPnt* next = tracer.NewPoint();
        ASSERT_TRUE(next);
        for (int k = 0; k < 2; ++k)
            march(tracer, *next, steps[k], retried[k]);
    }
    {
        GkFilletIntersector tracer(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr);
        setUp(tracer);
        GkTsectPnt* next = tracer.NewPoint();
        ASSERT_TRUE(next);
        march(tracer, *next, steps[0], fresh[0]);
        { GkFilletIntersector other(*solver.GetSurface(0), d0, *solver.GetSurface(1), d1, solver, nullptr); }
        march(tracer, *next, steps[1], fresh[1]);
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Answer& a = retried[k];
        const Answer& b = fresh[k];
        EXPECT_EQ(1000, a.status);
        EXPECT_EQ(0, a.accepted);
        EXPECT_EQ(1, a.clipped);
        EXPECT_EQ(0, a.stalled);
        EXPECT_GT(a.turn, 0.0);
        // Landed on the floor's side v = 1, where the floor is at y = 4,
        // z = 1/2 with slope dz/dy = 1/2: the point is that foot moved by
        // r = 1/2 along the unit normal (0, -1/2, 1) / sqrt(5/4).
        EXPECT_EQ(1.0, a.point.m_vUV[0][0].y);
        EXPECT_NEAR(4.0 - 0.25 / std::sqrt(1.25), a.point.m_vPoint.y, 1e-9);
        EXPECT_NEAR(0.5 + 0.5 / std::sqrt(1.25), a.point.m_vPoint.z, 1e-9);
        EXPECT_EQ(1, a.point.m_lPointType);
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(b.accepted, a.accepted);
        EXPECT_EQ(b.clipped, a.clipped);
        EXPECT_EQ(b.stalled, a.stalled);
        EXPECT_EQ(0, std::memcmp(&a.turn, &b.turn, sizeof a.turn));
        EXPECT_EQ(0, std::memcmp(&a.point.m_vPoint, &b.point.m_vPoint, sizeof a.point.m_vPoint));
        EXPECT_EQ(0, std::memcmp(&a.point.m_vTangent, &b.point.m_vTangent, sizeof a.point.m_vTangent));
        EXPECT_EQ(0, std::memcmp(a.point.m_vUV, b.point.m_vUV, sizeof a.point.m_vUV));
        EXPECT_EQ(0, std::memcmp(a.point.m_vDerivs, b.point.m_vDerivs, sizeof a.point.m_vDerivs));
        EXPECT_EQ(0, std::memcmp(&a.point.m_dNormalAngle, &b.point.m_dNormalAngle, sizeof a.point.m_dNormalAngle));
        EXPECT_EQ(0, std::memcmp(a.offsets, b.offsets, sizeof a.offsets));
    }
    EXPECT_EQ(0, std::memcmp(retried[0].point.m_vUV, retried[1].point.m_vUV, sizeof retried[0].point.m_vUV));
}

// A rail end moved onto the side edge it runs into: along the top edge
// y = 0 of a 4-unit box, the rail on the top meets the top's edge x = 0 at
// (0, 1, 4) and its mate on the front face lies at (0, 0, 3). A side edge on
// neither of the rail's faces is refused.
TEST_F(FilletTrace, RailEndOnASideEdge)
{
    using namespace gktest;
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 4.0)));
    ASSERT_TRUE(box);
    GkEdge* edge = EdgeBetween(box.get(), GkVector3d(0, 0, 4), GkVector3d(4, 0, 4));
    GkEdge* side = EdgeBetween(box.get(), GkVector3d(0, 0, 4), GkVector3d(0, 4, 4));
    GkEdge* away = EdgeBetween(box.get(), GkVector3d(4, 4, 0), GkVector3d(4, 4, 4));
    ASSERT_TRUE(edge && side && away);
    GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, edge->GetPrimaryEdgeuse(), nullptr);
    MakeRails(solver, GkVector3d(1, 0, 4), GkVector3d(3, 0, 4), GkVector3d(1, 0, 0));
    if (HasFatalFailure())
        return;
    GkFilletGeom* geom = solver.GetFirstFilletGeom();
    unsigned long top = 2;
    for (unsigned long i = 0; i < 2; ++i) {
        GkFace* face = solver.GetEdgeuse(i)->GetFace();
        geom->GetRail(i)->SetOriginalFace(face);
        if (side->GetEdgeuseOfFace(face))
            top = i;
    }
    ASSERT_LT(top, 2ul);
    GkFilletVertex* vertex = static_cast<GkFilletVertex*>(geom->GetRailVertex(top, 0));
    GkFilletVertex* mate = static_cast<GkFilletVertex*>(geom->GetRailVertex(1 - top, 0));
    ASSERT_TRUE(vertex && mate);
    vertex->SetMate(0, mate);
    EXPECT_EQ(1000, my_calc_rail_x_edge(vertex, geom, top, geom->GetRail(top), side, nullptr));
    EXPECT_NEAR(0.0, (vertex->GetPoint() - GkVector3d(0, 1, 4)).Length(), 1e-7);
    EXPECT_NEAR(0.0, (mate->GetPoint() - GkVector3d(0, 0, 3)).Length(), 1e-7);
    EXPECT_TRUE(vertex->IsProcessed());
    EXPECT_TRUE(mate->IsProcessed());
    GkVector3d near(0, 2, 4);
    EXPECT_EQ(1000, my_calc_rail_x_edge(vertex, geom, top, geom->GetRail(top), side, &near));
    EXPECT_NEAR(0.0, (vertex->GetPoint() - GkVector3d(0, 1, 4)).Length(), 1e-7);
    ReportCapture reports;
    EXPECT_EQ(1006, my_calc_rail_x_edge(vertex, geom, top, geom->GetRail(top), away, nullptr));
    EXPECT_EQ(1, reports.Count(1006));
}

} // namespace
