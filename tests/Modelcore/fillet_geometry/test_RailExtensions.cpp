// Rails continued beyond their rail edges, and blending rails joining two
// rail ends across a face.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletStandardSolver.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

// Tests how a fillet edge that has end vertices but no curve gets one, either by copying a stretch
// of a rail or by joining two rails that end at its vertices. The fixture sets up a unit box with
// one constant radius fillet, and its helpers place vertices and edges by hand in the executive's
// pseudo brep, so that a test picks the exact geometry a calculation starts from. A calculation
// reads its input from that topology, so the rails, the vertices and the original face have to be
// in place before it is called. Success is 1000; the refusals tested here leave the edge without a
// curve.
class RailExtensions : public ::testing::Test {
protected:
    // The order is fixed by what each step needs: the executive is built over the box, the solver
    // over an edgeuse of the box, and the geom is read once the solver is loaded. When a fatal
    // assertion fails here, gtest skips the test body.
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        executive = new GkFilletExecutive(ctx, box, 0);
        solver = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, edges[0]->GetPrimaryEdgeuse(), nullptr);
        ASSERT_EQ(1000, executive->LoadFilletSolver(solver));
        geom = solver->GetFirstFilletGeom();
        brep = executive->GetPseudoBrep();
    }
    void TearDown() override
    {
        // The fillet brep has to be fetched while the executive still exists, and it is deleted as
        // an object of its own. The box, over which the executive was built, goes last.
        GkBrep* fb = executive->GetFilletBrep();
        delete executive;
        delete fb;
        delete box;
    }

    // The point is given rather than calculated, so the status is set to processed by hand.
    GkFilletVertex* Vertex(const GkVector3d& p)
    {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
        v->SetPoint(p);
        v->SetStatus(GK_FS_PROCESSED);
        return v;
    }

    // With a null curve the edge keeps its topology alone, which is the state the calculations
    // under test start from. The creation is checked with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    GkFilletEdge* Edge(GkFilletVertex* a, GkFilletVertex* b, GkFilletEdgeType type, GkCurve* curve)
    {
        GkFilletEdge* e = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, e, nullptr));
        e->SetFilletEdgeType(type);
        if (curve) {
            e->SetCurve(curve);
            curve->SetOwner(e);
            e->SetInterval(curve->GetNaturalInterval());
        }
        return e;
    }

    // The fraction is mapped onto the curve's own parameter range, so 0 and 1 give its two ends
    // whatever that range is.
    static GkVector3d At(const GkCurve* curve, double fraction)
    {
        GkExtent1d const range = curve->GetNaturalInterval();
        GkVector3d p;
        curve->EvaluatePoint(range.GetMin() + fraction * range.GetLength(), p);
        return p;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkFilletExecutive* executive = nullptr;
    GkConstantRadiusFS* solver = nullptr;
    GkFilletGeom* geom = nullptr;
    GkFilletBrep* brep = nullptr;
};

TEST_F(RailExtensions, AnExtensionCopiesTheRailBetweenItsVertices)
{
    GkFace* face = solver->GetEdgeuse(0)->GetFace();
    // An index of 0 or 1 names one of the fillet's two rails; anything larger means that the face
    // carries none.
    unsigned long const k = solver->FindIndexOfRailOnFace(face);
    ASSERT_LE(k, 1u);
    GkFilletEdge* rail = nullptr;
    ASSERT_EQ(1000, geom->MakeRailEdge(brep, k, rail));
    // The rail's curve covers x from 0 to 4 while its UV curve covers 0 to 1, so a point at x has
    // UV x / 4. That is where the expected values come from: 3 / 4 = 0.75 at the start and 1 / 4 =
    // 0.25 at the end.
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0));
    rail->SetCurve(line);
    line->SetOwner(rail);
    rail->SetInterval(line->GetNaturalInterval());
    static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse())
        ->SetUVCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
    // From 3 back to 1 along the rail: the extension runs against the rail.
    GkFilletEdge* e = Edge(Vertex(GkVector3d(3, 0, 0)), Vertex(GkVector3d(1, 0, 0)), GK_FE_RAIL_EXTENSION, nullptr);
    e->SetOriginalFace(face);
    // The extension is tied to the rail by its original face and the geom on its primary edgeuse,
    // so both are set before the call.
    static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse())->SetFilletGeom(geom);
    ASSERT_EQ(1000, e->CalcRailExtension(ctx, nullptr));
    ASSERT_NE(nullptr, e->GetCurve());
    EXPECT_LT((At(e->GetCurve(), 0.0) - GkVector3d(3, 0, 0)).Length(), 1e-9);
    EXPECT_LT((At(e->GetCurve(), 1.0) - GkVector3d(1, 0, 0)).Length(), 1e-9);
    GkBSplineCurve* uv = e->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
    ASSERT_NE(nullptr, uv);
    EXPECT_NEAR(0.75, At(uv, 0.0).x, 1e-9);
    EXPECT_NEAR(0.25, At(uv, 1.0).x, 1e-9);
    EXPECT_EQ(nullptr, e->GetOriginalUVCurve());
    // A successful extension is also entered among the geom's side edgeuses.
    ASSERT_EQ(1u, geom->GetSideFilletEdgeuses().GetSize());
    // An end off the rail sets the status and attaches nothing.
    GkFilletEdge* off = Edge(Vertex(GkVector3d(3, 1, 0)), Vertex(GkVector3d(1, 0, 0)), GK_FE_RAIL_EXTENSION, nullptr);
    off->SetOriginalFace(face);
    static_cast<GkFilletEdgeuse*>(off->GetPrimaryEdgeuse())->SetFilletGeom(geom);
    ReportCapture capture;
    EXPECT_EQ(1001, off->CalcRailExtension(ctx, nullptr));
    EXPECT_EQ(GK_FS_POINT_NOT_ON_CURVE, off->GetStatus());
    EXPECT_EQ(nullptr, off->GetCurve());
}

