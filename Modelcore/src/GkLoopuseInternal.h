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

// The elements of a ring in ring order, one per edgeuse (null where the use
// has none), with each element's bit cleared, read in one walk: the second
// pass reads them from here rather than following the links again. A walk
// through the checking accessors reports a use that is not in a loop, has no
// start vertex use or no next use on every pass; such a ring is flagged
// irregular, its reports made once here as on a first pass, and its callers
// walk it live again, so that the reports stay what they were.
class GkLoopuseRing {
public:
    GkLoopuseRing() : m_pData(m_aBuffer), m_ulSize(0), m_ulCapacity(kBuffer), m_bIrregular(false) {}
    ~GkLoopuseRing()
    {
        if (m_pData != m_aBuffer)
            delete[] m_pData;
    }
    GkLoopuseRing(const GkLoopuseRing&) = delete;
    GkLoopuseRing& operator=(const GkLoopuseRing&) = delete;

    // Start vertices (vertices) and edges (edges) of the ring from first;
    // assertLinks reports a missing link as the walk of single lists does.
    void Read(GkEdgeuse* first, bool vertices, bool edges, bool assertLinks)
    {
        m_ulSize = 0;
        m_bIrregular = false;
        GkEdgeuse* e = first;
        for (unsigned long step = 0; step <= kGkLoopuseRingSteps; ++step) {
            if (m_ulSize + 2 > m_ulCapacity)
                Grow();
            if (vertices) {
                GkVertexuse* start = e->GetVertexusePointer();
                if (!start) {
                    m_bIrregular = true;
                    start = e->GetVertexuse();
                }
                GkTopology* v = start ? start->GetOwner() : nullptr;
                if (v)
                    v->ClearFlag(kGkLoopuseListedBit);
                Push(v);
            }
            if (edges) {
                GkTopology* edge = e->GetOwner();
                if (edge)
                    edge->ClearFlag(kGkLoopuseListedBit);
                Push(edge);
            }
            if (e->IsLoopEdgeuse()) {
                e = e->GetCCWEdgeusePointer();
            } else {
                m_bIrregular = true;
                e = e->GetCCWEdgeuse();
            }
            if (!e) {
                // A broken ring: the walks that assert a link report it on each pass.
                m_bIrregular = true;
                if (assertLinks)
                    GK_ASSERT(e);
                break;
            }
            if (e == first)
                break;
        }
    }
    bool IsIrregular() const { return m_bIrregular; }
    unsigned long GetSize() const { return m_ulSize; }
    GkTopology* operator[](unsigned long i) const { return m_pData[i]; }

private:
    static const unsigned long kBuffer = 1024;
    // Room for the two elements of one more step is made before the step.
    void Grow()
    {
        unsigned long const capacity = 2 * m_ulCapacity;
        GkTopology** data = new GkTopology*[capacity];
        for (unsigned long i = 0; i < m_ulSize; ++i)
            data[i] = m_pData[i];
        if (m_pData != m_aBuffer)
            delete[] m_pData;
        m_pData = data;
        m_ulCapacity = capacity;
    }
    void Push(GkTopology* element) { m_pData[m_ulSize++] = element; }
    GkTopology* m_aBuffer[kBuffer];
    GkTopology** m_pData;
    unsigned long m_ulSize;
    unsigned long m_ulCapacity;
    bool m_bIrregular;
};

