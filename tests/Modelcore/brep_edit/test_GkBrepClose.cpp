// Region and shell closure: a box whose faces all lie in one shell of the
// infinite region closes off its inside; reducing B-reps to chosen regions.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkBrepCloseInternal.h"
#include "../../../Modelcore/src/gkos_errorInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkOwningTopology.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "my_nurbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gktest;

namespace {

class BrepClose : public ::testing::Test {
protected:
    GkBrep* OpenBox()
    {
        spec = UnitBoxSpec(ctx);
        spec.solid = 0; // both sides of every face in one shell of the infinite region
        GkBrep* brep = BuildBrep(ctx, spec);
        if (brep)
            brep->SetEditInProgress(1);
        return brep;
    }

    // A unit sphere's B-rep, and its one face's B-spline surface (null where
    // it has no such face).
    GkBrep* UnitSphere(GkSurface*& surface)
    {
        surface = nullptr;
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-7);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        if (builder.CreateSphere(1.0, 0.0, 360.0, GkAxis2Placement()) != 1000)
            return brep;
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        if (faces.GetSize() == 1 && faces[0]->GetSurfacePointer() &&
            faces[0]->GetSurfacePointer()->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            surface = faces[0]->GetSurfacePointer();
        return brep;
    }

    // A unit box whose inside is claimed to be its outside: the inside set
    // as the infinite region, the void flags swapped. Its true outside and
    // inside are given back; null where the box or its two regions are not
    // made.
    GkBrep* MisplacedBox(GkRegion*& outside, GkRegion*& inside)
    {
        outside = inside = nullptr;
        spec = UnitBoxSpec(ctx);
        GkBrep* box = BuildBrep(ctx, spec);
        if (!box)
            return nullptr;
        GkTA<GkRegion*> regions(ctx);
        box->GetRegions(regions);
        if (regions.GetSize() != 2) {
            delete box;
            return nullptr;
        }
        outside = box->GetInfiniteRegion();
        inside = regions[0] == outside ? regions[1] : regions[0];
        box->SetInfiniteRegion(inside);
        inside->SetIsVoid(1);
        outside->SetIsVoid(0);
        return box;
    }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
};

// Which side of the box the given faceuse faces decides which of the two
// shells is new; either way the outer faceuses end in the void infinite region.
TEST_F(BrepClose, ClosingABoxSplitsItsRegion)
{
    for (int outward = 0; outward < 2; ++outward) {
        SCOPED_TRACE(outward);
        GkBrep* box = OpenBox();
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 1, 1));
        GkRegion* infiniteBefore = box->GetInfiniteRegion();
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
        faces[0]->GetFaceuses(up, down);
        // The box's faces point outwards: the upward faceuse faces the outside.
        GkFaceuse* given = outward ? up : down;
        GkShell* shell = nullptr;
        GkRegion* region = nullptr;
        ASSERT_EQ(1000, box->TestClosureSplitRegion(1, given, shell, region));
        ASSERT_NE(nullptr, shell);
        ASSERT_NE(nullptr, region);
        EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
        GkRegion* infinite = box->GetInfiniteRegion();
        EXPECT_EQ(outward ? region : infiniteBefore, infinite);
        EXPECT_TRUE(infinite->IsVoid());
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->GetFaceuses(up, down);
            EXPECT_EQ(infinite, up->GetShell()->GetRegion());
            EXPECT_NE(infinite, down->GetShell()->GetRegion());
            EXPECT_FALSE(down->GetShell()->GetRegion()->IsVoid());
        }
        EXPECT_EQ(1000, box->ValidatePointers());
        delete box;
    }
}

