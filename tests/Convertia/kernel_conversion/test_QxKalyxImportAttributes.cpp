// Neutral properties as kernel attributes, the exchange attribute factory and
// the hand-over of kernel carriers to a receptacle.

#include "QxKalyxSpxObject.h"
#include "QxIges.h"
#include "QxSpxCollection.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkVector2d.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

// Google Test builds a new fixture object for each test, so no attribute or log state carries over
// between tests. Members are constructed in the order written and destroyed in reverse, so the
// converter, declared last, is built from a live context and logger and is gone before they are.
struct AttributeFixture : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    QxSpxObjectToKalyx converter{context, logger, nullptr};

    // The kernel form of one property; the caller owns it.
    std::unique_ptr<GkAttribute> Convert(QxSpxAttribute* property)
    {
        // Takes over the bare pointer, so a test can write new inside the call. The property is
        // deleted on return, which means the callers' checks read the kernel attribute after its
        // source has gone.
        std::unique_ptr<QxSpxAttribute> held(property);
        GkAttribute* made = nullptr;
        // The status must be 1000 even for a property that has no kernel form. In that case made
        // stays null and the caller gets an empty pointer.
        EXPECT_EQ(converter.ConvertAttribute(property, made), 1000);
        return std::unique_ptr<GkAttribute>(made);
    }
};

std::string Text(GkAttribute const* a)
{
    // The element count sets the length, not a terminating zero. A null address is swapped for an
    // empty literal because std::string must not be built from a null pointer.
    return std::string(a->GetCharacterElementsAddress() ? a->GetCharacterElementsAddress() : "",
                       a->GetNumCharacterElements());
}

std::vector<double> Doubles(GkAttribute const* a)
{
    return std::vector<double>(a->GetDoubleElementsAddress(),
                               a->GetDoubleElementsAddress() + a->GetNumDoubleElements());
}

std::vector<long> Longs(GkAttribute const* a)
{
    // With no longs the result is an empty vector and the address is not asked for.
    if (!a->GetNumLongElements())
        return {};
    return std::vector<long>(a->GetLongElementsAddress(), a->GetLongElementsAddress() + a->GetNumLongElements());
}

std::string Name(QxAbstractIdentifier const& id)
{
    QxStdString name = id.GetName();
    // The string's own state is checked before its text is used, so a failed allocation shows up
    // as a test failure and not as an empty name.
    EXPECT_EQ(QxFOIsOkay(name), 1000);
    return name.size() ? std::string(name.c_str()) : std::string();
}

} // namespace

