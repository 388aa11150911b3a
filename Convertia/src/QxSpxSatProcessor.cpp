// The SAT import driver: delivery order, the guarded conversion of records,
// the dispatch by record type, points, transforms and identifiers; bodies,
// lumps, shells and wires; faces, loops, edges and vertices into the body's
// topology store.

static char const* const kSource = "QxSpxSatProcessor";
#include "QxSpxSatInternal.h"

#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

QxSpxSatProcessor::QxSpxSatProcessor(QxSatFile& file, stacks* workspace, QxAbstractMessageLogger& logger,
                                     QxProgressTrackerInterface* tracker)
    : m_file(file), m_workspace(workspace), m_logger(logger), m_tracker(tracker), m_delivered(0)
{
}

// The copies made by KeepInstance belong to the processor and end here, so nothing that refers to
// them may be used after it.
QxSpxSatProcessor::~QxSpxSatProcessor()
{
    QxFOIsOkay(m_instances);
    for (QxSpxAssemblyInstance** it = m_instances.begin(); it != m_instances.end(); ++it)
        delete *it;
}

// Only bodies and faces are looked for; the other four counts stay 0 even if the file holds such
// records. A file with 2 bodies and 12 faces gives 0, 0, 0, 0, 2, 12. The faces are those of the
// whole file, whether or not a body reaches them.
long QxSpxSatProcessor::CountAll(unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                                 unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces) const
{
    points = curves = surfaces = trimmedSurfaces = breps = faces = 0;
    for (QxSatData::Entry const* e = m_file.BeginData(); e != m_file.EndData(); ++e) {
        QxSatTypeTag const tag = e->second->GetType();
        if (tag == QX_SAT_ENTITY_BODY)
            ++breps;
        else if (tag == QX_SAT_ENTITY_FACE)
            ++faces;
    }
    return 1000;
}

// The importer is served in a fixed order: header, counts, tolerance, then the objects. A record
// that cannot be converted does not end the walk, but a failure of the header, the counts or the
// tolerance does.
long QxSpxSatProcessor::SendToInterface(QxSpxImporterInterface& importer)
{
    QxSatHeader const& header = m_file.GetHeader();
    double const resolution = header.m_resabs;
    // A resolution that is no tolerance (negative, not finite) is treated as
    // a missing one rather than handed on.
    bool const usable = std::isfinite(resolution) && resolution > 0.0;
    {
        QxHeaderInfo info;
        // Without a usable resolution the header carries no tolerance at all; the default chosen
        // further down reaches the importer through PassTolerance only.
        if (usable)
            SAT_CHECK(info.SetGlobalTolerance(resolution));
        if (m_file.GetVersion() >= 200 && header.m_units != -1.0 && std::isfinite(header.m_units) &&
            header.m_units > 0.0) {
            QxUnits unit = QX_MILLIMETERS;
            // The file gives its unit as a number of millimetres. Where SimplifyUnits finds a unit
            // for it, that unit is passed with factor 1; otherwise, say for 37.5, the unit stays
            // millimetres and the number becomes the factor.
            if (SimplifyUnits(QX_MILLIMETERS, header.m_units, unit))
                SAT_CHECK(info.SetGlobalUnits(unit, 1.0));
            else
                SAT_CHECK(info.SetGlobalUnits(QX_MILLIMETERS, header.m_units));
        }
        // The state of both strings is checked before their sizes are asked for.
        SAT_CHECK(QxFOIsOkay(header.m_productId));
        SAT_CHECK(QxFOIsOkay(header.m_acisVersion));
        if (header.m_productId.size() > 0)
            SAT_CHECK(info.SetSoftwareName(header.m_productId));
        if (header.m_acisVersion.size() > 0)
            SAT_CHECK(info.SetPreprocessorName(header.m_acisVersion));
        SAT_CHECK(importer.PassHeader(info));
    }
    unsigned int points, curves, surfaces, trimmed, breps, faces;
    SAT_CHECK(CountAll(points, curves, surfaces, trimmed, breps, faces));
    SAT_CHECK(importer.PassEntityCounts(points, curves, surfaces, trimmed, breps, faces));
    SAT_CHECK(ReportEntityCounts(m_logger, points, curves, surfaces, trimmed, breps, faces));

    double tolerance = resolution;
    if (!usable) {
        SAT_CHECK(m_logger.Send(QX_MESSAGE_WARNING, "Unable to find tolerance in file.  Using 1e-5."));
        tolerance = 1e-5;
    }
    SAT_CHECK(importer.PassTolerance(tolerance));

    // The budget counts records, not bodies: a file written bodies first, as
    // the header's body count presumes, delivers exactly its bodies. A
    // negative count read as unsigned lets every record through.
    unsigned int budget = static_cast<unsigned int>(header.m_bodyCount);
    // A header count of 0 is replaced by the number of body records found. With 3 bodies the first
    // 3 records of the table are then tried, whatever their types. If there are no bodies either,
    // nothing is converted.
    if (budget == 0)
        budget = breps;

    // The countdown runs over faces, not bodies: ProcessFace ticks once for each face it
    // completes, so faces that fail leave the countdown short of its total.
    if (m_tracker)
        SAT_CHECK(m_tracker->StartCountdown(faces));
    // The numbers are taken first: the walk does not rely on table positions
    // while records are converted.
    std::vector<unsigned int> numbers;
    for (QxSatData::Entry const* e = m_file.BeginData(); e != m_file.EndData() && numbers.size() < budget; ++e)
        numbers.push_back(e->first);
    for (unsigned int number : numbers) {
        int const n = static_cast<int>(number);
        QxSatEntityBase* record = m_file.GetEntity(n);
        QxStdAutoPtr<QxSpxObject> object;
        // A failed record has been dealt with by ProcessWrapper, and a record type without a
        // conversion gives success with no object. Both are passed over here.
        if (Process(n, record, object) != 1000 || !object.get())
            continue;
        QxSatIdentifier id(number);
        // A refused delivery is already in the importer's log; the walk goes
        // on, unless the importer ran out of memory: the bodies it was not
        // given would be missing from a read that reported success.
        long const passed = PassObject(importer, id, object.get());
        if (passed == 1002)
            return SAT_FAIL(1002);
        if (passed == 1000)
            ++m_delivered;
    }
    if (m_tracker)
        SAT_CHECK(m_tracker->EndCountdown());
    return 1000;
}

