// Exchange attributes, the factory that rebuilds them from plain values, and
// the small conversions.

#include "ExchangeFixtures.h"

#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "QxIges.h"
#include "GkVector2d.h"

#include <cmath>
#include <vector>

namespace {

// Shared by all tests here. It is built on the first call and lives until the program ends, so it
// outlasts each attribute, surface and B-rep that a test makes in it and frees on return.
GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

template <class T>
GkTA<T> Array(std::vector<T> const& values)
{
    GkTA<T> array(Context());
    for (T const& v : values)
        array.Add(v);
    return array;
}

// Status and pointer are kept apart because 1000 does not imply an attribute: number 12345 gives
// 1000 with a null pointer. The struct frees nothing, so the caller must take ownership of a
// non-null attribute.
struct Made {
    long status;
    GkAttribute* attribute;
};

Made Create(unsigned long number, std::vector<long> const& longs, std::vector<double> const& doubles,
            std::string const& text, GkAttributeBehaviorType behaviour = GK_ATTR_COPY_DELETE)
{
    std::vector<char> chars(text.begin(), text.end());
    // A deliberately invalid, non-null start value. The factory has to write null itself when it
    // makes nothing; had the pointer started as null, an untouched output would look the same. It
    // must not be dereferenced before that call.
    GkAttribute* attribute = reinterpret_cast<GkAttribute*>(1);
    long status = QxKalyxCreateAttributeWithStatus(Context(), number, behaviour, Array(longs), Array(doubles),
                                                   Array(chars), attribute);
    return {status, attribute};
}

std::vector<long> Longs(GkAttribute const* a)
{
    // The length comes from the count alone. With no elements both ends are the same pointer,
    // which gives an empty vector even if the address is null.
    return std::vector<long>(a->GetLongElementsAddress(), a->GetLongElementsAddress() + a->GetNumLongElements());
}

std::vector<double> Doubles(GkAttribute const* a)
{
    return std::vector<double>(a->GetDoubleElementsAddress(),
                               a->GetDoubleElementsAddress() + a->GetNumDoubleElements());
}

std::string Chars(GkAttribute const* a)
{
    // The fallback to "" keeps a null pointer out of the string constructor when the attribute has
    // no characters. The explicit length means the characters need no terminator.
    return std::string(a->GetCharacterElementsAddress() ? a->GetCharacterElementsAddress() : "",
                       a->GetNumCharacterElements());
}

} // namespace

