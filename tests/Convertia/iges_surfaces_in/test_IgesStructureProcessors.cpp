// Structure entities read into neutral objects: coordinate systems,
// subfigures and their instances, solid assemblies, groups and bounded
// planes with holes, and the context's store of subfigure instances.

#include "IgesModel.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"

#include <cstdio>
#include <string>

using namespace igesin;

namespace {

// Records a failure instead of stopping, because gtest's ASSERT macros need a function that
// returns void. After a failed check the result can be null.
QxSpxAssemblyInstance const* AsInstance(QxSpxObject const* object)
{
    EXPECT_NE(nullptr, object);
    if (!object)
        return nullptr;
    EXPECT_EQ(14, object->GetMajorType());
    return dynamic_cast<QxSpxAssemblyInstance const*>(object);
}

// Takes a point from the assembly's own space to where the instance puts it. An empty matrix, as
// M_isrman reports it, means no placement, so p comes back unchanged.
point Placed(QxSpxAssemblyInstance const* instance, point const& p)
{
    if (M_isrman(instance->GetTransform()))
        return p;
    point q;
    A_trapoi(p, instance->GetTransform(), &q);
    return q;
}

// Gives the directory entry number held in the object's identifier property. Zero covers three
// cases: no such property, a property without an identifier, and an identifier that is not an IGES
// one.
unsigned IdOf(QxSpxObject const* object)
{
    QxSpxIdProperty const* id = First<QxSpxIdProperty>(object);
    if (!id || !id->GetId())
        return 0;
    QxGTIgesIdentifier const* iges = dynamic_cast<QxGTIgesIdentifier const*>(id->GetId());
    return iges ? iges->GetDE() : 0;
}

// A member without an identifier shows up as 0 instead of being skipped, so comparing whole
// vectors checks count, order and identifiers at once.
std::vector<unsigned> MemberIds(QxSpxAssemblyInstance const* instance)
{
    std::vector<unsigned> ids;
    for (QxSpxObject* const* it = instance->Begin(); it != instance->End(); ++it)
        ids.push_back(IdOf(*it));
    return ids;
}

std::string Text(char const* format, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Nine values row by row: x' = -y, y' = x, z' = z, so (1, 0, 0) goes to (0, 1, 0). Read by columns
// they would turn the other way.
std::vector<double> const kQuarterTurn = {0, -1, 0, 1, 0, 0, 0, 0, 1}; // 90 degrees about z

} // namespace

// ---------------------------------------------------------------------------
// Transformation matrix as a coordinate system (124)
// ---------------------------------------------------------------------------

TEST(IgesCoordinateSystem, DirectoryChainIsAppliedOnce)
{
    Model m;
    unsigned parent = m.Translation(10.0, 0.0, 0.0);
    Options o;
    o.transform = static_cast<int>(parent);
    unsigned de = m.Matrix(kQuarterTurn, 1.0, 2.0, 3.0, o);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxCoordinateSystem const* system = dynamic_cast<QxSpxCoordinateSystem const*>(out.get());
    ASSERT_NE(nullptr, system);
    // The matrix's own shift gives (1, 2, 3), then the parent adds 10 in x. Applying the parent
    // twice would give 21 in x, and applying it before the quarter turn would give (1, 12, 3).
    ExpectPoint(system->GetOrigin(), 11.0, 2.0, 3.0);
    ExpectPoint(system->GetXAxis(), 0.0, 1.0, 0.0);
    ExpectPoint(system->GetYAxis(), -1.0, 0.0, 0.0);
    ExpectPoint(system->GetZAxis(), 0.0, 0.0, 1.0);
}

TEST(IgesCoordinateSystem, CyclicDirectoryChainFails)
{
    Model m;
    unsigned de = m.Translation(1.0, 0.0, 0.0);
    // The entry points to itself, the shortest possible cycle. This is set after the entity is
    // added because its number is not known before. Following the chain has to end in an error
    // instead of a loop.
    m.Entry(de).transformationMatrix = static_cast<int>(de);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(2325, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}

TEST(IgesCoordinateSystem, MalformedMatrixFails)
{
    Model m;
    // The string sits in the fourth place, the x translation, where a number is due.
    unsigned de = m.Add(124, {1.0, 0.0, 0.0, "x", 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(2021, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}

// ---------------------------------------------------------------------------
// Subfigure definitions (308) and singular instances (408)
// ---------------------------------------------------------------------------

TEST(IgesSubfigure, MembersCarryTheirIdentifiersAndTheNameIsKept)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    unsigned b = m.Line(0, 0, 0, 1, 1, 1);
    Options definition;
    definition.use = 2;
    // Depth, name, member count, then the member pointers. The pointer 0 in the middle is passed
    // over in silence: two members result and the log stays empty, whereas a pointer to a missing
    // entity gives a warning.
    unsigned de = m.Add(308, {0, "PART", 3, a, 0, b}, definition);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxAssemblyInstance const* instance = AsInstance(out.get());
    ASSERT_NE(nullptr, instance);
    EXPECT_STREQ("PART", instance->GetName().c_str());
    EXPECT_EQ((std::vector<unsigned>{a, b}), MemberIds(instance));
    EXPECT_TRUE(in.context.AssemblyExists(de));
    EXPECT_TRUE(in.context.EntityUsedAsComponent(a));
    // Without the workaround the members stay independent.
    EXPECT_EQ(0, m.Entry(a).subordinateEntitySwitch);
    EXPECT_EQ(0u, in.logger.messages.size());
}

TEST(IgesSubfigure, TwoPlacementsShareOneAssembly)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    Options definition;
    definition.use = 2;
    definition.color = 2; // red, on the definition only
    definition.transform = static_cast<int>(m.Translation(0.0, 0.0, 7.0));
    unsigned def = m.Add(308, {0, "P", 1, a}, definition);
    unsigned first = m.Add(408, {def, 0.0, 0.0, 0.0, 1.0});
    unsigned second = m.Add(408, {def, 0.0, 0.0, 0.0, 1.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> one;
    QxStdAutoPtr<QxSpxObject> two;
    // The order matters: the first run reads the definition and stores a copy of its instance, and
    // the second run finds that copy. Swapping the runs would move the colour and the shift by 7
    // to the other result.
    ASSERT_EQ(1000, in.Run(first, one));
    ASSERT_EQ(1000, in.Run(second, two));
    QxSpxAssemblyInstance const* i1 = AsInstance(one.get());
    QxSpxAssemblyInstance const* i2 = AsInstance(two.get());
    ASSERT_TRUE(i1 && i2);
    EXPECT_EQ(i1->GetAssembly(), i2->GetAssembly());
    EXPECT_EQ(3, i1->GetAssembly()->GetInstanceCount()); // the stored copy is the third
    // The first placement made the definition and carries its colour and
    // transformation; the second is a copy of the stored instance.
    EXPECT_NE(nullptr, First<QxSpxColor>(one.get()));
    EXPECT_EQ(nullptr, First<QxSpxColor>(two.get()));
    ExpectPoint(Placed(i1, P(1, 0, 0)), 1.0, 0.0, 7.0);
    ExpectPoint(Placed(i2, P(1, 0, 0)), 1.0, 0.0, 0.0);
}

TEST(IgesSubfigure, PlacementOrderIsScaleThenTransformationThenTranslation)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    Options definition;
    definition.use = 2;
    unsigned def = m.Add(308, {0, "P", 1, a}, definition);
    Options placed;
    placed.transform = static_cast<int>(m.Matrix(kQuarterTurn, 0.0, 0.0, 0.0));
    // An even scale and a turn can change places without effect, so the numbers pin down where the
    // translation comes. Moving between scale and turn would give (0, 3, 0), between turn and
    // scale (2, 2, 0), and before both (0, 4, 0).
    unsigned de = m.Add(408, {def, 1.0, 0.0, 0.0, 2.0}, placed);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxAssemblyInstance const* instance = AsInstance(out.get());
    ASSERT_NE(nullptr, instance);
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (1, 2, 0).
    ExpectPoint(Placed(instance, P(1, 0, 0)), 1.0, 2.0, 0.0);
}

TEST(IgesSubfigure, UnitScaleAndTinyTranslationLeaveThePlacementEmpty)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    Options definition;
    definition.use = 2;
    unsigned def = m.Add(308, {0, "P", 1, a}, definition);
    // A translation of 1e-16 counts as none and a scale of 1 changes nothing, so no matrix is set
    // at all. The next placement has a scale of 0, which would collapse the assembly to a point,
    // and is refused.
    unsigned de = m.Add(408, {def, 1e-16, 0.0, 0.0, 1.0});
    unsigned zero = m.Add(408, {def, 1.0, 0.0, 0.0, 0.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    EXPECT_TRUE(M_isrman(AsInstance(out.get())->GetTransform()));
    QxStdAutoPtr<QxSpxObject> none;
    EXPECT_EQ(1001, in.Run(zero, none));
    EXPECT_EQ(nullptr, none.get());
}

// Neither member can be used: note is an entity that yields no member, and 99 refers to none. The
// warning for 99 names no type because there is no directory entry to take it from. The definition
// still succeeds, as an empty assembly with a third warning.
TEST(IgesSubfigure, FailingMembersAreLeftOutWithWarnings)
{
    Model m;
    unsigned note = m.Add(212, {0});
    Options definition;
    definition.use = 2;
    unsigned de = m.Add(308, {0, "EMPTY", 2, note, 99}, definition);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxAssemblyInstance const* instance = AsInstance(out.get());
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(instance->Begin(), instance->End());
    EXPECT_EQ(1, in.logger.Count(Text("Unable to add object (DE %d, type 212) to subfigure definition",
                                      static_cast<int>(note)),
                                 4));
    EXPECT_EQ(1, in.logger.Count("Unable to add object (DE 99) to subfigure definition", 4));
    EXPECT_EQ(1, in.logger.Count(Text("No usable entities in subfigure DE %d", static_cast<int>(de)), 4));
}

TEST(IgesSubfigure, GroupsAreIncorporatedUnderTheWorkaround)
{
    for (bool workaround : {false, true}) {
        Model m;
        // The native system name switches the workaround on, and the leading blank must not spoil
        // the match. It is set before Import is made; the ASSERT below confirms that the context
        // has picked it up.
        if (workaround)
            m.SetNativeSystem(" SolidWorks 2020");
        unsigned a = m.Point(1, 0, 0);
        unsigned b = m.Point(2, 0, 0);
        unsigned c = m.Point(3, 0, 0);
        Options ordered;
        ordered.form = 16;
        unsigned g16 = m.Add(402, {0, 2, 0, a, b}, ordered);
        Options plain;
        plain.form = 1;
        unsigned g1 = m.Add(402, {1, c}, plain);
        Options definition;
        definition.use = 2;
        unsigned de = m.Add(308, {0, "G", 2, g16, g1}, definition);
        Import in(m);
        ASSERT_EQ(workaround, in.context.EnsureSubfigureComponentsArePhysicallyDependent());
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(de, out));
        QxSpxAssemblyInstance const* instance = AsInstance(out.get());
        ASSERT_NE(nullptr, instance);
        if (workaround) {
            // The form-16 group is dissolved and its members a and b take its place, ahead of g1,
            // which stays one member as a group. That makes three members where the other branch
            // has one.
            EXPECT_EQ((std::vector<unsigned>{a, b, g1}), MemberIds(instance));
            // Entities that became members are marked as dependent. The dissolved group is not, as
            // it has no object in the assembly.
            EXPECT_EQ(1, m.Entry(a).subordinateEntitySwitch);
            EXPECT_EQ(1, m.Entry(g1).subordinateEntitySwitch);
            EXPECT_EQ(0, m.Entry(g16).subordinateEntitySwitch);
        } else {
            // A form-16 group makes no object of its own: it is left out.
            EXPECT_EQ((std::vector<unsigned>{g1}), MemberIds(instance));
            EXPECT_EQ(0, m.Entry(g1).subordinateEntitySwitch);
        }
        EXPECT_EQ(11, instance->Begin()[workaround ? 2 : 0]->GetMajorType());
    }
}

TEST(IgesSubfigure, GroupWithTooManyMembersFailsTheSubfigure)
{
    Model m;
    m.SetNativeSystem("SolidDesigner");
    unsigned a = m.Point(1, 0, 0);
    Options ordered;
    ordered.form = 16;
    // The count says 5 but two pointers follow. A group whose list cannot be read fails the whole
    // subfigure, unlike a single unusable member, which is left out with a warning.
    unsigned g16 = m.Add(402, {0, 5, 0, a, a}, ordered);
    Options definition;
    definition.use = 2;
    unsigned de = m.Add(308, {0, "G", 1, g16}, definition);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}

TEST(IgesSubfigure, BadCountsFail)
{
    // Three pointers announced with two given, a negative count, and the largest 32-bit int.
    // Adding even 1 to the last one overflows, so it probes length checks that add up positions.
    struct Case {
        std::vector<V> values;
    } const cases[] = {
        {{0, "N", 3, 1, 1}},
        {{0, "N", -1}},
        {{0, "N", 2147483647, 1}},
    };
    for (Case const& c : cases) {
        Model m;
        m.Point(0, 0, 0);
        Options definition;
        definition.use = 2;
        unsigned de = m.Add(308, c.values, definition);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(1001, in.Run(de, out));
        EXPECT_EQ(nullptr, out.get());
        // A failed definition leaves nothing in the store, so a later placement cannot pick up a
        // half-read assembly.
        EXPECT_FALSE(in.context.AssemblyExists(de));
    }
}

TEST(IgesSubfigure, OwnBrepNamesGoToTheBrepTrials)
{
    // The reserved names lead to major type 9 or 10 instead of an assembly instance. With a point
    // as member the same name fails, although a point is a good member under an ordinary name.
    struct Case {
        char const* name;
        bool withPoint;
        long status;
        int majorType;
    } const cases[] = {
        {"QX Open Shells Brep", false, 1000, 9},
        {"QX NMT Brep", false, 1000, 10},
        {"QX NMT Brep", true, 1001, 0},
    };
    for (Case const& c : cases) {
        Model m;
        unsigned a = m.Point(1, 0, 0);
        Options definition;
        definition.use = 2;
        unsigned de = c.withPoint ? m.Add(308, {0, c.name, 1, a}, definition) : m.Add(308, {0, c.name, 0}, definition);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(c.status, in.Run(de, out)) << c.name;
        EXPECT_FALSE(in.context.AssemblyExists(de));
        if (c.status != 1000) {
            EXPECT_EQ(nullptr, out.get());
            continue;
        }
        ASSERT_NE(nullptr, out.get());
        EXPECT_EQ(c.majorType, out->GetMajorType()) << c.name;
        EXPECT_EQ(de, IdOf(out.get()));
    }
}

// ---------------------------------------------------------------------------
// The store of subfigure instances
// ---------------------------------------------------------------------------

TEST(IgesAssemblyStore, CopiesShareTheStoredAssembly)
{
    Model m;
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_FALSE(in.context.AssemblyExists(5));
    EXPECT_EQ(1001, in.context.GetCopyOfAssembly(5, out));
    EXPECT_EQ(nullptr, out.get());

    QxSpxAssembly* assembly = new QxSpxAssembly();
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1.0, 2.0, 3.0)));
    QxSpxAssemblyInstance instance(assembly);
    ASSERT_EQ(1000, in.context.StoreCopyOfAssembly(5, instance));
    ASSERT_EQ(1000, in.context.StoreCopyOfAssembly(5, instance)); // replaces the first copy
    EXPECT_TRUE(in.context.AssemblyExists(5));
    // One is the local instance, the other the stored copy. Storing twice under 5 leaves one copy;
    // if the first were kept beside it, the count would be 3.
    EXPECT_EQ(2, assembly->GetInstanceCount());
    ASSERT_EQ(1000, in.context.GetCopyOfAssembly(5, out));
    EXPECT_EQ(assembly, AsInstance(out.get())->GetAssembly());
    EXPECT_EQ(3, assembly->GetInstanceCount());
}

// ---------------------------------------------------------------------------
// Solid assembly (184)
// ---------------------------------------------------------------------------

TEST(IgesSolidAssembly, MembersArePlacedByTheirOwnTransformations)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    unsigned b = m.Point(0, 1, 0);
    unsigned shift = m.Translation(0.0, 0.0, 5.0);
    // The count is followed by the members and then by their matrices in the same order: a has
    // none, b has shift, and the missing entity 77 has none.
    unsigned de = m.Add(184, {3, a, b, 77, 0, static_cast<int>(shift), 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxAssemblyInstance const* instance = AsInstance(out.get());
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ((std::vector<unsigned>{a, b}), MemberIds(instance));
    ExpectPoint(static_cast<QxSpxPoint const*>(instance->Begin()[0])->GetPoint(), 1.0, 0.0, 0.0);
    ExpectPoint(static_cast<QxSpxPoint const*>(instance->Begin()[1])->GetPoint(), 0.0, 1.0, 5.0);
    EXPECT_EQ(1, in.logger.Count("Unable to add object (DE 77) to subfigure definition", 4));
    // Unlike a 308 definition, a solid assembly is not kept for later copies.
    EXPECT_FALSE(in.context.AssemblyExists(de));
}

TEST(IgesSolidAssembly, EmptyOrShortAssemblies)
{
    Model m;
    unsigned empty = m.Add(184, {0});
    // Two members need two pointers and two matrices, four values; three follow.
    unsigned shortList = m.Add(184, {2, 1, 1, 0});
    unsigned a = m.Point(1, 0, 0);
    // The member is good but its matrix 99 does not exist. That fails the whole assembly, since
    // the member's position is then unknown, where a missing member would merely be skipped.
    unsigned badTransform = m.Add(184, {1, a, 99});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(empty, out));
    EXPECT_EQ(1, in.logger.Count(Text("No usable entities in subfigure DE %d", static_cast<int>(empty)), 4));
    QxStdAutoPtr<QxSpxObject> none;
    EXPECT_EQ(1001, in.Run(shortList, none));
    EXPECT_EQ(1001, in.Run(badTransform, none));
    EXPECT_EQ(nullptr, none.get());
}

// ---------------------------------------------------------------------------
// Groups (402 forms 1, 7, 14, 15) and other associativities
// ---------------------------------------------------------------------------

TEST(IgesGroup, MembersAreKeyedByTheirNumbers)
{
    for (int form : {1, 7, 14, 15}) {
        Model m;
        unsigned a = m.Point(1, 0, 0);
        unsigned b = m.Line(0, 0, 0, 1, 0, 0);
        Options o;
        o.form = form;
        // The missing member 99 is dropped and the group succeeds with the other two. The
        // collection is asked by directory entry number, so a hit shows that a member is filed
        // under its own number and not under its place in the list.
        unsigned de = m.Add(402, {3, a, 99, b}, o);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(de, out)) << form;
        ASSERT_EQ(11, out->GetMajorType());
        QxSpxIgesCollection const* group = static_cast<QxSpxIgesCollection const*>(out.get());
        EXPECT_TRUE(group->IsObjectPresent(a));
        EXPECT_TRUE(group->IsObjectPresent(b));
        EXPECT_FALSE(group->IsObjectPresent(99));
        EXPECT_EQ(2, group->End() - group->Begin());
    }
}

