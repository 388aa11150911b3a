/*
 * Checks that STEP entities survive a read and a write, that unsuitable attribute lists drop just
 * their own instance, and that an object answers type questions through its supertypes. The first
 * test is a table of input text, expected output text and type number, handed to a shared helper.
 * The other two read small data sections into a QxStepFile and look instances up by number.
 * References may name instances that the text never defines, so each case needs just the lines it
 * is about.
 */
#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <string>

// Each generated entity reads its long form (or, in a complex instance, each
// record its short form) and writes it back in the writer's layout.
TEST(QxStepEntities, LongAndShortFormsRoundTrip)
{
    // The written form is normalised, so it need not equal the input. An unset name comes back as
    // '', a * list as (), a $ logical as .F. and a * dimension as 0, while a $ enumeration stays $
    // and a context reference given as $ is written as *. The complex instance is expected as 247,
    // not as the type of one of its records.
    ExpectRecords({
        {"#1=REPRESENTATION('shape',(#10,#11),#20);", "#1 = REPRESENTATION ('shape', (#10, #11), #20);", 0},
        {"#1=REPRESENTATION($,*,$);", "#1 = REPRESENTATION ('', (), *);", 0},
        {"#1=DEFINITIONAL_REPRESENTATION('d',(#4),#5);", "#1 = DEFINITIONAL_REPRESENTATION ('d', (#4), #5);", 1},
        {"#1=PARAMETRIC_REPRESENTATION_CONTEXT('a','b');", "#1 = PARAMETRIC_REPRESENTATION_CONTEXT ('a', 'b');", 3},
        {"#1=REPRESENTATION_ITEM();", "#1 = REPRESENTATION_ITEM ('');", 4},
        {"#1=GEOMETRIC_REPRESENTATION_ITEM('a');", "#1 = GEOMETRIC_REPRESENTATION_ITEM ('a');", 10},
        {"#1=FUNCTIONALLY_DEFINED_TRANSFORMATION('n','d');", "#1 = FUNCTIONALLY_DEFINED_TRANSFORMATION ('n', 'd');",
         5},
        {"#1=GEOMETRIC_REPRESENTATION_CONTEXT('ID1','3D',*);",
         "#1 = GEOMETRIC_REPRESENTATION_CONTEXT ('ID1', '3D', 0);", 9},
        {"#1=CURVE('c');", "#1 = CURVE ('c');", 27},
        {"#1=LINE('l',#2,#3);", "#1 = LINE ('l', #2, #3);", 28},
        {"#1=BOUNDED_CURVE('');", "#1 = BOUNDED_CURVE ('');", 34},
        {"#1=B_SPLINE_CURVE_WITH_KNOTS('k',3,(#2,#3,#4,#5),.UNSPECIFIED.,.F.,.U.,(4,4),(0.,1.),"
         ".PIECEWISE_BEZIER_KNOTS.);",
         "#1 = B_SPLINE_CURVE_WITH_KNOTS ('k', 3, (#2, #3, #4, #5), .UNSPECIFIED., .F., .U., (4, 4), (0., 1.), "
         ".PIECEWISE_BEZIER_KNOTS.);",
         37},
        {"#1=B_SPLINE_CURVE_WITH_KNOTS('',1,*,$,.T.,$,*,*,$);",
         "#1 = B_SPLINE_CURVE_WITH_KNOTS ('', 1, (), $, .T., .F., (), (), $);", 37},
        {"#1=UNIFORM_CURVE('',2,(#2,#3,#4),.POLYLINE_FORM.,.F.,.F.);",
         "#1 = UNIFORM_CURVE ('', 2, (#2, #3, #4), .POLYLINE_FORM., .F., .F.);", 38},
        {"#1=QUASI_UNIFORM_CURVE('',1,(#2,#3),.UNSPECIFIED.,.F.,.F.);",
         "#1 = QUASI_UNIFORM_CURVE ('', 1, (#2, #3), .UNSPECIFIED., .F., .F.);", 39},
        {"#1=BEZIER_CURVE('',1,(#2,#3),.UNSPECIFIED.,.F.,.F.);",
         "#1 = BEZIER_CURVE ('', 1, (#2, #3), .UNSPECIFIED., .F., .F.);", 40},
        {"#1=RATIONAL_B_SPLINE_CURVE('',1,(#2,#3),.UNSPECIFIED.,.F.,.F.,(1.,0.5));",
         "#1 = RATIONAL_B_SPLINE_CURVE ('', 1, (#2, #3), .UNSPECIFIED., .F., .F., (1., 0.5));", 41},
        {"#1=(BOUNDED_CURVE()B_SPLINE_CURVE(1,(#2,#3),.UNSPECIFIED.,.F.,.F.)B_SPLINE_CURVE_WITH_KNOTS((2,2),(0.,1.),"
         ".UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.,2.))"
         "REPRESENTATION_ITEM('r'));",
         "#1 = (\n   BOUNDED_CURVE ()\n   B_SPLINE_CURVE (1, (#2, #3), .UNSPECIFIED., .F., .F.)\n"
         "   B_SPLINE_CURVE_WITH_KNOTS ((2, 2), (0., 1.), .UNSPECIFIED.)\n   CURVE ()\n"
         "   GEOMETRIC_REPRESENTATION_ITEM ()\n   RATIONAL_B_SPLINE_CURVE ((1., 2.))\n"
         "   REPRESENTATION_ITEM ('r')\n);",
         247},
    });
}

