// Face output by output type: index meshes with boundary flags, the 3D
// polygon B-rep of output type 0, and the phase protocol around them.

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "GkTess.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/TessCollect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

struct MeshSink : public GkPolygonOutputCallback {
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& flags) override
    {
        ++meshes;
        for (unsigned long i = 0; i < counts.GetSize(); ++i)
            corners += counts[i];
        for (unsigned long i = 0; i < flags.GetSize(); ++i)
            boundaryFlags += flags[i];
        for (unsigned long i = 0; i + 2 < indices.GetSize(); i += 3) {
            gktest::TessTriangle t;
            for (int k = 0; k < 3; ++k)
                t.p[k] = points[indices[i + k]];
            triangles.push_back(t);
        }
        return GkPolygonOutputCallback::OutputMesh(counts, indices, points, normals, uvs, surface, flags);
    }
    int meshes = 0;
    unsigned long corners = 0;
    int boundaryFlags = 0;
    std::vector<gktest::TessTriangle> triangles;
};

struct OutputRun {
    OutputRun()
        : context(1000, 200, 200, 200), curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0),
          tess(context, curve, surface)
    {
    }
    long Mesh(GkBrep* brep, GkPolygonOutputCallback& sink)
    {
        int failed = 0;
        long status = tess.Phase1SetupBrep(brep, failed, nullptr);
        GkTA<GkFace*> faces(0, nullptr, 0);
        brep->GetFaces(faces);
        for (unsigned long i = 0; status == 1000 && i < faces.GetSize(); ++i) {
            status = tess.Phase2CreateFacePolygons(faces[i]);
            if (status == 1000)
                status = tess.OutputFacePolygons(faces[i], sink);
            tess.Phase3DeleteFacePolygons(faces[i]);
        }
        return status;
    }
    GkContext context;
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    GkTess tess;
};

TEST(TessOutput, TriangleMeshFlagsTheBoundarySidesOfEachFace)
{
    OutputRun run;
    GkBrep* brep = gktest::box(run.context, GkVector3d(0, 0, 0), 2.0);
    MeshSink sink;
    sink.SetOutputType(GK_POLYOUT_TRIANGLE_MESH);
    ASSERT_EQ(1000, run.Mesh(brep, sink));
    EXPECT_EQ(6, sink.meshes);
    EXPECT_EQ(36u, sink.corners);
    // Each square face: four boundary sides, its diagonal twice unflagged.
    EXPECT_EQ(24, sink.boundaryFlags);
    EXPECT_EQ(12u, sink.GetNumPolygons());
    gktest::TessSides sides = gktest::CheckSides(sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_NEAR(8.0, gktest::Volume(sink.triangles), 1e-12);
}

TEST(TessOutput, PolygonBrepOfACylinderPairsEverySideAndValidates)
{
    OutputRun run;
    GkBrep* brep = gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0);
    gktest::TessCollector sink;
    sink.SetOutputType(GK_POLYOUT_POLYBREP);
    ASSERT_EQ(1000, run.Mesh(brep, sink));
    // Output type 0 calls nothing on the callback.
    EXPECT_EQ(0, sink.starts);
    EXPECT_EQ(0u, sink.triangles.size());
    std::unique_ptr<GkPolyBrep> polygons(run.tess.Get3DPolyBrep());
    run.tess.Set3DPolyBrep(nullptr);
    ASSERT_NE(nullptr, polygons);
    EXPECT_EQ(1000, polygons->ValidatePointers());
    GkTA<GkPolyFace*> faces(run.context);
    polygons->GetPolyFaces(faces);
    std::vector<gktest::TessTriangle> triangles;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(run.context);
        faces[i]->GetPolyEdges(edges);
        ASSERT_EQ(3u, edges.GetSize());
        EXPECT_NE(nullptr, faces[i]->GetOriginalFace());
        // Each triangle's loop is closed by its builder, as a file of the
        // polygon B-rep records it.
        ASSERT_NE(nullptr, faces[i]->GetOuterLoop());
        EXPECT_EQ(1, faces[i]->GetOuterLoop()->GetClosed());
        gktest::TessTriangle t;
        for (int k = 0; k < 3; ++k) {
            t.p[k] = edges[k]->GetStartPoint();
            EXPECT_EQ(nullptr, edges[k]->GetAuxData());
        }
        triangles.push_back(t);
    }
    gktest::TessSides sides = gktest::CheckSides(triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    std::set<gktest::TessKey> vertices;
    for (auto const& t : triangles)
        for (int k = 0; k < 3; ++k)
            vertices.insert(gktest::Key(t.p[k]));
    EXPECT_EQ(2, (long)vertices.size() - sides.sides + (long)triangles.size());
    EXPECT_GT(gktest::Volume(triangles), 0.0);
}