// The way into the guarded conversion: ProcessWrapper does the bookkeeping and calls back into
// ProcessInternal, which picks the converter. Nested references come through here too, so the
// cycle check covers them.
long QxSpxSatProcessor::Process(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    SAT_CHECK(ProcessWrapper(&QxSpxSatProcessor::ProcessInternal, n, record, object));
    return 1000;
}

// For references found in other records. A reference of -1, or one to a number that the table
// lacks, is an error here, so callers with an optional reference must test it first.
long QxSpxSatProcessor::Process(int n, QxStdAutoPtr<QxSpxObject>& object)
{
    if (n < 0 || !m_file.EntityPresent(n))
        return SAT_FAIL(1001);
    SAT_CHECK(Process(n, m_file.GetEntity(n), object));
    return 1000;
}

// A record of a type without a converter comes back as success with no object, so the null test is
// needed besides the type test. Ownership moves only after both; an object of the wrong kind is
// deleted on the way out.
long QxSpxSatProcessor::Process(int n, QxStdAutoPtr<QxSpxSurface>& surface)
{
    QxStdAutoPtr<QxSpxObject> object;
    SAT_CHECK(Process(n, object));
    if (!object.get() || object->GetMajorType() != 5)
        return SAT_FAIL(1001);
    surface.reset(static_cast<QxSpxSurface*>(object.release()));
    return 1000;
}

long QxSpxSatProcessor::Process(int n, QxStdAutoPtr<QxSpxPoint>& point)
{
    QxStdAutoPtr<QxSpxObject> object;
    SAT_CHECK(Process(n, object));
    if (!object.get() || object->GetMajorType() != 1)
        return SAT_FAIL(1001);
    point.reset(static_cast<QxSpxPoint*>(object.release()));
    return 1000;
}

// Keeps a state for each record: 0 while its conversion runs, 1 after success, 3 after failure. If
// record 7 needs 9 and 9 needs 7, the second call for 7 finds state 0 and gives 2325 instead of
// recursing for ever. A record in state 3 is refused at once. State 1 blocks nothing: a surface
// used by two faces is converted twice, and each face gets an object of its own.
long QxSpxSatProcessor::ProcessWrapper(Converter converter, int n, QxSatEntityBase* record,
                                       QxStdAutoPtr<QxSpxObject>& object)
{
    if (n < 0 || !record)
        return SAT_FAIL(1001);
    unsigned int const key = static_cast<unsigned int>(n);
    QxStdMap<unsigned int, unsigned int>::Entry const* entry = m_states.find(key);
    if (entry != m_states.end()) {
        if (entry->second == 0)
            return SAT_FAIL(2325);
        if (entry->second == 3)
            return SAT_FAIL(1001);
    }
    // The mark must stand before the converter runs, since the converter may come back to this
    // record through its references.
    m_states[key] = 0;
    SAT_CHECK(QxFOIsOkay(m_states));
    long status = 1000;
    {
        QxSatIdentifier id(key);
        // While scope lives, messages from the converter are tied to this record. The line on
        // success or failure is therefore sent inside the block as well.
        QxMessageEntityIdentifierWrapper scope(m_logger, QX_ENTITY_NONE, id);
        status = (this->*converter)(n, record, object);
        long const logged = status == 1000 ? m_logger.SendEntityCreated() : m_logger.SendEntityNotCreated(status);
        // A logger failure counts only where the conversion itself went well; otherwise the
        // converter's own status is kept as the more telling one.
        if (status == 1000 && logged != 1000)
            status = logged;
    }
    // Nested conversions may have grown the table: look the entry up again.
    m_states[key] = status == 1000 ? 1u : 3u;
    SAT_CHECK(QxFOIsOkay(m_states));
    if (status != 1000) {
        // A converter may have set the object before it failed. Clearing it keeps a half-made
        // result from the caller.
        object.reset(nullptr);
        return SAT_FAIL(status);
    }
    return 1000;
}

// The type tag alone does not prove the class of the record, so bodies and points are checked
// before the static_cast. The surface and curve converters receive the base pointer instead. Types
// without a case succeed with no object, which lets the top-level walk pass over records such as
// faces and edges.
long QxSpxSatProcessor::ProcessInternal(int n, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    switch (record->GetType()) {
    case QX_SAT_ENTITY_BODY:
        if (!record->CanSafelyCastToType(QX_SAT_ENTITY_BODY))
            return SAT_FAIL(1001);
        SAT_CHECK(ProcessBody(n, *static_cast<QxSatEntityBody*>(record), object));
        return 1000;
    case QX_SAT_ENTITY_POINT:
        if (!record->CanSafelyCastToType(QX_SAT_ENTITY_POINT))
            return SAT_FAIL(1001);
        SAT_CHECK(ProcessPoint(n, *static_cast<QxSatEntityPoint*>(record), object));
        return 1000;
    case QX_SAT_ENTITY_PLANE:
        SAT_CHECK(ProcessPlane(n, record, object));
        return 1000;
    case QX_SAT_ENTITY_SPHERE:
        SAT_CHECK(ProcessSphere(n, record, object));
        return 1000;
    case QX_SAT_ENTITY_CONE:
        SAT_CHECK(ProcessCone(n, record, object));
        return 1000;
    case QX_SAT_ENTITY_TORUS:
        SAT_CHECK(ProcessTorus(n, record, object));
        return 1000;
    case QX_SAT_ENTITY_SPLINE:
        SAT_CHECK(ProcessSpline(n, record, object));
        return 1000;
    case QX_SAT_ENTITY_INTCURVE:
        SAT_CHECK(ProcessIntcurve(n, record, object));
        return 1000;
    default:
        return 1000;
    }
}

long QxSpxSatProcessor::ProcessPoint(int, QxSatEntityPoint const& record, QxStdAutoPtr<QxSpxObject>& object)
{
    QxSpxPoint* made = new QxSpxPoint(QxMakePoint(record.m_position));
    if (!made)
        return SAT_FAIL(1002);
    object.reset(made);
    return 1000;
}

