/*
 * Checks how the unit, angle and uncertainty references of a representation context turn into a
 * length unit, a scale, an angle factor and a tolerance, and how the unit entities are read and
 * written. Most cases go through UnitFile, which builds a whole STEP text around the lines a case
 * adds; StepReadText parses it into a QxStepFile, and GetContext then follows the references from
 * #100. Parsing and resolving are separate steps, so a file with dangling references still parses
 * with 1000 and shows its trouble in GetContext. The last test leaves files aside and calls
 * ReadShort on prefilled lists.
 */
#include "QxStep.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"
#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small file: #100 is the context; lines is whatever else the case needs.
std::string UnitFile(std::string const& units, std::string const& uncertainty, std::string const& lines)
{
    // units and uncertainty are spliced between parentheses already present, so they are bare
    // lists such as "#1,#6", and an empty string gives an empty list. lines goes in directly
    // before #100, so each record in it must bring its own ";\n". Numbers 1 to 9, 100 and 101 are
    // taken; the cases use 18 to 32 for their own records.
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
           "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
           "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
           "#2=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
           "#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));\n"
           "#4=DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);\n"
           "#5=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925),#2);\n"
           "#6=(CONVERSION_BASED_UNIT('DEGREE',#5)NAMED_UNIT(#4)PLANE_ANGLE_UNIT());\n"
           "#7=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#1);\n"
           "#8=(CONVERSION_BASED_UNIT('INCH',#7)LENGTH_UNIT()NAMED_UNIT(#4));\n"
           "#9=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.001),#1,'distance_accuracy_value','');\n" +
           lines +
           "#100=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" + uncertainty +
           "))GLOBAL_UNIT_ASSIGNED_CONTEXT((" + units + "))REPRESENTATION_CONTEXT('',''));\n"
           "#101=GEOMETRIC_REPRESENTATION_CONTEXT('ID1','3D',3);\nENDSEC;\nEND-ISO-10303-21;\n";
}

// The first four members build the file and name the case; the rest are what GetContext should
// answer. A row with status 1001 has just part of its expected values compared, as the conditions
// in the loop decide.
struct UnitCase {
    char const* what;
    char const* units;
    char const* uncertainty;
    char const* lines;
    long status;
    QxUnits unit;
    // Factor from the file's length unit to unit. An inch is defined as 25.4 of #1, so the row
    // expects QX_MILLIMETERS with 25.4 rather than a unit of its own.
    double scale;
    // Factor from the file's angle unit to degrees: 1 for a degree file, 57.29577951308232 for
    // radians, a thousandth of that for milliradians.
    double angle;
    // The uncertainty number as it stands in the file, not multiplied by scale; 0.00001 is
    // expected where no usable length uncertainty is given.
    double tolerance;
};

} // namespace