// Loose sheets in the box's shell go to the side they lie on; a sheet outside
// the box's extent does not stop the classification of the ones after it.
TEST_F(BrepClose, LooseSheetsAreSortedToTheirSide)
{
    spec = UnitBoxSpec(ctx);
    spec.solid = 0;
    int const far = (int)spec.points.size();
    for (GkVector3d p : {GkVector3d(5, 0, 0), GkVector3d(6, 0, 0), GkVector3d(6, 1, 0), GkVector3d(5, 1, 0)})
        spec.points.push_back(p);
    int const in = (int)spec.points.size();
    for (GkVector3d p : {GkVector3d(0.25, 0.25, 0.5), GkVector3d(0.75, 0.25, 0.5), GkVector3d(0.75, 0.75, 0.5),
                         GkVector3d(0.25, 0.75, 0.5)})
        spec.points.push_back(p);
    std::vector<int> const farRing{far, far + 1, far + 2, far + 3};
    std::vector<int> const inRing{in, in + 1, in + 2, in + 3};
    AddRingEdges(ctx, spec, farRing);
    AddRingEdges(ctx, spec, inRing);
    spec.faces.push_back(PlanarFace(ctx, spec, farRing));
    spec.faces.push_back(PlanarFace(ctx, spec, inRing));
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    brep->SetEditInProgress(1);
    ASSERT_EQ(1000, brep->ValidateCounts(8, 20, 16, 0, 8, 12, 1, 1));
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkShell* shell = nullptr;
    GkRegion* region = nullptr;
    ASSERT_EQ(1000, brep->TestClosureSplitRegion(1, faces[0]->GetUpwardFaceuse()->GetOtherFaceuse(), shell, region));
    ASSERT_NE(nullptr, region);
    EXPECT_EQ(1000, brep->ValidateCounts(8, 20, 16, 0, 8, 12, 2, 2));
    GkRegion* infinite = brep->GetInfiniteRegion();
    EXPECT_NE(region, infinite);
    EXPECT_EQ(infinite, faces[6]->GetUpwardFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(region, faces[7]->GetUpwardFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(region, faces[7]->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

TEST_F(BrepClose, OpenFaceClosesNothing)
{
    TopoImageSpec sheetSpec = LaminaSquareSpec(ctx);
    GkBrep* sheet = BuildBrep(ctx, sheetSpec);
    ASSERT_NE(nullptr, sheet);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    GkShell* shell = reinterpret_cast<GkShell*>(&faces);
    GkRegion* region = reinterpret_cast<GkRegion*>(&faces);
    ASSERT_EQ(1000, sheet->TestClosureSplitRegion(1, faces[0]->GetUpwardFaceuse(), shell, region));
    EXPECT_EQ(nullptr, shell);
    EXPECT_EQ(nullptr, region);
    EXPECT_EQ(1000, sheet->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
    delete sheet;
}

TEST_F(BrepClose, SingleRegionIsTheInfiniteOne)
{
    GkBrep* box = OpenBox();
    ASSERT_NE(nullptr, box);
    GkRegion* only = box->GetInfiniteRegion();
    box->SetInfiniteRegion(nullptr);
    ASSERT_EQ(1000, box->FindAndSetInfiniteRegion(nullptr));
    EXPECT_EQ(only, box->GetInfiniteRegion());
    delete box;
}

TEST_F(BrepClose, MisplacedInfiniteRegionIsFoundByRays)
{
    // The inside claimed to be the outside: the rays put it right.
    GkRegion *outside, *inside;
    GkBrep* box = MisplacedBox(outside, inside);
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1000, box->FindAndSetInfiniteRegion(nullptr));
    EXPECT_EQ(outside, box->GetInfiniteRegion());
    EXPECT_TRUE(outside->IsVoid());
    EXPECT_FALSE(inside->IsVoid());
    delete box;
}

// A sphere's one face is closed on itself: its surface tells its outer side.
// Mirrored through the plane z = 0 in its record, the net is the same sphere
// run the other way round, so the other side of the face is outer. A scope
// that kept the first answer must not hand it back for the mirrored net: the
// record, face, domain and faceuses are all as they were, only the bytes of
// the net differ.
TEST_F(BrepClose, KeptOuterSideOfAClosedFaceFollowsItsNet)
{
    GkSurface* surface = nullptr;
    GkBrep* brep = UnitSphere(surface);
    ASSERT_TRUE(surface);
    qd_surface* record = static_cast<qd_surface*>(static_cast<GkBSplineSurface*>(surface)->GetQdNurbPointer());
    ASSERT_TRUE(record && record->net);
    auto mirror = [record]() {
        for (int32_t i = 0; i <= record->net->last_u; ++i)
            for (int32_t j = 0; j <= record->net->last_v; ++j)
                record->net->rows[i][j].z = -record->net->rows[i][j].z;
    };
    GkRegion* const outside = brep->GetInfiniteRegion();
    GkRegion* mirroredOutside = nullptr;
    {
        GkClosedFaceSideScope scope;
        ASSERT_EQ(1000, brep->FindAndSetInfiniteRegion(nullptr));
        EXPECT_EQ(outside, brep->GetInfiniteRegion());
        mirror();
        ASSERT_EQ(1000, brep->FindAndSetInfiniteRegion(nullptr));
        mirroredOutside = brep->GetInfiniteRegion();
        EXPECT_NE(outside, mirroredOutside);
        // Asked again of the same net, the kept answer is the one found.
        ASSERT_EQ(1000, brep->FindAndSetInfiniteRegion(nullptr));
        EXPECT_EQ(mirroredOutside, brep->GetInfiniteRegion());
    }
    // Without a scope, the same answers.
    ASSERT_EQ(1000, brep->FindAndSetInfiniteRegion(nullptr));
    EXPECT_EQ(mirroredOutside, brep->GetInfiniteRegion());
    mirror();
    ASSERT_EQ(1000, brep->FindAndSetInfiniteRegion(nullptr));
    EXPECT_EQ(outside, brep->GetInfiniteRegion());
    delete brep;
}

// The normal at a sphere's pole is found by sampling around it. Kept within
// a scope, it is handed back for a copy evaluated from the same net at the
// same point and sides, bit for bit as evaluating would give; any other
// point, sides or net (the same surface, mirrored through z = 0 in its
// record) is evaluated afresh, as is every ask without a scope.
TEST_F(BrepClose, KeptSurfaceNormalFollowsItsNetPointAndSides)
{
    GkSurface* surface = nullptr;
    GkBrep* brep = UnitSphere(surface);
    ASSERT_TRUE(surface);
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, surface->CopyAndAddAnalytics(ctx, copy));
    ASSERT_TRUE(copy);
    qd_surface* record = static_cast<qd_surface*>(static_cast<GkBSplineSurface*>(copy)->GetQdNurbPointer());
    ASSERT_TRUE(record && record->net);
    ASSERT_NE(record, static_cast<GkBSplineSurface*>(surface)->GetQdNurbPointer());
    auto same = [](GkVector3d const& a, GkVector3d const& b) {
        return !std::memcmp(&a.x, &b.x, sizeof a.x) && !std::memcmp(&a.y, &b.y, sizeof a.y) &&
               !std::memcmp(&a.z, &b.z, sizeof a.z);
    };
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkVector2d const pole = domain.GetMin();
    GkVector2d const beside = domain.Evaluate(0.25, 0.25);
    GkVector3d direct, directBeside, directOther, kept, read;
    ASSERT_EQ(1000, surface->EvaluateNormal(pole, 1, 1, direct));
    ASSERT_EQ(1000, surface->EvaluateNormal(beside, 1, 1, directBeside));
    ASSERT_FALSE(same(direct, directBeside));
    ASSERT_EQ(1000, surface->EvaluateNormal(pole, 0, 1, directOther));
    ASSERT_FALSE(same(direct, directOther)); // sampled on the other side of the pole
    {
        GkSurfaceNormalScope scope;
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(surface, pole, 1, 1, kept, 1));
        EXPECT_TRUE(same(direct, kept));
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(copy, pole, 1, 1, read, 0));
        EXPECT_TRUE(same(direct, read));
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(copy, beside, 1, 1, read, 0));
        EXPECT_TRUE(same(directBeside, read));
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(copy, pole, 0, 1, read, 0));
        EXPECT_TRUE(same(directOther, read));
        for (int32_t i = 0; i <= record->net->last_u; ++i)
            for (int32_t j = 0; j <= record->net->last_v; ++j)
                record->net->rows[i][j].z = -record->net->rows[i][j].z;
        GkVector3d mirrored;
        ASSERT_EQ(1000, copy->EvaluateNormal(pole, 1, 1, mirrored));
        EXPECT_FALSE(same(direct, mirrored));
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(copy, pole, 1, 1, read, 0));
        EXPECT_TRUE(same(mirrored, read));
        // The unchanged surface still reads back what was kept.
        ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(surface, pole, 1, 1, read, 0));
        EXPECT_TRUE(same(direct, read));
    }
    // Without a scope nothing is read back, not even for a keeping ask.
    GkVector3d mirrored;
    ASSERT_EQ(1000, copy->EvaluateNormal(pole, 1, 1, mirrored));
    ASSERT_EQ(1000, GkSurfaceNormalScope::EvaluateNormal(copy, pole, 1, 1, read, 1));
    EXPECT_TRUE(same(mirrored, read));
    delete copy;
    delete brep;
}

