// Hidden-curve removal of small solids and sheets: the cube seen along its
// diagonal (nine edges drawn, the three at the far corner hidden), a cube
// whose edges pass behind another's outline, the cylinder's outline, the edge
// tests on lamina, wire and cube edges, known end states, the progress lines,
// a view that is no frame, a removal whose rays cannot be fired, the
// outline of a hole's wall and the marks on its rims, cuts that do not
// depend on what was cut before.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkHCR.h"
#include "GkVertex.h"
#include "../../../Modelcore/src/gkos_errorInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

using namespace gktest;

namespace {

// Each cut of a classification as its numbers: where, what kind, of what
// (as `of` names the object), how far off.
template <class Of> std::vector<std::string> CutsAsText(GkCurveClass const& classification, Of of)
{
    std::vector<std::string> out;
    for (unsigned long k = 0; k < classification.GetSize(); ++k) {
        GkCurveInterval const& piece = classification[k];
        GkPointClass const* ends[2] = {&piece.m_sStartClass, &piece.m_sEndClass};
        char line[256];
        std::snprintf(line, sizeof line, "%a %a", piece.m_sExtent.GetMin(), piece.m_sExtent.GetMax());
        std::string text = line;
        for (GkPointClass const* e : ends) {
            std::snprintf(line, sizeof line, " %d %s %a %a", (int)e->GetPointClass(), of(e->GetObject()).c_str(),
                          e->GetDeviation(), e->GetTParam());
            text += line;
        }
        out.push_back(text);
    }
    return out;
}

// The placement that turns model space so that the unit direction toward
// the viewer becomes +z.
GkAxis2Placement ViewToward(GkVector3d toward)
{
    toward.Unitize();
    GkVector3d helper = std::fabs(toward.z) < 0.9 ? GkVector3d(0, 0, 1) : GkVector3d(1, 0, 0);
    GkVector3d x = helper * toward;
    x.Unitize();
    GkVector3d y = toward * x;
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(0, 0, 0), x, y);
    GkAxis2Placement view;
    frame.Invert(view);
    return view;
}

double TotalLength(const GkTA<GkCurve*>& curves)
{
    double length = 0.0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        length += curves[i]->ApproximateLength(curves[i]->GetNaturalInterval(), 20);
    return length;
}

GkVector3d Middle(const GkCurve* curve)
{
    GkVector3d p;
    curve->EvaluatePoint(curve->GetNaturalInterval().Evaluate(0.5), p);
    return p;
}

// Every drawn piece, the visible ones first, with its start, end and middle.
template <class Visit>
void ForEachPiece(GkHCR& hcr, Visit visit)
{
    for (const GkTA<GkCurve*>* curves : {hcr.GetVisibleCurves(), hcr.GetHiddenCurves()})
        for (unsigned long i = 0; i < curves->GetSize(); ++i) {
            GkCurve const* c = (*curves)[i];
            GkExtent1d const natural = c->GetNaturalInterval();
            GkVector3d a, b;
            c->EvaluatePoint(natural.GetMin(), a);
            c->EvaluatePoint(natural.GetMax(), b);
            visit(c, a, b, Middle(c));
        }
}

} // namespace

TEST(HiddenCurves, CubeAlongItsDiagonalHidesTheThreeEdgesOfTheFarCorner)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(cube);
    ReportCapture capture;
    long const raysBefore = GkHCR::GetRayCount();
    GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());

    GkTA<GkCurve*> const& visible = *hcr.GetVisibleCurves();
    GkTA<GkCurve*> const& hidden = *hcr.GetHiddenCurves();
    ASSERT_EQ(9u, visible.GetSize());
    ASSERT_EQ(3u, hidden.GetSize());
    EXPECT_NEAR(18.0, TotalLength(visible), 1e-9);
    EXPECT_NEAR(6.0, TotalLength(hidden), 1e-9);
    // Back in model space: every hidden edge runs from the far corner
    // (-1, -1, -1), so its middle has two coordinates -1 and one 0.
    for (unsigned long i = 0; i < hidden.GetSize(); ++i) {
        GkVector3d const m = Middle(hidden[i]);
        EXPECT_NEAR(-2.0, m.x + m.y + m.z, 1e-9) << i;
    }
    for (unsigned long i = 0; i < visible.GetSize(); ++i) {
        GkVector3d const m = Middle(visible[i]);
        EXPECT_GT(m.x + m.y + m.z, -1.0 - 1e-9) << i;
    }
    // The caller's cube is not turned.
    GkExtent3d modelBox;
    ASSERT_EQ(1000, cube->CalculateBoundingBox(modelBox, 0));
    EXPECT_NEAR(-1.0, modelBox.GetMin().x, 1e-12);
    EXPECT_NEAR(1.0, modelBox.GetMax().z, 1e-12);

    // The three far edges are hidden whole without a ray; each of the nine
    // others crosses no silhouette and is decided by one ray.
    long const rays = GkHCR::GetRayCount() - raysBefore;
    EXPECT_EQ(9, rays);
    std::string const expected = std::string("\n\nHidden Curve - Copy of Brep Done\n") +
                                 "                   Silhouette of Brep Done\n" + " Edge # 0 of 12 Completed\n" +
                                 " Edge # 10 of 12 Completed\n" +
                                 "                   Curve Classify Ray Count = " +
                                 std::to_string(GkHCR::GetRayCount()) + "\n";
    EXPECT_EQ(expected, capture.Text());
}

// Pieces of 1e-6 or less are left out, whatever their visibility; the
// three back-facing edges are output whole, short or not. Cubes just below
// and above the limit, and one well above it, along their diagonal.
TEST(HiddenCurves, EdgesNoLongerThanTheLengthLimitGiveNoVisiblePieces)
{
    struct Case {
        double side;
        unsigned long visible;
    } const cases[] = {{0.9e-6, 0}, {1.1e-6, 9}, {3e-6, 9}};
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), c.side));
        ASSERT_TRUE(cube) << c.side;
        ReportCapture capture;
        GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility()) << c.side;
        ASSERT_EQ(c.visible, hcr.GetVisibleCurves()->GetSize()) << c.side;
        ASSERT_EQ(3u, hcr.GetHiddenCurves()->GetSize()) << c.side;
        EXPECT_NEAR((double)c.visible * c.side, TotalLength(*hcr.GetVisibleCurves()), 1e-15) << c.side;
        EXPECT_NEAR(3.0 * c.side, TotalLength(*hcr.GetHiddenCurves()), 1e-15) << c.side;
    }
}

