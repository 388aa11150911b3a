/*
 * Declares the surface interface, the kinds that implement it (NURBS records, analytic shapes,
 * surfaces built from curves, blends, patches) and wrappers that own another surface. A caller
 * asks a Can or Is query first, then evaluates S(u, v), bounds an unbounded surface, or has
 * MakeNurbs build a record. Results come back through reference arguments, while a long return
 * carries a status code. Records belong to a library workspace, which must outlive the surfaces
 * that refer to them. Wrappers hold their base through an owning pointer, so nested wrappers form
 * a chain ending in a surface that wraps nothing.
 */
#ifndef QXSPXSURFACE_H
#define QXSPXSURFACE_H

// The neutral surfaces: the abstract surface and the plane.

#include "QxSpxObject.h"

// The surface operations are virtual but not pure, so the compiler stays silent when a new kind
// leaves one out; the gap shows at run time, when the base version is reached. Override a query
// together with the operation it announces: CanEvaluate with Evaluate, CanEvaluateDeriv with
// EvaluateDeriv, CanDropPoint with DropPoint, CanFindDistanceToSurface with FindDistanceToSurface.
class QxSpxSurface : public QxSpxObject {
public:
    QxSpxSurface() {}
    ~QxSpxSurface() override {}

    // The kinds in this header leave this override alone and answer GetMinorType instead, so the
    // major type is common to them and the minor type tells them apart.
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    // A reference to a QxSpxObject pointer cannot bind to a QxSpxSurface pointer variable, so the
    // declared type of the caller's variable picks the overload. The kinds below override the
    // surface overload and inherit this one. Without the using declaration above, this declaration
    // would hide the other MakeCopy overloads of QxSpxObject.
    long MakeCopy(QxSpxObject*& copy) const override;
    // Most kinds keep this version. The inverted, offset, blend and N-sided surfaces replace it,
    // so a change here does not reach them.
    long GetMinMaxBox(minmaxbox& box) const override;

    // The operations below without a sensible base answer end the process
    // when reached (a concrete kind forgot to answer them).
    virtual int GetMinorType() const;
    // The text comes back through the argument because the return value is taken by the status
    // code.
    virtual long GetTypeString(QxStdString& text) const;
    // Window order everywhere: u start, u end, v start, v end.
    virtual long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const;
    // Ask this before Evaluate. The pipe, swept, blend and N-sided surfaces override neither of
    // the two, so their shape is reached through MakeNurbs rather than point by point.
    virtual bool CanEvaluate() const;
    // Writes S(u, v) to result. How far outside the parameter range u and v may go depends on the
    // kind; CanOnlyEvaluateInParameterRange answers that per direction.
    virtual long Evaluate(double u, double v, point& result) const;
    virtual bool CanEvaluateDeriv() const;
    // du and dv are the first derivatives in each direction and duv is the mixed second
    // derivative. They are vectors although they are typed as points, so a translation of the
    // surface must leave them unchanged. The position itself is not returned and needs a separate
    // Evaluate.
    virtual long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const;
    // Answered by four kinds: the NURBS wrapper, the plane, the cylinder and the sphere. The cone
    // and the torus offer their own ProjectTo methods instead, which are not reachable through a
    // QxSpxSurface pointer.
    virtual bool CanDropPoint() const;
    // The inverse of Evaluate: finds the parameters belonging to a point. The answer need not be
    // unique, since on a closed surface the two sides of the seam are one point, and at a pole any
    // longitude fits.
    virtual long DropPoint(point const& p, double& u, double& v) const;
    // A surface and its NURBS form can cover the same points while running through them at
    // different speeds. A rational circle, for instance, does not in general reach a third of its
    // angle at a third of its knot range. Where this returns false, the same (u, v) must not be
    // used on both forms without a correction.
    virtual bool NurbsParameterizationCorrect() const;
    // Tells whether the difference can be mended by CorrectForNurbsParameterization. Several kinds
    // override this query and not the correction itself, so look at the answer before calling on.
    virtual bool CanCorrectForNurbsParameterization() const;
    // Takes parameters of this surface and gives back those of the same point on its NURBS form.
    // The inputs are passed by value, so the caller keeps the original pair.
    virtual long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const;
    virtual bool IsInfinite() const;
    // The BoundInfinite overloads are not const: they change the window stored in the surface.
    // Copy the surface first if the unbounded one is still needed. An unbounded surface has no
    // finite NURBS form, so this step, or a MakeNurbs call with an explicit window, comes before
    // conversion.
    virtual long BoundInfinite(minmaxbox const* box);
    // This variant also receives points, for kinds where the box alone leaves a choice open. The
    // plane, the cylinder and some others do not override it and keep the base version.
    virtual long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points);
    // Gives the window directly, in the order of GetParameterRange: both u limits, then both v
    // limits. With four plain doubles the compiler cannot notice a mixed-up order.
    virtual long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd);
    // Overriding one MakeCopy in a derived class hides the other, which is why the kinds below
    // repeat a using declaration before this override. The variable passed must be declared as
    // QxSpxSurface*, since a pointer to a concrete kind does not bind to the reference.
    virtual long MakeCopy(QxSpxSurface*& copy) const;
    // Builds the NURBS form on the given workspace, which therefore has to live as long as result
    // is used. The surface itself stays unchanged.
    virtual long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const;
    // Converts the given window instead of the surface's own range. Kinds without an override of
    // this overload, such as the sphere, the torus and the ruled surface, keep the base version.
    virtual long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart,
                           double vEnd, surface*& result) const;
    // The two directions are reported apart because they are independent: a full cylinder is
    // closed around its axis and open along it, while a full torus is closed in both.
    virtual long IsClosed(bool& closedU, bool& closedV) const;
    // The flags state a restriction, unlike the other queries: true means that u or v must stay
    // inside the parameter range when evaluating. A default of false therefore permits more, not
    // less.
    virtual long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const;
    // A singularity here is a border of the window whose points fall together within tolerance,
    // such as the pole of a sphere or the apex of a cone. No kind in this header overrides it.
    virtual long FindSingularities(double tolerance, bool& atUStart, bool& atUEnd, bool& atVStart,
                                   bool& atVEnd) const;
    // Returns an int, not a bool, so test it against zero rather than comparing it with true.
    virtual int CanFindDistanceToSurface() const;
    virtual long FindDistanceToSurface(point p, double& distance) const;
};

// The surface below the wrappers that only re-parameterize another surface.
QxSpxSurface const* GetBaseSurface(QxSpxSurface const* surface);
// The result points into a wrapper that still owns it, so do not delete it or keep it beyond the
// life of the outer surface. Wrappers also have a member of this name, which hides the free
// function inside the class; write ::GetBaseSurface there.
QxSpxSurface* GetBaseSurface(QxSpxSurface* surface);
int GetBaseType(QxSpxSurface const* surface);
int GetBaseType(QxStdAutoPtr<QxSpxSurface> const& surface);

// Reads one object and keeps it only when it is a surface (1001 otherwise).
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder);
// The workspace is needed even though the result is a surface object, because a NURBS surface
// keeps its record on a workspace. Keep the workspace alive as long as the surface in holder.
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder);

// ---------------------------------------------------------------------------
// NURBS wrapper: holds a record of the outside library, owned by its workspace
// ---------------------------------------------------------------------------

