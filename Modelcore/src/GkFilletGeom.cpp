// The entities of the fillet B-rep: the pseudo B-rep itself, fillet vertices
// and their uses, fillet edges and their uses, and the link from a fillet edge
// to the edges of the fillet-face B-rep made from it.

#include "GkFilletGeom.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkExtent1d.h"
#include "GkObjDelete.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "gkos_error.h"

#include <cstring>

// Ties fillet edges, vertices and their uses together in the pseudo B-rep and takes the ties apart
// again on destruction. MakeFilletEdge builds an edge with two opposed uses, each starting at one
// end vertex; SetFilletGeom then joins a use to a patch, and a vertex reaches its patches by going
// from vertex use to edge use. FindFilletBrepEdge hangs one shared attribute on a fillet edge and
// its matching B-rep edges, and the two getters read the matches back from the attribute's users.
// Because the links are plain pointers, the destructors clear the ones that lead back to a dying
// object.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

// ---- GkFilletBrep -------------------------------------------------------------------

GkFilletBrep::GkFilletBrep() : GkBrep() { SetEditInProgress(1); }

// Vertices go one by one: first no vertex may point at another.
GkFilletBrep::~GkFilletBrep()
{
    GkTopology* head = m_pVertices ? m_pVertices->GetList() : nullptr;
    // The list is circular, so the walk ends on meeting the head again, not on null. The cast
    // skips plain vertices, which have no mates.
    for (GkTopology* e = head; e;) {
        GkFilletVertex* vertex = dynamic_cast<GkFilletVertex*>(e);
        if (vertex) {
            vertex->SetMate(0, nullptr);
            vertex->SetMate(1, nullptr);
        }
        e = e->GetNext();
        if (e == head)
            break;
    }
}

long GkFilletBrep::AddEdge(GkFilletEdge* edge)
{
    // A null edge or a missing list is returned as 1006 without a report, and adding and removing
    // vertices and edges all do the same.
    if (!edge || !m_pEdges)
        return 1006;
    return m_pEdges->PostInsert(edge);
}

long GkFilletBrep::AddVertex(GkFilletVertex* vertex)
{
    if (!vertex || !m_pVertices)
        return 1006;
    return m_pVertices->PostInsert(vertex);
}

long GkFilletBrep::RemoveEdge(GkFilletEdge* edge)
{
    if (!edge || !m_pEdges)
        return 1006;
    // The edge is only taken off the list here and is not deleted.
    return m_pEdges->Remove(edge);
}

// ---- GkFilletVertex ---------------------------------------------------------------------

namespace {

// Indexed by the numeric vertex type, so the order has to follow the enumeration. A null entry
// keeps the place of a value that has no name.
const char* const kVertexTypeNames[] = {"GK_FV_FILLET_X_FILLET",
                                        "GK_FV_FILLET_X2_FILLETS",
                                        "GK_FV_MATE",
                                        "GK_FV_ON_VERTEX",
                                        "GK_FV_ON_CROSS_SECTION",
                                        nullptr,
                                        nullptr,
                                        "GK_FV_RAIL_X_RAIL",
                                        "GK_FV_RAIL_X_EDGEUSE",
                                        nullptr,
                                        "GK_FV_RAIL_X_EXTENDED_EDGEUSE",
                                        "GK_FV_SETBACK"};

// Indexed by edge type in the same way; GK_FE_RAIL, for instance, must stay at index 9.
const char* const kEdgeTypeNames[] = {nullptr,
                                      "GK_FE_CROSS_SECTION",
                                      nullptr,
                                      "GK_FE_FILLET_END",
                                      "GK_FE_FILLET_X_FILLET",
                                      "GK_FE_FILLET_X_SIDE_FACE",
                                      "GK_FE_ON_EDGE",
                                      "GK_FE_ON_EXTEND_EDGE",
                                      nullptr,
                                      "GK_FE_RAIL",
                                      "GK_FE_RAIL_EXTENSION",
                                      "GK_FE_RAIL_RAIL_INTERPOLATION"};

// Blending and cliff rails count as rails here. GetVUAtRailEnd uses this wider test, while
// GetFilletGeoms accepts GK_FE_RAIL alone.
int my_is_rail_type(GkFilletEdgeType type)
{
    return type == GK_FE_RAIL || type == GK_FE_BLENDING_RAIL || type == GK_FE_CLIFF_RAIL;
}

} // namespace

