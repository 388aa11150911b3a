// Intersection curves of two boxes, and curves imprinted on a box face: the
// switches the imprint needs, curves too short to count, a curve splitting a
// face in two, a self-intersection piece given twice at one position, and
// curves given together that cross the parts the ones before them made.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();
using brepops::DeleteCurves;
using brepops::TotalLength;

unsigned long FaceCount(GkBrep const* brep)
{
    return brepops::CountElements(brep).faces;
}

class Imprint : public brepops::UnitCubeTest {
protected:
    void SetUp() override
    {
        UnitCubeTest::SetUp();
        top = Top();
        ASSERT_NE(nullptr, top);
        cube->SetEditInProgress(1);
        cube->SetMakeComposites(1);
    }
    void TearDown() override
    {
        cube->SetEditInProgress(0);
        cube->SetMakeComposites(0);
        EXPECT_EQ(1000, cube->ValidatePointers());
    }
    GkFace* top = nullptr;
};

} // namespace

// Two cubes of side 2 whose boundaries cross in six unit segments, and two
// that are apart.
TEST(BrepIntersect, CrossingAndDisjointBoxes)
{
    struct Case {
        GkVector3d otherCentre;
        double length;
    } const cases[] = {{GkVector3d(1, 1, 1), 6.0}, {GkVector3d(5, 0, 0), 0.0}};
    std::unique_ptr<GkBrep> a(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_NE(nullptr, a);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length);
        std::unique_ptr<GkBrep> b(box(ctx, c.otherCentre, 2.0));
        ASSERT_NE(nullptr, b);
        GkTA<GkCurve*> curves(ctx);
        curves.Add(nullptr); // emptied first
        GkTA<GkVector3d> points(ctx);
        ASSERT_EQ(1000, a->BrepIntersect(ctx, b.get(), 1e-6, 1.0, curves, &points));
        EXPECT_NEAR(c.length, TotalLength(curves), 1e-5);
        // Every piece lies on both boundaries: two of its coordinates are 0 or 1.
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkVector3d mid;
            ASSERT_EQ(1000, curves[i]->EvaluatePoint(curves[i]->GetNaturalInterval().Evaluate(0.5), mid));
            int fixed = 0;
            for (double x : {mid.x, mid.y, mid.z})
                fixed += std::fabs(x) < 1e-9 || std::fabs(x - 1.0) < 1e-9;
            EXPECT_LE(2, fixed);
        }
        DeleteCurves(curves);
        // Without a point array too.
        ASSERT_EQ(1000, a->BrepIntersect(ctx, b.get(), 1e-6, 1.0, curves, nullptr));
        EXPECT_NEAR(c.length, TotalLength(curves), 1e-5);
        DeleteCurves(curves);
    }
}

// Imprinting needs both the editing and the make-composites switch; then a
// line across the top face splits it, and a line shorter than the tolerance
// is passed over.
TEST_F(Imprint, SwitchesShortCurvesAndSplits)
{
    GkSurface const& surface = *top->GetSurface();
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1)));
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    struct Switches {
        int editing, composites;
    } const refused[] = {{0, 0}, {1, 0}, {0, 1}};
    for (auto const& s : refused) {
        cube->SetEditInProgress(s.editing);
        cube->SetMakeComposites(s.composites);
        ReportCapture reports;
        EXPECT_EQ(1001, cube->MergeCurvesOnSurface(surface, 1e-6, curves, nullptr, faces, edges, 0));
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_EQ(6u, FaceCount(cube.get()));
    }
    cube->SetEditInProgress(1);
    cube->SetMakeComposites(1);
    // Curves no longer than the tolerance are passed over.
    for (double length : {1e-7, 9e-7}) {
        GkTA<GkCurve*> tiny(ctx);
        tiny.Add(Line(ctx, GkVector3d(0.5, 0.5, 1), GkVector3d(0.5, 0.5 + length, 1)));
        EXPECT_EQ(1000, cube->MergeCurvesOnSurface(surface, 1e-6, tiny, nullptr, faces, edges, 0));
        EXPECT_EQ(0u, faces.GetSize()) << length;
        EXPECT_EQ(0u, edges.GetSize()) << length;
        EXPECT_EQ(6u, FaceCount(cube.get())) << length;
        DeleteCurves(tiny);
    }

    ASSERT_EQ(1000, cube->MergeCurvesOnSurface(surface, 1e-6, curves, nullptr, faces, edges, 0));
    EXPECT_EQ(7u, FaceCount(cube.get()));
    EXPECT_LE(1u, faces.GetSize());
    ASSERT_LE(1u, edges.GetSize());
    // The new edge runs across the top at x = 0.5.
    GkEdge* cut = edges[0];
    GkVertex* a = cut->GetStartVertex();
    GkVertex* b = cut->GetOtherVertex(a);
    EXPECT_NEAR(0.5, a->GetPoint().x, 1e-9);
    EXPECT_NEAR(0.5, b->GetPoint().x, 1e-9);
    EXPECT_NEAR(1.0, (a->GetPoint() - b->GetPoint()).Length(), 1e-9);
    DeleteCurves(curves);
}

