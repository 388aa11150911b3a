#ifndef GKATTRIBUTE_H
#define GKATTRIBUTE_H

// Attributes: user data attached to attributed objects, the kernel's kinds of
// attributes, and the attribute index lists of the native files.

#include "GkAObject.h"
#include "GkContext.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

class GkDatabaseIO;
class GkMapPtrToPtr;

// The base of all attributes. An attribute has an id chosen by its creator, a
// behaviour that decides how it follows copies, splits and merges of its
// objects and when it goes, and the list of the objects that carry it.
class GkAttribute : public GkObject {
public:
    GkAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    GkAttribute(GkAttribute const& other);
    // Detaches the attribute from every user first.
    virtual ~GkAttribute();

    virtual long GetType() const { return 12070; }
    virtual int IsKindOf(long id) const { return id == 12070 || GkObject::IsKindOf(id); }
    virtual void Dump() const;

    // The attribute's values as three arrays, for the attribute writers.
    virtual unsigned long GetNumLongElements() const { return 0; }
    virtual unsigned long GetNumDoubleElements() const { return 0; }
    virtual unsigned long GetNumCharacterElements() const { return 0; }
    virtual long const* GetLongElementsAddress() const { return nullptr; }
    virtual double const* GetDoubleElementsAddress() const { return nullptr; }
    virtual char const* GetCharacterElementsAddress() const { return nullptr; }

    virtual void Split(GkAObject* object, GkAObject* first, GkAObject* second);
    virtual void Copy(GkAObject const* source, GkAObject* copy);
    virtual void Merge(GkAObject* object, GkAObject* first, GkAObject* second);
    virtual void Edit(GkAObject*) {}
    virtual void Destruction(GkAObject*) {}
    // keep non-zero: the attribute stays even when this was its last user.
    virtual void RemoveUser(GkAObject* user, int keep);
    virtual void AddUser(GkAObject* user);
    virtual void GetUsers(GkTA<GkAObject*>& users) const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    unsigned long GetAttributeID() const { return m_lAttributeID; }
    GkAttributeBehaviorType GetBehavior() const { return m_eBehavior; }

    // Rebuilds an attribute from its id and values: the context's attribute
    // factories are asked first, then the kernel's own kinds.
    static GkAttribute* CreateAttribute(GkContext const& context, unsigned long id, GkAttributeBehaviorType behaviour,
                                        GkTA<long> const& longs, GkTA<double> const& doubles,
                                        GkTA<char> const& characters);

protected:
    // Gives this attribute to the object by the behaviour: a copy made in the
    // object's context, this attribute itself, or nothing.
    void GiveTo(GkAObject* object);

    unsigned long m_lAttributeID;
    GkAttributeBehaviorType m_eBehavior;
    GkTA<GkAObject*> m_Users;
};

class GkLongAttribute : public GkAttribute {
public:
    GkLongAttribute(unsigned long id, long value, GkAttributeBehaviorType behaviour);

    virtual long GetType() const { return 12071; }
    virtual int IsKindOf(long id) const { return id == 12071 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return 1; }
    virtual long const* GetLongElementsAddress() const { return &m_lValue; }
    // The copy always has behaviour 0.
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long GetValue() const { return m_lValue; }
    void SetValue(long value) { m_lValue = value; }

private:
    long m_lValue;
};

class GkVector3dAttribute : public GkAttribute {
public:
    GkVector3dAttribute(unsigned long id, GkVector3d const& value, GkAttributeBehaviorType behaviour);
    GkVector3dAttribute(GkVector3dAttribute const& other);

    virtual long GetType() const { return 12072; }
    virtual int IsKindOf(long id) const { return id == 12072 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumDoubleElements() const { return 3; }
    virtual double const* GetDoubleElementsAddress() const { return m_dValue; }
    // The copy always has behaviour 0.
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    GkVector3d GetValue() const { return GkVector3d(m_dValue[0], m_dValue[1], m_dValue[2]); }

private:
    double m_dValue[3]; // x, y, z: the vector as three consecutive doubles
};

class GkGenericAttribute : public GkAttribute {
public:
    GkGenericAttribute(unsigned long id, GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                       GkTA<double> const& doubles, GkTA<char> const& characters);
    GkGenericAttribute(GkGenericAttribute const& other);

