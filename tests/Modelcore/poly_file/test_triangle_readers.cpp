// The triangle readers of the polygon-file importers: one table of inputs
// for the three kinds, each with the status, end flag and triangle expected.

#include "../../../Modelcore/src/GkPolyTriangleReaders.h"

#include "PolyFileFixture.h"
#include "support/GkTestSupport.h"

#include <cstring>

using namespace polyfile;

namespace {

// Packs twelve floats, normal first and then the three vertices, into the 50 bytes of one binary
// STL record, then keeps only the first `keep` bytes. With 49 the record lacks just its last byte;
// a `keep` above 50 still gives the whole record, because substr clamps the length.
std::string BinaryRecord(const float (&values)[12], size_t keep = 50)
{
    std::string bytes(50, '\0');
    memcpy(&bytes[0], values, 48); // the test host is little-endian, as the files are
    bytes[48] = 7;                 // attribute byte count, ignored
    return bytes.substr(0, keep);
}

// One row of the table. The three coordinates come from different vertices and different axes, so
// a reader that swaps vertices or axes fails: for vertices (1, 2, 3), (4, 5, 6), (7, 8, 9) they
// are 1, 5 and 9.
struct Case {
    const char* what;
    GkPolygonFileType type;
    std::string input;
    long status;
    int end;
    double v1x, v2y, v3z; // checked when a triangle is delivered
    double nz;            // STL kinds
};

const std::string kFacet = "  facet normal 0 0 1\n    outer loop\n      vertex 1 2 3\n      vertex 4 5 6\n"
                           "      vertex 7 8 9\n    endloop\n  endfacet\n";
const std::string kRaw = "triangle {   <1, 2, 3>\n   <4, 5, 6>\n   <7, 8, 9>\n}\n";
// Normal (0, 0, -1), then the vertices. 1.5, 5.25 and 9.125 are exact in binary, so widening them
// from float to double still allows comparison for equality.
const float kRecord[12] = {0, 0, -1, 1.5f, 2, 3, 4, 5.25f, 6, 7, 8, 9.125f};

std::vector<Case> Cases()
{
    // 20 characters of text and 300 blanks: 320 before the line end.
    const std::string longLine = "  facet normal 0 0 1" + std::string(300, ' ') + "\n";
    // Status 1000 with end 0 delivers a triangle, 1000 with end 1 is a regular end of input, and
    // 1001 with end 1 is a record that could not be completed. A coordinate of -1 in a delivered
    // row means the reader left the caller's value as it was.
    return {
        {"stl facet", GK_POLYGON_FILE_ASCII_STL, kFacet, 1000, 0, 1, 5, 9, 1},
        {"stl without indentation", GK_POLYGON_FILE_ASCII_STL,
         "facet normal 0 0 -1\nouter loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\nendfacet\n", 1000, 0,
         1, 5, 9, -1},
        {"stl crlf and exponents", GK_POLYGON_FILE_ASCII_STL,
         "facet normal 0 0 1\r\nouter loop\r\nvertex 1e0 2 3\r\nvertex 4 +5 6\r\nvertex 7 8 0.9E1\r\nendloop\r\n"
         "endfacet\r\n",
         1000, 0, 1, 5, 9, 1},
        {"stl endsolid with name", GK_POLYGON_FILE_ASCII_STL, "endsolid part\n", 1000, 1, 0, 0, 0, 0},
        {"stl two blanks end solid", GK_POLYGON_FILE_ASCII_STL, "  end solid\n", 1000, 1, 0, 0, 0, 0},
        {"stl endsolid run on", GK_POLYGON_FILE_ASCII_STL, "endsolidXYZ\n", 1000, 1, 0, 0, 0, 0},
        {"stl blank lines then end", GK_POLYGON_FILE_ASCII_STL, "\n  \n", 1000, 1, 0, 0, 0, 0},
        {"stl empty", GK_POLYGON_FILE_ASCII_STL, "", 1000, 1, 0, 0, 0, 0},
        {"stl short marker is a facet", GK_POLYGON_FILE_ASCII_STL, "endsoli\n", 1001, 1, 0, 0, 0, 0},
        {"stl ends inside a facet", GK_POLYGON_FILE_ASCII_STL, kFacet.substr(0, kFacet.find("      vertex 7")),
         1001, 1, 0, 0, 0, 0},
        {"stl vertex of two numbers", GK_POLYGON_FILE_ASCII_STL,
         "facet normal 0 0 1\nouter loop\nvertex 1 2\nvertex 4 5 6\nvertex 7 8 9\nendloop\nendfacet\n", 1000, 0, 1,
         5, 9, 1},
        {"stl vertex without numbers", GK_POLYGON_FILE_ASCII_STL,
         "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex a b c\nvertex 7 8 9\nendloop\nendfacet\n", 1000, 0,
         1, -1, 9, 1},
        {"stl decimal comma", GK_POLYGON_FILE_ASCII_STL,
         "facet normal 0 0 1\nouter loop\nvertex 1,5 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\nendfacet\n", 1000,
         0, 1, 5, 9, 1},
        {"stl line over 255 characters", GK_POLYGON_FILE_ASCII_STL, longLine, 1001, 1, 0, 0, 0, 0},
        {"raw triangle", GK_POLYGON_FILE_RAW, kRaw, 1000, 0, 1, 5, 9, 0},
        {"raw tight spacing", GK_POLYGON_FILE_RAW, "triangle { <1,2,3>\n<4,5,6>\n   <7,  8,9>\n}\n", 1000, 0, 1, 5, 9,
         0},
        {"raw empty", GK_POLYGON_FILE_RAW, "", 1000, 1, 0, 0, 0, 0},
        {"raw closing line without line end", GK_POLYGON_FILE_RAW, kRaw.substr(0, kRaw.size() - 1), 1000, 0, 1, 5,
         9, 0},
        {"raw ends after two vertices", GK_POLYGON_FILE_RAW, "triangle {   <1, 2, 3>\n   <4, 5, 6>\n", 1001, 1, 0,
         0, 0, 0},
        {"raw comma missing", GK_POLYGON_FILE_RAW, "triangle {   <1 2 3>\n   <4, 5, 6>\n   <7, 8, 9>\n}\n", 1000, 0,
         1, 5, 9, 0},
        {"raw second vertex without numbers", GK_POLYGON_FILE_RAW,
         "triangle {   <1, 2, 3>\n   <x, 5, 6>\n   <7, 8, 9>\n}\n", 1000, 0, 1, -1, 9, 0},
        {"raw first line without its keyword", GK_POLYGON_FILE_RAW, "<1, 2, 3>\n   <4, 5, 6>\n   <7, 8, 9>\n}\n",
         1000, 0, -1, 5, 9, 0},
        {"binary record", GK_POLYGON_FILE_BINARY_STL, BinaryRecord(kRecord), 1000, 0, 1.5, 5.25, 9.125, -1},
        {"binary record cut at 49", GK_POLYGON_FILE_BINARY_STL, BinaryRecord(kRecord, 49), 1001, 1, 0, 0, 0, 0},
        {"binary record cut at 12", GK_POLYGON_FILE_BINARY_STL, BinaryRecord(kRecord, 12), 1001, 1, 0, 0, 0, 0},
        {"binary at its end", GK_POLYGON_FILE_BINARY_STL, "", 1000, 1, 0, 0, 0, 0},
    };
}

TEST(PolyTriangleReaders, TableOfInputs)
{
    // Stays alive for the whole loop, so each row is read under it: "0.9E1" must still give 9, and
    // "1,5" must give 1.
    CommaLocale comma;
    for (const Case& c : Cases()) {
        // The input is a std::string with its own length, so the zero bytes at the start of a
        // binary record do not cut it short.
        std::istringstream in(c.input, std::ios::in | std::ios::binary);
        // No vertex in the inputs has a coordinate of -1, so this start value shows which ones
        // were never written.
        GkVector3d v1(-1, -1, -1), v2(-1, -1, -1), v3(-1, -1, -1), n(0, 0, 0);
        // Neither 0 nor 1, so a reader that forgets to set the flag fails the row.
        int end = -1;
        ReportCapture rc;
        EXPECT_EQ(c.status, gkpoly_ReadTriangle(in, c.type, v1, v2, v3, n, end)) << c.what;
        EXPECT_EQ(c.end, end) << c.what;
        // A failed read reports 1001 exactly once; the other rows must not report it at all.
        EXPECT_EQ(c.status == 1001 ? 1 : 0, rc.Count(1001)) << c.what;
        // Rows without a triangle carry filler zeros in the coordinate columns, which would not
        // match vectors still at -1.
        if (c.status == 1000 && c.end == 0) {
            EXPECT_EQ(c.v1x, v1.x) << c.what;
            EXPECT_EQ(c.v2y, v2.y) << c.what;
            EXPECT_EQ(c.v3z, v3.z) << c.what;
            // The raw format has no normal in its text.
            if (c.type != GK_POLYGON_FILE_RAW) {
                EXPECT_EQ(c.nz, n.z) << c.what;
            }
        }
    }
}

TEST(PolyTriangleReaders, FilesAreReadToTheirEnd)
{
    // Two facets and the marker; then two raw triangles, the last closing
    // line without a line end, which only the raw reader reports with the end.
    std::istringstream stl(kFacet + kFacet + "endsolid x\n");
    GkVector3d v1, v2, v3, n;
    int end = 0, count = 0;
    // The flag is tested after the read, so the call that meets the end marker is not counted.
    while (gkpoly_ReadTriangle(stl, GK_POLYGON_FILE_ASCII_STL, v1, v2, v3, n, end) == 1000 && !end)
        ++count;
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, end);