// The matrix is made on the processor's workspace, so the caller does not free it. The scale is
// multiplied into the nine matrix terms; the translation is passed as it stands in the file.
long QxSpxSatProcessor::MakeTransform(int n, rmatrix*& transform)
{
    if (n < 0 || !m_file.EntityPresent(n))
        return SAT_FAIL(1001);
    QxSatEntityBase* record = m_file.GetEntity(n);
    if (record->GetType() != QX_SAT_ENTITY_TRANSFORM || !record->CanSafelyCastToType(QX_SAT_ENTITY_TRANSFORM))
        return SAT_FAIL(1001);
    QxSatTransf const& t = static_cast<QxSatEntityTransform*>(record)->m_transf;
    double const a[9] = {t.m_matrix.m_row1.x, t.m_matrix.m_row1.y, t.m_matrix.m_row1.z,
                         t.m_matrix.m_row2.x, t.m_matrix.m_row2.y, t.m_matrix.m_row2.z,
                         t.m_matrix.m_row3.x, t.m_matrix.m_row3.y, t.m_matrix.m_row3.z};
    // The file's rows are the images of the axes; the library takes columns.
    double r[9];
    // Transposes and scales in one step. A quarter turn about z has the rows (0,1,0), (-1,0,0),
    // (0,0,1); with scale 2 r becomes (0,-2,0), (2,0,0), (0,0,2), whose first column (0,2,0) is
    // the image of the x axis.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = t.m_scale * a[3 * j + i];
    rmatrix* made = nullptr;
    SAT_CHECK(MakeRawTransform(m_workspace, made));
    if (N_igs124(r, t.m_translation.x, t.m_translation.y, t.m_translation.z, made, m_workspace) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return SAT_FAIL(status);
    }
    transform = made;
    return 1000;
}

// The number is a record number for bodies and wire curves, but a running number for the members
// of an assembly. Identifiers inside an assembly therefore do not lead back to records.
long AddId(int n, QxSpxObject* object)
{
    QxSatIdentifier* id = new (std::nothrow) QxSatIdentifier(static_cast<unsigned int>(n));
    if (!id)
        return SAT_FAIL(1002);
    SAT_CHECK(AddId(id, object));
    return 1000;
}

// Stores a copy, so the instance itself can be handed on and deleted independently of the
// processor. The copy is deleted here if the list cannot take it, since the destructor would then
// not find it.
long QxSpxSatProcessor::KeepInstance(QxSpxAssemblyInstance const* instance)
{
    QxSpxAssemblyInstance* copy = nullptr;
    SAT_CHECK(instance->MakeCopy(copy));
    if (QxSatPush(m_instances, copy) != 1000) {
        delete copy;
        return SAT_FAIL(1002);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Bodies, lumps, shells and wires
// ---------------------------------------------------------------------------

namespace {

// These guards delete whatever their container still points to when the scope ends. An entry
// handed on to another owner must be set to null, or the object would be freed twice.
typedef QxShieldContainerOfPointers<QxStdVector<QxSpxBrep*>, QxSpxBrep* const*> BrepGuard;
typedef QxShieldContainerOfPointers<QxStdVector<QxSpxShell*>, QxSpxShell* const*> ShellGuard;
typedef QxShieldContainerOfPointers<QxStdVector<QxSpxCurve*>, QxSpxCurve* const*> CurveGuard;

// An unnamed assembly of the members, each given its running number first,
// and an instance of it.
long MakeAssembly(std::vector<QxSpxObject*>& members, QxStdAutoPtr<QxSpxObject>& result)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    if (!assembly)
        return SAT_FAIL(1002);
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly));
    if (!instance.get()) {
        // The assembly has no owner yet when the instance could not be made, so it is deleted by
        // hand together with the members.
        delete assembly;
        for (QxSpxObject*& member : members) {
            delete member;
            member = nullptr;
        }
        return SAT_FAIL(1002);
    }
    long status = 1000;
    int number = 1;
    // Each slot is emptied before its object is handed on, so a cleanup over the same list finds
    // null. After a failure the loop keeps going in order to delete the rest: if the second of
    // three members is refused, the first already belongs to the assembly, and the second and
    // third are deleted here.
    for (QxSpxObject*& member : members) {
        QxSpxObject* object = member;
        member = nullptr;
        if (status == 1000)
            status = AddId(number++, object);
        if (status == 1000)
            status = assembly->AddObject(object);
        if (status != 1000)
            delete object;
    }
    SAT_CHECK(status);
    result.reset(instance.release());
    return 1000;
}

// Moves the shell of the largest box to the front.
long OuterShellFirst(QxStdVector<QxSpxShell*>& shells)
{
    // There must be at least one shell, since shells[0] is read below without a test.
    unsigned int best = 0;
    // Starting below zero lets a flat shell, whose box has volume 0, be chosen as well. On equal
    // sizes the earlier shell wins. Boxes of 8, 1000 and 27 end up in the order 1000, 8, 27.
    double largest = -1.0;
    for (unsigned int i = 0; i < shells.size(); ++i) {
        minmaxbox box;
        SAT_CHECK(shells[i]->GetMinMaxBox(box));
        double const size = (box.xmax - box.xmin) * (box.ymax - box.ymin) * (box.zmax - box.zmin);
        if (size > largest) {
            largest = size;
            best = i;
        }
    }
    QxSpxShell* first = shells[0];
    shells[0] = shells[best];
    shells[best] = first;
    return 1000;
}

// Files up to version 201 are read by the sense number, where 0 means along the edge. Later ones
// are read by the flag, where false means along the edge.
bool CoedgeForward(int version, QxSatEntityCoedge const& coedge)
{
    return version <= 201 ? coedge.m_senseNumber == 0 : !coedge.m_sense;
}

} // namespace

// A body that cannot be built as a whole still yields what its good faces allow: the store in info
// keeps each face made before or after the failure, and these become an exploded brep. Without
// such faces the method returns success with a null object, which SendToInterface skips.
long QxSpxSatProcessor::ProcessBody(int n, QxSatEntityBody const& body, QxStdAutoPtr<QxSpxObject>& object)
{
    QxSatSolidComponentInfo info;
    // An unreadable transform ends the body here, before any face is made. Faces without their
    // transform would land in the wrong place.
    if (body.m_transform >= 0)
        SAT_CHECK(MakeTransform(body.m_transform, info.m_transform));
    QxStdAutoPtr<QxSpxObject> result;
    long const status = ProcessBodyInternal(n, body, info, result);
    if (status != 1000) {
        result.reset(nullptr);
        SAT_CHECK(m_logger.SendWithReason(QX_MESSAGE_ERROR, "Unable to create brep", status));
        if (info.GetComponents().GetNumberFaces() > 0) {
            SAT_CHECK(m_logger.Send(QX_MESSAGE_INFO, "Creating exploded open shell B-rep from working faces"));
            QxStdAutoPtr<QxSpxAbstractSolid> solid;
            SAT_CHECK(MakeExplodedBrep(info.GetComponents(), solid));
            SAT_CHECK(ProcessAttributes(body, solid.get()));
            result.reset(solid.release());
        } else {
            SAT_CHECK(m_logger.Send(QX_MESSAGE_INFO, "No faces successfully created"));
        }
    }
    if (result.get()) {
        // Points, curves and surfaces are converted in the body's own coordinates and moved once,
        // here at the end, for the regular and the exploded result alike. A transform applied any
        // earlier would act twice.
        if (info.m_transform)
            SAT_CHECK(result->Transform(info.m_transform));
        SAT_CHECK(AddId(n, result.get()));
    }
    object.reset(result.release());
    return 1000;
}

