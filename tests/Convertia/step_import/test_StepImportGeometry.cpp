// Points, directions, placements, B-splines, conics, trimmed curves and
// surfaces of the STEP import, with the values worked by hand.

#include "Modelcore/support/GkTestSupport.h"
#include "QxSpxBSplineUtils.h"
#include "StepImportSupport.h"

#include <cmath>

using namespace stepimport;

namespace {

double const kPi = 3.14159265358979323846;

// A model whose main context is #900 (degrees) or #910 (radians): the shape
// representation #950 lists the item numbered item.
std::string InContext(std::string const& lines, unsigned int item, bool radians)
{
    // The representation ties the item to one of the two contexts, and so to an angle unit, which
    // lets a test try the same geometry text in degrees and in radians by changing one flag. The
    // lines passed in must leave #950 and the two context numbers free.
    return StepFile(Contexts() + lines + "#950=SHAPE_REPRESENTATION('',(#" + std::to_string(item) + ")," +
                    (radians ? "#910" : "#900") + ");\n");
}

// A frame at the origin with z as axis and x as reference direction. It takes #10 to #13, so a
// text built on it must number its own instances elsewhere; the tests below use #14 and up.
std::string const kFrame = "#10=CARTESIAN_POINT('',(0.,0.,0.));\n#11=DIRECTION('',(0.,0.,1.));\n"
                           "#12=DIRECTION('',(1.,0.,0.));\n#13=AXIS2_PLACEMENT_3D('',#10,#11,#12);\n";

// Null when the object is of another type, and also when o holds nothing, so one comparison with
// nullptr covers both. The pointer is borrowed from o and must not outlive it.
template <class T>
T const* As(QxStdAutoPtr<QxSpxObject> const& o)
{
    return dynamic_cast<T const*>(o.get());
}

// The parameter t is the made curve's own, in degrees for a circle whatever the file's unit. A
// failed ASSERT here leaves only this helper: the calling test goes on with its next statement.
void ExpectCurveAt(QxSpxObject const* object, double t, double x, double y, double z, double tolerance = 1e-9)
{
    QxSpxCurve const* c = dynamic_cast<QxSpxCurve const*>(object);
    ASSERT_NE(nullptr, c);
    point p;
    ASSERT_EQ(1000, c->Evaluate(t, p));
    ExpectPoint(p, x, y, z, tolerance);
}

} // namespace

