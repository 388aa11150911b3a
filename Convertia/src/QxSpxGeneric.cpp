// The importer side: the interface's default bodies, the standard importers,
// the assembly receptacle of importers and the generic object pass.

#include "QxSpxGeneric.h"

// Reports the code together with the line it was raised on and hands the same code back, so a
// caller can report and return in one statement. 1000 is the success code throughout and is not
// meant to come through here.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxGeneric", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
// Evaluates its argument once and, on anything but 1000, reports it and returns it from the
// enclosing function, which must therefore return long. Because each calling level does the same,
// a deep failure leaves one report per level, from the innermost outwards. The do/while form makes
// it a single statement, so it can follow an if or for without braces.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

// The identifier helpers report under the object module's name.
static long my_ObjectFail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxObject", line, static_cast<unsigned short const*>(nullptr));
    return code;
}

namespace {

// Deletes every trimmed surface of a local vector on every exit.
class TrimmedSurfaceList {
public:
    TrimmedSurfaceList() {}
    ~TrimmedSurfaceList()
    {
        if (QxFOIsOkay(list) != 1000)
            return;
        for (QxSpxTrimmedSurface** it = list.begin(); it != list.end(); ++it)
            delete *it;
    }
    QxStdVector<QxSpxTrimmedSurface*> list;
};

// Appends a copy the caller will own; the copy is deleted when it cannot be kept.
template <class T>
long AppendCopy(QxStdVector<T*>& vector, T const* object)
{
    // Starts as null so that the output pointer has a defined value before MakeCopy fills it.
    T* copy = nullptr;
    QX_CHECK(object->MakeCopy(copy));
    vector.push_back(copy);
    // push_back gives no status of its own, so a failed growth shows only when the vector is asked
    // afterwards. Until that answer is 1000 the copy still belongs to this function, which is why
    // the failure branch deletes it.
    long status = QxFOIsOkay(vector);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    return 1000;
}

} // namespace

// ===========================================================================
// Importer interface: default bodies
// ===========================================================================

QxSpxImporterInterface::~QxSpxImporterInterface() {}

// This and the other one-line bodies accept what they are given and drop it. An importer overrides
// just the kinds it wants, and the remaining kinds do not stop a pass.
long QxSpxImporterInterface::PassHeader(QxHeaderInfo const&)
{
    return 1000;
}

long QxSpxImporterInterface::PassTolerance(double)
{
    return 1000;
}

long QxSpxImporterInterface::PassEntityCounts(unsigned int, unsigned int, unsigned int, unsigned int, unsigned int,
                                              unsigned int)
{
    return 1000;
}

long QxSpxImporterInterface::PassStartGroup(QxAbstractIdentifier const&)
{
    return 1000;
}

long QxSpxImporterInterface::PassEndGroup(QxAbstractIdentifier const&)
{
    return 1000;
}

long QxSpxImporterInterface::PassPoint(QxAbstractIdentifier const&, QxSpxPoint const*)
{
    return 1000;
}

long QxSpxImporterInterface::PassCoordinateSystem(QxAbstractIdentifier const&, QxSpxCoordinateSystem const*)
{
    return 1000;
}

long QxSpxImporterInterface::PassAnnotation(QxAbstractIdentifier const&, QxSpxAnnotation const*)
{
    return 1000;
}

long QxSpxImporterInterface::PassCurve(QxAbstractIdentifier const&, QxSpxCurve const*)
{
    return 1000;
}

long QxSpxImporterInterface::PassSurface(QxAbstractIdentifier const&, QxSpxSurface const*)
{
    return 1000;
}

long QxSpxImporterInterface::PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const*)
{
    return 1000;
}

// Breaks the B-rep into trimmed surfaces and passes them one after another under the B-rep's
// identifier, so an importer that overrides PassTrimmedSurface alone still receives B-rep
// geometry. The surfaces are deleted on return: an override has to copy what it wants to keep.
long QxSpxImporterInterface::PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep)
{
    TrimmedSurfaceList faces;
    QX_CHECK(brep->MakeTrimmedSurfaces(faces.list));
    for (QxSpxTrimmedSurface** it = faces.list.begin(); it != faces.list.end(); ++it)
        QX_CHECK(PassTrimmedSurface(id, *it));
    return 1000;
}

