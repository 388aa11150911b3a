#ifndef GKCURVECACHE_H
#define GKCURVECACHE_H

// The evaluation cache of one parameter interval of a curve: a row of Bezier
// spans, each with its own record, its chord length, chord height, turning
// angle and end continuities, and a binary tree of boxes over the spans whose
// inner nodes carry aux spans summarising the runs below them. Solvers prune
// with the tree; curve length and tessellation read the spans.

#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkMemBlockMgr.h"
#include "GkPseudoBox.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "my_nurbs.h"

#include <type_traits>

class GkAxis2Placement;
class GkBSplineCurve;
class GkExtent3d;
class GkCurveCache;
class GkTree;

// A span (an element of the cache's span storage, its Bezier record laid out
// directly behind it) or an aux span (header only). Pool elements are never
// constructed: aux spans arrive zero-filled, all-zero being the empty state;
// a span's header is cleared and its record copied in when it is output.
struct GkBezierSpan {
    long m_lFirstSpan;
    unsigned long m_lLastSpan;
    int m_bBoxValid;
    GkContinuityType m_eStartContinuity;
    GkContinuityType m_eEndContinuity;
    double m_dDist;
    double m_dChordHeightSq;
    double m_dAngle; // degrees
    GkPseudoBox m_sPseudoBox;
    qd_curve m_sBezier; // spans only; its arrays follow in the same element

    qd_curve* GetBezierPtr() { return &m_sBezier; }
    GkPseudoBox* GetPseudoBox();
    void ComputePseudoBox();
    // End points and parameter interval of a span or of the run of an aux span.
    void GetEnds(const GkCurveCache* cache, GkVector3d& start, GkVector3d& end, GkExtent1d& interval) const;
};

static_assert(std::is_trivially_copyable<GkBezierSpan>::value, "spans are copied bytewise");
static_assert(std::is_standard_layout<GkBezierSpan>::value, "spans are laid out in pool elements");

class GkCurveCache : public GkCacheObj {
public:
    GkCurveCache(const GkCurve& curve, const GkExtent1d& interval, int continuities, double chordHeight,
                 double angleTolerance, double maxWidth, unsigned long minSegments, int auxSpans,
                 double maxEdgeLength, double minStepRatio);
    virtual ~GkCurveCache();

    virtual long GetType() const { return 14100; }
    virtual int IsKindOf(long id) const { return id == 14100 || GkObject::IsKindOf(id); }
    virtual void Dump() const;
    virtual void Draw() const {}

    GkTree* GetTree() const
    {
        my_Ready();
        return m_pTree;
    }
    // The box of the whole span tree, its top node's, and 1; 0 without a
    // tree. A cache whose spans are still to be cut may answer without
    // cutting them.
    int GetTreeBox(GkExtent3d& box) const;
    // The continuity codes the cut leaves at the curve's knots, and 1, when
    // the cache has a tree; 0 without one. Like the box, a cache still to be
    // cut may answer without cutting.
    int GetTreeContinuities(GkTA<GkContinuityType>& codes) const;
    GkCurve* GetCurve() const { return const_cast<GkCurve*>(m_pCurve); }
    GkTA<GkContinuityType>* GetContinuitiesArray() const
    {
        my_Ready();
        return m_pContinuities;
    }
    const GkExtent1d& GetInterval() const { return m_sInterval; }
    unsigned long GetSpanCount() const
    {
        my_Ready();
        return m_sSpans.GetNumActiveElements();
    }
    GkBezierSpan* GetAt(unsigned long index) const;
    GkBezierSpan* GetAuxAt(unsigned long index) const;
    GkCurve* GetAnalyticCurve();
    long GetBezierPolygon(unsigned long first, unsigned long last, GkTA<GkVector3d>& points) const;
    long BuildTree();
    long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    long GetMemoryUsed() const;

