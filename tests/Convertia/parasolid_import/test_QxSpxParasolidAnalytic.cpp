// Plane, cylinder, cone, sphere and torus nodes and conic arcs as neutral
// geometry, checked at points worked out by hand.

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

double const s_pi = 3.14159265358979323846;

// One node of a type read from a file, and a processor over that file.
struct OneNode {
    // Writes a transmit text with a single node, index 1, and reads it back, so a test works on a
    // node as the file reader makes it. If reading fails, node stays null; status and log tell
    // why.
    OneNode(int type, std::map<std::string, std::string> const& fields)
    {
        PsTextNodes t;
        status = qxtest::ReadTransmit(t.File(t.Node(type, 1, fields)), file, log);
        if (status == 1000 && file.NodePresent(1))
            node = file.GetNode(1);
        processor.reset(new QxSpxParasolidProcessor(file, workspace(), log, nullptr));
    }
    long status = 0;
    // The processor is given file, workspace and log, so it is declared last: members are
    // destroyed in reverse order, and it goes before the things it was built on.
    QxParasolidFile file;
    KeepLogger log;
    QxSpxStack workspace;
    QxParasolidData const* node = nullptr;
    QxStdAutoPtr<QxSpxParasolidProcessor> processor;
};

// ASSERT_EQ returns from this helper only. When the evaluation fails, the point is not compared,
// but the calling test goes on with its next check.
void ExpectAt(QxSpxSurface const& surface, double u, double v, double x, double y, double z, char const* what)
{
    point p;
    ASSERT_EQ(surface.Evaluate(u, v, p), 1000) << what;
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

} // namespace

TEST(ParasolidAnalytic, SurfacesAtHandWorkedPoints)
{
    // One placement for all the surfaces, at (1, 2, 3) with the axes of the coordinate system. It
    // carries both names of the origin and both of the main axis, since a plane goes by pvec and
    // normal and others by centre and axis.
    std::map<std::string, std::string> const placed = {
        {"pvec", "1 2 3 "}, {"centre", "1 2 3 "}, {"axis", "0 0 1 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "}};
    // Adds the placement to a surface's own fields. The map's insert keeps entries that are
    // already there, so a field given in the argument wins over the shared one.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(placed.begin(), placed.end());
        return more;
    };
    {
        OneNode plane(50, placed);
        ASSERT_NE(plane.node, nullptr);
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(plane.processor->ProcessPlane(*plane.node, s), 1000);
        // The parameters are lengths along x_axis and along normal x x_axis: (1 + 2, 2 + 5, 3).
        ExpectAt(*s, 2, 5, 3, 7, 3, "plane");
    }
    {
        // u in radians: a quarter turn from x lies along axis x x_axis = y.
        OneNode cylinder(51, with({{"radius", "2 "}}));
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(cylinder.processor->ProcessCylinder(*cylinder.node, s), 1000);
        ExpectAt(*s, s_pi / 2, 0, 1, 4, 3, "cylinder");
        // v is a length along the axis: radius 2 in the x direction gives x = 3, and the height is
        // 3 + 1.5.
        ExpectAt(*s, 0, 1.5, 3, 2, 4.5, "cylinder along the axis");
    }
    {
        // Half angle pi/6 from (0.5, 0.866...): radius 2 + v tan(pi/6) at v = 3.
        OneNode cone(52, with({{"radius", "2 "}, {"sin_half_angle", "0.5 "}, {"cos_half_angle", "0.8660254037844386 "}}));
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(cone.processor->ProcessCone(*cone.node, s), 1000);
        point p;
        // v is measured along the axis, not along the slant. At v = 3 the radius is 2 + 3 * 0.5 /
        // 0.866 = 3.732; along the slant it would be 2 + 3 * 0.5 = 3.5.
        ASSERT_EQ(s->Evaluate(0, 3, p), 1000);
        double radial = std::hypot(p.x - 1, p.y - 2);
        EXPECT_NEAR(radial, 2 + std::sqrt(3.0), 1e-9);
        // The sign of the sine tells whether the cone widens or narrows along its axis. With -0.5
        // the radius at v = 3 is 2 - 1.732 = 0.268.
        OneNode shrinking(52, with({{"radius", "2 "}, {"sin_half_angle", "-0.5 "}, {"cos_half_angle", "0.8660254037844386 "}}));
        ASSERT_EQ(shrinking.processor->ProcessCone(*shrinking.node, s), 1000);
        ASSERT_EQ(s->Evaluate(0, 3, p), 1000);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2 - std::sqrt(3.0), 1e-9);
    }
    {
        OneNode sphere(53, with({{"radius", "2 "}}));
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(sphere.processor->ProcessSphere(*sphere.node, s), 1000);
        ExpectAt(*s, 0, 0, 3, 2, 3, "sphere");
    }
}