TEST(ExchangeAttributeFactory, BuildsByNumberOrRefusesWrongSizes)
{
    std::vector<double> const twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each row is one factory call and its expected outcome. For 9504 the single long is the form:
    // {5002} is accepted, {5002, 1} has the wrong count and gives 1005, and {42} has the right
    // count but a value out of range and gives 1001. Likewise 9505 takes twelve doubles and
    // refuses eleven, and 9506 refuses text without its long.
    struct Case {
        unsigned long number;
        std::vector<long> longs;
        std::vector<double> doubles;
        std::string text;
        long status;
        long type; // 0: nothing made
    } const cases[] = {
        {9501, {}, {9.5}, "abc", 1000, 12951},
        {9502, {}, {}, "", 1000, 12951},
        {9503, {4, -2}, {}, "", 1000, 12953},
        {9504, {5002}, {1.5, 2.5}, "", 1000, 12954},
        {9504, {5002, 1}, {}, "", 1005, 0},
        {9504, {42}, {}, "", 1001, 0},
        {9505, {}, std::vector<double>(twelve.begin(), twelve.end() - 1), "", 1005, 0},
        {9505, {}, twelve, "", 1000, 12955},
        {9506, {7}, {}, "lab", 1000, 12956},
        {9506, {}, {}, "lab", 1005, 0},
        {9507, {}, {0.25}, "", 1000, 12952},
        {9512, {}, {}, "", 1005, 0},
        {9508, {3}, {}, "", 1000, 12071},
        {9510, {1}, {}, "", 1000, 12071},
        {9509, {1, 2}, {0.5}, "xy", 1000, 12073},
        {9511, {8}, {}, "id", 1000, 12073},
        {9515, {1}, {}, "", 1000, 0},
        {9517, {}, {}, "plane", 1000, 0},
        {9519, {1}, {}, "", 1000, 0},
        {100, {}, {1, 0, 0}, "", 1000, 0},
        {12345, {}, {}, "", 1000, 0},
    };
    for (Case const& c : cases) {
        // Passes a behaviour other than the default of Create, so the behaviour check below can
        // tell a forwarded argument from a fixed one.
        Made made = Create(c.number, c.longs, c.doubles, c.text, GK_ATTR_SHARE_DELETE);
        EXPECT_EQ(made.status, c.status) << c.number;
        // Covers refusals and also numbers such as 9515 or 100, which succeed without producing an
        // attribute. Both must leave null, and nothing is left to inspect or free.
        if (c.type == 0) {
            EXPECT_EQ(made.attribute, nullptr) << c.number;
            continue;
        }
        // Must be an ASSERT, since the lines below dereference the pointer.
        ASSERT_NE(made.attribute, nullptr) << c.number;
        std::unique_ptr<GkAttribute> held(made.attribute);
        EXPECT_EQ(made.attribute->GetType(), c.type) << c.number;
        EXPECT_TRUE(made.attribute->IsKindOf(12070)) << c.number;
        EXPECT_EQ(made.attribute->GetBehavior(), GK_ATTR_SHARE_DELETE) << c.number;
        // Kept as written: identifiers and markup come back under number 103.
        EXPECT_EQ(made.attribute->GetAttributeID(), c.type == 12073 ? 103ul : c.number) << c.number;
        if (c.type == 12954) {
            EXPECT_EQ(Longs(made.attribute), std::vector<long>{5002});
            EXPECT_EQ(Doubles(made.attribute), (std::vector<double>{1.5, 2.5}));
        } else if (c.type != 12071 && c.type != 12956) {
            EXPECT_EQ(Longs(made.attribute), c.longs) << c.number;
            // The 9501 row passes 9.5 along with its text, yet a 12951 attribute is expected to
            // hold no doubles. Other types reaching this line give back what they were given, for
            // example {0.5} for 9509.
            EXPECT_EQ(Doubles(made.attribute), c.type == 12951 ? std::vector<double>{} : c.doubles) << c.number;
        } else {
            EXPECT_EQ(Longs(made.attribute), c.longs) << c.number;
        }
        EXPECT_EQ(Chars(made.attribute), c.type == 12951 || c.type == 12956 || c.type == 12073 ? c.text : "")
            << c.number;
    }
    GkTA<long> none(Context());
    GkTA<double> noDoubles(Context());
    GkTA<char> noChars(Context());
    // This variant reports no status, so null is the only sign of refusal. Number 9504 without a
    // long has no form to work with.
    EXPECT_EQ(QxKalyxCreateAttribute(Context(), 9504, GK_ATTR_COPY_DELETE, none, noDoubles, noChars), nullptr);
}

