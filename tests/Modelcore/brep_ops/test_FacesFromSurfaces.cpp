// Faces over whole surfaces, and faces split at their surface's creases:
// natural loops of open and closed surfaces, a tent-shaped bicubic with a
// full-multiplicity knot, smooth surfaces left whole, and splits restricted
// to one direction at given knots.

#include "BrepOpsSupport.h"
#include "support/GkCreaseFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "surface/SurfaceFixtures.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();

GkBSplineSurface* Tent()
{
    return surf_fixtures::Tent(ctx);
}

unsigned long EdgeCount(GkBrep const* brep)
{
    return brepops::CountElements(brep).edges;
}

void ExpectDomain(GkExtent2d const& d, double u0, double v0, double u1, double v1)
{
    EXPECT_NEAR(u0, d.GetMin().x, 1e-12);
    EXPECT_NEAR(v0, d.GetMin().y, 1e-12);
    EXPECT_NEAR(u1, d.GetMax().x, 1e-12);
    EXPECT_NEAR(v1, d.GetMax().y, 1e-12);
}

} // namespace

// A face over the natural box: four sides of a plane, a seam and two circles
// on a cylinder, only the seam on a sphere whose poles collapse.
TEST(FacesFromSurfaces, NaturalLoops)
{
    struct Case {
        char const* name;
        GkSurface* (*make)();
        unsigned long edges;
    } const cases[] = {
        {"plane",
         [] {
             return (GkSurface*)Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                      GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 1)));
         },
         4},
        {"cylinder", [] { return (GkSurface*)surf_fixtures::Cylinder(ctx, 1.0, 2.0); }, 3},
        {"sphere", [] { return (GkSurface*)surf_fixtures::Sphere(ctx, 1.0); }, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkSurface* surface = c.make();
        GkFace* face = nullptr;
        ASSERT_EQ(1000, brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face));
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(surface, face->GetSurface());
        EXPECT_EQ(1, face->IsNaturallyTrimmed());
        EXPECT_EQ(c.edges, EdgeCount(brep.get()));
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1006, brep->CreateFaceInRegionFromSurface(brep->GetInfiniteRegion(), nullptr,
                                                        GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), shell, face));
    EXPECT_EQ(1006, brep->CreateFaceInRegionFromSurface(nullptr, nullptr,
                                                        GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), shell, face));
    EXPECT_EQ(2, reports.Count(1006));
}

// The tent splits at its crease into two faces over [0,1] and [1,2]; a smooth
// bicubic stays one face on the given surface.
TEST(FacesFromSurfaces, CreaseMakesTwoFaces)
{
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* tent = Tent();
        ASSERT_NE(nullptr, tent);
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->CreateFacesFromSurface(tent, tent->GetNaturalUVDomain(), GK_CONTINUITY_POSITION, faces));
        ASSERT_EQ(2u, faces.GetSize());
        ExpectDomain(faces[0]->GetSurface()->GetNaturalUVDomain(), 0, 0, 1, 1);
        ExpectDomain(faces[1]->GetSurface()->GetNaturalUVDomain(), 1, 0, 2, 1);
        for (unsigned long i = 0; i < 2; ++i) {
            EXPECT_EQ(1, faces[i]->IsNaturallyTrimmed());
            EXPECT_EQ(faces[i], faces[i]->GetSurface()->GetOwner());
        }
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(0, brep->GetMakeComposites());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* smooth = surf_fixtures::Bicubic(ctx);
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000,
                  brep->CreateFacesFromSurface(smooth, smooth->GetNaturalUVDomain(), GK_CONTINUITY_POSITION, faces));
        ASSERT_EQ(1u, faces.GetSize());
        EXPECT_EQ(smooth, faces[0]->GetSurface());
    }
}

