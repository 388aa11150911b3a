// The covering polygon B-rep of a B-rep that must stay untouched: every edge
// of every face stands there as a 3D polygon edge (a covering edge) with a
// record of the edgeuse stretch it covers. Splits that would cut B-rep edges
// cut covering edges instead, with their radial partners and the face
// boundary segments linked to them, so that all faces of an edge still see
// the same new vertex.

#include "GkTess.h"
#include "GkTessBridge.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkMemPool.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// The key of an edgeuse that stands on the far side of a covered use and
// gets no covering edge of its own.
const unsigned long kMateKey = 99999999;
// A covering edge's break value counts as at its end vertex within this
// many vertex tolerances.
const double kPolyClampFactor = 3.0;
// The flag of a covering edge whose ring has been tessellated.
const unsigned long kTessellatedFlag = 1024;

GkVertex* my_edgeuse_vertex(const GkEdgeuse* use)
{
    GkVertexuse* vu = use ? use->GetVertexuse() : nullptr;
    return vu ? vu->GetVertex() : nullptr;
}

// A projected trim curve follows its edge's curve in place but not in pace:
// its parameters are stretched evenly over the edge's interval, while a
// rational edge curve runs at its own speed. Its point at an edge parameter
// may then lie on the surface well away from the edge's point there, and a
// boundary vertex with that parameter point bends every triangle it closes.
// Where the two part by more than the edge's tolerance, the trim curve's
// point whose surface point is X within that tolerance, searched from the
// parameter guessed, is taken instead; 1 when the point moved, 0 when it
// lies on X already, -1 when it lies off X and no trim point matches.
int my_match_trim_point(const GkEdgeuse* use, GkBSplineCurve* trim, double guess, const GkVector3d& X,
                        GkVector3d& uv, double& parameter)
{
    parameter = guess;
    GkEdge* edge = use ? use->GetEdge() : nullptr;
    GkFace* face = use ? use->GetFace() : nullptr;
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface || !trim || !edge)
        return 0;
    const double tolerance = edge->GetTolerance();
    GkVector3d at;
    if (surface->EvaluatePoint(GkVector2d(uv.x, uv.y), at) != 1000 || !(at.DistanceBetween(X) > tolerance))
        return 0;
    const GkExtent1d span = trim->GetNaturalInterval();
    const double width = span.GetMax() - span.GetMin();
    GkCrvOnSurf image(*trim, *surface, nullptr, 0);
    int found = 0;
    GkSolution foot;
    if (!(width > 0.0))
        return -1;
    const GkSolverOperationType nearest = (GkSolverOperationType)3;
    if (image.LocalPointSolve(span, nearest, X, nullptr, nullptr, nullptr, guess, found, foot) != 1000 || !found)
        return -1;
    const double m = foot.m_sStart.m_dParameters[0];
    if (!(m > span.GetMin() + 1e-9 * width && m < span.GetMax() - 1e-9 * width))
        return -1;
    // The foot's distance is that of the surface point over the trim
    // point at m, worked out by the solve as it would be here.
    GkVector3d moved;
    if (trim->EvaluatePoint(m, moved) != 1000 || foot.m_sStart.m_dValue > tolerance)
        return -1;
    uv = moved;
    uv.z = 0.0;
    parameter = m;
    return 1;
}

} // namespace

// ---- the record ----------------------------------------------------------------------

double TessAux::GetTrimParameter(double fraction) const
{
    if (!m_pEdgeuse || !m_pTrim)
        return 0.0;
    const double x = m_stretch.Evaluate(fraction);
    return m_pTrim->GetNaturalInterval().Evaluate(m_pEdgeuse->GetOrientation() == 2 ? 1.0 - x : x);
}

int TessAux::MatchTrimPoint(double fraction, const GkVector3d& X, GkVector3d& point, double& parameter) const
{
    return my_match_trim_point(m_pEdgeuse, m_pTrim, GetTrimParameter(fraction), X, point, parameter);
}

