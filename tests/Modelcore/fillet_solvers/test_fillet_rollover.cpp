// Rails tested for running over side edges of their faces: a fillet along a
// box edge that stays on its faces is left as it is; short stretches at a
// rail's ends are dropped, never the whole rail; pieces that roll-over does
// not touch; round rails of a hole's rim read as the classification reads
// them.

#include "support/GkFilletFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace gktest;

namespace {

class FilletRollOver : public ::testing::Test {
protected:
    void SetUp() override { Build(UnitBoxSpec(ctx, 10.0), GkVector3d(0, 0, 10), GkVector3d(10, 0, 10)); }
    // The model, its executive and a solver of r = 1 on the edge from a to b.
    void Build(const TopoImageSpec& spec, const GkVector3d& a, const GkVector3d& b)
    {
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize() && !edge; ++i) {
            GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
            GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetStartVertex())->GetPoint();
            if (((p - a).Length() < 1e-12 && (q - b).Length() < 1e-12) ||
                ((p - b).Length() < 1e-12 && (q - a).Length() < 1e-12))
                edge = edges[i];
        }
        ASSERT_TRUE(edge);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-7, 0.1, 1e-3, 1.0, edge->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
    }
    void TearDown() override
    {
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // The rails of the piece between the spine points on the planes x = x0
    // and x = x1, as the corners would place them.
    void PlaceRailEnds(double x0, double x1)
    {
        GkTsectPnt ends[2];
        GkExtent2d const d0 = solver->GetSurface(0)->GetNaturalUVDomain();
        GkExtent2d const d1 = solver->GetSurface(1)->GetNaturalUVDomain();
        for (int k = 0; k < 2; ++k) {
            int found = 0;
            ASSERT_EQ(1000, solver->PointOnPlaneSolve(GkVector3d(k ? x1 : x0, 0, 0), GkVector3d(1, 0, 0), d0, d1,
                                                      0.5 * (d0.GetMin() + d0.GetMax()),
                                                      0.5 * (d1.GetMin() + d1.GetMax()), found, ends[k]));
            ASSERT_EQ(1, found);
        }
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(executive->GetPseudoBrep(), i, rail));
            rail->SetOriginalFace(solver->GetEdgeuse(i)->GetFace());
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            rail->GetEdgeuses(uses);
            ASSERT_EQ(2ul, uses.GetSize());
            for (unsigned long u = 0; u < 2; ++u)
                static_cast<GkFilletVertexuse*>(uses[u]->GetVertexuse())->SetTsectPnt(ends[u]);
        }
    }

    // Replaces rail i's curves by the straight line from a to b (on its face's
    // plane), its trim curve on the face found by dropping the ends.
    void StraightRail(unsigned long i, const GkVector3d& a, const GkVector3d& b)
    {
        GkFilletEdge* rail = geom->GetRail(i);
        if (!rail) {
            ASSERT_EQ(1000, geom->MakeRailEdge(executive->GetPseudoBrep(), i, rail));
            rail->SetOriginalFace(solver->GetEdgeuse(i)->GetFace());
        }
        delete rail->GetCurve();
        GkBSplineCurve* curve = Line(ctx, a, b);
        rail->SetCurve(curve);
        curve->SetOwner(rail);
        rail->SetInterval(curve->GetNaturalInterval());
        GkVector2d const ua = PlaneUV(rail->GetOriginalFace(), a), ub = PlaneUV(rail->GetOriginalFace(), b);
        GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse()->GetMate());
        delete mate->GetUVTrimCurvePointer();
        mate->SetUVCurve(Line(ctx, GkVector3d(ua.x, ua.y, 0), GkVector3d(ub.x, ub.y, 0), 2));
    }

    // The parameters of a point of a face's plane, inside the face or not:
    // the plane's map is affine, so three feet inside the face give it.
    static GkVector2d PlaneUV(GkFace* face, const GkVector3d& p)
    {
        GkTA<GkVertex*> v(0, nullptr, 0);
        face->GetVertices(v);
        GkVector3d const o = v[0]->GetPoint();
        GkVector3d const e1 = v[1]->GetPoint() - o, e2 = v[v.GetSize() - 1]->GetPoint() - o;
        GkVector3d const centre = o + 0.5 * e1 + 0.5 * e2;
        GkVector2d u0, u1, u2;
        DistanceToSurface(*face->GetSurface(), centre, &u0);
        DistanceToSurface(*face->GetSurface(), centre + 0.25 * e1, &u1);
        DistanceToSurface(*face->GetSurface(), centre + 0.25 * e2, &u2);
        double const s = 4.0 * (p - centre).Dot(e1) / e1.Dot(e1);
        double const t = 4.0 * (p - centre).Dot(e2) / e2.Dot(e2);
        return GkVector2d(u0.x + s * (u1.x - u0.x) + t * (u2.x - u0.x), u0.y + s * (u1.y - u0.y) + t * (u2.y - u0.y));
    }
    static long Foot(const GkCurve& c, const GkVector3d& p, double& t)
    {
        int found = 0;
        double d = 0;
        long const status = c.DropPoint(c.GetNaturalInterval(), p, nullptr, 10.0, nullptr, found, t, d);
        return status == 1000 && found ? 1000 : 1001;
    }
    // Whether rail i lies on the top (z = 10) rather than the front (y = 0).
    int OnTop(unsigned long i)
    {
        GkTA<GkVertex*> v(0, nullptr, 0);
        geom->GetRail(i)->GetOriginalFace()->GetVertices(v);
        for (unsigned long k = 0; k < v.GetSize(); ++k)
            if (std::fabs(v[k]->GetPoint().z - 10) > 1e-9)
                return 0;
        return 1;
    }
    // Both rails straight from x0 to x1, 1 from the edge on their faces
    // (the front rail moved by shift along x when asked).
    void StraightRails(double x0, double x1, double shift = 0.0)
    {
        for (unsigned long i = 0; i < 2; ++i) {
            if (!geom->GetRail(i)) {
                GkFilletEdge* rail = nullptr;
                ASSERT_EQ(1000, geom->MakeRailEdge(executive->GetPseudoBrep(), i, rail));
                rail->SetOriginalFace(solver->GetEdgeuse(i)->GetFace());
                GkTA<GkEdgeuse*> uses(0, nullptr, 0);
                rail->GetEdgeuses(uses);
                for (unsigned long u = 0; u < uses.GetSize(); ++u)
                    static_cast<GkFilletEdgeuse*>(uses[u])->SetFilletGeom(geom);
            }
            if (OnTop(i))
                StraightRail(i, GkVector3d(x0, 1, 10), GkVector3d(x1, 1, 10));
            else
                StraightRail(i, GkVector3d(x0 + shift, 0, 9), GkVector3d(x1 + shift, 0, 9));
        }
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
};