// Sorts what the body holds into three lists: a brep for each wholly closed lump, the shells of
// the other lumps, and the curves of wires. A single result is returned bare, several are put into
// an assembly. The guards free whatever is still in the lists on an early return.
long QxSpxSatProcessor::ProcessBodyInternal(int, QxSatEntityBody const& body, QxSatSolidComponentInfo& info,
                                            QxStdAutoPtr<QxSpxObject>& object)
{
    QxStdVector<QxSpxBrep*> breps;
    QxStdVector<QxSpxShell*> looseShells;
    QxStdVector<QxSpxCurve*> curves;
    BrepGuard brepGuard(breps);
    ShellGuard shellGuard(looseShells);
    CurveGuard curveGuard(curves);

    bool failed = false;
    // The lump's failure flag is collected instead of ending the walk, so that the remaining lumps
    // still add their faces to info for the exploded brep. SAT_CHECK inside the lambda leaves only
    // the lambda; its status stops the walk and is passed on by the outer check.
    SAT_CHECK(QxSatWalkRing<QxSatEntityLump>(
        m_file, body.m_lump, [](QxSatEntityLump const& l) { return l.m_nextLump; },
        [&](int k, QxSatEntityLump& lump) {
            bool lumpFailed = false;
            SAT_CHECK(ProcessLump(k, lump, info, lumpFailed, breps, looseShells, curves));
            failed = failed || lumpFailed;
            return 1000L;
        }));
    if (failed)
        return SAT_FAIL(1001);
    // A reference of -1 is no error: the ring walk then visits nothing.
    SAT_CHECK(ProcessWires(body.m_wire, info, curves));

    QxStdAutoPtr<QxSpxObject> loose;
    if (looseShells.size() > 0)
        SAT_CHECK(SortShellsIntoObject(info, looseShells, loose));

    // All loose shells together count as one object. Two closed lumps, three open shells and one
    // wire curve give 2 + 1 + 1 = 4 members, hence an assembly.
    unsigned int const count = breps.size() + (loose.get() ? 1u : 0u) + curves.size();
    QxStdAutoPtr<QxSpxObject> result;
    // Nothing at all is a failure, so that ProcessBody logs it and a body is not lost without a
    // message.
    if (count == 0)
        return SAT_FAIL(1001);
    if (count == 1) {
        if (curves.size() == 1) {
            // The slot is set to null right after the hand-over, because the guard would otherwise
            // delete the object that is being returned. The same holds for each move out of the
            // lists below.
            result.reset(curves[0]);
            curves[0] = nullptr;
        } else if (loose.get()) {
            result.reset(loose.release());
        } else {
            result.reset(breps[0]);
            breps[0] = nullptr;
        }
    } else {
        std::vector<QxSpxObject*> members;
        for (unsigned int i = 0; i < curves.size(); ++i) {
            members.push_back(curves[i]);
            curves[i] = nullptr;
        }
        for (unsigned int i = 0; i < breps.size(); ++i) {
            members.push_back(breps[i]);
            breps[i] = nullptr;
        }
        if (loose.get())
            members.push_back(loose.release());
        SAT_CHECK(MakeAssembly(members, result));
        // The cast is valid because MakeAssembly always puts an assembly instance into the result
        // when it succeeds.
        SAT_CHECK(KeepInstance(static_cast<QxSpxAssemblyInstance*>(result.get())));
    }
    SAT_CHECK(ProcessAttributes(body, result.get()));
    object.reset(result.release());
    return 1000;
}

// Two signals leave this method. The flag failed says that some geometry could not be made but the
// walk may go on; a status other than 1000 stops the body. A lump without shells, for instance one
// with wires only, is neither.
long QxSpxSatProcessor::ProcessLump(int n, QxSatEntityLump const& lump, QxSatSolidComponentInfo& info, bool& failed,
                                    QxStdVector<QxSpxBrep*>& breps, QxStdVector<QxSpxShell*>& looseShells,
                                    QxStdVector<QxSpxCurve*>& curves)
{
    QxStdVector<QxSpxShell*> shells;
    ShellGuard guard(shells);
    failed = false;
    SAT_CHECK(ProcessLumpInternal(n, lump, info, failed, shells, curves));
    if (failed || shells.size() == 0)
        return 1000;
    // A single shell that is open or non-manifold sends the whole lump to looseShells, its closed
    // shells included. Closed, closed and open give three loose shells and no brep.
    bool allClosed = true;
    for (unsigned int i = 0; i < shells.size(); ++i)
        allClosed = allClosed && shells[i]->IsManifold() && shells[i]->IsClosed();
    if (allClosed) {
        QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(info.GetComponents()));
        if (!brep.get())
            return SAT_FAIL(1002);
        if (shells.size() > 1) {
            // A lump lists its shells in no particular order: the outer one
            // holds the others as voids, so its box is the largest. The void
            // shells' faces already face into the cavities.
            SAT_CHECK(OuterShellFirst(shells));
            QxSpxShell* outer = shells[0];
            shells[0] = nullptr;
            SAT_CHECK(brep->Create(outer, true, false));
            for (unsigned int i = 1; i < shells.size(); ++i) {
                QxSpxShell* inner = shells[i];
                shells[i] = nullptr;
                SAT_CHECK(brep->AddVoidShell(inner, true, false));
            }
        }
        // With several shells every slot is null by now, so this loop acts only on a lump with
        // exactly one shell.
        for (unsigned int i = 0; i < shells.size(); ++i) {
            if (!shells[i])
                continue;
            SAT_CHECK(brep->AddClosedShell(shells[i], true, false));
            shells[i] = nullptr;
        }
        // The brep is released only after the push has succeeded; until then the local pointer
        // frees it on an early return.
        SAT_CHECK(QxSatPush(breps, brep.get()));
        brep.release();
        return 1000;
    }
    for (unsigned int i = 0; i < shells.size(); ++i) {
        SAT_CHECK(QxSatPush(looseShells, shells[i]));
        shells[i] = nullptr;
    }
    return 1000;
}

