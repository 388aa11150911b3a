// Features swept through a model's box and combined with it.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"
#include "support/FeatureChecks.h"

#include "../../../Modelcore/src/GkBrepOps.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"
#include "GkLoopuse.h"
#include "GkExtent3d.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

// Sweeps line profiles against a 4 x 4 x 1 block and checks the combined solids, the face lists,
// the chosen direction and the refusals. Most tests follow one path: a block goes into an
// executive with an identifier, a polygon becomes a shape set, the set is added, and one run
// returns a new result that the test then owns. Sets must be added before the run, since a
// successful run takes the block out of the executive. Other tests drive the shape set, the merge
// callbacks or the box functions directly. Everything is allocated in the fixture's one context,
// and 1000 is the success status throughout.
class Features : public ::testing::Test {
protected:
    // The context is a fixture member, so it is built afresh for each test and outlives the locals
    // of the test body. Breps and shape sets held there by unique_ptr are therefore deleted while
    // the context they were allocated in still exists.
    GkContext ctx{1000, 200, 200, 200};

    // The block [0,4] x [0,4] x [0,1].
    GkBrep* Block()
    {
        GkBrep* brep = new (ctx) GkBrep;
        // The displacement test uses this same 1e-6 as its threshold, so changing the tolerance
        // here also changes which side of the threshold that case falls on.
        brep->SetTolerance(1e-6);
        // The second argument is the tag given to the new faces. Zero leaves the block's faces
        // untagged, so they cannot be mistaken for faces of feature 7.
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        EXPECT_EQ(1000, builder.CreateBox(4, 4, 1, GkAxis2Placement()));
        return brep;
    }
    // The closed polygon through the points, as line curves.
    GkTA<GkCurve*> Polygon(std::vector<GkVector3d> const& points)
    {
        GkTA<GkCurve*> curves(ctx);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GkLine* line = nullptr;
            // The modulo joins the last point back to the first, so four points give four lines
            // and the profile closes without repeating a point. Curve i starts at point i, which
            // the assignment test relies on. The check is an EXPECT because a fatal ASSERT cannot
            // be used in a function that returns a value.
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, points[i], points[(i + 1) % points.size()], line));
            curves.Add(line);
        }
        return curves;
    }
    // The square [x0, x0 + a] x [y0, y0 + a] at height z.
    GkTA<GkCurve*> Square(double x0, double y0, double a, double z)
    {
        return Polygon({GkVector3d(x0, y0, z), GkVector3d(x0 + a, y0, z), GkVector3d(x0 + a, y0 + a, z),
                        GkVector3d(x0, y0 + a, z)});
    }
    // A solid feature of the square along the direction.
    GkFeatureShapeSet* Feature(GkTA<GkCurve*>& curves, GkVector3d direction, int first, int second,
                               int keepProfile, int attachInside)
    {
        // The flags first and second select union and intersection, and the 1 after them is the
        // orientation. The caller must give the returned set one owner: a test either holds it in
        // a unique_ptr or hands it to AddShapeSet, not both.
        GkAxis2Placement placement;
        return new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, direction, 0.0, 0.0, first,
                                           second, 1, keepProfile, attachInside, 1, 0.0, 0.0, 0);
    }
};

// The two flags are read as a pair, not one after the other: both set means push-pull, one alone
// means union or intersection, and neither means no boolean at all.
TEST_F(Features, OperationFlagsChooseTheOperation)
{
    struct Case {
        int first, second;
        GkFeatureOperationType operation;
    } const cases[] = {{1, 1, GK_FEATURE_PUSH_PULL},
                       {0, 1, GK_FEATURE_INTERSECTION},
                       {1, 0, GK_FEATURE_UNION},
                       {0, 0, GK_FEATURE_NO_BOOLEAN}};
    for (Case const& c : cases) {
        GkTA<GkCurve*> curves = Square(1, 1, 2, 0);
        std::unique_ptr<GkFeatureShapeSet> set(Feature(curves, GkVector3d(0, 0, 2), c.first, c.second, 0, 0));
        EXPECT_EQ(c.operation, set->m_eOperationType) << c.first << c.second;
        // The direction was passed with length 2, so a z of exactly 1 shows that the constructor
        // normalised it and did not just store it.
        EXPECT_DOUBLE_EQ(1.0, set->m_sDirection.z) << "made unit";
        EXPECT_EQ(4u, set->m_aCurves.GetSize());
    }
}