long TessAux::NormalizedEvaluateUV(double fraction, GkVector3d& point) const
{
    if (!m_pEdgeuse || !m_pTrim) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const double x = m_stretch.Evaluate(fraction);
    // The same edgeuse parameter on the same curve gives the same point:
    // an end asked for again is taken from the last time.
    End* end = fraction <= 0.0 ? &m_ends[0] : fraction >= 1.0 ? &m_ends[1] : nullptr;
    if (end && end->x == x && end->trim == m_pTrim) {
        point = end->uv;
        return 1000;
    }
    const double s = m_pEdgeuse->GetOrientation() == 2 ? 1.0 - x : x;
    long status = m_pTrim->EvaluatePoint(m_pTrim->GetNaturalInterval().Evaluate(s), point);
    point.z = 0.0;
    if (end && status == 1000) {
        end->x = x;
        end->trim = m_pTrim;
        end->uv = point;
    }
    return status;
}

double TessAux::Get3DParameter(double fraction) const
{
    GkEdge* edge = m_pEdgeuse ? m_pEdgeuse->GetEdge() : nullptr;
    if (!edge)
        return 0.0;
    const double x = m_stretch.Evaluate(fraction);
    return edge->GetInterval().Evaluate(m_pEdgeuse->GetOrientation() == 1 ? x : 1.0 - x);
}

GkExtent1d TessAux::Get3DInterval() const
{
    const double a = Get3DParameter(0.0), b = Get3DParameter(1.0);
    return a <= b ? GkExtent1d(a, b) : GkExtent1d(b, a);
}

// ---- proxies, records and links ------------------------------------------------------------

GkTess::Proxy* GkTess::GetProxy(const void* element)
{
    void* value = m_proxyMap.GetValueAt(element);
    if (value)
        return static_cast<Proxy*>(value);
    void* block = m_proxyPool.GetNewElement();
    if (!block)
        return nullptr;
    std::memset(block, 0, sizeof(Proxy));
    m_proxyMap.SetAt(const_cast<void*>(element), block);
    return static_cast<Proxy*>(block);
}

namespace {

// A cover makes a record for every piece of every edgeuse and drops them all
// together: they are made in blocks of this many.
constexpr unsigned long kAuxPerBlock = 64;

// Ends the records and hands their blocks back to their pools.
void my_free_aux_records(std::vector<TessAux*>& records, std::vector<std::pair<void*, const GkMemPool*>>& blocks,
                         unsigned long& used)
{
    for (TessAux* record : records)
        record->~TessAux();
    records.clear();
    for (const auto& block : blocks)
        gkos_Free(block.first, block.second);
    blocks.clear();
    used = 0;
}

} // namespace

TessAux* GkTess::MakeTessAux(GkEdgeuse* use, const GkExtent1d& stretch)
{
    const GkContext* context = m_pCoverContext ? m_pCoverContext : m_pContext;
    const GkMemPool* pool = context ? context->GetMemPool() : nullptr;
    // Room for the record's entry first: once made, it is listed without fail.
    if (m_auxRecords.size() == m_auxRecords.capacity())
        m_auxRecords.reserve(2 * m_auxRecords.size() + 64);
    if (m_auxBlocks.empty() || m_auxUsed == kAuxPerBlock || m_auxBlocks.back().second != pool) {
        if (m_auxBlocks.size() == m_auxBlocks.capacity())
            m_auxBlocks.reserve(2 * m_auxBlocks.size() + 4);
        void* block = gkos_Malloc(kAuxPerBlock * sizeof(TessAux), pool);
        if (!block)
            return nullptr;
        m_auxBlocks.emplace_back(block, pool);
        m_auxUsed = 0;
    }
    // Each record starts zeroed, as one allocated alone would: a cover
    // rarely fills its last block.
    void* slot = static_cast<char*>(m_auxBlocks.back().first) + m_auxUsed * sizeof(TessAux);
    std::memset(slot, 0, sizeof(TessAux));
    TessAux* record = ::new (slot) TessAux();
    ++m_auxUsed;
    record->SetContext(context);
    m_auxRecords.push_back(record);
    record->m_pEdgeuse = use;
    record->m_stretch = stretch;
    record->m_pTrim = use ? GetOrMakeTrimCurve(use) : nullptr;
    return record;
}

TessAux* GkTess::GetTessAux(const GkPolyEdge* coveringEdge) const
{
    return coveringEdge ? static_cast<TessAux*>(m_coverAux.GetValueAt(coveringEdge)) : nullptr;
}

