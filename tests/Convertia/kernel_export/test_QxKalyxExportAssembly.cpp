// Kernel assemblies into neutral assemblies: one neutral assembly per kernel
// assembly, placements, names, marked points, systems and curves, and the
// instances a uniform scale cannot carry.

#include "ExportFixtures.h"

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"
#include "QxSpxObject.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Codes reported since the last clear. This sits at file level because the callback is a plain
// function taking just the code, so it has no way to reach the fixture object.
std::vector<long> g_reports;

void Record(long code)
{
    g_reports.push_back(code);
}

// One converter serves every export of a test, and the tests lean on that: it remembers the
// assemblies it has finished, so a second instance finds the first one's result. The member order
// matters too. The converter is built from the workspace declared before it, and the context comes
// first so that it is destroyed last.
struct AssemblyExport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    QxSpxStack workspace;
    QxKalyxToSpxObject converter{workspace(), 1e-6};
    // Each pointer may be recorded just once, since TearDown deletes every entry.
    std::vector<GkSAGObject*> made; // deleted in reverse order

    void SetUp() override
    {
        g_reports.clear();
        gkos_SetErrorCallback(&Record);
    }
    // Runs before the fixture's members are destroyed, so the kernel objects are deleted while
    // their context still exists. The callback comes off first, so nothing reported during the
    // deletions reaches the list.
    void TearDown() override
    {
        gkos_SetErrorCallback(nullptr);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
    }
    // Takes the object over for TearDown and returns it with its own type, so that creating,
    // keeping and passing on fit in one expression.
    template <class T>
    T* Keep(T* object)
    {
        made.push_back(object);
        return object;
    }
    // Keeps the assembly itself but not its components, which the caller has to record. The
    // insertion order matters, because the tests compare the exported kinds as an ordered list.
    GkAssembly* Assembly(char const* name, std::vector<GkSAGObject*> const& components)
    {
        GkAssembly* assembly = Keep(new (context) GkAssembly(const_cast<char*>(name)));
        for (GkSAGObject* c : components)
            assembly->PostInsert(c);
        return assembly;
    }
    // Does not record the instance, so the caller must. The axes are a quarter turn about z, x
    // going to (0, 1, 0) and y to (-1, 0, 0), which makes a transposed matrix visible: the 1 and
    // the -1 would change places.
    GkAssemblyInstance* Instance(char const* name, GkAssembly* assembly, GkVector3d const& scale,
                                 GkVector3d const& origin = GkVector3d(0, 0, 0))
    {
        GkAxis2Placement placement;
        placement.SetCanonical(origin, GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
        return new (context) GkAssemblyInstance(const_cast<char*>(name), assembly, placement, scale, 0);
    }
    // Attribute 9515 steers what a B-rep is exported as. In the tests below the value 1 gives a
    // point, 2 a coordinate system and 4 separate curves, while 3 still gives a solid.
    GkBrep* Marked(GkBrep* brep, long marker)
    {
        brep->AddAttribute(new (context) GkLongAttribute(9515, marker, GkAttributeBehaviorType(0)));
        return brep;
    }
    // Builds a B-rep of loose vertices in the infinite region, with no edges or faces. The count
    // must be 0 to 4, the size of the corner table. The first corner is the origin of a system;
    // the others lie at (2, 0, 0), (0, 0, 3) and (0, -1, 0) from it, with different lengths so
    // that the axes must be normalised.
    GkBrep* ShellVertices(int count)
    {
        GkBrep* brep = new (context) GkBrep;
        GkVector3d const corners[4] = {{1, 1, 1}, {3, 1, 1}, {1, 1, 4}, {1, 0, 1}};
        for (int i = 0; i < count; ++i) {
            GkShell* shell = nullptr;
            GkVertex* vertex = nullptr;
            EXPECT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), corners[i], shell, vertex));
        }
        return brep;
    }
    // Takes ownership of the neutral instance. A failed conversion is expected to leave the
    // pointer null, so the caller gets an empty result; a wrong status is recorded without ending
    // the test.
    std::unique_ptr<QxSpxAssemblyInstance> Export(GkAssemblyInstance const* instance, long expected = 1000)
    {
        QxSpxAssemblyInstance* out = nullptr;
        EXPECT_EQ(expected, converter.ConvertGkAssemblyInstance(instance, out));
        return std::unique_ptr<QxSpxAssemblyInstance>(out);
    }
};

// Lists the major types in component order, so one comparison checks count, kinds and sequence.
// Here 9 is a solid and 14 a nested instance.
std::vector<int> Kinds(QxSpxAssembly const* assembly)
{
    std::vector<int> kinds;
    for (QxSpxObject* const* it = assembly->Begin(); it != assembly->End(); ++it)
        kinds.push_back((*it)->GetMajorType());
    return kinds;
}

} // namespace

