// Construction operations: sections through families of curves (with end
// conditions from surfaces), the surface skinned from them, and Coons
// patches filling loops of edges.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkLoop.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The status check is an EXPECT and doesn't stop the test: if the computation fails, the function
// still returns, with area at 0 unless the call wrote to it. A caller then sees two failures, the
// status and the wrong area.
double Area(GkBrep* brep)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 1e-9, 0.0, 0.0,
                                            0.0, 0.0));
    return area;
}

// Every test gets a fresh fixture, and the context, being a member, outlives all curves and
// surfaces a test body makes from it. Both helpers return raw pointers, so whoever calls them has
// to see to their release.
struct Sections : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    // Lines along x at y = 0, 1, 2 (z = y^2 / 2 for a bent family).
    GkBSplineCurve* Rail(double y, double z) { return gktest::Line(context, GkVector3d(0, y, z), GkVector3d(4, y, z)); }
    // A bilinear sheet whose u = min boundary is the line x in [0,4] at
    // y = y0, rising along u with slope (0, 1, k).
    GkBSplineSurface* Sheet(double y0, double k, int atEnd)
    {
        // The rail runs from a to b, and d is the step across it. With atEnd 0 the sheet starts on
        // the rail and leaves it by d; otherwise it arrives there, and the rail is the u = max
        // boundary. Sheet(3, -0.5, 1) runs from (0, 2, 0.5) to (0, 3, 0) along x = 0. Either way
        // the derivative along u points along d.
        GkVector3d const a(0, y0, 0), b(4, y0, 0), d(0, 1, k);
        GkVector3d const p00 = atEnd ? a - d : a, p10 = atEnd ? a : a + d;
        GkVector3d const p01 = atEnd ? b - d : b, p11 = atEnd ? b : b + d;
        // Stays null if creation fails without setting it, which is why the test using the sheets
        // asserts both pointers first.
        GkBSplineSurface* s = nullptr;
        // u across (from p00 to p10), v along x.
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(context, p00, p10, p01, p11, s));
        return s;
    }
};

TEST_F(Sections, DegreeFollowsThePointCount)
{
    GkTA<GkBSplineCurve*> curves(context);
    std::unique_ptr<GkBSplineCurve> a(Rail(0, 0)), b(Rail(1, 0.5)), c(Rail(2, 2));
    // The order of adding is the order of passage: the section starts on the first curve and ends
    // on the last.
    curves.Add(a.get());
    curves.Add(b.get());
    curves.Add(c.get());
    GkBSplineCurve* section = nullptr;
    // The rails run over x in [0, 4], so the fraction 0.25 puts the section at x = 1, from (1, 0,
    // 0) to (1, 2, 2).
    ASSERT_EQ(1000, GkInterface::CreateSectionCurve(context, 0.25, 0, 1.0, 0, curves, nullptr, nullptr, section));
    std::unique_ptr<GkBSplineCurve> owned(section);
    EXPECT_EQ(2u, section->GetDegree());
    GkVector3d start, end;
    section->EvaluatePoint(section->GetNaturalInterval().GetMin(), start);
    section->EvaluatePoint(section->GetNaturalInterval().GetMax(), end);
    EXPECT_NEAR(0.0, (start - GkVector3d(1, 0, 0)).Length(), 1e-12);
    EXPECT_NEAR(0.0, (end - GkVector3d(1, 2, 2)).Length(), 1e-12);

    GkTA<GkBSplineCurve*> one(context);
    one.Add(a.get());
    // One curve gives only one point, too few for a section. The earlier section still belongs to
    // its unique_ptr, so only the status is looked at here.
    EXPECT_EQ(1001, GkInterface::CreateSectionCurve(context, 0.5, 0, 1.0, 0, one, nullptr, nullptr, section));
}

