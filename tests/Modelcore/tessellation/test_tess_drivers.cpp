// The tolerance drivers and the clamping and splitting of edges at their
// break points.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkSurfaceCache.h"
#include "GkTess.h"
#include "GkVertex.h"
#include "my_nurbs_srf.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

TEST(TessDrivers, SlotOrderIsFixed)
{
    EXPECT_SLOT(7, &GkCurveTessDriver::Initialize);
    EXPECT_SLOT(8, &GkCurveTessDriver::TestStep);
    EXPECT_SLOT(9, &GkCurveTessDriver::TessellateCurve);
    EXPECT_SLOT(7, &GkSurfaceTessDriver::TestAgainstTolerances);
    EXPECT_SLOT(7, &GkViewBasedTessDriver::TestAgainstTolerances);
    EXPECT_SLOT(7, &GkTess::ClampAndSplitEdge);
    EXPECT_SLOT(8, &GkTess::Phase1SetupBrep);
    EXPECT_SLOT(9, &GkTess::Phase2CreateFacePolygons);
    EXPECT_SLOT(10, &GkTess::Phase3DeleteFacePolygons);
    EXPECT_SLOT(12, &GkTessSrfCache::TestAgainstTolerances);
    EXPECT_SLOT(13, &GkTessSrfCache::BuildTree);
}

TEST(TessDrivers, FirstStepOnTheUnitCircleIsTheChordOfTheSagitta)
{
    // The unit circle at its start: point, unit speed, unit curvature.
    GkVector3d d[3] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)};
    GkCurveTessDriver driver(0, 0.1, 0.0, 0.0, 0.001, 0);
    GkBSplineCurve* unused = nullptr;
    double step = 0, minStep = 0, maxStep = 0;
    GkExtent1d interval(0.0, 6.0);
    EXPECT_EQ(1000, driver.Initialize(*reinterpret_cast<GkCurve*>(&unused), interval, d, step, minStep, maxStep));
    EXPECT_NEAR(2.0 * std::sqrt(0.19), step, 1e-14);
    EXPECT_DOUBLE_EQ(6.0, maxStep);
    EXPECT_DOUBLE_EQ(0.006, minStep);
    // Four segments at least: the largest step is a quarter of the interval.
    GkCurveTessDriver four(4, 0.1, 0.0, 0.0, 0.001, 0);
    four.Initialize(*reinterpret_cast<GkCurve*>(&unused), interval, d, step, minStep, maxStep);
    EXPECT_DOUBLE_EQ(1.5, maxStep);
    // A straight start: the whole interval.
    d[2] = GkVector3d(0, 0, 0);
    driver.Initialize(*reinterpret_cast<GkCurve*>(&unused), interval, d, step, minStep, maxStep);
    EXPECT_DOUBLE_EQ(6.0, step);
}

TEST(TessDrivers, TestStepVerdicts)
{
    struct Case {
        double maxEdge, chord, angleDeg;
        GkVector3d p1, d1; // the step from the origin with derivative (1, 0, 0) and dt 1
        int verdict;
    };
    const double c20 = std::cos(20.0 * 3.14159265358979323846 / 180.0);
    const double s20 = std::sin(20.0 * 3.14159265358979323846 / 180.0);
    const Case cases[] = {
        {0, 0, 0, GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 2},        // even, nothing to test
        {0, 0, 0, GkVector3d(0.4, 0, 0), GkVector3d(1, 0, 0), 1},      // chord 0.4 |P'| dt: uneven
        {0, 0, 0, GkVector3d(2.5, 0, 0), GkVector3d(1, 0, 0), 1},      // chord 2.5 |P'| dt: uneven
        {0, 0, 0, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2},        // no chord: nothing to measure
        {1.0, 0, 0, GkVector3d(0.95, 0, 0), GkVector3d(1, 0, 0), 0},   // between L/1.13 and L: no growth
        {1.0, 0, 0, GkVector3d(1.1, 0, 0), GkVector3d(1, 0, 0), 1},    // longer than L
        {1.0, 0, 0, GkVector3d(0.8, 0, 0), GkVector3d(1, 0, 0), 2},    // well below L
        {0, 0.1, 0, GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), 2},      // straight: no chord height
        {0, 0, 10.0, GkVector3d(c20, s20, 0), GkVector3d(c20, s20, 0), 1}, // turns 20 degrees
        {0, 0, 50.0, GkVector3d(c20, s20, 0), GkVector3d(c20, s20, 0), 2}, // under half of 50
        {0, 0, 30.0, GkVector3d(c20, s20, 0), GkVector3d(c20, s20, 0), 0}, // over half of 30
    };
    for (const Case& c : cases) {
        GkCurveTessDriver driver(0, c.chord, c.angleDeg, c.maxEdge, 0.0, 0);
        GkVector3d start[2] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)};
        GkVector3d end[2] = {c.p1, c.d1};
        GkTessStepTestResultType verdict = GK_TESS_STEP_ACCEPT;
        EXPECT_EQ(1000, driver.TestStep(0.0, 1.0, start, end, verdict));
        EXPECT_EQ(c.verdict, (int)verdict) << "max edge " << c.maxEdge << " chord " << c.chord << " angle "
                                           << c.angleDeg << " end " << c.p1.x << "," << c.p1.y;
    }
}

