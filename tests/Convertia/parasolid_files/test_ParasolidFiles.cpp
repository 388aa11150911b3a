// The real Parasolid transmit files of the corpus through the entry point
// into kernel B-reps: each read's status, the bodies and closed solids it
// delivers, their volume and area against the figures the files' own records
// give, and the one warning a newer schema earns. Also what a host logger
// may rely on, and that every refusal says why.

#include "QxKalyxParasolid.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"
#include "support/ParasolidTestSupport.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double const kPi = 3.14159265358979323846;

bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Reads every message as a host naturally would, without checking it first:
// a text the library left unchecked ends the process.
class TrustingLogger : public qxtest::MessageKeeper {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        messages.emplace_back(static_cast<int>(level), std::string(message.c_str()));
        return 1000;
    }
};

struct Read {
    long status = 0;
    std::vector<GkBrep*> breps;
    TrustingLogger log;
};

void ReadInto(GkContext const& context, std::string const& path, Read& read, QxLowLevelAsciiInput* input = nullptr)
{
    QxImportOptions options;
    if (input != nullptr)
        options.inputSource = input;
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(context);
    read.status = QxKalyxParasolidRead(context, path.c_str(), read.log, options, header, nullptr, nullptr, nullptr,
                                       &breps, nullptr, nullptr);
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        read.breps.push_back(breps[i]);
}

bool Closed(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

struct FileCase {
    char const* file;
    long status;
    unsigned bodies;
    unsigned closed;
    // Each closed body's volume and area, and the relative tolerance they are
    // held to: closed forms of the records to 1e-6; for parts too intricate
    // to work out by hand, the figures measured when they first read closed,
    // to 1e-4, so that a lost or turned face shows. A negative volume is a
    // known fault of the conversion, kept so that a change shows.
    double volume, area, relative;
    // The accuracy asked of the mass properties: fine for the closed forms,
    // coarser for the large B-spline parts, which it keeps fast.
    double accuracy;
    // The schema warning, or empty when the built-in schema covers the file.
    char const* warning;
};

class ParasolidCorpus : public ::testing::TestWithParam<FileCase> {};

TEST_P(ParasolidCorpus, DeliversItsBodies)
{
    FileCase const& c = GetParam();
    std::string const path = std::string(GK_CORPUS_DIR) + "/parasolid/" + c.file;
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
    GkContext context{1000, 200, 200, 200};
    Read read;
    ReadInto(context, path, read);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.breps.size(), c.bodies);
    unsigned closed = 0;
    for (GkBrep* brep : read.breps) {
        if (!Closed(context, brep))
            continue;
        ++closed;
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(brep->ComputePreciseProperties(c.accuracy, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                 moments),
                  1000);
        if (c.volume > 0)
            EXPECT_GT(volume, 0.0);
        EXPECT_NEAR(volume, c.volume, c.relative * std::fabs(c.volume));
        EXPECT_NEAR(area, c.area, c.relative * c.area);
    }
    EXPECT_EQ(closed, c.closed);
    std::vector<std::string> schemaWarnings;
    for (std::string const& m : read.log.AtSeverity(4))
        if (m.compare(0, 15, "Schema version ") == 0 || m.compare(0, 13, "Node of type ") == 0)
            schemaWarnings.push_back(m);
    std::vector<std::string> expected;
    if (c.warning[0] != 0)
        expected.push_back(c.warning);
    EXPECT_EQ(schemaWarnings, expected);
    for (GkBrep* brep : read.breps)
        delete brep;
}

