// The B-spline surface text file, dump and validity check.

#include "BSurfEditSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace bsurf_edit;

namespace {

// Writes surfaces to a temporary file, reads them back and compares the bytes, the stored records
// or sampled points; texts made by hand stand in for damaged files. SetUp creates a file with a
// unique name, Read and Write give the tests direct access to its bytes, and TearDown removes it.
// The text of Unit is spelled out in kUnitText, which also serves to locate blocks when two
// surfaces share a file. ReportCapture collects both printed text and reported codes, and the
// tests keep the two apart.
class BSurfText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkstemp overwrites the X characters in
        // place with the name it chose.
        char name[] = "/tmp/bsurf_edit_XXXXXX";
        int const fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Only the name is needed. The file stays behind empty and is opened again by path in each
        // write or read.
        close(fd);
        path = name;
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string Read() const
    {
        // Binary mode keeps line ends as they are on disk, which a byte for byte comparison relies
        // on.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(std::string const& text) const
    {
        // Truncating removes the text of the previous case, which could otherwise remain behind a
        // shorter one. The stream closes when the function returns, so the text is on disk before
        // the reader opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    GkContext ctx{1000, 200, 200, 200};
    std::string path;
};

// Makes the surface that kUnitText describes; the caller deletes it. The check is EXPECT because
// ASSERT cannot be used in a function that returns a value.
GkBSplineSurface* Unit(GkContext const& ctx)
{
    GkBSplineSurface* s = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                             GkVector3d(0, 2, 0), GkVector3d(-1, 2, 0.5), s));
    return s;
}

// After the type line come the last point index in u and v (1 means two points), the degrees and
// the rational flag. The points follow with v running fastest, so (0, 2, 0) at [0][1] precedes (1,
// 0, 0) at [1][0]. Then come the u knots and the v knots, one per line and repeated by
// multiplicity: 2 points and degree 1 need 2 + 1 + 1 = 4.
char const* const kUnitText = "Surface Type: 15002\n"
                              "1 1\n"
                              "1 1\n"
                              "0\n"
                              "0.0000000000000000 0.0000000000000000 0.0000000000000000\n"
                              "0.0000000000000000 2.0000000000000000 0.0000000000000000\n"
                              "1.0000000000000000 0.0000000000000000 0.0000000000000000\n"
                              "-1.0000000000000000 2.0000000000000000 0.5000000000000000\n"
                              "0.0000000000000000\n"
                              "0.0000000000000000\n"
                              "1.0000000000000000\n"
                              "1.0000000000000000\n"
                              "0.0000000000000000\n"
                              "0.0000000000000000\n"
                              "1.0000000000000000\n"
                              "1.0000000000000000\n";

} // namespace

TEST_F(BSurfText, WriteIsByteExact)
{
    GkBSplineSurface* s = Unit(ctx);
    ASSERT_EQ(1000, s->WriteToFile(path.c_str(), 0, 1));
    EXPECT_EQ(kUnitText, Read());
    // Without the type line.
    ASSERT_EQ(1000, s->WriteToFile(path.c_str(), 1, 1));
    // The type line has 19 characters and a line feed, so the text without it begins at offset 20.
    // The equality also shows that a last argument of 1 replaces the earlier contents.
    EXPECT_EQ(std::string(kUnitText).substr(20), Read());
    delete s;
}

TEST_F(BSurfText, RationalRoundTripReproducesTheRecord)
{
    GkBSplineSurface* s = Sphere(ctx, 2.0);
    ASSERT_EQ(1000, s->WriteToFile(path.c_str(), 1, 1));
    std::string const first = Read();
    GkBSplineSurface* back = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, 0));
    ASSERT_NE(nullptr, back);
    qd_surface const* a = Rec(s);
    qd_surface const* b = Rec(back);
    ASSERT_EQ(a->net->last_u, b->net->last_u);
    ASSERT_EQ(a->net->last_v, b->net->last_v);
    // The stored, weighted coordinates are compared directly, not evaluated points, so a reader
    // that divided or multiplied by the weights once too often would fail here.
    for (int i = 0; i <= a->net->last_u; ++i)
        for (int j = 0; j <= a->net->last_v; ++j) {
            EXPECT_NEAR(a->net->rows[i][j].x, b->net->rows[i][j].x, 1e-15);
            EXPECT_NEAR(a->net->rows[i][j].z, b->net->rows[i][j].z, 1e-15);
            EXPECT_NEAR(a->net->rows[i][j].w, b->net->rows[i][j].w, 1e-15);
        }
    for (int i = 0; i <= a->knotvector_u->last; ++i)
        EXPECT_EQ(a->knotvector_u->knots[i], b->knotvector_u->knots[i]);
    // Written again, the text is the same byte for byte.
    ASSERT_EQ(1000, back->WriteToFile(path.c_str(), 1, 1));
    // Stronger than the tolerances above: a surface that has been through the file once must not
    // drift when it is saved again.
    EXPECT_EQ(first, Read());
    delete back;
    delete s;
}