class QxSpxSURFACE : public QxSpxSurface {
public:
    // Keeps the two pointers side by side. The record must live on that same workspace, since
    // copies and the whole surface are handled relative to it.
    QxSpxSURFACE(surface* record, stacks* workspace);
    ~QxSpxSURFACE() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    // The stream is read in sequence, so the order of fields must match what Serialize writes; a
    // field added on one side has to be added at the same place on the other.
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    // Evaluation through this interface belongs to the record, that is, to the cut piece when a
    // whole surface is attached. ExtendedEvaluate is the separate path for parameters beyond the
    // knots.
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool CanDropPoint() const override;
    long DropPoint(point const& p, double& u, double& v) const override;
    // The record is the NURBS form itself, so there is no second parameterization to convert to,
    // and this class overrides neither of the correction methods.
    bool NurbsParameterizationCorrect() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    // The windowed overload stays visible through the using declaration but is not overridden
    // here.
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;

    // Returns the live record from a const method, so a caller can alter the geometry of a const
    // surface through it. The workspace keeps ownership, and the pointer must not be freed by
    // itself.
    surface* GetSurface() const { return record; }
    stacks* GetWorkspace() const { return workspace; }
    // The whole surface the record was cut from, when a file gave the surface
    // with a window smaller than its knots: a writer gives back the surface as
    // it was read, with the record's range as its window. The record alone
    // answers for the range, evaluation, NURBS form and text; the whole record
    // lives on the same workspace and follows the record through Transform and
    // MakeCopy. Null when the record is the whole surface.
    void SetWholeSurface(surface* whole) { wholeRecord = whole; }
    // Check for null before use: null is the normal answer for a surface that was not cut.
    surface* GetWholeSurface() const { return wholeRecord; }
    // --- NSC ---
    // Evaluation anywhere, the end spans continued beyond the knot range.
    long ExtendedEvaluate(double u, double v, point& result) const;
    // Beyond the knots the polynomial pieces of the first and last spans simply go on. The result
    // fits smoothly at the border but can move away quickly, the more so with a higher degree.
    long ExtendedEvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const;
    // --- end NSC ---

private:
    // u and v are references, so they may come back changed; pass copies when the original values
    // are still needed. At a knot of low continuity the derivatives from the two sides can differ,
    // so evaluation there has to name a side, and at an end of the range just one side lies
    // inside.
    long SideCodes(double& u, double& v, short& sideU, short& sideV) const;

    // Changing the geometry means treating this record and wholeRecord alike, or the piece and its
    // source no longer match.
    surface* record;
    stacks* workspace;
    // Starts as null, so a newly built wrapper stands for an uncut surface until SetWholeSurface
    // is called.
    surface* wholeRecord = nullptr;
};

// Writes a bare record without needing a wrapper around it. Inside a class that has its own
// Serialize the member hides this function, so it has to be called as ::Serialize.
long Serialize(surface const* record, QxLowLevelAsciiOutput& output);
long Serialize(surface const* record, QxStdString const& fileName);

// ---------------------------------------------------------------------------
// Plane: the xy plane of a coordinate system, S(u, v) = system(scale u, scale v, 0)
// ---------------------------------------------------------------------------

class QxSpxPlane : public QxSpxSurface {
public:
    // The plane is unbounded in principle, so it needs both a frame and a window: the frame gives
    // its position, the window the part in use. With parameterScale 2, the parameters (3, 4) stand
    // for the local point (6, 8, 0).
    QxSpxPlane();
    ~QxSpxPlane() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // The formula is linear, so du is the scale times the local x axis and dv the scale times the
    // local y axis, the same at every point, and duv is zero.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool CanDropPoint() const override;
    // Any point of space has a foot on the plane, so the parameters do not show whether p lies on
    // it. Use DistanceToPlane for that.
    long DropPoint(point const& p, double& u, double& v) const override;
    bool NurbsParameterizationCorrect() const override;
    // Overridden without CorrectForNurbsParameterization, which stays the base version for a
    // plane.
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    // A box is three-dimensional and the window two-dimensional, so the box has to be seen in the
    // local axes before it can limit u and v. On a tilted plane the box axes and the plane axes do
    // not line up.
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    // The full form, setting the frame, the window and the scale. The parameters have the names of
    // the members, so in a body that keeps those names a plain name means the argument, and the
    // member needs this->. A scale of zero would map the whole window to the origin.
    long SetPlane(QxCoordinateSystem const& system, double uStart, double uEnd, double vStart, double vEnd,
                  double scale);
    long SetPlane(QxCoordinateSystem const& system);
    // A point and a normal leave the rotation about the normal open, so callers that depend on
    // particular u and v directions should use a form with axes.
    long SetPlane(point const& origin, point const& normal);
    // The four coefficients of a plane equation. The vector (a, b, c) is its normal and must not
    // be zero. As with the point and normal form, nothing in the arguments settles where u starts
    // or which way it runs.
    long SetPlane(double a, double b, double c, double d);
    // Both directions are given as points and so are easily exchanged; exchanging them swaps u
    // with v and turns the normal round.
    long SetPlane(point const& origin, point const& xDirection, point const& yDirection, double uStart,
                  double uEnd, double vStart, double vEnd);
    long SetPlane(point const& origin, point const& xDirection, point const& yDirection);
    // Three points on one line, or two equal ones, define no plane, so the cross product of their
    // differences must not vanish. The order of the points decides the side the normal faces.
    long SetPlaneFromPoints(point const& p0, point const& p1, point const& p2);

    // This overload gives the foot point in space and cannot report a failure, as it returns
    // nothing. The next one gives parameters and a status.
    void ProjectToPlane(point const& p, point& result) const;
    // Undoes the scale as well as the frame: with scale 2, a point at local (6, 8, h) belongs to u
    // = 3, v = 4 for any height h.
    long ProjectToPlane(point const& p, double& u, double& v) const;
    double DistanceToPlane(point const& p) const;
    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetParameterScale() const { return parameterScale; }

private:
    // Holds both position and orientation; the plane is the set of points whose local z is zero.
    QxCoordinateSystem system;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
    // Factor from parameters to local length. The window limits are parameters, so the extent in
    // space along u is the scale times (uEnd - uStart): limits 0 to 5 at scale 2 cover a length of
    // 10.
    double parameterScale;
};


// ---------------------------------------------------------------------------
// Wrappers presenting an owned base surface in a changed form
// ---------------------------------------------------------------------------

// Reverses the first parametric direction of a record, flipping its normal.
long QxReverseSurfaceNormal(surface*& record);

