// Meshing through the facade: the tolerance record becomes the tessellator's
// drivers, each face reaches the output after its material number and a
// smoothing group none of its neighbours has, discs are meshed round their
// centres, and the debug switch leaves its two files.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkInterface.h"
#include "GkLoop.h"
#include "GkPolygonOutputCallback.h"
#include "gkos_error.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Records, for each batch of polygons, the group and material in force and
// the points handed over.
struct RecordingOutput : GkPolygonOutputCallback {
    struct Batch {
        unsigned long smooth, material;
        std::vector<GkVector3d> points;
        GkSurface* surface;
    };
    std::vector<Batch> batches;
    int completed = 0;

    GkStatus OutputPolygon(unsigned long, unsigned long count, GkVector3d* points, GkVector3d*, GkVector2d*,
                           GkSurface* surface) override
    {
        batches.push_back({GetSmooth(), GetMatID(), std::vector<GkVector3d>(points, points + count), surface});
        return 1000;
    }
    GkStatus OutputMesh(GkTA<unsigned long>&, GkTA<unsigned long>&, GkTA<GkVector3d>& points, GkTA<GkVector3d>&,
                        GkTA<GkVector2d>&, GkSurface* surface, GkTA<int>&) override
    {
        batches.push_back({GetSmooth(), GetMatID(),
                           std::vector<GkVector3d>(points.GetDataArray(), points.GetDataArray() + points.GetSize()),
                           surface});
        return 1000;
    }
    GkStatus CompletedPolygonOutput() override
    {
        ++completed;
        return 1000;
    }
};

CMeshingData Tolerances()
{
    CMeshingData t{};
    t.FaceAngleTol = 15.0;
    t.EdgeAngleTol = 15.0;
    t.FaceChordHeightTol = 0.01;
    t.EdgeChordHeightTol = 0.01;
    return t;
}

unsigned long GroupOf(GkFace* face)
{
    GkFaceuse* upward = face->GetUpwardFaceuse();
    return upward ? upward->GetUserIndex1() : 0;
}

TEST(InterfaceSmoothing, NeighboursNeverShareAGroup)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<GkBrep> brep(which == 0 ? gktest::box(context, GkVector3d(0, 0, 0), 2.0)
                                                : gktest::box_minus_cylinder(context, 0.4));
        ASSERT_TRUE(brep);
        ASSERT_EQ(1000, facade.SmoothBrep(brep.get()));
        GkTA<GkFace*> faces(context);
        ASSERT_EQ(1000, brep->GetFaces(faces));
        std::set<unsigned long> groups;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            unsigned long const g = GroupOf(faces[i]);
            EXPECT_TRUE(g != 0 && (g & (g - 1)) == 0) << g; // one bit
            groups.insert(g);
            GkTA<GkFace*> around(context);
            faces[i]->GetAdjacentFaces(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k)
                if (around[k] != faces[i])
                    EXPECT_NE(g, GroupOf(around[k]));
        }
        if (which == 0) // a cube colours with three groups, opposite faces alike
            EXPECT_EQ((std::set<unsigned long>{1, 2, 4}), groups);
    }
}

TEST(InterfaceMeshing, EachFaceArrivesWithItsGroupAndMaterial)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(brep);
    facade.IndexBrep(brep.get(), 1, 5);
    RecordingOutput output;
    ASSERT_EQ(1000, facade.MeshBrep(brep.get(), output, Tolerances(), 0));
    EXPECT_EQ(1, output.completed);
    ASSERT_FALSE(output.batches.empty());
    // A batch's plane tells its face; every batch of one face carries one
    // group, neighbouring faces carry different ones.
    std::map<int, std::set<unsigned long>> byFace; // axis*2 + side
    for (auto const& batch : output.batches) {
        EXPECT_EQ(5u, batch.material);
        ASSERT_FALSE(batch.points.empty());
        GkVector3d const& p = batch.points[0];
        int key = -1;
        for (int axis = 0; axis < 3 && key < 0; ++axis) {
            double const c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            bool flat = true;
            for (auto const& q : batch.points)
                flat = flat && std::fabs((axis == 0 ? q.x : axis == 1 ? q.y : q.z) - c) < 1e-9;
            if (flat && std::fabs(std::fabs(c) - 1.0) < 1e-9)
                key = 2 * axis + (c > 0 ? 1 : 0);
        }
        ASSERT_GE(key, 0);
        byFace[key].insert(batch.smooth);
    }
    ASSERT_EQ(6u, byFace.size());
    for (auto const& [key, groups] : byFace) {
        ASSERT_EQ(1u, groups.size()) << key;
        for (auto const& [other, theirs] : byFace)
            if (other / 2 != key / 2) // faces on different axes meet at an edge
                EXPECT_NE(*groups.begin(), *theirs.begin()) << key << " " << other;
    }
    // The caller's B-rep is untouched: its faces keep no group.
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(1000, brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_EQ(0u, GroupOf(faces[i]));
}