// Works in two stages: first the ordinary B-reps go through PassBrep, then the faces of the
// non-manifold shells go through PassTrimmedSurface. Both kinds receive the parent's attributes
// and share its identifier. A failure in the second stage does not take back what the first has
// already passed.
long QxSpxImporterInterface::PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* brep)
{
    QxStdVector<QxSpxBrep*> const& breps = brep->GetBreps();
    for (QxSpxBrep* const* it = breps.begin(); it != breps.end(); ++it) {
        // The component is reached through a const parent and its attributes are about to be
        // replaced, so the work is done on a copy. The holder deletes that copy at the end of each
        // round and also when a check returns early.
        QxSpxBrep* copy = nullptr;
        QX_CHECK((*it)->MakeCopy(copy));
        QxStdAutoPtr<QxSpxBrep> holder(copy);
        // The component's own attributes win over the non-manifold B-rep's.
        QxSpxAttribute* merged = nullptr;
        QX_CHECK(MergeAttributeLists(brep->GetFirstAttribute(), copy->GetFirstAttribute(), false, merged));
        copy->ResetAttributes(merged);
        QX_CHECK(PassBrep(id, copy));
    }

    TrimmedSurfaceList faces;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells = brep->GetNMTShells();
    // The surfaces of the shells are made before the first one is passed, so a shell that cannot
    // be converted stops the call before any shell face reaches the importer. The bool of the pair
    // is not looked at here.
    for (QxStdPair<QxSpxShell*, bool> const* it = shells.begin(); it != shells.end(); ++it)
        QX_CHECK(it->first->MakeTrimmedSurfaces(faces.list));
    for (QxSpxTrimmedSurface** it = faces.list.begin(); it != faces.list.end(); ++it) {
        QxSpxAttribute* merged = nullptr;
        // The false flag lets the second list, the surface's own, win over the parent's, as for
        // the components above. PassCollectionMembers uses true for the opposite order.
        QX_CHECK(MergeAttributeLists(brep->GetFirstAttribute(), (*it)->GetFirstAttribute(), false, merged));
        (*it)->ResetAttributes(merged);
        QX_CHECK(PassTrimmedSurface(id, *it));
    }
    return 1000;
}

long QxSpxImporterInterface::PassMesh(QxAbstractIdentifier const&, QxSpxMesh const*)
{
    return 1000;
}

// Control makes a round trip: the disassembly hands its parts to the receptacle, and the
// receptacle calls the Pass methods of this same importer. The given identifier serves for parts
// that carry none of their own. The receptacle is a local tied to this call.
long QxSpxImporterInterface::PassAssemblyInstance(QxAbstractIdentifier const& id,
                                                  QxSpxAssemblyInstance const* instance)
{
    QxSIIAssemblyEntityReceptacle receptacle(*this, id);
    QX_CHECK(DisassembleAssemblyInstance(instance, receptacle));
    return 1000;
}

long QxSpxImporterInterface::StartAssembly(QxStdString const&)
{
    return 1000;
}

long QxSpxImporterInterface::EndAssembly(QxStdString const&)
{
    return 1000;
}

// ===========================================================================
// Simple importer
// ===========================================================================

QxSpxSimpleImporter::QxSpxSimpleImporter(double* t, QxStdVector<QxSpxPoint*>& p, QxStdVector<QxSpxCurve*>& c,
                                         QxStdVector<QxSpxSurface*>& s, QxStdVector<QxSpxTrimmedSurface*>& ts,
                                         QxHeaderInfo* h)
    : tolerance(t), points(p), curves(c), surfaces(s), trimmedSurfaces(ts), breps(nullptr), meshes(nullptr),
      header(h)
{
}

// Giving a B-rep vector makes PassBrep keep B-reps whole; with the other constructor the pointer
// is null and they are split into trimmed surfaces. This form takes no header, so PassHeader
// ignores what it gets. The vectors are held by reference and must outlive the importer.
QxSpxSimpleImporter::QxSpxSimpleImporter(double* t, QxStdVector<QxSpxPoint*>& p, QxStdVector<QxSpxCurve*>& c,
                                         QxStdVector<QxSpxSurface*>& s, QxStdVector<QxSpxTrimmedSurface*>& ts,
                                         QxStdVector<QxSpxBrep*>& b)
    : tolerance(t), points(p), curves(c), surfaces(s), trimmedSurfaces(ts), breps(&b), meshes(nullptr),
      header(nullptr)
{
}

