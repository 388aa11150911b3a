// Faces made from loops of curves: the B-rep's face builder. Curves become
// wire edges and vertices, shared where the pieces of one loop meet or repeat
// (a seam), and the edgeuses are then closed into one face on the surface.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The first edgeuse of the edge running along (flag 0) or against (1) it.
GkEdgeuse* my_use_of_edge(GkEdge* edge, unsigned long flag)
{
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    edge->GetEdgeuses(uses);
    GkOrTy const wanted = flag ? 2 : 1;
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->GetOrientation() == wanted)
            return uses[i];
    return nullptr;
}

// The vertices of one loop filed by the cube of space they sit in, so that a
// loop of thousands of pieces finds the vertex at each piece's ends among
// the few near it rather than among all the loop made so far. The answer is
// the list search's: the first vertex of the list within its tolerance plus
// the one asked. Every vertex that close lies in the cube of the point or,
// near a face of it, the neighbour across, the cubes being at least four
// times the largest reach; the one of those first in the list is the list
// search's. The cubes hold indices into
// the list, which only grows at its end; vertex tolerances only change for
// the two ends of a new edge, which the caller reports through Touched.
class LoopVertexFinder {
public:
    explicit LoopVertexFinder(GkTA<GkVertex*> const& vertices) : m_rVertices(vertices) {}

    void Reset()
    {
        m_heads.clear();
        m_next.clear();
        m_dLargest = 0.0;
        m_dCell = 0.0;
        m_bFailed = false;
    }
    // A vertex of the list whose tolerance may have grown.
    void Touched(GkVertex const* vertex)
    {
        if (!vertex || !(vertex->GetTolerance() >= 0.0))
            m_bFailed = true;
        else if (vertex->GetTolerance() > m_dLargest)
            m_dLargest = vertex->GetTolerance();
    }
    // The list search, whose gap is wanted only when nothing is found.
    long Search(GkVector3d const& point, double tolerance, bool wantGap, int& found, unsigned long& index,
                double& distance)
    {
        long long low[3], high[3];
        if (!Ready(tolerance) || !CellsNear(point, low, high))
            return my_search_vertex_list(m_rVertices, point, tolerance, found, index, distance);
        found = 0;
        distance = 0.0;
        unsigned long const filed = m_next.size();
        unsigned long best = filed;
        double bestSquared = 0.0;
        // A slot may hold other cubes too, or be read twice: the distances
        // decide, and the first in the list is kept.
        for (long long x = low[0]; x <= high[0]; ++x)
            for (long long y = low[1]; y <= high[1]; ++y)
                for (long long z = low[2]; z <= high[2]; ++z)
                    for (unsigned long i = m_heads[Slot(x, y, z)]; i != kNone; i = m_next[i]) {
                        if (i >= best)
                            continue;
                        GkVertex* vertex = m_rVertices[i];
                        GkVector3d const d = vertex->GetPoint() - point;
                        double const r = vertex->GetTolerance() + tolerance;
                        double const squared = d.LengthSquared();
                        if (r * r > squared) {
                            best = i;
                            bestSquared = squared;
                        }
                    }
        if (best < filed) {
            found = 1;
            index = best;
            distance = std::sqrt(bestSquared);
            return 1000;
        }
        // The gap to the nearest vertex needs them all.
        if (wantGap)
            return my_search_vertex_list(m_rVertices, point, tolerance, found, index, distance);
        return 1000;
    }

private:
    static constexpr unsigned long kSmall = 16;
    static constexpr unsigned long kNone = ~0ul;

