// The exporter side: the interface's default bodies, the assembly receptacle
// of exporters, the export walks and the host's debugging hook.

#include "QxSpxGeneric.h"

// This source file has its own static copy of the helper, used by the two macros below, so a
// change to the one on the importer side does not reach it.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxGeneric", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
// Returns from the function it is used in at the first status other than 1000, so statements after
// a failed check do not run. Where work has to go on after a refusal, as in WriteNMTBrep, the
// status is handled by hand instead.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

// ===========================================================================
// Exporter interface: default bodies
// ===========================================================================

QxSpxExporterInterface::QxSpxExporterInterface(double tolerance) : tolerance3D(tolerance) {}

QxSpxExporterInterface::~QxSpxExporterInterface() {}

long QxSpxExporterInterface::Prelude(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::Postlude()
{
    return 1000;
}

// Hands on just the fields the header has, one setter per field, and stops at the first setter
// that refuses. The tolerance is taken over at once and governs later curve and surface
// conversions, so the header should be set before geometry is written.
long QxSpxExporterInterface::SetHeader(QxHeaderInfo const& header)
{
    if (header.IsGlobalTolerancePresent())
        tolerance3D = header.GetGlobalTolerance();
    if (header.IsGlobalUnitsPresent()) {
        QxUnits unit;
        double scale = 1.0;
        header.GetGlobalUnits(unit, scale);
        QxUnits simple;
        // Units that cannot be expressed as a simple unit are not an error: SetUnits is then not
        // called and the exporter keeps what it had.
        if (SimplifyUnits(unit, scale, simple))
            QX_CHECK(SetUnits(simple));
    }
    if (header.IsProductNamePresent())
        QX_CHECK(SetProductName(header.GetProductName()));
    if (header.IsSoftwareNamePresent())
        QX_CHECK(SetSoftwareName(header.GetSoftwareName()));
    if (header.IsPreprocessorNamePresent())
        QX_CHECK(SetPreprocessorName(header.GetPreprocessorName()));
    if (header.IsAuthorPresent())
        QX_CHECK(SetAuthor(header.GetAuthor()));
    if (header.IsOrganizationPresent())
        QX_CHECK(SetOrganization(header.GetOrganization()));
    return 1000;
}

long QxSpxExporterInterface::SetProductName(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetFileName(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetAuthor(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetOrganization(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetSoftwareName(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetPreprocessorName(QxStdString const&)
{
    return 1000;
}

long QxSpxExporterInterface::SetUnits(QxUnits)
{
    return 1000;
}

void QxSpxExporterInterface::SetLevel(int) {}

void QxSpxExporterInterface::SetColor(int) {}

// Options that were not given leave the exporter's own settings untouched. The analytic curve
// option drives two settings, so giving false passes false to both the straight and the circle
// setter.
void QxSpxExporterInterface::SetStandardOptions(QxExportOptions const& options)
{
    if (options.modelSpaceLoopsOnly.IsDataPresent())
        SetModelSpaceLoopsOnly(options.modelSpaceLoopsOnly.Get());
    if (options.parameterSpaceLoopsOnly.IsDataPresent())
        SetParameterSpaceLoopsOnly(options.parameterSpaceLoopsOnly.Get());
    if (options.analyticCurves.IsDataPresent()) {
        SetStraightWriting(options.analyticCurves.Get());
        SetCircleWriting(options.analyticCurves.Get());
    }
}

void QxSpxExporterInterface::SetModelSpaceLoopsOnly(bool) {}

void QxSpxExporterInterface::SetParameterSpaceLoopsOnly(bool) {}

void QxSpxExporterInterface::SetStraightWriting(bool) {}

void QxSpxExporterInterface::SetCircleWriting(bool) {}

void QxSpxExporterInterface::SetOffsetSurfaceWriting(bool) {}

long QxSpxExporterInterface::WritePoint(point const*)
{
    return 1000;
}

long QxSpxExporterInterface::WriteCurve(curve const*)
{
    return 1000;
}

long QxSpxExporterInterface::WriteSurface(surface const*)
{
    return 1000;
}

// Falls back to the raw overload, so an exporter that overrides just the raw record versions also
// handles library objects. The address points into the passed object and should not be kept after
// the call.
long QxSpxExporterInterface::WritePoint(QxSpxPoint const* p)
{
    return WritePoint(&p->GetPoint());
}

long QxSpxExporterInterface::WriteCoordinateSystem(QxSpxCoordinateSystem const*)
{
    return 1000;
}

// Converts to one NURBS record within tolerance3D and hands it to the raw overload. A curve that
// cannot be converted makes the call fail, unlike in QxSpxBaseSpxImporter, where it is skipped and
// counted.
long QxSpxExporterInterface::WriteCurve(QxSpxCurve const* c)
{
    // The record lives on this workspace only for the raw write.
    QxSpxStack local;
    curve* record = nullptr;
    QX_CHECK(c->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance3D, record));
    // The cast selects the raw overload by its type. The record goes away with the local workspace
    // when this function returns, so an override must copy what it keeps.
    QX_CHECK(WriteCurve(static_cast<curve const*>(record)));
    return 1000;
}

long QxSpxExporterInterface::WriteSurface(QxSpxSurface const* s)
{
    QxSpxStack local;
    surface* record = nullptr;
    QX_CHECK(s->MakeNurbs(local(), tolerance3D, record));
    QX_CHECK(WriteSurface(static_cast<surface const*>(record)));
    return 1000;
}

long QxSpxExporterInterface::WriteTrimmedSurface(QxSpxTrimmedSurface const*)
{
    return 1000;
}

long QxSpxExporterInterface::WriteBrep(QxSpxBrep const*)
{
    return 1000;
}

// Writes the ordinary B-reps first, then turns each face of the non-manifold shells into a B-rep
// of its own and writes that. A shell with 4 faces leads to 4 WriteBrep calls.
long QxSpxExporterInterface::WriteNMTBrep(QxSpxNMTBrep const* nmt)
{
    // Every part is offered even after one is refused; the refusals are
    // reported and the first of them answered at the end.
    long firstFailure = 1000;
    unsigned int failures = 0;
    QxStdVector<QxSpxBrep*> const& breps = nmt->GetBreps();
    for (QxSpxBrep* const* it = breps.begin(); it != breps.end(); ++it) {
        long status = WriteBrep(*it);
        if (status != 1000) {
            my_Fail(status, __LINE__);
            // Keeps the first refusal and counts the others. If the parts answer 1000, 1001 and
            // 1006, both refusals are reported and the function returns 1001.
            if (failures++ == 0)
                firstFailure = status;
        }
    }

    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells = nmt->GetNMTShells();
    for (QxStdPair<QxSpxShell*, bool> const* it = shells.begin(); it != shells.end(); ++it) {
        QxSpxShell const* shell = it->first;
        // The shells in this list must be non-manifold; one that is manifold ends the call with
        // 1005. This check and the building steps below return at once, so unlike a refused write
        // they keep the remaining parts from being offered.
        QX_CHECK(qx_assert2(!shell->IsManifold(), "QxSpxGeneric", __LINE__, 1005));
        QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
        for (QxSpxFaceUse const* face = faces.begin(); face != faces.end(); ++face) {
            QxStdVector<QxSpxFaceUse> one;
            one.push_back(*face);
            QX_CHECK(QxFOIsOkay(one));
            // The one-face shell and its B-rep are built on the components of the source, which
            // the copied face use refers to. Both are locals of this round, so WriteBrep must
            // finish with the B-rep before it returns.
            QxSpxShell single(nmt->GetComponents());
            QX_CHECK(single.SetFaces(one));
            QxSpxBrep brep(nmt->GetComponents());
            QX_CHECK(brep.CreateOpenShell(&single));
            long status = WriteBrep(&brep);
            if (status != 1000) {
                my_Fail(status, __LINE__);
                if (failures++ == 0)
                    firstFailure = status;
            }
        }
    }
    return firstFailure;
}

long QxSpxExporterInterface::WriteMesh(QxSpxMesh const*)
{
    return 1000;
}

// Treated like any other B-rep unless an exporter overrides it.
long QxSpxExporterInterface::WritePolyBrep(QxSpxBrep const* brep)
{
    return WriteBrep(brep);
}

// The disassembly feeds the receptacle, which calls the Write methods of this same exporter, so an
// exporter without assembly support still gets the parts.
long QxSpxExporterInterface::WriteAssemblyInstance(QxSpxAssemblyInstance const* instance)
{
    QxSEIAssemblyEntityReceptacle receptacle(*this);
    QX_CHECK(DisassembleAssemblyInstance(instance, receptacle));
    return 1000;
}

bool QxSpxExporterInterface::InterfaceRequiresSyncedUVCurves() const
{
    return false;
}

// ===========================================================================
// Assembly receptacle of exporters
// ===========================================================================

QxSEIAssemblyEntityReceptacle::QxSEIAssemblyEntityReceptacle(QxSpxExporterInterface& e) : exporter(e) {}

QxSEIAssemblyEntityReceptacle::~QxSEIAssemblyEntityReceptacle() {}

bool QxSEIAssemblyEntityReceptacle::WillTakeControl()
{
    return false;
}

// Dispatches on the major type number with unchecked casts, so the number must match the object's
// class. A type without a case is a failure here and returns 1001, where the importers' receptacle
// reports it and carries on.
long QxSEIAssemblyEntityReceptacle::PassObject(QxSpxObject* object)
{
    // Has no initial value, so each case, including a new one, must set it before the common check
    // after the switch.
    long status;
    switch (object->GetMajorType()) {
    case 1:
        status = exporter.WritePoint(static_cast<QxSpxPoint const*>(object));
        break;
    case 2:
        status = exporter.WriteCoordinateSystem(static_cast<QxSpxCoordinateSystem const*>(object));
        break;
    case 4:
        status = exporter.WriteCurve(static_cast<QxSpxCurve const*>(object));
        break;
    case 5:
        status = exporter.WriteSurface(static_cast<QxSpxSurface const*>(object));
        break;
    case 7:
        status = exporter.WriteTrimmedSurface(static_cast<QxSpxTrimmedSurface const*>(object));
        break;
    case 9:
        status = exporter.WriteBrep(static_cast<QxSpxBrep const*>(object));
        break;
    case 10:
        status = exporter.WriteNMTBrep(static_cast<QxSpxNMTBrep const*>(object));
        break;
    case 14:
        status = qx_assert2(false, "QxSpxGeneric", __LINE__, 1005);
        break;
    default:
        status = 1001;
        break;
    }
    if (status != 1000)
        return QX_FAIL(status);
    return 1000;
}

// ===========================================================================
// Export walks
// ===========================================================================

long QxSpxExport(QxSpxExporterInterface& exporter, char const* fileName, long pointCount, point* points,
                 long curveCount, curve** curves, long surfaceCount, surface** surfaces)
{
    // A null file name is replaced by an empty string, because the string must not be built from a
    // null pointer. The exporter's Prelude then decides what to do with it.
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QX_CHECK(exporter.Prelude(name));
    // A count of zero or less skips its loop, so the matching array may then be null. The casts
    // select the raw record overloads.
    for (long i = 0; i < pointCount; ++i)
        QX_CHECK(exporter.WritePoint(static_cast<point const*>(&points[i])));
    for (long i = 0; i < curveCount; ++i)
        QX_CHECK(exporter.WriteCurve(static_cast<curve const*>(curves[i])));
    for (long i = 0; i < surfaceCount; ++i)
        QX_CHECK(exporter.WriteSurface(static_cast<surface const*>(surfaces[i])));
    // Reached only when all writes have succeeded. After an earlier failure Postlude is not
    // called, so an exporter has to cope with being destroyed after Prelude alone.
    QX_CHECK(exporter.Postlude());
    return 1000;
}

// Writes library objects in a fixed order, from points to B-reps, between Prelude and Postlude,
// and moves the progress count on after each object. The objects are only read and stay with the
// caller.
long QxSpxExport(QxSpxExporterInterface& exporter, char const* fileName, QxStdVector<QxSpxPoint*> const& points,
                 QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                 QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                 QxProgressTrackerInterface* tracker)
{
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QX_CHECK(exporter.Prelude(name));
    QxProgressTrackerCountdownWrapper countdown(tracker);
    // The total must match the number of Tick calls below, one per object. With 2 points, 3
    // curves, no surfaces, 1 trimmed surface and 1 B-rep it is 7. A list added to this function
    // has to be added to the sum as well.
    QX_CHECK(countdown.StartCountdown(points.size() + curves.size() + surfaces.size() + trimmedSurfaces.size() +
                                      breps.size()));
    for (QxSpxPoint* const* it = points.begin(); it != points.end(); ++it) {
        QX_CHECK(exporter.WritePoint(static_cast<QxSpxPoint const*>(*it)));
        // The tick follows the write, so it stands for finished work. A status other than 1000
        // from it ends the export just as a refused write does, again without Postlude.
        QX_CHECK(countdown.Tick());
    }
    for (QxSpxCurve* const* it = curves.begin(); it != curves.end(); ++it) {
        QX_CHECK(exporter.WriteCurve(static_cast<QxSpxCurve const*>(*it)));
        QX_CHECK(countdown.Tick());
    }
    for (QxSpxSurface* const* it = surfaces.begin(); it != surfaces.end(); ++it) {
        QX_CHECK(exporter.WriteSurface(static_cast<QxSpxSurface const*>(*it)));
        QX_CHECK(countdown.Tick());
    }
    for (QxSpxTrimmedSurface* const* it = trimmedSurfaces.begin(); it != trimmedSurfaces.end(); ++it) {
        QX_CHECK(exporter.WriteTrimmedSurface(*it));
        QX_CHECK(countdown.Tick());
    }
    for (QxSpxBrep* const* it = breps.begin(); it != breps.end(); ++it) {
        QX_CHECK(exporter.WriteBrep(*it));
        QX_CHECK(countdown.Tick());
    }
    QX_CHECK(exporter.Postlude());
    return 1000;
}

// ===========================================================================
// Debugging hook
// ===========================================================================

static QxDebuggingCadExportSpxFunction g_debugging_cad_export_spx_interface = nullptr;

// Replaces the one function pointer shared by the whole program; null removes the hook. The
// function is stored here and not called.
void SetDebuggingCadExportSpxInterface(QxDebuggingCadExportSpxFunction function)
{
    g_debugging_cad_export_spx_interface = function;
}

// Returns null until a function has been set, so the result must be tested before it is called.
QxDebuggingCadExportSpxFunction GetDebuggingCadExportSpxInterface()
{
    return g_debugging_cad_export_spx_interface;
}