QxSpxSimpleImporter::~QxSpxSimpleImporter() {}

// The header target is optional. A null pointer means the caller does not want it, which is not a
// failure.
long QxSpxSimpleImporter::PassHeader(QxHeaderInfo const& given)
{
    if (header)
        QX_CHECK(header->CopyFrom(given));
    return 1000;
}

long QxSpxSimpleImporter::PassTolerance(double value)
{
    if (tolerance)
        *tolerance = value;
    return 1000;
}

// Like the other Pass methods that append here, this stores a copy, so the caller's vector does
// not depend on the passed object's lifetime. The caller has to delete the copies. The identifier
// is not kept.
long QxSpxSimpleImporter::PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* point)
{
    return AppendCopy(points, point);
}

long QxSpxSimpleImporter::PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* curve)
{
    return AppendCopy(curves, curve);
}

long QxSpxSimpleImporter::PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* surface)
{
    return AppendCopy(surfaces, surface);
}

long QxSpxSimpleImporter::PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const* trimmedSurface)
{
    return AppendCopy(trimmedSurfaces, trimmedSurface);
}

// Without a B-rep vector the interface's default body takes over. It splits the B-rep and calls
// PassTrimmedSurface, so the faces end up as copies in trimmedSurfaces.
long QxSpxSimpleImporter::PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep)
{
    if (!breps)
        return QxSpxImporterInterface::PassBrep(id, brep);
    return AppendCopy(*breps, brep);
}

// Both constructors leave meshes null, and in that state the default body accepts the mesh without
// storing it.
long QxSpxSimpleImporter::PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* mesh)
{
    if (!meshes)
        return QxSpxImporterInterface::PassMesh(id, mesh);
    return AppendCopy(*meshes, mesh);
}

// ===========================================================================
// Importer of outside-library records
// ===========================================================================

QxSpxBaseSpxImporter::QxSpxBaseSpxImporter(stacks* ws, double* t, QxStdVector<point>& p, QxStdVector<curve*>& c,
                                           QxStdVector<surface*>& s)
    : tolerance(t), workspace(ws), points(p), curves(c), surfaces(s), skipped(0)
{
}

QxSpxBaseSpxImporter::~QxSpxBaseSpxImporter() {}

// Reads the caller's variable at the moment of each conversion, so a PassTolerance call affects
// the curves and surfaces that follow it and not the ones already converted. A caller that
// supplies the pointer must have set a value before the first conversion. Without a pointer the
// value is 0.001.
double QxSpxBaseSpxImporter::ConversionTolerance() const
{
    return tolerance ? *tolerance : 0.001;
}

long QxSpxBaseSpxImporter::PassTolerance(double value)
{
    if (tolerance)
        *tolerance = value;
    return 1000;
}

// Points are stored by value, unlike curves and surfaces, for which the vectors hold pointers to
// records made on the workspace.
long QxSpxBaseSpxImporter::PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* p)
{
    points.push_back(p->GetPoint());
    QX_CHECK(QxFOIsOkay(points));
    return 1000;
}

// Converts the curve to a single NURBS record on the caller's workspace and stores the pointer;
// nothing here frees the record. A curve that cannot be converted does not end the pass, whereas a
// vector that cannot grow does.
long QxSpxBaseSpxImporter::PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* c)
{
    curve* record = nullptr;
    long status = c->MakeSingleNurbs(workspace, QxSpxCurveNurbsExact, ConversionTolerance(), record);
    // Success without a record counts as a refusal too. A status of 1000 with a null record is
    // reported as 1001, while a status of 1006 is reported as 1006; either way skipped grows by
    // one and the caller gets 1000.
    if (status != 1000 || !record) {
        // Left out, but not silently: the trail names the code and the count tells the caller.
        my_Fail(status != 1000 ? status : 1001, __LINE__);
        ++skipped;
        return 1000;
    }
    curves.push_back(record);
    QX_CHECK(QxFOIsOkay(curves));
    return 1000;
}

