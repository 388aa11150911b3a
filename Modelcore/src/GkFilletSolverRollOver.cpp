// Rails that leave their faces over side edges. Each rail of every traced
// and trimmed piece is classified against its own face; short stretches at
// the rail's ends are noise of the trace and are dropped, and what remains
// tells whether the rail stays on its face or runs over a side edge. Where
// it runs over one, the rail is cut there and either moved onto the side
// face or given a side piece on the extended side surface, and the piece is
// traced again.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkCurveClassInternal.h"
#include "GkFilletRailInternal.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurfOfRevolution.h"
#include "GkSolutionArray.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>

// Whether the edge is a manifold edge between tangent faces (from the rail
// trimming of the family).
int my_test_manifold_tangent_edge(GkEdge* edge, int& opposite, double tolerance);

namespace {

#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

long const kPointOffFace = 100;
// Corner kinds round which a rail may leave its face altogether.
int const kCorner1x1 = 3;
int const kCornerNx1Closed = 9;

// The type of GkCylinder, which the surface family's ids do not name.
long const kCylinderType = 15013;

// A circle as the classification's recogniser reads it.
struct RailCircle {
    GkVector3d centre, normal, start;
    double radius = 0.0;
    bool whole = false;
};

bool my_circle(const GkCurve* curve, const GkExtent1d& interval, RailCircle& c)
{
    return curve && gkcc_CircleOfArcs(*curve, interval, c.centre, c.normal, c.radius, c.start, c.whole);
}

// The rounded edge's circle, asked once for all the rails of a solver.
struct RoundedCircle {
    const GkEdge* edge = nullptr;
    bool asked = false, known = false;
    RailCircle circle;

    const RailCircle* Get(const GkEdge* rounded)
    {
        if (!asked || edge != rounded) {
            asked = true;
            edge = rounded;
            known = my_circle(rounded->GetCurve(), rounded->GetInterval(), circle) && circle.whole;
        }
        return known ? &circle : nullptr;
    }
};

// The range of heights (along the unit axis n from c) of a B-spline's control
// points with positive weights, which hold every point of the curve between
// them; false for any other curve.
bool my_hull_heights(const GkCurve& curve, const GkVector3d& c, const GkVector3d& n, double& low, double& high)
{
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE)
        return false;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    unsigned long const count = spline.GetNumberControlPoints();
    if (count == 0)
        return false;
    for (unsigned long k = 0; k < count; ++k) {
        GkVector3d P;
        double w = 0.0;
        if (spline.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k, P, w) != 1000 || !(w > 0.0))
            return false;
        double const h = (P - c).Dot(n);
        if (k == 0 || h < low)
            low = h;
        if (k == 0 || h > high)
            high = h;
    }
    return true;
}

// The uses of an edge in a face's upward faceuse, as the classification's
// sector tests count them.
unsigned long my_uses_in(const GkEdge& edge, const GkFace* face, GkEdgeuse** first)
{
    GkEdgeuse* buffer[8];
    GkTA<GkEdgeuse*> uses(8, buffer, 0);
    edge.GetEdgeuses(uses);
    const GkFaceuse* const upward = face->GetUpwardFaceuse();
    unsigned long n = 0;
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        if (uses[k] && upward && uses[k]->GetFace() == face && uses[k]->GetFaceuse() == upward && n++ == 0 && first)
            *first = uses[k];
    return n;
}

