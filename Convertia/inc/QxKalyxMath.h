/*
 * Rebuilds geometry from samples and analytic shapes: curves through points, surfaces through
 * sections, intersection curves of two surfaces, and the cross sections of rolling-ball blends.
 * Points get parameters, the parameters give knots, and a collocation matrix then yields control
 * points; sweeps and sampled intersections end in the same B-spline forms. Intersections start
 * from a chart of approximate points that is pulled onto both surfaces, either by a Newton
 * iteration on implicit equations or by dropping points on kernel surfaces. Blends ask two
 * supports where a ball on the spine touches them. The classes that refer to surfaces, supports or
 * spines largely borrow them, so the lifetimes of those objects matter to callers.
 */
#ifndef QXKALYXMATH_H
#define QXKALYXMATH_H

// Bridge geometry math: the special geometry the neutral/kernel conversion
// rebuilds from samples. Here: interpolation of points by B-spline curves
// and skinning of compatible sections into surfaces. Flat knot vectors hold
// every knot as often as its multiplicity.

#include "GkTArray.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "QxCommon.h"
#include "QxSpxObject.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdString.h"
#include "QxStdVector.h"

class GkAxis2Placement;
class GkBSplineCurve;
class GkCurve;
class GkExtent1d;
// Unlike its neighbours in this list, this type is also held by value, in
// QxBlendSupportSystemSurface. Its full definition therefore has to arrive through an include
// above that class; the declaration here only serves the pointer and reference uses.
class QxCoordinateSystem;
class QxSpxCone;
class QxSpxCurve;
class QxSpxCylinder;
class QxSpxPlane;
class QxSpxSphere;
class QxSpxSurface;
class GkBSplineSurface;
class GkContext;
class GkMatrix;
class GkSurface;

long GetPointParameters(QxStdVector<GkVector3d> const& points, QxStdVector<double>& parameters);
// A curve of degree p with n control points needs n + p + 1 flat knots. Interpolating 5 points
// with a cubic thus takes 9 knots, for example 0 four times, one inner knot, and 1 four times.
// Parameters and knots must fit each other: if a basis function is zero at its own parameter, the
// matrix built from them is singular.
long GetKnotsFromParameters(QxStdVector<double> const& parameters, unsigned int degree, QxStdVector<double>& knots);
// Each row holds the basis function values at one parameter, so the matrix depends on parameters,
// degree and knots but not on the points. The pivots come as a bare pointer without a length: the
// caller provides the room, one entry per row, and must keep them together with the matrix for the
// solve.
long SetUpCoefficientMatrix(unsigned int n, QxStdVector<double> const& parameters, unsigned int degree,
                            QxStdVector<double> const& knots, GkMatrix& matrix, unsigned long* pivots);
// Matrix and points are separate here so that one factored matrix can serve many point sets. The
// matrix is const for that reason; PolynomialArcCreator builds on this reuse. Matrix and pivots
// must come from the same setup call, since pivots record the row exchanges of that one
// factorisation.
long SolveMatrixForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& weights,
                                 GkMatrix const& matrix, unsigned long* pivots,
                                 QxStdVector<GkVector3d>& controlPoints, QxStdVector<double>& solvedWeights);
// Takes parameters and knots in place of a matrix, so the caller gets no factorisation to keep.
// For several point sets with the same parameters and knots, the two separate steps above avoid
// repeating the setup.
long SolveForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& weights,
                           QxStdVector<double> const& parameters, unsigned int degree,
                           QxStdVector<double> const& knots, QxStdVector<GkVector3d>& controlPoints,
                           QxStdVector<double>& solvedWeights);
// The form without weights, for polynomial curves, where the weight of each point is 1 and needs
// no solving.
long SolveForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& parameters,
                           unsigned int degree, QxStdVector<double> const& knots,
                           QxStdVector<GkVector3d>& controlPoints);
// Uses the caller's parameters, one per point. That is the form to take when several curves must
// share a parametrisation, as sections meant for skinning do.
long InterpolateCurve(GkContext const& context, unsigned int dimension, unsigned int degree,
                      QxStdVector<double> const& parameters, QxStdVector<GkVector3d> const& points,
                      GkBSplineCurve*& curve);
long InterpolateCurve(GkContext const& context, unsigned int dimension, unsigned int degree,
                      QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve,
                      QxStdVector<double>* parameters);
// Splits a flat vector into distinct values and their counts. The flat knots 0, 0, 0, 0, 0.5, 1,
// 1, 1, 1 become the values 0, 0.5, 1 with the multiplicities 4, 1, 4. Equal knots have to stand
// next to each other, which a non-decreasing knot vector ensures.
void MakeGkKnots(QxStdVector<double> const& knots, GkTA<unsigned long>& multiplicities, GkTA<double>& values);
// The way back from MakeGkKnots. The two arrays run in parallel, and the flat vector is as long as
// the sum of the multiplicities: 4 + 1 + 4 gives 9 knots.
long MakeQxKnots(GkTA<unsigned long> const& multiplicities, GkTA<double> const& values, QxStdVector<double>& knots);
long GetKnotVector(GkBSplineCurve const* curve, QxStdVector<double>& knots);
// The three inputs must agree: the number of flat knots is the number of control points plus
// degree plus 1.
long MakeGkBSpline(GkContext const& context, unsigned int dimension, unsigned int degree,
                   QxStdVector<GkVector3d> const& controlPoints, QxStdVector<double> const& knots,
                   GkBSplineCurve*& curve);
// The grid is one flat list, so its two side lengths have to follow from the knots: 9 u knots at
// degree 3 give 9 - 3 - 1 = 5 points, 7 v knots at degree 2 give 4, and the grid holds 20. Mixing
// up the u and v arguments can leave the total right and still scramble the rows.
long MakeGkBSpline(GkContext const& context, unsigned int uDegree, unsigned int vDegree,
                   QxStdVector<GkVector3d> const& grid, QxStdVector<double> const& weights,
                   QxStdVector<double> const& uKnots, QxStdVector<double> const& vKnots,
                   QxStdAutoPtr<GkBSplineSurface>& surface);
// Compatible sections share degree and knots, so control points of equal index can be interpolated
// across the sections in v. Four sections with 6 control points each give a grid of 6 by 4. There
// is one parameter per section, in section order, and the v knots number the sections plus vDegree
// plus 1.
long SkinCompatiableCurves(GkContext const& context, QxStdVector<GkBSplineCurve*> const& sections,
                           QxStdVector<double> const& sectionParameters, unsigned int vDegree,
                           QxStdVector<double> const& vKnots, QxStdAutoPtr<GkBSplineSurface>& surface);

