// An edge split the heap gives out in while the two pieces' curves are cut:
// refused before the edge's own curve changes, the edge stays whole and
// nothing the split made is left behind; refused after, the split is
// finished (the new piece on part of its uncut copy) before the exception
// goes on. The sanitizer build finds anything left behind.

#include "support/GkSolidFixtures.h"
#include "support/GkSweepChecks.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// 1: the heap runs out for the next allocation once this curve is copied
// (the cut of the edge's own curve comes next); 2: once it is cut (the cut
// of the copy comes next).
int s_splitArmedAfter = 0;

class SplitArmingCurve : public GkBSplineCurve {
public:
    explicit SplitArmingCurve(const GkBSplineCurve& other) : GkBSplineCurve(other) {}
    long Copy(const GkContext& context, GkCurve*& copy) const override
    {
        long const status = GkBSplineCurve::Copy(context, copy);
        Arm(1);
        return status;
    }
    long Trim(GkExtent1d& interval) override
    {
        long const status = GkBSplineCurve::Trim(interval);
        Arm(2);
        return status;
    }

private:
    static void Arm(int step)
    {
        if (s_splitArmedAfter == step) {
            s_splitArmedAfter = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

} // namespace

TEST(BrepSplitExhausted, ACutOfThePiecesCurvesTheHeapRefusesLeavesTheEdgeWholeOrSplit)
{
    struct Case {
        char const* name;
        int after;
        unsigned long edges, vertices;
        bool same; // the edge keeps its interval
    };
    Case const cases[] = {
        {"the edge's curve refused", 1, 12, 8, true},
        {"the copy refused", 2, 13, 9, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* brep = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        ASSERT_EQ(12u, edges.GetSize());
        GkEdge* edge = edges[0];
        ASSERT_TRUE(edge->GetCurve() && edge->GetCurve()->IsKindOf(14033));
        GkBSplineCurve* plain = static_cast<GkBSplineCurve*>(edge->GetCurve());
        GkBSplineCurve* arming = new (ctx) SplitArmingCurve(*plain);
        arming->SetOwner(edge);
        edge->SetCurve(arming);
        delete plain;
        GkExtent1d const interval = edge->GetInterval();
        double const t = interval.Evaluate(0.37);

        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        brep->SetEditInProgress(1);
        s_splitArmedAfter = c.after;
        EXPECT_THROW(brep->MakeVertexSplitEdge(edge, t, first, second, vertex), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        brep->SetEditInProgress(0);
        EXPECT_EQ(0, s_splitArmedAfter);
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_EQ(c.edges, gktest::CountsOf(*brep).edges);
        EXPECT_EQ(c.vertices, gktest::CountsOf(*brep).vertices);
        GkExtent1d const now = edge->GetInterval();
        if (c.same) {
            EXPECT_EQ(interval.GetMin(), now.GetMin());
            EXPECT_EQ(interval.GetMax(), now.GetMax());
        } else {
            EXPECT_LT(now.GetLength(), interval.GetLength());
        }
        delete brep;
    }
}
