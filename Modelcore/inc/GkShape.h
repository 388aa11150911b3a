#ifndef GKSHAPE_H
#define GKSHAPE_H

// The set of topology elements a topology solve runs against: B-reps, faces,
// edges and vertices, each once, with the edges and vertices of its faces.

#include "GkObject.h"
#include "GkTArray.h"

class GkBrep;
class GkEdge;
class GkFace;
class GkTree;
class GkVertex;

class GkShape : public GkObject {
public:
    GkShape(GkTA<GkBrep*> const& breps, GkTA<GkFace*> const& faces, GkTA<GkEdge*> const& edges,
            GkTA<GkVertex*> const& vertices);
    virtual ~GkShape();

    virtual long GetType() const { return 16500; }
    virtual int IsKindOf(long id) const { return id == 16500 || GkObject::IsKindOf(id); }
    virtual void Dump() const {}
    virtual void Draw() const {}

    GkTree* GetVertexTree() const { return m_pVertexTree; }
    GkTree* GetCurveTree() const { return m_pCurveTree; }
    GkTree* GetSurfaceTree() const { return m_pSurfaceTree; }
    void GetFaces(GkTA<GkFace*>& faces) const;
    void GetEdges(GkTA<GkEdge*>& edges) const;

    // The elements as the solver's stand-in reads them.
    GkTA<GkVertex*> const& GetVertexList() const { return m_aVertices; }

private:
    GkShape(GkShape const&) = delete;
    GkShape& operator=(GkShape const&) = delete;

    GkTA<GkFace*> m_aFaces;
    GkTA<GkEdge*> m_aEdges;
    GkTA<GkVertex*> m_aVertices;
    GkTree* m_pVertexTree;
    GkTree* m_pCurveTree;
    GkTree* m_pSurfaceTree;
};

#endif