// The regions, shells and face order of output type 0, each shell's faces
// named by their corners: a polygon B-rep that keeps its deleted faces for
// the caller (a deferred-deletion list) gets a region and a shell for every
// polygon as it is made, merged shell by shell as the sides are glued; one
// without must end the same (faces left without a loop by a deletion aside).
std::vector<std::vector<std::vector<std::vector<double>>>> my_regions_of(GkPolyBrep* polygons,
                                                                         GkContext const& context)
{
    std::vector<std::vector<std::vector<std::vector<double>>>> regions;
    GkTA<GkPolyRegion*> list(context);
    polygons->GetPolyRegions(list);
    for (unsigned long r = 0; r < list.GetSize(); ++r) {
        regions.emplace_back();
        GkTA<GkPolyShell*> shells(context);
        list[r]->GetPolyShells(shells);
        for (unsigned long s = 0; s < shells.GetSize(); ++s) {
            regions.back().emplace_back();
            GkTA<GkPolyFace*> faces(context);
            shells[s]->GetPolyFaces(faces);
            for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                GkTA<GkPolyEdge*> edges(context);
                faces[f]->GetPolyEdges(edges);
                if (!edges.GetSize())
                    continue;
                std::vector<double> corners;
                for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                    const GkVector3d p = edges[k]->GetStartPoint();
                    corners.insert(corners.end(), {p.x, p.y, p.z});
                }
                regions.back().back().push_back(corners);
            }
        }
    }
    return regions;
}

