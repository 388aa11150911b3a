// Small SAT bodies written by hand, one for each way a real file went wrong:
// a lump with void shells, faces whose surface points the other way than the
// face, and records of a newer version than the reader knows. Each is read
// into kernel B-reps and measured against its closed form.

#include "SatFixtures.h"
#include "QxSpxSat.h"
#include "sat/SatTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using satfiles::SatWriter;
using satfiles::Shell;

namespace {

double const kPi = 3.14159265358979323846;

Shell Box(double x0, double y0, double z0, double x1, double y1, double z1, bool inward = false)
{
    Shell s;
    s.lo[0] = x0, s.lo[1] = y0, s.lo[2] = z0;
    s.hi[0] = x1, s.hi[1] = y1, s.hi[2] = z1;
    s.inward = inward;
    return s;
}

Shell Ball(double cx, double cy, double cz, double r, bool inward)
{
    Shell s;
    s.sphere = true;
    s.lo[0] = cx, s.lo[1] = cy, s.lo[2] = cz;
    s.hi[0] = r;
    s.inward = inward;
    return s;
}

struct LumpCase {
    char const* name;
    int version;
    std::vector<Shell> shells;
    double volume, area;
};

class SatLump : public ::testing::TestWithParam<LumpCase> {};

// One solid, closed, of the lump's volume: the outer shell's less its voids.
TEST_P(SatLump, IsOneClosedSolidOfItsVolume)
{
    LumpCase const& c = GetParam();
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    std::string const text = SatWriter(c.version).Text(c.shells);
    ASSERT_EQ(satfiles::ReadText(context, text, log, r), 1000);
    ASSERT_EQ(r.breps.size(), 1u);
    EXPECT_TRUE(r.solid[0]);
    EXPECT_EQ(r.breps[0]->ValidatePointers(), 1000);
    EXPECT_TRUE(satfiles::Closed(r.breps[0]));
    satfiles::Measure const m = satfiles::Precise(r.breps[0]);
    ASSERT_EQ(m.status, 1000);
    EXPECT_NEAR(m.volume, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(m.area, c.area, 1e-6 * c.area);
    EXPECT_EQ(log.Count("Unable to create brep"), 0);
}

Shell Flipped(Shell s, std::vector<int> faces)
{
    s.flipped = faces;
    return s;
}

double const kBall = 4.0 / 3.0 * kPi * 27.0;
double const kSphereArea = 4.0 * kPi * 9.0;

INSTANTIATE_TEST_SUITE_P(
    HandMade, SatLump,
    ::testing::Values(
        LumpCase{"Box", 700, {Box(0, 0, 0, 2, 3, 4)}, 24.0, 52.0},
        LumpCase{"BoxOfVersion1600", 1600, {Box(0, 0, 0, 2, 3, 4)}, 24.0, 52.0},
        // The void is the lump's second shell, or its first.
        LumpCase{"BoxWithAVoid", 1600, {Box(0, 0, 0, 20, 20, 20), Box(5, 5, 5, 15, 15, 15, true)}, 7000.0, 3000.0},
        LumpCase{"VoidListedFirst", 700, {Box(5, 5, 5, 15, 15, 15, true), Box(0, 0, 0, 20, 20, 20)}, 7000.0, 3000.0},
        LumpCase{"TwoVoids",
                 1600,
                 {Box(0, 0, 0, 20, 10, 10), Box(2, 2, 2, 6, 6, 6, true), Box(12, 2, 2, 18, 8, 8, true)},
                 2000.0 - 64.0 - 216.0,
                 1000.0 + 96.0 + 216.0},
        LumpCase{"SphericalVoid", 1600, {Box(0, 0, 0, 10, 10, 10), Ball(5, 5, 5, 3, true)}, 1000.0 - kBall,
                 600.0 + kSphereArea},
        // Planes written against their faces: the face's sense turns them.
        LumpCase{"FacesAgainstTheirPlanes", 700, {Flipped(Box(0, 0, 0, 2, 3, 4), {0, 3, 5})}, 24.0, 52.0},
        LumpCase{"VoidFacesAgainstTheirPlanes",
                 1600,
                 {Flipped(Box(0, 0, 0, 20, 20, 20), {1}), Flipped(Box(5, 5, 5, 15, 15, 15, true), {0, 2, 4})},
                 7000.0,
                 3000.0}),
    [](::testing::TestParamInfo<LumpCase> const& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Records of a later version than the reader knows: the header line that
// follows the tolerances, the integer a body carries ahead of its lump, and
// fields after those a record's class reads. Each is read past, the body is
// made, and what was passed over is named once per record type.
struct NewerCase {
    char const* name;
    int version;
    char const* headerExtra;
    char const* bodyExtra;
    char const* faceTrailing;
    std::vector<std::string> warnings;
};

class SatNewer : public ::testing::TestWithParam<NewerCase> {};

TEST_P(SatNewer, RecordsAreReadPastAndTheBodyIsMade)
{
    NewerCase const& c = GetParam();
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    std::string const text =
        SatWriter(c.version, c.bodyExtra, c.faceTrailing).Text({Box(0, 0, 0, 2, 3, 4)}, c.headerExtra);
    ASSERT_EQ(satfiles::ReadText(context, text, log, r), 1000) << text;
    ASSERT_EQ(r.breps.size(), 1u);
    EXPECT_TRUE(satfiles::Closed(r.breps[0]));
    satfiles::Measure const m = satfiles::Precise(r.breps[0]);
    EXPECT_NEAR(m.volume, 24.0, 24e-6);
    EXPECT_NEAR(m.area, 52.0, 52e-6);
    EXPECT_EQ(log.AtSeverity(4), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, SatNewer,
    ::testing::Values(
        NewerCase{"BodyOfVersion2800", 2800, "T @12 RQYECMKFG7W6\n", " 0", "", {}},
        NewerCase{"HeaderLineWithoutText", 2800, "F\n", " 0", "", {}},
        NewerCase{"BodyWithoutTheInteger", 2800, "", "", "", {}},
        NewerCase{"FacesWithFieldsOfALaterVersion",
                  1600,
                  "",
                  "",
                  " T 7 @3 abc",
                  {"Fields beyond those of SAT version 1600 passed over in face records"}}),
    [](::testing::TestParamInfo<NewerCase> const& info) { return std::string(info.param.name); });

// A body whose lump is missing leaves nothing to deliver: the read says so.
TEST(SatNewer, NothingDeliveredIsNoSuccess)
{
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    std::string const text = SatWriter(2800, " x").Text({Box(0, 0, 0, 1, 1, 1)});
    EXPECT_EQ(satfiles::ReadText(context, text, log, r), 1001);
    EXPECT_TRUE(r.breps.empty());
    EXPECT_EQ(log.Count("Record 0 could not be read and is kept empty", 4), 1);
    EXPECT_EQ(log.Count("Nothing could be delivered from hand-made.sat", 5), 1);
}

} // namespace

namespace {

// Two boxes of one shell that touch along an edge: the four faces there close
// two wedges of material, one in each box, whatever order the file rings
// their coedges in. Each wedge gets an edge of its own: the store holds the
// two boxes' 24 edges, each used by faces of one box only.
TEST(SatEdgeRing, EachWedgeOfMaterialGetsAnEdgeOfItsOwn)
{
    for (bool interleave : {false, true}) {
        SCOPED_TRACE(interleave);
        Shell boxes = Box(0, 0, 0, 1, 1, 1);
        boxes.more = {{1, 1, 0, 2, 2, 1}};
        boxes.interleaveRings = interleave;
        std::string const text = SatWriter(1600).Text({boxes});
        QxSatFile file;
        ASSERT_EQ(sattest::ReadText(text, file), 1000);
        QxSatEntityShell const* shell = QxSatEntityShell::Get(file, 2);
        ASSERT_NE(shell, nullptr);
        qxtest::KeepLogger log;
        QxSpxStack workspace;
        QxSpxSatProcessor processor(file, workspace(), log, nullptr);
        QxSatSolidComponentInfo info;
        bool failed = false;
        QxSpxShell* made = nullptr;
        QxStdVector<QxSpxCurve*> curves;
        // The two boxes meet along the edge only: split there, the shell
        // falls apart into two (and is not made), but its faces are stored.
        processor.ProcessShell(2, *shell, info, failed, made, curves);
        delete made;
        EXPECT_FALSE(failed);
        QxSpxSolidComponents const& store = info.GetComponents();
        ASSERT_EQ(store.GetNumberFaces(), 12u);
        EXPECT_EQ(store.GetNumberEdges(), 24u);
        std::map<unsigned int, std::set<unsigned int>> boxesOfEdge;
        for (unsigned int f = 0; f < store.GetNumberFaces(); ++f)
            for (std::uint32_t const* l = store.GetFace(f)->p_loops.begin(); l != store.GetFace(f)->p_loops.end(); ++l)
                for (QxSpxSolidEdgeUse* const* u = store.GetLoop(*l)->p_edge_uses.begin();
                     u != store.GetLoop(*l)->p_edge_uses.end(); ++u)
                    if ((*u)->p_is_edge)
                        boxesOfEdge[(*u)->p_index].insert(f / 6);
        EXPECT_EQ(boxesOfEdge.size(), 24u);
        for (auto const& e : boxesOfEdge)
            EXPECT_EQ(e.second.size(), 1u) << "edge " << e.first;
    }
}

} // namespace

namespace {

// A block with two box holes of one void shell that touch along an edge, as
// the round holes of a real file touch where they are tangent: the four faces
// there close two wedges of material, each of one face of either hole, so the
// void stays one shell and the solid a closed one. Its mesh is closed on its
// own terms, every mesh edge run once either way; only where the points are
// joined by position do the two wedges' edges along the line become one, run
// twice either way. No mesh of this solid has each edge in exactly two
// triangles once its points are welded.
TEST(SatEdgeRing, HolesTouchingAlongAnEdgeMeshClosedAndMeetOnlyThere)
{
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    satfiles::SolidsApart r;
    Shell holes = Box(1, 1, 0.5, 2, 2, 1.5, true);
    holes.more = {{2, 2, 0.5, 3, 3, 1.5}};
    std::string const text = SatWriter(1600).Text({Box(0, 0, 0, 4, 4, 2), holes});
    ASSERT_EQ(satfiles::ReadText(context, text, log, r), 1000);
    ASSERT_EQ(r.breps.size(), 1u);
    GkBrep* brep = r.breps[0];
    EXPECT_TRUE(r.solid[0]);
    EXPECT_EQ(brep->ValidatePointers(), 1000);
    EXPECT_TRUE(satfiles::Closed(brep));
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    // 12 of the block, 12 of each hole, the line they share entered twice.
    EXPECT_EQ(edges.GetSize(), 36u);
    satfiles::Measure const m = satfiles::Precise(brep);
    ASSERT_EQ(m.status, 1000);
    EXPECT_NEAR(m.volume, 30.0, 1e-9);
    EXPECT_NEAR(m.area, 76.0, 1e-9);

    satfiles::MeshRuns const mesh = satfiles::Mesh(brep);
    ASSERT_EQ(mesh.status, 1000);
    EXPECT_EQ(mesh.failed, 0);
    EXPECT_EQ(mesh.open, 0u);
    EXPECT_EQ(mesh.other, 0u);
    double shared = 0.0;
    for (auto const& run : mesh.runs) {
        std::array<double, 3> const& a = run.first.first;
        std::array<double, 3> const& b = run.first.second;
        auto const back = mesh.runs.find({b, a});
        ASSERT_NE(back, mesh.runs.end());
        bool const onLine = a[0] == 2 && a[1] == 2 && b[0] == 2 && b[1] == 2;
        EXPECT_EQ(run.second, onLine ? 2 : 1) << a[0] << ' ' << a[1] << ' ' << a[2];
        EXPECT_EQ(back->second, run.second);
        if (onLine)
            shared += std::fabs(b[2] - a[2]);
    }
    // The line's length, once either way.
    EXPECT_EQ(shared, 2.0);
}

} // namespace
