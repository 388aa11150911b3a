// Within the kernel: a few curves' chord lengths kept for one build.
#pragma once

#include "GkTArray.h"
#include "GkVector3d.h"

class GkCurve;
class GkExtent1d;

// While one lives, ApproximateLength of the curves it was given is worked out
// once: a planar face's build asks it of each closed profile curve when it
// fits the plane and again when it imprints the curve. The curves must live
// and stay unchanged as long as the scope does. Other curves, and lists of
// more than a few curves, are measured as ever. A length whose working-out
// reported anything is not kept: giving it again would not report.
// For a plain B-spline the ten-chord measure's eleven points are kept too:
// the imprint's five-chord measure and closure tests ask for some of them.
class GkCurveLengthScope {
public:
    explicit GkCurveLengthScope(GkTA<GkCurve*> const& curves);
    ~GkCurveLengthScope();
    GkCurveLengthScope(GkCurveLengthScope const&) = delete;
    GkCurveLengthScope& operator=(GkCurveLengthScope const&) = delete;

    // curve.ApproximateLength(interval, segments), kept in the innermost
    // live scope when the curve is one of its own.
    static double Length(GkCurve const& curve, GkExtent1d const& interval, unsigned long segments);

    // curve.ApproximateLength(interval, segments) for 1, 2 or 5 chords, where
    // the innermost live scope holds the ten-chord points of this curve over
    // these very ends; false otherwise.
    static bool FewerChords(GkCurve const& curve, GkExtent1d const& interval, unsigned long segments,
                            double& length);

    // The points GkCurve::IsClosed evaluates (the interval's start, end and
    // middle), where the innermost live scope holds the ten-chord points of
    // this curve over these very ends; false otherwise.
    static bool EndsAndMiddle(GkCurve const& curve, GkExtent1d const& interval, GkVector3d& start,
                              GkVector3d& end, GkVector3d& middle);

private:
    static constexpr unsigned long kCurves = 8;
    static constexpr unsigned long kHeldChords = 10;
    // Only the first m_count are set, each read only as far as its flags say.
    struct Kept {
        GkCurve const* curve;
        int known;
        double lo, hi;
        unsigned long segments;
        double length;
        // The ten-chord points, each evaluated without fault or report.
        int held;
        double heldLo, heldHi;
        GkVector3d points[kHeldChords + 1];
    };
    static Kept* Find(GkCurve const& curve);
    static Kept const* FindHeld(GkCurve const& curve, GkExtent1d const& interval);
    GkCurveLengthScope* m_pOuter;
    unsigned long m_count = 0;
    int m_anyHeld = 0;
    Kept m_kept[kCurves];
};
