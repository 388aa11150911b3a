// The DXF polyface and Wavefront OBJ writers against committed files, with
// their refusals.

#include "GkContext.h"
#include "GkVector2d.h"
#include "gkgfx_extern.h"
#include "WriterFiles.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Drives the DXF and OBJ writers through whole files and compares the bytes on disk with committed
// ones, then checks how they refuse bad input. A writer reports a failed opening through its last
// constructor argument, takes its output in calls whose order shapes the file, and is destroyed at
// the end of an inner block before the file is read. Mesh bundles the parallel arrays that the OBJ
// writer's OutputMesh expects.
TEST(DxfWriter, OneTriangleAndOneQuadrilateralMatchTheFixture)
{
    const std::string path = Scratch("mesh.dxf");
    {
        // Starting at 7 shows that the constructor itself sets the flag to 0 on success.
        int failed = 7;
        GkPolygonDXFOutput writer(path.c_str(), GK_FILE_TEXT, 0, failed);
        EXPECT_EQ(0, failed);
        writer.writeDXF_start();
        // The announced counts, four vertices and two faces, match the calls that follow. Faces
        // name vertices by their order of writing, starting at 1.
        writer.writeDXF_polyline(4, 2);
        writer.writeDXF_vert(0, 0, 0);
        writer.writeDXF_vert(1.5, 0, 0);
        writer.writeDXF_vert(1.5, 1, 0);
        writer.writeDXF_vert(0, 1, -0.25);
        writer.writeDXF_tri(1, 2, 3);
        writer.writeDXF_quad(1, 2, 3, 4);
        writer.writeDXF_end();
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());
    }
    EXPECT_EQ(Fixture("mesh.dxf"), FileBytes(path));
    std::remove(path.c_str());
}

TEST(DxfWriter, BinaryAndUnopenableAreRefused)
{
    const std::string path = Scratch("binary.dxf");
    // A file left by an earlier run would make the final check fail, so it is removed first.
    std::remove(path.c_str());
    const char* paths[] = {path.c_str(), "/nonexistent-dir/x.dxf"};
    const GkFileType types[] = {GK_FILE_BINARY, GK_FILE_TEXT};
    for (int i = 0; i < 2; ++i) {
        ReportCapture rc;
        int failed = 0;
        GkPolygonDXFOutput writer(paths[i], types[i], 0, failed);
        // Writing to a refused writer must be harmless: the count of 1 covers the constructor and
        // this call together, so no second report may come from here.
        writer.writeDXF_start();
        EXPECT_EQ(1, failed) << i;
        EXPECT_EQ(1, rc.Count(1001)) << i;
    }
    EXPECT_FALSE(std::ifstream(path).good()); // nothing written, not even an empty file
}

// One indexed triangle mesh: points, normals and parameter pairs as asked.
struct Mesh {
    explicit Mesh(const GkContext& context)
        : counts(context), indices(context), points(context), normals(context), uvs(context), flags(context)
    {
    }
    // Send appends one triangle and does not clear the arrays, so entries added beforehand stay in
    // front of it. Without normals or parameter pairs those arrays remain empty and are still
    // passed.
    GkStatus Send(GkPolygonOutputCallback& sink, double z, int withNormals, int withUVs)
    {
        counts.Add(3);
        for (unsigned long i = 0; i < 3; ++i) {
            indices.Add(i);
            // The comparisons turn into 0 or 1, giving the corners (0, 0, z), (1, 0, z) and (0, 1,
            // z).
            points.Add(GkVector3d(i == 1, i == 2, z));
            if (withNormals)
                normals.Add(GkVector3d(0, 0, 1));
            if (withUVs)
                uvs.Add(GkVector2d(i == 1, 0.5 * (i == 2)));
            flags.Add(0);
        }
        return sink.OutputMesh(counts, indices, points, normals, uvs, nullptr, flags);
    }
    GkTA<unsigned long> counts, indices;
    GkTA<GkVector3d> points, normals;
    GkTA<GkVector2d> uvs;
    GkTA<int> flags;
};