// Whether a rail, a whole circle, is known to lie on its face away from every
// boundary of it, as the rail of a rounded hole rim on the rim's plane or on
// the hole's wall. The rounded edge, a whole circle on the rail's axis, and
// the rail bound a band of the face's surface (an annulus of the plane, a
// zone of the cylinder). The face lies on the band's side of the rounded
// edge (its use's binormal points at the rail), and no other edge of the
// face comes near the band, save seams, which have the face on both sides:
// so the band, less the rounded edge, lies inside the face, and the rail
// with it. A seam is let through only along the axis through the rail's
// start, where the classification ends the rail's one piece; it is the one
// edge the rail meets, and is handed back (none on a plane). Nearness is
// that at which the classification's edge and vertex tests could take an
// element, doubled: twice the larger of a hundredth of the rail's length and
// the tolerances (the classification's, tol) with a thousand times the
// B-rep's. Anything else (another surface, curve or layout) is left to the
// classification.
bool my_rail_clear_on_face(const GkFilletSolver& solver, const GkFilletEdge& rail, const GkFace* face, double tol,
                           RoundedCircle& rim, const GkEdge** seamMet)
{
    const GkEdge* met = nullptr;
    GkEdgeuse* const own = solver.GetEdgeuse(0);
    const GkEdge* const rounded = own ? own->GetEdge() : nullptr;
    const GkCurve* const curve = rail.GetCurve();
    const GkSurface* const surface = face ? face->GetSurface() : nullptr;
    const GkBrep* const brep = face ? face->GetBrep() : nullptr;
    if (!rounded || !curve || !surface || !brep || gktopo_IsCompositeFace(face))
        return false;
    long const type = surface->GetType();
    if (type != GK_TYPE_PLANE && type != kCylinderType)
        return false;
    RailCircle R;
    const RailCircle* const rimCircle = rim.Get(rounded);
    if (!rimCircle || !my_circle(curve, curve->GetNaturalInterval(), R) || !R.whole)
        return false;
    const RailCircle& A = *rimCircle;
    GkEdgeuse* use = nullptr;
    if (my_uses_in(*rounded, face, &use) != 1 || !use)
        return false;
    double const brepTol = brep->GetTolerance();
    double const length = 6.283185307179586 * R.radius;
    double const scale = R.radius + A.radius;
    auto reach = [&](double elementTol) { return 2.0 * std::max(length / 100.0, tol + elementTol + 1000.0 * brepTol); };
    const GkVector3d n = R.normal;
    // Heights along the rail's axis and distances from it.
    auto height = [&](const GkVector3d& p) { return (p - R.centre).Dot(n); };
    auto apart = [&](const GkVector3d& p) { return ((p - R.centre) - n * height(p)).Length(); };
    // The rounded edge on the rail's axis.
    if (!((n * A.normal).Length() <= 1e-9) || !(apart(A.centre) <= 1e-9 * scale))
        return false;
    double const rise = height(A.centre);
    bool const plane = type == GK_TYPE_PLANE;
    double axisRadius = 0.0;
    // The frame's unit normal (plane) or axis (cylinder).
    auto unitZ = [](const GkAxis2Placement& frame, GkVector3d& z) {
        z = frame.GetZAxis();
        double const zl = z.Length();
        if (!(zl > 0.0))
            return false;
        z = z * (1.0 / zl);
        return true;
    };
    if (plane) {
        GkAxis2Placement frame;
        GkVector3d z;
        if (static_cast<const GkPlane*>(surface)->GetCanonical(frame) != 1000 || !unitZ(frame, z))
            return false;
        // The rail in the plane, and the rounded edge with it.
        if (!((z * n).Length() * R.radius + std::fabs((R.centre - frame.GetOrigin()).Dot(z)) <= tol) ||
            !(std::fabs(rise) <= rounded->GetTolerance()) ||
            !(std::fabs(R.radius - A.radius) > reach(rounded->GetTolerance())))
            return false;
    } else {
        GkAxis2Placement frame;
        GkVector3d z;
        if (static_cast<const GkCylinder*>(surface)->GetCanonical(frame, axisRadius) != 1000 || !unitZ(frame, z))
            return false;
        // The rail round the cylinder, on its axis, and the rounded edge with it.
        const GkVector3d o = frame.GetOrigin();
        const GkVector3d w = R.centre - o;
        if (!((z * n).Length() * R.radius + (w - z * w.Dot(z)).Length() + std::fabs(R.radius - axisRadius) <= tol) ||
            !(std::fabs(A.radius - axisRadius) <= rounded->GetTolerance()) ||
            !(std::fabs(rise) > reach(rounded->GetTolerance())))
            return false;
    }
    // The face on the band's side of the rounded edge.
    {
        GkVector3d p, b;
        if (use->EvaluateBinormal(rounded->GetInterval().GetMin(), 0, p, b, nullptr, nullptr, nullptr) != 1000)
            return false;
        GkVector3d towards;
        if (plane) {
            const GkVector3d out = (p - R.centre) - n * height(p);
            double const ol = out.Length();
            if (!(ol > 0.0))
                return false;
            towards = out * ((R.radius > A.radius ? 1.0 : -1.0) / ol);
        } else {
            towards = n * (rise > 0.0 ? -1.0 : 1.0);
        }
        double const bl = b.Length();
        if (!(bl > 0.0) || !(b.Dot(towards) > 0.5 * bl))
            return false;
    }
    double const low = plane ? std::min(R.radius, A.radius) : std::min(0.0, rise);
    double const high = plane ? std::max(R.radius, A.radius) : std::max(0.0, rise);
    GkEdge* edgeBuffer[30];
    GkTA<GkEdge*> edges(30, edgeBuffer, 0);
    face->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        const GkEdge* const E = edges[i];
        if (E == rounded)
            continue;
        const GkCurve* const c = E ? E->GetCurve() : nullptr;
        if (!c)
            return false;
        double const near = reach(E->GetTolerance());
        bool const seam = my_uses_in(*E, face, nullptr) != 1;
        if (!seam) {
            // Wholly above or below the band.
            double below = 0.0, above = 0.0;
            if (my_hull_heights(*c, R.centre, n, below, above) &&
                (plane ? below > near || above < -near : below > high + near || above < low - near))
                continue;
        }
        GkVector3d q0, q1;
        bool const straight = gkcc_StraightEnds(*c, E->GetInterval(), q0, q1);
        if (seam) {
            // A seam: a ruling of the cylinder through the rail's start.
            if (plane || !straight)
                return false;
            const GkVector3d d = q1 - q0;
            double const dl = d.Length();
            if (!(dl > 0.0) || !((d * n).Length() <= 1e-9 * dl))
                return false;
            const GkVector3d s = R.start - q0;
            double const h0 = height(q0), h1 = height(q1);
            if (!((s - d * (s.Dot(d) / (dl * dl))).Length() <= (tol + E->GetTolerance()) / 100.0) ||
                !(std::min(h0, h1) < 0.0 && std::max(h0, h1) > 0.0) || met)
                return false;
            met = E;
            continue;
        }
        if (straight) {
            // Distance from the axis is convex along the segment, height linear.
            double const h0 = height(q0), h1 = height(q1);
            const GkVector3d a0 = q0 - n * h0, a1 = q1 - n * h1, d = a1 - a0;
            double const dd = d.Dot(d);
            double const f = dd > 1e-300 ? std::min(1.0, std::max(0.0, (R.centre - a0).Dot(d) / dd)) : 0.0;
            double const least = (a0 + d * f - R.centre).Length();
            double const most = std::max((a0 - R.centre).Length(), (a1 - R.centre).Length());
            bool clear = false;
            if (plane)
                clear = least > high + near || most < low - near || std::min(h0, h1) > near ||
                        std::max(h0, h1) < -near;
            else
                clear = std::min(h0, h1) > high + near || std::max(h0, h1) < low - near ||
                        least > axisRadius + near || most < axisRadius - near;
            if (!clear)
                return false;
            continue;
        }
        RailCircle C;
        if (!my_circle(c, E->GetInterval(), C) || !((n * C.normal).Length() <= 1e-9) ||
            !(apart(C.centre) <= 1e-9 * (R.radius + C.radius)))
            return false;
        double const h = height(C.centre);
        bool const clear = plane ? std::fabs(h) > near || C.radius > high + near || C.radius < low - near
                                 : h > high + near || h < low - near || std::fabs(C.radius - axisRadius) > near;
        if (!clear)
            return false;
    }
    GkVertex* vertexBuffer[30];
    GkTA<GkVertex*> vertices(30, vertexBuffer, 0);
    face->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        const GkVertex* const V = vertices[i];
        if (!V)
            return false;
        const GkVector3d& p = V->GetPoint();
        double const h = height(p), off = apart(p) - R.radius;
        if (!(std::sqrt(h * h + off * off) > reach(V->GetTolerance())))
            return false;
    }
    if (seamMet)
        *seamMet = met;
    return true;
}

// The classification back to its one unknown piece; false.
bool my_unclassified(GkCurveClass& made)
{
    made.SetSize(1);
    made[0] = GkCurveInterval(made.GetInterval());
    return false;
}

// The ends of a rail clear on its face (my_rail_clear_on_face) as the face's
// classification makes them: from the seam the rail meets, the one element
// that gives it any, on both ends of its one piece. False, the
// classification as it was, for anything else.
bool my_seam_ends(GkCurveClass& made, const GkFace& face, const GkEdge* seam)
{
    GkEdge* buffer[1];
    GkTA<GkEdge*> edges(1, buffer, 0);
    edges.Add(const_cast<GkEdge*>(seam));
    if (made.IntersectEdges(edges, *face.GetSurface(), 1, nullptr) != 1000 || made.GetSize() != 1)
        return my_unclassified(made);
    const GkCurveInterval& piece = made[0];
    if (piece.m_sStartClass.m_lPointClass == GK_POINT_ON_EDGE && piece.m_sStartClass.m_pObject == seam &&
        piece.m_sEndClass.m_lPointClass == GK_POINT_ON_EDGE && piece.m_sEndClass.m_pObject == seam &&
        piece.m_sInteriorClass.m_lPointClass == GK_POINT_UNKNOWN)
        return true;
    return my_unclassified(made);
}

// The classification of a rail's 3D curve against its original face,
// tangential touching ignored; the rail owns it from then on. A rail known
// to lie inside its face is one piece on it, and only the seam it meets is
// asked for its ends; between them the face's end tests find it inside.
long my_classify_rail(const GkFilletSolver& solver, GkFilletEdge* rail, RoundedCircle& rim)
{
    GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
    if (!curve || !primary || !face)
        MY_FAIL(1006);
    GkCurveClass* const made =
        new (solver.GetCreationContext()) GkCurveClass(curve, curve->GetNaturalInterval(),
                                                       mate ? mate->GetUVTrimCurvePointer() : nullptr,
                                                       solver.GetApproximationTol(), 0, nullptr);
    made->SetIgnoreTangency(1);
    GkCurveClass* const old = rail->GetCurveClass();
    rail->SetCurveClass(made);
    delete old;
    const GkEdge* seam = nullptr;
    if (made->GetSize() == 1 && my_rail_clear_on_face(solver, *rail, face, made->GetTolerance(), rim, &seam)) {
        if (!seam) {
            // Nothing met: the face's sample of the piece decides.
            if (made->ClassifyFaceInterval(0, 1, face, nullptr) == 1000)
                return 1000;
            my_unclassified(*made);
        } else if (my_seam_ends(*made, *face, seam)) {
            GkPointClass& interior = (*made)[0].m_sInteriorClass;
            interior.SetPointClass(GK_POINT_ON_FACE);
            interior.SetObject(face);
            return 1000;
        }
    }
    MY_CHECK(face->CurveOnClassify(1, *made, 1, nullptr));
    return 1000;
}

