#ifndef GKMAPPTRTOPTR_H
#define GKMAPPTRTOPTR_H

// A chained hash table from pointer-sized keys to pointer values. The number
// of buckets is fixed before the first insertion; association records come
// from blocks in the memory of the map's context and are recycled through a
// free list. Keys and values are never dereferenced, owned or freed.

#include "GkObject.h"
#include "gkos_error.h"

#include <cstdint>

class GkContext;
class GkMemPool;
template <class T> class GkTA;

// One key and its value, chained within a bucket or on the free list.
struct GkAssociation {
    GkAssociation* pNext;
    void* key;
    void* value;
};

// Header of a block of records; the block's data follows the header directly.
struct GkPlex {
    GkPlex* pNext;

    // Allocates a zero-filled block of count records of elementSize bytes from
    // pool and links it in front of head.
    static GkPlex* Create(GkMemPool* pool, GkPlex*& head, unsigned long count, unsigned long elementSize);
    void* data() { return this + 1; }
    // Frees this block and every block after it.
    void FreeDataChain(GkMemPool* pool);
};

// Opaque iteration position: the next association to visit, the start
// sentinel, or null at the end.
struct __MY_POSITION;

class GkMapPtrToPtr : public GkObject {
public:
    GkMapPtrToPtr(unsigned long blockSize, const GkContext* context);
    virtual ~GkMapPtrToPtr();
    // A copy would share the table and the blocks.
    GkMapPtrToPtr(const GkMapPtrToPtr&) = delete;
    GkMapPtrToPtr& operator=(const GkMapPtrToPtr&) = delete;

    virtual long GetType() const { return 12003; }
    virtual int IsKindOf(long id) const { return id == 12003 || GkObject::IsKindOf(id); }
    virtual void Dump() const;

    void InitHashTable(unsigned long size, int allocNow);
    unsigned long HashKey(const void* key) const { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(key) >> 4); }

    void*& operator[](void* key);
    void SetAt(void* key, void* value) { (*this)[key] = value; }
    void SetAt(int key, void* value) { SetAt(my_IntKey(key), value); }
    // Written here, as it is asked far more often than anything else of a
    // map, and most often of an empty one (the destruction of an object that
    // never had a cache): those are answered without a call.
    void* GetValueAt(const void* key) const
    {
        if (m_nCount == 0)
            return nullptr;
        // A filled map has a table, and a bucket whose bit is set a chain.
        const unsigned long bucket = my_Bucket(key);
        if (!my_BucketMarked(m_pHashTable, m_nHashTableSize, bucket))
            return nullptr;
        const GkAssociation* assoc = m_pHashTable[bucket];
        do {
            if (assoc->key == key)
                return assoc->value;
            assoc = assoc->pNext;
        } while (assoc);
        return nullptr;
    }
    int Lookup(const void* key, void*& value) const;
    int Lookup(int key, void*& value) const { return Lookup(my_IntKey(key), value); }
    int RemoveKey(const void* key);
    void RemoveAll();

    __MY_POSITION* GetStartPosition() const;
    void GetNextAssoc(__MY_POSITION*& pos, void*& key, void*& value) const;
    void GetAllKeyValuePairs(GkTA<void*>& keys, GkTA<void*>& values);
    void GetAllKeys(GkTA<void*>& keys);
    void GetAllValues(GkTA<void*>& values);

    long GetCount() const { return m_nCount; }
    unsigned long GetHashTableSize() const { return m_nHashTableSize; }

    GkAssociation* NewAssoc();
    void FreeAssoc(GkAssociation* assoc);
    GkAssociation* GetAssocAt(const void* key, unsigned long& bucket) const;

private:
    static void* my_IntKey(int key) { return reinterpret_cast<void*>(static_cast<intptr_t>(key)); }
    // The bucket of a key: a table of a power-of-two size is indexed by a
    // mask, which names the same bucket as the division and spares it on
    // every lookup.
    // Whether the bucket holds a chain: a table is its size buckets followed by
    // one bit per bucket, set exactly for the buckets that hold one.
    static bool my_BucketMarked(GkAssociation* const* table, unsigned long size, unsigned long bucket)
    {
        const uint64_t* bits = reinterpret_cast<const uint64_t*>(table + size);
        return (bits[bucket / 64] >> (bucket % 64)) & 1u;
    }
    unsigned long my_Bucket(const void* key) const
    {
        const unsigned long hash = HashKey(key);
        return m_nHashMask ? (hash & m_nHashMask) : hash % m_nHashTableSize;
    }

    GkAssociation** m_pHashTable;
    unsigned long m_nHashTableSize;
    unsigned long m_nHashMask; // table size - 1 for a power of two above 1, else 0
    long m_nCount;
    GkAssociation* m_pFreeList;
    GkPlex* m_pBlocks;
    unsigned long m_nBlockSize;
};

#endif
