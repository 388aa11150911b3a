// Fillet solvers: slot order, names and types; orientations from an edge;
// spine points on a plane, between two rails, and the loaders' column
// sharing; offsets and their ownership; the curve-based solvers' base curve
// and laws; bad input.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtentNd.h"
#include "GkFilletAdvancedSolver.h"
#include "GkFilletCustomSolver.h"
#include "../../../Modelcore/src/GkFilletGeomInternal.h"
#include "GkFilletIntersector.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkMatrix.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkVertex.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gktest;

// Checks the fillet solvers against geometry simple enough to work out by hand: planes, straight
// edges and small boxes. A typical test builds a solver on two planes or on a B-rep edge, seeds
// PointOnPlaneSolve and evaluates the returned uv pairs twice: on the offset surfaces, where they
// give the ball's centre, and on the base surfaces, where they give the contacts. Other tests call
// LoadJacobian directly with a hand-built vector of unknowns and follow its row and column
// counters. Status 1000 means success, and ReportCapture collects reported codes, so the place
// where it is declared decides what is counted. The fixture owns the planes and curves, which
// outlive the solvers in a test body.
typedef void (GkFilletSolver::*NameSlot)(char*);

TEST(FilletSolverSlots, BaseSlotsInTheirFixedOrder)
{
    // The numbers run from 7 to 28 without a gap, so adding, removing or moving a virtual function
    // in the base class shifts the later entries and fails here.
    EXPECT_SLOT(7, &GkFilletSolver::CalcFilletGeom);
    EXPECT_SLOT(8, &GkFilletSolver::CalcSurfaceFilletGeom);
    EXPECT_SLOT(9, &GkFilletSolver::CalcPlaneFilletGeom);
    EXPECT_SLOT(10, &GkFilletSolver::CalcCylinderFilletGeom);
    EXPECT_SLOT(11, &GkFilletSolver::CalcTorusOrConeFilletGeom);
    EXPECT_SLOT(12, &GkFilletSolver::CanMakeAnalytic);
    // GetName is overloaded, so its address has to be cast to one signature before it can be
    // passed on; the one-argument form is the virtual one, the form with a size is checked further
    // down.
    EXPECT_SLOT(13, static_cast<NameSlot>(&GkFilletSolver::GetName));
    EXPECT_SLOT(14, &GkFilletSolver::GetSolverType);
    EXPECT_SLOT(15, &GkFilletSolver::GetOffsetsData);
    EXPECT_SLOT(16, &GkFilletSolver::GetJacobianSize);
    EXPECT_SLOT(17, &GkFilletSolver::LoadJacobian);
    EXPECT_SLOT(18, &GkFilletSolver::LoadInitialValues);
    EXPECT_SLOT(19, &GkFilletSolver::OffsetRadiiCanChange);
    EXPECT_SLOT(20, &GkFilletSolver::PointOnPlaneSolve);
    EXPECT_SLOT(21, &GkFilletSolver::ReloadSurfaceOffsets);
    EXPECT_SLOT(22, &GkFilletSolver::SetOffsetsData);
    EXPECT_SLOT(23, &GkFilletSolver::SetupOffsetValues);
    EXPECT_SLOT(24, &GkFilletSolver::SetExtensionFlags);
    EXPECT_SLOT(25, &GkFilletSolver::SetFilletExecutive);
    EXPECT_SLOT(26, &GkFilletSolver::SplitAndTrimFilletSurface);
    EXPECT_SLOT(27, &GkFilletSolver::SetSurfacesToZeroOffset);
    EXPECT_SLOT(28, &GkFilletSolver::SurfaceOffsetsCanChange);
    // Slot 29 follows directly on the base's last slot, 28, because EvaluateBaseCurve first
    // appears in the curve-based class. A new virtual at the end of the base would push it to 30.
    EXPECT_SLOT(29, &GkCurveBasedFS::EvaluateBaseCurve);
    // SlotOf answers -1 for a member that has no slot, so making one of these functions virtual
    // fails the test even if it is added after the others.
    EXPECT_EQ(-1, SlotOf(&GkFilletSolver::RailRailIntersect));
    EXPECT_EQ(-1, SlotOf(&GkFilletSolver::StepSolve));
    EXPECT_EQ(-1, SlotOf(static_cast<void (GkFilletSolver::*)(char*, size_t)>(&GkFilletSolver::GetName)));
}

TEST(FilletSolverSlots, DerivedSolversOverrideInTheBaseSlots)
{
    // An override keeps the slot of the function it replaces, so these numbers must agree with the
    // base list. A changed parameter list would make a new virtual with a new slot instead of an
    // override.
    EXPECT_SLOT(17, &GkConstantRadiusFS::LoadJacobian);
    EXPECT_SLOT(20, &GkConstantRadiusAssistedFS::PointOnPlaneSolve);
    EXPECT_SLOT(17, &GkConstantDistanceFS::LoadJacobian);
    EXPECT_SLOT(24, &GkVariableRadiusFS::SetExtensionFlags);
    EXPECT_SLOT(29, &GkVariableRadiusFS::EvaluateBaseCurve);
    EXPECT_SLOT(17, &GkVariableRadiusSurfaceSurfaceFS::LoadJacobian);
    EXPECT_SLOT(17, &GkEiffelTowerFS::LoadJacobian);
    EXPECT_SLOT(18, &GkSecantConstantRadiusFS::LoadInitialValues);
}

TEST(FilletSolverSlots, IntersectorReplacesOnlyItsStages)
{
    // These numbers index the intersector's own table, so 9, 10 and 11 name different functions
    // here than they do for the solvers.
    EXPECT_SLOT(9, &GkFilletIntersector::ComputePointValuesDelta);
    EXPECT_SLOT(10, &GkFilletIntersector::EvaluateLawPoint);
    EXPECT_SLOT(11, &GkFilletIntersector::FlushCurve);
    EXPECT_SLOT(13, &GkFilletIntersector::ComputePointValues);
    EXPECT_SLOT(15, &GkFilletIntersector::ComputeNextPoint);
    EXPECT_SLOT(16, &GkFilletIntersector::TestSpanAccuracy);
    EXPECT_EQ(-1, SlotOf(&GkFilletIntersector::GetTerminalPointType));
}

class FilletSolvers : public ::testing::Test {
protected:
    // The context comes first because members are destroyed in reverse order: curves and surfaces,
    // which were allocated in it, go before it does.
    GkContext ctx{1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkSurface>> surfaces;
    std::vector<std::unique_ptr<GkCurve>> curves;

    // P = origin + u x + v y over [-10, 10]^2; its normal is x cross y.
    GkPlane* MakePlane(GkVector3d const& origin, GkVector3d const& x, GkVector3d const& y)
    {
        // The plane is handed to the fixture at once, so a test may use the raw pointer freely and
        // must not delete it.
        GkPlane* p = Plane(ctx, origin, x, y, GkExtent2d(GkVector2d(-10, -10), GkVector2d(10, 10)));
        surfaces.emplace_back(p);
        return p;
    }
    // Every call makes a new plane, so a test that needs two solvers on one common face has to
    // keep the pointer. The uv axes differ: on the floor (u, v) is (x, y), on the wall (y, z) and
    // on the back (z, x). The normals are +z, +x and +y.
    GkPlane* Floor() { return MakePlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)); }
    GkPlane* Wall() { return MakePlane(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)); }
    GkPlane* Back() { return MakePlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)); }
    GkExtent2d Domain() const { return GkExtent2d(GkVector2d(-10, -10), GkVector2d(10, 10)); }

    // A failed evaluation is recorded but does not stop the test; the caller then goes on with p
    // as its constructor left it.
    static GkVector3d At(GkSurface* s, GkVector2d const& uv)
    {
        GkVector3d p;
        EXPECT_EQ(1000, s->EvaluatePoint(uv, p));
        return p;
    }
    // An offset surface shares its parameters with its base, so the uv of a ball centre on the
    // offset gives the contact point on the base. The cast is unchecked: surface i must exist and
    // be an offset surface.
    static GkVector3d Base(GkFilletSolver& solver, unsigned long i, GkVector2d const& uv)
    {
        return At(static_cast<GkOffsetSurface*>(solver.GetSurface(i))->GetBaseSurface(), uv);
    }
    // The distance is signed: it is the radius times the orientation, so a radius of 2 on a side
    // with orientation -1 reads as -2.
    static double Offset(GkFilletSolver& solver, unsigned long i)
    {
        return static_cast<GkOffsetSurface*>(solver.GetSurface(i))->GetOffsetDistance();
    }
    static void ExpectSideCutsLandOnTheirOwnRadius(GkVariableRadiusFS& solver, const GkExtent1d& I);
};

