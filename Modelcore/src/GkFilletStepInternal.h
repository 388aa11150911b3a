#ifndef GKFILLETSTEPINTERNAL_H
#define GKFILLETSTEPINTERNAL_H

// How a spine step meets the sides of the two parameter domains. The step
// solve and the intersector that marches it both need to know where a step
// is cut: the intersector, to see that a shorter retry lands on the very
// boundary point the last try landed on, and so reuses it instead of solving
// it again. Both go through these functions, so both get the same bits.

#include "GkExtent2d.h"
#include "GkVector2d.h"

#include "gkos_math.h"

namespace gkfillet_step {

// The step length r that keeps uv0 + r d0 in domain0 and uv1 + r d1 in
// domain1 (at most |step|); clipped is 1 when that shortens the step, side
// the domain that cut it last.
inline double Clip(const GkVector2d& uv0, const GkVector2d& d0, const GkVector2d& uv1, const GkVector2d& d1,
                   const GkExtent2d& domain0, const GkExtent2d& domain1, double step, int& clipped,
                   unsigned long& side)
{
    double r = step;
    clipped = 0;
    side = 0;
    double const r0 = domain0.ClipLine2d(uv0, d0, r);
    if (gkos_Fabs(r0) < gkos_Fabs(r) - 1e-12 * gkos_Fabs(r)) {
        r = r0;
        clipped = 1;
    }
    double const r1 = domain1.ClipLine2d(uv1, d1, r);
    if (gkos_Fabs(r1) < gkos_Fabs(r) - 1e-12 * gkos_Fabs(r)) {
        r = r1;
        clipped = 1;
        side = 1;
    }
    return r;
}

// The UV points a step of length r predicts, each clamped into its domain.
inline void Land(const GkVector2d& uv0, const GkVector2d& d0, const GkVector2d& uv1, const GkVector2d& d1,
                 const GkExtent2d& domain0, const GkExtent2d& domain1, double r, GkVector2d* q)
{
    q[0] = uv0 + r * d0;
    q[1] = uv1 + r * d1;
    const GkExtent2d* const domains[2] = {&domain0, &domain1};
    for (int i = 0; i < 2; ++i) {
        GkVector2d const lo = domains[i]->GetMin();
        GkVector2d const hi = domains[i]->GetMax();
        q[i].x = q[i].x < lo.x ? lo.x : (q[i].x > hi.x ? hi.x : q[i].x);
        q[i].y = q[i].y < lo.y ? lo.y : (q[i].y > hi.y ? hi.y : q[i].y);
    }
}

// A step that ended on a domain side: its length scaled by the distance
// travelled on side 0 over the distance asked for.
inline double Rescale(const GkVector2d& uv0, const GkVector2d& d0, const GkVector2d& landed, double step)
{
    double const L = (uv0 - landed).Length();
    double N = (step * d0).Length();
    if (N < 1e-12)
        N = 1.0;
    return (L / N) * step;
}

// Set by the step solve: 1 when its last call ended on a domain side with
// the side's iso line met on the other surface (the answer then depends on
// the step only through the side Clip names, the points Land predicts and
// Rescale), 0 otherwise.
inline int& EndedOnSide()
{
    static thread_local int ended = 0;
    return ended;
}

} // namespace gkfillet_step

#endif