    unsigned long Slot(long long x, long long y, long long z) const
    {
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        return static_cast<unsigned long>(h & (m_heads.size() - 1));
    }
    // The cube of a point. A cube is at least four reaches wide and the
    // coordinates in cubes are kept below 1e12, where their rounding is far
    // below the twentieth of a cube the search looks further.
    bool CellOf(GkVector3d const& p, long long cell[3]) const
    {
        double const c[3] = {p.x / m_dCell, p.y / m_dCell, p.z / m_dCell};
        for (int k = 0; k < 3; ++k) {
            // Far beyond the cube size (or not a number): the list is read.
            if (!(std::fabs(c[k]) < 1e12))
                return false;
            cell[k] = static_cast<long long>(std::floor(c[k]));
        }
        return true;
    }
    // The cubes a vertex within a reach of the point can be in: a reach is a
    // quarter of a cube, so along each axis one cube or two.
    bool CellsNear(GkVector3d const& p, long long low[3], long long high[3]) const
    {
        double const c[3] = {p.x / m_dCell, p.y / m_dCell, p.z / m_dCell};
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(c[k]) < 1e12))
                return false;
            low[k] = static_cast<long long>(std::floor(c[k] - 0.3));
            high[k] = static_cast<long long>(std::floor(c[k] + 0.3));
        }
        return true;
    }
    bool File(unsigned long i)
    {
        long long cell[3];
        if (!CellOf(m_rVertices[i]->GetPoint(), cell))
            return false;
        unsigned long const slot = Slot(cell[0], cell[1], cell[2]);
        m_next.push_back(m_heads[slot]);
        m_heads[slot] = i;
        return true;
    }
    // Files the vertices added since the last search; false when the list
    // search must answer: a short list, or something the cubes cannot hold.
    bool Ready(double tolerance)
    {
        unsigned long const size = m_rVertices.GetSize();
        if (m_bFailed || size < kSmall || !(tolerance >= 0.0))
            return false;
        if (size < m_next.size()) {
            m_bFailed = true;
            return false;
        }
        for (unsigned long i = m_next.size(); i < size; ++i)
            Touched(m_rVertices[i]);
        double const reach = m_dLargest + tolerance;
        if (m_bFailed || !(reach > 0.0) || !(reach < 1e300))
            return false;
        if (m_dCell < 4.0 * reach || 2 * size > m_heads.size()) {
            // The cubes are made anew, wider, or the slots more.
            if (m_dCell < 4.0 * reach)
                m_dCell = 8.0 * reach;
            unsigned long slots = 64;
            while (slots < 4 * size)
                slots *= 2;
            m_heads.assign(slots, kNone);
            m_next.clear();
        }
        for (unsigned long i = m_next.size(); i < size; ++i)
            if (!File(i)) {
                m_bFailed = true;
                return false;
            }
        return true;
    }

    GkTA<GkVertex*> const& m_rVertices;
    std::vector<unsigned long> m_heads;
    std::vector<unsigned long> m_next;
    double m_dLargest = 0.0;
    double m_dCell = 0.0;
    bool m_bFailed = false;
};

// The vertex of the list at the point; when none is within the tolerance, a
// second look widened to the gap plus the tolerance, provided the gap is
// below a hundred tolerances.
long my_match_widened(LoopVertexFinder& finder, GkTA<GkVertex*> const& vertices, GkVector3d const& point,
                      double tolerance, int& found, unsigned long& index)
{
    double distance = 0.0;
    long status = finder.Search(point, tolerance, true, found, index, distance);
    if (status != 1000 || found)
        return status;
    if (distance < 100.0 * tolerance)
        status = my_search_vertex_list(vertices, point, distance + tolerance, found, index, distance);
    return status;
}

} // namespace

namespace {

int my_same_box(GkExtent2d const& a, GkExtent2d const& b)
{
    return a.GetMin().x == b.GetMin().x && a.GetMin().y == b.GetMin().y && a.GetMax().x == b.GetMax().x &&
           a.GetMax().y == b.GetMax().y;
}

// A plane is an affine image of its parameters, and a B-spline's points are
// affine combinations of its control points with the weights kept: the image
// of each control point makes the space curve of a parameter curve exactly.
long my_lift_onto_plane(GkContext const& context, GkPlane const& plane, GkBSplineCurve const& uv,
                        GkBSplineCurve*& lifted)
{
    lifted = nullptr;
    GkCurve* copy = nullptr;
    long status = 1000;
    // A line evaluates from its own origin and direction, not from its
    // control points: moved onto the plane point by point, its copy would
    // still run in the parameter plane. Its plain B-spline form moves.
    if (uv.IsAnalytic())
        copy = new (context) GkBSplineCurve(uv);
    else
        status = uv.Copy(context, copy);
    if (status == 1000 && (!copy || !copy->IsKindOf(GK_TYPE_BSPLINE_CURVE)))
        status = 1006;
    GkObjDelete guard(copy);
    if (status == 1000)
        status = copy->ConvertTo3D();
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(copy);
    unsigned long const count = status == 1000 ? curve->GetNumberControlPoints() : 0;
    for (unsigned long i = 0; i < count && status == 1000; ++i) {
        GkVector3d point;
        double weight = 1.0;
        status = uv.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, point, weight);
        GkVector3d image;
        if (status == 1000)
            status = plane.EvaluatePointFast(GkVector2d(point.x, point.y), image);
        if (status == 1000)
            status = curve->SetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, image, weight);
    }
    if (status != 1000)
        return status;
    guard.Clear();
    lifted = curve;
    return 1000;
}

