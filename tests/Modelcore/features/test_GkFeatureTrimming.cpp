// Trimming the executive's B-rep by curves and surfaces.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkExtent2d.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkMerge.h"
#include "GkPlane.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace gktest;

namespace {

// Trims a block or a flat sheet with planes, swept profiles and solid tools, and checks which
// faces survive by count, extent and area. Each trim goes through an executive that owns the
// model: on success the model comes out as the result, while a refusal leaves it in the executive.
// The trims leave the cuts open, with no cap faces, and the expected face counts rest on that.
// Surfaces and shape sets stay with the test, but the profile curves passed to a curve trim are
// taken over.
class FeatureTrimming : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    // The block spans [0, 4] x [0, 4] x [0, 1]: volume 16 and area 2 * 16 + 4 * 4 = 48, the
    // figures that later checks start from.
    GkBrep* Block()
    {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        EXPECT_EQ(1000, builder.CreateBox(4, 4, 1, GkAxis2Placement()));
        return brep;
    }
    // A horizontal plane at height z. It starts at (-1, -1) and its domain is 6 long each way, so
    // it reaches from -1 to 5 and overhangs the block by 1 on every side; the cut therefore runs
    // right through. Outside is the part above the plane, inside the part below.
    GkSurface* Plane(double z)
    {
        return new (ctx) GkPlane(GkVector3d(-1, -1, z), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                 GkExtent2d(GkVector2d(0, 0), GkVector2d(6, 6)));
    }
};

TEST_F(FeatureTrimming, DriverRefusals)
{
    GkFeatureExecutive executive(ctx, Block(), 0);
    // Kept to check by identity, after the refusals, that the executive still holds the very same
    // block.
    GkBrep* const block = executive.GetBrep();
    // The lists below carry bare pointers to these planes; the test remains their owner.
    std::unique_ptr<GkSurface> a(Plane(0.5)), b(Plane(0.25));
    GkBrep* result = nullptr;

    GkTA<GkSurface*> one(ctx);
    one.Add(a.get());
    GkTA<GkTrimmingType> oneType(ctx);
    oneType.Add(GK_TRIM_KEEP_OUTSIDE);
    EXPECT_EQ(1001, executive.TrimWithOrSurfaces(one, oneType, result)) << "one surface";

    GkTA<GkSurface*> two(ctx);
    two.Add(a.get());
    two.Add(b.get());
    GkTA<GkTrimmingType> types(ctx);
    types.Add(GK_TRIM_KEEP_BOTH);
    types.Add(GK_TRIM_KEEP_OUTSIDE);
    // Keeping both sides is a valid type for curves and solid tools, but a sequence of surfaces
    // refuses it.
    EXPECT_EQ(1001, executive.TrimWithAndSurfaces(two, types, result)) << "type 0";
    // Two surfaces with one type: the lists have to match in length.
    EXPECT_EQ(1001, executive.TrimWithOrSurfaces(two, oneType, result)) << "types short";

    GkTA<GkCurve*> none(ctx);
    // An empty profile counts as success, yet yields no result and leaves the block where it was.
    // A caller can't take 1000 alone to mean that a B-rep was returned.
    EXPECT_EQ(1000, executive.TrimWithCurves(none, GK_TRIM_KEEP_OUTSIDE, result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(block, executive.GetBrep()) << "nothing trimmed";
    ExpectClosedSolid(*block, 16.0, 1e-9, "untouched");

    // A null surface has a code of its own, apart from the 1001 for unsuitable lists.
    EXPECT_EQ(1006, executive.TrimWithSurface(nullptr, GK_TRIM_KEEP_OUTSIDE, result));
}

TEST_F(FeatureTrimming, JobWithoutCurvesOrTools)
{
    GkFeatureExecutive executive(ctx, Block(), 0);
    // Default-constructed, so it holds neither a profile nor a solid tool and there is nothing to
    // cut with.
    GkFeatureShapeSet job;
    job.OnStack(&ctx);
    GkEdgeEdgeBlend blend;
    GkBrep* result = nullptr;
    EXPECT_EQ(1001, executive.TrimOffsetFill(&job, blend, result));
    EXPECT_EQ(nullptr, result);
    ASSERT_NE(nullptr, executive.GetBrep());
    // A refused job must also close any edit it opened, or the model would stay under
    // construction.
    EXPECT_EQ(0, executive.GetBrep()->GetEditInProgress());
}

TEST_F(FeatureTrimming, SurfaceTrimKeepsTheCallersSurface)
{
    GkFeatureExecutive executive(ctx, Block(), 0);
    std::unique_ptr<GkSurface> plane(Plane(0.5));
    GkBrep* result = nullptr;
    long const status = executive.TrimWithSurface(plane.get(), GK_TRIM_KEEP_OUTSIDE, result);
    // Owned before the first check, so that an assertion that ends the test early still frees the
    // result.
    std::unique_ptr<GkBrep> owned(result);
    EXPECT_EQ(1000, status);
    ASSERT_NE(nullptr, result);
    // Success moves the model out of the executive, which leaves a single owner: the unique_ptr
    // above.
    EXPECT_EQ(nullptr, executive.GetBrep());
    EXPECT_EQ(1000, result->ValidatePointers());
    EXPECT_EQ(0, result->GetEditInProgress());
    GkExtent3d box;
    EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0));
    EXPECT_NEAR(0.5, box.GetMin().z, 1e-6) << "the part below the plane is gone";
    EXPECT_NEAR(1.0, box.GetMax().z, 1e-6);
    // The caller's surface is still whole and still the caller's.
    GkVector3d p;
    EXPECT_EQ(1000, plane->EvaluatePoint(GkVector2d(0, 0), p));
}

} // namespace

