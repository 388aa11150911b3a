#include "IgesTestSupport.h"

#include "../support/IgesRoundTrip.h"
#include "support/TestFiles.h"

using namespace igestest;

namespace {

std::string Here()
{
    // The group's own folder, fixed at configure time: __FILE__ may be a
    // relative path when the build goes through a compiler cache.
    return GK_TEST_GROUP_DIR;
}

} // namespace

// Every input the fuzz target ever kept, and the real files: each either is
// refused with a status or survives a second round trip unchanged.
TEST(IgesRoundTrip, RegressionInputs)
{
    std::vector<std::string> paths = qxtest::FilesIn(Here() + "/data/regress");
    ASSERT_FALSE(paths.empty());
    for (std::string const& path : paths) {
        std::string text = qxtest::ReadWholeFile(path);
        EXPECT_GE(igesroundtrip::Check(text.data(), text.size()), 0) << path;
    }
    std::vector<std::string> corpus = qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/iges");
    for (std::string const& path : corpus) {
        std::string text = qxtest::ReadWholeFile(path);
        EXPECT_EQ(1, igesroundtrip::Check(text.data(), text.size())) << path;
    }
}

TEST(IgesRoundTrip, EmptyRecordsSurviveTheirWrittenForm)
{
    std::string text = qxtest::ReadWholeFile(Here() + "/data/regress/empty-record.igs");
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, file, log));
    ASSERT_TRUE(file.ParametersPresent(3));
    EXPECT_EQ(0u, file.GetParameters(3).Size());
    std::string once;
    ASSERT_EQ(1000, WriteText(file, once));
    EXPECT_NE(std::string::npos, once.find("\n;" + std::string(63, ' ') + "       3P      2\n"));
    QxIgesFile again;
    KeepLogger againLog;
    ASSERT_EQ(1000, ReadText(once, again, againLog));
    EXPECT_FALSE(againLog.Has("First entry of parameter data for DE 3 is not the type.  Possibly incomplete.  Discarding."));
    ASSERT_TRUE(again.ParametersPresent(3));
    EXPECT_EQ(0u, again.GetParameters(3).Size());
}

TEST(IgesRoundTrip, NonFiniteRealsAreRefusedByTheWriter)
{
    std::string text = qxtest::ReadWholeFile(Here() + "/data/regress/infinite-real.igs");
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, file, log));
    ASSERT_TRUE(file.ParametersPresent(1));
    EXPECT_EQ(FFDReal, file.GetParameters(1).GetTag(1));
    std::string written;
    EXPECT_EQ(1001, WriteText(file, written));
    EXPECT_EQ(std::string::npos, written.find("inf"));
}
