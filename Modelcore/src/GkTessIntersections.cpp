// Repair of face polygons whose boundary segments cross: a first pass splits
// segments (and the B-rep edges under them) where the ends of a crossing
// segment project into them; a second pass removes removable vertices that
// lie on the wrong side of a crossing. Best effort: callers read only the
// changed flag.

#include "GkTess.h"
#include "GkTessInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkPoly.h"
#include "GkSolutionArray.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// Sweeps of one pass, new segments of one pass, and the size from which the
// candidates come from a spatial tree.
const unsigned long kMaxSweeps = 100;
const unsigned long kMaxNewSegments = 20;
const unsigned long kTreeFromSegments = 20;
// A projection this near an end of the trim curve's interval splits nothing.
const double kEndFraction = 0.0001;
// Intersection parameters inside this margin make a crossing at a common point.
const double kCrossMargin = 0.0001;
// The box allowance of the candidate search, in parameter units.
const double kBoxAllowance = 1e-6;

double my_max_abs(const GkVector3d& p)
{
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

// In line: a box returned through memory, its corners written one
// coordinate at a time, was copied sixteen bytes at a time, and each such
// load waited for the stores under it to drain.
inline __attribute__((always_inline)) GkExtent2d my_segment_box(const GkPolyEdge* e)
{
    GkExtent2d box;
    const GkVector3d a = e->GetStartPoint(), b = e->GetEndPoint();
    box.AddPoint2d(GkVector2d(a.x, a.y));
    box.AddPoint2d(GkVector2d(b.x, b.y));
    return box;
}

GkExtent3d my_segment_box3(const GkPolyEdge* e)
{
    GkExtent3d box(e->GetStartPoint());
    box.AddPoint3d(e->GetEndPoint());
    return box;
}

// The side of a point against a directed segment is 2 (clockwise) away from
// the face; a start-vertexuse there whose B-rep vertex is only topological
// makes the polygon vertex removable.
void my_add_if_removable(const GkTess& tess, GkPolyEdge* linkEdge, GkPolyVertex* vertex,
                         GkTA<GkPolyVertex*>& vertices)
{
    if (!linkEdge)
        return;
    GkVertexuse* use = tess.GetPolyEdgeVU(linkEdge);
    if (!use)
        return;
    GkVertex* brepVertex = use->GetVertex();
    if (brepVertex && brepVertex->IsTopologicalVertex())
        vertices.Add(vertex);
}

// Whether some ordered pair (S, C) of a face's segments passes every test
// the sweeps make before they intersect the two: S not the last segment, C
// neither S nor a neighbour of it (along the polygon, or along the B-rep or
// covering loop), and C's box with its allowance meeting S's. A face
// without such a pair gives the sweeps nothing to do. The candidates are
// the pairs whose boxes, widened far beyond that allowance, overlap, so a
// pair the sweeps' tree (or their scan of the later segments) hands out is
// among them. The answer is yes at once for what the boxes cannot stand
// for: a segment with a vertexuse but no edgeuse (the sweeps refuse the face
// with 1001), a box that is empty or not finite.
bool my_any_pair_near(const GkTess& tess, const GkTA<GkPolyEdge*>& segments, int cover)
{
    const unsigned long count = segments.GetSize();
    // A face of few segments, as nearly all are, keeps its lists on the
    // stack.
    const unsigned long kFew = 24;
    GkExtent2d fewBoxes[kFew];
    const void* fewUses[kFew];
    unsigned long fewOrder[kFew], fewReaching[kFew];
    std::vector<GkExtent2d> manyBoxes;
    std::vector<const void*> manyUses;
    std::vector<unsigned long> manyOrder, manyReaching;
    if (count > kFew) {
        manyBoxes.resize(count);
        manyUses.resize(count);
        manyOrder.resize(count);
        manyReaching.resize(count);
    }
    GkExtent2d* const boxes = count > kFew ? manyBoxes.data() : fewBoxes;
    const void** const uses = count > kFew ? manyUses.data() : fewUses;
    unsigned long* const order = count > kFew ? manyOrder.data() : fewOrder;
    unsigned long* const reaching = count > kFew ? manyReaching.data() : fewReaching;
    GkExtent2d all;
    for (unsigned long i = 0; i < count; ++i) {
        GkPolyEdge* segment = segments[i];
        if (cover) {
            uses[i] = tess.GetPolyEdge3D(segment);
        } else {
            uses[i] = tess.GetPolyEdgeEU(segment);
            if (!uses[i] && tess.GetPolyEdgeVU(segment))
                return true;
        }
        boxes[i] = my_segment_box(segment);
        const GkVector2d lo = boxes[i].GetMin(), hi = boxes[i].GetMax();
        if (!(lo.x <= hi.x && lo.y <= hi.y) || !std::isfinite(lo.x) || !std::isfinite(lo.y) ||
            !std::isfinite(hi.x) || !std::isfinite(hi.y))
            return true;
        all.AddPoint2d(lo);
        all.AddPoint2d(hi);
    }
    // The sweeps' own tests for S = segments[s], C = segments[c], in another
    // order: each reads only the two segments and their links.
    auto near = [&](unsigned long s, unsigned long c) __attribute__((always_inline)) -> bool {
        if (s + 1 >= count || !uses[s] || !uses[c])
            return false;
        GkExtent2d cBox = boxes[c];
        cBox.ExpandAbsolute(kBoxAllowance);
        if (cBox.AreDisjoint(boxes[s]))
            return false;
        GkPolyEdge* S = segments[s];
        GkPolyEdge* C = segments[c];
        if (C == S || C == S->GetCCWPolyEdge() || C == S->GetCWPolyEdge())
            return false;
        if (cover) {
            const GkPolyEdge* coverS = static_cast<const GkPolyEdge*>(uses[s]);
            return uses[c] != coverS && uses[c] != coverS->GetCCWPolyEdge() && uses[c] != coverS->GetCWPolyEdge();
        }
        const GkEdgeuse* useS = static_cast<const GkEdgeuse*>(uses[s]);
        return uses[c] != useS && uses[c] != useS->GetCCWEdgeuse() && uses[c] != useS->GetCWEdgeuse();
    };
    const GkVector2d lo = all.GetMin(), hi = all.GetMax();
    const double size =
        std::fmax(std::fmax(std::fabs(lo.x), std::fabs(lo.y)), std::fmax(std::fabs(hi.x), std::fabs(hi.y)));
    // Each box grows by this on every side: two boxes whose gap the sweeps'
    // allowance bridges overlap by far, whatever the rounding.
    const double widen = 10.0 * kBoxAllowance + 1e-9 * size;
    // The segments are taken in the order of their boxes' lower u, each
    // tried against those before it whose grown box still reaches its own:
    // one that ends short of it ends short of every later one too. Along a
    // loop only a few boxes span any u at once; segments whose boxes span
    // much of the face (long zigzags) would make far more pairs than there
    // are segments, and are left to the sweeps.
    for (unsigned long i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order, order + count,
              [&](unsigned long a, unsigned long b) { return boxes[a].GetMin().x < boxes[b].GetMin().x; });
    unsigned long reached = 0, pairs = 0;
    for (unsigned long n = 0; n < count; ++n) {
        const unsigned long i = order[n];
        const GkVector2d a = boxes[i].GetMin(), b = boxes[i].GetMax();
        const double from = a.x - widen;
        pairs += reached;
        if (pairs > 16 * count + 1024)
            return true;
        unsigned long kept = 0;
        for (unsigned long k = 0; k < reached; ++k) {
            const unsigned long j = reaching[k];
            if (boxes[j].GetMax().x + widen < from)
                continue;
            reaching[kept++] = j;
            if (boxes[j].GetMin().y - widen <= b.y + widen && a.y - widen <= boxes[j].GetMax().y + widen &&
                (near(i, j) || near(j, i)))
                return true;
        }
        reaching[kept] = i;
        reached = kept + 1;
    }
    return false;
}

} // namespace

