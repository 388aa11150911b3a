// The face passes of phase 1: every edgeuse's parameter-space segment is
// brought to the size of the cache cells it crosses by halving the B-rep edge
// under it, so that every face using the edge sees the same split; then the
// face polygon is built from the current edgeuses and repaired.

#include "GkTess.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPoly.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cfloat>
#include <cmath>
#include <memory>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// An edge whose middle lies this many tolerances from an end is not halved
// again: the halves would be about as short as the tolerance.
const double kMinSplitFactor = 10.0;
// The refinement tolerance of a first face polygon, per unit of the
// parameter domain's diagonal: the double just below 1e-10.
const double kRefineTolerance = std::nextafter(1e-10, 0.0);

} // namespace

long GkTess::CreateFaceUVSegments(GkFace* face)
{
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkEdgeuse* stackBuffer[256];
    GkTA<GkEdgeuse*> stack(256, stackBuffer, 0);
    if (GkFaceuse* faceuse = face->GetUpwardFaceuse())
        faceuse->GetEdgeuses(stack);
    while (stack.GetSize() > 0) {
        GkEdgeuse* use = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        GkBSplineCurve* trim = nullptr;
        long status = EnsureUVTrimCurve(use, trim);
        if (status != 1000)
            return status;
        GkVector3d start, end;
        status = gkeu_NormalizedUVEnds(*use, start, end);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        start.z = end.z = 0.0;
        unsigned long count = 0;
        status = CheckAgainstSurfaceCache(cache, start, end, 1.1, 0, count);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        GkEdge* edge = use->GetEdge();
        if (count == 0 || m_bAdvancingFront || IsEdgeSettled(edge))
            continue;
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (!curve) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        const double t = edge->GetInterval().Evaluate(0.5);
        GkVector3d middle;
        status = curve->EvaluatePoint(t, middle);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        const double near = kMinSplitFactor * edge->GetTolerance();
        GkVertex* first = edge->GetStartVertex();
        GkVertex* other = first ? edge->GetOtherVertex(first) : nullptr;
        if ((first && middle.DistanceBetween(first->GetPoint()) < near) ||
            (other && middle.DistanceBetween(other->GetPoint()) < near))
            continue;
        GkBrep* brep = edge->GetBrep();
        GkEdge* one = nullptr;
        GkEdge* piece = nullptr;
        GkVertex* vertex = nullptr;
        if (!brep || brep->MakeVertexSplitEdge(edge, t, one, piece, vertex) != 1000 || !piece)
            continue;
        GkEdgeuse* neighbour = use->GetCCWEdgeuse();
        if (!neighbour || neighbour->GetEdge() != piece)
            neighbour = use->GetCWEdgeuse();
        if (!neighbour || neighbour->GetEdge() != piece) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        stack.Add(use);
        stack.Add(neighbour);
    }
    return 1000;
}

double GkTess::FirstPolygonTolerance(const GkFace* face)
{
    return kRefineTolerance * face->GetUVDomain().GetSize().Length();
}

long GkTess::RefineFaceUVSegments(GkFace* face, int& changed)
{
    changed = 0;
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    double tolerance = FirstPolygonTolerance(face);
    if (GkPolyBrep* old = cache->GetFacePolygon()) {
        tolerance = old->GetTolerance();
        cache->SetFacePolygon(nullptr);
        GkTessSrfCache::DeleteFacePolygon(old);
    }
    GkPolyBrep* polygon = nullptr;
    GkPolyFace* polygonFace = nullptr;
    if (MakePolygon(face, tolerance, polygon, polygonFace) != 1000)
        return 1001;
    // Held until the cache takes it: the checks may also throw.
    std::unique_ptr<GkPolyBrep, void (*)(GkPolyBrep*)> held(polygon, &GkTessSrfCache::DeleteFacePolygon);
    int crossed = 0;
    CheckPolygonIntersections(polygonFace, crossed);
    int nested = 0;
    if (CheckPolygonNesting(polygonFace, nested) != 1000)
        return 1001;
    changed = crossed || nested ? 1 : 0;
    cache->SetFacePolygon(held.release());
    return 1000;
}
