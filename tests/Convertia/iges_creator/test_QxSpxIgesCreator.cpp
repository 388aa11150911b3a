/*
 * Drives a QxSpxIgesCreator against an in-memory QxIgesFile and then inspects that file: its start
 * lines, global fields, directory entries and parameter records. The Creator fixture has already
 * run Prelude when a test body starts, so the first entity lands at directory number 1 and later
 * ones at 3, 5 and so on; the plain TEST cases build their own objects where they need an earlier
 * state. Prelude fills the global section, the write calls add entities and widen the extent, and
 * Postlude turns that extent into the maximum coordinate. Return codes carry meaning throughout:
 * 1000 is success, while 1001 and 1002 are the refusals expected here.
 */
#include "QxSpxIgesWrite.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/IgesRoundTrip.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

QxStdString S(char const* text)
{
    QxStdString s(text);
    QxFOIsOkay(s);
    return s;
}

std::string Str(QxStdString const& s)
{
    return std::string(s.c_str());
}

// The parameter values of one entity as text: integers and pointers as
// numbers, reals with a trailing 'r', strings quoted, defaults as '-'.
std::string Params(QxIgesFile const& file, unsigned de)
{
    // Index 0 holds the entity type number, so an expected text starts with it, as in "314 50r 50r
    // 50r -", where the last parameter was left to its default.
    QxFreeFormattedData const& record = file.GetParameters(de);
    std::string out;
    for (std::uint32_t i = 0; i < record.Size(); ++i) {
        if (!out.empty())
            out += ' ';
        switch (record.GetTag(i)) {
        case FFDInteger:
            out += std::to_string(record.GetInteger(i));
            break;
        case FFDReal: {
            char buffer[64];
            // The %g format keeps six significant digits and drops trailing zeros, so 10.0 becomes
            // "10r" and 1.5 becomes "1.5r". Differences beyond the sixth digit do not show in
            // these comparisons; tests that care about them read the real value directly.
            std::snprintf(buffer, sizeof buffer, "%gr", record.GetReal(i));
            out += buffer;
            break;
        }
        case FFDString:
            out += '"' + std::string(record.GetString(i)) + '"';
            break;
        default:
            out += '-';
        }
    }
    return out;
}

// The member order matters: the creator is constructed on the file, so the file has to be declared
// first, and it is then also destroyed last.
class Creator : public ::testing::Test {
protected:
    Creator() : creator(file, 0.01) {}
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // half-filled global section.
    void SetUp() override { ASSERT_EQ(1000, creator.Prelude(S("part.igs"))); }

    QxIgesFile file;
    QxSpxIgesCreator creator;
};

} // namespace

TEST(QxSpxIgesCreatorSetUp, ConstructionTouchesNothing)
{
    QxIgesFile file;
    {
        QxSpxIgesCreator creator(file, 0.5);
        EXPECT_EQ(0.5, creator.GetTolerance3D());
        EXPECT_EQ(QxIgesDirectoryEntry(), creator.GetTemplateEntry());
        minmaxbox const& box = creator.GetExtent();
        for (double b : {box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax})
            EXPECT_EQ(0.0, b);
    }
    // These two checks sit after the inner scope on purpose: by now the creator has been destroyed
    // as well, so they cover its destructor along with its constructor.
    EXPECT_EQ(0u, file.GetStartSection().size());
    EXPECT_EQ(0u, file.CountDirectoryEntities());
}

TEST_F(Creator, PreludeFillsStartLineAndGlobals)
{
    ASSERT_EQ(1u, file.GetStartSection().size());
    EXPECT_EQ("", Str(file.GetStartSection()[0]));
    QxIgesGlobalSection const& g = file.GetGlobalSection();
    EXPECT_EQ("part.igs", Str(g.sendingProductId));
    EXPECT_EQ("part.igs", Str(g.fileName));
    EXPECT_EQ("Quorvex Translators", Str(g.nativeSystemId));
    EXPECT_EQ("Quorvex IGES v1.7.0", Str(g.preprocessorVersion));
    EXPECT_EQ(0.01, g.resolution);
    EXPECT_EQ(1, g.unitsFlag);
    EXPECT_EQ("IN", Str(g.unitsName));
    EXPECT_EQ(1u, creator.GetCurrentDE());

    // G19 keeps the tolerance of the moment.
    QxHeaderInfo header;
    // The header changes the tolerance the creator works with, but the resolution was copied into
    // the global section by Prelude and stays at 0.01.
    header.SetGlobalTolerance(0.5);
    ASSERT_EQ(1000, creator.SetHeader(header));
    EXPECT_EQ(0.5, creator.GetTolerance3D());
    EXPECT_EQ(0.01, file.GetGlobalSection().resolution);
}

