#ifndef GKTOPOLOGY_H
#define GKTOPOLOGY_H

// The base of every element of the radial-edge boundary representation, and
// the one table of type ids of the topology, B-rep, polygon and B-rep cache
// families. A shell's content, a loopuse's content and an edgeuse's or a
// vertexuse's user kind are given as these ids.

#include "GkAObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class GkContext;
class GkOwningTopology;
class GkShell;
class GkBrep;
template <class T> class GkTA;

// An orientation: 1 along the reference direction, 2 opposite. For a faceuse
// 1 is the side the surface normal points to; for an edgeuse 1 runs along its
// edge's curve; for a loopuse 1 marks an outer loop and 2 an inner one.
#ifndef GK_ORTY_DEFINED
#define GK_ORTY_DEFINED
typedef int GkOrTy;
#endif

// ---- type ids ---------------------------------------------------------------

constexpr long GK_TYPE_OBJECT = 11001;
constexpr long GK_TYPE_AOBJECT = 12060;

constexpr long GK_TYPE_TOPOLOGY = 16001;
constexpr long GK_TYPE_FACE = 16002;
constexpr long GK_TYPE_LOOP = 16003;
constexpr long GK_TYPE_LOOPUSE = 16004;
constexpr long GK_TYPE_EDGEUSE = 16005;
constexpr long GK_TYPE_VERTEXUSE = 16006;
constexpr long GK_TYPE_OWNING_TOPOLOGY = 16010;
constexpr long GK_TYPE_BREP = 16011;
constexpr long GK_TYPE_REGION = 16012;
constexpr long GK_TYPE_SHELL = 16013;
constexpr long GK_TYPE_EDGE = 16016;
constexpr long GK_TYPE_CEDGE = 16017;
constexpr long GK_TYPE_VERTEX = 16021;
constexpr long GK_TYPE_FACEUSE = 16022;
constexpr long GK_TYPE_CFACE = 16023;
constexpr long GK_TYPE_SAG_OBJECT = 16050;
constexpr long GK_TYPE_ASSEMBLY = 16055;
constexpr long GK_TYPE_ASSEMBLY_INSTANCE = 16056;

constexpr long GK_TYPE_SURFACE_CACHE = 15100;
constexpr long GK_TYPE_TRIM_SRF_CACHE = 16300;
constexpr long GK_TYPE_BREP_CACHE = 16400;

constexpr long GK_TYPE_POLY_BREP = 18001;
constexpr long GK_TYPE_POLY_REGION = 18002;
constexpr long GK_TYPE_POLY_SHELL = 18003;
constexpr long GK_TYPE_CPOLY_FACE = 18004;
constexpr long GK_TYPE_POLY_FACE = 18005;
constexpr long GK_TYPE_POLY_LOOP = 18006;
constexpr long GK_TYPE_POLY_EDGE = 18007;
constexpr long GK_TYPE_POLY_VERTEX = 18008;

// Each class's id with the id its IsKindOf chain continues with (0 ends it).
// The stand-alone geometry objects skip the topology ids: a B-rep is not kind
// of 16001 or 16010.
struct GkTopoTypeEntry {
    long id;
    long parent;
};

