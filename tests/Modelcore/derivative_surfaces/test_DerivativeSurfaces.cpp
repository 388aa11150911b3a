// Derivative surfaces: Taylor sections skinned from sample vectors, surfaces
// along free curves, iso-derivative continuations of a surface, the morph
// laws, composite surfaces along chains and the refused inputs.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkDerivSurfDefinition.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkLine.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using gktest::Line;

void ExpectNear(GkVector3d const& want, GkVector3d const& got, double tol, const char* what, double at = 0.0)
{
    EXPECT_NEAR(want.x, got.x, tol) << what << " at " << at;
    EXPECT_NEAR(want.y, got.y, tol) << what << " at " << at;
    EXPECT_NEAR(want.z, got.z, tol) << what << " at " << at;
}

// Partials of a derivative surface at base parameter t and normalised section
// parameter s, whichever parameter direction the skinning gave the base (the
// one whose far corner is the base curve's end): d[0] the point, d[1..3] the
// first to third derivatives along the section per unit of s.
struct SectionFrame {
    GkVector3d d[4];
};

SectionFrame Section(GkBSplineSurface const& surface, GkVector3d const& baseEnd, double t, double s)
{
    GkExtent2d const dom = surface.GetNaturalUVDomain();
    GkVector3d corner;
    surface.EvaluatePoint(GkVector2d(dom.GetMax().x, dom.GetMin().y), corner);
    bool const baseAlongU = (corner - baseEnd).Length() < 1e-9;
    double const len = baseAlongU ? dom.GetMax().y - dom.GetMin().y : dom.GetMax().x - dom.GetMin().x;
    GkVector2d uv = baseAlongU ? GkVector2d(t, dom.GetMin().y + s * len) : GkVector2d(dom.GetMin().x + s * len, t);
    int const side = s >= 1.0 ? 1 : 0;
    SectionFrame f;
    GkVector3d all[16];
    EXPECT_EQ(1000, surface.Evaluate(uv, 3, 3, side, side, 0, all));
    for (int k = 0; k < 4; ++k) {
        GkVector3d const p = baseAlongU ? all[k] : all[4 * k];
        f.d[k] = std::pow(len, k) * p;
    }
    return f;
}

// Sample groups P = (t, 0, 0), D1 = (0, 1, 0), D2 = (0, 0, 2), D3 = (6, 0, 0):
// every Taylor section ends at (t + 1, 1, 1), with end derivatives
// E1 = D1 + D2 + D3 / 2, E2 = D2 + D3, E3 = D3.
TEST(DerivativeSurfaces, TaylorSectionsFromVectors)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> base(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0)));
    ASSERT_EQ(1000, base->EditParameterization(GkExtent1d(0.0, 4.0)));
    GkTA<GkVector3d> vectors(ctx);
    for (int t = 0; t <= 4; ++t) {
        vectors.Add(GkVector3d(t, 0, 0));
        vectors.Add(GkVector3d(t, 0, 0));
        vectors.Add(GkVector3d(0, 1, 0));
        vectors.Add(GkVector3d(0, 0, 2));
        vectors.Add(GkVector3d(6, 0, 0));
    }
    ReportCapture cap;
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(ctx, 1e-9, base.get(), 5, vectors, made));
    ASSERT_NE(nullptr, made);
    std::unique_ptr<GkBSplineSurface> surface(made);
    for (double t : {0.0, 0.5, 1.0, 2.25, 4.0}) {
        SectionFrame const near = Section(*surface, GkVector3d(4, 0, 0), t, 0.0);
        SectionFrame const far = Section(*surface, GkVector3d(4, 0, 0), t, 1.0);
        ExpectNear({t, 0, 0}, near.d[0], 1e-9, "base", t);
        ExpectNear({0, 1, 0}, near.d[1], 1e-8, "D1", t);
        ExpectNear({0, 0, 2}, near.d[2], 1e-7, "D2", t);
        ExpectNear({t + 1, 1, 1}, far.d[0], 1e-9, "far boundary", t);
        ExpectNear({3, 1, 2}, far.d[1], 1e-8, "E1", t);
        ExpectNear({6, 0, 2}, far.d[2], 1e-7, "E2", t);
    }
    EXPECT_TRUE(cap.codes.empty());

    // Order 1 (three vectors a group): straight sections, a ruled surface.
    GkTA<GkVector3d> ruled(ctx);
    for (int t = 0; t <= 4; ++t) {
        ruled.Add(GkVector3d(t, 0, 0));
        ruled.Add(GkVector3d(t, 0, 0));
        ruled.Add(GkVector3d(0, 1, 1));
    }
    ASSERT_EQ(1000, GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(ctx, 1e-9, base.get(), 3, ruled, made));
    std::unique_ptr<GkBSplineSurface> straight(made);
    ExpectNear({1.5, 0.5, 0.5}, Section(*straight, GkVector3d(4, 0, 0), 1.5, 0.5).d[0], 1e-9, "ruled middle");
    ExpectNear({0, 0, 0}, Section(*straight, GkVector3d(4, 0, 0), 1.5, 0.5).d[2], 1e-7, "no bend");
}

// Without a surface, the fixed direction (0, 0, 1) of length 1 along a line:
// the ruled surface through (0.5, 0, 1); run from either end, the same one.
TEST(DerivativeSurfaces, FixedDirectionAlongAFreeCurve)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    for (GkOrTy orientation : {1, 2}) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.surfaceMode = 1;
        def.continuity = 0;
        def.sampleCount = 8;
        def.fixedDirection = GkVector3d(0, 0, 1);
        ReportCapture cap;
        GkBSplineSurface* made = nullptr;
        ASSERT_EQ(1000, def.CreateDerivativeSurface(ctx, *line, nullptr, orientation, 1e-6, made)) << orientation;
        ASSERT_NE(nullptr, made);
        std::unique_ptr<GkBSplineSurface> surface(made);
        for (double t : {0.0, 0.5, 1.0}) {
            ExpectNear({t, 0, 1}, Section(*surface, GkVector3d(1, 0, 0), t, 1.0).d[0], 1e-9, "far edge", t);
            ExpectNear({t, 0, 0.5}, Section(*surface, GkVector3d(1, 0, 0), t, 0.5).d[0], 1e-9, "middle", t);
        }
    }
}

