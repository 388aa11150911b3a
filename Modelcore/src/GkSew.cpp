// The sewing engine and its default callback. Vertices are merged first so
// that edges meant to meet end at the same vertices; then edges between the
// same two vertices are glued where their curves coincide; then open edges
// are split where an open vertex lies on them, and the passes repeat.

#include "GkSew.h"

#include "GkBrepOps.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurveCache.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkMapPtrToPtr.h"
#include "GkObjDelete.h"
#include "GkOwningTopology.h"
#include "GkTopologyTraverserInternal.h"
#include "GkTopologyWalkInternal.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSplineRecord.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkSew", line, (unsigned short const*)0);
    return status;
}
#define GKSEW_REPORT(status) my_report((status), __LINE__)
#define GKSEW_FAIL(status) return my_report((status), __LINE__)
#define GKSEW_CHECK(expr)                                                                                          \
    do {                                                                                                           \
        long const gksew_status = (expr);                                                                          \
        if (gksew_status != 1000)                                                                                  \
            GKSEW_FAIL(gksew_status);                                                                              \
    } while (0)

double my_length(GkEdge const* edge, unsigned long segments)
{
    GkCurve const* curve = edge->GetCurve();
    return curve ? curve->ApproximateLength(edge->GetInterval(), segments) : 0.0;
}

// The allocation block of the edge trees grows with the B-rep.
unsigned long my_tree_block(unsigned long edgeCount) { return edgeCount < 5000 ? 500 : edgeCount / 10; }

long my_add_edge_box(GkTree* tree, GkEdge* edge)
{
    GkCurve const* curve = edge->GetCurve();
    if (!curve)
        return 1006;
    GkExtent3d box;
    long const status = curve->CalculateBoundingBox(edge->GetInterval(), &box, nullptr);
    if (status != 1000)
        return status;
    return tree->AddToSpatialTree(box, edge, (GkNodeGeomType)0);
}

// Whether a face is already in the touched list. A sewing touches a few faces
// as a rule, and a scan of the list itself answers that without a node per
// face; past a few dozen the faces go into a hashed set, filled in list order.
class TouchedFaces {
public:
    static constexpr unsigned long my_scan_limit = 32;
    bool IsNew(GkTA<GkFace*> const& touched, GkFace* face)
    {
        if (touched.GetSize() <= my_scan_limit) {
            for (unsigned long i = 0; i < touched.GetSize(); ++i)
                if (touched[i] == face)
                    return false;
            return true;
        }
        if (m_Seen.empty())
            for (unsigned long i = 0; i < touched.GetSize(); ++i)
                m_Seen.insert(touched[i]);
        return m_Seen.insert(face).second;
    }

private:
    std::unordered_set<GkFace*> m_Seen;
};

void my_add_faces(GkEdge const* edge, GkTA<GkFace*>& touched, TouchedFaces& seen)
{
    GkFace* buffer[16];
    GkTA<GkFace*> faces(16, buffer, 0);
    edge->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (seen.IsNew(touched, faces[i]))
            touched.Add(faces[i]);
}

void my_remove(GkTA<GkEdge*>& list, GkEdge* edge)
{
    unsigned long at = 0;
    if (list.FindElement(edge, at))
        list.RemoveAt(at, 1);
}

// Whether the distance between the curves is measured at their two ends
// alone, for any sample count asked.
int my_compared_at_ends(GkCurve const* a, GkCurve const* b)
{
    return a->GetDegree() == 1 && b->GetDegree() == 1 && a->GetNumberNaturalKnots() == 4 &&
           b->GetNumberNaturalKnots() == 4;
}

// Whether the edge, not closed, has the vertex as one of its two ends.
bool my_ends_open_edge_at(GkEdge* edge, GkVertex const* vertex)
{
    GkVertex* const start = edge->GetStartVertex();
    GkVertex* const end = start ? edge->GetOtherVertex(start) : nullptr;
    return start && end && start != end && (start == vertex || end == vertex);
}

// Splits the edge at the foot of the point when the point lies on its
// interior within the edge's tolerance plus the given one.
long my_test_and_split_edge(GkEdge* edge, GkVector3d const& point, double tolerance, GkVertex*& newVertex,
                            GkEdge*& newEdge, int& edited, int* wouldSplit = nullptr)
{
    newVertex = nullptr;
    newEdge = nullptr;
    GkCurve const* curve = edge->GetCurve();
    if (!curve)
        GKSEW_FAIL(1006);
    GkExtent1d const interval = edge->GetInterval();
    double const reach = edge->GetTolerance() + tolerance;
    int found = 0;
    double t = 0.0;
    double distance = 0.0;
    GKSEW_CHECK(curve->DropPoint(interval, point, nullptr, reach, nullptr, found, t, distance));
    if (!found || !(distance <= reach))
        return 1000;
    GkVector3d foot;
    GKSEW_CHECK(curve->EvaluatePoint(t, foot));
    GkVertex* ends[2] = {edge->GetStartVertex(), nullptr};
    ends[1] = ends[0] ? edge->GetOtherVertex(ends[0]) : nullptr;
    for (GkVertex* end : ends)
        if (end && (foot - end->GetPoint()).Length() < end->GetTolerance())
            return 1000;
    // Asked only whether it would split: the split is left to the caller.
    if (wouldSplit) {
        *wouldSplit = 1;
        return 1000;
    }
    // A split the make operator refuses (for instance at an end vertex it
    // judges too close) is taken as nothing to split: the caller's pass simply
    // finds no new vertex here, so the refusal is not passed on.
    GkEdge* first = nullptr;
    GkEdge* second = nullptr;
    GkVertex* vertex = nullptr;
    edited = 1; // a refused split may still have touched the edge
    if (edge->GetBrep()->MakeVertexSplitEdge(edge, t, first, second, vertex) != 1000)
        return 1000;
    if (!vertex)
        GKSEW_FAIL(1006);
    newVertex = vertex;
    newEdge = second == edge ? first : second;
    return 1000;
}

// The deviation of an edge's B-spline curve from a face's surface, trying
// 1, 10 and 100 times the tolerance; 1e20 when all three projections fail.
double my_face_deviation(GkEdge const* edge, GkFace const* face, double tolerance, int reportFailure)
{
    GkCurve const* curve = edge->GetCurve();
    GkSurface const* surface = face->GetSurface();
    if (!curve || !surface || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
        return 0.0;
    GkContext const& context = *edge->GetContext();
    double const factors[3] = {1.0, 10.0, 100.0};
    for (double factor : factors) {
        double first = 0.0;
        double second = 0.0;
        GkTA<GkBSplineCurve*> uvCurves(context);
        long const status = surface->DropCurve(context, face->GetUVDomain(), (GkBSplineCurve const&)*curve,
                                               edge->GetInterval(), tolerance * factor, first, second, uvCurves);
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete (GkObject*)uvCurves[i];
        if (status == 1000)
            return std::fmax(first, second);
    }
    if (reportFailure)
        GKSEW_REPORT(1001);
    return 1e20;
}

// Whether the point lies so far from the B-spline (in space, of positive
// weights) that a point search on it could only answer that there is no
// point within the tolerance: the curve keeps to the box of its poles, and
// that box lies beyond twice the tolerance, with room for the rounding of a
// solve on the curve or on the analytic curve the solve may take for it.
// (Two closed edges at one vertex share their far end, however far apart.)
int my_beyond_reach(GkCurve const* curve, GkVector3d const& point, double tolerance)
{
    if (curve->GetType() != GK_TYPE_BSPLINE_CURVE || curve->GetDim() != 3 || !(tolerance >= 0.0))
        return 0;
    qd_curve const* record = static_cast<GkBSplineCurve const*>(curve)->GetQdNurbPointer();
    if (!record || !record->polygon || !record->polygon->points || record->polygon->last < 0)
        return 0;
    GkExtent3d box;
    for (int32_t k = 0; k <= record->polygon->last; ++k) {
        qd_cpoint const& q = record->polygon->points[k];
        GkVector3d pole(q.x, q.y, q.z);
        if (q.w != -DBL_MAX) {
            if (!(q.w > 0.0))
                return 0;
            pole = GkVector3d(q.x / q.w, q.y / q.w, q.z / q.w);
        }
        if (!(pole.GetMaxDimension() < 1e300))
            return 0;
        if (k == 0)
            box = GkExtent3d(pole);
        else
            box.Union(GkExtent3d(pole), box);
    }
    GkVector3d const lo = box.GetMin(), hi = box.GetMax();
    double const dx = std::fmax(std::fmax(lo.x - point.x, point.x - hi.x), 0.0);
    double const dy = std::fmax(std::fmax(lo.y - point.y, point.y - hi.y), 0.0);
    double const dz = std::fmax(std::fmax(lo.z - point.z, point.z - hi.z), 0.0);
    double const scale = 1.0 + std::fmax(point.GetMaxDimension(), std::fmax(lo.GetMaxDimension(), hi.GetMaxDimension()));
    double const reach = 2.0 * tolerance + 1e-6 * scale;
    return dx * dx + dy * dy + dz * dz > reach * reach;
}

} // namespace

// ---- default callback -------------------------------------------------------------

GkSewCallBack::GkSewCallBack() {}

GkSewCallBack::~GkSewCallBack() {}