TEST_F(Features, ZeroDirectionIsReportedAndKept)
{
    // The capture has to exist before the set is built, because both reports are raised during
    // construction.
    ReportCapture capture;
    GkTA<GkCurve*> curves = Square(1, 1, 2, 0);
    std::unique_ptr<GkFeatureShapeSet> set(Feature(curves, GkVector3d(0, 0, 0), 1, 0, 0, 0));
    EXPECT_EQ(2, capture.Count(1007)); // the vector's own report, then the shape set's
    EXPECT_EQ(0.0, set->m_sDirection.LengthSquared());
}

TEST_F(Features, AssignmentCopiesCurvesAndKeepsItsOrientation)
{
    // The two profiles differ in size so that the copied curves can be told apart: the third
    // corner of a is (3, 3), that of b is (1, 1). The target also starts with another operation,
    // orientation 2 and a tool brep, so each kept or replaced member shows.
    GkTA<GkCurve*> a = Square(1, 1, 2, 0);
    GkTA<GkCurve*> b = Square(0, 0, 1, 0);
    std::unique_ptr<GkFeatureShapeSet> source(Feature(a, GkVector3d(0, 0, 1), 0, 1, 0, 0));
    GkAxis2Placement placement;
    GkVector3d x(1, 0, 0);
    std::unique_ptr<GkFeatureShapeSet> target(new (ctx) GkFeatureShapeSet(
        b, placement, GK_SHAPE_SWEEP_STRAIGHT, x, 0.5, 0.0, 1, 0, 2, 0, 0, 1, 0.0, 0.0, 0));
    target->m_aTools.Add(Block());
    *target = *source;
    EXPECT_EQ(GK_FEATURE_INTERSECTION, target->m_eOperationType);
    EXPECT_EQ(2, target->m_eOrientation);
    // Assignment drops the tools the target had and takes over none, since the source has no tools
    // either.
    EXPECT_EQ(0u, target->m_aTools.GetSize());
    ASSERT_EQ(4u, target->m_aCurves.GetSize());
    // Different pointers mean the curves were duplicated, so the two sets can be deleted
    // independently.
    EXPECT_NE(source->m_aCurves[0], target->m_aCurves[0]);
    GkVector3d p;
    EXPECT_EQ(1000, target->m_aCurves[2]->EvaluatePoint(target->m_aCurves[2]->GetNaturalInterval().GetMin(), p));
    EXPECT_DOUBLE_EQ(3.0, p.x);
    EXPECT_DOUBLE_EQ(3.0, p.y);
    // Assigning a set to itself keeps its curves.
    GkCurve* const first = target->m_aCurves[0];
    // Self-assignment is the dangerous case for a copy that first clears its own curves: it would
    // then copy from an emptied list. The same first pointer, still able to evaluate, shows that
    // the curves were neither freed nor remade.
    GkFeatureShapeSet& self = *target;
    *target = self;
    ASSERT_EQ(4u, target->m_aCurves.GetSize());
    EXPECT_EQ(first, target->m_aCurves[0]);
    EXPECT_EQ(1000, first->EvaluatePoint(first->GetNaturalInterval().GetMin(), p));
    // A copy has copies of the curves.
    GkFeatureShapeSet copy(*source);
    EXPECT_EQ(4u, copy.m_aCurves.GetSize());
    EXPECT_NE(source->m_aCurves[1], copy.m_aCurves[1]);
}

TEST_F(Features, NoBooleanLeavesTheBlock)
{
    // The square lies at z = 3 and the direction points up, away from the block. The direction
    // search runs even though no boolean follows, which the last check sees as a z of -1.
    GkFeatureExecutive executive(ctx, Block(), 7);
    GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
    executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, 1), 0, 0, 0, 0));
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, executive.DoApplyFeatures(result));
    ASSERT_NE(nullptr, result);
    std::unique_ptr<GkBrep> owned(result);
    // The brep has left the executive, so the caller's unique_ptr is its only holder here.
    EXPECT_EQ(nullptr, executive.GetBrep());
    EXPECT_EQ(6u, CountsOf(*result).faces);
    ExpectClosedSolid(*result, 16.0, 1e-9, "block");
    // The profile pointed away: the search turned the feature round.
    EXPECT_DOUBLE_EQ(-1.0, executive.GetShapeSets()[0]->m_sDirection.z);
}

