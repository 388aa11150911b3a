// The IGES creator's subfigures (308 definitions, 408 singular instances):
// assemblies and their instances, reader collections, and the dispatch of any
// neutral object to its writer.

#include "QxSpxIgesWrite.h"

#include "QxSpxIgesWriteInternal.h"

#include <cmath>

namespace {

// The nesting depth of the definition a 408 member instantiates, plus one;
// 0 for a member that is not an instance or whose definition is not found.
int my_InstanceDepth(QxIgesFile const& file, unsigned int member)
{
    if (!file.ParametersPresent(member))
        return 0;
    QxFreeFormattedData const& instance = file.GetParameters(member);
    if (instance.Size() < 2 || instance.GetTag(0) != FFDInteger || instance.GetInteger(0) != 408 ||
        instance.GetTag(1) != FFDInteger)
        return 0;
    std::int32_t definition = instance.GetInteger(1);
    if (definition <= 0 || !file.ParametersPresent(static_cast<unsigned int>(definition)))
        return 0;
    QxFreeFormattedData const& record = file.GetParameters(static_cast<unsigned int>(definition));
    if (record.Size() < 2 || record.GetTag(0) != FFDInteger || record.GetInteger(0) != 308 ||
        record.GetTag(1) != FFDInteger || record.GetInteger(1) < 0 || record.GetInteger(1) == 2147483647)
        return 0;
    return record.GetInteger(1) + 1;
}

} // namespace

// ===========================================================================
// Subfigure definitions and instances
// ===========================================================================

long QxSpxIgesCreator::WriteSubfigureDefinition(QxStdString const& name, QxStdVector<unsigned int> const& members,
                                                unsigned int& de)
{
    QX_IGESW_CHECK(QxFOIsOkay(name));
    int depth = 0;
    for (unsigned int const* m = members.begin(); m != members.end(); ++m) {
        int d = my_InstanceDepth(igesFile, *m);
        if (d > depth)
            depth = d;
    }
    QxIgesWritingAid aid(igesFile, templateEntry, 308, 0, 1, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(308));
    QX_IGESW_CHECK(aid.AddInteger(depth));
    QX_IGESW_CHECK(aid.AddString(name));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, members.size()));
    for (unsigned int const* m = members.begin(); m != members.end(); ++m)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(*m)));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteSubfigureInstance(unsigned int definitionDE, point& translation, double scale,
                                              unsigned int matrixDE, unsigned int sub, unsigned int use,
                                              QxSpxAttribute const* attributes, unsigned int& de)
{
    QxIgesWritingAid aid(igesFile, templateEntry, 408, 0, sub, use, nextDE);
    QxIgesDirectoryEntry& entry = aid.GetDirectory();
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, entry));
    if (matrixDE != 0) {
        // The entry has one transformation field: an attribute's transform and
        // the instance's own cannot both be stated.
        if (entry.transformationMatrix != 0)
            return QX_IGESW_FAIL(qx_assert2(false, "QxSpxIgesWrite", __LINE__, 1005));
        if (matrixDE > 2147483647u)
            return QX_IGESW_FAIL(1001);
        entry.transformationMatrix = static_cast<std::int32_t>(matrixDE);
    }
    QX_IGESW_CHECK(aid.AddInteger(408));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(definitionDE)));
    QX_IGESW_CHECK(aid.AddReal(translation.x));
    QX_IGESW_CHECK(aid.AddReal(translation.y));
    QX_IGESW_CHECK(aid.AddReal(translation.z));
    QX_IGESW_CHECK(aid.AddReal(scale));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// Assemblies
// ===========================================================================