// Splitting an existing face: along the tent's crease, not at all on a smooth
// surface, and in v only at a given knot.
TEST(FacesFromSurfaces, SubdivideFace)
{
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* tent = Tent();
        GkFace* face = nullptr;
        ASSERT_EQ(1000, brep->CreateFaceFromSurface(tent, tent->GetNaturalUVDomain(), face));
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr));
        ASSERT_EQ(2u, faces.GetSize());
        GkTA<GkFace*> all(ctx);
        brep->GetFaces(all);
        EXPECT_EQ(2u, all.GetSize());
        EXPECT_NE(faces[0]->GetSurface(), faces[1]->GetSurface());
        double low = 10, high = -10;
        for (unsigned long i = 0; i < 2; ++i) {
            EXPECT_EQ(faces[i], faces[i]->GetSurface()->GetOwner());
            GkExtent2d const d = faces[i]->GetUVDomain();
            low = std::fmin(low, d.GetMax().x);
            high = std::fmax(high, d.GetMin().x);
        }
        EXPECT_NEAR(1.0, low, 1e-12); // one face ends at the crease,
        EXPECT_NEAR(1.0, high, 1e-12); // the other starts there
        EXPECT_EQ(7u, EdgeCount(brep.get()));
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(0, brep->GetMakeComposites());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* smooth = surf_fixtures::Bicubic(ctx);
        GkFace* face = nullptr;
        ASSERT_EQ(1000, brep->CreateFaceFromSurface(smooth, smooth->GetNaturalUVDomain(), face));
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr));
        ASSERT_EQ(1u, faces.GetSize());
        EXPECT_EQ(face, faces[0]);
        EXPECT_EQ(smooth, face->GetSurface());

        // Direction v with the knot 0.3 given: one split there, whatever the surface's knots.
        GkSurfParamType v = GK_SURF_PARAM_V;
        GkTA<double> knots(ctx);
        knots.Add(0.3);
        ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, &v, &knots));
        ASSERT_EQ(2u, faces.GetSize());
        double cut[2];
        for (unsigned long i = 0; i < 2; ++i) {
            GkExtent2d const d = faces[i]->GetUVDomain();
            EXPECT_NEAR(0.0, d.GetMin().x, 1e-12);
            EXPECT_NEAR(2.0, d.GetMax().x, 1e-12);
            cut[i] = d.GetMin().y < 1e-12 ? d.GetMax().y : d.GetMin().y;
        }
        EXPECT_NEAR(0.3, cut[0], 1e-12);
        EXPECT_NEAR(0.3, cut[1], 1e-12);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkTA<GkFace*> faces(ctx);
    ReportCapture reports;
    EXPECT_EQ(1006, brep->SubdivideFaceAtDiscontinuities(nullptr, faces, GK_CONTINUITY_POSITION, nullptr, nullptr));
}

// A cubic from (0,0,0) to (3,0,0) that stands still over its first n spans.
GkBSplineCurve* StillAtStart(unsigned long n)
{
    GkTA<GkVector3d> points(ctx);
    for (unsigned long i = 0; i < n + 3; ++i)
        points.Add(GkVector3d(0, 0, 0));
    for (int i = 1; i <= 3; ++i)
        points.Add(GkVector3d(i, 0, 0));
    std::vector<double> knots;
    std::vector<unsigned long> multiplicities;
    for (unsigned long i = 0; i <= n + 3; ++i) {
        knots.push_back((double)i);
        multiplicities.push_back(i == 0 || i == n + 3 ? 4 : 1);
    }
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, (GkBSplineCurveForm)0, surf_fixtures::Counts(multiplicities),
                                    surf_fixtures::Doubles(knots), GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    return curve;
}