TEST(HiddenCurves, CylinderFromTheSideIsOutlinedByTwoLines)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cyl(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_TRUE(cyl);
    GkHCR hcr(ctx, cyl.get(), ViewToward(GkVector3d(1, 1, 0)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeSilhouettes());
    ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
    // The outline runs along z through (-1, 1, 0) / sqrt(2) and its opposite.
    int outline = 0;
    GkTA<GkCurve*> const& visible = *hcr.GetVisibleCurves();
    for (unsigned long i = 0; i < visible.GetSize(); ++i) {
        GkExtent1d const natural = visible[i]->GetNaturalInterval();
        GkVector3d a, b;
        visible[i]->EvaluatePoint(natural.GetMin(), a);
        visible[i]->EvaluatePoint(natural.GetMax(), b);
        GkVector3d const m = Middle(visible[i]);
        if (std::fabs(std::fabs(b.z - a.z) - 2.0) < 1e-6 && (b - a - GkVector3d(0, 0, b.z - a.z)).Length() < 1e-6 &&
            std::fabs(m.x + m.y) < 1e-6 && std::fabs(std::fabs(m.x) - std::sqrt(0.5)) < 1e-6)
            ++outline;
    }
    EXPECT_EQ(2, outline);
}

// The wall of a hole through a cube, seen obliquely: its outline is two
// lines along the hole, each drawn end to end (visible and hidden pieces
// together). The first line imprinted splits the wall's face; the second
// lies on the other piece, which the imprint has to find.
TEST(HiddenCurves, BothOutlineLinesOfAHolesWallAreDrawn)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    ASSERT_TRUE(holed);
    for (GkVector3d const toward : {GkVector3d(-0.3, 0.5, 0.8), GkVector3d(0.4, -0.7, 1.0)}) {
        GkHCR hcr(ctx, holed.get(), ViewToward(toward), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
        // The wall's normal is square to the view where it runs along
        // (toward.y, -toward.x) in the plane, at radius 0.5.
        GkVector3d foot(toward.y, -toward.x, 0.0);
        foot.Unitize();
        foot = 0.5 * foot;
        for (double side : {1.0, -1.0}) {
            double drawn = 0.0;
            ForEachPiece(hcr, [&](GkCurve const*, GkVector3d const& a, GkVector3d const& b, GkVector3d const& m) {
                if ((GkVector3d(a.x, a.y, 0) - side * foot).Length() < 1e-6 &&
                    (GkVector3d(b.x, b.y, 0) - side * foot).Length() < 1e-6 &&
                    (GkVector3d(m.x, m.y, 0) - side * foot).Length() < 1e-6)
                    drawn += std::fabs(b.z - a.z);
            });
            EXPECT_NEAR(2.0, drawn, 1e-9) << toward.x << " " << side;
        }
    }
}

// A cylinder's outline rulings, imprinted straight, are told apart by the
// way the surface curves at them: a solid cylinder's curves away from the
// viewer behind its outline, which is drawn visible end to end; a hole's wall
// curves toward the viewer, and each of its outline rulings is a concave
// silhouette, drawn hidden as one piece from end to end. The views see the
// rulings from above, below, the side and nearly along the axis.
TEST(HiddenCurves, OutlineRulingsOfASolidAreDrawnVisibleAndOfAHoleHidden)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        double radius;
        bool hole;
    } const solids[] = {
        {"cylinder", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, -1), 1.0, 2.0); }, 1.0, false},
        {"holed cube", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, 0.5, true},
    };
    GkVector3d const views[] = {GkVector3d(0.4, -0.7, 1.0), GkVector3d(-0.3, 0.5, 0.8), GkVector3d(-1, 1, 1),
                                GkVector3d(0.3, 0.2, -1),   GkVector3d(1, 0, 0.01),     GkVector3d(0.1, 0.05, 1.0)};
    for (Case const& c : solids) {
        std::unique_ptr<GkBrep> brep(c.make(ctx));
        ASSERT_TRUE(brep) << c.name;
        for (GkVector3d const& toward : views) {
            GkHCR hcr(ctx, brep.get(), ViewToward(toward), 1e-6, 0.01);
            ASSERT_EQ(1000, hcr.ComputeGlobalVisibility()) << c.name;
            GkVector3d foot(toward.y, -toward.x, 0.0);
            foot.Unitize();
            foot = c.radius * foot;
            for (double side : {1.0, -1.0}) {
                auto on = [&](GkVector3d const& p) { return (GkVector3d(p.x, p.y, 0) - side * foot).Length() < 1e-6; };
                int visible = 0, hidden = 0;
                double visibleLength = 0.0, hiddenLength = 0.0;
                GkTA<GkCurve*> const& shown = *hcr.GetVisibleCurves();
                ForEachPiece(hcr, [&](GkCurve const* k, GkVector3d const& a, GkVector3d const& b, GkVector3d const& m) {
                    if (!on(a) || !on(b) || !on(m))
                        return;
                    int seen = 0;
                    for (unsigned long i = 0; i < shown.GetSize(); ++i)
                        seen = seen || shown[i] == k;
                    ++(seen ? visible : hidden);
                    (seen ? visibleLength : hiddenLength) += std::fabs(b.z - a.z);
                });
                std::string const at = std::string(c.name) + " toward " + std::to_string(toward.x) + " " +
                                       std::to_string(toward.y) + " " + std::to_string(toward.z) + " side " +
                                       std::to_string(side);
                if (c.hole) {
                    EXPECT_EQ(0, visible) << at;
                    EXPECT_EQ(1, hidden) << at;
                    EXPECT_NEAR(2.0, hiddenLength, 1e-9) << at;
                } else {
                    EXPECT_EQ(0, hidden) << at;
                    EXPECT_LE(1, visible) << at;
                    EXPECT_NEAR(2.0, visibleLength, 1e-9) << at;
                }
            }
        }
    }
}

