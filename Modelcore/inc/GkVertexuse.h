#ifndef GKVERTEXUSE_H
#define GKVERTEXUSE_H

// One use of a vertex: the start of an edgeuse (user kind 16005), the single
// point of a vertex loopuse (16004) or the content of a vertex shell (16013).
// The vertex owns it; the user only refers to it.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep. Nothing further is virtual.

#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVector2d.h"

#include <cstdint>

class GkEdgeuse;
class GkFaceuse;
class GkLoopuse;
class GkShell;
class GkVertex;

class GkVertexuse : public GkTopology {
public:
    GkVertexuse();
    virtual ~GkVertexuse();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkShell* GetShell() const;

    GkVertex* GetVertex() const { return static_cast<GkVertex*>(GetOwner()); }
    int IsEdgeVertexuse() const { return m_lUserKind == 16005 ? 1 : 0; }
    int IsLoopVertexuse() const { return m_lUserKind == 16004 ? 1 : 0; }
    int IsShellVertexuse() const { return m_lUserKind == 16013 ? 1 : 0; }
    GkEdgeuse* GetEdgeuse() const;
    GkLoopuse* GetLoopuse() const;
    GkFaceuse* GetFaceuse() const;
    int IsStrutVertexuse() const;
    // The parameter point of the vertex on the surface of the face this use
    // lies in; uv is written only on success.
    long ComputeUVPoint(GkVector2d& uv) const;

    // What the builders link (16005 edgeuse, 16004 vertex loopuse, 16013 shell).
    unsigned long GetUserKind() const { return m_lUserKind; }
    void* GetUser() const { return m_pUser; }
    void SetUser(unsigned long kind, void* user)
    {
        m_lUserKind = (int32_t)kind;
        m_pUser = user;
    }

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkLoop;
    friend class GkLoopuse;
    friend class GkShell;

    int32_t m_lUserKind;
    void* m_pUser;
};

// GkVertex readers of its vertexuse list, here where both classes are complete.
inline GkVertexuse* GkVertex::GetPrimaryVertexuse() const
{
    GK_ASSERT(GetList() != nullptr);
    return static_cast<GkVertexuse*>(GetList());
}

inline int GkVertex::IsShellVertex() const
{
    GkVertexuse* primary = GetPrimaryVertexuse();
    return (primary && primary->IsShellVertexuse()) ? 1 : 0;
}

#endif
