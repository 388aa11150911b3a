/*
 * Receives neutral objects one at a time from a reader, converts them to kernel objects and hands
 * those to a receptacle, which also answers the questions about what is wanted.
 * QxSpxImporterToKalyxReceptacle is the side the reader calls; it forwards geometry to its
 * QxSpxToKalyx member, which filters, converts, logs and counts. The tolerance has to arrive
 * before the geometry, since the conversions use whatever the converter holds at that moment. A
 * curve or surface that cannot be converted is recorded and the import goes on, whereas a failing
 * receptacle or logger status is returned to the reader.
 */
#include "QxKalyxSpxObject.h"

#include "QxCommon.h"
#include "QxKalyxSpxObjectInternal.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

GkVector3d my_Vector(point const& p) { return GkVector3d(p.x, p.y, p.z); }

// For attributes that have not been handed over yet. The list is emptied as well, so no deleted
// pointer can be reached through it afterwards.
void my_DeleteAttributes(QxStdVector<GkAttribute*>& attributes)
{
    for (unsigned int i = 0; i < attributes.size(); ++i)
        delete attributes[i];
    attributes.clear();
}

// Converts onto a fresh list and hands the list's objects to the receptacle;
// what is not handed over goes with the list.
template <class Convert> long my_ConvertAndPass(QxKalyxReceptacleInterface& receptacle, Convert convert)
{
    QxStdVector<GkTopology*> list;
    // Declared after the list, so it is destroyed first and still finds the list alive when it
    // releases what remains, on the success path as well as on the failing one.
    QxKalyxSpxOwned<GkTopology> owned{list};
    long status = convert(list);
    if (status == 1000)
        status = PassTopologyObjects(receptacle, list);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Gives 0.0 for a B-rep without faces, which can never exceed a limit the caller compares it with.
// A failure is returned without a report, because the caller reports it.
long my_LoosestFaceTolerance(GkBrep const& brep, double& loosest)
{
    loosest = 0.0;
    GkTA<GkFace*> faces(*brep.GetContext());
    long const status = brep.GetFaces(faces);
    if (status != 1000)
        return status;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetTolerance() > loosest)
            loosest = faces[i]->GetTolerance();
    return 1000;
}

} // namespace

// ---------------------------------------------------------------------------

QxSpxToKalyx::QxSpxToKalyx(GkContext const& context, QxAbstractMessageLogger& logger,
                           QxKalyxReceptacleInterface& receptacle, QxProgressTrackerInterface* tracker)
    : QxSpxObjectToKalyx(const_cast<GkContext&>(context), logger, tracker),
      m_rKalyxContext(context),
      m_rMessageLogger(logger),
      m_rReceptacle(receptacle),
      m_nPointsFound(0),
      m_nPointsCreated(0),
      m_nSystemsFound(0),
      m_nSystemsCreated(0),
      m_nCurvesFound(0),
      m_nCurvesCreated(0),
      m_nSurfacesFound(0),
      m_nSurfacesCreated(0),
      m_nTrimmedSurfacesFound(0),
      m_nTrimmedSurfacesCreated(0),
      m_nBrepsFound(0),
      m_nBrepsCreated(0)
{
    // The 3D tolerance is not chosen here; it depends on the file and comes through
    // ChooseAndSet3DTolerance.
    SetUVTolerance(1e-6);
}

