// Classified curves written into a B-rep: breakpoints become vertices,
// pieces become edges in a face, in a region or along an existing edge.

#include "boolean/BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkOffsetCurve.h"
#include "GkCurveClass.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace gktest;

struct Cube {
    explicit Cube(GkContext& ctx) : ctx(ctx), brep(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0))
    {
        if (brep)
            brep->SetEditInProgress(1); // merging edits under the editing flag
    }
    ~Cube() { delete brep; }
    unsigned long Count(int kind) const
    {
        const BrepCounts n = CountOf(ctx, brep);
        return kind == 0 ? n.vertices : kind == 1 ? n.edges : n.faces;
    }
    GkFace* Top() const
    {
        GkTA<GkFace*> fs(ctx);
        brep->GetFaces(fs);
        return fs[1]; // z = 1
    }
    GkContext& ctx;
    GkBrep* brep;
};

// The cube's top edge along x, from (0, 0, 1) to (1, 0, 1), and its ends.
struct TopEdge {
    TopEdge(GkContext& ctx, const Cube& cube)
        : a(VertexAt(ctx, cube.brep, GkVector3d(0, 0, 1))), b(VertexAt(ctx, cube.brep, GkVector3d(1, 0, 1))),
          ab(EdgeBetween(ctx, cube.brep, GkVector3d(0, 0, 1), GkVector3d(1, 0, 1)))
    {
    }
    // The edge found, from a, over [0, 1]: as the cube makes it.
    ::testing::AssertionResult RunsFromAOverTheUnitInterval() const
    {
        if (!ab || ab->GetStartVertex() != a)
            return ::testing::AssertionFailure() << "no edge from a to b";
        if (ab->GetInterval().GetMin() != 0.0 || ab->GetInterval().GetMax() != 1.0)
            return ::testing::AssertionFailure() << "interval " << ab->GetInterval().GetMin() << " "
                                                 << ab->GetInterval().GetMax();
        return ::testing::AssertionSuccess();
    }
    GkVertex* a;
    GkVertex* b;
    GkEdge* ab;
};

// The piece's one interval classed as running along the edge from one of
// its vertices to the other.
void ClassAlong(GkCurveClass& cc, GkVertex* from, GkVertex* to, GkEdge* edge)
{
    cc[0].m_sStartClass.SetPointClass(104);
    cc[0].m_sStartClass.SetObject(from);
    cc[0].m_sEndClass.SetPointClass(104);
    cc[0].m_sEndClass.SetObject(to);
    cc[0].m_sInteriorClass.SetPointClass(103);
    cc[0].m_sInteriorClass.SetObject(edge);
}