TEST(ObjWriter, MeshesAndMaterialLibraryMatchTheFixtures)
{
    GkContext context{100, 10, 10, 10};
    const std::string path = Scratch("faces.obj");
    const std::string library = Scratch("faces.mtl");
    {
        int failed = 7;
        GkWavefrontOBJOutput writer(path.c_str(), GK_FILE_TEXT, failed);
        EXPECT_EQ(0, failed);
        EXPECT_EQ(GK_POLYOUT_TRIANGLE_MESH, writer.GetOutputType());
        // This only writes the library's name into the OBJ file; the library itself is made by
        // WriteMaterialLib further down.
        EXPECT_EQ(1000, writer.AddMltLib("faces.mtl"));
        EXPECT_EQ(1000, writer.OutputUseMtl("Material_00000_000000"));
        // Corner numbers run on through the whole file: the first mesh uses 1 to 3, the second 4
        // to 6 and the third 7 to 9, though each passes indices 0 to 2.
        Mesh first(context), second(context), bare(context);
        EXPECT_EQ(1000, first.Send(writer, 0, 1, 1));
        EXPECT_EQ(1000, writer.OutputUseMtl("Material_00001_000000"));
        EXPECT_EQ(1000, second.Send(writer, 1, 1, 1));
        EXPECT_EQ(1000, bare.Send(writer, 2, 0, 0)); // plain corner numbers
        EXPECT_EQ(3UL, writer.GetNumPolygons());
        EXPECT_EQ(1000, writer.CompletedPolygonOutput());

        GkTA<GkVector3d> red(context), blue(context);
        red.Add(GkVector3d(1, 0, 0));
        blue.Add(GkVector3d(0, 0, 1));
        // The outer array holds pointers, so the colour arrays have to live until the library is
        // written.
        GkTA<GkTA<GkVector3d>*> colours(context);
        colours.Add(&red);
        colours.Add(&blue);
        EXPECT_EQ(1000, writer.WriteMaterialLib(library.c_str(), colours, failed));
        EXPECT_EQ(0, failed);
    }
    const std::string obj = FileBytes(path);
    EXPECT_EQ(Fixture("faces.obj"), obj);
    // Lines in this file are divided by a carriage return, hence the search for one on both sides
    // of the face line.
    EXPECT_NE(std::string::npos, obj.find("\rf 4/4/4 5/5/5 6/6/6\r"));
    EXPECT_EQ(Fixture("faces.mtl"), FileBytes(library));
    std::remove(path.c_str());
    std::remove(library.c_str());
}

TEST(ObjWriter, BadIndexStopsTheMeshAndKeepsTheNumbering)
{
    GkContext context{100, 10, 10, 10};
    const std::string path = Scratch("bad.obj");
    {
        int failed = 0;
        GkWavefrontOBJOutput writer(path.c_str(), GK_FILE_TEXT, failed);
        Mesh bad(context);
        // Together with the entries from Send the indices become 0, 1, 3, 0, 1, 2 for two
        // triangles over three points. The highest valid index is 2, so the first triangle already
        // fails and no polygon is counted.
        bad.indices.Add(0); // indices 0, 1, 2 are added by Send: make the last one 3
        bad.counts.Add(3);
        bad.indices.Add(1);
        bad.indices.Add(3);
        ReportCapture rc;
        EXPECT_EQ(1001, bad.Send(writer, 0, 1, 1));
        EXPECT_EQ(1, rc.Count(1001));
        EXPECT_EQ(0UL, writer.GetNumPolygons());
        Mesh good(context);
        EXPECT_EQ(1000, good.Send(writer, 0, 1, 1));
    }
    // The failed mesh did not advance the numbering of the next one.
    EXPECT_NE(std::string::npos, FileBytes(path).find("\rf 1/1/1 2/2/2 3/3/3\r"));
    std::remove(path.c_str());
}

TEST(ObjWriter, BinaryHeaderIsEightyBytes)
{
    const std::string path = Scratch("header.obj");
    {
        // No output call is made: the header must come from the writer's construction and
        // destruction alone.
        int failed = 0;
        GkWavefrontOBJOutput writer(path.c_str(), GK_FILE_BINARY, failed);
        EXPECT_EQ(0, failed);
    }
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(80u, bytes.size());
    const std::string text = "# OBJ file created www.kernite.example";
    EXPECT_EQ(text, bytes.substr(0, text.size()));
    // The text has 38 characters, so (38 / 4 + 1) * 4 = 40: two zero bytes follow it, then 40
    // spaces up to 80. Adding 1 after the division ensures at least one zero even if the length is
    // a multiple of 4.
    const size_t zeroEnd = (text.size() / 4 + 1) * 4;
    EXPECT_EQ(std::string(zeroEnd - text.size(), '\0'), bytes.substr(text.size(), zeroEnd - text.size()));
    EXPECT_EQ(std::string(80 - zeroEnd, ' '), bytes.substr(zeroEnd));
    std::remove(path.c_str());

    ReportCapture rc;
    int failed = 0;
    GkWavefrontOBJOutput refused("/nonexistent-dir/x.obj", GK_FILE_TEXT, failed);
    EXPECT_EQ(1, failed);
    EXPECT_EQ(1, rc.Count(1001));
}

} // namespace
