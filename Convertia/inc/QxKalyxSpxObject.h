#ifndef QXKALYXSPXOBJECT_H
#define QXKALYXSPXOBJECT_H

// Neutral/kernel conversion helpers that need neither kernel topology nor
// neutral objects, and the shell of the import-side object converter. The
// converter's conversions complete this file later.

#include "QxKalyxGeneric.h"
#include "QxSpxGeneric.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

struct curve;
struct rmatrix;
struct stacks;
class GkAxis2Placement;
class GkBSplineCurve;
class GkBSplineSurface;
struct point;
class GkAssembly;
class GkBrep;
class GkBrepData;
class GkAttribute;
class QxAnalyticSurface;
class QxBlendSupportBase;
class QxSpxBlendSupportBase;
class QxSpxBlendSurface;
class QxSpx3DTrimmedCurve;
class QxSpxCurveOnSurface;
class QxSpxIntersectionCurve;
class QxSpxPlane;
class QxSpxNSidedSurface;
class QxKalyxContext;
class QxKalyxSurface;
class QxPlane;
class QxSpxStraight;
class QxSpxCircle;
class QxSpxCompositeCurve;
template <class T> class QxStdAutoPtr;
class GkAttributeData;
class GkAObject;
class QxSpxShell;
class QxSpxSolidComponents;
class GkContext;
class GkAssemblyInstance;
class GkBrep;
class GkCurve;
class GkOffsetSurface;
class GkSurface;
class QxSpxSurface;
struct QxExportOptions;
struct stacks;
class GkSurface;
class QxSpxAbstractSolid;
class QxSpxAssembly;

// The dyadic sample fraction of step n: 1, 1/2, 1/4, 3/4, 1/8, 3/8, ... for
// n = 0, 1, 2, 3, 4, 5, ...; callers use n from 1 to 128.
double QxDoubleSequence(unsigned int n);

// Gives an outside-library curve record the dimension asked for (2 or 3).
long ScrubCurve(curve* record, stacks* workspace, int dimension, double tolerance);

// 1000 when the surface has continuities and a regular centre; 1001 when
// its centre is a singular point.
long QxValidateSurface(GkBSplineSurface const* surface);

// True when both values lie within 1e-6 of 0, or both within 1e-6 of 1.
bool IsZeroAndZeroOrOneAndOne(double a, double b);

// Kernel geometry utilities; each reports and returns the kernel's failure.
// The copies are made in the given context and belong to the caller.
long QxCopyGkSurface(GkContext const& context, GkSurface const& surface, GkSurface*& copy);
long QxCopyGkCurve(GkContext const& context, GkCurve const& curve, GkCurve*& copy);
// Swaps u and v, which turns the normal round; an offset surface's distance
// changes sign with it.
long InvertGkSurface(GkSurface& surface);
long ReverseGkCurve(GkCurve& curve);

// An offset surface at the distance over the surface. An offset surface
// given is folded into one offset of its base: itself when it is owned
// (owns nonzero), else a new one over a copy of its base. A surface that is
// not an offset becomes the base of the new one, owned when owns is nonzero.
long QxKalyxOffsetSurface(GkContext const& context, GkSurface* surface, int owns, double distance,
                          GkOffsetSurface*& out);

// Debugging hooks. The host may register a function that writes kernel
// geometry to a file (the parameters of the kernel-level STEP and SAT
// writers), and a logger for diagnostic reports; both are null until set.
typedef long (*QxDebuggingCadExportFunction)(char const* fileName, QxAbstractMessageLogger& logger,
                                              QxExportOptions const& options, QxHeaderInfo& header,
                                              GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                                              GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces,
                                              GkTA<GkBrep*>* breps, GkTA<GkAssemblyInstance*>* instances,
                                              QxProgressTrackerInterface* tracker);
extern QxDebuggingCadExportFunction g_debugging_cad_export_interface;
extern QxAbstractMessageLogger* g_debugging_message_logger_interface;
void SetDebuggingCadExportInterface(QxDebuggingCadExportFunction function);
QxDebuggingCadExportFunction GetDebuggingCadExportInterface();
QxAbstractMessageLogger* GetDebuggingMessageLoggerInterface();

// Installs a debugging logger for its scope and puts the one before back.
class QxSetDebuggingMessageLogger {
public:
    explicit QxSetDebuggingMessageLogger(QxAbstractMessageLogger* logger);
    ~QxSetDebuggingMessageLogger();

    QxSetDebuggingMessageLogger(QxSetDebuggingMessageLogger const&) = delete;
    QxSetDebuggingMessageLogger& operator=(QxSetDebuggingMessageLogger const&) = delete;

private:
    QxAbstractMessageLogger* m_pPrevious;
};

// ---------------------------------------------------------------------------
// Export: kernel objects into neutral objects for a format writer
// ---------------------------------------------------------------------------

class GkAObject;
class GkCompositeCurve;
class GkExtent1d;
class GkFace;
class GkLoopuse;
class GkPolyBrep;
class GkSAGObject;
class QxSpxAssemblyInstance;
class QxSpxCoordinateSystem;
class QxSpxIgesCollection;
class QxSpxVdafsCollection;
class GkTopology;
class QxSpxAttribute;
class QxSpxCurve;
class QxSpxMesh;
class QxSpxObject;
class QxSpxPoint;
class QxSpxTrimLoop;
template <class T> class QxStdAutoPtr;

// Turns kernel objects into neutral objects, one at a time. Every NURBS
// record it makes lives on the borrowed workspace; every object it hands out
// belongs to the caller. The export tolerance decides when a B-spline curve
// is written as a line or an arc.
class QxKalyxToSpxObject {
public:
    QxKalyxToSpxObject(stacks* workspace, double tolerance);
    ~QxKalyxToSpxObject();

    // Options: all off after construction; nothing switches one off again.
    void SetRequiresSyncedUVCurves();
    void SetOutputAnalyticCurves();
    void SetOutputAnalyticSurfaces();
    bool GetRequiresSyncedUVCurves() const;