// Drops the short stretches at the two ends of the classification; one
// inside is only reported. The classification keeps at least one stretch:
// a rail short from end to end is still a rail on its face, not nothing.
long my_drop_short_ends(const GkFilletSolver& solver, GkFilletEdge* rail)
{
    GkCurveClass* const classification = rail->GetCurveClass();
    GkCurve* const curve = rail->GetCurve();
    unsigned long const n = classification->GetSize();
    if (n < 2)
        return 1000;
    double const shortLength = 10.0 * solver.GetApproximationTol();
    for (unsigned long k = n; k-- > 0;) {
        GkExtent1d const extent = (*classification)[k].m_sExtent;
        GkVector3d a, b;
        MY_CHECK(curve->EvaluatePoint(extent.GetMin(), a));
        MY_CHECK(curve->EvaluatePoint(extent.GetMax(), b));
        if ((b - a).Length() > shortLength)
            continue;
        if (k == 0 || k == n - 1) {
            if (classification->GetSize() < 2)
                continue;
            MY_CHECK(classification->SqueezeInterval(k, k == 0 ? 0 : 2, 1));
        } else {
            gkos_ErrorMessage(1024, GK_FILLET_SOURCE, (unsigned long)__LINE__,
                              "Rail curve classification problem found");
        }
    }
    return 1000;
}

long const kBSplineSurfaceType = 15002;
long const kPointOnFace = 102;
long const kPointOnEdge = 103;
double const kRightAngle = 1.5707963267948966;
// A rail vertex whose object is the next edgeuse of the side face's loop.
long const kPointOnLoopEdgeuse = 108;
double const kThirtyDegrees = 0.5235987755982988;

// The pseudo fillet B-rep that cuts and side pieces are made in.
GkFilletBrep* my_pseudo_brep(const GkFilletGeom* geom)
{
    GkFilletSolver* const solver = geom ? geom->GetFilletSolver() : nullptr;
    GkFilletExecutive* const executive = solver ? solver->GetFilletExecutive() : nullptr;
    return executive ? executive->GetPseudoBrep() : nullptr;
}

// The parameter of the point of the curve nearest to p (global solve).
long my_nearest_on_curve(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& p, int& found, double& t)
{
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    found = 0;
    MY_CHECK(curve.GlobalPointSolve(interval, 3, p, 1e-6, nullptr, nullptr, 1, solutions));
    if (solutions.GetSize()) {
        found = 1;
        t = solutions[0].m_sStart[0];
    }
    return 1000;
}

// Cuts the rail at its end vertex: the rail now ends at a new cut vertex and
// a new rail piece, a copy of the rail's curve, runs on to the old end.
long my_split_rail(GkFilletGeom* geom, GkFilletEdge* rail, GkFilletVertex*& cutVertex, GkFilletEdge*& newRail)
{
    cutVertex = nullptr;
    newRail = nullptr;
    GkFilletBrep* const brep = my_pseudo_brep(geom);
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    if (!brep || !mate || !primary->GetVertexuse())
        MY_FAIL(1006);
    GkVertex* const start = primary->GetVertexuse()->GetVertex();
    GkFilletVertex* const end = static_cast<GkFilletVertex*>(rail->GetOtherVertex(start));
    GkFilletEdgeuse* use = static_cast<GkFilletEdgeuse*>(mate);
    if (start == end && use->GetOrientation() != 2)
        use = static_cast<GkFilletEdgeuse*>(primary);
    GkVertexuse* const vertexuse = use->GetVertexuse();
    if (!end || !vertexuse || vertexuse->GetVertex() != end)
        MY_FAIL(1006);
    delete use->GetUVTrimCurvePointer();
    use->SetUVCurve(nullptr);
    end->Remove(vertexuse);
    GkFilletVertex* const cut = new (brep) GkFilletVertex(brep, nullptr);
    if (!cut)
        MY_FAIL(1006);
    MY_CHECK(cut->PostInsert(vertexuse));
    cutVertex = cut;
    GkFilletEdge* piece = nullptr;
    MY_CHECK(GkFilletEdge::MakeFilletEdge(brep, cut, end, piece, nullptr));
    piece->SetFilletEdgeType(GK_FE_RAIL);
    piece->SetOriginalFace(rail->GetOriginalFace());
    GkEdgeuse* const piecePrimary = piece->GetPrimaryEdgeuse();
    GkEdgeuse* const pieceMate = piecePrimary ? piecePrimary->GetMate() : nullptr;
    if (!pieceMate)
        MY_FAIL(1006);
    static_cast<GkFilletEdgeuse*>(pieceMate)->SetFilletGeom(geom);
    newRail = piece;
    if (GkCurve* const curve = rail->GetCurve()) {
        GkCurve* copy = nullptr;
        MY_CHECK(curve->Copy(*curve->GetContext(), copy));
        piece->SetCurve(copy);
        copy->SetOwner(piece);
        piece->SetInterval(copy->GetNaturalInterval());
        piece->SetTolerance(rail->GetTolerance(), 1);
    }
    return 1000;
}

// The curve of a support edge from its processed start vertex: where the
// fillets of its two uses meet, up to the fillet surface.
long my_compute_support_edge(const GkContext& context, GkFilletEdge* supportEdge, GkBSplineSurface* filletSurface,
                             double tolerance, double angleTolerance)
{
    GkFilletVertex* const start = supportEdge ? static_cast<GkFilletVertex*>(supportEdge->GetStartVertex()) : nullptr;
    if (!start || !filletSurface)
        MY_FAIL(1006);
    if (!start->IsProcessed())
        MY_FAIL(1001);
    GkFilletVertex* const other = static_cast<GkFilletVertex*>(supportEdge->GetOtherVertex(start));
    GkEdgeuse* const primary = supportEdge->GetPrimaryEdgeuse();
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    GkFilletGeom* const g0 = primary ? static_cast<GkFilletEdgeuse*>(primary)->GetFilletGeom() : nullptr;
    GkFilletGeom* const g1 = mate ? static_cast<GkFilletEdgeuse*>(mate)->GetFilletGeom() : nullptr;
    if (!other || !g0 || !g1 || !g0->GetFilletSurface() || !g1->GetFilletSurface())
        MY_FAIL(1006);
    GkBSplineCurve *curve = nullptr, *uv0 = nullptr, *uv1 = nullptr;
    long status = my_srf_srf_intersection(context, start, nullptr, nullptr, g0->GetFilletSurface(),
                                          g1->GetFilletSurface(), tolerance, angleTolerance, curve, uv0, uv1, 0);
    delete uv0;
    delete uv1;
    if (status != 1000 || !curve) {
        delete curve;
        supportEdge->SetStatus(GK_FS_INTERSECTION_FAILED);
        MY_FAIL(1001);
    }
    GkObjDelete curveGuard(curve);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    MY_CHECK(filletSurface->GlobalCurveIntersect(filletSurface->GetNaturalUVDomain(), *curve,
                                                 curve->GetNaturalInterval(), tolerance, solutions));
    if (!solutions.GetSize())
        MY_FAIL(1001);
    GkVector3d end;
    MY_CHECK(curve->EvaluatePoint(solutions[0].m_sStart[0], end));
    other->SetPoint(end);
    other->SetStatus(GK_FS_PROCESSED);
    int f0 = 0, f1 = 0;
    double t0 = 0.0, t1 = 0.0, d = 0.0;
    GkExtent1d const range = curve->GetNaturalInterval();
    MY_CHECK(curve->DropPoint(range, start->GetPoint(), nullptr, tolerance, nullptr, f0, t0, d));
    MY_CHECK(curve->DropPoint(range, end, nullptr, tolerance, nullptr, f1, t1, d));
    if (!f0 || !f1)
        MY_FAIL(1001);
    GkExtent1d piece(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
    MY_CHECK(curve->Trim(piece));
    if (t0 > t1) {
        GkExtent1d reversed;
        MY_CHECK(curve->ReverseParameterization(curve->GetNaturalInterval(), reversed));
    }
    curveGuard.Clear();
    delete supportEdge->GetCurve();
    supportEdge->SetCurve(curve);
    curve->SetOwner(supportEdge);
    supportEdge->SetInterval(curve->GetNaturalInterval());
    return 1000;
}

// The first edge of the vertex of the given type (or of type 12 too).
GkFilletEdge* my_vertex_edge(GkVertex* vertex, GkFilletEdgeType type, GkFilletEdgeType orType)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    vertex->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkFilletEdge* const e = static_cast<GkFilletEdge*>(edges[i]);
        if (e->GetFilletEdgeType() == type || e->GetFilletEdgeType() == orType)
            return e;
    }
    return nullptr;
}

