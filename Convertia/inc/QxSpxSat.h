/*
 * Import and export both go by SAT record numbers and report through a long status, where 1000 is
 * success; results come back through reference arguments. On import a body is taken down through
 * lump, shell, face, loop, coedge, edge and vertex, while one QxSatSolidComponentInfo gathers its
 * topology. On export a record is stored first to get its number, its children are given that
 * number as their owner, and the references to the children are set afterwards through the pointer
 * QxSatHolder keeps. QxSatLinkedConstructionAid joins the siblings once their numbers are known.
 */
#ifndef QXSPXSAT_H
#define QXSPXSAT_H

// The SAT translation: reading the records of a SAT image into neutral
// objects (the processor), writing neutral objects as SAT records (the
// creator), and the read and write entry points around them.

#include "QxSatAuto.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxGeneric.h"
#include "QxSpxIgesProcessor.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTopology.h"
#include "QxTranslatorGeneric.h"

// ===========================================================================
// Import
// ===========================================================================

// The working record of one body conversion: the body's topology store with
// the maps from SAT vertex and edge record numbers to store indexes, and the
// body's transform (on the processor's workspace), null when it has none.
class QxSatSolidComponentInfo : public QxSpxSolidComponentsAid<unsigned int> {
public:
    QxSatSolidComponentInfo() : m_transform(nullptr) {}
    // A plain pointer that this class never deletes, so it is good only as long as the workspace
    // it lies on. Test it for null before applying it: a body without a transform is an ordinary
    // case, not an error.
    rmatrix* m_transform;
    // An edge whose partner ring holds more than two coedges (faces meeting
    // along it from two sides, as where two holes touch) enters the store
    // once for each pair of coedges that bounds one wedge of material: the
    // edges examined, the pair of every coedge of a split ring (0 for the
    // edge's own store entry), and the store entries of the further pairs
    // (edge record times 2^32 plus pair).
    QxStdMap<unsigned int, unsigned int> m_ringsExamined;
    // Pair 0 leads to the edge's own store entry, which an edge with an unsplit ring uses too. A
    // ring of four coedges makes two pairs, and just one of them can have number 0; the other is
    // found through m_pairEdges.
    QxStdMap<unsigned int, unsigned int> m_coedgePair;
    // The edge number fills the upper 32 bits of the key and the pair the lower 32, so two
    // different combinations cannot collide. Edge record 5 with pair 2 gives 5 * 4294967296 + 2 =
    // 21474836482. The edge number has to be widened to 64 bits before the multiplication, or its
    // bits are lost.
    QxStdMap<std::uint64_t, unsigned int> m_pairEdges;
};

// Positions and directions both come out as a point, so the compiler cannot catch one used for the
// other. The difference matters once a transform is applied: a translation moves a position but
// must leave a direction alone.
point QxMakePoint(QxSatPosition const& position);
point QxMakeVector(QxSatVector const& vector);
point QxMakeVector(QxSatUnitVector const& vector);

// The knot vector of SAT knot pairs on the holder's workspace: the first and
// last values once more than their multiplicities say.
long MakeKnots(QxStdVector<QxStdPair<double, unsigned int> > const& knots, QxSpxStack& holder,
               unsigned int& count, double*& array);
double GetIntcurveTolerance(int version, QxSatCurveIntcurve const& intcurve);
double GetSplsurTolerance(int version, QxSatSubtypeSplsur const& splsur);
double GetSurfaceTolerance(int version, QxSatEntityBase const* surfaceRecord, double fileTolerance);

long ProcessAutocadColor(int index, QxStdAutoPtr<QxSpxAttribute>& attribute);
long DecodeSATSafeString(QxStdString const& in, QxStdString& out);

// A SAT interval can be unbounded at either end, which two plain doubles cannot express. Check the
// status before using start and end.
long GetBounds(QxSatInterval const& interval, double& start, double& end);
// The four results come as both starts, then both ends, not as a u pair and a v pair. A surface
// over u 0 to 2 and v 0 to 5 gives 0, 0, 2, 5. They are four doubles in a row, so a call with the
// order mixed up still compiles.
long GetSurfaceBounds(QxSatSubtypeSplsur const& splsur, double& uStart, double& vStart, double& uEnd,
                      double& vEnd);
