#ifndef GKPOLYRELATIONMAPINTERNAL_H
#define GKPOLYRELATIONMAPINTERNAL_H

// The relation table of the polygon intersector, shared with the merge that
// moves faces: it looks partners up for every element of a moved face, and
// reads the table in place rather than through a call each time.

#include "GkTArray.h"
#include "gkos_memory_large.h"

#include <cstdint>

// One direction of the relation: element to element by address. Every
// vertex the boolean moves from the other into the brep is related, and each
// moved face looks its elements up a few dozen times, on meshes far larger
// than the cache: the table is open and probed linearly, key and value side
// by side, so that a look-up reads one slot where a chained table reads a
// bucket and then a node. It is at most half full; a removal shifts the run
// behind it back, so no slot is ever left marked as removed. The keys are
// compared, never followed, and are never null.
class GkPolyRelationMap {
public:
    // The smallest table: a boolean of small meshes relates a few hundred
    // elements.
    static constexpr unsigned long kRelationSlots = 1024;

    explicit GkPolyRelationMap(unsigned long expected)
    {
        unsigned long capacity = kRelationSlots;
        while (capacity < 2 * expected)
            capacity *= 2;
        my_Allocate(capacity);
    }

    ~GkPolyRelationMap() { my_Free(m_pSlots, m_nSize, m_bMapped); }

    GkPolyRelationMap(const GkPolyRelationMap&) = delete;
    GkPolyRelationMap& operator=(const GkPolyRelationMap&) = delete;

    const void* Find(const void* key) const
    {
        if (!key || !m_nCount)
            return nullptr;
        return FindHeld(key);
    }

    // Find, for a key known not to be null in a map known to hold an entry.
    const void* FindHeld(const void* key) const
    {
        for (unsigned long at = my_Home(key);; at = (at + 1) & m_nMask) {
            const Slot& slot = m_pSlots[at];
            if (slot.key == key)
                return slot.value;
            if (!slot.key)
                return nullptr;
        }
    }

    void Set(const void* key, const void* value)
    {
        if (!key)
            return;
        if (2 * (m_nCount + 1) > m_nSize)
            my_Grow();
        unsigned long at = my_Home(key);
        while (m_pSlots[at].key && m_pSlots[at].key != key)
            at = (at + 1) & m_nMask;
        if (!m_pSlots[at].key) {
            m_pSlots[at].key = key;
            ++m_nCount;
        }
        m_pSlots[at].value = value;
    }

    // The slot holding the key, or kNone: the probe of Find and Remove.
    static constexpr unsigned long kNone = ~0UL;
    unsigned long Locate(const void* key) const
    {
        if (!key || !m_nCount)
            return kNone;
        for (unsigned long at = my_Home(key);; at = (at + 1) & m_nMask) {
            const Slot& slot = m_pSlots[at];
            if (slot.key == key)
                return at;
            if (!slot.key)
                return kNone;
        }
    }

    const void* ValueAt(unsigned long at) const { return m_pSlots[at].value; }

    // Where a probe for the key ends: the key's own slot, or the empty one
    // Set would give it while the map does not change.
    unsigned long Probe(const void* key) const
    {
        unsigned long at = my_Home(key);
        while (m_pSlots[at].key && m_pSlots[at].key != key)
            at = (at + 1) & m_nMask;
        return at;
    }

    // Find, from the slot Probe gave.
    const void* FindAt(unsigned long at, const void* key) const
    {
        return key && m_nCount && m_pSlots[at].key == key ? m_pSlots[at].value : nullptr;
    }

    // Set, from the slot Probe gave with the map unchanged since: a map that
    // must grow first takes the whole of Set.
    void SetAt(unsigned long at, const void* key, const void* value)
    {
        if (!key)
            return;
        if (2 * (m_nCount + 1) > m_nSize) {
            Set(key, value);
            return;
        }
        if (!m_pSlots[at].key) {
            m_pSlots[at].key = key;
            ++m_nCount;
        }
        m_pSlots[at].value = value;
    }

    // The key's home slot is fetched ahead of a look-up that comes soon:
    // the look-ups land all over a table larger than the cache, and a few
    // fetched at once overlap their waits. Only the cache sees it.
    void Prefetch(const void* key) const
    {
        if (key && m_nCount)
            __builtin_prefetch(&m_pSlots[my_Home(key)]);
    }

    void Remove(const void* key)
    {
        unsigned long const at = Locate(key);
        if (at != kNone)
            RemoveAt(at);
    }

    // Removes the entry Locate found at the slot, with no second probe.
    void RemoveAt(unsigned long at)
    {
        // Shift back each later entry of the run that may stand in the gap.
        unsigned long gap = at;
        for (unsigned long next = (gap + 1) & m_nMask; m_pSlots[next].key; next = (next + 1) & m_nMask) {
            unsigned long const home = my_Home(m_pSlots[next].key);
            // The entry stays unless its home lies cyclically outside (gap, next].
            if (((next - home) & m_nMask) >= ((next - gap) & m_nMask)) {
                m_pSlots[gap] = m_pSlots[next];
                gap = next;
            }
        }
        m_pSlots[gap] = Slot();
        --m_nCount;
    }

    unsigned long GetCount() const { return m_nCount; }

    void GetAll(GkTA<void*>& keys, GkTA<void*>& values) const
    {
        keys.ReSet();
        values.ReSet();
        for (unsigned long k = 0; k < m_nSize; ++k)
            if (const Slot& slot = m_pSlots[k]; slot.key) {
                keys.Add(const_cast<void*>(slot.key));
                values.Add(const_cast<void*>(slot.value));
            }
    }

private:
    struct Slot {
        const void* key = nullptr;
        const void* value = nullptr;
    };

    unsigned long my_Home(const void* key) const
    {
        uint64_t h = (uint64_t)(uintptr_t)key;
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        return (unsigned long)(h >> 20) & m_nMask;
    }

    // A table of two large pages or more is mapped on large pages: the
    // look-ups land all over it, one page each, and on small pages nearly
    // every one of them waited for its address translation. A smaller table
    // is a heap block.
    static bool my_Large(unsigned long capacity) { return capacity * sizeof(Slot) >= (size_t(2) << 20); }

    // The members change only once the new table is there: a refused
    // allocation leaves the map as it was.
    void my_Allocate(unsigned long capacity)
    {
        Slot* slots = nullptr;
        bool mapped = false;
        if (my_Large(capacity)) {
            // Every slot starts empty: a null key, all zeros.
            slots = static_cast<Slot*>(gkos_CallocLargePages(capacity * sizeof(Slot), nullptr));
            mapped = slots != nullptr;
        }
        if (!slots)
            slots = new Slot[capacity];
        m_pSlots = slots;
        m_bMapped = mapped;
        m_nSize = capacity;
        m_nMask = capacity - 1;
        m_nCount = 0;
    }

    static void my_Free(Slot* slots, unsigned long size, bool mapped)
    {
        if (mapped)
            gkos_FreeLargePages(slots, size * sizeof(Slot), nullptr);
        else
            delete[] slots;
    }

    void my_Grow()
    {
        Slot* const old = m_pSlots;
        unsigned long const size = m_nSize;
        bool const mapped = m_bMapped;
        my_Allocate(2 * size);
        for (unsigned long k = 0; k < size; ++k)
            if (old[k].key)
                Set(old[k].key, old[k].value);
        my_Free(old, size, mapped);
    }

    Slot* m_pSlots = nullptr;
    unsigned long m_nSize = 0;
    bool m_bMapped = false;
    unsigned long m_nMask = 0;
    unsigned long m_nCount = 0;
};

#endif
