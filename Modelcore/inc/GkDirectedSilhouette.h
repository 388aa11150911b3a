#ifndef GKDIRECTEDSILHOUETTE_H
#define GKDIRECTEDSILHOUETTE_H

// The envelope of a set of curves seen along a projection direction V toward
// an envelope direction H: for every position across the view (along
// A = H x V), the piece of curve lowest along H. The curves are cut into spans
// that are monotonic across the view and do not cross in the projection, a
// sweep across the view keeps the frontmost span between events, and the
// frontmost pieces come out as trimmed copies of the curves.

#include "GkExtent1d.h"
#include "GkMemBlockMgr.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkContext;
class GkDirectedSilhouette;

// One monotonic piece of one curve; lives in the silhouette's allocator.
class GkDSSpan {
public:
    long Init(GkDirectedSilhouette* silhouette, const GkBSplineCurve* curve, const GkExtent1d& interval);
    long EvaluateProjection(double t, GkVector2d& projection) const;
    long CurveParameterToLeftRight(double t, double& lr) const;
    long LeftRightToCurveParameter(double lr, double& t) const;
    // The left-right maximum for which nonzero, else the minimum.
    double GetLRParameter(int which) const { return which ? m_lrInterval.GetMax() : m_lrInterval.GetMin(); }

    GkDirectedSilhouette* m_pSilhouette;
    const GkBSplineCurve* m_pCurve;
    GkExtent1d m_curveInterval;
    GkExtent1d m_lrInterval;
    long m_bIncreasing;
};

// Inserts x before the first element greater than it.
void InsertDataToSortedArray(GkTA<double>& data, double x);

class GkDirectedSilhouette {
public:
    GkDirectedSilhouette(const GkContext& context, const GkVector3d& V, const GkVector3d& H);
    virtual ~GkDirectedSilhouette();

    long FindVisibleSegments(const GkTA<GkBSplineCurve*>& curves, double tolerance);
    // Appends one new curve per frontmost piece; the caller owns them.
    long ExtractVisibleSegments(GkTA<GkBSplineCurve*>& curves) const;

    long CreateSpans(const GkTA<GkBSplineCurve*>& curves);
    long FindFrontmostSpans();
    long FlushFrontSpan(const GkDSSpan* span, double lrFrom, double lrTo);
    long GetNextStartSpans(GkTA<GkDSSpan*>& spans, double& lr) const;
    long GetNextEndSpans(GkTA<GkDSSpan*>& spans, double& lr) const;
    long InsertSpanIntoList(GkDSSpan* span, int which, GkTA<GkDSSpan*>& list);

    const GkVector3d& GetLeftRightAxis() const { return m_vLeftRightAxis; }
    const GkVector3d& GetEnvelopeDirection() const { return m_vEnvelopeDirection; }

private:
    GkDirectedSilhouette(const GkDirectedSilhouette&) = delete;
    GkDirectedSilhouette& operator=(const GkDirectedSilhouette&) = delete;

    long my_next_spans(const GkTA<GkDSSpan*>& list, int which, GkTA<GkDSSpan*>& spans, double& lr) const;

    const GkContext* m_pContext;
    double m_dTolerance;
    GkVector3d m_vProjectionDirection;
    GkVector3d m_vEnvelopeDirection;
    GkVector3d m_vLeftRightAxis;
    GkMemBlockMgr m_spanAllocator;
    GkTA<GkDSSpan*>* m_pStartSpans;
    GkTA<GkDSSpan*>* m_pEndSpans;
    GkTA<GkDSSpan*>* m_pVisibleSpans;
};

#endif
