#ifndef GKCURVETESSSHARE_H
#define GKCURVETESSSHARE_H

// What the tessellations of several stretches of one curve can share. A mesh
// tessellates an edge piece by piece: every piece would read the curve's
// knots and ask whether the curve is degenerate again, and evaluate its
// start where the piece before it ended. A caller that knows the curve does
// not change between its calls keeps a share for it and offers it to the
// tessellations it starts (GkCurveTessShareScope); a tessellation of any
// other curve leaves it alone. Everything kept depends on the curve alone,
// so a tessellation gives the same result with a share as without.

#include "GkVector3d.h"

#include <cstdint>
#include <vector>

class GkCurve;

struct GkCurveTessShare {
    const GkCurve* curve = nullptr;
    int degenerate = -1; // IsDegenerate(1e-12) of the curve, -1 before it is asked
    int memo = -1; // what the tessellations remember of its evaluations, -1 before it is decided
    bool knotsRead = false;
    std::vector<double> knots; // GetKnots of the curve, once read
    bool knotsIncreasing = false; // the knots rise strictly
    // Evaluations (point and first derivative, as the curve gave them) at
    // the ends of the last stretch, each under its parameter's bits.
    unsigned count = 0;
    uint64_t keys[2];
    GkVector3d values[2][2];

    // Forgets everything, to serve `c` from now on.
    void Bind(const GkCurve* c)
    {
        curve = c;
        degenerate = -1;
        memo = -1;
        knotsRead = false;
        knotsIncreasing = false;
        knots.clear();
        count = 0;
    }
};

// Offers a share to the curve tessellations on this thread while in scope
// (null offers none); the offer before it comes back at its end.
class GkCurveTessShareScope {
public:
    explicit GkCurveTessShareScope(GkCurveTessShare* share);
    ~GkCurveTessShareScope();
    GkCurveTessShareScope(const GkCurveTessShareScope&) = delete;
    GkCurveTessShareScope& operator=(const GkCurveTessShareScope&) = delete;
    // The share offered for `curve`, or null.
    static GkCurveTessShare* For(const GkCurve* curve);

private:
    GkCurveTessShare* m_pPrevious;
};

#endif