// 1 when the edge is convex seen from the solid.
int my_test_side_edge_convexity(GkEdge* edge, int stepOff)
{
    GkEdgeuse* use = edge ? edge->GetPrimaryEdgeuse() : nullptr;
    if (!use)
        return 0;
    GkShell* const shell = use->GetShell();
    GkBrep* const brep = edge->GetBrep();
    if (shell && brep && shell->GetRegion() == brep->GetInfiniteRegion() && use->GetMate())
        use = use->GetMate();
    return use->IsConvexRadialSector(10, stepOff ? 1 : 0);
}

// The rail's vertex at its start (end 0) or its end (end 1).
GkFilletVertex* my_rail_end(GkFilletEdge* rail, unsigned long end)
{
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkVertex* const start = primary && primary->GetVertexuse() ? primary->GetVertexuse()->GetVertex() : nullptr;
    if (!start)
        return nullptr;
    return static_cast<GkFilletVertex*>(end ? rail->GetOtherVertex(start) : start);
}

long my_find_rollover_side_edge(GkCurveClass* classification, unsigned long& position, GkFilletEdge* rail,
                                GkCurve* /*railCurve*/, GkCurve* railUVCurve, GkSurface* filletSurface,
                                int convexity, GkEdge*& sideEdge, int& tangent, int& skipped, int& opposite,
                                GkEdgeuse*& walkEdgeuse, GkVertex*& walkVertex)
{
    skipped = 0;
    GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
    if (!face || !classification)
        MY_FAIL(1006);
    unsigned long const n = classification->GetSize();
    for (;;) {
        if (position >= n)
            return 1000;
        GkFilletVertex* const startVertex = my_rail_end(rail, 0);
        GkFilletVertex* const endVertex = my_rail_end(rail, 1);
        if (position == 0 && startVertex && !startVertex->IsProcessed() &&
            (long)(*classification)[0].m_sStartClass.GetPointClass() == kPointOffFace)
            position = 1;
        if (position >= n)
            return 1000;
        const GkCurveInterval& piece = (*classification)[position];
        if (position + 1 < n) {
            if ((long)piece.m_sEndClass.GetPointClass() != kPointOnEdge)
                MY_FAIL(1001);
            GkEdge* const e = static_cast<GkEdge*>(piece.m_sEndClass.GetObject());
            tangent = my_test_manifold_tangent_edge(e, opposite, 1e-6);
            if (!tangent && my_test_side_edge_convexity(e, 0) == convexity) {
                skipped = 1;
                ++position;
                continue;
            }
            int closing = 1;
            if ((long)piece.m_sStartClass.GetPointClass() == kPointOnEdge &&
                (long)piece.m_sInteriorClass.GetPointClass() == kPointOffFace) {
                GkEdge* const e1 = static_cast<GkEdge*>(piece.m_sStartClass.GetObject());
                GkEdge* const e2 = e;
                double const t1 = piece.m_sStartClass.GetTParam(), t2 = piece.m_sEndClass.GetTParam();
                GkEdgeuse* use = e1 ? e1->GetPrimaryEdgeuse() : nullptr;
                if (use && use->GetFace() != face)
                    use = use->GetRadial();
                if (!use || !e1->GetCurve() || !railUVCurve || !filletSurface)
                    MY_FAIL(1006);
                GkVector3d values[2];
                MY_CHECK(e1->GetCurve()->Evaluate(t1, 1, 0, values));
                GkVector3d const T = values[1];
                GkVector3d uv;
                MY_CHECK(railUVCurve->EvaluatePoint(piece.m_sExtent.GetMin(), uv));
                GkVector3d derivatives[4];
                MY_CHECK(filletSurface->Evaluate(GkVector2d(uv.x, uv.y), 1, 1, 0, 0, 0, derivatives));
                GkVector3d D = derivatives[1];
                GkExtent2d const domain = filletSurface->GetNaturalUVDomain();
                if (uv.y > 0.5 * (domain.GetMin().y + domain.GetMax().y))
                    D = -D;
                double angle = 0.0;
                MY_CHECK(D.AngleBetween(T, angle));
                long const code = angle < kRightAngle ? 1 : 2;
                if (walkEdgeuse) {
                    GkEdgeuse* const radial = walkEdgeuse->GetRadial();
                    GkEdgeuse* const c = radial ? radial->GetCWEdgeuse() : nullptr;
                    if (!c)
                        MY_FAIL(1006);
                    if (tangent)
                        my_test_manifold_tangent_edge(c->GetEdge(), opposite, 1e-6);
                    if (c->GetEdge() == e2) {
                        walkEdgeuse = nullptr;
                        walkVertex = nullptr;
                    } else {
                        walkVertex = c->GetVertexuse() ? c->GetVertexuse()->GetVertex() : nullptr;
                        walkEdgeuse = c->GetCWEdgeuse();
                        sideEdge = c->GetEdge();
                        return 1000;
                    }
                } else {
                    if ((long)use->GetOrientation() != code)
                        use = use->GetMate();
                    GkEdgeuse* const q = use ? use->GetRadial() : nullptr;
                    int const start = e1 != e2 || (t1 < t2 && code == 2) || (t1 > t2 && code == 1);
                    if (start) {
                        if (!q)
                            MY_FAIL(1006);
                        tangent = my_test_manifold_tangent_edge(q->GetEdge(), opposite, 1e-6);
                        walkVertex = q->GetVertexuse() ? q->GetVertexuse()->GetVertex() : nullptr;
                        walkEdgeuse = q->GetCWEdgeuse();
                        sideEdge = tangent && walkEdgeuse ? walkEdgeuse->GetEdge() : q->GetEdge();
                        return 1000;
                    }
                }
                closing = 1;
            }
            if (closing) {
                if (position + 2 == n && (long)(*classification)[n - 1].m_sEndClass.GetPointClass() == kPointOffFace &&
                    endVertex && !endVertex->IsProcessed()) {
                    position = n - 1;
                    return 1000;
                }
                walkEdgeuse = nullptr;
                sideEdge = e;
                return 1000;
            }
        }
        if ((long)piece.m_sStartClass.GetPointClass() != kPointOnEdge)
            MY_FAIL(1001);
        if ((long)piece.m_sEndClass.GetPointClass() == kPointOffFace && endVertex && !endVertex->IsProcessed())
            return 1000;
        GkEdge* const e = static_cast<GkEdge*>(piece.m_sStartClass.GetObject());
        tangent = my_test_manifold_tangent_edge(e, opposite, 1e-6);
        if (my_test_side_edge_convexity(e, tangent) == convexity)
            skipped = 1;
        else
            sideEdge = e;
        return 1000;
    }
}

