// Where points and curves lie against a face: the ray test of a point (with
// the quick answer of a current trimmed-surface cache), points in space, the
// classification of a curve on the face's surface and the local sector tests
// at edges and corners; and which way a loop runs (counter-clockwise for an
// outer boundary, clockwise for a hole).

#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCrvOnSurf.h"
#include "GkCurveClass.h"
#include "GkCurveClassInternal.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkStraightTrimsInternal.h"
#include "GkFaceClassifyInternal.h"
#include "GkFaceuse.h"
#include "GkPointClass.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTree.h"
#include "GkTrimSrfCache.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "GkCompositeCurve.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "my_nurbs.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

// The sense of a trim that is one whole circle of the UV plane, held as
// rational quadratic arcs (each arc's ends on the circle, its middle point
// where their tangents meet, its middle weight the cosine of half its turn
// against its ends'), turning one way once round: 1 counter-clockwise, 2
// clockwise, 0 where the curve is not so or too small to tell. Every
// tessellation of such a curve is a polygon on the circle, its points in
// order round it at steps of at most the tessellation's angle, so its area
// has the sense's sign and is at least that of a square in the circle, and
// its turn is a whole turn that way: the projected orientation of the loop
// answers the same. The circle's centre and radius are handed back where
// asked for.
int my_uv_circle_sense(const GkBSplineCurve& curve, GkVector2d* centerOut = nullptr, double* radiusOut = nullptr)
{
    if (curve.GetDim() != 2 || curve.GetDegree() != 2 || !curve.IsRational())
        return 0;
    unsigned long const n = curve.GetNumberControlPoints();
    if (n < 7 || n > 33 || n % 2 != 1)
        return 0;
    double knotBuffer[17];
    unsigned long multBuffer[17];
    GkTA<double> knots(17, knotBuffer, 0);
    GkTA<unsigned long> mults(17, multBuffer, 0);
    unsigned long const arcs = (n - 1) / 2;
    if (curve.GetKnots(knots, &mults) != 1000 || knots.GetSize() != arcs + 1 || mults[0] != 3 || mults[arcs] != 3)
        return 0;
    for (unsigned long i = 1; i < arcs; ++i)
        if (mults[i] != 2)
            return 0;
    GkVector3d points[33];
    double weights[33];
    for (unsigned long i = 0; i < n; ++i)
        if (curve.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, points[i], weights[i]) != 1000 ||
            !(weights[i] > 0.0) || !(std::fabs(points[i].x) < 1e100) || !(std::fabs(points[i].y) < 1e100))
            return 0;
    // The centre and radius of the first arc, which every arc must share.
    GkVector3d center;
    double radius = 0.0, turn = 0.0;
    int sense = 0;
    for (unsigned long j = 0; j < arcs; ++j) {
        GkVector2d const a(points[2 * j].x, points[2 * j].y), m(points[2 * j + 1].x, points[2 * j + 1].y),
            b(points[2 * j + 2].x, points[2 * j + 2].y);
        GkVector2d const mid = 0.5 * (a + b);
        double const leg = (m - a).Length(), otherLeg = (m - b).Length(), height = (mid - m).Length();
        double const cross = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x);
        if (!(height > 1e-9 * leg) || std::fabs(leg - otherLeg) > 1e-12 * leg)
            return 0;
        // The centre lies on the bisector beyond the middle point: leg squared over height from it.
        GkVector2d const c = m + (leg * leg / (height * height)) * (mid - m);
        double const r = (a - c).Length();
        int const s = cross > 0.0 ? 1 : 2;
        if (j == 0) {
            center = GkVector3d(c.x, c.y, 0.0);
            radius = r;
            sense = s;
            if (!(radius >= 1e-3))
                return 0;
        } else if (s != sense || (c - GkVector2d(center.x, center.y)).Length() > 1e-9 * radius ||
                   std::fabs(r - radius) > 1e-9 * radius) {
            return 0;
        }
        if (std::fabs((b - c).Length() - radius) > 1e-9 * radius)
            return 0;
        // Half the arc's turn has the cosine of the chord's half over the leg.
        double const cosine = 0.5 * (b - a).Length() / leg;
        if (std::fabs(weights[2 * j + 1] / std::sqrt(weights[2 * j] * weights[2 * j + 2]) - cosine) > 1e-9)
            return 0;
        GkVector2d const from = a - c, to = b - c;
        double const angle = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
        if (!(std::fabs(angle) < 2.0) || (angle > 0.0) != (sense == 1))
            return 0;
        turn += std::fabs(angle);
    }
    GkVector3d const gap = points[n - 1] - points[0];
    if (gap.Length() > 1e-12 * radius || std::fabs(turn - 6.283185307179586) > 1e-6)
        return 0;
    if (centerOut)
        *centerOut = GkVector2d(center.x, center.y);
    if (radiusOut)
        *radiusOut = radius;
    return sense;
}

} // namespace

