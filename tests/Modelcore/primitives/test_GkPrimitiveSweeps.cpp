// Linear, rotational and swung sweeps of the primitive builder.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSolveBudget.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace gktest;

namespace {

double const pi = 3.141592653589793;

class PrimitiveSweeps : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> brep;
    void SetUp() override
    {
        brep.reset(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
    }

    // The closed polygon through the points, as line curves.
    GkTA<GkCurve*> Polygon(std::vector<GkVector3d> const& points)
    {
        GkTA<GkCurve*> curves(ctx);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GkLine* line = nullptr;
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, points[i], points[(i + 1) % points.size()], line));
            curves.Add(line);
        }
        return curves;
    }
    // The unit square at x0 in the xz plane: [x0, x0 + 1] x [0, 1].
    GkTA<GkCurve*> SquareXZ(double x0)
    {
        return Polygon({GkVector3d(x0, 0, 0), GkVector3d(x0 + 1, 0, 0), GkVector3d(x0 + 1, 0, 1),
                        GkVector3d(x0, 0, 1)});
    }
    GkTA<GkCurve*> SquareXY()
    {
        return Polygon({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)});
    }
    static void Free(GkTA<GkCurve*>& curves)
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i] && !curves[i]->GetOwner())
                delete curves[i];
    }
};

TEST_F(PrimitiveSweeps, SquareSweptLinearly)
{
    struct Case {
        char const* name;
        int solid;
        unsigned long repetitions;
        long status;
        unsigned long faces;
    } const cases[] = {
        {"solid", 1, 1, 1000, 6},
        {"sheet", 0, 1, 1000, 4},
        {"solid twice", 1, 2, 1001, 0},
        {"sheet twice", 0, 2, 1000, 8},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves = SquareXY();
        ReportCapture capture;
        EXPECT_EQ(c.status, builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 2.0, c.repetitions, c.solid))
            << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(c.faces, CountsOf(*brep).faces) << c.name;
        if (c.solid && c.status == 1000)
            ExpectClosedSolid(*brep, 2.0, 1e-9, c.name);
        if (c.status != 1000)
            Free(curves);
    }
}

// One line bounds no face: a sheet whatever the solid switch says.
TEST_F(PrimitiveSweeps, OpenProfileSweepsIntoASheet)
{
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkCurve*> curves(ctx);
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line));
    curves.Add(line);
    ASSERT_EQ(1000, builder.CreateLinearSweep(curves, GkVector3d(0, 1, 0), 3.0, 1, 1));
    EXPECT_EQ(1u, CountsOf(*brep).faces);
    EXPECT_EQ(0, brep->GetEditInProgress());
}

TEST_F(PrimitiveSweeps, FacesSweptLinearly)
{
    std::unique_ptr<GkBrep> sheet(GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 1, 2, GkAxis2Placement()));
    GkPrimitiveCreation builder(sheet->GetInfiniteRegion(), 3);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    ASSERT_EQ(1000, builder.CreateLinearSweep(faces, GkVector3d(0, 0, -1), 3.0, 1, 1));
    ExpectClosedSolid(*sheet, 6.0, 1e-9, "faces");
    EXPECT_EQ(std::make_pair(3L, -100001L), TagOf(faces[0]));
    GkTA<GkFace*> none(ctx);
    EXPECT_EQ(1001, builder.CreateLinearSweep(none, GkVector3d(0, 0, 1), 1.0, 1, 1));
}

// Every edge of the profile is tagged once with its place in the profile,
// however many edges it has: a regular polygon swept into a sheet.
TEST_F(PrimitiveSweeps, EachProfileEdgeTaggedOnce)
{
    for (int sides : {3, 31, 32, 33, 64}) {
        std::string const name = std::to_string(sides) + " sides";
        SetUp();
        std::vector<GkVector3d> corners;
        for (int i = 0; i < sides; ++i)
            corners.emplace_back(std::cos(2.0 * pi * i / sides), std::sin(2.0 * pi * i / sides), 0.0);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 7);
        GkTA<GkCurve*> curves = Polygon(corners);
        ASSERT_EQ(1000, builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 1.0, 1, 0)) << name;
        EXPECT_EQ((unsigned long)sides, CountsOf(*brep).faces) << name;
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        std::vector<int> seen(sides + 1, 0);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            auto const tag = TagOf(edges[i]);
            if (tag.first == 7 && tag.second >= 1 && tag.second <= sides)
                ++seen[tag.second];
        }
        for (int k = 1; k <= sides; ++k)
            EXPECT_EQ(1, seen[k]) << name << ", edge " << k;
    }
}