TEST(ParasolidAnalytic, TorusKinds)
{
    std::map<std::string, std::string> base = {{"centre", "0 0 0 "}, {"axis", "0 0 1 "}, {"x_axis", "1 0 0 "}};
    // With the major radius larger in size than the minor one, its sign makes no difference. When
    // the minor radius is larger the torus meets itself, and the sign chooses the part: 2 with 3
    // gives a plain surface, -2 with 3 one wrapped in QxSpxInvertedSurface. Two zero radii are
    // refused and no surface is delivered.
    struct Case {
        char const* major;
        char const* minor;
        long status;
        bool inverted;
    } const cases[] = {
        {"5 ", "1 ", 1000, false},
        {"-5 ", "1 ", 1000, false},
        {"2 ", "3 ", 1000, false},
        {"-2 ", "3 ", 1000, true},
        {"0 ", "0 ", 1001, false},
    };
    for (auto const& c : cases) {
        auto fields = base;
        fields["major_radius"] = c.major;
        fields["minor_radius"] = c.minor;
        OneNode torus(54, fields);
        QxStdAutoPtr<QxSpxSurface> s;
        EXPECT_EQ(torus.processor->ProcessTorus(*torus.node, s), c.status) << c.major << c.minor;
        if (c.status == 1000) {
            ASSERT_NE(s.get(), nullptr);
            EXPECT_EQ(dynamic_cast<QxSpxInvertedSurface*>(s.get()) != nullptr, c.inverted) << c.major << c.minor;
        } else {
            EXPECT_EQ(s.get(), nullptr);
        }
    }
    // An ordinary torus of radii 5 and 1 whatever the sign of the major radius.
    auto fields = base;
    fields["major_radius"] = "-5 ";
    fields["minor_radius"] = "1 ";
    OneNode torus(54, fields);
    QxStdAutoPtr<QxSpxSurface> s;
    ASSERT_EQ(torus.processor->ProcessTorus(*torus.node, s), 1000);
    // The outermost point in the x direction is at 5 + 1 = 6, so -5 has been taken by its size.
    ExpectAt(*s, 0, 0, 6, 0, 0, "torus");
}

TEST(ParasolidAnalytic, SkewedAxesAndMissingFieldsFail)
{
    // The x axis leans towards the normal: their dot product is 0.001 and not 0. The processor
    // refuses such a frame instead of straightening it, and the output stays null.
    OneNode skewed(50, {{"pvec", "0 0 0 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0.001 "}});
    QxStdAutoPtr<QxSpxSurface> s;
    EXPECT_EQ(skewed.processor->ProcessPlane(*skewed.node, s), 1001);
    EXPECT_EQ(s.get(), nullptr);
    // A cylinder node has no "radius" of a plane.
    OneNode plane(50, {{"pvec", "0 0 0 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "}});
    EXPECT_EQ(plane.processor->ProcessCylinder(*plane.node, s), 1001);
}

namespace {

// The arc's end points and the point at the middle of its parameter range.
void ExpectArc(QxSpxCurve const& curve, point const& start, point const& middle, point const& end, char const* what)
{
    // The ends alone would not tell an arc from the rest of its circle, which has the same two
    // ends. The point at the middle of the parameter range settles which way the curve runs.
    point a, b, m;
    ASSERT_EQ(curve.GetEndPoints(a, b), 1000) << what;
    double t0 = 0, t1 = 0;
    ASSERT_EQ(curve.GetParameterRange(t0, t1), 1000) << what;
    ASSERT_EQ(curve.Evaluate(0.5 * (t0 + t1), m), 1000) << what;
    for (auto const& pair : {std::make_pair(a, start), std::make_pair(m, middle), std::make_pair(b, end)}) {
        EXPECT_NEAR(pair.first.x, pair.second.x, 1e-9) << what;
        EXPECT_NEAR(pair.first.y, pair.second.y, 1e-9) << what;
        EXPECT_NEAR(pair.first.z, pair.second.z, 1e-9) << what;
    }
}

} // namespace