// Block with a quarter-round notch: 2.5 x 2.5 x 2 less a quarter cylinder of
// radius 1. Brick: 0.0254 x 0.0254 x 0.0127 with four studs on top and four
// holes below, each of radius and depth 0.003175, which balance in volume
// and add their walls to the area. Binary: a box 0.0003 x 0.0003 x 0.00005.
double const kStud = 0.003175;
FileCase const kFiles[] = {
    {"pygeom_blockhole_M.x_t", 1000, 4, 4, 12.5 - kPi / 2, 28.5 + kPi / 2, 1e-6, 1e-10, ""},
    {"automate_brick.x_t", 1000, 1, 1, 0.0254 * 0.0254 * 0.0127,
     2 * 0.0254 * 0.0254 + 4 * 0.0254 * 0.0127 + 8 * 2 * kPi * kStud * kStud, 1e-6, 1e-12,
     "Schema version 32001 is newer than the built-in schema 18106; node types are read as the schema changes in "
     "the file give them"},
    // Its second body is a wire without faces: one B-rep.
    {"pyaedt_0000077.x_b", 1000, 1, 1, 0.0003 * 0.0003 * 0.00005, 2 * (0.0003 * 0.0003 + 2 * 0.0003 * 0.00005),
     1e-6, 1e-16,
     "Schema version 34101 is newer than the built-in schema 18106; node types are read as the schema changes in "
     "the file give them"},
    // Measured; its six faces on tori are quarter tubes between iso lines of
    // their tori, each of the area r du (R dv + r d(sin v)) its own loop
    // gives. Taking each of them for the rest of its torus instead adds the
    // six tori whole: 1.1305e-3 of area and 5.9218e-7 of volume.
    {"brepm_example_part.x_t", 1000, 1, 1, 5.485254780e-4, 5.282388847e-2, 1e-4, 1e-7,
     "Schema version 32001 is newer than the built-in schema 18106; node types are read as the schema changes in "
     "the file give them"},
    {"ansysed_gingerbread.x_t", 1000, 1, 1, 3.843837481e-05, 2.086742015e-2, 1e-4, 1e-7,
     "Schema version 35102 is newer than the built-in schema 18106; node types are read as the schema changes in "
     "the file give them"},
    // Measured: a hub cylinder with three curved slots of stadium section
    // ending in half capsules. Its six half tubes on tori each have the area
    // their loops give in the torus's parameters, its six quarter spheres
    // pi r^2, each with the solid on its inside. Rough check: hub plus three
    // slots swept from the hub's wall, (pi r^2 + 2 r h) R du, and their ends
    // make 0.01939, the hub's curved wall left out.
    {"pygeom_rci_std.x_t", 1000, 1, 1, 1.949647334e-2, 6.927890780e-1, 1e-4, 1e-7,
     "Schema version 20000 is newer than the built-in schema 18106 and the file carries no schema changes; nodes "
     "are read with the built-in fields of their types, and in the text form values after them are skipped"},
};

std::string CaseName(::testing::TestParamInfo<FileCase> const& info)
{
    std::string name = info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, ParasolidCorpus, ::testing::ValuesIn(kFiles), CaseName);

// Six fillets on tori, each with an edge on the outer equator, the seam of the
// tube angle of the torus's form. A seam that meets a face only along its
// edges cuts nothing: the part keeps its 66 faces, and only the one cylinder
// face that runs across its seam becomes two. A face cut off along such an
// edge would have no area.
TEST(ParasolidCorpus, FacesAlongASeamAreNotCutAlongIt)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/parasolid/brepm_example_part.x_t";
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
    GkContext context{1000, 200, 200, 200};
    Read read;
    ReadInto(context, path, read);
    ASSERT_EQ(read.status, 1000);
    ASSERT_EQ(read.breps.size(), 1u);
    GkTA<GkFace*> faces(context);
    read.breps[0]->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 67u);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        faces[i]->GetFaceuses(up, other);
        ASSERT_NE(up, nullptr);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(faces[i]->ComputePreciseProperties(up->GetOrientation(), 1e-7, GkVector3d(0, 0, 0), 1e-6, 0.0, area,
                                                     volume, moments),
                  1000);
        EXPECT_GT(area, 1e-9) << "face " << i;
    }
    for (GkBrep* brep : read.breps)
        delete brep;
}

TEST(ParasolidCorpus, EveryFileOfTheFolderIsInTheTable)
{
    std::vector<std::string> const present = qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/parasolid");
    if (present.empty())
        GTEST_SKIP() << "corpus absent: " << GK_CORPUS_DIR;
    for (std::string const& path : present) {
        std::string const name = path.substr(path.find_last_of('/') + 1);
        bool listed = false;
        for (FileCase const& c : kFiles)
            listed = listed || name == c.file;
        EXPECT_TRUE(listed) << name;
    }
}

