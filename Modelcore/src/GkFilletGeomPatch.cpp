// The fillet patch: construction, copy, the ends of its rails, and the
// topology operations that make, divide and split its rails.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Evaluates its argument once, reports it and returns it from the enclosing function. Objects made
// with new must be under a guard, linked into the model or freed by hand before it is reached.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

// Rail curves are tested for this type before copying, because the edges hold them as plain
// GkCurve pointers.
long const kBSplineCurveType = 14033;

// A missing solver or executive gives null rather than a failure, so each caller has to test the
// result before placing objects in it.
GkFilletBrep* my_pseudo_brep(const GkFilletSolver* solver)
{
    GkFilletExecutive* executive = solver ? solver->GetFilletExecutive() : nullptr;
    return executive ? executive->GetPseudoBrep() : nullptr;
}

// The use at the vertex that ends the rail piece itself, its closing end
// (orientation 2) first. Where both rails of a fillet end at one vertex the
// rail-end lookup may give the other rail's end, which the piece does not hold.
GkVertexuse* my_end_on_rail(GkVertex* vertex, GkEdge* rail)
{
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    vertex->GetAllAs<GkVertexuse>(uses);
    GkVertexuse* found = nullptr;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        // The kind of use is tested before its edgeuse is asked for, as a vertex may also carry
        // uses that do not belong to an edge.
        GkEdgeuse* const e = uses[i]->IsEdgeVertexuse() ? uses[i]->GetEdgeuse() : nullptr;
        if (!e || e->GetEdge() != rail)
            continue;
        // An opening end is only remembered, so a closing end found later in the list still wins.
        // On a closed rail both ends sit at this vertex, and this preference picks the right one.
        if (e->GetOrientation() == 2)
            return uses[i];
        if (!found)
            found = uses[i];
    }
    return found;
}

// A copy of a B-spline curve in a context, or none.
GkBSplineCurve* my_copy_curve(const GkContext& context, const GkBSplineCurve* curve, long& status)
{
    // A null result has two meanings, told apart by the status: with 1000 there was no curve to
    // copy, with anything else the copy failed. Callers must look at the status before the
    // pointer.
    status = 1000;
    if (!curve)
        return nullptr;
    GkCurve* copy = nullptr;
    status = curve->Copy(context, copy);
    if (status != 1000) {
        delete copy;
        return nullptr;
    }
    return static_cast<GkBSplineCurve*>(copy);
}

// Gives the edgeuse a new UV curve, freeing the one it held itself.
void my_replace_uv_curve(GkEdgeuse* edgeuse, GkBSplineCurve* curve)
{
    GkFilletEdgeuse* use = static_cast<GkFilletEdgeuse*>(edgeuse);
    // The old curve has to be read before the new one is set, as the edgeuse forgets it then.
    // Setting the same curve again frees nothing, and a null curve simply clears the edgeuse.
    GkBSplineCurve* old = use->GetUVTrimCurvePointer();
    use->SetUVCurve(curve);
    if (old && old != curve)
        delete old;
}

// Gives the edge a new curve that it owns, freeing the one it owned before.
void my_replace_edge_curve(GkEdge* edge, GkCurve* curve)
{
    GkCurve* old = edge->GetCurve();
    edge->SetCurve(curve);
    if (curve) {
        curve->SetOwner(edge);
        edge->SetInterval(curve->GetNaturalInterval());
    }
    // A curve with another owner is left alone, and so is the new curve when it is the one the
    // edge had already.
    if (old && old != curve && old->GetOwner() == static_cast<GkObject*>(edge))
        delete old;
}

} // namespace

// ---- construction ---------------------------------------------------------------------

GkFilletGeom::GkFilletGeom(GkFilletSolver* solver, GkFilletGeomType type)
    : m_eType(type), m_pSolver(solver), m_aRailPieces{GkTA<GkFilletEdge*>(0, nullptr, 0), GkTA<GkFilletEdge*>(0, nullptr, 0)}, m_pCenterLine(nullptr),
      m_pFilletSurface(nullptr), m_bSplitFlag(0), m_aFilletEdges(0, nullptr, 0), m_aVertices(0, nullptr, 0), m_aReferencedEdgeuses(0, nullptr, 0),
      m_aSideEdgeuses(0, nullptr, 0)
{
    m_pRails[0] = m_pRails[1] = nullptr;
    m_bEndCapping[0] = m_bEndCapping[1] = 0;
    m_bOwnsFilletSurface = 0;
}