// Reversing one direction inside its window sends u to uStart + uEnd - u: for a window from 2 to
// 6, u = 3 becomes 5. The u derivative and the mixed derivative then change sign while the v
// derivative stays, and so the normal turns round without moving a point.
class QxSpxInvertedSurface : public QxSpxSurface {
public:
    QxSpxInvertedSurface();
    ~QxSpxInvertedSurface() override;

    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    // The query is overridden and the correction is not, so callers must go by the answer rather
    // than call CorrectForNurbsParameterization at once.
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    // All three bounding overloads are overridden here, so no using declaration is needed to keep
    // the others visible.
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    // The const and non-const versions keep a const wrapper from handing out a changeable base. A
    // change made through this one alters the wrapper too, since it holds no geometry of its own.
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    // The argument is const while the holder keeps a changeable surface, so the caller's pointer
    // cannot simply be placed in it.
    long SetBaseSurface(QxSpxSurface const* surface);
    // Returns a raw pointer that nothing owns yet, so the caller must take it over. The overload
    // with a holder avoids that gap.
    static long MakeInvertedSurface(QxSpxSurface const* surface, QxSpxSurface*& result);
    static long MakeInvertedSurface(QxSpxSurface const* surface, QxStdAutoPtr<QxSpxSurface>& holder);
    // Works on the caller's holder, whose content may be another object afterwards. A raw pointer
    // taken from the holder before the call should be fetched again.
    static long InvertSurface(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};

// Exchanging the two parameters leaves the points as they are and turns the normal round. A base
// range of 0 to 1 in u and 0 to 5 in v reads from outside as 0 to 5 in u and 0 to 1 in v; paired
// flags such as closedU and closedV change places in the same way.
class QxSpxSwappedSurface : public QxSpxSurface {
public:
    QxSpxSwappedSurface();
    ~QxSpxSwappedSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    // The exchange applies on both sides: the incoming pair is in the outer order and so is the
    // pair handed back.
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    // The window arrives in the outer order, so the u and v limits have to change places before
    // they mean anything to the base.
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long SetBaseSurface(QxSpxSurface const* surface);
    // Replaces what the holder contains. Swapping a second time restores the parameter order even
    // if the wrappers are nested.
    static long SwapSurface(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};


// Applies a separate linear map to each parameter. The points of the base stay where they are;
// what changes is which (u, v) names each of them, so range, derivatives and window limits have to
// be converted at every call.
class QxSpxReparameterizedSurface : public QxSpxSurface {
public:
    QxSpxReparameterizedSurface();
    ~QxSpxReparameterizedSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // By the chain rule, a point taken at translated parameters has its u derivative multiplied by
    // uScale, its v derivative by vScale and its mixed derivative by both.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    // A linear map with a scale other than zero keeps an unbounded range unbounded and a bounded
    // one bounded.
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    // Gives scales and offsets directly. Neither scale may be zero, because InvertU and InvertV
    // divide by them. The values alternate by direction: u scale, u offset, v scale, v offset.
    long Set(QxSpxSurface const* surface, double uScale, double uOffset, double vScale, double vOffset);
    // Takes the wanted range rather than the factors. To have 20 to 25 stand for 0 to 10, the
    // scale is 10 / 5 = 2 and the offset 0 - 2 * 20 = -40. An empty range on the wanted side would
    // divide by zero.
    long SetNewBounds(QxSpxSurface const* surface, double uStart, double uEnd, double vStart, double vEnd);
    // Scales first and then shifts. With scale 2 and offset -40, u = 20 gives 0 and u = 25 gives
    // 10. A negative scale reverses the direction, so a converted start can be larger than the
    // converted end.
    double TranslateU(double u) const { return uScale * u + uOffset; }
    double TranslateV(double v) const { return vScale * v + vOffset; }
    // Exact reverse order of TranslateU: remove the offset, then divide. With scale 2 and offset
    // -40, b = 10 gives (10 + 40) / 2 = 25. A zero scale yields infinity or no number instead of
    // an error.
    double InvertU(double b) const { return (b - uOffset) / uScale; }
    double InvertV(double b) const { return (b - vOffset) / vScale; }
    // Changes the holder's content in place, so pointers obtained from it earlier should be
    // renewed after the call.
    static long ReparameterizeSurface(QxStdAutoPtr<QxSpxSurface>& holder, double uScale, double uOffset,
                                      double vScale, double vOffset);

private:
    QxStdAutoPtr<QxSpxSurface> base;
    double uScale;
    double uOffset;
    double vScale;
    double vOffset;
};

// Keeps the points of its base but makes no promise about the parameters, so it overrides Evaluate
// and leaves the derivative methods at the base version. Use it for geometry whose (u, v) must not
// be compared with another form.
class QxSpxIgnoreParameterizationSurface : public QxSpxSurface {
public:
    QxSpxIgnoreParameterizationSurface();
    ~QxSpxIgnoreParameterizationSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    // This is the answer that sets the wrapper apart: a caller that needs matching parameters has
    // to ask here before trusting (u, v) on the NURBS form.
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long SetBaseSurface(QxSpxSurface const* surface);
    // The overloads differ in who owns the outcome: here the holder does, while with the raw
    // pointer below the caller must.
    static long MakeIgnoreParameterizationSurface(QxSpxSurface const* surface, QxStdAutoPtr<QxSpxSurface>& holder);
    static long MakeIgnoreParameterizationSurface(QxSpxSurface const* surface, QxSpxSurface*& result);
    // Marks the surface already in the holder instead of building from a const source, so the
    // holder is both input and output.
    static long MarkParameterizationBad(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};

// Cuts a rectangular window out of its base. The limits are stored here rather than in the base,
// so a base may keep a larger or unbounded range while the trimmed surface reports its own.
class QxSpxRectangularTrimmedSurface : public QxSpxSurface {
public:
    QxSpxRectangularTrimmedSurface();
    ~QxSpxRectangularTrimmedSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    // The corrected pair must refer to the NURBS form of the trimmed piece, not to that of the
    // entire base.
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;

    // All limits are in parameters of the surface passed in. This class has no accessor for its
    // base, so the limits are chosen here and read back with GetParameterRange.
    long Set(QxSpxSurface const* surface, double uStart, double uEnd, double vStart, double vEnd);

private:
    QxStdAutoPtr<QxSpxSurface> base;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
};

// --- NEUT15B ---
// ---------------------------------------------------------------------------
// Cylinder: elliptic or circular section, u in degrees, v along the axis
// ---------------------------------------------------------------------------

class QxSpxCylinder : public QxSpxSurface {
public:
    // The section is an ellipse with radius along local x and minorRadius along local y. At u = 90
    // degrees with radii 3 and 1, the section point is local (0, 1). Equal radii make it circular.
    QxSpxCylinder();
    ~QxSpxCylinder() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    // The u limits are degrees, whereas the sphere and the torus use radians: a quarter turn is 90
    // here and about 1.571 there. Convert before passing a window from one kind to another.
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // The u derivative is taken per degree, so compared with a derivative per radian it carries a
    // factor of pi / 180, about 0.01745. So does duv.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool CanDropPoint() const override;
    // A point on the axis of a circular cylinder is equally far from every u, so its angle is not
    // determined by geometry.
    long DropPoint(point const& p, double& u, double& v) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetRadius() const { return radius; }
    double GetMinorRadius() const { return minorRadius; }
    double GetVScale() const { return vScale; }
    // Formulas for the distance, the projection and the angle of a round cylinder do not hold for
    // an ellipse; take this test first when both radii matter.
    bool IsCircular() const;

    // The overloads with a system differ by the number of doubles: five here, with minor radius
    // and both v limits. Leaving one out does not fail to compile but selects the next form, in
    // which the fourth argument is a half height.
    long SetCylinder(QxCoordinateSystem const& system, double radius, double minorRadius, double vStart,
                     double vEnd, double vScale);
    long SetCylinder(QxCoordinateSystem const& system, double radius, double minorRadius, double halfHeight,
                     double vScale);
    // Three doubles, with no minor radius: the second one is the half height. Passing a minor
    // radius in that place would be taken as a length along the axis.
    long SetCylinder(QxCoordinateSystem const& system, double radius, double halfHeight, double vScale);
    // Neither a height nor a scale is given, so use this form where the length of the cylinder is
    // not known yet.
    long SetCylinder(QxCoordinateSystem const& system, double radius);
    // Three axes are passed separately. They should be perpendicular and of unit length, since the
    // radii are measured along them and a skewed frame would distort the section.
    long SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                     double radius, double halfHeight, double vScale);
    long SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                     double radius);
    // --- NSA ---
    long SetCylinder(point const& origin, point const& axis, double radius);
    // --- end NSA ---