TEST(QxStepUnits, ContextsOfAFile)
{
    // Later entries win over earlier ones: "#20,#21,#22" is centi, micro, kilo and ends as
    // QX_KILOMETERS, and "#9,#20,#21" ends at 0.5 because the ratio in #21 is passed over. A
    // reference to an absent entity, such as #77, is skipped with 1000, while an absent unit
    // beneath a conversion, such as #99, gives 1001. The cycle rows would hang or overflow the
    // stack if the chain were followed without an end.
    UnitCase const cases[] = {
        {"mm, degree, 0.001", "#1,#6", "#9", "", 1000, QX_MILLIMETERS, 1.0, 1.0, 0.001},
        {"radian", "#1,#2", "#9", "", 1000, QX_MILLIMETERS, 1.0, 57.29577951308232, 0.001},
        {"inch, tolerance kept in inches", "#8", "#9", "", 1000, QX_MILLIMETERS, 25.4, 1.0, 0.001},
        {"second length unit decides", "#1,#3", "", "", 1000, QX_METERS, 1.0, 1.0, 0.00001},
        {"missing unit skipped", "#77,#1", "#78", "", 1000, QX_MILLIMETERS, 1.0, 1.0, 0.00001},
        {"nano metre: no unit", "#20", "", "#20=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.NANO.,.METRE.));\n", 1000,
         QX_NO_UNITS, 1.0, 1.0, 0.00001},
        {"centi, micro, kilo", "#20,#21,#22", "", "#20=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));\n"
         "#21=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MICRO.,.METRE.));\n"
         "#22=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.KILO.,.METRE.));\n", 1000, QX_KILOMETERS, 1.0, 1.0, 0.00001},
        {"milli radian", "#20", "", "#20=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT(.MILLI.,.RADIAN.));\n", 1000,
         QX_NO_UNITS, 1.0, 0.05729577951308232, 0.00001},
        {"micro radian: 1001", "#20", "", "#20=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT(.MICRO.,.RADIAN.));\n", 1001,
         QX_NO_UNITS, 1.0, 57.29577951308232, 0.00001},
        {"length unit named gram: 1001", "#20", "", "#20=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.GRAM.));\n", 1001,
         QX_NO_UNITS, 1.0, 1.0, 0.00001},
        {"positive length uncertainty accepted", "#1", "#20",
         "#20=UNCERTAINTY_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.02),#1,'','');\n", 1000, QX_MILLIMETERS, 1.0,
         1.0, 0.02},
        {"ratio uncertainty skipped, last length decides", "#1", "#9,#20,#21",
         "#20=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.5),#1,'','');\n"
         "#21=UNCERTAINTY_MEASURE_WITH_UNIT(RATIO_MEASURE(0.7),#1,'','');\n", 1000, QX_MILLIMETERS, 1.0, 1.0, 0.5},
        {"inch over a missing base: 1001", "#20", "",
         "#19=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#99);\n"
         "#20=(CONVERSION_BASED_UNIT('INCH',#19)LENGTH_UNIT()NAMED_UNIT(#4));\n", 1001, QX_NO_UNITS, 1.0, 1.0,
         0.00001},
        {"factor given as a ratio: 1001", "#20", "", "#19=LENGTH_MEASURE_WITH_UNIT(RATIO_MEASURE(25.4),#1);\n"
         "#20=(CONVERSION_BASED_UNIT('INCH',#19)LENGTH_UNIT()NAMED_UNIT(#4));\n", 1001, QX_MILLIMETERS, 1.0, 1.0,
         0.00001},
        // Each unit is defined over the other: the chain never reaches an SI unit.
        {"length unit cycle: 1001", "#20", "", "#19=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),#21);\n"
         "#20=(CONVERSION_BASED_UNIT('A',#19)LENGTH_UNIT()NAMED_UNIT(#4));\n"
         "#18=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(3.),#20);\n"
         "#21=(CONVERSION_BASED_UNIT('B',#18)LENGTH_UNIT()NAMED_UNIT(#4));\n", 1001, QX_NO_UNITS, 1.0, 1.0, 0.00001},
        {"angle unit cycle on itself: 1001", "#20", "", "#19=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(2.),#20);\n"
         "#20=(CONVERSION_BASED_UNIT('A',#19)NAMED_UNIT(#4)PLANE_ANGLE_UNIT());\n", 1001, QX_NO_UNITS, 1.0, 1.0,
         0.00001},
    };
    for (UnitCase const& c : cases) {
        SCOPED_TRACE(c.what);
        QxStepFile file;
        StepTestLogger logger;
        ASSERT_EQ(StepReadText(UnitFile(c.units, c.uncertainty, c.lines), file, logger), 1000);
        // No row expects these starting values, so an output that GetContext leaves unwritten
        // shows up as a mismatch.
        double tolerance = -1, scale = -1, angle = -1;
        QxUnits unit = QX_INCHES;
        EXPECT_EQ(file.GetContext(100, tolerance, unit, scale, angle), c.status);
        // Applies to failing rows whose other columns are all defaults. The micro radian row
        // (angle 57.29577951308232) and the ratio factor row (QX_MILLIMETERS) fail this condition,
        // so their unit is not compared.
        if (c.status != 1000 && c.unit == QX_NO_UNITS && c.scale == 1.0 && c.angle == 1.0)
            EXPECT_EQ(unit, QX_NO_UNITS);
        if (c.status == 1000) {
            EXPECT_EQ(unit, c.unit);
            EXPECT_DOUBLE_EQ(scale, c.scale);
            EXPECT_DOUBLE_EQ(tolerance, c.tolerance);
        }
        // Lets one failing row through: micro radian, where the status is 1001 yet the angle is
        // expected to be the plain radian factor.
        if (c.status == 1000 || c.angle != 1.0)
            EXPECT_DOUBLE_EQ(angle, c.angle);
    }
}

TEST(QxStepUnits, ContextMustBeAPresentComplexInstance)
{
    QxStepFile file;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(UnitFile("#1", "#9", ""), file, logger), 1000);
    // #101 is in the file but as a simple record, not a complex one; 555 is not in the file. Both
    // must give the same answer.
    for (unsigned int number : {101u, 555u}) {
        double tolerance = -1, scale = -1, angle = -1;
        QxUnits unit = QX_INCHES;
        // A failing call still overwrites the four outputs with defaults, so a caller never goes
        // on with the -1 and QX_INCHES set above.
        EXPECT_EQ(file.GetContext(number, tolerance, unit, scale, angle), 1001);
        EXPECT_EQ(unit, QX_NO_UNITS);
        EXPECT_EQ(scale, 1.0);
        EXPECT_EQ(angle, 1.0);
        EXPECT_EQ(tolerance, 0.00001);
    }
    // The degree of 0.0174532925 radian is exactly 1 after the snap.
    double factor = 0;
    // 0.0174532925 times 57.29577951308232 is about 0.9999999989, so without the snap the exact
    // comparison with 1.0 would fail.
    EXPECT_EQ(file.ProcessPlaneAngleUnit(file.GetEntity(6), factor), 1000);
    EXPECT_EQ(factor, 1.0);
}

