// A union, common or cut of two closed solids bounds a closed solid. Where
// the intersection goes wrong (a torus tube touching a cylinder along a
// meridian circle, a torus cut across its tube by a ball) the faces kept
// can leave edges with a face on one side only: such a result is no solid,
// its volume means nothing, and the run must fail rather than hand it out
// as a success. A run that succeeds hands out a closed solid.
//
// Each case first unites two primitives into the first operand (a closed
// solid, checked), then combines it with the third.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkMerge.h"
#include "GkPrimitiveCreation.h"

#include <gtest/gtest.h>

namespace {
namespace open_boolean_result {

enum Kind { kCylinder, kSphere, kTorus };

struct Primitive {
    Kind kind;
    GkVector3d origin, x, y; // the placement; the axis is x × y
    double a, b;             // cylinder radius, length; sphere radius; torus radii
};

struct OpenCase {
    const char* name;
    Primitive first, second, third;
    GkBooleanOperationType op; // (first ∪ second) op third
};

const OpenCase kCases[] = {
    {"cylinders, then a torus tangent along a meridian: union",
     {kCylinder, {-0.5, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.5, 1},
     {kCylinder, {0.5, 0, 0.5}, {1, 0, 0}, {0, 0, 1}, 1, 2},
     {kTorus, {-0.5, 0, -1}, {0, 1, 0}, {0, 0, 1}, 1, 0.5},
     GK_BOOLEAN_UNION},
    {"torus and cylinder, less a ball",
     {kTorus, {0, 0.5, -0.5}, {0, 1, 0}, {0, 0, 1}, 1.5, 0.5},
     {kCylinder, {0.5, -0.5, -0.5}, {0, 0, 1}, {1, 0, 0}, 1, 2},
     {kSphere, {-0.5, 1, -1}, {0, 0, 1}, {1, 0, 0}, 1.5, 0},
     GK_BOOLEAN_SUBTRACTION},
};

GkBrep* Make(GkContext const& ctx, const Primitive& p)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    GkAxis2Placement placement;
    placement.SetCanonical(p.origin, p.x, p.y);
    GkPrimitiveCreation maker(brep->GetInfiniteRegion(), 0);
    long status = 0;
    switch (p.kind) {
    case kCylinder: status = maker.CreateCone(p.b, p.a, p.a, 0.0, 360.0, placement); break;
    case kSphere: status = maker.CreateSphere(p.a, 0.0, 360.0, placement); break;
    case kTorus: status = maker.CreateTorus(p.a, p.b, 0.0, 360.0, placement); break;
    }
    EXPECT_EQ(1000, status);
    return brep;
}

unsigned long LaminaCount(GkContext const& ctx, const GkBrep* brep)
{
    GkTA<GkEdge*> open(ctx);
    EXPECT_EQ(1000, brep->GetLaminaEdges(open));
    return open.GetSize();
}

TEST(OpenBooleanResult, ClosedOperandsGiveAClosedResultOrFail)
{
    for (const OpenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = Make(ctx, c.first);
        GkBrep* united = nullptr;
        long status = 0;
        {
            GkBrep* b = Make(ctx, c.second);
            GkMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            status = merge.ManifoldBoolean(GK_BOOLEAN_UNION, united);
            if (status != 1000)
                delete b;
        }
        if (status != 1000)
            delete a;
        ASSERT_EQ(1000, status);
        ASSERT_EQ(a, united);
        ASSERT_EQ(0u, LaminaCount(ctx, a));

        GkBrep* tool = Make(ctx, c.third);
        GkBrep* result = nullptr;
        {
            GkMerge merge(ctx, a, tool, 1e-6, 0.3490658503988659);
            status = merge.ManifoldBoolean(c.op, result);
        }
        if (status == 1000) {
            ASSERT_EQ(a, result);
            EXPECT_EQ(0u, LaminaCount(ctx, result));
            EXPECT_EQ(1000, result->ValidatePointers());
        } else {
            // A failed run writes no result and leaves the tool to its owner.
            EXPECT_EQ(nullptr, result);
            delete tool;
        }
        delete a;
    }
}

} // namespace open_boolean_result
} // namespace
