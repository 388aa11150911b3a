/*
 * Ties a curve, a parameter interval and a tolerance to an ordered list of edgeuses, through which
 * the edge reaches its vertices, faces and shell. The list holds mates side by side with
 * alternating orientation, and several walks depend on that by stepping in pairs. Curve ownership
 * decides who deletes: the edge itself, or a composite edge that shares the curve. Tolerance
 * changes are carried on to the end vertices, and setting a trim curve runs the geometry
 * validation, which may itself adjust vertices and trim curves. The last part integrates length,
 * area and volume along the curve through a small integrand class.
 */
#include "GkEdge.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologyWalkInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

namespace {

// The edgeuse list in order, head first, without the size checks of GetAll:
// the walks below only read it.
void my_collect(const GkEdge* edge, GkTA<GkEdgeuse*>& uses) { gktopo_CollectChildren(edge, uses); }

// Calls visit with each edgeuse of the list, in order, under the guard of
// my_collect, without filling an array; a visit that answers true ends the
// walk. Only for walks that read the list.
template <class Visit> void my_each_use(const GkEdge* edge, Visit visit)
{
    gktopo_EachChild<GkEdgeuse>(edge, visit);
}

void my_message(long code, int line, const char* text)
{
    gkos_ErrorMessage(code, GK_FILE, line, reinterpret_cast<const unsigned short*>(text));
}

// Accepts a null edgeuse and a missing vertexuse, so callers can pass the result of GetMate or
// GetPrimaryEdgeuse straight in.
GkVertex* my_vertex_of(const GkEdgeuse* eu)
{
    if (!eu)
        return nullptr;
    GkVertexuse* vu = eu->GetVertexuse();
    return vu ? vu->GetVertex() : nullptr;
}

} // namespace

GkEdge::GkEdge() : m_pCurve(nullptr), m_sInterval(), m_dTolerance(0.0) {}

GkEdge::~GkEdge()
{
    // A curve is deleted only when this edge is its owner. With any other owner that is not a
    // composite, or with none, the pointer is just dropped.
    if (m_pCurve) {
        GkObject* owner = m_pCurve->GetOwner();
        if (owner == static_cast<GkObject*>(this)) {
            delete m_pCurve;
        } else if (owner && owner->IsKindOf(GK_TYPE_CEDGE)) {
            // The composite hands the curve to its last member, or keeps it.
            static_cast<GkCEdge*>(owner)->RemoveEdge(this);
        }
        m_pCurve = nullptr;
    }
}

long GkEdge::GetType() const { return GK_TYPE_EDGE; }

int GkEdge::IsKindOf(long id) const { return id == GK_TYPE_EDGE || GkOwningTopology::IsKindOf(id); }

void GkEdge::Dump() const { gkos_WriteBuffer("GkEdge object\n"); }

GkBrep* GkEdge::GetBrep() const
{
    // The head of the list stands for the whole edge here, so an edge that has no edgeuse yet
    // cannot name its brep.
    GkEdgeuse* primary = static_cast<GkEdgeuse*>(GetList());
    GkShell* shell = primary ? primary->GetShell() : nullptr;
    if (!shell) {
        GK_REPORT(1001);
        return nullptr;
    }
    return shell->GetBrep();
}

void GkEdge::Draw() const {}

void GkEdge::DrawWTransform(const GkAxis2Placement&) const {}

void GkEdge::DrawArray(GkTA<GkEdge*>& edges)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i])
            edges[i]->Draw();
}

// ---- the edgeuse list ------------------------------------------------------------

GkEdgeuse* GkEdge::GetSameOrientedEdgeuse() const
{
    // Orientation 2 means that the primary runs against the edge; its mate then runs along it. An
    // empty list gives null.
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    if (primary && primary->GetOrientation() == 2)
        return primary->GetMate();
    return primary;
}

long GkEdge::GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const { return GetAllAs<GkEdgeuse>(edgeuses); }

// The vertex of the primary edgeuse, which is the start only if the primary has orientation 1.
// GetStartVertex makes that distinction.
GkVertex* GkEdge::GetVertex() const { return my_vertex_of(GetPrimaryEdgeuse()); }

GkVertex* GkEdge::GetStartVertex() const
{
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    if (!primary)
        return nullptr;
    return my_vertex_of(primary->GetOrientation() == 1 ? primary : primary->GetMate());
}

