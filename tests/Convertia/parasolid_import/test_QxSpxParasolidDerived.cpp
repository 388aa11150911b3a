// Geometry defined from other geometry: swept, spun and offset surfaces, and
// trimmed, intersection and SP curves, checked at points worked out by hand.

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

// Each test writes a derived node together with the geometry it refers to, converts it by index
// and checks the result at hand-computed points or by its class. Segment, Circle and Plane supply
// the basic geometry as text. Converter reads the text and keeps the file, log and workspace alive
// beside the processor for as long as the test uses the results.
std::string N(unsigned int i)
{
    return std::to_string(i) + " ";
}

// A degree-one B-curve (node 10, data 11 to 14) from (0,0,0) to (3,0,0) on [2, 5].
std::string Segment(PsTextNodes const& t, char const* sense = "+")
{
    // The knots are 2 2 5 5, so the point at parameter u is (u - 2, 0, 0). Nodes 10 to 14 are
    // taken by this curve and must not be used for others in the same file.
    std::string s = t.Node(134, 10, {{"nurbs", N(11)}, {"sense", sense}});
    s += t.Node(136, 11, {{"degree", "1 "}, {"n_vertices", "2 "}, {"vertex_dim", "3 "}, {"rational", "F"},
                          {"bspline_vertices", N(12)}, {"knot_mult", N(13)}, {"knots", N(14)}});
    s += t.Node(45, 12, {{"vertices", "6|0 0 0 3 0 0 "}});
    s += t.Node(127, 13, {{"mult", "2|2 2 "}});
    s += t.Node(128, 14, {{"knots", "2|2 5 "}});
    return s;
}

std::string Circle(PsTextNodes const& t, unsigned int index, char const* sense)
{
    return t.Node(31, index, {{"centre", "0 0 0 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "}, {"radius", "1 "},
                              {"sense", sense}});
}

// The caller's z needs its trailing blank, as it ends the position. The sense changes only its own
// field; the normal is written as +z in both cases.
std::string Plane(PsTextNodes const& t, unsigned int index, char const* z, char const* sense = "+")
{
    return t.Node(50, index, {{"pvec", std::string("0 0 ") + z}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "},
                              {"sense", sense}});
}

// ASSERT_EQ cannot be used in a constructor, so the read status is kept for the test to check. The
// processor is declared last and is therefore destroyed before the file, log and workspace it was
// given.
struct Converter {
    explicit Converter(std::string const& nodes)
    {
        PsTextNodes t;
        read = qxtest::ReadTransmit(t.File(nodes), file, log);
        processor.reset(new QxSpxParasolidProcessor(file, workspace(), log, nullptr));
    }
    long read = 0;
    QxParasolidFile file;
    KeepLogger log;
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxParasolidProcessor> processor;
};

void ExpectNear(point const& p, double x, double y, double z, char const* what)
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

} // namespace

TEST(ParasolidDerived, SweptSurfaceKeepsTheSectionParameter)
{
    PsTextNodes t;
    Converter run(t.Node(67, 1, {{"section", N(10)}, {"sweep", "0 0 4 "}, {"sense", "+"}}) + Segment(t));
    ASSERT_EQ(run.read, 1000);
    QxStdAutoPtr<QxSpxSurface> s;
    ASSERT_EQ(run.processor->ProcessSurface(1, s), 1000);
    point p;
    // The section keeps its range of 2 to 5, so u = 3.5 lies 1.5 along the line, and v = 1 is the
    // whole sweep of 4. Had u been moved to start at 0, x would not be 1.5.
    ASSERT_EQ(s->Evaluate(3.5, 1, p), 1000);
    ExpectNear(p, 1.5, 0, 4, "swept at (3.5, 1)");
    EXPECT_EQ(dynamic_cast<QxSpxInvertedSurface*>(s.get()), nullptr);
}

