#ifndef GKTREE_H
#define GKTREE_H

// The kernel's tree of two-way nodes. In its spatial form it files objects
// (vertices, edges, faces, ...) by their boxes so that the objects near a box
// are found without testing every object: a leaf that fills up splits into two
// overlapping halves along its longest axis, and an object that fits in
// neither half stays with the split node. The same node record carries the
// span and patch hierarchies that the evaluation caches build in trees they
// own. The tree owns every node and entry through two block allocators; it
// never owns the objects it files.

#include "GkExtent3d.h"
#include "GkMemBlockMgr.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cstddef>

class GkContext;
class GkTree;
class GkTreeJournal;

// The kind of objects a spatial tree files: 0 vertices, 1 edges, 2 faces.
typedef long GkNodeGeomType;

// One filed object.
struct GkObjectList {
    GkObjectList* m_pNext;  // next entry of the node's chain, null at the end
    GkExtent3d m_sBox;      // the box the object was filed with
    GkObject* m_pObject;    // not owned
};

// A node of a tree. Both children are null in a leaf and set in an interior
// node (cache trees may leave the second one null).
class GkTreeNode {
public:
    GkTreeNode()
        : m_pOwnerTree(nullptr), m_pParent(nullptr), m_pChild1(nullptr), m_pChild2(nullptr), m_lKind(0),
          m_eGeomType(0), m_pObject(nullptr)
    {
    }

    // The node's own entries (not its children's), head first; only for a
    // node that holds an entry chain.
    long GetObjectList(GkTA<GkObjectList*>& entries) const;

    GkTree* m_pOwnerTree;
    GkTreeNode* m_pParent;
    GkTreeNode* m_pChild1;
    GkTreeNode* m_pChild2;
    GkExtent3d m_sBox;          // lies inside the parent's box
    long m_lKind;               // 8: a spatial node whose m_pObject heads a GkObjectList chain
    GkNodeGeomType m_eGeomType;
    void* m_pObject;            // the entry chain, or a cache's own record
};

class GkTree : public GkObject {
public:
    // A tree whose owner (an evaluation cache) initialises the node allocator
    // and builds the nodes.
    explicit GkTree(GkObject* owner);
    // An empty spatial tree over the box.
    GkTree(const GkExtent3d& box, unsigned long entriesPerBlock, unsigned long nodesPerBlock);
    // A one-node tree around a point, on the caller's node when one is given;
    // with an entry, the node holds that single entry (with no object).
    GkTree(const GkVector3d& point, double size, GkTreeNode* node, GkObjectList* entry);
    virtual ~GkTree();

    virtual long GetType() const { return 12200; }
    virtual int IsKindOf(long id) const { return id == 12200 || GkObject::IsKindOf(id); }
    virtual void Dump() const {}

    // Trees made in a context keep it (their nodes and entries come from its
    // pool); trees on the stack or inside other objects start without one.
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

    GkTreeNode* GetTopNode() const { return m_pTopNode; }
    GkObject* GetOwner() const { return m_pOwner; }

    // For the owner of an owner-form tree: it initialises this allocator,
    // takes its nodes from it and names the top node.
    GkMemBlockMgr& GetNodeAllocator() { return m_sNodeMgr; }
    void SetTopNode(GkTreeNode* node)
    {
        m_pTopNode = node;
        m_bFiledTree = 0; // the owner builds the nodes: their content is its own
    }

    void SetMaxElementsPerNode(unsigned long count) { m_lMaxElementsPerNode = count; }
    void SetMinSizeRatio(double ratio) { m_dMinSizeRatio = ratio; }
    void SetNodeReduction(double reduction) { m_dNodeReduction = reduction; }

    long AddToSpatialTree(const GkExtent3d& box, GkObject* object, GkNodeGeomType kind);
    GkTreeNode* FindNode(const GkExtent3d& box) const;
    int IntersectsBox(const GkExtent3d& box) const;
    long GetObjectList(GkTA<GkObjectList*>& entries) const;
    long GetObjectListInBox(const GkExtent3d& box, GkTA<GkObjectList*>& entries) const;
    long GetObjectsInBox(const GkExtent3d& box, GkTA<GkObject*>& objects) const;
    void GetAllTreeNodes(GkTA<GkTreeNode*>& nodes) const;
    GkTreeNode* GetFirstLeafNode() const;
    GkTreeNode* GetNextLeafNode(GkTreeNode* node) const;

    // The box round everything filed in the node's subtree (the union of its
    // entries' boxes): inside the node's cell and, on a flat or sparse model,
    // much smaller. Kept beside the nodes for a spatial tree built by filing
    // boxes, made on the first asking and dropped when a box is filed.
    // 1 with the box; -1 when nothing is filed below the node; 0 when not
    // known (a tree of another form, or a node of another tree).
    int GetContentBox(const GkTreeNode* node, GkExtent3d& box) const;

private:
    // Takes a tree back to an earlier filing (see GkTreeJournalInternal.h).
    friend class GkTreeJournal;

    GkTree(const GkTree&) = delete;
    GkTree& operator=(const GkTree&) = delete;

    static void* my_MarkFresh(void* block) { return MarkFreshBlock(block); }
    void my_TakeContext();

    GkTreeNode* my_NewNode(GkTreeNode* parent, const GkExtent3d& box, GkNodeGeomType kind);
    long my_Rebuild(const GkExtent3d& box, GkNodeGeomType kind);
    long my_File(const GkExtent3d& box, GkObject* object, GkNodeGeomType kind);
    long my_Split(GkTreeNode* node, GkNodeGeomType kind);
    void my_ListNodes(GkTA<void*>& nodes) const;

    unsigned long m_lMaxElementsPerNode;
    double m_dMinSizeRatio;
    double m_dNodeReduction;
    GkTreeNode* m_pTopNode;
    GkObject* m_pOwner;
    GkMemBlockMgr m_sNodeMgr;
    GkMemBlockMgr m_sObjectListMgr;
    struct ContentBoxes;
    int m_bFiledTree;                        // built by filing boxes only
    mutable ContentBoxes* m_pContentBoxes;   // owned; made when first asked
};

#endif
