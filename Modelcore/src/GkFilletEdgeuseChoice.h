#ifndef GKFILLETEDGEUSECHOICE_H
#define GKFILLETEDGEUSECHOICE_H

// The edgeuse a fillet of an edge is built on: a use on the material side
// with orientation 1, its fillet running between its face and its radial's.
// Callers differ only in how they call two faces tangent, which they pass in
// (the two uses' unit binormals and unit surface normals at 0.34 of the edge).

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "gkos_error.h"

template <class TangentFaces>
GkEdgeuse* gkfillet_ChooseEdgeuse(GkEdge* edge, const char* source, TangentFaces tangent)
{
    if (!edge || edge->IsLamina())
        return nullptr;
    GkEdgeuse* p = edge->GetPrimaryEdgeuse();
    GkEdgeuse* q = p ? p->GetMate() : nullptr;
    if (!p || !q)
        return nullptr;
    GkShell* const ps = p->GetShell();
    GkShell* const qs = q->GetShell();
    int const sheet = ps && qs && ps->GetRegion() == qs->GetRegion();
    if (sheet) {
        if (p->GetOrientation() == 2)
            p = p->GetMate();
    } else {
        GkBrep* const brep = edge->GetBrep();
        GkRegion* const outside = brep ? brep->GetInfiniteRegion() : nullptr;
        if (ps && ps->GetRegion() == outside)
            p = p->GetMate();
        if (p && p->GetOrientation() == 2)
            p = p->GetRadial();
        if (!p || (p->GetShell() && p->GetShell()->GetRegion() == outside) || p->GetOrientation() == 2)
            return nullptr;
    }
    q = p ? p->GetRadial() : nullptr;
    if (!p || !q)
        return nullptr;
    GkExtent1d const interval = edge->GetInterval();
    double const t = interval.Evaluate(0.34);
    GkVector3d pp, pb, pn, qp, qb, qn;
    long status = p->EvaluateBinormal(t, 0, pp, pb, nullptr, &pn, nullptr);
    if (status != 1000)
        gkos_ErrorMessage(status, source, (unsigned long)__LINE__, (char const*)nullptr);
    if ((status = q->EvaluateBinormal(t, 0, qp, qb, nullptr, &qn, nullptr)) != 1000)
        gkos_ErrorMessage(status, source, (unsigned long)__LINE__, (char const*)nullptr);
    for (GkVector3d* v : {&pb, &pn, &qb, &qn})
        if (v->LengthSquared() > 0.0 && (status = v->Unitize()) != 1000)
            gkos_ErrorMessage(status, source, (unsigned long)__LINE__, (char const*)nullptr);
    if (tangent(pb, pn, qb, qn))
        return nullptr;
    if (sheet) {
        // The concave side: both faces facing away from each other.
        GkVector3d s1, b1, s2, b2, m1, m2;
        p->EvaluateBinormalStepOff(t, 0.001, s1, b1, nullptr, &m1, nullptr, nullptr);
        q->EvaluateBinormalStepOff(t, 0.001, s2, b2, nullptr, &m2, nullptr, nullptr);
        if (m1.LengthSquared() > 0.0)
            m1.Unitize();
        if (m2.LengthSquared() > 0.0)
            m2.Unitize();
        GkVector3d h = s2 - s1;
        if (h.LengthSquared() > 0.0)
            h.Unitize();
        if (h.Dot(m1) < 0.0 && (-1.0 * h).Dot(m2) < 0.0) {
            GkEdgeuse* mate = p->GetMate();
            if (mate && mate->GetOrientation() == 2)
                mate = mate->GetRadial();
            if (mate)
                p = mate;
        }
    }
    return p;
}

#endif
