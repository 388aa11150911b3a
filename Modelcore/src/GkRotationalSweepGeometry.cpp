// Rotational sweep geometry: arcs, surfaces of revolution, planar discs and
// turned copies, with the elements that touch the axis.

#include "GkRotationalSweepGeometry.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepCloseInternal.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <exception>
#include <optional>

#define GKROT_FAIL(status)                                                                                         \
    do {                                                                                                           \
        long const gkrot_code = (status);                                                                          \
        GK_REPORT(gkrot_code);                                                                                     \
        return gkrot_code;                                                                                         \
    } while (0)

namespace {

double const my_pi = 3.141592653589793;
double const my_radians = my_pi / 180.0;

struct my_axis {
    GkVector3d point;
    GkVector3d direction;
    double Parameter(GkVector3d const& p) const { return (p - point).Dot(direction); }
    GkVector3d Foot(GkVector3d const& p) const { return point + Parameter(p) * direction; }
    double Distance(GkVector3d const& p) const { return (p - Foot(p)).Length(); }
};

long my_check_edge_curve_line(GkCurve const* curve, GkExtent1d const& interval, double tolerance, int& straight)
{
    straight = 0;
    if (!curve || !curve->IsKindOf(14033))
        GKROT_FAIL(1001);
    GkVector3d start, vector;
    straight = static_cast<GkBSplineCurve const*>(curve)->IsSegmentLine(interval, 5, tolerance, start, vector) ? 1 : 0;
    return 1000;
}

struct my_vertex_flags {
    int startOnAxis = 0;
    int otherOnAxis = 0;
    int sameAxial = 0;
};

my_vertex_flags my_check_edge_vertices_on_axis(my_axis const& axis, GkEdge const* edge, double tolerance,
                                               int straight)
{
    my_vertex_flags flags;
    GkVertex const* start = edge->GetStartVertex();
    GkVertex const* other = edge->IsClosed() ? start : edge->GetOtherVertex(start);
    if (!start || !other)
        return flags;
    flags.startOnAxis = axis.Distance(start->GetPoint()) < tolerance;
    flags.otherOnAxis = axis.Distance(other->GetPoint()) < tolerance;
    if (straight)
        flags.sameAxial =
            std::fabs(axis.Parameter(start->GetPoint()) - axis.Parameter(other->GetPoint())) < tolerance;
    return flags;
}

// The vertices' flags come out too: the caller asks them again otherwise.
long my_check_edge_on_axis(GkContext const& context, my_axis const& axis, GkEdge const* edge, double tolerance,
                           int straight, int& onAxis, my_vertex_flags& flags)
{
    onAxis = 0;
    flags = my_check_edge_vertices_on_axis(axis, edge, tolerance, straight);
    if (!flags.startOnAxis || !flags.otherOnAxis)
        return 1000;
    if (straight) {
        onAxis = 1;
        return 1000;
    }
    GkVertex const* start = edge->GetStartVertex();
    GkVertex const* other = edge->IsClosed() ? start : edge->GetOtherVertex(start);
    double tA = axis.Parameter(start->GetPoint());
    double tB = axis.Parameter(other->GetPoint());
    if (tA > tB)
        std::swap(tA, tB);
    // A curve from the axis back to it meets the axis line along it only as one
    // range over the whole curve, its ends being solutions: the curve then lies
    // within the tolerance of the axis throughout. The middle of a curve that
    // turns away from the axis (a sphere's half circle) lies far off it, and no
    // such range can be found; only the intersection of one range asks more.
    {
        GkVector3d middle;
        if (edge->GetCurve()->EvaluatePoint(edge->GetInterval().Evaluate(0.5), middle) == 1000) {
            double const away = axis.Distance(middle);
            if (away > 1e3 * tolerance && away > 1e-9 * (1.0 + middle.GetMaxDimension()) && away < 1e300) {
                return 1000;
            }
        }
    }
    GkLine* line = nullptr;
    long status = GkLine::CreateLineSegment(context, 3, axis.point + (tA - tolerance) * axis.direction,
                                            axis.point + (tB + tolerance) * axis.direction, line);
    if (status == 1000 && !line)
        status = 1006;
    if (status != 1000) {
        delete line;
        GKROT_FAIL(status);
    }
    GkSolutionArray solutions;
    status = edge->GetCurve()->GlobalCurveIntersect(edge->GetInterval(), *line, line->GetNaturalInterval(),
                                                   tolerance, solutions);
    delete line;
    if (status != 1000)
        GKROT_FAIL(status);
    if (solutions.GetSize() != 1 || solutions[0].m_lType == GK_ST_SINGLE_VALUE)
        return 1000;
    GK_ASSERT(solutions[0].m_lType == GK_ST_RANGE_OF_VALUES);
    GkVector3d p0, p1;
    status = edge->GetCurve()->EvaluatePoint(solutions[0].m_sStart[0], p0);
    if (status == 1000)
        status = edge->GetCurve()->EvaluatePoint(solutions[0].m_sEnd[0], p1);
    if (status != 1000)
        GKROT_FAIL(status);
    double s0 = axis.Parameter(p0), s1 = axis.Parameter(p1);
    if (s0 > s1)
        std::swap(s0, s1);
    if (s0 <= tA + tolerance && s1 >= tB - tolerance) {
        onAxis = 1;
        return 1000;
    }
    // The curve leaves the axis between two points on it.
    GKROT_FAIL(1001);
}

long my_create_rot_surf(GkContext const& context, GkCurve const* curve, my_axis const& axis, double angle,
                        GkBSplineSurface*& surface)
{
    surface = nullptr;
    if (!curve || !curve->IsKindOf(14033))
        GKROT_FAIL(1006);
    long const status = GkBSplineSurface::CreateSurfOfRevolution(
        context, static_cast<GkBSplineCurve const*>(curve), axis.point, axis.direction, angle, surface, 0);
    if (status != 1000) {
        delete surface;
        surface = nullptr;
        GKROT_FAIL(status);
    }
    if (!surface)
        GKROT_FAIL(1006);
    return 1000;
}

long my_trimmed_copy(GkContext const& context, GkEdge const* edge, GkCurve*& copy)
{
    copy = nullptr;
    long status = edge->GetCurve()->Copy(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000) {
        GkExtent1d interval = edge->GetInterval();
        status = copy->Trim(interval);
    }
    if (status != 1000) {
        delete copy;
        copy = nullptr;
    }
    return status;
}

double my_brep_tolerance(GkEdge const* edge)
{
    GkBrep const* brep = edge->GetBrep();
    return brep ? brep->GetTolerance() : 0.0;
}

// The side of the axis to which the evaluator's normal at the first corner
// of the revolution of a straight profile square to the axis points: +1 along
// the axis direction, -1 against it, 0 when that is not plainly settled.
//
// Such a revolution is flat. Its net has the turn in u and the profile in v,
// and the normal is the turn's partial, A x R (the turn runs positively
// about the axis A), crossed with the profile's direction d: that is
// -(d . R) A, as d is square to A. Off the axis R is the corner's own radial
// vector; at a profile that starts on the axis the surface's row there is
// one point repeated, the partials' cross product vanishes, and the normal
// comes from the nearest sample stepped into the domain, where R is d itself
// scaled down. The corner is settled only where d . R is a fair share of
// |d| |R| and the profile is long against its coordinates and its
// parameter, so that rounding cannot turn the sign.
int my_flat_revolution_side(GkCurve const* curve, my_axis const& axis, double angle)
{
    if (!(angle >= 1.0 && angle <= 360.0) || !curve || !curve->IsKindOf(14033))
        return 0;
    // A segment from its first control point to its second, whatever its
    // knots and weights: no part of it runs back.
    GkBSplineCurve const* profile = static_cast<GkBSplineCurve const*>(curve);
    if (profile->GetDegree() != 1 || profile->GetNumberControlPoints() != 2)
        return 0;
    GkVector3d P0, P1;
    double w0 = 0.0, w1 = 0.0;
    if (profile->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, P0, w0) != 1000 ||
        profile->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, P1, w1) != 1000)
        return 0;
    GkExtent1d const interval = profile->GetNaturalInterval();
    double const size = 1.0 + std::fmax(P0.GetMaxDimension(), P1.GetMaxDimension());
    GkVector3d const d = P1 - P0;
    double const length = d.Length();
    double const span = interval.GetLength();
    if (!(length >= 1e-4 * size) || !(length < 1e100) || !(span > 0.0) || !(length >= 1e-3 * span) ||
        !(length <= 1e3 * span))
        return 0;
    // The partials' cross product where the normal is taken must stand well
    // clear of the evaluator's floor, 1e-12 (1 + |P|): the turn's partial
    // runs at no less than a quarter of the turn's angle per unit of its
    // parameter, the profile's at length / span.
    double const speed = length / span;
    double const turn = 0.25 * angle * my_radians;
    double const floor = 1e-10 * (1.0 + P0.GetMaxDimension());
    GkVector3d const R = P0 - axis.Foot(P0);
    double const radius = R.Length();
    // Well inside the test that makes the surface's row there one point
    // repeated; the first sample, 1e-8 into the domain, is then decisive.
    if (radius < 1e-14 * (1.0 + P0.GetMaxDimension()))
        return 1e-8 * speed * speed * turn >= floor ? -1 : 0;
    if (!(radius >= 1e-6 * size))
        return 0;
    double const along = d.Dot(R);
    if (!(std::fabs(along) >= 0.5 * length * radius) || !(0.5 * radius * speed * turn >= floor))
        return 0;
    return along > 0.0 ? -1 : 1;
}

} // namespace

