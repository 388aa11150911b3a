// The frames kept for the sector tests of both ends of a piece: asked within
// a scope, first and again, with and without a seed, with and without the UV,
// every edgeuse of a holed cube gets exactly the frame it gets alone; a change
// to a use's trim curve within the scope is seen. The chord steps kept in the
// same scope are the steps taken alone, those that leave the interval too.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkEdgeuseFrameInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace gktest;

struct Frame {
    long status = 0;
    GkVector3d P{7, 7, 7}, B{7, 7, 7}, T{7, 7, 7}, N{7, 7, 7};
    GkVector2d uv{7, 7};
};

bool Same(const GkVector3d& a, const GkVector3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const GkVector2d& a, const GkVector2d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The frame as the sector test asked it before frames were kept.
Frame Alone(const GkEdgeuse& use, double t, const GkVector2d* seed, bool withUV)
{
    Frame f;
    GkVector2d* uv = withUV ? &f.uv : nullptr;
    f.status = seed ? gkeu_EvaluateBinormalNear(use, t, *seed, f.P, f.B, &f.T, uv)
                    : use.EvaluateBinormal(t, 0, f.P, f.B, &f.T, &f.N, uv);
    return f;
}

Frame Kept(gkeu_KeptFrames& kept, const GkEdgeuse& use, double t, const GkVector2d* seed, bool withUV)
{
    Frame f;
    f.status = gkeu_EvaluateFrame(kept, use, t, seed, f.P, f.B, &f.T, seed ? nullptr : &f.N, withUV ? &f.uv : nullptr);
    return f;
}

void ExpectSame(const Frame& alone, const Frame& kept, const char* what)
{
    EXPECT_EQ(alone.status, kept.status) << what;
    EXPECT_TRUE(Same(alone.P, kept.P)) << what;
    EXPECT_TRUE(Same(alone.B, kept.B)) << what;
    EXPECT_TRUE(Same(alone.T, kept.T)) << what;
    EXPECT_TRUE(Same(alone.N, kept.N)) << what;
    EXPECT_TRUE(Same(alone.uv, kept.uv)) << what;
}

std::vector<GkEdgeuse*> LoopEdgeuses(GkContext const& ctx, GkBrep& brep)
{
    GkTA<GkEdge*> edges(ctx);
    brep.GetEdges(edges);
    std::vector<GkEdgeuse*> out;
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkTA<GkEdgeuse*> uses(ctx);
        edges[e]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k)
            if (uses[k]->IsLoopEdgeuse())
                out.push_back(uses[k]);
    }
    return out;
}

TEST(EdgeuseFrameKept, KeptFramesAreTheFramesWorkedOutAlone)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.3));
    ASSERT_TRUE(holed);
    std::vector<GkEdgeuse*> const uses = LoopEdgeuses(ctx, *holed);
    ASSERT_EQ(60u, uses.size());
    EXPECT_EQ(nullptr, gkeu_LiveFrames());
    int asked = 0;
    for (double f : {0.0, 0.3, 1.0}) {
        gkeu_FrameScope scope;
        gkeu_KeptFrames* kept = gkeu_LiveFrames();
        ASSERT_NE(nullptr, kept);
        {
            // An inner scope keeps into the outer one.
            gkeu_FrameScope inner;
            EXPECT_EQ(kept, gkeu_LiveFrames());
        }
        EXPECT_EQ(kept, gkeu_LiveFrames());
        for (GkEdgeuse* use : uses) {
            double const t = use->GetEdge()->GetInterval().Evaluate(f);
            Frame const placed = Alone(*use, t, nullptr, true);
            ASSERT_EQ(1000, placed.status);
            // A seed a little off the point, as a step along the edge gives.
            GkVector2d const seed = placed.uv + GkVector2d(1e-7, -1e-7);
            // Without the UV first: a plane works none out, and the UV asked
            // next must not be the one never worked out.
            for (int round = 0; round < 2; ++round)
                for (bool withUV : {false, true}) {
                    ExpectSame(Alone(*use, t, nullptr, withUV), Kept(*kept, *use, t, nullptr, withUV), "unseeded");
                    ExpectSame(Alone(*use, t, &seed, withUV), Kept(*kept, *use, t, &seed, withUV), "seeded");
                    asked += 2;
                }
        }
    }
    EXPECT_EQ(nullptr, gkeu_LiveFrames());
    EXPECT_EQ(3 * 60 * 8, asked);
}

// A use that reads its point from its trim curve, given another curve within
// the scope, is answered from the new curve, as it would be alone.
TEST(EdgeuseFrameKept, ATrimCurveGivenWithinTheScopeIsRead)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.3));
    ASSERT_TRUE(holed);
    int changed = 0;
    for (GkEdgeuse* use : LoopEdgeuses(ctx, *holed)) {
        if (!use->GetUVTrimCurvePointer())
            continue;
        double const t = use->GetEdge()->GetInterval().Evaluate(0.3);
        gkeu_FrameScope scope;
        gkeu_KeptFrames* kept = gkeu_LiveFrames();
        ASSERT_NE(nullptr, kept);
        ExpectSame(Alone(*use, t, nullptr, true), Kept(*kept, *use, t, nullptr, true), "with its trim curve");
        // The same curve run the other way: the point now comes from
        // elsewhere on it.
        GkBSplineCurve* const trim = use->GetUVTrimCurvePointer();
        Frame const before = Alone(*use, t, nullptr, true);
        GkCurve* copy = nullptr;
        ASSERT_EQ(1000, trim->Copy(ctx, copy));
        GkBSplineCurve* const reversed = static_cast<GkBSplineCurve*>(copy);
        GkExtent1d turned;
        ASSERT_EQ(1000, reversed->ReverseParameterization(reversed->GetNaturalInterval(), turned));
        // Half the edge's tolerance leaves it as it was.
        double const tolerance = use->GetEdge()->GetTolerance();
        use->SetUVTrimCurve(reversed, tolerance / 2.0);
        ASSERT_EQ(tolerance, use->GetEdge()->GetTolerance());
        Frame const after = Alone(*use, t, nullptr, true);
        ASSERT_EQ(1000, after.status);
        EXPECT_FALSE(Same(before.uv, after.uv));
        ExpectSame(after, Kept(*kept, *use, t, nullptr, true), "with the reversed curve");
        ++changed;
        break;
    }
    EXPECT_EQ(1, changed);
}

