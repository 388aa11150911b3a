#ifndef GKBSPLINECURVERECOGNIZEINTERNAL_H
#define GKBSPLINECURVERECOGNIZEINTERNAL_H

#include "GkAxis2Placement.h"

class GkBSplineCurve;
class GkCurve;
class GkVector3d;

// While one lives on a thread, the arc test GkBSplineCurve::IsArc (the form
// without the degeneracy answer) makes of a plain B-spline is kept, and
// answered again for a curve whose degree, knots, control points and
// weights, and the number of samples and tolerance asked for, are the same
// to the bit: the test reads nothing else. A test that reported anything on
// the way is not kept, nor a failing one that wrote part of its answer. The
// rays a merge fires through its faces' parameter boxes are such curves,
// many of them fired again and again from the same points over the same
// boxes, and an offset tests the same rims and sections for arcs edge after
// edge and vertex after vertex; scopes nest. The tests kept end with the
// outermost scope: an operation answers from what it tested itself, never
// from what an earlier one left behind.
class gkbsc_ArcScope {
public:
    gkbsc_ArcScope();
    ~gkbsc_ArcScope();
    gkbsc_ArcScope(const gkbsc_ArcScope&) = delete;
    gkbsc_ArcScope& operator=(const gkbsc_ArcScope&) = delete;

private:
    bool m_bOwner;
};

// The outermost scope live on the thread, told apart from every earlier one
// on it by a number that is never 0; 0 when none is live. What is kept for
// one scope is for it alone.
unsigned long gkbsc_ArcScopeNumber();

// curve.IsArc(samples, tolerance, ..., nullptr), answered from the live scope
// when the same test was made there.
int gkbsc_IsArcKept(const GkBSplineCurve& curve, unsigned long samples, double tolerance, GkAxis2Placement& arc,
                    double& radius, double& start, double& end);

// Whether the last arc test made on this thread wrote any of its answer
// (the placement, radius and angles).
int gkbsc_ArcAnswerWritten();

// What an arc test of a curve (not a line) that went through all its samples
// and found the arc read at the tolerance: the largest of the samples'
// deviations from the fitted circle and its plane (minus infinity when every
// one was NaN, which no tolerance fails), and the answer it wrote. Past the
// degeneracy test the test reads the tolerance only against those
// deviations: a test of the same record and samples at another tolerance
// that is not degenerate fits the same circle and meets the same
// deviations, finding the arc with this answer when none exceeds its
// tolerance and failing at a sample, before writing anything, otherwise.
struct gkbsc_ArcSamples {
    const GkBSplineCurve* curve = nullptr;
    double worst = 0.0;
    GkAxis2Placement placement;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
};

// Has the next arc test made on this thread tell what it found at its
// samples in found (its curve left null unless the test went through all of
// them and found the arc); null for none. Only that next test tells.
void gkbsc_WantArcSamples(gkbsc_ArcSamples* found);

// Has the next arc test made on this thread take its samples as passed,
// reading only its last, where the record of a plain quadratic B-spline
// shows every point of the curve within the tolerance of the circle its
// first three samples fit: the test then answers as it would, but for the
// radius, which is that circle's. Only that next test takes it, and only a
// caller that reads no radius asks.
void gkbsc_WantArcUnsampled(int unsampled);

// curve.IsLine(samples, tolerance, point, vector), answered from the curve's
// two ends where it is a plain B-spline of one linear span (polynomial, or
// rational with equal weights) and the tolerance is at least floor times the
// size of its coordinates.
int gkbsc_IsLineFromEnds(const GkCurve& curve, unsigned long samples, double tolerance, double floor,
                         GkVector3d& point, GkVector3d& vector);

#endif
