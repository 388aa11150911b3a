#pragma once

#include "gkgu_tsect.h"

#include <cmath>

// Bodies of the small geometric routines that a hot caller elsewhere runs in
// line. Their reports name the routines' own source, wherever they are
// compiled.
#define GKGU_TSECT_REPORT(code) gkos_ErrorMessage((long)(code), "gkgu_tsect", __LINE__, (unsigned short const*)0)

namespace gkgu_tsect_internal {

inline GkStatus il_gkgu_LineClosestPoint(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q,
                                                double& t)
{
    double const dd = D.LengthSquared();
    if (dd < 1e-24) {
        GKGU_TSECT_REPORT(1007);
        return 1007;
    }
    t = (Q - P0).Dot(D) / dd;
    return 1000;
}

// Appends a point unless one already stored lies within tol of it.
inline GkStatus my_add_point(unsigned long& count, GkVector3d* points, double* values, double tol, GkVector3d point,
                             double value)
{
    for (unsigned long i = 0; i < count; ++i) {
        if ((point - points[i]).Length() < tol)
            return 1000;
    }
    if (count >= 2) {
        GKGU_TSECT_REPORT(1001);
        return 1001;
    }
    points[count] = point;
    values[count] = value;
    count = count + 1;
    return 1000;
}

// il_gkgu_IsPointOnSegment's steps for a chord D = B - A whose squared length
// dd the caller has made: the segment intersection tests two end points on each
// of its two chords, and the closest point on an unclamped chord is already
// the one whose distance was measured.
inline int my_on_chord(const GkVector3d& A, const GkVector3d& D, double dd, const GkVector3d& P, double tol,
                              double& dist, double& s)
{
    if (dd < 1e-24)
        return 0;
    double tt = (P - A).Dot(D) / dd;
    double const ld = ((A + tt * D) - P).Length();
    if (!(ld < tol))
        return 0;
    double sd = ld;
    if (tt < 0.0) {
        tt = 0.0;
        sd = ((A + tt * D) - P).Length();
    } else if (tt > 1.0) {
        tt = 1.0;
        sd = ((A + tt * D) - P).Length();
    }
    s = tt;
    if (sd < tol) {
        dist = sd;
        return 1;
    }
    return 0;
}

// il_gkgu_LinePlaneIntersect's parallel limit 1e-12 * D.GetMaxDimension() + 1e-24,
// with std::fabs for gkos_Fabs: the two differ only in the sign they give a
// zero or a NaN, which neither the comparisons of the largest size nor the
// limit made from it can see.
inline double my_parallel_limit(const GkVector3d& D)
{
    double m = std::fabs(D.x);
    double const ay = std::fabs(D.y);
    double const az = std::fabs(D.z);
    if (ay > m)
        m = ay;
    if (az > m)
        m = az;
    return 1e-12 * m + 1e-24;
}

// gkgu_SegmentSegmentIntersect of a1 b1 against a2 b2 for a caller that
// already holds the chords V = b1 - a1, W = b2 - a2 and their squared lengths
// vv, ww: the same tests and operations in the same order, without the copies
// and the chords made again. points must not share storage with the end
// points.
static inline GkStatus gkgu_SegmentSegmentIntersectChords(const GkVector3d& a1, const GkVector3d& b1,
                                                          const GkVector3d& a2, const GkVector3d& b2,
                                                          const GkVector3d& V, const GkVector3d& W, double vv,
                                                          double ww, double tol, unsigned long& count,
                                                          GkVector3d* points)
{
    count = 0;
    double values[2] = {0.0, 0.0};
    GkStatus status;
    double dist = 0.0;
    double s = 0.0;

    // End points within tol of the other segment come first; all stored points lie on the first segment.
    if (my_on_chord(a1, V, vv, a2, tol, dist, s)) {
        if ((status = my_add_point(count, points, values, tol, a1 + s * V, dist)) != 1000) {
            GKGU_TSECT_REPORT(status);
            return status;
        }
    }
    if (my_on_chord(a1, V, vv, b2, tol, dist, s)) {
        if ((status = my_add_point(count, points, values, tol, a1 + s * V, dist)) != 1000) {
            GKGU_TSECT_REPORT(status);
            return status;
        }
    }
    if (my_on_chord(a2, W, ww, a1, tol, dist, s)) {
        if ((status = my_add_point(count, points, values, tol, a1, dist)) != 1000) {
            GKGU_TSECT_REPORT(status);
            return status;
        }
    }
    if (my_on_chord(a2, W, ww, b1, tol, dist, s)) {
        if ((status = my_add_point(count, points, values, tol, b1, dist)) != 1000) {
            GKGU_TSECT_REPORT(status);
            return status;
        }
    }
    if (count == 2)
        return 1000;

    if (vv < 1e-24) {
        GKGU_TSECT_REPORT(1001);
        return 1001;
    }
    if (ww < 1e-24) {
        GKGU_TSECT_REPORT(1001);
        return 1001;
    }
    // il_gkgu_LineLineClosestPoint's steps, less its tests of the two chords'
    // lengths, which they have just passed; a failure there means parallel
    // lines, and the end point tests have said all there is.
    double t = 0.0;
    {
        GkVector3d n = V * W;
        if (n.LengthSquared() < 1e-24)
            return 1000;
        if ((status = n.Unitize()) != 1000) {
            GKGU_TSECT_REPORT(status);
            return 1000;
        }
        GkVector3d Ka = n * V;
        if ((status = Ka.Unitize()) != 1000) {
            GKGU_TSECT_REPORT(status);
            return 1000;
        }
        GkVector3d Kb = n * W;
        if ((status = Kb.Unitize()) != 1000) {
            GKGU_TSECT_REPORT(status);
            return 1000;
        }
        // Each line against the plane that holds the other line and the common normal.
        if (Kb.LengthSquared() < 1e-24) {
            GKGU_TSECT_REPORT(1007);
            return 1000;
        }
        double const dn1 = V.Dot(Kb);
        if (std::fabs(dn1) < my_parallel_limit(V))
            return 1000;
        double const a = -(a1.Dot(Kb) - Kb.Dot(a2)) / dn1;
        if (Ka.LengthSquared() < 1e-24) {
            GKGU_TSECT_REPORT(1007);
            return 1000;
        }
        double const dn2 = W.Dot(Ka);
        if (std::fabs(dn2) < my_parallel_limit(W))
            return 1000;
        double const b = -(a2.Dot(Ka) - Ka.Dot(a1)) / dn2;
        s = a;
        t = b;
    }

    int clamped = 0;
    if (s < 0.0) {
        s = 0.0;
        clamped = 1;
    } else if (s > 1.0) {
        s = 1.0;
        clamped = 1;
    }
    GkVector3d p1 = a1 + s * V;
    if (clamped && (status = il_gkgu_LineClosestPoint(a2, W, p1, t)) != 1000) {
        GKGU_TSECT_REPORT(status);
        return status;
    }
    clamped = 0;
    if (t < 0.0) {
        t = 0.0;
        clamped = 1;
    } else if (t > 1.0) {
        t = 1.0;
        clamped = 1;
    }
    GkVector3d const p2 = a2 + t * W;
    if (clamped) {
        if ((status = il_gkgu_LineClosestPoint(a1, V, p2, s)) != 1000) {
            GKGU_TSECT_REPORT(status);
            return status;
        }
        if (s < 0.0)
            s = 0.0;
        if (s > 1.0)
            s = 1.0;
        p1 = a1 + s * V;
    }
    double const d = (p1 - p2).Length();
    if (d > tol)
        return 1000;
    if (count == 0) {
        points[0] = p1;
        values[0] = d;
        count = 1;
    } else if (count == 1) {
        if ((p1 - points[0]).Length() > 10.0 * tol) {
            points[1] = p1;
            values[1] = d;
            count = 2;
        } else if (d < values[0] && values[0] > tol / 30.0) {
            points[0] = p1;
            values[0] = d;
        }
    }
    return 1000;
}

} // namespace gkgu_tsect_internal
