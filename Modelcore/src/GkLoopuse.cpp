/*
 * Holds one boundary loop of a face, either as a closed ring of edgeuses or as a single vertexuse,
 * and answers queries about it. The content kind says which type the one content pointer has, so
 * the two must change together. CollectEdgeuses stores a ring through the raw links, and the list
 * methods later walk it through the accessors. The edge and vertex lists drop repeats by setting a
 * flag bit on the elements themselves, so even these const methods write to the topology and two
 * such walks must not be interleaved.
 */
#include "GkLoopuse.h"
#include "GkLoopuseInternal.h"

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

namespace {

// The largest ring walked; a ring that has not closed by then is broken.
const unsigned long kMaxRingSteps = kGkLoopuseRingSteps;

} // namespace

GkLoopuse::GkLoopuse()
    : m_pLoop(nullptr), m_pOtherLoopuse(nullptr), m_eOrientation(0), m_lContentKind(0), m_pContent(nullptr)
{
}

// Frees neither the loop, the other loopuse nor the content.
GkLoopuse::~GkLoopuse() {}

long GkLoopuse::GetType() const
{
    return GK_TYPE_LOOPUSE;
}

int GkLoopuse::IsKindOf(long id) const
{
    return id == GK_TYPE_LOOPUSE || GkTopology::IsKindOf(id);
}

void GkLoopuse::Dump() const
{
    gkos_WriteBuffer("GkLoopuse object\n");
}

GkShell* GkLoopuse::GetShell() const
{
    // The cast below is valid only after this kind check; a missing or different owner gives null.
    if (!m_pOwner || !m_pOwner->IsKindOf(GK_TYPE_FACEUSE))
        return nullptr;
    return static_cast<GkFaceuse*>(m_pOwner)->GetShell();
}

GkLoop* GkLoopuse::GetLoop() const
{
    GK_ASSERT(m_pLoop);
    return m_pLoop;
}

GkLoopuse* GkLoopuse::GetOtherLoopuse() const
{
    GK_ASSERT(m_pOtherLoopuse);
    return m_pOtherLoopuse;
}

GkVertexuse* GkLoopuse::GetVertexuse() const
{
    return m_lContentKind == GK_TYPE_VERTEXUSE ? static_cast<GkVertexuse*>(m_pContent) : nullptr;
}

// Returns 1000 once the counterclockwise links lead back to first, 1006 for a null first, which
// changes nothing, and 1001 for a broken ring. Steps run from 0 to 100000, so a ring of 100001
// uses still closes.
long GkLoopuse::CollectEdgeuses(GkEdgeuse* first)
{
    if (!first) {
        GK_REPORT(1006);
        return 1006;
    }
    gktopo_NoteEdit(this);
    m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
    m_pContent = first;
    GkEdgeuse* e = first;
    for (unsigned long step = 0; step <= kMaxRingSteps && e; ++step) {
        e->SetUser(GK_TYPE_LOOPUSE, this);
        // The links are read as stored: the uses ahead do not name their
        // loopuse yet.
        GkEdgeuse* next = e->m_pCCWEdgeuse;
        if (next == first)
            return 1000;
        GK_ASSERT(next && next->m_pCWEdgeuse == e);
        GK_ASSERT(e->m_pCWEdgeuse && e->m_pCWEdgeuse->m_pCCWEdgeuse == e);
        e = next;
    }
    // Reached on a null link or too many steps; the content and the users set so far stay in
    // place.
    GK_REPORT(1001);
    return 1001;
}

// A missing link ends the walk with the uses gathered so far; only an overlong ring reports 1001.
void GkLoopuse::GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const
{
    edgeuses.ReSet();
    GkEdgeuse* first = GetFirstEdgeuse();
    if (!first)
        return;
    GkEdgeuse* e = first;
    for (unsigned long step = 0; step <= kMaxRingSteps; ++step) {
        edgeuses.Add(e);
        e = e->GetCCWEdgeuse();
        GK_ASSERT(e);
        if (!e || e == first)
            return;
    }
    GK_REPORT(1001);
}

void GkLoopuse::GetVertexuses(GkTA<GkVertexuse*>& vertexuses) const
{
    vertexuses.ReSet();
    if (IsVertexLoopuse()) {
        if (m_pContent)
            vertexuses.Add(static_cast<GkVertexuse*>(m_pContent));
        return;
    }
    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> ring(64, buffer, 0);
    GetEdgeuses(ring);
    // One entry per edgeuse in ring order, with repeats and nulls kept.
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        vertexuses.Add(ring[i]->GetVertexuse());
}

namespace {

// Each element of the ring once, in ring order of first appearance.
template <class T>
void my_collect_once(GkEdgeuse* first, GkTopology* (*elementOf)(GkEdgeuse*), GkTA<T*>& out)
{
    out.ReSet();
    // The cast holds only if elementOf yields T objects, as both callers ensure.
    gkloopuse_RingOnce(first, elementOf, [&](GkTopology* element) {
        out.Add(static_cast<T*>(element));
        return true;
    });
}

} // namespace

void GkLoopuse::GetEdges(GkTA<GkEdge*>& edges) const
{
    if (IsVertexLoopuse()) {
        edges.ReSet();
        return;
    }
    // Edges met as A, B, A, C are listed as A, B, C.
    my_collect_once(GetFirstEdgeuse(), &gkloopuse_EdgeOf, edges);
}

void GkLoopuse::GetVertices(GkTA<GkVertex*>& vertices) const
{
    if (IsVertexLoopuse()) {
        vertices.ReSet();
        GkVertexuse* use = GetVertexuse();
        if (use && use->GetVertex())
            vertices.Add(use->GetVertex());
        return;
    }
    my_collect_once(GetFirstEdgeuse(), &gkloopuse_StartVertexOf, vertices);
}

// An empty ring returns 1000 with box untouched; a failure midway leaves box covering only the
// earlier curves.
long GkLoopuse::CalculateUVBoundingBox(GkExtent2d& box) const
{
    if (IsVertexLoopuse())
        return 1001;
    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> ring(64, buffer, 0);
    GetEdgeuses(ring);
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkBSplineCurve* curve = ring[i]->GetUVTrimCurve();
        if (!curve)
            return 1001;
        GkExtent3d box3;
        long status = curve->CalculateBoundingBox(curve->GetNaturalInterval(), &box3, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkExtent2d box2(box3);
        // The first curve replaces box, so the caller's old extent never enters the union.
        if (i == 0)
            box = box2;
        else
            box.Union(box2, box);
    }
    return 1000;
}

void GkLoopuse::Draw() const
{
    if (IsVertexLoopuse()) {
        GkVertexuse* use = GetVertexuse();
        if (use && use->GetVertex())
            use->GetVertex()->Draw();
        return;
    }
    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> ring(64, buffer, 0);
    GetEdgeuses(ring);
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        ring[i]->Draw();
}
