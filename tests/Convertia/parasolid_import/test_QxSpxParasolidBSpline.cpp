// B-spline nodes as NURBS: knots expanded from multiplicities, homogeneous
// vertices split into poles and weights, and nodes whose counts do not fit
// their lists refused.

#include "QxSpxBSplineUtils.h"
#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

// NURBS nodes are written as text, converted by the processor and checked by status and by points
// on the result, while one test calls MakeBSplineKnots directly. Curve holds the fields of a valid
// curve, CurveFile links them into nodes and ConvertCurve returns the status with the end points,
// so a test changes a few fields and looks at the effect. A status of 1000 is success; the refused
// nodes give 1001, and the rational surface at the end gives 1005.
std::string N(unsigned int i)
{
    return std::to_string(i) + " ";
}

// The defaults fit together: two vertices of degree 1 need 2 + 1 + 1 = 4 knots, which the
// multiplicities 2 and 2 supply, and two vertices of four values make the list of 8. Most fields
// are text so that a test can write counts that do not fit. The number before a bar counts the
// entries and has to be changed with them.
struct Curve {
    int degree = 1;
    std::string nVertices = "2 ";
    std::string dimension = "4 ";
    std::string rational = "T";
    std::string knots = "2|0 1 ";
    std::string mult = "2|2 2 ";
    std::string vertices = "8|2 4 6 2 1 0 0 1 ";
};

// A B_CURVE node 1 with its NURBS data in nodes 2 to 5.
std::string CurveFile(Curve const& c)
{
    PsTextNodes t;
    std::string s = t.Node(134, 1, {{"nurbs", N(2)}, {"sense", "+"}});
    // N takes an unsigned value, so a negative degree would be written as a huge number.
    s += t.Node(136, 2, {{"degree", N(c.degree)}, {"n_vertices", c.nVertices}, {"vertex_dim", c.dimension},
                         {"rational", c.rational}, {"bspline_vertices", N(3)}, {"knot_mult", N(4)},
                         {"knots", N(5)}});
    s += t.Node(45, 3, {{"vertices", c.vertices}});
    s += t.Node(127, 4, {{"mult", c.mult}});
    s += t.Node(128, 5, {{"knots", c.knots}});
    return t.File(s);
}

// The end points are filled in only for status 1000; check the status before using them.
struct Converted {
    long status = 0;
    point start{}, end{};
};

// The function returns a value, so it can use EXPECT_EQ but not ASSERT_EQ, and a failed read does
// not stop it.
Converted ConvertCurve(Curve const& c)
{
    Converted out;
    QxParasolidFile file;
    KeepLogger log;
    EXPECT_EQ(qxtest::ReadTransmit(CurveFile(c), file, log), 1000);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), log, nullptr);
    // Declared last, the curve is destroyed before the processor, workspace and file it was made
    // from; only copied points leave the function.
    QxStdAutoPtr<QxSpxCurve> curve;
    out.status = processor.ProcessCurve(1, curve);
    if (out.status == 1000)
        EXPECT_EQ(curve->GetEndPoints(out.start, out.end), 1000);
    return out;
}

} // namespace

TEST(ParasolidBSpline, KnotsFromMultiplicities)
{
    QxStdVector<double> knots;
    QxStdVector<int> mult;
    for (double k : {0.0, 1.0, 2.0})
        knots.push_back(k);
    for (int m : {4, 1, 4})
        mult.push_back(m);
    QxFOIsOkay(knots);
    QxFOIsOkay(mult);
    QxSpxStack local;
    double* full = nullptr;
    // Nine knots of degree 3: the multiplicities 4 + 1 + 4 give 0 four times, 1 once and 2 four
    // times.
    ASSERT_EQ(MakeBSplineKnots(9u, 3u, knots, mult, local(), full), 1000);
    std::vector<double> got(full, full + 9);
    EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
    // Multiplicities adding up to another count, or too short a list, are refused.
    EXPECT_EQ(MakeBSplineKnots(7u, 3u, knots, mult, local(), full), 1001);
    // The multiplicities add up to 9, one short of the 10 asked for; the 7 above is two below that
    // sum.
    EXPECT_EQ(MakeBSplineKnots(10u, 3u, knots, mult, local(), full), 1001);
    // The remaining 4 + 1 equals the 5 asked for below, so the sum would fit, but two
    // multiplicities now stand against three knots.
    mult.erase(mult.begin() + 2);
    QxFOIsOkay(mult);
    EXPECT_EQ(MakeBSplineKnots(5u, 3u, knots, mult, local(), full), 1001);
}

