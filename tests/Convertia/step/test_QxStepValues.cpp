/*
 * Checks the small building blocks of the STEP reader and writer: enumerations, selects,
 * optionals, logicals, part lookup in complex instances and identifiers. ReadFrom and WriteOut
 * carry the value tests, each running a value through a fresh input or output over memory, so a
 * test can compare the text written with the text read. Another test runs the generator again and
 * compares its result with the sources in the tree, and one checks two numeric helpers.
 */
#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Gives back the status of Read and leaves in value whatever the read put there, even after a
// failure. Text after the value is not looked at, so "0.5," reads as 0.5.
template <class T>
long ReadFrom(std::string const& text, T& value)
{
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    return value.Read(in);
}

template <class T>
std::string WriteOut(T const& value, long expected = 1000)
{
    StepTestSink sink;
    {
        // out ends with this block, so its destructor has run before sink.text is returned, and
        // sink, declared outside, outlives it.
        QxStepOutput out;
        out.AttachOutput(sink);
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a string, hence EXPECT.
        EXPECT_EQ(value.Write(out), expected);
    }
    return sink.text;
}

} // namespace

// Names are matched with their case and need both dots. "$" is accepted as code 0 and written back
// as "$", while "*" is refused.
TEST(QxStepValues, Enumerations)
{
    struct Case {
        char const* input;
        long status;
        int code;
        char const* written;
    } const cases[] = {
        {".UNSPECIFIED.", 1000, 2, ".UNSPECIFIED."}, {".unspecified.", 1001, 0, nullptr},
        {"..", 1001, 0, nullptr},                    {"$", 1000, 0, "$"},
        {"*", 1001, 0, nullptr},                     {".PIECEWISE_BEZIER_KNOTS.", 1000, 4, ".PIECEWISE_BEZIER_KNOTS."},
        {"UNSPECIFIED", 1001, 0, nullptr},
    };
    for (Case const& c : cases) {
        QxStepEnum_knot_type knot;
        EXPECT_EQ(ReadFrom(c.input, knot), c.status) << c.input;
        // Failing rows hold a null written, which must not reach the string comparison below.
        if (c.status != 1000)
            continue;
        EXPECT_EQ(knot.code, c.code) << c.input;
        EXPECT_EQ(WriteOut(knot), c.written);
    }
    QxStepEnum_si_prefix prefix;
    ASSERT_EQ(ReadFrom(".MILLI.", prefix), 1000);
    EXPECT_EQ(prefix.code, 12);
    QxStepEnum_si_unit_name unit;
    ASSERT_EQ(ReadFrom(".METRE.", unit), 1000);
    EXPECT_EQ(unit.code, 26);
    ASSERT_EQ(ReadFrom(".RADIAN.", unit), 1000);
    EXPECT_EQ(unit.code, 24);
    // A code without a name must fail on writing and put out no text at all.
    unit.code = 29;
    EXPECT_EQ(WriteOut(unit, 1001), "");
}

