// Replays every input kept in data/ through the import fuzz check: small
// generated seeds and every input the import fuzzer ever found, then the
// real-file seeds from the shared corpus when it is there. Each one must end
// with a status; the sanitizer build turns any fault into a failure.

#include "../support/IgesImportFuzzCheck.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Here()
{
    // The group's own folder, fixed at configure time: __FILE__ may be a
    // relative path when the build goes through a compiler cache.
    return GK_TEST_GROUP_DIR;
}

// The data folder's files in name order.
std::vector<std::string> SortedFiles(std::string const& dir)
{
    std::vector<std::string> paths = qxtest::FilesIn(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

igesimportfuzz::Outcome ReplayFile(std::string const& path)
{
    std::string const text = qxtest::ReadWholeFile(path);
    ReportCapture quiet;
    return igesimportfuzz::Check(text.data(), text.size());
}

igesimportfuzz::Outcome Replay(std::string const& name)
{
    return ReplayFile(Here() + "/data/" + name);
}

bool Exists(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

} // namespace

TEST(IgesImportFuzzRegressions, EveryKeptInputEndsWithAStatus)
{
    std::vector<std::string> const paths = SortedFiles(Here() + "/data");
    ASSERT_FALSE(paths.empty());
    for (std::string const& path : paths) {
        SCOPED_TRACE(path);
        std::string const text = qxtest::ReadWholeFile(path);
        ReportCapture quiet;
        igesimportfuzz::Outcome const outcome = igesimportfuzz::Check(text.data(), text.size());
        EXPECT_NE(0, outcome.status);
    }
}

// The seeds read and deliver geometry that evaluates, so the fuzzer starts
// from inputs that reach the processors.
TEST(IgesImportFuzzRegressions, SeedsImportAndEvaluate)
{
    for (char const* name : {"c130.igs", "a196.igs", "a198.igs", "t144.igs"}) {
        SCOPED_TRACE(name);
        igesimportfuzz::Outcome const outcome = Replay(name);
        EXPECT_EQ(1000, outcome.status);
        EXPECT_LT(0u, outcome.objects);
        EXPECT_LT(0u, outcome.evaluated);
    }
}

TEST(IgesImportFuzzRegressions, RealFileSeedsImportAndEvaluate)
{
    std::string const dir = std::string(GK_CORPUS_DIR) + "/iges/";
    if (!Exists(dir + "OCC131-1.igs"))
        GTEST_SKIP() << "no corpus at " << dir;
    for (char const* name : {"bug24012_line.igs", "OCC131-1.igs", "bug27069_points-with-comments.igs"}) {
        SCOPED_TRACE(name);
        igesimportfuzz::Outcome const outcome = ReplayFile(dir + name);
        EXPECT_EQ(1000, outcome.status);
        EXPECT_LT(0u, outcome.objects);
    }
}

// Composite curves that each name the previous one twice: every reference is
// processed anew, so the work doubled with every level and 18 levels took
// seconds, 30 would never end. The run budget of one import stops it: the
// read ends at once with its status, and the line at the bottom still arrives.
TEST(IgesImportFuzzRegressions, SharingThatDoublesOnEveryLevelEndsInTime)
{
    igesimportfuzz::Outcome const outcome = Replay("composite-doubling-30.igs");
    EXPECT_EQ(1000, outcome.status);
    EXPECT_LE(1u, outcome.objects);
}

// A line in a subfigure, then 20 levels of a subfigure holding two instances
// of the one below: 2^20 lines in 15 KB. Counting walked every definition once
// per path to it (12 s); the file announces its million curves and reads in
// well under a second. The instance is too large for the check to flatten, so
// only the smaller instances of the lower levels arrive as objects.
// The second file also gives every level's subfigure an instance of itself, a
// cycle that cut every walk short, so none was kept and the doubling returned.
TEST(IgesImportFuzzRegressions, SubfiguresDoubledOnEveryLevelAreCountedInTime)
{
    for (char const* name : {"subfigure-doubling-20.igs", "subfigure-doubling-cycle-20.igs"}) {
        SCOPED_TRACE(name);
        igesimportfuzz::Outcome const outcome = Replay(name);
        EXPECT_EQ(1000, outcome.status);
        EXPECT_EQ(1048576u, outcome.counts[1]);
        EXPECT_EQ(0u,
                  outcome.counts[0] + outcome.counts[2] + outcome.counts[3] + outcome.counts[4] + outcome.counts[5]);
        EXPECT_LT(0u, outcome.objects);
    }
}

namespace {

// An importer that keeps the default of taking every assembly instance
// apart, and counts the curves that reach it.
struct FlatteningCounter : QxSpxImporterInterface {
    unsigned long curves = 0;
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const*) override
    {
        ++curves;
        return 1000;
    }
};

long ReadFlattened(std::string const& name, unsigned long& curves)
{
    std::string const text = qxtest::ReadWholeFile(Here() + "/data/" + name);
    qxtest::MemoryInput input(text.data(), text.size());
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    QxNullLogger logger;
    FlatteningCounter importer;
    QxSpxStack workspace;
    ReportCapture quiet;
    long const status = QxSpxIgesRead(QxStdString("flat.igs"), static_cast<QxIgesFile*>(nullptr),
                                      static_cast<QxIgesAITEPAHandler*>(nullptr), false, true, true, false,
                                      workspace(), importer, logger, options, nullptr);
    curves = importer.curves;
    return status;
}

} // namespace

// Read by an importer that takes every instance apart, 20 levels of doubled
// subfigures would hand out three million curves (seconds of work for a
// 15 KB file). What taking instances apart may hand out is held to a
// multiple of the file's size: the instances up to that bound arrive, the
// one that would pass it is refused whole and the read ends with 1001. Files
// whose instances fit read as before. (The curve at the bottom arrives only
// through its placements, not once more on its own.)
TEST(IgesImportFuzzRegressions, TakingDoubledSubfiguresApartIsBounded)
{
    struct Case {
        char const* name;
        long status;
        unsigned long curves;
    } const cases[] = {
        {"subfigure-doubling-20.igs", 1001, 65534},
        {"subfigure-doubling-cycle-20.igs", 1001, 65532},
        {"iges-import-slow-nested-subfigures.igs", 1000, 7},
        {"c130.igs", 1000, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long curves = 0;
        EXPECT_EQ(c.status, ReadFlattened(c.name, curves));
        EXPECT_EQ(c.curves, curves);
    }
}

// Inputs whose import took seconds, each now done at once (the benchmark of
// the import times them); each still ends with success and delivers at least
// what is listed.
// - Twenty levels of a subfigure placed twice by the level above, over a
//   bottom whose members did not survive the fuzzer: every instance of the
//   upper levels stood for up to 2^20 nested instances without a single
//   object, and flattening opened each of them with its transform and
//   attributes (15 s and 48 s under the sanitizers). Nesting that yields no
//   object is passed over; every instance and whatever the lower levels hold
//   still arrive.
// - Twelve levels of composite curves naming the level below twice, over one
//   B-spline curve of a thousand points: the run budget let 2^12 copies of the
//   curve through (6 s in a release build). Runs are charged with the size of
//   what they read, so the import stops where the copies outgrow the file; the
//   lower levels still arrive.
// - A layer group naming one line 8000 times and a composite using the line
//   8000 times: the line's level list grew with every mention and each of its
//   copies carried it (64 million levels, half a second in a release build).
//   The line is on the layer once.
// - Twenty levels of a subfigure placed twice by the level above and once by
//   itself: the check flattened every instance of up to 2000 leaves, some six
//   thousand leaves for the file (2 s in the fuzz build). It flattens at most
//   4000 leaves per file; every instance still arrives.
TEST(IgesImportFuzzRegressions, SlowInputsImportAtOnce)
{
    struct Case {
        char const* name;
        unsigned objects;
    };
    for (Case const& c : {Case{"iges-import-slow-nested-subfigures.igs", 45u},
                          Case{"iges-import-slow-nested-subfigures-2.igs", 39u},
                          Case{"composite-doubling-large-curve.igs", 1u},
                          Case{"layer-group-naming-one-line-8000-times.igs", 1u},
                          Case{"subfigure-doubling-with-self-instances.igs", 60u}}) {
        SCOPED_TRACE(c.name);
        igesimportfuzz::Outcome const outcome = Replay(c.name);
        EXPECT_EQ(1000, outcome.status);
        EXPECT_LE(c.objects, outcome.objects);
    }
}