TEST(ParasolidDerived, SweptCircleTakesItsSenseOnce)
{
    // The section runs clockwise for sense '-': at u = pi/2 it is at (0, -1),
    // not at (0, 1), and the surface is not inverted on top of that.
    PsTextNodes t;
    for (char const* sense : {"+", "-"}) {
        Converter run(t.Node(67, 1, {{"section", N(2)}, {"sweep", "0 0 1 "}, {"sense", "+"}}) + Circle(t, 2, sense));
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(run.processor->ProcessSurface(1, s), 1000) << sense;
        EXPECT_EQ(dynamic_cast<QxSpxInvertedSurface*>(s.get()), nullptr) << sense;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        ASSERT_EQ(s->GetParameterRange(u0, u1, v0, v1), 1000);
        point p;
        // A quarter of the range, whatever its limits are, and v = 0 to leave out the sweep.
        ASSERT_EQ(s->Evaluate(u0 + 0.25 * (u1 - u0), 0, p), 1000);
        ExpectNear(p, 0, sense[0] == '+' ? 1 : -1, 0, sense);
    }
}

TEST(ParasolidDerived, SpunLineAndOffsetPlane)
{
    PsTextNodes t;
    Converter run(t.Node(68, 1, {{"profile", N(2)}, {"base", "0 0 0 "}, {"axis", "0 0 1 "}, {"start", "1 0 0 "},
                           {"end", "1 0 1 "}, {"start_param", "0 "}, {"end_param", "1 "}}) +
            t.Node(30, 2, {{"pvec", "2 0 0 "}, {"direction", "0 0 1 "}}) +
            t.Node(60, 3, {{"surface", N(4)}, {"offset", "2 "}, {"sense", "+"}}) + Plane(t, 4, "1 "));
    ASSERT_EQ(run.read, 1000);
    QxStdAutoPtr<QxSpxSurface> spun;
    ASSERT_EQ(run.processor->ProcessSurface(1, spun), 1000);
    // A straight profile is expected to give the special surface for revolved lines; only its
    // class is checked.
    EXPECT_NE(dynamic_cast<QxSpxRevolvedLineSurface*>(spun.get()), nullptr);
    QxStdAutoPtr<QxSpxSurface> offset;
    ASSERT_EQ(run.processor->ProcessSurface(3, offset), 1000);
    point p;
    ASSERT_EQ(offset->Evaluate(0, 0, p), 1000);
    ExpectNear(p, 0, 0, 3, "plane at z = 1 moved 2 along its normal");
}

TEST(ParasolidDerived, TrimmedCircleRunsInItsSense)
{
    PsTextNodes t;
    for (char const* sense : {"+", "-"}) {
        // The trimmed curve itself has sense '+' in both runs; the sense of the circle beneath it
        // is what changes.
        Converter run(t.Node(133, 1, {{"basis_curve", N(2)}, {"point_1", "1 0 0 "}, {"point_2", "0 1 0 "}, {"sense", "+"}}) +
                Circle(t, 2, sense));
        QxStdAutoPtr<QxSpxCurve> c;
        ASSERT_EQ(run.processor->ProcessCurve(1, c), 1000) << sense;
        point a, b, m;
        ASSERT_EQ(c->GetEndPoints(a, b), 1000);
        ExpectNear(a, 1, 0, 0, sense);
        ExpectNear(b, 0, 1, 0, sense);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(c->GetParameterRange(t0, t1), 1000);
        ASSERT_EQ(c->Evaluate(0.5 * (t0 + t1), m), 1000);
        // The end points are the same for both senses, so only the middle shows the direction.
        // Counter-clockwise the arc is 90 degrees with its middle at 45; clockwise it is 270
        // degrees with its middle at 225, which is (-h, -h).
        double h = std::sqrt(0.5);
        if (sense[0] == '+')
            ExpectNear(m, h, h, 0, "counter-clockwise");
        else
            ExpectNear(m, -h, -h, 0, "clockwise");
    }
}