// The model's evaluation cache is built for the box only where a merge
// follows and builds it anyway: a feature made on its own, or applied without
// an operation, leaves the model as it found it, without a cache.
TEST_F(Features, NoMergeLeavesTheModelWithoutCache)
{
    {
        GkFeatureExecutive executive(ctx, Block(), 7);
        GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
        GkFeatureShapeSet* set = Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 1);
        executive.AddShapeSet(set);
        // This is the precondition of the test: if building the block had already made a cache,
        // the later checks would say nothing about the feature code.
        ASSERT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, executive.GetBrep()));
        GkBrep* feature = nullptr;
        ASSERT_EQ(1000, executive.CreateFeatureGeometry(set, feature));
        ASSERT_NE(nullptr, feature);
        // The feature made on its own is a separate brep and belongs to the caller, while the
        // model stays in the executive and can be asked for its cache next.
        std::unique_ptr<GkBrep> owned(feature);
        EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, executive.GetBrep()));
    }
    {
        GkFeatureExecutive executive(ctx, Block(), 7);
        GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
        executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, -1), 0, 0, 0, 0));
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.DoApplyFeatures(result));
        std::unique_ptr<GkBrep> owned(result);
        EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, result));
    }
}

TEST_F(Features, ThroughHole)
{
    GkFeatureExecutive executive(ctx, Block(), 7);
    GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
    executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 1));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    ASSERT_NE(nullptr, result);
    std::unique_ptr<GkBrep> owned(result);
    // The hole removes 2 x 2 x 1 = 4 from the block's 16, leaving 12. It adds four walls to the
    // six faces, which makes 10, and one handle to the shell, hence genus 1.
    ExpectClosedOfGenus(*result, 1, 12.0, 1e-9, "through hole");
    EXPECT_EQ(10u, CountsOf(*result).faces);
    // The hole's walls are the feature's side faces.
    ASSERT_EQ(4u, executive.GetSideFaces().GetSize());
    for (unsigned long i = 0; i < 4; ++i) {
        std::pair<long, long> const tag = TagOf(executive.GetSideFaces()[i]);
        // The first half of the tag is the identifier passed to the executive, which ties each
        // wall to this feature. The second half is only bounded by a range, so the order of the
        // walls in the list is not fixed by this test.
        EXPECT_EQ(7, tag.first);
        EXPECT_GE(tag.second, 100001);
        EXPECT_LE(tag.second, 100004);
    }
    EXPECT_EQ(0u, executive.GetFeatureFaces().GetSize());
    EXPECT_EQ(2u, executive.GetAdjacentFaces().GetSize()); // top and bottom of the block
}

// Which way the model lies is the first profile sample whose line along the
// direction meets it: the direction is turned when none does and kept when
// one does, and a sample over an existing hole meets nothing.
TEST_F(Features, TheSweepTurnsTowardTheModel)
{
    // In the last row the second square [2, 3.5] x [2, 3.5] overlaps the first hole in a unit
    // square, so the two remove 4 + 2.25 - 1 = 5.25 and leave 10.75. The overlapping holes form
    // one opening, so the genus stays 1 for every row.
    struct Case {
        char const* name;
        double x0, y0, a, z, dz; // the square's corner, side, height and direction
        int afterHole;           // whether the hole [1,3] x [1,3] is made first
        double volume;
        double turnedDz;
    } const cases[] = {
        {"above, sweeping down", 1, 1, 2, 3, -1, 0, 12.0, -1},
        {"above, sweeping up", 1, 1, 2, 3, 1, 0, 12.0, -1},
        {"below, sweeping down", 1, 1, 2, -2, -1, 0, 12.0, 1},
        {"first sample over the hole", 2, 2, 1.5, 3, -1, 1, 10.75, -1},
    };
    for (Case const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 7);
        if (c.afterHole) {
            GkTA<GkCurve*> first = Square(1, 1, 2, 3);
            executive.AddShapeSet(Feature(first, GkVector3d(0, 0, -1), 1, 0, 0, 1));
        }
        GkTA<GkCurve*> curves = Square(c.x0, c.y0, c.a, c.z);
        GkFeatureShapeSet* set = Feature(curves, GkVector3d(0, 0, c.dz), 1, 0, 0, 1);
        executive.AddShapeSet(set);
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.DoApplyFeatures(result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        ExpectClosedOfGenus(*result, 1, c.volume, 1e-9, c.name);
        EXPECT_EQ(c.turnedDz, set->m_sDirection.z) << c.name;
    }
}