TEST(StepImportPoints, PositionsDirectionsAndVectors)
{
    // Valid instances stand beside faulty ones in a single model. This works because nothing is
    // refused at reading: each fault shows only when that instance is asked for. #5 has no length,
    // #9 builds on #5, and #14 names a point where its placement belongs.
    Model m(StepFile("#1=CARTESIAN_POINT('',(1.,2.));\n#2=CARTESIAN_POINT('',(1.));\n"
                     "#3=CARTESIAN_POINT('',(1.,2.,3.,4.));\n#4=DIRECTION('',(3.,0.,4.));\n"
                     "#5=DIRECTION('',(0.,0.,0.));\n#6=DIRECTION('',(0.,2.,0.));\n#7=VECTOR('',#6,5.);\n"
                     "#8=VECTOR('',#6,-1.);\n#9=VECTOR('',#5,1.);\n#14=CIRCLE('',#1,1.);\n"));
    ReportCapture capture;
    point p;
    // Two coordinates are enough: the missing z is taken as 0. One or four are refused below.
    EXPECT_EQ(1000, m.processor->GetPosition(1, p));
    ExpectPoint(p, 1, 2, 0);
    EXPECT_EQ(1001, m.processor->GetPosition(2, p)) << "one coordinate";
    EXPECT_EQ(1001, m.processor->GetPosition(3, p)) << "four coordinates";
    EXPECT_EQ(1001, m.processor->GetPosition(4, p)) << "a direction is not a point";
    EXPECT_EQ(1001, m.processor->GetPosition(99, p)) << "missing";
    // Directions come back with length 1: (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    EXPECT_EQ(1000, m.processor->GetDirection(4, p));
    ExpectPoint(p, 0.6, 0, 0.8);
    // The reference is of the right kind here, and it is the value that cannot be normalised, so
    // the status differs from the 1001 of a bad reference.
    EXPECT_EQ(2167, m.processor->GetDirection(5, p)) << "a direction of no length";
    // The magnitude multiplies the normalised direction: (0, 2, 0) becomes (0, 1, 0), times 5
    // gives (0, 5, 0). Scaling the direction as written would give 10.
    EXPECT_EQ(1000, m.processor->GetVector(7, p));
    ExpectPoint(p, 0, 5, 0);
    // A negative magnitude is accepted and reverses the vector.
    EXPECT_EQ(1000, m.processor->GetVector(8, p));
    ExpectPoint(p, 0, -1, 0);
    // The direction's own status comes through the vector unchanged.
    EXPECT_EQ(2167, m.processor->GetVector(9, p));

    QxStdAutoPtr<QxSpxObject> made;
    ASSERT_EQ(1000, m.Make(1, made));
    ExpectPoint(As<QxSpxPoint>(made)->GetPoint(), 1, 2, 0);
    // made still holds the point from the call before, so only the status is looked at after this
    // refusal.
    EXPECT_EQ(1001, m.Make(14, made)) << "a circle placed by a point";
    // The record names the entity that failed first, then the reference at fault, so both numbers
    // must be there and in this order.
    EXPECT_TRUE(m.logger.Has("4:Unable to convert entity #14 CIRCLE: #1 is missing or of the wrong kind (status 1001); "
                             "skipped"));
}

// A reference to a missing instance or to one of the wrong kind: 1001 and a
// warning naming both numbers.
TEST(StepImportPoints, BadReferencesAreNamed)
{
    // bad is the reference the warning must name, which need not stand in the entity asked for. In
    // the TRIMMED_CURVE row the direction #2 sits one level down, as the point of the basis line
    // #20, yet the warning is about #21 and names #2.
    struct Case {
        char const* line;
        unsigned int bad;
        char const* keyword;
    } const cases[] = {
        {"#20=CIRCLE('',#77,1.);\n", 77, "CIRCLE"},
        {"#20=CIRCLE('',#1,1.);\n", 1, "CIRCLE"},
        {"#20=LINE('',#2,#3);\n#21=TRIMMED_CURVE('',#20,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.)),.T.,.UNSPECIFIED.);"
         "\n",
         2, "TRIMMED_CURVE"},
        {"#20=POLYLINE('',(#1,#3));\n", 3, "POLYLINE"},
        {"#20=PLANE('',#1);\n", 1, "PLANE"},
        {"#20=EDGE_CURVE('',#1,#1,#4,.T.);\n", 1, "EDGE_CURVE"},
        {"#20=COMPOSITE_CURVE('',(#1),.F.);\n", 1, "COMPOSITE_CURVE"},
        {"#20=OFFSET_SURFACE('',#5,1.,.F.);\n", 5, "OFFSET_SURFACE"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        // One instance of each kind, #1 a point, #2 a direction, #3 a vector, #4 a line and #5 a
        // polyline, so that a row can point at something that exists but is wrong for its place.
        // The model is built anew for each row, which keeps a warning of one row from satisfying
        // the next.
        Model m(StepFile("#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=DIRECTION('',(0.,0.,1.));\n"
                         "#3=VECTOR('',#2,1.);\n#4=LINE('',#1,#3);\n#5=POLYLINE('',(#1,#1));\n" +
                         std::string(c.line)));
        ReportCapture capture;
        // The trimmed curve's text defines its basis line as #20 first, so the entity under test
        // is #21 there.
        unsigned int const number = std::string(c.keyword) == "TRIMMED_CURVE" ? 21 : 20;
        QxStdAutoPtr<QxSpxObject> made;
        EXPECT_EQ(1001, m.Make(number, made));
        // The text stops before the status and has no level in front, so it is looked for as a
        // part of a message and not as a whole record.
        std::string const expected = "Unable to convert entity #" + std::to_string(number) + " " + c.keyword + ": #" +
                                     std::to_string(c.bad) + " is missing or of the wrong kind";
        EXPECT_TRUE(m.logger.Mentions(expected)) << expected;
        EXPECT_EQ(0, capture.Count(1005));
    }
}

TEST(StepImportPoints, PlacementDefaultsAndOrthogonalisation)
{
    // Here y is axis x reference. With no axis and no reference the frame is the standard one. In
    // the last row the reference (1, 0, 1) is normalised to (0.7071, 0, 0.7071), then loses its
    // part along z and stays (0.7071, 0, 0); y takes the same length. A change that normalises
    // again would give 1 in both places and fail here.
    struct Case {
        char const* axis;
        char const* ref;
        double x[3], y[3];
    } const cases[] = {
        {"$", "$", {1, 0, 0}, {0, 1, 0}},
        {"#21", "$", {0, 1, 0}, {0, 0, 1}},               // axis along x: reference (0, 1, 0)
        {"#22", "#23", {std::sqrt(0.5), 0, 0}, {0, std::sqrt(0.5), 0}}, // not renormalised
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " " + c.ref);
        Model m(StepFile("#20=CARTESIAN_POINT('',(1.,2.,3.));\n#21=DIRECTION('',(1.,0.,0.));\n"
                         "#22=DIRECTION('',(0.,0.,1.));\n#23=DIRECTION('',(1.,0.,1.));\n"
                         "#24=AXIS2_PLACEMENT_3D('',#20," +
                         std::string(c.axis) + "," + c.ref + ");\n"));
        point o, x, y, z;
        ASSERT_EQ(1000, m.processor->GetAxis3D(24, o, x, y, z));
        ExpectPoint(o, 1, 2, 3);
        ExpectPoint(x, c.x[0], c.x[1], c.x[2]);
        ExpectPoint(y, c.y[0], c.y[1], c.y[2]);
    }
}