void GkTess::Link3DAndUVPolyEdges(GkPolyEdge* coveringEdge, GkPolyEdge* segment)
{
    if (!coveringEdge || !segment) {
        GK_TESS_REPORT(1001);
        return;
    }
    m_segmentCover.SetAt(segment, coveringEdge);
    if (TessAux* record = GetTessAux(coveringEdge))
        record->m_pSegment = segment;
}

GkPolyEdge* GkTess::GetPolyEdge3D(GkPolyEdge* segment) const
{
    return segment ? static_cast<GkPolyEdge*>(m_segmentCover.GetValueAt(segment)) : nullptr;
}

GkPolyEdge* GkTess::GetPolyEdge2D(GkPolyEdge* coveringEdge) const
{
    TessAux* record = GetTessAux(coveringEdge);
    if (!record) {
        GK_TESS_REPORT(1001);
        return nullptr;
    }
    return record->m_pSegment;
}

GkEdgeuse* GkTess::GetSegmentEdgeuse(GkPolyEdge* segment, int cover) const
{
    if (!cover)
        return GetPolyEdgeEU(segment);
    TessAux* record = GetTessAux(GetPolyEdge3D(segment));
    return record ? record->m_pEdgeuse : nullptr;
}

namespace {

// Forgets the segment's link: the record of its covering edge no longer
// names it, and the cover map drops it.
void my_forget_link(const GkTess& tess, GkTessLinkMap& segmentCover, GkPolyEdge* segment)
{
    GkPolyEdge* coveringEdge = tess.GetPolyEdge3D(segment);
    if (!coveringEdge)
        return;
    TessAux* record = tess.GetTessAux(coveringEdge);
    if (record && record->m_pSegment == segment)
        record->m_pSegment = nullptr;
    segmentCover.RemoveKey(segment);
}

} // namespace

void GkTess::ForgetSegmentLinks(GkPolyBrep* polygon)
{
    if (!polygon || m_segmentCover.GetCount() == 0)
        return;
    // Walked in place: a face polygon of a fine mesh has thousands of edges,
    // and a listing of them was read only this once.
    gkpoly_ForEachEdge(polygon, [this](GkPolyEdge* edge) { my_forget_link(*this, m_segmentCover, edge); });
}

void GkTess::ForgetSegmentLinks(const GkTA<GkPolyEdge*>& edges)
{
    if (m_segmentCover.GetCount() == 0)
        return;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        my_forget_link(*this, m_segmentCover, edges[i]);
}

void GkTess::DeleteFacePolygon(GkPolyBrep* polygon)
{
    ForgetSegmentLinks(polygon);
    GkTessSrfCache::DeleteFacePolygon(polygon);
}

void GkTess::DeleteFaceCache(GkTessSrfCache* cache)
{
    if (!cache)
        return;
    // One walk over the face polygon's edges in place (a triangulated face
    // polygon has thousands of edges) forgets its segments' links and lets
    // the edges' attributes go; the mesh and then the polygon go after it,
    // as the cache's destructor orders them. An edge's attributes are let go
    // as its destructor would, in their order and with their list: taking
    // them off one by one first (listing them, finding each) ends the same,
    // the slot of an edge being its own (no polygon element is assigned).
    // A pooled polygon's teardown lets the attributes of every record of its
    // pools go (its elements come from them alone): without links to forget
    // the walk would only do that once more.
    if (GkPolyBrep* polygon = cache->GetFacePolygon()) {
        const bool links = m_segmentCover.GetCount() != 0;
        if (links || !polygon->GetUseBlockManager())
            gkpoly_ForEachEdge(polygon, [this, links](GkPolyEdge* edge) {
                if (links)
                    my_forget_link(*this, m_segmentCover, edge);
                if (edge->HasAttributeSlot())
                    gkpoly_ReleaseAttributeSlot(edge);
            });
        delete cache->m_pMesh;
        cache->m_pMesh = nullptr;
        cache->SetFacePolygon(nullptr);
        delete polygon;
    }
    delete cache;
}

