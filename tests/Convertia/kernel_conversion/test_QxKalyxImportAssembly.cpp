// Neutral assemblies into kernel assemblies: one kernel assembly per neutral
// assembly, shared by its instances, holding its members as B-reps; a member
// that fails is logged and left out; a receptacle that opens the instances
// gets their contents; what nobody keeps is freed (the leak checker watches).

#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/NeutralTestSupport.h"

#include "QxIges.h"
#include "QxSpxCollection.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAxis2Placement.h"
#include "GkPrimitiveCreation.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

// A system whose axes are stored as given, unit or not: the neutral record's
// own setters make them unit, but a record filled directly need not be.
QxSpxCoordinateSystem* SystemAsStored(point const& origin, point const& x, point const& y, point const& z)
{
    static_assert(sizeof(QxCoordinateSystem) == 4 * sizeof(point) &&
                      std::is_trivially_copyable<QxCoordinateSystem>::value,
                  "a placement is its origin and three axes");
    point const stored[4] = {origin, x, y, z};
    QxCoordinateSystem system;
    std::memcpy(static_cast<void*>(&system), stored, sizeof stored);
    return new QxSpxCoordinateSystem(system);
}

QxSpxAttribute* Named(char const* text)
{
    QxSpxNameProperty* name = new QxSpxNameProperty;
    EXPECT_EQ(name->SetName(text), 1000);
    return name;
}

struct AssemblyImport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    QxNoIdentifier id;

    // A point at (1, 2, 3), a system at (5, 0, 0) with axes of lengths 3,
    // 0.5 and 2, and a system with a zero axis, identified as 42, which
    // cannot be converted.
    QxSpxAssembly* Part()
    {
        QxSpxAssembly* part = new QxSpxAssembly;
        EXPECT_EQ(part->AddObject(new QxSpxPoint(1, 2, 3)), 1000);
        EXPECT_EQ(part->AddObject(SystemAsStored(neutral_test::P(5, 0, 0), neutral_test::P(3, 0, 0),
                                                 neutral_test::P(0, 0.5, 0), neutral_test::P(0, 0, 2))),
                  1000);
        QxSpxCoordinateSystem* broken = SystemAsStored(neutral_test::P(0, 0, 0), neutral_test::P(0, 0, 0),
                                                       neutral_test::P(0, 1, 0), neutral_test::P(0, 0, 1));
        broken->AddAttribute(new QxSpxIdProperty(new QxGTIgesIdentifier(42)));
        EXPECT_EQ(part->AddObject(broken), 1000);
        return part;
    }

    // One import of the instances, in order; each is deleted after it.
    void Import(std::initializer_list<QxSpxAssemblyInstance*> instances)
    {
        {
            QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
            ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
            for (QxSpxAssemblyInstance* instance : instances) {
                EXPECT_EQ(importer.PassAssemblyInstance(id, instance), 1000);
                // The members were converted once and are no longer needed.
                EXPECT_EQ(instance->End() - instance->Begin(), 0);
            }
        }
        for (QxSpxAssemblyInstance* instance : instances)
            delete instance;
    }
};

} // namespace

