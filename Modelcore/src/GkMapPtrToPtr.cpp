#include "GkMapPtrToPtr.h"

#include "GkContext.h"
#include "GkTArray.h"
#include "gkos_memory.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The start sentinel of an iteration: a pointer with all bits set.
__MY_POSITION* my_start_position()
{
    return reinterpret_cast<__MY_POSITION*>(~static_cast<uintptr_t>(0));
}

// A table is its buckets followed by one bit per bucket, set exactly for the
// buckets that hold a chain. A bucket whose bit is clear is never read, so a
// new table clears only its bits (512 bytes for the default 4,096 buckets,
// where clearing the buckets was a pass over 32 KB), a filled map is emptied
// by clearing its bits, and a walk skips empty buckets 64 at a time: making,
// emptying and walking a map cost what was filed rather than its bucket
// count. The walk still visits the buckets in increasing order.
//
// Emptied tables wait here for the next map that fills, a few per thread, so
// that maps emptied and filled again do not go back to the heap each time.
// Only tables of at most the default size are kept.
constexpr unsigned kSpareTables = 8;
constexpr unsigned long kSpareTableMaxSize = 4096;

struct my_SpareTables {
    GkAssociation** table[kSpareTables];
    unsigned long size[kSpareTables];
    unsigned count;
};

thread_local my_SpareTables t_spareTables = {};
thread_local int t_spareTablesEnded = 0; // tables given back after the thread's end go to the heap

struct my_SpareTablesAtExit {
    ~my_SpareTablesAtExit()
    {
        my_SpareTables& spare = t_spareTables;
        for (unsigned i = 0; i < spare.count; ++i)
            gkos_Free(spare.table[i], nullptr);
        spare.count = 0;
        t_spareTablesEnded = 1;
    }
};

// A clear table of size buckets, or null when none is kept.
GkAssociation** my_take_spare_table(unsigned long size)
{
    my_SpareTables& spare = t_spareTables;
    for (unsigned i = spare.count; i-- > 0;) {
        if (spare.size[i] != size)
            continue;
        GkAssociation** table = spare.table[i];
        --spare.count;
        spare.table[i] = spare.table[spare.count];
        spare.size[i] = spare.size[spare.count];
        return table;
    }
    return nullptr;
}

// Whether a table of size buckets would be kept.
bool my_spare_table_room(unsigned long size)
{
    return size <= kSpareTableMaxSize && !t_spareTablesEnded && t_spareTables.count < kSpareTables;
}

// Keeps a table whose buckets are all null; false when it must be freed.
bool my_keep_spare_table(GkAssociation** table, unsigned long size)
{
    if (!my_spare_table_room(size))
        return false;
    my_SpareTables& spare = t_spareTables;
    thread_local my_SpareTablesAtExit atExit;
    (void)atExit;
    spare.table[spare.count] = table;
    spare.size[spare.count] = size;
    ++spare.count;
    return true;
}

constexpr unsigned long kBitsPerWord = 64;

unsigned long my_bit_words(unsigned long size)
{
    return size / kBitsPerWord + (size % kBitsPerWord != 0);
}

// The bits of a table of size buckets, which follow its buckets.
uint64_t* my_bits(GkAssociation** table, unsigned long size)
{
    return reinterpret_cast<uint64_t*>(table + size);
}

bool my_bucket_used(GkAssociation** table, unsigned long size, unsigned long bucket)
{
    return (my_bits(table, size)[bucket / kBitsPerWord] >> (bucket % kBitsPerWord)) & 1u;
}

void my_mark_bucket(GkAssociation** table, unsigned long size, unsigned long bucket)
{
    my_bits(table, size)[bucket / kBitsPerWord] |= uint64_t(1) << (bucket % kBitsPerWord);
}

void my_unmark_bucket(GkAssociation** table, unsigned long size, unsigned long bucket)
{
    my_bits(table, size)[bucket / kBitsPerWord] &= ~(uint64_t(1) << (bucket % kBitsPerWord));
}

void my_clear_bits(GkAssociation** table, unsigned long size)
{
    std::memset(my_bits(table, size), 0, my_bit_words(size) * sizeof(uint64_t));
}

// The first used bucket at or after from, or size when there is none.
unsigned long my_next_used_bucket(GkAssociation** table, unsigned long size, unsigned long from)
{
    if (from >= size)
        return size;
    const uint64_t* bits = my_bits(table, size);
    const unsigned long words = my_bit_words(size);
    unsigned long w = from / kBitsPerWord;
    uint64_t word = bits[w] & (~uint64_t(0) << (from % kBitsPerWord));
    while (!word) {
        if (++w == words)
            return size;
        word = bits[w];
    }
    return w * kBitsPerWord + static_cast<unsigned long>(__builtin_ctzll(word));
}

