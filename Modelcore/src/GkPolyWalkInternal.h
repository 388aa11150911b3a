#ifndef GKPOLYWALKINTERNAL_H
#define GKPOLYWALKINTERNAL_H

// In-place walks of a polygon B-rep's owning lists, for the passes that
// would otherwise list thousands of edges only to read the list once, and
// what the teardown passes do to each edge.

#include "GkExtent3d.h"
#include "GkExtentInternal.h"
#include "GkOwningTopology.h"
#include "GkPoly.h"
#include "GkTArray.h"

// Calls f on every child of an owning list, head first; a list whose links
// do not close is left after its recorded number of children.
template <class F> void gkpoly_WalkList(const GkOwningTopology* list, F&& f)
{
    GkTopology* head = list ? list->GetList() : nullptr;
    GkTopology* e = head;
    unsigned long guard = list ? list->GetSize() : 0;
    while (e && guard--) {
        f(e);
        e = e->GetNext();
        if (e == head)
            break;
    }
}

// Whether an owner's children make a sound ring, the one GetAllAs lists
// without a report: walked from the head along their successors they are
// exactly its count, each one the owner's and its successor's predecessor.
// An empty list is sound.
inline bool gkpoly_SoundRing(const GkOwningTopology* owner)
{
    GkTopology* const head = owner->GetList();
    if (!head)
        return true;
    const unsigned long size = owner->GetSize();
    unsigned long count = 0;
    GkTopology* e = head;
    do {
        GkTopology* const next = e->GetNext();
        if (++count > size || !next || next->GetLast() != e || e->GetOwner() != owner)
            return false;
        e = next;
    } while (e != head);
    return count == size;
}

// A face's edges, loop by loop along their rings, into an array: the first
// N, and how many there are (more than N: the array holds only the first).
template <unsigned long N> unsigned long gkpoly_WalkFaceEdges(const GkOwningTopology* face, GkPolyEdge* (&edges)[N])
{
    unsigned long count = 0;
    gkpoly_WalkList(face, [&edges, &count](GkTopology* loop) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&edges, &count](GkTopology* e) {
            if (count < N)
                edges[count] = static_cast<GkPolyEdge*>(e);
            ++count;
        });
    });
    return count;
}

// Calls f on every edge of the B-rep's shell faces, in the order of
// GkPolyBrep::GetPolyEdges: region, shell, face, loop, then the loop's edges
// along their successor links. f must not change the lists it walks.
template <class F> void gkpoly_ForEachEdge(const GkPolyBrep* brep, F&& f)
{
    gkpoly_WalkList(brep, [&f](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&f](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&f](GkTopology* face) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(face), [&f](GkTopology* loop) {
                    gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                                    [&f](GkTopology* edge) { f(static_cast<GkPolyEdge*>(edge)); });
                });
            });
        });
    });
}

// Adds the lamina edges leaving a vertex to edges, in the order of the ring
// of edges at it, as GkPolyBrep::GetLaminaPolyEdges lists them.
inline void gkpoly_AddLaminaEdgesAt(GkPolyVertex* vertex, GkTA<GkPolyEdge*>& edges)
{
    GkPolyEdge* first = vertex->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    while (e) {
        if (e->IsLamina())
            edges.Add(e);
        e = e->GetNextEdgeAtV();
        if (e == first)
            break;
    }
}

// What the destructor does to an object's attributes, for the elements that
// go without one.
void gkpoly_ReleaseAttributeSlot(GkAObject* object);

// Takes the edge's attributes off it without deleting them (an attribute
// left without users goes as RemoveAttribute lets it); attributes is scratch.
inline void gkpoly_DetachAttributes(GkPolyEdge* edge, GkTA<GkAttribute*>& attributes)
{
    attributes.ReSet();
    edge->GetAttributes(attributes);
    for (unsigned long k = 0; k < attributes.GetSize(); ++k)
        edge->RemoveAttribute(attributes[k], 0);
    // An edge that carried a list keeps it, emptied; the edge goes without
    // its destructor, so the list goes here.
    if (edge->HasAttributeSlot())
        gkpoly_ReleaseAttributeSlot(edge);
}

// Deletes a face that is one loop of the three edges given from the loop's
// first on, which no element outside the face links to any more (the rings
// round them relinked; their own vertex and ring links are not read),
// leaving the model and its memory as clearing those links and then
// deleting the three edges, the loop and the face one by one leaves them.
// A face the B-rep keeps for its caller stays, as the element deletion
// leaves it, without its loop.
void gkpoly_DeleteBareTriangle(GkPolyBrep* brep, GkPolyFace* face, GkPolyEdge* const edges[3]);

#endif