// Failed shells, and a ring that is broken, only set the flag, since the faces already in the
// store are still wanted. A status of 1002 from the walk is the one that goes up.
long QxSpxSatProcessor::ProcessLumpInternal(int, QxSatEntityLump const& lump, QxSatSolidComponentInfo& info,
                                            bool& failed, QxStdVector<QxSpxShell*>& shells,
                                            QxStdVector<QxSpxCurve*>& curves)
{
    failed = false;
    long const walked = QxSatWalkRing<QxSatEntityShell>(
        m_file, lump.m_shell, [](QxSatEntityShell const& s) { return s.m_nextShell; },
        [&](int k, QxSatEntityShell& shell) {
            bool shellFailed = false;
            QxSpxShell* made = nullptr;
            long const status = ProcessShell(k, shell, info, shellFailed, made, curves);
            if (status != 1000 || shellFailed)
                failed = true;
            // A shell that has faces but failed leaves made null, and so does one with wires only;
            // neither adds an entry to the list.
            if (status == 1000 && made && QxSatPush(shells, made) != 1000) {
                delete made;
                return SAT_FAIL(1002);
            }
            return 1000L;
        });
    if (walked == 1002)
        return SAT_FAIL(1002);
    if (walked != 1000)
        failed = true;
    return 1000;
}

// The shell is made only if all its faces were. One bad face leaves made null and sets the flag,
// while the good faces stay in the store, where ProcessBody can still use them.
long QxSpxSatProcessor::ProcessShell(int, QxSatEntityShell const& shell, QxSatSolidComponentInfo& info,
                                     bool& failed, QxSpxShell*& made, QxStdVector<QxSpxCurve*>& curves)
{
    failed = false;
    made = nullptr;
    QxStdVector<QxSpxFaceUse> faces;
    SAT_CHECK(QxSatWalkRing<QxSatEntityFace>(
        m_file, shell.m_face, [](QxSatEntityFace const& f) { return f.m_nextFace; },
        [&](int k, QxSatEntityFace& face) {
            unsigned int index = 0;
            bool orientation = true;
            // The walk continues past a bad face, so each one gets its own message with its record
            // number and the faces after it are still made.
            long const status = ProcessFace(k, face, info, index, orientation);
            if (status == 1000)
                return QxSatPush(faces, QxSpxFaceUse(index, orientation));
            char text[64];
            std::snprintf(text, sizeof text, "Unable to make face #%d", k);
            SAT_CHECK(m_logger.SendWithReason(QX_MESSAGE_ERROR, text, status));
            failed = true;
            return 1000L;
        }));
    if (shell.m_wire != -1)
        SAT_CHECK(ProcessWires(shell.m_wire, info, curves));
    // No faces and no failure is a valid outcome: the shell may have held wires, whose curves are
    // already in the list.
    if (faces.size() == 0 || failed)
        return 1000;
    QxStdAutoPtr<QxSpxShell> result(new QxSpxShell(info.GetComponents()));
    if (!result.get())
        return SAT_FAIL(1002);
    // The shell refers to its faces by their index in the shared store and holds no surfaces
    // itself, so it has to be built over the same components the faces were added to.
    SAT_CHECK(result->SetFaces(faces));
    made = result.release();
    return 1000;
}

// Serves the wires of a body and those of a shell; both end up in the same list of curves.
long QxSpxSatProcessor::ProcessWires(int first, QxSatSolidComponentInfo& info, QxStdVector<QxSpxCurve*>& curves)
{
    SAT_CHECK(QxSatWalkRing<QxSatEntityWire>(
        m_file, first, [](QxSatEntityWire const& w) { return w.m_nextWire; },
        [&](int k, QxSatEntityWire& wire) { return ProcessWire(k, wire, info, curves); }));
    return 1000;
}

// Yields one free curve for each coedge that has geometry, not one joined curve for the wire.
// Coedges whose edge has no curve are skipped, while a missing edge fails the wire.
long QxSpxSatProcessor::ProcessWire(int, QxSatEntityWire const& wire, QxSatSolidComponentInfo& info,
                                    QxStdVector<QxSpxCurve*>& curves)
{
    int const version = m_file.GetVersion();
    SAT_CHECK(QxSatWalkRing<QxSatEntityCoedge>(
        m_file, wire.m_coedge, [](QxSatEntityCoedge const& c) { return c.m_nextCoedge; },
        [&](int k, QxSatEntityCoedge& coedge) {
            QxSatEntityEdge* edge = QxSatEntityEdge::Get(m_file, coedge.m_edge);
            if (!edge)
                return SAT_FAIL(1001);
            // Record 0 is as good a curve as any other.
            if (edge->m_curve < 0)
                return 1000L;
            unsigned int index = 0;
            // The edge goes through the store like that of a face, so it is trimmed to its
            // vertices, and a second use of the same edge finds it ready.
            SAT_CHECK(ProcessEdge(coedge.m_edge, *edge, info, index));
            QxSpxCurve const* stored = info.GetComponents().GetEdge(index)->p_curve;
            QxSpxCurve* copy = nullptr;
            // The stored curve may serve other users of the edge, so a copy is taken. It is
            // reversed where the coedge runs against the edge, and the curves then follow the
            // direction of the wire.
            if (CoedgeForward(version, coedge))
                SAT_CHECK(stored->MakeCopy(copy));
            else
                SAT_CHECK(stored->MakeReversedCopy(copy));
            QxStdAutoPtr<QxSpxCurve> held(copy);
            // The identifier is the number of the coedge, not of the edge, so two uses of one edge
            // give two curves with different numbers.
            SAT_CHECK(AddId(k, held.get()));
            SAT_CHECK(QxSatPush(curves, held.get()));
            held.release();
            return 1000L;
        }));
    return 1000;
}