TEST_F(Sections, SurfacesGiveEndTangents)
{
    GkTA<GkBSplineCurve*> curves(context);
    // Both rails lie at z = 0, so the straight section between them has tangent (0, 1, 0). Any
    // slope in z at the ends must come from the surfaces.
    std::unique_ptr<GkBSplineCurve> a(Rail(0, 0)), b(Rail(3, 0));
    curves.Add(a.get());
    curves.Add(b.get());
    std::unique_ptr<GkBSplineSurface> from(Sheet(0, 0.5, 0)), to(Sheet(3, -0.5, 1));
    ASSERT_TRUE(from && to);
    GkBSplineCurve* section = nullptr;
    ASSERT_EQ(1000, GkInterface::CreateSectionCurve(context, 0.5, 0, 1.0, 1, curves, from.get(), to.get(), section));
    std::unique_ptr<GkBSplineCurve> owned(section);
    // Two points and two end tangents make four conditions, which is what a cubic can meet.
    EXPECT_EQ(3u, section->GetDegree());
    GkVector3d d0[2], d1[2];
    GkExtent1d const I = section->GetNaturalInterval();
    ASSERT_EQ(1000, section->Evaluate(I.GetMin(), 1, 0, d0));
    ASSERT_EQ(1000, section->Evaluate(I.GetMax(), 1, 0, d1));
    // Only directions are compared, as the tangents' lengths depend on the parametrisation. For
    // unit vectors a dot product within 1e-9 of 1 allows an angle of about 4.5e-5 radians.
    GkVector3d t0 = d0[1], t1 = d1[1];
    t0.Unitize();
    t1.Unitize();
    GkVector3d e0(0, 1, 0.5), e1(0, 1, -0.5);
    e0.Unitize();
    e1.Unitize();
    EXPECT_NEAR(1.0, t0.Dot(e0), 1e-9);
    EXPECT_NEAR(1.0, t1.Dot(e1), 1e-9);

    // Only an end surface: its tangent constrains the start.
    GkBSplineCurve* alone = nullptr;
    ASSERT_EQ(1000, GkInterface::CreateSectionCurve(context, 0.5, 0, 1.0, 1, curves, nullptr, to.get(), alone));
    std::unique_ptr<GkBSplineCurve> ownedAlone(alone);
    ASSERT_EQ(1000, alone->Evaluate(alone->GetNaturalInterval().GetMin(), 1, 0, d0));
    t0 = d0[1];
    t0.Unitize();
    EXPECT_NEAR(1.0, t0.Dot(e1), 1e-9);
}

TEST_F(Sections, SkinnedFromNPlusOneSections)
{
    CSectionData data;
    data.Curves.Add(Rail(0, 0));
    data.Curves.Add(Rail(1, 0.5));
    data.Curves.Add(Rail(2, 2));
    GkBSplineSurface* surface = nullptr;
    // The two calls differ only in the fourth argument: 0 is refused, 4 is accepted.
    EXPECT_EQ(1001, data.CreateSurface(context, 0, 1e-6, 0, 1.0, 0, surface));
    ASSERT_EQ(1000, data.CreateSurface(context, 0, 1e-6, 4, 1.0, 0, surface));
    std::unique_ptr<GkBSplineSurface> owned(surface);
    // Every section is the surface's line at its station (sections along u).
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // The surface's v follows the rails' own parameter, so a fraction t has to be mapped through a
    // rail's interval before the surface is evaluated.
    GkExtent1d const stations = data.Curves[0]->GetNaturalInterval();
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        GkBSplineCurve* section = nullptr;
        ASSERT_EQ(1000, data.CreateSection(context, t, 0, 1.0, 0, section));
        std::unique_ptr<GkBSplineCurve> s(section);
        // The same fraction f is mapped linearly into the section's interval and the surface's u
        // range. The points agree only if both the shapes and their parametrisations match.
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            GkVector3d on, at;
            section->EvaluatePoint(section->GetNaturalInterval().Evaluate(f), on);
            double const u = domain.GetMin().x + f * (domain.GetMax().x - domain.GetMin().x);
            surface->EvaluatePoint(GkVector2d(u, stations.Evaluate(t)), at);
            EXPECT_NEAR(0.0, (on - at).Length(), 1e-6) << t << " " << f;
        }
    }
}

TEST(FillingSurface, LoopsOfOneAndFourEdges)
{
    GkContext context{1000, 200, 200, 200};
    GkTA<int> unused(context);
    // A cylinder's lid: one closed circle of radius 1.
    std::unique_ptr<GkBrep> cylinder(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
    GkTA<GkEdge*> edges(context), lid(context);
    cylinder->GetEdges(edges);
    // Stops at the first closed edge, because the lid must be bounded by one circle alone.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsClosed()) {
            lid.Add(edges[i]);
            break;
        }
    ASSERT_EQ(1u, lid.GetSize());
    GkBrep* disc = nullptr;
    ASSERT_EQ(1000, GkInterface::BuildFillingSurface(context, lid, unused, 0.0, 0, 0, disc));
    std::unique_ptr<GkBrep> ownedDisc(disc);
    // Four quarters of the circle, each laid out by arc length (an
    // approximation of the arc) and filled: the unit disc to a few 1e-3.
    EXPECT_NEAR(3.141592653589793, Area(disc), 5e-3);

    // The four edges of a box face: the face itself.
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    GkTA<GkFace*> faces(context);
    box->GetFaces(faces);
    GkTA<GkEdge*> square(context);
    faces[0]->GetEdges(square);
    ASSERT_EQ(4u, square.GetSize());
    GkBrep* patch = nullptr;
    ASSERT_EQ(1000, GkInterface::BuildFillingSurface(context, square, unused, 0.0, 0, 0, patch));
    std::unique_ptr<GkBrep> ownedPatch(patch);
    // The patch over four straight, coplanar sides of length 2 is flat, with area 2 * 2 = 4, so
    // the tolerance can be far tighter than for the disc.
    EXPECT_NEAR(4.0, Area(patch), 1e-9);

    // Three edges of it do not close.
    square.RemoveAt(3, 1);
    GkBrep* open = nullptr;
    EXPECT_EQ(1001, GkInterface::BuildFillingSurface(context, square, unused, 0.0, 0, 0, open));
    EXPECT_EQ(nullptr, open);
    GkTA<GkEdge*> none(context);
    // An empty list has its own status, 1006, distinct from the 1001 of a chain that doesn't
    // close.
    EXPECT_EQ(1006, GkInterface::BuildFillingSurface(context, none, unused, 0.0, 0, 0, open));
}

} // namespace

