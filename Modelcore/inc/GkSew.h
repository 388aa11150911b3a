#ifndef GKSEW_H
#define GKSEW_H

// The sewing engine: finds edges and vertices of a B-rep that meet within a
// tolerance and glues them. Only the interface exists so far; sewing answers
// 1001 until the engine is built.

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
    GkSew(GkSewCallBack& callBack, double tolerance, int sortRadially, int second);
    ~GkSew();

    // Non-zero lets the sewing go on after one gluing fails (0 after construction).
    void SetContinueOnFailure(int on) { m_bContinueOnFailure = on; }
    int GetContinueOnFailure() const { return m_bContinueOnFailure; }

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
