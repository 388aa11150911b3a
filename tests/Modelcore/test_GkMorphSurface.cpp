/*
 * Checks the settings that the surfacing option objects and GkMorphSurface start with, and how the
 * tool treats its size, its inputs and its sections. Tests that need a context make a local
 * GkContext first, since the tool and the arrays take it in their constructors. The status 1000
 * stands for success.
 */
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkMorphSurface.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

TEST(GkAdvancedSurfacing, DefaultsAndCopy)
{
    GkAdvancedSurfacing options(0.01, 1.0, 0.0, 0.0);
    EXPECT_EQ(6ul, options.maxSubdivisionLevel);
    EXPECT_EQ(1ul, options.blendDegree);
    EXPECT_EQ(15.0, options.angleThreshold);
    EXPECT_EQ(0ul, options.numberRailSteps);
    EXPECT_EQ(0ul, options.numberProfileSteps);
    EXPECT_EQ(0ul, options.railUsage);
    EXPECT_EQ(0ul, options.syncronizeDivisions);
    EXPECT_EQ(0.01, options.tolerance);
    EXPECT_EQ(1.0, options.angleTolerance);

    options.angleThreshold = 30.0;
    options.SetBlendDegree(3);
    GkAdvancedSurfacing copy(options);
    EXPECT_EQ(30.0, copy.angleThreshold);
    EXPECT_EQ(3ul, copy.blendDegree);
}

TEST(GkEdgeEdgeBlend, Defaults)
{
    GkEdgeEdgeBlend blend;
    EXPECT_EQ(1ul, blend.continuity);
    EXPECT_EQ(0.0, blend.tolerance);
    EXPECT_EQ(2.0, blend.angleTolerance);
    EXPECT_EQ(1.0, blend.scale1);
    EXPECT_EQ(1.0, blend.scale2);
    EXPECT_EQ(10.0, blend.startSize);
    EXPECT_EQ(10.0, blend.endSize);
}

TEST(GkMorphSurface, SizeIsAtLeastTheFirstBaseValue)
{
    GkContext ctx{1000, 200, 200, 200};
    // The last constructor argument has the second one, 0.01, as its floor: 0.001 is raised to
    // 0.01, while 0.5 and 0.01 itself are kept.
    struct Case { double size, expected; } const cases[] = {{0.001, 0.01}, {0.5, 0.5}, {0.01, 0.01}};
    for (const Case& c : cases) {
        GkMorphSurface tool(ctx, 0.01, 2, 3, 4, 7, c.size);
        EXPECT_EQ(c.expected, tool.GetSize()) << c.size;
        EXPECT_EQ(0.01, tool.tolerance);
        EXPECT_EQ(2.0, tool.angleTolerance);
        EXPECT_EQ(3.0, tool.tolerance3);
        EXPECT_EQ(4.0, tool.tolerance4);
        EXPECT_EQ(&ctx, tool.GetContext());
        EXPECT_EQ(0ul, tool.GetSections().GetSize());
    }
}

TEST(GkMorphSurface, MoveSurfaceToCurvesChangesNothing)
{
    GkContext ctx{1000, 200, 200, 200};
    GkMorphSurface tool(ctx, 0.01, 1, 0, 0, 0, 0.0);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkVector3d> v1(ctx), v2(ctx);
    GkTA<GkBSplineCurve*> results(ctx);
    // A made-up address serves as a marker. It is compared but not dereferenced here, and finding
    // it unchanged shows that the call did not write to result.
    GkSurface* result = reinterpret_cast<GkSurface*>(0x1234);
    EXPECT_EQ(1000, tool.MoveSurfaceToCurves(nullptr, curves, v1, v2, result, results));
    EXPECT_EQ(reinterpret_cast<GkSurface*>(0x1234), result);
    EXPECT_EQ(0ul, results.GetSize());
}

TEST(GkMorphSurface, OwnsItsSections)
{
    // The sanitizer build reports a leak or a double free if ownership is wrong.
    GkContext ctx{1000, 200, 200, 200};
    auto* tool = new GkMorphSurface(ctx, 0.01, 1, 0, 0, 0, 0.0);
    tool->GetSections().Add(new GkBlendSection());
    tool->GetSections().Add(new GkBlendSection());
    GkAdvancedSurfacing* base = tool;
    // Deleting through the base pointer needs a virtual destructor there, or the derived part that
    // holds the two sections would not be destroyed.
    delete base;
}