// Shells of one kind alone become a single object where that is possible; everything else becomes
// an assembly. Two closed shells already need one, because the first case takes exactly one closed
// shell.
long QxSpxSatProcessor::SortShellsIntoObject(QxSatSolidComponentInfo& info, QxStdVector<QxSpxShell*>& looseShells,
                                             QxStdAutoPtr<QxSpxObject>& object)
{
    QxStdVector<QxSpxShell*> closed;
    QxStdVector<QxSpxShell*> open;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > nonManifold;
    SAT_CHECK(SortShellsIntoClasses(looseShells, closed, open, nonManifold));
    QxSpxSolidComponents const& store = info.GetComponents();
    unsigned int const nc = closed.size(), no = open.size(), nn = nonManifold.size();
    auto closedBrep = [&](QxSpxShell* shell, QxStdAutoPtr<QxSpxObject>& out) {
        QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
        if (!brep.get())
            return SAT_FAIL(1002);
        SAT_CHECK(brep->Create(shell, true, true));
        out.reset(brep.release());
        return 1000L;
    };
    // All non-manifold shells go into one object together, while closed and open shells of a mixed
    // set get a brep each.
    auto nmtBrep = [&](QxStdAutoPtr<QxSpxObject>& out) {
        QxStdAutoPtr<QxSpxNMTBrep> brep(new QxSpxNMTBrep(store));
        if (!brep.get())
            return SAT_FAIL(1002);
        QxStdVector<QxSpxBrep*> none;
        SAT_CHECK(brep->Create(none, nonManifold));
        out.reset(brep.release());
        return 1000L;
    };
    if (nc == 1 && no == 0 && nn == 0) {
        SAT_CHECK(closedBrep(closed[0], object));
        return 1000;
    }
    if (nc == 0 && no > 0 && nn == 0) {
        QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
        if (!brep.get())
            return SAT_FAIL(1002);
        SAT_CHECK(brep->CreateOpenShell(open, true));
        object.reset(brep.release());
        return 1000;
    }
    if (nc == 0 && no == 0 && nn > 0) {
        SAT_CHECK(nmtBrep(object));
        return 1000;
    }
    // The mixed case. Two closed, one open and three non-manifold shells give 2 + 1 + 1 = 4
    // members.
    std::vector<QxSpxObject*> members;
    // Frees the members made so far if a later one fails. It works on the list by reference, so
    // after MakeAssembly has emptied the slots it deletes only null pointers, which does nothing.
    struct Release {
        std::vector<QxSpxObject*>& list;
        ~Release()
        {
            for (QxSpxObject* o : list)
                delete o;
        }
    } release{members};
    for (unsigned int i = 0; i < nc; ++i) {
        QxStdAutoPtr<QxSpxObject> made;
        SAT_CHECK(closedBrep(closed[i], made));
        members.push_back(made.release());
    }
    for (unsigned int i = 0; i < no; ++i) {
        QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
        if (!brep.get())
            return SAT_FAIL(1002);
        SAT_CHECK(brep->CreateOpenShell(static_cast<QxSpxShell const*>(open[i])));
        members.push_back(brep.release());
    }
    if (nn > 0) {
        QxStdAutoPtr<QxSpxObject> made;
        SAT_CHECK(nmtBrep(made));
        members.push_back(made.release());
    }
    SAT_CHECK(MakeAssembly(members, object));
    SAT_CHECK(KeepInstance(static_cast<QxSpxAssemblyInstance*>(object.get())));
    return 1000;
}

// ---------------------------------------------------------------------------
// Faces, loops, edges and vertices
// ---------------------------------------------------------------------------

long QxSpxSatProcessor::ProcessFace(int, QxSatEntityFace const& face, QxSatSolidComponentInfo& info,
                                    unsigned int& faceIndex, bool& orientation)
{
    // The loops are put into the store first because AddNewFace takes their indices. An empty list
    // is accepted, as for a face that covers its whole surface. If the surface fails afterwards,
    // the loops stay in the store without a face.
    QxStdVector<unsigned int> loops;
    SAT_CHECK(QxSatWalkRing<QxSatEntityLoop>(
        m_file, face.m_loop, [](QxSatEntityLoop const& l) { return l.m_nextLoop; },
        [&](int k, QxSatEntityLoop& loop) {
            unsigned int index = 0;
            SAT_CHECK(ProcessLoop(k, loop, info, index));
            return QxSatPush(loops, index);
        }));
    QxStdAutoPtr<QxSpxSurface> surface;
    SAT_CHECK(Process(face.m_surface, surface));
    // Stays true for every face: a reversed sense is expressed by the inverted surface below, and
    // reversing the face use as well would undo it. The inversion does not touch other faces,
    // since Process makes a new surface on each call.
    orientation = true;
    // The face's sense is folded into its surface.
    if (face.m_sense)
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(surface));
    QxStdAutoPtr<QxSpxAttribute> chain;
    SAT_CHECK(ProcessAttributes(face, chain));
    double const tolerance =
        GetSurfaceTolerance(m_file.GetVersion(), m_file.GetEntity(face.m_surface), m_file.GetTolerance3d());
    std::uint32_t index = 0;
    SAT_CHECK(info.GetComponents().AddNewFace(surface.release(), true, false, loops, tolerance, chain.release(),
                                              index));
    faceIndex = index;
    // Reached only by a completed face.
    if (m_tracker)
        SAT_CHECK(m_tracker->Tick());
    return 1000;
}

long QxSpxSatProcessor::ProcessLoop(int, QxSatEntityLoop const& loop, QxSatSolidComponentInfo& info,
                                    unsigned int& loopIndex)
{
    std::uint32_t index = 0;
    // The loop is opened before its coedges are visited, because each of them is added under this
    // index.
    SAT_CHECK(info.GetComponents().AddLoop(index));
    loopIndex = index;
    // The last argument makes a reference to a missing record, or to one that is no coedge, fail
    // the loop. The walk over a wire lets such a reference end it quietly. A reference of -1 ends
    // both without an error.
    SAT_CHECK(QxSatWalkRing<QxSatEntityCoedge>(
        m_file, loop.m_coedge, [](QxSatEntityCoedge const& c) { return c.m_nextCoedge; },
        [&](int k, QxSatEntityCoedge& coedge) { return ProcessCoedge(k, coedge, index, info); }, true));
    return 1000;
}

