#ifndef GKLOOP_H
#define GKLOOP_H

// One boundary of a face, used once from each side: its primary loopuse lies
// in the face's upward faceuse, the other is reached through the primary.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep. Nothing further is virtual.

#include "GkTopology.h"

class GkEdge;
class GkFace;
class GkLoopuse;
class GkVertex;
template <class T> class GkTA;

class GkLoop : public GkTopology {
public:
    GkLoop();
    virtual ~GkLoop();

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    GkLoopuse* GetLoopuse() const { return m_pLoopuse; }
    void SetLoopuse(GkLoopuse* primary) { m_pLoopuse = primary; }
    void GetLoopuses(GkLoopuse*& primary, GkLoopuse*& other) const;
    GkFace* GetFace() const;
    void GetEdges(GkTA<GkEdge*>& edges) const;
    void GetVertices(GkTA<GkVertex*>& vertices) const;
    // Exchanges the boundaries of the two loopuses.
    long FlipLoopOrientation();
    int IsOuterLoop() const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    GkLoopuse* m_pLoopuse; // the primary loopuse
};

#endif
