/*
 * Gives curves of many kinds one interface, so that callers can copy, transform, store, evaluate
 * and turn them into NURBS records of the outside library without knowing the concrete class.
 * Simple kinds hold their own numbers, while the reparameterized, trimmed, charted, on-surface,
 * offset and composite kinds hold other curves and build on them. Results come back through
 * reference arguments and the long return value is a status. Optional abilities are paired with a
 * Can method that is to be asked first. NURBS records are made in a caller's workspace, which must
 * therefore outlive every use of them. The circle and ellipse classes keep angles in radians, but
 * the NURBS builders for the same shapes take degrees.
 */
#ifndef QXSPXCURVE_H
#define QXSPXCURVE_H

// The neutral curves: the abstract curve, the NURBS wrapper, the line, the
// conics, and the free functions that curve users share.

#include "QxSpxObject.h"

// How a curve is turned into NURBS records.
enum QxSpxCurveNurbsMode {
    // The values are written out because the comments on the other modes refer to this one by its
    // number.
    QxSpxCurveNurbsExact = 0,        // exact where possible, over the curve's own range
    // Two tangent breaks bound three pieces. Only the vector filled by MakeNurbs can carry several
    // records, since MakeSingleNurbs has room for one result.
    QxSpxCurveNurbsSplitAtBreaks = 1, // as 0, several pieces split at tangent breaks
    // Exact shape and exact parameter are different demands. A quarter circle as one rational
    // quadratic segment has the right shape, but a quarter of the way through its parameter it
    // stands at about 21.6 degrees, not at 22.5.
    QxSpxCurveNurbsOwnParameter = 2, // parameter follows the curve's own parameter
    // A straight piece of length 10 thus gets the range 0 to 10, whatever range the curve had
    // before.
    QxSpxCurveNurbsArcLength = 3     // parameterized by arc length from 0
};

// The contract for all curve kinds. A new kind has to override at least the type, copy, reverse,
// transform, storage, range and NURBS operations. The evaluation and correction calls come in
// pairs with a Can query, and a kind whose query answers true must also supply the operation
// behind it.
class QxSpxCurve : public QxSpxObject {
public:
    QxSpxCurve() {}
    ~QxSpxCurve() override {}

    // Answered once here: no curve class in this header overrides it, so it tells curves from
    // other objects but not one curve kind from another. GetMinorType is for that.
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    // This overload serves callers that hold only a QxSpxObject pointer. A QxSpxCurve pointer
    // variable cannot bind to a QxSpxObject pointer reference, which is why the curve version
    // further down exists beside it. Concrete classes override just the curve version.
    long MakeCopy(QxSpxObject*& copy) const override;
    // The line, the conics and the offset curve have no override and rely on this version, so a
    // change here reaches all of them.
    long GetMinMaxBox(minmaxbox& box) const override;

    // The operations below without a sensible base answer end the process
    // when reached (a concrete kind forgot to answer them).
    virtual int GetMinorType() const;
    // Together with GetMinorType this describes the concrete kind at run time; kinds may share a
    // minor type, so the number alone is not enough to justify a cast.
    virtual long GetTypeString(QxStdString& text) const;
    // The copy comes back as a bare pointer with no owner attached, so the caller must delete it
    // or hand it to something that will.
    virtual long MakeCopy(QxSpxCurve*& copy) const;
    // Leaves this curve unchanged and gives the opposite direction as a new object, under the same
    // ownership rule as MakeCopy.
    virtual long MakeReversedCopy(QxSpxCurve*& copy) const;
    virtual long GetParameterRange(double& start, double& end) const;
    // Ask this before Evaluate. Some kinds, such as the intersection curve, exist only as data to
    // be converted and have no evaluation of their own.
    virtual bool CanEvaluate() const;
    virtual long Evaluate(double t, point& result) const;
    // Asked separately from CanEvaluate because a kind may give points without derivatives: the
    // circle overrides Evaluate but leaves the derivative pair to this class.
    virtual bool CanEvaluateDeriv() const;
    virtual long EvaluateDeriv(double t, point& result) const;
    // When this answers true, a caller must bring t inside the range from GetParameterRange before
    // evaluating, for example where a search steps slightly past an end.
    virtual bool CanOnlyEvaluateInParameterRange() const;
    // Tells whether a parameter of the curve can be used directly on its NURBS form. If not, the
    // next two methods say whether a translation exists and perform it, so the order of calls is
    // this one, then CanCorrect, then Correct.
    virtual bool NurbsParameterizationCorrect() const;
    virtual bool CanCorrectForNurbsParameterization() const;
    // Translates the curve's own parameter t into the parameter s at which the NURBS form has the
    // same point. The record itself is not touched.
    virtual long CorrectForNurbsParameterization(double t, double& s) const;
    // Converts the whole curve. The record is made in the given workspace, so result must not be
    // used after that workspace is gone, even if the curve object still lives.
    virtual long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                                 curve*& result) const;
    // Converts only the stretch between start and end, which are parameters of this curve and not
    // of some earlier NURBS form. It differs from the overload above only by the two extra
    // doubles, so a call that drops them still compiles and converts everything.
    virtual long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                                 double tolerance, curve*& result) const;
    // The form for curves that may need more than one record. Kinds without an override, such as
    // the line and the circle, use this version.
    virtual long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                           QxStdVector<curve*>& curves) const;
    // The ellipse, hyperbola, parabola, offset curve and general conic do not override this, so
    // they depend on the base version.
    virtual long GetEndPoints(point& start, point& end) const;
    // Only the NURBS wrapper, the straight line and the composite override this; the other kinds
    // give the base answer.
    virtual bool IsIsoParameterCurveLoop() const;
};