TEST(TessDrivers, TessellateCurveWithoutListsIsRefused)
{
    ReportCapture capture;
    GkContext context(1000, 200, 200, 200);
    GkBSplineCurve* line = gktest::Line(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkCurveTessDriver driver(0, 0.01, 0.0, 0.0, 0.001, 0);
    EXPECT_EQ(1007, driver.TessellateCurve(*line, line->GetNaturalInterval(), nullptr, nullptr));
    EXPECT_EQ(1, capture.Count(1007));
    delete line;
}

struct TessBox {
    TessBox()
        : context(1000, 200, 200, 200), curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0),
          tess(context, curve, surface)
    {
        brep = gktest::box(context, GkVector3d(5, 5, 5), 10.0);
        int failed = 0;
        tess.Phase1SetupBrep(brep, failed, nullptr);
        GkTA<GkEdge*> edges(context);
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVertex* s = edges[i]->GetStartVertex();
            GkVertex* o = edges[i]->GetOtherVertex(s);
            GkVector3d a = s->GetPoint(), b = o->GetPoint();
            if (a.y == 0 && a.z == 0 && b.y == 0 && b.z == 0)
                edge = edges[i]; // from (0, 0, 0) to (10, 0, 0), either way
        }
    }
    unsigned long Count() const
    {
        GkTA<GkVertex*> vertices(context);
        brep->GetVertices(vertices);
        return vertices.GetSize();
    }
    GkContext context;
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    GkTess tess;
    GkBrep* brep = nullptr;
    GkEdge* edge = nullptr;
};

TEST(TessEdges, BreaksNearAVertexAreClampedAndTheRestSplitTheEdge)
{
    TessBox box;
    ASSERT_NE(nullptr, box.edge);
    const GkExtent1d i = box.edge->GetInterval();
    GkTA<double> breaks(box.context);
    for (double f : {0.0, 1e-7, 0.5, 1.0})
        breaks.Add(i.GetMin() + f * i.GetLength());
    EXPECT_EQ(8u, box.Count());
    EXPECT_EQ(1000, box.tess.ClampAndSplitEdge(box.edge, breaks));
    EXPECT_EQ(9u, box.Count());
    GkTA<GkVertex*> vertices(box.context);
    box.brep->GetVertices(vertices);
    int found = 0;
    for (unsigned long k = 0; k < vertices.GetSize(); ++k)
        found += vertices[k]->GetPoint().DistanceBetween(GkVector3d(5, 0, 0)) < 1e-12;
    EXPECT_EQ(1, found);
}

TEST(TessEdges, ShortBreakListsSplitNothing)
{
    TessBox box;
    ASSERT_NE(nullptr, box.edge);
    GkTA<double> none(box.context);
    EXPECT_EQ(1000, box.tess.ClampAndSplitEdge(box.edge, none));
    GkTA<double> one(box.context);
    one.Add(box.edge->GetInterval().GetMin());
    EXPECT_EQ(1000, box.tess.ClampAndSplitEdge(box.edge, one));
    EXPECT_EQ(8u, box.Count());
}

} // namespace