// The solver's offsets as they were before a side was moved onto a tangent
// side face; put back on every way out, the side offsets deleted.
class GkParkedOffsets {
public:
    explicit GkParkedOffsets(GkFilletSolver& solver) : m_rSolver(solver), m_bHeld(0) {}
    ~GkParkedOffsets() { Restore(); }
    void Park()
    {
        if (m_bHeld)
            return;
        m_rSolver.GetOffsetsData(m_sData);
        m_bHeld = 1;
    }
    const GkFilletSolverOffsetsData& Data() const { return m_sData; }
    int IsHeld() const { return m_bHeld; }
    void Restore()
    {
        if (!m_bHeld)
            return;
        m_bHeld = 0;
        if (m_rSolver.GetSurface(0) != m_sData.m_pSurfaces[0] || m_rSolver.GetSurface(1) != m_sData.m_pSurfaces[1])
            m_rSolver.SetOffsetsData(m_sData);
    }
    GkParkedOffsets(const GkParkedOffsets&) = delete;
    GkParkedOffsets& operator=(const GkParkedOffsets&) = delete;

private:
    GkFilletSolver& m_rSolver;
    GkFilletSolverOffsetsData m_sData;
    int m_bHeld;
};

} // namespace

bool gkfs_RailClearOnFace(const GkFilletSolver& solver, const GkFilletEdge& rail, const GkFace* face, double tol,
                          const GkEdge** seamMet)
{
    RoundedCircle rim;
    return my_rail_clear_on_face(solver, rail, face, tol, rim, seamMet);
}

long GkFilletSolver::TestRollOver(GkTA<GkFilletCorner*>& corners)
{
    // Pieces the roll-over adds are already rebuilt around their side edges.
    GkTA<GkFilletGeom*> geoms(m_aFilletGeoms);
    RoundedCircle rim;
    for (unsigned long g = 0; g < geoms.GetSize(); ++g) {
        GkFilletGeom* const geom = geoms[g];
        for (unsigned long i = 0; i < 2; ++i) {
            MY_CHECK(my_classify_rail(*this, geom->GetRail(i), rim));
            MY_CHECK(my_drop_short_ends(*this, geom->GetRail(i)));
        }
        MY_CHECK(ProcessRollOver(geom, corners));
    }
    return 1000;
}

