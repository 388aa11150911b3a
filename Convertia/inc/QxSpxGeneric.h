#ifndef QXSPXGENERIC_H
#define QXSPXGENERIC_H

// How neutral objects travel between the format translators and their users:
// the importer interface through which every reader delivers what it read, the
// standard importers, the exporter interface through which every writer
// receives objects and the export walks, and two builders of outside-library
// surfaces given by formulas.

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxTranslatorGeneric.h"

// ---------------------------------------------------------------------------
// Importer interface
// ---------------------------------------------------------------------------

// Objects are borrowed for the length of a call: an importer copies what it keeps.
class QxSpxImporterInterface : public QxNewDelete {
public:
    QxSpxImporterInterface() {}
    virtual ~QxSpxImporterInterface();
    virtual long PassHeader(QxHeaderInfo const& header);
    virtual long PassTolerance(double tolerance);
    virtual long PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                  unsigned int trimmedSurfaces, unsigned int breps, unsigned int faces);
    virtual long PassStartGroup(QxAbstractIdentifier const& id);
    virtual long PassEndGroup(QxAbstractIdentifier const& id);
    virtual long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point);
    virtual long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* system);
    virtual long PassAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation const* annotation);
    virtual long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve);
    virtual long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface);
    virtual long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface);
    // Default: the faces as trimmed surfaces.
    virtual long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep);
    // Default: the component B-reps, then the faces of the non-manifold shells.
    virtual long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* brep);
    virtual long PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh);
    // Default: the instance flattened into its objects.
    virtual long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance);
    virtual long StartAssembly(QxStdString const& name);
    virtual long EndAssembly(QxStdString const& name);
};

// Copies every object into the caller's vectors.
class QxSpxSimpleImporter : public QxSpxImporterInterface {
public:
    QxSpxSimpleImporter(double* tolerance, QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                        QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                        QxHeaderInfo* header);
    QxSpxSimpleImporter(double* tolerance, QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                        QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                        QxStdVector<QxSpxBrep*>& breps);
    ~QxSpxSimpleImporter() override;
    long PassHeader(QxHeaderInfo const& header) override;
    long PassTolerance(double tolerance) override;
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point) override;
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve) override;
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface) override;
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep) override;
    long PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh) override;

private:
    double* tolerance;
    QxStdVector<QxSpxPoint*>& points;
    QxStdVector<QxSpxCurve*>& curves;
    QxStdVector<QxSpxSurface*>& surfaces;
    QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces;
    QxStdVector<QxSpxBrep*>* breps;
    QxStdVector<QxSpxMesh*>* meshes;
    QxHeaderInfo* header;
};

// Converts every curve and surface into records of the outside library on the
// caller's workspace. An object that cannot be converted is reported, counted
// and skipped; the import goes on.
class QxSpxBaseSpxImporter : public QxSpxImporterInterface {
public:
    QxSpxBaseSpxImporter(stacks* workspace, double* tolerance, QxStdVector<point>& points,
                         QxStdVector<curve*>& curves, QxStdVector<surface*>& surfaces);
    ~QxSpxBaseSpxImporter() override;
    long PassTolerance(double tolerance) override;
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point) override;
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve) override;
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface) override;

    // The collected records as counted arrays on the importer's workspace.
    long GetSpxStructures(long& pointCount, point*& pointArray, long& curveCount, curve**& curveArray,
                          long& surfaceCount, surface**& surfaceArray);
    // How many curves and surfaces could not be converted and were left out.
    unsigned int GetSkippedCount() const { return skipped; }

private:
    double ConversionTolerance() const;

    double* tolerance;
    stacks* workspace;
    QxStdVector<point>& points;
    QxStdVector<curve*>& curves;
    QxStdVector<surface*>& surfaces;
    unsigned int skipped;
};