TEST(HiddenCurves, EdgeTestsTellSilhouetteAndBackFacingEdges)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        const char* name;
        GkBrep* brep;
        GkAxis2Placement view;
        unsigned long edges, silhouette, backFacing;
    };
    TopoImageSpec lamina = LaminaSquareSpec(ctx);
    GkBrep* wires = new (ctx) GkBrep;
    ASSERT_EQ(1000, MakeWireChain(*wires, 3));
    Case cases[] = {
        // Every edge of a sheet outlines it; nothing hides behind a sheet's edge.
        {"lamina", BuildBrep(ctx, lamina), ViewToward(GkVector3d(0.2, 0.3, 1)), 4, 4, 0},
        {"wire", wires, ViewToward(GkVector3d(0, 0, 1)), 3, 0, 0},
        // The hexagon outline, the three edges at the far corner, and the
        // three at the near corner which are neither.
        {"cube along its diagonal", box(ctx, GkVector3d(0, 0, 0), 2.0), ViewToward(GkVector3d(1, 1, 1)), 12, 6, 3},
        {"cube along the other diagonal", box(ctx, GkVector3d(0, 0, 0), 2.0), ViewToward(GkVector3d(-1, 1, -1)), 12,
         6, 3},
    };
    for (Case& c : cases) {
        std::unique_ptr<GkBrep> brep(c.brep);
        ASSERT_TRUE(brep) << c.name;
        GkHCR hcr(ctx, brep.get(), c.view, 1e-6, 0.01);
        GkTA<GkEdge*> edges(ctx);
        ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges)) << c.name;
        EXPECT_EQ(c.edges, edges.GetSize()) << c.name;
        unsigned long silhouette = 0, backFacing = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            int const s = hcr.IsSilhouetteEdge(edges[i]);
            int const b = hcr.IsBackFacingEdge(edges[i]);
            EXPECT_TRUE(s == 0 || s == 1) << c.name;
            EXPECT_FALSE(s && b) << c.name << " edge " << i;
            silhouette += s;
            backFacing += b;
        }
        EXPECT_EQ(c.silhouette, silhouette) << c.name;
        EXPECT_EQ(c.backFacing, backFacing) << c.name;
    }
}

TEST(HiddenCurves, FacesOfTheCubeFaceTheViewerOrNot)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(cube);
    GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, hcr.GetViewBrep()->GetFaces(faces));
    int front = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        front += hcr.IsFrontFacingFace(faces[i]);
    // The three faces away from the viewer each have two edges at the far corner.
    EXPECT_EQ(3, front);
}

// The sweep over the edges marks what the edge tests answer, its shortcut
// for cylinders' sides (the normal as the radial, the net's sense read once)
// included: no edge it left unmarked is a silhouette, and every edge facing
// away is drawn hidden from end to end. A solid cylinder's wall faces away
// from its axis, a hole's toward it; the views see the rims from above,
// below and the side.
TEST(HiddenCurves, TheSweepMarksTheEdgesTheEdgeTestsTell)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        const char* name;
        GkBrep* (*make)(GkContext const&);
    } const solids[] = {
        {"cylinder", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), 1.0, 2.0); }},
        {"holed cube", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }},
    };
    GkVector3d const views[] = {GkVector3d(0.4, -0.7, 1.0), GkVector3d(-0.3, 0.5, 0.8), GkVector3d(0.2, 0.9, -0.4),
                                GkVector3d(-0.7, -0.2, -0.5), GkVector3d(1.0, 0.3, 0.05)};
    for (Case const& c : solids) {
        std::unique_ptr<GkBrep> brep(c.make(ctx));
        ASSERT_TRUE(brep) << c.name;
        for (GkVector3d const& toward : views) {
            std::string const view = std::string(c.name) + " toward " + std::to_string(toward.x) + " " +
                                     std::to_string(toward.y) + " " + std::to_string(toward.z);
            GkHCR hcr(ctx, brep.get(), ViewToward(toward), 1e-6, 0.01);
            ASSERT_EQ(1000, hcr.ComputeSilhouettes()) << view;
            GkTA<GkEdge*> edges(ctx);
            ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges)) << view;
            std::vector<GkEdge*> away;
            int rims = 0;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                GkTA<GkFace*> faces(ctx);
                edges[i]->GetFaces(faces);
                ASSERT_EQ(2u, faces.GetSize()) << view << " edge " << i;
                rims += faces[0]->GetSurface()->IsKindOf(GK_TYPE_PLANE) != faces[1]->GetSurface()->IsKindOf(GK_TYPE_PLANE);
                EXPECT_EQ(0, hcr.IsSilhouetteEdge(edges[i])) << view << " edge " << i;
                if (hcr.IsBackFacingEdge(edges[i]))
                    away.push_back(edges[i]);
            }
            EXPECT_LE(2, rims) << view;
            EXPECT_LE(1u, away.size()) << view;
            // The edges facing away, as they are before the pieces are drawn.
            struct Span {
                GkVector3d a, b;
                double length;
            };
            std::vector<Span> spans;
            for (GkEdge* edge : away) {
                GkExtent1d const interval = edge->GetInterval();
                Span span;
                edge->GetCurve()->EvaluatePoint(interval.GetMin(), span.a);
                edge->GetCurve()->EvaluatePoint(interval.GetMax(), span.b);
                span.length = edge->GetCurve()->ApproximateLength(interval, 50);
                spans.push_back(span);
            }
            ASSERT_EQ(1000, hcr.ComputeGlobalVisibility()) << view;
            // In model space: each span comes back hidden, whole.
            GkAxis2Placement const toModel = [&] {
                GkAxis2Placement inverse;
                ViewToward(toward).Invert(inverse);
                return inverse;
            }();
            for (Span const& span : spans) {
                GkVector3d a, b;
                toModel.TransformPoint(span.a, a);
                toModel.TransformPoint(span.b, b);
                int found = 0;
                GkTA<GkCurve*> const& hidden = *hcr.GetHiddenCurves();
                for (unsigned long k = 0; k < hidden.GetSize(); ++k) {
                    GkExtent1d const natural = hidden[k]->GetNaturalInterval();
                    GkVector3d p, q;
                    hidden[k]->EvaluatePoint(natural.GetMin(), p);
                    hidden[k]->EvaluatePoint(natural.GetMax(), q);
                    found += (p - a).Length() < 1e-9 && (q - b).Length() < 1e-9 &&
                             std::fabs(hidden[k]->ApproximateLength(natural, 50) - span.length) < 1e-9;
                }
                EXPECT_EQ(1, found) << view;
            }
        }
    }
}

