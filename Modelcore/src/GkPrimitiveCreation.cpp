// The primitive builder: planar primitives and the box.

#include "GkPrimitiveCreation.h"
#include "GkPrimitiveCreationInternal.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBlendSurface.h"
#include "GkBrepCloseInternal.h"
#include "GkBrepOps.h"
#include "GkCurve.h"
#include "GkCompositeCurve.h"
#include "GkCurveClass.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkEdgeuse.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkPointClass.h"
#include "GkRotationalSweepGeometry.h"
#include "GkSew.h"
#include "GkSolutionArray.h"
#include "GkTopologyIntersector.h"
#include "gkgu_tsect.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeSectorInternal.h"
#include "GkOwningTopology.h"
#include "GkPlane.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySweep.h"
#include "GkTransSweepGeometry.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#define GKPRIM_FAIL(status)                                                                                        \
    do {                                                                                                           \
        long const gkprim_code = (status);                                                                         \
        GK_REPORT(gkprim_code);                                                                                    \
        return gkprim_code;                                                                                        \
    } while (0)
#define GKPRIM_CHECK(expr)                                                                                         \
    do {                                                                                                           \
        long const gkprim_status = (expr);                                                                         \
        if (gkprim_status != 1000)                                                                                 \
            GKPRIM_FAIL(gkprim_status);                                                                            \
    } while (0)

namespace {

// A sweep vector with a part that is not finite builds nothing sound: its
// geometry comes out NaN, and the face builder's refusals then leave curves
// no owner can be told of. Refused before the B-rep takes the curves.
bool my_finite(GkVector3d const& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Curves of this call that nothing has taken over yet.
struct my_loose_curves {
    GkTA<GkCurve*> list;
    explicit my_loose_curves(GkContext const& context) : list(context) {}
    ~my_loose_curves()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (list[i] && !list[i]->GetOwner())
                delete list[i];
    }
    void ReleaseTakenBy(GkTA<GkCompositeCurve*> const& composites)
    {
        for (unsigned long c = 0; c < composites.GetSize(); ++c)
            for (unsigned long k = 0; composites[c] && k < composites[c]->GetNumSegments(); ++k)
                for (unsigned long i = 0; i < list.GetSize(); ++i)
                    if (list[i] == composites[c]->GetCurveSegment(k)->m_pCurve)
                        list[i] = nullptr;
    }
};

struct my_composites {
    GkTA<GkCompositeCurve*> list;
    explicit my_composites(GkContext const& context) : list(context) {}
    ~my_composites()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

// A B-rep of the offset work, deleted unless it becomes the result.
struct my_work_brep {
    GkBrep* brep = nullptr;
    ~my_work_brep() { delete brep; }
    GkBrep* Release()
    {
        GkBrep* out = brep;
        brep = nullptr;
        return out;
    }
};

} // namespace

GkPrimitiveCreation::GkPrimitiveCreation(GkRegion* region, long tagBase) : m_pRegion(region), m_lTag(tagBase) {}

GkPrimitiveCreation::~GkPrimitiveCreation() {}

GkBrep* GkPrimitiveCreation::CreateRectangle(GkContext const& context, double tolerance, double lengthX,
                                             double lengthY, GkAxis2Placement const& placement)
{
    GK_ASSERT(lengthX > tolerance);
    GK_ASSERT(lengthY > tolerance);
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const p10 = O + lengthX * placement.GetXAxis();
    GkVector3d const p01 = O + lengthY * placement.GetYAxis();
    GkVector3d const p11 = p10 + p01 - O;
    GkBSplineSurface* patch = nullptr;
    long status = GkBSplineSurface::CreateBilinearSurface(context, O, p10, p01, p11, patch);
    GkSurface* surface = nullptr;
    if (status == 1000 && !patch)
        status = 1006;
    if (status == 1000)
        status = patch->CopyAndAddAnalytics(context, surface);
    delete patch;
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return nullptr;
    }
    GkBrep* brep = new (context) GkBrep;
    if (!brep) {
        delete surface;
        GK_REPORT(1001);
        return nullptr;
    }
    brep->SetTolerance(tolerance);
    GkFace* face = nullptr;
    status = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
    if (status != 1000) {
        if (!surface->GetOwner())
            delete surface;
        GK_REPORT(status);
    }
    return brep;
}

GkBrep* GkPrimitiveCreation::CreateCircle(GkContext const& context, double tolerance, double radius,
                                          GkAxis2Placement& placement)
{
    GK_ASSERT(radius > tolerance);
    GkBrep* brep = new (context) GkBrep;
    if (!brep) {
        GK_REPORT(1001);
        return nullptr;
    }
    brep->SetTolerance(tolerance);
    GkBSplineCurve* circle = nullptr;
    long status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, 0.0, 360.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, circle);
    if (status != 1000 || !circle) {
        delete circle;
        delete brep;
        GK_REPORT(1001);
        return nullptr;
    }
    GkFace* face = nullptr;
    {
        GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
        GkTA<GkCurve*> curves(context);
        curves.Add(circle);
        status = brep->CreatePlanarFaceWith3DCurves(brep->GetInfiniteRegion(), curves, tolerance, face);
    }
    if (status != 1000 || !face) {
        if (!circle->GetOwner())
            delete circle;
        delete brep;
        GK_REPORT(1001);
        return nullptr;
    }
    return brep;
}