// A cache given the box of its face's trims cuts only the cells that meet
// the box, each exactly as the whole tree cuts it; the rest of the surface
// stays in a few large cells.
TEST(TessSurfaceCache, CellsBeyondTheFaceBoxAreNotCut)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(context, 3));
    GkTA<GkFace*> faces(context);
    torus->GetFaces(faces);
    ASSERT_GT(faces.GetSize(), 0u);
    GkSurfaceTessDriver driver(0.002, 15.0, 0.0, 0.0, 0.001, 0.0);
    auto leaves = [&](GkExtent2d const* box) {
        std::unique_ptr<GkTessSrfCache> cache(new (context) GkTessSrfCache(
            faces[0], nullptr, &driver, 0.002, 15.0 * 3.14159265358979323846 / 180.0, 0.0, 0.0, 0.001, 0.0));
        if (box)
            cache->SetFaceBox(*box);
        EXPECT_EQ(1000, cache->BuildTree());
        GkTA<GkTreeNode*> found(context);
        EXPECT_EQ(1000, cache->FindLeaves(cache->GetUVDomain(), found));
        std::vector<GkExtent2d> cells;
        for (unsigned long i = 0; i < found.GetSize(); ++i)
            cells.push_back(static_cast<GkPatchNodeData*>(found[i]->m_pObject)->m_sUVBox);
        return cells;
    };
    GkExtent2d const box(GkVector2d(0.1, 0.2), GkVector2d(0.3, 0.35));
    std::vector<GkExtent2d> const whole = leaves(nullptr);
    std::vector<GkExtent2d> const cut = leaves(&box);
    auto meeting = [&box](std::vector<GkExtent2d> const& cells) {
        std::vector<std::array<double, 4>> kept;
        for (GkExtent2d const& c : cells)
            if (!c.AreDisjoint(box))
                kept.push_back({c.GetMin().x, c.GetMin().y, c.GetMax().x, c.GetMax().y});
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    ASSERT_GT(meeting(whole).size(), 4u);
    EXPECT_EQ(meeting(whole), meeting(cut));
    EXPECT_LT(4 * cut.size(), whole.size());
}

// Every patch of a face's tree whose net turning is kept, whether its test
// measured it or its parent's split took it with its boxes, keeps what a
// fresh measure of its net gives, to the bit; halves are taken so, and none
// beyond the face's box.
TEST(TessSurfaceCache, KeptNetTurningIsAFreshMeasureOfThePatch)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(context, 3));
    GkTA<GkFace*> faces(context);
    torus->GetFaces(faces);
    ASSERT_GT(faces.GetSize(), 0u);
    // A chord loose enough for the angle to decide the splits.
    GkSurfaceTessDriver driver(0.5, 15.0, 0.0, 0.0, 0.001, 0.0);
    GkExtent2d const box(GkVector2d(0.1, 0.2), GkVector2d(0.3, 0.35));
    for (int boxed = 0; boxed < 2; ++boxed) {
        SCOPED_TRACE(boxed);
        std::unique_ptr<GkTessSrfCache> cache(new (context) GkTessSrfCache(
            faces[0], nullptr, &driver, 0.5, 15.0 * 3.14159265358979323846 / 180.0, 0.0, 0.0, 0.001, 0.0));
        if (boxed)
            cache->SetFaceBox(box);
        ASSERT_EQ(1000, cache->BuildTree());
        ASSERT_NE(nullptr, cache->GetTree());
        std::vector<GkTreeNode*> stack(1, cache->GetTree()->GetTopNode());
        unsigned long kept = 0, taken = 0, keptOutside = 0;
        while (!stack.empty()) {
            GkTreeNode* node = stack.back();
            stack.pop_back();
            ASSERT_NE(nullptr, node);
            if (node->m_pChild1) {
                stack.push_back(node->m_pChild1);
                stack.push_back(node->m_pChild2);
            }
            if (node->m_lKind != GK_PATCH_NODE)
                continue;
            GkBezierPatch* patch = static_cast<GkBezierPatch*>(node->m_pObject);
            my_NetMeasureMemo const& memo = patch->m_sNetMeasures;
            if (!memo.measured)
                continue;
            ++kept;
            GkTreeNode* up = node->m_pParent;
            if (up && up->m_lKind == GK_PATCH_NODE &&
                (static_cast<GkBezierPatch*>(up->m_pObject)->m_bMeasureHalves & (up->m_pChild1 == node ? 1 : 2)))
                ++taken;
            if (boxed && patch->m_sUVBox.AreDisjoint(box))
                ++keptOutside;
            my_NetMeasureMemo fresh{};
            double fu = 0, fv = 0, tu = 0, tv = 0;
            int twisted = 0;
            ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, patch->GetBezierPtr(), &fresh, &fu, &fv,
                                                          &tu, &tv, twisted));
            EXPECT_EQ(fresh.flatness2_u, memo.flatness2_u);
            EXPECT_EQ(fresh.flatness2_v, memo.flatness2_v);
            EXPECT_EQ(fresh.turning_u, memo.turning_u);
            EXPECT_EQ(fresh.turning_v, memo.turning_v);
            if (patch->m_bNetFlatnessValid) {
                EXPECT_EQ(fu, patch->m_aNetFlatness[0]);
                EXPECT_EQ(fv, patch->m_aNetFlatness[1]);
            }
        }
        EXPECT_GT(kept, 4u);
        EXPECT_GT(taken, 2u);
        EXPECT_EQ(0u, keptOutside);
    }
}