// Makes a second patch for the same solver with two rails of its own, then has Copy fill them with
// duplicates of the source's curves. A constructor has no status to return, so failures are only
// reported and leave a patch that is partly filled. The rail pieces and the edgeuse and vertex
// lists of the source are not carried over.
GkFilletGeom::GkFilletGeom(GkFilletGeom* source)
    : m_eType(GK_FG_NORMAL), m_pSolver(source ? source->m_pSolver : nullptr),
      m_aRailPieces{GkTA<GkFilletEdge*>(0, nullptr, 0), GkTA<GkFilletEdge*>(0, nullptr, 0)}, m_pCenterLine(nullptr),
      m_pFilletSurface(nullptr), m_bSplitFlag(0), m_aFilletEdges(0, nullptr, 0), m_aVertices(0, nullptr, 0),
      m_aReferencedEdgeuses(0, nullptr, 0), m_aSideEdgeuses(0, nullptr, 0)
{
    m_pRails[0] = m_pRails[1] = nullptr;
    m_bEndCapping[0] = m_bEndCapping[1] = 0;
    m_bOwnsFilletSurface = 0;
    if (!source) {
        GK_REPORT(1006);
        return;
    }
    GkFilletBrep* brep = my_pseudo_brep(m_pSolver);
    // The rails have to exist before Copy is called, which fills rails but does not make them. If
    // either cannot be made, Copy stops with 1006.
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        long const status = MakeRailEdge(brep, i, rail);
        if (status != 1000)
            GK_REPORT(status);
    }
    long const status = Copy(source);
    if (status != 1000)
        GK_REPORT(status);
    m_eType = source->m_eType;
}

// Frees what the patch owns outright, the center line and a surface it has adopted. The rails and
// vertices are not deleted here; they were placed in the pseudo brep.
GkFilletGeom::~GkFilletGeom()
{
    delete m_pCenterLine;
    m_pCenterLine = nullptr;
    // A run that stops before the patch's face is made leaves the surface here.
    if (m_bOwnsFilletSurface)
        delete m_pFilletSurface;
    m_pFilletSurface = nullptr;
    // Edgeuses that outlive the patch must not reach back into it.
    for (unsigned long i = 0; i < m_aReferencedEdgeuses.GetSize(); ++i)
        m_aReferencedEdgeuses[i]->m_pFilletGeom = nullptr;
    m_aReferencedEdgeuses.RemoveAll();
}

// Copies surface, center line and rail data from a patch of the same solver into rails that
// already exist. What the source lacks is skipped, so the target keeps its own. There is no
// rollback: if a copy fails midway, the parts done before it stay changed.
long GkFilletGeom::Copy(GkFilletGeom* source)
{
    if (!source)
        GKFG_FAIL(1006);
    if (source->m_pSolver != m_pSolver)
        GKFG_FAIL(1001);
    if (!m_pSolver || !m_pRails[0] || !m_pRails[1] || !m_pRails[0]->GetPrimaryEdgeuse() ||
        !m_pRails[1]->GetPrimaryEdgeuse())
        GKFG_FAIL(1006);
    const GkContext& context = m_pSolver->GetCreationContext();
    long status = 1000;
    if (source->m_pFilletSurface) {
        GkSurface* copy = nullptr;
        status = source->m_pFilletSurface->Copy(context, copy);
        if (status != 1000) {
            delete copy;
            GKFG_FAIL(status);
        }
        AdoptFilletSurface(static_cast<GkBSplineSurface*>(copy));
    }
    if (source->m_pCenterLine) {
        GkBSplineCurve* copy = my_copy_curve(context, source->m_pCenterLine, status);
        if (status != 1000)
            GKFG_FAIL(status);
        // The center line is the patch's own: the one it replaces goes.
        delete m_pCenterLine;
        m_pCenterLine = copy;
    }
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* s = source->m_pRails[i];
        GkFilletEdge* d = m_pRails[i];
        if (!s)
            continue;
        d->SetFilletEdgeType(s->GetFilletEdgeType());
        d->SetOriginalFace(s->GetOriginalFace());
        d->SetOriginalEdge(s->GetOriginalEdge());
        GkCurve* curve = s->GetCurve();
        // A rail curve of another type is not copied, and the target rail then keeps the curve it
        // has.
        if (curve && curve->IsKindOf(kBSplineCurveType)) {
            GkCurve* copy = nullptr;
            status = curve->Copy(context, copy);
            if (status != 1000) {
                delete copy;
                GKFG_FAIL(status);
            }
            my_replace_edge_curve(d, copy);
        }
        GkEdgeuse* sp = s->GetPrimaryEdgeuse();
        GkEdgeuse* dp = d->GetPrimaryEdgeuse();
        if (!sp)
            continue;
        GkBSplineCurve* uv = my_copy_curve(context, sp->GetUVTrimCurve(), status);
        if (status != 1000)
            GKFG_FAIL(status);
        if (uv)
            my_replace_uv_curve(dp, uv);
        // The primary edgeuse and its mate each carry their own UV curve, so they are copied
        // separately; a rail without a mate on either side is finished here.
        GkEdgeuse* sm = sp->GetMate();
        GkEdgeuse* dm = dp->GetMate();
        if (!sm || !dm)
            continue;
        uv = my_copy_curve(context, sm->GetUVTrimCurve(), status);
        if (status != 1000)
            GKFG_FAIL(status);
        if (uv)
            my_replace_uv_curve(dm, uv);
    }
    return 1000;
}

