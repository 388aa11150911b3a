/*
 * Checks STEP entity classes family by family: each record is read from text, written back and
 * compared, and chosen instances are then examined through their casts and accessors.
 * ExpectRecords takes rows of input text, expected output text and type number, with an optional
 * check that receives the instance. Input and output often differ, because the writer normalises
 * blanks, numbers and some unset attributes. Later tests cover refused records, direct reads and
 * writes of made objects, and a pool that runs out of memory.
 */
#include "Modelcore/support/GkTestSupport.h"
#include "gkos_memory.h"
#include "step/test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// The numbers are the type codes that also stand last in the record rows, so 86 is EDGE_CURVE in
// both places. Types in neither list are not checked, so a new supertype has to be added to the
// yes list by hand.
void ExpectCasts(QxStepBase const& instance, std::initializer_list<int> yes, std::initializer_list<int> no)
{
    for (int t : yes)
        EXPECT_TRUE(instance.CanSafelyCastToType(static_cast<QxStepBaseTypes>(t))) << t;
    for (int t : no)
        EXPECT_FALSE(instance.CanSafelyCastToType(static_cast<QxStepBaseTypes>(t))) << t;
}

} // namespace

// Two paths to representation_item meet in one part: one name, reached the same
// through either supertype.
TEST(QxStepEntityFamilies, DiamondsHoldOneNameAndCastThroughBothPaths)
{
    ExpectRecords({{"#1=EDGE_CURVE('e',#2,#3,#4,.T.);", "#1 = EDGE_CURVE ('e', #2, #3, #4, .T.);", 86}},
                  [](QxStepBase const& b) {
                      // The yes list starts with the type itself, followed by its supertypes on
                      // both paths: 85 and 82 on the topological side, 10 on the geometric side,
                      // and 4, where the two meet. The no list holds relatives that are not
                      // supertypes.
                      ExpectCasts(b, {86, 85, 82, 10, 4}, {87, 83, 27, 11});
                      // Addresses are compared, not text. Two separate names holding the same 'e'
                      // would pass a text comparison, but setting one would then leave the other
                      // stale.
                      EXPECT_EQ(&b.Get_edge()->name, &b.Get_geometric_representation_item()->name);
                      EXPECT_EQ(&b.Get_edge()->name, &b.Get_representation_item()->name);
                      // The references follow the order of the record: #2 and #3 are the two ends
                      // and #4 the curve, so a swapped attribute would show here.
                      EXPECT_EQ(b.Get_edge()->edge_start.number, 2u);
                      EXPECT_EQ(b.Get_edge_curve()->edge_geometry.number, 4u);
                  });
    ExpectRecords({{"#1=EDGE_LOOP('l',(#5,#6));", "#1 = EDGE_LOOP ('l', (#5, #6));", 93}}, [](QxStepBase const& b) {
        ExpectCasts(b, {93, 91, 88, 82, 4}, {10, 92, 89});
        // An edge loop is both a loop and a path, and both views must share the one name.
        EXPECT_EQ(&b.Get_loop()->name, &b.Get_path()->name);
        // An ASSERT here leaves just the lambda, not the test, but that is enough to keep
        // edge_list[1] from being read in a list that is too short.
        ASSERT_EQ(b.Get_path()->edge_list.size(), 2u);
        EXPECT_EQ(b.Get_path()->edge_list[1].number, 6u);
    });
    ExpectRecords({{"#1=BOUNDED_PCURVE('b',#2,#3);", "#1 = BOUNDED_PCURVE ('b', #2, #3);", 47}},
                  [](QxStepBase const& b) {
                      ExpectCasts(b, {47, 46, 34, 27, 10, 4}, {16, 48, 82});
                      EXPECT_EQ(&b.Get_pcurve()->name, &b.Get_bounded_curve()->name);
                      // #2 belongs to the surface side of the curve and #3 is the second
                      // reference, so this pins the order of the two.
                      EXPECT_EQ(b.Get_pcurve()->reference_to_curve.number, 3u);
                  });
    ExpectRecords({{"#1=ADVANCED_FACE('f',(#2,#3),#4,.F.);", "#1 = ADVANCED_FACE ('f', (#2, #3), #4, .F.);", 143}},
                  [](QxStepBase const& b) {
                      ExpectCasts(b, {143, 98, 97, 82, 10, 4}, {99, 56});
                      // Compares a topological view with a geometric one, and the next line
                      // compares two views within the topological branch, so all four lead to one
                      // name.
                      EXPECT_EQ(&b.Get_face()->name, &b.Get_geometric_representation_item()->name);
                      EXPECT_EQ(&b.Get_topological_representation_item()->name, &b.Get_face_surface()->name);
                      EXPECT_FALSE(b.Get_face_surface()->same_sense);
                      EXPECT_EQ(b.Get_face()->bounds.size(), 2u);
                  });
}