namespace {

TEST(SweepsThroughBoxes, SheetPassesThroughTheWholeBox)
{
    GkContext context{1000, 200, 200, 200};
    GkExtent3d const box(GkVector3d(0, 0, 0), GkVector3d(2, 2, 2));
    std::unique_ptr<GkBSplineCurve> line(gktest::Line(context, GkVector3d(0, 1, 1), GkVector3d(2, 1, 1)));
    GkTA<GkCurve*> curves(context);
    curves.Add(line.get());
    // Two lengths show that the sweep vector's length scales the sheet and doesn't just give its
    // direction.
    for (double length : {1.0, 2.0}) {
        GkBrep* sheet = nullptr;
        ASSERT_EQ(1000, GkInterface::BuildSweepThroughBox(context, 1e-6, box, curves, GkVector3d(0, 0, length),
                                                          sheet));
        std::unique_ptr<GkBrep> owned(sheet);
        GkExtent3d extent;
        ASSERT_EQ(1000, sheet->CalculateBoundingBox(extent, 1));
        // The box's bounding sphere has centre (1, 1, 1) and radius sqrt(3).
        double const half = 1.5 * std::sqrt(3.0) * length;
        // The sheet reaches 1.5 sphere radii times the length to each side of the line at z = 1.
        // For length 1, half is about 2.598 and z runs from -1.598 to 3.598; for length 2, from
        // -4.196 to 6.196.
        EXPECT_NEAR(1.0 - half, extent.GetMin().z, 1e-9) << length;
        EXPECT_NEAR(1.0 + half, extent.GetMax().z, 1e-9) << length;
        EXPECT_NEAR(0.0, extent.GetMin().x, 1e-9);
        EXPECT_NEAR(2.0, extent.GetMax().x, 1e-9);
    }
}

TEST(SweepsThroughBoxes, CrossingSweepsGiveTheirIntersectionLine)
{
    GkContext context{1000, 200, 200, 200};
    // Swept along z, this line gives a sheet in the plane y = 0 and the next one a sheet in x =
    // 0.5, so they meet in the vertical line through (0.5, 0).
    std::unique_ptr<GkBSplineCurve> base(gktest::Line(context, GkVector3d(-1, 0, 0), GkVector3d(2, 0, 0)));
    std::unique_ptr<GkBSplineCurve> cross(gktest::Line(context, GkVector3d(0.5, -1, 0), GkVector3d(0.5, 1, 0)));
    GkTA<GkCurve*> bases(context), crosses(context);
    bases.Add(base.get());
    crosses.Add(cross.get());
    GkTA<GkVector3d> directions(context);
    directions.Add(GkVector3d(0, 0, 1));
    GkBrep* wires = nullptr;
    ASSERT_EQ(1000, GkInterface::BuildXCurves(context, 1e-6, bases, GkVector3d(0, 0, 1), crosses, directions, wires));
    std::unique_ptr<GkBrep> owned(wires);
    GkTA<GkEdge*> edges(context);
    ASSERT_EQ(1000, wires->GetEdges(edges));
    // Without this check an empty result would pass, since the loop below would test nothing.
    ASSERT_GE(edges.GetSize(), 1u);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        EXPECT_TRUE(edges[i]->IsWire());
        // Both ends and the middle are checked in x and y only; how far the line reaches in z is
        // left open.
        for (double f : {0.0, 0.5, 1.0}) {
            GkVector3d p;
            edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().Evaluate(f), p);
            EXPECT_NEAR(0.5, p.x, 1e-6);
            EXPECT_NEAR(0.0, p.y, 1e-6);
        }
    }
}

} // namespace