// ---------------------------------------------------------------------------
// Sweep surfaces: a profile carried along a path by projection-normal frames
// ---------------------------------------------------------------------------

// A vector of owned kernel objects, deleted on Reset and with the vector.
template <class T>
class QxShieldedPointerVector {
public:
    QxShieldedPointerVector() {}
    // T must be a complete type wherever this is instantiated: deleting through a pointer to a
    // class that is only declared would not run its destructor.
    ~QxShieldedPointerVector() { Reset(); }
    // The vector owns the object from this call on, so it must come from new, must not be pushed
    // twice and must not be deleted by the caller.
    long PushBack(T* object)
    {
        m_aItems.push_back(object);
        // Returns the state of the vector after the insertion; 1000 is the good value, the same
        // one Size and Reset test for.
        return QxFOIsOkay(m_aItems);
    }
    // Lends the pointers out, for instance to a function that takes a plain vector of curves. They
    // stay owned here and dangle after Reset or when this object dies.
    QxStdVector<T*> const& Get() const { return m_aItems; }
    // The index is not checked; keep it below Size.
    T* Get(std::uint32_t i) const { return m_aItems[i]; }
    // A vector in a bad state counts as empty, so a loop bounded by Size never reads elements from
    // it.
    std::uint32_t Size() const { return QxFOIsOkay(m_aItems) == 1000 ? m_aItems.size() : 0; }
    void Reset()
    {
        // The elements are only walked when the vector reports a good state, since its size and
        // contents are not relied on otherwise.
        if (QxFOIsOkay(m_aItems) == 1000)
            for (std::uint32_t i = 0; i < m_aItems.size(); ++i)
                delete m_aItems[i];
        // Dropping the pointers after deleting them is what makes a second Reset, and the
        // destructor after a Reset, harmless: they find nothing left to delete.
        m_aItems.clear();
        QxFOIsOkay(m_aItems);
    }

private:
    // A copy would hold the same pointers, and both objects would delete them.
    QxShieldedPointerVector(QxShieldedPointerVector const&) = delete;
    QxShieldedPointerVector& operator=(QxShieldedPointerVector const&) = delete;

    QxStdVector<T*> m_aItems;
};

double GetFraction(unsigned int i, unsigned int n);
double GetFractionOfRange(GkExtent1d const& interval, unsigned int i, unsigned int n);
double GetFractionOfCurveRange(GkCurve const* curve, unsigned int i, unsigned int n);
// A single t is used for the path and for the normal curve, so the two must run over the same
// parameter range. The normal curve made by ComputeProjectionNormalCurve from the same path is the
// intended partner.
long EvaluateSweepSystem(GkBSplineCurve const* path, GkBSplineCurve const* normalCurve, double t,
                         GkAxis2Placement& frame);
// Projection normals form a chain: each one is the previous normal with its part along the new
// tangent removed, then scaled to length 1. With previous normal (0, 0, 1) and tangent (0, 0.6,
// 0.8) the remainder is (0, -0.48, 0.36), of length 0.6, giving (0, -0.8, 0.6). The parameters
// must therefore be in path order, and firstNormal must not be parallel to the first tangent.
long ComputeProjectionNormalVectors(GkBSplineCurve const* path, GkVector3d const& firstNormal,
                                    QxStdVector<double> const& parameters, QxStdVector<GkVector3d>& normals);
long ComputeProjectionNormalCurve(GkContext const& context, GkBSplineCurve const* path, GkVector3d const& firstNormal,
                                  GkBSplineCurve*& normalCurve);
// The sections arrive in an owning vector and live as long as it does. Keep it alive until the
// skinning is done; the parameters tell where on the path each section stands and become the
// section parameters in v.
long MakeSweepCurves(GkContext const& context, GkBSplineCurve* profile, GkBSplineCurve* path,
                     GkAxis2Placement const& placement, unsigned int count,
                     QxShieldedPointerVector<GkBSplineCurve>& sections, QxStdVector<double>& parameters);
long MakeSweepSurface(GkContext const& context, GkBSplineCurve* profile, GkBSplineCurve* path,
                      GkAxis2Placement const& placement, QxStdAutoPtr<GkBSplineSurface>& surface);

// ---------------------------------------------------------------------------
// Implicit analytic surfaces: F(x, y, z) = 0 on the surface, with its gradient
// ---------------------------------------------------------------------------

class QxAnalyticSurface : public QxNewDelete {
public:
    QxAnalyticSurface() {}
    // Virtual because concrete surfaces are held and deleted as QxStdAutoPtr<QxAnalyticSurface>.
    virtual ~QxAnalyticSurface();
    virtual double F(double x, double y, double z) const = 0;
    // The three partials must be the derivatives of exactly the function evaluated above, with the
    // same sign and scale. The Newton iteration divides one by the other, so changing only one
    // side sends its steps to the wrong place.
    virtual double dFdx(double x, double y, double z) const = 0;
    virtual double dFdy(double x, double y, double z) const = 0;
    virtual double dFdz(double x, double y, double z) const = 0;

private:
    QxAnalyticSurface(QxAnalyticSurface const&) = delete;
    QxAnalyticSurface& operator=(QxAnalyticSurface const&) = delete;
};

// Described by a point on the plane and the direction (a, b, c) of its normal. The gradient of a
// plane equation is the same everywhere, so Newton steps towards a plane are exact.
class QxAnalyticPlane : public QxAnalyticSurface {
public:
    QxAnalyticPlane(double x0, double y0, double z0, double a, double b, double c);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;

private:
    double m_dX0, m_dY0, m_dZ0, m_dA, m_dB, m_dC;
};

// Carries its own centre, so it can be placed without a transformation, unlike the cylinder, cone
// and tori below.
class QxAnalyticSphere : public QxAnalyticSurface {
public:
    QxAnalyticSphere(double cx, double cy, double cz, double radius);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;

private:
    double m_dCx, m_dCy, m_dCz, m_dRadius;
};

// The constructor takes no axis or position: the shape lives in its own local coordinates and is
// put in place by QxTransformedAnalyticSurface. Two radii allow an elliptical cross section; the
// minor radius is not stored as such but enters through m_dScale.
class QxAnalyticCylinder : public QxAnalyticSurface {
public:
    QxAnalyticCylinder(double radius, double minorRadius);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;

private:
    double m_dRadius, m_dScale;
};

