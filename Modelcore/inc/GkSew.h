#ifndef GKSEW_H
#define GKSEW_H

// The sewing engine: finds vertices and edges of a B-rep that meet within a
// tolerance and glues them. This is a plain engine: vertices closer than the
// tolerance are glued nearest first (an edge joining the two is squeezed
// instead), then lamina edges with the same two vertices whose curves agree
// within the tolerance at a quarter, the middle and three quarters are glued.

#include "GkTopology.h"

class GkBrep;
class GkEdge;
class GkVertex;
template <class T> class GkTA;

// What the engine reports back while it sews; the default does nothing.
class GkSewCallBack {
public:
    GkSewCallBack();
    virtual ~GkSewCallBack();
};

class GkSew {
public:
    // sortRadially is handed to GkBrep::GlueEdgesGeneral (radial placement and
    // the closure test); the second switch has no meaning in this engine.
    GkSew(GkSewCallBack& callBack, double tolerance, int sortRadially, int second);
    ~GkSew();

    // Non-zero lets the sewing go on after one gluing fails (0 after construction).
    void SetContinueOnFailure(int on) { m_bContinueOnFailure = on; }
    int GetContinueOnFailure() const { return m_bContinueOnFailure; }

    // Sews the whole B-rep when both lists are null, else only the given
    // vertices and edges (a null list then stands for none). Outputs: the edge
    // pairs glued, the lamina edges left among the edges examined (0 for a
    // closed result), the largest vertex gap and the largest edge gap closed.
    // Of two vertices the one whose shell holds more faceuses survives, so a
    // shell merge moves the smaller side.
    long DoSewing(GkBrep* brep, GkTA<GkVertex*> const* vertices, GkTA<GkEdge*> const* edges,
                  unsigned long& gluedEdges, unsigned long& laminaEdges, double& vertexGap, double& edgeGap);

private:
    GkSewCallBack& m_rCallBack;
    double m_dTolerance;
    int m_bSortRadially;
    int m_bSecond;
    int m_bContinueOnFailure;
};

#endif