TEST_F(Creator, StartAndGlobalSectionsAreWrittenByteForByte)
{
    QxIgesGlobalSection& g = file.GetGlobalSection();
    // Both dates are overwritten after Prelude with a fixed text, because a date taken from the
    // clock would make the byte comparison below fail on the next run.
    g.fileDate = S("20260102.030405");
    g.modelDate = S("20260102.030405");
    ASSERT_EQ(1000, creator.SetAuthor(S("A. Author")));
    ASSERT_EQ(1000, creator.SetOrganization(S("Org")));
    ASSERT_EQ(1000, creator.SetUnits(QX_MILLIMETERS));
    ASSERT_EQ(1000, creator.Postlude());
    std::string text;
    ASSERT_EQ(1000, igesroundtrip::Write(file, text));
    // Each record has 72 data columns, a section letter and a sequence number right-aligned in 7
    // columns, 80 characters before the newline. Strings carry their length, as in 8Hpart.igs.
    // Global data is cut at column 72 even inside a value, so "v1.7.0" and "A. Author" continue on
    // the next record. The last record counts 1 start, 3 global, 0 directory and 0 parameter
    // records.
    std::string const expected =
        "                                                                        S      1\n"
        "1H,,1H;,8Hpart.igs,8Hpart.igs,19HQuorvex Translators,19HQuorvex IGES v1.G      1\n"
        "7.0,32,38,6,308,15,,1.,2,2HMM,1,1.,15H20260102.030405,0.01,0.,9HA. AuthoG      2\n"
        "r,3HOrg,11,0,15H20260102.030405;                                        G      3\n"
        "S      1G      3D      0P      0                                        T      1\n";
    EXPECT_EQ(expected, text);
}

TEST_F(Creator, HeaderOperationsStoreTheirTextOrItsErrorState)
{
    // Each row pairs a setter with the global field it should fill, so a setter wired to the wrong
    // field shows up as a mismatch in its own row. A new text operation of the header only needs a
    // row here.
    struct Row {
        long (QxSpxIgesCreator::*set)(QxStdString const&);
        QxStdString QxIgesGlobalSection::*field;
    };
    Row const rows[] = {
        {&QxSpxIgesCreator::SetProductName, &QxIgesGlobalSection::sendingProductId},
        {&QxSpxIgesCreator::SetFileName, &QxIgesGlobalSection::fileName},
        {&QxSpxIgesCreator::SetSoftwareName, &QxIgesGlobalSection::nativeSystemId},
        {&QxSpxIgesCreator::SetPreprocessorName, &QxIgesGlobalSection::preprocessorVersion},
        {&QxSpxIgesCreator::SetAuthor, &QxIgesGlobalSection::author},
        {&QxSpxIgesCreator::SetOrganization, &QxIgesGlobalSection::organization},
    };
    QxStdString broken;
    broken.MarkInError();
    ReportCapture capture;
    for (Row const& row : rows) {
        EXPECT_EQ(1000, (creator.*row.set)(S("text, with; delimiters")));
        EXPECT_EQ("text, with; delimiters", Str(file.GetGlobalSection().*row.field));
        // A string in its error state is answered with 1002 and must not reach the field, which
        // still holds the text of the successful call two lines earlier.
        EXPECT_EQ(1002, (creator.*row.set)(broken));
        EXPECT_EQ("text, with; delimiters", Str(file.GetGlobalSection().*row.field));
    }
}

TEST_F(Creator, UnitsGoThroughTheGlobalSection)
{
    ASSERT_EQ(1000, creator.SetUnits(QX_MILLIMETERS));
    EXPECT_EQ(2, file.GetGlobalSection().unitsFlag);
    EXPECT_EQ("MM", Str(file.GetGlobalSection().unitsName));
    ReportCapture capture;
    // 999 is outside the known units. The flag must stay at the 2 set above; a fall back to the
    // initial inches would give 1.
    EXPECT_EQ(1001, creator.SetUnits(static_cast<QxUnits>(999)));
    EXPECT_EQ(2, file.GetGlobalSection().unitsFlag);
}