// ---------------------------------------------------------------------------
// NURBS wrapper: holds a record of the outside library, owned by its workspace
// ---------------------------------------------------------------------------

class QxSpxCURVE : public QxSpxCurve {
public:
    // The record must have been made in the workspace passed with it. The wrapper only points at
    // both, so the workspace has to outlive the wrapper.
    QxSpxCURVE(curve* record, stacks* workspace);
    ~QxSpxCURVE() override;

    long GetMinMaxBox(minmaxbox& box) const override;
    // Not const: the geometry held through this wrapper is what changes, so a caller that needs
    // the old shape must copy first.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    // The workspace argument matters most for this kind, since a record read from the stream has
    // to live in one. It must stay alive as long as the curve that was read, not just for the
    // length of the call.
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    // Declaring one MakeCopy here hides every inherited MakeCopy, so the using line before it
    // brings the QxSpxObject overload back. The same holds for the using lines before
    // MakeSingleNurbs and MakeNurbs throughout the classes below; without them, calls on the
    // concrete type to the other overloads would not compile.
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    using QxSpxCurve::MakeNurbs;
    long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                   QxStdVector<curve*>& curves) const override;
    long GetEndPoints(point& start, point& end) const override;
    bool IsIsoParameterCurveLoop() const override;

    // Not virtual, and offered only here and by the straight line, so a caller must know the
    // concrete type before it can move an end. True for atStart picks the start, false the end.
    long ChangeEndPoint(bool atStart, point newPoint);
    // The method is const but the pointer it gives is not: a change made through it changes this
    // curve's geometry. It carries no ownership and must not be freed by the caller.
    curve* GetCurve() const { return record; }
    // Further records that must live as long as the wrapped one can be made in this workspace.
    stacks* GetWorkspace() const { return workspace; }

private:
    // Takes the derivative as a number, so that point and derivative evaluation can share one path
    // instead of keeping two in step.
    long EvaluateAt(double t, int derivative, point& result) const;

    // The record and its workspace form a pair: replacing one without the other would leave the
    // wrapper pointing at memory whose lifetime it does not know.
    curve* record;
    stacks* workspace;
};

// Shares its name with the member functions. Inside a curve class an unqualified call finds the
// member first, so this one has to be written with a leading :: there. The same applies to the
// free UnSerialize and MakeSingleNurbs further down.
long Serialize(curve const* record, QxLowLevelAsciiOutput& output);
long Serialize(curve const* record, QxStdString const& fileName);
// Works on the record in place and needs no tolerance, because on straight legs the length is
// exact. Legs of length 3 and 4, for example, put the path's parameters at 0, 3 and 7.
long ArclengthParameterizeLinearPath(curve* record);
// The counterpart for curved shapes. Arc length generally has no exact NURBS form, hence the
// tolerance and a separate result record, while the one above edits its argument.
long MakeArclengthNurbs(stacks* workspace, curve* record, double tolerance, curve*& result);
// Takes the record as non-const and has no result argument, so the cleanup is done in place. Knots
// or parameters noted before the call should be read again afterwards.
long RemoveMassivelyDuplicateKnots(curve* record, stacks* workspace, double tolerance);

// ---------------------------------------------------------------------------
// Straight line from the start point (t = 0) to the end point (t = 1)
// ---------------------------------------------------------------------------

