// The small operations of the fillet geometry: UV noise, seam sides, mate
// points off a surface's domain, step-off seeds, and the interpolants
// between two end points.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkFilletGeomInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletStandardSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

// Calls the free helper functions of the fillet geometry directly, without an executive, and
// compares their results with values that can be worked out by hand. Several helpers change their
// arguments in place, such as a UV point or a pair of tangents, so the tests check those as well
// as the returned status, where 1000 means success. Tests that need geometry create their own
// context first and build surfaces, sheets or boxes in it. Objects that refer to a model are
// released before that model.
TEST(FilletUtilities, NoiseSnapsToThreeDecimalsOnly)
{
    struct Row {
        double in, out;
    };
    // The first two values are about 1e-13 from a three-decimal number and must land on it
    // exactly. 0.1234 is 0.0004 from 0.123, which is a real digit and not noise, so it stays.
    Row const rows[] = {{0.5000000000001, 0.5}, {2.9999999999999, 3.0}, {0.1234, 0.1234}};
    for (Row const& row : rows) {
        GkVector2d uv(row.in, row.in);
        my_cleanup_noise(uv);
        EXPECT_EQ(row.out, uv.x) << row.in;
        EXPECT_EQ(row.out, uv.y) << row.in;
    }
}

TEST(FilletUtilities, ASeamPointTakesTheSideTheDirectionLeadsInto)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                              GkVector3d(0, 1, 0), 1.0, 0.0, 360.0, 2.0, 0, 0, 0));
    GkExtent2d const d = cylinder->GetNaturalUVDomain();
    ASSERT_EQ(1, cylinder->IsClosed(d, 0, nullptr));
    double const mid = 0.5 * (d.GetMin().y + d.GetMax().y);
    GkVector3d point, su, sv;
    // The derivative su at the seam points towards growing u. Its sign is flipped per row to
    // approach the seam from either side.
    ASSERT_EQ(1000, cylinder->Evaluate1stDerivatives(GkVector2d(d.GetMin().x, mid), 0, 0, point, su, sv));
    struct Row {
        double u;
        double sign;
        double expected;
    };
    // Near the seam the direction decides, not the side the point came from: towards growing u
    // gives the minimum, towards falling u the maximum. In the last row the point is 0.5 inside
    // the domain, so it must not move at all.
    Row const rows[] = {{d.GetMin().x + 1e-7, 1.0, d.GetMin().x},
                        {d.GetMin().x + 1e-7, -1.0, d.GetMax().x},
                        {d.GetMax().x - 1e-7, -1.0, d.GetMax().x},
                        {d.GetMax().x - 1e-7, 1.0, d.GetMin().x},
                        {d.GetMin().x + 0.5, -1.0, d.GetMin().x + 0.5}};
    for (Row const& row : rows) {
        GkVector2d uv(row.u, mid);
        ASSERT_EQ(1000, my_adjust_uv_on_seam(*cylinder, row.sign * su, uv));
        EXPECT_EQ(row.expected, uv.x) << row.u << " " << row.sign;
        EXPECT_EQ(mid, uv.y);
    }
}

TEST(FilletUtilities, MatesAreEvaluatedOnTheirFacesSurface)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* sheet = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, sheet);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkFace* face = faces[0];
    GkExtent2d const d = face->GetSurface()->GetNaturalUVDomain();
    GkVector3d p, q;
    ASSERT_EQ(1000, my_evaluate_mate(face, d.GetMin(), p));
    ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(d.GetMin(), q));
    // Exact equality is meant: the helper must do the same evaluation as the face's own surface,
    // not an approximation of it.
    EXPECT_EQ(0.0, (p - q).Length());
    ReportCapture capture;
    EXPECT_EQ(1006, my_evaluate_mate(nullptr, GkVector2d(0, 0), p));
    EXPECT_EQ(1, capture.Count(1006));
    delete sheet;
}