// The UV candidates the trim curve making left untaken, on a refusal or an
// exception.
void my_delete_untaken(GkTA<GkBSplineCurve*>& untaken)
{
    for (unsigned long i = 0; i < untaken.GetSize(); ++i)
        delete untaken[i];
}

} // namespace

thread_local GkPendingTrimCurves* gkbrep_pendingTrimCurves = nullptr;
thread_local int gkbrep_exactTrimCurves = 0;
thread_local int gkbrep_exactPlaneLift = 0;

long gkbrep_TakePendingTrimCurves(GkFace* face)
{
    GkPendingTrimCurves* const pending = gkbrep_pendingTrimCurves;
    if (!pending || pending->m_bTaken || !pending->m_pCurves || !face)
        return 1000;
    // The face owns the surface now: the curves are its, on failure too.
    pending->m_bTaken = 1;
    GkTA<GkBSplineCurve*> const& uvCurves = *pending->m_pCurves;
    auto fail = [&](long status) {
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete uvCurves.GetAt(i);
        pending->m_lStatus = status;
        return status;
    };
    if (pending->m_iFaceOrientation == 2) {
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i) {
            GkBSplineCurve* uv = uvCurves.GetAt(i);
            if (!uv)
                return fail(1006);
            GkExtent1d reversed;
            long const status = uv->ReverseParameterization(uv->GetNaturalInterval(), reversed);
            if (status != 1000)
                return fail(status);
        }
    }
    GkTA<GkBSplineCurve*> untaken(*face->GetContext());
    long status;
    try {
        status = gkbrep_CreateTrimCurves(face, 0, &uvCurves, pending->m_pOrientations, &untaken);
    } catch (...) {
        // As on a refusal: the curves were taken, and no edgeuse holds these.
        my_delete_untaken(untaken);
        throw;
    }
    if (status != 1000)
        my_delete_untaken(untaken);
    pending->m_lStatus = status;
    return status;
}