TEST(ExchangeAttributes, ElementViewsGoBackThroughTheFactory)
{
    QxKalyxStringAttribute name(9501, GK_ATTR_COPY_DELETE);
    ASSERT_EQ(name.SetValue("Part"), 1000);
    QxKalyxDoubleAttribute weight(9507, GK_ATTR_COPY_DELETE);
    weight.SetValue(0.75);
    QxKalyxLongsAttribute level(9503, GK_ATTR_COPY_DELETE);
    QxStdVector<unsigned int> unsignedValues;
    for (unsigned int v : {1u, 2u, 3u})
        unsignedValues.push_back(v);
    QxFOIsOkay(unsignedValues);
    ASSERT_EQ(level.SetValue(unsignedValues), 1000);
    EXPECT_EQ(Longs(&level), (std::vector<long>{1, 2, 3}));
    QxKalyxIgesDoublesAttribute reals(9504, GK_ATTR_COPY_DELETE);
    QxStdVector<double> two;
    two.push_back(1.5);
    two.push_back(-2.0);
    QxFOIsOkay(two);
    ASSERT_EQ(reals.SetValue(5000, two), 1000);
    // These lie just outside the accepted forms 5000 to 9999. A refused call must change nothing,
    // which is why the next two checks still find form 5000 and both doubles from the earlier
    // call.
    for (unsigned int form : {4999u, 10000u})
        EXPECT_EQ(reals.SetValue(form, QxStdVector<double>()), 1001) << form;
    EXPECT_EQ(reals.GetForm(), 5000u);
    EXPECT_EQ(reals.GetDoubles().size(), 2u);
    // Tests the upper limit and also leaves 9999 as the form that goes through the round trip
    // below.
    EXPECT_EQ(reals.SetValue(9999, two), 1000);
    QxKalyxTransformAttribute transform(9505, GK_ATTR_COPY_DELETE);
    double twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    transform.SetTransform(twelve);
    // The first nine values fill the rotation row by row: [1][0] is element 3 * 1 + 0 = 3, value
    // 4, and [2][2] is element 8, value 9. The last three are the position.
    double rotation[3][3];
    transform.GetRotation(rotation);
    EXPECT_EQ(rotation[1][0], 4.0);
    EXPECT_EQ(rotation[2][2], 9.0);
    EXPECT_TRUE(transform.GetPosition() == GkVector3d(10, 11, 12));
    QxKalyxStringAndIntAttribute label(9506, GK_ATTR_COPY_DELETE);
    ASSERT_EQ(label.SetValue("L", 4), 1000);

    GkAttribute const* all[] = {&name, &weight, &level, &reals, &transform, &label};
    // Runs parallel to the array above; an attribute added to one needs its type at the same index
    // in the other, and the loop bound and the modulus changed as well.
    long const types[] = {12951, 12952, 12953, 12954, 12955, 12956};
    for (int i = 0; i < 6; ++i) {
        GkAttribute const* a = all[i];
        std::vector<long> longs = Longs(a);
        std::vector<double> doubles = Doubles(a);
        // Rebuilds the attribute from its number and plain values alone, so anything its element
        // views left out would be lost here.
        Made back = Create(a->GetAttributeID(), longs, doubles, Chars(a));
        ASSERT_EQ(back.status, 1000) << types[i];
        std::unique_ptr<GkAttribute> held(back.attribute);
        EXPECT_EQ(back.attribute->GetType(), types[i]);
        EXPECT_EQ(Longs(back.attribute), longs) << types[i];
        EXPECT_EQ(Doubles(back.attribute), doubles) << types[i];
        EXPECT_EQ(Chars(back.attribute), Chars(a)) << types[i];
        EXPECT_TRUE(a->IsKindOf(types[i]) && a->IsKindOf(12070));
        // Compares with the next type in the list, wrapping from 12956 to 12951, so that a kind
        // test that accepts everything fails.
        EXPECT_FALSE(a->IsKindOf(types[(i + 1) % 6]));
        std::unique_ptr<GkAttribute> copy(a->MakeCopy(Context()));
        EXPECT_EQ(copy->GetType(), types[i]);
        EXPECT_EQ(Doubles(copy.get()), doubles);
    }
}