TEST(IgesGroup, MembersUsedElsewhereAreSkipped)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    Options o;
    o.form = 1;
    unsigned de = m.Add(402, {1, a}, o);
    Import in(m);
    QxStdAutoPtr<QxSpxPoint> used;
    // Reading a by itself first marks it as used, so the group that comes later finds no free
    // member. It still returns a collection, an empty one, and not null.
    ASSERT_EQ(1000, in.context.Process(a, used));
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    ASSERT_NE(nullptr, out.get());
    QxSpxIgesCollection const* group = static_cast<QxSpxIgesCollection const*>(out.get());
    EXPECT_EQ(group->Begin(), group->End());
}

TEST(IgesGroup, OtherFormsAndBadCounts)
{
    Model m;
    unsigned a = m.Point(1, 0, 0);
    Options three;
    three.form = 3;
    // Form 3 is not read as a group, which counts as success without an object. In a group form, a
    // negative count or one beyond the given pointers is an error.
    unsigned other = m.Add(402, {1, a}, three);
    Options one;
    one.form = 1;
    unsigned negative = m.Add(402, {-1}, one);
    unsigned tooMany = m.Add(402, {4, a, a}, one);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1000, in.Run(other, out));
    EXPECT_EQ(nullptr, out.get());
    EXPECT_EQ(1001, in.Run(negative, out));
    EXPECT_EQ(1001, in.Run(tooMany, out));
    EXPECT_EQ(nullptr, out.get());
}

