#ifndef GKMERGEINTERNAL_H
#define GKMERGEINTERNAL_H

// Shared by the source files of the boolean engine.

#include "GkBrep.h"
#include "GkOwningTopology.h"

// Holds a B-rep's editing flag at a value and restores the former value on
// every exit: the topology solver refuses a B-rep under edit, so a solve
// against an operand being edited clears the flag for that one solve.
class GkEditFlagScope {
public:
    GkEditFlagScope(GkBrep* brep, int value) : m_pBrep(brep), m_nSaved(brep ? brep->GetEditInProgress() : 0)
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(value);
    }
    ~GkEditFlagScope()
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(m_nSaved);
    }
    // The B-rep is about to be deleted: nothing is restored.
    void Release() { m_pBrep = nullptr; }
    GkEditFlagScope(const GkEditFlagScope&) = delete;
    GkEditFlagScope& operator=(const GkEditFlagScope&) = delete;

private:
    GkBrep* m_pBrep;
    int m_nSaved;
};

// Both operands of an intersection or boolean make composite faces from
// here on: the switch is set and left set.
inline void GkSetMakeComposites(GkBrep* primary, GkBrep* other)
{
    primary->SetMakeComposites(1);
    other->SetMakeComposites(1);
}

// Whether a child of one of a B-rep's lists, walked in list order as
// GetAllAs lists them, passes the test; the walk stops at the first that
// does. The questions the engine asks of every element of a large B-rep
// are mostly answered no for all of them.
template <class T, class Test> bool gkmg_AnyListed(const GkOwningTopology* list, Test test)
{
    GkTopology* const head = list ? list->GetList() : nullptr;
    if (!head)
        return false;
    unsigned long const count = list->GetSize();
    unsigned long listed = 0;
    GkTopology* e = head;
    do {
        if (test(static_cast<T*>(e)))
            return true;
        if (++listed > count)
            return false;
        e = e->GetNext();
    } while (e && e != head);
    return false;
}

class GkEdge;
class GkEdgeuse;
class GkFaceuse;
class GkMerge;

// The radial sectors a merge's classification found for the other B-rep's
// edgeuses at the primary B-rep's edges, for the copy of the first face it
// keeps: that copy looks for the region it goes into by asking the same
// edges the same of the same edgeuses, and between the two nothing edits
// either B-rep (no coincident faces were fixed, no callback was asked, no
// wire or isolated vertex was settled): the search, a query, answers the
// same again. A sector is taken only while the edge's edgeuses are still
// those it was found among.
struct GkMergeSectorsFound {
    static const int kRecords = 16;
    static const int kRing = 8;
    struct Found {
        const GkEdge* edge;
        const GkEdgeuse* query;
        long status;
        GkEdgeuse* sector;
        GkFaceuse* coincident;
        unsigned long ringSize;
        const GkEdgeuse* ring[kRing];
    };
    const GkMerge* merge = nullptr;
    const GkBrep* primary = nullptr;
    const GkBrep* other = nullptr;
    int count = 0;
    Found found[kRecords];

    // Keeps what FindRadialSector(query, nullptr, 1) of the edge answered.
    void Keep(const GkEdge* edge, const GkEdgeuse* query, long status, GkEdgeuse* sector, GkFaceuse* coincident);
    // What it answered, while the edge's edgeuses are the same; false if
    // it was not asked or they changed.
    bool Take(const GkEdge* edge, const GkEdgeuse* query, long& status, GkEdgeuse*& sector,
              GkFaceuse*& coincident) const;
};

// The sectors handed to the copy of a face, if any.
const GkMergeSectorsFound* gkmg_SectorsFound();

// Whether the merge of other into primary is a piece after piece run's merge
// of a piece's B-rep, which the run deletes as soon as the merge is done.
bool gkmg_PieceGoes(const GkMerge* merge, const GkBrep* primary, const GkBrep* other);

// Names, for a piece after piece run made while it lives, a pieces B-rep
// that its maker deletes once the run is done and reads nothing of before:
// the copies of its pieces may then take the curves they would copy.
class gkmg_PiecesGoScope {
public:
    explicit gkmg_PiecesGoScope(const GkBrep* pieces);
    ~gkmg_PiecesGoScope();
    gkmg_PiecesGoScope(const gkmg_PiecesGoScope&) = delete;
    gkmg_PiecesGoScope& operator=(const gkmg_PiecesGoScope&) = delete;

private:
    const GkBrep* m_pSaved;
};

// Whether the copy of other's faces into primary is a piece after piece
// run's copy of a piece into its fresh B-rep from a pieces B-rep named by
// a gkmg_PiecesGoScope.
bool gkmg_PieceCopyFromPiecesThatGo(const GkMerge* merge, const GkBrep* primary, const GkBrep* other);

#endif
