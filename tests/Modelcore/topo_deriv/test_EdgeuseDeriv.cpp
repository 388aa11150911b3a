// Derivative vectors and derivative surfaces along edgeuses: sample counts,
// the cross-derivative modes on a plane, flips, group sizes, closed curves,
// and the surfaces fitted through them.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkCircle.h"
#include "GkDerivSurfDefinition.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFaceuse.h"
#include "GkLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace gktest;

// The edge of a B-rep whose curve runs from a to b.
GkEdge* FindEdge(GkContext const& ctx, GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* curve = edges[i]->GetCurve();
        GkExtent1d const range = edges[i]->GetInterval();
        GkVector3d p, q;
        curve->EvaluatePoint(range.GetMin(), p);
        curve->EvaluatePoint(range.GetMax(), q);
        if ((p - a).Length() < 1e-9 && (q - b).Length() < 1e-9)
            return edges[i];
    }
    return nullptr;
}

// The loop edgeuse of the edge on the faceuse of the given orientation.
GkEdgeuse* LoopUse(GkContext const& ctx, GkEdge* edge, GkOrTy faceuseOrientation)
{
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        if (uses[k]->IsLoopEdgeuse() && uses[k]->GetFaceuse() &&
            uses[k]->GetFaceuse()->GetOrientation() == faceuseOrientation)
            return uses[k];
    return nullptr;
}

struct Square {
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkEdge* bottom = nullptr; // (0,0,0) -> (1,0,0), along u of the plane
    Square()
    {
        spec = LaminaSquareSpec(ctx);
        brep = BuildBrep(ctx, spec);
        if (brep)
            bottom = FindEdge(ctx, brep, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    }
    ~Square() { delete brep; }
};

long Sample(GkEdgeuse* use, GkDerivSurfDefinition const& def, double factor, unsigned long K,
            GkTA<GkVector3d>& out, int binormalMode = 0, GkVector2d start = GkVector2d(0, 0),
            GkVector2d end = GkVector2d(0, 0))
{
    GkEdge* edge = use->GetEdge();
    return use->MakeDerivVectors(*use->GetContext(), def, factor, edge->GetCurve(), binormalMode, 1, start, end, 0,
                                 K, out);
}

void ExpectNear(GkVector3d const& want, GkVector3d const& got, double tol, int where)
{
    EXPECT_NEAR(want.x, got.x, tol) << where;
    EXPECT_NEAR(want.y, got.y, tol) << where;
    EXPECT_NEAR(want.z, got.z, tol) << where;
}

// A derivative surface along the square's bottom edge leaving it along y:
// its corners are the edge's ends and the same moved by y.
void ExpectFarEdge(GkBSplineSurface const& surface, double y)
{
    GkExtent2d const dom = surface.GetNaturalUVDomain();
    GkVector2d const uv[4] = {dom.GetMin(), dom.GetMax(), GkVector2d(dom.GetMin().x, dom.GetMax().y),
                              GkVector2d(dom.GetMax().x, dom.GetMin().y)};
    int onEdge = 0, moved = 0;
    for (GkVector2d const& p : uv) {
        GkVector3d q;
        ASSERT_EQ(1000, surface.EvaluatePoint(p, q));
        EXPECT_NEAR(0.0, q.z, 1e-9);
        onEdge += std::fabs(q.y) < 1e-9;
        moved += std::fabs(q.y - y) < 1e-9;
    }
    EXPECT_EQ(2, onEdge);
    EXPECT_EQ(2, moved);
}

TEST(EdgeuseDeriv, WireEdgeuseAppendsNothingAndCreateRefuses)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, MakeWireChain(*brep, 1, &chain));
    GkTA<GkEdgeuse*> uses(ctx);
    chain[0]->GetEdgeuses(uses);
    ASSERT_GT(uses.GetSize(), 0u);
    GkEdgeuse* use = uses[0];
    GkDerivSurfDefinition def;
    GkTA<GkVector3d> out(ctx);
    ReportCapture reports;
    EXPECT_EQ(1000, Sample(use, def, 1.0, 4, out));
    EXPECT_EQ(0u, out.GetSize());
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(chain[0]->GetCurve());
    GkBSplineSurface* surface = reinterpret_cast<GkBSplineSurface*>(&def);
    unsigned long K = 99;
    EXPECT_EQ(1001, use->CreateDerivativeSurface(def, curve, 0, surface, K, &out));
    EXPECT_EQ(nullptr, surface);
    surface = reinterpret_cast<GkBSplineSurface*>(&def);
    EXPECT_EQ(1001, use->CreateDirectedDerivativeSurface(def, curve, nullptr, 0, surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(nullptr, def.guideCurve);
    delete brep;
}

TEST(EdgeuseDeriv, SampleCountFromDefinitionAndFactor)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, 1);
    ASSERT_NE(nullptr, use);
    GkDerivSurfDefinition def;
    auto count = [&](double factor) {
        GkTA<GkVector3d> out(sq.ctx);
        EXPECT_EQ(1000, Sample(use, def, factor, 3, out));
        EXPECT_EQ(0u, out.GetSize() % 3);
        return out.GetSize() / 3;
    };
    // 25 x 0.01 truncates to 0 and 25 x 0.08 to 2: both sample N = 2.
    unsigned long const two = count(0.01);
    EXPECT_EQ(3u, two);
    EXPECT_EQ(two, count(0.08));
    EXPECT_EQ(two, count(-5.0));
    EXPECT_GT(count(0.12), two);
    // N = 25: no step longer than 1/25 of the edge.
    GkTA<GkVector3d> all(sq.ctx);
    ASSERT_EQ(1000, Sample(use, def, 1.0, 3, all));
    ASSERT_GE(all.GetSize() / 3, 26u);
    for (unsigned long i = 1; i < all.GetSize() / 3; ++i)
        EXPECT_LE(all[3 * i].x - all[3 * (i - 1)].x, 1.0 / 25.0 + 1e-12) << i;

    // Appending to a non-empty array skips the repeated first sample.
    GkTA<GkVector3d> out(sq.ctx);
    ASSERT_EQ(1000, Sample(use, def, 0.08, 4, out));
    unsigned long const once = out.GetSize();
    ASSERT_EQ(1000, Sample(use, def, 0.08, 4, out));
    EXPECT_EQ(2 * once - 4, out.GetSize());
}