TEST_F(BrepClose, MakeManifoldKeepsTheBoundaryOfChosenRegions)
{
    spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    // Loose pieces in the outside: a wire chain and a shell vertex.
    ASSERT_EQ(1000, [&] {
        box->SetEditInProgress(1);
        return MakeWireChain(*box, 2);
    }());
    box->SetEditInProgress(0);
    ASSERT_EQ(1000, box->ValidateCounts(6, 14, 11, 2, 0, 12, 2, 3));
    ASSERT_EQ(1000, box->MakeManifold(nullptr, 0));
    EXPECT_EQ(0, box->GetEditInProgress()); // restored
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    EXPECT_EQ(1000, box->ValidatePointers());
    // Keeping only the infinite region keeps the faces that bound it too.
    GkTA<GkRegion*> keep(ctx);
    keep.Add(box->GetInfiniteRegion());
    ASSERT_EQ(1000, box->MakeManifold(&keep, 0));
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    // Nothing to keep: refused without a report.
    keep.ReSet();
    ReportCapture capture;
    EXPECT_EQ(1001, box->MakeManifold(&keep, 0));
    EXPECT_EQ(0u, capture.Count(1001));
    delete box;
}

TEST_F(BrepClose, MakeManifoldDropsFacesInsideOneRegion)
{
    GkBrep* box = OpenBox();
    ASSERT_NE(nullptr, box);
    box->SetEditInProgress(0);
    // Every face has the infinite region on both sides; listing it deletes all.
    GkTA<GkRegion*> keep(ctx);
    keep.Add(box->GetInfiniteRegion());
    ASSERT_EQ(1000, box->MakeManifold(&keep, 0));
    EXPECT_EQ(1000, box->ValidateCounts(0, 0, 0, 0, 0, 0, 1, 0));
    EXPECT_TRUE(box->GetInfiniteRegion()->IsVoid());
    delete box;
}

