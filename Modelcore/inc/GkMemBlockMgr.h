#ifndef GKMEMBLOCKMGR_H
#define GKMEMBLOCKMGR_H

// Hands out many small records of one size from zero-filled blocks of N
// records, addressed by a running index. Records never move and are never
// freed one at a time: everything goes at once with ReSet or destruction.
// An owner whose records are all constructed before they are read may ask
// for blocks that are not cleared (SetClearBlocks(0)): clearing a block of
// which a short-lived owner uses a few records cost more than the records.

#include "GkContext.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <climits>

class GkMemPool;

class GkMemBlockMgr {
public:
    // Initialize must follow before any record is requested.
    GkMemBlockMgr()
        : m_lElementSize(0), m_lElementsPerBlock(0), m_Blocks(16, m_pInlineBlocks, 0), m_lActiveElements(0),
          m_pMemPool(nullptr), m_bClearBlocks(1), m_pNextInBlock(nullptr), m_pBlockEnd(nullptr)
    {
    }

    GkMemBlockMgr(unsigned long elementSize, unsigned long perBlock, const GkMemPool* pool)
        : m_lElementSize(my_RoundSize(elementSize)), m_lElementsPerBlock(perBlock),
          m_Blocks(16, m_pInlineBlocks, 0), m_lActiveElements(0), m_pMemPool(pool), m_bClearBlocks(1),
          m_pNextInBlock(nullptr), m_pBlockEnd(nullptr)
    {
    }

    virtual ~GkMemBlockMgr()
    {
        my_FreeBlocks();
        // Releases a heap buffer the list may have grown into; the inline
        // slots are left alone.
        m_Blocks.SetSize(0);
    }

    // The inline slots of the block list cannot be shared.
    GkMemBlockMgr(const GkMemBlockMgr&) = delete;
    GkMemBlockMgr& operator=(const GkMemBlockMgr&) = delete;

    // Used on an allocator that has no blocks: existing blocks are not touched.
    // The blocks made afterwards are zero-filled again.
    void Initialize(unsigned long elementSize, unsigned long perBlock, const GkContext* context)
    {
        m_lElementSize = my_RoundSize(elementSize);
        m_lElementsPerBlock = perBlock;
        m_pMemPool = context ? context->GetMemPool() : nullptr;
        m_lActiveElements = 0;
        m_bClearBlocks = 1;
        m_Blocks.SetContext(context);
        my_ForgetCursor();
    }

    // 0: blocks made from now on are handed out as the heap gives them.
    void SetClearBlocks(int clear) { m_bClearBlocks = clear ? 1 : 0; }

    void* GetNewElement()
    {
        // The next record usually follows the last one handed out in the
        // same block: neither a division nor the block list is needed.
        if (m_pNextInBlock != m_pBlockEnd) {
            char* element = m_pNextInBlock;
            m_pNextInBlock += m_lElementSize;
            ++m_lActiveElements;
            return element;
        }
        return my_NewElementInNextBlock();
    }

    void* GetAt(unsigned long index)
    {
        char* block = static_cast<char*>(my_BlockFor(index));
        if (!block) {
            GK_REPORT(1001);
            return nullptr;
        }
        if (m_lActiveElements < index + 1)
            m_lActiveElements = index + 1;
        my_ForgetCursor();
        return block + (index % m_lElementsPerBlock) * m_lElementSize;
    }

    void* GetOrCreateElementBlock(unsigned long blockIndex)
    {
        unsigned long bytes = my_BlockBytes();
        if (bytes == 0) {
            // Sizes not set (or too large to express): there is no block to give.
            GK_REPORT(1001);
            return nullptr;
        }
        while (m_Blocks.GetSize() < blockIndex + 1) {
            void* block = m_bClearBlocks ? gkos_Calloc(1, bytes, m_pMemPool) : gkos_Malloc(bytes, m_pMemPool);
            if (!block) {
                GK_REPORT(1001);
                return nullptr;
            }
            unsigned long before = m_Blocks.GetSize();
            try {
                m_Blocks.Add(block);
            } catch (...) {
                // The list refused to grow on an exhausted heap: the block
                // has no place either.
                gkos_Free(block, m_pMemPool);
                throw;
            }
            if (m_Blocks.GetSize() != before + 1) {
                // The list refused to grow: the block has no place.
                gkos_Free(block, m_pMemPool);
                GK_REPORT(1001);
                return nullptr;
            }
        }
        return m_Blocks[blockIndex];
    }

    unsigned long GetNumActiveElements() const { return m_lActiveElements; }