// Both extreme corners of the surface's UV domain must lie at z = 0. One corner would not do,
// since a wall of the box also touches z = 0 at its foot. The result is null if no face fits,
// which the callers assert against.
GkFace* Floor(GkBrep* box)
{
    GkTA<GkFace*> faces(0, nullptr, 0);
    box->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d p, q;
        faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetSurface()->GetNaturalUVDomain().GetMin(), p);
        faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetSurface()->GetNaturalUVDomain().GetMax(), q);
        if (std::fabs(p.z) < 1e-12 && std::fabs(q.z) < 1e-12)
            return faces[i];
    }
    return nullptr;
}

// Rails ending on the floor at (0.25, 0.5) heading -y and at (0.5, 0.25): the
// interpolation between them takes the default kind, the conic of a convex turn.
TEST_F(RailExtensions, ARailRailInterpolationOnAPlaneIsTheArcBetweenTheRails)
{
    GkFace* floor = Floor(box);
    ASSERT_NE(nullptr, floor);
    GkFilletVertex* v0 = Vertex(GkVector3d(0.25, 0.5, 0));
    GkFilletVertex* v1 = Vertex(GkVector3d(0.5, 0.25, 0));
    Edge(Vertex(GkVector3d(0.25, 1, 0)), v0, GK_FE_RAIL, Line(ctx, GkVector3d(0.25, 1, 0), GkVector3d(0.25, 0.5, 0)));
    Edge(Vertex(GkVector3d(1, 0.25, 0)), v1, GK_FE_RAIL, Line(ctx, GkVector3d(1, 0.25, 0), GkVector3d(0.5, 0.25, 0)));
    GkFilletEdge* e = Edge(v0, v1, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr);
    e->SetOriginalFace(floor);
    ASSERT_EQ(1000, e->CalcRailRailInterpolation(ctx, nullptr));
    ASSERT_NE(nullptr, e->GetCurve());
    for (int i = 0; i <= 8; ++i) {
        GkVector3d const p = At(e->GetCurve(), i / 8.0);
        // At (0.25, 0.5) the radius from the centre (0.5, 0.5) is horizontal, so the arc leaves
        // along the first rail's direction, and likewise at the other end. The nine samples must
        // all keep the distance 0.25.
        EXPECT_NEAR(0.25, std::hypot(p.x - 0.5, p.y - 0.5), 1e-9) << i;
    }
    EXPECT_LT((At(e->GetCurve(), 0.0) - v0->GetPoint()).Length(), 1e-9);
    EXPECT_NE(nullptr, e->GetOriginalUVCurve());
    // Without a rail at an end there is nothing to join.
    GkFilletEdge* lone = Edge(Vertex(GkVector3d(0.1, 0.1, 0)), v1, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr);
    lone->SetOriginalFace(floor);
    ReportCapture capture;
    EXPECT_EQ(1006, lone->CalcRailRailInterpolation(ctx, nullptr));
    EXPECT_EQ(nullptr, lone->GetCurve());
}