// A bicubic surface continued across its v = max boundary: at 20 samples
// the continuation meets it with equal first cross derivative (direction and
// the one third length of the default), and from continuity 1 and 2 also
// equal second and third derivatives along the same UV direction.
TEST(DerivativeSurfaces, IsoDerivativeSurfaceContinuesABicubic)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkVector3d> grid(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const x = i / 3.0, y = j / 3.0;
            grid.Add(GkVector3d(x, y, 0.3 * x * x * y + 0.2 * y * y * y - 0.1 * x * y));
        }
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::InterpolatePoints(ctx, grid, 4, 4, 3, 3, nullptr, nullptr, nullptr,
                                                        GK_INTERP_CHORD_LENGTH, made));
    std::unique_ptr<GkBSplineSurface> bicubic(made);
    GkExtent2d const dom = bicubic->GetNaturalUVDomain();
    GkBSplineCurve* iso = nullptr;
    ASSERT_EQ(1000, bicubic->CreateIsoParametricCurve(ctx, 1, dom.GetMax().y, 0.01, iso, nullptr));
    std::unique_ptr<GkBSplineCurve> boundary(iso);
    GkExtent1d const range = boundary->GetNaturalInterval();
    for (int continuity : {0, 1, 2}) {
        GkDerivSurfDefinition def;
        def.sampleCount = 20;
        def.continuity = continuity;
        ReportCapture cap;
        GkBSplineSurface* result = nullptr;
        ASSERT_EQ(1000, def.CreateIsoDerivativeSurface(ctx, boundary.get(), nullptr, bicubic.get(), nullptr, 1e-9,
                                                       result))
            << continuity;
        ASSERT_NE(nullptr, result);
        std::unique_ptr<GkBSplineSurface> continuation(result);
        GkVector3d end;
        boundary->EvaluatePoint(range.GetMax(), end);
        for (int i = 0; i <= 20; ++i) {
            double const t = range.Evaluate(i / 20.0);
            GkVector3d p;
            ASSERT_EQ(1000, boundary->EvaluatePoint(t, p));
            // The surface's partials at the boundary point, along +v.
            GkVector2d const uv(dom.GetMin().x + (dom.GetMax().x - dom.GetMin().x) * i / 20.0, dom.GetMax().y);
            GkVector3d all[16];
            ASSERT_EQ(1000, bicubic->Evaluate(uv, 3, 3, 1, 1, 0, all));
            double const c = (1.0 / 3.0) / all[1].Length();
            SectionFrame const f = Section(*continuation, end, t, 0.0);
            ExpectNear(p, f.d[0], 1e-9, "boundary", t);
            ExpectNear(c * all[1], f.d[1], 1e-7, "first cross derivative", t);
            if (continuity >= 1)
                ExpectNear((c * c) * all[2], f.d[2], 1e-6, "second cross derivative", t);
            if (continuity >= 2)
                ExpectNear((c * c * c) * all[3], f.d[3], 1e-5, "third cross derivative", t);
        }
    }
}

// Samples along a curve on a surface: the cross derivative follows the
// parameter direction nearest the in-surface perpendicular, with the morph's
// length, turned to the side of the start direction; a second call appends
// without repeating the joint. Directions that run along the curve have no
// cross component to scale and are refused.
TEST(DerivativeSurfaces, SamplesAlongACurveOnASurface)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkVector3d> grid(ctx);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            grid.Add(GkVector3d(i / 3.0, j / 3.0, 0.2 * (i / 3.0) * (j / 3.0) * (j / 3.0)));
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::InterpolatePoints(ctx, grid, 4, 4, 3, 3, nullptr, nullptr, nullptr,
                                                        GK_INTERP_CHORD_LENGTH, made));
    std::unique_ptr<GkBSplineSurface> surface(made);
    GkExtent2d const dom = surface->GetNaturalUVDomain();
    double const v = dom.GetMin().y + 0.5 * (dom.GetMax().y - dom.GetMin().y);
    GkBSplineCurve* iso = nullptr;
    ASSERT_EQ(1000, surface->CreateIsoParametricCurve(ctx, 1, v, 0.01, iso, nullptr));
    std::unique_ptr<GkBSplineCurve> curve(iso);
    GkDerivSurfDefinition def;
    def.sampleCount = 10;
    def.morphs.Add(GkDerivMorph{0.0, 2.0, 0.0, 0.0, 0.0, 0.0});
    ReportCapture cap;
    for (double side : {1.0, -1.0}) {
        GkVector3d start(0, side, 0), end(0, side, 0);
        GkTA<GkVector3d> vectors(ctx);
        ASSERT_EQ(1000, def.MakeDerivVectors(surface.get(), 1e-9, 1.0, curve.get(), nullptr, 0, 1, start, end, 0, 4,
                                             vectors));
        ASSERT_EQ(0u, vectors.GetSize() % 4);
        unsigned long const n = vectors.GetSize() / 4;
        ASSERT_GE(n, 11u);
        for (unsigned long g = 0; g < n; ++g) {
            double const t = vectors[4 * g].x;
            GkVector3d p;
            ASSERT_EQ(1000, curve->EvaluatePoint(t, p));
            ExpectNear(p, vectors[4 * g + 1], 1e-9, "point", t);
            GkVector3d const d1 = vectors[4 * g + 2];
            EXPECT_NEAR(2.0, d1.Length(), 1e-9);
            // Along +-Sv of the surface at the point, towards the start side.
            GkVector3d all[16];
            GkVector2d const uv(t, v);
            ASSERT_EQ(1000, surface->Evaluate(uv, 2, 2, 1, 1, 0, all));
            EXPECT_NEAR(0.0, (d1 * all[1]).Length(), 1e-9 * all[1].Length());
            EXPECT_GT(side * d1.y, 0.0);
            double const f = 2.0 / all[1].Length();
            ExpectNear((f * f) * all[2], vectors[4 * g + 3], 1e-7, "second", t);
        }
        unsigned long const once = vectors.GetSize();
        ASSERT_EQ(1000, def.MakeDerivVectors(surface.get(), 1e-9, 1.0, curve.get(), nullptr, 0, 1, start, end, 0, 4,
                                             vectors));
        EXPECT_EQ(2 * once - 4, vectors.GetSize());
    }
    EXPECT_TRUE(cap.codes.empty());

    GkDerivSurfDefinition along;
    along.surfaceMode = 2;
    GkVector3d s0[2], s1[2];
    ASSERT_EQ(1000, curve->Evaluate(curve->GetNaturalInterval().GetMin(), 1, 0, s0));
    ASSERT_EQ(1000, curve->Evaluate(curve->GetNaturalInterval().GetMax(), 1, 1, s1));
    GkTA<GkVector3d> vectors(ctx);
    EXPECT_EQ(1001, along.MakeDerivVectors(surface.get(), 1e-9, 1.0, curve.get(), nullptr, 0, 1, s0[1], s1[1], 0, 3,
                                           vectors));
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_EQ(0u, vectors.GetSize());
}

