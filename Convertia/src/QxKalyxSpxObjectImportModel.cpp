// The neutral-model path of the import: neutral objects into kernel objects
// gathered in a list, for assemblies, collections, the components of a failed
// trim, and the trimmed surfaces and solids a reader passes. What a list holds
// is the list's until it is handed over or placed in a kernel assembly.

#include "QxKalyxSpxObject.h"

#include "QxKalyxSpxObjectInternal.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxGeneric.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkEdge.h"
#include "GkFace.h"

#include <new>

namespace {

// A fresh B-rep the caller guards; null when it cannot be allocated.
GkBrep* my_NewBrep(GkContext const& context) { return new (context) GkBrep; }

// The neutral attributes and the major type onto a kernel object made for
// the list, which then takes it; on failure the object goes.
long my_MarkAndAppend(QxSpxToKalyx& converter, QxSpxObject const* neutral, GkBrep* made, bool attributes,
                      QxStdVector<GkTopology*>& list)
{
    QxStdAutoPtr<GkBrep> held(made);
    if (attributes)
        QXKALYXSPX_CHECK(converter.ConvertAttributes(neutral, made));
    QXKALYXSPX_CHECK(AddTypeAttribute(neutral, made));
    QXKALYXSPX_CHECK(QxKalyxSpxAppend<GkTopology>(list, held.release()));
    return 1000;
}

// The B-reps and instances an assembly holds, then the assembly itself.
// Deleting a held instance lets go of the assembly it places.
void my_DeleteAssemblyAndChildren(GkAssembly* assembly)
{
    GkTA<GkSAGObject*> children(*assembly->GetContext());
    assembly->GetComponents(children);
    for (unsigned long i = 0; i < children.GetSize(); ++i)
        delete children[i];
    delete assembly;
}

// A copy of the users that is refused its memory had a user to copy: an
// empty list copies without allocating.
bool my_IsUnused(GkAssembly const* assembly)
{
    GkTA<GkAssemblyInstance*> users(*assembly->GetContext());
    try {
        assembly->GetAssemblyInstances(users);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return users.GetSize() == 0;
}

// The members of a collection, each as a copy that carries an identifier
// and the collection's attributes (the collection's winning).
template <class Collection>
long my_ConvertMembers(QxSpxToKalyx& converter, Collection const* collection, QxStdVector<GkTopology*>& list)
{
    if (!collection)
        return QxKalyxSpxReport(1006, __LINE__);
    for (auto const* entry = collection->Begin(); entry != collection->End(); ++entry) {
        if (!entry->second)
            continue;
        QxSpxObject* copy = nullptr;
        long status = entry->second->MakeCopy(copy);
        QxStdAutoPtr<QxSpxObject> held(copy);
        if (status == 1000 && !copy)
            status = 1002;
        QXKALYXSPX_CHECK(status);
        QXKALYXSPX_CHECK(AddNewIdIfNeeded(entry->first, collection, copy));
        QxSpxAttribute* merged = nullptr;
        QXKALYXSPX_CHECK(MergeAttributeLists(collection->GetFirstAttribute(), copy->GetFirstAttribute(), true, merged));
        copy->ResetAttributes(merged);
        QXKALYXSPX_CHECK(converter.ConvertObject(copy, list));
    }
    return 1000;
}

} // namespace

void FigureOutWhichIdToUse(QxSpxObject const* object, QxAbstractIdentifier const*& id)
{
    if (id)
        return;
    QxSpxIdProperty const* own = object ? FindAttribute<QxSpxIdProperty>(object->GetFirstAttribute()) : nullptr;
    if (own && own->GetId()) {
        id = own->GetId();
        return;
    }
    static QxNoIdentifier const none;
    id = &none;
}

void QxKalyxDeleteAssemblyInstance(GkAssemblyInstance* instance)
{
    if (!instance)
        return;
    GkAssembly* placed = instance->GetAssembly();
    delete instance;
    if (!placed || !my_IsUnused(placed))
        return;
    GkTA<GkSAGObject*> children(*placed->GetContext());
    placed->GetComponents(children);
    for (unsigned long i = 0; i < children.GetSize(); ++i) {
        if (children[i]->IsKindOf(16056))
            QxKalyxDeleteAssemblyInstance(static_cast<GkAssemblyInstance*>(children[i]));
        else
            delete children[i];
    }
    delete placed;
}

QxSpxToKalyx::~QxSpxToKalyx()
{
    // An assembly no instance places any more was handed to nobody (the
    // receptacle flattened or dropped its instances): it is the import's to
    // free. Freeing one may leave the assemblies it placed unused in turn.
    bool freed = true;
    while (freed) {
        freed = false;
        for (auto* entry = m_Assemblies.begin(); entry != m_Assemblies.end(); ++entry) {
            GkAssembly* assembly = entry->second;
            if (!assembly || !my_IsUnused(assembly))
                continue;
            entry->second = nullptr;
            // A destructor must not throw: an assembly whose components
            // the heap gives out listing stays listed, for a later pass.
            try {
                my_DeleteAssemblyAndChildren(assembly);
            } catch (std::bad_alloc const&) {
                entry->second = assembly;
                continue;
            }
            freed = true;
        }
    }
}

// ---------------------------------------------------------------------------

long QxSpxToKalyx::ConvertObject(QxSpxObject const* object, QxStdVector<GkTopology*>& list)
{
    if (!object)
        return QxKalyxSpxReport(1006, __LINE__);
    long status = 1000;
    switch (object->GetMajorType()) {
    case 1:
        status = ConvertPoint(static_cast<QxSpxPoint const*>(object), list);
        break;
    case 2:
        status = ConvertCoordinateSystem(static_cast<QxSpxCoordinateSystem const*>(object), list);
        break;
    case 4:
        status = ConvertCurve(static_cast<QxSpxCurve const*>(object), list, nullptr);
        break;
    case 5:
        status = ConvertSurface(static_cast<QxSpxSurface const*>(object), list, nullptr);
        break;
    case 7:
        status = ConvertTrimmedSurface(static_cast<QxSpxTrimmedSurface const*>(object), list, nullptr);
        break;
    case 8:
    case 9:
    case 10:
        status = ConvertSolid(static_cast<QxSpxAbstractSolid const*>(object), list, nullptr);
        break;
    case 11:
        status = ConvertCollection(static_cast<QxSpxIgesCollection const*>(object), list);
        break;
    case 12:
        status = ConvertCollection(static_cast<QxSpxVdafsCollection const*>(object), list);
        break;
    case 14:
        status = ConvertAssemblyInstance(static_cast<QxSpxAssemblyInstance const*>(object), list);
        break;
    default:
        // Transformed objects, annotations, trim loops, coloured collections
        // and meshes have no kernel form on this path.
        break;
    }
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

long QxSpxToKalyx::ConvertPoint(QxSpxPoint const* point, QxStdVector<GkTopology*>& list)
{
    if (!m_rReceptacle.ShouldMakePoints())
        return 1000;
    GkBrep* made = my_NewBrep(m_rKalyxContext);
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    QxStdAutoPtr<GkBrep> held(made);
    ::point const& p = point->GetPoint();
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    QXKALYXSPX_CHECK(made->MakeShellVertex(made->GetInfiniteRegion(), GkVector3d(p.x, p.y, p.z), shell, vertex));
    QXKALYXSPX_CHECK(my_MarkAndAppend(*this, point, held.release(), true, list));
    return 1000;
}

long QxSpxToKalyx::ConvertCoordinateSystem(QxSpxCoordinateSystem const* system, QxStdVector<GkTopology*>& list)
{
    if (!m_rReceptacle.ShouldMakeCoordinateSystems())
        return 1000;
    point const& o = system->GetOrigin();
    GkVector3d const origin(o.x, o.y, o.z);
    point const* given[3] = {&system->GetXAxis(), &system->GetYAxis(), &system->GetZAxis()};
    GkVector3d axes[3];
    for (int i = 0; i < 3; ++i) {
        axes[i] = GkVector3d(given[i]->x, given[i]->y, given[i]->z);
        // The hand-over finds the axes again by their lengths (the X end
        // twice as far out as the others): axes of other lengths would not
        // be found.
        QXKALYXSPX_CHECK(axes[i].Unitize());
    }
    GkVector3d const corners[4] = {origin, origin + 2.0 * axes[0], origin + axes[1], origin + axes[2]};
    GkBrep* made = my_NewBrep(m_rKalyxContext);
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    QxStdAutoPtr<GkBrep> held(made);
    for (GkVector3d const& corner : corners) {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        QXKALYXSPX_CHECK(made->MakeShellVertex(made->GetInfiniteRegion(), corner, shell, vertex));
    }
    QXKALYXSPX_CHECK(my_MarkAndAppend(*this, system, held.release(), true, list));
    return 1000;
}

long QxSpxToKalyx::ConvertCurve(QxSpxCurve const* curve, QxStdVector<GkTopology*>& list,
                                QxAbstractIdentifier const* id)
{
    if (!m_rReceptacle.ShouldMakeCurves())
        return 1000;
    ++m_nCurvesFound;
    FigureOutWhichIdToUse(curve, id);
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(4), *id);
    GkBSplineCurve* piece = nullptr;
    QXKALYXSPX_CHECK(QxSpxObjectToKalyx::ConvertCurve(3, curve, piece));
    GkBrep* made = my_NewBrep(m_rKalyxContext);
    if (!made) {
        delete piece;
        return QxKalyxSpxReport(1002, __LINE__);
    }
    QxStdAutoPtr<GkBrep> held(made);
    GkEdge* edge = nullptr;
    long status = made->CreateWireEdgeFromCurve(piece, piece->GetNaturalInterval(), edge);
    if (status != 1000) {
        // The curve is the edge's once the edge has it.
        if (!piece->GetOwner())
            delete piece;
        return QxKalyxSpxReport(status, __LINE__);
    }
    QXKALYXSPX_CHECK(my_MarkAndAppend(*this, curve, held.release(), true, list));
    ++m_nCurvesCreated;
    return 1000;
}

long QxSpxToKalyx::ConvertSurface(QxSpxSurface const* surface, QxStdVector<GkTopology*>& list,
                                  QxAbstractIdentifier const* id)
{
    if (m_rReceptacle.ShouldAllSurfacesBeBreps() ? !m_rReceptacle.ShouldMakeBreps()
                                                 : !m_rReceptacle.ShouldMakeSurfaces())
        return 1000;
    ++m_nSurfacesFound;
    FigureOutWhichIdToUse(surface, id);
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(5), *id);
    GkBrep* made = nullptr;
    QXKALYXSPX_CHECK(QxSpxObjectToKalyx::ConvertSurface(surface, made));
    // The one-face B-rep carries the surface's attributes already.
    QXKALYXSPX_CHECK(my_MarkAndAppend(*this, surface, made, false, list));
    ++m_nSurfacesCreated;
    return 1000;
}

