#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> StepFiles()
{
    std::vector<std::string> files;
    std::string dir = std::string(GK_CORPUS_DIR) + "/step";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower.size() > 4 && (lower.rfind(".stp") == lower.size() - 4 || lower.rfind(".step") == lower.size() - 5))
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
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
            while (j < text.size() && !(text[j] == '\'' && (j + 1 >= text.size() || text[j + 1] != '\'')))
                j += text[j] == '\'' ? 2 : 1;
            plain += "''";
            i = j;
        } else if (text.compare(i, 2, "/*") == 0) {
            std::size_t j = text.find("*/", i + 2);
            i = j == std::string::npos ? text.size() : j + 1;
        } else {
            plain += text[i];
        }
    }
    std::map<std::string, int> counts;
    std::size_t data = plain.find("DATA;");
    for (std::size_t i = data == std::string::npos ? plain.size() : data; i < plain.size(); ++i) {
        if (plain[i] != '#' || (i > 0 && plain[i - 1] != ';' && !isspace((unsigned char)plain[i - 1])))
            continue;
        std::size_t j = i + 1;
        while (j < plain.size() && isdigit((unsigned char)plain[j]))
            ++j;
        while (j < plain.size() && isspace((unsigned char)plain[j]))
            ++j;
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
        ASSERT_EQ(std::sscanf(line.c_str(), "5:Error reading entity #%u, skipped", &number), 1) << path << ": " << line;
        std::string keyword = KeywordOf(text, number);
        EXPECT_TRUE(keyword == "CURVE_STYLE" || keyword == "EXTERNAL_SOURCE") << path << ": #" << number << " "
                                                                               << keyword;
        --counts[keyword];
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
        DropRefused(path, original, logger.lines, expected);
        EXPECT_EQ(CountModel(first), expected) << path;
        std::string text1, text2;
        ASSERT_EQ(StepWriteText(first, text1), 1000) << path;
        QxStepFile second;
        ASSERT_EQ(StepReadText(text1, second, logger), 1000) << path;
        ASSERT_EQ(StepWriteText(second, text2), 1000) << path;
        EXPECT_TRUE(text1 == text2) << path;
        EXPECT_EQ(first.GetData().Size(), second.GetData().Size()) << path;
    }
}