// The primary and its mate sit at opposite ends, so the two uses yield both vertices. On a closed
// edge both are the same vertex, which is then returned as its own opposite; IsClosed is built on
// this. A null vertex or one not on the edge is reported and gives null.
GkVertex* GkEdge::GetOtherVertex(const GkVertex* vertex) const
{
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    GkVertex* first = my_vertex_of(primary);
    GkVertex* second = primary ? my_vertex_of(primary->GetMate()) : nullptr;
    if (vertex && vertex == first)
        return second;
    if (vertex && vertex == second)
        return first;
    GK_REPORT(1001);
    return nullptr;
}

// Closed in the topological sense: it compares vertices and never looks at the curve.
int GkEdge::IsClosed() const
{
    GkVertex* v = GetVertex();
    return (v && GetOtherVertex(v) == v) ? 1 : 0;
}

void GkEdge::GetVertices(GkTA<GkVertex*>& vertices) const
{
    vertices.ReSet();
    GkVertex* v = GetVertex();
    if (!v)
        return;
    vertices.Add(v);
    GkVertex* other = v ? GetOtherVertex(v) : nullptr;
    // A closed edge lists its single vertex once.
    if (other && other != v)
        vertices.Add(other);
}

void GkEdge::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    my_each_use(this, [&faces](GkEdgeuse* use) {
        // Uses that are not in a loop have no face to offer. Answering false keeps the walk going,
        // and AddUnique lists a face once even if the edge lies on it twice.
        if (!use->IsLoopEdgeuse())
            return false;
        GkFace* face = use->GetFace();
        if (face)
            faces.AddUnique(face);
        return false;
    });
}

GkEdgeuse* GkEdge::GetEdgeuseOfFace(const GkFace* face) const
{
    if (!face)
        return nullptr;
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    // The first match in list order wins, so for an edge used twice by the face the caller sees
    // just one of the uses.
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->IsLoopEdgeuse() && uses[i]->GetFace() == face)
            return uses[i];
    return nullptr;
}

unsigned long GkEdge::GetNumberFaceOccurances(const GkFace* face) const
{
    if (!face)
        return 0;
    // Counting one side of the face only keeps its opposite side out of the total: an edge met
    // twice by the face gives 2, an ordinary boundary edge 1.
    GkFaceuse* upward = face->GetUpwardFaceuse();
    unsigned long count = 0;
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->IsLoopEdgeuse() && uses[i]->GetFaceuse() == upward)
            ++count;
    return count;
}

// ---- radial order ------------------------------------------------------------------

void GkEdge::SetOrientation(GkOrTy orientation)
{
    // The first of each pair gets the given orientation and the second its opposite: 1 is paired
    // with 2, while a value other than 1 or 2 gives the second use 0. The loop condition needs a
    // full pair, so an odd use at the tail would stay untouched.
    GkOrTy other = orientation == 1 ? 2 : (orientation == 2 ? 1 : 0);
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    for (unsigned long i = 0; i + 1 < uses.GetSize(); i += 2) {
        uses[i]->SetOrientation(orientation);
        uses[i + 1]->SetOrientation(other);
    }
}

// Puts a new pair of uses into the radial order without breaking the alternation. The position
// given by after is required unless the edge is a lamina, where there is just one place to insert.
long GkEdge::AddOrientedEUPair(GkEdgeuse* eu1, GkEdgeuse* eu2, GkEdgeuse* after)
{
    if (!eu1 || !eu2 || (!IsLamina() && !after)) {
        GK_REPORT(1001);
        return 1001;
    }
    GkEdgeuse* anchor;
    if (IsLamina()) {
        anchor = GetPrimaryEdgeuse()->GetMate();
    } else {
        GkEdgeuse* radial = after->GetRadial();
        // The new pair must go between after and its radial partner. Whichever of the two comes
        // first in the list becomes the anchor; if after is not followed by its radial, the radial
        // is taken.
        anchor = (after->GetNext() == radial) ? after : radial;
    }
    // The use after the anchor always has the orientation opposite to the
    // anchor's, which keeps the list alternating.
    if (anchor->GetOrientation() == eu1->GetOrientation()) {
        // Both uses are inserted directly behind the same anchor, so the second one ends up next
        // to it. With an anchor of orientation 1 and eu1 also 1, the list reads anchor, eu2, eu1,
        // with orientations 1, 2, 1.
        InsertAfter(eu1, anchor);
        InsertAfter(eu2, anchor);
    } else {
        InsertAfter(eu2, anchor);
        InsertAfter(eu1, anchor);
    }
    return 1000;
}