namespace {

// What a trim should leave: its z range, low to high, and its number of faces. The name labels
// failures.
struct Slab {
    char const* name;
    double low, high;
    unsigned long faces;
};

// The ASSERT needs a function returning void, and it ends only this helper: the calling test goes
// on after a null result.
void ExpectSlab(GkBrep* result, Slab const& s)
{
    ASSERT_NE(nullptr, result) << s.name;
    EXPECT_EQ(1000, result->ValidatePointers()) << s.name;
    EXPECT_EQ(0, result->GetEditInProgress()) << s.name;
    GkExtent3d box;
    EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0)) << s.name;
    EXPECT_NEAR(s.low, box.GetMin().z, 1e-6) << s.name;
    EXPECT_NEAR(s.high, box.GetMax().z, 1e-6) << s.name;
    EXPECT_EQ(s.faces, CountsOf(*result).faces) << s.name;
}

TEST_F(FeatureTrimming, SurfacesInSequenceAndUnited)
{
    // Both blocks below use the same two planes, which works because a trim does not consume the
    // caller's surfaces.
    std::unique_ptr<GkSurface> low(Plane(0.25)), high(Plane(0.75));
    GkTA<GkSurface*> surfaces(ctx);
    surfaces.Add(low.get());
    surfaces.Add(high.get());
    {
        GkFeatureExecutive executive(ctx, Block(), 0);
        GkTA<GkTrimmingType> types(ctx);
        // The types pair with the surfaces by index: above 0.25, then below 0.75. What meets both
        // conditions is the middle band of the four sides, hence 4 faces; top and bottom are gone
        // and the cuts are not capped.
        types.Add(GK_TRIM_KEEP_OUTSIDE);
        types.Add(GK_TRIM_KEEP_INSIDE);
        GkBrep* result = nullptr;
        EXPECT_EQ(1000, executive.TrimWithAndSurfaces(surfaces, types, result));
        std::unique_ptr<GkBrep> owned(result);
        ExpectSlab(result, {"and", 0.25, 0.75, 4});
    }
    {
        GkFeatureExecutive executive(ctx, Block(), 0);
        GkTA<GkTrimmingType> types(ctx);
        // The types are swapped: below 0.25 or above 0.75. The bottom with four side strips and
        // the top with four more make 10 faces, and the z range is again the whole 0 to 1 although
        // the middle is missing.
        types.Add(GK_TRIM_KEEP_INSIDE);
        types.Add(GK_TRIM_KEEP_OUTSIDE);
        GkBrep* result = nullptr;
        EXPECT_EQ(1000, executive.TrimWithOrSurfaces(surfaces, types, result));
        std::unique_ptr<GkBrep> owned(result);
        ExpectSlab(result, {"or", 0.0, 1.0, 10});
    }
}