// Adds one use to the loop. The curve in the store keeps the direction of the edge, and the
// direction of this coedge is given with the use, so two faces can share one stored edge.
long QxSpxSatProcessor::ProcessCoedge(int k, QxSatEntityCoedge const& coedge, unsigned int loopIndex,
                                      QxSatSolidComponentInfo& info)
{
    QxSatEntityEdge* edge = QxSatEntityEdge::Get(m_file, coedge.m_edge);
    if (!edge)
        return SAT_FAIL(1001);
    if (edge->m_curve < 0) {
        // An edge without a curve, as at the apex of a cone: a vertex use.
        unsigned int vertex = 0;
        SAT_CHECK(ProcessVertex(edge->m_startVertex, info, vertex));
        // The first flag tells the store that the index is that of a vertex and not of an edge.
        SAT_CHECK(info.GetComponents().AddLoopEdge(loopIndex, false, vertex, true));
        return 1000;
    }
    unsigned int const edgeKey = static_cast<unsigned int>(coedge.m_edge);
    // The ring of coedges around an edge is examined once, by the first of them to arrive, and
    // this has to happen before the pair is looked up below. Later coedges of the same edge find
    // the work done.
    if (info.m_ringsExamined.find(edgeKey) == info.m_ringsExamined.end())
        SAT_CHECK(PairEdgeRing(coedge.m_edge, *edge, info));
    auto const* pair = info.m_coedgePair.find(static_cast<unsigned int>(k));
    unsigned int index = 0;
    // A coedge without an entry counts as pair 0 and uses the edge's common copy. Another pair
    // number gets an edge of its own in the store.
    SAT_CHECK(ProcessEdge(coedge.m_edge, *edge, pair != info.m_coedgePair.end() ? pair->second : 0u, info, index));
    SAT_CHECK(info.GetComponents().AddLoopEdge(loopIndex, true, index, CoedgeForward(m_file.GetVersion(), coedge)));
    return 1000;
}

// For callers that know no pairs, such as wires: they use the common copy of the edge.
long QxSpxSatProcessor::ProcessEdge(int n, QxSatEntityEdge const& edge, QxSatSolidComponentInfo& info,
                                    unsigned int& edgeIndex)
{
    return ProcessEdge(n, edge, 0, info, edgeIndex);
}

long QxSpxSatProcessor::ProcessEdge(int n, QxSatEntityEdge const& edge, unsigned int pair,
                                    QxSatSolidComponentInfo& info, unsigned int& edgeIndex)
{
    unsigned int const key = static_cast<unsigned int>(n);
    // The edge number fills the upper 32 bits and the pair the lower ones, so no two combinations
    // collide. Edge 5 with pair 2 gives 5 * 4294967296 + 2 = 21474836482.
    std::uint64_t const pairKey = (static_cast<std::uint64_t>(key) << 32) | pair;
    // An edge is made once and then found again by its index, which is how neighbouring faces come
    // to share it. Pair 0 and the other pairs are kept in separate tables. A failed edge is
    // entered in neither, so the next coedge tries it anew.
    if (pair == 0 && info.EdgeAlreadyProcessed(key)) {
        edgeIndex = info.GetEdgeIndex(key);
        return 1000;
    }
    if (pair != 0) {
        auto const* made = info.m_pairEdges.find(pairKey);
        if (made != info.m_pairEdges.end()) {
            edgeIndex = made->second;
            return 1000;
        }
    }
    unsigned int start = 0, end = 0;
    // The vertices come first because the curve is trimmed between their points. They are looked
    // up by record, so the separate edges made for different pairs still meet in the same
    // vertices.
    SAT_CHECK(ProcessVertex(edge.m_startVertex, info, start));
    SAT_CHECK(ProcessVertex(edge.m_endVertex, info, end));
    point const startPoint = info.GetComponents().GetVertex(start);
    point const endPoint = info.GetComponents().GetVertex(end);
    QxStdAutoPtr<QxSpxCurve> curve;
    double tolerance = 0.0;
    // A tolerant edge takes its curve from a coedge and its tolerance from the record. Any other
    // edge has geometry of its own, which is trimmed to the two points and turned according to the
    // edge's sense.
    if (edge.CanSafelyCastToType(QX_SAT_ENTITY_TEDGE)) {
        SAT_CHECK(GetCurveFromTEdge(static_cast<QxSatEntityTEdge const&>(edge), curve, tolerance));
    } else {
        QxSatCurveBase const* geometry = QxSatEdgeGeometry(m_file, edge);
        if (!geometry)
            return SAT_FAIL(1001);
        SAT_CHECK(CreateAndTrimCurveProcessEdge(*geometry, true, startPoint, 0.0, true, endPoint, 0.0, edge.m_sense,
                                                curve, tolerance));
    }
    std::uint32_t index = 0;
    SAT_CHECK(info.GetComponents().AddEdge(start, curve.release(), true, end, tolerance, index));
    if (pair == 0) {
        SAT_CHECK(info.EdgeProcessed(key, index));
    } else {
        info.m_pairEdges[pairKey] = index;
        SAT_CHECK(QxFOIsOkay(info.m_pairEdges));
    }
    edgeIndex = index;
    return 1000;
}

// Edges that name the same vertex record receive the same index in the store, and this is what
// connects them. The table belongs to info and so to one body; it is not shared between bodies.
long QxSpxSatProcessor::ProcessVertex(int n, QxSatSolidComponentInfo& info, unsigned int& vertexIndex)
{
    unsigned int const key = static_cast<unsigned int>(n);
    // A negative number skips the lookup, because the cast would turn -1 into the key 4294967295.
    if (n >= 0 && info.VertexAlreadyProcessed(key)) {
        vertexIndex = info.GetVertexIndex(key);
        return 1000;
    }
    point position;
    SAT_CHECK(GetVertex(n, position));
    std::uint32_t index = 0;
    SAT_CHECK(info.GetComponents().AddVertex(position, index));
    SAT_CHECK(info.VertexProcessed(key, index));
    vertexIndex = index;
    return 1000;
}

// The point goes through the guarded conversion, so a point record that has failed once is refused
// at once for the other vertices that name it. The position is in body coordinates, without the
// body's transform.
long QxSpxSatProcessor::GetVertex(int n, point& position)
{
    QxSatEntityVertex* vertex = QxSatEntityVertex::Get(m_file, n);
    if (!vertex)
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxPoint> p;
    SAT_CHECK(Process(vertex->m_point, p));
    position = p->GetPoint();
    return 1000;
}