long GkFace::ComputeLoopOrientation(const GkLoop* loop, GkOrTy& orientation, GkExtent2d* uvBox, int inSpace) const
{
    if (uvBox)
        *uvBox = GkExtent2d();
    if (loop == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkLoopuse* loopuse = loop->GetLoopuse();
    if (loopuse == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    if (loopuse->IsVertexLoopuse()) {
        orientation = 2;
        return 1000;
    }
    const GkContext& context = *GetContext();
    GkTA<GkEdgeuse*> uses(context);
    loopuse->GetEdgeuses(uses);

    // A slit or a dangling tree: every edge used twice by this face, none a
    // seam, so the loop encloses nothing.
    GkSurface* surface = GetSurface();
    bool enclosesNothing = uses.GetSize() > 0;
    for (unsigned long i = 0; i < uses.GetSize() && enclosesNothing; ++i) {
        GkEdge* edge = uses[i]->GetEdge();
        if (edge == nullptr || edge->GetNumberFaceOccurances(this) != 2 || (surface && edge->IsSeam(*surface, 0)))
            enclosesNothing = false;
    }
    if (enclosesNothing) {
        orientation = 2;
        return 1000;
    }

    if (inSpace) {
        if (surface == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        GkSurface* copy = nullptr;
        long status = surface->Copy(context, copy);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (copy == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        GkObjDelete copyGuard(copy);
        if (uses.GetSize() == 0) {
            orientation = 0;
            return 1000;
        }
        GkVector3d point, previous;
        status = uses[uses.GetSize() - 1]->NormalizedEvaluate(0.99, 0, point, &previous);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        const GkExtent2d domain = GetUVDomain();
        GkSolution records[16];
        GkSolutionArray solutions(16, records);
        double sum = 0.0;
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            for (int k = 0; k <= 20; ++k) {
                const double s = k == 0 ? 0.01 : (k == 20 ? 0.99 : k / 20.0);
                GkVector3d tangent;
                status = uses[i]->NormalizedEvaluate(s, 0, point, &tangent);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                solutions.SetSize(0);
                status = copy->GlobalPointSolve(domain, 3, point, GetTolerance(), nullptr, 0, solutions);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (solutions.GetSize() == 0)
                    continue;
                const GkVector2d uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
                GkVector3d normal;
                status = copy->EvaluateNormal(uv, 1, 1, normal);
                double angle = 0.0;
                if (status == 1000)
                    status = normal.CCWAngleBetween(previous, tangent, angle);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                // Every step counts whole: halving the later steps of an arc
                // would read a counter-clockwise loop of long arcs (a flower)
                // as clockwise.
                sum += angle;
                previous = tangent;
            }
        }
        orientation = sum > 0.6283185307179586 ? 1 : (sum < -0.6283185307179586 ? 2 : 0);
        return 1000;
    }

    GkTA<unsigned long> sizes(context);
    GkTA<GkBSplineCurve*> curves(context);
    // Guarded before they are made: a boundary cut short by the heap leaves
    // the copies made so far.
    GkObjsDelete<GkBSplineCurve*> curvesGuard(&curves);
    long status = CreateLoopOrientedTrimBoundary(context, loop, 1, 1, sizes, curves);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (curves.GetSize() == 0)
        orientation = 2;
    // A loop of one whole circle turns its own way: no polygon is needed.
    if (curves.GetSize() == 1 && !uvBox && curves[0]) {
        int const sense = my_uv_circle_sense(*curves[0]);
        if (sense) {
            orientation = sense;
            return 1000;
        }
    }
    GkTA<GkCurve*> plain(context);
    GkTA<int> senses(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        plain.Add(curves[i]);
        senses.Add(1);
    }
    status = GkCompositeCurve::ComputeProjectedLoopOrientation(plain, senses, GkVector3d(0, 0, 1), orientation, uvBox);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- point classification ---------------------------------------------------------

namespace {

const double my_ten_degrees = 0.17453292519943295;
const double my_hundred_twenty_degrees = 2.0943951023931953;
const double my_thirty_degrees = 0.52359877559829882;
const double my_hundred_fifty_degrees = 2.6179938779914944;

// Ray classifications never sample interiors, so a face and its curve
// classifications recurse one level; anything deeper is a fault.
thread_local int s_iClassifyDepth = 0;

struct ClassifyDepth {
    ClassifyDepth() { ++s_iClassifyDepth; }
    ~ClassifyDepth() { --s_iClassifyDepth; }
    bool TooDeep() const { return s_iClassifyDepth > 4; }
};

// The closest point of a trim curve to a UV point: found when exactly one
// answer comes back.
long my_closest_on_trim(const GkCurve& trim, const GkVector2d& uv, int& found, double& t)
{
    found = 0;
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status =
        trim.GlobalPointSolve(trim.GetNaturalInterval(), 3, GkVector3d(uv.x, uv.y, 0.0), 1e-6, nullptr, nullptr, 0,
                              solutions);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 1) {
        found = 1;
        t = solutions[0].m_sStart[0];
    }
    return 1000;
}

} // namespace

namespace {

// The one leaf whose closed box holds uv, or null when uv lies on the
// border of two (the general path then looks at all of them).
const GkTreeNode* my_single_leaf(GkTrimSrfCache& cache, const GkVector2d& uv)
{
    const GkTreeNode* node = cache.GetTree() ? cache.GetTree()->GetTopNode() : nullptr;
    const GkExtent2d point(uv);
    auto holds = [&point](const GkTreeNode* n) {
        const GkPatchNodeData* record = n ? static_cast<const GkPatchNodeData*>(n->m_pObject) : nullptr;
        return record && !record->m_sUVBox.AreDisjoint(point);
    };
    if (!holds(node))
        return nullptr;
    while (node->m_pChild1) {
        if (!node->m_pChild2)
            return nullptr;
        const bool first = holds(node->m_pChild1), second = holds(node->m_pChild2);
        if (first == second)
            return nullptr;
        node = first ? node->m_pChild1 : node->m_pChild2;
    }
    return node;
}

// A straight trim implanted in a leaf: its segment and the side the face is on.
struct StraightTrim {
    const GkEdgeuse* use;
    GkVector2d start, span;
    int32_t side; // 1 left of start -> end, 2 right
};

// The nearest straight trims to a point, gathered leaf by leaf.
class NearestStraightTrim {
public:
    explicit NearestStraightTrim(const GkVector2d& uv) : m_sUV(uv) {}

    // Takes the leaf's trims; false when one is not straight or its side is unknown.
    bool AddLeaf(const GkPatchNodeData& record)
    {
        for (const GkVertexList* v = record.m_sVertexList.GetFirstNode(); v; v = v->m_pNext) {
            const double t = v->m_sUVTolerance.x > v->m_sUVTolerance.y ? v->m_sUVTolerance.x : v->m_sUVTolerance.y;
            if (!(t < 1e300))
                return false;
            if (t > m_dVertexTolerance)
                m_dVertexTolerance = t;
        }
        for (const GkCurveList* c = record.m_sCurveList.GetFirstNode(); c; c = c->m_pNext) {
            const GkEdgeuse* use = static_cast<const GkEdgeuse*>(c->m_pTrim);
            if (!use || (c->m_lValue != 1 && c->m_lValue != 2))
                return false;
            bool known = false;
            for (int i = 0; i < m_iCount && !known; ++i)
                known = m_aTrims[i].use == use;
            if (known)
                continue;
            if (m_iCount == kMaxTrims)
                return false;
            const GkBSplineCurve* trim = use->GetUVTrimCurve();
            GkVector3d a, b;
            if (!trim || trim->GetEnds(a, b, nullptr, nullptr) != 1000)
                return false;
            StraightTrim& entry = m_aTrims[m_iCount++];
            entry.use = use;
            entry.start = GkVector2d(a.x, a.y);
            entry.span = GkVector2d(b.x - a.x, b.y - a.y);
            entry.side = c->m_lValue;
            const double d = Distance(entry);
            if (d < m_dNearest) {
                m_dNearest = d;
                m_iNearest = m_iCount - 1;
            }
        }
        return true;
    }

    double GetNearest() const { return m_dNearest; }
    double GetVertexTolerance() const { return m_dVertexTolerance; }

    // 1 inside, 0 outside, -1 unsure. The open disc up to the nearest trim
    // holds no boundary, so the point lies on the side of that trim it sees.
    int Decide(double margin) const
    {
        if (m_iNearest < 0 || !(m_dNearest > margin))
            return -1;
        const StraightTrim& nearest = m_aTrims[m_iNearest];
        // Two uses of one edge close by (a slit, a seam) leave the side open.
        const GkEdge* edge = nearest.use->GetEdge();
        for (int i = 0; i < m_iCount; ++i)
            if (i != m_iNearest && m_aTrims[i].use->GetEdge() == edge && Distance(m_aTrims[i]) < m_dNearest + margin)
                return -1;
        const double length = nearest.span.Length();
        const GkVector2d d = m_sUV - nearest.start;
        const double across = (nearest.span.x * d.y - nearest.span.y * d.x) / length;
        if (std::fabs(across) >= m_dNearest * (1.0 - 1e-9))
            return (across > 0.0) == (nearest.side == 1) ? 1 : 0;

        // The foot is an end: the corner's two trims decide, through the sum
        // of their inward normals (the corner's normal cone is under 180 degrees).
        const double along = (d.x * nearest.span.x + d.y * nearest.span.y) / (length * length);
        const GkVector2d corner = along <= 0.5 ? nearest.start : nearest.start + nearest.span;
        const GkVector2d w = m_sUV - corner;
        const double gap = 1e-3 * m_dNearest;
        GkVector2d normalSum(0.0, 0.0);
        int incident = 0;
        for (int i = 0; i < m_iCount; ++i) {
            const StraightTrim& t = m_aTrims[i];
            const GkVector2d end = t.start + t.span;
            const bool atStart = (t.start - corner).Length() <= gap, atEnd = (end - corner).Length() <= gap;
            if (atStart == atEnd)
                continue; // not at the corner, or a trim shorter than the gap
            const double l = t.span.Length();
            const GkVector2d left(-t.span.y / l, t.span.x / l);
            normalSum = normalSum + (t.side == 1 ? left : -1.0 * left);
            ++incident;
        }
        if (incident != 2)
            return -1;
        const double sense = normalSum.x * w.x + normalSum.y * w.y;
        if (!(std::fabs(sense) > 1e-6 * normalSum.Length() * w.Length()))
            return -1;
        return sense > 0.0 ? 1 : 0;
    }

private:
    double Distance(const StraightTrim& t) const
    {
        const GkVector2d d = m_sUV - t.start;
        const double l2 = t.span.LengthSquared();
        double s = (d.x * t.span.x + d.y * t.span.y) / l2;
        s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
        return (d - s * t.span).Length();
    }

    static const int kMaxTrims = 32;
    GkVector2d m_sUV;
    StraightTrim m_aTrims[kMaxTrims];
    int m_iCount = 0;
    int m_iNearest = -1;
    double m_dNearest = 1e300;
    double m_dVertexTolerance = 0.0;
};

// Points in a boundary leaf whose trims are all straight: the nearest trim
// decides, looking into the neighbouring leaves when it is farther than the
// leaf's border. 1 decided; 0 when the general path has to decide.
int my_straight_leaf_classify(GkTrimSrfCache& cache, const GkTreeNode* leaf, const GkVector2d& uv, int& inside)
{
    const GkPatchNodeData& record = *static_cast<const GkPatchNodeData*>(leaf->m_pObject);
    if (!record.m_sCurveList.GetFirstNode())
        return 0;
    NearestStraightTrim nearest(uv);
    if (!nearest.AddLeaf(record))
        return 0;
    const GkVector2d size = cache.m_sUVDomain.GetSize();
    // Well clear of the ray's own tolerance and of every vertex box around.
    const double scale = size.x + 1.0 + size.y;
    const double margin = 1e-5 * scale;
    const GkVector2d lo = record.m_sUVBox.GetMin(), hi = record.m_sUVBox.GetMax();
    double border = uv.x - lo.x;
    border = hi.x - uv.x < border ? hi.x - uv.x : border;
    border = uv.y - lo.y < border ? uv.y - lo.y : border;
    border = hi.y - uv.y < border ? hi.y - uv.y : border;
    if (!(nearest.GetNearest() < border)) {
        // Every trim nearer than the nearest found so far crosses a leaf
        // overlapping the box of that radius.
        const double r = nearest.GetNearest() * (1.0 + 1e-9) + margin;
        if (!(r < 1e300))
            return 0;
        const GkExtent2d box(uv - GkVector2d(r, r), uv + GkVector2d(r, r));
        const GkTreeNode* stack[128];
        int top = 0;
        stack[top++] = cache.GetTree()->GetTopNode();
        while (top > 0) {
            const GkTreeNode* node = stack[--top];
            const GkPatchNodeData* r2 = node ? static_cast<const GkPatchNodeData*>(node->m_pObject) : nullptr;
            if (!r2 || r2->m_sUVBox.AreDisjoint(box))
                continue;
            if (node->m_pChild1) {
                if (!node->m_pChild2 || top + 2 > 128)
                    return 0;
                stack[top++] = node->m_pChild1;
                stack[top++] = node->m_pChild2;
            } else if (node != leaf && !nearest.AddLeaf(*r2)) {
                return 0;
            }
        }
    }
    const double vertexMargin = 2.0 * nearest.GetVertexTolerance();
    const int answer = nearest.Decide(margin > vertexMargin ? margin : vertexMargin);
    if (answer < 0)
        return 0;
    inside = answer;
    return 1;
}

} // namespace

// The quick answer of a current trimmed-surface cache: 1 decided, 0 when the
// ray test has to decide.
static long my_cache_point_classify(const GkFace& face, GkTrimSrfCache& cache, const GkVector2d& uv,
                                    GkPointClass& result, int& decided)
{
    decided = 0;
    // The common case: the point lies inside one leaf.
    if (const GkTreeNode* leaf = my_single_leaf(cache, uv)) {
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaf->m_pObject);
        int inside = -1;
        if (record->m_eClass == GK_NODE_OUTSIDE || record->m_eClass == GK_NODE_INSIDE)
            inside = record->m_eClass == GK_NODE_INSIDE ? 1 : 0;
        else if (record->m_eClass == GK_NODE_ON_TRIM && !my_straight_leaf_classify(cache, leaf, uv, inside))
            inside = -1;
        if (inside >= 0) {
            result = GkPointClass();
            if (inside) {
                result.m_lPointClass = GK_POINT_ON_FACE;
                result.m_pObject = const_cast<GkFace*>(&face);
                result.m_sUVParam = uv;
            }
            decided = 1;
            return 1000;
        }
    }
    GkTA<GkTreeNode*> nodes(*face.GetContext());
    long status = cache.FindUVNodes(GkExtent2d(uv), nodes);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    GkTA<GkTreeNode*> leaves(*face.GetContext());
    bool anyVertex = false;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        if (nodes[i] == nullptr || nodes[i]->m_pChild1 != nullptr)
            continue;
        leaves.Add(nodes[i]);
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(nodes[i]->m_pObject);
        if (record && record->m_sVertexList.GetFirstNode())
            anyVertex = true;
    }
    for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(leaves[i]->m_pObject);
        if (record == nullptr)
            continue;
        if (record->m_eClass == GK_NODE_OUTSIDE) {
            result = GkPointClass();
            decided = 1;
            return 1000;
        }
        if (record->m_eClass == GK_NODE_INSIDE) {
            result = GkPointClass();
            result.m_lPointClass = GK_POINT_ON_FACE;
            result.m_pObject = const_cast<GkFace*>(&face);
            result.m_sUVParam = uv;
            decided = 1;
            return 1000;
        }
        if (record->m_eClass != GK_NODE_ON_TRIM || i != 0 || anyVertex)
            continue;

        // A boundary leaf: one edge's trims at most (the two uses of a seam).
        GkEdgeuse* uses[2] = {nullptr, nullptr};
        bool giveUp = false;
        for (GkCurveList* entry = record->m_sCurveList.GetFirstNode(); entry && !giveUp; entry = entry->m_pNext) {
            GkEdgeuse* use = static_cast<GkEdgeuse*>(entry->m_pTrim);
            if (use == nullptr) {
                GK_FACE_REPORT(1006);
                return 1006;
            }
            if (use == uses[0] || use == uses[1])
                continue;
            if (uses[0] == nullptr)
                uses[0] = use;
            else if (uses[1] == nullptr && use->GetEdge() == uses[0]->GetEdge())
                uses[1] = use;
            else
                giveUp = true;
        }
        if (giveUp || uses[0] == nullptr)
            continue;

        const GkSurface* surface = face.GetSurface();
        GkVector3d P;
        bool haveP = false;
        bool skipLeaf = false;
        for (int k = 0; k < 2 && uses[k]; ++k) {
            const GkCurve* trim = uses[k]->GetUVTrimCurve();
            if (trim == nullptr)
                continue;
            int found = 0;
            double t = 0.0;
            status = my_closest_on_trim(*trim, uv, found, t);
            if (status != 1000)
                return status;
            if (!found)
                continue;
            if (k == 0) {
                GkVector3d foot;
                status = trim->EvaluatePoint(t, foot);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (!record->m_sUVBox.ContainsPoint2d(GkVector2d(foot.x, foot.y), 1e-12)) {
                    skipLeaf = true;
                    break;
                }
            }
            if (!haveP) {
                status = surface->EvaluatePoint(uv, P);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                haveP = true;
            }
            GkVector3d E, B;
            status = uses[k]->EvaluateBinormal(t, 0, E, B, nullptr, nullptr, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            const GkVector3d D = P - E;
            const double tolerance = uses[k]->GetEdge() ? uses[k]->GetEdge()->GetTolerance() : 0.0;
            const bool inside =
                k == 0 ? (D.LengthSquared() < tolerance * tolerance || B.Dot(D) > -1e-12) : B.Dot(D) > 1e-12;
            if (inside) {
                result = GkPointClass();
                result.m_lPointClass = GK_POINT_ON_FACE;
                result.m_pObject = const_cast<GkFace*>(&face);
                result.m_sUVParam = uv;
                decided = 1;
                return 1000;
            }
            if (k == 1)
                break;
        }
        if (skipLeaf)
            continue;
        result = GkPointClass();
        decided = 1;
        return 1000;
    }
    return 1000;
}

long gkface_CachePointClassify(const GkFace& face, GkTrimSrfCache& cache, const GkVector2d& uv, GkPointClass& result,
                               int& decided)
{
    return my_cache_point_classify(face, cache, uv, result, decided);
}

static long my_curve_on_classify(const GkFace& face, int classifyAll, GkCurveClass& classification, int flag,
                                 GkSurface* otherSurface, unsigned long pieces);

// Fires one ray from the point to the farther limit of the domain in the
// running direction and classifies it on the face.
static long my_fire_ray(const GkFace& face, const GkVector2d& uv, int uvRay, GkSurfParamType direction,
                        double tolerance, GkBSplineCurve*& ray)
{
    ray = nullptr;
    const GkExtent2d domain = face.GetUVDomain();
    const double value = direction == 0 ? uv.y : uv.x;
    const double lo = direction == 0 ? domain.GetMin().y : domain.GetMin().x;
    const double hi = direction == 0 ? domain.GetMax().y : domain.GetMax().x;
    const int towardMaximum = hi - value >= value - lo ? 1 : 0;
    long status = face.GetSurface()->CreateSurfaceRay(*face.GetContext(), domain, uv, uvRay, towardMaximum, direction,
                                                      tolerance / 3.0, ray);
    if (status != 1000 || ray == nullptr) {
        if (ray)
            delete ray;
        ray = nullptr;
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// Whether the face's trim test answers from its trimmed-surface tree (a
// point on the face then carries its uv); else it fires a ray.
bool my_tree_classifies(const GkFace& face, const GkSurface& surface)
{
    if (surface.GetOwner() != (const GkObject*)&face)
        return false;
    const GkTrimSrfCache* cache =
        static_cast<const GkTrimSrfCache*>(GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, &surface));
    return cache && cache->m_pTree && cache->m_bTrimsImplanted && cache->m_bContainmentMarked && !cache->m_bStale;
}

} // namespace

long GkFace::PointClassify(const GkVector2d& uv, int findBoundary, int uvRay, GkPointClass& result) const
{
    ClassifyDepth depth;
    if (depth.TooDeep()) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    const GkSurface* surface = GetSurface();
    if (surface == nullptr || GetContext() == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }

    if (findBoundary == 0 && surface->GetOwner() == (const GkObject*)this) {
        GkTrimSrfCache* cache =
            static_cast<GkTrimSrfCache*>(GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
        if (cache && cache->m_pTree && cache->m_bTrimsImplanted && cache->m_bContainmentMarked && !cache->m_bStale) {
            GkCacheCheckOutIn hold(cache);
            int decided = 0;
            long status = my_cache_point_classify(*this, *cache, uv, result, decided);
            if (status != 1000)
                return status;
            if (decided)
                return 1000;
        }
    }

    const double tolerance = uvRay ? 1e-6 : GetTolerance();
    GkBSplineCurve* ray = nullptr;
    long status = my_fire_ray(*this, uv, uvRay, 0, tolerance, ray);
    if (status != 1000)
        return status;
    GkObjDelete rayGuard(ray);

    // A ray ending on a pole, or one of no length, runs along u instead.
    GkVector3d farEnd;
    status = ray->EvaluatePoint(ray->GetNaturalInterval().GetMax(), farEnd);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    {
        const GkExtent2d domain = GetUVDomain();
        const double v = domain.GetMax().y - uv.y >= uv.y - domain.GetMin().y ? domain.GetMax().y : domain.GetMin().y;
        GkSurfParamType singular = -1;
        const int atPole = surface->IsSingularity(GkVector2d(uv.x, v), singular) && singular == 0;
        if (atPole || ray->IsDegenerate(1e-12)) {
            rayGuard.Clear();
            delete ray;
            ray = nullptr;
            status = my_fire_ray(*this, uv, uvRay, 1, tolerance, ray);
            if (status != 1000)
                return status;
            rayGuard.SetObj(ray);
        }
    }

    GkCurveInterval buffer[16];
    GkCurveClass classification(ray, ray->GetNaturalInterval(), uvRay ? ray : nullptr, tolerance, 16, buffer);
    classification.SetIsRayfire(1);
    // Only the piece from the point is read.
    status = my_curve_on_classify(*this, 1, classification, uvRay ? 0 : 1, nullptr, 1);
    if (status != 1000) {
        if (uvRay) {
            status = PointClassify(uv, findBoundary, 0, result);
            if (status != 1000)
                GK_FACE_REPORT(status);
            return status;
        }
        GK_FACE_REPORT(1001);
        return 1001;
    }
    const GkCurveInterval first = classification[0];
    result = first.m_sInteriorClass;
    if (findBoundary && first.m_sStartClass.m_lPointClass != GK_POINT_UNKNOWN)
        result = first.m_sStartClass;

    if (first.m_sEndClass.m_lPointClass == GK_POINT_UNKNOWN || first.m_sExtent.GetLength() < 1e-24) {
        // The ray met no boundary: ask along u as well.
        GkBSplineCurve* second = nullptr;
        status = my_fire_ray(*this, uv, uvRay, 1, tolerance, second);
        if (status != 1000)
            return status;
        GkObjDelete secondGuard(second);
        GkCurveInterval secondBuffer[10];
        GkCurveClass other(second, second->GetNaturalInterval(), uvRay ? second : nullptr, tolerance, 10,
                           secondBuffer);
        other.SetIsRayfire(1);
        status = my_curve_on_classify(*this, 1, other, uvRay ? 0 : 1, nullptr, 1);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        result = other[0].m_sInteriorClass;
        if (result.m_lPointClass == GK_POINT_UNKNOWN)
            result = first.m_sInteriorClass;
        if (findBoundary && first.m_sStartClass.m_lPointClass != GK_POINT_UNKNOWN)
            result = first.m_sStartClass;
    }
    return 1000;
}

namespace {

// Where a point in space falls on the face's surface, as a point
// classification takes it: found = 0 where it falls outside the face's
// domain (no class); 1001 where the surface has no point near it.
long my_point_uv(const GkFace& face, const GkSurface& surface, const GkVector3d& point, double tolerance,
                 GkVector2d& uv, int& found)
{
    found = 0;
    {
        // The projection sees the whole surface, not the face's trims.
        GkTrimSrfCache* cache =
            static_cast<GkTrimSrfCache*>(GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, &surface));
        GkCacheCheckOutIn hold(cache);
        int unused = 0;
        GkTemporaryChangeValue<int> pointTest(cache ? cache->m_bUseTrims : unused, 0);

        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        long status = surface.GlobalPointSolve(face.GetUVDomain(), 0, point, tolerance, nullptr, 0, solutions);
        const double factors[2] = {10.0, 100.0};
        for (int k = 0; status == 1000 && solutions.GetSize() == 0 && k < 2; ++k)
            status = surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 0, point, factors[k] * tolerance,
                                              nullptr, 0, solutions);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0)
            return 1001;
        uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    const GkExtent2d domain = face.GetUVDomain();
    found = domain.ContainsPoint2d(uv, domain.GetSize().Length() / 1000.0) ? 1 : 0;
    return 1000;
}

} // namespace