    long ProjectToCylinder(point const& p, double& u, double& v) const;

private:
    QxCoordinateSystem system;
    double radius;
    double minorRadius;
    double vStart;
    double vEnd;
    // Relates the v parameter to length along the axis, so vStart and vEnd must not be read as
    // heights unless the scale is 1.
    double vScale;
};
// A cone around the local z axis; radius at height 0, semi-angle in radians.
class QxSpxCone : public QxSpxSurface {
public:
    // The radius grows or shrinks linearly with height, by tan(semiAngle) per unit. With radius 2
    // and a semi-angle of pi / 4, the apex lies 2 units from the origin of the frame, measured
    // along the axis.
    QxSpxCone();
    ~QxSpxCone() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    // Beyond its apex a cone continues as a second half, and a box may touch both. Points known to
    // lie on the wanted part can settle which half to keep.
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;

    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetRadius() const { return radius; }
    double GetMinorRadius() const { return minorRadius; }
    double GetSemiAngle() const { return semiAngle; }
    double GetVScale() const { return vScale; }
    bool IsCircular() const;
    // An apex exists only if the semi-angle is not zero: the distance to it is radius /
    // tan(semiAngle), which has no value for a cylinder. The result is in v, so the scale takes
    // part.
    double GetApexV() const;
    // The apex is a single point where every u gives the same position, so u cannot be recovered
    // from it.
    long GetApexPoint(point& apex) const;

    // The only form with a minor radius, for an elliptic section. The angle comes after the two
    // radii, and all of them are doubles, so the order is not checked by the compiler.
    long SetCone(QxCoordinateSystem const& system, double radius, double minorRadius, double semiAngle,
                 double vStart, double vEnd, double vScale);
    long SetCone(QxCoordinateSystem const& system, double radius, double semiAngle, double vStart, double vEnd,
                 double vScale);
    long SetCone(QxCoordinateSystem const& system, double radius, double semiAngle);
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double radius,
                 double semiAngle, double vStart, double vEnd, double vScale);
    // With four points, the number of doubles decides the meaning: two are radius and semi-angle,
    // three are two radii and a height, five are radius, semi-angle, both v limits and scale. An
    // extra argument changes the cone instead of causing an error.
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double radius,
                 double semiAngle);
    // Describes the cone by its two end sections. Radii 1 and 3 over a height of 2 differ by 2, so
    // the tangent of the semi-angle has magnitude 1 and the angle is pi / 4. The height must not
    // be zero.
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                 double firstRadius, double secondRadius, double height);
    // --- NSA ---
    long SetCone(point const& origin, point const& axis, double radius, double semiAngle);
    // The section at v (collapsed to the apex there).
    long MakeConeCircle(stacks* workspace, double a0, double a1, double v, curve*& result) const;
    // --- end NSA ---

    long ProjectToCone(point const& p, double& u, double& v) const;
    // Finds v alone, for callers that do not need the angle around the axis. This also works on
    // the axis itself, where the angle is undefined but the height is not.
    long GetV(point const& p, double& v) const;
    // Gives the range of v that the box can meet. lo and hi are parameters, ready for a window,
    // and not heights.
    long GetMinMaxV(minmaxbox const* box, double& lo, double& hi) const;

private:
    QxCoordinateSystem system;
    double radius;
    double minorRadius;
    // In radians, although section angles passed to MakeConeCircle are in degrees; do not convert
    // both alike.
    double semiAngle;
    double vStart;
    double vEnd;
    double vScale;
};
// --- end NEUT15B ---

// --- NSA ---
// ---------------------------------------------------------------------------
// NURBS forms of the analytic surfaces: sections, frame change and the checks
// every built form passes before it is handed out (1000 pass, 2329 fail)
// ---------------------------------------------------------------------------

// A section of a cylinder or cone at local height z: radius R along local x,
// r along local y, angles a0 to a1 in degrees. A negative radius is the
// positive one turned by half a turn; a null one collapses to the centre.
long MakeConeCircle(stacks* workspace, QxCoordinateSystem const& system, double a0, double a1, double z, double R,
                    double r, curve*& result);
// Expresses the record in the local frame of the given axes (in place).
long MoveToOrigin(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                  surface* record);
// Point checks on a record already in the surface's local frame.
long AssertCylinder(surface* record, double R, double r, double u, double v);
// The radii belong to local height 0; at another height they have changed with the semi-angle,
// which is why this check needs one more argument than the cylinder check.
long AssertCone(surface* record, double R, double r, double semiAngle, double u, double v);
// On a torus that crosses its own axis the same distance can belong to two parts, so outer names
// the part the point must lie on.
long AssertTorus(surface* record, double R, double r, bool outer, double u, double v);
// The record's corners against the analytic window's corners.
long AssertSurfaceAndNURBSAgree(QxSpxSurface const* analytic, double uStart, double uEnd, double vStart,
                                double vEnd, surface* nurbs, double tolerance);

// Which local-frame point check a built form must pass at its samples.
struct QxAnalyticNurbsCheck {
    // The kind decides which of the following fields count. The structure has no constructor, so
    // its fields start without a value; set those the chosen kind uses.
    enum Kind { cylinder, cone, torus };
    Kind kind;
    // For cylinder and cone this is the radius along local x. For a torus it is the distance from
    // the axis to the centre of the generating circle, so a torus with major radius 5 and minor
    // radius 1 reaches out to 6.
    double radius;      // R (major radius of a torus)
    double minorRadius; // r
    double semiAngle;   // cone only, radians
    bool outer;         // torus only
};
// Copies result into a workspace of its own, moves the copy into the
// system's frame and checks it at its corners, a quarter and the middle.
long CheckAnalyticNurbsSamples(surface const* result, QxCoordinateSystem const& system,
                               QxAnalyticNurbsCheck const& check);

// ---------------------------------------------------------------------------
// Sphere: centre and axes of a system, longitude u and latitude v in radians
// ---------------------------------------------------------------------------

class QxSpxSphere : public QxSpxSurface {
public:
    // Longitude turns about the local z axis and latitude rises from the equator. At latitude pi /
    // 2 or -pi / 2 every longitude gives the same point, so the window borders at the poles
    // collapse.
    QxSpxSphere();
    ~QxSpxSphere() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool CanDropPoint() const override;
    // At a pole the longitude is undetermined, and at the centre both parameters are. Compare
    // distances in space, not parameters, near these points.
    long DropPoint(point const& p, double& u, double& v) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    // A sphere is bounded by nature, so none of the BoundInfinite overloads is overridden.
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    // The windowed overload is not overridden for the sphere, so this form converts the surface as
    // it stands.
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetRadius() const { return radius; }

    long SetSphere(QxCoordinateSystem const& system, double radius);
    long SetSphere(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double radius);
    // A centre and a radius do not determine the poles or the zero meridian. Use a form with a
    // frame when parameters from elsewhere must fit.
    long SetSphere(point const& centre, double radius);

    long ProjectToSphere(point const& p, double& u, double& v) const;
    // Not const, unlike ProjectToSphere. Parameters taken from the sphere beforehand belong to the
    // earlier frame and should be projected again after the call.
    long Realign(double uStart, double uEnd, double vStart, double vEnd);

private:
    QxCoordinateSystem system;
    double radius;
};

// ---------------------------------------------------------------------------
// Torus: axis the local z axis, u around it and v around the generating
// circle, in radians; a degenerate torus (major < minor) is its outer or
// inner part as the select-outer flag says
// ---------------------------------------------------------------------------

