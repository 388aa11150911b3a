// The import driver, the dispatch with its states and depth limits, names,
// colours and layers, and bad input of every kind.

#include "Modelcore/support/GkTestSupport.h"
#include "QxSpxStep.h"
#include "StepImportSupport.h"

#include <cstdio>
#include <fstream>

using namespace stepimport;

// Each row imports a file with an empty data section, so the writer fields of the header are the
// one thing that varies.
TEST(StepImportDriver, QuirkFlagsComeFromTheFileName)
{
    // Each writer has a row that must raise its flag and a near miss that must not: a name cut
    // short, one in lower case, and "CADSTAR" without the rest.
    struct Case {
        char const* preprocessor;
        char const* system;
        bool oneSpace, pro, cadstar;
    } const cases[] = {
        {"OneSpaceDesigner STEP processo", "", true, false, false}, // the first 30 characters
        {"OneSpaceDesigner", "", false, false, false},
        {"PRO/ENGINEER Wildfire", "", false, true, false},
        {"pro/engineer", "", false, false, false},
        {"", "CADSTAR 3D v1", false, false, true},
        {"", "CADSTAR", false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.preprocessor) + "|" + c.system);
        Model m(StepFile("", c.preprocessor, c.system), false);
        RecordingImporter importer;
        ASSERT_EQ(1000, m.Import(importer));
        // All three flags are checked on each row, so a name that also raised another writer's
        // flag would be caught.
        EXPECT_EQ(c.oneSpace, m.processor->IsOneSpaceDesigner());
        EXPECT_EQ(c.pro, m.processor->IsProEngineer());
        EXPECT_EQ(c.cadstar, m.processor->IsCadstar());
    }
}

