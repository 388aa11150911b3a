/*
 * Answers questions about a loop of a face through the single loopuse it points to, and reverses
 * the loop's orientation. The opposite side is reached through that loopuse's m_pOtherLoopuse,
 * while edges, vertices and the face come from the loopuse and its faceuse. A loop without a
 * loopuse asserts in the queries and then yields null, 0 or an emptied array.
 */
#include "GkLoop.h"

#include "GkEdgeuse.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkTArray.h"
#include "GkVertexuse.h"

GkLoop::GkLoop() : m_pLoopuse(nullptr) {}

GkLoop::~GkLoop() {}

long GkLoop::GetType() const
{
    return GK_TYPE_LOOP;
}

int GkLoop::IsKindOf(long id) const
{
    return id == GK_TYPE_LOOP || GkTopology::IsKindOf(id);
}

void GkLoop::Dump() const
{
    gkos_WriteBuffer("GkLoop object\n");
}

void GkLoop::GetLoopuses(GkLoopuse*& primary, GkLoopuse*& other) const
{
    primary = m_pLoopuse;
    other = primary ? primary->m_pOtherLoopuse : nullptr;
    GK_ASSERT(primary && other);
}

GkFace* GkLoop::GetFace() const
{
    GK_ASSERT(m_pLoopuse);
    if (!m_pLoopuse)
        return nullptr;
    GkFaceuse* faceuse = m_pLoopuse->GetFaceuse();
    GK_ASSERT(faceuse);
    if (!faceuse)
        return nullptr;
    return faceuse->GetFace();
}

void GkLoop::GetEdges(GkTA<GkEdge*>& edges) const
{
    GK_ASSERT(m_pLoopuse);
    if (!m_pLoopuse) {
        edges.ReSet();
        return;
    }
    m_pLoopuse->GetEdges(edges);
}

void GkLoop::GetVertices(GkTA<GkVertex*>& vertices) const
{
    GK_ASSERT(m_pLoopuse);
    if (!m_pLoopuse) {
        vertices.ReSet();
        return;
    }
    m_pLoopuse->GetVertices(vertices);
}

// Reverses the loop by exchanging what its two loopuses hold; m_pLoopuse itself stays the same.
// Missing partners are reported as 1006 before anything is changed.
long GkLoop::FlipLoopOrientation()
{
    GkLoopuse* primary = m_pLoopuse;
    GkLoopuse* other = primary ? primary->m_pOtherLoopuse : nullptr;
    if (!primary || !other) {
        GK_REPORT(1006);
        return 1006;
    }

    if (primary->IsVertexLoopuse()) {
        GkVertexuse* a = primary->GetVertexuse();
        GkVertexuse* b = other->GetVertexuse();
        if (!a || !b) {
            GK_REPORT(1006);
            return 1006;
        }
        // The link runs both ways, so each vertexuse must also learn its new loopuse, or walking
        // up from the vertex would reach the wrong side.
        primary->SetVertexuse(b);
        other->SetVertexuse(a);
        b->SetUser(GK_TYPE_LOOPUSE, primary);
        a->SetUser(GK_TYPE_LOOPUSE, other);
        return 1000;
    }

    // Both rings are read before either is re-linked: re-linking the first
    // rewrites what the other loopuse holds.
    GkEdgeuse* ringA = primary->GetFirstEdgeuse();
    GkEdgeuse* ringB = other->GetFirstEdgeuse();
    if (!ringA || !ringB) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = other->CollectEdgeuses(ringA);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = primary->CollectEdgeuses(ringB);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

int GkLoop::IsOuterLoop() const
{
    GK_ASSERT(m_pLoopuse);
    if (!m_pLoopuse)
        return 0;
    GkFaceuse* faceuse = m_pLoopuse->GetFaceuse();
    if (!faceuse)
        return 0;
    // The loopuse at the head of its faceuse's list counts as the outer one, so the order of that
    // list carries meaning.
    return faceuse->GetList() == m_pLoopuse ? 1 : 0;
}