// The second argument is copied once because it is usually a call that evaluates a surface; the
// first is expanded three times and should stay free of side effects. The do-while makes the macro
// a single statement.
#define EXPECT_NEAR3(e, a, tol)          \
    do {                                 \
        GkVector3d const a_ = (a);       \
        EXPECT_NEAR((e).x, a_.x, (tol)); \
        EXPECT_NEAR((e).y, a_.y, (tol)); \
        EXPECT_NEAR((e).z, a_.z, (tol)); \
    } while (0)

// The edge of a B-rep between the two points (either way round).
GkEdge* FindEdge(GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* s = edges[i]->GetStartVertex();
        GkVertex* e = edges[i]->GetOtherVertex(s);
        // An edge without two end vertices cannot match a pair of points, and its vertices must
        // not be read.
        if (!s || !e)
            continue;
        GkVector3d const p = s->GetPoint(), q = e->GetPoint();
        if (((p - a).Length() < 1e-9 && (q - b).Length() < 1e-9) || ((p - b).Length() < 1e-9 && (q - a).Length() < 1e-9))
            return edges[i];
    }
    // Null means that no edge joins the two points, so a mistyped corner shows up at the caller's
    // assertion on the edge.
    return nullptr;
}

// The unit box with its top face cut into two coplanar halves along x = 0.5.
TopoImageSpec SplitTopBoxSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    // The bits of the index are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so point 5
    // (binary 101) is (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    spec.points.push_back(GkVector3d(0.5, 0, 1));
    spec.points.push_back(GkVector3d(0.5, 1, 1));
    // Each ring runs counterclockwise seen from outside, which makes the normals point outwards:
    // the bottom is 0, 2, 3, 1 and the left top half 4, 8, 9, 6. The front and back rings list
    // five points because the cut ends on them at 8 and 9. The shared edge is run as 8 to 9 by one
    // half and as 9 to 8 by the other.
    std::vector<std::vector<int>> const faces = {
        {0, 2, 3, 1}, {4, 8, 9, 6}, {8, 5, 7, 9}, {0, 1, 5, 8, 4}, {2, 6, 9, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5},
    };
    // The edges of all rings go in before the first face, since PlanarFace is given the spec as it
    // has been filled so far.
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

TEST_F(FilletSolvers, NamesTypesAndSizes)
{
    GkPlane* floor = Floor();
    GkPlane* wall = Wall();
    GkLinearFilletLaw law(1.0, 1.0, nullptr);
    GkBSplineCurve* spine = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 10, 0));
    curves.emplace_back(spine);
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx)));
    ASSERT_TRUE(box);
    GkEdgeuse* use = FindEdge(box.get(), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1))->GetPrimaryEdgeuse();

    // Declared after the box, the law and the edgeuse, so the solvers are destroyed before the
    // things they were built on. The order of the entries is the order of the rows below.
    std::vector<std::unique_ptr<GkFilletSolver>> solvers;
    solvers.emplace_back(new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 1.0, 1.0, *floor, *wall, 1, 1));
    solvers.emplace_back(new (ctx) GkConstantRadiusAssistedFS(ctx, 1e-6, 0.1, 1e-3, 0.2, 0.2, use));
    solvers.emplace_back(new (ctx) GkEiffelTowerFS(ctx, 1e-6, 0.1, 1e-3, 0.3, 0.1, 0.5, use));
    solvers.emplace_back(new (ctx) GkSecantConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.2, 0.1, use));
    solvers.emplace_back(new (ctx) GkConstantDistanceFS(ctx, 1e-6, 0.1, 1e-3, 2.0, *floor, *wall, 1, 1));
    solvers.emplace_back(new (ctx) GkCurveBasedFS(ctx, 1e-6, 0.1, 1e-3));
    solvers.emplace_back(new (ctx) GkVariableRadiusFS(ctx, 1e-6, 0.1, 1e-3, floor, wall, 1.0, 1.0, spine, law, 0));
    solvers.emplace_back(
        new (ctx) GkVariableRadiusSurfaceSurfaceFS(ctx, 1e-6, 0.1, 1e-3, floor, wall, 1.0, 1.0, spine, law, 0));

    struct Row {
        char const* name;
        long type;
        unsigned long size;
        int analytic;
        int radiiChange;
    };
    // The strings are what GetName writes, which need not be the class name: the assisted solver
    // answers GkConstantRadiusFS and differs from the plain one by its type, 9 instead of 1. The
    // size counts unknowns: 4 is a uv pair on each of two surfaces, 5 adds one more, the arc
    // radius or the law parameter.
    Row const rows[] = {
        {"GkConstantRadiusFS", 1, 4, 1, 0},
        {"GkConstantRadiusFS", 9, 4, 1, 0},
        {"GkEffleTowerFS", 9, 4, 1, 0},
        {"GkSecantConstantRadiusFS", 9, 4, 1, 0},
        {"GkConstantDistanceFS", 7, 5, 1, 1},
        {"GkCurveBasedFS", 8, 0, 0, 1},
        {"GkVariableRadiusFS", 2, 5, 0, 1},
        {"GkVariableRadiusSurfaceSurfaceFS", 6, 5, 0, 1},
    };
    // Created after the solvers, so that what is counted comes from the queries in the loop and
    // not from construction.
    ReportCapture reports;
    for (size_t i = 0; i < solvers.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        char name[64];
        // This overload is told no size, so the buffer must hold the longest name, 32 characters
        // and the terminator. The fill of x makes a missing terminator visible in the comparison.
        std::memset(name, 'x', sizeof name);
        solvers[i]->GetName(name);
        EXPECT_STREQ(rows[i].name, name);
        EXPECT_EQ(rows[i].type, solvers[i]->GetSolverType());
        EXPECT_EQ(rows[i].size, solvers[i]->GetJacobianSize());
        EXPECT_EQ(rows[i].analytic, solvers[i]->CanMakeAnalytic());
        EXPECT_EQ(rows[i].radiiChange, solvers[i]->OffsetRadiiCanChange());
        EXPECT_EQ(rows[i].radiiChange, solvers[i]->SurfaceOffsetsCanChange());
        // Five bytes leave room for four characters and the terminator, so the name must be cut
        // and still terminated: GkConstantRadiusFS becomes GkCo.
        char shortName[5];
        solvers[i]->GetName(shortName, sizeof shortName);
        EXPECT_STREQ(std::string(rows[i].name).substr(0, 4).c_str(), shortName);
    }
    // Only the curve-based base lacks a system: its size query reports 1001.
    EXPECT_EQ(1, reports.Count(1001));
}

TEST_F(FilletSolvers, FreshSolverState)
{
    GkConstantRadiusFS solver(ctx, 1e-6, 0.1, 1e-3, 1.0, 1.0, *Floor(), *Wall(), 1, 0);
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    solver.GetFilletGeoms(geoms);
    // A new solver already has one empty geometry, which is therefore both the first and the last
    // of its list.
    ASSERT_EQ(1ul, geoms.GetSize());
    EXPECT_EQ(GK_FG_NORMAL, geoms[0]->GetFilletGeomType());
    EXPECT_EQ(&solver, geoms[0]->GetFilletSolver());
    EXPECT_EQ(geoms[0], solver.GetFirstFilletGeom());
    EXPECT_EQ(geoms[0], solver.GetLastFilletGeom());
    EXPECT_EQ(0, (int)solver.GetStatus());
    EXPECT_EQ(0, solver.GetReverseTrim());
    EXPECT_EQ(0.5, solver.GetSurfaceExtensionFactor());
    EXPECT_EQ(1e-13, solver.GetConversionTol());
    // The constructor's flags 1 and 0 turn into the factors 1.0 and -1.0, and with radius 1 the
    // signed offsets below are 1 and -1.
    EXPECT_EQ(1.0, solver.GetOrientation(0));
    EXPECT_EQ(-1.0, solver.GetOrientation(1));
    EXPECT_EQ(1.0, Offset(solver, 0));
    EXPECT_EQ(-1.0, Offset(solver, 1));
    ReportCapture reports;
    // This solver was made from bare surfaces and has no edge to take a vertex from. That is a
    // normal state, so the answer is null without a report.
    EXPECT_EQ(nullptr, solver.GetVertex(0));
    EXPECT_TRUE(reports.codes.empty());
}