// An owning list whose count can be set apart from its links.
class MiscountedList : public GkOwningTopology {
public:
    void ForceSize(uint32_t n) { m_ulSize = n; }
};

// The region finding and the sewing read a B-rep's edge and vertex lists in
// place when their links agree with their counts. A list whose count is off,
// or that holds an element without uses (the lists' filters report of one),
// is read as the filters read it: the answers and the reports are the same
// as the filters give. Each case damages a closed box whose inside is
// wrongly named the outside, asks for the outside, then sews the box.
TEST_F(BrepClose, DamagedListsAreReadAsTheirFiltersReadThem)
{
    enum Damage { None, BareVertex, BareEdge, VertexCountHigh, EdgeCountHigh, BareVertexCountHigh, BareEdgeCountHigh };
    struct Case {
        Damage damage;
        long findStatus;
        bool outsideFound;
        unsigned long findReports;
        long sewStatus;
        unsigned long sewReports;
    };
    Case const cases[] = {
        {None, 1000, true, 0, 1000, 0},
        {BareVertex, 1000, true, 3, 1000, 7},
        // An edge without uses counts as a wire: the geometry cannot tell,
        // and the rays meet an edge without a curve.
        {BareEdge, 1006, false, 5, 1000, 8},
        {VertexCountHigh, 1000, true, 3, 1000, 15},
        {EdgeCountHigh, 1000, true, 6, 1000, 18},
        {BareVertexCountHigh, 1000, true, 6, 1000, 22},
        {BareEdgeCountHigh, 1006, false, 14, 1000, 29},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.damage);
        GkRegion *outside, *inside;
        GkBrep* box = MisplacedBox(outside, inside);
        ASSERT_NE(nullptr, box);
        GkTopology* bare = nullptr;
        MiscountedList* miscounted = nullptr;
        GkOwningTopology* list = nullptr;
        switch (c.damage) {
        case None:
            break;
        default: {
            bool const vertices =
                c.damage == BareVertex || c.damage == VertexCountHigh || c.damage == BareVertexCountHigh;
            list = vertices ? box->GetVertexList() : box->GetEdgeList();
            if (c.damage != VertexCountHigh && c.damage != EdgeCountHigh) {
                bare = vertices ? static_cast<GkTopology*>(new (box) GkVertex)
                                : static_cast<GkTopology*>(new (box) GkEdge);
                ASSERT_EQ(1000, list->PostInsert(bare));
            }
            if (c.damage != BareVertex && c.damage != BareEdge) {
                miscounted = static_cast<MiscountedList*>(list);
                miscounted->ForceSize(list->GetSize() + 1);
            }
            break;
        }
        }
        unsigned long const before = gkos_ReportCount();
        long const found = box->FindAndSetInfiniteRegion(nullptr);
        unsigned long const findReports = gkos_ReportCount() - before;
        bool const outsideFound = box->GetInfiniteRegion() == outside;
        GkSewCallBack callBack;
        GkSew sew(callBack, box->GetTolerance(), 1, 0);
        unsigned long sewn = 0, open = 0;
        double vertexGap = 0.0, edgeGap = 0.0;
        unsigned long const sewBefore = gkos_ReportCount();
        long const sewed = sew.DoSewing(box, nullptr, nullptr, sewn, open, vertexGap, edgeGap);
        unsigned long const sewReports = gkos_ReportCount() - sewBefore;
        EXPECT_EQ(c.findStatus, found);
        EXPECT_EQ(c.outsideFound, outsideFound);
        EXPECT_EQ(c.findReports, findReports);
        EXPECT_EQ(c.sewStatus, sewed);
        EXPECT_EQ(c.sewReports, sewReports);
        if (miscounted)
            miscounted->ForceSize(list->GetSize() - 1);
        if (bare) {
            list->Remove(bare);
            delete bare;
        }
        delete box;
    }
}

} // namespace