long GetSurfaceBounds(QxSatFile const& file, QxSatSubtype const& rotOrSum, double& uStart, double& vStart,
                      double& uEnd, double& vEnd);
long GetSurfaceBounds2(QxSatFile const& file, QxSatSubtypeSweepsur const& sweep, double& uStart, double& vStart,
                       double& uEnd, double& vEnd);

class QxSpxSatProcessor {
public:
    // ProcessPlane, ProcessSphere, ProcessTorus, ProcessCone, ProcessIntcurve and ProcessSpline
    // have exactly this signature, so each can be handed to ProcessWrapper. ProcessPoint and
    // ProcessBody take their own record types and do not fit. A change to the parameters here has
    // to be made in the converters as well.
    typedef long (QxSpxSatProcessor::*Converter)(int n, QxSatEntityBase* record,
                                                 QxStdAutoPtr<QxSpxObject>& object);

    QxSpxSatProcessor(QxSatFile& file, stacks* workspace, QxAbstractMessageLogger& logger,
                      QxProgressTrackerInterface* tracker);
    ~QxSpxSatProcessor();

    // Driver.
    long CountAll(unsigned int& points, unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                  unsigned int& breps, unsigned int& faces) const;
    long SendToInterface(QxSpxImporterInterface& importer);
    long Process(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    // The type of the auto pointer passed in selects the overload: object, surface or point. These
    // shorter forms get no record, so the number alone has to lead to it in m_file.
    long Process(int n, QxStdAutoPtr<QxSpxObject>& object);
    long Process(int n, QxStdAutoPtr<QxSpxSurface>& surface);
    long Process(int n, QxStdAutoPtr<QxSpxPoint>& point);
    long ProcessWrapper(Converter converter, int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessInternal(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessPoint(int n, QxSatEntityPoint const& record, QxStdAutoPtr<QxSpxObject>& object);
    long MakeTransform(int n, rmatrix*& transform);

    // Bodies, lumps, shells and wires.
    long ProcessBody(int n, QxSatEntityBody const& body, QxStdAutoPtr<QxSpxObject>& object);
    // ProcessBody has no info argument while this method needs one, so the working record has to
    // be set up between the two. Its store indexes belong to a single body and mean nothing in the
    // record of another.
    long ProcessBodyInternal(int n, QxSatEntityBody const& body, QxSatSolidComponentInfo& info,
                             QxStdAutoPtr<QxSpxObject>& object);
    long ProcessLump(int n, QxSatEntityLump const& lump, QxSatSolidComponentInfo& info, bool& failed,
                     QxStdVector<QxSpxBrep*>& breps, QxStdVector<QxSpxShell*>& looseShells,
                     QxStdVector<QxSpxCurve*>& curves);
    // Delivers plain shells, where ProcessLump sorts its results into breps and loose shells. The
    // failed flag is passed by reference from here down to ProcessShell and is separate from the
    // returned status, so a caller has two things to look at.
    long ProcessLumpInternal(int n, QxSatEntityLump const& lump, QxSatSolidComponentInfo& info, bool& failed,
                             QxStdVector<QxSpxShell*>& shells, QxStdVector<QxSpxCurve*>& curves);
    // The shell comes back as a bare pointer, unlike the auto pointers used for objects, curves
    // and surfaces. Nothing deletes it when a caller returns early, so it has to be put into an
    // owner or a list that is cleaned up.
    long ProcessShell(int n, QxSatEntityShell const& shell, QxSatSolidComponentInfo& info, bool& failed,
                      QxSpxShell*& made, QxStdVector<QxSpxCurve*>& curves);
    long ProcessWires(int first, QxSatSolidComponentInfo& info, QxStdVector<QxSpxCurve*>& curves);
    long ProcessWire(int n, QxSatEntityWire const& wire, QxSatSolidComponentInfo& info,
                     QxStdVector<QxSpxCurve*>& curves);
    long SortShellsIntoObject(QxSatSolidComponentInfo& info, QxStdVector<QxSpxShell*>& looseShells,
                              QxStdAutoPtr<QxSpxObject>& object);

    // Attributes.
    long ProcessAttributes(QxSatEntityBase const& entity, QxStdAutoPtr<QxSpxAttribute>& chain);
    long ProcessAttributes(QxSatEntityBase const& entity, QxSpxObject* object);
    // The argument is the base class of the attribute records, whereas the ProcessColor overloads
    // are chosen at compile time by the exact record class. The record therefore has to be cast to
    // its real class before the matching overload can be called.
    long ProcessAttribute(QxSatEntityAttribBase const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntityColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntityGSSLColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntityKLXColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntityAdeskColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntityAdeskTrueColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessColor(QxSatEntitySGColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessLayer(QxSatEntityGSSLLayer const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessQXComment(QxSatEntityQXComment const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessQXFaceNumber(QxSatEntityQXFaceNumber const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessDisplayAttribute(QxSatEntityDisplayAttrib const& record, QxStdAutoPtr<QxSpxAttribute>& attribute);

    // Faces, loops, edges and vertices.
    long ProcessFace(int n, QxSatEntityFace const& face, QxSatSolidComponentInfo& info, unsigned int& faceIndex,
                     bool& orientation);
    long ProcessLoop(int n, QxSatEntityLoop const& loop, QxSatSolidComponentInfo& info, unsigned int& loopIndex);
    // Takes the loop's store index by value, so the loop must already have its entry in the store
    // before its first coedge is converted.
    long ProcessCoedge(int n, QxSatEntityCoedge const& coedge, unsigned int loopIndex, QxSatSolidComponentInfo& info);
    long ProcessEdge(int n, QxSatEntityEdge const& edge, QxSatSolidComponentInfo& info, unsigned int& edgeIndex);
    // The pair picks which store entry of the edge is wanted: 0 for the edge's own, a higher
    // number for a further wedge of a split ring. The same SAT edge can thus yield different
    // values of edgeIndex, so the record number alone does not identify the entry.
    long ProcessEdge(int n, QxSatEntityEdge const& edge, unsigned int pair, QxSatSolidComponentInfo& info,
                     unsigned int& edgeIndex);
    long PairEdgeRing(int n, QxSatEntityEdge const& edge, QxSatSolidComponentInfo& info);
    // The number n is a SAT record number, while vertexIndex is a position in the body's store.
    // Record 42 may well be vertex 0 of its body. The two are both integers and convert silently,
    // so mixing them up is not reported by the compiler.
    long ProcessVertex(int n, QxSatSolidComponentInfo& info, unsigned int& vertexIndex);
    long GetVertex(int n, point& position);
    long GetCurveFromTEdge(QxSatEntityTEdge const& edge, QxStdAutoPtr<QxSpxCurve>& curve, double& tolerance);
    long GetCurveFromTCoedge(QxSatEntityTCoedge const& coedge, QxStdAutoPtr<QxSpxCurve>& curve);
    // The answer is in match, and the returned status only tells whether the comparison could be
    // made. A curve that misses the vertices is thus a result to act on, not a failed call.
    long CheckCurveMatchesVertices(QxSatEntityTEdge const& edge, QxSpxCurve const* curve, double tolerance,
                                   bool& match);

    // B-spline data.
    long MakeCurve(QxSatBSplineCurve const* data, double const* start, double const* end, curve*& result);
    long MakeCurve(QxSatBSplineCurve const& data, QxSatInterval const& interval, bool reversed,
                   QxStdAutoPtr<QxSpxCurve>& result);
    long MakeSurface(QxSatBSplineSurface const& data, QxStdAutoPtr<QxSpxSurface>& result);
    long MakeSurface(QxSatSubtypeSplsur const& splsur, QxStdAutoPtr<QxSpxSurface>& result);

    // Analytic surfaces.
    long MakePlane(QxSatSurfacePlane const& plane, QxStdAutoPtr<QxSpxSurface>& result) const;
    // The four makers of analytic surfaces are const and so cannot serve as a Converter, which
    // points to a non-const method. ProcessPlane, ProcessSphere, ProcessTorus and ProcessCone
    // supply the non-const form. Const protects only the processor's own members: the workspace
    // behind m_workspace can still be changed.
    long MakeSphere(QxSatSurfaceSphere const& sphere, QxStdAutoPtr<QxSpxSurface>& result) const;
    long MakeTorus(QxSatSurfaceTorus const& torus, QxStdAutoPtr<QxSpxSurface>& result) const;
    long MakeCone(QxSatSurfaceCone const& cone, QxStdAutoPtr<QxSpxSurface>& result) const;
    long MakeSurface(QxSatSurfaceBase const& surface, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessPlane(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessSphere(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessTorus(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessCone(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);

    // Curves.
    long MakeCurve(QxSatCurveBase const& curveRecord, QxStdAutoPtr<QxSpxCurve>& result);
    long MakeCurve(QxSatCurveIntcurve const& intcurve, QxStdAutoPtr<QxSpxCurve>& result);
    long MakeCurve(QxSatSubtypeIntcur const& subtype, bool reversed, QxStdAutoPtr<QxSpxCurve>& result);
    long MakeCurve(QxSatSubtypeIntcur const& subtype, bool onSurface1, bool reversed,
                   QxStdAutoPtr<QxSpxCurve>& result);
    long MakeCurve(QxSatSurfaceBase const& surface, QxSatBSplineCurve const& parameterCurve, bool reversed,
                   QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessIntcurve(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    // Each end has a flag, a point and a parameter that belong together. With hasStart true and
    // hasEnd false, only the start values carry meaning, though the end values must still be
    // passed.
    long CreateAndTrimCurveProcessEdge(QxSatCurveBase const& curveRecord, bool hasStart, point const& startPoint,
                                       double startParameter, bool hasEnd, point const& endPoint,
                                       double endParameter, bool reversed, QxStdAutoPtr<QxSpxCurve>& result,
                                       double& tolerance);

    // Spline surfaces.
    long ProcessSpline(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object);
    long MakeSpline(QxSatSurfaceSpline const& spline, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSplineSubtype(QxSatSubtype const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessRotsur(QxSatSubtypeRotsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSumsur(QxSatSubtypeSumsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSweepsur(QxSatSubtypeSweepsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessOffsur(QxSatSubtypeOffsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessBlendsur(QxSatSubtypeBlendsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessPipesur(QxSatSubtypePipesur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessNetsur(QxSatSubtypeNetsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessVertexBlendsur(QxSatSubtypeVertexBlendsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessBlendSupport(QxSatBlendSupportBase const* support, QxStdAutoPtr<QxSpxBlendSupportBase>& result);
    long ProcessBoundaryGeom(QxSatBoundaryGeomBase const& boundary, QxSpxNSidedSurface& patch);
    long ProcessBoundaryGeomCircle(QxSatBoundaryGeomCircle const& circle, QxSpxNSidedSurface& patch);

    QxSatFile& GetFile() { return m_file; }
    // The objects the last delivery handed over and the importer took.
    unsigned int GetDeliveredCount() const { return m_delivered; }
    stacks* GetWorkspace() const { return m_workspace; }

    // A copy would hold the same bare pointers in m_instances and work on the same file through
    // m_file, so two processors would share state that each takes for its own.
    QxSpxSatProcessor(QxSpxSatProcessor const&) = delete;
    QxSpxSatProcessor& operator=(QxSpxSatProcessor const&) = delete;

private:
    // The argument is const but m_instances holds non-const pointers, so it cannot go into the
    // list as it stands without a copy or a cast.
    long KeepInstance(QxSpxAssemblyInstance const* instance);
    // Whether the file is of version 500 or later and holds the approximation in full.
    bool StoredInFull(QxSatSubtypeSplsur const& approximation) const;
    // The approximation a spline subtype carries, when the version or its
    // form lets it serve; 1001 otherwise.
    long Approximation(QxSatSubtypeSplsur const& approximation, bool anyFormBefore500,
                       QxStdAutoPtr<QxSpxSurface>& result);

    QxSatFile& m_file;
    stacks* m_workspace;
    QxAbstractMessageLogger& m_logger;
    QxProgressTrackerInterface* m_tracker;
    // The keys are unsigned while record numbers are int in the calls. The null reference -1 would
    // turn into 4294967295 and look like an ordinary key, so it has to be sorted out before a
    // lookup.
    QxStdMap<unsigned int, unsigned int> m_states;
    QxStdVector<QxSpxAssemblyInstance*> m_instances;
    unsigned int m_delivered;
};

// Gives the object the identity of SAT record n.
long AddId(int n, QxSpxObject* object);

long QxSpxSatRead(QxStdString const& fileName, QxSatFile& file, stacks* workspace, QxSpxImporterInterface& importer,
                  QxAbstractMessageLogger& logger, QxImportOptions const& options,
                  QxProgressTrackerInterface* tracker);
// Differs from the form above only in taking the file by pointer, so writing file or &file at the
// call decides which one runs.
long QxSpxSatRead(QxStdString const& fileName, QxSatFile* file, stacks* workspace, QxSpxImporterInterface& importer,
                  QxAbstractMessageLogger& logger, QxImportOptions const& options,
                  QxProgressTrackerInterface* tracker);
long QxSpxSatReadInternal(char const* fileName, stacks* workspace, double& tolerance, long& pointCount,
                          point*& points, long& curveCount, curve**& curves, long& surfaceCount,
                          surface**& surfaces);
// The vectors hold bare pointers, so clearing or destroying one does not delete the objects it
// lists. This form has no place for breps; a caller that wants them needs the overload with the
// extra vector.
long QxSpxSatRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                  QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                  QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                  QxProgressTrackerInterface* tracker);
long QxSpxSatRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                  QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                  QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                  QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker);
// Just one function of a given name may have C linkage, so a second overload of QxSpxSatRead
// cannot be marked extern "C". Results go through pointers because C has no references;
// QxSpxSatReadInternal gives the same set of values through references.
extern "C" int QxSpxSatRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                            point** points, long* curveCount, curve*** curves, long* surfaceCount,
                            surface*** surfaces);

// ===========================================================================
// Export
// ===========================================================================

class QxSpxSatFaceForm;

// Declared ahead because QxSatHolder keeps a reference to the creator, for which the name is
// enough. The body of Create calls into the creator and so has to wait until the class is
// complete.
class QxSpxSatCreator;

// Makes one record of type T through the creator and keeps its number.
template <class T>
class QxSatHolder {
public:
    // The number starts at -1, the null reference of SAT, so a holder whose Create has not
    // succeeded yet names no record.
    explicit QxSatHolder(QxSpxSatCreator& creator) : m_creator(creator), m_record(nullptr), m_index(-1) {}
    long Create(QxSpxAttribute const* attributes, int& n);
    long Create(QxSpxAttribute const* attributes)
    {
        // For callers that do not need the number at once. The local value is dropped, but
        // GetIndex still returns it after success.
        int n = -1;
        return Create(attributes, n);
    }
    int GetIndex() const { return m_index; }
    T* GetPointer() const { return m_record; }
    T* operator->() const { return m_record; }

private:
    // The creator must outlive the holder. The holder has no destructor and never deletes
    // m_record, so it can go out of scope while the record lives on.
    QxSpxSatCreator& m_creator;
    T* m_record;
    int m_index;
};

// Chains sibling records of one kind through their next references.
template <class T>
class QxSatLinkedConstructionAid {
public:
    // A record can point to its next sibling only after that sibling has a number, so the records
    // are collected first and linked afterwards. Shells numbered 12, 30 and 44 are to read 12 to
    // 30, 30 to 44, and 44 to none. The pointers must still be valid when FixLinks runs.
    long Register(T* record, int n);
    long FixLinks();
    // Gives the number the parent refers to as its first child. With no sibling registered it is
    // -1, which SAT reads as a null reference, so an empty list needs no special case.
    int GetFirstIndex() const { return m_numbers.empty() ? -1 : m_numbers.front(); }

private:
    std::vector<T*> m_records;
    std::vector<int> m_numbers;
};
typedef QxSatLinkedConstructionAid<QxSatEntityShell> QxSatLinkedShellsConstructionAid;
typedef QxSatLinkedConstructionAid<QxSatEntityLump> QxSatLinkedLumpsConstructionAid;

class QxSpxSatCreator : public QxSpxExporterInterface {
public:
    QxSpxSatCreator(QxSatFile& file, double tolerance, QxExportOptions const& options);
    ~QxSpxSatCreator() override;

    long Prelude(QxStdString const& fileName) override;
    long Postlude() override;
    using QxSpxExporterInterface::SetHeader;
    long SetProductName(QxStdString const& name) override;
    long SetFileName(QxStdString const& name) override;
    long SetAuthor(QxStdString const& name) override;
    long SetOrganization(QxStdString const& name) override;
    long SetSoftwareName(QxStdString const& name) override;
    long SetPreprocessorName(QxStdString const& name) override;
    long SetUnits(QxUnits units) override;
    void SetOffsetSurfaceWriting(bool value) override;
    long WritePoint(point const* p) override;
    long WriteCurve(curve const* c) override;
    long WriteSurface(surface const* s) override;
    long WritePoint(QxSpxPoint const* p) override;
    long WriteCurve(QxSpxCurve const* c) override;
    long WriteSurface(QxSpxSurface const* s) override;
    long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface) override;
    long WriteBrep(QxSpxBrep const* brep) override;
    bool InterfaceRequiresSyncedUVCurves() const override;

    // QxSatHolder::Create passes in a record made with new and does not delete it on either path,
    // so what becomes of the record is settled here.
    long StoreEntity(QxSatEntityBase* record, QxSpxAttribute const* attributes, int& n);
    long WriteAttributes(QxSpxAttribute const* first, unsigned int owner, QxSatEntityBase* record);
    long WriteAttributes(QxSpxAttribute const* first, unsigned int owner, int& firstNumber);
    long WriteAttribute(QxSpxAttribute const* attribute, unsigned int owner, QxSatEntityAttribBase*& record, int& n);
    long WriteColor(QxSpxColor const* color, QxSatEntityAttribBase*& record, int& n);
    long WriteComment(QxSpxCommentProperty const* comment, QxSatEntityAttribBase*& record, int& n);
    long WriteLayer(QxSpxLevel const* level, QxSatEntityAttribBase*& record, int& n);
    long WriteBlanked(QxSpxBlankedProperty const* blanked, QxSatEntityAttribBase*& record, int& n);
    long WriteFaceNumber(QxSpxFaceNumberProperty const* faceNumber, QxSatEntityAttribBase*& record, int& n);
    // DecodeSATSafeString is the reading side of this encoding. A change to how characters are
    // replaced has to be made in both, or names and comments do not survive a round trip.
    static long MakeSATSafeString(QxStdString const& in, QxStdString& out);

    // Geometry.
    long WritePoint(point const& p, QxSpxAttribute const* attributes, int& n);
    long WriteCurve(curve const* c, QxSpxAttribute const* attributes, double tolerance, int& n);
    long WriteSurface(QxSpxSurface const* s, double tolerance, int& n);
    long WriteSurface(surface const* s, QxSpxAttribute const* attributes, double tolerance, int& n);
    long WritePcurve(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int coedge,
                     QxSatSurfaceBase const* faceSurface, bool faceFlag, bool forwardFlag, int& n);
    long MakeBSplineCurve(curve const* c, unsigned int dimension, QxStdAutoPtr<QxSatBSplineCurve>& result);
    long MakeBSplineSurface(surface const* s, QxStdAutoPtr<QxSatBSplineSurface>& result);
    long MakeSubSurface(surface const* s, double tolerance, QxSatSubtype*& subtype);
    long MakeSubCurve(curve const* c, double tolerance, QxSatSubtype*& subtype);
    long FillInIntcur(curve const* c, double tolerance, QxSatSubtypeIntcur* subtype);
    long MakeSubPcurve(curve const* c, double tolerance, QxSatSurfaceBase const* faceSurface, bool faceFlag,
                       QxSatSubtype*& subtype);

    // Bodies and topology.
    long WriteBody(QxSpxBrep const* brep, int& n);
    long WriteBody(QxSpxCurve const* c, int& n);
    long WriteShell(QxSpxSolidComponents const& components, QxSpxShell const* shell, bool shellFlag, int lump,
                    int& n);
    long WriteFace(QxSpxSolidComponents const& components, unsigned int face, bool faceFlag, int shell, int& n);
    // The status and written answer different questions: a call can succeed without a loop having
    // been made. Use n, and link the loop to its siblings, only when written is true.
    long WriteLoop(QxSpxSolidComponents const& components, unsigned int loop, int face,
                   QxSatSurfaceBase const* faceSurface, bool faceFlag, int& n, bool& written);
    // Returns the record as well as its number because the coedges of a loop form a ring in SAT.
    // The last one refers back to the first, which can be set only when the whole loop has been
    // made.
    long WriteCoedge(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int loop,
                     QxSatSurfaceBase const* faceSurface, bool faceFlag, QxSatEntityCoedge*& record, int& n);
    long WriteCoedge(QxSpxCurve const* c, int wire, int& n);
    long WriteEdge(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int coedge,
                   QxSatSurfaceBase const* faceSurface, int& n);
    long WriteEdge(QxSpxCurve const* c, int coedge, int& n);
    long WriteVertex(QxSpxSolidComponents const& components, unsigned int vertex, int edge, int& n);
    long WriteVertex(point const& p, int edge, int& n);
    long WriteWire(QxSpxCurve const* c, int owner, int& n);

    QxSatFile& GetFile() { return m_file; }
    int GetVersion() const { return m_version; }
    // Where the creator's warnings go; none by default.
    void SetLogger(QxAbstractMessageLogger* logger) { m_logger = logger; }

private:
    // Only an exact 0.0 counts as not given: 0.0 yields 1e-6, while 0.001 and even 1e-12 come back
    // as they are. Reading m_tolerance directly skips this substitution and can bring a zero into
    // a comparison.
    double ModelTolerance() const { return m_tolerance == 0.0 ? 1e-6 : m_tolerance; }
    // Has no tolerance argument, unlike the free function of the same name declared further down.
    // Within the class this name hides the free one, so a call that passes a tolerance needs the
    // :: prefix.
    long FindSingularities(surface const* s, bool& uLow, bool& uHigh, bool& vLow, bool& vHigh) const;

    QxSatFile& m_file;
    double m_tolerance;
    int m_version;
    bool m_offsetSurfaces;
    // In SAT two faces are joined along an edge when their coedges refer to the same edge record.
    // The number an edge or vertex was given must therefore be found again on the next use; a
    // second record for it would leave the faces unconnected.
    QxStdMap<unsigned int, unsigned int> m_edgeMap;
    QxStdMap<unsigned int, unsigned int> m_vertexMap;
    QxStdSet<unsigned int> m_bodies;
    QxSpxSolidComponents m_components;
    // May be null, unlike the processor's logger, which is a reference, so it has to be tested
    // before a warning is sent.
    QxAbstractMessageLogger* m_logger;
    // The NURBS form of the face being written, into whose parameters its
    // parameter-space curves are carried; none outside a face.
    QxSpxSatFaceForm* m_faceForm;
};

// Stands below the creator because it calls StoreEntity, which needs the complete class. T must
// have a default constructor and derive from QxSatEntityBase.
template <class T>
long QxSatHolder<T>::Create(QxSpxAttribute const* attributes, int& n)
{
    T* record = new (std::nothrow) T;
    // The nothrow form of new gives null when memory runs out, which becomes status 1002. The
    // holder is still unchanged at this point.
    if (!record)
        return 1002;
    // Set before the record is stored, while m_index is set only after success. After a failed
    // store GetPointer can thus be non-null although no new number was kept, so judge by the
    // status and not by the pointer.
    m_record = record;
    long status = m_creator.StoreEntity(record, attributes, n);
    if (status != 1000)
        return status;
    m_index = n;
    return 1000;
}

// Knot lists of SAT from a clamped knot vector K[0..last].
long FillInKnots(long last, double const* knots, QxStdVector<QxStdPair<double, unsigned int> >& list);
// A singular side is one where the whole edge of the parameter range falls on a single point. On a
// full sphere with v running from pole to pole, vLow and vHigh are true and both u flags are
// false.
long FindSingularities(surface const* s, double tolerance, bool& uLow, bool& uHigh, bool& vLow, bool& vHigh);
long GetSingularityEnum(bool low, bool high, QxStdString& word);

// The only form of QxSpxSatWrite with C linkage. It takes plain arrays with their counts and has
// no room for trimmed surfaces, breps or options, which need the vector overloads.
extern "C" int QxSpxSatWrite(char const* fileName, double tolerance, long pointCount, point* points, long curveCount,
                             curve** curves, long surfaceCount, surface** surfaces);
long QxSpxSatWriteInternal(char const* fileName, double tolerance, long pointCount, point* points, long curveCount,
                           curve** curves, long surfaceCount, surface** surfaces);
long QxSpxSatWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                   QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                   QxStdVector<QxSpxSurface*> const& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                   QxProgressTrackerInterface* tracker);
// Takes neither options nor breps; a caller that has either must use the longer overload.
long QxSpxSatWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                   QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker);

#endif
