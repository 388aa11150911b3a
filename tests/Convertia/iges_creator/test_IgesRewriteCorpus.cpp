// Real files converted through the neutral model come back as they were read:
// read, write with the file's units, read again. Per file: nothing refused,
// the same numbers of points, curves, surfaces, trimmed surfaces, B-reps,
// instances and faces, every curve and surface (trims included) equal at the
// same parameters within 1e-9 of the model size, and the written file
// written again the same text. Against the file itself: its B-spline surfaces
// written with their own knots and windows, and its solids, shells and
// instances written as the same entities. IGES_REWRITE_TABLE=1 prints a table.

#include "support/IgesRewrite.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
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

// The rational B-spline surfaces of a file as it stands: per surface the
// counts and degrees, the knots, then the window U0, U1, V0, V1; sorted, so
// that files listing them in another order compare equal.
std::vector<std::vector<double>> SplineSurfaces(std::string const& text)
{
    std::vector<std::vector<double>> surfaces;
    QxIgesFile model;
    if (igesroundtrip::Read(text.data(), text.size(), model) != 1000)
        return surfaces;
    for (QxIgesFile::DirectoryPair const* d = model.BeginDirectory(); d != model.EndDirectory(); ++d) {
        if (d->second->entityType != 128 || !model.ParametersPresent(d->first))
            continue;
        QxFFDIterator it(model.GetParameters(d->first));
        std::vector<double> s;
        auto next = [&]() {
            double const value = it.GetReal(0.0);
            it++;
            return value;
        };
        next();
        for (int k = 0; k < 4; ++k)
            s.push_back(next());
        int const k1 = static_cast<int>(s[0]), k2 = static_cast<int>(s[1]);
        int const m1 = static_cast<int>(s[2]), m2 = static_cast<int>(s[3]);
        it += 5;
        for (int k = 0; k < (k1 + m1 + 2) + (k2 + m2 + 2); ++k)
            s.push_back(next());
        it += 4 * (k1 + 1) * (k2 + 1);
        for (int k = 0; k < 4; ++k)
            s.push_back(next());
        surfaces.push_back(s);
    }
    std::sort(surfaces.begin(), surfaces.end());
    return surfaces;
}

// Every surface of the file is written as it stands: the same knots, and the
// same window wherever the file's window describes a surface (a reversed one
// is read as the whole domain); the window's ends are fitted to knots within
// rounding. Other surfaces may be written as B-splines too.
bool SameSplineSurface(std::vector<double> const& a, std::vector<double> const& b)
{
    std::size_t const n = a.size();
    if (n != b.size())
        return false;
    bool const windowRead = a[n - 4] < a[n - 3] && a[n - 2] < a[n - 1];
    for (std::size_t k = 0; k < (windowRead ? n : n - 4); ++k)
        if (std::fabs(a[k] - b[k]) > 1e-9 * (1.0 + std::fabs(a[k])))
            return false;
    return true;
}

void ExpectSplineSurfacesKept(std::string const& original, std::string const& written, Comparison& compare)
{
    std::vector<std::vector<double>> const a = SplineSurfaces(original);
    std::vector<std::vector<double>> b = SplineSurfaces(written);
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto const match = std::find_if(b.begin(), b.end(), [&](std::vector<double> const& s) {
            return SameSplineSurface(a[i], s);
        });
        if (match == b.end()) {
            compare.problems.push_back("B-spline surface " + std::to_string(i) + " written with other knots or window");
            continue;
        }
        b.erase(match);
    }
}

// Numbers of the entities that make the file's solids and instances.
std::map<int, int> StructureCensus(std::string const& text)
{
    std::map<int, int> census;
    QxIgesFile model;
    if (igesroundtrip::Read(text.data(), text.size(), model) != 1000)
        return census;
    for (QxIgesFile::DirectoryPair const* d = model.BeginDirectory(); d != model.EndDirectory(); ++d) {
        int const type = d->second->entityType;
        if (type == 186 || type == 308 || type == 408 || type == 514)
            ++census[type];
    }
    return census;
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        std::string const original = ReadFile(path);
        ExpectSplineSurfacesKept(original, once.text, compare);
        if (StructureCensus(original) != StructureCensus(once.text))
            compare.problems.push_back("solids, shells or instances written as other entities");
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
