// The walk of the import from the root: tolerance, counts, worlds, lists of
// parts, assemblies, instances, transforms, and files whose chains or parts
// loop back on themselves.

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

// Stands at the receiving end of the import and copies what it is passed into plain values, so the
// tests can look at them after the processor and its workspace are gone. Each method returns 1000
// to let the walk go on.
class RecordingImporter : public QxSpxImporterInterface {
public:
    long PassHeader(QxHeaderInfo const& header) override
    {
        headerTolerance = header.GetGlobalTolerance();
        QxUnits unit;
        header.GetGlobalUnits(unit, scale);
        units = unit;
        return 1000;
    }
    long PassTolerance(double value) override
    {
        tolerance = value;
        return 1000;
    }
    // The tests read the last two counts as bodies and faces: one body with six faces gives {0, 0,
    // 0, 0, 1, 6}.
    long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int t, unsigned int b,
                          unsigned int f) override
    {
        counts = {p, c, s, t, b, f};
        return 1000;
    }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance) override
    {
        QxStdString name = id.GetName();
        QxFOIsOkay(name);
        ids.push_back(name.c_str());
        // Counts the direct members of the assembly as the distance between its iterators; an
        // assembly whose instances all failed gives 0.
        members.push_back(static_cast<int>(instance->GetAssembly()->End() - instance->GetAssembly()->Begin()));
        return 1000;
    }
    // The start values differ from what the tests expect, so a call that was never made shows up
    // as a wrong value.
    double tolerance = -1, headerTolerance = -1, scale = 0;
    int units = -1;
    std::vector<unsigned int> counts;
    std::vector<std::string> ids;
    std::vector<int> members;
};

// Result of one run. The status of reading is kept apart from that of the conversion, so a test
// can first make sure that its node text was readable and then judge the conversion alone.
struct Import {
    long read = 0;
    long status = 0;
    RecordingImporter importer;
    KeepLogger log;
};

// Reads the image and converts it, even when reading failed; tests that depend on the read assert
// out.read themselves. The workspace is declared before the processor and so outlives it.
void RunImport(std::string const& image, Import& out)
{
    QxParasolidFile file;
    // Reading logs to a logger of its own, so the messages and counts in out.log come from the
    // conversion.
    KeepLogger readLog;
    out.read = qxtest::ReadTransmit(image, file, readLog);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), out.log, nullptr);
    out.status = processor.SendToInterface(out.importer);
}

// A body with one region, one shell and a chain of n front faces starting at
// first; the faces' chain closes on itself when loop is set.
std::string BodyNodes(PsTextNodes const& t, unsigned int body, unsigned int first, int n, bool loop = false,
                      char const* tolerance = "0.001 ")
{
    // Node numbers follow from first and n: with first 10 and n 6 the faces are 10 to 15, the
    // region is 16 and the shell 17. Bodies in one file need ranges that do not overlap.
    unsigned int region = first + n, shell = first + n + 1;
    std::string s = t.Node(12, body, {{"res_linear", tolerance}, {"region", std::to_string(region) + " "}});
    s += t.Node(19, region, {{"body", std::to_string(body) + " "}, {"shell", std::to_string(shell) + " "}});
    s += t.Node(13, shell, {{"body", std::to_string(body) + " "}, {"front_face", std::to_string(first) + " "}});
    for (int i = 0; i < n; ++i) {
        // The last face points to 0, which ends the chain, or back to the first face when loop is
        // set.
        unsigned int next = i + 1 < n ? first + i + 1 : (loop ? first : 0);
        s += t.Node(14, first + i, {{"next_front", std::to_string(next) + " "}, {"shell", std::to_string(shell) + " "}});
    }
    return s;
}

} // namespace

TEST(ParasolidImport, BodyRootGivesToleranceHeaderAndCounts)
{
    PsTextNodes t;
    Import run;
    RunImport(t.File(BodyNodes(t, 1, 10, 6)), run);
    ASSERT_EQ(run.read, 1000);
    EXPECT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.tolerance, 0.001);
    EXPECT_EQ(run.importer.headerTolerance, 0.001);
    EXPECT_EQ(run.importer.units, QX_METERS);
    EXPECT_EQ(run.importer.scale, 1.0);
    EXPECT_EQ(run.importer.counts, (std::vector<unsigned int>{0, 0, 0, 0, 1, 6}));
}