long QxSpxToKalyx::ConvertTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, QxStdVector<GkTopology*>& list,
                                         QxAbstractIdentifier const* id)
{
    if (!m_rReceptacle.ShouldMakeBreps())
        return 1000;
    ++m_nTrimmedSurfacesFound;
    FigureOutWhichIdToUse(trimmedSurface, id);
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(6), *id);
    GkBrep* made = nullptr;
    long const converted = QxSpxObjectToKalyx::ConvertTrimmedSurface(trimmedSurface, made);
    if (converted == 1000) {
        QXKALYXSPX_CHECK(my_MarkAndAppend(*this, trimmedSurface, made, false, list));
        QXKALYXSPX_CHECK(m_rMessageLogger.SendEntityCreated());
        ++m_nTrimmedSurfacesCreated;
        return 1000;
    }
    QXKALYXSPX_CHECK(m_rReceptacle.PassException(*id, QxMessageEntityType(6), converted));
    QXKALYXSPX_CHECK(m_rMessageLogger.SendEntityNotCreated(converted));
    if (!m_rReceptacle.ShouldMakeComponentsOfFailedTrim())
        return 1000;
    // What can still be had of it; each piece stands or falls on its own.
    ConvertSurface(trimmedSurface->GetSurface(), list, id);
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmedSurface->GetTrimLoops();
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        if (loops[i] && loops[i]->GetModelSpaceLoop())
            ConvertCurve(loops[i]->GetModelSpaceLoop(), list, id);
    return 1000;
}