    stacks* GetWorkspace() const { return m_pWorkspace; }
    double GetTolerance() const { return m_dTolerance; }

    long ConvertGkPoint(GkVector3d const& point, QxSpxPoint*& result);
    // Over the curve's natural interval, or over a part of it.
    long ConvertGkCurve(GkCurve const* curve, QxSpxCurve*& result);
    long ConvertGkCurve(GkCurve const* curve, GkExtent1d const& range, QxSpxCurve*& result);
    // Every member whole, whatever the range.
    long ConvertGkCurve(GkCompositeCurve const* curve, GkExtent1d const& range, QxSpxCurve*& result);
    long ConvertGkSurface(GkSurface const* surface, QxSpxSurface*& result);
    // Bounds an analytic result and turns it to face the kernel normal's
    // way; takes the neutral surface over whatever the outcome.
    long FinishUpSurfaceConversion(GkSurface const* kernelSurface, QxSpxSurface* surface, QxSpxSurface*& result);
    long ConvertGkLoop(GkLoopuse const* loopuse, bool reverse, bool keepParameterCurves, QxSpxTrimLoop*& result);
    // A face as a trimmed surface.
    long ConvertGkFace(GkFace const* face, QxSpxObject*& result);
    // Polygon B-reps have no neutral form here: always 1001.
    long ConvertGkPolyBrep(GkPolyBrep const* brep, QxStdAutoPtr<QxSpxMesh>& result);
    long ConvertGkBrep(GkBrep const* brep, QxSpxAbstractSolid*& result);

    long ConvertGkAssemblyInstance(GkAssemblyInstance const* instance, QxSpxAssemblyInstance*& result);
    // One neutral assembly per kernel assembly and converter.
    long ConvertGkAssembly(GkAssembly const* assembly, QxSpxAssembly*& result);
    long AddAssemblyComponent(GkSAGObject const* component, QxSpxAssembly* assembly);

    // Kernel attributes as neutral properties; numbers without a neutral
    // form give none.
    long ConvertGkAttribute(GkAttribute const* attribute, QxSpxAttribute*& result);
    long ConvertGkAttributes(GkAObject const* object, QxSpxObject* neutral);
    long ConvertGkAttributes(GkAObject const* object, QxSpxAttribute*& first);

    QxKalyxToSpxObject(QxKalyxToSpxObject const&) = delete;
    QxKalyxToSpxObject& operator=(QxKalyxToSpxObject const&) = delete;

private:
    stacks* m_pWorkspace;
    QxStdMap<GkAssembly const*, QxSpxAssembly*> m_Assemblies;
    double m_dTolerance;
    // --- export options ---
    bool m_bRequiresSyncedUVCurves;
    bool m_bOutputAnalyticCurves;
    bool m_bOutputAnalyticSurfaces;
    // --- end export options ---
};

// The circle arc of the placement from the start to the end angle (degrees),
// or through two points, counter-clockwise about the placement's Z axis.
long MakeCircle(GkAxis2Placement const& placement, double radius, double startAngle, double endAngle,
                QxSpxCurve*& result);
long MakeCircle(GkAxis2Placement const& placement, double radius, GkVector3d const& start, GkVector3d const& end,
                QxSpxCurve*& result);
// Bounds an unbounded neutral surface by the kernel surface's box.
long BoundInfinite(GkSurface const* kernelSurface, QxSpxSurface* surface);

class GkEdge;
class GkFaceuse;
class GkRegion;
class GkShell;
class GkVertex;

// Walks a kernel B-rep from its void region inwards into neutral solids over
// one topology store: material regions become B-reps with their cavities,
// sheets open-shell B-reps, the rest non-manifold shells or one-face B-reps.
// One exporter serves one B-rep.
class QxKalyxShellExporter {
public:
    typedef QxStdPair<QxSpxShell*, bool> ShellAndFlag;

    QxKalyxShellExporter(GkContext const& context, QxKalyxToSpxObject& converter);
    ~QxKalyxShellExporter();

    long ConvertBrep(GkBrep const* brep, QxSpxAbstractSolid*& result);
    long ConvertBrepInternal(GkBrep const* brep, QxStdAutoPtr<QxSpxAbstractSolid>& result);
    // Every face on its own, with its own vertices and edges.
    long ConvertExplodedBrep(GkBrep const* brep, QxStdAutoPtr<QxSpxAbstractSolid>& result);

    long SortThroughVoidRegion(GkRegion const* region, GkShell const* excluded, QxStdVector<QxSpxBrep*>& breps,
                               QxStdVector<ShellAndFlag>& shells);
    long ProcessClosedShellInVoidRegion(GkRegion const* region, GkShell const* shell, QxStdVector<QxSpxBrep*>& breps,
                                        QxStdVector<ShellAndFlag>& shells);
    long ProcessNMTFaces(GkRegion const* region, GkShell const* shell, QxStdVector<QxSpxBrep*>& breps);
    long WalkThroughShellToFlipRegion(GkShell const* shell, QxStdVector<GkRegion*>& regions,
                                      QxStdVector<GkShell*>& shells);

    long ConvertClosedShell(GkShell const* shell, QxStdAutoPtr<QxSpxShell>& result);
    long ConvertNMTShell(GkShell const* shell, QxStdAutoPtr<QxSpxShell>& result);
    long ConvertOpenShell(GkShell const* shell, QxStdVector<QxSpxShell*>& result);
    long ConvertNMTShellToManifoldShells(QxSpxShell const* shell, QxStdVector<QxSpxBrep*>& breps);

    long ConvertFace(GkFace const* face, std::uint32_t& index);
    long ConvertEdge(GkEdge const* edge, std::uint32_t& index);
    long ConvertVertex(GkVertex const* vertex, std::uint32_t& index);
    long ConvertLoop(GkLoopuse const* loopuse, QxSpxSurface const* surface, std::uint32_t& index);