GkRotationalSweepGeometry::GkRotationalSweepGeometry(GkVector3d const& axisPoint, GkVector3d const& axisDirection,
                                                     double angle, double tolerance)
    : m_sAxisPoint(axisPoint), m_sAxisDirection(axisDirection), m_dAngle(angle), m_dTolerance(tolerance)
{
    if (m_sAxisDirection.Unitize() != 1000)
        GK_ASSERT(0);
    GK_ASSERT(angle >= 0.0 && angle <= 360.0);
    GK_ASSERT(angle == 0.0 || angle > 1e-4);
    GK_ASSERT(angle == 360.0 || std::fabs(angle - 360.0) >= 1e-4);
}

GkRotationalSweepGeometry::~GkRotationalSweepGeometry() {}

long GkRotationalSweepGeometry::IsSweepClosed(unsigned long steps, int& closed) const
{
    double const total = (double)steps * m_dAngle;
    closed = total > 359.999999999999 && total < 360.000000000001;
    // Past a full turn; the driver reports it.
    return total > 360.000000000001 ? 1001 : 1000;
}

long GkRotationalSweepGeometry::VertexSweepHigher(GkContext const& context, GkVertex const* vertex,
                                                  GkCurve*& curve, double& tolerance) const
{
    curve = nullptr;
    if (!vertex)
        GKROT_FAIL(1006);
    tolerance = vertex->GetTolerance();
    my_axis const axis{m_sAxisPoint, m_sAxisDirection};
    GkVector3d const P = vertex->GetPoint();
    GkVector3d const F = axis.Foot(P);
    GkVector3d R = P - F;
    double const radius = R.Length();
    if (radius < m_dTolerance)
        return 1000;
    if (R.Unitize() != 1000)
        return 1000;
    GkVector3d D = R * m_sAxisDirection;
    if (D.Length() < m_dTolerance)
        return 1000;
    D.Unitize();
    if ((R * D).Dot(m_sAxisDirection) < 0.0)
        D = -D;
    GkAxis2Placement frame;
    long status = frame.SetCanonical(F, R, D);
    GkBSplineCurve* arc = nullptr;
    if (status == 1000)
        status = GkBSplineCurve::CreateCircleSegment(context, 3, frame, radius, 0.0, m_dAngle,
                                                     GK_NURB_CIRCLE_QUADRATIC, arc);
    if (status == 1000 && !arc)
        status = 1006;
    if (status != 1000) {
        delete arc;
        GKROT_FAIL(status);
    }
    curve = arc;
    return 1000;
}