TEST_F(AssemblyImport, InstancesOfOneAssemblyShareOneKernelAssembly)
{
    receptacle.keepInstances = true;
    QxSpxAssemblyInstance* left = new QxSpxAssemblyInstance(Part());
    left->AddAttribute(Named("left"));
    QxSpxAssemblyInstance* right = nullptr;
    ASSERT_EQ(left->MakeCopy(right), 1000);
    right->ResetAttributes(Named("right"));
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 along(identity, 4, 0, 0);
    ASSERT_EQ(right->Transform(&along.matrix), 1000);
    Import({left, right});
    EXPECT_TRUE(receptacle.exceptions.empty());
    // The message, then the reason on a line of its own.
    EXPECT_EQ(logger.Count("Could not add object 42 to assembly:", 5), 1);
    ASSERT_EQ(receptacle.instances.size(), 2u);
    GkAssemblyInstance const* first = receptacle.instances[0];
    GkAssemblyInstance const* second = receptacle.instances[1];
    EXPECT_STREQ(first->GetName(), "left");
    EXPECT_STREQ(second->GetName(), "right");
    EXPECT_NEAR((first->GetPlacement().GetOrigin() - GkVector3d(0, 0, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((second->GetPlacement().GetOrigin() - GkVector3d(4, 0, 0)).Length(), 0, 1e-12);
    ASSERT_NE(first->GetAssembly(), nullptr);
    EXPECT_EQ(first->GetAssembly(), second->GetAssembly());
    GkAssembly const* shared = first->GetAssembly();
    EXPECT_STREQ(shared->GetName(), "TODO: Add name");
    GkTA<GkSAGObject*> members(context);
    ASSERT_EQ(shared->GetComponents(members), 1000);
    ASSERT_EQ(members.GetSize(), 2u); // the point and the good system
    for (unsigned long i = 0; i < members.GetSize(); ++i) {
        ASSERT_TRUE(members[i]->IsKindOf(16011));
        EXPECT_EQ(static_cast<GkBrep*>(members[i])->ValidatePointers(), 1000);
    }
    GkTA<GkVertex*> corners(context);
    ASSERT_EQ(static_cast<GkBrep*>(members[1])->GetShellVertices(corners), 1000);
    ASSERT_EQ(corners.GetSize(), 4u);
    // Origin, then the ends of unit axes, X twice as far out.
    GkVector3d const expected[4] = {{5, 0, 0}, {7, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((corners[i]->GetPoint() - expected[i]).Length(), 0, 1e-12) << i;
}

TEST_F(AssemblyImport, OpenedInstancesDeliverTheirContentsPlaced)
{
    QxSpxAssemblyInstance* placed = new QxSpxAssemblyInstance(Part());
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 along(identity, 0, 10, 0);
    ASSERT_EQ(placed->Transform(&along.matrix), 1000);
    Import({placed});
    ASSERT_EQ(receptacle.pointsPassed.size(), 1u);
    EXPECT_NEAR((receptacle.pointsPassed[0] - GkVector3d(1, 12, 3)).Length(), 0, 1e-12);
    ASSERT_EQ(receptacle.systemsPassed.size(), 1u);
    RecordingReceptacle::System const& s = receptacle.systemsPassed[0];
    EXPECT_NEAR((s.origin - GkVector3d(5, 10, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((s.x - GkVector3d(1, 0, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((s.y - GkVector3d(0, 1, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((s.z - GkVector3d(0, 0, 1)).Length(), 0, 1e-12);
}

TEST_F(AssemblyImport, CollectionMembersCarryAnIdentifierMadeFromTheirKey)
{
    receptacle.keepInstances = true;
    QxSpxIgesCollection* group = new QxSpxIgesCollection(true);
    group->AddAttribute(new QxSpxIdProperty(new QxGTIgesIdentifier(5)));
    ASSERT_EQ(group->AddObject(7, new QxSpxPoint(0, 0, 1)), 1000);
    QxSpxAssembly* part = new QxSpxAssembly;
    ASSERT_EQ(part->AddObject(group), 1000);
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(part);
    Import({instance});
    ASSERT_EQ(receptacle.instances.size(), 1u);
    GkTA<GkSAGObject*> members(context);
    ASSERT_EQ(receptacle.instances[0]->GetAssembly()->GetComponents(members), 1000);
    ASSERT_EQ(members.GetSize(), 1u);
    GkAttribute* idAttribute = members[0]->FindAttribute(9511);
    ASSERT_NE(idAttribute, nullptr);
    ASSERT_TRUE(idAttribute->IsKindOf(12957));
    QxAbstractIdentifier const* made = static_cast<QxKalyxIdAttribute*>(idAttribute)->GetId();
    ASSERT_NE(made, nullptr);
    QxStdString name = made->GetName();
    ASSERT_EQ(QxFOIsOkay(name), 1000);
    EXPECT_EQ(std::string(name.c_str()), "7 (5)");
}

TEST_F(AssemblyImport, AnAssemblyPlacedInsideItselfIsLeftOut)
{
    QxSpxAssembly* looped = new QxSpxAssembly;
    QxSpxAssemblyInstance* outer = new QxSpxAssemblyInstance(looped);
    ASSERT_EQ(looped->AddObject(new QxSpxPoint(1, 1, 1)), 1000);
    ASSERT_EQ(looped->AddObject(new QxSpxAssemblyInstance(looped)), 1000);
    Import({outer});
    std::vector<std::string> const errors = logger.AtSeverity(5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not add object to assembly", 0), 0u) << errors[0];
    ASSERT_EQ(receptacle.pointsPassed.size(), 1u);
    EXPECT_NEAR((receptacle.pointsPassed[0] - GkVector3d(1, 1, 1)).Length(), 0, 1e-12);
}

namespace {

// Opens instances through the base but refuses the points found in them, so
// that opening an instance fails half way.
struct PointRefusingReceptacle : RecordingReceptacle {
    long PassPoint(QxAbstractIdentifier const&, GkVector3d const&) override { return 1077; }
};

} // namespace

// A refused instance is not the receptacle's: the import frees it, and its
// assembly once nothing places it (the leak checker watches). The assembly
// stays known, so a later instance of it is served the same one.
TEST_F(AssemblyImport, ARefusedInstanceIsFreedWithTheImport)
{
    struct Case {
        char const* what;
        bool refuseAll;   // the receptacle answers a refusal outright
        long expected;    // what the import answers for the refused instance
    };
    Case const cases[] = {
        {"refused outright", true, 1077},
        {"refused while being opened", false, 1001},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PointRefusingReceptacle refusing;
        std::size_t members = 0;
        {
            QxSpxImporterToKalyxReceptacle importer(context, logger, refusing, nullptr);
            ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
            QxSpxAssemblyInstance* first = new QxSpxAssemblyInstance(Part());
            QxSpxAssemblyInstance* second = nullptr;
            ASSERT_EQ(first->MakeCopy(second), 1000);
            if (c.refuseAll)
                refusing.answer = 1077;
            EXPECT_EQ(importer.PassAssemblyInstance(id, first), c.expected);
            EXPECT_EQ(refusing.refusedInstances.size(), c.refuseAll ? 1u : 0u);
            EXPECT_TRUE(refusing.instances.empty());
            refusing.answer = 1000;
            refusing.keepInstances = true;
            EXPECT_EQ(importer.PassAssemblyInstance(id, second), 1000);
            ASSERT_EQ(refusing.instances.size(), 1u);
            GkTA<GkSAGObject*> components(context);
            ASSERT_EQ(refusing.instances[0]->GetAssembly()->GetComponents(components), 1000);
            members = components.GetSize();
            delete first;
            delete second;
        }
        EXPECT_EQ(members, 2u); // the point and the good system, converted once
    }
}

// Flattening moves a copy by every open instance, innermost first: its
// placement, then its scale. An instance that neither moves nor scales
// leaves every point exactly where it was.
TEST(AssemblyStack, InstancesMoveAndScaleInnermostFirstAndTheIdentityLeavesPointsExact)
{
    GkContext context{1000, 200, 200, 200};
    GkAxis2Placement const identity;
    GkAxis2Placement shifted;
    shifted.Translate(GkVector3d(10.0, 0.0, 0.0));
    struct Case {
        char const* name;
        std::vector<std::pair<GkAxis2Placement, GkVector3d>> instances; // outermost first
        GkVector3d scale, offset;                                       // expected p -> scale * p + offset
    };
    GkVector3d const one(1.0, 1.0, 1.0), two(2.0, 2.0, 2.0), zero(0.0, 0.0, 0.0);
    std::vector<Case> const cases = {
        {"identity", {{identity, one}}, one, zero},
        {"two identities", {{identity, one}, {identity, one}}, one, zero},
        {"moved outside a scaled one", {{shifted, one}, {identity, two}}, two, GkVector3d(10.0, 0.0, 0.0)},
        {"scaled outside a moved one", {{identity, two}, {shifted, one}}, two, GkVector3d(20.0, 0.0, 0.0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkBrep* made = GkPrimitiveCreation::CreateRectangle(context, 1e-6, 0.3, 0.7, identity);
        ASSERT_NE(made, nullptr);
        QxStdAutoPtr<GkBrep> brep(made);
        GkTA<GkVertex*> vertices(context);
        ASSERT_EQ(1000, brep->GetVertices(vertices));
        ASSERT_EQ(4u, vertices.GetSize());
        std::vector<GkVector3d> before;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            before.push_back(vertices[i]->GetPoint());
        std::vector<GkAssemblyInstance*> held;
        QxGkAssemblyInstanceStack stack;
        for (auto const& placed : c.instances) {
            held.push_back(new (context) GkAssemblyInstance(nullptr, nullptr, placed.first, placed.second, 0));
            ASSERT_EQ(1000, stack.Push(held.back()));
        }
        EXPECT_EQ(1000, stack.Transform(brep.get()));
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            GkVector3d const p = vertices[i]->GetPoint();
            GkVector3d const q(c.scale.x * before[i].x + c.offset.x, c.scale.y * before[i].y + c.offset.y,
                               c.scale.z * before[i].z + c.offset.z);
            EXPECT_EQ(q.x, p.x) << i;
            EXPECT_EQ(q.y, p.y) << i;
            EXPECT_EQ(q.z, p.z) << i;
        }
        for (GkAssemblyInstance* instance : held)
            delete instance;
    }
}

// The kernel assembly refused its memory: the assembly's entry leaves the
// import's map settled, so the next instance and the import's end walk it
// (they stopped the process on its unsettled state).
TEST_F(AssemblyImport, AnAssemblyRefusedItsMemoryLeavesTheImportUsable)
{
    receptacle.keepInstances = true;
    QxSpxAssemblyInstance* refused = new QxSpxAssemblyInstance(Part());
    QxSpxAssemblyInstance* next = new QxSpxAssemblyInstance(Part());
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
        // The kernel assembly is the instance's first kernel allocation.
        gkos_SetAllocationFailures(1);
        long status = 1000;
        try {
            status = importer.PassAssemblyInstance(id, refused);
        } catch (std::bad_alloc const&) {
            status = 1002;
        }
        gkos_SetAllocationFailures(0);
        EXPECT_NE(status, 1000);
        EXPECT_TRUE(receptacle.instances.empty());
        EXPECT_EQ(importer.PassAssemblyInstance(id, next), 1000);
    }
    ASSERT_EQ(receptacle.instances.size(), 1u);
    GkTA<GkSAGObject*> members(context);
    ASSERT_EQ(receptacle.instances[0]->GetAssembly()->GetComponents(members), 1000);
    EXPECT_EQ(members.GetSize(), 2u);
    delete refused;
    delete next;
}

// The import's end looks for assemblies no instance places any more; the
// copy of a placed assembly's users is refused its memory there. The end
// may not throw (it ended the process): the assembly has a user, so it
// stays with the instance the receptacle kept.
TEST_F(AssemblyImport, AnImportEndingOutOfMemoryKeepsThePlacedAssemblies)
{
    receptacle.keepInstances = true;
    QxSpxAssemblyInstance* kept = new QxSpxAssemblyInstance(Part());
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
        ASSERT_EQ(importer.PassAssemblyInstance(id, kept), 1000);
        gkos_SetAllocationFailures(1);
    }
    gkos_SetAllocationFailures(0);
    ASSERT_EQ(receptacle.instances.size(), 1u);
    ASSERT_NE(receptacle.instances[0]->GetAssembly(), nullptr);
    GkTA<GkSAGObject*> members(context);
    ASSERT_EQ(receptacle.instances[0]->GetAssembly()->GetComponents(members), 1000);
    EXPECT_EQ(members.GetSize(), 2u);
    delete kept;
}
