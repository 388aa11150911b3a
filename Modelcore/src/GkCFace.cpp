#include "GkCFace.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <algorithm>
#include <utility>
#include <vector>

GkCFace::GkCFace(GkFace* face1, GkFace* face2) : GkFace(), m_pFaces(nullptr)
{
    GK_ASSERT(face1 != nullptr && face2 != nullptr);
    GK_ASSERT(face1 && face2 && face1->GetSurfacePointer() == face2->GetSurfacePointer());
    // The composite was allocated in its B-rep's context: the members live there too.
    const GkContext* context = GetContext();
    m_pFaces = context ? new (*context) GkTA<GkFace*>(*context) : new GkTA<GkFace*>(0, nullptr, 0);
    // A composite that cannot list its members is never made: no destructor
    // of this class runs for it to give the list back.
    try {
        if (face1)
            m_pFaces->Add(face1);
        if (face2 && face2 != face1)
            m_pFaces->Add(face2);
    } catch (...) {
        delete m_pFaces;
        m_pFaces = nullptr;
        throw;
    }
    GkFace* first = face1 ? face1 : face2;
    if (!first)
        return;
    GkSurface* surface = first->GetSurfacePointer();
    GkFace::SetSurface(surface);
    if (surface)
        surface->SetOwner(this);
    GkExtent2d domain = first->GetUVDomain();
    double tolerance = first->GetTolerance();
    if (face1 && face2) {
        domain.Union(face2->GetUVDomain(), domain);
        if (face2->GetTolerance() > tolerance)
            tolerance = face2->GetTolerance();
    }
    SetUVDomain(domain);
    SetTolerance(tolerance);
}

GkCFace::~GkCFace()
{
    // The member faces are not owned; the face part deletes the surface when
    // the composite still owns it.
    delete m_pFaces;
    m_pFaces = nullptr;
}

long GkCFace::GetType() const { return GK_TYPE_CFACE; }

int GkCFace::IsKindOf(long id) const { return id == GK_TYPE_CFACE || GkFace::IsKindOf(id); }

void GkCFace::Dump() const
{
    gkos_WriteBuffer("GkCFace object\n");
    if (m_pFaces)
        m_pFaces->Dump();
}

GkBrep* GkCFace::GetBrep() const
{
    if (!m_pFaces || m_pFaces->GetSize() == 0) {
        GK_REPORT(1001);
        return nullptr;
    }
    return m_pFaces->GetLast()->GetBrep();
}

void GkCFace::GetUpwardLoopuses(GkTA<GkLoopuse*>& loopuses) const
{
    loopuses.ReSet();
    if (!m_pFaces)
        return;
    for (unsigned long i = 0; i < m_pFaces->GetSize(); ++i) {
        GkFaceuse* upward = m_pFaces->GetAt(i)->GetUpwardFaceuse();
        if (!upward)
            continue;
        GkLoopuse* buffer[16];
        GkTA<GkLoopuse*> member(16, buffer, 0);
        upward->GetLoopuses(member);
        loopuses.Append(member);
    }
}

namespace {

// The elements of every member face, each once, in the order of first
// meeting. Members share the edges and vertices between them; a composite
// face over a slab with many holes has thousands, and the classification
// asks for them once per curve, so repeats are found by sorting rather than
// by searching the list for each element.
template <class T, class Face>
void CollectUnique(GkTA<Face*> const& faces, GkTA<T*>& out, void (Face::*get)(GkTA<T*>&) const)
{
    std::vector<T*> all;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        T* buffer[64];
        GkTA<T*> member(64, buffer, 0);
        (faces.GetAt(i)->*get)(member);
        for (unsigned long j = 0; j < member.GetSize(); ++j)
            all.push_back(member[j]);
    }
    std::vector<std::pair<T*, size_t>> order(all.size());
    for (size_t k = 0; k < all.size(); ++k)
        order[k] = {all[k], k};
    std::sort(order.begin(), order.end());
    std::vector<char> first(all.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || order[k].first != order[k - 1].first)
            first[order[k].second] = 1;
    for (size_t k = 0; k < all.size(); ++k)
        if (first[k])
            out.Add(all[k]);
}

} // namespace

void GkCFace::GetVertices(GkTA<GkVertex*>& vertices) const
{
    vertices.ReSet();
    if (m_pFaces)
        CollectUnique(*m_pFaces, vertices, &GkFace::GetVertices);
}

void GkCFace::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    if (m_pFaces)
        CollectUnique(*m_pFaces, edges, &GkFace::GetEdges);
}

void GkCFace::SetSurface(GkSurface* surface)
{
    GkFace::SetSurface(surface);
    if (!m_pFaces)
        return;
    for (unsigned long i = 0; i < m_pFaces->GetSize(); ++i)
        m_pFaces->GetAt(i)->SetSurface(surface);
}

long GkCFace::AddFace(GkFace* face)
{
    unsigned long where;
    if (!face || face->GetSurfacePointer() != GetSurfacePointer() || m_pFaces->FindElement(face, where)) {
        GK_REPORT(1001);
        return 1001;
    }
    m_pFaces->Add(face);
    GkExtent2d domain = GetUVDomain();
    domain.Union(face->GetUVDomain(), domain);
    SetUVDomain(domain);
    if (face->GetTolerance() > GetTolerance())
        SetTolerance(face->GetTolerance());
    return 1000;
}

long GkCFace::RemoveFace(GkFace* face)
{
    unsigned long where;
    if (!m_pFaces->FindElement(face, where)) {
        GK_REPORT(1001);
        return 1001;
    }
    m_pFaces->RemoveAt(where, 1);
    if (m_pFaces->GetSize() == 1) {
        GkFace* last = m_pFaces->GetAt(0);
        GkSurface* surface = GetSurfacePointer();
        if (surface)
            surface->SetOwner(last);
        GkBrep* brep = last->GetBrep();
        long status = 1001;
        if (brep) {
            // The B-rep deletes composites only while an edit is in progress.
            int editing = brep->GetEditInProgress();
            brep->SetEditInProgress(1);
            status = brep->DeleteCFace(this);
            brep->SetEditInProgress(editing);
        }
        if (status != 1000) {
            // Still listed, but the surface is the last member's now and goes
            // with it: the composite must not keep it.
            GkFace::SetSurface(nullptr);
        }
        return 1000;
    }
    GkExtent2d domain = m_pFaces->GetAt(0)->GetUVDomain();
    double tolerance = m_pFaces->GetAt(0)->GetTolerance();
    for (unsigned long i = 1; i < m_pFaces->GetSize(); ++i) {
        GkFace* member = m_pFaces->GetAt(i);
        domain.Union(member->GetUVDomain(), domain);
        if (member->GetTolerance() > tolerance)
            tolerance = member->GetTolerance();
    }
    SetUVDomain(domain);
    SetTolerance(tolerance);
    return 1000;
}

void GkCFace::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    if (m_pFaces)
        faces.Append(*m_pFaces);
}