// Default settings on a plane whose edge runs along u: the v partial, turned
// away from the face, of length 1; the mate sees the same side.
TEST(EdgeuseDeriv, IsoDirectionOnPlaneAndModes)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    struct Case {
        const char* name;
        GkOrTy faceuse;
        int flip;
        double scale;    // 0: no morph
        int mode;        // surfaceMode
        int binormal;
        GkVector3d want; // the first derivative
        double guide = 0.0; // > 0: a guide line at this distance beside the edge
    };
    Case const cases[] = {
        {"iso", 1, 0, 0.0, 0, 0, GkVector3d(0, -1, 0)},
        {"iso on the mate", 2, 0, 0.0, 0, 0, GkVector3d(0, -1, 0)},
        {"flipped", 1, 1, 0.0, 0, 0, GkVector3d(0, 1, 0)},
        {"morph scale 3", 1, 0, 3.0, 0, 0, GkVector3d(0, -3, 0)},
        {"binormal mode", 1, 0, 2.0, 1, 1, GkVector3d(0, -2, 0)},
        {"binormal mode flipped", 1, 1, 0.0, 1, 1, GkVector3d(0, 1, 0)},
        {"guide distance overrides the scale", 1, 0, 3.0, 0, 0, GkVector3d(0, -2, 0), 2.0},
    };
    for (Case const& c : cases) {
        GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, c.faceuse);
        ASSERT_NE(nullptr, use) << c.name;
        GkDerivSurfDefinition def;
        def.reverse = c.flip;
        def.surfaceMode = c.mode;
        if (c.scale > 0.0) {
            GkDerivMorph m = {0.0, c.scale, 0.0, 0.0, 0.0, 0.0};
            def.morphs.Add(m);
        }
        if (c.guide > 0.0) // the definition takes it over
            def.guideCurve = Line(sq.ctx, GkVector3d(0, 0, c.guide), GkVector3d(1, 0, c.guide));
        GkTA<GkVector3d> out(sq.ctx);
        ASSERT_EQ(1000, Sample(use, def, 0.2, 5, out, c.binormal)) << c.name;
        ASSERT_EQ(0u, out.GetSize() % 5) << c.name;
        unsigned long const n = out.GetSize() / 5;
        ASSERT_GE(n, 3u) << c.name;
        for (unsigned long i = 0; i < n; ++i) {
            double const t = out[5 * i].x;
            EXPECT_EQ(0.0, out[5 * i].y) << c.name;
            ExpectNear(GkVector3d(t, 0, 0), out[5 * i + 1], 1e-12, (int)i);
            ExpectNear(c.want, out[5 * i + 2], 1e-9, (int)i);
            // A plane has no higher derivatives along any direction.
            ExpectNear(GkVector3d(0, 0, 0), out[5 * i + 3], 1e-9, (int)i);
            ExpectNear(GkVector3d(0, 0, 0), out[5 * i + 4], 1e-9, (int)i);
        }
        EXPECT_EQ(0.0, out[0].x) << c.name;
        EXPECT_EQ(1.0, out[5 * (n - 1)].x) << c.name;
    }
}