// Every edge curve of a holed cube stepped from its ends and within, both
// ways, by chords short, long and past its end, at two tolerances: asked twice
// within a scope, each answer is the step taken alone, status, the flag of a
// step out of the interval and the end parameter to the bit.
TEST(EdgeuseFrameKept, KeptStepsAreTheStepsTakenAlone)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.3));
    ASSERT_TRUE(holed);
    GkTA<GkEdge*> edges(ctx);
    holed->GetEdges(edges);
    ASSERT_EQ(15u, edges.GetSize());
    int asked = 0, left = 0, failed = 0;
    gkeu_FrameScope scope;
    gkeu_KeptFrames* kept = gkeu_LiveFrames();
    ASSERT_NE(nullptr, kept);
    for (int round = 0; round < 2; ++round)
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            const GkCurve& curve = *edges[e]->GetCurve();
            const GkExtent1d interval = edges[e]->GetInterval();
            for (double f : {0.0, 0.5, 1.0})
                for (GkOrTy direction : {GkOrTy(1), GkOrTy(2)})
                    for (double distance : {0.0, 1.1e-5, 0.05, 100.0})
                        for (double relative : {1e-3, 5e-4}) {
                            double const t = interval.Evaluate(f);
                            int aloneLeft = 7, keptLeft = 7;
                            double aloneEnd = 7.0, keptEnd = 7.0;
                            long const alone =
                                curve.EuclidianStepOff(interval, t, direction, distance, relative, aloneLeft, aloneEnd);
                            long const again = gkeu_StepOff(*kept, curve, interval, t, direction, distance, relative,
                                                            keptLeft, keptEnd);
                            EXPECT_EQ(alone, again) << e << " " << f << " " << distance;
                            EXPECT_EQ(aloneLeft, keptLeft) << e << " " << f << " " << distance;
                            EXPECT_EQ(0, std::memcmp(&aloneEnd, &keptEnd, sizeof aloneEnd))
                                << e << " " << f << " " << distance;
                            ++asked;
                            left += aloneLeft;
                            failed += alone != 1000;
                        }
        }
    EXPECT_EQ(2 * 15 * 3 * 2 * 4 * 2, asked);
    // Steps past an end are among them, as are steps that leave no interval.
    EXPECT_GT(left, 0);
    EXPECT_GT(failed, 0);
}

// Both ends of every use's trim curve, read together, are the ends
// NormalizedEvaluate gives one by one, to the bit, uses run either way:
// with the trim curves there, and with them removed, where the first end
// makes the pair's curve as it would alone.
TEST(EdgeuseFrameKept, UVEndsReadTogetherAreTheEndsReadOneByOne)
{
    GkContext ctx{1000, 200, 200, 200};
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "trim curves removed" : "trim curves there");
        std::unique_ptr<GkBrep> alone(box_minus_cylinder(ctx, 0.3));
        std::unique_ptr<GkBrep> together(box_minus_cylinder(ctx, 0.3));
        ASSERT_TRUE(alone && together);
        if (removed)
            for (GkBrep* brep : {alone.get(), together.get()}) {
                GkTA<GkFace*> faces(ctx);
                brep->GetFaces(faces);
                for (unsigned long i = 0; i < faces.GetSize(); ++i)
                    ASSERT_EQ(1000, faces[i]->RemoveParameterSpaceCurves());
            }
        std::vector<GkEdgeuse*> const one = LoopEdgeuses(ctx, *alone);
        std::vector<GkEdgeuse*> const two = LoopEdgeuses(ctx, *together);
        ASSERT_EQ(60u, one.size());
        ASSERT_EQ(one.size(), two.size());
        int reversed = 0, made = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            made += removed && !two[i]->GetUVTrimCurve();
            GkVector3d s1{7, 7, 7}, e1{7, 7, 7}, s2{8, 8, 8}, e2{8, 8, 8};
            long status = one[i]->NormalizedEvaluate(0.0, 1, s1, nullptr);
            if (status == 1000)
                status = one[i]->NormalizedEvaluate(1.0, 1, e1, nullptr);
            ASSERT_EQ(1000, status);
            EXPECT_EQ(1000, gkeu_NormalizedUVEnds(*two[i], s2, e2));
            EXPECT_TRUE(Same(s1, s2)) << i;
            EXPECT_TRUE(Same(e1, e2)) << i;
            EXPECT_NE(nullptr, two[i]->GetUVTrimCurve());
            reversed += two[i]->GetOrientation() == 2;
        }
        EXPECT_EQ(30, reversed);
        EXPECT_EQ(removed ? 30 : 0, made);
    }
}

} // namespace
