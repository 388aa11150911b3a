// Mating an open edge of a face to a target surface: the face's surface is
// extended past the edge and cut with the target, and the edge is rebuilt on
// the cut between its two neighbours, which are lengthened or shortened to
// meet it.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <cmath>

namespace {

// The temporaries of one mating: whatever is not handed to the B-rep is
// deleted on every way out.
struct MateTemporaries {
    explicit MateTemporaries(GkContext const& context) : curves(context), uvOnH(context), uvOnT(context) {}
    ~MateTemporaries()
    {
        delete target;
        delete extended;
        delete b[0];
        delete b[1];
        delete e[0];
        delete e[1];
        for (GkTA<GkCurve*>* list : {&curves, &uvOnH, &uvOnT})
            for (unsigned long i = 0; i < list->GetSize(); ++i)
                delete (*list)[i];
    }
    GkSurface* target = nullptr;
    GkSurface* extended = nullptr;
    GkBSplineCurve* b[2] = {nullptr, nullptr};
    GkBSplineCurve* e[2] = {nullptr, nullptr};
    GkTA<GkCurve*> curves;
    GkTA<GkCurve*> uvOnH;
    GkTA<GkCurve*> uvOnT;
};

// Gives an edge's curve up before the edge takes another: deleted when the
// edge owns it, else the edge leaves the composite edge that owns it.
long my_release_edge_curve(GkEdge* edge)
{
    GkCurve* old = edge->GetCurve();
    GkObject* owner = old ? old->GetOwner() : nullptr;
    if (owner == static_cast<GkObject*>(edge)) {
        delete old;
        edge->SetCurve(nullptr);
        return 1000;
    }
    if (owner && owner->IsKindOf(GK_TYPE_CEDGE))
        return static_cast<GkCEdge*>(owner)->RemoveEdge(edge);
    GKBREP_EDIT_FAIL(1006);
}

// The vertex an edgeuse starts at.
GkVertex* my_start_vertex(GkEdgeuse const* use)
{
    GkVertexuse* vu = use ? use->GetVertexuse() : nullptr;
    return vu ? vu->GetVertex() : nullptr;
}

// The box of a curve over an interval, in its first two coordinates.
long my_uv_box(GkCurve const& curve, GkExtent1d const& interval, GkExtent3d& total)
{
    GkExtent3d box;
    long const status = curve.CalculateBoundingBox(interval, &box, nullptr);
    if (status != 1000)
        return status;
    GkExtent3d joined;
    total.Union(box, joined);
    total = joined;
    return 1000;
}

} // namespace