// Interpolated directions along the edge have no component into the face:
// the scale cannot be formed (it divided by zero).
TEST(EdgeuseDeriv, InterpolatedDirectionAlongTheEdgeFails)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, 1);
    GkDerivSurfDefinition def;
    def.surfaceMode = 2;
    ReportCapture reports;
    GkTA<GkVector3d> out(sq.ctx);
    EXPECT_EQ(1001, Sample(use, def, 0.08, 3, out, 0, GkVector2d(1, 0), GkVector2d(1, 0)));
    EXPECT_EQ(0u, out.GetSize());

    // Into the face at 45 degrees: the component along the binormal gets the
    // scale, so the derivative is (±1, -1) away from the face.
    GkTA<GkVector3d> good(sq.ctx);
    ASSERT_EQ(1000, Sample(use, def, 0.08, 3, good, 0, GkVector2d(1, -1), GkVector2d(-1, -1)));
    ASSERT_EQ(9u, good.GetSize());
    ExpectNear(GkVector3d(1, -1, 0), good[2], 1e-9, 0);
    ExpectNear(GkVector3d(0, -1, 0), good[5], 1e-9, 1);
    ExpectNear(GkVector3d(-1, -1, 0), good[8], 1e-9, 2);
}

TEST(EdgeuseDeriv, ClosedPeriodicCurveRepeatsItsFirstPoint)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = CylinderFaceSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkEdge* circle = FindEdge(ctx, brep, GkVector3d(1, 0, 0), GkVector3d(1, 0, 0));
    ASSERT_NE(nullptr, circle);
    GkEdgeuse* use = LoopUse(ctx, circle, 1);
    ASSERT_NE(nullptr, use);
    GkCurve* curve = circle->GetCurve();
    GkExtent1d const range = curve->GetNaturalInterval();
    ASSERT_EQ(1, curve->IsPeriodic(range, 0.0));
    GkDerivSurfDefinition def;
    def.surfaceMode = 1;
    GkTA<GkVector3d> out(ctx);
    GkVector2d s(0, 0), e(0, 0);
    ASSERT_EQ(1000, use->MakeDerivVectors(ctx, def, 0.5, curve, 1, 1, s, e, 0, 3, out));
    unsigned long const n = out.GetSize() / 3;
    ASSERT_GE(n, 3u);
    EXPECT_EQ(range.GetMin(), out[0].x);
    EXPECT_EQ(range.GetMax(), out[3 * (n - 1)].x);
    GkVector3d const first = out[1], last = out[3 * (n - 1) + 1];
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    EXPECT_EQ(first.z, last.z);
    // The binormal mode leaves the lateral face downwards, length 1.
    for (unsigned long i = 0; i < n; ++i)
        ExpectNear(GkVector3d(0, 0, -1), out[3 * i + 2], 1e-6, (int)i);
    delete brep;
}