TEST(CurveClassMerge, ALineAcrossAFaceSplitsIt)
{
    GkContext ctx{1000, 200, 200, 200};
    Cube cube(ctx);
    ASSERT_NE(nullptr, cube.brep);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-0.5, 0.5, 1), GkVector3d(1.5, 0.5, 1)));
    GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, cube.Top()->CurveOnClassify(1, cc, 0, nullptr));
    ASSERT_EQ(3u, cc.GetSize());
    ASSERT_EQ(102, cc[1].m_sInteriorClass.GetPointClass());
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    faces.Add(nullptr); // the arrays are emptied first
    ASSERT_EQ(1000, cc.MergeIntervals(&faces, &edges, &vertices));
    EXPECT_EQ(10u, cube.Count(0));
    EXPECT_EQ(15u, cube.Count(1));
    EXPECT_EQ(7u, cube.Count(2));
    ASSERT_EQ(1u, faces.GetSize());
    EXPECT_NE(nullptr, faces[0]);
    EXPECT_EQ(2u, vertices.GetSize());
    EXPECT_EQ(5u, edges.GetSize()); // two splits of two halves each, and the new edge
    // Unknown pieces are left alone; the middle lies on the new edge.
    EXPECT_EQ(100, cc[0].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(100, cc[0].m_sStartClass.GetPointClass());
    EXPECT_EQ(103, cc[1].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(edges[edges.GetSize() - 1], cc[1].m_sInteriorClass.GetObject());
    EXPECT_EQ(104, cc[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(cc[1].m_sStartClass.GetObject(), cc[0].m_sEndClass.GetObject());
    // Merging again finds everything in place.
    ASSERT_EQ(1000, cc.MergeIntervals(&faces, &edges, &vertices));
    EXPECT_EQ(15u, cube.Count(1));
    EXPECT_EQ(0u, faces.GetSize());
}

TEST(CurveClassMerge, APieceInTheRegionBecomesAWireEdge)
{
    GkContext ctx{1000, 200, 200, 200};
    Cube cube(ctx);
    GkTA<GkRegion*> regions(ctx);
    cube.brep->GetRegions(regions);
    ASSERT_FALSE(regions.GetSize() == 0);
    GkRegion* region = regions[regions.GetSize() - 1];
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0.2, 0.5, 0.5), GkVector3d(0.8, 0.5, 0.5)));
    GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-5, 0, nullptr);
    GkPointClass inRegion;
    inRegion.SetPointClass(101);
    inRegion.SetObject(region);
    cc[0].m_sInteriorClass = inRegion; // the ends follow the interior
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    ASSERT_EQ(1000, cc.MergeInterval(0, nullptr, &edges, &vertices));
    EXPECT_EQ(10u, cube.Count(0));
    EXPECT_EQ(13u, cube.Count(1));
    ASSERT_EQ(1u, edges.GetSize());
    EXPECT_EQ(2u, vertices.GetSize());
    EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(edges[0], cc[0].m_sInteriorClass.GetObject());
    EXPECT_GE(edges[0]->GetTolerance(), 1e-5);
}