void GkTess::SetPolyEdgeEU(GkPolyEdge* edge, GkEdgeuse* edgeuse)
{
    if (!edge) {
        GK_TESS_REPORT(1001);
        return;
    }
    GkPolyToEUVUAttr* link = static_cast<GkPolyToEUVUAttr*>(edge->FindAttribute(310));
    if (!link) {
        if (!edgeuse)
            return;
        const GkContext* context = edge->GetContext() ? edge->GetContext() : m_pContext;
        link = gktess_NewEdgeLink(*context);
        edge->AddAttribute(link);
    }
    link->m_pEdgeuse = edgeuse;
}

long GkTess::TrySplitSegment(GkPolyEdge* segment, const GkVector3d& point, int& split)
{
    split = 0;
    GkEdgeuse* use = segment ? GetPolyEdgeEU(segment) : nullptr;
    if (!use) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkBSplineCurve* trim = use->GetUVTrimCurve();
    if (!trim) {
        double deviation = 0.0;
        GkBSplineCurve* made = nullptr;
        long status = use->CreateUVTrimCurve(deviation, made, nullptr);
        if (status != 1000 || !made) {
            delete made;
            status = status != 1000 ? status : 1006;
            GK_TESS_REPORT(status);
            return status;
        }
        use->SetUVTrimCurve(made, deviation);
        trim = use->GetUVTrimCurve();
    }
    const GkExtent1d interval = trim->GetNaturalInterval();
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long status = trim->GlobalPointSolve(interval, (GkSolverOperationType)3, point, 1e-12, nullptr, nullptr,
                                         (GkSolutionRequestedType)0, solutions);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0)
        return 1000;
    const double t = solutions[0].m_sStart.m_dParameters[0];

    const double a = interval.GetMin(), b = interval.GetMax();
    if (t < a + kEndFraction * (b - a) || t > a + (1.0 - kEndFraction) * (b - a))
        return 1000;
    GkEdge* edge = use->GetEdge();
    if (!edge) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkBrep* brep = edge->GetBrep();
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    if (!brep || brep->MakeVertexSplitEdge(edge, t, first, second, vertex) != 1000 || !second)
        return 1000;
    GkEdgeuse* neighbour = nullptr;
    double fraction = 0.0;
    if ((neighbour = use->GetCCWEdgeuse()) && neighbour->GetEdge() == second)
        fraction = 1.0;
    else if ((neighbour = use->GetCWEdgeuse()) && neighbour->GetEdge() == second)
        fraction = 0.0;
    else {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkVector3d at;
    status = use->NormalizedEvaluate(fraction, 1, at, nullptr);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    GkPolyFace* face = segment->GetPolyFace();
    GkPolyEdge* newSegment = nullptr;
    GkPolyVertex* newVertex = nullptr;
    status = face ? face->MakeVertexSplitPolyEdge(segment, GkVector3d(at.x, at.y, 0.0), newSegment, newVertex)
                  : 1006;
    if (status != 1000 || !newSegment) {
        status = status != 1000 ? status : 1006;
        GK_TESS_REPORT(status);
        return status;
    }
    if (fraction == 1.0) {
        SetPolyEdgeEU(newSegment, neighbour);
    } else {
        SetPolyEdgeEU(segment, neighbour);
        SetPolyEdgeEU(newSegment, use);
    }
    split = 1;
    return 1000;
}

