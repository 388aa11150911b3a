#ifndef GKGRID_H
#define GKGRID_H

// A uniform voxel grid over a 3D box. Elements (caller data with a box) are
// filed in every voxel their box overlaps; a ray is then walked through the
// grid voxel by voxel (a 3D digital differential analyser), collecting the
// elements whose boxes it meets in order of entry along the ray. Hierarchy
// elements stand for a whole surface and are expanded into the boxes of its
// Bezier patches when a walk first reaches a voxel that holds them.
//
// A grid is made in a context, whose pool holds its voxels, element pool and
// lists. A grid whose construction failed is not valid (IsValid); adds,
// queries and walks on it answer 1001.

#include "GkExtent3d.h"
#include "GkMemBlockMgr.h"
#include "GkObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class GkGrid;
class GkHierarchyElement;
class GkPolyEdge;
class GkSurface;
class GkSurfaceCache;

// One filed element. The stamp says which walk (or box query) last reported it.
struct GkGridElement {
    unsigned long m_ulStamp;
    GkVector3d m_sCentre; // bounding sphere
    double m_dRadius;
    GkExtent3d m_sBox;
    void* m_pData; // the caller's object

    void Init()
    {
        m_ulStamp = 0;
        m_sCentre = GkVector3d(0.0, 0.0, 0.0);
        m_dRadius = 0.0;
        m_pData = nullptr;
    }
};

// An element as filed in one voxel, next to its neighbours': its bounding
// sphere, the centre put on a lattice of 2^21 steps a side over the grid's
// box (21 bits an axis, x lowest) and the radius widened by that rounding and
// rounded up to single precision, so that it holds the exact sphere, and the
// element's ordinal (its place in the order of filing). A walk rejects most
// elements from the voxel's own memory, a quarter of a cache line each, and
// reads the exact sphere and box of the rest by the ordinal.
struct GkVoxelEntry {
    uint64_t m_uCentre;
    float m_fRadius; // infinite: no lattice sphere, the exact test decides
    uint32_t m_uOrdinal;
};

// A voxel's elements as a walk reads them, in the order of filing.
struct GkVoxelList {
    GkVoxelEntry* m_pEntries;
    uint32_t m_uCount;
    uint32_t m_uRoom;
};

// One voxel: the lists are made on first use and owned by the voxel.
struct GkVoxel {
    GkGrid* m_pGrid;
    GkTA<GkHierarchyElement*>* m_pHierarchyElements;
    GkTA<GkGridElement*>* m_pElements;

    void Init(GkGrid* grid)
    {
        m_pGrid = grid;
        m_pHierarchyElements = nullptr;
        m_pElements = nullptr;
    }
};

static_assert(std::is_trivially_copyable<GkGridElement>::value, "elements live in a block pool");
static_assert(std::is_trivially_copyable<GkVoxelEntry>::value, "voxel entries are plain records");
static_assert(sizeof(GkVoxelEntry) == 16, "four voxel entries to a cache line, none across two");
static_assert(std::is_trivially_copyable<GkVoxel>::value, "voxels are allocated as plain records");
static_assert(std::is_trivially_copyable<GkVoxelList>::value, "voxel lists are allocated as plain records");

class GkHierarchyElement : public GkObject {
public:
    explicit GkHierarchyElement(double tolerance);
    virtual ~GkHierarchyElement();
    // Files the finer elements this one stands for; the base has none (1001).
    virtual long ExpandHierarchy(GkGrid* grid);
    // 0 only when none of the finer elements can be met by the ray from
    // origin along the unit direction at a distance from -1e-12 to reach:
    // a walk that knows its reach leaves such an element for a later ray.
    // The base cannot tell.
    virtual int MayBeMet(const GkVector3d& origin, const GkVector3d& direction, double reach);

    GkGridElement m_sElement;
    long m_lLevel;
    long m_bExpanded;
    double m_dTolerance;
    // The walk that last asked MayBeMet and its answer: a walk asks in
    // every voxel of the element's it passes.
    unsigned long m_ulMetWalk = 0;
    int m_bMet = 0;
};

