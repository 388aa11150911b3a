/*
 * Runs the STEP reader and writer over a directory of sample files. The first test counts the
 * keywords in the raw text without using the reader, takes out the records the reader logged as
 * refused and compares the rest with the model. It then writes, reads and writes again, and the
 * two written texts must agree. The second test gathers the keywords that were read as unknown and
 * holds them against a fixed list. Both tests take their paths from one directory scan and are
 * skipped when it finds nothing.
 */
#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> StepFiles()
{
    std::vector<std::string> files;
    std::string dir = std::string(GK_CORPUS_DIR) + "/step";
    // A directory that cannot be opened leaves the list empty, which the tests turn into a skip,
    // not a failure.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            // The length test also protects the subtractions. For a name of four characters,
            // size() - 5 would wrap round to npos, equal the failed search for ".step" and let the
            // name through.
            if (lower.size() > 4 && (lower.rfind(".stp") == lower.size() - 4 || lower.rfind(".step") == lower.size() - 5))
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir gives no fixed order, so sorting keeps the runs and their messages repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// An independent count of "#n = KEYWORD" per keyword in the data section, with
// comments and strings stripped; complex instances counted under "(complex)".
std::map<std::string, int> CountKeywords(std::string const& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            std::size_t j = i + 1;
            // A doubled apostrophe is an escaped one and is stepped over as a pair, so 'it''s' is
            // read as one string that ends at its last quote.
            while (j < text.size() && !(text[j] == '\'' && (j + 1 >= text.size() || text[j + 1] != '\'')))
                j += text[j] == '\'' ? 2 : 1;
            plain += "''";
            // Leaves i on the closing quote, and the loop's own increment moves past it.
            i = j;
        } else if (text.compare(i, 2, "/*") == 0) {
            std::size_t j = text.find("*/", i + 2);
            // Lands on the final slash of the comment. An unclosed comment swallows the rest of
            // the text.
            i = j == std::string::npos ? text.size() : j + 1;
        } else {
            plain += text[i];
        }
    }
    std::map<std::string, int> counts;
    // Searched for in the stripped text, so the word inside a string or a comment does not count.
    // Without a data section the loop below does not run and the counts stay empty.
    std::size_t data = plain.find("DATA;");
    for (std::size_t i = data == std::string::npos ? plain.size() : data; i < plain.size(); ++i) {
        // An instance begins after a semicolon or white space. References such as the #12 in
        // "(#12,#13)" follow a bracket or a comma and are passed over here.
        if (plain[i] != '#' || (i > 0 && plain[i - 1] != ';' && !isspace((unsigned char)plain[i - 1])))
            continue;
        std::size_t j = i + 1;
        while (j < plain.size() && isdigit((unsigned char)plain[j]))
            ++j;
        while (j < plain.size() && isspace((unsigned char)plain[j]))
            ++j;
        // A reference that does follow white space is dropped at this point, because no equals
        // sign comes after its number.
        if (j >= plain.size() || plain[j] != '=')
            continue;
        ++j;
        while (j < plain.size() && isspace((unsigned char)plain[j]))
            ++j;
        if (j < plain.size() && plain[j] == '(') {
            ++counts["(complex)"];
            continue;
        }
        std::size_t k = j;
        while (k < plain.size() && (isupper((unsigned char)plain[k]) || isdigit((unsigned char)plain[k]) ||
                                    plain[k] == '_' || plain[k] == '-'))
            ++k;
        ++counts[plain.substr(j, k - j)];
    }
    return counts;
}

std::map<std::string, int> CountModel(QxStepFile const& file)
{
    std::map<std::string, int> counts;
    for (QxStepDataIndex::Entry const* e = file.Begin(); e != file.End(); ++e) {
        // Counted under the same label as in CountKeywords, since a complex instance has several
        // partial records and no single keyword.
        if (e->second->IsType(QxStepType_complex)) {
            ++counts["(complex)"];
            continue;
        }
        QxStdString keyword;
        EXPECT_EQ(QxStepInstanceKeyword(e->second, keyword), 1000);
        ++counts[std::string(keyword.c_str(), keyword.size())];
    }
    return counts;
}

// The keyword of instance #number of a file, or "" when the file has none.
std::string KeywordOf(std::string const& text, unsigned int number)
{
    std::string const mark = "#" + std::to_string(number);
    // The mark for 12 is also found at the start of #123, but there the next character is a digit
    // and not an equals sign, so the search goes on. References to the instance fail the same
    // test.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        std::size_t j = at + mark.size();
        while (j < text.size() && isspace((unsigned char)text[j]))
            ++j;
        if (j >= text.size() || text[j] != '=' || (at > 0 && text[at - 1] != ';' && !isspace((unsigned char)text[at - 1])))
            continue;
        ++j;
        while (j < text.size() && isspace((unsigned char)text[j]))
            ++j;
        std::size_t k = j;
        while (k < text.size() && (isupper((unsigned char)text[k]) || isdigit((unsigned char)text[k]) || text[k] == '_'))
            ++k;
        return text.substr(j, k - j);
    }
    return "";
}