long GkTess::FindInsideOutTopoVertices(const GkPolyEdge* a, const GkPolyEdge* b, GkTA<GkPolyVertex*>& verticesOfA,
                                       GkTA<GkPolyVertex*>& verticesOfB) const
{
    verticesOfA.ReSet();
    verticesOfB.ReSet();
    const GkVector3d as = a->GetStartPoint(), ae = a->GetEndPoint();
    const GkVector3d bs = b->GetStartPoint(), be = b->GetEndPoint();
    struct Query {
        const GkVector3d* from;
        const GkVector3d* to;
        const GkVector3d* point;
        GkPolyEdge* link;
        GkPolyVertex* vertex;
        GkTA<GkPolyVertex*>* list;
    } const queries[4] = {
        {&as, &ae, &bs, const_cast<GkPolyEdge*>(b), b->GetStartVertex(), &verticesOfB},
        {&as, &ae, &be, b->GetCCWPolyEdge(), b->GetEndVertex(), &verticesOfB},
        {&bs, &be, &as, const_cast<GkPolyEdge*>(a), a->GetStartVertex(), &verticesOfA},
        {&bs, &be, &ae, a->GetCCWPolyEdge(), a->GetEndVertex(), &verticesOfA},
    };
    for (const Query& q : queries) {
        unsigned long side = 0;
        long status = gkgu_SegmentPoint2DSide(*q.from, *q.to, *q.point, side);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (side == 2)
            my_add_if_removable(*this, q.link, q.vertex, *q.list);
    }
    return 1000;
}

