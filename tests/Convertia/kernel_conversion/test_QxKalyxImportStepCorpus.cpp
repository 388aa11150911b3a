// Real STEP files translated into neutral objects and converted into kernel
// B-reps: every B-rep has sound pointers, the closed ones are manifold solids
// without lamina edges, and a solid the kernel cannot take arrives as its
// faces after one exception. The products arrive as assembly instances, which
// the receptacle opens into their B-reps.

#include "QxKalyxSpxObject.h"
#include "QxSpxStepProcessor.h"
#include "QxStep.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

struct StepCase {
    char const* file;
    unsigned breps;
    // How many of them are closed manifold solids without lamina edges.
    unsigned closed;
    // Solids the kernel refused (exception kind 7, status 1001), delivered as faces.
    unsigned failedSolids;
    unsigned surfaces, curvePieces;
};

class KernelImportStepCorpus : public ::testing::TestWithParam<StepCase> {};

TEST_P(KernelImportStepCorpus, SolidsBecomeValidKernelBreps)
{
    StepCase const& c = GetParam();
    std::string const path = std::string(GK_CORPUS_DIR) + "/step/" + c.file;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        QxSpxStack workspace;
        std::string const text = qxtest::ReadWholeFile(path);
        QxStepInput in;
        in.AttachMemory(text.data(), text.size());
        QxStepFile model;
        ASSERT_EQ(model.Read(in, logger, nullptr), 1000);
        QxSpxStepProcessor processor(model, workspace(), logger, nullptr);
        ASSERT_EQ(processor.SendToInterface(importer), 1000);
        EXPECT_EQ(importer.ReportCounts(), 1000);
    }
    for (auto const& m : logger.messages)
        EXPECT_EQ(m.second.find("1005"), std::string::npos) << m.second;
    EXPECT_EQ(receptacle.exceptions.size(), c.failedSolids);
    for (auto const& e : receptacle.exceptions) {
        EXPECT_EQ(e.kind, 7);
        EXPECT_EQ(e.status, 1001);
    }
    EXPECT_EQ(receptacle.surfaces.size(), c.surfaces);
    EXPECT_EQ(receptacle.curves.size(), c.curvePieces);
    ASSERT_EQ(receptacle.breps.size(), c.breps);
    unsigned closed = 0;
    for (GkBrep const* brep : receptacle.breps) {
        EXPECT_EQ(brep->ValidatePointers(), 1000);
        GkTA<GkEdge*> lamina(context);
        EXPECT_EQ(brep->GetLaminaEdges(lamina), 1000);
        closed += brep->IsManifoldSolid() && lamina.GetSize() == 0;
    }
    EXPECT_EQ(closed, c.closed);
}

// The assemblies of 118 parts and the files of several thousand faces take
// tens of seconds under the sanitizers and stay out of the table.
INSTANTIATE_TEST_SUITE_P(
    Step, KernelImportStepCorpus,
    ::testing::Values(
                      StepCase{"trj8_c2-id-214.stp", 1, 0, 0, 0, 1},
                      StepCase{"bug25013_25013face.stp", 1, 0, 0, 0, 0},
                      StepCase{"trj9_c2-tu-214.stp", 1, 0, 0, 0, 1},
                      StepCase{"tr9_3dt-ct.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj6_c1-tu-214.stp", 2, 1, 0, 0, 1},
                      StepCase{"trj7_c2-ac-214.stp", 1, 0, 0, 0, 1},
                      StepCase{"xr1-tu-nut.stp", 1, 1, 0, 0, 0},
                      StepCase{"bug3883_xr2-ct-214_bolt.stp", 1, 1, 0, 0, 0},
                      StepCase{"pr1ct.stp", 4, 4, 0, 0, 0},
                      StepCase{"OCC2368.stp", 1, 1, 0, 0, 0},
                      StepCase{"tr8_bv1_ct.stp", 1, 1, 0, 0, 0},
                      StepCase{"bug28345_30338.stp", 2, 2, 0, 0, 0},
                      StepCase{"trj4_d2-tu-214.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj1_io1-tc.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj5_d3-tu-214.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj2_io1-pe-203.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj5_k1-ug-214.stp", 1, 1, 0, 0, 0},
                      StepCase{"xr1-db-214_5.stp", 1, 1, 0, 0, 6},
                      StepCase{"trj7_c2-td-203.stp", 0, 0, 0, 4, 20},
                      StepCase{"trj10_ap209-eb.stp", 76, 2, 0, 0, 0},
                      StepCase{"trj4_k1_top-pe-203.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj6_k1-pe-214.stp", 1, 1, 0, 0, 0},
                      StepCase{"trj8_k1-pe-214.stp", 1, 1, 0, 0, 7}),
    qxtest::FileCaseName<StepCase>);

} // namespace