TEST(QxStepUnits, EntityClassesReadAndWriteTheirForms)
{
    QxStepFile file;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(UnitFile("#1", "#9", "#30=SI_UNIT(*,$,.METRE.);\n#31=LENGTH_UNIT(#7);\n"
                                               "#32=MEASURE_WITH_UNIT(DESCRIPTIVE_MEASURE('x'),#5);\n"),
                           file, logger),
              1000);
    std::string text;
    ASSERT_EQ(StepWriteText(file, text), 1000);
    // The written layout differs from the input: a blank before the parenthesis, a blank after
    // each comma, and the parts of a complex instance on lines indented by three blanks. The
    // search proves that a line is present, not where it stands.
    for (char const* line : {"#4 = DIMENSIONAL_EXPONENTS (0., 0., 0., 0., 0., 0., 0.);",
                             "#9 = UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE(0.001), #1, 'distance_accuracy_value', '');",
                             "#30 = SI_UNIT (*, $, .METRE.);", "#31 = LENGTH_UNIT (#7);",
                             "   CONVERSION_BASED_UNIT ('INCH', #7)", "   NAMED_UNIT (#4)",
                             "   GLOBAL_UNIT_ASSIGNED_CONTEXT ((#1))", "   REPRESENTATION_CONTEXT ('', '')",
                             "#101 = GEOMETRIC_REPRESENTATION_CONTEXT ('ID1', '3D', 3);"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    QxStepBase const* si = file.GetEntity(30);
    ASSERT_NE(si, nullptr);
    // CanSafelyCastToType accepts a supertype, while IsType wants the exact type, so an SI_UNIT
    // passes the first and not the second.
    EXPECT_TRUE(si->CanSafelyCastToType(QxStepType_named_unit));
    EXPECT_FALSE(si->IsType(QxStepType_named_unit));
    // The "*" given for the dimensions is kept as reference number 0.
    EXPECT_EQ(si->Get_named_unit()->dimensions.number, 0u);
    EXPECT_EQ(si->Get_length_unit(), nullptr);
    EXPECT_EQ(file.GetEntity(31)->Get_named_unit()->dimensions.number, 7u);
    EXPECT_TRUE(file.GetEntity(32)->Get_measure_with_unit()->value_component.descriptive == "x");
    QxStep_geometric_representation_context const* gc =
        file.GetEntity(101)->Get_geometric_representation_context();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->coordinate_space_dimension, 3);
    EXPECT_TRUE(gc->context_type == "3D");
    // The supertype accessor must lead to the same object; the derived pointer is converted to the
    // base type before the comparison.
    EXPECT_EQ(file.GetEntity(101)->Get_representation_context(), gc);
}

// The two lists start with the same three references but read differently. Reading "(#1,#2,#3)"
// appends to units, 3 + 3 = 6, and replaces uncertainty, 3. A "*" adds nothing to units and
// empties uncertainty. With "(#1,#2;" the bad separator ends the read with 1001, but the two
// references before it stay, so units holds 5.
TEST(QxStepUnits, AssignedContextListsAppendOrReplace)
{
    struct Case {
        char const* text;
        long status;
        unsigned units;
        unsigned uncertainty;
    } const cases[] = {
        {"(#1,#2,#3)", 1000, 6, 3},
        {"*", 1000, 3, 0},
        {"()", 1000, 3, 0},
        {"$", 1001, 3, 3},
        {"(#1,#2;", 1001, 5, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        QxStep_global_unit_assigned_context units;
        QxStep_global_uncertainty_assigned_context uncertainty;
        units.units.push_back(QxStepPointer(7));
        units.units.push_back(QxStepPointer(8));
        units.units.push_back(QxStepPointer(9));
        uncertainty.uncertainty = units.units;
        ASSERT_EQ(QxFOIsOkay(units.units), 1000);
        ASSERT_EQ(QxFOIsOkay(uncertainty.uncertainty), 1000);
        // Reading moves an input forward, so each list needs an input of its own over the same
        // text.
        QxStepInput a, b;
        std::string text = c.text;
        ASSERT_EQ(a.AttachMemory(text.data(), text.size()), 1000);
        ASSERT_EQ(b.AttachMemory(text.data(), text.size()), 1000);
        EXPECT_EQ(units.ReadShort(a), c.status);
        EXPECT_EQ(uncertainty.ReadShort(b), c.status);
        EXPECT_EQ(units.units.size(), c.units);
        // After a failed read the size of uncertainty is left open; that of units is checked for
        // every row.
        if (c.status == 1000)
            EXPECT_EQ(uncertainty.uncertainty.size(), c.uncertainty);
    }
}