TEST(HiddenCurves, AViewThatIsNoFrameIsRefusedWithNothingMade)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(cube);
    GkAxis2Placement zero;
    zero.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
    ReportCapture capture;
    long const raysBefore = GkHCR::GetRayCount();
    GkHCR hcr(ctx, cube.get(), zero, 1e-6, 0.01);
    EXPECT_EQ(1007, hcr.ComputeSilhouettes());
    EXPECT_EQ(1007, hcr.ComputeGlobalVisibility());
    EXPECT_EQ(nullptr, hcr.GetViewBrep());
    EXPECT_EQ(0u, hcr.GetVisibleCurves()->GetSize());
    EXPECT_EQ(0u, hcr.GetHiddenCurves()->GetSize());
    EXPECT_EQ(raysBefore, GkHCR::GetRayCount());
    EXPECT_GE(capture.Count(1007), 1);
}

// A cube too large for a voxel grid: no ray tracer can be made. Points are
// then drawn as visible without a ray, and the removal does not claim success.
TEST(HiddenCurves, WithoutARayTracerPointsAreVisibleAndTheRemovalFails)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 1e300));
    ASSERT_TRUE(cube);
    ReportCapture capture;
    long const raysBefore = GkHCR::GetRayCount();
    GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
    GkVector3d inside(0, 0, 0);
    EXPECT_EQ(1, hcr.IsPointVisible(inside));
    EXPECT_GE(capture.Count(1001), 1);
    EXPECT_EQ(1, hcr.IsPointVisible(inside));
    EXPECT_EQ(raysBefore, GkHCR::GetRayCount());
    EXPECT_EQ(1001, hcr.ComputeGlobalVisibility());
    EXPECT_EQ(raysBefore, GkHCR::GetRayCount());
}

// A known end state decides a whole uncut edge without a ray; none given, one
// ray does. The edge runs from the cube's near corner, in plain view.
TEST(HiddenCurves, KnownEndStatesDecideAnUncutEdgeWithoutARay)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(cube);
    GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeSilhouettes());
    GkTA<GkEdge*> edges(ctx);
    ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges));
    GkEdge* front = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !front; ++i) {
        GkTA<GkVertex*> ends(ctx);
        edges[i]->GetVertices(ends);
        for (unsigned long j = 0; j < ends.GetSize(); ++j)
            if (std::fabs(ends[j]->GetPoint().z - std::sqrt(3.0)) < 1e-9)
                front = edges[i];
    }
    ASSERT_NE(nullptr, front);
    struct Case {
        unsigned long start, end;
        long expectedClass, rays;
    } const cases[] = {{1, 0, 100, 0}, {2, 0, 101, 0}, {0, 1, 100, 0}, {0, 2, 101, 0}, {0, 0, 100, 1}};
    for (Case const& c : cases) {
        GkCurveInterval buffer[64];
        GkCurveClass classification(front->GetCurve(), front->GetInterval(), nullptr, front->GetTolerance(), 64,
                                    buffer);
        long const before = GkHCR::GetRayCount();
        ASSERT_EQ(1000, hcr.ComputeCurveVisibility(classification, c.start, c.end)) << c.start << c.end;
        ASSERT_EQ(1u, classification.GetSize()) << c.start << c.end;
        EXPECT_EQ(c.expectedClass, (long)classification[0].m_sInteriorClass.GetPointClass()) << c.start << c.end;
        EXPECT_EQ(c.rays, GkHCR::GetRayCount() - before) << c.start << c.end;
    }
}

// The cube along its diagonal: its outline is the hexagon of six edges, and
// no edge passes behind another in its middle, so each edge keeps one
// interval. An end on the hexagon is marked as on its vertex (the ends of the
// outline edges themselves and the outer ends of the six spokes), the front
// and the back corner are not marked at all.
TEST(HiddenCurves, StraightEdgesAreMarkedAtTheirOutlineEndsAndCutNowhereElse)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(cube);
    GkHCR hcr(ctx, cube.get(), ViewToward(GkVector3d(1, 1, 1)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeSilhouettes());
    GkTA<GkEdge*> edges(ctx);
    ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges));
    ASSERT_EQ(12u, edges.GetSize());
    int outlineEnds = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkCurveInterval buffer[64];
        GkCurveClass classification(edge->GetCurve(), edge->GetInterval(), nullptr, edge->GetTolerance(), 64, buffer);
        ASSERT_EQ(1000, hcr.IntersectCurveWithSilhouettes(classification)) << i;
        ASSERT_EQ(1u, classification.GetSize()) << i;
        EXPECT_EQ(edge->GetInterval().GetMin(), classification[0].m_sExtent.GetMin()) << i;
        EXPECT_EQ(edge->GetInterval().GetMax(), classification[0].m_sExtent.GetMax()) << i;
        double const ends[2] = {edge->GetInterval().GetMin(), edge->GetInterval().GetMax()};
        GkPointClass const* classes[2] = {&classification[0].m_sStartClass, &classification[0].m_sEndClass};
        GkTA<GkVertex*> vertices(ctx);
        edge->GetVertices(vertices);
        for (int e = 0; e < 2; ++e) {
            GkVector3d at;
            ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(ends[e], at));
            GkVertex* vertex = nullptr;
            for (unsigned long v = 0; v < vertices.GetSize(); ++v)
                if ((vertices[v]->GetPoint() - at).Length() < 1e-9)
                    vertex = vertices[v];
            ASSERT_NE(nullptr, vertex) << i;
            bool const onOutline = std::fabs(std::fabs(at.z) - std::sqrt(3.0)) > 1e-6;
            if (onOutline) {
                ++outlineEnds;
                EXPECT_EQ(GK_POINT_ON_VERTEX, classes[e]->GetPointClass()) << i << " " << e;
                EXPECT_EQ(vertex, classes[e]->GetObject()) << i << " " << e;
                EXPECT_NEAR(0.0, classes[e]->GetDeviation(), 1e-9) << i << " " << e;
            } else {
                EXPECT_EQ(GK_POINT_UNKNOWN, classes[e]->GetPointClass()) << i << " " << e;
            }
        }
    }
    // Six outline edges with two ends each, six spokes with one.
    EXPECT_EQ(18, outlineEnds);
}