long QxSpxIgesCreator::WriteAssembly(QxSpxAssembly const* assembly, unsigned int use, unsigned int& de)
{
    if (!assembly)
        return QX_IGESW_FAIL(1007);
    // Written once however many instances refer to it.
    auto const* known = assemblyDEs.find(assembly);
    if (known != assemblyDEs.end()) {
        de = known->second;
        return 1000;
    }
    if (assembliesInProgress.find(assembly) != assembliesInProgress.end())
        return QX_IGESW_FAIL(1001);
    assembliesInProgress.insert(assembly);
    QX_IGESW_CHECK(QxFOIsOkay(assembliesInProgress));

    QxStdVector<unsigned int> members;
    long status = 1000;
    for (QxSpxObject* const* object = assembly->Begin(); object != assembly->End() && status == 1000; ++object) {
        unsigned int member = 0;
        status = WriteObject(*object, 1, use, member);
        if (status == 1000)
            status = QxIgesAppendDE(members, member);
    }
    unsigned int definition = 0;
    if (status == 1000)
        status = WriteSubfigureDefinition(assembly->GetName(), members, definition);
    assembliesInProgress.erase(assembly);
    if (status == 1000)
        status = QxFOIsOkay(assembliesInProgress);
    else
        QxFOIsOkay(assembliesInProgress);
    QX_IGESW_CHECK(status);

    assemblyDEs[assembly] = definition;
    QX_IGESW_CHECK(QxFOIsOkay(assemblyDEs));
    // The creator keeps the assembly alive for as long as it holds its DE.
    const_cast<QxSpxAssembly*>(assembly)->AddInstance();
    de = definition;
    return 1000;
}

long QxSpxIgesCreator::WriteAssemblyInstance(QxSpxAssemblyInstance const* instance)
{
    unsigned int de = 0;
    return WriteObject(instance, 0, 0, de);
}

long QxSpxIgesCreator::WriteAssemblyInstance(QxSpxAssemblyInstance const* instance, unsigned int sub,
                                             unsigned int use, unsigned int& de)
{
    if (!instance || !instance->GetAssembly())
        return QX_IGESW_FAIL(1007);
    unsigned int definition = 0;
    QX_IGESW_CHECK(WriteAssembly(instance->GetAssembly(), use, definition));

    point translation = QxMakePoint(0.0, 0.0, 0.0);
    double scale = 1.0;
    unsigned int matrixDE = 0;
    rmatrix const* transform = instance->GetTransform();
    double** rows = nullptr;
    M_rmarmp(transform, &rows);
    if (rows) {
        if (transform->last_row != 3 || transform->last_col != 3)
            return QX_IGESW_FAIL(1001);
        double w = rows[3][3];
        // The homogeneous scale goes into the instance; the matrix keeps the rest.
        if (!(std::fabs(w) >= 1e-12))
            return QX_IGESW_FAIL(1001);
        scale = 1.0 / w;
        QxSpxStack local;
        rmatrix divide;
        M_inirma(&divide);
        QX_IGESW_SPX(M_getrma(&divide, 3, 3, 0, 4, local()));
        IdentityMatrix(divide);
        divide.rows[3][3] = 1.0 / w;
        rmatrix* divided = nullptr;
        QX_IGESW_CHECK(MakeRawTransform(local(), divided));
        QX_IGESW_SPX(M_rmamul(transform, &divide, divided, local()));
        QX_IGESW_CHECK(WriteTransform(divided, nullptr, matrixDE));
    }
    QX_IGESW_CHECK(WriteSubfigureInstance(definition, translation, scale, matrixDE, sub, use,
                                          instance->GetFirstAttribute(), de));
    return 1000;
}

// ===========================================================================
// Object dispatch
// ===========================================================================

namespace {

template <class T>
T const* my_As(QxSpxObject const* object)
{
    return dynamic_cast<T const*>(object);
}

} // namespace

bool QxSpxIgesCreator::FindShared(QxSpxObject const* object, SharedEntity& key, bool& known) const
{
    known = false;
    QxGTIgesIdentifier const* source = nullptr;
    for (QxSpxAttribute const* a = object->GetFirstAttribute(); a && !source; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxIdProperty::TypeNumber)
            source = dynamic_cast<QxGTIgesIdentifier const*>(static_cast<QxSpxIdProperty const*>(a)->GetId());
    if (!source || object->GetMinMaxBox(key.box) != 1000)
        return false;
    key.sourceDE = source->GetDE();
    key.majorType = object->GetMajorType();
    for (SharedEntity const* e = sharedEntities.begin(); e != sharedEntities.end(); ++e) {
        if (e->sourceDE == key.sourceDE && e->majorType == key.majorType && e->box.xmin == key.box.xmin &&
            e->box.ymin == key.box.ymin && e->box.zmin == key.box.zmin && e->box.xmax == key.box.xmax &&
            e->box.ymax == key.box.ymax && e->box.zmax == key.box.zmax) {
            key.de = e->de;
            known = true;
            break;
        }
    }
    return true;
}

