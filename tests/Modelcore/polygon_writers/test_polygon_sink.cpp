// The base polygon sink: its defaults, its counting, its mesh validation, the
// wireframe lift, copies and combined counts, and the slot order every writer
// relies on.

#include "GkContext.h"
#include "GkPolygonOutputCallback.h"
#include "GkVector2d.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pins the virtual table positions of the base sink, so inserting, dropping or reordering a
// virtual method there shifts the numbers and fails here. Slots 2 and 3 have no expectation in
// this test.
TEST(PolygonSink, SlotOrderIsFixed)
{
    typedef GkPolygonOutputCallback S;
    EXPECT_SLOT(0, &S::Copy);
    EXPECT_SLOT(1, &S::CombineResults);
    EXPECT_SLOT(4, &S::OutputPolygon);
    EXPECT_SLOT(5, &S::OutputMesh);
    EXPECT_SLOT(6, &S::OutputFaceWireframe);
    EXPECT_SLOT(7, &S::StartFace);
    EXPECT_SLOT(8, &S::EndFace);
    EXPECT_SLOT(9, &S::StartFaceTess);
    EXPECT_SLOT(10, &S::EndFaceTess);
    EXPECT_SLOT(11, &S::CompletedPolygonOutput);
    // Expecting -1, which is no table position, states that SetHCRTolerances must stay
    // non-virtual. Making it virtual would also move the slots behind it.
    EXPECT_SLOT(-1, &S::SetHCRTolerances);
}

TEST(PolygonSink, FreshSinkHasTheDefaults)
{
    GkPolygonOutputCallback sink;
    EXPECT_EQ(GK_POLYOUT_POLYGONS, sink.GetOutputType());
    EXPECT_EQ(2, sink.GetMinFanTriangles());
    EXPECT_EQ(1, sink.GetGenerateNormals());
    // The doubles are compared exactly, so a default must be the same literal and not a computed
    // near value. Indices 0 to 2 follow the argument order of SetHCRTolerances.
    EXPECT_EQ(0.05, sink.GetHCRTolerance(0));
    EXPECT_EQ(0.2, sink.GetHCRTolerance(1));
    EXPECT_EQ(0.05, sink.GetHCRTolerance(2));
    EXPECT_EQ(1UL, sink.GetMatID());
    EXPECT_EQ(0UL, sink.GetSmooth());
    EXPECT_EQ(nullptr, sink.GetCurrentFace());
    EXPECT_EQ(0, sink.m_bPerspective);
    EXPECT_EQ(GkVector3d(0, 0, 0), sink.m_vView);
    EXPECT_EQ(0UL, sink.GetNumPolygons());
    EXPECT_EQ(0UL, sink.GetNumCorners());
    // The base hooks must accept a null face and answer 1000, because a writer that ignores face
    // boundaries inherits them as they are.
    GkFace* face = nullptr;
    EXPECT_EQ(1000, sink.StartFace(face));
    EXPECT_EQ(1000, sink.EndFace());
    EXPECT_EQ(1000, sink.StartFaceTess(face, face));
    EXPECT_EQ(1000, sink.EndFaceTess(1));
    EXPECT_EQ(1000, sink.CompletedPolygonOutput());
}

// Each case feeds one mesh to a fresh sink. counts gives the corners of each polygon, and indices
// lists those corners polygon after polygon.
TEST(PolygonSink, MeshIsCountedAndValidated)
{
    GkContext context{100, 10, 10, 10};
    struct Case {
        const char* what;
        std::vector<unsigned long> counts, indices;
        unsigned long normals;
        GkStatus status;
    };
    // The refused cases each break one rule: a polygon needs three corners or more, an index must
    // be below the number of normals (2 with two normals fails), and the counts must be covered by
    // the indices. In the last case {3, 3} needs six indices, but only four are given.
    const Case cases[] = {
        {"two triangles", {3, 3}, {0, 1, 2, 2, 1, 3}, 4, 1000},
        {"a quadrilateral", {4}, {0, 1, 2, 3}, 4, 1000},
        {"a two-corner polygon", {3, 2}, {0, 1, 2, 2, 1}, 4, 1001},
        {"an index equal to the normals", {3}, {0, 1, 2}, 2, 1001},
        {"no normals", {3}, {0, 1, 2}, 0, 1001},
        {"indices run out", {3, 3}, {0, 1, 2, 0}, 4, 1001},
    };
    for (const Case& c : cases) {
        GkTA<unsigned long> counts(context), indices(context);
        GkTA<GkVector3d> points(context), normals(context);
        GkTA<GkVector2d> uvs(context);
        GkTA<int> flags(context);
        for (unsigned long v : c.counts)
            counts.Add(v);
        for (unsigned long v : c.indices)
            indices.Add(v);
        // There are four points in every case, whatever the index count, which is what makes the
        // corner check below meaningful.
        for (int i = 0; i < 4; ++i)
            points.Add(GkVector3d(i, 0, 0));
        for (unsigned long i = 0; i < c.normals; ++i)
            normals.Add(GkVector3d(0, 0, 1));
        // A new sink and a new capture per case keep the counters and reports of one mesh out of
        // the next.
        GkPolygonOutputCallback sink;
        ReportCapture rc;
        EXPECT_EQ(c.status, sink.OutputMesh(counts, indices, points, normals, uvs, nullptr, flags)) << c.what;
        // A refused mesh gives exactly one 1001 report and an accepted one gives none.
        EXPECT_EQ(c.status == 1000 ? 0 : 1, rc.Count(1001)) << c.what;
        // The counters take the whole mesh, even when it fails.
        EXPECT_EQ(c.counts.size(), sink.GetNumPolygons()) << c.what;
        // Corners are counted by points and not by indices: the two triangles use six indices but
        // add 4.
        EXPECT_EQ(4UL, sink.GetNumCorners()) << c.what;
    }
}