long GkRotationalSweepGeometry::VertexSweepSame(GkVertex const* vertex, GkVector3d& point, double& tolerance) const
{
    if (!vertex)
        GKROT_FAIL(1006);
    int full = 0;
    IsSweepClosed(1, full);
    tolerance = vertex->GetTolerance();
    GkVector3d const P = vertex->GetPoint();
    if (full) {
        point = P;
        return 1000;
    }
    // A vertex on the axis stays where it is: it has no distinct image, and
    // a turn of it would land on itself.
    my_axis const axis{m_sAxisPoint, m_sAxisDirection};
    if (axis.Distance(P) < m_dTolerance) {
        point = P;
        return 1000;
    }
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(m_dAngle * my_radians, m_sAxisPoint, m_sAxisDirection);
    turn.TransformPoint(P, point);
    if (point.DistanceBetween(P) < tolerance)
        GKROT_FAIL(1001);
    return 1000;
}

long GkRotationalSweepGeometry::EdgeSweepSame(GkContext const& context, GkEdge const* edge, GkCurve*& curve,
                                              double& tolerance) const
{
    curve = nullptr;
    if (!edge || !edge->GetCurve())
        GKROT_FAIL(1006);
    my_axis const axis{m_sAxisPoint, m_sAxisDirection};
    double const tolB = std::fmax(m_dTolerance, my_brep_tolerance(edge));
    int straight = 0;
    long status = my_check_edge_curve_line(edge->GetCurve(), edge->GetInterval(), tolB, straight);
    if (status != 1000)
        return status;
    double const tolE = std::fmax(m_dTolerance, edge->GetTolerance());
    int onAxis = 0;
    my_vertex_flags flags;
    status = my_check_edge_on_axis(context, axis, edge, tolE, straight, onAxis, flags);
    if (status != 1000)
        return status;
    GkCurve* copy = nullptr;
    status = my_trimmed_copy(context, edge, copy);
    if (status != 1000)
        GKROT_FAIL(status);
    if (onAxis || m_dAngle == 360.0) {
        curve = copy;
        tolerance = tolE;
        return 1000;
    }
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(m_dAngle * my_radians, m_sAxisPoint, m_sAxisDirection);
    status = copy->Transform(turn, nullptr);
    if (status != 1000) {
        delete copy;
        GKROT_FAIL(status);
    }
    curve = copy;
    tolerance = edge->GetTolerance();
    return 1000;
}