// Convex box edge, concave L-block edge, coplanar halves of a split top.
TEST_F(FilletSolvers, OrientationsFromTheEdge)
{
    struct Row {
        char const* what;
        TopoImageSpec spec;
        GkVector3d a, b;
        long status;
        double o0, o1;
    };
    // Orientation -1 puts the centre on the inner side of outward normals, +1 on the outer side.
    // For the coplanar row the two zeros are not read; its status selects the other branch of the
    // loop.
    Row rows[] = {
        {"convex", UnitBoxSpec(ctx), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), 1000, -1.0, -1.0},
        {"concave", LBlockSpec(ctx), GkVector3d(1, 1, 0), GkVector3d(1, 1, 1), 1000, 1.0, 1.0},
        {"coplanar", SplitTopBoxSpec(ctx), GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1), 1001, 0.0, 0.0},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<GkBrep> brep(BuildBrep(ctx, row.spec));
        ASSERT_TRUE(brep);
        GkEdge* edge = FindEdge(brep.get(), row.a, row.b);
        ASSERT_TRUE(edge);
        ReportCapture reports;
        // A constructor returns no status, so the capture has to stand before this line to see
        // what it reports.
        GkConstantRadiusFS solver(ctx, 1e-6, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr);
        if (row.status == 1000) {
            EXPECT_TRUE(reports.codes.empty());
            EXPECT_EQ(row.o0, solver.GetOrientation(0));
            EXPECT_EQ(row.o1, solver.GetOrientation(1));
            EXPECT_EQ(edge->GetPrimaryEdgeuse(), solver.GetEdgeuse(0));
            // Rail 0 belongs to the given edgeuse and rail 1 to its radial partner, the use of the
            // same edge by the face across it.
            EXPECT_EQ(edge->GetPrimaryEdgeuse()->GetRadial(), solver.GetEdgeuse(1));
            EXPECT_EQ(row.o0 * 0.25, Offset(solver, 0));
            EXPECT_EQ(row.o1 * 0.25, Offset(solver, 1));
            // The ball lies at 0.25 from both faces: inside at the convex
            // edge, outside at the concave one.
        } else {
            // Two faces in one plane enclose no angle, so neither orientation can be chosen. The
            // solver still exists afterwards but holds neither surfaces nor edgeuses, which is how
            // a caller recognises it.
            EXPECT_EQ(1, reports.Count(1001));
            EXPECT_EQ(nullptr, solver.GetEdgeuse(0));
            EXPECT_EQ(nullptr, solver.GetEdgeuse(1));
            EXPECT_EQ(nullptr, solver.GetSurface(0));
            EXPECT_EQ(nullptr, solver.GetSurface(1));
        }
    }
}