long GkSewCallBack::SelectTopologyToKeep(GkTopology* first, GkTopology* second, double tolerance, double& distance,
                                         int& keepFirst)
{
    keepFirst = 1;
    distance = tolerance;
    if (!first || !second)
        GKSEW_FAIL(1006);
    if (first->IsKindOf(GK_TYPE_VERTEX)) {
        if (!second->IsKindOf(GK_TYPE_VERTEX))
            GKSEW_FAIL(1006);
        GkVertex* v1 = (GkVertex*)first;
        GkVertex* v2 = (GkVertex*)second;
        GkEdge* buffer1[32];
        GkEdge* buffer2[32];
        GkTA<GkEdge*> list1(32, buffer1, 0);
        GkTA<GkEdge*> list2(32, buffer2, 0);
        v1->GetEdges(list1);
        v2->GetEdges(list2);
        GkBrep const* brep = v1->GetBrep();
        if (brep && tolerance > 10.0 * brep->GetTolerance()) {
            unsigned long votes[2] = {0, 0};
            // Pass 0 walks the first vertex's lamina edges, pass 1 the second's;
            // each counts the nested answers for its own side only.
            for (int pass = 0; pass < 2; ++pass) {
                GkTA<GkEdge*> const& own = pass == 0 ? list1 : list2;
                GkTA<GkEdge*> const& other = pass == 0 ? list2 : list1;
                GkVertex* ownVertex = pass == 0 ? v1 : v2;
                GkVertex* otherVertex = pass == 0 ? v2 : v1;
                for (unsigned long i = 0; i < own.GetSize(); ++i) {
                    GkEdge* a = own[i];
                    if (a->IsLamina()) {
                        GkVertex* far = a->GetOtherVertex(ownVertex);
                        for (unsigned long k = 0; k < other.GetSize(); ++k) {
                            GkEdge* b = other[k];
                            if (b == a || b->GetOtherVertex(otherVertex) != far)
                                continue;
                            GkEdge* e1 = pass == 0 ? a : b;
                            GkEdge* e2 = pass == 0 ? b : a;
                            if (!e1->GetCurve() || !e2->GetCurve())
                                continue;
                            GkExtent1d const range2 = e2->GetInterval();
                            double d = 0.0;
                            GKSEW_CHECK(e1->GetCurve()->CurveMaxDistanceBetween(
                                e1->GetInterval(), *e2->GetCurve(), range2.GetMin(), range2.GetMax(), 10, nullptr, d));
                            double const t1 = e1->GetTolerance();
                            if (!(d >= t1 / 1000.0 && d <= t1))
                                continue;
                            double nestedDistance = 0.0;
                            int nestedKeep = 1;
                            GKSEW_CHECK(SelectTopologyToKeep(e1, e2, pass == 0 ? d : 2.0 * tolerance,
                                                             nestedDistance, nestedKeep));
                            if ((pass == 0) == (nestedKeep != 0))
                                ++votes[pass];
                        }
                    }
                    if (!a->IsLamina() && !a->IsWire())
                        ++votes[pass];
                }
            }
            if (votes[0] < votes[1])
                keepFirst = 0;
        } else if (list2.GetSize() > list1.GetSize()) {
            keepFirst = 0;
        }
        distance = tolerance;
        return 1000;
    }
    if (first->IsKindOf(GK_TYPE_EDGE)) {
        if (!second->IsKindOf(GK_TYPE_EDGE))
            GKSEW_FAIL(1006);
        GkEdge* e1 = (GkEdge*)first;
        GkEdge* e2 = (GkEdge*)second;
        GkFace* buffer1[16];
        GkFace* buffer2[16];
        GkTA<GkFace*> faces1(16, buffer1, 0);
        GkTA<GkFace*> faces2(16, buffer2, 0);
        e1->GetFaces(faces1);
        e2->GetFaces(faces2);
        if (tolerance > (e1->GetTolerance() + e2->GetTolerance()) / 3.0) {
            double deviation1 = 0.0;
            double deviation2 = 0.0;
            for (unsigned long i = 0; i < faces2.GetSize(); ++i)
                deviation1 = std::fmax(deviation1, my_face_deviation(e1, faces2[i], tolerance, 0));
            for (unsigned long i = 0; i < faces1.GetSize(); ++i)
                deviation2 = std::fmax(deviation2, my_face_deviation(e2, faces1[i], tolerance, 1));
            if (deviation2 < deviation1 && deviation2 != 1e20) {
                distance = deviation2;
                keepFirst = 0;
                return 1000;
            }
            if (deviation1 != 1e20) {
                distance = deviation1;
                return 1000;
            }
        }
        if (faces2.GetSize() > faces1.GetSize()) {
            keepFirst = 0;
        } else if (faces2.GetSize() == faces1.GetSize() && e1->GetCurve() && e2->GetCurve()) {
            double buffer1[16];
            double buffer2[16];
            GkTA<double> knots1(16, buffer1, 0);
            GkTA<double> knots2(16, buffer2, 0);
            e1->GetCurve()->GetKnots(knots1, nullptr);
            e2->GetCurve()->GetKnots(knots2, nullptr);
            if (knots2.GetSize() > knots1.GetSize())
                keepFirst = 0;
        }
        return 1000;
    }
    return 1000;
}

// ---- engine -----------------------------------------------------------------------

GkSew::GkSew(GkSewCallBack& callBack, double tolerance, int maintainRegions, int validate)
    : m_rCallBack(callBack), m_dTolerance(tolerance), m_bMaintainRegions(maintainRegions), m_bValidate(validate),
      m_bIgnoreGlueFailures(0), m_bQuickDistanceCheck(0), m_bSqueezeShortEdges(0), m_bSplitEdgesAtVertices(1),
      m_bLaminaOnly(0), m_bRegionsSettled(0)
{
}

GkSew::~GkSew() {}

namespace {

// What the merge at a place of a sequence of vertices will read is asked for
// a few places ahead, a link deeper at each place nearer: the vertex eight
// places on, its use list four on, the first use's links two on, and one on
// the edgeuses and edges of its first four uses. at(i) is the vertex at place
// i, live(i) whether it may be followed (it and its links are alive).
template <class At, class Live> void my_fetch_ahead(std::size_t pos, std::size_t n, At at, Live live)
{
    if (pos + 8 < n && live(pos + 8))
        __builtin_prefetch(at(pos + 8));
    if (pos + 4 < n && live(pos + 4))
        __builtin_prefetch(at(pos + 4)->GetList());
    if (pos + 2 < n && live(pos + 2)) {
        if (GkTopology const* use = at(pos + 2)->GetList()) {
            __builtin_prefetch(use->GetNext());
            __builtin_prefetch(use->GetLast());
            __builtin_prefetch(static_cast<GkVertexuse const*>(use)->GetUser());
        }
    }
    if (pos + 1 < n && live(pos + 1)) {
        GkTopology const* const first = at(pos + 1)->GetList();
        GkTopology const* use = first;
        for (int k = 0; use && k < 4; ++k) {
            GkVertexuse const* vu = static_cast<GkVertexuse const*>(use);
            if (vu->IsEdgeVertexuse()) {
                GkEdgeuse const* user = static_cast<GkEdgeuse const*>(vu->GetUser());
                __builtin_prefetch(user);
                if (user)
                    __builtin_prefetch(user->GetOwner());
            }
            use = use->GetNext();
            if (use == first)
                break;
        }
    }
}


// The vertex sweep of one pass. Vertices are taken in ascending order of
// their position along the diagonal (x + y + z) / sqrt(3), ties by their place
// in the B-rep's list. The partners of a vertex V are the unconsumed vertices
// after it in that order closer than T: a sweep that scans forward until the
// key difference exceeds T plus both tolerances finds exactly these, since a
// key difference never exceeds the distance. On axis-aligned sheets that slab
// holds whole anti-diagonals, so the partners are taken from a uniform hash of
// cell size T instead and put in key order.
//
// The points are read off the vertices once, in list order, and kept in sweep
// order with their keys: a search then reads one array instead of a vertex
// scattered through a large B-rep for every candidate. The pass edits only the vertices it has
// consumed (a vertex and its partners, or the ends of their common edge), and
// a consumed vertex is never searched or compared again, so every point a
// search reads is the vertex's own point still. A cell's members lie together
// in one array, in ascending position, each cell naming its run.
class VertexSweep {
public:
    // A vertex in sweep order: its key, its place in the list, its point.
    struct Entry {
        double key;
        std::size_t index;
        GkVector3d point;
    };

    // The entries in sweep order may be given, as a sweep of the same
    // vertices of the same B-rep made them.
    VertexSweep(GkTA<GkVertex*> const& vertices, std::vector<std::size_t> const& taking, double tolerance,
                std::vector<Entry> const* sorted = nullptr)
        : m_rVertices(vertices), m_dTolerance(tolerance)
    {
        if (sorted) {
            m_Entries = *sorted;
        } else {
            double const unit = 1.0 / std::sqrt(3.0);
            m_Entries.reserve(taking.size());
            for (std::size_t i : taking) {
                GkVector3d const p = vertices[(unsigned long)i]->GetPoint();
                m_Entries.push_back(Entry{(p.x + p.y + p.z) * unit, i, p});
            }
            std::sort(m_Entries.begin(), m_Entries.end(), [](Entry const& a, Entry const& b) {
                return a.key != b.key ? a.key < b.key : a.index < b.index;
            });
        }
        std::size_t const n = m_Entries.size();
        m_Consumed.assign(n, 0);
        if (!(tolerance > 0.0))
            return;
        m_bSearched = 1;
        // A few vertices are compared with each other directly: the cells
        // only spare comparisons, and would cost more to make than they spare.
        if (n <= my_direct_search)
            return;
        m_bCelled = 1;
        // The slab of keys that holds every vertex a search can take: a key
        // difference is never more than the distance, and the slack stands
        // far above the rounding of keys and distances of points of that size.
        double most = 0.0;
        int finite = 1;
        for (Entry const& entry : m_Entries) {
            double const size = std::fabs(entry.point.x) + std::fabs(entry.point.y) + std::fabs(entry.point.z);
            finite = finite && std::isfinite(size) && std::isfinite(entry.key);
            most = std::fmax(most, size);
        }
        m_dSlab = tolerance * (1.0 + 1e-9) + 1e-12 * (1.0 + 2.0 * most);
        m_ulSlabRoom = my_slab_room * n;
        m_bSlabbed = finite && std::isfinite(m_dSlab);
    }

    // The cells, made when a search first finds its slab too full.
    void MakeCells()
    {
        if (m_bCellsMade)
            return;
        m_bCellsMade = 1;
        std::size_t const n = m_Entries.size();
        // Each cell first counts its members, then hands out its run.
        std::vector<Run*> runOf(n);
        m_Cells.reserve(n);
        for (std::size_t pos = 0; pos < n; ++pos) {
            Run& run = m_Cells[CellOf(m_Entries[pos].point)];
            ++run.end;
            runOf[pos] = &run;
        }
        std::size_t first = 0;
        for (auto& cell : m_Cells) {
            std::size_t const count = cell.second.end;
            cell.second.begin = cell.second.end = first;
            first += count;
        }
        m_Members.resize(n);
        for (std::size_t pos = 0; pos < n; ++pos)
            m_Members[runOf[pos]->end++] = pos;
        // One bit per slot of a table with room for every cell many times
        // over: a search asks the map only for the neighbours whose bit is
        // set. A clear bit means no vertex lies in that cell.
        m_iOccupiedShift = 64;
        std::size_t slots = 1;
        while (slots < 32 * n) {
            slots <<= 1;
            --m_iOccupiedShift;
        }
        m_Occupied.assign(slots / 64, 0);
        for (auto const& cell : m_Cells) {
            std::size_t const slot = Slot(cell.first);
            m_Occupied[slot >> 6] |= uint64_t(1) << (slot & 63);
        }
    }

    std::size_t Size() const { return m_Entries.size(); }
    std::vector<Entry> const& Entries() const { return m_Entries; }
    GkVertex* At(std::size_t pos) const { return m_rVertices[(unsigned long)m_Entries[pos].index]; }

    // Key order takes the vertices from all over a large model, and each
    // merge walks the uses and edges of its two vertices: what the merges a
    // few positions on will read is asked for ahead, a link deeper at each
    // position nearer. Only vertices not yet consumed are followed: a glue
    // takes away consumed ones only, so these, their uses and their edges
    // are alive.
    void Ahead(std::size_t pos) const
    {
        my_fetch_ahead(
            pos, m_Entries.size(), [this](std::size_t i) { return At(i); },
            [this](std::size_t i) { return !m_Consumed[i]; });
    }
    int IsConsumed(std::size_t pos) const { return m_Consumed[pos]; }
    void Consume(std::size_t pos) { m_Consumed[pos] = 1; }

    // The positions after pos, unconsumed and closer than T, in key order;
    // each is consumed.
    // The later positions closer than a bound above the tolerance, position
    // by position (those of pos from start[pos] to start[pos + 1] in list):
    // the searches then read those alone.
    void UseNear(std::size_t const* start, std::size_t const* list)
    {
        m_pNearStart = start;
        m_pNearList = list;
    }