// A cube far behind a cylinder, seen nearly along the axis: the cube's
// straight edges pass behind the cylinder's circles and outline lines and
// are cut there, so every piece is wholly visible or wholly hidden, as the
// solids themselves tell at points along it.
TEST(HiddenCurves, PiecesOfEdgesBehindACylinderAreWhollyVisibleOrHidden)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> scene(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 1.0));
    std::unique_ptr<GkBrep> far(box(ctx, GkVector3d(0.3, 0.2, -3), 2.0));
    ASSERT_TRUE(scene && far);
    ASSERT_EQ(1000, scene->MergeBrep(*far, 0, 0, 1));
    GkVector3d toward(0.1, 0.2, 1);
    toward.Unitize();
    GkHCR hcr(ctx, scene.get(), ViewToward(toward), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());

    // Whether the way from q toward the viewer runs through either solid.
    auto hidden = [&toward](GkVector3d const& q) {
        double const margin = 1e-7;
        // Cylinder x^2 + y^2 <= 1, 0 <= z <= 1.
        double lo = (0.0 - q.z) / toward.z, hi = (1.0 - q.z) / toward.z;
        double const a = toward.x * toward.x + toward.y * toward.y, b = 2 * (q.x * toward.x + q.y * toward.y),
                     c = q.x * q.x + q.y * q.y - (1.0 - margin) * (1.0 - margin);
        double const disc = b * b - 4 * a * c;
        if (disc > 0) {
            double const s0 = (-b - std::sqrt(disc)) / (2 * a), s1 = (-b + std::sqrt(disc)) / (2 * a);
            if (std::fmax(std::fmax(lo, s0), margin) < std::fmin(hi, s1) - margin)
                return true;
        }
        // Cube [-0.7, 1.3] x [-0.8, 1.2] x [-4, -2], its surface left aside.
        double const boxLo[3] = {-0.7 + margin, -0.8 + margin, -4 + margin};
        double const boxHi[3] = {1.3 - margin, 1.2 - margin, -2 - margin};
        double const from[3] = {q.x, q.y, q.z}, along[3] = {toward.x, toward.y, toward.z};
        lo = margin;
        hi = 1e20;
        for (int k = 0; k < 3; ++k) {
            double t0 = (boxLo[k] - from[k]) / along[k], t1 = (boxHi[k] - from[k]) / along[k];
            if (t0 > t1)
                std::swap(t0, t1);
            lo = std::fmax(lo, t0);
            hi = std::fmin(hi, t1);
        }
        return lo < hi;
    };
    int cubePieces = 0, checked = 0;
    for (int side = 0; side < 2; ++side) {
        GkTA<GkCurve*> const& pieces = side ? *hcr.GetHiddenCurves() : *hcr.GetVisibleCurves();
        for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
            GkCurve const* piece = pieces[i];
            GkExtent1d const natural = piece->GetNaturalInterval();
            if (piece->ApproximateLength(natural, 20) < 1e-3)
                continue;
            if (Middle(piece).z < -1.0)
                ++cubePieces;
            for (double f = 0.1; f < 0.95; f += 0.2) {
                GkVector3d q;
                ASSERT_EQ(1000, piece->EvaluatePoint(natural.Evaluate(f), q));
                EXPECT_EQ(side == 1, hidden(q))
                    << side << " " << i << " " << f << " at " << q.x << " " << q.y << " " << q.z;
                ++checked;
            }
        }
    }
    // The cube's twelve edges come out in more pieces than that: some are cut.
    EXPECT_GT(cubePieces, 12);
    EXPECT_GT(checked, 50);
}

