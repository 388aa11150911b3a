// The fastest triangulation of a face polygon (algorithm type 2): ear
// cutting by corner angle with the vertices found through a uniform grid.
// Only the ten best corners are kept in order, and the costly tests (the
// surface-cache measure of the closing diagonal, the search of the ear, the
// convexity on the surface) run one at a time, only for the corner at the
// front; a corner whose score rises goes back into the list.

#include "GkTess.h"
#include "GkTessBridge.h"

#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkGrid2D.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// A macro rather than a function, so that __LINE__ names the place of the report. It only reports;
// the code that uses it must still return or carry on by itself.
#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// Score of a corner that can't be cut as things stand. A score is the whole degrees of the angle
// plus 1000 for each count measured against the surface cache, so 47 degrees with a count of 3 is
// 3047.
const unsigned long kRefused = 999999;
const int kListCapacity = 10;
const unsigned long kMaxDepth = 15;
const unsigned long kMaxPieces = 20;
// Refusals of a sweep's best corner before the face is given up.
const unsigned long kMaxRefusals = 3;
// Corners at least this wide in parameter space are tested on the surface.
const unsigned long kWideCorner = 150;
// Just under 180 degrees, so a corner that is straight on the surface counts as not convex.
const double kSurfaceConvexLimit = 179.999;

// The corner stages kept in an edge's scratch word.
enum { kStageAngle = 0, kStageMeasured = 1, kStageSearched = 2, kStageDone = 3 };

// Restores the depth counter on every return.
struct my_DepthGuard {
    // Counts the current call too, so m_lDepth is 1 in the outermost call.
    explicit my_DepthGuard(unsigned long& depth) : m_depth(depth) { ++m_depth; }
    ~my_DepthGuard() { --m_depth; }
    unsigned long& m_depth;
};

// Stops at 0xFFFFFFFF even where unsigned long is wider. The first test also keeps cap - a from
// wrapping. With a = 0xFFFFFFFE and b = 5, cap - a is 1, so the result is the cap.
unsigned long my_saturating_add(unsigned long a, unsigned long b)
{
    const unsigned long cap = 0xFFFFFFFFul;
    return (a >= cap || b >= cap - a) ? cap : a + b;
}

// Files the edge under its start point, so a vertex is found in the grid through the edge that
// leaves it. A failure is reported here, and the status is passed on for the caller to decide.
long my_add_edge_to_vertex_grid(GkPolyEdge* edge, GkGrid2D* grid)
{
    long status = grid->AddPointObject(edge, edge->GetStartPoint());
    if (status != 1000)
        GK_TESS_REPORT(status);
    return status;
}

// Closes the gap and so keeps the order of the rest. An index that isn't in the list changes
// nothing, so callers needn't check first.
void RemoveFromSortedList(int index, int& length, unsigned long* list)
{
    for (int i = 0; i < length; ++i)
        if (list[i] == (unsigned long)index) {
            for (int j = i + 1; j < length; ++j)
                list[j - 1] = list[j];
            --length;
            return;
        }
}

// Keeps the list in rising score, with the shorter diagonal first among equal scores. The edge's
// long value is its index into scores and diagonals, and its score must be set before the call.
// Any old entry is taken out first, so an index is never listed twice.
void AddToSortedList(GkPolyEdge* edge, unsigned long* scores, double* diagonals, int& length, int capacity,
                     unsigned long* list)
{
    const unsigned long index = (unsigned long)edge->GetLongValue();
    RemoveFromSortedList((int)index, length, list);
    if (length == 0) {
        list[0] = index;
        length = 1;
        return;
    }
    const unsigned long score = scores[index];
    // Worse than the last entry: append it while there is room, otherwise drop it.
    if (score > scores[list[length - 1]]) {
        if (length < capacity)
            list[length++] = index;
        return;
    }
    int at = 0;
    while (at < length && (scores[list[at]] < score ||
                           (scores[list[at]] == score && diagonals[list[at]] < diagonals[index])))
        ++at;
    if (at >= capacity)
        return;
    // In a full list the last entry falls off. With 10 entries and at = 3, slots 3 to 8 move to 4
    // to 9, and the old entry 9 is overwritten.
    const int last = std::min(length, capacity - 1);
    for (int j = last; j > at; --j)
        list[j] = list[j - 1];
    list[at] = index;
    if (length < capacity)
        ++length;
}

