// The real SAT files of the corpus read into kernel B-reps through the entry
// point: each answers its status, delivers its bodies as closed solids, and
// the solids measure what the file's own records work out to.

#include "SatFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double const kPi = 3.14159265358979323846;

struct CorpusCase {
    char const* file;
    long status;
    // B-reps delivered, and how many of them are solids and closed.
    unsigned breps, solids, closed;
    // Total volume and area of the solids from the records (0: not worked
    // out; the solids must then still enclose a positive volume).
    double volume, area;
    // Mass properties are left to the benchmark: thousands of faces.
    bool measure;
    std::vector<std::string> warnings;
};

// A unit cube with three holes of radius r through it along the axes: the
// cube less the union of three orthogonal cylinders (each pair meeting in a
// bicylinder of 16 r^3 / 3, all three in a tricylinder of 8 (2 - sqrt 2) r^3).
double const kHole = 0.1;
double const kThreeHoleVolume =
    1.0 - (3.0 * kPi * kHole * kHole - 16.0 * kHole * kHole * kHole +
           8.0 * (2.0 - std::sqrt(2.0)) * kHole * kHole * kHole);
double const kThreeHoleArea =
    6.0 - 6.0 * kPi * kHole * kHole + 6.0 * kPi * kHole - 24.0 * std::sqrt(2.0) * kHole * kHole;

// A die: a 100 cube whose edges and corners are rounded to radius 5, with 21
// pips, each a cap of depth 5 cut by a sphere of radius 20, all scaled by the
// body's transform from millimetres to inches.
double const kInch = 25.4;
double const kDieVolume = (90.0 * 90.0 * 90.0 + 6.0 * 90.0 * 90.0 * 5.0 + 12.0 * 90.0 * kPi * 25.0 / 4.0 +
                           4.0 / 3.0 * kPi * 125.0 - 21.0 * kPi * 25.0 * 55.0 / 3.0) /
                          (kInch * kInch * kInch);
double const kDieArea =
    (6.0 * 90.0 * 90.0 + 12.0 * 90.0 * kPi * 5.0 / 2.0 + 4.0 * kPi * 25.0 + 21.0 * (2.0 * kPi * 20.0 * 5.0 - kPi * 175.0)) /
    (kInch * kInch);

// The implant rod: a cylinder of radius 1.5875 and length 100.
double const kRod = 1.5875;

std::vector<CorpusCase> const& Cases()
{
    static std::vector<CorpusCase> const cases = {
        {"ansysed_implant_rod.sat", 1000, 1, 1, 1, kPi * kRod * kRod * 100.0,
         2.0 * kPi * kRod * 100.0 + 2.0 * kPi * kRod * kRod, true, {}},
        // No closed form: the volume and area the peer measures on the solid
        // written out as STEP, its torus faces trimmed by the peer itself.
        {"ccx_knuckle.sat", 1000, 1, 1, 1, 11973.4697, 6697.07971, true, {}},
        // A cylinder of radius 4 and height 10 with one of radius 1 and height
        // 5 on top.
        {"cgma_hollow.sat", 1000, 1, 1, 1, 165.0 * kPi, 122.0 * kPi, true, {}},
        {"cgma_huge.sat", 1000, 1, 1, 1, 0.0, 0.0, false, {}},
        // A 10 cube, and a 20 cube hollowed by a 10 cube.
        {"dagmc_cubes.sat", 1000, 2, 2, 2, 8000.0, 3600.0, true, {}},
        {"dagmc_cylinder.sat", 1000, 1, 1, 1, 2000.0 * kPi, 600.0 * kPi, true, {}},
        {"ezdxf_cube777.sat", 1000, 1, 1, 1, 777.0 * 777.0 * 777.0, 6.0 * 777.0 * 777.0, true, {}},
        {"invl_Dice.sat", 1000, 1, 1, 1, kDieVolume, kDieArea, true, {}},
        {"meshkit_threeholecube.sat", 1000, 1, 1, 1, kThreeHoleVolume, kThreeHoleArea, true, {}},
        {"pymech_longbar.sat", 1000, 1, 1, 1, 80.0, 168.0, true, {}},
    };
    return cases;
}

bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class SatCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(SatCorpus, BodiesAreClosedSolidsOfTheirVolume)
{
    CorpusCase const& c = GetParam();
    std::string const path = std::string(GK_CORPUS_DIR) + "/sat/" + c.file;
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    QxImportOptions options;
    EXPECT_EQ(QxKalyxSatRead(context, path.c_str(), log, options, r, nullptr), c.status);
    ASSERT_EQ(r.breps.size(), c.breps);
    unsigned solids = 0, closed = 0;
    for (size_t i = 0; i < r.breps.size(); ++i) {
        EXPECT_EQ(r.breps[i]->ValidatePointers(), 1000);
        solids += r.solid[i];
        closed += r.solid[i] && satfiles::Closed(r.breps[i]);
    }
    EXPECT_EQ(solids, c.solids);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(log.AtSeverity(4), c.warnings);
#if defined(__SANITIZE_ADDRESS__)
    // The rounded die takes tens of seconds unoptimised; the release tests
    // measure it.
    if (std::string(c.file) == "invl_Dice.sat")
        return;
#endif
    if (!c.measure)
        return;
    double volume = 0, area = 0;
    for (size_t i = 0; i < r.breps.size(); ++i) {
        if (!r.solid[i])
            continue;
        satfiles::Measure const m = satfiles::Precise(r.breps[i], 1e-7);
        ASSERT_EQ(m.status, 1000);
        EXPECT_GT(m.volume, 0.0) << i;
        volume += m.volume;
        area += m.area;
    }
    if (c.volume > 0.0) {
        EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(area, c.area, 1e-6 * c.area);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SatCorpus, ::testing::ValuesIn(Cases()),
                         [](::testing::TestParamInfo<CorpusCase> const& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The 1,794 faces of cgma_huge.sat are cut by round holes of radius 5, 210
// pairs of them with axes 10 apart: tangent along a line, each such line an
// edge of four faces in the file. The solid meshes closed, every mesh edge
// run once either way; joined by position, the two wedges' edges along each
// line become one mesh edge run twice either way, and those are the only
// ones.
TEST(SatCorpusMesh, TangentHolesOfTheHugePartMeetOnlyAlongTheirLines)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/sat/cgma_huge.sat";
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "measured in the release build only";
#endif
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    QxImportOptions options;
    ASSERT_EQ(QxKalyxSatRead(context, path.c_str(), log, options, r, nullptr), 1000);
    ASSERT_EQ(r.breps.size(), 1u);
    satfiles::MeshRuns const mesh = satfiles::Mesh(r.breps[0]);
    ASSERT_EQ(mesh.status, 1000);
    EXPECT_EQ(mesh.failed, 0);
    EXPECT_EQ(mesh.open, 0u);
    EXPECT_EQ(mesh.other, 0u);
    unsigned long once = 0, twice = 0, odd = 0;
    for (auto const& run : mesh.runs) {
        auto const back = mesh.runs.find({run.first.second, run.first.first});
        int const other = back == mesh.runs.end() ? 0 : back->second;
        once += run.second == 1 && other == 1;
        twice += run.second == 2 && other == 2;
        odd += !(run.second == other && run.second <= 2);
    }
    EXPECT_EQ(odd, 0u);
    // Each line one mesh edge, run either way.
    EXPECT_EQ(twice, 2u * 210u);
    EXPECT_GT(once, 0u);
}

// Every SAT file of the corpus is in the table above, so that a new one is
// not read unseen.
TEST(SatCorpus, EveryFileIsListed)
{
    std::vector<std::string> const files = qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/sat");
    if (files.empty())
        GTEST_SKIP() << "corpus absent: " << GK_CORPUS_DIR;
    for (std::string const& path : files) {
        std::string const name = path.substr(path.find_last_of('/') + 1);
        bool listed = false;
        for (CorpusCase const& c : Cases())
            listed = listed || name == c.file;
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
