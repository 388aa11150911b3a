#ifndef GKFACEUSE_H
#define GKFACEUSE_H

// One side of a face, held by the shell whose part of a region it bounds. Its
// child list holds one loopuse per loop of the face, the outer loop's first.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep. Nothing further is virtual.

#include "GkOwningTopology.h"

class GkEdgeuse;
class GkFace;
class GkLoopuse;
class GkShell;
template <class T> class GkTA;

class GkFaceuse : public GkOwningTopology {
public:
    GkFaceuse();
    virtual ~GkFaceuse();

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5
    virtual GkShell* GetShell() const;   // 7

    GkFace* GetFace() const
    {
        GK_ASSERT(m_pFace);
        return m_pFace;
    }
    GkFaceuse* GetOtherFaceuse() const;
    GkOrTy GetOrientation() const { return m_eOrientation; }

    // What the builders link.
    void SetFace(GkFace* face)
    {
        gktopo_NoteEdit(this);
        m_pFace = face;
    }
    void SetOtherFaceuse(GkFaceuse* other) { m_pOtherFaceuse = other; }
    void SetOrientation(GkOrTy orientation)
    {
        gktopo_NoteEdit(this);
        m_eOrientation = orientation;
    }

    long GetLoopuses(GkTA<GkLoopuse*>& loopuses) const;
    // The rings of all loopuses in list order, each from its first edgeuse.
    void GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const;
    // Appends every faceuse reachable from this one across non-lamina edges.
    long CollectAdjacentFaceuses(GkTA<GkFaceuse*>& faceuses) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkFace;

    GkFace* m_pFace;
    GkFaceuse* m_pOtherFaceuse;
    GkOrTy m_eOrientation; // 1 on the side the surface normal points to
};

#endif