// A table of size buckets with every bit clear (its buckets are not cleared).
GkAssociation** my_new_table(unsigned long size, const GkMemPool* pool)
{
    GkAssociation** table = my_take_spare_table(size);
    if (table)
        return table;
    const unsigned long words = my_bit_words(size);
    unsigned long bytes = 0;
    // A table that cannot be expressed is asked of the heap as such, which refuses it.
    if (size > (ULONG_MAX - words * sizeof(uint64_t)) / sizeof(GkAssociation*))
        return static_cast<GkAssociation**>(gkos_Calloc(size, sizeof(GkAssociation*), pool));
    bytes = size * sizeof(GkAssociation*) + words * sizeof(uint64_t);
    table = static_cast<GkAssociation**>(gkos_Malloc(bytes, pool));
    my_clear_bits(table, size);
    return table;
}

} // namespace

// ---- GkPlex -----------------------------------------------------------------

GkPlex* GkPlex::Create(GkMemPool* pool, GkPlex*& head, unsigned long count, unsigned long elementSize)
{
    GK_ASSERT(count != 0);
    GK_ASSERT(elementSize != 0);
    unsigned long data = 0;
    if (count != 0 && elementSize != 0) {
        // A byte count that cannot be expressed is refused as an exhausted heap would be.
        if (count > (ULONG_MAX - sizeof(GkPlex)) / elementSize)
            data = ULONG_MAX - sizeof(GkPlex);
        else
            data = count * elementSize;
    }
    // Not cleared: every record is written before it is handed out, so a
    // cleared block only paid for a pass over memory nobody reads.
    GkPlex* block = static_cast<GkPlex*>(gkos_Malloc(sizeof(GkPlex) + data, pool));
    block->pNext = head;
    head = block;
    return block;
}

void GkPlex::FreeDataChain(GkMemPool* pool)
{
    GkPlex* block = this;
    while (block) {
        GkPlex* next = block->pNext;
        gkos_Free(block, pool);
        block = next;
    }
}

// ---- GkMapPtrToPtr ----------------------------------------------------------

GkMapPtrToPtr::GkMapPtrToPtr(unsigned long blockSize, const GkContext* context)
    : m_pHashTable(nullptr), m_nHashTableSize(4096), m_nHashMask(4095), m_nCount(0), m_pFreeList(nullptr), m_pBlocks(nullptr),
      m_nBlockSize(blockSize)
{
    SetContext(context);
    GK_ASSERT(blockSize != 0);
}

GkMapPtrToPtr::~GkMapPtrToPtr()
{
    RemoveAll();
}

void GkMapPtrToPtr::InitHashTable(unsigned long size, int allocNow)
{
    GK_ASSERT(m_nCount == 0);
    GK_ASSERT(size != 0);
    // Dropping the table of a filled map would lose its chains, and no bucket
    // can be chosen among none: both requests are refused after the report.
    if (m_nCount != 0 || size == 0)
        return;
    // The new table is taken before the old one goes, so that an exhausted
    // heap leaves the map as it was.
    GkAssociation** fresh = nullptr;
    if (allocNow)
        fresh = my_new_table(size, GetMemPool());
    // The map is empty, so the old table has no chains left and no bit set.
    if (m_pHashTable && !my_keep_spare_table(m_pHashTable, m_nHashTableSize))
        gkos_Free(m_pHashTable, GetMemPool());
    m_pHashTable = fresh;
    m_nHashTableSize = size;
    m_nHashMask = size > 1 && (size & (size - 1)) == 0 ? size - 1 : 0;
}

GkAssociation* GkMapPtrToPtr::GetAssocAt(const void* key, unsigned long& bucket) const
{
    bucket = my_Bucket(key);
    if (!m_pHashTable || !my_bucket_used(m_pHashTable, m_nHashTableSize, bucket))
        return nullptr;
    for (GkAssociation* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext)
        if (assoc->key == key)
            return assoc;
    return nullptr;
}

void*& GkMapPtrToPtr::operator[](void* key)
{
    unsigned long bucket;
    GkAssociation* assoc = GetAssocAt(key, bucket);
    if (!assoc) {
        if (!m_pHashTable)
            InitHashTable(m_nHashTableSize, 1);
        assoc = NewAssoc();
        assoc->key = key;
        if (my_bucket_used(m_pHashTable, m_nHashTableSize, bucket)) {
            assoc->pNext = m_pHashTable[bucket];
        } else {
            assoc->pNext = nullptr;
            my_mark_bucket(m_pHashTable, m_nHashTableSize, bucket);
        }
        m_pHashTable[bucket] = assoc;
    }
    return assoc->value;
}

int GkMapPtrToPtr::Lookup(const void* key, void*& value) const
{
    unsigned long bucket;
    GkAssociation* assoc = GetAssocAt(key, bucket);
    if (!assoc)
        return 0;
    value = assoc->value;
    return 1;
}

int GkMapPtrToPtr::RemoveKey(const void* key)
{
    if (!m_pHashTable)
        return 0;
    const unsigned long bucket = my_Bucket(key);
    if (!my_bucket_used(m_pHashTable, m_nHashTableSize, bucket))
        return 0;
    GkAssociation** link = &m_pHashTable[bucket];
    for (GkAssociation* assoc = *link; assoc; assoc = *link) {
        if (assoc->key == key) {
            *link = assoc->pNext;
            if (!m_pHashTable[bucket])
                my_unmark_bucket(m_pHashTable, m_nHashTableSize, bucket);
            // Last: the map may release its table once empty.
            FreeAssoc(assoc);
            return 1;
        }
        link = &assoc->pNext;
    }
    return 0;
}