// A fillet traced along the box edge stays on its two faces: nothing to do,
// the piece, its rails and their curves stay, no corner is collected.
TEST_F(FilletRollOver, ATracedBoxEdgeFilletStaysAsItIs)
{
    PlaceRailEnds(1.0, 9.0);
    GkCircularCrossSectionFSG circular(0, 1e-6, 0, 0);
    solver->SetFilletSurfaceGenerator(&circular);
    ASSERT_EQ(1000, solver->CalcFilletGeom());
    // The fillet surface passes to the fillet face, never made here.
    std::unique_ptr<GkBSplineSurface> surface(geom->GetFilletSurface());
    ASSERT_TRUE(surface);
    // The rails in the fillet surface's parameters, which the fillet face
    // would take: from the feet of the rail ends.
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = geom->GetRail(i);
        GkExtent1d const I = rail->GetCurve()->GetNaturalInterval();
        GkVector3d a, b;
        rail->GetCurve()->EvaluatePoint(I.GetMin(), a);
        rail->GetCurve()->EvaluatePoint(I.GetMax(), b);
        GkVector2d ua, ub;
        DistanceToSurface(*surface, a, &ua);
        DistanceToSurface(*surface, b, &ub);
        GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse());
        ASSERT_EQ(nullptr, primary->GetUVTrimCurvePointer());
        primary->SetUVCurve(Line(ctx, GkVector3d(ua.x, ua.y, 0), GkVector3d(ub.x, ub.y, 0), 2));
    }
    // The trace runs on over the extended faces, past the side edges x = 0
    // and x = 10; those are convex like the fillet's own, so the rails pass
    // over them and nothing rolls over.
    {
        GkTA<GkFilletCorner*> corners(ctx);
        ASSERT_EQ(1000, solver->TestRollOver(corners));
        EXPECT_EQ(0u, corners.GetSize());
        for (unsigned long i = 0; i < 2; ++i) {
            ASSERT_TRUE(geom->GetRail(i)->GetCurveClass());
            EXPECT_EQ(3u, geom->GetRail(i)->GetCurveClass()->GetSize());
            EXPECT_EQ(0u, geom->GetRailPieces(i).GetSize());
        }
        GkTA<GkFilletGeom*> pieces(ctx);
        solver->GetFilletGeoms(pieces);
        EXPECT_EQ(1u, pieces.GetSize());
        EXPECT_EQ(0, (int)geom->GetFilletGeomType());
    }
    // The corners cut the rails back to their ends, here to within the faces.
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = geom->GetRail(i);
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(rail->GetCurve());
        GkVector3d a, b;
        double ta = 0, tb = 0;
        ASSERT_EQ(1000, Foot(*curve, GkVector3d(1, 0, 10), ta));
        ASSERT_EQ(1000, Foot(*curve, GkVector3d(9, 0, 10), tb));
        // The trim curves share the rail's parameters and reach further.
        GkExtent1d e(std::min(ta, tb), std::max(ta, tb));
        ASSERT_EQ(1000, curve->Trim(e));
        rail->SetInterval(curve->GetNaturalInterval());
    }
    GkFilletEdge* rails[2] = {geom->GetRail(0), geom->GetRail(1)};
    GkCurve* curves[2] = {rails[0]->GetCurve(), rails[1]->GetCurve()};
    GkTA<GkFilletCorner*> corners(ctx);
    EXPECT_EQ(1000, solver->TestRollOver(corners));
    EXPECT_EQ(0u, corners.GetSize());
    GkTA<GkFilletGeom*> pieces(ctx);
    solver->GetFilletGeoms(pieces);
    ASSERT_EQ(1u, pieces.GetSize());
    EXPECT_EQ(0, (int)geom->GetFilletGeomType());
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_EQ(rails[i], geom->GetRail(i));
        EXPECT_EQ(curves[i], geom->GetRail(i)->GetCurve());
        EXPECT_EQ(0u, geom->GetRailPieces(i).GetSize());
        EXPECT_EQ(GK_FE_RAIL, geom->GetRail(i)->GetFilletEdgeType());
        GkCurveClass* c = geom->GetRail(i)->GetCurveClass();
        ASSERT_TRUE(c);
        ASSERT_EQ(1u, c->GetSize());
        EXPECT_EQ(102, (long)(*c)[0].m_sInteriorClass.GetPointClass());
        EXPECT_EQ(1, c->GetIgnoreTangency());
    }
    solver->SetFilletSurfaceGenerator(nullptr);
    geom->SetFilletSurface(nullptr);
}