// Copies the objects into an assembly; header and tolerance go on to another importer.
class QxSpxImportToAssembly : public QxSpxImporterInterface {
public:
    QxSpxImportToAssembly(QxSpxAssembly* assembly, QxSpxImporterInterface* forwardTo);
    ~QxSpxImportToAssembly() override;
    long PassHeader(QxHeaderInfo const& header) override;
    long PassTolerance(double tolerance) override;
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point) override;
    long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* system) override;
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve) override;
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface) override;
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep) override;
    long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* brep) override;
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance) override;

private:
    QxSpxAssembly* assembly;
    QxSpxImporterInterface* forwardTo;
};

// Counts what a reader delivers; the counters are not reset.
class QxSpxImporterCounter : public QxSpxImporterInterface {
public:
    QxSpxImporterCounter(unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                         unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces);
    ~QxSpxImporterCounter() override;
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point) override;
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve) override;
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface) override;
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep) override;

private:
    unsigned int& points;
    unsigned int& curves;
    unsigned int& surfaces;
    unsigned int& trimmedSurfaces;
    unsigned int& breps;
    unsigned int& faces;
};

// Hands the leaves of a flattened assembly instance to an importer.
class QxSIIAssemblyEntityReceptacle : public QxSpxAssemblyEntityReceptacle {
public:
    QxSIIAssemblyEntityReceptacle(QxSpxImporterInterface& importer, QxAbstractIdentifier const& id);
    ~QxSIIAssemblyEntityReceptacle();
    bool WillTakeControl() override;
    long PassObject(QxSpxObject* object) override;
    long StartAssembly(QxSpxAssemblyInstance const* instance) override;
    long EndAssembly(QxSpxAssemblyInstance const* instance) override;

private:
    QxSpxImporterInterface& importer;
    QxAbstractIdentifier const& id;
};

// Hands any neutral object to an importer by its major type.
long PassObject(QxSpxImporterInterface& importer, QxAbstractIdentifier const& id, QxSpxObject* object);
// The same with the identifier of the object's first identifier attribute.
long PassObject(QxSpxImporterInterface& importer, QxSpxObject* object);

// A new identifier property of the parent's identifier kind naming the key.
long MakeNewId(unsigned int const& key, QxSpxObject const* parent, QxSpxIdProperty*& property);
long MakeNewId(QxStdString const& key, QxSpxObject const* parent, QxSpxIdProperty*& property);
// Gives the child such a property unless it has one.
long AddNewIdIfNeeded(unsigned int const& key, QxSpxObject const* parent, QxSpxObject* child);
long AddNewIdIfNeeded(QxStdString const& key, QxSpxObject const* parent, QxSpxObject* child);

// ---------------------------------------------------------------------------
// Exporter interface
// ---------------------------------------------------------------------------

class QxSpxExporterInterface : public QxNewDelete {
public:
    explicit QxSpxExporterInterface(double tolerance);
    virtual ~QxSpxExporterInterface();
    double GetTolerance3D() const { return tolerance3D; }

    virtual long Prelude(QxStdString const& fileName);
    virtual long Postlude();
    virtual long SetHeader(QxHeaderInfo const& header);
    virtual long SetProductName(QxStdString const& name);
    virtual long SetFileName(QxStdString const& name);
    virtual long SetAuthor(QxStdString const& name);
    virtual long SetOrganization(QxStdString const& name);
    virtual long SetSoftwareName(QxStdString const& name);
    virtual long SetPreprocessorName(QxStdString const& name);
    virtual long SetUnits(QxUnits units);
    virtual void SetLevel(int level);
    virtual void SetColor(int color);
    virtual void SetStandardOptions(QxExportOptions const& options);
    virtual void SetModelSpaceLoopsOnly(bool value);
    virtual void SetParameterSpaceLoopsOnly(bool value);
    virtual void SetStraightWriting(bool value);
    virtual void SetCircleWriting(bool value);
    virtual void SetOffsetSurfaceWriting(bool value);
    // Raw records of the outside library: the lowest level.
    virtual long WritePoint(point const* p);
    virtual long WriteCurve(curve const* c);
    virtual long WriteSurface(surface const* s);
    // Neutral objects: by default converted and written raw.
    virtual long WritePoint(QxSpxPoint const* p);
    virtual long WriteCoordinateSystem(QxSpxCoordinateSystem const* system);
    virtual long WriteCurve(QxSpxCurve const* c);
    virtual long WriteSurface(QxSpxSurface const* s);
    virtual long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface);
    virtual long WriteBrep(QxSpxBrep const* brep);
    virtual long WriteNMTBrep(QxSpxNMTBrep const* brep);
    virtual long WriteMesh(QxSpxMesh const* mesh);
    virtual long WritePolyBrep(QxSpxBrep const* brep);
    virtual long WriteAssemblyInstance(QxSpxAssemblyInstance const* instance);
    virtual bool InterfaceRequiresSyncedUVCurves() const;