TEST(EdgeuseDeriv, CreateDerivativeSurfaceSamplesOrHandsThemToTheFit)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, 1);
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(sq.bottom->GetCurve());
    GkDerivSurfDefinition plain;
    GkTA<GkVector3d> direct(sq.ctx);
    ASSERT_EQ(1000, Sample(use, plain, 1.0, 3, direct));
    unsigned long const samples = direct.GetSize() / 3;
    struct Case {
        int continuity;
        unsigned long K;
    };
    for (Case c : {Case{1, 4}, Case{2, 5}, Case{0, 3}, Case{7, 3}}) {
        GkDerivSurfDefinition def;
        def.continuity = c.continuity;
        GkTA<GkVector3d> out(sq.ctx);
        out.Add(GkVector3d(9, 9, 9)); // emptied first
        unsigned long K = 0;
        GkBSplineSurface* surface = nullptr;
        ASSERT_EQ(1000, use->CreateDerivativeSurface(def, curve, 0, surface, K, &out)) << c.continuity;
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(c.K, K);
        ASSERT_EQ(samples * c.K, out.GetSize()) << c.continuity;
        EXPECT_EQ(0.0, out[0].x);
        ExpectNear(GkVector3d(0, -1, 0), out[2], 1e-9, c.continuity);
    }

    // Without an array the samples go to the fit: the surface leaves the
    // edge away from the face by the unit derivative.
    GkDerivSurfDefinition def;
    GkBSplineSurface* surface = nullptr;
    unsigned long K = 0;
    ReportCapture reports;
    ASSERT_EQ(1000, use->CreateDerivativeSurface(def, curve, 0, surface, K, nullptr));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(4u, K);
    ExpectFarEdge(*surface, -1.0);
    delete surface;
}

// The guide lies beside the edge, outside the face: the derivative points at
// it and is doubled; the definition keeps the guide and the guide mode.
TEST(EdgeuseDeriv, DirectedDerivativeSurfaceTowardsAGuide)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, 1);
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(sq.bottom->GetCurve());
    GkBSplineCurve* guide = Line(sq.ctx, GkVector3d(0, -1, 0), GkVector3d(1, -1, 0));
    GkDerivSurfDefinition def; // takes the guide over
    GkBSplineSurface* surface = nullptr;
    ReportCapture reports;
    ASSERT_EQ(1000, use->CreateDirectedDerivativeSurface(def, curve, guide, 0, surface));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(guide, def.guideCurve);
    EXPECT_EQ(3, def.surfaceMode);
    ExpectFarEdge(*surface, -2.0);
    delete surface;
}

TEST(EdgeuseDeriv, CompositeWithOneEdgeuseCopiesEveryCurve)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* use = LoopUse(sq.ctx, sq.bottom, 1);
    GkDerivSurfDefinition def;
    GkTA<GkCurve*> curves(sq.ctx);
    for (int i = 0; i < 3; ++i)
        curves.Add(sq.bottom->GetCurve());
    GkTA<GkEdgeuse*> uses(sq.ctx);
    uses.Add(use);
    GkTA<GkCurve*> outCurves(sq.ctx);
    GkTA<GkSurface*> outSurfaces(sq.ctx);
    outCurves.Add(nullptr); // emptied first
    ReportCapture reports;
    ASSERT_EQ(1000, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 0, 0, outCurves, outSurfaces));
    ASSERT_EQ(3u, outCurves.GetSize());
    ASSERT_EQ(3u, outSurfaces.GetSize());
    for (unsigned long i = 0; i < 3; ++i) {
        ExpectFarEdge(*static_cast<GkBSplineSurface*>(outSurfaces[i]), -1.0);
        delete outSurfaces[i];
    }
    for (unsigned long i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, outCurves[i]);
        EXPECT_NE(sq.bottom->GetCurve(), outCurves[i]);
        GkVector3d p;
        outCurves[i]->EvaluatePoint(outCurves[i]->GetNaturalInterval().GetMax(), p);
        ExpectNear(GkVector3d(1, 0, 0), p, 1e-12, (int)i);
        delete outCurves[i];
    }
    uses[0] = nullptr;
    EXPECT_EQ(1006, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 0, 0, outCurves, outSurfaces));
    EXPECT_EQ(0u, outCurves.GetSize());
}