constexpr GkTopoTypeEntry gktopo_TypeTable[] = {
    {GK_TYPE_OBJECT, 0},
    {GK_TYPE_AOBJECT, GK_TYPE_OBJECT},
    {GK_TYPE_TOPOLOGY, GK_TYPE_AOBJECT},
    {GK_TYPE_FACE, GK_TYPE_TOPOLOGY},
    {GK_TYPE_LOOP, GK_TYPE_TOPOLOGY},
    {GK_TYPE_LOOPUSE, GK_TYPE_TOPOLOGY},
    {GK_TYPE_EDGEUSE, GK_TYPE_TOPOLOGY},
    {GK_TYPE_VERTEXUSE, GK_TYPE_TOPOLOGY},
    {GK_TYPE_OWNING_TOPOLOGY, GK_TYPE_TOPOLOGY},
    {GK_TYPE_BREP, GK_TYPE_SAG_OBJECT},
    {GK_TYPE_REGION, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_SHELL, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_EDGE, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_CEDGE, GK_TYPE_EDGE},
    {GK_TYPE_VERTEX, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_FACEUSE, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_CFACE, GK_TYPE_FACE},
    {GK_TYPE_SAG_OBJECT, GK_TYPE_AOBJECT},
    {GK_TYPE_ASSEMBLY, GK_TYPE_SAG_OBJECT},
    {GK_TYPE_ASSEMBLY_INSTANCE, GK_TYPE_SAG_OBJECT},
    {GK_TYPE_SURFACE_CACHE, GK_TYPE_OBJECT},
    {GK_TYPE_TRIM_SRF_CACHE, GK_TYPE_SURFACE_CACHE},
    {GK_TYPE_BREP_CACHE, GK_TYPE_OBJECT},
    {GK_TYPE_POLY_BREP, GK_TYPE_SAG_OBJECT},
    {GK_TYPE_POLY_REGION, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_POLY_SHELL, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_CPOLY_FACE, GK_TYPE_POLY_FACE},
    {GK_TYPE_POLY_FACE, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_POLY_LOOP, GK_TYPE_OWNING_TOPOLOGY},
    {GK_TYPE_POLY_EDGE, GK_TYPE_TOPOLOGY},
    {GK_TYPE_POLY_VERTEX, GK_TYPE_TOPOLOGY},
};

constexpr long gktopo_TypeParent(long type)
{
    for (GkTopoTypeEntry const& e : gktopo_TypeTable)
        if (e.id == type)
            return e.parent;
    return 0;
}

// Whether a class of the given type id answers IsKindOf(id) with 1, by the table.
constexpr int gktopo_TypeIsKindOf(long type, long id)
{
    for (int guard = 0; type != 0 && guard < 16; ++guard) {
        if (type == id)
            return 1;
        type = gktopo_TypeParent(type);
    }
    return 0;
}

// Whether an object is a composite face. The sketch curve answers the same
// type id (16023) with a kind chain of its own, so the face id is asked too.
inline int gktopo_IsCompositeFace(const GkObject* object)
{
    return object && object->IsKindOf(GK_TYPE_CFACE) && object->IsKindOf(GK_TYPE_FACE);
}

// The value that marks a missing graphics structure id, array index and the like.
constexpr uint32_t GK_TOPO_NONE = 99999999u;

// ---- the element base -----------------------------------------------------------

// The elements edited on this thread while a B-rep merged piece by piece
// keeps the boxes of its earlier cache builds (GkBrepTreeReuse): every link
// an element's box is read through notes the element it is stored in, so
// that the next build measures again what such an element bounds. Null
// while nothing keeps boxes, the one test every link write pays then.
struct GkTopoEditNotes;
extern __thread GkTopoEditNotes* gktopo_tEditNotes;
// How many threads note edits now: while none does, a link write pays one
// plain load, not the thread's own.
extern std::atomic<int> gktopo_gEditNoting;
void gktopo_NoteEditOf(const void* element) noexcept;
// Whether this thread notes edits now.
__attribute__((always_inline)) inline bool gktopo_Noting() noexcept
{
    return __builtin_expect(gktopo_gEditNoting.load(std::memory_order_relaxed) != 0, 0) && gktopo_tEditNotes;
}
__attribute__((always_inline)) inline void gktopo_NoteEdit(const void* element) noexcept
{
    if (gktopo_Noting())
        gktopo_NoteEditOf(element);
}

class GkTopology : public GkAObject {
public:
    // Elements are never made without an owner: this form reports 1001 and
    // returns null.
    static void* operator new(size_t size) noexcept;
    // Zeroed memory from the pool of the owner's context; the owner only
    // supplies the context. Exhaustion throws std::bad_alloc as for every
    // kernel object, so an operation unwinds to the entry that answers 1002
    // instead of ending the process; a null owner is an assertion failure and
    // throws the same, as no element can be made without a context.
    static void* operator new(size_t size, GkObject* owner);
    static void operator delete(void* block);
    static void operator delete(void* block, GkObject* owner);

