#ifndef POLYCLOSEDMESH_H
#define POLYCLOSEDMESH_H

// Closed meshes for the polygon booleans and solvers: the loop protocol
// leaves neighbouring faces on shared vertices with lamina edges; here the
// opposite edge pairs are joined into radial rings.

#include "GkPoly.h"

inline void GlueNeighbourEdges(GkPolyBrep* brep)
{
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (unsigned long j = i + 1; j < edges.GetSize(); ++j)
            if (edges[i]->IsLamina() && edges[j]->IsLamina() &&
                edges[i]->GetStartVertex() == edges[j]->GetEndVertex() &&
                edges[j]->GetStartVertex() == edges[i]->GetEndVertex())
                brep->GlueSimple(edges[i], edges[j]);
}

#endif