    void Partners(std::size_t pos, std::vector<std::size_t>& out)
    {
        out.clear();
        if (!m_bSearched)
            return;
        GkVector3d const p = m_Entries[pos].point;
        double const key = m_Entries[pos].key;
        if (m_pNearStart) {
            // Every vertex a search below takes is among them, and they come
            // in position order: the tests the searches make of each, on them
            // alone, take the same vertices in the same order. A slab and the
            // cells take the same ones.
            for (std::size_t k = m_pNearStart[pos]; k < m_pNearStart[pos + 1]; ++k) {
                std::size_t const other = m_pNearList[k];
                if (!m_bCelled) {
                    if (PastKeyGap(key, other))
                        break;
                    if (NearUnconsumed(other, p))
                        out.push_back(other);
                    continue;
                }
                if (NearInCells(other, p))
                    out.push_back(other);
            }
            Consume(out);
            return;
        }
        if (!m_bCelled) {
            for (std::size_t other = pos + 1; other < m_Entries.size(); ++other) {
                if (PastKeyGap(key, other))
                    break;
                if (NearUnconsumed(other, p))
                    out.push_back(other);
            }
            Consume(out);
            return;
        }
        // A slab of a few vertices is read in place: they are those the cells
        // round V would offer and more, so the members of those cells among
        // them are the same vertices, in the same key order. At the small
        // tolerances a sewing starts with, the slab mostly holds V alone.
        // Before the cells are made, a wider slab is read too, as long as the
        // slabs read past the few stay within what making the cells costs:
        // vertices on a line across the diagonal share a key, and a few
        // searches among them would otherwise make every cell of the sweep.
        if (m_bSlabbed) {
            std::size_t const room = m_bCellsMade ? my_slab_search : my_slab_search + m_ulSlabRoom;
            std::size_t const last = std::min(m_Entries.size(), pos + 1 + room);
            std::size_t end = pos + 1;
            while (end < last && !(m_Entries[end].key - key > m_dSlab))
                ++end;
            if (end < last || last == m_Entries.size()) {
                std::size_t const wide = end - (pos + 1);
                if (!m_bCellsMade && wide > my_slab_search)
                    m_ulSlabRoom -= wide - my_slab_search;
                for (std::size_t other = pos + 1; other < end; ++other) {
                    if (NearInCells(other, p))
                        out.push_back(other);
                }
                Consume(out);
                return;
            }
        }
        MakeCells();
        Cell const centre = CellOf(p);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    Cell const cell{centre.x + dx, centre.y + dy, centre.z + dz};
                    std::size_t const slot = Slot(cell);
                    if (!(m_Occupied[slot >> 6] >> (slot & 63) & 1))
                        continue;
                    auto found = m_Cells.find(cell);
                    if (found == m_Cells.end())
                        continue;
                    for (std::size_t i = found->second.begin; i < found->second.end; ++i) {
                        std::size_t const other = m_Members[i];
                        if (other > pos && NearUnconsumed(other, p))
                            out.push_back(other);
                    }
                }
        std::sort(out.begin(), out.end());
        Consume(out);
    }

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(Cell const& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        std::size_t operator()(Cell const& c) const
        {
            uint64_t h = (uint64_t)c.x * 0x9E3779B97F4A7C15ull;
            h ^= (uint64_t)c.y * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= (uint64_t)c.z * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return (std::size_t)h;
        }
    };
    // A cell's members: m_Members[begin, end).
    struct Run {
        std::size_t begin = 0, end = 0;
    };

    int64_t Index(double x) const
    {
        double const f = std::floor(x / m_dTolerance);
        double const bound = 4.0e18;
        return (int64_t)(f < -bound ? -bound : (f > bound ? bound : (f == f ? f : 0.0)));
    }
    Cell CellOf(GkVector3d const& p) const { return Cell{Index(p.x), Index(p.y), Index(p.z)}; }
    void Consume(std::vector<std::size_t> const& taken)
    {
        for (std::size_t other : taken)
            m_Consumed[other] = 1;
    }
    // Whether the vertex at other is still free and closer to p than T; and
    // that, in a cell round p's, as the cells' search takes it.
    bool NearUnconsumed(std::size_t other, GkVector3d const& p) const
    {
        return !m_Consumed[other] && (m_Entries[other].point - p).Length() < m_dTolerance;
    }
    bool NearInCells(std::size_t other, GkVector3d const& p) const
    {
        return NearUnconsumed(other, p) && Adjacent(CellOf(m_Entries[other].point), CellOf(p));
    }
    // Past a key difference of T (with room for the rounding of keys and
    // distances) the vertex at other, and every later one, is farther than T.
    bool PastKeyGap(double key, std::size_t other) const
    {
        double const gap = m_Entries[other].key - key;
        return gap > m_dTolerance * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(key) + std::fabs(m_Entries[other].key));
    }
    // Whether a cell is one of the 27 a search round the centre reads.
    static bool Adjacent(Cell const& cell, Cell const& centre)
    {
        auto const near = [](int64_t a, int64_t b) { return a == b || a == b - 1 || a == b + 1; };
        return near(cell.x, centre.x) && near(cell.y, centre.y) && near(cell.z, centre.z);
    }
    std::size_t Slot(Cell const& cell) const
    {
        return (std::size_t)(((uint64_t)CellHash()(cell) * 0x9E3779B97F4A7C15ull) >> m_iOccupiedShift);
    }

    static constexpr std::size_t my_direct_search = 48;
    static constexpr std::size_t my_slab_search = 32;
    // The reads past the few, per vertex, that stand for making the cells.
    static constexpr std::size_t my_slab_room = 16;

    GkTA<GkVertex*> const& m_rVertices;
    double m_dTolerance;
    int m_bSearched = 0;
    int m_bCelled = 0;    // searched by cells, past the few compared directly
    int m_bCellsMade = 0;
    int m_bSlabbed = 0;   // every key and point finite: the slab bound holds
    double m_dSlab = 0.0; // the widest key difference of a vertex a search takes
    std::size_t m_ulSlabRoom = 0; // the wide slab reads left before the cells are made
    std::vector<Entry> m_Entries; // by position
    std::vector<char> m_Consumed;
    std::vector<std::size_t> m_Members; // positions, cell by cell
    std::unordered_map<Cell, Run, CellHash> m_Cells;
    std::vector<uint64_t> m_Occupied; // a bit per slot, set where a cell is
    int m_iOccupiedShift = 64;
    std::size_t const* m_pNearStart = nullptr;
    std::size_t const* m_pNearList = nullptr;
};

// What an attempt of an escalation read of its B-rep before it changed
// anything, handed to the next attempt when it changed nothing at all: that
// one reads the same B-rep, and each reading is of the B-rep alone, not of
// the tolerance (the lists in list order, the open vertices and the sweep
// order of their points, which vertices have two open edges to one far end,
// the count of open edges). Made and kept by one escalation, for its B-rep.
struct RoundReadings {
    GkBrep const* brep = nullptr;
    int held = 0; // the last attempt changed nothing and reported nothing
    std::vector<GkVertex*> vertices;
    std::vector<GkEdge*> wires;
    std::vector<std::size_t> taking;
    std::vector<VertexSweep::Entry> entries;
    std::vector<char> openPair; // by place in the vertex list
    unsigned long openEdges = 0;
    // Above every tolerance of the escalation; for each sweep position the
    // later ones closer than it, found once for the attempts that read as
    // the last one did.
    double bound = 0.0;
    int nearFound = 0;
    std::vector<std::size_t> nearStart;
    std::vector<std::size_t> nearList;

    void FindNear()
    {
        nearFound = 1;
        std::size_t const n = entries.size();
        nearStart.assign(n + 1, 0);
        nearList.clear();
        for (std::size_t i = 0; i < n; ++i) {
            nearStart[i] = nearList.size();
            double const key = entries[i].key;
            // Past the key difference the direct search stops at, no later
            // vertex lies closer than the bound.
            for (std::size_t j = i + 1; j < n; ++j) {
                double const gap = entries[j].key - key;
                if (gap > bound * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(key) + std::fabs(entries[j].key)))
                    break;
                if ((entries[j].point - entries[i].point).Length() < bound)
                    nearList.push_back(j);
            }
        }
        nearStart[n] = nearList.size();
    }
};

thread_local RoundReadings* t_roundReadings = nullptr;

// ---- the split step of a small B-rep without its edge tree ----------------------------

// Fewer entries than a node of a GkTree holds before it is halved: such a
// tree is one list, newest entry first, whatever its top box, and a box
// search gives the entries whose boxes meet the box, in that order.
std::size_t const my_one_list_tree = 9;
// The most edges of a B-rep whose split step is taken without the tree.
unsigned long const my_few_edges = 32;

// What the split step would read of an edge's curve box, found without the
// box: the curve is a B-spline over its whole natural interval, boxed by its
// governing points (all of them) or, when it has a curve cache, by its span
// tree; both boxes lie within the box of all its control points (the spans'
// control points are convex combinations of them) and hold the curve's end
// points (to rounding, well inside the slack).
struct SplitCurve {
    GkEdge* edge = nullptr;
    GkExtent3d hull;       // the control points' box
    GkVector3d ends[2];    // the curve at its two ends
    double slack = 0.0;    // room for the rounding of spans and points
    int cached = 0;        // boxed by its span tree, which may still be uncut
};

// The box of an edge whose curve is not cached is its curve's own, read at
// once (its governing points: no cache is made or cut); a cached curve's is
// never read, and its control points' box stands in for the question whether
// the faces' boxes can be had (both are finite alike).
struct SplitBoxes {
    std::vector<SplitCurve> curves; // by the B-rep's edge order
    std::size_t next = 0;           // where the B-rep's box asks next
};

long my_split_edge_box(void* data, GkEdge const& edge, GkExtent3d& box)
{
    SplitBoxes& boxes = *static_cast<SplitBoxes*>(data);
    std::size_t const n = boxes.curves.size();
    for (std::size_t k = 0; k < n; ++k) {
        SplitCurve const& c = boxes.curves[(boxes.next + k) % n];
        if (c.edge == &edge) {
            boxes.next = (boxes.next + k + 1) % n;
            box = c.hull;
            return 1000;
        }
    }
    return 1001;
}

// Whether the curve's box, whichever it is, is apart from the box (1), meets
// it (0), or cannot be told without it (-1).
int my_split_apart(SplitCurve const& curve, GkExtent3d const& box)
{
    double const e = curve.slack;
    GkVector3d const lo = curve.hull.GetMin(), hi = curve.hull.GetMax();
    GkVector3d const qlo = box.GetMin(), qhi = box.GetMax();
    if (lo.x - e > qhi.x || lo.y - e > qhi.y || lo.z - e > qhi.z || hi.x + e < qlo.x || hi.y + e < qlo.y ||
        hi.z + e < qlo.z)
        return 1;
    for (GkVector3d const& p : curve.ends)
        if (p.x - e > qlo.x && p.x + e < qhi.x && p.y - e > qlo.y && p.y + e < qhi.y && p.z - e > qlo.z &&
            p.z + e < qhi.z)
            return 0;
    return -1;
}