// A curve along an existing edge of the face imprints nothing new: it names
// the edge it lies on.
TEST_F(Imprint, CurveAlongAnEdgeNamesIt)
{
    GkEdge* rim = brepops::EdgeBetween(cube.get(), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    ASSERT_NE(nullptr, rim);
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 1)));
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    ASSERT_EQ(1000, cube->MergeCurvesOnSurface(*top->GetSurface(), 1e-6, curves, nullptr, faces, edges, 0));
    EXPECT_EQ(6u, FaceCount(cube.get()));
    EXPECT_EQ(12u, brepops::CountElements(cube.get()).edges);
    ASSERT_EQ(1u, edges.GetSize());
    EXPECT_EQ(rim, edges[0]);
    DeleteCurves(curves);
}

// A self-intersection piece whose two positions coincide ends as one edge.
TEST_F(Imprint, SelfIntersectionPieceIsOneEdge)
{
    GkSurface const& surface = *top->GetSurface();
    GkVector3d const p0(0.5, 0, 1), p1(0.5, 1, 1);
    GkVector2d uv0, uv1;
    int found = 0;
    double distance = 0.0;
    ASSERT_EQ(1000, surface.ClosestPoint(p0, found, distance, uv0));
    ASSERT_EQ(1000, surface.ClosestPoint(p1, found, distance, uv1));
    GkTA<GkCurve*> curves(ctx);
    curves.Add(Line(ctx, p0, p1));
    GkTA<GkBSplineCurve*> first(ctx), second(ctx);
    first.Add(Line(ctx, GkVector3d(uv0.x, uv0.y, 0), GkVector3d(uv1.x, uv1.y, 0), 2));
    second.Add(Line(ctx, GkVector3d(uv0.x, uv0.y, 0), GkVector3d(uv1.x, uv1.y, 0), 2));
    GkTA<GkEdge*> edges(ctx);
    ASSERT_EQ(1000, cube->MergeSelfIntersectionCurves(surface, 1e-6, curves, first, second, edges));
    ASSERT_EQ(1u, edges.GetSize());
    EXPECT_EQ(7u, FaceCount(cube.get()));
    DeleteCurves(curves);
    delete first[0];
    delete second[0];
}