long GkBrep::MakeFaceWithCurves(GkRegion* region, GkTA<unsigned long> const& loopSizes,
                                GkTA<GkCurve*> const* curves3d, GkTA<GkBSplineCurve*> const* uvCurves,
                                GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& vertexPoints,
                                GkSurface* surface, GkExtent2d const& uvDomain, GkOrTy faceOrientation,
                                GkRegion*& regionOut, GkShell*& shellOut, GkFace*& faceOut)
{
    if (!curves3d && !uvCurves)
        GKBREP_OP_FAIL(1007);
    if (loopSizes.GetSize() == 0)
        GKBREP_OP_FAIL(1007);
    if (!surface)
        GKBREP_OP_FAIL(1006);
    GkValidityCheckType failed = 0;
    if (!surface->PassesValidityCheck(1, failed))
        gkbrep_Report(1007, __LINE__);

    GkContext const& context = *GetContext();
    // The caller's array is where dropped and repeated curves are nulled.
    GkTA<GkCurve*>* callerCurves = const_cast<GkTA<GkCurve*>*>(curves3d);
    double const t = m_dTolerance;
    // Small faces, the usual ones, keep their working lists on the stack.
    GkVertex* loopVertexBuffer[16];
    GkEdge* edgeBuffer[16];
    unsigned long useFlagBuffer[16];
    unsigned long keptCountBuffer[8];
    GkTA<GkVertex*> loopVertices(16, loopVertexBuffer, 0);
    GkTA<GkEdge*> edges(16, edgeBuffer, 0);
    GkTA<unsigned long> useFlags(16, useFlagBuffer, 0);
    GkTA<unsigned long> keptCounts(8, keptCountBuffer, 0);
    LoopVertexFinder finder(loopVertices);

    unsigned long start = 0;
    for (unsigned long loop = 0; loop < loopSizes.GetSize(); ++loop) {
        unsigned long const size = loopSizes[loop];
        loopVertices.ReSet();
        finder.Reset();
        unsigned long dropped = 0;
        for (unsigned long i = 0; i < size; ++i) {
            unsigned long const k = start + i;
            int const lastPiece = i + 1 == size;
            GkCurve* curve = nullptr;
            GkBSplineCurve* uv = nullptr;
            if (curves3d) {
                if (k >= curves3d->GetSize() || !(curve = curves3d->GetAt(k)))
                    GKBREP_OP_FAIL(1006);
            }
            if (uvCurves) {
                if (k >= uvCurves->GetSize() || !(uv = uvCurves->GetAt(k)))
                    GKBREP_OP_FAIL(1006);
                long const status = uv->ConvertTo2D();
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
            }
            // A curve lifted here belongs to this call until an edge takes it.
            GkObjDelete liftGuard;
            if (!curve) {
                GKBREP_OP_ASSERT(uv->IsKindOf(GK_TYPE_BSPLINE_CURVE));
                GkExtent1d const natural = uv->GetNaturalInterval();
                double deviation = 0.0;
                GkBSplineCurve* lifted = nullptr;
                long status = 1000;
                // An iso line is lifted as before; any other curve on a plane
                // has its exact image.
                if (gkbrep_exactPlaneLift && surface->IsKindOf(GK_TYPE_PLANE) &&
                    !gksurfgeom::my_extract_iso_curve(context, *surface, uvDomain, *uv, natural, t / 4.0, deviation,
                                                      lifted))
                    status = my_lift_onto_plane(context, *static_cast<GkPlane const*>(surface), *uv, lifted);
                else if (!lifted)
                    status = surface->LiftCurve(context, uvDomain, *uv, natural, t / 4.0, deviation, lifted, 0);
                if (status == 1000) {
                    if (!lifted)
                        GKBREP_OP_FAIL(1006);
                } else {
                    delete lifted;
                    lifted = nullptr;
                    GkVector3d middle;
                    status = uv->EvaluatePoint(natural.Evaluate(0.5), middle);
                    if (status != 1000)
                        GKBREP_OP_FAIL(status);
                    GkVector3d point;
                    status = surface->EvaluatePoint(GkVector2d(middle.x, middle.y), point);
                    if (status == 1000)
                        status = GkBSplineCurve::CreateDegenerateCurve(context, 3, point, lifted);
                    if (status == 1000 && !lifted)
                        status = 1006;
                    if (status != 1000)
                        GKBREP_OP_FAIL(status);
                }
                curve = lifted;
                liftGuard.SetObj(curve);
            }
            GkExtent1d const interval = curve->GetNaturalInterval();
            int const degenerate = curve->IsDegenerate(1e-12);
            // The polyline ApproximateLength sums runs from one end of the
            // interval to the other through points it evaluates the same
            // way, so it is never shorter than the chord between the ends,
            // to its rounding: a chord clearly longer than the tolerance
            // keeps the curve, and its ends are those the edge needs below.
            // A line measures itself, and any other case is measured. A
            // curve closed on itself passes through its point at two fifths
            // on the polyline's way, so the two chords through that point
            // bound the polyline from below just as well.
            GkVector3d ends[2];
            int endsKnown = 0;
            if (!degenerate && !curve->IsKindOf(GK_TYPE_LINE) &&
                curve->EvaluatePoint(interval.GetMin(), ends[0]) == 1000 &&
                curve->EvaluatePoint(interval.GetMax(), ends[1]) == 1000) {
                endsKnown = ends[0].DistanceBetween(ends[1]) > t * (1.0 + 1e-12);
                GkVector3d inner;
                if (!endsKnown && curve->EvaluatePoint(interval.Evaluate(2.0 / 5.0), inner) == 1000)
                    endsKnown = inner.DistanceBetween(ends[0]) + ends[1].DistanceBetween(inner) > t * (1.0 + 1e-12);
            }
            if (degenerate || (!endsKnown && curve->ApproximateLength(interval, 5) < t)) {
                ++dropped;
                liftGuard.Clear();
                delete curve;
                if (curves3d)
                    callerCurves->SetAt(k, nullptr);
                continue;
            }
            GkOrTy const orientation = k < orientations.GetSize() && orientations[k] == 2 ? 2 : 1;
            unsigned long useFlag = orientation == 2 ? 1 : 0;
            double const startParam = orientation == 2 ? interval.GetMax() : interval.GetMin();
            double const endParam = orientation == 2 ? interval.GetMin() : interval.GetMax();

            GkVector3d startPoint;
            long status = 1000;
            if (endsKnown)
                startPoint = ends[orientation == 2 ? 1 : 0];
            else
                status = curve->EvaluatePoint(startParam, startPoint);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            GkVertex* startVertex = nullptr;
            int madeStart = 0;
            if (loopVertices.GetSize() == 0) {
                GkShell* shell = nullptr;
                status = MakeShellVertex(region, startPoint, shell, startVertex);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                loopVertices.Add(startVertex);
                madeStart = 1;
            } else {
                int found = 0;
                unsigned long index = 0;
                status = my_match_widened(finder, loopVertices, startPoint, t, found, index);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                if (!found)
                    GKBREP_OP_FAIL(1007); // the loop has a gap
                startVertex = loopVertices[index];
            }

            GkVector3d endPoint;
            if (endsKnown)
                endPoint = ends[orientation == 2 ? 0 : 1];
            else
                status = curve->EvaluatePoint(endParam, endPoint);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            int found = 0;
            unsigned long index = 0;
            if (lastPiece)
                status = my_match_widened(finder, loopVertices, endPoint, t, found, index);
            else {
                double distance = 0.0;
                status = finder.Search(endPoint, t, false, found, index, distance);
            }
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            if (lastPiece && !found)
                GKBREP_OP_FAIL(1007); // the loop does not close

            GkEdge* edge = nullptr;
            if (found) {
                GkVertex* endVertex = loopVertices[index];
                int coincident = 0;
                int same = 0;
                unsigned long edgeIndex = 0;
                double distance = 0.0;
                if (!madeStart) {
                    status = my_find_coin_edge(startVertex, endVertex, curve, t, edges, coincident, same, edgeIndex,
                                               distance);
                    if (status != 1000)
                        GKBREP_OP_FAIL(status);
                }
                if (coincident && distance < 0.001 * t) {
                    // A repeat of an edge of this loop: a seam used the other way.
                    edge = edges[edgeIndex];
                    liftGuard.Clear();
                    delete curve;
                    if (curves3d)
                        callerCurves->SetAt(k, nullptr);
                    if (!same)
                        useFlag = 1 - useFlag;
                } else {
                    status = MakeWireEdge(region, startVertex, endVertex, curve, interval, orientation, edge);
                    if (status != 1000) {
                        // A refusal after the edge was made leaves the curve to it.
                        if (curve->GetOwner())
                            liftGuard.Clear();
                        GKBREP_OP_FAIL(status);
                    }
                    liftGuard.Clear();
                    finder.Touched(startVertex);
                    finder.Touched(endVertex);
                }
            } else {
                GkVertex* endVertex = nullptr;
                status = MakeWireEdgeVertex(region, startVertex, curve, interval, orientation, endPoint, edge,
                                            endVertex);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                liftGuard.Clear();
                finder.Touched(startVertex);
                loopVertices.Add(endVertex);
            }
            edges.Add(edge);
            useFlags.Add(useFlag);
        }
        keptCounts.Add(size - dropped);
        start += size;
    }

    GkTA<GkVertex*> isolated(context);
    for (unsigned long i = 0; i < vertexPoints.GetSize(); ++i) {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        long const status = MakeShellVertex(region, vertexPoints[i], shell, vertex);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        isolated.Add(vertex);
    }

    GkEdgeuse* edgeuseBuffer[16];
    GkTA<GkEdgeuse*> edgeuses(16, edgeuseBuffer, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdgeuse* use = my_use_of_edge(edges[i], useFlags[i]);
        if (!use)
            GKBREP_OP_FAIL(1006);
        edgeuses.Add(use);
    }

    // Once a face holds the surface, the UV curves go with it, on success
    // and on failure alike: the trim curve making takes them (and deletes
    // those no edgeuse wants), and a failure deletes here those it did not
    // take. A caller that sees its surface owned after the call therefore
    // owns none of the UV curves any more and must not look at them.
    GkObject* const surfaceOwner = surface->GetOwner();
    // Exact lines on a free surface trimmed over its natural domain look the
    // same to the trim curve making inside the face maker as after it, so
    // they go to the face before its closure test; others wait until after.
    GkPendingTrimCurves pending;
    int const early = gkbrep_exactTrimCurves && uvCurves && !surfaceOwner && my_same_box(uvDomain, surface->GetNaturalUVDomain());
    if (early) {
        pending.m_pCurves = uvCurves;
        pending.m_pOrientations = &orientations;
        pending.m_iFaceOrientation = faceOrientation;
    }
    auto uvCurvesLeave = [&]() {
        if (uvCurves && !pending.m_bTaken && surface->GetOwner() != surfaceOwner)
            for (unsigned long i = 0; i < uvCurves->GetSize(); ++i)
                delete uvCurves->GetAt(i);
    };
    long status;
    try {
        // Set back on an exception too: the next face made on this thread
        // would otherwise take the curves of this dead frame.
        GkTemporaryChangeValue<GkPendingTrimCurves*> offered(gkbrep_pendingTrimCurves, early ? &pending : nullptr);
        status = MakeFace(region, keptCounts, edgeuses, isolated, surface, uvDomain, faceOrientation, regionOut,
                          shellOut, faceOut);
    } catch (...) {
        // A face that holds the surface has the UV curves too, as on a refusal.
        uvCurvesLeave();
        throw;
    }
    auto uvCurvesGo = [&](long failure, int line) {
        uvCurvesLeave();
        return gkbrep_Report(failure, line);
    };
    if (status != 1000)
        return uvCurvesGo(status, __LINE__);
    if (pending.m_bTaken) {
        if (pending.m_lStatus != 1000)
            GKBREP_OP_FAIL(pending.m_lStatus);
        return 1000;
    }

    if (uvCurves) {
        if (faceOrientation == 2) {
            for (unsigned long i = 0; i < uvCurves->GetSize(); ++i) {
                GkBSplineCurve* uv = uvCurves->GetAt(i);
                if (!uv)
                    return uvCurvesGo(1006, __LINE__);
                GkExtent1d reversed;
                try {
                    status = uv->ReverseParameterization(uv->GetNaturalInterval(), reversed);
                } catch (...) {
                    // The face holds the surface: the curves go here, as on
                    // a refusal.
                    uvCurvesLeave();
                    throw;
                }
                if (status != 1000)
                    return uvCurvesGo(status, __LINE__);
            }
        }
        GkTA<GkBSplineCurve*> untaken(context);
        try {
            status = gkbrep_CreateTrimCurves(faceOut, 0, uvCurves, &orientations, &untaken);
        } catch (...) {
            // The face holds the surface, so the caller owns none of the
            // curves any more: those no edgeuse took go here, as on a refusal.
            my_delete_untaken(untaken);
            throw;
        }
        if (status != 1000) {
            my_delete_untaken(untaken);
            GKBREP_OP_FAIL(status);
        }
    }
    return 1000;
}