// Morph curves: between stations the laws are interpolated, outside them the
// end stations hold. Requested closed, laws whose ends differ build open even
// when their differences cancel (scale up by 1, radius down by 1).
TEST(DerivativeSurfaces, MorphCurvesCloseOnlyWhenEachLawCloses)
{
    GkContext ctx{1000, 200, 200, 200};
    GkDerivSurfDefinition def;
    def.morphs.Add(GkDerivMorph{0.0, 1.0, 0.0, 0.0, 2.0, 0.0});
    def.morphs.Add(GkDerivMorph{0.5, 1.5, 10.0, 0.0, 1.5, 0.0});
    def.morphs.Add(GkDerivMorph{0.5 + 1e-7, 9.0, 0.0, 0.0, 9.0, 0.0}); // within 1e-6: skipped
    def.morphs.Add(GkDerivMorph{1.0, 2.0, 0.0, 0.0, 1.0, 0.0});
    ReportCapture cap;
    ASSERT_EQ(1000, def.UpdateMorphCurves(ctx, GK_INTERP_CHORD_LENGTH, 2, 1));
    ASSERT_NE(nullptr, def.scaleRadiusCurve);
    ASSERT_NE(nullptr, def.twistLeanCurve);
    ASSERT_NE(nullptr, def.accelerationCurve);
    EXPECT_FALSE(def.scaleRadiusCurve->IsClosed(def.scaleRadiusCurve->GetNaturalInterval(), 1e-9));
    double v[5];
    def.EvaluateMorphs(0.5, v[0], v[1], v[2], v[3], v[4]);
    EXPECT_NEAR(1.5, v[0], 1e-9);
    EXPECT_NEAR(10.0, v[1], 1e-9);
    EXPECT_NEAR(1.5, v[3], 1e-9);
    def.EvaluateMorphs(1.5, v[0], v[1], v[2], v[3], v[4]);
    EXPECT_EQ(2.0, v[0]);
    EXPECT_EQ(1.0, v[3]);
    def.EvaluateMorphs(-1.0, v[0], v[1], v[2], v[3], v[4]);
    EXPECT_EQ(1.0, v[0]);
    EXPECT_EQ(2.0, v[3]);
}

// Chains: one curve gives one composite and one surface; two halves of a
// line joining with equal derivatives form one run over the whole line (the
// joint's station taken once); a constant direction without twist or lean is
// a straight sweep.
TEST(DerivativeSurfaces, CompositeAlongChains)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> h1(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0, 0)));
    std::unique_ptr<GkBSplineCurve> h2(Line(ctx, GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0)));
    struct Row {
        const char* name;
        int curves;      // 1: h1 alone, 2: h2 then h1
        double morph;    // > 0: one morph of this scale
        GkVector3d end;  // far end of the composite
    };
    Row const rows[] = {
        {"one curve", 1, 0.0, GkVector3d(0.5, 0, 0)},
        {"two halves", 2, 0.0, GkVector3d(1, 0, 0)},
        {"straight sweep", 2, 2.0, GkVector3d(1, 0, 0)},
    };
    for (Row const& r : rows) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.continuity = 0;
        def.fixedDirection = GkVector3d(0, 0, 1);
        if (r.morph > 0.0)
            def.morphs.Add(GkDerivMorph{0.0, r.morph, 0.0, 0.0, 0.0, 0.0});
        GkTA<GkCurve*> input(ctx);
        if (r.curves == 2)
            input.Add(h2.get());
        input.Add(h1.get());
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        ReportCapture cap;
        ASSERT_EQ(1000, def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, 0, 0, curves, surfaces)) << r.name;
        ASSERT_EQ(1u, curves.GetSize()) << r.name;
        ASSERT_EQ(1u, surfaces.GetSize()) << r.name;
        std::unique_ptr<GkCurve> composite(curves[0]);
        std::unique_ptr<GkSurface> surface(surfaces[0]);
        GkVector3d a, b;
        composite->EvaluatePoint(composite->GetNaturalInterval().GetMin(), a);
        composite->EvaluatePoint(composite->GetNaturalInterval().GetMax(), b);
        // A chain starts at a free end: h2's runs it backwards from (1, 0, 0).
        if (r.curves == 2)
            std::swap(a, b);
        ExpectNear(GkVector3d(0, 0, 0), a, 1e-12, r.name);
        ExpectNear(r.end, b, 1e-12, r.name);
        // The surface spans the composite and rises by the scale.
        double const height = r.morph > 0.0 ? r.morph : 1.0;
        GkExtent2d const dom = surface->GetNaturalUVDomain();
        GkVector3d corners[4];
        surface->EvaluatePoint(dom.GetMin(), corners[0]);
        surface->EvaluatePoint(dom.GetMax(), corners[1]);
        double lowZ = std::fmin(corners[0].z, corners[1].z), highZ = std::fmax(corners[0].z, corners[1].z);
        EXPECT_NEAR(0.0, lowZ, 1e-9) << r.name;
        EXPECT_NEAR(height, highZ, 1e-9) << r.name;
        EXPECT_NEAR(r.end.x, std::fabs(corners[1].x - corners[0].x), 1e-9) << r.name;
    }
}