    // A cache made for one tessellation read back and then dropped: its tree
    // leaves out the boxes and measures that only searches of it would read.
    void SetTessellationOnly() { m_bTessellationOnly = 1; }

    // A cache whose spans are cut only when something first reads them:
    // many searches are answered by the curve's analytic form alone, which
    // needs no spans. A cut that fails leaves the cache without spans or
    // tree, as though it had none.
    void DeferTessellation() { m_bDeferred = 1; }
    // As DeferTessellation, with the chord height the curve's approximate
    // length over the interval (five chords) over the divisor, measured only
    // when the cut or a look-up of a kept cut first needs it.
    void DeferTessellationOfLength(double divisor)
    {
        m_dChordHeight = divisor;
        m_bDeferred = 2;
    }

    // Splitting into spans and reading the tessellation back.
    long Tessellate();
    long GetTessellation(GkTA<double>* parameters, GkTA<GkVector3d>* points) const;
    // Tessellate and GetTessellation in one, for a cache read back once: the
    // same lists, without a tree where the tree would change nothing.
    long TessellateAndRead(GkTA<double>* parameters, GkTA<GkVector3d>* points);
    long OutputSegment(void* record, double dist, double chSq, double angle, GkContinuityType startCode,
                       GkContinuityType endCode);

private:
    GkCurveCache(const GkCurveCache&) = delete;
    GkCurveCache& operator=(const GkCurveCache&) = delete;

    // withTree 1 builds the tree over the spans; 2 leaves it to be built
    // and gives the top box it would have in topBox instead, in an operation
    // keeping the spans cut afresh only with the operation's kept cuts.
    long my_Cut(int withTree, GkExtent3d* topBox = nullptr);
    int my_TreeMergesNothing() const;
    int my_ReadSpanEnds(GkTA<double>* parameters, GkTA<GkVector3d>* points, long& status);
    // Where the pieces taken go instead of the spans, when they do.
    struct PieceSink;
    long my_TessellateRecord(qd_curve* record, unsigned long dimension, int withContinuities,
                             PieceSink* sink = nullptr);
    int my_SpanTest(const GkExtent1d& interval, double dist, double chSq, double angle, double width,
                    int degenerate, int halved) const;
    int my_MergeTest(const GkBezierSpan& aux) const;
    void my_SetSizes(unsigned long degree);
    void my_Ready() const
    {
        if (m_bDeferred)
            my_CutDeferred();
    }
    void my_CutDeferred() const;
    void my_MeasureChord() const;
    int my_KeptTreeBox(GkExtent3d& box) const;
    void my_ForgetCut();
    // What the cache builds lives in its curve's context.
    const GkContext* my_Context() const
    {
        return m_pCurve && m_pCurve->GetContext() ? m_pCurve->GetContext() : GetContext();
    }

    GkTree* m_pTree;
    const GkCurve* m_pCurve;
    int m_bAnalyticTried;
    GkCurve* m_pAnalyticCurve;
    GkExtent1d m_sInterval;
    GkTA<GkContinuityType>* m_pContinuities;
    mutable GkMemBlockMgr m_sSpans;
    mutable GkMemBlockMgr m_sAuxSpans;
    int m_bContinuities;
    int m_bAuxSpans;
    long m_lRecordSize;
    long m_lSpanSize;
    double m_dChordHeight;
    double m_dAngleTolerance;
    double m_dMaxWidth;
    double m_dMaxEdgeLength;
    double m_dMinStepRatio;
    unsigned long m_lMinSegments;
    int m_bTessellationOnly = 0;
    // 0 cut, 1 or 2 to be cut (2: its chord height still to be measured),
    // 3 cut for a box alone: its tree (and its spans, when it holds none)
    // still to be made.
    mutable int m_bDeferred = 0;
};

// The Euclidean point of a record's control point (z 0 for a 2-D point).
GkVector3d gkcache_EuclideanPoint(const qd_cpoint& p);

#endif