class QxSpxStraight : public QxSpxCurve {
public:
    // The direction is given by the order of the points. From (0,0,0) to (10,0,0), t = 0.5 is the
    // midpoint (5,0,0); exchanging the two arguments gives the reversed line.
    QxSpxStraight(point const& start, point const& end);
    QxSpxStraight(double x0, double y0, double z0, double x1, double y1, double z1);
    ~QxSpxStraight() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // With t running evenly from 0 to 1, the derivative is the end point minus the start point, so
    // its length is that of the line and not 1. Callers that need a direction must normalize it
    // and allow for a line of zero length.
    long EvaluateDeriv(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    long GetEndPoints(point& start, point& end) const override;
    bool IsIsoParameterCurveLoop() const override;

    // The parameter range stays 0 to 1 when an end moves, so an old t then means a different
    // distance along the line.
    long ChangeEndPoint(bool atStart, point newPoint);

private:
    // The two points are the whole state. Range, direction and length follow from them, so there
    // is nothing else to keep in step when they change.
    point startPoint;
    point endPoint;
};

void AlongStraight(point const& a, point const& b, double t, point& result);
// Each end is chosen by its flag: with true the point counts, with false the parameter along
// origin and direction. The argument that is not chosen must still be passed. For origin (0,0,0),
// direction (1,0,0) and parameters 2 and 5, the ends are (2,0,0) and (5,0,0).
long MakeStraight(point const& origin, point const& direction, bool startIsPoint, point const& startPoint,
                  double startParameter, bool endIsPoint, point const& endPoint, double endParameter,
                  QxSpxCurve*& result);

// ---------------------------------------------------------------------------
// Circle and ellipse, parameterized by the angle in radians
// ---------------------------------------------------------------------------

class QxSpxCircle : public QxSpxCurve {
public:
    // Takes no geometry, so SetCircle or UnSerialize has to supply it before any other method
    // gives a meaningful answer.
    QxSpxCircle();
    ~QxSpxCircle() override;

    // Angles are in radians here: a quarter arc from the x axis is 0 to about 1.5708. The status
    // must be looked at, since a constructor could not have reported a refused input.
    long SetCircle(QxCoordinateSystem const& system, double radius, double start, double end);
    long SetCircle(point const& origin, point const& xAxis, point const& yAxis, double radius, double start,
                   double end);
    // The planar form, at height zt, with the ends as points instead of angles. Centre (0,0),
    // start (5,0) and end (0,5) describe radius 5 and, run counterclockwise, angles 0 to pi/2. The
    // radius is given twice, by the start and by the end, so the two distances from the centre
    // ought to agree.
    long SetCircle(double zt, double cx, double cy, double sx, double sy, double ex, double ey);
    void GetCenter(point& p) const { p = system.GetOrigin(); }
    void GetXAxis(point& p) const { p = system.GetXAxis(); }
    void GetYAxis(point& p) const { p = system.GetYAxis(); }
    double GetRadius() const { return radius; }
    // A reference into this object: it is valid only while the circle lives and shows any later
    // change of the placement. Copy it to keep the old one.
    QxCoordinateSystem const& GetSystem() const { return system; }

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanOnlyEvaluateInParameterRange() const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    // Needed because a rational NURBS arc does not move at an even angle, so an angle cannot be
    // used on it directly, although both ends and the shape agree.
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    QxCoordinateSystem system;
    double radius;
    double startAngle;
    double endAngle;
    // Mutable so that const methods can create or change it. It serves the parameter correction of
    // this particular arc, so code that changes the radius or the angles must not leave one behind
    // that was made for the old arc.
    mutable QxStdAutoPtr<QxNurbsCircleParameterizationCorrector> corrector;
};

class QxSpxEllipse : public QxSpxCurve {
public:
    // As with the circle, there is no geometry until SetEllipse or UnSerialize has supplied it.
    QxSpxEllipse();
    ~QxSpxEllipse() override;

    // The two radii are told apart by position only. Swapping them compiles and turns the shape by
    // a quarter within its plane.
    long SetEllipse(QxCoordinateSystem const& system, double a, double b, double start, double end);
    long SetEllipse(point const& origin, point const& xAxis, point const& yAxis, double a, double b,
                    double start, double end);
    QxCoordinateSystem const& GetSystem() const { return system; }
    // Returns the stored value as it is; no comparison with the other radius is made here, so
    // being the larger one is up to what was set.
    double GetMajorRadius() const { return a; }
    double GetMinorRadius() const { return b; }

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanOnlyEvaluateInParameterRange() const override;
    // The ellipse overrides this query but neither of the two correction methods, so unlike the
    // circle it relies on the base class's answer there.
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;

private:
    QxCoordinateSystem system;
    double a;
    double b;
    double startAngle;
    double endAngle;
};

// Takes the z axis and then the x axis, whereas SetCircle takes x and then y. All are plain
// points, so a wrong order compiles and gives a wrong angle. The status is the return value; the
// angle arrives in the last argument.
long GetCircleAngle(point origin, point zAxis, point xAxis, double radius, point p, double& angle);
// Same argument order as above, z axis before x axis. Two axes are enough, because the third is
// their cross product.
long TransformPointToOrigin(point origin, point zAxis, point xAxis, point p, point& result);
// Takes the whole placement instead of separate axes, which removes the question of axis order.
long GetEllipseAngle(QxCoordinateSystem const& system, double a, double b, point p, double& angle);
// NURBS builders; angles in degrees.
long MakeCircle(point centre, point xAxis, point yAxis, double radius, double start, double end,
                curve* record, stacks* workspace);
// Fills a record that the caller provides, rather than returning a new one. A caller coming from
// the ellipse class must convert its radians: 0 to 1.5708 there is 0 to 90 here.
long MakeEllipse(point centre, point xAxis, point yAxis, double a, double b, double start, double end,
                 curve* record, stacks* workspace);

// ---------------------------------------------------------------------------
// Hyperbola and parabola (both answer minor type 4)
// ---------------------------------------------------------------------------

class QxSpxHyperbola : public QxSpxCurve {
public:
    // Without geometry until SetHyperbola or UnSerialize has been called.
    QxSpxHyperbola();
    ~QxSpxHyperbola() override;