TEST_F(AttributeFixture, EachPropertyKindBecomesItsKernelAttribute)
{
    // Colour parts go in as percentages and come out as fractions of one: 50, 25, 100 become 0.5,
    // 0.25, 1.0.
    auto colour = Convert(new QxSpxColor(50, 25, 100));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetAttributeID(), 100u);
    ASSERT_TRUE(colour->IsKindOf(12072));
    EXPECT_EQ(Doubles(colour.get()), (std::vector<double>{0.5, 0.25, 1.0}));

    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(name->SetName("lid"), 1000);
    auto named = Convert(name);
    ASSERT_TRUE(named && named->IsKindOf(12951));
    EXPECT_EQ(named->GetAttributeID(), 9501u);
    EXPECT_EQ(Text(named.get()), "lid");

    QxSpxLevel* level = new QxSpxLevel;
    QxStdVector<long> levels;
    // The levels are deliberately not in ascending order, so a conversion that sorted them would
    // fail the comparison with 7, 3.
    levels.push_back(7);
    levels.push_back(3);
    ASSERT_EQ(QxFOIsOkay(levels), 1000);
    ASSERT_EQ(level->SetLevels(levels), 1000);
    auto levelled = Convert(level);
    ASSERT_TRUE(levelled && levelled->IsKindOf(12953));
    EXPECT_EQ(levelled->GetAttributeID(), 9503u);
    EXPECT_EQ(Longs(levelled.get()), (std::vector<long>{7, 3}));

    QxSpxFaceNumberProperty* number = new QxSpxFaceNumberProperty;
    ASSERT_EQ(number->SetFaceNumber(42), 1000);
    auto numbered = Convert(number);
    ASSERT_TRUE(numbered && numbered->IsKindOf(12071));
    EXPECT_EQ(numbered->GetAttributeID(), 9518u);
    EXPECT_EQ(Longs(numbered.get()), (std::vector<long>{42}));

    // Five different values, so that two fields swapped in the kernel array would be noticed. The
    // array order checked below is material overridden, material, subcategory, category, element.
    QxSpxRevitIntegerProperties* revit = new QxSpxRevitIntegerProperties;
    revit->SetMaterialOverriden(1);
    revit->SetMaterialId(2);
    revit->SetSubcategoryId(3);
    revit->SetCategoryId(4);
    revit->SetElementId(5);
    auto integers = Convert(revit);
    // This is the same kernel class as the levels above, 12953. The attribute number, 9519 against
    // 9503, is what tells the two apart.
    ASSERT_TRUE(integers && integers->IsKindOf(12953));
    EXPECT_EQ(integers->GetAttributeID(), 9519u);
    EXPECT_EQ(Longs(integers.get()), (std::vector<long>{1, 2, 3, 4, 5}));

    // Marks whose presence is all they say.
    struct Mark {
        // Bare pointers, each handed to Convert in the loop, which deletes it.
        QxSpxAttribute* property;
        unsigned long number;
    } const marks[] = {{new QxSpxBlankedProperty, 9510},
                       {new QxSpxExplodedProperty, 9513},
                       {new QxSpxAnnotationProperty, 9514}};
    for (Mark const& m : marks) {
        auto made = Convert(m.property);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetAttributeID(), m.number);
        ASSERT_TRUE(made->IsKindOf(12071));
        // The cast relies on the kind check just before it. The value is 0 for all three marks, so
        // a reader has to go by the attribute number.
        EXPECT_EQ(static_cast<GkLongAttribute*>(made.get())->GetValue(), 0);
    }

    // No kernel form is not an error: Convert still expects status 1000, and the result is simply
    // empty.
    EXPECT_FALSE(Convert(new QxSpxInternalSurfaceNumberProperty));
}

TEST_F(AttributeFixture, AChainGoesOnPastAPropertyWithoutKernelForm)
{
    QxSpxPoint point(1, 2, 3);
    point.AddAttribute(new QxSpxColor(100, 0, 0));
    point.AddAttribute(new QxSpxInternalSurfaceNumberProperty);
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(name->SetName("p"), 1000);
    point.AddAttribute(name);
    QxStdVector<GkAttribute*> list;
    // Conversion starts at the head of the chain and follows it. Three properties give two
    // attributes, in chain order, because the middle one yields nothing and leaves no null entry
    // in the list.
    ASSERT_EQ(converter.ConvertAttributes(point.GetFirstAttribute(), list), 1000);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetAttributeID(), 100u);
    EXPECT_EQ(list[1]->GetAttributeID(), 9501u);
    // The converted attributes belong to the caller, and the list holds plain pointers, so they
    // are deleted one by one.
    for (unsigned int i = 0; i < list.size(); ++i)
        delete list[i];
}

TEST_F(AttributeFixture, ImportedPointsAndCurvesCarryTheirAttributes)
{
    // Notes the attribute numbers that arrive with a point, then passes the call on so that the
    // base class still does its own recording.
    struct Keeping : RecordingReceptacle {
        std::vector<unsigned long> numbers;
        long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& p,
                       QxStdVector<GkAttribute*>& attributes) override
        {
            for (unsigned int i = 0; i < attributes.size(); ++i)
                numbers.push_back(attributes[i]->GetAttributeID());
            return RecordingReceptacle::PassPoint(id, p, attributes);
        }
    } receptacle;
    QxNoIdentifier id;
    QxSpxPoint point(1, 2, 3);
    point.AddAttribute(new QxSpxColor(0, 100, 0));
    point.AddAttribute(new QxSpxBlankedProperty);
    QxSpxStraight straight(point.GetPoint(), QxSpxPoint(4, 2, 3).GetPoint());
    straight.AddAttribute(new QxSpxColor(0, 0, 100));
    {
        // The importer lives in an inner block, so the checks after it look at what the receptacle
        // kept once the importer has been destroyed.
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        ASSERT_EQ(importer.PassTolerance(0.001), 1000);
        ASSERT_EQ(importer.PassPoint(id, &point), 1000);
        ASSERT_EQ(importer.PassCurve(id, &straight), 1000);
    }
    // The numbers come from PassPoint alone. The straight's colour does not appear here and is
    // looked up on the recorded curve instead.
    EXPECT_EQ(receptacle.numbers, (std::vector<unsigned long>{100, 9510}));
    ASSERT_EQ(receptacle.curves.size(), 1u);
    GkAttribute* colour = receptacle.curves[0]->FindAttribute(100);
    ASSERT_TRUE(colour);
    EXPECT_EQ(Doubles(colour), (std::vector<double>{0, 0, 1}));
}