TEST(ParasolidDerived, IntersectionAndSpCurves)
{
    PsTextNodes t;
    // The planes z = 0 and y = 0 meet in the x axis. The count of the chart is in positions, so
    // "2|" is followed by six numbers, whereas a vertex list counts single values.
    std::string nodes = t.Node(38, 1, {{"surface", "2 3 "}, {"chart", N(4)}, {"sense", "+"}}) + Plane(t, 2, "0 ") +
                        t.Node(50, 3, {{"pvec", "0 0 0 "}, {"normal", "0 1 0 "}, {"x_axis", "0 0 1 "}}) +
                        t.Node(40, 4, {{"hvec", "2|0 0 0 1 0 0 "}}) +
                        t.Node(137, 5, {{"surface", N(2)}, {"b_curve", N(10)}, {"sense", "+"}}) + Segment(t);
    Converter run(nodes);
    ASSERT_EQ(run.read, 1000);
    QxStdAutoPtr<QxSpxCurve> meet;
    ASSERT_EQ(run.processor->ProcessCurve(1, meet), 1000);
    EXPECT_NE(dynamic_cast<QxSpxIntersectionCurve*>(meet.get()), nullptr);
    point p;
    // The point is taken from the start of the chart, (0, 0, 0).
    ASSERT_EQ(run.processor->GetPointOnCurve(1, p), 1000);
    ExpectNear(p, 0, 0, 0, "first chart position");
    QxStdAutoPtr<QxSpxCurve> sp;
    ASSERT_EQ(run.processor->ProcessCurve(5, sp), 1000);
    point a, b;
    ASSERT_EQ(sp->GetEndPoints(a, b), 1000);
    // The uv line from (0, 0) to (3, 0) on the plane z = 0 with x along u.
    ExpectNear(a, 0, 0, 0, "sp start");
    ExpectNear(b, 3, 0, 0, "sp end");
}

TEST(ParasolidDerived, BlendedEdgeOverTwoPlanes)
{
    PsTextNodes t;
    // The first support is the only thing that varies; the second is always plane 3, and the spine
    // is the x axis, where planes 2 and 3 meet. Nodes 5 to 7 are written every time, whether the
    // support uses them or not.
    auto blend = [&](char const* firstSupport) {
        return t.Node(56, 1, {{"surface", std::string(firstSupport) + "3 "}, {"blend_type", "R"}, {"spine", N(4)},
                              {"range", "0.5 0.75 "}, {"sense", "+"}}) +
               Plane(t, 2, "0 ") + t.Node(50, 3, {{"pvec", "0 0 0 "}, {"normal", "0 1 0 "}, {"x_axis", "0 0 1 "}}) +
               t.Node(30, 4, {{"pvec", "0 0 0 "}, {"direction", "1 0 0 "}, {"sense", "+"}}) +
               t.Node(60, 5, {{"surface", N(6)}, {"offset", "1 "}, {"sense", "-"}}) + Plane(t, 6, "0 ", "-") +
               t.Node(60, 7, {{"surface", N(2)}, {"offset", "1 "}, {"sense", "-"}});
    };
    // Supports 5 and 7 are both offsets of sense '-', but 5 lies on a plane of sense '-' and 7 on
    // one of sense '+'. Only 5 turns the left offset to -0.5, so the sign follows the plane below
    // and not the sense of the offset node.
    struct Case {
        char const* support;
        double left;
    } const cases[] = {{"2 ", 0.5}, {"5 ", -0.5}, {"7 ", 0.5}};
    for (auto const& c : cases) {
        Converter run(blend(c.support));
        ASSERT_EQ(run.read, 1000);
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(run.processor->ProcessSurface(1, s), 1000) << c.support;
        auto* b = dynamic_cast<QxSpxBlendSurface*>(s.get());
        ASSERT_NE(b, nullptr);
        // The two ranges 0.5 and 0.75 become the left and right offsets; both are exact in binary,
        // so no tolerance is needed.
        EXPECT_EQ(b->GetLeftOffset(), c.left) << c.support;
        EXPECT_EQ(b->GetRightOffset(), 0.75);
        // The number property has to be the first attribute of the surface, and its value is equal
        // to the index of the blend node, 1.
        auto const* number = dynamic_cast<QxSpxInternalSurfaceNumberProperty const*>(b->GetFirstAttribute());
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetInternalSurfaceNumber(), 1);
    }
}