// ---------------------------------------------------------------------------
// Bounded plane with holes (402 form 9)
// ---------------------------------------------------------------------------

namespace {

// Builds two bounded planes in z = 0, the parent bounded by a circle of radius 4 and the child by
// one of radius 1, tied together by a form-9 entity. The counts are passed in apart from the two
// pointers that are written, so a test can make them disagree.
struct HolePlane {
    Model m;
    unsigned parent = 0;
    unsigned child = 0;
    unsigned de = 0;

    // childForm: the form of the hole plane; children: the child count field.
    explicit HolePlane(int childForm = -1, int parents = 1, int children = 1)
    {
        Options dependent;
        dependent.subordinate = 1;
        // Start and end coincide at (4, 0), which makes the arc a full circle about the origin.
        unsigned outer = m.Add(100, {0.0, 0.0, 0.0, 4.0, 0.0, 4.0, 0.0}, dependent);
        unsigned hole = m.Add(100, {0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0}, dependent);
        Options bounded;
        bounded.form = 1;
        parent = m.Add(108, {0.0, 0.0, 1.0, 0.0, outer, 0.0, 0.0, 0.0, 0.0}, bounded);
        Options holeOptions;
        holeOptions.form = childForm;
        holeOptions.subordinate = 1;
        child = m.Add(108, {0.0, 0.0, 1.0, 0.0, hole, 0.0, 0.0, 0.0, 0.0}, holeOptions);
        Options nine;
        nine.form = 9;
        de = m.Add(402, {parents, children, parent, child}, nine);
    }
};

} // namespace

