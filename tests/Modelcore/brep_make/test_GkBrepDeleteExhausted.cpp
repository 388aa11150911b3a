// A B-rep deleted while the heap is exhausted: its destructor may not throw,
// so it must go whole without the lists it reads its elements into. Each case
// fails the first n allocations of the deletion (every one for n < 0); the
// process must go on, and the sanitizer build finds anything left behind.

#include "support/GkSolidFixtures.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkMerge.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

long s_refused = 0;
void CountRefusal(unsigned long) { ++s_refused; }

GkBrep* TurnedSquare(GkContext& ctx)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-6);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkVector3d const corners[4] = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}};
    GkTA<GkCurve*> curves(ctx);
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve* side = nullptr;
        GkBSplineCurve::CreateLineSegment(ctx, 3, corners[i], corners[(i + 1) % 4], side, 0);
        curves.Add(side);
    }
    EXPECT_EQ(1000, builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 90.0, 1, 1));
    return brep;
}

// A box joined with a cylinder through it: faces and edges split into
// composites, which go apart from their members.
GkBrep* BoxAndCylinder(GkContext& ctx)
{
    GkBrep* box = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* cylinder = gktest::cylinder(ctx, GkVector3d(0.2, 0.1, -2), 0.5, 4.0);
    GkBrep* result = nullptr;
    GkMerge engine(ctx, box, cylinder, 1e-6, 0.3490658503988659);
    EXPECT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    EXPECT_EQ(box, result);
    return box;
}

} // namespace

TEST(BrepDeleteExhausted, ABrepDeletedOnAnExhaustedHeapGoesWhole)
{
    struct Case {
        char const* name;
        std::function<GkBrep*(GkContext&)> make;
    };
    Case const cases[] = {
        {"box", [](GkContext& ctx) { return gktest::box(ctx, GkVector3d(0, 0, 0), 2.0); }},
        {"turned square", TurnedSquare},
        {"box and cylinder", BoxAndCylinder},
    };
    gkos_SetMemoryErrorCallback(CountRefusal);
    for (Case const& c : cases) {
        for (long failures : {1L, 2L, 3L, 4L, 5L, 6L, 7L, -1L}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(failures);
            GkContext ctx{1000, 200, 200, 200};
            GkBrep* brep = c.make(ctx);
            ASSERT_NE(nullptr, brep);
            ASSERT_EQ(1000, brep->ValidatePointers());
            s_refused = 0;
            gkos_SetAllocationFailures(failures);
            delete brep;
            gkos_SetAllocationFailures(0);
            // The deletion met the exhaustion and went on past it.
            EXPECT_GT(s_refused, 0);
        }
    }
    gkos_SetMemoryErrorCallback(nullptr);
}