// Refused inputs: a clear code, no surface, the inputs as they were.
TEST(DerivativeSurfaces, BadInput)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    ReportCapture cap;
    GkBSplineSurface* const junk = reinterpret_cast<GkBSplineSurface*>(&ctx);
    GkTA<GkVector3d> seven(ctx);
    for (int i = 0; i < 7; ++i)
        seven.Add(GkVector3d(i, 0, 0));
    struct Row {
        const char* name;
        long code;
        long (*run)(GkContext const&, GkBSplineCurve*, GkTA<GkVector3d>&, GkBSplineSurface*&);
    };
    Row const rows[] = {
        {"partial group", 1001,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>& v, GkBSplineSurface*& s) {
             return GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(c, 1e-6, l, 3, v, s);
         }},
        {"group of six", 1001,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>& v, GkBSplineSurface*& s) {
             return GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(c, 1e-6, l, 6, v, s);
         }},
        {"surface required", 1001,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>&, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             return def.CreateDerivativeSurface(c, *l, nullptr, 1, 1e-6, s);
         }},
        {"no samples", 1007,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>&, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             def.directionType = 4;
             def.surfaceMode = 1;
             def.continuity = 0;
             def.sampleCount = 0;
             return def.CreateDerivativeSurface(c, *l, nullptr, 1, 1e-6, s);
         }},
        {"no direction without surface", 1007,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>&, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             def.directionType = 9;
             def.surfaceMode = 1;
             def.continuity = 0;
             return def.CreateDerivativeSurface(c, *l, nullptr, 1, 1e-6, s);
         }},
        {"iso without curve", 1006,
         [](GkContext const& c, GkBSplineCurve*, GkTA<GkVector3d>&, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             return def.CreateIsoDerivativeSurface(c, nullptr, nullptr, nullptr, nullptr, 1e-6, s);
         }},
        {"samples without surface", 1006,
         [](GkContext const&, GkBSplineCurve* l, GkTA<GkVector3d>& v, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             GkVector3d a(0, 1, 0), b(0, 1, 0);
             s = nullptr;
             return def.MakeDerivVectors(nullptr, 1e-6, 1.0, l, nullptr, 0, 1, a, b, 0, 4, v);
         }},
        {"free samples of no direction", 1007,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>& v, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             s = nullptr;
             return def.MakeDerivVectors(c, l, 1.0, 0, 4, v);
         }},
        {"free samples of five vectors", 1007,
         [](GkContext const& c, GkBSplineCurve* l, GkTA<GkVector3d>& v, GkBSplineSurface*& s) {
             GkDerivSurfDefinition def;
             def.directionType = 4;
             s = nullptr;
             return def.MakeDerivVectors(c, l, 1.0, 0, 5, v);
         }},
    };
    for (Row const& r : rows) {
        GkBSplineSurface* surface = junk;
        cap.Clear();
        EXPECT_EQ(r.code, r.run(ctx, line.get(), seven, surface)) << r.name;
        EXPECT_EQ(nullptr, surface) << r.name;
        EXPECT_GE(cap.Count(r.code), 1) << r.name;
        ASSERT_EQ(7u, seven.GetSize()) << r.name;
        EXPECT_EQ(6.0, seven[6].x) << r.name;
    }
    // No samples asked along a curve on a surface.
    GkBSplineSurface* plane = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, plane));
    std::unique_ptr<GkBSplineSurface> planeHeld(plane);
    {
        GkDerivSurfDefinition def;
        def.sampleCount = 0;
        GkBSplineSurface* surface = junk;
        EXPECT_EQ(1007, def.CreateIsoDerivativeSurface(ctx, line.get(), nullptr, plane, nullptr, 1e-6, surface));
        EXPECT_EQ(nullptr, surface);
        GkTA<GkSurface*> on(ctx), results(ctx);
        GkTA<GkCurve*> along(ctx);
        on.Add(plane);
        along.Add(line.get());
        EXPECT_EQ(1007, def.CreateSurfaceFromDerivSurf(ctx, on, 1, 0.0, 1e-6, along, results));
        EXPECT_EQ(0u, results.GetSize());
    }
    // Lists of different lengths, no curves, an isolated curve.
    GkDerivSurfDefinition def;
    def.directionType = 4;
    GkTA<GkSurface*> surfaces(ctx), results(ctx);
    GkTA<GkCurve*> curves(ctx), outCurves(ctx);
    curves.Add(line.get());
    EXPECT_EQ(1001, def.CreateSurfaceFromDerivSurf(ctx, surfaces, 0, 0.0, 1e-6, curves, results));
    EXPECT_EQ(0u, results.GetSize());
    GkTA<GkCurve*> none(ctx);
    EXPECT_EQ(1007, def.ComputeCompositeCrvAndDerivSurf(ctx, none, 1e-6, 0, 0, outCurves, results));
    std::unique_ptr<GkBSplineCurve> far(Line(ctx, GkVector3d(5, 5, 0), GkVector3d(6, 5, 0)));
    curves.Add(far.get());
    EXPECT_EQ(1007, def.ComputeCompositeCrvAndDerivSurf(ctx, curves, 1e-6, 0, 0, outCurves, results));
    EXPECT_EQ(0u, outCurves.GetSize());
    EXPECT_EQ(0u, results.GetSize());
    EXPECT_EQ(2u, curves.GetSize());
}

} // namespace