class QxSpxTorus : public QxSpxSurface {
public:
    // With major radius 2 and minor radius 3 the generating circle crosses the axis where 2 + 3
    // cos v = 0, at v of about 2.30 and -2.30. The outer part lies between these values and the
    // inner part is the rest.
    QxSpxTorus();
    ~QxSpxTorus() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    // Picks the part from points, which is needed when the radii describe a self-crossing torus
    // but nothing names the side in use. It writes selectOuter, so it belongs before evaluation or
    // conversion.
    virtual long SetSelectOuterFlag(QxStdVector<point> const& points);

    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetMajorRadius() const { return majorRadius; }
    double GetMinorRadius() const { return minorRadius; }
    bool GetSelectOuter() const { return selectOuter; }
    // The comparison is strict: equal radii make a torus that touches its axis in one point and
    // counts as regular. Exchanging the two radii by mistake turns an ordinary torus into a
    // degenerate one.
    bool IsDegenerate() const { return majorRadius < minorRadius; }

    // The major radius comes first. The flag matters only if the major radius is smaller than the
    // minor one.
    long SetTorus(QxCoordinateSystem const& system, double majorRadius, double minorRadius, bool selectOuter);
    long SetTorus(QxCoordinateSystem const& system, double majorRadius, double minorRadius);
    long SetTorus(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                  double majorRadius, double minorRadius, bool selectOuter);
    long SetTorus(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                  double majorRadius, double minorRadius);
    long SetTorus(point const& origin, point const& axis, double majorRadius, double minorRadius);
    // Always asks for the flag, since a degenerate torus without it could mean either part.
    long SetDegenerateTorus(QxCoordinateSystem const& system, double majorRadius, double minorRadius,
                            bool selectOuter);
    long SetDegenerateTorus(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                            double majorRadius, double minorRadius, bool selectOuter);
    long SetDegenerateTorus(point const& origin, point const& axis, double majorRadius, double minorRadius,
                            bool selectOuter);

    // Not exposed as DropPoint. On the axis the angle u is undetermined, and on the circle of tube
    // centres the angle v is.
    long ProjectToTorus(point const& p, double& u, double& v) const;
    // Takes the u limits alone. As it is not const, parameters taken before the call should be
    // projected afresh afterwards.
    long Realign(double uStart, double uEnd);

private:
    // A regular torus counts as outer whatever the flag says: radii 5 and 1 with the flag false
    // still give true. Radii 2 and 3 give the flag itself. Use this instead of selectOuter when
    // the shape is computed, or a leftover false would affect a regular torus.
    bool CountsAsOuter() const { return !IsDegenerate() || selectOuter; }

    QxCoordinateSystem system;
    double majorRadius;
    double minorRadius;
    bool selectOuter;
};
// --- end NSA ---

// --- NSB ---
#include "QxSpxCurve.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Surfaces made by moving a curve: ruled, revolved, extruded, tabulated,
// pipe and swept
// ---------------------------------------------------------------------------

// Straight rulings between corresponding points of two curves; u along the
// curves, v from the first curve (0) to the second (1).
class QxSpxRuledSurface : public QxSpxSurface {
public:
    // At a fixed u the surface is the straight line between one point of each curve, so v = 0.25
    // lies a quarter of the way from the first to the second. Where both curves meet in a point,
    // that ruling has no length.
    QxSpxRuledSurface();
    ~QxSpxRuledSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    // The correction depends on the two curves, because the v direction is linear in both forms.
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;

    // Direction flag 1 joins the first curve's start to the second curve's end.
    long Create(QxSpxCurve* first, QxSpxCurve* second, unsigned int form, unsigned int directionFlag);
    // The same conversion with the curve mode chosen by the caller; MakeNurbs has no place for it
    // in its fixed virtual signature.
    long MakeNurbsMode(stacks* workspace, double tolerance, QxSpxCurveNurbsMode mode, surface*& result) const;
    // A looser question than IsSimpleCone, so a true here must not be taken as proof of the
    // stricter one.
    bool IsAlmostSimpleCone() const;
    bool IsSimpleCone() const;
    // Needs a tolerance since rulings from a file are rarely exactly flat. Unlike the two cone
    // tests it does not return a bool, so the long must not be used as a yes or no.
    long IsPlane(double tolerance, QxStdAutoPtr<QxSpxSurface>& plane) const;

    QxSpxCurve const* GetFirstCurve() const { return firstCurve.get(); }
    QxSpxCurve const* GetSecondCurve() const { return secondCurve.get(); }
    std::uint32_t GetForm() const { return form; }

private:
    // The first curve is the border at v = 0 and the second the one at v = 1. Exchanging them
    // reverses v and with it the normal.
    QxStdAutoPtr<QxSpxCurve> firstCurve;
    QxStdAutoPtr<QxSpxCurve> secondCurve;
    std::uint32_t form;
};

// Appends count points of the curve, the last exactly at its end.
long GetSamplePoints(QxSpxCurve const* curve, unsigned int count, QxStdVector<point>& points);

// The point of a line at parameter t: linePoint + t direction.
void EvalGeneratrix(point const& linePoint, point const& direction, double t, point& result);

// Signed height of q above the plane through p with unit normal n.
double DistancePointToPlane(point const& p, point const& n, point const& q);

// A curve turned about an axis; v is the angle in radians.
class QxSpxSurfaceOfRevolution : public QxSpxSurface {
public:
    // The generatrix gives u and the rotation gives v. Where the generatrix meets the axis, a
    // whole border collapses to a point.
    QxSpxSurfaceOfRevolution();
    ~QxSpxSurfaceOfRevolution() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // The v derivative is at right angles to the axis and as long as the distance from it, because
    // v is in radians. It is zero for a point on the axis.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    // The u part follows the generatrix and the v part follows the circle, whose rational form
    // does not run at constant angular speed. The angle correction is what the corrector member is
    // kept for.
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;

    long Create(point const& axisPoint, point const& axisDirection, QxSpxCurve* generatrix, double startAngle,
                double endAngle);
    // Takes the axis as a curve instead of a point and a direction. The class stores only the
    // latter pair, so the curve has to define a straight line.
    long Create(QxSpxCurve* axis, QxSpxCurve* generatrix, double startAngle, double endAngle);
    // The name states the unit because files often give degrees: a full turn is about 6.283, not
    // 360. Both limits are set together so that they remain a consistent range.
    long SetAnglesRadians(double startAngle, double endAngle);

    point const& GetAxisPoint() const { return axisPoint; }
    point const& GetAxisDirection() const { return axisDirection; }
    QxSpxCurve const* GetGeneratrix() const { return generatrix.get(); }
    double GetStartAngle() const { return startAngle; }
    double GetEndAngle() const { return endAngle; }

private:
    point axisPoint;
    point axisDirection;
    QxStdAutoPtr<QxSpxCurve> generatrix;
    double startAngle;
    double endAngle;
    // Mutable, so a const method can fill it. Even const calls may therefore write to the object,
    // and one surface should not be used from two threads without a lock. Anything here that was
    // derived from the angles has to be renewed when they change.
    mutable QxStdAutoPtr<QxNurbsCircleParameterizationCorrector> corrector;
};

// A straight line, possibly unbounded, turned about an axis.
class QxSpxRevolvedLineSurface : public QxSpxSurface {
public:
    // The line's position relative to the axis decides the shape: parallel gives a cylinder,
    // crossing a cone, perpendicular and crossing a flat disc, and skew a hyperboloid of one
    // sheet. So the code cannot assume a particular analytic kind.
    QxSpxRevolvedLineSurface();
    ~QxSpxRevolvedLineSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    // Only the line can be unbounded, because the angles span at most a finite turn; the box
    // therefore serves to limit lineStart and lineEnd.
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    // The angles come before the line limits. Four points and four doubles in a row give the
    // compiler no means to notice an exchange.
    long Create(point const& axisPoint, point const& axisDirection, point const& linePoint,
                point const& lineDirection, double startAngle, double endAngle, double lineStart, double lineEnd);
    long SetAnglesRadians(double startAngle, double endAngle);

