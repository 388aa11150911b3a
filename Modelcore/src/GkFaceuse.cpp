/*
 * Implements one side of a face as a topology node that reaches its shell through the owner
 * pointer and its edgeuses through its loopuses. The adjacency walk builds on that edgeuse list,
 * crossing from faceuse to faceuse by radial edgeuses.
 */
#include "GkFaceuse.h"

#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkLoopuse.h"
#include "GkShell.h"
#include "GkTArray.h"

GkFaceuse::GkFaceuse() : m_pFace(nullptr), m_pOtherFaceuse(nullptr), m_eOrientation(0) {}

GkFaceuse::~GkFaceuse() {}

long GkFaceuse::GetType() const
{
    return GK_TYPE_FACEUSE;
}

int GkFaceuse::IsKindOf(long id) const
{
    return id == GK_TYPE_FACEUSE || GkOwningTopology::IsKindOf(id);
}

void GkFaceuse::Dump() const
{
    gkos_WriteBuffer("GkFaceuse object\n");
}

GkShell* GkFaceuse::GetShell() const
{
    GK_ASSERT(m_pOwner);
    // The cast is unchecked, so the owner must really be a GkShell.
    return static_cast<GkShell*>(m_pOwner);
}

GkFaceuse* GkFaceuse::GetOtherFaceuse() const
{
    GK_ASSERT(m_pOtherFaceuse);
    return m_pOtherFaceuse;
}

long GkFaceuse::GetLoopuses(GkTA<GkLoopuse*>& loopuses) const
{
    return GetAllAs<GkLoopuse>(loopuses);
}

void GkFaceuse::GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const
{
    // Emptying the output first lets CollectAdjacentFaceuses reuse one array for every faceuse it
    // visits.
    edgeuses.ReSet();
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    GetLoopuses(loopuses);
    GkEdgeuse* ringBuffer[64];
    GkTA<GkEdgeuse*> ring(64, ringBuffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetEdgeuses(ring);
        edgeuses.Append(ring);
    }
}

// Depth-first flood where the output doubles as the visited set: entries already in it on entry
// are neither added nor crossed. With A joined to B and B to C, starting at A yields B, C, never A
// itself.
long GkFaceuse::CollectAdjacentFaceuses(GkTA<GkFaceuse*>& faceuses) const
{
    GkFaceuse* stackBuffer[64];
    GkTA<GkFaceuse*> stack(64, stackBuffer, 0);
    stack.Add(const_cast<GkFaceuse*>(this));
    GkEdgeuse* useBuffer[64];
    GkTA<GkEdgeuse*> uses(64, useBuffer, 0);
    while (stack.GetSize()) {
        GkFaceuse* faceuse = stack.GetLast();
        stack.RemoveLast();
        faceuse->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdge* edge = uses[i]->GetEdge();
            if (!edge || edge->IsLamina())
                continue;
            GkEdgeuse* radial = uses[i]->GetRadial();
            GkFaceuse* next = radial ? radial->GetFaceuse() : nullptr;
            unsigned long at;
            if (!next || next == this || faceuses.FindElement(next, at))
                continue;
            // Recording at push time keeps a faceuse from being stacked twice, so the loop ends.
            stack.Add(next);
            faceuses.Add(next);
        }
    }
    return 1000;
}
