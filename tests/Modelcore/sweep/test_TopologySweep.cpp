// The topology sweeper: its settings, its maps, list and whole-body sweeps,
// tags and the sewing of each step.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkRotationalSweepGeometry.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTopologySweep.h"
#include "GkTransSweepGeometry.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

class TopologySweep : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    // The unit square in the xy plane, as a sheet of one face.
    GkBrep* Square(GkVector3d const& origin = GkVector3d(0, 0, 0), GkVector3d const& x = GkVector3d(1, 0, 0),
                   GkVector3d const& y = GkVector3d(0, 1, 0))
    {
        GkAxis2Placement frame;
        EXPECT_EQ(1000, frame.SetCanonical(origin, x, y));
        return GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 1, 1, frame);
    }
};

template <class T> bool Holds(GkTA<T*> const& list, T* element)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == element)
            return true;
    return false;
}

std::vector<long> ClassesOf(GkTA<GkFace*> const& faces, long base)
{
    std::vector<long> out;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        auto const tag = TagOf(faces[i]);
        EXPECT_EQ(base, tag.first);
        out.push_back(tag.second);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TopologySweep, NoRepetitionsSweepsNothing)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    GkTopologySweep sweep(move, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(1u, sweep.GetRepetitions());
    ReportCapture capture;
    EXPECT_EQ(1001, sweep.SetRepetitions(0));
    EXPECT_EQ(1, capture.Count(1001));
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    EXPECT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), &faces, nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(1u, n.faces);
    EXPECT_EQ(4u, n.edges);
    EXPECT_EQ(4u, n.vertices);
    EXPECT_EQ(nullptr, sweep.GetToSame(faces[0]));
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

// The square's face, edges, side faces and moved face carry the sweep classes.
TEST_F(TopologySweep, TaggedSquareSweepsIntoATaggedBox)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkFace* profile = faces[0];
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    GkTopologySweep sweep(move, 1, 0, 0, 0, 1, 7);
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), &faces, nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
    ExpectClosedSolid(*sheet, 1.0, 1e-9, "square");
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(6u, n.faces);
    EXPECT_EQ(12u, n.edges);
    EXPECT_EQ(8u, n.vertices);
    EXPECT_EQ(std::make_pair(7L, -100001L), TagOf(profile));
    GkFace* moved = sweep.GetToSame(profile);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(std::make_pair(7L, -200001L), TagOf(moved));
    GkTA<GkFace*> all(ctx);
    sheet->GetFaces(all);
    EXPECT_EQ((std::vector<long>{-200001, -100001, 100001, 100002, 100003, 100004}), ClassesOf(all, 7));
    GkTA<GkEdge*> base(ctx);
    profile->GetEdges(base);
    std::vector<long> edgeClasses;
    for (unsigned long i = 0; i < base.GetSize(); ++i)
        edgeClasses.push_back(TagOf(base[i]).second);
    std::sort(edgeClasses.begin(), edgeClasses.end());
    EXPECT_EQ((std::vector<long>{1, 2, 3, 4}), edgeClasses);
    // Every map entry names a live element of the B-rep.
    GkTA<GkEdge*> edges(ctx);
    sheet->GetEdges(edges);
    for (unsigned long i = 0; i < base.GetSize(); ++i) {
        GkEdge* image = sweep.GetToSame(base[i]);
        GkFace* side = sweep.GetToHigher(base[i]);
        ASSERT_NE(nullptr, image);
        ASSERT_NE(nullptr, side);
        EXPECT_TRUE(Holds(edges, image));
        EXPECT_TRUE(Holds(all, side));
    }
}

// No lists: every edge of the sheet traces a face and its face is moved.
TEST_F(TopologySweep, WholeBodySweepOfASheet)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, -2));
    GkTopologySweep sweep(move, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
    EXPECT_EQ(6u, CountsOf(*sheet).faces);
    ExpectClosedSolid(*sheet, 2.0, 1e-9, "whole body");
}

// A profile given as edges only: side faces alone, joined by the sewing.
TEST_F(TopologySweep, EdgesOnlySweepIntoAnOpenTube)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkTA<GkEdge*> edges(ctx);
    faces[0]->GetEdges(edges);
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    GkTopologySweep sweep(move, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), nullptr, &edges, nullptr, nullptr,
                                  nullptr, nullptr));
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(5u, n.faces);
    EXPECT_EQ(12u, n.edges);
    EXPECT_EQ(8u, n.vertices);
    GkTA<GkEdge*> lamina(ctx);
    sheet->GetLaminaEdges(lamina);
    EXPECT_EQ(4u, lamina.GetSize());
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