TEST(ParasolidImport, WorldChainsAndLoopingFaceChains)
{
    PsTextNodes t;
    std::string nodes = t.Node(101, 1, {{"body", "2 "}});
    // This body takes nodes 10 to 14: faces 10 to 12, region 13 and shell 14. Face 12 points back
    // to face 10.
    nodes += BodyNodes(t, 2, 10, 3, true, "0.25 ");
    // The second body of the chain: next of body 2 is patched in below.
    nodes += BodyNodes(t, 3, 20, 2);
    // This text has to match what BodyNodes wrote for body 2, field for field. Otherwise find
    // returns npos and replace throws.
    std::string const first = t.Node(12, 2, {{"res_linear", "0.25 "}, {"region", "13 "}});
    std::string const linked = t.Node(12, 2, {{"res_linear", "0.25 "}, {"region", "13 "}, {"next", "3 "}});
    nodes.replace(nodes.find(first), first.size(), linked);
    Import run;
    RunImport(t.File(nodes), run);
    ASSERT_EQ(run.read, 1000);
    EXPECT_EQ(run.status, 1000);
    // The tolerance comes from the first body of the chain; the second one has 0.001.
    EXPECT_EQ(run.importer.tolerance, 0.25);
    // Three faces of the looping chain plus two of the second body make five, so the loop ends
    // after one round.
    EXPECT_EQ(run.importer.counts, (std::vector<unsigned int>{0, 0, 0, 0, 2, 5}));
}

TEST(ParasolidImport, TwoInstancesOfOneBody)
{
    PsTextNodes t;
    // Assembly 1 reaches instance 2 through sub_instance and instance 3 through next_in_part. Both
    // place body 5, and instance 2 also has a transform.
    std::string nodes = t.Node(10, 1, {{"res_linear", "0.5 "}, {"sub_instance", "2 "}});
    nodes += t.Node(11, 2, {{"part", "5 "}, {"next_in_part", "3 "}, {"transform", "4 "}});
    nodes += t.Node(11, 3, {{"part", "5 "}});
    nodes += t.Node(100, 4,
                    {{"rotation_matrix", "0 -1 0 1 0 0 0 0 1 "}, {"translation_vector", "1 2 3 "}, {"scale", "2 "}});
    nodes += BodyNodes(t, 5, 10, 1);
    Import run;
    RunImport(t.File(nodes), run);
    ASSERT_EQ(run.read, 1000);
    EXPECT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.tolerance, 0.5);
    // The body is counted once per instance: one body node with one face gives two bodies and two
    // faces.
    EXPECT_EQ(run.importer.counts, (std::vector<unsigned int>{0, 0, 0, 0, 2, 2}));
    ASSERT_EQ(run.importer.ids.size(), 1u);
    // The identifier passed with an assembly is named after its node number.
    EXPECT_EQ(run.importer.ids[0], "1");
    EXPECT_EQ(run.importer.members, std::vector<int>{2});
}

TEST(ParasolidImport, TransformTakesTheFileOrderTimesScale)
{
    PsTextNodes t;
    std::string nodes = t.Node(12, 1) +
                        t.Node(100, 2, {{"rotation_matrix", "0 -1 0 1 0 0 0 0 1 "},
                                        {"translation_vector", "1 2 3 "},
                                        {"scale", "2 "}});
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(qxtest::ReadTransmit(t.File(nodes), file, log), 1000);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), log, nullptr);
    rmatrix* matrix = nullptr;
    ASSERT_EQ(processor.ProcessTransform(2, matrix), 1000);
    QxSpxPoint p(1, 0, 0);
    ASSERT_EQ(p.Transform(matrix), 1000);
    // The box of a single point has its minimum at that point, which gives access to the moved
    // coordinates.
    minmaxbox box;
    ASSERT_EQ(p.GetMinMaxBox(box), 1000);
    // A quarter turn about z, doubled, then moved: (1, 0, 0) goes to (1, 4, 3).
    EXPECT_NEAR(box.xmin, 1, 1e-12);
    // The turn takes (1, 0, 0) to (0, 1, 0), the scale to (0, 2, 0) and the translation to (1, 4,
    // 3). A transposed matrix would give y = 0, and a scaled translation y = 6.
    EXPECT_NEAR(box.ymin, 4, 1e-12);
    EXPECT_NEAR(box.zmin, 3, 1e-12);
    // Node 1 is a body, and a node of another type is refused with 1001.
    EXPECT_EQ(processor.ProcessTransform(1, matrix), 1001);
}