TEST_F(PrimitiveSweeps, SquareTurnedAboutZ)
{
    struct Case {
        char const* name;
        double x0, angle;
        int solid;
        long status;
        unsigned long faces;
        double volume, area; // Pappus: the square's sides turned, and the ends of a part turn
    } const cases[] = {
        {"quarter", 1.0, 90.0, 1, 1000, 6, 0.75 * pi, 3.0 * pi + 2.0},
        {"full sheet", 1.0, 360.0, 0, 1000, 4, 3.0 * pi, 12.0 * pi},
        {"edge on the axis", 0.0, 360.0, 0, 1000, 3, pi, 4.0 * pi},
        {"full solid", 1.0, 360.0, 1, 1000, 4, 3.0 * pi, 12.0 * pi},
        {"edge on the axis, solid", 0.0, 360.0, 1, 1000, 3, pi, 4.0 * pi},
        {"straddling", -0.5, 90.0, 1, 1025, 0, 0.0, 0.0},
        // The axis crosses the square's bounding sphere but not the square.
        {"near the axis", 0.2, 90.0, 1, 1000, 6, 0.35 * pi, 1.4 * pi + 2.0},
        // Clear of the axis, on its other side.
        {"other side", -1.5, 90.0, 1, 1000, 6, 0.5 * pi, 2.0 * pi + 2.0},
        // An edge on the axis and the square to either side of it: the axis
        // runs along the square's boundary only.
        {"edge on the axis, part turn", 0.0, 90.0, 1, 1000, 5, 0.25 * pi, pi + 2.0},
        {"edge on the axis, other side", -1.0, 90.0, 1, 1000, 5, 0.25 * pi, pi + 2.0},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves = SquareXZ(c.x0);
        ReportCapture capture;
        EXPECT_EQ(c.status, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), c.angle,
                                                          1, c.solid))
            << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(c.faces, CountsOf(*brep).faces) << c.name;
        if (c.status != 1000)
            continue;
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        EXPECT_EQ(0u, lamina.GetSize()) << c.name;
        EXPECT_NEAR(c.volume, std::fabs(VolumeOf(*brep)), 1e-3) << c.name;
        // Planes, cylinders and annuli, exact: so are the integrated answers.
        PreciseMeasure const m = PreciseOf(*brep);
        EXPECT_NEAR(c.volume, m.volume, 1e-12 * c.volume) << c.name;
        EXPECT_NEAR(c.area, m.area, 1e-12 * c.area) << c.name;
        ExpectWatertight(*brep, 1e-3, c.volume, 1e-2, c.name);
    }
}