    QxSpxSolidComponents const& GetComponents() const;

    QxKalyxShellExporter(QxKalyxShellExporter const&) = delete;
    QxKalyxShellExporter& operator=(QxKalyxShellExporter const&) = delete;

private:
    // A neutral shell of the shell's face uses, without the faces an earlier
    // shell took when asked.
    long ConvertShellFaces(GkShell const* shell, bool skipTaken, QxStdAutoPtr<QxSpxShell>& result);

    QxKalyxToSpxObject& m_rConverter;
    QxSpxSolidComponents* m_pStore;
    QxStdMap<GkFace const*, std::uint32_t> m_Faces;
    QxStdMap<GkLoopuse const*, std::uint32_t> m_Loops;
    QxStdMap<GkEdge const*, std::uint32_t> m_Edges;
    QxStdMap<GkVertex const*, std::uint32_t> m_Vertices;
};

// Open when every face use's mate lies in the same shell (so is an empty
// shell); 1005 for a shell that is not made of face uses.
long IsShellOpen(GkShell const* shell, bool& open);
bool FaceuseCountEqual(GkShell const* first, GkShell const* second);
bool AreBothFaceusesInTheSameShell(GkFaceuse const* faceuse);

// Rebuilds geometry by a trip through the other model and back.
long QxKalyxBrepClean(GkContext const& context, GkBrep const* brep, double tolerance, GkBrep*& result);
long QxSpxCurveCleanViaKalyx(QxSpxCurve const* curve, double tolerance, stacks* workspace,
                             QxStdAutoPtr<QxSpxCurve>& result);
long QxSpxBrepEdgesCleanViaKalyx(QxSpxAbstractSolid* solid, double tolerance, stacks* workspace);

// The order in which the two skinning methods are tried when a blend is rebuilt.
enum QxSkinningAlgorithm : int {
    QX_SKIN_KERNEL_THEN_OWN = 0,
    QX_SKIN_OWN_THEN_KERNEL = 1,
    QX_SKIN_KERNEL_ONLY = 2,
    QX_SKIN_OWN_ONLY = 3
};

// Turns neutral objects into kernel objects made in the caller's context.
class QxSpxObjectToKalyx {
public:
    QxSpxObjectToKalyx(GkContext& context, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker);
    ~QxSpxObjectToKalyx();

    // 0 stands for the default 0.001; anything below 1e-6 is raised to it.
    long Set3DTolerance(double tolerance);
    long SetUVTolerance(double tolerance);
    double Get3dTolerance() const { return m_d3DTolerance; }
    GkContext& GetContext() const { return m_rContext; }
    QxAbstractMessageLogger& GetLogger() const { return m_rLogger; }
    QxStdVector<GkVector3d>& GetCurrentVerticesReference() { return m_aCurrentVerticesReference; }

    // The placement, mirror flag and per-axis scale of a 4x4 matrix.
    long ConvertTransformation(rmatrix const& matrix, GkAxis2Placement& placement, bool& mirrored,
                               GkVector3d& scale);

    // Neutral curves into kernel B-spline curves of dimension 2 (parameter
    // space, UV tolerance) or 3 (model space, 3D tolerance). The list form
    // appends one or more pieces, which the caller owns even after a failure.
    long ConvertCurve(int dimension, QxSpxCurve const* curve, QxStdVector<GkBSplineCurve*>& curves);
    long ConvertCurve(int dimension, QxSpxCurve const* curve, GkBSplineCurve*& result);

    // Neutral surfaces into kernel surfaces. The keeping form keeps the
    // neutral parameterisation, so parameter-space trim curves fit the result.
    long ConvertSurface(QxSpxSurface const* surface, GkSurface*& result);
    long ConvertSurfaceModelOnly(QxSpxSurface const* surface, GkSurface*& result);
    long ConvertSurface(QxSpxSurface const* surface, bool keepParameterisation, GkSurface*& result);
    // The keeping form, also saying whether the neutral parameterisation is
    // the NURBS one (for an offset, its base's), so that parameter-space
    // curves may be laid on the result as they are.
    long ConvertSurface(QxSpxSurface const* surface, GkSurface*& result, bool& nurbsParameterisation);
    // An untrimmed surface as a one-face B-rep.
    long ConvertSurface(QxSpxSurface const* surface, GkBrep*& result);