// ---- lists ------------------------------------------------------------------------------

void GkFilletGeom::GetFilletEdges(GkTA<GkFilletEdge*>& edges) const { edges.Append(m_aFilletEdges); }

// Null is ignored and an edgeuse is entered once only, so removing a single entry, as
// TopologySplit does, takes it off the list for good.
void GkFilletGeom::AddSideFilletEdgeuse(GkFilletEdgeuse* edgeuse)
{
    if (edgeuse)
        m_aSideEdgeuses.AddUnique(edgeuse);
}

// The destructor walks this list to clear the edgeuses' pointers to the patch. An edgeuse that
// points here but is missing from the list would be left pointing at a patch that is gone.
void GkFilletGeom::AddReferencedFilletEdgeuse(GkFilletEdgeuse* edgeuse)
{
    if (edgeuse)
        m_aReferencedEdgeuses.AddUnique(edgeuse);
}

// Takes the edgeuse off the list and nothing more: its pointer to a patch is not touched. An
// edgeuse that is not listed is ignored.
void GkFilletGeom::RemoveReferencedFilletEdgeuse(GkFilletEdgeuse* edgeuse)
{
    unsigned long index = 0;
    if (m_aReferencedEdgeuses.FindElement(edgeuse, index))
        m_aReferencedEdgeuses.RemoveAt(index, 1);
}

// ---- rail ends ------------------------------------------------------------------------------

GkVertexuse* GkFilletGeom::GetRailVertexuse(unsigned long rail, unsigned long end) const
{
    GK_ASSERT(rail <= 1);
    GK_ASSERT(end <= 1);
    GkFilletEdge* edge = rail <= 1 ? m_pRails[rail] : nullptr;
    GK_ASSERT(edge);
    GkEdgeuse* edgeuse = edge ? edge->GetPrimaryEdgeuse() : nullptr;
    GK_ASSERT(edgeuse);
    if (!edgeuse)
        return nullptr;
    // End 0 is defined by the edgeuse of orientation 1, whichever of the two happens to be
    // primary. If the primary has orientation 2 its mate is taken, and end 1 then steps across
    // once more. So for such a rail end 1 leads back to the primary itself.
    if (edgeuse->GetOrientation() == 2)
        edgeuse = edgeuse->GetMate();
    if (edgeuse && end != 0)
        edgeuse = edgeuse->GetMate();
    return edgeuse ? edgeuse->GetVertexuse() : nullptr;
}

// Null comes back where the rail end has no use, so callers test one pointer instead of two.
GkVertex* GkFilletGeom::GetRailVertex(unsigned long rail, unsigned long end) const
{
    GkVertexuse* use = GetRailVertexuse(rail, end);
    return use ? use->GetVertex() : nullptr;
}

// Places one rail end at parameter t. The same t is the parameter on the rail curve and the u on
// the fillet surface, where rail 0 runs along minimum v and rail 1 along maximum v. The surface
// and the rail's curve must therefore exist and share their parametrization. Everything that can
// fail comes before the vertex is changed.
long GkFilletGeom::SetUpRailPoint(unsigned long rail, unsigned long end, double t, GkPointClass* pointClass)
{
    if (!m_pFilletSurface)
        GKFG_FAIL(1006);
    GkExtent2d const domain = m_pFilletSurface->GetNaturalUVDomain();
    GkVector2d const uv(t, rail == 0 ? domain.GetMin().y : domain.GetMax().y);
    GkFilletVertexuse* use = static_cast<GkFilletVertexuse*>(GetRailVertexuse(rail, end));
    GkFilletVertex* vertex = use ? static_cast<GkFilletVertex*>(use->GetVertex()) : nullptr;
    GkCurve* curve = rail <= 1 && m_pRails[rail] ? m_pRails[rail]->GetCurve() : nullptr;
    if (!vertex || !curve)
        GKFG_FAIL(1006);
    GkVector3d point;
    long const status = curve->EvaluatePoint(t, point);
    if (status != 1000)
        GKFG_FAIL(status);
    // The type starts from unset so that nothing survives from an earlier pass. Only a point on an
    // edge or on a vertex gives it another value; with any other class, or with none given, it
    // stays unset.
    vertex->SetFilletVertexType(GK_FV_UNSET);
    if (pointClass) {
        vertex->CopyPointClass(*pointClass);
        if (pointClass->GetPointClass() == GK_POINT_ON_EDGE)
            vertex->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
        else if (pointClass->GetPointClass() == GK_POINT_ON_VERTEX)
            vertex->SetFilletVertexType(GK_FV_RAIL_ON_VERTEX);
    }
    vertex->SetPoint(point);
    use->SetUVPoint(uv);
    vertex->SetStatus(GK_FS_PROCESSED);
    return 1000;
}

