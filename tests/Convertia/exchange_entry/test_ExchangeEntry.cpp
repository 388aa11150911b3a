// The read entry points: receptacle, array and older forms of each format.

#include "ExchangeFixtures.h"
#include "QxKalyxIges.h"
#include "QxKalyxParasolid.h"
#include "QxKalyxSat.h"
#include "QxKalyxStep.h"
#include "QxStep.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkEdge.h"
#include "gkos_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Reads STEP, IGES, SAT and Parasolid files through their entry points and checks the status, the
// objects delivered and the log. Where a test passes arrays, what the reader puts into them
// belongs to the test, which deletes it by hand. The tests share one kernel context, built on
// first use and kept until the program ends, so it outlives the objects created in it. The
// allocation failures that one test switches on are global state and have to be switched off again
// before anything else runs.
GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

std::string const kTetrahedron = std::string(GK_TEST_DATA_DIR) + "/exchange_entry/tetrahedron.stp";

// Hands the reader the model the test has set and counts the requests. The count is mutable
// because the query it overrides is const.
struct StepFiller : qxtest::Answering<QxKalyxStepReceptacleInterface> {
    QxStepFile* ShouldFillThisStepFile() const override
    {
        ++asked;
        return model;
    }
    QxStepFile* model = nullptr;
    mutable int asked = 0;
};

// The tests on this fixture name the log files without a path, so they depend on the fixture's
// directory being the current one.
class ExchangeRead : public qxtest::InTemporaryDirectory {
protected:
    ExchangeRead() : InTemporaryDirectory("exchange_read", "QxKalyxStep.msg") {}
};

} // namespace