long GkRotationalSweepGeometry::FaceSweepSame(GkContext const& context, GkFace const* face, GkSurface*& surface,
                                              double& tolerance) const
{
    surface = nullptr;
    if (!face || !face->GetSurface())
        GKROT_FAIL(1006);
    tolerance = face->GetTolerance();
    if (std::fabs(m_dAngle - 360.0) < 1e-12)
        return 1000;
    GkSurface* copy = nullptr;
    long status = face->GetSurface()->CopyAndAddAnalytics(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000) {
        GkAxis2Placement turn;
        turn.RotateAboutAxisAtPoint(m_dAngle * my_radians, m_sAxisPoint, m_sAxisDirection);
        status = copy->Transform(turn, nullptr);
    }
    if (status != 1000) {
        delete copy;
        GKROT_FAIL(status);
    }
    surface = copy;
    return 1000;
}

long GkRotationalSweepGeometry::EdgeSweepHigher(
    GkContext const& context, GkEdge const* edge, GkSurface*& surface, double&, GkCurve*& profileCurve,
    double& profileTolerance, GkCurve*& imageCurve, double& imageTolerance, GkCurve*& startSideCurve,
    double& startSideTolerance, GkCurve*& endSideCurve, double& endSideTolerance, GkTA<GkCurve*>& loopCurves,
    GkTA<GkBSplineCurve*>& loopUVCurves, GkTA<GkOrTy>& loopOrientations, GkVector3d& normal) const
{
    surface = nullptr;
    profileCurve = imageCurve = startSideCurve = endSideCurve = nullptr;
    loopCurves.ReSet();
    loopUVCurves.ReSet();
    loopOrientations.ReSet();
    if (!edge || !edge->GetCurve())
        GKROT_FAIL(1006);
    my_axis const axis{m_sAxisPoint, m_sAxisDirection};
    double const tolB = std::fmax(m_dTolerance, my_brep_tolerance(edge));
    int straight = 0;
    long status = my_check_edge_curve_line(edge->GetCurve(), edge->GetInterval(), tolB, straight);
    if (status != 1000)
        return status;
    int onAxis = 0;
    my_vertex_flags flags;
    status = my_check_edge_on_axis(context, axis, edge, tolB, straight, onAxis, flags);
    if (status != 1000)
        return status;
    if (onAxis)
        return 1000;

    GkVertex const* sv = edge->GetStartVertex();
    int const closedEdge = edge->IsClosed();
    GkVertex const* ev = closedEdge ? sv : edge->GetOtherVertex(sv);
    if (!sv || !ev)
        GKROT_FAIL(1006);

    // Everything made here until it is handed out.
    GkCurve* copy = nullptr;
    GkBSplineSurface* revolution = nullptr;
    GkSurface* faceSurface = nullptr;
    // The four sides of the face, on the stack.
    GkCurve* boundaryBuffer[8];
    GkBSplineCurve* uvLineBuffer[8];
    GkOrTy orientationBuffer[8];
    GkTA<GkCurve*> boundary(8, boundaryBuffer, 0);
    GkTA<GkBSplineCurve*> uvLines(8, uvLineBuffer, 0);
    GkTA<GkOrTy> orientations(8, orientationBuffer, 0);
    GkBSplineCurve* rim = nullptr; // a disc's circle, made without its revolution
    auto release = [&]() {
        delete rim;
        for (unsigned long i = 0; i < boundary.GetSize(); ++i)
            if (boundary[i] != copy)
                delete boundary[i];
        for (unsigned long i = 0; i < uvLines.GetSize(); ++i)
            delete uvLines[i];
        delete copy;
        if (faceSurface != revolution)
            delete faceSurface;
        delete revolution;
        loopCurves.ReSet();
        loopUVCurves.ReSet();
        loopOrientations.ReSet();
    };
    auto fail = [&](long code) {
        release();
        GK_REPORT(code);
        return code;
    };
    // An exhausted heap gives back what a refusal would, and the sides
    // already handed to the loop lists (a side is listed there before it
    // leaves its own list, and the rim before it leaves its variable).
    auto held = [](GkCurve const* curve, auto const& list) {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (list[i] == curve)
                return true;
        return false;
    };
    auto unwound = [&]() {
        for (unsigned long i = 0; i < loopCurves.GetSize(); ++i)
            if (!held(loopCurves[i], boundary))
                delete loopCurves[i];
        for (unsigned long i = 0; i < loopUVCurves.GetSize(); ++i)
            if (!held(loopUVCurves[i], uvLines))
                delete loopUVCurves[i];
        if (rim && held(rim, boundary))
            rim = nullptr;
        release();
    };
    struct Unwinding {
        decltype(unwound)& give;
        int const pending = std::uncaught_exceptions();
        ~Unwinding()
        {
            if (std::uncaught_exceptions() > pending)
                give();
        }
    } unwinding{unwound};

    status = my_trimmed_copy(context, edge, copy);
    if (status != 1000)
        return fail(status);
    int const planar = straight && flags.sameAxial;
    // A full flat turn of a line from the axis is a disc, which keeps of its
    // revolution only the side at the end off the axis, a circle: that side
    // is made as the revolution would give it, without the revolution, where
    // the side at the end on the axis (a row of one point) is surely a point,
    // the circle none, and the corners the profile's side would end at pass
    // the end checks below with room to spare beyond their evaluation's
    // rounding. The revolution is made after all if the disc's side needs
    // its normal.
    int const fullFlat = planar && m_dAngle > 359.999999;
    int disc = 0, rimEnd = 0;
    GkVector3d corners[2];
    if (fullFlat && !closedEdge && copy->IsKindOf(14033)) {
        disc = gkbsurf_RevolvedLineCircle(context, *static_cast<GkBSplineCurve const*>(copy), axis.point,
                                          axis.direction, m_dAngle, rim, rimEnd, corners);
        if (disc) {
            GkVector3d const S = sv->GetPoint(), E = ev->GetPoint();
            double const size = 1.0 + std::fmax(std::fmax(S.GetMaxDimension(), E.GetMaxDimension()),
                                                 std::fmax(corners[0].GetMaxDimension(), corners[1].GetMaxDimension()));
            double const slack = 1e-12 * size;
            double const toS = corners[0].DistanceBetween(S), toE = corners[0].DistanceBetween(E);
            int const back = toE < toS;
            double const own0 = back ? toE : toS;
            double const own1 = corners[1].DistanceBetween(back ? S : E);
            disc = std::fabs(toE - toS) > 2.0 * slack && own0 + slack <= tolB && own1 + slack <= tolB &&
                   !rim->IsDegenerate(edge->GetTolerance());
        }
        if (!disc) {
            delete rim;
            rim = nullptr;
        }
    }
    if (!disc) {
        status = my_create_rot_surf(context, copy, axis, m_dAngle, revolution);
        if (status != 1000)
            return fail(status);
    }
    int flip = 0;
    // The flat face's square, its corners Q +- R +- V, is named flat to the
    // plane recogniser where its sides stand at right angles and far above
    // the rounding of its corners.
    int flatSquare = 0;
    if (planar) {
        GkVector3d const Fs = axis.Foot(sv->GetPoint());
        GkVector3d const Fe = axis.Foot(ev->GetPoint());
        if (Fs.DistanceBetween(Fe) > m_dTolerance)
            return fail(1001);
        GkVector3d const Q = 0.5 * (Fs + Fe);
        GkVector3d const Rs = sv->GetPoint() - Fs;
        GkVector3d const Re = ev->GetPoint() - Fe;
        GkVector3d R = Rs.Length() < Re.Length() ? Re : Rs;
        GkVector3d V = m_sAxisDirection * R;
        R = 1.1 * R;
        V = 1.1 * V;
        double const size = 1.0 + Q.GetMaxDimension() + R.GetMaxDimension() + V.GetMaxDimension();
        double const r = R.Length(), v = V.Length();
        flatSquare = r >= 1e-6 * size && v >= 1e-6 * size && r < 1e100 && v < 1e100 &&
                     std::fabs(R.Dot(V)) <= 1e-6 * r * v;
        GkBSplineSurface* square = nullptr;
        status = GkBSplineSurface::CreateBilinearSurface(context, Q - R - V, Q - R + V, Q + R - V, Q + R + V, square);
        if (status == 1000 && !square)
            status = 1006;
        if (status != 1000) {
            delete square;
            return fail(status);
        }
        faceSurface = square;
    } else {
        faceSurface = revolution;
    }
    GkExtent2d const domain = faceSurface->GetNaturalUVDomain();
    // A profile from the axis back to it sweeps to a face closed on itself,
    // with a pole at this corner: within a full turn's scope the normal is
    // kept, as that face's outer side asks again here of the analytic copy
    // sharing this net.
    int const poles = !planar && !closedEdge && flags.startOnAxis && flags.otherOnAxis;
    if ((poles ? GkSurfaceNormalScope::EvaluateNormal(faceSurface, domain.GetMin(), 1, 1, normal, 1)
               : faceSurface->EvaluateNormal(domain.GetMin(), 1, 1, normal)) != 1000)
        return fail(1001);
    if (planar) {
        // Only the side of the revolution's normal counts here, and that is
        // settled by the profile when the disc's own normal runs along the
        // axis.
        int const side = my_flat_revolution_side(copy, axis, m_dAngle);
        double const across = normal.Dot(m_sAxisDirection);
        if (side && std::fabs(across) >= 0.9) {
            flip = side * across < 0.0;
        } else {
            if (disc) {
                disc = 0;
                delete rim;
                rim = nullptr;
                status = my_create_rot_surf(context, copy, axis, m_dAngle, revolution);
                if (status != 1000)
                    return fail(status);
            }
            GkVector3d revolutionNormal;
            if (revolution->EvaluateNormal(revolution->GetNaturalUVDomain().GetMin(), 1, 1, revolutionNormal) != 1000)
                return fail(1001);
            double agreement = normal.Dot(revolutionNormal);
            if (std::fabs(agreement) < 0.8) {
                // The first corner may be where the profile leaves the axis:
                // a small profile far out has its normal there from the
                // rounding alone. The middle of the domain says it.
                GkExtent2d const turned = revolution->GetNaturalUVDomain();
                GkVector2d const middle = 0.5 * (turned.GetMin() + turned.GetMax());
                if (revolution->EvaluateNormal(middle, 1, 1, revolutionNormal) != 1000)
                    return fail(1001);
                agreement = normal.Dot(revolutionNormal);
                if (std::fabs(agreement) < 0.8)
                    return fail(1001);
            }
            flip = agreement < 0.0;
        }
    }
    if (m_bCreateAnalyticSurfaces) {
        GkSurface* analytic = nullptr;
        // A sphere's or a torus's builder has said what its one curved profile
        // is: this net is that arc turned, from pole to pole or off the axis.
        int const known = !planar && faceSurface == revolution &&
                          ((poles && GkRevolvedArcScope::Live(GkRevolvedArcScope::kHalfCircle)) ||
                           (closedEdge && !flags.startOnAxis &&
                            GkRevolvedArcScope::Live(GkRevolvedArcScope::kCircleOffAxis)));
        std::optional<GkRevolvedArcScope::Net> named;
        if (known)
            named.emplace(revolution->GetQdNurbPointer());
        std::optional<GkFlatNetScope> flat;
        if (flatSquare && faceSurface != revolution)
            flat.emplace(static_cast<GkBSplineSurface const*>(faceSurface)->GetQdNurbPointer());
        status = faceSurface->CopyAndAddAnalytics(context, analytic);
        if (status == 1000 && !analytic)
            status = 1006;
        if (status != 1000) {
            delete analytic;
            return fail(status);
        }
        if (faceSurface != revolution)
            delete faceSurface;
        faceSurface = analytic;
    }
    double const tE = edge->GetTolerance();
    // Whether each end side (the second and the fourth) is a point.
    int point[4] = {0, 0, 0, 0};
    if (disc) {
        // The sides the revolution would give, but its first (the profile,
        // which the disc drops unread) and its image: the circle, and a
        // point at the axis.
        GkOrTy const sideOrientations[4] = {2, 1, 1, 2};
        for (unsigned long i = 0; i < 4; ++i) {
            boundary.Add((i == 1 && rimEnd == 0) || (i == 3 && rimEnd == 1) ? rim : nullptr);
            uvLines.Add(nullptr);
            orientations.Add(sideOrientations[i]);
        }
        rim = nullptr;
        point[1] = rimEnd != 0;
        point[3] = rimEnd != 1;
    } else {
        GkSurface const* trimmed = planar ? (GkSurface const*)revolution : faceSurface;
        GkExtent2d const sides = trimmed->GetNaturalUVDomain();
        // A flat face takes no UV lines of the revolution: its trims are made on
        // the plane. A full flat turn keeps its image side (the third) only when
        // neither end side is a point: a disc drops it below, so it is made only
        // once the end sides are known.
        status = gksurfgeom_NaturalSides(*trimmed, context, sides, 0, 0, planar ? 0 : 1, fullFlat ? 0xBu : 0xFu,
                                         boundary, uvLines, orientations);
        if (status != 1000)
            GK_REPORT(status);
        if (status == 1000 && boundary.GetSize() != 4)
            status = 1001;
        if (status == 1000) {
            point[1] = boundary[1]->IsDegenerate(tE);
            point[3] = boundary[3]->IsDegenerate(tE);
        }
        if (status == 1000 && fullFlat && !point[1] && !point[3]) {
            GkBSplineCurve* noLines[4];
            GkTA<GkBSplineCurve*> noUV(4, noLines, 0);
            GkCurve* imageBuffer[4];
            GkTA<GkCurve*> image(4, imageBuffer, 0);
            int orientationBuffer[4];
            GkTA<GkOrTy> imageOrientations(4, orientationBuffer, 0);
            status = gksurfgeom_NaturalSides(*trimmed, context, sides, 0, 0, 0, 0x4u, image, noUV, imageOrientations);
            if (status != 1000)
                GK_REPORT(status);
            else
                boundary[2] = image[2];
        }
        if (status != 1000)
            return fail(status);
    }
    // The profile copy itself is not needed: the first trim curve lies on it.
    delete copy;
    copy = nullptr;

    GkVector3d Q0 = corners[0], Q1 = corners[1];
    if (!disc) {
        GkExtent1d const first = boundary[0]->GetNaturalInterval();
        status = boundary[0]->EvaluatePoint(first.GetMin(), Q0);
        if (status == 1000)
            status = boundary[0]->EvaluatePoint(first.GetMax(), Q1);
        if (status != 1000)
            return fail(status);
    }
    GkVector3d const S = sv->GetPoint(), E = ev->GetPoint();
    int reversed = Q0.DistanceBetween(E) < Q0.DistanceBetween(S);
    if (reversed ? (Q0.DistanceBetween(E) > tolB || Q1.DistanceBetween(S) > tolB)
                 : (Q1.DistanceBetween(E) > tolB || Q0.DistanceBetween(S) > tolB))
        return fail(1001);
    if (flip) {
        reversed = !reversed;
        for (unsigned long i = 0; i < orientations.GetSize(); ++i)
            orientations[i] = orientations[i] == 1 ? 2 : 1;
        std::swap(boundary[1], boundary[3]);
        std::swap(uvLines[1], uvLines[3]);
        std::swap(orientations[1], orientations[3]);
        std::swap(point[1], point[3]);
    }

    double const ts = sv->GetTolerance();
    double const te = ev->GetTolerance();
    int const general = !planar;
    int degenerate = 0;
    auto join = [&](unsigned long i) -> GkCurve* {
        if (!boundary[i])
            return nullptr; // a full disc's image side, not made
        loopCurves.Add(boundary[i]);
        loopOrientations.Add(orientations[i]);
        if (general)
            loopUVCurves.Add(uvLines[i]);
        else
            delete uvLines[i];
        uvLines[i] = nullptr;
        GkCurve* joined = boundary[i];
        boundary[i] = nullptr;
        return joined;
    };
    auto side = [&](unsigned long i) -> GkCurve* {
        if (point[i]) {
            delete boundary[i];
            delete uvLines[i];
            boundary[i] = nullptr;
            uvLines[i] = nullptr;
            degenerate = 1;
            return nullptr;
        }
        return join(i);
    };
    profileCurve = join(0);
    profileTolerance = tE;
    GkCurve* second = side(1);
    if (reversed) {
        endSideCurve = second;
        endSideTolerance = te;
    } else {
        startSideCurve = second;
        startSideTolerance = ts;
    }
    GkCurve* third = join(2);
    imageCurve = m_dAngle == 360.0 ? nullptr : third;
    imageTolerance = tE;
    GkCurve* fourth = side(3);
    if (!closedEdge) {
        if (reversed) {
            startSideCurve = fourth;
            startSideTolerance = ts;
        } else {
            endSideCurve = fourth;
            endSideTolerance = te;
        }
    }
    if (degenerate && planar && m_dAngle > 359.999999) {
        // A full disc: only the outer circle bounds it.
        for (unsigned long i = loopCurves.GetSize(); i-- > 0;)
            if (loopCurves[i] == profileCurve || loopCurves[i] == third) {
                delete loopCurves[i];
                loopCurves.RemoveAt(i, 1);
                loopOrientations.RemoveAt(i, 1);
            }
        profileCurve = nullptr;
        imageCurve = nullptr;
    }
    if (faceSurface != revolution)
        delete revolution;
    surface = faceSurface;
    return 1000;
}