TEST_F(FilletSolvers, PlaneSolveOnTwoPlanes)
{
    GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *Floor(), *Wall(), 1, 1);
    int found = 0;
    GkTsectPnt point;
    // The section is the plane y = 3. With radius 1 the offset floor is z = 1 and the offset wall
    // x = 1, so the centre is (1, 3, 1), with uv (1, 3) on the floor and (3, 1) on the wall. The
    // seeds (2, 2) lie off the section, so the solve has to move along the edge as well as across
    // it.
    EXPECT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, 3, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                             GkVector2d(2, 2), GkVector2d(2, 2), found, point));
    ASSERT_EQ(1, found);
    // The first index of m_vUV is the rail. Both offset surfaces must give the same centre, while
    // their bases give two different contacts.
    EXPECT_NEAR3(GkVector3d(1, 3, 1), At(solver.GetSurface(0), point.m_vUV[0][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(1, 3, 1), At(solver.GetSurface(1), point.m_vUV[1][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(1, 3, 0), Base(solver, 0, point.m_vUV[0][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(0, 3, 1), Base(solver, 1, point.m_vUV[1][0]), 1e-9);
}

TEST_F(FilletSolvers, ConstantDistanceSolvesTheArcRadius)
{
    GkConstantDistanceFS solver(ctx, 1e-9, 0.1, 1e-3, 2.0, *Floor(), *Wall(), 1, 1);
    int found = 0;
    GkTsectPnt point;
    EXPECT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, 3, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                             GkVector2d(1, 2), GkVector2d(2, 1), found, point));
    ASSERT_EQ(1, found);
    // The given distance is the chord between the contacts. At radius h they are (h, 3, 0) and (0,
    // 3, h), which lie h times the root of 2 apart; a chord of 2 gives h = 1.414.
    double const h = std::sqrt(2.0);
    // The radius is an unknown of this solver, and the point carries the solved value in its first
    // law parameter.
    EXPECT_NEAR(h, point.m_dLawParams[0], 1e-9);
    EXPECT_NEAR3(GkVector3d(h, 3, 0), Base(solver, 0, point.m_vUV[0][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(0, 3, h), Base(solver, 1, point.m_vUV[1][0]), 1e-9);
    double size = 0.0;
    // The surfaces take the radius from the point here, so this call has to come before the
    // offsets can be compared with h.
    EXPECT_EQ(1000, solver.SetupOffsetValues(point, &size));
    EXPECT_NEAR(h, size, 1e-9);
    EXPECT_NEAR(h, Offset(solver, 0), 1e-9);
    EXPECT_NEAR(h, Offset(solver, 1), 1e-9);
}

TEST_F(FilletSolvers, ConstantDistanceDivergenceGuardLeavesOffsetsAtZero)
{
    GkConstantDistanceFS solver(ctx, 1e-9, 0.1, 1e-3, 0.1, *Floor(), *Wall(), 1, 1);
    GkTA<double> x(0, nullptr, 5);
    x[0] = 5; // (5, 0, 0) on the floor and (0, 0, 5) on the wall: chord 7.07
    x[1] = 0;
    x[2] = 0;
    x[3] = 5;
    // The fifth unknown is the trial radius. It must not be left behind in the offsets when the
    // loader gives up.
    x[4] = 0.1;
    GkTA<double> residuals(0, nullptr, 4);
    unsigned long row = 0, next = 0, columnA = 0, columnB = 0;
    GkSurface* a = nullptr;
    GkSurface* b = nullptr;
    int converged = 1;
    ReportCapture reports;
    // A chord of 7.07 against a wanted 0.1 is taken as divergence. The answer is a failure status
    // without a report, as an iteration may run into this in normal use, and the flag that went in
    // as 1 comes back as 0.
    EXPECT_EQ(1001, solver.LoadJacobian(row, next, 0, a, columnA, b, columnB, x, residuals, nullptr, converged));
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ(0, converged);
    // After this exit the surfaces stand at zero offset and not at a radius, so whoever goes on
    // with the solver has to set the offsets again.
    EXPECT_EQ(0.0, Offset(solver, 0));
    EXPECT_EQ(0.0, Offset(solver, 1));
}

// Solver index 0 with its own surface in slot A: columns 0 and 2, column B
// reported; solver index 1 sharing the same face through slot A.
TEST_F(FilletSolvers, LoadersShareTheColumnsOfACommonFace)
{
    GkPlane* floor = Floor();
    GkConstantRadiusFS first(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *floor, *Wall(), 1, 1);
    // The floor is surface 0 of the first solver and surface 1 of this one. Both offset it by 1,
    // so one pair of columns can serve both.
    GkConstantRadiusFS second(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *Back(), *floor, 1, 1);
    GkTA<double> x(0, nullptr, 6);
    GkTA<double> residuals(0, nullptr, 6);
    // Columns 0 and 1 already belong to the shared face in slot A, so the next free column is 2.
    // The loaders advance row and next, which lets the second call append to the first.
    unsigned long row = 0, next = 2, columnA = 0, columnB = 0;
    GkSurface* a = first.GetSurface(0);
    GkSurface* b = nullptr;
    int converged = 0;
    EXPECT_EQ(1000, first.LoadJacobian(row, next, 0, a, columnA, b, columnB, x, residuals, nullptr, converged));
    // A constant-radius solver adds three rows, one for each coordinate in which the two centres
    // must agree. Its second surface takes columns 2 and 3.
    EXPECT_EQ(3ul, row);
    EXPECT_EQ(4ul, next);
    EXPECT_EQ(2ul, columnB);
    EXPECT_EQ(nullptr, b);
    // A null slot tells the loader that this side is not shared, so it has to give the side
    // columns of its own.
    b = nullptr;
    EXPECT_EQ(1000, second.LoadJacobian(row, next, 1, a, columnA, b, columnB, x, residuals, nullptr, converged));
    EXPECT_EQ(6ul, row);
    // Two solvers make six rows in six columns, a square system. One solver alone has three rows
    // for four unknowns and needs a further condition, such as a section plane.
    EXPECT_EQ(6ul, next);
    EXPECT_EQ(4ul, columnB);
}

// Two rolling balls on the floor, one against the wall x = 0, one against
// the back y = 0: their rails x = 1 and y = 1 on the floor meet at (1, 1).
TEST_F(FilletSolvers, TwoSolversOnAFaceSolveSixUnknowns)
{
    GkPlane* floor = Floor();
    GkConstantRadiusFS first(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *floor, *Wall(), 1, 1);
    GkConstantRadiusFS second(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *Back(), *floor, 1, 1);
    int found = 0;
    GkTsectPnt p, q;
    // The seed is a uv on the common face, index 0 for the first solver and index 1 for the
    // second.
    EXPECT_EQ(1000, first.RailRailIntersect(GkVector2d(1.5, 2), 0, &second, 1, found, p, q));
    ASSERT_EQ(1, found);
    EXPECT_NEAR(1.0, p.m_vUV[0][0].x, 1e-9);
    EXPECT_NEAR(1.0, p.m_vUV[0][0].y, 1e-9);
    // Compared exactly: both points take the shared face's parameters from the same two unknowns,
    // not from two solves that happen to agree.
    EXPECT_EQ(p.m_vUV[0][0].x, q.m_vUV[1][0].x);
    EXPECT_EQ(p.m_vUV[0][0].y, q.m_vUV[1][0].y);
    // Both balls have their centre at (1, 1, 1), so one touches the wall at (0, 1, 1) and the
    // other the back at (1, 0, 1).
    EXPECT_NEAR3(GkVector3d(0, 1, 1), Base(first, 1, p.m_vUV[1][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(1, 0, 1), Base(second, 0, q.m_vUV[0][0]), 1e-9);

    // The stacked system at the meeting: six residuals, all zero.
    GkRailRailIntersectENFO equations(0, first, 1, second);
    GkTA<double> x(0, nullptr, 6);
    // At this meeting every parameter is 1: the floor's x and y, the wall's y and z, the back's z
    // and x. The residual check therefore does not depend on the order of the columns.
    double const at[6] = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        x[i] = at[i];
    GkTA<double> residuals(0, nullptr, 6);
    GkMatrix jacobian(6, 6);
    int converged = 0;
    EXPECT_EQ(1000, equations.Evaluate(x, residuals, &jacobian, converged));
    EXPECT_EQ(1, converged);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(0.0, residuals[i], 1e-12);
}

TEST_F(FilletSolvers, RailMeetsAnEdgeuseTrimCurve)
{
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 4.0)));
    ASSERT_TRUE(box);
    // Ball of radius 1 along the top edge y = 0, z = 4; its rail on the top
    // runs along y = 1 and crosses the top's edge x = 0 at (0, 1, 4).
    GkEdge* filleted = FindEdge(box.get(), GkVector3d(0, 0, 4), GkVector3d(4, 0, 4));
    GkEdge* side = FindEdge(box.get(), GkVector3d(0, 0, 4), GkVector3d(0, 4, 4));
    ASSERT_TRUE(filleted && side);
    GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, filleted->GetPrimaryEdgeuse(), nullptr);
    ASSERT_TRUE(solver.GetSurface(0) && solver.GetSurface(1));
    unsigned long top = 0;
    // Which of the two rails lies on the top depends on which use of the edge is the primary one,
    // so it is looked up. If neither fits, top ends as 2 and the assertion below stops the test
    // before it is used as an index.
    for (; top < 2; ++top) {
        // Two opposite corners are tested because the front face also reaches z = 4 along its
        // upper edge; one corner at that height would not tell the faces apart.
        GkVector3d const p = Base(solver, top, solver.GetSurface(top)->GetNaturalUVDomain().GetMin());
        if (std::fabs(p.z - 4.0) < 1e-9 && std::fabs(Base(solver, top, solver.GetSurface(top)->GetNaturalUVDomain().GetMax()).z - 4.0) < 1e-9)
            break;
    }
    ASSERT_LT(top, 2ul);
    GkEdgeuse* use = side->GetEdgeuseOfFace(filleted->GetPrimaryEdgeuse()->GetFace() ==
                                                    side->GetPrimaryEdgeuse()->GetFace()
                                                ? side->GetPrimaryEdgeuse()->GetFace()
                                                : side->GetPrimaryEdgeuse()->GetRadial()->GetFace());
    ASSERT_TRUE(use);
    int found = 0;
    GkTsectPnt point;
    double t = -1.0;
    // The search along the trim curve starts in the middle of the edge's interval, away from the
    // crossing, which is a quarter of the way along the edge.
    EXPECT_EQ(1000, solver.RailEdgeuseIntersect(top, use, 0.5 * (use->GetEdge()->GetInterval().GetMin() +
                                                                 use->GetEdge()->GetInterval().GetMax()),
                                                found, point, t));
    ASSERT_EQ(1, found);
    // The edge parameter is returned twice, as t and in the point, and the two must be the same
    // number.
    EXPECT_EQ(t, point.m_dArcLength);
    EXPECT_NEAR3(GkVector3d(0, 1, 4), Base(solver, top, point.m_vUV[top][0]), 1e-7);
    // The centre lies 1 below the top and 1 in from the front, at (0, 1, 3). With two rails, 1 -
    // top is the index of the other one.
    EXPECT_NEAR3(GkVector3d(0, 1, 3), At(solver.GetSurface(1 - top), point.m_vUV[1 - top][0]), 1e-7);
}

TEST_F(FilletSolvers, ConstantLawMatchesConstantRadius)
{
    GkPlane* floor = Floor();
    GkPlane* wall = Wall();
    GkBSplineCurve* spine = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 10, 0));
    curves.emplace_back(spine);
    GkLinearFilletLaw law(1.0, 1.0, nullptr);
    GkVariableRadiusFS variable(ctx, 1e-9, 0.1, 1e-3, floor, wall, 1.0, 1.0, spine, law, 0);
    GkConstantRadiusFS constant(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *floor, *wall, 1, 1);
    EXPECT_EQ(1.0, Offset(variable, 0));
    int found = 0;
    GkTsectPnt a, b;
    EXPECT_EQ(1000, variable.PointOnPlaneSolve(GkVector3d(0, 3, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                               GkVector2d(2, 2), GkVector2d(2, 2), found, a));
    ASSERT_EQ(1, found);
    EXPECT_EQ(1000, constant.PointOnPlaneSolve(GkVector3d(0, 3, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                               GkVector2d(2, 2), GkVector2d(2, 2), found, b));
    ASSERT_EQ(1, found);
    EXPECT_NEAR3(At(constant.GetSurface(0), b.m_vUV[0][0]), At(variable.GetSurface(0), a.m_vUV[0][0]), 1e-9);
    EXPECT_NEAR3(GkVector3d(1, 3, 1), At(variable.GetSurface(0), a.m_vUV[0][0]), 1e-9);
    GkExtent1d const spineInterval = spine->GetNaturalInterval();
    // The section y = 3 lies at 0.3 of a spine of length 10. The expected value is scaled by the
    // curve's own interval, so it holds whatever parameter range Line chooses. For this solver the
    // first law parameter is a position on the spine, not a radius.
    EXPECT_NEAR(spineInterval.GetMin() + 0.3 * spineInterval.GetLength(), a.m_dLawParams[0], 1e-9);

    // The t column of the point rows is zero for a constant law.
    GkTA<double> x(0, nullptr, 5);
    // The unknowns are laid out as the loader reads them: uv on surface 0, uv on surface 1, then
    // the law parameter.
    x[0] = a.m_vUV[0][0].x;
    x[1] = a.m_vUV[0][0].y;
    x[2] = a.m_vUV[1][0].x;
    x[3] = a.m_vUV[1][0].y;
    x[4] = a.m_dLawParams[0];
    GkTA<double> residuals(0, nullptr, 4);
    // Four rows for five unknowns: three rows for the meeting of the centres and one that ties the
    // contacts to the section at the law parameter. The remaining freedom is the movement along
    // the spine.
    GkMatrix jacobian(4, 5);
    unsigned long row = 0, next = 0, columnA = 0, columnB = 0;
    GkSurface* sa = nullptr;
    GkSurface* sb = nullptr;
    int converged = 0;
    EXPECT_EQ(1000, variable.LoadJacobian(row, next, 0, sa, columnA, sb, columnB, x, residuals, &jacobian, converged));
    EXPECT_EQ(1, converged);
    // Rows 0 to 2 are the point rows. Row 3 is left out because the section moves with the law
    // parameter even if the radius does not.
    for (unsigned long k = 0; k < 3; ++k)
        EXPECT_EQ(0.0, jacobian.GetAt(k, 4));
}

TEST_F(FilletSolvers, SurfaceToSurfaceLawFollowsTheGuide)
{
    GkPlane* floor = Floor();
    GkPlane* wall = Wall();
    GkBSplineCurve* guide = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 10, 0));
    curves.emplace_back(guide);
    GkLinearFilletLaw law(0.5, 1.5, nullptr);
    GkVariableRadiusSurfaceSurfaceFS solver(ctx, 1e-9, 0.1, 1e-3, floor, wall, 1.0, 1.0, guide, law, 0);
    int found = 0;
    GkTsectPnt p;
    // The law rises from 0.5 to 1.5 along a guide of length 10. Both seeds are already in the
    // section y = 5, at 2 from the edge; the pairs are swapped because u on the wall is y.
    EXPECT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, 5, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                             GkVector2d(2, 5), GkVector2d(5, 2), found, p));
    ASSERT_EQ(1, found);
    // Radius 1 in the middle of the guide: contacts at 1 from the edge.
    EXPECT_NEAR3(GkVector3d(1, 5, 0), Base(solver, 0, p.m_vUV[0][0]), 1e-8);
    EXPECT_NEAR3(GkVector3d(0, 5, 1), Base(solver, 1, p.m_vUV[1][0]), 1e-8);
}