// Short stretches beyond the face's edges at either end are dropped (one
// stretch of the rail on its face remains); a rail short from end to end
// keeps its last stretch.
TEST_F(FilletRollOver, ShortEndStretchesGoTheRailStays)
{
    struct Case {
        const char* name;
        double x0, x1;
        double kept0, kept1;
    } const cases[] = {
        {"past the start", -5e-7, 5.0, 0.0, 5.0},
        {"past the end", 5.0, 10.0 + 5e-7, 5.0, 10.0},
        {"past both", -5e-7, 10.0 + 5e-7, 0.0, 10.0},
        {"short across an edge", -4e-7, 4e-7, 0.0, 0.0},
    };
    // A corner that does not take rails round their faces.
    std::unique_ptr<GkFilletNx1Corner> corner(
        new (ctx) GkFilletNx1Corner(ctx, edge->GetStartVertex(), nullptr, nullptr, executive, 1e-7, 1e-3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StraightRails(c.x0, c.x1);
        static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(corner.get());
        GkTA<GkFilletCorner*> corners(ctx);
        ASSERT_EQ(1000, solver->TestRollOver(corners));
        for (unsigned long i = 0; i < 2; ++i) {
            GkCurveClass* cls = geom->GetRail(i)->GetCurveClass();
            ASSERT_TRUE(cls);
            ASSERT_EQ(1u, cls->GetSize());
            GkExtent1d const e = (*cls)[0].m_sExtent;
            GkVector3d a, b;
            geom->GetRail(i)->GetCurve()->EvaluatePoint(e.GetMin(), a);
            geom->GetRail(i)->GetCurve()->EvaluatePoint(e.GetMax(), b);
            if (c.kept1 > c.kept0) {
                EXPECT_NEAR(c.kept0, a.x, 1e-6);
                EXPECT_NEAR(c.kept1, b.x, 1e-6);
            } else {
                EXPECT_LE((b - a).Length(), 1e-6);
            }
        }
    }
    static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(nullptr);
}

// Whole rails off their faces: a blending piece is never touched; otherwise
// the rail's start must belong to a corner, and only a 1x1 or closed corner
// takes the rail round its face.
TEST_F(FilletRollOver, WholeRailsOffTheirFaces)
{
    StraightRails(2, 8, 20); // the front rail beside the box, on its plane
    GkTA<GkFilletCorner*> corners(ctx);

    geom->SetFilletGeomType((GkFilletGeomType)1);
    EXPECT_EQ(1000, solver->TestRollOver(corners));
    geom->SetFilletGeomType((GkFilletGeomType)0);

    {
        ReportCapture reports;
        EXPECT_EQ(1006, solver->TestRollOver(corners));
        EXPECT_LE(1, reports.Count(1006));
    }

    std::unique_ptr<GkFilletNx1Corner> corner(
        new (ctx) GkFilletNx1Corner(ctx, edge->GetStartVertex(), nullptr, nullptr, executive, 1e-7, 1e-3));
    static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(corner.get());
    EXPECT_EQ(1000, solver->TestRollOver(corners));
    EXPECT_EQ(0u, corners.GetSize());
    EXPECT_EQ(0, (int)geom->GetFilletGeomType());
    static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(nullptr);
}

// Moving a rail onto a side face without corner vertices changes only its
// face: no piece, no vertex, no edge is made.
TEST_F(FilletRollOver, MovingARailOntoItsSideFaceOnlyChangesItsFace)
{
    StraightRails(2, 8);
    GkFilletEdge* rail = geom->GetRail(0);
    GkFace* sideFace = nullptr;
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize() && !sideFace; ++i)
        if (faces[i] != geom->GetRail(0)->GetOriginalFace() && faces[i] != geom->GetRail(1)->GetOriginalFace())
            sideFace = faces[i];
    GkTA<GkEdge*> edges(ctx);
    sideFace->GetEdges(edges);
    GkTA<GkEdge*> before(ctx);
    executive->GetPseudoBrep()->GetEdges(before);
    GkCurve* curve = rail->GetCurve();
    GkFilletGeom* made = geom;
    ASSERT_EQ(1000, solver->CreateCliffRollOverSideFG(rail, edges[0], sideFace, 1, 1.0, made));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(sideFace, rail->GetOriginalFace());
    EXPECT_EQ(curve, rail->GetCurve());
    GkTA<GkFilletGeom*> pieces(ctx);
    solver->GetFilletGeoms(pieces);
    EXPECT_EQ(1u, pieces.GetSize());
    GkTA<GkEdge*> after(ctx);
    executive->GetPseudoBrep()->GetEdges(after);
    EXPECT_EQ(before.GetSize(), after.GetSize());
}