// Entities without a representation_item root have no name and neither cast.
TEST(QxStepEntityFamilies, RootsWithoutANameCastToNeitherItem)
{
    // One check serves all the rows because they share what they lack. Unset values are not
    // treated alike: the "$" in PRODUCT comes back as an empty string, while the one in
    // SURFACE_PATCH stays "$".
    ExpectRecords(
        {
            {"#1=BOX_DOMAIN(#2,1.,2.5,3.);", "#1 = BOX_DOMAIN (#2, 1., 2.5, 3.);", 129},
            {"#1=PRODUCT('p','n',$,(#4));", "#1 = PRODUCT ('p', 'n', '', (#4));", 161},
            {"#1=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);",
             "#1 = DIMENSIONAL_EXPONENTS (1., 0., 0., 0., 0., 0., 0.);", 144},
            {"#1=LENGTH_UNIT(#2);", "#1 = LENGTH_UNIT (#2);", 154},
            {"#1=SOLID_ANGLE_UNIT(*);", "#1 = SOLID_ANGLE_UNIT (*);", 156},
            {"#1=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#2);", "#1 = COMPOSITE_CURVE_SEGMENT (.CONTINUOUS., .T., #2);",
             44},
            {"#1=SURFACE_PATCH(#2,$,.DISCONTINUOUS.,.F.,.T.);", "#1 = SURFACE_PATCH (#2, $, .DISCONTINUOUS., .F., .T.);",
             79},
        },
        [](QxStepBase const& b) {
            // With an empty yes list this checks nothing but the refusal of types 4 and 10. The
            // accessors below must agree with it and answer null, so callers can test the pointer
            // instead of the type.
            ExpectCasts(b, {}, {4, 10});
            EXPECT_EQ(b.Get_representation_item(), nullptr);
            EXPECT_EQ(b.Get_geometric_representation_item(), nullptr);
        });
}

// Trimming sets hold any number of points and parameters; a "*" set is empty and
// the record goes on.
TEST(QxStepEntityFamilies, TrimmedCurvesKeepTheirTrimmingSets)
{
    // Several rows change on the way through. A bare 0.5 or +0.5 is written as
    // PARAMETER_VALUE(0.5), "*" and "( )" both become "()", and a "$" for the sense flag comes
    // back as ".F.", whereas a "$" for the last attribute is kept. Compare the two texts of a row
    // before changing the writer, since the difference is expected.
    ExpectRecords({
        {"#1=TRIMMED_CURVE('t',#2,(#3,PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.5)),.T.,.PARAMETER.);",
         "#1 = TRIMMED_CURVE ('t', #2, (#3, PARAMETER_VALUE(0.)), (PARAMETER_VALUE(1.5)), .T., .PARAMETER.);", 42},
        {"#1=TRIMMED_CURVE('',#2,( ),(#3,0.5,-2.),$,$);",
         "#1 = TRIMMED_CURVE ('', #2, (), (#3, PARAMETER_VALUE(0.5), PARAMETER_VALUE(-2.)), .F., $);", 42},
        {"#1=TRIMMED_CURVE('',#2,(+0.5),(PARAMETER_VALUE ( 1. )),.F.,.CARTESIAN.);",
         "#1 = TRIMMED_CURVE ('', #2, (PARAMETER_VALUE(0.5)), (PARAMETER_VALUE(1.)), .F., .CARTESIAN.);", 42},
        {"#1=TRIMMED_CURVE('',#2,*,(#3),.T.,.UNSPECIFIED.);",
         "#1 = TRIMMED_CURVE ('', #2, (), (#3), .T., .UNSPECIFIED.);", 42},
        {"#1=COMPOSITE_CURVE('c',*,.U.);", "#1 = COMPOSITE_CURVE ('c', (), .U.);", 43},
        {"#1=REPARAMETRISED_COMPOSITE_CURVE_SEGMENT($,.T.,#2,2.);",
         "#1 = REPARAMETRISED_COMPOSITE_CURVE_SEGMENT ($, .T., #2, 2.);", 45},
    });
    QxStepFile file;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(StepDataFile("#1=TRIMMED_CURVE('',#2,*,(#3,4.),.T.,.CARTESIAN.);\n"), file, logger), 1000);
    QxStep_trimmed_curve const* curve = file.GetEntity(1)->Get_trimmed_curve();
    ASSERT_NE(curve, nullptr);
    QxFOIsOkay(curve->trim_1);
    QxFOIsOkay(curve->trim_2);
    EXPECT_EQ(curve->trim_1.size(), 0u);
    // The size is asserted before the elements are read; the set above it was a "*" and must be
    // empty.
    ASSERT_EQ(curve->trim_2.size(), 2u);
    // kind says which member holds the value: 1 for a reference, so #3 is in point_reference, and
    // 2 for a number, so 4. is in parameter_value.
    EXPECT_EQ(curve->trim_2[0].kind, 1);
    EXPECT_EQ(curve->trim_2[0].point_reference.number, 3u);
    EXPECT_EQ(curve->trim_2[1].kind, 2);
    EXPECT_EQ(curve->trim_2[1].parameter_value, 4.0);
    EXPECT_TRUE(curve->sense_agreement);
    EXPECT_EQ(curve->master_representation.code, 1);
}