// Takes the instances the reader refused out of the expected counts. Only the
// records whose select is written bare (a curve width without its measure
// type, a source identifier without IDENTIFIER) are refused in the corpus.
void DropRefused(std::string const& path, std::string const& text, std::vector<std::string> const& lines,
                 std::map<std::string, int>& counts)
{
    for (std::string const& line : lines) {
        unsigned int number = 0;
        // sscanf returns 1 only when the line starts like the message and a number follows, so
        // another kind of logged line fails here. The assertion leaves this function alone, and
        // the calling test continues.
        ASSERT_EQ(std::sscanf(line.c_str(), "5:Error reading entity #%u, skipped", &number), 1) << path << ": " << line;
        std::string keyword = KeywordOf(text, number);
        EXPECT_TRUE(keyword == "CURVE_STYLE" || keyword == "EXTERNAL_SOURCE") << path << ": #" << number << " "
                                                                               << keyword;
        --counts[keyword];
        // A count of zero has to be removed, because comparing maps treats a key with the value 0
        // as different from a missing key.
        if (counts[keyword] == 0)
            counts.erase(keyword);
    }
}

} // namespace

TEST(QxStepCorpus, FilesReadAndRoundTrip)
{
    std::vector<std::string> files = StepFiles();
    if (files.empty())
        GTEST_SKIP() << "no STEP corpus under " << GK_CORPUS_DIR << "/step";
    for (std::string const& path : files) {
        // Binary mode keeps the line ends as they are in the file.
        std::ifstream stream(path, std::ios::binary);
        std::stringstream buffer;
        buffer << stream.rdbuf();
        std::string original = buffer.str();
#if defined(__SANITIZE_ADDRESS__)
        // The unoptimised sanitizer build keeps to the smaller files.
        if (original.size() > 400000)
            continue;
#endif

        QxStepFile first;
        StepTestLogger logger;
        ASSERT_EQ(StepReadText(original, first, logger), 1000) << path;
        std::map<std::string, int> expected = CountKeywords(original);
        // Must come before the second read, which logs into the same logger and would add its
        // lines to these.
        DropRefused(path, original, logger.lines, expected);
        EXPECT_EQ(CountModel(first), expected) << path;
        std::string text1, text2;
        ASSERT_EQ(StepWriteText(first, text1), 1000) << path;
        QxStepFile second;
        ASSERT_EQ(StepReadText(text1, second, logger), 1000) << path;
        ASSERT_EQ(StepWriteText(second, text2), 1000) << path;
        // The written texts are compared with each other and not with the original, whose spacing
        // and number format may differ. A plain truth check keeps a failure from printing two
        // whole files.
        EXPECT_TRUE(text1 == text2) << path;
        EXPECT_EQ(first.GetData().Size(), second.GetData().Size()) << path;
    }
}

