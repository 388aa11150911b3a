// Removing a vertex that only subdivides the edges through it.

#include "GkPoly.h"

#include "gkos_error.h"

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// Takes an edge out of its loop, its radial ring and its vertex's ring and
// deletes it; the edge before it then runs on to its end.
void my_remove_edge(GkPolyEdge* edge, GkPolyBrep* brep)
{
    if (edge->GetOwner())
        edge->GetOwner()->Remove(edge);
    edge->MakeLamina();
    if (edge->GetStartVertex())
        edge->GetStartVertex()->RemovePolyEdge(edge);
    GkPolyEdge::operator delete(edge, brep);
}

} // namespace

long GkPolyBrep::DeleteTopologicalVertex(GkPolyVertex* vertex, GkTA<GkPolyEdge*>& removed)
{
    removed.ReSet();
    if (!vertex) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    vertex->GetStartingPolyEdges(ring);
    if (ring.GetSize() >= 3) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkPolyEdge* e = ring[i];
        if (!e)
            continue;
        GkPolyEdge* r = e->GetRadial();
        GkPolyEdge* p = e->GetCWPolyEdge();
        removed.Add(e);
        my_remove_edge(e, this);
        if (r) {
            GkPolyEdge* after = r->GetCCWPolyEdge();
            for (unsigned long k = i + 1; k < ring.GetSize(); ++k)
                if (ring[k] == after)
                    ring[k] = nullptr;
            if (after && after != r) {
                removed.Add(after);
                my_remove_edge(after, this);
            }
        }
        if (p && r && p != e) {
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            long status = GlueEdges(p, r, 2, collapsed, nullptr);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    long status = DeleteStandalonePolyVertex(vertex);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}