// B-spline records are written back byte for byte, ragged grids as read.
TEST(QxStepEntityFamilies, BSplineSurfacesKeepTheirGrids)
{
    // The rows of a grid may differ in length, as in ((#2,#3,#4),(#5,#6)), and the weights
    // ((1.,0.25),(2.)) likewise; nothing is padded or cut. A "*" for a whole grid is written as
    // "()". The last row is a complex instance: whatever its parts are, such instances have type
    // number 247, and each part is written on a line of its own with just its own attributes.
    ExpectRecords({
        {"#1=B_SPLINE_SURFACE_WITH_KNOTS('s',1,2,((#2,#3,#4),(#5,#6)),.UNSPECIFIED.,.F.,.T.,.U.,(2),(3),(0.,1.),"
         "(0.,0.5,1.),.PIECEWISE_BEZIER_KNOTS.);",
         "#1 = B_SPLINE_SURFACE_WITH_KNOTS ('s', 1, 2, ((#2, #3, #4), (#5, #6)), .UNSPECIFIED., .F., .T., .U., (2), "
         "(3), (0., 1.), (0., 0.5, 1.), .PIECEWISE_BEZIER_KNOTS.);",
         69},
        {"#1=BEZIER_SURFACE('',1,1,((#2,#3),(#4,#5)),.PLANE_SURF.,.F.,.F.,.F.);",
         "#1 = BEZIER_SURFACE ('', 1, 1, ((#2, #3), (#4, #5)), .PLANE_SURF., .F., .F., .F.);", 72},
        {"#1=RATIONAL_B_SPLINE_SURFACE('',1,1,*,$,.F.,.F.,.F.,((1.,0.25),(2.)));",
         "#1 = RATIONAL_B_SPLINE_SURFACE ('', 1, 1, (), $, .F., .F., .F., ((1., 0.25), (2.)));", 73},
        {"#1=RECTANGULAR_COMPOSITE_SURFACE('',((#2),(#3,#4)));",
         "#1 = RECTANGULAR_COMPOSITE_SURFACE ('', ((#2), (#3, #4)));", 78},
        {"#1=(BOUNDED_SURFACE()B_SPLINE_SURFACE(1,1,((#2,#3),(#4,#5)),.UNSPECIFIED.,.F.,.F.,.F.)"
         "B_SPLINE_SURFACE_WITH_KNOTS((2),(2),(0.,1.),(0.,1.),.UNSPECIFIED.)GEOMETRIC_REPRESENTATION_ITEM()"
         "RATIONAL_B_SPLINE_SURFACE(((1.,2.),(3.,4.)))REPRESENTATION_ITEM('')SURFACE());",
         "#1 = (\n   BOUNDED_SURFACE ()\n   B_SPLINE_SURFACE (1, 1, ((#2, #3), (#4, #5)), .UNSPECIFIED., .F., .F., .F.)\n"
         "   B_SPLINE_SURFACE_WITH_KNOTS ((2), (2), (0., 1.), (0., 1.), .UNSPECIFIED.)\n"
         "   GEOMETRIC_REPRESENTATION_ITEM ()\n   RATIONAL_B_SPLINE_SURFACE (((1., 2.), (3., 4.)))\n"
         "   REPRESENTATION_ITEM ('')\n   SURFACE ()\n);",
         247},
    });
    ExpectRecords({{"#1=UNIFORM_SURFACE('u',2,1,((#2),(#3,#4,#5)),.UNSPECIFIED.,.T.,.F.,.F.);",
                    "#1 = UNIFORM_SURFACE ('u', 2, 1, ((#2), (#3, #4, #5)), .UNSPECIFIED., .T., .F., .F.);", 70}},
                  [](QxStepBase const& b) {
                      QxStep_b_spline_surface const* s = b.Get_b_spline_surface();
                      ASSERT_NE(s, nullptr);
                      QxFOIsOkay(s->control_points_list);
                      // The outer size must be right before the two inner lists are touched, or
                      // the indexing would run past the end.
                      ASSERT_EQ(s->control_points_list.size(), 2u);
                      QxFOIsOkay(s->control_points_list[0]);
                      QxFOIsOkay(s->control_points_list[1]);
                      // A row of one reference and a row of three: the closing parenthesis of each
                      // inner list must start a new row, or the four references would end up in
                      // one.
                      EXPECT_EQ(s->control_points_list[0].size(), 1u);
                      EXPECT_EQ(s->control_points_list[1].size(), 3u);
                      EXPECT_EQ(s->u_degree, 2);
                      EXPECT_TRUE(s->u_closed.GetValue());
                      // 70 casts to the general spline surface 67 and on up to 4, but not to 69 or
                      // 73, which are other kinds of spline surface and carry attributes this one
                      // does not have.
                      ExpectCasts(b, {70, 68, 67, 56, 10, 4}, {69, 73});
                  });
}