TEST_F(AttributeFixture, TheFactoryRebuildsExchangeAttributesFromTheirPlainForm)
{
    // One row is one call of the factory: the number and three arrays go in, the status and class
    // come out. Wrong array counts give 1005, as for 9505 with 11 doubles where 12 are needed, or
    // 9504 with two longs. A 9504 whose single long is out of range, such as 42 or -1, gives 1001.
    struct Case {
        unsigned long number;
        std::vector<long> longs;
        std::vector<double> doubles;
        std::string characters;
        // Status and type are judged separately. A row with 1000 and type 0, such as 9515 or
        // 12345, means that the factory makes nothing for that number and does not count this as a
        // failure.
        long status;
        long type; // 0: no attribute
    } const cases[] = {
        {9501, {}, {}, "abc", 1000, 12951},
        {9502, {}, {7.0}, "", 1000, 12951},
        {9503, {4, 5}, {}, "", 1000, 12953},
        {9504, {5002}, {1.5, 2.5}, "", 1000, 12954},
        {9504, {5002, 1}, {1.5}, "", 1005, 0},
        {9504, {42}, {1.5}, "", 1001, 0},
        {9504, {-1}, {}, "", 1001, 0},
        {9505, {}, std::vector<double>(11, 1.0), "", 1005, 0},
        {9505, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "", 1000, 12955},
        {9506, {3}, {}, "A", 1000, 12956},
        {9507, {}, {0.5}, "", 1000, 12952},
        {9512, {}, {}, "", 1005, 0},
        {9508, {3}, {}, "", 1000, 12071},
        {9518, {}, {}, "", 1005, 0},
        {9509, {1, 2}, {3}, "x", 1000, 12073},
        {9511, {}, {}, "id", 1000, 12073},
        {9515, {1}, {}, "", 1000, 0},
        {9517, {}, {}, "plane", 1000, 0},
        {9519, {1, 2, 3, 4, 5}, {}, "", 1000, 0},
        {100, {}, {1, 0, 0}, "", 1000, 0},
        {12345, {1}, {}, "", 1000, 0},
    };
    for (Case const& c : cases) {
        GkTA<long> longs(context);
        GkTA<double> doubles(context);
        GkTA<char> characters(context);
        for (long v : c.longs)
            longs.Add(v);
        for (double v : c.doubles)
            doubles.Add(v);
        for (char v : c.characters)
            characters.Add(v);
        // Starts as a non-null dummy, so the null check further down proves that the factory
        // itself clears the pointer when it makes nothing.
        GkAttribute* made = reinterpret_cast<GkAttribute*>(1);
        EXPECT_EQ(QxKalyxCreateAttributeWithStatus(context, c.number, GkAttributeBehaviorType(1), longs, doubles,
                                                   characters, made),
                  c.status)
            << c.number;
        // Ownership is taken before the checks, so the attribute is deleted on the continue paths
        // as well.
        std::unique_ptr<GkAttribute> held(made);
        if (!c.type) {
            EXPECT_EQ(made, nullptr) << c.number;
            continue;
        }
        ASSERT_TRUE(made) << c.number;
        EXPECT_EQ(made->GetType(), c.type) << c.number;
        EXPECT_EQ(made->GetBehavior(), GkAttributeBehaviorType(1));
        // Rows 9509 and 9511 land here. All three arrays are compared, since this class keeps
        // whatever it was given: 9509 must return the longs 1, 2, the double 3 and the text x.
        if (c.type == 12073) {
            // Marks and identifiers are kept under a number of their own.
            EXPECT_EQ(made->GetAttributeID(), 103u);
            EXPECT_EQ(Longs(made), c.longs);
            EXPECT_EQ(Doubles(made), c.doubles);
            EXPECT_EQ(Text(made), c.characters);
            continue;
        }
        EXPECT_EQ(made->GetAttributeID(), c.number);
        // The element view gives back what the factory was given.
        if (c.type == 12951 || c.type == 12956) {
            // Row 9502 is given the double 7.0 and no characters. Its text must stay empty, so the
            // number is not turned into text.
            EXPECT_EQ(Text(made), c.characters);
        }
        // Class 12954 is checked both here and in the next test: its form, 5002, is seen as the
        // one long and its reals, 1.5 and 2.5, as the doubles.
        if (c.type != 12951 && c.type != 12952 && c.type != 12955) {
            EXPECT_EQ(Longs(made), c.longs);
        }
        if (c.type == 12952 || c.type == 12954 || c.type == 12955) {
            EXPECT_EQ(Doubles(made), c.doubles);
        }
    }
    // Arrays the number does not use are ignored, and the text is exactly the characters.
    GkTA<long> longs(context);
    GkTA<double> doubles(context);
    GkTA<char> none(context);
    // This variant returns the pointer directly and has no status, so its callers see null both
    // for a number without an attribute and for bad arrays.
    EXPECT_EQ(QxKalyxCreateAttribute(context, 9515, GkAttributeBehaviorType(0), longs, doubles, none), nullptr);
}