// Also a local shape without a position. The radius belongs to one cross section, and the
// semi-angle, stored in the form of m_dSlope, says how the radius changes along the axis.
class QxAnalyticCone : public QxAnalyticSurface {
public:
    QxAnalyticCone(double radius, double minorRadius, double semiAngle);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;
    double GetScale() const { return m_dScale; }

private:
    double m_dRadius, m_dScale, m_dSlope;
};

class QxAnalyticTorus : public QxAnalyticSurface {
public:
    QxAnalyticTorus(double majorRadius, double minorRadius);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;

private:
    double m_dMajor, m_dMinor;
};

// A torus is degenerate when the tube is wider than its distance from the axis. With major radius
// 2 and minor radius 3, the tube circle spans from -1 to 5 and crosses the axis, so the surface
// meets itself and needs a treatment apart from the ordinary torus.
class QxAnalyticDegenerateTorus : public QxAnalyticSurface {
public:
    QxAnalyticDegenerateTorus(double majorRadius, double minorRadius);
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;
    double lhs(double x, double y, double z) const;

private:
    double m_dMajor, m_dMinor;
};

// Evaluates a local surface at outside points: the point is mapped by the matrix first and the
// wrapped surface is asked there. The matrix must therefore lead from outside coordinates to local
// ones, not the other way round.
class QxTransformedAnalyticSurface : public QxAnalyticSurface {
public:
    // Takes the surface over; the matrix is copied from its four row pointers.
    QxTransformedAnalyticSurface(QxStdAutoPtr<QxAnalyticSurface>& surface, double** rows);
    ~QxTransformedAnalyticSurface() override;
    double F(double x, double y, double z) const override;
    double dFdx(double x, double y, double z) const override;
    double dFdy(double x, double y, double z) const override;
    double dFdz(double x, double y, double z) const override;
    double Tx(double x, double y, double z) const;
    double Ty(double x, double y, double z) const;
    double Tz(double x, double y, double z) const;
    double Tq(double x, double y, double z) const;

private:
    // The chain rule: the derivative along one outside coordinate is the sum of the wrapped
    // surface's local partials, each weighted by the matrix entry that links it to that
    // coordinate. The column selects the coordinate, 0 for x, 1 for y and 2 for z.
    double my_Gradient(int column, double x, double y, double z) const;

    // Owned, so the wrapped surface is deleted with this object and must not be used by the caller
    // as its own after the construction.
    QxStdAutoPtr<QxAnalyticSurface> m_pSurface;
    double m_aMatrix[4][4];
};

// Points common to two implicit surfaces by a minimum-norm Newton iteration;
// one call at a time (the working storage is reused).
class QxAnalyticIntersecter : public QxNewDelete {
public:
    // Both surfaces are kept as references, so they have to outlive the intersecter. Do not pass a
    // temporary.
    QxAnalyticIntersecter(QxAnalyticSurface const& a, QxAnalyticSurface const& b);
    ~QxAnalyticIntersecter();
    // Two equations in three unknowns leave a whole curve of solutions; the minimum-norm step
    // picks the nearest one to first order. For the planes z = 0 and x = 0 and the start (1, 5, 2)
    // the step is (-1, 0, -2), giving (0, 5, 0) with y unchanged. Where the two gradients are
    // parallel, as at a tangential contact, the step is not defined, so the start should lie near
    // a proper crossing.
    long GetIntersectionPoint(GkVector3d const& start, GkVector3d& result);

private:
    QxAnalyticIntersecter(QxAnalyticIntersecter const&) = delete;
    QxAnalyticIntersecter& operator=(QxAnalyticIntersecter const&) = delete;

    QxAnalyticSurface const& m_rA;
    QxAnalyticSurface const& m_rB;
    // For two surfaces in space the Jacobian has 2 rows and 3 columns, its transpose 3 and 2, and
    // their product is 2 by 2. Only this small product has to be solved in each step.
    GkMatrix* m_pJ;
    GkMatrix* m_pJt;
    GkMatrix* m_pJJt;
    GkContext* m_pScratch;
    GkTA<double>* m_pPoint;
    GkTA<double>* m_pY;
};

// A chart of approximate points made exact: parameter t in [0, 1] by chord
// length, then pulled onto both surfaces.
class QxAnalyticIntersectionCurve {
public:
    QxAnalyticIntersectionCurve();
    ~QxAnalyticIntersectionCurve();
    // The intersecter is taken over into m_pIntersecter, but the two surfaces it refers to are
    // not, and must stay alive as long as this curve is evaluated. Points with chord lengths 3 and
    // 1 between them get the parameters 0, 0.75 and 1. The points must be in order along the
    // curve.
    long SetCurve(QxStdAutoPtr<QxAnalyticIntersecter>& intersecter, QxStdVector<GkVector3d> const& points);
    // Stays on the straight chords between the chart points, so the result is generally off the
    // surfaces. It serves as a start for the exact evaluation.
    long LinearEvaluate(double t, GkVector3d& point) const;
    // Const for the caller, yet it works through the intersecter and its reused storage, so one
    // curve can serve only one evaluation at a time.
    long Evaluate(double t, GkVector3d& point) const;
    double GetLinearLength() const { return m_dLength; }
    QxStdVector<double> const& GetParameters() const { return m_aParameters; }

private:
    QxAnalyticIntersectionCurve(QxAnalyticIntersectionCurve const&) = delete;
    QxAnalyticIntersectionCurve& operator=(QxAnalyticIntersectionCurve const&) = delete;

    QxStdAutoPtr<QxAnalyticIntersecter> m_pIntersecter;
    QxStdVector<GkVector3d> m_aPoints;
    QxStdVector<double> m_aParameters;
    double m_dLength;
};

long IntersectSurfacesToGetCurve(GkContext const& context, QxAnalyticSurface const& a, QxAnalyticSurface const& b,
                                 double tolerance, QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve);
// The number of samples of a chart of count points and chord length L.
std::uint32_t IntersectionSampleCount(std::uint32_t count, double length);

long Convert(QxSpxSurface const* surface, QxStdAutoPtr<QxAnalyticSurface>& result);
// Lets a caller choose between the implicit route and the kernel route without building a surface.
// Keep its list of types in step with Convert.
bool CanConvertToQxAnalyticSurface(QxSpxSurface const* surface);
// Consumes the local surface: the result wraps it and owns it from then on. The system says where
// the local shape sits, so the matrix has to be the inverse placement, from outside into the
// system.
long MakeTransformedSurface(QxStdAutoPtr<QxAnalyticSurface>& local, QxCoordinateSystem const& system,
                            QxStdAutoPtr<QxAnalyticSurface>& result);