class GkSurfaceHierarchyElement : public GkHierarchyElement {
public:
    GkSurfaceHierarchyElement(GkSurface* surface, GkSurfaceCache* cache, double tolerance);
    virtual ~GkSurfaceHierarchyElement();
    virtual long ExpandHierarchy(GkGrid* grid);
    // The surface's patches lie in its box over its natural domain, and a
    // plane's on the plane: a ray is tested against both.
    virtual int MayBeMet(const GkVector3d& origin, const GkVector3d& direction, double reach);

    GkSurface* m_pSurface;     // not owned
    GkSurfaceCache* m_pCache;  // not owned

private:
    // Made on the first question: 1 usable, -1 the surface has no finite box.
    int m_iReach = 0;
    GkExtent3d m_sReach;
    double m_dReachScale = 0.0; // the box's part of the size of the numbers met
    // A plane's parallelogram: a corner, the two sides from it, the unit
    // normal of side 0 x side 1, the vectors giving a point's coordinates
    // along the sides, and one over the parallelogram's height across each.
    int m_bFlat = 0;
    GkVector3d m_vFlatPoint, m_vFlatSide[2], m_vFlatNormal, m_vFlatAcross[2];
    double m_dFlatPer[2] = {0.0, 0.0};
};

class GkGrid : public GkObject {
public:
    // counts: nx, ny and nz, each at least 1.
    GkGrid(const GkExtent3d& box, unsigned long* counts);
    virtual ~GkGrid();

    int IsValid() const { return m_pVoxels != nullptr; }
    GkExtent3d GetBoundingBox() const { return m_sBox; }
    long GetVoxelAddress(const GkVector3d& point, long* index, int& outside) const;
    GkVoxel* GetVoxel(long* index) const;
    GkExtent3d GetVoxelBBox(long* index) const;
    long FindVoxelsInBox(const GkExtent3d& box, GkSArray<GkVoxel*>& voxels) const;
    long AddElement(void* data, const GkExtent3d& box);
    long AddHierarchyElement(GkHierarchyElement* element, const GkExtent3d& box);
    void GetObjectsInBox(const GkExtent3d& box, GkTA<GkPolyEdge*>& objects);
    long Setup3DDDA(const GkVector3d& origin, const GkVector3d& direction, int& miss);
    long Step3DDDA(double limit, int& done, long* index, GkSArray<GkGridElement*>& hits, GkTA<double>& entries,
                   GkTA<double>& exits);
    // The distance along the walk set up next beyond which nothing it meets
    // is of use: a hierarchy element the walk cannot meet within it is not
    // expanded by the walk (it waits for one that can). Negative: every
    // element is expanded where the walk first comes to it. A walk with a
    // reach ends once it enters a voxel more than the smallest side of a
    // voxel beyond it.
    void SetWalkReach(double reach) { m_dWalkReach = reach; }
    void Draw() const {}
    void DrawVoxel(long*) const {}

    // Elements are numbered in the order they are filed, from 0: the number
    // the next AddElement gives, and the numbers of the elements the last
    // Step3DDDA returned, in the order of its hits. A caller that files
    // elements keeps its own records by these numbers.
    unsigned long GetElementCount() const { return m_ulFiled; }
    unsigned long GetHitOrdinal(unsigned long k) const { return m_sHitOrdinals[k]; }

    // Records of the caller's that it reads for the elements a step returns:
    // record of[k] (at base + of[k] * stride) for element k, none when
    // of[k] is negative or k is count or more. A walk asks for them when it
    // asks for the elements' own, so that both arrive together. The arrays
    // are the caller's, read only while set: it sets them again (or null)
    // whenever it moves them.
    void SetCompanions(void const* base, unsigned long stride, int32_t const* of, unsigned long count)
    {
        m_pCompanionBase = static_cast<char const*>(base);
        m_ulCompanionStride = stride;
        m_pCompanionOf = of;
        m_ulCompanions = base && of ? count : 0;
    }
    int HasCompanions() const { return m_ulCompanions != 0; }