// An override wins over a scale, and the scale is not even asked for when there is one. With a
// file tolerance of 0.01, a scale of 0.1 gives 0.001, an override of 0.005 gives 0.005 whatever
// the file says, and with neither 0.01 is kept.
long QxSpxToKalyx::ChooseAndSet3DTolerance(double fileTolerance)
{
    double tolerance = fileTolerance;
    double value = 0.0;
    if (m_rReceptacle.ShouldOverride3DTolerance(value))
        tolerance = value;
    else if (m_rReceptacle.ShouldScale3DTolerance(value))
        tolerance = value * fileTolerance;
    long status = Set3DTolerance(tolerance);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Adjusts the announced counts to the receptacle's options before passing them on. With everything
// wanted, 10 surfaces and 4 trimmed surfaces become 0 and 14 when surfaces are to be B-reps; 2
// solids with 12 faces are announced as 12 B-reps when solids are to be split.
long QxSpxToKalyx::FilterAndPassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                             unsigned int trimmedSurfaces, unsigned int breps, unsigned int faces)
{
    if (!m_rReceptacle.ShouldMakePoints())
        points = 0;
    if (!m_rReceptacle.ShouldMakeCurves())
        curves = 0;
    if (!m_rReceptacle.ShouldMakeSurfaces())
        surfaces = 0;
    // Has to come before the split of solids below: with faces already zero, replacing the B-rep
    // count by the face count leaves it at zero too.
    if (!m_rReceptacle.ShouldMakeBreps())
        trimmedSurfaces = breps = faces = 0;
    if (m_rReceptacle.ShouldAllSurfacesBeBreps()) {
        trimmedSurfaces += surfaces;
        surfaces = 0;
    }
    // Each face of a solid will then arrive as a B-rep of its own.
    if (!m_rReceptacle.ShouldAllSolidsBeSolids())
        breps = faces;
    long status = m_rReceptacle.PassEntityCounts(points, curves, surfaces, trimmedSurfaces, breps, faces);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxSpxToKalyx::ReportOnOffOption(char const* name, bool on)
{
    // Names of up to 89 characters pass; one of 90 or more ends in the assertion with 1005 and
    // nothing is logged.
    if (std::strlen(name) >= 90)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    QxStdString line("    ");
    line += name;
    line += on ? ": On" : ": Off";
    // One check after all the appends is enough to cover the whole line, and a line that fails it
    // is not sent.
    long status = QxFOIsOkay(line);
    if (status == 1000)
        status = m_rMessageLogger.Send(QX_MESSAGE_SUMMARY, line);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// The first failing status sticks: each later step runs only while status is still 1000, so one
// report at the end covers the whole chain.
long QxSpxToKalyx::ReportOptions()
{
    QxKalyxReceptacleInterface& r = m_rReceptacle;
    long status = m_rMessageLogger.Send(QX_MESSAGE_SUMMARY, "QxSpxToKalyx options selected:");
    if (status == 1000)
        status = ReportOnOffOption("Points", r.ShouldMakePoints());
    if (status == 1000)
        status = ReportOnOffOption("Curves", r.ShouldMakeCurves());
    if (status == 1000)
        status = ReportOnOffOption("Surfaces", r.ShouldMakeSurfaces());
    if (status == 1000)
        status = ReportOnOffOption("BReps", r.ShouldMakeBreps());
    // An option that is off leaves a null entry, which the loop skips. The solids entry is the
    // exception, as it has a text for either answer.
    char const* lines[6] = {
        "    Create GkAssembly/GkAssemblyInstance objects",
        r.ShouldAllSurfacesBeBreps() ? "    Making untrimmed surfaces into BReps" : nullptr,
        r.ShouldAllSolidsBeSolids() ? "    Making solids into single BReps"
                                    : "    Making solid faces into unconnected BReps",
        r.ShouldMakeComponentsOfFailedTrim() ? "    Make components of failed trims" : nullptr,
        r.ShouldMakeFacesOfFailedBrep() ? "    Make faces of failed B-reps" : nullptr,
        r.ShouldPassExtendedCurves() ? "    Extended curve interface on" : nullptr,
    };
    for (char const* line : lines)
        if (status == 1000 && line)
            status = m_rMessageLogger.Send(QX_MESSAGE_SUMMARY, line);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Failures have no counter of their own; they are the difference of the other two, so 12 found and
// 10 created shows 2 failed. This holds only while created is raised no more than once for each
// object found.
long QxSpxToKalyx::ReportCounts()
{
    struct Row {
        char const* label;
        uint32_t found;
        uint32_t created;
    } const rows[] = {
        {"Points:           ", m_nPointsFound, m_nPointsCreated},
        {"Coordinate Systems", m_nSystemsFound, m_nSystemsCreated},
        {"Curves:           ", m_nCurvesFound, m_nCurvesCreated},
        {"Surfaces:         ", m_nSurfacesFound, m_nSurfacesCreated},
        {"Trimmed Surfaces: ", m_nTrimmedSurfacesFound, m_nTrimmedSurfacesCreated},
        {"Breps:            ", m_nBrepsFound, m_nBrepsCreated},
    };
    for (Row const& row : rows) {
        char line[128];
        // The labels are padded to 18 characters so that the columns line up, and the casts match
        // the int that %d expects. snprintf cuts a line that would not fit the buffer.
        std::snprintf(line, sizeof line, "%s%7d found %7d created %7d failed", row.label,
                      static_cast<int>(row.found), static_cast<int>(row.created),
                      static_cast<int>(row.found - row.created));
        long status = m_rMessageLogger.Send(QX_MESSAGE_SUMMARY, line);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// An unwanted point returns before the counter, so it shows up neither as found nor as failed. The
// created counter moves only after the receptacle has accepted the point, which makes an error at
// any step in between count as a failure.
long QxSpxToKalyx::CreatePoint(QxAbstractIdentifier const& id, QxSpxPoint const* point)
{
    if (!m_rReceptacle.ShouldMakePoints())
        return 1000;
    ++m_nPointsFound;
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(1), id);
    QxStdVector<GkAttribute*> attributes;
    long status = ConvertAttributes(point->GetFirstAttribute(), attributes);
    if (status == 1000)
        status = m_rMessageLogger.SendEntityCreated();
    if (status != 1000) {
        // Nothing has been handed over yet, so attributes converted before the error are released
        // here.
        my_DeleteAttributes(attributes);
        return my_Report(status, __LINE__);
    }
    // From this call on the attributes are left to the receptacle; the failure path below no
    // longer deletes them.
    status = m_rReceptacle.PassPoint(id, my_Vector(point->GetPoint()), attributes);
    if (status != 1000)
        return my_Report(status, __LINE__);
    ++m_nPointsCreated;
    return 1000;
}

// Follows the same order as CreatePoint: filter, count as found, convert the attributes, log, hand
// over, count as created. Origin and axes are passed on as they are read, without being normalized
// or checked here.
long QxSpxToKalyx::CreateCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* system)
{
    if (!m_rReceptacle.ShouldMakeCoordinateSystems())
        return 1000;
    ++m_nSystemsFound;
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(2), id);
    QxStdVector<GkAttribute*> attributes;
    long status = ConvertAttributes(system->GetFirstAttribute(), attributes);
    if (status == 1000)
        status = m_rMessageLogger.SendEntityCreated();
    if (status != 1000) {
        my_DeleteAttributes(attributes);
        return my_Report(status, __LINE__);
    }
    status = m_rReceptacle.PassCoordinateSystem(id, my_Vector(system->GetOrigin()), my_Vector(system->GetXAxis()),
                                                my_Vector(system->GetYAxis()), my_Vector(system->GetZAxis()),
                                                attributes);
    if (status != 1000)
        return my_Report(status, __LINE__);
    ++m_nSystemsCreated;
    return 1000;
}

// Annotations are passed on in neutral form, not converted; only their attributes become kernel
// objects. They have no counters, so ReportCounts does not list them.
long QxSpxToKalyx::CreateAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation const* annotation)
{
    if (!m_rReceptacle.ShouldMakeAnnotations())
        return 1000;
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(3), id);
    QxSpxObject* copy = nullptr;
    // The source is const and belongs to the caller, so the receptacle gets an object of its own.
    long status = annotation->MakeCopy(copy);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdVector<GkAttribute*> attributes;
    status = ConvertAttributes(annotation->GetFirstAttribute(), attributes);
    if (status == 1000)
        status = m_rMessageLogger.SendEntityCreated();
    if (status != 1000) {
        // Neither the copy nor the attributes have reached the receptacle at this point, so both
        // are released.
        delete copy;
        my_DeleteAttributes(attributes);
        return my_Report(status, __LINE__);
    }
    // The copy of an annotation is an annotation; the receptacle takes it.
    status = m_rReceptacle.PassAnnotation(id, static_cast<QxSpxAnnotation*>(copy), attributes);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// A curve that cannot be converted does not stop the import: the receptacle and the log are told,
// and 1000 goes back to the reader. Other statuses come from the receptacle, the hand-over or the
// logger.
long QxSpxToKalyx::CreateCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve)
{
    if (!m_rReceptacle.ShouldMakeCurves())
        return 1000;
    ++m_nCurvesFound;
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(4), id);
    QxStdVector<GkBSplineCurve*> curves;
    long converted;
    // One neutral curve may become several splines. When the receptacle wants it kept whole, the
    // overload with a single result is used and its spline is put in the list, so that both cases
    // share the code below.
    if (m_rReceptacle.ShouldPreserveSingleCurves()) {
        GkBSplineCurve* single = nullptr;
        converted = ConvertCurve(3, curve, single);
        if (converted == 1000)
            curves.push_back(single);
    } else {
        converted = ConvertCurve(3, curve, curves);
    }
    if (converted != 1000) {
        // Pieces appended before the failure are still ours to release.
        for (unsigned int i = 0; i < curves.size(); ++i)
            delete curves[i];
        // The conversion's own code travels along as the reason, while status tells whether the
        // telling itself worked. Mixing the two would turn a bad curve into an aborted import.
        long status = m_rReceptacle.PassException(id, QxMessageEntityType(4), converted);
        if (status == 1000)
            status = m_rMessageLogger.SendEntityNotCreated(converted);
        if (status != 1000)
            return my_Report(status, __LINE__);
        return 1000;
    }
    // The leading :: selects the free function, which takes the whole list under the one
    // identifier.
    long status = ::PassCurve(m_rKalyxContext, m_rReceptacle, m_rMessageLogger, Get3dTolerance(), id, curves);
    if (status == 1000)
        status = m_rMessageLogger.SendEntityCreated();
    if (status != 1000)
        return my_Report(status, __LINE__);
    ++m_nCurvesCreated;
    return 1000;
}