TEST(StepImportBSplines, KnotRules)
{
    // The knot arrays are asked for through this stack, so the test deletes none of them and may
    // point k at a new array with each call.
    QxSpxStack s;
    double* k = nullptr;
    // The first argument counts knots, not poles: 9 knots of degree 3 belong to 9 - 3 - 1 = 5
    // poles. Knot i is i - degree, which runs from -3 to 5 and puts the start of the curve's
    // range, knot 3, at 0.
    ASSERT_EQ(1000, MakeUniformKnots(9, 3, s(), k));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i - 3, k[i]);
    // The end knots are repeated degree + 1 times: 4 at each end of 9 leave a single inner knot,
    // 1.
    ASSERT_EQ(1000, MakeQuasiUniformKnots(9, 3, s(), k));
    double const quasi[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(quasi[i], k[i]);
    // With degree 2 the ends take 3 knots each, so 6 knots leave no inner one and the range is the
    // one span from 0 to 1.
    ASSERT_EQ(1000, MakeQuasiUniformKnots(6, 2, s(), k));
    double const quasi2[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(quasi2[i], k[i]);
    ReportCapture capture;
    // Six knots of degree 3 would mean 2 poles, where 4 are needed; the ends alone would take 8
    // knots.
    EXPECT_EQ(1001, MakeQuasiUniformKnots(6, 3, s(), k)) << "fewer than degree + 1 poles";
}

TEST(StepImportBSplines, WeightsAreCheckedThenBroughtIntoRange)
{
    // All weights get one common factor, which keeps their ratios and so the curve's shape. The
    // range is 0.001 to 100: (0.0005, 1) is doubled, (1, 200) is halved, and (0.5, 2) already fits
    // and stays. For (0.0001, 20) no factor works, since lifting the first to 0.001 takes the
    // second to 200. Zero, negative and too few weights are refused.
    struct Case {
        std::vector<double> in;
        long status;
        double first, second;
    } const cases[] = {
        {{0.0005, 1}, 1000, 0.001, 2},  {{1, 200}, 1000, 0.5, 100}, {{0.5, 2}, 1000, 0.5, 2},
        {{0.0001, 20}, 1001, 0, 0},     {{1, 0}, 1001, 0, 0},      {{1, -1}, 1001, 0, 0},
        {{1}, 1001, 0, 0},
    };
    for (Case const& c : cases) {
        // The second weight tells the rows apart best, but the last row has only one, and indexing
        // past it would be undefined.
        SCOPED_TRACE(c.in.size() > 1 ? c.in[1] : c.in[0]);
        QxStdVector<double> data;
        for (double w : c.in)
            data.push_back(w);
        ASSERT_EQ(1000, QxFOIsOkay(data));
        QxSpxStack s;
        double* w = nullptr;
        ReportCapture capture;
        // The expected count, 2, is passed apart from the data, which is how the row with one
        // weight is found short.
        ASSERT_EQ(c.status, MakeWeights(s(), 2, data, w));
        // After a refusal w is not read; the zeros in those rows are only fillers.
        if (c.status != 1000)
            continue;
        EXPECT_NEAR(c.first, w[0], 1e-15);
        EXPECT_NEAR(c.second, w[1], 1e-12);
    }
}

// Each text is a degree-3 curve of 4 poles #1..#4 numbered #10, or a
// surface #10 over the poles; every malformed one is refused alone.
TEST(StepImportBSplines, MalformedDataIsRefusedAndGoodDataMade)
{
    std::string const poles = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=CARTESIAN_POINT('',(1.,1.,0.));\n"
                              "#3=CARTESIAN_POINT('',(2.,1.,0.));\n#4=CARTESIAN_POINT('',(3.,0.,0.));\n";
    // The common start of the rows that need one. Each row goes on with the degree, the poles, the
    // flags, the multiplicities and the knots.
    std::string const curve = "#10=B_SPLINE_CURVE_WITH_KNOTS('',";
    // The multiplicities must add up to poles + degree + 1, here 4 + 3 + 1 = 8: (4,4) fits, (4,3)
    // gives 7 and (4,5) gives 9. In (4,0,4) the sum is right, so only the zero is at fault. The
    // surface has 2 x 2 poles of degree 1 and needs 2 + 1 + 1 = 4 in each direction, which (2,2)
    // gives. Rational rows need one positive weight for each pole, laid out in the same rows as
    // the poles.
    struct Case {
        char const* what;
        std::string line;
        long status;
    } const cases[] = {
        {"clamped", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,4),(0.,1.),.UNSPECIFIED.);\n", 1000},
        {"lists of unequal length", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,4,1),(0.,1.),.UNSPECIFIED.);\n",
         1001},
        {"multiplicity 0", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,0,4),(0.,.5,1.),.UNSPECIFIED.);\n", 1001},
        {"sum short", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,3),(0.,1.),.UNSPECIFIED.);\n", 1001},
        {"sum long", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,5),(0.,1.),.UNSPECIFIED.);\n", 1001},
        {"decreasing", curve + "3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,4),(1.,0.),.UNSPECIFIED.);\n", 1001},
        {"degree 0", curve + "0,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(1,1,1,1),(0.,1.,2.,3.),.UNSPECIFIED.);\n", 1001},
        {"quasi-uniform short", "#10=QUASI_UNIFORM_CURVE('',3,(#1,#2),.UNSPECIFIED.,.F.,.F.);\n", 1001},
        {"uniform", "#10=UNIFORM_CURVE('',3,(#1,#2,#3,#4,#1),.UNSPECIFIED.,.F.,.F.);\n", 1000},
        {"bezier", "#10=BEZIER_CURVE('',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.);\n", 1001},
        {"a pole that is a direction", curve + "3,(#1,#2,#3,#5),.UNSPECIFIED.,.F.,.F.,(4,4),(0.,1.),.UNSPECIFIED.);\n",
         1001},
        {"rows of unequal length",
         "#10=B_SPLINE_SURFACE_WITH_KNOTS('',1,1,((#1,#2),(#3)),.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),(0.,1.),"
         ".UNSPECIFIED.);\n",
         1001},
        {"surface", "#10=B_SPLINE_SURFACE_WITH_KNOTS('',1,1,((#1,#2),(#3,#4)),.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),"
                    "(0.,1.),.UNSPECIFIED.);\n",
         1000},
        {"rational weight 0",
         "#10=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)B_SPLINE_CURVE_WITH_KNOTS((4,4),"
         "(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.,0.,1.,1.))"
         "REPRESENTATION_ITEM(''));\n",
         1001},
        {"rational weights short",
         "#10=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)B_SPLINE_CURVE_WITH_KNOTS((4,4),"
         "(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.,1.,1.))"
         "REPRESENTATION_ITEM(''));\n",
         1001},
        {"rational", "#10=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)"
                     "B_SPLINE_CURVE_WITH_KNOTS((4,4),(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()"
                     "RATIONAL_B_SPLINE_CURVE((1.,2.,2.,1.))REPRESENTATION_ITEM(''));\n",
         1000},
        {"plain curve as a complex instance",
         "#10=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)B_SPLINE_CURVE_WITH_KNOTS((4,4),"
         "(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM(''));\n",
         1000},
        {"rational surface weights of another shape",
         "#10=(BOUNDED_SURFACE()B_SPLINE_SURFACE(1,1,((#1,#2),(#3,#4)),.UNSPECIFIED.,.F.,.F.,.F.)"
         "B_SPLINE_SURFACE_WITH_KNOTS((2,2),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.)GEOMETRIC_REPRESENTATION_ITEM()"
         "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(1.)))REPRESENTATION_ITEM('')SURFACE());\n",
         1001},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // #5 serves the row whose last pole is a direction; in the others nothing refers to it.
        Model m(StepFile(poles + "#5=DIRECTION('',(1.,0.,0.));\n" + c.line));
        // The faults are in the values, not in the syntax, so reading has to succeed in every row.
        // Otherwise a refusal below could come from the reader and prove nothing about the
        // conversion.
        ASSERT_EQ(1000, m.readStatus);
        ReportCapture capture;
        QxStdAutoPtr<QxSpxObject> made;
        EXPECT_EQ(c.status, m.Make(10, made));
        EXPECT_EQ(0, capture.Count(1005));
        // Success must come with an object and refusal with a warning. The blank after #10 in the
        // searched text keeps a longer number such as #100 from matching.
        if (c.status == 1000)
            ASSERT_NE(nullptr, made.get());
        else
            EXPECT_TRUE(m.logger.Mentions("#10 ")) << "the skip is warned about";
    }
}