namespace {

// Two runs at a corner whose far boundaries cross inside (each surface leans
// over the other's base): no fill; both surfaces are rebuilt as ruled
// surfaces from their composites to their far boundaries, first extended by
// half their composite's length when corners may be extended.
TEST(DerivativeSurfaces, CompositeCornerWithCrossingBoundaries)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> l1(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)));
    std::unique_ptr<GkBSplineCurve> l2(Line(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 2, 0)));
    for (int extend : {0, 1}) {
        GkDerivSurfDefinition def;
        def.directionType = 5;
        def.continuity = 0;
        def.sampleCount = 4;
        def.fixedDirection = GkVector3d(0, 0, -1);
        GkTA<GkCurve*> input(ctx);
        input.Add(l1.get());
        input.Add(l2.get());
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        ReportCapture cap;
        ASSERT_EQ(1000, def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, 0, extend, curves, surfaces)) << extend;
        ASSERT_EQ(2u, curves.GetSize());
        ASSERT_EQ(2u, surfaces.GetSize());
        double const reach = extend ? 2.0 : 1.0; // the far corner's distance past the base's end
        for (unsigned long i = 0; i < 2; ++i) {
            std::unique_ptr<GkCurve> composite(curves[i]);
            std::unique_ptr<GkSurface> surface(surfaces[i]);
            GkExtent2d const dom = surface->GetNaturalUVDomain();
            GkVector3d nearStart, farEnd;
            surface->EvaluatePoint(dom.GetMin(), nearStart);
            surface->EvaluatePoint(dom.GetMax(), farEnd);
            // The first run leaves y = 0 to y = 1, the second x = 2 to x = 1.
            if (i == 0) {
                EXPECT_NEAR(0.0, nearStart.y, 1e-9) << extend;
                EXPECT_NEAR(1.0, farEnd.y, 1e-9) << extend;
                EXPECT_NEAR(2.0 + (reach - 1.0), farEnd.x, 1e-6) << extend;
            } else {
                EXPECT_NEAR(2.0, nearStart.x, 1e-9) << extend;
                EXPECT_NEAR(1.0, farEnd.x, 1e-9) << extend;
                EXPECT_NEAR(2.0, farEnd.y, 1e-6) << extend;
            }
        }
    }
}

} // namespace

namespace {

// The cross derivatives of a surface's iso line at v = 0, taken along +v with
// the morph's length, continue a plane by a plane strip of that width.
TEST(DerivativeSurfaces, FromIsoLinesOfSurfaces)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* plane = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, plane));
    std::unique_ptr<GkBSplineSurface> held(plane);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    GkDerivSurfDefinition def;
    def.sampleCount = 4;
    def.reverse = 1;
    def.morphs.Add(GkDerivMorph{0.0, 0.5, 0.0, 0.0, 0.0, 0.0});
    GkTA<GkSurface*> surfaces(ctx), results(ctx);
    GkTA<GkCurve*> curves(ctx);
    surfaces.Add(plane);
    curves.Add(line.get());
    ReportCapture cap;
    ASSERT_EQ(1000, def.CreateSurfaceFromDerivSurf(ctx, surfaces, 1, 0.0, 1e-9, curves, results));
    ASSERT_EQ(1u, results.GetSize());
    std::unique_ptr<GkSurface> strip(results[0]);
    for (double t : {0.0, 0.25, 1.0}) {
        SectionFrame const far = Section(*static_cast<GkBSplineSurface*>(strip.get()), GkVector3d(1, 0, 0), t, 1.0);
        ExpectNear({t, -0.5, 0}, far.d[0], 1e-9, "far edge", t);
    }
    EXPECT_TRUE(cap.codes.empty());
}

} // namespace

namespace {

// Two lines meeting tangent-continuously at different speeds: joined into one
// run only when smooth joints may join; apart, the two surfaces meet along
// one section, so the corner needs no fill.
TEST(DerivativeSurfaces, CompositeSmoothJoints)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> slow(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0, 0)));
    std::unique_ptr<GkBSplineCurve> fast(Line(ctx, GkVector3d(0.5, 0, 0), GkVector3d(2, 0, 0)));
    for (int joinSmooth : {1, 0}) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.continuity = 0;
        def.sampleCount = 6;
        def.fixedDirection = GkVector3d(0, 0, 1);
        GkTA<GkCurve*> input(ctx);
        input.Add(slow.get());
        input.Add(fast.get());
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        ReportCapture cap;
        long const status = def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, joinSmooth, 0, curves, surfaces);
        unsigned long const runs = joinSmooth ? 1u : 2u;
        EXPECT_EQ(1000, status) << joinSmooth;
        EXPECT_EQ(runs, curves.GetSize()) << joinSmooth;
        EXPECT_EQ(runs, surfaces.GetSize()) << joinSmooth;
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
    }
}

