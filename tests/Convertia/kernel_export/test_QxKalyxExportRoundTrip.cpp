// Kernel solids out to neutral objects, written as IGES, read back and
// imported again: the same faces, edges and vertices and volumes, and the
// names and colours the file carries back. The reader's objects are looked at
// on their way into the kernel import; assembly instances come back as
// kernel instances of one shared kernel assembly.

#include "ExportFixtures.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "QxIgesWriter.h"
#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"
#include "QxSpxIges.h"
#include "QxSpxIgesWrite.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passes the reader's objects on to the kernel import and notes what the
// file gave them: the name and colour of each B-rep and each assembly
// instance's name.
class Tee : public QxSpxImporterInterface {
public:
    // The import is held by reference and is a local of Trip, while the Tee itself lives on in the
    // fixture. Once Trip has returned, only the noted vectors may be read; the Pass methods would
    // reach a dead object.
    explicit Tee(QxSpxImporterToKalyxReceptacle& kernel) : m_rKernel(kernel) {}
    long PassHeader(QxHeaderInfo const& header) override { return m_rKernel.PassHeader(header); }
    long PassTolerance(double tolerance) override { return m_rKernel.PassTolerance(tolerance); }
    long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int t, unsigned int b,
                          unsigned int f) override
    {
        return m_rKernel.PassEntityCounts(p, c, s, t, b, f);
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* brep) override
    {
        // Noted before it is passed on, so the entry is there even when the kernel import refuses
        // the B-rep.
        Note(brep);
        return m_rKernel.PassBrep(id, brep);
    }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance) override
    {
        // An instance without a name property still gets an empty entry, which keeps the index
        // equal to the instance's place in the file.
        QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(instance->GetFirstAttribute());
        instances.push_back(name ? name->GetName().c_str() : "");
        return m_rKernel.PassAssemblyInstance(id, instance);
    }

    std::vector<std::string> names;
    std::vector<GkVector3d> colours;
    std::vector<std::string> instances;

private:
    // Adds exactly one name and one colour for each call, so names[i] and colours[i] belong to the
    // same B-rep. A missing colour is noted as (-1, -1, -1), which cannot be mistaken for a
    // percentage.
    void Note(QxSpxObject const* object)
    {
        QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(object->GetFirstAttribute());
        names.push_back(name ? name->GetName().c_str() : "");
        QxSpxColor const* colour = FindAttribute<QxSpxColor>(object->GetFirstAttribute());
        colours.push_back(colour ? GkVector3d(colour->GetRed(), colour->GetGreen(), colour->GetBlue())
                                 : GkVector3d(-1, -1, -1));
    }
    QxSpxImporterToKalyxReceptacle& m_rKernel;
};

// What ExpectSame compares. The counts must agree exactly, whereas the volume is a computed double
// and is held to a relative tolerance.
struct Counts {
    unsigned long faces, edges, vertices;
    double volume;
    bool operator==(Counts const& o) const { return faces == o.faces && edges == o.edges && vertices == o.vertices; }
};

// The checks in here are EXPECT and not ASSERT because a function that returns a value cannot use
// ASSERT. A failing kernel call is therefore recorded and the remaining figures are still
// returned.
Counts Measure(GkBrep const* brep)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    EXPECT_EQ(1000, brep->GetFaces(faces));
    EXPECT_EQ(1000, brep->GetEdges(edges));
    EXPECT_EQ(1000, brep->GetVertices(vertices));
    GkMassPropertyBehavior behavior;
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(context);
    EXPECT_EQ(1000, brep->ComputePreciseProperties(1e-12, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize(), volume};
}

// GoogleTest builds a new fixture for each test, so contexts and recorded objects are not shared
// between tests. Members are destroyed in reverse order of declaration: the context comes first
// here so that it outlives the receptacle that recorded kernel objects.
class KernelRoundTrip : public qxtest::InTemporaryDirectory {
protected:
    KernelRoundTrip() : qxtest::InTemporaryDirectory("kernel_export", "QxSpxIges.msg") {}

    GkContext context{1000, 200, 200, 200};
    QxSpxStack workspace;
    qxtest::RecordingReceptacle receptacle;
    qxtest::KeepLogger logger;
    std::unique_ptr<Tee> tee;

