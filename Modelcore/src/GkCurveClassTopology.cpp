// Filling a curve classification from topology: where the curve passes
// through vertices, crosses or runs along edges and trim curves, whether the
// interior of a piece lies on a face; and extracting the pieces that two
// classifications of one curve both keep.

#include "GkCurveClass.h"

#include "GkBrep.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCylinder.h"
#include "GkCFace.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkCurveClassInternal.h"
#include "GkCurveInternal.h"
#include "GkCurveLengthInternal.h"
#include "GkCurveSolveInternal.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkLoopuseInternal.h"
#include "GkLine.h"
#include "GkLineBoxInternal.h"
#include "GkFaceClassifyInternal.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoopuse.h"
#include "GkOwningTopology.h"
#include "GkTopology.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSolveBudgetInternal.h"
#include "GkSplineRecord.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkTrimSrfCache.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include "gkos_errorInternal.h"
#include "GkVertexInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

const double my_five_degrees = 0.08726646259971647;
const double my_pi = 3.14159265358979323846;

// Inserts a point class at t with no reference parameter.
long my_insert(GkCurveClass& cc, const GkPointClass& pc, double t)
{
    int inserted = 0;
    long status = cc.InsertPointClass(pc, t, 1e20, inserted);
    if (status != 1000)
        GKCC_REPORT(status);
    return status;
}

GkPointClass my_class(GkPointClassType code, GkObject* object, double deviation, double t)
{
    GkPointClass pc;
    pc.m_lPointClass = code;
    pc.m_pObject = object;
    pc.m_dDeviation = deviation;
    pc.m_dTParam = t;
    return pc;
}

// A working copy of the surface, made on first need and deleted with the guard.
struct WorkingSurface {
    const GkSurface& surface;
    GkSurface* given;
    GkSurface* made = nullptr;
    GkObjDelete guard;

    WorkingSurface(const GkSurface& s, GkSurface* g) : surface(s), given(g) {}

    long Get(GkSurface*& out)
    {
        if (given) {
            out = given;
            return 1000;
        }
        if (made == nullptr) {
            const GkContext* context = surface.GetContext();
            if (context == nullptr) {
                GKCC_REPORT(1006);
                return 1006;
            }
            long status = surface.Copy(*context, made);
            if (status != 1000 || made == nullptr) {
                status = status == 1000 ? 1006 : status;
                GKCC_REPORT(status);
                return status;
            }
            guard.SetObj(made);
        }
        out = made;
        return 1000;
    }
};

// The point projected onto the surface and evaluated there; found 0 when the
// projection finds nothing.
long my_surface_point(const GkSurface& surface, const GkVector3d& point, double tolerance, int& found,
                      GkVector3d& onSurface)
{
    found = 0;
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    long status = surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 3, point, tolerance, nullptr, 0, solutions);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0)
        return 1000;
    const GkSolutionEnd& end = solutions[0].m_sStart;
    status = surface.EvaluatePoint(GkVector2d(end[0], end[1]), onSurface);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    found = 1;
    return 1000;
}

double my_brep_tolerance(const GkObject* element)
{
    const GkTopology* topology = static_cast<const GkTopology*>(element);
    const GkBrep* brep = topology ? topology->GetBrep() : nullptr;
    return brep ? brep->GetTolerance() : 0.0;
}

// Where the straight parameter-space ray start + s dir first enters box grown
// by margin; +infinity when it misses it.
double my_ray_entry(const GkVector2d& start, const GkVector2d& dir, const GkExtent2d& box, double margin)
{
    double const o[2] = {start.x, start.y}, d[2] = {dir.x, dir.y};
    double const lo[2] = {box.m_vMin.x - margin, box.m_vMin.y - margin};
    double const hi[2] = {box.m_vMax.x + margin, box.m_vMax.y + margin};
    double enter = -INFINITY, leave = INFINITY;
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(d[a]) < 1e-300) {
            if (o[a] < lo[a] || o[a] > hi[a])
                return INFINITY;
            continue;
        }
        double t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave ? enter : INFINITY;
}

// A ray fired to classify its start is read only up to the boundary it meets
// first: the piece at the start is all its caller takes. Over a face with many
// holes the ray's box meets a long row of leaves, and every trim in them would
// be intersected; the leaves that lie wholly beyond the first meeting cannot
// change that piece. Walks the leaves along the ray, finds where the first
// trim meets it, and keeps (in their order) the leaves that begin before that:
// a vertex nearer still lies in one of them. Any doubt keeps every leaf.
void my_rayfire_leaves(const GkCurve& ray, const GkExtent1d& interval, double tolerance, GkTA<GkTreeNode*>& leaves)
{
    GkVector3d a, b;
    if (ray.EvaluatePoint(interval.GetMin(), a) != 1000 || ray.EvaluatePoint(interval.GetMax(), b) != 1000)
        return;
    GkVector2d const start(a.x, a.y);
    GkVector2d dir(b.x - a.x, b.y - a.y);
    double const length = dir.Length();
    if (!(length > 1e-12))
        return;
    dir = (1.0 / length) * dir;
    // Wide enough for the refinement in space to move a meeting along the ray.
    double const margin = 10.0 * (tolerance + 1e-6) + 1e-3 * length;

    std::vector<std::pair<double, unsigned long>> order;
    order.reserve(leaves.GetSize());
    for (unsigned long n = 0; n < leaves.GetSize(); ++n) {
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaves[n]->m_pObject);
        if (record == nullptr)
            return;
        order.emplace_back(my_ray_entry(start, dir, record->m_sUVBox, margin), n);
    }
    std::sort(order.begin(), order.end());

    auto along = [&](double t, double& s) {
        GkVector3d p;
        if (ray.EvaluatePoint(t, p) != 1000)
            return false;
        s = (GkVector2d(p.x, p.y) - start).Dot(dir);
        return true;
    };
    std::vector<const void*> seen;
    std::vector<char> keep(leaves.GetSize(), 0);
    double first = INFINITY;
    GkSolution buffer[20];
    GkSolutionArray solutions(20, buffer);
    for (const auto& entry : order) {
        if (entry.first > first + margin)
            break;
        keep[entry.second] = 1;
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaves[entry.second]->m_pObject);
        for (GkCurveList* c = record->m_sCurveList.GetFirstNode(); c; c = c->m_pNext) {
            const GkEdgeuse* use = static_cast<const GkEdgeuse*>(c->m_pTrim);
            const GkCurve* trim = use ? use->GetUVTrimCurve() : nullptr;
            // A trim not made yet is intersected by the full pass; meetings
            // only ever shorten the walk, so leaving it out here is safe.
            if (trim == nullptr || std::find(seen.begin(), seen.end(), use) != seen.end())
                continue;
            seen.push_back(use);
            solutions.ReSet();
            if (ray.GlobalCurveIntersect(interval, *trim, trim->GetNaturalInterval(), 2.0 * tolerance, solutions) !=
                1000)
                return;
            for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                double s = 0.0;
                if (!along(solutions[k].m_sStart[0], s))
                    return;
                first = std::min(first, s);
            }
        }
    }
    if (first == INFINITY)
        return;
    unsigned long kept = 0;
    for (unsigned long n = 0; n < leaves.GetSize(); ++n)
        if (keep[n])
            leaves[kept++] = leaves[n];
    leaves.SetSize(kept);
}

} // namespace

// ---- vertices and edges in space ------------------------------------------------

namespace {

// The vertex test with the tolerance of the vertex's B-rep found by the
// caller, who asks for many vertices of one face.
bool my_vertex_beyond(const GkVertex& vertex, double tolerance, int surfaceCheck, double brepTolerance,
                      const GkExtent3d& curveBox)
{
    const double tol = tolerance + vertex.GetTolerance();
    const double reach = surfaceCheck ? std::fmax(tol, 1000.0 * brepTolerance) : tol;
    const GkVector3d& p = vertex.GetPoint();
    const GkVector3d lo = curveBox.GetMin(), hi = curveBox.GetMax();
    // The vertex's distance outside the box along an axis, the largest of 0
    // and its two gaps that is a number, passes the reach exactly when one of
    // the three does: each is compared on its own.
    auto past = [reach](double below, double above) { return 0.0 > reach || below > reach || above > reach; };
    return past(lo.x - p.x, p.x - hi.x) || past(lo.y - p.y, p.y - hi.y) || past(lo.z - p.z, p.z - hi.z);
}

} // namespace

bool gkcc_VertexBeyond(const GkVertex& vertex, double tolerance, int surfaceCheck, const GkExtent3d& curveBox)
{
    return my_vertex_beyond(vertex, tolerance, surfaceCheck, surfaceCheck ? my_brep_tolerance(&vertex) : 0.0,
                            curveBox);
}

bool gkcc_EdgeBeyond(const GkEdge& edge, double tolerance, const GkExtent3d& curveBox)
{
    const GkCurve* curve = edge.GetCurve();
    GkExtent3d edgeBox;
    if (curve == nullptr || curve->CalculateBoundingBox(edge.GetInterval(), &edgeBox, nullptr) != 1000)
        return false;
    edgeBox.ExpandAbsolute(2.0 * (tolerance + edge.GetTolerance()));
    return edgeBox.AreDisjoint(curveBox) != 0;
}

namespace {

// Drops the repeats of a list, each element staying where it first stands.
template <class T> void my_keep_first(GkTA<T*>& list)
{
    std::vector<T*> sorted(list.GetSize());
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        sorted[i] = list[i];
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<char> taken(sorted.size(), 0);
    unsigned long kept = 0;
    for (unsigned long i = 0; i < list.GetSize(); ++i) {
        const size_t at = std::lower_bound(sorted.begin(), sorted.end(), list[i]) - sorted.begin();
        if (taken[at])
            continue;
        taken[at] = 1;
        list[kept++] = list[i];
    }
    list.SetSize(kept);
}

// The curve caches of one context, looked up once for the many edges of a
// face rather than through the cache manager for each.
class CurveCacheLookup {
public:
    CurveCacheLookup() : m_pContext(nullptr), m_pCache(nullptr), m_bKnown(false) {}
    // The curve's cache, or null.
    const GkCacheObj* Find(const GkCurve& curve)
    {
        const GkContext* context = curve.GetContext();
        if (!m_bKnown || context != m_pContext) {
            m_pContext = context;
            const GkGlobalCache* global =
                context ? static_cast<const GkGlobalCache*>(context->GetGlobalCache()) : nullptr;
            m_pCache = global ? global->GetCache(GK_CACHE_CURVE) : nullptr;
            m_bKnown = true;
        }
        return m_pCache ? m_pCache->GetFrom(&curve) : nullptr;
    }

private:
    const GkContext* m_pContext;
    const GkCache* m_pCache;
    bool m_bKnown;
};

// A box holding whatever box the exact test finds for the edge, cheaper to
// find: the hull of a B-spline's control points holds its span points and
// the points on it. A curve with a cache is answered from the cache's box by
// the exact test, a rational one is left to it as well. Grown by a hair, so
// that rounding in the points on the curve cannot put them outside.
bool my_edge_hull(const GkEdge& edge, CurveCacheLookup& caches, GkExtent3d& hull, const GkCacheObj*& held)
{
    held = nullptr;
    const GkCurve* curve = edge.GetCurve();
    if (curve == nullptr || curve->GetType() != 14033)
        return false;
    held = caches.Find(*curve);
    if (held)
        return false;
    double size = 0.0;
    if (!my_control_point_box(*static_cast<const GkBSplineCurve*>(curve), 8, hull, size))
        return false;
    hull.ExpandAbsolute(1e-9 * (1.0 + size));
    return true;
}

// The box the exact test reads for an edge whose B-spline curve has the
// cache found for it: the box of the cache's whole span tree, as the curve's
// own box gives it, without looking the cache up again. False where the
// curve's box would not come from the cache; the exact test answers then.
bool my_cached_edge_box(const GkEdge& edge, const GkCacheObj& held, GkExtent3d& box)
{
    const GkCurve* curve = edge.GetCurve();
    if (typeid(*curve) != typeid(GkBSplineCurve))
        return false;
    const GkBSplineCurve* spline = static_cast<const GkBSplineCurve*>(curve);
    if (!spline->GetQdNurbPointer() || spline->IsNurbBorrowed() || !held.IsKindOf(14100))
        return false;
    // A cache still to be cut may give its tree's box without cutting.
    return static_cast<const GkCurveCache&>(held).GetTreeBox(box) != 0;
}

// Keeps the elements the test cannot rule out, in their order.
template <class T, class Beyond> void my_keep_near(GkTA<T*>& list, unsigned long from, Beyond beyond)
{
    unsigned long kept = from;
    for (unsigned long i = from; i < list.GetSize(); ++i)
        if (list[i] == nullptr || !beyond(*list[i]))
            list[kept++] = list[i];
    list.SetSize(kept);
}

// Appends the elements of one of a face's loops that the tests cannot rule
// out, in the order and with the repeats of GetVertices and GetEdges: the
// ring is walked once for both lists, and nothing is listed only to be
// dropped.
template <class VertexBeyond, class EdgeBeyond>
void my_append_ring_near(const GkLoopuse* use, GkTA<GkVertex*>& vertices, GkTA<GkEdge*>& edges,
                         VertexBeyond& vertexBeyond, EdgeBeyond& edgeBeyond)
{
    if (use->IsVertexLoopuse()) {
        GkVertexuse* vu = use->GetVertexuse();
        GkVertex* v = vu ? vu->GetVertex() : nullptr;
        if (v && !vertexBeyond(*v))
            vertices.Add(v);
        return;
    }
    gkloopuse_RingOnceBoth(use->GetFirstEdgeuse(), [&](GkVertex* v, GkEdge* edge) {
        if (v && !vertexBeyond(*v))
            vertices.Add(v);
        if (edge && !edgeBeyond(*edge))
            edges.Add(edge);
        return true;
    });
}

// The same for all of a face's loops, in the face's order.
template <class VertexBeyond, class EdgeBeyond>
void my_append_face_near(const GkFace& face, GkTA<GkVertex*>& vertices, GkTA<GkEdge*>& edges,
                         VertexBeyond vertexBeyond, EdgeBeyond edgeBeyond)
{
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    face.GetUpwardLoopuses(loopuses);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l)
        my_append_ring_near(loopuses[l], vertices, edges, vertexBeyond, edgeBeyond);
}

// Whether a face lists its elements loop by loop as a plain face does.
bool my_plain_face(const GkFace& face)
{
    return typeid(face) == typeid(GkFace);
}

} // namespace

namespace {

thread_local GkCurveClassMeasures* t_classMeasures = nullptr; // the innermost live scope

} // namespace

GkCurveClassMeasures::GkCurveClassMeasures(const GkCurveClass& cc)
    : m_pOuter(t_classMeasures), m_pClass(&cc), m_pCurve(cc.GetCurve()), m_sInterval(cc.GetInterval()),
      m_bLength(0), m_bBox(0), m_dLength(0.0), m_iEdgeBoxes(0)
{
    t_classMeasures = this;
}

GkCurveClassMeasures::~GkCurveClassMeasures() { t_classMeasures = m_pOuter; }

GkCurveClassMeasures* GkCurveClassMeasures::Live(const GkCurveClass& cc, const GkCurve& curve,
                                                 const GkExtent1d& interval)
{
    GkCurveClassMeasures* const live = t_classMeasures;
    if (!live || live->m_pClass != &cc || live->m_pCurve != &curve)
        return nullptr;
    double const a[2] = {live->m_sInterval.GetMin(), live->m_sInterval.GetMax()};
    double const b[2] = {interval.GetMin(), interval.GetMax()};
    return std::memcmp(a, b, sizeof a) == 0 ? live : nullptr;
}

GkCurveClassMeasures* GkCurveClassMeasures::LiveOf(const GkCurveClass& cc)
{
    const GkCurve* curve = cc.GetCurve();
    return curve ? Live(cc, *curve, cc.GetInterval()) : nullptr;
}

namespace {

// The curve whose box an edge's kept box stands for: a B-spline of its own
// record, whose CalculateBoundingBox reads the curve cache or the record.
const GkBSplineCurve* my_own_spline(const GkEdge& edge)
{
    const GkCurve* curve = edge.GetCurve();
    if (curve == nullptr || typeid(*curve) != typeid(GkBSplineCurve))
        return nullptr;
    const GkBSplineCurve* spline = static_cast<const GkBSplineCurve*>(curve);
    return spline->GetQdNurbPointer() && !spline->IsNurbBorrowed() ? spline : nullptr;
}

} // namespace

void GkCurveClassMeasures::KeepEdgeBox(const GkEdge& edge, const GkCacheObj* held, const GkExtent3d& box)
{
    const GkBSplineCurve* spline = m_iEdgeBoxes < kEdgeBoxes ? my_own_spline(edge) : nullptr;
    if (!spline)
        return;
    const GkExtent1d interval = edge.GetInterval();
    KeptEdgeBox& kept = m_aEdgeBoxes[m_iEdgeBoxes++];
    kept.edge = &edge;
    kept.curve = spline;
    kept.held = held;
    kept.interval[0] = interval.GetMin();
    kept.interval[1] = interval.GetMax();
    kept.box = box;
}

long GkCurveClassMeasures::EdgeBox(const GkCurveClass& cc, const GkEdge& edge, GkExtent3d& box)
{
    const GkCurve* curve = edge.GetCurve();
    if (curve == nullptr)
        return 1006;
    GkCurveClassMeasures* const live = LiveOf(cc);
    const GkBSplineCurve* spline = live && live->m_iEdgeBoxes ? my_own_spline(edge) : nullptr;
    if (spline) {
        const GkExtent1d interval = edge.GetInterval();
        double const now[2] = {interval.GetMin(), interval.GetMax()};
        for (int i = 0; i < live->m_iEdgeBoxes; ++i) {
            const KeptEdgeBox& kept = live->m_aEdgeBoxes[i];
            if (kept.edge != &edge || kept.curve != spline || std::memcmp(kept.interval, now, sizeof now) != 0)
                continue;
            if (GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, spline) != kept.held)
                break;
            box = kept.box;
            return 1000;
        }
    }
    return curve->CalculateBoundingBox(edge.GetInterval(), &box, nullptr);
}

double GkCurveClassMeasures::Length(const GkCurveClass& cc, const GkCurve& curve, const GkExtent1d& interval)
{
    GkCurveClassMeasures* const live = Live(cc, curve, interval);
    if (live && live->m_bLength)
        return live->m_dLength;
    unsigned long const reports = gkos_ReportCount();
    // A planar face's profile curve has its ten-chord points kept: the five
    // chords are every second of them.
    double length = 0.0;
    if (!GkCurveLengthScope::FewerChords(curve, interval, 5, length))
        length = curve.ApproximateLength(interval, 5);
    if (live && gkos_ReportCount() == reports) {
        live->m_dLength = length;
        live->m_bLength = 1;
    }
    return length;
}

long GkCurveClassMeasures::Box(const GkCurveClass& cc, const GkCurve& curve, const GkExtent1d& interval,
                               GkExtent3d& box)
{
    GkCurveClassMeasures* const live = Live(cc, curve, interval);
    if (live && live->m_bBox) {
        box = live->m_sBox;
        return 1000;
    }
    unsigned long const reports = gkos_ReportCount();
    long const status = curve.CalculateBoundingBox(interval, &box, nullptr);
    if (live && status == 1000 && gkos_ReportCount() == reports) {
        live->m_sBox = box;
        live->m_bBox = 1;
    }
    return status;
}