// A patch whose chord test was settled from its extent cannot bow by the
// chord: a fresh measure of its net finds both flatnesses under half of it,
// decisive, and the patch's box is that measure's extent; a driver asking a
// tighter chord than the tree's measures it and splits as that measure says.
TEST(TessSurfaceCache, PatchLetOffItsFlatnessCannotBowByTheChord)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(context, 3));
    GkTA<GkFace*> faces(context);
    torus->GetFaces(faces);
    ASSERT_GT(faces.GetSize(), 0u);
    double const chord = 3.0, pi = 3.14159265358979323846;
    GkSurfaceTessDriver driver(chord, 15.0, 0.0, 0.0, 0.001, 0.0);
    std::unique_ptr<GkTessSrfCache> cache(new (context) GkTessSrfCache(faces[0], nullptr, &driver, chord,
                                                                       15.0 * pi / 180.0, 0.0, 0.0, 0.001, 0.0));
    ASSERT_EQ(1000, cache->BuildTree());
    ASSERT_NE(nullptr, cache->GetTree());
    GkSurfaceTessDriver tight(0.05, 15.0, 0.0, 0.0, 0.001, 0.0);
    std::vector<GkTreeNode*> stack(1, cache->GetTree()->GetTopNode());
    unsigned long letOff = 0, leaves = 0, tightSplits = 0;
    while (!stack.empty()) {
        GkTreeNode* node = stack.back();
        stack.pop_back();
        ASSERT_NE(nullptr, node);
        if (node->m_pChild1) {
            stack.push_back(node->m_pChild1);
            stack.push_back(node->m_pChild2);
        }
        if (node->m_lKind != GK_PATCH_NODE)
            continue;
        leaves += node->m_pChild1 == nullptr;
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(node->m_pObject);
        if (!(patch->m_dNetWithinChord > 0.0))
            continue;
        ++letOff;
        EXPECT_EQ(chord, patch->m_dNetWithinChord);
        GkExtent3d boxes;
        double fu = 0, fv = 0;
        int decisive = 0;
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(patch->GetBezierPtr(), &boxes, nullptr, fu, fv, decisive));
        EXPECT_EQ(1, decisive);
        EXPECT_LT(2.0 * fu, chord);
        EXPECT_LT(2.0 * fv, chord);
        if (node->m_pChild1)
            continue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(boxes.GetMin()[k], node->m_sBox.GetMin()[k]);
            EXPECT_EQ(boxes.GetMax()[k], node->m_sBox.GetMax()[k]);
        }
        int split = -1;
        GkSurfParamType direction = -1;
        ASSERT_EQ(1000, tight.TestAgainstTolerances(cache.get(), cache->GetTree(), node, split, direction));
        int const expected = fu * fu > 0.05 * 0.05 || fv * fv > 0.05 * 0.05;
        EXPECT_EQ(expected, split);
        if (expected)
            EXPECT_EQ(fv > fu ? 1 : 0, direction);
        tightSplits += split;
    }
    EXPECT_GT(letOff, leaves / 2);
    EXPECT_GT(tightSplits, 0u);
}

