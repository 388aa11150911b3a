// Render meshes: the mesh output callback, meshing a B-rep into one mesh per
// face, and the container's binary file, byte for byte.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkMesh.h"
#include "GkPlane.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <cmath>
#include <vector>

namespace {

// The name is appended with no separator, so the result relies on TempDir ending in one.
std::string TempFile(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

// Reads the whole file untranslated. A file that cannot be opened gives an empty vector, the same
// as an empty file, because the stream iterator of a failed stream equals the end iterator at
// once.
std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RenderMesh, CallbackSlotsFollowTheSink)
{
    typedef GkPolygonToMESHOutput M;
    EXPECT_SLOT(5, &M::OutputMesh);
    EXPECT_SLOT(11, &M::CompletedPolygonOutput);
    // StartFaceTess is overloaded, so the cast to an exact member pointer type picks which
    // overload is looked up; without it the address would be ambiguous.
    EXPECT_SLOT(12, static_cast<GkStatus (M::*)(GkMesh*, int)>(&M::StartFaceTess));
    EXPECT_SLOT(13, static_cast<GkStatus (M::*)()>(&M::EndFaceTess));
    EXPECT_SLOT(9, static_cast<GkStatus (M::*)(GkFace*, GkFace*)>(&M::StartFaceTess));
}

// Input for one OutputMesh call: a single polygon of three corners with indices 0, 1, 2. The
// points (0, 0.1, 0.2), (1, 0.1, 0.2) and (2, 0.1, 0.2) lie on one line, so a normal of length 1
// in the output can only come from the normals given here. All uvs are (1, 1), which lets the
// texture test look at one vertex alone.
struct OneTriangle {
    GkTA<unsigned long> counts{0, nullptr, 0}, indices{0, nullptr, 0};
    GkTA<GkVector3d> points{0, nullptr, 0}, normals{0, nullptr, 0};
    GkTA<GkVector2d> uvs{0, nullptr, 0};
    GkTA<int> flags{0, nullptr, 0};
    OneTriangle()
    {
        counts.Add(3);
        for (unsigned long i = 0; i < 3; ++i) {
            indices.Add(i);
            points.Add(GkVector3d((double)i, 0.1, 0.2));
            normals.Add(GkVector3d(0, 0, 1));
            uvs.Add(GkVector2d(1, 1));
            flags.Add(1);
        }
    }
};

TEST(RenderMesh, OutputAppendsRecordsReversesAndDoublesSides)
{
    GkContext context(1000, 200, 200, 200);
    GkExtent3d box(GkVector3d(0, 0, 0));
    box.AddPoint3d(GkVector3d(1, 1, 1));
    OneTriangle t;
    // What a mesh must hold after two identical OutputMesh calls: one index triple per triangle
    // and one normal z per vertex.
    struct Case {
        int reverse, doubleSided;
        std::vector<std::array<uint32_t, 3>> records;
        std::vector<float> normalZ;
    };
    // Without options two calls give 2 x 3 = 6 vertices, the second triangle starting at 3.
    // Reversing swaps the first and last index of each triple and negates the normals. Doubling
    // the sides gives each call six vertices of its own: the reversed copy first, {2, 1, 0} with
    // normal -1, then the front {3, 4, 5} with normal 1. The second call goes on from vertex 6
    // with {8, 7, 6} and {9, 10, 11}.
    const Case cases[] = {
        {0, 0, {{0, 1, 2}, {3, 4, 5}}, {1, 1, 1, 1, 1, 1}},
        {1, 0, {{2, 1, 0}, {5, 4, 3}}, {-1, -1, -1, -1, -1, -1}},
        {0, 1, {{2, 1, 0}, {3, 4, 5}, {8, 7, 6}, {9, 10, 11}}, {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        GkPolygonToMESHOutput sink(box, &context);
        EXPECT_EQ(GK_POLYOUT_TRIANGLE_MESH, sink.GetOutputType());
        sink.doubleSided = c.doubleSided;
        GkMesh mesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
        // OutputMesh takes no mesh argument, so the target mesh and the reversal have to be set
        // here before the first output.
        EXPECT_EQ(1000, sink.StartFaceTess(&mesh, c.reverse));
        // The second call shows that indices are shifted by the vertices already in the mesh and
        // that earlier records are kept.
        for (int call = 0; call < 2; ++call)
            EXPECT_EQ(1000, sink.OutputMesh(t.counts, t.indices, t.points, t.normals, t.uvs, nullptr, t.flags));
        // A wrong count ends the test here, before the loop below indexes the buffer by the
        // expected size.
        ASSERT_EQ(c.records.size(), mesh.GetNumVertFaces());
        for (size_t r = 0; r < c.records.size(); ++r) {
            GkFVFTriangle f = mesh.vertIndexBuffer[r];
            EXPECT_EQ(c.records[r][0], f.index0);
            EXPECT_EQ(c.records[r][1], f.index1);
            EXPECT_EQ(c.records[r][2], f.index2);
            EXPECT_EQ(0u, f.extra);
        }
        ASSERT_EQ(c.normalZ.size(), mesh.GetNumVertices());
        for (size_t i = 0; i < c.normalZ.size(); ++i)
            EXPECT_EQ(c.normalZ[i], mesh.normalBuffer[i].z);
    }
}

TEST(RenderMesh, NormalisedTextureCoordinatesAndRotation)
{
    GkContext context(1000, 200, 200, 200);
    // The two sides differ in length, so a mix-up of u and v shows. The uv (1, 1) of every vertex
    // becomes 1/2 = 0.5 in u and 1/4 = 0.25 in v.
    GkExtent2d domain(GkVector2d(0, 0), GkVector2d(2, 4));
    GkPlane* plane = gktest::Plane(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    ASSERT_NE(nullptr, plane);
    GkExtent3d box(GkVector3d(0, 0, 0));
    OneTriangle t;
    // Angles are in degrees, and the turn is counterclockwise about the origin: 90 takes (0.5,
    // 0.25) to (-0.25, 0.5).
    for (double rotation : {0.0, 90.0}) {
        GkPolygonToMESHOutput sink(box, &context);
        sink.generateTextures = 1;
        GkMesh mesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
        sink.StartFaceTess(&mesh, 0);
        sink.SetParameterization(2);
        sink.textureScale = GkVector2d(1, 1);
        sink.textureOffset = GkVector2d(0, 0);
        sink.textureRotation = rotation;
        ASSERT_EQ(1000, sink.OutputMesh(t.counts, t.indices, t.points, t.normals, t.uvs, plane, t.flags));
        ASSERT_NE(nullptr, mesh.textureBuffers[0]);
        GkVector3f uv = (*mesh.textureBuffers[0])[0];
        if (rotation == 0.0) {
            // 0.5 and 0.25 have exact binary forms, so the unrotated result is compared exactly;
            // the rotated one gets a tolerance, since the cosine of 90 degrees computed in
            // floating point need not be exactly zero.
            EXPECT_EQ(0.5f, uv.x);
            EXPECT_EQ(0.25f, uv.y);
        } else {
            EXPECT_NEAR(-0.25, uv.x, 1e-7);
            EXPECT_NEAR(0.5, uv.y, 1e-7);
        }
        EXPECT_EQ(0.0f, uv.z);
    }
    // The sinks only borrowed the plane through OutputMesh, so it is deleted here, after both are
    // gone.
    delete plane;
}

TEST(RenderMesh, ChannelsAreMadeBelowOneHundredAndSharedByAssignment)
{
    GkContext context(1000, 200, 200, 200);
    ReportCapture capture;
    // Both meshes are made on the heap so that one can be deleted while the other is still in use.
    GkMesh* a = new (context) GkMesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
    GkMesh* b = new (context) GkMesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
    // Channel 100 is one past the last and is refused with one report of 1001; channel 99 just
    // below is accepted.
    b->SetTextureBufferSize(100, 3);
    EXPECT_EQ(1, capture.Count(1001));
    b->SetTextureBufferSize(99, 2);
    EXPECT_NE(nullptr, b->textureBuffers[99]);
    b->SetTextureBufferSize(0, 1);
    *a = *b;
    // Written through b after the assignment and read through a: the value is seen there because
    // both meshes point at the same channel buffer, not at copies.
    b->SetTexture(0, 0, GkVector3f(1, 2, 3));
    EXPECT_EQ(2.0f, (*a->textureBuffers[0])[0].y);
    // The shared channels outlive the mesh they were made for.
    delete b;
    EXPECT_EQ(3.0f, (*a->textureBuffers[0])[0].z);
    // Cleaning empties the channel but keeps the buffer object, which is why the pointer can still
    // be followed on the next line.
    a->CleanMesh();
    EXPECT_EQ(0u, a->textureBuffers[0]->GetSize());
    delete a;
    // Narrowing must round to the nearest float, so the results equal the float literals exactly.
    // The third value, 1e-50, is smaller than the smallest positive float.
    GkVector3f nearest(GkVector3d(0.1, 1.0 / 3.0, 1e-50));
    EXPECT_EQ(0.1f, nearest.x);
    EXPECT_EQ(1.0f / 3.0f, nearest.y);
}

TEST(RenderMesh, CubeMeshesIntoOneMeshPerFaceWithTheTolerancesSettled)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    ASSERT_EQ(1000, container->TessellateIntoTriangles(brep.get()));
    // The test sets no tolerance itself, so this is the value the call leaves behind when starting
    // from the defaults.
    EXPECT_EQ(30.0, container->EdgeAngleTol);
    EXPECT_EQ(0, container->meshKind);
    ASSERT_EQ(6u, container->meshes.GetSize());
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    double area = 0.0;
    // meshes[i] belongs to faces[i]: both arrays run in the order of GetFaces, and the user index
    // checked below confirms it.
    for (unsigned long i = 0; i < 6; ++i) {
        GkMesh* m = container->meshes[i];
        EXPECT_EQ(2u, m->GetNumVertFaces());
        for (unsigned long r = 0; r < m->GetNumVertFaces(); ++r) {
            GkFVFTriangle f = m->vertIndexBuffer[r];
            GkVector3f p[3] = {m->vertexBuffer[f.index0], m->vertexBuffer[f.index1], m->vertexBuffer[f.index2]};
            GkVector3d a(p[0].x, p[0].y, p[0].z), b(p[1].x, p[1].y, p[1].z), c(p[2].x, p[2].y, p[2].z);
            // The * of two vectors is the cross product here. Its length is twice the area of the
            // triangle, and its direction follows the order of the corners.
            GkVector3d n = (b - a) * (c - a);
            area += 0.5 * n.Length();
            // Outward: along the stored normal.
            GkVector3f sn = m->normalBuffer[f.index0];
            EXPECT_GT(n.Dot(GkVector3d(sn.x, sn.y, sn.z)), 0.0);
        }
        // Meshing leaves an attribute of type 311 on the given B-rep's faces; the lookup has to
        // succeed before the edited mark can be read.
        GkMeshAttr* attr = static_cast<GkMeshAttr*>(faces[i]->FindAttribute(311));
        ASSERT_NE(nullptr, attr);
        EXPECT_EQ(0, attr->edited);
        EXPECT_EQ(i, faces[i]->GetUserIndex1());
        EXPECT_FALSE(faces[i]->TestFlag(0x4000));
    }
    // Six faces of 2 x 2 make 24. The tolerance is wide because the corners are stored as floats.
    EXPECT_NEAR(24.0, area, 1e-5);
    // Wireframe: one polyline per edge.
    ASSERT_EQ(1000, container->TessellateIntoWireframe(brep.get()));
    // The same container is used again: the wireframe is appended after the six face meshes as
    // number 6 and only the kind changes. Its 12 records stand for the cube's 12 edges.
    EXPECT_EQ(1, container->meshKind);
    ASSERT_EQ(7u, container->meshes.GetSize());
    EXPECT_EQ(12u, container->meshes[6]->GetNumVertFaces());
}

// A face whose trim curves all run against its loop cannot be meshed on
// them; it is meshed on trim curves made again from its edges, in the working
// copy: the given face keeps its own.
TEST(RenderMesh, FaceWithTrimCurvesAgainstItsLoopIsMeshedOnRebuiltOnes)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    GkTA<GkEdgeuse*> uses(context);
    std::vector<GkVector3d> starts;
    // Fills uses and starts in step: starts[i] is compared at the end with the start of the trim
    // curve of uses[i].
    ASSERT_TRUE(gktest::ReverseFirstFaceTrims(context, brep.get(), uses, starts));
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    // Has to exist before the meshing call, since the test reads the reports of that call from its
    // text.
    ReportCapture capture;
    ASSERT_EQ(1000, container->TessellateIntoTriangles(brep.get()));
    // The first try failed on the curves as given; the second did not.
    EXPECT_NE(std::string::npos, capture.Text().find("Possible Bad Orientation in Trimming Curves"));
    EXPECT_EQ(std::string::npos, capture.Text().find("Face Tessellate Failed"));
    ASSERT_EQ(6u, container->meshes.GetSize());
    double area = 0.0;
    for (unsigned long i = 0; i < 6; ++i) {
        GkMesh* m = container->meshes[i];
        EXPECT_EQ(2u, m->GetNumVertFaces()) << i;
        for (unsigned long r = 0; r < m->GetNumVertFaces(); ++r) {
            GkFVFTriangle f = m->vertIndexBuffer[r];
            GkVector3f p[3] = {m->vertexBuffer[f.index0], m->vertexBuffer[f.index1], m->vertexBuffer[f.index2]};
            GkVector3d a(p[0].x, p[0].y, p[0].z), b(p[1].x, p[1].y, p[1].z), c(p[2].x, p[2].y, p[2].z);
            // The cube is centred on the origin, so a normal n that points outward has n.a > 0 for
            // any corner a of its face. On the face x = 1, for example, n = (k, 0, 0) and a = (1,
            // y, z) give k, which is positive only for an outward order of corners.
            GkVector3d n = (b - a) * (c - a);
            area += 0.5 * n.Length();
            GkVector3f sn = m->normalBuffer[f.index0];
            EXPECT_GT(n.Dot(GkVector3d(sn.x, sn.y, sn.z)), 0.0) << i;
            // Outward: away from the centre.
            EXPECT_GT(n.Dot(a), 0.0) << i;
        }
    }
    EXPECT_NEAR(24.0, area, 1e-5);
    // The given B-rep must still hold the reversed curves: each is evaluated at the lower end of
    // its interval and has to start where it did before meshing. A rebuild done in place would
    // move these starts.
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        ASSERT_NE(nullptr, trim);
        GkVector3d a;
        ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMin(), a));
        EXPECT_NEAR(0.0, (a - starts[i]).Length(), 1e-12) << i;
    }
}