namespace {

thread_local GkFaceElementIndex* t_faceIndex = nullptr; // the innermost live index

// Cells of the grid along each axis, either way from its origin.
constexpr long kIndexReach = 1L << 20;
// An element over more cells than this is tested for every curve; a curve
// over more cells than this is answered by the walk.
constexpr long kEntryCells = 64;
constexpr long kQueryCells = 512;
// A face of fewer loops than this is not learnt, and one learnt with fewer
// entries than this is walked: over a face of a few hundred elements the
// walks cost less than filing the face and keeping the row up to date.
constexpr unsigned long kRowLoops = 64;
constexpr size_t kRowEntries = 512;

bool my_finite_box(const GkExtent3d& box)
{
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
           std::isfinite(hi.y) && std::isfinite(hi.z) && lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

// A box holding every box the exact edge test can read for the edge, false
// where none can be told: the hull of a B-spline's control points holds its
// own box, the box of its cache's span tree and the hull of its spans; any
// other curve is answered by its own box over the edge's interval, which
// the exact test reads as well.
bool my_edge_bound(const GkEdge& edge, GkExtent3d& box)
{
    const GkCurve* curve = edge.GetCurve();
    if (curve == nullptr)
        return false;
    if (curve->GetType() == 14033) {
        double size = 0.0;
        if (!my_control_point_box(*static_cast<const GkBSplineCurve*>(curve), ~0UL, box, size))
            return false;
        box.ExpandAbsolute(1e-7 * (1.0 + size));
        return my_finite_box(box);
    }
    if (curve->CalculateBoundingBox(edge.GetInterval(), &box, nullptr) != 1000)
        return false;
    return my_finite_box(box);
}

// my_edge_bound's bound of an edge whose curve is a plain B-spline, by the
// same reads and arithmetic as my_control_point_box and my_finite_box make
// there, without their calls: the edge test below asks it of every edge of
// a face. False where my_edge_bound finds none.
bool my_plain_spline_bound(const GkBSplineCurve& spline, GkExtent3d& box)
{
    constexpr double kTwoD = DBL_MAX;         // the record's z of a two-dimensional point
    constexpr double kNoWeight = -DBL_MAX;    // the record's w of a point without weight
    const qd_curve* c = spline.GetQdNurbPointer();
    if (c == nullptr)
        return false;
    const unsigned long count = (unsigned long)(c->polygon->last + 1);
    if (count == 0 || spline.GetDim() != 3 || c->polygon->points[0].w != kNoWeight)
        return false;
    double size = 0.0;
    for (unsigned long j = 0; j < count; ++j) {
        const qd_cpoint& P = c->polygon->points[j];
        const GkVector3d point(P.x, P.y, P.z == kTwoD ? 0.0 : P.z);
        if (j == 0)
            box = GkExtent3d(point);
        else
            box.AddPoint3d(point);
        const double extent = point.GetMaxDimension();
        if (extent > size)
            size = extent;
    }
    box.ExpandAbsolute(1e-7 * (1.0 + size));
    // As my_finite_box: no side infinite or not a number, none turned over.
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    return std::fabs(lo.x) <= DBL_MAX && std::fabs(lo.y) <= DBL_MAX && std::fabs(lo.z) <= DBL_MAX &&
           std::fabs(hi.x) <= DBL_MAX && std::fabs(hi.y) <= DBL_MAX && std::fabs(hi.z) <= DBL_MAX &&
           lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

// A box holding the one a rational quadratic B-spline of one span, over
// its whole knots and without a cache, gets from CalculateBoundingBox: the
// arcs round a face's holes, each of which cost a box made from its halves.
// Every weight positive, that box (the Euclidean points of the halves, or
// the ends where the span is straight) lies in the hull of the Euclidean
// control points, save the rounding in the halves' points, a few units in
// the last place of the largest coordinate; the hair covers it. False where
// the curve is any other, or the box could come another way.
bool my_arc_hull(const GkEdge& edge, const GkCurve& curve, GkExtent3d& hull)
{
    if (typeid(curve) != typeid(GkBSplineCurve))
        return false;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    const qd_curve* c = spline.GetQdNurbPointer();
    if (c == nullptr || spline.GetDim() != 3 || c->degree != 2 || c->polygon->last != 2 || !c->knotvector ||
        !c->knotvector->knots || c->knotvector->last != 5)
        return false;
    // Over the whole knots the straight case takes the end points, which
    // evaluation would otherwise give.
    const double k0 = c->knotvector->knots[0], k1 = c->knotvector->knots[5];
    const GkExtent1d interval = edge.GetInterval();
    if (!(k0 < k1) || interval.GetMin() != k0 || interval.GetMax() != k1)
        return false;
    // Far from overflow, so that the halves' sums stay finite.
    constexpr double kLarge = 1e300;
    double size = 0.0;
    for (int j = 0; j < 3; ++j) {
        const qd_cpoint& P = c->polygon->points[j];
        if (!(P.w > 0.0 && P.w <= kLarge && std::fabs(P.x) <= kLarge && std::fabs(P.y) <= kLarge &&
              std::fabs(P.z) <= kLarge))
            return false;
        const GkVector3d point(P.x / P.w, P.y / P.w, P.z / P.w);
        if (j == 0)
            hull = GkExtent3d(point);
        else
            hull.AddPoint3d(point);
        const double extent = point.GetMaxDimension();
        if (extent > size)
            size = extent;
    }
    hull.ExpandAbsolute(1e-9 * (1.0 + size));
    return my_finite_box(hull);
}

// Whether the arc's hull, grown as the exact test grows the arc's box,
// misses the curve's box: the box then misses it too. Kept out of the edge
// test, whose other cases it would otherwise slow.
__attribute__((noinline)) bool my_arc_beyond(const GkEdge& edge, const GkCurve& curve, double grow,
                                             const GkExtent3d& curveBox)
{
    GkExtent3d hull;
    if (!my_arc_hull(edge, curve, hull))
        return false;
    hull.ExpandAbsolute(grow);
    return hull.AreDisjoint(curveBox) != 0;
}

inline void my_uses_of(const GkVertex& vertex, GkTA<GkVertexuse*>& uses) { vertex.GetVertexuses(uses); }
inline void my_uses_of(const GkEdge& edge, GkTA<GkEdgeuse*>& uses) { edge.GetEdgeuses(uses); }

// Adds to the rings the face's upward loopuses holding the element, each
// once; false where there would be more than the room.
template <class Use, class Element>
bool my_add_rings_holding(const Element& element, const GkFaceuse* upward, const GkLoopuse** rings,
                          unsigned long room, unsigned long& count)
{
    Use* buffer[16];
    GkTA<Use*> uses(16, buffer, 0);
    my_uses_of(element, uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        const GkLoopuse* loopuse = uses[i] ? uses[i]->GetLoopuse() : nullptr;
        if (!loopuse || loopuse->GetFaceuse() != upward)
            continue;
        bool again = false;
        for (unsigned long k = 0; k < count; ++k)
            again = again || rings[k] == loopuse;
        if (again)
            continue;
        if (count == room)
            return false;
        rings[count++] = loopuse;
    }
    return true;
}

// The number of the face's upward loopuses whose rings hold the vertex or
// the edge: the times GetVertices or GetEdges lists it.
template <class Use, class Element> unsigned long my_rings_holding(const Element& element, const GkFaceuse* upward)
{
    const GkLoopuse* seen[16];
    unsigned long count = 0;
    return my_add_rings_holding<Use>(element, upward, seen, 16, count) ? count : ~0UL;
}

unsigned long my_rings_holding(const GkVertex& vertex, const GkFaceuse* upward)
{
    return my_rings_holding<GkVertexuse>(vertex, upward);
}

unsigned long my_rings_holding(const GkEdge& edge, const GkFaceuse* upward)
{
    return my_rings_holding<GkEdgeuse>(edge, upward);
}

} // namespace

void gkcc_FaceElementsNear(const GkCurveClass& cc, const GkFace& face, int surfaceCheck,
                           GkTA<GkVertex*>& vertices, GkTA<GkEdge*>& edges)
{
    vertices.ReSet();
    edges.ReSet();
    const GkCurve* curve = cc.GetCurve();
    GkExtent3d curveBox;
    // A classification of another kind may read elements the boxes rule out.
    if (typeid(cc) != typeid(GkCurveClass) || curve == nullptr ||
        GkCurveClassMeasures::Box(cc, *curve, cc.GetInterval(), curveBox) != 1000) {
        face.GetVertices(vertices);
        face.GetEdges(edges);
        return;
    }
    const double tolerance = cc.GetTolerance();
    // The vertices of a face share its B-rep: its tolerance is found once.
    double brepTolerance = 0.0;
    bool haveBrepTolerance = false;
    // An index learning the face from this walk, which files each element
    // the walk meets on the way.
    GkFaceElementIndex* learning = nullptr;
    auto vertexBeyond = [&](const GkVertex& v) {
        if (learning)
            learning->Learn(const_cast<GkVertex*>(&v));
        if (surfaceCheck && !haveBrepTolerance) {
            brepTolerance = my_brep_tolerance(&v);
            haveBrepTolerance = true;
        }
        return my_vertex_beyond(v, tolerance, surfaceCheck, brepTolerance, curveBox);
    };
    // The classification tests the edges kept again, exactly, against the
    // boxes of their curves found here.
    GkCurveClassMeasures* const measures = GkCurveClassMeasures::LiveOf(cc);
    CurveCacheLookup curveCaches;
    // The box found for an edge kept, for the classification to read again.
    struct EdgeKept {
        bool keep = false;
        const GkCacheObj* held = nullptr;
        GkExtent3d box;
    };
    auto edgeTest = [&](const GkEdge& e, EdgeKept& kept) {
        // The bound of a plain B-spline's control points holds every box the
        // tests below read for its edge: an edge it rules out is ruled out
        // by them, and neither the curve's cache nor its span tree is read.
        // Only the record those tests read is asked for. An index learning
        // the face files the same bound.
        const GkCurve* edgeCurve = e.GetCurve();
        // A line, most edges, is no B-spline to the tests below: they come
        // to its own box, made here in place, grown and tested as they test
        // it. Asked through the type's name, the class's calls and the box's
        // measuring, each line cost several calls.
        const bool line = edgeCurve && &typeid(*edgeCurve) == &typeid(GkLine);
        GkExtent3d bound;
        const bool plain = !line && edgeCurve && typeid(*edgeCurve) == typeid(GkBSplineCurve) &&
                           my_plain_spline_bound(*static_cast<const GkBSplineCurve*>(edgeCurve), bound);
        if (learning)
            learning->Learn(const_cast<GkEdge*>(&e), plain, bound);
        if (line) {
            GkExtent3d grown = gkline_Box(*static_cast<const GkLine*>(edgeCurve), e.GetInterval());
            grown.ExpandAbsolute(2.0 * (tolerance + e.GetTolerance()));
            return grown.AreDisjoint(curveBox) != 0;
        }
        if (plain) {
            bound.ExpandAbsolute(2.0 * (tolerance + e.GetTolerance()));
            if (bound.AreDisjoint(curveBox) != 0)
                return true;
        }
        GkExtent3d hull;
        const GkCacheObj* held = nullptr;
        if (my_edge_hull(e, curveCaches, hull, held)) {
            hull.ExpandAbsolute(2.0 * (tolerance + e.GetTolerance()));
            return hull.AreDisjoint(curveBox) != 0;
        }
        // An arc's hull holds its box: what it rules out, the box does.
        if (!held && edgeCurve && my_arc_beyond(e, *edgeCurve, 2.0 * (tolerance + e.GetTolerance()), curveBox))
            return true;
        // As gkcc_EdgeBeyond: the curve's box grown by the two tolerances.
        GkExtent3d box;
        if (!(held && my_cached_edge_box(e, *held, box))) {
            const GkCurve* curve = e.GetCurve();
            if (curve == nullptr || curve->CalculateBoundingBox(e.GetInterval(), &box, nullptr) != 1000)
                return false;
        }
        GkExtent3d grown = box;
        grown.ExpandAbsolute(2.0 * (tolerance + e.GetTolerance()));
        if (grown.AreDisjoint(curveBox) != 0)
            return true;
        // my_edge_hull looked the cache of a B-spline up.
        if (measures && e.GetCurve()->GetType() == 14033) {
            kept.keep = true;
            kept.held = held;
            kept.box = box;
        }
        return false;
    };
    auto edgeBeyond = [&](const GkEdge& e) {
        // A line, most edges, answered in the walk as the test answers it:
        // its own box, grown and tested, is final either way. An index
        // learning the face files each edge through the test.
        const GkCurve* edgeCurve = e.GetCurve();
        if (!learning && edgeCurve && &typeid(*edgeCurve) == &typeid(GkLine)) {
            GkExtent3d grown = gkline_Box(*static_cast<const GkLine*>(edgeCurve), e.GetInterval());
            grown.ExpandAbsolute(2.0 * (tolerance + e.GetTolerance()));
            return grown.AreDisjoint(curveBox) != 0;
        }
        EdgeKept kept;
        if (edgeTest(e, kept))
            return true;
        if (kept.keep)
            measures->KeepEdgeBox(e, kept.held, kept.box);
        return false;
    };
    // The lists my_append_face_near gives, from the elements the index finds
    // near the curve, where at most one vertex and one edge are kept: each
    // then stands in its list once for each of the face's rings holding it,
    // and the order of the walk does not matter. False, with nothing listed
    // or kept, where the walk is needed.
    auto indexedNear = [&](const std::vector<GkVertex*>& nearVertices, const std::vector<GkEdge*>& nearEdges,
                           const GkFaceuse* upward) {
        GkVertex* vertex = nullptr;
        unsigned long vertexRings = 0;
        for (GkVertex* v : nearVertices) {
            const unsigned long rings = my_rings_holding(*v, upward);
            if (rings == 0 || vertexBeyond(*v))
                continue;
            if (vertex || rings == ~0UL)
                return false;
            vertex = v;
            vertexRings = rings;
        }
        GkEdge* edge = nullptr;
        EdgeKept edgeKept;
        for (GkEdge* e : nearEdges) {
            const unsigned long rings = my_rings_holding(*e, upward);
            if (rings == 0)
                continue;
            EdgeKept kept;
            if (edgeTest(*e, kept))
                continue;
            // An edge twice in the face's rings is tested twice by the walk.
            if (edge || rings != 1)
                return false;
            edge = e;
            edgeKept = kept;
        }
        for (unsigned long k = 0; k < vertexRings; ++k)
            vertices.Add(vertex);
        if (edge) {
            edges.Add(edge);
            if (edgeKept.keep)
                measures->KeepEdgeBox(*edge, edgeKept.held, edgeKept.box);
        }
        return true;
    };
    // The lists the walk gives, from the walk of the face's rings that hold
    // an element the index finds near the curve, in the face's order: a ring
    // holding none lists nothing, as every element the tests keep is found
    // near. False, with nothing listed or kept, where the walk is needed.
    auto ringsNear = [&](const std::vector<GkVertex*>& nearVertices, const std::vector<GkEdge*>& nearEdges,
                         const GkFaceuse* upward) {
        constexpr unsigned long kRoom = 16;
        const GkLoopuse* rings[kRoom];
        unsigned long count = 0;
        for (GkVertex* v : nearVertices)
            if (!my_add_rings_holding<GkVertexuse>(*v, upward, rings, kRoom, count))
                return false;
        for (GkEdge* e : nearEdges)
            if (!my_add_rings_holding<GkEdgeuse>(*e, upward, rings, kRoom, count))
                return false;
        if (count == 0)
            return true;
        GkLoopuse* loopuseBuffer[16];
        GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
        face.GetUpwardLoopuses(loopuses);
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            bool held = false;
            for (unsigned long k = 0; k < count && !held; ++k)
                held = rings[k] == loopuses[l];
            if (held)
                my_append_ring_near(loopuses[l], vertices, edges, vertexBeyond, edgeBeyond);
        }
        return true;
    };
    auto answeredNear = [&](GkFaceElementIndex& index) {
        std::vector<GkVertex*> nearVertices;
        std::vector<GkEdge*> nearEdges;
        if (!index.Near(curveBox, tolerance, nearVertices, nearEdges))
            return false;
        const GkFaceuse* upward = face.GetUpwardFaceuse();
        if (!upward)
            return false;
        return indexedNear(nearVertices, nearEdges, upward) || ringsNear(nearVertices, nearEdges, upward);
    };
    // The boxes kept here were found without a report, or are dropped.
    struct KeptQuietly {
        GkCurveClassMeasures* measures;
        unsigned long reports;
        ~KeptQuietly()
        {
            if (measures && gkos_ReportCount() != reports)
                measures->DropEdgeBoxes();
        }
    } quietly{measures, gkos_ReportCount()};
    if (!gktopo_IsCompositeFace(&face)) {
        if (my_plain_face(face)) {
            if (GkFaceElementIndex* index = GkFaceElementIndex::LiveFor(face)) {
                if (answeredNear(*index))
                    return;
            } else {
                // The walk as ever, each element it meets filed on the way.
                learning = GkFaceElementIndex::LearningFor(face);
            }
            my_append_face_near(face, vertices, edges, vertexBeyond, edgeBeyond);
            if (learning)
                learning->Learned();
            return;
        }
        face.GetVertices(vertices);
        face.GetEdges(edges);
        my_keep_near(vertices, 0, vertexBeyond);
        my_keep_near(edges, 0, edgeBeyond);
        return;
    }
    // A composite lists its members' elements once each; the members share
    // many, and over a slab with many holes there are thousands, so they are
    // ruled out by box before the repeats are found.
    GkFace* memberBuffer[16];
    GkTA<GkFace*> members(16, memberBuffer, 0);
    static_cast<const GkCFace&>(face).GetFaces(members);
    for (unsigned long m = 0; m < members.GetSize(); ++m) {
        if (my_plain_face(*members[m])) {
            my_append_face_near(*members[m], vertices, edges, vertexBeyond, edgeBeyond);
            continue;
        }
        GkVertex* vertexBuffer[64];
        GkTA<GkVertex*> someVertices(64, vertexBuffer, 0);
        members[m]->GetVertices(someVertices);
        my_keep_near(someVertices, 0, vertexBeyond);
        vertices.Append(someVertices);
        GkEdge* edgeBuffer[64];
        GkTA<GkEdge*> someEdges(64, edgeBuffer, 0);
        members[m]->GetEdges(someEdges);
        my_keep_near(someEdges, 0, edgeBeyond);
        edges.Append(someEdges);
    }
    my_keep_first(vertices);
    my_keep_first(edges);
}

size_t GkFaceElementIndex::Slots::Find(const void* key) const
{
    if (m_aTable.empty())
        return kNone;
    const size_t mask = m_aTable.size() - 1;
    for (size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
        if (m_aTable[at].first == key)
            return m_aTable[at].second;
        if (m_aTable[at].first == nullptr)
            return kNone;
    }
}

void GkFaceElementIndex::Slots::Grow(size_t size)
{
    std::vector<std::pair<const void*, size_t>> old;
    old.swap(m_aTable);
    m_aTable.assign(size, {nullptr, 0});
    m_ulUsed = 0;
    for (const auto& slot : old)
        if (slot.first)
            Insert(slot.first, slot.second);
}

void GkFaceElementIndex::Slots::Reserve(size_t count)
{
    size_t size = m_aTable.empty() ? 64 : m_aTable.size();
    while (2 * count > size)
        size *= 2;
    if (size != m_aTable.size())
        Grow(size);
}

void GkFaceElementIndex::Slots::Insert(const void* key, size_t value)
{
    if (2 * (m_ulUsed + 1) > m_aTable.size())
        Grow(m_aTable.empty() ? 64 : 2 * m_aTable.size());
    Put(key, value);
}

void GkFaceElementIndex::Slots::InsertMany(const Entry* entries, size_t from, size_t to)
{
    Reserve(m_ulUsed + (to - from));
    for (size_t i = from; i < to; ++i)
        Put(entries[i].element, i);
}

GkFaceElementIndex::GkFaceElementIndex(const GkFace& face)
    : m_pOuter(t_faceIndex), m_pFace(&face), m_bLive(false), m_bMerging(false), m_bRow(true), m_bLearning(true),
      m_bWalked(false), m_dCell(0.0), m_dVertexTolerance(0.0), m_dEdgeTolerance(0.0), m_ulVertices(0), m_ulEdges(0), m_ulStamp(0),
      m_ulFiled(0)
{
    t_faceIndex = this;
    const GkBrep* brep = face.GetBrep();
    m_bLive = brep && brep->GetVertexList() && brep->GetEdgeList() && typeid(face) == typeid(GkFace) &&
              !gktopo_IsCompositeFace(&face);
}

// The walk meets an element again in each ring holding it, and it stands
// in the row once each time: a repeat costs a box tested more, where the
// look-up of each element would cost more than the walks spared.
void GkFaceElementIndex::Learn(GkVertex* vertex)
{
    Entry entry;
    if (m_bLive && VertexEntry(vertex, entry))
        m_aEntries.push_back(entry);
}

void GkFaceElementIndex::Learn(GkEdge* edge, bool plain, GkExtent3d bound)
{
    Entry entry;
    if (m_bLive && EdgeEntry(edge, plain ? &bound : nullptr, entry))
        m_aEntries.push_back(entry);
}

// The elements of the entries not yet looked up, the latest entry of an
// element filed for it.
void GkFaceElementIndex::FileEntries()
{
    if (m_ulFiled < m_aEntries.size())
        m_aEntryOf.InsertMany(m_aEntries.data(), m_ulFiled, m_aEntries.size());
    m_ulFiled = m_aEntries.size();
}

void GkFaceElementIndex::Learned()
{
    m_bLearning = false;
    if (m_aEntries.size() < kRowEntries)
        m_bLive = false;
    if (!m_bLive)
        return;
    m_ulVertices = VertexCount();
    m_ulEdges = EdgeCount();
}

GkFaceElementIndex* GkFaceElementIndex::LearningFor(const GkFace& face)
{
    GkFaceElementIndex* const live = t_faceIndex;
    // A face is learnt only between merges, and only a face of many loops.
    if (!live || !live->m_bLive || !live->m_bLearning || live->m_bMerging || live->m_pFace != &face)
        return nullptr;
    const GkFaceuse* upward = face.GetUpwardFaceuse();
    if (!upward || upward->GetSize() < kRowLoops) {
        live->m_bLive = false;
        live->m_bLearning = false;
        return nullptr;
    }
    // The first walk is left unlearnt: learning it cost about as much as a
    // second walk, which a face of one curve never makes. The face is read
    // as the later walk finds it, the merges between followed by none.
    if (!live->m_bWalked) {
        live->m_bWalked = true;
        return nullptr;
    }
    return live;
}

void GkFaceElementIndex::BeforeMergeAll(const GkCurveClass& cc)
{
    for (GkFaceElementIndex* index = t_faceIndex; index; index = index->m_pOuter)
        index->BeforeMerge(cc);
}

void GkFaceElementIndex::AfterMergeAll(const GkCurveClass& cc)
{
    for (GkFaceElementIndex* index = t_faceIndex; index; index = index->m_pOuter)
        index->AfterMerge(cc);
}

void GkFaceElementIndex::EndAll()
{
    for (GkFaceElementIndex* index = t_faceIndex; index; index = index->m_pOuter)
        index->m_bLive = false;
}

GkFaceElementIndex::GkFaceElementIndex(const GkFace& face, unsigned long curves)
    : m_pOuter(t_faceIndex), m_pFace(&face), m_bLive(false), m_bMerging(false), m_bRow(false), m_bLearning(false),
      m_bWalked(false), m_dCell(0.0), m_dVertexTolerance(0.0), m_dEdgeTolerance(0.0), m_ulVertices(0), m_ulEdges(0), m_ulStamp(0),
      m_ulFiled(0)
{
    t_faceIndex = this;
    const GkBrep* brep = face.GetBrep();
    if (!brep || !brep->GetVertexList() || !brep->GetEdgeList() || typeid(face) != typeid(GkFace) ||
        gktopo_IsCompositeFace(&face))
        return;
    GkTA<GkVertex*> vertices(*brep->GetContext());
    GkTA<GkEdge*> edges(*brep->GetContext());
    face.GetVertices(vertices);
    face.GetEdges(edges);
    // The grid's cells cut the span of the face's own elements into as
    // many along a side as the square root of the curves to come: a few
    // elements of the loops they make to a cell.
    GkExtent3d span;
    bool any = false;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        if (!vertices[i])
            return;
        if (any)
            span.AddPoint3d(vertices[i]->GetPoint());
        else
            span = GkExtent3d(vertices[i]->GetPoint());
        any = true;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkExtent3d box;
        if (!edges[i] || !my_edge_bound(*edges[i], box))
            return;
        if (any) {
            span.AddPoint3d(box.GetMin());
            span.AddPoint3d(box.GetMax());
        } else {
            span = box;
        }
        any = true;
    }
    if (!any || !my_finite_box(span))
        return;
    const GkVector3d lo = span.GetMin(), hi = span.GetMax();
    const double size = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
    const double side = std::sqrt((double)(curves ? curves : 1));
    m_dCell = size / side;
    if (!(m_dCell > 0.0) || !std::isfinite(m_dCell))
        return;
    m_sOrigin = lo;
    m_bLive = true;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        Add(vertices[i]);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        Add(edges[i]);
    m_ulVertices = VertexCount();
    m_ulEdges = EdgeCount();
}

