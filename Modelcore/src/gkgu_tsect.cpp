/*
 * Computes distances, projections and intersections among points, lines, segments, planes, circles
 * and a sphere, and also sorts, searches and refines arrays. Where a routine returns a status,
 * 1000 means success and the answers sit in the reference or array arguments. Lines are a point
 * plus a direction of any usable length, so answers along them are parameters in multiples of that
 * direction. Bigger routines chain smaller ones: circle against plane finds the common line of two
 * planes through the three-plane solver, then cuts the circle with that line. Array outputs carry
 * no size, so the caller must supply room for the largest count.
 */
#include "gkgu_tsect.h"
#include "gkgu_tsectInternal.h"

#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkPolynomial.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>

using namespace gkgu_tsect_internal;

// Every routine here reports the failures it finds itself, and reports again
// (from this source) the failures handed up by the routines it calls, so that
// the trail of a failure names each level it passed through. Parallel lines and
// planes are not errors: callers test for them, so those come back quietly.

static const double s_dPi = 3.141592653589793;

// ===========================================================================
// Points, lines and planes
// ===========================================================================

static inline GkStatus il_gkgu_LinePointDistance(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q,
                                                 double& dist, double& t)
{
    // The parameter is held in a local and both outputs are written last, so a failed call leaves
    // dist and t as the caller had them.
    double tt = 0.0;
    GkStatus const status = il_gkgu_LineClosestPoint(P0, D, Q, tt);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    dist = ((P0 + tt * D) - Q).Length();
    t = tt;
    return 1000;
}