TEST(ParasolidAnalytic, ConicArcs)
{
    OneNode circle(31, {{"centre", "0 0 0 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "}, {"radius", "2 "}});
    ASSERT_NE(circle.node, nullptr);
    QxStdAutoPtr<QxSpxCurve> c;
    point none = QxMakeVector(0, 0, 0);
    double const h = std::sqrt(2.0);
    // Both flags are false, so the points are ignored and the parameters 0 and pi/2 bound the arc.
    // Its middle is at pi/4, where both coordinates are 2 * cos(pi/4), the square root of 2.
    ASSERT_EQ(circle.processor->ProcessCircle(*circle.node, false, none, 0, false, none, s_pi / 2, c), 1000);
    ExpectArc(*c, QxMakeVector(2, 0, 0), QxMakeVector(h, h, 0), QxMakeVector(0, 2, 0), "quarter circle");

    // Two equal end points give the full circle from there.
    point p = QxMakeVector(0, 2, 0);
    // With the flags true the points decide and the zero parameters do not: those would start the
    // circle at (2, 0, 0). Equal ends could also mean an arc of no length, so the middle point (0,
    // -2, 0) is what proves the full turn.
    ASSERT_EQ(circle.processor->ProcessCircle(*circle.node, true, p, 0, true, p, 0, c), 1000);
    ExpectArc(*c, p, QxMakeVector(0, -2, 0), p, "full circle");

    OneNode ellipse(32, {{"centre", "0 0 0 "}, {"normal", "0 0 1 "}, {"x_axis", "1 0 0 "}, {"major_radius", "3 "},
                         {"minor_radius", "1 "}});
    // The parameter is the angle t of (3 cos t, sin t), so the middle of 0 to pi is the end of the
    // minor axis at (0, 1, 0).
    ASSERT_EQ(ellipse.processor->ProcessEllipse(*ellipse.node, false, none, 0, false, none, s_pi, c), 1000);
    ExpectArc(*c, QxMakeVector(3, 0, 0), QxMakeVector(0, 1, 0), QxMakeVector(-3, 0, 0), "half ellipse");
}

TEST(ParasolidAnalytic, SurfaceEnds)
{
    // GetEnd needs only a node's fields, so the node is put together by hand without a file.
    QxParasolidDataMapIndex index;
    QxParasolidDataMap node(0, index);
    // A null first component is enough to mark the whole point as absent, although the other two
    // are ordinary zeros.
    ASSERT_EQ(node.SetVector(QxStdString("start"), QxPsVector{QxParasolidNullDouble, 0, 0}), 1000);
    ASSERT_EQ(node.SetDouble(QxStdString("start_param"), 0.5), 1000);
    ASSERT_EQ(node.SetVector(QxStdString("end"), QxPsVector{QxParasolidNullDouble, 0, 0}), 1000);
    ASSERT_EQ(node.SetDouble(QxStdString("end_param"), QxParasolidNullDouble), 1000);
    // The flags start opposite to the first expected result, so both have to be written by the
    // call. A null point with a real parameter is still a known end, and the parameter 0.5 is what
    // the caller gets.
    bool endKnown = false, pointKnown = true;
    point end;
    double parameter = 0;
    ASSERT_EQ(GetEnd(node, QxStdString("start"), QxStdString("start_param"), endKnown, pointKnown, end, parameter),
              1000);
    EXPECT_TRUE(endKnown);
    EXPECT_FALSE(pointKnown);
    EXPECT_EQ(parameter, 0.5);
    // With point and parameter both null the end is unknown, yet the call succeeds: nulls are a
    // valid answer. Only a field the node does not have, as in the last call, is an error.
    ASSERT_EQ(GetEnd(node, QxStdString("end"), QxStdString("end_param"), endKnown, pointKnown, end, parameter), 1000);
    EXPECT_FALSE(endKnown);
    EXPECT_FALSE(pointKnown);
    EXPECT_EQ(GetEnd(node, QxStdString("none"), QxStdString("end_param"), endKnown, pointKnown, end, parameter), 1001);
}