long Transpose(GkMatrix const& a, GkMatrix& b);
void Print(GkMatrix const& matrix);

// ---------------------------------------------------------------------------
// Conics of plane sections: the arc from start through mid to end
// ---------------------------------------------------------------------------

long ConePlaneIntersection(stacks* workspace, QxSpxPlane const* plane, QxSpxCone const* cone, double tolerance,
                           point const& start, point const& mid, point const& end,
                           QxStdAutoPtr<QxSpxCurve>& result);
// The circle's radius follows from Pythagoras: a sphere of radius 5 cut at distance 3 from its
// centre gives a circle of radius 4. A plane farther away than the radius has no section.
long SpherePlaneIntersection(QxSpxPlane const* plane, QxSpxSphere const* sphere, double tolerance,
                             point const& start, point const& mid, point const& end,
                             QxStdAutoPtr<QxSpxCurve>& result);
// The angle of the plane decides the kind of curve: square to the axis it is a circle, oblique an
// ellipse, parallel to the axis straight lines. For radius 2 and a plane normal tilted 60 degrees
// from the axis, the half axes are 2 and 2 / cos 60 = 4.
long CylinderPlaneIntersection(QxSpxPlane const* plane, QxSpxCylinder const* cylinder, double tolerance,
                               point const& start, point const& mid, point const& end,
                               QxStdAutoPtr<QxSpxCurve>& result);
// Start and end alone leave two arcs; mid decides. Seen against the normal, with start at 0 and
// end at 90 degrees, a mid at 45 means the short counter-clockwise arc, while a mid at 180 means
// the 270 degree arc run clockwise. Mid must be clearly apart from both ends for this to be
// decided.
long GetSense(point const& centre, point const& normal, point const& start, point const& mid, point const& end,
              bool& sense);
long MakeCircle(point const& centre, point const& normal, double radius, point const& start, point const& mid,
                point const& end, QxStdAutoPtr<QxSpxCurve>& result);
// The half axes a and b go with xDirection and yDirection in that order; exchanging only one of
// the pairs turns the ellipse by 90 degrees.
long MakeEllipse(point const& centre, point const& xDirection, point const& yDirection, double a, double b,
                 point const& start, point const& mid, point const& end, QxStdAutoPtr<QxSpxCurve>& result);
// A parabola is open, so start and end are what bounds the piece. The focal length f fixes the
// shape: in the given axes a point at height y lies at y * y / (4 f) along the axis.
long MakeParabola(stacks* workspace, point const& vertex, point const& xDirection, point const& yDirection,
                  double focal, point const& start, point const& mid, point const& end,
                  QxStdAutoPtr<QxSpxCurve>& result);
long MakeHyperbola(stacks* workspace, point const& centre, point const& xDirection, point const& yDirection,
                   double a, double b, point const& start, point const& mid, point const& end,
                   QxStdAutoPtr<QxSpxCurve>& result);
// Two end points with their tangents and one further point fix a conic. For P0 (1, 0) with tangent
// (0, 1) and P2 (0, 1) with tangent (-1, 0) the tangents meet at (1, 1), and P1 at (0.707, 0.707)
// makes it a quarter circle with middle weight 0.707. Note the argument order: P1 lies between the
// ends but comes last.
long MakeConic(stacks* workspace, QxCoordinateSystem const& system, point const& P0, point const& T0,
               point const& P2, point const& T2, point const& P1, QxStdAutoPtr<QxSpxCurve>& result);

// ---------------------------------------------------------------------------
// Intersection surfaces and intersection points: drops of points on the two
// surfaces of an intersection. A UV of (1e50, 1e50) marks a drop that is not
// good; only its first coordinate is compared, and by equality.
// ---------------------------------------------------------------------------

long DropPoint(GkSurface const* surface, GkExtent2d const& extent, GkVector3d const& point, double tolerance,
               GkVector3d& foot, GkVector2d& uv, double& distance);
long DropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, GkVector3d& foot, GkVector2d& uv,
               double& distance);
// The UV of the foot packed as (u, v, 0).
long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, bool& found, GkVector3d& uvw);
long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, GkVector3d& uvw);
long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, bool& found, GkVector3d& uvw,
                 double& distance);
long GetParameterValue(GkBSplineCurve const* curve, GkVector3d const& point, double tolerance, double& t,
                       GkVector3d& foot, double& distance);
unsigned int EstimateSamplesNeeded(GkSurface const* surface);

class QxIntersectionSurface {
public:
    QxIntersectionSurface(GkContext const& context, GkSurface const* surface);
    ~QxIntersectionSurface();

    GkSurface const* GetSurface() const;
    GkSurface* GetSurface();
    GkExtent2d GetDomain() const;
    GkExtent2d GetNaturalUVDomain() const { return GetDomain(); }
    long EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const;
    long DropPoint(GkVector3d const& point, double tolerance, GkVector3d& foot, GkVector2d& uv,
                   double& distance) const;
    // The expanded surface reaches past the original edges, so a point just outside can still get
    // a proper foot instead of one clamped to the border. Such a UV can lie outside the original
    // domain. Unlike the overload above, this one is not const.
    long DropPoint(GkVector3d const& point, bool useExpanded, double tolerance, bool& good, GkVector3d& foot,
                   GkVector2d& uv, double& distance);
    // The tolerance is passed by reference and may come back changed; keep a copy if the original
    // value is still needed. The good flag is separate from the returned status, so check both.
    long FindUV(GkVector3d const& point, double& tolerance, bool& good, GkVector3d& foot, GkVector2d& uv,
                double& distance);
    long ExpandSurface();
    void SetFinalDomain(GkTA<GkVector2d>& uvs);
    void SetOutOfBoundsEnabled() {}

    // The class holds m_pExpanded as a bare pointer, so a copy would share the same expanded
    // surface.
    QxIntersectionSurface(QxIntersectionSurface const&) = delete;
    QxIntersectionSurface& operator=(QxIntersectionSurface const&) = delete;

private:
    // Both parts are needed: the switch may be on while no expanded surface has been made, and
    // then the original surface is still the one in use.
    bool my_UsingExpanded() const { return m_pExpanded && m_bUseExpanded; }

    // Kept by reference, so the context must outlive this object.
    GkContext const& m_rContext;
    GkSurface const* m_pSurface;
    GkExtent2d m_sDomain;
    // Can be null, which is why my_UsingExpanded tests it before the flag.
    GkSurface* m_pExpanded;
    bool m_bUseExpanded;
};

long FindUV(QxIntersectionSurface* surface, GkVector3d const& point, double& tolerance, GkTA<GkVector2d>& uvs);