// A law step that runs into a side of one domain ends on that side with the
// radius of the law where it lands, and the point carries that law
// parameter: the start's radius would put the contacts off the section.
// Past the curve's ends the law and the curve run on. The solver runs along
// the straight edge of the floor and the wall, (0, 0, 0) to (0, 6, 0), with
// the law 0.5 -> 1.5.
void FilletSolvers::ExpectSideCutsLandOnTheirOwnRadius(GkVariableRadiusFS& solver, const GkExtent1d& I)
{
    // The floor runs x, y; the wall y, z: the side y = c is a v-line of the
    // floor's domain and a u-line of the wall's.
    struct Case {
        const char* name;
        double step;
        double y;       // where the side is
        int sideOnWall; // the side cuts the wall's domain (else the floor's)
    };
    // The start is y = 3, where the radius is 0.5 + 3/6 = 1. Steps of 4 and -4 would reach 7 and
    // -1, so the sides at 5 and 1 cut them. Steps of 7 and -7 would reach 10 and -4 and are cut at
    // 8 and -2, outside the curve's range of 0 to 6.
    Case const cases[] = {
        {"floor's domain, forwards", 4.0, 5.0, 0},
        {"wall's domain, forwards", 4.0, 5.0, 1},
        {"floor's domain, backwards", -4.0, 1.0, 0},
        {"wall's domain, backwards", -4.0, 1.0, 1},
        {"floor's domain, past the curve's end", 7.0, 8.0, 0},
        {"wall's domain, before the curve's start", -7.0, -2.0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkVector2d lo(-10, -10), hi(10, 10);
        GkExtent2d domains[2] = {GkExtent2d(lo, hi), GkExtent2d(lo, hi)};
        // The reference picks the one coordinate to move: y is v on the floor and u on the wall,
        // and the upper corner is used for a forward step, the lower one for a backward step.
        double& bound = c.step > 0 ? (c.sideOnWall ? hi.x : hi.y) : (c.sideOnWall ? lo.x : lo.y);
        bound = c.y;
        // The extent is built again from the changed corners, as the array was filled before the
        // bound was moved. The other domain stays at full size, so just one side can cut the step.
        domains[c.sideOnWall] = GkExtent2d(lo, hi);
        int found = 0;
        GkTsectPnt start;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(0, 3, 0), GkVector3d(0, 1, 0), domains[0], domains[1],
                                                 GkVector2d(1, 3), GkVector2d(3, 1), found, start));
        ASSERT_EQ(1, found);
        // The parameters are copied out first because start itself is also passed to
        // ComputePointValues.
        GkVector2d uv[2] = {start.m_vUV[0][0], start.m_vUV[1][0]};
        ASSERT_EQ(1000, solver.ComputePointValues(uv, domains[0], domains[1], 1.0, start, nullptr));
        double step = c.step;
        int clipped = 0, zero = 0;
        GkTsectPnt end;
        ASSERT_EQ(1000, solver.StepSolve(start, step, domains[0], domains[1], found, clipped, zero, end));
        ASSERT_EQ(1, found);
        // The step was shortened but did not shrink to nothing, and the two flags tell these cases
        // apart.
        EXPECT_EQ(1, clipped);
        EXPECT_EQ(0, zero);
        // The law gains 1 over the curve's length of 6, so the radius at y is 0.5 + y/6. At the
        // side y = 5 it is 1.333, past the end at y = 8 it is 1.833, and before the start at y =
        // -2 it is still positive, 0.167.
        double const s = c.y / 6.0;
        double const r = 0.5 + s;
        EXPECT_NEAR(I.GetMin() + s * I.GetLength(), end.m_dLawParams[0], 1e-9);
        // The offsets are the start's again.
        EXPECT_NEAR(1.0, Offset(solver, 0), 1e-12);
        EXPECT_NEAR(1.0, Offset(solver, 1), 1e-12);
        // The contacts are at the point's own radius from the edge, and at
        // that radius both offsets meet in the section's centre.
        EXPECT_NEAR3(GkVector3d(r, c.y, 0), Base(solver, 0, end.m_vUV[0][0]), 1e-9);
        EXPECT_NEAR3(GkVector3d(0, c.y, r), Base(solver, 1, end.m_vUV[1][0]), 1e-9);
        double size = 0.0;
        // StepSolve leaves the offsets at the start's radius, so they have to be set from the end
        // point before the offset surfaces can show its centre.
        EXPECT_EQ(1000, solver.SetupOffsetValues(end, &size));
        EXPECT_NEAR(r, size, 1e-9);
        EXPECT_NEAR3(GkVector3d(r, c.y, r), At(solver.GetSurface(0), end.m_vUV[0][0]), 1e-9);
        EXPECT_NEAR3(GkVector3d(r, c.y, r), At(solver.GetSurface(1), end.m_vUV[1][0]), 1e-9);
    }
}

TEST_F(FilletSolvers, VariableRadiusStepCutAtASideLandsOnItsOwnRadius)
{
    // The length 6 and the law from 0.5 to 1.5 are fixed in the helper's expected values; changing
    // either one here means changing them there.
    GkBSplineCurve* spine = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 6, 0));
    curves.emplace_back(spine);
    GkLinearFilletLaw law(0.5, 1.5, nullptr);
    GkVariableRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, Floor(), Wall(), 1.0, 1.0, spine, law, 0);
    ExpectSideCutsLandOnTheirOwnRadius(solver, spine->GetNaturalInterval());
}

// The same for a radius that follows a guide between the surfaces: the point
// on the side carries the law parameter whose section holds its contacts.
TEST_F(FilletSolvers, SurfaceToSurfaceLawStepCutAtASideLandsOnItsOwnRadius)
{
    GkBSplineCurve* guide = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 6, 0));
    curves.emplace_back(guide);
    GkLinearFilletLaw law(0.5, 1.5, nullptr);
    GkVariableRadiusSurfaceSurfaceFS solver(ctx, 1e-9, 0.1, 1e-3, Floor(), Wall(), 1.0, 1.0, guide, law, 0);
    // The helper takes the solver by its variable-radius base class, so the same six cases run
    // through this class's overrides.
    ExpectSideCutsLandOnTheirOwnRadius(solver, guide->GetNaturalInterval());
}

// With r0 = r1 = r and alpha = 0 the secant's root is the rolling ball.
TEST_F(FilletSolvers, SecantAtZeroAngleHasTheRollingBallRoot)
{
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 4.0)));
    GkEdge* edge = FindEdge(box.get(), GkVector3d(0, 0, 4), GkVector3d(4, 0, 4));
    ASSERT_TRUE(edge);
    GkSecantConstantRadiusFS secant(ctx, 1e-9, 0.1, 1e-3, 1.0, 0.0, edge->GetPrimaryEdgeuse());
    // Both solvers are built on the same edgeuse, so they agree on which face is surface 0 and on
    // its parameters. That is why the ball's solution can be fed to the secant unchanged.
    GkConstantRadiusFS ball(ctx, 1e-9, 0.1, 1e-3, 1.0, edge->GetPrimaryEdgeuse(), nullptr);
    int found = 0;
    GkTsectPnt p;
    GkExtent2d const d0 = ball.GetSurface(0)->GetNaturalUVDomain();
    GkExtent2d const d1 = ball.GetSurface(1)->GetNaturalUVDomain();
    GkVector2d const mid0 = 0.5 * (d0.GetMin() + d0.GetMax());
    GkVector2d const mid1 = 0.5 * (d1.GetMin() + d1.GetMax());
    // The edge runs along x at y = 0, z = 4, so the section through its middle is the plane x = 2
    // and the ball's centre is 1 inside both faces, at (2, 1, 3).
    EXPECT_EQ(1000, ball.PointOnPlaneSolve(GkVector3d(2, 0, 4), GkVector3d(1, 0, 0), d0, d1, mid0, mid1, found, p));
    ASSERT_EQ(1, found);
    EXPECT_NEAR3(GkVector3d(2, 1, 3), At(ball.GetSurface(0), p.m_vUV[0][0]), 1e-9);
    GkTA<double> x(0, nullptr, 4);
    x[0] = p.m_vUV[0][0].x;
    x[1] = p.m_vUV[0][0].y;
    x[2] = p.m_vUV[1][0].x;
    x[3] = p.m_vUV[1][0].y;
    GkTA<double> residuals(0, nullptr, 3);
    unsigned long row = 0, next = 0, columnA = 0, columnB = 0;
    GkSurface* a = nullptr;
    GkSurface* b = nullptr;
    int converged = 0;
    EXPECT_EQ(1000, secant.LoadJacobian(row, next, 0, a, columnA, b, columnB, x, residuals, nullptr, converged));
    EXPECT_EQ(1, converged);
    // The two-arc solver with equal radii cannot form the centre line.
    GkEiffelTowerFS arcs(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, 0.5, edge->GetPrimaryEdgeuse());
    // The loader has advanced row and next; without a reset the second call would start at row 3
    // and write past the three residuals.
    row = next = columnA = columnB = 0;
    a = b = nullptr;
    ReportCapture reports;
    // With equal radii the two arc centres should lie r0 - r1 = 0 apart, so the line through them
    // has no direction. Any failure status will do here, but the flag left at 1 by the secant must
    // be cleared.
    EXPECT_NE(1000, arcs.LoadJacobian(row, next, 0, a, columnA, b, columnB, x, residuals, nullptr, converged));
    EXPECT_EQ(0, converged);
}

