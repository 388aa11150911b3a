#ifndef QXSPXIGESWRITE_H
#define QXSPXIGESWRITE_H

// The IGES exporter of the neutral model: turns neutral objects (and the
// outside library's raw records) into entities of an IGES file model. Each
// entity is completed after everything it points to, so it receives a larger
// DE number than any entity it refers to.

#include "QxIges.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxGeneric.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTopology.h"

#include <cstdint>

class QxSpxIgesCreator : public QxSpxExporterInterface {
public:
    // -----------------------------------------------------------------------
    // Construction
    // -----------------------------------------------------------------------
    QxSpxIgesCreator(QxIgesFile& file, double tolerance);
    QxSpxIgesCreator(QxSpxIgesCreator const&) = delete;
    QxSpxIgesCreator& operator=(QxSpxIgesCreator const&) = delete;

    // -----------------------------------------------------------------------
    // Exporter operations, in the order of the exporter interface
    // -----------------------------------------------------------------------
    ~QxSpxIgesCreator() override;
    long Prelude(QxStdString const& name) override;
    long Postlude() override;
    long SetProductName(QxStdString const& name) override;
    long SetFileName(QxStdString const& name) override;
    long SetAuthor(QxStdString const& name) override;
    long SetOrganization(QxStdString const& name) override;
    long SetSoftwareName(QxStdString const& name) override;
    long SetPreprocessorName(QxStdString const& name) override;
    long SetUnits(QxUnits units) override;
    void SetLevel(int level) override;
    void SetColor(int color) override;
    void SetModelSpaceLoopsOnly(bool value) override;
    void SetParameterSpaceLoopsOnly(bool value) override;
    void SetStraightWriting(bool value) override;
    void SetCircleWriting(bool value) override;
    void SetOffsetSurfaceWriting(bool value) override;
    long WritePoint(point const* p) override;
    long WriteCurve(curve const* c) override;
    long WriteSurface(surface const* s) override;
    long WritePoint(QxSpxPoint const* p) override;
    long WriteCoordinateSystem(QxSpxCoordinateSystem const* system) override;
    long WriteCurve(QxSpxCurve const* c) override;
    long WriteSurface(QxSpxSurface const* s) override;
    long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface) override;
    long WriteBrep(QxSpxBrep const* brep) override;
    long WriteNMTBrep(QxSpxNMTBrep const* brep) override;
    long WriteAssemblyInstance(QxSpxAssemblyInstance const* instance) override;

    // -----------------------------------------------------------------------
    // Settings and state
    // -----------------------------------------------------------------------
    void SetCurrentDE(unsigned int de) { nextDE = de; }
    unsigned int GetCurrentDE() const { return nextDE; }
    QxIgesFile& GetIgesFile() { return igesFile; }
    QxIgesDirectoryEntry const& GetTemplateEntry() const { return templateEntry; }
    minmaxbox const& GetExtent() const { return extent; }

    // -----------------------------------------------------------------------
    // Directory attributes and property entities
    // -----------------------------------------------------------------------
    long WriteDirectoryAttributes(QxSpxAttribute const* first, QxIgesDirectoryEntry& entry);
    long WriteDirectoryAttributes(QxSpxObject const* object, QxIgesDirectoryEntry& entry);
    long WritePropertyAttributes(QxSpxAttribute const* first, QxIgesWritingAid& aid);
    long WritePropertyAttributes(QxSpxObject const* object, QxIgesWritingAid& aid);
    long WriteColorProperty(QxSpxColor const& color, unsigned int& de);
    long WriteTransformProperty(QxSpxTransformProperty const& transform, unsigned int& de);
    long WriteNameProperty(QxSpxNameProperty const& name, unsigned int& de);
    long WriteCommentProperty(QxSpxCommentProperty const& comment, unsigned int& de);
    long WriteFaceNumberProperty(QxSpxFaceNumberProperty const& faceNumber, unsigned int& de);
    long WriteDoublesProperty(QxSpxDoublesProperty const& doubles, unsigned int& de);
    long WriteLevelProperty(QxSpxLevel const& level, std::int32_t& value);
    long WriteLineWeightProperty(QxSpxLineWeight const& weight, unsigned int& number);

    // -----------------------------------------------------------------------
    // Geometry entities: points, curves, surfaces, planes, transforms
    // (sub and use are the subordinate entity switch and the entity use flag)
    // -----------------------------------------------------------------------
    long WritePoint(point const& p, unsigned int sub, unsigned int use, QxSpxAttribute const* attributes,
                    unsigned int& de);
    long WritePoints(QxStdVector<point> const& points, unsigned int sub, unsigned int use,
                     QxSpxAttribute const* attributes, unsigned int& de);
    long WriteVector(point const& direction, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteStraight(point const& start, point const& end, unsigned int sub, unsigned int use,
                       QxSpxAttribute const* attributes, unsigned int& de);
    long WriteCircle(QxSpxCircle const* circle, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteCurve(curve const* c, unsigned int sub, unsigned int use, QxSpxAttribute const* attributes,
                    unsigned int& de);
    long WriteCompositeCurve(QxStdVector<unsigned int> const& members, unsigned int sub, unsigned int use,
                             QxSpxAttribute const* attributes, unsigned int& de);
    long WriteCurveSegments(QxSpxCurve const* c, bool closed, unsigned int sub, unsigned int use,
                            QxStdVector<unsigned int>& des);
    long WriteCurve(QxSpxCurve const* c, bool closed, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteTransform(rmatrix const* matrix, QxSpxAttribute const* attributes, unsigned int& de);
    long WriteCoordinateSystem(QxSpxCoordinateSystem const* system, unsigned int sub, unsigned int use,
                               unsigned int& de);
    long WritePlane(QxCoordinateSystem const& system, unsigned int sub, unsigned int use,
                    QxSpxAttribute const* attributes, unsigned int& de);
    long WritePlane190(QxSpxPlane const* plane, bool sameSense, unsigned int sub, unsigned int use,
                       unsigned int& de);
    // The plane of a bounded surface bounded in model space only (108).
    long WriteBoundingPlane(QxSpxPlane const* plane, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteCylinder(QxSpxCylinder const* cylinder, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteCone(QxSpxCone const* cone, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteSphere(QxSpxSphere const* sphere, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteTorus(QxSpxTorus const* torus, unsigned int sub, unsigned int use, unsigned int& de);
    // window: u start, u end, v start, v end written as the surface's window;
    // null writes the whole knot range.
    long WriteSurface(surface const* s, unsigned int sub, unsigned int use, QxSpxAttribute const* attributes,
                      unsigned int& de, double const* window = nullptr);
    long WriteSurfaceNurbs(QxSpxSurface const* s, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteSurface(QxSpxSurface const* s, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteOffsetSurface(QxSpxOffsetSurface const* s, unsigned int sub, unsigned int use, unsigned int& de);

    // -----------------------------------------------------------------------
    // Trimmed surfaces, B-rep topology, subfigures and object dispatch
    // -----------------------------------------------------------------------
    long WriteObject(QxSpxObject const* object, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub, unsigned int use,
                             unsigned int& de);
    long Write143(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub, unsigned int use, unsigned int& de);
    long Write144(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub, unsigned int use, unsigned int& de);
    long Write141(QxSpxTrimLoop const* loop, bool withParameterCurves, unsigned int surfaceDE, unsigned int sub,
                  unsigned int use, unsigned int& de);
    long Write142(QxSpxTrimLoop const* loop, unsigned int surfaceDE, bool modelSpaceOnly, unsigned int sub,
                  unsigned int use, unsigned int& de);
    long WriteSolidComponents(QxSpxSolidComponents const& store, unsigned int& vertexListDE,
                              unsigned int& edgeListDE);
    long WriteVertices(QxSpxSolidComponents const& store, unsigned int& de);
    long WriteEdges(QxSpxSolidComponents const& store, unsigned int vertexListDE, unsigned int& de);
    long WriteLoop(QxSpxSolidComponents const& store, unsigned int vertexListDE, unsigned int edgeListDE,
                   QxSpxSolidLoop const* loop, bool sense, unsigned int& de);
    long WriteFace(QxSpxSolidComponents const& store, unsigned int vertexListDE, unsigned int edgeListDE,
                   QxSpxSolidFace const* face, bool sense, unsigned int& de);
    long WriteShell(QxSpxSolidComponents const& store, unsigned int vertexListDE, unsigned int edgeListDE,
                    QxSpxShell const* shell, bool open, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteShell(QxSpxShell const* shell, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteOpenShells(QxSpxBrep const* brep, unsigned int vertexListDE, unsigned int edgeListDE,
                         unsigned int sub, unsigned int use, unsigned int& de);
    long WriteBrep(QxSpxBrep const* brep, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteNMTShell(QxSpxShell const* shell, bool orientation, unsigned int vertexListDE,
                       unsigned int edgeListDE, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteNMTBrep(QxSpxNMTBrep const* brep, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteSubfigureDefinition(QxStdString const& name, QxStdVector<unsigned int> const& members,
                                  unsigned int& de);
    long WriteSubfigureInstance(unsigned int definitionDE, point& translation, double scale,
                                unsigned int matrixDE, unsigned int sub, unsigned int use,
                                QxSpxAttribute const* attributes, unsigned int& de);
    long WriteAssembly(QxSpxAssembly const* assembly, unsigned int use, unsigned int& de);
    long WriteAssemblyInstance(QxSpxAssemblyInstance const* instance, unsigned int sub, unsigned int use,
                               unsigned int& de);

    // --- IGW2 ---
    // Tests of the geometry writers reach the shell state through this.
    friend class QxSpxIgesCreatorGeometryProbe;
    // --- end IGW2 ---

    // Exact IGES forms of surfaces whose parameters the reader gives back
    // unchanged, so that parameter-space trims written with them stay valid.
    // A curve written with its own parameter (a line, an arc, or one B-spline).
    long WriteCurveOwnParameter(QxSpxCurve const* c, unsigned int sub, unsigned int use, unsigned int& de);
    long WriteSurfaceOfRevolution(QxSpxSurfaceOfRevolution const* s, unsigned int sub, unsigned int use,
                                  unsigned int& de);
    long WriteTabulatedCylinder(QxSpxTabulatedCylinder const* s, unsigned int sub, unsigned int use,
                                unsigned int& de);
    // The surface is written in a form whose parameters are its own.
    bool WritesOwnParameters(QxSpxSurface const* s) const;
    // A face's surface reads back with the parameters its edge uses' curves
    // are given in (an analytic surface inside a shell does not).
    bool FaceKeepsParameters(QxSpxSurface const* s) const;

    // --- IGW3 ---
    // Faces written by the shell writer, by face index (with orientation
    // true): each face is written once as it is and the shells state how
    // they use it. Cleared with faceDEs.
    QxStdMap<QxSpxFaceUse, unsigned int> const& GetFaceUseDEs() const { return faceUseDEs; }

private:
    // An object is written as a whole or not at all: what a refused object
    // wrote before it failed is taken back out of the file model, and the
    // creator's own records of it are forgotten.
    struct PendingMark {
        unsigned int firstDE;
        minmaxbox extent;
        std::int32_t systemLabelCount;
        std::int32_t lineWeightGradations;
        double maxLineWidth;
    };
    PendingMark BeginPending() const;
    long DiscardPending(PendingMark const& mark);
    template <class Write>
    long Committed(Write&& write)
    {
        PendingMark const mark = BeginPending();
        long const status = write();
        if (status != 1000)
            DiscardPending(mark);
        return status;
    }
    long WriteObjectNow(QxSpxObject const* object, unsigned int sub, unsigned int use, unsigned int& de);
    // Objects read from one IGES entity reach the creator more than once when
    // that entity is both independent and a subfigure member; such an
    // object, known by its entity's DE, kind and box, is written once and its
    // entity shared, as in the file it was read from.
    struct SharedEntity {
        unsigned int sourceDE;
        int majorType;
        minmaxbox box;
        unsigned int de;
    };
    bool FindShared(QxSpxObject const* object, SharedEntity& key, bool& known) const;
    QxStdVector<SharedEntity> sharedEntities;
    void ClearFaceDEs();
    // A reader collection: its written members under an unnamed definition
    // and one instance carrying the collection's attributes.
    long WriteCollection(QxStdVector<unsigned int> const& members, unsigned int sub, unsigned int use,
                         QxSpxAttribute const* attributes, unsigned int& de);
    QxStdMap<QxSpxFaceUse, unsigned int> faceUseDEs;
    // Set by the face writer while the loops it writes may carry the
    // parameter-space curves of their edge uses.
    bool loopParameterCurves = false;
    // Set while the two curves of a curve on a surface or a boundary are
    // written: receivers pair their members one to one, so each member stays
    // one entity, unsplit at its tangent breaks (which a 126 holds), in both.
    bool pairedCurves = false;
    // Assemblies whose members are being written: an assembly reached again
    // through its own members would never finish.
    QxStdSet<QxSpxAssembly const*> assembliesInProgress;

public:
    // --- end IGW3 ---

private:
    QxIgesFile& igesFile;
    unsigned int nextDE;
    QxIgesDirectoryEntry templateEntry;
    QxStdMap<unsigned int, unsigned int> faceDEs;
    QxStdMap<QxSpxAssembly const*, unsigned int> assemblyDEs;
    bool straightWriting;
    bool circleWriting;
    bool offsetSurfaceWriting;
    bool parameterSpaceLoopsOnly;
    bool modelSpaceLoopsOnly;
    bool insideShell;
    minmaxbox extent;
    QxSpxSolidComponents lastComponents;
    unsigned int lastVertexListDE;
    unsigned int lastEdgeListDE;
    std::int32_t systemLabelCount;
};

// ---------------------------------------------------------------------------
// Helpers shared by the creator's writers
// (QxRadiansToDegrees and QxStdMax come from the neutral model and QxCommon)
// ---------------------------------------------------------------------------

// Number of the standard IGES colour (1 to 8) matching the percentages, else 0.
long CheckForStandardColor(QxSpxColor const& color, int& number);
// closed: the end points lie closer than the tolerance.
long IsCurveClosed(QxSpxCurve const* c, double tolerance, bool& closed);
bool IsAnalyticSurface(QxSpxSurface const* s);
bool IsAnalyticTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface);

// Puts a flag back to the value it had when this was made.
class TemporaryValue {
public:
    explicit TemporaryValue(bool& flag) : value(flag), saved(flag) {}
    ~TemporaryValue() { value = saved; }
    TemporaryValue(TemporaryValue const&) = delete;
    TemporaryValue& operator=(TemporaryValue const&) = delete;

private:
    bool& value;
    bool saved;
};

// ---------------------------------------------------------------------------
// One-call IGES writes; the log goes to "QxSpxIges.msg" in the current folder
// ---------------------------------------------------------------------------

extern "C" int QxSpxIgesWrite(char const* fileName, double tolerance, long pointCount, point* points,
                              long curveCount, curve** curves, long surfaceCount, surface** surfaces);
long QxSpxIgesWriteInternal(char const* fileName, double tolerance, long pointCount, point* points,
                            long curveCount, curve** curves, long surfaceCount, surface** surfaces);
long QxSpxIgesWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                    QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                    QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                    QxProgressTrackerInterface* tracker);
long QxSpxIgesWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                    QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker);

#endif