// A run that starts with an arc of a circle joins on as a plain curve: the
// arc's own data would not follow the join. Each run's composite is the chain
// itself, end to end, and its surface stands on it.
TEST(DerivativeSurfaces, CompositeStartingWithAnArc)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const X(1, 0, 0), Y(0, 1, 0);
    std::unique_ptr<GkCircle> quarter(new (ctx) GkCircle(GkVector3d(0, 0, 0), X, Y, GkExtent1d(0, 90), 1.0, 3));
    std::unique_ptr<GkCircle> next(new (ctx) GkCircle(GkVector3d(0, 0, 0), X, Y, GkExtent1d(90, 180), 1.0, 3));
    std::unique_ptr<GkBSplineCurve> tangent(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(-2, 1, 0)));
    struct Row {
        const char* name;
        GkCurve* second;
        GkVector3d end;
        bool onArc; // whether a point past the quarter lies on the circle, else on y = 1
    };
    Row const rows[] = {
        {"arc, its continuation", next.get(), GkVector3d(-1, 0, 0), true},
        {"arc, a tangent line", tangent.get(), GkVector3d(-2, 1, 0), false},
    };
    for (Row const& r : rows) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.continuity = 0;
        def.fixedDirection = GkVector3d(0, 0, 1);
        GkTA<GkCurve*> input(ctx);
        input.Add(quarter.get());
        input.Add(r.second);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        ReportCapture cap;
        ASSERT_EQ(1000, def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, 1, 0, curves, surfaces)) << r.name;
        ASSERT_EQ(1u, curves.GetSize()) << r.name;
        ASSERT_EQ(1u, surfaces.GetSize()) << r.name;
        std::unique_ptr<GkCurve> composite(curves[0]);
        std::unique_ptr<GkSurface> surface(surfaces[0]);
        EXPECT_EQ(14033, composite->GetType()) << r.name;
        GkExtent1d const I = composite->GetNaturalInterval();
        GkVector3d a, b;
        composite->EvaluatePoint(I.GetMin(), a);
        composite->EvaluatePoint(I.GetMax(), b);
        if (a.x < b.x)
            std::swap(a, b);
        ExpectNear(GkVector3d(1, 0, 0), a, 1e-9, r.name);
        ExpectNear(r.end, b, 1e-9, r.name);
        // Every point is on the quarter, or on the second curve past it.
        for (int i = 0; i <= 32; ++i) {
            GkVector3d p;
            composite->EvaluatePoint(I.Evaluate(i / 32.0), p);
            bool const first = p.x >= -1e-9 && p.y >= -1e-9;
            double const off = first || r.onArc ? std::fabs(std::hypot(p.x, p.y) - 1.0) : std::fabs(p.y - 1.0);
            EXPECT_LT(off, 1e-9) << r.name << " at " << i;
            EXPECT_NEAR(0.0, p.z, 1e-12) << r.name << " at " << i;
        }
        GkExtent2d const dom = surface->GetNaturalUVDomain();
        GkVector3d corners[2];
        surface->EvaluatePoint(dom.GetMin(), corners[0]);
        surface->EvaluatePoint(dom.GetMax(), corners[1]);
        EXPECT_NEAR(0.0, std::fmin(corners[0].z, corners[1].z), 1e-9) << r.name;
        EXPECT_NEAR(1.0, std::fmax(corners[0].z, corners[1].z), 1e-9) << r.name;
    }
}

// A run that starts with a line and turns into a tangent arc, as round a
// slot or a rounded rectangle: the line widens along a collinear piece, and
// the arc is joined on a plain copy. The lines run along x = 1 and x = -1
// below y = 0, the arcs on the unit circle above it.
TEST(DerivativeSurfaces, CompositeStartingWithALine)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const X(1, 0, 0), Y(0, 1, 0);
    std::unique_ptr<GkLine> low(new (ctx) GkLine(GkVector3d(1, -2, 0), Y, GkExtent1d(0, 1), 1.0, 3));
    std::unique_ptr<GkLine> up(new (ctx) GkLine(GkVector3d(1, -1, 0), Y, GkExtent1d(0, 1), 1.0, 3));
    std::unique_ptr<GkLine> down(new (ctx) GkLine(GkVector3d(-1, 0, 0), Y * -1.0, GkExtent1d(0, 1), 1.0, 3));
    std::unique_ptr<GkCircle> quarter(new (ctx) GkCircle(GkVector3d(0, 0, 0), X, Y, GkExtent1d(0, 90), 1.0, 3));
    std::unique_ptr<GkCircle> half(new (ctx) GkCircle(GkVector3d(0, 0, 0), X, Y, GkExtent1d(0, 180), 1.0, 3));
    struct Row {
        const char* name;
        std::vector<GkCurve*> chain;
        GkVector3d start, end;
    };
    Row const rows[] = {
        {"line, a tangent arc", {up.get(), quarter.get()}, GkVector3d(1, -1, 0), GkVector3d(0, 1, 0)},
        {"line, half circle, line", {up.get(), half.get(), down.get()}, GkVector3d(1, -1, 0), GkVector3d(-1, -1, 0)},
        {"two lines on, a tangent arc", {low.get(), up.get(), quarter.get()}, GkVector3d(1, -2, 0),
         GkVector3d(0, 1, 0)},
    };
    for (Row const& r : rows) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.continuity = 0;
        def.fixedDirection = GkVector3d(0, 0, 1);
        GkTA<GkCurve*> input(ctx);
        for (GkCurve* c : r.chain)
            input.Add(c);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        ReportCapture cap;
        long const status = def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, 1, 0, curves, surfaces);
        EXPECT_EQ(1000, status) << r.name;
        if (status != 1000)
            continue;
        ASSERT_EQ(1u, curves.GetSize()) << r.name;
        ASSERT_EQ(1u, surfaces.GetSize()) << r.name;
        std::unique_ptr<GkCurve> composite(curves[0]);
        std::unique_ptr<GkSurface> surface(surfaces[0]);
        EXPECT_EQ(14033, composite->GetType()) << r.name;
        GkExtent1d const I = composite->GetNaturalInterval();
        GkVector3d a, b;
        composite->EvaluatePoint(I.GetMin(), a);
        composite->EvaluatePoint(I.GetMax(), b);
        if ((a - r.start).Length() > (b - r.start).Length())
            std::swap(a, b);
        ExpectNear(r.start, a, 1e-9, r.name);
        ExpectNear(r.end, b, 1e-9, r.name);
        for (int i = 0; i <= 64; ++i) {
            GkVector3d p;
            composite->EvaluatePoint(I.Evaluate(i / 64.0), p);
            double const off = p.y < 0.0 ? std::fabs(std::fabs(p.x) - 1.0) : std::fabs(std::hypot(p.x, p.y) - 1.0);
            EXPECT_LT(off, 1e-9) << r.name << " at " << i;
            EXPECT_NEAR(0.0, p.z, 1e-12) << r.name << " at " << i;
        }
        GkExtent2d const dom = surface->GetNaturalUVDomain();
        GkVector3d corners[2];
        surface->EvaluatePoint(dom.GetMin(), corners[0]);
        surface->EvaluatePoint(dom.GetMax(), corners[1]);
        EXPECT_NEAR(0.0, std::fmin(corners[0].z, corners[1].z), 1e-9) << r.name;
        EXPECT_NEAR(1.0, std::fmax(corners[0].z, corners[1].z), 1e-9) << r.name;
    }
}

} // namespace

