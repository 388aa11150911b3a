// The kernel's IGES writer: the fixed columns of every section, a curve's
// parameter lines, the faces of a solid as bounded surfaces over boundaries,
// and subscripts that run on across files of one process.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkIgesWriter.h"
#include "NativeFileFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Writes IGES files into the temporary directory, reads them back as lines and checks their
// columns, line counts and directory entries. The tests go through gkiges_WriteIges except one,
// which calls the writer's own methods to see the status codes of failures. Lines drops the
// newline, so a full record counts 80 characters, and EntityCounts works on its result. The test
// of running subscripts needs a process of its own, because earlier tests may already have written
// curves.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The directory entries of a file by type: how many of each.
std::map<int, int> EntityCounts(const std::vector<std::string>& lines)
{
    std::map<int, int> counts;
    int directory = 0;
    for (const std::string& line : lines) {
        if (line.size() == 80 && line[72] == 'D' && (directory++ % 2) == 0)
            ++counts[atoi(line.substr(0, 8).c_str())];
    }
    return counts;
}

class IgesWriter : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    std::string path = ::testing::TempDir() + "gk_iges_writer.igs";
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(IgesWriter, CubicCurveFile)
{
    GkTA<GkCurve*> curves(ctx);
    curves.Add(nativefiles::Cubic(ctx));
    ASSERT_EQ(1000, gkiges_WriteIges(&path[0], &curves, nullptr, nullptr, nullptr));
    std::vector<std::string> lines = Lines(path);
    // Start 2, global 5, directory 2, parameters 12 (header, 3 knot lines, 2
    // weight lines, 4 points, range, normal), terminate 1.
    ASSERT_EQ(22u, lines.size());
    for (const std::string& line : lines)
        EXPECT_EQ(80u, line.size()) << line;
    // By the counts above the sections begin at indices 0, 2, 7, 9 and 21.
    EXPECT_EQ('S', lines[0][72]);
    EXPECT_EQ(",,5HKalyx,50H", lines[2].substr(0, 13));
    EXPECT_EQ(" 32, 38, 7,308, 15,1H , 1.0,2,2HMM,", lines[3].substr(0, 35));
    EXPECT_EQ("1, 0.001,13H             ,  1.0000000000000E-02,", lines[4].substr(0, 48));
    EXPECT_EQ("     126       1       0       0       0       0       0       000000000D      1", lines[7]);
    // The comparison stops before columns 65 to 72, the subscript, whose value depends on how many
    // curves this process has written before.
    EXPECT_EQ("     126       1       0      12       0       0       0NURBSCRV", lines[8].substr(0, 64));
    EXPECT_EQ("126,    3,  3, 0, 0, 1, 0,", lines[9].substr(0, 26));
    EXPECT_EQ("      1P      1", lines[9].substr(65));
    EXPECT_EQ(" 0.0000000000000E+00, 0.0000000000000E+00, 0.0000000000000E+00,        1P      2", lines[10]);
    // Three numbers of 21 characters fit a parameter line, so eight knots end with two on this
    // line, and four weights with one on lines[14].
    EXPECT_EQ(" 1.0000000000000E+00, 1.0000000000000E+00,", lines[12].substr(0, 42));
    EXPECT_EQ(" 1.0000000000000E+00,", lines[14].substr(0, 21));
    EXPECT_EQ(" 0.0000000000000E+00, 0.0000000000000E+00, 1.0000000000000E+00;        1P     12", lines[20]);
    EXPECT_EQ("S      2G      5D      2P     12", lines[21].substr(0, 32));
    EXPECT_EQ("T      1", lines[21].substr(72));
    delete curves[0];
}

TEST_F(IgesWriter, LongPathKeepsItsEnd)
{
    std::string name = ::testing::TempDir() + std::string(60, 'a') + ".igs";
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, gkiges_WriteIges(&name[0], &curves, nullptr, nullptr, nullptr));
    std::vector<std::string> lines = Lines(name);
    ASSERT_GE(lines.size(), 3u);
    // This name is longer than 50 characters, so it becomes three dots and its last 47, 50 in all.
    // With the 10 characters skipped here, the text then fills exactly 72 columns up to the G.
    EXPECT_EQ("50H..." + name.substr(name.size() - 47) + ",1H ,1H ,G      1", lines[2].substr(10));
    std::remove(name.c_str());
}

// Every face of a cube: its surface, per loop the curve pairs of its four
// edges and the boundary, then the bounded surface.
TEST_F(IgesWriter, SolidFacesAreBoundedSurfaces)
{
    GkBrep* cube = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkTA<GkBrep*> breps(ctx);
    breps.Add(cube);
    ASSERT_EQ(1000, gkiges_WriteIges(&path[0], nullptr, nullptr, &breps, nullptr));
    std::vector<std::string> lines = Lines(path);
    for (const std::string& line : lines)
        EXPECT_EQ(80u, line.size()) << line;
    std::map<int, int> counts = EntityCounts(lines);
    EXPECT_EQ(6, counts[128]);
    // Six faces with four edges each, two curves an edge: 6 * 4 * 2 = 48.
    EXPECT_EQ(48, counts[126]);
    EXPECT_EQ(6, counts[141]);
    EXPECT_EQ(6, counts[143]);
    delete cube;
}

TEST_F(IgesWriter, MissingFileAndMissingGeometryAreReported)
{
    ReportCapture capture;
    GkIgesWriter* writer = new (ctx) GkIgesWriter();
    EXPECT_EQ(1006, writer->Write128_FaceSrf(nullptr));
    EXPECT_EQ(1006, writer->Write143_ShFace(nullptr));
    EXPECT_EQ(1001, writer->WriteLines(const_cast<char*>("/nonexistent/dir/x.igs")));
    EXPECT_EQ(1, capture.Count(1003));
    delete writer;
}

// The 126 subscript of a second file in one process continues the first's.
int SubscriptsRunOn(std::string const& path)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> curves(ctx);
    curves.Add(nativefiles::Cubic(ctx));
    std::vector<int> subscripts;
    for (int file = 0; file < 2; ++file) {
        gkiges_WriteIges(const_cast<char*>(path.c_str()), &curves, nullptr, nullptr, nullptr);
        std::vector<std::string> lines = Lines(path);
        subscripts.push_back(atoi(lines[8].substr(64, 8).c_str()));
    }
    delete curves[0];
    return subscripts[0] == 1 && subscripts[1] == 2 ? 0 : 1;
}

TEST_F(IgesWriter, SubscriptsRunOnAcrossFiles)
{
    // This style runs the test binary anew for the child, so the subscript starts afresh there; a
    // plain fork would inherit the count of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SubscriptsRunOn(path)), ::testing::ExitedWithCode(0), "");
}

} // namespace