// Connects one end of a four-use edge to a vertexuse, either alone at its vertex or already in a
// ring of edgeuses.
long GkEdge::InsertManifoldEdgeEnd(GkVertexuse* vu, int atPrimaryStart)
{
    if (GetSize() != 4 || !vu) {
        GK_REPORT(1007);
        return 1007;
    }
    GkEdgeuse* buffer[4];
    GkTA<GkEdgeuse*> u(4, buffer, 0);
    my_collect(this, u);
    // The other end is the mirror image, with the four uses taken in reverse. Either way a and b
    // are one mate pair, c and d the other, and a and c are the uses that start at the vertex
    // being joined.
    GkEdgeuse* a = atPrimaryStart ? u[0] : u[3];
    GkEdgeuse* b = atPrimaryStart ? u[1] : u[2];
    GkEdgeuse* c = atPrimaryStart ? u[2] : u[1];
    GkEdgeuse* d = atPrimaryStart ? u[3] : u[0];

    // The ring neighbours at the vertexuse, checked before anything changes.
    GkEdgeuse* e = nullptr;
    GkEdgeuse* f = nullptr;
    GkEdgeuse* g = nullptr;
    GkEdgeuse* h = nullptr;
    if (!vu->IsLoopVertexuse()) {
        e = vu->GetEdgeuse();
        // The new end is spliced between e and its clockwise neighbour f. On the other side of the
        // faces the mates g and h are neighbours in the opposite sense, so they need the matching
        // links.
        f = e ? e->GetCWEdgeuse() : nullptr;
        g = e ? e->GetMate() : nullptr;
        h = f ? f->GetMate() : nullptr;
        if (!g || !h) {
            GK_REPORT(1006);
            return 1006;
        }
    }
    GkVertex* vertex = vu->GetVertex();
    // The first change to the model. The refusals above come earlier, so they leave the topology
    // as it was.
    vertex->PostInsert(a->GetVertexuse());
    vertex->PostInsert(c->GetVertexuse());

    // At a lone vertex the edge's uses become each other's neighbours. Links are set in both
    // directions throughout: if x has y as clockwise neighbour, y must have x as counterclockwise
    // neighbour.
    if (vu->IsLoopVertexuse()) {
        a->SetCWEdgeuse(d);
        d->SetCCWEdgeuse(a);
        b->SetCCWEdgeuse(c);
        c->SetCWEdgeuse(b);
    } else {
        // The old link from e to f is replaced by e to d and a to f, and the mate side gets h to b
        // and c to g. Each link is written at both of its ends, which makes eight calls for four
        // links.
        e->SetCWEdgeuse(d);
        d->SetCCWEdgeuse(e);
        f->SetCCWEdgeuse(a);
        a->SetCWEdgeuse(f);
        g->SetCCWEdgeuse(c);
        c->SetCWEdgeuse(g);
        h->SetCWEdgeuse(b);
        b->SetCCWEdgeuse(h);
    }
    return 1000;
}

// ---- tolerances ------------------------------------------------------------------------

