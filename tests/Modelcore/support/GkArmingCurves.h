// UV segments that arm the heap to give out, for the tests of faces made from
// given parameter-space curves when an allocation is refused mid-way.
#ifndef GK_TEST_ARMING_CURVES_H
#define GK_TEST_ARMING_CURVES_H

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "gkos_memory.h"

namespace gktest {

// How many arming segments are alive, and how many reversals are left before
// the heap is armed (0: never).
struct ArmingCounts {
    int alive = 0;
    int reversalsToArm = 0;
};

// A UV segment that counts its copies alive; the reversal a face made against
// its surface's sense asks of every curve before it makes the trim curves
// arms the heap to give out at the next allocation once it reaches the last:
// the face holds the surface then, and edges take the curves.
class ArmingUVCurve : public GkBSplineCurve {
public:
    ArmingUVCurve(GkBSplineCurve const& other, ArmingCounts& counts) : GkBSplineCurve(other), m_counts(counts)
    {
        ++m_counts.alive;
    }
    ~ArmingUVCurve() override { --m_counts.alive; }
    long ReverseParameterization(GkExtent1d const& interval, GkExtent1d& reversed) override
    {
        long const status = GkBSplineCurve::ReverseParameterization(interval, reversed);
        if (m_counts.reversalsToArm && --m_counts.reversalsToArm == 0)
            gkos_SetAllocationFailures(1);
        return status;
    }

private:
    ArmingCounts& m_counts;
};

inline GkBSplineCurve* ArmingUVSegment(GkContext const& ctx, ArmingCounts& counts, double u0, double v0, double u1,
                                       double v1)
{
    GkBSplineCurve* plain = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(u0, v0, 0), GkVector3d(u1, v1, 0), plain, 0);
    GkBSplineCurve* const curve = new (ctx) ArmingUVCurve(*plain, counts);
    delete plain;
    return curve;
}

// One loop of four arming sides round [1, 3] x [1, 2], each along its loop.
inline void AddArmingRectangle(GkContext const& ctx, ArmingCounts& counts, GkTA<unsigned long>& sizes,
                               GkTA<GkBSplineCurve*>& curves, GkTA<GkOrTy>& orientations)
{
    sizes.Add(4);
    double const corners[5][2] = {{1, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        curves.Add(ArmingUVSegment(ctx, counts, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]));
        orientations.Add(1);
    }
}

// The plane the rectangle lies in, its domain [0, 4] x [0, 3].
inline GkSurface* ArmingPlane(GkContext const& ctx)
{
    return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

} // namespace gktest

#endif