TEST(ParasolidBSpline, RationalAndPlanarVertices)
{
    // (2, 4, 6, 2) is the pole (1, 2, 3) of weight 2.
    Converted rational = ConvertCurve(Curve());
    ASSERT_EQ(rational.status, 1000);
    EXPECT_NEAR(rational.start.x, 1, 1e-12);
    EXPECT_NEAR(rational.start.y, 2, 1e-12);
    EXPECT_NEAR(rational.start.z, 3, 1e-12);
    EXPECT_NEAR(rational.end.x, 1, 1e-12);

    // Two values a vertex and no weight: the poles are (5, 6) and (7, 8), and z is filled in as 0.
    Curve planar;
    planar.dimension = "2 ";
    planar.rational = "F";
    planar.vertices = "4|5 6 7 8 ";
    Converted flat = ConvertCurve(planar);
    ASSERT_EQ(flat.status, 1000);
    EXPECT_NEAR(flat.start.x, 5, 1e-12);
    EXPECT_NEAR(flat.start.y, 6, 1e-12);
    EXPECT_EQ(flat.start.z, 0.0);
    EXPECT_NEAR(flat.end.y, 8, 1e-12);

    // The dimension counts the weight too, so 3 means x, y and weight here: (10, 12, 2) is the
    // pole (5, 6).
    Curve planarRational = planar;
    planarRational.dimension = "3 ";
    planarRational.rational = "T";
    planarRational.vertices = "6|10 12 2 7 8 1 ";
    Converted divided = ConvertCurve(planarRational);
    ASSERT_EQ(divided.status, 1000);
    EXPECT_NEAR(divided.start.x, 5, 1e-12);
    EXPECT_NEAR(divided.start.y, 6, 1e-12);
}

// Multiplicities are taken until the knot vector is full, the surplus
// dropped from the end, and one of 0 adds nothing: each of these lists
// gives the knots 0 0 1 1 of the plain curve.
TEST(ParasolidBSpline, SurplusMultiplicitiesAreDroppedFromTheEnd)
{
    // Four knots are needed. For 2 3 1 the full list would be 0 0 1 1 1 2, and the last two are
    // dropped; for 2 2 5 all five knots at 2 go.
    struct Case {
        char const* what;
        std::string knots;
        std::string mult;
    } const cases[] = {
        {"the last multiplicity one too many", "2|0 1 ", "2|2 3 "},
        {"a whole knot past the count", "3|0 1 2 ", "3|2 2 5 "},
        {"a middle multiplicity too many", "3|0 1 2 ", "3|2 3 1 "},
        {"a knot of multiplicity 0", "3|0 0.5 1 ", "3|2 0 2 "},
    };
    Converted const plain = ConvertCurve(Curve());
    ASSERT_EQ(plain.status, 1000);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Curve curve;
        curve.knots = c.knots;
        curve.mult = c.mult;
        Converted const got = ConvertCurve(curve);
        ASSERT_EQ(got.status, 1000);
        // Compared exactly, since equal knots and vertices should lead to the same arithmetic.
        EXPECT_EQ(got.start.x, plain.start.x);
        EXPECT_EQ(got.start.z, plain.start.z);
        EXPECT_EQ(got.end.x, plain.end.x);
        EXPECT_EQ(got.end.y, plain.end.y);
    }
}

TEST(ParasolidBSpline, CountsThatDoNotFitTheirListsAreRefused)
{
    // Each row spoils the valid default curve. The edits are plain function pointers, so the
    // lambdas cannot capture anything.
    struct Case {
        char const* what;
        void (*edit)(Curve&);
    } const cases[] = {
        {"multiplicities short of the knot count", [](Curve& c) { c.mult = "2|1 2 "; }},
        {"fewer multiplicities than knots", [](Curve& c) { c.mult = "1|4 "; }},
        {"fewer vertices than the count", [](Curve& c) { c.vertices = "4|2 4 6 2 "; }},
        {"a rational plane curve of two values a vertex",
         [](Curve& c) {
             // Four values do fit two vertices of dimension 2, so the list length is not at fault:
             // beside the weight only one coordinate would be left.
             c.dimension = "2 ";
             c.vertices = "4|1 2 3 4 ";
         }},
        {"a weight of zero", [](Curve& c) { c.vertices = "8|2 4 6 0 1 0 0 1 "; }},
        {"a negative weight", [](Curve& c) { c.vertices = "8|2 4 6 -2 1 0 0 1 "; }},
        {"a vertex count below the order", [](Curve& c) { c.nVertices = "1 "; }},
        {"a count that wraps", [](Curve& c) { c.nVertices = "-5 "; }},
    };
    for (auto const& c : cases) {
        Curve curve;
        c.edit(curve);
        // EXPECT_EQ lets the remaining rows run after a failure, and the text names the row that
        // failed.
        EXPECT_EQ(ConvertCurve(curve).status, 1001) << c.what;
    }
}