// A profile beside the model meets it neither way.
TEST_F(Features, AProfileBesideTheModelFails)
{
    // The square at (10, 10) lies outside the block's [0, 4] x [0, 4], so turning the direction
    // does not help. The run fails with 1001 and leaves the result null.
    GkFeatureExecutive executive(ctx, Block(), 7);
    GkTA<GkCurve*> curves = Square(10, 10, 1, 3);
    executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 1));
    GkBrep* result = nullptr;
    EXPECT_EQ(1001, executive.DoApplyFeatures(result));
    EXPECT_EQ(nullptr, result);
}

TEST_F(Features, UnsupportedSweepTypesAreRefusedBeforeAnyChange)
{
    for (int type : {2, 3, 5}) {
        GkFeatureExecutive executive(ctx, Block(), 7);
        GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
        GkFeatureShapeSet* set = Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 1);
        // The type is changed after construction, and the offset and displacement are set to
        // values that would visibly move things. Had the run shifted the model or the profile
        // before refusing, the box minimum of 0 or the profile height of 3 would no longer hold.
        set->m_eSweepType = (GkShapeSweepType)type;
        set->m_dProfileOffset = 0.5;
        set->m_dSolidDisplacement = 2.0;
        executive.AddShapeSet(set);
        GkBrep* result = nullptr;
        EXPECT_EQ(1001, executive.DoApplyFeatures(result)) << type;
        EXPECT_EQ(nullptr, result);
        // A refused run leaves the model in the executive, unlike a successful one, so it can
        // still be inspected here.
        ASSERT_NE(nullptr, executive.GetBrep());
        GkExtent3d box;
        EXPECT_EQ(1000, executive.GetBrep()->CalculateBoundingBox(box, 0));
        EXPECT_NEAR(0.0, box.GetMin().z, 1e-9) << "not moved";
        GkVector3d p;
        EXPECT_EQ(1000, set->m_aCurves[0]->EvaluatePoint(set->m_aCurves[0]->GetNaturalInterval().GetMin(), p));
        EXPECT_DOUBLE_EQ(3.0, p.z) << "profile not moved";
        ExpectClosedSolid(*executive.GetBrep(), 16.0, 1e-9, "refused");
    }
}

TEST_F(Features, IntersectionKeepsTheColumn)
{
    GkFeatureExecutive executive(ctx, Block(), 7);
    GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
    executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, -1), 0, 1, 0, 1));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    std::unique_ptr<GkBrep> owned(result);
    // Only the part of the block under the square remains: 2 x 2 x 1 = 4, closed by four walls and
    // two caps. The walls are still listed as the feature's side faces.
    EXPECT_EQ(6u, CountsOf(*result).faces);
    ExpectClosedOfGenus(*result, 0, 4.0, 1e-9, "column");
    EXPECT_EQ(4u, executive.GetSideFaces().GetSize());
}

TEST_F(Features, DisplacementAndDraftThresholds)
{
    // A displacement equal to the block's tolerance counts as none, so the low side stays at 0 to
    // within 1e-12. At 0.5 it moves down to -0.5, while the volume remains 12 because the hole
    // still goes right through.
    struct Case {
        char const* name;
        double displacement, draft, low;
    } const cases[] = {
        {"displacement of the tolerance", 1e-6, 0.0, 0.0},
        {"displacement beyond it", 0.5, 0.0, -0.5},
        {"draft of 1e-6", 0.0, 1e-6, 0.0},
    };
    for (Case const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 7);
        GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
        GkFeatureShapeSet* set = Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 1);
        set->m_dSolidDisplacement = c.displacement;
        set->m_dDraft = c.draft;
        executive.AddShapeSet(set);
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.DoApplyFeatures(result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        GkExtent3d box;
        EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0));
        EXPECT_NEAR(c.low, box.GetMin().z, 1e-12) << c.name;
        ExpectClosedOfGenus(*result, 1, 12.0, 1e-5, c.name);
    }
}