    // Inline: every polygon edge, vertex, loop and face of a mesh starts here,
    // and a call per level of the chain cost more than the stores.
    GkTopology()
        : m_pOwner(nullptr), m_pNext(nullptr), m_pLast(nullptr), m_ulMark(0), m_ulMark2(0), m_ulFlags(0),
          m_ulUserIndex1(0), m_ulUserIndex2(0)
    {
    }
    // Unlinks the element from its owner's list; children are left alone.
    // The test is inline: most elements of a mesh have left their owner by
    // the time they go (an edge unlinks itself first), and a teardown runs it
    // for every one of them.
    virtual ~GkTopology()
    {
        // An element made later at this address is another.
        gktopo_NoteEdit(this);
        if (m_pOwner)
            my_LeaveOwner();
    }

    virtual void Notify(GkNotifyOperation operation, void* p, void* q); // 2
    virtual long GetType() const;                                        // 3
    virtual int IsKindOf(long id) const;                                 // 4
    virtual void Dump() const;                                           // 5
    // 6: AssertValid, the object's.
    virtual GkShell* GetShell() const; // 7
    virtual GkBrep* GetBrep() const;   // 8

    GkOwningTopology* GetOwner() const { return m_pOwner; }
    GkTopology* GetNext() const { return m_pNext; }
    GkTopology* GetLast() const { return m_pLast; }
    // Sets the owner link alone (no ring links), for objects owned outside a
    // child list.
    void SetOwner(GkOwningTopology* owner)
    {
        if (gktopo_Noting()) {
            gktopo_NoteEditOf(this);
            gktopo_NoteEditOf(m_pOwner);
            gktopo_NoteEditOf(owner);
        }
        m_pOwner = owner;
    }

    unsigned long GetUserIndex1() const { return m_ulUserIndex1; }
    void SetUserIndex1(unsigned long value) { m_ulUserIndex1 = (uint32_t)value; }
    unsigned long GetUserIndex2() const { return m_ulUserIndex2; }
    void SetUserIndex2(unsigned long value) { m_ulUserIndex2 = (uint32_t)value; }

    unsigned long GetAllFlags() const { return m_ulFlags; }
    void SetAllFlags(unsigned long flags) { m_ulFlags = (uint32_t)flags; }
    GkTopology* SetFlag(unsigned long bits)
    {
        m_ulFlags |= (uint32_t)bits;
        return this;
    }
    GkTopology* ClearFlag(unsigned long bits)
    {
        m_ulFlags &= ~(uint32_t)bits;
        return this;
    }
    int TestFlag(unsigned long bits) const { return (m_ulFlags & (uint32_t)bits) != 0; }

    // Marks against the context's two counters; a new counter value unmarks
    // every element of the context at once.
    void Mark();
    int IsMarked() const
    {
        if (!m_pContext) {
            GK_REPORT(1001);
            return 0;
        }
        return m_ulMark == m_pContext->GetCurrentMark();
    }
    unsigned long NewMark() const;
    void Mark2();
    int IsMarked2() const
    {
        if (!m_pContext) {
            GK_REPORT(1001);
            return 0;
        }
        return m_ulMark2 == m_pContext->GetCurrentMark2();
    }
    unsigned long NewMark2() const;

    // The two mark words as stored: the polygon elements keep their long
    // value in the first, the B-rep's numbering writes ordinals into the second.
    unsigned long GetMarkWord() const { return m_ulMark; }
    void SetMarkWord(unsigned long value) { m_ulMark = (uint32_t)value; }
    unsigned long GetMark2Word() const { return m_ulMark2; }
    void SetMark2Word(unsigned long value) { m_ulMark2 = (uint32_t)value; }

protected:
    friend class GkOwningTopology;

    GkOwningTopology* m_pOwner;
    GkTopology* m_pNext;
    GkTopology* m_pLast;
    uint32_t m_ulMark;
    uint32_t m_ulMark2;
    uint32_t m_ulFlags;
    uint32_t m_ulUserIndex1;
    uint32_t m_ulUserIndex2;

private:
    // The destructor's removal from the owner's list.
    void my_LeaveOwner();
};

#endif