long QxSpxIgesCreator::WriteObject(QxSpxObject const* object, unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!object)
        return QX_IGESW_FAIL(1007);
    SharedEntity key{};
    bool known = false;
    bool const keyed = FindShared(object, key, known);
    if (known && igesFile.DirectoryPresent(key.de)) {
        // Independent wherever it was met as such.
        QxIgesDirectoryEntry& entry = igesFile.GetDirectory(key.de);
        if (sub == 0)
            entry.subordinateEntitySwitch = 0;
        de = key.de;
        return 1000;
    }
    return Committed([&] {
        long status = WriteObjectNow(object, sub, use, de);
        if (status == 1000 && keyed) {
            key.de = de;
            sharedEntities.push_back(key);
            status = QxFOIsOkay(sharedEntities);
        }
        return status;
    });
}

long QxSpxIgesCreator::WriteObjectNow(QxSpxObject const* object, unsigned int sub, unsigned int use,
                                      unsigned int& de)
{
    if (!object)
        return QX_IGESW_FAIL(1007);
    // Both kinds of reader collection: their members, then the collection.
    auto writeCollection = [&](auto const* collection) -> long {
        QxStdVector<unsigned int> members;
        for (auto const* e = collection->Begin(); e != collection->End(); ++e) {
            unsigned int member = 0;
            QX_IGESW_CHECK(WriteObject(e->second, 1, use, member));
            QX_IGESW_CHECK(QxIgesAppendDE(members, member));
        }
        QX_IGESW_CHECK(WriteCollection(members, sub, use, object->GetFirstAttribute(), de));
        return 1000;
    };
    switch (object->GetMajorType()) {
    case 1:
        if (QxSpxPoint const* p = my_As<QxSpxPoint>(object)) {
            QX_IGESW_CHECK(WritePoint(p->GetPoint(), sub, use, p->GetFirstAttribute(), de));
            return 1000;
        }
        break;
    case 2:
        if (QxSpxCoordinateSystem const* system = my_As<QxSpxCoordinateSystem>(object)) {
            QX_IGESW_CHECK(WriteCoordinateSystem(system, sub, use, de));
            return 1000;
        }
        break;
    case 4:
        if (QxSpxCurve const* c = my_As<QxSpxCurve>(object)) {
            QX_IGESW_CHECK(WriteCurve(c, false, sub, use, de));
            return 1000;
        }
        break;
    case 5:
        if (QxSpxSurface const* s = my_As<QxSpxSurface>(object)) {
            QX_IGESW_CHECK(WriteSurface(s, sub, use, de));
            return 1000;
        }
        break;
    case 7:
        if (QxSpxTrimmedSurface const* t = my_As<QxSpxTrimmedSurface>(object)) {
            QX_IGESW_CHECK(WriteTrimmedSurface(t, sub, use, de));
            return 1000;
        }
        break;
    case 8:
        if (QxSpxShell const* shell = my_As<QxSpxShell>(object)) {
            QX_IGESW_CHECK(WriteShell(shell, sub, use, de));
            return 1000;
        }
        break;
    case 9:
        if (QxSpxBrep const* brep = my_As<QxSpxBrep>(object)) {
            QX_IGESW_CHECK(WriteBrep(brep, sub, use, de));
            return 1000;
        }
        break;
    case 10:
        if (QxSpxNMTBrep const* brep = my_As<QxSpxNMTBrep>(object)) {
            QX_IGESW_CHECK(WriteNMTBrep(brep, sub, use, de));
            return 1000;
        }
        break;
    case 11:
        if (QxSpxIgesCollection const* collection = my_As<QxSpxIgesCollection>(object))
            return writeCollection(collection);
        break;
    case 12:
        // The members' names are not written.
        if (QxSpxVdafsCollection const* collection = my_As<QxSpxVdafsCollection>(object))
            return writeCollection(collection);
        break;
    case 14:
        if (QxSpxAssemblyInstance const* instance = my_As<QxSpxAssemblyInstance>(object)) {
            QX_IGESW_CHECK(WriteAssemblyInstance(instance, sub, use, de));
            return 1000;
        }
        break;
    default:
        break;
    }
    // Transformed objects, annotations, lone trim loops, coloured collections
    // and meshes have no IGES entity here.
    return QX_IGESW_FAIL(1001);
}

long QxSpxIgesCreator::WriteCollection(QxStdVector<unsigned int> const& members, unsigned int sub, unsigned int use,
                                       QxSpxAttribute const* attributes, unsigned int& de)
{
    return QxIgesWriteSubfigure(*this, QxStdString(""), members, sub, use, attributes, de);
}