TEST(PolygonSink, CopiesStartAtZeroAndCombine)
{
    GkContext context{100, 10, 10, 10};
    GkPolygonOutputCallback sink;
    sink.SetOutputType(GK_POLYOUT_FANS);
    sink.SetHCRTolerances(1, 2, 3);
    sink.SetMatID(7);
    sink.SetSmooth(1);
    sink.m_bPerspective = 1;
    sink.m_vView = GkVector3d(4, 5, 6);
    // Kind 3 with 6 corners counts as 6 - 2 = 4 polygons. The base sink only counts here, so null
    // arrays are accepted.
    EXPECT_EQ(1000, sink.OutputPolygon(3, 6, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(4UL, sink.GetNumPolygons());
    EXPECT_EQ(6UL, sink.GetNumCorners());

    std::unique_ptr<GkPolygonOutputCallback> a(sink.Copy(context)), b(sink.Copy(context));
    // A copy takes the settings but not the counters. Otherwise the 4 polygons already in the sink
    // would be added again when the copies are combined.
    EXPECT_EQ(0UL, a->GetNumPolygons());
    EXPECT_EQ(0UL, a->GetNumCorners());
    EXPECT_EQ(GK_POLYOUT_FANS, a->GetOutputType());
    EXPECT_EQ(3.0, a->GetHCRTolerance(2));
    EXPECT_EQ(7UL, a->GetMatID());
    EXPECT_EQ(1UL, a->GetSmooth());
    EXPECT_EQ(1, a->m_bPerspective);
    EXPECT_EQ(GkVector3d(4, 5, 6), a->m_vView);
    for (int i = 0; i < 10; ++i) {
        // Each round adds two polygons and nine corners across both copies, so ten rounds give 20
        // polygons and 90 corners.
        EXPECT_EQ(1000, a->OutputPolygon(2, 6, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(1000, b->OutputPolygon(0, 3, nullptr, nullptr, nullptr, nullptr));
    }
    // The array holds borrowed pointers. The unique_ptrs still own the copies, so CombineResults
    // must not delete them.
    GkTA<GkPolygonOutputCallback*> parts(context);
    parts.Add(a.get());
    parts.Add(b.get());
    // Combining adds to what the sink has already counted instead of replacing it.
    sink.CombineResults(parts);
    EXPECT_EQ(4UL + 20, sink.GetNumPolygons());
    EXPECT_EQ(6UL + 60 + 30, sink.GetNumCorners());
}

// A writer's copy only counts: it is of the base class.
class Marker : public GkPolygonOutputCallback {
public:
    // 1234 differs from the base answer of 1000, so the return value tells which class a copy
    // belongs to.
    GkStatus CompletedPolygonOutput() override { return 1234; }
};

TEST(PolygonSink, CopyOfASubclassIsABaseSink)
{
    GkContext context{100, 10, 10, 10};
    Marker marker;
    std::unique_ptr<GkPolygonOutputCallback> copy(marker.Copy(context));
    EXPECT_EQ(1000, copy->CompletedPolygonOutput());
}

TEST(PolygonSink, WireframeIsLiftedTowardTheViewer)
{
    GkContext context{100, 10, 10, 10};
    // Two entries make one segment, from points[0] to points[1]. The lift changes the points in
    // place.
    GkTA<unsigned long> pairs(context);
    pairs.Add(0);
    pairs.Add(1);
    GkTA<GkVector3d> points(context);
    points.Add(GkVector3d(1, 2, 3));
    points.Add(GkVector3d(0, 0, 0));

    GkPolygonOutputCallback sink;
    // In the parallel case m_vView is the viewing direction, and points move against it by the
    // third tolerance, 0.05 by default: z goes from 3 to 3.05.
    sink.m_vView = GkVector3d(0, 0, -1);
    EXPECT_EQ(1000, sink.OutputFaceWireframe(nullptr, pairs, points));
    EXPECT_EQ(GkVector3d(1, 2, 3.05), points[0]);
    EXPECT_EQ(GkVector3d(0, 0, 0.05), points[1]);

    // Perspective: away from the eye at (0, 0, 10), toward it by t = 1.
    GkPolygonOutputCallback eye;
    eye.m_bPerspective = 1;
    // With m_bPerspective set, m_vView holds the position of the eye, so the direction of the lift
    // differs from point to point.
    eye.m_vView = GkVector3d(0, 0, 10);
    eye.SetHCRTolerances(0.05, 0.2, 1.0);
    points[0] = GkVector3d(0, 0, 0);
    points[1] = GkVector3d(0, 0, 10); // the eye itself: reported, hardly moved
    ReportCapture rc;
    EXPECT_EQ(1000, eye.OutputFaceWireframe(nullptr, pairs, points));
    EXPECT_EQ(GkVector3d(0, 0, 1), points[0]);
    EXPECT_EQ(GkVector3d(0, 0, 10), points[1]);
    // Only the point lying on the eye is reported, as it has no direction to move in, and the call
    // still returns 1000.
    EXPECT_EQ(1, rc.Count(1001));
    // The direction runs from the eye to the point and has unit length: (0, 0, 4) - (0, 0, 10) =
    // (0, 0, -6), which becomes (0, 0, -1).
    EXPECT_EQ(GkVector3d(0, 0, -1), eye.GetViewDirection(GkVector3d(0, 0, 4)));
}

} // namespace