    // A trimmed surface as a one-face B-rep, through its parameter-space or
    // model-space loops, the other kind tried when the first fails.
    long ConvertTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, GkBrep*& result);
    long ConvertTrimmedSurfaceParameterLoops(QxSpxTrimmedSurface const* trimmedSurface, GkBrep*& result);
    long ConvertTrimmedSurfaceModelLoops(QxSpxTrimmedSurface const* trimmedSurface, GkBrep*& result);

    // A manifold or open-shell neutral B-rep as one kernel B-rep.
    long ConvertBrep(QxSpxBrep const* brep, GkBrep*& result);
    long ConvertBrep(QxSpxBrep const* brep, GkTopology*& result);
    // A non-manifold B-rep: each of its B-reps and each face of its
    // non-manifold shells is converted on its own; only a B-rep that gives
    // one kernel B-rep in all converts (merging several is not offered).
    long ConvertNMTBrep(QxSpxNMTBrep const* brep, GkBrep*& result);
    long ConvertNMTBrep(QxSpxNMTBrep const* brep, GkTopology*& result);

    // Neutral properties into kernel attributes made in the converter's
    // context. Kinds without a kernel form give no attribute and 1000.
    long ConvertAttribute(QxSpxAttribute const* attribute, GkAttribute*& result);
    long ConvertColorAttribute(QxSpxColor const* attribute, GkAttribute*& result);
    long ConvertNameAttribute(QxSpxNameProperty const* attribute, GkAttribute*& result);
    long ConvertCommentAttribute(QxSpxCommentProperty const* attribute, GkAttribute*& result);
    long ConvertTransformAttribute(QxSpxTransformProperty const* attribute, GkAttribute*& result);
    long ConvertLevelAttribute(QxSpxLevel const* attribute, GkAttribute*& result);
    long ConvertDoublesAttribute(QxSpxDoublesProperty const* attribute, GkAttribute*& result);
    long ConvertLabelAttribute(QxSpxLabel const* attribute, GkAttribute*& result);
    long ConvertLineWeightAttribute(QxSpxLineWeight const* attribute, GkAttribute*& result);
    long ConvertLineFontAttribute(QxSpxLineFont const* attribute, GkAttribute*& result);
    long ConvertBlankedAttribute(QxSpxBlankedProperty const* attribute, GkAttribute*& result);
    long ConvertIdAttribute(QxSpxIdProperty const* attribute, GkAttribute*& result);
    long ConvertPlaneDisplaySizeAttribute(QxSpxPlaneDisplaySize const* attribute, GkAttribute*& result);
    long ConvertExplodedAttribute(QxSpxExplodedProperty const* attribute, GkAttribute*& result);
    long ConvertAnnotationAttribute(QxSpxAnnotationProperty const* attribute, GkAttribute*& result);
    long ConvertFaceNumberAttribute(QxSpxFaceNumberProperty const* attribute, GkAttribute*& result);
    long ConvertRevitIntegersAttribute(QxSpxRevitIntegerProperties const* attribute, GkAttribute*& result);
    // A chain of properties onto a kernel object, or appended to a list; the
    // first failure stops the chain, what was added stays added.
    long ConvertAttributes(QxSpxAttribute const* chain, GkAObject* object);
    long ConvertAttributes(QxSpxObject const* neutral, GkAObject* object);
    long ConvertAttributes(QxSpxAttribute const* chain, QxStdVector<GkAttribute*>& attributes);

    // 3D trimmed curves: the base curve cut between the points nearest the
    // trimming points; pieces are appended.
    long ConvertTrimmedCurve(int dimension, QxSpx3DTrimmedCurve const* curve, QxStdVector<GkBSplineCurve*>& curves);
    long TrimCurve(GkBSplineCurve const* curve, GkVector3d const& start, GkVector3d const& end, double tolerance,
                   QxStdVector<GkBSplineCurve*>& curves);
    long TrimAroundClosedCurve(GkBSplineCurve const* curve, double tolerance, double start, double end,
                               QxStdVector<GkBSplineCurve*>& curves);
    // Joins the pieces into the first, which becomes the result; the others
    // are deleted whatever happens.
    long CombineCurves(QxStdVector<GkBSplineCurve*>& pieces, GkBSplineCurve*& result);

    // Curves on surfaces and intersection curves.
    bool CanConvertCurveOnSurface(QxSpxCurveOnSurface const* curve);
    long ConvertCurveOnSurface(int dimension, QxSpxCurveOnSurface const* curve, QxStdVector<GkBSplineCurve*>& curves);
    long LiftCurvesOnsurface(QxSpxCurve const* uvCurve, GkSurface const* surface, double tolerance,
                             QxStdVector<GkBSplineCurve*>& curves);
    long ConvertIntersectionCurve(int dimension, QxSpxIntersectionCurve const* curve,
                                  QxStdVector<GkBSplineCurve*>& curves);
    long ConvertAnalyticIntersectionCurveInternal(int dimension, QxSpxIntersectionCurve const* curve,
                                                  GkBSplineCurve*& result);
    long CheckForExactIntersection(int dimension, QxSpxPlane const* plane, QxAnalyticSurface const& planeForm,
                                   QxSpxSurface const* other, QxAnalyticSurface const& otherForm,
                                   QxStdVector<GkVector3d> const& chart, GkBSplineCurve*& result);
    long ConvertIntersectionCurveInternal(int dimension, QxSpxIntersectionCurve const* curve, bool pipe,
                                          GkBSplineCurve*& result);
    long IntersectionCurveSetup(int dimension, QxSpxIntersectionCurve const* curve, bool pipe,
                                QxStdAutoPtr<GkSurface>& first, QxStdAutoPtr<GkSurface>& second,
                                QxStdVector<GkVector3d>& chart);
    long IntersectionCurveSurfaceSetup(QxSpxSurface const* surface, QxStdVector<GkVector3d> const& chart, bool pipe,
                                       QxStdAutoPtr<GkSurface>& result);
    long IntersectionChartSetup(QxSpxIntersectionCurve const* curve, QxStdVector<GkVector3d>& chart);

    // Blend surfaces rebuilt by rolling a ball along the spine between the
    // two supports; one surface per call is added to the array.
    long ConvertBlendSupport(GkBSplineCurve const* spine, double offset, QxSpxBlendSupportBase const* support,
                             double tolerance, double fitTolerance, bool analytic,
                             QxStdAutoPtr<QxBlendSupportBase>& result);
    long ConvertBlendSupportSurface(GkBSplineCurve const* spine, double offset, QxSpxBlendSupportBase const* support,
                                    double tolerance, double fitTolerance, bool analytic,
                                    QxStdAutoPtr<QxBlendSupportBase>& result);
    long ConvertSurfaceInternal(QxSpxBlendSurface const* blend, GkTA<GkBSplineSurface*>& surfaces);
    long ConvertSurface(QxSpxBlendSurface const* blend, GkTA<GkBSplineSurface*>& surfaces);
    long ConvertSurface(QxSpxBlendSurface const* blend, GkBrep*& result);
    // The rebuilt surface nearest the current vertices reference.
    long ConvertSurface(QxSpxBlendSurface const* blend, GkSurface*& result);
    // The rail of the blend along which the curve from start to end runs.
    long MakeCurveFromRail(QxSpxBlendSurface const* blend, GkBSplineCurve const* spine, GkVector3d const& start,
                           GkVector3d const& end, double startU, double endU, QxStdVector<point> const& chart,
                           double tolerance, QxStdVector<GkBSplineCurve*>& curves);
    long MakeCurveFromRailInternal(QxSpxBlendSurface const* blend, GkBSplineCurve const* spine,
                                   GkVector3d const& start, GkVector3d const& end, double startU, double endU,
                                   QxStdVector<point> const& chart, double tolerance,
                                   QxStdVector<GkBSplineCurve*>& curves);

    // A twin of the trimmed surface whose loops are the parameter-space loops
    // laid on the surface as model-space curves.
    long ConvertTrimmedSurfaceFromParameterToModel(QxSpxTrimmedSurface const* trimmedSurface, stacks* workspace,
                                                   QxStdAutoPtr<QxSpxTrimmedSurface>& twin);

    // Straights, circles and composites of them as analytic kernel curves;
    // other kinds through the main entry.
    long ConvertCurveRichly(int dimension, QxSpxCurve const* curve, QxStdVector<GkBSplineCurve*>& curves);
    long ConvertCurve(int dimension, QxSpxStraight const* straight, QxStdVector<GkBSplineCurve*>& curves);
    long ConvertCurve(int dimension, QxSpxCircle const* circle, QxStdVector<GkBSplineCurve*>& curves);
    long ConvertCurve(int dimension, QxSpxCompositeCurve const* composite, QxStdVector<GkBSplineCurve*>& curves);
    bool IsCurveLine(QxSpxCurve const* curve) const;
    bool IsCurveCircle(QxSpxCurve const* curve) const;
    long ConvertLine(QxSpxCurve const* curve, GkVector3d& start, GkVector3d& end);
    // The start direction points from the centre to the arc's start; the
    // sweep is in radians.
    long ConvertCircle(QxSpxCurve const* curve, GkVector3d& centre, GkVector3d& startDirection,
                       GkVector3d& perpendicular, double& radius, double& sweep);

    // Pipes and curves on blends.
    long MakePipeSurface(QxSpxCurve const* spine, double radius, GkSurface*& result);
    long ConvertTrimmedCurveOnBlend(unsigned int dimension, QxSpx3DTrimmedCurve const* curve,
                                    QxStdVector<GkBSplineCurve*>& curves);

    QxSpxObjectToKalyx(QxSpxObjectToKalyx const&) = delete;
    QxSpxObjectToKalyx& operator=(QxSpxObjectToKalyx const&) = delete;