// A face over [0,3] x [0,1] whose bottom edge runs along such a cubic, split
// in v: each clean-up pass trims one null span off the edge's start, keeping
// the edge's interval and ends, and the passes stop after 64.
TEST(FacesFromSurfaces, NullSpansAtAnEdgeStartAreTrimmed)
{
    struct Case {
        unsigned long still, left;
    } const cases[] = {{1, 0}, {70, 6}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.still);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineCurve* bottom = StillAtStart(c.still);
        ASSERT_NE(nullptr, bottom);
        GkExtent1d const interval = bottom->GetNaturalInterval();
        GkTA<double> spans(ctx);
        ASSERT_EQ(1000, bottom->GetNullSegments(spans));
        ASSERT_EQ(2 * c.still, spans.GetSize());
        GkTA<GkCurve*> curves(ctx);
        curves.Add(bottom);
        curves.Add(Line(ctx, GkVector3d(3, 0, 0), GkVector3d(3, 1, 0)));
        curves.Add(Line(ctx, GkVector3d(3, 1, 0), GkVector3d(0, 1, 0)));
        curves.Add(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0)));
        GkTA<GkOrTy> orientations(ctx);
        for (int i = 0; i < 4; ++i)
            orientations.Add(1);
        GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                 GkExtent2d(GkVector2d(0, 0), GkVector2d(3, 1)));
        GkFace* face = nullptr;
        ASSERT_EQ(1000, brepops::FaceFromOneLoop(brep.get(), &curves, nullptr, orientations, plane, face));
        GkSurfParamType v = GK_SURF_PARAM_V;
        GkTA<double> cut(ctx);
        cut.Add(0.5);
        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, &v, &cut));
        EXPECT_EQ(2u, faces.GetSize());
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        GkEdge* trimmed = nullptr;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetCurve() == bottom)
                trimmed = edges[i];
        ASSERT_NE(nullptr, trimmed);
        ASSERT_EQ(1000, bottom->GetNullSegments(spans));
        EXPECT_EQ(2 * c.left, spans.GetSize());
        GkExtent1d const after = bottom->GetNaturalInterval();
        EXPECT_NEAR(interval.GetMin(), after.GetMin(), 1e-12);
        EXPECT_NEAR(interval.GetMax(), after.GetMax(), 1e-9);
        EXPECT_NEAR(0.0, brepops::PointAt(*bottom, 0.0).DistanceBetween(GkVector3d(0, 0, 0)), 1e-9);
        EXPECT_NEAR(0.0, brepops::PointAt(*bottom, 1.0).DistanceBetween(GkVector3d(3, 0, 0)), 1e-9);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// Every face of a B-rep is split at its position-only knots.
TEST(FacesFromSurfaces, FixAllFaces)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkBSplineSurface* tent = Tent();
    GkBSplineSurface* smooth = surf_fixtures::Bicubic(ctx);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(tent, tent->GetNaturalUVDomain(), face));
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(smooth, smooth->GetNaturalUVDomain(), face));
    ASSERT_EQ(1000, brep->FixAllFaceDiscontinuties());
    GkTA<GkFace*> all(ctx);
    brep->GetFaces(all);
    EXPECT_EQ(3u, all.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

namespace {

double FaceArea(GkFace const* face)
{
    GkFaceuse* up = nullptr;
    GkFaceuse* other = nullptr;
    face->GetFaceuses(up, other);
    EXPECT_NE(nullptr, up);
    double area = 0.0, volume = 0.0;
    GkTA<GkVector3d> moments(ctx);
    EXPECT_EQ(1000, face->ComputePreciseProperties(up ? up->GetOrientation() : 1, 1e-12, GkVector3d(0, 0, 0), 0.04,
                                                   0.0, area, volume, moments));
    return area;
}

} // namespace

// A face trimmed by a fine parameter-space loop across the crease keeps that
// loop through the split: the two faces cover exactly the loop's area, where
// trims made again from the lifted edges would move it by their tolerance.
TEST(FacesFromSurfaces, SplitKeepsTheGivenTrimLoop)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkBSplineSurface* surface = gkcrease::CurvedCrease(ctx);
    ASSERT_NE(nullptr, surface);
    GkBSplineCurve* loop = gkcrease::WavyLoop(ctx);
    ASSERT_NE(nullptr, loop);
    double const expected = gkcrease::CreaseLoopArea(ctx, *loop);
    GkTA<GkBSplineCurve*> uv(ctx);
    uv.Add(loop);
    GkTA<GkOrTy> orientations(ctx);
    orientations.Add(1);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brepops::FaceFromOneLoop(brep.get(), nullptr, &uv, orientations, surface, face));
    double const whole = FaceArea(face);
    EXPECT_NEAR(expected, whole, 1e-9 * expected);

    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr));
    ASSERT_EQ(2u, faces.GetSize());
    double sum = 0.0;
    for (unsigned long i = 0; i < 2; ++i)
        sum += FaceArea(faces[i]);
    EXPECT_NEAR(expected, sum, 1e-9 * expected);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A trim corner a hair off the crease, closer to it than the split's merging