// Visits each element the ring gives through elementOf once, in ring order
// of first appearance; visit returns false to stop.
template <class Visit>
void gkloopuse_RingOnce(GkEdgeuse* first, GkTopology* (*elementOf)(GkEdgeuse*), Visit visit)
{
    GK_ASSERT(first);
    if (!first)
        return;
    bool const vertices = elementOf == &gkloopuse_StartVertexOf;
    if (vertices || elementOf == &gkloopuse_EdgeOf) {
        GkLoopuseRing ring;
        ring.Read(first, vertices, !vertices, true);
        if (!ring.IsIrregular()) {
            for (unsigned long i = 0; i < ring.GetSize(); ++i) {
                GkTopology* element = ring[i];
                if (element && !element->TestFlag(kGkLoopuseListedBit)) {
                    element->SetFlag(kGkLoopuseListedBit);
                    if (!visit(element))
                        return;
                }
            }
            return;
        }
    }
    for (int pass = vertices || elementOf == &gkloopuse_EdgeOf ? 1 : 0; pass < 2; ++pass) {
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

// gkloopuse_RingOnceBoth over a ring of any length or shape.
template <class Visit>
__attribute__((noinline)) void gkloopuse_RingOnceBothRead(GkEdgeuse* first, Visit& visit)
{
    GkLoopuseRing ring;
    ring.Read(first, true, true, false);
    if (!ring.IsIrregular()) {
        for (unsigned long i = 0; i + 1 < ring.GetSize(); i += 2) {
            GkTopology* v = ring[i];
            GkTopology* edge = ring[i + 1];
            GkVertex* newVertex = nullptr;
            GkEdge* newEdge = nullptr;
            if (v && !v->TestFlag(kGkLoopuseListedBit)) {
                v->SetFlag(kGkLoopuseListedBit);
                newVertex = static_cast<GkVertex*>(v);
            }
            if (edge && !edge->TestFlag(kGkLoopuseListedBit)) {
                edge->SetFlag(kGkLoopuseListedBit);
                newEdge = static_cast<GkEdge*>(edge);
            }
            if ((newVertex || newEdge) && !visit(newVertex, newEdge))
                return;
        }
        return;
    }
    GkEdgeuse* e = first;
    for (unsigned long step = 0; step <= kGkLoopuseRingSteps; ++step) {
        GkVertexuse* start = e->GetVertexuse();
        GkVertex* v = start ? start->GetVertex() : nullptr;
        GkEdge* edge = e->GetEdge();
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
        e = e->GetCCWEdgeuse();
        if (!e || e == first)
            break;
    }
}

// The vertex and edge lists in one walk of the ring: at each edgeuse, its
// start vertex when first met, then its edge when first met (either null
// when met before or missing, both never null together); visit returns
// false to stop.
// Most rings, a hole's few arcs, close within a few steps: such a ring is
// read into a few words here with the links the full read follows, and
// visited as it visits. A ring longer, or with a use the full read flags
// irregular, is read again by it from the start; the bits cleared here it
// clears again, and its reports are all its own.
template <class Visit>
void gkloopuse_RingOnceBoth(GkEdgeuse* first, Visit visit)
{
    if (!first)
        return;
    constexpr unsigned long kShort = 8;
    GkTopology* ring[2 * kShort];
    unsigned long size = 0;
    GkEdgeuse* e = first;
    for (;;) {
        GkVertexuse* start = e->GetVertexusePointer();
        if (!start || !e->IsLoopEdgeuse() || size == 2 * kShort) {
            gkloopuse_RingOnceBothRead(first, visit);
            return;
        }
        GkTopology* v = start->GetOwner();
        if (v)
            v->ClearFlag(kGkLoopuseListedBit);
        GkTopology* edge = e->GetOwner();
        if (edge)
            edge->ClearFlag(kGkLoopuseListedBit);
        ring[size] = v;
        ring[size + 1] = edge;
        size += 2;
        e = e->GetCCWEdgeusePointer();
        if (!e) {
            gkloopuse_RingOnceBothRead(first, visit);
            return;
        }
        if (e == first)
            break;
    }
    for (unsigned long i = 0; i < size; i += 2) {
        GkTopology* v = ring[i];
        GkTopology* edge = ring[i + 1];
        GkVertex* newVertex = nullptr;
        GkEdge* newEdge = nullptr;
        if (v && !v->TestFlag(kGkLoopuseListedBit)) {
            v->SetFlag(kGkLoopuseListedBit);
            newVertex = static_cast<GkVertex*>(v);
        }
        if (edge && !edge->TestFlag(kGkLoopuseListedBit)) {
            edge->SetFlag(kGkLoopuseListedBit);
            newEdge = static_cast<GkEdge*>(edge);
        }
        if ((newVertex || newEdge) && !visit(newVertex, newEdge))
            return;
    }
}

#endif