// Solves (P0 + t D - Pp) . N = 0 for t. Neither D nor N has to be a unit vector, but each must be
// longer than 1e-12. The quiet 1001 for a parallel line also covers a line lying in the plane.
static inline GkStatus il_gkgu_LinePlaneIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Pp,
                                                  const GkVector3d& N, double& t)
{
    if (D.LengthSquared() < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    if (N.LengthSquared() < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    double const dn = D.Dot(N);
    // The bound grows with the size of D, so a long direction is not taken for a crossing one
    // because of rounding in the dot product. The added 1e-24 keeps the bound above zero.
    if (gkos_Fabs(dn) < 1e-12 * D.GetMaxDimension() + 1e-24)
        return 1001; // the line runs parallel to the plane
    // The length of N cancels out. With P0 = (0,0,5), D = (0,0,-1), a plane through the origin and
    // N = (0,0,2), dn is -2 and t = -(10 - 0) / -2 = 5.
    t = -(P0.Dot(N) - N.Dot(Pp)) / dn;
    return 1000;
}

GkStatus gkgu_LineClosestPoint(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q, double& t)
{
    return il_gkgu_LineClosestPoint(P0, D, Q, t);
}

GkStatus gkgu_LinePointDistance(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q, double& dist)
{
    double t = 0.0;
    GkStatus const status = gkgu_LineClosestPoint(P0, D, Q, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    dist = ((P0 + t * D) - Q).Length();
    return 1000;
}

// Finds the foot on the endless line, then pulls its parameter back into 0..1, which makes the
// nearer end the answer when the foot lies outside. For A = (0,0,0), B = (10,0,0), P = (13,4,0), t
// = 1.3 becomes s = 1 and dist = 5, not the 4 measured to the line.
GkStatus gkgu_SegmentPointDistance(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double& dist,
                                   double& s)
{
    GkVector3d const D = B - A;
    double t = 0.0;
    GkStatus const status = il_gkgu_LineClosestPoint(A, D, P, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (t < 0.0)
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    s = t;
    dist = ((A + t * D) - P).Length();
    return 1000;
}

// The segment intersection asks this four times a call: its body is
// inlined there, the exported form below keeps the same steps.
static inline int il_gkgu_IsPointOnSegment(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double tol,
                                           double& dist, double& s)
{
    GkVector3d const D = B - A;
    if (D.LengthSquared() < 1e-24)
        return 0;
    double ld = 0.0;
    double tt = 0.0;
    if (il_gkgu_LinePointDistance(A, D, P, ld, tt) != 1000)
        return 0;
    // The distance to the endless line is never more than the distance to the segment, so failing
    // here settles the answer. The second measurement, taken after clamping, rejects points that
    // are in line with the segment but past its ends. Both tests are strict, so a tol of 0 accepts
    // nothing.
    if (ld < tol) {
        if (tt < 0.0)
            tt = 0.0;
        if (tt > 1.0)
            tt = 1.0;
        // s is already written here, before the final test, so a caller may find it changed
        // although the answer is 0; dist changes only when the answer is 1.
        s = tt;
        double const sd = ((A + tt * D) - P).Length();
        if (sd < tol) {
            dist = sd;
            s = tt;
            return 1;
        }
    }
    return 0;
}

int gkgu_IsPointOnSegment(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double tol, double& dist,
                          double& s)
{
    return il_gkgu_IsPointOnSegment(A, B, P, tol, dist, s);
}

// Tells by how many degrees the direction from the nearer end to P departs from the perpendicular:
// 0 beside the segment, up to 90 straight ahead of an end. For A = (0,0,0), B = (10,0,0), P =
// (13,3,0), the nearer end is B, V = (3,3,0) makes 45 degrees with D, and the result is 45. If the
// foot cannot be found, the status code itself comes back as the double.
double gkgu_SegmentPointAngleDegToPurpen(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double& s)
{
    GkVector3d const D = B - A;
    double t = 0.0;
    GkStatus const status = gkgu_LineClosestPoint(A, D, P, t);
    if (status != 1000) {
        GK_REPORT(status);
        return (double)status;
    }
    s = t;
    if (t >= 0.0 && t <= 1.0)
        return 0.0; // inside the band perpendicular to the segment
    if (t < 0.0)
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    s = t;
    GkVector3d const V = P - (A + t * D);
    // P coincides with the end of the segment, so V has no direction to measure; this counts as no
    // deviation.
    if (V.LengthSquared() < 1e-24)
        return 0.0;
    double angle = 0.0;
    if (V.AngleBetween(D, angle) != 1000)
        return 0.0;
    return gkos_Fabs(angle * 180.0 / s_dPi - 90.0);
}

// Sorts P to one side of the endless line through A and B, with +Z as the axis of the turn. The
// foot is not clamped to the segment, so points beyond the ends get a side as well.
GkStatus gkgu_SegmentPoint2DSide(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P,
                                 unsigned long& side)
{
    GkVector3d const D = B - A;
    double t = 0.0;
    GkStatus status = gkgu_LineClosestPoint(A, D, P, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const V = P - (A + t * D);
    // The bound is on the squared length: a point within 1e-6 of the line counts as lying on it
    // and gets side 0.
    if (V.LengthSquared() < 1e-12) {
        side = 0;
        return 1000;
    }
    double angle = 0.0;
    status = GkVector3d(0.0, 0.0, 1.0).CCWAngleBetween(D, V, angle);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    side = angle < 0.0 ? 2 : 1;
    return 1000;
}

// Inlined into the segment intersection, which asks it once a call; the
// exported form below keeps the same steps.
static inline GkStatus il_gkgu_LineLineClosestPoint(const GkVector3d& P1, const GkVector3d& D1, const GkVector3d& P2,
                                                    const GkVector3d& D2, double& t1, double& t2)
{
    if (D1.LengthSquared() < 1e-24 || D2.LengthSquared() < 1e-24)
        return 1001;
    // The product of two vectors is the cross product, so n is the common normal. Its length also
    // depends on the lengths of D1 and D2, hence very short directions reach the parallel limit
    // sooner than long ones.
    GkVector3d n = D1 * D2;
    if (n.LengthSquared() < 1e-24)
        return 1001; // parallel lines
    GkStatus status = n.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d Ka = n * D1;
    status = Ka.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d Kb = n * D2;
    status = Kb.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Each line against the plane that holds the other line and the common normal.
    double a = 0.0;
    double b = 0.0;
    if (il_gkgu_LinePlaneIntersect(P1, D1, P2, Kb, a) != 1000)
        return 1001;
    if (il_gkgu_LinePlaneIntersect(P2, D2, P1, Ka, b) != 1000)
        return 1001;
    t1 = a;
    t2 = b;
    return 1000;
}

GkStatus gkgu_LineLineClosestPoint(const GkVector3d& P1, const GkVector3d& D1, const GkVector3d& P2,
                                   const GkVector3d& D2, double& t1, double& t2)
{
    return il_gkgu_LineLineClosestPoint(P1, D1, P2, D2, t1, t2);
}

// Removes the part of V along N. There is no division by N . N here, so N must be a unit vector. A
// direction has no position, which is why the plane's point goes unused.
GkStatus gkgu_VectorProjectToPlane(const GkVector3d& V, const GkVector3d&, const GkVector3d& N, GkVector3d& out)
{
    out = V - V.Dot(N) * N;
    return 1000;
}

GkStatus gkgu_PointProjectToPlane(const GkVector3d& Q, const GkVector3d& Pp, const GkVector3d& N, GkVector3d& out)
{
    double const nn = N.Dot(N);
    // A zero normal names no plane; dividing by it would hand back NaNs.
    if (nn < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    // Dividing by nn makes the result independent of the length of N. For Q = (1,2,7), a plane
    // through the origin and N = (0,0,2), k = 14 / 4 = 3.5, and Q - 3.5 N = (1,2,0).
    double const k = (Q.Dot(N) - Pp.Dot(N)) / nn;
    out = Q - k * N;
    return 1000;
}

// Reflects V in the plane perpendicular to N by taking away its normal part twice: once gives the
// projection, twice the mirror image. N may have any length, and an N too short to name a plane
// gives V back unchanged.
GkVector3d gkgu_VectorMirror(const GkVector3d& V, const GkVector3d& N)
{
    GkVector3d n = N;
    if (n.LengthSquared() <= 1e-24)
        return V;
    n.Unitize();
    return (V - V.Dot(n) * n) - n.Dot(V) * n;
}

GkStatus gkgu_PlanePointDistance(const GkVector3d& Pp, const GkVector3d& N, const GkVector3d& Q, double& dist)
{
    if (N.LengthSquared() - 1.0 > 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    dist = gkos_Fabs((Q - Pp).Dot(N));
    return 1000;
}

// Turns plane coordinates into a space point; gkgu_PlaneDropPoint goes the other way. The two undo
// each other for points of the plane as long as the placement's axes are perpendicular unit
// vectors.
GkVector3d gkgu_PlaneEvaluatePoint(const GkAxis2Placement& placement, const GkVector2d& uv)
{
    return (placement.GetOrigin() + uv.x * placement.GetXAxis()) + uv.y * placement.GetYAxis();
}

// The offset of P along the plane normal is lost, so evaluating the result gives the foot of P in
// the plane and not P itself.
GkVector2d gkgu_PlaneDropPoint(const GkAxis2Placement& placement, const GkVector3d& P)
{
    GkVector3d const d = P - placement.GetOrigin();
    return GkVector2d(d.Dot(placement.GetXAxis()), d.Dot(placement.GetYAxis()));
}

// Puts the plane at the average of the points, with the given normal N rather than a fitted one,
// then measures how far the points stray from it. deviation is only ever raised and box only
// receives points, so the caller must start both in a fitting state, such as deviation = 0.
GkStatus gkgu_PlaneFromPoints(const GkVector3d* points, unsigned long count, const GkVector3d& N,
                              GkAxis2Placement& placement, GkExtent2d& box, double& deviation)
{
    if (count <= 2 || !points) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d const R = points[count - 1];
    GkVector3d S(0.0, 0.0, 0.0);
    GkVector3d X0(0.0, 0.0, 0.0);
    int haveX = 0;
    for (unsigned long i = 0; i < count; ++i) {
        S = S + points[i];
        if (!haveX) {
            GkVector3d const d = R - points[i];
            // The X direction runs from the first point that differs from the last one. In a
            // closed outline whose first point repeats the last, point 0 gives a zero vector and
            // is passed over, and point 1 supplies the axis.
            if (d.LengthSquared() > 1e-24) {
                X0 = d;
                haveX = 1;
            }
        }
    }
    double const n = (double)count;
    GkVector3d const C(S.x / n, S.y / n, S.z / n);
    if (!haveX) {
        GK_REPORT(1007);
        return 1007;
    }
    placement.SetSTEPCanonical(C, N, X0);
    for (unsigned long i = 0; i < count; ++i) {
        GkVector2d const uv = gkgu_PlaneDropPoint(placement, points[i]);
        GkVector3d const q = gkgu_PlaneEvaluatePoint(placement, uv);
        double const d = (q - points[i]).Length();
        // Differences up to 1e-12 are treated as rounding and do not count as deviation.
        if (d > 1e-12 && d > deviation)
            deviation = d;
        box.AddPoint2d(uv);
    }
    return 1000;
}

GkStatus gkgu_PolygonArea(const GkVector3d* points, unsigned long count, const GkVector3d& N, double& area)
{
    // The fan starts from the last point, so an empty list has nothing to read.
    if (count == 0 || !points) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const O(0.0, 0.0, 0.0);
    double sum = 0.0;
    // Each point is projected once: a fan step's first point is the one
    // before it, projected the step before (the first step's, the last point).
    GkVector3d pp;
    GkStatus status = gkgu_PointProjectToPlane(points[count - 1], O, N, pp);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d cp;
        status = gkgu_PointProjectToPlane(points[i], O, N, cp);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // A point that projects onto the origin spans no triangle with it and has no direction to
        // unitize, so its step adds nothing.
        if (pp.LengthSquared() > 1e-24) {
            GkVector3d e = pp;
            status = e.Unitize();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector3d const h = cp.Dot(e) * e;
            // Half of base times height for the triangle origin, pp, cp: pp is the base, and cp
            // less its part along pp is the height. For the unit square (0,0), (1,0), (1,1), (0,1)
            // about +Z, two steps add 0, and the steps (1,0) to (1,1) and (1,1) to (0,1) add 0.5
            // each, giving 1.
            double const a = pp.Length() * (cp - h).Length() / 2.0;
            // The sign lets triangles that reach outside the outline cancel, so the outline need
            // not contain the origin or be convex. It also makes the area signed: positive when
            // the points run counterclockwise about N, negative when they run clockwise.
            if ((pp * cp).Dot(N) >= 0.0)
                sum += a;
            else
                sum -= a;
        }
        pp = cp;
    }
    area = sum;
    return 1000;
}

GkStatus gkgu_LinePlaneIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Pp,
                                 const GkVector3d& N, double& t)
{
    return il_gkgu_LinePlaneIntersect(P0, D, Pp, N, t);
}

GkStatus gkgu_IntersectThreePlanes(const GkVector3d& P1, const GkVector3d& N1, const GkVector3d& P2,
                                   const GkVector3d& N2, const GkVector3d& P3, const GkVector3d& N3,
                                   GkVector3d& X)
{
    // The normals must be unit vectors, since P . N is used below as the distance of a plane from
    // the origin and the determinant is held against a fixed limit.
    if (gkos_Fabs(N1.Dot(N1) - 1.0) > 1e-12 || gkos_Fabs(N2.Dot(N2) - 1.0) > 1e-12 ||
        gkos_Fabs(N3.Dot(N3) - 1.0) > 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    double const det = gkgu_Determinant3Vectors(N1, N2, N3);
    // The code equals the one for bad normals, but this case is not reported, because planes
    // without a single common point are an ordinary outcome.
    if (gkos_Fabs(det) < 1e-12)
        return 1007; // no single common point
    // Cramer's rule in vector form. For the planes x = 1, y = 2 and z = 3 the determinant is 1 and
    // the sum is 1 X + 2 Y + 3 Z = (1,2,3).
    GkVector3d const sum =
        (P1.Dot(N1) * (N2 * N3) + P2.Dot(N2) * (N3 * N1)) + P3.Dot(N3) * (N1 * N2);
    X = sum / det;
    return 1000;
}

// Gets the common line by cutting both planes with a third one perpendicular to it. For z = 0
// through the origin and x = 4 through (4,6,0), the direction is (0,1,0), the midpoint is (2,3,0)
// and the point found is (4,3,0). Swapping the two planes reverses the direction.
GkStatus gkgu_IntersectTwoPlanes(const GkVector3d& P1, const GkVector3d& N1, const GkVector3d& P2,
                                 const GkVector3d& N2, GkVector3d& point, GkVector3d& direction)
{
    if (gkos_Fabs(N1.Dot(N1) - 1.0) > 1e-12 || gkos_Fabs(N2.Dot(N2) - 1.0) > 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d dir = N1 * N2;
    if (dir.LengthSquared() < 1e-24)
        return 1001; // parallel planes
    GkStatus status = dir.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The third plane passes through the midpoint across the line, so the
    // point found is the point of the line nearest to it.
    GkVector3d const M = (P1 + P2) * 0.5;
    GkVector3d X;
    // With dir of unit length the determinant of the three normals equals the length of N1 * N2,
    // so planes that passed the parallel test above are well placed for the solver too.
    status = gkgu_IntersectThreePlanes(P1, N1, P2, N2, M, dir, X);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    point = X;
    direction = dir;
    return 1000;
}

// Equals a . (b * c), the signed volume spanned by the three vectors. It is 0 when they lie in one
// plane and changes sign when two of them are swapped.
double gkgu_Determinant3Vectors(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c)
{
    return ((a.x * b.y) * c.z - (a.x * b.z) * c.y) - ((a.y * b.x) * c.z - (a.y * b.z) * c.x) +
           ((a.z * b.x) * c.y - (a.z * b.y) * c.x);
}

// Works with true lengths along the unit vector u and divides by L at the end to return to
// parameters of D. For P0 = (0,0,0), D = (2,0,0), C = (10,0,0), R = 3 and a small tol, p = 10, h =
// 0 and s = 3, so the parameters are 3.5 and 6.5, the points x = 7 and x = 13. params needs room
// for three values.
GkStatus gkgu_LineIntersectSphere(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& C, double R,
                                  double tol, unsigned long& count, double* params)
{
    count = 0;
    double const L = D.Length();
    if (L < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const u = D / L;
    GkVector3d const w = C - P0;
    double const p = w.Dot(u);
    // By Pythagoras, h is the distance from the centre to the line and p the length from P0 to the
    // foot of the centre.
    double const h = gkos_Sqrt(w.LengthSquared() - p * p);
    if (h > R + tol)
        return 1000;
    // Covers exact tangency and also a line that passes just outside, by no more than tol. In that
    // last case the point returned is the nearest one on the line, not a point of the sphere.
    if (h > R - 1e-12 * (R + 1.0)) {
        count = 1;
        params[0] = p / L;
        return 1000;
    }
    double const q = R * R - h * h;
    if (q < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    double const s = gkos_Sqrt(q);
    if (h > R - tol) {
        // Within tol of tangency: the touching point goes between the crossings.
        count = 3;
        params[0] = (p - s) / L;
        params[1] = p / L;
        params[2] = (p + s) / L;
        return 1000;
    }
    count = 2;
    params[0] = (p - s) / L;
    params[1] = (p + s) / L;
    return 1000;
}

// Drops the height of a triangle onto side a. foot is measured from the end where side b starts,
// which callers rely on when they step from that corner. For a = 5, b = 3, c = 4: d = 3.2, height
// = 2.4 and foot = 1.8.
GkStatus gkgu_TriangleDecomposition(double a, double b, double c, double& foot, double& height)
{
    if (gkos_Fabs(a) < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    // Rejects a base as long as the other two sides together, so a flat triangle is refused as
    // well. Callers have to deal with the touching case themselves beforehand.
    if (a + 1e-12 * (a + 1.0) > b + c) {
        GK_REPORT(1007);
        return 1007;
    }
    double const d = (b * b - c * c - a * a) / (-2.0 * a);
    // d is the distance from the foot to the corner where c starts. It exceeds c when b or c is
    // longer than the other two sides together, and the root below would then be taken of a
    // negative number.
    if (gkos_Fabs(d) > c) {
        GK_REPORT(1007);
        return 1007;
    }
    height = gkos_Sqrt(c * c - d * d);
    foot = a - d;
    return 1000;
}

// Builds the two diagonals of the parallelogram whose sides run along V1 and V2, where d1 is the
// distance between the two sides along V1 and d2 that between the two along V2. Only the
// directions of V1 and V2 matter.
GkStatus gkgu_ParallelogramCrossVectors(const GkVector3d& V1, const GkVector3d& V2, double d1, double d2,
                                        GkVector3d& diag1, GkVector3d& diag2)
{
    GkVector3d a = V1;
    GkStatus status = a.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d b = V2;
    status = b.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double theta = 0.0;
    status = a.AngleBetween(b, theta);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const sn = std::sin(theta);
    // Parallel edges span no parallelogram; dividing by the sine would give infinities.
    if (gkos_Fabs(sn) < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    // Crossing a strip of width d1 at the angle theta takes a length of d1 / sin(theta), which
    // gives the side lengths. With V1 along X, V2 along Y, d1 = 2 and d2 = 3 the diagonals are
    // (3,2) and (-3,2).
    double const s1 = d1 / sn;
    double const s2 = d2 / sn;
    diag1 = s1 * b + s2 * a;
    diag2 = s1 * b - s2 * a;
    return 1000;
}

// Answers 1 when no direction in the first cone is perpendicular to one in the second; h1 and h2
// are half angles in radians. The angle between two such directions differs from that of the axes
// by h1 + h2 at most. Axes 0.52 apart with half angles 0.2 and 0.3 stay 1.05 from a right angle,
// more than 0.5, so the answer is 1.
int gkgu_ConesAreDisjointPerpen(const GkVector3d& A1, double h1, const GkVector3d& A2, double h2)
{
    double angle = 0.0;
    GkStatus const status = A1.AngleBetween(A2, angle);
    if (status != 1000) {
        // Without an angle nothing can be ruled out.
        GK_REPORT(status);
        return 0;
    }
    return gkos_Fabs(angle - 1.5707963267948966) > h1 + h2 + 1e-6 ? 1 : 0;
}

// ===========================================================================
// Segment and line intersections
// ===========================================================================

// Keeps the two best candidate pairs, by ascending distance, that lie within tol of each other.
static GkStatus my_add_closest_point(double dist, double s, double t, double tol, unsigned long& count, double* S,
                                     double* T, double* Dst)
{
    if (count == 0) {
        S[0] = s;
        T[0] = t;
        Dst[0] = dist;
        count = 1;
        return 1000;
    }
    // Dst is kept in ascending order, so the last entry is the worst one held. Only distances are
    // compared: the same pair offered twice can fill both slots, so a count of 2 does not promise
    // two different places.
    double const last = Dst[count - 1];
    if (dist > last + tol)
        return 1000;
    if (last <= dist && dist <= last + tol) {
        if (count == 1) {
            S[1] = s;
            T[1] = t;
            Dst[1] = dist;
            count = 2;
        }
        return 1000;
    }
    // Closer than the best by more than tol, so whatever was held no longer ties with it. With tol
    // = 0.1 and 5.0 held, a new 3.0 leaves only 3.0, while a new 4.95 is kept next to 5.0.
    if (dist < last && dist < Dst[0] - tol) {
        S[0] = s;
        T[0] = t;
        Dst[0] = dist;
        count = 1;
        return 1000;
    }
    // Falls between the two entries held and takes the place of the second.
    if (dist < last && Dst[0] < dist) {
        S[1] = s;
        T[1] = t;
        Dst[1] = dist;
        count = 2;
        return 1000;
    }
    // The new pair is the closest but within tol of the old best, which moves to the second slot.
    S[1] = S[0];
    T[1] = T[0];
    Dst[1] = Dst[0];
    S[0] = s;
    T[0] = t;
    Dst[0] = dist;
    count = 2;
    return 1000;
}

GkStatus gkgu_SegmentSegmentIntersect(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                      const GkVector3d& B2, double tol, unsigned long& count, GkVector3d* points)
{
    // Copies: the caller's points never share storage with its end points, and
    // held here the chords and their lengths are made once for every test.
    GkVector3d const a1 = A1;
    GkVector3d const b1 = B1;
    GkVector3d const a2 = A2;
    GkVector3d const b2 = B2;
    GkVector3d const V = b1 - a1;
    GkVector3d const W = b2 - a2;
    // The body reports its own failures.
    return gkgu_SegmentSegmentIntersectChords(a1, b1, a2, b2, V, W, V.LengthSquared(), W.LengthSquared(), tol, count,
                                              points);
}

// The least distance between two segments occurs either at an end of one of them or where their
// lines come closest, so four end tests and one line test cover it. S, T and Dst need two slots
// each. For (0,0,0)-(10,0,0) and (4,-1,2)-(4,1,2) the ends of the second give 2.236, then the line
// test gives 2 at s = 0.4, t = 0.5 and, with a small tol, replaces both.
GkStatus gkgu_SegmentSegmentClosestPoint(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                         const GkVector3d& B2, double tol, unsigned long& count, double* S,
                                         double* T, double* Dst)
{
    count = 0;
    GkStatus status;
    double d = 0.0;
    double p = 0.0;

    if ((status = gkgu_SegmentPointDistance(A1, B1, A2, d, p)) != 1000 ||
        (status = my_add_closest_point(d, p, 0.0, tol, count, S, T, Dst)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if ((status = gkgu_SegmentPointDistance(A1, B1, B2, d, p)) != 1000 ||
        (status = my_add_closest_point(d, p, 1.0, tol, count, S, T, Dst)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The roles are swapped from here on: p now runs along the second segment, so it goes to T and
    // the fixed end value to S.
    if ((status = gkgu_SegmentPointDistance(A2, B2, A1, d, p)) != 1000 ||
        (status = my_add_closest_point(d, 0.0, p, tol, count, S, T, Dst)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if ((status = gkgu_SegmentPointDistance(A2, B2, B1, d, p)) != 1000 ||
        (status = my_add_closest_point(d, 1.0, p, tol, count, S, T, Dst)) != 1000) {
        GK_REPORT(status);
        return status;
    }

    GkVector3d const V = B1 - A1;
    GkVector3d const W = B2 - A2;
    // The end tests have already been stored at this point, so the arrays and count may hold
    // candidates although the call fails.
    if (V.LengthSquared() < 1e-24 || W.LengthSquared() < 1e-24) {
        GK_REPORT(1001);
        return 1001;
    }
    double s = 0.0;
    double t = 0.0;
    // Parallel lines are passed over without a report, since for them the end tests already
    // include a closest pair.
    if (gkgu_LineLineClosestPoint(A1, V, A2, W, s, t) == 1000) {
        if (s < 0.0)
            s = 0.0;
        if (s > 1.0)
            s = 1.0;
        if (t < 0.0)
            t = 0.0;
        if (t > 1.0)
            t = 1.0;
        // Clamping s and t separately need not give the closest pair, but it does give a real pair
        // of points on the segments. Its distance is therefore never below the true one and cannot
        // displace a better candidate wrongly.
        d = ((A1 + s * V) - (A2 + t * W)).Length();
        if ((status = my_add_closest_point(d, s, t, tol, count, S, T, Dst)) != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Looks at both segments along N by dropping them into the plane through A1, which leaves A1 in
// place. Since projection keeps ratios along a segment, the parameters found there hold for the
// original segments. Dst is measured in that plane and says nothing about the gap along N. The
// arrays need two slots each.
GkStatus gkgu_SegmentSegmentProjectedIntersect(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                               const GkVector3d& B2, const GkVector3d& N, double tol,
                                               unsigned long& count, double* S, double* T, double* Dst)
{
    count = 0;
    GkVector3d const c = A1;
    GkVector3d d;
    GkVector3d e;
    GkVector3d f;
    GkStatus status;
    if ((status = gkgu_PointProjectToPlane(B1, A1, N, d)) != 1000 ||
        (status = gkgu_PointProjectToPlane(A2, A1, N, e)) != 1000 ||
        (status = gkgu_PointProjectToPlane(B2, A1, N, f)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double g = 0.0;
    double p = 0.0;
    if ((c - d).Length() < tol) {
        // The first segment is seen end-on.
        if ((e - f).Length() < tol) {
            // Both segments shrink to points in this view. If the points agree, each segment
            // overlaps the other along its whole length, which is told by pairing start with start
            // and end with end.
            double const ce = (c - e).Length();
            if (ce <= tol) {
                count = 2;
                S[0] = 0.0;
                T[0] = 0.0;
                Dst[0] = ce;
                S[1] = 1.0;
                T[1] = 1.0;
                Dst[1] = ce;
            }
            return 1000;
        }
        if ((status = gkgu_SegmentPointDistance(e, f, c, g, p)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (g <= tol) {
            // Every parameter of the first segment projects to about the same point here; 0 stands
            // for them all.
            count = 1;
            S[0] = 0.0;
            T[0] = p;
            Dst[0] = g;
        }
        return 1000;
    }
    if ((e - f).Length() < tol) {
        // The second segment is seen end-on.
        if ((status = gkgu_SegmentPointDistance(c, d, e, g, p)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (g <= tol) {
            count = 1;
            S[0] = p;
            T[0] = 0.0;
            Dst[0] = g;
        }
        return 1000;
    }
    unsigned long n = 0;
    GkVector3d found[2];
    if ((status = gkgu_SegmentSegmentIntersect(c, d, e, f, tol, n, found)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < n && i < 2; ++i) {
        double s = 0.0;
        double t = 0.0;
        double unused = 0.0;
        if ((status = gkgu_SegmentPointDistance(c, d, found[i], unused, s)) != 1000 ||
            (status = gkgu_SegmentPointDistance(e, f, found[i], g, t)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The intersection comes back as points, so the parameters are recovered by dropping each
        // point onto both projected segments. count rises after each finished entry, so if a later
        // one fails it still matches what has been stored.
        S[i] = s;
        T[i] = t;
        Dst[i] = g;
        count = i + 1;
    }
    return 1000;
}

// Looks for touches at A and B first. Two hits mean that the segment lies along the line within
// tol, and they are stored in the order A, B whatever their parameters. params needs two slots.
GkStatus gkgu_LineSegmentIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& A,
                                   const GkVector3d& B, double tol, unsigned long& count, double* params)
{
    count = 0;
    GkStatus status;
    double tA = 0.0;
    if ((status = gkgu_LineClosestPoint(P0, D, A, tA)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (((P0 + tA * D) - A).Length() < tol) {
        params[count] = tA;
        count = count + 1;
    }
    double tB = 0.0;
    if ((status = gkgu_LineClosestPoint(P0, D, B, tB)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (((P0 + tB * D) - B).Length() < tol) {
        params[count] = tB;
        count = count + 1;
    }
    // Runs only when neither end touches, so an end already recorded is not found a second time as
    // a crossing. A segment parallel to the line ends up with count 0 and no report.
    if (count == 0) {
        GkVector3d const Sg = B - A;
        if (Sg.LengthSquared() < 1e-24) {
            GK_REPORT(1001);
            return 1001;
        }
        double t = 0.0;
        double u = 0.0;
        if (gkgu_LineLineClosestPoint(P0, D, A, Sg, t, u) == 1000 && u >= 0.0 && u <= 1.0) {
            params[0] = t;
            count = 1;
        }
    }
    return 1000;
}

// Starts from the closest points of the two lines and moves away from them by equal lengths on
// both lines until the separation is dist. T1 and T2 need four slots each, and equal indices
// belong together. 1001 comes back quietly for parallel lines and for lines that stay farther
// apart than dist.
GkStatus gkgu_LineLineAtDistance(const GkVector3d& P1, const GkVector3d& D1, const GkVector3d& P2,
                                 const GkVector3d& D2, double dist, double* T1, double* T2)
{
    double t1 = 0.0;
    double t2 = 0.0;
    if (gkgu_LineLineClosestPoint(P1, D1, P2, D2, t1, t2) != 1000)
        return 1001;
    double const g = ((P1 + t1 * D1) - (P2 + t2 * D2)).Length();
    double theta = 0.0;
    GkStatus const status = D1.AngleBetween(D2, theta);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const half = theta / 2.0;
    if (g > dist)
        return 1001;
    // The angle snaps to 0 for directions closer than about 1e-7 radians; such
    // lines are parallel for this purpose, and the division below would give
    // infinite parameters.
    double const sn = std::sin(half);
    if (!(sn > 1e-12))
        return 1001;
    // Going x along both lines opens an in-plane gap of 2 x sin(half), at right angles to the
    // closest gap g, so dist^2 = g^2 + (2 x sin(half))^2. For g = 3, dist = 5 and lines at 60
    // degrees, h = 2 and k1 = 2 / 0.5 = 4.
    double const h = gkos_Sqrt(dist * dist - g * g) / 2.0;
    double const k1 = h / sn;
    double const k2 = h / std::sin(s_dPi - half);
    double const l1 = D1.Length();
    double const l2 = D2.Length();
    // k1 and k2 are lengths; dividing by the length of a line's own direction turns them into
    // parameters of that line.
    double const a1 = k1 / l1;
    double const b1 = k2 / l1;
    double const a2 = k1 / l2;
    double const b2 = k2 / l2;
    T1[0] = t1 + a1;
    T1[1] = t1 - a1;
    T1[2] = t1 + b1;
    T1[3] = t1 - b1;
    T2[0] = t2 + a2;
    T2[1] = t2 - a2;
    T2[2] = t2 + b2;
    T2[3] = t2 - b2;
    return 1000;
}

// ===========================================================================
// Circles
// ===========================================================================

GkStatus gkgu_CircleFromPointsTangents(const GkVector3d& P1, const GkVector3d& T1, const GkVector3d& P2,
                                       const GkVector3d& T2, double tolDeg, int& found,
                                       GkAxis2Placement& placement, double& radius, double& startAngle,
                                       double& endAngle)
{
    // Geometry that admits no such arc is not an error: the call returns 1000 with found still 0,
    // so callers must test both.
    found = 0;
    GkVector3d N = T1 * T2;
    if (N.LengthSquared() < 1e-24)
        return 1000; // parallel tangents
    GkVector3d const D = P2 - P1;
    GkVector3d R = N * T1;
    if (R.Dot(D) < 0.0)
        R = -R; // toward the side of P2
    GkStatus status = R.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // |P1 + x R - P2|^2 = x^2: the distance along R to the point equidistant from P1 and P2.
    GkVector3d const G = P1 - P2;
    // Coefficients go in ascending order. R is a unit vector, so the squared term all but
    // vanishes. For P1 = (0,0,0), T1 along X, P2 = (2,2,0) and T2 along Y, R = (0,1,0) and the
    // equation 8 - 4 x = 0 gives x = 2: centre (0,2,0), radius 2, end angle 90.
    double coefficients[3] = {G.Dot(G), 2.0 * G.Dot(R), R.Dot(R) - 1.0};
    unsigned long nRoots = 0;
    double roots[2] = {0.0, 0.0};
    GkPolynomial::SolveQuadricEqn(coefficients, 1e-12, nRoots, roots);
    if (nRoots == 0)
        return 1000; // P2 on the tangent line of P1: no finite centre
    double t = roots[0];
    if (nRoots >= 2 && roots[1] < t)
        t = roots[1];
    if (!std::isfinite(t) || gkos_Fabs(t) < 1e-12)
        return 1000;
    GkVector3d const C = P1 + t * R;
    GkVector3d E = P2 - C;
    status = E.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double alpha = 0.0;
    status = E.AngleBetween(T2, alpha);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    alpha = alpha * 180.0 / s_dPi;
    // A tangent stands at right angles to the radius E. The opposite of T2 passes this test as
    // well, so the sense of T2 is not checked.
    if (gkos_Fabs(alpha - 90.0) > tolDeg)
        return 1000; // T2 is not tangent to the circle at P2
    GkVector3d X = -R;
    X.Unitize();
    GkVector3d Y = N * X;
    // Y and N must turn together: the end angle is measured counterclockwise about N, starting at
    // P1, and has to grow in the direction of travel.
    if (Y.Dot(T1) < 0.0) {
        Y = -Y;
        N = -N; // the arc leaves P1 along T1
    }
    Y.Unitize();
    placement.SetCanonical(C, X, Y);
    double end = 0.0;
    status = N.CCWAngleBetween(X, E, end);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    endAngle = end * 180.0 / s_dPi;
    startAngle = 0.0;
    radius = t;
    found = 1;
    return 1000;
}

// Unlike gkgu_CircleFromPointsTangents, this one moves the centre when the tangents do not fit
// exactly, and reports an error when the result strays too far from T1. The placement's X axis
// points from the centre to P1, so the arc starts at 0 and ends at P2, in degrees.
GkStatus gkgu_BestFitCircleFromPointsTangents(const GkVector3d& P1, const GkVector3d& T1, const GkVector3d& P2,
                                              const GkVector3d& T2, double tolDeg, GkAxis2Placement& placement,
                                              double& radius, double& startAngle, double& endAngle)
{
    GkStatus status;
    GkVector3d N = T1 * T2;
    if (N.LengthSquared() < 1e-24) {
        // Parallel tangents: the half circle on the segment P1P2.
        GkVector3d const C = (P1 + P2) * 0.5;
        GkVector3d X = P1 - C;
        double const r = X.Length();
        // Coincident points leave no diameter, and the division by r below would fail.
        if (r < 1e-12) {
            GK_REPORT(1001);
            return 1001;
        }
        X = X / r;
        GkVector3d Y = T1;
        if ((status = Y.Unitize()) != 1000) {
            GK_REPORT(status);
            return status;
        }
        placement.SetCanonical(C, X, Y);
        radius = r;
        startAngle = 0.0;
        endAngle = 180.0;
        return 1000;
    }
    GkVector3d D = P2 - P1;
    if ((status = D.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (T1.Dot(D) < 0.0)
        N = -N;
    GkVector3d R1 = T1 * N;
    if ((status = R1.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d R2 = T2 * N;
    if ((status = R2.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double s = 0.0;
    double u = 0.0;
    // R1 and R2 are unit vectors, so s and u are signed distances from P1 and P2 to the place
    // where the two normals meet. They agree exactly when one circle touches both tangents at the
    // given points.
    if ((status = gkgu_LineLineClosestPoint(P1, R1, P2, R2, s, u)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d C = P1 + s * R1;
    GkVector3d X;
    GkVector3d Y;
    GkVector3d E;
    double r = 0.0;
    if (gkos_Fabs(s - u) < 1e-12) {
        // The normals of the two tangents meet at equal distances: an exact arc.
        r = gkos_CleanUpNoise(gkos_Fabs(s));
        // With the tangents X and Y at (0,0,0) and (2,2,0), R1 = (0,-1,0), R2 = (1,0,0) and s = u
        // = -2. The centre is (0,2,0), and R1 and R2 already point from it to P1 and P2.
        X = R1;
        Y = T1;
        if ((status = Y.Unitize()) != 1000) {
            GK_REPORT(status);
            return status;
        }
        E = R2;
    } else {
        // Move the centre onto the bisector of P1P2 so that the circle passes through both points.
        GkVector3d const M = (P1 + P2) * 0.5;
        // B lies in the plane of the arc and is perpendicular to the chord, so any centre M + w B
        // is equally far from P1 and P2. The closest such point to C changes the fit least.
        GkVector3d B = N * D;
        if ((status = B.Unitize()) != 1000) {
            GK_REPORT(status);
            return status;
        }
        double w = 0.0;
        if ((status = gkgu_LineClosestPoint(M, B, C, w)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        C = M + w * B;
        X = P1 - C;
        E = P2 - C;
        r = X.Length();
        if (r < 1e-12) {
            GK_REPORT(1001);
            return 1001;
        }
        X = X / r;
        // The normal is taken anew from the moved radii, so that it turns from P1 toward P2 the
        // short way and Y agrees with it.
        N = X * E;
        Y = N * X;
        if ((status = Y.Unitize()) != 1000) {
            GK_REPORT(status);
            return status;
        }
        double beta = 0.0;
        // R1 is perpendicular to T1 and X is the fitted radius at P1, so the angle between them is
        // also the angle between T1 and the circle there.
        if ((status = R1.AngleBetween(X, beta)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        beta = beta * 180.0 / s_dPi;
        if (gkos_Fabs(beta) > tolDeg) {
            GK_REPORT(1001); // T1 leaves the fitted circle by more than the tolerance
            return 1001;
        }
    }
    placement.SetCanonical(C, X, Y);
    radius = r;
    startAngle = 0.0;
    double end = 0.0;
    if ((status = N.CCWAngleBetween(X, E, end)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    endAngle = end * 180.0 / s_dPi;
    return 1000;
}

// Intersects the perpendicular bisectors of p1p2 and p2p3. Points that nearly coincide or line up
// give a quiet 0, neither success nor a reported failure, so callers must compare with 1000 and
// must not read centre otherwise.
GkStatus gkgu_CircleCenterFrom3Points(const GkVector2d& p1, const GkVector2d& p2, const GkVector2d& p3,
                                      GkVector2d& centre)
{
    // The tolerance grows with the size of the coordinates, because large ones carry larger
    // rounding errors.
    double const tol = 1e-6 * (p1.GetMaxDimension() + 1.0 + p3.GetMaxDimension());
    if ((p1 - p2).Length() < tol || (p2 - p3).Length() < tol || (p1 - p3).Length() < tol)
        return 0;
    GkVector3d const q1(p1);
    GkVector3d const q2(p2);
    GkVector3d const q3(p3);
    double g = 0.0;
    GkStatus const status = gkgu_LinePointDistance(q1, q3 - q1, q2, g);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (g < tol)
        return 0; // collinear

    double const x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    double const dx = x2 - x1;
    if (gkos_Fabs(dx) < tol) {
        // The bisector of p1p2 is nearly horizontal and cannot be written as
        // x = b*y + c: meet the two bisectors as a 2 x 2 linear system instead.
        double const a1 = x2 - x1, b1 = y2 - y1, c1 = (x2 * x2 + y2 * y2 - x1 * x1 - y1 * y1) / 2.0;
        double const a2 = x3 - x2, b2 = y3 - y2, c2 = (x3 * x3 + y3 * y3 - x2 * x2 - y2 * y2) / 2.0;
        // For (0,0), (0,2), (4,0) the rows are 0 x + 2 y = 2 and 4 x - 2 y = 6, det = -8, and the
        // centre is (2,1).
        double const det = a1 * b2 - b1 * a2;
        if (det == 0.0)
            return 0;
        centre.Set((c1 * b2 - b1 * c2) / det, (a1 * c2 - c1 * a2) / det);
        return 1000;
    }
    // Points equally far from p1 and p2 satisfy x = b*y + c, which needs a division by dx and so
    // the test above.
    double const b = (y1 - y2) / dx;
    double const c = (x2 * x2 + y2 * y2 - x1 * x1 - y1 * y1) / (2.0 * dx);
    if (gkos_Fabs(b) < tol && gkos_Fabs(c) < tol)
        return 0;
    // Putting x = b*y + c into the equal-distance condition for p2 and p3 leaves one equation in
    // y. For (0,0), (4,0), (0,2): b = 0, c = 2, den = -4, cy = -4 / -4 = 1 and cx = 2.
    double const den = 2.0 * (x2 * b + y2 - x3 * b - y3);
    if (den == 0.0)
        return 0;
    double const cy = (x2 * x2 - 2.0 * x2 * c + y2 * y2 - x3 * x3 + 2.0 * x3 * c - y3 * y3) / den;
    double const cx = cy * b + c;
    centre.Set(cx, cy);
    return 1000;
}

// Solves the problem in a flat frame with P1 as origin, e toward P2 and k toward the side of P3,
// then carries the centre back. In that frame the points are (0,0), (L,0) and (g.e, g.k).
GkStatus gkgu_CircleCenterFrom3Points3D(const GkVector3d& P1, const GkVector3d& P2, const GkVector3d& P3,
                                        GkVector3d& centre)
{
    GkVector3d e = P2 - P1;
    if (e.LengthSquared() < 1e-24)
        return 1001;
    double const L = e.Length();
    GkStatus status = e.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const g = P3 - P1;
    // With e of unit length this equals g less its part along e, so k lies in the plane of the
    // three points and vanishes when they are in line.
    GkVector3d k = (e * g) * e;
    if (k.LengthSquared() < 1e-24)
        return 1001; // collinear
    k.Unitize();
    GkVector2d c2;
    status = gkgu_CircleCenterFrom3Points(GkVector2d(0.0, 0.0), GkVector2d(L, 0.0), GkVector2d(g.Dot(e), g.Dot(k)),
                                          c2);
    // The 0 that the planar routine returns for degenerate points also ends up here, where it is
    // reported and passed on.
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    centre = (P1 + c2.x * e) + c2.y * k;
    return 1000;
}

// Drops the line into the plane of the circle first. Since the projection is linear, a parameter
// found on Q + x U is also the parameter on P0 + x D. N must be a unit vector for that, because
// the direction is projected without dividing by its length. params needs two slots.
GkStatus gkgu_LineCoPlanarCircleIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& C,
                                          const GkVector3d& N, double R, double tol, unsigned long& count,
                                          double* params)
{
    GkVector3d Q;
    GkVector3d U;
    GkStatus status;
    if ((status = gkgu_PointProjectToPlane(P0, C, N, Q)) != 1000 ||
        (status = gkgu_VectorProjectToPlane(D, C, N, U)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double g = 0.0;
    if ((status = gkgu_LinePointDistance(Q, U, C, g)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (g > R + tol) {
        count = 0;
        return 1000;
    }
    double x = 0.0;
    // Near tangency the quadratic would depend on a difference of almost equal numbers, so the
    // foot of the centre is used directly. This also takes in lines outside the circle by no more
    // than tol.
    if (g > R - 1e-12 * (R + 1.0)) {
        if ((status = gkgu_LineClosestPoint(Q, U, C, x)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        count = 1;
        params[0] = x;
        return 1000;
    }
    // Solves |W + x U|^2 = R^2. For the centre at the origin, R = 5, Q = (-10,3,0) and U =
    // (1,0,0): a = 1, b = -20, c = 84, disc = 64, and the parameters are 6 and 14, the points x =
    // -4 and x = 4.
    GkVector3d const W = Q - C;
    double const a = U.Dot(U);
    double const b = 2.0 * U.Dot(W);
    double const c = W.Dot(W) - R * R;
    double const disc = b * b - 4.0 * a * c;
    if (gkos_Fabs(disc) < 1e-24) {
        count = 1;
        params[0] = b / (-2.0 * a);
    } else if (disc < 0.0) {
        // The line is known to pass inside the circle, so a negative disc here is rounding. The
        // foot of the centre decides whether it still counts as a touch.
        if ((status = gkgu_LineClosestPoint(Q, U, C, x)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (gkos_Fabs(((Q + x * U) - C).Length() - R) <= tol) {
            count = 1;
            params[0] = x;
        } else {
            count = 0;
        }
    } else {
        double const sq = gkos_Sqrt(disc);
        count = 2;
        // a is positive, so the smaller parameter comes first.
        params[0] = (-b - sq) / (2.0 * a);
        params[1] = (sq - b) / (2.0 * a);
    }
    return 1000;
}

// Moves the second centre into the plane of the first circle along N, then works with the distance
// of the centres. count is 0 to 2 for that many points written, while 3 means that the circles
// coincide and no point is written. points needs two slots.
GkStatus gkgu_CircleCoPlanarCircleIntersect(const GkVector3d& N, const GkVector3d& C1, double R1,
                                            const GkVector3d& C2, double R2, double tol, unsigned long& count,
                                            GkVector3d* points)
{
    GkVector3d C2p;
    GkStatus status = gkgu_PointProjectToPlane(C2, C1, N, C2p);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const d = (C1 - C2p).Length();
    double const e = 1e-12 * (C1.GetMaxDimension() + 1.0);
    // Coincident centres also when the caller's tolerance is 0: the line of
    // the centres below needs a direction.
    if (d < tol || d <= 0.0) {
        count = gkos_Fabs(R1 - R2) < tol ? 3 : 0;
        return 1000;
    }
    if (d > R1 + R2 + tol) {
        count = 0;
        return 1000;
    }
    double const eps = 1e-12 * (R1 + 1.0 + R2);
    if (R1 + R2 - eps < d || d + R2 - eps < R1 || d + R1 - eps < R2) {
        count = 1;
        // u points from the first centre to the second. With R1 = 5, R2 = 2, d = 3 the inner touch
        // is beyond the second centre, at C1 + 5 u; with R1 = 2, R2 = 5 it is on the opposite
        // side, at C1 - 2 u.
        GkVector3d const u = (C2p - C1) / d;
        if (d < R1 + R2 - e)
            points[0] = R2 < R1 ? C1 + R1 * u : C1 - R1 * u; // touching from inside
        else
            points[0] = C1 + R1 * u; // touching from outside
        return 1000;
    }
    double f = 0.0;
    double h = 0.0;
    // The centres and a crossing point form a triangle with sides d, R1 and R2. R1 is passed as b,
    // so f is measured from C1. For R1 = R2 = 5 and d = 6, f = 3 and h = 4, half the common chord.
    if ((status = gkgu_TriangleDecomposition(d, R1, R2, f, h)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d w = C2p - C1;
    if ((status = w.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    // v lies in the plane, across the line of centres. Reversing N reverses v and so swaps the two
    // points returned.
    GkVector3d v = w * N;
    if ((status = v.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    count = 2;
    points[0] = (C1 + f * w) + h * v;
    points[1] = (C1 + f * w) - h * v;
    return 1000;
}

// Reduces the problem to a line against a circle in the circle's own plane. For R = 5 about the
// origin with normal Z and the plane x = 3, the common line is (3,0,0) + t (0,1,0), and the
// parameters -4 and 4 give (3,-4,0) and (3,4,0). As with coplanar circles, count = 3 means that
// the whole circle lies in the plane.
GkStatus gkgu_CirclePlaneIntersect(double tol, double R, const GkVector3d& C, const GkVector3d& N,
                                   const GkVector3d& Pp, const GkVector3d& Np, unsigned long& count,
                                   GkVector3d* points)
{
    count = 0;
    GkStatus status;
    GkVector3d const L = N * Np;
    // For unit normals this takes planes within about 1e-6 radians as parallel. That is wider than
    // the limit in gkgu_IntersectTwoPlanes, so its own parallel case is not reached from here.
    if (L.LengthSquared() < 1e-12) {
        // Parallel planes: the circle lies in the plane or misses it.
        GkVector3d F;
        if ((status = gkgu_PointProjectToPlane(C, Pp, Np, F)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        count = (F - C).Length() < tol ? 3 : 0;
        return 1000;
    }
    GkVector3d Q;
    GkVector3d U;
    if ((status = gkgu_IntersectTwoPlanes(C, N, Pp, Np, Q, U)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long n = 0;
    double params[2] = {0.0, 0.0};
    if ((status = gkgu_LineCoPlanarCircleIntersect(Q, U, C, N, R, tol, n, params)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < n && i < 2; ++i)
        points[i] = Q + params[i] * U;
    count = n;
    return 1000;
}

// E is a viewing direction when perspective is 0 and the position of the eye otherwise. found
// stays 0, with status 1000, when the view gives no pair of outline points, and q1 and q2 are then
// not written.
GkStatus gkgu_CircleFindSilhouettePoints(const GkVector3d& C, const GkVector3d& N, double R, int perspective,
                                         const GkVector3d& E, int& found, GkVector3d& q1, GkVector3d& q2)
{
    found = 0;
    GkStatus status;
    if (perspective == 0) {
        // W lies in the plane of the circle, across the view. At C + R W and C - R W the tangent
        // runs along the projected viewing direction, which is what makes them outline points.
        GkVector3d W = N * E;
        if (W.LengthSquared() < 1e-24)
            return 1000; // looking along the normal: the whole circle is outline
        W.Unitize();
        found = 1;
        q1 = C + R * W;
        q2 = C - R * W;
        return 1000;
    }
    GkVector3d F;
    if ((status = gkgu_PointProjectToPlane(E, C, N, F)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const b = (C - F).Length();
    // F is the eye dropped into the circle's plane; from a point inside the circle no tangent can
    // be drawn. The test also keeps R / b below 1 for the arc cosine.
    if (b < R + 1e-12)
        return 1000; // the eye stands over the inside of the circle
    // Centre, F and touching point form a right triangle with its right angle at the touching
    // point, so cos(alpha) = R / b. For R = 3 and b = 5, ca = 0.6 and sa = 0.8, which puts the
    // points at 1.8 along u and 2.4 to either side.
    double const alpha = gkos_ArcCosine(R / b);
    // The points where the tangents from F touch the circle: turn the
    // direction from the centre toward F by +alpha and -alpha about N.
    GkVector3d const u = (F - C) / b;
    GkVector3d n = N;
    if ((status = n.Unitize()) != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const v = n * u;
    double const ca = std::cos(alpha);
    double const sa = std::sin(alpha);
    found = 1;
    q1 = C + R * (ca * u + sa * v);
    q2 = C + R * (ca * u - sa * v);
    return 1000;
}

// ===========================================================================
// Sorting and searching
// ===========================================================================

static inline void my_exchange(void** array, unsigned long i, unsigned long j)
{
    void* const t = array[i];
    array[i] = array[j];
    array[j] = t;
}

// Partitions [lo, hi], at least four slots whose first slot compares <= 0 and
// whose last slot compares >= 0 with the pivot, and answers the pivot's final
// slot: everything before it compares <= 0 with it, everything after >= 0.
// The pivot waits in slot hi - 1 during the pass, and the two end slots stop
// the scans. Both scans stop at elements equal to the pivot and exchange them,
// so runs of equal keys are split down the middle instead of all landing on
// one side.
static unsigned long my_partition(void** array, unsigned long lo, unsigned long hi, unsigned long pivot,
                                  int (*cmp)(const void*, const void*))
{
    unsigned long const p = hi - 1;
    my_exchange(array, pivot, p);
    unsigned long i = lo;
    unsigned long j = p;
    for (;;) {
        // cmp receives the addresses of array slots, not the stored pointers themselves. Both
        // scans step before they compare, so slots lo and hi - 1 are skipped at the start and act
        // as stops; that is why the caller must have ordered the end slots.
        while (cmp(&array[++i], &array[p]) < 0) {
        }
        while (cmp(&array[p], &array[--j]) < 0) {
        }
        if (i >= j)
            break;
        my_exchange(array, i, j);
    }
    // Slot i now holds an element not below the pivot, so exchanging it with the waiting pivot
    // keeps both sides right. For 1,5,3,2,9 with pivot 3: parked as 1,5,2,3,9, exchanged to
    // 1,2,5,3,9, and finally 1,2,3,5,9 with slot 2 returned.
    my_exchange(array, i, p);
    return i;
}

// The pivot is the median of the first, middle and last slots, which are put
// in order first (so that already sorted or reversed input splits evenly). The
// routine recurses into the smaller part only and loops on the larger one, so
// the depth stays below log2 of the count whatever the keys.
static void my_quicksort_recurse(void** array, unsigned long lo, unsigned long hi,
                                 int (*cmp)(const void*, const void*))
{
    while (hi > lo) {
        unsigned long const mid = lo + (hi - lo) / 2;
        if (cmp(&array[mid], &array[lo]) < 0)
            my_exchange(array, mid, lo);
        if (cmp(&array[hi], &array[lo]) < 0)
            my_exchange(array, hi, lo);
        if (cmp(&array[hi], &array[mid]) < 0)
            my_exchange(array, hi, mid);
        if (hi - lo < 3)
            return; // two or three slots: ordered above
        unsigned long const p = my_partition(array, lo, hi, mid, cmp);
        if (p - lo < hi - p) {
            // The indices are unsigned, so p - 1 may only be formed when p is above lo; at slot 0
            // it would wrap around to a huge value.
            if (p > lo)
                my_quicksort_recurse(array, lo, p - 1, cmp);
            lo = p + 1;
        } else {
            if (p < hi)
                my_quicksort_recurse(array, p + 1, hi, cmp);
            if (p == lo)
                return;
            hi = p - 1;
        }
    }
}

GkStatus gkgu_QuickSort(void** array, unsigned long count, int (*cmp)(const void*, const void*))
{
    // With a count of 0, count - 1 would wrap around, so short arrays are left alone.
    if (count > 1)
        my_quicksort_recurse(array, 0, count - 1, cmp);
    return 1000;
}

// Searches the half-open range [first, last) of ascending elements and answers a slot near the
// key, not a verdict that it is there. For 10,20,30,40 the key 25 ends at slot 1, and the key 40
// ends at slot 2. Callers therefore have to compare with the slot found and its neighbours.
unsigned long gkgu_BinSearch(void* base, void* key, unsigned long first, unsigned long last,
                             unsigned long elementSize, int (*cmp)(const void*, const void*))
{
    // An empty bracket holds nothing to compare with.
    if (last <= first)
        return first;
    char* const b = static_cast<char*>(base);
    unsigned long lo = first;
    unsigned long hi = last - 1;
    unsigned long mid = lo + (hi - lo) / 2;
    for (;;) {
        // cmp must answer exactly 1 or -1 for greater and less; any other value counts as equal
        // and ends the search. gkgu_QuickSort, by contrast, looks only at whether the result is
        // negative.
        int const r = cmp(key, b + elementSize * mid);
        if (r == 1)
            lo = mid;
        else if (r == -1)
            hi = mid;
        else
            return mid;
        mid = lo + (hi - lo) / 2;
        // The bracket has shrunk to one slot or two adjacent ones, and another round could not
        // narrow it.
        if (mid == lo)
            return mid;
        if (mid == hi)
            return mid;
    }
}

static void my_swap_bytes(char* a, char* b, unsigned long size)
{
    for (unsigned long k = 0; k < size; ++k) {
        char const t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Repairs the order of [start, end) after the one element at index has changed; all others must
// still be ascending. from and to name the first and last slot whose contents moved, and are both
// index when nothing did. Elements are exchanged byte by byte in place, so the buffer argument
// goes unused. cmp must answer exactly 1 or -1, as for gkgu_BinSearch.
GkStatus gkgu_SortOneModified(void* base, unsigned long start, unsigned long end, unsigned long index,
                              unsigned long elementSize, int (*cmp)(const void*, const void*), char*,
                              unsigned long& from, unsigned long& to)
{
    if (index < start || index >= end || start == end) {
        from = index;
        to = index;
        return 1000;
    }
    char* const b = static_cast<char*>(base);
    char* const key = b + elementSize * index;
    if (index == start || cmp(key, key - elementSize) == 1) {
        // Toward the end. The search brackets the elements after index; it
        // leaves the last of them unexamined unless the bracket shrinks to it,
        // and answers its first slot also when the key is below everything, so
        // the found slot is settled by looking at its neighbours.
        unsigned long q = index;
        if (index + 1 < end) {
            unsigned long const r = gkgu_BinSearch(base, key, index + 1, end, elementSize, cmp);
            // For 10,35,20,30,40 with index 1 the search ends at slot 3, whose 30 is below 35, so
            // q = 3. The result is 10,20,30,35,40 with from = 1 and to = 3. A key below everything
            // after it gives r - 1 = index, so nothing moves.
            q = cmp(key, b + elementSize * r) == -1 ? r - 1 : r;
            while (q + 1 < end && cmp(key, b + elementSize * (q + 1)) == 1)
                ++q;
        }
        // key points into the array, so what it refers to changes with the first exchange; q has
        // to be settled before this loop. Exchanging neighbours shifts the passed elements by one
        // slot and keeps their order.
        for (unsigned long i = index; i < q; ++i)
            my_swap_bytes(b + elementSize * i, b + elementSize * (i + 1), elementSize);
        from = index;
        to = q;
        return 1000;
    }
    if (index == end - 1 || cmp(key + elementSize, key) == 1) {
        // Toward the start: the element goes behind the last element before it
        // that does not exceed it.
        unsigned long q = index;
        unsigned long const r = gkgu_BinSearch(base, key, start, index, elementSize, cmp);
        // For 10,20,30,40,15 with index 4 the search ends at slot 0, whose 10 is below 15, so q =
        // 1. The loops below then confirm the slot, and the result is 10,15,20,30,40 with from = 1
        // and to = 4.
        q = cmp(key, b + elementSize * r) == -1 ? r : r + 1;
        while (q < index && cmp(key, b + elementSize * q) != -1)
            ++q;
        while (q > start && cmp(key, b + elementSize * (q - 1)) == -1)
            --q;
        for (unsigned long i = index; i > q; --i)
            my_swap_bytes(b + elementSize * i, b + elementSize * (i - 1), elementSize);
        from = q;
        to = index;
        return 1000;
    }
    // The element is neither above the one before it nor below the one after it. With the rest in
    // order, all three must be equal, so it is already in place.
    from = index;
    to = index;
    return 1000;
}

// After each pass of the outer loop, slot i holds the smallest of the values from i on. The work
// grows with the square of the size, which suits short arrays.
GkStatus gkgu_BubbleSortDoubleArray(GkTA<double>& array)
{
    for (unsigned long i = 0; i < array.GetSize(); ++i) {
        for (unsigned long j = i + 1; j < array.GetSize(); ++j) {
            if (array[j] < array[i]) {
                double const t = array[i];
                array[i] = array[j];
                array[j] = t;
            }
        }
    }
    return 1000;
}

// Inserts midpoints into values until no span is more than ratio times as long as a neighbouring
// one, and adds each new value to knots with the given multiplicity. With ratio 2, the values
// 0,1,9 become 0,1,5,9 and then 0,1,3,5,9, where the largest ratio is exactly 2 and the passes
// stop.
GkStatus gkgu_DampenKnots(double ratio, unsigned long multiplicity, GkTA<double>& values, GkTA<double>& knots)
{
    // Halving a span never makes a span shorter than the shortest one present
    // only when the ratio is at least 2; below that, halvings can cascade into
    // ever shorter spans and the passes need not end.
    if (!(ratio >= 2.0)) {
        GK_REPORT(1007);
        return 1007;
    }
    if (values.GetSize() < 2)
        return 1000;
    // A repeated or decreasing value would make a span zero or negative and the
    // ratios meaningless.
    for (unsigned long i = 0; i + 1 < values.GetSize(); ++i) {
        if (!(values[i + 1] > values[i])) {
            GK_REPORT(1007);
            return 1007;
        }
    }
    int inserted = 1;
    while (inserted) {
        // An insertion can make an earlier span too long against its new, shorter neighbour, so
        // passes repeat until one inserts nothing.
        inserted = 0;
        for (unsigned long i = 0; i + 1 < values.GetSize(); ++i) {
            unsigned long const size = values.GetSize();
            double const span = values[i + 1] - values[i];
            int tooLong = 0;
            if (i > 0 && span / (values[i] - values[i - 1]) > ratio)
                tooLong = 1;
            if (i + 2 < size && span / (values[i + 2] - values[i + 1]) > ratio)
                tooLong = 1;
            if (!tooLong)
                continue;
            double const m = (values[i + 1] + values[i]) / 2.0;
            // When two values are adjacent doubles, the midpoint rounds to one of them. Inserting
            // it would create a zero span and spoil the ratios.
            if (!(m > values[i] && m < values[i + 1]))
                continue; // no double lies between the two values
            values.InsertAt(i + 1, m, 1);
            // Finds the first knot greater than m, so the copies go behind any equal knot and an
            // ascending list stays ascending.
            unsigned long j = 0;
            while (j < knots.GetSize() && !(m < knots[j]))
                ++j;
            knots.InsertAt(j, m, multiplicity);
            inserted = 1;
        }
    }
    return 1000;
}

// Fills order with indices into points, sorted by the parameter of each point's foot on the line;
// the points themselves stay where they are. Reversing D reverses the order. All parameters are
// computed before any index is added, so a failure leaves no partial order behind.
GkStatus gkgu_SortPointsAlongLine(const GkVector3d& P0, const GkVector3d& D, const GkTA<GkVector3d>& points,
                                  GkTA<unsigned long>& order)
{
    order.ReSet();
    double buffer[64];
    GkTA<double> params(64, buffer, 0);
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double t = 0.0;
        GkStatus const status = gkgu_LineClosestPoint(P0, D, points[i], t);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        params.Add(t);
    }
    for (unsigned long j = 0; j < params.GetSize(); ++j) {
        double const v = params[j];
        unsigned long const size = order.GetSize();
        // Points that arrive already sorted are simply appended. Equal parameters do not always
        // keep their index order: a tie with the last entry goes behind it, but a tie with a
        // smaller first entry goes in front.
        if (size == 0 || params[order[size - 1]] <= v) {
            order.Add(j);
        } else if (params[order[0]] >= v) {
            order.InsertAt(0, j, 1);
        } else {
            unsigned long lo = 0;
            unsigned long hi = size - 1;
            // Throughout the loop the parameter at lo is below v and the one at hi is not, so hi
            // is the slot to insert at. With 1,4,9 in order and v = 6, lo moves to 1, hi stays at
            // 2, and 6 goes in before 9.
            while (!(hi == lo + 1) && !(lo == hi)) {
                unsigned long const mid = (lo + hi) / 2;
                if (params[order[mid]] < v)
                    lo = mid;
                else
                    hi = mid;
            }
            order.InsertAt(hi, j, 1);
        }
    }
    return 1000;
}
