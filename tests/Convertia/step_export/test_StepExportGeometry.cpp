// Geometry of the export: B-spline curves and surfaces of library records,
// elementary surfaces, colours of single objects and trimmed surfaces.

#include "StepExportSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"

#include "spx/util.h"

using namespace stepexport;

namespace {

// A polynomial or rational cubic on four control points over the given knots.
curve* NewCubic(stacks* workspace, std::vector<double> const& knots, double weight)
{
    curve* c = nullptr;
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    // A cubic has four more knots than control points, and the library counts by highest index.
    // Eight knots give last = 3, so four points; ten knots give last = 5, so six points.
    int const last = static_cast<int>(knots.size()) - 5;
    EXPECT_EQ(0, U_curchk(c, last, 3, static_cast<int>(knots.size()) - 1, "test", workspace));
    cpoint* points = nullptr;
    double* k = nullptr;
    // These arrays belong to the curve and have their room only after the size check above, so the
    // order of the calls matters. Points and knots are then written straight into them.
    U_curpwu(c, &points, &k);
    for (int i = 0; i <= last; ++i)
        {
        // Weights of 1 except the second, for a rational curve; none otherwise.
        double const w = weight > 0 ? (i == 1 ? weight : 1.0) : -DBL_MAX;
        // Control points are stored already multiplied by their weight. With a weight of 2 the
        // second point is stored as (2, 2, 1, 2) and still lies at (1, 1, 0.5). Without weights
        // the coordinates go in as they are, and -DBL_MAX in the weight's place marks the point as
        // not rational.
        double const scale = weight > 0 ? w : 1.0;
        A_getcpt(i * scale, i * i * scale, 0.5 * scale, w, &points[i]);
    }
    for (std::size_t i = 0; i < knots.size(); ++i)
        k[i] = knots[i];
    return c;
}

} // namespace

TEST(StepExportGeometry, KnotsMergeOnlyExactlyEqualNeighbours)
{
    // In each case the multiplicities add up to the number of knots. In the last one the two inner
    // knots differ by only 1e-10 and still stay apart, each with multiplicity 1, so a tolerance in
    // the merge would fail here.
    struct Case {
        std::vector<double> knots;
        char const* multiplicities;
        char const* values;
    } const cases[] = {
        {{0, 0, 0, 0, 1, 1, 1, 1}, "(4, 4)", "(0., 1.)"},
        {{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}, "(4, 2, 4)", "(0., 0.5, 1.)"},
        {{0, 0, 0, 0, 0.5, 0.5000000001, 1, 1, 1, 1}, "(4, 1, 1, 4)", "(0., 0.5, 0.5000000001, 1.)"},
    };
    for (Case const& c : cases) {
        QxSpxStack workspace;
        Export out;
        ASSERT_EQ(1000, out.creator.WriteCurve(NewCubic(workspace(), c.knots, 0)));
        std::string text = out.Finish();
        // Instance numbers go up in tens and the control points come first. Eight knots mean four
        // points, #10 to #40, and the curve is #50; ten knots mean six points and the curve is
        // #70.
        unsigned const number = 10 * static_cast<unsigned>(c.knots.size() - 4) + 10;
        std::string const points = c.knots.size() == 8 ? "(#10, #20, #30, #40)" : "(#10, #20, #30, #40, #50, #60)";
        EXPECT_EQ("#" + std::to_string(number) + " = B_SPLINE_CURVE_WITH_KNOTS ('', 3, " + points +
                      ", .UNSPECIFIED., .F., .U., " + c.multiplicities + ", " + c.values + ", .UNSPECIFIED.)",
                  Line(text, number));
        EXPECT_EQ(1, Count(text, "GEOMETRIC_CURVE_SET")) << text;
        EXPECT_EQ(0, Count(text, "GEOMETRIC_SET")) << "no surface set without points or surfaces";
    }
}