TEST(TessOutput, PolygonBrepShellsEndAsOneShellAPolygonMergedAsGluedWouldLeaveThem)
{
    struct Case {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        size_t regions;
    };
    const Case cases[] = {
        {"box", [](GkContext const& c) { return gktest::box(c, GkVector3d(0, 0, 0), 2.0); }, 1},
        {"cylinder", [](GkContext const& c) { return gktest::cylinder(c, GkVector3d(0, 0, 0), 2.0, 1.0); }, 1},
        {"box less a cylinder", [](GkContext const& c) { return gktest::box_minus_cylinder(c, 0.3); }, 1},
        {"exploded box", [](GkContext const& c) { return gktest::exploded_box(c, GkVector3d(0, 0, 0), 2.0); }, 6},
        {"B-spline torus", [](GkContext const& c) { return gktest::bsplineTorus(c, 3); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::vector<std::vector<double>>>> made[2];
        for (int deferred = 0; deferred < 2; ++deferred) {
            OutputRun run;
            GkBrep* brep = c.make(run.context);
            ASSERT_NE(nullptr, brep);
            GkTA<GkPolyFace*> kept(run.context);
            std::unique_ptr<GkPolyBrep> polygons;
            if (deferred) {
                polygons.reset(new (run.context) GkPolyBrep(brep->GetTolerance(), 50, 50, 30, 30, 30, 30, 30));
                polygons->SetDeletedFaces(&kept);
                run.tess.Set3DPolyBrep(polygons.get());
            }
            gktest::TessCollector sink;
            sink.SetOutputType(GK_POLYOUT_POLYBREP);
            ASSERT_EQ(1000, run.Mesh(brep, sink));
            if (!deferred)
                polygons.reset(run.tess.Get3DPolyBrep());
            run.tess.Set3DPolyBrep(nullptr);
            ASSERT_NE(nullptr, polygons);
            EXPECT_EQ(1000, polygons->ValidatePointers());
            // The deferred faces go with the polygon B-rep, before the list.
            made[deferred] = my_regions_of(polygons.get(), run.context);
        }
        EXPECT_EQ(c.regions, made[0].size());
        EXPECT_TRUE(made[0] == made[1]);
    }
}

TEST(TessOutput, DeletingAFacePolygonTakesEveryAttributeOffItsEdges)
{
    // A box face's polygon: four boundary segments (each already carrying
    // its edgeuse link) and the diagonal's two halves (carrying nothing).
    OutputRun run;
    GkBrep* brep = gktest::box(run.context, GkVector3d(0, 0, 0), 2.0);
    GkTA<GkFace*> faces(run.context);
    brep->GetFaces(faces);
    int failed = 0;
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(brep, failed, nullptr));
    ASSERT_EQ(1000, run.tess.Phase2CreateFacePolygons(faces[0]));
    GkTessSrfCache* cache = run.tess.GetFaceCache(faces[0]);
    ASSERT_NE(nullptr, cache);
    ASSERT_NE(nullptr, cache->GetFacePolygon());
    GkTA<GkPolyEdge*> edges(run.context);
    cache->GetFacePolygon()->GetPolyEdges(edges);
    ASSERT_EQ(6u, edges.GetSize());
    std::vector<GkPolyEdge*> boundary, inner;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        (edges[i]->IsLamina() ? boundary : inner).push_back(edges[i]);
    ASSERT_EQ(4u, boundary.size());
    ASSERT_EQ(2u, inner.size());
    for (GkPolyEdge* e : boundary)
        EXPECT_TRUE(e->HasAttributeSlot());
    for (GkPolyEdge* e : inner)
        EXPECT_FALSE(e->HasAttributeSlot());
    // Attributes that outlive their users: two on a diagonal half, and two
    // put on the other half and taken off again (it keeps their emptied
    // list). The edges go without their destructors: a list left on one
    // would be lost with it (the leak check sees that).
    GkAttribute* onInner = new (run.context) GkAttribute(902, GK_ATTR_COPY_KEEP);
    GkAttribute* alsoOnInner = new (run.context) GkAttribute(904, GK_ATTR_COPY_KEEP);
    GkAttribute* takenOff = new (run.context) GkAttribute(903, GK_ATTR_COPY_KEEP);
    GkAttribute* alsoTakenOff = new (run.context) GkAttribute(905, GK_ATTR_COPY_KEEP);
    inner[0]->AddAttribute(onInner);
    inner[0]->AddAttribute(alsoOnInner);
    inner[1]->AddAttribute(takenOff);
    inner[1]->AddAttribute(alsoTakenOff);
    inner[1]->RemoveAttribute(takenOff, 1);
    inner[1]->RemoveAttribute(alsoTakenOff, 1);
    EXPECT_TRUE(inner[0]->HasAttributeSlot());
    EXPECT_TRUE(inner[1]->HasAttributeSlot());
    auto users = [&run](const GkAttribute* a) {
        GkTA<GkAObject*> all(run.context);
        a->GetUsers(all);
        return all.GetSize();
    };
    EXPECT_EQ(1u, users(onInner));
    EXPECT_EQ(1u, users(alsoOnInner));
    EXPECT_EQ(0u, users(takenOff));
    ReportCapture capture;
    EXPECT_EQ(1000, run.tess.Phase3DeleteFacePolygons(faces[0]));
    EXPECT_EQ(nullptr, run.tess.GetFaceCache(faces[0]));
    EXPECT_EQ(0u, capture.codes.size());
    // No attribute still lists an edge that went with the polygon (the
    // segments' own links go with their last user).
    EXPECT_EQ(0u, users(onInner));
    EXPECT_EQ(0u, users(alsoOnInner));
    EXPECT_EQ(0u, users(takenOff));
    delete onInner;
    delete alsoOnInner;
    delete takenOff;
    delete alsoTakenOff;
}

TEST(TessOutput, PhasesWithoutACacheAnswerAsTheProtocolSays)
{
    OutputRun run;
    ReportCapture capture;
    int failed = -1;
    EXPECT_EQ(1006, run.tess.Phase1SetupBrep(nullptr, failed, nullptr));
    EXPECT_EQ(0, failed);
    GkBrep* brep = gktest::box(run.context, GkVector3d(0, 0, 0), 1.0);
    GkTA<GkFace*> faces(run.context);
    brep->GetFaces(faces);
    ASSERT_EQ(1000, run.tess.Phase1SetupBrep(brep, failed, nullptr));
    EXPECT_EQ(1000, run.tess.Phase3DeleteFacePolygons(faces[0]));
    capture.Clear();
    // No cache: phase 2 fails unreported, phase 3 and output do nothing.
    EXPECT_EQ(1001, run.tess.Phase2CreateFacePolygons(faces[0]));
    EXPECT_EQ(0u, capture.codes.size());
    EXPECT_EQ(1000, run.tess.Phase3DeleteFacePolygons(faces[0]));
    gktest::TessCollector sink;
    EXPECT_EQ(1000, run.tess.OutputFacePolygons(faces[0], sink));
    EXPECT_EQ(0, sink.starts);
    // The others still mesh and go out; the face without a cache is passed
    // over. The owned copy goes with the tessellator.
    for (unsigned long i = 1; i < faces.GetSize(); ++i)
        EXPECT_EQ(1000, run.tess.Phase2CreateFacePolygons(faces[i]));
    EXPECT_EQ(1000, run.tess.OutputPolygons(sink));
    EXPECT_EQ(1, sink.completed);
    EXPECT_EQ(5, sink.starts);
    EXPECT_EQ(10u, sink.triangles.size());
}

} // namespace

