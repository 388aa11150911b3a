// The face polygon: a face's trimming loops laid out as closed polygons in
// its parameter space, one chord per edgeuse linked to it, gap segments where
// consecutive edgeuses do not meet (seams, poles). Gap segments are refined
// along the iso lines of the surface tree or to the cache cells; chords are
// never split here, their length follows the splitting of their B-rep edges.

#include "GkTess.h"

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <vector>

#include "GkTessBridge.h"

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

// A face polygon's elements are built by constructors that set every member:
// the blocks of its pools need not be cleared first.
void my_uncleared_pools(GkPolyBrep* brep)
{
    GkMemBlockMgr* pools[] = {&brep->GetVertexPool(),     &brep->GetEdgePool(), &brep->GetLoopPool(),
                              &brep->GetCPolyFacePool(), &brep->GetFacePool(), &brep->GetShellPool(),
                              &brep->GetRegionPool()};
    for (GkMemBlockMgr* pool : pools)
        pool->SetClearBlocks(0);
}

namespace {

// A start farther than this many tolerances from where the boundary stands
// is a jump that a gap segment may bridge.
const double kGapFactor = 10000.0;
const double kIsoRelative = 1e-12;
// A wrongly turning loop of the covering form with this many edges or more
// is left alone: its own vertices are too many to try one by one.
const unsigned long kMaxReorientEdges = 30;

} // namespace

long GkTess::EnsureUVTrimCurve(GkEdgeuse* use, GkBSplineCurve*& trim)
{
    trim = use->GetUVTrimCurve();
    if (trim)
        return 1000;
    double deviation = 0.0;
    GkBSplineCurve* made = nullptr;
    long status = use->CreateUVTrimCurve(deviation, made, nullptr);
    if (status != 1000) {
        delete made;
        GK_TESS_REPORT(status);
        return status;
    }
    if (made) {
        use->SetUVTrimCurve(made, deviation);
        trim = use->GetUVTrimCurve();
    }
    return 1000;
}