TEST(StepImportBSplines, ClampedCurveAndWeightsKeepTheirShape)
{
    std::string const poles = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=CARTESIAN_POINT('',(1.,1.,0.));\n"
                              "#3=CARTESIAN_POINT('',(2.,1.,0.));\n#4=CARTESIAN_POINT('',(3.,0.,0.));\n";
    // #10 and #11 have the same poles and knots. The weights of #11 lie below the least allowed,
    // 0.001, so they must be scaled and not refused.
    Model m(StepFile(poles + "#10=B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(4,4),(0.,1.),"
                             ".UNSPECIFIED.);\n"
                             "#11=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)"
                             "B_SPLINE_CURVE_WITH_KNOTS((4,4),(0.,1.),.UNSPECIFIED.)CURVE()"
                             "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((0.0005,0.0005,0.0005,0.0005))"
                             "REPRESENTATION_ITEM(''));\n"));
    // At 0.5 the cubic Bernstein factors are 1/8, 3/8, 3/8 and 1/8, so x = 3/8 + 6/8 + 3/8 = 1.5
    // and y = 3/8 + 3/8 = 0.75, for both curves.
    QxStdAutoPtr<QxSpxObject> plain, rational;
    ASSERT_EQ(1000, m.Make(10, plain));
    ASSERT_EQ(1000, m.Make(11, rational));
    double t0, t1;
    ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(plain.get())->GetParameterRange(t0, t1));
    // Compared exactly, because the file's knots 0 and 1 are to arrive as the ends of the range
    // without any rescaling.
    EXPECT_EQ(0.0, t0);
    EXPECT_EQ(1.0, t1);
    // Bezier of these poles at 0.5: (1.5, 0.75, 0).
    ExpectCurveAt(plain.get(), 0.5, 1.5, 0.75, 0);
    // Equal weights, scaled into range, change nothing.
    ExpectCurveAt(rational.get(), 0.5, 1.5, 0.75, 0);
}

