#include "GkShape.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkTree.h"
#include "GkVertex.h"

GkShape::GkShape(GkTA<GkBrep*> const& breps, GkTA<GkFace*> const& faces, GkTA<GkEdge*> const& edges,
                 GkTA<GkVertex*> const& vertices)
    : m_aFaces(0, nullptr, 0), m_aEdges(0, nullptr, 0), m_aVertices(0, nullptr, 0), m_pVertexTree(nullptr),
      m_pCurveTree(nullptr), m_pSurfaceTree(nullptr)
{
    GkContext const* context = GetContext();
    if (context) {
        m_aFaces.SetContext(context);
        m_aEdges.SetContext(context);
        m_aVertices.SetContext(context);
    }
    // Each element once, the faces bringing their edges and vertices.
    GkTA<GkFace*> someFaces(0, nullptr, 0);
    GkTA<GkEdge*> someEdges(0, nullptr, 0);
    GkTA<GkVertex*> someVertices(0, nullptr, 0);
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        if (!breps[i])
            continue;
        breps[i]->GetFaces(someFaces);
        for (unsigned long k = 0; k < someFaces.GetSize(); ++k)
            m_aFaces.AddUnique(someFaces[k]);
        breps[i]->GetEdges(someEdges);
        for (unsigned long k = 0; k < someEdges.GetSize(); ++k)
            m_aEdges.AddUnique(someEdges[k]);
        breps[i]->GetVertices(someVertices);
        for (unsigned long k = 0; k < someVertices.GetSize(); ++k)
            m_aVertices.AddUnique(someVertices[k]);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i])
            continue;
        m_aFaces.AddUnique(faces[i]);
        faces[i]->GetEdges(someEdges);
        for (unsigned long k = 0; k < someEdges.GetSize(); ++k)
            m_aEdges.AddUnique(someEdges[k]);
        faces[i]->GetVertices(someVertices);
        for (unsigned long k = 0; k < someVertices.GetSize(); ++k)
            m_aVertices.AddUnique(someVertices[k]);
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i])
            m_aEdges.AddUnique(edges[i]);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i])
            m_aVertices.AddUnique(vertices[i]);
}

GkShape::~GkShape()
{
    delete m_pVertexTree;
    delete m_pCurveTree;
    delete m_pSurfaceTree;
}

void GkShape::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    faces.Append(m_aFaces);
}

void GkShape::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    edges.Append(m_aEdges);
}