TEST_F(Creator, PostludeWithNothingWrittenGivesZero)
{
    ASSERT_EQ(1000, creator.Postlude());
    EXPECT_EQ(0.0, file.GetGlobalSection().maxCoordinate);
}

TEST(QxSpxIgesCreatorColor, StandardColorNumbers)
{
    // Components run from 0 to 100 and may miss 0 or 100 by less than 0.001: 99.9995 still counts
    // as 100 and -0.0009 as 0, while 0.001 and 99.999 do not match. The number 0 means that no
    // standard colour fits.
    struct Row {
        double r, g, b;
        int number;
    } const rows[] = {
        {0, 0, 0, 1},       {100, 0, 0, 2},     {0, 100, 0, 3},    {0, 0, 100, 4},
        {100, 100, 0, 5},   {100, 0, 100, 6},   {0, 100, 100, 7},  {100, 100, 100, 8},
        {0.0005, 99.9995, 0, 3}, {-0.0009, 0, 100.0009, 4},
        {50, 50, 50, 0},    {0.001, 0, 0, 0},   {99.999, 0, 0, 0}, {100, 0, 0.002, 0},
    };
    for (Row const& row : rows) {
        QxSpxColor color(row.r, row.g, row.b);
        // Starting from -7 shows that the function assigns the number itself, also in the rows
        // where the answer is 0.
        int number = -7;
        EXPECT_EQ(1000, CheckForStandardColor(color, number));
        EXPECT_EQ(row.number, number) << row.r << " " << row.g << " " << row.b;
    }
}

TEST_F(Creator, ColorAttributeSetsNumberOrWritesDefinition)
{
    QxIgesDirectoryEntry entry;
    QxSpxColor red(100, 0, 0);
    ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&red, entry));
    // Red is one of the standard colours, so its number goes straight into the entry and no entity
    // is needed.
    EXPECT_EQ(2, entry.colorNumber);
    EXPECT_EQ(0u, file.CountDirectoryEntities());

    QxSpxColor grey(50, 50, 50);
    ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&grey, entry));
    // A negative colour number is a pointer: -1 refers to the definition entity at directory
    // number 1.
    EXPECT_EQ(-1, entry.colorNumber);
    ASSERT_TRUE(file.DataPresent(1));
    QxIgesDirectoryEntry const& def = file.GetDirectory(1);
    EXPECT_EQ(314, def.entityType);
    EXPECT_EQ(0, def.formNumber);
    EXPECT_EQ(0, def.subordinateEntitySwitch);
    EXPECT_EQ(2, def.entityUseFlag);
    EXPECT_EQ("314 50r 50r 50r -", Params(file, 1));
    // An entity occupies two directory lines, so the number after the definition at 1 is 3.
    EXPECT_EQ(3u, creator.GetCurrentDE());
}

TEST_F(Creator, LevelsGoDirectOrThroughADefinitionLevelsProperty)
{
    // One level from 0 to 99999999 fits the entry's own field. Several levels, a level with more
    // than eight digits or a negative one go into a 406 property of form 1, whose parameters are
    // the count and then the levels. An empty list changes nothing.
    struct Row {
        std::vector<long> levels;
        bool property;
        std::string params;
    } const rows[] = {
        {{}, false, ""},
        {{7}, false, ""},
        {{99999999}, false, ""},
        {{7, 9}, true, "406 2 7 9"},
        {{100000000}, true, "406 1 100000000"},
        // A negative level would read back as a pointer in the level field.
        {{-5}, true, "406 1 -5"},
    };
    for (Row const& row : rows) {
        QxStdVector<long> values;
        for (long v : row.levels)
            values.push_back(v);
        ASSERT_EQ(1000, QxFOIsOkay(values));
        QxSpxLevel level;
        ASSERT_EQ(1000, level.SetLevels(values));
        QxIgesDirectoryEntry entry;
        // The preset 42 makes an untouched field visible: the row without levels must leave it as
        // it is.
        entry.level = 42;
        // This is the number a property would take if the row needs one. The first property row
        // finds 1 here and expects the level -1, the next finds 3 and expects -3.
        unsigned const before = creator.GetCurrentDE();
        ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&level, entry));
        if (!row.property) {
            EXPECT_EQ(before, creator.GetCurrentDE());
            EXPECT_EQ(row.levels.empty() ? 42 : row.levels[0], entry.level);
            continue;
        }
        EXPECT_EQ(-static_cast<int>(before), entry.level);
        QxIgesDirectoryEntry const& def = file.GetDirectory(before);
        EXPECT_EQ(406, def.entityType);
        EXPECT_EQ(1, def.formNumber);
        EXPECT_EQ(row.params, Params(file, before));
    }
}