long QxSpxToKalyx::ConvertSolid(QxSpxAbstractSolid const* solid, QxStdVector<GkTopology*>& list,
                                QxAbstractIdentifier const* id)
{
    if (!m_rReceptacle.ShouldMakeBreps())
        return 1000;
    if (!m_rReceptacle.ShouldAllSolidsBeSolids()) {
        // Every face arrives as a trimmed surface of its own.
        QxStdVector<QxSpxTrimmedSurface*> faces;
        long status = solid->MakeTrimmedSurfaces(faces);
        long const checked = QxFOIsOkay(faces);
        if (status == 1000)
            status = checked;
        QxStdVector<QxSpxTrimmedSurface*> none;
        QxKalyxSpxOwned<QxSpxTrimmedSurface> owned{checked == 1000 ? faces : none};
        QXKALYXSPX_CHECK(status);
        for (std::uint32_t i = 0; i < faces.size(); ++i)
            QXKALYXSPX_CHECK(ConvertTrimmedSurface(faces[i], list, id));
        return 1000;
    }
    ++m_nBrepsFound;
    FigureOutWhichIdToUse(solid, id);
    QxMessageEntityIdentifierWrapper entity(m_rMessageLogger, QxMessageEntityType(7), *id);
    int const major = solid->GetMajorType();
    GkBrep* made = nullptr;
    if (m_rReceptacle.ShouldAllSolidsBeExploded() || major == 8 || major == 10) {
        long const status = CreateExplodedBrep(*id, solid, false, made);
        if (status != 1000) {
            delete made;
            return QxKalyxSpxReport(status, __LINE__);
        }
        ++m_nBrepsCreated;
        if (made)
            QXKALYXSPX_CHECK(my_MarkAndAppend(*this, solid, made, false, list));
        return 1000;
    }
    long converted = 1001;
    if (FindAttribute<QxSpxExplodedProperty>(solid->GetFirstAttribute()))
        converted = CreateExplodedBrep(*id, solid, true, made);
    else if (major == 9)
        converted = QxSpxObjectToKalyx::ConvertBrep(static_cast<QxSpxBrep const*>(solid), made);
    if (converted == 1000 && !made)
        converted = 1001;
    if (converted == 1000) {
        QXKALYXSPX_CHECK(my_MarkAndAppend(*this, solid, made, false, list));
        QXKALYXSPX_CHECK(m_rMessageLogger.SendEntityCreated());
        ++m_nBrepsCreated;
        return 1000;
    }
    delete made;
    made = nullptr;
    QXKALYXSPX_CHECK(m_rReceptacle.PassException(*id, QxMessageEntityType(7), converted));
    QXKALYXSPX_CHECK(m_rMessageLogger.SendEntityNotCreated(converted));
    if (!m_rReceptacle.ShouldMakeFacesOfFailedBrep())
        return 1000;
    long const status = CreateExplodedBrep(*id, solid, true, made);
    if (status != 1000) {
        delete made;
        return QxKalyxSpxReport(status, __LINE__);
    }
    ++m_nBrepsCreated;
    // No type attribute: the faces are what is left of a solid.
    if (made)
        QXKALYXSPX_CHECK(QxKalyxSpxAppend<GkTopology>(list, made));
    return 1000;
}