// Derived attributes of the oriented entities stand as "*" and are written back
// as "*" (a reference) or "()" (a list); values found there are kept.
TEST(QxStepEntityFamilies, OrientedEntitiesTakeStarsForDerivedAttributes)
{
    // The two forms are not equally faithful. ORIENTED_EDGE keeps its stars, but ORIENTED_FACE
    // reads "*" and writes "()", so anyone reading the written file sees an empty list there. The
    // two shell rows show both sides: "*" for the closed one, and a given (#8) that survives for
    // the open one.
    ExpectRecords({
        {"#1=ORIENTED_EDGE('',*,*,#5,.T.);", "#1 = ORIENTED_EDGE ('', *, *, #5, .T.);", 87},
        {"#1=ORIENTED_EDGE('o',#2,#3,#5,.F.);", "#1 = ORIENTED_EDGE ('o', #2, #3, #5, .F.);", 87},
        {"#1=ORIENTED_FACE('',*,#5,.F.);", "#1 = ORIENTED_FACE ('', (), #5, .F.);", 99},
        {"#1=ORIENTED_CLOSED_SHELL('',*,#7,.T.);", "#1 = ORIENTED_CLOSED_SHELL ('', (), #7, .T.);", 107},
        {"#1=ORIENTED_OPEN_SHELL('',(#8),#7,.T.);", "#1 = ORIENTED_OPEN_SHELL ('', (#8), #7, .T.);", 105},
        {"#1=ORIENTED_PATH('',*,#3,.T.);", "#1 = ORIENTED_PATH ('', (), #3, .T.);", 89},
        {"#1=SI_UNIT(*,.MILLI.,.METRE.);", "#1 = SI_UNIT (*, .MILLI., .METRE.);", 155},
    });
}

// Units and measures as parts of complex instances, and the optional attributes
// of person.
TEST(QxStepEntityFamilies, UnitsMeasuresAndPeople)
{
    // Numbers are written in the shortest form with a point, so 1.E-05 becomes 1.E-5 and +1
    // becomes 1. A "*" turns into the zero or the empty list of its type, as in
    // LOCAL_TIME(10,*,*,#3), which is written (10, 0, 0., #3), while "$" survives for optional
    // attributes. A reference given twice, as in (#1,#1), is kept twice.
    ExpectRecords({
        {"#1=(CONVERSION_BASED_UNIT('DEGREE',#2)NAMED_UNIT(#3)PLANE_ANGLE_UNIT());",
         "#1 = (\n   CONVERSION_BASED_UNIT ('DEGREE', #2)\n   NAMED_UNIT (#3)\n   PLANE_ANGLE_UNIT ()\n);", 247},
        {"#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));",
         "#1 = (\n   LENGTH_UNIT ()\n   NAMED_UNIT (*)\n   SI_UNIT ($, .METRE.)\n);", 247},
        {"#1=(LENGTH_MEASURE_WITH_UNIT()MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#2));",
         "#1 = (\n   LENGTH_MEASURE_WITH_UNIT ()\n   MEASURE_WITH_UNIT (LENGTH_MEASURE(25.4), #2)\n);", 247},
        {"#1=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.5),#4);",
         "#1 = PLANE_ANGLE_MEASURE_WITH_UNIT (PLANE_ANGLE_MEASURE(0.5), #4);", 149},
        {"#1=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-05),#2,'DISTANCE_ACCURACY_VALUE','c');",
         "#1 = UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE(1.E-5), #2, 'DISTANCE_ACCURACY_VALUE', 'c');", 151},
        {"#1=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#1,#2,#3))"
         "REPRESENTATION_CONTEXT('ID','3D'));",
         "#1 = (\n   GEOMETRIC_REPRESENTATION_CONTEXT (3)\n   GLOBAL_UNIT_ASSIGNED_CONTEXT ((#1, #2, #3))\n"
         "   REPRESENTATION_CONTEXT ('ID', '3D')\n);",
         247},
        {"#1=GLOBAL_UNIT_ASSIGNED_CONTEXT('ID','3D',(#1,#1));",
         "#1 = GLOBAL_UNIT_ASSIGNED_CONTEXT ('ID', '3D', (#1, #1));", 153},
        {"#1=PERSON('ID7',$,$,$,$,$);", "#1 = PERSON ('ID7', $, $, $, $, $);", 182},
        {"#1=PERSON('ID7','Last','First',('M'),$,*);", "#1 = PERSON ('ID7', 'Last', 'First', ('M'), $, ());", 182},
        {"#1=ORGANIZATION($,'O','');", "#1 = ORGANIZATION ($, 'O', '');", 183},
        {"#1=CC_DESIGN_APPROVAL(#3,*);", "#1 = CC_DESIGN_APPROVAL (#3, ());", 175},
        {"#1=CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#2,#6,(#8));",
         "#1 = CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT (#2, #6, (#8));", 192},
        {"#1=CALENDAR_DATE(2003,7,+1);", "#1 = CALENDAR_DATE (2003, 7, 1);", 179},
        {"#1=LOCAL_TIME(10,*,*,#3);", "#1 = LOCAL_TIME (10, 0, 0., #3);", 177},
        {"#1=COORDINATED_UNIVERSAL_TIME_OFFSET(-1,$,.BEHIND.);",
         "#1 = COORDINATED_UNIVERSAL_TIME_OFFSET (-1, $, .BEHIND.);", 176},
        {"#1=PRODUCT_CATEGORY('part',$);", "#1 = PRODUCT_CATEGORY ('part', $);", 193},
        {"#1=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1','',#2,.NOT_KNOWN.);",
         "#1 = PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE ('1', '', #2, .NOT_KNOWN.);", 163},
    });
    ExpectRecords({{"#1=PERSON('ID7','Last','First',('M','N'),$,*);",
                    "#1 = PERSON ('ID7', 'Last', 'First', ('M', 'N'), $, ());", 182}},
                  [](QxStepBase const& b) {
                      QxStep_person const* person = b.Get_person();
                      ASSERT_NE(person, nullptr);
                      EXPECT_TRUE(person->last_name.present);
                      // "$" and "*" must stay apart in memory: prefix_titles was "$" and is
                      // absent, while suffix_titles was "*" and is present with an empty list.
                      // That flag is what makes the writer put out "$" for one and "()" for the
                      // other.
                      EXPECT_TRUE(person->middle_names.present);
                      QxFOIsOkay(person->middle_names.value);
                      EXPECT_EQ(person->middle_names.value.size(), 2u);
                      EXPECT_FALSE(person->prefix_titles.present);
                      EXPECT_TRUE(person->suffix_titles.present);
                      ExpectCasts(b, {182}, {4, 184});
                  });
}