TEST(QxStepEntities, RefusedAttributeListsSkipTheInstance)
{
    // Placeholders are not interchangeable: the item list and the dimension count refuse $ here,
    // though both accept * in the table above. The other rows are too few attributes, a list where
    // the name belongs, an enumeration in lower case and one with an unknown value.
    for (char const* line : {"#1=REPRESENTATION('s',$,#2);", "#1=GEOMETRIC_REPRESENTATION_CONTEXT('a','b',$);",
                             "#1=LINE('p1');", "#1=LINE((1.,2.,3.),#2,#3);",
                             "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#2,#3),.unspecified.,.F.,.F.,(2,2),(0.,1.),$);",
                             "#1=BEZIER_CURVE('',1,(#2,#3),.OTHER_FORM.,.F.,.F.);"}) {
        SCOPED_TRACE(line);
        QxStepFile file;
        StepTestLogger logger;
        // The read still returns 1000, because a refused instance is skipped and does not fail the
        // file. #9 follows it to show that the skip stops at the bad instance's own semicolon.
        EXPECT_EQ(StepReadText(StepDataFile(std::string(line) + "\n#9=LINE('',#2,#3);\n"), file, logger), 1000);
        EXPECT_FALSE(file.IsPresent(1));
        EXPECT_TRUE(file.IsPresent(9));
    }
}

TEST(QxStepEntities, TypeTestsAndViewsFollowTheSupertypes)
{
    QxStepFile file;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(StepDataFile("#1=RATIONAL_B_SPLINE_CURVE('w',1,(#2,#3),.UNSPECIFIED.,.F.,.F.,(1.,0.5));\n"
                                    "#2=DEFINITIONAL_REPRESENTATION('d',(#4),#5);\n"),
                           file, logger),
              1000);
    QxStepBase const* curve = file.GetEntity(1);
    // The object's own type, 41, passes as well as its supertypes, up through 34, 27 and 10 to 4,
    // the numbers the table gives for bounded curve, curve, geometric item and representation
    // item.
    for (int t : {41, 36, 34, 27, 10, 4})
        EXPECT_TRUE(curve->CanSafelyCastToType(QxStepBaseTypes(t))) << t;
    // Sibling curve types such as 37 and 38 fail although they share the same supertypes.
    for (int t : {37, 38, 28, 12, 0, 2, 247})
        EXPECT_FALSE(curve->CanSafelyCastToType(QxStepBaseTypes(t))) << t;
    // IsType wants the exact type, so a supertype that passes the cast test fails here.
    EXPECT_FALSE(curve->IsType(QxStepType_b_spline_curve));
    EXPECT_EQ(curve->Get_b_spline_curve_with_knots(), nullptr);
    // Views of types outside the object's ancestry are null, so this one is asserted before it is
    // dereferenced.
    ASSERT_NE(curve->Get_b_spline_curve(), nullptr);
    EXPECT_EQ(curve->Get_b_spline_curve()->degree, 1);
    EXPECT_EQ(curve->Get_b_spline_curve()->control_points_list.size(), 2u);
    EXPECT_TRUE(curve->Get_representation_item()->name == "w");
    // Every part of the object answers for the whole object.
    EXPECT_EQ(curve->Get_curve()->GetType(), QxStepType_rational_b_spline_curve);
    EXPECT_STREQ(curve->Get_representation_item()->GetTypeString(), "rational_b_spline_curve");
    EXPECT_EQ(curve->Get_rational_b_spline_curve()->weights_data.size(), 2u);

    QxStepBase const* representation = file.GetEntity(2);
    EXPECT_TRUE(representation->CanSafelyCastToType(QxStepType_representation));
    EXPECT_EQ(representation->Get_representation()->items.size(), 1u);
    // The reference keeps the number 5 even though the file has no instance #5.
    EXPECT_EQ(representation->Get_representation()->context_of_items.number, 5u);
    EXPECT_EQ(representation->Get_representation_item(), nullptr);

    // An object made from its keyword alone has had no attributes read, so degree and form code
    // start at 0. The caller owns it and deletes it before the pointer is reused.
    QxStepBase* made = nullptr;
    ASSERT_EQ(CreateObject(QxStdString("BEZIER_CURVE"), made), 1000);
    EXPECT_EQ(made->GetType(), QxStepType_bezier_curve);
    EXPECT_EQ(made->Get_b_spline_curve()->degree, 0);
    EXPECT_EQ(made->Get_b_spline_curve()->curve_form.code, 0);
    delete made;
    // Keywords outside the schema stay unknown instances.
    ASSERT_EQ(CreateObject(QxStdString("DERIVED_UNIT"), made), 1000);
    EXPECT_EQ(made->GetType(), QxStepType_unknown);
    delete made;
}