// Several edgeuses: the chain is ordered, each run of smoothly joined curves
// becomes one composite whose samples reach the fit in its parameterization.
TEST(EdgeuseDeriv, CompositeRunsReachTheFit)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdge* right = FindEdge(sq.ctx, sq.brep, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
    ASSERT_NE(nullptr, right);
    GkEdgeuse* bottomUse = LoopUse(sq.ctx, sq.bottom, 1);
    GkEdgeuse* rightUse = LoopUse(sq.ctx, right, 1);
    ASSERT_GT(sq.bottom->GetTolerance(), 0.0);
    GkDerivSurfDefinition def;
    GkTA<GkCurve*> outCurves(sq.ctx);
    GkTA<GkSurface*> outSurfaces(sq.ctx);
    ReportCapture reports;

    // Two halves of the bottom edge with equal derivatives: one run over [0, 1].
    GkBSplineCurve* h1 = Line(sq.ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0, 0));
    GkBSplineCurve* h2 = Line(sq.ctx, GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0));
    {
        GkTA<GkCurve*> curves(sq.ctx);
        curves.Add(h2);
        curves.Add(h1);
        GkTA<GkEdgeuse*> uses(sq.ctx);
        uses.Add(bottomUse);
        uses.Add(bottomUse);
        ASSERT_EQ(1000, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 0, 0, outCurves, outSurfaces));
        ASSERT_EQ(1u, outCurves.GetSize());
        ASSERT_EQ(1u, outSurfaces.GetSize());
        // The chain starts at the free end of h2, against both curves: the
        // composite runs from (1, 0, 0) to the origin over [0, 1].
        GkCurve* composite = outCurves[0];
        GkExtent1d const range = composite->GetNaturalInterval();
        EXPECT_NEAR(0.0, range.GetMin(), 1e-12);
        EXPECT_NEAR(1.0, range.GetMax(), 1e-9);
        GkVector3d p;
        composite->EvaluatePoint(range.GetMin(), p);
        ExpectNear(GkVector3d(1, 0, 0), p, 1e-12, 0);
        ExpectFarEdge(*static_cast<GkBSplineSurface*>(outSurfaces[0]), -1.0);
        delete outCurves[0];
        delete outSurfaces[0];
    }
    // Right and bottom meet at a corner: two runs, the first the right edge
    // alone run down from its free end (1, 1, 0), leaving the face along +x;
    // no corner patch is asked for.
    {
        GkTA<GkCurve*> curves(sq.ctx);
        curves.Add(right->GetCurve());
        curves.Add(sq.bottom->GetCurve());
        GkTA<GkEdgeuse*> uses(sq.ctx);
        uses.Add(rightUse);
        uses.Add(bottomUse);
        ASSERT_EQ(1000, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 1, 1, outCurves, outSurfaces));
        ASSERT_EQ(2u, outCurves.GetSize());
        ASSERT_EQ(2u, outSurfaces.GetSize());
        GkVector3d p;
        outCurves[0]->EvaluatePoint(outCurves[0]->GetNaturalInterval().GetMin(), p);
        ExpectNear(GkVector3d(1, 1, 0), p, 1e-12, 0);
        GkBSplineSurface* first = static_cast<GkBSplineSurface*>(outSurfaces[0]);
        GkExtent2d const dom = first->GetNaturalUVDomain();
        GkVector3d q[4];
        first->EvaluatePoint(dom.GetMin(), q[0]);
        first->EvaluatePoint(dom.GetMax(), q[1]);
        EXPECT_NEAR(2.0, std::fmax(q[0].x, q[1].x), 1e-9);
        for (unsigned long i = 0; i < 2; ++i) {
            delete outCurves[i];
            delete outSurfaces[i];
        }
    }
    // Curves that do not chain at any of the three tolerances.
    {
        GkBSplineCurve* lone = Line(sq.ctx, GkVector3d(5, 5, 0), GkVector3d(6, 5, 0));
        GkTA<GkCurve*> curves(sq.ctx);
        curves.Add(sq.bottom->GetCurve());
        curves.Add(lone);
        GkTA<GkEdgeuse*> uses(sq.ctx);
        uses.Add(bottomUse);
        uses.Add(rightUse);
        EXPECT_EQ(1001, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 0, 0, outCurves, outSurfaces));
        delete lone;
    }
    delete h1;
    delete h2;
}