long QxSpxToKalyx::ConvertMesh(QxSpxMesh const*, QxStdVector<GkTopology*>&, QxAbstractIdentifier const*)
{
    // Meshes have no kernel form here: nothing is added.
    return 1000;
}

long QxSpxToKalyx::ConvertCollection(QxSpxIgesCollection const* collection, QxStdVector<GkTopology*>& list)
{
    QXKALYXSPX_CHECK(my_ConvertMembers(*this, collection, list));
    return 1000;
}

long QxSpxToKalyx::ConvertCollection(QxSpxVdafsCollection const* collection, QxStdVector<GkTopology*>& list)
{
    QXKALYXSPX_CHECK(my_ConvertMembers(*this, collection, list));
    return 1000;
}

// ---------------------------------------------------------------------------

long QxSpxToKalyx::CreateAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance)
{
    QxStdVector<GkTopology*> list;
    QxKalyxSpxOwned<GkTopology> owned{list};
    if (ConvertAssemblyInstance(instance, list) != 1000)
        return 1000; // the failure's trail of reports stands
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        GkTopology* object = list[i];
        QXKALYXSPX_CHECK(qx_assert2(object && object->GetType() == 16056, "QxKalyxSpxObject", __LINE__, 1005L));
        // A receptacle that refuses the instance has not taken it: it stays in
        // the list and is freed here, which leaves its assembly unused and so
        // freed with the import.
        QXKALYXSPX_CHECK(
            m_rReceptacle.PassAssemblyInstance(id, static_cast<GkAssemblyInstance*>(static_cast<GkSAGObject*>(object))));
        list[i] = nullptr;
    }
    return 1000;
}

