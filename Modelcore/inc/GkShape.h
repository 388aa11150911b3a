#ifndef GKSHAPE_H
#define GKSHAPE_H

// The set of topology elements a topology solve runs against: B-reps, faces,
// edges and vertices, each once, with the edges and vertices of its faces.
// Besides the lists it holds a vertex, a curve and a surface tree laid out as
// those of a B-rep's evaluation cache, so the solver queries a shape as it
// queries a B-rep. The elements are borrowed and must outlive the shape;
// building one starts a new mark generation in their context.

#include "GkObject.h"
#include "GkTArray.h"

#include <cstddef>

class GkBrep;
class GkContext;
class GkEdge;
class GkFace;
class GkTree;
class GkVertex;

class GkShape : public GkObject {
public:
    GkShape(GkTA<GkBrep*> const& breps, GkTA<GkFace*> const& faces, GkTA<GkEdge*> const& edges,
            GkTA<GkVertex*> const& vertices);
    virtual ~GkShape();

    // A shape is made on the stack or in a context; only the allocation forms
    // below tell the constructor that its context field holds a context.
    static void* operator new(size_t size) { return my_MarkFresh(GkObject::operator new(size)); }
    static void* operator new(size_t size, GkContext const& context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void* operator new(size_t size, GkContext const* context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void operator delete(void* block) { GkObject::operator delete(block); }
    static void operator delete(void* block, GkContext const& context) { GkObject::operator delete(block, context); }
    static void operator delete(void* block, GkContext const* context) { GkObject::operator delete(block, context); }

    virtual long GetType() const { return 16500; }
    virtual int IsKindOf(long id) const { return id == 16500 || GkObject::IsKindOf(id); }
    virtual void Dump() const {}
    virtual void Draw() const {}

    GkTree* GetVertexTree() const { return m_pVertexTree; }
    GkTree* GetCurveTree() const { return m_pCurveTree; }
    GkTree* GetSurfaceTree() const { return m_pSurfaceTree; }
    void GetFaces(GkTA<GkFace*>& faces) const;
    void GetEdges(GkTA<GkEdge*>& edges) const;

private:
    GkShape(GkShape const&) = delete;
    GkShape& operator=(GkShape const&) = delete;

    static void* my_MarkFresh(void* block) { return MarkFreshBlock(block); }

    GkTA<GkFace*> m_aFaces;
    GkTA<GkEdge*> m_aEdges;
    GkTA<GkVertex*> m_aVertices;
    GkTree* m_pVertexTree;
    GkTree* m_pCurveTree;
    GkTree* m_pSurfaceTree;
};

#endif
