// The built-in schema: generated from one table, every builder at the edges
// of its versions, layouts copied by hand from the node-type descriptions,
// and refusals of the generator.

#include "QxParasolidAutoSchema.h"
#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using qxtest::KeepLogger;

namespace {

using Names = std::vector<std::string>;

// Builds the schema in two steps: the frame is set from a name such as SCH_1_7002, then the
// built-in types are added for that version. The status of the first step that fails is returned,
// so 1000 means both worked.
long BuildAt(QxParasolidSchema& schema, unsigned int version)
{
    KeepLogger log;
    std::string text = "SCH_1_" + std::to_string(version);
    long status = schema.SetFrameFromVersion(QxStdString("k"), QxStdString(text.c_str()), log);
    if (status != 1000)
        return status;
    return QxParasolidInlineSchema::MakeSchema(schema);
}

// Names of the fields in layout order, which the comparisons depend on. A type that the schema
// does not know gives an empty list.
Names FieldsAt(int type, unsigned int version)
{
    QxParasolidSchema schema;
    EXPECT_EQ(BuildAt(schema, version), 1000);
    QxParasolidObjectIO const* layout = nullptr;
    Names names;
    if (schema.GetTypeIO(type, layout) != 1000)
        return names;
    for (std::uint32_t i = 0; i < layout->GetFieldCount(); ++i)
        names.push_back(layout->GetField(i)->GetFieldName().c_str());
    return names;
}

// A file that cannot be opened gives an empty string and no error, so callers check for content
// where it matters.
std::string Slurp(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the generator on a table; its exit status and what it printed.
int Generate(std::string const& table, std::string& said)
{
    // One folder per process: other runs of these tests may share the folder.
    std::string dir = testing::TempDir() + "/qxparasolid_gen_bad_" + std::to_string(getpid());
    std::string mk = "mkdir -p " + dir + "/Convertia/schema";
    if (std::system(mk.c_str()) != 0)
        return -1;
    // The stream is a temporary that is closed at the end of this statement, so the table is
    // completely on disk before the generator starts.
    std::ofstream(dir + "/Convertia/schema/qxparasolid_types.txt") << table;
    // The same folder serves as source root and as output folder, which keeps bad tables away from
    // the real sources. Error output is joined to standard output so that said also receives the
    // refusals.
    std::string command = "python3 " + std::string(GK_SOURCE_ROOT) + "/tools/gen_qxparasolid.py " + dir + " " +
                          dir + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    said.clear();
    char buffer[256];
    // Reads until the generator closes its output, so it cannot get stuck on a full pipe before
    // pclose waits for it.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    // pclose returns a wait status, not the bare exit code, so callers compare it with 0 and
    // nothing else. A pipe that could not be opened gives -1, which also counts as a failure.
    return pipe ? pclose(pipe) : -1;
}

} // namespace

TEST(ParasolidBuiltinSchema, GeneratedSourcesMatchTheTable)
{
    if (std::system("python3 -c 0 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    std::string root = GK_SOURCE_ROOT;
    // The output goes to a temporary folder named after the process, so the sources under test are
    // compared and not overwritten.
    std::string out = testing::TempDir() + "/qxparasolid_gen_" + std::to_string(getpid());
    std::string command = "python3 " + root + "/tools/gen_qxparasolid.py " + root + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (char const* file :
         {"Convertia/inc/QxParasolidAutoSchema.h", "Convertia/src/QxParasolidAutoSchema.cpp",
          "Convertia/src/QxParasolidAutoSchemaRows1.cpp", "Convertia/src/QxParasolidAutoSchemaRows2.cpp",
          "Convertia/src/QxParasolidAutoSchemaRows3.cpp", "Convertia/src/QxParasolidAutoSchemaRows4.cpp"}) {
        std::string committed = Slurp(root + "/" + file);
        // Two missing files would both read as empty and compare equal, hence the check for
        // content first.
        EXPECT_FALSE(committed.empty()) << file;
        EXPECT_EQ(committed, Slurp(out + "/" + file)) << file;
    }
}

TEST(ParasolidBuiltinSchema, GeneratorRefusesBadTables)
{
    if (std::system("python3 -c 0 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    // Each table breaks the rule named by its message. The tables hold one or two type rows, far
    // from the full 158, yet the message for the broken row must still appear; the last table has
    // no other defect than the number of types.
    struct Case {
        char const* table;
        char const* message;
    } const cases[] = {
        {"T | 2 | W | w | -\nF | 2 | ws | x | 1 | 1 | all\n", "not one of the fourteen letters"},
        {"T | 2 | W | w | -\nF | 2 | ws | c | 9000 | 1 | all\n", "is not 0, 1 or 2-8192"},
        {"T | 20 | W | w | -\n", "lies in a gap"},
        {"T | 186 | W | w | -\n", "outside 1-185"},
        {"T | 2 | W | w | -\nT | 2 | W | w | -\n", "given twice"},
        {"T | 2 | W | w | 18106\n", "above 18105"},
        {"T | 2 | W | w | -\n", "not the 158"},
    };
    for (auto const& c : cases) {
        std::string said;
        EXPECT_NE(Generate(c.table, said), 0) << c.table;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    // Band checks need a full table: one broken row in the real one.
    std::string table = Slurp(std::string(GK_SOURCE_ROOT) + "/Convertia/schema/qxparasolid_types.txt");
    // Each row is added at the end of the real table and names type 2 by its number. That type
    // already has the field ws, so a second ws clashes with it, and the field more becomes a
    // second one of variable length.
    struct Edit {
        char const* row;
        char const* message;
    } const edits[] = {
        {"F | 2 | ws | c | 0 | 1 | 7000..\n", "does not start at 0 or K+1"},
        {"F | 2 | ws | c | 0 | 0 | all\n", "twice in one band"},
        {"F | 2 | more | c | 1 | 1 | all\n", "two variable-length fields"},
    };
    for (auto const& e : edits) {
        std::string said;
        EXPECT_NE(Generate(table + e.row, said), 0) << e.row;
        EXPECT_NE(said.find(e.message), std::string::npos) << said;
    }
}

TEST(ParasolidBuiltinSchema, RegistersExactlyTheBuiltInTypes)
{
    std::set<int> const expected = {
        1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  29,
        30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,
        50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
        70,  71,  72,  73,  74,  75,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,
        94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
        114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133,
        134, 135, 136, 137, 138, 139, 141, 145, 146, 147, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
        160, 161, 162, 163, 168, 169, 170, 171, 172, 173, 174, 175, 180, 181, 182, 183, 184, 185};
    ASSERT_EQ(expected.size(), 158u);
    // The lowest and the highest version that an unsigned int can hold. The set of types is the
    // same at both ends; what a version changes is the fields within a type.
    for (unsigned int version : {0u, 4294967295u}) {
        QxParasolidSchema schema;
        ASSERT_EQ(BuildAt(schema, version), 1000);
        std::set<int> got;
        for (auto const* e = schema.GetLayouts().begin(); e != schema.GetLayouts().end(); ++e)
            got.insert(e->first);
        EXPECT_EQ(got, expected) << version;
    }
}

TEST(ParasolidBuiltinSchema, EveryThresholdEdgeBuilds)
{
    // The thresholds of every type, read from the table; each K and K + 1.
    std::ifstream table(std::string(GK_SOURCE_ROOT) + "/Convertia/schema/qxparasolid_types.txt");
    // Starts with the lowest version, the first one above the highest threshold that the generator
    // accepts (18105), and the highest possible version.
    std::set<unsigned int> versions = {0u, 18106u, 4294967295u};
    std::string line;
    while (std::getline(table, line)) {
        // Looks at the type rows alone; their last column lists the thresholds, separated by
        // commas.
        if (line.rfind("T |", 0) != 0)
            continue;
        std::string last = line.substr(line.rfind('|') + 1);
        std::stringstream ks(last);
        std::string k;
        // A type without thresholds has a dash in that column, and a piece without digits is
        // passed over because stoul would throw on it.
        while (std::getline(ks, k, ','))
            if (k.find_first_of("0123456789") != std::string::npos) {
                unsigned int value = static_cast<unsigned int>(std::stoul(k));
                // A threshold K is the last version of one band and K + 1 the first of the next.
                // The field periodic of type 136, absent at 5029 and present at 5030, shows such
                // an edge.
                versions.insert(value);
                versions.insert(value + 1);
            }
    }
    // If the table could not be read, just the three starting versions would be left and the loop
    // below would prove little.
    ASSERT_GT(versions.size(), 100u);
    for (unsigned int version : versions) {
        QxParasolidSchema schema;
        ASSERT_EQ(BuildAt(schema, version), 1000) << version;
        EXPECT_EQ(schema.GetTypeCount(), 158u) << version;
    }
}

TEST(ParasolidBuiltinSchema, LayoutsAtTheEdgesOfTheirVersions)
{
    // The order of the names counts as much as the names. Type 136 gains periodic between 5029 and
    // 5030, and by 7002 its vertices, multiplicities and knots have moved to the end. Type 29
    // gains geometric_owner at 5021. Type 1 has no fields at all.
    struct Case {
        int type;
        unsigned int version;
        Names fields;
    } const cases[] = {
        {136, 5029,
         {"degree", "n_vertices", "bspline_vertices", "knot_type", "n_knots", "knot_mult", "knots", "closed",
          "rational", "curve_form", "vertex_dim"}},
        {136, 5030,
         {"degree", "n_vertices", "bspline_vertices", "knot_type", "n_knots", "knot_mult", "knots", "periodic",
          "closed", "rational", "curve_form", "vertex_dim"}},
        {136, 7002,
         {"degree", "n_vertices", "vertex_dim", "n_knots", "knot_type", "periodic", "closed", "rational",
          "curve_form", "bspline_vertices", "knot_mult", "knots"}},
        {29, 5020, {"node_id", "attributes_features", "owner", "next", "previous", "pvec"}},
        {29, 5021, {"node_id", "attributes_features", "owner", "next", "previous", "geometric_owner", "pvec"}},
        {30, 4022,
         {"node_id", "attributes_features", "owner", "next", "previous", "use_count", "sense", "tolerance", "pvec",
          "direction"}},
        {30, 5033, {"node_id", "attributes_features", "owner", "next", "previous", "geometric_owner", "sense", "pvec",
                    "direction"}},
        {15, 7002, {"node_id", "attributes_features", "halfedge", "face", "next"}},
        {1, 7002, {}},
        {2, 0, {"ws"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(FieldsAt(c.type, c.version), c.fields) << c.type << " at " << c.version;
}

TEST(ParasolidBuiltinSchema, FailingAllocationKeepsEarlierTypes)
{
    long failures = 0;
    // The values spread the refused allocation from the very start of the build to far into it. A
    // large one may lie beyond the last allocation, in which case the build succeeds and the round
    // is passed over.
    for (long skip : {0L, 3L, 40L, 400L, 2000L, 8000L}) {
        QxParasolidSchema schema;
        KeepLogger log;
        ASSERT_EQ(schema.SetFrameFromVersion(QxStdString("k"), QxStdString("SCH_1_7002"), log), 1000);
        long status = 0;
        {
            // The inner block limits the refusal to MakeSchema. The frame is set up before it, and
            // the checks, which allocate too, come after it.
            AllocationFailures refuse(1, skip);
            status = QxParasolidInlineSchema::MakeSchema(schema);
        }
        if (status == 1000)
            continue;
        ++failures;
        EXPECT_EQ(status, 1002) << skip;
        // The build stops at the type that could not be allocated, so fewer than all 158 are
        // registered.
        EXPECT_LT(schema.GetTypeCount(), 158u) << skip;
    }
    // Makes sure that at least one round really hit an allocation; otherwise the checks above
    // would not have run.
    EXPECT_GT(failures, 0);
}

TEST(ParasolidBuiltinSchema, FieldCountsPerBandAsTheTypesStateThem)
{
    // Declared and read counts per version range, copied from the type descriptions.
    struct Case {
        char const* type;
        std::vector<std::pair<int, int>> counts;
    } const cases[] = {
        {"// 12 BODY:",
         {{17, 15}, {18, 16}, {20, 18}, {18, 15}, {21, 18}, {23, 18}, {21, 18}, {24, 21}, {24, 21}, {25, 22}, {26, 23},
          {28, 24}, {27, 23}}},
        {"// 15 LOOP:", {{5, 5}, {6, 5}, {7, 5}}},
        {"// 124 B_SURFACE:", {{13, 13}, {14, 14}, {10, 10}, {9, 9}, {9, 8}, {9, 9}}},
    };
    // The four row files are joined, so the test does not depend on which of them holds a type.
    std::string all;
    for (int k = 1; k <= 4; ++k)
        all += Slurp(std::string(GK_SOURCE_ROOT) + "/Convertia/src/QxParasolidAutoSchemaRows" + std::to_string(k) +
                     ".cpp");
    for (auto const& c : cases) {
        // The line feed in front makes the search match at the start of a line, and the colon in
        // the type text ends the name.
        std::size_t at = all.find(std::string("\n") + c.type);
        ASSERT_NE(at, std::string::npos) << c.type;
        std::string line = all.substr(at + 1, all.find('\n', at + 1) - at - 1);
        std::vector<std::pair<int, int>> got;
        std::size_t pos = 0;
        // Each pair stands as a number, the words between, and a second number. For 17 and 15, pos
        // is the blank after 17: rfind finds the blank before 17, and the 15 starts 11 characters
        // after pos, the length of the searched text.
        while ((pos = line.find(" declared, ", pos)) != std::string::npos) {
            std::size_t start = line.rfind(' ', pos - 1) + 1;
            int declared = std::stoi(line.substr(start, pos - start));
            int held = std::stoi(line.substr(pos + 11));
            got.emplace_back(declared, held);
            // Moves past this match; without it find would return the same place for ever.
            pos += 11;
        }
        EXPECT_EQ(got, c.counts) << line;
    }
}