TEST(RenderMesh, FileOfAnEmptyContainerIs192BytesAndAMeshAdds620)
{
    GkContext context(1000, 200, 200, 200);
    const std::string path = TempFile("render_mesh_empty.bin");
    std::unique_ptr<GkMeshContainer> empty(new (context) GkMeshContainer());
    ASSERT_EQ(1000, empty->WriteToFile(path.c_str(), GK_FILE_BINARY, 1));
    std::vector<char> bytes = Bytes(path);
    ASSERT_EQ(192u, bytes.size());
    // The file opens with the number 100 in four bytes, lowest byte first: 100, 0, 0, 0.
    EXPECT_EQ(100, bytes[0]);
    EXPECT_EQ(0, bytes[1] | bytes[2] | bytes[3]);
    GkMeshContainer* read = nullptr;
    {
        // The empty box goes through the extent's setter, which refuses it
        // with its report; the box stays empty.
        ReportCapture capture;
        ASSERT_EQ(1000, GkMeshContainer::ReadFromFile(context, path.c_str(), read, GK_FILE_BINARY));
        EXPECT_EQ(1, capture.Count(1007));
    }
    ASSERT_NE(nullptr, read);
    // An empty extent has to come back with the same limits a newly made one has, so it is
    // compared with a default GkExtent3d.
    EXPECT_EQ(GkExtent3d().GetMin().x, read->extent.GetMin().x);
    EXPECT_EQ(GkExtent3d().GetMax().z, read->extent.GetMax().z);
    EXPECT_EQ(30.0, read->FaceAngleTol);
    EXPECT_EQ(5.0, read->wireAngleTol);
    EXPECT_EQ(0u, read->meshes.GetSize());
    // The caller owns what ReadFromFile returns. The pointer is used again further down, where the
    // next read overwrites it.
    delete read;

    // Two triangles over four vertices with normals and channel 0.
    GkMesh* mesh = new (context) GkMesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
    // The buffers get their size first, because the Set calls below write to entries that must
    // already exist.
    mesh->SetVertexBufferSize(4);
    mesh->SetNormalBufferSize(4);
    mesh->SetTextureBufferSize(0, 4);
    for (unsigned long i = 0; i < 4; ++i) {
        mesh->SetPosition(i, GkVector3f((float)i, 0.5f, 0.25f));
        mesh->SetNormal(i, GkVector3f(0, 0, 1));
        mesh->SetTexture(0, i, GkVector3f((float)i, 1, 0));
    }
    // The four numbers are index0, index1, index2 and extra. The two triangles share the diagonal
    // from vertex 0 to vertex 2.
    mesh->vertIndexBuffer.Add({0, 1, 2, 0});
    mesh->vertIndexBuffer.Add({0, 2, 3, 0});
    // From here on the test leaves the mesh to the container and has no delete of its own for it.
    empty->meshes.Add(mesh);
    ASSERT_EQ(1000, empty->WriteToFile(path.c_str(), GK_FILE_BINARY, 1));
    bytes = Bytes(path);
    ASSERT_EQ(192u + 620u, bytes.size());
    ASSERT_EQ(1000, GkMeshContainer::ReadFromFile(context, path.c_str(), read, GK_FILE_BINARY));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(1u, read->meshes.GetSize());
    GkMesh* back = read->meshes[0];
    ASSERT_EQ(2u, back->GetNumVertFaces());
    EXPECT_EQ(3u, back->vertIndexBuffer[1].index2);
    EXPECT_EQ(3.0f, back->vertexBuffer[3].x);
    ASSERT_NE(nullptr, back->textureBuffers[0]);
    // A channel that was never made comes back as null, not as an empty buffer.
    EXPECT_EQ(nullptr, back->textureBuffers[1]);
    EXPECT_EQ(2.0f, (*back->textureBuffers[0])[2].x);
    delete read;

    // Every truncation of the file is refused, the container left null.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::string shortPath = TempFile("render_mesh_cut.bin");
        {
            // The inner block closes the stream, so the shortened file is fully written before it
            // is read.
            std::ofstream out(shortPath, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), (std::streamsize)cut);
        }
        ReportCapture capture;
        // Starts as a value that is not null and is never followed, so the check for null below
        // proves that the reader sets it on failure.
        GkMeshContainer* none = reinterpret_cast<GkMeshContainer*>(1);
        EXPECT_EQ(1007, GkMeshContainer::ReadFromFile(context, shortPath.c_str(), none, GK_FILE_BINARY)) << cut;
        EXPECT_EQ(nullptr, none);
    }
    std::remove(path.c_str());
}

