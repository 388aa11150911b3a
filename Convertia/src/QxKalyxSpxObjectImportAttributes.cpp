// Neutral properties into kernel attributes, and the attribute side of the
// indexed B-rep image.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <new>

namespace {

// Hands out a made attribute when its value was set, else deletes it.
long my_HandOut(GkAttribute* made, long status, GkAttribute*& result, int line)
{
    // The helpers treat a null result from new as out of memory and report 1002 with the caller's
    // line. A status of 1000 means success throughout, so anything else that arrives here deletes
    // the attribute and leaves result as the caller set it.
    if (!made)
        return QxKalyxSpxReport(1002, line);
    if (status != 1000) {
        delete made;
        return QxKalyxSpxReport(status, line);
    }
    result = made;
    return 1000;
}

// A mark whose presence is all it says: a long attribute of value 0.
long my_Mark(GkContext const& context, unsigned long number, long value, GkAttribute*& result, int line)
{
    // Despite the name, the value is not fixed at 0: the line font and the face number come
    // through here with real values, while blanked, exploded and annotation pass 0. The
    // constructor sets the value, so the status handed on is simply 1000.
    return my_HandOut(new (context) GkLongAttribute(number, value, GkAttributeBehaviorType(0)), 1000, result, line);
}

// An exchange attribute of the number whose value is set from the values.
template <class A, class... V>
long my_Make(GkContext const& context, unsigned long number, GkAttribute*& result, int line, V const&... values)
{
    // Cleared before any allocation, so a caller that sees an exception or a failing status never
    // finds a stale pointer in result.
    result = nullptr;
    A* made = new (context) A(number, GkAttributeBehaviorType(0));
    long status = 1002;
    // Only SetValue runs inside the try, because made already exists and has no other holder at
    // that point. An exception deletes it and travels on, while an ordinary failing status goes to
    // my_HandOut, which does the deleting instead.
    try {
        status = made ? made->SetValue(values...) : 1002;
    } catch (std::bad_alloc const&) {
        delete made;
        throw;
    }
    return my_HandOut(made, status, result, line);
}

// An attachment the heap refuses leaves the attribute unattached: it is
// still the maker's.
void my_Attach(GkAObject* object, GkAttribute* made)
{
    try {
        object->AddAttribute(made);
    } catch (std::bad_alloc const&) {
        delete made;
        throw;
    }
}

template <class T>
T const* my_As(QxSpxAttribute const* attribute)
{
    // The cast is unchecked. It is right only because ConvertAttribute picks T from GetType() in
    // the same case label, so a new case must pair its number with the matching class.
    return static_cast<T const*>(attribute);
}

} // namespace

// Colour uses number 100 and a plain vector attribute, unlike its neighbours, which use numbers
// from 9501 up. The neutral components are divided by 100, so red 50, green 100, blue 0 becomes
// (0.5, 1.0, 0.0).
long QxSpxObjectToKalyx::ConvertColorAttribute(QxSpxColor const* a, GkAttribute*& result)
{
    result = nullptr;
    GkVector3d const rgb(a->GetRed() / 100.0, a->GetGreen() / 100.0, a->GetBlue() / 100.0);
    return my_HandOut(new (m_rContext) GkVector3dAttribute(100, rgb, GkAttributeBehaviorType(0)), 1000, result,
                      __LINE__);
}

long QxSpxObjectToKalyx::ConvertNameAttribute(QxSpxNameProperty const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxStringAttribute>(m_rContext, 9501, result, __LINE__, a->GetName());
}

long QxSpxObjectToKalyx::ConvertCommentAttribute(QxSpxCommentProperty const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxStringAttribute>(m_rContext, 9502, result, __LINE__, a->GetComment());
}

// Copies the orientation element by element with the same row and column indices, so nothing is
// transposed on the way, and puts the three position components in a separate array. Both are
// local arrays handed straight to the constructor.
long QxSpxObjectToKalyx::ConvertTransformAttribute(QxSpxTransformProperty const* a, GkAttribute*& result)
{
    result = nullptr;
    double rotation[3][3];
    double position[3];
    for (unsigned int i = 0; i < 3; ++i) {
        for (unsigned int j = 0; j < 3; ++j)
            rotation[i][j] = a->GetOrientation(i, j);
        position[i] = a->GetPosition(i);
    }
    return my_HandOut(new (m_rContext)
                          QxKalyxTransformAttribute(9505, rotation, position, GkAttributeBehaviorType(0)),
                      1000, result, __LINE__);
}