long GkBrep::MateLaminaEdgeToSurface(GkEdge* edge, GkSurface const& target, double extensionFactor, double)
{
    if (!edge || !edge->IsLamina())
        GKBREP_EDIT_FAIL(1001);
    GkEdgeuse* eu = edge->GetPrimaryEdgeuse();
    GkFace* face = eu ? eu->GetFace() : nullptr;
    if (!face || !face->GetSurfacePointer())
        GKBREP_EDIT_FAIL(1006);
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkSurface* S = face->GetSurfacePointer();
    GkEdgeuse* n[2] = {eu->GetCCWEdgeuse(), eu->GetCWEdgeuse()};
    for (int k = 0; k < 2; ++k) {
        GkEdge* neighbour = n[k] ? n[k]->GetEdge() : nullptr;
        if (!neighbour)
            GKBREP_EDIT_FAIL(1006);
        if (!neighbour->IsLamina() && !neighbour->IsSeam(*S, 0))
            GKBREP_EDIT_FAIL(1001);
    }
    GkContext const& context = *GetContext();
    MateTemporaries temp(context);

    // The target, with a planar one's domain widened.
    long status = target.Copy(context, temp.target);
    if (status != 1000 || !temp.target)
        GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
    GkSurface* T = temp.target;
    if (T->IsKindOf(GK_TYPE_PLANE) && T->GetType() == GK_TYPE_PLANE) {
        GkExtent2d step = T->GetSTEPUVDomain();
        step.ExpandAbsolute(extensionFactor * step.GetSize().Length());
        status = T->AdjustSTEPUVDomain(step);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }

    // How far the edge lies from the target.
    GkCurve const* C = edge->GetCurve();
    if (!C)
        GKBREP_EDIT_FAIL(1006);
    GkExtent1d const I = edge->GetInterval();
    double dmax = 0.0;
    for (int i = 0; i <= 20; ++i) {
        GkVector3d P;
        status = C->EvaluatePoint(I.Evaluate(i / 20.0), P);
        GkSolutionArray feet;
        if (status == 1000)
            status = T->GlobalPointSolve(T->GetNaturalUVDomain(), 3, P, 1e-6, nullptr, 1, feet);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        // A sample without a nearest point can not show the edge lies on
        // the target.
        if (!feet.GetSize())
            GKBREP_EDIT_FAIL(1001);
        dmax = std::fmax(dmax, feet[0].m_sStart.m_dValue);
    }
    if (dmax < 1e-12)
        return 1000;

    // The face's surface extended past the edge.
    GkExtent2d DH;
    if (S->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        GkBSplineSurface* H = nullptr;
        status = static_cast<GkBSplineSurface*>(S)->CreateExtendedSurface(context, dmax * extensionFactor,
                                                                          (GkContinuityType)4, H);
        temp.extended = H;
        if (!H)
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        DH = H->GetNaturalUVDomain();
    } else if (S->IsKindOf(GK_TYPE_OFFSET_SURFACE)) {
        status = S->Copy(context, temp.extended);
        if (status != 1000 || !temp.extended)
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        static_cast<GkOffsetSurface*>(temp.extended)->SetAllowExtension(1);
        DH = temp.extended->GetNaturalUVDomain();
        DH.ExpandAbsolute(DH.GetSize().Length());
    } else {
        GKBREP_EDIT_FAIL(1001);
    }
    GkSurface* H = temp.extended;

    // The neighbours' trim curves, extended far past their free ends.
    double a[2], bEnd[2];
    for (int k = 0; k < 2; ++k) {
        GkBSplineCurve* own = n[k]->GetUVTrimCurve();
        if (own) {
            GkCurve* copy = nullptr;
            status = own->Copy(context, copy);
            temp.b[k] = static_cast<GkBSplineCurve*>(copy);
        } else {
            double deviation = 0.0;
            status = n[k]->CreateUVTrimCurve(deviation, temp.b[k], S);
        }
        if (status != 1000 || !temp.b[k])
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        GkExtent1d const natural = temp.b[k]->GetNaturalInterval();
        a[k] = natural.GetMin();
        bEnd[k] = natural.GetMax();
        double const L = bEnd[k] - a[k];
        // The first neighbour grows at its start in use direction, the
        // second at its end.
        int const atStart = (k == 0) == (n[k]->GetOrientation() == 1);
        double const to = atStart ? a[k] - 10.0 * L : bEnd[k] + 10.0 * L;
        status = temp.b[k]->CreateExtendedCurve(context, to, (GkContinuityType)3, temp.e[k], 0);
        if (status == 1000 && temp.e[k])
            status = temp.e[k]->RemoveExtraKnots(1e-8);
        if (status != 1000 || !temp.e[k])
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
    }

    // The cut of the extension with the target.
    int const useEdges[2] = {1, 1};
    double const tolerance = 0.25 * m_dTolerance;
    double const angle = 0.17453292519943295;
    status = H->GlobalSurfaceIntersect(context, DH, *T, T->GetNaturalUVDomain(), useEdges, &tolerance, &angle,
                                       &temp.curves, &temp.uvOnH, &temp.uvOnT, nullptr, nullptr);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);

    // The first cut that meets both extended neighbours.
    GkCurve* cut = nullptr;
    GkBSplineCurve* U = nullptr;
    GkSolution s1;
    GkSolution s2;
    for (unsigned long j = 0; j < temp.uvOnH.GetSize() && j < temp.curves.GetSize() && !U; ++j) {
        GkCurve* candidate = temp.uvOnH[j];
        if (!candidate)
            continue;
        GkSolutionArray hits[2];
        for (int k = 0; k < 2; ++k) {
            status = temp.e[k]->GlobalCurveIntersect(temp.e[k]->GetNaturalInterval(), *candidate,
                                                     candidate->GetNaturalInterval(), tolerance, hits[k]);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
        if (!hits[0].GetSize() || !hits[1].GetSize())
            continue;
        s1 = n[0]->GetOrientation() == 1 ? hits[0][0] : hits[0][hits[0].GetSize() - 1];
        s2 = n[1]->GetOrientation() == 2 ? hits[1][0] : hits[1][hits[1].GetSize() - 1];
        cut = temp.curves[j];
        temp.curves[j] = nullptr;
        temp.uvOnH[j] = nullptr;
        if (!candidate->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete cut;
            delete candidate;
            GKBREP_EDIT_FAIL(1006);
        }
        U = static_cast<GkBSplineCurve*>(candidate);
    }
    if (!U)
        return 1001;
    // Held until they are handed over.
    temp.curves.Add(cut);
    temp.uvOnH.Add(U);

    // The neighbours end on the cut; the cut runs between them.
    GkExtent1d J[2];
    for (int k = 0; k < 2; ++k) {
        GkExtent1d const natural = temp.e[k]->GetNaturalInterval();
        double const at = (k == 0 ? s1 : s2).m_sStart[0];
        int const keepEnd = (k == 0) == (n[k]->GetOrientation() == 1);
        // Kept as the offsets expect it: a neighbour that can not be cut
        // back ends the mating as a success, with nothing changed yet.
        if (J[k].SetMinMax(keepEnd ? at : natural.GetMin(), keepEnd ? natural.GetMax() : at) != 1000 ||
            temp.e[k]->Trim(J[k]) != 1000)
            return 1000;
        J[k] = temp.e[k]->GetNaturalInterval();
    }
    GkExtent1d X;
    X.SetMinMax(std::fmin(s1.m_sStart[1], s2.m_sStart[1]), std::fmax(s1.m_sStart[1], s2.m_sStart[1]));
    GkOrTy const orientation = s2.m_sStart[1] > s1.m_sStart[1] ? 2 : 1;
    status = cut->Trim(X);
    if (status == 1000)
        status = U->Trim(X);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    X = U->GetNaturalInterval();

    // The face's surface and domain.
    GkExtent3d reach;
    status = my_uv_box(*temp.e[1], J[1], reach);
    if (status == 1000)
        status = my_uv_box(*temp.e[0], J[0], reach);
    if (status == 1000)
        status = my_uv_box(*U, X, reach);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    GkExtent2d const B(GkVector2d(reach.GetMin().x, reach.GetMin().y), GkVector2d(reach.GetMax().x, reach.GetMax().y));
    GkExtent2d const natural = S->GetNaturalUVDomain();
    if (B.IsContainedBy(natural)) {
        if (!B.IsContainedBy(face->GetUVDomain()))
            face->SetUVDomain(natural);
    } else {
        GkExtent2d wanted;
        B.Union(natural, wanted);
        status = H->TrimWithDomain(wanted);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        temp.extended = nullptr; // the face's from here on
        status = ReplaceSurface(face, H, 0, nullptr, 0, 1, 1);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        S = H;
    }

    // The lamina edge on the cut.
    status = my_release_edge_curve(edge);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    temp.curves.RemoveLast();
    temp.uvOnH.RemoveLast();
    edge->SetCurve(cut);
    cut->SetOwner(edge);
    edge->SetInterval(X);
    U->SetOwner(eu);
    eu->SetUVTrimCurve(U, edge->GetTolerance());
    edge->SetOrientation(orientation);
    GkVector3d start;
    GkVector3d end;
    status = eu->NormalizedEvaluate(0.0, 0, start, nullptr);
    if (status == 1000)
        status = eu->NormalizedEvaluate(1.0, 0, end, nullptr);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    GkVertex* first = my_start_vertex(eu);
    GkVertex* second = my_start_vertex(eu->GetMate());
    if (!first || !second)
        GKBREP_EDIT_FAIL(1006);
    first->SetPoint(start);
    second->SetPoint(end);

    // The neighbours, shortened or lengthened.
    for (int k = 0; k < 2; ++k) {
        GkEdge* neighbour = n[k]->GetEdge();
        if (J[k].GetMin() >= a[k] && J[k].GetMax() <= bEnd[k]) {
            neighbour->SetInterval(J[k]);
            GkBSplineCurve* trim = n[k]->GetUVTrimCurve();
            if (!trim) {
                double deviation = 0.0;
                status = n[k]->CreateUVTrimCurve(deviation, trim, face->GetSurfacePointer());
                if (status != 1000 || !trim)
                    GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
                n[k]->SetUVTrimCurve(trim, deviation);
            }
            GkExtent1d shorter = J[k];
            status = trim->Trim(shorter);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            continue;
        }
        // Lifted onto the surface the face keeps, in whose parameters the
        // extended trim curve runs.
        GkBSplineCurve* lifted = nullptr;
        double deviation = 0.0;
        status = S->LiftCurve(context, face->GetUVDomain(), *temp.e[k], temp.e[k]->GetNaturalInterval(),
                              0.25 * neighbour->GetTolerance(), deviation, lifted, 1);
        if (status != 1000 || !lifted) {
            delete lifted;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        status = my_release_edge_curve(neighbour);
        if (status != 1000) {
            delete lifted;
            GKBREP_EDIT_FAIL(status);
        }
        neighbour->SetCurve(lifted);
        lifted->SetOwner(neighbour);
        neighbour->SetInterval(lifted->GetNaturalInterval());
        GkBSplineCurve* uv = temp.e[k];
        temp.e[k] = nullptr;
        uv->SetOwner(n[k]);
        n[k]->SetUVTrimCurve(uv, deviation);
    }
    return 1000;
}