GkFilletVertex::GkFilletVertex(GkFilletBrep* brep, GkFilletCorner* corner)
    : GkVertex(), m_eFilletVertexType(GK_FV_UNSET), m_sPointClass(), m_eStatus(GK_FS_UNPROCESSED),
      m_pFilletCorner(corner)
{
    m_pMates[0] = m_pMates[1] = nullptr;
    // The vertex enters the B-rep's list by itself, so callers must not add it again. Without a
    // B-rep it stays unlisted.
    if (brep)
        brep->AddVertex(this);
}

GkFilletVertex::~GkFilletVertex()
{
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    // The uses are gathered into an array first, since deleting them while walking the vertex's
    // own list would pull the list from under the loop.
    GetAllAs<GkVertexuse>(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        delete uses[i];
    for (int k = 0; k < 2; ++k) {
        GkFilletVertex* mate = m_pMates[k];
        if (!mate)
            continue;
        // Clears the slot through which a mate points back. At most one slot per mate is cleared
        // here; the walk over the list below tests both.
        if (mate->m_pMates[0] == this)
            mate->m_pMates[0] = nullptr;
        else if (mate->m_pMates[1] == this)
            mate->m_pMates[1] = nullptr;
    }
    // A mate link need not run both ways: no vertex of the B-rep may keep
    // pointing at this one.
    GkOwningTopology* list = GetOwner();
    // A vertex that is in no list has no owner, and the walk is then skipped.
    GkTopology* head = list ? list->GetList() : nullptr;
    for (GkTopology* e = head; e;) {
        // The list may hold the plain vertex of the B-rep's vertex shell too.
        GkFilletVertex* other = e != this ? dynamic_cast<GkFilletVertex*>(e) : nullptr;
        for (int k = 0; other && k < 2; ++k)
            if (other->m_pMates[k] == this)
                other->m_pMates[k] = nullptr;
        e = e->GetNext();
        if (e == head)
            break;
    }
}

void GkFilletVertex::GetName(char* text) const
{
    // As an unsigned number a negative type becomes very large, so the single upper bound test
    // refuses it too.
    unsigned long const type = (unsigned long)m_eFilletVertexType;
    if (!text || type >= sizeof kVertexTypeNames / sizeof kVertexTypeNames[0] || !kVertexTypeNames[type])
        return;
    // The text is left untouched when the type has no name, so callers should set it beforehand.
    // The longest name has 29 characters, so the buffer needs at least 30.
    std::strcpy(text, kVertexTypeNames[type]);
}

GkVertexuse* GkFilletVertex::GetVUAtRailEnd(GkFilletGeom* geom, GkFilletVertexuse* exclude) const
{
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    GetAllAs<GkVertexuse>(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkVertexuse* use = uses[i];
        // Passing one rail end as exclude lets a caller ask for another rail end at the same
        // vertex.
        if (!use->IsEdgeVertexuse() || use == exclude)
            continue;
        GkFilletEdgeuse* edgeuse = static_cast<GkFilletEdgeuse*>(use->GetEdgeuse());
        GkFilletEdge* edge = edgeuse ? static_cast<GkFilletEdge*>(edgeuse->GetEdge()) : nullptr;
        if (!edge || !my_is_rail_type(edge->GetFilletEdgeType()))
            continue;
        // A null geom accepts a rail of whichever patch comes first; otherwise the use must belong
        // to the patch given.
        if (geom && edgeuse->GetFilletGeom() != geom)
            continue;
        return use;
    }
    return nullptr;
}

void GkFilletVertex::GetFilletGeoms(GkTA<GkFilletGeom*>& geoms) const
{
    geoms.ReSet();
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    GetAllAs<GkVertexuse>(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        if (!uses[i]->IsEdgeVertexuse())
            continue;
        GkFilletEdgeuse* edgeuse = static_cast<GkFilletEdgeuse*>(uses[i]->GetEdgeuse());
        GkFilletEdge* edge = edgeuse ? static_cast<GkFilletEdge*>(edgeuse->GetEdge()) : nullptr;
        // One entry is added per rail use, with no test for repeats, so a patch with two rails
        // meeting at this vertex is listed twice.
        if (edge && edge->GetFilletEdgeType() == GK_FE_RAIL && edgeuse->GetFilletGeom())
            geoms.Add(edgeuse->GetFilletGeom());
    }
}

// ---- GkFilletVertexuse --------------------------------------------------------------------

GkFilletVertexuse::GkFilletVertexuse() : GkVertexuse(), m_sUVPoint(0.0, 0.0), m_sTsectPnt()
{
    // All four UV pairs start at -1e20, far outside ordinary parameter ranges, and not at a
    // plausible (0, 0).
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
            m_sTsectPnt.m_vUV[s][k] = GkVector2d(-1e20, -1e20);
}

GkFilletVertexuse::~GkFilletVertexuse() {}

// ---- GkFilletEdge -------------------------------------------------------------------------

GkFilletEdge::GkFilletEdge(GkFilletBrep* brep, GkFilletCorner* corner)
    : GkEdge(), m_eFilletEdgeType(GK_FE_UNSET), m_pOriginalEdge(nullptr), m_pOriginalFace(nullptr),
      m_pCurveClass(nullptr), m_pFilletCorner(corner), m_eStatus(GK_FS_UNPROCESSED), m_pInsertedModelEdge(nullptr)
{
    if (brep)
        brep->AddEdge(this);
}

GkFilletEdge::~GkFilletEdge()
{
    // The edge owns its curve class, but the original edge and face and the corner are only
    // referred to and are not deleted.
    delete m_pCurveClass;
    m_pCurveClass = nullptr;
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    GetAllAs<GkEdgeuse>(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        // The start vertex use is fetched before its edge use is deleted, as it could not be
        // reached afterwards. It is also taken off its vertex first, so the vertex's list keeps no
        // entry for a deleted use.
        GkVertexuse* start = uses[i]->GetVertexuse();
        GkVertex* vertex = start ? start->GetVertex() : nullptr;
        if (vertex)
            vertex->Remove(start);
        delete uses[i];
        delete start;
    }
}

void GkFilletEdge::Draw() const
{
    // Drawing is inactive in this system; the curve is asked all the same.
    if (m_pCurve)
        m_pCurve->DrawWDeriv(m_pCurve->GetNaturalInterval(), 0);
}

void GkFilletEdge::GetName(char* text) const
{
    unsigned long const type = (unsigned long)m_eFilletEdgeType;
    if (!text || type >= sizeof kEdgeTypeNames / sizeof kEdgeTypeNames[0] || !kEdgeTypeNames[type])
        return;
    std::strcpy(text, kEdgeTypeNames[type]);
}

GkBSplineCurve* GkFilletEdge::GetOriginalUVCurve() const
{
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    // The curve is kept on the mate of the primary use, not on the primary use itself. A missing
    // use or mate gives null.
    GkEdgeuse* mate = primary ? primary->GetMate() : nullptr;
    return mate ? mate->GetUVTrimCurvePointer() : nullptr;
}

long GkFilletEdge::MakeFilletEdge(GkFilletBrep* brep, GkFilletVertex* startVertex, GkFilletVertex* endVertex,
                                  GkFilletEdge*& edge, GkFilletCorner* corner)
{
    if (!startVertex || !endVertex || !brep)
        GKFG_FAIL(1006);
    // Each new object gets a guard at once, so a return before the guards are cleared deletes
    // whatever has been made. The edge constructor has by then already entered the edge in the
    // B-rep.
    GkFilletEdge* newEdge = new (brep) GkFilletEdge(brep, corner);
    GkObjDelete edgeGuard(newEdge);
    GkFilletEdgeuse* eu1 = new (brep) GkFilletEdgeuse(brep);
    GkObjDelete eu1Guard(eu1);
    GkFilletEdgeuse* eu2 = new (brep) GkFilletEdgeuse(brep);
    GkObjDelete eu2Guard(eu2);
    GkFilletVertexuse* vu1 = new (brep) GkFilletVertexuse;
    GkObjDelete vu1Guard(vu1);
    GkFilletVertexuse* vu2 = new (brep) GkFilletVertexuse;
    GkObjDelete vu2Guard(vu2);
    if (!newEdge || !eu1 || !eu2 || !vu1 || !vu2)
        GKFG_FAIL(1006);
    // The first use starts at the start vertex and the second at the end vertex, so the two run
    // along the edge in opposite directions, as their orientations 1 and 2 record.
    vu1->SetProperty(eu1);
    vu2->SetProperty(eu2);
    long status = startVertex->PostInsert(vu1);
    if (status == 1000)
        status = endVertex->PostInsert(vu2);
    if (status != 1000)
        GKFG_FAIL(status);
    eu1->SetOrientation(1);
    eu2->SetOrientation(2);
    // One use goes in at the front and the other at the back, which keeps the first use ahead of
    // the second.
    status = newEdge->PreInsert(eu1);
    if (status == 1000)
        status = newEdge->PostInsert(eu2);
    if (status != 1000)
        GKFG_FAIL(status);
    eu1->SetFilletVertexuse(vu1);
    eu2->SetFilletVertexuse(vu2);
    // The guards let go only after the last step that can fail. The output is set after that, so a
    // failed call leaves the caller's pointer as it was.
    edgeGuard.Clear();
    eu1Guard.Clear();
    eu2Guard.Clear();
    vu1Guard.Clear();
    vu2Guard.Clear();
    edge = newEdge;
    return 1000;
}

long GkFilletEdge::FindFilletBrepEdge(const GkContext& context, const GkTA<GkEdge*>& edges, int onCurve)
{
    // One link per fillet edge: a second search extends the first one's link.
    GkAttribute* link = FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID);
    // Remembers whether this call created the link, because a failing search may remove only what
    // it added itself.
    int const made = link ? 0 : 1;
    if (!link) {
        // One shared link for the fillet edge and its matches, gone with the last of them.
        link = new (context) GkAttribute(GK_FILLET_BREP_EDGE_LINK_ID, GK_ATTR_SHARE_DELETE);
        if (!link)
            GKFG_FAIL(1006);
        AddAttribute(link);
    }
    GkTA<GkEdge*> linked(0, nullptr, 0);
    // A search that fails takes back what it linked, and a link it made.
    auto fail = [&](long code) {
        for (unsigned long i = 0; i < linked.GetSize(); ++i)
            linked[i]->RemoveAttribute(link, 1);
        // A link left by an earlier search stays with its matches; only one made by this call is
        // taken off the edge and deleted.
        if (made) {
            RemoveAttribute(link, 1);
            delete link;
        }
        GK_REPORT(code);
        return code;
    };
    if (!m_pCurve)
        return fail(1006);
    // A curve shrunk to a point has no midpoint worth matching. The call succeeds with the link in
    // place but no B-rep edge added, so after a first search GetFilletBrepEdge gives null.
    if (m_pCurve->IsDegenerate(1e-12))
        return 1000;
    GkExtent1d const natural = m_pCurve->GetNaturalInterval();
    GkVector3d p;
    // The middle of the parameter interval is the test point: [2, 6] gives 4. Candidates are
    // measured over the edge's own interval, which may cover just a part of its curve.
    long status = m_pCurve->EvaluatePoint(natural.GetMin() + 0.5 * natural.GetLength(), p);
    if (status != 1000)
        return fail(status);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* candidate = edges[i];
        GkCurve* curve = candidate ? candidate->GetCurve() : nullptr;
        if (!curve)
            continue;
        GkExtent1d const interval = candidate->GetInterval();
        GkVector3d q;
        status = curve->EvaluatePoint(interval.GetMin() + 0.5 * interval.GetLength(), q);
        if (status != 1000)
            return fail(status);
        // Without onCurve the midpoints must coincide within the candidate's tolerance, and the
        // first match ends the search. This suits edges that run over the same stretch as the
        // fillet edge.
        if (!onCurve) {
            if ((q - p).Length() < candidate->GetTolerance()) {
                candidate->AddAttribute(link);
                return 1000;
            }
            continue;
        }
        GkSolutionArray solutions(4, nullptr);
        // With onCurve the candidate's midpoint may lie anywhere on the fillet curve, which finds
        // the pieces of a divided edge. If a straight edge from 0 to 10 is split at 4, the pieces
        // have midpoints 2 and 7: neither matches the midpoint 5, but both lie on the curve.
        status = m_pCurve->GlobalPointSolve(natural, 0, q, candidate->GetTolerance(), nullptr, nullptr, 0, solutions);
        if (status != 1000)
            return fail(status);
        // An edge that carries this link from an earlier search is not given it again, which would
        // list it twice.
        if (solutions.GetSize() > 0 && candidate->FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID) != link) {
            candidate->AddAttribute(link);
            linked.Add(candidate);
        }
    }
    // Only edges linked by this search count. Finding none, in either mode, ends in 1001 with the
    // link undone if this call made it.
    if (linked.GetSize())
        return 1000;
    return fail(1001);
}