TEST(CurveClassMerge, APieceAlongAnEdgeOfItsFaceTakesThatEdge)
{
    GkContext ctx{1000, 200, 200, 200};
    Cube cube(ctx);
    const TopEdge top(ctx, cube);
    GkVertex* const a = top.a;
    GkVertex* const b = top.b;
    GkEdge* const ab = top.ab;
    ASSERT_NE(nullptr, ab);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 1e-7, 1), GkVector3d(1, 1e-7, 1)));
    GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    cc[0].m_sStartClass.SetPointClass(104);
    cc[0].m_sStartClass.SetObject(a);
    cc[0].m_sEndClass.SetPointClass(104);
    cc[0].m_sEndClass.SetObject(b);
    cc[0].m_sInteriorClass.SetPointClass(102);
    cc[0].m_sInteriorClass.SetObject(cube.Top());
    ASSERT_EQ(1000, cc.MergeInterval(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
    EXPECT_EQ(ab, cc[0].m_sInteriorClass.GetObject());
    EXPECT_EQ(12u, cube.Count(1));
    EXPECT_GE(ab->GetTolerance(), 1e-7 - 1e-15);
}

// A piece along an edge fits the edge's tolerance to the piece: the edge's
// own line, bit for bit, leaves it as it was; the same line moved off the
// edge, even by a record of the same shape, widens it to the distance.
TEST(CurveClassMerge, APieceAlongAnEdgeWidensItsToleranceToTheDistance)
{
    struct Row {
        double offset; // of the piece's line from the edge's, across it
        double tolerance; // of the classification
    };
    const Row rows[] = {{0.0, 1e-7}, {0.0, 3e-6}, {2e-6, 1e-7}, {2e-5, 1e-7}};
    for (const Row& row : rows) {
        GkContext ctx{1000, 200, 200, 200};
        Cube cube(ctx);
        const TopEdge top(ctx, cube);
        GkVertex* const a = top.a;
        GkVertex* const b = top.b;
        GkEdge* const ab = top.ab;
        ASSERT_NE(nullptr, ab);
        ASSERT_EQ(GK_TYPE_BSPLINE_CURVE, ab->GetCurve()->GetType());
        ASSERT_EQ(a, ab->GetStartVertex());
        GkCurve* copy = nullptr;
        ASSERT_EQ(1000, ab->GetCurve()->Copy(ctx, copy));
        std::unique_ptr<GkCurve> piece(copy);
        if (row.offset != 0.0)
            piece.reset(Line(ctx, GkVector3d(0, row.offset, 1), GkVector3d(1, row.offset, 1)));
        ASSERT_EQ(ab->GetInterval().GetMin(), piece->GetNaturalInterval().GetMin());
        ASSERT_EQ(ab->GetInterval().GetMax(), piece->GetNaturalInterval().GetMax());
        const double before = ab->GetTolerance();
        GkCurveClass cc(piece.get(), piece->GetNaturalInterval(), nullptr, row.tolerance, 0, nullptr);
        ClassAlong(cc, a, b, ab);
        ASSERT_EQ(1000, cc.MergeInterval(0, nullptr, nullptr, nullptr));
        EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
        EXPECT_EQ(ab, cc[0].m_sInteriorClass.GetObject());
        EXPECT_EQ(12u, cube.Count(1));
        const double expected = std::max(std::max(before, row.offset), row.tolerance);
        EXPECT_NEAR(expected, ab->GetTolerance(), 1e-15) << row.offset << " " << row.tolerance;
        EXPECT_GE(a->GetTolerance(), ab->GetTolerance() - 1e-15);
        EXPECT_GE(b->GetTolerance(), ab->GetTolerance() - 1e-15);
    }
}

// The same along an edge whose curve is a line of its own kind: a straight
// piece lying within half the edge's tolerance of it, either way round,
// leaves the tolerance as it was, and one lying farther off widens it to the
// distance once that passes the tolerance.
TEST(CurveClassMerge, APieceAlongALineEdgeWidensItsToleranceOnlyPastHalfOfIt)
{
    struct Row {
        double offset; // of the piece's line from the edge's, across it
        double tolerance; // of the classification
        int reversed; // the piece runs from the edge's end to its start
    };
    const Row rows[] = {{0.0, 1e-7, 0},  {0.0, 1e-7, 1},  {1e-7, 1e-7, 0},  {1e-7, 1e-7, 1}, {2.4e-7, 1e-7, 0},
                        {3e-7, 1e-7, 1}, {6e-7, 1e-7, 0}, {2e-6, 1e-7, 0},  {2e-6, 1e-7, 1}, {2e-5, 1e-7, 0},
                        {0.0, 3e-6, 0},  {1e-7, 3e-6, 1}};
    for (const Row& row : rows) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkLine> straight(
            new (ctx) GkLine(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkExtent1d(0, 1), 1.0, 3));
        Cube cube(ctx);
        const TopEdge top(ctx, cube);
        GkVertex* const a = top.a;
        GkVertex* const b = top.b;
        GkEdge* const ab = top.ab;
        ASSERT_TRUE(top.RunsFromAOverTheUnitInterval());
        GkCurve* own = ab->GetCurve();
        ab->SetCurve(straight.get());
        GkVector3d const from(0, row.offset, 1), to(1, row.offset, 1);
        std::unique_ptr<GkBSplineCurve> piece(row.reversed ? Line(ctx, to, from) : Line(ctx, from, to));
        const double before = ab->GetTolerance();
        GkCurveClass cc(piece.get(), piece->GetNaturalInterval(), nullptr, row.tolerance, 0, nullptr);
        ClassAlong(cc, row.reversed ? b : a, row.reversed ? a : b, ab);
        ASSERT_EQ(1000, cc.MergeInterval(0, nullptr, nullptr, nullptr));
        EXPECT_EQ(103, cc[0].m_sInteriorClass.GetPointClass());
        EXPECT_EQ(ab, cc[0].m_sInteriorClass.GetObject());
        EXPECT_EQ(12u, cube.Count(1));
        const double widened = row.offset > before / 2.0 ? std::max(before, row.offset) : before;
        const double expected = std::max(widened, row.tolerance);
        EXPECT_NEAR(expected, ab->GetTolerance(), 1e-15) << row.offset << " " << row.tolerance << " " << row.reversed;
        if (row.offset <= before / 2.0 && row.tolerance <= before) {
            EXPECT_EQ(before, ab->GetTolerance()) << row.offset << " " << row.reversed;
        }
        ab->SetCurve(own);
    }
}