// The assisted plane solve starts from the rolling-ball guess and shifts it
// towards the custom section: a secant at angle 0 lands on the rolling ball,
// two arcs of radii 2 and 1 on centres 1 apart in the plane of both normals.
TEST_F(FilletSolvers, AssistedPlaneSolveForCustomSections)
{
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx, 4.0)));
    GkEdge* edge = FindEdge(box.get(), GkVector3d(0, 0, 4), GkVector3d(4, 0, 4));
    ASSERT_TRUE(edge);
    GkSecantConstantRadiusFS secant(ctx, 1e-9, 0.1, 1e-3, 1.0, 0.0, edge->GetPrimaryEdgeuse());
    GkEiffelTowerFS arcs(ctx, 1e-9, 0.1, 1e-3, 2.0, 1.0, 0.7853981633974483, edge->GetPrimaryEdgeuse());
    // Both custom solvers inherit the assisted plane solve, so they are driven through that class
    // while LoadJacobian resolves to their own equations.
    GkConstantRadiusAssistedFS* solvers[2] = {&secant, &arcs};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "secant" : "two arcs");
        GkConstantRadiusAssistedFS& solver = *solvers[k];
        GkExtent2d const d0 = solver.GetSurface(0)->GetNaturalUVDomain();
        GkExtent2d const d1 = solver.GetSurface(1)->GetNaturalUVDomain();
        GkSurface* base0 = static_cast<GkOffsetSurface*>(solver.GetSurface(0))->GetBaseSurface();
        GkSolutionArray feet;
        // The point (2, 0.5, 3.5) lies in the section, 0.5 inside both filleted faces. Its
        // solution on surface 0 gives a seed near the edge without assuming how the face is
        // parametrised.
        ASSERT_EQ(1000, base0->GlobalPointSolve(d0, 3, GkVector3d(2, 0.5, 3.5), 1e-9, nullptr, 1, feet));
        ASSERT_GE(feet.GetSize(), 1ul);
        GkVector2d const uv0(feet[0].m_sStart.m_dParameters[0], feet[0].m_sStart.m_dParameters[1]);
        int found = 0;
        GkTsectPnt p;
        ASSERT_EQ(1000, solver.PointOnPlaneSolve(GkVector3d(2, 0, 4), GkVector3d(1, 0, 0), d0, d1, uv0, uv0, found, p));
        ASSERT_EQ(1, found);
        GkVector3d const O0 = At(solver.GetSurface(0), p.m_vUV[0][0]);
        GkVector3d const O1 = At(solver.GetSurface(1), p.m_vUV[1][0]);
        EXPECT_NEAR(2.0, O0.x, 1e-9);
        if (k == 0) {
            EXPECT_NEAR3(GkVector3d(2, 1, 3), O0, 1e-8);
        } else {
            // Arcs of radii 2 and 1 that touch from inside have their centres 2 - 1 = 1 apart. The
            // two offset surfaces therefore give different points here, unlike for the rolling
            // ball.
            EXPECT_NEAR(1.0, (O0 - O1).Length(), 1e-8);
            EXPECT_NEAR(2.0, O1.x, 1e-8);
        }
        GkTA<double> x(0, nullptr, 4);
        x[0] = p.m_vUV[0][0].x;
        x[1] = p.m_vUV[0][0].y;
        x[2] = p.m_vUV[1][0].x;
        x[3] = p.m_vUV[1][0].y;
        GkTA<double> residuals(0, nullptr, 3);
        unsigned long row = 0, next = 0, columnA = 0, columnB = 0;
        GkSurface* a = nullptr;
        GkSurface* b = nullptr;
        int converged = 0;
        // The found point is put back into the solver's own equations. This catches a plane solve
        // that stops at the rolling-ball guess, which would not satisfy the two-arc section.
        EXPECT_EQ(1000, solver.LoadJacobian(row, next, 0, a, columnA, b, columnB, x, residuals, nullptr, converged));
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(0.0, residuals[r], 1e-8);
    }
}

TEST_F(FilletSolvers, OffsetsDataChangesHandsOwnershipOnce)
{
    GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *Floor(), *Wall(), 1, 1);
    GkFilletSolverOffsetsData data;
    EXPECT_EQ(1000, solver.GetOffsetsData(data));
    // The data hands out the solver's own pointers and the solver goes on owning them; they are
    // kept here to tell the surfaces apart after the swap.
    GkSurface* const s0 = data.m_pSurfaces[0];
    GkSurface* const s1 = data.m_pSurfaces[1];
    // Swapped: both surfaces stay (neither is freed, each freed once later).
    std::swap(data.m_pSurfaces[0], data.m_pSurfaces[1]);
    data.m_dOrientations[0] = -1.0;
    EXPECT_EQ(1000, solver.SetOffsetsData(data));
    EXPECT_EQ(s1, solver.GetSurface(0));
    EXPECT_EQ(s0, solver.GetSurface(1));
    EXPECT_EQ(-1.0, solver.GetOrientation(0));
    // A new surface replaces one; the replaced one is freed.
    GkFilletSolverOffsetsData fresh;
    // Filled from the solver first, so that the slot which is not meant to change hands back the
    // pointer the solver already holds and is kept.
    solver.GetOffsetsData(fresh);
    // The solver takes this surface over with SetOffsetsData, so the test must not free it. Slot 1
    // held s0 until now, and s0 may not be used after the call.
    fresh.m_pSurfaces[1] = new (ctx) GkOffsetSurface(2.0, *Back(), 0);
    EXPECT_EQ(1000, solver.SetOffsetsData(fresh));
    EXPECT_EQ(fresh.m_pSurfaces[1], solver.GetSurface(1));
    EXPECT_EQ(s1, solver.GetSurface(0));
}

TEST_F(FilletSolvers, ZeroingOffsetsNestsAndReloads)
{
    // Different radii and opposite flags give the offsets 1 and -2, so a restore that loses a sign
    // or mixes up the sides is noticed.
    GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, 2.0, *Floor(), *Wall(), 1, 0);
    EXPECT_EQ(1000, solver.SetSurfacesToZeroOffset());
    EXPECT_EQ(0.0, Offset(solver, 0));
    EXPECT_EQ(0.0, Offset(solver, 1));
    // The offsets are already zero at this second call; it must not store those zeros as the
    // values to go back to.
    EXPECT_EQ(1000, solver.SetSurfacesToZeroOffset());
    // One reload undoes both zeroing calls, as the calls are not counted. A further reload changes
    // nothing.
    EXPECT_EQ(1000, solver.ReloadSurfaceOffsets());
    EXPECT_EQ(1.0, Offset(solver, 0));
    EXPECT_EQ(-2.0, Offset(solver, 1));
    EXPECT_EQ(1000, solver.ReloadSurfaceOffsets());
    EXPECT_EQ(1.0, Offset(solver, 0));
}

TEST_F(FilletSolvers, TracingDomainsWiden)
{
    GkPlane* floor = Floor();
    GkExtent2d d(GkVector2d(0, 0), GkVector2d(1, 2));
    // The domain is widened in place, at both ends, by the factor times its size in that
    // direction: width 1 gains 0.5 on each side and height 2 gains 1, giving -0.5 to 1.5 and -1 to
    // 3.
    GkFilletSolver::SetupOffsetExtension(floor, d, 0.5);
    EXPECT_EQ(-0.5, d.GetMin().x);
    EXPECT_EQ(-1.0, d.GetMin().y);
    EXPECT_EQ(1.5, d.GetMax().x);
    EXPECT_EQ(3.0, d.GetMax().y);
    GkExtent2d e(GkVector2d(0, 0), GkVector2d(1, 1));
    GkFilletSolver::SetupOffsetExtension(floor, e, 0.0);
    EXPECT_EQ(0.0, e.GetMin().x);
    EXPECT_EQ(1.0, e.GetMax().y);
}