long QxSpxBaseSpxImporter::PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* s)
{
    surface* record = nullptr;
    long status = s->MakeNurbs(workspace, ConversionTolerance(), record);
    // Same rule as for curves: a refused surface is reported, counted in skipped and left out, and
    // the pass goes on.
    if (status != 1000 || !record) {
        my_Fail(status != 1000 ? status : 1001, __LINE__);
        ++skipped;
        return 1000;
    }
    surfaces.push_back(record);
    QX_CHECK(QxFOIsOkay(surfaces));
    return 1000;
}

// Flattens the trimmed surface into plain records: the untrimmed surface first, then the model
// space curves of its loops. The results go into the general lists with no link between a surface
// and its curves. If the surface is skipped as not convertible, its loop curves are still passed.
long QxSpxBaseSpxImporter::PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* ts)
{
    // A trimmed surface with no underlying surface is an error and ends the call with 1006, unlike
    // a surface that merely fails to convert.
    if (!ts->GetSurface())
        return QX_FAIL(1006);
    QX_CHECK(PassSurface(id, ts->GetSurface()));
    // A loop without a model space curve is passed over without a report, so the number of curves
    // added can be smaller than the number of loops.
    QxStdVector<QxSpxTrimLoop*> const& loops = ts->GetTrimLoops();
    for (QxSpxTrimLoop* const* it = loops.begin(); it != loops.end(); ++it)
        if ((*it)->GetModelSpaceLoop())
            QX_CHECK(PassCurve(id, (*it)->GetModelSpaceLoop()));
    return 1000;
}

// Gives the collected lists to the caller as plain arrays on the workspace. The point array holds
// values; the other two hold pointers to the same records as the vectors, so they depend on the
// workspace as well. Call it after the passes are done, because later additions do not reach
// arrays already handed out.
long QxSpxBaseSpxImporter::GetSpxStructures(long& pointCount, point*& pointArray, long& curveCount,
                                            curve**& curveArray, long& surfaceCount, surface**& surfaceArray)
{
    // With 3 points the request below is for last index 3, which gives elements 0 to 3; the loop
    // fills 0 to 2 and the last one stays spare. With 0 points the request still yields one
    // element, so a null result can be read as lack of memory.
    std::uint32_t const np = points.size(), nc = curves.size(), ns = surfaces.size();
    // The getters take last indices; one spare element keeps an empty list valid.
    pointArray = S_getp1d(static_cast<int>(np), workspace);
    if (!pointArray)
        return QX_FAIL(1002);
    curveArray = S_getcua(static_cast<int>(nc), workspace);
    if (!curveArray)
        return QX_FAIL(1002);
    surfaceArray = S_getsua(static_cast<int>(ns), workspace);
    if (!surfaceArray)
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < np; ++i)
        pointArray[i] = points[i];
    for (std::uint32_t i = 0; i < nc; ++i)
        curveArray[i] = curves[i];
    for (std::uint32_t i = 0; i < ns; ++i)
        surfaceArray[i] = surfaces[i];
    // The counts are written last, so a return with 1002 leaves the caller's counts as they were,
    // even though some of the array pointers may already be set.
    pointCount = static_cast<long>(np);
    curveCount = static_cast<long>(nc);
    surfaceCount = static_cast<long>(ns);
    return 1000;
}

// ===========================================================================
// Importer into an assembly
// ===========================================================================

QxSpxImportToAssembly::QxSpxImportToAssembly(QxSpxAssembly* a, QxSpxImporterInterface* f)
    : assembly(a), forwardTo(f)
{
}

QxSpxImportToAssembly::~QxSpxImportToAssembly() {}

// An assembly is not given the header or the tolerance here. They go to the second importer if
// there is one, and are otherwise accepted and dropped.
long QxSpxImportToAssembly::PassHeader(QxHeaderInfo const& header)
{
    return forwardTo ? forwardTo->PassHeader(header) : 1000;
}

long QxSpxImportToAssembly::PassTolerance(double tolerance)
{
    return forwardTo ? forwardTo->PassTolerance(tolerance) : 1000;
}

// The assembly receives a copy and the identifier argument is not used. The status of
// AddCopyOfObject is returned as it is, without a report from this level.
long QxSpxImportToAssembly::PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* o)
{
    return assembly->AddCopyOfObject(o);
}