    void GetActiveElements(GkTA<void*>& out) const
    {
        out.ReSet();
        if (m_lElementsPerBlock == 0)
            return;
        // The list is sized once and filled block by block: teardowns list
        // every record of a mesh, and a test for room per record cost more
        // than reading the record. A list refused that size is filled one
        // record at a time, as far as it grows.
        unsigned long count = m_lActiveElements;
        // The blocks made hold this many records (their bytes were had).
        if (m_Blocks.GetSize() * m_lElementsPerBlock < count)
            count = m_Blocks.GetSize() * m_lElementsPerBlock;
        if (count == 0)
            return;
        out.SetSize(count);
        if (out.GetSize() == count) {
            void** slot = out.GetDataArray();
            for (unsigned long b = 0; count; ++b) {
                char* record = static_cast<char*>(m_Blocks.GetAt(b));
                unsigned long const n = count < m_lElementsPerBlock ? count : m_lElementsPerBlock;
                for (unsigned long i = 0; i < n; ++i, record += m_lElementSize)
                    *slot++ = record;
                count -= n;
            }
            return;
        }
        out.ReSet();
        while (out.GetSize() < m_lActiveElements) {
            unsigned long blockIndex = out.GetSize() / m_lElementsPerBlock;
            if (blockIndex >= m_Blocks.GetSize())
                return;
            char* block = static_cast<char*>(m_Blocks.GetAt(blockIndex));
            for (unsigned long i = 0; i < m_lElementsPerBlock && out.GetSize() < m_lActiveElements; ++i) {
                unsigned long before = out.GetSize();
                out.Add(block + i * m_lElementSize);
                if (out.GetSize() == before)
                    return;
            }
        }
    }

    unsigned long GetMemoryUsed() const { return m_lElementsPerBlock * m_lElementSize * m_Blocks.GetSize(); }

    // Whether Initialize (or the sizing constructor) has given the records
    // a size: an allocator never set up has never handed one out.
    bool IsSetUp() const { return m_lElementSize != 0; }

    // The records after the first count are handed out again, from the one
    // at count on, as if they had never been: their blocks stay. For an
    // owner that puts back what it wrote into the records it keeps.
    void TakeBackTo(unsigned long count)
    {
        if (count < m_lActiveElements) {
            m_lActiveElements = count;
            my_ForgetCursor();
        }
    }

    // Records handed out before become invalid.
    void ReSet()
    {
        my_FreeBlocks();
        m_Blocks.ReSet();
        m_lActiveElements = 0;
        my_ForgetCursor();
    }

private:
    // A polygon B-rep's teardown reads every record of its pools in place.
    friend class GkPolyBrep;

    // GetNewElement past the end of the block of the last record handed out
    // (or with none yet): kept out of line, so that the common case is a
    // few instructions without a frame.
    __attribute__((noinline)) void* my_NewElementInNextBlock()
    {
        unsigned long index = m_lActiveElements;
        // After GetAt the record's block may exist already: one division
        // finds block and offset, where the general path pays three.
        if (m_lElementsPerBlock != 0 && m_lElementSize != 0) {
            const unsigned long blockIndex = index / m_lElementsPerBlock;
            if (blockIndex < m_Blocks.GetSize()) {
                ++m_lActiveElements;
                return my_SetCursor(static_cast<char*>(m_Blocks.GetAt(blockIndex)),
                                    index - blockIndex * m_lElementsPerBlock);
            }
        }
        char* block = static_cast<char*>(my_BlockFor(index));
        if (!block) {
            GK_REPORT(1001);
            return nullptr;
        }
        ++m_lActiveElements;
        return my_SetCursor(block, index % m_lElementsPerBlock);
    }

    // Record offset of block, just handed out as the active record: the
    // records after it in the block follow without a look at the list.
    char* my_SetCursor(char* block, unsigned long offset)
    {
        char* element = block + offset * m_lElementSize;
        m_pNextInBlock = element + m_lElementSize;
        m_pBlockEnd = block + m_lElementsPerBlock * m_lElementSize;
        return element;
    }
    void my_ForgetCursor() { m_pNextInBlock = m_pBlockEnd = nullptr; }

    // Raised to a multiple of 8.
    static unsigned long my_RoundSize(unsigned long size) { return (size & 7) ? (size & ~7UL) + 8 : size; }

    // Bytes of one block; 0 when the sizes are unset or their product cannot be expressed.
    unsigned long my_BlockBytes() const
    {
        if (m_lElementSize == 0 || m_lElementsPerBlock == 0)
            return 0;
        if (m_lElementsPerBlock > ULONG_MAX / m_lElementSize)
            return 0;
        return m_lElementSize * m_lElementsPerBlock;
    }

    void* my_BlockFor(unsigned long index)
    {
        if (m_lElementsPerBlock == 0 || m_lElementSize == 0) {
            GK_REPORT(1001);
            return nullptr;
        }
        return GetOrCreateElementBlock(index / m_lElementsPerBlock);
    }

    void my_FreeBlocks()
    {
        for (unsigned long i = 0; i < m_Blocks.GetSize(); ++i)
            gkos_Free(m_Blocks[i], m_pMemPool);
    }

    unsigned long m_lElementSize;
    unsigned long m_lElementsPerBlock;
    void* m_pInlineBlocks[16];
    GkTA<void*> m_Blocks;
    unsigned long m_lActiveElements;
    const GkMemPool* m_pMemPool;
    int m_bClearBlocks;
    // The record after the active ones and the end of its block, when that
    // block exists; both null otherwise.
    char* m_pNextInBlock;
    char* m_pBlockEnd;
};

#endif