    const std::string raw = kRaw + kRaw.substr(0, kRaw.size() - 1);
    // Two streams over the same text, since each way of reading consumes its own.
    std::istringstream a(raw), b(raw);
    count = 0;
    // Reaching 2 needs the last triangle delivered with end 0 and the end told only by a further
    // call.
    while (gkpoly_ReadTriangle(a, GK_POLYGON_FILE_RAW, v1, v2, v3, n, end) == 1000 && !end)
        ++count;
    EXPECT_EQ(2, count);
    int ends[2];
    // Called directly, the raw reader sets the flag together with the last triangle, so a loop
    // like the one above would leave that triangle uncounted.
    EXPECT_EQ(1000, my_read_raw_triangle(b, v1, v2, v3, ends[0]));
    EXPECT_EQ(1000, my_read_raw_triangle(b, v1, v2, v3, ends[1]));
    EXPECT_EQ(0, ends[0]);
    EXPECT_EQ(1, ends[1]);
    EXPECT_EQ(9.0, v3.z);

    // The importers' void form stops at a damaged record.
    std::istringstream cut(BinaryRecord(kRecord, 20));
    ReportCapture rc;
    // This form returns no status, which leaves a caller's loop only the end flag to stop on. The
    // 20 bytes hold the normal and two coordinates of the first vertex.
    my_read_triangle(cut, GK_POLYGON_FILE_BINARY_STL, v1, v2, v3, n, end);
    EXPECT_EQ(1, end);
}

} // namespace