// The same along an edge whose curve is a rational arc: a piece of the arc's
// own degree, knots and weights whose middle pole lies a few ulps or 1e-13
// off leaves the tolerance as it was, as does one 1e-9 off; a piece 1e-4
// off, or of another middle weight, widens it to the distance at the apex.
TEST(CurveClassMerge, ANearTwinOfAnArcEdgeWidensItsToleranceOnlyWhereItLiesOff)
{
    struct Row {
        double lift;   // of the piece's middle pole off the edge's, across the chord
        double weight; // of the piece's middle pole
    };
    const double w = std::sqrt(0.5);
    const Row rows[] = {{0.0, w}, {4e-16, w}, {1e-13, w}, {1e-9, w}, {1e-4, w}, {0.0, 0.7}};
    const auto arc = [](GkContext& ctx, double lift, double weight) {
        return std::unique_ptr<GkBSplineCurve>(LiftedArc(ctx, lift, weight));
    };
    for (const Row& row : rows) {
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBSplineCurve> own = arc(ctx, 0.0, w);
        std::unique_ptr<GkBSplineCurve> piece = arc(ctx, row.lift, row.weight);
        ASSERT_TRUE(own && piece);
        Cube cube(ctx);
        const TopEdge top(ctx, cube);
        GkVertex* const a = top.a;
        GkVertex* const b = top.b;
        GkEdge* const ab = top.ab;
        ASSERT_TRUE(top.RunsFromAOverTheUnitInterval());
        GkCurve* kept = ab->GetCurve();
        ab->SetCurve(own.get());
        const double before = ab->GetTolerance();
        GkCurveClass cc(piece.get(), piece->GetNaturalInterval(), nullptr, 1e-7, 0, nullptr);
        ClassAlong(cc, a, b, ab);
        ASSERT_EQ(1000, cc.MergeInterval(0, nullptr, nullptr, nullptr));
        EXPECT_EQ(ab, cc[0].m_sInteriorClass.GetObject());
        // The apex at 1/2 lies off the edge's by the middle basis there,
        // weight / (1 + weight), times the lift, or 1/2 of it by the weights.
        const double apex = row.lift * row.weight / (1.0 + row.weight) +
                            0.5 * std::fabs(row.weight / (1.0 + row.weight) - w / (1.0 + w));
        if (apex <= before / 2.0) {
            EXPECT_EQ(before, ab->GetTolerance()) << row.lift << " " << row.weight;
        } else {
            EXPECT_NEAR(apex, ab->GetTolerance(), 1e-3 * apex) << row.lift << " " << row.weight;
        }
        ab->SetCurve(kept);
    }
}

