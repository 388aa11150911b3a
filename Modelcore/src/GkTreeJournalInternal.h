#ifndef GKTREEJOURNALINTERNAL_H
#define GKTREEJOURNALINTERNAL_H

// What the filings into one spatial tree changed, filing by filing, so that
// the tree can be taken back to what it was after any earlier filing.
//
// A filing writes links into records that were there before it (the chain
// head of the node it joins; at a split the node's children and chain and
// the links of the entries it hands out) and takes new records from the
// tree's two allocators. The journal holds every such link with the value it
// had, and the counts of nodes and entries handed out before each filing.
// Taken back, the links written since get their old values, in reverse
// order, and the allocators hand out the same records again: the tree is
// then, node for node and chain for chain, the one the earlier filings alone
// made. A tree is the product of its top box and its filings in order, so a
// tree taken back to the filings another sequence begins with, and given
// the rest of that sequence, is the tree a fresh filing of it makes.
//
// A journal watches its tree while both live, on the thread that made the
// journal. A rebuild over a larger box, or a filing that failed, leaves the
// tree beyond taking back.

#include <cstddef>
#include <vector>

class GkExtent3d;
class GkObject;
class GkTree;

class GkTreeJournal {
public:
    // The tree as made, with nothing filed.
    explicit GkTreeJournal(GkTree* tree);
    // Watches another tree, as made with nothing filed. The room of what the
    // journal held is kept: a B-rep rebuilt many times in one scope would
    // otherwise grow fresh journals at every build.
    void Watch(GkTree* tree);
    ~GkTreeJournal();
    GkTreeJournal(const GkTreeJournal&) = delete;
    GkTreeJournal& operator=(const GkTreeJournal&) = delete;

    // The tree watched; none once it has gone.
    GkTree* GetTree() const { return m_pTree; }
    // Whether the tree can be taken back to any of its filings so far.
    bool CanTakeBack() const { return m_pTree && !m_bBroken; }
    // The filings watched so far.
    std::size_t GetFilings() const { return m_marks.size(); }
    // The tree as it was after its first count filings: 1000, or 1001 when
    // it cannot be taken back there (it is then left as it is).
    long TakeBackTo(std::size_t count);

    // For the tree's own filings. The journal watching the tree, if any.
    static GkTreeJournal* Of(const GkTree* tree);
    // A filing begins, with so many nodes and entries handed out.
    void Begin(unsigned long nodes, unsigned long entries)
    {
        m_marks.push_back(Mark{m_changes.size(), nodes, entries});
    }
    // The link at 'at', of value 'was', is about to be written.
    void Note(void* at, void* was) { m_changes.push_back(Change{at, was}); }
    // The tree can no longer be taken back.
    void Break() { m_bBroken = 1; }

    // Gives the entry of the object filed with the box 'was' the box 'now' in
    // place, when that entry is the only one of the object with that box in
    // its node, and a box 'now' descends from the top to that same node: at
    // every filing and split the two boxes then go the same way (both
    // descents follow the one path to the node, and stop there), so the tree
    // is the one a fresh filing of the same sequence with 'now' in the
    // place of 'was' makes, and what the journal holds stays true of it. 1
    // when done; 0 when not (the tree is then left as it is), and always
    // for a tree that cannot be taken back (it may have been rebuilt).
    int Rebox(const GkObject* object, const GkExtent3d& was, const GkExtent3d& now);
    // The tree goes.
    void Forget();

private:
    struct Change {
        void* at;
        void* was;
    };
    struct Mark {
        std::size_t changes;
        unsigned long nodes;
        unsigned long entries;
    };
    void my_Unlink();

    GkTree* m_pTree;
    GkTreeJournal* m_pNext; // the next journal of this thread
    std::vector<Change> m_changes;
    std::vector<Mark> m_marks;
    int m_bBroken;
};

#endif