TEST_F(Features, WithoutAttachingTheFaceListsStay)
{
    GkFeatureExecutive executive(ctx, Block(), 7);
    GkTA<GkCurve*> curves = Square(1, 1, 2, 3);
    executive.AddShapeSet(Feature(curves, GkVector3d(0, 0, -1), 1, 0, 0, 0));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    std::unique_ptr<GkBrep> owned(result);
    // With attaching inside off, no faces are recorded as the feature's. The result must still
    // have valid pointers and no edit left open.
    EXPECT_EQ(0u, executive.GetFeatureFaces().GetSize());
    EXPECT_EQ(0u, executive.GetSideFaces().GetSize());
    EXPECT_EQ(1000, result->ValidatePointers());
    EXPECT_EQ(0, result->GetEditInProgress());
}

// The selection rules of the feature merge callback, by operation and side.
TEST_F(Features, MergeCallBackRules)
{
    GkMerge merge(ctx);
    GkFeatureMergeCallBack callBack(merge, 7, 1);
    std::unique_ptr<GkBrep> block(Block());
    GkTA<GkFace*> all(ctx);
    block->GetFaces(all);
    GkFace* const piece = all[0];
    // The table lists, for a piece in the void or not, whether each side keeps or removes it.
    // Operations 0 and 1 treat both sides alike, while operation 2 keeps void pieces of the B-rep
    // but non-void pieces of the other body. Operation 5 puts the piece in neither list, so a
    // count of zero in keep does not imply removal.
    struct Case {
        long operation;
        int inVoid;
        int brepKeep, brepRemove, otherKeep, otherRemove;
    } const cases[] = {
        {0, 1, 1, 0, 1, 0}, {0, 0, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0}, {2, 1, 1, 0, 0, 1},
        {2, 0, 0, 1, 1, 0}, {3, 0, 1, 0, 1, 0}, {4, 1, 1, 0, 1, 0}, {5, 1, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0},
    };
    for (Case const& c : cases) {
        GkTA<GkFace*> faces(ctx), keep(ctx), remove(ctx), otherKeep(ctx), otherRemove(ctx);
        faces.Add(piece);
        EXPECT_EQ(1000, callBack.BrepSelectFaces(c.operation, nullptr, c.inVoid, keep, remove, faces));
        EXPECT_EQ(1000, callBack.OtherSelectFaces(c.operation, nullptr, c.inVoid, otherKeep, otherRemove, faces));
        EXPECT_EQ(c.brepKeep, (int)keep.GetSize()) << c.operation << c.inVoid;
        EXPECT_EQ(c.brepRemove, (int)remove.GetSize()) << c.operation << c.inVoid;
        EXPECT_EQ(c.otherKeep, (int)otherKeep.GetSize()) << c.operation << c.inVoid;
        EXPECT_EQ(c.otherRemove, (int)otherRemove.GetSize()) << c.operation << c.inVoid;
    }
}

// Outside the B-rep the attach callback keeps only pieces with the feature's
// own base faces or profile edges, even with attaching outside.
TEST_F(Features, AttachOutsideNeedsTheFeaturesOwnFaces)
{
    GkMerge merge(ctx);
    GkFeatureAttachCallBack attach(merge, 7, 1, 0);
    struct Case {
        char const* name;
        long tag;
        int kept;
    } const cases[] = {{"untagged", 0, 0}, {"another feature's", 8, 0}, {"this feature's", 7, 1}};
    for (Case const& c : cases) {
        std::unique_ptr<GkBrep> box(new (ctx) GkBrep);
        box->SetTolerance(1e-6);
        // The box's faces carry the case's tag, and the callback was built with 7. Only the row
        // with tag 7 matches, so its six faces are all kept and the other two rows lose all six.
        GkPrimitiveCreation builder(box->GetInfiniteRegion(), c.tag);
        ASSERT_EQ(1000, builder.CreateBox(1, 1, 1, GkAxis2Placement()));
        GkTA<GkFace*> faces(ctx), keep(ctx), remove(ctx);
        box->GetFaces(faces);
        EXPECT_EQ(1000, attach.OtherSelectFaces(0, box.get(), 1, keep, remove, faces));
        EXPECT_EQ(c.kept ? 6u : 0u, keep.GetSize()) << c.name;
        EXPECT_EQ(c.kept ? 0u : 6u, remove.GetSize()) << c.name;
        // Inside the B-rep the piece goes unless attaching inside.
        keep.ReSet();
        remove.ReSet();
        EXPECT_EQ(1000, attach.OtherSelectFaces(0, box.get(), 0, keep, remove, faces));
        EXPECT_EQ(6u, remove.GetSize()) << c.name;
    }
}