namespace {

struct KindSink : public gktest::TessCollector {
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& flags) override
    {
        for (unsigned long i = 0; i < counts.GetSize(); ++i)
            meshCounts.push_back(counts[i]);
        for (unsigned long i = 0; i < flags.GetSize(); ++i)
            meshFlags.push_back(flags[i]);
        return GkPolygonOutputCallback::OutputMesh(counts, indices, points, normals, uvs, surface, flags);
    }
    std::vector<unsigned long> meshCounts;
    std::vector<int> meshFlags;
};

TEST(TessOutput, ASquareFaceAsFanTrianglesAndQuadrilateral)
{
    struct Case {
        GkPolygonOutputType type;
        std::vector<unsigned long> kinds;      // OutputPolygon kinds per face
        std::vector<unsigned long> meshCounts; // OutputMesh polygon sizes per face
    };
    const Case cases[] = {
        {GK_POLYOUT_FANS, {3}, {}},
        {GK_POLYOUT_QUADS, {1}, {}},
        {GK_POLYOUT_POLYGONS, {0, 0}, {}},
        {GK_POLYOUT_TRIANGLE_MESH, {}, {3, 3}},
        {GK_POLYOUT_MIXED_MESH, {}, {4}},
    };
    for (const Case& c : cases) {
        OutputRun run;
        GkBrep* brep = gktest::box(run.context, GkVector3d(0, 0, 0), 1.0);
        KindSink sink;
        sink.SetOutputType(c.type);
        ASSERT_EQ(1000, run.Mesh(brep, sink));
        EXPECT_EQ(6, sink.starts);
        ASSERT_EQ(6 * c.kinds.size(), sink.kinds.size()) << c.type;
        for (size_t i = 0; i < sink.kinds.size(); ++i)
            EXPECT_EQ(c.kinds[i % c.kinds.size()], sink.kinds[i]) << c.type;
        ASSERT_EQ(6 * c.meshCounts.size(), sink.meshCounts.size()) << c.type;
        for (size_t i = 0; i < sink.meshCounts.size(); ++i)
            EXPECT_EQ(c.meshCounts[i % c.meshCounts.size()], sink.meshCounts[i]) << c.type;
        // Two triangles a face, whatever the grouping.
        const int merged = c.type == GK_POLYOUT_MIXED_MESH || c.type == GK_POLYOUT_QUADS;
        EXPECT_EQ(12u, sink.GetNumPolygons() * (merged ? 2 : 1)) << c.type;
        if (c.type == GK_POLYOUT_MIXED_MESH) {
            // A quadrilateral's sides all lie on the face's boundary.
            for (int f : sink.meshFlags)
                EXPECT_EQ(0, f);
        }
    }
}

} // namespace