// Assembly usage, layers and styles.
TEST(QxStepEntityFamilies, AssemblyLayersAndStyles)
{
    // Unset references follow a rule of their own: a "$" where a reference is expected, alone or
    // inside a list, is written as "*", as in (#5,$,#6), DESIGNWORKSPACE and CURVE_STYLE. An unset
    // name or description becomes '', but the last attribute of NEXT_ASSEMBLY_USAGE_OCCURRENCE is
    // optional and keeps its "$". A "*" for the integer in INTEGERVALUEPAIR becomes 0.
    ExpectRecords({
        {"#1=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','n','',#2,#3,$);",
         "#1 = NEXT_ASSEMBLY_USAGE_OCCURRENCE ('1', 'n', '', #2, #3, $);", 207},
        {"#1=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','n',$,#2,#3,'A1');", "#1 = NEXT_ASSEMBLY_USAGE_OCCURRENCE ('1', 'n', '', #2, #3, 'A1');", 207},
        {"#1=PRESENTATION_LAYER_ASSIGNMENT('3','',(#5,$,#6));",
         "#1 = PRESENTATION_LAYER_ASSIGNMENT ('3', '', (#5, *, #6));", 219},
        {"#1=SURFACE_STYLE_USAGE(.BOTH.,#7);", "#1 = SURFACE_STYLE_USAGE (.BOTH., #7);", 215},
        {"#1=SURFACE_STYLE_USAGE($,#7);", "#1 = SURFACE_STYLE_USAGE ($, #7);", 215},
        {"#1=CURVE_STYLE('',#2,POSITIVE_LENGTH_MEASURE(0.5),#3);",
         "#1 = CURVE_STYLE ('', #2, POSITIVE_LENGTH_MEASURE(0.5), #3);", 246},
        {"#1=CURVE_STYLE($,$,#4,*);", "#1 = CURVE_STYLE ('', *, #4, *);", 246},
        {"#1=CURVE_STYLE('',#2,DESCRIPTIVE_MEASURE('thin'),#3);",
         "#1 = CURVE_STYLE ('', #2, DESCRIPTIVE_MEASURE('thin'), #3);", 246},
        {"#1=FILL_AREA_STYLE('',*);", "#1 = FILL_AREA_STYLE ('', ());", 213},
        {"#1=OVER_RIDING_STYLED_ITEM('',(#10),#20,#30);", "#1 = OVER_RIDING_STYLED_ITEM ('', (#10), #20, #30);", 218},
        {"#1=(COLOUR()DRAUGHTING_PRE_DEFINED_COLOUR()PRE_DEFINED_COLOUR()PRE_DEFINED_ITEM('red'));",
         "#1 = (\n   COLOUR ()\n   DRAUGHTING_PRE_DEFINED_COLOUR ()\n   PRE_DEFINED_COLOUR ()\n"
         "   PRE_DEFINED_ITEM ('red')\n);",
         247},
        {"#1=EXTERNALLY_DEFINED_CURVE_FONT(IDENTIFIER('dash'),#2);",
         "#1 = EXTERNALLY_DEFINED_CURVE_FONT (IDENTIFIER('dash'), #2);", 245},
        {"#1=DESIGNWORKSPACE(#2,$);", "#1 = DESIGNWORKSPACE (#2, *);", 240},
        {"#1=INTEGERVALUEPAIR('Distance Units',*);", "#1 = INTEGERVALUEPAIR ('Distance Units', 0);", 238},
        {"#1=MAPPED_ITEM($,#2,#3);", "#1 = MAPPED_ITEM ('', #2, #3);", 237},
        {"#1=(REPRESENTATION_RELATIONSHIP('','',#2,#3)REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#7)"
         "SHAPE_REPRESENTATION_RELATIONSHIP());",
         "#1 = (\n   REPRESENTATION_RELATIONSHIP ('', '', #2, #3)\n"
         "   REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION (#7)\n   SHAPE_REPRESENTATION_RELATIONSHIP ()\n);",
         247},
    });
    ExpectRecords({{"#1=COLOUR_RGB('',1.,0.5,0.);", "#1 = COLOUR_RGB ('', 1., 0.5, 0.);", 211}},
                  [](QxStepBase const& b) {
                      // 211 casts up through 210 to 209. It must not cast to 4, so a colour is
                      // never taken for an item with the shared name.
                      ExpectCasts(b, {211, 210, 209}, {4, 212, 225});
                      EXPECT_EQ(b.Get_colour_rgb()->green, 0.5);
                      // The cast goes up to the base in the type system, and the accessor has to
                      // arrive at the same address at run time.
                      EXPECT_EQ(b.Get_colour(), static_cast<QxStep_colour const*>(b.Get_colour_rgb()));
                  });
    ExpectRecords({{"#1=DRAUGHTING_PRE_DEFINED_COLOUR('green');", "#1 = DRAUGHTING_PRE_DEFINED_COLOUR ('green');", 226}},
                  [](QxStepBase const& b) {
                      ExpectCasts(b, {226, 225, 224, 209}, {210, 4});
                      // Assigning to the base pointer converts from the most derived class to the
                      // one that owns name, three levels up; the next line checks that the
                      // accessor for that level gives the same object.
                      QxStep_pre_defined_item const* item = b.Get_draughting_pre_defined_colour();
                      EXPECT_EQ(b.Get_pre_defined_item(), item);
                      QxFOIsOkay(item->name);
                      EXPECT_TRUE(item->name == "green");
                  });
}