long GkFilletSolver::ProcessRollOver(GkFilletGeom* geom, GkTA<GkFilletCorner*>& corners)
{
    if (!geom)
        MY_FAIL(1006);
    if (geom->GetFilletGeomType() == 1)
        return 1000;
    GkCurveClass* classes[2] = {nullptr, nullptr};
    for (unsigned long i = 0; i < 2; ++i) {
        classes[i] = geom->GetRail(i) ? geom->GetRail(i)->GetCurveClass() : nullptr;
        if (!classes[i])
            MY_FAIL(1006);
    }

    if (classes[0]->GetSize() == 1 && classes[1]->GetSize() == 1) {
        int off[2];
        for (unsigned long i = 0; i < 2; ++i)
            off[i] = (long)(*classes[i])[0].m_sInteriorClass.GetPointClass() == kPointOffFace;
        if (!off[0] && !off[1])
            return 1000;
        unsigned long const side = off[1] ? 1 : 0;
        GkFilletVertex* const start = static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0));
        GkFilletCorner* const corner = start ? start->GetFilletCorner() : nullptr;
        if (!corner)
            MY_FAIL(1006);
        int const type = corner->GetCornerType();
        if (type == kCorner1x1 || type == kCornerNx1Closed)
            return ProcessFullRollOver(geom, side);
        return 1000;
    }

    const GkContext& context = GetCreationContext();
    GkEdgeuse* const own = GetEdgeuse(0);
    int const convexity = own ? own->IsConvexRadialSector(10, 0) : 0;
    GkBSplineSurface* const fillet = geom->GetFilletSurface();
    if (!fillet)
        MY_FAIL(1006);
    int revolution = 0;
    {
        GkSurfOfRevolution* made = nullptr;
        if (GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(context, fillet, made, 1.0) == 1000 && made)
            revolution = 1;
        delete made;
    }
    // Working copies, gone on every way out.
    GkCurve* railCopies[2] = {nullptr, nullptr};
    GkCurve* uvCopies[2] = {nullptr, nullptr};
    GkSurface* surfaceCopy = nullptr;
    GkObjDelete guards[5];
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* const rail = geom->GetRail(i);
        GkBSplineCurve* const uv = rail->GetPrimaryEdgeuse() ? rail->GetPrimaryEdgeuse()->GetUVTrimCurvePointer() : nullptr;
        if (!rail->GetCurve() || !uv)
            MY_FAIL(1006);
        MY_CHECK(rail->GetCurve()->Copy(context, railCopies[i]));
        guards[i].SetObj(railCopies[i]);
        MY_CHECK(uv->Copy(context, uvCopies[i]));
        guards[2 + i].SetObj(uvCopies[i]);
    }
    MY_CHECK(fillet->Copy(context, surfaceCopy));
    guards[4].SetObj(surfaceCopy);

    unsigned long position[2] = {0, 0};
    unsigned long const count[2] = {classes[0]->GetSize(), classes[1]->GetSize()};
    GkEdgeuse* walkEdgeuse = nullptr;
    GkVertex* walkVertex = nullptr;
    GkTA<GkFilletEdge*> waiting(context);
    GkFilletGeom* current = geom;
    GkFilletEdge* rails[2] = {geom->GetRail(0), geom->GetRail(1)};
    int startsNew[2] = {0, 0};
    int cutAnything = 0;
    // Side offsets put in for a tangent side face go again on every way out.
    GkParkedOffsets parked(*this);

    while (position[0] < count[0] && position[1] < count[1]) {
        int const first = position[0] == 0 && position[1] == 0;
        int last = position[0] + 1 == count[0] && position[1] + 1 == count[1];
        GkFilletSolverOffsetsData saved;
        GetOffsetsData(saved);
        int kind = 0;
        GkFace* sideFace[2] = {nullptr, nullptr};
        GkEdge* sideEdge[2] = {nullptr, nullptr};
        int tangent[2] = {0, 0}, skipped[2] = {0, 0};
        int opposite = 0;
        for (unsigned long i = 0; i < 2; ++i) {
            if (count[i] < 2)
                continue;
            MY_CHECK(my_find_rollover_side_edge(classes[i], position[i], rails[i], railCopies[i], uvCopies[i],
                                                surfaceCopy, convexity, sideEdge[i], tangent[i], skipped[i], opposite,
                                                walkEdgeuse, walkVertex));
            if (!sideEdge[i] && position[i] + 1 >= count[i]) {
                last = position[1 - i] + 1 >= count[1 - i];
            } else if (sideEdge[i] && position[i] < count[i] &&
                       (long)(*classes[i])[position[i]].m_sInteriorClass.GetPointClass() == kPointOffFace) {
                GkFace* const face = rails[i]->GetOriginalFace();
                if (!face)
                    MY_FAIL(1006);
                GkTA<GkFace*> faces(context);
                sideEdge[i]->GetFaces(faces);
                for (unsigned long k = 0; k < faces.GetSize() && !sideFace[i]; ++k)
                    if (faces[k] != face)
                        sideFace[i] = faces[k];
                if (!sideFace[i] || !sideFace[i]->GetSurface())
                    MY_FAIL(1006);
                kind = !tangent[i] || skipped[i] ? 2 : 3;
                if (kind == 3) {
                    parked.Park();
                    GkOffsetSurface* const was = static_cast<GkOffsetSurface*>(m_pSurfaces[i]);
                    double distance = was && was->IsKindOf(15400) ? was->GetOffsetDistance() : 0.0;
                    if (opposite) {
                        distance = -distance;
                        m_dOrientations[i] = -m_dOrientations[i];
                    }
                    GkOffsetSurface* const moved =
                        new (context) GkOffsetSurface(distance, *sideFace[i]->GetSurface(), 0);
                    moved->SetAllowExtension(1);
                    // The original stays parked until the piece is traced again.
                    if (m_pSurfaces[i] != parked.Data().m_pSurfaces[i])
                        delete m_pSurfaces[i];
                    m_pSurfaces[i] = moved;
                }
                current->SetFilletGeomType((GkFilletGeomType)kind);
            }
        }
        if (position[0] >= count[0] || position[1] >= count[1])
            return 1000;

        double cutT = 0.0;
        if (!walkEdgeuse) {
            double const tA = (*classes[0])[position[0]].m_sExtent.GetMax();
            double const tB = (*classes[1])[position[1]].m_sExtent.GetMax();
            if (gkos_Fabs(tA - tB) < 0.001) {
                ++position[0];
                ++position[1];
                cutT = tA;
            } else if (tA < tB) {
                ++position[0];
                cutT = tA;
            } else {
                ++position[1];
                cutT = tB;
            }
        }

        if (!sideEdge[0] && !sideEdge[1]) {
            if (!last)
                continue;
            if (!cutAnything)
                return 1000;
        }

        GkFilletGeom* split = nullptr;
        GkFilletEdge* pieces[2] = {nullptr, nullptr};
        if (!last && (sideEdge[0] || sideEdge[1])) {
            if (kind == 2 || (kind == 0 && !tangent[0] && !tangent[1])) {
                for (unsigned long i = 0; i < 2; ++i) {
                    if (!sideEdge[i])
                        continue;
                    GkFilletVertex* cut = nullptr;
                    MY_CHECK(my_split_rail(current, rails[i], cut, pieces[i]));
                    current->GetRailPieces(i).Add(pieces[i]);
                }
            } else {
                long const status = current->TopologySplit(split, (GkFilletGeomType)0);
                // The new piece is handed out even when the split fails; it
                // stays with the others.
                if (split)
                    AddFilletGeom(split);
                if (status != 1000)
                    MY_FAIL(status);
                GkFilletVertex* const e0 = my_rail_end(rails[0], 1);
                GkFilletVertex* const e1 = my_rail_end(rails[1], 1);
                if (e0 && e1) {
                    e0->SetMate(0, e1);
                    e1->SetMate(0, e0);
                }
            }
            cutAnything = 1;
        }

        for (unsigned long i = 0; i < 2; ++i) {
            if (m_pSurfaces[i] != saved.m_pSurfaces[i] && sideFace[i])
                rails[i]->SetOriginalFace(sideFace[i]);
            if (last || !sideEdge[i])
                continue;
            GkFilletVertex* const end = my_rail_end(rails[i], 1);
            if (!end)
                MY_FAIL(1006);
            if (!tangent[i] && walkEdgeuse) {
                end->SetFilletVertexType(GK_FV_RAIL_X_CLIFF_EDGE);
                end->SetPointClass((GkPointClassType)kPointOnLoopEdgeuse, walkEdgeuse);
            } else {
                end->SetFilletVertexType(GK_FV_RAIL_X_EDGEUSE);
                if (GkFilletVertex* const other = my_rail_end(rails[1 - i], 1))
                    if (other != end)
                        other->SetFilletVertexType(GK_FV_MATE);
                end->SetPointClass((GkPointClassType)kPointOnEdge, sideEdge[i]);
                GkVector3d near;
                GkVector3d* from = nullptr;
                if (!walkEdgeuse) {
                    MY_CHECK(railCopies[i]->EvaluatePoint(cutT, near));
                    from = &near;
                }
                MY_CHECK(my_calc_rail_x_edge(end, current, i, rails[i], sideEdge[i], from));
            }
        }

        if (!first)
            for (unsigned long i = 0; i < 2; ++i) {
                GkFilletVertex* const start = startsNew[i] ? my_rail_end(rails[i], 0) : nullptr;
                if (!start || start->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE)
                    continue;
                GkEdge* const edge = static_cast<GkEdge*>(start->GetPointClassObject());
                if (!edge)
                    MY_FAIL(1006);
                int opp = 0;
                if (my_test_manifold_tangent_edge(edge, opp, 1e-6)) {
                    GkVector3d at = start->GetPoint();
                    MY_CHECK(my_calc_rail_x_edge(start, current, i, rails[i], edge, &at));
                }
            }

        if (kind == 2) {
            for (unsigned long i = 0; i < 2; ++i) {
                if (!sideEdge[i])
                    continue;
                if (walkEdgeuse && !skipped[i] && walkVertex) {
                    GkFilletBrep* const brep = GetFilletExecutive() ? GetFilletExecutive()->GetPseudoBrep() : nullptr;
                    GkFilletVertex* const end = my_rail_end(rails[i], 1);
                    if (!brep || !end)
                        MY_FAIL(1006);
                    GkFilletVertex* const at = new (brep) GkFilletVertex(brep, nullptr);
                    if (!at)
                        MY_FAIL(1006);
                    at->SetPoint(walkVertex->GetPoint());
                    at->SetFilletVertexType(GK_FV_ON_VERTEX);
                    at->SetStatus(GK_FS_PROCESSED);
                    GkFilletEdge* support = nullptr;
                    MY_CHECK(GkFilletEdge::MakeFilletEdge(brep, at, end, support, nullptr));
                    support->SetFilletEdgeType(GK_FE_ON_EXTEND_EDGE);
                    waiting.Add(support);
                }
                rails[i]->SetFilletEdgeType(GK_FE_CLIFF_RAIL);
                GkOffsetSurface* const was = static_cast<GkOffsetSurface*>(saved.m_pSurfaces[i]);
                double const distance = was && was->IsKindOf(15400) ? gkos_Fabs(was->GetOffsetDistance()) : 0.0;
                GkFilletGeom* sideGeom = nullptr;
                MY_CHECK(CreateCliffRollOverSideFG(rails[i], sideEdge[i], sideFace[i], skipped[i], distance, sideGeom));
                break;
            }
        } else if (first || last) {
            for (unsigned long i = 0; i < 2; ++i) {
                GkFilletVertex* const v = my_rail_end(rails[i], last ? 1 : 0);
                if (!v || v->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE || !v->GetFilletCorner())
                    continue;
                corners.AddUnique(v->GetFilletCorner());
                if (kind == 3) {
                    v->SetStatus(GK_FS_UNPROCESSED);
                    if (GkFilletVertex* const mate = v->GetMate(0)) {
                        mate->SetStatus(GK_FS_UNPROCESSED);
                        mate->SetPointClass((GkPointClassType)kPointOnFace, sideFace[1 - i]);
                    }
                    MY_CHECK(v->CalcRailIntEdgeuse(current));
                    if (v->GetStatus() == GK_FS_NO_MEETING)
                        MY_FAIL(1001);
                }
                break;
            }
        }

        if (last || tangent[0] || tangent[1]) {
            current->SetFilletSurface(nullptr);
            GkFilletVertex* const start = my_rail_end(current->GetRail(0), 0);
            if (!start)
                MY_FAIL(1006);
            int found = 0;
            double t = 0.0;
            MY_CHECK(my_nearest_on_curve(*railCopies[0], railCopies[0]->GetNaturalInterval(), start->GetPoint(), found,
                                         t));
            if (!found)
                MY_FAIL(1001);
            GkVector3d values[2];
            MY_CHECK(railCopies[0]->Evaluate(t, 1, 0, values));
            MY_CHECK(current->ReCalcFilletGeom(revolution, &values[1], nullptr));
            for (unsigned long k = 0; k < waiting.GetSize(); ++k)
                MY_CHECK(my_compute_support_edge(context, waiting[k], current->GetFilletSurface(),
                                                 GetApproximationTol(), GetAngleTolerance()));
            waiting.RemoveAll();
            MY_CHECK(current->TrimRailCurves());
            if (kind == 3)
                parked.Restore();
        }
        if (last)
            return 1000;
        startsNew[0] = startsNew[1] = 0;
        if (split) {
            current = split;
            rails[0] = split->GetRail(0);
            rails[1] = split->GetRail(1);
            startsNew[0] = startsNew[1] = 1;
        } else {
            for (unsigned long i = 0; i < 2; ++i)
                if (pieces[i]) {
                    rails[i] = pieces[i];
                    startsNew[i] = 1;
                }
        }
    }
    return 1000;
}