TEST(StepExportGeometry, RationalCurveIsOneComplexInstanceInTheFixedPartOrder)
{
    QxSpxStack workspace;
    Export out;
    unsigned int number = 0;
    // This overload also hands back the instance number of the curve, which other entities need in
    // order to refer to it.
    ASSERT_EQ(1000, out.creator.WriteCurve(NewCubic(workspace(), {0, 0, 0, 0, 1, 1, 1, 1}, 2.0), number));
    EXPECT_EQ(50u, number) << "control points first";
    std::string text = out.Finish();
    // The parts of a complex instance stand in alphabetical order by character code, where the
    // underscore sorts after the capitals; that is why BOUNDED_CURVE precedes B_SPLINE_CURVE. Each
    // part carries only its own attributes, so the name sits in REPRESENTATION_ITEM and the
    // weights in RATIONAL_B_SPLINE_CURVE.
    EXPECT_EQ("#50 = (\n"
              "   BOUNDED_CURVE ()\n"
              "   B_SPLINE_CURVE (3, (#10, #20, #30, #40), .UNSPECIFIED., .F., .U.)\n"
              "   B_SPLINE_CURVE_WITH_KNOTS ((4, 4), (0., 1.), .UNSPECIFIED.)\n"
              "   CURVE ()\n"
              "   GEOMETRIC_REPRESENTATION_ITEM ()\n"
              "   RATIONAL_B_SPLINE_CURVE ((1., 2., 1., 1.))\n"
              "   REPRESENTATION_ITEM ('')\n"
              ")",
              Line(text, 50));
}

TEST(StepExportGeometry, ColouredCurveBringsItsStyleChainAndStyledItem)
{
    Export out;
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    // The colour object counts in percent and COLOUR_RGB from 0 to 1, so 100, 0, 50 is expected as
    // 1., 0., 0.5.
    line.AddAttribute(new QxSpxColor(100, 0, 50));
    ASSERT_EQ(1000, out.creator.WriteCurve(&line));
    std::string text = out.Finish();
    // Two control points, the curve (#30), then the four instances of the style.
    EXPECT_EQ("#40 = COLOUR_RGB ('', 1., 0., 0.5)", Line(text, 40));
    EXPECT_EQ("#50 = DRAUGHTING_PRE_DEFINED_CURVE_FONT ('continuous')", Line(text, 50));
    EXPECT_EQ("#60 = CURVE_STYLE ('', #50, POSITIVE_LENGTH_MEASURE(1.E-6), #40)", Line(text, 60));
    EXPECT_EQ("#70 = PRESENTATION_STYLE_ASSIGNMENT ((#60))", Line(text, 70));
    // The styled item ties the style (#70) to the curve (#30). The curve set that follows lists
    // the curve itself and not its styled item.
    EXPECT_EQ("#80 = STYLED_ITEM ('', (#70), #30)", Line(text, 80));
    EXPECT_EQ("#90 = GEOMETRIC_CURVE_SET ('', (#30))", Line(text, 90));
}

TEST(StepExportGeometry, ElementarySurfacesAndTheirFallbacks)
{
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    QxSpxCylinder round, elliptic;
    ASSERT_EQ(1000, round.SetCylinder(system, 2.0, 2.0, 0.0, 1.0, 1.0));
    // Radii 2 and 1. CYLINDRICAL_SURFACE has room for a single radius, so this shape can't be
    // written as one.
    ASSERT_EQ(1000, elliptic.SetCylinder(system, 2.0, 1.0, 0.0, 1.0, 1.0));
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(system, 3.0));
    Export out;
    unsigned int a = 0, b = 0, c = 0;
    ASSERT_EQ(1000, out.creator.WriteSurface(&round, a));
    ASSERT_EQ(1000, out.creator.WriteSurface(&elliptic, b));
    ASSERT_EQ(1000, out.creator.WriteSurface(&sphere, c));
    std::string text = out.Finish();
    // Fixed numbers are checked for the first surface only: origin #10, axis #20, reference
    // direction #30, placement #40, cylinder #50. The later surfaces are looked up by the numbers
    // handed back, so the test does not depend on how many instances the B-spline takes.
    EXPECT_EQ("#40 = AXIS2_PLACEMENT_3D ('', #10, #20, #30)", Line(text, 40));
    EXPECT_EQ("#20 = DIRECTION ('', (0., 0., 1.))", Line(text, 20));
    EXPECT_EQ("#30 = DIRECTION ('', (1., 0., 0.))", Line(text, 30));
    EXPECT_EQ("#50 = CYLINDRICAL_SURFACE ('', #40, 2.)", Line(text, 50));
    EXPECT_NE(std::string::npos, Line(text, b).find("B_SPLINE_SURFACE")) << "an elliptic cylinder is a B-spline";
    EXPECT_NE(std::string::npos, Line(text, c).find("SPHERICAL_SURFACE ('', #"));
    EXPECT_NE(std::string::npos, Line(text, c).find(", 3.)"));
}

