// The tessellator of a B-rep that it must leave untouched: neighbourhoods of
// faces are laid out on the covering polygon B-rep and meshed on the face
// polygon path of the B-rep tessellator.

#include "GkUberTess.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkMemPool.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolygonOutputCallback.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "GkTessBridge.h"
#include "GkCurveTessShare.h"

#define GK_UBER_REPORT(code) gkos_ErrorMessage((long)(code), "GkUberTess", __LINE__, (unsigned short const*)0)

namespace {

// A covering vertex's parameter point on one trim curve, with its trim
// parameter and whether matching moved it (1), left it on the vertex (0) or
// found no trim point on the vertex (-1, until it is spread).
struct my_MatchedPoint {
    GkVector3d uv;
    double parameter;
    int moved;
};

// A boundary point off its covering vertex where the trim curve has no
// point on the vertex (moved -1: the trim curve lags its edge and ends short
// of it) takes the trim parameter between the nearest points of its
// edgeuse's run of pieces whose parameters stand (the edgeuse's ends, points
// on their vertices, matched points), in proportion to the edgeuse fraction:
// across the stretch it falls short of, the trim curve is run at the edge's
// pace, and the order along it is kept. A point without such a neighbour on
// both sides stays (moved 0), and so does one that the spread would put on
// the outer side of the line between those neighbours (the right of the
// loop's way through them): the trim curve strays off the face there, and a
// boundary put out on it would take in surface points on or past the edge
// itself, which the neighbour face has not got. Gives 1 when any point moved.
int my_spread_unmatched(const std::vector<TessAux*>& records, std::array<my_MatchedPoint, 2>* matched)
{
    const unsigned long n = (unsigned long)records.size();
    // Piece l goes on from piece k along one edgeuse.
    auto continues = [&](unsigned long k, unsigned long l) {
        return records[k]->m_pTrim == records[l]->m_pTrim && records[k]->m_pEdgeuse == records[l]->m_pEdgeuse &&
               records[k]->m_stretch.GetMax() == records[l]->m_stretch.GetMin();
    };
    auto standing = [&](unsigned long k, int e, double& parameter, GkVector3d& uv) {
        const my_MatchedPoint& p = matched[k][e];
        if (p.moved < 0)
            return false;
        parameter = p.moved > 0 ? p.parameter : records[k]->GetTrimParameter((double)e);
        uv = p.uv;
        return true;
    };
    // The nearest standing point before (way -1) or after (way 1) piece i's
    // end, the next piece's start being the same vertex as a piece's end.
    auto nearest = [&](unsigned long i, int end, int way, double& x, double& parameter, GkVector3d& uv) {
        unsigned long k = i;
        int e = end;
        for (unsigned long step = 0; step <= 2 * n; ++step) {
            if (way < 0 && e == 1) {
                e = 0;
            } else if (way > 0 && e == 0) {
                e = 1;
            } else {
                const unsigned long l = way < 0 ? (k ? k - 1 : n - 1) : (k + 1 < n ? k + 1 : 0);
                if (way < 0 ? !continues(l, k) : !continues(k, l))
                    return false;
                k = l;
            }
            if (standing(k, e, parameter, uv)) {
                x = records[k]->m_stretch.Evaluate((double)e);
                return true;
            }
        }
        return false;
    };
    int moved = 0;
    for (unsigned long i = 0; i < n; ++i)
        for (int end = 0; end < 2; ++end) {
            my_MatchedPoint& point = matched[i][end];
            if (point.moved >= 0)
                continue;
            point.moved = 0;
            double xa = 0.0, pa = 0.0, xb = 0.0, pb = 0.0;
            GkVector3d ua, ub;
            if (!nearest(i, end, -1, xa, pa, ua) || !nearest(i, end, 1, xb, pb, ub) || !(xb > xa))
                continue;
            const double x = records[i]->m_stretch.Evaluate((double)end);
            const double parameter = pa + (pb - pa) * (x - xa) / (xb - xa);
            GkVector3d uv;
            if (records[i]->m_pTrim->EvaluatePoint(parameter, uv) != 1000)
                continue;
            uv.z = 0.0;
            const double dx = ub.x - ua.x, dy = ub.y - ua.y;
            const double outward = dx * (uv.y - ua.y) - dy * (uv.x - ua.x);
            if (outward < -1e-9 * (dx * dx + dy * dy))
                continue;
            point = {uv, parameter, 1};
            moved = 1;
        }
    return moved;
}

// The states a face's proxy passes through, and the edge proxy's mark of a
// B-rep edge split along iso lines once.
const uint32_t kRefined = 512;       // boundary refined
const uint32_t kToMesh = 1024;       // to be meshed and output
const uint32_t kNeighbour = 2048;    // laid out for a face to be meshed
const uint32_t kCached = 4096;       // cache built (or tried)
const uint32_t kBatched = 8192;      // taken into a batch
const uint32_t kLaidOut = 16384;     // boundary segments made
const uint32_t kIsoWalked = 32768;   // every covering edge passed to the iso split once
const uint32_t kEdgesWalked = 65536; // every covering edge's ring tessellated
const uint32_t kIsoSplit = 2048;     // (edge proxies) iso splits done
// Faces given to one flush.
const unsigned long kBatchSize = 20;
// The flag of a covering edge whose ring has been tessellated.
const unsigned long kTessellatedFlag = 1024;
// A correction of an iso break value looks this many line tolerances away.
const double kIsoProjectionFactor = 10000.0;

// The polygon B-rep of a face polygon under construction, deleted with its
// links unless released.
struct my_PolygonGuard {
    GkTess& tess;
    GkPolyBrep* polygon;
    void (*forget)(GkTess&, GkPolyBrep*);
    ~my_PolygonGuard()
    {
        if (polygon)
            forget(tess, polygon);
    }
};

} // namespace

