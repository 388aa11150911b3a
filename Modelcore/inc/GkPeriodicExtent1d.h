#ifndef GKPERIODICEXTENT1D_H
#define GKPERIODICEXTENT1D_H

// An interval on a periodic parameter such as an angle: a circle of
// circumference period on which 0 and period are the same point, the seam.
// With min <= max the interval is [min, max]; with min > max it runs across
// the seam, [min, period] together with [0, max]. A plain value: no base, no
// allocation.

#include "gkos_error.h"

// How two periodic intervals meet (written by Intersect).
enum GkPeriodicExtentIntersectionType {
    GK_PEI_DISJOINT = 0,
    GK_PEI_ONE_PIECE = 1,
    GK_PEI_ONE_POINT = 2,
    GK_PEI_TWO_POINTS = 3,
    GK_PEI_TWO_PIECES = 4,
    GK_PEI_PIECE_AND_POINT = 5
};

class GkPeriodicExtent1d {
public:
    double m_dMin;
    double m_dMax;
    double m_dPeriod;
    int m_bFullPeriod;

    // The whole circle [0, period].
    explicit GkPeriodicExtent1d(double period) : m_dMin(0.0), m_dMax(period), m_dPeriod(period), m_bFullPeriod(1) {}
    GkPeriodicExtent1d(double min, double max, double period);
    GkPeriodicExtent1d(const GkPeriodicExtent1d&) = default;
    GkPeriodicExtent1d& operator=(const GkPeriodicExtent1d&) = default;
    ~GkPeriodicExtent1d() = default;

    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    int ContainsFullPeriod() const { return m_bFullPeriod; }
    GkStatus SetMinMax(double min, double max);
    void AssertValid() const;
    void Dump() const;

    double NormalizeValue(double v) const;
    int ContainsValue(double v) const;
    int IsValueOnBoundary(double v, double tol) const;
    double GetLength() const;
    double Evaluate(double t) const;
    int GetTLeftEval(double t) const;

    void AddValue(double v, int atMax);
    void Normalize();
    void Invert();
    void ExpandAbsolute(double d);
    void ShiftBy(double d);

    // Both operands have the same period.
    int IsContainedBy(const GkPeriodicExtent1d& other) const;
    int AreDisjoint(const GkPeriodicExtent1d& other) const;
    GkStatus Union(const GkPeriodicExtent1d& other, GkPeriodicExtent1d& result) const;
    GkStatus Intersect(const GkPeriodicExtent1d& other, GkPeriodicExtent1d& first, GkPeriodicExtent1d& second,
                       GkPeriodicExtentIntersectionType& type) const;
};

#endif