long GkPrimitiveCreation::CreateBox(double lengthX, double lengthY, double lengthZ,
                                    GkAxis2Placement const& placement)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    // A negative length runs from the far corner: swept the other way, the
    // solid would come out inside-out.
    GkVector3d origin = placement.GetOrigin();
    GkVector3d const axes[3] = {placement.GetXAxis(), placement.GetYAxis(), placement.GetZAxis()};
    double lengths[3] = {lengthX, lengthY, lengthZ};
    for (int k = 0; k < 3; ++k)
        if (lengths[k] < 0.0) {
            origin = origin + lengths[k] * axes[k];
            lengths[k] = -lengths[k];
        }

    GkContext const& context = *brep->GetContext();
    // The sewing after the vertex and edge sweeps meets only what they made
    // when the B-rep held nothing before: one edge, then one face of four
    // edges, whose vertices lie apart, and whose vertices lie off the edges
    // they do not bound, by far more than the sewing's reach (the tolerance
    // and the vertices', which are the B-rep's). It finds nothing to glue,
    // squeeze or split there, and the face lies in the one region, so nothing
    // of it is kept; the face sweep's sewing reads the whole B-rep again.
    int sewEarlySweeps = 1;
    {
        GkTA<GkVertex*> held(context);
        GkTA<GkEdge*> heldEdges(context);
        GkTA<GkFace*> heldFaces(context);
        brep->GetVertices(held);
        brep->GetEdges(heldEdges);
        brep->GetFaces(heldFaces);
        double const T = brep->GetTolerance();
        GkVector3d const a = lengths[0] * axes[0], b = lengths[1] * axes[1];
        double const la = a.Length(), lb = b.Length();
        double const far = 1e3 * T;
        if (!held.GetSize() && !heldEdges.GetSize() && !heldFaces.GetSize() && T > 0.0 && la < 1e300 &&
            lb < 1e300 && la > far && lb > far && (a + b).Length() > far && (a - b).Length() > far &&
            (a * b).Length() > far * std::fmax(la, lb))
            sewEarlySweeps = 0;
    }

    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    GKPRIM_CHECK(brep->MakeShellVertex(m_pRegion, origin, shell, vertex));
    if (!vertex)
        GKPRIM_FAIL(1006);

    GkTA<GkVertex*> vertices(context);
    vertices.Add(vertex);
    GkEdge* edge = nullptr;
    {
        GkTranslationalSweepGeometry geometry(lengths[0] * axes[0]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        sweep.SetDoSewing(sewEarlySweeps);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, nullptr, &vertices, nullptr, nullptr, nullptr));
        edge = sweep.GetToHigher(vertices[0]);
    }
    if (!edge)
        GKPRIM_FAIL(1006);
    GkTA<GkEdge*> edges(context);
    edges.Add(edge);
    GkFace* face = nullptr;
    {
        GkTranslationalSweepGeometry geometry(lengths[1] * axes[1]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        sweep.SetDoSewing(sewEarlySweeps);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
        face = sweep.GetToHigher(edges[0]);
    }
    if (!face)
        GKPRIM_FAIL(1006);
    // The edge sweep tags its profile edge whatever its switch says, with
    // base 0: left there, one side face of a tagged box would carry base 0.
    // A tagged box is tagged by its last sweep alone, with the builder's
    // base. The face's edges are all the box's own.
    if (m_lTag > 0) {
        GkTA<GkEdge*> own(context);
        face->GetEdges(own);
        for (unsigned long i = 0; i < own.GetSize(); ++i)
            while (GkAttribute* tag = own[i]->FindAttribute(106))
                own[i]->RemoveAttribute(tag, 0);
    }
    GkTA<GkFace*> faces(context);
    faces.Add(face);
    // The face sweep's sewing joins only the box's own faces, which meet at
    // right angles when the axes are square to each other and every side is
    // long beside the tolerance and beside the corner's distance from the
    // origin, and the tolerance well above that distance's rounding, which
    // the search may not outlast without a report (see GkClearJoinScope);
    // the early sweeps' test above has found the B-rep empty and the first
    // two sides long beside the tolerance.
    bool clearJoins = !sewEarlySweeps;
    if (clearJoins) {
        double const far = 1e3 * brep->GetTolerance();
        double const sizes[3] = {axes[0].Length(), axes[1].Length(), axes[2].Length()};
        double const sides[3] = {std::fabs(lengths[0]) * sizes[0], std::fabs(lengths[1]) * sizes[1],
                                 std::fabs(lengths[2]) * sizes[2]};
        double const extent = std::fmax(std::fabs(origin.x), std::fmax(std::fabs(origin.y), std::fabs(origin.z))) +
                              sides[0] + sides[1] + sides[2];
        clearJoins = sides[2] > far && extent < 1e300 && brep->GetTolerance() >= 1e-11 * extent;
        for (int k = 0; k < 3 && clearJoins; ++k)
            clearJoins = sides[k] >= 1e-5 * extent;
        for (int i = 0; i < 3 && clearJoins; ++i)
            for (int j = i + 1; j < 3 && clearJoins; ++j)
                clearJoins = std::fabs(axes[i].Dot(axes[j])) <= 1e-3 * sizes[i] * sizes[j];
    }
    {
        GkTranslationalSweepGeometry geometry(lengths[2] * axes[2]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        if (m_lTag > 0)
            sweep.SetTagging(1, m_lTag);
        std::optional<GkClearJoinScope> clear;
        if (clearJoins)
            clear.emplace(brep);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, &faces, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    return 1000;
}

// ---- linear, rotational and swung sweeps -----------------------------------------

namespace {

double const my_pi = 3.141592653589793;

// The caller's profile curves that the B-rep took, deleted with the profile
// face made of them or held by its wire edges. A sweep that fails after
// taking them clears the caller's entries for them as it returns (or
// throws): the curves are the B-rep's, and a caller that frees what a
// refused sweep left unowned would free them again. A sweep that succeeds
// leaves the list as it was. A throw out of the building of a wire edge
// can come after the edge took its curve, before the count is told: the
// curve the profile was at, the first non-null entry past those taken, is
// taken too when it has an owner, as a refusal at that step counts it.
class my_taken_curves {
public:
    explicit my_taken_curves(GkTA<GkCurve*>& curves)
        : m_rCurves(curves), m_iUncaught(std::uncaught_exceptions())
    {
    }
    ~my_taken_curves()
    {
        unsigned long taken = m_ulTaken;
        if (!m_bSucceeded && std::uncaught_exceptions() > m_iUncaught) {
            unsigned long at = taken;
            while (at < m_rCurves.GetSize() && !m_rCurves[at])
                ++at;
            if (at < m_rCurves.GetSize() && m_rCurves[at]->GetOwner())
                taken = at + 1;
        }
        for (unsigned long i = 0; i < taken && i < m_rCurves.GetSize(); ++i)
            m_rCurves[i] = nullptr;
    }
    my_taken_curves(my_taken_curves const&) = delete;
    my_taken_curves& operator=(my_taken_curves const&) = delete;
    // The first count entries are taken.
    void Take(unsigned long count) { m_ulTaken = count; }
    void Succeeded()
    {
        m_ulTaken = 0;
        m_bSucceeded = true;
    }

private:
    GkTA<GkCurve*>& m_rCurves;
    int const m_iUncaught;
    unsigned long m_ulTaken = 0;
    bool m_bSucceeded = false;
};

// The profile as planar faces of the builder's region, or, when the curves
// bound none, as wire edges; edges: what the sweep traces.
long my_make_profile(GkBrep* brep, GkRegion* region, GkTA<GkCurve*>& curves, GkTA<GkFace*>& faces,
                     GkTA<GkEdge*>& edges, my_taken_curves& taken)
{
    faces.ReSet();
    edges.ReSet();
    if (brep->CreatePlanarFacesWith3DCurves(region, curves, brep->GetTolerance(), faces) == 1000 &&
        faces.GetSize()) {
        taken.Take(curves.GetSize());
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkEdge*> own(*brep->GetContext());
            faces[i]->GetEdges(own);
            for (unsigned long k = 0; k < own.GetSize(); ++k)
                edges.Add(own[k]);
        }
        return 1000;
    }
    faces.ReSet();
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkEdge* edge = nullptr;
        if (brep->CreateWireEdgeFromCurve(curves[i], curves[i]->GetNaturalInterval(), edge) != 1000 || !edge) {
            if (curves[i]->GetOwner())
                taken.Take(i + 1);
            return 1001;
        }
        taken.Take(i + 1);
        edges.Add(edge);
    }
    return 1000;
}

// The ends and poles of a curve over the interval, for bounds that hold
// over all of it: a line's two ends there, a B-spline's control points in
// space. False for any other curve, or a weight not above zero.
bool my_curve_poles(GkCurve const* curve, GkExtent1d const& interval, std::vector<GkVector3d>& points)
{
    if (!curve || curve->GetDim() != 3)
        return false;
    if (curve->GetType() == GK_TYPE_LINE) {
        GkVector3d a, b;
        if (curve->EvaluatePoint(interval.GetMin(), a) != 1000 || curve->EvaluatePoint(interval.GetMax(), b) != 1000)
            return false;
        points.push_back(a);
        points.push_back(b);
        return true;
    }
    if (curve->GetType() != GK_TYPE_BSPLINE_CURVE)
        return false;
    qd_curve const* record = static_cast<GkBSplineCurve const*>(curve)->GetQdNurbPointer();
    if (!record || !record->polygon)
        return false;
    for (int32_t k = 0; k <= record->polygon->last; ++k) {
        qd_cpoint const& q = record->polygon->points[k];
        if (q.w == -DBL_MAX) {
            points.push_back(GkVector3d(q.x, q.y, q.z));
            continue;
        }
        if (!(q.w > 0.0))
            return false;
        points.push_back(GkVector3d(q.x / q.w, q.y / q.w, q.z / q.w));
    }
    return true;
}

// Whether every edge of the planar face lies, in a plane through the axis
// (through the point along the unit direction u), on one side of the axis or
// on it: the face's inside then has no point on the axis, and the axis can
// only run along its boundary. 0 when that cannot be told from the edges'
// ends and poles (a curve other than a line or a B-spline in space of
// positive weights, or a face off every plane through the axis). Asked of
// the curves of the face's edges over the edges' intervals, in the face's
// order.
int my_curves_beside_axis(std::vector<std::pair<GkCurve const*, GkExtent1d>> const& pieces, GkVector3d const& point,
                          GkVector3d const& u)
{
    std::vector<GkVector3d> points;
    // Room for segments and arcs of a few spans without growing.
    points.reserve(8 * pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!my_curve_poles(pieces[i].first, pieces[i].second, points))
            return 0;
    double scale = 1.0 + point.GetMaxDimension();
    for (GkVector3d const& p : points)
        scale = std::fmax(scale, 1.0 + p.GetMaxDimension());
    double const slack = 1e-12 * scale;
    auto across = [&](GkVector3d const& p) {
        GkVector3d const d = p - point;
        return d - d.Dot(u) * u;
    };
    GkVector3d side;
    int sided = 0;
    for (std::size_t i = 0; i < points.size() && !sided; ++i) {
        GkVector3d const v = across(points[i]);
        double const length = v.Length();
        if (length > 1000.0 * slack) {
            side = (1.0 / length) * v;
            sided = 1;
        }
    }
    if (!sided)
        return 0;
    for (GkVector3d const& p : points) {
        GkVector3d const v = across(p);
        if (v.Dot(side) < -slack || (v * side).Length() > slack)
            return 0;
    }
    return 1;
}

// The same of a planar face's edges.
int my_face_beside_axis(GkFace const* face, GkVector3d const& point, GkVector3d const& u)
{
    GkContext const& context = *face->GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    std::vector<std::pair<GkCurve const*, GkExtent1d>> pieces;
    pieces.reserve(edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        pieces.emplace_back(edges[i]->GetCurve(), edges[i]->GetInterval());
    return my_curves_beside_axis(pieces, point, u);
}

// Whether a B-rep holds nothing yet: its sewing after a sweep then joins
// only the sweep's own faces.
bool my_brep_empty(GkBrep const* brep)
{
    for (GkOwningTopology const* list : {brep->GetFaceList(), brep->GetEdgeList(), brep->GetVertexList()})
        if (list && list->GetSize())
            return false;
    return true;
}

// Whether the curves are a closed loop of three to eight lines, each
// running from the one before's end (within a thousandth of the tolerance)
// to the next's start, their corners at least 10^3 tolerances apart, turning
// the same way in one plane once round: a convex polygon. The imprint that
// makes its face meets the lines in this order, finds each whole and meeting
// the others at its ends only, and lists the face's edges from the last line
// on, then the rest in order. Anything else is left to the face.
bool my_convex_line_loop(GkTA<GkCurve*> const& curves, double T)
{
    unsigned long const n = curves.GetSize();
    if (n < 3 || n > 8 || !(T > 0.0) || !(T < 1e300))
        return false;
    GkVector3d start[8], end[8];
    for (unsigned long i = 0; i < n; ++i) {
        GkCurve const* curve = curves[i];
        if (!curve || curve->GetType() != 14010 || curve->GetDim() != 3)
            return false;
        GkExtent1d const natural = curve->GetNaturalInterval();
        if (curve->EvaluatePoint(natural.GetMin(), start[i]) != 1000 ||
            curve->EvaluatePoint(natural.GetMax(), end[i]) != 1000)
            return false;
    }
    for (unsigned long i = 0; i < n; ++i) {
        if (!(end[i].DistanceBetween(start[(i + 1) % n]) <= 1e-3 * T))
            return false;
        for (unsigned long k = 0; k < n; ++k)
            if (k != i && !(start[i].DistanceBetween(start[k]) > 1e3 * T))
                return false;
    }
    GkVector3d normal = (start[1] - start[0]) * (start[2] - start[1]);
    if (normal.LengthSquared() < 1e-24 || normal.Unitize() != 1000)
        return false;
    double turned = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        GkVector3d const a = start[(i + 1) % n] - start[i];
        GkVector3d const b = start[(i + 2) % n] - start[(i + 1) % n];
        double const off = (start[i] - start[0]).Dot(normal);
        double const across = (a * b).Dot(normal), along = a.Dot(b);
        if (!(std::fabs(off) <= 1e-3 * T) || !(across > 1e-3 * a.Length() * b.Length()))
            return false;
        turned += std::atan2(across, along);
    }
    // Once round: a convex polygon turns by 2 pi, a star by 4 pi or more.
    return turned < 3.0 * 3.14159265358979323846;
}

// The poles of the face's edge curves (the ends of lines), for bounds that
// hold over the whole edges: false for any other curve or weight.
bool my_face_poles(GkFace const* face, std::vector<GkVector3d>& poles)
{
    GkTA<GkEdge*> edges(*face->GetContext());
    face->GetEdges(edges);
    if (!edges.GetSize())
        return false;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!my_curve_poles(edges[i]->GetCurve(), edges[i]->GetInterval(), poles))
            return false;
    return true;
}