long GkEdge::SetTolerance(double tolerance, int growOnly)
{
    // In grow-only mode a larger existing value stays and the vertices are not visited.
    if (growOnly && m_dTolerance > tolerance)
        return 1000;
    m_dTolerance = tolerance;
    // An edge without uses has no vertices yet, so the stored value is all there is to set.
    if (!GetList())
        return 1000;
    GkVertex* v = GetVertex();
    GkVertex* ends[2] = {v, v ? GetOtherVertex(v) : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!ends[i] || (i == 1 && ends[1] == ends[0]))
            continue;
        // A vertex must be at least as loose as its edge. Raising the edge to 0.05 lifts a vertex
        // at 0.02 and leaves one at 0.1 alone. A closed edge visits its vertex once.
        if (ends[i]->GetTolerance() < tolerance) {
            long status = ends[i]->SetTolerance(tolerance, 1);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

long GkEdge::ShrinkTolerance(double tolerance)
{
    // An increase is turned down here; SetTolerance is the way to grow. An equal value passes and
    // still resets the vertices.
    if (tolerance > m_dTolerance)
        return 1001;
    m_dTolerance = tolerance;
    if (!GetList())
        return 1000;
    GkVertex* v = GetVertex();
    GkVertex* ends[2] = {v, v ? GetOtherVertex(v) : nullptr};
    if (ends[1] == ends[0])
        ends[1] = nullptr;
    // Both vertices are first set to the edge's value, with grow-only off so that they can drop.
    // Only after that does the second loop call UpdateTolerance, so neither update runs while the
    // other end still has its old tolerance.
    for (int i = 0; i < 2; ++i) {
        if (!ends[i])
            continue;
        long status = ends[i]->SetTolerance(tolerance, 0);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (m_pCurve) {
        for (int i = 0; i < 2; ++i) {
            if (!ends[i])
                continue;
            long status = ends[i]->UpdateTolerance();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

// Checks that the curve meets its vertices and that trim curves share the edge's parameters.
// Although const, it can change the model: vertices may be loosened and trim curves
// reparameterized.
long GkEdge::ValidateGeometry(int allowVertexGrowth) const
{
    if (!m_pCurve) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVertex* start = GetStartVertex();
    GkVertex* end = start ? GetOtherVertex(start) : nullptr;
    if (!start || !end) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d ends[2];
    long status = m_pCurve->EvaluatePoint(m_sInterval.GetMin(), ends[0]);
    if (status == 1000)
        status = m_pCurve->EvaluatePoint(m_sInterval.GetMax(), ends[1]);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The interval's minimum belongs to the start vertex and its maximum to the other, in the same
    // order as the two evaluated ends.
    GkVertex* vertices[2] = {start, end};
    for (int i = 0; i < 2; ++i) {
        double d = (ends[i] - vertices[i]->GetPoint()).Length();
        double tol = vertices[i]->GetTolerance();
        if (d <= tol)
            continue;
        // Small gaps are absorbed by doubling the distance, larger ones are refused. With a vertex
        // tolerance of 0.001, a gap of 0.05 raises it to 0.1, while a gap of 0.2 fails with 1001.
        // A vertex of zero tolerance cannot grow this way.
        if (allowVertexGrowth && d < 100.0 * tol) {
            status = vertices[i]->SetTolerance(2.0 * d, 1);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        } else {
            GK_REPORT(1001);
            return 1001;
        }
    }

    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> uses(64, buffer, 0);
    my_collect(this, uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* eu = uses[i];
        GkBSplineCurve* trim = eu->GetUVTrimCurvePointer();
        if (!trim)
            continue;
        // The trim curve's parameters must be the edge's. The interval is
        // read again only where an edit may have moved it; the use's own
        // evaluation below reads this one, its curve being the use's own.
        GkExtent1d natural = trim->GetNaturalInterval();
        for (int side = 0; side < 2; ++side) {
            double t = side == 0 ? natural.GetMin() : natural.GetMax();
            double e = side == 0 ? m_sInterval.GetMin() : m_sInterval.GetMax();
            // The allowance scales with the parameter, and the negated comparison also sends a NaN
            // into the correction. After the edit the natural interval is read afresh, so the
            // second side is normally found in agreement.
            if (!(gkos_Fabs(t - e) < 1e-12 * (gkos_Fabs(t) + 1.0))) {
                my_message(1024, __LINE__, "Possible Accuracy problems in Edge Trim Intervals");
                trim->EditParameterization(m_sInterval);
                natural = trim->GetNaturalInterval();
            }
        }
        GkVector3d point;
        status = gkeu_NormalizedUVPoint(*eu, *trim, natural, 0.0, point);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Only a ring neighbour can be compared; a wire use or a broken ring has none.
        GkEdgeuse* cw = eu->IsLoopEdgeuse() ? eu->GetCWEdgeuse() : nullptr;
        if (!cw)
            continue;
        status = cw->NormalizedEvaluate(1.0, 1, point, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- trim curves ---------------------------------------------------------------------

long GkEdge::SetTrimCurve(GkFace* face, GkBSplineCurve* uvCurve, double uvTolerance)
{
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    GkEdgeuse* use = nullptr;
    for (unsigned long i = 0; i < uses.GetSize() && !use; ++i)
        if (uses[i]->IsLoopEdgeuse() && uses[i]->GetFace() == face && uses[i]->GetOrientation() == 1)
            use = uses[i];
    if (!use) {
        GK_REPORT(1001);
        return 1001;
    }
    use->SetUVTrimCurve(uvCurve, uvTolerance);
    long status = ValidateGeometry(1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// Looks for a loop use whose face lies on the surface and returns its trim curve, building and
// attaching one if there is none. A query can therefore change the edge, and a null result also
// covers a surface the edge does not touch.
GkBSplineCurve* GkEdge::GetUVTrimCurveOfSurface(const GkSurface* surface)
{
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    GkEdgeuse* use = nullptr;
    for (unsigned long i = 0; i < uses.GetSize() && !use; ++i) {
        GkFace* face = uses[i]->IsLoopEdgeuse() ? uses[i]->GetFace() : nullptr;
        if (face && face->GetSurface() == surface)
            use = uses[i];
    }
    if (!use)
        return nullptr;
    GkBSplineCurve* curve = use->GetUVTrimCurve();
    if (curve)
        return curve;
    double deviation = 0.0;
    long status = use->CreateUVTrimCurve(deviation, curve, nullptr);
    if (status != 1000)
        GK_REPORT(status);
    if (!curve) {
        GK_REPORT(1006);
        return nullptr;
    }
    // The status is reported and not acted on, because SetTrimCurve may fail in validation after
    // the use has already accepted the curve. What the use holds afterwards decides the result.
    status = SetTrimCurve(use->GetFace(), curve, deviation);
    if (status != 1000)
        GK_REPORT(status);
    if (use->GetUVTrimCurve() != curve) {
        // No use took the curve: it would be lost.
        delete curve;
        return nullptr;
    }
    return curve;
}

// ---- geometric services ----------------------------------------------------------------

long GkEdge::ClosestPoint(const GkVector3d& point, int& found, double& t, double& distance)
{
    // Success with found at 0 is a regular outcome; t and distance are then left unwritten, so
    // test found before reading them.
    found = 0;
    if (!m_pCurve) {
        GK_REPORT(1006);
        return 1006;
    }
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status = m_pCurve->GlobalPointSolve(m_sInterval, (GkSolverOperationType)3, point, m_dTolerance, nullptr,
                                             nullptr, (GkSolutionRequestedType)1, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (solutions.GetSize() > 0) {
        found = 1;
        t = solutions[0].m_sStart.m_dParameters[0];
        distance = solutions[0].m_sStart.m_dValue;
    }
    return 1000;
}

long GkEdge::GetEndTangent(int atStart, GkVector3d& tangent) const
{
    if (!m_pCurve) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d values[2];
    long status = m_pCurve->Evaluate(atStart ? m_sInterval.GetMin() : m_sInterval.GetMax(), 1, 1, values);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The first derivative, neither normalized nor turned: at both ends it follows increasing
    // parameter, so at the far end it points out of the edge.
    tangent = values[1];
    return 1000;
}

// The edge's own curve is left alone and the caller owns the returned copy. Failures give null
// after the copy has been released.
GkBSplineCurve* GkEdge::CreateTrimmedNURBSCurve(const GkContext& context)
{
    if (!m_pCurve || !m_pCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        GK_REPORT(1006);
        return nullptr;
    }
    // The virtual copy keeps the curve's own class (a curve on a surface stays one).
    GkCurve* copy = nullptr;
    long status = m_pCurve->Copy(context, copy);
    if (status != 1000 || !copy || !copy->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        delete copy;
        GK_REPORT(1001);
        return nullptr;
    }
    GkExtent1d interval = m_sInterval;
    long trimmed;
    // The copy is the caller's once handed out: an exhausted heap in the
    // trim lets it go.
    try {
        trimmed = copy->Trim(interval);
    } catch (...) {
        delete copy;
        throw;
    }
    if (trimmed != 1000) {
        GK_REPORT(1001);
        delete copy;
        return nullptr;
    }
    return static_cast<GkBSplineCurve*>(copy);
}

// Releases the old curve by the same ownership rules as the destructor, then takes ownership of
// the new one and its full natural interval.
long GkEdge::Replace3DCurve(GkCurve* curve)
{
    if (m_pCurve) {
        GkObject* owner = m_pCurve->GetOwner();
        if (owner == static_cast<GkObject*>(this)) {
            // Passing in the curve the edge already owns must not delete it, as it is stored again
            // below.
            if (m_pCurve != curve)
                delete m_pCurve;
        } else if (owner && owner->IsKindOf(GK_TYPE_CEDGE)) {
            static_cast<GkCEdge*>(owner)->RemoveEdge(this);
        }
    }
    m_pCurve = curve;
    // A null curve just detaches; the old interval stays as it was.
    if (curve) {
        curve->SetOwner(this);
        m_sInterval = curve->GetNaturalInterval();
    }
    return 1000;
}

// A seam is an edge that exactly two use pairs share on a closed surface while lying at different
// places in its parameters. The answer is 1 or 0, or the status of a failed evaluation.
int GkEdge::IsSeam(const GkSurface& surface, int anyFace) const
{
    // The uses are counted before the surface is asked whether it closes: an
    // edge without two uses on it is no seam either way, and the closure test
    // samples the surface along its boundaries.
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    GkEdgeuse* matches[2] = {nullptr, nullptr};
    int count = 0;
    // Mates lie on the same face, so only the first of each pair is examined. With anyFace set,
    // pairs count whatever their surface.
    for (unsigned long i = 0; i < uses.GetSize(); i += 2) {
        GkEdgeuse* eu = uses[i];
        int match = anyFace ? 1 : 0;
        if (!match) {
            GkFace* face = eu->IsLoopEdgeuse() ? eu->GetFace() : nullptr;
            match = (face && face->GetSurface() == &surface) ? 1 : 0;
        }
        if (!match)
            continue;
        // A third match rules out a seam and also keeps the write below inside the two-element
        // array.
        if (count == 2)
            return 0;
        matches[count++] = eu;
    }
    if (count != 2)
        return 0;
    GkExtent2d domain = surface.GetNaturalUVDomain();
    double tolerance = m_dTolerance;
    // Being closed in either parameter direction is enough.
    if (!surface.IsClosed(domain, (GkSurfParamType)0, &tolerance) &&
        !surface.IsClosed(domain, (GkSurfParamType)1, &tolerance))
        return 0;
    GkVector3d p0, p1;
    long status = matches[0]->NormalizedEvaluate(0.5, 1, p0, nullptr);
    if (status == 1000)
        status = matches[1]->NormalizedEvaluate(0.5, 1, p1, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return (int)status;
    }
    // On a cylinder the two uses might sit at u = 0 and u = 1, far apart in parameters though they
    // meet in space. Two uses with the same midpoint do not straddle a seam.
    return (p0 - p1).Length() > 9.999999999999999e-05 ? 1 : 0;
}

int GkEdge::IsIsoCurve(unsigned long index) const
{
    // The pair counter is compared with the index but never advanced: index 0
    // examines the pairs in turn, any other index answers 0.
    const unsigned long pair = 0;
    GkEdgeuse* buffer[32];
    GkTA<GkEdgeuse*> uses(32, buffer, 0);
    my_collect(this, uses);
    for (unsigned long i = 0; i < uses.GetSize(); i += 2) {
        if (pair != index)
            continue;
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        // A pair without a trim curve ends the search with 0, even if a later pair has one.
        if (!trim)
            return 0;
        GkExtent3d box;
        if (trim->CalculateBoundingBox(trim->GetNaturalInterval(), &box, nullptr) != 1000)
            return 0;
        double du = box.GetMax().x - box.GetMin().x;
        double dv = box.GetMax().y - box.GetMin().y;
        // A line of constant u or v has a box that is almost flat in one direction. With dv = 2
        // the width du must stay under 2e-6. A box shrunk to a point fails both strict comparisons
        // and does not count.
        if (du < 1e-6 * dv || dv < 1e-6 * du)
            return 1;
    }
    return 0;
}

int GkEdge::IsLaminaAndSilhouette(GkVector3d& viewDirection, unsigned long, double angleTolerance) const
{
    // Only an edge with a single pair of uses qualifies; an edge between faces answers 0 at once.
    if (!IsLamina())
        return 0;
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    for (int i = 0; i <= 10; ++i) {
        // Eleven evenly spaced samples including both ends; one sample outside the angle range
        // settles the answer.
        double t = m_sInterval.Evaluate(i / 10.0);
        GkVector3d point, binormal, tangent;
        long status = primary->EvaluateBinormal(t, 0, point, binormal, &tangent, nullptr, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return (int)status;
        }
        // The surface normal comes from the cross product of binormal and tangent. If that nearly
        // vanishes there is no direction to test, so the sample is passed over before Unitize.
        GkVector3d normal = binormal * tangent;
        if (normal.LengthSquared() < 1e-24)
            continue;
        normal.Unitize();
        double angle = 0.0;
        normal.AngleBetween(viewDirection, angle);
        angle *= 180.0 / 3.141592653589793;
        // On a silhouette the normal is perpendicular to the view. With a tolerance of 5 degrees,
        // angles from 85 to 95 pass.
        if (angle > 90.0 + angleTolerance || angle < 90.0 - angleTolerance)
            return 0;
    }
    return 1;
}

// Grows a chain of smoothly joined edges from this one, first at its front and then at its back.
// The two arrays run in parallel: entry i of orientations tells whether edge i is followed along
// its direction (1) or against it (2).
long GkEdge::FindTangentEdgeString(double angleTolerance, GkTA<GkEdge*>& edges, GkTA<GkOrTy>& orientations)
{
    edges.ReSet();
    orientations.ReSet();
    edges.Add(this);
    orientations.Add(1);
    // A closed edge has no free end to extend.
    if (IsClosed())
        return 1000;

    for (int forward = 0; forward < 2; ++forward) {
        for (;;) {
            unsigned long at = forward ? edges.GetSize() - 1 : 0;
            GkEdge* chainEdge = edges[at];
            GkOrTy o = orientations[at];
            GkVertex* start = chainEdge->GetStartVertex();
            // Picks the free end of the chain. Going backward, an edge of orientation 1 is left at
            // its start and one of orientation 2 at its other vertex; going forward it is the
            // reverse.
            GkVertex* vertex = (o == 1) == (forward == 0) ? start : chainEdge->GetOtherVertex(start);
            if (!vertex)
                break;
            GkEdge* buffer[16];
            GkTA<GkEdge*> candidates(16, buffer, 0);
            vertex->GetEdges(candidates);
            GkEdge* choice = nullptr;
            GkOrTy choiceOrientation = 1;
            for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
                GkEdge* candidate = candidates[i];
                unsigned long where;
                // Edges already in the chain are skipped. This excludes the edge just arrived from
                // and also stops the growth once a smooth ring has come full circle.
                if (edges.FindElement(candidate, where))
                    continue;
                if (candidate->IsClosed())
                    break;
                if (vertex->AreEdgesTangent(chainEdge, candidate, angleTolerance) == 1) {
                    choice = candidate;
                    int startsHere = candidate->GetStartVertex() == vertex;
                    // Forward, an edge that starts at the shared vertex is followed along its
                    // direction. Backward, the chain has to arrive at that vertex, so an edge
                    // starting there runs against it and gets 2.
                    choiceOrientation = forward ? (startsHere ? 1 : 2) : (startsHere ? 2 : 1);
                    continue;
                }
                GkEdgeuse* primary = candidate->GetPrimaryEdgeuse();
                // An edge that does not continue the chain is tolerated only if its own faces meet
                // smoothly. Otherwise the vertex is a real corner and the chain stops there, even
                // if a candidate had been found.
                if (!primary || primary->IsTangentSector(angleTolerance) != 1) {
                    choice = nullptr;
                    break;
                }
            }
            if (!choice)
                break;
            if (forward) {
                edges.Add(choice);
                orientations.Add(choiceOrientation);
            } else {
                // Both arrays must be shifted together, or the orientations would belong to the
                // wrong edges.
                edges.InsertAt(0, choice, 1);
                orientations.InsertAt(0, choiceOrientation, 1);
            }
        }
    }
    return 1000;
}

long GkEdge::OutputGraphics(unsigned long, double tolerance1, double tolerance2) const
{
    if (!m_pCurve) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d buffer[300];
    GkTA<GkVector3d> points(300, buffer, 0);
    if (m_pCurve->IsDegenerate(1e-12)) {
        GkVector3d point;
        long status = m_pCurve->EvaluatePoint(m_sInterval.GetMin(), point);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        points.Add(point);
        return 1000;
    }
    long status = m_pCurve->TessellateByBisection(m_sInterval, tolerance1, tolerance2, 0.0, nullptr, &points);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- operations built with later work ------------------------------------------------------





long GkEdge::ComputePreciseProperties(double accuracy, const GkVector3d& point, double radius, double& length,
                                      double& area, double& volume, GkTA<GkVector3d>& moments) const
{
    // The outputs are cleared before any check, so an early failure hands back zeros and not stale
    // values.
    length = 0.0;
    area = 0.0;
    volume = 0.0;
    moments.SetSize(8);
    for (unsigned long i = 0; i < 8; i++)
        moments[i].Set(0.0, 0.0, 0.0);
    const GkContext* const context = GetContext();
    if (!context || !m_pCurve) {
        GK_REPORT(1006);
        return 1006;
    }
    // The edge is treated as a tube of the given radius around its curve, with moments taken about
    // the given point. One integration carries 27 sums: length, area, volume and twelve moments
    // each for area and volume.
    GkODEEdgeLengthIFEO integrand(*m_pCurve, point, radius);
    GkODEIntegrator integrator(integrand, 10000, 1e-24);

    // Only the arc length steers the step size.
    GkTA<double> floors(*context);
    floors.SetSize(27);
    // A huge floor makes the error of a sum negligible, so those sums cannot force smaller steps.
    // Only entry 0, the length, gets a realistic scale below.
    for (unsigned long i = 0; i < 27; i++)
        floors[i] = 1e20;
    floors[0] = m_pCurve->ApproximateLength(m_sInterval, 10) / 10.0;

    GkTA<double> results(*context);
    results.SetSize(27);
    for (unsigned long i = 0; i < 27; i++)
        results[i] = 0.0;
    double const x1 = m_sInterval.GetMin(), x2 = m_sInterval.GetMax();
    unsigned long good = 0, bad = 0;
    long const status =
        integrator.RungeKuttaODEIntegrate(results, x1, x2, accuracy, (x2 - x1) / 2.0, 0.0, good, bad, &floors);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    length = results[0];
    area = results[1];
    volume = results[2];
    // Moments 0 to 3 are weighted by area and 4 to 7 by volume. In each group come first moments,
    // squares, mixed products and the sums of two squares: moments[1] reads results 6 to 8, which
    // hold x², y² and z² by area.
    for (unsigned long e = 0; e < 8; e++)
        moments[e].Set(results[3 + 3 * e], results[4 + 3 * e], results[5 + 3 * e]);
    return 1000;
}

GkODEEdgeLengthIFEO::GkODEEdgeLengthIFEO(const GkCurve& curve, const GkVector3d& point, double radius)
    : m_dRadius(radius), m_sPoint(point), m_rCurve(curve)
{
}

GkODEEdgeLengthIFEO::~GkODEEdgeLengthIFEO() {}

// Gives the derivatives of the sums at t. They depend on the curve alone and not on the sums so
// far, so that argument goes unnamed.
long GkODEEdgeLengthIFEO::Evaluate(double t, GkTA<double>&, GkTA<double>& dydx) const
{
    for (unsigned long i = 0; i < dydx.GetSize(); i++)
        dydx[i] = 0.0;
    // Slots are counted from 1, so 27 values need an array of 28 and slot 0 stays zero. What is
    // written to slot 1 is read by ComputePreciseProperties as results[0].
    if (dydx.GetSize() < 28) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d values[2];
    long const status = m_rCurve.Evaluate(t, 1, 0, values);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const P = values[0] - m_sPoint;
    // The speed of the curve turns a step in t into a step in length; positions are measured from
    // the reference point.
    double const s = values[1].Length();
    double const x = P.x, y = P.y, z = P.z;
    double const products[12] = {x,     y,     z,     x * x,         y * y,         z * z,
                                 y * z, x * z, x * y, y * y + z * z, x * x + z * z, x * x + y * y};
    // Area grows by the circumference and volume by the disc area for each unit of length. With
    // radius 0.5 and speed 1, dA is about 3.14 and dV about 0.785.
    double const dA = s * m_dRadius * 6.283185307179586;
    double const dV = s * m_dRadius * m_dRadius * 3.141592653589793;
    dydx[1] = s;
    dydx[2] = dA;
    dydx[3] = dV;
    for (int k = 0; k < 12; k++) {
        // Area moments fill slots 4 to 15 and volume moments 16 to 27, in the order of products.
        // Changing that order would also change what each entry of moments means.
        dydx[4 + k] = products[k] * dA;
        dydx[16 + k] = products[k] * dV;
    }
    return 1000;
}