// Profiles touching the axis turned a full turn, asked for a solid: the
// profile face must not stay inside, and what touches the axis closes up
// (no face from the edge on the axis, no arc from a vertex on it).
TEST_F(PrimitiveSweeps, FullTurnOfProfilesTouchingTheAxis)
{
    double const r2 = std::sqrt(2.0);
    struct Case {
        char const* name;
        std::vector<GkVector3d> profile; // in the xz plane, turned about z
        int solid;
        unsigned long faces, edges, vertices;
        double volume, area, radius; // radius: what the mesh checks are scaled to
    } const cases[] = {
        // radius 2, height 2: discs and a cylinder.
        {"square, side on the axis", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, 1, 3, 3, 2, 8.0 * pi, 16.0 * pi, 2.0},
        {"square, side on the axis, sheet", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, 0, 3, 3, 2, 8.0 * pi,
         16.0 * pi, 2.0},
        // A cone of radius 1, height 1: a disc and a cone ending in an apex.
        {"triangle, leg on the axis", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 1, 2, 2, 2, pi / 3.0, pi + r2 * pi, 0.2},
        // A cylinder less the cone standing on the one vertex on the axis,
        // which stays as the apex at the end of the cone's seam.
        {"triangle, vertex on the axis", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 1, 3, 4, 3, 2.0 * pi / 3.0,
         3.0 * pi + r2 * pi, 0.2},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // Spline lines, as the builder's own solids of revolution use.
        GkTA<GkCurve*> curves(ctx);
        for (std::size_t i = 0; i < c.profile.size(); ++i) {
            GkBSplineCurve* line = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, c.profile[i],
                                                              c.profile[(i + 1) % c.profile.size()], line, 1));
            curves.Add(line);
        }
        ReportCapture capture;
        ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1,
                                                      c.solid))
            << c.name;
        SweepCounts const n = CountsOf(*brep);
        EXPECT_EQ(c.faces, n.faces) << c.name;
        EXPECT_EQ(c.edges, n.edges) << c.name;
        EXPECT_EQ(c.vertices, n.vertices) << c.name;
        ExpectClosedRoundSolid(*brep, 0, c.volume, c.radius, c.name);
        PreciseMeasure const m = PreciseOf(*brep);
        EXPECT_NEAR(c.volume, m.volume, 1e-12 * c.volume) << c.name;
        EXPECT_NEAR(c.area, m.area, 1e-12 * c.area) << c.name;
    }
}

// Profiles whose sweeps meet clearly, and ones just past what the builder
// takes for clear (a corner under 25 degrees, a sweep more than 25 degrees
// off the profile's normal, a part turn within 5 degrees of none or of a
// whole one): each closes into the one solid, its faces outward, whichever
// way its sewing places them about their common edges.
TEST_F(PrimitiveSweeps, SweepsMeetingClearlyOrNearlyCloseUp)
{
    struct Case {
        char const* name;
        std::vector<GkVector3d> profile;
        int turned;             // about z through the origin, else along the sweep
        GkVector3d sweep;       // along: the vector; turned: (angle, repetitions, solid)
        unsigned long faces;
        double volume;
    } const cases[] = {
        // Pappus: the profile's area times the length its centroid travels.
        {"square, whole turn", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {360, 1, 0}, 4, 3.0 * pi},
        {"square, quarter turn", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {90, 1, 1}, 6, 0.75 * pi},
        {"square, four quarters", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {90, 4, 0}, 16, 3.0 * pi},
        {"square, 5 degrees", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {5, 1, 1}, 6, 3.0 * pi / 72.0},
        {"square, 4 degrees", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {4, 1, 1}, 6, 3.0 * pi / 90.0},
        {"square, 355 degrees", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {355, 1, 1}, 6, 71.0 * pi / 24.0},
        {"square, 356 degrees", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 1, {356, 1, 1}, 6, 89.0 * pi / 30.0},
        // Corners of 26.6 and 21.8 degrees: area 1 and 0.8, centroid at 5/3.
        {"corner of 26.6 degrees, turned", {{1, 0, 0}, {3, 0, 0}, {1, 0, 1}}, 1, {120, 1, 1}, 5, 10.0 * pi / 9.0},
        {"corner of 21.8 degrees, turned", {{1, 0, 0}, {3, 0, 0}, {1, 0, 0.8}}, 1, {360, 1, 0}, 3, 8.0 * pi / 3.0},
        // The unit square along its normal and 21.8 and 26.6 degrees off it.
        {"square along its normal", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, {0, 0, 2}, 6, 2.0},
        {"square, sweep 21.8 degrees off", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, {0.4, 0, 1}, 6, 1.0},
        {"square, sweep 26.6 degrees off", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, {0, -0.5, -1}, 6, 1.0},
        // Triangles of area 25 and 15 with corners of 26.6 and 16.7 degrees.
        {"corner of 26.6 degrees, along", {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}}, 0, {0, 0, 1}, 5, 25.0},
        {"corner of 16.7 degrees, along", {{0, 0, 0}, {10, 0, 0}, {0, 3, 0}}, 0, {0, 0, 1}, 5, 15.0},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves = Polygon(c.profile);
        ReportCapture capture;
        if (c.turned)
            ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                          c.sweep.x, (unsigned long)c.sweep.y, (int)c.sweep.z))
                << c.name;
        else
            ASSERT_EQ(1000, builder.CreateLinearSweep(curves, c.sweep, 1.0, 1, 1)) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(1, brep->IsManifoldSolid()) << c.name;
        EXPECT_EQ(c.faces, CountsOf(*brep).faces) << c.name;
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        EXPECT_EQ(0u, lamina.GetSize()) << c.name;
        GkMassPropertyBehavior const behavior;
        double area = 0.0, volume = 0.0, mass = 0.0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-12, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                       moments))
            << c.name;
        // Signed: a face placed the wrong way about its edge turns it over.
        EXPECT_NEAR(c.volume, volume, 1e-9 * c.volume) << c.name;
    }
}