TEST_F(AttributeFixture, ExchangeAttributesCopyAndTellTheirKinds)
{
    QxKalyxTransformAttribute transform(9505, GkAttributeBehaviorType(0));
    double values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    transform.SetTransform(values);
    double rotation[3][3];
    transform.GetRotation(rotation);
    // The twelve values are three groups of three for the rotation, followed by the position.
    // Entry [1][0] is therefore values[3], which is 4, and [2][2] is values[8], which is 9. The
    // position starts at values[9], which is 10.
    EXPECT_EQ(rotation[1][0], 4.0);
    EXPECT_EQ(rotation[2][2], 9.0);
    EXPECT_EQ(transform.GetPosition().x, 10.0);
    EXPECT_EQ(transform.GetPosition().z, 12.0);

    QxKalyxIgesDoublesAttribute iges(9504, GkAttributeBehaviorType(0));
    QxStdVector<double> reals;
    reals.push_back(2.5);
    ASSERT_EQ(QxFOIsOkay(reals), 1000);
    // Forms from 5000 to 9999 are accepted, both ends included. The calls with 4999 and 10000 test
    // the first value outside at either end.
    EXPECT_EQ(iges.SetValue(5000, reals), 1000);
    EXPECT_EQ(iges.SetValue(4999, QxStdVector<double>()), 1001);
    EXPECT_EQ(iges.SetValue(10000, QxStdVector<double>()), 1001);
    // A refused call must leave the attribute as it was: the form is still 5000 and the one real
    // is still there, although both refused calls passed an empty vector.
    EXPECT_EQ(iges.GetForm(), 5000u);
    EXPECT_EQ(iges.GetDoubles().size(), 1u);
    EXPECT_EQ(iges.SetValue(9999, reals), 1000);

    QxKalyxIdAttribute id(9511, GkAttributeBehaviorType(0));
    id.SetId(new QxGTIgesIdentifier(12));
    std::unique_ptr<GkAttribute> copy(id.MakeCopy(context));
    // The kind test also answers for a base class: the copy is a 12957 and a 12070 as well, but
    // not the unrelated 12951.
    ASSERT_TRUE(copy && copy->IsKindOf(12957) && copy->IsKindOf(12070));
    EXPECT_FALSE(copy->IsKindOf(12951));
    QxAbstractIdentifier* copied = static_cast<QxKalyxIdAttribute*>(copy.get())->GetId();
    ASSERT_TRUE(copied);
    // The copy must hold an identifier object of its own, equal in name but at another address.
    // Two attributes sharing one identifier would leave the survivor with a dangling pointer.
    EXPECT_NE(copied, id.GetId());
    EXPECT_EQ(Name(*copied), Name(*id.GetId()));
    // The copy is destroyed first, and the original's identifier is then read again to show that
    // it was not deleted along with it.
    copy.reset();
    EXPECT_EQ(Name(*id.GetId()), Name(QxGTIgesIdentifier(12)));
}

