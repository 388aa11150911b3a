// Booleans of solids checked as point sets: after every run the result is
// sound, the operands' flags are back, and seeded points fall inside or
// outside as the analytic answer says.

#include "BooleanFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkContext.h"
#include "GkMerge.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace gktest;

using Inside = std::function<bool(const GkVector3d&)>;
using Clearance = std::function<double(const GkVector3d&)>;

double BoxClearance(const GkVector3d& p, const GkVector3d& lo, const GkVector3d& hi)
{
    double d = 1e30;
    for (int k = 0; k < 3; ++k)
        d = std::fmin(d, std::fmin(std::fabs((&p.x)[k] - (&lo.x)[k]), std::fabs((&p.x)[k] - (&hi.x)[k])));
    return d;
}

bool InBox(const GkVector3d& p, const GkVector3d& lo, const GkVector3d& hi)
{
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}

// Seeded points of the box [lo, hi] clear of every boundary by 1e-2 are
// inside the result exactly when the analytic test says so.
void ExpectPointSet(GkBrep* result, const GkVector3d& lo, const GkVector3d& hi, const Inside& inside,
                    const Clearance& clearance, const std::string& name)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<double> ux(lo.x, hi.x), uy(lo.y, hi.y), uz(lo.z, hi.z);
    GkRegion* outside = result->GetInfiniteRegion();
    for (int tested = 0; tested < 40;) {
        const GkVector3d p(ux(random), uy(random), uz(random));
        if (clearance(p) < 1e-2)
            continue;
        ++tested;
        GkPointClass pc;
        ASSERT_EQ(1000, result->Point3DClassify(p, result->GetTolerance(), 1, pc))
            << name << " " << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass()) << name;
        EXPECT_EQ(inside(p), pc.GetObject() != outside) << name << " " << p.x << " " << p.y << " " << p.z;
    }
}

// What every run leaves: pointers sound, no operand under edit, no boolean
// flagged.
void ExpectSound(const GkContext& ctx, GkBrep* result, const std::string& name)
{
    EXPECT_EQ(1000, result->ValidatePointers()) << name;
    EXPECT_EQ(0, result->GetEditInProgress()) << name;
    EXPECT_EQ(0, ctx.GetDoingBoolean()) << name;
}

double Volume(GkBrep* brep)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                            0.0));
    return volume;
}

// A = [0,1]^3 and B = [3,4] x [0,1]^2 share nothing.
TEST(SolidBooleans, DisjointBoxes)
{
    const GkVector3d aLo(0, 0, 0), aHi(1, 1, 1), bLo(3, 0, 0), bHi(4, 1, 1);
    struct Case {
        GkBooleanOperationType op;
        unsigned long faces;
        double volume;
    } const cases[] = {
        {GK_BOOLEAN_UNION, 12, 2.0},
        {GK_BOOLEAN_INTERSECTION, 0, 0.0},
        {GK_BOOLEAN_SUBTRACTION, 6, 1.0},
    };
    for (const Case& c : cases) {
        const std::string name = "op " + std::to_string(c.op);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, aLo, 1.0);
        GkBrep* b = AxisBox(ctx, bLo, 1.0);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << name;
        }
        ASSERT_EQ(a, result) << name;
        const BrepCounts n = CountOf(ctx, a);
        EXPECT_EQ(c.faces, n.faces) << name;
        EXPECT_EQ(c.faces / 3, (unsigned long)n.Euler()) << name; // 2 per box kept
        if (c.faces)
            EXPECT_NEAR(c.volume, Volume(a), 1e-9) << name;
        ExpectSound(ctx, a, name);
        const Inside inside = [&](const GkVector3d& p) {
            const bool inA = InBox(p, aLo, aHi), inB = InBox(p, bLo, bHi);
            return c.op == GK_BOOLEAN_UNION ? inA || inB : c.op == GK_BOOLEAN_INTERSECTION ? inA && inB : inA && !inB;
        };
        ExpectPointSet(a, GkVector3d(-0.5, -0.5, -0.5), GkVector3d(4.5, 1.5, 1.5), inside,
                       [&](const GkVector3d& p) {
                           return std::fmin(BoxClearance(p, aLo, aHi), BoxClearance(p, bLo, bHi));
                       },
                       name);
        delete a;
    }
}

} // namespace