TEST(ParasolidImport, RootsThatFail)
{
    PsTextNodes t;
    // A null message means that the log is not checked for that case. The status 2325 belongs to
    // the two cases where a part contains itself; the instance of a point is logged but leaves the
    // status at 1000.
    struct Case {
        char const* what;
        std::string nodes;
        long status;
        char const* message;
        int severity;
    } const cases[] = {
        {"a point as root", t.Node(29, 1), 1001, "Don't know how to handle POINT as top node", 5},
        {"a world without body or assembly", t.Node(101, 1), 1001, nullptr, 0},
        {"no root", t.Node(12, 2), 1001, nullptr, 0},
        {"an assembly placing itself", t.Node(10, 1, {{"sub_instance", "2 "}}) + t.Node(11, 2, {{"part", "1 "}}),
         2325, nullptr, 0},
        {"a list of parts holding itself", t.Node(74, 1, {{"entries", "1|1 "}}), 2325,
         "Unable to find tolerance in file.  Using 1e-6.", 4},
        {"an instance of a point", t.Node(10, 1, {{"sub_instance", "2 "}}) + t.Node(11, 2, {{"part", "3 "}}) +
                                       t.Node(29, 3),
         1000, "Don't know how to handle POINT", 5},
    };
    for (auto const& c : cases) {
        Import run;
        RunImport(t.File(c.nodes), run);
        ASSERT_EQ(run.read, 1000) << c.what;
        EXPECT_EQ(run.status, c.status) << c.what;
        if (c.message)
            EXPECT_EQ(run.log.SeverityOf(c.message), c.severity) << c.what;
    }
    // The last case runs again for what the table cannot hold: the failed instance is reported
    // once, and its assembly is still passed on, with no members.
    Import run;
    RunImport(t.File(t.Node(10, 1, {{"sub_instance", "2 "}}) + t.Node(11, 2, {{"part", "3 "}}) + t.Node(29, 3)), run);
    EXPECT_EQ(run.log.Count("Unable to process instance 2", 5), 1);
    EXPECT_EQ(run.importer.members, std::vector<int>{0});
}

TEST(ParasolidImport, ListOfPartsConvertsEachEntry)
{
    PsTextNodes t;
    std::string nodes = t.Node(74, 1, {{"entries", "2|2 3 "}}) + t.Node(10, 2) + t.Node(10, 3);
    Import run;
    RunImport(t.File(nodes), run);
    ASSERT_EQ(run.read, 1000);
    EXPECT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.tolerance, 1e-6);
    // Empty assemblies reached through a list supply no tolerance, so the default is used, and the
    // warning appears once for the whole list, not once per entry.
    EXPECT_EQ(run.log.Count("Unable to find tolerance in file.  Using 1e-6.", 4), 1);
    EXPECT_EQ(run.importer.counts, (std::vector<unsigned int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(run.importer.ids, (std::vector<std::string>{"2", "3"}));
}

#include <dirent.h>
#include <fstream>
#include <sstream>

// Every kept fuzz input, text and binary, is read and converted again: none
// may crash, hang or leak.
TEST(ParasolidImport, KeptFuzzInputsReplay)
{
    int replayed = 0;
    for (char const* form : {"text", "binary"}) {
        std::string folder = std::string(GK_SOURCE_ROOT) + "/tests/data/parasolid_fuzz/" + form;
        DIR* dir = opendir(folder.c_str());
        // A folder that cannot be opened is skipped here; the minimum number of replayed files at
        // the end catches the case where both are absent.
        if (dir == nullptr)
            continue;
        while (dirent* entry = readdir(dir)) {
            // Leaves out the entries for the folder itself and its parent, along with hidden
            // files.
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(folder + "/" + entry->d_name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            Import run;
            // The statuses are not looked at, since an input may rightly be refused; getting
            // through the call is the test.
            RunImport(bytes.str(), run);
            ++replayed;
        }
        closedir(dir);
    }
    EXPECT_GE(replayed, 3);
}