namespace {

// Builds a brep that has vertices and no edges or faces, one shell per point, all in the infinite
// region. The caller owns the result.
GkBrep* MakeVertices(GkContext const& context, std::vector<GkVector3d> const& points)
{
    GkBrep* brep = new (context) GkBrep;
    for (GkVector3d const& p : points) {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        EXPECT_EQ(brep->MakeShellVertex(brep->GetInfiniteRegion(), p, shell, vertex), 1000);
    }
    return brep;
}

} // namespace

TEST_F(AttributeFixture, FourVerticesGiveBackTheCoordinateSystem)
{
    // With r as the square root of one half, (2r, 2r, 0) has length 2 and (-r, r, 0) has length 1,
    // so the turned system keeps the 2 to 1 proportion of the others.
    double const r = std::sqrt(0.5);
    // The first point is the origin and the other three are axis ends. The X end is told by its
    // greater distance: in the first row (3,2,3) less (1,2,3) is (2,0,0), of length 2 against 1
    // for the others, and scales to the unit axis (1,0,0). Fewer than four vertices are refused
    // with 1001.
    struct Case {
        std::vector<GkVector3d> points;
        long status;
        GkVector3d x, y, z;
    } const cases[] = {
        {{{1, 2, 3}, {3, 2, 3}, {1, 3, 3}, {1, 2, 4}}, 1000, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Y and Z given the other way round still make a right-handed system.
        {{{0, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0, 1, 0}}, 1000, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{{0, 0, 0}, {2 * r, 2 * r, 0}, {-r, r, 0}, {0, 0, 1}}, 1000, {r, r, 0}, {-r, r, 0}, {0, 0, 1}},
        // Axes of the same length: no X end to tell.
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1001, {}, {}, {}},
        {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1001, {}, {}, {}},
    };
    for (Case const& c : cases) {
        // The array filled below holds pointers to vertices inside this brep, so the brep has to
        // outlive it.
        std::unique_ptr<GkBrep> brep(MakeVertices(context, c.points));
        GkTA<GkVertex*> vertices(context);
        ASSERT_EQ(brep->GetVertices(vertices), 1000);
        GkVector3d o, x, y, z;
        ASSERT_EQ(ConvertVerticesToSystem(vertices, o, x, y, z), c.status);
        // A refused row has no axes to compare.
        if (c.status != 1000)
            continue;
        // Compared by distance and not for equality, because scaling to unit length can round the
        // last digits.
        EXPECT_LT((o - c.points[0]).Length(), 1e-12);
        EXPECT_LT((x - c.x).Length(), 1e-12);
        EXPECT_LT((y - c.y).Length(), 1e-12);
        EXPECT_LT((z - c.z).Length(), 1e-12);
    }
}