long QxSpxToKalyx::ConvertAssemblyInstance(QxSpxAssemblyInstance const* instance, QxStdVector<GkTopology*>& list)
{
    if (!instance || !instance->GetAssembly())
        return QxKalyxSpxReport(1006, __LINE__);
    GkAssembly* assembly = nullptr;
    QXKALYXSPX_CHECK(ConvertAssembly(instance->GetAssembly(), assembly));
    GkAxis2Placement placement;
    bool mirrored = false;
    GkVector3d scale(1, 1, 1);
    QXKALYXSPX_CHECK(ConvertTransformation(*instance->GetTransform(), placement, mirrored, scale));
    QxSpxNameProperty const* named = FindAttribute<QxSpxNameProperty>(instance->GetFirstAttribute());
    QxStdString name(named ? named->GetName() : QxStdString(""));
    QXKALYXSPX_CHECK(QxFOIsOkay(name));
    // The instance registers itself with the assembly it places.
    GkAssemblyInstance* made = new (*assembly->GetContext())
        GkAssemblyInstance(const_cast<char*>(name.c_str()), assembly, placement, scale, mirrored ? 1 : 0);
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    QxStdAutoPtr<GkAssemblyInstance> held(made);
    QXKALYXSPX_CHECK(ConvertAttributes(instance, made));
    QXKALYXSPX_CHECK(QxKalyxSpxAppend<GkTopology>(list, held.release()));
    return 1000;
}

long QxSpxToKalyx::ConvertAssembly(QxSpxAssembly const* assembly, GkAssembly*& result)
{
    if (!assembly)
        return QxKalyxSpxReport(1006, __LINE__);
    auto* known = m_Assemblies.find(assembly);
    if (known != m_Assemblies.end()) {
        // An entry without a kernel assembly is one being converted: a
        // damaged file can place an assembly inside itself.
        if (!known->second)
            return QxKalyxSpxReport(1001, __LINE__);
        result = known->second;
        return 1000;
    }
    m_Assemblies[assembly] = nullptr;
    QXKALYXSPX_CHECK(QxFOIsOkay(m_Assemblies));
    // Until the map has it, the assembly and what it holds are this call's.
    struct Guard {
        QxStdMap<QxSpxAssembly const*, GkAssembly*>& map;
        QxSpxAssembly const* key;
        GkAssembly* assembly;
        ~Guard()
        {
            if (!key)
                return;
            map.erase(key);
            // Moving the later entries down cannot fail: the check only
            // settles the map, which the import walks again when it ends.
            QxFOIsOkay(map);
            if (assembly)
                my_DeleteAssemblyAndChildren(assembly);
        }
    } guard{m_Assemblies, assembly, nullptr};
    GkAssembly* made = new (m_rKalyxContext) GkAssembly(const_cast<char*>("TODO: Add name"));
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    guard.assembly = made;
    for (QxSpxObject* const* member = assembly->Begin(); member != assembly->End(); ++member) {
        QxStdVector<GkTopology*> parts;
        QxKalyxSpxOwned<GkTopology> owned{parts};
        long const status = ConvertObject(*member, parts);
        if (status != 1000) {
            QxStdString message("Could not add object ");
            QxSpxIdProperty const* id = *member ? FindAttribute<QxSpxIdProperty>((*member)->GetFirstAttribute()) : nullptr;
            if (id && id->GetId()) {
                message += id->GetId()->GetName();
                message += " ";
            }
            message += "to assembly";
            QXKALYXSPX_CHECK(QxFOIsOkay(message));
            QXKALYXSPX_CHECK(m_rMessageLogger.SendWithReason(QX_MESSAGE_ERROR, message, status));
            continue;
        }
        for (std::uint32_t i = 0; i < parts.size(); ++i) {
            QXKALYXSPX_CHECK(made->PostInsert(parts[i]));
            parts[i] = nullptr;
        }
    }
    m_Assemblies.find(assembly)->second = made;
    guard.key = nullptr;
    // Every later instance of this assembly is served the kernel one: the
    // neutral members are no longer needed.
    const_cast<QxSpxAssembly*>(assembly)->CleanMemory();
    result = made;
    return 1000;
}