TEST(CurveClassMerge, SplittingAnEdgeRepointsTheClassesOnBothSides)
{
    GkContext ctx{1000, 200, 200, 200};
    for (int outside = 0; outside < 2; ++outside) {
        Cube cube(ctx);
        GkEdge* e = EdgeBetween(ctx, cube.brep, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        ASSERT_NE(nullptr, e);
        // A copy of the edge's line: the split trims the edge's own curve.
        const GkExtent1d range = e->GetInterval();
        GkVector3d p, q;
        e->GetCurve()->EvaluatePoint(range.GetMin(), p);
        e->GetCurve()->EvaluatePoint(range.GetMax(), q);
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, p, q));
        ASSERT_EQ(range.GetMin(), line->GetNaturalInterval().GetMin());
        ASSERT_EQ(range.GetMax(), line->GetNaturalInterval().GetMax());
        GkCurveClass cc(line.get(), range, nullptr, 1e-6, 0, nullptr);
        const auto onEdge = [e](double t) {
            GkPointClass pc;
            pc.SetPointClass(103);
            pc.SetObject(e);
            pc.SetTParam(t);
            return pc;
        };
        int inserted = 0;
        ASSERT_EQ(1000, cc.InsertPointClass(onEdge(range.Evaluate(0.5)), range.Evaluate(0.5), 1e20, inserted));
        ASSERT_EQ(2u, cc.GetSize());
        cc[0].m_sStartClass = onEdge(range.Evaluate(0.1));
        cc[1].m_sEndClass = onEdge(outside ? range.GetMax() + 1.0 : range.Evaluate(0.9));
        cc[0].m_sInteriorClass = onEdge(range.Evaluate(0.25));
        cc[1].m_sInteriorClass = onEdge(range.Evaluate(0.75));
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        ReportCapture capture;
        const long status = cc.MergePointClass(1, &edges, &vertices);
        ASSERT_EQ(2u, edges.GetSize());
        ASSERT_EQ(1u, vertices.GetSize());
        if (outside) {
            EXPECT_EQ(1001, status);
            EXPECT_EQ(1, capture.Count(1001));
            continue;
        }
        ASSERT_EQ(1000, status);
        EXPECT_EQ(104, cc[0].m_sEndClass.GetPointClass());
        EXPECT_EQ(vertices[0], cc[1].m_sStartClass.GetObject()); // the mate too
        GkEdge* low = static_cast<GkEdge*>(cc[0].m_sStartClass.GetObject());
        GkEdge* high = static_cast<GkEdge*>(cc[1].m_sEndClass.GetObject());
        EXPECT_NE(low, high);
        EXPECT_TRUE(low == edges[0] || low == edges[1]);
        EXPECT_TRUE(high == edges[0] || high == edges[1]);
        EXPECT_TRUE(low->GetInterval().ContainsValue(range.Evaluate(0.1)));
        EXPECT_EQ(low, cc[0].m_sInteriorClass.GetObject());
        EXPECT_EQ(high, cc[1].m_sInteriorClass.GetObject());
    }
}

TEST(CurveClassMerge, TwoClassificationsMergeWhereBothLieOnTheirBreps)
{
    GkContext ctx{1000, 200, 200, 200};
    Cube a(ctx);
    GkBrep* other = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    ASSERT_NE(nullptr, other);
    other->SetEditInProgress(1);
    GkTA<GkFace*> otherFaces(ctx);
    other->GetFaces(otherFaces);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-0.5, 0.5, 1), GkVector3d(1.5, 0.5, 1)));
    GkCurveClass ca(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkCurveClass cb(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, a.Top()->CurveOnClassify(1, ca, 0, nullptr));
    ASSERT_EQ(1000, otherFaces[1]->CurveOnClassify(1, cb, 0, nullptr));
    GkTA<GkFace*> fa(ctx), fb(ctx);
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    GkTA<GkVertex*> va(ctx), vb(ctx);
    ASSERT_EQ(1000, ca.MergeClassifications(cb, 1, &fa, &fb, &ea, &eb, &va, &vb));
    EXPECT_EQ(1u, fa.GetSize());
    EXPECT_EQ(1u, fb.GetSize());
    EXPECT_EQ(2u, va.GetSize());
    EXPECT_EQ(2u, vb.GetSize());
    EXPECT_EQ(7u, a.Count(2));
    GkTA<GkFace*> after(ctx);
    other->GetFaces(after);
    EXPECT_EQ(7u, after.GetSize());
    delete other;
}

} // namespace