TEST(StepImportCurves, CirclesAndTrimsInDegreeAndRadianFiles)
{
    std::string const circle = kFrame + "#14=CIRCLE('',#13,5.);\n";
    for (bool radians : {false, true}) {
        SCOPED_TRACE(radians ? "radians" : "degrees");
        std::string const quarter = radians ? "1.5707963267948966" : "90.";
        // The trim value is written in the file's unit. If it were passed on unconverted, the
        // radian file would give an arc of about 1.57 degrees in place of 90.
        Model m(InContext(circle + "#15=TRIMMED_CURVE('',#14,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(" + quarter +
                              ")),.T.,.PARAMETER.);\n",
                          15, radians));
        QxStdAutoPtr<QxSpxObject> whole, arc;
        ASSERT_EQ(1000, m.Make(14, whole));
        double t0, t1;
        // A made circle runs over 0 to 360 in both files: the file's unit matters on the way in,
        // and the made curve is in degrees.
        ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(whole.get())->GetParameterRange(t0, t1));
        EXPECT_NEAR(0.0, t0, 1e-12);
        EXPECT_NEAR(360.0, t1, 1e-9);
        ExpectCurveAt(whole.get(), 90.0, 0, 5, 0);
        ASSERT_EQ(1000, m.Make(15, arc));
        ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(arc.get())->GetParameterRange(t0, t1));
        // Only the width of the range is compared; where the arc lies is settled by its end points
        // below.
        EXPECT_NEAR(90.0, t1 - t0, 1e-9) << "a quarter turn in either unit";
        point a, b;
        ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(arc.get())->GetEndPoints(a, b));
        ExpectPoint(a, 5, 0, 0, 1e-9);
        ExpectPoint(b, 0, 5, 0, 1e-9);
    }
}

