// The boolean run: intersect, close, classify face sets, copy B's chosen
// faces into A and delete A's rejected ones; and the merge of B into A one
// surface of B at a time.

#include "GkMerge.h"

#include "GkAttribute.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkCacheMgrBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMergeInternal.h"
#include "GkPointClass.h"
#include "GkRelation.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTopologyTraverser.h"
#include "GkTopologyTraverserInternal.h"
#include "GkVertex.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <memory>
#include <vector>

#define GKMG_REPORT(code) gkos_ErrorMessage((long)(code), "GkMerge", __LINE__, (unsigned short const*)0)

namespace {

long my_not_yet()
{
    GKMG_REPORT(1001);
    return 1001;
}

} // namespace

namespace {

// Fractions of an edge at which face sets of A and of B are tested.
const double kPrimarySampleFraction = 0.45678;
const double kOtherSampleFraction = 0.456789;

GkRegion* my_region(const GkEdgeuse* edgeuse)
{
    GkShell* shell = edgeuse ? edgeuse->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

GkRegion* my_region(const GkFaceuse* faceuse)
{
    GkShell* shell = faceuse ? faceuse->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

int my_void(const GkRegion* region) { return region ? region->IsVoid() : 0; }

// Restores a context's doing-boolean flag; runs nest.
class GkDoingBooleanScope {
public:
    explicit GkDoingBooleanScope(const GkContext* context)
        : m_pContext(const_cast<GkContext*>(context)), m_nSaved(context ? context->GetDoingBoolean() : 0)
    {
        if (m_pContext)
            m_pContext->SetDoingBoolean(1);
    }
    ~GkDoingBooleanScope()
    {
        if (m_pContext)
            m_pContext->SetDoingBoolean(m_nSaved);
    }
    GkDoingBooleanScope(const GkDoingBooleanScope&) = delete;
    GkDoingBooleanScope& operator=(const GkDoingBooleanScope&) = delete;

private:
    GkContext* m_pContext;
    int m_nSaved;
};

// Raises the evaluation-cache limits of a context for the run.
class GkCacheLimitScope {
public:
    explicit GkCacheLimitScope(const GkContext* context)
        : m_sMgr(const_cast<GkContext*>(context), 10000, 1000, 1000, 1000)
    {
        m_sMgr.OnStack(context);
    }

private:
    GkCacheMgrBrep m_sMgr;
};

// Files a set: into keep when the test region's void flag equals keepWhenVoid.
void my_file(int inVoid, int keepWhenVoid, GkTA<GkFace*>& set, GkTA<GkFace*>& keep, GkTA<GkFace*>& remove)
{
    ((inVoid != 0) == (keepWhenVoid != 0) ? keep : remove).Append(set);
}

// Where a face chooser keeps a face of one operand: 1 when it keeps the face
// only in the other operand's void, 0 only in its material, -1 when on both
// sides or when it refuses the face, -2 when on neither. The face is asked
// alone, not with the piece around it: a chooser that reads the piece (a
// feature's own faces, say) may keep the face on neither side where it would
// keep the piece on one.
int my_chooser_keeps(GkMergeCallBack* chooser, GkBooleanOperationType op, GkBrep* brep, bool primary, GkFace* face)
{
    const GkContext& ctx = *face->GetContext();
    bool kept[2] = {false, false};
    for (int inVoid = 0; inVoid < 2; ++inVoid) {
        GkTA<GkFace*> keep(ctx), remove(ctx), set(ctx);
        set.Add(face);
        long const status = primary ? chooser->BrepSelectFaces(op, brep, inVoid, keep, remove, set)
                                    : chooser->OtherSelectFaces(op, brep, inVoid, keep, remove, set);
        if (status != 1000)
            return -1;
        unsigned long at = 0;
        kept[inVoid] = keep.FindElement(face, at) != 0;
    }
    if (kept[0] == kept[1])
        return kept[0] ? -1 : -2;
    return kept[1] ? 1 : 0;
}

// The region of a B-rep holding a point; the B-rep's editing flag is
// cleared for the one solve. A point not in a region is 1001.
long my_region_holding(GkBrep* against, const GkVector3d& point, int boundary, GkRegion*& region)
{
    region = nullptr;
    GkPointClass pc;
    long status = 1000;
    {
        GkEditFlagScope solvable(against, 0);
        status = against->Point3DClassify(point, 1e-12, boundary, pc);
    }
    if (status == 1000 && pc.m_lPointClass != GK_POINT_IN_REGION)
        status = 1001;
    if (status != 1000) {
        GKMG_REPORT(status);
        return status;
    }
    region = static_cast<GkRegion*>(pc.m_pObject);
    return 1000;
}

void my_add_piece(GkTA<GkFace*>& pieces, GkTA<unsigned long>& counts, const GkTA<GkFace*>& set)
{
    pieces.Append(set);
    counts.Add(set.GetSize());
}

// The copy of one piece, the faces of the pieces B-rep on one surface, into
// the fresh B-rep of a piece after piece run with separate pieces. The run
// names it only when the intersection stage finds an empty B-rep idle
// against the pieces B-rep with wires and lamina edges left out, as the
// copies leave them: no isolated vertex, no edge with its own curve that is
// not a plain edge, no composite edge whose curve is not its own. The stage
// would walk the whole pieces B-rep for every piece to find that again; the
// copies only read the pieces B-rep, mark it, relate its elements and tell
// them of their copies, which changes nothing the test reads.
struct my_piece_copy {
    const GkMerge* merge;
    const GkBrep* copy;       // A, empty
    const GkBrep* pieces;     // B
    const GkSurface* surface; // the subset's one surface
};

thread_local const my_piece_copy* t_pieceCopy = nullptr;

thread_local const GkMergeSectorsFound* t_sectorsFound = nullptr;

// The merge whose run of a piece into A the next piece's subset run follows.
// Nothing between the end of the one and the start of new marks in the
// other's first closing pass reads a mark of A: the rest of the piece after
// piece loop makes no query, and the subset run works on the next piece's
// fresh B-rep and the pieces B-rep alone.
thread_local const GkMerge* t_followedMerge = nullptr;

// Names the merge followed for the one run it makes.
class my_followed_scope {
public:
    explicit my_followed_scope(const GkMerge* merge) : m_pSaved(t_followedMerge) { t_followedMerge = merge; }
    ~my_followed_scope() { t_followedMerge = m_pSaved; }
    my_followed_scope(const my_followed_scope&) = delete;
    my_followed_scope& operator=(const my_followed_scope&) = delete;

private:
    const GkMerge* m_pSaved;
};

// The piece's B-rep a piece after piece run merges into A and then deletes.
struct my_piece_merge {
    const GkMerge* merge;
    const GkBrep* into;  // A
    const GkBrep* piece; // the piece's B-rep
};

thread_local const my_piece_merge* t_pieceMerge = nullptr;

// Names the piece's B-rep for its merge into A.
class my_piece_merge_scope {
public:
    explicit my_piece_merge_scope(const my_piece_merge* merge) : m_pSaved(t_pieceMerge) { t_pieceMerge = merge; }
    ~my_piece_merge_scope() { t_pieceMerge = m_pSaved; }
    my_piece_merge_scope(const my_piece_merge_scope&) = delete;
    my_piece_merge_scope& operator=(const my_piece_merge_scope&) = delete;

private:
    const my_piece_merge* m_pSaved;
};

// Hands the sectors found to the copies made while it lives.
class my_sectors_scope {
public:
    explicit my_sectors_scope(const GkMergeSectorsFound* found) : m_pSaved(t_sectorsFound) { t_sectorsFound = found; }
    ~my_sectors_scope() { t_sectorsFound = m_pSaved; }
    my_sectors_scope(const my_sectors_scope&) = delete;
    my_sectors_scope& operator=(const my_sectors_scope&) = delete;

private:
    const GkMergeSectorsFound* m_pSaved;
};

// The edits ProcessWires has made on this thread: the wires and isolated
// vertices it deleted or copied.
thread_local unsigned long t_wireEdits = 0;

// Names a piece's copy for the one subset run it makes.
class my_piece_copy_scope {
public:
    explicit my_piece_copy_scope(const my_piece_copy* copy) : m_pSaved(t_pieceCopy) { t_pieceCopy = copy; }
    ~my_piece_copy_scope() { t_pieceCopy = m_pSaved; }
    my_piece_copy_scope(const my_piece_copy_scope&) = delete;
    my_piece_copy_scope& operator=(const my_piece_copy_scope&) = delete;

private:
    const my_piece_copy* m_pSaved;
};

// What the intersection stage asks of the B-rep other than the empty one
// before it finds the pair idle, with wires and lamina edges not taking part.
bool my_idle_against_empty(const GkBrep& brep)
{
    if (gkmg_AnyListed<GkVertex>(brep.GetVertexList(),
                                 [](const GkVertex* vertex) { return vertex->IsShellVertex() != 0; }))
        return false;
    if (gkmg_AnyListed<GkEdge>(brep.GetEdgeList(), [](GkEdge* edge) {
            const GkCurve* curve = edge->GetCurve();
            return curve != nullptr && curve->GetOwner() == edge && edge->GetType() != GK_TYPE_EDGE;
        }))
        return false;
    GkTA<GkCEdge*> composites(*brep.GetContext());
    brep.GetCEdges(composites);
    for (unsigned long i = 0; i < composites.GetSize(); ++i) {
        const GkCurve* curve = composites[i]->GetCurve();
        if (curve != nullptr && (curve->GetOwner() != composites[i] || composites[i]->GetType() != GK_TYPE_CEDGE))
            return false;
    }
    return true;
}

} // namespace

void GkMergeSectorsFound::Keep(const GkEdge* edge, const GkEdgeuse* query, long status, GkEdgeuse* sector,
                               GkFaceuse* coincident)
{
    if (count >= kRecords)
        return;
    GkEdgeuse* ringBuffer[kRing];
    GkTA<GkEdgeuse*> ring(kRing, ringBuffer, 0);
    ring.SetContext(edge->GetContext());
    edge->GetEdgeuses(ring);
    if (ring.GetSize() > (unsigned long)kRing)
        return;
    Found& f = found[count++];
    f.edge = edge;
    f.query = query;
    f.status = status;
    f.sector = sector;
    f.coincident = coincident;
    f.ringSize = ring.GetSize();
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        f.ring[i] = ring[i];
}

bool GkMergeSectorsFound::Take(const GkEdge* edge, const GkEdgeuse* query, long& status, GkEdgeuse*& sector,
                               GkFaceuse*& coincident) const
{
    for (int k = 0; k < count; ++k) {
        const Found& f = found[k];
        if (f.edge != edge || f.query != query)
            continue;
        GkEdgeuse* ringBuffer[kRing];
        GkTA<GkEdgeuse*> ring(kRing, ringBuffer, 0);
        ring.SetContext(edge->GetContext());
        edge->GetEdgeuses(ring);
        if (ring.GetSize() != f.ringSize)
            return false;
        for (unsigned long i = 0; i < ring.GetSize(); ++i)
            if (ring[i] != f.ring[i])
                return false;
        status = f.status;
        sector = f.sector;
        coincident = f.coincident;
        return true;
    }
    return false;
}

const GkMergeSectorsFound* gkmg_SectorsFound() { return t_sectorsFound; }

bool gkmg_PieceGoes(const GkMerge* merge, const GkBrep* primary, const GkBrep* other)
{
    const my_piece_merge* const named = t_pieceMerge;
    return named != nullptr && named->merge == merge && named->into == primary && named->piece == other;
}

namespace {
thread_local const GkBrep* t_piecesGo = nullptr;
} // namespace

gkmg_PiecesGoScope::gkmg_PiecesGoScope(const GkBrep* pieces) : m_pSaved(t_piecesGo) { t_piecesGo = pieces; }

gkmg_PiecesGoScope::~gkmg_PiecesGoScope() { t_piecesGo = m_pSaved; }

bool gkmg_PieceCopyFromPiecesThatGo(const GkMerge* merge, const GkBrep* primary, const GkBrep* other)
{
    const my_piece_copy* const named = t_pieceCopy;
    return named != nullptr && t_piecesGo != nullptr && named->merge == merge && named->copy == primary &&
           named->pieces == other && t_piecesGo == other;
}

long GkMerge::ManifoldBoolean(GkBooleanOperationType op, GkBrep*& result)
{
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    GkBrep* b = ti.GetOtherBrep();
    if (a == nullptr || b == nullptr || a == b || op < 0 || op > 5) {
        GKMG_REPORT(1001);
        return 1001;
    }
    // Contexts are captured before anything can be deleted.
    const GkContext* contextA = a->GetContext();
    const GkContext* contextB = b->GetContext();
    GkCacheLimitScope limitsA(contextA);
    GkCacheLimitScope limitsB(contextB);
    GkDoingBooleanScope booleanA(contextA);
    GkDoingBooleanScope booleanB(contextB != contextA ? contextB : nullptr);
    GkEditFlagScope editingA(a, 1);
    GkEditFlagScope editingB(b, 1);
    GkSetMakeComposites(a, b);

    // A piece copied into its empty B-rep (see my_piece_copy): the stage
    // finds nothing to intersect and does nothing, and the subset is the
    // one surface.
    const my_piece_copy* const piece = t_pieceCopy;
    const bool pieceCopy = piece != nullptr && piece->merge == this && piece->copy == a && piece->pieces == b &&
                           op == GK_BOOLEAN_MERGE_SUBSET && ti.HasSubset() && ti.m_bWireEdges == 0 &&
                           ti.m_nLaminaEdgeMode == 0;
    // A piece's merge into A that the next piece's run follows, with nothing
    // but the merge itself choosing faces (see the walks over A below).
    const bool followed = t_followedMerge == this && op == GK_BOOLEAN_MERGE && !m_pMergeCallBack &&
                          !m_bImprinting && !m_bCookieCutter;
    // A run nested in this one is not the one followed.
    my_followed_scope nested(nullptr);
    // A union, common or cut of two closed solids bounds a closed solid:
    // a result left with an open boundary is a failed run, however far it
    // got, and is not handed out as one. Whether the operands were closed
    // is asked before the intersection edits them.
    bool closedOperands = false;
    if (op <= GK_BOOLEAN_SUBTRACTION && m_bManifold && !m_pMergeCallBack && !m_bImprinting && !m_bCookieCutter &&
        !pieceCopy) {
        GkTA<GkEdge*> open(*contextA);
        closedOperands = a->GetLaminaEdges(open) == 1000 && open.GetSize() == 0;
        if (closedOperands) {
            GkTA<GkEdge*> openB(*contextB);
            closedOperands = b->GetLaminaEdges(openB) == 1000 && openB.GetSize() == 0;
        }
    }
    long status = pieceCopy ? 1000 : ti.IntersectInsertRelate();
    if (status != 1000) {
        GKMG_REPORT(status);
        return status;
    }

    const GkContext& ctx = *contextA;
    // A piece's copy: B's faces on the piece's surface, in B's list order.
    GkFace* onSurfaceRoom[16];
    GkTA<GkFace*> onSurface(16, onSurfaceRoom, 0);
    onSurface.SetContext(&ctx);
    GkTA<GkFace*> keepA(ctx), removeA(ctx), keepB(ctx), removeB(ctx), set(ctx);
    GkTA<GkFace*> coincidentA(ctx), coincidentB(ctx), pointClassified(ctx);
    GkTA<GkFace*> piecesA(ctx), piecesB(ctx);
    GkTA<unsigned long> countsA(ctx), countsB(ctx);
    // The sectors the classification finds for B's edgeuses at A's edges,
    // for the copy of B's first kept face (see GkMergeSectorsFound). A
    // callback may edit either B-rep; an imprint or cookie cut copies no
    // face as a merge does.
    GkMergeSectorsFound sectors;
    sectors.merge = this;
    sectors.primary = a;
    sectors.other = b;
    bool sectorsHeld = !m_pMergeCallBack && !m_bImprinting && !m_bCookieCutter;
    GkTopologyTraverser traverser;
    const auto collect = [&](GkFace* seed) -> long {
        set.ReSet();
        long s = traverser.CollectFaces(seed, set);
        if (s != 1000)
            GKMG_REPORT(s);
        return s;
    };
    const auto unmarkAll = [&]() {
        a->NewMark2();
        if (contextB != contextA)
            b->NewMark2();
    };
    // The walks over A from faces of A at the common edges, on a merge
    // followed. Such a merge files the faces it collects in keepA and nothing
    // more, and keepA is read only when a coincidence restarts the cycle. Of
    // the marks the walks leave, the cycle reads only those of A's faces at
    // the common edges, to pass over faces already collected; after it,
    // nothing of the run reads a mark of A: ProcessWires reads those of A's
    // wire edges and of its vertices on wires only, and of its isolated
    // vertices, which a walk over faces never reaches, and the rest of the
    // run, and of the merge followed until new marks, reads none or starts
    // new marks first. So a walk stops once it has marked every face at the
    // common edges that may lie on its side (one meeting a shell of its
    // start's): on a piece after piece merge that is a few faces near the
    // piece, where the walk went over the whole accumulated B-rep. Before
    // the cycle reads a face's mark, a walk that would mark the face goes on
    // to its end; walks of apart faces mark apart elements, and each goes on
    // as if the others had not stopped. A coincidence, before its fix edits
    // A, has every walk go on to its end with A as it was, and files their
    // faces in keepA in the order they would have been; so does an error
    // met in the cycle.
    struct my_walk_over_a {
        GkTA<GkFace*> faces;
        std::unique_ptr<GkFaceFlood> walk;
        explicit my_walk_over_a(const GkContext& context) : faces(context) {}
    };
    std::vector<std::unique_ptr<my_walk_over_a>> walksOverA;
    GkTA<GkFace*> atCommon(ctx), nearStart(ctx);
    bool atCommonListed = false;
    const auto finishWalks = [&]() {
        for (auto& w : walksOverA) {
            w->walk->Walk();
            keepA.Append(w->faces);
        }
        walksOverA.clear();
    };
    const auto shellsOf = [](GkFace* face, GkShell* shells[2]) {
        GkFaceuse *up = nullptr, *down = nullptr;
        face->GetFaceuses(up, down);
        shells[0] = up ? up->GetShell() : nullptr;
        shells[1] = down ? down->GetShell() : nullptr;
    };

    for (int cycle = 0; cycle < 10; ++cycle) {
        sectors.count = 0;
        for (GkTA<GkFace*>* list : {&keepA, &removeA})
            for (unsigned long i = 0; i < list->GetSize(); ++i)
                if (GkTopology* other = ti.GetOther((*list)[i]))
                    ti.RemoveRelationship((*list)[i], other);
        keepA.ReSet();
        removeA.ReSet();
        keepB.ReSet();
        removeB.ReSet();
        set.ReSet();
        piecesA.ReSet();
        piecesB.ReSet();
        countsA.ReSet();
        countsB.ReSet();
        pointClassified.ReSet();
        walksOverA.clear();
        atCommonListed = false;

        // Closing passes. The common elements the last pass listed still
        // hold after it when it asked nothing to close, re-intersect or fill:
        // only marks were set since, and the lists walk all of A.
        bool commonListed = false;
        for (int pass = 0, changedPass = 1; pass < 10 && changedPass; ++pass) {
            changedPass = 0;
            unmarkAll();
            ti.GetCommonEdges(m_aCommonEdges, m_aOtherCommonEdges);
            for (unsigned long i = 0; i < m_aCommonEdges.GetSize(); ++i) {
                m_aCommonEdges[i]->Mark2();
                m_aOtherCommonEdges[i]->Mark2();
            }
            ti.GetCommonVertices(m_aCommonVertices, m_aOtherCommonVertices);
            commonListed = true;
            GkTA<GkVertex*> openEnds(ctx);
            for (unsigned long i = 0; i < m_aCommonVertices.GetSize() && !changedPass; ++i) {
                GkVertex* va = m_aCommonVertices[i];
                GkVertex* vb = m_aOtherCommonVertices[i];
                va->Mark2();
                vb->Mark2();
                // Without closing, a vertex's count only clears the flag of
                // intersections inserted, and a clear flag leaves it nothing
                // to do: the counts are queries.
                if (!m_bManifold && ti.m_bIntersectionsInserted == 0)
                    continue;
                GkTA<GkEdge*> around(ctx);
                va->GetEdges(around);
                int count = 0;
                bool lamina = false;
                for (unsigned long e = 0; e < around.GetSize(); ++e) {
                    count += (ti.GetOther(around[e]) != nullptr) + (around[e]->IsClosed() != 0);
                    lamina = lamina || around[e]->IsLamina();
                }
                if (count != 1 || lamina)
                    continue;
                ti.m_bIntersectionsInserted = 0;
                if (m_bManifold) {
                    commonListed = false;
                    int changed = 0;
                    status = ti.CloseIntersectionLoop(va, changed);
                    if (status == 1000 && !changed)
                        status = ti.ReIntersectAtVertex(va, vb, changed);
                    if (status != 1000) {
                        GKMG_REPORT(status);
                        return status;
                    }
                    if (changed || ti.m_bIntersectionsInserted) {
                        changedPass = 1;
                        break;
                    }
                }
                openEnds.Add(va);
            }
            if (!changedPass && openEnds.GetSize() >= 2 && m_bManifold) {
                commonListed = false;
                int changed = 0;
                status = ti.FixGaps(openEnds, changed);
                if (status != 1000) {
                    GKMG_REPORT(status);
                    return status;
                }
                changedPass = changed;
            }
        }

        if (m_bImprinting && !m_bKeepOperand) {
            editingB.Release();
            delete b;
            ti.SetOtherBrep(nullptr);
            result = nullptr;
            return 1000;
        }
        if (pieceCopy) {
            // The subset holds the one surface: a face is in it when it lies
            // on that surface.
            onSurface.ReSet();
            gkmg_AnyListed<GkFace>(b->GetFaceList(), [&onSurface, piece](GkFace* face) {
                if (face->GetSurfacePointer() != piece->surface)
                    face->Mark2();
                else
                    onSurface.Add(face);
                return false;
            });
        } else if (op == GK_BOOLEAN_MERGE_SUBSET && ti.HasSubset()) {
            // Marks change no list: B's faces are walked in place.
            gkmg_AnyListed<GkFace>(b->GetFaceList(), [&ti](GkFace* face) {
                if (!ti.IsInSubset(face->GetSurfacePointer()))
                    face->Mark2();
                return false;
            });
        }
        if (!commonListed) {
            ti.GetCommonEdges(m_aCommonEdges, m_aOtherCommonEdges);
            ti.GetCommonVertices(m_aCommonVertices, m_aOtherCommonVertices);
        }

        int restart = 0;
        for (unsigned long i = 0; i < m_aCommonEdges.GetSize() && !restart; ++i) {
            for (int side = 0; side < 2 && !restart; ++side) {
                GkEdge* own = side == 0 ? m_aCommonEdges[i] : m_aOtherCommonEdges[i];
                GkEdge* theirs = side == 0 ? m_aOtherCommonEdges[i] : m_aCommonEdges[i];
                GkTA<GkEdgeuse*> uses(ctx);
                own->GetEdgeuses(uses);
                for (unsigned long u = 0; u < uses.GetSize() && !restart; ++u) {
                    GkEdgeuse* use = uses[u];
                    GkFace* face = use->GetFace();
                    if (side == 0 && !use->IsShellEdgeuse() && face != nullptr && !face->IsMarked2())
                        for (auto& w : walksOverA) {
                            // A face waiting for another walk counts as reached: the walk
                            // goes on for nothing, and the next walks are asked too.
                            if (!w->walk->Done() && w->walk->Reaches(face))
                                w->walk->Walk();
                            if (face->IsMarked2())
                                break;
                        }
                    if (use->IsShellEdgeuse() || face == nullptr || face->IsMarked2())
                        continue;
                    GkEdgeuse* sector = nullptr;
                    GkFaceuse* coincident = nullptr;
                    unsigned long const reports = gkos_ReportCount();
                    long const found = theirs->FindRadialSector(use, nullptr, 1, sector, coincident);
                    // A search that reported would report again when made again.
                    if (side == 1 && sectorsHeld && gkos_ReportCount() == reports)
                        sectors.Keep(theirs, use, found, sector, coincident);
                    if (found != 1000)
                        continue;
                    if (coincident != nullptr) {
                        finishWalks();
                        // Fixing the coincidence edits both B-reps.
                        sectorsHeld = false;
                        GkFace* otherFace = coincident->GetFace();
                        if (otherFace == nullptr || otherFace->IsMarked2())
                            continue;
                        // The four sides of the pair.
                        GkRegion* thisSide = my_region(use);
                        GkRegion* mateSide = my_region(use->GetMate());
                        GkRegion* coincidentSide = my_region(coincident);
                        GkRegion* farSide = my_region(coincident->GetOtherFaceuse());
                        const bool mixed = thisSide == mateSide || coincidentSide == farSide;
                        bool equal = false;
                        bool mixedSides = mixed;
                        if (my_void(thisSide) == my_void(coincidentSide)) {
                            if (my_void(mateSide) == my_void(farSide))
                                equal = true;
                            else
                                mixedSides = true;
                        }
                        GkFace* faceA = side == 0 ? face : otherFace;
                        GkFace* faceB = side == 0 ? otherFace : face;
                        status = FixFoundFaceCoincidence(faceA, faceB, coincidentA, coincidentB, restart);
                        if (status != 1000) {
                            GKMG_REPORT(status);
                            return status;
                        }
                        if (restart)
                            break;
                        if (op == GK_BOOLEAN_SPLIT)
                            my_add_piece(piecesA, countsA, coincidentA);
                        for (unsigned long k = 0; k < coincidentA.GetSize() && k < coincidentB.GetSize(); ++k) {
                            GkFace* fa = coincidentA[k];
                            GkFace* fb = coincidentB[k];
                            if (fa->IsMarked2() || fb->IsMarked2())
                                continue;
                            status = ti.Relate(fa, fb);
                            if (status != 1000) {
                                GKMG_REPORT(status);
                                return status;
                            }
                            fa->Mark2();
                            fb->Mark2();
                            bool keep = true;
                            if (op == GK_BOOLEAN_UNION || op == GK_BOOLEAN_INTERSECTION)
                                keep = equal || mixedSides;
                            else if (op == GK_BOOLEAN_SUBTRACTION)
                                keep = !(equal && !mixedSides);
                            if (op == GK_BOOLEAN_SPLIT)
                                continue;
                            if (m_bCookieCutter && m_pMergeCallBack && !mixedSides) {
                                // A cookie cut steered by a chooser makes the solid that the
                                // chooser's choices bound, whatever the operation code: A's faces
                                // kept outside B with B's kept inside A cut B out of A. The pair
                                // bounds that solid where its two sides differ in it: with the
                                // materials on one side, when the two operands are kept on the
                                // same side of each other; with the materials apart, when on
                                // opposite sides. A tool face kept on neither side is one the
                                // chooser keeps only as part of a piece it keeps in A's void (a
                                // piece reaching the feature's profile): the pair goes as for a
                                // tool face kept in A's void. A chooser that keeps a face on both
                                // sides leaves the pair to the operation's rule.
                                int const sideA = my_chooser_keeps(m_pMergeCallBack, op, a, true, fa);
                                int sideB = my_chooser_keeps(m_pMergeCallBack, op, b, false, fb);
                                if (sideB == -2)
                                    sideB = 1;
                                if (sideA >= 0 && sideB >= 0)
                                    keep = equal ? sideA == sideB : sideA != sideB;
                            }
                            (keep ? keepA : removeA).Add(fa);
                            (keep ? keepB : removeB).Add(fb);
                        }
                        continue;
                    }
                    if (sector == nullptr) {
                        finishWalks();
                        GKMG_REPORT(1001);
                        return 1001;
                    }
                    if (side == 0 && followed) {
                        if (!atCommonListed) {
                            atCommon.ReSet();
                            for (unsigned long c = 0; c < m_aCommonEdges.GetSize(); ++c) {
                                GkTA<GkEdgeuse*> around(ctx);
                                m_aCommonEdges[c]->GetEdgeuses(around);
                                for (unsigned long k = 0; k < around.GetSize(); ++k)
                                    if (GkFace* at = around[k]->GetFace())
                                        atCommon.Add(at);
                            }
                            atCommonListed = true;
                        }
                        GkShell* startShells[2];
                        shellsOf(face, startShells);
                        nearStart.ReSet();
                        for (unsigned long k = 0; k < atCommon.GetSize(); ++k) {
                            GkShell* their[2];
                            shellsOf(atCommon[k], their);
                            for (GkShell* shell : their)
                                if (shell && (shell == startShells[0] || shell == startShells[1])) {
                                    nearStart.Add(atCommon[k]);
                                    break;
                                }
                        }
                        walksOverA.push_back(std::make_unique<my_walk_over_a>(ctx));
                        my_walk_over_a& w = *walksOverA.back();
                        w.walk = std::make_unique<GkFaceFlood>(face, w.faces);
                        w.walk->WalkUntilMarked(nearStart.GetDataArray(), nearStart.GetSize());
                        continue;
                    }
                    status = collect(face);
                    if (status != 1000)
                        return status;
                    const int regionVoid = my_void(my_region(sector));
                    if (side == 0) {
                        if (op == GK_BOOLEAN_SPLIT)
                            my_add_piece(piecesA, countsA, set);
                        if (m_pMergeCallBack) {
                            const int inVoid = m_pMergeCallBack->IsInOtherVoidRegion(use, sector);
                            status = m_pMergeCallBack->BrepSelectFaces(op, a, inVoid, keepA, removeA, set);
                            if (status != 1000) {
                                GKMG_REPORT(status);
                                return status;
                            }
                        } else if (op == GK_BOOLEAN_UNION || op == GK_BOOLEAN_SUBTRACTION) {
                            my_file(regionVoid, 1, set, keepA, removeA);
                        } else if (op == GK_BOOLEAN_INTERSECTION) {
                            my_file(regionVoid, 0, set, keepA, removeA);
                        } else if (op != GK_BOOLEAN_SPLIT) {
                            keepA.Append(set);
                        }
                    } else {
                        if (op == GK_BOOLEAN_SPLIT)
                            my_add_piece(piecesB, countsB, set);
                        if (m_pMergeCallBack) {
                            const int inVoid = m_pMergeCallBack->IsInVoidRegion(sector, use);
                            status = m_pMergeCallBack->OtherSelectFaces(op, b, inVoid, keepB, removeB, set);
                            if (status != 1000) {
                                GKMG_REPORT(status);
                                return status;
                            }
                        } else if (op == GK_BOOLEAN_UNION) {
                            my_file(regionVoid, 1, set, keepB, removeB);
                        } else if (op == GK_BOOLEAN_INTERSECTION || op == GK_BOOLEAN_SUBTRACTION) {
                            my_file(regionVoid, 0, set, keepB, removeB);
                        } else if (op != GK_BOOLEAN_SPLIT) {
                            keepB.Append(set);
                        }
                    }
                }
            }
        }
        if (!restart)
            break;
    }

    // Faces of A away from the intersection: one point test per face set.
    // A merge keeps all of them, and nothing after this asks which were
    // kept: A's faces are not walked for it (on a piece after piece merge A
    // is the whole accumulated B-rep, and most of it lies away).
    if (op != GK_BOOLEAN_MERGE && op != GK_BOOLEAN_MERGE_SUBSET) {
        GkTA<GkFace*> facesA(ctx);
        a->GetFaces(facesA);
        for (unsigned long i = 0; i < facesA.GetSize(); ++i) {
            GkFace* face = facesA[i];
            if (face->IsMarked2())
                continue;
            GkTA<GkEdge*> edges(ctx);
            face->GetEdges(edges);
            if (edges.GetSize() == 0 || edges[0]->GetCurve() == nullptr) {
                GKMG_REPORT(1001);
                return 1001;
            }
            status = collect(face);
            if (status != 1000)
                return status;
            if (op == GK_BOOLEAN_SPLIT) {
                my_add_piece(piecesA, countsA, set);
                continue;
            }
            GkVector3d point;
            status = edges[0]->GetCurve()->EvaluatePoint(edges[0]->GetInterval().Evaluate(kPrimarySampleFraction),
                                                         point);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            GkRegion* region = nullptr;
            status = my_region_holding(b, point, 0, region);
            if (status != 1000)
                return status;
            my_file(my_void(region), op == GK_BOOLEAN_INTERSECTION ? 0 : 1, set, keepA, removeA);
        }
    }

    // Faces of B away from the intersection. The tests against A and the
    // walks over B's faces set marks and change neither B's faces nor their
    // list: the list is walked in place, for on a piece after piece merge B
    // is the whole B-rep of the pieces, nearly all of it marked.
    long awayStatus = 1000;
    const auto away = [&](GkFace* face) {
        if (face->IsMarked2())
            return false;
        GkTA<GkEdge*> edges(ctx);
        face->GetEdges(edges);
        GK_ASSERT(edges.GetSize() > 0);
        GkRegion* region = nullptr;
        for (unsigned long e = 0; e < edges.GetSize() && region == nullptr; ++e) {
            if (edges[e]->GetCurve() == nullptr)
                continue;
            GkVector3d point;
            long const evaluated = edges[e]->GetCurve()->EvaluatePoint(
                edges[e]->GetInterval().Evaluate(kOtherSampleFraction), point);
            if (evaluated != 1000) {
                GKMG_REPORT(evaluated);
                awayStatus = evaluated;
                return true;
            }
            GkPointClass pc;
            {
                GkEditFlagScope solvable(a, 0);
                if (a->Point3DClassify(point, 1e-12, 0, pc) != 1000)
                    continue;
            }
            if (pc.m_lPointClass != GK_POINT_IN_REGION) {
                GKMG_REPORT(1001);
                awayStatus = 1001;
                return true;
            }
            region = static_cast<GkRegion*>(pc.m_pObject);
        }
        if (region == nullptr)
            return false;
        pointClassified.Add(face);
        long const collected = collect(face);
        if (collected != 1000) {
            awayStatus = collected;
            return true;
        }
        if (op == GK_BOOLEAN_SPLIT) {
            my_add_piece(piecesB, countsB, set);
            return false;
        }
        if (op == GK_BOOLEAN_MERGE || op == GK_BOOLEAN_MERGE_SUBSET)
            keepB.Append(set);
        else
            my_file(region->IsVoid(), op == GK_BOOLEAN_UNION ? 1 : 0, set, keepB, removeB);
        return false;
    };
    if (pieceCopy) {
        // B's list walked in order meets no unmarked face but those on the
        // surface, and the walk only adds marks: it is the walk over them.
        // Should a test start new marks, the rest of the list is walked.
        const uint32_t mark = ctx.GetCurrentMark2();
        for (unsigned long i = 0; i < onSurface.GetSize(); ++i) {
            if (away(onSurface[i]))
                break;
            if (ctx.GetCurrentMark2() == mark)
                continue;
            GkFace* const last = onSurface[i];
            bool past = false;
            gkmg_AnyListed<GkFace>(b->GetFaceList(), [&](GkFace* face) {
                if (!past) {
                    past = face == last;
                    return false;
                }
                return away(face);
            });
            break;
        }
    } else {
        gkmg_AnyListed<GkFace>(b->GetFaceList(), away);
    }
    if (awayStatus != 1000)
        return awayStatus;

    // The wires and isolated vertices ProcessWires settles edit A.
    unsigned long const wireEdits = t_wireEdits;
    if (!m_bCookieCutter && op != GK_BOOLEAN_MERGE_SUBSET) {
        status = ProcessWires(op);
        if (t_wireEdits != wireEdits)
            sectorsHeld = false;
        if (status != 1000) {
            GKMG_REPORT(status);
            return status;
        }
    }

    // B's faces copied here, rather than met standing in A already as a
    // coincident face or an earlier copy.
    GkTA<GkFace*> copiedB(ctx);
    if ((!m_bImprinting && !m_bCookieCutter && op != GK_BOOLEAN_SPLIT) || (m_bCookieCutter && m_pMergeCallBack)) {
        for (unsigned long i = 0; i < keepB.GetSize(); ++i) {
            GkFaceuse* first = nullptr;
            GkFaceuse* second = nullptr;
            keepB[i]->GetFaceuses(first, second);
            GkRegion* secondRegion = my_region(second);
            if (secondRegion == b->GetInfiniteRegion() || my_void(secondRegion))
                std::swap(first, second);
            // Only the first copy: it edits A.
            my_sectors_scope handed(i == 0 && sectorsHeld && sectors.count > 0 ? &sectors : nullptr);
            bool const fresh = ti.GetBrep(keepB[i]) == nullptr;
            status = MakeFaceuse(op == GK_BOOLEAN_SUBTRACTION ? second : first, nullptr);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            if (fresh && ti.GetBrep(keepB[i]) != nullptr)
                copiedB.Add(keepB[i]);
        }
    }

    status = ti.DeleteFaces(removeA);
    if (status != 1000) {
        GKMG_REPORT(status);
        return status;
    }

    // A copy that closes a space off splits it from the region the face went
    // into as a new region, flagged as material. The deletions above merge
    // most of those with a neighbour whose flag is right; a space bounded by
    // kept faces alone keeps its flag, such as a union's cavity shut off by
    // B's faces. Each side of a copy lies wholly in or out of A and of B, so
    // B's side gives its flag (inverted for a subtraction); a region is only
    // made void, and only when no copy's side in it asks for material.
    if (op <= GK_BOOLEAN_SUBTRACTION && !m_pMergeCallBack && copiedB.GetSize() > 0) {
        const int flip = op == GK_BOOLEAN_SUBTRACTION;
        GkTA<GkRegion*> material(ctx), emptied(ctx);
        for (unsigned long i = 0; i < copiedB.GetSize(); ++i) {
            GkFace* copy = static_cast<GkFace*>(ti.GetBrep(copiedB[i]));
            if (copy == nullptr)
                continue;
            GkFaceuse *mineUp = nullptr, *mineDown = nullptr, *theirUp = nullptr, *theirDown = nullptr;
            copy->GetFaceuses(mineUp, mineDown);
            copiedB[i]->GetFaceuses(theirUp, theirDown);
            GkRegion* const mine[2] = {my_region(mineUp), my_region(mineDown)};
            GkRegion* const theirs[2] = {my_region(theirUp), my_region(theirDown)};
            if (!mine[0] || !mine[1] || mine[0] == mine[1] || !theirs[0] || !theirs[1] || theirs[0] == theirs[1])
                continue;
            for (int k = 0; k < 2; ++k) {
                if ((my_void(theirs[k]) != 0) != (flip != 0))
                    emptied.Add(mine[k]);
                else
                    material.Add(mine[k]);
            }
        }
        for (unsigned long i = 0; i < emptied.GetSize(); ++i) {
            unsigned long at = 0;
            if (!my_void(emptied[i]) && !material.FindElement(emptied[i], at))
                emptied[i]->SetIsVoid(1);
        }
    }

    for (unsigned long i = 0; i < pointClassified.GetSize(); ++i) {
        GkFace* copy = static_cast<GkFace*>(ti.GetBrep(pointClassified[i]));
        if (copy == nullptr)
            continue;
        GkFaceuse *mineUp = nullptr, *mineDown = nullptr, *theirUp = nullptr, *theirDown = nullptr;
        copy->GetFaceuses(mineUp, mineDown);
        pointClassified[i]->GetFaceuses(theirUp, theirDown);
        const int flip = op == GK_BOOLEAN_SUBTRACTION;
        if (my_region(mineUp) && my_region(theirUp))
            my_region(mineUp)->SetIsVoid(flip ? !my_void(my_region(theirUp)) : my_void(my_region(theirUp)));
        if (my_region(mineDown) && my_region(theirDown))
            my_region(mineDown)->SetIsVoid(flip ? !my_void(my_region(theirDown)) : my_void(my_region(theirDown)));
    }

    GkTA<GkRegion*> regions(ctx);
    a->GetRegions(regions);
    if (regions.GetSize() > 2 || !m_bManifold)
        a->FindAndSetInfiniteRegion(nullptr);

    if (op <= GK_BOOLEAN_SUBTRACTION && m_bBooleanPostProcess) {
        status = BooleanPostProcess(0);
        if (status != 1000) {
            GKMG_REPORT(status);
            return status;
        }
    }

    if (op == GK_BOOLEAN_SPLIT) {
        // The pieces are handed out only by a split that ends: those made
        // before an exhausted heap stops it, and the one being filled, would
        // be no one's, so they go with the exception.
        unsigned long const listedA = m_aPieces.GetSize(), listedB = m_aOtherPieces.GetSize();
        GkBrep* piece = nullptr;
        try {
            for (int side = 0; side < 2; ++side) {
                GkTA<GkFace*>& pieces = side == 0 ? piecesA : piecesB;
                GkTA<unsigned long>& counts = side == 0 ? countsA : countsB;
                GkBrep* from = side == 0 ? a : b;
                unsigned long at = 0;
                for (unsigned long c = 0; c < counts.GetSize(); ++c) {
                    GkTA<GkFace*> faces(ctx);
                    for (unsigned long k = 0; k < counts[c] && at < pieces.GetSize(); ++k, ++at)
                        faces.Add(pieces[at]);
                    piece = new (*contextB) GkBrep;
                    piece->SetTolerance(b->GetTolerance());
                    from->CopyFaces(faces, piece);
                    (side == 0 ? m_aPieces : m_aOtherPieces).Add(piece);
                    piece = nullptr;
                }
            }
        } catch (...) {
            delete piece;
            for (GkTA<GkBrep*>* list : {&m_aPieces, &m_aOtherPieces}) {
                unsigned long const listed = list == &m_aPieces ? listedA : listedB;
                for (unsigned long r = listed; r < list->GetSize(); ++r)
                    delete (*list)[r];
                list->RemoveAt(listed, list->GetSize() - listed);
            }
            throw;
        }
        editingA.Release();
        delete a;
        ti.SetPrimaryBrep(nullptr);
        result = nullptr;
    } else {
        if (closedOperands) {
            GkTA<GkEdge*> open(ctx);
            status = a->GetLaminaEdges(open);
            if (status == 1000 && open.GetSize() > 0)
                status = 1001;
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
        }
        result = a;
    }
    if (!m_bKeepOperand && op != GK_BOOLEAN_MERGE_SUBSET) {
        editingB.Release();
        delete b;
        ti.SetOtherBrep(nullptr);
    }
    return 1000;
}

long GkMerge::NonManifoldBoolean(GkBooleanOperationType op, GkBrep*& result)
{
    GkTemporaryChangeValue<int> manifold(m_bManifold, 0);
    m_sTopologyIntersector.m_nLaminaEdgeMode = 1;
    long status = ManifoldBoolean(op, result);
    if (status != 1000)
        GKMG_REPORT(status);
    return status;
}

long GkMerge::ProcessWires(GkBooleanOperationType op)
{
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    GkBrep* b = ti.GetOtherBrep();
    if (a == nullptr || b == nullptr) {
        GKMG_REPORT(1006);
        return 1006;
    }
    if (op == GK_BOOLEAN_SPLIT)
        return 1000;
    const GkContext& ctx = *a->GetContext();
    // The region of the other B-rep holding a point.
    const auto classify = [](GkBrep* against, const GkVector3d& point, int boundary, GkPointClass& pc) -> long {
        GkEditFlagScope solvable(against, 0);
        return against->Point3DClassify(point, 1e-12, boundary, pc);
    };
    const auto deleteIn = [op](int inVoid) {
        return ((op == GK_BOOLEAN_UNION || op == GK_BOOLEAN_SUBTRACTION) && !inVoid) ||
               (op == GK_BOOLEAN_INTERSECTION && inVoid);
    };
    const auto copyIn = [op](int inVoid) {
        return (op == GK_BOOLEAN_UNION && inVoid) ||
               ((op == GK_BOOLEAN_INTERSECTION || op == GK_BOOLEAN_SUBTRACTION) && !inVoid) ||
               op == GK_BOOLEAN_MERGE || op == GK_BOOLEAN_MERGE_SUBSET;
    };
    GkTopologyTraverser traverser;
    // The region of the other B-rep holding an unmarked wire edge's middle,
    // with the wire it belongs to; none for an edge passed over.
    const auto wireSide = [&](GkEdge* edge, GkBrep* against, GkTA<GkEdge*>& wire, GkRegion*& region) -> long {
        region = nullptr;
        if (!edge->IsWire() || edge->IsMarked2() || edge->GetCurve() == nullptr)
            return 1000;
        GkVector3d point;
        GkPointClass pc;
        long status = edge->GetCurve()->EvaluatePoint(edge->GetInterval().Evaluate(0.5), point);
        if (status == 1000)
            status = classify(against, point, 1, pc);
        if (status != 1000) {
            GKMG_REPORT(status);
            return status;
        }
        if (pc.m_lPointClass != GK_POINT_IN_REGION) {
            GKMG_REPORT(1001); // passed over; the run goes on
            return 1000;
        }
        status = traverser.CollectWireEdges(edge, wire);
        if (status != 1000) {
            GKMG_REPORT(status);
            return status;
        }
        region = static_cast<GkRegion*>(pc.m_pObject);
        return 1000;
    };

    // The edges wireSide passes over at once, and the vertices the steps
    // for isolated ones do: a B-rep with only those skips its step.
    const auto wireLeft = [](const GkBrep* brep) {
        return gkmg_AnyListed<GkEdge>(brep->GetEdgeList(), [](const GkEdge* edge) {
            return edge->IsWire() && !edge->IsMarked2() && edge->GetCurve() != nullptr;
        });
    };
    const auto isolatedLeft = [](const GkBrep* brep) {
        return gkmg_AnyListed<GkVertex>(brep->GetVertexList(), [](const GkVertex* vertex) {
            return vertex->IsShellVertex() && !vertex->IsMarked2();
        });
    };

    // 1. A's wires on the wrong side of B go.
    for (bool deletedSome = wireLeft(a); deletedSome;) {
        deletedSome = false;
        GkTA<GkEdge*> edges(ctx);
        a->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize() && !deletedSome; ++i) {
            GkTA<GkEdge*> wire(ctx);
            GkRegion* region = nullptr;
            long status = wireSide(edges[i], b, wire, region);
            if (status != 1000)
                return status;
            if (region == nullptr || !deleteIn(my_void(region)))
                continue;
            for (unsigned long w = 0; w < wire.GetSize(); ++w) {
                GkVertex* v0 = wire[w]->GetVertex();
                GkVertex* v1 = v0 ? wire[w]->GetOtherVertex(v0) : nullptr;
                ++t_wireEdits;
                status = a->DeleteEdge(wire[w]);
                if (status != 1000) {
                    GKMG_REPORT(status);
                    return status;
                }
                for (GkVertex* v : {v0, v1 != v0 ? v1 : nullptr}) {
                    if (v && v->IsShellVertex() && ti.GetOther(v) == nullptr) {
                        ++t_wireEdits;
                        status = a->DeleteVertex(v);
                        if (status != 1000) {
                            GKMG_REPORT(status);
                            return status;
                        }
                    }
                }
            }
            deletedSome = true;
        }
    }

    // 2. B's wires on the right side of A are copied.
    if (wireLeft(b)) {
        GkTA<GkEdge*> edges(ctx);
        b->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkTA<GkEdge*> wire(ctx);
            GkRegion* region = nullptr;
            long status = wireSide(edges[i], a, wire, region);
            if (status != 1000)
                return status;
            if (region == nullptr || !copyIn(my_void(region)))
                continue;
            for (unsigned long w = 0; w < wire.GetSize(); ++w) {
                GkEdge* copy = nullptr;
                ++t_wireEdits;
                status = MergeEdge(wire[w]->GetPrimaryEdgeuse(), region, copy);
                if (status != 1000)
                    return status;
            }
        }
    }