TEST(RenderMesh, TextFileTypeIsRefused)
{
    GkContext context(1000, 200, 200, 200);
    const std::string path = TempFile("render_mesh_text.txt");
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    ReportCapture capture;
    EXPECT_EQ(1001, container->WriteToFile(path.c_str(), GK_FILE_TEXT, 1));
    EXPECT_EQ(1, capture.Count(1024));
    // Holds both when no file was made and when an empty one was, since Bytes gives nothing in
    // either case.
    EXPECT_EQ(0u, Bytes(path).size());
    std::remove(path.c_str());
}

} // namespace

namespace {

// The records of a wireframe whose source is the given number.
std::vector<GkFVFTriangle> RecordsOf(const GkMesh& mesh, unsigned long source)
{
    // In a wireframe the fields of a record mean something else than in a triangle mesh: index0 is
    // the first vertex of a polyline, index1 the number of its points and index2 the number of its
    // source. Sources count the edges first and then the faces.
    std::vector<GkFVFTriangle> records;
    for (unsigned long r = 0; r < mesh.GetNumVertFaces(); ++r)
        if (mesh.vertIndexBuffer[r].index2 == source)
            records.push_back(mesh.vertIndexBuffer[r]);
    return records;
}

GkVector3d Point(const GkMesh& mesh, unsigned long index)
{
    const GkVector3f p = mesh.vertexBuffer[index];
    return GkVector3d(p.x, p.y, p.z);
}


// Three lines of constant u on every face of a cube of side 2 (from -1 to
// 1): after the twelve edges, each face gives three polylines across its
// whole width, a quarter, a half and three quarters of the way along u.
TEST(RenderMesh, WireframeIsoLinesCrossEveryFace)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    container->uIsoLineCount = 3;
    container->vIsoLineCount = 0;
    container->knotIsoLines = 0;
    ASSERT_EQ(1000, container->TessellateIntoWireframe(brep.get()));
    ASSERT_EQ(1u, container->meshes.GetSize());
    const GkMesh& mesh = *container->meshes[0];
    // 12 edges and 6 faces with 3 lines each: 12 + 18 = 30 polylines, all in one mesh.
    ASSERT_EQ(30u, mesh.GetNumVertFaces());
    for (unsigned long j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        // Face j has source number 12 + j, after the edges 0 to 11.
        const std::vector<GkFVFTriangle> lines = RecordsOf(mesh, 12 + j);
        ASSERT_EQ(3u, lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            // The points of a polyline lie one after another, so the last one is at index0 +
            // index1 - 1.
            const GkVector3d a = Point(mesh, lines[k].index0), b = Point(mesh, lines[k].index0 + lines[k].index1 - 1);
            EXPECT_NEAR(2.0, (b - a).Length(), 1e-6);
            // The line sits at -0.5, 0 or 0.5 across the face.
            const GkVector3d middle = (a + b) * 0.5;
            const double across[3] = {middle.x, middle.y, middle.z};
            int onLine = 0;
            // The direction of u differs from face to face, so all three coordinates are tried
            // against -0.5 + 0.5 k, which is -0.5, 0 and 0.5 for k = 0, 1, 2. The middle line can
            // match more than once, as its midpoint is also 0 along the line; hence at least one
            // match is asked for, not exactly one. The lines have to come in rising order.
            for (double c : across)
                onLine += std::fabs(c - (-0.5 + 0.5 * (double)k)) < 1e-6;
            EXPECT_LE(1, onLine);
        }
    }
}