private:
    // ConvertTrimmedSurface without the bound on the solver work of the face.
    long ConvertTrimmedSurfaceUnbounded(QxSpxTrimmedSurface const* trimmedSurface, GkBrep*& result);
    // The face of a surface trimmed back to the parameter rectangle that a
    // single loop of iso lines bounds.
    long my_TrimBackToRectangle(GkExtent2d const& box, QxSpxSurface const* surface, GkBrep*& result);
    // The trimming surface replaced by a plane through the found one,
    // bounded to the box of the loops.
    long my_ReplaceByBoundedPlane(QxKalyxContext& context, QxSpxTrimmedSurface const* trimmed, QxPlane const& found,
                                  QxStdAutoPtr<QxKalyxSurface>& surface);

    GkContext& m_rContext;
    QxAbstractMessageLogger& m_rLogger;
    QxProgressTrackerInterface* m_pTracker;
    double m_d3DTolerance;
    double m_dUVTolerance;
    QxSkinningAlgorithm m_eSkinning;
    QxStdVector<GkVector3d> m_aCurrentVerticesReference;
    // Converted intersection curves by their text form and dimension; the
    // converter owns them.
    QxStdMap<QxStdString, GkBSplineCurve*> m_IntersectionCurves;
};

// Writes the topology of one neutral B-rep into the kernel's indexed image,
// every store face, edge and vertex once, and has the kernel build it.
class QxKalyxShellConvertor {
public:
    QxKalyxShellConvertor(QxSpxObjectToKalyx& converter, QxSpxSolidComponents const& store);
    ~QxKalyxShellConvertor();

    long ConvertBrep(QxSpxBrep const* brep, GkBrep*& result);
    long ConvertBrep(QxSpxBrep const* brep);
    // The closed shells (by index) to be built turned against their recorded
    // orientation: void shells found to face out of their cavity.
    long TurnClosedShells(QxStdVector<std::uint32_t> const& shells);
    long ConvertShell(QxSpxShell const* shell, bool twoSided, bool orientation, bool flip);
    long ConvertFace(std::uint32_t face, unsigned long& index);
    // From here on, edges and vertices carry the store index they came from.
    long MarkupEdgesAndVertices();
    long ConvertLoop(std::uint32_t loop, bool parameterisation, double tolerance);
    long ConvertEdge(std::uint32_t edge, double tolerance, unsigned long& index);
    long ConvertVertex(std::uint32_t vertex, double tolerance, unsigned long& index);
    // Tolerances are only ever raised.
    long FixVertexTolerance(unsigned long vertex, double tolerance);
    // The attribute side of the image: each attribute goes into the image's
    // table and its index into the element's list.
    long AddAttribute(GkAttribute* attribute, GkAttributeData& data);
    long Markup(unsigned index, GkAttributeData& data);
    long ConvertAttributes(QxSpxAttribute const* chain, GkAttributeData& data);

    QxKalyxShellConvertor(QxKalyxShellConvertor const&) = delete;
    QxKalyxShellConvertor& operator=(QxKalyxShellConvertor const&) = delete;

private:
    QxSpxObjectToKalyx& m_rConverter;
    QxSpxSolidComponents const& m_rStore;
    GkBrepData* m_pImage;
    GkTA<GkAttribute*> m_Attributes;
    QxStdMap<std::uint32_t, unsigned long> m_Faces;
    QxStdMap<std::uint32_t, unsigned long> m_Edges;
    QxStdMap<std::uint32_t, unsigned long> m_Vertices;
    bool m_bMarkup;
    // The index lists made for a record not yet in the image; once the record
    // is added the image owns them.
    QxStdVector<GkTA<unsigned long>*> m_IndexLists;
    QxStdVector<std::uint32_t> m_TurnedShells;
    // Set once the kernel has been given the table: its attributes then
    // belong to the B-rep's elements.
    bool m_bAttributesHandedOver;
};