// A sheet straight in u (x from 0 to 10) and made in v of three quadratic
// pieces (v knots -1000, -1, 0 and 1000, the inner ones double): the middle
// piece, a thousandth of the domain wide, is the arc with poles (y, z) =
// (-10, 0), (0, 16), (10, 0), which bows by 8 and by a quarter of that at
// each halving; the outer pieces are straight. A chord of 0.4 is met only by
// cutting that piece in v into eighths, far narrower than a thousandth of the
// domain (the angle left out, so that the chord alone decides), and the
// cutting must stop there.
TEST(TessSurfaceCache, ANarrowKnotSpanIsCutAsItsBowAsks)
{
    GkContext context(1000, 200, 200, 200);
    double const ys[7] = {-1000.0, -505.0, -10.0, 0.0, 10.0, 505.0, 1000.0};
    double const zs[7] = {0.0, 0.0, 0.0, 16.0, 0.0, 0.0, 0.0};
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 7; ++b)
            points.Add(GkVector3d(10.0 * a, ys[b], zs[b]));
    GkTA<unsigned long> mu(0, nullptr, 0), mv(0, nullptr, 0);
    GkTA<double> ku(0, nullptr, 0), kv(0, nullptr, 0);
    mu.Add(2);
    mu.Add(2);
    ku.Add(0.0);
    ku.Add(10.0);
    for (double k : {-1000.0, -1.0, 0.0, 1000.0}) {
        kv.Add(k);
        mv.Add(k == -1000.0 || k == 1000.0 ? 3 : 2);
    }
    GkBSplineSurface* sheet = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(context, 1, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, mu, mv,
                                                      ku, kv, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, sheet));
    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(sheet, sheet->GetNaturalUVDomain(), face));
    double const chord = 0.4;
    GkSurfaceTessDriver driver(chord, 0.0, 0.0, 0.0, 0.001, 0.0);
    std::unique_ptr<GkTessSrfCache> cache(
        new (context) GkTessSrfCache(face, nullptr, &driver, chord, 0.0, 0.0, 0.0, 0.001, 0.0));
    ASSERT_EQ(1000, cache->BuildTree());
    GkTA<GkTreeNode*> found(context);
    ASSERT_EQ(1000, cache->FindLeaves(cache->GetUVDomain(), found));
    unsigned long inSpan = 0;
    double worst = 0.0, narrowest = 1.0;
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkExtent2d const cell = static_cast<GkPatchNodeData*>(found[i]->m_pObject)->m_sUVBox;
        double const v0 = cell.GetMin().y, v1 = cell.GetMax().y;
        if (v0 < -1.0 || v1 > 0.0)
            continue;
        ++inSpan;
        narrowest = std::min(narrowest, v1 - v0);
        // Every u row is the same curve moved along x: one iso line tells.
        GkVector3d a, b;
        ASSERT_EQ(1000, sheet->EvaluatePoint(GkVector2d(5.0, v0), a));
        ASSERT_EQ(1000, sheet->EvaluatePoint(GkVector2d(5.0, v1), b));
        for (int k = 1; k < 32; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, sheet->EvaluatePoint(GkVector2d(5.0, v0 + (v1 - v0) * k / 32.0), p));
            GkVector3d const ab = b - a, ap = p - a;
            double const t = ap.Dot(ab) / ab.LengthSquared();
            worst = std::max(worst, (ap - ab * t).Length());
        }
    }
    // Eighths bow by 8 / 64 = 0.125 (across the middle ones' chords, of
    // slope 0.2, by 0.125 / sqrt(1.04)); quarters would bow by 0.5. The
    // straight pieces stay whole.
    EXPECT_EQ(8u, inSpan);
    EXPECT_EQ(10u, found.GetSize());
    EXPECT_EQ(0.125, narrowest);
    EXPECT_NEAR(0.125 / std::sqrt(1.04), worst, 1e-12);
}