// A plain value with a position and the UV of that position on each surface. It refers to no
// surface, so it can be copied freely into vectors and maps, but a UV only makes sense for the
// surfaces it was made with, in the same order.
class QxSurfaceSurfaceIntersectionPoint {
public:
    QxSurfaceSurfaceIntersectionPoint() {}
    QxSurfaceSurfaceIntersectionPoint(QxSurfaceSurfaceIntersectionPoint const& other) = default;
    QxSurfaceSurfaceIntersectionPoint(GkVector3d const& point, GkVector2d const& firstUV, GkVector2d const& secondUV)
        : m_sPoint(point), m_sFirstUV(firstUV), m_sSecondUV(secondUV)
    {
    }
    // Drops the point on both surfaces itself. A constructor cannot return a status, so ask
    // AreBothSurfacesDropGood afterwards. The largest drop is passed by reference so that one
    // value can be carried through many points.
    QxSurfaceSurfaceIntersectionPoint(QxIntersectionSurface* first, QxIntersectionSurface* second, bool useFindUV,
                                      GkVector3d const& point, double tolerance, double maximumDistance,
                                      double& largestDrop);
    ~QxSurfaceSurfaceIntersectionPoint() {}
    QxSurfaceSurfaceIntersectionPoint& operator=(QxSurfaceSurfaceIntersectionPoint const& other) = default;

    // Takes the results of both drops, statuses included, and returns nothing: what remains
    // visible of a bad drop is the 1e50 mark in its UV.
    void FillInPointDetails(QxIntersectionSurface* first, QxIntersectionSurface* second, GkVector3d firstFoot,
                            GkVector3d secondFoot, GkVector2d firstUV, GkVector2d secondUV, double firstDistance,
                            double secondDistance, long firstStatus, long secondStatus, GkVector3d const& point,
                            double tolerance, double maximumDistance, double& largestDrop);
    // Comparing for equality works because the mark is assigned, never computed. Do not do
    // arithmetic on a UV before this test: averaging a marked 1e50 with 0.2 gives about 5e49,
    // which would pass as good.
    bool IsFirstSurfaceDropGood() const { return m_sFirstUV.x != 1e50; }
    bool IsSecondSurfaceDropGood() const { return m_sSecondUV.x != 1e50; }
    bool AreBothSurfacesDropGood() const { return IsFirstSurfaceDropGood() && IsSecondSurfaceDropGood(); }
    // Measures in space only. Two points at the same position with different UVs, as on either
    // side of a seam, are at distance 0.
    double DistanceBetween(QxSurfaceSurfaceIntersectionPoint const& other) const
    {
        return (m_sPoint - other.m_sPoint).Length();
    }
    GkVector3d const& GetPoint() const { return m_sPoint; }
    GkVector2d const& GetFirstUV() const { return m_sFirstUV; }
    GkVector2d const& GetSecondUV() const { return m_sSecondUV; }

private:
    GkVector3d m_sPoint;
    GkVector2d m_sFirstUV;
    GkVector2d m_sSecondUV;
};

// These two overloads let the template below accept plain vectors as well as intersection points.
// The reference returned is into the argument, so it must not be kept longer than that.
inline GkVector3d const& QxChartPointOf(GkVector3d const& v) { return v; }
inline GkVector3d const& QxChartPointOf(QxSurfaceSurfaceIntersectionPoint const& p) { return p.GetPoint(); }

// True when a and b lie farther apart than either lies from c.
template <class T>
bool IsBetween(T const& a, T const& b, T const& c)
{
    GkVector3d const& A = QxChartPointOf(a);
    GkVector3d const& B = QxChartPointOf(b);
    GkVector3d const& C = QxChartPointOf(c);
    double const ab = (A - B).Length();
    // With a at 0 and b at 10 on a line, c at 4 gives 10 > 4 and 10 > 6, so true, while c at 12
    // gives false. It is not a test for lying on the segment: c at (5, 8) is about 9.4 from both
    // ends and still counts. The comparisons are strict, so c equal to a or b, or a equal to b,
    // gives false.
    return ab > (A - C).Length() && ab > (B - C).Length();
}

long FindIntersection(GkSurface const* first, GkSurface const* second, double tolerance, GkVector3d const& start,
                      bool& found, QxSurfaceSurfaceIntersectionPoint& result);
long FindIntersection(GkSurface const* first, GkSurface const* second, double tolerance, GkVector3d const& start,
                      bool& found, GkVector3d& result);

// ---------------------------------------------------------------------------
// Intersection charts: the ordered points of one intersection, edge points
// where it leaves a surface, and refinement by bisection
// ---------------------------------------------------------------------------

class QxIntersectionChart {
public:
    // The surfaces are passed as pointers and stay the caller's: a chart made from another one
    // uses the same two objects. An expansion of a surface made through one chart is therefore
    // seen by the other.
    QxIntersectionChart(GkContext const& context, QxIntersectionSurface* first, QxIntersectionSurface* second,
                        double tolerance, double maximumDistance);
    // The surfaces and settings of the other chart, with no points.
    QxIntersectionChart(QxIntersectionChart& other);
    ~QxIntersectionChart();

    // A new chart has no points, so this or SetNewChart comes before the calls that extend, refine
    // or measure it.
    long SetupChart(QxStdVector<GkVector3d> const& points);
    long MakeSIP(GkVector3d const& point, bool useFindUV, QxSurfaceSurfaceIntersectionPoint& result);
    long CheckIfToleranceNeedsAdjusting();
    long AddEdgeCases(double step);
    long RefineChart(double step);
    long SubdivideIntersection(QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                               QxSurfaceSurfaceIntersectionPoint& result);
    long SubdivideNonIntersection(QxSurfaceSurfaceIntersectionPoint const& a,
                                  QxSurfaceSurfaceIntersectionPoint const& b,
                                  QxSurfaceSurfaceIntersectionPoint& result);
    long SetNewChart(QxStdVector<QxSurfaceSurfaceIntersectionPoint> const& points);
    long GetPoints(QxStdVector<GkVector3d>& points) const;
    // The index is not checked; keep it below ChartSize. The reference points into the chart's
    // vector, so take a copy before any call that adds or replaces points.
    QxSurfaceSurfaceIntersectionPoint const& GetPoint(unsigned int i) const { return m_aPoints[i]; }
    unsigned int ChartSize() const { return m_aPoints.size(); }
    double GetMinDistanceBetweenPoints() const;
    double GetTotalDistanceBetweenPoints() const;
    double GetAverageDistanceBetweenPoints() const;
    // Prefer this to the value given to the constructor: the chart keeps its own tolerance, which
    // is not constant.
    double GetTolerance() const { return m_dTolerance; }
    long Dump(QxStdString const& fileName, unsigned int mode, GkTA<GkVector3d>& points, GkTA<GkCurve*>& curves,
              GkTA<GkSurface*>& surfaces);
    long Dump(QxStdString const& fileName, unsigned int mode);