// Links the edgeuses of each edge of an image into its radial list; an edge
// used more than twice fails with 1001.
long FixUpEdgeuseLists(GkBrepData* image);
// Joining B-reps along their marked edges and vertices is not offered: 2328.
long MergeMarkedBreps(GkContext const& context, GkBrep*& brep, GkBrep* other);

// The import converter: the receptacle, the assembly map and the found and
// created counts of one read.
class QxSpxToKalyx : public QxSpxObjectToKalyx {
public:
    QxSpxToKalyx(GkContext const& context, QxAbstractMessageLogger& logger, QxKalyxReceptacleInterface& receptacle,
                 QxProgressTrackerInterface* tracker);
    // Frees the kernel assemblies that no instance places any more.
    ~QxSpxToKalyx();

    long Set3DTolerance(double tolerance) { return QxSpxObjectToKalyx::Set3DTolerance(tolerance); }
    long SetUVTolerance(double tolerance) { return QxSpxObjectToKalyx::SetUVTolerance(tolerance); }
    // The 3D tolerance of a read from the file's: the receptacle may override or scale it.
    long ChooseAndSet3DTolerance(double fileTolerance);
    // The reader's counts less the kinds the receptacle declines, passed on to it.
    long FilterAndPassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                   unsigned int trimmedSurfaces, unsigned int breps, unsigned int faces);

    long ReportOnOffOption(char const* name, bool on);
    long ReportOptions();
    long ReportCounts();

    long CreatePoint(QxAbstractIdentifier const& id, QxSpxPoint const* point);
    long CreateCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* system);
    long CreateAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation const* annotation);
    long CreateCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve);
    long CreateSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface);
    long CreateTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface);
    long CreateSolid(QxAbstractIdentifier const& id, QxSpxAbstractSolid const* solid);
    long CreateMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh);
    long CreateAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance);

    QxSpxToKalyx(QxSpxToKalyx const&) = delete;
    QxSpxToKalyx& operator=(QxSpxToKalyx const&) = delete;

    // The neutral-model path: kernel objects appended to a list, which owns
    // them until they are handed over or placed in a kernel assembly. Every
    // geometric object is a B-rep carrying its neutral attributes and, as a
    // rule, the neutral major type (attribute 9515).
    long ConvertObject(QxSpxObject const* object, QxStdVector<GkTopology*>& list);
    long ConvertPoint(QxSpxPoint const* point, QxStdVector<GkTopology*>& list);
    long ConvertCoordinateSystem(QxSpxCoordinateSystem const* system, QxStdVector<GkTopology*>& list);
    using QxSpxObjectToKalyx::ConvertCurve;
    using QxSpxObjectToKalyx::ConvertSurface;
    using QxSpxObjectToKalyx::ConvertTrimmedSurface;
    long ConvertCurve(QxSpxCurve const* curve, QxStdVector<GkTopology*>& list, QxAbstractIdentifier const* id);
    long ConvertSurface(QxSpxSurface const* surface, QxStdVector<GkTopology*>& list, QxAbstractIdentifier const* id);
    long ConvertTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, QxStdVector<GkTopology*>& list,
                               QxAbstractIdentifier const* id);
    long ConvertSolid(QxSpxAbstractSolid const* solid, QxStdVector<GkTopology*>& list, QxAbstractIdentifier const* id);
    long ConvertMesh(QxSpxMesh const* mesh, QxStdVector<GkTopology*>& list, QxAbstractIdentifier const* id);
    long ConvertCollection(QxSpxIgesCollection const* collection, QxStdVector<GkTopology*>& list);
    long ConvertCollection(QxSpxVdafsCollection const* collection, QxStdVector<GkTopology*>& list);
    // One kernel assembly per neutral assembly for the whole read: a later
    // instance of the same neutral assembly is served the same one.
    long ConvertAssembly(QxSpxAssembly const* assembly, GkAssembly*& result);
    long ConvertAssemblyInstance(QxSpxAssemblyInstance const* instance, QxStdVector<GkTopology*>& list);

    // The faces of a solid as unconnected faces of one B-rep; a face that
    // fails is logged and skipped. No faces give 1000 and no B-rep.
    long CreateExplodedBrep(QxAbstractIdentifier const& id, QxSpxAbstractSolid const* solid, bool inFallback,
                            GkBrep*& result);
    // A sphere face that fails and has model-space loops is realigned in
    // place and tried once more.
    long ConvertFallbackTrimmedSurface(QxSpxTrimmedSurface* trimmedSurface, GkBrep*& result);

private:

    GkContext const& m_rKalyxContext;
    QxAbstractMessageLogger& m_rMessageLogger;
    QxKalyxReceptacleInterface& m_rReceptacle;
    QxStdMap<QxSpxAssembly const*, GkAssembly*> m_Assemblies;
    uint32_t m_nPointsFound;
    uint32_t m_nPointsCreated;
    uint32_t m_nSystemsFound;
    uint32_t m_nSystemsCreated;
    uint32_t m_nCurvesFound;
    uint32_t m_nCurvesCreated;
    uint32_t m_nSurfacesFound;
    uint32_t m_nSurfacesCreated;
    uint32_t m_nTrimmedSurfacesFound;
    uint32_t m_nTrimmedSurfacesCreated;
    uint32_t m_nBrepsFound;
    uint32_t m_nBrepsCreated;
};

