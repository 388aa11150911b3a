/*
 * Drives QxSpxIgesCreator with assembly instances, reader collections and single objects, and
 * compares the file model it fills with hand-computed text. Members are written first, then the
 * definition (308) that lists them, then the instance (408) that places it, so a parameter record
 * points only to lower DEs. Each entity takes two directory lines, so DEs run 1, 3, 5 and the
 * expected strings can be traced by counting entities. The fixture's one file and creator collect
 * everything a test writes, so later expectations depend on the earlier writes, refused ones
 * included.
 */
#include "QxSpxIgesWrite.h"

#include "IgesTopologyFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace igestopo_test;

namespace {

// Hands back an assembly that no instance refers to yet; the tests never delete it themselves, but
// leave it to the instances and the creator that hold it.
QxSpxAssembly* NewAssembly(char const* name)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    EXPECT_EQ(1000, assembly->SetName(QxStdString(name)));
    return assembly;
}

class IgesAssemblyOut : public ::testing::Test {
protected:
    // The file is declared before the creator, so it exists when the creator is built on it and is
    // destroyed after it.
    IgesAssemblyOut() : creator(file, 0.001) {}
    // Prelude has to succeed before any write, and a failed ASSERT here keeps the test body from
    // running. It adds no directory entries, so the first entity written gets DE 1.
    void SetUp() override { ASSERT_EQ(1000, creator.Prelude(QxStdString("assembly.igs"))); }

    QxIgesFile file;
    QxSpxIgesCreator creator;
};

TEST_F(IgesAssemblyOut, AssemblyInstancedTwiceIsOneDefinition)
{
    QxSpxAssembly* assembly = NewAssembly("BRACKET");
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 2, 3)));
    QxStdAutoPtr<QxSpxAssemblyInstance> first(new QxSpxAssemblyInstance(assembly));
    QxStdAutoPtr<QxSpxAssemblyInstance> second(new QxSpxAssemblyInstance(assembly));
    // Blanking only the first instance shows that display state belongs to the 408 and not to the
    // shared 308.
    first->AddAttribute(new QxSpxBlankedProperty);

    unsigned int de1 = 0, de2 = 0;
    ASSERT_EQ(1000, creator.WriteAssemblyInstance(first.get(), 0, 0, de1));
    ASSERT_EQ(1000, creator.WriteAssemblyInstance(second.get(), 0, 2, de2));
    // DEs 1 and 3 hold the point and the definition, 5 and 7 the two instances; the second write
    // adds its 408 alone.
    EXPECT_EQ("116/0 308/0 408/0 408/0", Types(file));
    EXPECT_EQ("116,1r,2r,3r", Params(file, 1));
    EXPECT_EQ(1, Entry(file, 1).subordinateEntitySwitch) << "members depend on their definition";
    // After the type come nesting depth 0, the name, the member count 1 and the member's DE 1.
    EXPECT_EQ("308,0,'BRACKET',1,1", Params(file, 3));
    // Definition DE 3, translation (0, 0, 0) and scale 1.
    EXPECT_EQ("408,3,0r,0r,0r,1r", Params(file, de1));
    EXPECT_EQ("408,3,0r,0r,0r,1r", Params(file, de2));
    EXPECT_EQ(1, Entry(file, de1).blankStatus);
    EXPECT_EQ(0, Entry(file, de2).blankStatus);
    // The 2 handed to the second write call comes out as the entity use flag.
    EXPECT_EQ(2, Entry(file, de2).entityUseFlag);
    // An instance without a transform refers to no matrix entity, and the type list above has no
    // 124.
    EXPECT_EQ(0, Entry(file, de1).transformationMatrix);

    // The creator holds the assembly until it goes: the instances can go first.
    first.reset(nullptr);
    second.reset(nullptr);
    // The one reference left is the creator's.
    EXPECT_EQ(1, assembly->GetInstanceCount());
}

// A definition with no nested instance has depth 0, and one holding an instance of it has depth 1.
// Writing recurses, so INNER is complete at DE 3 and its instance at DE 5 before OUTER's own point
// at DE 7 and OUTER at DE 9.
TEST_F(IgesAssemblyOut, NestedAssembliesRaiseTheDepth)
{
    QxSpxAssembly* inner = NewAssembly("INNER");
    ASSERT_EQ(1000, inner->AddObject(new QxSpxPoint(0, 0, 1)));
    QxSpxAssembly* outer = NewAssembly("OUTER");
    ASSERT_EQ(1000, outer->AddObject(new QxSpxAssemblyInstance(inner)));
    ASSERT_EQ(1000, outer->AddObject(new QxSpxPoint(0, 0, 2)));
    QxStdAutoPtr<QxSpxAssemblyInstance> top(new QxSpxAssemblyInstance(outer));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteObject(top.get(), 0, 0, de));
    EXPECT_EQ("116/0 308/0 408/0 116/0 308/0 408/0", Types(file));
    EXPECT_EQ("308,0,'INNER',1,1", Params(file, 3));
    // Depth 1 and two members, the inner instance (5) and the point (7), in the order they were
    // added.
    EXPECT_EQ("308,1,'OUTER',2,5,7", Params(file, 9));
    EXPECT_EQ("408,9,0r,0r,0r,1r", Params(file, de));
    EXPECT_EQ(1, Entry(file, 5).subordinateEntitySwitch);
}