// A whole turn of a convex polygon of lines makes its loop's edges without
// the profile face; the same polygon of B-spline segments still goes through
// the face. Where the two kinds give the same segments (sides along the axes,
// or a triangle whose rounding happens to agree), both must leave the same
// B-rep to the byte and the context's mark counters where the face would
// have left them.
TEST_F(PrimitiveSweeps, WholeTurnOfLinePolygonMatchesItsSplineTwin)
{
    struct Case {
        char const* name;
        std::vector<GkVector3d> profile; // in a plane through z, off the axis
    } const cases[] = {
        {"square", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}},
        {"square the other way round", {{1, 0, 1}, {2, 0, 1}, {2, 0, 0}, {1, 0, 0}}},
        {"square from another corner", {{2, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 0}}},
        {"triangle", {{1, 0, 0}, {3, 0, 0.5}, {1.5, 0, 2}}},
        {"rectangle far out", {{100, 0, 0}, {104, 0, 0}, {104, 0, 3}, {100, 0, 3}}},
    };
    auto build = [](std::vector<GkVector3d> const& points, int splines, std::string& bytes, uint32_t& mark,
                    uint32_t& mark2) {
        GkContext context(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> made(new (context) GkBrep);
        made->SetTolerance(1e-6);
        GkTA<GkCurve*> curves(context);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GkVector3d const& a = points[i];
            GkVector3d const& b = points[(i + 1) % points.size()];
            GkBSplineCurve* spline = nullptr;
            GkLine* line = nullptr;
            ASSERT_EQ(1000, splines ? GkBSplineCurve::CreateLineSegment(context, 3, a, b, spline, 0)
                                    : GkLine::CreateLineSegment(context, 3, a, b, line));
            curves.Add(splines ? static_cast<GkCurve*>(spline) : line);
        }
        GkPrimitiveCreation builder(made->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1, 0));
        ASSERT_EQ(1000, made->ValidatePointers());
        ASSERT_EQ(1, made->IsManifoldSolid());
        std::string const path = ::testing::TempDir() + "whole_turn_twin.bin";
        ASSERT_EQ(1000, made->WriteToFile(path.c_str(), GK_FILE_BINARY, 1));
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file);
        bytes.clear();
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            bytes += (char)c;
        std::fclose(file);
        std::remove(path.c_str());
        mark = context.GetCurrentMark();
        mark2 = context.GetCurrentMark2();
    };
    for (Case const& c : cases) {
        std::string lines, splines;
        uint32_t mark[2] = {0, 0}, mark2[2] = {0, 0};
        build(c.profile, 0, lines, mark[0], mark2[0]);
        build(c.profile, 1, splines, mark[1], mark2[1]);
        EXPECT_FALSE(lines.empty()) << c.name;
        EXPECT_TRUE(lines == splines) << c.name;
        EXPECT_EQ(mark[1], mark[0]) << c.name;
        EXPECT_EQ(mark2[1], mark2[0]) << c.name;
    }
}