// The importer a format reader pushes neutral objects into, for a kernel import.
class QxSpxImporterToKalyxReceptacle : public QxSpxImporterInterface {
public:
    QxSpxImporterToKalyxReceptacle(GkContext const& context, QxAbstractMessageLogger& logger,
                                   QxKalyxReceptacleInterface& receptacle, QxProgressTrackerInterface* tracker);
    ~QxSpxImporterToKalyxReceptacle() override;
    long PassHeader(QxHeaderInfo const& header) override;
    long PassTolerance(double tolerance) override;
    long PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                          unsigned int trimmedSurfaces, unsigned int breps, unsigned int faces) override;
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point) override;
    long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* system) override;
    long PassAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation const* annotation) override;
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve) override;
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface) override;
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep) override;
    long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* brep) override;
    long PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh) override;
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance) override;
    long StartAssembly(QxStdString const& name) override;
    long EndAssembly(QxStdString const& name) override;

    long ReportOptions() { return m_Converter.ReportOptions(); }
    long ReportCounts() { return m_Converter.ReportCounts(); }

private:
    QxSpxToKalyx m_Converter;
    GkContext const& m_rContext;
    QxAbstractMessageLogger& m_rLogger;
    QxKalyxReceptacleInterface& m_rReceptacle;
};

// The identifier an object on the neutral-model path is logged and marked
// with: the given one, else the object's own, else one shared empty identifier.
void FigureOutWhichIdToUse(QxSpxObject const* object, QxAbstractIdentifier const*& id);

// Deletes an assembly instance a receptacle kept. When that was the last
// instance placing its kernel assembly, the assembly goes too, with the
// B-reps and instances it holds (and so on down). For use once the import
// that made them is over: until then the import may place the assembly again.
void QxKalyxDeleteAssemblyInstance(GkAssemblyInstance* instance);

// The neutral object's major type as attribute 9515 of the kernel object.
long AddTypeAttribute(QxSpxObject const* neutral, GkAObject* object);
// The name of a neutral object; a B-rep without one borrows that of the only
// face of its only open shell.
long GetName(QxSpxObject const* neutral, QxStdString& name);

// ---------------------------------------------------------------------------
// Curves on surfaces and intersection curves
// ---------------------------------------------------------------------------

// Moves a vector's contents aside for its scope and puts them back after;
// what was added meanwhile is dropped.
template <class T> class QxVectorSaver {
public:
    explicit QxVectorSaver(QxStdVector<T>& vector) : m_rVector(vector), m_Saved(vector)
    {
        QxFOIsOkay(m_Saved);
        m_rVector.clear();
    }
    ~QxVectorSaver()
    {
        m_rVector = m_Saved;
        QxFOIsOkay(m_rVector);
    }

    QxVectorSaver(QxVectorSaver const&) = delete;
    QxVectorSaver& operator=(QxVectorSaver const&) = delete;

private:
    QxStdVector<T>& m_rVector;
    QxStdVector<T> m_Saved;
};

// True (singular) when the parameter-space curve maps to one model point.
long SingularUVCurve(GkSurface const* surface, double tolerance, GkBSplineCurve const* uvCurve, bool& singular);
long SanityCheckLiftedCurve(QxSpxCurveOnSurface const* curve, QxStdVector<GkBSplineCurve*> const& pieces,
                            unsigned int first, double tolerance, bool& ok, double& error);
// A cubic through 101 evaluations of the curve on the surface.
long ApproximateCurveOnSurface(GkContext const& context, int dimension, QxSpxCurveOnSurface const* curve,
                               QxStdVector<GkBSplineCurve*>& curves);
long ExtendSurfaceForIntersection(GkContext const& context, GkSurface const* surface, double tolerance,
                                  QxStdVector<GkVector3d> const& chart, QxStdAutoPtr<GkSurface>& result);
// The surface extended at its four sides by the given amounts; a copy when all are 0.
long ExtendSurface(GkContext const& context, GkBSplineSurface const* surface, double uStart, double uEnd,
                   double vStart, double vEnd, QxStdAutoPtr<GkSurface>& result);
long GetSamplePoints(QxSpxCurve const* curve, QxStdVector<GkVector3d>& points);
// Walks the loopuses of both sides of every face of the B-rep, gathering
// their vertices, so that the kernel's traversal checks see every loop ring.
// Always 1000.
long ValidateLoopusePointer(GkBrep const* brep);
// Whether a trimmed surface on an N-sided surface is bounded by the
// surface's own sides: its natural outer loop alone, or a single model-space
// loop whose sample points all lie within the tolerance of the sides.
long IsNaturallyBoundNSidedSurface(QxSpxTrimmedSurface const* trimmed, double tolerance, bool& natural);
// Whether every point lies within the tolerance of a side of the N-sided
// surface (an inverted one is looked through); any other surface answers
// false.
long AreSamplePointsOnBoundary(QxSpxSurface const* surface, QxStdVector<GkVector3d> const& points, double tolerance,
                               bool& onBoundary);
long AreSamplePointsOnBoundary(QxSpxNSidedSurface const* surface, QxStdVector<GkVector3d> const& points,
                               double tolerance, bool& onBoundary);
long DoesCurveOrientationMatchChart(GkBSplineCurve const* curve, QxStdVector<point> const& chart, bool& reversed);

// A kernel curve that evaluates a borrowed neutral curve, so that the
// kernel's generic algorithms can approximate it. Hosts are built against
// the kernel curve's slot order: the overrides are the destructors,
// GetType, IsKindOf, Dump, Copy, Evaluate, EvaluatePoint, GetDegree,
// GetKnots and GetNaturalInterval.
class QxKalyxCurveInternalSpx : public GkCurve {
public:
    QxKalyxCurveInternalSpx(unsigned long dimension, QxSpxCurve const* curve);
    QxKalyxCurveInternalSpx(QxKalyxCurveInternalSpx const& other);
    virtual ~QxKalyxCurveInternalSpx();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Copy(GkContext const& context, GkCurve*& copy) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual unsigned long GetDegree() const;
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const;