// The split step of DoSewing (splitting open edges at open vertices) for a
// B-rep of a few edges, without the tree of the edge boxes: the same tests in
// the same order, where every search of the tree can be answered from boxes
// that hold the edge boxes or points they hold. The tree's boxes would cut
// the span trees of cached curves that nothing else of the step reads. done
// is 1 when the step is taken and splits nothing; 0 when it is left to the
// tree (nothing the tree's step does has been done, or what has been is read
// again the same: tests only of curves already cached, and the faces' boxes).
long my_split_step_without_tree(GkBrep* brep, GkTA<GkVertex*> const& all, unsigned long firstOpen,
                                std::function<bool(GkVertex*)> const& open, GkTA<GkEdge*> const* edges,
                                std::unordered_set<GkEdge*> const& allowed, double T, int& edited, int& done)
{
    done = 0;
    GkContext const& context = *brep->GetContext();
    GkTA<GkEdge*> allEdges(context);
    brep->GetEdges(allEdges);
    // The B-rep's box reads every edge; a larger B-rep is left to the tree.
    if (allEdges.GetSize() > my_few_edges)
        return 1000;
    std::vector<std::size_t> filed;
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i)
        if (!edges || allowed.count(allEdges[i]))
            filed.push_back(i);
    if (filed.size() > my_one_list_tree)
        return 1000;
    SplitBoxes boxes;
    boxes.curves.resize(allEdges.GetSize());
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i) {
        GkEdge* edge = allEdges[i];
        GkCurve const* curve = edge->GetCurve();
        if (!curve || typeid(*curve) != typeid(GkBSplineCurve))
            return 1000;
        GkBSplineCurve const& spline = static_cast<GkBSplineCurve const&>(*curve);
        qd_curve const* record = spline.GetQdNurbPointer();
        GkExtent1d const interval = edge->GetInterval();
        GkExtent1d const natural = spline.GetNaturalInterval();
        if (!record || spline.IsNurbBorrowed() || !record->polygon || !record->knotvector ||
            interval.GetMin() != natural.GetMin() || interval.GetMax() != natural.GetMax())
            return 1000;
        // A single span is boxed from its points alone only when its ends
        // are its end points; otherwise its box may evaluate the curve.
        if (record->polygon->last == record->degree) {
            double const k0 = record->knotvector->knots[0];
            double const k1 = record->knotvector->knots[record->knotvector->last];
            if (!(k0 < k1 && natural.ClampValue(interval.GetMin()) <= k0 &&
                  natural.ClampValue(interval.GetMax()) >= k1))
                return 1000;
        }
        SplitCurve& c = boxes.curves[i];
        c.edge = edge;
        if (!gkbrep_CurveHull(spline, interval, c.hull))
            return 1000;
        GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &spline);
        c.cached = held && held->IsKindOf(14100);
        if (c.cached && !interval.IsContainedBy(static_cast<GkCurveCache*>(held)->GetInterval()))
            return 1000;
        if (!c.cached) {
            // Read as the tree would read it: no cache to consult or cut.
            if (spline.CalculateBoundingBox(interval, &c.hull, nullptr) != 1000)
                return 1000;
        }
        double const scale = 1.0 + std::fmax(c.hull.GetMax().GetMaxDimension(), c.hull.GetMin().GetMaxDimension());
        if (!std::isfinite(scale))
            return 1000;
        c.slack = 1e-9 * scale;
        if (spline.EvaluatePoint(interval.GetMin(), c.ends[0]) != 1000 ||
            spline.EvaluatePoint(interval.GetMax(), c.ends[1]) != 1000)
            return 1000;
    }
    for (unsigned long v = 0; v < all.GetSize(); ++v) {
        GkVector3d const p = all[v]->GetPoint();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return 1000;
    }

    // The tests, as the tree's searches would give them: each open vertex's
    // list from the newest entry on.
    struct Test {
        GkVertex* vertex;
        GkEdge* edge;
    };
    std::vector<Test> tests;
    for (unsigned long v = firstOpen; v < all.GetSize(); ++v) {
        GkVertex* G = all[v];
        if (!open(G))
            continue;
        GkExtent3d box(G->GetPoint());
        box.ExpandAbsolute(T + G->GetTolerance());
        for (std::size_t k = filed.size(); k-- > 0;) {
            SplitCurve const& c = boxes.curves[filed[k]];
            if (!c.edge->IsLamina() || my_ends_open_edge_at(c.edge, G))
                continue;
            int const apart = my_split_apart(c, box);
            if (apart < 0)
                return 1000;
            if (apart)
                continue;
            // A test of an uncached curve would make its cache, and the tree
            // would then read another box of it.
            if (!c.cached)
                return 1000;
            tests.push_back(Test{G, c.edge});
        }
    }

    // The tree's box, but for the edges': whether the faces' boxes can be had.
    GkExtent3d bounds;
    // A refusal is the caller's to report, as it reports the tree's.
    long status = gkbrep_BoundingBox(*brep, 0, my_split_edge_box, &boxes, bounds);
    if (status != 1000)
        return status;
    for (Test const& test : tests) {
        GkVertex* newVertex = nullptr;
        GkEdge* newEdge = nullptr;
        int split = 0;
        status = my_test_and_split_edge(test.edge, test.vertex->GetPoint(),
                                        std::fmax(T, test.vertex->GetTolerance()), newVertex, newEdge, edited,
                                        &split);
        if (status != 1000)
            return status;
        if (split)
            return 1000;
    }
    done = 1;
    return 1000;
}

// The edge merge reads at each vertex of the list its uses, their edgeuses
// and edges: on a large model these lie far apart, and each hangs from the
// one before, so the vertices a few places on are fetched ahead, each link a
// place later than the one it hangs from. Every vertex of the list lives
// through the merge (a glue there takes only an edge and its uses), and each
// link is read afresh from its vertex.
void my_merge_ahead(GkTA<GkVertex*> const& all, unsigned long v)
{
    my_fetch_ahead(
        v, all.GetSize(), [&all](std::size_t i) { return all[(unsigned long)i]; }, [](std::size_t) { return true; });
}

// Whether two open edges at V end at the same far vertex: when only open
// edges are sewn, only such a pair is ever compared round V, so a vertex
// without one is passed over without listing its edges and their far ends.
// The uses are those GetEdges reads. Any link the listing would find missing,
// or an edge V does not end, answers yes: the full step then meets it and
// reports it as before.
int my_open_pair_at(GkVertex const* V)
{
    GkEdge const* open[8];
    GkVertex const* ends[8];
    int count = 0;
    int pair = 0;
    gktopo_EachChild<GkVertexuse>(V, [&](GkVertexuse* use) {
        if (!use->IsEdgeVertexuse())
            return false;
        GkEdgeuse const* eu = static_cast<GkEdgeuse const*>(use->GetUser());
        GkEdge const* edge = eu ? static_cast<GkEdge const*>(eu->GetOwner()) : nullptr;
        if (!edge)
            return false;
        // GetOtherVertex's reading of the two ends.
        GkEdgeuse const* primary = static_cast<GkEdgeuse const*>(edge->GetList());
        GkEdgeuse const* mate = primary ? primary->GetMate() : nullptr;
        GkVertexuse const* firstUse = primary ? primary->GetVertexusePointer() : nullptr;
        GkVertexuse const* secondUse = mate ? mate->GetVertexusePointer() : nullptr;
        GkVertex const* first = firstUse ? firstUse->GetVertex() : nullptr;
        GkVertex const* second = secondUse ? secondUse->GetVertex() : nullptr;
        if (!first || !second || (V != first && V != second) || count == 8) {
            pair = 1;
            return true;
        }
        if (!edge->IsLamina())
            return false;
        GkVertex const* far = V == first ? second : first;
        for (int k = 0; k < count; ++k)
            if (ends[k] == far && open[k] != edge) {
                pair = 1;
                return true;
            }
        open[count] = edge;
        ends[count] = far;
        ++count;
        return false;
    });
    return pair;
}

// The B-rep's edges that pass the test, in edge-list order, read off the
// list in place: GetWireEdges and GetLaminaEdges copy the whole list first
// and then read every edge again, so on a large B-rep each edge is fetched
// twice. The walk finds the same edges when the list holds together (its
// links close on the head after exactly the count it records); it answers 0
// otherwise, and the caller asks the B-rep's own query, with its reports.
// The count of the edges found is given; so is the list when one is asked.
// The links are counted as the edges are tested, so a list is walked once;
// an edge without uses, of which the tests report, has them tested after the
// count as before.
template <class Test>
int my_edges_in_place(GkBrep const* brep, Test test, GkTA<GkEdge*>* edges, unsigned long& count)
{
    count = 0;
    if (edges)
        edges->ReSet();
    GkOwningTopology const* list = brep->GetEdgeList();
    if (!list || !list->GetList())
        return 0;
    auto const take = [&](GkEdge* edge) {
        if (test(edge)) {
            ++count;
            if (edges)
                edges->Add(edge);
        }
    };
    int const walked = gktrav_EachListedUsed<GkEdge>(*list, take);
    if (walked == 1)
        return 1;
    count = 0;
    if (edges)
        edges->ReSet();
    if (!walked)
        return 0;
    gktrav_EachOfSound<GkEdge>(list, take);
    return 1;
}

void my_wire_edges(GkBrep const* brep, GkTA<GkEdge*>& wires)
{
    unsigned long count = 0;
    if (!my_edges_in_place(brep, [](GkEdge const* edge) { return edge->IsWire() != 0; }, &wires, count))
        brep->GetWireEdges(wires);
}

void my_lamina_edges(GkBrep const* brep, GkTA<GkEdge*>& lamina)
{
    unsigned long count = 0;
    if (!my_edges_in_place(brep, [](GkEdge const* edge) { return edge->IsLamina() != 0; }, &lamina, count))
        brep->GetLaminaEdges(lamina);
}

// my_lamina_edges, with the wire edges counted (as my_wire_count counts
// them) in the same walk when the list is read in place at once: true, with
// the count, then; false otherwise, with the open edges listed as
// my_lamina_edges lists them.
bool my_lamina_edges_and_wires(GkBrep const* brep, GkTA<GkEdge*>& lamina, unsigned long& wires)
{
    lamina.ReSet();
    wires = 0;
    GkOwningTopology const* list = brep->GetEdgeList();
    if (list && list->GetList()) {
        unsigned long count = 0;
        int const walked = gktrav_EachListedUsed<GkEdge>(*list, [&](GkEdge* edge) {
            if (edge->IsLamina())
                lamina.Add(edge);
            if (edge->IsWire())
                ++count;
        });
        if (walked == 1) {
            wires = count;
            return true;
        }
    }
    my_lamina_edges(brep, lamina);
    return false;
}

unsigned long my_wire_count(GkBrep const* brep)
{
    unsigned long count = 0;
    if (my_edges_in_place(brep, [](GkEdge const* edge) { return edge->IsWire() != 0; }, nullptr, count))
        return count;
    GkTA<GkEdge*> wires(*brep->GetContext());
    brep->GetWireEdges(wires);
    return wires.GetSize();
}

// The number of regions; onlyOutside says whether the one region there is
// is the outside.
unsigned long my_region_count(GkBrep const* brep, int* onlyOutside = nullptr)
{
    // Asked before and after every glue of a pair: the list is counted in
    // place. A list that runs past its recorded size is left to GetRegions,
    // which reports it.
    unsigned long count = 0;
    GkTopology* const head = brep->GetList();
    if (head) {
        unsigned long const size = brep->GetSize();
        GkTopology const* e = head;
        do {
            ++count;
            e = e->GetNext();
        } while (count <= size && e && e != head);
    }
    if (count <= brep->GetSize()) {
        if (onlyOutside)
            *onlyOutside = count == 1 && static_cast<GkRegion*>(head) == brep->GetInfiniteRegion();
        return count;
    }
    GkRegion* buffer[8];
    GkTA<GkRegion*> regions(8, buffer, 0);
    brep->GetRegions(regions);
    if (onlyOutside)
        *onlyOutside = regions.GetSize() == 1 && regions[0] == brep->GetInfiniteRegion();
    return regions.GetSize();
}

// The tolerances of every face, edge and vertex, in the B-rep's order.
void my_tolerances(GkBrep const* brep, std::vector<double>& tolerances)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    GkTA<GkVertex*> vertices(context);
    brep->GetVertices(vertices);
    tolerances.clear();
    tolerances.reserve(faces.GetSize() + edges.GetSize() + vertices.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        tolerances.push_back(faces[i]->GetTolerance());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        tolerances.push_back(edges[i]->GetTolerance());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        tolerances.push_back(vertices[i]->GetTolerance());
}

unsigned long my_shell_count(GkBrep const* brep)
{
    GkTA<GkShell*> shells(*brep->GetContext());
    brep->GetShells(shells);
    return shells.GetSize();
}