// A flat end's face takes its side from the way its profile segment runs,
// outward from the axis or in towards it, starting on the axis or off it:
// each profile turned either way round encloses the same solid, whole turn
// or part, the flat faces facing out (lifted off z = 0, so that a face
// turned in would change the volume).
TEST_F(PrimitiveSweeps, FlatEndsFaceOutWhicheverWayTheProfileRuns)
{
    struct Case {
        char const* name;
        std::vector<GkVector3d> profile; // in the xz plane, turned about z
        double area, centroid;           // of the profile: Pappus gives the volume
    } const cases[] = {
        {"square, side on the axis", {{0, 0, 1}, {2, 0, 1}, {2, 0, 3}, {0, 0, 3}}, 4.0, 1.0},
        {"square off the axis", {{1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}}, 1.0, 1.5},
        {"triangle, leg on the axis", {{0, 0, 1}, {1, 0, 1}, {0, 0, 2}}, 0.5, 1.0 / 3.0},
        {"triangle, vertex on the axis", {{0, 0, 1}, {1, 0, 1}, {1, 0, 2}}, 0.5, 2.0 / 3.0},
    };
    for (Case const& c : cases)
        for (int reversed = 0; reversed < 2; ++reversed)
            for (double angle : {360.0, 90.0}) {
                std::string const name = std::string(c.name) + (reversed ? ", reversed, " : ", ") +
                                         std::to_string((int)angle);
                SetUp();
                GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
                std::vector<GkVector3d> points = c.profile;
                if (reversed)
                    points.assign(c.profile.rbegin(), c.profile.rend());
                GkTA<GkCurve*> curves(ctx);
                for (std::size_t i = 0; i < points.size(); ++i) {
                    GkBSplineCurve* line = nullptr;
                    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, points[i],
                                                                      points[(i + 1) % points.size()], line, 1));
                    curves.Add(line);
                }
                ReportCapture capture;
                ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                              angle, 1, 1))
                    << name;
                EXPECT_EQ(1000, brep->ValidatePointers()) << name;
                GkTA<GkEdge*> lamina(ctx);
                brep->GetLaminaEdges(lamina);
                EXPECT_EQ(0u, lamina.GetSize()) << name;
                double const volume = angle * pi / 180.0 * c.area * c.centroid;
                GkMassPropertyBehavior const behavior;
                double area = 0.0, signedVolume = 0.0, mass = 0.0;
                GkTA<GkVector3d> moments(ctx);
                ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-12, GkVector3d(0, 0, 0), behavior, area,
                                                               signedVolume, mass, moments))
                    << name;
                EXPECT_NEAR(volume, signedVolume, 1e-9 * volume) << name;
            }
}

// The same cone from plain lines: the slant's surface is parameterised
// differently, yet its mesh must close at the apex just as well.
TEST_F(PrimitiveSweeps, ConeOfPlainLinesMeshesClosedAtTheApex)
{
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkCurve*> curves = Polygon({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)});
    ReportCapture capture;
    ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1, 1));
    SweepCounts const n = CountsOf(*brep);
    EXPECT_EQ(2u, n.faces);
    EXPECT_EQ(2u, n.edges);
    EXPECT_EQ(2u, n.vertices);
    ExpectClosedRoundSolid(*brep, 0, pi / 3.0, 0.2, "cone");
}

// A square [0, 2]^2 drafted up by 1: a prism at angle 0, a frustum whose top
// is offset inward by tan(10 deg) for +10 degrees and outward for -10.
TEST_F(PrimitiveSweeps, DraftedSquares)
{
    double const d = std::tan(10.0 * pi / 180.0);
    auto frustum = [](double bottom, double top) { return (bottom + top + std::sqrt(bottom * top)) / 3.0; };
    struct Case {
        char const* name;
        double angle, volume, topLow;
    } const cases[] = {
        {"prism", 0.0, 4.0, 0.0},
        {"inward", 10.0, frustum(4.0, (2 - 2 * d) * (2 - 2 * d)), d},
        {"outward", -10.0, frustum(4.0, (2 + 2 * d) * (2 + 2 * d)), -d},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves =
            Polygon({GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0)});
        ASSERT_EQ(1000, builder.CreateDraftSweep(curves, GkVector3d(0, 0, 2), 1.0, c.angle, 0)) << c.name;
        EXPECT_EQ(6u, CountsOf(*brep).faces) << c.name;
        ExpectClosedSolid(*brep, c.volume, 1e-6, c.name);
        GkExtent3d box;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(box, 1)) << c.name;
        EXPECT_NEAR(std::fmin(0.0, c.topLow), box.GetMin().x, 1e-6) << c.name;
        EXPECT_NEAR(1.0, box.GetMax().z, 1e-9) << c.name;
    }
}

