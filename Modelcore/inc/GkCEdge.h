#ifndef GKCEDGE_H
#define GKCEDGE_H

// The composite edge: the one owner of a curve that several edges of one B-rep
// lie on, each over its own interval. It has no edgeuses; its interval is the
// union of the members' and its tolerance the largest. With one member left it
// hands the curve back to that member and has its B-rep delete it.
//
// Virtual slots: those of GkEdge (9 Draw, inherited).

#include "GkEdge.h"

class GkBrep;
template <class T> class GkTA;

class GkCEdge : public GkEdge {
public:
    // Both edges must lie on one curve. The member array lives in the
    // composite's own context; brep is the B-rep that deletes the composite
    // (null: first's B-rep).
    GkCEdge(GkEdge* first, GkEdge* second, GkBrep* brep = nullptr);
    virtual ~GkCEdge();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkBrep* GetBrep() const;

    long AddEdge(GkEdge* edge);
    // The composite may no longer exist when this returns with one member left.
    long RemoveEdge(GkEdge* edge);
    void GetEdges(GkTA<GkEdge*>& edges) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    GkBrep* m_pBrep;          // asked to delete the composite at one member
    GkTA<GkEdge*>* m_pEdges;  // members in joining order; the array is owned
};

#endif