// Every face has its two sides in different shells: the faces are one closed
// sheet seen from both sides, with nothing else in the model. wiresKnown is
// the count of wire edges when the caller took it of the B-rep as it is.
int my_is_one_closed_sheet(GkBrep const* brep, unsigned long const* wiresKnown = nullptr)
{
    GkContext const& context = *brep->GetContext();
    unsigned long const wires = wiresKnown ? *wiresKnown : my_wire_count(brep);
    // The shell vertices are counted off the list in place, as the wires
    // are; the listing asks the same test of the same vertices.
    unsigned long loose = 0;
    GkOwningTopology const* const vertexList = brep->GetVertexList();
    int const walked = !vertexList ? 1 : gktrav_EachListedUsed<GkVertex>(*vertexList, [&](GkVertex* vertex) {
        if (vertex->IsShellVertex())
            ++loose;
    });
    if (walked != 1) {
        GkTA<GkVertex*> listed(context);
        brep->GetShellVertices(listed);
        loose = listed.GetSize();
    }
    if (wires || loose)
        return 0;
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    if (!faces.GetSize())
        return 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse const* up = faces[i]->GetUpwardFaceuse();
        GkFaceuse const* down = up ? up->GetOtherFaceuse() : nullptr;
        if (!down || !up->GetShell() || !down->GetShell() || up->GetShell() == down->GetShell())
            return 0;
    }
    return 1;
}

} // namespace

long GkSew::DoSewing(GkBrep* brep, GkTA<GkVertex*> const* vertices, GkTA<GkEdge*> const* edges,
                     unsigned long& sewnEdges, unsigned long& openEdges, double& vertexGap, double& edgeGap)
{
    // The readings an escalation hands on serve this call alone: a sewing
    // started from within it reads for itself.
    RoundReadings* const readings = t_roundReadings;
    t_roundReadings = nullptr;
    struct HandBack {
        RoundReadings* readings;
        ~HandBack() { t_roundReadings = readings; }
    } handBack{readings};
    sewnEdges = 0;
    openEdges = 0;
    vertexGap = 0.0;
    edgeGap = 0.0;
    int const settledGiven = m_bRegionsSettled;
    m_bRegionsSettled = 0;
    if (!brep || !brep->GetContext())
        GKSEW_FAIL(1007);
    double const T = m_dTolerance;
    if (!(T >= 0.0) || !std::isfinite(T))
        GKSEW_FAIL(1007);
    for (unsigned long i = 0; vertices && i < vertices->GetSize(); ++i)
        if (!(*vertices)[i])
            GKSEW_FAIL(1007);
    for (unsigned long i = 0; edges && i < edges->GetSize(); ++i)
        if (!(*edges)[i])
            GKSEW_FAIL(1007);
    GkContext const& context = *brep->GetContext();

    // Set-up: mark 2 names the listed edges.
    context.NewMark2();
    std::unordered_set<GkVertex*> listedVertices;
    for (unsigned long i = 0; vertices && i < vertices->GetSize(); ++i) {
        (*vertices)[i]->Mark2();
        listedVertices.insert((*vertices)[i]);
    }
    std::unordered_set<GkEdge*> allowed;
    for (unsigned long i = 0; edges && i < edges->GetSize(); ++i) {
        (*edges)[i]->Mark2();
        allowed.insert((*edges)[i]);
    }
    GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
    brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // An attempt of one pass over open edges alone reads as the last one did
    // until it changes something; it hands its readings on when it changes
    // nothing.
    RoundReadings* const kept = readings && readings->brep == brep && !vertices && !edges && m_bLaminaOnly &&
                                        !m_bSqueezeShortEdges && !m_bSplitEdgesAtVertices
                                    ? readings
                                    : nullptr;
    int const reuse = kept && kept->held;
    if (kept)
        kept->held = 0;
    unsigned long const reportsBefore = gkos_ReportCount();
    int regionsFound = 0;
    GkTA<GkFace*> touched(context);
    TouchedFaces touchedSeen;
    double shortest = 1e20;
    // Whether anything of the B-rep was handed to an edit.
    int edited = 0;

    if (m_bSqueezeShortEdges) {
        GkTA<GkEdge*> all(context);
        brep->GetEdges(all);
        for (unsigned long i = 0; i < all.GetSize(); ++i) {
            GkEdge* edge = all[i];
            if ((edges && !edge->IsMarked2()) || (m_bLaminaOnly && !edge->IsLamina()))
                continue;
            double const length = my_length(edge, 5);
            if (T > length && !edge->IsClosed()) {
                my_add_faces(edge, touched, touchedSeen);
                GkVertex* keep = edge->GetVertex();
                GkVertex* other = keep ? edge->GetOtherVertex(keep) : nullptr;
                if (!vertices || (listedVertices.count(keep) && listedVertices.count(other))) {
                    edited = 1;
                    GKSEW_CHECK(brep->SqueezeEdge(edge, keep));
                }
            } else {
                shortest = std::fmin(shortest, length);
            }
        }
    }

    int closedByRay = 0;
    // The open edges, once the passes have ended; taken early by the split
    // step when nothing has changed between its finding and the end.
    GkTA<GkEdge*> lamina(context);
    int laminaTaken = 0;
    // The wire edges, counted in the walk that found the open edges when
    // nothing has changed since.
    unsigned long wiresAtEnd = 0;
    bool wiresKnown = false;
    GkRegion const* closedOutside = nullptr;
    std::vector<std::size_t> partners;
    for (int pass = 0; pass < 10; ++pass) {
        GkTA<GkEdge*> wires(context);
        GkTA<GkVertex*> all(context);
        std::vector<std::size_t> taking;
        if (reuse) {
            for (GkEdge* wire : kept->wires)
                wires.Add(wire);
            for (GkVertex* vertex : kept->vertices)
                all.Add(vertex);
        } else {
            my_wire_edges(brep, wires);
            brep->GetVertices(all);
            taking.reserve(all.GetSize());
            for (unsigned long i = 0; i < all.GetSize(); ++i)
                if (!m_bLaminaOnly || all[i]->IsLaminaVertex())
                    taking.push_back(i);
        }

        // Vertex merging.
        VertexSweep sweep(all, reuse ? kept->taking : taking, T, reuse ? &kept->entries : nullptr);
        if (reuse && T < kept->bound) {
            if (!kept->nearFound)
                kept->FindNear();
            sweep.UseNear(kept->nearStart.data(), kept->nearList.data());
        }
        if (kept && !reuse) {
            kept->nearFound = 0;
            kept->wires.assign(wires.GetDataArray(), wires.GetDataArray() + wires.GetSize());
            kept->vertices.assign(all.GetDataArray(), all.GetDataArray() + all.GetSize());
            kept->taking = taking;
            kept->entries = sweep.Entries();
            kept->openPair.assign(all.GetSize(), 0);
        }
        for (std::size_t pos = 0; pos < sweep.Size(); ++pos) {
            if (sweep.IsConsumed(pos))
                continue;
            sweep.Consume(pos);
            sweep.Partners(pos, partners);
            // Most vertices have no partner left: their list entries are not read.
            if (partners.empty())
                continue;
            // Merges come in runs (a pass that finds none reads no vertex).
            sweep.Ahead(pos);
            GkVertex* V = sweep.At(pos);
            for (std::size_t other : partners)
                vertexGap = std::fmax(vertexGap, (sweep.At(other)->GetPoint() - V->GetPoint()).Length());
            for (std::size_t other : partners) {
                GkVertex* W = sweep.At(other);
                if (vertices && !listedVertices.count(W))
                    continue;
                if (m_bLaminaOnly && !(V->IsLaminaVertex() && W->IsLaminaVertex()))
                    continue;
                double const d = (V->GetPoint() - W->GetPoint()).Length();
                if (d > shortest || d > T)
                    continue;
                double distance = 0.0;
                int keepFirst = 1;
                GKSEW_CHECK(m_rCallBack.SelectTopologyToKeep(V, W, d, distance, keepFirst));
                if (distance > T + V->GetTolerance() + W->GetTolerance())
                    continue;
                // Only an edge shorter than twice the vertices' distance
                // decides below. Vertices at one point have none (a length is
                // never below zero, and one that is not a number compares
                // false), and the edges joining them are not looked up.
                GkTA<GkEdge*> common(context);
                if (d > 0.0)
                    V->GetCommonEdges(W, common);
                int glue = 1;
                GkEdge* shortEdge = nullptr;
                for (unsigned long k = 0; k < common.GetSize(); ++k) {
                    GkEdge* c = common[k];
                    if (!(2.0 * d > my_length(c, 10)))
                        continue;
                    if (shortEdge) {
                        shortEdge = nullptr;
                        glue = 0;
                        break;
                    }
                    if (c->IsLamina() || c->IsWire())
                        shortEdge = c;
                    glue = 0;
                }
                if (shortEdge && !m_bSqueezeShortEdges)
                    continue;
                GkVertex* keep = keepFirst ? V : W;
                GkVertex* gone = keepFirst ? W : V;
                if (shortEdge) {
                    edited = 1;
                    GKSEW_CHECK(brep->SqueezeEdge(shortEdge, keep));
                    my_remove(wires, shortEdge);
                } else if (glue) {
                    edited = 1;
                    long const status = brep->GlueVertices(keep, gone, &wires);
                    if (status != 1000)
                        GKSEW_REPORT(status);
                }
                if (!keepFirst)
                    V = W;
            }
        }

        // Edge merging around each vertex.
        if (!reuse || edited) {
            all.ReSet();
            brep->GetVertices(all);
        }
        // A pass that reads its open pairs as the last one did reads no
        // vertex that has none: nothing is fetched for it.
        bool const fetchAhead = !(reuse && !edited);
        for (unsigned long v = 0; v < all.GetSize(); ++v) {
            if (fetchAhead)
                my_merge_ahead(all, v);
            GkVertex* V = all[v];
            if (m_bLaminaOnly) {
                int const pair = reuse && !edited ? kept->openPair[v] : my_open_pair_at(V);
                if (kept && !reuse && v < kept->openPair.size())
                    kept->openPair[v] = (char)pair;
                if (!pair)
                    continue;
            }
            int again = 1;
            while (again) {
                again = 0;
                GkEdge* around[32];
                GkTA<GkEdge*> E(32, around, 0);
                V->GetEdges(E);
                // Each slot's far end, asked once instead of once per pair: a
                // slot only ever takes the survivor of a glue of its edge with
                // another of the same far end.
                GkVertex* farBuffer[32];
                GkTA<GkVertex*> far(32, farBuffer, 0);
                for (unsigned long k = 0; k < E.GetSize(); ++k)
                    far.Add(E[k] ? E[k]->GetOtherVertex(V) : nullptr);
                for (unsigned long i = 0; i < E.GetSize() && !again; ++i) {
                    if (!E[i] || (m_bLaminaOnly && !E[i]->IsLamina()))
                        continue;
                    for (unsigned long j = i + 1; j < E.GetSize() && !again; ++j) {
                        GkEdge* l = E[j];
                        if (!l || (m_bLaminaOnly && !l->IsLamina()))
                            continue;
                        GkEdge* h = E[i];
                        if (m_bLaminaOnly && !h->IsLamina())
                            break;
                        if (far[i] != far[j])
                            continue;
                        if (edges && (!allowed.count(h) || !allowed.count(l)))
                            continue;
                        GkCurve const* hc = h->GetCurve();
                        GkCurve const* lc = l->GetCurve();
                        if (!hc || !lc)
                            continue;
                        GkExtent1d const hi = h->GetInterval();
                        GkExtent1d const li = l->GetInterval();
                        double const hm = hi.Evaluate(0.5);
                        GkVector3d mid;
                        GKSEW_CHECK(hc->EvaluatePoint(hm, mid));
                        // The midpoint of one copy lies on the other at its own
                        // parameter: no search is needed to find it there.
                        int found = 0;
                        double foot = hm;
                        double footDistance = 0.0;
                        // So does the midpoint of a line's twin with unit weights.
                        int const sameSpline =
                            gk_SameSplineRecord(hc, hi, lc, li) || gk_UnitWeightLineTwins(hc, hi, lc, li);
                        if (sameSpline)
                            found = 1;
                        // The midpoint of one of two like lines lies on the
                        // other to rounding: well inside any tolerance above
                        // it, the search would find it, and only the (constant)
                        // derivative is read at the foot.
                        else if (T > 1e-9 * (1.0 + mid.GetMaxDimension()) && gk_SameLine(hc, hi, lc, li))
                            found = 1;
                        else if (!my_beyond_reach(lc, mid, T))
                            GKSEW_CHECK(lc->DropPoint(li, mid, nullptr, T, nullptr, found, foot, footDistance));
                        if (!found)
                            continue;
                        GkVector3d hd[2];
                        GkVector3d ld[2];
                        GKSEW_CHECK(hc->Evaluate(hm, 1, 0, hd));
                        GKSEW_CHECK(lc->Evaluate(foot, 1, 0, ld));
                        GkOrTy orientation = 1;
                        double from = li.GetMin();
                        double to = li.GetMax();
                        if (hd[1].Dot(ld[1]) < 0.0) {
                            orientation = 2;
                            std::swap(from, to);
                        }
                        double d = 0.0;
                        // Two copies of one spline run the same way are apart
                        // nowhere: each sample lies on the other copy at its
                        // own parameter, where the searches start and stay.
                        // So are two copies of one line.
                        int const apartNowhere =
                            (sameSpline || gk_SameLineRecord(hc, hi, lc, li)) && orientation == 1;
                        if (!apartNowhere)
                            GKSEW_CHECK(hc->CurveMaxDistanceBetween(hi, *lc, from, to, 10, nullptr, d));
                        if (d > T)
                            continue;
                        // Two single spans of degree 1 are compared at their
                        // two ends whatever the sample count: the full check
                        // would only repeat the quick one.
                        if (!apartNowhere && !m_bQuickDistanceCheck && !my_compared_at_ends(hc, lc)) {
                            GKSEW_CHECK(hc->CurveMaxDistanceBetween(hi, *lc, from, to, 0, nullptr, d));
                            if (d > T)
                                continue;
                        }
                        edgeGap = std::fmax(edgeGap, d);
                        double distance = 0.0;
                        int keepFirst = 1;
                        GKSEW_CHECK(m_rCallBack.SelectTopologyToKeep(h, l, d, distance, keepFirst));
                        if (distance > 2.0 * T)
                            continue;
                        my_add_faces(l, touched, touchedSeen);
                        my_add_faces(h, touched, touchedSeen);
                        GkEdge* survivor = keepFirst ? h : l;
                        GkEdge* absorbed = keepFirst ? l : h;
                        E[i] = survivor;
                        E[j] = nullptr;
                        int onlyOutside = 0;
                        unsigned long const regionsBefore =
                            m_bMaintainRegions ? my_region_count(brep, &onlyOutside) : 0;
                        edited = 1;
                        long const status =
                            brep->GlueEdgesGeneral(survivor, orientation, d, m_bMaintainRegions, absorbed);
                        if (m_bMaintainRegions) {
                            unsigned long const regionsAfter = my_region_count(brep);
                            if (regionsAfter != regionsBefore) {
                                closedByRay = status == 1000 && onlyOutside && regionsAfter == 2 &&
                                              my_shell_count(brep) == 2;
                                closedOutside = closedByRay ? brep->GetInfiniteRegion() : nullptr;
                            }
                        }
                        if (status != 1000) {
                            GKSEW_REPORT(1001);
                            if (!m_bIgnoreGlueFailures)
                                return 1001;
                            survivor = h;
                            // A failed glue may have left its edges changed:
                            // the far ends are asked again.
                            for (unsigned long k = 0; k < E.GetSize(); ++k)
                                far[k] = E[k] ? E[k]->GetOtherVertex(V) : nullptr;
                        }
                        if (edges)
                            allowed.insert(survivor);
                        ++sewnEdges;
                        if (status == 1000)
                            again = 1;
                    }
                }
            }
        }

        // Splitting open edges at open vertices.
        if (!m_bSplitEdgesAtVertices)
            break;
        // An open vertex is one with an open edge, and every edge at a vertex
        // is listed: without an open edge in the list no vertex is open, and
        // the vertices (each with all its edges) need not be read.
        wiresKnown = my_lamina_edges_and_wires(brep, lamina, wiresAtEnd);
        if (!lamina.GetSize()) {
            laminaTaken = 1;
            break;
        }
        all.ReSet();
        brep->GetVertices(all);
        auto const open = [&](GkVertex* G) {
            return (!vertices || listedVertices.count(G)) && G->IsLaminaVertex();
        };
        // Without an open vertex there is nothing to split: the tree of the
        // edge boxes is not built for nothing (the usual end of a sewing that
        // closed every seam).
        unsigned long firstOpen = 0;
        while (firstOpen < all.GetSize() && !open(all[firstOpen]))
            ++firstOpen;
        if (firstOpen == all.GetSize()) {
            laminaTaken = 1;
            break;
        }
        wiresKnown = false;
        int splitNone = 0;
        GKSEW_CHECK(
            my_split_step_without_tree(brep, all, firstOpen, open, edges, allowed, T, edited, splitNone));
        if (splitNone)
            break;
        GkTA<GkEdge*> allEdges(context);
        brep->GetEdges(allEdges);
        GkExtent3d bounds;
        GKSEW_CHECK(brep->CalculateBoundingBox(bounds, 0));
        unsigned long const block = my_tree_block(allEdges.GetSize());
        GkTree* tree = new (context) GkTree(bounds, block, block / 10);
        GkObjDelete treeGuard(tree);
        for (unsigned long i = 0; i < allEdges.GetSize(); ++i)
            if (!edges || allowed.count(allEdges[i]))
                GKSEW_CHECK(my_add_edge_box(tree, allEdges[i]));
        unsigned long created = 0;
        GkTA<GkObject*> near(context);
        for (unsigned long v = firstOpen; v < all.GetSize(); ++v) {
            GkVertex* G = all[v];
            if (!open(G))
                continue;
            GkVector3d const point = G->GetPoint();
            GkExtent3d box(point);
            box.ExpandAbsolute(T + G->GetTolerance());
            near.ReSet();
            GKSEW_CHECK(tree->GetObjectsInBox(box, near));
            for (unsigned long k = 0; k < near.GetSize(); ++k) {
                GkEdge* edge = (GkEdge*)near[k];
                if (!edge->IsLamina())
                    continue;
                // An open edge that ends at G lies within G's tolerance of G at
                // that end, so the nearest foot is never farther from G than
                // tol(G) and the split test can only answer "at an end": the
                // projection is spared. (Every piece's own vertices meet its own
                // edges here, so this was most of the split tests.)
                if (my_ends_open_edge_at(edge, G))
                    continue;
                GkVertex* newVertex = nullptr;
                GkEdge* newEdge = nullptr;
                GKSEW_CHECK(my_test_and_split_edge(edge, point, std::fmax(T, G->GetTolerance()), newVertex, newEdge,
                                                   edited));
                if (newVertex) {
                    GKSEW_CHECK(newVertex->SetTolerance(std::fmax(G->GetTolerance(), newVertex->GetTolerance()), 1));
                    ++created;
                }
                if (newEdge) {
                    if (edges)
                        allowed.insert(newEdge);
                    GKSEW_CHECK(my_add_edge_box(tree, newEdge));
                }
            }
        }
        if (!created)
            break;
    }

    if (reuse && !edited) {
        openEdges = kept->openEdges;
    } else {
        if (!laminaTaken)
            wiresKnown = my_lamina_edges_and_wires(brep, lamina, wiresAtEnd);
        openEdges = lamina.GetSize();
        if (kept)
            kept->openEdges = openEdges;
    }
    int const foundBefore = settledGiven && !edited;
    if (m_bMaintainRegions) {
        GkTA<GkRegion*> regions(context);
        brep->GetRegions(regions);
        // A glue of this sewing that closed the only shell off the outside
        // has just fired a ray at that shell; when that shell and its other
        // side still make up the whole model, a ray at the whole model asks
        // the same question of the same faces.
        int const decided = closedByRay && !openEdges && regions.GetSize() == 2 &&
                            brep->GetInfiniteRegion() == closedOutside && my_shell_count(brep) == 2 &&
                            my_is_one_closed_sheet(brep, wiresKnown ? &wiresAtEnd : nullptr);
        if (regions.GetSize() > 1 && !decided && !foundBefore) {
            // The finding may widen tolerances of the elements it meets; one
            // that widened none has only read the B-rep and would answer the
            // same of it again.
            std::vector<double> before;
            my_tolerances(brep, before);
            GkTemporaryChangeValue<int> notEditing(brep->EditInProgressFlag(), 0);
            regionsFound = 1;
            brep->FindAndSetInfiniteRegion(nullptr);
            std::vector<double> after;
            my_tolerances(brep, after);
            m_bRegionsSettled = before == after;
        } else if (regions.GetSize() > 1 && !decided) {
            m_bRegionsSettled = 1;
        }
    }
    // The faces' trims are remade below, after the finding.
    if (touched.GetSize())
        m_bRegionsSettled = 0;
    for (unsigned long i = 0; i < touched.GetSize(); ++i) {
        GkFace* face = touched[i];
        double statistics[6];
        // The natural-trim test takes the boundary through the same trim
        // curve pass; when this one left every joint closed, that pass would
        // only measure the same curves again.
        int settled = 0;
        gkface_CreateTrimCurves(face, nullptr, 1, nullptr, nullptr, statistics[0], statistics[1], statistics[2],
                                statistics[3], statistics[4], statistics[5], nullptr, &settled);
        GkExtent2d domain = face->GetUVDomain();
        int natural = 0;
        gkface_FindIfNaturallyTrimmed(face, settled, domain, natural);
        face->SetIsNaturallyTrimmed(natural ? 1 : 0);
        if (natural)
            face->SetUVDomain(domain);
    }
    if (m_bValidate)
        GKSEW_CHECK(brep->ValidatePointers());
    // The finding of the outside may have moved more than tolerances.
    if (kept)
        kept->held = !edited && !touched.GetSize() && !regionsFound && gkos_ReportCount() == reportsBefore;
    return 1000;
}