// No instance or partial record whose keyword is in the schema reads as unknown;
// the keywords outside the schema that the corpus holds are listed.
TEST(QxStepCorpus, OnlyKeywordsOutsideTheSchemaStayUnknown)
{
    std::vector<std::string> files = StepFiles();
    if (files.empty())
        GTEST_SKIP() << "no STEP corpus under " << GK_CORPUS_DIR << "/step";
    // Drawing, annotation and AP214 presentation records, and derived units.
    std::set<std::string> const outside = {
        "ANGULAR_DIMENSION", "ANNOTATION_CURVE_OCCURRENCE", "ANNOTATION_OCCURRENCE",
        "ANNOTATION_OCCURRENCE_ASSOCIATIVITY", "ANNOTATION_SYMBOL_OCCURRENCE", "ANNOTATION_TEXT_OCCURRENCE",
        "APPLIED_APPROVAL_ASSIGNMENT", "APPLIED_DATE_AND_TIME_ASSIGNMENT", "APPLIED_GROUP_ASSIGNMENT",
        "APPLIED_PERSON_AND_ORGANIZATION_ASSIGNMENT", "APPLIED_PRESENTED_ITEM",
        "APPLIED_SECURITY_CLASSIFICATION_ASSIGNMENT", "CAMERA_IMAGE", "CAMERA_IMAGE_3D_WITH_SCALE",
        "CAMERA_MODEL_D3", "CAMERA_USAGE", "COMPOSITE_TEXT", "COMPOSITE_TEXT_WITH_EXTENT",
        "CONSTRUCTIVE_GEOMETRY_REPRESENTATION", "CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP",
        "DEFINED_SYMBOL", "DERIVED_UNIT", "DERIVED_UNIT_ELEMENT", "DESCRIPTIVE_REPRESENTATION_ITEM",
        "DIMENSIONAL_CHARACTERISTIC_REPRESENTATION", "DIMENSIONAL_LOCATION", "DIMENSION_CALLOUT_RELATIONSHIP",
        "DIMENSION_CURVE", "DIMENSION_CURVE_DIRECTED_CALLOUT", "DIMENSION_CURVE_TERMINATOR",
        "DIMENSION_TEXT_ASSOCIATIVITY", "DRAUGHTING_ANNOTATION_OCCURRENCE", "DRAUGHTING_CALLOUT",
        "DRAUGHTING_ELEMENTS", "DRAUGHTING_PRE_DEFINED_TEXT_FONT", "DRAUGHTING_TITLE", "DRAWING_DEFINITION",
        "DRAWING_REVISION", "DRAWING_SHEET_REVISION", "DRAWING_SHEET_REVISION_USAGE",
        "EXTERNALLY_DEFINED_TEXT_FONT", "GENERAL_PROPERTY", "GENERAL_PROPERTY_ASSOCIATION", "GROUP",
        "ID_ATTRIBUTE", "LEADER_CURVE", "LEADER_DIRECTED_CALLOUT", "LEADER_TERMINATOR", "LINEAR_DIMENSION",
        "MEASURE_REPRESENTATION_ITEM", "NAME_ATTRIBUTE", "PLANAR_BOX", "PLANAR_EXTENT", "PLUS_MINUS_TOLERANCE",
        "PRESENTATION_SIZE", "PRESENTATION_VIEW", "PRESENTED_ITEM_REPRESENTATION", "PRE_DEFINED_DIMENSION_SYMBOL",
        "PRE_DEFINED_TERMINATOR_SYMBOL", "PRODUCT_DEFINITION_CONTEXT_ASSOCIATION",
        "PRODUCT_DEFINITION_CONTEXT_ROLE", "PRODUCT_DEFINITION_FORMATION_RELATIONSHIP", "PRODUCT_TYPE",
        "PROJECTION_CURVE", "SHAPE_ASPECT", "SHAPE_DIMENSION_REPRESENTATION", "STRUCTURED_DIMENSION_CALLOUT",
        "SURFACE_STYLE_BOUNDARY", "SYMBOL_COLOUR", "SYMBOL_STYLE", "SYMBOL_TARGET", "TERMINATOR_SYMBOL",
        "TEXT_LITERAL", "TEXT_LITERAL_WITH_EXTENT", "TEXT_STYLE", "TEXT_STYLE_FOR_DEFINED_FONT",
        "TEXT_STYLE_WITH_BOX_CHARACTERISTICS", "TOLERANCE_VALUE", "VALUE_REPRESENTATION_ITEM", "VIEW_VOLUME"};
    // Gathered over the files and checked once at the end, so a keyword missing from the list is
    // reported one time and not once per file.
    std::set<std::string> seen;
    for (std::string const& path : files) {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream buffer;
        buffer << stream.rdbuf();
#if defined(__SANITIZE_ADDRESS__)
        if (buffer.str().size() > 400000)
            continue;
#endif
        QxStepFile file;
        StepTestLogger logger;
        ASSERT_EQ(StepReadText(buffer.str(), file, logger), 1000) << path;
        // The assertion inside returns from the lambda only, so the walk over the remaining
        // instances goes on after a failure.
        auto note = [&](QxStepBase const* instance) {
            if (instance->GetType() != QxStepType_unknown)
                return;
            QxStdString keyword;
            ASSERT_EQ(QxStepInstanceKeyword(instance, keyword), 1000);
            std::string text(keyword.c_str(), keyword.size());
            // A negative result means that the factory has no type for the keyword. Any other
            // result would mean that a keyword of the schema had been read as unknown.
            EXPECT_LT(QxStepFactoryKeywordType(text.c_str(), text.size()), 0) << path << ": " << text;
            seen.insert(text);
        };
        for (QxStepDataIndex::Entry const* e = file.Begin(); e != file.End(); ++e) {
            if (!e->second->IsType(QxStepType_complex)) {
                note(e->second);
                continue;
            }
            // A complex instance can be of a known type while one of its partial records is not,
            // so its pieces are looked at one by one.
            QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(e->second)->GetPieces();
            QxFOIsOkay(pieces);
            for (std::uint32_t i = 0; i < pieces.size(); ++i)
                note(pieces[i]);
        }
    }
    // Checked in one direction only: a listed keyword that no file holds is no failure, so the
    // list may cover more than a smaller corpus contains.
    for (std::string const& keyword : seen)
        EXPECT_TRUE(outside.count(keyword)) << keyword;
}