// With w = 2 the translation (2, 4, 6) becomes (1, 2, 3) in the 124, and 1/w = 0.5 becomes the
// scale of the 408. The matrix takes DE 5, ahead of the instance that refers to it.
TEST_F(IgesAssemblyOut, HomogeneousScaleGoesIntoTheInstance)
{
    QxSpxAssembly* assembly = NewAssembly("SCALED");
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 0, 0)));
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly));
    double const linear[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    neutral_test::Matrix4 transform(linear, 2, 4, 6);
    transform.values[3][3] = 2.0;
    ASSERT_EQ(1000, instance->Transform(&transform.matrix));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteAssemblyInstance(instance.get(), 0, 0, de));
    EXPECT_EQ("116/0 308/0 124/0 408/0", Types(file));
    // The translation column divided by w; the rotation kept.
    EXPECT_EQ("124,0r,-1r,0r,1r,1r,0r,0r,2r,0r,0r,1r,3r", Params(file, 5));
    EXPECT_EQ("408,3,0r,0r,0r,0.5r", Params(file, de));
    EXPECT_EQ(5, Entry(file, de).transformationMatrix);
}

TEST_F(IgesAssemblyOut, VanishingHomogeneousScaleIsRefused)
{
    QxSpxAssembly* assembly = NewAssembly("FLAT");
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly));
    neutral_test::Matrix4 transform(kIdentity3, 0, 0, 0);
    // The instance accepts this w; the refusal comes only when writing, where the scale would be
    // 1/w = 1e13.
    transform.values[3][3] = 1e-13;
    ASSERT_EQ(1000, instance->Transform(&transform.matrix));
    unsigned int de = 0;
    EXPECT_EQ(1001, creator.WriteAssemblyInstance(instance.get(), 0, 0, de));
    // The (empty) definition was written before the refusal.
    EXPECT_EQ("308/0", Types(file));
    EXPECT_EQ("308,0,'FLAT',0", Params(file, 1));
}

// An instance can be placed by its own transform or by a transform attribute. With both present
// the creator returns 1005 and writes no 408, rather than picking one or combining them.
TEST_F(IgesAssemblyOut, TransformAttributeAndInstanceTransformConflict)
{
    QxSpxAssembly* assembly = NewAssembly("MOVED");
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly));
    neutral_test::Matrix4 transform(kIdentity3, 1, 0, 0);
    ASSERT_EQ(1000, instance->Transform(&transform.matrix));
    double const position[3] = {0, 0, 5};
    instance->AddAttribute(new QxSpxTransformProperty(kIdentity3, position));
    unsigned int de = 0;
    EXPECT_EQ(1005, creator.WriteAssemblyInstance(instance.get(), 0, 0, de));
    EXPECT_TRUE(DEsOfType(file, 408).empty());

    // Without the instance's own transform, the attribute's places it.
    QxStdAutoPtr<QxSpxAssemblyInstance> plain(new QxSpxAssemblyInstance(assembly));
    plain->AddAttribute(new QxSpxTransformProperty(kIdentity3, position));
    ASSERT_EQ(1000, creator.WriteAssemblyInstance(plain.get(), 0, 0, de));
    EXPECT_EQ(124, Entry(file, static_cast<unsigned int>(Entry(file, de).transformationMatrix)).entityType);
    // Both instances share the assembly, so there is one definition in total, however far the
    // refused call got.
    EXPECT_EQ(1u, DEsOfType(file, 308).size());
}

// A definition needs its members' DEs, and this member needs the DE of the very definition being
// written, so plain recursion would not end. The creator returns 1001 with the directory still
// empty.
TEST_F(IgesAssemblyOut, AssemblyContainingItselfIsRefused)
{
    QxSpxAssembly* assembly = NewAssembly("LOOP");
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly));
    // The assembly's own instance as its member: it owns one more reference to itself.
    QxSpxAssemblyInstance* self = new QxSpxAssemblyInstance(assembly);
    ASSERT_EQ(1000, assembly->AddObject(self));
    unsigned int de = 0;
    EXPECT_EQ(1001, creator.WriteAssemblyInstance(instance.get(), 0, 0, de));
    EXPECT_EQ("", Types(file));
    // Break the cycle so that the assembly can go.
    assembly->CleanMemory();
}