GkUberTess::GkUberTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver)
    : GkTess(context, curveDriver, surfaceDriver)
{
}

GkUberTess::~GkUberTess() {}

// ---- the run ------------------------------------------------------------------------------

long GkUberTess::UberTessellation(const GkBrep* constBrep, int& failed, GkTA<GkFace*>* faceList,
                                  GkPolygonOutputCallback& callback)
{
    failed = 0;
    m_iFlushFailed = 0;
    if (!constBrep) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    // The B-rep is bound for reading only: it is the caller's, never owned,
    // never written.
    GkBrep* brep = const_cast<GkBrep*>(constBrep);
    if (m_pBrep && m_bOwnsBrep && m_pBrep != brep)
        delete m_pBrep;
    m_pBrep = brep;
    m_bOwnsBrep = 0;
    DeleteCaches();
    DeleteCover();
    // Trim curves made in an earlier run are keyed by edgeuses that may be
    // gone since.
    DeleteOwnTrims();
    // Proxies of an earlier run would carry its states into this one.
    m_proxyMap.RemoveAll();
    m_proxyPool.ReSet();
    m_adjacency.clear();
    if (m_pVertexMap)
        m_pVertexMap->RemoveAll();

    GkTA<GkFace*> given(0, nullptr, 0);
    if (faceList)
        given.Append(*faceList);
    else
        brep->GetFaces(given);
    m_pContext->NewMark2();
    const uint32_t mark = m_pContext->GetCurrentMark2();
    auto proxy = [&](const void* element) -> Proxy* { return GetProxy(element); };

    GkTA<GkFace*> faces(0, nullptr, 0);
    GkTA<GkEdge*> edges(0, nullptr, 0);
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    std::set<const GkVertex*> listed;
    auto addVertex = [&](GkVertex* v) {
        if (v && listed.insert(v).second)
            vertices.Add(v);
    };
    auto addEdgeVertices = [&](GkEdgeuse* use) {
        GkEdge* edge = use->GetEdge();
        GkVertexuse* vu = use->GetVertexuse();
        GkVertex* v = vu ? vu->GetVertex() : nullptr;
        addVertex(v);
        if (edge && v)
            addVertex(edge->GetOtherVertex(v));
    };
    // The lists of one face or edge are short: they start on the stack.
    auto eachEdgeuse = [](GkFace* face, auto&& visit) {
        GkLoopuse* loopusesBuffer[8];
        GkTA<GkLoopuse*> loopuses(8, loopusesBuffer, 0);
        face->GetUpwardLoopuses(loopuses);
        GkEdgeuse* usesBuffer[32];
        GkTA<GkEdgeuse*> uses(32, usesBuffer, 0);
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            uses.ReSet();
            loopuses[l]->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize(); ++k)
                visit(uses[k]);
        }
    };
    for (unsigned long i = 0; i < given.GetSize(); ++i) {
        GkFace* face = given[i];
        if (!face || face->TestFlag(16384))
            continue;
        Proxy* p = proxy(face);
        if (!p) {
            GK_UBER_REPORT(1006);
            return 1006;
        }
        if (p->m_ulMark2 == mark)
            continue;
        p->m_ulFlags |= kToMesh;
        p->m_ulMark2 = mark;
        faces.Add(face);
        eachEdgeuse(face, [&](GkEdgeuse* use) {
            if (use->GetEdge())
                edges.Add(use->GetEdge());
            addEdgeVertices(use);
        });
    }
    GkEdgeuse* edgeusesBuffer[8];
    GkTA<GkEdgeuse*> uses(8, edgeusesBuffer, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        uses.ReSet();
        edges[i]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkFace* G = uses[k]->GetFace();
            Proxy* p = G ? proxy(G) : nullptr;
            if (!p || p->m_ulMark2 == mark)
                continue;
            p->m_ulFlags |= kNeighbour;
            p->m_ulMark2 = mark;
            faces.Add(G);
            eachEdgeuse(G, addEdgeVertices);
        }
    }

    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    m_pCoverContext = pool ? new GkContext(pool, 1000, 200, 200, 200) : nullptr;
    if (!m_pCoverContext) {
        GkMemPool::DestroyMemPool(pool);
        GK_UBER_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> coveringEdges(0, nullptr, 0);
    GkTA<GkPolyFace*> coveringFaces(0, nullptr, 0);
    long status = CreateCoveringPolyBrep(faces, vertices, coveringEdges, coveringFaces);
    if (status != 1000) {
        GK_UBER_REPORT(status);
        return status;
    }
    if (coveringFaces.GetSize() == 0)
        return 1000;
    auto has = [&](GkFace* face, uint32_t flag) -> int {
        Proxy* p = proxy(face);
        return p && (p->m_ulFlags & flag) != 0;
    };
    auto give = [&](GkFace* face, uint32_t flag) {
        if (Proxy* p = proxy(face))
            p->m_ulFlags |= flag;
    };

    std::vector<GkFace*> pending(faces.GetDataArray(), faces.GetDataArray() + faces.GetSize());
    std::deque<GkFace*> queue;
    GkTA<GkFace*> batch(0, nullptr, 0);
    // The proxies of a selected face and its neighbours, looked up once per
    // selection: each is asked for its states a dozen times.
    std::vector<Proxy*> proxiesOfN;
    for (unsigned long count = 1;; ++count) {
        auto selectable = [&](GkFace* f) { return has(f, kToMesh) && !has(f, kBatched); };
        GkFace* S = nullptr;
        while (!S && !queue.empty()) {
            if (selectable(queue.front()))
                S = queue.front();
            queue.pop_front();
        }
        while (!S && !pending.empty()) {
            if (selectable(pending.back()))
                S = pending.back();
            pending.pop_back();
        }
        if (!S) {
            status = FlushUVRefinementPoly(batch, coveringFaces, 1);
            if (status == 1000)
                status = FlushFacesPoly(batch, coveringFaces, 1, callback);
            // The output makes its sides without corner records: a 3D
            // polygon B-rep that only the output wrote to has no slot to
            // clear, and the walk over all its sides was a trip through
            // memory as long as the mesh.
            if (!m_bOwn3DPolyBrep)
                ResetAuxData();
            if (m_iFlushFailed)
                failed = 1;
            if (status != 1000)
                GK_UBER_REPORT(status);
            return status;
        }
        GkFace* neighboursBuffer[32];
        GkTA<GkFace*> N(32, neighboursBuffer, 0);
        AdjacentFacesOf(S, N);
        N.Add(S);
        proxiesOfN.clear();
        for (unsigned long i = 0; i < N.GetSize(); ++i)
            proxiesOfN.push_back(proxy(N[i]));
        auto hasN = [&](unsigned long i, uint32_t flag) -> int {
            return proxiesOfN[i] && (proxiesOfN[i]->m_ulFlags & flag) != 0;
        };
        auto giveN = [&](unsigned long i, uint32_t flag) {
            if (proxiesOfN[i])
                proxiesOfN[i]->m_ulFlags |= flag;
        };
        auto coveringFaceN = [&](unsigned long i) -> GkPolyFace* {
            Proxy* p = proxiesOfN[i];
            return p && p->m_ulUserIndex1 < coveringFaces.GetSize() ? coveringFaces[p->m_ulUserIndex1] : nullptr;
        };
        for (unsigned long i = 0; i < N.GetSize(); ++i) {
            GkFace* F = N[i];
            if (hasN(i, kCached))
                continue;
            giveN(i, kCached);
            try {
                status = CreateFaceTessCache(F);
            } catch (...) {
                failed = 1;
                continue;
            }
            if (status != 1000) {
                GK_UBER_REPORT(status);
                return status;
            }
        }
        GkPolyEdge* ownBuffer[256];
        GkTA<GkPolyEdge*> own(256, ownBuffer, 0);
        for (unsigned long i = 0; i < N.GetSize(); ++i) {
            // Once every covering edge of a face has been through the iso
            // split, its B-rep edge carries the mark of the split, and so do
            // the pieces any later split makes of it: a second pass over the
            // face would find nothing to do.
            if (hasN(i, kIsoWalked))
                continue;
            GkPolyFace* CF = coveringFaceN(i);
            own.ReSet();
            if (CF)
                CF->GetPolyEdges(own);
            for (unsigned long k = 0; k < own.GetSize(); ++k)
                if ((status = IsoEdgeSubdividePoly(own[k])) != 1000) {
                    GK_UBER_REPORT(status);
                    return status;
                }
            giveN(i, kIsoWalked);
        }
        GkPolyEdge* ringBuffer[8];
        GkTA<GkPolyEdge*> ring(8, ringBuffer, 0);
        for (unsigned long i = 0; i < N.GetSize(); ++i) {
            // A face whose covering edges have all been tessellated keeps
            // them: the iso split of its B-rep edges is done, and the
            // pieces a tessellation cuts carry the flag of the edge cut.
            if (hasN(i, kEdgesWalked))
                continue;
            GkPolyFace* CF = coveringFaceN(i);
            own.ReSet();
            if (CF)
                CF->GetPolyEdges(own);
            for (unsigned long k = 0; k < own.GetSize(); ++k) {
                GkPolyEdge* E = own[k];
                if (E->TestFlag(kTessellatedFlag))
                    continue;
                ring.ReSet();
                E->GetAllRadials(ring);
                for (unsigned long r = 0; r < ring.GetSize(); ++r)
                    ring[r]->SetFlag(kTessellatedFlag);
                TessellateEdgePoly(E);
            }
            giveN(i, kEdgesWalked);
        }
        for (unsigned long i = 0; i < N.GetSize(); ++i) {
            GkFace* F = N[i];
            if (hasN(i, kLaidOut))
                continue;
            giveN(i, kLaidOut);
            if (GetFaceCache(F) && CreateFaceUVSegmentsPoly(F, m_pCoverPolyBrep, coveringFaceN(i)) != 1000) {
                failed = 1;
                if ((status = Phase3DeleteFacePolygons(F)) != 1000) {
                    GK_UBER_REPORT(status);
                    return status;
                }
            }
        }
        batch.Add(S);
        if (count % kBatchSize == 0) {
            status = FlushUVRefinementPoly(batch, coveringFaces, 0);
            if (status == 1000)
                status = FlushFacesPoly(batch, coveringFaces, 0, callback);
            if (status != 1000) {
                GK_UBER_REPORT(status);
                return status;
            }
        }
        give(S, kBatched);
        for (unsigned long i = 0; i < N.GetSize(); ++i)
            if (hasN(i, kToMesh) && !hasN(i, kBatched))
                queue.push_back(N[i]);
    }
}

