/*
 * Drives the importer by hand, without any model file, and checks what comes out on its two sides:
 * the calls that reach the recording receptacle and the lines that reach the logger. The
 * receptacle's fields are the options the importer asks about, and its answer field is the status
 * it gives back, so a test steers the importer by setting them before a call. Status 1000 stands
 * for success here and 1077 for a refusal that must travel back to the caller. The constructor
 * itself writes log lines, so tests that compare a whole log clear it after building the importer.
 */
#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"

#include "GkContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

struct ImportFixture : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    QxNoIdentifier id;

    // The tolerance line of the constructor is expected at severity 0 and the option and count
    // reports at severity 7, so each test picks its own lines out of the shared log.
    std::vector<std::string> Lines(int severity) const { return logger.AtSeverity(severity); }
};

bool Asked(RecordingReceptacle const& r, char const* question)
{
    return std::find(r.asked.begin(), r.asked.end(), question) != r.asked.end();
}

} // namespace

TEST_F(ImportFixture, ConstructionLogsTheUVToleranceTwice)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    std::vector<std::string> expected{"Using UV tolerance 1e-06", "Using UV tolerance 1e-06"};
    // The whole list is compared, so a third line at this severity fails the test just as a
    // missing one does.
    EXPECT_EQ(Lines(0), expected);
    EXPECT_TRUE(receptacle.asked.empty());
}

TEST_F(ImportFixture, FileToleranceIsOverriddenScaledOrKept)
{
    // One row per way to settle the tolerance. A file value of 0 becomes 0.001, and overrides of
    // 1e-9 and -1 both come out as 1e-06. Scaling multiplies, 0.01 * 25.4 = 0.254, but with an
    // override of 0.5 the same file value and scale play no part.
    struct Case {
        double file;
        bool override3d;
        double overrideValue;
        bool scale3d;
        double scaleValue;
        char const* line;
    } const cases[] = {
        {0.0, false, 0.0, false, 1.0, "Using 3D tolerance 0.001"},
        {0.05, true, 1e-9, false, 1.0, "Using 3D tolerance 1e-06"},
        {0.05, true, -1.0, false, 1.0, "Using 3D tolerance 1e-06"},
        {0.01, false, 0.0, true, 25.4, "Using 3D tolerance 0.254"},
        {0.01, true, 0.5, true, 25.4, "Using 3D tolerance 0.5"},
        {0.02, false, 0.0, false, 1.0, "Using 3D tolerance 0.02"},
    };
    for (Case const& c : cases) {
        // Each row needs its own receptacle, because the list of asked questions accumulates and a
        // "Scale" from an earlier row would spoil the last check.
        RecordingReceptacle r;
        r.override3d = c.override3d;
        r.overrideValue = c.overrideValue;
        r.scale3d = c.scale3d;
        r.scaleValue = c.scaleValue;
        KeepLogger log;
        QxSpxImporterToKalyxReceptacle importer(context, log, r, nullptr);
        log.messages.clear();
        EXPECT_EQ(importer.PassTolerance(c.file), 1000);
        // Must be an ASSERT: the next line indexes the first message.
        ASSERT_EQ(log.messages.size(), 1u) << c.line;
        EXPECT_EQ(log.messages[0].second, c.line);
        // An override wins without the scale being asked.
        EXPECT_EQ(Asked(r, "Scale"), !c.override3d) << c.line;
    }
}