// A cube behind another, seen nearly along z: edges of the far cube pass
// behind the near cube's outline and are cut there into a visible and a
// hidden piece; no length is lost or drawn twice.
TEST(HiddenCurves, EdgesBehindAnOutlineAreCutWhereTheyPassBehindIt)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> pair(box(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> far(box(ctx, GkVector3d(1.5, 0.5, -4), 2.0));
    ASSERT_TRUE(pair && far);
    ASSERT_EQ(1000, pair->MergeBrep(*far, 0, 0, 1));
    GkHCR hcr(ctx, pair.get(), ViewToward(GkVector3d(0.1, 0.2, 1)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
    GkTA<GkCurve*> const& visible = *hcr.GetVisibleCurves();
    GkTA<GkCurve*> const& hidden = *hcr.GetHiddenCurves();
    // Nine edges of the near cube and nine of the far one are drawn, three of
    // each hidden whole. Two edges of the far cube's near top corner
    // (0.5, -0.5, -3) pass behind the near cube's bottom outline: from the
    // point p on them, p + t (0.1, 0.2, 1) enters the near cube at z = -1
    // (t = 2) while x + 0.2 <= 1 and y + 0.4 <= 1.
    EXPECT_EQ(18u, visible.GetSize());
    EXPECT_EQ(8u, hidden.GetSize());
    EXPECT_NEAR(34.6, TotalLength(visible), 1e-6);
    EXPECT_NEAR(13.4, TotalLength(hidden), 1e-6);
    auto count = [](const GkTA<GkCurve*>& curves, GkVector3d const& p, GkVector3d const& q) {
        int n = 0;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkExtent1d const natural = curves[i]->GetNaturalInterval();
            GkVector3d a, b;
            curves[i]->EvaluatePoint(natural.GetMin(), a);
            curves[i]->EvaluatePoint(natural.GetMax(), b);
            if (((a - p).Length() < 1e-6 && (b - q).Length() < 1e-6) ||
                ((a - q).Length() < 1e-6 && (b - p).Length() < 1e-6))
                ++n;
        }
        return n;
    };
    GkVector3d const corner(0.5, -0.5, -3), alongX(0.8, -0.5, -3), alongY(0.5, 0.6, -3);
    EXPECT_EQ(1, count(hidden, corner, alongX));
    EXPECT_EQ(1, count(visible, alongX, GkVector3d(2.5, -0.5, -3)));
    EXPECT_EQ(1, count(hidden, corner, alongY));
    EXPECT_EQ(1, count(visible, alongY, GkVector3d(0.5, 1.5, -3)));
}

// Progress is written every tenth edge while there are fewer than a thousand.
TEST(HiddenCurves, ProgressLinesCountTheEdgesOfAStudBlock)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> block(stud_block(ctx, 4));
    ASSERT_TRUE(block);
    ReportCapture capture;
    GkHCR hcr(ctx, block.get(), ViewToward(GkVector3d(0.4, -0.7, 1)), 1e-6, 0.01);
    ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
    std::string expected;
    for (long i = 0; i < 204; i += 10)
        expected += " Edge # " + std::to_string(i) + " of 204 Completed\n";
    std::string const text = capture.Text();
    std::size_t const from = text.find(" Edge # ");
    std::size_t const to = text.find("                   Curve Classify");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    EXPECT_EQ(expected, text.substr(from, to - from));
    EXPECT_EQ(204u, hcr.GetVisibleCurves()->GetSize() + hcr.GetHiddenCurves()->GetSize());
}

// The progress lines are formatted only for an observer, but written either
// way: a removal nobody watches counts as many texts as one that is
// watched, and the watched one reads every line.
TEST(HiddenCurves, ProgressLinesCountAsWrittenWhetherOrNotTheyAreRead)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> block(stud_block(ctx, 4));
    ASSERT_TRUE(block);
    GkAxis2Placement const view = ViewToward(GkVector3d(0.4, -0.7, 1));
    EXPECT_EQ(0, gkos_WriteBufferObserved());
    unsigned long const before = gkos_ReportCount();
    {
        GkHCR hcr(ctx, block.get(), view, 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
    }
    unsigned long const unread = gkos_ReportCount() - before;
    ReportCapture capture;
    EXPECT_EQ(1, gkos_WriteBufferObserved());
    unsigned long const start = gkos_ReportCount();
    {
        GkHCR hcr(ctx, block.get(), view, 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
    }
    // Two headings, 21 progress lines (every tenth of 204 edges), the rays.
    EXPECT_EQ(24u, capture.pieces.size());
    EXPECT_TRUE(capture.codes.empty());
    EXPECT_EQ(24u, unread);
    EXPECT_EQ(unread, gkos_ReportCount() - start);
    EXPECT_EQ(" Edge # 200 of 204 Completed\n", capture.pieces[22]);
}

// Every edge asks the silhouette trees what lies in the column over it; once
// enough questions have been asked the answers come from an index of the
// trees instead, and trees of few silhouettes are listed at the first
// question. Edges of a stud block (straight silhouettes, more edges than
// questions before the index) and of a cube with a hole (curved outlines,
// fewer, listed), each classified in round after round: the cuts of every
// edge, from the trees in the first rounds and from the index later, or
// from the lists throughout, are the same to the bit.
TEST(HiddenCurves, EdgesAreCutTheSameWhetherTheTreesOrTheirIndexAnswer)
{
    struct Case {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        GkVector3d toward;
    };
    Case const cases[] = {
        {"stud block", [](GkContext const& c) { return stud_block(c, 4); }, GkVector3d(0.4, -0.7, 1.0)},
        {"holed cube", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, GkVector3d(-0.3, 0.5, 0.8)},
    };
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> solid(c.make(ctx));
        ASSERT_TRUE(solid) << c.name;
        GkHCR hcr(ctx, solid.get(), ViewToward(c.toward), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeSilhouettes()) << c.name;
        GkTA<GkEdge*> edges(ctx);
        ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges)) << c.name;
        unsigned long const n = edges.GetSize();
        ASSERT_GT(n, 0u) << c.name;
        // Each cut as its numbers: where, what kind, of what, how far off.
        auto cuts = [&](GkEdge* edge) {
            GkCurveInterval buffer[64];
            GkCurveClass classification(edge->GetCurve(), edge->GetInterval(), nullptr, edge->GetTolerance(), 64,
                                        buffer);
            EXPECT_EQ(1000, hcr.IntersectCurveWithSilhouettes(classification)) << c.name;
            return CutsAsText(classification, [](const GkObject* object) {
                char name[32];
                std::snprintf(name, sizeof name, "%p", (void const*)object);
                return std::string(name);
            });
        };
        // Rounds until the index has answered every edge at least once.
        unsigned long const rounds = 2 + 65 / n;
        std::vector<std::vector<std::string>> first;
        unsigned long cut = 0;
        for (unsigned long r = 0; r < rounds; ++r)
            for (unsigned long i = 0; i < n; ++i) {
                std::vector<std::string> const got = cuts(edges[i]);
                if (r == 0) {
                    first.push_back(got);
                    cut += got.size() > 1;
                } else {
                    EXPECT_EQ(first[i], got) << c.name << " round " << r << " edge " << i;
                }
            }
        EXPECT_GT(cut, 0u) << c.name; // some edges pass behind silhouettes
    }
}

// What a removal measures of a silhouette edge (its span, its arc, its
// hull) when another edge meets it is what the edge measures of itself when
// it is cut in turn, and the other way round. Each edge of a cube with a
// hole, whose rims are arcs of two circles each, cut alone in a removal of
// its own, and all of them cut one after another, last first, in one
// removal: the cuts are the same to the bit, each object told by its place
// in the view's edges or vertices.
TEST(HiddenCurves, AnEdgeIsCutTheSameWhateverEdgesWereCutBefore)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> solid(box_minus_cylinder(ctx, 0.5));
    ASSERT_TRUE(solid);
    GkVector3d const views[] = {GkVector3d(0.4, -0.7, 1.0), GkVector3d(-0.3, 0.5, 0.8), GkVector3d(0.3, 0.25, 0.9)};
    auto cuts = [&ctx](GkHCR& hcr, GkEdge* edge) {
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        hcr.GetViewBrep()->GetEdges(edges);
        hcr.GetViewBrep()->GetVertices(vertices);
        auto place = [&](const GkObject* object) -> long {
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                if (edges[k] == object)
                    return (long)k;
            for (unsigned long k = 0; k < vertices.GetSize(); ++k)
                if (vertices[k] == object)
                    return 1000 + (long)k;
            return object ? -2 : -1;
        };
        GkCurveInterval buffer[64];
        GkCurveClass classification(edge->GetCurve(), edge->GetInterval(), nullptr, edge->GetTolerance(), 64, buffer);
        EXPECT_EQ(1000, hcr.IntersectCurveWithSilhouettes(classification));
        return CutsAsText(classification, [&](const GkObject* object) { return std::to_string(place(object)); });
    };
    for (GkVector3d const& toward : views) {
        GkHCR all(ctx, solid.get(), ViewToward(toward), 1e-6, 0.01);
        ASSERT_EQ(1000, all.ComputeSilhouettes());
        GkTA<GkEdge*> edges(ctx);
        ASSERT_EQ(1000, all.GetViewBrep()->GetEdges(edges));
        unsigned long const n = edges.GetSize();
        ASSERT_GT(n, 10u);
        std::vector<std::vector<std::string>> together(n);
        for (unsigned long i = n; i-- > 0;)
            together[i] = cuts(all, edges[i]);
        unsigned long arcs = 0, cut = 0;
        for (unsigned long i = 0; i < n; ++i) {
            GkHCR alone(ctx, solid.get(), ViewToward(toward), 1e-6, 0.01);
            ASSERT_EQ(1000, alone.ComputeSilhouettes());
            GkTA<GkEdge*> own(ctx);
            ASSERT_EQ(1000, alone.GetViewBrep()->GetEdges(own));
            ASSERT_EQ(n, own.GetSize());
            EXPECT_EQ(cuts(alone, own[i]), together[i]) << toward.x << " " << toward.y << " edge " << i;
            arcs += own[i]->GetCurve()->GetDegree() == 2;
            cut += together[i].size() > 1;
        }
        EXPECT_GE(arcs, 4u);
        EXPECT_GT(cut, 0u); // some edges pass behind the outline
    }
}

