#ifndef GKSOLUTIONARRAY_H
#define GKSOLUTIONARRAY_H

// Solver answers. Every solver of the kernel reports what it finds as
// GkSolution records collected in a GkSolutionArray: a single answer (one value
// and the parameters where it occurs) or a range of answers (a start and an
// end). The records have a fixed size and are copied as whole blocks of
// memory; the array grows by doubling from 16 records and can start in a
// buffer that the caller supplies.

#include "GkObject.h"
#include "gkos_error.h"

#include <cstddef>

class GkContext;
class GkTreeNode;

// Kinds of a solution.
enum {
    GK_ST_SINGLE_VALUE = 2,
    GK_ST_RANGE_OF_VALUES = 3
};

// One end of a solution: the solved value followed by the parameters of the
// answer on the objects involved.
class GkSolutionEnd {
public:
    GkSolutionEnd() : m_dValue(0.0)
    {
        for (unsigned long i = 0; i < 10; ++i)
            m_dParameters[i] = 0.0;
    }

    // Parameter i, 0 to 9; a larger index is asserted.
    double& operator[](unsigned long i);
    double operator[](unsigned long i) const;

    double m_dValue;
    double m_dParameters[10];
};

// One answer. A plain record: no work in its destructor, always copied whole.
class GkSolution {
public:
    GkSolution() : m_lType(0), m_lNumParameters(0), m_lNumObjects(0)
    {
        for (unsigned long i = 0; i < 5; ++i) {
            m_pObjects[i] = nullptr;
            m_pNodes[i] = nullptr;
        }
    }

    // Where the start (useStart non-zero) or the end of the other solution lies
    // relative to this one: -2 before it, -1 at its start, 0 inside it or on
    // it, 1 at its end, 2 after it, 3 unrelated.
    long ClassifySolutionEnd(const GkSolution& other, int useStart) const;

    void Dump() const;

    long m_lType;                    // 0 new, 1 node tuple, GK_ST_SINGLE_VALUE, GK_ST_RANGE_OF_VALUES
    unsigned long m_lNumParameters;  // meaningful parameters in each end, at most 10
    GkSolutionEnd m_sStart;          // the single answer, or the start of a range
    GkSolutionEnd m_sEnd;            // the end of a range
    unsigned long m_lNumObjects;     // related objects in use, at most 5
    GkObject* m_pObjects[5];         // not owned
    GkTreeNode* m_pNodes[5];         // the node tuple of the answer, not owned
};

// True exactly when b lies strictly between a and c, in either direction.
int my_are_sequential(double a, double b, double c);

class GkSolutionArray : public GkObject {
public:
    GkSolutionArray();
    // A caller buffer of capacity records is used in place and never freed
    // here; without one the capacity follows the growth rule.
    GkSolutionArray(unsigned long capacity, GkSolution* buffer);
    virtual ~GkSolutionArray();

    virtual long GetType() const { return 12020; }
    virtual int IsKindOf(long id) const { return id == 12020 || GkObject::IsKindOf(id); }
    virtual void Dump() const;
    virtual void AssertValid() const;

    // Objects made in a context keep it (their buffers come from its pool);
    // arrays on the stack or inside other objects start without one.
    static void* operator new(size_t size) { return my_MarkFresh(GkObject::operator new(size)); }
    static void* operator new(size_t size, GkContext const& context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void* operator new(size_t size, GkContext const* context)
    {
        return my_MarkFresh(GkObject::operator new(size, context));
    }
    static void operator delete(void* block) { GkObject::operator delete(block); }
    static void operator delete(void* block, GkContext const& context) { GkObject::operator delete(block, context); }
    static void operator delete(void* block, GkContext const* context) { GkObject::operator delete(block, context); }

    unsigned long GetSize() const { return m_lSize; }
    GkSolution* GetDataArray() const { return m_pData; }

    GkSolution& operator[](unsigned long i);
    GkSolution GetAt(unsigned long i) const;
    void SetAt(unsigned long i, const GkSolution& solution);
    unsigned long Add(const GkSolution& solution);
    void SetAtGrow(unsigned long i, const GkSolution& solution);
    void SetSize(unsigned long n);
    void SetDataSize(unsigned long n);
    void InsertAt(unsigned long i, const GkSolution& solution, unsigned long count);
    void InsertAt(unsigned long i, const GkSolutionArray& other);
    void RemoveAt(unsigned long i, unsigned long count);
    void Append(const GkSolutionArray& other);
    void Copy(const GkSolutionArray& other);
    void ReSet() { m_lSize = 0; }

private:
    // Arrays share no buffers.
    GkSolutionArray(const GkSolutionArray&) = delete;
    GkSolutionArray& operator=(const GkSolutionArray&) = delete;

    static void* my_MarkFresh(void* block) { return MarkFreshBlock(block); }
    void my_TakeContext();

    GkSolution* my_Allocate(unsigned long count) const;
    void my_Release();

    long m_bUserArray;
    GkSolution* m_pData;
    unsigned long m_lSize;
    unsigned long m_lAllocSize;
};

#endif