TEST_F(Creator, LineWeightNumbersAndGradations)
{
    // The rows share one creator and depend on their order, because the gradations only grow: 1,
    // then 250, then still 250 for the thinner 0.1, and finally the limit. With 250 gradations
    // over a width of 0.25 one step is 0.001, which makes 0.1 the number 100. Weights that would
    // give less than 1, and NaN, are held at 1.
    struct Row {
        double weight;
        unsigned number;
        std::int32_t gradations;
        double width;
    } const rows[] = {
        // The first weight sets G17 to G16 / 1000 even where G16 stays: with
        // the default G17 of 1.0 the number 1 would read back as 1.0.
        {0.0004, 1, 1, 0.001},
        {0.25, 250, 250, 0.25},
        {0.1, 100, 250, 0.25},
        {-3.0, 1, 250, 0.25},
        {std::numeric_limits<double>::quiet_NaN(), 1, 250, 0.25},
        // Beyond the field's 8 digits (and beyond 32 bits) the number is held.
        {1e12, 99999999, 99999999, 99999.999},
        {std::numeric_limits<double>::infinity(), 99999999, 99999999, 99999.999},
    };
    for (Row const& row : rows) {
        QxSpxLineWeight weight;
        weight.SetLineWeight(row.weight);
        QxIgesDirectoryEntry entry;
        ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&weight, entry));
        EXPECT_EQ(static_cast<std::int32_t>(row.number), entry.lineWeightNumber) << row.weight;
        EXPECT_EQ(row.gradations, file.GetGlobalSection().lineWeightGradations) << row.weight;
        EXPECT_DOUBLE_EQ(row.width, file.GetGlobalSection().maxLineWidth) << row.weight;
        QxStdString line1, line2;
        // Building the two directory lines proves that the number fits its columns, which matters
        // most for the 1e12 and infinity rows.
        EXPECT_EQ(1000, entry.CreateStrings(line1, line2));
    }
    EXPECT_EQ(0u, file.CountDirectoryEntities());
}

TEST_F(Creator, FontsLabelsAndBlankingFitTheirFields)
{
    // The patterns 1 to 5 pass unchanged and 6 becomes 0. Numbers too long for the field are held
    // at eight digits, or at seven when negative, since the minus sign takes a column too.
    struct Row {
        long font;
        std::int32_t written;
    } const fonts[] = {{1, 1}, {5, 5}, {6, 0}, {0, 0}, {123456789, 99999999}, {-123456789, -9999999}};
    for (auto const& row : fonts) {
        QxSpxLineFont font;
        font.SetLineFont(row.font);
        QxIgesDirectoryEntry entry;
        ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&font, entry));
        EXPECT_EQ(row.written, entry.lineFontPattern) << row.font;
    }

    // A chain: the later label wins; over-long texts and numbers are cut to
    // what the 8 columns hold, so the entry can still be written.
    QxSpxLabel* first = new QxSpxLabel;
    ASSERT_EQ(1000, first->SetLabel(S("SHORT"), 3));
    QxSpxLabel* second = new QxSpxLabel;
    ASSERT_EQ(1000, second->SetLabel(S("ABCDEFGHIJKL"), 1234567890));
    QxSpxBlankedProperty* blanked = new QxSpxBlankedProperty;
    QxSpxPoint holder(0, 0, 0);
    holder.AddAttribute(first);
    holder.AddAttribute(second);
    holder.AddAttribute(blanked);
    QxIgesDirectoryEntry entry;
    ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&holder, entry));
    EXPECT_EQ("ABCDEFGH", Str(entry.entityLabel));
    EXPECT_EQ(99999999, entry.entitySubscriptNumber);
    EXPECT_EQ(1, entry.blankStatus);
    QxStdString line1, line2;
    ASSERT_EQ(1000, entry.CreateStrings(line1, line2));
    // The label fills columns 57 to 64 of the second directory line and the subscript 65 to 72.
    // Starting at offset 55 includes the blank column before the label, so a label spilling to the
    // left would be noticed.
    EXPECT_EQ(" ABCDEFGH99999999", Str(line2).substr(55));

    QxSpxLabel exact;
    ASSERT_EQ(1000, exact.SetLabel(S("EIGHTCHR"), 7));
    // The entry is reused and still holds the cut label and the held subscript. A label of exactly
    // eight characters must replace it whole, not shortened by one.
    ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&exact, entry));
    EXPECT_EQ("EIGHTCHR", Str(entry.entityLabel));
    EXPECT_EQ(7, entry.entitySubscriptNumber);
}