// Gives a corner its cheap first score and sets it back to the angle stage, so that the costly
// tests run again after its neighbourhood has changed. A corner that isn't convex gets kRefused.
long ComputeAngleScore(GkPolyEdge* edge, GkVector3d normal, GkPolyVertex* bridged, unsigned long* scores,
                       GkPolyEdge** inside, double* diagonals)
{
    const unsigned long index = (unsigned long)edge->GetLongValue();
    edge->SetScratch(kStageAngle);
    inside[index] = nullptr;
    double angle = 0.0, diagonal = 0.0;
    unsigned long score = kRefused;
    if (edge->IsConvexCorner(normal, angle, diagonal)) {
        // Puts corners at the bridge vertex behind the plain ones: 59 degrees becomes 419. The sum
        // stays below 1000, so it doesn't run into the thousands that hold the measured count.
        if (bridged && edge->GetStartVertex() == bridged)
            angle += 360.0;
        score = (unsigned long)angle;
    }
    scores[index] = score;
    diagonals[index] = diagonal;
    return 1000;
}

} // namespace

// Maps the corner and its two neighbours onto the surface and measures the angle in degrees from
// the outgoing edge round to the previous one, about the surface normal at the corner. Returns 1
// for convex.
int GkTess::Is3DConvexCorner(GkPolyEdge* edge, double& angle)
{
    angle = 0.0;
    GkPolyFace* face = edge ? edge->GetPolyFace() : nullptr;
    if (!face) {
        GK_TESS_REPORT(1001);
        return 0;
    }
    GkFace* original = face->GetOriginalFace();
    GkSurface* surface = original ? original->GetSurface() : nullptr;
    GkPolyEdge* previous = edge->GetCWPolyEdge();
    // Without a surface the parameter-space test is all there is.
    if (!surface || !previous)
        return 1;
    const GkVector3d c = edge->GetStartPoint(), e = edge->GetEndPoint(), p = previous->GetStartPoint();
    GkVector3d C, E, P, normal;
    if (surface->EvaluatePoint(GkVector2d(c.x, c.y), C) != 1000 ||
        surface->EvaluatePoint(GkVector2d(e.x, e.y), E) != 1000 ||
        surface->EvaluatePoint(GkVector2d(p.x, p.y), P) != 1000 ||
        surface->EvaluateNormalApprox(GkVector2d(c.x, c.y), 1, 1, C, normal) != 1000)
        GK_TESS_REPORT(1001);
    double w = 0.0;
    if (normal.CCWAngleBetween(E - C, P - C, w) != 1000)
        GK_TESS_REPORT(1001);
    // Brings a negative angle into the full turn, so that a reflex corner isn't taken for a narrow
    // one: -90 degrees becomes 270 and fails the limit.
    if (w < 0.0)
        w += 2.0 * 3.14159265358979323846;
    angle = w * 180.0 / 3.14159265358979323846;
    return angle < kSurfaceConvexLimit ? 1 : 0;
}

long GkTess::SubdivideManifoldEdgeFastest(GkPolyEdge* edge, unsigned long pieces, GkGrid2D* grid)
{
    // Without captures the lambda can become a plain function pointer, which the unary plus
    // forces; the grid therefore travels through the void pointer.
    auto file = [](GkPolyEdge* e, void* where) { return my_add_edge_to_vertex_grid(e, static_cast<GkGrid2D*>(where)); };
    return HalveEdge(edge, pieces, grid ? +file : nullptr, grid);
}