void GkMapPtrToPtr::RemoveAll()
{
    if (m_pHashTable) {
        // Without associations no bit is set; otherwise clearing the bits
        // empties the table, which can then serve again.
        if (my_spare_table_room(m_nHashTableSize)) {
            if (m_nCount != 0)
                my_clear_bits(m_pHashTable, m_nHashTableSize);
            my_keep_spare_table(m_pHashTable, m_nHashTableSize);
        } else {
            gkos_Free(m_pHashTable, GetMemPool());
        }
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks) {
        m_pBlocks->FreeDataChain(GetMemPool());
        m_pBlocks = nullptr;
    }
}

GkAssociation* GkMapPtrToPtr::NewAssoc()
{
    if (!m_pFreeList) {
        // A map made with a block size of 0 (reported at construction) still
        // gets one record per block rather than none.
        unsigned long count = m_nBlockSize ? m_nBlockSize : 1;
        GkPlex* block = GkPlex::Create(GetMemPool(), m_pBlocks, count, sizeof(GkAssociation));
        // Pushed from the last to the first, so they are handed out in
        // address order. Each key is defined from here on (see RemoveAll).
        GkAssociation* assoc = static_cast<GkAssociation*>(block->data()) + count;
        for (unsigned long i = 0; i < count; ++i) {
            --assoc;
            assoc->key = nullptr;
            assoc->pNext = m_pFreeList;
            m_pFreeList = assoc;
        }
    }
    GkAssociation* assoc = m_pFreeList;
    m_pFreeList = assoc->pNext;
    ++m_nCount;
    GK_ASSERT(m_nCount > 0);
    assoc->key = nullptr;
    assoc->value = nullptr;
    return assoc;
}

void GkMapPtrToPtr::FreeAssoc(GkAssociation* assoc)
{
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    --m_nCount;
    GK_ASSERT(m_nCount >= 0);
    // An emptied map holds no memory.
    if (m_nCount == 0)
        RemoveAll();
}

__MY_POSITION* GkMapPtrToPtr::GetStartPosition() const
{
    return m_nCount > 0 ? my_start_position() : nullptr;
}

void GkMapPtrToPtr::GetNextAssoc(__MY_POSITION*& pos, void*& key, void*& value) const
{
    GK_ASSERT(m_pHashTable != nullptr);
    GK_ASSERT(pos != nullptr);
    // Without a table or a position there is nothing to visit: the walk ends.
    if (!m_pHashTable || !pos) {
        pos = nullptr;
        return;
    }
    GkAssociation* assoc = nullptr;
    if (pos == my_start_position()) {
        const unsigned long b = my_next_used_bucket(m_pHashTable, m_nHashTableSize, 0);
        if (b < m_nHashTableSize)
            assoc = m_pHashTable[b];
        GK_ASSERT(assoc != nullptr);
        if (!assoc) {
            pos = nullptr;
            return;
        }
    } else {
        assoc = reinterpret_cast<GkAssociation*>(pos);
    }

    GkAssociation* next = assoc->pNext;
    if (!next) {
        const unsigned long b = my_next_used_bucket(m_pHashTable, m_nHashTableSize, my_Bucket(assoc->key) + 1);
        if (b < m_nHashTableSize)
            next = m_pHashTable[b];
    }
    pos = reinterpret_cast<__MY_POSITION*>(next);
    key = assoc->key;
    value = assoc->value;
}

namespace {

// Empties whichever of keys and values is given, then fills it with the map's
// entries in the order of a walk from the start position.
void my_CollectEntries(const GkMapPtrToPtr& map, GkTA<void*>* keys, GkTA<void*>* values)
{
    if (keys)
        keys->ReSet();
    if (values)
        values->ReSet();
    __MY_POSITION* pos = map.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        if (keys)
            keys->Add(key);
        if (values)
            values->Add(value);
    }
}

} // namespace

void GkMapPtrToPtr::GetAllKeyValuePairs(GkTA<void*>& keys, GkTA<void*>& values)
{
    my_CollectEntries(*this, &keys, &values);
}

void GkMapPtrToPtr::GetAllKeys(GkTA<void*>& keys)
{
    my_CollectEntries(*this, &keys, nullptr);
}

void GkMapPtrToPtr::GetAllValues(GkTA<void*>& values)
{
    my_CollectEntries(*this, nullptr, &values);
}

void GkMapPtrToPtr::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "GkMapPtrToPtr with %ld elements  ", m_nCount);
    gkos_WriteBuffer(text);
    GkObject::Dump();
    __MY_POSITION* pos = GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        GetNextAssoc(pos, key, value);
        snprintf(text, sizeof text, "\t[%llx] = 0x%llx\n", (unsigned long long)reinterpret_cast<uintptr_t>(key),
                 (unsigned long long)reinterpret_cast<uintptr_t>(value));
        gkos_WriteBuffer(text);
    }
}