    // Gives the kernel object a name and a colour for the export to find. Colour components are in
    // 0 to 1 here, unlike those read back. A failing ASSERT leaves only this method, before either
    // attribute has been added.
    void Dress(GkAObject* object, char const* name, GkVector3d const& colour)
    {
        QxKalyxStringAttribute* text = new (context) QxKalyxStringAttribute(9501, GkAttributeBehaviorType(0));
        ASSERT_EQ(1000, text->SetValue(name));
        object->AddAttribute(text);
        object->AddAttribute(new (context) GkVector3dAttribute(100, colour, GkAttributeBehaviorType(0)));
    }

    // Exports the B-reps and instances with one converter, with B-spline
    // geometry throughout, into one IGES file and imports that file.
    void Trip(std::vector<GkBrep const*> const& breps, std::vector<GkAssemblyInstance const*> const& instances)
    {
        // Filled by the creator and then written to disk by the file writer, so it has to outlive
        // both blocks. An ASSERT failing in Trip returns to the test, which carries on; the tests
        // therefore check the receptacle's sizes before they index it.
        QxIgesFile file;
        {
            // The block ends the creator's life, after its Postlude, before the writer starts on
            // the same file object.
            QxSpxIgesCreator creator(file, 1e-6);
            QxStdString name("trip.igs");
            QxFOIsOkay(name);
            ASSERT_EQ(1000, creator.Prelude(name));
            QxKalyxToSpxObject converter(workspace(), 1e-6);
            for (GkBrep const* brep : breps) {
                QxSpxAbstractSolid* solid = nullptr;
                ASSERT_EQ(1000, converter.ConvertGkBrep(brep, solid));
                // Takes ownership at once, so the neutral solid is freed on the ASSERT returns
                // below as well as at the end of the loop turn.
                std::unique_ptr<QxSpxAbstractSolid> held(solid);
                // The cast on the next line is unchecked; this test of the type is what makes it
                // valid.
                ASSERT_EQ(9, solid->GetMajorType());
                ASSERT_EQ(1000, creator.WriteBrep(static_cast<QxSpxBrep const*>(solid)));
            }
            for (GkAssemblyInstance const* instance : instances) {
                QxSpxAssemblyInstance* out = nullptr;
                ASSERT_EQ(1000, converter.ConvertGkAssemblyInstance(instance, out));
                std::unique_ptr<QxSpxAssemblyInstance> held(out);
                ASSERT_EQ(1000, creator.WriteAssemblyInstance(out));
            }
            ASSERT_EQ(1000, creator.Postlude());
        }
        {
            QxNullLogger quiet;
            QxIgesFileWriter writer(file, quiet);
            QxStdString name("trip.igs");
            QxFOIsOkay(name);
            ASSERT_EQ(1000, writer.SetFile(name));
            ASSERT_EQ(1000, writer.Write());
        }
        Made("trip.igs");
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        // The reader is given only the Tee, so control runs from reader to Tee to importer to
        // receptacle. Replacing the pointer also discards the notes of an earlier trip.
        tee.reset(new Tee(importer));
        QxStdString name("trip.igs");
        QxFOIsOkay(name);
        ASSERT_EQ(1000, QxSpxIgesRead(name, nullptr, nullptr, false, *tee, logger, nullptr));
        EXPECT_TRUE(receptacle.exceptions.empty());
    }

    void ExpectSame(GkBrep const* before, GkBrep const* after)
    {
        Counts const a = Measure(before), b = Measure(after);
        EXPECT_EQ(a.faces, b.faces);
        EXPECT_EQ(a.edges, b.edges);
        EXPECT_EQ(a.vertices, b.vertices);
        // The tolerance is relative: a volume of 63 may differ by 6.3e-8. The absolute value keeps
        // it from turning negative with a negative volume.
        EXPECT_NEAR(a.volume, b.volume, 1e-9 * std::fabs(a.volume));
        EXPECT_EQ(1000, after->ValidatePointers());
        EXPECT_TRUE(after->IsManifoldSolid());
    }
};

} // namespace