// Inside a scope a widening asked again for the same surface, domain and
// factor is the one worked out first, to the bit; another factor or domain is
// worked out for itself. The cylinder closes around its axis, so only its
// other direction widens.
TEST_F(FilletSolvers, TracingDomainsWidenAlikeInsideAScope)
{
    GkCylinder* made = nullptr;
    ASSERT_EQ(1000, GkCylinder::CreateCanonical(ctx, GkAxis2Placement(), 1.0, made));
    surfaces.emplace_back(made);
    GkPlane* floor = Floor();
    GkExtent2d const natural = made->GetNaturalUVDomain();
    GkExtent2d const square(GkVector2d(0, 0), GkVector2d(1, 2));
    struct Ask {
        GkSurface* surface;
        GkExtent2d domain;
        double factor;
    };
    // Compared with its neighbour, each request changes one thing: the factor, then the domain
    // (and the factor back), then the surface. The last two share domain and factor, so a lookup
    // that ignored the surface would return the cylinder's result for the plane.
    Ask const asks[] = {{made, natural, 0.5}, {made, natural, 0.2}, {made, square, 0.5}, {floor, square, 0.5}};
    // Works on a copy, because the widening overwrites the domain it is given and the requests are
    // used again.
    auto widen = [](const Ask& ask) {
        GkExtent2d d = ask.domain;
        GkFilletSolver::SetupOffsetExtension(ask.surface, d, ask.factor);
        return d;
    };
    // Worked out before the scope exists, so these values cannot come from anything the scope
    // remembers.
    std::vector<GkExtent2d> expected;
    for (const Ask& ask : asks)
        expected.push_back(widen(ask));
    // Which parameter runs around the axis is asked, not assumed; the assertion after it rejects
    // the case where neither does.
    int const periodic = made->IsPeriodic(natural, 0) ? 0 : 1;
    ASSERT_TRUE(made->IsPeriodic(natural, periodic));
    EXPECT_EQ(periodic ? natural.GetMin().y : natural.GetMin().x,
              periodic ? expected[0].GetMin().y : expected[0].GetMin().x);
    // A larger factor reaches further down, so the lower bound for 0.5 lies below the one for 0.2.
    EXPECT_LT(periodic ? expected[0].GetMin().x : expected[0].GetMin().y,
              periodic ? expected[1].GetMin().x : expected[1].GetMin().y);

    // The scope lasts to the end of the test. The first round works the domains out inside it, and
    // the second asks for the same ones again.
    GkWidenedDomains scope;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < expected.size(); ++i) {
            GkExtent2d const got = widen(asks[i]);
            // The bytes are compared because equality of doubles would let 0.0 pass for -0.0, and
            // the promise is the same value to the bit.
            EXPECT_EQ(0, std::memcmp(&got.m_vMin.x, &expected[i].m_vMin.x, sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&got.m_vMin.y, &expected[i].m_vMin.y, sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&got.m_vMax.x, &expected[i].m_vMax.x, sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&got.m_vMax.y, &expected[i].m_vMax.y, sizeof(double)));
        }
}

TEST_F(FilletSolvers, RailFaceQueries)
{
    std::unique_ptr<GkBrep> box(BuildBrep(ctx, UnitBoxSpec(ctx)));
    GkEdge* edge = FindEdge(box.get(), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    ASSERT_TRUE(edge);
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    GkConstantRadiusFS solver(ctx, 1e-6, 0.1, 1e-3, 0.2, use, nullptr);
    // The rail index follows the edgeuses: 0 is the face of the given use, 1 the face of its
    // radial partner.
    EXPECT_EQ(0ul, solver.FindIndexOfRailOnFace(use->GetFace()));
    EXPECT_EQ(1ul, solver.FindIndexOfRailOnFace(use->GetRadial()->GetFace()));
    // This edge lies diagonally opposite the filleted one. It joins the back and the bottom, while
    // the fillet runs between the top and the front.
    GkEdge* far = FindEdge(box.get(), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    ASSERT_TRUE(far);
    GkFace* other = far->GetPrimaryEdgeuse()->GetFace();
    if (other == use->GetFace() || other == use->GetRadial()->GetFace())
        other = far->GetPrimaryEdgeuse()->GetRadial()->GetFace();
    // This number means that no rail lies on the face. It is not a usable index, so callers have
    // to compare before they look up a rail with it.
    EXPECT_EQ(99999999ul, solver.FindIndexOfRailOnFace(other));
    GkVertex* v0 = solver.GetVertex(0);
    GkVertex* v1 = solver.GetVertex(1);
    ASSERT_TRUE(v0 && v1);
    EXPECT_EQ(edge->GetStartVertex(), v0);
    EXPECT_NE(v0, v1);
}

TEST_F(FilletSolvers, BaseCurveExtendsPastItsEnds)
{
    GkBSplineCurve* curve = nullptr;
    GkTA<GkVector3d> poles(0, nullptr, 0);
    poles.Add(GkVector3d(0, 0, 0));
    poles.Add(GkVector3d(1, 1, 0));
    poles.Add(GkVector3d(2, 0, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 2, poles, nullptr, 0, curve));
    curves.emplace_back(curve);
    GkExtent1d const I = curve->GetNaturalInterval();
    GkLinearFilletLaw law(0.2, 0.4, nullptr);
    GkVariableRadiusFS solver(ctx, 1e-6, 0.1, 1e-3, Floor(), Wall(), 1.0, 1.0, curve, law, 0);
    GkVector3d v[2];
    // An overshoot of 1e-13 counts as being on the end: the end point comes back and no extended
    // curve is made.
    EXPECT_EQ(1000, solver.EvaluateBaseCurve(I.GetMax() + 1e-13, 1, v));
    EXPECT_EQ(nullptr, solver.GetExtendedBaseCurve());
    EXPECT_NEAR3(GkVector3d(2, 0, 0), v[0], 1e-12);
    // A tenth of the length past the end is a real overshoot, so the extended curve is made at
    // this first need.
    EXPECT_EQ(1000, solver.EvaluateBaseCurve(I.GetMax() + 0.1 * I.GetLength(), 1, v));
    GkBSplineCurve* extended = solver.GetExtendedBaseCurve();
    ASSERT_TRUE(extended);
    // Half as far out lies within the extension already made. It is used again, so the pointer
    // fetched above stays the same.
    EXPECT_EQ(1000, solver.EvaluateBaseCurve(I.GetMax() + 0.05 * I.GetLength(), 1, v));
    EXPECT_EQ(extended, solver.GetExtendedBaseCurve());
    double radius = 0.0;
    EXPECT_EQ(1000, solver.GetFilletRadius(I.GetMax(), radius));
    EXPECT_NEAR(0.4, radius, 1e-12);
}

TEST_F(FilletSolvers, LawFailureIsAStatusNotARadius)
{
    GkFilletLaw law; // the base law cannot evaluate
    GkBSplineCurve* spine = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 10, 0));
    curves.emplace_back(spine);
    ReportCapture reports;
    GkVariableRadiusFS solver(ctx, 1e-6, 0.1, 1e-3, Floor(), Wall(), 1.0, 1.0, spine, law, 0);
    // A value that no law here yields, so any write to radius on failure shows.
    double radius = 7.0;
    // Drops whatever the constructor has reported, leaving the count to GetFilletRadius alone.
    reports.Clear();
    EXPECT_EQ(1001, solver.GetFilletRadius(0.5, radius));
    EXPECT_EQ(7.0, radius);
    EXPECT_GE(reports.Count(1001), 1);
}