// Whether every corner of the face parts clearly across the path the sweep
// moves it along (the unit direction there, from along): its two edges
// leave it, at right angles to that direction, more than 25 degrees apart,
// and so do the two faces they sweep, along the corner's path. Each edge
// reaches from corner to corner at least the given length; a closed edge
// is not taken.
template <class Along>
bool my_corners_part_clearly(GkFace const* face, double least, Along along)
{
    GkTA<GkEdge*> edges(*face->GetContext());
    face->GetEdges(edges);
    // Each edge's two ends: the corner and the direction leaving it.
    std::vector<std::pair<GkVertex const*, GkVector3d>> ends;
    ends.reserve(2 * edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex const* start = edges[i]->GetStartVertex();
        GkVertex const* other = start ? edges[i]->GetOtherVertex(start) : nullptr;
        GkCurve const* curve = edges[i]->GetCurve();
        if (!start || !other || start == other || !curve ||
            !((start->GetPoint() - other->GetPoint()).Length() >= least))
            return false;
        GkExtent1d const interval = edges[i]->GetInterval();
        GkVector3d a, b;
        if (curve->EvaluatePoint(interval.GetMin(), a) != 1000 || curve->EvaluatePoint(interval.GetMax(), b) != 1000)
            return false;
        for (GkVertex const* vertex : {start, other}) {
            GkVector3d const P = vertex->GetPoint();
            int const k = (a - P).Length() <= (b - P).Length() ? 0 : 1;
            GkVector3d CD[2];
            if (curve->Evaluate(k == 0 ? interval.GetMin() : interval.GetMax(), 1, k, CD) != 1000)
                return false;
            ends.emplace_back(vertex, k == 0 ? CD[1] : -1.0 * CD[1]);
        }
    }
    if (ends.empty())
        return false;
    // Grouped by corner; the order within a corner does not matter.
    std::stable_sort(ends.begin(), ends.end(),
                     [](auto const& x, auto const& y) { return std::less<GkVertex const*>()(x.first, y.first); });
    for (std::size_t i = 0; i < ends.size(); i += 2) {
        if (i + 1 >= ends.size() || ends[i + 1].first != ends[i].first ||
            (i + 2 < ends.size() && ends[i + 2].first == ends[i].first))
            return false;
        GkVector3d w;
        if (!along(ends[i].first->GetPoint(), w))
            return false;
        GkVector3d const a0 = ends[i].second - ends[i].second.Dot(w) * w;
        GkVector3d const a1 = ends[i + 1].second - ends[i + 1].second.Dot(w) * w;
        double const l0 = a0.Length(), l1 = a1.Length();
        if (!(l0 > 0.0 && l1 > 0.0 && l0 < 1e300 && l1 < 1e300 && a0.Dot(a1) <= 0.9 * l0 * l1))
            return false;
    }
    return true;
}

// The largest coordinate of the points and the point given.
double my_extent(std::vector<GkVector3d> const& points, GkVector3d const& also)
{
    double extent = std::fmax(std::fabs(also.x), std::fmax(std::fabs(also.y), std::fabs(also.z)));
    for (GkVector3d const& p : points)
        extent = std::fmax(extent, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
    return extent;
}

// Whether the sewing of the one planar profile face's turn, in a B-rep that
// held nothing before, joins only faces that leave their common edge
// clearly apart (see GkClearJoinScope). The face, which the caller has
// found to lie in a plane through the axis to one side of it, lies well
// away from it too, so every side face
// leaves the plane at right angles, where it meets the profile face, its
// image or (after a whole turn or a step) itself, and two side faces meet
// along a corner's circle as the corner's edges part. The turn is long
// enough and, short of a whole one, far enough from it that no two caps
// come near, and the sizes and the tolerance are those of the box's and the
// whole turn's tests.
bool my_turn_joins_clearly(GkFace const* face, double T, GkVector3d const& axisPoint, GkVector3d const& u,
                           double angle, unsigned long repetitions)
{
    double const step = std::fabs(angle), total = step * (double)repetitions;
    if (!(step >= 5.0) || !(total <= 360.0) || !(total == 360.0 || total <= 355.0) || !(T > 0.0))
        return false;
    std::vector<GkVector3d> poles;
    if (!my_face_poles(face, poles))
        return false;
    // Every point the turn reaches, about the axis point.
    double reach = 0.0;
    for (GkVector3d const& p : poles)
        reach = std::fmax(reach, (p - axisPoint).Length());
    double const extent = my_extent({}, axisPoint) + reach;
    if (!(extent < 1e300) || !(T >= 1e-11 * extent))
        return false;
    for (GkVector3d const& p : poles) {
        double const r = (u * (p - axisPoint)).Length();
        if (!(r >= 1e3 * T) || !(r >= 1e-5 * extent))
            return false;
    }
    return my_corners_part_clearly(face, std::fmax(1e3 * T, 1e-5 * extent), [&](GkVector3d const& P, GkVector3d& w) {
        w = u * (P - axisPoint);
        return w.Unitize() == 1000;
    });
}

// The same of the one planar profile face swept along the vector into a
// solid: the sweep meets the plane within 25 degrees of its normal, so every
// side face leaves either cap more than 60 degrees from it, the caps lie
// well apart, and two side faces meet along a corner's path as the corner's
// edges part, seen along the sweep.
bool my_extrusion_joins_clearly(GkFace const* face, double T, GkVector3d const& sweep)
{
    GkSurface const* surface = face->GetSurface();
    if (!surface || !surface->IsKindOf(GK_TYPE_PLANE) || !(T > 0.0))
        return false;
    GkVector3d n = static_cast<GkPlane const*>(surface)->GetPosition()->GetZAxis();
    GkVector3d d = sweep;
    double const length = d.Length();
    if (n.Unitize() != 1000 || d.Unitize() != 1000 || !(std::fabs(n.Dot(d)) >= 0.9))
        return false;
    std::vector<GkVector3d> poles;
    if (!my_face_poles(face, poles))
        return false;
    // Every point the sweep reaches.
    double const extent = my_extent(poles, GkVector3d(0.0, 0.0, 0.0)) + my_extent({}, sweep);
    if (!(extent < 1e300) || !(T >= 1e-11 * extent) || !(0.9 * length >= 1e3 * T) || !(length >= 1e-5 * extent))
        return false;
    return my_corners_part_clearly(face, std::fmax(1e3 * T, 1e-5 * extent), [&](GkVector3d const&, GkVector3d& w) {
        w = d;
        return true;
    });
}

// The closing sewing of the linear sweeps: default survivors, no curve
// distance check, no lamina vertices matched to lamina edges.
long my_sew_solid(GkBrep* brep)
{
    GkSewCallBack callBack;
    GkSew sew(callBack, brep->GetTolerance(), 1, 0);
    sew.m_bQuickDistanceCheck = 1;
    sew.m_bSplitEdgesAtVertices = 0;
    unsigned long sewn = 0, open = 0;
    double vertexGap = 0.0, edgeGap = 0.0;
    return sew.DoSewing(brep, nullptr, nullptr, sewn, open, vertexGap, edgeGap);
}

// The shell of the other sides of a shell's faceuses, when it holds exactly
// those sides.
GkShell* my_mate_shell(GkContext const& context, GkShell* shell)
{
    GkTA<GkFaceuse*> uses(context);
    shell->GetFaceuses(uses);
    GkShell* mates = nullptr;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFaceuse* const mate = uses[i]->GetOtherFaceuse();
        GkShell* const owner = mate ? mate->GetShell() : nullptr;
        if (!owner || owner == shell || (mates && owner != mates))
            return nullptr;
        mates = owner;
    }
    if (!mates)
        return nullptr;
    GkTA<GkFaceuse*> theirs(context);
    mates->GetFaceuses(theirs);
    return theirs.GetSize() == uses.GetSize() ? mates : nullptr;
}

// A closed turn of a profile face with holes closes each hole's shell by
// sewing inside the region of the material, and that closure takes the side
// of the faceuse it was handed as the enclosed one, material or cavity alike,
// and leaves its new region solid. A region bounded by one shell encloses a
// positive volume only when that shell faces into it: a negative one means
// the enclosed side is the mate shell's, so the two shells trade regions.
// Of one profile face, a region enclosed within the material is a hole's
// cavity, void. Only a region of one shell whose mate shell lies in a finite
// region is touched: a turn without a hole has none.
long my_settle_nested_regions(GkBrep* brep)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkRegion*> regions(context);
    brep->GetRegions(regions);
    if (regions.GetSize() < 3)
        return 1000;
    GkRegion* const infinite = brep->GetInfiniteRegion();
    GkTA<GkRegion*> nested(context);
    GkTA<GkRegion*> around(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        GkRegion* const region = regions[i];
        if (region == infinite)
            continue;
        GkTA<GkShell*> shells(context);
        region->GetShells(shells);
        if (shells.GetSize() != 1 || !shells[0]->IsFaceuseShell())
            continue;
        GkShell* const mates = my_mate_shell(context, shells[0]);
        GkRegion* const outside = mates ? mates->GetRegion() : nullptr;
        if (!outside || outside == infinite || outside == region)
            continue;
        double area = 0.0, volume = 0.0;
        GkTA<GkVector3d> moments(context);
        long status = region->ComputePreciseProperties(1e-6, GkVector3d(0.0, 0.0, 0.0), 0.0, area, volume, moments);
        if (status != 1000)
            return status;
        if (volume < 0.0) {
            status = region->Remove(shells[0]);
            if (status == 1000)
                status = outside->Remove(mates);
            if (status == 1000)
                status = region->PostInsert(mates);
            if (status == 1000)
                status = outside->PostInsert(shells[0]);
            if (status != 1000)
                return status;
        }
        nested.Add(region);
        around.Add(outside);
    }
    for (unsigned long i = 0; i < nested.GetSize(); ++i)
        nested[i]->SetIsVoid(!around[i]->IsVoid());
    return 1000;
}

// The volume a faceuse shell bounds, signed: positive when its faceuses face
// into what they enclose.
long my_shell_volume(GkShell const* shell, double areaScale, double& volume)
{
    GkContext const& context = *shell->GetContext();
    GkTA<GkFaceuse*> uses(context);
    shell->GetFaceuses(uses);
    GkTA<GkVector3d> moments(context);
    volume = 0.0;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFace const* const face = uses[i]->GetFace();
        if (!face)
            return 1006;
        double area = 0.0, part = 0.0;
        long const status = face->ComputePreciseProperties(uses[i]->GetOrientation(), 1e-6, GkVector3d(0.0, 0.0, 0.0),
                                                           areaScale, 0.0, area, part, moments);
        if (status != 1000)
            return status;
        volume += part;
    }
    return 1000;
}