GkEdge* GkFilletEdge::GetFilletBrepEdge() const
{
    GkAttribute* link = FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID);
    if (!link)
        return nullptr;
    GkTA<GkAObject*> users(0, nullptr, 0);
    link->GetUsers(users);
    for (unsigned long i = 0; i < users.GetSize(); ++i)
        if (users[i] != static_cast<const GkAObject*>(this))
            return static_cast<GkEdge*>(users[i]);
    return nullptr;
}

long GkFilletEdge::GetFilletBrepEdges(GkTA<GkEdge*>& edges) const
{
    // The list is emptied first, so an edge that was never linked gives success with an empty
    // list, not leftovers from the caller.
    edges.ReSet();
    GkAttribute* link = FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID);
    if (!link)
        return 1000;
    GkTA<GkAObject*> users(0, nullptr, 0);
    link->GetUsers(users);
    for (unsigned long i = 0; i < users.GetSize(); ++i)
        if (users[i] != static_cast<const GkAObject*>(this))
            edges.Add(static_cast<GkEdge*>(users[i]));
    return 1000;
}

// ---- GkFilletEdgeuse ----------------------------------------------------------------------

GkFilletEdgeuse::GkFilletEdgeuse(GkFilletBrep* brep) : GkEdgeuse(), m_pFilletGeom(nullptr)
{
    GkRegion* region = brep ? brep->GetInfiniteRegion() : nullptr;
    if (!region)
        return;
    // Uses made for one B-rep share the first shell of its infinite region. The first use to find
    // none has a shell made together with a vertex, which is why plain vertices can turn up among
    // the fillet vertices.
    GkShell* shell = static_cast<GkShell*>(region->GetList());
    if (!shell) {
        GkVertex* vertex = nullptr;
        if (brep->MakeShellVertexTopology(region, shell, vertex) != 1000)
            return;
        // Read again from the region, so the use is attached to the shell that is really in its
        // list.
        shell = static_cast<GkShell*>(region->GetList());
    }
    if (shell)
        SetUser(GK_TYPE_SHELL, shell);
}

GkFilletEdgeuse::~GkFilletEdgeuse()
{
    // The patch keeps a list of the uses that refer to it, so the use signs off before it goes.
    if (m_pFilletGeom)
        m_pFilletGeom->RemoveReferencedFilletEdgeuse(this);
    m_pFilletGeom = nullptr;
}

GkFilletGeom* GkFilletEdgeuse::SetFilletGeom(GkFilletGeom* geom)
{
    // A patch the use leaves must not keep it: it would reach into the use
    // after the use is gone.
    if (m_pFilletGeom && m_pFilletGeom != geom)
        m_pFilletGeom->RemoveReferencedFilletEdgeuse(this);
    // Passing null only detaches the use from its patch. The argument is returned unchanged, so
    // null comes back as null.
    if (geom)
        geom->AddReferencedFilletEdgeuse(this);
    m_pFilletGeom = geom;
    return geom;
}
