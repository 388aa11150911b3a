#ifndef GKCFACE_H
#define GKCFACE_H

// The composite face: the one owner of a surface that several faces of one
// B-rep share. It has no faceuses; its UV domain is the union of the members'
// and its tolerance the largest. With one member left it hands the surface
// back to that member and has its B-rep delete it.
//
// Virtual slots: those of GkFace (9 GetUpwardLoopuses, 10 GetVertices,
// 11 GetEdges, 12 SetSurface, 13 Draw).

#include "GkFace.h"

class GkBrep;
class GkEdge;
class GkLoopuse;
class GkSurface;
class GkVertex;
template <class T> class GkTA;

class GkCFace : public GkFace {
public:
    GkCFace(GkFace* face1, GkFace* face2);
    virtual ~GkCFace();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkBrep* GetBrep() const;
    virtual void GetUpwardLoopuses(GkTA<GkLoopuse*>& loopuses) const;
    virtual void GetVertices(GkTA<GkVertex*>& vertices) const;
    virtual void GetEdges(GkTA<GkEdge*>& edges) const;
    virtual void SetSurface(GkSurface* surface);

    long AddFace(GkFace* face);
    // The composite may no longer exist when this returns with one member left.
    long RemoveFace(GkFace* face);
    void GetFaces(GkTA<GkFace*>& faces) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    GkTA<GkFace*>* m_pFaces; // members in joining order; the array is owned
};

#endif