namespace {

TEST(TessOutput, DoTessellationThenOutputPolygonsSendsEveryFaceAndReportsTheTime)
{
    OutputRun run;
    GkBrep* brep = gktest::cylinder(run.context, GkVector3d(0, 0, 0), 1.0, 2.0);
    ReportCapture capture;
    int failed = -1;
    ASSERT_EQ(1000, run.tess.DoTessellation(brep, failed));
    EXPECT_EQ(0, failed);
    EXPECT_NE(std::string::npos, capture.Text().find("Total Tessellation Time - "));
    gktest::TessCollector sink;
    ASSERT_EQ(1000, run.tess.OutputPolygons(sink));
    EXPECT_EQ(3, sink.starts);
    EXPECT_EQ(1, sink.completed);
    gktest::TessSides sides = gktest::CheckSides(sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
}

} // namespace

namespace {

// Keeps each face's segments as pairs of points, before the base sink
// lifts them toward the viewer.
struct WireSink : public GkPolygonOutputCallback {
    GkStatus OutputFaceWireframe(GkFace* face, const GkTA<unsigned long>& pairs, GkTA<GkVector3d>& points) override
    {
        Face f;
        f.face = face;
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            f.points.push_back(points[i]);
        for (unsigned long i = 0; i + 1 < pairs.GetSize(); i += 2)
            f.segments.push_back({pairs[i], pairs[i + 1]});
        faces.push_back(f);
        return 1000;
    }
    struct Face {
        GkFace* face;
        std::vector<GkVector3d> points;
        std::vector<std::pair<unsigned long, unsigned long>> segments;
    };
    std::vector<Face> faces;
};

std::vector<WireSink::Face> Wireframe(GkBrep* (*make)(GkContext const&), GkPolygonOutputType type,
                                      const GkVector3d& view)
{
    OutputRun run;
    WireSink sink;
    sink.SetOutputType(type);
    sink.m_bPerspective = 0;
    sink.m_vView = view;
    EXPECT_EQ(1000, run.Mesh(make(run.context), sink));
    return sink.faces;
}

GkBrep* Cube(GkContext const& context)
{
    return gktest::box(context, GkVector3d(0, 0, 0), 2.0);
}

GkBrep* Cylinder(GkContext const& context)
{
    return gktest::cylinder(context, GkVector3d(0, 0, 0), 2.0, 1.0);
}

TEST(TessOutput, WireframeOfASquareFaceByOutputType)
{
    // Two triangles a face: four outline sides and the diagonal.
    struct Case {
        GkPolygonOutputType type;
        size_t segments;
    } const cases[] = {{GK_POLYOUT_WIREFRAME, 5},
                       {GK_POLYOUT_WIREFRAME_8, 4},
                       {GK_POLYOUT_WIREFRAME_9, 4},
                       {GK_POLYOUT_WIREFRAME_10, 4}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<WireSink::Face> faces = Wireframe(Cube, c.type, GkVector3d(0.6, 0.8, 0));
        ASSERT_EQ(6u, faces.size());
        for (WireSink::Face const& f : faces) {
            EXPECT_EQ(c.segments, f.segments.size());
            // The corners are the cube's vertices themselves.
            ASSERT_EQ(4u, f.points.size());
            for (GkVector3d const& p : f.points)
                for (double x : {p.x, p.y, p.z})
                    EXPECT_EQ(1.0, std::fabs(x));
            for (auto const& s : f.segments) {
                EXPECT_LT(s.first, f.points.size());
                EXPECT_LT(s.second, f.points.size());
                EXPECT_NE(s.first, s.second);
            }
        }
    }
}

TEST(TessOutput, WireframeOfACylinderShowsBendsAndSilhouettes)
{
    // The side face is the one that reaches both ends.
    auto sideFace = [](std::vector<WireSink::Face> const& faces) -> WireSink::Face const* {
        for (WireSink::Face const& f : faces) {
            int low = 0, high = 0;
            for (GkVector3d const& p : f.points) {
                low |= p.z == 0.0;
                high |= p.z == 1.0;
            }
            if (low && high)
                return &f;
        }
        return nullptr;
    };
    const GkVector3d axis(0, 0, 1);
    std::vector<WireSink::Face> all = Wireframe(Cylinder, GK_POLYOUT_WIREFRAME, axis);
    std::vector<WireSink::Face> bends = Wireframe(Cylinder, GK_POLYOUT_WIREFRAME_8, axis);
    std::vector<WireSink::Face> outline = Wireframe(Cylinder, GK_POLYOUT_WIREFRAME_9, axis);
    std::vector<WireSink::Face> alongAxis = Wireframe(Cylinder, GK_POLYOUT_WIREFRAME_10, axis);
    ASSERT_EQ(3u, outline.size());
    ASSERT_EQ(3u, all.size());
    WireSink::Face const* side9 = sideFace(outline);
    WireSink::Face const* side8 = sideFace(bends);
    WireSink::Face const* side7 = sideFace(all);
    WireSink::Face const* side10 = sideFace(alongAxis);
    ASSERT_TRUE(side9 && side8 && side7 && side10);
    // The side bends between its columns, so type 8 shows more than the
    // outline; seen along the axis, it has no silhouette inside it.
    EXPECT_GT(side8->segments.size(), side9->segments.size());
    EXPECT_GT(side7->segments.size(), side8->segments.size());
    EXPECT_EQ(side9->segments.size(), side10->segments.size());
    // The flat ends show only their outline for type 8.
    for (size_t i = 0; i < bends.size(); ++i)
        if (&bends[i] != side8)
            EXPECT_EQ(outline[i].segments.size(), bends[i].segments.size());
}

} // namespace

namespace {

// Reads strips back as triangles (0, 1, 2; 1, 3, 2; 2, 3, 4; ...), fans
// about their hub, and single triangles as they come.
struct StripSink : public gktest::TessCollector {
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface* surface) override
    {
        if (kind == 4) {
            ++strips;
            for (unsigned long i = 0; i + 2 < count; ++i) {
                gktest::TessTriangle t;
                const unsigned long b = i % 2 ? i + 2 : i + 1, c = i % 2 ? i + 1 : i + 2;
                t.p[0] = points[i];
                t.p[1] = points[b];
                t.p[2] = points[c];
                stripTriangles.push_back(t);
            }
        } else if (kind == 3) {
            for (unsigned long k = 1; k + 1 < count; ++k) {
                gktest::TessTriangle t;
                t.p[0] = points[0];
                t.p[1] = points[k];
                t.p[2] = points[k + 1];
                stripTriangles.push_back(t);
            }
        }
        return gktest::TessCollector::OutputPolygon(kind, count, points, normals, uvs, surface);
    }
    int strips = 0;
    std::vector<gktest::TessTriangle> stripTriangles;
};

TEST(TessOutput, StripsOfACylinderSideReadBackAsTheSameClosedMesh)
{
    OutputRun reference;
    gktest::TessCollector single;
    single.SetOutputType(GK_POLYOUT_POLYGONS);
    ASSERT_EQ(1000, reference.Mesh(gktest::cylinder(reference.context, GkVector3d(0, 0, 0), 2.0, 1.0), single));
    for (GkPolygonOutputType type : {GK_POLYOUT_STRIPS, GK_POLYOUT_STRIPS_FANS}) {
        SCOPED_TRACE(type);
        OutputRun run;
        StripSink sink;
        sink.SetOutputType(type);
        ASSERT_EQ(1000, run.Mesh(gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0), sink));
        // The side's columns are rectangles of the parameter plane.
        EXPECT_GE(sink.strips, 1);
        std::vector<gktest::TessTriangle> all = sink.triangles;
        all.insert(all.end(), sink.stripTriangles.begin(), sink.stripTriangles.end());
        EXPECT_EQ(single.triangles.size(), all.size());
        EXPECT_EQ(single.GetNumPolygons(), sink.GetNumPolygons());
        gktest::TessSides sides = gktest::CheckSides(all);
        EXPECT_EQ(0, sides.unpaired);
        EXPECT_EQ(0, sides.doubled);
        EXPECT_NEAR(gktest::Volume(single.triangles), gktest::Volume(all), 1e-9);
    }
}