// A closed turn of several profile faces nested in one another (an island in
// a hole) gives one closed pair of shells per profile loop, one inside the
// other. Each closure the sewing found split the region it was sewn in and
// took the side it was handed as the enclosed one, so a pair closed inside
// another may have its sides in the wrong regions, and what a closure left
// behind may sit on the wrong side of a later one: neither the shells' sides
// nor the order of the closures tell the nesting. Each pair's enclosing side
// is the shell of positive volume; which pairs enclose it is told by a ray
// from a point of it at each candidate's enclosing shell; each pair's volume
// then takes the enclosing shell of its pair and the outer shells of the
// pairs right inside it, and the volumes alternate from material outermost
// to a cavity, as the nesting of the profile's faces alternates. Only a B-rep
// of exactly such pairs, as many as the profile had loops with as many at an
// odd depth as it had holes, is touched: anything else stays as sewn.
long my_settle_nested_turn(GkBrep* brep, unsigned long loops, unsigned long holes)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkRegion*> regions(context);
    brep->GetRegions(regions);
    GkTA<GkShell*> shells(context);
    brep->GetShells(shells);
    unsigned long const n = loops;
    if (n < 2 || shells.GetSize() != 2 * n || regions.GetSize() != n + 1)
        return 1000;
    GkRegion* const infinite = brep->GetInfiniteRegion();
    GkExtent3d box;
    // Whatever cannot be measured or evaluated leaves all as sewn.
    if (brep->CalculateBoundingBox(box, 0) != 1000)
        return 1000;
    double const size = (box.GetMax() - box.GetMin()).GetMaxDimension();
    double const areaScale = size * size / 10.0;
    std::vector<GkShell*> inner, outer;
    for (unsigned long i = 0; i < shells.GetSize(); ++i) {
        GkShell* const shell = shells[i];
        if (std::find(outer.begin(), outer.end(), shell) != outer.end() ||
            std::find(inner.begin(), inner.end(), shell) != inner.end())
            continue;
        if (!shell->IsFaceuseShell())
            return 1000;
        GkShell* const mates = my_mate_shell(context, shell);
        if (!mates || my_mate_shell(context, mates) != shell || mates->GetRegion() == shell->GetRegion())
            return 1000;
        // The mates bound the same volume from the other side.
        double mine = 0.0;
        if (my_shell_volume(shell, areaScale, mine) != 1000 || !(mine > 0.0 || mine < 0.0))
            return 1000;
        inner.push_back(mine > 0.0 ? shell : mates);
        outer.push_back(mine > 0.0 ? mates : shell);
    }
    if (inner.size() != n)
        return 1000;

    // within[a * n + b]: pair a lies inside pair b.
    std::vector<char> within(n * n, 0);
    std::vector<unsigned long> depth(n, 0);
    {
        GkTemporaryChangeValue<int32_t> rays(brep->EditInProgressFlag(), 0);
        std::vector<GkExtent3d> boxes(n);
        for (unsigned long b = 0; b < n; ++b) {
            GkTA<GkFaceuse*> uses(context);
            inner[b]->GetFaceuses(uses);
            for (unsigned long i = 0; i < uses.GetSize(); ++i) {
                GkFace const* const face = uses[i]->GetFace();
                GkExtent3d faceBox;
                if (!face || face->CalculateBoundingBox(faceBox) != 1000)
                    return 1000;
                if (i)
                    boxes[b].Union(faceBox, boxes[b]);
                else
                    boxes[b] = faceBox;
            }
        }
        GkVector3d diagonal(1.0, 1.0, 1.0);
        diagonal = (1.0 / diagonal.Length()) * diagonal;
        for (unsigned long a = 0; a < n; ++a) {
            // Pairs apart share no element: a point of one lies off the others
            // (on one, the ray refuses, below).
            GkFaceuse* const first = inner[a]->GetFirstFaceuse();
            GkTA<GkEdgeuse*> uses(context);
            if (first)
                first->GetEdgeuses(uses);
            if (!uses.GetSize())
                return 1000;
            GkVector3d point;
            if (uses[0]->NormalizedEvaluate(0.4567, 0, point, nullptr) != 1000)
                return 1000;
            for (unsigned long b = 0; b < n; ++b) {
                if (b == a || !boxes[b].ContainsPoint3d(point, 0.0))
                    continue;
                GkRegion* found = nullptr;
                GkPointClass pointClass;
                if (inner[b]->RayFire(point, diagonal, found, pointClass) != 1000)
                    return 1000;
                if (found == inner[b]->GetRegion()) {
                    within[a * n + b] = 1;
                    ++depth[a];
                }
            }
        }
    }
    // The pairs around one must nest in one another: its parent, one level
    // up, lies inside all the others.
    std::vector<unsigned long> parent(n, n);
    unsigned long odd = 0;
    for (unsigned long a = 0; a < n; ++a) {
        for (unsigned long b = 0; b < n; ++b) {
            if (!within[a * n + b])
                continue;
            if (depth[b] >= depth[a])
                return 1000;
            if (depth[b] + 1 == depth[a]) {
                if (parent[a] != n)
                    return 1000;
                parent[a] = b;
            }
        }
        if (depth[a] && parent[a] == n)
            return 1000;
        for (unsigned long c = 0; depth[a] && c < n; ++c)
            if (within[a * n + c] && c != parent[a] && !within[parent[a] * n + c])
                return 1000;
        odd += depth[a] & 1;
    }
    if (odd != holes)
        return 1000;

    // Each pair's volume keeps the finite region its enclosing shell is in
    // where no other pair took that one first.
    std::vector<GkRegion*> home(n, nullptr);
    auto taken = [&](GkRegion* region) { return std::find(home.begin(), home.end(), region) != home.end(); };
    for (unsigned long a = 0; a < n; ++a) {
        GkRegion* const region = inner[a]->GetRegion();
        if (region != infinite && !taken(region))
            home[a] = region;
    }
    for (unsigned long a = 0; a < n; ++a)
        for (unsigned long i = 0; !home[a] && i < regions.GetSize(); ++i)
            if (regions[i] != infinite && !taken(regions[i]))
                home[a] = regions[i];
    auto place = [&](GkShell* shell, GkRegion* target) {
        GkRegion* const from = shell->GetRegion();
        if (from == target)
            return 1000L;
        long const moved = from->Remove(shell);
        return moved == 1000 ? target->PostInsert(shell) : moved;
    };
    for (unsigned long a = 0; a < n; ++a) {
        long status = place(inner[a], home[a]);
        if (status == 1000)
            status = place(outer[a], depth[a] ? home[parent[a]] : infinite);
        if (status != 1000)
            return status;
    }
    for (unsigned long a = 0; a < n; ++a)
        if (!home[a]->IsVoid() != !(depth[a] & 1))
            home[a]->SetIsVoid(depth[a] & 1 ? 1 : 0);
    return 1000;
}

} // namespace

long GkPrimitiveCreation::CreateLinearSweep(GkTA<GkCurve*>& curves, GkVector3d const& direction, double distance,
                                            unsigned long repetitions, int solid)
{
    if (solid && repetitions != 1)
        GKPRIM_FAIL(1001);
    if (!my_finite(distance * direction))
        GKPRIM_FAIL(1001);
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    bool const empty = my_brep_empty(brep);
    my_taken_curves taken(curves);
    if (my_make_profile(brep, m_pRegion, curves, faces, edges, taken) != 1000)
        return 1001;
    if (!faces.GetSize())
        solid = 0;
    GkTranslationalSweepGeometry geometry(distance * direction);
    GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
    if (m_lTag > 0)
        sweep.SetTagging(1, m_lTag);
    sweep.SetRepetitions(repetitions);
    if (solid) {
        sweep.SetDoSewing(0);
        // Asked before the sweep, of the profile face as it is.
        bool const clearJoins = empty && faces.GetSize() == 1 &&
                                my_extrusion_joins_clearly(faces[0], brep->GetTolerance(), distance * direction);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, &faces, nullptr, nullptr, nullptr, nullptr, nullptr));
        std::optional<GkClearJoinScope> clear;
        if (clearJoins)
            clear.emplace(brep);
        GKPRIM_CHECK(my_sew_solid(brep));
    } else {
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            GKPRIM_CHECK(brep->DeleteFace(faces[i]));
    }
    taken.Succeeded();
    return 1000;
}

long GkPrimitiveCreation::CreateLinearSweep(GkTA<GkFace*>& faces, GkVector3d const& direction, double distance,
                                            unsigned long repetitions, int solid)
{
    if (solid && repetitions != 1)
        GKPRIM_FAIL(1001);
    if (!my_finite(distance * direction))
        GKPRIM_FAIL(1001);
    if (!faces.GetSize())
        return 1001;
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    GkTranslationalSweepGeometry geometry(distance * direction);
    GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
    if (m_lTag > 0)
        sweep.SetTagging(1, m_lTag);
    sweep.SetRepetitions(repetitions);
    if (solid) {
        sweep.SetDoSewing(0);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, &faces, nullptr, nullptr, nullptr, nullptr, nullptr));
        GKPRIM_CHECK(my_sew_solid(brep));
    } else {
        GkTA<GkEdge*> edges(context);
        brep->GetEdges(edges);
        GkTA<GkFace*> profile(faces);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
        for (unsigned long i = 0; i < profile.GetSize(); ++i)
            GKPRIM_CHECK(brep->DeleteFace(profile[i]));
    }
    return 1000;
}