    // A hyperbola branch is open, so start and end are not periodic: the wrapping by full turns
    // that is valid for circle angles must not be applied to them.
    long SetHyperbola(QxCoordinateSystem const& system, double a, double b, double start, double end);
    long SetHyperbola(point const& origin, point const& xAxis, point const& yAxis, double a, double b,
                      double start, double end);
    QxCoordinateSystem const& GetSystem() const { return system; }

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    // Because the parabola gives the same number, a switch on the minor type cannot pick between
    // the two classes, and casting on the strength of it alone could hit the wrong one.
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;

private:
    QxCoordinateSystem system;
    double a;
    double b;
    double startParameter;
    double endParameter;
};

class QxSpxParabola : public QxSpxCurve {
public:
    QxSpxParabola();
    ~QxSpxParabola() override;

    // Start and end delimit an open curve, so as with the hyperbola they cannot be reduced by a
    // period.
    long SetParabola(QxCoordinateSystem const& system, double f, double start, double end);
    QxCoordinateSystem const& GetSystem() const { return system; }

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;

private:
    QxCoordinateSystem system;
    double f;
    double startParameter;
    double endParameter;
};

// The rational quadratic arc from p0 (tangent t0) to p2 (tangent t2) through
// p, in 1, 2 or 4 segments; statuses 1000 or 2150 + the library's error type.
long qx_N_conarc(point p0, point t0, point p2, point t2, point p, curve* record, stacks* workspace);
// With both ends given and their weights set to 1, a rational quadratic arc lacks only its middle
// control point and that point's weight, which is what one point and one number can hold. For the
// quarter circle from (1,0) to (0,1) these are (1,1) and about 0.7071.
long qx_B_makcon(point p0, point t0, point p2, point t2, point p, point* q, double* w);
// Meeting of two lines (midpoint of the closest points); 0 when computed
// (found tells whether they meet), 1 on failure with the error recorded.
short qx_G_intlnl(lineseg first, lineseg second, point* result, double* t1, double* t2, short* found);

// ---------------------------------------------------------------------------
// A base curve under a new, linearly mapped parameter range
// ---------------------------------------------------------------------------

class QxSpxReparameterizedCurve : public QxSpxCurve {
public:
    // Holds no base until Create or UnSerialize has supplied one, so GetBaseCurve may give null
    // and must be tested.
    QxSpxReparameterizedCurve();
    ~QxSpxReparameterizedCurve() override;

    // Stores a copy of the base; a new range of zero length is refused.
    long Create(QxSpxCurve const* base, double newStart, double newEnd);
    // NaN when there is no base curve or its range cannot be read: the
    // evaluations read the range themselves and return that status.
    double BaseParameter(double t) const;
    QxSpxCurve const* GetBaseCurve() const { return base.get(); }

    long GetMinMaxBox(minmaxbox& box) const override;
    // A transform concerns model space only. The new parameter range has to stay as it is, or
    // parameters stored elsewhere would stop matching.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // By the chain rule the base derivative is scaled by the base range length over the new range
    // length. With base range 10 to 30 and new range 0 to 1 the factor is 20.
    long EvaluateDeriv(double t, point& result) const override;
    bool CanOnlyEvaluateInParameterRange() const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    // Returns a status, which lets the evaluations report a base whose range cannot be read;
    // BaseParameter, returning a plain double, cannot do that.
    long GetBaseRange(double& start, double& end) const;
    // The linear map itself, with the base range handed in so that one evaluation reads it once.
    // For new range 0 to 1 and base range 10 to 30, t = 0.25 gives 10 + 0.25 * 20 = 15. The
    // division by the new range length is why Create refuses a zero length.
    double MapToBase(double t, double baseStart, double baseEnd) const;

