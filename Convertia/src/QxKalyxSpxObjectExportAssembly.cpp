// Kernel assemblies and their instances into neutral assemblies.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectExportInternal.h"

#include "QxCommon.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxStdAutoPtr.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkVertex.h"
#include "spx.h"

#include <cmath>

namespace {

// The neutral major type an import recorded on a B-rep standing for a point,
// a coordinate system or loose curves; 0 for a real B-rep.
long my_Marker(GkBrep const* brep)
{
    GkAttribute const* marker = brep->FindAttribute(9515);
    if (!marker || !marker->IsKindOf(12071))
        return 0;
    return static_cast<GkLongAttribute const*>(marker)->GetValue();
}

// Origin and the ends of the three axes, each axis made a unit vector.
long my_VerticesToSystem(GkTA<GkVertex*> const& vertices, point axes[4])
{
    if (vertices.GetSize() != 4)
        QXEXPORT_FAIL(1001);
    GkVector3d const origin = vertices[0]->GetPoint();
    axes[0] = QxConvertPoint(origin);
    for (unsigned long i = 1; i < 4; ++i) {
        GkVector3d axis = vertices[i]->GetPoint() - origin;
        if (axis.Unitize() != 1000)
            QXEXPORT_FAIL(1001);
        axes[i] = QxConvertVector(axis);
    }
    return 1000;
}

// One scale carries all three axes only when their sizes agree (a mirrored
// instance keeps its sign on one axis).
bool my_IsUniform(GkVector3d const& scale)
{
    double const x = std::fabs(scale.x), y = std::fabs(scale.y), z = std::fabs(scale.z);
    double const slack = 1e-12 * (x > 1.0 ? x : 1.0);
    return std::fabs(y - x) <= slack && std::fabs(z - x) <= slack;
}

// Appends an object the assembly takes over; one it cannot hold is deleted.
long my_Add(QxSpxAssembly* assembly, QxSpxObject* object)
{
    long const status = assembly->AddObject(object);
    if (status != 1000) {
        delete object;
        QXEXPORT_FAIL(status);
    }
    return 1000;
}

} // namespace

long QxKalyxToSpxObject::ConvertGkAssemblyInstance(GkAssemblyInstance const* instance, QxSpxAssemblyInstance*& result)
{
    result = nullptr;
    if (!instance)
        QXEXPORT_FAIL(1006);
    // A neutral instance scales uniformly; taking one axis's factor for all
    // three would write a different shape.
    if (!my_IsUniform(instance->GetScale()))
        return qxexport::Warn(1001, __LINE__, "Assembly instance with a non-uniform scale not exported");
    QxSpxAssembly* assembly = nullptr;
    QXEXPORT_CHECK(ConvertGkAssembly(instance->GetAssembly(), assembly));
    QxStdAutoPtr<QxSpxAssemblyInstance> made(new QxSpxAssemblyInstance(assembly));
    if (!made.get())
        QXEXPORT_FAIL(1002);
    {
        QxSpxStack local;
        rmatrix matrix;
        M_inirma(&matrix);
        if (M_getrma(&matrix, 3, 3, 0, 4, local()))
            QXEXPORT_FAIL(ConvertSpxErrorToGkStatus());
        instance->GetPlacement().GetMatrix(matrix.rows);
        QXEXPORT_CHECK(made->Transform(&matrix));
    }
    QXEXPORT_CHECK(made->Scale(instance->GetScale().x));
    QXEXPORT_CHECK(ConvertGkAttributes(instance, made.get()));
    char const* name = instance->GetName();
    if (name && *name && !FindAttribute<QxSpxNameProperty>(made->GetFirstAttribute())) {
        QxStdAutoPtr<QxSpxNameProperty> property(new QxSpxNameProperty());
        if (!property.get())
            QXEXPORT_FAIL(1002);
        QXEXPORT_CHECK(property->SetName(QxStdString(name)));
        made->AddAttribute(property.release());
    }
    result = made.release();
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkAssembly(GkAssembly const* assembly, QxSpxAssembly*& result)
{
    result = nullptr;
    if (!assembly)
        QXEXPORT_FAIL(1006);
    QxStdMap<GkAssembly const*, QxSpxAssembly*>::Entry* found = m_Assemblies.find(assembly);
    if (found != m_Assemblies.end()) {
        result = found->second;
        return 1000;
    }
    QxStdAutoPtr<QxSpxAssembly> made(new QxSpxAssembly());
    if (!made.get())
        QXEXPORT_FAIL(1002);
    if (assembly->GetName())
        QXEXPORT_CHECK(made->SetName(QxStdString(assembly->GetName())));
    GkTA<GkSAGObject*> components(*assembly->GetContext());
    QXEXPORT_CHECK(assembly->GetComponents(components));
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        GkSAGObject const* component = components[i];
        // An instance that cannot be written as it is placed is left out with
        // its warning; the rest of the assembly still goes out.
        if (component->GetType() == 16056 &&
            !my_IsUniform(static_cast<GkAssemblyInstance const*>(component)->GetScale())) {
            qxexport::Warn(1001, __LINE__, "Assembly instance with a non-uniform scale not exported");
            continue;
        }
        QXEXPORT_CHECK(AddAssemblyComponent(component, made.get()));
    }
    // The map holds a use of every assembly it records, so that a finished
    // assembly below a failed one stays alive for later instances.
    m_Assemblies[assembly] = made.get();
    QXEXPORT_CHECK(QxFOIsOkay(m_Assemblies));
    made->AddInstance();
    result = made.release();
    return 1000;
}