// Lines of constant u and v through the middle of a face with a round hole
// are cut by the hole: two polylines each, with the face's source number,
// none of whose points comes inside the hole; the hole's wall is naturally
// trimmed and gets each line whole.
TEST(RenderMesh, WireframeIsoLinesAreCutByAHole)
{
    GkContext context(1000, 200, 200, 200);
    const double r = 0.5;
    std::unique_ptr<GkBrep> brep(gktest::box_minus_cylinder(context, r));
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    container->uIsoLineCount = 1;
    container->vIsoLineCount = 1;
    container->knotIsoLines = 0;
    ASSERT_EQ(1000, container->TessellateIntoWireframe(brep.get()));
    const GkMesh& mesh = *container->meshes[0];
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    // Faces are numbered after the edges, so face j has source E + j.
    const unsigned long E = edges.GetSize();
    for (unsigned long j = 0; j < faces.GetSize(); ++j) {
        SCOPED_TRACE(j);
        const std::vector<GkFVFTriangle> lines = RecordsOf(mesh, E + j);
        GkTA<GkLoop*> loops(context);
        faces[j]->GetLoops(loops);
        // Two loops mean an outer boundary and the hole. One u line and one v line, each cut in
        // two, give 4 polylines there and 2 on the other faces.
        const int holed = loops.GetSize() == 2;
        EXPECT_EQ(holed ? 4u : 2u, lines.size());
        if (!holed)
            continue;
        for (const GkFVFTriangle& line : lines)
            for (unsigned long p = 0; p < line.index1; ++p) {
                const GkVector3d q = Point(mesh, line.index0 + p);
                // The hole runs along the z axis, so the distance is taken in x and y only. The
                // cut ends lie on the circle itself, and the small allowance covers their rounding
                // to float.
                EXPECT_LE(r - 1e-6, std::sqrt(q.x * q.x + q.y * q.y));
            }
    }
}