TEST_F(KernelRoundTrip, SolidsComeBackWithTheirNamesColoursAndVolumes)
{
    // Owns its solid for the whole test, since the originals are measured again after the trip.
    // The raw pointers collected in breps stay valid because they refer to the solids and not to
    // the vector's elements.
    struct Case {
        char const* name;
        std::unique_ptr<GkBrep> brep;
        GkVector3d colour;
    };
    std::vector<Case> cases;
    cases.push_back({"box", std::unique_ptr<GkBrep>(gktest::box(context, GkVector3d(0, 0, 0), 2.0)),
                     GkVector3d(1, 0, 0)});
    cases.push_back({"cylinder", std::unique_ptr<GkBrep>(gktest::cylinder(context, GkVector3d(0, 0, 0), 25, 150)),
                     GkVector3d(0, 0.5, 0)});
    cases.push_back({"studs", std::unique_ptr<GkBrep>(gktest::stud_block(context, 2)), GkVector3d(0, 0, 1)});
    cases.push_back({"cavity", std::unique_ptr<GkBrep>(exportfix::BoxWithCavity(context)), GkVector3d(0.25, 0.25, 0)});
    std::vector<GkBrep const*> breps;
    for (Case& c : cases) {
        ASSERT_NE(nullptr, c.brep);
        Dress(c.brep.get(), c.name, c.colour);
        breps.push_back(c.brep.get());
    }
    Trip(breps, {});
    // Has to be an ASSERT: the loop indexes the receptacle by case number. It also relies on the
    // solids arriving in the order they were written.
    ASSERT_EQ(cases.size(), receptacle.breps.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        GkBrep const* back = receptacle.breps[i];
        ExpectSame(cases[i].brep.get(), back);
        EXPECT_EQ(cases[i].name, tee->names[i]);
        // The file's colours are percentages.
        EXPECT_NEAR(100 * cases[i].colour.x, tee->colours[i].x, 1e-9);
        EXPECT_NEAR(100 * cases[i].colour.y, tee->colours[i].y, 1e-9);
        EXPECT_NEAR(100 * cases[i].colour.z, tee->colours[i].z, 1e-9);
    }
    // The cavity keeps its second shell: the volume above is 64 - 1.
    EXPECT_NEAR(63.0, Measure(receptacle.breps[3]).volume, 63e-9);
}

TEST_F(KernelRoundTrip, TwoInstancesOfOneAssembly)
{
    GkBrep* box = gktest::box(context, GkVector3d(0, 0, 0), 1.0);
    GkAssembly* part = new (context) GkAssembly(const_cast<char*>("part"));
    part->PostInsert(box);
    // The first placement is left as constructed and is expected to read back at the origin; the
    // second is moved to x = 4, so that swapped or lost placements would show.
    GkAxis2Placement here, there;
    ASSERT_EQ(1000, there.SetCanonical(GkVector3d(4, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkAssemblyInstance* left = new (context) GkAssemblyInstance(const_cast<char*>("left"), part, here, 1.0);
    GkAssemblyInstance* right = new (context) GkAssemblyInstance(const_cast<char*>("right"), part, there, 1.0);
    // Has to be set before Trip, because the instances reach the receptacle during the import.
    receptacle.keepInstances = true;
    Trip({}, {left, right});
    EXPECT_EQ((std::vector<std::string>{"left", "right"}), tee->instances);
    // The box arrives as a component of the assembly, not as a B-rep of its own.
    EXPECT_TRUE(receptacle.breps.empty());
    ASSERT_EQ(2u, receptacle.instances.size());
    GkAssemblyInstance const* first = receptacle.instances[0];
    GkAssemblyInstance const* second = receptacle.instances[1];
    EXPECT_STREQ("left", first->GetName());
    EXPECT_STREQ("right", second->GetName());
    EXPECT_NEAR(0.0, (first->GetPlacement().GetOrigin() - GkVector3d(0, 0, 0)).Length(), 1e-12);
    EXPECT_NEAR(0.0, (second->GetPlacement().GetOrigin() - GkVector3d(4, 0, 0)).Length(), 1e-12);
    // Both place the one kernel assembly made for the file's one assembly.
    ASSERT_NE(nullptr, first->GetAssembly());
    EXPECT_EQ(first->GetAssembly(), second->GetAssembly());
    GkTA<GkSAGObject*> members(context);
    ASSERT_EQ(1000, first->GetAssembly()->GetComponents(members));
    ASSERT_EQ(1u, members.GetSize());
    // Guards the unchecked downcast to GkBrep in the next statement.
    ASSERT_TRUE(members[0]->IsKindOf(16011));
    ExpectSame(box, static_cast<GkBrep const*>(static_cast<GkSAGObject const*>(members[0])));
    // The instances go before the assembly they refer to, and the assembly before the box placed
    // in it.
    delete left;
    delete right;
    delete part;
    delete box;
}