long QxKalyxToSpxObject::AddAssemblyComponent(GkSAGObject const* component, QxSpxAssembly* assembly)
{
    if (!component || !assembly)
        QXEXPORT_FAIL(1006);
    if (component->GetType() == 16056) {
        QxSpxAssemblyInstance* instance = nullptr;
        QXEXPORT_CHECK(ConvertGkAssemblyInstance(static_cast<GkAssemblyInstance const*>(component), instance));
        QXEXPORT_CHECK(my_Add(assembly, instance));
        return 1000;
    }
    if (component->GetType() != 16011)
        QXEXPORT_FAIL(1001);
    GkBrep const* brep = static_cast<GkBrep const*>(component);
    GkContext const& context = *brep->GetContext();
    switch (my_Marker(brep)) {
    case 1: {
        GkTA<GkVertex*> vertices(context);
        QXEXPORT_CHECK(brep->GetShellVertices(vertices));
        // A point B-rep without its vertex has nothing to write.
        if (vertices.GetSize() == 0)
            QXEXPORT_FAIL(1001);
        QxSpxPoint* p = nullptr;
        QXEXPORT_CHECK(ConvertGkPoint(vertices[0]->GetPoint(), p));
        QxStdAutoPtr<QxSpxPoint> held(p);
        QXEXPORT_CHECK(ConvertGkAttributes(brep, p));
        QXEXPORT_CHECK(my_Add(assembly, held.release()));
        return 1000;
    }
    case 2: {
        GkTA<GkVertex*> vertices(context);
        QXEXPORT_CHECK(brep->GetShellVertices(vertices));
        point axes[4];
        QXEXPORT_CHECK(my_VerticesToSystem(vertices, axes));
        QxStdAutoPtr<QxSpxCoordinateSystem> system(new QxSpxCoordinateSystem());
        if (!system.get())
            QXEXPORT_FAIL(1002);
        QXEXPORT_CHECK(system->SetSystem(axes[0], axes[1], axes[2], axes[3]));
        QXEXPORT_CHECK(ConvertGkAttributes(brep, system.get()));
        QXEXPORT_CHECK(my_Add(assembly, system.release()));
        return 1000;
    }
    case 4: {
        GkTA<GkEdge*> edges(context);
        QXEXPORT_CHECK(brep->GetWireEdges(edges));
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            QxSpxCurve* curve = nullptr;
            QXEXPORT_CHECK(ConvertGkCurve(edges[i]->GetCurve(), curve));
            QXEXPORT_CHECK(my_Add(assembly, curve));
        }
        return 1000;
    }
    default: {
        QxSpxAbstractSolid* solid = nullptr;
        long const status = ConvertGkBrep(brep, solid);
        if (status != 1000) {
            // A solid that came back with repaired loops is a failure here.
            delete solid;
            QXEXPORT_FAIL(status);
        }
        QXEXPORT_CHECK(my_Add(assembly, solid));
        return 1000;
    }
    }
}