void GkTess::DeleteCover()
{
    // The records and the covering polygon B-rep live in the covering
    // context: they go first.
    try {
        my_free_aux_records(m_auxRecords, m_auxBlocks, m_auxUsed);
        m_coverAux.RemoveAll();
        m_segmentCover.RemoveAll();
        delete m_pCoverPolyBrep;
    } catch (...) {
        GK_TESS_REPORT(1001);
    }
    m_auxRecords.clear();
    m_pCoverPolyBrep = nullptr;
    delete m_pCoverContext;
    m_pCoverContext = nullptr;
}

// ---- building the covering polygon B-rep ------------------------------------------------------

long GkTess::CreateCoveringPolyBrep(GkTA<GkFace*>& faces, GkTA<GkVertex*>& vertices,
                                    GkTA<GkPolyEdge*>& coveringEdges, GkTA<GkPolyFace*>& coveringFaces)
{
    coveringEdges.ReSet();
    coveringFaces.ReSet();
    my_free_aux_records(m_auxRecords, m_auxBlocks, m_auxUsed);
    m_coverAux.RemoveAll();
    m_segmentCover.RemoveAll();
    delete m_pCoverPolyBrep;
    m_pCoverPolyBrep = nullptr;
    if (!m_pBrep) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    if (!m_pCoverContext) {
        GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
        m_pCoverContext = pool ? new GkContext(pool, 1000, 200, 200, 200) : nullptr;
        if (!m_pCoverContext) {
            GkMemPool::DestroyMemPool(pool);
            GK_TESS_REPORT(1006);
            return 1006;
        }
    }
    const double tol = m_pBrep->GetTolerance() / 1000.0;
    GkPolyBrep* cover = new (*m_pCoverContext) GkPolyBrep(tol, 50, 50, 30, 30, 30, 30, 30);
    if (!cover) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // Its elements come from block pools and go with them at once, as a
    // face polygon's do: they carry no attributes and no corner records,
    // and a cover of a large B-rep has tens of thousands of them, which
    // were unlinked and freed one by one, read cold, at its end.
    cover->SetUseBlockManager();
    my_uncleared_pools(cover);
    m_pCoverPolyBrep = cover;
    if (vertices.GetSize() == 0)
        return 1000;

    // Looked up only, never walked: hashed by address.
    std::unordered_map<const GkVertex*, GkPolyVertex*> polyVertices;
    polyVertices.reserve(vertices.GetSize());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkPolyVertex* v = new (cover) GkPolyVertex(vertices[i]->GetPoint(), tol);
        if (!v) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        cover->AddVertex(v);
        v->SetLongValue((long)i);
        polyVertices[vertices[i]] = v;
    }
    auto polyVertex = [&](const GkVertex* v) -> GkPolyVertex* {
        auto found = polyVertices.find(v);
        return found == polyVertices.end() ? nullptr : found->second;
    };

    std::unordered_map<const GkEdgeuse*, unsigned long> recorded;
    for (unsigned long j = 0; j < faces.GetSize(); ++j) {
        GkFace* face = faces[j];
        GkPolyFace* coveringFace = gkpoly_NewFace(cover, tol, cover, nullptr, nullptr);
        if (!coveringFace) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        Proxy* proxy = GetProxy(face);
        if (!proxy) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        proxy->m_ulUserIndex1 = (uint32_t)coveringFaces.GetSize();
        coveringFaces.Add(coveringFace);
        coveringFace->SetLongValue((long)j);
        GkTA<GkLoopuse*> loopuses(0, nullptr, 0);
        face->GetUpwardLoopuses(loopuses);
        GkSurface* surface = face->GetSurface();
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            GkPolyLoop* loop = nullptr;
            long status = coveringFace->StartEdgeLoop(loop);
            if (status == 1000 && !loop)
                status = 1006;
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            loopuses[l]->GetEdgeuses(uses);
            GkVector3d pendingEnd(0, 0, 0);
            GkPolyVertex* pendingVertex = nullptr;
            int added = 0;
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                GkEdgeuse* use = uses[k];
                GkEdge* edge = use->GetEdge();
                if (!edge)
                    continue;
                // A one-loop face whose loop runs out and back along one
                // edge off a seam has nothing to mesh along it.
                if (uses.GetSize() > 1 && loopuses.GetSize() == 1) {
                    GkEdgeuse* ccw = use->GetCCWEdgeuse();
                    GkEdgeuse* cw = use->GetCWEdgeuse();
                    if (ccw && cw && ccw->GetEdge() == edge && cw->GetEdge() == edge &&
                        !(surface && edge->IsSeam(*surface, 0)))
                        continue;
                }
                GkVertex* first = my_edgeuse_vertex(use);
                GkVertex* other = first ? edge->GetOtherVertex(first) : nullptr;
                GkPolyVertex* A = polyVertex(first);
                GkPolyVertex* B = polyVertex(other);
                if (!A || !B) {
                    GK_TESS_REPORT(1006);
                    return 1006;
                }
                GkPolyEdge* coveringEdge = nullptr;
                status = loop->AddEdge(tol, A->GetPoint(), B->GetPoint(), A, B, cover, coveringEdge, pendingEnd,
                                       pendingVertex);
                if (status == 1000 && !coveringEdge)
                    status = 1001;
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                TessAux* record = MakeTessAux(use, GkExtent1d(0.0, 1.0));
                if (!record) {
                    GK_TESS_REPORT(1006);
                    return 1006;
                }
                m_coverAux.SetAt(coveringEdge, record);
                recorded[use] = coveringEdges.GetSize() + 1;
                if (GkEdgeuse* mate = use->GetMate())
                    if (!recorded.count(mate))
                        recorded[mate] = kMateKey;
                coveringEdges.Add(coveringEdge);
                ++added;
            }
            if (added) {
                status = loop->FinishEdgeLoop(cover, pendingEnd);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
            }
        }
    }

    // The covering edges of all covered uses of one B-rep edge make one ring.
    std::unordered_set<GkPolyEdge*> ringed;
    ringed.reserve(coveringEdges.GetSize());
    for (unsigned long i = 0; i < coveringEdges.GetSize(); ++i) {
        GkPolyEdge* E = coveringEdges[i];
        if (ringed.count(E))
            continue;
        ringed.insert(E);
        TessAux* record = GetTessAux(E);
        GkEdge* edge = record && record->m_pEdgeuse ? record->m_pEdgeuse->GetEdge() : nullptr;
        if (!edge)
            continue;
        GkTA<GkEdgeuse*> uses(0, nullptr, 0);
        edge->GetEdgeuses(uses);
        GkTA<GkPolyEdge*> ring(0, nullptr, 0);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            auto found = recorded.find(uses[k]);
            if (found == recorded.end() || found->second == kMateKey)
                continue;
            GkPolyEdge* partner = coveringEdges[found->second - 1];
            ring.Add(partner);
            ringed.insert(partner);
        }
        for (unsigned long k = 1; k < ring.GetSize(); ++k)
            if (ring[k] != ring[0] && ring[k]->IsLamina())
                cover->GlueSimple(ring[0], ring[k]);
    }
    return 1000;
}