void GkUberTess::AdjacentFacesOf(GkFace* face, GkTA<GkFace*>& faces)
{
    Proxy* p = face ? GetProxy(face) : nullptr;
    if (!p) {
        GetAdjacentFaces(face, faces);
        return;
    }
    if (p->m_ulAdjacent == 0) {
        GetAdjacentFaces(face, faces);
        m_adjacency.emplace_back(faces.GetDataArray(), faces.GetDataArray() + faces.GetSize());
        p->m_ulAdjacent = (uint32_t)m_adjacency.size();
        return;
    }
    faces.ReSet();
    for (GkFace* other : m_adjacency[p->m_ulAdjacent - 1])
        faces.Add(other);
}

int GkUberTess::NeighboursHave(GkFace* face, unsigned long flag)
{
    if (!GetFaceCache(face))
        return 1;
    GkFace* adjacentBuffer[32];
    GkTA<GkFace*> adjacent(32, adjacentBuffer, 0);
    AdjacentFacesOf(face, adjacent);
    for (unsigned long k = 0; k < adjacent.GetSize(); ++k) {
        Proxy* q = GetProxy(adjacent[k]);
        if (!q || !(q->m_ulFlags & flag))
            return 0;
    }
    return 1;
}

long GkUberTess::FlushUVRefinementPoly(GkTA<GkFace*>& batch, const GkTA<GkPolyFace*>& coveringFaces, int force)
{
    for (unsigned long i = 0; i < batch.GetSize(); ++i) {
        GkFace* F = batch[i];
        Proxy* p = GetProxy(F);
        if (!p) {
            GK_UBER_REPORT(1006);
            return 1006;
        }
        GkPolyFace* CF = p->m_ulUserIndex1 < coveringFaces.GetSize() ? coveringFaces[p->m_ulUserIndex1] : nullptr;
        int const ready = NeighboursHave(F, kLaidOut);
        if ((!ready && !force) || (p->m_ulFlags & kRefined))
            continue;
        p->m_ulFlags |= kRefined;
        int changed = 0;
        if (GetFaceCache(F) && RefineFaceUVSegmentsPoly(F, CF, changed) != 1000) {
            long status = Phase3DeleteFacePolygons(F);
            if (status != 1000) {
                GK_UBER_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

long GkUberTess::FlushFacesPoly(GkTA<GkFace*>& batch, const GkTA<GkPolyFace*>& coveringFaces, int force,
                                GkPolygonOutputCallback& callback)
{
    std::vector<unsigned long> done;
    for (unsigned long i = 0; i < batch.GetSize(); ++i) {
        GkFace* F = batch[i];
        Proxy* p = GetProxy(F);
        if (!p) {
            GK_UBER_REPORT(1006);
            return 1006;
        }
        GkPolyFace* CF = p->m_ulUserIndex1 < coveringFaces.GetSize() ? coveringFaces[p->m_ulUserIndex1] : nullptr;
        int const ready = NeighboursHave(F, kRefined);
        if (!ready && !force)
            continue;
        if (p->m_ulFlags & kToMesh) {
            callback.StartFaceTess(F, F);
            int faceFailed = 0;
            if (Phase2CreateFacePolygonsPoly(F, CF) == 1000) {
                OutputFacePolygonsPoly(F, callback);
            } else {
                faceFailed = 1;
                m_iFlushFailed = 1;
                gkos_ErrorMessage(1024L, "GkUberTess", __LINE__, "Face Failed to Tessellate");
            }
            callback.EndFaceTess(faceFailed);
        }
        Phase3DeleteFacePolygons(F);
        done.push_back(i);
    }
    for (size_t k = done.size(); k-- > 0;)
        batch.RemoveAt(done[k], 1);
    return 1000;
}

long GkUberTess::Phase2CreateFacePolygonsPoly(GkFace* face, GkPolyFace*)
{
    // The face polygon path of the B-rep tessellator: the boundary corners
    // take the points of the covering vertices.
    return CreateFacePolygonsWith(face, 1);
}

long GkUberTess::AddQuadBoundariesPoly(GkFace* face, GkPolyFace*)
{
    return AddQuadBoundaries(face);
}

GkEdgeuse* GkUberTess::GetPolyEdgeEUPoly(GkPolyEdge* segment) const
{
    if (!segment) {
        GK_UBER_REPORT(1001);
        return nullptr;
    }
    return GetSegmentEdgeuse(segment, 1);
}

// ---- edges ---------------------------------------------------------------------------------

namespace {

// The share of the edge whose pieces this thread tessellated last. It serves
// an edge only while the edge's proxy carries kCurveShared: the proxies are
// made afresh for every mesh, and the curve of an edge does not change while
// one is made.
struct my_EdgeShare {
    const GkEdge* edge = nullptr;
    GkCurveTessShare share;
};
thread_local my_EdgeShare t_edgeShare;
const uint32_t kCurveShared = 4096; // (edge proxies) t_edgeShare was bound to the edge in this mesh

} // namespace

long GkUberTess::TessellateEdgePoly(GkPolyEdge* coveringEdge)
{
    TessAux* record = GetTessAux(coveringEdge);
    if (!record)
        return 1000;
    GkEdge* edge = record->m_pEdgeuse ? record->m_pEdgeuse->GetEdge() : nullptr;
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    if (m_bAdvancingFront)
        m_pCurveDriver->m_bUniformSpacing = 1;
    // The pieces of one edge follow one another: they share what their
    // tessellations read of the curve.
    Proxy* edgeProxy = GetProxy(edge);
    my_EdgeShare& last = t_edgeShare;
    if (edgeProxy && !((edgeProxy->m_ulFlags & kCurveShared) && last.edge == edge && last.share.curve == curve)) {
        last.edge = edge;
        last.share.Bind(curve);
        edgeProxy->m_ulFlags |= kCurveShared;
    }
    GkCurveTessShareScope offer(edgeProxy ? &last.share : nullptr);
    double breaksBuffer[256];
    GkTA<double> breaks(256, breaksBuffer, 0);
    breaks.SetContext(m_pContext);
    long status = m_pCurveDriver->TessellateCurve(*curve, record->Get3DInterval(), &breaks, nullptr);
    if (status == 1000)
        status = ClampAndSplitPolyEdge(coveringEdge, breaks);
    if (status != 1000) {
        GK_UBER_REPORT(status);
        return status;
    }
    return 1000;
}

long GkUberTess::IsoEdgeSubdividePoly(GkPolyEdge* coveringEdge)
{
    TessAux* record = GetTessAux(coveringEdge);
    if (!record || !record->m_pEdgeuse)
        return 1000;
    GkEdge* edge = record->m_pEdgeuse->GetEdge();
    Proxy* edgeProxy = edge ? GetProxy(edge) : nullptr;
    if (!edgeProxy || (edgeProxy->m_ulFlags & kIsoSplit))
        return 1000;
    edgeProxy->m_ulFlags |= kIsoSplit;
    GkEdgeuse* usesBuffer[256];
    GkTA<GkEdgeuse*> uses(256, usesBuffer, 0);
    edge->GetEdgeuses(uses);
    double breaksBuffer[256];
    GkTA<double> breaks(256, breaksBuffer, 0);
    breaks.SetContext(m_pContext);
    const GkExtent1d E = edge->GetInterval();
    const GkExtent1d stretch = record->Get3DInterval();
    // Both mates of a pair lie on one face and share one trim curve.
    for (unsigned long i = 0; i < uses.GetSize(); i += 2) {
        GkBSplineCurve* trim = GetOrMakeTrimCurve(uses[i]);
        if (!trim) {
            GK_UBER_REPORT(1001);
            return 1001;
        }
        // The stretch of edge parameters on the trim curve's own interval.
        const GkExtent1d I = trim->GetNaturalInterval();
        double f0 = 0.0, f1 = 1.0;
        E.Inversion(stretch.GetMin(), f0);
        E.Inversion(stretch.GetMax(), f1);
        const GkExtent1d J(I.Evaluate(f0), I.Evaluate(f1));
        GkVector3d at[2];
        long status = trim->Evaluate(J.Evaluate(0.3456), 1, 0, at);
        if (status != 1000) {
            GK_UBER_REPORT(status);
            return status;
        }
        if (std::fabs(at[1].x) >= 1e-12 && std::fabs(at[1].y) >= 1e-12)
            continue;
        const double tol = 1e-12 * (at[0].GetMaxDimension() + 1.0);
        GkVector3d start, direction;
        if (!my_trim_is_line(trim, tol, start, direction))
            continue;
        start.z = direction.z = 0.0;
        GkFace* face = uses[i]->GetFace();
        if (face && !GetFaceCache(face)) {
            Proxy* p = GetProxy(face);
            if (p && !(p->m_ulFlags & kCached)) {
                p->m_ulFlags |= kCached;
                if ((status = CreateFaceTessCache(face)) != 1000) {
                    GK_UBER_REPORT(status);
                    return status;
                }
            }
        }
        GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
        if (!cache)
            continue;
        // The line's ends are those of the stretch on it.
        double g0 = 0.0, g1 = 1.0;
        I.Inversion(J.GetMin(), g0);
        I.Inversion(J.GetMax(), g1);
        const GkVector3d lineStart = start + g0 * direction;
        const GkVector3d lineDirection = (g1 - g0) * direction;
        status = FindIsoLineSplits(nullptr, cache, lineStart, lineDirection, J, breaks);
        if (status != 1000) {
            GK_UBER_REPORT(status);
            return status;
        }
        if (breaks.GetSize() < 3)
            continue;
        // A break is where the line meets a cell border; the trim curve may
        // run along the line at another pace, so the value is moved to the
        // curve's parameter of that point.
        for (unsigned long k = 0; k < breaks.GetSize(); ++k) {
            double f = 0.0;
            J.Inversion(breaks[k], f);
            const GkVector3d L = lineStart + f * lineDirection;
            GkVector3d Q;
            trim->EvaluatePoint(breaks[k], Q);
            Q.z = 0.0;
            if ((L - Q).LengthSquared() <= tol * tol)
                continue;
            int found = 0;
            double t = breaks[k], distance = 0.0;
            const double startT = breaks[k];
            status = trim->DropPoint(I, L, nullptr, kIsoProjectionFactor * tol, &startT, found, t, distance);
            if (status == 1000 && !found)
                status = trim->DropPoint(I, L, nullptr, kIsoProjectionFactor * tol, nullptr, found, t, distance);
            if (status != 1000) {
                GK_UBER_REPORT(status);
                return status;
            }
            if (!found) {
                GK_UBER_REPORT(1001);
                return 1000;
            }
            breaks[k] = t;
        }
        // Trim parameters to edge parameters, should the intervals differ.
        if (I.GetLength() > 0.0 && (I.GetMin() != E.GetMin() || I.GetMax() != E.GetMax()))
            for (unsigned long k = 0; k < breaks.GetSize(); ++k)
                breaks[k] = E.GetMin() + (breaks[k] - I.GetMin()) / I.GetLength() * E.GetLength();
        break;
    }
    if (breaks.GetSize() >= 3) {
        long status = ClampAndSplitPolyEdge(coveringEdge, breaks);
        if (status != 1000) {
            GK_UBER_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- face boundaries --------------------------------------------------------------------------

long GkUberTess::CreateFaceUVSegmentsPoly(GkFace* face, GkPolyBrep* cover, GkPolyFace* coveringFace)
{
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache || !coveringFace) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* stackBuffer[256];
    GkTA<GkPolyEdge*> stack(256, stackBuffer, 0);
    coveringFace->GetPolyEdges(stack);
    for (unsigned long i = 0, j = stack.GetSize(); i + 1 < j; ++i, --j)
        std::swap(stack[i], stack[j - 1]);
    while (stack.GetSize() > 0) {
        GkPolyEdge* E = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        TessAux* record = GetTessAux(E);
        if (!record)
            continue;
        GkVector3d start, end;
        record->NormalizedEvaluateUV(0.0, start);
        record->NormalizedEvaluateUV(1.0, end);
        unsigned long count = 0;
        long status = CheckAgainstSurfaceCache(cache, start, end, 1.1, 0, count);
        if (status != 1000) {
            GK_UBER_REPORT(status);
            return status;
        }
        if (count == 0 || m_bAdvancingFront)
            continue;
        GkPolyEdge* first = nullptr;
        GkPolyEdge* second = nullptr;
        GkPolyVertex* vertex = nullptr;
        if (MakeVertexSplitPolyEdge3D(cover, E, record->Get3DParameter(0.5), first, second, vertex) != 1000 ||
            !first || !second)
            continue;
        stack.Add(first);
        stack.Add(second);
    }
    return 1000;
}

long GkUberTess::RefineFaceUVSegmentsPoly(GkFace* face, GkPolyFace* coveringFace, int& changed)
{
    changed = 0;
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    double tolerance = FirstPolygonTolerance(face);
    if (GkPolyBrep* old = cache->GetFacePolygon()) {
        tolerance = old->GetTolerance();
        cache->SetFacePolygon(nullptr);
        DeleteFacePolygon(old);
    }
    GkPolyBrep* polygon = nullptr;
    GkPolyFace* polygonFace = nullptr;
    if (MakePolygonPoly(face, m_pCoverPolyBrep, coveringFace, tolerance, polygon, polygonFace) != 1000)
        return 1001;
    int crossed = 0;
    CheckPolygonIntersectionsPoly(polygonFace, crossed);
    int nested = 0;
    long status = CheckPolygonNestingPoly(polygonFace, nested);
    // The polygon goes to the cache even when its loops could not be put
    // right: phase 2 decides what becomes of the face.
    cache->SetFacePolygon(polygon);
    if (status != 1000)
        return 1001;
    changed = crossed || nested ? 1 : 0;
    return 1000;
}

long GkUberTess::MakePolygonPoly(GkFace* face, GkPolyBrep*, GkPolyFace* coveringFace, double tolerance,
                                 GkPolyBrep*& polygon, GkPolyFace*& polygonFace)
{
    polygon = nullptr;
    polygonFace = nullptr;
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache || !coveringFace) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    GkPolyBrep* brep = new (*m_pContext) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
    if (!brep) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    my_PolygonGuard guard{*this, brep, [](GkTess& tess, GkPolyBrep* p) {
                              static_cast<GkUberTess&>(tess).DeleteFacePolygon(p);
                          }};
    // Its elements come from block pools and go with them at once: taking
    // and freeing every element on its own cost more, even for small faces.
    brep->SetUseBlockManager();
    my_uncleared_pools(brep);
    GkPolyFace* pface = gkpoly_NewFace(brep, tolerance, brep, nullptr, nullptr);
    pface->SetOriginalFace(face);
    GkSurface* surface = face->GetSurface();
    GkTA<GkPolyLoop*> loops(32, nullptr, 0);
    coveringFace->GetPolyLoops(loops);
    GkPolyEdge* refineBuffer[256];
    GkTA<GkPolyEdge*> refine(256, refineBuffer, 0);
    long status = 1000;
    for (unsigned long k = 0; k < loops.GetSize(); ++k) {
        GkPolyLoop* loop = loops[k];
        const GkOrTy orientation = (GkOrTy)(k == 0 ? 1 : 2);
        // A closed covering edge alone looks like a vertex loop, but it
        // stands for an edge: it is an edge loop, and too short a one.
        if (loop->IsVertexLoop() && !GetTessAux(loop->GetFirstPolyEdge())) {
            GkPolyEdge* first = loop->GetFirstPolyEdge();
            if (!first || !surface)
                continue;
            loop->SetOrientation(orientation);
            int found = 0;
            double distance = 0.0;
            GkVector2d uv;
            surface->ClosestPoint(first->GetStartPoint(), found, distance, uv);
            if (!found)
                continue;
            GkPolyVertex* pv = nullptr;
            GkPolyEdge* pe = nullptr;
            GkPolyLoop* pl = nullptr;
            status = pface->AddSingleVertexLoop(GkVector3d(uv.x, uv.y, 0.0), tolerance, pv, pe, pl);
            if (status != 1000) {
                GK_UBER_REPORT(status);
                return status;
            }
            continue;
        }
        GkPolyEdge* edgesBuffer[64];
        GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
        loop->GetPolyEdges(edges);
        // A loop with nothing along it stands for a vertex; one or two
        // covering edges cannot bound an area as chords, and leaving them
        // out would fill a hole without a word.
        if (edges.GetSize() == 0)
            continue;
        if (edges.GetSize() < 3) {
            // A slit (one edge the face runs along both ways, as a curve
            // that only touches the face leaves it) bounds no area: it is
            // left out, as it changes nothing of the face's mesh. Two
            // covering edges of two edges still bound a hole.
            int slit = 0;
            if (edges.GetSize() == 2) {
                GkPolyEdge* ringBuffer[8];
                GkTA<GkPolyEdge*> ring(8, ringBuffer, 0);
                ring.SetContext(coveringFace->GetContext());
                edges[0]->GetAllRadials(ring);
                for (unsigned long i = 0; i < ring.GetSize() && !slit; ++i)
                    slit = ring[i] == edges[1];
            }
            if (slit)
                continue;
            GK_UBER_REPORT(1001);
            return 1001;
        }
        loop->SetOrientation(orientation);
        std::vector<ChordSpec> chords(edges.GetSize());
        // Where a trim curve is not run like its edge's curve, the boundary's
        // parameter points are the trim curve's points on the covering
        // vertices (see TessAux::MatchTrimPoint). The ends of an edgeuse
        // keep theirs, which its neighbours share; a point inside it ends
        // two of its pieces, and the second takes the first's match.
        // A point that lies off its vertex with no trim point on it (the
        // trim curve falls short of its edge near an end) is spread over the
        // trim curve between the nearest points that stand, at the edge's
        // pace (see my_spread_unmatched).
        // An unmoved point's trim parameter is its stretch end's, which
        // only the order check below needs. Each entry is written before it
        // is read: the room is not cleared first.
        std::unique_ptr<std::array<my_MatchedPoint, 2>[]> matched(new std::array<my_MatchedPoint, 2>[edges.GetSize()]);
        int anyMoved = 0, unmatched = 0;
        TessAux* before = nullptr;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            TessAux* record = GetTessAux(edges[i]);
            if (!record) {
                GK_UBER_REPORT(1006);
                return 1006;
            }
            record->NormalizedEvaluateUV(0.0, chords[i].m_start);
            record->NormalizedEvaluateUV(1.0, chords[i].m_end);
            for (int end = 0; end < 2; ++end) {
                my_MatchedPoint& point = matched[i][end];
                point = {end ? chords[i].m_end : chords[i].m_start, 0.0, 0};
                const double x = record->m_stretch.Evaluate((double)end);
                if (x == 0.0 || x == 1.0)
                    continue;
                const int follows = before && before->m_pTrim == record->m_pTrim &&
                                    before->m_pEdgeuse == record->m_pEdgeuse &&
                                    before->m_stretch.GetMax() == record->m_stretch.GetMin();
                if (end == 0 && follows) {
                    point = matched[i - 1][1];
                    continue;
                }
                // The covering vertex is the edge's point at the stretch's end.
                GkPolyVertex* corner = end ? edges[i]->GetEndVertex() : edges[i]->GetStartVertex();
                point.moved = record->MatchTrimPoint((double)end, corner->GetPoint(), point.uv, point.parameter);
                anyMoved |= point.moved > 0;
                unmatched |= point.moved < 0;
            }
            chords[i].m_pEdgeuse = nullptr;
            chords[i].m_pCoverEdge = edges[i];
            before = record;
        }
        if (unmatched) {
            std::vector<TessAux*> records(edges.GetSize());
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                records[i] = GetTessAux(edges[i]);
            anyMoved |= my_spread_unmatched(records, matched.get());
        }
        // The moved points of a trim curve must keep their order along it
        // (each piece running the way its trim parameters did): where one
        // piece would turn back, none of that curve's points move.
        if (anyMoved) {
            std::set<GkBSplineCurve*> unmoved;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                const my_MatchedPoint& a = matched[i][0];
                const my_MatchedPoint& b = matched[i][1];
                if (a.moved <= 0 && b.moved <= 0)
                    continue;
                TessAux* record = GetTessAux(edges[i]);
                const double first = record->GetTrimParameter(0.0), last = record->GetTrimParameter(1.0);
                const double along = last - first;
                const double after = (b.moved > 0 ? b.parameter : last) - (a.moved > 0 ? a.parameter : first);
                if (!(along > 0.0 ? after > 0.0 : after < 0.0))
                    unmoved.insert(record->m_pTrim);
            }
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                if (unmoved.count(GetTessAux(edges[i])->m_pTrim) == 0) {
                    chords[i].m_start = matched[i][0].uv;
                    chords[i].m_end = matched[i][1].uv;
                }
            }
        }
        status = AddFacePolygonLoop(pface, brep, tolerance, chords, 0, refine);
        if (status != 1000)
            return status;
    }
    status = RefineFacePolygonSegments(cache, refine, 1);
    if (status != 1000)
        return status;
    guard.polygon = nullptr;
    polygon = brep;
    polygonFace = pface;
    return 1000;
}

long GkUberTess::CheckPolygonNestingPoly(GkPolyFace* face, int& changed)
{
    return CheckPolygonNestingWith(face, changed, 1);
}

long GkUberTess::SplitSegmentOfLoopPoly(GkPolyLoop* loop, const GkPolyVertex* vertex, int& split)
{
    split = 0;
    if (!vertex) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    return SplitSegmentOfLoopWith(loop, vertex->GetPoint(), vertex, 1, split);
}

long GkUberTess::TrySplitSegmentPoly(GkPolyEdge* segment, const GkVector3d& point, int& split)
{
    return TrySplitCoveredSegment(segment, point, split);
}

long GkUberTess::CheckPolygonIntersectionsPoly(GkPolyFace* face, int& changed)
{
    return CheckPolygonIntersectionsWith(face, changed, 1);
}

long GkUberTess::RemoveTopologicalVertexPoly(GkPolyVertex* vertex)
{
    return RemoveCoveredVertex(vertex);
}

// ---- output ---------------------------------------------------------------------------------

long GkUberTess::OutputFacePolygonsPoly(GkFace* face, GkPolygonOutputCallback& callback)
{
    const long type = (long)callback.GetOutputType();
    if (type >= GK_POLYOUT_WIREFRAME && type <= GK_POLYOUT_WIREFRAME_10)
        return OutputFaceWireframe(face, callback);
    callback.SetCurrentFace(face);
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache)
        return 1000;
    GkTessFaceMesh* mesh = cache->m_pMesh;
    if (!mesh) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    if (mesh->m_uv.empty())
        return 1000;
    if (type != GK_POLYOUT_POLYBREP)
        return OutputFacePolygons(face, callback);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<GkVector3d> normals(0, nullptr, 0);
    GkTA<GkVector2d> uvs(0, nullptr, 0);
    // The normals would go only into the corner records, which the polygon
    // B-rep never keeps (see OutputToPolyBrepWith).
    long status = MakeFacePointTable(face, *mesh, 0, points, normals, uvs);
    if (status != 1000)
        return status;
    GkTA<GkPolyVertex*> coverVertices(0, nullptr, 0);
    for (GkPolyVertex* v : mesh->m_coverVertices)
        coverVertices.Add(v);
    status = OutputToPolyBrepPoly(face, callback, points, uvs, normals, coverVertices);
    if (status != 1000) {
        GK_UBER_REPORT(status);
        return status;
    }
    return 1000;
}

long GkUberTess::OutputToPolyBrepPoly(GkFace* face, GkPolygonOutputCallback&, const GkTA<GkVector3d>& points,
                                      const GkTA<GkVector2d>& parameterPoints, const GkTA<GkVector3d>& normals,
                                      const GkTA<GkPolyVertex*>& coverVertices)
{
    std::vector<const void*> keys(coverVertices.GetDataArray(),
                                  coverVertices.GetDataArray() + coverVertices.GetSize());
    long status = OutputToPolyBrepWith(face, points, parameterPoints, normals, keys);
    if (status != 1000)
        GK_UBER_REPORT(status);
    return status;
}

void* GkUberTess::TessellationThreadedFunction(void* arguments)
{
    ThreadArguments* a = static_cast<ThreadArguments*>(arguments);
    if (!a || !a->m_pCurveDriver || !a->m_pSurfaceDriver || !a->m_pCallback)
        return nullptr;
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    if (!pool)
        return nullptr;
    GkContext* context = new GkContext(pool, 1000, 200, 200, 200);
    {
        GkUberTess tess(*context, *a->m_pCurveDriver, *a->m_pSurfaceDriver);
        tess.SetTessellationAlgorithm(a->m_lAlgorithm);
        tess.SetSmoothingData(a->m_smoothingData);
        int failed = 0;
        tess.UberTessellation(a->m_pBrep, failed, a->m_pFaces, *a->m_pCallback);
    }
    delete context;
    return nullptr;
}
