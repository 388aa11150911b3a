// Assemblies (box, scaling, debug print) and the lookups and text form of the
// collections.

#include "QxSpxCollectionInternal.h"

#include <cmath>
#include <iostream>

// ===========================================================================
// Assemblies
// ===========================================================================

long QxSpxAssembly::GetMinMaxBox(minmaxbox& box) const
{
    // An assembly without objects succeeds with this all-zero box.
    box.xmin = box.xmax = box.ymin = box.ymax = box.zmin = box.zmax = 0.0;
    // Marks that box still holds only the zeros set above, which are not the extents of any
    // object.
    bool first = true;
    for (QxSpxObject* const* it = p_objects.begin(); it != p_objects.end(); ++it) {
        minmaxbox one;
        QX_CHECK((*it)->GetMinMaxBox(one));
        GuardedAddBox(box, first, one);
    }
    return 1000;
}

long QxSpxAssemblyInstance::IsOkay() const
{
    return 1000;
}

// Scales about the origin through the homogeneous weight instead of the three diagonal terms, then
// hands the matrix to Transform.
long QxSpxAssemblyInstance::Scale(double s)
{
    // Zero has no reciprocal, and an infinite or NaN factor would spoil the matrix. Negative
    // factors pass.
    if (s == 0.0 || !std::isfinite(s))
        return QX_FAIL(1001);
    QxSpxStack local;
    rmatrix scale;
    M_inirma(&scale);
    if (M_getrma(&scale, 3, 3, 0, 4, local()))
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    IdentityMatrix(scale);
    // With s = 2 the weight is 0.5: the point (3, 0, 0) with weight 1 becomes (3, 0, 0) with
    // weight 0.5, which is (6, 0, 0) once divided.
    scale.rows[3][3] = 1.0 / s;
    // The matrix takes its storage from local, so it is usable only until this method returns.
    return Transform(&scale);
}

void Indent(unsigned int level)
{
    for (unsigned int i = 0; i < level; ++i)
        std::cout << "  ";
}

// Finishes the heading line that the caller has begun, so it must be called straight after the
// type word is printed. The name of the id, if there is one, comes before the colon; name and
// colour get lines of their own and are left out when the attribute is missing.
void DumpAIAttributes(unsigned int level, QxSpxAttribute const* attributes)
{
    QxSpxIdProperty const* id = FindAttribute<QxSpxIdProperty>(attributes);
    if (id && id->GetId())
        std::cout << " " << id->GetId()->GetName().c_str();
    std::cout << ":" << std::endl;
    if (QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(attributes)) {
        Indent(level);
        Indent(level);
        std::cout << "::" << name->GetName().c_str() << std::endl;
    }
    if (QxSpxColor const* color = FindAttribute<QxSpxColor>(attributes)) {
        Indent(level);
        std::cout << "::Color (" << color->GetRed() << ", " << color->GetGreen() << ", " << color->GetBlue() << ")"
                  << std::endl;
    }
}

void DumpAssemblyInstance(QxSpxAssemblyInstance const* instance)
{
    DumpAssemblyInstance(instance, 0u);
}

// Prints the heading, the matrix and then the children one level deeper. Children go through the
// overload for plain objects, which returns here for nested instances, so the two functions
// together walk the whole tree.
void DumpAssemblyInstance(QxSpxAssemblyInstance const* instance, unsigned int level)
{
    Indent(level);
    std::cout << "Assembly Instance";
    DumpAIAttributes(level, instance->GetFirstAttribute());
    Indent(level);
    std::cout << "[";
    rmatrix const* t = instance->GetTransform();
    // A matrix that M_isrman reports as null prints as the word null, and its rows are not read.
    // Otherwise only the upper left three by three block is shown, rows parted by bars; an
    // identity gives 1 0 0 || 0 1 0 || 0 0 1.
    if (!M_isrman(t)) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                std::cout << "|| ";
            for (int j = 0; j < 3; ++j)
                std::cout << t->rows[i][j] << " ";
        }
    } else {
        std::cout << "null";
    }
    std::cout << "]" << std::endl;
    for (QxSpxObject* const* it = instance->Begin(); it != instance->End(); ++it)
        DumpAssemblyInstance(*it, level + 1);
}

void DumpAssemblyInstance(QxSpxObject const* object, unsigned int level)
{
    // Major type 14 is what makes the cast below valid. Any other object gets a heading and its
    // attributes, without a descent into what it may contain.
    if (object->GetMajorType() == 14) {
        DumpAssemblyInstance(static_cast<QxSpxAssemblyInstance const*>(object), level);
        return;
    }
    Indent(level);
    std::cout << "Object";
    DumpAIAttributes(level, object->GetFirstAttribute());
}

