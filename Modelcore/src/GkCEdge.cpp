#include "GkCEdge.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkTArray.h"

GkCEdge::GkCEdge(GkEdge* first, GkEdge* second, GkBrep* brep) : GkEdge(), m_pBrep(brep), m_pEdges(nullptr)
{
    GK_ASSERT(first != nullptr && second != nullptr);
    GK_ASSERT(first && second && first->GetCurve() == second->GetCurve());
    // Only an edge with uses can name its B-rep.
    if (!m_pBrep && first && first->GetList())
        m_pBrep = first->GetBrep();
    // The composite was allocated in its B-rep's context: the members live there too.
    const GkContext* context = GetContext();
    m_pEdges = context ? new (*context) GkTA<GkEdge*>(*context) : new GkTA<GkEdge*>(0, nullptr, 0);
    // A composite that cannot list its members is never made: no destructor
    // of this class runs for it to give the list back.
    try {
        if (first)
            m_pEdges->Add(first);
        if (second && second != first)
            m_pEdges->Add(second);
    } catch (...) {
        delete m_pEdges;
        m_pEdges = nullptr;
        throw;
    }
    if (first) {
        m_pCurve = first->GetCurve();
        if (m_pCurve)
            m_pCurve->SetOwner(this);
        m_sInterval = first->GetInterval();
        m_dTolerance = first->GetTolerance();
    }
    if (second) {
        if (first)
            m_sInterval.Union(second->GetInterval(), m_sInterval);
        else
            m_sInterval = second->GetInterval();
        if (second->GetTolerance() > m_dTolerance)
            m_dTolerance = second->GetTolerance();
    }
}

GkCEdge::~GkCEdge()
{
    // The member edges are not owned; the GkEdge part deletes the curve when
    // the composite still owns it.
    delete m_pEdges;
    m_pEdges = nullptr;
}

long GkCEdge::GetType() const { return GK_TYPE_CEDGE; }

int GkCEdge::IsKindOf(long id) const { return id == GK_TYPE_CEDGE || GkEdge::IsKindOf(id); }

void GkCEdge::Dump() const { gkos_WriteBuffer("GkCEdge object\n"); }

GkBrep* GkCEdge::GetBrep() const
{
    if (!m_pEdges || m_pEdges->GetSize() == 0) {
        GK_REPORT(1001);
        return nullptr;
    }
    return m_pEdges->GetLast()->GetBrep();
}

long GkCEdge::AddEdge(GkEdge* edge)
{
    unsigned long where;
    if (!edge || edge->GetCurve() != m_pCurve || m_pEdges->FindElement(edge, where)) {
        GK_REPORT(1001);
        return 1001;
    }
    m_pEdges->Add(edge);
    m_sInterval.Union(edge->GetInterval(), m_sInterval);
    if (edge->GetTolerance() > m_dTolerance)
        m_dTolerance = edge->GetTolerance();
    return 1000;
}

long GkCEdge::RemoveEdge(GkEdge* edge)
{
    unsigned long where;
    if (!m_pEdges->FindElement(edge, where)) {
        GK_REPORT(1001);
        return 1001;
    }
    m_pEdges->RemoveAt(where, 1);
    if (m_pEdges->GetSize() == 1) {
        GkEdge* last = m_pEdges->GetAt(0);
        if (m_pCurve)
            m_pCurve->SetOwner(last);
        GkBrep* brep = m_pBrep;
        long status = 1001;
        if (brep) {
            // The B-rep deletes composites only while an edit is in progress.
            int editing = brep->GetEditInProgress();
            brep->SetEditInProgress(1);
            status = brep->DeleteCEdge(this);
            brep->SetEditInProgress(editing);
        }
        if (status != 1000) {
            // Still listed, but the curve is the last member's now and goes
            // with it: the composite must not keep it.
            m_pCurve = nullptr;
        }
        return 1000;
    }
    m_sInterval = m_pEdges->GetAt(0)->GetInterval();
    m_dTolerance = m_pEdges->GetAt(0)->GetTolerance();
    for (unsigned long i = 1; i < m_pEdges->GetSize(); ++i) {
        GkEdge* member = m_pEdges->GetAt(i);
        m_sInterval.Union(member->GetInterval(), m_sInterval);
        if (member->GetTolerance() > m_dTolerance)
            m_dTolerance = member->GetTolerance();
    }
    return 1000;
}

void GkCEdge::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    if (m_pEdges)
        edges.Append(*m_pEdges);
}