TEST(QxStepValues, SelectsAndOptionals)
{
    QxStepSelect_trimming_select trim;
    // A bare number becomes kind 2 and is written with its keyword, so "0.5" comes back as
    // "PARAMETER_VALUE(0.5)"; a reference becomes kind 1 and is written unchanged.
    ASSERT_EQ(ReadFrom("0.5,", trim), 1000);
    EXPECT_EQ(trim.kind, 2);
    EXPECT_EQ(trim.parameter_value, 0.5);
    EXPECT_EQ(WriteOut(trim), "PARAMETER_VALUE(0.5)");
    QxStepSelect_trimming_select ref;
    ASSERT_EQ(ReadFrom("#12,", ref), 1000);
    EXPECT_EQ(ref.kind, 1);
    EXPECT_EQ(ref.point_reference.number, 12u);
    EXPECT_EQ(WriteOut(ref), "#12");
    QxStepSelect_measure_value measure;
    ASSERT_EQ(ReadFrom("LENGTH_MEASURE(25.4)", measure), 1000);
    EXPECT_EQ(measure.kind, 7);
    EXPECT_EQ(WriteOut(measure), "LENGTH_MEASURE(25.4)");
    // The keyword written follows kind alone: with kind 4 the same object becomes a COUNT_MEASURE,
    // and 3 is written as the real "3.".
    measure.kind = 4;
    measure.value = 3;
    EXPECT_EQ(WriteOut(measure), "COUNT_MEASURE(3.)");
    QxStepSelect_measure_value lower;
    EXPECT_EQ(ReadFrom("length_measure(1.)", lower), 1001);
    QxStepSelect_measure_value other;
    EXPECT_EQ(ReadFrom("WIDTH_MEASURE(1.)", other), 1001);
    QxStepSelect_size_select size;
    size.kind = 1;
    EXPECT_EQ(WriteOut(size), "*");
    ASSERT_EQ(ReadFrom("DESCRIPTIVE_MEASURE('thin')", size), 1000);
    EXPECT_EQ(WriteOut(size), "DESCRIPTIVE_MEASURE('thin')");
    QxStepSelect_reversible_topology topology;
    ASSERT_EQ(ReadFrom("LIST_OF_REVERSIBLE_TOPOLOGY_ITEM((#1,#2))", topology), 1000);
    EXPECT_EQ(WriteOut(topology), "LIST_OF_REVERSIBLE_TOPOLOGY_ITEM((#1, #2))");
    QxStepSelect_source_item none;
    EXPECT_EQ(WriteOut(none, 1001), "");

    QxStepOptional<QxStepPointer> pointer;
    EXPECT_EQ(WriteOut(pointer), "$");
    // A "*" counts as present, unlike "$", and is written back as "*".
    ASSERT_EQ(ReadFrom("*", pointer), 1000);
    EXPECT_TRUE(pointer.present);
    EXPECT_EQ(WriteOut(pointer), "*");
    QxStepOptional2<QxStepEnum_si_prefix> optionalPrefix;
    // The flag alone makes no text: a present optional whose prefix was never set is still written
    // as "$".
    optionalPrefix.present = true;
    EXPECT_EQ(WriteOut(optionalPrefix), "$");
    QxStepOptional<double> real;
    ASSERT_EQ(ReadFrom("$", real), 1000);
    EXPECT_FALSE(real.present);
    QxStepOptional<QxStdString> text;
    EXPECT_EQ(ReadFrom("'abc", text), 1001);
    // present is already set when the unterminated string fails, so a caller has to look at the
    // status, not at the flag.
    EXPECT_TRUE(text.present);

    QxStepLogical logical;
    QxStepInput in;
    // One input is read four times; each read goes on where the last one stopped and passes the
    // blanks between. "$" is accepted and gives false, ".X." is refused.
    std::string input = ".U. .T. $ .X.";
    in.AttachMemory(input.data(), input.size());
    ASSERT_EQ(in.Read(logical), 1000);
    EXPECT_TRUE(logical.IsUnknown());
    ASSERT_EQ(in.Read(logical), 1000);
    EXPECT_TRUE(logical.GetValue());
    ASSERT_EQ(in.Read(logical), 1000);
    EXPECT_FALSE(logical.GetValue());
    EXPECT_EQ(in.Read(logical), 1001);
}

TEST(QxStepValues, ComplexInstanceViews)
{
    QxStepMulti multi;
    QxStdVector<QxStepBase*> pieces;
    QxStepBase* piece = nullptr;
    ASSERT_EQ(QxStepBase_file_description::Make(piece), 1000);
    pieces.push_back(piece);
    ASSERT_EQ(QxStepBase_file_schema::Make(piece), 1000);
    pieces.push_back(piece);
    QxFOIsOkay(pieces);
    ASSERT_EQ(multi.SetEntities(pieces), 1000);
    QxStepBase const* found = nullptr;
    EXPECT_EQ(ExtractClassInfo(&multi, QxStepType_file_schema, found), 1000);
    // The lookup must hand back the very part given to SetEntities, not a copy.
    EXPECT_EQ(found, pieces[1]);
    EXPECT_TRUE(IsClassInfoPresent(&multi, QxStepType_file_description));
    EXPECT_FALSE(IsClassInfoPresent(&multi, QxStepType_file_name));
    // Cleared first, so the null check below shows that a failed lookup does not set a pointer.
    found = nullptr;
    EXPECT_EQ(ExtractClassInfo(&multi, QxStepType_file_name, found), 1001);
    EXPECT_EQ(found, nullptr);
    // The lookup works on the parts, so asking for the complex type itself finds nothing.
    EXPECT_EQ(ExtractClassInfo(&multi, QxStepType_complex, found), 1001);
}