    // 3. and 4. Isolated vertices.
    for (int side = 0; side < 2; ++side) {
        GkBrep* brep = side == 0 ? a : b;
        if (!isolatedLeft(brep))
            continue;
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            GkVertex* vertex = vertices[i];
            if (!vertex->IsShellVertex() || vertex->IsMarked2())
                continue;
            GkRegion* region = nullptr;
            long status = my_region_holding(side == 0 ? b : a, vertex->GetPoint(), 0, region);
            if (status != 1000)
                return status;
            const int inVoid = my_void(region);
            if (side == 0 && deleteIn(inVoid) && ti.GetOther(vertex) == nullptr) {
                ++t_wireEdits;
                status = a->DeleteVertex(vertex);
            } else if (side == 1 && copyIn(inVoid)) {
                GkVertex* copy = nullptr;
                ++t_wireEdits;
                status = MergeVertex(vertex, region, copy);
            }
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

namespace {

// Follows a surface through copies and splits: every surface made from it
// shares the one attribute, whose users are then all of them.
const unsigned long kSurfaceTrackId = 105;

void my_track(GkSurface* surface)
{
    if (surface == nullptr || surface->FindAttribute(kSurfaceTrackId) != nullptr)
        return;
    GkAttribute* const track =
        new (*surface->GetContext()) GkPointerAttribute(kSurfaceTrackId, surface, GK_ATTR_SHARE_DELETE);
    // No surface uses it until it is added; a heap that gives out there
    // leaves it to no one.
    try {
        surface->AddAttribute(track);
    } catch (...) {
        delete track;
        throw;
    }
}

void my_tracked(const GkSurface* surface, GkTA<GkAObject*>& users)
{
    users.ReSet();
    GkAttribute* attribute = surface ? surface->FindAttribute(kSurfaceTrackId) : nullptr;
    if (attribute)
        attribute->GetUsers(users);
}

// Whether a surface is that of a face (or composite face) of the B-rep.
bool my_surface_of(const GkSurface* surface, const GkBrep* brep)
{
    const GkObject* owner = surface ? surface->GetOwner() : nullptr;
    return owner != nullptr && owner->IsKindOf(GK_TYPE_FACE) && static_cast<const GkFace*>(owner)->GetBrep() == brep;
}

// Whether some face or composite face of a uses a surface of a face of b.
bool my_uses_surface_of(const GkBrep& a, const GkBrep* b)
{
    const auto foreign = [b](GkFace* face) { return my_surface_of(face->GetSurfacePointer(), b); };
    if (gkmg_AnyListed<GkFace>(a.GetFaceList(), foreign))
        return true;
    GkTA<GkCFace*> composites(*a.GetContext());
    a.GetCFaces(composites);
    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        if (foreign(composites[i]))
            return true;
    return false;
}

} // namespace

long GkMerge::PiecewiseMerge(GkRelation<GkSurface, GkSurface>* relation, int, int separatePieces, GkBrep*& result)
{
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a0 = ti.GetPrimaryBrep();
    GkBrep* b0 = ti.GetOtherBrep();
    if (a0 == nullptr || b0 == nullptr || a0 == b0) {
        GKMG_REPORT(1001);
        return 1001;
    }
    const GkContext& ctx = *m_pContext;
    // Every piece edits the accumulated B-rep, which drops its cache, and the
    // next piece's merge builds it again over mostly the same elements.
    GkBrepTreeReuse reuse(a0);
    // The rays the pieces' classifications fire are fired again from the
    // same points through the same faces' boxes, piece after piece.
    gkbsc_ArcScope arcs;
    GkTA<GkSurface*> surfaces(ctx);
    b0->GetSurfaces(surfaces);
    ti.ClearRelations();
    if (relation) {
        for (unsigned long k = 0; k < surfaces.GetSize(); ++k) {
            my_track(surfaces[k]);
            GkTA<GkSurface*> seconds(ctx);
            relation->GetSeconds(surfaces[k], seconds);
            for (unsigned long j = 0; j < seconds.GetSize(); ++j)
                my_track(seconds[j]);
        }
    }
    const GkTA<GkCurve*> noCurves(ctx);
    const GkTA<GkTsectCurveType> noTypes(ctx);
    const GkTA<double> noDeviations(ctx);
    // Each piece is copied into a fresh B-rep, under the run's own settings:
    // no face chooser, imprint or cookie cutter, one context.
    const bool copiesIdle = separatePieces && !m_pMergeCallBack && !m_bImprinting && !m_bCookieCutter &&
                            a0->GetContext() == &ctx && b0->GetContext() == &ctx && my_idle_against_empty(*b0);
    // The pairs known not to intersect are asked for by the merge of a
    // piece's copy into A alone, each of a surface of A and one of the copy,
    // and are dropped after it. A pair naming a surface of B is then never
    // found: the faces of A and of the copy are made on surfaces of their own
    // B-rep, and B's own stay where they are until the merge is done. Three
    // in four pairs are of that kind, and each was filed and then passed
    // over by every search of the table. Nothing of the run but a callback,
    // an imprint or a cookie cut may edit B or put a face on its surfaces,
    // nor may A's faces before the run.
    const bool skipPiecesOwn = separatePieces && relation && !m_pMergeCallBack && !m_bImprinting &&
                               !m_bCookieCutter && !my_uses_surface_of(*a0, b0);
    for (unsigned long k = 0; k < surfaces.GetSize(); ++k) {
        GkTA<GkObject*> subset(ctx);
        subset.Add(surfaces[k]);
        ti.SetSubset(subset);
        GkBrep* c = nullptr;
        if (separatePieces) {
            c = new (ctx) GkBrep;
            c->SetTolerance(a0->GetTolerance());
            c->SetEditInProgress(1);
            c->SetMakeComposites(1);
            ti.SetPrimaryBrep(c);
            ti.SetOtherBrep(b0);
        }
        // A failure leaves the piece's B-rep to no merge: it goes with the
        // failure, as a merge that took it deletes it.
        const auto dropPiece = [&]() {
            if (c == nullptr || m_bKeepOperand)
                return;
            if (ti.GetPrimaryBrep() == c)
                ti.SetPrimaryBrep(nullptr);
            else if (ti.GetOtherBrep() == c)
                ti.SetOtherBrep(nullptr);
            else
                return;
            delete c;
        };
        // An exhausted heap's exception leaves the piece to no merge as well.
        try {
            ti.m_bWireEdges = 0;
            ti.m_nLaminaEdgeMode = 0;
            GkBrep* merged = nullptr;
            long status = 1000;
            {
                const my_piece_copy copy{this, c, b0, surfaces[k]};
                my_piece_copy_scope named(copiesIdle && c != nullptr ? &copy : nullptr);
                status = ManifoldBoolean(GK_BOOLEAN_MERGE_SUBSET, merged);
            }
            if (status == 1000 && k + 1 == surfaces.GetSize())
                status = ProcessWires(GK_BOOLEAN_MERGE);
            if (status != 1000) {
                dropPiece();
                GKMG_REPORT(status);
                return status;
            }
            ti.ClearRelations();
            if (!separatePieces)
                continue;
            if (relation) {
                GkTA<GkAObject*> users(ctx), otherUsers(ctx);
                GkTA<GkSurface*> seconds(ctx);
                my_tracked(surfaces[k], users);
                relation->GetSeconds(surfaces[k], seconds);
                for (unsigned long u = 0; u < users.GetSize(); ++u) {
                    if (skipPiecesOwn && my_surface_of(static_cast<GkSurface*>(users[u]), b0))
                        continue;
                    for (unsigned long t = 0; t < seconds.GetSize(); ++t) {
                        my_tracked(seconds[t], otherUsers);
                        for (unsigned long w = 0; w < otherUsers.GetSize(); ++w) {
                            if (skipPiecesOwn && my_surface_of(static_cast<GkSurface*>(otherUsers[w]), b0))
                                continue;
                            status = ti.RegisterExistingSSI(static_cast<GkSurface*>(otherUsers[w]),
                                                            static_cast<GkSurface*>(users[u]), noCurves, noCurves,
                                                            noCurves, noTypes, noDeviations);
                            if (status != 1000) {
                                dropPiece();
                                GKMG_REPORT(status);
                                return status;
                            }
                        }
                    }
                }
            }
            ti.SetPrimaryBrep(a0);
            ti.SetOtherBrep(c);
            ti.SetSubset(GkTA<GkObject*>(ctx));
            ti.m_bWireEdges = 0;
            ti.m_nLaminaEdgeMode = 3;
            m_bManifold = 0;
            a0->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            {
                my_followed_scope next(k + 1 < surfaces.GetSize() ? this : nullptr);
                // The merge's copies may take the piece's geometry over: the
                // piece goes with the merge (see MakeFaceuse).
                const my_piece_merge piece{this, a0, c};
                my_piece_merge_scope named(copiesIdle && c != nullptr && !m_bKeepOperand ? &piece : nullptr);
                status = ManifoldBoolean(GK_BOOLEAN_MERGE, merged);
            }
            if (status != 1000) {
                dropPiece();
                GKMG_REPORT(status);
                return status;
            }
            ti.ClearRelations();
            if (relation)
                ti.ClearExistingSSI();
        } catch (...) {
            dropPiece();
            throw;
        }
    }
    result = ti.GetPrimaryBrep();
    return 1000;
}