// A run that starts with a line and turns into a tangent arc is one
// composite: the line along the bottom edge from the origin, then a quarter
// circle about (0.5, 1, 0) up to (1.5, 1, 0). The line widens nothing here;
// the arc is joined on a plain copy of the line's record.
TEST(EdgeuseDeriv, CompositeRunFromALineIntoATangentArc)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdgeuse* bottomUse = LoopUse(sq.ctx, sq.bottom, 1);
    std::unique_ptr<GkLine> line(
        new (sq.ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 0.5), 1.0, 3));
    std::unique_ptr<GkCircle> arc(new (sq.ctx) GkCircle(GkVector3d(0.5, 1, 0), GkVector3d(0, -1, 0),
                                                        GkVector3d(1, 0, 0), GkExtent1d(0, 90), 1.0, 3));
    GkTA<GkCurve*> curves(sq.ctx);
    curves.Add(line.get());
    curves.Add(arc.get());
    GkTA<GkEdgeuse*> uses(sq.ctx);
    uses.Add(bottomUse);
    uses.Add(bottomUse);
    GkTA<GkCurve*> outCurves(sq.ctx);
    GkTA<GkSurface*> outSurfaces(sq.ctx);
    ReportCapture reports;
    ASSERT_EQ(1000, GkEdgeuse::ComputeCompositeCrvAndDerivSurf(GkDerivSurfDefinition(), curves, uses, 1, 0, outCurves,
                                                               outSurfaces));
    ASSERT_EQ(1u, outCurves.GetSize());
    ASSERT_EQ(1u, outSurfaces.GetSize());
    std::unique_ptr<GkCurve> composite(outCurves[0]);
    std::unique_ptr<GkSurface> surface(outSurfaces[0]);
    EXPECT_EQ(14033, composite->GetType());
    GkExtent1d const range = composite->GetNaturalInterval();
    GkVector3d a, b;
    composite->EvaluatePoint(range.GetMin(), a);
    composite->EvaluatePoint(range.GetMax(), b);
    if (a.x > b.x)
        std::swap(a, b);
    ExpectNear(GkVector3d(0, 0, 0), a, 1e-9, 0);
    ExpectNear(GkVector3d(1.5, 1, 0), b, 1e-9, 1);
    for (int i = 0; i <= 32; ++i) {
        GkVector3d p;
        composite->EvaluatePoint(range.Evaluate(i / 32.0), p);
        double const off =
            p.x <= 0.5 ? std::fabs(p.y) : std::fabs(std::hypot(p.x - 0.5, p.y - 1.0) - 1.0);
        EXPECT_LT(off, 1e-9) << i;
        EXPECT_NEAR(0.0, p.z, 1e-12) << i;
    }
}

TEST(DerivSurfDefinition, DefaultsAndMorphStations)
{
    GkDerivSurfDefinition def;
    EXPECT_EQ(25u, def.sampleCount);
    EXPECT_EQ(0, def.surfaceMode);
    EXPECT_EQ(1, def.continuity);
    EXPECT_EQ(2.0, def.chainFactor);
    EXPECT_EQ(nullptr, def.guideCurve);
    double v[5];
    EXPECT_EQ(1000, def.EvaluateMorphs(0.5, v[0], v[1], v[2], v[3], v[4]));
    EXPECT_EQ(1.0, v[0]);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(0.0, v[k]);
    // Without morph curves the first station applies everywhere.
    def.morphs.Add(GkDerivMorph{0.2, 4.0, 10.0, 20.0, 5.0, 1.0});
    def.morphs.Add(GkDerivMorph{0.8, 6.0, 30.0, 40.0, 7.0, 2.0});
    for (double t : {0.0, 0.5, 1.0}) {
        EXPECT_EQ(1000, def.EvaluateMorphs(t, v[0], v[1], v[2], v[3], v[4]));
        EXPECT_EQ(4.0, v[0]);
        EXPECT_EQ(10.0, v[1]);
        EXPECT_EQ(20.0, v[2]);
        EXPECT_EQ(5.0, v[3]);
        EXPECT_EQ(1.0, v[4]);
    }
}