// A collection has no instance object of its own, yet it goes out as a 308 plus a 408. The keys 7
// and 9 do not reach the file; the 308 lists the members' new DEs 1 and 3.
TEST_F(IgesAssemblyOut, ReaderCollectionsAreUnnamedSubfigures)
{
    QxSpxIgesCollection iges(true);
    ASSERT_EQ(1000, iges.AddObject(7, new QxSpxPoint(1, 1, 1)));
    ASSERT_EQ(1000, iges.AddObject(9, new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    iges.AddAttribute(new QxSpxBlankedProperty);
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteObject(&iges, 0, 0, de));
    EXPECT_EQ("116/0 110/0 308/0 408/0", Types(file));
    EXPECT_EQ("308,0,'',2,1,3", Params(file, 5));
    EXPECT_EQ("408,5,0r,0r,0r,1r", Params(file, de));
    // The collection's attribute lands on the 408, the entity that stands for the whole
    // collection.
    EXPECT_EQ(1, Entry(file, de).blankStatus);
    EXPECT_EQ(1, Entry(file, 3).subordinateEntitySwitch);

    QxSpxVdafsCollection vdafs(true);
    ASSERT_EQ(1000, vdafs.AddObject(QxStdString("P1"), new QxSpxPoint(2, 2, 2)));
    ASSERT_EQ(1000, creator.WriteObject(&vdafs, 0, 0, de));
    // The first collection used DEs 1 to 7, so this point is 9, its definition 11 and its instance
    // 13.
    EXPECT_EQ("308,0,'',1,9", Params(file, 11));
    EXPECT_EQ("408,11,0r,0r,0r,1r", Params(file, de));

    // A member without a writer fails the whole collection.
    QxSpxIgesCollection bad(true);
    ASSERT_EQ(1000, bad.AddObject(1, new QxSpxPoint(0, 0, 0)));
    ASSERT_EQ(1000, bad.AddObject(2, new QxSpxTrimLoop(NewRectangle(0, 1, 0, 1), nullptr, 0, true)));
    EXPECT_EQ(1001, creator.WriteObject(&bad, 0, 0, de));
    // Still the two definitions from above. Only 308s are counted, so a member written before the
    // failure does not matter here.
    EXPECT_EQ(2u, DEsOfType(file, 308).size());
}

TEST_F(IgesAssemblyOut, DispatchByMajorType)
{
    QxSpxStack workspace;
    QxSpxSolidComponents store;
    AddCube(store, 0);
    QxStdAutoPtr<QxSpxBrep> brep(NewCubeBrep(store));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(new QxSpxTrimmedSurface(NewPatch(workspace()), true));
    QxSpxAssembly* assembly = NewAssembly("A");
    QxStdAutoPtr<QxSpxPoint> inner(new QxSpxPoint(0, 0, 0));

    // The null objects are filled in inside the loop from smart pointers declared above. For
    // refused kinds lastType is not looked at.
    struct Case {
        char const* what;
        QxSpxObject* object;
        long status;
        int lastType;
    } cases[] = {
        {"point", new QxSpxPoint(1, 2, 3), 1000, 116},
        {"line", new QxSpxStraight(0, 0, 0, 0, 1, 0), 1000, 110},
        {"plane outside a shell", NewPlane(0, 1, 0, 1), 1000, 128},
        {"trimmed surface", nullptr, 1000, 144},
        {"B-rep", nullptr, 1000, 186},
        {"assembly instance", new QxSpxAssemblyInstance(assembly), 1000, 408},
        {"trim loop", new QxSpxTrimLoop(NewRectangle(0, 1, 0, 1), nullptr, 0, true), 1001, 0},
        {"coloured collection", new QxSpxColoredCollection, 1001, 0},
        {"mesh", new QxSpxMesh(store), 1001, 0},
        {"transformed object", new QxSpxTransformedObject(inner.get()), 1001, 0},
    };
    for (Case const& c : cases) {
        QxSpxObject const* object = c.object;
        if (std::string(c.what) == "trimmed surface")
            object = trimmed.get();
        if (std::string(c.what) == "B-rep")
            object = brep.get();
        unsigned int before = creator.GetCurrentDE();
        unsigned int de = 0;
        EXPECT_EQ(c.status, creator.WriteObject(object, 0, 0, de)) << c.what;
        if (c.status == 1000) {
            EXPECT_EQ(c.lastType, Entry(file, de).entityType) << c.what;
            // GetCurrentDE is the next free DE, so the returned DE must be that of the last entity
            // written, not of a part it depends on.
            EXPECT_EQ(creator.GetCurrentDE() - 2, de) << c.what;
        } else {
            EXPECT_EQ(before, creator.GetCurrentDE()) << c.what << ": nothing written";
        }
        // Null for the two cases owned by smart pointers, so those are not deleted twice.
        delete c.object;
    }
    unsigned int de = 0;
    // A null object has its own status, 1007, apart from the 1001 of a kind without a writer.
    EXPECT_EQ(1007, creator.WriteObject(nullptr, 0, 0, de));
}

} // namespace