// A removal made again on the same thread, as for another view of the same
// model, draws the same pieces to the bit: whatever it keeps of the curves
// it tested the first time answers as the tests made afresh did.
TEST(HiddenCurves, TheSameRemovalMadeAgainDrawsTheSamePieces)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    std::unique_ptr<GkBrep> studs(stud_block(ctx, 4));
    ASSERT_TRUE(holed && studs);
    GkVector3d const views[] = {GkVector3d(0.4, -0.7, 1.0), GkVector3d(-0.3, 0.5, 0.8), GkVector3d(1, 1, 1)};
    auto drawn = [&](const GkBrep* solid, GkVector3d toward) {
        GkHCR hcr(ctx, solid, ViewToward(toward), 1e-6, 0.01);
        EXPECT_EQ(1000, hcr.ComputeGlobalVisibility());
        std::vector<std::string> out;
        ForEachPiece(hcr, [&](const GkCurve* c, GkVector3d a, GkVector3d b, GkVector3d m) {
            char line[320];
            std::snprintf(line, sizeof line, "%a %a %a | %a %a %a | %a %a %a | %ld", a.x, a.y, a.z, b.x, b.y, b.z,
                          m.x, m.y, m.z, (long)c->GetDegree());
            out.push_back(line);
        });
        out.push_back(std::to_string(hcr.GetVisibleCurves()->GetSize()));
        return out;
    };
    std::vector<std::vector<std::string>> first;
    for (int pass = 0; pass < 2; ++pass)
        for (const GkBrep* solid : {holed.get(), studs.get()})
            for (GkVector3d const& toward : views) {
                std::vector<std::string> const got = drawn(solid, toward);
                EXPECT_GT(got.size(), 4u);
                if (pass == 0)
                    first.push_back(got);
                else
                    EXPECT_EQ(first[(solid == studs.get() ? 3 : 0) + (&toward - views)], got);
            }
}

// A cylinder's outline in a view off its axis is the two rulings whose
// normals lie across the view. Away from the seam they are drawn as exact
// straight segments on the rulings; on the seam the seam edge is the
// outline. Either way each ruling is drawn end to end, the visible and
// hidden pieces together. Cylinders about z through the origin: the solid
// (radius 1, height 2, seam at (1, 0)), the same standing on an unbounded
// surface, and the hole of radius 0.5 through the cube [-1, 1]^3, whose wall
// runs its parameters the other way round.
TEST(HiddenCurves, ACylindersOutlineIsItsTwoRulingsDrawnStraight)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        double radius, z0, z1;
        GkVector3d toward;
        // Both rulings off the seam: how near the exact segments lie (an
        // unbounded surface evaluates its net a million long).
        double exact;
    };
    Case const cases[] = {
        {"solid", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), 1.0, 2.0); }, 1.0, 0.0, 2.0,
         GkVector3d(1, 1, 0), 1e-12},
        {"solid", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), 1.0, 2.0); }, 1.0, 0.0, 2.0,
         GkVector3d(0.3, -0.8, 0.5), 1e-12},
        {"solid", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), 1.0, 2.0); }, 1.0, 0.0, 2.0,
         GkVector3d(0, 1, 0.3), 0},
        {"unbounded", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), 1.0, 2.0, 1); }, 1.0, 0.0,
         2.0, GkVector3d(-0.6, 0.2, 0.7), 1e-9},
        {"hole", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, 0.5, -1.0, 1.0,
         GkVector3d(0.4, -0.7, 1.0), 1e-12},
        {"hole", [](GkContext const& c) { return box_minus_cylinder(c, 0.5); }, 0.5, -1.0, 1.0,
         GkVector3d(-1.0, -0.2, 0.6), 1e-12},
    };
    for (Case const& k : cases) {
        std::unique_ptr<GkBrep> brep(k.make(ctx));
        ASSERT_TRUE(brep) << k.name;
        GkHCR hcr(ctx, brep.get(), ViewToward(k.toward), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility()) << k.name;
        GkVector3d foot(k.toward.y, -k.toward.x, 0.0);
        foot.Unitize();
        foot = k.radius * foot;
        for (double side : {1.0, -1.0}) {
            GkVector3d const at = side * foot;
            double drawn = 0.0;
            int pieces = 0, straight = 0;
            ForEachPiece(hcr, [&](GkCurve const* c, GkVector3d const& a, GkVector3d const& b, GkVector3d const& m) {
                auto off = [&at](GkVector3d const& p) { return (GkVector3d(p.x, p.y, 0) - at).Length(); };
                if (off(a) > 1e-6 || off(b) > 1e-6 || off(m) > 1e-6)
                    return;
                ++pieces;
                drawn += std::fabs(b.z - a.z);
                if (c->GetDegree() == 1 && c->IsKindOf(14033) &&
                    static_cast<GkBSplineCurve const*>(c)->GetNumberControlPoints() == 2 && off(a) < k.exact &&
                    off(b) < k.exact)
                    ++straight;
                EXPECT_GE(std::fmin(a.z, b.z), k.z0 - 1e-9) << k.name;
                EXPECT_LE(std::fmax(a.z, b.z), k.z1 + 1e-9) << k.name;
            });
            EXPECT_NEAR(k.z1 - k.z0, drawn, k.exact ? 10.0 * k.exact : 1e-9) << k.name << " " << side;
            EXPECT_GE(pieces, 1) << k.name << " " << side;
            if (k.exact) {
                EXPECT_EQ(pieces, straight) << k.name << " " << side;
            }
        }
    }
}