// ---- splitting covering edges ----------------------------------------------------------------

long GkTess::ClampAndSplitPolyEdge(GkPolyEdge* coveringEdge, GkTA<double>& b)
{
    TessAux* record = GetTessAux(coveringEdge);
    if (!record)
        return 1000;
    GkEdge* edge = record->m_pEdgeuse ? record->m_pEdgeuse->GetEdge() : nullptr;
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const GkExtent1d range = record->Get3DInterval();
    // A value outside the stretch, or within three vertex tolerances of an
    // end, is the end itself.
    auto close = [&](double t, const GkPolyVertex* v, int below) -> int {
        if (below ? t < range.GetMin() : t > range.GetMax())
            return 1;
        GkVector3d point;
        curve->EvaluatePoint(t, point);
        return kPolyClampFactor * v->GetTolerance() > point.DistanceBetween(v->GetPoint());
    };
    // The covering edge runs along its edgeuse: for a reversed use its
    // start is the end of the larger edge parameters.
    const int along = record->m_pEdgeuse->GetOrientation() == 1;
    const GkPolyVertex* low = along ? coveringEdge->GetStartVertex() : coveringEdge->GetEndVertex();
    const GkPolyVertex* high = along ? coveringEdge->GetEndVertex() : coveringEdge->GetStartVertex();
    unsigned long n = b.GetSize();
    if (n == 0)
        return 1000;
    unsigned long count = 1;
    for (unsigned long j = 1; j + 1 < n && close(b[j], low, 1); ++j)
        ++count;
    if (n > count)
        b.RemoveAt(0, count);
    n = b.GetSize();
    count = 1;
    for (unsigned long k = 1; k + 1 < n && close(b[n - 1 - k], high, 0); ++k)
        ++count;
    if (n >= count)
        b.RemoveAt(n - count, count);

    GkPolyEdge* E = coveringEdge;
    for (unsigned long i = 0; i < b.GetSize(); ++i) {
        GkPolyEdge* first = nullptr;
        GkPolyEdge* second = nullptr;
        GkPolyVertex* vertex = nullptr;
        if (MakeVertexSplitPolyEdge3D(m_pCoverPolyBrep, E, b[i], first, second, vertex) == 1000 && second)
            E = second;
    }
    return 1000;
}

