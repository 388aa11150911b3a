#ifndef GKLOOPUSEINTERNAL_H
#define GKLOOPUSEINTERNAL_H

// The ring walks of a loopuse's vertex and edge lists, for callers that read
// a face's elements in the lists' order without making the lists: bit 512 of
// each element marks it as met (cleared over the whole ring first), and a
// ring not closed after 100000 steps is broken.

#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

const unsigned long kGkLoopuseListedBit = 512;
const unsigned long kGkLoopuseRingSteps = 100000;

inline GkTopology* gkloopuse_StartVertexOf(GkEdgeuse* e)
{
    GkVertexuse* start = e->GetVertexuse();
    return start ? start->GetVertex() : nullptr;
}

inline GkTopology* gkloopuse_EdgeOf(GkEdgeuse* e)
{
    return e->GetEdge();
}

// Visits each element the ring gives through elementOf once, in ring order
// of first appearance; visit returns false to stop.
template <class Visit>
void gkloopuse_RingOnce(GkEdgeuse* first, GkTopology* (*elementOf)(GkEdgeuse*), Visit visit)
{
    GK_ASSERT(first);
    if (!first)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        GkEdgeuse* e = first;
        for (unsigned long step = 0; step <= kGkLoopuseRingSteps; ++step) {
            GkTopology* element = elementOf(e);
            if (element) {
                if (pass == 0) {
                    element->ClearFlag(kGkLoopuseListedBit);
                } else if (!element->TestFlag(kGkLoopuseListedBit)) {
                    element->SetFlag(kGkLoopuseListedBit);
                    if (!visit(element))
                        return;
                }
            }
            e = e->GetCCWEdgeuse();
            GK_ASSERT(e);
            if (!e || e == first)
                break;
        }
    }
}

// The vertex and edge lists in one walk of the ring: at each edgeuse, its
// start vertex when first met, then its edge when first met (either null
// when met before or missing, both never null together); visit returns
// false to stop.
template <class Visit>
void gkloopuse_RingOnceBoth(GkEdgeuse* first, Visit visit)
{
    for (int pass = 0; first && pass < 2; ++pass) {
        GkEdgeuse* e = first;
        for (unsigned long step = 0; step <= kGkLoopuseRingSteps; ++step) {
            GkVertexuse* start = e->GetVertexuse();
            GkVertex* v = start ? start->GetVertex() : nullptr;
            GkEdge* edge = e->GetEdge();
            if (pass == 0) {
                if (v)
                    v->ClearFlag(kGkLoopuseListedBit);
                if (edge)
                    edge->ClearFlag(kGkLoopuseListedBit);
            } else {
                GkVertex* newVertex = nullptr;
                GkEdge* newEdge = nullptr;
                if (v && !v->TestFlag(kGkLoopuseListedBit)) {
                    v->SetFlag(kGkLoopuseListedBit);
                    newVertex = v;
                }
                if (edge && !edge->TestFlag(kGkLoopuseListedBit)) {
                    edge->SetFlag(kGkLoopuseListedBit);
                    newEdge = edge;
                }
                if ((newVertex || newEdge) && !visit(newVertex, newEdge))
                    return;
            }
            e = e->GetCCWEdgeuse();
            if (!e || e == first)
                break;
        }
    }
}

#endif