GkFaceElementIndex::~GkFaceElementIndex() { t_faceIndex = m_pOuter; }

GkFaceElementIndex* GkFaceElementIndex::LiveFor(const GkFace& face)
{
    GkFaceElementIndex* const live = t_faceIndex;
    // Nothing is answered from the index while a merge it has not followed
    // yet is under way.
    return live && live->m_bLive && !live->m_bLearning && !live->m_bMerging && live->m_pFace == &face ? live
                                                                                                       : nullptr;
}

unsigned long GkFaceElementIndex::VertexCount() const { return m_pFace->GetBrep()->GetVertexList()->GetSize(); }

unsigned long GkFaceElementIndex::EdgeCount() const { return m_pFace->GetBrep()->GetEdgeList()->GetSize(); }

bool GkFaceElementIndex::Cell(const GkVector3d& p, long c[3]) const
{
    const double at[3] = {(p.x - m_sOrigin.x) / m_dCell, (p.y - m_sOrigin.y) / m_dCell, (p.z - m_sOrigin.z) / m_dCell};
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(at[k]))
            return false;
        const double f = std::floor(at[k]);
        c[k] = f < -(double)kIndexReach ? -kIndexReach : f > (double)(kIndexReach - 1) ? kIndexReach - 1 : (long)f;
    }
    return true;
}

unsigned long long GkFaceElementIndex::Key(long x, long y, long z) const
{
    const unsigned long long mask = (1ULL << 21) - 1;
    return (((unsigned long long)(x + kIndexReach) & mask) << 42) |
           (((unsigned long long)(y + kIndexReach) & mask) << 21) | ((unsigned long long)(z + kIndexReach) & mask);
}

void GkFaceElementIndex::Place(size_t entry)
{
    if (m_bRow)
        return;
    long lo[3], hi[3];
    const GkExtent3d& box = m_aEntries[entry].box;
    if (!Cell(box.GetMin(), lo) || !Cell(box.GetMax(), hi)) {
        m_bLive = false;
        return;
    }
    const double cells = (double)(hi[0] - lo[0] + 1) * (double)(hi[1] - lo[1] + 1) * (double)(hi[2] - lo[2] + 1);
    if (cells > (double)kEntryCells) {
        m_aWide.push_back(entry);
        return;
    }
    for (long x = lo[0]; x <= hi[0]; ++x)
        for (long y = lo[1]; y <= hi[1]; ++y)
            for (long z = lo[2]; z <= hi[2]; ++z)
                m_aCells[Key(x, y, z)].push_back(entry);
}

// An element met again has its box and tolerance read afresh: its cells
// from before stay, finding it where it no longer reaches at worst.
bool GkFaceElementIndex::VertexEntry(GkVertex* vertex, Entry& entry)
{
    const GkVector3d p = vertex->GetPoint();
    entry = Entry{vertex, false, GkExtent3d(p)};
    const double tolerance = vertex->GetTolerance();
    if (!my_finite_box(entry.box) || !std::isfinite(tolerance)) {
        m_bLive = false;
        return false;
    }
    if (tolerance > m_dVertexTolerance)
        m_dVertexTolerance = tolerance;
    return true;
}

bool GkFaceElementIndex::EdgeEntry(GkEdge* edge, const GkExtent3d* bound, Entry& entry)
{
    entry = Entry{edge, true, bound ? *bound : GkExtent3d()};
    const double tolerance = edge->GetTolerance();
    if ((!bound && !my_edge_bound(*edge, entry.box)) || !std::isfinite(tolerance)) {
        m_bLive = false;
        return false;
    }
    if (tolerance > m_dEdgeTolerance)
        m_dEdgeTolerance = tolerance;
    return true;
}

void GkFaceElementIndex::Add(GkVertex* vertex)
{
    Entry entry;
    if (m_bLive && VertexEntry(vertex, entry))
        Store(entry);
}

void GkFaceElementIndex::Add(GkEdge* edge)
{
    Entry entry;
    if (m_bLive && EdgeEntry(edge, nullptr, entry))
        Store(entry);
}

// The element's entry, new or refreshed in its place, and its cells.
void GkFaceElementIndex::Store(const Entry& entry)
{
    FileEntries();
    size_t at = m_aEntryOf.Find(entry.element);
    if (at != Slots::kNone) {
        // A box read again unchanged lies in the cells it was filed in: a
        // second filing would only follow the first in each, where a search
        // meets the entry first and passes the repeats.
        const GkVector3d a0 = m_aEntries[at].box.GetMin(), a1 = m_aEntries[at].box.GetMax();
        const GkVector3d b0 = entry.box.GetMin(), b1 = entry.box.GetMax();
        const bool same = a0.x == b0.x && a0.y == b0.y && a0.z == b0.z && a1.x == b1.x && a1.y == b1.y &&
                          a1.z == b1.z;
        m_aEntries[at] = entry;
        if (same)
            return;
    } else {
        at = m_aEntries.size();
        m_aEntries.push_back(entry);
        if (!m_bRow)
            m_aSeen.push_back(0);
        m_aEntryOf.Insert(entry.element, at);
        m_ulFiled = m_aEntries.size();
    }
    Place(at);
}

void GkFaceElementIndex::BeforeMerge(const GkCurveClass& cc)
{
    m_aNamed.clear();
    m_aCrossed.clear();
    m_aMade.clear();
    m_bMerging = true;
    // A face still to be learnt is learnt as the merges leave it.
    if (!m_bLive || m_bLearning)
        return;
    FileEntries();
    // Nothing may have come or gone since the last merge followed.
    if (VertexCount() != m_ulVertices || EdgeCount() != m_ulEdges) {
        m_bLive = false;
        return;
    }
    for (unsigned long j = 0; j < cc.GetSize(); ++j) {
        const GkCurveInterval& piece = cc[j];
        // A piece classified on nothing is merged into neither side: an
        // intersection crossing the face's loops outside it, between ends
        // on its edges.
        const bool passed = piece.m_sInteriorClass.GetPointClass() == GK_POINT_UNKNOWN &&
                            piece.m_sInteriorClass.GetObject() == nullptr;
        const GkPointClass* classes[3] = {&piece.m_sStartClass, &piece.m_sInteriorClass, &piece.m_sEndClass};
        for (int k = 0; k < 3; ++k) {
            GkObject* object = classes[k]->GetObject();
            const long kind = classes[k]->GetPointClass();
            if (k == 1 && (passed || (kind == GK_POINT_ON_FACE && object == m_pFace)))
                continue;
            // A free end: the merge makes its vertex.
            if ((kind == GK_POINT_ON_FACE && object == m_pFace && k != 1) ||
                (kind == GK_POINT_UNKNOWN && object == nullptr && k != 1))
                continue;
            if (kind == GK_POINT_ON_VERTEX && k != 1 && object && object->IsKindOf(GK_TYPE_VERTEX) &&
                m_aEntryOf.Find(object) != Slots::kNone) {
                m_aNamed.push_back(static_cast<GkVertex*>(object));
                continue;
            }
            // An end on an edge of the face: a merge that splits it there
            // adds an edge and a vertex, which no merge followed does.
            if (kind == GK_POINT_ON_EDGE && k != 1 && object && object->IsKindOf(GK_TYPE_EDGE) &&
                m_aEntryOf.Find(object) != Slots::kNone) {
                m_aCrossed.push_back(static_cast<GkEdge*>(object));
                continue;
            }
            m_bLive = false;
            return;
        }
        if (!passed)
            m_aMade.push_back(j);
    }
}

void GkFaceElementIndex::AfterMerge(const GkCurveClass& cc)
{
    m_bMerging = false;
    if (!m_bLive || m_bLearning)
        return;
    FileEntries();
    // Each piece merged made one edge and nothing else did: read before
    // anything named, which might have gone otherwise, is touched.
    if (EdgeCount() != m_ulEdges + m_aMade.size()) {
        m_bLive = false;
        return;
    }
    std::vector<GkEdge*>& made = m_aMadeEdges;
    std::vector<GkVertex*>& ends = m_aEnds;
    std::vector<GkVertex*>& fresh = m_aFresh;
    made.clear();
    ends.clear();
    fresh.clear();
    for (unsigned long j : m_aMade) {
        if (j >= cc.GetSize()) {
            m_bLive = false;
            return;
        }
        const GkPointClass& interior = cc[j].m_sInteriorClass;
        GkObject* object = interior.GetObject();
        if (interior.GetPointClass() != GK_POINT_ON_EDGE || !object || !object->IsKindOf(GK_TYPE_EDGE) ||
            m_aEntryOf.Find(object) != Slots::kNone) {
            m_bLive = false;
            return;
        }
        GkEdge* edge = static_cast<GkEdge*>(object);
        GkVertex* start = edge->GetStartVertex();
        GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
        if (!start || !end) {
            m_bLive = false;
            return;
        }
        made.push_back(edge);
        ends.push_back(start);
        ends.push_back(end);
    }
    for (GkVertex* vertex : ends)
        if (m_aEntryOf.Find(vertex) == Slots::kNone && std::find(fresh.begin(), fresh.end(), vertex) == fresh.end())
            fresh.push_back(vertex);
    if (VertexCount() != m_ulVertices + fresh.size()) {
        m_bLive = false;
        return;
    }
    const size_t before = m_aEntries.size();
    for (GkEdge* edge : made)
        Add(edge);
    // The vertices named or made, and every edge at them, are read afresh.
    m_aNamed.insert(m_aNamed.end(), ends.begin(), ends.end());
    GkTA<GkEdge*> around(*m_pFace->GetBrep()->GetContext());
    // A vertex named twice (a piece's end at a vertex is among the made
    // edge's ends too) is read the second time as the first left it: the
    // reads edit nothing the index reads. Few are named; of many, each is
    // read as often as named.
    const bool once = m_aNamed.size() <= 32;
    for (size_t i = 0; m_bLive && i < m_aNamed.size(); ++i) {
        GkVertex* vertex = m_aNamed[i];
        if (once && std::find(m_aNamed.begin(), m_aNamed.begin() + i, vertex) != m_aNamed.begin() + i)
            continue;
        Add(vertex);
        vertex->GetEdges(around);
        for (unsigned long k = 0; k < around.GetSize(); ++k) {
            const size_t found = around[k] ? m_aEntryOf.Find(around[k]) : Slots::kNone;
            if (found == Slots::kNone) {
                m_bLive = false;
                break;
            }
            if (found < before)
                Add(around[k]);
        }
    }
    // An edge an end lay on, still whole: a point merged there may have
    // widened the tolerances of the edge or of its ends, and through them
    // of the face's edges at those ends, so all are read afresh. An edge
    // at those ends the index does not hold is none of the face's, as
    // nothing came: the walk would not meet it.
    for (size_t i = 0; m_bLive && i < m_aCrossed.size(); ++i) {
        GkEdge* edge = m_aCrossed[i];
        GkVertex* start = edge->GetStartVertex();
        GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
        if (!start || !end) {
            m_bLive = false;
            return;
        }
        Add(edge);
        for (GkVertex* vertex : {start, end}) {
            Add(vertex);
            vertex->GetEdges(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k)
                if (around[k] && m_aEntryOf.Find(around[k]) != Slots::kNone)
                    Add(around[k]);
        }
    }
    m_ulVertices += fresh.size();
    m_ulEdges += made.size();
}

bool GkFaceElementIndex::Near(const GkExtent3d& box, double tolerance, std::vector<GkVertex*>& vertices,
                              std::vector<GkEdge*>& edges)
{
    vertices.clear();
    edges.clear();
    // A ring longer than the walk follows is left to the walk.
    if (!m_bLive || m_aEntries.size() > kGkLoopuseRingSteps / 2 || !my_finite_box(box) || !std::isfinite(tolerance) ||
        tolerance < 0.0)
        return false;
    // Elements that came or went since the last merge followed end it.
    if (VertexCount() != m_ulVertices || EdgeCount() != m_ulEdges) {
        m_bLive = false;
        return false;
    }
    const GkBrep* brep = m_pFace->GetBrep();
    const double brepTolerance = brep ? brep->GetTolerance() : 0.0;
    if (!std::isfinite(brepTolerance))
        return false;
    const double vertexReach = std::fmax(tolerance + m_dVertexTolerance, 1000.0 * std::fabs(brepTolerance));
    const double edgeReach = 2.0 * (tolerance + m_dEdgeTolerance);
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    const double size = std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)),
                                  std::fmax(std::fmax(std::fabs(lo.y), std::fabs(hi.y)),
                                            std::fmax(std::fabs(lo.z), std::fabs(hi.z))));
    const double reach = std::fmax(vertexReach, edgeReach);
    GkExtent3d wide = box;
    wide.ExpandAbsolute(reach * (1.0 + 1e-6) + 1e-9 * (1.0 + size));
    if (!my_finite_box(wide))
        return false;
    if (m_bRow) {
        for (const Entry& entry : m_aEntries) {
            if (wide.AreDisjoint(entry.box) != 0)
                continue;
            if (entry.edge)
                edges.push_back(static_cast<GkEdge*>(entry.element));
            else
                vertices.push_back(static_cast<GkVertex*>(entry.element));
        }
        return true;
    }
    long a[3], b[3];
    if (!Cell(wide.GetMin(), a) || !Cell(wide.GetMax(), b))
        return false;
    const double cells = (double)(b[0] - a[0] + 1) * (double)(b[1] - a[1] + 1) * (double)(b[2] - a[2] + 1);
    if (cells > (double)kQueryCells)
        return false;
    ++m_ulStamp;
    auto take = [&](size_t at) {
        if (m_aSeen[at] == m_ulStamp)
            return;
        m_aSeen[at] = m_ulStamp;
        const Entry& entry = m_aEntries[at];
        if (wide.AreDisjoint(entry.box) != 0)
            return;
        if (entry.edge)
            edges.push_back(static_cast<GkEdge*>(entry.element));
        else
            vertices.push_back(static_cast<GkVertex*>(entry.element));
    };
    for (size_t i = 0; i < m_aWide.size(); ++i)
        take(m_aWide[i]);
    for (long x = a[0]; x <= b[0]; ++x)
        for (long y = a[1]; y <= b[1]; ++y)
            for (long z = a[2]; z <= b[2]; ++z) {
                auto found = m_aCells.find(Key(x, y, z));
                if (found == m_aCells.end())
                    continue;
                for (size_t at : found->second)
                    take(at);
            }
    return true;
}