// The boxes read from a face's rings in place are the ones its lists give,
// bit for bit: on every face of a plate with ten holes (its top and bottom
// faces of eleven loops), the face box as GkFace::CalculateBoundingBox makes it,
// and the face hull as the vertex points and edge hulls of GetVertices and
// GetEdges join.
TEST_F(Features, FaceBoxesReadFromTheRingsAreTheListsBoxes)
{
    GkFeatureExecutive executive(ctx, Block(), 7);
    std::vector<GkTA<GkCurve*>> profiles;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            profiles.push_back(Square(0.35 + 1.2 * i, 0.4 + 1.15 * j, 0.5 + 0.05 * j, 3));
    // The triangle fits in the corner beside the squares, reaching x = 0.3 where the first column
    // starts at 0.35, so the ten holes stay separate. Its area is half of 0.2 x 0.2 - 0.1 x 0.02,
    // which is 0.019.
    profiles.push_back(Polygon({GkVector3d(0.1, 0.1, 3), GkVector3d(0.3, 0.12, 3), GkVector3d(0.2, 0.3, 3)}));
    for (std::size_t k = 0; k < profiles.size(); ++k)
        executive.AddShapeSet(Feature(profiles[k], GkVector3d(0, 0, -1), 1, 0, 0, 1));
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoApplyFeatures(result));
    ASSERT_NE(nullptr, result);
    std::unique_ptr<GkBrep> owned(result);
    // Squares of 0.25, 0.3025 and 0.36 in each of three columns, and 0.019.
    ExpectClosedOfGenus(*result, 10, 16.0 - 3 * 0.9125 - 0.019, 1e-9, "plate");
    GkTA<GkFace*> faces(ctx);
    result->GetFaces(faces);
    unsigned long widest = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace const* face = faces[i];
        GkTA<GkLoopuse*> loopuses(ctx);
        face->GetUpwardLoopuses(loopuses);
        widest = std::max(widest, loopuses.GetSize());
        GkExtent3d listed, read;
        ASSERT_EQ(1000, face->CalculateBoundingBox(listed));
        ASSERT_EQ(1000, gksolve_FaceBox(face, read));
        // The comparison is on bytes, so it is stricter than comparing values: even 0.0 against
        // -0.0 would fail.
        EXPECT_EQ(0, std::memcmp(&listed, &read, sizeof listed)) << "face " << i;

        GkTA<GkVertex*> vertices(ctx);
        face->GetVertices(vertices);
        GkExtent3d joined;
        for (unsigned long k = 0; k < vertices.GetSize(); ++k)
            joined.AddPoint3d(vertices[k]->GetPoint());
        GkTA<GkEdge*> edges(ctx);
        face->GetEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkExtent3d piece;
            // The hull covers only the edge's own interval of its curve, not the curve's full
            // range.
            ASSERT_TRUE(gkbrep_CurveHull(*edges[k]->GetCurve(), edges[k]->GetInterval(), piece));
            joined.Union(piece, joined);
        }
        GkExtent3d hull;
        ASSERT_TRUE(gkbrep_FaceHull(*face, false, hull)) << "face " << i;
        EXPECT_EQ(0, std::memcmp(&joined, &hull, sizeof hull)) << "face " << i;
    }
    // The top and bottom faces have one outer loop and ten hole loops. Without this check the
    // comparisons could pass on faces that have a single ring.
    EXPECT_EQ(11u, widest);
}

} // namespace
