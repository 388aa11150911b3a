#ifndef QXSPXSATINTERNAL_H
#define QXSPXSATINTERNAL_H

// Helpers shared by the sources of the SAT translation. Each source names its
// own kSource before it includes this header.

#include "QxSatInternal.h"
#include "QxSpxSat.h"

#include <set>
#include <vector>

// Appends to a container of the exchange library and confirms the change.
template <class C, class T>
long QxSatPush(C& container, T const& value)
{
    container.push_back(value);
    return QxFOIsOkay(container);
}

// Walks a ring of records of class T from first along the reference that
// next gives, calling visit (number, record) for each. The walk ends at -1,
// at a missing record or one of another class (1001 instead when
// missingFails), or back at the first record. A ring that closes on another
// of its records would be walked for ever: it gives 1001.
template <class T, class Next, class Visit>
long QxSatWalkRing(QxSatFile const& file, int first, Next next, Visit visit, bool missingFails = false)
{
    std::set<int> seen;
    for (int n = first; n >= 0;) {
        T* record = T::Get(file, n);
        if (!record)
            return missingFails ? 1001 : 1000;
        if (!seen.insert(n).second)
            return 1001;
        long status = visit(n, *record);
        if (status != 1000)
            return status;
        n = next(*record);
        if (n == first)
            break;
    }
    return 1000;
}

// Whether the text is the word; a text in its error state is no word.
inline bool QxSatIs(QxStdString const& text, char const* word)
{
    return QxFOIsOkay(text) == 1000 && text == word;
}

// Moves the object held by from into to, which may hold a base class.
template <class To, class From>
void QxSatHandOver(QxStdAutoPtr<From>& from, QxStdAutoPtr<To>& to)
{
    to.reset(from.release());
}

// The curve geometry an edge names (an intcurve, a straight or an ellipse),
// or null for anything else.
inline QxSatCurveBase const* QxSatEdgeGeometry(QxSatFile& file, QxSatEntityEdge const& edge)
{
    if (QxSatEntityIntcurve* c = QxSatEntityIntcurve::Get(file, edge.m_curve))
        return &c->m_curve;
    if (QxSatEntityStraight* s = QxSatEntityStraight::Get(file, edge.m_curve))
        return &s->m_curve;
    if (QxSatEntityEllipse* e = QxSatEntityEllipse::Get(file, edge.m_curve))
        return &e->m_curve;
    return nullptr;
}

// The NURBS form written for a neutral surface: made on the workspace with
// the surface's MakeNurbs and, where its normal runs against the surface's
// own, with u and v exchanged so that a face's sense stays right.
long QxSpxSatMakeForm(QxSpxSurface const* s, double tolerance, stacks* workspace, surface*& form);

// A face's neutral surface and the NURBS form written for it. A
// parameter-space curve of the face runs in the neutral surface's
// parameters; another reader takes it in the form's, so it is carried over:
// exactly where the form's parameters are an affine image of the neutral
// ones (planes, B-spline surfaces, exchanged u and v), else as a piecewise
// cubic through the images of the curve's points, broken where it crosses a
// knot line of the form and refined until it stays within a fraction of the
// tolerance of them.
class QxSpxSatFaceForm {
public:
    QxSpxSatFaceForm() = default;
    QxSpxSatFaceForm(QxSpxSatFaceForm const&) = delete;
    QxSpxSatFaceForm& operator=(QxSpxSatFaceForm const&) = delete;

    long Make(QxSpxSurface const* neutral, double tolerance);
    surface const* GetForm() const { return m_form; }
    // The curve c, in the neutral surface's parameters, in the form's
    // parameters over the same range, made on the workspace.
    long MapCurve(curve const* c, stacks* workspace, curve*& mapped);

private:
    struct Sample {
        double t;
        double a, b;
        double da, db;
    };
    long Analyse();
    long Point3(curve const* c, double t, point& p) const;
    long Solve(point const& p, double& a, double& b) const;
    long Image(curve const* c, double t, double& a, double& b) const;
    long Tangent(curve const* c, double t, double t0, double t1, double a, double b, short sideA, short sideB,
                 double& da, double& db) const;
    void Bezier(Sample const& s0, Sample const& s1, point controls[4]) const;
    long MapAffine(curve const* c, stacks* workspace, curve*& mapped) const;
    long MapFitted(curve const* c, stacks* workspace, curve*& mapped) const;
    void Snap(double& a, double& b) const;
    void Clamp(double& a, double& b) const;

    QxSpxStack m_stack;
    QxSpxSurface const* m_neutral = nullptr;
    surface* m_form = nullptr;
    double m_tolerance = 0.0;
    double m_u0 = 0.0, m_u1 = 0.0, m_v0 = 0.0, m_v1 = 0.0;
    double m_a0 = 0.0, m_a1 = 0.0, m_b0 = 0.0, m_b1 = 0.0;
    std::vector<double> m_knotsA, m_knotsB;
    // The affine map (a, b) = m_offset + m_matrix (u, v), exact or a guess.
    bool m_analysed = false;
    bool m_exact = false;
    double m_matrix[2][2] = {{1.0, 0.0}, {0.0, 1.0}};
    double m_offset[2] = {0.0, 0.0};
};

#endif