long GkPrimitiveCreation::CreateRotationalSweep(GkTA<GkCurve*>& curves, GkVector3d const& axisPoint,
                                                GkVector3d const& axisDirection, double angle,
                                                unsigned long repetitions, int solid)
{
    if (solid && repetitions != 1)
        GKPRIM_FAIL(1001);
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    bool const empty = my_brep_empty(brep);
    if (empty && repetitions == 1 && angle == 360.0 && !(axisDirection.LengthSquared() < 1e-24) &&
        my_convex_line_loop(curves, brep->GetTolerance())) {
        // The whole turn's profile face would only be deleted: its edges are
        // made as the imprint makes them. The imprint leaves the caller's
        // list as it was, its curves deleted.
        unsigned long order[8];
        unsigned long const n = curves.GetSize();
        order[0] = n - 1;
        for (unsigned long i = 1; i < n; ++i)
            order[i] = i - 1;
        GkTA<GkCurve*> given(curves);
        int done = 0;
        long const status = RevolveLoopFullTurn(curves, order, axisPoint, axisDirection, angle, done, 1);
        if (done) {
            // Failed once the curves were deleted (the list emptied), the
            // caller's entries go too.
            bool const deleted = n && !curves.GetSize();
            curves = given;
            if (status != 1000 && deleted)
                for (unsigned long i = 0; i < curves.GetSize(); ++i)
                    curves[i] = nullptr;
            return status;
        }
    }
    my_taken_curves taken(curves);
    if (my_make_profile(brep, m_pRegion, curves, faces, edges, taken) != 1000)
        return 1001;
    // Whether the first face lies wholly to one side of the axis within a
    // plane through it.
    int beside = 0;
    if (faces.GetSize()) {
        // The axis must not pass through the profile: a segment of it across
        // the first face's bounding sphere may touch the face's boundary only.
        // A face beside the axis has no inside point on it: the classification
        // would find the segment along its boundary or outside it throughout,
        // and the face's box is not needed. Told first, of the direction
        // unitized as below, where that raises no report.
        GkFace* first = faces[0];
        GkVector3d u = axisDirection;
        beside = !(axisDirection.LengthSquared() < 1e-24) && u.Unitize() == 1000 &&
                 my_face_beside_axis(first, axisPoint, u);
        int through = 0;
        if (!beside) {
            GkExtent3d box;
            GKPRIM_CHECK(first->CalculateBoundingBox(box));
            GkVector3d centre;
            double radius = 0.0;
            box.ComputeSphereBound(centre, radius);
            u = axisDirection;
            GKPRIM_CHECK(u.Unitize());
            double t = 0.0;
            GKPRIM_CHECK(gkgu_LineClosestPoint(axisPoint, u, centre, t));
            GkVector3d const M = axisPoint + t * u;
            // An axis that misses the face's bounding sphere by more than the
            // face's tolerance cannot touch the face: its classification would
            // find the segment outside throughout, at the cost of a ray test.
            double const clearance = radius + 10.0 * first->GetTolerance() + 1e-9 * (radius + 1.0);
            if (!((centre - M).Length() > clearance)) {
                GkBSplineCurve* segment = nullptr;
                long status = GkBSplineCurve::CreateLineSegment(context, 3, M - 2.0 * radius * u,
                                                                M + 2.0 * radius * u, segment, 1);
                if (status == 1000 && !segment)
                    status = 1006;
                if (status != 1000) {
                    delete segment;
                    GKPRIM_FAIL(status);
                }
                GkCurveClass classes(segment, segment->GetNaturalInterval(), nullptr, first->GetTolerance(), 0, nullptr);
                status = first->CurveOnClassify(1, classes, 0, nullptr);
                for (unsigned long i = 0; status == 1000 && i < classes.GetSize(); ++i)
                    through |= classes[i].m_sInteriorClass.GetPointClass() == 102;
                delete segment;
                if (status != 1000)
                    GKPRIM_FAIL(status);
            }
        }
        if (through) {
            GkTopologyIntersector intersector(context);
            GkTA<GkFace*> doomed(context);
            doomed.Add(first);
            GKPRIM_CHECK(intersector.DeleteFaces(doomed));
            GKPRIM_FAIL(1025);
        }
    } else {
        solid = 0;
    }
    GkRotationalSweepGeometry geometry(axisPoint, axisDirection, angle, brep->GetTolerance());
    int closedSolid = 0;
    if (solid) {
        // A full turn ends on the profile, so swept as faces the profile face
        // would stay inside the solid with its edges on the axis left open.
        // The side faces alone already bound the solid: sweep the edges.
        int closed = 0;
        if (geometry.IsSweepClosed(repetitions, closed) == 1000 && closed) {
            solid = 0;
            closedSolid = 1;
        }
    }
    GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
    if (m_lTag > 0)
        sweep.SetTagging(1, m_lTag);
    sweep.SetRepetitions(repetitions);
    GkVector3d u = axisDirection;
    bool const clearJoins = empty && beside && faces.GetSize() == 1 && u.Unitize() == 1000 &&
                            my_turn_joins_clearly(faces[0], brep->GetTolerance(), axisPoint, u, angle, repetitions);
    std::optional<GkClearJoinScope> clear;
    if (solid) {
        // The face sweep sews as it goes.
        if (clearJoins)
            clear.emplace(brep);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, &faces, nullptr, nullptr, nullptr, nullptr, nullptr));
    } else {
        sweep.SetDoSewing(0);
        GkTA<GkFace*> profile(faces);
        // The loops and holes of the profile, as the settling of a nested
        // closed turn checks the shells it finds against them.
        unsigned long loops = 0, holes = 0;
        for (unsigned long i = 0; closedSolid && i < profile.GetSize(); ++i) {
            GkTA<GkLoop*> faceLoops(context);
            profile[i]->GetLoops(faceLoops);
            loops += faceLoops.GetSize();
            holes += faceLoops.GetSize() ? faceLoops.GetSize() - 1 : 0;
        }
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
        if (profile.GetSize()) {
            GkTopologyIntersector intersector(context);
            GKPRIM_CHECK(intersector.DeleteFaces(profile));
        }
        GkSweepSewCallBack callBack(&sweep);
        GkSew sew(callBack, brep->GetTolerance(), 1, 1);
        unsigned long sewn = 0, open = 0;
        double vertexGap = 0.0, edgeGap = 0.0;
        if (clearJoins)
            clear.emplace(brep);
        GKPRIM_CHECK(sew.DoSewing(brep, nullptr, nullptr, sewn, open, vertexGap, edgeGap));
        // Several profile faces may nest (an island in a hole), which the
        // shells' sides alone do not sort out: their nesting is told by rays.
        if (closedSolid && profile.GetSize() == 1)
            GKPRIM_CHECK(my_settle_nested_regions(brep));
        else if (closedSolid && profile.GetSize() > 1)
            GKPRIM_CHECK(my_settle_nested_turn(brep, loops, holes));
    }
    taken.Succeeded();
    return 1000;
}

thread_local int gkprim_oneFaceTurn = 0;
thread_local int gkprim_sweepEveryTurn = 0;

namespace {

// What the topology sweep does for each wire edge of a full turn whose one
// face closes on itself: the edge's swept surface and boundary, the face made
// of them with the sweep's exact parameter lines as its trims, and the
// tolerances the sweep then gives the face's edges. An edge on the axis makes
// nothing.
long my_turn_edges(GkBrep* brep, GkRegion* region, GkRotationalSweepGeometry const& geometry,
                   GkTA<GkEdge*> const& edges)
{
    GkContext const& context = *brep->GetContext();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkSurface* surface = nullptr;
        double surfaceTolerance = 1e20, profileTolerance = 1e20, imageTolerance = 1e20;
        double startTolerance = 1e20, endTolerance = 1e20;
        GkCurve* profileCurve = nullptr;
        GkCurve* imageCurve = nullptr;
        GkCurve* startCurve = nullptr;
        GkCurve* endCurve = nullptr;
        GkTA<GkCurve*> curves(context);
        GkTA<GkBSplineCurve*> uvCurves(context);
        GkTA<GkOrTy> orientations(context);
        GkVector3d normal(0.0, 0.0, 0.0);
        auto drop = [&]() {
            for (unsigned long k = 0; k < curves.GetSize(); ++k)
                if (curves[k] && !curves[k]->GetOwner())
                    delete curves[k];
            for (unsigned long k = 0; k < uvCurves.GetSize(); ++k)
                if (uvCurves[k] && !uvCurves[k]->GetOwner())
                    delete uvCurves[k];
            if (surface && !surface->GetOwner())
                delete surface;
        };
        long status = geometry.EdgeSweepHigher(context, edges[i], surface, surfaceTolerance, profileCurve,
                                               profileTolerance, imageCurve, imageTolerance, startCurve,
                                               startTolerance, endCurve, endTolerance, curves, uvCurves,
                                               orientations, normal);
        if (status != 1000)
            GKPRIM_FAIL(status);
        if (!surface) {
            drop();
            continue;
        }
        if (!curves.GetSize()) {
            drop();
            GKPRIM_FAIL(1001);
        }
        GkTA<unsigned long> sizes(context);
        sizes.Add(curves.GetSize());
        GkTA<GkVector3d> noPoints(context);
        GkRegion* newRegion = nullptr;
        GkShell* shell = nullptr;
        GkFace* made = nullptr;
        {
            GkTemporaryChangeValue<int> exact(gkbrep_exactTrimCurves, 1);
            status = brep->MakeFaceWithCurves(region, sizes, &curves, uvCurves.GetSize() ? &uvCurves : nullptr,
                                              orientations, noPoints, surface, surface->GetNaturalUVDomain(), 1,
                                              newRegion, shell, made);
        }
        if (status == 1000 && !made)
            status = 1006;
        if (status != 1000) {
            drop();
            GKPRIM_FAIL(status);
        }
        // The face builder nulls the entries of the curves it dropped.
        if (curves[0] && profileCurve == curves[0]) {
            GkObject* o = profileCurve->GetOwner();
            if (!o || !o->IsKindOf(GK_TYPE_EDGE))
                GKPRIM_FAIL(1006);
            static_cast<GkEdge*>(o)->SetTolerance(profileTolerance, 1);
        }
        GkCurve* const rest[3] = {imageCurve, startCurve, endCurve};
        double const restTolerance[3] = {imageTolerance, startTolerance, endTolerance};
        for (int r = 0; r < 3; ++r) {
            GkCurve* curve = rest[r];
            int listed = 0;
            for (unsigned long k = 0; curve && k < curves.GetSize() && !listed; ++k)
                listed = curves[k] == curve;
            if (r == 0 && curves.GetSize() >= 3 && !curves[2])
                listed = 0;
            if (!listed)
                continue;
            GkObject* o = curve->GetOwner();
            if (!o || !o->IsKindOf(GK_TYPE_EDGE))
                GKPRIM_FAIL(1006);
            static_cast<GkEdge*>(o)->SetTolerance(restTolerance[r], 1);
        }
    }
    return 1000;
}

} // namespace