    QxIntersectionChart& operator=(QxIntersectionChart const&) = delete;

private:
    GkContext const& m_rContext;
    QxIntersectionSurface* m_pFirst;
    QxIntersectionSurface* m_pSecond;
    double m_dTolerance;
    double m_dMaximumDistance;
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> m_aPoints;
    double m_dLargestGoodDrop;
};

// A bisection along a segment: the good parameters form an interval from 0.
class QxEdgeMarker {
public:
    virtual ~QxEdgeMarker();
    // The flag must turn from good to bad at most once as t grows from 0. The returned status is
    // for failures of the test itself, not for a bad t.
    virtual long GetStatus(double t, bool& good) const = 0;
    // Halves an interval whose lower end is good and upper end bad. With the edge at 0.3 it tries
    // 0.5 (bad), 0.25 (good), 0.375 (bad) and 0.3125 (bad), leaving 0.25 to 0.3125 after four
    // steps. If good and bad alternated, it would settle on just one of the changes.
    static long GetEdge(QxEdgeMarker const& marker, double precision, double& t);
};

class QxIntersectionEdgeMarker : public QxEdgeMarker {
public:
    QxIntersectionEdgeMarker(double tolerance, GkSurface const* first, GkSurface const* second, GkVector3d A,
                             GkVector3d B, double maximumMove);
    virtual ~QxIntersectionEdgeMarker();
    virtual long GetStatus(double t, bool& good) const;
    // t = 0 is A and t = 1 is B, so A has to be the good end for the search to work. From x = 2 to
    // x = 10, t = 0.25 gives x = 4.
    GkVector3d GetPoint(double t) const { return m_sA + (m_sB - m_sA) * t; }

private:
    double m_dTolerance;
    GkSurface const* m_pFirst;
    GkSurface const* m_pSecond;
    GkVector3d m_sA;
    GkVector3d m_sB;
    double m_dMaximumMove;
};

long GetEdgePoint(GkContext const& context, GkSurface const* first, GkSurface const* second, double tolerance,
                  GkVector3d const& A, GkVector3d const& B, double maximumMove, bool& found, GkVector3d& edgePoint);

class QxIntersectionSubdivider {
public:
    QxIntersectionSubdivider(GkSurface const* first, GkSurface const* second, double tolerance);
    ~QxIntersectionSubdivider();

    long SubdivideIntersection(QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                               QxStdVector<QxSurfaceSurfaceIntersectionPoint>& results);
    // The pending set belongs to the caller and holds the fractions still to be tried; being a
    // set, it keeps a fraction only once.
    long TryIntersection(double t, bool fromLow, QxStdSet<double>& pending);
    long SubdivideIntersection(double t, bool& close, bool& found, QxSurfaceSurfaceIntersectionPoint& result);
    // Hands out pointers to entries of m_Points around t, the neighbours from which a start for t
    // can be built. They must not be used beyond the life of those entries.
    long GetBracket(double t, QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const*& low,
                    QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const*& high);

    QxIntersectionSubdivider(QxIntersectionSubdivider const&) = delete;
    QxIntersectionSubdivider& operator=(QxIntersectionSubdivider const&) = delete;

private:
    GkSurface const* m_pFirst;
    GkSurface const* m_pSecond;
    double m_dTolerance;
    // Points found so far, by their fraction between the two ends. The key keeps them in curve
    // order, whatever the order in which they were found.
    QxStdMap<double, QxSurfaceSurfaceIntersectionPoint> m_Points;
};

long SubdivideIntersection(GkSurface const* first, GkSurface const* second, double tolerance,
                           QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                           double fraction, bool& found, QxSurfaceSurfaceIntersectionPoint& result);
long GetStartingPoint(GkSurface const* first, GkSurface const* second, double tolerance,
                      QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                      double fraction, GkVector3d& start);
long FindFirstAndLastGood(QxIntersectionChart& chart, unsigned int& first, unsigned int& last);
// The sum of the straight distances between consecutive points: (0, 0, 0), (3, 0, 0), (3, 4, 0)
// gives 7. The points must be in order, or the detours are counted too.
double ChartLength(QxStdVector<GkVector3d> const& points);
double DistanceChartToCurve(QxStdVector<GkVector3d> const& points, GkBSplineCurve const* curve, double tolerance);

// ---------------------------------------------------------------------------
// Surface intersection curves from charts: the kernel's point-based
// intersection seeded from the chart, else the refined chart interpolated
// ---------------------------------------------------------------------------

long IntersectSurfacesToGetCurve(GkContext const& context, GkSurface const* first, GkSurface const* second,
                                 double tolerance, QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve);
// The flag chooses between the two routines below, the kernel's own intersection and the
// interpolated chart. Each takes wrapped surfaces and a chart, while callers of this form pass
// plain surfaces.
long IntersectSurfacesToGetCurve(bool useKernelMethod, GkContext const& context, GkSurface const* first,
                                 GkSurface const* second, double tolerance, QxStdVector<GkVector3d> const& points,
                                 GkBSplineCurve*& curve);
// Returns the curve in an owning pointer, while the interpolating routine below uses a bare one.
// Code that switches between them has to take the bare pointer into an owner itself.
long IntersectSurfacesToGetCurveGK(GkContext const& context, QxIntersectionSurface* first,
                                   QxIntersectionSurface* second, double tolerance,
                                   QxStdVector<GkVector3d> const& points, QxIntersectionChart& chart,
                                   QxStdAutoPtr<GkBSplineCurve>& curve);
long IntersectSurfacesToGetCurveQX(GkContext const& context, QxIntersectionSurface* first,
                                   QxIntersectionSurface* second, double tolerance,
                                   QxStdVector<GkVector3d> const& points, QxIntersectionChart& chart,
                                   GkBSplineCurve*& curve);
// The curve is input and output: it is extended by a piece through the given chart points, at its
// start or its end. As the owner may receive a new object, do not hold on to a bare pointer to the
// old curve across this call.
long MakeAndAddIntersectionEndCurve(GkContext const& context, QxStdAutoPtr<GkBSplineCurve>& curve, bool atStart,
                                    QxIntersectionChart const& chart, unsigned int begin, unsigned int end);