TEST(FilletUtilities, InterpolantsBetweenTwoEnds)
{
    GkContext ctx{1000, 200, 200, 200};
    // A convex quarter turn: the exact arc, middle weight cos 45 degrees.
    GkVector3d t0(2, 0, 0), t1(0, 3, 0);
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, my_interpolate_two_endpnts_2d(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), t0, t1, curve));
    // The tangents came in with lengths 2 and 3 and are normalized in place, so only their
    // directions matter for the arc.
    EXPECT_NEAR(1.0, t0.Length(), 1e-15);
    EXPECT_NEAR(1.0, t1.Length(), 1e-15);
    GkExtent1d range = curve->GetNaturalInterval();
    for (int i = 0; i <= 8; ++i) {
        GkVector3d p;
        ASSERT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, p));
        // The arc leaves (0, 0) along x and reaches (1, 1) along y, so its centre is (0, 1) and
        // its radius 1.
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y - 1.0), 1e-12);
    }
    delete curve;
    // Along the chord: a line.
    t0 = GkVector3d(1, 1, 0);
    t1 = GkVector3d(2, 2, 0);
    ASSERT_EQ(1000, my_interpolate_two_endpnts_2d(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), t0, t1, curve));
    EXPECT_EQ(1u, curve->GetDegree());
    delete curve;
    // Parallel tangents across the chord (an S): the cubic, tangents d/2.
    t0 = GkVector3d(1, 0, 0);
    t1 = GkVector3d(1, 0, 0);
    // The chord (3, 4) has length 5, so both tangents are rescaled to 5 / 2 = 2.5.
    ASSERT_EQ(1000, my_interpolate_two_endpnts_2d(ctx, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), t0, t1, curve));
    EXPECT_EQ(3u, curve->GetDegree());
    EXPECT_NEAR(2.5, t0.Length(), 1e-12);
    EXPECT_NEAR(2.5, t1.Length(), 1e-12);
    range = curve->GetNaturalInterval();
    GkVector3d d0[2], d1[2];
    ASSERT_EQ(1000, curve->Evaluate(range.GetMin(), 1, 0, d0));
    ASSERT_EQ(1000, curve->Evaluate(range.GetMax(), 1, 1, d1));
    EXPECT_LT((d1[0] - GkVector3d(3, 4, 0)).Length(), 1e-12);
    EXPECT_NEAR(0.0, d0[1].y, 1e-12);
    EXPECT_NEAR(0.0, d1[1].y, 1e-12);
    delete curve;
    // A zero tangent is refused.
    ReportCapture capture;
    t0 = GkVector3d(0, 0, 0);
    EXPECT_EQ(1007, my_interpolate_two_endpnts_2d(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), t0, t1, curve));
    // The variable still held the address of the deleted cubic, so null shows that a refusal
    // clears the output.
    EXPECT_EQ(nullptr, curve);
}

TEST(FilletUtilities, StepOffSeedsLieOnBothFacesOfTheEdge)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    GkEdge* edge = edges[0];
    std::unique_ptr<GkConstantRadiusFS> solver(
        new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.25, edge->GetPrimaryEdgeuse(), nullptr));
    double const t = edge->GetInterval().GetMin() + 0.5 * edge->GetInterval().GetLength();
    GkVector3d onEdge;
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(t, onEdge));
    for (double distance : {0.25, -0.25}) {
        GkVector2d uv[2];
        // uv[0] and uv[1] belong to the faces of the solver's edge uses 0 and 1. Either sign of
        // the distance must land 0.25 from the edge point.
        ASSERT_EQ(1000, my_find_stepoff_uv(*solver, t, distance, uv));
        for (unsigned long i = 0; i < 2; ++i) {
            GkFace* face = solver->GetEdgeuse(i)->GetFace();
            GkVector3d p;
            ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(uv[i], p));
            EXPECT_NEAR(0.25, (p - onEdge).Length(), 1e-6) << i;
        }
    }
    // The solver was built on an edge use of the box, so it goes first; left to the end of the
    // scope it would outlive the box.
    solver.reset();
    delete box;
}

TEST(FilletUtilities, FeetAreFoundWithAGrowingTolerance)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* saddle = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                               GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.2);
    GkSolutionArray solutions(0, nullptr);
    // With only the last height at 0.2, the surface's height at the middle is 0.2 * 0.5 * 0.5 =
    // 0.05. The point therefore lies on the surface, and its foot is at (0.5, 0.5).
    ASSERT_EQ(1000, my_surface_drop_point(*saddle, GkVector3d(0.5, 0.5, 0.05), 1e-6, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    EXPECT_NEAR(0.5, solutions[0].m_sStart[0], 1e-6);
    EXPECT_NEAR(0.5, solutions[0].m_sStart[1], 1e-6);
    delete saddle;
}

} // namespace