    virtual long GetType() const { return 12073; }
    virtual int IsKindOf(long id) const { return id == 12073 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return m_Longs.GetSize(); }
    virtual unsigned long GetNumDoubleElements() const { return m_Doubles.GetSize(); }
    virtual unsigned long GetNumCharacterElements() const { return m_Characters.GetSize(); }
    virtual long const* GetLongElementsAddress() const { return m_Longs.GetDataArray(); }
    virtual double const* GetDoubleElementsAddress() const { return m_Doubles.GetDataArray(); }
    virtual char const* GetCharacterElementsAddress() const { return m_Characters.GetDataArray(); }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

private:
    void my_Fill(GkTA<long> const& longs, GkTA<double> const& doubles, GkTA<char> const& characters);

    GkTA<long> m_Longs;
    GkTA<double> m_Doubles;
    GkTA<char> m_Characters;
};

// Holds a pointer that it never dereferences or frees.
class GkPointerAttribute : public GkAttribute {
public:
    GkPointerAttribute(unsigned long id, void* pointer, GkAttributeBehaviorType behaviour);
    GkPointerAttribute(GkPointerAttribute const& other);

    virtual long GetType() const { return 12074; }
    virtual int IsKindOf(long id) const { return id == 12074 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

private:
    void* m_pPointer;
};

// Eight longs: the first is the tag id, the second the primary ordinal; the
// third and sixth switch the comparison of the fourth and fifth, and of the
// seventh and eighth.
class GkTagAttribute : public GkAttribute {
public:
    GkTagAttribute(unsigned long id, long value1, long value2, long value3, long value4, long value5, long value6,
                   long value7, long value8, GkAttributeBehaviorType behaviour);
    GkTagAttribute(GkTagAttribute const& other);

    virtual long GetType() const { return 12076; }
    virtual int IsKindOf(long id) const { return id == 12076 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return 8; }
    virtual long const* GetLongElementsAddress() const { return m_lValues; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    GkStatus MatchCheck(GkTagAttribute const& pattern, int& match, unsigned long& index) const;
    GkStatus RangeCheck(GkTagAttribute const& low, GkTagAttribute const& high, int& match,
                        unsigned long& index) const;

private:
    long m_lValues[8];
};

// Four vectors, the first being the diffuse colour, and two doubles: fourteen
// consecutive doubles.
class GkDrawingAttribute : public GkAttribute {
public:
    GkDrawingAttribute(GkDrawingAttribute const& other);

    virtual long GetType() const { return 12077; }
    virtual int IsKindOf(long id) const { return id == 12077 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumDoubleElements() const { return 14; }
    virtual double const* GetDoubleElementsAddress() const { return m_dValues; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

protected:
    // All fourteen values 0; for the kinds derived from this one.
    GkDrawingAttribute(unsigned long id, GkAttributeBehaviorType behaviour);

    double m_dValues[14];
};

// ---- Attribute index lists of the native files ------------------------------

// The head of every indexed record of the native files: the record's list of
// indices into the file's attribute table, null when it has none. The record
// owns its list.
class GkAttributeData {
public:
    GkAttributeData() : m_pAttributeIndices(nullptr) {}

    static GkStatus WriteIndexedAttributesToDB(GkTA<unsigned long>* list, GkDatabaseIO& stream);
    // Reads one list and gives every index it names an entry in the table
    // (a placeholder attribute where the entry is empty).
    static GkStatus ReadIndexedAttributesFromDB(GkContext const& context, GkTA<GkAttribute*>& table,
                                                GkTA<unsigned long>*& list, GkDatabaseIO& stream);

    GkTA<unsigned long>* m_pAttributeIndices;
};

// Appends the object's attributes to the table and gives their indices.
GkStatus my_extract_attributes(GkContext const& context, GkAObject const* object, GkTA<unsigned long>*& list,
                               GkTA<GkAttribute*>& table, GkMapPtrToPtr& map);
// The same, appending copies made in the context.
GkStatus my_copy_and_extract_attributes(GkContext const& context, GkAObject const* object,
                                        GkTA<unsigned long>*& list, GkTA<GkAttribute*>& table, GkMapPtrToPtr& map);
// Sets index from the map's entry for the attribute; answers 0.
int my_find_attribute(GkAttribute* attribute, GkTA<GkAttribute*> const& table, GkMapPtrToPtr& map,
                      unsigned long& index);

#endif