// A rail wholly off its face at a 1x1 corner is taken round the face: here
// its ends were never placed, so the first side piece cannot find its rail
// on the side edge. What was made until then stays: the cut, the rail piece
// and the side piece, all of the cliff kinds. The rail's use that passed to
// the side piece is no longer listed by the first piece, so the pieces go
// cleanly with the solver after the uses.
TEST_F(FilletRollOver, AFullRollOverKeepsWhatItMadeWhenItStops)
{
    StraightRails(2, 8, 20);
    unsigned long const side = OnTop(0) ? 1 : 0;
    std::unique_ptr<GkFillet1x1Corner> corner(
        new (ctx) GkFillet1x1Corner(ctx, edge->GetStartVertex(), nullptr, nullptr, executive, 1e-7, 1e-3));
    static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(corner.get());
    std::unique_ptr<GkBSplineSurface> fillet(BilinearBicubic(ctx, GkVector3d(0, 0, 9), GkVector3d(10, 0, 0),
                                                             GkVector3d(0, 1, 1), GkVector3d(0, 1, -1), 0, 0, 0, 0));
    geom->SetFilletSurface(fillet.get());
    GkTA<GkFilletCorner*> corners(ctx);
    {
        ReportCapture reports;
        EXPECT_EQ(1001, solver->TestRollOver(corners));
        EXPECT_LE(1, reports.Count(1001));
    }
    EXPECT_EQ(2, (int)geom->GetFilletGeomType());
    EXPECT_EQ(GK_FE_CLIFF_RAIL, geom->GetRail(side)->GetFilletEdgeType());
    ASSERT_EQ(1u, geom->GetRailPieces(side).GetSize());
    EXPECT_EQ(GK_FE_CLIFF_RAIL, geom->GetRailPieces(side)[0]->GetFilletEdgeType());
    EXPECT_EQ(GK_FV_RAIL_X_CLIFF_EDGE, static_cast<GkFilletVertex*>(geom->GetRailVertex(side, 1))->GetFilletVertexType());
    GkTA<GkFilletGeom*> pieces(ctx);
    solver->GetFilletGeoms(pieces);
    ASSERT_EQ(2u, pieces.GetSize());
    EXPECT_EQ(4, (int)pieces[1]->GetFilletGeomType());
    EXPECT_EQ(geom->GetRail(side), pieces[1]->GetRail(0));
    // Fillet surfaces pass to the faces made from the pieces; none were made.
    delete pieces[1]->GetFilletSurface();
    pieces[1]->SetFilletSurface(nullptr);
    geom->SetFilletSurface(nullptr);
    static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0))->SetFilletCorner(nullptr);
}