long QxSpxObjectToKalyx::ConvertLevelAttribute(QxSpxLevel const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxLongsAttribute>(m_rContext, 9503, result, __LINE__, a->GetLevels());
}

long QxSpxObjectToKalyx::ConvertDoublesAttribute(QxSpxDoublesProperty const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxIgesDoublesAttribute>(m_rContext, 9504, result, __LINE__, a->GetForm(), a->GetDoubles());
}

long QxSpxObjectToKalyx::ConvertLabelAttribute(QxSpxLabel const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxStringAndIntAttribute>(m_rContext, 9506, result, __LINE__, a->GetLabel(), static_cast<long>(a->GetSubscript()));
}

long QxSpxObjectToKalyx::ConvertLineWeightAttribute(QxSpxLineWeight const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxDoubleAttribute>(m_rContext, 9507, result, __LINE__, a->GetLineWeight());
}

long QxSpxObjectToKalyx::ConvertLineFontAttribute(QxSpxLineFont const* a, GkAttribute*& result)
{
    result = nullptr;
    return my_Mark(m_rContext, 9508, a->GetLineFont(), result, __LINE__);
}

long QxSpxObjectToKalyx::ConvertBlankedAttribute(QxSpxBlankedProperty const*, GkAttribute*& result)
{
    result = nullptr;
    return my_Mark(m_rContext, 9510, 0, result, __LINE__);
}