long GkCurveClass::IntersectVertices(const GkTA<GkVertex*>& vertices, const GkSurface& surface, int surfaceCheck)
{
    if (m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    const double length = GkCurveClassMeasures::Length(*this, *m_pCurve, m_sInterval);
    const double accuracy = length / 100.0;
    WorkingSurface working(surface, nullptr);
    // A vertex farther from the curve's box than the largest distance at
    // which it could be taken lies farther from the curve too: the faces of
    // many loops are passed vertex by vertex otherwise, each a global solve.
    GkExtent3d curveBox;
    const int boxed = GkCurveClassMeasures::Box(*this, *m_pCurve, m_sInterval, curveBox) == 1000;
    if (vertices.GetSize() == 0)
        return 1000;
    // One array serves every vertex, emptied before each solve, rather than
    // records set up afresh for each: no record past those in use is read.
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* V = vertices[i];
        if (V == nullptr)
            continue;
        const double tol = m_dTolerance + V->GetTolerance();
        if (boxed && gkcc_VertexBeyond(*V, m_dTolerance, surfaceCheck, curveBox))
            continue;
        solutions.ReSet();
        const double zero = 0.0;
        long status =
            m_pCurve->GlobalPointSolve(m_sInterval, 3, V->GetPoint(), accuracy, &zero, nullptr, 1, solutions);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
            const double d = solutions[s].m_sStart.m_dValue;
            const double t = solutions[s].m_sStart[0];
            if (d > tol) {
                if (!surfaceCheck)
                    continue;
                GkSurface* copy = nullptr;
                status = working.Get(copy);
                if (status != 1000)
                    return status;
                int found = 0;
                GkVector3d SV, C, SC;
                status = my_surface_point(*copy, V->GetPoint(), tol, found, SV);
                if (status != 1000)
                    return status;
                if (!found)
                    continue;
                status = m_pCurve->EvaluatePoint(t, C);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                status = my_surface_point(*copy, C, tol, found, SC);
                if (status != 1000)
                    return status;
                if (!found || (SC - SV).Length() > tol || d > 1000.0 * my_brep_tolerance(V))
                    continue;
            }
            status = my_insert(*this, my_class(GK_POINT_ON_VERTEX, V, d, 0.0), t);
            if (status != 1000)
                return status;
        }
    }
    return 1000;
}

namespace {

// Curve/edge (or curve/trim) intersection results into classes.
long my_insert_solutions(GkCurveClass* cc, GkSolutionArray& solutions, GkEdge* edge)
{
    const GkCurve* curve = cc->GetCurve();
    const GkExtent1d interval = cc->GetInterval();
    const double classifiedLength = interval.GetLength();
    for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
        const GkSolution& sol = solutions[s];
        const double a0 = sol.m_sStart[0], b0 = sol.m_sEnd[0];
        const double a1 = sol.m_sStart[1], b1 = sol.m_sEnd[1];
        const bool point = sol.m_lType == GK_ST_SINGLE_VALUE ||
                           std::fabs(a0 - b0) < 1e-12 * (std::fabs(a0) + 1.0) ||
                           std::fabs(a1 - b1) < 1e-12 * (std::fabs(a1) + 1.0);
        if (point) {
            if (cc->GetIgnoreTangency() && edge && edge->GetCurve()) {
                GkVector3d c[2], e[2];
                long status = curve->Evaluate(a0, 1, 0, c);
                if (status == 1000)
                    status = edge->GetCurve()->Evaluate(a1, 1, 0, e);
                double angle = 0.0;
                if (status == 1000)
                    status = c[1].AngleBetween(e[1], angle);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                if (angle > my_pi / 2.0)
                    angle = my_pi - angle;
                if (angle < my_five_degrees && !interval.IsValueOnBoundary(a0, 1e-12))
                    continue;
            }
            long status = my_insert(*cc, my_class(GK_POINT_ON_EDGE, edge, sol.m_sStart.m_dValue, a1), a0);
            if (status != 1000)
                return status;
            continue;
        }
        if (sol.m_lType != GK_ST_RANGE_OF_VALUES || a0 > b0)
            continue;
        GkCurveInterval piece(GkExtent1d(a0, b0));
        piece.m_sStartClass = my_class(GK_POINT_ON_EDGE, edge, sol.m_sStart.m_dValue, a1);
        piece.m_sInteriorClass = my_class(GK_POINT_ON_EDGE, edge, 0.0, 0.0);
        piece.m_sEndClass = my_class(GK_POINT_ON_EDGE, edge, sol.m_sEnd.m_dValue, b1);
        const double ratio = classifiedLength > 0.0 ? (b0 - a0) / classifiedLength : 1.0;
        const double m = std::max(sol.m_sStart.m_dValue, sol.m_sEnd.m_dValue);
        long status = 1000;
        if (edge && m < edge->GetTolerance() / 100.0) {
            status = cc->InsertCurveInterval(piece);
        } else if (cc->GetIgnoreTangency() && ratio < 0.5) {
            // A short grazing run: only its ends count, and only at the ends
            // of the classified interval.
            const double e = 1e-6 * classifiedLength;
            if (std::fabs(a0 - interval.GetMin()) <= e || std::fabs(a0 - interval.GetMax()) <= e)
                status = my_insert(*cc, piece.m_sStartClass, a0);
            if (status == 1000 && (std::fabs(b0 - interval.GetMin()) <= e || std::fabs(b0 - interval.GetMax()) <= e))
                status = my_insert(*cc, piece.m_sEndClass, b0);
        } else {
            status = cc->InsertCurveInterval(piece);
        }
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Parameter-space intersections re-solved in model space.
long my_refine_cci_in_3d(const GkSurface& surface, const GkCurve& uvCurve, const GkExtent1d& uvInterval,
                         const GkCurve& curve, const GkExtent1d& interval, double tolerance, int refineAll,
                         GkSolutionArray& solutions)
{
    GkCrvOnSurf image(const_cast<GkCurve&>(uvCurve), const_cast<GkSurface&>(surface), nullptr, 0);
    for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
        GkSolution& sol = solutions[s];
        if (sol.m_lType != GK_ST_SINGLE_VALUE)
            continue;
        GkVector3d a[2], b[2];
        long status = image.Evaluate(sol.m_sStart[0], 1, 0, a);
        if (status == 1000)
            status = curve.Evaluate(sol.m_sStart[1], 1, 0, b);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        const double d = (a[0] - b[0]).Length();
        if (!refineAll) {
            double angle = 0.0;
            status = a[1].AngleBetween(b[1], angle);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            if (angle > my_five_degrees && angle < my_pi - my_five_degrees)
                continue;
        }
        int found = 0;
        double t = 0.0, u = 0.0, distance = 0.0;
        status = image.LocalCurveIntersect(uvInterval, curve, interval, tolerance, sol.m_sStart[0], sol.m_sStart[1],
                                           found, t, u, distance);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (found && distance < d) {
            sol.m_sStart.m_dValue = distance;
            sol.m_sStart[0] = t;
            sol.m_sStart[1] = u;
        }
    }
    return 1000;
}

// The ends of a curve that is one straight segment over the interval, its
// points running from one end to the other without turning back: a line, or
// a B-spline of degree 1 with two control points (positive weights when it is
// rational).
bool my_straight_ends(const GkCurve& curve, const GkExtent1d& interval, GkVector3d& a, GkVector3d& b)
{
    if (!curve.IsKindOf(GK_TYPE_LINE)) {
        if (curve.GetType() != 14033)
            return false;
        const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
        if (spline.GetDegree() != 1 || spline.GetNumberControlPoints() != 2)
            return false;
        if (spline.IsRational()) {
            GkVector3d P;
            double w0 = 0.0, w1 = 0.0;
            if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, P, w0) != 1000 ||
                spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 1, P, w1) != 1000 || !(w0 > 0.0 && w1 > 0.0))
                return false;
        }
    }
    return curve.EvaluatePoint(interval.GetMin(), a) == 1000 && curve.EvaluatePoint(interval.GetMax(), b) == 1000;
}

// The least distance between the segments [p0, p1] and [q0, q1].
double my_segment_distance(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& q0, const GkVector3d& q1)
{
    const GkVector3d d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    double s = 0.0, t = 0.0;
    if (a <= 1e-300 && e <= 1e-300)
        return r.Length();
    if (a <= 1e-300) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.Dot(r);
        if (e <= 1e-300) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.Dot(d2), denom = a * e - b * b;
            s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).Length();
}

// One span of a curve over an interval that is an arc of a circle: the
// circle (centre, unit normal turning with the parameter, radius) and the
// arc's angular middle and half-angle.
struct ArcOfCircle {
    GkVector3d centre, normal, middle;
    double radius = 0.0, half = 0.0;
};

// The circle of the rational quadratic span whose control points (read into
// P) start at index first: equal legs, positive weights and a middle weight
// that is the cosine of the half-angle; false for any other span.
struct SpanArc {
    GkVector3d centre, normal;
    double radius = 0.0, cosHalf = 0.0, sinHalf = 0.0;
};

bool my_span_arc(const GkBSplineCurve& spline, unsigned long first, GkVector3d P[3], SpanArc& span)
{
    double w[3];
    for (unsigned long k = 0; k < 3; ++k)
        if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, first + k, P[k], w[k]) != 1000)
            return false;
    if (!(w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0))
        return false;
    const GkVector3d leg = P[1] - P[0], other = P[2] - P[1], chord = P[2] - P[0];
    const double a = leg.Length(), b = other.Length(), c = chord.Length();
    if (!(a > 1e-300 && c > 1e-300) || std::fabs(a - b) > 1e-12 * (a + b))
        return false;
    const double cosHalf = leg.Dot(chord) / (a * c);
    const double sinHalf = (leg * chord).Length() / (a * c);
    if (!(cosHalf > 1e-3 && sinHalf > 1e-6) || std::fabs(w[1] / std::sqrt(w[0] * w[2]) - cosHalf) > 1e-12)
        return false;
    GkVector3d normal = leg * chord;
    normal = normal * (1.0 / normal.Length());
    GkVector3d inward = normal * leg;
    inward = inward * (1.0 / inward.Length());
    span.radius = c / (2.0 * sinHalf);
    span.centre = P[0] + inward * span.radius;
    span.normal = normal;
    span.cosHalf = cosHalf;
    span.sinHalf = sinHalf;
    return true;
}

// A rational quadratic B-spline of one span whose legs are equal and whose
// middle weight is the cosine of the half-angle is an arc of less than half a
// circle; its other points are checked to lie on that circle.
bool my_arc_of_circle(const GkCurve& curve, const GkExtent1d& interval, ArcOfCircle& arc)
{
    if (curve.GetType() != 14033)
        return false;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    if (spline.GetDim() != 3 || spline.GetDegree() != 2 || spline.GetNumberControlPoints() != 3 ||
        !spline.IsRational())
        return false;
    GkVector3d P[3];
    SpanArc span;
    if (!my_span_arc(spline, 0, P, span))
        return false;
    arc.radius = span.radius;
    arc.centre = span.centre;
    arc.normal = span.normal;
    const double slack = 1e-9 * arc.radius;
    if (std::fabs((P[2] - arc.centre).Length() - arc.radius) > slack)
        return false;
    GkVector3d ends[2];
    const double at[5] = {0.0, 1.0, 0.25, 0.5, 0.75};
    for (int k = 0; k < 5; ++k) {
        GkVector3d X;
        if (curve.EvaluatePoint(interval.Evaluate(at[k]), X) != 1000 ||
            std::fabs((X - arc.centre).Length() - arc.radius) > slack)
            return false;
        if (k < 2)
            ends[k] = (X - arc.centre) * (1.0 / arc.radius);
    }
    GkVector3d middle = ends[0] + ends[1];
    const double m = middle.Length();
    if (!(m > 1e-6))
        return false;
    arc.middle = middle * (1.0 / m);
    arc.half = std::atan2((ends[0] * ends[1]).Length(), ends[0].Dot(ends[1])) / 2.0;
    return true;
}

// The distance between two arcs of one circle depends only on the angle
// between their points, rising with it up to half a turn; while the two arcs
// together stay within that, every minimum of the distance lies at its least
// value. True when that least value, with the circles' mismatch, is within
// the bound.
bool my_arcs_meet(const ArcOfCircle& p, const ArcOfCircle& q, double bound)
{
    const double mismatch = (p.centre - q.centre).Length() + std::fabs(p.radius - q.radius) +
                            p.radius * (p.normal * q.normal).Length();
    if (!(mismatch <= bound / 25.0))
        return false;
    const double apart = std::atan2((p.middle * q.middle).Length(), p.middle.Dot(q.middle));
    if (!(apart + p.half + q.half < 3.0))
        return false;
    const double gap = std::max(0.0, apart - p.half - q.half);
    return 2.0 * p.radius * std::sin(gap / 2.0) + 2.0 * mismatch <= bound;
}

// A segment along the axis of an arc's circle, through a point of the
// circle: their squared distance is the arc's chord to that point, which
// rises with the angle up to half a turn, plus the square of the height
// along the axis, which is convex; so again every minimum lies at the least
// distance. True when that distance, with the segment's mismatch, is within
// the bound.
bool my_arc_meets_ruling(const ArcOfCircle& arc, const GkVector3d& q0, const GkVector3d& q1, double bound)
{
    const GkVector3d d = q1 - q0;
    const double length = d.Length();
    if (!(length > 1e-300))
        return false;
    const double h0 = (q0 - arc.centre).Dot(arc.normal), h1 = (q1 - arc.centre).Dot(arc.normal);
    const GkVector3d foot = q0 - arc.normal * h0;
    const double r = (foot - arc.centre).Length();
    const double mismatch = (d * arc.normal).Length() + std::fabs(r - arc.radius);
    if (!(mismatch <= bound / 25.0) || !(r > 0.0))
        return false;
    const GkVector3d towards = (foot - arc.centre) * (1.0 / r);
    const double apart = std::atan2((arc.middle * towards).Length(), arc.middle.Dot(towards));
    if (!(apart + arc.half < 3.0))
        return false;
    const double chord = 2.0 * arc.radius * std::sin(std::max(0.0, apart - arc.half) / 2.0);
    const double height =
        (h0 <= 0.0 && h1 >= 0.0) || (h1 <= 0.0 && h0 >= 0.0) ? 0.0 : std::min(std::fabs(h0), std::fabs(h1));
    return std::sqrt(chord * chord + height * height) + 2.0 * mismatch <= bound;
}

// A rational quadratic B-spline whose every span is an arc of one circle:
// the interior knots are double, so each span's three control points are its
// own, and each span passes the test of my_arc_of_circle against the same
// circle. Whole when the interval runs over the natural interval, the curve
// closes and its spans turn once round. The interval lies within the natural
// interval.
struct CircleOfArcs {
    GkVector3d centre, normal, start;
    double radius = 0.0;
    bool whole = false;
};

// What my_circle_of_arcs finds of a curve whatever the interval: whether
// its spans are arcs of one circle, that circle, how far the spans turn and
// the end control points.
struct CircleOfCurve {
    bool circle = false;
    GkVector3d centre, normal, first, last;
    double radius = 0.0, turned = 0.0;
};

bool my_circle_of_curve(const GkBSplineCurve& spline, unsigned long n, const double* knots, CircleOfCurve& found)
{
    unsigned long const spans = (n - 1) / 2;
    double turned = 0.0;
    for (unsigned long j = 0; j < spans; ++j) {
        GkVector3d P[3];
        SpanArc span;
        if (!my_span_arc(spline, 2 * j, P, span))
            return false;
        const GkVector3d& normal = span.normal;
        const double radius = span.radius;
        const GkVector3d& centre = span.centre;
        if (j == 0) {
            found.centre = centre;
            found.normal = normal;
            found.radius = radius;
        }
        const double slack = 1e-9 * found.radius;
        // The same circle, turning the same way.
        if (std::fabs(radius - found.radius) > slack || (centre - found.centre).Length() > slack ||
            (normal * found.normal).Length() > 1e-9 || !(normal.Dot(found.normal) > 0.0))
            return false;
        if (std::fabs((P[0] - found.centre).Length() - found.radius) > slack ||
            std::fabs((P[2] - found.centre).Length() - found.radius) > slack)
            return false;
        const double at[3] = {0.25, 0.5, 0.75};
        for (int k = 0; k < 3; ++k) {
            GkVector3d X;
            const double t = knots[2 + 2 * j] + at[k] * (knots[3 + 2 * j] - knots[2 + 2 * j]);
            if (spline.EvaluatePoint(t, X) != 1000 || std::fabs((X - found.centre).Length() - found.radius) > slack)
                return false;
        }
        turned += 2.0 * std::atan2(span.sinHalf, span.cosHalf);
    }
    double w0 = 0.0, w1 = 0.0;
    if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, found.first, w0) != 1000 ||
        spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, n - 1, found.last, w1) != 1000)
        return false;
    found.turned = turned;
    found.circle = true;
    return true;
}

// The last few curves' findings, by the curve's stored knots and control
// points: a classification asks of each edge of the face for every curve
// laid on it, the silhouettes of a view one after the other on the same
// rims, and the spans' points cost far more than the look at the numbers.
// Equal numbers make an equal curve, whose findings are the same. Kept
// only for the outermost operation scope live on the thread: a later
// operation finds afresh, as it would alone.
struct CircleOfCurveMemo {
    static constexpr int kSlots = 4;
    static constexpr unsigned long kRoom = 36 + 4 * 33;
    struct Slot {
        unsigned long count = 0; // numbers held; 0 for an empty slot
        double numbers[kRoom];
        CircleOfCurve found;
    };
    Slot slots[kSlots];
    int next = 0;
    unsigned long scope = 0; // the operation scope the slots belong to
};

thread_local CircleOfCurveMemo t_circleOfCurve;

// The first n control points of a rational curve in space as
// GetControlPointsExpert gives them in homogeneous form (x, y, z, w), read
// from the record; false, with GetControlPointsExpert's answer and report,
// where the record is missing or shorter.
bool my_homogeneous_points(const GkBSplineCurve& spline, unsigned long n, double* out)
{
    const qd_curve* record = spline.GetQdNurbPointer();
    if (!record || !record->polygon || n == 0 || n - 1 > (unsigned long)record->polygon->last)
        return spline.GetControlPointsExpert(GK_POINT_FORM_HOMOGENEOUS, 0, n - 1, 4, out) == 1000;
    const qd_cpoint* points = record->polygon->points;
    for (unsigned long j = 0; j < n; ++j) {
        out[4 * j] = points[j].x;
        out[4 * j + 1] = points[j].y;
        out[4 * j + 2] = points[j].z == DBL_MAX ? 0.0 : points[j].z;
        out[4 * j + 3] = points[j].w;
    }
    return true;
}