    // The fewest walks from the grid's making, or from one packing of its
    // voxels' entries, to the next packing.
    static constexpr unsigned long kPackingWalks = 2048;

    // The fewest voxels of a grid whose walks look several full voxels
    // ahead: a smaller one's records (16 bytes a voxel) fit a core's
    // first-level cache, where that second walk costs more than it saves,
    // and it asks only for what the next two voxels hold.
    static constexpr unsigned long kLookAheadVoxels = 4096;

private:
    GkGrid(const GkGrid&) = delete;
    GkGrid& operator=(const GkGrid&) = delete;

    GkExtent3d m_sBox;
    unsigned long m_ulCount[3];
    GkVector3d m_sVoxelSize;
    double m_dTolerance;
    unsigned long m_ulWalkStamp; // also the stamp of box queries: one counter, never reused
    unsigned long m_ulWalk;      // the stamp of the walk under way: a box query meanwhile keeps its own
    unsigned long m_ulLastFiling; // the walk counter at the last element filed
    unsigned long m_ulLastPacking; // the walk counter at the last packing
    GkVoxel*** m_pVoxels;
    GkVoxel** m_pRows;
    GkVoxel* m_pRecords;
    GkTA<GkHierarchyElement*>* m_pHierarchyElements;
    // One byte per voxel, in record order: 1 it holds elements, 2 it may
    // hold hierarchy elements not yet expanded, 2 << l side list l (below)
    // holds entries. A walk passes the empty voxels, and those whose list it
    // reads is empty, without reading their records.
    unsigned char* m_pVoxelFlags;
    // Seven lists per voxel, list by list in record order: 0 all the
    // voxel's elements; 1 + 2a + s those a walk meets first here when it
    // steps in along axis a, upward (s = 0) or downward (s = 1): the ones
    // whose voxels begin here on that side. An element's voxels are a box
    // of voxels and a walk's voxel indices only move one way on each axis,
    // so a walk meets an element's voxels in one unbroken run and tests it
    // in the run's first voxel; the others would only test it again with
    // the same result.
    // The side lists are kept only while the grid holds no hierarchy
    // element: those file elements during walks, behind the walk as well,
    // and such a grid serves few rays per element; its walks read whole
    // voxels. They are made on the first element filed.
    GkVoxelList* m_pLists[7];
    int m_bSideLists;
    // The lists' entries packed into one array in voxel order, each voxel's
    // lists side by side (the six side lists, then the whole voxel's), so
    // that a walk finds a voxel's entries from one small record and
    // neighbouring voxels' entries close together. Voxel v's record gives
    // where its side lists start and, as offsets from there, where each
    // ends; its whole list runs on to where voxel v + 1's start. Entries
    // filed after the packing wait in the voxels' own blocks (m_pLists),
    // after the packed ones in filing order, and are packed with them at the
    // start of a walk once there are enough of them. A voxel whose side
    // lists outgrow the offsets leaves every list unpacked.
    struct alignas(16) PackedVoxel {
        uint32_t m_uStart;
        uint16_t m_uSideEnd[6];
    };
    // A packed entry is half a filed one: the element's ordinal and its
    // sphere again, now on a coarse lattice of the voxel's own (256 steps an
    // axis round the voxel, x first) with a coded radius grown to hold the
    // filed sphere; radius 255 means no sphere (the exact test decides). A
    // walk reads eight entries to a cache line.
    struct PackedEntry {
        uint32_t m_uOrdinal;
        uint8_t m_uCentre[3];
        uint8_t m_uRadius;
    };
    PackedVoxel* m_pPackedVoxels; // one more than the voxels; null before a packing
    PackedEntry* m_pPacked;
    unsigned long m_ulPacked;   // entries in the packed array
    unsigned long m_ulLoose[7]; // each list's entries in the voxels' own blocks
    int my_PackedRange(unsigned long at, int list, uint32_t& from, uint32_t& to) const
    {
        PackedVoxel const& v = m_pPackedVoxels[at];
        if (list) {
            from = v.m_uStart + (list > 1 ? v.m_uSideEnd[list - 2] : 0u);
            to = v.m_uStart + v.m_uSideEnd[list - 1];
        } else {
            from = v.m_uStart + v.m_uSideEnd[5];
            to = m_pPackedVoxels[at + 1].m_uStart;
        }
        return to > from;
    }
    // Elements filed while the side lists are kept, in filing order, with
    // the voxels they were filed in: they wait here rather than in the
    // voxels' blocks, and a packing takes them straight from here. Before a
    // walk that does not pack them, or a step after a filing, they go to the
    // blocks.
    struct Logged {
        GkVoxelEntry m_sEntry;
        uint32_t m_uLow[3];
        uint32_t m_uHigh[3];
    };
    std::vector<Logged> m_sLog;
    // The grid's element pool, by ordinal. What a walk reads of an element
    // it has not rejected from its voxel entry fills one cache line: the box
    // and the sphere's radius as filed (the centre is the box's middle),
    // then the element itself, whose stamp ends that line, so that a walk
    // stamps an element it returns in the line it has just read. The rest
    // of the element lies beyond, for its owner. Blocks of a fixed number of
    // records, never moved: elements keep their addresses.
    struct alignas(64) Filed {
        GkExtent3d m_sBox;
        double m_dRadius;
        GkGridElement m_sElement;
    };
    static_assert(offsetof(GkGridElement, m_ulStamp) == 0 &&
                      offsetof(Filed, m_sElement) + sizeof(unsigned long) == 64,
                  "a walk reads an element's bounds and stamp in one cache line");
    static unsigned const kFiledShift = 8;
    static unsigned long const kFiledMask = (1ul << kFiledShift) - 1;
    Filed* my_Filed(unsigned long ordinal) const { return m_sFiled[ordinal >> kFiledShift] + (ordinal & kFiledMask); }
    std::vector<Filed*> m_sFiled;      // each block's first record
    std::vector<void*> m_sFiledBlocks; // the blocks as allocated
    unsigned long m_ulFiled = 0;       // elements filed
    std::vector<unsigned long> m_sHitOrdinals; // its first entries parallel to the last step's hits
    // The hits of the voxel a step reads, kept in order before they are
    // handed out.
    struct StepHit {
        double m_dEntry;
        double m_dExit;
        GkGridElement* m_pElement;
        unsigned long m_ulOrdinal;
    };
    std::vector<StepHit> m_sStepHits;
    long my_PlaceHit(size_t at, StepHit const& found);
    // Bounds the distance of every element's centre from the origin: with
    // the ray origin's, it sizes the room the lattice spheres are
    // given for the rounding of the walk's own arithmetic.
    double m_dCentreBound;
    // The lattice of the voxel entries' centres: step q of axis a lies at
    // m_dLatticeBase[a] + q * m_dLatticeStep[a].
    double m_dLatticeBase[3];
    double m_dLatticeStep[3];
    // The packed entries' lattice: half its span, its step on each axis, and
    // the radius each code stands for (255: none, infinite).
    double m_dLocalHalf;
    double m_dLocalStep[3];
    double m_dLocalRadius[256];
    int my_LocalBase(unsigned long at, double* base) const;
    PackedEntry my_PackedEntry(GkVoxelEntry const& filed, double const* base, int usable) const;
    unsigned my_RadiusCode(double wide) const;
    // The list the walk reads in its current voxel, and whether it reads
    // whole voxels for the rest of the walk (after an element was turned
    // away for its distance alone, which a later step may allow).
    int m_iList;
    int m_bWholeVoxels;
    double m_dWalkReach = -1.0;

