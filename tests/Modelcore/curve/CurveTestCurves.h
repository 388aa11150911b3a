#ifndef CURVETESTCURVES_H
#define CURVETESTCURVES_H

// Small curves with hand-checkable geometry for the tests of the generic
// curve algorithms: each is given by a function that writes the point and
// its first three derivatives; two functions meeting at a knot make a curve
// with a joint whose two sides the side flag selects.

#include "GkCurve.h"

#include <cmath>
#include <functional>
#include <vector>

namespace curve_tests {

// Writes C, C', C'' and C''' at t.
using Piece = std::function<void(double t, GkVector3d* d)>;

class PieceCurve : public GkCurve {
public:
    PieceCurve(Piece right, GkExtent1d interval, std::vector<double> knots = {})
        : GkCurve(3), m_right(std::move(right)), m_interval(interval), m_knots(std::move(knots))
    {
    }
    // Two pieces meeting at the knot: left below it, right from it on.
    PieceCurve(Piece left, Piece right, double knot, GkExtent1d interval)
        : GkCurve(3), m_left(std::move(left)), m_right(std::move(right)), m_interval(interval),
          m_knots({interval.GetMin(), knot, interval.GetMax()}), m_knot(knot), m_hasKnot(true)
    {
    }

    long Evaluate(double t, unsigned long n, int leftEval, GkVector3d* out) const override
    {
        ++evaluations;
        lastOrder = n;
        GkVector3d d[4];
        bool const left = m_hasKnot && (t < m_knot || (t == m_knot && !leftEval));
        (left ? m_left : m_right)(t, d);
        for (unsigned long i = 0; i <= n && i < 4; ++i)
            out[i] = d[i];
        return 1000;
    }
    long EvaluatePoint(double t, GkVector3d& point) const override { return Evaluate(t, 0, 1, &point); }
    GkExtent1d GetNaturalInterval() const override { return m_interval; }
    long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const override
    {
        knots.ReSet();
        if (multiplicities)
            multiplicities->ReSet();
        for (double k : m_knots)
            knots.Add(k);
        return 1000;
    }

    mutable unsigned long evaluations = 0;
    mutable unsigned long lastOrder = 0;

private:
    Piece m_left;
    Piece m_right;
    GkExtent1d m_interval;
    std::vector<double> m_knots;
    double m_knot = 0.0;
    bool m_hasKnot = false;
};

// p + t v.
inline Piece Line(GkVector3d p, GkVector3d v)
{
    return [=](double t, GkVector3d* d) {
        d[0] = p + t * v;
        d[1] = v;
        d[2] = GkVector3d(0, 0, 0);
        d[3] = GkVector3d(0, 0, 0);
    };
}

// The circle of radius r about the origin in z = 0 at angle w t.
inline Piece Circle(double r, double w = 1.0)
{
    return [=](double t, GkVector3d* d) {
        double const c = std::cos(w * t), s = std::sin(w * t);
        d[0] = GkVector3d(r * c, r * s, 0);
        d[1] = GkVector3d(-r * w * s, r * w * c, 0);
        d[2] = GkVector3d(-r * w * w * c, -r * w * w * s, 0);
        d[3] = GkVector3d(r * w * w * w * s, -r * w * w * w * c, 0);
    };
}

// The unit circle at angle a(t) = t + t^2: first derivative and curvature
// vector at 0 as the unit circle's, second derivative not.
inline Piece CircleAccelerated()
{
    return [](double t, GkVector3d* d) {
        double const a = t + t * t, a1 = 1 + 2 * t, a2 = 2;
        double const c = std::cos(a), s = std::sin(a);
        d[0] = GkVector3d(c, s, 0);
        d[1] = GkVector3d(-s * a1, c * a1, 0);
        d[2] = GkVector3d(-c * a1 * a1 - s * a2, -s * a1 * a1 + c * a2, 0);
        d[3] = GkVector3d(0, 0, 0);
    };
}

// The helix (cos t, sin t, t).
inline Piece Helix()
{
    return [](double t, GkVector3d* d) {
        double const c = std::cos(t), s = std::sin(t);
        d[0] = GkVector3d(c, s, t);
        d[1] = GkVector3d(-s, c, 1);
        d[2] = GkVector3d(-c, -s, 0);
        d[3] = GkVector3d(s, -c, 0);
    };
}

inline Piece Constant(GkVector3d p)
{
    return Line(p, GkVector3d(0, 0, 0));
}

} // namespace curve_tests

#endif