TEST(QxStepValues, GeneratedFilesMatchTheTable)
{
    std::string root = GK_SOURCE_ROOT;
    // The generator gets a directory tree of its own with a copy of the entity table, so the run
    // cannot overwrite the sources it is compared with.
    std::string out = testing::TempDir() + "/qxstep_gen";
    std::string command = "mkdir -p " + out + "/Convertia/inc " + out + "/Convertia/src " + out +
                          "/Convertia/schema && cp " + root + "/Convertia/schema/qxstep_entities.txt " + out +
                          "/Convertia/schema/ && python3 " + root + "/tools/gen_qxstep.py " + out;
    if (std::system("python3 -c 0 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (char const* file :
         {"Convertia/inc/QxStepAuto3.h", "Convertia/src/QxStepAuto3.cpp", "Convertia/inc/QxStepAuto2.h",
          "Convertia/src/QxStepAuto2Internal.h", "Convertia/src/QxStepAuto2Geometry.cpp",
          "Convertia/src/QxStepAuto2Topology.cpp", "Convertia/src/QxStepAuto2Product.cpp",
          "Convertia/src/QxStepAuto2Presentation.cpp"}) {
        std::ifstream a(root + "/" + file), b(out + "/" + file);
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        // Two files that cannot be opened would give equal empty strings and pass the comparison
        // below.
        EXPECT_FALSE(sa.str().empty()) << file;
        EXPECT_EQ(sa.str(), sb.str()) << file;
    }
}

#include "QxKalyxSpxObject.h"

// After 1 at n = 0, each run from n = 2^k to 2^(k+1) - 1 gives the odd multiples of 1/2^(k+1) in
// rising order. For n = 5, k is 2 and the place in the run is 1, which gives 3/8; n = 128 starts
// the run of 1/256. These fractions are exact in binary, so plain equality is enough.
TEST(QxKalyxSpxObject, DyadicSequenceAndEndPairs)
{
    double const expected[] = {1, 0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875, 0.0625};
    for (unsigned int n = 0; n < 9; ++n)
        EXPECT_EQ(QxDoubleSequence(n), expected[n]) << n;
    EXPECT_EQ(QxDoubleSequence(15), 15.0 / 16.0);
    EXPECT_EQ(QxDoubleSequence(128), 1.0 / 256.0);
    // The pair must lie at the same end: both near 0 or both near 1, where a gap of 1e-7 still
    // counts as near.
    EXPECT_TRUE(IsZeroAndZeroOrOneAndOne(0, 1e-7));
    EXPECT_TRUE(IsZeroAndZeroOrOneAndOne(1, 1 - 1e-7));
    EXPECT_FALSE(IsZeroAndZeroOrOneAndOne(0, 1));
}

TEST(QxStepValues, IdentifierMakesAFreshOne)
{
    QxStepIdentifier id(57);
    EXPECT_EQ(id.GetConcreteType(), 3);
    EXPECT_EQ(id.GetDE(), 57u);
    QxAbstractIdentifier* made = nullptr;
    // The new identifier has the same concrete type but not the number: 57 is not carried over,
    // and the fresh one starts at 0. The caller owns it and deletes it.
    ASSERT_EQ(id.MakeSameType(made), 1000);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetConcreteType(), 3);
    EXPECT_EQ(static_cast<QxStepIdentifier*>(made)->GetDE(), 0u);
    delete made;
}