TEST(StepImportCurves, PolylinesCompositesAndLines)
{
    // #6 and #7 refer to each other: the only segment of the composite curve #7 has #7 itself as
    // its curve.
    Model m(StepFile("#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=CARTESIAN_POINT('',(1.,0.,0.));\n"
                     "#3=POLYLINE('',(#1));\n#4=POLYLINE('',(#1,#2));\n#5=COMPOSITE_CURVE('',(),.F.);\n"
                     "#6=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#7);\n#7=COMPOSITE_CURVE('',(#6),.F.);\n"
                     "#8=DIRECTION('',(0.,0.,1.));\n#9=VECTOR('',#8,5.);\n#10=LINE('',#1,#9);\n"
                     "#11=TRIMMED_CURVE('',#10,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(2.)),.F.,.PARAMETER.);\n"));
    ReportCapture capture;
    QxStdAutoPtr<QxSpxObject> made;
    EXPECT_EQ(1001, m.Make(3, made)) << "a polyline of one point";
    ASSERT_EQ(1000, m.Make(4, made));
    ExpectCurveAt(made.get(), 0.0, 0, 0, 0);
    EXPECT_EQ(1001, m.Make(5, made)) << "a composite curve with no segment";
    // The loop has to be noticed and ended with a status of its own, since following the
    // references would never come to an end.
    EXPECT_EQ(2325, m.Make(7, made)) << "a composite curve that holds itself";
    EXPECT_EQ(0, capture.Count(1005));
    ASSERT_EQ(1000, m.Make(11, made));
    point a, b;
    ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(made.get())->GetEndPoints(a, b));
    ExpectPoint(a, 0, 0, 0);
    // From pnt to pnt + 2 x 5 along dir; the sense plays no part.
    ExpectPoint(b, 0, 0, 10);
    // The line #10 served as the basis of #11 just above, where the trims gave it ends. On its own
    // it is refused, and the message names no reference because none is at fault.
    EXPECT_EQ(1001, m.Make(10, made)) << "a line alone has no converter";
    EXPECT_TRUE(m.logger.Has("4:Unable to convert entity #10 LINE (status 1001); skipped"));
}