    point const& GetAxisPoint() const { return axisPoint; }
    point const& GetAxisDirection() const { return axisDirection; }
    point const& GetLinePoint() const { return linePoint; }
    point const& GetLineDirection() const { return lineDirection; }

private:
    point axisPoint;
    point axisDirection;
    point linePoint;
    point lineDirection;
    double lineStart;
    double lineEnd;
    double startAngle;
    double endAngle;
};

// A line moved along a direction: a plane patch with a linear parameterization,
// S(u, v) = origin + scale u lineDirection + scale v extrusionDirection.
class QxSpxExtrudedLineSurface : public QxSpxSurface {
public:
    // The two directions need not be perpendicular or of unit length, which is the difference from
    // QxSpxPlane. With origin (1, 0, 0), directions along x and y and scale 2, the parameters (3,
    // 4) give (7, 8, 0). Parallel directions would collapse the patch into a line.
    QxSpxExtrudedLineSurface();
    ~QxSpxExtrudedLineSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // Constant over the patch: du is scale times lineDirection, dv is scale times
    // extrusionDirection and duv is zero.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    // The formula is linear in u and v, so a linear NURBS patch over the same window has the same
    // parameters; the two correction methods are left alone.
    bool NurbsParameterizationCorrect() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    long Create(point const& origin, point const& lineDirection, point const& extrusionDirection, double uStart,
                double uEnd, double vStart, double vEnd, double scale);

    point const& GetOrigin() const { return origin; }
    point const& GetLineDirection() const { return lineDirection; }
    point const& GetExtrusionDirection() const { return extrusionDirection; }
    double GetScale() const { return scale; }

private:
    point origin;
    point lineDirection;
    point extrusionDirection;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
    // Applied to both directions. A change of scale must go with a matching change of the window,
    // or the patch grows or shrinks in space.
    double scale;
};

// A curve moved along a direction: S(u, v) = directrix(a + (b - a) u) + v direction.
class QxSpxTabulatedCylinder : public QxSpxSurface {
public:
    // u runs from 0 to 1 whatever the range of the directrix. If that range is 2 to 6, u = 0.25
    // reads the directrix at 2 + 4 * 0.25 = 3. The v parameter is a factor of the direction, so it
    // is a length only for a unit vector.
    QxSpxTabulatedCylinder();
    ~QxSpxTabulatedCylinder() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    // du is the directrix derivative times (b - a), the factor from mapping u to its range. dv is
    // the direction itself and duv is zero.
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    // The directrix is left alone; it is the extent along the direction that may be unbounded and
    // has to be cut to the box.
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    long CreateVector(QxSpxCurve* directrix, point const& direction, double vStart, double vEnd);
    // The second argument is a position, whereas CreateVector and CreateInfinite take a direction.
    // Both are points to the compiler, so a mix-up shows only in the geometry.
    long CreatePoint(QxSpxCurve* directrix, point const& endPoint);
    long CreateInfinite(QxSpxCurve* directrix, point const& direction);
    QxSpxCurve const* GetDirectrix() const { return directrix.get(); }
    point const& GetDirection() const { return direction; }
    // Starts from a directrix already in NURBS form and an explicit v window, so differently
    // prepared calls can share the step along the direction. Besides the workspace of the result
    // it receives a separate local stack.
    long MakeNurbsInternal(stacks* workspace, double tolerance, QxSpxStack& local, curve* directrixNurbs,
                           double vStart, double vEnd, surface*& result) const;

private:
    QxStdAutoPtr<QxSpxCurve> directrix;
    point direction;
    double vStart;
    double vEnd;
};

// A tube of constant radius around a spine curve.
class QxSpxPipeSurface : public QxSpxSurface {
public:
    // Evaluate is not overridden, so points come from the NURBS form. The tube is regular as long
    // as the radius is smaller than the radius of curvature of the spine; a tighter bend makes it
    // cross itself.
    QxSpxPipeSurface();
    ~QxSpxPipeSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool NurbsParameterizationCorrect() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    // The tube in space is given by the spine and the radius alone; the window just selects a part
    // of it.
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    long Create(QxSpxCurve* spine, double radius);
    QxSpxCurve const* GetSpine() const { return spine.get(); }
    double GetRadius() const { return radius; }

private:
    QxStdAutoPtr<QxSpxCurve> spine;
    double radius;
};

// A profile swept along a path; the coordinate system is the profile's frame.
class QxSpxSweptSurface : public QxSpxSurface {
public:
    QxSpxSweptSurface();
    ~QxSpxSweptSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool NurbsParameterizationCorrect() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    // The profile comes first and the path second, both of one type, so exchanging them compiles
    // and gives another surface. The const pointers cannot be placed directly in the members,
    // which hold changeable curves.
    long Create(QxSpxCurve const* profile, QxSpxCurve const* path, QxCoordinateSystem const& system);
    QxSpxCurve const* GetProfile() const { return profile.get(); }
    QxSpxCurve const* GetPath() const { return path.get(); }
    QxCoordinateSystem const& GetSystem() const { return system; }

private:
    QxStdAutoPtr<QxSpxCurve> profile;
    QxStdAutoPtr<QxSpxCurve> path;
    // Needed next to the curves because a profile alone does not tell how it is placed relative to
    // the path.
    QxCoordinateSystem system;
};
// --- end NSB ---

// --- NSC ---
class QxSpxCurve;

// ---------------------------------------------------------------------------
// Offset surface: the base moved along its unit normal by a signed distance
// ---------------------------------------------------------------------------

class QxSpxOffsetSurface : public QxSpxSurface {
public:
    // The sign of the distance follows the base normal: on a base in the plane z = 0 with its
    // normal upward, -2 gives z = -2. Inverting the base therefore moves the offset to the other
    // side. An inward offset by the radius shrinks a sphere to its centre.
    QxSpxOffsetSurface();
    ~QxSpxOffsetSurface() override;

    // The base box is not enough, as points move by up to the absolute distance. A flat base at z
    // = 0 with distance 2 lies outside its own box.
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;

    // Takes no normal, in contrast to the next overload, which passes three components ahead of
    // the distance. The distance is the last argument in both.
    long Create(QxSpxSurface* surface, double distance);
    long Create(QxSpxSurface* surface, double normalX, double normalY, double normalZ, double distance);
    // Hands out a changeable base from a const method, so a change made through it shows up in an
    // offset surface that is itself const.
    QxSpxSurface* GetBaseSurface() const { return base.get(); }
    double GetOffsetDistance() const { return distance; }
    bool IsNormalExplicit() const { return normalExplicit; }
    // The components alone do not tell whether a normal was given; IsNormalExplicit answers that.
    // They are written straight into the caller's variables, with no status to check.
    void GetNormal(double& x, double& y, double& z) const
    {
        x = normalX;
        y = normalY;
        z = normalZ;
    }

private:
    QxStdAutoPtr<QxSpxSurface> base;
    bool normalExplicit;
    double normalX;
    double normalY;
    double normalZ;
    double distance;
};

// The workspace bytes the offset approximation of a surface would take.
long N_apposs_memory_needed(surface* record, double distance, short degreeU, short degreeV, double typeTolerance,
                            double densityTolerance, unsigned int& bytes);

// ---------------------------------------------------------------------------
// Periodic and extended wrappers
// ---------------------------------------------------------------------------

