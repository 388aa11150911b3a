#ifndef BOOLEANCHECKS_H
#define BOOLEANCHECKS_H

// Checks every boolean run answers to: the result is sound, the flags are
// back, and seeded points lie inside or outside as the analytic answer says.

#include "BooleanFixtures.h"

#include "GkContext.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace gktest {

using Inside = std::function<bool(const GkVector3d&)>;
using Clearance = std::function<double(const GkVector3d&)>;

inline double BoxClearance(const GkVector3d& p, const GkVector3d& lo, const GkVector3d& hi)
{
    double d = 1e30;
    for (int k = 0; k < 3; ++k)
        d = std::fmin(d, std::fmin(std::fabs((&p.x)[k] - (&lo.x)[k]), std::fabs((&p.x)[k] - (&hi.x)[k])));
    return d;
}

inline bool InBox(const GkVector3d& p, const GkVector3d& lo, const GkVector3d& hi)
{
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}

// Seeded points of the box [lo, hi] clear of every boundary by 1e-2 are
// inside the result exactly when the analytic test says so.
inline void ExpectPointSet(GkBrep* result, const GkVector3d& lo, const GkVector3d& hi, const Inside& inside,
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

// The volume of a solid bounded by planar faces.
inline double Volume(GkBrep* brep)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                            0.0));
    return volume;
}

// What every run leaves: pointers sound, no operand under edit, no boolean
// flagged.
inline void ExpectSound(const GkContext& ctx, GkBrep* result, const std::string& name)
{
    EXPECT_EQ(1000, result->ValidatePointers()) << name;
    EXPECT_EQ(0, result->GetEditInProgress()) << name;
    EXPECT_EQ(0, ctx.GetDoingBoolean()) << name;
}

// The points of the result of op on the boxes [aLo, aHi] and [bLo, bHi],
// tried over both boxes grown by 0.5.
inline void ExpectBoxPairPointSet(GkBrep* result, int op, const GkVector3d& aLo, const GkVector3d& aHi,
                                  const GkVector3d& bLo, const GkVector3d& bHi, const std::string& name)
{
    const GkVector3d grow(0.5, 0.5, 0.5);
    const GkVector3d lo(std::fmin(aLo.x, bLo.x), std::fmin(aLo.y, bLo.y), std::fmin(aLo.z, bLo.z));
    const GkVector3d hi(std::fmax(aHi.x, bHi.x), std::fmax(aHi.y, bHi.y), std::fmax(aHi.z, bHi.z));
    ExpectPointSet(
        result, lo - grow, hi + grow,
        [&](const GkVector3d& p) {
            const bool inA = InBox(p, aLo, aHi), inB = InBox(p, bLo, bHi);
            return op == 0 ? inA || inB : op == 1 ? inA && inB : inA && !inB;
        },
        [&](const GkVector3d& p) { return std::fmin(BoxClearance(p, aLo, aHi), BoxClearance(p, bLo, bHi)); }, name);
}

} // namespace gktest

#endif