// Meshing cuts the edges of curved faces into many pieces before any face
// is output; the groups handed out stay those of the solid's own faces, face
// by face in the solid's order.
TEST(InterfaceMeshing, GroupsAreThoseOfTheSolidsFaces)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (int which = 0; which < 3; ++which) {
        std::unique_ptr<GkBrep> brep(which == 0   ? gktest::box_minus_cylinder(context, 0.4)
                                     : which == 1 ? gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0)
                                                  : gktest::stud_block(context, 2));
        ASSERT_TRUE(brep);
        RecordingOutput output;
        ASSERT_EQ(1000, facade.MeshBrep(brep.get(), output, Tolerances(), 0));
        // Each face's batches come together, on that face's own surface.
        std::vector<unsigned long> meshed;
        GkSurface* last = nullptr;
        for (auto const& batch : output.batches) {
            ASSERT_NE(nullptr, batch.surface);
            if (batch.surface != last)
                meshed.push_back(batch.smooth);
            else
                EXPECT_EQ(meshed.back(), batch.smooth) << which;
            last = batch.surface;
        }
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*brep));
        ASSERT_EQ(1000, facade.SmoothBrep(copy.get()));
        GkTA<GkFace*> faces(context);
        ASSERT_EQ(1000, copy->GetFaces(faces));
        std::vector<unsigned long> expected;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            expected.push_back(GroupOf(faces[i]));
        EXPECT_EQ(expected, meshed) << which;
    }
}

TEST(InterfaceMeshing, DiscsAreMeshedAroundTheirCentres)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> brep(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_TRUE(brep);
    RecordingOutput output;
    ASSERT_EQ(1000, facade.MeshBrep(brep.get(), output, Tolerances(), 0));
    std::set<int> capsWithCentre; // the caps' heights, 0 and 2
    for (auto const& batch : output.batches)
        for (auto const& p : batch.points)
            if (std::fabs(p.x) < 1e-12 && std::fabs(p.y) < 1e-12 &&
                (std::fabs(p.z) < 1e-12 || std::fabs(p.z - 2.0) < 1e-12))
                capsWithCentre.insert((int)std::lround(p.z));
    EXPECT_EQ((std::set<int>{0, 2}), capsWithCentre);
    // The caller's caps keep their one loop.
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(1000, brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoop*> loops(context);
        faces[i]->GetLoops(loops);
        EXPECT_EQ(1u, loops.GetSize());
    }
}

// Settings below 0 are refused before anything is made or output. The UV
// ratio floors the splitting of a surface patch; without a floor a patch
// that keeps failing a test (here every edge is too long) was halved until
// the stack overflowed. 0 switches the length and the aspect test off; below
// 0 they were read as "every edge too long, every triangle too thin"
// (millions of points).
TEST(InterfaceMeshing, SettingsBelowZeroAreRefused)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> brep(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_TRUE(brep);
    CMeshingData const base = Tolerances();
    struct Row {
        double ratio, length, aspect;
        long status;
    };
    double const nan = std::nan("");
    Row const rows[] = {
        {-1e300, 1e-300, base.MaxAspectRatio, 1007}, {-1.0, 1e-300, base.MaxAspectRatio, 1007},
        {-0.001, 1e-300, base.MaxAspectRatio, 1007}, {nan, 1e-300, base.MaxAspectRatio, 1007},
        {0.01, 0.5, base.MaxAspectRatio, 1000},
        {base.MinEdgeLengthRatioUV, -1.0, 0.0, 1007}, {base.MinEdgeLengthRatioUV, -1e-300, 0.0, 1007},
        {base.MinEdgeLengthRatioUV, -0.0, 0.0, 1000}, {base.MinEdgeLengthRatioUV, 0.0, -1.0, 1007},
        {base.MinEdgeLengthRatioUV, 0.0, -1e300, 1007}, {base.MinEdgeLengthRatioUV, -1.0, -1.0, 1007},
        {base.MinEdgeLengthRatioUV, 0.0, 0.0, 1000}, {base.MinEdgeLengthRatioUV, 0.5, 4.0, 1000}};
    for (Row const& row : rows) {
        CMeshingData t = base;
        t.MinEdgeLengthRatioUV = row.ratio;
        t.MaxEdgeLength = row.length;
        t.MaxAspectRatio = row.aspect;
        RecordingOutput output;
        std::string const label = std::to_string(row.ratio) + " " + std::to_string(row.length) + " " +
                                  std::to_string(row.aspect);
        EXPECT_EQ(row.status, facade.MeshBrep(brep.get(), output, t, 0)) << label;
        EXPECT_EQ(row.status == 1000 ? 1 : 0, output.completed) << label;
        EXPECT_EQ(row.status == 1000, !output.batches.empty()) << label;
    }
}