TEST_F(Creator, TransformAttributeWritesA124)
{
    double const orientation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    double const position[3] = {10, 20, 30};
    QxSpxTransformProperty transform(orientation, position);
    QxIgesDirectoryEntry entry;
    ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&transform, entry));
    EXPECT_EQ(1, entry.transformationMatrix);
    EXPECT_EQ(124, file.GetDirectory(1).entityType);
    EXPECT_EQ(0, file.GetDirectory(1).subordinateEntitySwitch);
    // The twelve numbers go row by row, each matrix row followed by its component of the position:
    // 0 -1 0 with 10, then 1 0 0 with 20, then 0 0 1 with 30.
    EXPECT_EQ("124 0r -1r 0r 10r 1r 0r 0r 20r 0r 0r 1r 30r", Params(file, 1));
}

TEST_F(Creator, PropertiesAreWrittenBeforeAndListedAfterTheParameters)
{
    QxSpxPoint holder(0, 0, 0);
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName(S("Bolt")));
    QxSpxCommentProperty* comment = new QxSpxCommentProperty;
    ASSERT_EQ(1000, comment->SetComment(S("made here")));
    QxSpxColor* color = new QxSpxColor(0, 0, 100);
    QxSpxDoublesProperty* doubles = new QxSpxDoublesProperty;
    QxStdVector<double> values;
    values.push_back(1.5);
    values.push_back(-2.0);
    ASSERT_EQ(1000, QxFOIsOkay(values));
    // The 5001 given with the values ends up as the form number of the 406, not among its
    // parameters.
    ASSERT_EQ(1000, doubles->SetDoubles(5001, values));
    QxSpxFaceNumberProperty* face = new QxSpxFaceNumberProperty;
    ASSERT_EQ(1000, face->SetFaceNumber(17));
    holder.AddAttribute(name);
    holder.AddAttribute(color);
    holder.AddAttribute(comment);
    holder.AddAttribute(doubles);
    holder.AddAttribute(face);

    // The entity takes the DE number that follows its properties.
    unsigned de = 0;
    unsigned next = 0;
    {
        // The aid is built while next is still 0, yet the entity comes out at 9, so the aid
        // follows the variable and does not keep its first value. The variable therefore has to
        // outlive the aid.
        QxIgesWritingAid aid(file, creator.GetTemplateEntry(), 116, 0, 0, 0, next);
        ASSERT_EQ(1000, creator.WriteDirectoryAttributes(&holder, aid.GetDirectory()));
        ASSERT_EQ(1000, aid.AddInteger(116));
        ASSERT_EQ(1000, creator.WritePropertyAttributes(&holder, aid));
        // This has to follow WritePropertyAttributes. The four properties take the numbers 1, 3, 5
        // and 7, and only then does the creator's current number name the free place 9; reading it
        // earlier would put the entity on top of a property.
        next = creator.GetCurrentDE();
        ASSERT_EQ(1000, aid.WriteData(de));
    }
    EXPECT_EQ(9u, de);
    EXPECT_EQ(4, file.GetDirectory(de).colorNumber);
    // After the type come the two trailing lists: 0 associativities, then 4 properties with their
    // pointers in the order they were attached. The colour is missing from the list because it
    // went into the directory entry.
    EXPECT_EQ("116 0 4 1 3 5 7", Params(file, de));
    EXPECT_EQ(15, file.GetDirectory(1).formNumber);
    EXPECT_EQ("406 1 \"Bolt\"", Params(file, 1));
    EXPECT_EQ(7222, file.GetDirectory(3).formNumber);
    EXPECT_EQ("406 1 \"made here\"", Params(file, 3));
    EXPECT_EQ(5001, file.GetDirectory(5).formNumber);
    EXPECT_EQ("406 2 1.5r -2r", Params(file, 5));
    EXPECT_EQ(7223, file.GetDirectory(7).formNumber);
    EXPECT_EQ("406 1 17", Params(file, 7));

    // No property attributes: nothing is appended.
    QxSpxPoint bare(0, 0, 0);
    QxIgesWritingAid aid(file, creator.GetTemplateEntry(), 116, 0, 0, 0, next);
    ASSERT_EQ(1000, aid.AddInteger(116));
    ASSERT_EQ(1000, creator.WritePropertyAttributes(&bare, aid));
    ASSERT_EQ(1000, aid.WriteData(de));
    // Not even two zero counts are appended when there is nothing to list.
    EXPECT_EQ("116", Params(file, de));
}