long QxSpxImportToAssembly::PassCoordinateSystem(QxAbstractIdentifier const&, QxSpxCoordinateSystem const* o)
{
    return assembly->AddCopyOfObject(o);
}

long QxSpxImportToAssembly::PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* o)
{
    return assembly->AddCopyOfObject(o);
}

long QxSpxImportToAssembly::PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* o)
{
    return assembly->AddCopyOfObject(o);
}

long QxSpxImportToAssembly::PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const* o)
{
    return assembly->AddCopyOfObject(o);
}

long QxSpxImportToAssembly::PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* o)
{
    return assembly->AddCopyOfObject(o);
}

// Overrides the splitting default, so the non-manifold B-rep enters the assembly as one object
// instead of as separate B-reps and faces.
long QxSpxImportToAssembly::PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const* o)
{
    return assembly->AddCopyOfObject(o);
}

// The instance is added as an object of its own. The interface's default would have taken it apart
// and passed its contents one by one.
long QxSpxImportToAssembly::PassAssemblyInstance(QxAbstractIdentifier const&, QxSpxAssemblyInstance const* o)
{
    return assembly->AddCopyOfObject(o);
}

// ===========================================================================
// Counting importer
// ===========================================================================

QxSpxImporterCounter::QxSpxImporterCounter(unsigned int& p, unsigned int& c, unsigned int& s, unsigned int& ts,
                                           unsigned int& b, unsigned int& f)
    : points(p), curves(c), surfaces(s), trimmedSurfaces(ts), breps(b), faces(f)
{
}

QxSpxImporterCounter::~QxSpxImporterCounter() {}

// The counters belong to the caller and are not cleared by the constructor, so counts add to the
// values they already had. Set them to zero first for a fresh count, or reuse them to total
// several passes.
long QxSpxImporterCounter::PassPoint(QxAbstractIdentifier const&, QxSpxPoint const*)
{
    ++points;
    return 1000;
}

long QxSpxImporterCounter::PassCurve(QxAbstractIdentifier const&, QxSpxCurve const*)
{
    ++curves;
    return 1000;
}

long QxSpxImporterCounter::PassSurface(QxAbstractIdentifier const&, QxSpxSurface const*)
{
    ++surfaces;
    return 1000;
}

long QxSpxImporterCounter::PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const*)
{
    ++trimmedSurfaces;
    return 1000;
}

// Does not call the default body, so the faces of a B-rep are not counted as trimmed surfaces. A
// B-rep for which CountFaces gives 6 adds 1 to breps and 6 to faces and leaves trimmedSurfaces
// unchanged.
long QxSpxImporterCounter::PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* brep)
{
    ++breps;
    faces += brep->CountFaces();
    return 1000;
}

// ===========================================================================
// Identifiers of members
// ===========================================================================

template <class K>
static long MakeNewIdOf(K const& key, QxSpxObject const* parent, QxSpxIdProperty*& property)
{
    // Cleared first, so the caller sees null after any failure. On success the caller receives the
    // new property and has to attach or delete it.
    property = nullptr;
    // The new identifier takes its type from the parent's, so a parent without a usable one cannot
    // give its members identifiers and the call ends with 1001.
    QxSpxIdProperty const* parentId = FindAttribute<QxSpxIdProperty>(parent->GetFirstAttribute());
    if (!parentId || !parentId->GetId())
        return my_ObjectFail(1001, __LINE__);
    QxAbstractIdentifier* made = nullptr;
    long status = MakeSameTypeNewId(parentId->GetId(), key, made);
    if (status != 1000)
        return my_ObjectFail(status, __LINE__);
    property = new (std::nothrow) QxSpxIdProperty(made);
    if (!property) {
        // The property that would have held the identifier does not exist, so it has to be deleted
        // here.
        delete made;
        return my_ObjectFail(1002, __LINE__);
    }
    return 1000;
}