TEST_F(ImportFixture, CountsAreFilteredByTheReceptacle)
{
    // Each row passes the counts 5, 7, 3, 4, 2, 40. With allSurfacesBreps the third count moves
    // into the fourth, 3 + 4 = 7, and leaves 0 behind. Without allSolidsSolids the fifth becomes
    // the sixth, 40. Without breps the fourth, fifth and sixth are dropped, yet the 3 moved
    // surfaces still arrive in the fourth place. Without points only the first turns 0.
    struct Case {
        bool breps, allSurfacesBreps, allSolidsSolids, points;
        std::vector<unsigned int> passed;
    } const cases[] = {
        {true, false, true, true, {5, 7, 3, 4, 2, 40}},
        {true, true, true, true, {5, 7, 0, 7, 2, 40}},
        {true, true, false, true, {5, 7, 0, 7, 40, 40}},
        {false, true, true, true, {5, 7, 0, 3, 0, 0}},
        {true, false, true, false, {0, 7, 3, 4, 2, 40}},
    };
    for (Case const& c : cases) {
        RecordingReceptacle r;
        r.breps_ = c.breps;
        r.allSurfacesBreps = c.allSurfacesBreps;
        r.allSolidsSolids = c.allSolidsSolids;
        r.points_ = c.points;
        QxSpxImporterToKalyxReceptacle importer(context, logger, r, nullptr);
        EXPECT_EQ(importer.PassEntityCounts(5, 7, 3, 4, 2, 40), 1000);
        EXPECT_EQ(r.counts, c.passed);
    }
    // The status of the call is the receptacle's own answer, not a fixed success.
    receptacle.answer = 1077;
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    EXPECT_EQ(importer.PassEntityCounts(1, 1, 1, 1, 1, 1), 1077);
}

TEST_F(ImportFixture, OptionReportFollowsTheAnswers)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    logger.messages.clear();
    // These are set after the importer was built, so the report has to ask for the options when it
    // is called.
    receptacle.curves_ = false;
    receptacle.allSurfacesBreps = true;
    receptacle.extendedCurves = true;
    EXPECT_EQ(importer.ReportOptions(), 1000);
    std::vector<std::string> expected{
        "QxSpxToKalyx options selected:",
        "    Points: On",
        "    Curves: Off",
        "    Surfaces: On",
        "    BReps: On",
        "    Create GkAssembly/GkAssemblyInstance objects",
        "    Making untrimmed surfaces into BReps",
        "    Making solids into single BReps",
        "    Make faces of failed B-reps",
        "    Extended curve interface on",
    };
    EXPECT_EQ(Lines(7), expected);
    // Equal totals show that nothing was logged at another severity.
    EXPECT_EQ(logger.messages.size(), expected.size());

    logger.messages.clear();
    receptacle.allSurfacesBreps = false;
    receptacle.allSolidsSolids = false;
    receptacle.componentsOfFailedTrim = true;
    receptacle.extendedCurves = false;
    EXPECT_EQ(importer.ReportOptions(), 1000);
    std::vector<std::string> lines = Lines(7);
    // Ten lines before, less the untrimmed-surface and extended-curve lines, plus the one for
    // failed trims, makes nine.
    ASSERT_EQ(lines.size(), 9u);
    // Skips the heading and the four On/Off lines, which do not change between the two reports.
    std::vector<std::string> tail(lines.begin() + 5, lines.end());
    std::vector<std::string> expectedTail{
        "    Create GkAssembly/GkAssemblyInstance objects",
        "    Making solid faces into unconnected BReps",
        "    Make components of failed trims",
        "    Make faces of failed B-reps",
    };
    EXPECT_EQ(tail, expectedTail);

    // The first refused line ends the report.
    logger.messages.clear();
    logger.refusePrefix = "    Points";
    EXPECT_EQ(importer.ReportOptions(), 1077);
    // The heading and the refused line itself, which the logger keeps although it answers with a
    // refusal.
    EXPECT_EQ(logger.messages.size(), 2u);
}

TEST_F(ImportFixture, OnOffOptionNamesStopShortOfNinetyCharacters)
{
    QxSpxToKalyx converter(context, logger, receptacle, nullptr);
    logger.messages.clear();
    std::string name89(89, 'n');
    EXPECT_EQ(converter.ReportOnOffOption(name89.c_str(), false), 1000);
    ASSERT_EQ(logger.messages.size(), 1u);
    EXPECT_EQ(logger.messages[0].second, "    " + name89 + ": Off");
    std::string name90(90, 'n');
    EXPECT_EQ(converter.ReportOnOffOption(name90.c_str(), true), 1005);
    // The log is not cleared in between, so a count still at one means the name of 90 characters
    // wrote nothing.
    EXPECT_EQ(logger.messages.size(), 1u);
}