TEST(DerivSurfDefinition, FitRefusesPartialGroups)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkVector3d> vectors(ctx);
    for (int i = 0; i < 7; ++i)
        vectors.Add(GkVector3d(i, 0, 0));
    GkBSplineSurface* surface = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(ctx, 1e-6, nullptr, 3, vectors, surface));
    EXPECT_EQ(7u, vectors.GetSize());
    EXPECT_EQ(nullptr, surface);
}

} // namespace

namespace {

// The bottom and right edges of the unit square, each strip leaving the face
// by 1: the strips leave the square wedge [1, 2] x [-1, 0] outside the
// corner (1, 0, 0), which a patch closes. Like the strips it runs along the
// chain in u with the corner at its smallest v, stays in the face's plane and
// reaches the corners of both strips' far sides.
TEST(EdgeuseDeriv, CompositeConvexCornerGetsAPatch)
{
    Square sq;
    ASSERT_NE(nullptr, sq.bottom);
    GkEdge* right = FindEdge(sq.ctx, sq.brep, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
    ASSERT_NE(nullptr, right);
    GkDerivSurfDefinition def;
    GkTA<GkCurve*> curves(sq.ctx);
    curves.Add(sq.bottom->GetCurve());
    curves.Add(right->GetCurve());
    GkTA<GkEdgeuse*> uses(sq.ctx);
    uses.Add(LoopUse(sq.ctx, sq.bottom, 1));
    uses.Add(LoopUse(sq.ctx, right, 1));
    GkTA<GkCurve*> outCurves(sq.ctx);
    GkTA<GkSurface*> outSurfaces(sq.ctx);
    ReportCapture reports;
    long const status = GkEdgeuse::ComputeCompositeCrvAndDerivSurf(def, curves, uses, 0, 0, outCurves, outSurfaces);
    std::vector<std::unique_ptr<GkCurve>> heldCurves;
    std::vector<std::unique_ptr<GkSurface>> heldSurfaces;
    for (unsigned long i = 0; i < outCurves.GetSize(); ++i)
        heldCurves.emplace_back(outCurves[i]);
    for (unsigned long i = 0; i < outSurfaces.GetSize(); ++i)
        heldSurfaces.emplace_back(outSurfaces[i]);
    ASSERT_EQ(1000, status);
    ASSERT_EQ(3u, outSurfaces.GetSize());
    ASSERT_EQ(3u, outCurves.GetSize());
    GkSurface const& patch = *outSurfaces[1];
    GkExtent2d const dom = patch.GetNaturalUVDomain();
    GkVector2d const lo = dom.GetMin(), hi = dom.GetMax();
    double const tol = 1e-6;
    for (int i = 0; i <= 10; ++i) {
        double const u = lo.x + (hi.x - lo.x) * i / 10.0;
        GkVector3d base, far;
        ASSERT_EQ(1000, patch.EvaluatePoint(GkVector2d(u, lo.y), base));
        ExpectNear(GkVector3d(1, 0, 0), base, tol, i);
        for (int k = 0; k <= 10; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, patch.EvaluatePoint(GkVector2d(u, lo.y + (hi.y - lo.y) * k / 10.0), p));
            EXPECT_NEAR(0.0, p.z, tol) << i << " " << k;
            EXPECT_GE(p.x, 1.0 - tol) << i << " " << k;
            EXPECT_LE(p.x, 2.0 + tol) << i << " " << k;
            EXPECT_LE(p.y, tol) << i << " " << k;
            EXPECT_GE(p.y, -1.0 - tol) << i << " " << k;
        }
    }
    // The far side: from the bottom strip's far corner (1, -1, 0) along +x
    // to the right strip's (2, 0, 0) along +y, tangent to both far sides.
    GkVector3d const ends[2] = {GkVector3d(1, -1, 0), GkVector3d(2, 0, 0)};
    GkVector3d const along[2] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    for (int e = 0; e < 2; ++e) {
        GkVector3d p, du, dv;
        ASSERT_EQ(1000, patch.Evaluate1stDerivatives(GkVector2d(e ? hi.x : lo.x, hi.y), e, 1, p, du, dv));
        ExpectNear(ends[e], p, tol, e);
        ASSERT_EQ(1000, du.Unitize());
        EXPECT_NEAR(1.0, du.Dot(along[e]), 1e-6) << e;
    }
}

} // namespace
