#ifndef SSIFIXTURES_H
#define SSIFIXTURES_H

// Surfaces with known intersections, all as B-spline surfaces: rational
// cylinders along any axis, spheres, tori and bilinear plane patches, and
// checks of intersection output against implicit equations.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "surface/SurfaceFixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace ssi_fixtures {

using surf_fixtures::Counts;
using surf_fixtures::Doubles;
using surf_fixtures::UnitCircle;

// A cylinder of radius r about the axis through the origin: the circle runs
// in the plane of unit vectors e1, e2, the rulings along e3 from h0 to h1.
inline GkBSplineSurface* Cylinder(GkContext const& ctx, double r, const GkVector3d& e1, const GkVector3d& e2,
                                  const GkVector3d& e3, double h0, double h1)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            points.Add(e1 * (r * cx[i]) + e2 * (r * cy[i]) + e3 * (j ? h1 : h0));
            weights.Add(cw[i]);
        }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<unsigned long> vm = Counts({2, 2});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkTA<double> vk = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// A torus about the z axis with major radius R and tube radius a; the tube
// circle starts (v = 0) at the inner equator, so the outer equator and the
// top lie inside the parameter box.
inline GkBSplineSurface* Torus(GkContext const& ctx, double R, double a, const GkVector3d& centre)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            // Tube control polygon of the circle rotated by half a turn.
            double const rad = -cx[j], z = -cy[j];
            // The torus net: the tube point swept by the axis circle; the
            // radial control values scale with the circle's control points.
            points.Add(centre + GkVector3d((R + a * rad) * cx[i], (R + a * rad) * cy[i], a * z));
            weights.Add(cw[i] * cw[j]);
        }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, um, uk, uk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// The sphere of radius r about the centre: u around the z axis, v from the
// south pole to the north pole.
inline GkBSplineSurface* Sphere(GkContext const& ctx, double r, const GkVector3d& centre)
{
    std::vector<double> cx, cy, cw;
    UnitCircle(cx, cy, cw);
    double const h = std::sqrt(0.5);
    double const rho[5] = {0, 1, 1, 1, 0};
    double const z[5] = {-1, -1, 0, 1, 1};
    double const sw[5] = {1, h, 1, h, 1};
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<double> weights(0, nullptr, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 5; ++j) {
            points.Add(centre + GkVector3d(r * rho[j] * cx[i], r * rho[j] * cy[i], r * z[j]));
            weights.Add(cw[i] * sw[j]);
        }
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> um = Counts({3, 2, 2, 2, 3});
    GkTA<unsigned long> vm = Counts({3, 2, 3});
    GkTA<double> uk = Doubles({0, 0.25, 0.5, 0.75, 1});
    GkTA<double> vk = Doubles({0, 0.5, 1});
    GkBSplineSurface::CreateCanonical(ctx, 2, 2, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, &weights, nullptr, s);
    return s;
}

// The bilinear patch P0 + u U + v V, u and v in [0, 1].
inline GkBSplineSurface* Plane(GkContext const& ctx, const GkVector3d& P0, const GkVector3d& U, const GkVector3d& V)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(P0 + U * i + V * j);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// A bicubic n x n patch over [0, 1]^2 whose height is a smooth bump plus a
// tilt: z = tilt (x - 0.5) + amp sin(pi x) sin(pi y), spread over size.
inline GkBSplineSurface* Bumpy(GkContext const& ctx, unsigned long n, double size, double tilt, double amp,
                               double shift)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = 0; j < n; ++j) {
            double const x = (double)i / (n - 1), y = (double)j / (n - 1);
            points.Add(GkVector3d(x * size, y * size,
                                  shift + tilt * (x - 0.5) * size +
                                      amp * std::sin(3.14159 * x) * std::sin(3.14159 * y + 0.3 * x)));
        }
    std::vector<double> knots{0.0};
    std::vector<unsigned long> mult{4};
    for (unsigned long k = 1; k + 3 < n; ++k) {
        knots.push_back((double)k / (n - 3));
        mult.push_back(1);
    }
    knots.push_back(1.0);
    mult.push_back(4);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts(mult);
    GkTA<double> k = Doubles(knots);
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The knots (marched points) of an output curve.
inline std::vector<double> CurveKnots(const GkCurve& curve)
{
    std::vector<double> out;
    const GkBSplineCurve* b = static_cast<const GkBSplineCurve*>(&curve);
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> mult(0, nullptr, 0);
    GkTA<GkVector3d> pts(0, nullptr, 0);
    GkTA<double> w(0, nullptr, 0);
    unsigned long dim = 0, degree = 0;
    GkBSplineCurveForm form;
    GkKnotType kt;
    b->GetCanonical(dim, degree, pts, form, mult, knots, kt, w);
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        out.push_back(knots[i]);
    return out;
}

// Polyline length of a curve over n steps.
inline double CurveLength(const GkCurve& curve, int n = 400)
{
    GkExtent1d const I = curve.GetNaturalInterval();
    GkVector3d prev;
    curve.EvaluatePoint(I.GetMin(), prev);
    double L = 0.0;
    for (int i = 1; i <= n; ++i) {
        GkVector3d p;
        curve.EvaluatePoint(I.GetMin() + (I.GetMax() - I.GetMin()) * i / n, p);
        L += (p - prev).Length();
        prev = p;
    }
    return L;
}