template <class K>
static long AddNewIdIfNeededOf(K const& key, QxSpxObject const* parent, QxSpxObject* child)
{
    // An identifier property already on the child is left alone, which makes repeated calls
    // harmless. The property's presence is enough; its content is not looked at.
    if (FindAttribute<QxSpxIdProperty>(child->GetFirstAttribute()))
        return 1000;
    QxSpxIdProperty* property = nullptr;
    long status = MakeNewIdOf(key, parent, property);
    // Returned without another report, because MakeNewIdOf has already reported the failure under
    // the object module's name.
    if (status != 1000)
        return status;
    child->AddAttribute(property);
    return 1000;
}

// The templates are local to this source file, so these overloads are what other code can call:
// one for numeric keys and one for string keys, with the same behaviour.
long MakeNewId(unsigned int const& key, QxSpxObject const* parent, QxSpxIdProperty*& property)
{
    return MakeNewIdOf(key, parent, property);
}

long MakeNewId(QxStdString const& key, QxSpxObject const* parent, QxSpxIdProperty*& property)
{
    return MakeNewIdOf(key, parent, property);
}

long AddNewIdIfNeeded(unsigned int const& key, QxSpxObject const* parent, QxSpxObject* child)
{
    return AddNewIdIfNeededOf(key, parent, child);
}

long AddNewIdIfNeeded(QxStdString const& key, QxSpxObject const* parent, QxSpxObject* child)
{
    return AddNewIdIfNeededOf(key, parent, child);
}

// ===========================================================================
// Assembly receptacle of importers
// ===========================================================================

QxSIIAssemblyEntityReceptacle::QxSIIAssemblyEntityReceptacle(QxSpxImporterInterface& i,
                                                             QxAbstractIdentifier const& identifier)
    : importer(i), id(identifier)
{
}

QxSIIAssemblyEntityReceptacle::~QxSIIAssemblyEntityReceptacle() {}

// Answers false in line with PassObject, which neither deletes nor stores the object it is handed.
bool QxSIIAssemblyEntityReceptacle::WillTakeControl()
{
    return false;
}

// An instance without a name property gives a default-constructed string instead of a failure, so
// unnamed assemblies are still started and ended.
static QxStdString InstanceName(QxSpxAssemblyInstance const* instance)
{
    QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(instance->GetFirstAttribute());
    return name ? name->GetName() : QxStdString();
}

long QxSIIAssemblyEntityReceptacle::StartAssembly(QxSpxAssemblyInstance const* instance)
{
    QxStdString name = InstanceName(instance);
    // The name is a copy and may have failed to allocate. The string's status is the only sign of
    // that, so it is checked before the importer sees it.
    QX_CHECK(QxFOIsOkay(name));
    return importer.StartAssembly(name);
}

long QxSIIAssemblyEntityReceptacle::EndAssembly(QxSpxAssemblyInstance const* instance)
{
    QxStdString name = InstanceName(instance);
    QX_CHECK(QxFOIsOkay(name));
    return importer.EndAssembly(name);
}

// Every member of a keyed collection, copied, identified and carrying the
// collection's attributes over its own, goes through the receptacle again.
template <class Entry>
static long PassCollectionMembers(QxSIIAssemblyEntityReceptacle& receptacle, QxSpxObject const* collection,
                                  Entry const* first, Entry const* last)
{
    for (Entry const* it = first; it != last; ++it) {
        QxSpxObject* copy = nullptr;
        // The collection is const, and the identifier and attributes added below must not end up
        // on its members. The holder deletes the copy after each round, so the importer sees it
        // only during the call.
        QX_CHECK(it->second->MakeCopy(copy));
        QxStdAutoPtr<QxSpxObject> holder(copy);
        // Runs before the merge, so the check for an existing identifier looks at the member's own
        // attributes and not at those of the collection. A member without one needs a collection
        // that has one; otherwise the pass stops with 1001.
        QX_CHECK(AddNewIdIfNeeded(it->first, collection, copy));
        QxSpxAttribute* merged = nullptr;
        QX_CHECK(MergeAttributeLists(collection->GetFirstAttribute(), copy->GetFirstAttribute(), true, merged));
        copy->ResetAttributes(merged);
        // Going through the receptacle again lets a member that is itself a collection unfold in
        // the same way, and lets PassObject pick up the identifier that was just added.
        QX_CHECK(receptacle.PassObject(copy));
    }
    return 1000;
}