    char const* m_pCompanionBase = nullptr;
    unsigned long m_ulCompanionStride = 0;
    int32_t const* m_pCompanionOf = nullptr;
    unsigned long m_ulCompanions = 0;

    // The numbers of a voxel's elements that pass its entries' test.
    std::vector<uint32_t> m_sPassed;

    // A second walk along the same ray runs ahead of the walk's own, up to
    // a few voxels holding entries: their records are asked for as it finds
    // them, and the entries of the next one once the walk reaches the voxel
    // before, so that neither the record nor the entries are waited for
    // when the walk gets there. A large grid's records lie far apart and its
    // walks pass many empty voxels between full ones, which a look a fixed
    // number of voxels ahead would spend on nothing.
    struct Ahead {
        unsigned long m_ulAt;   // the voxel
        unsigned long m_ulStep; // the walk's step number in it
        int m_iAxis;            // the axis the walk steps in along
        int m_bAsked;           // its entries asked for
    };
    // Only a grid of kLookAheadVoxels or more looks ahead so.
    static constexpr int kAheadFull = 3;             // full voxels kept found ahead
    static constexpr unsigned long kAheadSteps = 32; // and at most this many steps
    int m_bLookAhead;
    Ahead m_sAhead[kAheadFull];
    int m_iAheadFirst;
    int m_iAheadCount;
    long m_lAheadIndex[3];
    double m_dAheadCrossing[3];
    unsigned long m_ulAheadStep; // the step number of the lookahead's voxel
    int m_bAheadDone;
    unsigned long m_ulStep; // the walk's step number in its current voxel