// Between two surfaces: parallel seeds are refused silently (the caller
// tries elsewhere); seeds with no spine near them fail with a report instead
// of an empty success; surfaces without faces cannot carry rails.
TEST_F(FilletSolvers, SurfaceFilletFromSeeds)
{
    GkPlane* floor = Floor();
    GkPlane* high = MakePlane(GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    // This wall covers z from 40 to 60. A ball of radius 1 on the floor has its centre at z = 1
    // and cannot touch it, though the two planes are not parallel.
    GkPlane* farWall = MakePlane(GkVector3d(0, 0, 50), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    struct Row {
        char const* what;
        GkSurface* other;
        long status;
        long reported;
    };
    // A 0 in the last column means that nothing may be reported. In the third row the planes do
    // meet and a spine exists, but the solver was made from bare surfaces and has no faces to put
    // rails on.
    Row const rows[] = {
        {"parallel", high, 1001, 0},
        {"no spine", farWall, 1001, 1001},
        {"no faces", Wall(), 1006, 1006},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        GkConstantRadiusFS solver(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *floor, *row.other, 1, 1);
        ReportCapture reports;
        EXPECT_EQ(row.status, solver.CalcSurfaceFilletGeom(GkVector2d(2, 3), GkVector2d(3, 2), (GkBoundaryTrimmingType)1));
        if (row.reported)
            EXPECT_GE(reports.Count(row.reported), 1);
        else
            EXPECT_TRUE(reports.codes.empty());
        // A failed calculation leaves no rail behind in the geometry that the solver has held
        // since construction.
        EXPECT_EQ(nullptr, solver.GetFirstFilletGeom()->GetRail(0));
        // The offsets are back at the radius on all three failing paths, so another pair of seeds
        // can be tried on the same solver.
        EXPECT_EQ(1.0, Offset(solver, 0));
        EXPECT_EQ(1.0, Offset(solver, 1));
    }
}

// The two-arc generator on parallel straight rails: a ruled surface whose
// sections run from rail 0 on an arc of r0 about the first centre, then on
// an arc of r1 about the second, to rail 1. Equal radii (one centre) give the
// rolling ball's single arc.
TEST_F(FilletSolvers, TwoArcSectionsBetweenStraightRails)
{
    double const s = std::sqrt(0.5);
    struct Row {
        char const* what;
        double r0, r1;
        GkVector3d c0, c1;
    };
    // In the first row the centres are (1.707, 0, 2) and (1, 0, 1.293), which lie r0 - r1 = 1
    // apart. The arcs therefore touch where the line through both centres meets them, at (0.293,
    // 0, 0.586), and pass into each other without a kink.
    Row const rows[] = {
        {"two arcs", 2.0, 1.0, GkVector3d(1 + s, 0, 2), GkVector3d(1, 0, 2 - s)},
        {"equal radii", 1.0, 1.0, GkVector3d(1, 0, 1), GkVector3d(1, 0, 1)},
    };
    // The generator needs a solver as an argument, but this one's radius of 1 does not describe
    // the rows; the radii follow from the rails and the centres given in the points.
    GkFilletSolver* any = new (ctx) GkConstantRadiusFS(ctx, 1e-9, 0.1, 1e-3, 1.0, 1.0, *Floor(), *Wall(), 1, 1);
    std::unique_ptr<GkFilletSolver> solver(any);
    GkEiffelTowerCrossSectionFSG generator;
    EXPECT_EQ(0, generator.GetFilletSurfaceGeneratorType());
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        // T0 lies r0 below the first centre and T1 lies r1 to the left of the second: for the
        // first row (1.707, 0, 0) and (0, 0, 1.293).
        GkVector3d const T0(row.c0.x, 0, 0), T1(0, 0, row.c1.z), along(0, 2, 0);
        GkBSplineCurve* rail0 = Line(ctx, T0, T0 + along);
        GkBSplineCurve* rail1 = Line(ctx, T1, T1 + along);
        curves.emplace_back(rail0);
        curves.emplace_back(rail1);
        GkTsectPnt a, b;
        // The generator reads the arc centres from the points, the first index being the side.
        // There is one point for each end of the rails, the second one shifted along them.
        a.m_vDerivs[0][0][0] = row.c0;
        a.m_vDerivs[1][0][0] = row.c1;
        b.m_vDerivs[0][0][0] = row.c0 + along;
        b.m_vDerivs[1][0][0] = row.c1 + along;
        GkTA<GkTsectPnt*> points(0, nullptr, 0);
        points.Add(&a);
        points.Add(&b);
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(1000, generator.CreateSurface(*solver, nullptr, rail0, rail1, points, nullptr, nullptr, nullptr,
                                                nullptr, surface));
        ASSERT_TRUE(surface);
        // The created surface belongs to the caller, so it is taken over here and freed at the end
        // of the row.
        std::unique_ptr<GkSurface> owned(surface);
        GkExtent2d const D = surface->GetNaturalUVDomain();
        EXPECT_NEAR3(T0, At(surface, D.GetMin()), 1e-9);
        EXPECT_NEAR3(T1 + along, At(surface, D.GetMax()), 1e-9);
        for (int k = 0; k <= 8; ++k)
            for (int j = 0; j <= 2; ++j) {
                GkVector3d const p =
                    At(surface, GkVector2d(D.GetMin().x + D.GetSize().x * j / 2.0, D.GetMin().y + D.GetSize().y * k / 8.0));
                // The centres are moved to the y of the sampled point, so the distances are
                // measured within its own section.
                GkVector3d const q0(row.c0.x, p.y, row.c0.z), q1(row.c1.x, p.y, row.c1.z);
                double const e0 = std::fabs((p - q0).Length() - row.r0);
                double const e1 = std::fabs((p - q1).Length() - row.r1);
                // A point lies on one arc or the other, so the smaller of the two deviations has
                // to vanish.
                EXPECT_LT(std::min(e0, e1), 1e-9);
            }
    }
    // Rails whose knots do not match the points: refused before any section.
    GkTsectPnt only;
    GkTA<GkTsectPnt*> one(0, nullptr, 0);
    one.Add(&only);
    GkBSplineSurface* none = nullptr;
    ReportCapture reports;
    // The rails of the first row are still owned by the fixture as its first two curves. They have
    // two ends but are given one point, so the call is refused, with one report and no surface.
    EXPECT_EQ(1001, generator.CreateSurface(*solver, nullptr, static_cast<GkBSplineCurve*>(curves[0].get()),
                                            static_cast<GkBSplineCurve*>(curves[1].get()), one, nullptr, nullptr,
                                            nullptr, nullptr, none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1, reports.Count(1001));
}

// Each edgeuse constructor given no edgeuse: 1001 reported, no surfaces, and
// every solve answers 1001 without touching anything.
TEST_F(FilletSolvers, BadInputTable)
{
    GkLinearFilletLaw law(1.0, 1.0, nullptr);
    struct Row {
        char const* what;
        std::function<GkFilletSolver*()> make;
    };
    // The solvers are made by functions so that each one is constructed inside its own row, with a
    // capture already listening. The law is held by reference and has to outlive this table.
    std::vector<Row> rows = {
        {"constant radius", [&] { return new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 1.0, nullptr, nullptr); }},
        {"assisted", [&] { return new (ctx) GkConstantRadiusAssistedFS(ctx, 1e-6, 0.1, 1e-3, 1.0, 1.0, nullptr); }},
        {"two arcs", [&] { return new (ctx) GkEiffelTowerFS(ctx, 1e-6, 0.1, 1e-3, 1.0, 0.5, 0.3, nullptr); }},
        {"secant", [&] { return new (ctx) GkSecantConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 1.0, 0.3, nullptr); }},
        {"constant distance", [&] { return new (ctx) GkConstantDistanceFS(ctx, 1e-6, 0.1, 1e-3, 1.0, nullptr); }},
        {"variable radius",
         [&] { return new (ctx) GkVariableRadiusFS(ctx, 1e-6, 0.1, 1e-3, 1.0, nullptr, law, 0); }},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        ReportCapture reports;
        std::unique_ptr<GkFilletSolver> solver(row.make());
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_EQ(1ul, reports.codes.size());
        EXPECT_EQ(nullptr, solver->GetSurface(0));
        EXPECT_EQ(nullptr, solver->GetSurface(1));
        EXPECT_EQ(nullptr, solver->GetEdgeuse(0));
        reports.Clear();
        // Starts at 1 so that the clearing on failure can be seen; a caller that looks at found
        // alone must not take the point for a solution.
        int found = 1;
        GkTsectPnt point;
        // A marker that a failed solve has to leave as it is. It is checked after this solve and
        // once more at the end of the row.
        point.m_vUV[0][0] = GkVector2d(9, 9);
        EXPECT_EQ(1001, solver->PointOnPlaneSolve(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), Domain(), Domain(),
                                                  GkVector2d(0, 0), GkVector2d(0, 0), found, point));
        EXPECT_EQ(0, found);
        EXPECT_EQ(9.0, point.m_vUV[0][0].x);
        GkTA<double> x(0, nullptr, 6);
        GkTA<double> residuals(0, nullptr, 6);
        unsigned long row0 = 0, next = 0, columnA = 0, columnB = 0;
        GkSurface* a = nullptr;
        GkSurface* b = nullptr;
        int converged = 1;
        EXPECT_EQ(1001, solver->LoadJacobian(row0, next, 0, a, columnA, b, columnB, x, residuals, nullptr,
                                             converged));
        // The row counter stays put on failure, so a caller that stacks several solvers does not
        // count equations that were never written.
        EXPECT_EQ(0ul, row0);
        EXPECT_EQ(1001, solver->SetExtensionFlags());
        EXPECT_EQ(nullptr, solver->GetVertex(0));
        GkTsectPnt other;
        found = 1;
        // The solver is its own partner here, which makes both sides of the rail-to-rail solve
        // lack their surfaces.
        EXPECT_EQ(1001, solver->RailRailIntersect(GkVector2d(0, 0), 0, solver.get(), 1, found, point, other));
        EXPECT_EQ(0, found);
        found = 1;
        double t = 5.0;
        EXPECT_EQ(1001, solver->RailEdgeuseIntersect(0, nullptr, 0.0, found, point, t));
        EXPECT_EQ(0, found);
        EXPECT_EQ(5.0, t);
        EXPECT_EQ(1001, solver->CalcFilletGeom());
        // The seeded calculation answers 1006 here, as it does for surfaces without faces, while
        // the other calls answer 1001.
        EXPECT_EQ(1006, solver->CalcSurfaceFilletGeom(GkVector2d(0, 0), GkVector2d(0, 0), (GkBoundaryTrimmingType)1));
        EXPECT_EQ(9.0, point.m_vUV[0][0].x);
    }
}

} // namespace