TEST_F(Creator, FaceNumberBeyond32BitsIsRefused)
{
    // Where long has 32 bits the value below cannot be stored in a face number, so there is
    // nothing to refuse and the test is skipped.
    if (sizeof(long) <= 4)
        GTEST_SKIP();
    QxSpxFaceNumberProperty face;
    ASSERT_EQ(1000, face.SetFaceNumber(5000000000L));
    unsigned de = 0;
    ReportCapture capture;
    EXPECT_EQ(1001, creator.WriteFaceNumberProperty(face, de));
    // The refusal comes before anything is added, so no half-written property is left in the file.
    EXPECT_EQ(0u, file.CountDirectoryEntities());
}

TEST_F(Creator, LevelAndColorSettingsReachEveryLaterEntity)
{
    creator.SetLevel(12);
    creator.SetColor(3);
    // Numbering can be moved ahead: the next entity takes 41 although nothing exists below it.
    creator.SetCurrentDE(41);
    QxSpxNameProperty name;
    ASSERT_EQ(1000, name.SetName(S("n")));
    unsigned de = 0;
    ASSERT_EQ(1000, creator.WriteNameProperty(name, de));
    EXPECT_EQ(41u, de);
    EXPECT_EQ(12, file.GetDirectory(41).level);
    EXPECT_EQ(3, file.GetDirectory(41).colorNumber);

    // Values beyond the 8 columns are held so every later entry stays writable.
    creator.SetLevel(1000000000);
    creator.SetColor(-1000000000);
    EXPECT_EQ(99999999, creator.GetTemplateEntry().level);
    EXPECT_EQ(-9999999, creator.GetTemplateEntry().colorNumber);
    ASSERT_EQ(1000, creator.WriteNameProperty(name, de));
    std::string text;
    // Writing the whole file shows that entries made from the held values still fit their columns,
    // and that a directory beginning at 41 is accepted.
    EXPECT_EQ(1000, igesroundtrip::Write(file, text));
}

TEST(QxSpxIgesCreatorHelpers, CurveClosedWhenEndsAreCloserThanTheTolerance)
{
    QxSpxStraight open(0, 0, 0, 1, 0, 0);
    // The opposite of the expected answer is preset, so the first call has to assign false itself.
    // The ends are exactly 1 apart, which puts the first tolerance on the boundary.
    bool closed = true;
    EXPECT_EQ(1000, IsCurveClosed(&open, 1.0, closed));
    EXPECT_FALSE(closed) << "the distance must be strictly smaller";
    EXPECT_EQ(1000, IsCurveClosed(&open, 1.0000001, closed));
    EXPECT_TRUE(closed);
}

TEST(QxSpxIgesCreatorHelpers, AnalyticSurfaces)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(neutral_test::P(0, 0, 0), neutral_test::P(0, 0, 1)));
    // Inversion is looked through: an inverted surface is judged by its base. A swapped surface is
    // not analytic even over a plane, and inverting it does not change that. A trimmed surface is
    // judged by the surface it trims.
    EXPECT_TRUE(IsAnalyticSurface(&plane));
    QxStdAutoPtr<QxSpxSurface> inverted;
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(&plane, inverted));
    EXPECT_TRUE(IsAnalyticSurface(inverted.get()));
    QxSpxSwappedSurface swapped;
    ASSERT_EQ(1000, swapped.SetBaseSurface(&plane));
    EXPECT_FALSE(IsAnalyticSurface(&swapped));
    QxStdAutoPtr<QxSpxSurface> invertedSwapped;
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(&swapped, invertedSwapped));
    EXPECT_FALSE(IsAnalyticSurface(invertedSwapped.get()));

    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, plane.MakeCopy(copy));
    QxSpxTrimmedSurface trimmed(copy, true);
    EXPECT_TRUE(IsAnalyticTrimmedSurface(&trimmed));
}