long GkFilletGeom::FindEdgeTangentAtPoint(unsigned long rail, unsigned long end, int& found,
                                          GkVector3d& tangent) const
{
    found = 0;
    // The end is told by the rule of the rail's ends, whatever the orientation
    // of its primary edgeuse.
    GkFilletVertex* vertex = static_cast<GkFilletVertex*>(GetRailVertex(rail, end));
    if (!vertex)
        GKFG_FAIL(1006);
    // A rail end that does not lie on an edge is no failure: the status is 1000 with found 0 and
    // the tangent left as it was. Callers must therefore test found as well as the status.
    if (vertex->GetPointClass() != GK_POINT_ON_EDGE)
        return 1000;
    GkEdge* edge = static_cast<GkEdge*>(vertex->GetPointClassObject());
    if (!edge)
        GKFG_FAIL(1006);
    GkCurve* curve = edge->GetCurve();
    if (!curve)
        GKFG_FAIL(1006);
    GkVector3d values[2];
    long const status = curve->Evaluate(vertex->GetOriginalTParam(), 1, 1, values);
    if (status != 1000)
        GKFG_FAIL(status);
    double const squared = values[1].Dot(values[1]);
    // The squared length is compared, so the limit means a derivative longer than 1e-12; below
    // that there is no direction worth having and found stays 0. Example: a derivative of (0, 3,
    // 4) has squared length 25 and gives the tangent (0, 0.6, 0.8).
    if (squared > 1e-24) {
        tangent = values[1] / std::sqrt(squared);
        found = 1;
    }
    return 1000;
}

long GkFilletGeom::RefineFilletPoint(unsigned long /*rail*/, unsigned long /*end*/) { GKFG_FAIL(1001); }

// ---- rail edges -------------------------------------------------------------------------------

long GkFilletGeom::MakeRailEdge(GkFilletBrep* brep, unsigned long rail, GkFilletEdge*& edge)
{
    if (!brep || rail > 1)
        GKFG_FAIL(1006);
    GkFilletEdge* newEdge = new (brep) GkFilletEdge(brep, nullptr);
    // Each object gets its guard as soon as it exists, so a failure at any later step deletes what
    // has been made so far. The guards are cleared together once everything is linked.
    GkObjDelete edgeGuard(newEdge);
    GkFilletEdgeuse* eu1 = new (brep) GkFilletEdgeuse(brep);
    GkObjDelete eu1Guard(eu1);
    GkFilletEdgeuse* eu2 = new (brep) GkFilletEdgeuse(brep);
    GkObjDelete eu2Guard(eu2);
    GkFilletVertexuse* vu1 = new (brep) GkFilletVertexuse;
    GkObjDelete vu1Guard(vu1);
    GkFilletVertexuse* vu2 = new (brep) GkFilletVertexuse;
    GkObjDelete vu2Guard(vu2);
    GkFilletVertex* v1 = new (brep) GkFilletVertex(brep, nullptr);
    GkObjDelete v1Guard(v1);
    GkFilletVertex* v2 = new (brep) GkFilletVertex(brep, nullptr);
    GkObjDelete v2Guard(v2);
    if (!newEdge || !eu1 || !eu2 || !vu1 || !vu2 || !v1 || !v2)
        GKFG_FAIL(1006);
    newEdge->SetFilletEdgeType(GK_FE_RAIL);
    // The links are made from the bottom up: vertexuses to their edgeuses and vertices, then the
    // edgeuses into the edge, the first in front and the second behind.
    vu1->SetProperty(eu1);
    long status = v1->PostInsert(vu1);
    if (status == 1000)
        status = v2->PostInsert(vu2);
    if (status != 1000)
        GKFG_FAIL(status);
    vu2->SetProperty(eu2);
    status = newEdge->PreInsert(eu1);
    if (status == 1000)
        status = newEdge->PostInsert(eu2);
    if (status != 1000)
        GKFG_FAIL(status);
    eu1->SetFilletVertexuse(vu1);
    eu2->SetFilletVertexuse(vu2);
    edgeGuard.Clear();
    eu1Guard.Clear();
    eu2Guard.Clear();
    vu1Guard.Clear();
    vu2Guard.Clear();
    v1Guard.Clear();
    v2Guard.Clear();
    edge = newEdge;
    SetRail(rail, newEdge);
    m_aVertices.Add(v1);
    m_aVertices.Add(v2);
    return 1000;
}