bool my_circle_of_arcs(const GkCurve& curve, const GkExtent1d& interval, CircleOfArcs& circle)
{
    if (curve.GetType() != 14033)
        return false;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    unsigned long const n = spline.GetNumberControlPoints();
    if (spline.GetDim() != 3 || spline.GetDegree() != 2 || !spline.IsRational() || n < 5 || n > 33 || n % 2 == 0)
        return false;
    // The knots, then the control points as stored (homogeneous).
    double numbers[CircleOfCurveMemo::kRoom];
    double* const knots = numbers;
    if (spline.GetKnotsExpert(0, n + 2, knots) != 1000)
        return false;
    unsigned long const spans = (n - 1) / 2;
    if (!(knots[0] == knots[1] && knots[1] == knots[2] && knots[n] == knots[n + 1] && knots[n + 1] == knots[n + 2]))
        return false;
    for (unsigned long j = 0; j < spans; ++j) {
        // Span j runs over knots[2 + 2j] .. knots[3 + 2j]; its ends are double.
        if (!(knots[2 + 2 * j] < knots[3 + 2 * j]))
            return false;
        if (j + 1 < spans && knots[3 + 2 * j] != knots[4 + 2 * j])
            return false;
    }
    double const lo = knots[0], hi = knots[n + 2];
    double const slackT = 1e-12 * (std::fabs(lo) + 1.0 + std::fabs(hi));
    if (!(interval.GetMin() >= lo - slackT && interval.GetMax() <= hi + slackT && interval.GetMin() < interval.GetMax()))
        return false;
    unsigned long const count = n + 3 + 4 * n;
    CircleOfCurve found;
    const CircleOfCurve* known = nullptr;
    CircleOfCurveMemo& memo = t_circleOfCurve;
    unsigned long const scope = gkbsc_ArcScopeNumber();
    if (scope && memo.scope != scope) {
        for (CircleOfCurveMemo::Slot& slot : memo.slots)
            slot.count = 0;
        memo.next = 0;
        memo.scope = scope;
    }
    if (my_homogeneous_points(spline, n, numbers + n + 3) && scope) {
        for (const CircleOfCurveMemo::Slot& slot : memo.slots)
            if (slot.count == count && !std::memcmp(slot.numbers, numbers, count * sizeof(double))) {
                known = &slot.found;
                break;
            }
        if (!known) {
            my_circle_of_curve(spline, n, knots, found);
            CircleOfCurveMemo::Slot& slot = memo.slots[memo.next];
            memo.next = (memo.next + 1) % CircleOfCurveMemo::kSlots;
            std::memcpy(slot.numbers, numbers, count * sizeof(double));
            slot.count = count;
            slot.found = found;
            known = &slot.found;
        }
    } else {
        my_circle_of_curve(spline, n, knots, found);
        known = &found;
    }
    if (!known->circle)
        return false;
    circle.centre = known->centre;
    circle.normal = known->normal;
    circle.radius = known->radius;
    circle.start = known->first;
    circle.whole = interval.GetMin() == lo && interval.GetMax() == hi &&
                   (known->last - known->first).Length() <= 1e-9 * circle.radius &&
                   std::fabs(known->turned - 6.283185307179586) <= 1e-6;
    return true;
}

} // namespace

bool gkcc_StraightEnds(const GkCurve& curve, const GkExtent1d& interval, GkVector3d& a, GkVector3d& b)
{
    return my_straight_ends(curve, interval, a, b);
}

bool gkcc_CircleOfArcs(const GkCurve& curve, const GkExtent1d& interval, GkVector3d& centre, GkVector3d& normal,
                       double& radius, GkVector3d& start, bool& whole)
{
    CircleOfArcs circle;
    if (!my_circle_of_arcs(curve, interval, circle))
        return false;
    centre = circle.centre;
    normal = circle.normal;
    radius = circle.radius;
    start = circle.start;
    whole = circle.whole;
    return true;
}

namespace {

// A segment along the axis of a whole circle, through a point of it: as for
// an arc (my_arc_meets_ruling) the squared distance is the chord to the foot
// plus the square of the height, but round a whole circle the chord has two
// kinds of minimum: nothing at the foot, and the chord to the foot from the
// circle's start, where its parameter ends. True when both, with the
// segment's mismatch, are within the bound.
bool my_circle_meets_ruling(const CircleOfArcs& circle, const GkVector3d& q0, const GkVector3d& q1, double bound)
{
    if (!circle.whole)
        return false;
    const GkVector3d d = q1 - q0;
    const double length = d.Length();
    if (!(length > 1e-300))
        return false;
    const double h0 = (q0 - circle.centre).Dot(circle.normal), h1 = (q1 - circle.centre).Dot(circle.normal);
    const GkVector3d foot = q0 - circle.normal * h0;
    const double r = (foot - circle.centre).Length();
    const double mismatch = (d * circle.normal).Length() + std::fabs(r - circle.radius);
    if (!(mismatch <= bound / 25.0) || !(r > 0.0))
        return false;
    const GkVector3d towards = (foot - circle.centre) * (1.0 / r);
    const GkVector3d from = (circle.start - circle.centre) * (1.0 / circle.radius);
    const double chord = circle.radius * (from - towards).Length();
    const double height =
        (h0 <= 0.0 && h1 >= 0.0) || (h1 <= 0.0 && h0 >= 0.0) ? 0.0 : std::min(std::fabs(h0), std::fabs(h1));
    return std::sqrt(chord * chord + height * height) + 2.0 * mismatch <= bound;
}

// Two circles on one axis (within a billionth): no point of one comes nearer
// the other than the distance between their rims in a plane through the
// axis, less the circles' mismatch. True when that is more than the gap.
bool my_circles_apart(const CircleOfArcs& a, const CircleOfArcs& b, double gap)
{
    const double tilt = (a.normal * b.normal).Length();
    const double scale = a.radius + b.radius;
    if (!(tilt <= 1e-9))
        return false;
    const GkVector3d offset = b.centre - a.centre;
    const double along = offset.Dot(a.normal);
    const double lateral = (offset - a.normal * along).Length();
    if (!(lateral <= 1e-9 * scale))
        return false;
    const double across = a.radius - b.radius;
    const double least = std::sqrt(along * along + across * across) - lateral - 2.0 * b.radius * tilt - 1e-9 * scale;
    return least > gap;
}

// The distance from a point to the segment [q0, q1].
double my_point_segment_distance(const GkVector3d& p, const GkVector3d& q0, const GkVector3d& q1)
{
    const GkVector3d d = q1 - q0;
    const double L = d.Dot(d);
    const double s = L > 1e-300 ? std::min(1.0, std::max(0.0, (p - q0).Dot(d) / L)) : 0.0;
    return (q0 + d * s - p).Length();
}

// A segment in the plane of a whole circle (within a 25th of the near
// bound). For a point of the segment the nearest point of the circle lies
// along the radius through it, at the distance between the radius and the
// point's distance from the centre; that distance is convex along the
// segment, so the minima of the distance between the two lie where the
// segment crosses the circle (nothing), at the segment's nearest point to the
// centre when that is outside the circle, at the segment's ends, or where the
// circle's parameter ends (its start) against the segment. True when each of
// these, with the mismatch, is within the near bound or beyond the far one.
bool my_segment_clear_of_circle(const CircleOfArcs& circle, const GkVector3d& p0, const GkVector3d& p1, double near,
                                double far, bool& beyond)
{
    beyond = false;
    if (!circle.whole)
        return false;
    const double h0 = (p0 - circle.centre).Dot(circle.normal), h1 = (p1 - circle.centre).Dot(circle.normal);
    const double mismatch = std::max(std::fabs(h0), std::fabs(h1)) + 1e-9 * circle.radius;
    if (!(mismatch <= near / 25.0))
        return false;
    const GkVector3d a0 = p0 - circle.normal * h0, a1 = p1 - circle.normal * h1;
    const GkVector3d d = a1 - a0;
    const double L = d.Dot(d);
    if (!(L > 1e-300))
        return false;
    const double s = std::min(1.0, std::max(0.0, (circle.centre - a0).Dot(d) / L));
    const double least = (a0 + d * s - circle.centre).Length();
    const double r = circle.radius;
    const double values[6] = {least > r ? least - r : 0.0,
                              std::fabs((a0 - circle.centre).Length() - r),
                              std::fabs((a1 - circle.centre).Length() - r),
                              my_point_segment_distance(circle.start, p0, p1),
                              (circle.start - p0).Length(),
                              (circle.start - p1).Length()};
    bool allFar = true;
    for (int k = 0; k < 6; ++k) {
        if (!(values[k] + 2.0 * mismatch <= near || values[k] - 2.0 * mismatch > far))
            return false;
        allFar = allFar && values[k] - 2.0 * mismatch > far;
    }
    beyond = allFar;
    return true;
}

// A segment along the axis of a circle's arcs, through a point of the
// circle, as a ruling of a cylinder against its rim: as for
// my_arc_meets_ruling the squared distance is the chord to the foot plus
// the square of the height, each a function of one parameter, so its minima
// pair the height's least value with the chord's minima over the arcs: at
// the foot when the arcs pass it and at the arcs' ends. True when each of
// these, with the segment's mismatch, is within the near bound or beyond the
// far one.
bool my_ruling_clear_of_arcs(const CircleOfArcs& circle, const GkCurve& curve, const GkExtent1d& interval,
                             const GkVector3d& q0, const GkVector3d& q1, double near, double far, bool& beyond)
{
    beyond = false;
    const GkVector3d d = q1 - q0;
    if (!(d.Length() > 1e-300) || !(circle.radius > 0.0))
        return false;
    const double h0 = (q0 - circle.centre).Dot(circle.normal), h1 = (q1 - circle.centre).Dot(circle.normal);
    const GkVector3d foot = q0 - circle.normal * h0;
    const double r = (foot - circle.centre).Length();
    const double mismatch = (d * circle.normal).Length() + std::fabs(r - circle.radius) + 1e-9 * circle.radius;
    if (!(mismatch <= near / 25.0) || !(r > 0.0))
        return false;
    const double height =
        (h0 <= 0.0 && h1 >= 0.0) || (h1 <= 0.0 && h0 >= 0.0) ? 0.0 : std::min(std::fabs(h0), std::fabs(h1));
    // Angles about the normal from the circle's start.
    const GkVector3d e1 = (circle.start - circle.centre) * (1.0 / circle.radius);
    const GkVector3d e2 = circle.normal * e1;
    const double turn = 6.283185307179586;
    auto angle = [&](const GkVector3d& p) {
        const GkVector3d w = p - circle.centre;
        const double a = std::atan2(w.Dot(e2), w.Dot(e1));
        return a < 0.0 ? a + turn : a;
    };
    auto from = [turn](double a, double base) { return std::fmod(a - base + 2.0 * turn, turn); };
    GkVector3d ends[2];
    if (curve.EvaluatePoint(interval.GetMin(), ends[0]) != 1000 ||
        curve.EvaluatePoint(interval.GetMax(), ends[1]) != 1000)
        return false;
    const double footAngle = angle(foot);
    bool footInside = true;
    if (!circle.whole) {
        GkVector3d middle;
        if (curve.EvaluatePoint(interval.Evaluate(0.5), middle) != 1000)
            return false;
        const double a0 = angle(ends[0]);
        const double sweep = from(angle(ends[1]), a0);
        // A sweep the ends leave in doubt, or arcs not turning that way.
        if (!(sweep > 1e-6 && sweep < turn - 1e-6) || !(from(angle(middle), a0) < sweep))
            return false;
        const double at = from(footAngle, a0);
        footInside = at <= sweep + 1e-9 || at >= turn - 1e-9;
    }
    const GkVector3d towards = (foot - circle.centre) * (1.0 / r);
    double values[3];
    int count = 0;
    if (footInside)
        values[count++] = height;
    for (const GkVector3d& end : ends) {
        const double chord = circle.radius * ((end - circle.centre) * (1.0 / circle.radius) - towards).Length();
        values[count++] = std::sqrt(chord * chord + height * height);
    }
    bool allFar = true;
    for (int k = 0; k < count; ++k) {
        if (!(values[k] + 2.0 * mismatch <= near || values[k] - 2.0 * mismatch > far))
            return false;
        allFar = allFar && values[k] - 2.0 * mismatch > far;
    }
    beyond = allFar;
    return true;
}

} // namespace

namespace {

// gkcc_EdgeBeyond against the curve's box, the box asked for (once, boxed
// then 1 or 0) only when the edge's grown box does not surely meet it.
bool my_edge_beyond_lazily(const GkCurveClass& cc, const GkEdge& edge, double tolerance, const GkCurve& curve,
                           const GkExtent1d& interval, const GkBoxOfEnds& ends, GkExtent3d& curveBox, int& boxed)
{
    if (boxed == 0)
        return false;
    // The edge's box as gkcc_EdgeBeyond grows it.
    GkExtent3d edgeBox;
    if (GkCurveClassMeasures::EdgeBox(cc, edge, edgeBox) != 1000)
        return false;
    edgeBox.ExpandAbsolute(2.0 * (tolerance + edge.GetTolerance()));
    if (boxed > 0)
        return edgeBox.AreDisjoint(curveBox) != 0;
    if (ends.SurelyMeets(edgeBox, 0.0) == 1)
        return false;
    boxed = GkCurveClassMeasures::Box(cc, curve, interval, curveBox) == 1000;
    return boxed && edgeBox.AreDisjoint(curveBox) != 0;
}

// How far the point lies from the plane's rectangle as the approaches below
// measure it: the foot of the perpendicular clamped into the domain, which
// is where the point solve on a plane puts it. With the plane's axes
// orthonormal that foot is the nearest point of the rectangle, so along a
// segment, or over a convex combination of points, the distance is at most
// its largest value at the segment's ends or at the points.
double my_rectangle_distance(const GkPlane& plane, const GkVector3d& point)
{
    GkVector2d uv;
    plane.ProjectPointToUVDomain(point, uv);
    uv = plane.GetNaturalUVDomain().ClampPoint2d(uv);
    GkVector3d foot;
    plane.EvaluatePointFast(uv, foot);
    return (point - foot).Length();
}

// Whether the approaches of a straight curve [p0, p1] to an edge, on a
// plane of its own (not a working surface), can change nothing, whatever
// the solve finds: an approach acts only where a point of the curve lies
// more than half the tolerance off the plane, or a point of the edge more
// than half the edge's tolerance. The curve is measured at its ends and the
// edge, a B-spline of positive weights, at its control points, whose hull
// holds it; each within a quarter of its bound, less a margin for the
// roundings of the measures.
bool my_approaches_idle(const GkSurface& surface, const GkSurface* workingSurface, const GkVector3d& p0,
                        const GkVector3d& p1, const GkEdge& edge, double tolerance)
{
    const GkCurve* curve = edge.GetCurve();
    if (workingSurface || typeid(surface) != typeid(GkPlane) || !curve || curve->GetType() != 14033)
        return false;
    const GkPlane& plane = static_cast<const GkPlane&>(surface);
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(*curve);
    const double edgeBound = std::min(edge.GetTolerance(), tolerance) / 4.0;
    const double curveBound = tolerance / 4.0;
    auto size = [](const GkVector3d& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); };
    double scale = 1.0 + std::max({size(p0), size(p1), size(plane.GetPosition()->GetOrigin())});
    const unsigned long n = spline.GetNumberControlPoints();
    if (n < 2 || n > 64)
        return false;
    GkVector3d points[64];
    for (unsigned long i = 0; i < n; ++i) {
        double w = 0.0;
        if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, points[i], w) != 1000 || !(w > 0.0))
            return false;
        scale = std::max(scale, 1.0 + size(points[i]));
    }
    const double margin = 1e-12 * scale;
    for (const GkVector3d& end : {p0, p1})
        if (!(my_rectangle_distance(plane, end) + 4.0 * margin <= curveBound))
            return false;
    for (unsigned long i = 0; i < n; ++i)
        if (!(my_rectangle_distance(plane, points[i]) + 4.0 * margin <= edgeBound))
            return false;
    return true;
}

} // namespace