// ---- sewing into shells and solids ------------------------------------------------

namespace {

long my_brep_size(GkBrep* brep, int vertexAndEdgeOnly, double& size)
{
    GkExtent3d box;
    long const status = brep->CalculateBoundingBox(box, vertexAndEdgeOnly);
    size = status == 1000 ? box.GetSize().Length() : 0.0;
    return status;
}

struct Escalation {
    int maintainRegions;
    int ignoreGlueFailures;
    int quickDistanceCheck;
    int splitEdgesAtVertices;
    int laminaOnly;
};

// Sews with T, 2T, 4T, ... while bound > T and the last attempt left open
// edges; returns the open edges of the last attempt.
long my_escalate(GkBrep* brep, double T, double bound, Escalation const& how, unsigned long& sewnEdges,
                 double& vertexGap, double& edgeGap, unsigned long& openEdges)
{
    openEdges = 0;
    // An attempt that glues nothing leaves the B-rep as the last one did,
    // outside region and all.
    int settled = 0;
    RoundReadings readings;
    readings.brep = brep;
    readings.bound = bound;
    struct Scope {
        RoundReadings* outer;
        ~Scope() { t_roundReadings = outer; }
    } scope{t_roundReadings};
    while (bound > T) {
        t_roundReadings = &readings;
        GkSewCallBack callBack;
        GkSew sew(callBack, T, how.maintainRegions, 0);
        sew.m_bRegionsSettled = settled;
        sew.m_bIgnoreGlueFailures = how.ignoreGlueFailures;
        sew.m_bQuickDistanceCheck = how.quickDistanceCheck;
        sew.m_bSplitEdgesAtVertices = how.splitEdgesAtVertices;
        sew.m_bLaminaOnly = how.laminaOnly;
        unsigned long sewn = 0;
        double vGap = 0.0;
        double eGap = 0.0;
        long const status = sew.DoSewing(brep, nullptr, nullptr, sewn, openEdges, vGap, eGap);
        settled = sew.m_bRegionsSettled;
        sewnEdges += sewn;
        vertexGap = std::fmax(vertexGap, vGap);
        edgeGap = std::fmax(edgeGap, eGap);
        if (status != 1000)
            GKSEW_FAIL(status);
        if (!openEdges)
            break;
        T *= 2.0;
    }
    return 1000;
}

} // namespace