// Adds one edgeuse at the given vertex to a rail. The edge is the one passed in, else the patch's
// current rail, else a new one that becomes the patch's rail. TopologySplit uses the first way to
// close the piece it cuts and the last way to open the rail of the new patch.
long GkFilletGeom::MakeRailEdgeuse(GkFilletBrep* brep, unsigned long rail, GkFilletVertex* vertex,
                                   GkFilletEdgeuse*& edgeuse, GkOrTy orientation, GkFilletEdge* edge)
{
    if (!m_pSolver || !vertex || !brep || rail > 1)
        GKFG_FAIL(1006);
    GkEdgeuse* se = m_pSolver->GetEdgeuse(rail);
    if (!se)
        GKFG_FAIL(1006);
    GkFilletEdgeuse* use = new (brep) GkFilletEdgeuse(brep);
    GkObjDelete useGuard(use);
    GkFilletVertexuse* vu = new (brep) GkFilletVertexuse;
    GkObjDelete vuGuard(vu);
    if (!use || !vu)
        GKFG_FAIL(1006);
    vu->SetProperty(use);
    use->SetFilletVertexuse(vu);
    long status = vertex->PostInsert(vu);
    if (status != 1000)
        GKFG_FAIL(status);
    GkFilletEdge* target = edge ? edge : m_pRails[rail];
    // Set only when an edge is made here. It tells the guard what to delete and the end of the
    // function whether the patch has to record a new rail; an edge that existed before is neither
    // deleted nor recorded.
    GkFilletEdge* made = nullptr;
    if (!target) {
        made = new (brep) GkFilletEdge(brep, nullptr);
        if (!made)
            GKFG_FAIL(1006);
        made->SetFilletEdgeType(GK_FE_RAIL);
        target = made;
    }
    GkObjDelete madeGuard(made);
    GkOrTy chosen = orientation;
    // An orientation of 0 asks for it to be worked out. On a closed edge both uses start at the
    // same vertex, nothing can be told from it, and 1 stands. Otherwise the result is 1 at the
    // corner where the edge itself begins and 2 at its other end. Example: the solver's edgeuse
    // has orientation 1 and starts at A; a vertex in the corner at A gets 1, one in the corner at
    // B gets 2.
    if (!chosen) {
        chosen = 1;
        GkEdgeuse* mate = se->GetMate();
        GkVertex* seStart = se->GetVertexuse() ? se->GetVertexuse()->GetVertex() : nullptr;
        GkVertex* mateStart = mate && mate->GetVertexuse() ? mate->GetVertexuse()->GetVertex() : nullptr;
        if (seStart != mateStart) {
            GkFilletCorner* corner = vertex->GetFilletCorner();
            const GkVertex* fv = corner ? corner->GetFilletedVertex() : nullptr;
            if ((se->GetOrientation() == 1 && fv != seStart) || (se->GetOrientation() == 2 && fv == seStart))
                chosen = 2;
        }
    }
    use->SetOrientation(chosen);
    // The place in the edge's list goes with the orientation: 1 is inserted in front, 2 behind.
    status = chosen == 1 ? target->PreInsert(use) : target->PostInsert(use);
    if (status != 1000)
        GKFG_FAIL(status);
    madeGuard.Clear();
    useGuard.Clear();
    vuGuard.Clear();
    use->SetFilletGeom(this);
    target->SetOriginalFace(se->GetFace());
    if (made)
        SetRail(rail, made);
    edgeuse = use;
    return 1000;
}