// Records the reader refuses: the instance is skipped with the runtime's message
// and the failing step is reported under the row's source name.
TEST(QxStepEntityFamilies, BadRecordsAreSkippedAndReported)
{
    // The rows cover the ways a record can be malformed: a missing or an extra attribute form, a
    // wrong separator, a keyword or enumeration name in lower case, "$" where a value is required,
    // and numbers of the wrong kind. For an integer attribute 2003.7, 2E3, a lone "-" and
    // 99999999999 are all refused.
    struct BadCase {
        char const* read;
        // Looked for in the captured reports. The opening parenthesis belongs to the text: without
        // it "QxStepAuto" would also match the reports of QxStepAuto2 and QxStepAuto3.
        char const* source;
    } const cases[] = {
        {"#1=TRIMMED_CURVE('',#2,(.5),(#3),.T.,$);", "QxStepAuto("},
        {"#1=TRIMMED_CURVE('',#2,($),(#3),.T.,$);", "QxStepAuto("},
        {"#1=TRIMMED_CURVE('',#2,(parameter_value(1.)),(#3),.T.,$);", "QxStepAuto("},
        {"#1=TRIMMED_CURVE('',#2,(PARAMETER_VALUE 1.),(#3),.T.,$);", "QxStepAuto("},
        {"#1=TRIMMED_CURVE('',#2,(#3;#4),(#3),.T.,$);", "QxStepAuto("},
        {"#1=TRIMMED_CURVE('',#2,(#3),(#4),.U.,$);", "QxStepAuto("},
        {"#1=EDGE_CURVE('e',#2,#3,#4);", "QxStepAuto("},
        {"#1=VERTEX_POINT();", "QxStepAuto("},
        {"#1=ORIENTED_EDGE('',*,*,#5 .T.);", "QxStepAuto("},
        {"#1=B_SPLINE_SURFACE_WITH_KNOTS('s',$,1,((#2)),.UNSPECIFIED.,.F.,.F.,.F.,(1),(1),(0.),(0.),$);",
         "QxStepAuto("},
        {"#1=SUBFACE('',(#2));", "QxStepAuto2("},
        {"#1=BOOLEAN_RESULT('',.union.,#2,#3);", "QxStepAuto2("},
        {"#1=CALENDAR_DATE(2003.7,1,1);", "QxStepAuto2("},
        {"#1=CALENDAR_DATE(2E3,1,1);", "QxStepAuto2("},
        {"#1=CALENDAR_DATE(99999999999,1,1);", "QxStepAuto2("},
        {"#1=CALENDAR_DATE(-,1,1);", "QxStepAuto2("},
        {"#1=CALENDAR_DATE($,1,1);", "QxStepAuto2("},
        {"#1=SI_UNIT(*,.milli.,.METRE.);", "QxStepAuto2("},
        {"#1=SI_UNIT(*,.MILLI.,.FOOT.);", "QxStepAuto2("},
        {"#1=PERSON('ID7',$,$,$,$);", "QxStepAuto2("},
        {"#1=CC_DESIGN_APPROVAL(#3,$);", "QxStepAuto2("},
        {"#1=PRODUCT('p','n','d',(#4;#5));", "QxStepAuto2("},
        {"#1=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','n','',#2,#3);", "QxStepAuto3("},
        {"#1=SURFACE_STYLE_USAGE(*,#7);", "QxStepAuto3("},
        {"#1=SURFACE_STYLE_USAGE(.both.,#7);", "QxStepAuto3("},
        {"#1=CURVE_STYLE('',#2,0.2,#3);", "QxStepAuto3("},
        {"#1=CURVE_STYLE('',#2,LENGTH_MEASURE(0.2),#3);", "QxStepAuto3("},
        {"#1=EXTERNAL_SOURCE('CATIA');", "QxStepAuto3("},
        {"#1=INTEGERVALUEPAIR('k',1.5);", "QxStepAuto3("},
        {"#1=MAPPED_ITEM(#2,#3);", "QxStepAuto3("},
        {"#1=MAPPED_ITEM();", "QxStepAuto3("},
        {"#1=PRESENTATION_LAYER_ASSIGNMENT('3','',#5);", "QxStepAuto3("},
    };
    for (BadCase const& c : cases) {
        SCOPED_TRACE(c.read);
        // Made anew for each row and before the read, so the count and the text below belong to
        // this record alone.
        ReportCapture reports;
        QxStepFile file;
        StepTestLogger logger;
        // A bad record does not fail the file: the read answers 1000. The good #9 behind it shows
        // that the reader finds the start of the next record again, even after a stray ";" inside
        // a list.
        ASSERT_EQ(StepReadText(StepDataFile(std::string(c.read) + "\n#9=DATE(2000);\n"), file, logger), 1000);
        EXPECT_EQ(file.GetEntity(1), nullptr);
        ASSERT_NE(file.GetEntity(9), nullptr);
        // One line in the log for the one bad record; a second would mean that the damage had
        // spilled over into #9.
        ASSERT_EQ(logger.lines.size(), 1u);
        EXPECT_EQ(logger.lines[0], "5:Error reading entity #1, skipped");
        // At least one rather than exactly one, so the test does not depend on how many levels
        // report the same failure.
        EXPECT_GE(reports.Count(1001), 1);
        EXPECT_NE(reports.Text().find(c.source), std::string::npos) << reports.Text();
    }
}

