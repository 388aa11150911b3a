// The SLP writer: committed files, solids and their colours, fans, strips and
// quadrilaterals, refused polygons.

#include "gkgfx_extern.h"
#include "GkVector2d.h"
#include "WriterFiles.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Counts occurrences, going on one character after each match, so overlapping matches count too.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const GkVector3d kUp(0, 0, 1);

// Sends one triangle, kind 0, with an upward normal at each corner. The writer can compare the
// turn of the corners with these normals, so a triangle in the xy plane must run counter-clockwise
// to agree.
GkStatus Triangle(GkPolygonOutputCallback& sink, GkVector3d a, GkVector3d b, GkVector3d c, GkSurface* surface)
{
    GkVector3d corners[3] = {a, b, c};
    GkVector3d normals[3] = {kUp, kUp, kUp};
    return sink.OutputPolygon(0, 3, corners, normals, nullptr, surface);
}

TEST(SlpWriter, OneSolidMatchesTheFixture)
{
    const std::string path = Scratch("slp_one.slp");
    {
        // Starting at 7 shows that the constructor itself clears the flag. The inner block ends
        // the writer's life before the file is compared.
        int failed = 7;
        GkPolygonSLPOutput writer(path.c_str(), GK_POLYOUT_STRIPS, 0, failed);
        EXPECT_EQ(0, failed);
        EXPECT_EQ(GK_POLYOUT_STRIPS, writer.GetOutputType());
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr));
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());
    }
    EXPECT_EQ(Fixture("one_triangle.slp"), FileBytes(path));
    std::remove(path.c_str());
}

// The colour counter is shared by the whole process and never reset, so the
// colours are checked in a process of their own.
TEST(SlpWriter, SolidsPerSurfaceTakeTheColoursInTurn)
{
    // In the threadsafe style the child process runs the test program anew, so the colour counter
    // starts fresh there even when earlier tests have taken colours.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = Scratch("slp_solids.slp");
    // The child reports the comparison through its exit code, 0 for equal files. Its inner block
    // matters because std::exit does not destroy local objects, so the writer has to be gone
    // before the file is read. The two surface pointers are mere distinct addresses, which the
    // writer may compare but not follow.
    EXPECT_EXIT(
        {
            GkSurface* a = reinterpret_cast<GkSurface*>(0x10);
            GkSurface* b = reinterpret_cast<GkSurface*>(0x20);
            {
                int failed = 0;
                GkPolygonSLPOutput writer(path.c_str(), GK_POLYOUT_POLYGONS, 1, failed);
                Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), a);
                Triangle(writer, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0), a);
                Triangle(writer, GkVector3d(0, 0, 2), GkVector3d(1, 0, 2), GkVector3d(0, 1, 2), b);
                writer.CompletedPolygonOutput();
            }
            std::exit(Fixture("two_surfaces.slp") == FileBytes(path) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The file is removed by the parent, since the child exits without cleaning up.
    std::remove(path.c_str());
}

TEST(SlpWriter, FansStripsAndQuadrilaterals)
{
    const std::string path = Scratch("slp_kinds.slp");
    GkVector3d points[5] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0),
                            GkVector3d(0, 2, 0)};
    GkVector3d normals[5] = {kUp, kUp, kUp, kUp, kUp};
    struct Case {
        unsigned long kind, count;
        GkStatus status;
        int facets;
    };
    // Kinds 3 and 4 turn five corners into 5 - 2 = 3 facets, and kind 1 takes exactly four corners
    // as one facet. Kind 2, kind 0 with four corners and kind 1 with three are refused. The
    // unknown kind 9 is accepted but writes nothing.
    const Case cases[] = {{3, 5, 1000, 3}, {4, 5, 1000, 3}, {1, 4, 1000, 1}, {2, 5, 1001, 0},
                          {0, 4, 1001, 0}, {1, 3, 1001, 0}, {9, 5, 1000, 0}};
    for (const Case& c : cases) {
        {
            int failed = 0;
            // Each case opens the same path again, so the facet counts hold only because a new
            // writer starts the file over.
            GkPolygonSLPOutput writer(path.c_str(), GK_POLYOUT_POLYGONS, 0, failed);
            ReportCapture rc;
            EXPECT_EQ(c.status, writer.OutputPolygon(c.kind, c.count, points, normals, nullptr, nullptr)) << c.kind;
            // A refused polygon does not spoil the file: completion still succeeds.
            EXPECT_EQ(1000, writer.CompletedPolygonOutput());
        }
        const std::string text = FileBytes(path);
        // The two leading spaces keep endfacet lines out of the count, and the files end their
        // lines with a carriage return alone.
        EXPECT_EQ(c.facets, Count(text, "  facet\r")) << c.kind << " " << c.count;
        if (c.kind == 4) {
            // The second triangle of the strip is (p1, p3, p2): one orientation throughout.
            const std::string second = text.substr(text.find("  facet\r", text.find("  endfacet\r")));
            const std::string v = "      vertex ";
            // Taken in plain order, (p1, p2, p3) would run clockwise, against the upward normals.
            // Swapping the last two makes it counter-clockwise like the first triangle.
            EXPECT_NE(std::string::npos,
                      second.find(v + "1.00000000 0.00000000 0.00000000\r" + v + "1.00000000 1.00000000 0.00000000\r" +
                                  v + "0.00000000 1.00000000 0.00000000\r"));
        }
        if (c.kind == 1 && c.status == 1000) {
            // A quadrilateral stays one facet with four corners, each with its own normal, and is
            // not split into triangles.
            EXPECT_EQ(4, Count(text, "      normal "));
            EXPECT_NE(std::string::npos, text.find("      vertex 1.00000000 1.00000000 0.00000000\r    endloop\r"));
        }
    }
    std::remove(path.c_str());
}

TEST(SlpWriter, ReversedTriangleIsReportedAndWrittenDegenerateIsDropped)
{
    const std::string path = Scratch("slp_odd.slp");
    {
        int failed = 0;
        GkPolygonSLPOutput writer(path.c_str(), GK_POLYOUT_POLYGONS, 0, failed);
        ReportCapture rc;
        // These corners run clockwise, so their geometric normal is (0, 0, -1) against the given
        // (0, 0, 1). That is reported once, yet the status stays 1000 and the facet is written.
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 0, 0), nullptr));
        EXPECT_EQ(1, rc.Count(1001));
        // Two equal corners span no area. The triangle is skipped with status 1000, which leaves
        // the single facet counted below.
        EXPECT_EQ(1000, Triangle(writer, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), nullptr));
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());
    }
    EXPECT_EQ(1, Count(FileBytes(path), "  facet\r"));
    std::remove(path.c_str());
}

} // namespace