TEST(IgesHolePlane, HolesBecomeInnerLoops)
{
    HolePlane h;
    Import in(h.m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(h.de, out));
    ASSERT_EQ(7, out->GetMajorType());
    QxSpxTrimmedSurface const* trimmed = static_cast<QxSpxTrimmedSurface const*>(out.get());
    ASSERT_EQ(2u, trimmed->GetTrimLoops().size());
    minmaxbox outer, inner;
    ASSERT_EQ(1000, trimmed->GetTrimLoops()[0]->GetMinMaxBox(outer));
    ASSERT_EQ(1000, trimmed->GetTrimLoops()[1]->GetMinMaxBox(inner));
    // The radii tell the loops apart: the parent's boundary comes first and the hole follows it.
    EXPECT_NEAR(4.0, outer.xmax, 0.01);
    EXPECT_NEAR(1.0, inner.xmax, 0.01);
    EXPECT_EQ(2u, trimmed->GetTrimLoops()[1]->GetPreference());
    EXPECT_EQ(nullptr, trimmed->GetTrimLoops()[1]->GetParameterSpaceLoop());
    EXPECT_EQ(1, h.m.Entry(h.parent).subordinateEntitySwitch);
    // The 402 itself gives no identifier of its own.
    EXPECT_NE(h.de, IdOf(out.get()));
}

// Child forms 0 and 1 are not hole planes, and two parents are not handled: these succeed without
// an object. A child count of 5 with one child given, or a negative one, is an error.
TEST(IgesHolePlane, AnythingButOneParentWithHolePlanesGivesNothing)
{
    struct Case {
        int childForm, parents, children;
        long status;
    } const cases[] = {{0, 1, 1, 1000}, {1, 1, 1, 1000}, {-1, 2, 1, 1000}, {-1, 1, 5, 1001}, {-1, 1, -1, 1001}};
    for (Case const& c : cases) {
        HolePlane h(c.childForm, c.parents, c.children);
        Import in(h.m);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(c.status, in.Run(h.de, out)) << c.childForm << " " << c.parents << " " << c.children;
        EXPECT_EQ(nullptr, out.get());
        // When nothing is made the parent stays unmarked, so it still counts as an independent
        // plane.
        EXPECT_EQ(0, h.m.Entry(h.parent).subordinateEntitySwitch);
    }
}