// The tables an index mesh hands out: one point, normal and parameter pair
// for each corner of the face, every one its own. A point lies on the
// surface at its parameters, a normal is the surface's unit normal there
// (outward, so either sign) with normals asked for and exactly zero
// without, and no slot of any table is left as it came.
struct TableSink : public GkPolygonOutputCallback {
    explicit TableSink(int normals)
    {
        m_bGenerateNormals = normals;
        SetOutputType(GK_POLYOUT_TRIANGLE_MESH);
    }
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& flags) override
    {
        ++meshes;
        EXPECT_NE(nullptr, surface);
        EXPECT_EQ(points.GetSize(), normals.GetSize());
        EXPECT_EQ(points.GetSize(), uvs.GetSize());
        for (unsigned long i = 0; i < indices.GetSize(); ++i) {
            EXPECT_LT(indices[i], points.GetSize());
        }
        for (unsigned long i = 0; surface && i < points.GetSize(); ++i) {
            ++corners;
            GkVector3d at;
            EXPECT_EQ(1000, surface->EvaluatePoint(uvs[i], at));
            EXPECT_LT(at.DistanceBetween(points[i]), 1e-6) << i;
            const GkVector3d n = normals[i];
            if (!GetGenerateNormals()) {
                EXPECT_TRUE(n.x == 0.0 && n.y == 0.0 && n.z == 0.0) << i;
                continue;
            }
            GkVector3d e;
            EXPECT_EQ(1000, surface->EvaluateNormal(uvs[i], 1, 1, e));
            const GkVector3d f = -1.0 * e;
            const bool same = n.x == e.x && n.y == e.y && n.z == e.z;
            const bool flipped = n.x == f.x && n.y == f.y && n.z == f.z;
            EXPECT_TRUE(same || flipped) << i;
            EXPECT_NEAR(1.0, n.Length(), 1e-12) << i;
        }
        return GkPolygonOutputCallback::OutputMesh(counts, indices, points, normals, uvs, surface, flags);
    }
    int meshes = 0;
    unsigned long corners = 0;
};