// The tangent is the direction the end piece must have where it meets the main curve; without it
// the two would join with a kink.
long MakeEndCurve(GkContext const& context, QxIntersectionChart const& chart,
                  QxStdVector<QxSurfaceSurfaceIntersectionPoint> const& points, GkVector3d const& tangent,
                  GkBSplineCurve*& curve);
long MakeEndCurve(GkContext const& context, QxStdVector<GkVector3d> const& points, GkVector3d const& tangent,
                  GkBSplineCurve*& curve);

// ---------------------------------------------------------------------------
// Rolling-ball blend supports: where the ball centred on the spine touches
// each support. Supports come from the general heap.
// ---------------------------------------------------------------------------

class QxBlendSupportBase {
public:
    QxBlendSupportBase() {}
    virtual ~QxBlendSupportBase();
    // Whether a contact exists is reported in found, apart from the status, so a ball that does
    // not reach the support is an answer and not a failure. Check the status first, then found,
    // and read the contact only when both are good.
    virtual long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance,
                                        bool& found, GkVector3d& contact) const = 0;
    // Lets the skeleton choose its sampling from its two supports. The sphere, plane, cylinder and
    // tori answer with fixed counts.
    virtual unsigned int EstimateSamplesNeeded() const = 0;
    virtual long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const = 0;

    // Disables copying for the derived supports too, several of which hold bare pointers.
    QxBlendSupportBase(QxBlendSupportBase const&) = delete;
    QxBlendSupportBase& operator=(QxBlendSupportBase const&) = delete;
};

class QxBlendSupportCurve : public QxBlendSupportBase {
public:
    QxBlendSupportCurve(GkBSplineCurve const* curve, double radius);
    ~QxBlendSupportCurve() override;
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override;
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const override;

private:
    GkBSplineCurve* m_pCurve;
    double m_dRadius;
};

// A ball of radius 2 that touches a surface has its centre on that surface offset by 2. That is
// why both surfaces are needed: the spine runs along the offset one and the contact lies on the
// original. The two must belong together, with the same radius.
class QxBlendSupportSurface : public QxBlendSupportBase {
public:
    QxBlendSupportSurface(GkSurface const* surface, GkSurface const* offsetSurface, double radius,
                          double fitTolerance);
    ~QxBlendSupportSurface() override;
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override;
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const override;

private:
    GkSurface* m_pSurface;
    GkSurface* m_pOffsetSurface;
    double m_dRadius;
    double m_dFitTolerance;
};

// The contact lies on the line from the sphere's centre through the ball's centre, at the sphere's
// own radius. For a sphere of radius 10 at the origin and a ball centre at (12, 0, 0) it is (10,
// 0, 0). A ball centred on the sphere's centre has no single contact.
class QxBlendSupportSphere : public QxBlendSupportBase {
public:
    QxBlendSupportSphere(GkVector3d const& centre, double radius, double offset);
    ~QxBlendSupportSphere() override;
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override { return 36; }
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const override;

private:
    GkVector3d m_sCentre;
    double m_dRadius;
    double m_dOffset;
};

// Shared base of the supports that are simple in a coordinate system of their own. It leaves the
// contact and the sample count undefined, so it cannot be created by itself.
class QxBlendSupportSystemSurface : public QxBlendSupportBase {
public:
    explicit QxBlendSupportSystemSurface(QxCoordinateSystem const& system);
    ~QxBlendSupportSystemSurface() override;
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const override;
    // Expresses a point in the support's system: with origin (0, 0, 5) and axes parallel to the
    // global ones, (1, 2, 8) becomes (1, 2, 3).
    long GetLocalCoordinates(GkVector3d const& point, double& x, double& y, double& z) const;
    QxCoordinateSystem const& GetSystem() const { return m_System; }

private:
    QxCoordinateSystem m_System;
    // Declared ahead of m_pToLocal, so it exists before that pointer is initialised; keep this
    // order.
    QxSpxStack m_Workspace;
    rmatrix* m_pToLocal;
};

// Needs no radius or side: the contact with a plane is the foot of the perpendicular from the
// ball's centre.
class QxBlendSupportPlane : public QxBlendSupportSystemSurface {
public:
    explicit QxBlendSupportPlane(QxCoordinateSystem const& system) : QxBlendSupportSystemSurface(system) {}
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override { return 15; }
};

class QxBlendSupportCylinder : public QxBlendSupportSystemSurface {
public:
    QxBlendSupportCylinder(QxCoordinateSystem const& system, double radius)
        : QxBlendSupportSystemSurface(system), m_dRadius(radius)
    {
    }
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override { return 22; }

private:
    // The radius of the supporting cylinder, not of the ball. With the axis along z and radius 5,
    // a centre at local (6, 8, 1) is 10 from the axis and touches at (3, 4, 1). On the axis itself
    // the direction is undefined.
    double m_dRadius;
};

class QxBlendSupportTorus : public QxBlendSupportSystemSurface {
public:
    QxBlendSupportTorus(QxCoordinateSystem const& system, double majorRadius, double minorRadius)
        : QxBlendSupportSystemSurface(system), m_dMajor(majorRadius), m_dMinor(minorRadius)
    {
    }
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override { return 36; }

private:
    double m_dMajor;
    double m_dMinor;
};

class QxBlendSupportDegenerateTorus : public QxBlendSupportSystemSurface {
public:
    QxBlendSupportDegenerateTorus(QxCoordinateSystem const& system, double majorRadius, double minorRadius,
                                  double offset)
        : QxBlendSupportSystemSurface(system), m_dMajor(majorRadius), m_dMinor(minorRadius), m_dOffset(offset)
    {
    }
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override { return 36; }
    // Not const, and neither is the stored offset, so read GetOffset again after this call instead
    // of reusing an earlier value.
    long CheckOffsetOrientation(GkVector3d const& point, double tolerance, bool& found, bool& flipped);
    double GetOffset() const { return m_dOffset; }

private:
    double m_dMajor;
    double m_dMinor;
    double m_dOffset;
};

// The support is itself a blend, a tube of the given radius around its own spine. That spine is
// not the one of the blend being built; m_pSpine here and m_pSpine in QxBlendSkeleton are
// different curves.
class QxBlendSupportBlendSurface : public QxBlendSupportBase {
public:
    QxBlendSupportBlendSurface(GkBSplineCurve const* spine, double radius, double offset);
    ~QxBlendSupportBlendSurface() override;
    long GetSupportIntersection(GkVector3d const& centre, GkVector3d const& direction, double tolerance, bool& found,
                                GkVector3d& contact) const override;
    unsigned int EstimateSamplesNeeded() const override;
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const override;

private:
    GkBSplineCurve* m_pSpine;
    double m_dRadius;
    double m_dOffset;
};

