#ifndef GKRELATION_H
#define GKRELATION_H

// A two-way relation between kernel objects of class A (firsts) and of class B
// (seconds), indexed from both ends, under a cardinality fixed at
// construction. Each side maps an object to its single partner, or, once it
// has two or more partners, to a partner list (a GkTA of partner pointers,
// owned by the relation). A stored value is a list exactly when its GetType
// answers 12040, so neither A nor B may be a GkTA. The related objects are
// never owned, copied or deleted, but their type ids are asked: they must
// outlive their pairs. Every member is inline.

#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "gkos_error.h"

#include <new>

// Which pairs a relation accepts.
enum GkRelationCardinalityType {
    GK_RC_ONE_TO_ONE = 0,   // a first has one second, a second one first
    GK_RC_ONE_TO_MANY = 1,  // a second has one first
    GK_RC_MANY_TO_ONE = 2,  // a first has one second
    GK_RC_MANY_TO_MANY = 3  // no limit
};

template <class A, class B> class GkRelation : public GkObject {
public:
    GkRelation(const GkContext& context, GkRelationCardinalityType cardinality)
        : m_FirstMap(20, &context), m_SecondMap(20, &context), m_eCardinality(cardinality)
    {
        m_pContext = &context;
    }

    virtual ~GkRelation() { RemoveAll(); }

    virtual long GetType() const { return 12055; }
    virtual int IsKindOf(long id) const { return id == 12055 || GkObject::IsKindOf(id); }
    virtual void Dump() const
    {
        gkos_WriteBuffer("GkRelation\n");
        m_FirstMap.Dump();
        m_SecondMap.Dump();
    }

    // The relation owns its partner lists: a copy would delete them twice.
    GkRelation(const GkRelation&) = delete;
    GkRelation& operator=(const GkRelation&) = delete;

    // Records the pair (first, second).
    GkStatus RelatePair(A* first, B* second)
    {
        if (!first || !second)
            return 1007;
        void* va = m_FirstMap.GetValueAt(first);
        void* vb = m_SecondMap.GetValueAt(second);
        if (m_eCardinality == GK_RC_ONE_TO_ONE) {
            if (va || vb) {
                GK_REPORT(1001);
                return 1001;
            }
            m_FirstMap.SetAt(first, my_Value(second));
            m_SecondMap.SetAt(second, my_Value(first));
            return 1000;
        }
        int refused = 0;
        if (m_eCardinality == GK_RC_ONE_TO_MANY && vb) {
            GK_REPORT(1001);
            refused = 1;
        }
        if (m_eCardinality == GK_RC_MANY_TO_ONE && va) {
            GK_REPORT(1001);
            refused = 1;
        }
        if (refused)
            return 1001;
        my_AddPartner<B>(m_FirstMap, first, va, second);
        my_AddPartner<A>(m_SecondMap, second, vb, first);
        return 1000;
    }

    // Relates the first to each element of the array, in array order; stops at
    // the first failure, keeping the pairs made before it.
    GkStatus RelateToMany(A* first, const GkTA<B*>& seconds)
    {
        if (!first) {
            GK_REPORT(1006);
            return 1006;
        }
        for (unsigned long i = 0; i < seconds.GetSize(); ++i) {
            GkStatus status = RelatePair(first, seconds[i]);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        return 1000;
    }

    // Forgets one occurrence of the pair. A side that does not hold the
    // partner is reported and the other side is still updated.
    GkStatus RemovePair(A* first, B* second)
    {
        void* va = m_FirstMap.GetValueAt(first);
        void* vb = m_SecondMap.GetValueAt(second);
        if (!va || !vb) {
            GK_REPORT(1001);
            return 1001;
        }
        int failed = my_RemovePartner<B>(m_FirstMap, first, va, second);
        failed |= my_RemovePartner<A>(m_SecondMap, second, vb, first);
        return failed ? 1001 : 1000;
    }

    // Forgets every pair and deletes every partner list. Only the sides on
    // which lists can arise are looked at, so the partners stored elsewhere
    // are not asked for their type.
    void RemoveAll()
    {
        if (m_eCardinality != GK_RC_ONE_TO_ONE && m_eCardinality != GK_RC_MANY_TO_ONE)
            my_DeleteLists(m_FirstMap);
        if (m_eCardinality != GK_RC_ONE_TO_ONE && m_eCardinality != GK_RC_ONE_TO_MANY)
            my_DeleteLists(m_SecondMap);
        m_FirstMap.RemoveAll();
        m_SecondMap.RemoveAll();
    }

    // The single second of the first; null when it has none, and null after a
    // report when it has several.
    B* GetSecond(const A* first) const
    {
        void* value = m_FirstMap.GetValueAt(first);
        if (!value)
            return nullptr;
        GkObject* object = static_cast<GkObject*>(value);
        if (object->GetType() == 12040) {
            GK_REPORT(1001);
            return nullptr;
        }
        return static_cast<B*>(object);
    }

    // Replaces the array's contents with the first's seconds, in relating order.
    void GetSeconds(const A* first, GkTA<B*>& seconds)
    {
        seconds.ReSet();
        void* value = m_FirstMap.GetValueAt(first);
        if (!value)
            return;
        GkObject* object = static_cast<GkObject*>(value);
        if (object->GetType() == 12040)
            seconds.Append(*static_cast<GkTA<B*>*>(object));
        else
            seconds.Add(static_cast<B*>(object));
    }

    // Replaces the array's contents with every first that has a partner, once each.
    void GetAllFirsts(GkTA<A*>& firsts) { my_GetKeys<A>(m_FirstMap, firsts); }

    // Replaces the array's contents with every second that has a partner, once each.
    void GetAllSeconds(GkTA<B*>& seconds) { my_GetKeys<B>(m_SecondMap, seconds); }

private:
    // Values are stored as GkObject pointers, so that a value can be asked for
    // its type before it is taken for a partner or a list.
    template <class P> static void* my_Value(P* object) { return static_cast<void*>(static_cast<GkObject*>(object)); }

    // Adds partner to the entry of key, whose present value is value (null: none).
    template <class P> void my_AddPartner(GkMapPtrToPtr& map, void* key, void* value, P* partner)
    {
        if (!value) {
            map.SetAt(key, my_Value(partner));
            return;
        }
        GkObject* object = static_cast<GkObject*>(value);
        if (object->GetType() == 12040) {
            static_cast<GkTA<P*>*>(object)->Add(partner);
            return;
        }
        // The list is made before the entry is touched, so running out of
        // memory leaves the entry as it was.
        GkTA<P*>* list = new (m_pContext) GkTA<P*>(*m_pContext);
        list->Add(static_cast<P*>(object));
        list->Add(partner);
        map.RemoveKey(key);
        map.SetAt(key, my_Value(list));
    }

    // Takes one occurrence of partner from the entry of key (value not null).
    // Returns 1 after reporting that the entry does not hold the partner.
    template <class P> int my_RemovePartner(GkMapPtrToPtr& map, void* key, void* value, P* partner)
    {
        GkObject* object = static_cast<GkObject*>(value);
        if (object->GetType() == 12040) {
            GkTA<P*>* list = static_cast<GkTA<P*>*>(object);
            unsigned long index = 0;
            if (!list->FindElement(partner, index)) {
                GK_REPORT(1001);
                return 1;
            }
            list->RemoveAt(index, 1);
            if (list->GetSize() == 1) {
                P* remaining = (*list)[0];
                delete list;
                map.SetAt(key, my_Value(remaining));
            }
            return 0;
        }
        if (object == static_cast<GkObject*>(partner)) {
            map.RemoveKey(key);
            return 0;
        }
        GK_REPORT(1001);
        return 1;
    }

    // Reached from the destructor, which may not throw: when the heap has no
    // room for the list of values, the map is walked in the same order
    // instead, the lists deleted as it goes (the walk reads only the map).
    static void my_DeleteLists(GkMapPtrToPtr& map)
    {
        GkTA<void*> values(0, nullptr, 0);
        try {
            map.GetAllValues(values);
        } catch (std::bad_alloc const&) {
            for (__MY_POSITION* pos = map.GetStartPosition(); pos;) {
                void* key = nullptr;
                void* value = nullptr;
                map.GetNextAssoc(pos, key, value);
                GkObject* object = static_cast<GkObject*>(value);
                if (object->GetType() == 12040)
                    delete object;
            }
            return;
        }
        for (unsigned long i = 0; i < values.GetSize(); ++i) {
            GkObject* object = static_cast<GkObject*>(values[i]);
            if (object->GetType() == 12040)
                delete object;
        }
    }

    template <class P> static void my_GetKeys(GkMapPtrToPtr& map, GkTA<P*>& out)
    {
        out.ReSet();
        GkTA<void*> keys(0, nullptr, 0);
        map.GetAllKeys(keys);
        for (unsigned long i = 0; i < keys.GetSize(); ++i)
            out.Add(static_cast<P*>(keys[i]));
    }

    GkMapPtrToPtr m_FirstMap;  // first -> its second, or its list of seconds
    GkMapPtrToPtr m_SecondMap; // second -> its first, or its list of firsts
    GkRelationCardinalityType m_eCardinality;
};

#endif
