#include "GkVector3d.h"

#include "GkTArray.h"

#include <cmath>
#include <cstdio>

void GkVector3d::Dump() const
{
    char buf[1200]; // room for three values near the largest double
    snprintf(buf, sizeof buf, " [%16.16lf,%16.16lf,%16.16lf] ", x, y, z);
    gkos_WriteBuffer(buf);
}

long GkVector3d::CCWAngleBetween(const GkVector3d& a, const GkVector3d& b, double& angle) const
{
    GkVector3d const& n = *this;
    // About the axis (0, 0, 1), zeros of either sign across it (the unit
    // normal of a triangle of a parameter-space polygon, which the ear
    // searches ask), the two cross products below leave of a finite vector
    // exactly its first two coordinates and a zero: every product with a
    // zero of n is a zero, every one with its 1 exact. The measure below is
    // then made on those coordinates directly; the zeros' signs change no
    // sum that is not itself a zero, nor the arc cosine of a zero or a sign
    // test. Whatever the general measure would refuse goes to it.
    if (n.x == 0.0 && n.y == 0.0 && n.z == 1.0 &&
        (a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z) == 0.0) {
        const double a2 = a.x * a.x + a.y * a.y;
        if (a2 < 1e-24) {
            angle = 0.0;
            return 1000;
        }
        const double b2 = b.x * b.x + b.y * b.y;
        if (b2 < 1e-24) {
            angle = 0.0;
            return 1000;
        }
        const double la = gkos_Sqrt(a2), lb = gkos_Sqrt(b2);
        if (la >= 1e-12 && lb >= 1e-12) {
            double c = (a.x * b.x + a.y * b.y) / (la * lb);
            if (c > 0.99999999999999)
                c = 1.0;
            if (c < -0.99999999999999)
                c = -1.0;
            double w = gkos_ArcCosine(c);
            if (a.x * b.y - a.y * b.x < 0.0)
                w = -w;
            angle = w;
            return 1000;
        }
    }
    // The parts of a and b perpendicular to the axis (scaled by |n|^2).
    GkVector3d const pa = (n * a) * n;
    if (pa.LengthSquared() < 1e-24) {
        angle = 0.0;
        return 1000;
    }
    GkVector3d const pb = (n * b) * n;
    if (pb.LengthSquared() < 1e-24) {
        angle = 0.0;
        return 1000;
    }
    double w = 0.0;
    long const status = pa.AngleBetween(pb, w);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if ((pa * pb).Dot(n) < 0.0)
        w = -w;
    angle = w;
    return 1000;
}

int GkVector3d::IsInsideSector(const GkVector3d& A, const GkVector3d& B, const GkVector3d& C) const
{
    GkVector3d a(A), b(B), c(C), t(*this);
    long status;
    if ((status = a.Unitize()) != 1000)
        GK_REPORT(status);
    if ((status = b.Unitize()) != 1000)
        GK_REPORT(status);
    if ((status = c.Unitize()) != 1000)
        GK_REPORT(status);
    if ((status = t.Unitize()) != 1000)
        GK_REPORT(status);

    GkVector3d const n = a * b;
    if (n.LengthSquared() < 1e-24) {
        GK_REPORT(1001);
        return 0;
    }

    // The end lies well out of the plane of start and middle: decide by the
    // side of the plane through start and end.
    if (gkos_Fabs(n.Dot(c)) > std::cos(1.3962634015954636)) {
        GkVector3d o = a * c;
        if (o.LengthSquared() > 1e-24) {
            if ((status = o.Unitize()) != 1000)
                GK_REPORT(status);
            return o.Dot(b) * o.Dot(t) > 0.0 ? 1 : 0;
        }
    }

    double aC = 0.0;
    double aT = 0.0;
    if ((status = n.CCWAngleBetween(a, c, aC)) != 1000)
        GK_REPORT(status);
    if ((status = n.CCWAngleBetween(a, t, aT)) != 1000)
        GK_REPORT(status);

    if (gkos_Fabs(aC) < 1e-6)
        return 0; // an empty sector
    if (aC < -1e-6)
        aC += 6.283185307179586;

    if (gkos_Fabs(aT) < 1e-6 && (t - a).Dot(b) < -1e-12)
        return 0;
    if (gkos_Fabs(aT - aC) < 1e-6) {
        GkVector3d w = c * n;
        w.Unitize();
        if ((t - c).Dot(w) < -1e-12)
            return 0;
    }

    if (aT < 0.0)
        aT += 6.283185307179586;
    return aT < aC ? 1 : 0;
}

long GkVector3d::MakeUnitOrthoVectors(const GkVector3d* ref, GkVector3d& zAxis, GkVector3d& xAxis,
                                      GkVector3d& yAxis) const
{
    zAxis = *this;
    long const status = zAxis.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (ref) {
        yAxis = zAxis * *ref;
        if (yAxis.LengthSquared() > 1e-24) {
            yAxis.Unitize();
            xAxis = yAxis * zAxis;
            xAxis.Unitize();
            return 1000;
        }
    }
    // No reference, or one along the axis: fall back to world Y, then world Z.
    yAxis = zAxis * GkVector3d(0.0, 1.0, 0.0);
    if (yAxis.LengthSquared() < 1e-24) {
        yAxis = zAxis * GkVector3d(0.0, 0.0, 1.0);
        if (yAxis.LengthSquared() < 1e-24) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    yAxis.Unitize();
    xAxis = yAxis * zAxis;
    xAxis.Unitize();
    return 1000;
}

double CoTangent(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c)
{
    GkVector3d const u = a - b;
    GkVector3d const w = c - b;
    double const s = (w * u).Length();
    if (s < 1e-12)
        return 1.0;
    return w.Dot(u) / s;
}

// Generalised barycentric (Wachspress) coordinates of this point in a triangle
// or quadrilateral, by the cotangent formula.
long GkVector3d::BaryCentric(const GkTA<GkVector3d>& poly, GkTA<double>& weights) const
{
    unsigned long const n = poly.GetSize();
    weights.SetSize(n);
    for (unsigned long i = 0; i < n; ++i)
        weights[i] = 0.0;
    if (n > 4)
        return 0;

    GkVector3d const& P = *this;
    double const tol = 1e-12 * (1.0 + P.GetMaxDimension());
    // On the line of an edge the cotangents degenerate: interpolate along it.
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long const j = (i + 1) % n;
        GkVector3d const vi = poly[i];
        GkVector3d const vj = poly[j];
        if (((vj - vi) * (P - vi)).Length() < tol) {
            double const d1 = (P - vi).Length();
            double const d2 = (P - vj).Length();
            if (d1 + d2 == 0.0) {
                // A repeated vertex with the point on it: all weight there.
                weights[i] = 1.0;
                return 1000;
            }
            weights[i] = d2 / (d1 + d2);
            weights[j] = d1 / (d1 + d2);
            return 1000;
        }
    }

    double sum = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long const p = (n + i - 1) % n;
        unsigned long const j = (i + 1) % n;
        GkVector3d const vi = poly[i];
        double const d = (P - vi).LengthSquared();
        if (d >= 1e-24) {
            double const w = (CoTangent(P, vi, poly[p]) + CoTangent(P, vi, poly[j])) / d;
            weights[i] = w;
            sum += w;
        }
    }
    for (unsigned long i = 0; i < n; ++i)
        weights[i] = weights[i] / sum;
    return 1000;
}
