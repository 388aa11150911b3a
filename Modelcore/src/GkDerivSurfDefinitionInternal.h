#ifndef GKDERIVSURFDEFINITIONINTERNAL_H
#define GKDERIVSURFDEFINITIONINTERNAL_H

// Shared by the derivative-surface builders of the definition and of the
// edgeuse: the steps both take alike. Reports name the caller's family, so a
// helper that reports is handed it.

#include "GkVector2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkExtent2d;
class GkSurface;

// Deletes the object still held when the scope ends.
template <class T> class my_DeleteOnExit {
public:
    explicit my_DeleteOnExit(T*& object) : m_rObject(object) {}
    ~my_DeleteOnExit() { delete m_rObject; }
    my_DeleteOnExit(const my_DeleteOnExit&) = delete;
    my_DeleteOnExit& operator=(const my_DeleteOnExit&) = delete;

private:
    T*& m_rObject;
};

// A sample count asked for as a real number, clamped to what a count holds.
unsigned long my_deriv_clamped_count(double wanted);

// The cross-boundary derivative count the continuity selector asks for.
unsigned long my_deriv_order(int continuity);

// Angle between two directions folded into [0, pi/2].
long my_deriv_folded_angle(const GkVector3d& a, const GkVector3d& b, double& angle);

// The surface point of the first global solution for point; a failure is
// reported under family.
long my_deriv_first_solution(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point,
                             double tolerance, const char* family, GkVector2d& uv);

// The vector dropped into the surface's parameter plane at uv; a failure is
// reported under family.
long my_deriv_drop(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& vector, const char* family,
                   GkVector2d& duv);

// The corner patch skinned across two iso lines and the iso-derivative
// surfaces along them, which it borrows. Reports nothing.
long my_deriv_corner_skin(const GkContext& context, GkBSplineCurve* isoA, GkBSplineSurface* sideA,
                          GkBSplineCurve* isoB, GkBSplineSurface* sideB, double tolerance, unsigned long continuity,
                          GkBSplineSurface*& skinned);

// Joins the next piece of a run onto the composite made so far (its end to
// the piece's start, lines merged). The composite is read only through its
// record, but a first piece that keeps data beside it (a conic arc, a curve
// on a surface) joins nothing that leaves that data behind: it is turned into
// a plain copy of its record first, which then takes its place. A line stays
// a line, widened along a collinear piece; a piece it refuses is joined on a
// plain copy of its record instead. The caller reports a failure.
long my_deriv_join_composite(const GkContext& context, GkBSplineCurve*& composite, const GkBSplineCurve& piece);

#endif