// A planar face bounded by one circle is meshed around a vertex at the
// circle's centre: both caps of a cylinder have one.
TEST(RenderMesh, APlanarDiscIsMeshedAroundItsCentre)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
    std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
    ASSERT_EQ(1000, container->TessellateIntoTriangles(brep.get()));
    // Two caps and the side.
    ASSERT_EQ(3u, container->meshes.GetSize());
    int caps = 0;
    for (unsigned long i = 0; i < container->meshes.GetSize(); ++i) {
        const GkMesh& mesh = *container->meshes[i];
        int centres = 0;
        for (unsigned long v = 0; v < mesh.GetNumVertices(); ++v) {
            const GkVector3d p = Point(mesh, v);
            centres += std::fabs(p.x) < 1e-9 && std::fabs(p.y) < 1e-9;
        }
        // The side face has no vertex on the axis.
        EXPECT_LE(centres, 1);
        caps += centres;
    }
    // No mesh may have more than one such vertex, so a total of two means two different faces with
    // one each.
    EXPECT_EQ(2, caps);
}

// A negative face angle asks for the debug files: the settled tolerances and
// the working copy, centre vertices of its discs included, under
// "c:/Temp/Fillet/" relative to the working folder. Without that folder
// meshing goes on as usual; with a positive angle nothing is written.
TEST(RenderMesh, ANegativeFaceAngleLeavesTheTolerancesAndTheWorkingCopy)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/gk_render_debug_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    // On a POSIX system "c:" is an ordinary folder name, so the debug path resolves below the
    // working folder. Moving to a new, empty folder keeps the files apart from anything else.
    ASSERT_EQ(0, chdir(folder));
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_TRUE(brep);
    // Faces and loops.
    auto CountLoops = [&context](const GkBrep& b) {
        GkTA<GkFace*> faces(context);
        b.GetFaces(faces);
        unsigned long loops = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkLoop*> faceLoops(context);
            faces[i]->GetLoops(faceLoops);
            loops += faceLoops.GetSize();
        }
        return std::make_pair(faces.GetSize(), loops);
    };
    unsigned long const before = CountLoops(*brep).second;
    // The number in the file names is not known beforehand, so every number from 0 to 1023 is
    // tried for both stems. Names come out ordered by number first and by stem second.
    auto listing = [] {
        std::vector<std::string> names;
        for (int n = 0; n < 1024; ++n)
            for (const char* stem : {"TessTol", "TessBrep"}) {
                char path[64];
                std::snprintf(path, sizeof path, "c:/Temp/Fillet/%s_%03d.txt", stem, n);
                if (access(path, F_OK) == 0)
                    names.push_back(path);
            }
        return names;
    };
    // Each run needs a new container, because meshing overwrites the face angle: -15 goes in and
    // 15 is left, with the sign dropped.
    auto mesh = [&](double faceAngle) {
        std::unique_ptr<GkMeshContainer> container(new (context) GkMeshContainer());
        container->FaceAngleTol = faceAngle;
        container->FaceChordHeightTol = 0.01;
        EXPECT_EQ(1000, container->TessellateIntoTriangles(brep.get()));
        EXPECT_EQ(15.0, container->FaceAngleTol);
        EXPECT_EQ(3u, container->meshes.GetSize());
    };
    // Run before the folders exist: the debug output has nowhere to go, and the meshing must
    // succeed all the same.
    mesh(-15.0);
    // mkdir makes one level at a time, so the outer folder comes first.
    ASSERT_EQ(0, mkdir("c:", 0700));
    ASSERT_EQ(0, mkdir("c:/Temp", 0700));
    ASSERT_EQ(0, mkdir("c:/Temp/Fillet", 0700));
    // The folder is there by now, so an empty listing shows that the positive angle, not a missing
    // folder, keeps the files from being written.
    mesh(15.0);
    EXPECT_TRUE(listing().empty());
    mesh(-15.0);
    std::vector<std::string> const names = listing();
    ASSERT_EQ(2u, names.size());
    // If the two files carry different numbers, either may be listed first, so they are told apart
    // by stem.
    bool const tolFirst = names[0].find("TessTol") != std::string::npos;
    std::string const tol = tolFirst ? names[0] : names[1], copy = tolFirst ? names[1] : names[0];
    std::ifstream in(tol);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The test set only the two face tolerances. The edge values in the file equal them, which
    // shows that the tolerances are written after they have been settled, and the angle already
    // has its positive sign.
    std::vector<std::string> const expected = {"Brep Tessellation Tolerances",
                                               " FaceAngleTol = 15.00000000000000",
                                               " EdgeAngleTol = 15.00000000000000",
                                               " FaceChordHeightTol = 0.01000000000000",
                                               " EdgeChordHeightTol = 0.01000000000000",
                                               " MaxEdgeLength = 0.00000000000000"};
    EXPECT_EQ(expected, lines);
    std::unique_ptr<GkBrep> back(new (context) GkBrep);
    ASSERT_EQ(1000, back->ReadFromFile(context, copy.c_str(), GK_FILE_TEXT, 0));
    EXPECT_EQ(1000, back->ValidatePointers());
    ASSERT_EQ(3u, CountLoops(*back).first);
    // The copy carries a vertex at each cap's centre; the given B-rep is left
    // as it was.
    EXPECT_EQ(before + 2u, CountLoops(*back).second);
    EXPECT_EQ(before, CountLoops(*brep).second);
    // rmdir removes only empty folders, so the files go first and then the folders from the
    // innermost outward.
    for (auto const& name : names)
        std::remove(name.c_str());
    rmdir("c:/Temp/Fillet");
    rmdir("c:/Temp");
    rmdir("c:");
    // The working folder is restored before the temporary one is removed, as later tests in the
    // same process share it.
    ASSERT_EQ(0, chdir(previous));
    rmdir(folder);
}

} // namespace