TEST(StepImportSurfaces, ElementaryCasesAndTheirRefusals)
{
    // A torus whose minor radius exceeds its major one crosses itself, and the kind tells which
    // part is made: torus for the outer, inverted for the inner. The inner part is asked for by a
    // negative major radius or by .F. in the degenerate form. A cone of semi-angle 0 has parallel
    // sides and becomes a cylinder. kind is null exactly in the refused rows.
    struct Case {
        char const* what;
        std::string line;
        long status;
        char const* kind; // expected dynamic type, when made
    } const cases[] = {
        {"torus", "#20=TOROIDAL_SURFACE('',#13,10.,3.);\n", 1000, "torus"},
        {"self-intersecting torus", "#20=TOROIDAL_SURFACE('',#13,3.,10.);\n", 1000, "torus"},
        {"inner self-intersecting torus", "#20=TOROIDAL_SURFACE('',#13,-3.,10.);\n", 1000, "inverted"},
        {"degenerate torus, inner", "#20=DEGENERATE_TOROIDAL_SURFACE('',#13,3.,10.,.F.);\n", 1000, "inverted"},
        {"degenerate torus, outer", "#20=DEGENERATE_TOROIDAL_SURFACE('',#13,3.,10.,.T.);\n", 1000, "torus"},
        {"torus of minor radius 0", "#20=TOROIDAL_SURFACE('',#13,10.,0.);\n", 1001, nullptr},
        {"cylinder", "#20=CYLINDRICAL_SURFACE('',#13,2.);\n", 1000, "cylinder"},
        {"cylinder of negative radius", "#20=CYLINDRICAL_SURFACE('',#13,-2.);\n", 1001, nullptr},
        {"sphere of radius 0", "#20=SPHERICAL_SURFACE('',#13,0.);\n", 1001, nullptr},
        {"cone", "#20=CONICAL_SURFACE('',#13,2.,30.);\n", 1000, "cone"},
        {"cone of semi-angle 0", "#20=CONICAL_SURFACE('',#13,2.,0.);\n", 1000, "cylinder"},
        {"cone of semi-angle 90", "#20=CONICAL_SURFACE('',#13,2.,90.);\n", 1001, nullptr},
        {"cone of negative semi-angle", "#20=CONICAL_SURFACE('',#13,2.,-10.);\n", 1001, nullptr},
        {"plane over a point", "#20=PLANE('',#10);\n", 1001, nullptr},
        {"offset of a curve", "#21=CIRCLE('',#13,1.);\n#20=OFFSET_SURFACE('',#21,1.,.F.);\n", 1001, nullptr},
        {"offset of a missing surface", "#20=OFFSET_SURFACE('',#77,1.,.F.);\n", 1001, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The degree context is used, so the cone's semi-angles 30, 0, 90 and -10 are degrees.
        Model m(InContext(kFrame + c.line, 20, false));
        // The model has to be prepared without error first, so that a refusal below is about the
        // surface itself.
        ASSERT_EQ(1000, m.prepStatus);
        ReportCapture capture;
        QxStdAutoPtr<QxSpxObject> made;
        EXPECT_EQ(c.status, m.Make(20, made));
        EXPECT_EQ(0, capture.Count(1005));
        // Refused rows must leave here: their kind is null, and making a std::string from a null
        // pointer is undefined.
        if (c.status != 1000)
            continue;
        std::string kind = c.kind;
        // A kind not listed in this chain would be checked by nothing, so a new kind in the table
        // needs a branch here as well.
        if (kind == "torus")
            EXPECT_NE(nullptr, As<QxSpxTorus>(made));
        else if (kind == "inverted")
            EXPECT_NE(nullptr, As<QxSpxInvertedSurface>(made));
        else if (kind == "cylinder")
            EXPECT_NE(nullptr, As<QxSpxCylinder>(made));
        else if (kind == "cone")
            EXPECT_NE(nullptr, As<QxSpxCone>(made));
    }
}

TEST(StepImportSurfaces, RevolutionBoundsAndExtrusion)
{
    // A line at x = 1 along z, turned about z: the quarter from u = 0 to the
    // file's right angle ends on the y axis in either angle unit.
    std::string const lines = kFrame + "#30=CARTESIAN_POINT('',(1.,0.,0.));\n#31=VECTOR('',#11,1.);\n"
                                       "#32=LINE('',#30,#31);\n#33=AXIS1_PLACEMENT('',#10,#11);\n"
                                       "#34=SURFACE_OF_REVOLUTION('',#32,#33);\n";
    for (bool radians : {false, true}) {
        SCOPED_TRACE(radians ? "radians" : "degrees");
        std::string const right = radians ? "1.5707963267948966" : "90.";
        // Only the u bounds are angles and change with the unit. The v bounds run along the line
        // and stay 0 and 1 in both files.
        Model m(InContext(lines + "#35=RECTANGULAR_TRIMMED_SURFACE('',#34,0.," + right + ",0.,1.,.T.,.T.);\n", 35,
                          radians));
        QxStdAutoPtr<QxSpxObject> made;
        ASSERT_EQ(1000, m.Make(35, made));
        QxSpxSurface const* s = static_cast<QxSpxSurface const*>(made.get());
        double u0, u1, v0, v1;
        // As with circles, the range comes back in degrees from either file.
        ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
        EXPECT_NEAR(0.0, u0, 1e-9);
        EXPECT_NEAR(90.0, u1, 1e-9);
        point p;
        // The line's point at v = 0.5 is (1, 0, 0.5), as its vector has length 1; a quarter turn
        // about z takes it to (0, 1, 0.5).
        ASSERT_EQ(1000, s->Evaluate(90.0, 0.5, p));
        ExpectPoint(p, 0, 1, 0.5, 1e-9);
    }
    // Extrusion of a curve without parameter length is refused.
    Model m(InContext(kFrame + "#40=CARTESIAN_POINT('',(0.,0.,0.));\n#41=CARTESIAN_POINT('',(1.,0.,0.));\n"
                               "#42=B_SPLINE_CURVE_WITH_KNOTS('',1,(#40,#41),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),"
                               ".UNSPECIFIED.);\n#43=VECTOR('',#11,2.);\n"
                               "#44=SURFACE_OF_LINEAR_EXTRUSION('',#42,#43);\n",
                      44, false));
    QxStdAutoPtr<QxSpxObject> made;
    // The curve here has the range 0 to 1, and the extrusion is made.
    ASSERT_EQ(1000, m.Make(44, made));
    point p;
    // u = 1 is the curve's end (1, 0, 0), and v = 1 is one whole extrusion vector, (0, 0, 2),
    // which gives (1, 0, 2).
    ASSERT_EQ(1000, static_cast<QxSpxSurface const*>(made.get())->Evaluate(1.0, 1.0, p));
    ExpectPoint(p, 1, 0, 2, 1e-9);
}
