#ifndef GK_END_TOUCHES_KNOWN_H
#define GK_END_TOUCHES_KNOWN_H

// While one lives, the solve of an edge against the faces of another B-rep
// (GkTopologyIntersector::IIREdgeBrep, within an EdgeSolve scope, operation
// 0) on this thread takes a face that has a vertex at an end of the edge to
// meet the curve there: the answers for the face within the tolerances of
// that end are left out, and the face is not solved at all when the box its
// own box (grown by the tolerances) shares with the curve's, or for a curve
// of one span with the hull of every piece of it that reaches the face's
// box, lies within a few tolerances of that end. An edge with a vertex at
// an end of the curve, which the hulls of the two curves keep from it
// everywhere else, is not solved either. The solve of the curve against the
// B-rep's vertices finds the vertex.
// The pieces of an offset are built to meet along the edges and vertices
// they share and are merged one after the other: every edge of a piece
// touches the faces round its end vertices that it does not bound, and the
// merge of the pieces already knows every such vertex.
class GkEndTouchesKnown {
public:
    GkEndTouchesKnown();
    ~GkEndTouchesKnown();
    GkEndTouchesKnown(const GkEndTouchesKnown&) = delete;
    GkEndTouchesKnown& operator=(const GkEndTouchesKnown&) = delete;

    // Whether one lives on this thread. The curves the pieces share are then
    // taken to lie on a face where the surface's own net comes within half
    // the tolerance of every point the coincidence check samples
    // (GkSurface::GlobalCurveIntersect), which is what the check would find.
    static int IsLive();

    // Marks the solve of an edge's curve against a B-rep on this thread; the
    // touches are taken as known only within one, while a GkEndTouchesKnown
    // lives. Other curve solves (rays fired for parities among them) count
    // every answer.
    class EdgeSolve {
    public:
        EdgeSolve();
        ~EdgeSolve();
        EdgeSolve(const EdgeSolve&) = delete;
        EdgeSolve& operator=(const EdgeSolve&) = delete;

    private:
        int m_bOn;
    };
};

#endif