// Cuts a rail into count pieces in topology only. Each new piece gets a full copy of the curve,
// the interval and both UV curves, so trimming them to their shares is left to the caller.
// Example: a rail from S to E with count 3 becomes S to V1, V1 to V2 and V2 to E. The first is the
// old edge, the other two are added to the rail's pieces in that order.
long GkFilletGeom::DivideAndCopyRail(unsigned long rail, unsigned long count)
{
    GK_ASSERT(count > 1);
    if (count <= 1)
        return 1000;
    GkFilletEdge* r = rail <= 1 ? m_pRails[rail] : nullptr;
    GkFilletBrep* brep = my_pseudo_brep(m_pSolver);
    if (!r || !brep || !r->GetPrimaryEdgeuse())
        GKFG_FAIL(1006);
    // The curves are taken from the original rail once, before the loop moves on to newer pieces,
    // so each copy comes from the same source.
    GkCurve* curve = r->GetCurve();
    GkBSplineCurve* up = r->GetPrimaryEdgeuse()->GetUVTrimCurvePointer();
    GkEdgeuse* rm = r->GetPrimaryEdgeuse()->GetMate();
    GkBSplineCurve* um = rm ? rm->GetUVTrimCurvePointer() : nullptr;
    for (unsigned long k = 1; k < count; ++k) {
        GkEdgeuse* primary = r->GetPrimaryEdgeuse();
        GkVertex* vs = primary ? primary->GetVertexuse()->GetVertex() : nullptr;
        GkVertex* ve = r->GetOtherVertex(vs);
        GkEdgeuse* m = primary ? primary->GetMate() : nullptr;
        GkVertexuse* mu = m ? m->GetVertexuse() : nullptr;
        // The mate's vertexuse is about to be moved and must be the one at the far end; any other
        // would detach the wrong end.
        if (!mu || !ve || mu->GetVertex() != ve)
            GKFG_FAIL(1001);
        // On a closed rail both ends share the vertex and the test above cannot tell them apart,
        // so the orientation has to show that this is the closing end.
        if (vs == ve && m->GetOrientation() != 2)
            GKFG_FAIL(1001);
        GkFilletVertex* vn = new (brep) GkFilletVertex(brep, nullptr);
        if (!vn)
            GKFG_FAIL(1006);
        // The use leaves the old end vertex before it joins the new one. The current piece now
        // ends at the new vertex, and the edge made next runs from there to the old end.
        ve->Remove(mu);
        long status = vn->PostInsert(mu);
        if (status != 1000)
            GKFG_FAIL(status);
        GkFilletEdge* n = nullptr;
        status = GkFilletEdge::MakeFilletEdge(brep, vn, static_cast<GkFilletVertex*>(ve), n, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
        n->SetFilletEdgeType(GK_FE_RAIL);
        n->SetOriginalFace(r->GetOriginalFace());
        if (curve) {
            GkCurve* copy = nullptr;
            status = curve->Copy(*curve->GetContext(), copy);
            if (status != 1000) {
                delete copy;
                GKFG_FAIL(status);
            }
            n->SetCurve(copy);
            copy->SetOwner(n);
            n->SetInterval(copy->GetNaturalInterval());
            n->SetTolerance(r->GetTolerance(), 1);
        }
        GkFilletEdgeuse* np = static_cast<GkFilletEdgeuse*>(n->GetPrimaryEdgeuse());
        GkFilletEdgeuse* nm = static_cast<GkFilletEdgeuse*>(np->GetMate());
        nm->SetFilletGeom(this);
        // The copies follow the same pairing as the original, primary to primary and mate to mate,
        // so each UV curve stays on the side it describes.
        if (up) {
            GkBSplineCurve* copy = my_copy_curve(*up->GetContext(), up, status);
            if (status != 1000)
                GKFG_FAIL(status);
            np->SetUVCurve(copy);
        }
        if (um) {
            GkBSplineCurve* copy = my_copy_curve(*um->GetContext(), um, status);
            if (status != 1000)
                GKFG_FAIL(status);
            nm->SetUVCurve(copy);
        }
        m_aRailPieces[rail].Add(n);
        // The next round divides the piece just made, which keeps the pieces in order from start
        // to end.
        r = n;
    }
    return 1000;
}

// Splits the patch across both rails. The last piece of each rail is cut at a new vertex, the
// remainder becomes the rail of a new patch with the same solver, and a cross section edge joins
// the two cuts. Edgeuses that belong to the corner at the solver's far vertex are then handed to
// the new patch. The new patch is given to the caller at once, so the caller holds it even when a
// later step fails.
long GkFilletGeom::TopologySplit(GkFilletGeom*& newGeom, GkFilletGeomType type)
{
    GkFilletGeom* p2 = new GkFilletGeom(m_pSolver, type);
    newGeom = p2;
    GkFilletBrep* brep = my_pseudo_brep(m_pSolver);
    if (!brep)
        GKFG_FAIL(1006);
    GkFilletVertex* vn[2] = {nullptr, nullptr};
    for (unsigned long i = 0; i < 2; ++i) {
        // After DivideAndCopyRail the far end of the rail lies on the last piece, not on the rail
        // edge the patch records.
        GkFilletEdge* last = m_aRailPieces[i].GetSize() ? m_aRailPieces[i].GetLast() : m_pRails[i];
        if (!last || !last->GetPrimaryEdgeuse())
            GKFG_FAIL(1006);
        GkVertex* vs = last->GetVertex();
        GkFilletVertex* ve = static_cast<GkFilletVertex*>(last->GetOtherVertex(vs));
        if (!ve)
            GKFG_FAIL(1006);
        GkVertexuse* u = ve->GetVUAtRailEnd(this, nullptr);
        if (!u)
            GKFG_FAIL(1006);
        // The closing end is wanted. If the first use found belongs to an edgeuse of another
        // orientation, the lookup is repeated from that use for the next one.
        if (u->GetEdgeuse()->GetOrientation() != 2) {
            u = ve->GetVUAtRailEnd(this, static_cast<GkFilletVertexuse*>(u));
            if (!u)
                GKFG_FAIL(1006);
        }
        // The end that moves to the new piece must be this piece's own: taking
        // it off the piece unlinks it from the ring it is on, and counts it off
        // the piece, so another rail's end would leave both rails miscounted.
        if (u->GetEdgeuse()->GetEdge() != last) {
            u = my_end_on_rail(ve, last);
            if (!u)
                GKFG_FAIL(1006);
        }
        GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(u->GetEdgeuse());
        vn[i] = new (brep) GkFilletVertex(brep, nullptr);
        if (!vn[i])
            GKFG_FAIL(1006);
        // The closing edgeuse goes over to the new patch with its vertex, but its UV curve
        // describes the side of the piece that stays. The curve is taken off first and given to
        // the edgeuse that replaces it. In between nothing else holds it, so a failure there has
        // to free it.
        last->Remove(eu);
        GkBSplineCurve* uc = eu->GetUVTrimCurvePointer();
        eu->SetUVCurve(nullptr);
        GkFilletEdgeuse* ne = nullptr;
        long status = MakeRailEdgeuse(brep, i, vn[i], ne, 2, last);
        if (status != 1000) {
            delete uc;
            GKFG_FAIL(status);
        }
        ne->SetUVCurve(uc);
        GkFilletEdgeuse* ne2 = nullptr;
        // The new patch has no rail yet and none is passed in, so this call makes the edge.
        // Orientation 1 starts it at the cut; the old closing edgeuse added below ends it at the
        // old vertex.
        status = p2->MakeRailEdgeuse(brep, i, vn[i], ne2, 1, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
        GkFilletEdge* r2 = p2->m_pRails[i];
        status = r2->PostInsert(eu);
        if (status != 1000)
            GKFG_FAIL(status);
        eu->SetFilletGeom(p2);
        RemoveReferencedFilletEdgeuse(eu);
        r2->SetFilletEdgeType(GK_FE_RAIL);
        r2->SetOriginalFace(last->GetOriginalFace());
        p2->SetRail(i, r2);
    }
    vn[0]->SetFilletVertexType(GK_FV_SPLIT);
    vn[1]->SetFilletVertexType(GK_FV_SPLIT);
    GkFilletEdge* x = nullptr;
    long status = GkFilletEdge::MakeFilletEdge(brep, vn[0], vn[1], x, nullptr);
    if (status != 1000)
        GKFG_FAIL(status);
    x->SetFilletEdgeType(GK_FE_CROSS_SECTION);
    GkFilletEdgeuse* xp = static_cast<GkFilletEdgeuse*>(x->GetPrimaryEdgeuse());
    GkFilletEdgeuse* xm = static_cast<GkFilletEdgeuse*>(xp->GetMate());
    GkFilletGeom* owner = this;
    GkFilletGeom* other = p2;
    // The cross section belongs to one patch, and the other lists the opposite edgeuse as a side.
    // It is normally this patch that owns it, but when this patch is a blending or roll-over one
    // the new patch does. The test reads this patch's type, not the type asked for the new one.
    if (m_eType == GK_FG_BLENDING || m_eType == GK_FG_ROLL_OVER) {
        owner = p2;
        other = this;
    }
    xp->SetFilletGeom(owner);
    owner->m_aFilletEdges.Add(x);
    other->AddSideFilletEdgeuse(xm);
    owner->m_aVertices.Add(vn[0]);
    owner->m_aVertices.Add(vn[1]);
    GkVertex* far = m_pSolver ? m_pSolver->GetVertex(1) : nullptr;
    if (!far)
        GKFG_FAIL(1006);
    GkFilletExecutive* executive = m_pSolver->GetFilletExecutive();
    GkFilletCorner* corner = executive ? executive->GetFilletCornerOfVertex(far) : nullptr;
    // Without a corner at the far end nothing there belongs to a corner: the
    // patch's own cornerless edges stay.
    if (!corner)
        return 1000;
    int const cornerType = corner->GetCornerType();
    // The list is walked from the back because entries are removed on the way, and removal shifts
    // only those already visited. The test comes before the decrement, so three entries are
    // visited as 2, 1, 0 and an empty list ends at once without the unsigned index wrapping.
    for (unsigned long k = m_aReferencedEdgeuses.GetSize(); k-- > 0;) {
        GkFilletEdgeuse* ru = m_aReferencedEdgeuses[k];
        if (!ru->GetFilletGeom())
            GKFG_FAIL(1006);
        GkFilletEdge* e = static_cast<GkFilletEdge*>(ru->GetEdge());
        if (!e || e->GetFilletCorner() != corner)
            continue;
        // At corners of type 9 or 3 the primary edgeuse of a corner edge stays with this patch;
        // only the others move.
        if ((cornerType == 9 || cornerType == 3) && ru == e->GetPrimaryEdgeuse())
            continue;
        // The edgeuse is off this list and its pointer cleared before the new patch is set, so it
        // is never listed here while pointing there.
        m_aReferencedEdgeuses.RemoveAt(k, 1);
        ru->m_pFilletGeom = nullptr;
        ru->SetFilletGeom(p2);
        // The UV curves on both sides are freed, leaving the edge without any until new ones are
        // set.
        my_replace_uv_curve(ru, nullptr);
        GkEdgeuse* mate = ru->GetMate();
        if (mate)
            my_replace_uv_curve(mate, nullptr);
        unsigned long index = 0;
        if (m_aSideEdgeuses.FindElement(ru, index))
            m_aSideEdgeuses.RemoveAt(index, 1);
    }
    return 1000;
}

// Sets the four rail end vertices of a patch that closes a gap next to the solver's last patch.
// One rail end must lie on a corner of that patch's surface at maximum u; the corner across from
// it becomes the start of the other rail. The remaining positions come from the vertices already
// there and from a face met at the gap. The rails' curves are not made here.
long GkFilletGeom::MakeGapFiller()
{
    GkFilletGeom* lastGeom = m_pSolver ? m_pSolver->GetLastFilletGeom() : nullptr;
    GkBSplineSurface* s = lastGeom ? lastGeom->GetFilletSurface() : nullptr;
    if (!s || !m_pRails[0] || !m_pRails[1])
        GKFG_FAIL(1006);
    GkFilletVertex* vs[2];
    GkFilletVertex* ve[2];
    for (int i = 0; i < 2; ++i) {
        vs[i] = static_cast<GkFilletVertex*>(m_pRails[i]->GetVertex());
        ve[i] = static_cast<GkFilletVertex*>(m_pRails[i]->GetOtherVertex(vs[i]));
        if (!vs[i] || !ve[i])
            GKFG_FAIL(1006);
    }
    GkExtent2d const d = s->GetNaturalUVDomain();
    GkVector3d a, b;
    long status = s->EvaluatePoint(GkVector2d(d.GetMax().x, d.GetMax().y), a);
    if (status == 1000)
        status = s->EvaluatePoint(GkVector2d(d.GetMax().x, d.GetMin().y), b);
    if (status != 1000)
        GKFG_FAIL(status);
    double const tol = m_pSolver->GetApproximationTol();
    // k is the rail whose far vertex sits on a corner of the end section, and q is the opposite
    // corner, at the other v limit. Example: if rail 0 ends at the corner of maximum v, k is 0 and
    // q is the corner of minimum v. If neither rail matches within tolerance, k stays -1 and the
    // result is 1001.
    int k = -1;
    GkVector3d q;
    for (int i = 0; i < 2; ++i) {
        GkVector3d const p = ve[i]->GetPoint();
        if ((p - a).Length() < tol) {
            q = b;
            k = i;
        } else if ((p - b).Length() <= tol) {
            q = a;
            k = i;
        }
    }
    if (k < 0)
        GKFG_FAIL(1001);
    // Everything that can fail is looked up before any vertex changes.
    GkVertexuse* u = nullptr;
    {
        GkTA<GkVertexuse*> uses(0, nullptr, 0);
        ve[1 - k]->GetAllAs<GkVertexuse>(uses);
        for (unsigned long j = 0; j < uses.GetSize() && !u; ++j) {
            if (!uses[j]->IsEdgeVertexuse())
                continue;
            GkFilletEdge* e = static_cast<GkFilletEdge*>(uses[j]->GetEdgeuse()->GetEdge());
            if (e && e->GetFilletEdgeType() == GK_FE_RAIL && e != m_pRails[1 - k])
                u = uses[j];
        }
    }
    // The same search at the matching rail's far vertex, this time for the original face of the
    // foreign rail. That face's surface turns the stored UV point into the vertex's new position.
    GkFace* f = nullptr;
    {
        GkTA<GkVertexuse*> uses(0, nullptr, 0);
        ve[k]->GetAllAs<GkVertexuse>(uses);
        for (unsigned long j = 0; j < uses.GetSize() && !f; ++j) {
            if (!uses[j]->IsEdgeVertexuse())
                continue;
            GkFilletEdge* e = static_cast<GkFilletEdge*>(uses[j]->GetEdgeuse()->GetEdge());
            if (e && e->GetFilletEdgeType() == GK_FE_RAIL && e != m_pRails[k])
                f = e->GetOriginalFace();
        }
    }
    if (!u || !f || !f->GetSurface())
        GKFG_FAIL(1006);
    GkVector2d const uv = static_cast<GkFilletVertexuse*>(u)->GetTsectPnt()->m_vUV[k][0];
    GkVector3d moved;
    status = f->GetSurface()->EvaluatePoint(uv, moved);
    if (status != 1000)
        GKFG_FAIL(status);
    vs[1 - k]->SetFilletVertexType(GK_FV_MATE);
    vs[1 - k]->SetPoint(q);
    // The type and point of this far vertex pass to the start of the same rail, so both have to be
    // read before the lines below overwrite them.
    GkFilletVertexType const tk = ve[k]->GetFilletVertexType();
    GK_ASSERT(tk == GK_FV_RAIL_X_EDGEUSE);
    vs[k]->SetFilletVertexType(tk);
    vs[k]->SetPoint(ve[k]->GetPoint());
    ve[k]->SetFilletVertexType(GK_FV_MATE);
    // The two far vertices become each other's mate, in slot 0 on both sides; setting one alone
    // would leave the pair one-sided.
    ve[k]->SetMate(0, ve[1 - k]);
    ve[1 - k]->SetMate(0, ve[k]);
    // The move comes last, because the start vertex of this rail has just taken the old position.
    ve[k]->SetPoint(moved);
    return 1000;
}