// Two steps: the second sweeps the images of the first.
TEST_F(TopologySweep, RepeatedStepsFollowTheImages)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkTA<GkEdge*> edges(ctx);
    faces[0]->GetEdges(edges);
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    GkTopologySweep sweep(move, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.SetRepetitions(2));
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), nullptr, &edges, nullptr, nullptr,
                                  nullptr, nullptr));
    EXPECT_EQ(9u, CountsOf(*sheet).faces);
    GkExtent3d box;
    ASSERT_EQ(1000, sheet->CalculateBoundingBox(box, 1));
    EXPECT_NEAR(2.0, box.GetMax().z, 1e-12);
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

// A square [1,2] x [0,1] in the xz plane turned about z in four quarter steps
// closes on itself: the last step makes side faces only and ends on the profile.
TEST_F(TopologySweep, QuarterTurnsCloseARing)
{
    std::unique_ptr<GkBrep> sheet(Square(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)));
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkFace* profile = faces[0];
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 90.0, 1e-6);
    GkTopologySweep sweep(turn, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.SetRepetitions(4));
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), &faces, nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(4u + 4u * 4u, n.faces);
    // The list ends on the third step's image, which the closing step keeps as itself.
    EXPECT_NE(profile, faces[0]);
    EXPECT_EQ(faces[0], sweep.GetToSame(faces[0]));
    EXPECT_EQ(1000, sheet->ValidatePointers());
    GkTA<GkEdge*> lamina(ctx);
    sheet->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
}

} // namespace

namespace {

// The square's edges turned a full turn in one step: a closed ring of four
// faces (two cylinders and two planar annuli) of volume 3 pi.
TEST_F(TopologySweep, FullTurnOfTheEdgesClosesARing)
{
    std::unique_ptr<GkBrep> sheet(Square(GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)));
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkTA<GkEdge*> edges(ctx);
    faces[0]->GetEdges(edges);
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1e-6);
    GkTopologySweep sweep(turn, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), nullptr, &edges, nullptr, nullptr,
                                  nullptr, nullptr));
    {
        GkTemporaryChangeValue<int32_t> editing(sheet->EditInProgressFlag(), 1);
        ASSERT_EQ(1000, sheet->DeleteFace(faces[0]));
    }
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(4u, n.faces);
    EXPECT_EQ(1000, sheet->ValidatePointers());
    GkTA<GkEdge*> lamina(ctx);
    sheet->GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize());
    EXPECT_NEAR(3.0 * 3.141592653589793, std::fabs(VolumeOf(*sheet)), 1e-3);
    ExpectWatertight(*sheet, 1e-3, 3.0 * 3.141592653589793, 1e-2, "ring");
}

// A radial edge from the axis turned a full turn traces one disc bounded by
// its circle; the vertex on the axis is its own image.
TEST_F(TopologySweep, RadialEdgeTracesADisc)
{
    GkBrep* brep = new (ctx) GkBrep;
    std::unique_ptr<GkBrep> owner(brep);
    brep->SetTolerance(1e-6);
    GkLine* line = nullptr;
    ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), line));
    GkEdge* radial = nullptr;
    ASSERT_EQ(1000, brep->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), radial));
    GkVertex* centre = radial->GetStartVertex();
    GkTA<GkEdge*> edges(ctx);
    edges.Add(radial);
    GkRotationalSweepGeometry turn(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1e-6);
    GkTopologySweep sweep(turn, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(1000, sweep.DoSweep(brep, brep->GetInfiniteRegion(), nullptr, &edges, nullptr, nullptr, nullptr,
                                  nullptr));
    GkFace* disc = sweep.GetToHigher(radial);
    ASSERT_NE(nullptr, disc);
    EXPECT_EQ(15011, disc->GetSurface()->GetType());
    EXPECT_EQ(centre, sweep.GetToSame(centre));
    GkTA<GkEdge*> bounds(ctx);
    disc->GetEdges(bounds);
    ASSERT_EQ(1u, bounds.GetSize());
    EXPECT_EQ(1, bounds[0]->IsClosed());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

} // namespace

namespace {

// The separate-body mode, which the constructor reports as not meant to be
// used: the step is built in a B-rep of its own and merged into the region's,
// which is left out of construction.
TEST_F(TopologySweep, SeparateBodyStepIsMergedIn)
{
    std::unique_ptr<GkBrep> sheet(Square());
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkTranslationalSweepGeometry move(GkVector3d(0, 0, 1));
    ReportCapture capture;
    GkTopologySweep sweep(move, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(1, capture.Count(1005));
    long const status = sweep.DoSweep(sheet.get(), sheet->GetInfiniteRegion(), &faces, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
    EXPECT_EQ(1000, status);
    EXPECT_EQ(0, sheet->GetEditInProgress());
    EXPECT_EQ(1000, sheet->ValidatePointers());
    EXPECT_EQ(6u, CountsOf(*sheet).faces);
    EXPECT_EQ(12u, CountsOf(*sheet).edges);
    ExpectClosedSolid(*sheet, 1.0, 1e-9, "separate body");
}

} // namespace