    QxKalyxCurveInternalSpx& operator=(QxKalyxCurveInternalSpx const&) = delete;

private:
    QxSpxCurve const* m_pCurve;
};

// A kernel surface that evaluates a borrowed neutral surface, which must
// outlive it. Hosts are built against the kernel surface's slot order: the
// overrides are the destructors, Evaluate, EvaluatePoint, GetDegree,
// GetDomainWithContinuity, GetKnots and GetNaturalUVDomain; everything else,
// the type id included, is the kernel surface's generic algorithm. Points
// outside the domain are taken at the nearest parameters inside it; only
// first derivatives are offered.
class QxKalyxSurfaceInternalSpx : public GkSurface {
public:
    explicit QxKalyxSurfaceInternalSpx(QxSpxSurface const* surface);
    virtual ~QxKalyxSurfaceInternalSpx();

    virtual long Evaluate(GkVector2d const& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const;
    virtual unsigned long GetDegree(GkSurfParamType direction) const;
    virtual GkExtent2d GetDomainWithContinuity(GkContinuityType level, GkVector2d const& uv,
                                               GkVector2d const& direction) const;
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                          GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent2d GetNaturalUVDomain() const;

    QxKalyxSurfaceInternalSpx(QxKalyxSurfaceInternalSpx const&) = delete;
    QxKalyxSurfaceInternalSpx& operator=(QxKalyxSurfaceInternalSpx const&) = delete;

private:
    QxSpxSurface const* m_pSurface;
};

// ---------------------------------------------------------------------------
// Pipe surfaces and curves on blends
// ---------------------------------------------------------------------------

// The exact pipe of a radius round a B-spline spine: u in [0, 1] is the
// fraction of the spine's interval, v in [0, 2 pi] the angle round it,
// measured from the v = 0 curve that MakeV0Curve lays along the pipe. It
// evaluates nothing until that curve exists. Neither the spine nor the
// v = 0 curve is owned: the host deletes them (the v = 0 curve is handed
// out by GetV0Curve). The slot contract is that of QxKalyxSurfaceInternalSpx.
class QxKalyxIdealPipeSurface : public GkSurface {
public:
    QxKalyxIdealPipeSurface(GkBSplineCurve const* spine, double radius);
    virtual ~QxKalyxIdealPipeSurface();

    virtual long Evaluate(GkVector2d const& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const;
    virtual unsigned long GetDegree(GkSurfParamType direction) const;
    virtual GkExtent2d GetDomainWithContinuity(GkContinuityType level, GkVector2d const& uv,
                                               GkVector2d const& direction) const;
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                          GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent2d GetNaturalUVDomain() const;

    // Carries a frame along the spine without twist and interpolates the
    // points at radius on its x axis, over [0, 1] like u.
    long MakeV0Curve(GkContext const& context);
    GkBSplineCurve* GetV0Curve() const { return m_pV0Curve; }

    QxKalyxIdealPipeSurface(QxKalyxIdealPipeSurface const&) = delete;
    QxKalyxIdealPipeSurface& operator=(QxKalyxIdealPipeSurface const&) = delete;

private:
    GkBSplineCurve const* m_pSpine;
    double m_dRadius;
    GkBSplineCurve* m_pV0Curve;
};

// The spine and ball radius of a blend surface; no spine for anything else,
// a wrapped blend included. Always 1000.
long GetBlendSurfacePipe(QxSpxSurface const* surface, QxSpxCurve const*& spine, double& radius);
bool IsCurveOnBlend(QxSpxCurve const* curve);
bool IsChartedCurveOnBlend(QxSpxCurve const* curve);

// ---------------------------------------------------------------------------
// Blend surface reconstruction
// ---------------------------------------------------------------------------

long ConstRadiusBlending(GkContext const& context, GkBSplineCurve const* spine, double radius,
                         QxBlendSupportBase const& first, QxBlendSupportBase const& second, double tolerance,
                         QxSkinningAlgorithm algorithm, GkBSplineSurface*& result);
long ConstRadiusBlendingInternal(GkContext const& context, GkBSplineCurve const* spine, double radius,
                                 QxBlendSupportBase const& first, QxBlendSupportBase const& second, double tolerance,
                                 bool ownSkinning, GkBSplineSurface*& result);
// 1e50 for a point the curve cannot take; always 1000.
long DistanceToCurve(GkBSplineCurve const* curve, GkVector3d const& point, double tolerance, double& distance);
// The offset of the surface on the side of the spine; the distance is
// negated when only the other side holds it. Exported.
long QxGetProperOffsetSurface(GkContext const& context, GkSurface* surface, GkBSplineCurve const* spine,
                              double& distance, double tolerance, GkSurface*& result);
long QxGetProperOffsetSurface(GkContext const& context, GkSurface* surface, GkBSplineCurve const* spine,
                              double& distance, double tolerance, double fraction, GkSurface*& result);
// The arc of a blend's circular section from the from point round the spine
// to the angle of the to point; a to point at the from point's angle gives
// the whole circle.
long GetBlendIsoCircle(GkContext const& context, GkBSplineCurve const* spine, double radius, GkVector3d const& from,
                       GkVector3d const& to, GkBSplineCurve*& result);
// The spine parameter whose normal plane holds the point.
long FindPointOnSpine(GkBSplineCurve const* spine, double radius, GkVector3d const& point, double& parameter);
// The point's signed height above the spine's normal plane at the parameter;
// the radius plays no part.
long GetSplinePointCylinderHeight(GkBSplineCurve const* spine, double parameter, double radius,
                                  GkVector3d const& point, double& height);
// Cuts a cone support that holds its apex back to the nappe the ball touches.
long ImproveIfCone(QxSpxSurface* surface, GkBSplineCurve const* spine, double offset);
// Straight within the outside library's own judgement: degree 1, two points.
bool QxIsStraight(QxSpxCurve const* curve);

#endif