// Depending on the receptacle, the surface ends up as a plain kernel surface or as a B-rep, and
// the option that switches it off changes accordingly: with asBreps set, it is ShouldMakeBreps
// that decides and ShouldMakeSurfaces is not asked. As with curves, a failed conversion is
// recorded and 1000 is returned.
long QxSpxToKalyx::CreateSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface)
{
    // Asked once and kept, so that the filter, the conversion, the recorded type and the hand-over
    // all follow the same answer.
    bool asBreps = m_rReceptacle.ShouldAllSurfacesBeBreps();
    if (asBreps ? !m_rReceptacle.ShouldMakeBreps() : !m_rReceptacle.ShouldMakeSurfaces())
        return 1000;
    ++m_nSurfacesFound;
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(5), id);
    GkBrep* brep = nullptr;
    GkSurface* kernelSurface = nullptr;
    // The type of the second argument picks the overload, so just one of the two pointers is
    // filled, and the hand-over below must choose by the same flag.
    long converted = asBreps ? QxSpxObjectToKalyx::ConvertSurface(surface, brep)
                             : QxSpxObjectToKalyx::ConvertSurface(surface, kernelSurface);
    if (converted != 1000) {
        // The failure is filed under what was being made: type 6 for a B-rep, 5 for a surface.
        long status = m_rReceptacle.PassException(id, QxMessageEntityType(asBreps ? 6 : 5), converted);
        if (status == 1000)
            status = m_rMessageLogger.SendEntityNotCreated(converted);
        if (status != 1000)
            return my_Report(status, __LINE__);
        return 1000;
    }
    long status = asBreps ? m_rReceptacle.PassTrimmedSurface(id, brep) : m_rReceptacle.PassSurface(id, kernelSurface);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Counted as soon as the receptacle has accepted it; a log message that fails afterwards does
    // not turn the surface into a failed one.
    ++m_nSurfacesCreated;
    status = m_rMessageLogger.SendEntityCreated();
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// One trimmed surface can yield several topology objects, hence the list. The lambda captures by
// reference, which works because my_ConvertAndPass runs it before returning.
long QxSpxToKalyx::CreateTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* trimmedSurface)
{
    return my_ConvertAndPass(m_rReceptacle, [&](QxStdVector<GkTopology*>& list) { return ConvertTrimmedSurface(trimmedSurface, list, &id); });
}