private:
    double tolerance3D;
};

// Writes the leaves of a flattened assembly instance through an exporter.
class QxSEIAssemblyEntityReceptacle : public QxSpxAssemblyEntityReceptacle {
public:
    explicit QxSEIAssemblyEntityReceptacle(QxSpxExporterInterface& exporter);
    ~QxSEIAssemblyEntityReceptacle();
    bool WillTakeControl() override;
    long PassObject(QxSpxObject* object) override;

private:
    QxSpxExporterInterface& exporter;
};

// A whole write of outside-library records.
long QxSpxExport(QxSpxExporterInterface& exporter, char const* fileName, long pointCount, point* points,
                 long curveCount, curve** curves, long surfaceCount, surface** surfaces);
// A whole write of neutral objects; the tracker may be null.
long QxSpxExport(QxSpxExporterInterface& exporter, char const* fileName, QxStdVector<QxSpxPoint*> const& points,
                 QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                 QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                 QxProgressTrackerInterface* tracker);

// The host's debugging export function; kept for the host, never called here.
typedef long (*QxDebuggingCadExportSpxFunction)(char const* fileName, double tolerance,
                                                QxExportOptions const& options,
                                                QxStdVector<QxSpxPoint*> const& points,
                                                QxStdVector<QxSpxCurve*> const& curves,
                                                QxStdVector<QxSpxSurface*> const& surfaces,
                                                QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces,
                                                QxStdVector<QxSpxBrep*> const& breps,
                                                QxProgressTrackerInterface* tracker);
void SetDebuggingCadExportSpxInterface(QxDebuggingCadExportSpxFunction function);
QxDebuggingCadExportSpxFunction GetDebuggingCadExportSpxInterface();

// ---------------------------------------------------------------------------
// Surfaces given by formulas
// ---------------------------------------------------------------------------

// The upper sheet z^2/c^2 - x^2/a^2 - y^2/b^2 = 1 (z >= c) cut at height h,
// revolved about the z axis by the sweep angle; checked before success (2329).
long QxMakeUpperSheetOfHyperboloid(stacks* workspace, double a, double b, double c, double h, double sweepAngle,
                                   short sweepOption, surface* result);
long TestUpperSheetOfHyperboloid(double a, double b, double c, surface* s, double tolerance);
long TestUpperSheetOfHyperboloidAtPoint(double a, double b, double c, surface* s, double u, double v,
                                        double tolerance);

// The bicubic patch of a height field over [u0, u1] x [v0, v1] with the given
// corner heights, slopes and twists ([i][j]: i along x, j along y).
long QxMakeSplinePatch(stacks* workspace, double const u[2], double const v[2], double const z[2][2],
                       double const zu[2][2], double const zv[2][2], double const zuv[2][2], surface*& result);
void FillInCubicSpline(point const& A, point const& B, double dA, double dB, point& inner1, point& inner2);
long TestSplineCorner(surface* s, double sParameter, double tParameter, unsigned int i, unsigned int j,
                      double const u[2], double const v[2], double const z[2][2], double const zu[2][2],
                      double const zv[2][2], double const zuv[2][2]);

#endif