// Direct reads and writes of made objects: what a failing or starred read leaves.
TEST(QxStepEntityFamilies, FailedAndStarredReadsLeaveDefinedValues)
{
    // A reference list keeps the references before a bad separator.
    QxStepBase* made = nullptr;
    ASSERT_EQ(CreateObject(QxStdString("REPRESENTATION"), made), 1000);
    // The text given to StepReadForm starts behind the opening parenthesis and ends with the
    // closing one. With true it holds the inherited attributes as well, here the name ''; the
    // calls with false further down hold just the entity's own.
    EXPECT_EQ(StepReadForm(*made, true, "'',(#3;#4),#5)"), 1001);
    QxStep_representation const* representation = made->Get_representation();
    QxFOIsOkay(representation->items);
    // The list was cut off at the ";", so #3 is in and #4 is not. Code that uses an object after a
    // failed read must expect such a partial list.
    ASSERT_EQ(representation->items.size(), 1u);
    EXPECT_EQ(representation->items[0].number, 3u);
    delete made;

    // A present "*" reads as zero, whatever the optional held before.
    ASSERT_EQ(CreateObject(QxStdString("LOCAL_TIME"), made), 1000);
    // The accessors hand out const pointers. Casting the const away is legal because the object
    // was created non-const, and it is needed to set up values before the read.
    QxStep_local_time* time = const_cast<QxStep_local_time*>(made->Get_local_time());
    // Without these values a read that skipped "*" altogether would pass unnoticed, since the
    // members might have been zero before.
    time->minute_component.value = 7;
    time->second_component.value = 7.5;
    EXPECT_EQ(StepReadForm(*made, true, "10,*,*,#3)"), 1000);
    EXPECT_TRUE(time->minute_component.present);
    EXPECT_EQ(time->minute_component.value, 0);
    EXPECT_TRUE(time->second_component.present);
    EXPECT_EQ(time->second_component.value, 0.0);
    delete made;

    ASSERT_EQ(CreateObject(QxStdString("MEASURE_WITH_UNIT"), made), 1000);
    QxStep_measure_with_unit* measure = const_cast<QxStep_measure_with_unit*>(made->Get_measure_with_unit());
    // The same idea one level deeper: the star stands inside LENGTH_MEASURE(*), so kind must be
    // set to 7 and the old 5.0 replaced by 0.
    measure->value_component.value = 5.0;
    EXPECT_EQ(StepReadForm(*made, true, "LENGTH_MEASURE(*),#2)"), 1000);
    EXPECT_EQ(measure->value_component.kind, 7);
    EXPECT_EQ(measure->value_component.value, 0.0);
    // A code outside its table is a write failure, never an exit.
    measure->value_component.kind = 99;
    std::string text;
    EXPECT_EQ(StepWriteForm(*made, true, text), 1001);
    delete made;

    ASSERT_EQ(CreateObject(QxStdString("SURFACE_STYLE_USAGE"), made), 1000);
    // Code 4 has no name to be written, so the write has to fail with 1001 instead of reading past
    // the table.
    const_cast<QxStep_surface_style_usage*>(made->Get_surface_style_usage())->side.code = 4;
    {
        // The capture is limited to this block, so the text searched holds the report of this
        // write and nothing from the steps before.
        ReportCapture reports;
        EXPECT_EQ(StepWriteForm(*made, true, text), 1001);
        EXPECT_NE(reports.Text().find("QxStepAuto3("), std::string::npos);
    }
    delete made;

    // An appending set doubles on a second read of the same object: the runtime
    // reads every instance once.
    ASSERT_EQ(CreateObject(QxStdString("GEOMETRIC_SET"), made), 1000);
    // The list grows over the three reads: #2 and #3, then #4, and "*" adds nothing but does not
    // clear it either. The result is "(#2, #3, #4)".
    EXPECT_EQ(StepReadForm(*made, false, "(#2,#3))"), 1000);
    EXPECT_EQ(StepReadForm(*made, false, "(#4))"), 1000);
    EXPECT_EQ(StepReadForm(*made, false, "*)"), 1000);
    ASSERT_EQ(StepWriteForm(*made, false, text), 1000);
    EXPECT_EQ(text, "(#2, #3, #4)");
    delete made;
}