// Carries a copy of the identifier, so the attribute does not depend on the neutral object's own
// one. A property without an identifier still yields an attribute, with a null id.
long QxSpxObjectToKalyx::ConvertIdAttribute(QxSpxIdProperty const* a, GkAttribute*& result)
{
    result = nullptr;
    QxAbstractIdentifier* copy = nullptr;
    if (a->GetId()) {
        long status = a->GetId()->MakeCopy(copy);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    QxKalyxIdAttribute* made = nullptr;
    // Until SetId runs, copy belongs to this method. Both ways the allocation can fail, by
    // exception or by null, therefore have to delete it before leaving.
    try {
        made = new (m_rContext) QxKalyxIdAttribute(9511, GkAttributeBehaviorType(0));
    } catch (std::bad_alloc const&) {
        delete copy;
        throw;
    }
    if (!made) {
        delete copy;
        return QxKalyxSpxReport(1002, __LINE__);
    }
    made->SetId(copy);
    result = made;
    return 1000;
}

long QxSpxObjectToKalyx::ConvertPlaneDisplaySizeAttribute(QxSpxPlaneDisplaySize const* a, GkAttribute*& result)
{
    return my_Make<QxKalyxDoubleAttribute>(m_rContext, 9512, result, __LINE__, a->GetPlaneDisplaySize());
}

long QxSpxObjectToKalyx::ConvertExplodedAttribute(QxSpxExplodedProperty const*, GkAttribute*& result)
{
    result = nullptr;
    return my_Mark(m_rContext, 9513, 0, result, __LINE__);
}

long QxSpxObjectToKalyx::ConvertAnnotationAttribute(QxSpxAnnotationProperty const*, GkAttribute*& result)
{
    result = nullptr;
    return my_Mark(m_rContext, 9514, 0, result, __LINE__);
}

long QxSpxObjectToKalyx::ConvertFaceNumberAttribute(QxSpxFaceNumberProperty const* a, GkAttribute*& result)
{
    result = nullptr;
    return my_Mark(m_rContext, 9518, a->GetFaceNumber(), result, __LINE__);
}

// Packs five values into one list whose meaning lies only in the position: material override
// first, then material, subcategory, category, and element last. Changing the order of the
// initialiser changes what a reader of attribute 9519 gets at each index.
long QxSpxObjectToKalyx::ConvertRevitIntegersAttribute(QxSpxRevitIntegerProperties const* a, GkAttribute*& result)
{
    result = nullptr;
    QxStdVector<long> values;
    long const ordered[5] = {a->GetMaterialOverriden(), a->GetMaterialId(), a->GetSubcategoryId(),
                             a->GetCategoryId(), a->GetElementId()};
    for (long v : ordered) {
        values.push_back(v);
        // The vector's state is checked after each push, so a failed growth is reported before a
        // short list can be turned into an attribute.
        long status = QxFOIsOkay(values);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    return my_Make<QxKalyxLongsAttribute>(m_rContext, 9519, result, __LINE__, values);
}

// Dispatches on the neutral type number. Success with result still null is a normal outcome
// meaning that the kind has nothing to convert to, so callers must test the pointer as well as the
// status.
long QxSpxObjectToKalyx::ConvertAttribute(QxSpxAttribute const* a, GkAttribute*& result)
{
    result = nullptr;
    if (!a)
        return QxKalyxSpxReport(1006, __LINE__);
    switch (a->GetType()) {
    case 1:
        return ConvertColorAttribute(my_As<QxSpxColor>(a), result);
    case 2:
        return ConvertNameAttribute(my_As<QxSpxNameProperty>(a), result);
    case 3:
        return ConvertCommentAttribute(my_As<QxSpxCommentProperty>(a), result);
    case 4:
        return ConvertTransformAttribute(my_As<QxSpxTransformProperty>(a), result);
    case 5:
        return ConvertLevelAttribute(my_As<QxSpxLevel>(a), result);
    case 6:
        return ConvertDoublesAttribute(my_As<QxSpxDoublesProperty>(a), result);
    case 7:
        return ConvertLabelAttribute(my_As<QxSpxLabel>(a), result);
    case 8:
        return ConvertLineWeightAttribute(my_As<QxSpxLineWeight>(a), result);
    case 9:
        return ConvertLineFontAttribute(my_As<QxSpxLineFont>(a), result);
    case 10:
        return ConvertBlankedAttribute(my_As<QxSpxBlankedProperty>(a), result);
    case 11:
        return ConvertIdAttribute(my_As<QxSpxIdProperty>(a), result);
    case 12:
        return ConvertPlaneDisplaySizeAttribute(my_As<QxSpxPlaneDisplaySize>(a), result);
    case 13:
        return ConvertExplodedAttribute(my_As<QxSpxExplodedProperty>(a), result);
    case 14:
        return ConvertAnnotationAttribute(my_As<QxSpxAnnotationProperty>(a), result);
    case 15:
        return ConvertFaceNumberAttribute(my_As<QxSpxFaceNumberProperty>(a), result);
    case 17:
        return ConvertRevitIntegersAttribute(my_As<QxSpxRevitIntegerProperties>(a), result);
    default:
        // Internal surface numbers (16) and unknown kinds have no kernel form.
        return 1000;
    }
}

// Walks the linked chain and attaches each attribute as soon as it is made. If the third of five
// fails, the first two stay on the object and the last two are not tried; nothing is rolled back.
// An empty chain succeeds.
long QxSpxObjectToKalyx::ConvertAttributes(QxSpxAttribute const* chain, GkAObject* object)
{
    if (!object)
        return QxKalyxSpxReport(1006, __LINE__);
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute()) {
        GkAttribute* made = nullptr;
        long status = ConvertAttribute(a, made);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        if (made)
            my_Attach(object, made);
    }
    return 1000;
}

long QxSpxObjectToKalyx::ConvertAttributes(QxSpxObject const* neutral, GkAObject* object)
{
    if (!neutral)
        return QxKalyxSpxReport(1006, __LINE__);
    return ConvertAttributes(neutral->GetFirstAttribute(), object);
}

// Collects instead of attaching, for callers that place the attributes themselves. On failure the
// ones already collected stay in the vector and belong to the caller, which must delete them even
// though the status is not 1000.
long QxSpxObjectToKalyx::ConvertAttributes(QxSpxAttribute const* chain, QxStdVector<GkAttribute*>& attributes)
{
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute()) {
        GkAttribute* made = nullptr;
        long status = ConvertAttribute(a, made);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        if (!made)
            continue;
        attributes.push_back(made);
        status = QxFOIsOkay(attributes);
        if (status != 1000) {
            // The push did not succeed, so the vector does not hold this one and it has to be
            // deleted here.
            delete made;
            return QxKalyxSpxReport(status, __LINE__);
        }
    }
    return 1000;
}

// Records the neutral major type under number 9515. The allocation uses the object's own context,
// since this free function has no converter to take one from.
long AddTypeAttribute(QxSpxObject const* neutral, GkAObject* object)
{
    if (!neutral || !object)
        return QxKalyxSpxReport(1006, __LINE__);
    GkAttribute* made =
        new (*object->GetContext()) GkLongAttribute(9515, neutral->GetMajorType(), GkAttributeBehaviorType(0));
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    my_Attach(object, made);
    return 1000;
}