// An uncertainty of 0 is present in the file but cannot serve as a tolerance, so the import takes
// 1e-5 and warns.
TEST(StepImportDriver, OrderOfPassesAndTheToleranceFallback)
{
    // A context whose uncertainty is 0.
    std::string const context =
        "#901=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
        "#906=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.),#901,'distance_accuracy_value','');\n"
        "#900=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#906))"
        "GLOBAL_UNIT_ASSIGNED_CONTEXT((#901))REPRESENTATION_CONTEXT('',''));\n"
        "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=SHAPE_REPRESENTATION('',(#1),#900);\n";
    Model m(StepFile(context), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // The tolerance comes last, after the counts; an importer cannot expect it with the header.
    EXPECT_EQ((std::vector<std::string>{"Header", "Counts", "Tolerance"}), importer.notes);
    EXPECT_EQ(1e-5, importer.tolerance);
    EXPECT_TRUE(m.logger.Has("4:Unable to find p_tolerance in file.  Using 1e-5."));
}

// No product or shape representation refers to #5, so the set itself has to act as a root. Its
// member #77 is not defined anywhere, which must cost a warning and not the other members.
TEST(StepImportDriver, ALoneGeometricSetIsPassedWithItsMembers)
{
    Model m(StepFile("#1=CARTESIAN_POINT('',(1.,2.,3.));\n#2=DIRECTION('',(0.,0.,1.));\n#3=VECTOR('',#2,2.);\n"
                     "#4=LINE('',#1,#3);\n#5=GEOMETRIC_SET('',(#1,#4,#77));\n"),
            false);
    RecordingImporter importer;
    ReportCapture capture;
    ASSERT_EQ(1000, m.Import(importer));
    // LINE has no ends of its own and nothing here trims it, so the import sets the range 0 to 1.
    EXPECT_TRUE(m.logger.Has("4:Infinite line found in geometric set #5 -- taking range from 0 to 1"));
    EXPECT_TRUE(m.logger.Has("4:In geometric set #5, unable to process entity #77"));
    // The missing #77 is not counted, and #1 counts once although line #4 starts at it too.
    EXPECT_EQ((std::vector<unsigned int>{1, 1, 0, 0, 0, 0}), importer.counts);
    // The members arrive under the set's number, by their own numbers' order.
    EXPECT_EQ((std::vector<std::string>{"Point 5", "Curve 5"}), importer.calls);
}

// Calls Make directly, so the Model is left to prepare itself in its constructor.
TEST(StepImportDispatch, StatesOfAnInstance)
{
    Model m(StepFile("#1=CARTESIAN_POINT('',(1.,2.,3.));\n#2=POLYLINE('',(#1));\n"));
    ReportCapture capture;
    QxStdAutoPtr<QxSpxObject> a, b;
    ASSERT_EQ(1000, m.Make(1, a));
    ASSERT_EQ(1000, m.Make(1, b));
    EXPECT_NE(a.get(), b.get()) << "each request makes its own object";
    // One creation message per request: the second Make of #1 did the work again and did not hand
    // out the first object.
    EXPECT_EQ(2, m.logger.created);
    // A polyline through a single point cannot be built.
    EXPECT_EQ(1001, m.Make(2, a));
    // Taken after the first failure, so the comparison below sees only what the repeated request
    // adds.
    int const scopes = m.logger.scopes;
    EXPECT_EQ(1001, m.Make(2, a)) << "a failed instance fails at once";
    EXPECT_EQ(scopes, m.logger.scopes) << "without a second entity scope";
    EXPECT_EQ(1001, m.Make(3, a)) << "missing";
}

// Cycles and chains far deeper than the stack could take end with 2325 and a
// warning; the rest of the file still arrives.
TEST(StepImportDispatch, CyclesAndDeepChainsEndWithAWarning)
{
    // 100000 trimmed curves, #100 to #100099, each with the next one as its basis.
    std::string chain;
    unsigned int const depth = 100000;
    for (unsigned int i = 100; i < 100 + depth; ++i)
        chain += "#" + std::to_string(i) + "=TRIMMED_CURVE('',#" + std::to_string(i + 1) +
                 ",(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.)),.T.,.PARAMETER.);\n";
    // The chain ends in a valid line, so it is the depth that stops it and not a missing basis
    // curve.
    chain += "#" + std::to_string(100 + depth) + "=LINE('',#1,#3);\n";
    // Three loops: edge #10 names itself, shells #20 and #21 name each other, and so do styles #30
    // and #31. Set #50 mixes the doomed members #100 and #22 with the sound ones #40 and #1, and
    // #32 hangs the looping style on point #1.
    std::string const cycles =
        "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=DIRECTION('',(0.,0.,1.));\n#3=VECTOR('',#2,1.);\n"
        "#10=ORIENTED_EDGE('',*,*,#10,.T.);\n#11=EDGE_LOOP('',(#10));\n#12=FACE_BOUND('',#11,.T.);\n"
        "#20=ORIENTED_CLOSED_SHELL('',*,#21,.F.);\n#21=ORIENTED_CLOSED_SHELL('',*,#20,.F.);\n"
        "#22=MANIFOLD_SOLID_BREP('',#20);\n"
        "#30=PRESENTATION_STYLE_ASSIGNMENT((#31));\n#31=PRESENTATION_STYLE_ASSIGNMENT((#30));\n"
        "#32=STYLED_ITEM('',(#30),#1);\n"
        "#40=(BOUNDED_CURVE()B_SPLINE_CURVE(1,(#1,#41),.UNSPECIFIED.,.F.,.F.)B_SPLINE_CURVE_WITH_KNOTS((2,2),(0.,1.),"
        ".UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM(''));\n"
        "#41=CARTESIAN_POINT('',(1.,0.,0.));\n"
        "#50=GEOMETRIC_SET('',(#100,#22,#40,#1));\n";
    Model m(StepFile(cycles + chain), false);
    ASSERT_EQ(1000, m.readStatus);
    ReportCapture capture;
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // One check per path: the long curve chain, the shell loop under solid #22, and the style
    // loop. The point keeps arriving even though its style fails.
    EXPECT_TRUE(m.logger.Mentions("Reference chain too deep at entity #"));
    EXPECT_TRUE(m.logger.Mentions("Oriented shell chain too deep at entity #"));
    EXPECT_TRUE(m.logger.Has("4:Error processing style entity #32"));
    // Only #1 and #40 survive from the set, in the order of their numbers and not of the member
    // list.
    EXPECT_EQ((std::vector<std::string>{"Point 50", "Curve 50"}), importer.calls);
    unsigned int index = 0;
    bool sense = true;
    // Called directly because nothing in set #50 leads to edge #10. The point is that the
    // self-reference returns a status at all instead of recursing without end.
    EXPECT_EQ(2325, m.processor->MakeEdge(10, index, sense));
    EXPECT_EQ(0, capture.Count(1005));
}

// Solid #6 shares its representation with point #1: the solid is reported and skipped, and the
// point must still come through.
TEST(StepImportDispatch, SolidsWithoutAConverterAreSkippedNotAsserted)
{
    Model m(StepFile("#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=DIRECTION('',(0.,0.,1.));\n"
                     "#3=DIRECTION('',(1.,0.,0.));\n#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);\n"
                     "#5=BLOCK('',#4,1.,1.,1.);\n#6=CSG_SOLID('',#5);\n#7=SHAPE_REPRESENTATION('',(#6,#1),#8);\n"),
            false);
    ReportCapture capture;
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    EXPECT_EQ(0, capture.Count(1005));
    // The message names number, type and status, at severity 5 where the other tests' warnings
    // have 4.
    EXPECT_TRUE(m.logger.Has("5:Unable to convert entity #6 CSG_SOLID (status 1001); skipped"));
    // The skipped solid is left out of the counts too, so they agree with what is passed.
    EXPECT_EQ((std::vector<unsigned int>{1, 0, 0, 0, 0, 0}), importer.counts);
    EXPECT_EQ((std::vector<std::string>{"Instance 7", "Point 1 (7)"}), importer.calls);
}

TEST(StepImportAttributes, NamesLayersAndColours)
{
    std::string points;
    // The first five are placeholders that must give no name. The next three come close, by case,
    // a trailing blank or a letter after the digits, and must be kept as they are.
    char const* const names[] = {"",     " ",    "NONE", "#",     "#12",  "none",
                                 "NONE ", "#12a", "Bolt", "layered", "rgb", "over"};
    // Point #(i + 1) takes names[i], so "Bolt" is #9, "layered" #10, "rgb" #11 and "over" #12; the
    // styles and layers below refer to these numbers.
    for (int i = 0; i < 12; ++i)
        points += "#" + std::to_string(i + 1) + "=CARTESIAN_POINT('" + names[i] + "',(0.,0.," + std::to_string(i) +
                  ".));\n";
    // #27 colours #11 through a chain of surface styles, while #34, #38 and #42 colour #12, #9 and
    // #8 through curve styles. The layers #50 to #55 all list #10, and #51 also lists the styled
    // item #27, which is how #11 comes to level 7.
    std::string const styles =
        "#20=COLOUR_RGB('',0.5,0.25,1.);\n#21=FILL_AREA_STYLE_COLOUR('',#20);\n#22=FILL_AREA_STYLE('',(#21));\n"
        "#23=SURFACE_STYLE_FILL_AREA(#22);\n#24=SURFACE_SIDE_STYLE('',(#23));\n#25=SURFACE_STYLE_USAGE(.BOTH.,#24);\n"
        "#26=PRESENTATION_STYLE_ASSIGNMENT((#25));\n#27=STYLED_ITEM('',(#26),#11);\n"
        "#30=COLOUR_RGB('',1.5,0.,-1.);\n#31=CURVE_STYLE('',#32,POSITIVE_LENGTH_MEASURE(1.),#30);\n"
        "#32=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n#33=PRESENTATION_STYLE_ASSIGNMENT((#31));\n"
        "#34=STYLED_ITEM('',(#33),#12);\n"
        "#35=DRAUGHTING_PRE_DEFINED_COLOUR('cyan');\n#36=CURVE_STYLE('',#32,POSITIVE_LENGTH_MEASURE(1.),#35);\n"
        "#37=PRESENTATION_STYLE_ASSIGNMENT((#36));\n#38=STYLED_ITEM('',(#37),#9);\n"
        "#39=DRAUGHTING_PRE_DEFINED_COLOUR('Red');\n#40=CURVE_STYLE('',#32,POSITIVE_LENGTH_MEASURE(1.),#39);\n"
        "#41=PRESENTATION_STYLE_ASSIGNMENT((#40));\n#42=STYLED_ITEM('',(#41),#8);\n"
        "#50=PRESENTATION_LAYER_ASSIGNMENT('12','',(#10));\n#51=PRESENTATION_LAYER_ASSIGNMENT('7abc','',(#10,#27));\n"
        "#52=PRESENTATION_LAYER_ASSIGNMENT('A','',(#10));\n#53=PRESENTATION_LAYER_ASSIGNMENT('0','',(#10));\n"
        "#54=PRESENTATION_LAYER_ASSIGNMENT('99999999999','',(#10));\n"
        "#55=PRESENTATION_LAYER_ASSIGNMENT('-5','',(#10));\n";
    std::string items;
    for (int i = 1; i <= 12; ++i)
        items += std::string(i > 1 ? "," : "") + "#" + std::to_string(i);
    Model m(StepFile(points + styles + "#90=SHAPE_REPRESENTATION('',(" + items + "),#91);\n"), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // Fractions become percentages: 0.5, 0.25, 1 give 50,25,100, and 1.5, 0, -1 are clamped to
    // 100,0,0. A layer name gives its leading number, '12' as 12 and '7abc' as 7. 'A', '0',
    // '99999999999' and '-5' yield no usable level, so the record's own number stands in, 52 to
    // 55.
    EXPECT_EQ((std::vector<std::string>{
                  "Instance 90", "Point 1 (90)", "Point 2 (90)", "Point 3 (90)", "Point 4 (90)", "Point 5 (90)",
                  "Point 6 (90) name=none", "Point 7 (90) name=NONE ", "Point 8 (90) name=#12a",
                  "Point 9 (90) name=Bolt colour=0,100,100",
                  "Point 10 (90) name=layered level=12 level=7 level=52 level=53 level=54 level=55",
                  "Point 11 (90) name=rgb colour=50,25,100 level=7", "Point 12 (90) name=over colour=100,0,0"}),
              importer.calls);
    // 'cyan' is a known colour name but 'Red' is not, so point #8 arrives with its name and
    // without a colour.
    EXPECT_TRUE(m.logger.Has("4:Unable to process color entity #39"));
    EXPECT_TRUE(m.logger.Has("4:Colour fraction out of range in entity #30; clamped"));
}

// Runs the same import with and without keeping the file model; what the importer receives must
// not depend on it.
TEST(StepImportDriver, RootsReleaseTheModelUnlessItIsKept)
{
    std::string const product =
        "#1=CARTESIAN_POINT('',(1.,2.,3.));\n#2=APPLICATION_CONTEXT('');\n"
        "#3=PRODUCT_CONTEXT('',#2,'mechanical');\n#4=PRODUCT('P','Part','',(#3));\n"
        "#5=PRODUCT_DEFINITION_FORMATION('','',#4);\n#6=PRODUCT_DEFINITION_CONTEXT('',#2,'design');\n"
        "#7=PRODUCT_DEFINITION('','',#5,#6);\n#8=PRODUCT_DEFINITION_SHAPE('','',#7);\n"
        "#9=SHAPE_REPRESENTATION('',(#1),#10);\n#11=SHAPE_DEFINITION_REPRESENTATION(#8,#9);\n";
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "released");
        Model m(StepFile(product), false);
        // Has to be set before Import, since the release takes place during that call.
        m.processor->SetKeepFileModel(keep);
        RecordingImporter importer;
        ASSERT_EQ(1000, m.Import(importer));
        // The point has an empty name of its own and takes the product's.
        EXPECT_EQ((std::vector<std::string>{"Instance 7 name=Part", "Point 1 (7) name=Part"}), importer.calls);
        // Ten records are defined, #1 to #9 and #11; #10 is referred to but not present. On
        // release the header's name goes as well.
        EXPECT_EQ(keep ? 10u : 0u, m.file.GetData().Size());
        EXPECT_EQ(keep, m.file.GetHeader().GetName() != nullptr);
    }
}