// When the instance pool cannot give a wrapper, Make answers 1002, reported,
// deletes the data object it made and leaves the result untouched.
TEST(QxStepEntityFamilies, MakeAnswers1002WhenThePoolIsExhausted)
{
    // With no instance alive the pool holds no block, so the next wrapper needs a
    // new one from the heap.
    ASSERT_EQ(QxNewDeletePool::LiveCount(), 0u);
    // One entity from each of the three groups of classes whose failures are reported as
    // QxStepAuto, QxStepAuto2 and QxStepAuto3, so each group's Make is tried.
    for (char const* keyword : {"EDGE_CURVE", "PERSON", "CURVE_STYLE"}) {
        SCOPED_TRACE(keyword);
        QxStepMakeFunction make = QxStepFactoryKeywordMake(keyword, static_cast<unsigned int>(std::strlen(keyword)));
        ASSERT_NE(make, nullptr);
        // An address that is not null and that Make could not produce. It is just compared and
        // never followed; starting from null would hide a Make that writes null on failure.
        QxStepBase* sentinel = reinterpret_cast<QxStepBase*>(&make);
        QxStepBase* made = sentinel;
        ReportCapture reports;
        // Failures are switched on for the one call and off again before the checks. The capture
        // above and the messages of the checks below may need memory themselves.
        gkos_SetAllocationFailures(-1);
        long status = make(made);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(status, 1002);
        EXPECT_EQ(made, sentinel);
        EXPECT_GE(reports.Count(1002), 1);
        // No wrapper may be left behind by the failed call; this also restores the empty pool that
        // the next keyword depends on.
        EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
    }
}