long GkTess::MakeVertexSplitPolyEdge3D(GkPolyBrep*, GkPolyEdge* e, double t, GkPolyEdge*& first,
                                       GkPolyEdge*& second, GkPolyVertex*& vertex)
{
    first = second = nullptr;
    vertex = nullptr;
    TessAux* R = GetTessAux(e);
    GkEdge* edge = R && R->m_pEdgeuse ? R->m_pEdgeuse->GetEdge() : nullptr;
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    GkPolyFace* face = e ? e->GetPolyFace() : nullptr;
    if (!curve || !face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkVector3d X;
    curve->EvaluatePoint(t, X);
    GkPolyVertex* A = e->GetStartVertex();
    GkPolyVertex* B = e->GetEndVertex();
    if (X.DistanceBetween(A->GetPoint()) < A->GetTolerance() || X.DistanceBetween(B->GetPoint()) < B->GetTolerance())
        return 1000;
    double s = 0.0;
    edge->GetInterval().Inversion(t, s);
    // The pieces of every partner: the partner and the piece the split puts
    // after it in its loop.
    GkPolyEdge* partnersBuffer[8];
    GkTA<GkPolyEdge*> partners(8, partnersBuffer, 0);
    e->GetAllRadials(partners);
    int closed = 0;
    if (A == B && partners.GetSize() > 1) {
        TessAux* other = GetTessAux(partners[1]);
        closed = other && other->m_pEdgeuse && other->m_pEdgeuse->GetOrientation() == R->m_pEdgeuse->GetOrientation();
    }
    GkPolyEdge* newEdge = nullptr;
    GkPolyVertex* newVertex = nullptr;
    long status = face->MakeVertexSplitPolyEdge(e, X, closed, newEdge, newVertex);
    if (status != 1000 || !newEdge) {
        status = status != 1000 ? status : 1006;
        GK_TESS_REPORT(status);
        return status;
    }
    first = e;
    second = newEdge;
    vertex = newVertex;
    for (unsigned long i = 0; i < partners.GetSize(); ++i) {
        GkPolyEdge* a = partners[i];
        GkPolyEdge* piece = a->GetCCWPolyEdge();
        TessAux* Ra = GetTessAux(a);
        if (!Ra || !piece || piece->GetStartVertex() != newVertex)
            continue;
        TessAux* Rb = MakeTessAux(Ra->m_pEdgeuse, Ra->m_stretch);
        if (!Rb) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        m_coverAux.SetAt(piece, Rb);
        // A covering edge tessellated once stays so in its pieces.
        if (a->TestFlag(kTessellatedFlag))
            piece->SetFlag(kTessellatedFlag);
        const int along = Ra->m_pEdgeuse->GetOrientation() == 1;
        const double sigma = along ? s : 1.0 - s;
        Ra->m_stretch = GkExtent1d(Ra->m_stretch.GetMin(), sigma);
        Rb->m_stretch = GkExtent1d(sigma, Rb->m_stretch.GetMax());
        if (i == 0 && !along) {
            first = newEdge;
            second = e;
        }
        if (GkPolyEdge* Sa = Ra->m_pSegment) {
            GkVector3d uv;
            Rb->NormalizedEvaluateUV(0.0, uv);
            GkPolyFace* owner = Sa->GetPolyFace();
            GkPolyEdge* Sb = nullptr;
            GkPolyVertex* Vb = nullptr;
            status = owner ? owner->MakeVertexSplitPolyEdge(Sa, uv, Sb, Vb) : 1006;
            if (status == 1000 && !Sb)
                status = 1006;
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            Link3DAndUVPolyEdges(piece, Sb);
        }
    }
    return 1000;
}

long GkTess::TrySplitCoveredSegment(GkPolyEdge* segment, const GkVector3d& point, int& split)
{
    split = 0;
    GkPolyEdge* coveringEdge = GetPolyEdge3D(segment);
    TessAux* record = GetTessAux(coveringEdge);
    if (!record || !record->m_pEdgeuse) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    if (!record->m_pTrim) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // The trim curve runs like the edge's curve: the covering edge's stretch
    // of edge parameters is searched.
    const GkExtent1d interval = record->Get3DInterval();
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    if (record->m_pTrim->GlobalPointSolve(interval, (GkSolverOperationType)3, point, 1e-12, nullptr, nullptr,
                                          (GkSolutionRequestedType)0, solutions) != 1000 ||
        solutions.GetSize() == 0)
        return 1000;
    const double t = solutions[0].m_sStart.m_dParameters[0];
    const double a = interval.GetMin(), b = interval.GetMax();
    if (t < a + 0.000001 * (b - a) || t > a + 0.999999 * (b - a))
        return 1000;
    GkPolyEdge* first = nullptr;
    GkPolyEdge* second = nullptr;
    GkPolyVertex* vertex = nullptr;
    if (MakeVertexSplitPolyEdge3D(m_pCoverPolyBrep, coveringEdge, t, first, second, vertex) == 1000 && second)
        split = 1;
    return 1000;
}

long GkTess::RemoveCoveredVertex(GkPolyVertex* vertex)
{
    GkPolyEdge* E = vertex ? vertex->GetFirstPolyEdge() : nullptr;
    if (!E) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkEdgeuse* use = GetSegmentEdgeuse(E, 1);
    if (!use) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* before = E->GetCWPolyEdge();
    if (GetSegmentEdgeuse(before, 1) != use)
        return 1000;
    GkPolyEdge* X = GetPolyEdge3D(E);
    GkPolyVertex* W = X->GetStartVertex();
    GkTA<GkPolyEdge*> radials(8, nullptr, 0);
    X->GetAllRadials(radials);
    // The edge ending at W takes over the stretch of the one starting there;
    // what the deletions remove loses its links.
    auto forget = [&](const GkTA<GkPolyEdge*>& removed) {
        for (unsigned long k = 0; k < removed.GetSize(); ++k) {
            if (GkPolyEdge* coveringEdge = GetPolyEdge3D(removed[k])) {
                TessAux* record = GetTessAux(coveringEdge);
                if (record && record->m_pSegment == removed[k])
                    record->m_pSegment = nullptr;
                m_segmentCover.RemoveKey(removed[k]);
            }
            m_coverAux.RemoveKey(removed[k]);
        }
    };
    for (unsigned long i = 0; i < radials.GetSize(); ++i) {
        GkPolyEdge* R = radials[i];
        if (!GetTessAux(R))
            continue;
        GkPolyEdge* starting = R->GetStartVertex() == W ? R : R->GetCCWPolyEdge();
        if (!starting || starting->GetStartVertex() != W) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        TessAux* Rs = GetTessAux(starting);
        TessAux* Re = GetTessAux(starting->GetCWPolyEdge());
        if (Rs && Re)
            Re->m_stretch = GkExtent1d(std::fmin(Re->m_stretch.GetMin(), Rs->m_stretch.GetMin()),
                                       std::fmax(Re->m_stretch.GetMax(), Rs->m_stretch.GetMax()));
        if (GkPolyEdge* F = Rs ? Rs->m_pSegment : nullptr) {
            GkPolyBrep* own = F->GetPolyBrep();
            GkPolyEdge* buffer[16];
            GkTA<GkPolyEdge*> removed(16, buffer, 0);
            if (own && own->DeleteTopologicalVertex(F->GetStartVertex(), removed) == 1000)
                forget(removed);
        }
    }
    GkPolyEdge* buffer[16];
    GkTA<GkPolyEdge*> removed(16, buffer, 0);
    long status = m_pCoverPolyBrep ? m_pCoverPolyBrep->DeleteTopologicalVertex(W, removed) : 1006;
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    forget(removed);
    return 1000;
}