long GkCurveClass::IntersectEdges(const GkTA<GkEdge*>& edges, const GkSurface& surface, int surfaceCheck,
                                  GkSurface* workingSurface)
{
    if (m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    const double length = GkCurveClassMeasures::Length(*this, *m_pCurve, m_sInterval);
    WorkingSurface working(surface, workingSurface);
    // An edge whose box lies farther from the curve's box than the two
    // tolerances neither approaches nor meets the curve: the large faces
    // of many loops are passed edge by edge otherwise.
    // The curve's box is asked for only when an edge's box does not surely
    // meet it: the edges kept here mostly end where the curve does.
    const GkBoxOfEnds ends(*m_pCurve, m_sInterval);
    GkExtent3d curveBox;
    int boxed = -1; // not asked yet
    if (!ends.Known())
        boxed = GkCurveClassMeasures::Box(*this, *m_pCurve, m_sInterval, curveBox) == 1000;
    GkVector3d p0, p1;
    const bool straight = surfaceCheck && my_straight_ends(*m_pCurve, m_sInterval, p0, p1);
    // One array of crossings serves every edge, as in IntersectVertices.
    GkSolution crossingRoom[20];
    GkSolutionArray solutions(20, crossingRoom);
    ArcOfCircle arc;
    const bool circular = surfaceCheck && !straight && my_arc_of_circle(*m_pCurve, m_sInterval, arc);
    // A curve of several arcs of one circle, as a rolled edge along a hole's
    // rim: against the hole's seam, or a rim on the same axis.
    CircleOfArcs round;
    const bool rounded = surfaceCheck && !straight && !circular && my_circle_of_arcs(*m_pCurve, m_sInterval, round);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* E = edges[i];
        if (E == nullptr || E->GetCurve() == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        const GkCurve* edgeCurve = E->GetCurve();
        const double tol = m_dTolerance + E->GetTolerance();
        if (my_edge_beyond_lazily(*this, *E, m_dTolerance, *m_pCurve, m_sInterval, ends, curveBox, boxed))
            continue;
        double w = tol;
        // The squared distance between two straight segments is convex, so
        // each of its minima lies at the least distance: where that is well
        // within the tolerance, no approach can be far enough apart to count.
        GkVector3d q0, q1;
        bool meeting = surfaceCheck && straight && my_straight_ends(*edgeCurve, E->GetInterval(), q0, q1) &&
                       my_segment_distance(p0, p1, q0, q1) <= tol / 4.0;
        // Likewise two arcs of one circle, as a ray along a face's rounded
        // boundary and that boundary's edge, and an arc and a segment along
        // its axis through its circle, as the rays and edges of a cylinder.
        ArcOfCircle edgeArc;
        if (circular && !meeting) {
            if (my_arc_of_circle(*edgeCurve, E->GetInterval(), edgeArc))
                meeting = my_arcs_meet(arc, edgeArc, tol / 4.0);
            else if (my_straight_ends(*edgeCurve, E->GetInterval(), q0, q1))
                meeting = my_arc_meets_ruling(arc, q0, q1, tol / 4.0);
        } else if (surfaceCheck && straight && !meeting && my_arc_of_circle(*edgeCurve, E->GetInterval(), edgeArc)) {
            meeting = my_arc_meets_ruling(edgeArc, p0, p1, tol / 4.0);
        }
        // Curves that stay farther apart than the search reaches (the
        // approaches asked for lie within a hundredth of the curve's length)
        // and than any approach could count at give it nothing to find.
        bool apart = false;
        // Apart with every least distance beyond the reach: the curves stay
        // farther apart than any crossing could be, so there is none to solve.
        bool clear = false;
        CircleOfArcs edgeRound;
        if (rounded && !meeting) {
            if (round.whole && my_straight_ends(*edgeCurve, E->GetInterval(), q0, q1))
                meeting = my_circle_meets_ruling(round, q0, q1, tol / 4.0);
            else if (my_circle_of_arcs(*edgeCurve, E->GetInterval(), edgeRound))
                apart = my_circles_apart(round, edgeRound,
                                         2.0 * std::max(length / 100.0, tol + 1000.0 * my_brep_tolerance(E)));
        } else if (surfaceCheck && straight && !meeting && my_circle_of_arcs(*edgeCurve, E->GetInterval(), edgeRound)) {
            // A ray across a face bounded by a whole circle: what it finds
            // at the crossings is too near to count, the rest too far. So
            // for a cylinder's ruling against its rim's arcs.
            const double far = 2.0 * std::max(length / 100.0, tol + 1000.0 * my_brep_tolerance(E));
            apart = my_segment_clear_of_circle(edgeRound, p0, p1, tol / 4.0, far, clear) ||
                    my_ruling_clear_of_arcs(edgeRound, *edgeCurve, E->GetInterval(), p0, p1, tol / 4.0, far, clear);
        }
        // On a plane that both keep to, no approach can act: not solved.
        const bool idle = surfaceCheck && straight && !meeting && !apart &&
                          my_approaches_idle(surface, workingSurface, p0, p1, *E, tol);
        if (surfaceCheck && !meeting && !apart && !idle) {
            GkSolution buffer[20];
            GkSolutionArray approaches(20, buffer);
            const double accuracy = length / 100.0;
            long status = m_pCurve->GlobalCurveSolve(m_sInterval, *edgeCurve, E->GetInterval(), 3, tol, &accuracy,
                                                     nullptr, 1, approaches);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            if (approaches.GetSize() == 0)
                continue;
            const double brepTolerance = my_brep_tolerance(E);
            for (unsigned long s = 0; s < approaches.GetSize(); ++s) {
                if (!(approaches[s].m_sStart.m_dValue > tol / 2.0))
                    continue;
                GkVector3d P, Q, SP, SQ;
                status = m_pCurve->EvaluatePoint(approaches[s].m_sStart[0], P);
                if (status == 1000)
                    status = edgeCurve->EvaluatePoint(approaches[s].m_sStart[1], Q);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                GkSurface* copy = nullptr;
                status = working.Get(copy);
                if (status != 1000)
                    return status;
                int foundP = 0, foundQ = 0;
                status = my_surface_point(*copy, P, tol, foundP, SP);
                if (status != 1000)
                    return status;
                if (!foundP)
                    continue;
                status = my_surface_point(*copy, Q, tol, foundQ, SQ);
                if (status != 1000)
                    return status;
                if (!foundQ || (SP - SQ).Length() > tol)
                    continue;
                const double dP = (P - SP).Length();
                const double dQ = (Q - SQ).Length();
                if (dP + dQ > 1000.0 * brepTolerance)
                    continue;
                if (dP > w / 2.0 || dQ > w / 2.0)
                    w = 2.0 * dP + 2.0 * dQ;
                if (dQ > E->GetTolerance() / 2.0 && dQ < 1000.0 * brepTolerance) {
                    status = E->SetTolerance(2.0 * dQ, 1);
                    if (status != 1000) {
                        GKCC_REPORT(status);
                        return status;
                    }
                }
            }
        }
        if (clear)
            continue;
        solutions.ReSet();
        long status = m_pCurve->GlobalCurveIntersect(m_sInterval, *edgeCurve, E->GetInterval(), w, solutions);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (solutions.GetSize() > 0) {
            status = my_insert_solutions(this, solutions, E);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

// ---- trim boundaries in parameter space -----------------------------------------

long GkCurveClass::IntersectTSBound(const GkFace* face)
{
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (surface == nullptr || m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    // A cache of the surface lent by its holder outside the manager serves
    // when the manager has none, rather than a second one built for it.
    GkTrimSrfCache* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface)
                                ? nullptr
                                : GkLentTrimCache::For(surface);
    if (cache == nullptr)
        cache = static_cast<GkTrimSrfCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface));
    if (cache == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn hold(cache);
    GkSolution buffer[20];
    GkSolutionArray solutions(20, buffer);

    const bool treeUsable = cache->m_bTrimsImplanted && !cache->m_bStale && cache->m_pTree != nullptr;
    if (!treeUsable) {
        // The vertex places the lender keeps between its point tests.
        GkVertexPlaces* const places = GkLentTrimCache::PlacesFor(cache);
        // Every loop of the faces that share the surface.
        GkFace* faceBuffer[16];
        GkTA<GkFace*> faces(16, faceBuffer, 0);
        GkObject* owner = surface->GetOwner();
        if (gktopo_IsCompositeFace(owner))
            static_cast<GkCFace*>(owner)->GetFaces(faces);
        else if (owner && owner->IsKindOf(16002))
            faces.Add(static_cast<GkFace*>(owner));
        else
            faces.Add(const_cast<GkFace*>(face));
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkLoopuse* loopuseBuffer[16];
            GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
            faces[f]->GetUpwardLoopuses(loopuses);
            for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
                GkVertexuse* vuBuffer[32];
                GkTA<GkVertexuse*> vertexuses(32, vuBuffer, 0);
                loopuses[l]->GetVertexuses(vertexuses);
                for (unsigned long v = 0; v < vertexuses.GetSize(); ++v) {
                    GkVector2d uv;
                    long status = places ? places->ComputeUVPoint(*vertexuses[v], uv)
                                         : vertexuses[v]->ComputeUVPoint(uv);
                    if (status != 1000) {
                        GKCC_REPORT(status);
                        return status;
                    }
                    int found = 0;
                    double t = 0.0, distance = 0.0;
                    status = m_pCurve->DropPoint(m_sInterval, GkVector3d(uv.x, uv.y, 0.0), nullptr, 1e-6, nullptr,
                                                 found, t, distance);
                    if (status != 1000) {
                        GKCC_REPORT(status);
                        return status;
                    }
                    if (found) {
                        status = my_insert(*this,
                                           my_class(GK_POINT_ON_VERTEX, vertexuses[v]->GetVertex(), distance, 0.0), t);
                        if (status != 1000)
                            return status;
                    }
                }
                GkEdgeuse* euBuffer[32];
                GkTA<GkEdgeuse*> edgeuses(32, euBuffer, 0);
                loopuses[l]->GetEdgeuses(edgeuses);
                for (unsigned long e = 0; e < edgeuses.GetSize(); ++e) {
                    GkEdgeuse* use = edgeuses[e];
                    GkEdge* edge = use ? use->GetEdge() : nullptr;
                    const GkCurve* trim = use ? use->GetUVTrimCurve() : nullptr;
                    if (trim == nullptr || edge == nullptr || edge->GetCurve() == nullptr) {
                        GKCC_REPORT(1006);
                        return 1006;
                    }
                    solutions.ReSet();
                    long status =
                        m_pCurve->GlobalCurveIntersect(m_sInterval, *trim, trim->GetNaturalInterval(), 1e-6, solutions);
                    if (status == 1000)
                        status = my_refine_cci_in_3d(*surface, *m_pCurve, m_sInterval, *edge->GetCurve(),
                                                     edge->GetInterval(), 2.0 * edge->GetTolerance(),
                                                     m_bDo3DRefinement, solutions);
                    if (status == 1000)
                        status = my_insert_solutions(this, solutions, edge);
                    if (status != 1000) {
                        GKCC_REPORT(status);
                        return status;
                    }
                }
            }
        }
        return 1000;
    }

    // The tree of implanted trims: only the leaves the curve's box meets.
    GkExtent3d box;
    if (m_pCurve->GetType() == 14010) {
        long status = m_pCurve->CalculateBoundingBox(m_sInterval, &box, nullptr);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    } else {
        my_search_cache held(*m_pCurve);
        GkCurveCache* curveCache = held.Get();
        if (curveCache == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        box = curveCache->GetTree()->GetTopNode()->m_sBox;
    }
    GkExtent2d uvBox(box);
    uvBox.ExpandAbsolute(1e-6);
    GkTreeNode* nodeBuffer[64];
    GkTA<GkTreeNode*> nodes(64, nodeBuffer, 0);
    long status = cache->FindUVNodes(uvBox, nodes);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    GkTA<GkTreeNode*> leaves(64, nullptr, 0);
    leaves.SetContext(GetContext());
    for (unsigned long n = 0; n < nodes.GetSize(); ++n)
        if (nodes[n] && nodes[n]->m_pChild1 == nullptr)
            leaves.Add(nodes[n]);

    if (m_bIsRayfire && m_pCurve->GetDim() == 2 && leaves.GetSize() > 1)
        my_rayfire_leaves(*m_pCurve, m_sInterval, m_dTolerance, leaves);

    face->NewMark();
    for (unsigned long n = 0; n < leaves.GetSize(); ++n) {
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaves[n]->m_pObject);
        for (GkVertexList* entry = record ? record->m_sVertexList.GetFirstNode() : nullptr; entry;
             entry = entry->m_pNext) {
            GkVertexuse* use = entry->m_pVertexuse;
            if (use == nullptr || use->IsMarked())
                continue;
            use->Mark();
            const double radius = std::max(entry->m_sUVTolerance.Length(), 2.0 * m_dTolerance);
            int found = 0;
            double t = 0.0, distance = 0.0;
            status = m_pCurve->DropPoint(m_sInterval, GkVector3d(entry->m_sUV.x, entry->m_sUV.y, 0.0), nullptr,
                                         radius, nullptr, found, t, distance);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            if (found) {
                status = my_insert(*this, my_class(GK_POINT_ON_VERTEX, use->GetVertex(), distance, 0.0), t);
                if (status != 1000)
                    return status;
            }
        }
    }
    for (unsigned long n = 0; n < leaves.GetSize(); ++n) {
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaves[n]->m_pObject);
        for (GkCurveList* entry = record ? record->m_sCurveList.GetFirstNode() : nullptr; entry;
             entry = entry->m_pNext) {
            GkEdgeuse* use = static_cast<GkEdgeuse*>(entry->m_pTrim);
            GkEdge* edge = use ? use->GetEdge() : nullptr;
            if (edge == nullptr || edge->GetCurve() == nullptr) {
                GKCC_REPORT(1006);
                return 1006;
            }
            if (use->IsMarked())
                continue;
            use->Mark();
            const GkCurve* trim = use->GetUVTrimCurve();
            if (trim == nullptr) {
                double deviation = 0.0;
                GkBSplineCurve* made = nullptr;
                status = use->CreateUVTrimCurve(deviation, made, nullptr);
                if (status != 1000 || made == nullptr) {
                    status = status == 1000 ? 1006 : status;
                    GKCC_REPORT(status);
                    return status;
                }
                use->SetUVTrimCurve(made, deviation);
                trim = made;
            }
            solutions.ReSet();
            status = m_pCurve->GlobalCurveIntersect(m_sInterval, *trim, trim->GetNaturalInterval(),
                                                    2.0 * m_dTolerance, solutions);
            if (status == 1000)
                status = my_refine_cci_in_3d(*surface, *m_pCurve, m_sInterval, *edge->GetCurve(), edge->GetInterval(),
                                             1e-6, m_bDo3DRefinement, solutions);
            if (status == 1000)
                status = my_insert_solutions(this, solutions, edge);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

// ---- intersection results -----------------------------------------------------------

long GkCurveClass::InsertTopologyIntersections(GkSolutionArray& solutions)
{
    for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
        const GkSolution& sol = solutions[s];
        GkObject* object = sol.m_pObjects[0];
        if (sol.m_lType != GK_ST_RANGE_OF_VALUES || (object && object->GetType() == 16002) ||
            sol.m_sStart[0] > sol.m_sEnd[0])
            continue;
        GkCurveInterval piece(GkExtent1d(sol.m_sStart[0], sol.m_sEnd[0]));
        long status = piece.m_sStartClass.LoadFromIntersection(object, sol.m_sStart, 1);
        if (status == 1000)
            status = piece.m_sInteriorClass.LoadFromIntersection(object, sol.m_sStart, 1);
        if (status == 1000)
            status = piece.m_sEndClass.LoadFromIntersection(object, sol.m_sEnd, 1);
        if (status == 1000)
            status = InsertCurveInterval(piece);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    }
    for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
        const GkSolution& sol = solutions[s];
        if (sol.m_lType != GK_ST_SINGLE_VALUE)
            continue;
        GkPointClass pc;
        long status = pc.LoadFromIntersection(sol.m_pObjects[0], sol.m_sStart, 1);
        if (status == 1000)
            status = my_insert(*this, pc, sol.m_sStart[0]);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    }
    const double length = m_sInterval.GetLength();
    for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
        const GkSolution& sol = solutions[s];
        GkObject* object = sol.m_pObjects[0];
        if (sol.m_lType != GK_ST_RANGE_OF_VALUES || object == nullptr || object->GetType() != 16002)
            continue;
        if (!(sol.m_sStart[0] <= sol.m_sEnd[0] - length / 20.0))
            continue;
        long status = static_cast<GkFace*>(object)->CurveOnClassify(1, *this, 0, nullptr);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- deciding interiors -------------------------------------------------------------

namespace {

// One end of a piece asked at a face: known when the end lies on an edge or
// a vertex of it.
struct EndAnswer {
    bool known = false;
    int inside = 0;
    int unsure = 0;
    // The end is a vertex that the face does not use at all: whatever the
    // other end says, the piece cannot be a piece of this face.
    bool away = false;
};

long my_classify_end(const GkCurveClass& cc, const GkFace* F, const GkCurveInterval& I, bool atStart,
                     EndAnswer& answer)
{
    const GkPointClass& pc = atStart ? I.m_sStartClass : I.m_sEndClass;
    const GkOrTy direction = atStart ? 1 : 2;
    if (pc.m_lPointClass == GK_POINT_ON_EDGE) {
        if (pc.m_pObject == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        long status = F->EdgeCurveOnClassify(static_cast<const GkEdge*>(pc.m_pObject), pc.m_dTParam, *cc.GetCurve(),
                                             I.m_sExtent, direction, cc.GetTolerance(), answer.inside, answer.unsure);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        answer.known = true;
    } else if (pc.m_lPointClass == GK_POINT_ON_VERTEX) {
        if (pc.m_pObject == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        GkVertexuse* sector = nullptr;
        const double t = atStart ? I.m_sExtent.GetMin() : I.m_sExtent.GetMax();
        long status = F->FindVertexSector(static_cast<const GkVertex*>(pc.m_pObject), *cc.GetCurve(), cc.GetUVCurve(),
                                          t, direction, cc.GetTolerance(), 1, sector, answer.unsure);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        answer.inside = sector ? 1 : 0;
        answer.known = true;
        if (!sector) {
            GkFace* faceBuffer[16];
            GkTA<GkFace*> faces(16, faceBuffer, 0);
            static_cast<const GkVertex*>(pc.m_pObject)->GetFaces(faces);
            unsigned long at = 0;
            answer.away = !faces.FindElement(const_cast<GkFace*>(F), at);
        }
    }
    return 1000;
}

} // namespace

long GkCurveClass::ClassifyFaceInterval(unsigned long i, int sampling, const GkFace* face, const GkFace* onFace)
{
    if (i >= m_lSize || face == nullptr || m_pCurve == nullptr)
        return 1000;
    {
        const GkPointClass& interior = m_pData[i].m_sInteriorClass;
        if (onFace == nullptr && interior.m_lPointClass != GK_POINT_UNKNOWN)
            return 1000;
        if (onFace && !((interior.m_lPointClass == GK_POINT_ON_FACE || interior.m_lPointClass == GK_POINT_UNKNOWN) &&
                        interior.m_pObject == onFace))
            return 1000;
    }
    GkFace* faceBuffer[16];
    GkTA<GkFace*> faces(16, faceBuffer, 0);
    if (gktopo_IsCompositeFace(face))
        static_cast<const GkCFace*>(face)->GetFaces(faces);
    else
        faces.Add(const_cast<GkFace*>(face));

    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        const GkFace* F = faces[f];
        // The piece may have moved in storage while a face was asked.
        const GkCurveInterval I = m_pData[i];
        EndAnswer start, end;
        long status = 1000;
        {
            // Both ends often lie on one seam edge; on one edge they ask the
            // sector tests of its uses from the same points.
            GkSeamAnswers seams;
            std::optional<gkeu_FrameScope> frames;
            if (I.m_sStartClass.m_lPointClass == GK_POINT_ON_EDGE && I.m_sEndClass.m_lPointClass == GK_POINT_ON_EDGE &&
                I.m_sStartClass.m_pObject == I.m_sEndClass.m_pObject)
                frames.emplace();
            status = my_classify_end(*this, F, I, true, start);
            if (status == 1000)
                status = my_classify_end(*this, F, I, false, end);
        }
        if (status != 1000)
            return status;

        if (end.unsure) {
            if (start.known && end.known && start.inside == end.inside) {
                sampling = 0;
            } else if (!m_bIsRayfire) {
                const double L = m_pCurve->ApproximateLength(I.m_sExtent, 5);
                if (L < 10.0 * m_dTolerance) {
                    sampling = 0;
                    if (start.known && !end.known) {
                        end.inside = start.inside;
                        end.known = true;
                    } else if (end.known && !start.known) {
                        start.inside = end.inside;
                        start.known = true;
                    }
                } else if (start.away) {
                    // A doubtful end cannot pull in a piece whose other end
                    // lies off the face: a sample of it would be projected
                    // from afar and could land inside.
                    end.inside = start.inside;
                } else {
                    start.known = false;
                    end.known = false;
                    sampling = 1;
                }
            }
        }

        if (sampling && !start.known && !end.known && !m_bIsRayfire) {
            const double t = I.m_sExtent.Evaluate(0.4895);
            GkPointClass answer;
            if (m_pUVCurve) {
                GkVector3d uv;
                status = m_pUVCurve->EvaluatePoint(t, uv);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                status = F->PointClassify(GkVector2d(uv.x, uv.y), 0, 1, answer);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
            } else {
                GkVector3d P;
                status = m_pCurve->EvaluatePoint(t, P);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                F->Point3DClassify(P, m_dTolerance, 0, answer);
            }
            m_pData[i].m_sInteriorClass = answer;
            if (answer.m_lPointClass == GK_POINT_ON_FACE)
                break;
            continue;
        }

        bool inside = false;
        if (start.known && end.known) {
            if (start.inside != end.inside) {
                if (start.unsure && !end.unsure)
                    start.inside = end.inside;
                else if (end.unsure && !start.unsure)
                    end.inside = start.inside;
                if (start.inside != end.inside) {
                    if (I.m_sStartClass.m_dDeviation > I.m_sEndClass.m_dDeviation)
                        start.inside = end.inside;
                    else
                        end.inside = start.inside;
                }
            }
            inside = start.inside != 0;
        } else if (start.known) {
            inside = start.inside != 0;
        } else if (end.known) {
            inside = end.inside != 0;
        }
        if (inside) {
            GkPointClass& interior = m_pData[i].m_sInteriorClass;
            interior.m_lPointClass = GK_POINT_ON_FACE;
            interior.m_pObject = const_cast<GkFace*>(F);
            break;
        }
    }

    // Finishing: ends on the face take the interior's face.
    GkCurveInterval& piece = m_pData[i];
    if (piece.m_sInteriorClass.m_lPointClass == GK_POINT_ON_FACE) {
        if (piece.m_sStartClass.m_lPointClass == GK_POINT_ON_FACE)
            piece.m_sStartClass.m_pObject = piece.m_sInteriorClass.m_pObject;
        if (piece.m_sEndClass.m_lPointClass == GK_POINT_ON_FACE)
            piece.m_sEndClass.m_pObject = piece.m_sInteriorClass.m_pObject;
    }
    return 1000;
}

// ---- the fillet side-edge variant ---------------------------------------------------

GkFilletSideEdgeCurveClass::GkFilletSideEdgeCurveClass(const GkCurve* curve, const GkExtent1d& interval,
                                                       const GkCurve* uvCurve, double tolerance,
                                                       unsigned long capacity, GkCurveInterval* buffer)
    : GkCurveClass(curve, interval, uvCurve, tolerance, capacity, buffer)
{
}

GkFilletSideEdgeCurveClass::~GkFilletSideEdgeCurveClass() {}

long GkFilletSideEdgeCurveClass::IntersectVertices(const GkTA<GkVertex*>& vertices, const GkSurface&, int)
{
    if (m_pCurve == nullptr)
        return 1000;
    const double ends[2] = {m_sInterval.GetMin(), m_sInterval.GetMax()};
    for (double t : ends) {
        GkVector3d P;
        if (m_pCurve->EvaluatePoint(t, P) != 1000)
            continue;
        GkVertex* best = nullptr;
        double bestDistance = 0.0;
        for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
            if (vertices[v] == nullptr)
                continue;
            const double d = (vertices[v]->GetPoint() - P).Length();
            if (best == nullptr || d < bestDistance) {
                best = vertices[v];
                bestDistance = d;
            }
        }
        if (best && bestDistance < best->GetTolerance()) {
            int inserted = 0;
            InsertPointClass(my_class(GK_POINT_ON_VERTEX, best, bestDistance, 0.0), t, 1e20, inserted);
        }
    }
    return 1000;
}

long GkFilletSideEdgeCurveClass::IntersectEdges(const GkTA<GkEdge*>&, const GkSurface&, int, GkSurface*)
{
    return 1000;
}

// ---- merging into a B-rep and extraction ------------------------------------------

// Merging imprints topology through the B-rep's vertex and edge makers,
// which come with the classification's own merge work.
namespace {

bool my_is_kept(GkPointClassType code)
{
    return code == GK_POINT_IN_REGION || code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE;
}

// Deletes the guarded copy when the work ends before anything took it: an
// edge that went into the model before a refusal or an exhaustion unwound
// the making keeps its curves, and the model deletes them.
class my_unowned_copy_guard {
public:
    my_unowned_copy_guard() = default;
    ~my_unowned_copy_guard()
    {
        if (m_pCurve && !m_pCurve->GetOwner())
            delete m_pCurve;
    }
    my_unowned_copy_guard(const my_unowned_copy_guard&) = delete;
    my_unowned_copy_guard& operator=(const my_unowned_copy_guard&) = delete;
    void SetObj(GkCurve* curve) { m_pCurve = curve; }
    void Clear() { m_pCurve = nullptr; }

private:
    GkCurve* m_pCurve = nullptr;
};

// A plain B-spline copy of the curve in the context, trimmed to the extent;
// a curve that is not a B-spline curve is refused (1006).
long my_trimmed_copy(const GkContext& context, const GkCurve* curve, const GkExtent1d& extent, GkCurve*& out)
{
    out = nullptr;
    if (curve == nullptr || !curve->IsKindOf(14033)) {
        GKCC_REPORT(1006);
        return 1006;
    }
    GkCurve* copy = new (context) GkBSplineCurve(*static_cast<const GkBSplineCurve*>(curve));
    GkExtent1d range = extent;
    long status;
    try {
        status = copy->Trim(range);
    } catch (...) {
        delete copy;
        throw;
    }
    if (status != 1000) {
        delete copy;
        GKCC_REPORT(status);
        return status;
    }
    out = copy;
    return 1000;
}

// The interval of an edge on a trimmed copy: the piece's, but where the
// piece runs past the curve by a rounding the cut stopped at the curve's
// end, and an edge must not run past its curve.
GkExtent1d my_on_copy(const GkExtent1d& extent, const GkCurve& copy)
{
    GkExtent1d onCopy = extent;
    GkExtent1d const natural = copy.GetNaturalInterval();
    if (onCopy.m_dMin < natural.m_dMin)
        onCopy.m_dMin = natural.m_dMin;
    if (onCopy.m_dMax > natural.m_dMax)
        onCopy.m_dMax = natural.m_dMax;
    return onCopy;
}

} // namespace

// ---- merging into the B-rep -------------------------------------------------------

namespace {

template <class T> void my_reset(GkTA<T>* list)
{
    if (list)
        list->ReSet();
}

template <class T> void my_append(GkTA<T>* to, const GkTA<T>& from)
{
    if (to)
        to->Append(from);
}

// The class of a point on a face, with its UV parameters and deviation from
// the nearest solution; the trim-tree look-up is bypassed for the retries.
long my_compute_face_point_class(const GkVector3d& point, GkFace* face, double tolerance, GkPointClass& pc)
{
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (surface == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    pc.m_lPointClass = GK_POINT_ON_FACE;
    pc.m_pObject = face;
    const double base = face->GetTolerance() + tolerance;
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status = surface->GlobalPointSolve(face->GetUVDomain(), 0, point, base, nullptr, 1, solutions);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0) {
        GkTrimSrfCache* cache =
            static_cast<GkTrimSrfCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface));
        GkCacheCheckOutIn hold(cache);
        int unused = 0;
        GkTemporaryChangeValue<int> noTrimTree(cache ? cache->m_bUseTrims : unused, 0);
        for (double factor : {10.0, 100.0}) {
            solutions.ReSet();
            status = surface->GlobalPointSolve(face->GetUVDomain(), 0, point, factor * base, nullptr, 1, solutions);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            if (solutions.GetSize() > 0)
                break;
        }
        if (solutions.GetSize() == 0)
            return 1001;
    }
    double best = 1e20;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        const GkSolutionEnd& end = solutions[i].m_sStart;
        if (end.m_dValue < best) {
            best = end.m_dValue;
            pc.m_sUVParam.Set(end[0], end[1]);
            pc.m_dDeviation = end.m_dValue;
        }
    }
    return 1000;
}