long GkPrimitiveCreation::RevolveLoopFullTurn(GkTA<GkCurve*>& curves, unsigned long const* faceOrder,
                                              GkVector3d const& axisPoint, GkVector3d const& axisDirection,
                                              double angle, int& done, int fromLines)
{
    done = 0;
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    unsigned long const n = curves.GetSize();
    if (!brep || !n || n > 8)
        return 1000;
    GkContext const& context = *brep->GetContext();
    double const T = brep->GetTolerance();
    if (!(T > 0.0) || !(T < 1e300))
        return 1000;
    // Plainly well formed: every curve a B-spline in space reaching from its
    // start to its middle at least 10^4 tolerances and a twentieth of the
    // longest such reach, and the ends either meeting to well within the
    // tolerance or lying well apart. The imprint that makes the face then
    // finds each curve inside it whole and meeting the others at their ends
    // only, and the face's edges are copies of the curves between vertices at
    // their ends.
    GkVector3d ends[8][2];
    GkExtent1d intervals[8];
    double shortest = 1e300, longest = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        GkCurve const* curve = curves[i];
        if (!curve || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE) || curve->GetDim() != 3)
            return 1000;
        intervals[i] = curve->GetNaturalInterval();
        GkVector3d middle;
        if (curve->EvaluatePoint(intervals[i].GetMin(), ends[i][0]) != 1000 ||
            curve->EvaluatePoint(intervals[i].GetMax(), ends[i][1]) != 1000 ||
            curve->EvaluatePoint(intervals[i].Evaluate(0.5), middle) != 1000)
            return 1000;
        double const reach = middle.DistanceBetween(ends[i][0]);
        if (!(reach < 1e300))
            return 1000;
        shortest = std::fmin(shortest, reach);
        longest = std::fmax(longest, reach);
    }
    if (!(shortest >= 1e4 * T) || !(shortest >= 0.05 * longest))
        return 1000;
    // The chain of the loop from the first curve on, run as that curve runs:
    // the order in which the imprint meets the curves.
    unsigned long chain[8];
    int chained[8] = {0};
    chain[0] = 0;
    chained[0] = 1;
    GkVector3d tip = ends[0][1];
    for (unsigned long c = 1; c < n; ++c) {
        unsigned long next = n;
        int forward = 1;
        for (unsigned long i = 0; i < n && next == n; ++i) {
            if (chained[i])
                continue;
            for (int k = 0; k < 2; ++k)
                if (ends[i][k].DistanceBetween(tip) <= 1e-3 * T) {
                    next = i;
                    forward = k == 0;
                    break;
                }
        }
        if (next == n)
            return 1000;
        chain[c] = next;
        chained[next] = 1;
        tip = ends[next][forward ? 1 : 0];
    }
    // The vertices, as the imprint makes them: the curves in the chain's
    // order, each end a new vertex at the curve's own end point unless it
    // meets one made before.
    GkVector3d points[16];
    unsigned long uses[16] = {0};
    unsigned long at[8][2];
    unsigned long vertexCount = 0;
    for (unsigned long c = 0; c < n; ++c)
        for (int k = 0, i = (int)chain[c]; k < 2; ++k) {
            unsigned long found = vertexCount;
            for (unsigned long v = 0; v < vertexCount; ++v) {
                double const d = points[v].DistanceBetween(ends[i][k]);
                if (d <= 1e-3 * T) {
                    found = v;
                    break;
                }
                if (!(d > 1e3 * T))
                    return 1000;
            }
            if (found == vertexCount)
                points[vertexCount++] = ends[i][k];
            at[i][k] = found;
            ++uses[found];
        }
    for (unsigned long v = 0; v < vertexCount; ++v)
        if (uses[v] != 2)
            return 1000;
    for (unsigned long i = 0; i < n; ++i)
        if (faceOrder[i] >= n || (n > 1 && at[faceOrder[i]][0] == at[faceOrder[i]][1]))
            return 1000;

    // The edge curves: the imprint's trimmed copies over the whole curves.
    std::vector<GkBSplineCurve*> copies(n, nullptr);
    auto dropCopies = [&]() {
        // A refusal after an edge was made leaves its copy to the edge.
        for (GkBSplineCurve*& copy : copies) {
            if (copy && !copy->GetOwner())
                delete copy;
            copy = nullptr;
        }
    };
    // An exhausted heap gives back the copies no edge took as a refusal
    // does; an edge that takes its copy clears its entry.
    struct CopiesLeft {
        decltype(dropCopies)& drop;
        ~CopiesLeft() { drop(); }
    } copiesLeft{dropCopies};
    for (unsigned long i = 0; i < n; ++i) {
        copies[i] = new (context) GkBSplineCurve(*static_cast<GkBSplineCurve const*>(curves[i]));
        GkExtent1d range = intervals[i];
        if (!copies[i] || copies[i]->Trim(range) != 1000) {
            dropCopies();
            return 1000;
        }
    }
    // The axis must not cross the profile: the face's test, asked of its edges
    // in its order. Only a profile wholly to one side of the axis is taken
    // here; any other is left to the face.
    GkVector3d u = axisDirection;
    if (u.Unitize() != 1000) {
        dropCopies();
        return 1000;
    }
    std::vector<std::pair<GkCurve const*, GkExtent1d>> pieces;
    pieces.reserve(n);
    for (unsigned long i = 0; i < n; ++i)
        pieces.emplace_back(copies[faceOrder[i]], intervals[faceOrder[i]]);
    if (!my_curves_beside_axis(pieces, axisPoint, u)) {
        dropCopies();
        return 1000;
    }

    // Whether the sewing below joins only the sweep's own faces, at corners
    // of the profile where its two curves part clearly: there the faces leave
    // the swept circle in the curves' directions away from the corner, seen
    // at right angles to the circle (see GkClearJoinScope). A corner near the
    // axis but not on it, or a B-rep holding anything before, is left to the
    // sewing's own search, and so is a profile of one curve (a torus's),
    // which has no corner to sew, or one small beside its distance from the
    // origin, or a tolerance near that distance's rounding, which the search
    // may not outlast without a report.
    bool empty = true;
    for (GkOwningTopology const* list : {brep->GetFaceList(), brep->GetEdgeList(), brep->GetVertexList()})
        empty = empty && (!list || !list->GetSize());
    bool clearJoins = n > 1 && empty;
    // The one face closed on itself is the whole B-rep only when it held
    // nothing before; a tagged sweep tags what it makes.
    bool const oneFace = gkprim_oneFaceTurn && !gkprim_sweepEveryTurn && empty && m_lTag <= 0 &&
                         m_pRegion == brep->GetInfiniteRegion();
    double extent = std::fmax(std::fabs(axisPoint.x), std::fmax(std::fabs(axisPoint.y), std::fabs(axisPoint.z)));
    for (unsigned long v = 0; v < vertexCount; ++v)
        extent = std::fmax(extent, std::fmax(std::fabs(points[v].x),
                                             std::fmax(std::fabs(points[v].y), std::fabs(points[v].z))));
    clearJoins = clearJoins && shortest >= 1e-5 * extent && T >= 1e-11 * extent;
    for (unsigned long v = 0; v < vertexCount && clearJoins; ++v) {
        GkVector3d const radial = points[v] - axisPoint;
        GkVector3d around = u * radial;
        double const r = around.Length();
        if (r <= 1e-3 * T)
            continue; // on the axis: the sweep makes no circle there
        if (!(r >= 1e3 * T) || !(r >= 1e-5 * extent) || !(r < 1e300)) {
            clearJoins = false;
            break;
        }
        around = (1.0 / r) * around;
        GkVector3d away[2];
        int found = 0;
        for (unsigned long i = 0; i < n && clearJoins; ++i)
            for (int k = 0; k < 2; ++k) {
                if (at[i][k] != v)
                    continue;
                GkVector3d CD[2];
                double const t = k == 0 ? intervals[i].GetMin() : intervals[i].GetMax();
                if (found >= 2 || copies[i]->Evaluate(t, 1, k, CD) != 1000) {
                    clearJoins = false;
                    break;
                }
                GkVector3d const d = k == 0 ? CD[1] : -1.0 * CD[1];
                away[found++] = d - d.Dot(around) * around;
            }
        if (!clearJoins)
            break;
        double const l0 = away[0].Length(), l1 = away[1].Length();
        clearJoins = found == 2 && l0 > 0.0 && l1 > 0.0 && l0 < 1e300 && l1 < 1e300 &&
                     away[0].Dot(away[1]) <= 0.9 * l0 * l1;
    }

    done = 1;
    if (fromLines) {
        // The face would have moved the counters on before the sweep: its
        // plane's whole face made, and the face outside the loop removed
        // (its deletion and two shell walks, and a second mark each for the
        // cut and the removal). Later marks are compared with these.
        for (int i = 0; i < 4; ++i)
            context.NewMark();
        for (int i = 0; i < 2; ++i)
            context.NewMark2();
    }
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    // Making the face would have left the B-rep making composites.
    brep->SetMakeComposites(1);
    GkVertex* vertices[16] = {nullptr};
    for (unsigned long v = 0; v < vertexCount; ++v) {
        GkShell* shell = nullptr;
        long const status = brep->MakeShellVertex(m_pRegion, points[v], shell, vertices[v]);
        if (status != 1000 || !vertices[v]) {
            dropCopies();
            GKPRIM_FAIL(status != 1000 ? status : 1006);
        }
    }
    GkTA<GkEdge*> edges(context);
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long const k = faceOrder[i];
        GkEdge* edge = nullptr;
        long const status = brep->MakeWireEdge(m_pRegion, vertices[at[k][0]], vertices[at[k][1]], copies[k],
                                               intervals[k], 1, edge);
        if (status != 1000 || !edge) {
            dropCopies();
            GKPRIM_FAIL(status != 1000 ? status : 1006);
        }
        copies[k] = nullptr;
        edges.Add(edge);
    }
    // The face would have kept none of the curves.
    for (unsigned long i = 0; i < n; ++i)
        delete curves[i];
    curves.ReSet();

    // A profile that sweeps to one face closed on itself (a sphere's, a
    // torus's) has that face's outer side found as the face closes its
    // region; the sewing's finding of the outside asks it again of the
    // same face.
    GkClosedFaceSideScope closedFaceSide(1);
    // The sweep's normal at its surface's corner is asked again there by
    // that outer side (see GkSurfaceNormalScope).
    GkSurfaceNormalScope cornerNormal;
    GkRotationalSweepGeometry geometry(axisPoint, axisDirection, angle, T);
    // What deleting the face would have left to go: its edges, now wires, and
    // then its vertices. A failure is reported once, by the caller's check.
    auto dropProfile = [&]() -> long {
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->IsWire())
                if (long const status = brep->DeleteEdge(edges[i]); status != 1000)
                    return status;
        for (unsigned long v = 0; v < vertexCount; ++v)
            if (vertices[v]->IsShellVertex())
                if (long const status = brep->DeleteVertex(vertices[v]); status != 1000)
                    return status;
        return 1000;
    };
    if (oneFace) {
        GKPRIM_CHECK(my_turn_edges(brep, m_pRegion, geometry, edges));
        GKPRIM_CHECK(dropProfile());
        // What the sewing leaves of its pass over the closed face: the
        // B-rep's caches dropped as an edit begins, and its second mark
        // counter moved on.
        brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        context.NewMark2();
        return 1000;
    }
    GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
    if (m_lTag > 0)
        sweep.SetTagging(1, m_lTag);
    sweep.SetRepetitions(1);
    sweep.SetDoSewing(0);
    GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
    GKPRIM_CHECK(dropProfile());
    // And its own deletion after the sweep once more.
    if (fromLines)
        context.NewMark();
    GkSweepSewCallBack callBack(&sweep);
    GkSew sew(callBack, T, 1, 1);
    unsigned long sewn = 0, open = 0;
    double vertexGap = 0.0, edgeGap = 0.0;
    std::optional<GkClearJoinScope> clear;
    if (clearJoins)
        clear.emplace(brep);
    GKPRIM_CHECK(sew.DoSewing(brep, nullptr, nullptr, sewn, open, vertexGap, edgeGap));
    return 1000;
}

namespace {

// The first edge of the list strictly nearest to the point.
long my_nearest_edge(GkTA<GkEdge*> const& edges, GkVector3d const& target, GkEdge*& nearest, double& parameter)
{
    nearest = nullptr;
    parameter = 0.0;
    double best = 1e20;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        int found = 0;
        double t = 0.0, distance = 0.0;
        long const status = edges[i]->ClosestPoint(target, found, t, distance);
        if (status != 1000)
            return status;
        if (found && distance < best) {
            best = distance;
            nearest = edges[i];
            parameter = t;
        }
    }
    return 1000;
}

void my_tag_shifted(GkAObject* target, GkAObject const* source, long delta)
{
    GkAttribute* found = source ? source->FindAttribute(106) : nullptr;
    if (!found || !found->IsKindOf(12076))
        return;
    long const* v = found->GetLongElementsAddress();
    target->AddAttribute(new (*target->GetContext()) GkTagAttribute(106, v[0], v[1] + delta, v[2], v[3], v[4], v[5],
                                                                    v[6], v[7], found->GetBehavior()));
}

} // namespace