TEST_F(FeatureTrimming, CurvesKeepTheEnclosedPieces)
{
    GkFeatureExecutive executive(ctx, Block(), 0);
    // The square lies at z = 3, clear above the block, and acts through its sweep along z. That
    // sweep encloses a 2 x 2 piece of the top and one of the bottom but no part of the sides, so 2
    // faces remain, at z = 0 and z = 1.
    GkVector3d const p[4] = {GkVector3d(1, 1, 3), GkVector3d(3, 1, 3), GkVector3d(3, 3, 3), GkVector3d(1, 3, 3)};
    GkTA<GkCurve*> curves(ctx);
    for (int i = 0; i < 4; ++i) {
        GkLine* line = nullptr;
        EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % 4], line));
        curves.Add(line);
    }
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, executive.TrimWithCurves(curves, GK_TRIM_KEEP_INSIDE, result));
    // The emptied list shows that the lines have changed hands; the test must not delete them.
    EXPECT_EQ(0u, curves.GetSize()) << "the job took them";
    std::unique_ptr<GkBrep> owned(result);
    ExpectSlab(result, {"inside", 0.0, 1.0, 2});
}

} // namespace

namespace {

TEST_F(FeatureTrimming, FlaggedFacesAloneAreTrimmed)
{
    GkBrep* block = Block();
    GkTA<GkFace*> faces(ctx);
    block->GetFaces(faces);
    // The top is the face whose vertices all lie above z = 0.5. Each side face also has vertices
    // at z = 0, and the bottom has no others.
    GkFace* top = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkVertex*> vertices(ctx);
        faces[i]->GetVertices(vertices);
        // Starting from the count keeps a face without vertices from passing as the top.
        bool up = vertices.GetSize() > 0;
        for (unsigned long k = 0; k < vertices.GetSize(); ++k)
            up = up && vertices[k]->GetPoint().z > 0.5;
        if (up)
            top = faces[i];
    }
    ASSERT_NE(nullptr, top);
    // Marks the one face that the trim may cut; the others have to come through whole.
    top->SetFlag(1);
    GkFeatureExecutive executive(ctx, block, 0);
    GkVector3d const p[4] = {GkVector3d(1, 1, 3), GkVector3d(3, 1, 3), GkVector3d(3, 3, 3), GkVector3d(1, 3, 3)};
    // The second list stays empty and only fills the constructor's place for another profile.
    GkTA<GkCurve*> curves(ctx), second(ctx);
    for (int i = 0; i < 4; ++i) {
        GkLine* line = nullptr;
        EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % 4], line));
        curves.Add(line);
    }
    GkTA<GkBrep*> tools(ctx);
    GkAxis2Placement placement;
    // With no tools given, the profile does the cutting. The argument after the sweep type is 1
    // here, where a face is flagged, and 0 in the solid tool job, where none is.
    GkFeatureShapeSet* job = new (ctx) GkFeatureShapeSet(curves, tools, placement, GK_SHAPE_SWEEP_STRAIGHT, 1, 0, 0,
                                                         GK_TRIM_KEEP_INSIDE, 0.0, 0.0, 0.0, 0.0, GK_FILL_NONE, 0.0,
                                                         0.0, second, 0, 0);
    // TrimOffsetFill leaves the job with its caller, so the test frees it.
    std::unique_ptr<GkFeatureShapeSet> owned(job);
    GkEdgeEdgeBlend blend;
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, executive.TrimOffsetFill(job, blend, result));
    std::unique_ptr<GkBrep> resultOwned(result);
    // The bottom and the sides stay; of the top only the enclosed square.
    ExpectSlab(result, {"flagged", 0.0, 1.0, 6});
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, result->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 1e-4,
                                              0.0, 0.0));
    // Bottom 4 x 4 = 16, four sides of 4 x 1 = 16 and the enclosed 2 x 2 square = 4, together 36.
    // Had the flag been ignored, the sides would be gone and the bottom cut down as well.
    EXPECT_NEAR(16.0 + 4 * 4.0 + 4.0, area, 1e-6);
}