// Two independent products, numbered from 101 and from 201, give the import two roots.
TEST(StepImportDriver, AnImporterRefusingARootStillGetsTheOthers)
{
    std::string text;
    for (int p = 0; p < 2; ++p) {
        int const b = 100 * (p + 1);
        // Writes a reference within the current product's block: n(7) is "#107" in the first round
        // and "#207" in the second.
        auto n = [b](int k) { return "#" + std::to_string(b + k); };
        text += n(1) + "=CARTESIAN_POINT('',(1.,2.,3.));\n" + n(2) + "=APPLICATION_CONTEXT('');\n" + n(3) +
                "=PRODUCT_CONTEXT(''," + n(2) + ",'mechanical');\n" + n(4) + "=PRODUCT('P','Part" +
                std::to_string(p) + "',''," + "(" + n(3) + "));\n" + n(5) + "=PRODUCT_DEFINITION_FORMATION('',''," +
                n(4) + ");\n" + n(6) + "=PRODUCT_DEFINITION_CONTEXT(''," + n(2) + ",'design');\n" + n(7) +
                "=PRODUCT_DEFINITION('',''," + n(5) + "," + n(6) + ");\n" + n(8) + "=PRODUCT_DEFINITION_SHAPE('',''," +
                n(7) + ");\n" + n(9) + "=SHAPE_REPRESENTATION('',(" + n(1) + ")," + n(10) + ");\n" + n(11) +
                "=SHAPE_DEFINITION_REPRESENTATION(" + n(8) + "," + n(9) + ");\n";
    }
    Model m(StepFile(text), false);
    RecordingImporter importer;
    // Refuses from the first object on, so each point is answered with 1001. The import must still
    // return 1000 and go on to the second product.
    importer.refuseFrom = 1;
    ASSERT_EQ(1000, m.Import(importer));
    EXPECT_EQ((std::vector<std::string>{"Instance 107 name=Part0", "Point 101 (107) name=Part0",
                                        "Instance 207 name=Part1", "Point 201 (207) name=Part1"}),
              importer.calls);
}

