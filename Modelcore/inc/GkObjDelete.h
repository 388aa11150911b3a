#ifndef GKOBJDELETE_H
#define GKOBJDELETE_H

// Guards declared as locals that release one temporary when their scope ends,
// early returns and exceptions included, unless the temporary was handed on
// and the guard cleared first.

class GkObject;
class GkMemPool;
struct stacks;

// Deletes one kernel object through its virtual deleting destructor, so that
// its memory goes back to its context's pool.
class GkObjDelete {
public:
    GkObjDelete() : m_pObj(nullptr) {}
    explicit GkObjDelete(GkObject* object) : m_pObj(object) {}
    ~GkObjDelete();

    // The object guarded before is forgotten, not deleted.
    void SetObj(GkObject* object) { m_pObj = object; }
    void Clear() { m_pObj = nullptr; }

    GkObjDelete(const GkObjDelete&) = delete;
    GkObjDelete& operator=(const GkObjDelete&) = delete;

private:
    GkObject* m_pObj;
};

// Gives one memory block back to the pool it came from.
class GkMemDelete {
public:
    GkMemDelete(void* block, GkMemPool const* pool) : m_pBlock(block), m_pPool(pool) {}
    ~GkMemDelete();

    void Clear() { m_pBlock = nullptr; }

    GkMemDelete(const GkMemDelete&) = delete;
    GkMemDelete& operator=(const GkMemDelete&) = delete;

private:
    void* m_pBlock;
    GkMemPool const* m_pPool;
};

// Opens the outside NURBS library's workspace record for the library calls of
// one kernel operation and closes it, freeing what the library allocated on
// it, when the scope ends.
class GkSpxStackHandler {
public:
    explicit GkSpxStackHandler(stacks* workspace);
    ~GkSpxStackHandler();

    GkSpxStackHandler(const GkSpxStackHandler&) = delete;
    GkSpxStackHandler& operator=(const GkSpxStackHandler&) = delete;

private:
    stacks* m_pStacks;
};

#endif
