// Real files converted through the neutral model come back as they were read:
// read, write with the file's units, read again. Per file: nothing refused,
// the same numbers of points, curves, surfaces, trimmed surfaces, B-reps,
// instances and faces, every curve and surface (trims included) equal at the
// same parameters within 1e-9 of the model size, and the written file
// written again the same text. IGES_REWRITE_TABLE=1 prints a table.

#include "support/IgesRewrite.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <regex>

using namespace igesrewrite;

namespace {

// The file's date stamps are the time of writing.
std::string WithoutDates(std::string const& text)
{
    return std::regex_replace(text, std::regex("1[35]H[0-9]{6,8}\\.[0-9]{6}"), "DATE");
}

// The largest coordinate of what was read: the scale of the comparison.
double ModelSize(Collector const& read)
{
    double size = 1.0;
    for (ObjectPtr const& o : read.flat) {
        minmaxbox box;
        if (o->GetMinMaxBox(box) != 1000)
            continue;
        for (double b : {box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax})
            if (std::isfinite(b))
                size = std::max(size, std::fabs(b));
    }
    return size;
}

TEST(IgesRewriteCorpus, EveryFileReadsBackAsItWasRead)
{
    std::vector<std::string> const files = qxtest::IgesCorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no IGES corpus";
    bool const table = std::getenv("IGES_REWRITE_TABLE") != nullptr;
    if (table)
        std::cout << "| file | refused | counts | geometry problems | largest gap | second write |\n";
    for (std::string const& path : files) {
        std::string const name = path.substr(path.rfind('/') + 1);
        SCOPED_TRACE(name);
        Collector first;
        if (ReadPath(path, first) != 1000)
            continue;
        Written once = Write(first, "rewrite.igs");
        EXPECT_EQ(1000, once.status);
        EXPECT_TRUE(once.refused.empty()) << once.refused.size() << " refused, first " << once.refused[0];
        Collector second;
        ASSERT_EQ(1000, ReadText(once.text, second));
        EXPECT_EQ(first.counts, second.counts);
        Comparison compare(1e-9 * ModelSize(first));
        compare.Objects(first.flat, second.flat);
        for (std::string const& p : compare.problems)
            ADD_FAILURE() << p;
        Written twice = Write(second, "rewrite.igs");
        bool const same = WithoutDates(once.text) == WithoutDates(twice.text);
        EXPECT_TRUE(same) << "the written file written again differs";
        if (table)
            std::cout << "| " << name << " | " << once.refused.size() << " | "
                      << (first.counts == second.counts ? "same" : "differ") << " | " << compare.problems.size()
                      << (compare.problems.empty() ? "" : " (" + compare.problems[0] + ")") << " | "
                      << compare.largest << " | "
                      << (same ? "same" : "differs") << " |\n";
    }
}

} // namespace