// The fillet across the corner makes sections of a kind no interpolation has.
TEST_F(RailExtensions, AnInterpolationAcrossAnUnknownSectionKindIsRefused)
{
    // Supplies the overrides needed to create a corner, and Add, which fills the protected edge
    // list directly so that no corner topology has to be made.
    class Corner : public GkFilletCorner {
    public:
        Corner(const GkContext& context, GkFilletExecutive* executive)
            : GkFilletCorner(context, nullptr, nullptr, nullptr, executive, 1e-6, 1e-3)
        {
        }
        virtual int GetCornerType() const { return 4; }
        virtual void GetName(char* buffer) const { buffer[0] = 0; }
        virtual long MakeCornerTopology() { return 1000; }
        void Add(GkFilletEdge* edge) { m_aFilletEdges.Add(edge); }
    } corner(ctx, executive);
    GkFace* floor = Floor(box);
    ASSERT_NE(nullptr, floor);
    GkFilletVertex* v0 = Vertex(GkVector3d(0.25, 0.5, 0));
    GkFilletVertex* v1 = Vertex(GkVector3d(0.5, 0.25, 0));
    Edge(Vertex(GkVector3d(0.25, 1, 0)), v0, GK_FE_RAIL, Line(ctx, GkVector3d(0.25, 1, 0), GkVector3d(0.25, 0.5, 0)));
    Edge(Vertex(GkVector3d(1, 0.25, 0)), v1, GK_FE_RAIL, Line(ctx, GkVector3d(1, 0.25, 0), GkVector3d(0.5, 0.25, 0)));
    GkFilletEdge* e = Edge(v0, v1, GK_FE_RAIL_RAIL_INTERPOLATION, nullptr);
    e->SetOriginalFace(floor);
    // This edge shares no vertex with the interpolation. It counts only through the corner's list
    // and through its geom, which leads to the solver and the generator set below.
    GkFilletEdge* across = Edge(Vertex(GkVector3d(2, 2, 2)), Vertex(GkVector3d(3, 3, 3)), GK_FE_CROSS_SECTION, nullptr);
    static_cast<GkFilletEdgeuse*>(across->GetPrimaryEdgeuse())->SetFilletGeom(geom);
    GkFilletSurfaceGenerator base;
    solver->SetFilletSurfaceGenerator(&base);
    corner.Add(e);
    // An edge of another type, without a geom, stands before the cross section, so the search has
    // to get past it.
    corner.Add(Edge(Vertex(GkVector3d(4, 4, 4)), Vertex(GkVector3d(5, 5, 5)), GK_FE_ON_EDGE, nullptr));
    corner.Add(across);
    ReportCapture capture;
    EXPECT_EQ(1001, e->CalcRailRailInterpolation(ctx, &corner));
    EXPECT_EQ(nullptr, e->GetCurve());
    EXPECT_EQ(nullptr, e->GetOriginalUVCurve());
    // The generator is a local of this test, while the solver lives on into TearDown, so the
    // pointer is taken back before the generator goes out of scope.
    solver->SetFilletSurfaceGenerator(nullptr);
}

TEST_F(RailExtensions, ABlendingRailTurnsTheConvexCornerOnACircle)
{
    // Two rails on the floor arriving at (0.25, 0.5) heading -y and at
    // (0.5, 0.25) heading -x: the quarter circle about (0.5, 0.5).
    GkFace* floor = Floor(box);
    ASSERT_NE(nullptr, floor);
    GkFilletVertex* v0 = Vertex(GkVector3d(0.25, 0.5, 0));
    GkFilletVertex* v1 = Vertex(GkVector3d(0.5, 0.25, 0));
    Edge(Vertex(GkVector3d(0.25, 1, 0)), v0, GK_FE_RAIL, Line(ctx, GkVector3d(0.25, 1, 0), GkVector3d(0.25, 0.5, 0)));
    Edge(Vertex(GkVector3d(1, 0.25, 0)), v1, GK_FE_RAIL, Line(ctx, GkVector3d(1, 0.25, 0), GkVector3d(0.5, 0.25, 0)));
    GkFilletEdge* e = Edge(v0, v1, GK_FE_BLENDING_RAIL, nullptr);
    e->SetOriginalFace(floor);
    // Unlike the interpolation, this calculation is given no corner; the two rails and the face
    // are its whole input.
    ASSERT_EQ(1000, e->CalcBlendingRail(ctx));
    ASSERT_NE(nullptr, e->GetCurve());
    for (int i = 0; i <= 8; ++i) {
        GkVector3d const p = At(e->GetCurve(), i / 8.0);
        EXPECT_NEAR(0.25, std::hypot(p.x - 0.5, p.y - 0.5), 1e-9) << i;
        EXPECT_NEAR(0.0, p.z, 1e-12);
    }
    EXPECT_NE(nullptr, e->GetOriginalUVCurve());
}

} // namespace