long GkTess::RemoveTopologicalVertex(GkPolyVertex* vertex)
{
    GkPolyEdge* E = vertex ? vertex->GetFirstPolyEdge() : nullptr;
    if (!E) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkEdgeuse* use = GetPolyEdgeEU(E);
    GkEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkVertexuse* vu = GetPolyEdgeVU(E);
    GkVertex* brepVertex = vu ? vu->GetVertex() : nullptr;
    if (brepVertex && brepVertex->IsTopologicalVertex()) {
        GkBrep* brep = brepVertex->GetBrep();
        long status = brep ? brep->DeleteTopologicalVertex(brepVertex, edge) : 1006;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    GkPolyBrep* polyBrep = E->GetPolyBrep();
    GkPolyEdge* buffer[16];
    GkTA<GkPolyEdge*> removed(16, buffer, 0);
    long status = polyBrep ? polyBrep->DeleteTopologicalVertex(vertex, removed) : 1006;
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTess::CheckPolygonIntersections(GkPolyFace* face, int& changed)
{
    return CheckPolygonIntersectionsWith(face, changed, 0);
}

long GkTess::CheckPolygonIntersectionsWith(GkPolyFace* face, int& changed, int cover)
{
    changed = 0;
    if (!face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    int redo = 1;
    GkPolyEdge* segmentsBuffer[256];
    GkTA<GkPolyEdge*> segments(256, segmentsBuffer, 0);
    GkObject* candidatesBuffer[256];
    GkTA<GkObject*> candidates(256, candidatesBuffer, 0);
    // Fewer than two segments have no pair to test, and the unsigned bound
    // of the scan would wrap: answered before anything else.
    face->GetPolyEdges(segments);
    if (segments.GetSize() < 2)
        return 1000;
    // A face whose segments meet only their neighbours, as nearly all do,
    // is answered without the sweeps (and their candidate tree).
    if (!my_any_pair_near(*this, segments, cover))
        return 1000;
    for (int pass = 0; pass < 2 && redo; ++pass) {
        redo = 0;
        unsigned long sweeps = 0;
        segments.ReSet();
        face->GetPolyEdges(segments);
        const unsigned long startCount = segments.GetSize();
        int changedInSweep = 0;
        do {
            changedInSweep = 0;
            ++sweeps;
            segments.ReSet();
            face->GetPolyEdges(segments);
            const unsigned long count = segments.GetSize();
            if (count > startCount + kMaxNewSegments)
                return 1001;
            if (count < 2)
                return 1000;
            std::unique_ptr<GkTree> tree;
            if (count >= kTreeFromSegments) {
                GkExtent3d box;
                long status = face->CalculateBoundingBox(box);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                box.ExpandRelative(0.01);
                const unsigned long block = count > 1009 ? count / 10 : 100;
                tree.reset(new (m_pContext) GkTree(box, block, 16));
                if (!tree) {
                    GK_TESS_REPORT(1006);
                    return 1006;
                }
                for (unsigned long i = 0; i < count; ++i) {
                    GkExtent3d sbox = my_segment_box3(segments[i]);
                    sbox.ExpandRelative(segments[i]->GetTolerance());
                    status = tree->AddToSpatialTree(sbox, segments[i], (GkNodeGeomType)0);
                    if (status != 1000) {
                        GK_TESS_REPORT(status);
                        return status;
                    }
                }
            }
            for (unsigned long k = 0; k + 1 < count && !changedInSweep; ++k) {
                GkPolyEdge* S = segments[k];
                GkEdgeuse* useS = cover ? nullptr : GetPolyEdgeEU(S);
                GkPolyEdge* coverS = cover ? GetPolyEdge3D(S) : nullptr;
                if (cover ? !coverS : !useS && !GetPolyEdgeVU(S))
                    continue;
                unsigned long first = 0, last = 0;
                if (tree) {
                    GkExtent3d sbox = my_segment_box3(S);
                    sbox.ExpandAbsolute(kBoxAllowance);
                    long status = tree->GetObjectsInBox(sbox, candidates);
                    if (status != 1000) {
                        GK_TESS_REPORT(status);
                        return status;
                    }
                    last = candidates.GetSize();
                } else {
                    first = k + 1;
                    last = count;
                }
                GkPolyEdge* ccw = S->GetCCWPolyEdge();
                GkPolyEdge* cw = S->GetCWPolyEdge();
                const GkVector3d sStart = S->GetStartPoint(), sEnd = S->GetEndPoint();
                const GkExtent2d sBox = my_segment_box(S);
                for (unsigned long j = first; j < last && !changedInSweep; ++j) {
                    GkPolyEdge* C = tree ? static_cast<GkPolyEdge*>(candidates[j]) : segments[j];
                    if (C == S || C == ccw || C == cw)
                        continue;
                    if (cover) {
                        // Neighbours along the covering loop meet at their
                        // common vertex by construction.
                        GkPolyEdge* coverC = GetPolyEdge3D(C);
                        if (!coverC || coverC == coverS || coverC == coverS->GetCCWPolyEdge() ||
                            coverC == coverS->GetCWPolyEdge())
                            continue;
                    } else {
                        GkEdgeuse* useC = GetPolyEdgeEU(C);
                        if (useC == useS)
                            continue;
                        if (!useC && !GetPolyEdgeVU(C))
                            continue;
                        if (!useC || !useS) {
                            GK_TESS_REPORT(1001);
                            return 1001;
                        }
                        if (useC == useS->GetCCWEdgeuse() || useC == useS->GetCWEdgeuse())
                            continue;
                    }
                    GkExtent2d cBox = my_segment_box(C);
                    cBox.ExpandAbsolute(kBoxAllowance);
                    if (cBox.AreDisjoint(sBox))
                        continue;
                    const GkVector3d cStart = C->GetStartPoint(), cEnd = C->GetEndPoint();
                    const double tol = 1e-12 * (1.0 + my_max_abs(cStart) + my_max_abs(cEnd));
                    unsigned long n = 0;
                    double sS[2] = {0.0, 0.0}, sC[2] = {0.0, 0.0}, distances[2] = {0.0, 0.0};
                    long status = S->IntersectSegment(cStart, cEnd, tol, n, sS, sC, distances);
                    if (status != 1000) {
                        GK_TESS_REPORT(status);
                        return status;
                    }
                    if (n == 0)
                        continue;
                    const double margin = 10.0 * tol;
                    const int sInside = sS[0] >= margin && sS[0] <= 1.0 - margin;
                    const int cInside = sC[0] >= margin && sC[0] <= 1.0 - margin;
                    if (!sInside && !cInside)
                        continue;
                    if (pass == 0) {
                        struct Split {
                            GkPolyEdge* segment;
                            GkVector3d point;
                        } const splits[4] = {{C, sStart}, {C, sEnd}, {S, cStart}, {S, cEnd}};
                        for (const Split& s : splits) {
                            int didSplit = 0;
                            status = cover ? TrySplitCoveredSegment(s.segment, s.point, didSplit)
                                           : TrySplitSegment(s.segment, s.point, didSplit);
                            if (status != 1000) {
                                GK_TESS_REPORT(status);
                                return status;
                            }
                            if (didSplit) {
                                changed = 1;
                                changedInSweep = 1;
                                break;
                            }
                        }
                        if (changedInSweep)
                            break;
                    }
                    int crosses = 0;
                    for (unsigned long i = 0; i < n; ++i) {
                        if (sC[i] < kCrossMargin || sC[i] > 1.0 - kCrossMargin || sS[i] < kCrossMargin ||
                            sS[i] > 1.0 - kCrossMargin)
                            continue;
                        GkVector3d P, Q;
                        if ((status = S->EvaluatePoint(sS[i], P)) != 1000 ||
                            (status = C->EvaluatePoint(sC[i], Q)) != 1000) {
                            GK_TESS_REPORT(status);
                            return status;
                        }
                        const double limit = 1e-12 * (1.0 + my_max_abs(P));
                        if ((P - Q).LengthSquared() < limit * limit) {
                            crosses = 1;
                            redo = 1;
                        }
                    }
                    if (pass == 1 && crosses) {
                        GkPolyVertex* bufferA[8];
                        GkPolyVertex* bufferB[8];
                        GkTA<GkPolyVertex*> ofS(8, bufferA, 0), ofC(8, bufferB, 0);
                        status = FindInsideOutTopoVertices(S, C, ofS, ofC);
                        if (status != 1000) {
                            GK_TESS_REPORT(status);
                            return status;
                        }
                        if (ofS.GetSize() == 0 && ofC.GetSize() == 0)
                            return 1001;
                        changed = 1;
                        changedInSweep = 1;
                        for (unsigned long i = 0; i < ofS.GetSize() + ofC.GetSize(); ++i) {
                            GkPolyVertex* v = i < ofS.GetSize() ? ofS[i] : ofC[i - ofS.GetSize()];
                            status = cover ? RemoveCoveredVertex(v) : RemoveTopologicalVertex(v);
                            if (status != 1000) {
                                GK_TESS_REPORT(status);
                                return status;
                            }
                        }
                    }
                }
            }
            // The hundredth sweep ends the check, whatever it found.
            if (sweeps >= kMaxSweeps)
                return 1001;
        } while (changedInSweep);
    }
    return 1000;
}