TEST(ExchangeAttributes, IdentifierIsOwnedCopiedAndChained)
{
    QxKalyxIdAttribute outer(9511, GK_ATTR_COPY_DELETE);
    QxKalyxIdAttribute inner(9511, GK_ATTR_COPY_DELETE);
    // The order matters: this call has to come before either SetId.
    EXPECT_EQ(inner.SetAsOwner(&outer), 1001); // neither holds an identifier
    EXPECT_EQ(inner.SetAsOwner(nullptr), 1001);
    outer.SetId(new QxGTIgesIdentifier(7));
    QxGTIgesIdentifier* held = new QxGTIgesIdentifier(12);
    inner.SetId(held);
    // Freeing the old identifier without comparing pointers first would leave the attribute with a
    // dangling one, and the uses of held below would read freed memory.
    inner.SetId(held); // the same identifier again is kept, not freed
    EXPECT_EQ(inner.GetId(), held);
    EXPECT_EQ(inner.SetAsOwner(nullptr), 1001);
    ASSERT_EQ(inner.SetAsOwner(&outer), 1000);
    // Exactly one owner also shows that the refused calls above registered nothing.
    EXPECT_EQ(held->GetOwningDEs().size(), 1u);
    {
        // The inner scope destroys the copy before the source is read again. If both shared one
        // identifier, deleting the copy would take the source's with it.
        std::unique_ptr<GkAttribute> copy(inner.MakeCopy(Context()));
        QxAbstractIdentifier* copied = static_cast<QxKalyxIdAttribute*>(copy.get())->GetId();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, held);
        QxStdString copiedName = copied->GetName();
        QxStdString heldName = held->GetName();
        ASSERT_EQ(QxFOIsOkay(copiedName), 1000);
        ASSERT_EQ(QxFOIsOkay(heldName), 1000);
        EXPECT_EQ(std::string(copiedName.c_str()), std::string(heldName.c_str()));
    }
    EXPECT_EQ(held->GetDE(), 12u); // the source survives the copy's deletion
    // The identifier does not show in the element views, so the round trip used for the other
    // attributes cannot carry it.
    EXPECT_EQ(inner.GetNumLongElements() + inner.GetNumDoubleElements() + inner.GetNumCharacterElements(), 0u);
}

TEST(ExchangeConversions, PointsSystemsSphereAndArea)
{
    point p = QxConvertPoint(GkVector3d(1, 2, 3));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
    EXPECT_TRUE(QxConvertVector(QxConvertVector(GkVector3d(0, 0, 0))) == GkVector3d(0, 0, 0));

    GkAxis2Placement placement;
    // A pure translation: the origin moves to x = 5 while the z axis stays (0, 0, 1).
    placement.Translate(GkVector3d(5, 0, 0));
    QxCoordinateSystem system;
    ASSERT_EQ(QxConvertSystem(placement, system), 1000);
    EXPECT_EQ(system.GetOrigin().x, 5.0);
    EXPECT_NEAR(system.GetZAxis().z, 1.0, 1e-15);

    GkBSplineSurface* sphere = nullptr;
    ASSERT_EQ(QxMakeSphere(Context(), GkVector3d(0, 0, 0), 2.0, sphere), 1000);
    ASSERT_NE(sphere, nullptr);
    std::unique_ptr<GkBSplineSurface> held(sphere);
    GkExtent2d const domain = sphere->GetNaturalUVDomain();
    // Both start outside the range -2 to 2 on the wrong side, so the first sample replaces them.
    double zMax = -10, zMin = 10;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            GkVector3d q;
            // Maps fractions to the surface's own parameter range. Dividing by 8.0 avoids integer
            // division, and running to 8 inclusive samples both ends of the domain, 81 points in
            // all.
            GkVector2d const uv = domain.Evaluate(i / 8.0, j / 8.0);
            ASSERT_EQ(sphere->EvaluatePoint(uv, q), 1000);
            EXPECT_NEAR(q.Length(), 2.0, 1e-9);
            zMax = std::max(zMax, q.z);
            zMin = std::min(zMin, q.z);
        }
    // The radius check alone would also pass for a patch of the sphere; reaching both z = 2 and z
    // = -2 shows that the surface extends to the two poles.
    EXPECT_NEAR(zMax, 2.0, 1e-9);
    EXPECT_NEAR(zMin, -2.0, 1e-9);

    // The area of a unit square face; a B-rep that cannot be tessellated gives -1
    // with the failing status, never a success.
    double area = 0.0;
    EXPECT_EQ(QxTesselateBrepForArea(nullptr, area), 1006);
    // The area was 0.0 before the call, so -1 proves that the failing path writes the output.
    EXPECT_EQ(area, -1.0);
    std::unique_ptr<GkBrep> square(qxtest::SquareFace(Context(), 3.0));
    // If the fixture could not build the face, the pointer is null and this stops with 1006
    // instead of 1000. The height of 3 has no effect on the expected area of 1 * 1.
    ASSERT_EQ(QxTesselateBrepForArea(square.get(), area), 1000);
    EXPECT_NEAR(area, 1.0, 1e-9);
}