long GkPrimitiveCreation::CreateDraftSweep(GkTA<GkCurve*>& curves, GkVector3d const& direction, double distance,
                                           double angle, int)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    if (!my_finite(direction) || !std::isfinite(distance))
        GKPRIM_FAIL(1001);
    GkContext const& context = *brep->GetContext();
    GkVector3d u = direction;
    GKPRIM_CHECK(u.Unitize());
    GkVector3d const lift = distance * u;
    my_loose_curves topCurves(context);
    GkAxis2Placement move;
    move.Translate(lift);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkCurve* copy = nullptr;
        long status = curves[i]->Copy(context, copy);
        if (status == 1000 && !copy)
            status = 1006;
        if (status == 1000)
            status = copy->Transform(move, nullptr);
        if (status != 1000) {
            delete copy;
            GKPRIM_FAIL(status);
        }
        topCurves.list.Add(copy);
    }
    double const offset = std::tan(angle * my_pi / 180.0) * distance;
    unsigned long const type = offset >= 0.0 ? 1 : 2;

    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    GkBrep* top = nullptr;
    GKPRIM_CHECK(OffsetProfile(context, topCurves.list, brep->GetTolerance(), std::fabs(offset), type, 0, 0, top,
                               GkVector3d(0.0, 0.0, 0.0)));
    std::unique_ptr<GkBrep> topOwner(top);

    GkTA<GkFace*> bottom(context);
    GkTA<GkEdge*> E(context);
    my_taken_curves taken(curves);
    if (my_make_profile(brep, m_pRegion, curves, bottom, E, taken) != 1000)
        return 1001;
    if (m_lTag > 0) {
        GkTranslationalSweepGeometry geometry(GkVector3d(0.0, 0.0, 1.0));
        GkTopologySweep tagger(geometry, 1, 0, 0, 0, 0, 0);
        tagger.SetTagging(1, m_lTag);
        GKPRIM_CHECK(tagger.TagProfile(&bottom, &E, nullptr, nullptr, nullptr, nullptr));
    }
    GkTA<GkEdge*> T(context);
    top->GetEdges(T);
    top->NewMark2();

    GkEdgeEdgeBlend blend;
    blend.continuity = 1;
    blend.tolerance = brep->GetTolerance();
    blend.angleTolerance = 0.0;
    // Side faces from the bottom edges up to the nearest top edges.
    for (unsigned long i = 0; i < E.GetSize(); ++i) {
        GkEdgeuse* use = E[i]->GetPrimaryEdgeuse();
        GkVector3d middle;
        GKPRIM_CHECK(use->NormalizedEvaluate(0.5, 0, middle, nullptr));
        GkEdge* nearest = nullptr;
        double t = 0.0;
        GKPRIM_CHECK(my_nearest_edge(T, middle + lift, nearest, t));
        if (!nearest)
            continue;
        GkSurface* surface = nullptr;
        if (nearest->GetInterval().IsValueOnBoundary(t, 1e-12)) {
            GkVector3d apex;
            GKPRIM_CHECK(nearest->GetCurve()->EvaluatePoint(t, apex));
            GKPRIM_CHECK(brep->CreateEdgePointBlend(context, 1, 1.0, use, apex, surface));
        } else {
            nearest->Mark2();
            GKPRIM_CHECK(brep->CreateEdgeEdgeBlend(context, blend, use, nearest->GetPrimaryEdgeuse(), surface));
            GkEdgeuse* topUse = nearest->GetPrimaryEdgeuse();
            GkFace* topFace = topUse ? topUse->GetFace() : nullptr;
            GkFace* bottomFace = use->GetFace();
            if (topFace && bottomFace && bottomFace->FindAttribute(106) && !topFace->FindAttribute(106))
                my_tag_shifted(topFace, bottomFace, -100000);
        }
        if (!surface)
            GKPRIM_FAIL(1006);
        GkFace* side = nullptr;
        long const status = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), side);
        if (status != 1000) {
            if (!surface->GetOwner())
                delete surface;
            GKPRIM_FAIL(status);
        }
        my_tag_shifted(side, E[i], 100000);
    }
    // Corner faces down from the top edges no side reached (the pieces an
    // offset adds at corners).
    for (unsigned long i = 0; i < T.GetSize(); ++i) {
        if (T[i]->IsMarked2())
            continue;
        GkEdgeuse* use = T[i]->GetPrimaryEdgeuse();
        GkVector3d middle;
        GKPRIM_CHECK(use->NormalizedEvaluate(0.5, 0, middle, nullptr));
        GkEdge* nearest = nullptr;
        double t = 0.0;
        GKPRIM_CHECK(my_nearest_edge(E, middle - lift, nearest, t));
        if (!nearest)
            continue;
        GkExtent1d const range = nearest->GetInterval();
        GkVertex* end = t < range.Evaluate(0.5) ? nearest->GetStartVertex()
                                                : nearest->GetOtherVertex(nearest->GetStartVertex());
        if (!end)
            GKPRIM_FAIL(1006);
        GkSurface* surface = nullptr;
        GKPRIM_CHECK(brep->CreateEdgePointBlend(context, 1, 1.0, use, end->GetPoint(), surface));
        if (!surface)
            GKPRIM_FAIL(1006);
        GkFace* corner = nullptr;
        long const status = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), corner);
        if (status != 1000) {
            if (!surface->GetOwner())
                delete surface;
            GKPRIM_FAIL(status);
        }
        my_tag_shifted(corner, nearest, 100000);
    }
    GKPRIM_CHECK(brep->MergeBrep(*top, 0, 0, 0));
    GKPRIM_CHECK(my_sew_solid(brep));
    taken.Succeeded();
    return 1000;
}

long GkPrimitiveCreation::CreateSwungPrimitive(GkTA<GkCurve*>& trajectories, GkTA<GkCurve*>& profiles, double scale,
                                               double tolerance)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    int haveFactor = 0;
    double alpha = 1.0;
    for (unsigned long i = 0; i < trajectories.GetSize(); ++i) {
        GkCurve const* trajectory = trajectories[i];
        if (!trajectory || !trajectory->IsKindOf(14033))
            continue;
        for (unsigned long k = 0; k < profiles.GetSize(); ++k) {
            GkCurve const* profile = profiles[k];
            if (!profile || !profile->IsKindOf(14033))
                continue;
            if (!haveFactor) {
                // The scale is taken once, from where the trajectory crosses the
                // plane of the profile's start.
                GkVector3d Q;
                GKPRIM_CHECK(profile->EvaluatePoint(profile->GetNaturalInterval().GetMin(), Q));
                GkVector3d const normal(0.0, 1.0, 0.0);
                double const offset = -Q.y;
                GkSolutionArray crossings;
                GKPRIM_CHECK(trajectory->GlobalPropertyAnalysis(trajectory->GetNaturalInterval(),
                                                                GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &normal,
                                                                tolerance, crossings));
                double x = Q.x;
                if (crossings.GetSize()) {
                    GkVector3d P;
                    GKPRIM_CHECK(trajectory->EvaluatePoint(crossings[0].m_sStart[0], P));
                    x = P.x;
                }
                // A crossing on the y axis has no scale: 1 / x would be infinite.
                if (std::fabs(x) < 1e-12)
                    GKPRIM_FAIL(1001);
                alpha = std::fabs(1.0 / x);
                haveFactor = 1;
            }
            GkBSplineSurface* swung = nullptr;
            long status = GkBSplineSurface::CreateSwungSurface(context, static_cast<GkBSplineCurve const*>(profile),
                                                               static_cast<GkBSplineCurve const*>(trajectory),
                                                               scale * alpha, swung);
            if (status == 1000 && !swung)
                status = 1006;
            if (status != 1000) {
                delete swung;
                GKPRIM_FAIL(status);
            }
            GkTA<GkFace*> faces(context);
            GKPRIM_CHECK(brep->CreateFacesFromSurface(swung, swung->GetNaturalUVDomain(), (GkContinuityType)3, faces));
        }
    }
    if (m_lTag)
        GKPRIM_CHECK(brep->TagBrepOrdinally(m_lTag));
    return 1000;
}

// ---- planar profile booleans ---------------------------------------------------------

namespace {

long my_single_plane(GkBrep* sheet, GkSurface*& plane)
{
    plane = nullptr;
    GkTA<GkSurface*> surfaces(*sheet->GetContext());
    sheet->GetSurfaces(surfaces);
    if (surfaces.GetSize() != 1 || !surfaces[0] || !surfaces[0]->IsKindOf(15011))
        GKPRIM_FAIL(1001);
    plane = surfaces[0];
    return 1000;
}

template <class T> void my_mark_all(GkTA<T*> const& list)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i])
            list[i]->Mark2();
}

// Relates each face along the edge to the face of the other sheet whose
// radial sector holds it. primarySide: the edgeuses are the first sheet's.
long my_relate_across(GkTopologyIntersector& intersector, GkEdge* own, GkEdge* other, int primarySide)
{
    GkTA<GkEdgeuse*> uses(*own->GetContext());
    own->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); i += 2) {
        GkFace* face = uses[i]->GetFace();
        if (!face || face->IsMarked2())
            continue;
        face->Mark2();
        GkEdgeuse* sector = nullptr;
        GkFaceuse* faceuse = nullptr;
        long status = other->FindRadialSector(uses[i], nullptr, 1, sector, faceuse);
        if (status != 1000) {
            if (primarySide)
                GKPRIM_FAIL(status);
            continue;
        }
        GkFace* found = faceuse ? faceuse->GetFace() : nullptr;
        if (!found)
            continue;
        found->Mark2();
        status = primarySide ? intersector.Relate(face, found) : intersector.Relate(found, face);
        if (status != 1000 && !primarySide)
            GKPRIM_FAIL(status);
    }
    return 1000;
}

