#include "GkGrid.h"
#include "GkRayBoxInternal.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "gkos_memory_uncleared.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <algorithm>

namespace {

#define GKGRID_FAIL(status)                                                                                        \
    do {                                                                                                           \
        long const gkgrid_failed = (status);                                                                       \
        GK_REPORT(gkgrid_failed);                                                                                  \
        return gkgrid_failed;                                                                                      \
    } while (0)

double my_axis(GkVector3d const& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

void my_set_axis(GkVector3d& v, int a, double value)
{
    (a == 0 ? v.x : (a == 1 ? v.y : v.z)) = value;
}

// A voxel list's record in the grid's blocks: the array, then the first
// entries' room, used in place until the list outgrows it.
unsigned long const kListInline = 4;
unsigned long const kListArray = (sizeof(GkTA<void*>) + alignof(void*) - 1) / alignof(void*) * alignof(void*);
unsigned long const kListRecord = kListArray + kListInline * sizeof(void*);
unsigned long const kListBlock = 16384;
// An entry list's first room, taken from the grid's blocks: a list with
// this room lives there, a larger one in its own buffer.
uint32_t const kEntryInline = 4;
static_assert(sizeof(GkTA<GkGridElement*>) == sizeof(GkTA<void*>) &&
                  sizeof(GkTA<GkHierarchyElement*>) == sizeof(GkTA<void*>),
              "every voxel list fits one record");
static_assert(alignof(GkTA<void*>) <= alignof(std::max_align_t), "records are aligned as the block is");


uint64_t const kLatticeTop = (1u << 21) - 1;

// Where lattice step q of an axis lies: the one rounding that files an
// entry's centre and that a walk reads it by.
inline double my_lattice_point(double base, double step, uint64_t q)
{
    return base + (double)q * step;
}

// Where the packed entries' lattice of the voxel at index idx on an axis
// starts: half its span below the voxel's middle. The span is the same on
// every axis, three times the voxel's longest side, so that the centres of
// elements wider than a flat voxel are still held. Packing and walks place
// lattice points by this one rounding.
inline double my_local_base(double low, double size, long idx, double half)
{
    return low + size * ((double)idx + 0.5) - half;
}

// The voxel entry of an element: its sphere with the centre put on the
// nearest lattice point (clamped to the lattice) and the radius grown by
// the move (the sum of the three coordinates' changes bounds its length)
// and rounded up, so that every point of the exact sphere lies in the
// entry's. Coordinates the lattice or single precision cannot hold give an
// infinite radius: such an element passes to the exact test.
GkVoxelEntry my_voxel_entry(GkVector3d const& centre, double radius, unsigned long ordinal, double const* base,
                            double const* step)
{
    GkVoxelEntry entry;
    entry.m_uOrdinal = (uint32_t)ordinal;
    entry.m_uCentre = 0;
    double const c[3] = {centre.x, centre.y, centre.z};
    double shift = 0.0;
    int held = radius >= 0.0 && radius < 1e30;
    for (int a = 0; a < 3 && held; ++a) {
        held = std::fabs(c[a]) < 1e30 && std::isfinite(base[a]) && std::isfinite(step[a]);
        if (!held)
            break;
        double const f = step[a] > 0.0 ? std::nearbyint((c[a] - base[a]) / step[a]) : 0.0;
        uint64_t const q = f > 0.0 ? (f < (double)kLatticeTop ? (uint64_t)f : kLatticeTop) : 0;
        entry.m_uCentre |= q << (21 * a);
        shift += std::fabs(my_lattice_point(base[a], step[a], q) - c[a]);
    }
    if (!held || !(shift < 1e30)) {
        entry.m_uCentre = 0;
        entry.m_fRadius = HUGE_VALF;
        return entry;
    }
    double const wide = radius + 2.0 * shift;
    float r = (float)wide;
    while ((double)r < wide)
        r = std::nextafter(r, HUGE_VALF);
    entry.m_fRadius = std::nextafter(r, HUGE_VALF);
    return entry;
}

// The point, first partials and unit normal at the middle of a patch of
// degree at most 3 (higher patches keep them zero): the cross product of the
// partials, or the surface's own normal where they are parallel.
long my_fill_patch_middle(GkSurfaceCache& cache, GkBezierPatch& patch, GkContext const* context)
{
    GkBSplineSurface bezier(patch.GetBezierPtr(), 1);
    bezier.OnStack(context);
    if (bezier.GetDegree(0) > 3 || bezier.GetDegree(1) > 3)
        return 1000;
    GkExtent2d const domain = bezier.GetNaturalUVDomain();
    GkVector2d const middle = 0.5 * (domain.GetMin() + domain.GetMax());
    GkVector3d derivs[9];
    long status = bezier.Evaluate(middle, 2, 2, 1, 1, 0, derivs);
    if (status != 1000)
        GKGRID_FAIL(status);
    GkVector3d normal = derivs[3] * derivs[1];
    if (normal.LengthSquared() > 1e-12) {
        status = normal.Unitize();
        if (status != 1000)
            GKGRID_FAIL(status);
    } else {
        status = bezier.EvaluateNormal(middle, 1, 1, normal);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    GkPatchSideRecord* side = cache.GetSideRecord(&patch);
    if (!side)
        GKGRID_FAIL(1001);
    side->m_sMiddle.m_sMidPoint = derivs[0];
    side->m_sMiddle.m_sMidDerivU = derivs[3];
    side->m_sMiddle.m_sMidDerivV = derivs[1];
    side->m_sMiddle.m_sMidNormal = normal;
    return 1000;
}

} // namespace

namespace {

// Another list block at the end of the grid's; 0 when there is no room for
// it. Kept out of line: a voxel's list takes its room a thousand times for
// each block it makes, and the common step is then a few instructions.
__attribute__((noinline)) int my_add_list_block(std::vector<void*>& blocks, GkMemPool* pool)
{
    void* block = nullptr;
    try {
        blocks.reserve(blocks.size() + 1);
        block = gkos_Malloc(kListBlock, pool);
    } catch (std::bad_alloc const&) {
        block = nullptr;
    }
    if (!block)
        return 0;
    blocks.push_back(block);
    return 1;
}

} // namespace

void* GkGrid::my_TakeListRoom(unsigned long bytes)
{
    if (m_ulListRoomLeft < bytes) {
        if (!my_add_list_block(m_sListBlocks, GetMemPool()))
            return nullptr;
        m_ulListRoomLeft = kListBlock;
    }
    unsigned char* const room = static_cast<unsigned char*>(m_sListBlocks.back()) + (kListBlock - m_ulListRoomLeft);
    m_ulListRoomLeft -= bytes;
    return room;
}

// Appends to a voxel's list, made in the grid's context on first use; 0 when
// it cannot be made.
template <class T> int GkGrid::my_Append(GkTA<T*>*& list, T* item)
{
    if (!list) {
        unsigned char* const record = static_cast<unsigned char*>(my_TakeListRoom(kListRecord));
        if (!record)
            return 0;
        // Made holding the item: what an Add to the fresh list would store.
        T** const slots = reinterpret_cast<T**>(record + kListArray);
        slots[0] = item;
        list = ::new (record) GkTA<T*>(kListInline, slots, 1);
        list->SetContext(GetContext());
        return 1;
    }
    // The list leaves its own room once, for a buffer of its own: noted then.
    T** const own = reinterpret_cast<T**>(reinterpret_cast<unsigned char*>(list) + kListArray);
    int const inPlace = list->GetDataArray() == own;
    list->Add(item);
    if (inPlace && list->GetDataArray() != own)
        my_NoteGrown(list);
    return 1;
}

void GkGrid::my_NoteGrown(GkTA<GkGridElement*>* list)
{
    try {
        m_sGrownElementLists.push_back(list);
    } catch (std::bad_alloc const&) {
        m_bListsGrew = 1;
    }
}

void GkGrid::my_NoteGrown(GkTA<GkHierarchyElement*>* list)
{
    try {
        m_sGrownHierarchyLists.push_back(list);
    } catch (std::bad_alloc const&) {
        m_bListsGrew = 1;
    }
}

// Appends the element's lattice sphere to a voxel list; 0 when it
// cannot grow.
int GkGrid::my_AppendEntry(GkVoxelList& list, GkVoxelEntry const& filed)
{
    if (list.m_uCount == list.m_uRoom) {
        if (list.m_uRoom >= 0x80000000u)
            return 0;
        void* grown = nullptr;
        if (!list.m_uRoom) {
            grown = my_TakeListRoom(kEntryInline * sizeof(GkVoxelEntry));
            if (!grown)
                return 0;
            list.m_uRoom = kEntryInline;
        } else {
            uint32_t const room = 2 * list.m_uRoom;
            m_bEntriesGrew = 1;
            if (list.m_uRoom == kEntryInline) {
                grown = gkos_Malloc(room * sizeof(GkVoxelEntry), GetMemPool());
                if (grown)
                    memcpy(grown, list.m_pEntries, list.m_uCount * sizeof(GkVoxelEntry));
            } else {
                grown = gkos_Realloc(list.m_pEntries, room * sizeof(GkVoxelEntry), GetMemPool());
            }
            if (!grown)
                return 0;
            list.m_uRoom = room;
        }
        list.m_pEntries = static_cast<GkVoxelEntry*>(grown);
    }
    list.m_pEntries[list.m_uCount++] = filed;
    return 1;
}

// ---- hierarchy elements -------------------------------------------------------

GkHierarchyElement::GkHierarchyElement(double tolerance) : m_lLevel(1), m_bExpanded(0), m_dTolerance(tolerance)
{
    m_sElement.Init();
}

GkHierarchyElement::~GkHierarchyElement() {}

long GkHierarchyElement::ExpandHierarchy(GkGrid*)
{
    GKGRID_FAIL(1001);
}

GkSurfaceHierarchyElement::GkSurfaceHierarchyElement(GkSurface* surface, GkSurfaceCache* cache, double tolerance)
    : GkHierarchyElement(tolerance), m_pSurface(surface), m_pCache(cache)
{
}

GkSurfaceHierarchyElement::~GkSurfaceHierarchyElement() {}

int GkHierarchyElement::MayBeMet(const GkVector3d&, const GkVector3d&, double)
{
    return 1;
}

int GkSurfaceHierarchyElement::MayBeMet(const GkVector3d& origin, const GkVector3d& direction, double reach)
{
    if (!m_pSurface || !std::isfinite(reach))
        return 1;
    if (!m_iReach) {
        m_iReach = -1;
        GkExtent3d box;
        if (m_pSurface->CalculateBoundingBox(m_pSurface->GetNaturalUVDomain(), &box, nullptr, nullptr) == 1000 &&
            std::isfinite(box.m_vMin.x) && std::isfinite(box.m_vMin.y) && std::isfinite(box.m_vMin.z) &&
            std::isfinite(box.m_vMax.x) && std::isfinite(box.m_vMax.y) && std::isfinite(box.m_vMax.z) &&
            box.m_vMin.x <= box.m_vMax.x && box.m_vMin.y <= box.m_vMax.y && box.m_vMin.z <= box.m_vMax.z) {
            m_sReach = box;
            m_iReach = 1;
        }
        // A plane's patches make up the parallelogram of its natural domain.
        GkExtent2d const domain = m_pSurface->GetNaturalUVDomain();
        GkVector3d corner[3];
        if (m_iReach == 1 && m_pSurface->IsKindOf(15011) &&
            m_pSurface->EvaluatePoint(domain.GetMin(), corner[0]) == 1000 &&
            m_pSurface->EvaluatePoint(GkVector2d(domain.GetMax().x, domain.GetMin().y), corner[1]) == 1000 &&
            m_pSurface->EvaluatePoint(GkVector2d(domain.GetMin().x, domain.GetMax().y), corner[2]) == 1000) {
            m_vFlatPoint = corner[0];
            m_vFlatSide[0] = corner[1] - corner[0];
            m_vFlatSide[1] = corner[2] - corner[0];
            GkVector3d const normal = m_vFlatSide[0] * m_vFlatSide[1];
            double const area = normal.Length();
            double const l0 = m_vFlatSide[0].Length(), l1 = m_vFlatSide[1].Length();
            // A parallelogram well away from a sliver, in finite numbers.
            if (std::isfinite(area) && std::isfinite(l0) && std::isfinite(l1) && std::isfinite(m_vFlatPoint.x) &&
                std::isfinite(m_vFlatPoint.y) && std::isfinite(m_vFlatPoint.z) && area > 1e-3 * l0 * l1 &&
                area > 0.0) {
                m_vFlatNormal = (1.0 / area) * normal;
                // Side 1 x normal and normal x side 0 over the area give a
                // point's coordinates along sides 0 and 1; a side's length
                // over the area is one over the height across it.
                m_vFlatAcross[0] = (1.0 / area) * (m_vFlatSide[1] * m_vFlatNormal);
                m_vFlatAcross[1] = (1.0 / area) * (m_vFlatNormal * m_vFlatSide[0]);
                m_dFlatPer[0] = l1 / area;
                m_dFlatPer[1] = l0 / area;
                m_bFlat = 1;
            }
        }
        if (m_iReach == 1) {
            GkVector3d const size = m_sReach.GetSize();
            m_dReachScale = 1.0 + std::fabs(size.x) + std::fabs(size.y) + std::fabs(size.z) +
                            std::fabs(m_sReach.m_vMin.x) + std::fabs(m_sReach.m_vMin.y) +
                            std::fabs(m_sReach.m_vMin.z);
        }
    }
    if (m_iReach != 1)
        return 1;
    // Room for the patches' distance from the surface, the solver's
    // convergence and the rounding here, far beyond all three.
    double const scale =
        m_dReachScale + std::fabs(origin.x) + std::fabs(origin.y) + std::fabs(origin.z) + reach;
    double const room = 1e-6 * scale + 100.0 * m_dTolerance;
    double lo = -1e-12 - room, hi = reach + room;
    if (m_bFlat) {
        double const across = direction.Dot(m_vFlatNormal);
        if (std::fabs(across) > 1e-3) {
            double const at = (m_vFlatPoint - origin).Dot(m_vFlatNormal) / across;
            double const slack = room / std::fabs(across);
            if (!std::isfinite(at))
                return 1;
            if (at + slack < lo || at - slack > hi)
                return 0;
            // Where the ray crosses the plane, in the parallelogram's own
            // coordinates, each widened by the room over the height across
            // its sides.
            GkVector3d const w = origin + at * direction - m_vFlatPoint;
            double const grow = room + slack;
            double const a = w.Dot(m_vFlatAcross[0]);
            double const b = w.Dot(m_vFlatAcross[1]);
            double const ga = grow * m_dFlatPer[0] + 1e-9;
            double const gb = grow * m_dFlatPer[1] + 1e-9;
            if (!std::isfinite(a) || !std::isfinite(b))
                return 1;
            return a >= -ga && a <= 1.0 + ga && b >= -gb && b <= 1.0 + gb ? 1 : 0;
        }
    }
    // The segment against the grown box, slab by slab.
    double const o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    double const bl[3] = {m_sReach.m_vMin.x - room, m_sReach.m_vMin.y - room, m_sReach.m_vMin.z - room};
    double const bh[3] = {m_sReach.m_vMax.x + room, m_sReach.m_vMax.y + room, m_sReach.m_vMax.z + room};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-12) {
            if (o[a] < bl[a] || o[a] > bh[a])
                return 0;
            continue;
        }
        double t0 = (bl[a] - o[a]) / d[a], t1 = (bh[a] - o[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        // A little more on each side for the division's rounding.
        double const extra = 1e-9 * (1.0 + std::fabs(t0) + std::fabs(t1));
        lo = std::fmax(lo, t0 - extra);
        hi = std::fmin(hi, t1 + extra);
        if (!(lo <= hi))
            return 0;
    }
    return 1;
}

long GkSurfaceHierarchyElement::ExpandHierarchy(GkGrid* grid)
{
    m_bExpanded = 1;
    if (!grid || !m_pCache)
        GKGRID_FAIL(1006);
    long status = m_pCache->BuildTree();
    if (status != 1000)
        GKGRID_FAIL(status);
    GkTree* tree = m_pCache->GetTree();
    if (!tree)
        GKGRID_FAIL(1006);
    // The nodes in the order the tree's list gives them (the order they were
    // made in), read straight from its allocator into room on the stack: a
    // trimmed face's thousand nodes are looked at once, for the few at the
    // top of its patches, and two zeroed copies of the list cost more than
    // the look.
    void* nodeBuffer[2048];
    GkTA<void*> nodes(2048, nodeBuffer, 0);
    nodes.SetContext(tree->GetContext());
    tree->GetNodeAllocator().GetActiveElements(nodes);
    // A point tree built on its caller's node has no node of its own.
    if (nodes.GetSize() == 0 && tree->GetTopNode())
        nodes.Add(tree->GetTopNode());
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkTreeNode* node = static_cast<GkTreeNode*>(nodes[i]);
        if (node->m_lKind != GK_PATCH_NODE || (node->m_pParent && node->m_pParent->m_lKind == GK_PATCH_NODE))
            continue;
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(node->m_pObject);
        if (patch && patch->m_eClass == GK_NODE_OUTSIDE)
            continue;
        GkExtent3d box = node->m_sBox;
        box.ExpandAbsolute(m_dTolerance);
        status = grid->AddElement(node, box);
        if (status != 1000)
            GKGRID_FAIL(status);
        if (!patch)
            GKGRID_FAIL(1006);
        status = my_fill_patch_middle(*m_pCache, *patch, GetContext());
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    return 1000;
}

// ---- the grid -------------------------------------------------------------------

GkGrid::GkGrid(const GkExtent3d& box, unsigned long* counts)
    : m_sBox(box), m_sVoxelSize(0.0, 0.0, 0.0), m_dTolerance(0.0), m_ulWalkStamp(0), m_ulWalk(0), m_ulLastFiling(0),
      m_ulLastPacking(0), m_pVoxels(nullptr), m_pRows(nullptr), m_pRecords(nullptr), m_pHierarchyElements(nullptr), m_pVoxelFlags(nullptr),
      m_bSideLists(1), m_pPackedVoxels(nullptr), m_pPacked(nullptr), m_ulPacked(0), m_dCentreBound(0.0), m_iList(0), m_bWholeVoxels(0), m_sOrigin(0.0, 0.0, 0.0),
      m_sDirection(0.0, 0.0, 0.0), m_dEntry(0.0), m_sEntryPoint(0.0, 0.0, 0.0), m_sNextCrossing(0.0, 0.0, 0.0),
      m_sSpacing(0.0, 0.0, 0.0)
{
    for (int l = 0; l < 7; ++l) {
        m_pLists[l] = nullptr;
        m_ulLoose[l] = 0;
    }
    // No lookahead before the first walk's set-up.
    m_iAheadFirst = 0;
    m_iAheadCount = 0;
    m_ulAheadStep = 0;
    m_bAheadDone = 1;
    m_ulStep = 0;
    m_bLookAhead = 0;
    for (int a = 0; a < 3; ++a) {
        m_lAheadIndex[a] = 0;
        m_dAheadCrossing[a] = 0.0;
    }
    for (int a = 0; a < 3; ++a) {
        m_ulCount[a] = counts && counts[a] ? counts[a] : 1;
        m_lStep[a] = 1;
        m_lStop[a] = (long)m_ulCount[a];
        m_lCurrent[a] = 0;
    }
    // A flat box still has voxels of some thickness to step across.
    GkVector3d const size = box.GetSize();
    double largest = 0.0;
    for (int a = 0; a < 3; ++a) {
        double const s = my_axis(size, a) / (double)m_ulCount[a];
        my_set_axis(m_sVoxelSize, a, s > 1e-12 ? s : 1e-12);
        largest = std::fmax(largest, my_axis(m_sVoxelSize, a));
    }
    m_dTolerance = (largest + 1.0) * 1e-6 / 100.0;
    m_bLookAhead = (double)m_ulCount[0] * (double)m_ulCount[1] * (double)m_ulCount[2] >= (double)kLookAheadVoxels;
    for (int a = 0; a < 3; ++a) {
        m_dLatticeBase[a] = my_axis(box.GetMin(), a);
        double const extent = my_axis(size, a);
        m_dLatticeStep[a] = extent > 0.0 ? extent / (double)kLatticeTop : 0.0;
    }
    // The packed entries' radii: steps of the lattice's up to 128 of them,
    // then growing by a constant ratio up to 64 voxels, where a sphere
    // filters little anyway; a coarse step then costs little of a large
    // radius.
    m_dLocalHalf = 1.5 * largest;
    double const unit = 2.0 * m_dLocalHalf / 255.0;
    for (int a = 0; a < 3; ++a)
        m_dLocalStep[a] = unit;
    double const ratio = std::pow(64.0 * largest / (128.0 * unit), 1.0 / 126.0);
    for (int c = 0; c < 255; ++c)
        m_dLocalRadius[c] = c <= 128 ? (double)c * unit : m_dLocalRadius[c - 1] * ratio;
    m_dLocalRadius[255] = HUGE_VAL;
    GkMemPool* pool = GetMemPool();
    unsigned long const nx = m_ulCount[0], ny = m_ulCount[1], nz = m_ulCount[2];
    // An allocation that fails leaves a grid without voxels: not valid, and
    // refused by every add, query and walk.
    GkVoxel*** planes = nullptr;
    bool refused = false;
    try {
        // The voxels, rows and planes are all written below before any is
        // read: only the lists and flags start cleared.
        m_pRecords = static_cast<GkVoxel*>(gkos_CallocUncleared(nx * ny * nz, sizeof(GkVoxel), pool));
        m_pRows = static_cast<GkVoxel**>(gkos_CallocUncleared(nx * ny, sizeof(GkVoxel*), pool));
        planes = static_cast<GkVoxel***>(gkos_CallocUncleared(nx, sizeof(GkVoxel**), pool));
        m_pVoxelFlags = static_cast<unsigned char*>(gkos_Calloc(nx * ny * nz, 1, pool));
        // Nothing between here and the links below allocates: the list is
        // made with the arrays, so that its refusal gives them back too.
        m_pHierarchyElements = new (GetContext()) GkTA<GkHierarchyElement*>(0, nullptr, 0);
    } catch (std::bad_alloc const&) {
        // What was had before the refusal is given back below.
        refused = true;
    }
    if (refused || !planes || !m_pVoxelFlags) {
        for (int l = 0; l < 7; ++l) {
            if (m_pLists[l])
                gkos_Free(m_pLists[l], pool);
            m_pLists[l] = nullptr;
        }
        if (planes)
            gkos_Free(planes, pool);
        planes = nullptr;
        if (m_pVoxelFlags)
            gkos_Free(m_pVoxelFlags, pool);
        m_pVoxelFlags = nullptr;
        if (m_pRows)
            gkos_Free(m_pRows, pool);
        if (m_pRecords)
            gkos_Free(m_pRecords, pool);
        m_pRows = nullptr;
        m_pRecords = nullptr;
        delete m_pHierarchyElements;
        m_pHierarchyElements = nullptr;
        GK_REPORT(1001);
        return;
    }
    for (unsigned long i = 0; i < nx; ++i) {
        planes[i] = m_pRows + i * ny;
        for (unsigned long j = 0; j < ny; ++j)
            planes[i][j] = m_pRecords + (i * ny + j) * nz;
    }
    if (m_pHierarchyElements)
        m_pHierarchyElements->SetContext(GetContext());
    m_pVoxels = planes;
}

namespace {

// A voxel's list made in place in a list block: one still in the record's
// own room has nothing of its own to give back (the block goes as a whole),
// one that grew out of it gives back its buffer.
template <class T> void my_drop_list(GkTA<T*>* list)
{
    if (list && reinterpret_cast<unsigned char*>(list->GetDataArray()) !=
                    reinterpret_cast<unsigned char*>(list) + kListArray)
        list->~GkTA();
}

} // namespace

GkGrid::~GkGrid()
{
    GkMemPool* pool = GetMemPool();
    if (m_pRecords) {
        unsigned long const total = m_ulCount[0] * m_ulCount[1] * m_ulCount[2];
        // Made in place in the list blocks: only their own buffers go.
        if (m_bListsGrew && m_bRecordsReady) {
            for (unsigned long i = 0; i < total; ++i) {
                my_drop_list(m_pRecords[i].m_pElements);
                my_drop_list(m_pRecords[i].m_pHierarchyElements);
            }
        } else {
            for (GkTA<GkGridElement*>* list : m_sGrownElementLists)
                my_drop_list(list);
            for (GkTA<GkHierarchyElement*>* list : m_sGrownHierarchyLists)
                my_drop_list(list);
        }
        gkos_Free(m_pRecords, pool);
        for (int l = 0; l < 7; ++l) {
            if (!m_pLists[l])
                continue;
            for (unsigned long i = 0; m_bEntriesGrew && i < total; ++i)
                if (m_pLists[l][i].m_uRoom > kEntryInline)
                    gkos_Free(m_pLists[l][i].m_pEntries, pool);
            gkos_Free(m_pLists[l], pool);
        }
    }
    if (m_pPackedVoxels)
        gkos_Free(m_pPackedVoxels, pool);
    if (m_pPacked)
        gkos_Free(m_pPacked, pool);
    for (void* block : m_sListBlocks)
        gkos_Free(block, pool);
    for (void* block : m_sFiledBlocks)
        gkos_Free(block, pool);
    if (m_pRows)
        gkos_Free(m_pRows, pool);
    if (m_pVoxelFlags)
        gkos_Free(m_pVoxelFlags, pool);
    if (m_pVoxels)
        gkos_Free(m_pVoxels, pool);
    if (m_pHierarchyElements) {
        for (unsigned long i = 0; i < m_pHierarchyElements->GetSize(); ++i)
            delete (*m_pHierarchyElements)[i];
        delete m_pHierarchyElements;
    }
}

long GkGrid::GetVoxelAddress(const GkVector3d& point, long* index, int& outside) const
{
    outside = 0;
    GkVector3d const size = m_sBox.GetSize();
    for (int a = 0; a < 3; ++a) {
        double const extent = my_axis(size, a);
        // A flat axis has one position: its fraction is 0.
        double f = extent > 0.0 ? (my_axis(point, a) - my_axis(m_sBox.GetMin(), a)) / extent : 0.0;
        if (f < 0.0 || f > 1.0)
            outside = 1;
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        if (f > 0.999999999999)
            f -= 1e-12;
        // Clamped before the conversion: a NaN or huge value cannot become an index.
        double cell = std::floor((double)m_ulCount[a] * f);
        if (!(cell >= 0.0))
            cell = 0.0;
        if (cell > (double)(m_ulCount[a] - 1))
            cell = (double)(m_ulCount[a] - 1);
        index[a] = (long)cell;
    }
    return 1000;
}

// Makes the voxels' element lists of every element filed so far, in filing
// order, over the voxels each was filed in (the range of its filed box, as
// AddElement found it); later filings add to them at once. A failure leaves
// the lists unreadable (-1): no reader is handed a partial one.
long GkGrid::my_ListElements() const
{
    long const hierarchy = my_ListHierarchy();
    if (hierarchy != 1000)
        GKGRID_FAIL(hierarchy);
    if (m_bElementLists)
        return m_bElementLists > 0 ? 1000 : 1006;
    GkGrid& grid = const_cast<GkGrid&>(*this);
    grid.m_bElementLists = -1;
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    for (unsigned long ordinal = 0; ordinal < m_ulFiled; ++ordinal) {
        Filed* const record = my_Filed(ordinal);
        long low[3], high[3];
        long const status = my_VoxelRange(record->m_sBox, low, high);
        if (status != 1000)
            GKGRID_FAIL(status);
        for (long i = low[0]; i <= high[0]; ++i)
            for (long j = low[1]; j <= high[1]; ++j)
                for (long k = low[2]; k <= high[2]; ++k) {
                    unsigned long const at = ((unsigned long)i * ny + (unsigned long)j) * nz + (unsigned long)k;
                    if (!grid.my_Append(m_pRecords[at].m_pElements, &record->m_sElement))
                        GKGRID_FAIL(1006);
                }
    }
    grid.m_bElementLists = 1;
    return 1000;
}

void GkGrid::my_ReadyRecords()
{
    if (m_bRecordsReady)
        return;
    unsigned long const total = m_ulCount[0] * m_ulCount[1] * m_ulCount[2];
    for (unsigned long at = 0; at < total; ++at)
        m_pRecords[at].Init(this);
    m_bRecordsReady = 1;
}

// Files hierarchy element slot in the lists of the voxels of its range,
// marking them as holding one not yet expanded when walks read the lists.
long GkGrid::my_FileHierarchyInVoxels(unsigned long slot)
{
    GkHierarchyElement* const element = (*m_pHierarchyElements)[slot];
    HierarchyRange const& range = m_sHierarchyRanges[slot];
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    unsigned char const mark = m_bHierarchyByRange || element->m_bExpanded ? 0 : 2;
    for (unsigned long i = range.m_uLow[0]; i <= range.m_uHigh[0]; ++i)
        for (unsigned long j = range.m_uLow[1]; j <= range.m_uHigh[1]; ++j)
            for (unsigned long k = range.m_uLow[2]; k <= range.m_uHigh[2]; ++k) {
                unsigned long const at = (i * ny + j) * nz + k;
                if (!my_Append(m_pRecords[at].m_pHierarchyElements, element))
                    GKGRID_FAIL(1006);
                m_pVoxelFlags[at] |= mark;
            }
    return 1000;
}

// Makes the voxels' hierarchy lists of every hierarchy element filed so
// far, in filing order; later filings add to them at once. A failure leaves
// them unreadable (-1).
long GkGrid::my_ListHierarchy() const
{
    if (m_bHierarchyLists)
        return m_bHierarchyLists > 0 ? 1000 : 1006;
    GkGrid& grid = const_cast<GkGrid&>(*this);
    grid.my_ReadyRecords();
    grid.m_bHierarchyLists = -1;
    for (unsigned long slot = 0; slot < m_sHierarchyRanges.size(); ++slot) {
        long const status = grid.my_FileHierarchyInVoxels(slot);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    grid.m_bHierarchyLists = 1;
    return 1000;
}

GkVoxel* GkGrid::GetVoxel(long* index) const
{
    if (!m_pVoxels || my_ListElements() != 1000)
        return nullptr;
    for (int a = 0; a < 3; ++a)
        if (index[a] < 0 || index[a] >= (long)m_ulCount[a])
            return nullptr;
    return &m_pVoxels[index[0]][index[1]][index[2]];
}

GkExtent3d GkGrid::GetVoxelBBox(long* index) const
{
    GkVector3d low = m_sBox.GetMin();
    for (int a = 0; a < 3; ++a)
        my_set_axis(low, a, my_axis(low, a) + my_axis(m_sVoxelSize, a) * (double)index[a]);
    GkExtent3d box(low);
    box.AddPoint3d(low + m_sVoxelSize);
    return box;
}

long GkGrid::my_VoxelRange(const GkExtent3d& box, long* low, long* high) const
{
    GkExtent3d grown = box;
    grown.ExpandAbsolute(m_dTolerance);
    int outside = 0;
    long status = GetVoxelAddress(grown.GetMin(), low, outside);
    if (status == 1000)
        status = GetVoxelAddress(grown.GetMax(), high, outside);
    return status;
}

long GkGrid::FindVoxelsInBox(const GkExtent3d& box, GkSArray<GkVoxel*>& voxels) const
{
    voxels.ReSet();
    if (!m_pVoxels)
        GKGRID_FAIL(1001);
    long const listed = my_ListElements();
    if (listed != 1000)
        GKGRID_FAIL(listed);
    long low[3], high[3];
    long const status = my_VoxelRange(box, low, high);
    if (status != 1000)
        GKGRID_FAIL(status);
    for (long i = low[0]; i <= high[0]; ++i)
        for (long j = low[1]; j <= high[1]; ++j)
            for (long k = low[2]; k <= high[2]; ++k)
                voxels.Add(&m_pVoxels[i][j][k]);
    return 1000;
}

long GkGrid::AddElement(void* data, const GkExtent3d& box)
{
    if (!m_pVoxels)
        GKGRID_FAIL(1001);
    unsigned long const ordinal = m_ulFiled;
    m_ulLastFiling = m_ulWalkStamp;
    if (ordinal >= 0xffffffffUL)
        GKGRID_FAIL(1006);
    if (!(ordinal & kFiledMask)) {
        // A block with room to put its first record on a cache line's start.
        unsigned long const bytes = (kFiledMask + 1) * sizeof(Filed) + alignof(Filed) - 1;
        void* block = nullptr;
        try {
            m_sFiled.reserve(m_sFiled.size() + 1);
            m_sFiledBlocks.reserve(m_sFiledBlocks.size() + 1);
            block = gkos_Malloc(bytes, GetMemPool());
        } catch (std::bad_alloc const&) {
            block = nullptr;
        }
        if (!block)
            GKGRID_FAIL(1006);
        m_sFiledBlocks.push_back(block);
        uintptr_t const start = ((uintptr_t)block + alignof(Filed) - 1) & ~(uintptr_t)(alignof(Filed) - 1);
        m_sFiled.push_back(reinterpret_cast<Filed*>(start));
    }
    Filed* const record = ::new (my_Filed(ordinal)) Filed();
    GkGridElement* element = &record->m_sElement;
    element->Init();
    box.ComputeSphereBound(element->m_sCentre, element->m_dRadius);
    element->m_sBox = box;
    element->m_pData = data;
    record->m_sBox = box;
    record->m_dRadius = element->m_dRadius;
    ++m_ulFiled;
    GkVector3d const& c = element->m_sCentre;
    m_dCentreBound = std::fmax(m_dCentreBound, std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z));
    GkVoxelEntry const filed = my_voxel_entry(c, element->m_dRadius, ordinal, m_dLatticeBase, m_dLatticeStep);
    long low[3], high[3];
    long const status = my_VoxelRange(box, low, high);
    if (status != 1000)
        GKGRID_FAIL(status);
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    unsigned long const span = (unsigned long)(high[0] - low[0] + 1) * (unsigned long)(high[1] - low[1] + 1) *
                               (unsigned long)(high[2] - low[2] + 1);
    // The voxels' whole lists are made for the first element filed in them:
    // a grid whose elements are all kept by range never makes them.
    int const rangedNext = !m_bSideLists && m_bHierarchyByRange && m_bElementLists <= 0 &&
                           span >= kRangedEntryVoxels && m_sRangedEntries.size() < kRangedEntries;
    if (!m_pLists[0] && !rangedNext && !my_MakeWholeLists())
        GKGRID_FAIL(1006);
    if (m_bSideLists && !m_pLists[1]) {
        // Without room for them the walks read whole voxels.
        unsigned long const total = m_ulCount[0] * ny * nz;
        for (int l = 1; l < 7 && m_bSideLists; ++l) {
            try {
                m_pLists[l] = static_cast<GkVoxelList*>(gkos_Calloc(total, sizeof(GkVoxelList), GetMemPool()));
            } catch (std::bad_alloc const&) {
                m_pLists[l] = nullptr;
            }
            m_bSideLists = m_pLists[l] != nullptr;
        }
    }
    int const sides = m_bSideLists;
    if (sides) {
        // Filed in the log: the voxels' element lists and flags now, the
        // entries when they are packed or a walk needs them in the blocks.
        Logged logged;
        logged.m_sEntry = filed;
        for (int a = 0; a < 3; ++a) {
            logged.m_uLow[a] = (uint32_t)low[a];
            logged.m_uHigh[a] = (uint32_t)high[a];
        }
        try {
            m_sLog.push_back(logged);
        } catch (std::bad_alloc const&) {
            GKGRID_FAIL(1006);
        }
        unsigned long const span[3] = {(unsigned long)(high[0] - low[0] + 1), (unsigned long)(high[1] - low[1] + 1),
                                       (unsigned long)(high[2] - low[2] + 1)};
        m_ulLoose[0] += span[0] * span[1] * span[2];
        for (int a = 0; a < 3; ++a) {
            unsigned long const side = span[(a + 1) % 3] * span[(a + 2) % 3];
            m_ulLoose[1 + 2 * a] += side;
            m_ulLoose[2 + 2 * a] += side;
        }
    }
    if (!sides) {
        if (rangedNext) {
            RangedEntry ranged;
            ranged.m_sEntry = filed;
            for (int a = 0; a < 3; ++a) {
                ranged.m_uLow[a] = (uint32_t)low[a];
                ranged.m_uHigh[a] = (uint32_t)high[a];
            }
            try {
                if (m_sRangedAxes.empty())
                    m_sRangedAxes.assign(m_ulCount[0] + ny + nz, 0);
                m_sRangedEntries.push_back(ranged);
            } catch (std::bad_alloc const&) {
                GKGRID_FAIL(1006);
            }
            uint64_t const bit = uint64_t(1) << (m_sRangedEntries.size() - 1);
            unsigned long offset = 0;
            for (int a = 0; a < 3; ++a) {
                for (long q = low[a]; q <= high[a]; ++q)
                    m_sRangedAxes[offset + (unsigned long)q] |= bit;
                offset += m_ulCount[a];
            }
            m_uRangedLive |= bit;
            // Counted as the voxels' lists would hold it: packings come as
            // they would.
            m_ulRangedLoose += span;
            return 1000;
        }
        // Without side lists a voxel takes the entry into its whole list
        // alone, and its mark of holding elements.
        GkVoxelList* const whole = m_pLists[0];
        for (long i = low[0]; i <= high[0]; ++i)
            for (long j = low[1]; j <= high[1]; ++j)
                for (long k = low[2]; k <= high[2]; ++k) {
                    unsigned long const at = ((unsigned long)i * ny + (unsigned long)j) * nz + (unsigned long)k;
                    if (m_bElementLists > 0 && !my_Append(m_pRecords[at].m_pElements, element))
                        GKGRID_FAIL(1006);
                    m_pVoxelFlags[at] |= 1;
                    GkVoxelList& entries = whole[at];
                    if (entries.m_uCount != entries.m_uRoom)
                        entries.m_pEntries[entries.m_uCount++] = filed;
                    else if (!my_AppendEntry(entries, filed))
                        GKGRID_FAIL(1006);
                    ++m_ulLoose[0];
                }
        return 1000;
    }
    for (long i = low[0]; i <= high[0]; ++i)
        for (long j = low[1]; j <= high[1]; ++j)
            for (long k = low[2]; k <= high[2]; ++k) {
                unsigned long const at = ((unsigned long)i * ny + (unsigned long)j) * nz + (unsigned long)k;
                int const first[7] = {1, i == low[0], i == high[0], j == low[1], j == high[1], k == low[2], k == high[2]};
                if (m_bElementLists > 0 && !my_Append(m_pRecords[at].m_pElements, element))
                    GKGRID_FAIL(1006);
                unsigned char flags = 1;
                for (int l = 1; l < 7; ++l)
                    if (first[l])
                        flags |= (unsigned char)(2u << l);
                m_pVoxelFlags[at] |= flags;
            }
    return 1000;
}

long GkGrid::AddHierarchyElement(GkHierarchyElement* element, const GkExtent3d& box)
{
    if (!m_pVoxels || !m_pHierarchyElements || !element)
        GKGRID_FAIL(1001);
    GkExtent3d grown = box;
    grown.ExpandAbsolute(element->m_dTolerance);
    element->m_sElement.m_sBox = grown;
    grown.ComputeSphereBound(element->m_sElement.m_sCentre, element->m_sElement.m_dRadius);
    element->m_sElement.m_pData = element;
    // The walks read the voxels' blocks from now on: the log goes there.
    if (!m_sLog.empty()) {
        long const status = my_Unlog(0x7f);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    m_pHierarchyElements->Add(element);
    m_bSideLists = 0;
    // The voxels of the box, as a box query finds them, without the list.
    long low[3], high[3];
    long status = my_VoxelRange(box, low, high);
    if (status != 1000)
        GKGRID_FAIL(status);
    unsigned long const slot = m_pHierarchyElements->GetSize() - 1;
    HierarchyRange range;
    for (int a = 0; a < 3; ++a) {
        range.m_uLow[a] = (uint32_t)low[a];
        range.m_uHigh[a] = (uint32_t)high[a];
    }
    try {
        if (m_sHierarchyRanges.capacity() == 0)
            m_sHierarchyRanges.reserve(64);
        m_sHierarchyRanges.resize(slot + 1, range);
        m_sHierarchyRanges[slot] = range;
        unsigned long const word = slot / 64;
        if (m_bHierarchyByRange && slot < kRangedHierarchy && word >= m_ulHierarchyWords) {
            m_sHierarchyAxes.resize((word + 1) * (m_ulCount[0] + m_ulCount[1] + m_ulCount[2]), 0);
            m_ulHierarchyWords = word + 1;
        }
    } catch (std::bad_alloc const&) {
        GKGRID_FAIL(1006);
    }
    if (m_bHierarchyByRange && slot < kRangedHierarchy) {
        unsigned long const word = slot / 64;
        uint64_t const bit = uint64_t(1) << (slot % 64);
        unsigned long offset = word * (m_ulCount[0] + m_ulCount[1] + m_ulCount[2]);
        for (int a = 0; a < 3; ++a) {
            for (long q = low[a]; q <= high[a]; ++q)
                m_sHierarchyAxes[offset + (unsigned long)q] |= bit;
            offset += m_ulCount[a];
        }
        m_uHierarchyPending[word] |= bit;
    } else if (m_bHierarchyByRange) {
        // Too many for the masks: walks read the voxels' lists from now on,
        // every element's, marked where one is not yet expanded.
        m_bHierarchyByRange = 0;
        for (unsigned long w = 0; w < kHierarchyWords; ++w)
            m_uHierarchyPending[w] = 0;
        m_ulHierarchyWords = 0;
        if (m_uRangedLive) {
            status = my_SpillRanged();
            if (status != 1000)
                GKGRID_FAIL(status);
        }
        if (m_bHierarchyLists <= 0) {
            status = my_ListHierarchy();
            if (status != 1000)
                GKGRID_FAIL(status);
            return 1000;
        }
        // Listed already: the earlier ones' voxels take their marks.
        unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
        for (unsigned long earlier = 0; earlier < slot; ++earlier) {
            HierarchyRange const& r = m_sHierarchyRanges[earlier];
            if ((*m_pHierarchyElements)[earlier]->m_bExpanded)
                continue;
            for (unsigned long i = r.m_uLow[0]; i <= r.m_uHigh[0]; ++i)
                for (unsigned long j = r.m_uLow[1]; j <= r.m_uHigh[1]; ++j)
                    for (unsigned long k = r.m_uLow[2]; k <= r.m_uHigh[2]; ++k)
                        m_pVoxelFlags[(i * ny + j) * nz + k] |= 2;
        }
    }
    if (m_bHierarchyLists > 0) {
        status = my_FileHierarchyInVoxels(slot);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    return 1000;
}

void GkGrid::GetObjectsInBox(const GkExtent3d& box, GkTA<GkPolyEdge*>& objects)
{
    objects.ReSet();
    GkSArray<GkVoxel*> voxels(*GetContext());
    if (!m_pVoxels || FindVoxelsInBox(box, voxels) != 1000)
        return;
    // A stamp of its own from the walk counter: a walk's stamps and this
    // query's never coincide, so neither skips an element the other touched.
    unsigned long const stamp = ++m_ulWalkStamp;
    for (unsigned long v = 0; v < voxels.GetSize(); ++v) {
        GkTA<GkGridElement*>* list = voxels[v]->m_pElements;
        for (unsigned long e = 0; list && e < list->GetSize(); ++e) {
            GkGridElement* element = (*list)[e];
            if (element->m_ulStamp == stamp)
                continue;
            element->m_ulStamp = stamp;
            if (!element->m_sBox.AreDisjoint(box))
                objects.Add(static_cast<GkPolyEdge*>(element->m_pData));
        }
    }
}

long GkGrid::Setup3DDDA(const GkVector3d& origin, const GkVector3d& direction, int& miss)
{
    miss = 0;
    if (!m_pVoxels)
        GKGRID_FAIL(1001);
    if (direction.LengthSquared() < 1e-12)
        GKGRID_FAIL(1001);
    m_sDirection = direction;
    long status = m_sDirection.Unitize();
    if (status != 1000)
        GKGRID_FAIL(status);
    m_sOrigin = origin;
    unsigned long count = 0;
    double t0 = 0.0, t1 = 0.0;
    if (m_sBox.ContainsPoint3d(origin, 0.0)) {
        long index[3];
        int outside = 0;
        status = GetVoxelAddress(origin, index, outside);
        if (status != 1000)
            GKGRID_FAIL(status);
        if (outside)
            GKGRID_FAIL(1001);
        status = GetVoxelBBox(index).IntersectLine(origin, m_sDirection, count, t0, t1);
        if (status != 1000)
            GKGRID_FAIL(status);
        m_dEntry = count ? std::fmin(t0, t1) : 0.0;
    } else {
        status = m_sBox.IntersectLine(origin, m_sDirection, count, t0, t1);
        if (status != 1000)
            GKGRID_FAIL(status);
        if (!count) {
            miss = 1;
            return 1000;
        }
        m_dEntry = std::fmin(t0, t1);
    }
    m_sEntryPoint = origin + m_dEntry * m_sDirection;
    int outside = 0;
    status = GetVoxelAddress(origin + (m_dEntry + m_dTolerance) * m_sDirection, m_lCurrent, outside);
    if (status != 1000)
        GKGRID_FAIL(status);
    if (outside) {
        miss = 1;
        return 1000;
    }
    GkExtent3d const voxel = GetVoxelBBox(m_lCurrent);
    for (int a = 0; a < 3; ++a) {
        double const d = my_axis(m_sDirection, a);
        double const size = my_axis(m_sVoxelSize, a);
        double const p = my_axis(m_sEntryPoint, a);
        if (std::fabs(d) < 1e-12) {
            my_set_axis(m_sNextCrossing, a, 1e20);
            my_set_axis(m_sSpacing, a, 0.0);
        } else if (d < 0.0) {
            my_set_axis(m_sNextCrossing, a, (my_axis(voxel.GetMin(), a) - p) / d + m_dEntry);
            my_set_axis(m_sSpacing, a, size / -d);
            m_lStep[a] = -1;
            m_lStop[a] = -1;
        } else {
            my_set_axis(m_sNextCrossing, a, (my_axis(voxel.GetMax(), a) - p) / d + m_dEntry);
            my_set_axis(m_sSpacing, a, size / d);
            m_lStep[a] = 1;
            m_lStop[a] = (long)m_ulCount[a];
        }
    }
    // Entries filed since the last packing join the packed ones once they
    // are a quarter as many, or once walks have gone on without a filing
    // for long enough (a sixty-fourth of the packed entries): either way an
    // entry is copied a bounded number of times, or walks pay a bounded
    // share of the copying, however elements and walks alternate. A packing
    // passes over every voxel's lists, and walks read loose entries as
    // cheaply as packed ones in all but the cache: only once a couple of
    // thousand walks have been made since the last packing can another one
    // repay that pass. A view of hidden lines, a few hundred rays that
    // expand the surfaces as they go, is then never packed at all.
    // A packing takes the log too; otherwise (or when it finds no room) the
    // log's entries go to the voxels' blocks.
    int const lists = m_bSideLists ? 7 : 1;
    unsigned long loose = 0;
    for (int l = 0; l < lists; ++l)
        loose += m_ulLoose[l];
    loose += m_ulRangedLoose;
    int const due = loose && m_ulWalkStamp - m_ulLastPacking >= kPackingWalks &&
                    (4 * loose >= m_ulPacked || m_ulWalkStamp - m_ulLastFiling >= m_ulPacked / 64 + 1);
    int const packed = due && my_Pack();
    if (packed)
        m_ulLastPacking = m_ulWalkStamp;
    if (!m_sLog.empty()) {
        status = my_Unlog(packed ? 0u : 0x7fu);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    m_ulWalk = ++m_ulWalkStamp;
    m_iList = 0;
    m_bWholeVoxels = 0;
    m_ulStep = 0;
    m_iAheadFirst = 0;
    m_iAheadCount = 0;
    for (int a = 0; a < 3; ++a) {
        m_lAheadIndex[a] = m_lCurrent[a];
        m_dAheadCrossing[a] = my_axis(m_sNextCrossing, a);
    }
    m_ulAheadStep = 0;
    m_bAheadDone = 0;
    return 1000;
}

namespace {

// Calls visit(voxel) for each voxel of a logged element's range in the
// list: all of them for list 0, those on the range's side for a side list.
template <class Visit>
void my_logged_voxels(uint32_t const* low, uint32_t const* high, int list, unsigned long ny, unsigned long nz,
                      Visit visit)
{
    uint32_t from[3] = {low[0], low[1], low[2]}, to[3] = {high[0], high[1], high[2]};
    if (list) {
        int const a = (list - 1) / 2;
        from[a] = to[a] = (list - 1) % 2 ? high[a] : low[a];
    }
    for (unsigned long i = from[0]; i <= to[0]; ++i)
        for (unsigned long j = from[1]; j <= to[1]; ++j)
            for (unsigned long k = from[2]; k <= to[2]; ++k)
                visit((i * ny + j) * nz + k);
}

} // namespace

// Moves the logged entries of the lists in the mask to the voxels' blocks,
// in filing order after those already there, and empties the log.
long GkGrid::my_Unlog(unsigned mask)
{
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    for (Logged const& logged : m_sLog)
        for (int l = 0; l < 7; ++l) {
            if (!(mask & (1u << l)) || !m_pLists[l])
                continue;
            int failed = 0;
            my_logged_voxels(logged.m_uLow, logged.m_uHigh, l, ny, nz, [&](unsigned long at) {
                failed = failed || !my_AppendEntry(m_pLists[l][at], logged.m_sEntry);
            });
            if (failed)
                GKGRID_FAIL(1006);
        }
    std::vector<Logged>().swap(m_sLog);
    return 1000;
}

// Whether the voxel's lattice can place centres at all: a base or step that
// is not finite gives every entry there no sphere (0).
int GkGrid::my_LocalBase(unsigned long at, double* base) const
{
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    long const index[3] = {(long)(at / (ny * nz)), (long)(at / nz % ny), (long)(at % nz)};
    GkVector3d const low = m_sBox.GetMin();
    int usable = 1;
    for (int a = 0; a < 3; ++a) {
        base[a] = my_local_base(my_axis(low, a), my_axis(m_sVoxelSize, a), index[a], m_dLocalHalf);
        double const step = m_dLocalStep[a];
        usable = usable && std::isfinite(base[a]) && step > 0.0 && std::isfinite(step);
    }
    return usable;
}

// A filed entry as packed in the voxel whose lattice starts at base: the
// filed sphere's centre put on the nearest point of that lattice (clamped to
// it) and its radius grown by the move and rounded up to a code, so that the
// packed sphere
// holds the filed one and with it the exact one. A sphere the codes cannot
// hold gets none.
GkGrid::PackedEntry GkGrid::my_PackedEntry(GkVoxelEntry const& filed, double const* base, int usable) const
{
    PackedEntry packed;
    packed.m_uOrdinal = filed.m_uOrdinal;
    packed.m_uCentre[0] = packed.m_uCentre[1] = packed.m_uCentre[2] = 0;
    packed.m_uRadius = 255;
    if (!usable || !(filed.m_fRadius < HUGE_VALF))
        return packed;
    uint8_t centre[3] = {0, 0, 0};
    double shift = 0.0;
    for (int a = 0; a < 3; ++a) {
        double const c =
            my_lattice_point(m_dLatticeBase[a], m_dLatticeStep[a], (filed.m_uCentre >> (21 * a)) & kLatticeTop);
        double const step = m_dLocalStep[a];
        if (!std::isfinite(c))
            return packed;
        double const f = std::nearbyint((c - base[a]) / step);
        // Between the clamps the value is a whole number below 255: the
        // narrow conversion gives the same one.
        uint64_t const q = f > 0.0 ? (f < 255.0 ? (uint64_t)(unsigned)(int)f : 255u) : 0u;
        centre[a] = (uint8_t)q;
        double const d = my_lattice_point(base[a], step, q) - c;
        shift += d * d;
    }
    // The move's length, with room for its own rounding.
    double const wide = (double)filed.m_fRadius + std::sqrt(shift) * (1.0 + 1e-9);
    if (!(wide <= m_dLocalRadius[254]))
        return packed;
    packed.m_uRadius = (uint8_t)my_RadiusCode(wide);
    for (int a = 0; a < 3; ++a)
        packed.m_uCentre[a] = centre[a];
    return packed;
}

// The first code whose radius is at least wide (at most the last finite
// one), as a search of the sorted radii finds it: among the evenly spaced
// radii the quotient guesses it, and the neighbours settle it.
unsigned GkGrid::my_RadiusCode(double wide) const
{
    double const* const radii = m_dLocalRadius;
    if (!(wide <= radii[128]))
        return (unsigned)(std::lower_bound(radii + 129, radii + 255, wide) - radii);
    double const guess = std::ceil(wide / m_dLocalStep[0]);
    unsigned code = guess > 0.0 ? (guess < 128.0 ? (unsigned)guess : 128u) : 0u;
    while (code > 0 && !(radii[code - 1] < wide))
        --code;
    while (radii[code] < wide)
        ++code;
    return code;
}

// Packs the lists' entries, the packed ones, those waiting in the voxels'
// blocks and those in the log, voxel by voxel and list by list in filing
// order, into one new array; the blocks are given back (the log is the
// caller's). Only the lists walks read are packed: once the side lists are
// dropped, the whole voxels' lists alone. Without room for the new arrays,
// or with a voxel's side lists too long for the offsets, nothing changes
// (0).
// Files the ranged entries in the lists of their voxels, each in its place
// by ordinal among the entries there, and marks the voxels. Failing part
// way, some may be both filed and ranged: a walk then meets such an element
// twice in a voxel, and the second time finds it stamped or turned away as
// the first.
int GkGrid::my_MakeWholeLists()
{
    if (m_pLists[0])
        return 1;
    try {
        m_pLists[0] = static_cast<GkVoxelList*>(
            gkos_Calloc(m_ulCount[0] * m_ulCount[1] * m_ulCount[2], sizeof(GkVoxelList), GetMemPool()));
    } catch (std::bad_alloc const&) {
        m_pLists[0] = nullptr;
    }
    return m_pLists[0] != nullptr;
}

long GkGrid::my_SpillRanged()
{
    if (!my_MakeWholeLists())
        GKGRID_FAIL(1006);
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    for (RangedEntry const& ranged : m_sRangedEntries)
        for (unsigned long i = ranged.m_uLow[0]; i <= ranged.m_uHigh[0]; ++i)
            for (unsigned long j = ranged.m_uLow[1]; j <= ranged.m_uHigh[1]; ++j)
                for (unsigned long k = ranged.m_uLow[2]; k <= ranged.m_uHigh[2]; ++k) {
                    unsigned long const at = (i * ny + j) * nz + k;
                    GkVoxelList& list = m_pLists[0][at];
                    if (!my_AppendEntry(list, ranged.m_sEntry))
                        GKGRID_FAIL(1006);
                    uint32_t place = list.m_uCount - 1;
                    while (place > 0 && list.m_pEntries[place - 1].m_uOrdinal > ranged.m_sEntry.m_uOrdinal) {
                        list.m_pEntries[place] = list.m_pEntries[place - 1];
                        --place;
                    }
                    list.m_pEntries[place] = ranged.m_sEntry;
                    m_pVoxelFlags[at] |= 1;
                }
    m_sRangedEntries.clear();
    std::fill(m_sRangedAxes.begin(), m_sRangedAxes.end(), 0);
    m_uRangedLive = 0;
    m_ulLoose[0] += m_ulRangedLoose;
    m_ulRangedLoose = 0;
    return 1000;
}

int GkGrid::my_Pack()
{
    int const lists = m_bSideLists ? 7 : 1;
    if (m_uRangedLive && my_SpillRanged() != 1000)
        return 0;
    for (int l = 0; l < lists; ++l)
        if (!m_pLists[l])
            return 0;
    unsigned long const total = m_ulCount[0] * m_ulCount[1] * m_ulCount[2];
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    if (total >= 0xffffffffUL / 8)
        return 0;
    GkMemPool* pool = GetMemPool();
    PackedVoxel* voxels = nullptr;
    uint32_t* next = nullptr;
    PackedEntry* entries = nullptr;
    try {
        voxels = static_cast<PackedVoxel*>(gkos_Calloc(total + 1, sizeof(PackedVoxel), pool));
        if (!m_sLog.empty())
            next = static_cast<uint32_t*>(gkos_Calloc(total * (unsigned long)lists, sizeof(uint32_t), pool));
    } catch (std::bad_alloc const&) {
    }
    auto const give_back = [&]() {
        if (voxels)
            gkos_Free(voxels, pool);
        if (next)
            gkos_Free(next, pool);
        if (entries)
            gkos_Free(entries, pool);
        return 0;
    };
    if (!voxels || (!m_sLog.empty() && !next))
        return give_back();
    // The side lists first, then the whole voxel's: list l's place in a voxel.
    int const order[7] = {1, 2, 3, 4, 5, 6, 0};
    int const first = lists == 7 ? 0 : 6;
    // Each voxel's room: its packed entries, its blocks' and the log's.
    if (next)
        for (Logged const& logged : m_sLog)
            for (int l = 0; l < lists; ++l)
                my_logged_voxels(logged.m_uLow, logged.m_uHigh, l, ny, nz,
                                 [&](unsigned long at) { ++next[(unsigned long)l * total + at]; });
    unsigned long at = 0;
    for (unsigned long v = 0; v < total; ++v) {
        voxels[v].m_uStart = (uint32_t)at;
        for (int o = first; o < 7; ++o) {
            int const l = order[o];
            uint32_t from = 0, to = 0;
            if (m_pPackedVoxels)
                my_PackedRange(v, l, from, to);
            at += (to - from) + m_pLists[l][v].m_uCount + (next ? next[(unsigned long)l * total + v] : 0u);
            if (o < 6) {
                if (at - voxels[v].m_uStart > 0xffffu)
                    return give_back();
                voxels[v].m_uSideEnd[o] = (uint16_t)(at - voxels[v].m_uStart);
            } else if (lists == 1) {
                for (int k = 0; k < 6; ++k)
                    voxels[v].m_uSideEnd[k] = 0;
            }
        }
        if (at > 0xffffffffUL)
            return give_back();
    }
    voxels[total].m_uStart = (uint32_t)at;
    try {
        entries = static_cast<PackedEntry*>(gkos_Calloc(at ? at : 1, sizeof(PackedEntry), pool));
    } catch (std::bad_alloc const&) {
    }
    if (!entries)
        return give_back();
    // A walk reads a large grid's packed entries at random, a line here and
    // there, and each read would otherwise walk the page tables as well.
    gkos_AdviseLargePages(entries, at * sizeof(PackedEntry));
    unsigned long put = 0;
    for (unsigned long v = 0; v < total; ++v) {
        // The lattice only for a voxel with entries to place.
        double base[3] = {0.0, 0.0, 0.0};
        int usable = -1;
        for (int o = first; o < 7; ++o) {
            int const l = order[o];
            uint32_t from = 0, to = 0;
            if (m_pPackedVoxels)
                my_PackedRange(v, l, from, to);
            for (uint32_t e = from; e < to; ++e)
                entries[put++] = m_pPacked[e];
            GkVoxelList& list = m_pLists[l][v];
            if (list.m_uCount && usable < 0)
                usable = my_LocalBase(v, base);
            for (uint32_t e = 0; e < list.m_uCount; ++e)
                entries[put++] = my_PackedEntry(list.m_pEntries[e], base, usable);
            if (list.m_uRoom > kEntryInline)
                gkos_Free(list.m_pEntries, pool);
            list.m_pEntries = nullptr;
            list.m_uCount = list.m_uRoom = 0;
            if (next) {
                uint32_t& slot = next[(unsigned long)l * total + v];
                uint32_t const logged = slot;
                slot = (uint32_t)put;
                put += logged;
            }
        }
    }
    if (next) {
        for (Logged const& logged : m_sLog)
            for (int l = 0; l < lists; ++l)
                my_logged_voxels(logged.m_uLow, logged.m_uHigh, l, ny, nz, [&](unsigned long v) {
                    double base[3];
                    int const usable = my_LocalBase(v, base);
                    entries[next[(unsigned long)l * total + v]++] = my_PackedEntry(logged.m_sEntry, base, usable);
                });
        gkos_Free(next, pool);
    }
    if (m_pPackedVoxels)
        gkos_Free(m_pPackedVoxels, pool);
    if (m_pPacked)
        gkos_Free(m_pPacked, pool);
    m_pPackedVoxels = voxels;
    m_pPacked = entries;
    m_ulPacked = at;
    for (int l = 0; l < lists; ++l)
        m_ulLoose[l] = 0;
    return 1;
}

// Asks for the lists of the next two voxels the walk enters, as far as the
// walk's state tells them now: the next one's packed entries (their place
// was asked for a step earlier) and the one after's place. A guess that
// proves wrong costs a cache line, never an answer. Enough for a small grid,
// whose records stay in the nearer caches.
void GkGrid::my_PrefetchNext() const
{
    double crossing[3] = {m_sNextCrossing.x, m_sNextCrossing.y, m_sNextCrossing.z};
    double const spacing[3] = {m_sSpacing.x, m_sSpacing.y, m_sSpacing.z};
    long index[3] = {m_lCurrent[0], m_lCurrent[1], m_lCurrent[2]};
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    for (int ahead = 1; ahead <= 2; ++ahead) {
        int const axis =
            (crossing[0] < crossing[1] && crossing[0] < crossing[2]) ? 0 : (crossing[1] < crossing[2] ? 1 : 2);
        index[axis] += m_lStep[axis];
        if (index[axis] == m_lStop[axis])
            return;
        crossing[axis] += spacing[axis];
        unsigned long const at =
            ((unsigned long)index[0] * ny + (unsigned long)index[1]) * nz + (unsigned long)index[2];
        int const list = m_bWholeVoxels || !m_bSideLists ? 0 : 1 + 2 * axis + (m_lStep[axis] < 0 ? 1 : 0);
        if (!(m_pVoxelFlags[at] & (list ? 2u << list : 0xffu)))
            continue;
        if (m_pPackedVoxels) {
            if (ahead == 1) {
                uint32_t from = 0, to = 0;
                if (my_PackedRange(at, list, from, to))
                    __builtin_prefetch(m_pPacked + from);
            } else
                __builtin_prefetch(m_pPackedVoxels + at);
        }
        if (m_ulLoose[list]) {
            GkVoxelList const* header = m_pLists[list] + at;
            if (ahead == 1)
                __builtin_prefetch(header->m_pEntries);
            else
                __builtin_prefetch(header);
        }
    }
}

// A grid of hierarchy elements reads whole voxels, long lists of large
// patches each, and serves few rays: the next two voxels' are enough there
// too.
inline void GkGrid::my_PrefetchAhead()
{
    if (m_bLookAhead && m_bSideLists)
        my_LookAhead();
    else
        my_PrefetchNext();
}

// The lookahead of a large grid (see the header): it only asks for lines,
// so a guess that proves wrong costs no answer either.
void GkGrid::my_LookAhead()
{
    // Voxels the walk has reached leave the queue.
    while (m_iAheadCount && m_sAhead[m_iAheadFirst].m_ulStep <= m_ulStep) {
        m_iAheadFirst = m_iAheadFirst + 1 == kAheadFull ? 0 : m_iAheadFirst + 1;
        --m_iAheadCount;
    }
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    while (!m_bAheadDone && m_iAheadCount < kAheadFull && m_ulAheadStep < m_ulStep + kAheadSteps) {
        // The walk's own step (advance in Step3DDDA), ties to z, then y.
        double const x = m_dAheadCrossing[0], y = m_dAheadCrossing[1], z = m_dAheadCrossing[2];
        int const axis = (x < y && x < z) ? 0 : (y < z ? 1 : 2);
        m_lAheadIndex[axis] += m_lStep[axis];
        if (m_lAheadIndex[axis] == m_lStop[axis]) {
            m_bAheadDone = 1;
            break;
        }
        m_dAheadCrossing[axis] += my_axis(m_sSpacing, axis);
        ++m_ulAheadStep;
        unsigned long const at =
            ((unsigned long)m_lAheadIndex[0] * ny + (unsigned long)m_lAheadIndex[1]) * nz +
            (unsigned long)m_lAheadIndex[2];
        int const list = m_bWholeVoxels || !m_bSideLists ? 0 : 1 + 2 * axis + (m_lStep[axis] < 0 ? 1 : 0);
        if (!(m_pVoxelFlags[at] & (list ? (2u << list) | 2u : 0xffu)))
            continue;
        if (m_pPackedVoxels)
            __builtin_prefetch(m_pPackedVoxels + at);
        if (m_ulLoose[list])
            __builtin_prefetch(m_pLists[list] + at);
        int const last = m_iAheadFirst + m_iAheadCount;
        Ahead& found = m_sAhead[last >= kAheadFull ? last - kAheadFull : last];
        found.m_ulAt = at;
        found.m_ulStep = m_ulAheadStep;
        found.m_iAxis = axis;
        found.m_bAsked = 0;
        ++m_iAheadCount;
    }
    if (!m_iAheadCount)
        return;
    Ahead& next = m_sAhead[m_iAheadFirst];
    if (next.m_bAsked)
        return;
    next.m_bAsked = 1;
    int const list =
        m_bWholeVoxels || !m_bSideLists ? 0 : 1 + 2 * next.m_iAxis + (m_lStep[next.m_iAxis] < 0 ? 1 : 0);
    if (m_pPackedVoxels) {
        uint32_t from = 0, to = 0;
        if (my_PackedRange(next.m_ulAt, list, from, to)) {
            __builtin_prefetch(m_pPacked + from);
            __builtin_prefetch(m_pPacked + (to - 1));
        }
    }
    if (m_ulLoose[list]) {
        GkVoxelList const& loose = m_pLists[list][next.m_ulAt];
        if (loose.m_uCount) {
            __builtin_prefetch(loose.m_pEntries);
            __builtin_prefetch(loose.m_pEntries + (loose.m_uCount - 1));
        }
    }
}

long GkGrid::Step3DDDA(double limit, int& done, long* index, GkSArray<GkGridElement*>& hits, GkTA<double>& entries,
                       GkTA<double>& exits)
{
    // Nothing comes to be kept by range during a step of a grid that keeps
    // nothing so when it begins (no entry, no hierarchy element pending):
    // its hierarchy elements, if any, are expanded or listed in the voxels,
    // and so is what their expansions file. Such a step looks for nothing by
    // range.
    static_assert(kHierarchyWords == 2, "two words of pending hierarchy elements");
    if (m_uHierarchyPending[0] | m_uHierarchyPending[1] | m_uRangedLive)
        return my_Step<true>(limit, done, index, hits, entries, exits);
    return my_Step<false>(limit, done, index, hits, entries, exits);
}

// The one place a step's hit is put among those before it, for both kinds
// of step: made once, kept in line there.
__attribute__((noinline)) long GkGrid::my_PlaceHit(size_t at, StepHit const& found)
{
    try {
        m_sStepHits.insert(m_sStepHits.begin() + (long)at, found);
    } catch (std::bad_alloc const&) {
        return 1006;
    }
    return 1000;
}

template <bool kRanged>
long GkGrid::my_Step(double limit, int& done, long*, GkSArray<GkGridElement*>& hits, GkTA<double>& entries,
                     GkTA<double>& exits)
{
    done = 0;
    hits.ReSet();
    entries.ReSet();
    exits.ReSet();
    m_sStepHits.clear();
    if (!m_pVoxels)
        GKGRID_FAIL(1001);
    // Elements filed since the walk began are read from the blocks.
    if (!m_sLog.empty()) {
        long const status = my_Unlog(0x7f);
        if (status != 1000)
            GKGRID_FAIL(status);
    }
    unsigned long const ny = m_ulCount[1], nz = m_ulCount[2];
    // The room for the rounding depends on the elements' centres, which only
    // an expansion below changes.
    auto const roomNow = [&]() {
        return 1e-6 * (m_dCentreBound + std::fabs(m_sOrigin.x) + std::fabs(m_sOrigin.y) + std::fabs(m_sOrigin.z));
    };
    double room = roomNow();
    // Past its reach a walk meets nothing of use: every element first met in
    // a voxel entered beyond the reach is entered beyond it too, and one
    // that can be met within it lies in a voxel entered within it. The walk
    // ends the smallest side of a voxel past the reach, far beyond the
    // rounding of the crossings and of the elements' ranges.
    double const stop =
        m_dWalkReach >= 0.0 ? m_dWalkReach + std::fmin(m_sVoxelSize.x, std::fmin(m_sVoxelSize.y, m_sVoxelSize.z))
                            : HUGE_VAL;
    double const ox = m_sOrigin.x, oy = m_sOrigin.y, oz = m_sOrigin.z;
    double const dx = m_sDirection.x, dy = m_sDirection.y, dz = m_sDirection.z;
    double const bx = m_dLatticeBase[0], by = m_dLatticeBase[1], bz = m_dLatticeBase[2];
    double const sx = m_dLatticeStep[0], sy = m_dLatticeStep[1], sz = m_dLatticeStep[2];
    // Into the next voxel, and the list to read there; 0 past the grid's end.
    auto const advance = [&]() {
        // Ties go to z, then y.
        double const x = m_sNextCrossing.x, y = m_sNextCrossing.y, z = m_sNextCrossing.z;
        int const axis = (x < y && x < z) ? 0 : (y < z ? 1 : 2);
        m_lCurrent[axis] += m_lStep[axis];
        if (m_lCurrent[axis] == m_lStop[axis])
            return 0;
        m_dEntry = my_axis(m_sNextCrossing, axis);
        my_set_axis(m_sNextCrossing, axis, m_dEntry + my_axis(m_sSpacing, axis));
        ++m_ulStep;
        m_iList = m_bWholeVoxels || !m_bSideLists ? 0 : 1 + 2 * axis + (m_lStep[axis] < 0 ? 1 : 0);
        return 1;
    };
    for (;;) {
        if (m_lCurrent[0] < 0 || m_lCurrent[0] >= (long)m_ulCount[0] || m_lCurrent[1] < 0 ||
            m_lCurrent[1] >= (long)ny || m_lCurrent[2] < 0 || m_lCurrent[2] >= (long)nz || m_dEntry > stop) {
            done = 1;
            return 1000;
        }
        unsigned long const at = ((unsigned long)m_lCurrent[0] * ny + (unsigned long)m_lCurrent[1]) * nz +
                                 (unsigned long)m_lCurrent[2];
        // Most voxels of a large grid hold nothing the walk reads there, and
        // nothing to expand: it asks ahead and steps on at once.
        int const marked = (m_pVoxelFlags[at] & (m_iList ? (2u << m_iList) | 2u : 0xffu)) != 0;
        uint64_t const pendingHere = kRanged && m_ulHierarchyWords ? my_AnyHierarchyHere(m_lCurrent) : 0;
        if (!marked && !pendingHere && (!kRanged || !my_RangedHere(m_lCurrent))) {
            my_PrefetchAhead();
            if (!advance()) {
                done = 1;
                return 1000;
            }
            continue;
        }
        // Expansions may add hierarchy elements here: pass until none is
        // left. Their elements may lie in voxels already walked as well, so
        // this voxel is read whole.
        int list = m_iList;
        int waiting = 0;
        if (pendingHere) {
            // The voxel's pending ones in filing order, as its list would
            // give them: one filed by an expansion comes after it.
            int expanded = 0;
            for (unsigned long w = 0; w < m_ulHierarchyWords; ++w) {
                uint64_t here = my_HierarchyHere(m_lCurrent, w);
                while (here) {
                    uint64_t const bit = here & (~here + 1);
                    GkHierarchyElement* h = (*m_pHierarchyElements)[64 * w + (unsigned long)__builtin_ctzll(here)];
                    here &= here - 1;
                    if (h->m_bExpanded) {
                        m_uHierarchyPending[w] &= ~bit;
                        continue;
                    }
                    if (m_dWalkReach >= 0.0 && h->m_ulMetWalk != m_ulWalk) {
                        h->m_bMet = h->MayBeMet(m_sOrigin, m_sDirection, m_dWalkReach);
                        h->m_ulMetWalk = m_ulWalk;
                    }
                    if (m_dWalkReach >= 0.0 && !h->m_bMet) {
                        waiting = 1;
                        continue;
                    }
                    h->ExpandHierarchy(this);
                    h->m_bExpanded = 1;
                    m_uHierarchyPending[w] &= ~bit;
                    expanded = 1;
                    list = 0;
                    // What the expansion filed here comes after it.
                    here = m_bHierarchyByRange ? my_HierarchyHere(m_lCurrent, w) & ~(bit | (bit - 1)) : 0;
                }
            }
            if (expanded)
                room = roomNow();
        }
        GkVoxel* voxel = m_pVoxelFlags[at] ? m_pRecords + at : nullptr;
        for (int expanded = 1; expanded && voxel && (m_pVoxelFlags[at] & 2) && voxel->m_pHierarchyElements;) {
            expanded = 0;
            waiting = 0;
            // An expansion may add to the list, and move it: read again after one.
            GkTA<GkHierarchyElement*> const* const listed = voxel->m_pHierarchyElements;
            for (unsigned long i = 0; i < listed->GetSize(); ++i) {
                GkHierarchyElement* h = listed->GetDataArray()[i];
                if (h->m_bExpanded)
                    continue;
                if (m_dWalkReach >= 0.0) {
                    if (h->m_ulMetWalk != m_ulWalk) {
                        h->m_bMet = h->MayBeMet(m_sOrigin, m_sDirection, m_dWalkReach);
                        h->m_ulMetWalk = m_ulWalk;
                    }
                    if (!h->m_bMet) {
                        waiting = 1;
                        continue;
                    }
                }
                h->ExpandHierarchy(this);
                h->m_bExpanded = 1;
                expanded = 1;
                list = 0;
            }
            if (expanded)
                room = roomNow();
        }
        // An element left for a later ray keeps the voxel's mark.
        if (voxel && !waiting)
            m_pVoxelFlags[at] &= (unsigned char)~2u;
        // A side list that never had an entry: nothing to read here.
        if (voxel && list && !(m_pVoxelFlags[at] & (2u << list)))
            voxel = nullptr;
        // Sphere, stamp and box: they only filter, so their order changes
        // nothing but the memory read. First the lattice sphere of
        // the voxel's own entry, which holds the exact one: with room for
        // the rounding of the arithmetic (a few units in the last place of
        // the distances involved, here a millionth of them), it passes every
        // element the exact sphere passes.
        // The packed entries first, then those filed since (later ones).
        PackedEntry const* packed = nullptr;
        GkVoxelEntry const* loose = nullptr;
        unsigned long length[2] = {0, 0};
        if (voxel && m_pPackedVoxels) {
            uint32_t from = 0, to = 0;
            my_PackedRange(at, list, from, to);
            packed = m_pPacked + from;
            length[0] = to - from;
        }
        if (voxel && m_ulLoose[list]) {
            loose = m_pLists[list][at].m_pEntries;
            length[1] = m_pLists[list][at].m_uCount;
        }
        // Ranged entries are kept only while walks read whole voxels.
        uint64_t const ranged = !kRanged || list ? 0 : my_RangedHere(m_lCurrent);
        unsigned long const filed = length[0] + length[1] + (ranged ? kRangedEntries : 0);
        my_PrefetchAhead();
        Filed* const* const blocks = m_sFiled.data();
        // Two passes: the voxel's own entries first, keeping the numbers of
        // those that pass and asking for their exact records at once, so that
        // the records arrive together; then the exact tests in filing order.
        if (m_sPassed.size() < filed) {
            try {
                m_sPassed.resize(filed);
            } catch (std::bad_alloc const&) {
                GKGRID_FAIL(1006);
            }
        }
        uint32_t* const passed = m_sPassed.data();
        unsigned long const companions = m_ulCompanions;
        int32_t const* const companionOf = m_pCompanionOf;
        char const* const companionBase = m_pCompanionBase;
        unsigned long const companionStride = m_ulCompanionStride;
        unsigned long kept = 0;
        // The squared distance of the centre from the line as |w|^2 - (w.d)^2:
        // it loses digits near the line, by less than the room allows for.
        auto const consider = [&](double wx, double wy, double wz, double reach, uint32_t ordinal) {
            double const along = wx * dx + wy * dy + wz * dz;
            if (wx * wx + wy * wy + wz * wz - along * along > reach * reach)
                return;
            __builtin_prefetch(blocks[ordinal >> kFiledShift] + (ordinal & kFiledMask));
            if (ordinal < companions) {
                int32_t const c = companionOf[ordinal];
                if (c >= 0)
                    __builtin_prefetch(companionBase + (unsigned long)c * companionStride);
            }
            passed[kept++] = ordinal;
        };
        auto const keep = [&](GkVoxelEntry const* slot, unsigned long count) {
            for (unsigned long e = 0; e < count; ++e, ++slot) {
                uint64_t const q = slot->m_uCentre;
                consider(my_lattice_point(bx, sx, q & kLatticeTop) - ox,
                         my_lattice_point(by, sy, (q >> 21) & kLatticeTop) - oy,
                         my_lattice_point(bz, sz, q >> 42) - oz, (double)slot->m_fRadius + room, slot->m_uOrdinal);
            }
        };
        if (length[0]) {
            // The packed entries, on the voxel's own lattice: the same test.
            GkVector3d const low = m_sBox.GetMin();
            double const lx = my_local_base(low.x, m_sVoxelSize.x, m_lCurrent[0], m_dLocalHalf);
            double const ly = my_local_base(low.y, m_sVoxelSize.y, m_lCurrent[1], m_dLocalHalf);
            double const lz = my_local_base(low.z, m_sVoxelSize.z, m_lCurrent[2], m_dLocalHalf);
            double const hx = m_dLocalStep[0], hy = m_dLocalStep[1], hz = m_dLocalStep[2];
            double const* const radii = m_dLocalRadius;
            PackedEntry const* slot = packed;
            for (unsigned long e = 0; e < length[0]; ++e, ++slot)
                consider(my_lattice_point(lx, hx, slot->m_uCentre[0]) - ox,
                         my_lattice_point(ly, hy, slot->m_uCentre[1]) - oy,
                         my_lattice_point(lz, hz, slot->m_uCentre[2]) - oz, radii[slot->m_uRadius] + room,
                         slot->m_uOrdinal);
        }
        if (ranged) {
            // Merged by ordinal: the voxel's list is in filing order.
            unsigned long e = 0;
            for (uint64_t r = ranged; r; r &= r - 1) {
                GkVoxelEntry const& one = m_sRangedEntries[(unsigned long)__builtin_ctzll(r)].m_sEntry;
                for (; e < length[1] && loose[e].m_uOrdinal < one.m_uOrdinal; ++e)
                    keep(loose + e, 1);
                keep(&one, 1);
            }
            if (e < length[1])
                keep(loose + e, length[1] - e);
        } else if (length[1])
            keep(loose, length[1]);
        for (unsigned long e = 0; e < kept; ++e) {
            unsigned long const ordinal = passed[e];
            // A side list holds only elements whose voxels begin here, which
            // this walk has not been in before: none can carry its stamp.
            Filed& b = blocks[ordinal >> kFiledShift][ordinal & kFiledMask];
            if (!list && b.m_sElement.m_ulStamp == m_ulWalk)
                continue;
            // The box, then the exact sphere, centred on the box's middle as
            // it was filed (the same operations, so the same value): an
            // element must pass both, and here the box turns away more.
            GkExtent3d const& box = b.m_sBox;
            unsigned long count = 0;
            double t0 = 0.0, t1 = 0.0;
            gk_box_line(box, m_sOrigin, m_sDirection, count, t0, t1);
            // fmin and fmax without the library calls: the same for every
            // value, a NaN included.
            double const entry = (t1 < t0 || t0 != t0) ? t1 : t0;
            double const exit = (t1 > t0 || t0 != t0) ? t1 : t0;
            if (!count || exit < -1e-12)
                continue;
            GkVector3d const c(box.m_vMin.x + (box.m_vMax.x - box.m_vMin.x) * 0.5,
                               box.m_vMin.y + (box.m_vMax.y - box.m_vMin.y) * 0.5,
                               box.m_vMin.z + (box.m_vMax.z - box.m_vMin.z) * 0.5);
            GkVector3d const foot = m_sOrigin + ((c - m_sOrigin).Dot(m_sDirection)) * m_sDirection;
            if ((foot - c).LengthSquared() > b.m_dRadius * b.m_dRadius)
                continue;
            if (entry > limit) {
                m_bWholeVoxels = 1;
                continue;
            }
            GkGridElement* element = &b.m_sElement;
            element->m_ulStamp = m_ulWalk;
            // Ordered by entry; equal entries keep their arrival order.
            size_t at = m_sStepHits.size();
            for (size_t i = 0; i < m_sStepHits.size(); ++i) {
                if (m_sStepHits[i].m_dEntry > entry) {
                    at = i;
                    break;
                }
            }
            StepHit const found = {entry, exit, element, (unsigned long)ordinal};
            if (at == m_sStepHits.size()) {
                try {
                    m_sStepHits.push_back(found);
                } catch (std::bad_alloc const&) {
                    GKGRID_FAIL(1006);
                }
            } else if (my_PlaceHit(at, found) != 1000)
                GKGRID_FAIL(1006);
        }
        // A step returns the hits of one voxel: they are sorted here and
        // handed out at once.
        if (!m_sStepHits.empty()) {
            unsigned long const n = (unsigned long)m_sStepHits.size();
            hits.SetSize(n);
            entries.SetSize(n);
            exits.SetSize(n);
            // The ordinals' room only grows: its first n are this step's.
            try {
                if (m_sHitOrdinals.size() < n)
                    m_sHitOrdinals.resize(n);
            } catch (std::bad_alloc const&) {
                m_sHitOrdinals.clear(); // refused below
            }
            if (hits.GetSize() != n || entries.GetSize() != n || exits.GetSize() != n || m_sHitOrdinals.size() < n) {
                hits.ReSet();
                entries.ReSet();
                exits.ReSet();
                m_sHitOrdinals.clear();
                m_sStepHits.clear();
                GKGRID_FAIL(1006);
            }
            GkGridElement** const h = hits.GetDataArray();
            double* const en = entries.GetDataArray();
            double* const ex = exits.GetDataArray();
            for (unsigned long i = 0; i < n; ++i) {
                StepHit const& k = m_sStepHits[i];
                h[i] = k.m_pElement;
                en[i] = k.m_dEntry;
                ex[i] = k.m_dExit;
                m_sHitOrdinals[i] = k.m_ulOrdinal;
            }
            m_sStepHits.clear();
        }
        if (!advance()) {
            done = 1;
            return 1000;
        }
        if (hits.GetSize())
            return 1000;
    }
}