long GkBrep::MakeFaceWithCurvesFast(GkRegion* region, GkTA<unsigned long> const& loopSizes,
                                    GkTA<GkBSplineCurve*> const& uvCurves, GkTA<GkOrTy> const& orientations,
                                    GkTA<GkVector3d> const& vertexPoints, GkSurface* surface,
                                    GkExtent2d const& uvDomain, GkOrTy faceOrientation, GkRegion*& regionOut,
                                    GkShell*& shellOut, GkFace*& faceOut)
{
    if (loopSizes.GetSize() == 0)
        GKBREP_OP_FAIL(1007);
    if (!surface)
        GKBREP_OP_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkCurve*> onSurface(context);
    // Curves no edge has taken are released on every way out.
    GkObjsDelete<GkCurve*> guard(&onSurface);
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i) {
        GkBSplineCurve* uv = uvCurves[i];
        GkCrvOnSurf* curve = uv ? new (context) GkCrvOnSurf(*uv, *surface, &uvDomain, 1) : nullptr;
        if (!curve)
            GKBREP_OP_FAIL(1006);
        onSurface.Add(curve);
    }
    long const status = MakeFaceWithCurves(region, loopSizes, &onSurface, nullptr, orientations, vertexPoints,
                                           surface, uvDomain, faceOrientation, regionOut, shellOut, faceOut);
    // Those that became edge curves are the B-rep's now.
    for (unsigned long i = 0; i < onSurface.GetSize(); ++i)
        if (onSurface[i] && onSurface[i]->GetOwner())
            onSurface.SetAt(i, nullptr);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}