// Runs the tests that are still due for corner s, cheapest stage first, and returns 1 if it must
// not be cut now, 0 if it passed. The stage moves on before its test runs, so a corner that comes
// back to the front resumes with the next test. The caller must store the returned score.
int GkTess::ComputeAdvancedScores(GkPolyEdge* s, GkPolyFace* face, GkTessSrfCache* cache, int current,
                                  GkGrid2D* grid, GkTA<GkPolyEdge*>& work, unsigned long& score,
                                  GkPolyEdge*& inside)
{
    const unsigned long a = (unsigned long)current;
    score = a;
    inside = nullptr;
    GkPolyEdge* n = s->GetCCWPolyEdge();
    GkPolyEdge* p = s->GetCWPolyEdge();
    if (s->GetScratch() == kStageAngle) {
        s->SetScratch(kStageMeasured);
        unsigned long count = 0;
        // Measures the diagonal that would close the ear. A count of 2 lifts a corner of 47 to
        // 2047, behind the corners with a count of 0 or 1. With no cache the score stays and the
        // search follows at once.
        if (cache && CheckAgainstSurfaceCache(cache, n->GetStartPoint(), p->GetStartPoint(), 1.1, 1, count) == 1000)
            score = my_saturating_add(score, 1000ul * count);
        if (score != a)
            return 1;
    }
    if (s->GetScratch() == kStageMeasured) {
        s->SetScratch(kStageSearched);
        GkPolyEdge* best = nullptr;
        // A vertex inside the ear would end up outside the remaining polygon, so the corner is
        // refused until a cut beside it, or a full renumbering, scores it afresh.
        if (face->FindVerticesInTriangle2D(s, n, p, grid, work, best) == 1000 && work.GetSize() > 0) {
            score = kRefused;
            inside = best ? best : work[0];
            return 1;
        }
    }
    if (s->GetScratch() == kStageSearched) {
        s->SetScratch(kStageDone);
        double angle = 0.0;
        // The remainder strips the measured thousands: 3160 is tested as 160 degrees, while 3047
        // is too narrow to need it. Corners at the bridge vertex carry the extra 360 and so are
        // tested whatever their angle.
        if (a % 1000 >= kWideCorner && a <= kRefused - 1 && !Is3DConvexCorner(s, angle))
            return 1;
    }
    return 0;
}