class QxSpxPeriodicSurface : public QxSpxSurface {
public:
    // Treats parameters one whole range apart as the same point in each direction marked periodic.
    // With a range of 0 to 10, the values 12 and -1 stand for 2 and 9. A direction not marked
    // keeps its limits.
    QxSpxPeriodicSurface();
    ~QxSpxPeriodicSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points) override;
    long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    // Periodic and closed are different notions: closed says that the borders meet, periodic that
    // parameters may run on past them.
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long Set(QxSpxSurface const* surface, bool periodicU, bool periodicV);
    static long PeriodicSurface(QxStdAutoPtr<QxSpxSurface>& holder, bool periodicU, bool periodicV);
    // Both arguments are changed in the caller's variables while the surface stays as it is. Pass
    // copies when the original parameters, such as the number of turns passed, are still wanted.
    long FixParameters(double& u, double& v) const;

private:
    QxStdAutoPtr<QxSpxSurface> base;
    bool periodicU;
    bool periodicV;
};

// Enlarges the window of a NURBS surface beyond its knots. The base is a QxSpxSURFACE and not any
// surface, because going on past the range relies on ExtendedEvaluate and ExtendedEvaluateDeriv,
// which no other kind has.
class QxSpxExtendedSurface : public QxSpxSurface {
public:
    QxSpxExtendedSurface();
    ~QxSpxExtendedSurface() override;

    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool CanEvaluate() const override;
    long Evaluate(double u, double v, point& result) const override;
    bool CanEvaluateDeriv() const override;
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool NurbsParameterizationCorrect() const override;
    bool CanCorrectForNurbsParameterization() const override;
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;

    QxSpxSURFACE* GetBaseSurface() const { return base.get(); }
    long Set(QxSpxSURFACE const* surface, double uStart, double uEnd, double vStart, double vEnd);
    // Accepts a general holder although the wrapper stores a QxSpxSURFACE, so the held surface has
    // to be of that kind or be brought into it.
    static long MakeExtendedSurface(QxStdAutoPtr<QxSpxSurface>& holder, double uStart, double uEnd,
                                    double vStart, double vEnd);

private:
    QxStdAutoPtr<QxSpxSURFACE> base;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
};

// B-spline basis functions of one direction at one parameter, over a knot
// vector whose end knots are moved 10000 units outward, so that the first and
// last spans continue beyond the knot range.
class QxBasisFunctions {
public:
    // Serves one parameter t and one knot vector for its lifetime. With a range of 0 to 1 the
    // moved ends are -10000 and 10001, so t = 1.5 still falls in the last span and the basis
    // functions there are not cut to zero.
    QxBasisFunctions(double t, double* knots, int highIndex, int lowIndex);
    ~QxBasisFunctions();

    // i is the index of the function and p its degree. The usual recurrence builds degree p from
    // two functions of degree p - 1, so the same lower ones are asked for repeatedly; the memo
    // saves that work.
    long N(int i, int p, double& value);
    // The derivative of a degree p function is a combination of two functions of degree p - 1, so
    // it rests on the values that N supplies.
    long dN(int i, int p, double& value);
    // Read knots through this method and not from the array, or the moved end knots are missed and
    // the continuation beyond the range is lost.
    double lax_U(int i) const;
    // Differences of knots form the denominators of the recurrence and vanish at repeated knots.
    // By the usual convention such a term counts as zero, so the quotient needs a place of its
    // own.
    double Ratio(double a, double b) const;

private:
    double t;
    double* knots;
    int highIndex;
    int lowIndex;
    // Keyed by the index pair alone, without t. The entries are valid because t is fixed at
    // construction; a new parameter needs a new object. The key does not tell a value from a
    // derivative either, so just one of them may be stored here.
    QxStdMap<QxStdPair<int, int>, double> memo;
};

// ---------------------------------------------------------------------------
// Rolling-ball blend: supports, blend surface
// ---------------------------------------------------------------------------

class QxSpxBlendSupportBase : public QxNewDelete {
public:
    // What a rolling ball touches: a surface or a curve. The blend handles both through this
    // interface, and a new support must implement all nine methods because they are pure. The
    // destructor is virtual since supports are deleted through base pointers.
    QxSpxBlendSupportBase() {}
    virtual ~QxSpxBlendSupportBase() {}

    virtual int GetType() const = 0;
    virtual long GetTypeString(QxStdString& text) const = 0;
    // Not const, unlike the surface copies, so it cannot be called through a pointer to a const
    // support. The copy goes straight into a holder and is never without an owner.
    virtual long MakeCopy(QxStdAutoPtr<QxSpxBlendSupportBase>& copy) = 0;
    virtual long Transform(rmatrix const* matrix) = 0;
    virtual long Serialize(QxLowLevelAsciiOutput& output) const = 0;
    virtual long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) = 0;
    virtual bool IsInfinite() const = 0;
    virtual long BoundInfinite(minmaxbox const* box) = 0;
    virtual long GetMinMaxBox(minmaxbox& box) const = 0;
};

class QxSpxBlendSupportSurface : public QxSpxBlendSupportBase {
public:
    // The holder comes in as a changeable reference, so the constructor can take its content.
    // Treat the caller's holder as given away and reach the surface through GetSurface.
    explicit QxSpxBlendSupportSurface(QxStdAutoPtr<QxSpxSurface>& surface);
    ~QxSpxBlendSupportSurface() override;

    int GetType() const override;
    long GetTypeString(QxStdString& text) const override;
    long MakeCopy(QxStdAutoPtr<QxSpxBlendSupportBase>& copy) override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long GetMinMaxBox(minmaxbox& box) const override;

    QxSpxSurface* GetSurface() const { return held.get(); }

private:
    QxStdAutoPtr<QxSpxSurface> held;
};

class QxSpxBlendSupportCurve : public QxSpxBlendSupportBase {
public:
    // As with the surface support, do not go on using the holder passed in. Being explicit, it
    // prevents a curve holder from turning into a support unnoticed.
    explicit QxSpxBlendSupportCurve(QxStdAutoPtr<QxSpxCurve>& curve);
    ~QxSpxBlendSupportCurve() override;

    int GetType() const override;
    long GetTypeString(QxStdString& text) const override;
    long MakeCopy(QxStdAutoPtr<QxSpxBlendSupportBase>& copy) override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    bool IsInfinite() const override;
    long BoundInfinite(minmaxbox const* box) override;
    long GetMinMaxBox(minmaxbox& box) const override;

    QxSpxCurve* GetCurve() const { return held.get(); }

private:
    // Brings the stored flag in line with the held curve. It belongs after any step that replaces
    // or bounds the curve; changes made through GetCurve bypass it, as callers cannot reach this
    // method.
    void SetInfiniteFlag();

    QxStdAutoPtr<QxSpxCurve> held;
    bool infinite;
};

long Serialize(QxSpxBlendSupportBase const* support, QxLowLevelAsciiOutput& output);
// Both support types come from one stream, so the type has to be known before an object can be
// made; hence a free function that fills a base class holder.
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxBlendSupportBase>& holder);
// Works on the holder so that the line can be replaced by its bounded piece. Fetch the pointer
// from the holder again afterwards.
long BindLine(minmaxbox const* box, QxStdAutoPtr<QxSpxCurve>& line);
// An empty overlap is not an error, so it is reported through found and not through the status.
// Read result only if the call succeeded and found is true.
long ProjectBoxToPlane(minmaxbox const& box, point const& direction, QxSpxPlane const* plane, bool& found,
                       minmaxbox& result);