TEST(TessOutput, TriangleMeshTablesHoldEveryCornersPointNormalAndParameters)
{
    for (int normals : {1, 0}) {
        SCOPED_TRACE(normals);
        for (int solid = 0; solid < 2; ++solid) {
            SCOPED_TRACE(solid);
            OutputRun run;
            GkBrep* brep = solid == 0 ? gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0)
                                      : gktest::bsplineTorus(run.context, 4);
            ASSERT_NE(nullptr, brep);
            GkTA<GkFace*> faces(0, nullptr, 0);
            brep->GetFaces(faces);
            TableSink sink(normals);
            ASSERT_EQ(1000, run.Mesh(brep, sink));
            EXPECT_EQ((int)faces.GetSize(), sink.meshes);
            // Tables past the sixteen slots of a first buffer, and one of
            // hundreds on the cylinder's side.
            EXPECT_GT(sink.corners, 16u * faces.GetSize());
        }
    }
}

} // namespace

namespace {

// Each triangle as its corners and normals, turned to start at its least
// corner: a fan's triangles and the same face's plain ones compare as sets.
typedef std::array<double, 18> FanTriangle;

FanTriangle TurnedTriangle(const GkVector3d* p, const GkVector3d* n, const unsigned long c[3])
{
    int first = 0;
    for (int k = 1; k < 3; ++k)
        if (gktest::Key(p[c[k]]) < gktest::Key(p[c[first]]))
            first = k;
    FanTriangle t;
    for (int k = 0; k < 3; ++k) {
        const unsigned long at = c[(first + k) % 3];
        const double v[6] = {p[at].x, p[at].y, p[at].z, n[at].x, n[at].y, n[at].z};
        for (int j = 0; j < 6; ++j)
            t[6 * k + j] = v[j];
    }
    return t;
}

struct FanSink : public GkPolygonOutputCallback {
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d*, GkSurface*) override
    {
        // A fan is its hub and a rim; anything else here is one triangle.
        if (kind == 3)
            most = std::max(most, count);
        for (unsigned long k = 1; k + 1 < count; ++k) {
            const unsigned long c[3] = {0, k, k + 1};
            triangles.insert(TurnedTriangle(points, normals, c));
            ++sent;
        }
        return 1000;
    }
    std::set<FanTriangle> triangles;
    unsigned long sent = 0;
    unsigned long most = 0;
};

