// Within the kernel: a few curves' chord lengths kept for one build.
#pragma once

#include "GkTArray.h"

class GkCurve;
class GkExtent1d;

// While one lives, ApproximateLength of the curves it was given is worked out
// once: a planar face's build asks it of each closed profile curve when it
// fits the plane and again when it imprints the curve. The curves must live
// and stay unchanged as long as the scope does. Other curves, and lists of
// more than a few curves, are measured as ever. A length whose working-out
// reported anything is not kept: giving it again would not report.
class GkCurveLengthScope {
public:
    explicit GkCurveLengthScope(GkTA<GkCurve*> const& curves);
    ~GkCurveLengthScope();
    GkCurveLengthScope(GkCurveLengthScope const&) = delete;
    GkCurveLengthScope& operator=(GkCurveLengthScope const&) = delete;

    // curve.ApproximateLength(interval, segments), kept in the innermost
    // live scope when the curve is one of its own.
    static double Length(GkCurve const& curve, GkExtent1d const& interval, unsigned long segments);

private:
    static constexpr unsigned long kCurves = 8;
    struct Kept {
        GkCurve const* curve = nullptr;
        int known = 0;
        double lo = 0.0, hi = 0.0;
        unsigned long segments = 0;
        double length = 0.0;
    };
    GkCurveLengthScope* m_pOuter;
    unsigned long m_count = 0;
    Kept m_kept[kCurves];
};