void my_update_vertices(GkEdge* edge)
{
    GkVertex* start = edge->GetVertex();
    GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
    if (start)
        gkvtx_UpdateToleranceOnce(*start);
    if (end && end != start)
        gkvtx_UpdateToleranceOnce(*end);
}

// Whether the edge curve between s0 and s1 is the curve over the piece: two
// B-splines of one record run over the same parameters in the same sense.
// The distance sampling evaluates both at the same parameters then and finds
// each sample's foot where it started.
bool my_same_record_over(const GkCurve& curve, const GkExtent1d& piece, const GkCurve& other, double s0, double s1)
{
    return s0 < s1 && gk_SameSplineRecord(&curve, piece, &other, GkExtent1d(s0, s1));
}

// The largest distance between the curve over the piece and the edge curve
// between s0 and s1: 20 samples first, the curve's own count near the limit.
long my_max_distance(const GkCurve& curve, const GkExtent1d& piece, const GkEdge* edge, double s0, double s1,
                     double limit, double& distance)
{
    long status = curve.CurveMaxDistanceBetween(piece, *edge->GetCurve(), s0, s1, 20, nullptr, distance);
    if (status == 1000 && distance > limit)
        status = curve.CurveMaxDistanceBetween(piece, *edge->GetCurve(), s0, s1, 0, nullptr, distance);
    if (status != 1000)
        GKCC_REPORT(status);
    return status;
}

// Whether the samples of my_max_distance's first sampling, of a piece that is
// a straight B-spline of two points against a straight edge curve from s0 to
// s1, surely find no foot farther off than limit: the distance they would
// find then leaves the edge's tolerance as it is (and no second sampling is
// asked for), so they need not be taken. Both
// curves are affine in their parameters and the samples are taken at the same
// fractions of the two ranges, so each sample of the edge lies within delta,
// the larger distance of the two pairs of ends, of the piece's point its foot
// solve starts from. A foot the solve finds is off its perpendicular one by
// no more than its stop allows along the piece (a residual of 1e-8 in
// (C - P).C', C' the piece's speed, below 100 so that the solve does not
// scale it). The tangents agree, so every foot found is taken; the ends lie
// so close that every foot is found inside the piece, the first and the last
// at worst on the sampling's second try, and the search over the whole piece,
// which would make its cache, is never asked for. Under a live budget the
// samples' steps are charged, and so they are taken.
bool my_segment_along_line(const GkCurve& curve, const GkExtent1d& piece, const GkCurve& line, double s0, double s1,
                           double limit)
{
    if (!(limit > 0.0) || typeid(curve) != typeid(GkBSplineCurve) || typeid(line) != typeid(GkLine) ||
        gksolve_AnyBudgetLive())
        return false;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    const qd_curve* c = spline.GetQdNurbPointer();
    if (!c || c->degree != 1 || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots ||
        c->polygon->last != 1 || c->knotvector->last != 3)
        return false;
    const qd_cpoint* P = c->polygon->points;
    const double* U = c->knotvector->knots;
    // Without weights, or with one weight for both points: the weight sum is
    // then constant along the span and the point the polynomial one.
    bool const plain = P[0].w == -DBL_MAX && P[1].w == -DBL_MAX;
    bool const even = P[0].w == P[1].w && P[0].w > 0.0 && P[0].w < 1e100;
    if (!(plain || even) || P[0].z == DBL_MAX || P[1].z == DBL_MAX ||
        !(U[0] == U[1] && U[1] < U[2] && U[2] == U[3]))
        return false;
    // The piece is long enough for the foot solves' own check of their
    // interval, which reports a shorter one.
    double const a = piece.GetMin(), b = piece.GetMax();
    if (!(U[1] <= a && a < b && b <= U[2]) || !(b - a >= 1e-9 * (1.0 + std::fabs(a))))
        return false;
    GkVector3d A, B, Q0, Q1, onLine[2];
    if (curve.EvaluatePoint(a, A) != 1000 || curve.EvaluatePoint(b, B) != 1000 || line.EvaluatePoint(s0, Q0) != 1000 ||
        line.EvaluatePoint(s1, Q1) != 1000 || line.Evaluate(s0, 1, 0, onLine) != 1000)
        return false;
    GkVector3d const chord = B - A;
    double const length = chord.Length();
    double const speed = length / (b - a);
    double const delta = std::max((A - Q0).Length(), (B - Q1).Length());
    double const sense = s0 <= s1 ? 1.0 : -1.0;
    double const size = 1.0 + std::max(std::max(A.GetMaxDimension(), B.GetMaxDimension()),
                                       std::max(Q0.GetMaxDimension(), Q1.GetMaxDimension()));
    if (!(speed > 1e-6 && speed < 99.0 && std::isfinite(size)) || !(delta <= 1e-4 * length) ||
        !(sense * chord.Dot(onLine[1]) > 0.5 * length * onLine[1].Length()))
        return false;
    return delta + 1e-8 / speed + 1e-12 * size <= 0.5 * limit;
}

} // namespace

long GkCurveClass::MergePointClass(unsigned long k, GkTA<GkEdge*>* edges, GkTA<GkVertex*>* vertices)
{
    double t = 0.0;
    GkPointClass* pc = k <= m_lSize ? PointClassIndex(k, t) : nullptr;
    if (pc == nullptr || m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    GkPointClass* mate = PointClassMate(k);
    GkVector3d point;
    long status = m_pCurve->EvaluatePoint(t, point);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    GkEdge* oldEdge = pc->m_lPointClass == GK_POINT_ON_EDGE ? static_cast<GkEdge*>(pc->m_pObject) : nullptr;
    GkEdge* splitBuffer[16];
    GkTA<GkEdge*> split(16, splitBuffer, 0);
    status = pc->Merge(point, m_dTolerance, &split, vertices);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    my_append(edges, split);
    if (mate)
        *mate = *pc;
    if (oldEdge == nullptr || split.GetSize() != 2)
        return 1000;

    // Classes that named the split edge move to the half that holds them.
    GkEdge* halves[2] = {split[0], split[1]};
    for (unsigned long i = 0; i < m_lSize; ++i) {
        GkCurveInterval& piece = m_pData[i];
        for (GkPointClass* end : {&piece.m_sStartClass, &piece.m_sEndClass}) {
            if (end->m_pObject != oldEdge)
                continue;
            if (halves[0]->GetInterval().ContainsValue(end->m_dTParam))
                end->m_pObject = halves[0];
            else if (halves[1]->GetInterval().ContainsValue(end->m_dTParam))
                end->m_pObject = halves[1];
            else {
                GKCC_REPORT(1001);
                return 1001;
            }
        }
        if (piece.m_sInteriorClass.m_pObject != oldEdge)
            continue;
        GkVector3d middle;
        status = m_pCurve->EvaluatePoint(piece.m_sExtent.Evaluate(0.5), middle);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (halves[0]->GetCurve() == nullptr || halves[1]->GetCurve() == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        for (double f = 1.0; f < 100.0; f *= 2.0) {
            int found[2] = {0, 0};
            double d[2] = {1e20, 1e20};
            for (int h = 0; h < 2; ++h) {
                double te = 0.0;
                status = halves[h]->GetCurve()->DropPoint(halves[h]->GetInterval(), middle, nullptr,
                                                          (m_dTolerance + halves[h]->GetTolerance()) * f, nullptr,
                                                          found[h], te, d[h]);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                if (h == 0 && found[0] && d[0] < m_dTolerance / 100.0)
                    break;
            }
            if (found[0] && d[0] < m_dTolerance / 100.0) {
                piece.m_sInteriorClass.m_pObject = halves[0];
                break;
            }
            if (found[1]) {
                piece.m_sInteriorClass.m_pObject = found[0] && d[0] < d[1] ? halves[0] : halves[1];
                break;
            }
        }
    }
    return 1000;
}

namespace {

// The distance of p from the segment from a0 to a1; negative for a segment
// of no length.
double my_segment_distance(const GkVector3d& p, const GkVector3d& a0, const GkVector3d& a1)
{
    GkVector3d const d = a1 - a0;
    double const dd = d.Dot(d);
    if (!(dd > 0.0))
        return -1.0;
    double t = (p - a0).Dot(d) / dd;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return (p - (a0 + t * d)).Length();
}

// The ends of a straight B-spline of one span (degree 1, two control
// points c0 and c1, positive weights) over its natural interval: every
// point of it there lies on the segment between them, whatever its weights.
int my_straight_span(const GkCurve& curve, GkVector3d& p0, GkVector3d& p1, GkVector3d* c0 = nullptr,
                     GkVector3d* c1 = nullptr)
{
    if (typeid(curve) != typeid(GkBSplineCurve))
        return 0;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    if (spline.GetDegree() != 1 || spline.GetNumberControlPoints() != 2)
        return 0;
    GkVector3d c[2];
    double w0 = 0.0, w1 = 0.0;
    if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, c[0], w0) != 1000 ||
        spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 1, c[1], w1) != 1000 || !(w0 > 0.0) || !(w1 > 0.0) ||
        !std::isfinite(w0) || !std::isfinite(w1))
        return 0;
    if (c0)
        *c0 = c[0];
    if (c1)
        *c1 = c[1];
    GkExtent1d const range = spline.GetNaturalInterval();
    return spline.EvaluatePoint(range.GetMin(), p0) == 1000 && spline.EvaluatePoint(range.GetMax(), p1) == 1000 ? 1
                                                                                                               : 0;
}

// A bound on how far the points of a straight piece's parameter line,
// lifted onto the surface, lie from the piece itself, where that is
// settled in closed form: a straight parameter line at a fixed u (or v) of
// a surface of one straight span across v (or u), all weights positive,
// lifts onto the segment between the surface's points at its ends (the
// surface clamps its parameters into its domain, which keeps them on the
// line and in order), and the points of one segment lie no farther from
// another than its ends do. 0 where this does not apply. The lifted ends
// must run the piece's way, as the sampled comparison also asks.
int my_straight_lift_bound(const GkCurve& piece, const GkCurve& uvLine, const GkSurface& surface, double& bound)
{
    GkVector3d a0, a1, q0, q1, c0, c1;
    if (!my_straight_span(piece, a0, a1) || !my_straight_span(uvLine, q0, q1, &c0, &c1))
        return 0;
    // A cylinder is evaluated as the spline it is made of.
    if (typeid(surface) != typeid(GkBSplineSurface) && typeid(surface) != typeid(GkCylinder))
        return 0;
    const GkBSplineSurface& spline = static_cast<const GkBSplineSurface&>(surface);
    if (spline.GetBSplineSurfaceForm() == GK_BSPLINE_SURFACE_FORM_POWER_BASIS)
        return 0;
    GkSurfParamType along = 0;
    if (c0.y == c1.y && c0.x != c1.x)
        along = GK_SURF_PARAM_U;
    else if (c0.x == c1.x && c0.y != c1.y)
        along = GK_SURF_PARAM_V;
    else
        return 0;
    if (spline.GetDegree(along) != 1 || spline.GetNumberControlPoints(along) != 2)
        return 0;
    GkVector2d const uv0(q0.x, q0.y), uv1(q1.x, q1.y);
    unsigned long const nu = spline.GetNumberControlPoints(GK_SURF_PARAM_U);
    unsigned long const nv = spline.GetNumberControlPoints(GK_SURF_PARAM_V);
    // The weights as GetControlPoint hands them out, read from the net those
    // counts came from: a point without a weight has weight 1.
    const qd_surface* record = static_cast<const qd_surface*>(spline.GetQdNurbPointer());
    const qd_cnet* net = record ? record->net : nullptr;
    if (net && net->rows && nu == (unsigned long)net->last_u + 1 && nv == (unsigned long)net->last_v + 1) {
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                double const stored = net->rows[i][j].w;
                double const w = stored == GK_NO_WEIGHT_SENTINEL ? 1.0 : stored;
                if (!(w > 0.0) || !std::isfinite(w))
                    return 0;
            }
    } else {
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                GkVector3d point;
                double w = 0.0;
                if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j, point, w) != 1000 || !(w > 0.0) ||
                    !std::isfinite(w))
                    return 0;
            }
    }
    GkVector3d l0, l1;
    if (spline.EvaluatePoint(uv0, l0) != 1000 || spline.EvaluatePoint(uv1, l1) != 1000)
        return 0;
    if (!((a1 - a0).Dot(l1 - l0) > 0.0))
        return 0;
    double const d0 = my_segment_distance(l0, a0, a1), d1 = my_segment_distance(l1, a0, a1);
    if (!(d0 >= 0.0) || !(d1 >= 0.0) || !std::isfinite(d0) || !std::isfinite(d1))
        return 0;
    // Room for the rounding of the points, of the parameter line's fixed
    // coordinate between its ends and of the sampled comparison's feet, far
    // beyond all three.
    double const scale = 1.0 + l0.GetMaxDimension() + l1.GetMaxDimension() + a0.GetMaxDimension() +
                         a1.GetMaxDimension();
    bound = std::max(d0, d1) + 1e-9 * scale;
    return 1;
}

} // namespace

namespace {

// The polyline length of ten chords GkCurve::ApproximateLength sums for a
// B-spline starts with the chord from the interval's start (start, as that
// evaluation answered it) to its first tenth, and a sum of distances never
// falls: a first chord of the tolerance already says the piece is not short.
bool my_first_chord_reaches(const GkCurve& curve, const GkExtent1d& extent, const GkVector3d& start,
                            double tolerance)
{
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return false;
    GkVector3d q;
    if (curve.EvaluatePoint(extent.Evaluate(1.0 / 10.0), q) != 1000)
        return false;
    return q.DistanceBetween(start) >= tolerance;
}

} // namespace