TEST(ParasolidRefusals, EachRefusalKeepsItsStatusAndSaysWhy)
{
    struct Case {
        char const* what;
        std::string image;
        char const* path;
        long status;
        std::vector<std::string> errors;
    } const cases[] = {
        {"no such file", "", "/nonexistent/part.x_t", 1001,
         {"Unable to open /nonexistent/part.x_t"}},
        {"unknown form", "X6 KERNEL17 SCH_1400000_13006 0 1 0 ", "in.x_t", 1005,
         {"Not a transmit file this reader knows: form character 'X' is none of T, P and B",
          "Unable to read the transmit file in.x_t:"}},
        {"no kernel string", "T0 17 SCH_1400000_13006 0 1 0 ", "in.x_t", 1005,
         {"The transmit file gives no kernel string", "Unable to read the transmit file in.x_t:"}},
        {"bare binary cut short", "B\x33", "in.x_b", 1007, {"Unable to read the transmit file in.x_b:"}},
        {"no root node", "T6 KERNEL17 SCH_1400000_13006 0 1 0 ", "in.x_t", 1001, {"Fatal error reading file"}},
        // A body whose region is behind a node of a type without layout:
        // nothing comes out, which is no success.
        {"cut before the body's topology",
         "T6 KERNEL17 SCH_1400000_13006 0 12 1 5 0 0 0 0 0 0 1000 0.1 0 0 0 1 0 1 0 0 0 0 0 2 0 0 77 9 1 0 ", "in.x_t",
         1001,
         {"The transmit file could not be read to its end and nothing in the part read could be converted",
          "Fatal error reading file"}},
    };
    for (auto const& c : cases) {
        GkContext context{1000, 200, 200, 200};
        Read read;
        qxtest::MemoryInput input(c.image);
        testing::internal::CaptureStderr();
        ReadInto(context, c.path, read, c.image.empty() ? nullptr : &input);
        std::string const stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read.status, c.status) << c.what;
        EXPECT_EQ(read.log.AtSeverity(5), c.errors) << c.what;
        // An error whose status has a text ends with a colon and is
        // followed by that text.
        std::size_t withReason = 0;
        for (std::string const& e : c.errors)
            withReason += e.back() == ':';
        EXPECT_EQ(read.log.AtSeverity(6).size(), withReason) << c.what;
        EXPECT_EQ(stderrText.find("Assert"), std::string::npos) << c.what << ": " << stderrText;
        EXPECT_TRUE(read.breps.empty()) << c.what;
    }
}

TEST(ParasolidSheets, AnOpenBodyIsDeliveredAsASheet)
{
    // The unit block without its top face: five faces whose four top edges
    // each have one fin.
    struct Case {
        bool open;
        unsigned lamina;
        double area;
    } const cases[] = {{false, 0, 6.0}, {true, 4, 10.0}};
    for (auto const& c : cases) {
        GkContext context{1000, 200, 200, 200};
        Read read;
        qxtest::MemoryInput input(qxtest::ParasolidBlockFile(false, false, c.open));
        ReadInto(context, "block.x_t", read, &input);
        ASSERT_EQ(read.status, 1000) << c.open;
        ASSERT_EQ(read.breps.size(), 1u) << c.open;
        GkTA<GkEdge*> lamina(context);
        read.breps[0]->GetLaminaEdges(lamina);
        EXPECT_EQ(lamina.GetSize(), c.lamina) << c.open;
        EXPECT_EQ(Closed(context, read.breps[0]), !c.open);
        // A sheet counts as a plate of the given thickness: its five unit
        // faces give a volume of 5e-3 and an area of both sides.
        GkMassPropertyBehavior behavior;
        behavior.m_dSheetThickness = 1e-3;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(read.breps[0]->ComputePreciseProperties(1e-10, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                          moments),
                  1000);
        EXPECT_NEAR(area, c.area, 1e-9) << c.open;
        EXPECT_NEAR(volume, c.open ? 5e-3 : 1.0, 1e-9) << c.open;
        delete read.breps[0];
    }
}

TEST(ParasolidLoggerContract, TextsGivenAsCharactersReachTheLoggerChecked)
{
    // The base forms that take a C text make the library's string of it; a
    // logger reads that string without asking whether it is sound.
    TrustingLogger log;
    QxAbstractMessageLogger& base = log;
    EXPECT_EQ(base.Send(QX_MESSAGE_WARNING, "plain text"), 1000);
    EXPECT_EQ(base.SendWithReason(QX_MESSAGE_ERROR, "with a reason", 2313), 1000);
    EXPECT_EQ(base.SendWithReason(QX_MESSAGE_ERROR, QxStdString("as a string"), 2313), 1000);
    std::vector<std::pair<int, std::string>> const expected = {
        {4, "plain text"},   {5, "with a reason:"}, {6, "No usable loops found"},
        {5, "as a string:"}, {6, "No usable loops found"}};
    EXPECT_EQ(log.messages, expected);
}

} // namespace