TEST_F(AssemblyExport, InstancesOfOneAssemblyShareItsNeutralForm)
{
    GkAssembly* part = Assembly("part", {Keep(gktest::box(context, GkVector3d(0, 0, 0), 1.0))});
    GkAssemblyInstance* left = Keep(Instance("left", part, GkVector3d(1, 1, 1)));
    // The scale of 2 and the shifted origin are given to this instance alone, so both must show up
    // in its own transform while the assembly stays common.
    GkAssemblyInstance* right = Keep(Instance("right", part, GkVector3d(2, 2, 2), GkVector3d(5, 0, 0)));
    std::unique_ptr<QxSpxAssemblyInstance> a = Export(left);
    std::unique_ptr<QxSpxAssemblyInstance> b = Export(right);
    ASSERT_TRUE(a && b);
    // Compares addresses, not contents: two equal copies would fail.
    EXPECT_EQ(a->GetAssembly(), b->GetAssembly());
    EXPECT_EQ((std::vector<int>{9}), Kinds(a->GetAssembly()));
    EXPECT_STREQ("part", a->GetAssembly()->GetName().c_str());
    // The placement's axes are the columns, the origin the last one; the
    // uniform scale divides the weight.
    rmatrix const* m = b->GetTransform();
    EXPECT_DOUBLE_EQ(0.0, m->rows[0][0]);
    EXPECT_DOUBLE_EQ(1.0, m->rows[1][0]);
    EXPECT_DOUBLE_EQ(-1.0, m->rows[0][1]);
    EXPECT_DOUBLE_EQ(5.0, m->rows[0][3]);
    // A scale of 2 gives the weight 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(0.5, m->rows[3][3]);
    EXPECT_STREQ("right", FindAttribute<QxSpxNameProperty>(b->GetFirstAttribute())->GetName().c_str());
}

TEST_F(AssemblyExport, NonUniformScaleIsRefusedAndTheOthersGoOut)
{
    GkAssembly* part = Assembly("part", {Keep(gktest::box(context, GkVector3d(0, 0, 0), 1.0))});
    // Three different factors, which the single weight of the neutral transform cannot express.
    GkAssemblyInstance* stretched = Instance("stretched", part, GkVector3d(2, 3, 4));
    GkAssemblyInstance* plain = Instance("plain", part, GkVector3d(2, 2, 2));
    GkAssembly* holder = Assembly("holder", {stretched, plain});
    // Recorded after the holder, so the reverse order deletes both instances before the holder,
    // and the part after all of them.
    made.push_back(stretched);
    made.push_back(plain);
    GkAssemblyInstance* top = Keep(Instance("top", holder, GkVector3d(1, 1, 1)));

    // Exported on its own, the stretched instance is the whole request, so leaving it out means
    // failure: status 1001, no object and one report.
    std::unique_ptr<QxSpxAssemblyInstance> refused = Export(stretched, 1001);
    EXPECT_EQ(nullptr, refused);
    EXPECT_EQ(1u, g_reports.size());
    // The same converter goes on working after a refusal.
    std::unique_ptr<QxSpxAssemblyInstance> ok = Export(plain);
    ASSERT_NE(nullptr, ok);
    // Inside an assembly the stretched instance is left out, with its warning.
    g_reports.clear();
    std::unique_ptr<QxSpxAssemblyInstance> whole = Export(top);
    ASSERT_NE(nullptr, whole);
    // The export as a whole succeeds with 1000, so the report is the sole sign that a component
    // was dropped. The one 14 left is the plain instance.
    EXPECT_EQ((std::vector<long>{1001}), g_reports);
    EXPECT_EQ((std::vector<int>{14}), Kinds(whole->GetAssembly()));
}

TEST_F(AssemblyExport, NameAttributeWinsOverTheInstanceName)
{
    GkAssembly* part = Assembly("part", {Keep(gktest::box(context, GkVector3d(0, 0, 0), 1.0))});
    GkAssemblyInstance* named = Keep(Instance("kernel", part, GkVector3d(1, 1, 1)));
    QxKalyxStringAttribute* name = new (context) QxKalyxStringAttribute(9501, GkAttributeBehaviorType(0));
    ASSERT_EQ(1000, name->SetValue("given"));
    named->AddAttribute(name);
    GkAssemblyInstance* unnamed = Keep(Instance("", part, GkVector3d(1, 1, 1)));
    std::unique_ptr<QxSpxAssemblyInstance> a = Export(named);
    std::unique_ptr<QxSpxAssemblyInstance> b = Export(unnamed);
    ASSERT_TRUE(a && b);
    // Counts the names because FindAttribute returns a single match: a second name property, taken
    // from the instance, would go unnoticed.
    int names = 0;
    for (QxSpxAttribute const* p = a->GetFirstAttribute(); p; p = p->GetNextAttribute())
        names += p->GetType() == QxSpxNameProperty::TypeNumber;
    EXPECT_EQ(1, names);
    EXPECT_STREQ("given", FindAttribute<QxSpxNameProperty>(a->GetFirstAttribute())->GetName().c_str());
    EXPECT_EQ(nullptr, FindAttribute<QxSpxNameProperty>(b->GetFirstAttribute()));
}