long GetIntersectionBoundingBox(QxSpxPlane const* plane, QxSpxSurface const* other, bool& found, minmaxbox& result);
// Extends the plane and surface case above to two arbitrary supports. Here too the box means
// nothing while found is false.
long GetIntersectionBoundingBox(QxSpxBlendSupportBase const* first, QxSpxBlendSupportBase const* second,
                                bool& found, minmaxbox& result);

// The values are written out, so keep them when adding a class; inserting one in the middle would
// renumber the rest for any code that relies on the numbers.
enum QxSpxBlendClass { QxSpxBlendAnalytic = 0, QxSpxBlendOfBlend = 1, QxSpxBlendOther = 2 };

class QxSpxBlendSurface : public QxSpxSurface {
public:
    // The shape follows from two supports, a spine and two offsets; no points are stored. This is
    // why Evaluate is not overridden and the NURBS form has to be computed.
    QxSpxBlendSurface();
    ~QxSpxBlendSurface() override;

    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool NurbsParameterizationCorrect() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::BoundInfinite;
    // Supports and spine may each be unbounded, so a box has to be carried through to all of them
    // before the blend can be converted.
    long BoundInfinite(minmaxbox const* box) override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;
    long IsClosed(bool& closedU, bool& closedV) const override;
    // Two readers for differing layouts, next to the general UnSerialize. A change to what
    // Serialize writes must not alter the layout either of them expects, or text in that layout
    // can no longer be read.
    virtual long UnSerialize_v1(QxLowLevelAsciiReader& reader, stacks* workspace);
    virtual long UnSerialize_v2(QxLowLevelAsciiReader& reader, stacks* workspace);

    // The supports come in as changeable holders and should be treated as handed over. Two bools
    // and three doubles follow one another, so mind the order: infinite before reversed, left
    // before right, tolerance last.
    long Create(QxStdAutoPtr<QxSpxBlendSupportBase>& left, QxStdAutoPtr<QxSpxBlendSupportBase>& right,
                QxSpxCurve* spine, bool infiniteSpine, bool spineReversed, double leftOffset, double rightOffset,
                double fitTolerance);
    QxSpxBlendSupportBase* GetLeftSupport() const { return left.get(); }
    QxSpxBlendSupportBase* GetRightSupport() const { return right.get(); }
    QxSpxCurve* GetSpine() const { return spine.get(); }
    bool WasSpineReversed() const { return spineReversed; }
    double GetLeftOffset() const { return leftOffset; }
    double GetRightOffset() const { return rightOffset; }
    double GetFitTolerance() const { return fitTolerance; }

    // Static, because a support is needed before there is a blend to hand it to. The surface comes
    // in as a changeable holder, so look at the support afterwards and not at the old holder.
    static long MakeParasolidSupport(QxStdAutoPtr<QxSpxSurface>& surface, bool useSpine,
                                     QxStdAutoPtr<QxSpxBlendSupportBase>& support);

private:
    QxStdAutoPtr<QxSpxBlendSupportBase> left;
    QxStdAutoPtr<QxSpxBlendSupportBase> right;
    QxStdAutoPtr<QxSpxCurve> spine;
    bool infiniteSpine;
    // Remembers that the spine runs against its given direction. Left and right depend on the
    // direction of travel, so dropping this flag would exchange the sides.
    bool spineReversed;
    double leftOffset;
    double rightOffset;
    // The tolerance belonging to the blend definition, stored with it. The one passed to MakeNurbs
    // belongs to a single conversion; keep the two apart.
    double fitTolerance;
};

// Sets five separate flags instead of one value, so that several can hold for one support; an
// analytic surface, for example, is a surface support too.
long GetBlendSupportType(QxSpxBlendSupportBase const* support, bool& kind2, bool& curveSupport,
                         bool& surfaceSupport, bool& analytic, bool& blend);
long GetBlendClass(QxSpxBlendSurface const* blend, QxSpxBlendClass& blendClass);

// ---------------------------------------------------------------------------
// N-sided patch (a definition only) and the sum surface
// ---------------------------------------------------------------------------

class QxSpxPatchSide {
public:
    QxSpxPatchSide();
    ~QxSpxPatchSide();
    // Copying is forbidden because the three holders own their content. MakeCopy is the explicit
    // way, and the patch stores pointers since a vector of sides would need copies.
    QxSpxPatchSide(QxSpxPatchSide const&) = delete;
    QxSpxPatchSide& operator=(QxSpxPatchSide const&) = delete;

    // The curve in space and the one in parameters have the same type, so only their order tells
    // them apart. The parameter curve refers to the adjacent surface and has no meaning without
    // it.
    long Set(QxSpxCurve const* curve, QxSpxCurve const* uvCurve, QxSpxSurface const* surface);
    long Transform(rmatrix const* matrix);
    long GetMinMaxBox(minmaxbox& box) const;
    long MakeCopy(QxStdAutoPtr<QxSpxPatchSide>& copy) const;
    QxSpxCurve* GetCurve() const { return curve.get(); }
    QxSpxCurve* GetUVCurve() const { return uvCurve.get(); }
    QxSpxSurface* GetSurface() const { return adjacent.get(); }

private:
    QxStdAutoPtr<QxSpxCurve> curve;
    // Its coordinates are u and v of the adjacent surface. They are not positions in space, so
    // they must not go into a bounding box.
    QxStdAutoPtr<QxSpxCurve> uvCurve;
    QxStdAutoPtr<QxSpxSurface> adjacent;
};

class QxSpxNSidedSurface : public QxSpxSurface {
public:
    // Holds just the sides and the surfaces next to them; no formula fills the inside. It
    // overrides neither Evaluate nor the Serialize pair.
    QxSpxNSidedSurface();
    ~QxSpxNSidedSurface() override;

    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    int GetMinorType() const override;
    long GetTypeString(QxStdString& text) const override;
    long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const override;
    bool NurbsParameterizationCorrect() const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart, double vEnd,
                   surface*& result) const override;

    long AddSide(QxSpxCurve const* curve, QxSpxCurve const* uvCurve, QxSpxSurface const* surface);
    long Create(QxStdVector<QxSpxPatchSide*> const& sides);
    // Narrows the size of the vector to unsigned. An empty patch gives 0, and then none of the
    // three getters below may be called.
    unsigned GetNumberSides() const { return sides.size(); }
    // No range check: i must be smaller than GetNumberSides. The side keeps ownership of what is
    // returned.
    QxSpxCurve* GetCurve(unsigned i) const { return sides[i]->GetCurve(); }
    QxSpxCurve* GetUVCurve(unsigned i) const { return sides[i]->GetUVCurve(); }
    QxSpxSurface* GetSurface(unsigned i) const { return sides[i]->GetSurface(); }

private:
    // A vector of raw pointers deletes nothing by itself, so code that removes or replaces a side
    // must also release it. Two patches must never share a pointer, or the same side would be
    // released twice.
    QxStdVector<QxSpxPatchSide*> sides;
};

// In homogeneous form the coordinates are multiplied by the weight: (4, 6, 2) with weight 2 stands
// for the point (2, 3, 1). A weight of zero belongs to no finite point.
void GetEuclidean(cpoint cp, point& result, double& weight);
// Adds the points of two curves, one running with u and the other with v, so exchanging the curves
// swaps the parameters. Keep the workspace as long as the surface, because a NURBS result has its
// record there.
long MakeSumSurface(stacks* workspace, QxSpxCurve const* first, QxSpxCurve const* second, double tolerance,
                    QxStdAutoPtr<QxSpxSurface>& result);
// --- end NSC ---

#endif