// Looks for a name on the object itself first and falls back to the face of a one-face sheet.
// Finding no name is not an error: the status is 1000 and name is left as it was.
long GetName(QxSpxObject const* neutral, QxStdString& name)
{
    if (!neutral)
        return QxKalyxSpxReport(1006, __LINE__);
    QxSpxNameProperty const* own = FindAttribute<QxSpxNameProperty>(neutral->GetFirstAttribute());
    if (own) {
        name = own->GetName();
        long status = QxFOIsOkay(name);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    // The fallback is for major type 9, the type cast to a B-rep below. name is not cleared on
    // entry, so text the caller left in it also counts as a name here and stops the search.
    if (name.size() || neutral->GetMajorType() != 9)
        return 1000;
    QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(neutral);
    if (!brep->IsOpenShell())
        return 1000;
    QxStdVector<QxSpxShell*> const& shells = brep->GetOpenShells();
    // With several shells or faces no single face can speak for the whole body, so the fallback
    // gives up quietly. One open shell with two faces, for example, gets no name from either.
    if (shells.size() != 1 || !shells[0] || shells[0]->GetFaces().size() != 1)
        return 1000;
    QxSpxSolidFace const* face = brep->GetComponents().GetFace(shells[0]->GetFaces()[0].first);
    if (!face)
        return 1000;
    QxSpxNameProperty const* faceName = FindAttribute<QxSpxNameProperty>(face->p_attributes.get());
    if (faceName) {
        name = faceName->GetName();
        long status = QxFOIsOkay(name);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    return 1000;
}

long QxKalyxShellConvertor::AddAttribute(GkAttribute* attribute, GkAttributeData& data)
{
    // The index is read before the add, because the new entry lands at the old size: with three
    // entries in the table, the new one is number 3. The table takes the attribute before anything
    // below can fail, and ConvertAttributes relies on that order when it decides what to delete.
    unsigned long const index = m_Attributes.GetSize();
    m_Attributes.Add(attribute);
    if (!data.m_pAttributeIndices) {
        GkTA<unsigned long>* list = new (m_rConverter.GetContext()) GkTA<unsigned long>(m_rConverter.GetContext());
        if (!list)
            return QxKalyxSpxReport(1002, __LINE__);
        // The list is registered in m_IndexLists before data points to it, so a failed
        // registration can delete it without leaving data with a dangling pointer.
        m_IndexLists.push_back(list);
        long status = QxFOIsOkay(m_IndexLists);
        if (status != 1000) {
            delete list;
            return QxKalyxSpxReport(status, __LINE__);
        }
        data.m_pAttributeIndices = list;
    }
    data.m_pAttributeIndices->Add(index);
    return 1000;
}

long QxKalyxShellConvertor::Markup(unsigned index, GkAttributeData& data)
{
    GkAttribute* mark = new (m_rConverter.GetContext()) GkLongAttribute(9509, static_cast<long>(index),
                                                                        GkAttributeBehaviorType(0));
    if (!mark)
        return QxKalyxSpxReport(1002, __LINE__);
    return AddAttribute(mark, data);
}

long QxKalyxShellConvertor::ConvertAttributes(QxSpxAttribute const* chain, GkAttributeData& data)
{
    QxStdVector<GkAttribute*> made;
    unsigned int i = 0;
    long status = 1000;
    try {
        // A failure here leaves i at 0, so whatever was collected before it is deleted by the last
        // loop. When AddAttribute fails, the loop's increment still runs and steps past that
        // attribute, which is right because the table already holds it.
        status = m_rConverter.ConvertAttributes(chain, made);
        for (; status == 1000 && i < made.size(); ++i)
            status = AddAttribute(made[i], data);
    } catch (std::bad_alloc const&) {
        // The one being added is the table's once the table holds it.
        if (i < made.size() && m_Attributes.GetSize() && m_Attributes[m_Attributes.GetSize() - 1] == made[i])
            ++i;
        for (; i < made.size(); ++i)
            delete made[i];
        throw;
    }
    // Those not yet in the table are still ours.
    for (; i < made.size(); ++i)
        delete made[i];
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}