// Chooses an identifier and then dispatches on the major type number. The static_casts are
// unchecked, so the number must match the real class of the object, and a new type needs its own
// case here.
long QxSIIAssemblyEntityReceptacle::PassObject(QxSpxObject* object)
{
    // The identifier given to the constructor is the fallback. The loop does not stop at the first
    // match, so with two usable identifier properties A and B in that order, B is used. A property
    // with a null identifier is passed over.
    QxAbstractIdentifier const* current = &id;
    for (QxSpxAttribute const* a = object->GetFirstAttribute(); a; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxIdProperty::TypeNumber && static_cast<QxSpxIdProperty const*>(a)->GetId())
            current = static_cast<QxSpxIdProperty const*>(a)->GetId();
    QxAbstractIdentifier const& use = *current;

    switch (object->GetMajorType()) {
    case 1:
        return importer.PassPoint(use, static_cast<QxSpxPoint const*>(object));
    case 2:
        return importer.PassCoordinateSystem(use, static_cast<QxSpxCoordinateSystem const*>(object));
    case 3:
        return importer.PassAnnotation(use, static_cast<QxSpxAnnotation const*>(object));
    case 4:
        return importer.PassCurve(use, static_cast<QxSpxCurve const*>(object));
    case 5:
        return importer.PassSurface(use, static_cast<QxSpxSurface const*>(object));
    case 7:
        return importer.PassTrimmedSurface(use, static_cast<QxSpxTrimmedSurface const*>(object));
    case 9:
        return importer.PassBrep(use, static_cast<QxSpxBrep const*>(object));
    case 10:
        return importer.PassNMTBrep(use, static_cast<QxSpxNMTBrep const*>(object));
    case 15:
        return importer.PassMesh(use, static_cast<QxSpxMesh const*>(object));
    case 8:
        // The importer interface is not offered this type from here. It is reported with 1001, yet
        // the answer is 1000, so one such object does not end the disassembly.
        my_Fail(1001, __LINE__);
        return 1000;
    case 11: {
        QxSpxIgesCollection const* collection = static_cast<QxSpxIgesCollection const*>(object);
        return PassCollectionMembers(*this, collection, collection->Begin(), collection->End());
    }
    case 12: {
        QxSpxVdafsCollection const* collection = static_cast<QxSpxVdafsCollection const*>(object);
        return PassCollectionMembers(*this, collection, collection->Begin(), collection->End());
    }
    case 14:
        // An assembly instance is not accepted as an object at this point; instances are announced
        // through StartAssembly and EndAssembly instead. One that arrives here ends with code
        // 1005.
        return qx_assert2(false, "QxSpxGeneric", __LINE__, 1005);
    default:
        // Types without a case are reported and skipped in the same way as type 8. The free
        // PassObject below is stricter and answers an unlisted type with 1005.
        my_Fail(1001, __LINE__);
        return 1000;
    }
}

// ===========================================================================
// Generic object pass
// ===========================================================================