// The mesh of a B-spline torus keeps to the chord and the angle asked and
// stays closed: a doubly curved cell sags by the sum of its two directions'
// sags, so cutting it where its iso lines meet the chord is not enough.
TEST(TessSurfaceCache, BSplineTorusMeshKeepsChordAndAngle)
{
    GkContext context(1000, 200, 200, 200);
    double const R = 3.0, r = 1.0, chord = 0.01, pi = 3.14159265358979323846;
    std::unique_ptr<GkBrep> torus(gktest::bsplineTorus(context, 3, R, r));
    int failed = 0;
    unsigned long sewn = 0;
    GkPolyBrep* mesh = nullptr;
    ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(context, torus.get(), chord, 15.0, 0.0, 0.0, 0, 0, failed, mesh, sewn));
    std::unique_ptr<GkPolyBrep> owned(mesh);
    EXPECT_EQ(0, failed);
    auto off = [&](GkVector3d const& p) {
        double const rho = std::sqrt(p.x * p.x + p.y * p.y);
        return std::sqrt((rho - R) * (rho - R) + p.z * p.z) - r;
    };
    auto normal = [&](GkVector3d const& p) {
        double const rho = std::sqrt(p.x * p.x + p.y * p.y);
        GkVector3d n((rho - R) * p.x / rho, (rho - R) * p.y / rho, p.z);
        return n / n.Length();
    };
    GkTA<GkPolyFace*> polygons(context);
    mesh->GetPolyFaces(polygons);
    ASSERT_GT(polygons.GetSize(), 100u);
    GkTA<GkPolyEdge*> edges(context);
    std::map<std::pair<GkPolyVertex const*, GkPolyVertex const*>, int> sides;
    double worstChord = 0.0, worstTurn = 0.0;
    for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
        polygons[f]->GetPolyEdges(edges);
        ASSERT_EQ(3u, edges.GetSize());
        GkVector3d p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = edges[k]->GetStartVertex()->GetPoint();
            EXPECT_NEAR(0.0, off(p[k]), 1e-7);
            ++sides[{edges[k]->GetStartVertex(), edges[(k + 1) % 3]->GetStartVertex()}];
        }
        // A triangle lies inside the tube's surface: its middle is the
        // farthest from it.
        worstChord = std::max(worstChord, -off((p[0] + p[1] + p[2]) / 3.0));
        for (int k = 0; k < 3; ++k)
            worstChord = std::max(worstChord, -off((p[k] + p[(k + 1) % 3]) / 2.0));
        for (int k = 0; k < 3; ++k) {
            double const c = std::max(-1.0, std::min(1.0, normal(p[k]).Dot(normal(p[(k + 1) % 3]))));
            worstTurn = std::max(worstTurn, std::acos(c) * 180.0 / pi);
        }
    }
    EXPECT_LE(worstChord, chord);
    // A cell turns at most 15 degrees each way: its diagonal a little more.
    EXPECT_LE(worstTurn, 15.0 * std::sqrt(2.0));
    for (auto const& [side, count] : sides) {
        auto back = sides.find({side.second, side.first});
        EXPECT_TRUE(back != sides.end() && back->second == count);
    }
}

// The triangles of a one-face sheet on the single-span biquadratic through
// the given 3 x 3 net (u major), meshed at the chord and 15 degrees.
std::vector<std::array<GkVector3d, 3>> MeshBiquadraticSheet(GkContext& context, GkVector3d const (&net)[3][3],
                                                            double chord)
{
    std::vector<std::array<GkVector3d, 3>> triangles;
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            points.Add(net[i][j]);
    GkBSplineSurface* surface = gktest::SingleSpanPatch(context, 2, points);
    EXPECT_NE(nullptr, surface);
    if (!surface)
        return triangles;
    std::unique_ptr<GkBrep> sheet(new (context) GkBrep);
    GkFace* face = nullptr;
    EXPECT_EQ(1000, sheet->CreateFaceFromSurface(surface, GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), face));
    int failed = 0;
    unsigned long sewn = 0;
    GkPolyBrep* mesh = nullptr;
    EXPECT_EQ(1000, Brep_to_PolyBrep_Conversion(context, sheet.get(), chord, 15.0, 0.0, 0.0, 0, 0, failed, mesh, sewn));
    std::unique_ptr<GkPolyBrep> owned(mesh);
    EXPECT_EQ(0, failed);
    if (!mesh)
        return triangles;
    GkTA<GkPolyFace*> polygons(context);
    mesh->GetPolyFaces(polygons);
    GkTA<GkPolyEdge*> edges(context);
    for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
        polygons[f]->GetPolyEdges(edges);
        EXPECT_EQ(3u, edges.GetSize());
        if (edges.GetSize() != 3)
            continue;
        std::array<GkVector3d, 3> p;
        for (int k = 0; k < 3; ++k)
            p[k] = edges[k]->GetStartVertex()->GetPoint();
        triangles.push_back(p);
    }
    return triangles;
}

