// The STL writer: committed text and binary files, dropped and refused
// polygons, solids per surface, and what an unopenable path or a mesh does.

#include "gkgfx_extern.h"
#include "GkContext.h"
#include "GkVector2d.h"
#include "WriterFiles.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Sends one triangle without normals, so the facet normal in the file has to come from the order
// of the corners.
GkStatus Triangle(GkPolygonOutputCallback& sink, GkVector3d a, GkVector3d b, GkVector3d c, GkSurface* surface = nullptr)
{
    GkVector3d corners[3] = {a, b, c};
    return sink.OutputPolygon(0, 3, corners, nullptr, nullptr, surface);
}

TEST(StlWriter, TextTriangleMatchesTheFixture)
{
    const std::string path = Scratch("stl_one.stl");
    {
        int failed = 7;
        GkPolygonSLAOutput writer(path.c_str(), GK_FILE_TEXT, 0, failed);
        EXPECT_EQ(0, failed);
        // This writer turns off the generation of normals that the base sink has on by default.
        EXPECT_EQ(0, writer.GetGenerateNormals());
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());
        EXPECT_EQ(1UL, writer.GetNumPolygons());
    }
    const std::string text = FileBytes(path);
    EXPECT_EQ(Fixture("one_triangle.stl"), text);
    // Lines end with a carriage return alone, so a stream that adds line feeds would break the
    // fixture match.
    EXPECT_EQ(std::string::npos, text.find('\n'));
    // The second line is 65 characters: 14 for the words and blanks, three numbers of 16, two
    // blanks between them and the carriage return. The normal is (1, 0, 0) x (0, 1, 0) = (0, 0,
    // 1).
    EXPECT_EQ(" facet normal 0.00000000000000 0.00000000000000 1.00000000000000\r",
              text.substr(text.find('\r') + 1, 65));
    std::remove(path.c_str());
}

TEST(StlWriter, SolidsFollowTheSurfaceWhenAsked)
{
    // The surfaces are only distinct addresses that tell one solid from another. Nothing may be
    // read through them.
    GkSurface* a = reinterpret_cast<GkSurface*>(0x10);
    GkSurface* b = reinterpret_cast<GkSurface*>(0x20);
    for (unsigned long perSurface : {1UL, 0UL}) {
        const std::string path = Scratch("stl_solids.stl");
        {
            int failed = 0;
            GkPolygonSLAOutput writer(path.c_str(), GK_FILE_TEXT, perSurface, failed);
            EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0), a));
            EXPECT_EQ(1000, Triangle(writer, GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(4, 2, 0), a));
            EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(0, 2, 0), b));
            EXPECT_EQ(1000, writer.CompletedPolygonOutput());
        }
        const std::string text = FileBytes(path);
        // The full text of a change of solid: the last facet of the first one closes, the solid
        // ends, and the next begins with a higher number.
        const std::string pair = " endfacet\rendsolid data__000001\rsolid data__000002\r facet normal ";
        if (perSurface == 1) {
            EXPECT_EQ(Fixture("two_solids.stl"), text);
            // The change must stand directly before the last facet, the only one on surface b. The
            // two facets on surface a share one solid.
            EXPECT_EQ(text.find(pair), text.rfind(" endfacet\r", text.rfind(" facet normal ")));
        } else {
            // Without a solid per surface the change from a to b leaves no numbered solid ending
            // in the file.
            EXPECT_EQ(std::string::npos, text.find("endsolid data__"));
        }
        std::remove(path.c_str());
    }
}

TEST(StlWriter, BinaryFileMatchesTheFixture)
{
    const std::string path = Scratch("stl_binary.stl");
    {
        int failed = 0;
        GkPolygonSLAOutput writer(path.c_str(), GK_FILE_BINARY, 1, failed);
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        // Two coincident corners: dropped, not counted.
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(5, 5, 5), GkVector3d(5, 5, 5), GkVector3d(0, 1, 0)));
        // Nearly flat: refused.
        {
            ReportCapture rc;
            // The third corner is only 1e-14 off the line through the other two. Unlike coincident
            // corners, which are dropped with 1000, this gives 1001.
            EXPECT_EQ(1001, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 1e-14, 0)));
        }
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 1), GkVector3d(0, 2, 1), GkVector3d(0.5, 0, 1)));
        GkVector3d quad[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
        // Only triangles fit this format, so a four-corner polygon is refused and adds no record.
        EXPECT_EQ(1001, writer.OutputPolygon(1, 4, quad, nullptr, nullptr, nullptr));
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());
    }
    const std::string bytes = FileBytes(path);
    // The file is an 80-byte header, a 4-byte count and 50 bytes per triangle. Two of the four
    // triangles were kept, which gives 184 bytes.
    ASSERT_EQ(84u + 2 * 50, bytes.size());
    // The length is given because the text contains a zero byte, at which a plain string
    // constructor would stop. Blanks fill the other 52 bytes of the header.
    EXPECT_EQ(std::string(" STL file created by Polvex\0", 28), bytes.substr(0, 28));
    EXPECT_EQ(std::string(52, ' '), bytes.substr(28, 52));
    // The count is stored low byte first and covers only the triangles written.
    EXPECT_EQ(std::string("\x02\0\0\0", 4), bytes.substr(80, 4));
    // The first record: normal (0, 0, 1), then the corners, then two blanks.
    EXPECT_EQ(std::string("\0\0\0\0\0\0\0\0\0\0\x80\x3f", 12), bytes.substr(84, 12));
    // Normal and corners are 12 floats of 4 bytes, so the two blanks follow at 84 + 48 = 132.
    EXPECT_EQ("  ", bytes.substr(132, 2));
    EXPECT_EQ(Fixture("two_triangles_binary.stl"), bytes);
    std::remove(path.c_str());
}

TEST(StlWriter, BinaryWriterWithMeshesFailsAtCompletion)
{
    const std::string path = Scratch("stl_mesh.stl");
    {
        GkContext context{100, 10, 10, 10};
        int failed = 0;
        GkPolygonSLAOutput writer(path.c_str(), GK_FILE_BINARY, 0, failed);
        GkTA<unsigned long> counts(context), indices(context);
        GkTA<GkVector3d> points(context), normals(context);
        GkTA<GkVector2d> uvs(context);
        GkTA<int> flags(context);
        // One polygon of three corners is announced with no indices or points. The base sink would
        // refuse such a mesh, but this writer accepts and counts it.
        counts.Add(3);
        EXPECT_EQ(1000, writer.OutputMesh(counts, indices, points, normals, uvs, nullptr, flags));
        EXPECT_EQ(1UL, writer.GetNumPolygons());
        ReportCapture rc;
        // The mesh was counted without a record being written, and completion answers 1001. The
        // file stays at its 80 header bytes, without even the triangle count.
        EXPECT_EQ(1001, writer.CompletedPolygonOutput());
    }
    EXPECT_EQ(80u, FileBytes(path).size());
    std::remove(path.c_str());
}

TEST(StlWriter, UnopenablePathSetsTheFlag)
{
    ReportCapture rc;
    int failed = 0;
    // The constructor cannot return a status, so it reports once and sets the flag. The object can
    // still be called, and completion then answers 1007.
    GkPolygonSLAOutput writer("/nonexistent-dir/x.stl", GK_FILE_TEXT, 0, failed);
    EXPECT_EQ(1, failed);
    EXPECT_EQ(1, rc.Count(1001));
    EXPECT_EQ(1007, writer.CompletedPolygonOutput()); // the file is not there
}

} // namespace