long my_boolean_2d(GkBrep* first, GkBrep* second, Gk2DBooleanOperationType operation)
{
    GkContext const& context = *first->GetContext();
    double const tolerance = std::fmax(first->GetTolerance(), second->GetTolerance());
    GkTemporaryChangeValue<int32_t> editing(first->EditInProgressFlag(), 1);
    GkTemporaryChangeValue<int32_t> otherEditing(second->EditInProgressFlag(), 1);
    first->SetMakeComposites(1);
    second->SetMakeComposites(1);
    GkSurface* plane = nullptr;
    GkSurface* otherPlane = nullptr;
    GKPRIM_CHECK(my_single_plane(first, plane));
    GKPRIM_CHECK(my_single_plane(second, otherPlane));
    int widened = 0;
    GKPRIM_CHECK(plane->UnionCoincidenceDomains(otherPlane, widened));
    if (!widened)
        GKPRIM_FAIL(1001);

    GkTopologyIntersector intersector(context, first, second, tolerance, 0.3490658503988659);
    GKPRIM_CHECK(intersector.IntersectInsertRelate());
    first->NewMark2();
    GkTA<GkEdge*> edges(context);
    GkTA<GkEdge*> otherEdges(context);
    GkTA<GkVertex*> vertices(context);
    GkTA<GkVertex*> otherVertices(context);
    intersector.GetCommonEdges(edges, otherEdges);
    intersector.GetCommonVertices(vertices, otherVertices);
    my_mark_all(edges);
    my_mark_all(otherEdges);
    my_mark_all(vertices);
    my_mark_all(otherVertices);
    for (unsigned long i = 0; i < edges.GetSize() && i < otherEdges.GetSize(); ++i) {
        GKPRIM_CHECK(my_relate_across(intersector, edges[i], otherEdges[i], 1));
        GKPRIM_CHECK(my_relate_across(intersector, otherEdges[i], edges[i], 0));
    }

    GkTA<GkFace*> faces(context);
    first->GetFaces(faces);
    GkTA<GkFace*> doomed(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTopology* other = intersector.GetOther(faces[i]);
        int const related = other && other->IsKindOf(GK_TYPE_FACE);
        if ((operation == GK_2D_BOOLEAN_INTERSECTION && !related) ||
            (operation == GK_2D_BOOLEAN_DIFFERENCE && related))
            doomed.Add(faces[i]);
    }
    if (doomed.GetSize())
        GKPRIM_CHECK(intersector.DeleteFaces(doomed));
    if (operation != GK_2D_BOOLEAN_UNION && operation != GK_2D_BOOLEAN_UNION_UNSEWN)
        return 1000;

    GkTA<GkFace*> otherFaces(context);
    second->GetFaces(otherFaces);
    unsigned long copied = 0;
    for (unsigned long i = 0; i < otherFaces.GetSize(); ++i) {
        GkTopology* mine = intersector.GetBrep(otherFaces[i]);
        if (mine && mine->IsKindOf(GK_TYPE_FACE))
            continue;
        GkTA<unsigned long> counts(context);
        GkTA<GkCurve*> curves(context);
        GkTA<GkOrTy> orientations(context);
        GkTA<GkVector3d> points(context);
        GKPRIM_CHECK(otherFaces[i]->CreateCurvesFromFace(context, 1, counts, &curves, nullptr, orientations, points));
        // The copy lies on the first sheet's own plane, which its faces share.
        GkRegion* region = nullptr;
        GkShell* shell = nullptr;
        GkFace* face = nullptr;
        long const status = first->MakeFaceWithCurves(first->GetInfiniteRegion(), counts, &curves, nullptr,
                                                      orientations, points, plane, plane->GetNaturalUVDomain(), 1,
                                                      region, shell, face);
        if (status != 1000) {
            for (unsigned long k = 0; k < curves.GetSize(); ++k)
                if (curves[k] && !curves[k]->GetOwner())
                    delete curves[k];
            GKPRIM_FAIL(status);
        }
        ++copied;
    }
    if (!copied || operation != GK_2D_BOOLEAN_UNION)
        return 1000;
    unsigned long glued = 0, open = 0;
    double vertexGap = 0.0, edgeGap = 0.0;
    GKPRIM_CHECK(first->SewFaces(first->GetTolerance(), glued, open, vertexGap, edgeGap));
    GkTA<GkEdge*> all(context);
    first->GetEdges(all);
    // An edge with face on both sides lies inside the union; deleting it
    // merges its sides (or closes a slit once they are one face).
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsManifold())
            GKPRIM_CHECK(first->DeleteEdge(all[i]));
    GkTA<GkVertex*> left(context);
    first->GetVertices(left);
    for (unsigned long i = 0; i < left.GetSize(); ++i) {
        GkTA<GkEdge*> around(context);
        left[i]->GetEdges(around);
        if (!around.GetSize())
            GKPRIM_CHECK(first->DeleteVertex(left[i]));
    }
    return 1000;
}

} // namespace

long GkPrimitiveCreation::Boolean2D(GkBrep* first, GkBrep* second, Gk2DBooleanOperationType operation,
                                    GkBrep*& result)
{
    if (!first || !second)
        GKPRIM_FAIL(1006);
    // An unknown code would leave the first sheet imprinted and unchanged otherwise.
    if (operation < GK_2D_BOOLEAN_UNION || operation > GK_2D_BOOLEAN_UNION_UNSEWN)
        GKPRIM_FAIL(1001);
    GKPRIM_CHECK(my_boolean_2d(first, second, operation));
    delete second;
    result = first;
    return 1000;
}

// ---- profile offsets ---------------------------------------------------------------


// Works on copies of the caller's curves: the B-reps made here take and may
// delete what they are given. A zero normal means none.
long GkPrimitiveCreation::OffsetProfile(GkContext const& context, GkTA<GkCurve*> const& curves, double gap,
                                        double distance, unsigned long option, int flag, int side, GkBrep*& result,
                                        GkVector3d const& normal)
{
    result = nullptr;
    int const haveNormal = normal.LengthSquared() >= 1e-24;
    // The work B-reps go last, after the loose curves have seen which of
    // theirs the B-reps took.
    my_work_brep profile;
    my_work_brep offset;
    my_loose_curves copies(context);
    GkExtent3d box;
    double shortest = 1e20;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkCurve* copy = nullptr;
        long status = curves[i]->Copy(context, copy);
        if (status == 1000 && !copy)
            status = 1006;
        if (status != 1000) {
            delete copy;
            GKPRIM_FAIL(status);
        }
        copies.list.Add(copy);
        GkExtent1d const natural = copy->GetNaturalInterval();
        GkExtent3d own;
        GKPRIM_CHECK(copy->CalculateBoundingBox(natural, &own, nullptr));
        box.Union(own, box);
        shortest = std::fmin(shortest, copy->ApproximateLength(natural, 5));
    }
    if (!copies.list.GetSize())
        GKPRIM_FAIL(1001);
    double const diagonal = box.GetMax().DistanceBetween(box.GetMin());
    double t = gap;
    if (t > 0.1 * shortest)
        t = 0.1 * shortest;

    profile.brep = new (context) GkBrep;
    if (!profile.brep)
        GKPRIM_FAIL(1001);
    profile.brep->SetTolerance(std::fmin(t, 1e-6 * diagonal));
    profile.brep->SetEditInProgress(1);
    profile.brep->SetMakeComposites(1);

    my_composites composites(context);
    GkVector3d plane = normal;
    GkTA<GkFace*> faces(context);
    if (profile.brep->CreatePlanarFacesWith3DCurves(profile.brep->GetInfiniteRegion(), copies.list, t, faces) == 1000 &&
        faces.GetSize()) {
        // The face maker frees the curves it is given once it succeeds.
        copies.list.ReSet();
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkSurface const* surface = faces[i]->GetSurface();
            if (!surface)
                GKPRIM_FAIL(1006);
            GkVector3d faceNormal;
            GKPRIM_CHECK(surface->EvaluateNormal(surface->GetNaturalUVDomain().Evaluate(0.5, 0.5), 1, 1, faceNormal));
            if (!haveNormal)
                plane = faceNormal;
            GkTA<GkCompositeCurve*> loops(context);
            GKPRIM_CHECK(faces[i]->CreateComposites(context, loops));
            for (unsigned long k = 0; k < loops.GetSize(); ++k)
                composites.list.Add(loops[k]);
        }
    } else if (haveNormal) {
        GkTA<GkBSplineCurve*> splines(context);
        for (unsigned long i = 0; i < copies.list.GetSize(); ++i)
            if (copies.list[i] && !copies.list[i]->GetOwner() && copies.list[i]->IsKindOf(14033))
                splines.Add(static_cast<GkBSplineCurve*>(copies.list[i]));
        long const status = GkCompositeCurve::BuildCompositesFromCurves(context, splines, 0, t, t, 0, 0, 0, 0,
                                                                        composites.list);
        copies.ReleaseTakenBy(composites.list);
        if (status != 1000)
            GKPRIM_FAIL(status);
    } else {
        GKPRIM_FAIL(1001);
    }
    if (!composites.list.GetSize())
        GKPRIM_FAIL(1001);

    GkTA<unsigned long> types(context);
    for (unsigned long i = 0; i < composites.list.GetSize(); ++i)
        types.Add(option);
    GkTA<GkBSplineCurve*> offsets(context);
    long status = GkCompositeCurve::CreateOffsetsOfManyCurves(
        context, composites.list, types, t, plane, flag ? GK_OFFSET_CORNER_ROUND : GK_OFFSET_CORNER_EXTEND, 1,
        distance, offsets);
    my_loose_curves made(context);
    for (unsigned long i = 0; i < offsets.GetSize(); ++i)
        made.list.Add(offsets[i]);
    if (status != 1000)
        GKPRIM_FAIL(status);
    GKPRIM_CHECK(GkCurve::JoinTangentCurves(made.list, t / 100.0, 0.001, 0.0));
    if (!made.list.GetSize())
        GKPRIM_FAIL(1001);

    offset.brep = new (context) GkBrep;
    if (!offset.brep)
        GKPRIM_FAIL(1001);
    offset.brep->SetTolerance(1e-6 * diagonal);
    offset.brep->SetEditInProgress(1);
    offset.brep->SetMakeComposites(1);
    // The face builder may drop curves: wire edges, if it comes to that, are
    // made from copies set aside first.
    my_loose_curves kept(context);
    for (unsigned long i = 0; i < made.list.GetSize(); ++i) {
        GkCurve* copy = nullptr;
        if (made.list[i] && made.list[i]->Copy(context, copy) == 1000 && copy)
            kept.list.Add(copy);
        else
            delete copy;
    }
    GkTA<GkFace*> offsetFaces(context);
    GkBrep* answer = nullptr;
    if (offset.brep->CreatePlanarFacesWith3DCurves(offset.brep->GetInfiniteRegion(), made.list, t, offsetFaces) ==
            1000 &&
        offsetFaces.GetSize()) {
        made.list.ReSet();
        if (std::fabs(distance) < 1e-12 || !side || (option != 1 && option != 2)) {
            answer = offset.Release();
        } else {
            GkBrep* a = option == 1 ? profile.brep : offset.brep;
            GkBrep* b = option == 1 ? offset.brep : profile.brep;
            // Both are handed over: on success b is gone and a is the band.
            profile.brep->SetEditInProgress(0);
            offset.brep->SetEditInProgress(0);
            GkBrep* band = nullptr;
            GKPRIM_CHECK(Boolean2D(a, b, GK_2D_BOOLEAN_DIFFERENCE, band));
            profile.Release();
            offset.Release();
            answer = band;
        }
    } else {
        for (unsigned long i = 0; i < kept.list.GetSize(); ++i) {
            GkCurve* copy = nullptr;
            if (!kept.list[i] || kept.list[i]->Copy(context, copy) != 1000 || !copy) {
                delete copy;
                GKPRIM_FAIL(1006);
            }
            GkEdge* edge = nullptr;
            status = offset.brep->CreateWireEdgeFromCurve(copy, copy->GetNaturalInterval(), edge);
            if (status != 1000) {
                if (!copy->GetOwner())
                    delete copy;
                GKPRIM_FAIL(status);
            }
        }
        answer = offset.Release();
    }
    answer->SetEditInProgress(0);
    answer->SetMakeComposites(0);
    result = answer;
    return 1000;
}