TEST(TessOutput, FansLongerThanAnyOtherPolygonCarryTheFaceTrianglesExactly)
{
    // Fine caps make fans of more than a hundred corners around their centres.
    std::set<FanTriangle> byType[2];
    unsigned long sent[2] = {0, 0}, most[2] = {0, 0};
    const GkPolygonOutputType types[2] = {GK_POLYOUT_POLYGONS, GK_POLYOUT_FANS};
    for (int i = 0; i < 2; ++i) {
        GkContext context(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> brep(gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0));
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        const CMeshingData tolerances = {0, 15.0, 15.0, 1e-3, 1e-3, 0.0, 0.0, 0.0};
        FanSink sink;
        sink.SetOutputType(types[i]);
        ASSERT_EQ(1000, facade.MeshBrep(brep.get(), sink, tolerances, 0));
        byType[i] = sink.triangles;
        sent[i] = sink.sent;
        most[i] = sink.most;
    }
    EXPECT_EQ(0u, most[0]);
    EXPECT_GT(most[1], 100u);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[0], byType[0].size());
    EXPECT_TRUE(byType[0] == byType[1]);
}

} // namespace

namespace {

// A surface test that runs out of memory on its first leaf.
class OutOfMemorySurfaceDriver : public GkSurfaceTessDriver {
public:
    OutOfMemorySurfaceDriver() : GkSurfaceTessDriver(0.01, 0, 0, 0, 0.001, 0) {}
    long TestAgainstTolerances(GkTessSrfCache*, GkTree*, GkTreeNode*, int&, GkSurfParamType&) override
    {
        ++calls;
        throw std::bad_alloc();
    }
    int calls = 0;
};

TEST(TessOutput, AFaceWhoseSurfaceTestRunsOutOfMemoryFailsTheRunWith1002)
{
    GkContext context(1000, 200, 200, 200);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    OutOfMemorySurfaceDriver surface;
    GkTess tess(context, curve, surface);
    GkBrep* brep = gktest::cylinder(context, GkVector3d(0, 0, 0), 1.0, 2.0);
    ReportCapture capture;
    int failed = 0;
    EXPECT_EQ(1002, tess.DoTessellation(brep, failed));
    EXPECT_GT(surface.calls, 0);
}

} // namespace