    QxStdAutoPtr<QxSpxCurve> base;
    double newStart;
    double newEnd;
};

// ---------------------------------------------------------------------------
// A base curve trimmed between two model-space points; the trim parameters
// are found only when the curve is converted to NURBS.
// ---------------------------------------------------------------------------

class QxSpx3DTrimmedCurve : public QxSpxCurve {
public:
    // Neither base nor trim points are given yet; one of the two set methods or UnSerialize has to
    // come first.
    QxSpx3DTrimmedCurve();
    ~QxSpx3DTrimmedCurve() override;

    // The base is only lent, as the const pointer shows, while the member is an owning holder. The
    // caller therefore keeps its own curve.
    long SetBaseCurve(QxSpxCurve const* curve, point start, point end);
    long SetReversedBaseCurve(QxSpxCurve const* curve, point start, point end);
    QxSpxCurve const* GetBaseCurve() const { return base.get(); }
    // Static, so a box can be had from a curve and two points without building a trimmed curve
    // first. It is approximate and should not be used as a tight bound.
    static long GetApproximateMinMaxBox(QxSpxCurve const* curve, point const& a, point const& b, minmaxbox& box);

    long GetMinMaxBox(minmaxbox& box) const override;
    // The base and both trim points lie in the same model space, so all three must move by the
    // same matrix. Otherwise the points would no longer lie on the curve and the later search for
    // trim parameters would go astray.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    QxStdAutoPtr<QxSpxCurve> base;
    // Kept as points, not parameters, so nothing here says where on the base they lie until a
    // conversion looks for them. On a closed base two points alone bound two different arcs, so
    // their order carries meaning.
    point startPoint;
    point endPoint;
};

// ---------------------------------------------------------------------------
// A parameter-space curve (x is u, y is v) lifted onto an owned surface
// ---------------------------------------------------------------------------

class QxSpxCurveOnSurface : public QxSpxCurve {
public:
    QxSpxCurveOnSurface();
    ~QxSpxCurveOnSurface() override;

    // Hands over the two objects themselves: the caller must not delete them afterwards, and they
    // have to be heap objects of their own.
    void AssumeCurveAndSurface(QxSpxCurve* uvCurve, QxSpxSurface* surface);
    // Takes const pointers, which the owning non-const members cannot simply adopt, so this is the
    // form for callers that keep their originals. It returns a status, unlike the void call above.
    long SetCurveAndSurface(QxSpxCurve const* uvCurve, QxSpxSurface const* surface);
    // The holders are passed by reference so that ownership can leave them. After the call, work
    // with result and do not count on the first two still holding anything.
    static long CreateByAssuming(QxStdAutoPtr<QxSpxSurface>& surface, QxStdAutoPtr<QxSpxCurve>& uvCurve,
                                 QxStdAutoPtr<QxSpxCurve>& result);
    QxSpxCurve const* GetCurve() const { return uvCurve.get(); }
    QxSpxSurface const* GetSurface() const { return surface; }
    // The argument is both input and output: x and y go in as u and v, and the model-space point
    // comes back in the same variable. Keep a copy if the parameters are still needed.
    long MoveUVToSurface(point& uv) const;
    // Two tolerances because the units differ: on a cylinder of radius 100 with u as an angle, an
    // error of 0.001 in u is 0.1 in model space. The piece is a parameter-space record; result is
    // the lifted one and lives in the workspace.
    long LiftCurve(stacks* workspace, double tolerance, double uvTolerance, curve const* piece,
                   curve*& result) const;
    static long GetApproximateMinMaxBox(QxSpxCurve const* uvCurve, QxSpxSurface const* surface, minmaxbox& box);

    long GetMinMaxBox(minmaxbox& box) const override;
    // The matrix acts on model space, so it belongs to the surface alone. Applying it to the
    // parameter-space curve as well would shift u and v and move the result twice.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // By the chain rule this is the u derivative of the surface times the curve's x derivative
    // plus the v derivative times its y derivative, so both the curve and the surface have to
    // supply derivatives.
    long EvaluateDeriv(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    using QxSpxCurve::MakeNurbs;
    long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                   QxStdVector<curve*>& curves) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    // Copying is deleted because the surface is an owned bare pointer: a memberwise copy would
    // leave two objects owning the same surface. Use MakeCopy instead.
    QxSpxCurveOnSurface(QxSpxCurveOnSurface const&) = delete;
    QxSpxCurveOnSurface& operator=(QxSpxCurveOnSurface const&) = delete;

    QxStdAutoPtr<QxSpxCurve> uvCurve;
    // Owned, though not in a holder like the curve beside it, so each path that replaces or drops
    // the surface must deal with the old one by hand.
    QxSpxSurface* surface;
};

// ---------------------------------------------------------------------------
// Curves that carry a chart: model-space points along them, start to end
// ---------------------------------------------------------------------------

// The intersection of two owned surfaces; it cannot evaluate itself and its
// NURBS form comes from the chart alone.
class QxSpxIntersectionCurve : public QxSpxCurve {
public:
    QxSpxIntersectionCurve();
    ~QxSpxIntersectionCurve() override;