// The net of a biquadratic sheet over [0, side]^2 whose height is h u v plus
// bows of b/2 in its control lines, one way along u and the other along v,
// and the largest height error of a mesh of it sampled over each triangle
// (the surface is a graph over its plan, x = side u and y = side v; so flat
// that the height's difference is its distance to a few parts in ten
// thousand).
void TwistedBowedNet(double side, double h, double b, GkVector3d (&net)[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            net[i][j] = GkVector3d(side * i / 2.0, side * j / 2.0,
                                   h * i * j / 4.0 - (i == 1 ? b / 2.0 : 0.0) + (j == 1 ? b / 2.0 : 0.0));
}

double TwistedBowedWorstSag(std::vector<std::array<GkVector3d, 3>> const& triangles, double side, double h, double b)
{
    auto height = [&](double x, double y) {
        double const u = x / side, v = y / side;
        return h * u * v - b * u * (1.0 - u) + b * v * (1.0 - v);
    };
    double worst = 0.0;
    for (auto const& p : triangles)
        for (int s = 0; s <= 8; ++s)
            for (int t = 0; s + t <= 8; ++t) {
                GkVector3d const q = p[0] + (p[1] - p[0]) * (s / 8.0) + (p[2] - p[0]) * (t / 8.0);
                worst = std::max(worst, std::fabs(q.z - height(q.x, q.y)));
            }
    return worst;
}

// A biquadratic sheet over [0, 100]^2 whose height is h u v plus bows of b/2
// in its control lines, one way along u and the other along v: every line of
// its net stays within the chord (0.6 of it), yet the cell's corners part by
// the twist h, so either diagonal of the whole cell misses the surface's
// middle by h / 4 = 1.1 chords. The mesh must keep to the chord regardless.
TEST(TessSurfaceCache, TwistedCellWhoseLinesPassKeepsItsDiagonalsWithinTheChord)
{
    GkContext context(1000, 200, 200, 200);
    double const side = 100.0, h = 4.4, b = 1.2, chord = 1.0;
    GkVector3d net[3][3];
    TwistedBowedNet(side, h, b, net);
    std::vector<std::array<GkVector3d, 3>> const triangles = MeshBiquadraticSheet(context, net, chord);
    ASSERT_FALSE(triangles.empty());
    double area = 0.0;
    for (auto const& p : triangles)
        area += 0.5 * std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y));
    EXPECT_NEAR(side * side, area, 1e-6 * side * side);
    EXPECT_LE(TwistedBowedWorstSag(triangles, side, h, b), chord);
}

// A flat trapezoid (the bilinear sheet on corners (0, 0), (100, 0), (0, 100)
// and (40, 100), raised to degree 2) has its middle (35, 50) 15 chords off
// both diagonals' midpoints, in its own plane: its two triangles lie in the
// surface, and no sag across the cell may split it.
TEST(TessSurfaceCache, FlatCellWithItsMiddleOffTheDiagonalsIsNotSplit)
{
    GkContext context(1000, 200, 200, 200);
    GkVector3d net[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double const u = i / 2.0, v = j / 2.0;
            net[i][j] = GkVector3d(100.0 * u * (1.0 - v) + 40.0 * u * v, 100.0 * v, 0.0);
        }
    std::vector<std::array<GkVector3d, 3>> const triangles = MeshBiquadraticSheet(context, net, 1.0);
    EXPECT_EQ(2u, triangles.size());
    for (auto const& p : triangles)
        for (auto const& q : p)
            EXPECT_EQ(0.0, q.z);
}