TEST_F(ImportFixture, CountReportShowsFoundCreatedAndFailed)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    std::vector<std::string> zeros{
        "Points:                 0 found       0 created       0 failed",
        "Coordinate Systems      0 found       0 created       0 failed",
        "Curves:                 0 found       0 created       0 failed",
        "Surfaces:               0 found       0 created       0 failed",
        "Trimmed Surfaces:       0 found       0 created       0 failed",
        "Breps:                  0 found       0 created       0 failed",
    };
    EXPECT_EQ(Lines(7), zeros);

    // Three points, the second refused: the refusal goes back to the reader.
    QxSpxPoint a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
    EXPECT_EQ(importer.PassPoint(id, &a), 1000);
    // The answer is switched for the second point only. The receptacle records a point before its
    // refusal counts, which is why three are listed below and index 2 is the third point, while
    // the report says 3 found, 2 created, 1 failed.
    receptacle.answer = 1077;
    EXPECT_EQ(importer.PassPoint(id, &b), 1077);
    receptacle.answer = 1000;
    EXPECT_EQ(importer.PassPoint(id, &c), 1000);
    ASSERT_EQ(receptacle.pointsPassed.size(), 3u);
    EXPECT_EQ(receptacle.pointsPassed[2].x, 7.0);
    EXPECT_EQ(receptacle.pointsPassed[2].z, 9.0);
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(Lines(7).at(0), "Points:                 3 found       2 created       1 failed");

    // A declined kind is neither found nor created.
    receptacle.points_ = false;
    // Declining is not an error: the reader gets 1000 and can go on, and the counters stay as they
    // were.
    EXPECT_EQ(importer.PassPoint(id, &a), 1000);
    EXPECT_EQ(receptacle.pointsPassed.size(), 3u);
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(Lines(7).at(0), "Points:                 3 found       2 created       1 failed");
}

TEST_F(ImportFixture, InfiniteSurfaceIsPassedOverSilently)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    QxSpxPlane plane;
    // Pins the precondition that a plane without any setup is infinite; with a bounded one the
    // rest would test nothing.
    ASSERT_TRUE(plane.IsInfinite());
    logger.messages.clear();
    receptacle.asked.clear();
    EXPECT_EQ(importer.PassSurface(id, &plane), 1000);
    EXPECT_TRUE(logger.messages.empty());
    // The surface is dropped before the receptacle is even asked whether it wants surfaces.
    EXPECT_TRUE(receptacle.asked.empty());
    EXPECT_TRUE(receptacle.exceptions.empty());
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(Lines(7).at(3), "Surfaces:               0 found       0 created       0 failed");
}

TEST_F(ImportFixture, AssemblyBracketsGoToTheReceptacleUnchanged)
{
    // The two overrides answer with different statuses, so the test can tell that each call
    // returns its own receptacle status.
    struct Brackets : RecordingReceptacle {
        long StartAssembly(QxStdString const& name) override
        {
            QxFOIsOkay(name);
            names.push_back(std::string("start ") + name.c_str());
            return 1077;
        }
        long EndAssembly(QxStdString const& name) override
        {
            QxFOIsOkay(name);
            names.push_back(std::string("end ") + name.c_str());
            return 1000;
        }
        std::vector<std::string> names;
    } r;
    QxSpxImporterToKalyxReceptacle importer(context, logger, r, nullptr);
    // An end without a start, and under another name, is passed on as it comes: the importer does
    // no pairing of its own.
    EXPECT_EQ(importer.EndAssembly("a"), 1000);
    EXPECT_EQ(importer.StartAssembly("b"), 1077);
    EXPECT_EQ(r.names, (std::vector<std::string>{"end a", "start b"}));
}