long PassObject(QxSpxImporterInterface& importer, QxAbstractIdentifier const& id, QxSpxObject* object)
{
    if (!object)
        return QX_FAIL(1006);
    switch (object->GetMajorType()) {
    case 0: {
        // The wrapped object is copied before the transformation is applied, so the original stays
        // where it is and can be passed again. A wrapper inside a wrapper is undone one level per
        // recursive call.
        QxSpxTransformedObject const* transformed = static_cast<QxSpxTransformedObject const*>(object);
        if (!transformed->GetObject())
            return QX_FAIL(1006);
        QxSpxObject* copy = nullptr;
        QX_CHECK(transformed->GetObject()->MakeCopy(copy));
        QxStdAutoPtr<QxSpxObject> holder(copy);
        // The transformation is left out when M_isrman accepts the matrix, and the copy is then
        // passed on as it was made.
        if (!M_isrman(transformed->GetTransform()))
            QX_CHECK(copy->Transform(transformed->GetTransform()));
        // The holder outlives this call and deletes the copy afterwards, so an importer has to
        // copy what it wants to keep.
        return PassObject(importer, id, copy);
    }
    case 1:
        return importer.PassPoint(id, static_cast<QxSpxPoint const*>(object));
    case 2:
        return importer.PassCoordinateSystem(id, static_cast<QxSpxCoordinateSystem const*>(object));
    case 3:
        return importer.PassAnnotation(id, static_cast<QxSpxAnnotation const*>(object));
    case 4:
        return importer.PassCurve(id, static_cast<QxSpxCurve const*>(object));
    case 5:
        return importer.PassSurface(id, static_cast<QxSpxSurface const*>(object));
    case 7:
        return importer.PassTrimmedSurface(id, static_cast<QxSpxTrimmedSurface const*>(object));
    case 9:
        return importer.PassBrep(id, static_cast<QxSpxBrep const*>(object));
    case 10:
        return importer.PassNMTBrep(id, static_cast<QxSpxNMTBrep const*>(object));
    case 15:
        return importer.PassMesh(id, static_cast<QxSpxMesh const*>(object));
    case 14:
        // The instance goes to the importer whole, and the importer decides: the default body
        // takes it apart, while QxSpxImportToAssembly stores it.
        return importer.PassAssemblyInstance(id, static_cast<QxSpxAssemblyInstance const*>(object));
    case 11: {
        QxSpxIgesCollection const* collection = static_cast<QxSpxIgesCollection const*>(object);
        // Members are passed in place under the identifier given for the collection, without
        // copies, new identifiers or merged attributes. That differs from the receptacle, which
        // does all three. The first member that fails ends the loop.
        for (QxSpxIgesCollection::Entry const* it = collection->Begin(); it != collection->End(); ++it)
            QX_CHECK(PassObject(importer, id, it->second));
        return 1000;
    }
    case 12: {
        QxSpxVdafsCollection const* collection = static_cast<QxSpxVdafsCollection const*>(object);
        for (QxSpxVdafsCollection::Entry const* it = collection->Begin(); it != collection->End(); ++it)
            QX_CHECK(PassObject(importer, id, it->second));
        return 1000;
    }
    case 13: {
        // The colour goes on a copy: the collection's members are not changed
        // by being passed, however often that happens.
        QxSpxColoredCollection const* collection = static_cast<QxSpxColoredCollection const*>(object);
        for (unsigned int index = 0; index < collection->GetNumberObjects(); ++index) {
            unsigned int code = 0;
            QxSpxObject* member = nullptr;
            QX_CHECK(collection->GetObject(index, code, member));
            QxSpxObject* copy = nullptr;
            QX_CHECK(member->MakeCopy(copy));
            QxStdAutoPtr<QxSpxObject> holder(copy);
            QxSpxColor* color = nullptr;
            // Codes 0 to 3 select a colour; code 2, for example, gives (0, 100, 0). A code such as
            // 7 selects none, and its member is passed on without an added colour.
            switch (code) {
            case 0:
                color = new (std::nothrow) QxSpxColor(0, 0, 0);
                break;
            case 1:
                color = new (std::nothrow) QxSpxColor(100, 0, 0);
                break;
            case 2:
                color = new (std::nothrow) QxSpxColor(0, 100, 0);
                break;
            case 3:
                color = new (std::nothrow) QxSpxColor(0, 0, 100);
                break;
            default:
                break;
            }
            // A null colour can mean either that the code selects none or that the allocation
            // failed. Testing the code again tells the two apart, so that only the second case
            // returns 1002.
            if (code <= 3) {
                if (!color)
                    return QX_FAIL(1002);
                copy->AddAttribute(color);
            }
            QX_CHECK(PassObject(importer, id, copy));
        }
        return 1000;
    }
    default:
        return qx_assert2(false, "QxSpxGeneric", __LINE__, 1005);
    }
}

// Entry point for callers without an identifier of their own: the object's first identifier
// property supplies it. The null test has to come first because the attributes are read before the
// other overload can make its own test.
long PassObject(QxSpxImporterInterface& importer, QxSpxObject* object)
{
    if (!object)
        return QX_FAIL(1006);
    QxSpxIdProperty const* property = FindAttribute<QxSpxIdProperty>(object->GetFirstAttribute());
    if (property && property->GetId())
        return PassObject(importer, *property->GetId(), object);
    // Stands in when the object has no usable identifier, so importers always receive a valid
    // reference. It is a local, so an importer must not keep the reference after the call.
    QxNoIdentifier none;
    return PassObject(importer, none, object);
}