// tolerance, is where the cut meets the trim; the trim still crosses the
// crease a little before or after that corner, and the faces on either side
// together keep the loop's area, none of the sliver between crossing and
// corner lost: with the loop one curve (the corner one of its knots) and with
// a curve per side (the corner their common end). The sides at the corner
// slant, or run straight across the crease, where the crossing is the point
// of the crease nearest the corner.
TEST(FacesFromSurfaces, SplitNearATrimCornerKeepsTheLoopArea)
{
    struct Case {
        char const* name;
        double offset; // of the corner, left of the crease at u = 1
        bool perSide;
        double height; // of the corner's neighbours, the corner being at v = 0.6
    };
    Case const cases[] = {{"on the crease", 0.0, false, 0.8},
                          {"just left", 2e-6, false, 0.8},
                          {"just right", -2e-6, false, 0.8},
                          {"on the crease, per side", 0.0, true, 0.8},
                          {"just left, per side", 2e-6, true, 0.8},
                          {"just right, per side", -2e-6, true, 0.8},
                          {"straight, just left", 2e-6, false, 0.6},
                          {"straight, just right", -2e-6, false, 0.6},
                          {"straight, just left, per side", 2e-6, true, 0.6},
                          {"straight, just right, per side", -2e-6, true, 0.6}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkBSplineSurface* surface = gkcrease::CurvedCrease(ctx);
        ASSERT_NE(nullptr, surface);
        double const corners[6][2] = {{0.5, 0.2},           {1.5, 0.2},        {1.5, c.height},
                                      {1.0 - c.offset, 0.6}, {0.5, c.height}, {0.5, 0.2}};
        GkTA<GkVector3d> points(ctx);
        for (auto const& p : corners)
            points.Add(GkVector3d(p[0], p[1], 0));
        GkBSplineCurve* loop = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 2, 1, points, nullptr, 1, loop));
        ASSERT_NE(nullptr, loop);
        double const expected = gkcrease::CreaseLoopArea(ctx, *loop);
        GkTA<GkBSplineCurve*> uv(ctx);
        GkTA<GkOrTy> orientations(ctx);
        if (c.perSide) {
            delete loop;
            for (int k = 0; k < 5; ++k) {
                GkTA<GkVector3d> side(ctx);
                side.Add(points[k]);
                side.Add(points[k + 1]);
                GkBSplineCurve* line = nullptr;
                ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 2, 1, side, nullptr, 0, line));
                uv.Add(line);
                orientations.Add(1);
            }
        } else {
            uv.Add(loop);
            orientations.Add(1);
        }
        GkFace* face = nullptr;
        ASSERT_EQ(1000, brepops::FaceFromOneLoop(brep.get(), nullptr, &uv, orientations, surface, face));
        EXPECT_NEAR(expected, FaceArea(face), 1e-12 * expected);

        GkTA<GkFace*> faces(ctx);
        ASSERT_EQ(1000, brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr));
        ASSERT_EQ(2u, faces.GetSize());
        double sum = 0.0;
        for (unsigned long i = 0; i < 2; ++i)
            sum += FaceArea(faces[i]);
        EXPECT_NEAR(expected, sum, 1e-12 * expected);
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}
