// Real IGES files read by the neutral reader and converted into kernel
// B-reps: every solid a closed B-rep whose volume and area match the closed
// forms of the file's own dimensions.

#include "QxKalyxSpxObject.h"
#include "QxSpxIges.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"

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
    // How many of them are closed manifold solids without lamina edges.
    unsigned closed;
    // The reader's own answer (it refuses some B-reps of a file itself) and
    // the trimmed surfaces the conversion fails on, with their status.
    long readStatus;
    unsigned failedTrims;
    long failedStatus;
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
        EXPECT_EQ(QxSpxIgesRead(name, nullptr, nullptr, false, importer, logger, nullptr), c.readStatus);
        EXPECT_EQ(importer.ReportCounts(), 1000);
    }
    std::string log;
    for (auto const& m : logger.messages)
        log += std::to_string(m.first) + " " + m.second + "\n";
    EXPECT_EQ(receptacle.exceptions.size(), c.failedTrims);
    for (auto const& e : receptacle.exceptions) {
        EXPECT_EQ(e.kind, 6);
        EXPECT_EQ(e.status, c.failedStatus);
    }
    for (auto const& m : logger.messages)
        EXPECT_EQ(m.second.find("1005"), std::string::npos) << m.second;
    ASSERT_EQ(receptacle.breps.size(), c.breps) << log;
    unsigned closed = 0;
    for (GkBrep const* brep : receptacle.breps) {
        EXPECT_EQ(brep->ValidatePointers(), 1000);
        GkTA<GkEdge*> lamina(context);
        EXPECT_EQ(brep->GetLaminaEdges(lamina), 1000);
        closed += brep->IsManifoldSolid() && lamina.GetSize() == 0;
        if (c.volume > 0) {
            Mass m = Measure(brep);
            // The caps' UV trim curves are cubic fits of the circles; the
            // plane faces are measured along the exact edge circles, so both
            // files meet their closed forms at rounding level.
            EXPECT_NEAR(m.volume, c.volume, 1e-12 * c.volume);
            EXPECT_NEAR(m.area, c.area, 1e-12 * c.area);
        }
    }
    EXPECT_EQ(closed, c.closed);
}

// The cylinder: radius 25, length 150.
INSTANTIATE_TEST_SUITE_P(Iges, KernelImportCorpus,
                         ::testing::Values(CorpusCase{"OCC8842_cylinder_Ideas.igs", 1, 1, 1000, 0, 0,
                                                      kPi * 25 * 25 * 150, 2 * kPi * 25 * 150 + 2 * kPi * 25 * 25},
                                           CorpusCase{"OCC8842_cone_Ideas.igs", 1, 1, 1000, 0, 0, kPi * 35 * 35 * 100 / 3,
                                                      kPi * 35 * std::sqrt(35.0 * 35 + 100 * 100) + kPi * 35 * 35},
                                           CorpusCase{"bug22869_Spring.igs", 1, 1, 1000, 0, 0, 0, 0},
                                           CorpusCase{"BIGES.igs", 15, 0, 1000, 0, 0, 0, 0},
                                           CorpusCase{"OCC131-3.igs", 3, 0, 1000, 0, 0, 0, 0},
                                           CorpusCase{"PRO20359-L2.igs", 1, 0, 1000, 0, 0, 0, 0},
                                           CorpusCase{"UKI60998.igs", 11, 0, 1000, 0, 0, 0, 0}),
                         qxtest::FileCaseName<CorpusCase>);

} // namespace