// The section of the cylinder y^2 + z^2 = r^2 by the plane through O with
// unit normal n (n.x not 0), kept to x in [x0, x1]: a function of the angle
// t = atan2(z, y) about the axis, so each piece of it is an interval of t.
struct CylinderSection {
    GkVector3d O, n;
    double r, x0, x1;

    static constexpr double kTwoPi = 6.283185307179586;

    double X(double t) const { return (n.Dot(O) - r * (n.y * std::cos(t) + n.z * std::sin(t))) / n.x; }
    double Speed(double t) const
    {
        double const dx = r * (n.y * std::sin(t) - n.z * std::cos(t)) / n.x;
        return std::sqrt(r * r + dx * dx);
    }
    static double Turn(double t)
    {
        t = std::fmod(t, kTwoPi);
        return t < 0.0 ? t + kTwoPi : t;
    }
    // Adds [a, a + sweep] (sweep in [0, 2 pi]) to out as intervals of [0, 2 pi].
    static void AddArc(double a, double sweep, std::vector<std::pair<double, double>>& out)
    {
        a = Turn(a);
        if (a + sweep <= kTwoPi) {
            out.push_back({a, a + sweep});
        } else {
            out.push_back({a, kTwoPi});
            out.push_back({0.0, a + sweep - kTwoPi});
        }
    }
    // The angles of the section inside the slab, in closed form: x is
    // linear in cos(t - psi).
    std::vector<std::pair<double, double>> Inside() const
    {
        double const rho = std::sqrt(n.y * n.y + n.z * n.z), psi = std::atan2(n.z, n.y), d = n.Dot(O);
        double c1 = (d - n.x * x1) / (r * rho), c2 = (d - n.x * x0) / (r * rho);
        if (c1 > c2)
            std::swap(c1, c2);
        std::vector<std::pair<double, double>> out;
        if (c1 > 1.0 || c2 < -1.0)
            return out;
        double const lo = std::acos(std::min(1.0, c2)), hi = std::acos(std::max(-1.0, c1));
        if (lo <= 0.0) {
            AddArc(psi - hi, 2.0 * hi, out);
        } else {
            AddArc(psi + lo, hi - lo, out);
            AddArc(psi - hi, hi - lo, out);
        }
        return out;
    }
    // Length over [a, b] by 8-point Gauss rules on panels of 1e-4 radians
    // at most (the speed is a smooth sinusoid).
    double Length(double a, double b) const
    {
        static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                    0.9602898564975363};
        static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                    0.1012285362903763};
        int const panels = std::max(1, (int)std::ceil((b - a) / 1e-4));
        double L = 0.0;
        for (int k = 0; k < panels; ++k) {
            double const p0 = a + (b - a) * k / panels, h = 0.5 * (b - a) / panels, m = p0 + h;
            for (int i = 0; i < 4; ++i)
                L += h * w[i] * (Speed(m - h * x[i]) + Speed(m + h * x[i]));
        }
        return L;
    }
    double Length(const std::vector<std::pair<double, double>>& set) const
    {
        double L = 0.0;
        for (auto const& i : set)
            L += Length(i.first, i.second);
        return L;
    }
    double Angle(const GkVector3d& p) const { return Turn(std::atan2(p.z, p.y)); }
};

// What pieces of a plane/cylinder section give against the exact section:
// their total length, the length of the section no piece runs over, and the
// largest distance of a piece's points from either surface or outside the
// slab.
struct SectionCheck {
    double total = 0.0, uncovered = 0.0, off = 0.0;
};

inline SectionCheck CheckSection(const CylinderSection& s, const GkTA<GkCurve*>& curves)
{
    SectionCheck out;
    std::vector<std::pair<double, double>> covered;
    for (unsigned long k = 0; k < curves.GetSize(); ++k) {
        GkCurve const& c = *curves[k];
        GkExtent1d const I = c.GetNaturalInterval();
        double length = 0.0;
        c.Length(I, 1e-9, length);
        out.total += length;
        GkVector3d p;
        for (int i = 0; i <= 100; ++i) {
            c.EvaluatePoint(I.Evaluate(i / 100.0), p);
            double const slab = std::max(0.0, std::max(s.x0 - p.x, p.x - s.x1));
            out.off = std::max({out.off, std::fabs(s.n.Dot(p - s.O)),
                                std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - s.r), slab});
        }
        // A piece runs one way round the axis from its start to its end,
        // through its middle.
        GkVector3d a, m, b;
        c.EvaluatePoint(I.GetMin(), a);
        c.EvaluatePoint(I.Evaluate(0.5), m);
        c.EvaluatePoint(I.GetMax(), b);
        double const ta = s.Angle(a), tm = s.Angle(m), tb = s.Angle(b);
        double const sweep = CylinderSection::Turn(tb - ta), toMiddle = CylinderSection::Turn(tm - ta);
        if (toMiddle <= sweep)
            CylinderSection::AddArc(ta, sweep, covered);
        else
            CylinderSection::AddArc(tb, CylinderSection::kTwoPi - sweep, covered);
    }
    std::sort(covered.begin(), covered.end());
    for (auto const& e : s.Inside()) {
        double at = e.first;
        for (auto const& c : covered) {
            if (c.second <= at)
                continue;
            if (c.first >= e.second)
                break;
            if (c.first > at)
                out.uncovered += s.Length(at, c.first);
            at = std::max(at, c.second);
        }
        if (at < e.second)
            out.uncovered += s.Length(at, e.second);
    }
    return out;
}

} // namespace ssi_fixtures

#endif