long GkCurveClass::MergeInterval(unsigned long i, GkTA<GkFace*>* faces, GkTA<GkEdge*>* edges,
                                 GkTA<GkVertex*>* vertices)
{
    my_reset(faces);
    my_reset(edges);
    my_reset(vertices);
    if (i >= m_lSize || m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    const GkExtent1d extent = m_pData[i].m_sExtent;
    GkVector3d ps, pe;
    long status = m_pCurve->EvaluatePoint(extent.m_dMin, ps);
    if (status == 1000)
        status = m_pCurve->EvaluatePoint(extent.m_dMax, pe);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    const GkPointClassType interiorCode = m_pData[i].m_sInteriorClass.m_lPointClass;
    if (interiorCode == GK_POINT_UNKNOWN)
        return 1000;

    // 1. Unknown ends take the interior's face or region.
    for (int atEnd = 0; atEnd < 2; ++atEnd) {
        GkCurveInterval& piece = m_pData[i];
        GkPointClass& end = atEnd ? piece.m_sEndClass : piece.m_sStartClass;
        if (end.m_lPointClass != GK_POINT_UNKNOWN)
            continue;
        if (interiorCode == GK_POINT_ON_FACE) {
            if (my_compute_face_point_class(atEnd ? pe : ps, static_cast<GkFace*>(piece.m_sInteriorClass.m_pObject),
                                            m_dTolerance, end) != 1000)
                gkos_ErrorMessage(1024L, "GkCurveClass", (unsigned long)__LINE__,
                                  "Problem With Curve Classification Attempting Fix");
        } else if (interiorCode == GK_POINT_IN_REGION) {
            end = piece.m_sInteriorClass;
        } else {
            continue;
        }
        GkPointClass* mate = atEnd ? nullptr : PointClassMate(i);
        if (mate)
            *mate = end;
    }

    // 2. The ends become vertices.
    const bool closedPiece = ps.DistanceBetween(pe) < m_dTolerance && m_pCurve->IsClosed(extent, m_dTolerance);
    if (closedPiece) {
        status = MergePointClass(i, edges, vertices);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        UpdatePointClass(i + 1, m_pData[i].m_sStartClass);
        if (!my_first_chord_reaches(*m_pCurve, extent, ps, m_dTolerance) &&
            m_pCurve->ApproximateLength(extent, 10) < m_dTolerance)
            return 1000;
    } else {
        for (unsigned long k = i; k <= i + 1; ++k) {
            status = MergePointClass(k, edges, vertices);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
        }
    }

    // 3. The end vertices.
    GkCurveInterval& piece = m_pData[i];
    if (piece.m_sStartClass.m_lPointClass != GK_POINT_ON_VERTEX ||
        piece.m_sEndClass.m_lPointClass != GK_POINT_ON_VERTEX) {
        GKCC_REPORT(1001);
        return 1001;
    }
    GkVertex* vs = static_cast<GkVertex*>(piece.m_sStartClass.m_pObject);
    GkVertex* ve = static_cast<GkVertex*>(piece.m_sEndClass.m_pObject);
    if (vs == ve && !closedPiece)
        return 1000;
    GkBrep* brep = vs->GetBrep();
    if (brep == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *brep->GetContext();

    // 4. A wire edge in the region.
    if (piece.m_sInteriorClass.m_lPointClass == GK_POINT_IN_REGION) {
        GkCurve* copy = nullptr;
        status = my_trimmed_copy(context, m_pCurve, extent, copy);
        if (status != 1000)
            return status;
        // The copy goes with a refusal or an exhausted heap unless the edge
        // took it.
        my_unowned_copy_guard dropCopy;
        dropCopy.SetObj(copy);
        GkEdge* edge = nullptr;
        status = brep->MakeWireEdge(static_cast<GkRegion*>(piece.m_sInteriorClass.m_pObject), vs, ve, copy,
                                    my_on_copy(extent, *copy), 1, edge);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (edges)
            edges->Add(edge);
        edge->SetTolerance(std::max(brep->GetTolerance(), m_dTolerance), 1);
        piece.m_sInteriorClass.m_lPointClass = GK_POINT_ON_EDGE;
        piece.m_sInteriorClass.m_pObject = edge;
        return 1000;
    }

    // 5. A piece on a face along an existing edge of that face.
    if (piece.m_sInteriorClass.m_lPointClass == GK_POINT_ON_FACE) {
        GkFace* face = static_cast<GkFace*>(piece.m_sInteriorClass.m_pObject);
        GkEdge* edgeBuffer[32];
        GkTA<GkEdge*> around(32, edgeBuffer, 0);
        vs->GetEdges(around);
        for (unsigned long e = 0; e < around.GetSize(); ++e) {
            GkEdge* edge = around[e];
            if (edge->GetOtherVertex(vs) != ve || edge->GetCurve() == nullptr)
                continue;
            double s0 = edge->GetInterval().m_dMin, s1 = edge->GetInterval().m_dMax;
            if (edge->GetStartVertex() == ve && ve != vs)
                std::swap(s0, s1);
            const double h = 10.0 * (edge->GetTolerance() + m_dTolerance);
            double distance = 0.0;
            // Only a distance below h is used: the sampling may stop past it.
            status = gk_curve_max_distance_past(*m_pCurve, extent, *edge->GetCurve(), s0, s1, 20, nullptr, h,
                                                distance);
            if (status == 1000 && distance < h)
                status = gk_curve_max_distance_past(*m_pCurve, extent, *edge->GetCurve(), s0, s1, 0, nullptr, h,
                                                    distance);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            GkFace* faceBuffer[16];
            GkTA<GkFace*> edgeFaces(16, faceBuffer, 0);
            edge->GetFaces(edgeFaces);
            unsigned long at = 0;
            if (!edgeFaces.FindElement(face, at))
                distance = 1e20;
            if (distance < h) {
                piece.m_sInteriorClass.m_lPointClass = GK_POINT_ON_EDGE;
                piece.m_sInteriorClass.m_pObject = edge;
                edge->SetTolerance(std::max(edge->GetTolerance(), distance), 1);
                my_update_vertices(edge);
                break;
            }
        }
    }

    // 6. A new edge in the face.
    if (piece.m_sInteriorClass.m_lPointClass == GK_POINT_ON_FACE) {
        GkFace* face = static_cast<GkFace*>(piece.m_sInteriorClass.m_pObject);
        GkCurve* copy = nullptr;
        GkCurve* uvCopy = nullptr;
        my_unowned_copy_guard dropCopy, dropUVCopy;
        status = my_trimmed_copy(context, m_pCurve, extent, copy);
        if (status != 1000)
            return status;
        dropCopy.SetObj(copy);
        if (m_pUVCurve) {
            status = my_trimmed_copy(context, m_pUVCurve, extent, uvCopy);
            if (status != 1000)
                return status;
            dropUVCopy.SetObj(uvCopy);
        }
        double e = std::max(face->GetTolerance(), m_dTolerance);
        GkSurface* surface = const_cast<GkSurface*>(face->GetSurface());
        // A straight piece lifted from a straight parameter line onto a
        // surface straight that way lies within half the tolerance of
        // itself: the sampled comparison below could only find the same.
        double straight = 0.0;
        int const settled =
            uvCopy && surface && my_straight_lift_bound(*copy, *uvCopy, *surface, straight) && straight <= 0.5 * e;
        if (uvCopy && surface && !settled) {
            GkCrvOnSurf lifted(*uvCopy, *surface, nullptr, 0);
            lifted.OnStack(&context);
            const GkExtent1d uvRange = uvCopy->GetNaturalInterval();
            double distance = 0.0;
            status = copy->CurveMaxDistanceBetween(copy->GetNaturalInterval(), lifted, uvRange.m_dMin,
                                                   uvRange.m_dMax, 20, nullptr, distance);
            if (status == 1000 && distance > 0.75 * e)
                status = copy->CurveMaxDistanceBetween(copy->GetNaturalInterval(), lifted, uvRange.m_dMin,
                                                       uvRange.m_dMax, 0, nullptr, distance);
            if (status == 1000 && distance > 0.75 * e)
                e = 1.25 * distance;
        }
        GkVertexuse* vuS = nullptr;
        GkVertexuse* vuE = nullptr;
        int unsure = 0;
        // A piece closed at one vertex asks the sector tests of the same
        // corners from both ends; nothing changes until the edge is made.
        std::optional<gkeu_FrameScope> frames;
        if (vs == ve)
            frames.emplace();
        face->FindVertexSector(vs, *copy, uvCopy, extent.m_dMin, 1, brep->GetTolerance(), 0, vuS, unsure);
        face->FindVertexSector(ve, *copy, uvCopy, extent.m_dMax, 2, brep->GetTolerance(), 0, vuE, unsure);
        if (vuS == nullptr || vuE == nullptr) {
            GkFace* faceBuffer[16];
            GkTA<GkFace*> startFaces(16, faceBuffer, 0);
            GkFace* endBuffer[16];
            GkTA<GkFace*> endFaces(16, endBuffer, 0);
            vs->GetFaces(startFaces);
            ve->GetFaces(endFaces);
            for (unsigned long f = 0; f < startFaces.GetSize() && (vuS == nullptr || vuE == nullptr); ++f) {
                unsigned long at = 0;
                if (!endFaces.FindElement(startFaces[f], at))
                    continue;
                vuS = vuE = nullptr;
                startFaces[f]->FindVertexSector(vs, *copy, uvCopy, extent.m_dMin, 1, brep->GetTolerance(), 0, vuS,
                                                unsure);
                startFaces[f]->FindVertexSector(ve, *copy, uvCopy, extent.m_dMax, 2, brep->GetTolerance(), 0, vuE,
                                                unsure);
            }
            if (vuS == nullptr || vuE == nullptr) {
                GKCC_REPORT(1001);
                return 1001;
            }
        }
        frames.reset();
        GkEdge* edge = nullptr;
        GkLoop* loop = nullptr;
        GkFace* newFace = nullptr;
        status = brep->MakeEdgeInFaceWithVU(face, vuS, vuE, copy, static_cast<GkBSplineCurve*>(uvCopy),
                                            my_on_copy(extent, *copy), 1, e, edge, loop, newFace);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        dropCopy.Clear();
        dropUVCopy.Clear();
        if (newFace && faces)
            faces->Add(newFace);
        if (edges)
            edges->Add(edge);
        edge->SetTolerance(e, 1);
        m_pData[i].m_sInteriorClass.m_lPointClass = GK_POINT_ON_EDGE;
        m_pData[i].m_sInteriorClass.m_pObject = edge;
        if (newFace) {
            for (unsigned long l = 0; l < m_lSize; ++l) {
                status = ClassifyFaceInterval(l, 1, newFace, face);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
            }
        }
        // The making fitted the ends' tolerances to the uses they now have,
        // and since then tolerances have only grown: fitting them again
        // would change nothing.
        return 1000;
    }

    // 7. A piece along an edge: the edge's tolerance is fitted to it.
    if (m_pData[i].m_sInteriorClass.m_lPointClass == GK_POINT_ON_EDGE) {
        GkEdge* edge = static_cast<GkEdge*>(m_pData[i].m_sInteriorClass.m_pObject);
        if (edge == nullptr || edge->GetCurve() == nullptr) {
            GKCC_REPORT(1006);
            return 1006;
        }
        double s0 = edge->GetInterval().m_dMin, s1 = edge->GetInterval().m_dMax;
        GkVector3d at[2];
        status = m_pCurve->Evaluate(extent.Evaluate(0.5), 1, 0, at);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        // The edge's own record over its own interval lies at no distance,
        // and its middle drops onto itself where the tangents agree: the
        // edge keeps its sense, and its tolerance already covers the piece.
        double distance = 0.0;
        if (!(at[1].LengthSquared() > 0.0 && my_same_record_over(*m_pCurve, extent, *edge->GetCurve(), s0, s1))) {
            int found = 0;
            double te = 0.0, d = 0.0;
            status = edge->GetCurve()->DropPoint(edge->GetInterval(), at[0], nullptr, 10.0 * m_dTolerance, nullptr,
                                                 found, te, d);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            if (found) {
                GkVector3d onEdge[2];
                status = edge->GetCurve()->Evaluate(te, 1, 0, onEdge);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                if (onEdge[1].Dot(at[1]) < 0.0)
                    std::swap(s0, s1);
            }
            if (!my_same_record_over(*m_pCurve, extent, *edge->GetCurve(), s0, s1) &&
                !my_segment_along_line(*m_pCurve, extent, *edge->GetCurve(), s0, s1, edge->GetTolerance() / 2.0) &&
                !gk_curve_near_twin_within(*m_pCurve, extent, *edge->GetCurve(), s0, s1, 20,
                                           edge->GetTolerance() / 2.0)) {
                status = my_max_distance(*m_pCurve, extent, edge, s0, s1, edge->GetTolerance() / 2.0, distance);
                if (status != 1000)
                    return status;
            }
        }
        edge->SetTolerance(distance, 1);
        if (edge->GetTolerance() < m_dTolerance)
            edge->SetTolerance(m_dTolerance, 1);
        my_update_vertices(edge);
    }
    return 1000;
}

long GkCurveClass::MergeIntervals(GkTA<GkFace*>* faces, GkTA<GkEdge*>* edges, GkTA<GkVertex*>* vertices)
{
    my_reset(faces);
    my_reset(edges);
    my_reset(vertices);
    const GkContext* context = GetContext() ? GetContext() : (m_pCurve ? m_pCurve->GetContext() : nullptr);
    for (unsigned long i = 0; i < GetSize(); ++i) {
        GkFace* faceBuffer[16];
        GkEdge* edgeBuffer[16];
        GkVertex* vertexBuffer[16];
        GkTA<GkFace*> f(16, faceBuffer, 0);
        GkTA<GkEdge*> e(16, edgeBuffer, 0);
        GkTA<GkVertex*> v(16, vertexBuffer, 0);
        f.SetContext(context);
        e.SetContext(context);
        v.SetContext(context);
        if (MergeInterval(i, &f, &e, &v) != 1000)
            continue; // a failing piece is skipped
        my_append(faces, f);
        my_append(edges, e);
        my_append(vertices, v);
    }
    return 1000;
}

long GkCurveClass::MergeClassifications(GkCurveClass& other, int mergePoints, GkTA<GkFace*>* faces,
                                        GkTA<GkFace*>* otherFaces, GkTA<GkEdge*>* edges,
                                        GkTA<GkEdge*>* otherEdges, GkTA<GkVertex*>* vertices,
                                        GkTA<GkVertex*>* otherVertices)
{
    my_reset(faces);
    my_reset(otherFaces);
    my_reset(edges);
    my_reset(otherEdges);
    my_reset(vertices);
    my_reset(otherVertices);
    if (m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    const bool closed = m_pCurve->IsClosed(m_sInterval, m_dTolerance) != 0;
    GkCurveClass* sides[2] = {this, &other};
    GkTA<GkFace*>* faceOut[2] = {faces, otherFaces};
    GkTA<GkEdge*>* edgeOut[2] = {edges, otherEdges};
    GkTA<GkVertex*>* vertexOut[2] = {vertices, otherVertices};
    const auto merged = [](GkPointClassType code, bool withVertex) {
        return code == GK_POINT_IN_REGION || code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE ||
               (withVertex && code == GK_POINT_ON_VERTEX);
    };
    // Each step into local arrays, appended to that side's arrays.
    const auto run = [&](int side, bool piece, unsigned long index) -> long {
        GkFace* faceBuffer[16];
        GkEdge* edgeBuffer[16];
        GkVertex* vertexBuffer[16];
        GkTA<GkFace*> f(16, faceBuffer, 0);
        GkTA<GkEdge*> e(16, edgeBuffer, 0);
        GkTA<GkVertex*> v(16, vertexBuffer, 0);
        long status = piece ? sides[side]->MergeInterval(index, &f, &e, &v)
                            : sides[side]->MergePointClass(index, &e, &v);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        my_append(faceOut[side], f);
        my_append(edgeOut[side], e);
        my_append(vertexOut[side], v);
        return 1000;
    };
    for (unsigned long i = 0; i < m_lSize && i < other.GetSize(); ++i) {
        if (!merged(m_pData[i].m_sInteriorClass.m_lPointClass, false) ||
            !merged(other[i].m_sInteriorClass.m_lPointClass, false))
            continue;
        for (int side = 0; side < 2; ++side) {
            long status = run(side, true, i);
            if (status != 1000)
                return status;
        }
        if (i == 0 && closed) {
            for (GkCurveClass* cc : sides)
                if (cc->GetSize() > 0)
                    (*cc)[cc->GetSize() - 1].m_sEndClass = (*cc)[0].m_sStartClass;
        }
    }
    if (mergePoints) {
        for (unsigned long k = 0; k <= m_lSize && k <= other.GetSize(); ++k) {
            double t = 0.0;
            const GkPointClass* a = PointClassIndex(k, t);
            const GkPointClass* b = other.PointClassIndex(k, t);
            if (a == nullptr || b == nullptr || !merged(a->m_lPointClass, true) || !merged(b->m_lPointClass, true))
                continue;
            for (int side = 0; side < 2; ++side) {
                long status = run(side, false, k);
                if (status != 1000)
                    return status;
            }
        }
    }
    return 1000;
}

long GkCurveClass::ExtractGeometry(const GkContext& context, GkCurveClass& other, GkTA<GkCurve*>& curves,
                                   GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                   GkTA<GkVector3d>* points)
{
    curves.RemoveAll();
    if (uvCurves)
        uvCurves->RemoveAll();
    if (otherUVCurves)
        otherUVCurves->RemoveAll();
    if (points)
        points->RemoveAll();
    if (m_pCurve == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    long status = Homogenize(other);
    if (status == 1000)
        status = CleanupAndValidate(other);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    const unsigned long n = std::min(m_lSize, other.GetSize());
    GkTA<int> extracted(context);
    for (unsigned long i = 0; i < n; ++i) {
        const GkCurveInterval& piece = m_pData[i];
        const bool keep =
            my_is_kept(piece.m_sInteriorClass.m_lPointClass) && my_is_kept(other[i].m_sInteriorClass.m_lPointClass);
        extracted.Add(keep ? 1 : 0);
        if (!keep)
            continue;
        GkCurve* copy = nullptr;
        status = my_trimmed_copy(context, m_pCurve, piece.m_sExtent, copy);
        if (status != 1000)
            return status;
        curves.Add(copy);
        if (m_pUVCurve && uvCurves) {
            status = my_trimmed_copy(context, m_pUVCurve, piece.m_sExtent, copy);
            if (status != 1000)
                return status;
            uvCurves->Add(copy);
        }
        if (other.GetUVCurve() && otherUVCurves) {
            status = my_trimmed_copy(context, other.GetUVCurve(), piece.m_sExtent, copy);
            if (status != 1000)
                return status;
            otherUVCurves->Add(copy);
        }
    }

    // Isolated points: both touch at a breakpoint with neither neighbour kept.
    const auto touches = [](GkPointClassType code) {
        return code == GK_POINT_IN_REGION || code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE ||
               code == GK_POINT_ON_VERTEX;
    };
    bool previous = n > 0 && m_pCurve->IsClosed(m_sInterval, m_dTolerance) ? extracted[n - 1] != 0 : false;
    for (unsigned long k = 0; k < n; ++k) {
        double t = 0.0, tOther = 0.0;
        const GkPointClass* a = PointClassIndex(k, t);
        const GkPointClass* b = other.PointClassIndex(k, tOther);
        if (points && a && b && touches(a->m_lPointClass) && touches(b->m_lPointClass) && !extracted[k] && !previous) {
            GkVector3d P;
            status = m_pCurve->EvaluatePoint(t, P);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            points->Add(P);
        }
        previous = extracted[k] != 0;
    }
    return 1000;
}