// ===========================================================================
// IGES collection lookups
// ===========================================================================

bool QxSpxIgesCollection::IsObjectPresent(unsigned int de) const
{
    Entry const* found = p_objects.find(de);
    // A key stored with a null object counts as absent, the same rule the getters follow.
    return found != p_objects.end() && found->second;
}

// A missing object comes back as a plain 1001 with no error report, unlike failures sent through
// QX_FAIL. The object argument is then left as it was.
long QxSpxIgesCollection::GetObject(unsigned int de, QxSpxObject*& object) const
{
    Entry const* found = p_objects.find(de);
    if (found == p_objects.end() || !found->second)
        return 1001;
    object = found->second;
    return 1000;
}

// The key must name a present object; callers that are not sure ask IsObjectPresent first.
int QxSpxIgesCollection::GetObjectMajorType(unsigned int de) const
{
    QxSpxObject* object = nullptr;
    qx_assert(GetObject(de, object) == 1000, "QxSpxCollection", __LINE__);
    return object->GetMajorType();
}

// The object under a key when it is of the major type; out untouched otherwise.
// A key must be checked before it is compared (names carry a pending check).
static bool my_KeyIsOkay(unsigned int)
{
    // Integer keys carry no state to check. The overload exists so that the templates below serve
    // both number and name keys.
    return true;
}

static bool my_KeyIsOkay(QxStdString const& name)
{
    return QxFOIsOkay(name) == 1000;
}

// The static_cast rests entirely on the major type test, so each caller must pass the number that
// belongs to its T. A wrong pair would compile and hand out a pointer of the wrong type.
template <class Map, class Key, class T>
static long my_GetTyped(Map const& map, Key const& key, int majorType, T*& out)
{
    if (!my_KeyIsOkay(key))
        return 1001;
    typename Map::Entry const* found = map.find(key);
    if (found == map.end() || !found->second || found->second->GetMajorType() != majorType)
        return 1001;
    out = static_cast<T*>(found->second);
    return 1000;
}

// Accepts a curve (major type 4) or a point (1). A point succeeds with out set to null, so callers
// must look at isPoint before they use out. On failure isPoint is false and out is unchanged.
template <class Map, class Key>
static long my_GetCurveOrPoint(Map const& map, Key const& key, QxSpxCurve*& out, bool& isPoint)
{
    isPoint = false;
    if (!my_KeyIsOkay(key))
        return 1001;
    typename Map::Entry const* found = map.find(key);
    if (found == map.end() || !found->second)
        return 1001;
    int const major = found->second->GetMajorType();
    if (major == 1) {
        isPoint = true;
        out = nullptr;
        return 1000;
    }
    if (major != 4)
        return 1001;
    out = static_cast<QxSpxCurve*>(found->second);
    return 1000;
}

long QxSpxIgesCollection::GetPoint(unsigned int de, QxSpxPoint*& o) const
{
    return my_GetTyped(p_objects, de, 1, o);
}
long QxSpxIgesCollection::GetCurve(unsigned int de, QxSpxCurve*& o) const
{
    return my_GetTyped(p_objects, de, 4, o);
}
// Differs from the overload without isPoint when the entry is a point: that one refuses it with
// 1001, this one succeeds and sets the flag.
long QxSpxIgesCollection::GetCurve(unsigned int de, QxSpxCurve*& o, bool& isPoint) const
{
    return my_GetCurveOrPoint(p_objects, de, o, isPoint);
}
long QxSpxIgesCollection::GetSurface(unsigned int de, QxSpxSurface*& o) const
{
    return my_GetTyped(p_objects, de, 5, o);
}
long QxSpxIgesCollection::GetTrimLoop(unsigned int de, QxSpxTrimLoop*& o) const
{
    return my_GetTyped(p_objects, de, 6, o);
}
long QxSpxIgesCollection::GetTrimmedSurface(unsigned int de, QxSpxTrimmedSurface*& o) const
{
    return my_GetTyped(p_objects, de, 7, o);
}
long QxSpxIgesCollection::GetShell(unsigned int de, QxSpxShell*& o) const
{
    return my_GetTyped(p_objects, de, 8, o);
}
long QxSpxIgesCollection::GetBrep(unsigned int de, QxSpxBrep*& o) const
{
    return my_GetTyped(p_objects, de, 9, o);
}
// Nested IGES collections have major type 11 and VDAFS ones 12, so each class refuses a collection
// of the other kind.
long QxSpxIgesCollection::GetCollection(unsigned int de, QxSpxIgesCollection*& o) const
{
    return my_GetTyped(p_objects, de, 11, o);
}
long QxSpxIgesCollection::GetAssembly(unsigned int de, QxSpxAssemblyInstance*& o) const
{
    return my_GetTyped(p_objects, de, 14, o);
}