// The twisted sheet of the test above with a twist h of 3.6: its cell sags
// on both diagonals by h / 4 = 0.9 chords, within the chord. But the
// triangulators let a side span up to 1.1 times the cells it crosses each
// way, and where a face's boundary cuts a cell such a side sags about 1.21
// times as much, past the chord: the cell is halved along u.
TEST(TessSurfaceCache, CellSaggingWithinTheChordButNotItsSlackIsSplit)
{
    GkContext context(1000, 200, 200, 200);
    double const side = 100.0, h = 3.6, b = 1.2, chord = 1.0;
    GkVector3d net[3][3];
    TwistedBowedNet(side, h, b, net);
    std::vector<std::array<GkVector3d, 3>> const triangles = MeshBiquadraticSheet(context, net, chord);
    EXPECT_EQ(4u, triangles.size());
    double const worst = TwistedBowedWorstSag(triangles, side, h, b);
    // Each half sags h / 8 + 3 b / 16 on one diagonal and h / 8 - 3 b / 16
    // on the other; its diagonals being equal in parameter space, it is cut
    // along the first.
    EXPECT_NEAR(h / 8.0 + 3.0 * b / 16.0, worst, 1e-12);
}

// A face's tessellation cache reads no continuity of its surface's knots: its
// tree takes the bound the knot multiplicities give (a double knot of a
// quadratic, position only), while a plain cache of the same surface keeps
// the surface's analysis (the poles run evenly along one line across the
// knot, which is as smooth as the spans themselves).
TEST(TessSurfaceCache, FaceCacheTakesTheKnotsBoundOfItsContinuity)
{
    GkContext context(1000, 200, 200, 200);
    GkTA<GkVector3d> points(context);
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 1; ++b)
            points.Add(GkVector3d(a, 2.0 * b, 0.0));
    GkTA<unsigned long> um(context), vm(context);
    GkTA<double> uk(context), vk(context);
    for (unsigned long m : {3ul, 2ul, 3ul})
        um.Add(m);
    for (double k : {0.0, 0.5, 1.0})
        uk.Add(k);
    vm.Add(2);
    vm.Add(2);
    vk.Add(0.0);
    vk.Add(1.0);
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(context, 2, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm,
                                                      uk, vk, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, surface));
    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
    GkFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face));
    double const pi = 3.14159265358979323846;
    GkSurfaceCache plain(*surface, surface->GetNaturalUVDomain(), 10.0, 15.0 * pi / 180.0, 0, 0, 0, 0.001);
    plain.OnStack(&context);
    ASSERT_EQ(1000, plain.BuildTree());
    GkSurfaceTessDriver driver(10.0, 15.0, 0.0, 0.0, 0.001, 0.0);
    std::unique_ptr<GkTessSrfCache> tess(
        new (context) GkTessSrfCache(face, nullptr, &driver, 10.0, 15.0 * pi / 180.0, 0.0, 0.0, 0.001, 0.0));
    ASSERT_EQ(1000, tess->BuildTree());
    ASSERT_EQ(3u, plain.GetUContinuitiesArray()->GetSize());
    ASSERT_EQ(3u, tess->GetUContinuitiesArray()->GetSize());
    EXPECT_GT((*plain.GetUContinuitiesArray())[1], GK_CONTINUITY_POSITION);
    GkContinuityType const expected[3] = {GK_CONTINUITY_GAP, GK_CONTINUITY_POSITION, GK_CONTINUITY_GAP};
    for (unsigned long k = 0; k < 3; ++k)
        EXPECT_EQ(expected[k], (*tess->GetUContinuitiesArray())[k]) << k;
    ASSERT_EQ(2u, tess->GetVContinuitiesArray()->GetSize());
    EXPECT_EQ(GK_CONTINUITY_GAP, (*tess->GetVContinuitiesArray())[1]);
    // The patches either side of the knot line carry its code.
    ASSERT_NE(nullptr, tess->GetPatchAt(1, 0));
    EXPECT_EQ(GK_CONTINUITY_POSITION, tess->GetPatchAt(0, 0)->m_aSideContinuity[1]);
    EXPECT_EQ(GK_CONTINUITY_POSITION, tess->GetPatchAt(1, 0)->m_aSideContinuity[0]);
    EXPECT_EQ((*plain.GetUContinuitiesArray())[1], plain.GetPatchAt(1, 0)->m_aSideContinuity[0]);
}