// The rails of a rounded hole rim (the top circle of the hole of radius 0.5
// through the cube [-1, 1]^3) put as circles about the hole's axis, on the
// top plane or round the wall, and tested (a blending piece, so that nothing
// is taken round): each rail's pieces are those of the rail's classification
// against its face, whether the rail lies well inside the face, near the
// rim, over the cube's sides, in the hole, off the wall or across the
// wall's seam. Over the sides the circle of radius 1.2 crosses the square
// eight times and starts outside it, on the arc over x = 1: nine pieces.
TEST(FilletRollOverRim, RoundRailsReadAsTheirClassification)
{
    struct Case {
        const char* name;
        bool top;        // on the top plane, else round the wall
        double at;       // the radius on the top, the height round the wall
        double turn;     // the angle of the circle's start from the seam, degrees
        unsigned long pieces;
        long interior;   // of the first piece
    } const cases[] = {
        {"inside the top", true, 0.7, 0.0, 1, 102},
        {"near the rim on the top", true, 0.51, 0.0, 1, 102},
        {"over the cube's sides", true, 1.2, 0.0, 9, 100},
        {"in the hole", true, 0.3, 0.0, 1, 100},
        {"inside the wall", false, 0.8, 0.0, 1, 102},
        {"near the rim on the wall", false, 0.99, 0.0, 1, 102},
        {"below the wall", false, -1.5, 0.0, 1, 100},
        {"above the wall", false, 1.3, 0.0, 1, 100},
        {"across the seam", false, 0.8, 90.0, 2, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(box_minus_cylinder(ctx, 0.5));
        solid->SetTolerance(1e-6);
        GkTA<GkEdge*> edges(ctx);
        solid->GetEdges(edges);
        GkEdge* rim = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !rim; ++i) {
            GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
            if (edges[i]->IsClosed() && std::fabs(p.z - 1.0) < 1e-9 && std::fabs(p.x * p.x + p.y * p.y - 0.25) < 1e-9)
                rim = edges[i];
        }
        ASSERT_TRUE(rim);
        GkFilletExecutive* executive = new GkFilletExecutive(ctx, solid.get(), 0);
        GkConstantRadiusFS* solver =
            new (ctx) GkConstantRadiusFS(ctx, 1e-7, 0.1, 1e-3, 0.2, rim->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        GkFilletGeom* geom = solver->GetFirstFilletGeom();
        ASSERT_TRUE(geom);
        unsigned long side = 2;
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* rail = nullptr;
            ASSERT_EQ(1000, geom->MakeRailEdge(executive->GetPseudoBrep(), i, rail));
            GkFace* const face = solver->GetEdgeuse(i)->GetFace();
            rail->SetOriginalFace(face);
            bool const planar = face->GetSurface()->GetType() == 15011;
            if (planar == c.top)
                side = i;
            // Each rail a whole circle about the axis: the wall's radius round
            // the wall, the top's height on the top.
            double const radius = planar ? (c.top ? c.at : 0.7) : 0.5;
            double const z = planar ? 1.0 : (c.top ? 0.8 : c.at);
            double const turn = (planar == c.top ? c.turn : 0.0) * 3.141592653589793 / 180.0;
            GkAxis2Placement frame;
            frame.SetCanonical(GkVector3d(0, 0, z), GkVector3d(std::cos(turn), std::sin(turn), 0),
                               GkVector3d(-std::sin(turn), std::cos(turn), 0));
            GkBSplineCurve* circle = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, radius, 0.0, 360.0,
                                                                (GkNurbCircleParam)0, circle));
            delete rail->GetCurve();
            rail->SetCurve(circle);
            circle->SetOwner(rail);
            rail->SetInterval(circle->GetNaturalInterval());
            GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse()->GetMate());
            delete mate->GetUVTrimCurvePointer();
            mate->SetUVCurve(nullptr);
        }
        ASSERT_LT(side, 2ul);
        geom->SetFilletGeomType((GkFilletGeomType)1);
        GkTA<GkFilletCorner*> corners(ctx);
        ASSERT_EQ(1000, solver->TestRollOver(corners));
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* const rail = geom->GetRail(i);
            GkCurveClass* const kept = rail->GetCurveClass();
            ASSERT_TRUE(kept);
            GkCurveClass full(rail->GetCurve(), rail->GetCurve()->GetNaturalInterval(), nullptr, 1e-7, 0, nullptr);
            full.SetIgnoreTangency(1);
            ASSERT_EQ(1000, rail->GetOriginalFace()->CurveOnClassify(1, full, 1, nullptr));
            ASSERT_EQ(full.GetSize(), kept->GetSize()) << "rail " << i;
            for (unsigned long k = 0; k < full.GetSize(); ++k)
                EXPECT_EQ((long)full[k].m_sInteriorClass.GetPointClass(),
                          (long)(*kept)[k].m_sInteriorClass.GetPointClass())
                    << "rail " << i << " piece " << k;
            if (i == side) {
                EXPECT_EQ(c.pieces, kept->GetSize());
                EXPECT_EQ(c.interior, (long)(*kept)[0].m_sInteriorClass.GetPointClass());
            } else {
                EXPECT_EQ(1ul, kept->GetSize());
                EXPECT_EQ(102, (long)(*kept)[0].m_sInteriorClass.GetPointClass());
            }
        }
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
    }
}

} // namespace