    long my_VoxelRange(const GkExtent3d& box, long* low, long* high) const;
    void my_PrefetchAhead();
    void my_PrefetchNext() const;
    void my_LookAhead();
    int my_Pack();
    long my_Unlog(unsigned mask);

    // The voxels' lists are made in place in blocks the grid keeps, each
    // with room for a few entries of its own, and the entry lists' first
    // room comes from there too: a large face files its hierarchy element
    // in thousands of voxels, and an allocation for every list and its
    // buffer, freed one by one at teardown, cost more than the filing
    // itself. Null when no block can be had.
    void* my_TakeListRoom(unsigned long bytes);
    template <class T> int my_Append(GkTA<T*>*& list, T* item);
    int my_AppendEntry(GkVoxelList& list, GkVoxelEntry const& filed);
    std::vector<void*> m_sListBlocks;
    unsigned long m_ulListRoomLeft = 0; // bytes left at the end of the last block
    // The voxels' lists that outgrew the room they were made with, which
    // alone have buffers of their own to give back at teardown (a few of
    // the voxels' thousands); 1 in m_bListsGrew when one could not be
    // noted, and teardown looks at every voxel. Likewise whether an entry
    // list ever outgrew its first room.
    std::vector<GkTA<GkGridElement*>*> m_sGrownElementLists;
    std::vector<GkTA<GkHierarchyElement*>*> m_sGrownHierarchyLists;
    void my_NoteGrown(GkTA<GkGridElement*>* list);
    void my_NoteGrown(GkTA<GkHierarchyElement*>* list);
    int m_bListsGrew = 0;
    int m_bEntriesGrew = 0;
    // The walks read the entries alone: the voxels' element lists are made
    // for a reader of voxels (GetVoxel, FindVoxelsInBox, GetObjectsInBox)
    // when it first asks, from the filed boxes in filing order, and kept as
    // elements are filed from then on.
    int m_bElementLists = 0;
    long my_ListElements() const;