TEST(ExchangeReadEntry, StepIntoAReceptacleLogsOptionsThenCounts)
{
    qxtest::KeepLogger log;
    QxImportOptions options;
    qxtest::RecordingReceptacle r;
    ASSERT_EQ(QxKalyxStepRead(Context(), kTetrahedron.c_str(), log, options, r, nullptr), 1000);
    ASSERT_EQ(r.breps.size(), 1u);
    EXPECT_EQ(r.breps[0]->ValidatePointers(), 1000);
    EXPECT_EQ(qxtest::FaceCount(r.breps[0]), 4ul);
    // The option report, the reader's banner, then the count report last.
    auto at = [&](std::string const& prefix) {
        // Looks for the first message that begins with the prefix: rfind with position 0 can match
        // nowhere but at the start. Without a match the answer is -1.
        for (size_t i = 0; i < log.messages.size(); ++i)
            if (log.messages[i].second.rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // Has to come before the comparisons, because a missing option report would give -1 and pass
    // as earlier than the banner. Once this index is known to be 0 or more, the two comparisons
    // also prove that the banner and the counts are present.
    ASSERT_GE(at("QxSpxToKalyx options selected:"), 0);
    EXPECT_LT(at("QxSpxToKalyx options selected:"), at("QX STEP"));
    EXPECT_LT(at("QX STEP"), at("Breps:"));
    EXPECT_EQ(log.messages.back().second.rfind("Breps:", 0), 0u);

    // A format receptacle is asked for its model and the model is filled.
    QxStepFile model;
    StepFiller filler;
    filler.model = &model;
    ASSERT_EQ(QxKalyxStepRead(Context(), kTetrahedron.c_str(), log, options, filler, nullptr), 1000);
    EXPECT_EQ(filler.asked, 1);

    // A missing file fails in the reader; no counts are reported after it.
    qxtest::KeepLogger failed;
    EXPECT_NE(QxKalyxStepRead(Context(), "/no/such/file.stp", failed, options, r, nullptr), 1000);
    EXPECT_EQ(failed.Count("QxSpxToKalyx options selected:"), 1);
    // Runs before the SAT, IGES and Parasolid calls add to the same logger, so it speaks for the
    // failed STEP read alone.
    for (auto const& m : failed.messages)
        EXPECT_NE(m.second.rfind("Breps:", 0), 0u);
    EXPECT_NE(QxKalyxSatRead(Context(), "/no/such/file.sat", failed, options, r, nullptr), 1000);
    EXPECT_NE(qxiges_ReadIges(Context(), "/no/such/file.igs", 5, failed, r, nullptr), 1000);
    EXPECT_EQ(QxKalyxParasolidRead(Context(), "/no/such/file.x_t", failed, options, r, nullptr), 1001);
    EXPECT_EQ(failed.Count("QX Parasolid v0.6.7", 2), 1);
}

TEST(ExchangeReadEntry, StepAppendsAndIgesEmptiesTheHostsArrays)
{
    qxtest::KeepLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(Context());
    // Put in before the read to tell appending from replacing: afterwards it must still be at
    // index 0, with the new B-rep at index 1.
    GkBrep* own = qxtest::SquareFace(Context(), 5);
    breps.Add(own);
    GkTA<GkCurve*> curves(Context());
    ASSERT_EQ(QxKalyxStepRead(Context(), kTetrahedron.c_str(), log, options, header, nullptr, &curves, nullptr,
                              &breps, nullptr, nullptr),
              1000);
    ASSERT_EQ(breps.GetSize(), 2ul);
    EXPECT_EQ(breps[0], own);
    GkBrep* read = breps[1];
    EXPECT_EQ(qxtest::FaceCount(read), 4ul);

    // The IGES forms start from empty arrays; the objects stay the host's.
    std::string const empty =
        std::string(::testing::TempDir()) + "/exchange_empty_" + std::to_string(getpid()) + ".igs";
    {
        // The writer gets a logger of its own, so its messages cannot be mistaken for those of the
        // read below. The process id in the file name keeps parallel runs apart.
        qxtest::KeepLogger writeLog;
        ASSERT_EQ(qxiges_WriteIges(empty.c_str(), writeLog, nullptr, nullptr, nullptr, nullptr, nullptr), 1000);
    }
    qxtest::KeepLogger igesLog;
    ASSERT_EQ(QxKalyxIgesRead(Context(), empty.c_str(), igesLog, options, header, nullptr, &curves, nullptr, &breps,
                              nullptr, nullptr),
              1000);
    std::remove(empty.c_str());
    EXPECT_EQ(breps.GetSize(), 0ul);
    EXPECT_EQ(own->ValidatePointers(), 1000);
    // The wording follows the arguments: a null array gives "Didn't attempt", as for points and
    // instances, while an array that was passed but received nothing gives "Created 0".
    EXPECT_EQ(igesLog.Count("Didn't attempt to create GkPoints", 7), 1);
    EXPECT_EQ(igesLog.Count("Created 0 GkCurves", 7), 1);
    EXPECT_EQ(igesLog.Count("Created 0 GkBreps with 0 GkFaces", 7), 1);
    EXPECT_EQ(igesLog.Count("Didn't attempt to create GkAssemblyInstances", 7), 1);
    // The IGES read dropped both pointers from the array without deleting the objects, so they are
    // freed here through the copies kept in own and read.
    delete own;
    delete read;
}

TEST(ExchangeReadEntry, StepProductsGiveBrepsOrKernelInstances)
{
    // A real file of one product: the reader passes it as an assembly
    // instance of the product's shape, a closed solid.
    std::string const path = std::string(GK_CORPUS_DIR) + "/step/tr9_3dt-ct.stp";
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
    qxtest::KeepLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    // A closed solid here means consistent pointers, a manifold solid and no lamina edge, that is,
    // no edge with a face on one side only.
    auto expectSolid = [](GkBrep const* brep) {
        EXPECT_EQ(brep->ValidatePointers(), 1000);
        GkTA<GkEdge*> lamina(Context());
        EXPECT_EQ(brep->GetLaminaEdges(lamina), 1000);
        EXPECT_TRUE(brep->IsManifoldSolid() && lamina.GetSize() == 0);
    };
    // Without an instance array the instance is opened into its B-rep.
    GkTA<GkBrep*> breps(Context());
    ASSERT_EQ(QxKalyxStepRead(Context(), path.c_str(), log, options, header, nullptr, nullptr, nullptr, &breps,
                              nullptr, nullptr),
              1000);
    ASSERT_EQ(breps.GetSize(), 1ul);
    expectSolid(breps[0]);
    // Kept as a number because the B-rep is deleted next; the solid held by the assembly is
    // compared with it later.
    unsigned long const faces = qxtest::FaceCount(breps[0]);
    delete breps[0];
    // With one, the host gets the kernel instance of a kernel assembly that
    // holds the same solid.
    GkTA<GkBrep*> none(Context());
    GkTA<GkAssemblyInstance*> instances(Context());
    ASSERT_EQ(QxKalyxStepRead(Context(), path.c_str(), log, options, header, nullptr, nullptr, nullptr, &none,
                              &instances, nullptr),
              1000);
    EXPECT_EQ(none.GetSize(), 0ul);
    ASSERT_EQ(instances.GetSize(), 1ul);
    ASSERT_NE(instances[0]->GetAssembly(), nullptr);
    GkTA<GkSAGObject*> members(Context());
    ASSERT_EQ(instances[0]->GetAssembly()->GetComponents(members), 1000);
    ASSERT_EQ(members.GetSize(), 1ul);
    // Must pass before the downcast below, since static_cast checks nothing at run time.
    ASSERT_TRUE(members[0]->IsKindOf(16011));
    GkBrep const* held = static_cast<GkBrep const*>(static_cast<GkSAGObject const*>(members[0]));
    expectSolid(held);
    EXPECT_EQ(qxtest::FaceCount(held), faces);
    // The solid in held was borrowed from the instance's assembly, so it gets no delete of its
    // own.
    QxKalyxDeleteAssemblyInstance(instances[0]);
}

TEST_F(ExchangeRead, OlderFormsLogToTheirFixedFileOnly)
{
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(Context());
    // The order matters: 1 puts the message into the log, and the pass with 2 finds it gone only
    // if the second read starts the file afresh.
    for (int surfacesAsBreps : {1, 2}) {
        ASSERT_EQ(QxKalyxStepRead(Context(), kTetrahedron.c_str(), header, nullptr, nullptr, nullptr, &breps,
                                  surfacesAsBreps, 0, nullptr),
                  1000);
        std::string const log = Read("QxKalyxStep.msg");
        bool const on = log.find("Making untrimmed surfaces into BReps") != std::string::npos;
        EXPECT_EQ(on, surfacesAsBreps == 1) << surfacesAsBreps; // only 1 switches it on
    }
    // Each pass adds one B-rep, since the older form appends to the array too.
    EXPECT_EQ(breps.GetSize(), 2ul);
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    EXPECT_EQ(qxtest::FilesIn(directory), std::vector<std::string>{directory + "/QxKalyxStep.msg"});

    // A fixed log file that cannot be opened stops the read before it starts.
    std::remove("QxKalyxStep.msg");
    // A directory under the log's name makes opening the file fail whatever rights the user has,
    // which file permissions would not do for root.
    ASSERT_EQ(mkdir("QxKalyxStep.msg", 0700), 0);
    // Drops the pointers deleted above, so the count of 0 after the refused read is not blurred by
    // old entries.
    breps.ReSet();
    EXPECT_EQ(QxKalyxStepRead(Context(), kTetrahedron.c_str(), header, nullptr, nullptr, nullptr, &breps, 1, 0,
                              nullptr),
              2004);
    EXPECT_EQ(breps.GetSize(), 0ul);
    ASSERT_EQ(mkdir("QxKalyxSat.msg", 0700), 0);
    // The input does not exist either, so 2004 shows that the log is opened before the input is
    // looked at.
    EXPECT_EQ(QxKalyxSatRead(Context(), "missing.sat", header, nullptr, nullptr, nullptr, &breps, 1, 0, nullptr), 2004);
    ASSERT_EQ(mkdir("QxKalyxIges.msg", 0700), 0);
    EXPECT_EQ(qxiges_ReadIges(Context(), "missing.igs", nullptr, 1, nullptr, 1, &breps, 1, 0, nullptr), 2004);
    rmdir("QxKalyxStep.msg");
    rmdir("QxKalyxSat.msg");
    rmdir("QxKalyxIges.msg");
}

// Memory that runs out around a read stays inside the reader, which answers
// 1002: the heap gives out at the first kernel allocation after the message
// the logger arms on (a summary after the IGES read, the transfer of the
// Parasolid bodies), where the reads let std::bad_alloc out.
TEST(ExchangeReadEntry, AReadOutOfMemoryAnswers1002)
{
    struct Arming : qxtest::KeepLogger {
        using QxAbstractMessageLogger::Send;
        // Keeps the message first and then arms the failure, so storing the message is over before
        // the heap is cut off. The armed flag limits this to the first match; a later message with
        // the same prefix does not arm it again.
        long Send(QxMessageSeverityClass level, QxStdString const& message) override
        {
            long const status = KeepLogger::Send(level, message);
            if (!armed && std::string(message.c_str()).rfind(prefix, 0) == 0) {
                armed = true;
                gkos_SetAllocationFailures(1);
            }
            return status;
        }
        std::string prefix;
        bool armed = false;
    };
    struct Case {
        char format;
        std::string path;
        char const* prefix;
    } const cases[] = {
        {'I', std::string(GK_TEST_DATA_DIR) + "/exchange_entry/bipyramid_sheet.igs", "Breps:"},
        {'P', std::string(GK_TEST_DATA_DIR) + "/parasolid_fuzz/text/block.x_t", "Transferring "},
    };
    for (Case const& c : cases) {
        Arming log;
        log.prefix = c.prefix;
        QxImportOptions options;
        QxHeaderInfo header;
        GkTA<GkBrep*> breps(Context());
        GkTA<GkCurve*> curves(Context());
        // Starts at a value other than 1002, so a call left by an exception cannot pass the status
        // check.
        long status = 0;
        bool thrown = false;
        try {
            status = c.format == 'I' ? QxKalyxIgesRead(Context(), c.path.c_str(), log, options, header, nullptr,
                                                       &curves, nullptr, &breps, nullptr, nullptr)
                                     : QxKalyxParasolidRead(Context(), c.path.c_str(), log, options, header,
                                                            nullptr, &curves, nullptr, &breps, nullptr, nullptr);
        } catch (std::bad_alloc const&) {
            thrown = true;
        }
        // Switched off before the checks and deletes, so that a refusal still pending cannot
        // strike in them or in the next case.
        gkos_SetAllocationFailures(0);
        // Shows that the awaited message was really sent; without it no failure would have been
        // set up at all.
        EXPECT_TRUE(log.armed) << c.path;
        EXPECT_FALSE(thrown) << c.path;
        EXPECT_EQ(status, 1002) << c.path;
        // What was delivered before the heap gave out is the host's, whole.
        for (unsigned long i = 0; i < breps.GetSize(); ++i) {
            EXPECT_EQ(breps[i]->ValidatePointers(), 1000) << c.path;
            delete breps[i];
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
}