long GkSew::SewIntoShell(GkBrep* brep, int strict, double sizeFraction, unsigned long& sewnEdges, double& vertexGap,
                         double& edgeGap)
{
    sewnEdges = 0;
    vertexGap = 0.0;
    edgeGap = 0.0;
    if (!brep)
        GKSEW_FAIL(1006);
    double size = 0.0;
    GKSEW_CHECK(my_brep_size(brep, 0, size));
    Escalation const how = {0, strict ? 0 : 1, 0, 1, 0};
    unsigned long openEdges = 0;
    return my_escalate(brep, brep->GetTolerance() / 2.0, size * sizeFraction, how, sewnEdges, vertexGap, edgeGap,
                       openEdges);
}

long GkSew::SewIntoSolid(GkBrep* brep, int& closed, unsigned long& sewnEdges, double& vertexGap, double& edgeGap)
{
    closed = 0;
    sewnEdges = 0;
    vertexGap = 0.0;
    edgeGap = 0.0;
    if (!brep)
        GKSEW_FAIL(1006);
    double size = 0.0;
    GKSEW_CHECK(my_brep_size(brep, 0, size));
    Escalation const how = {1, 0, 1, 0, 1};
    unsigned long openEdges = 0;
    GKSEW_CHECK(my_escalate(brep, brep->GetTolerance() / 10.0, size / 200.0, how, sewnEdges, vertexGap, edgeGap,
                            openEdges));
    if (!openEdges) {
        GkTA<GkRegion*> regions(*brep->GetContext());
        brep->GetRegions(regions);
        closed = regions.GetSize() > 1 ? 1 : 0;
    }
    return 1000;
}

long GkSew::EdgeLengthSewing(GkBrep* brep, unsigned long steps, unsigned long& firstCount, unsigned long& openEdges)
{
    firstCount = 0;
    openEdges = 0;
    if (!brep)
        GKSEW_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    double const base = m_dTolerance;
    double size = 0.0;
    my_brep_size(brep, 1, size);
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    firstCount = lamina.GetSize();
    std::vector<double> lengths;
    for (unsigned long i = 1; i <= steps; ++i) {
        double const fraction = (double)(steps - i) / (double)steps;
        lamina.ReSet();
        brep->GetLaminaEdges(lamina);
        unsigned long const count = lamina.GetSize();
        if (!count)
            break;
        std::vector<std::pair<double, unsigned long>> order;
        order.reserve(count);
        for (unsigned long k = 0; k < count; ++k) {
            lamina[k]->SetUserIndex1(lengths.size());
            lengths.push_back(my_length(lamina[k], 6));
            order.push_back({lengths.back(), k});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](std::pair<double, unsigned long> const& a, std::pair<double, unsigned long> const& b) {
                             return a.first < b.first;
                         });
        // The number left out shrinks with the steps from the count before the first.
        unsigned long const leaveOut = (unsigned long)(fraction * (double)firstCount);
        unsigned long const selected = leaveOut < count ? count - leaveOut : count;
        GkTA<GkVertex*> selectedVertices(context);
        GkTA<GkEdge*> selectedEdges(context);
        for (unsigned long k = 0; k < selected; ++k) {
            GkEdge* edge = lamina[order[k].second];
            selectedEdges.Add(edge);
            GkVertex* start = edge->GetStartVertex();
            selectedVertices.Add(start);
            if (!edge->IsClosed())
                selectedVertices.Add(edge->GetOtherVertex(start));
        }
        m_dTolerance = size > 0.0 ? order[selected - 1].first * base / size : 0.0;
        unsigned long sewn = 0;
        double vGap = 0.0;
        double eGap = 0.0;
        DoSewing(brep, &selectedVertices, &selectedEdges, sewn, openEdges, vGap, eGap);
    }
    return 1000;
}

// ---- face adjacency, orientation and duplicate faces ------------------------------

namespace {

double const kDegrees = 180.0 / 3.14159265358979323846;
// Fraction of an edge's interval where manifold neighbours are compared:
// off the middle, so that symmetric faces do not meet at a special point.
double const kManifoldFraction = 0.45678;
// 20 degrees: binormals closer than this mean the faces fold onto each other.
double const kFoldAngle = 0.3490658503988659;
unsigned long const kTopologyExcluded = 0x4000;

GkFace* my_face_of(GkEdgeuse const* edgeuse)
{
    GkFaceuse* faceuse = edgeuse ? edgeuse->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

int my_in(GkMapPtrToPtr const& map, void const* key)
{
    void* value = nullptr;
    return map.Lookup(key, value) && value;
}

int my_listed(GkTA<GkFace*> const& faces, GkFace* face)
{
    unsigned long at = 0;
    return faces.FindElement(face, at);
}

// The binormal of the edgeuse at t of its edge and, on request, the face normal there.
long my_frame(GkEdgeuse const* edgeuse, double t, GkVector3d& binormal, GkVector3d* normal)
{
    GkVector3d point;
    GkVector2d uv;
    long status = edgeuse->EvaluateBinormal(t, 0, point, binormal, nullptr, nullptr, &uv);
    if (status != 1000 || !normal)
        return status;
    GkFace* face = my_face_of(edgeuse);
    GkSurface const* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        return 1006;
    return surface->EvaluateNormal(uv, 1, 1, *normal);
}

long my_angle(GkVector3d const& a, GkVector3d const& b, double& radians) { return a.AngleBetween(b, radians); }

// An edge tree over the B-rep's box holding the edges the filter accepts.
template <class Accept>
long my_edge_tree(GkBrep* brep, int vertexAndEdgeOnly, double expand, Accept accept, GkTree*& tree)
{
    tree = nullptr;
    GkContext const& context = *brep->GetContext();
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    GkExtent3d bounds;
    long status = brep->CalculateBoundingBox(bounds, vertexAndEdgeOnly);
    if (status != 1000)
        return status;
    bounds.ExpandAbsolute(expand);
    unsigned long const block = my_tree_block(edges.GetSize());
    GkTree* made = new (context) GkTree(bounds, block, block / 10);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!accept(edges[i]))
            continue;
        status = my_add_edge_box(made, edges[i]);
        if (status != 1000) {
            delete made;
            return status;
        }
    }
    tree = made;
    return 1000;
}

// The face across a manifold edge from the edgeuse, with the radial edgeuse
// that leads to it, when the face is not marked and the two faces do not fold
// onto each other there; else none.
long my_manifold_neighbour(GkEdgeuse* e, GkEdgeuse*& r, GkFace*& G)
{
    r = e->GetRadial();
    G = my_face_of(r);
    if (!G || G->IsMarked2()) {
        G = nullptr;
        return 1000;
    }
    double const t = e->GetEdge()->GetInterval().Evaluate(kManifoldFraction);
    GkVector3d br, be;
    long status = my_frame(r, t, br, nullptr);
    if (status == 1000)
        status = my_frame(e, t, be, nullptr);
    double angle = 0.0;
    if (status == 1000)
        status = my_angle(br, be, angle);
    if (status != 1000 || angle < kFoldAngle)
        G = nullptr;
    return status;
}

// Takes faces off the stack until it is empty and hands every edgeuse of
// each face's upward faceuse to the visitor, which may push more faces.
template <class Visit> long my_walk_faces(std::vector<GkFace*>& stack, GkTA<GkEdgeuse*>& uses, Visit visit)
{
    while (!stack.empty()) {
        GkFace* F = stack.back();
        stack.pop_back();
        GkFaceuse* up = F->GetUpwardFaceuse();
        if (!up)
            continue;
        uses.ReSet();
        up->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            long const status = visit(uses[i]);
            if (status != 1000)
                return status;
        }
    }
    return 1000;
}

} // namespace

long GkSew::FindAdjacentEdgeuses(GkEdgeuse* edgeuse, GkTree* tree, GkMapPtrToPtr& doneFaces, unsigned long samples,
                                 GkTA<GkEdgeuse*>& found, GkTA<double>& angles, GkTA<int>& sameSide, int& ambiguous,
                                 GkTA<GkObject*>& scratch)
{
    ambiguous = 0;
    found.ReSet();
    angles.ReSet();
    sameSide.ReSet();
    if (!edgeuse || !tree)
        GKSEW_FAIL(1006);
    GkEdge* edge = edgeuse->GetEdge();
    GkFace* face = my_face_of(edgeuse);
    if (!edge || !face)
        GKSEW_FAIL(1006);
    GkContext const& context = *edge->GetContext();
    double const T = m_dTolerance;
    GkExtent1d const interval = edge->GetInterval();
    GkEdgeuse* mate = edgeuse->GetMate();

    if (!edge->IsLamina()) {
        GkTA<GkEdgeuse*> uses(context);
        GKSEW_CHECK(edge->GetEdgeuses(uses));
        double const t = interval.Evaluate(0.5);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* u = uses[i];
            GkFace* other = my_face_of(u);
            if (u->GetOrientation() == edgeuse->GetOrientation() || !other || other == face ||
                face->TestFlag(kTopologyExcluded) || other->TestFlag(kTopologyExcluded))
                continue;
            GkVector3d bu, be, nu, ne;
            GKSEW_CHECK(my_frame(u, t, bu, &nu));
            GKSEW_CHECK(my_frame(edgeuse, t, be, &ne));
            double angle = 0.0;
            GKSEW_CHECK(my_angle(bu, be, angle));
            found.Add(u);
            angles.Add(angle * kDegrees);
            sameSide.Add(ne.Dot(nu) < -1e-12 ? 0 : 1);
        }
    }

    for (unsigned long j = 0; j < samples; ++j) {
        double const s = (double)(j + 1) / (double)(samples + 2);
        GkVector3d P, D;
        GKSEW_CHECK(edgeuse->NormalizedEvaluate(s, 0, P, &D));
        double const t = interval.Evaluate(edgeuse->GetOrientation() == 2 ? 1.0 - s : s);
        GkVector3d B, N;
        GKSEW_CHECK(my_frame(edgeuse, t, B, &N));
        GkExtent3d box(P);
        box.ExpandAbsolute(T);
        scratch.ReSet();
        GKSEW_CHECK(tree->GetObjectsInBox(box, scratch));
        int first = 1;
        for (unsigned long k = 0; k < scratch.GetSize(); ++k) {
            GkEdge* E = (GkEdge*)scratch[k];
            GkTA<GkEdgeuse*> uses(context);
            GKSEW_CHECK(E->GetEdgeuses(uses));
            int open = 0;
            for (unsigned long i = 0; i < uses.GetSize() && !open; ++i) {
                GkFace* other = my_face_of(uses[i]);
                open = other && !my_in(doneFaces, other);
            }
            GkCurve const* curve = E->GetCurve();
            if (!open || !curve)
                continue;
            GkExtent1d const range = E->GetInterval();
            int hit = 0;
            double t2 = 0.0;
            double distance = 0.0;
            GKSEW_CHECK(curve->DropPoint(range, P, nullptr, T, nullptr, hit, t2, distance));
            double fraction = 0.0;
            if (!hit || range.Inversion(t2, fraction) != 1000 || fraction < 0.02 || fraction > 0.98)
                continue;
            for (unsigned long i = 0; i < uses.GetSize(); ++i) {
                GkEdgeuse* c = uses[i];
                unsigned long at = 0;
                if (c->GetOrientation() != 1 || found.FindElement(c, at) || found.FindElement(c->GetMate(), at) ||
                    c == edgeuse || c == mate)
                    continue;
                if (!first)
                    ambiguous = 1;
                first = 0;
                GkVector3d d[2];
                GKSEW_CHECK(curve->Evaluate(t2, 1, 0, d));
                double turn = 0.0;
                GKSEW_CHECK(my_angle(d[1], D, turn));
                turn *= kDegrees;
                if (turn > 10.0 && turn < 170.0)
                    continue;
                if (d[1].Dot(D) > 0.0)
                    c = c->GetMate();
                GkVector3d Bc, Nc;
                GKSEW_CHECK(my_frame(c, t2, Bc, &Nc));
                double a = 0.0;
                GKSEW_CHECK(my_angle(Bc, B, a));
                a *= kDegrees;
                found.Add(c);
                angles.Add(a);
                if (a < 110.0) {
                    GkVector3d ub = Bc;
                    GkVector3d ue = B;
                    ub.Unitize();
                    ue.Unitize();
                    GkVector3d const M = (ub + ue) * 0.5;
                    sameSide.Add(M.Dot(Nc) * M.Dot(N) > 0.0 ? 1 : 0);
                } else {
                    sameSide.Add(N.Dot(Nc) < -1e-12 ? 0 : 1);
                }
            }
        }
    }
    return 1000;
}