// Takes the curve of the edge's own coedge if its ends lie at the vertices, else that of the
// partner. If neither fits, the first curve is kept and the call still succeeds, so the warning in
// the log is the only sign of the mismatch.
long QxSpxSatProcessor::GetCurveFromTEdge(QxSatEntityTEdge const& edge, QxStdAutoPtr<QxSpxCurve>& curve,
                                          double& tolerance)
{
    tolerance = edge.m_tolerance;
    QxSatEntityCoedge* coedge = QxSatEntityCoedge::Get(m_file, edge.m_coedge);
    if (!coedge || !coedge->CanSafelyCastToType(QX_SAT_ENTITY_TCOEDGE))
        return SAT_FAIL(1001);
    SAT_CHECK(GetCurveFromTCoedge(static_cast<QxSatEntityTCoedge const&>(*coedge), curve));
    bool match = false;
    SAT_CHECK(CheckCurveMatchesVertices(edge, curve.get(), tolerance, match));
    if (match)
        return 1000;
    SAT_CHECK(m_logger.Send(QX_MESSAGE_WARNING, "Problem processing TCOEDGE"));
    QxStdString line("    Curve was type ");
    QxStdString type;
    SAT_CHECK(curve->GetTypeString(type));
    line += type;
    SAT_CHECK(QxFOIsOkay(line));
    SAT_CHECK(m_logger.Send(QX_MESSAGE_INFO, line));
    SAT_CHECK(m_logger.Send(QX_MESSAGE_INFO, "Attempting to use the partner coedge instead"));
    QxSatEntityCoedge* partner = QxSatEntityCoedge::Get(m_file, coedge->m_partner);
    // A missing partner leaves the first curve in place. A partner that exists but is not a
    // tolerant coedge, or whose curve cannot be made, fails the edge instead.
    if (!partner)
        return 1000;
    if (!partner->CanSafelyCastToType(QX_SAT_ENTITY_TCOEDGE))
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> other;
    SAT_CHECK(GetCurveFromTCoedge(static_cast<QxSatEntityTCoedge const&>(*partner), other));
    SAT_CHECK(CheckCurveMatchesVertices(edge, other.get(), tolerance, match));
    if (match) {
        SAT_CHECK(m_logger.Send(QX_MESSAGE_INFO, "Using partner coedge"));
        curve.reset(other.release());
    }
    return 1000;
}

// Makes the curve from the parameter-space curve of the coedge. An explicit one is a B-spline in
// the face's surface parameters and becomes a curve on that surface; the other kind is derived
// from an intcurve. In both cases the result runs in the direction of the coedge, not of the edge.
long QxSpxSatProcessor::GetCurveFromTCoedge(QxSatEntityTCoedge const& coedge, QxStdAutoPtr<QxSpxCurve>& curve)
{
    QxSatEntityPcurve* pcurve = QxSatEntityPcurve::Get(m_file, coedge.m_pcurve);
    if (!pcurve)
        return SAT_FAIL(1001);
    QxSatSubtype const* sub = pcurve->m_definition.m_parCur;
    bool const reversed = !CoedgeForward(m_file.GetVersion(), coedge);
    // Only a curve defined in the record itself is taken; any other reference kind, or an empty
    // definition, is an error.
    if (pcurve->m_referenceKind != 0 || !sub)
        return SAT_FAIL(1001);
    if (sub->GetType() == QX_SAT_SUBTYPE_EXP_PARCUR && sub->CanSafelyCastToType(QX_SAT_SUBTYPE_EXP_PARCUR)) {
        QxSatSubtypeExpParcur const& exp = static_cast<QxSatSubtypeExpParcur const&>(*sub);
        // The surface is not named by the coedge, so it is reached through the owners: from the
        // coedge to its loop, from there to the face. A break anywhere in this chain fails the
        // curve.
        QxSatEntityLoop* loop = QxSatEntityLoop::Get(m_file, coedge.m_owner);
        QxSatEntityFace* face = loop ? QxSatEntityFace::Get(m_file, loop->m_face) : nullptr;
        if (!face || !exp.m_bsplineCurve.get())
            return SAT_FAIL(1001);
        QxStdAutoPtr<QxSpxSurface> surface;
        // The surface is used as its record gives it, without the inversion that ProcessFace
        // applies for the face's sense.
        SAT_CHECK(Process(face->m_surface, surface));
        QxSatInterval range;
        // The coedge's own parameters bound the curve, and both ends are marked as present so that
        // neither is left open.
        range.m_hasStart = range.m_hasEnd = true;
        range.m_start = coedge.m_paramStart;
        range.m_end = coedge.m_paramEnd;
        QxStdAutoPtr<QxSpxCurve> uv;
        SAT_CHECK(MakeCurve(*exp.m_bsplineCurve, range, reversed, uv));
        SAT_CHECK(QxSpxCurveOnSurface::CreateByAssuming(surface, uv, curve));
        return 1000;
    }
    if (sub->GetType() == QX_SAT_SUBTYPE_IMP_PARCUR && sub->CanSafelyCastToType(QX_SAT_SUBTYPE_IMP_PARCUR)) {
        QxSatSubtypeImpParcur const& imp = static_cast<QxSatSubtypeImpParcur const&>(*sub);
        QxSatSubtype const* inner = imp.m_intcurve.m_subtype;
        if (!inner || !inner->CanSafelyCastToType(QX_SAT_SUBTYPE_INTCUR))
            return SAT_FAIL(1001);
        // An intcurve lies on two surfaces; the flag chooses which of them the curve is made from.
        SAT_CHECK(MakeCurve(static_cast<QxSatSubtypeIntcur const&>(*inner), imp.m_onFirstSurface, reversed, curve));
        return 1000;
    }
    return SAT_FAIL(1001);
}

// The direction is left out of the test, since a coedge may run against its edge: each curve end
// must lie within the tolerance of one vertex or the other. For an edge from (0,0,0) to (10,0,0)
// and tolerance 0.01, a curve from (10,0,0.005) to (0,0,0) matches. One that ends at (0,0,0.02)
// does not, being 0.02 from the near vertex and about 10 from the far one.
long QxSpxSatProcessor::CheckCurveMatchesVertices(QxSatEntityTEdge const& edge, QxSpxCurve const* curve,
                                                  double tolerance, bool& match)
{
    point start, end, curveStart, curveEnd;
    SAT_CHECK(GetVertex(edge.m_startVertex, start));
    SAT_CHECK(GetVertex(edge.m_endVertex, end));
    SAT_CHECK(curve->GetEndPoints(curveStart, curveEnd));
    bool const startFar = Distance(curveStart, start) > tolerance && Distance(curveStart, end) > tolerance;
    bool const endFar = Distance(curveEnd, start) > tolerance && Distance(curveEnd, end) > tolerance;
    match = !startFar && !endFar;
    return 1000;
}