long GkTess::MakePolygon(GkFace* face, double tolerance, GkPolyBrep*& polygon, GkPolyFace*& polygonFace)
{
    polygon = nullptr;
    polygonFace = nullptr;
    if (!face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // A face's mesh has a few vertices, edges and triangles for every node
    // of its surface tree (the rectangles of its leaves and the triangles
    // about them): the pools take blocks sized from the tree, so that a face
    // of a fine tree makes a few blocks where it made dozens, and a face of
    // a few nodes keeps the sizes it had. The blocks are not cleared (see
    // my_uncleared_pools): room a face never uses is never touched.
    const unsigned long nodes = cache->m_pTree ? cache->m_pTree->GetNodeAllocator().GetNumActiveElements() : 0;
    auto perBlock = [nodes](unsigned long least, unsigned long perFourNodes) {
        const unsigned long wanted = nodes < 4096 ? nodes * perFourNodes / 4 : 1024 * perFourNodes;
        const unsigned long size = wanted > least ? wanted : least;
        return size < 512 ? size : 512;
    };
    std::unique_ptr<GkPolyBrep, void (*)(GkPolyBrep*)> brep(
        new (*m_pContext) GkPolyBrep(tolerance, perBlock(50, 4), perBlock(50, 20), perBlock(30, 5), 30,
                                     perBlock(30, 5), 30, 30),
        &GkTessSrfCache::DeleteFacePolygon);
    brep->SetUseBlockManager();
    my_uncleared_pools(brep.get());
    GkPolyFace* pface = gkpoly_NewFace(brep.get(), tolerance, brep.get(), nullptr, nullptr);
    pface->SetOriginalFace(face);
    GkSurface* surface = face->GetSurface();
    GkFaceuse* faceuse = face->GetUpwardFaceuse();
    GkTA<GkLoopuse*> loopuses(32, nullptr, 0);
    if (faceuse)
        faceuse->GetLoopuses(loopuses);
    GkPolyEdge* refineBuffer[256];
    GkTA<GkPolyEdge*> refine(256, refineBuffer, 0);
    long status = 1000;
    for (unsigned long k = 0; k < loopuses.GetSize(); ++k) {
        GkLoopuse* loopuse = loopuses[k];
        if (loopuse->IsVertexLoopuse()) {
            GkVertexuse* vu = loopuse->GetVertexuse();
            GkVertex* vertex = vu ? vu->GetVertex() : nullptr;
            if (!vertex || !surface)
                continue;
            GkSolution buffer[4];
            GkSolutionArray solutions(4, buffer);
            status = surface->GlobalPointSolve(face->GetUVDomain(), (GkSolverOperationType)3, vertex->GetPoint(),
                                               vertex->GetTolerance(), nullptr, (GkSolutionRequestedType)0,
                                               solutions);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (solutions.GetSize() == 0)
                continue;
            const double* uv = solutions[0].m_sStart.m_dParameters;
            GkPolyVertex* pv = nullptr;
            GkPolyEdge* pe = nullptr;
            GkPolyLoop* pl = nullptr;
            status = pface->AddSingleVertexLoop(GkVector3d(uv[0], uv[1], 0.0), tolerance, pv, pe, pl);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            continue;
        }
        GkEdgeuse* usesBuffer[64];
        GkTA<GkEdgeuse*> uses(64, usesBuffer, 0);
        loopuse->GetEdgeuses(uses);
        // One or two edgeuses cannot bound an area as chords; leaving the
        // loop out would fill a hole, or the whole face, without a word.
        if (uses.GetSize() < 3) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        // Each chord is written in its place in the list: a chord written
        // there from one made aside was read sixteen bytes at a time just
        // after its ends had been written one coordinate at a time, and each
        // such load waited for the stores under it to drain. The list has
        // room for every chord, so none moves.
        std::vector<ChordSpec> chords;
        chords.reserve(uses.GetSize());
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            chords.emplace_back();
            ChordSpec& c = chords.back();
            status = gkeu_NormalizedUVEnds(*uses[i], c.m_start, c.m_end);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            c.m_pEdgeuse = uses[i];
            c.m_pCoverEdge = nullptr;
        }
        status = AddFacePolygonLoop(pface, brep.get(), tolerance, chords, k == 0 ? 1 : 2, refine);
        if (status != 1000)
            return status;
    }

    status = RefineFacePolygonSegments(cache, refine, 0);
    if (status != 1000)
        return status;
    polygonFace = pface;
    polygon = brep.release();
    return 1000;
}

