// The shell-data file: a shell request and, after the run, the counts of its
// result, written and read back as the replay of a recorded case reads it.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Returns the whole file as one string, line ends included, so that the tests can compare the
// exact layout. A file that cannot be opened gives an empty string.
std::string Slurp(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a temporary file of its own. The path is a writable array because mkstemp
// replaces the X's in place; the descriptor is closed at once, as the code under test opens the
// file by name.
struct ShellDataFile : ::testing::Test {
    char path[64] = "/tmp/gk_shell_data_XXXXXX";
    void SetUp() override
    {
        int const fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    void TearDown() override { std::remove(path); }
};

// Takes one record through writing, appending and both readers. DoShelling and DoSelfInt are not
// set here, so the first line also pins their defaults, 1 and 0. Faces keep the order they were
// added in, 3 before 0.
TEST_F(ShellDataFile, RecordWrittenWithResultsAndReadBack)
{
    CShellData record;
    record.DoExtension = 0;
    record.ShellRadius = 1.5;
    record.Faces.Add(3);
    record.Faces.Add(0);
    EXPECT_EQ(0, record.WriteToFile(path));
    EXPECT_EQ("Total Faces=2, DoShelling=1, DoExtension=0, DoSelfInt=0, ShellRadius=1.500000\n"
              "    Shell Face[0] = 3\n"
              "    Shell Face[1] = 0\n",
              Slurp(path));

    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(box);
    // Appending leaves the request's lines as they were. The box counts two regions because the
    // infinite region around it is counted along with the solid one.
    CShellData::AppendResultToFile(path, box.get());
    EXPECT_EQ("Total Faces=2, DoShelling=1, DoExtension=0, DoSelfInt=0, ShellRadius=1.500000\n"
              "    Shell Face[0] = 3\n"
              "    Shell Face[1] = 0\n"
              "\nResults:\nFaces=6, Edges=12, Vertices=8, WireEdges=0, LaminaEdges=0, ManifoldEdges=12, Regions=2, "
              "Shells=2\n",
              Slurp(path));

    CShellData* read = nullptr;
    CShellData::ReadFromFile(path, read);
    // The reader allocates the record and the caller frees it; taking ownership before the
    // assertions covers an early exit too.
    std::unique_ptr<CShellData> owned(read);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->DoShelling);
    EXPECT_EQ(0, read->DoExtension);
    EXPECT_EQ(1.5, read->ShellRadius);
    ASSERT_EQ(2u, read->Faces.GetSize());
    EXPECT_EQ(3u, read->Faces[0]);
    EXPECT_EQ(0u, read->Faces[1]);

    // The replay's reader: the B-rep's fourth and first faces, the counts.
    GkTA<GkFace*> all(context), faces(context);
    box->GetFaces(all);
    // None of these starting values occurs in the file, so the checks below can tell that each was
    // written.
    int shelling = 9, extension = 9, selfInt = 9;
    double radius = 0.0;
    unsigned long c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    CShellData::ReadFromFile(path, box.get(), shelling, extension, selfInt, radius, faces, c[0], c[1], c[2], c[3],
                             c[4], c[5], c[6], c[7]);
    EXPECT_EQ(1, shelling);
    EXPECT_EQ(0, extension);
    EXPECT_EQ(0, selfInt);
    EXPECT_EQ(1.5, radius);
    ASSERT_EQ(2u, faces.GetSize());
    EXPECT_EQ(all[3], faces[0]);
    EXPECT_EQ(all[0], faces[1]);
    // Same order as the result line: faces, edges, vertices, wire, lamina and manifold edges,
    // regions, shells. ValidateCounts takes them in this order as well.
    unsigned long const expected[8] = {6, 12, 8, 0, 0, 12, 2, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], c[i]) << i;
    EXPECT_EQ(1000, box->ValidateCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
}

// The total in the first line is the length of the list passed in, 2, while only faces found in
// the B-rep get a line. The number of face lines can therefore be smaller than the total.
TEST_F(ShellDataFile, FacesOutsideTheBrepGetNoLine)
{
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> other(gktest::box(context, GkVector3d(5, 0, 0), 2.0));
    GkTA<GkFace*> mine(context), theirs(context), listed(context);
    box->GetFaces(mine);
    other->GetFaces(theirs);
    listed.Add(mine[5]);
    listed.Add(theirs[0]);
    CShellData::WriteToFile(path, box.get(), 1, 1, 1, -0.25, listed);
    EXPECT_EQ("Total Faces=2, DoShelling=1, DoExtension=1, DoSelfInt=1, ShellRadius=-0.250000\n"
              "    Shell Face[0] = 5\n",
              Slurp(path));
}

TEST_F(ShellDataFile, UnopenableFilesChangeNothing)
{
    const char* missing = "/nonexistent-folder/shell.txt";
    CShellData record;
    EXPECT_EQ(0, record.WriteToFile(missing));
    // Points at an existing record so that any change would show. The reader leaves the pointer
    // alone when the file does not open, so a caller must not take a non-null pointer as a sign of
    // success.
    CShellData* read = &record;
    CShellData::ReadFromFile(missing, read);
    EXPECT_EQ(&record, read);
    int shelling = 7, extension = 7, selfInt = 7;
    double radius = 7.0;
    unsigned long c[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    GkContext context{1000, 200, 200, 200};
    GkTA<GkFace*> faces(context);
    // The B-rep is null here, so the call has to return before it looks up any face.
    CShellData::ReadFromFile(missing, nullptr, shelling, extension, selfInt, radius, faces, c[0], c[1], c[2], c[3],
                             c[4], c[5], c[6], c[7]);
    EXPECT_EQ(7, shelling);
    EXPECT_EQ(7.0, radius);
    EXPECT_EQ(7u, c[7]);
}

} // namespace