// A sheet [0, 4] x [0, 4] cut by profiles seen along z.
TEST_F(FeatureTrimming, SheetCutByProfiles)
{
    struct Case {
        char const* name;
        bool open;
        GkTrimmingType type;
        unsigned long faces;
        // Both halves left by the open line have one face and area 2 * 4 = 8, so only the x range
        // tells them apart. Inside is the part at x > 2, to the right of the line as it runs
        // toward +y. For the square, inside is the enclosed 2 x 2 = 4, and keeping both adds the
        // remaining 12.
        double area, lowX, highX;
    } const cases[] = {
        {"open line, inside kept", true, GK_TRIM_KEEP_INSIDE, 1, 8.0, 2.0, 4.0},
        {"open line, outside kept", true, GK_TRIM_KEEP_OUTSIDE, 1, 8.0, 0.0, 2.0},
        {"open line, both kept", true, GK_TRIM_KEEP_BOTH, 2, 16.0, 0.0, 4.0},
        {"square, both kept", false, GK_TRIM_KEEP_BOTH, 2, 16.0, 0.0, 4.0},
        {"square, inside kept", false, GK_TRIM_KEEP_INSIDE, 1, 4.0, 1.0, 3.0},
    };
    for (Case const& c : cases) {
        GkBrep* sheet = GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 4, 4, GkAxis2Placement());
        ASSERT_NE(nullptr, sheet);
        GkFeatureExecutive executive(ctx, sheet, 0);
        std::vector<GkVector3d> points;
        // The line runs from y = -1 to y = 5, past both edges of the sheet, so that it divides it
        // completely.
        if (c.open)
            points = {GkVector3d(2, -1, 1), GkVector3d(2, 5, 1)};
        else
            points = {GkVector3d(1, 1, 1), GkVector3d(3, 1, 1), GkVector3d(3, 3, 1), GkVector3d(1, 3, 1),
                      GkVector3d(1, 1, 1)};
        GkTA<GkCurve*> curves(ctx);
        // One segment for each neighbouring pair: 2 points give one line, 5 give four. The square
        // closes because its first point is repeated at the end, not by wrapping the index.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            GkLine* line = nullptr;
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, points[i], points[i + 1], line));
            curves.Add(line);
        }
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.TrimWithCurves(curves, c.type, result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        ASSERT_NE(nullptr, result) << c.name;
        EXPECT_EQ(1000, result->ValidatePointers()) << c.name;
        EXPECT_EQ(0, result->GetEditInProgress()) << c.name;
        EXPECT_EQ(c.faces, CountsOf(*result).faces) << c.name;
        double area = 0.0, volume = 0.0;
        GkVector3d centroid;
        // A flat sheet has no volume: the area stands, the centroid does not.
        EXPECT_EQ(1001, result->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                                  1e-4, 0.0, 0.0))
            << c.name;
        // Still checked after the 1001 above, because the area is filled in even when the volume
        // is zero.
        EXPECT_NEAR(c.area, area, 1e-9) << c.name;
        GkExtent3d box;
        EXPECT_EQ(1000, result->CalculateBoundingBox(box, 0));
        EXPECT_NEAR(c.lowX, box.GetMin().x, 1e-9) << c.name;
        EXPECT_NEAR(c.highX, box.GetMax().x, 1e-9) << c.name;
    }
}