TEST(ParasolidBSpline, BilinearSurfaceAndItsLayouts)
{
    PsTextNodes t;
    // Both directions share the multiplicity node 4 and the knot node 5, so u and v each run from
    // 0 to 1. Only the flag, the dimension and the vertices differ between the two files.
    auto file = [&](char const* rational, char const* dimension, char const* vertices) {
        std::string s = t.Node(124, 1, {{"nurbs", N(2)}, {"sense", "+"}});
        s += t.Node(126, 2, {{"u_degree", "1 "}, {"v_degree", "1 "}, {"n_u_vertices", "2 "}, {"n_v_vertices", "2 "},
                             {"vertex_dim", dimension}, {"rational", rational}, {"bspline_vertices", N(3)},
                             {"u_knot_mult", N(4)}, {"v_knot_mult", N(4)}, {"u_knots", N(5)}, {"v_knots", N(5)}});
        s += t.Node(45, 3, {{"vertices", vertices}});
        s += t.Node(127, 4, {{"mult", "2|2 2 "}});
        s += t.Node(128, 5, {{"knots", "2|0 1 "}});
        return t.File(s);
    };
    {
        QxParasolidFile f;
        KeepLogger log;
        // v varies fastest: (0,0) (0,1) (1,0) (1,1) as corners of a unit square at z = 5.
        ASSERT_EQ(qxtest::ReadTransmit(file("F", "3 ", "12|0 0 5 0 1 5 1 0 5 1 1 5 "), f, log), 1000);
        QxSpxStack workspace;
        QxSpxParasolidProcessor processor(f, workspace(), log, nullptr);
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(processor.ProcessSurface(1, s), 1000);
        point p;
        // This tells the vertex order apart: at u = 1, v = 0 the third vertex (1, 0, 5) is
        // expected, while with u varying fastest it would be the second, (0, 1, 5).
        ASSERT_EQ(s->Evaluate(1, 0, p), 1000);
        EXPECT_NEAR(p.x, 1, 1e-12);
        EXPECT_NEAR(p.y, 0, 1e-12);
        EXPECT_NEAR(p.z, 5, 1e-12);
        ASSERT_EQ(s->Evaluate(0.5, 0.25, p), 1000);
        EXPECT_NEAR(p.x, 0.5, 1e-12);
        EXPECT_NEAR(p.y, 0.25, 1e-12);
    }
    {
        QxParasolidFile f;
        KeepLogger log;
        // The same list read as rational has x, y and the weight 5 in each vertex. Its length fits
        // and no weight is zero or negative, yet the surface is turned down with a status of its
        // own.
        ASSERT_EQ(qxtest::ReadTransmit(file("T", "3 ", "12|0 0 5 0 1 5 1 0 5 1 1 5 "), f, log), 1000);
        QxSpxStack workspace;
        QxSpxParasolidProcessor processor(f, workspace(), log, nullptr);
        QxStdAutoPtr<QxSpxSurface> s;
        EXPECT_EQ(processor.ProcessSurface(1, s), 1005);
    }
}

TEST(ParasolidBSpline, PointsOnCurves)
{
    PsTextNodes t;
    std::string s = t.Node(32, 1, {{"centre", "1 1 1 "}, {"normal", "0 0 1 "}, {"x_axis", "0 1 0 "},
                                   {"major_radius", "3 "}, {"minor_radius", "1 "}});
    // An SP curve without any fields, for the failing call at the end.
    s += t.Node(137, 2);
    QxParasolidFile f;
    KeepLogger log;
    ASSERT_EQ(qxtest::ReadTransmit(t.File(s), f, log), 1000);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(f, workspace(), log, nullptr);
    point p;
    // The point is the centre plus the major radius along the x axis of the ellipse: (1, 1, 1) + 3
    // * (0, 1, 0) = (1, 4, 1).
    ASSERT_EQ(processor.GetPointOnCurve(1, p), 1000);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 4.0);
    EXPECT_EQ(p.z, 1.0);
    EXPECT_EQ(processor.GetPointOnCurve(2, p), 1001);
    EXPECT_EQ(log.Count("Don't know how to handle SP_CURVE", 5), 1);
}