// ===========================================================================
// VDAFS collection lookups
// ===========================================================================

long QxSpxVdafsCollection::GetObject(QxStdString const& name, QxSpxObject*& object) const
{
    if (!my_KeyIsOkay(name))
        return 1001;
    Entry const* found = p_objects.find(name);
    if (found == p_objects.end() || !found->second)
        return 1001;
    object = found->second;
    return 1000;
}
long QxSpxVdafsCollection::GetCurve(QxStdString const& name, QxSpxCurve*& o, bool& isPoint) const
{
    return my_GetCurveOrPoint(p_objects, name, o, isPoint);
}
long QxSpxVdafsCollection::GetSurface(QxStdString const& name, QxSpxSurface*& o) const
{
    return my_GetTyped(p_objects, name, 5, o);
}
long QxSpxVdafsCollection::GetTrimLoop(QxStdString const& name, QxSpxTrimLoop*& o) const
{
    return my_GetTyped(p_objects, name, 6, o);
}
long QxSpxVdafsCollection::GetTrimmedSurface(QxStdString const& name, QxSpxTrimmedSurface*& o) const
{
    return my_GetTyped(p_objects, name, 7, o);
}
long QxSpxVdafsCollection::GetShell(QxStdString const& name, QxSpxShell*& o) const
{
    return my_GetTyped(p_objects, name, 8, o);
}
long QxSpxVdafsCollection::GetBrep(QxStdString const& name, QxSpxBrep*& o) const
{
    return my_GetTyped(p_objects, name, 9, o);
}
long QxSpxVdafsCollection::GetCollection(QxStdString const& name, QxSpxVdafsCollection*& o) const
{
    return my_GetTyped(p_objects, name, 12, o);
}

// ===========================================================================
// Coloured collection text form
// ===========================================================================

long QxSpxColoredCollection::Serialize(QxLowLevelAsciiOutput& output) const
{
    // Colours and objects are paired by index. The sizes are compared before anything is written,
    // so a mismatch leaves no partial text and the loop cannot index past the colours.
    if (p_colors.size() != p_objects.size())
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    QX_CHECK(QxPutText(output, "QxSpxColoredCollection\n"));
    QX_CHECK(QxPutInt(output, static_cast<int>(p_objects.size())));
    QX_CHECK(output.PutChar('\n'));
    // After the type name and the count, each pair is a colour on its own line followed by the
    // object's text.
    for (unsigned int i = 0; i < p_objects.size(); ++i) {
        QX_CHECK(QxPutInt(output, static_cast<int>(p_colors[i])));
        QX_CHECK(output.PutChar('\n'));
        QX_CHECK(::Serialize(p_objects[i], output));
    }
    return 1000;
}

// Pairs are read one at a time, so a huge count fails at the text's end. A
// failure keeps the pairs read so far (reading adds to the collection).
long QxSpxColoredCollection::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // Reading starts at the count, so the line with the type name must have been consumed before
    // this call.
    QX_CHECK(reader.SkipWhitespace());
    int count = 0;
    QX_CHECK(reader.ReadInt(count));
    // Without this test a negative count would skip the loop and pass as an empty collection.
    if (count < 0)
        return QX_FAIL(1001);
    for (int i = 0; i < count; ++i) {
        QX_CHECK(reader.SkipWhitespace());
        long color = 0;
        QX_CHECK(reader.ReadLong(color));
        if (color < 0 || color > 0xFFFFFFFFL)
            return QX_FAIL(1001);
        // Declared inside the loop so that each pair starts with an empty pointer, and an object
        // that is read but not added is freed on the way out.
        QxStdAutoPtr<QxSpxObject> object;
        QX_CHECK(::UnSerialize(reader, workspace, object));
        // A colour belongs to an object: a null one has nothing to colour.
        if (!object.get())
            return QX_FAIL(1001);
        QX_CHECK(AddObject(static_cast<unsigned int>(color), object));
    }
    return 1000;
}
