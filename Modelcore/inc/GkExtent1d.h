#ifndef GKEXTENT1D_H
#define GKEXTENT1D_H

// The closed interval [min, max] of doubles: parameter ranges of curves and
// surfaces, solver domains, one-dimensional bounds. A plain value: no base, no
// allocation, copied freely.
//
// The empty interval is [+1e20, -1e20]: it contains nothing, AddValue(v) turns
// it into [v, v], and it is neutral for Union (after an assertion, since it is
// not a valid interval).

#include "gkos_error.h"
#include "gkos_math.h"

class GkExtent1d {
public:
    double m_dMin;
    double m_dMax;

    GkExtent1d() { Init(); }
    GkExtent1d(double value) : m_dMin(value), m_dMax(value) {}
    // Inline: every curve interval is made through here.
    GkExtent1d(double min, double max) : m_dMin(min), m_dMax(max)
    {
        if (min > max)
            my_Reversed();
    }
    GkExtent1d(const GkExtent1d&) = default;
    GkExtent1d& operator=(const GkExtent1d&) = default;
    ~GkExtent1d() = default;

    void Init()
    {
        m_dMin = 1e20;
        m_dMax = -1e20;
    }

    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    double GetLength() const { return m_dMax - m_dMin; }
    GkStatus SetMinMax(double min, double max);

    // Two independent tests, so that the empty interval becomes [v, v].
    void AddValue(double v)
    {
        if (v < m_dMin)
            m_dMin = v;
        if (v > m_dMax)
            m_dMax = v;
    }

    void ExpandAbsolute(double d);
    void AssertValid() const { GK_ASSERT(m_dMin <= m_dMax); }
    void Dump() const;

    // Both ends belong to the interval; no tolerance.
    int ContainsValue(double v) const { return (m_dMin <= v && v <= m_dMax) ? 1 : 0; }

    double ClampValue(double v) const
    {
        if (v < m_dMin)
            return m_dMin;
        if (v > m_dMax)
            return m_dMax;
        return v;
    }

    int IsValueOnBoundary(double v, double tol) const
    {
        return (gkos_Fabs(v - m_dMin) < tol || gkos_Fabs(v - m_dMax) < tol) ? 1 : 0;
    }

    // The midpoint itself is evaluated from the left.
    int GetTLeftEval(double t) const { return t <= (m_dMin + m_dMax) / 2.0 ? 1 : 0; }

    // Defined here: the tree walks test every node's interval.
    int IsContainedBy(const GkExtent1d& other) const
    {
        // The tolerance comes from this interval only.
        double const tol = 1e-12 * (gkos_Fabs(m_dMin) + 1.0 + gkos_Fabs(m_dMax));
        return (other.m_dMin <= m_dMin + tol && other.m_dMax >= m_dMax - tol) ? 1 : 0;
    }
    int AreDisjoint(const GkExtent1d& other) const;

    double Evaluate(double t) const
    {
        if (t <= 0.0)
            return m_dMin;
        if (t >= 1.0)
            return m_dMax;
        return m_dMin + (m_dMax - m_dMin) * t;
    }

    GkStatus Inversion(double v, double& t) const;
    double SnapToEnd(double v, double fraction) const;
    double PeriodicWrap(double v) const;

    // result may be either operand.
    void Union(const GkExtent1d& other, GkExtent1d& result) const;
    GkStatus Intersect(const GkExtent1d& other, GkExtent1d& result) const;

private:
    void my_Reversed();
};

#endif