long GkFilletSolver::CreateCliffRollOverSideFG(GkFilletEdge* rail, GkEdge* sideEdge, GkFace* sideFace, int onSideFace,
                                               double distance, GkFilletGeom*& sideGeom)
{
    sideGeom = nullptr;
    if (!rail || !sideEdge || !sideFace)
        MY_FAIL(1006);
    const GkContext& context = GetCreationContext();
    GkSurface* const faceSurface = sideFace->GetSurface();
    GkBSplineSurface* const sideSurface = faceSurface && faceSurface->IsKindOf(kBSplineSurfaceType)
                                              ? static_cast<GkBSplineSurface*>(faceSurface)
                                              : nullptr;
    GkBSplineSurface* support = nullptr;
    // The extended copy belongs to the side piece once it is made.
    GkObjDelete supportGuard(nullptr);
    if (onSideFace) {
        support = sideSurface;
        rail->SetOriginalFace(sideFace);
    } else {
        if (!sideSurface)
            MY_FAIL(1006);
        GkBSplineSurface* extended = nullptr;
        MY_CHECK(sideSurface->CreateExtendedSurface(context, distance, (GkContinuityType)3, extended));
        GkSurface* copy = nullptr;
        long const status = extended->CopyAndAddAnalytics(context, copy);
        delete extended;
        if (status != 1000)
            MY_FAIL(status);
        if (copy && copy->IsKindOf(kBSplineSurfaceType)) {
            support = static_cast<GkBSplineSurface*>(copy);
            supportGuard.SetObj(copy);
        } else {
            delete copy;
        }
        rail->SetOriginalFace(nullptr);
    }

    GkEdgeuse* const primary = rail->GetPrimaryEdgeuse();
    GkFilletVertex* const v0 =
        primary && primary->GetVertexuse() ? static_cast<GkFilletVertex*>(primary->GetVertexuse()->GetVertex()) : nullptr;
    GkFilletVertex* const v1 = v0 ? static_cast<GkFilletVertex*>(rail->GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v1)
        MY_FAIL(1006);
    GkFilletVertex* const cornerVertex = v0->GetFilletCorner() ? v0 : (v1->GetFilletCorner() ? v1 : nullptr);
    GkFilletEdge* planeCut = nullptr;
    if (cornerVertex) {
        if (!support)
            MY_FAIL(1006);
        GkFilletEdge* const section = my_vertex_edge(cornerVertex, GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION);
        planeCut = my_vertex_edge(cornerVertex, GK_FE_CLIFF_SIDE, GK_FE_CLIFF_SIDE);
        GkCurve* const sectionCurve = section ? section->GetCurve() : nullptr;
        if (!sectionCurve)
            MY_FAIL(1006);
        GkSolution buffer[8];
        GkSolutionArray solutions(8, buffer);
        MY_CHECK(support->GlobalCurveIntersect(support->GetNaturalUVDomain(), *sectionCurve,
                                               sectionCurve->GetNaturalInterval(), GetApproximationTol(), solutions));
        if (!solutions.GetSize())
            MY_FAIL(1001);
        double const tc = solutions[0].m_sStart[0];
        GkVector3d meet;
        MY_CHECK(sectionCurve->EvaluatePoint(tc, meet));
        cornerVertex->SetPoint(meet);
        GkVertex* const far = section->GetOtherVertex(cornerVertex);
        int found = 0;
        double tf = 0.0, d = 0.0;
        if (far)
            MY_CHECK(sectionCurve->DropPoint(sectionCurve->GetNaturalInterval(), far->GetPoint(), nullptr,
                                             GetApproximationTol(), nullptr, found, tf, d));
        if (found) {
            GkExtent1d const between(tc < tf ? tc : tf, tc < tf ? tf : tc);
            GkExtent1d cut = between;
            MY_CHECK(sectionCurve->Trim(cut));
            section->SetInterval(sectionCurve->GetNaturalInterval());
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            section->GetEdgeuses(uses);
            for (unsigned long i = 0; i < uses.GetSize(); ++i)
                if (GkBSplineCurve* const uv = uses[i]->GetUVTrimCurvePointer()) {
                    cut = between;
                    MY_CHECK(uv->Trim(cut));
                }
        }
    }

    if (cornerVertex && !onSideFace && !planeCut) {
        GkFilletBrep* const brep = GetFilletExecutive() ? GetFilletExecutive()->GetPseudoBrep() : nullptr;
        GkCurve* const edgeCurve = sideEdge->GetCurve();
        if (!brep || !edgeCurve)
            MY_FAIL(1006);
        GkFilletVertex* const foot = new (brep) GkFilletVertex(brep, nullptr);
        if (!foot)
            MY_FAIL(1006);
        MY_CHECK(GkFilletEdge::MakeFilletEdge(brep, foot, cornerVertex, planeCut, nullptr));
        planeCut->SetFilletEdgeType(GK_FE_CLIFF_SIDE);
        GkVector3d const pm = cornerVertex->GetPoint();
        int found = 0;
        double t = 0.0;
        MY_CHECK(my_nearest_on_curve(*edgeCurve, sideEdge->GetInterval(), pm, found, t));
        if (!found)
            MY_FAIL(1001);
        GkVector3d values[2];
        MY_CHECK(edgeCurve->Evaluate(t, 1, 0, values));
        foot->SetPoint(values[0]);
        foot->SetStatus(GK_FS_PROCESSED);
        GkVector3d d = pm - values[0];
        GkVector3d normal = (values[1] * d) * d;
        if (normal.Length() < 1e-12)
            MY_FAIL(1001);
        normal = (1.0 / normal.Length()) * normal;
        GkPlane plane(values[0], normal);
        plane.OnStack(&context);
        GkBSplineCurve *curve = nullptr, *uv0 = nullptr, *uv1 = nullptr;
        long const status = my_srf_srf_intersection(context, foot, cornerVertex, &d, support, &plane,
                                                    GetApproximationTol(), kThirtyDegrees, curve, uv0, uv1, 0);
        delete uv0;
        delete uv1;
        if (status != 1000 || !curve) {
            delete curve;
            MY_FAIL(status != 1000 ? status : 1001);
        }
        planeCut->SetCurve(curve);
        curve->SetOwner(planeCut);
        planeCut->SetInterval(curve->GetNaturalInterval());
    }
    if (onSideFace)
        return 1000;

    GkFilletBrep* const brep = GetFilletExecutive() ? GetFilletExecutive()->GetPseudoBrep() : nullptr;
    if (!brep || !support)
        MY_FAIL(1006);
    GkFilletGeom* const geom = new GkFilletGeom(this, (GkFilletGeomType)4);
    AddFilletGeom(geom);
    static_cast<GkFilletEdgeuse*>(primary)->SetFilletGeom(geom);
    supportGuard.Clear();
    geom->SetFilletSurface(support);
    geom->SetRail(0, rail);
    GkFilletEdge* const e0 = my_vertex_edge(v0, GK_FE_ON_EXTEND_EDGE, GK_FE_CLIFF_SIDE);
    GkFilletEdge* const e1 = my_vertex_edge(v1, GK_FE_ON_EXTEND_EDGE, GK_FE_CLIFF_SIDE);
    GkFilletVertex* const a = e0 ? static_cast<GkFilletVertex*>(e0->GetOtherVertex(v0)) : v0;
    GkFilletVertex* const b = e1 ? static_cast<GkFilletVertex*>(e1->GetOtherVertex(v1)) : v1;
    GkFilletEdge* other = nullptr;
    MY_CHECK(GkFilletEdge::MakeFilletEdge(brep, a, b, other, nullptr));
    other->SetFilletEdgeType(GK_FE_RAIL);
    geom->SetRail(1, other);
    GkFilletEdge* const supports[2] = {e0, e1};
    for (unsigned long k = 0; k < 2; ++k) {
        if (!supports[k])
            continue;
        GkFilletEdgeuse* use = static_cast<GkFilletEdgeuse*>(supports[k]->GetPrimaryEdgeuse());
        if (use && use->GetFilletGeom())
            use = static_cast<GkFilletEdgeuse*>(use->GetMate());
        if (use && !use->GetFilletGeom()) {
            geom->AddSideFilletEdgeuse(use);
            use->SetFilletGeom(geom);
        }
    }
    other->SetOriginalEdge(sideEdge);
    other->SetOriginalFace(sideFace);
    MY_CHECK(other->CalcEdgeOnEdge(context, nullptr));
    sideGeom = geom;
    return 1000;
}

