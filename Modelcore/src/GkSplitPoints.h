#ifndef GKSPLITPOINTS_H
#define GKSPLITPOINTS_H

// The points of an edge's curve that a caller of GkBrep::MakeVertexSplitEdge
// has at hand: at the two ends of the edge's interval and at the cut, as the
// curve's EvaluatePoint gave them. An edge cut piece by piece along one
// shared curve reads each of them again at every cut (the cut's point, then
// the ends, one of which is the cut before). A split that finds its own
// curve and its own three parameters, bit for bit, in the offer on its
// thread takes the points from it; any other split evaluates them itself.

#include "GkVector3d.h"

class GkCurve;
class GkEdge;
class GkVertex;

struct GkSplitPoints {
    const GkCurve* curve = nullptr;
    double parameters[3] = {0.0, 0.0, 0.0}; // the interval's start, the cut, the interval's end
    GkVector3d points[3];
    // The edge the offer is for, with its start vertex and the other one as
    // GetStartVertex and GetOtherVertex give them; a split of that edge takes
    // them where the start is not null.
    const GkEdge* edge = nullptr;
    GkVertex* vertices[2] = {nullptr, nullptr};
    // Written by the splits: the pieces of the last one whose faces it told
    // of the edit and found plain, with nothing read since that another
    // telling would undo; the offer's maker sets it to none.
    mutable const GkEdge* toldFacesOf[2] = {nullptr, nullptr};

    // Whether these are the points of curve at exactly these parameters.
    bool Match(const GkCurve* c, double start, double cut, double end) const;
};

// Offers the points to the splits on this thread while in scope (null offers
// none); the offer before it comes back at its end.
class GkSplitPointsScope {
public:
    explicit GkSplitPointsScope(const GkSplitPoints* points);
    ~GkSplitPointsScope();
    GkSplitPointsScope(const GkSplitPointsScope&) = delete;
    GkSplitPointsScope& operator=(const GkSplitPointsScope&) = delete;
    // The points offered, or null.
    static const GkSplitPoints* Offered();

private:
    const GkSplitPoints* m_pPrevious;
};

// Names the edge a split has just made while the B-rep is told of the split
// on this thread: no composite edge can list an edge made a moment before,
// so it joins the composite of its curve without a search of the members for
// it (a curve split at every crossing of a solid has hundreds of them).
class GkFreshSplitEdgeScope {
public:
    explicit GkFreshSplitEdgeScope(const GkEdge* edge);
    ~GkFreshSplitEdgeScope();
    GkFreshSplitEdgeScope(const GkFreshSplitEdgeScope&) = delete;
    GkFreshSplitEdgeScope& operator=(const GkFreshSplitEdgeScope&) = delete;
    // The edge named, or null.
    static const GkEdge* Current();

private:
    const GkEdge* m_pPrevious;
};

#endif