// Reads the header through the entry point that takes a path, without a Model, so the text has to
// be on disk.
TEST(StepImportDriver, HeaderReadAlone)
{
    std::string const path = testing::TempDir() + "header_only.stp";
    {
        // The inner block closes the stream, so the text is written out before the file is opened
        // for reading.
        std::ofstream out(path);
        out << StepFile(Contexts() + "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=SHAPE_REPRESENTATION('',(#1),#900);\n",
                        "pre", "sys");
    }
    QxHeaderInfo header;
    ASSERT_EQ(1000, QxStepReadHeaderInfo(QxStdString(path.c_str()), header));
    EXPECT_EQ(0.01, header.GetGlobalTolerance());
    // Start values that differ from the expected ones, so outputs left untouched would fail the
    // checks.
    QxUnits unit = QX_NO_UNITS;
    double scale = 0.0;
    header.GetGlobalUnits(unit, scale);
    EXPECT_EQ(QX_MILLIMETERS, unit);
    EXPECT_EQ(1.0, scale);
    // 'sys' is the system field passed to StepFile, not the preprocessor 'pre'; the author 'a' is
    // fixed in StepFile.
    EXPECT_EQ("sys", Text(header.GetSoftwareName()));
    EXPECT_EQ("a", Text(header.GetAuthor()));
    std::remove(path.c_str());
}