// The scale of a swung surface comes from where the trajectory crosses the
// profile's plane; a crossing on the y axis has none.
TEST_F(PrimitiveSweeps, SwungPrimitiveNeedsACrossingOffTheAxis)
{
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkBSplineCurve* through = nullptr;
    GkBSplineCurve* profile = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, -1, 0), GkVector3d(0, 1, 0), through, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(1, 0, 1), profile, 0));
    std::unique_ptr<GkCurve> own1(through), own2(profile);
    GkTA<GkCurve*> trajectories(ctx);
    GkTA<GkCurve*> profiles(ctx);
    trajectories.Add(through);
    profiles.Add(profile);
    ReportCapture capture;
    EXPECT_EQ(1001, builder.CreateSwungPrimitive(trajectories, profiles, 1.0, 1e-9));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(0u, CountsOf(*brep).faces);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// Sweeps cut short by the solve bound, before and after the profile's face
// took the curves (and deleted them). Taken, the caller's entries come back
// null; else they are still the caller's, unowned. Either way the caller's
// freeing of what was left unowned is sound (the sanitizer build tells).
TEST_F(PrimitiveSweeps, ASweepCutShortLeavesTheCallerNoCurveItTook)
{
    enum Kind { kLinear, kDraft, kTurn };
    struct Case {
        char const* name;
        Kind kind;
        unsigned long steps;
        long status;
        bool taken;
    } const cases[] = {
        {"linear", kLinear, 1, GkSolveBudget::kSpent, true},
        {"linear refused", kLinear, 2, 1001, true},
        {"draft before its profile", kDraft, 1, GkSolveBudget::kSpent, false},
        {"draft", kDraft, 256, GkSolveBudget::kSpent, true},
        {"part turn", kTurn, 1, GkSolveBudget::kSpent, true},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        if (c.kind == kTurn) {
            curves = SquareXZ(1.0);
        } else {
            // A square closed on one side by a half circle.
            curves = Polygon({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)});
            delete curves[2];
            curves.RemoveAt(2, 1);
            GkAxis2Placement placement;
            placement.SetCanonical(GkVector3d(0.5, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
            GkBSplineCurve* arc = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.5, 0.0, 180.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, arc));
            curves.Add(arc);
            GkLine* side = nullptr;
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0), side));
            curves.Add(side);
        }
        unsigned long const given = curves.GetSize();
        ReportCapture capture;
        long status = 1000;
        {
            GkSolveBudget budget(c.steps);
            if (c.kind == kLinear)
                status = builder.CreateLinearSweep(curves, GkVector3d(0, 0.3, 1), 2.0, 1, 1);
            else if (c.kind == kDraft)
                status = builder.CreateDraftSweep(curves, GkVector3d(0, 0, 1), 1.0, 5.0, 0);
            else
                status = builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 135.0, 1, 1);
            EXPECT_TRUE(budget.IsSpent()) << c.name;
        }
        EXPECT_EQ(c.status, status) << c.name;
        ASSERT_EQ(given, curves.GetSize()) << c.name;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (c.taken) {
                EXPECT_EQ(nullptr, curves[i]) << c.name << " " << i;
            } else {
                ASSERT_NE(nullptr, curves[i]) << c.name << " " << i;
                EXPECT_EQ(nullptr, curves[i]->GetOwner()) << c.name << " " << i;
            }
        }
        Free(curves);
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
    }
}


