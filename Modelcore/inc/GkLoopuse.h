#ifndef GKLOOPUSE_H
#define GKLOOPUSE_H

// One use of a loop, owned by a faceuse: a counter-clockwise ring of edgeuses
// (content kind 16005, the content its first edgeuse) or one vertexuse
// (16006). The edgeuses stay in their edges' lists and name the loopuse as
// their user.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep. Nothing further is virtual.

#include "GkFaceuse.h"
#include "GkTopology.h"

#include <cstdint>

class GkEdge;
class GkEdgeuse;
class GkExtent2d;
class GkFaceuse;
class GkLoop;
class GkShell;
class GkVertex;
class GkVertexuse;
template <class T> class GkTA;

class GkLoopuse : public GkTopology {
public:
    GkLoopuse();
    virtual ~GkLoopuse();

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5
    virtual GkShell* GetShell() const;   // 7

    GkLoop* GetLoop() const;
    GkLoopuse* GetOtherLoopuse() const;
    GkFaceuse* GetFaceuse() const { return static_cast<GkFaceuse*>(m_pOwner); }
    GkOrTy GetOrientation() const { return m_eOrientation; }
    void SetOrientation(GkOrTy orientation) { m_eOrientation = orientation; }

    // What the builders link.
    void SetLoop(GkLoop* loop) { m_pLoop = loop; }
    void SetOtherLoopuse(GkLoopuse* other) { m_pOtherLoopuse = other; }
    // Makes the loopuse a vertex loopuse holding the vertexuse.
    void SetVertexuse(GkVertexuse* vertexuse)
    {
        gktopo_NoteEdit(this);
        m_lContentKind = (int32_t)GK_TYPE_VERTEXUSE;
        m_pContent = vertexuse;
    }

    long GetContentKind() const { return m_lContentKind; }
    int IsVertexLoopuse() const { return m_lContentKind == GK_TYPE_VERTEXUSE; }
    GkVertexuse* GetVertexuse() const;
    // The first edgeuse of the ring; null for a vertex loopuse.
    GkEdgeuse* GetFirstEdgeuse() const { return m_lContentKind == GK_TYPE_EDGEUSE ? static_cast<GkEdgeuse*>(m_pContent) : nullptr; }

    // Makes the ring through first this loopuse's boundary.
    long CollectEdgeuses(GkEdgeuse* first);
    void GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const;
    void GetVertexuses(GkTA<GkVertexuse*>& vertexuses) const;
    // Each edge, or each start vertex, of the ring once, in ring order.
    void GetEdges(GkTA<GkEdge*>& edges) const;
    void GetVertices(GkTA<GkVertex*>& vertices) const;
    // The union of the boxes of the ring's UV trim curves.
    long CalculateUVBoundingBox(GkExtent2d& box) const;

    void Draw() const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkFace;
    friend class GkLoop;

    GkLoop* m_pLoop;
    GkLoopuse* m_pOtherLoopuse;
    GkOrTy m_eOrientation;  // 1 outer loop, 2 inner loop (hole or vertex loop)
    int32_t m_lContentKind; // 16005 ring of edgeuses, 16006 one vertexuse, 0 unset
    void* m_pContent;       // the first edgeuse or the vertexuse
};

#endif