long GkTess::AddFacePolygonLoop(GkPolyFace* pface, GkPolyBrep* brep, double tolerance,
                                const std::vector<ChordSpec>& chords, int orientation, GkTA<GkPolyEdge*>& refine)
{
    GkPolyLoop* loop = nullptr;
    long status = pface->StartEdgeLoop(loop);
    if (status == 1000 && !loop)
        status = 1006;
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    if (orientation)
        loop->SetOrientation((GkOrTy)orientation);
    GkVector3d cursor = chords.back().m_end;
    cursor.z = 0.0;
    GkVector3d pendingEnd;
    GkPolyVertex* pendingVertex = nullptr;
    for (const ChordSpec& c : chords) {
        GkVector3d S = c.m_start, E = c.m_end;
        S.z = E.z = 0.0;
        if (S.DistanceBetween(cursor) > kGapFactor * tolerance) {
            double dE = 0.0, dC = 0.0, s1 = 0.0, s2 = 0.0;
            const int measured = gkgu_SegmentPointDistance(S, cursor, E, dE, s1) == 1000 &&
                                 gkgu_SegmentPointDistance(S, E, cursor, dC, s2) == 1000;
            if (measured && dE >= tolerance && dC >= tolerance) {
                GkPolyEdge* gap = nullptr;
                status = loop->AddEdge(tolerance, cursor, S, nullptr, nullptr, brep, gap, pendingEnd, pendingVertex);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (gap)
                    refine.Add(gap);
                cursor = S;
            }
        }
        // A missing chord would open the loop: the face fails instead.
        GkPolyEdge* chord = nullptr;
        status = loop->AddEdge(tolerance, cursor, E, nullptr, nullptr, brep, chord, pendingEnd, pendingVertex);
        if (status == 1000 && !chord)
            status = 1001;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (c.m_pCoverEdge)
            Link3DAndUVPolyEdges(c.m_pCoverEdge, chord);
        else
            SetPolyEdgeEU(chord, c.m_pEdgeuse);
        if (m_bAdvancingFront)
            refine.Add(chord);
        cursor = E;
    }
    status = loop->FinishEdgeLoop(brep, pendingEnd);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTess::RefineFacePolygonSegments(GkTessSrfCache* cache, GkTA<GkPolyEdge*>& refine, int cover)
{
    long status = 1000;
    for (unsigned long i = 0; i < refine.GetSize(); ++i) {
        GkPolyEdge* segment = refine[i];
        const GkVector3d S = segment->GetStartPoint(), E = segment->GetEndPoint();
        const int iso = std::fabs(E.x - S.x) < kIsoRelative * (std::fabs(E.x) + 1.0) ||
                        std::fabs(E.y - S.y) < kIsoRelative * (std::fabs(E.y) + 1.0);
        if (iso) {
            if (m_bAdvancingFront && GetSegmentEdgeuse(segment, cover))
                continue;
            const GkVector3d direction = E - S;
            double fractionsBuffer[64];
            GkTA<double> fractions(64, fractionsBuffer, 0);
            status = FindIsoLineSplits(nullptr, cache, S, direction, GkExtent1d(0.0, 1.0), fractions);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            GkPolyEdge* piece = segment;
            for (unsigned long j = 1; j + 1 < fractions.GetSize(); ++j) {
                const GkVector3d at = S + fractions[j] * direction;
                GkPolyEdge* next = nullptr;
                GkPolyVertex* vertex = nullptr;
                GkPolyFace* owner = piece->GetPolyFace();
                status = owner ? owner->MakeVertexSplitPolyEdge(piece, at, next, vertex) : 1006;
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (next && next->GetStartPoint().DistanceBetween(at) < next->GetTolerance())
                    piece = next;
            }
            continue;
        }
        unsigned long count = 0;
        status = CheckAgainstSurfaceCache(cache, S, E, 0.9, 0, count);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (count != 0 && !m_bAdvancingFront && (status = SubdivideManifoldEdge(segment, count, nullptr)) != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTess::CheckPolygonNesting(GkPolyFace* face, int& changed)
{
    return CheckPolygonNestingWith(face, changed, 0);
}

long GkTess::CheckPolygonNestingWith(GkPolyFace* face, int& changed, int cover)
{
    changed = 0;
    if (!face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyLoop*> loops(32, nullptr, 0);
    face->GetPolyLoops(loops);
    if (cover) {
        // A loop of no area, or running the wrong way, is split at the
        // vertices it has now: the next refinement builds it again from
        // finer covering edges.
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            GkOrTy orientation = (GkOrTy)0;
            double area = 0.0;
            loops[i]->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, area);
            const int bad = std::fabs(area) < 1e-12 || (long)orientation != (i == 0 ? 1 : 2);
            GkTA<GkPolyEdge*> edges(32, nullptr, 0);
            loops[i]->GetPolyEdges(edges);
            if (!bad || edges.GetSize() >= kMaxReorientEdges)
                continue;
            GkTA<GkPolyVertex*> vertices(32, nullptr, 0);
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                vertices.Add(edges[k]->GetStartVertex());
            for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
                int split = 0;
                long status = SplitSegmentOfLoopWith(loops[i], vertices[k]->GetPoint(), vertices[k], 1, split);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
            }
        }
    }
    if (loops.GetSize() < 2)
        return 1000;
    // Each hole's first point is tested against every other loop, which
    // gathers its edges for a box first and answers "outside" when the
    // point is off it: the loops' boxes are gathered once here, with the
    // same points and the same slack, and a point off a box (or a loop of
    // two sides or fewer) is that same answer without the call.
    std::vector<GkExtent3d> loopBoxes(loops.GetSize());
    std::vector<char> answered(loops.GetSize(), 0);
    {
        GkPolyEdge* edgesBuffer[64];
        GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
        for (unsigned long j = 0; j < loops.GetSize(); ++j) {
            if (loops[j]->GetSize() <= 2) {
                answered[j] = 1;
                continue;
            }
            edges.ReSet();
            loops[j]->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                loopBoxes[j].AddPoint3d(edges[k]->GetStartPoint());
        }
    }
    const double slack = 10.0 * face->GetTolerance();
    for (unsigned long i = 1; i < loops.GetSize(); ++i) {
        GkPolyEdge* first = loops[i]->GetFirstPolyEdge();
        if (!first)
            continue;
        const GkVector3d P = first->GetStartPoint();
        GkExtent3d pointBox;
        pointBox.AddPoint3d(P);
        pointBox.ExpandAbsolute(slack);
        for (unsigned long j = 0; j < loops.GetSize(); ++j) {
            if (j == i)
                continue;
            int inside = 0;
            if (!answered[j] && !loopBoxes[j].AreDisjoint(pointBox)) {
                long status = face->PointInLoopTest(loops[j], P, inside, 0);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
            }
            if ((j == 0) == (inside != 0))
                continue;
            int split = 0;
            long status = SplitSegmentOfLoopWith(loops[j], P, cover ? first->GetStartVertex() : nullptr, cover, split);
            if (status == 1000 && !split)
                status = SplitSegmentOfLoopWith(loops[j], first->GetEndPoint(),
                                                cover ? first->GetEndVertex() : nullptr, cover, split);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (!split) {
                gkos_ErrorMessage(1001L, "GkTess", __LINE__, (unsigned short const*)0);
                // The covering form cannot go on with a loop it cannot move.
                if (cover)
                    return 1001;
            }
            // One misplaced loop a call: the next refinement pass builds the
            // polygon again and checks again.
            changed = 1;
            return 1000;
        }
    }
    return 1000;
}

long GkTess::SplitSegmentOfLoop(GkPolyLoop* loop, const GkVector3d& point, int& split)
{
    return SplitSegmentOfLoopWith(loop, point, nullptr, 0, split);
}

long GkTess::SplitSegmentOfLoopWith(GkPolyLoop* loop, const GkVector3d& point, const GkPolyVertex* at, int cover,
                                    int& split)
{
    split = 0;
    if (!loop) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* segmentsBuffer[256];
    GkTA<GkPolyEdge*> segments(256, segmentsBuffer, 0);
    loop->GetPolyEdges(segments);
    GkPolyEdge* best = nullptr;
    double bestDistance = 1e20;
    for (unsigned long i = 0; i < segments.GetSize(); ++i) {
        if (at && (segments[i]->GetStartVertex() == at || segments[i]->GetEndVertex() == at))
            continue;
        GkEdgeuse* use = GetSegmentEdgeuse(segments[i], cover);
        if (!use)
            continue;
        GkBSplineCurve* trim = nullptr;
        long status = 1000;
        if (cover) {
            trim = GetOrMakeTrimCurve(use);
        } else if ((status = EnsureUVTrimCurve(use, trim)) != 1000) {
            return status;
        }
        if (!trim)
            continue;
        GkSolution buffer[8];
        GkSolutionArray solutions(8, buffer);
        status = trim->GlobalPointSolve(trim->GetNaturalInterval(), (GkSolverOperationType)3, point, 1e-12, nullptr,
                                        nullptr, (GkSolutionRequestedType)0, solutions);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (solutions.GetSize() > 0 && solutions[0].m_sStart.m_dValue < bestDistance) {
            best = segments[i];
            bestDistance = solutions[0].m_sStart.m_dValue;
        }
    }
    if (!best)
        return 1000;
    long status = cover ? TrySplitCoveredSegment(best, point, split) : TrySplitSegment(best, point, split);
    if (status != 1000)
        GK_TESS_REPORT(status);
    return status;
}
