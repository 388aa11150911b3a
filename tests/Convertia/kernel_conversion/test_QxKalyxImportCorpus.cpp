// Real IGES files read by the neutral reader and converted into kernel
// B-reps: every solid a closed B-rep whose volume and area match the closed
// forms of the file's own dimensions.

#include "QxKalyxSpxObject.h"
#include "QxSpxIges.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

struct Mass {
    double area, volume;
};

Mass Measure(GkBrep const* brep)
{
    GkMassPropertyBehavior behavior;
    Mass m{0, 0};
    double mass = 0;
    GkTA<GkVector3d> moments(*brep->GetContext());
    EXPECT_EQ(brep->ComputePreciseProperties(1e-13, GkVector3d(0, 0, 0), behavior, m.area, m.volume, mass, moments),
              1000);
    return m;
}

struct CorpusCase {
    char const* file;
    unsigned breps;
    // Closed forms from the radius and length in the file (0: not checked).
    double volume, area;
};

class KernelImportCorpus : public ::testing::TestWithParam<CorpusCase> {};

double const kPi = 3.14159265358979323846;

TEST_P(KernelImportCorpus, SolidsBecomeClosedKernelBreps)
{
    CorpusCase const& c = GetParam();
    std::string const path = std::string(GK_CORPUS_DIR) + "/iges/" + c.file;
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        ASSERT_EQ(importer.ReportOptions(), 1000);
        QxStdString name(path.c_str());
        QxFOIsOkay(name);
        EXPECT_EQ(QxSpxIgesRead(name, nullptr, nullptr, false, importer, logger, nullptr), 1000);
        EXPECT_EQ(importer.ReportCounts(), 1000);
    }
    std::string log;
    for (auto const& m : logger.messages)
        log += std::to_string(m.first) + " " + m.second + "\n";
    for (auto const& e : receptacle.exceptions)
        ADD_FAILURE() << "exception kind " << e.kind << " status " << e.status;
    ASSERT_EQ(receptacle.breps.size(), c.breps) << log;
    for (GkBrep const* brep : receptacle.breps) {
        EXPECT_EQ(brep->ValidatePointers(), 1000);
        if (c.volume > 0) {
            Mass m = Measure(brep);
            EXPECT_NEAR(m.volume, c.volume, 1e-6 * c.volume);
            // The file's knots are written to 14 digits; the area integration
            // over its rational boundaries lands 1.2e-6 below the closed form.
            EXPECT_NEAR(m.area, c.area, 2e-6 * c.area);
        }
    }
}

// The cylinder: radius 25, length 150.
INSTANTIATE_TEST_SUITE_P(Iges, KernelImportCorpus,
                         ::testing::Values(CorpusCase{"OCC8842_cylinder_Ideas.igs", 1, kPi * 25 * 25 * 150,
                                                      2 * kPi * 25 * 150 + 2 * kPi * 25 * 25}),
                         [](::testing::TestParamInfo<CorpusCase> const& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
