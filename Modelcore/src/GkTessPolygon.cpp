// The face polygon: a face's trimming loops laid out as closed polygons in
// its parameter space, one chord per edgeuse linked to it, gap segments where
// consecutive edgeuses do not meet (seams, poles). Gap segments are refined
// along the iso lines of the surface tree or to the cache cells; chords are
// never split here, their length follows the splitting of their B-rep edges.

#include "GkTess.h"

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkPoly.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// A start farther than this many tolerances from where the boundary stands
// is a jump that a gap segment may bridge.
const double kGapFactor = 10000.0;
const double kIsoRelative = 1e-12;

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
    std::unique_ptr<GkPolyBrep, void (*)(GkPolyBrep*)> brep(
        new (*m_pContext) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30), &GkTessSrfCache::DeleteFacePolygon);
    brep->SetUseBlockManager();
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkPolyFace* pface = new (brep.get()) GkPolyFace(tolerance, brep.get(), nullptr, nullptr);
    pface->SetOriginalFace(face);
    GkSurface* surface = face->GetSurface();
    GkFaceuse* faceuse = face->GetUpwardFaceuse();
    GkTA<GkLoopuse*> loopuses(32, nullptr, 0);
    if (faceuse)
        faceuse->GetLoopuses(loopuses);
    GkTA<GkPolyEdge*> refine(256, nullptr, 0);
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
        GkTA<GkEdgeuse*> uses(64, nullptr, 0);
        loopuse->GetEdgeuses(uses);
        // One or two edgeuses cannot bound an area as chords; leaving the
        // loop out would fill a hole, or the whole face, without a word.
        if (uses.GetSize() < 3) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        GkPolyLoop* loop = nullptr;
        status = pface->StartEdgeLoop(loop);
        if (status == 1000 && !loop)
            status = 1006;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        loop->SetOrientation((GkOrTy)(k == 0 ? 1 : 2));
        GkVector3d cursor;
        status = uses[uses.GetSize() - 1]->NormalizedEvaluate(1.0, 1, cursor, nullptr);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        cursor.z = 0.0;
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkVector3d S, E;
            status = uses[i]->NormalizedEvaluate(0.0, 1, S, nullptr);
            if (status == 1000)
                status = uses[i]->NormalizedEvaluate(1.0, 1, E, nullptr);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            S.z = E.z = 0.0;
            if (S.DistanceBetween(cursor) > kGapFactor * tolerance) {
                double dE = 0.0, dC = 0.0, s1 = 0.0, s2 = 0.0;
                const int measured = gkgu_SegmentPointDistance(S, cursor, E, dE, s1) == 1000 &&
                                     gkgu_SegmentPointDistance(S, E, cursor, dC, s2) == 1000;
                if (measured && dE >= tolerance && dC >= tolerance) {
                    GkPolyEdge* gap = nullptr;
                    status = loop->AddEdge(tolerance, cursor, S, nullptr, nullptr, brep.get(), gap, pendingEnd,
                                           pendingVertex);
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
            status = loop->AddEdge(tolerance, cursor, E, nullptr, nullptr, brep.get(), chord, pendingEnd,
                                   pendingVertex);
            if (status == 1000 && !chord)
                status = 1001;
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            SetPolyEdgeEU(chord, uses[i]);
            if (m_bAdvancingFront)
                refine.Add(chord);
            cursor = E;
        }
        status = loop->FinishEdgeLoop(brep.get(), pendingEnd);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }

    for (unsigned long i = 0; i < refine.GetSize(); ++i) {
        GkPolyEdge* segment = refine[i];
        const GkVector3d S = segment->GetStartPoint(), E = segment->GetEndPoint();
        const int iso = std::fabs(E.x - S.x) < kIsoRelative * (std::fabs(E.x) + 1.0) ||
                        std::fabs(E.y - S.y) < kIsoRelative * (std::fabs(E.y) + 1.0);
        if (iso) {
            if (m_bAdvancingFront && GetPolyEdgeEU(segment))
                continue;
            const GkVector3d direction = E - S;
            GkTA<double> fractions(64, nullptr, 0);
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
    polygonFace = pface;
    polygon = brep.release();
    return 1000;
}

long GkTess::CheckPolygonNesting(GkPolyFace* face, int& changed)
{
    changed = 0;
    if (!face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyLoop*> loops(32, nullptr, 0);
    face->GetPolyLoops(loops);
    if (loops.GetSize() < 2)
        return 1000;
    for (unsigned long i = 1; i < loops.GetSize(); ++i) {
        GkPolyEdge* first = loops[i]->GetFirstPolyEdge();
        if (!first)
            continue;
        const GkVector3d P = first->GetStartPoint();
        for (unsigned long j = 0; j < loops.GetSize(); ++j) {
            if (j == i)
                continue;
            int inside = 0;
            long status = face->PointInLoopTest(loops[j], P, inside, 0);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if ((j == 0) == (inside != 0))
                continue;
            int split = 0;
            status = SplitSegmentOfLoop(loops[j], P, split);
            if (status == 1000 && !split)
                status = SplitSegmentOfLoop(loops[j], first->GetEndPoint(), split);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (!split)
                gkos_ErrorMessage(1001L, "GkTess", __LINE__, (unsigned short const*)0);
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
    split = 0;
    if (!loop) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> segments(256, nullptr, 0);
    loop->GetPolyEdges(segments);
    GkPolyEdge* best = nullptr;
    double bestDistance = 1e20;
    for (unsigned long i = 0; i < segments.GetSize(); ++i) {
        GkEdgeuse* use = GetPolyEdgeEU(segments[i]);
        if (!use)
            continue;
        GkBSplineCurve* trim = nullptr;
        long status = EnsureUVTrimCurve(use, trim);
        if (status != 1000)
            return status;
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
    long status = TrySplitSegment(best, point, split);
    if (status != 1000)
        GK_TESS_REPORT(status);
    return status;
}