// A line whose memory runs out in the first evaluation made once an edge
// holds it: what a B-spline evaluation on an exhausted heap does.
class LineRefusedOnceHeld : public GkLine {
public:
    LineRefusedOnceHeld(GkVector3d const& start, GkVector3d const& end)
        : GkLine(start, end - start, GkExtent1d(0.0, 1.0), 1.0, 3)
    {
    }
    long EvaluatePoint(double t, GkVector3d& point) const override
    {
        Refuse();
        return GkLine::EvaluatePoint(t, point);
    }
    long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const override
    {
        Refuse();
        return GkLine::Evaluate(t, derivatives, leftEval, out);
    }
    mutable bool refused = false;

private:
    void Refuse() const
    {
        if (GetOwner() && !refused) {
            refused = true;
            throw std::bad_alloc();
        }
    }
};

// A profile of wire edges whose building throws once an edge took its curve
// (the last one, or the only one, of the list): the entry of that curve
// comes back null with the ones before it, as a refusal at that step gives;
// the curves after it are still the caller's.
TEST_F(PrimitiveSweeps, ASweepThrownOutOfItsWireProfileLeavesTheCallerNoCurveAnEdgeHolds)
{
    struct Case {
        char const* name;
        unsigned long refusedAt; // the index of the curve whose edge throws
        unsigned long count;
    } const cases[] = {
        {"only curve", 0, 1},
        {"second of three", 1, 3},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        LineRefusedOnceHeld* refusing = nullptr;
        for (unsigned long i = 0; i < c.count; ++i) {
            GkVector3d const start(double(i), 0.0, 0.0), end(double(i) + 0.5, 1.0, 0.0);
            if (i == c.refusedAt) {
                refusing = new (ctx) LineRefusedOnceHeld(start, end);
                curves.Add(refusing);
            } else {
                GkLine* line = nullptr;
                ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, start, end, line));
                curves.Add(line);
            }
        }
        ReportCapture capture;
        EXPECT_THROW(builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 2.0, 1, 0), std::bad_alloc) << c.name;
        ASSERT_TRUE(refusing->refused) << c.name;
        ASSERT_EQ(c.count, curves.GetSize()) << c.name;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (i <= c.refusedAt) {
                EXPECT_EQ(nullptr, curves[i]) << c.name << " " << i;
            } else {
                ASSERT_NE(nullptr, curves[i]) << c.name << " " << i;
                EXPECT_EQ(nullptr, curves[i]->GetOwner()) << c.name << " " << i;
            }
        }
        Free(curves);
    }
}


// The square [1, 4] x [0, 3] of the xz plane with the square hole
// [2, 3] x [1, 2], turned about z. A whole turn closes the hole's torus
// inside the solid's region by sewing, whichever way the hole's loop runs:
// the cavity is a void region of its own, measured out of the solid.
// Pappus: volume = angle x 20, area = angle x 40 (+ 16 for the two ends).
TEST_F(PrimitiveSweeps, HoledProfileTurnedKeepsItsCavity)
{
    struct Case {
        char const* name;
        int holeReversed;
        double angle;
        unsigned long regions, voids;
    } const cases[] = {
        {"whole turn, hole along the outer loop", 0, 360.0, 3, 2},
        {"whole turn, hole against the outer loop", 1, 360.0, 3, 2},
        {"quarter turn, hole along the outer loop", 0, 90.0, 2, 1},
        {"quarter turn, hole against the outer loop", 1, 90.0, 2, 1},
    };
    for (Case const& c : cases) {
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        std::vector<GkVector3d> points = {GkVector3d(1, 0, 0), GkVector3d(4, 0, 0), GkVector3d(4, 0, 3),
                                          GkVector3d(1, 0, 3)};
        std::vector<GkVector3d> hole = {GkVector3d(2, 0, 1), GkVector3d(2, 0, 2), GkVector3d(3, 0, 2),
                                        GkVector3d(3, 0, 1)};
        if (c.holeReversed)
            hole = std::vector<GkVector3d>(hole.rbegin(), hole.rend());
        GkTA<GkCurve*> curves = Polygon(points);
        GkTA<GkCurve*> inner = Polygon(hole);
        for (unsigned long i = 0; i < inner.GetSize(); ++i)
            curves.Add(inner[i]);
        ReportCapture capture;
        ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), c.angle, 1, 1))
            << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        EXPECT_EQ(1, brep->IsManifoldSolid()) << c.name;
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        EXPECT_EQ(0u, lamina.GetSize()) << c.name;
        GkTA<GkRegion*> regions(ctx);
        brep->GetRegions(regions);
        unsigned long voids = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            voids += regions[i]->IsVoid() ? 1 : 0;
        EXPECT_EQ(c.regions, regions.GetSize()) << c.name;
        EXPECT_EQ(c.voids, voids) << c.name;
        double const turn = c.angle * pi / 180.0;
        double const volume = 20.0 * turn;
        double const area = 40.0 * turn + (c.angle < 360.0 ? 16.0 : 0.0);
        PreciseMeasure const m = PreciseOf(*brep);
        EXPECT_NEAR(volume, m.volume, 1e-6 * volume) << c.name;
        EXPECT_NEAR(area, m.area, 1e-6 * area) << c.name;
    }
}

