#ifndef QXSPXSURFACE_H
#define QXSPXSURFACE_H

// The neutral surfaces: the abstract surface and the plane.

#include "QxSpxObject.h"

class QxSpxSurface : public QxSpxObject {
public:
    QxSpxSurface() {}
    ~QxSpxSurface() override {}

    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;

    // The operations below without a sensible base answer end the process
    // when reached (a concrete kind forgot to answer them).
    virtual int GetMinorType() const;
    virtual long GetTypeString(QxStdString& text) const;
    // Window order everywhere: u start, u end, v start, v end.
    virtual long GetParameterRange(double& uStart, double& uEnd, double& vStart, double& vEnd) const;
    virtual bool CanEvaluate() const;
    virtual long Evaluate(double u, double v, point& result) const;
    virtual bool CanEvaluateDeriv() const;
    virtual long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const;
    virtual bool CanDropPoint() const;
    virtual long DropPoint(point const& p, double& u, double& v) const;
    virtual bool NurbsParameterizationCorrect() const;
    virtual bool CanCorrectForNurbsParameterization() const;
    virtual long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const;
    virtual bool IsInfinite() const;
    virtual long BoundInfinite(minmaxbox const* box);
    virtual long BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points);
    virtual long BoundInfinite(double uStart, double uEnd, double vStart, double vEnd);
    virtual long MakeCopy(QxSpxSurface*& copy) const;
    virtual long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const;
    virtual long MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart,
                           double vEnd, surface*& result) const;
    virtual long IsClosed(bool& closedU, bool& closedV) const;
    virtual long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const;
    virtual long FindSingularities(double tolerance, bool& atUStart, bool& atUEnd, bool& atVStart,
                                   bool& atVEnd) const;
    virtual int CanFindDistanceToSurface() const;
    virtual long FindDistanceToSurface(point p, double& distance) const;
};

// The surface below the wrappers that only re-parameterize another surface.
QxSpxSurface const* GetBaseSurface(QxSpxSurface const* surface);
QxSpxSurface* GetBaseSurface(QxSpxSurface* surface);
int GetBaseType(QxSpxSurface const* surface);
int GetBaseType(QxStdAutoPtr<QxSpxSurface> const& surface);

// Reads one object and keeps it only when it is a surface (1001 otherwise).
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder);
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder);

// ---------------------------------------------------------------------------
// NURBS wrapper: holds a record of the outside library, owned by its workspace
// ---------------------------------------------------------------------------

class QxSpxSURFACE : public QxSpxSurface {
public:
    QxSpxSURFACE(surface* record, stacks* workspace);
    ~QxSpxSURFACE() override;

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
    long DropPoint(point const& p, double& u, double& v) const override;
    bool NurbsParameterizationCorrect() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;

    surface* GetSurface() const { return record; }
    stacks* GetWorkspace() const { return workspace; }

private:
    long SideCodes(double& u, double& v, short& sideU, short& sideV) const;

    surface* record;
    stacks* workspace;
};

long Serialize(surface const* record, QxLowLevelAsciiOutput& output);
long Serialize(surface const* record, QxStdString const& fileName);

// ---------------------------------------------------------------------------
// Plane: the xy plane of a coordinate system, S(u, v) = system(scale u, scale v, 0)
// ---------------------------------------------------------------------------

class QxSpxPlane : public QxSpxSurface {
public:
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
    long EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const override;
    bool CanDropPoint() const override;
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
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    long SetPlane(QxCoordinateSystem const& system, double uStart, double uEnd, double vStart, double vEnd,
                  double scale);
    long SetPlane(QxCoordinateSystem const& system);
    long SetPlane(point const& origin, point const& normal);
    long SetPlane(double a, double b, double c, double d);
    long SetPlane(point const& origin, point const& xDirection, point const& yDirection, double uStart,
                  double uEnd, double vStart, double vEnd);
    long SetPlane(point const& origin, point const& xDirection, point const& yDirection);
    long SetPlaneFromPoints(point const& p0, point const& p1, point const& p2);

    void ProjectToPlane(point const& p, point& result) const;
    long ProjectToPlane(point const& p, double& u, double& v) const;
    double DistanceToPlane(point const& p) const;
    QxCoordinateSystem const& GetSystem() const { return system; }
    double GetParameterScale() const { return parameterScale; }

private:
    QxCoordinateSystem system;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
    double parameterScale;
};


// ---------------------------------------------------------------------------
// Wrappers presenting an owned base surface in a changed form
// ---------------------------------------------------------------------------