long GkFace::Point3DClassify(const GkVector3d& point, double tolerance, int findBoundary, GkPointClass& result) const
{
    result = GkPointClass();
    const GkSurface* surface = GetSurface();
    if (surface == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkVector2d uv;
    int found = 0;
    long status = my_point_uv(*this, *surface, point, tolerance, uv, found);
    if (status != 1000 || !found)
        return status;
    // A point of a plane face with straight trims that clears them all by a
    // wide margin is plainly on the face when the trims a ray along +u
    // crosses are odd, and plainly off it when they are even: the face's
    // ray, which would meet every trim in its row, answers the same (on the
    // face, or the empty class). A face whose tree answers is left to the
    // tree.
    if (findBoundary == 0 && surface->IsKindOf(GK_TYPE_PLANE) && !my_tree_classifies(*this, *surface)) {
        int const side = gkface_InsideStraightTrims(this, uv);
        if (side == 1) {
            result.m_lPointClass = GK_POINT_ON_FACE;
            result.m_pObject = const_cast<GkFace*>(this);
            return 1000;
        }
        if (side == 0)
            return 1000;
    }
    status = PointClassify(uv, findBoundary, 0, result);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    return 1000;
}

long gkface_Point3DOnFace(const GkFace& face, const GkVector3d& point, double tolerance, int findBoundary,
                          int& onFace)
{
    onFace = 0;
    const GkSurface* surface = face.GetSurface();
    const GkContext* context = face.GetContext();
    if (surface == nullptr || context == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkVector2d uv;
    int found = 0;
    long status = my_point_uv(face, *surface, point, tolerance, uv, found);
    if (status != 1000 || !found)
        return status;
    // A face bounded by one counter-clockwise circle alone is its disk: a
    // point inside, clear of the circle by a hundredth of its radius and by
    // a hundred times the face's tolerance, is on the face, whichever way a
    // ray from it runs. Points outside are left to the rays.
    GkLoop* loopBuffer[2];
    GkTA<GkLoop*> loops(2, loopBuffer, 0);
    face.GetLoops(loops);
    if (loops.GetSize() == 1 && loops[0]) {
        GkTA<unsigned long> sizes(*context);
        GkTA<GkBSplineCurve*> curves(*context);
        GkObjsDelete<GkBSplineCurve*> curvesGuard(&curves);
        status = face.CreateLoopOrientedTrimBoundary(*context, loops[0], 1, 1, sizes, curves);
        GkVector2d center;
        double radius = 0.0;
        if (status == 1000 && curves.GetSize() == 1 && curves[0] &&
            my_uv_circle_sense(*curves[0], &center, &radius) == 1) {
            double const margin = std::fmax(0.01 * radius, 100.0 * face.GetTolerance());
            double const distance = (uv - center).Length();
            if (distance < radius - margin) {
                onFace = 1;
                return 1000;
            }
        }
    }
    GkPointClass result;
    status = face.PointClassify(uv, findBoundary, 0, result);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    onFace = result.GetPointClass() == GK_POINT_ON_FACE;
    return 1000;
}

// ---- curve classification ---------------------------------------------------------

long GkFace::CurveOnClassify(int classifyAll, GkCurveClass& classification, int flag, GkSurface* otherSurface) const
{
    return my_curve_on_classify(*this, classifyAll, classification, flag, otherSurface, (unsigned long)-1);
}

// CurveOnClassify deciding the interiors of the first `pieces` pieces only:
// each interior is decided from its own piece's ends, so a caller that reads
// the first pieces alone need not have the later ones decided.
static long my_curve_on_classify(const GkFace& face, int classifyAll, GkCurveClass& classification, int flag,
                                 GkSurface* otherSurface, unsigned long pieces)
{
    const GkFace* const self = &face;
    const GkCurve* curve = classification.GetCurve();
    const GkSurface* surface = face.GetSurface();
    if (curve == nullptr || surface == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    if (curve->GetDim() == 2) {
        const GkVector2d size = face.GetUVDomain().GetSize();
        const double saved = classification.GetTolerance();
        classification.SetTolerance(1e-6 * (size.x + 1.0 + size.y));
        const long status = classification.IntersectTSBound(self);
        classification.SetTolerance(saved);
        if (status != 1000)
            return 1001;
    } else {
        GkVertex* vertexBuffer[30];
        GkTA<GkVertex*> vertices(30, vertexBuffer, 0);
        GkEdge* edgeBuffer[30];
        GkTA<GkEdge*> edges(30, edgeBuffer, 0);
        GkCurveClassMeasures measured(classification);
        gkcc_FaceElementsNear(classification, face, flag, vertices, edges);
        long status = classification.IntersectVertices(vertices, *surface, flag);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        status = classification.IntersectEdges(edges, *surface, flag, otherSurface);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }

    const int degenerate = curve->IsDegenerate(1e-12);
    for (unsigned long i = 0; i < classification.GetSize() && i < pieces; ++i) {
        GkCurveInterval& piece = classification[i];
        if (degenerate) {
            piece.m_sInteriorClass = piece.m_sStartClass;
            piece.m_sEndClass = piece.m_sStartClass;
        }
        if (classifyAll == 0 && piece.m_sStartClass.m_lPointClass == GK_POINT_UNKNOWN &&
            piece.m_sEndClass.m_lPointClass == GK_POINT_UNKNOWN)
            continue;
        if (piece.m_sInteriorClass.m_lPointClass != GK_POINT_UNKNOWN)
            continue;
        const long status = classification.ClassifyFaceInterval(i, classifyAll, self, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// A parameter-space curve is asked in space on the face's surface.
namespace {

thread_local GkSeamAnswers* t_seamAnswers = nullptr; // the innermost live scope

// An edge's seam answer on a surface, kept by the innermost live scope.
bool my_is_seam(const GkEdge& edge, const GkSurface& surface)
{
    GkSeamAnswers* const kept = t_seamAnswers;
    return kept ? kept->IsSeam(edge, surface) : edge.IsSeam(surface, 0) != 0;
}

// Whether the curve's point and derivatives at t are the same, bit for bit,
// from either side: a B-spline whose knots never decrease, with t strictly
// inside one of its spans. Both span searches of the evaluator (the
// branch-free one, which checks its bracket, and the bisection it falls back
// on) find that span from either side, t is inside the knots and so not
// clamped, and what is summed over the span does not depend on the side.
bool my_sides_alike(const GkCurve& curve, double t)
{
    if (typeid(curve) != typeid(GkBSplineCurve))
        return false;
    const qd_curve* c = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    if (!c || !c->knotvector || !c->knotvector->knots)
        return false;
    const int p = c->degree;
    const int m = c->knotvector->last;
    if (p < 1 || m < 2 * p + 1)
        return false;
    const double* U = c->knotvector->knots;
    for (int k = 0; k < m; ++k)
        if (!(U[k] <= U[k + 1]))
            return false;
    for (int s = p; s < m - p; ++s)
        if (U[s] < t && t < U[s + 1])
            return true;
    return false;
}

struct SpaceCurve {
    const GkCurve* curve;
    std::optional<GkCrvOnSurf> image;

    SpaceCurve(const GkCurve& c, const GkSurface* surface) : curve(&c)
    {
        if (c.GetDim() == 2 && surface) {
            image.emplace(const_cast<GkCurve&>(c), const_cast<GkSurface&>(*surface), nullptr, 0);
            image->OnStack(c.GetContext());
            curve = &*image;
        }
    }
    SpaceCurve(const SpaceCurve&) = delete;
    SpaceCurve& operator=(const SpaceCurve&) = delete;
};

} // namespace

GkSeamAnswers::GkSeamAnswers() : m_pOuter(t_seamAnswers) { t_seamAnswers = this; }

GkSeamAnswers::~GkSeamAnswers() { t_seamAnswers = m_pOuter; }

bool GkSeamAnswers::IsSeam(const GkEdge& edge, const GkSurface& surface)
{
    // Every live scope holds: an answer any of them kept is current. A new
    // one goes to the outermost, which outlives the others.
    GkSeamAnswers* outermost = this;
    for (GkSeamAnswers* scope = this; scope; scope = scope->m_pOuter) {
        for (int i = 0; i < scope->m_iCount; ++i)
            if (scope->m_aEntries[i].edge == &edge && scope->m_aEntries[i].surface == &surface)
                return scope->m_aEntries[i].seam;
        outermost = scope;
    }
    bool const seam = edge.IsSeam(surface, 0) != 0;
    if (outermost->m_iCount < kSize)
        outermost->m_aEntries[outermost->m_iCount++] = Entry{&edge, &surface, seam};
    return seam;
}

long GkFace::EdgeCurveOnClassify(const GkEdge* edge, double edgeT, const GkCurve& curve, const GkExtent1d& interval,
                                 GkOrTy curveDir, double tolerance, int& inside, int& unsure) const
{
    if (edge == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    inside = 0;
    unsure = 0;
    SpaceCurve space(curve, GetSurface());
    GkEdgeuse* useBuffer[20];
    GkTA<GkEdgeuse*> uses(20, useBuffer, 0);
    edge->GetEdgeuses(uses);
    GkFaceuse* upward = GetUpwardFaceuse();
    // Each use's sector test asks whether the edge is a seam of the surface.
    GkSeamAnswers seams;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        const GkEdgeuse* use = uses[i];
        if (use == nullptr || use->GetFace() != this || use->GetFaceuse() != upward)
            continue;
        int in = 0, doubtful = 0;
        const long status =
            SectorClassifyCurveOn(use, edgeT, edge->GetTolerance(), 1, use, edgeT, edge->GetTolerance(), 2,
                                  *space.curve, interval, curveDir, tolerance, 0, GkVector2d(0.0, 0.0), in, doubtful);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (doubtful)
            unsure = 1;
        if (in) {
            inside = 1;
            break;
        }
    }
    return 1000;
}

long GkFace::FindVertexSector(const GkVertex* vertex, const GkCurve& curve, const GkCurve* uvCurve, double t,
                              GkOrTy curveDir, double tolerance, int alwaysTest, GkVertexuse*& sector,
                              int& unsure) const
{
    if (!vertex) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    sector = nullptr;
    unsure = 0;
    // The uses around the vertex place the same points on this face's surface.
    gkeu_SurfaceFootScope feet;
    const GkExtent1d natural = curve.GetNaturalInterval();
    const GkExtent1d cut = curveDir == 1 ? GkExtent1d(t, natural.GetMax()) : GkExtent1d(natural.GetMin(), t);

    GkFaceuse* upward = GetUpwardFaceuse();
    GkVertexuse* allBuffer[64];
    GkTA<GkVertexuse*> all(64, allBuffer, 0);
    vertex->GetVertexuses(all);
    GkVertexuse* candidateBuffer[8];
    GkTA<GkVertexuse*> candidates(8, candidateBuffer, 0);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i] && upward && all[i]->GetFaceuse() == upward)
            candidates.Add(all[i]);
    if (candidates.GetSize() == 0)
        return 1000;

    if (candidates.GetSize() == 1 && (!alwaysTest || candidates[0]->IsStrutVertexuse())) {
        sector = candidates[0];
        return 1000;
    }

    const GkSurface* surface = GetSurface();
    SpaceCurve space(curve, surface);
    GkVertexuse* hitBuffer[8];
    GkTA<GkVertexuse*> hits(8, hitBuffer, 0);
    for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
        GkVertexuse* candidate = candidates[i];
        if (candidate->IsLoopVertexuse()) {
            sector = candidate;
            return 1000;
        }
        GkEdgeuse* E = candidate->GetEdgeuse();
        GkEdgeuse* C = E ? E->GetCWEdgeuse() : nullptr;
        if (E == nullptr || C == nullptr || E->GetEdge() == nullptr || C->GetEdge() == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        if (C == E->GetRadial()) {
            sector = candidate;
            return 1000;
        }
        const GkExtent1d eInterval = E->GetEdge()->GetInterval();
        const GkExtent1d cInterval = C->GetEdge()->GetInterval();
        const double leaving = E->GetOrientation() == 1 ? eInterval.GetMin() : eInterval.GetMax();
        const double arriving = C->GetOrientation() == 1 ? cInterval.GetMax() : cInterval.GetMin();

        // A corner on a pole is judged in the plane across the pole normal.
        int singular = 0;
        GkVector2d singularUV(0.0, 0.0);
        if (surface) {
            const GkExtent2d domain = GetUVDomain();
            if (E->GetUVTrimCurve()) {
                GkVector3d start;
                long status = E->NormalizedEvaluate(0.0, 1, start, nullptr);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                const GkVector2d p(start.x, start.y);
                const GkVector2d lo = domain.GetMin(), hi = domain.GetMax();
                const bool onBorder = std::fabs(p.x - lo.x) <= 1e-6 || std::fabs(p.x - hi.x) <= 1e-6 ||
                                      std::fabs(p.y - lo.y) <= 1e-6 || std::fabs(p.y - hi.y) <= 1e-6;
                GkSurfParamType direction = 0;
                if (onBorder && domain.ContainsPoint2d(p, 1e-6) && surface->IsSingularity(p, direction)) {
                    singular = 1;
                    singularUV = p;
                    unsure = 1;
                }
            } else {
                const GkVector2d corners[2] = {domain.GetMin(), domain.GetMax()};
                for (const GkVector2d& corner : corners) {
                    GkVector3d onSurface;
                    long status = surface->EvaluatePoint(corner, onSurface);
                    if (status != 1000) {
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    if ((onSurface - vertex->GetPoint()).Length() <= vertex->GetTolerance()) {
                        GkSurfParamType direction = 0;
                        if (surface->IsSingularity(corner, direction)) {
                            singular = 1;
                            singularUV = corner;
                            unsure = 1;
                        }
                        break;
                    }
                }
            }
        }

        int in = 0, doubtful = 0;
        long status = SectorClassifyCurveOn(E, leaving, vertex->GetTolerance(), 1, C, arriving, vertex->GetTolerance(),
                                            2, *space.curve, cut, curveDir, tolerance, singular, singularUV, in,
                                            doubtful);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (doubtful)
            unsure = 1;
        if (in)
            hits.Add(candidate);
    }
    if (hits.GetSize() == 0)
        return 1000;
    sector = hits[0];
    if (hits.GetSize() == 1)
        return 1000;

    // Several corners claim the curve: the one nearest the curve's UV point.
    GkVector2d near;
    if (uvCurve || curve.GetDim() == 2) {
        GkVector3d p;
        long status = (uvCurve ? uvCurve : &curve)->EvaluatePoint(t, p);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        near = GkVector2d(p.x, p.y);
    } else {
        GkVector3d p;
        long status = curve.EvaluatePoint(cut.Evaluate(curveDir == 1 ? 0.01 : 0.99), p);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        GkSurfaceCache* cache = surface ? gksolve::gksurf_GetSurfaceCache(surface) : nullptr;
        if (cache == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        GkCacheCheckOutIn hold(cache);
        GkTemporaryChangeValue<int> pointTest(cache->m_bUseTrims, 0);
        GkTemporaryChangeValue<int> boundary(cache->m_bProcessBoundaryCurves, 1);
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        status = surface->GlobalPointSolve(GetUVDomain(), 3, p, GetTolerance(), nullptr, 0, solutions);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0) {
            unsure = 1;
            return 1000;
        }
        near = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    double best = 1e300;
    for (unsigned long i = 0; i < hits.GetSize(); ++i) {
        GkVector2d uv;
        long status = hits[i]->ComputeUVPoint(uv);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        const double d = (uv - near).Length();
        if (d < best) {
            best = d;
            sector = hits[i];
        }
        if (d < 1e-6)
            break;
    }
    return 1000;
}

namespace {

// The component of v across the unit normal m, unitized; zero stays zero.
GkVector3d my_across(const GkVector3d& v, const GkVector3d& m)
{
    GkVector3d p = v - v.Dot(m) * m;
    if (p.LengthSquared() >= 1e-24)
        p.Unitize();
    return p;
}

// Steps a parameter along a curve by a chord; hit is set when the step ran
// into the end of the interval.
long my_step(const GkCurve& curve, const GkExtent1d& interval, double& t, GkOrTy direction, double distance,
             double tolerance, int& hit, gkeu_KeptFrames* kept)
{
    hit = 0;
    int left = 0;
    double end = t;
    const double relative = distance > 0.0 ? tolerance / distance : 1e-3;
    long status = kept ? gkeu_StepOff(*kept, curve, interval, t, direction, distance, relative, left, end)
                       : curve.EuclidianStepOff(interval, t, direction, distance, relative, left, end);
    if (left || !interval.ContainsValue(end)) {
        hit = 1;
        end = interval.ClampValue(end);
    } else if (status != 1000 && status != 1001) {
        GK_FACE_REPORT(status);
        return status;
    }
    t = end;
    return 1000;
}

} // namespace

long GkFace::SectorClassifyCurveOn(const GkEdgeuse* first, double firstT, double firstTolerance, GkOrTy firstDir,
                                   const GkEdgeuse* second, double secondT, double secondTolerance,
                                   GkOrTy secondDir, const GkCurve& curve, const GkExtent1d& interval,
                                   GkOrTy curveDir, double tolerance, int singular, GkVector2d singularUV,
                                   int& inside, int& unsure) const
{
    const GkEdge* edge1 = first ? first->GetEdge() : nullptr;
    const GkEdge* edge2 = second ? second->GetEdge() : nullptr;
    if (first == nullptr || second == nullptr || edge1 == nullptr || edge2 == nullptr || edge1->GetCurve() == nullptr ||
        edge2->GetCurve() == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkCurve& curve1 = *edge1->GetCurve();
    const GkCurve& curve2 = *edge2->GetCurve();
    const GkExtent1d interval1 = edge1->GetInterval();
    const GkExtent1d interval2 = edge2->GetInterval();
    unsure = 0;
    inside = 0;
    double t1 = firstT, t2 = secondT;
    double tc = curveDir == 1 ? interval.GetMin() : interval.GetMax();
    const GkOrTy dir1 = firstDir == first->GetOrientation() ? 1 : 2;
    const GkOrTy dir2 = secondDir == second->GetOrientation() ? 1 : 2;
    double h = std::max(firstTolerance, secondTolerance) + tolerance;
    bool lines = curve.GetType() == 14010 && curve1.GetType() == 14010 && curve2.GetType() == 14010;
    const bool sharedCurve = edge1 != edge2 && &curve1 == &curve2;
    const GkSurface* surface = GetSurface();

    // The frames along the first use, and across a seam along the other, are
    // the same for every curve asked from the same point, as are the steps
    // along the edges' curves.
    gkeu_KeptFrames* const kept = gkeu_LiveFrames();
    GkVector3d M;
    if (singular) {
        if (second == first->GetRadial()) {
            inside = 1;
            return 1000;
        }
        if (surface == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        long status = surface->EvaluateNormalAtSingularity(singularUV, M);
        if (status == 1000)
            status = M.Unitize();
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        int hit = 0;
        status = my_step(curve1, interval1, t1, dir1, h / 2.0, h / 1000.0, hit, kept);
        if (status == 1000)
            status = my_step(curve2, interval2, t2, dir2, h / 2.0, h / 1000.0, hit, kept);
        if (status == 1000)
            status = my_step(curve, interval, tc, curveDir, h / 2.0, h / 1000.0, hit, kept);
        if (status != 1000)
            return status;
    }

    const bool seamPair = edge1 == edge2 && surface && my_is_seam(*edge1, *surface);
    // On a cylinder a corner whose three directions meet at one point and
    // stand well apart keeps its first answer over the first steps: chords a
    // few tolerances long turn from the tangents by far less than the margin.
    const bool settledAtStart = !singular && edge1 != edge2 && !lines && surface && surface->GetType() == 15013;
    // So too a curve leaving an edge's interior well across it, on a
    // cylinder or a plane: the two directions along the edge are opposite,
    // and a curve that runs on past the first step answers there from the
    // side of the chord it turned to.
    const bool settledOnEdge = !singular && first == second && !seamPair && !lines && surface &&
                               (surface->GetType() == 15013 || surface->GetType() == 15011);
    const double startH = h;
    int Q = 0, P = 0, K = 0;
    double D = 0.0;
    GkVector3d U;
    GkVector2d lastUV;
    for (int i = 0;;) {
        GkVector3d V1, B, T1;
        // The first frame's edge point and derivative, for the other direction
        // along the same edge from the same parameter.
        gkeu_EdgeDerivative atFirst;
        // Each step starts from where the last one landed on the surface.
        long status = kept   ? gkeu_EvaluateFrame(*kept, *first, t1, i == 0 ? nullptr : &lastUV, V1, B, &T1,
                                                  nullptr, &lastUV)
                      : i == 0 ? gkeu_EvaluateBinormalWithEdge(*first, t1, V1, B, &T1, &lastUV, atFirst)
                               : gkeu_EvaluateBinormalNear(*first, t1, lastUV, V1, B, &T1, &lastUV);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (firstDir == 2)
            T1 = -T1;
        if (i == 0)
            U = V1;
        const GkVector3d keptT1 = T1;
        GkVector3d e2[2], c[2];
        // Both ways along one edge from one parameter: the left-hand
        // evaluation is the frame's own where the sides cannot differ.
        if (atFirst.known && edge2 == edge1 && std::memcmp(&t2, &t1, sizeof t1) == 0 && my_sides_alike(curve2, t2)) {
            e2[0] = atFirst.point;
            e2[1] = atFirst.derivative;
            status = 1000;
        } else {
            status = curve2.Evaluate(t2, 1, 0, e2);
        }
        if (status == 1000)
            status = curve.Evaluate(tc, 1, 0, c);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        const GkVector3d V2 = e2[0];
        GkVector3d T2 = second->GetOrientation() != secondDir ? -e2[1] : e2[1];
        const GkVector3d keptT2 = T2;
        const GkVector3d Vc = c[0];
        GkVector3d Tc = curveDir == 2 ? -c[1] : c[1];

        if (i == 0) {
            const double spread = std::max((V1 - V2).Length(), (V1 - Vc).Length());
            if (spread > h)
                h = 2.0 * spread;
        }

        if (seamPair && i >= 1) {
            // Across a seam the other use may be the nearer one: a curve that
            // lands far from this use's trim point is outside for this use.
            const GkEdgeuse* radial = first->GetRadial();
            if (radial) {
                GkVector3d VR, BR;
                status = kept ? gkeu_EvaluateFrame(*kept, *radial, t1, nullptr, VR, BR, nullptr, nullptr, nullptr)
                              : radial->EvaluateBinormal(t1, 0, VR, BR, nullptr, nullptr, nullptr);
                double angle = 0.0;
                if (status == 1000)
                    status = BR.AngleBetween(B, angle);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (angle < my_hundred_twenty_degrees) {
                    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
                    if (cache == nullptr) {
                        GK_FACE_REPORT(1006);
                        return 1006;
                    }
                    GkCacheCheckOutIn hold(cache);
                    GkTemporaryChangeValue<int> pointTest(cache->m_bUseTrims, 0);
                    GkSolution buffer[16];
                    GkSolutionArray solutions(16, buffer);
                    status = surface->GlobalPointSolve(GetUVDomain(), 3, Vc, GetTolerance(), nullptr, 0, solutions);
                    if (status != 1000) {
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    const GkCurve* trim = first->GetUVTrimCurve();
                    if (solutions.GetSize() > 0 && trim) {
                        GkVector3d trimPoint;
                        status = trim->EvaluatePoint(t1, trimPoint);
                        if (status != 1000) {
                            GK_FACE_REPORT(status);
                            return status;
                        }
                        const GkVector2d size = GetUVDomain().GetSize();
                        const GkVector2d uv(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
                        if ((uv - GkVector2d(trimPoint.x, trimPoint.y)).Length() > 0.4 * std::min(size.x, size.y)) {
                            inside = 0;
                            return 1000;
                        }
                    }
                }
            }
        }

        if (lines && i == 0 && std::max((V1 - V2).Length(), (V1 - Vc).Length()) > tolerance / 1000.0)
            lines = false;
        if (singular) {
            T1 = my_across(T1, M);
            B = my_across(B, M);
            T2 = my_across(T2, M);
            Tc = my_across(Tc, M);
        }

        bool stop = false;
        bool stepOnly = false;
        double S = 1e20;
        if (i >= 1) {
            T1 = V1 - U;
            T2 = V2 - U;
            const GkVector3d chord = Vc - U;
            if (chord.Dot(Tc) > 0.0)
                Tc = chord;
            if (T1.LengthSquared() < 1e-24 || T2.LengthSquared() < 1e-24 || Tc.LengthSquared() < 1e-24) {
                stepOnly = true;
            } else {
                T1.Unitize();
                T2.Unitize();
                Tc.Unitize();
                if (singular) {
                    T1 = my_across(T1, M);
                    T2 = my_across(T2, M);
                    Tc = my_across(Tc, M);
                }
                S = std::min((V1 - V2).Length(), std::min((V1 - Vc).Length(), (V2 - Vc).Length()));
            }
        }
        if (stepOnly) {
            ++i;
            D = i == 1 ? h : (i == 2 ? 2.0 * h : 4.0 * D);
            if (i > 19)
                break;
            continue;
        }

        Q = Tc.IsInsideSector(T1, B, T2) ? 1 : 0;
        if (i == 0) {
            P = Q;
        } else if (i == 1) {
            if (Q != P)
                K = 1;
            P = Q;
        } else if (Q != P) {
            unsure = 1;
        }

        double A12 = 0.0, A1c = 0.0, A2c = 0.0;
        if (T1.LengthSquared() >= 1e-24 && T2.LengthSquared() >= 1e-24 && Tc.LengthSquared() >= 1e-24) {
            status = T1.AngleBetween(T2, A12);
            if (status == 1000)
                status = T1.AngleBetween(Tc, A1c);
            if (status == 1000)
                status = T2.AngleBetween(Tc, A2c);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
        }
        if (A12 < 0.001)
            Q = 0;
        if (i == 0 && settledAtStart && h == startH && A12 >= my_thirty_degrees && A1c >= my_thirty_degrees &&
            A2c >= my_thirty_degrees && (!sharedCurve || A12 >= my_hundred_fifty_degrees)) {
            inside = Q;
            return 1000;
        }
        if (i == 0 && settledOnEdge && h == startH && A12 >= my_hundred_fifty_degrees && A1c >= my_thirty_degrees &&
            A2c >= my_thirty_degrees) {
            // The curve must reach past the first step: one ending short of
            // it leaves the answer unsure.
            GkVector3d far;
            if (curve.EvaluatePoint(curveDir == 1 ? interval.GetMax() : interval.GetMin(), far) == 1000 &&
                (far - Vc).Length() > 4.0 * h) {
                inside = Q;
                return 1000;
            }
        }

        const bool doubtful =
            i == 0 || A12 < my_ten_degrees || A1c < my_ten_degrees || A2c < my_ten_degrees || 2.0 * h > S;
        bool firstThree = false;
        if (doubtful) {
            if (S > 5.0 * h && i > 2) {
                firstThree = true;
                stop = true;
            } else if (first == second && i >= 1 && (!K || i > 10) && A12 > my_ten_degrees &&
                       A1c > my_ten_degrees && A2c > my_ten_degrees) {
                Q = B.Dot(Tc) > 0.0 ? 1 : 0;
                firstThree = true;
                stop = true;
            } else if (lines) {
                firstThree = true;
                stop = true;
            } else {
                ++i;
                if (i > 19)
                    stop = true;
                D = i == 1 ? h : (i == 2 ? 2.0 * h : 4.0 * D);
                int hit1 = 0, hit2 = 0, hitc = 0;
                status = my_step(curve1, interval1, t1, dir1, D, h / 1000.0, hit1, kept);
                if (status == 1000)
                    status = my_step(curve2, interval2, t2, dir2, D, h / 1000.0, hit2, kept);
                if (status == 1000)
                    status = my_step(curve, interval, tc, curveDir, D, h / 1000.0, hitc, kept);
                if (status != 1000)
                    return status;
                if ((hit1 && (A12 < my_ten_degrees || A1c < my_ten_degrees)) ||
                    (hit2 && (A12 < my_ten_degrees || A2c < my_ten_degrees)) || hitc) {
                    unsure = 1;
                    stop = true;
                }
            }
        } else {
            stop = true;
        }

        if (!firstThree && sharedCurve && keptT1.LengthSquared() > 1e-24 && keptT2.LengthSquared() > 1e-24) {
            double angle = 0.0;
            status = keptT1.AngleBetween(keptT2, angle);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (angle < my_hundred_twenty_degrees) {
                Q = Tc.Dot(B) > 0.0 ? 1 : 0;
                stop = true;
            }
        }
        if (stop)
            break;
    }
    inside = Q;
    return 1000;
}