    // The surfaces go over to this object, which owns them, while the chart is taken by const
    // reference and remains the caller's. One surface must not be passed for both places, since
    // each is owned separately.
    long AssumeSurfaces(QxSpxSurface* first, QxSpxSurface* second, QxStdVector<point> const& chart);
    long SetSurfaces(QxSpxSurface* first, QxSpxSurface* second, QxStdVector<point> const& chart);
    // The box of the chart points alone. They are samples, so a curve that bulges between two of
    // them can reach outside it.
    long GetChartMinMaxBox(minmaxbox& box) const;
    // Index 0 is the first surface and every other value is the second, without an error:
    // GetSurface(7) is the same as GetSurface(1).
    QxSpxSurface const* GetSurface(unsigned int index) const { return index == 0 ? first : second; }
    QxStdVector<point> const& GetChart() const { return chart; }

    long GetMinMaxBox(minmaxbox& box) const override;
    // Both surfaces and the chart describe one place in model space and must be moved together,
    // all the more as the NURBS form is taken from the chart and not from the surfaces.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    // The chart runs from start to end, so its order is what carries the direction; a reversed
    // copy needs the points in opposite order.
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    bool CanEvaluateDeriv() const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    using QxSpxCurve::MakeNurbs;
    long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                   QxStdVector<curve*>& curves) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    // Copying is deleted for the same reason as in the curve on a surface: two bare owned pointers
    // would otherwise end up with two owners.
    QxSpxIntersectionCurve(QxSpxIntersectionCurve const&) = delete;
    QxSpxIntersectionCurve& operator=(QxSpxIntersectionCurve const&) = delete;

    QxSpxSurface* first;
    QxSpxSurface* second;
    QxStdVector<point> chart;
};

// A base curve with a chart attached; geometry is the base curve's.
class QxSpxChartedCurve : public QxSpxCurve {
public:
    QxSpxChartedCurve();
    ~QxSpxChartedCurve() override;

    long SetBaseCurve(QxSpxCurve const* curve, QxStdVector<point> const& chart);
    // The chart has to run in the direction of the reversed curve once it is stored, since its
    // points are read from start to end.
    long SetReversedBaseCurve(QxSpxCurve const* curve, QxStdVector<point> const& chart);
    QxSpxCurve const* GetBaseCurve() const { return base.get(); }
    QxStdVector<point> const& GetChart() const { return chart; }

    long GetMinMaxBox(minmaxbox& box) const override;
    // The base and the chart must both be moved; moving only the base would leave the sample
    // points off the curve.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    long GetEndPoints(point& start, point& end) const override;

private:
    QxStdAutoPtr<QxSpxCurve> base;
    QxStdVector<point> chart;
};

// The one way readers trim a curve: each end as a point or as a parameter.
// The result (owned by the caller) is a trimmed NURBS, a copy of the whole
// curve or a 3D trimmed curve.
long CreateTrimmedCopy(QxSpxCurve const* curve, bool startIsPoint, point const& startPoint, double startParameter,
                       bool endIsPoint, point const& endPoint, double endParameter, bool sameSense,
                       double tolerance, stacks* workspace, QxSpxCurve*& result);
// Index of the polyline segment nearest to p (the first of equal ones).
long FindClosestSegment(QxStdVector<point> const& points, point const& p, unsigned int& index);

// ---------------------------------------------------------------------------
// A chain of owned curve segments, meant to run head to tail
// ---------------------------------------------------------------------------