// Reverses the first parametric direction of a record, flipping its normal.
long QxReverseSurfaceNormal(surface*& record);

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
    bool CanCorrectForNurbsParameterization() const override;
    bool IsInfinite() const override;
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
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long SetBaseSurface(QxSpxSurface const* surface);
    static long MakeInvertedSurface(QxSpxSurface const* surface, QxSpxSurface*& result);
    static long MakeInvertedSurface(QxSpxSurface const* surface, QxStdAutoPtr<QxSpxSurface>& holder);
    static long InvertSurface(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};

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
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long SetBaseSurface(QxSpxSurface const* surface);
    static long SwapSurface(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};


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
    long IsClosed(bool& closedU, bool& closedV) const override;
    long CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const override;
    int CanFindDistanceToSurface() const override;
    long FindDistanceToSurface(point p, double& distance) const override;

    QxSpxSurface const* GetBaseSurface() const { return base.get(); }
    QxSpxSurface* GetBaseSurface() { return base.get(); }
    long Set(QxSpxSurface const* surface, double uScale, double uOffset, double vScale, double vOffset);
    long SetNewBounds(QxSpxSurface const* surface, double uStart, double uEnd, double vStart, double vEnd);
    double TranslateU(double u) const { return uScale * u + uOffset; }
    double TranslateV(double v) const { return vScale * v + vOffset; }
    double InvertU(double b) const { return (b - uOffset) / uScale; }
    double InvertV(double b) const { return (b - vOffset) / vScale; }
    static long ReparameterizeSurface(QxStdAutoPtr<QxSpxSurface>& holder, double uScale, double uOffset,
                                      double vScale, double vOffset);

private:
    QxStdAutoPtr<QxSpxSurface> base;
    double uScale;
    double uOffset;
    double vScale;
    double vOffset;
};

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
    static long MakeIgnoreParameterizationSurface(QxSpxSurface const* surface, QxStdAutoPtr<QxSpxSurface>& holder);
    static long MakeIgnoreParameterizationSurface(QxSpxSurface const* surface, QxSpxSurface*& result);
    static long MarkParameterizationBad(QxStdAutoPtr<QxSpxSurface>& holder);

private:
    QxStdAutoPtr<QxSpxSurface> base;
};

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
    long CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const override;
    bool IsInfinite() const override;
    using QxSpxSurface::MakeCopy;
    long MakeCopy(QxSpxSurface*& copy) const override;
    using QxSpxSurface::MakeNurbs;
    long MakeNurbs(stacks* workspace, double tolerance, surface*& result) const override;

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
    QxSpxCylinder();
    ~QxSpxCylinder() override;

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
    bool IsCircular() const;

    long SetCylinder(QxCoordinateSystem const& system, double radius, double minorRadius, double vStart,
                     double vEnd, double vScale);
    long SetCylinder(QxCoordinateSystem const& system, double radius, double minorRadius, double halfHeight,
                     double vScale);
    long SetCylinder(QxCoordinateSystem const& system, double radius, double halfHeight, double vScale);
    long SetCylinder(QxCoordinateSystem const& system, double radius);
    long SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                     double radius, double halfHeight, double vScale);
    long SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                     double radius);

    long ProjectToCylinder(point const& p, double& u, double& v) const;

private:
    QxCoordinateSystem system;
    double radius;
    double minorRadius;
    double vStart;
    double vEnd;
    double vScale;
};
// A cone around the local z axis; radius at height 0, semi-angle in radians.
class QxSpxCone : public QxSpxSurface {
public:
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
    double GetApexV() const;
    long GetApexPoint(point& apex) const;

    long SetCone(QxCoordinateSystem const& system, double radius, double minorRadius, double semiAngle,
                 double vStart, double vEnd, double vScale);
    long SetCone(QxCoordinateSystem const& system, double radius, double semiAngle, double vStart, double vEnd,
                 double vScale);
    long SetCone(QxCoordinateSystem const& system, double radius, double semiAngle);
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double radius,
                 double semiAngle, double vStart, double vEnd, double vScale);
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double radius,
                 double semiAngle);
    long SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                 double firstRadius, double secondRadius, double height);

    long ProjectToCone(point const& p, double& u, double& v) const;
    long GetV(point const& p, double& v) const;
    long GetMinMaxV(minmaxbox const* box, double& lo, double& hi) const;

private:
    QxCoordinateSystem system;
    double radius;
    double minorRadius;
    double semiAngle;
    double vStart;
    double vEnd;
    double vScale;
};
// --- end NEUT15B ---

#endif