// A spiral on the top, 30 degrees a side, from radius 0.05 out to 0.4 about
// the centre, and chords across it: nearly level lines that end inside the
// face. Each crossing splits a side and a chord; each closed region the
// curves bound is a face (the cycles of the drawing: its edges less its
// vertices plus one), so the counts follow from the crossings.
//  - 48 sides, four turns: the chord at 0.31 (0.185 below the centre) meets
//    the three outer turns twice, the middle one meets the eight half turns,
//    the one at 0.77 (0.275 above) meets only the outermost turn, twice.
//    All three: 16 crossings, 71 new vertices, 83 new edges, 13 new faces.
//  - 20 sides: 3, 4 and 2 crossings (the spiral ends below the low chord,
//    which it crosses three times).
// Merged together, the chords after the first one that closes a region must
// meet the regions it cut off as well: each as merged on its own.
TEST(ImprintMany, ChordsAcrossASpiralMeetEveryTurn)
{
    struct Case {
        char const* name;
        int sides;
        std::vector<int> chords; // of the three below
        unsigned long faces, edges, vertices;
        std::vector<int> onChords; // vertices on each chord given, its ends too
    };
    std::vector<Case> const cases = {
        {"48 sides, the low chord", 48, {0}, 11, 73, 65, {8}},
        {"48 sides, the middle chord", 48, {1}, 13, 77, 67, {10}},
        {"48 sides, the high chord", 48, {2}, 7, 65, 61, {4}},
        {"48 sides, the three chords", 48, {0, 1, 2}, 19, 95, 79, {8, 10, 4}},
        {"20 sides, the three chords", 20, {0, 1, 2}, 12, 53, 44, {5, 6, 4}},
    };
    double const pi = 3.141592653589793;
    double const levels[3] = {0.31, 0.5, 0.77};
    auto at = [](double r, double a) { return GkVector3d(0.5 + r * std::cos(a), 0.5 + r * std::sin(a), 1.0); };
    for (auto const& c : cases) {
        std::vector<GkVector3d> points[2];
        for (int together = 0; together < 2; ++together) {
            SCOPED_TRACE(std::string(c.name) + (together ? ", together" : ", one at a time"));
            std::unique_ptr<GkBrep> cube(gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
            ASSERT_NE(nullptr, cube);
            GkFace* top = brepops::FaceThrough(cube.get(), GkVector3d(0.5, 0.5, 1), GkVector3d(0, 0, 1));
            ASSERT_NE(nullptr, top);
            GkSurface const& surface = *top->GetSurface();
            cube->SetEditInProgress(1);
            cube->SetMakeComposites(1);
            GkTA<GkCurve*> curves(ctx);
            for (int i = 0; i < c.sides; ++i)
                curves.Add(Line(ctx, at(0.05 + 0.35 * i / c.sides, 2 * pi * i / 12.0),
                                at(0.05 + 0.35 * (i + 1) / c.sides, 2 * pi * (i + 1) / 12.0)));
            for (int k : c.chords)
                curves.Add(Line(ctx, GkVector3d(0.02, levels[k], 1), GkVector3d(0.98, levels[k] + 0.01, 1)));
            GkTA<GkFace*> faces(ctx);
            GkTA<GkEdge*> edges(ctx);
            if (together) {
                EXPECT_EQ(1000, cube->MergeCurvesOnSurface(surface, 1e-6, curves, nullptr, faces, edges, 0));
            } else {
                for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                    GkTA<GkCurve*> one(ctx);
                    one.Add(curves[i]);
                    EXPECT_EQ(1000, cube->MergeCurvesOnSurface(surface, 1e-6, one, nullptr, faces, edges, 0)) << i;
                }
            }
            cube->SetEditInProgress(0);
            cube->SetMakeComposites(0);
            EXPECT_EQ(1000, cube->ValidatePointers());
            brepops::ElementCounts const counts = brepops::CountElements(cube.get());
            EXPECT_EQ(c.faces, counts.faces);
            EXPECT_EQ(c.edges, counts.edges);
            EXPECT_EQ(c.vertices, counts.vertices);
            EXPECT_EQ(0u, counts.lamina);
            GkTA<GkVertex*> vertices(ctx);
            cube->GetVertices(vertices);
            for (size_t k = 0; k < c.chords.size(); ++k) {
                double const y0 = levels[c.chords[k]];
                int on = 0;
                for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
                    GkVector3d const p = vertices[i]->GetPoint();
                    if (std::fabs(p.y - (y0 + 0.01 * (p.x - 0.02) / 0.96)) < 1e-9 && std::fabs(p.z - 1) < 1e-9)
                        ++on;
                }
                EXPECT_EQ(c.onChords[k], on) << "chord at " << y0;
            }
            for (unsigned long i = 0; i < vertices.GetSize(); ++i)
                points[together].push_back(vertices[i]->GetPoint());
            std::sort(points[together].begin(), points[together].end(), [](GkVector3d const& a, GkVector3d const& b) {
                return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
            });
            DeleteCurves(curves);
        }
        // Together, the crossings are the very points found one at a time.
        EXPECT_EQ(points[0].size(), points[1].size()) << c.name;
        for (size_t i = 0; i < points[0].size() && i < points[1].size(); ++i) {
            EXPECT_EQ(points[0][i].x, points[1][i].x) << c.name << " " << i;
            EXPECT_EQ(points[0][i].y, points[1][i].y) << c.name << " " << i;
            EXPECT_EQ(points[0][i].z, points[1][i].z) << c.name << " " << i;
        }
    }
}