long GkFilletSolver::ProcessFullRollOver(GkFilletGeom* geom, unsigned long side)
{
    if (!geom)
        MY_FAIL(1006);
    geom->SetFilletGeomType((GkFilletGeomType)2);
    GkBSplineSurface* const fillet = geom->GetFilletSurface();
    GkFilletEdge* rail = geom->GetRail(side);
    GkCurve* const railCurve = rail ? rail->GetCurve() : nullptr;
    GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
    if (!fillet || !railCurve || !face)
        MY_FAIL(1006);
    GkFaceuse* const up = face->GetUpwardFaceuse();
    GkTA<GkLoopuse*> loops(GetCreationContext());
    if (up)
        up->GetLoopuses(loops);
    if (!loops.GetSize())
        MY_FAIL(1006);
    GkTA<GkEdgeuse*> ring(GetCreationContext());
    loops[0]->GetEdgeuses(ring);
    unsigned long const m = ring.GetSize();
    GkExtent1d const railInterval = rail->GetInterval();
    GkVector3d start[2];
    MY_CHECK(railCurve->Evaluate(railInterval.GetMin(), 1, 0, start));

    GkEdgeuse* nearest = nullptr;
    GkVector3d tangent;
    double best = 1e20;
    for (unsigned long i = 0; i < m; ++i) {
        GkEdge* const e = ring[i]->GetEdge();
        int opposite = 0;
        if (my_test_manifold_tangent_edge(e, opposite, 1e-6)) {
            gkos_ErrorMessage(1024, GK_FILLET_SOURCE, (unsigned long)__LINE__, "Unimplemneted Tangent Rollover Case");
            MY_FAIL(1001);
        }
        GkCurve* const c = e ? e->GetCurve() : nullptr;
        if (!c)
            continue;
        int found = 0;
        double t = 0.0;
        MY_CHECK(my_nearest_on_curve(*c, e->GetInterval(), start[0], found, t));
        if (!found)
            continue;
        GkVector3d values[2];
        MY_CHECK(c->Evaluate(t, 1, 0, values));
        double const d = (values[0] - start[0]).Length();
        if (d < best) {
            best = d;
            nearest = ring[i];
            tangent = values[1];
        }
    }
    if (!nearest)
        MY_FAIL(1001);
    long const direction = start[1].Dot(tangent) > 0.0 ? 1 : 2;
    GkEdgeuse* u = nearest;
    if ((long)u->GetOrientation() != direction) {
        u = u->GetMate();
        if (!u)
            MY_FAIL(1006);
    }
    rail->SetFilletEdgeType(GK_FE_CLIFF_RAIL);

    GkEdgeuse* const own = GetEdgeuse(0);
    int const convex = own ? own->IsConvexRadialSector(10, 0) : 0;
    GkOffsetSurface* const offset0 = static_cast<GkOffsetSurface*>(GetSurface(0));
    double const distance = offset0 && offset0->IsKindOf(15400) ? gkos_Fabs(offset0->GetOffsetDistance()) : 0.0;
    GkFilletBrep* const brep = GetFilletExecutive() ? GetFilletExecutive()->GetPseudoBrep() : nullptr;
    if (!brep)
        MY_FAIL(1006);
    GkTA<GkFilletVertex*> cuts(GetCreationContext());
    for (unsigned long step = 0; step <= m; ++step) {
        GkEdgeuse* const radial = u->GetRadial();
        GkFace* const sideFace = radial ? radial->GetFace() : nullptr;
        GkEdgeuse* const next = u->GetCCWEdgeuse();
        if (!sideFace || !next || !next->GetVertexuse())
            MY_FAIL(1006);
        GkVertex* const ahead = next->GetVertexuse()->GetVertex();
        GkFilletEdge* piece = nullptr;
        if (step < m) {
            GkFilletVertex* cut = nullptr;
            MY_CHECK(my_split_rail(geom, rail, cut, piece));
            cut->SetFilletVertexType(GK_FV_RAIL_X_CLIFF_EDGE);
            cut->SetPointClass((GkPointClassType)kPointOnLoopEdgeuse, radial->GetCWEdgeuse());
            geom->GetRailPieces(side).Add(piece);
            piece->SetFilletEdgeType(GK_FE_CLIFF_RAIL);
            cuts.Add(cut);
            if (convex) {
                GkFilletVertex* const at = new (brep) GkFilletVertex(brep, nullptr);
                if (!at || !ahead)
                    MY_FAIL(1006);
                at->SetPoint(ahead->GetPoint());
                at->SetStatus(GK_FS_PROCESSED);
                GkFilletEdge* support = nullptr;
                MY_CHECK(GkFilletEdge::MakeFilletEdge(brep, at, cut, support, nullptr));
                support->SetFilletEdgeType(GK_FE_ON_EXTEND_EDGE);
            }
        }
        rail->SetFilletEdgeType(GK_FE_CLIFF_RAIL);
        GkFilletGeom* sideGeom = nullptr;
        MY_CHECK(CreateCliffRollOverSideFG(rail, u->GetEdge(), sideFace, convex ? 0 : 1, distance, sideGeom));
        if (piece)
            rail = piece;
        u = next;
    }

    for (unsigned long i = 0; i < cuts.GetSize(); ++i) {
        if (!convex) {
            MY_CHECK(cuts[i]->CalcCliffRailIntEdge(fillet, GetApproximationTol()));
            continue;
        }
        GkTA<GkEdge*> edges(0, nullptr, 0);
        cuts[i]->GetEdges(edges);
        GK_ASSERT(edges.GetSize() == 3);
        GkFilletEdge* const support = my_vertex_edge(cuts[i], GK_FE_ON_EXTEND_EDGE, GK_FE_ON_EXTEND_EDGE);
        if (!support)
            MY_FAIL(1006);
        MY_CHECK(my_compute_support_edge(GetCreationContext(), support, fillet, GetApproximationTol(),
                                         GetAngleTolerance()));
    }
    MY_CHECK(geom->TrimCliffRails());
    return 1000;
}