namespace {

// Free-curve samples: a constant direction without continuity and with one
// still morph needs only two intervals (three samples, two with an open end);
// otherwise sampleCount intervals, the morph's length, and from continuity 1
// a bend of the morph's radius.
TEST(DerivativeSurfaces, SamplesAlongAFreeCurve)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    struct Row {
        const char* name;
        int continuity;
        int openEnd;
        unsigned long k;
        unsigned long groups;
    };
    Row const rows[] = {
        {"still constant direction", 0, 0, 3, 3},
        {"still, open end", 0, 1, 3, 2},
        {"bent", 1, 0, 4, 11},
        {"bent, open end", 1, 1, 4, 10},
    };
    for (Row const& r : rows) {
        GkDerivSurfDefinition def;
        def.directionType = 4;
        def.continuity = r.continuity;
        def.sampleCount = 10;
        def.fixedDirection = GkVector3d(0, 0, 5);
        def.morphs.Add(GkDerivMorph{0.0, 2.0, 0.0, 0.0, 4.0, 0.0});
        GkTA<GkVector3d> vectors(ctx);
        ReportCapture cap;
        ASSERT_EQ(1000, def.MakeDerivVectors(ctx, line.get(), 1.0, r.openEnd, r.k, vectors)) << r.name;
        ASSERT_EQ(r.groups * r.k, vectors.GetSize()) << r.name;
        for (unsigned long g = 0; g < r.groups; ++g) {
            double const t = vectors[r.k * g].x;
            ExpectNear({t, 0, 0}, vectors[r.k * g + 1], 1e-12, r.name, t);
            ExpectNear({0, 0, 2}, vectors[r.k * g + 2], 1e-12, r.name, t);
            // A circle of radius 4 at speed 2 bends by |d|^2 / r = 1 along
            // d x tangent.
            if (r.k == 4)
                ExpectNear({0, 1, 0}, vectors[r.k * g + 3], 1e-12, r.name, t);
        }
        EXPECT_EQ(0.0, vectors[0].x) << r.name;
    }
}

// A point curve has no frame: a small circle about the point lends it one,
// and the sections radiate from the point within the circle's plane.
TEST(DerivativeSurfaces, PointCurveRadiatesAlongACircle)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* point = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreatePointCurve(ctx, GkVector3d(1, 2, 3), 3, point));
    std::unique_ptr<GkBSplineCurve> held(point);
    GkDerivSurfDefinition def;
    def.directionType = 6;
    def.surfaceMode = 1;
    def.continuity = 0;
    def.sampleCount = 8;
    ReportCapture cap;
    GkBSplineSurface* made = nullptr;
    ASSERT_EQ(1000, def.CreateDerivativeSurface(ctx, *point, nullptr, 1, 1e-6, made));
    ASSERT_NE(nullptr, made);
    std::unique_ptr<GkBSplineSurface> surface(made);
    GkExtent2d const dom = surface->GetNaturalUVDomain();
    for (int i = 0; i <= 8; ++i) {
        GkVector3d nearPoint, farPoint;
        double const u = dom.GetMin().x + (dom.GetMax().x - dom.GetMin().x) * i / 8.0;
        surface->EvaluatePoint(GkVector2d(u, dom.GetMin().y), nearPoint);
        surface->EvaluatePoint(GkVector2d(u, dom.GetMax().y), farPoint);
        ExpectNear({1, 2, 3}, nearPoint, 1e-9, "point", i);
        EXPECT_NEAR(1.0, (farPoint - nearPoint).Length(), 1e-9) << i;
        EXPECT_NEAR(3.0, farPoint.z, 1e-9) << i;
    }
}

} // namespace

