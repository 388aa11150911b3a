// The polygon merge engine (stand-in): moving faces between polygon B-reps
// with shared result vertices and glued coincident edges.

#include "GkPolyMerge.h"

#include "GkContext.h"
#include "GkPoly.h"
#include "gkos_error.h"

#include <vector>

namespace {

// The caches a moved face keeps.
struct my_moved_face : GkPolyFace {
    static void Copy(const GkPolyFace* from, GkPolyFace* to)
    {
        to->*(&my_moved_face::m_sNormal) = from->*(&my_moved_face::m_sNormal);
        to->*(&my_moved_face::m_dMaxDeviation) = from->*(&my_moved_face::m_dMaxDeviation);
        to->SetOriginalFace(from->GetOriginalFace());
    }
};

// The B-rep-aware delete (destructor, then memory) of the element's own class.
template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// A lamina edge of the result from one vertex to another, outside a face.
GkPolyEdge* my_lamina_between(GkPolyVertex* from, GkPolyVertex* to, GkPolyFace* skip)
{
    GkPolyEdge* first = from->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    while (e) {
        if (e->IsLamina() && e->GetPolyFace() && e->GetPolyFace() != skip && e->GetCCWPolyEdge() &&
            e->GetEndVertex() == to)
            return e;
        e = e->GetNextEdgeAtV();
        if (e == first)
            break;
    }
    return nullptr;
}

} // namespace

GkPolyMerge::GkPolyMerge(const GkContext&, GkPolyBrep* result, GkPolyBrep* other, double tolerance, double angle)
    : m_pResult(result), m_pOther(other), m_dTolerance(tolerance), m_dAngle(angle)
{
    GK_ASSERT(result && other);
}

GkPolyMerge::~GkPolyMerge() {}

long GkPolyMerge::FixSelfIntersection()
{
    GK_REPORT(1001);
    return 1001;
}

long GkPolyMerge::MakeFace(GkPolyFace* face, int reverse, const GkTA<GkPolyFace*>*)
{
    if (!face || !m_pResult || !m_pOther || face->GetPolyBrep() != m_pOther || m_pResult == m_pOther) {
        GK_REPORT(1001);
        return 1001;
    }
    if (reverse)
        face->ReverseOrientation();
    const GkContext* context = GetContext() ? GetContext() : face->GetContext();
    GkTA<GkPolyLoop*> loops(*context);
    face->GetPolyLoops(loops);
    GkTA<GkPolyEdge*> edges(*context);
    // Result vertices, one per source vertex.
    std::vector<std::vector<GkPolyVertex*>> corners(loops.GetSize());
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        loops[l]->GetPolyEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkPolyVertex* source = edges[e]->GetStartVertex();
            GkPolyVertex*& mapped = m_sVertexMap[source];
            if (!mapped) {
                mapped = new (m_pResult) GkPolyVertex(source->GetPoint(), source->GetTolerance());
                if (!mapped) {
                    GK_REPORT(1006);
                    return 1006;
                }
                mapped->SetLongValue(source->GetLongValue());
                m_pResult->AddVertex(mapped);
            }
            corners[l].push_back(mapped);
        }
    }
    // The shell of a neighbour moved before, else a new region and shell.
    GkPolyShell* shell = nullptr;
    for (unsigned long l = 0; l < corners.size() && !shell; ++l) {
        const std::vector<GkPolyVertex*>& c = corners[l];
        for (size_t k = 0; k < c.size() && !shell; ++k)
            if (GkPolyEdge* partner = my_lamina_between(c[(k + 1) % c.size()], c[k], nullptr))
                shell = partner->GetPolyFace()->GetPolyShell();
    }
    GkPolyFace* moved = new (m_pResult) GkPolyFace(face->GetTolerance(), m_pResult, nullptr, shell);
    if (!moved) {
        GK_REPORT(1006);
        return 1006;
    }
    my_moved_face::Copy(face, moved);
    face->Notify(GK_NOTIFY_COPY, moved, nullptr);
    std::vector<GkPolyEdge*> made;
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkPolyLoop* loop = new (m_pResult) GkPolyLoop(moved);
        if (!loop) {
            GK_REPORT(1006);
            return 1006;
        }
        loop->SetOrientation(loops[l]->GetOrientation());
        loop->SetClosed(loops[l]->GetClosed());
        loops[l]->GetPolyEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkPolyEdge* edge = new (m_pResult) GkPolyEdge(edges[e]->GetTolerance());
            if (!edge) {
                GK_REPORT(1006);
                return 1006;
            }
            edge->SetLongValue(edges[e]->GetLongValue());
            edge->SetVisible(edges[e]->GetVisible());
            corners[l][e]->AddPolyEdge(edge);
            loop->PostInsert(edge);
            made.push_back(edge);
        }
    }
    // Glue to coincident lamina edges of faces moved before.
    GkTA<GkPolyEdge*> collapsed(*context);
    for (GkPolyEdge* edge : made) {
        if (!edge->IsLamina())
            continue;
        GkPolyVertex* a = edge->GetStartVertex();
        GkPolyVertex* b = edge->GetEndVertex();
        GkPolyEdge* partner = my_lamina_between(b, a, moved);
        GkOrTy orientation = 2;
        if (!partner) {
            partner = my_lamina_between(a, b, moved);
            orientation = 1;
        }
        if (!partner)
            continue;
        long status = m_pResult->GlueEdges(partner, edge, orientation, collapsed, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // The face leaves the other B-rep; an emptied shell goes, and its region.
    GkPolyShell* old = face->GetPolyShell();
    long status = m_pOther->DeletePolyFace(face);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (old && !old->GetSize()) {
        GkPolyRegion* region = old->GetPolyRegion();
        my_delete_element(old, m_pOther);
        if (region && !region->GetSize())
            my_delete_element(region, m_pOther);
    }
    return 1000;
}