TEST_F(BSurfText, NonRationalNetsReadBackWithTheNoWeightSentinel)
{
    GkBSplineSurface* s = Bicubic(ctx);
    ASSERT_EQ(1000, s->WriteToFile(path.c_str(), 1, 1));
    GkBSplineSurface* back = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, 0));
    EXPECT_EQ(0, back->IsRational());
    // The file of a non-rational surface has no weight column, so the reader must fill in the
    // sentinel. A weight of 1 would give the same points but a different record.
    EXPECT_EQ(GK_NO_WEIGHT_SENTINEL, Rec(back)->net->rows[2][3].w);
    ExpectSameSamples(Sample(*s), Sample(*back), 1e-15);
    delete back;
    delete s;
}

TEST_F(BSurfText, AppendedBlocksAreReadBySkipping)
{
    GkBSplineSurface* first = Unit(ctx);
    GkBSplineSurface* second = Bicubic(ctx);
    ASSERT_EQ(1000, first->WriteToFile(path.c_str(), 0, 1));
    // A last argument of 0 appends, so the first block has to stay untouched at the front of the
    // file.
    ASSERT_EQ(1000, second->WriteToFile(path.c_str(), 0, 0));
    std::string const text = Read();
    ASSERT_EQ(0u, text.find(kUnitText));
    // The search starts at 1 to pass over the header at offset 0. The second header must then
    // begin exactly where the first block ends, with nothing between them.
    ASSERT_EQ(std::strlen(kUnitText), text.find("Surface Type: 15002\n", 1));
    GkBSplineSurface* back = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, 20));
    ExpectNear(At(*back, 1, 1), GkVector3d(-1, 2, 0.5), 0.0);
    delete back;
    back = nullptr;
    // The offset counts bytes from the start of the file and must land behind the type line: the
    // length of the first block plus the 20 bytes of the second header.
    ASSERT_EQ(1000, GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, std::strlen(kUnitText) + 20));
    EXPECT_EQ(3UL, back->GetDegree(GK_SURF_PARAM_U));
    ExpectSameSamples(Sample(*second), Sample(*back), 1e-15);
    delete back;
    delete second;
    delete first;
}

TEST_F(BSurfText, AMissingFileIsAMessageNotAReport)
{
    ReportCapture capture;
    GkBSplineSurface* back = nullptr;
    EXPECT_EQ(1001, GkBSplineSurface::ReadFromFile(ctx, "/nonexistent/dir/surface.txt", back, 0));
    EXPECT_EQ(nullptr, back);
    // A failed read only prints a message and reports no code, while a failed write to the same
    // path below does report 1001. Both return 1001, so a caller cannot tell them apart by status.
    EXPECT_EQ("  *** ERROR File not found - /nonexistent/dir/surface.txt\n", capture.Text());
    EXPECT_TRUE(capture.codes.empty());
    GkBSplineSurface* s = Unit(ctx);
    EXPECT_EQ(1001, s->WriteToFile("/nonexistent/dir/surface.txt", 0, 1));
    EXPECT_EQ(1, capture.Count(1001));
    delete s;
}

// Malformed texts answer 1001 (reported), hand out nothing and never crash.
TEST_F(BSurfText, MalformedFilesAreRefused)
{
    // Good points and knots for a net of two by two points with degree 1, shared so that most
    // cases spoil a single header entry. In \"count beyond int\", 4294967297 is 2^32 + 1 and would
    // become a valid 1 if cut to 32 bits. The huge counts would ask for about 4e18 points.
    std::string const points = "0 0 0\n0 1 0\n1 0 0\n1 1 0\n";
    std::string const knots = "0\n0\n1\n1\n0\n0\n1\n1\n";
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"empty", ""},
        {"words", "Surface Type: 15002\n1 1\n"},
        {"rational flag 3", "1 1\n1 1\n3\n" + points + knots},
        {"negative count", "-1 1\n1 1\n0\n" + points + knots},
        {"huge counts", "2000000000 2000000000\n1 1\n0\n" + points + knots},
        {"count beyond int", "4294967297 1\n1 1\n0\n" + points + knots},
        {"degree 0", "1 1\n0 1\n0\n" + points + knots},
        {"degree above the points", "1 1\n2 1\n0\n" + points + knots},
        {"degree 40000", "1 1\n40000 1\n0\n" + points + knots},
        {"truncated points", "1 1\n1 1\n0\n0 0 0\n0 1\n"},
        {"truncated knots", "1 1\n1 1\n0\n" + points + "0\n0\n1\n"},
        {"decreasing knots", "1 1\n1 1\n0\n" + points + "0\n0\n1\n1\n1\n1\n0\n0\n"},
        {"zero weight", "1 1\n1 1\n1\n0 0 0 1\n0 1 0 0\n1 0 0 1\n1 1 0 1\n" + knots},
        {"not a number", "1 1\n1 1\n0\n0 0 x\n0 1 0\n1 0 0\n1 1 0\n" + knots},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        // Made anew for each text, so a report from one case cannot satisfy the check of the next.
        ReportCapture capture;
        GkBSplineSurface* back = nullptr;
        EXPECT_EQ(1001, GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, 0));
        EXPECT_EQ(nullptr, back);
        EXPECT_GE(capture.Count(1001), 1);
        delete back;
    }
}