TEST(InterfaceMeshing, DebugWritesTheToleranceAndBrepFiles)
{
    char folder[] = "/tmp/gk_mesh_debug_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(folder));
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(brep);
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
    RecordingOutput quiet;
    // Without the folder the files cannot be written, and meshing goes on.
    EXPECT_EQ(1000, facade.MeshBrep(brep.get(), quiet, Tolerances(), 1));
    ASSERT_EQ(0, mkdir("c:", 0700));
    ASSERT_EQ(0, mkdir("c:/Temp", 0700));
    ASSERT_EQ(0, mkdir("c:/Temp/Fillet", 0700));
    EXPECT_EQ(1000, facade.MeshBrep(brep.get(), quiet, Tolerances(), 0));
    EXPECT_TRUE(listing().empty());
    RecordingOutput output;
    EXPECT_EQ(1000, facade.MeshBrep(brep.get(), output, Tolerances(), 1));
    std::vector<std::string> const names = listing();
    ASSERT_EQ(2u, names.size());
    std::string tol = names[0].find("TessTol") != std::string::npos ? names[0] : names[1];
    std::ifstream in(tol);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("Brep Tessellation Tolerances", lines[0]);
    EXPECT_EQ(" FaceAngleTol = 15.00000000000000", lines[1]);
    EXPECT_EQ(" FaceChordHeightTol = 0.01000000000000", lines[3]);
    EXPECT_EQ(" MinEdgeLengthRatioUV = 0.00000000000000", lines[7]);
    EXPECT_FALSE(output.batches.empty());
    for (auto const& name : names)
        std::remove(name.c_str());
    rmdir("c:/Temp/Fillet");
    rmdir("c:/Temp");
    rmdir("c:");
    ASSERT_EQ(0, chdir(previous));
    rmdir(folder);
}

} // namespace

namespace {

// The triangles handed over, call by call, as corner triples.
struct TriangleOutput : GkPolygonOutputCallback {
    std::vector<std::vector<std::array<GkVector3d, 3>>> faces;
    GkStatus OutputPolygon(unsigned long, unsigned long count, GkVector3d* points, GkVector3d*, GkVector2d*,
                           GkSurface*) override
    {
        faces.emplace_back();
        for (unsigned long i = 2; i < count; ++i)
            faces.back().push_back({points[0], points[i - 1], points[i]});
        return 1000;
    }
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>&, GkTA<GkVector2d>&, GkSurface*, GkTA<int>&) override
    {
        faces.emplace_back();
        unsigned long at = 0;
        for (unsigned long p = 0; p < counts.GetSize(); at += counts[p++])
            for (unsigned long i = 2; i < counts[p]; ++i)
                faces.back().push_back(
                    {points[indices[at]], points[indices[at + i - 1]], points[indices[at + i]]});
        return 1000;
    }
    GkStatus CompletedPolygonOutput() override { return 1000; }
    double Area() const
    {
        double area = 0.0;
        for (auto const& f : faces)
            for (auto const& t : f)
                area += 0.5 * ((t[1] - t[0]) * (t[2] - t[0])).Length();
        return area;
    }
};

} // namespace

// A face whose trim curves all run against its loop fails its first try; the
// second, on trim curves rebuilt from its edges, meshes it, without a report,
// and the caller's face keeps its own curves.
TEST(InterfaceMeshing, FaceWithTrimCurvesAgainstItsLoopIsMeshedOnRebuiltOnes)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(brep);
    GkTA<GkEdgeuse*> uses(context);
    std::vector<GkVector3d> starts;
    ASSERT_TRUE(gktest::ReverseFirstFaceTrims(context, brep.get(), uses, starts));
    TriangleOutput output;
    ReportCapture capture;
    ASSERT_EQ(1000, facade.MeshBrep(brep.get(), output, Tolerances(), 0));
    EXPECT_NE(std::string::npos, capture.Text().find("Possible Bad Orientation in Trimming Curves"));
    EXPECT_EQ(std::string::npos, capture.Text().find("Face Tessellate Failed"));
    size_t triangles = 0;
    for (auto const& f : output.faces)
        triangles += f.size();
    EXPECT_EQ(12u, triangles);
    EXPECT_NEAR(24.0, output.Area(), 1e-9);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        ASSERT_NE(nullptr, trim);
        GkVector3d a;
        ASSERT_EQ(1000, trim->EvaluatePoint(trim->GetNaturalInterval().GetMin(), a));
        EXPECT_NEAR(0.0, (a - starts[i]).Length(), 1e-12) << i;
    }
}