TEST(StepExportGeometry, TrimmedSurfaceIsACurveBoundedSurfaceWithItsLoopsAndColour)
{
    using topology_support::NewPlane;
    using topology_support::NewRectangle;
    QxSpxTrimmedSurface plate(NewPlane(0, 4, 0, 4), true);
    QxSpxTrimLoop* loop = nullptr;
    ASSERT_EQ(1000, MakeTrimLoop(NewRectangle(0, 3, 0, 3), nullptr, 1, true, loop));
    ASSERT_EQ(1000, plate.AddOuterTrimLoop(loop, true));
    plate.AddAttribute(new QxSpxColor(0, 100, 0));
    plate.AddAttribute(NewName("plate"));

    Export refused;
    // The orientation mark is checked before any instance is written. A refused surface therefore
    // leaves the same text as an export that was given nothing.
    EXPECT_EQ(1001, refused.creator.WriteTrimmedSurface(&plate)) << "loops not marked oriented";
    EXPECT_EQ(Fixture("empty.stp"), refused.Finish()) << "and nothing written";

    plate.MarkTrimLoopsCorrectlyOriented();
    Export out;
    ASSERT_EQ(1000, out.creator.WriteTrimmedSurface(&plate));
    std::string text = out.Finish();
    // The rectangle has four sides, and each gives one curve on the surface and one segment. The
    // single boundary curve joins the four segments.
    EXPECT_EQ(1, Count(text, "PLANE"));
    EXPECT_EQ(4, Count(text, "BOUNDED_SURFACE_CURVE"));
    EXPECT_EQ(4, Count(text, "COMPOSITE_CURVE_SEGMENT"));
    EXPECT_EQ(1, Count(text, "BOUNDARY_CURVE"));
    EXPECT_EQ(1, Count(text, "CURVE_BOUNDED_SURFACE"));
    // The plane is #50 because its origin, two directions and placement take #10 to #40.
    std::size_t at = text.find("CURVE_BOUNDED_SURFACE ('plate', #50, (#");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_NE(std::string::npos, text.find(".F.)", at)) << "the outer loop is not the natural one";
    EXPECT_NE(std::string::npos, text.find("COMPOSITE_CURVE_SEGMENT (.CONTINUOUS., .T., #"));
    EXPECT_NE(std::string::npos, text.find("BOUNDED_SURFACE_CURVE ('', #")) << text;
    // A surface style needs a longer chain than a curve style: seven instances, one for each of
    // these keywords. Only their sum is checked.
    EXPECT_EQ(7, Count(text, "COLOUR_RGB") + Count(text, "FILL_AREA_STYLE_COLOUR") + Count(text, "FILL_AREA_STYLE") +
                     Count(text, "SURFACE_STYLE_FILL_AREA") + Count(text, "SURFACE_SIDE_STYLE") +
                     Count(text, "SURFACE_STYLE_USAGE") + Count(text, "PRESENTATION_STYLE_ASSIGNMENT"));
    EXPECT_EQ(1, Count(text, "STYLED_ITEM"));
}