long GkSew::SelectRing(GkBrep* brep, GkTA<GkFace*> const& ring, GkMapPtrToPtr& doneFaces, unsigned long samples,
                       GkMapPtrToPtr& processedEdges, GkTA<GkFace*>& neighbours, GkTA<int>& flags, GkTree*& tree)
{
    neighbours.ReSet();
    flags.ReSet();
    if (!brep)
        GKSEW_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    context.NewMark2();
    if (!tree)
        GKSEW_CHECK(my_edge_tree(brep, 1, 100.0 * brep->GetTolerance(),
                                 [&processedEdges](GkEdge* e) { return !my_in(processedEdges, e); }, tree));
    std::vector<GkFace*> stack;
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        ring[i]->Mark2();
        stack.push_back(ring[i]);
    }
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkEdgeuse*> found(context);
    GkTA<double> angles(context);
    GkTA<int> sameSide(context);
    GkTA<GkObject*> scratch(context);
    GKSEW_CHECK(my_walk_faces(stack, uses, [&](GkEdgeuse* e) -> long {
        GkEdge* edge = e->GetEdge();
        if (edge->IsManifold()) {
            GkEdgeuse* r = nullptr;
            GkFace* G = nullptr;
            long const status = my_manifold_neighbour(e, r, G);
            if (status != 1000)
                return status;
            if (G) {
                neighbours.Add(G);
                flags.Add(r->GetFaceuse()->GetOrientation() == 2 ? 0 : 1);
                G->Mark2();
            }
        } else if (!my_in(processedEdges, edge)) {
            processedEdges.SetAt(edge, edge);
            int ambiguous = 0;
            long const status =
                FindAdjacentEdgeuses(e, tree, doneFaces, samples, found, angles, sameSide, ambiguous, scratch);
            if (status != 1000 || ambiguous)
                return status;
            for (unsigned long k = 0; k < found.GetSize(); ++k) {
                if (angles[k] < 80.0)
                    continue;
                GkFace* G = my_face_of(found[k]);
                G->Mark2();
                neighbours.Add(G);
                flags.Add(sameSide[k] ? 1 : 0);
            }
        }
        return 1000;
    }));
    return 1000;
}

long GkSew::FindAdjFacesOfSameOrient(GkBrep* brep, GkFace* seed, unsigned long samples, GkMapPtrToPtr& doneFaces,
                                     GkTree*& tree, GkTA<GkFace*>& same, GkTA<GkFace*>& opposite)
{
    same.ReSet();
    opposite.ReSet();
    if (!brep || !seed)
        GKSEW_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    same.Add(seed);
    GkTA<GkFace*> ringA(context);
    GkTA<GkFace*> ringB(context);
    ringA.Add(seed);
    doneFaces.SetAt(seed, seed);
    GkMapPtrToPtr processed(100, &context);
    GkTA<GkFace*> neighbours(context);
    GkTA<int> flags(context);
    int added = 1;
    for (int round = 0; round < 20 && added; ++round) {
        added = 0;
        for (int side = 0; side < 2; ++side) {
            GkTA<GkFace*>& ring = side == 0 ? ringA : ringB;
            if (!ring.GetSize())
                continue;
            GKSEW_CHECK(SelectRing(brep, ring, doneFaces, samples, processed, neighbours, flags, tree));
            for (unsigned long k = 0; k < neighbours.GetSize(); ++k) {
                GkFace* G = neighbours[k];
                if (my_in(doneFaces, G))
                    continue;
                // Flag 1 keeps the side of the ring the face was found from.
                int const likeSeed = side == 0 ? flags[k] != 0 : flags[k] == 0;
                (likeSeed ? same : opposite).Add(G);
                (likeSeed ? ringA : ringB).Add(G);
                doneFaces.SetAt(G, G);
                added = 1;
            }
        }
    }
    return 1000;
}

long GkSew::UnifyNormals(GkBrep* brep, GkFace* seed, unsigned long samples, GkTA<GkFace*>& flipped)
{
    flipped.ReSet();
    if (!brep || !seed)
        GKSEW_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    double const T = m_dTolerance;
    context.NewMark2();
    GkTree* tree = nullptr;
    GKSEW_CHECK(my_edge_tree(brep, 0, 0.0, [](GkEdge*) { return true; }, tree));
    GkObjDelete treeGuard(tree);
    seed->Mark2();
    std::vector<GkFace*> stack(1, seed);
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkObject*> near(context);
    auto turn = [&](GkFace* G, GkEdgeuse const* across) -> long {
        if (across->GetFaceuse()->GetOrientation() == 2) {
            flipped.Add(G);
            long const status = G->SwapUV();
            if (status != 1000)
                return status;
        }
        G->Mark2();
        stack.push_back(G);
        return 1000;
    };
    GKSEW_CHECK(my_walk_faces(stack, uses, [&](GkEdgeuse* e) -> long {
        GkEdge* edge = e->GetEdge();
        GkExtent1d const interval = edge->GetInterval();
        if (edge->IsManifold()) {
            GkEdgeuse* r = nullptr;
            GkFace* G = nullptr;
            long const status = my_manifold_neighbour(e, r, G);
            return status == 1000 && G ? turn(G, r) : status;
        }
        for (unsigned long k = 0; k < samples; ++k) {
            double const s = (double)(k + 1) / (double)(samples + 2);
            GkVector3d P, D;
            GKSEW_CHECK(e->NormalizedEvaluate(s, 0, P, &D));
            GkExtent3d box(P);
            box.ExpandAbsolute(T);
            near.ReSet();
            GKSEW_CHECK(tree->GetObjectsInBox(box, near));
            for (unsigned long m = 0; m < near.GetSize(); ++m) {
                GkEdge* E = (GkEdge*)near[m];
                if (!E->IsLamina() || !E->GetCurve())
                    continue;
                GkEdgeuse* p = E->GetPrimaryEdgeuse();
                GkFace* G = my_face_of(p);
                if (!G || G->IsMarked2())
                    continue;
                GkExtent1d const range = E->GetInterval();
                int hit = 0;
                double t2 = 0.0;
                double distance = 0.0;
                GKSEW_CHECK(E->GetCurve()->DropPoint(range, P, nullptr, T, nullptr, hit, t2, distance));
                double fraction = 0.0;
                if (!hit || range.Inversion(t2, fraction) != 1000 || fraction < 0.02 || fraction > 0.98)
                    continue;
                GkVector3d d[2];
                GKSEW_CHECK(E->GetCurve()->Evaluate(t2, 1, 0, d));
                double bend = 0.0;
                GKSEW_CHECK(my_angle(d[1], D, bend));
                bend *= kDegrees;
                if (bend > 5.0 && bend < 175.0)
                    continue;
                if (d[1].Dot(D) > 0.0)
                    p = p->GetMate();
                GkVector3d bp, be;
                GKSEW_CHECK(my_frame(p, t2, bp, nullptr));
                GKSEW_CHECK(my_frame(e, interval.Evaluate(e->GetOrientation() == 2 ? 1.0 - s : s), be, nullptr));
                if (bp.Dot(be) > 0.0)
                    continue;
                GKSEW_CHECK(turn(G, p));
            }
        }
        return 1000;
    }));
    return 1000;
}

long GkSew::FindDuplicateFaces(GkBrep* brep, double percentage, unsigned long samples, GkTA<GkFace*>& duplicates)
{
    duplicates.ReSet();
    if (!brep)
        GKSEW_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    context.NewMark2();
    GkTree* tree = nullptr;
    GKSEW_CHECK(my_edge_tree(brep, 0, 0.0,
                             [&context](GkEdge* e) {
                                 GkTA<GkFace*> faces(context);
                                 e->GetFaces(faces);
                                 for (unsigned long i = 0; i < faces.GetSize(); ++i)
                                     if (!faces[i]->TestFlag(kTopologyExcluded))
                                         return true;
                                 return false;
                             },
                             tree));
    GkObjDelete treeGuard(tree);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->SetUserIndex1(i);
    auto perimeter = [&context](GkFace* face) {
        double sum = 0.0;
        GkTA<GkEdgeuse*> uses(context);
        if (GkFaceuse* up = face->GetUpwardFaceuse())
            up->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i)
            sum += my_length(uses[i]->GetEdge(), 100);
        return sum;
    };
    GkMapPtrToPtr done(100, &context);
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkEdgeuse*> found(context);
    GkTA<double> angles(context);
    GkTA<int> sameSide(context);
    GkTA<GkObject*> scratch(context);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* F = faces[f];
        if (F->TestFlag(kTopologyExcluded))
            continue;
        done.SetAt(F, F);
        if (my_listed(duplicates, F))
            continue;
        GkFaceuse* up = F->GetUpwardFaceuse();
        uses.ReSet();
        if (up)
            up->GetEdgeuses(uses);
        unsigned long const n = uses.GetSize();
        if (!n)
            continue;
        std::vector<GkFace*> candidates;
        std::vector<unsigned long> counts;
        unsigned long unmatched = 0;
        for (unsigned long i = 0; i < n; ++i) {
            int ambiguous = 0;
            GKSEW_CHECK(FindAdjacentEdgeuses(uses[i], tree, done, samples, found, angles, sameSide, ambiguous, scratch));
            int counted = 0;
            for (unsigned long k = 0; k < found.GetSize(); ++k) {
                GkFace* G = my_face_of(found[k]);
                if (angles[k] > 1.0 || !G || G->TestFlag(kTopologyExcluded) || my_listed(duplicates, G))
                    continue;
                counted = 1;
                auto at = std::find(candidates.begin(), candidates.end(), G);
                if (at == candidates.end()) {
                    candidates.push_back(G);
                    counts.push_back(1);
                } else {
                    ++counts[(std::size_t)(at - candidates.begin())];
                }
            }
            if (!counted && (double)(++unmatched) * 100.0 / (double)n + percentage > 101.0)
                break;
        }
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if (counts[k] == n) {
                duplicates.Add(candidates[k]);
            } else if (percentage < 100.0 && (double)counts[k] * 100.0 / (double)n > percentage) {
                duplicates.Add(perimeter(F) > perimeter(candidates[k]) ? candidates[k] : F);
            }
        }
    }
    return 1000;
}