class QxSpxCompositeCurve : public QxSpxCurve {
public:
    // Starts as a chain to be filled by the add methods or by UnSerialize. Order matters, as each
    // segment is meant to begin where the one before it ends.
    QxSpxCompositeCurve();
    ~QxSpxCompositeCurve() override;

    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double t, double& s) const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;
    using QxSpxCurve::MakeNurbs;
    long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                   QxStdVector<curve*>& curves) const override;
    long GetEndPoints(point& start, point& end) const override;
    bool IsIsoParameterCurveLoop() const override;

    // The composite owns its segments, so the object passed must be a heap object that nobody else
    // deletes and that is not already part of a chain.
    long AddCurve(QxSpxCurve* segment);
    // For a segment the caller wants to keep: the const pointer stays with the caller and only a
    // copy joins the chain.
    long AddCopyOfCurve(QxSpxCurve const* segment);
    long AddReversedCopyOfCurve(QxSpxCurve const* segment);
    // Points into the segment vector itself, so a range fetched here should not be used across a
    // call that adds or fills in segments. The segments remain the composite's property.
    QxSpxCurve* const* Begin() const { return segments.begin(); }
    QxSpxCurve* const* End() const { return segments.end(); }
    bool IsOrientationSuspect() const { return orientationSuspect; }
    // The counterpart of IsOrientationSuspect: it may alter the segments, so segment pointers or
    // end points read earlier should be fetched again.
    long FixupOrientations();
    // The answer comes back in reverse, the status as the return value. It is not const, unlike
    // DoGapsExist, so it cannot be called on a const composite.
    long ShouldReverseBeforeAdding(point const& first, point const& second, bool& reverse);
    // Compares against the tolerance without changing the chain, so it can be asked before
    // deciding on a repair by FillInGaps.
    long DoGapsExist(double tolerance, bool& gaps) const;
    // Const, so it only reports: the fillers come back in a map keyed by an index, which lets
    // joins without a gap have no entry. Three segments have two joins in an open chain and three
    // in a closed one, where the last also has to meet the first. The chain does not own the
    // curves in the map.
    long GapFillers(double tolerance, bool closed, QxStdMap<unsigned int, QxSpxCurve*>& fillers) const;
    // The version that changes the chain itself. Segment positions noted before may no longer fit,
    // since fillers can be put between existing segments.
    long FillInGaps(double tolerance, bool closed);
    // The vector is passed by non-const reference, so its curves can be taken over into the
    // result. Do not delete or use the old pointers without looking at the vector again.
    static long AbsorbCurvesIntoSingle(QxStdVector<QxSpxCurve*>& curves, QxStdAutoPtr<QxSpxCurve>& result);

private:
    // Bare pointers with ownership: the destructor must release them, and copying a composite has
    // to copy each segment rather than the pointers.
    QxStdVector<QxSpxCurve*> segments;
    bool orientationSuspect;
};

// The source stays untouched and the pieces are new curves handed to the caller. A piece that
// wraps a NURBS record depends on a workspace, so keep the one given here alive as long as the
// pieces.
long BreakUpCurve(QxSpxCurve const* source, stacks* workspace, double tolerance, QxStdVector<QxSpxCurve*>& pieces);

// ---------------------------------------------------------------------------
// Planar offset of a base curve
// ---------------------------------------------------------------------------

enum QxSpxOffsetCurveDistanceType {
    // The same distance everywhere, so neither the second distance nor a distance function is
    // called for.
    QxSpxOffsetConstant = 0,
    // The distance changes evenly between two stations. With 2 at station 0 and 6 at station 10,
    // station 5 has 2 + (6 - 2) * 5 / 10 = 4. Equal stations would make the divisor zero.
    QxSpxOffsetLinear = 1,
    // The distance is read from one coordinate of a second curve, so this type needs both that
    // curve and the coordinate number.
    QxSpxOffsetFunction = 2,
    // A value of its own, so that an offset not yet set up cannot be mistaken for a constant one,
    // which has the value 0.
    QxSpxOffsetNotSet = 3
};

// An offset curve is kept as its recipe, that is the base, the distance rule, the plane normal and
// the range. It has no evaluation methods of its own, so points on it are to be had through its
// NURBS form.
class QxSpxOffsetCurve : public QxSpxCurve {
public:
    QxSpxOffsetCurve();
    ~QxSpxOffsetCurve() override;

    // The matrix can be held apart from the recipe in the transform member: distances and the
    // normal are stated in the original space, and scaling the base alone would change the meaning
    // of the distance.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;

    // Takes all values for every distance type, whether or not that type needs them. The many
    // doubles in a row are told apart only by position. Base and function are const, so the caller
    // keeps its originals.
    long Create(QxSpxCurve const* base, QxSpxOffsetCurveDistanceType type, QxSpxCurve const* function,
                unsigned int coordinate, bool arcLength, double firstDistance, double firstStation,
                double secondDistance, double secondStation, double normalX, double normalY, double normalZ,
                double startParameter, double endParameter);
    // Only flips a flag, so nothing is rebuilt and calling it twice restores the old direction.
    // The stored parameter range and stations stay as given.
    void ToggleReverseFlag() { reversed = !reversed; }
    QxSpxCurve const* GetBaseCurve() const { return base.get(); }

private:
    // The record is made in the local workspace handed in, so it is good only for as long as that
    // workspace and must not be returned to a caller as a final result.
    long BaseNurbs(stacks* local, QxSpxCurveNurbsMode mode, double tolerance, curve*& nurbs) const;

    QxStdAutoPtr<QxSpxCurve> base;
    QxSpxOffsetCurveDistanceType distanceType;
    QxStdAutoPtr<QxSpxCurve> distanceFunction;
    unsigned int functionCoordinate;
    bool arcLengthFlag;
    double firstDistance;
    double firstStation;
    double secondDistance;
    double secondStation;
    // The normal fixes the side of the offset: with the same distance, turning the normal round
    // moves the curve to the other side of the base.
    double normalX, normalY, normalZ;
    double startParameter;
    double endParameter;
    bool reversed;
    // Mutable because the conversion methods are const but may need working memory. A const call
    // can therefore change this object, and one object should not be converted by two threads at
    // once.
    mutable QxSpxStack workspace;
    rmatrix transform;
};