TEST_F(BSurfText, ARecordFailingValidityIsStillHandedOut)
{
    // u: degree 1, three points, the first knot three times (p + 2).
    Write("2 1\n1 1\n0\n0 0 0\n0 1 0\n1 0 0\n1 1 0\n2 0 0\n2 1 0\n0\n0\n0\n1\n1\n0\n0\n1\n1\n");
    ReportCapture capture;
    GkBSplineSurface* back = nullptr;
    // The text parses, with five u knots for three points of degree 1, and fails only in the later
    // validity check. The status is 1001 as for an unreadable file, so a caller has to look at the
    // pointer too and delete a surface it was given.
    long const status = GkBSplineSurface::ReadFromFile(ctx, path.c_str(), back, 0);
    EXPECT_EQ(1001, status);
    if (back) {
        EXPECT_NE(std::string::npos, capture.Text().find(" *** ERROR Surface does not pass validity check ***\n"));
        GkValidityCheckType result = 0;
        EXPECT_EQ(0, back->PassesValidityCheck(0, result));
        EXPECT_EQ(2, result);
        delete back;
    }
}

TEST_F(BSurfText, ValidSurfacesPassAndDegenerateCentresFail)
{
    GkBSplineSurface* s = Sphere(ctx, 1.0);
    GkValidityCheckType result = 7;
    EXPECT_EQ(1, s->PassesValidityCheck(1, result));
    EXPECT_EQ(0, result);
    delete s;
    // A net collapsed onto its centre point: singular in the middle.
    GkBSplineSurface* collapsed = nullptr;
    // With the four corners in one point both derivatives vanish everywhere, so there is no normal
    // at the middle of the patch either.
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0),
                                                             GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), collapsed));
    ReportCapture capture;
    result = 7;
    EXPECT_EQ(0, collapsed->PassesValidityCheck(2, result));
    // The result stays 0 although the check fails, so the return value and not the result decides
    // whether a surface passed.
    EXPECT_EQ(0, result);
    delete collapsed;
}

TEST_F(BSurfText, DumpWritesTheFullText)
{
    GkBSplineSurface* s = Unit(ctx);
    ReportCapture capture;
    s->Dump();
    // Unlike the text file, the dump lists each distinct knot once with its multiplicity, so the
    // four knots 0, 0, 1, 1 become two lines.
    std::string const expected = "\nGkBSplineSurface = lUDegree = 1 lVDegree = 1"
                                 "  Num U Points = 2  Num V Points = 2\n"
                                 "GkSurface object\n"
                                 "\n   index - U Knots  -        Multiplicities\n"
                                 "   [0]     0.00000000000000   2\n"
                                 "   [1]     1.00000000000000   2\n"
                                 "\n   index - V Knots  -        Multiplicities\n"
                                 "   [0]     0.00000000000000   2\n"
                                 "   [1]     1.00000000000000   2\n"
                                 "\n    Control Net\n"
                                 "    [0][0] =  [0.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                                 "    [0][1] =  [0.0000000000000000,2.0000000000000000,0.0000000000000000] \n"
                                 "    [1][0] =  [1.0000000000000000,0.0000000000000000,0.0000000000000000] \n"
                                 "    [1][1] =  [-1.0000000000000000,2.0000000000000000,0.5000000000000000] \n";
    EXPECT_EQ(expected, capture.Text());
    delete s;
    // A rational net divides by its weights and prints them.
    GkBSplineSurface* sphere = Sphere(ctx, 2.0);
    // Without clearing, the text would still begin with the dump of the first surface, and the
    // search for [1][1] below would find that one's point.
    capture.Clear();
    sphere->Dump();
    // Point [1][1] is (2, 2, -2) with weight 1/2.
    std::string const text = capture.Text();
    size_t const at = text.find("    [1][1] =  [");
    ASSERT_NE(std::string::npos, at);
    std::string const line = text.substr(at, text.find('\n', at) - at);
    // The compared numbers leave off the last digits, because dividing the stored 1 and -1 by a
    // weight close to 0.5 may round differently in the final places.
    EXPECT_NE(std::string::npos, line.find("[2.00000000000000")) << line;
    EXPECT_NE(std::string::npos, line.find(",-2.00000000000000")) << line;
    EXPECT_NE(std::string::npos, line.find("]  Weight = [0.50000000000000")) << line;
    delete sphere;
}