namespace {

TEST(CurveClassMerge, OnlyBSplineCurvesAreCopiedIntoTheBrepOrOut)
{
    GkContext ctx{1000, 200, 200, 200};
    Cube cube(ctx);
    GkTA<GkRegion*> regions(ctx);
    cube.brep->GetRegions(regions);
    // A straight line at no offset, but not a B-spline curve.
    std::unique_ptr<GkBSplineCurve> base(Line(ctx, GkVector3d(0.2, 0.5, 0.5), GkVector3d(0.8, 0.5, 0.5)));
    GkOffsetCurve* offset =
        new (ctx) GkOffsetCurve(3, *base, base->GetNaturalInterval(), GkVector3d(0, 0, 1), 0.0);
    GkCurveClass cc(offset, offset->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    cc[0].m_sInteriorClass.SetPointClass(101);
    cc[0].m_sInteriorClass.SetObject(regions[regions.GetSize() - 1]);
    {
        ReportCapture capture;
        EXPECT_EQ(1006, cc.MergeInterval(0, nullptr, nullptr, nullptr));
        EXPECT_GE(capture.Count(1006), 1);
    }
    GkCurveClass a(offset, offset->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkCurveClass b(offset, offset->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    a[0].m_sInteriorClass.SetPointClass(102);
    b[0].m_sInteriorClass.SetPointClass(102);
    GkTA<GkCurve*> curves(ctx);
    {
        ReportCapture capture;
        EXPECT_EQ(1006, a.ExtractGeometry(ctx, b, curves, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(0u, curves.GetSize());
    delete offset;
}

} // namespace

namespace {

// A ruling of a cylinder's side, classified on the side with its parameter
// line and written in as a new edge, moved off the side along the normal
// by offset; the edge's tolerance afterwards.
double RulingEdgeTolerance(double offset, double tolerance)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> rod(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0));
    if (!rod)
        return -1.0;
    rod->SetEditInProgress(1);
    GkTA<GkFace*> faces(ctx);
    rod->GetFaces(faces);
    GkFace* side = faces[0];
    const GkSurface* surface = side->GetSurface();
    // Half way round from the seam, across the whole height and beyond.
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const u = 0.5 * (domain.GetMin().x + domain.GetMax().x);
    GkVector3d a, b;
    if (surface->EvaluatePoint(GkVector2d(u, -0.5), a) != 1000 || surface->EvaluatePoint(GkVector2d(u, 2.5), b) != 1000)
        return -1.0;
    GkVector3d const out(a.x, a.y, 0.0); // the unit normal there
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, a + offset * out, b + offset * out));
    std::unique_ptr<GkBSplineCurve> uv(Line(ctx, GkVector3d(u, -0.5, 0), GkVector3d(u, 2.5, 0)));
    GkCurveClass cc(line.get(), line->GetNaturalInterval(), uv.get(), tolerance, 0, nullptr);
    if (side->CurveOnClassify(1, cc, 0, nullptr) != 1000)
        return -1.0;
    GkTA<GkFace*> made(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    if (cc.MergeIntervals(&made, &edges, &vertices) != 1000)
        return -1.0;
    for (unsigned long i = 0; i < cc.GetSize(); ++i)
        if (cc[i].m_sInteriorClass.GetPointClass() == 103 && cc[i].m_sInteriorClass.GetObject() &&
            edges.GetSize() && cc[i].m_sInteriorClass.GetObject() == edges[edges.GetSize() - 1])
            return edges[edges.GetSize() - 1]->GetTolerance();
    return -2.0;
}

} // namespace

// A straight piece on a cylinder's side from a straight parameter line
// keeps the tolerance of the merge while its lift stays within three
// quarters of it, and widens it to a quarter more than the distance past
// that: on the side, half way to three quarters, and beyond.
TEST(CurveClassMerge, ARulingOnACylinderTakesTheToleranceItsLiftNeeds)
{
    struct Row {
        double offset;
        double expected;
    };
    double const tolerance = 1e-3;
    const Row rows[] = {{0.0, 1e-3}, {4e-4, 1e-3}, {6e-4, 1e-3}, {9e-4, 1.25 * 9e-4}};
    for (const Row& row : rows)
        EXPECT_NEAR(row.expected, RulingEdgeTolerance(row.offset, tolerance), 1e-9) << row.offset;
}