TEST(QxSpxIgesCreatorHelpers, TemporaryValuePutsTheFlagBack)
{
    bool flag = false;
    {
        // The value is taken at construction and put back at the end of the scope, whatever was
        // assigned in between. Both directions are tried, so a guard that simply resets to false
        // would fail the second block.
        TemporaryValue keep(flag);
        flag = true;
    }
    EXPECT_FALSE(flag);
    flag = true;
    {
        TemporaryValue keep(flag);
        flag = false;
    }
    EXPECT_TRUE(flag);
    EXPECT_DOUBLE_EQ(180.0, QxRadiansToDegrees(3.141592653589793));
    double a = 1.0, b = 1.0;
    // Comparing addresses is the only way to tell equal arguments apart. std::max returns the
    // first on a tie, so the two are not interchangeable where the reference itself matters.
    EXPECT_EQ(&b, &QxStdMax(a, b)) << "the second on a tie";
}

TEST_F(Creator, PostludeScalesTheLargestBoundOfWhatWasWritten)
{
    point p = neutral_test::P(3, -12, 4);
    ASSERT_EQ(1000, creator.WritePoint(&p));
    ASSERT_EQ(1000, creator.Postlude());
    // The bound largest in magnitude counts, whatever its sign: 12 from the y of -12, and a tenth
    // more gives 13.2.
    EXPECT_DOUBLE_EQ(13.2, file.GetGlobalSection().maxCoordinate);
    minmaxbox const& box = creator.GetExtent();
    EXPECT_EQ(-12.0, box.ymin);
    EXPECT_EQ(0.0, box.ymax) << "the extent starts at the origin";
}

TEST_F(Creator, StandardOptionsReachTheCurveSettings)
{
    QxSpxStraight line(0, 0, 0, 1, 1, 0);
    ASSERT_EQ(1000, creator.WriteCurve(&line));
    EXPECT_EQ(110, file.GetDirectory(1).entityType);

    // The options are applied between two writes to the same creator. The same line comes out as a
    // 110 before and as a 126 spline curve afterwards, so the setting takes effect on the next
    // write and leaves earlier entities alone.
    QxExportOptions options;
    options.analyticCurves.Set(false);
    creator.SetStandardOptions(options);
    ASSERT_EQ(1000, creator.WriteCurve(&line));
    EXPECT_EQ(126, file.GetDirectory(3).entityType);
}

TEST(QxSpxIgesCreatorLifetime, WrittenAssembliesLiveUntilTheCreatorGoes)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 2, 3)));
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(assembly);
    QxIgesFile file;
    {
        QxSpxIgesCreator creator(file, 0.01);
        ASSERT_EQ(1000, creator.Prelude(S("asm.igs")));
        ASSERT_EQ(1000, creator.WriteAssemblyInstance(instance));
        ASSERT_EQ(1000, creator.WriteAssemblyInstance(instance));
        // The two references are the instance's own and one held by the creator, which does not
        // take another for the second write.
        EXPECT_EQ(2, assembly->GetInstanceCount()) << "one reference however often it is written";
        // The instance may go while the creator still lives; the remaining reference keeps the
        // assembly valid. Past the end of this scope the assembly pointer must not be used any
        // more.
        delete instance;
        EXPECT_EQ(1, assembly->GetInstanceCount());
    }
    // The creator gave back the last reference and deleted the assembly (the
    // sanitizer build reports it otherwise).
    EXPECT_EQ(4u, file.CountDirectoryEntities()) << "116, 308 and two 408";
}

TEST(QxSpxIgesCreatorSetUp, PreludeStopsAtTheFirstFailingStep)
{
    QxIgesFile file;
    QxSpxIgesCreator creator(file, 0.01);
    // The 7 acts as a marker: a completed Prelude would have set the current number back to 1, as
    // the fixture's tests show.
    creator.SetCurrentDE(7);
    QxStdString broken;
    broken.MarkInError();
    ReportCapture capture;
    EXPECT_EQ(1002, creator.Prelude(broken));
    // The start line is added before the file name is looked at, so it remains after the failure.
    // The steps behind the name, the native system name and the directory number, must be
    // untouched.
    EXPECT_EQ(1u, file.GetStartSection().size());
    EXPECT_EQ("Quorvex IGES Translator", Str(file.GetGlobalSection().nativeSystemId)) << "G5 not reached";
    EXPECT_EQ(7u, creator.GetCurrentDE());
}