// The holed square above plus the island face [2.3, 2.7] x [1.3, 1.7] inside
// its hole, turned about z with every choice of loop directions. A whole
// turn nests three closed shells: the solid ring, the cavity of the hole
// (void) and the island's ring inside it (solid again). Pappus, per unit of
// angle: volume 2.5 x (9 - 1 + 0.16) = 20.4, area 30 + 10 + 4 = 44 (+ 16.32
// for the ends of a partial turn).
TEST_F(PrimitiveSweeps, IslandInHoleTurnedNestsCavityAndIsland)
{
    struct Case {
        int reversed; // bit 0: outer loop, bit 1: hole, bit 2: island
        double angle;
        unsigned long regions, voids;
    } const cases[] = {
        {0, 360.0, 4, 2}, {1, 360.0, 4, 2}, {2, 360.0, 4, 2}, {3, 360.0, 4, 2}, {4, 360.0, 4, 2},
        {5, 360.0, 4, 2}, {6, 360.0, 4, 2}, {7, 360.0, 4, 2}, {0, 90.0, 3, 1},  {7, 90.0, 3, 1},
    };
    auto loop = [](double x0, double z0, double x1, double z1, int reversed) {
        std::vector<GkVector3d> points = {GkVector3d(x0, 0, z0), GkVector3d(x1, 0, z0), GkVector3d(x1, 0, z1),
                                          GkVector3d(x0, 0, z1)};
        return reversed ? std::vector<GkVector3d>(points.rbegin(), points.rend()) : points;
    };
    for (Case const& c : cases) {
        std::string const name = "loops reversed " + std::to_string(c.reversed) + ", angle " +
                                 std::to_string(static_cast<int>(c.angle));
        SetUp();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        for (auto const& points : {loop(1, 0, 4, 3, c.reversed & 1), loop(2, 1, 3, 2, c.reversed & 2),
                                   loop(2.3, 1.3, 2.7, 1.7, c.reversed & 4)}) {
            GkTA<GkCurve*> part = Polygon(points);
            for (unsigned long i = 0; i < part.GetSize(); ++i)
                curves.Add(part[i]);
        }
        ReportCapture capture;
        ASSERT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), c.angle, 1, 1))
            << name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << name;
        EXPECT_EQ(1, brep->IsManifoldSolid()) << name;
        GkTA<GkEdge*> lamina(ctx);
        brep->GetLaminaEdges(lamina);
        EXPECT_EQ(0u, lamina.GetSize()) << name;
        GkTA<GkRegion*> regions(ctx);
        brep->GetRegions(regions);
        unsigned long voids = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            voids += regions[i]->IsVoid() ? 1 : 0;
        EXPECT_EQ(c.regions, regions.GetSize()) << name;
        EXPECT_EQ(c.voids, voids) << name;
        EXPECT_EQ(1, brep->GetInfiniteRegion()->IsVoid()) << name;
        double const turn = c.angle * pi / 180.0;
        double const volume = 20.4 * turn;
        double const area = 44.0 * turn + (c.angle < 360.0 ? 16.32 : 0.0);
        PreciseMeasure const m = PreciseOf(*brep);
        EXPECT_NEAR(volume, m.volume, 1e-6 * volume) << name;
        EXPECT_NEAR(area, m.area, 1e-6 * area) << name;
    }
}

} // namespace