// Cuts the face into triangles in place and returns 1000 on success. A grid that is passed in must
// already hold the vertices of the face, since only a grid made here is filled here. With a null
// grid the call makes its own and frees it on return.
long GkTess::TriangulateFaceFastest(GkPolyFace* face, GkGrid2D* grid)
{
    my_DepthGuard depth(m_lDepth);
    if (m_lDepth > kMaxDepth || !face) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkFace* original = face->GetOriginalFace();
    GkTessSrfCache* cache = original && original->GetType() == 16002 ? GetFaceCache(original) : nullptr;
    const GkVector3d normal(0, 0, 1);

    // Bridging: each pass joins the smallest hole to the rest; a nesting
    // that does not shrink by one loop a pass is given up.
    GkPolyVertex* bridged = nullptr;
    {
        GkTA<GkPolyLoop*> loops(0, nullptr, 0);
        face->GetPolyLoops(loops);
        // Files the bridge edges in a grid that was passed in. A grid of our own is made only
        // after the bridging, from the edges as they then stand.
        auto file = [](GkPolyEdge* e, void* where) {
            return my_add_edge_to_vertex_grid(e, static_cast<GkGrid2D*>(where));
        };
        long status = my_bridge_holes(*this, face, cache, loops.GetSize() > 1 ? 2 * loops.GetSize() - 1 : 1, 0, grid ? +file : nullptr, grid,
                                      bridged);
        if (status != 1000)
            return status;
    }

    GkPolyEdge* edgesBuffer[256];

    GkTA<GkPolyEdge*> edges(256, edgesBuffer, 0);
    face->GetPolyEdges(edges);
    if (edges.GetSize() <= 3)
        return 1000;
    // Four corners need a single diagonal, so no grid or scores are built. Edges from and from + 2
    // are joined at their start points.
    if (edges.GetSize() == 4) {
        double angle = 0.0, diagonal = 0.0;
        int convex[4];
        for (int i = 0; i < 4; ++i)
            convex[i] = edges[i]->IsConvexCorner(normal, angle, diagonal);
        int from = -1;
        if (convex[0] && convex[1] && convex[2] && convex[3]) {
            const double d02 = edges[0]->GetStartPoint().DistanceBetween(edges[2]->GetStartPoint());
            const double d13 = edges[1]->GetStartPoint().DistanceBetween(edges[3]->GetStartPoint());
            // Takes the shorter diagonal: with d02 = 5 and d13 = 7 it joins corners 0 and 2.
            from = d13 > d02 ? 0 : 1;
        } else if (convex[0] && convex[2]) {
            // Corner 1 or 3 is reflex, and only the diagonal through a reflex corner stays inside.
            // If neither opposite pair is convex, from stays -1 and the general loop takes over.
            from = 1;
        } else if (convex[1] && convex[3]) {
            from = 0;
        }
        if (from >= 0) {
            GkPolyEdge* newEdge = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* newFace = nullptr;
            face->MakeManifoldEdge(edges[from], edges[from + 2], 1, newEdge, newLoop, newFace);
            return 1000;
        }
    }

    const unsigned long m = edges.GetSize();
    GkExtent3d box;
    long status = face->CalculateBoundingBox(box);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    std::unique_ptr<GkGrid2D> ownGrid;
    if (!grid) {
        unsigned long counts[2] = {10, 10};
        if (m > 99)
            counts[0] = counts[1] = 30;
        ownGrid.reset(new (m_pContext) GkGrid2D(GkExtent2d(box), counts));
        grid = ownGrid.get();
        for (unsigned long i = 0; i < m; ++i) {
            edges[i]->SetScratch(kStageAngle);
            if ((status = my_add_edge_to_vertex_grid(edges[i], grid)) != 1000)
                return status;
        }
    }

    // These four arrays run in parallel, indexed by the long value of the edge. A null slot is a
    // corner that has been cut away; a score of 0 means it has to be computed.
    std::vector<GkPolyEdge*> slots;
    std::vector<unsigned long> scores;
    std::vector<double> diagonals;
    std::vector<GkPolyEdge*> insides;
    // A diagonal to be subdivided later. Doing it at once would put vertices into the polygon that
    // the slots don't know.
    struct Split {
        GkPolyEdge* edge;
        unsigned long pieces;
    };
    std::vector<Split> splits;
    GkPolyEdge* workBuffer[256];
    GkTA<GkPolyEdge*> work(256, workBuffer, 0);
    unsigned long list[kListCapacity];
    unsigned long sweeps = 0, refusals = 0, left = 0;
    // Each sweep picks the best corners afresh and cuts from that list until it is used up, a
    // refused corner comes to the front, or three corners are left.
    for (;;) {
        // Bounds the loop when sweeps stop making progress: a polygon that starts with 50 edges
        // gets 100 sweeps.
        if (++sweeps > 2 * m) {
            gkos_ErrorMessage(1024L, "GkTess", __LINE__, "Possible Bad Orientation in Trimming Curves");
            return 1001;
        }
        // Renumbers the whole polygon, at the start and whenever the slots were cleared because
        // they no longer match it.
        if (slots.empty()) {
            edges.ReSet();
            face->GetPolyEdges(edges);
            left = edges.GetSize();
            slots.assign(edges.GetDataArray(), edges.GetDataArray() + left);
            scores.assign(left, 0);
            diagonals.assign(left, 0.0);
            insides.assign(left, nullptr);
            for (unsigned long k = 0; k < left; ++k)
                slots[k]->SetLongValue((long)k);
        }
        if (left <= 3)
            return 1000;
        int length = 0;
        for (size_t k = 0; k < slots.size(); ++k) {
            if (!slots[k])
                continue;
            if (scores[k] == 0)
                ComputeAngleScore(slots[k], normal, bridged, scores.data(), insides.data(), diagonals.data());
            AddToSortedList(slots[k], scores.data(), diagonals.data(), length, kListCapacity, list);
        }
        // The worst score listed at the start of the sweep. Corners left out may be as good as
        // this, so a corner rescored during the sweep rejoins only below it. With a threshold of
        // 85, a new 70 joins, while a 90 waits for the next sweep.
        const unsigned long threshold = length ? scores[list[length - 1]] : 0;
        int firstTaken = 1;
        while (length > 0 && left > 3) {
            const unsigned long index = list[0];
            RemoveFromSortedList((int)index, length, list);
            const unsigned long v = scores[index];
            GkPolyEdge* s = slots[index];
            if (!s)
                continue;
            // The list is sorted, so a refused corner at the front means the sweep has nothing
            // better to offer. If others were handled before it, a new sweep may still help. If it
            // came first, all corners are scored again from nothing, which also repeats their
            // searches. The refusals add up over the whole call.
            if (v >= kRefused) {
                if (!firstTaken)
                    break;
                if (refusals < kMaxRefusals) {
                    ++refusals;
                    slots.clear();
                    break;
                }
                gkos_ErrorMessage(1024L, "GkTess", __LINE__, "Possible Bad Orientation in Trimming Curves");
                return 1001;
            }
            firstTaken = 0;
            if (s->GetScratch() <= kStageSearched) {
                unsigned long raised = v;
                GkPolyEdge* inside = nullptr;
                if (ComputeAdvancedScores(s, face, cache, (int)v, grid, work, raised, inside) == 1) {
                    scores[index] = raised;
                    insides[index] = inside;
                    // A corner raised to the threshold or above leaves the list but keeps its
                    // score and stage, so a later sweep goes on from there.
                    if (raised < threshold)
                        AddToSortedList(s, scores.data(), diagonals.data(), length, kListCapacity, list);
                    continue;
                }
            }
            // Read before the cut, because afterwards s belongs to the ear and its neighbours are
            // no longer those of the polygon.
            GkPolyEdge* p = s->GetCWPolyEdge();
            GkPolyEdge* n = s->GetCCWPolyEdge();
            // The measured count, without its hundreds: 3047 gives 3, and 123047 gives 23, which
            // is then held to kMaxPieces.
            const unsigned long pieces = (v > 99999 ? v % 100000 : v) / 1000;
            s->Mark2();
            scores[(unsigned long)n->GetLongValue()] = 0;
            scores[(unsigned long)p->GetLongValue()] = 0;
            scores[index] = 0;
            GkPolyEdge* cut = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* ear = nullptr;
            face->MakeManifoldEdge(p, n, 1, cut, newLoop, ear);
            // The bookkeeping below relies on the new edge lying on the remaining polygon, with
            // the ear split off as the new face.
            if (!ear || !cut || cut->GetPolyFace() != face) {
                GK_TESS_REPORT(1001);
                return 1001;
            }
            // The vertex where p started now has the new edge leaving it in the remaining polygon,
            // so that edge is filed for it.
            my_add_edge_to_vertex_grid(cut, grid);
            // Only the outermost call subdivides. The nested calls below just triangulate, which
            // keeps them from recursing further.
            if (m_lDepth == 1 && pieces > 0)
                splits.push_back({cut, std::min(pieces, kMaxPieces)});
            // The polygon loses s and p and gains the new edge, which takes over the slot of s.
            // Cutting corner 2 of a hexagon puts the new edge in slot 2, empties slot 1, and
            // lowers left from 6 to 5.
            slots[index] = cut;
            cut->SetLongValue((long)index);
            const unsigned long pIndex = (unsigned long)p->GetLongValue();
            slots[pIndex] = nullptr;
            RemoveFromSortedList((int)pIndex, length, list);
            // Only the corners at the two ends of the diagonal have changed their angle, so only
            // these are scored again.
            ComputeAngleScore(cut, normal, bridged, scores.data(), insides.data(), diagonals.data());
            ComputeAngleScore(n, normal, bridged, scores.data(), insides.data(), diagonals.data());
            if (scores[index] < threshold)
                AddToSortedList(cut, scores.data(), diagonals.data(), length, kListCapacity, list);
            if (scores[(unsigned long)n->GetLongValue()] < threshold)
                AddToSortedList(n, scores.data(), diagonals.data(), length, kListCapacity, list);
            --left;
        }
        if (m_lDepth == 1 && !splits.empty()) {
            for (const Split& entry : splits) {
                // A diagonal without a twin keeps the ratio 1 for that side, so only its own side
                // decides. Diagonals next to a sliver are left whole.
                double ratio = 0.0, twinRatio = 1.0;
                entry.edge->ComputeAspectRatio(ratio, nullptr);
                if (GkPolyEdge* twin = entry.edge->GetRadial())
                    twin->ComputeAspectRatio(twinRatio, nullptr);
                if (ratio > 0.003 && twinRatio > 0.003)
                    SubdivideManifoldEdgeFastest(entry.edge, entry.pieces, grid);
            }
            // Runs only after all the subdividing, since one face may border several split
            // diagonals. The faces are looked up anew for each entry, because an earlier round may
            // have divided them; those that are already triangles are passed over.
            for (const Split& entry : splits) {
                GkPolyFace* side = entry.edge->GetPolyFace();
                GkPolyFace* other = entry.edge->IsManifold() ? entry.edge->GetRadial()->GetPolyFace() : nullptr;
                GkTA<GkPolyEdge*> sideEdges(0, nullptr, 0);
                if (side && (side->GetPolyEdges(sideEdges), sideEdges.GetSize() > 3))
                    TriangulateFaceFastest(side, nullptr);
                sideEdges.ReSet();
                if (other && (other->GetPolyEdges(sideEdges), sideEdges.GetSize() > 3))
                    TriangulateFaceFastest(other, nullptr);
                // One of these faces can be the remaining polygon itself, so the slots are dropped
                // and the next sweep reads its edges again.
                slots.clear();
            }
            splits.clear();
        }
    }
}