// A box tool through the block [0, 4] x [0, 4] x [0, 1] over [1, 3] x [1, 3]:
// the inside is what lies in the tool's material. The same tool also united
// from two boxes meeting inside the block, at z = 0.5: the block's faces then
// meet it where its corner edges are joined from two; or at z = 1, where the
// joints lie in the block's top. And the two boxes given apart, meeting in the
// block's top, for the feature to merge: the merge keeps their shared face,
// with the tool's material on both of its sides.
TEST_F(FeatureTrimming, SolidTool)
{
    // How the tool reaches the feature: as one box, as one solid united beforehand, or as two
    // separate boxes.
    enum class Given { Whole, United, Apart };
    struct Case {
        char const* name;
        GkTrimmingType type;
        Given given;
        // The height at which the two boxes meet; unused when the tool is one whole box.
        double split;
        unsigned long faces;
        // The tool cuts a 2 x 2 square from the top and one from the bottom, 2 * 4 = 8 of the
        // block's 48. Removing them leaves 6 faces and 40, keeping them gives 2 faces and 8, and
        // keeping both gives 6 + 2 = 8 faces and 48. The tool's own walls never join the result.
        double area;
    } const cases[] = {
        {"inside removed", GK_TRIM_KEEP_OUTSIDE, Given::Whole, 0.0, 6, 48.0 - 8.0},
        {"inside kept", GK_TRIM_KEEP_INSIDE, Given::Whole, 0.0, 2, 8.0},
        {"both kept", GK_TRIM_KEEP_BOTH, Given::Whole, 0.0, 8, 48.0},
        {"joined, inside removed", GK_TRIM_KEEP_OUTSIDE, Given::United, 0.5, 6, 48.0 - 8.0},
        {"joined, inside kept", GK_TRIM_KEEP_INSIDE, Given::United, 0.5, 2, 8.0},
        {"joined, both kept", GK_TRIM_KEEP_BOTH, Given::United, 0.5, 8, 48.0},
        // Each corner edge of the union is joined from two lines, the joint in
        // the block's top: the edge must run the whole height.
        {"joined at the top, inside removed", GK_TRIM_KEEP_OUTSIDE, Given::United, 1.0, 6, 48.0 - 8.0},
        {"joined at the top, inside kept", GK_TRIM_KEEP_INSIDE, Given::United, 1.0, 2, 8.0},
        {"joined at the top, both kept", GK_TRIM_KEEP_BOTH, Given::United, 1.0, 8, 48.0},
        // The shared face lies in the block's top: the top's part over the
        // tool is on that face, inside the tool's material.
        {"apart at the top, inside removed", GK_TRIM_KEEP_OUTSIDE, Given::Apart, 1.0, 6, 48.0 - 8.0},
        {"apart at the top, inside kept", GK_TRIM_KEEP_INSIDE, Given::Apart, 1.0, 2, 8.0},
        {"apart at the top, both kept", GK_TRIM_KEEP_BOTH, Given::Apart, 1.0, 8, 48.0},
    };
    // A box over [1, 3] x [1, 3] from low to high. It returns a value, so a failed build can only
    // be reported with EXPECT; ASSERT needs a void function.
    auto toolBox = [&](double low, double high) {
        GkBrep* box = new (ctx) GkBrep;
        box->SetTolerance(1e-6);
        GkPrimitiveCreation builder(box->GetInfiniteRegion(), 0);
        GkAxis2Placement at;
        at.Translate(GkVector3d(1, 1, low));
        EXPECT_EQ(1000, builder.CreateBox(2, 2, high - low, at));
        return box;
    };
    for (Case const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 0);
        GkTA<GkBrep*> tools(ctx);
        if (c.given == Given::Whole) {
            // From -1 to 2 the tool passes the block's 0 to 1 at both ends, so neither of its end
            // faces touches the block.
            tools.Add(toolBox(-1.0, 2.0));
        } else if (c.given == Given::United) {
            GkBrep* tool = toolBox(-1.0, c.split);
            GkMerge merge(ctx, tool, toolBox(c.split, 2.0), 1e-6, 0.3490658503988659);
            GkBrep* united = nullptr;
            ASSERT_EQ(1000, merge.ManifoldBoolean(GK_BOOLEAN_UNION, united)) << c.name; // takes the other
            // The union is built in the first operand, so that one pointer stands for the whole
            // tool and is added once.
            ASSERT_EQ(tool, united) << c.name;
            tools.Add(tool);
        } else {
            // Both boxes go in as separate tools; they share the square at the split height, which
            // is the block's top in these cases.
            tools.Add(toolBox(-1.0, c.split));
            tools.Add(toolBox(c.split, 2.0));
        }
        // No profile at all: in contrast to the flagged-face job, the solids alone do the cutting.
        GkTA<GkCurve*> none(ctx), second(ctx);
        GkAxis2Placement placement;
        std::unique_ptr<GkFeatureShapeSet> job(new (ctx) GkFeatureShapeSet(none, tools, placement,
                                                                           GK_SHAPE_SWEEP_STRAIGHT, 0, 0, 0, c.type,
                                                                           0.0, 0.0, 0.0, 0.0, GK_FILL_NONE, 0.0,
                                                                           0.0, second, 0, 0));
        GkEdgeEdgeBlend blend;
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, executive.TrimOffsetFill(job.get(), blend, result)) << c.name;
        std::unique_ptr<GkBrep> owned(result);
        ASSERT_NE(nullptr, result) << c.name;
        EXPECT_EQ(1000, result->ValidatePointers()) << c.name;
        EXPECT_EQ(0, result->GetEditInProgress()) << c.name;
        // The count has to be the same for all three forms of the tool; a joint that split a face
        // of the block would show up here.
        EXPECT_EQ(c.faces, CountsOf(*result).faces) << c.name;
        double area = 0.0, volume = 0.0;
        GkVector3d centroid;
        EXPECT_EQ(1000, result->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                                  1e-4, 0.0, 0.0))
            << c.name;
        // Area is compared and volume is not, since the trimmed faces need not enclose anything:
        // with the inside kept they are two separate squares.
        EXPECT_NEAR(c.area, area, 1e-9) << c.name;
    }
}

} // namespace