// The rims of a hole's wall meet its outline rulings at the rulings' ends,
// where each ruling runs along the rim's tangent across the view. Each rim
// is still drawn end to end, the visible and hidden pieces together. The
// top rim of the hole of radius 0.5 through the cube [-1, 1]^3, seen from
// above, is wholly visible; of the bottom rim only what shows through the
// top opening: the points whose line of sight, shifted by w = 2 |Vxy| / Vz
// across the opening, stays within it, an arc of 2 r arccos(w / 2r).
TEST(HiddenCurves, AHolesRimsAreDrawnWholeAndSeenThroughTheOpening)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const views[] = {GkVector3d(0.1, -0.15, 1.0), GkVector3d(-0.2, 0.1, 1.0), GkVector3d(0.4, -0.7, 1.0),
                                GkVector3d(0.3, 0.25, 0.9)};
    double const r = 0.5;
    std::unique_ptr<GkBrep> brep(box_minus_cylinder(ctx, r));
    ASSERT_TRUE(brep);
    for (GkVector3d const& toward : views) {
        GkHCR hcr(ctx, brep.get(), ViewToward(toward), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeGlobalVisibility());
        double length[2][2] = {{0.0, 0.0}, {0.0, 0.0}}; // [bottom, top][hidden, visible]
        for (int visible = 0; visible < 2; ++visible) {
            const GkTA<GkCurve*>* curves = visible ? hcr.GetVisibleCurves() : hcr.GetHiddenCurves();
            for (unsigned long i = 0; i < curves->GetSize(); ++i) {
                GkCurve const* c = (*curves)[i];
                GkExtent1d const natural = c->GetNaturalInterval();
                int const n = 400;
                double along = 0.0, zSum = 0.0;
                int onRim = 1;
                GkVector3d last(0.0, 0.0, 0.0);
                for (int k = 0; k <= n && onRim; ++k) {
                    GkVector3d p;
                    c->EvaluatePoint(natural.Evaluate((double)k / n), p);
                    onRim = std::fabs(std::hypot(p.x, p.y) - r) < 1e-6 && std::fabs(std::fabs(p.z) - 1.0) < 1e-9;
                    if (k)
                        along += (p - last).Length();
                    zSum += p.z;
                    last = p;
                }
                if (onRim)
                    length[zSum > 0.0][visible] += along;
            }
        }
        double const w = 2.0 * std::hypot(toward.x, toward.y) / toward.z;
        double const through = w < 2.0 * r ? 2.0 * r * std::acos(w / (2.0 * r)) : 0.0;
        double const rim = 2.0 * M_PI * r;
        EXPECT_NEAR(rim, length[1][1], 1e-5) << toward.x << " " << toward.y;
        EXPECT_NEAR(0.0, length[1][0], 1e-9) << toward.x << " " << toward.y;
        EXPECT_NEAR(through, length[0][1], 1e-5) << toward.x << " " << toward.y;
        EXPECT_NEAR(rim - through, length[0][0], 1e-5) << toward.x << " " << toward.y;
    }
}

// The rims of a hole meet the outline rulings and the seam at their ends,
// and every silhouette vertex near a rim lies on its circle, on the arc
// itself or off its turn. Seen from above, the top rim passes behind
// nothing: each of its arcs keeps its whole interval, its ends marked (when
// at all) on its own vertices, with the top ends of both rulings among
// them; no edge is cut short of its ends.
TEST(HiddenCurves, RimArcsAreMarkedAtTheirOwnEndsAndNowhereElse)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const views[] = {GkVector3d(0.4, -0.7, 1.0), GkVector3d(-0.3, 0.5, 0.8), GkVector3d(0.1, -0.15, 1.0),
                                GkVector3d(0.3, 0.25, 0.9)};
    std::unique_ptr<GkBrep> brep(box_minus_cylinder(ctx, 0.5));
    ASSERT_TRUE(brep);
    for (GkVector3d toward : views) {
        toward.Unitize();
        GkHCR hcr(ctx, brep.get(), ViewToward(toward), 1e-6, 0.01);
        ASSERT_EQ(1000, hcr.ComputeSilhouettes());
        GkTA<GkEdge*> edges(ctx);
        ASSERT_EQ(1000, hcr.GetViewBrep()->GetEdges(edges));
        // The rims' arcs, told apart by depth: the top rim lies nearer the
        // viewer by 2 toward.z.
        std::vector<GkEdge*> arcs;
        double depth = 0.0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetCurve()->GetDegree() == 2) {
                arcs.push_back(edges[i]);
                depth += Middle(edges[i]->GetCurve()).z;
            }
        ASSERT_GE(arcs.size(), 4u);
        depth /= (double)arcs.size();
        auto vertexAt = [&ctx](GkEdge* edge, double t) -> GkVertex* {
            GkVector3d at;
            edge->GetCurve()->EvaluatePoint(t, at);
            GkTA<GkVertex*> vertices(ctx);
            edge->GetVertices(vertices);
            for (unsigned long v = 0; v < vertices.GetSize(); ++v)
                if ((vertices[v]->GetPoint() - at).Length() < 1e-9)
                    return vertices[v];
            return nullptr;
        };
        int topMarks = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            GkExtent1d const interval = edge->GetInterval();
            GkCurveInterval buffer[64];
            GkCurveClass classification(edge->GetCurve(), interval, nullptr, edge->GetTolerance(), 64, buffer);
            ASSERT_EQ(1000, hcr.IntersectCurveWithSilhouettes(classification)) << i;
            unsigned long const n = classification.GetSize();
            ASSERT_GE(n, 1u) << i;
            double const ends[2] = {interval.GetMin(), interval.GetMax()};
            GkPointClass const* classes[2] = {&classification[0].m_sStartClass, &classification[n - 1].m_sEndClass};
            EXPECT_EQ(ends[0], classification[0].m_sExtent.GetMin()) << i;
            EXPECT_EQ(ends[1], classification[n - 1].m_sExtent.GetMax()) << i;
            bool const arc = edge->GetCurve()->GetDegree() == 2;
            if (arc && Middle(edge->GetCurve()).z > depth) {
                EXPECT_EQ(1u, n) << i;
                for (int e = 0; e < 2; ++e) {
                    if (classes[e]->GetPointClass() == GK_POINT_UNKNOWN)
                        continue;
                    EXPECT_EQ(GK_POINT_ON_VERTEX, classes[e]->GetPointClass()) << i << " " << e;
                    EXPECT_EQ(vertexAt(edge, ends[e]), classes[e]->GetObject()) << i << " " << e;
                    EXPECT_LT(classes[e]->GetDeviation(), 1e-12) << i << " " << e;
                    ++topMarks;
                }
            }
        }
        // Both top ends of both rulings, each on two arcs.
        EXPECT_GE(topMarks, 4) << toward.x << " " << toward.y;
    }
}