namespace {

// The largest distance of n + 1 samples of a surface's domain edge from the
// segment a-b, and whether the edge's ends are a and b (either way round).
struct EdgeFit {
    double off;
    bool ends;
};

EdgeFit FitEdge(GkSurface const& surface, int edge, GkVector3d const& a, GkVector3d const& b, double tol)
{
    GkExtent2d const dom = surface.GetNaturalUVDomain();
    GkVector2d const lo = dom.GetMin(), hi = dom.GetMax();
    auto at = [&](double s) {
        GkVector2d uv;
        switch (edge) {
        case 0: uv = GkVector2d(lo.x + s * (hi.x - lo.x), lo.y); break;
        case 1: uv = GkVector2d(hi.x, lo.y + s * (hi.y - lo.y)); break;
        case 2: uv = GkVector2d(lo.x + s * (hi.x - lo.x), hi.y); break;
        default: uv = GkVector2d(lo.x, lo.y + s * (hi.y - lo.y)); break;
        }
        GkVector3d p;
        EXPECT_EQ(1000, surface.EvaluatePoint(uv, p));
        return p;
    };
    EdgeFit fit{0.0, false};
    GkVector3d const d = b - a;
    for (int i = 0; i <= 20; ++i) {
        GkVector3d const p = at(i / 20.0);
        double s = (p - a).Dot(d) / d.Dot(d);
        s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
        fit.off = std::fmax(fit.off, (p - (a + s * d)).Length());
    }
    GkVector3d const p0 = at(0.0), p1 = at(1.0);
    fit.ends = ((p0 - a).Length() < tol && (p1 - b).Length() < tol) ||
               ((p0 - b).Length() < tol && (p1 - a).Length() < tol);
    return fit;
}

// Two lines turning left at (2, 0, 0) with their strips on the right: the
// strips leave a square wedge outside the corner, which a fill closes. The
// fill has the corner as one collapsed side, runs along each strip's side
// boundary there, and its far side joins the end of the first strip's far
// boundary to the start of the second's. The fill leaves the blend's curve
// continuity at its default of 0, so its profiles only pass through their
// points: straight lines across the wedge.
TEST(DerivativeSurfaces, CompositeCornerFilledOutside)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineCurve> l1(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)));
    std::unique_ptr<GkBSplineCurve> l2(Line(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 2, 0)));
    GkDerivSurfDefinition def;
    def.directionType = 5;
    def.continuity = 0;
    def.sampleCount = 4;
    def.fixedDirection = GkVector3d(0, 0, 1);
    GkTA<GkCurve*> input(ctx);
    input.Add(l1.get());
    input.Add(l2.get());
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkSurface*> surfaces(ctx);
    ReportCapture cap;
    long const status = def.ComputeCompositeCrvAndDerivSurf(ctx, input, 1e-6, 0, 0, curves, surfaces);
    std::vector<std::unique_ptr<GkCurve>> heldCurves;
    std::vector<std::unique_ptr<GkSurface>> heldSurfaces;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        heldCurves.emplace_back(curves[i]);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        heldSurfaces.emplace_back(surfaces[i]);
    ASSERT_EQ(1000, status);
    ASSERT_EQ(3u, curves.GetSize());
    ASSERT_EQ(3u, surfaces.GetSize());
    double const tol = 1e-6;
    GkVector3d const corner(2, 0, 0), end1(2, -1, 0), start2(3, 0, 0);
    // The point curve at the corner.
    GkVector3d q0, q1;
    curves[1]->EvaluatePoint(curves[1]->GetNaturalInterval().GetMin(), q0);
    curves[1]->EvaluatePoint(curves[1]->GetNaturalInterval().GetMax(), q1);
    ExpectNear(corner, q0, 1e-12, "corner point");
    ExpectNear(corner, q1, 1e-12, "corner point");
    // The strips: along their base in u, out to the far boundary in v.
    struct Strip {
        GkSurface const* surface;
        GkVector3d farA, farB, sideA, sideB;
        int side; // the domain edge at the corner
    } const strips[2] = {{surfaces[0], GkVector3d(0, -1, 0), end1, corner, end1, 1},
                         {surfaces[2], start2, GkVector3d(3, 2, 0), corner, start2, 3}};
    for (Strip const& s : strips) {
        EdgeFit const far = FitEdge(*s.surface, 2, s.farA, s.farB, tol);
        EXPECT_LT(far.off, tol);
        EXPECT_TRUE(far.ends);
        EdgeFit const side = FitEdge(*s.surface, s.side, s.sideA, s.sideB, tol);
        EXPECT_LT(side.off, tol);
        EXPECT_TRUE(side.ends);
    }
    // The fill: one edge on each strip's side boundary, one collapsed at the
    // corner, one from end1 to start2.
    GkSurface const& fill = *surfaces[1];
    int onFirst = -1, onSecond = -1, collapsed = -1, farEdge = -1;
    for (int e = 0; e < 4; ++e) {
        EdgeFit const a = FitEdge(fill, e, corner, end1, tol);
        EdgeFit const b = FitEdge(fill, e, corner, start2, tol);
        EdgeFit const c = FitEdge(fill, e, corner, corner + GkVector3d(1e-9, 0, 0), tol);
        if (a.off < tol && a.ends)
            onFirst = e;
        else if (b.off < tol && b.ends)
            onSecond = e;
        else if (c.off < tol)
            collapsed = e;
        else
            farEdge = e;
    }
    EXPECT_NE(-1, onFirst);
    EXPECT_NE(-1, onSecond);
    EXPECT_NE(-1, collapsed);
    ASSERT_NE(-1, farEdge);
    // Like the strips: along the chain in u (from the first strip's side to
    // the second's), the corner at the smallest v, the far side at the
    // largest, the same side up.
    EXPECT_EQ(3, onFirst);
    EXPECT_EQ(1, onSecond);
    EXPECT_EQ(0, collapsed);
    EXPECT_EQ(2, farEdge);
    // The far side is the chord from end1 to start2, the fill the flat
    // triangle of the corner and the chord.
    EdgeFit const chord = FitEdge(fill, farEdge, end1, start2, tol);
    EXPECT_LT(chord.off, tol);
    EXPECT_TRUE(chord.ends);
    GkExtent2d const dom = fill.GetNaturalUVDomain();
    GkVector2d const lo = dom.GetMin(), hi = dom.GetMax();
    for (int i = 0; i <= 10; ++i)
        for (int k = 0; k <= 10; ++k) {
            GkVector3d p;
            fill.EvaluatePoint(GkVector2d(lo.x + (hi.x - lo.x) * i / 10.0, lo.y + (hi.y - lo.y) * k / 10.0), p);
            EXPECT_NEAR(0.0, p.z, tol) << i << " " << k;
            EXPECT_GE(p.x, 2.0 - tol) << i << " " << k;
            EXPECT_LE(p.y, tol) << i << " " << k;
            EXPECT_LE(p.x - p.y, 3.0 + tol) << i << " " << k;
        }
    for (int i = 1; i < 10; ++i) {
        GkVector2d const uv(lo.x + (hi.x - lo.x) * i / 10.0, lo.y + (hi.y - lo.y) * 0.5);
        GkVector3d n, m;
        ASSERT_EQ(1000, fill.EvaluateNormal(uv, 1, 1, n));
        ASSERT_EQ(1000, surfaces[0]->EvaluateNormal(surfaces[0]->GetNaturalUVDomain().GetMax(), 1, 1, m));
        EXPECT_GT(n.Dot(m), 1.0 - 1e-9) << i;
    }
}

} // namespace