TEST_F(AttributeFixture, CarriersReachTheReceptacleOperationTheirTypeNames)
{
    // Notes which operation was called and under which name. Names are stored as text, so nothing
    // refers to the identifier after the call has ended.
    struct Keeping : RecordingReceptacle {
        std::vector<std::string> names;
        std::vector<GkVector3d> axes;
        long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& p,
                       QxStdVector<GkAttribute*>& attributes) override
        {
            names.push_back(Name(id));
            // The carrier's own attributes go along: its type and its identifier.
            EXPECT_EQ(attributes.size(), 2u);
            return RecordingReceptacle::PassPoint(id, p, attributes);
        }
        long PassCoordinateSystem(QxAbstractIdentifier const& id, GkVector3d const& o, GkVector3d const& x,
                                  GkVector3d const& y, GkVector3d const& z,
                                  QxStdVector<GkAttribute*>& attributes) override
        {
            names.push_back(Name(id));
            // Origin first, then the axes, so axes[3] in the checks below is Z.
            axes = {o, x, y, z};
            return QxKalyxReceptacleInterface::PassCoordinateSystem(id, o, x, y, z, attributes);
        }
    } receptacle;
    GkBrep* point = MakeVertices(context, {{1, 2, 3}});
    // The value of the long attribute 9515 chooses the operation: 1 sends the brep on as a point,
    // 2 as a coordinate system.
    point->AddAttribute(new (context) GkLongAttribute(9515, 1, GkAttributeBehaviorType(0)));
    QxKalyxIdAttribute* id = new (context) QxKalyxIdAttribute(9511, GkAttributeBehaviorType(0));
    id->SetId(new QxGTIgesIdentifier(17));
    point->AddAttribute(id);
    // The first axis end lies at distance 2 so that X can be told from the other two. With equal
    // lengths the system could not be rebuilt.
    GkBrep* system = MakeVertices(context, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    system->AddAttribute(new (context) GkLongAttribute(9515, 2, GkAttributeBehaviorType(0)));
    // A long attribute numbered like an identifier is no identifier.
    system->AddAttribute(new (context) GkLongAttribute(9511, 5, GkAttributeBehaviorType(0)));
    // Has a single vertex, just like the point carrier, but no 9515 attribute. It must go on as an
    // ordinary brep, so the attribute decides and not the shape.
    GkBrep* solid = MakeVertices(context, {{5, 5, 5}});
    QxStdVector<GkTopology*> objects;
    objects.push_back(point);
    objects.push_back(system);
    objects.push_back(solid);
    ASSERT_EQ(QxFOIsOkay(objects), 1000);
    ASSERT_EQ(PassTopologyObjects(receptacle, objects), 1000);
    ASSERT_EQ(receptacle.pointsPassed.size(), 1u);
    EXPECT_EQ(receptacle.pointsPassed[0].z, 3.0);
    ASSERT_EQ(receptacle.names.size(), 2u);
    QxGTIgesIdentifier seventeen(17);
    EXPECT_EQ(receptacle.names[0], Name(seventeen));
    // The carrier's 9511 is a plain long attribute, so the name falls back to that of an absent
    // identifier.
    EXPECT_EQ(receptacle.names[1], Name(QxNoIdentifier()));
    ASSERT_EQ(receptacle.axes.size(), 4u);
    EXPECT_LT((receptacle.axes[3] - GkVector3d(0, 0, 1)).Length(), 1e-12);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    // The pointer is compared, so the brep itself must arrive and not a copy.
    EXPECT_EQ(receptacle.breps[0], solid);
}

TEST_F(AttributeFixture, BrepAttributesMoveToFacesThatLackThem)
{
    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
    GkFace* faces[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        GkExtent2d const domain(GkVector2d(0, 0), GkVector2d(1, 1));
        // The planes lie at heights 0 and 1, so the two faces do not touch.
        GkSurface* plane = new (context) GkPlane(GkVector3d(0, 0, i), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                 GkVector2d(1, 1), domain);
        ASSERT_EQ(brep->CreateFaceFromSurface(plane, plane->GetNaturalUVDomain(), faces[i]), 1000);
    }
    // This face already has a number of its own, 2, while the brep offers 1 under the same
    // attribute number. The other face has none.
    faces[1]->AddAttribute(new (context) GkLongAttribute(9518, 2, GkAttributeBehaviorType(0)));
    brep->AddAttribute(new (context) GkLongAttribute(9518, 1, GkAttributeBehaviorType(0)));
    brep->AddAttribute(new (context) GkLongAttribute(9510, 0, GkAttributeBehaviorType(0)));
    ASSERT_EQ(MoveBrepAttributesToFaces(brep.get()), 1000);
    // After the move the brep must keep neither attribute, not even the 9518 that one of its faces
    // did not take.
    EXPECT_EQ(brep->FindAttribute(9518), nullptr);
    EXPECT_EQ(brep->FindAttribute(9510), nullptr);
    // The first face receives the brep's 1, and the second keeps its own 2.
    long const expected[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        GkAttribute* number = faces[i]->FindAttribute(9518);
        ASSERT_TRUE(number && number->IsKindOf(12071));
        EXPECT_EQ(static_cast<GkLongAttribute*>(number)->GetValue(), expected[i]);
        // Neither face had this mark, so the brep's single attribute has to end up on both.
        EXPECT_TRUE(faces[i]->FindAttribute(9510));
    }
}