// The workspace record #5 leads through profile #4 to the pair #3, whose value selects the
// header's unit: 3 gives inches, 7 millimetres. The geometry's own context stays in millimetres in
// both cases.
TEST(StepImportDriver, DisplayUnitsOfTheWorkspaceSettings)
{
    struct Case {
        int value;
        QxUnits unit;
        // The tolerance has to follow the unit: 0.01 mm is 0.00001 m, and divided by 0.0254 that
        // is about 0.000394 inch.
        double tolerance;
    } const cases[] = {{3, QX_INCHES, 0.01 * 0.001 / 0.0254}, {7, QX_MILLIMETERS, 0.01}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        Model m(StepFile(Contexts() + "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=SHAPE_REPRESENTATION('',(#1),#900);\n"
                                      "#3=INTEGERVALUEPAIR('Distance Units'," +
                         std::to_string(c.value) + ");\n#4=PROFILE((#3));\n#5=DESIGNWORKSPACE(#4,*);\n"),
                false);
        // Prepared by hand because the header filled in the Model's constructor is local to it.
        // The order is the constructor's: preparation first, then the header.
        ASSERT_EQ(1000, m.processor->PrepForRead());
        QxHeaderInfo header;
        ASSERT_EQ(1000, m.processor->FillInHeader(header));
        QxUnits unit = QX_NO_UNITS;
        double scale = 0.0;
        header.GetGlobalUnits(unit, scale);
        EXPECT_EQ(c.unit, unit);
        // The scale stays 1 for both units, so the change shows in the unit and the tolerance
        // alone.
        EXPECT_EQ(1.0, scale);
        EXPECT_NEAR(c.tolerance, header.GetGlobalTolerance(), 1e-15);
    }
}