TEST_F(AssemblyExport, MarkedBrepsBecomeTheirNeutralObjects)
{
    GkBrep* chain = Keep(new (context) GkBrep);
    ASSERT_EQ(1000, gktest::MakeWireChain(*chain, 3));
    // Five components in a fixed order. The box marked 3 and the unmarked one are both expected as
    // plain solids.
    GkAssembly* parts = Assembly("parts", {Marked(Keep(ShellVertices(1)), 1), Marked(Keep(ShellVertices(4)), 2),
                                           Marked(chain, 4), Marked(Keep(gktest::box(context, GkVector3d(0, 0, 0), 1)), 3),
                                           Keep(gktest::box(context, GkVector3d(3, 0, 0), 1))});
    GkAssemblyInstance* top = Keep(Instance("top", parts, GkVector3d(1, 1, 1)));
    std::unique_ptr<QxSpxAssemblyInstance> out = Export(top);
    ASSERT_NE(nullptr, out);
    // A point, a system, the three curves each whole, and two solids.
    EXPECT_EQ((std::vector<int>{1, 2, 4, 4, 4, 9, 9}), Kinds(out->GetAssembly()));
    QxSpxCoordinateSystem const* system = static_cast<QxSpxCoordinateSystem const*>(out->GetAssembly()->Begin()[1]);
    QxCoordinateSystem const& s = system->GetSystem();
    // The origin is the first vertex, (1, 1, 1). The second minus the first is (2, 0, 0), giving x
    // = (1, 0, 0); the third gives (0, 0, 3), so y = (0, 0, 1); and z = x cross y = (0, -1, 0),
    // the side on which the fourth vertex lies.
    EXPECT_DOUBLE_EQ(1.0, s.GetOrigin().x);
    EXPECT_DOUBLE_EQ(1.0, s.GetXAxis().x);
    EXPECT_DOUBLE_EQ(1.0, s.GetYAxis().z);
    EXPECT_DOUBLE_EQ(-1.0, s.GetZAxis().y);
}

TEST_F(AssemblyExport, SystemNeedsExactlyFourShellVertices)
{
    GkAssembly* parts = Assembly("parts", {Marked(Keep(ShellVertices(3)), 2)});
    GkAssemblyInstance* top = Keep(Instance("top", parts, GkVector3d(1, 1, 1)));
    // Unlike an instance with a non-uniform scale, which is skipped, a marked B-rep that cannot be
    // converted fails the whole assembly and the instance above it.
    EXPECT_EQ(nullptr, Export(top, 1001));
}

TEST_F(AssemblyExport, FinishedAssemblyOutlivesTheFailedOneAboveIt)
{
    GkAssembly* inner = Assembly("inner", {Keep(gktest::box(context, GkVector3d(0, 0, 0), 1.0))});
    GkAssemblyInstance* placed = Keep(Instance("placed", inner, GkVector3d(1, 1, 1)));
    // The good instance comes first, so the inner assembly is already converted when the
    // three-vertex system makes the outer one fail.
    GkAssembly* outer = Assembly("outer", {placed, Marked(Keep(ShellVertices(3)), 2)});
    QxSpxAssembly* failed = nullptr;
    EXPECT_EQ(1001, converter.ConvertGkAssembly(outer, failed));
    EXPECT_EQ(nullptr, failed);
    // The inner assembly went out with the failed one's instance, yet stays
    // recorded: a later instance of it must find it whole.
    GkAssemblyInstance* again = Keep(Instance("again", inner, GkVector3d(1, 1, 1)));
    // Must use the same converter, since the record of finished assemblies is what is under test.
    // Reading the name and the components back shows that the inner assembly is still complete.
    std::unique_ptr<QxSpxAssemblyInstance> out = Export(again);
    ASSERT_NE(nullptr, out);
    EXPECT_STREQ("inner", out->GetAssembly()->GetName().c_str());
    EXPECT_EQ((std::vector<int>{9}), Kinds(out->GetAssembly()));
}