// Takes local coordinates. With the usual torus angles, u is the direction around the axis and v
// the direction around the tube's centre, which is R from the axis. For R = 10 and r = 2 the point
// (10, 0, 2) has u = 0 and v a quarter turn.
void CalculateTorusUV(double R, double r, double x, double y, double z, double& u, double& v);
// Where r exceeds R, a point near the axis can belong to the tube circle on the far side. For R =
// 2 and r = 3 the point (1, 0, 0) is only 1 from the near centre (2, 0, 0) but exactly 3 from the
// far one (-2, 0, 0), so u must point the opposite way.
void CalculateInnerTorusUV(double R, double r, double x, double y, double z, double& u, double& v);
// The reverse of the UV functions, except that the result is in global coordinates, placed by the
// system, while they expect local ones.
GkVector3d CalculateTorus3d(QxCoordinateSystem const& system, double R, double r, double u, double v);
long EvaluateSpine(GkBSplineCurve const* spine, double t, GkVector3d& point, GkVector3d& tangent);
// Finds the spine point whose normal plane contains the given point, so that the difference of the
// two is perpendicular to the tangent. A strongly bent spine can have several such planes.
long FindSpinePlane(GkBSplineCurve const* spine, GkVector3d const& point, GkVector3d& spinePoint,
                    GkVector3d& tangent);

// ---------------------------------------------------------------------------
// Blend skeletons: the spine, the ball and its two supports; where cross
// sections exist, where to sample them and the sections themselves
// ---------------------------------------------------------------------------

// Cubic arcs interpolating n + 1 points equally spaced in angle; every arc
// shares the knots and the factored collocation matrix of the first.
class PolynomialArcCreator {
public:
    // n counts spans, not points: n = 4 means 5 points. A cubic needs at least 4 points, so n must
    // be 3 or more, and the pivot array holds 1000 entries, one per point.
    explicit PolynomialArcCreator(unsigned int n);
    ~PolynomialArcCreator();
    // The angles are in degrees: 0 to 90 with n = 4 interpolates at 0, 22.5, 45, 67.5 and 90. The
    // arc is polynomial, so it meets the circle at these points and only approximates it between
    // them. In return, all arcs of one creator have the same degree and knots and can be skinned
    // directly.
    long MakePolynomialArc(GkContext const& context, GkAxis2Placement const& placement, double radius,
                           double startDegrees, double endDegrees, QxStdAutoPtr<GkBSplineCurve>& arc);

    PolynomialArcCreator(PolynomialArcCreator const&) = delete;
    PolynomialArcCreator& operator=(PolynomialArcCreator const&) = delete;

private:
    unsigned int m_nSpans;
    QxStdVector<double> m_aKnots;
    GkMatrix* m_pMatrix;
    unsigned long m_aPivots[1000];
    // Says whether the shared knots and the factored matrix can be used; a constructor has no
    // status to report that with.
    bool m_bReady;
};

class QxBlendSkeleton {
public:
    // The supports cannot be copied, so the skeleton points to the caller's objects. Keep the
    // spine and both supports alive as long as it is used.
    QxBlendSkeleton(GkBSplineCurve const* spine, double radius, QxBlendSupportBase const& first,
                    QxBlendSupportBase const& second, double tolerance);
    long EvaluateSpine(double t, GkVector3d& point, GkVector3d& tangent);
    // One spine parameter gives the ball's centre and both contacts. A cross section needs the two
    // contacts together, so one support without contact leaves none at this t.
    long GetBlendPoints(double t, bool& found, GkVector3d& spinePoint, GkVector3d& tangent, GkVector3d& firstContact,
                        GkVector3d& secondContact);
    long SectionAvailable(double t, bool& available);
    long GetBlendInterval(GkExtent1d& interval);
    long SearchForBoundary(double start, double limit, double& boundary);
    // The order of the arguments matters: the available parameter comes first, because an edge
    // search needs its good end at 0. The available one may be the larger of the two.
    long CloseSearchForBoundary(double available, double unavailable, double& boundary);
    unsigned int EstimateSamplesNeeded() const;
    long GetSuggestedSampleParameters(GkBSplineCurve const* curve, GkTA<double>& parameters);
    long SimpleGetSuggestedSampleParameters(GkBSplineCurve const* curve, GkTA<double>& parameters);
    // The section is an arc around the spine point at t with the ball's radius, between the two
    // contacts. As it comes from the shared arc creator, sections at different t fit together for
    // skinning.
    long GetSection(GkContext const& context, double t, QxStdAutoPtr<GkBSplineCurve>& section);
    long DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const;

    QxBlendSkeleton(QxBlendSkeleton const&) = delete;
    QxBlendSkeleton& operator=(QxBlendSkeleton const&) = delete;

private:
    GkBSplineCurve const* m_pSpine;
    double m_dRadius;
    QxBlendSupportBase const* m_pFirst;
    QxBlendSupportBase const* m_pSecond;
    double m_dTolerance;
    PolynomialArcCreator m_ArcCreator;
};

class QxBlendEdgeMarker : public QxEdgeMarker {
public:
    // Keeps the address of the skeleton, which must outlive the marker. The pointer is not const
    // because GetStatus is a const method while the skeleton's queries are not.
    QxBlendEdgeMarker(QxBlendSkeleton& skeleton, double a, double b) : m_pSkeleton(&skeleton), m_dA(a), m_dB(b) {}
    ~QxBlendEdgeMarker() override;
    long GetStatus(double s, bool& good) const override;
    // Maps the search range 0 to 1 onto the spine range from a to b. It also runs downwards: a = 8
    // and b = 4 with s = 0.25 gives 7, so lower and upper boundaries share the same search.
    double LocalTToGlobal(double s) const { return m_dA + (m_dB - m_dA) * s; }

private:
    QxBlendSkeleton* m_pSkeleton;
    double m_dA;
    double m_dB;
};

long WeightedParamIntervals(GkExtent1d const& interval, unsigned int n, GkTA<double> const& knots,
                            GkTA<double>& parameters);

point operator-(point const& a, point const& b);
point operator-(point const& a);
// The number has to stand on the left: 2.0 * p is covered, p * 2.0 is not.
point operator*(double s, point const& a);
double Dot(point const& a, point const& b);
point Normalize(point const& a);
point Cross(point const& a, point const& b);

#endif
