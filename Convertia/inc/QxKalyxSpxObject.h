#ifndef QXKALYXSPXOBJECT_H
#define QXKALYXSPXOBJECT_H

// Neutral/kernel conversion helpers that need neither kernel topology nor
// neutral objects, and the shell of the import-side object converter. The
// converter's conversions complete this file later.

#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include "GkTArray.h"
#include "GkVector3d.h"

struct rmatrix;
class GkAxis2Placement;
class GkBSplineCurve;
class GkContext;
class GkAssemblyInstance;
class GkBrep;
class GkCurve;
class GkOffsetSurface;
class GkSurface;
class QxSpxSurface;
struct QxExportOptions;
struct stacks;

// The dyadic sample fraction of step n: 1, 1/2, 1/4, 3/4, 1/8, 3/8, ... for
// n = 0, 1, 2, 3, 4, 5, ...; callers use n from 1 to 128.
double QxDoubleSequence(unsigned int n);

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

// Kernel surfaces into neutral surfaces, for debug dumps. The conversion
// itself comes with the export side of the neutral/kernel conversion; until
// then it answers 1001.
class QxKalyxToSpxObject {
public:
    QxKalyxToSpxObject(stacks* workspace, double tolerance);
    long ConvertGkSurface(GkSurface const* surface, QxSpxSurface*& result);

    QxKalyxToSpxObject(QxKalyxToSpxObject const&) = delete;
    QxKalyxToSpxObject& operator=(QxKalyxToSpxObject const&) = delete;

private:
    stacks* m_pWorkspace;
    double m_dTolerance;
};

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

    QxSpxObjectToKalyx(QxSpxObjectToKalyx const&) = delete;
    QxSpxObjectToKalyx& operator=(QxSpxObjectToKalyx const&) = delete;

private:
    GkContext& m_rContext;
    QxAbstractMessageLogger& m_rLogger;
    QxProgressTrackerInterface* m_pTracker;
    double m_d3DTolerance;
    double m_dUVTolerance;
    QxSkinningAlgorithm m_eSkinning;
    QxStdVector<GkVector3d> m_aCurrentVerticesReference;
    // Converted intersection curves by their text form; the converter owns them.
    QxStdMap<QxStdString, GkBSplineCurve*> m_IntersectionCurves;
};

#endif
