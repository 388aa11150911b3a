// Inputs kept from fuzzing the IGES import into kernel objects, read again
// the way the fuzzer read them.
#include "IgesKernelCheck.h"
#include "support/KeepLogger.h"
#include "support/TestFiles.h"

#include "QxKalyxIges.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkSolveBudget.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(KernelImportFuzzReplay, KeptInputsImportWithoutFault)
{
    std::vector<std::string> const files = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/iges_kernel_fuzz");
    ASSERT_FALSE(files.empty());
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(qxtest::IgesIntoKernelIsSound(bytes.data(), bytes.size()));
    }
}

// Read from their files with the reader's own defaults, the kept inputs
// whose trimmed faces are split at creases that cross each other give only
// B-reps with sound pointers: an edge of a cut seam once kept an end a
// rounding outside the knot its curve was trimmed at.
TEST(KernelImportFuzzReplay, CreaseSplitsOfKeptInputsGiveSoundBreps)
{
    for (char const* name : {"model-trim-curve-classification-point-projections-slow",
                             "parameter-loop-check-uv-trim-point-projections-slow",
                             "uv-trim-redrop-many-point-projections-slow"}) {
        std::string const path = std::string(GK_TEST_DATA_DIR) + "/iges_kernel_fuzz_slow/" + name;
        SCOPED_TRACE(path);
        GkContext context{1000, 200, 200, 200};
        qxtest::KeepLogger logger;
        QxImportOptions options;
        QxHeaderInfo header;
        GkTA<GkBrep*> breps(context);
        QxKalyxIgesRead(context, path.c_str(), logger, options, header, nullptr, nullptr, nullptr, &breps, nullptr,
                        nullptr);
        EXPECT_EQ(1u, breps.GetSize());
        for (unsigned long i = 0; i < breps.GetSize(); ++i) {
            EXPECT_EQ(1000, breps[i]->ValidatePointers()) << i;
            delete breps[i];
        }
    }
}

namespace {

std::string Bytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// A malformed trimmed surface whose point projections onto its degree-5
// surface never end by themselves (millions of Newton steps, a minute under
// the sanitizers): the face gives up once it has spent its solver budget and
// is reported as not made with that status; the file's free curve still
// arrives, and so do the parts of the failed trim that are asked for (the
// loop's model-space curve, and the untrimmed surface as a B-rep).
TEST(KernelImportFuzzReplay, AFaceThatSpendsItsSolverBudgetIsSkipped)
{
    std::string const bytes =
        Bytes(std::string(GK_TEST_DATA_DIR) + "/iges_kernel_fuzz_slow/crease-split-face-classification-point-projections-slow");
    ASSERT_FALSE(bytes.empty());
    qxtest::MemoryInput input(bytes.data(), bytes.size());
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    qxtest::KeepLogger logger;
    GkContext context{1000, 200, 200, 200};
    qxtest::RecordingReceptacle receptacle;
    receptacle.componentsOfFailedTrim = true;
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        QxSpxStack workspace;
        QxSpxIgesRead(QxStdString("fuzz.igs"), static_cast<QxIgesFile*>(nullptr),
                      static_cast<QxIgesAITEPAHandler*>(nullptr), false, true, true, false, workspace(), importer,
                      logger, options, nullptr);
    }
    ASSERT_EQ(1u, receptacle.exceptions.size());
    EXPECT_EQ(6, receptacle.exceptions[0].kind);
    EXPECT_EQ(GkSolveBudget::kSpent, receptacle.exceptions[0].status);
    EXPECT_EQ(2u, receptacle.curves.size());
    ASSERT_EQ(1u, receptacle.breps.size());
    EXPECT_EQ(1000, receptacle.breps[0]->ValidatePointers());
}

namespace {

// The kept slow inputs, in name order: one test each, so that the shards of
// the test program share them out evenly (each costs up to a solver budget
// per face, a few seconds under the sanitizers).
std::vector<std::string> SlowInputs()
{
    std::vector<std::string> files = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/iges_kernel_fuzz_slow");
    std::sort(files.begin(), files.end());
    return files;
}

class KernelImportSlowFuzzReplay : public ::testing::TestWithParam<std::string> {
};

} // namespace

TEST(KernelImportFuzzReplay, SlowInputsAreKept)
{
    EXPECT_FALSE(SlowInputs().empty());
}

TEST_P(KernelImportSlowFuzzReplay, ImportsWithoutFault)
{
    std::string const bytes = Bytes(GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(qxtest::IgesIntoKernelIsSound(bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Kept, KernelImportSlowFuzzReplay, ::testing::ValuesIn(SlowInputs()),
                         [](::testing::TestParamInfo<std::string> const& info) {
                             std::string name;
                             for (char c : info.param.substr(info.param.rfind('/') + 1))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