// Takes the common base class, so PassBrep and PassNMTBrep both end up here.
long QxSpxToKalyx::CreateSolid(QxAbstractIdentifier const& id, QxSpxAbstractSolid const* solid)
{
    return my_ConvertAndPass(m_rReceptacle, [&](QxStdVector<GkTopology*>& list) { return ConvertSolid(solid, list, &id); });
}

// Tries the face as it is, and gives spheres with model space loops a second try after realigning
// them. The realignment works on trimmedSurface itself, which is why the parameter is not const
// and why the face may be changed afterwards even if the second try fails as well.
long QxSpxToKalyx::ConvertFallbackTrimmedSurface(QxSpxTrimmedSurface* trimmedSurface, GkBrep*& result)
{
    long status = QxSpxObjectToKalyx::ConvertTrimmedSurface(trimmedSurface, result);
    QxSpxSurface* surface = trimmedSurface->GetSurface();
    // The test for base type 4 is what permits the static cast to QxSpxSphere below; widening the
    // condition to other surfaces would break it.
    if (status != 1000 && surface && GetBaseType(surface) == 4 && trimmedSurface->HasModelSpaceLoops()) {
        QxSpxSurface* base = GetBaseSurface(surface);
        // Replaces the status of the first try, so when realigning fails, its code is the one
        // reported.
        status = RealignSphere(trimmedSurface, static_cast<QxSpxSphere*>(base));
        if (status == 1000)
            status = QxSpxObjectToKalyx::ConvertTrimmedSurface(trimmedSurface, result);
    }
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Splits the solid into faces, converts each on its own and gathers the successful ones in a
// single B-rep. A face that fails is logged and left out. If none succeeds, the function still
// returns 1000 with a null result, so callers must test the pointer as well. On an error midway,
// result can already hold the faces merged so far and is left to the caller.
long QxSpxToKalyx::CreateExplodedBrep(QxAbstractIdentifier const&, QxSpxAbstractSolid const* solid, bool inFallback,
                                      GkBrep*& result)
{
    result = nullptr;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    long status = solid->MakeTrimmedSurfacesLog(faces, &m_rMessageLogger);
    // The list can be bad even though the call reported success, so it is checked separately; if
    // both fail, the call's status is the one kept.
    long checked = QxFOIsOkay(faces);
    if (status == 1000)
        status = checked;
    // The neutral faces are ours whatever happens below.
    QxKalyxSpxOwned<QxSpxTrimmedSurface> owned{faces};
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdString const prefix(inFallback ? "In fallback path: " : "");
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        QxStdString suffix;
        status = GetName(faces[i], suffix);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // A face named Lid gives "Trying to create B-rep face (Lid)", with "In fallback path: " in
        // front when inFallback is set. Without a name the brackets are dropped too.
        if (suffix.size() != 0) {
            QxStdString named(" (");
            named += suffix;
            named += ")";
            suffix = named;
        }
        QxStdString trying(prefix);
        trying += "Trying to create B-rep face";
        trying += suffix;
        status = QxFOIsOkay(trying);
        if (status == 1000)
            status = m_rMessageLogger.Send(QX_MESSAGE_INFO, trying);
        if (status != 1000)
            return my_Report(status, __LINE__);
        GkBrep* face = nullptr;
        long converted = ConvertFallbackTrimmedSurface(faces[i], face);
        if (converted != 1000) {
            QxStdString unable(prefix);
            unable += "Unable to create B-rep face";
            unable += suffix;
            status = m_rMessageLogger.SendWithReason(QX_MESSAGE_ERROR, unable, converted);
            if (status != 1000)
                return my_Report(status, __LINE__);
            // Only a logger that fails ends the loop; an unconvertible face just moves on to the
            // next.
            continue;
        }
        // Owns the face until it becomes the result. Later faces stay with held and are deleted at
        // the end of their turn, after the merge.
        QxStdAutoPtr<GkBrep> held(face);
        // Done before the merge because the B-rep around a later face is thrown away; attributes
        // left on it would be lost with it.
        status = MoveBrepAttributesToFaces(face);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // The first face that converts becomes the B-rep the others are merged into. That need not
        // be faces[0], as earlier ones may have failed.
        if (!result) {
            result = held.release();
            continue;
        }
        // Each face was made at its own scale, and the merge keeps the
        // tolerances of its elements: a B-rep may hold no face looser than a
        // thousand times its own tolerance, so a first face far smaller than
        // a later one must not bound the B-rep's tolerance. The face's own
        // B-rep tolerance fits every face it brings.
        double loosest = 0.0;
        status = my_LoosestFaceTolerance(*face, loosest);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // With a result tolerance of 0.00001 the limit is 0.01: a face at 0.008 changes nothing,
        // while one at 0.05 makes the result take over the tolerance of that face's B-rep.
        if (loosest > 1000.0 * result->GetTolerance())
            result->SetTolerance(face->GetTolerance());
        // The faces stay unconnected inside one B-rep.
        status = result->MergeBrep(*face, 0, 0, 0);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    if (!result)
        return 1000;
    // The solid's own attributes go on the finished B-rep; those of the single faces were moved to
    // the faces in the loop.
    status = ConvertAttributes(solid, result);
    // Looked up after the solid's attributes are in place, so a mark that is already there is not
    // added twice.
    if (status == 1000 && !result->FindAttribute(9513)) {
        // Marks the B-rep as made of unconnected faces.
        GkAttribute* exploded = new (m_rKalyxContext) GkLongAttribute(9513, 0, GkAttributeBehaviorType(0));
        // A null from the allocation becomes 1002, the same code the receptacle below uses for
        // running out of memory.
        if (exploded)
            result->AddAttribute(exploded);
        else
            status = 1002;
    }
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxSpxToKalyx::CreateMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh)
{
    return my_ConvertAndPass(m_rReceptacle, [&](QxStdVector<GkTopology*>& list) { return ConvertMesh(mesh, list, &id); });
}

// ---------------------------------------------------------------------------

QxSpxImporterToKalyxReceptacle::QxSpxImporterToKalyxReceptacle(GkContext const& context,
                                                               QxAbstractMessageLogger& logger,
                                                               QxKalyxReceptacleInterface& receptacle,
                                                               QxProgressTrackerInterface* tracker)
    : m_Converter(context, logger, receptacle, tracker),
      m_rContext(context),
      m_rLogger(logger),
      m_rReceptacle(receptacle)
{
    m_Converter.SetUVTolerance(1e-6);
}

QxSpxImporterToKalyxReceptacle::~QxSpxImporterToKalyxReceptacle() {}

// Goes straight to the receptacle, as a header holds nothing to convert.
long QxSpxImporterToKalyxReceptacle::PassHeader(QxHeaderInfo const& header)
{
    long status = m_rReceptacle.PassHeader(header);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// The file's tolerance is only a proposal; the receptacle may override or scale it. It affects
// geometry passed after this call, not what has been converted already.
long QxSpxImporterToKalyxReceptacle::PassTolerance(double tolerance)
{
    long status = m_Converter.ChooseAndSet3DTolerance(tolerance);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxSpxImporterToKalyxReceptacle::PassEntityCounts(unsigned int points, unsigned int curves,
                                                      unsigned int surfaces, unsigned int trimmedSurfaces,
                                                      unsigned int breps, unsigned int faces)
{
    long status = m_Converter.FilterAndPassEntityCounts(points, curves, surfaces, trimmedSurfaces, breps, faces);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Every hand-over reports a failing status on its way back to the reader.
// Running out of memory ends the import with 1002 instead of unwinding into the reader.
#define QX_PASS_THROUGH(call)                        \
    do {                                             \
        long status_;                                \
        try {                                        \
            status_ = (call);                        \
        } catch (std::bad_alloc const&) {            \
            status_ = 1002;                          \
        }                                            \
        if (status_ != 1000)                         \
            return my_Report(status_, __LINE__);     \
        return 1000;                                 \
    } while (0)

// The macro returns on every path, so nothing placed after it would run. A std::bad_alloc thrown
// during the conversion comes back as 1002; exceptions of other types are not caught here.
long QxSpxImporterToKalyxReceptacle::PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* point)
{
    QX_PASS_THROUGH(m_Converter.CreatePoint(id, point));
}

long QxSpxImporterToKalyxReceptacle::PassCoordinateSystem(QxAbstractIdentifier const& id,
                                                          QxSpxCoordinateSystem const* system)
{
    QX_PASS_THROUGH(m_Converter.CreateCoordinateSystem(id, system));
}

long QxSpxImporterToKalyxReceptacle::PassAnnotation(QxAbstractIdentifier const& id,
                                                    QxSpxAnnotation const* annotation)
{
    QX_PASS_THROUGH(m_Converter.CreateAnnotation(id, annotation));
}

long QxSpxImporterToKalyxReceptacle::PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* curve)
{
    QX_PASS_THROUGH(m_Converter.CreateCurve(id, curve));
}

// An infinite surface is dropped with 1000 before it reaches the converter, so it is not counted
// as found and no exception is passed for it.
long QxSpxImporterToKalyxReceptacle::PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* surface)
{
    if (surface->IsInfinite())
        return 1000;
    QX_PASS_THROUGH(m_Converter.CreateSurface(id, surface));
}

long QxSpxImporterToKalyxReceptacle::PassTrimmedSurface(QxAbstractIdentifier const& id,
                                                        QxSpxTrimmedSurface const* trimmedSurface)
{
    QX_PASS_THROUGH(m_Converter.CreateTrimmedSurface(id, trimmedSurface));
}

long QxSpxImporterToKalyxReceptacle::PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep)
{
    QX_PASS_THROUGH(m_Converter.CreateSolid(id, brep));
}

// Shares CreateSolid with PassBrep; the pointer converts to the common base, and telling the two
// kinds apart is left to the conversion.
long QxSpxImporterToKalyxReceptacle::PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* brep)
{
    QX_PASS_THROUGH(m_Converter.CreateSolid(id, brep));
}

long QxSpxImporterToKalyxReceptacle::PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh)
{
    QX_PASS_THROUGH(m_Converter.CreateMesh(id, mesh));
}

long QxSpxImporterToKalyxReceptacle::PassAssemblyInstance(QxAbstractIdentifier const& id,
                                                          QxSpxAssemblyInstance const* instance)
{
    QX_PASS_THROUGH(m_Converter.CreateAssemblyInstance(id, instance));
}

#undef QX_PASS_THROUGH

// Assembly brackets bypass the converter: nothing is counted or logged here, and the receptacle's
// status is returned as it is.
long QxSpxImporterToKalyxReceptacle::StartAssembly(QxStdString const& name)
{
    return m_rReceptacle.StartAssembly(name);
}

long QxSpxImporterToKalyxReceptacle::EndAssembly(QxStdString const& name)
{
    return m_rReceptacle.EndAssembly(name);
}