    // The voxels' records are made for the first reader of voxels or of
    // their hierarchy lists: a walk reads neither while hierarchy elements
    // are found by range (below).
    int m_bRecordsReady = 0;
    void my_ReadyRecords();
    // Hierarchy elements are kept by the box of voxels each was filed in
    // (parallel to the grid's list of them, in filing order). A large face
    // covers most of a small grid's voxels, and a list in each costs more
    // than the walks that read them. While there are at most
    // kRangedHierarchy of them a walk finds those of a voxel from masks
    // per voxel index on each axis, a word for each 64 elements, the
    // element's bit set where its range holds the index: the voxel's
    // elements, in filing order, are the bits of the three masks' meet that
    // are still pending (not known to be expanded), word by word. Beyond that the voxels' lists are made and walks read
    // them; readers of voxels have them made on first asking, and kept
    // from then on.
    static constexpr unsigned long kHierarchyWords = 2;
    static constexpr unsigned long kRangedHierarchy = 64 * kHierarchyWords;
    struct HierarchyRange {
        uint32_t m_uLow[3];
        uint32_t m_uHigh[3];
    };
    std::vector<HierarchyRange> m_sHierarchyRanges;
    std::vector<uint64_t> m_sHierarchyAxes; // for each word nx + ny + nz masks, x first
    uint64_t m_uHierarchyPending[kHierarchyWords] = {};
    unsigned long m_ulHierarchyWords = 0; // words in use
    int m_bHierarchyByRange = 1;
    int m_bHierarchyLists = 0; // 1 made, -1 could not be made
    long my_ListHierarchy() const;
    long my_FileHierarchyInVoxels(unsigned long slot);
    // Likewise elements filed over many voxels while walks read whole
    // voxels (a grid with hierarchy elements, whose expansions file the
    // large boxes of a face or its patches): the first kRangedEntries such
    // entries are kept by range, and a walk merges those whose range holds
    // its voxel into the voxel's own list by ordinal, the order the list
    // would have given them. A packing files them in the voxels' lists
    // first, and so does the end of the hierarchy elements' ranges: a grid
    // of that many serves walks through many voxels that hold neither, and
    // there the masks' look costs more than the filing saves.
    static constexpr unsigned long kRangedEntries = 64;
    static constexpr unsigned long kRangedEntryVoxels = 8; // the fewest voxels of one
    struct RangedEntry {
        GkVoxelEntry m_sEntry;
        uint32_t m_uLow[3];
        uint32_t m_uHigh[3];
    };
    std::vector<RangedEntry> m_sRangedEntries;
    std::vector<uint64_t> m_sRangedAxes; // nx + ny + nz masks, x first
    uint64_t m_uRangedLive = 0;          // a bit for each ranged entry
    // The voxels' lists' entries they stand for: the whole lists' count
    // (m_ulLoose[0]) holds only entries in the lists, which are then made.
    unsigned long m_ulRangedLoose = 0;
    long my_SpillRanged();
    template <bool kRanged>
    long my_Step(double limit, int& done, long* index, GkSArray<GkGridElement*>& hits, GkTA<double>& entries,
                 GkTA<double>& exits);
    int my_MakeWholeLists();
    uint64_t my_RangedHere(long const* index) const
    {
        if (!m_uRangedLive)
            return 0;
        uint64_t const* const axes = m_sRangedAxes.data();
        unsigned long const nx = m_ulCount[0], ny = m_ulCount[1];
        return axes[index[0]] & axes[nx + (unsigned long)index[1]] & axes[nx + ny + (unsigned long)index[2]];
    }
    uint64_t my_HierarchyHere(long const* index, unsigned long word) const
    {
        unsigned long const nx = m_ulCount[0], ny = m_ulCount[1];
        uint64_t const* const axes = m_sHierarchyAxes.data() + word * (nx + ny + m_ulCount[2]);
        return axes[index[0]] & axes[nx + (unsigned long)index[1]] & axes[nx + ny + (unsigned long)index[2]] &
               m_uHierarchyPending[word];
    }
    uint64_t my_AnyHierarchyHere(long const* index) const
    {
        uint64_t any = 0;
        for (unsigned long w = 0; w < m_ulHierarchyWords; ++w)
            any |= my_HierarchyHere(index, w);
        return any;
    }

public:
    // The walk state, read by the caller.
    GkVector3d m_sOrigin;
    GkVector3d m_sDirection;
    double m_dEntry;
    GkVector3d m_sEntryPoint;
    GkVector3d m_sNextCrossing;
    GkVector3d m_sSpacing;
    long m_lStep[3];
    long m_lStop[3];
    long m_lCurrent[3];
};

#endif