// C linkage lets a C library take these functions as callbacks. They receive only t and the
// result, with no pointer to a curve, so whatever else they need must be set up outside them
// before the first call.
extern "C" int QSOCEvaluation2(double t, point* result);
extern "C" int QSOCEvaluation3(double t, point* result);

// ---------------------------------------------------------------------------
// General conic arc A x^2 + B xy + C y^2 + D x + E y + F = 0 at height ZT
// ---------------------------------------------------------------------------

class QxSpxConic : public QxSpxCurve {
public:
    // The only constructor declared, so there is no empty conic: even an object meant to be filled
    // by UnSerialize has to be built with some numbers first. It cannot return a status either.
    QxSpxConic(double a, double b, double c, double d, double e, double f, double zt, double x1, double y1,
               double x2, double y2);
    ~QxSpxConic() override;

    // The equation describes curves in a plane of constant height only, so a general placement
    // cannot be written back into its coefficients. That is what the separate transform member is
    // for.
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    using QxSpxCurve::MakeCopy;
    long MakeCopy(QxSpxCurve*& copy) const override;
    long MakeReversedCopy(QxSpxCurve*& copy) const override;
    long GetParameterRange(double& start, double& end) const override;
    bool CanEvaluate() const override;
    long Evaluate(double t, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double t, point& result) const override;
    bool CanOnlyEvaluateInParameterRange() const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxCurve::MakeSingleNurbs;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                         curve*& result) const override;
    long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double start, double end,
                         double tolerance, curve*& result) const override;

    // Returns this, so the flip can be chained onto a construction or copy. Two flips cancel each
    // other, and the stored numbers are not changed.
    QxSpxConic* ToggleReverseFlag()
    {
        reversed = !reversed;
        return this;
    }
    int GetKind() const { return kind; }

private:
    // The equation x^2 + y^2 - 25 = 0 at height 2, for example, is a circle of radius 5 in the
    // plane z = 2. Multiplying all coefficients by one nonzero factor leaves the curve the same,
    // so none of them is large or small except in relation to the others.
    double A, B, C, D, E, F;
    double ZT;
    double X1, Y1, X2, Y2;
    // Working memory for const methods, with the same rule as in the offset curve: const does not
    // mean that nothing changes.
    mutable QxSpxStack workspace;
    bool reversed;
    rmatrix transform;
    int kind;
};

// Trimmed circles and ellipses as the STEP-style readers define them; angles
// given as parameters are in degrees unless the radians flag is set.
long MakeSTEPCircle(QxCoordinateSystem const& placement, double radius, bool startIsPoint, point const& startPoint,
                    double startParameter, bool endIsPoint, point const& endPoint, double endParameter, bool sense,
                    QxStdAutoPtr<QxSpxCurve>& result);
// Shares its name with the NURBS builder above but yields a neutral curve; the argument types
// decide which is called. It has a radians flag and no sense argument, just the reverse of
// MakeSTEPCircle. An end parameter of 90 without the flag is a quarter turn, and with it means 90
// radians.
long MakeEllipse(QxCoordinateSystem const& placement, double a, double b, bool startIsPoint, point const& startPoint,
                 double startParameter, bool endIsPoint, point const& endPoint, double endParameter, bool radians,
                 QxSpxCurve*& result);

// ---------------------------------------------------------------------------
// Curve reading and utilities
// ---------------------------------------------------------------------------

long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& holder);
// The member UnSerialize fills an object whose class is already chosen, while this pair hands back
// a curve through a holder of the base class. The workspace must outlive what the holder receives.
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& holder);
// The holder is passed by reference because the curve in it may be exchanged for a reversed one. A
// bare pointer taken from it earlier must be fetched again.
long ReverseCurve(QxStdAutoPtr<QxSpxCurve>& holder);
long MakeSingleNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance, QxSpxCurve const* source,
                     curve*& result);
// Answers with a plain bool, so a test that could not be carried out cannot be told apart from one
// that said no. The overload below takes a neutral curve instead of a record.
bool QxTestForIsoCurve(curve const* record, double tolerance);
bool QxTestForIsoCurve(QxSpxCurve const* source, double tolerance);
long GetSampledPoints(QxSpxCurve const* source, unsigned int n, QxStdVector<point>& points);
// Writes the type and end points of a curve to the standard output, indented
// by depth.
long DumpCurve(QxSpxCurve const* source, unsigned int depth);

#endif
