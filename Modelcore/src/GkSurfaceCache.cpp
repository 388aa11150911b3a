#include "GkSurfaceCache.h"
#include "GkSurfaceCacheDeferredInternal.h"
#include "GkSurfaceTreeWalkInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "gkos_math.h"
#include "my_nurbs_srf.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The patch nodes of a deferred tree (see GkSurfaceCache::BuildDeferredTree).
struct GkDeferredPatches {
    enum State { WAITING, SPLIT, EXACT };
    struct Patch {
        GkExtent3d own;     // the box the node keeps as a leaf
        GkExtent3d corners; // a top patch's corner points', which its subdivision keeps
        State state = WAITING; // EXACT: its box is the whole build's
    };
    std::unordered_map<const GkTreeNode*, Patch> patches;
    // How far a box of the subdivision may stray from its patch's box: the
    // halves of a net with positive weights lie in the hull of its points
    // but for the rounding of each step, which this bounds many thousand
    // times over.
    double slack = 0.0;
    // The surface's analysis of its knots (GkSurface::CalculateContinuities)
    // waits until a search reads a code from it: the top patches' sides hold
    // GK_CONTINUITY_UNUSED_4 meanwhile, and each top patch its place in the
    // grid, which its halves' sides from it share.
    int codesPending = 0;
    std::unordered_map<const GkTreeNode*, std::pair<unsigned long, unsigned long>> grid;
};

namespace {

const double my_pi = 3.141592653589793;
const double my_no_weight = -DBL_MAX;

unsigned long my_round8(unsigned long n)
{
    return (n + 7) & ~7UL;
}

// Bytes of the patch header in front of its record.
unsigned long my_patch_header_size()
{
    return my_round8(sizeof(GkBezierPatch));
}

// The next patch of a pool whose blocks are not cleared, its header zero as a
// cleared block would give it. The Bezier record behind the header is laid
// out and filled whole by the split that makes the patch.
GkBezierPatch* my_new_patch(GkMemBlockMgr& pool)
{
    void* element = pool.GetNewElement();
    if (element) {
#if defined(__SSE2__)
        // Cleared sixteen bytes at a time in line: the string instruction the
        // library call becomes at this size costs more to start than the
        // stores do.
        char* const bytes = static_cast<char*>(element);
        const __m128i zero = _mm_setzero_si128();
        constexpr size_t whole = sizeof(GkBezierPatch) / 16 * 16;
#pragma GCC unroll 32
        for (size_t k = 0; k < whole; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + k), zero);
        if (whole < sizeof(GkBezierPatch))
            memset(bytes + whole, 0, sizeof(GkBezierPatch) - whole);
#else
        memset(element, 0, sizeof(GkBezierPatch));
#endif
    }
    return static_cast<GkBezierPatch*>(element);
}

GkVector3d my_euclidean(const qd_cpoint& p)
{
    if (p.w == my_no_weight)
        return GkVector3d(p.x, p.y, p.z == DBL_MAX ? 0.0 : p.z);
    return GkVector3d(p.x / p.w, p.y / p.w, p.z == DBL_MAX ? 0.0 : p.z / p.w);
}

GkExtent2d my_record_domain(const qd_surface* record)
{
    const qd_knotvector* ku = record->knotvector_u;
    const qd_knotvector* kv = record->knotvector_v;
    return GkExtent2d(GkVector2d(ku->knots[0], kv->knots[0]), GkVector2d(ku->knots[ku->last], kv->knots[kv->last]));
}

double my_max_abs(const GkVector3d& p)
{
    double m = gkos_Fabs(p.x);
    if (gkos_Fabs(p.y) > m)
        m = gkos_Fabs(p.y);
    if (gkos_Fabs(p.z) > m)
        m = gkos_Fabs(p.z);
    return m;
}

// The box and the oriented box of a record's control net, which hold the
// patch (a positive weighted patch lies in the hull of its net).
long my_net_boxes(const qd_surface* record, GkExtent3d* box, GkPseudoBox* oriented)
{
    GkVector3d p00, p10, p01, p11;
    return my_compute_partial_net_constants(record, 0, 0, (unsigned long)record->net->last_u,
                                            (unsigned long)record->net->last_v, box, oriented, p00, p10, p01, p11,
                                            nullptr, nullptr, nullptr, nullptr);
}

long my_create_bezier_patch_block(const qd_surface* surface, GkMemBlockMgr& block, unsigned long& nu,
                                  unsigned long& nv, GkTA<void*>& records, const GkContext* context)
{
    int cu = 0, cv = 0;
    if (qd_N_kntnsp(surface->knotvector_u, surface->degree_u, &cu) != 0 ||
        qd_N_kntnsp(surface->knotvector_v, surface->degree_v, &cv) != 0 || cu <= 0 || cv <= 0) {
        GK_REPORT(1001);
        return 1001;
    }
    nu = (unsigned long)cu;
    nv = (unsigned long)cv;
    const short du = surface->degree_u, dv = surface->degree_v;
    unsigned long size = my_patch_header_size() + my_compute_nurb_surface_size(du, dv, 2 * du + 1, 2 * dv + 1);
    // The subdivision takes its patches from this pool too: a surface of a
    // few spans (a rounded corner has one) grows hundreds, and blocks sized
    // for its top patches alone cost a heap call every few splits. Blocks
    // are not cleared, so the room a surface never splits into is never
    // touched: each patch is cleared as it is handed out (see my_new_patch).
    const unsigned long perBlock = 30;
    block.Initialize(size, perBlock, context);
    block.SetClearBlocks(0);
    records.SetSize(nu * nv);
    for (unsigned long i = 0; i < nu * nv; ++i) {
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(block.GetAt(i));
        if (!patch) {
            GK_REPORT(1001);
            return 1001;
        }
        memset(static_cast<void*>(patch), 0, size);
        qd_surface* record = patch->GetBezierPtr();
        if (my_init_nurb_surface_memory(record, du, dv, du, dv, 2 * du + 1, 2 * dv + 1) != 0) {
            GK_REPORT(1001);
            return 1001;
        }
        records[i] = record;
    }
    if (my_N_toosdc(surface, records, context ? context->GetMemPool() : nullptr) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// The bicubic Hermite patch of the surface over the box into a laid-out
// bicubic record.
long my_compute_bezier_approximation(const GkSurface& surface, const GkExtent2d& box, qd_surface* record)
{
    GkVector2d size = box.GetSize();
    const double du = size.x, dv = size.y;
    const GkVector2d lo = box.GetMin(), hi = box.GetMax();
    for (int k = 0; k < 8; ++k) {
        record->knotvector_u->knots[k] = k < 4 ? lo.x : hi.x;
        record->knotvector_v->knots[k] = k < 4 ? lo.y : hi.y;
    }
    record->knotvector_u->last = 7;
    record->knotvector_v->last = 7;
    qd_cpoint** P = record->net->rows;
    auto put = [&](int i, int j, const GkVector3d& p) { P[i][j] = {p.x, p.y, p.z, my_no_weight}; };
    auto get = [&](int i, int j) { return GkVector3d(P[i][j].x, P[i][j].y, P[i][j].z); };
    // Corners in this order; atU / atV: 0 the minimum, 1 the maximum.
    const int corners[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
        const int atU = corners[c][0], atV = corners[c][1];
        GkVector2d uv(atU ? hi.x : lo.x, atV ? hi.y : lo.y);
        GkVector3d out[4];
        long status = surface.Evaluate(uv, 1, 1, 1, 1, 0, out);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d C = out[0], a = out[2] * du, b = out[1] * dv, t = out[3] * (du * dv);
        GkSurfParamType direction = 0;
        if (surface.IsSingularity(uv, direction)) {
            GkVector2d alongU(uv.x + (atU ? -1e-6 : 1e-6) * du, uv.y);
            GkVector2d alongV(uv.x, uv.y + (atV ? -1e-6 : 1e-6) * dv);
            status = surface.Evaluate(alongU, 1, 1, 1, 1, 0, out);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            a = out[2] * du;
            GkVector3d t1 = out[3] * (du * dv);
            status = surface.Evaluate(alongV, 1, 1, 1, 1, 0, out);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            b = out[1] * dv;
            t = (t1 + out[3] * (du * dv)) / 2.0;
        }
        const int i0 = atU ? 3 : 0, i1 = atU ? 2 : 1, j0 = atV ? 3 : 0, j1 = atV ? 2 : 1;
        const double su = atU ? -1.0 : 1.0, sv = atV ? -1.0 : 1.0;
        put(i0, j0, C);
        put(i1, j0, C + a * (su / 3.0));
        put(i0, j1, C + b * (sv / 3.0));
        put(i1, j1, get(i1, j0) + get(i0, j1) - C + t * (su * sv / 9.0));
    }
    return 1000;
}

// Side continuity of an approximated grid: the knot's entry when the side
// lies on a knot value, otherwise no knot.
GkContinuityType my_side_code(const GkTA<double>& knots, const GkTA<GkContinuityType>* codes, double value)
{
    for (unsigned long i = 0; codes && i < knots.GetSize() && i < codes->GetSize(); ++i)
        if (gkos_Fabs(knots[i] - value) <= 1e-12 * (1.0 + gkos_Fabs(value)))
            return codes->GetAt(i);
    return GK_CONTINUITY_NO_KNOT;
}

void my_equal_parts(GkTA<double>& values)
{
    if (values.GetSize() <= 5)
        return;
    double first = values[0], last = values[values.GetSize() - 1];
    values.ReSet();
    for (int k = 0; k < 5; ++k)
        values.Add(first + (last - first) * (k / 5.0));
    values.Add(last);
}

long my_create_approximate_bezier_patch_block(const GkSurface& surface, GkMemBlockMgr& block, unsigned long& nu,
                                              unsigned long& nv, GkTA<void*>& records, const GkContext* context,
                                              GkTA<double>& uValues, GkTA<double>& vValues)
{
    long status = surface.GetKnots(0, uValues, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = surface.GetKnots(1, vValues, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    my_equal_parts(uValues);
    my_equal_parts(vValues);
    if (uValues.GetSize() < 2 || vValues.GetSize() < 2) {
        GK_REPORT(1001);
        return 1001;
    }
    nu = uValues.GetSize() - 1;
    nv = vValues.GetSize() - 1;
    unsigned long size = my_patch_header_size() + my_compute_nurb_surface_size(3, 3, 7, 7);
    unsigned long perBlock = nu * nv + 16;
    perBlock = perBlock < 30 ? 30 : (perBlock > 100 ? 100 : perBlock);
    block.Initialize(size, perBlock, context);
    records.SetSize(nu * nv);
    unsigned long c = 0;
    for (unsigned long iu = 0; iu < nu; ++iu) {
        for (unsigned long iv = 0; iv < nv; ++iv, ++c) {
            GkBezierPatch* patch = static_cast<GkBezierPatch*>(block.GetAt(c));
            if (!patch) {
                GK_REPORT(1001);
                return 1001;
            }
            qd_surface* record = patch->GetBezierPtr();
            if (my_init_nurb_surface_memory(record, 3, 3, 3, 3, 7, 7) != 0) {
                GK_REPORT(1001);
                return 1001;
            }
            GkExtent2d box(GkVector2d(uValues[iu], vValues[iv]), GkVector2d(uValues[iu + 1], vValues[iv + 1]));
            // A patch whose approximation failed must not stand in the tree.
            status = my_compute_bezier_approximation(surface, box, record);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            records[c] = record;
        }
    }
    return 1000;
}

// The parametric continuity at each distinct knot from its multiplicity m in
// degree p: C(p - m) inside, a gap at both ends.
void my_knot_continuities(const qd_knotvector* knots, short degree, GkTA<GkContinuityType>& codes)
{
    codes.ReSet();
    const int last = knots->last;
    int i = 0;
    while (i <= last) {
        int j = i;
        while (j + 1 <= last && gkos_Fabs(knots->knots[j + 1] - knots->knots[i]) <= 1e-12)
            ++j;
        const int multiplicity = j - i + 1;
        GkContinuityType code;
        if (i == 0 || j == last)
            code = GK_CONTINUITY_GAP;
        else if (degree - multiplicity >= 2)
            code = GK_CONTINUITY_SECOND_DERIVATIVE;
        else if (degree - multiplicity == 1)
            code = GK_CONTINUITY_FIRST_DERIVATIVE;
        else
            code = GK_CONTINUITY_POSITION;
        codes.Add(code);
        i = j + 1;
    }
}

// The surface of the cache whose tree holds the node.
const GkSurface* my_get_original_surface(const GkTreeNode& node)
{
    GkObject* owner = node.m_pOwnerTree ? node.m_pOwnerTree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100)) {
        GK_REPORT(1001);
        return nullptr;
    }
    return static_cast<GkSurfaceCache*>(owner)->GetSurface();
}

} // namespace

// ---------------------------------------------------------------------------
// GkBezierPatch

qd_surface* GkBezierPatch::GetBezierPtr()
{
    return reinterpret_cast<qd_surface*>(reinterpret_cast<char*>(this) + my_patch_header_size());
}

GkPseudoBox* GkBezierPatch::GetPseudoBox(const GkTreeNode* node)
{
    if (m_bPseudoBoxValid)
        return &m_sPseudoBox;
    if (node && node->m_lKind == GK_PATCH_NODE) {
        long status = my_net_boxes(GetBezierPtr(), nullptr, &m_sPseudoBox);
        if (status != 1000)
            GK_REPORT(status);
        m_bPseudoBoxValid = 1;
    } else {
        GK_REPORT(1001);
    }
    return &m_sPseudoBox;
}

namespace {

// The side record of a patch of a node of a cache's tree (null for a node
// outside any cache, which has nowhere to keep one).
GkPatchSideRecord* my_side_record(GkBezierPatch& patch, const GkTreeNode* node)
{
    if (patch.m_pSide)
        return patch.m_pSide;
    GkObject* owner = node && node->m_pOwnerTree ? node->m_pOwnerTree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(owner)->GetSideRecord(&patch);
}

// What a patch without a side record reads: the zero state, as the pool hands
// records out. A failed search for a side record also gets it (zeroed again
// first), in its own thread.
alignas(GkPatchSideRecord) thread_local unsigned char my_no_side_bytes[sizeof(GkPatchSideRecord)];

GkPatchSideRecord& my_no_side_record()
{
    return *reinterpret_cast<GkPatchSideRecord*>(my_no_side_bytes);
}

} // namespace

const GkPatchMiddle& GkBezierPatch::GetMiddle() const
{
    return m_pSide ? m_pSide->m_sMiddle : my_no_side_record().m_sMiddle;
}

GkPolarBox* GkBezierPatch::GetPolarBox(const GkTreeNode* node)
{
    if (m_bPolarBoxValid)
        return &m_pSide->m_sPolarBox;
    GkPatchSideRecord* side = my_side_record(*this, node);
    if (!side) {
        GK_REPORT(1001);
        memset(static_cast<void*>(my_no_side_bytes), 0, sizeof my_no_side_bytes);
        return &my_no_side_record().m_sPolarBox;
    }
    if (node && node->m_lKind == GK_PATCH_NODE) {
        const GkSurface* surface = my_get_original_surface(*node);
        GkBSplineSurface view(GetBezierPtr(), 1);
        view.OnStack(surface ? surface->GetContext() : nullptr);
        m_bPolarBoxValid = 1;
        long status = view.CalculateBoundingBox(my_record_domain(GetBezierPtr()), nullptr, nullptr, &side->m_sPolarBox);
        if (status != 1000)
            GK_REPORT(status);
    } else if (node && node->m_lKind == GK_UPPER_TREE_NODE && node->m_pChild1 && node->m_pChild2) {
        GkPolarBox* a = static_cast<GkBezierPatch*>(node->m_pChild1->m_pObject)->GetPolarBox(node->m_pChild1);
        GkPolarBox* b = static_cast<GkBezierPatch*>(node->m_pChild2->m_pObject)->GetPolarBox(node->m_pChild2);
        m_bPolarBoxValid = 1;
        long status = a->Union(*b, side->m_sPolarBox);
        if (status != 1000)
            GK_REPORT(status);
    } else {
        GK_REPORT(1001);
    }
    return &side->m_sPolarBox;
}

namespace {

// A pool record of held points: the points (what the measures get), then the
// patch holding them, so that letting the pool go visits the holders alone.
struct my_HeldRecord {
    my_NetPoints points;
    GkBezierPatch* holder;
};

constexpr unsigned long my_held_per_block = 64;

// The pool lays its records out one after another at their size raised to a
// multiple of 8: at this size, record i of a block is at i * sizeof.
static_assert(sizeof(my_HeldRecord) % 8 == 0, "held records are walked at their own size");

} // namespace

my_NetPoints* GkSurfaceCache::my_NewHeldNetPoints(GkBezierPatch* patch)
{
    if (m_sNetPointsPool.GetNumActiveElements() == 0) {
        m_sNetPointsPool.Initialize(sizeof(my_HeldRecord), my_held_per_block, GetContext());
        // Each record's count is cleared as it is handed out: the points
        // behind it are unread until written.
        m_sNetPointsPool.SetClearBlocks(0);
    }
    my_HeldRecord* held = static_cast<my_HeldRecord*>(m_sNetPointsPool.GetNewElement());
    if (!held) {
        patch->m_pNetPoints = nullptr;
        return nullptr;
    }
    held->points.count = 0;
    held->holder = patch;
    patch->m_pNetPoints = &held->points;
    return &held->points;
}

void GkSurfaceCache::my_ReleaseHeldNetPoints()
{
    const unsigned long count = m_sNetPointsPool.GetNumActiveElements();
    if (count == 0)
        return;
    for (unsigned long first = 0, b = 0; first < count; first += my_held_per_block, ++b) {
        my_HeldRecord* block = static_cast<my_HeldRecord*>(m_sNetPointsPool.GetOrCreateElementBlock(b));
        if (!block) {
            // Not had (the records handed out lie in blocks made): no
            // patch may keep a record of the pool let go.
            GkTA<void*> patches(0, nullptr, 0);
            patches.SetContext(GetContext());
            m_sPatchPool.GetActiveElements(patches);
            for (unsigned long k = 0; k < patches.GetSize(); ++k)
                static_cast<GkBezierPatch*>(patches[k])->m_pNetPoints = nullptr;
            break;
        }
        const unsigned long n = count - first < my_held_per_block ? count - first : my_held_per_block;
        for (unsigned long i = 0; i < n; ++i)
            block[i].holder->m_pNetPoints = nullptr;
    }
    m_sNetPointsPool.ReSet();
}

GkPatchSideRecord* GkSurfaceCache::GetSideRecord(GkBezierPatch* patch)
{
    if (!patch)
        return nullptr;
    if (patch->m_pSide)
        return patch->m_pSide;
    if (m_sSidePool.GetNumActiveElements() == 0) {
        // Blocks are cleared whole: a cache of a few patches (a plane has
        // one) asks for room for those alone, not for 32 records.
        unsigned long perBlock = m_sPatchPool.GetNumActiveElements();
        if (perBlock == 0 || perBlock > 32)
            perBlock = 32;
        m_sSidePool.Initialize(sizeof(GkPatchSideRecord), perBlock, GetContext());
    }
    void* element = m_sSidePool.GetNewElement();
    if (!element) {
        GK_REPORT(1001);
        return nullptr;
    }
    // Blocks arrive cleared; a record is handed out once per pool reset.
    patch->m_pSide = static_cast<GkPatchSideRecord*>(element);
    return patch->m_pSide;
}

// ---------------------------------------------------------------------------
// GkSurfaceCache: construction, the patch tree and its queries

GkSurfaceCache::GkSurfaceCache(const GkSurface& surface, const GkExtent2d& domain, double chordTolerance,
                               double angleTolerance, double maxAspectRatio, double maxEdgeLength,
                               double minEdgeLength, double minDomainFraction)
    : m_eTessAlgorithm(0), m_lNumAltCaches(0), m_pAltCaches{nullptr, nullptr, nullptr, nullptr, nullptr},
      m_pTree(nullptr), m_pSurface(&surface), m_sUVDomain(domain), m_pUContinuities(nullptr),
      m_pVContinuities(nullptr), m_lBezierRecordSize(0), m_lPatchElementSize(0), m_lNumUPatches(0),
      m_lNumVPatches(0), m_dChordTolerance(chordTolerance), m_dAngleTolerance(angleTolerance),
      m_dMaxAspectRatio(maxAspectRatio), m_dMaxEdgeLength(maxEdgeLength), m_dMinEdgeLength(minEdgeLength),
      m_dMinDomainFraction(minDomainFraction), m_dIsoBoundaryTolerance(0.0), m_dFlatAngleLimit(30.0),
      m_bFlatRegionFound(0), m_dTrimSubdivisionFactor(20.0),
      m_pIsoBoundaryCurves{nullptr, nullptr, nullptr, nullptr}, m_sSplitSurfaces(0, nullptr, 0),
      m_sBoundaryPlanes(&surface, domain), m_bTrimsImplanted(0), m_bStale(0), m_bProcessBoundaryCurves(1),
      m_bUseTrims(0), m_bContainmentMarked(0), m_sMinDomainSize(1e20, 1e20), m_pUntestedOutside(nullptr),
      m_bKnotContinuitiesOnly(0), m_pDeferred(nullptr)
{
    // A cache made on the stack gets its context only after construction:
    // what is made here lives in the surface's context.
    const GkContext* context = surface.GetContext();
    m_sSplitSurfaces.SetContext(context);
    if (context) {
        m_pUContinuities = new (*context) GkTA<GkContinuityType>(*context);
        // No destructor runs for a cache whose construction throws.
        try {
            m_pVContinuities = new (*context) GkTA<GkContinuityType>(*context);
        } catch (...) {
            delete m_pUContinuities;
            throw;
        }
    } else {
        m_pUContinuities = new GkTA<GkContinuityType>(0, nullptr, 0);
        m_pVContinuities = new GkTA<GkContinuityType>(0, nullptr, 0);
    }
    unsigned long du = surface.GetDegree(0), dv = surface.GetDegree(1);
    m_lBezierRecordSize = (long)my_compute_nurb_surface_size((int)du, (int)dv, (int)(2 * du + 1), (int)(2 * dv + 1));
    m_lPatchElementSize = (long)(my_patch_header_size() + (unsigned long)m_lBezierRecordSize);
}

GkSurfaceCache::~GkSurfaceCache()
{
    delete m_pTree;
    m_pTree = nullptr;
    delete m_pDeferred;
    m_pDeferred = nullptr;
    delete m_pUContinuities;
    delete m_pVContinuities;
    m_pUContinuities = m_pVContinuities = nullptr;
    for (int i = 0; i < 4; ++i) {
        delete m_pIsoBoundaryCurves[i];
        m_pIsoBoundaryCurves[i] = nullptr;
    }
    for (unsigned long i = 0; i < m_lNumAltCaches && i < 5; ++i) {
        delete m_pAltCaches[i];
        m_pAltCaches[i] = nullptr;
    }
    m_lNumAltCaches = 0;
    for (unsigned long i = 0; i < m_sSplitSurfaces.GetSize(); ++i)
        delete m_sSplitSurfaces[i];
    m_sSplitSurfaces.SetSize(0);
}

long GkSurfaceCache::PointTest(const GkVector2d&, int& inside)
{
    inside = 1;
    return 1000;
}

long GkSurfaceCache::PointClassify(const GkVector2d&, GkPointClassType&, GkObject*&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkSurfaceCache::GetMemoryUsed() const
{
    // The patches' side records and held net points are part of what the
    // patches hold, kept apart from them.
    long bytes = (long)(m_sPatchPool.GetMemoryUsed() + m_sNodeDataPool.GetMemoryUsed() +
                        m_sTrimPoolA.GetMemoryUsed() + m_sTrimPoolB.GetMemoryUsed() +
                        m_sSidePool.GetMemoryUsed() + m_sNetPointsPool.GetMemoryUsed()) +
                 (long)sizeof(GkSurfaceCache);
    if (m_pTree)
        bytes += (long)m_pTree->GetNodeAllocator().GetMemoryUsed() + (long)sizeof(GkTree);
    return bytes;
}

void GkSurfaceCache::Dump() const
{
    char text[128];
    long nodes = m_pTree ? (long)m_pTree->GetNodeAllocator().GetNumActiveElements() : 0;
    snprintf(text, sizeof text, "GkSurfaceCache = , Number of Nodes = %ld", nodes);
    gkos_WriteBuffer(text);
    gkos_WriteBuffer("\n");
}

void GkSurfaceCache::SetTrimSubdivisionFactor(double factor)
{
    m_dTrimSubdivisionFactor = factor > 100.0 ? 100.0 : (factor < 10.0 ? 10.0 : factor);
}

void GkSurfaceCache::UpdateMinDomainSize(const GkExtent2d& box)
{
    GkVector2d size = box.GetSize();
    if (size.x < m_sMinDomainSize.x)
        m_sMinDomainSize.x = size.x;
    if (size.y < m_sMinDomainSize.y)
        m_sMinDomainSize.y = size.y;
}

GkTreeNode* GkSurfaceCache::my_NewNode(GkTree* tree)
{
    void* element = tree->GetNodeAllocator().GetNewElement();
    if (!element)
        return nullptr;
    GkTreeNode* node = new (element) GkTreeNode();
    node->m_pOwnerTree = tree;
    return node;
}

namespace {

// Whether the tolerance test of a cache's patches measures the turning of
// about every patch (that of a cache of a surface alone does, of each patch
// whose thickness is within the chord): it is then measured with the boxes,
// with the flatness, from the same points.
int my_turning_with_boxes(const GkSurfaceCache& cache)
{
    // A tessellation's cache (which takes its knots' codes alone) is let go
    // before its type is asked.
    return !cache.m_bKnotContinuitiesOnly && cache.GetType() == 15100 &&
           cache.m_dAngleTolerance * 180.0 / my_pi > 1e-12;
}

} // namespace

long GkSurfaceCache::my_SetPatchBoxes(GkTreeNode* node, GkBezierPatch* patch, int withTurning, int extentOnly)
{
    patch->m_bPolarBoxValid = 0;
    patch->m_bNetFlatnessValid = 0;
    patch->m_bMeasureHalves = 0;
    patch->m_bNetThicknessValid = 0;
    patch->m_sNetMeasures = my_NetMeasureMemo{};
    // The held points, if any, are the patch's current net's (its callers
    // let go of those of a net before it changes).
    patch->m_dNetWithinChord = 0.0;
    long status;
    if (extentOnly && m_pSurface && m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        // A patch no test will read: whoever asks its measures later
        // measures them then, from the same net.
        status = my_compute_net_extent(patch->GetBezierPtr(), node->m_sBox);
        patch->m_bPseudoBoxValid = 0;
    } else if (m_pSurface && m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        // The chord test of the node reads the flatness of the same net:
        // it is measured while the net's points are at hand. The oriented
        // box is read only of nodes that are split further (and by
        // searches), and made when first asked (GetPseudoBox).
        // A patch whose turning its test will measure gets it here too, from
        // the same points (the memo's own measure, bit for bit).
        // A net well inside the chord cannot fail the chord test: only its
        // extent is taken (most patches of a small curved face, split for
        // their turning alone).
        // Otherwise the memo keeps the flatness, which a later measure of
        // the turning does not scan again.
        int decisive = 0, within = 0;
        status = my_compute_net_boxes_and_flatness(patch->GetBezierPtr(), &node->m_sBox, nullptr,
                                                   patch->m_aNetFlatness[0], patch->m_aNetFlatness[1], decisive,
                                                   &patch->m_sNetMeasures,
                                                   m_dChordTolerance > 1e-12 ? m_dChordTolerance : 0.0, &within,
                                                   !withTurning, HeldNetPoints(patch));
        patch->m_bNetFlatnessValid = status == 1000 && decisive;
        if (status == 1000 && within)
            patch->m_dNetWithinChord = m_dChordTolerance;
        patch->m_bPseudoBoxValid = 0;
    } else {
        status = my_net_boxes(patch->GetBezierPtr(), &node->m_sBox, &patch->m_sPseudoBox);
        patch->m_bPseudoBoxValid = 1;
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkSurfaceCache::BuildTree()
{
    GkTreeNode* leavesBuffer[64];
    GkTA<GkTreeNode*> leaves(64, leavesBuffer, 0);
    leaves.SetContext(GetContext());
    long status = BuildTreeBase(leaves);
    if (status == 1000)
        status = BuildTreeTop(leaves);
    if (status != 1000) {
        // A tree without a top node must never be handed out.
        delete m_pTree;
        m_pTree = nullptr;
        GK_REPORT(status);
        return status;
    }
    my_ReleaseHeldNetPoints();
    return 1000;
}

long GkSurfaceCache::BuildTreeBase(GkTA<GkTreeNode*>& leaves)
{
    const GkContext* context = GetContext();
    delete m_pTree;
    m_pTree = context ? new (*context) GkTree(this) : new GkTree(this);
    // Patches of an earlier, failed build are not referenced any more.
    m_sPatchPool.ReSet();
    m_sNodeDataPool.ReSet();
    m_sSidePool.ReSet();
    m_sNetPointsPool.ReSet();

    // A surface has a few patches, rarely hundreds: the list starts on the
    // stack.
    void* recordsBuffer[256];
    GkTA<void*> records(256, recordsBuffer, 0);
    records.SetContext(context);
    GkTA<double> uValues(0, nullptr, 0), vValues(0, nullptr, 0);
    uValues.SetContext(context);
    vValues.SetContext(context);
    int exact = m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE);
    long status;
    if (exact) {
        const GkBSplineSurface* nurb = static_cast<const GkBSplineSurface*>(m_pSurface);
        status = nurb->EnsureNet();
        const qd_surface* record = static_cast<const qd_surface*>(nurb->GetQdNurbPointer());
        if (status == 1000 && !record)
            status = 1006;
        if (status == 1000)
            status = my_create_bezier_patch_block(record, m_sPatchPool, m_lNumUPatches, m_lNumVPatches, records,
                                                  context);
    } else {
        status = my_create_approximate_bezier_patch_block(*m_pSurface, m_sPatchPool, m_lNumUPatches,
                                                          m_lNumVPatches, records, context, uValues, vValues);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_pTree->GetNodeAllocator().Initialize(sizeof(GkTreeNode), 30, context);
    // Every node is constructed in place, which sets all its members.
    m_pTree->GetNodeAllocator().SetClearBlocks(0);

    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    if (exact && m_bKnotContinuitiesOnly) {
        // Iso curves cut and classified at every knot of every surface
        // tessellated were a sizeable part of a face's tree, for codes
        // nothing of a tessellation reads.
        const qd_surface* record =
            static_cast<const qd_surface*>(static_cast<const GkBSplineSurface*>(m_pSurface)->GetQdNurbPointer());
        my_knot_continuities(record->knotvector_u, record->degree_u, *m_pUContinuities);
        my_knot_continuities(record->knotvector_v, record->degree_v, *m_pVContinuities);
        status = 1000;
    } else if (exact && m_lNumUPatches == 1 && m_lNumVPatches == 1) {
        // One span each way: the only knots are the clamped ends, code 1
        // whatever the surface's analysis (iso curves at three places each
        // way) would find, and the knot vectors give them at once.
        const qd_surface* record =
            static_cast<const qd_surface*>(static_cast<const GkBSplineSurface*>(m_pSurface)->GetQdNurbPointer());
        my_knot_continuities(record->knotvector_u, record->degree_u, *m_pUContinuities);
        my_knot_continuities(record->knotvector_v, record->degree_v, *m_pVContinuities);
        status = 1000;
    } else if (exact && m_pDeferred) {
        m_pDeferred->codesPending = 1;
        status = 1000;
    } else {
        status = m_pSurface->CalculateContinuities(0, overall, *m_pUContinuities);
        if (status == 1000)
            status = m_pSurface->CalculateContinuities(1, overall, *m_pVContinuities);
    }
    if (status != 1000 && exact) {
        // Without the surface's own analysis the knot multiplicities still
        // give a safe lower bound.
        const qd_surface* record =
            static_cast<const qd_surface*>(static_cast<const GkBSplineSurface*>(m_pSurface)->GetQdNurbPointer());
        my_knot_continuities(record->knotvector_u, record->degree_u, *m_pUContinuities);
        my_knot_continuities(record->knotvector_v, record->degree_v, *m_pVContinuities);
        status = 1000;
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!exact) {
        // The grid's lines need not lie on knots: look the values up.
        status = m_pSurface->GetKnots(0, uValues, nullptr);
        if (status == 1000)
            status = m_pSurface->GetKnots(1, vValues, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    auto code = [](const GkTA<GkContinuityType>* codes, unsigned long index) {
        return codes && index < codes->GetSize() ? codes->GetAt(index) : GK_CONTINUITY_NO_KNOT;
    };

    leaves.ReSet();
    const int turning = my_turning_with_boxes(*this);
    const unsigned long nu = m_lNumUPatches, nv = m_lNumVPatches;
    unsigned long c = 0;
    for (unsigned long iu = 0; iu < nu; ++iu) {
        for (unsigned long iv = 0; iv < nv; ++iv, ++c) {
            GkBezierPatch* patch = GetPatchAt(iu, iv);
            void* element = m_pTree->GetNodeAllocator().GetAt(c);
            if (!patch || !element) {
                GK_REPORT(1001);
                return 1001;
            }
            GkTreeNode* node = new (element) GkTreeNode();
            leaves.Add(node);
            GkExtent2d box = my_record_domain(patch->GetBezierPtr());
            if (exact && m_pDeferred && m_pDeferred->codesPending) {
                for (int side = 0; side < 4; ++side)
                    patch->m_aSideContinuity[side] = GK_CONTINUITY_UNUSED_4;
                m_pDeferred->grid[node] = std::make_pair(iu, iv);
            } else if (exact) {
                patch->m_aSideContinuity[0] = code(m_pUContinuities, iu);
                patch->m_aSideContinuity[1] = code(m_pUContinuities, iu + 1);
                patch->m_aSideContinuity[2] = code(m_pVContinuities, iv);
                patch->m_aSideContinuity[3] = code(m_pVContinuities, iv + 1);
            } else {
                patch->m_aSideContinuity[0] = my_side_code(uValues, m_pUContinuities, box.GetMin().x);
                patch->m_aSideContinuity[1] = my_side_code(uValues, m_pUContinuities, box.GetMax().x);
                patch->m_aSideContinuity[2] = my_side_code(vValues, m_pVContinuities, box.GetMin().y);
                patch->m_aSideContinuity[3] = my_side_code(vValues, m_pVContinuities, box.GetMax().y);
            }
            patch->m_eSplitDir = 0;
            patch->m_sUVBox = box;
            patch->m_lMark = 0;
            patch->m_eClass = GK_NODE_NOT_CLASSIFIED;
            patch->m_pClassFace = nullptr;
            patch->m_lTrimData1 = patch->m_lTrimData2 = 0;
            patch->m_pSurface = nullptr;
            patch->m_sVertexList.Init();
            patch->m_sCurveList.Init();
            // A deferred patch is tested only when a search first reaches
            // it, and measured then.
            if (patch->m_pNetPoints)
                patch->m_pNetPoints->count = 0;
            status = my_SetPatchBoxes(node, patch, turning,
                                      (m_pDeferred && exact) ||
                                          (m_pUntestedOutside && patch->m_sUVBox.AreDisjoint(*m_pUntestedOutside)));
            if (status != 1000)
                return status;
            node->m_lKind = GK_PATCH_NODE;
            node->m_pObject = patch;
            node->m_pOwnerTree = m_pTree;
        }
    }
    // A deferred tree subdivides each patch when a search first reaches it.
    for (unsigned long k = 0; !m_pDeferred && k < nu * nv; ++k) {
        status = SubdivideToTolerances(m_pTree, static_cast<GkTreeNode*>(m_pTree->GetNodeAllocator().GetAt(k)));
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkSurfaceCache::BuildTreeTop(GkTA<GkTreeNode*>& leaves)
{
    const GkContext* context = GetContext();
    unsigned long perBlock = m_lNumUPatches * m_lNumVPatches + 10;
    perBlock = perBlock > 100 ? 100 : (perBlock < 30 ? 30 : perBlock);
    if (m_sNodeDataPool.GetNumActiveElements() == 0)
        m_sNodeDataPool.Initialize(sizeof(GkPatchNodeData), perBlock, context);
    unsigned long nu = m_lNumUPatches, nv = m_lNumVPatches;
    if (!m_pTree || leaves.GetSize() != nu * nv || nu * nv == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    GkTA<GkTreeNode*> current(0, nullptr, 0), next(0, nullptr, 0);
    current.SetContext(context);
    next.SetContext(context);
    current.Append(leaves);
    auto join = [&](GkTreeNode* a, GkTreeNode* b, GkSurfParamType direction) -> long {
        GkTreeNode* node = my_NewNode(m_pTree);
        GkBezierPatch* record = my_new_patch(m_sPatchPool);
        if (!node || !record) {
            GK_REPORT(1001);
            return 1001;
        }
        a->m_sBox.Union(b->m_sBox, node->m_sBox);
        node->m_pChild1 = a;
        node->m_pChild2 = b;
        a->m_pParent = node;
        b->m_pParent = node;
        node->m_lKind = GK_UPPER_TREE_NODE;
        node->m_pObject = record;
        record->m_eSplitDir = direction;
        const GkPatchNodeData* ra = static_cast<const GkPatchNodeData*>(a->m_pObject);
        const GkPatchNodeData* rb = static_cast<const GkPatchNodeData*>(b->m_pObject);
        ra->m_sUVBox.Union(rb->m_sUVBox, record->m_sUVBox);
        next.Add(node);
        return 1000;
    };
    while (nu >= 2 || nv >= 2) {
        int alongV;
        if (nu == 1)
            alongV = 1;
        else if (nv == 1)
            alongV = 0;
        else if (m_pDeferred) {
            long const status = my_deferred_join_direction(current[0], current[1], current[nv], alongV);
            if (status != 1000)
                return status;
        } else {
            GkExtent3d A, B;
            current[0]->m_sBox.Union(current[1]->m_sBox, A);
            current[0]->m_sBox.Union(current[nv]->m_sBox, B);
            alongV = B.GetSize().LengthSquared() > A.GetSize().LengthSquared();
        }
        next.ReSet();
        if (alongV) {
            for (unsigned long i = 0; i < nu; ++i) {
                for (unsigned long l = 1; l < nv; l += 2) {
                    long status = join(current[i * nv + l - 1], current[i * nv + l], 1);
                    if (status != 1000)
                        return status;
                }
                if (nv % 2)
                    next.Add(current[i * nv + nv - 1]);
            }
            nv = (nv + 1) / 2;
        } else {
            for (unsigned long i = 1; i < nu; i += 2)
                for (unsigned long k = 0; k < nv; ++k) {
                    long status = join(current[(i - 1) * nv + k], current[i * nv + k], 0);
                    if (status != 1000)
                        return status;
                }
            if (nu % 2)
                for (unsigned long k = 0; k < nv; ++k)
                    next.Add(current[(nu - 1) * nv + k]);
            nu = (nu + 1) / 2;
        }
        current.ReSet();
        current.Append(next);
    }
    m_pTree->SetTopNode(current[0]);
    return 1000;
}

// ---- the deferred tree ------------------------------------------------------

long GkSurfaceCache::BuildDeferredTree()
{
    delete m_pTree;
    m_pTree = nullptr;
    delete m_pDeferred;
    m_pDeferred = nullptr;
    // Approximated patches are not held by their nets.
    if (!m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 1001;
    m_pDeferred = new (std::nothrow) GkDeferredPatches;
    if (!m_pDeferred)
        return 1001;
    GkTreeNode* leavesBuffer[64];
    GkTA<GkTreeNode*> leaves(64, leavesBuffer, 0);
    leaves.SetContext(GetContext());
    long status = BuildTreeBase(leaves);
    if (status == 1000)
        status = my_defer_patches(leaves);
    if (status == 1000)
        status = BuildTreeTop(leaves);
    if (status != 1000) {
        delete m_pTree;
        m_pTree = nullptr;
        delete m_pDeferred;
        m_pDeferred = nullptr;
        return status;
    }
    return 1000;
}

long GkSurfaceCache::my_defer_patches(const GkTA<GkTreeNode*>& patches)
{
    double largest = 0.0, lightest = DBL_MAX, heaviest = 0.0;
    for (unsigned long k = 0; k < patches.GetSize(); ++k) {
        const GkTreeNode* node = patches[k];
        const qd_surface* record = static_cast<GkBezierPatch*>(node->m_pObject)->GetBezierPtr();
        if (!record || !record->net || !record->net->rows)
            return 1001;
        for (long i = 0; i <= record->net->last_u; ++i)
            for (long j = 0; j <= record->net->last_v; ++j) {
                double const w = record->net->rows[i][j].w;
                double const weight = w == my_no_weight ? 1.0 : w;
                if (!(weight > 0.0) || !(weight < 1e300))
                    return 1001;
                lightest = std::min(lightest, weight);
                heaviest = std::max(heaviest, weight);
            }
        const GkVector3d lo = node->m_sBox.GetMin(), hi = node->m_sBox.GetMax();
        for (double c : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) {
            if (!(std::fabs(c) < 1e100))
                return 1001;
            largest = std::max(largest, std::fabs(c));
        }
    }
    double const spread = heaviest / lightest;
    if (!(spread <= 1e3))
        return 1001;
    m_pDeferred->slack = 1e-9 * (1.0 + largest) * spread;
    for (unsigned long k = 0; k < patches.GetSize(); ++k) {
        GkTreeNode* node = patches[k];
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(node->m_pObject);
        GkDeferredPatches::Patch entry;
        entry.own = node->m_sBox;
        GkVector3d c0, c1, c2, c3;
        GkExtent2d recordBox;
        long const status = GetCorners(patch->GetBezierPtr(), patch->m_sUVBox, c0, c1, c2, c3, recordBox);
        if (status != 1000)
            return status;
        entry.corners = GkExtent3d(c0);
        entry.corners.AddPoint3d(c1);
        entry.corners.AddPoint3d(c2);
        entry.corners.AddPoint3d(c3);
        m_pDeferred->patches[node] = entry;
        // The sure box stands for the patch until it is subdivided.
        node->m_sBox.ExpandAbsolute(m_pDeferred->slack);
    }
    return 1000;
}

int GkSurfaceCache::IsDeferredPatch(const GkTreeNode* node) const
{
    if (!m_pDeferred)
        return 0;
    auto const found = m_pDeferred->patches.find(node);
    return found != m_pDeferred->patches.end() && found->second.state == GkDeferredPatches::WAITING;
}

long GkSurfaceCache::ExpandDeferredPatch(GkTreeNode* node)
{
    if (!m_pDeferred)
        return 1000;
    auto const found = m_pDeferred->patches.find(node);
    if (found == m_pDeferred->patches.end() || found->second.state != GkDeferredPatches::WAITING)
        return 1000;
    // SubdivideToTolerances one step at a time: the same test, the same
    // futility check and split, each half then waiting for its own.
    GkDeferredPatches::Patch& entry = found->second;
    int subdivide = 0;
    GkSurfParamType direction = 0;
    long status = TestAgainstTolerances(m_pTree, node, subdivide, direction);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (subdivide && m_bFlatRegionFound && (m_eTessAlgorithm == 0 || m_eTessAlgorithm == 2)) {
        // The block split of flat regions, never met by a patch node: the
        // whole subdivision at once.
        entry.state = GkDeferredPatches::EXACT;
        node->m_sBox = entry.own;
        status = SubdivideToTolerances(m_pTree, node);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    int futile = 0;
    if (subdivide) {
        status = my_split_is_futile(node, futile);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (!subdivide || futile) {
        entry.state = GkDeferredPatches::EXACT;
        node->m_sBox = entry.own;
        return 1000;
    }
    entry.state = GkDeferredPatches::SPLIT;
    status = SubdivideNode(node, direction, 0);
    m_bFlatRegionFound = 0;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const slack = m_pDeferred->slack;
    for (GkTreeNode* half : {node->m_pChild1, node->m_pChild2}) {
        GkDeferredPatches::Patch waiting;
        waiting.own = half->m_sBox;
        // The halves' corners are points of their nets that every net split
        // from them keeps: points of the boxes the whole build gives them.
        GkBezierPatch* split = static_cast<GkBezierPatch*>(half->m_pObject);
        GkVector3d c0, c1, c2, c3;
        GkExtent2d recordBox;
        status = split ? GetCorners(split->GetBezierPtr(), split->m_sUVBox, c0, c1, c2, c3, recordBox) : 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        waiting.corners = GkExtent3d(c0);
        waiting.corners.AddPoint3d(c1);
        waiting.corners.AddPoint3d(c2);
        waiting.corners.AddPoint3d(c3);
        m_pDeferred->patches[half] = waiting;
        half->m_sBox.ExpandAbsolute(slack);
    }
    return 1000;
}

void GkSurfaceCache::my_deferred_corner_box(const GkTreeNode* node, GkExtent3d& box) const
{
    auto const found = m_pDeferred->patches.find(node);
    if (found != m_pDeferred->patches.end()) {
        box = found->second.corners;
        return;
    }
    GkExtent3d second;
    my_deferred_corner_box(node->m_pChild1, box);
    my_deferred_corner_box(node->m_pChild2, second);
    box.Union(second, box);
}

long GkSurfaceCache::my_deferred_exact_box(GkTreeNode* node, GkExtent3d& box)
{
    return gksurf_DeferredExactBox(*this, node, box);
}

void gksurf_DeferredSideContinuity(const GkTreeNode& leaf, int direction, int side, GkContinuityType& value)
{
    if (value != GK_CONTINUITY_UNUSED_4)
        return;
    GkObject* owner = leaf.m_pOwnerTree ? leaf.m_pOwnerTree->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(15100))
        return;
    GkSurfaceCache& cache = *static_cast<GkSurfaceCache*>(owner);
    GkDeferredPatches* const deferred = cache.m_pDeferred;
    if (!deferred || deferred->grid.empty())
        return;
    if (deferred->codesPending) {
        // BuildTreeBase's analysis, as it would have made it.
        deferred->codesPending = 0;
        GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
        long status = cache.m_pSurface->CalculateContinuities(0, overall, *cache.m_pUContinuities);
        if (status == 1000)
            status = cache.m_pSurface->CalculateContinuities(1, overall, *cache.m_pVContinuities);
        if (status != 1000) {
            const qd_surface* record = static_cast<const qd_surface*>(
                static_cast<const GkBSplineSurface*>(cache.m_pSurface)->GetQdNurbPointer());
            my_knot_continuities(record->knotvector_u, record->degree_u, *cache.m_pUContinuities);
            my_knot_continuities(record->knotvector_v, record->degree_v, *cache.m_pVContinuities);
        }
    }
    const GkTreeNode* node = &leaf;
    auto found = deferred->grid.end();
    while (node && (found = deferred->grid.find(node)) == deferred->grid.end())
        node = node->m_pParent;
    if (!node)
        return;
    const GkTA<GkContinuityType>* codes = direction ? cache.m_pVContinuities : cache.m_pUContinuities;
    unsigned long const index = (direction ? found->second.second : found->second.first) + (side ? 1 : 0);
    value = codes && index < codes->GetSize() ? codes->GetAt(index) : GK_CONTINUITY_NO_KNOT;
}

long gksurf_DeferredExactBox(GkSurfaceCache& cache, GkTreeNode* node, GkExtent3d& box)
{
    GkDeferredPatches* const deferred = cache.m_pDeferred;
    if (!deferred) {
        box = node->m_sBox;
        return 1000;
    }
    auto const found = deferred->patches.find(node);
    GkDeferredPatches::Patch* entry = found != deferred->patches.end() ? &found->second : nullptr;
    if (entry && entry->state == GkDeferredPatches::WAITING) {
        long const status = cache.ExpandDeferredPatch(node);
        if (status != 1000)
            return status;
    }
    if (entry && entry->state == GkDeferredPatches::EXACT) {
        box = node->m_sBox;
        return 1000;
    }
    GkExtent3d second;
    long status = gksurf_DeferredExactBox(cache, node->m_pChild1, box);
    if (status == 1000)
        status = gksurf_DeferredExactBox(cache, node->m_pChild2, second);
    if (status != 1000)
        return status;
    // As SubdivideToTolerances and the top's joins make it. Union takes the
    // least and greatest of each coordinate: the order the leaves are met in
    // does not change the box.
    box.Union(second, box);
    if (entry) {
        node->m_sBox = box;
        entry->state = GkDeferredPatches::EXACT;
    }
    return 1000;
}

void gksurf_DeferredInnerBox(const GkSurfaceCache& cache, const GkTreeNode* node, GkExtent3d& box, double& margin)
{
    const GkDeferredPatches* deferred = cache.m_pDeferred;
    if (!deferred) {
        box = node->m_sBox;
        margin = 0.0;
        return;
    }
    auto const found = deferred->patches.find(node);
    if (found != deferred->patches.end()) {
        if (found->second.state == GkDeferredPatches::EXACT) {
            box = node->m_sBox;
            margin = 0.0;
        } else {
            // Corner points of the net, which the leaves' nets hold; the
            // margin covers any rounding between the two.
            box = found->second.corners;
            margin = 4.0 * deferred->slack;
        }
        return;
    }
    GkExtent3d second;
    double other = 0.0;
    gksurf_DeferredInnerBox(cache, node->m_pChild1, box, margin);
    gksurf_DeferredInnerBox(cache, node->m_pChild2, second, other);
    box.Union(second, box);
    margin = std::max(margin, other);
}

long GkSurfaceCache::my_deferred_join_direction(GkTreeNode* first, GkTreeNode* alongV, GkTreeNode* alongU,
                                                int& direction)
{
    // The whole build compares the sizes of the two unions of its exact
    // boxes. The nodes' boxes hold those, and their corners' boxes, less
    // the slack each way, are held by them: where these bounds decide the
    // comparison no patch need be subdivided for it.
    GkExtent3d highA, highB;
    first->m_sBox.Union(alongV->m_sBox, highA);
    first->m_sBox.Union(alongU->m_sBox, highB);
    GkExtent3d c0, c1, c2;
    my_deferred_corner_box(first, c0);
    my_deferred_corner_box(alongV, c1);
    my_deferred_corner_box(alongU, c2);
    GkExtent3d lowA, lowB;
    c0.Union(c1, lowA);
    c0.Union(c2, lowB);
    double const margin = 4.0 * m_pDeferred->slack;
    auto least = [margin](const GkExtent3d& box) {
        GkVector3d const d = box.GetSize();
        double const x = std::max(0.0, d.x - margin), y = std::max(0.0, d.y - margin), z = std::max(0.0, d.z - margin);
        return x * x + y * y + z * z;
    };
    double const mostA = highA.GetSize().LengthSquared(), mostB = highB.GetSize().LengthSquared();
    if (least(lowB) > mostA) {
        direction = 1;
        return 1000;
    }
    if (least(lowA) >= mostB) {
        direction = 0;
        return 1000;
    }
    GkExtent3d e0, e1, e2;
    long status = my_deferred_exact_box(first, e0);
    if (status == 1000)
        status = my_deferred_exact_box(alongV, e1);
    if (status == 1000)
        status = my_deferred_exact_box(alongU, e2);
    if (status != 1000)
        return status;
    GkExtent3d A, B;
    e0.Union(e1, A);
    e0.Union(e2, B);
    direction = B.GetSize().LengthSquared() > A.GetSize().LengthSquared();
    return 1000;
}

GkTree* GkSurfaceCache::GetTree()
{
    if (!m_pTree && BuildTree() != 1000) {
        GK_REPORT(1001);
        return nullptr;
    }
    return m_pTree;
}

long GkSurfaceCache::FindUVNodes(const GkExtent2d& uvBox, GkTA<GkTreeNode*>& nodes, int leavesOnly)
{
    nodes.ReSet();
    GkTree* tree = GetTree();
    if (!tree)
        return 1000;
    // The walk runs for every segment the tessellator measures: its stack
    // is a plain array on the machine stack, moving to the heap only past
    // 100 nodes, and the bounds of the box test (GkExtent2d::AreDisjoint,
    // its slack on the query's side) are formed once.
    const double loX = uvBox.m_vMin.x - 1e-12, loY = uvBox.m_vMin.y - 1e-12;
    const double hiX = uvBox.m_vMax.x + 1e-12, hiY = uvBox.m_vMax.y + 1e-12;
    GkTreeNode* const root = tree->GetTopNode();
    if (root && !root->m_pChild1) {
        // A tree of one node (a plane's) is answered without the walk: that
        // node, if its box meets the query's.
        GK_ASSERT(root->m_lKind == 3 || root->m_lKind == 4 || root->m_lKind == 6);
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(root->m_pObject);
        if (record && !(record->m_sUVBox.m_vMin.x > hiX || record->m_sUVBox.m_vMin.y > hiY ||
                        record->m_sUVBox.m_vMax.x < loX || record->m_sUVBox.m_vMax.y < loY))
            nodes.Add(root);
        return 1000;
    }
    // The halves of a tree of patches are tested by their new sides where
    // they can be (the same leaves, in the same order).
    if (leavesOnly && root && root->m_lKind == GK_PATCH_NODE && gksurf_FindUVLeavesByNewSides(root, uvBox, nodes))
        return 1000;
    GkTreeNode* stackBuffer[100];
    GkTreeNode** stack = stackBuffer;
    unsigned long depth = 0, room = 100;
    std::unique_ptr<GkTreeNode*[]> spilled;
    auto push = [&](GkTreeNode* node) {
        if (depth == room) {
            std::unique_ptr<GkTreeNode*[]> grown(new (std::nothrow) GkTreeNode*[2 * room]);
            if (!grown) {
                GK_REPORT(1001);
                return;
            }
            std::copy(stack, stack + depth, grown.get());
            spilled.swap(grown);
            stack = spilled.get();
            room *= 2;
        }
        stack[depth++] = node;
    };
    // A node goes on the stack only once its box meets the query's: the
    // nodes the walk hands out, and their order, are those of a walk that
    // stacks every child and tests it when it comes off.
    auto meets = [&](const GkTreeNode* node) -> bool {
        const GkPatchNodeData* record = node ? static_cast<const GkPatchNodeData*>(node->m_pObject) : nullptr;
        if (!record)
            return false;
        const GkExtent2d& box = record->m_sUVBox;
        return !(box.m_vMin.x > hiX || box.m_vMin.y > hiY || box.m_vMax.x < loX || box.m_vMax.y < loY);
    };
    auto pop = [&]() -> GkTreeNode* { return depth > 0 ? stack[--depth] : nullptr; };
    // The walk is made for either answer (every node met, or only leaves),
    // so that the choice is not made again at every node.
    auto walk = [&](auto leavesOnlyTag) {
        constexpr bool kLeavesOnly = decltype(leavesOnlyTag)::value;
        gktree_WalkMet(tree->GetTopNode(), meets, push, pop, [&](GkTreeNode* node) {
            if (!kLeavesOnly || !node->m_pChild1)
                nodes.Add(node);
        });
    };
    // Every node of the tree is one this cache made (a patch, an upper or a
    // region node): the kind is checked once, at the top, not at every node
    // of every walk.
    if (const GkTreeNode* top = tree->GetTopNode())
        GK_ASSERT(top->m_lKind == 3 || top->m_lKind == 4 || top->m_lKind == 6);
    if (leavesOnly)
        walk(std::true_type());
    else
        walk(std::false_type());
    return 1000;
}

GkTreeNode* GkSurfaceCache::FindUnmarkedLeafNode(GkNodeClassType nodeClass, GkTA<GkTreeNode*>& stack) const
{
    GkTreeNode* node = nullptr;
    while (stack.Pop(node)) {
        if (!node)
            continue;
        GK_ASSERT(node->m_lKind == 3 || node->m_lKind == 4 || node->m_lKind == 6);
        const GkPatchNodeData* record = static_cast<const GkPatchNodeData*>(node->m_pObject);
        if (!record || record->m_lMark)
            continue;
        if (node->m_pChild1) {
            stack.Add(node->m_pChild1);
            GK_ASSERT(node->m_pChild2 != nullptr);
            if (node->m_pChild2)
                stack.Add(node->m_pChild2);
        } else if (record->m_eClass == nodeClass) {
            return node;
        }
    }
    return nullptr;
}

GkContinuityType GkSurfaceCache::GetSurfaceContinuity(const GkExtent2d& uvBox) const
{
    GkContinuityType result = GK_CONTINUITY_NO_KNOT;
    const GkVector2d centre = (uvBox.GetMin() + uvBox.GetMax()) / 2.0;
    for (int direction = 0; direction < 2; ++direction) {
        GkTA<double> values(0, nullptr, 0);
        values.SetContext(GetContext());
        long status = m_pSurface->GetKnots(direction, values, nullptr);
        if (status != 1000)
            GK_REPORT(status);
        const GkTA<GkContinuityType>* codes = direction ? m_pVContinuities : m_pUContinuities;
        GkVector2d p = centre;
        for (unsigned long i = 1; codes && i + 1 < codes->GetSize() && i < values.GetSize(); ++i) {
            if (codes->GetAt(i) > result)
                continue;
            (direction ? p.y : p.x) = values[i];
            if (uvBox.ContainsPoint2d(p, 1e-12))
                result = codes->GetAt(i);
        }
    }
    return result;
}

GkBezierPatch* GkSurfaceCache::GetPatchAt(unsigned long iu, unsigned long iv) const
{
    GK_ASSERT(iu < m_lNumUPatches && iv < m_lNumVPatches);
    unsigned long index = iu * m_lNumVPatches + iv;
    if (iu >= m_lNumUPatches || iv >= m_lNumVPatches || index >= GetPatchCount()) {
        GK_ASSERT(index < GetPatchCount());
        return nullptr;
    }
    return static_cast<GkBezierPatch*>(const_cast<GkMemBlockMgr&>(m_sPatchPool).GetAt(index));
}

long GkSurfaceCache::CreateCompositeBezier(const GkContext& context, int dropWeights, GkBSplineSurface*& result) const
{
    result = nullptr;
    const unsigned long nu = m_lNumUPatches, nv = m_lNumVPatches;
    if (GetPatchCount() == 0 || nu == 0 || nv == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    const qd_surface* first = GetPatchAt(0, 0)->GetBezierPtr();
    const unsigned long du = (unsigned long)first->degree_u, dv = (unsigned long)first->degree_v;
    GkTA<double> uKnots(context), vKnots(context);
    GkTA<unsigned long> uMult(context), vMult(context);
    vKnots.Add(first->knotvector_v->knots[0]);
    vMult.Add(dv + 1);
    for (unsigned long iv = 0; iv < nv; ++iv) {
        const qd_knotvector* k = GetPatchAt(0, iv)->GetBezierPtr()->knotvector_v;
        vKnots.Add(k->knots[k->last]);
        vMult.Add(dv);
    }
    vMult[vMult.GetSize() - 1] = dv + 1;
    uKnots.Add(first->knotvector_u->knots[0]);
    uMult.Add(du + 1);
    for (unsigned long iu = 0; iu < nu; ++iu) {
        const qd_knotvector* k = GetPatchAt(iu, 0)->GetBezierPtr()->knotvector_u;
        uKnots.Add(k->knots[k->last]);
        uMult.Add(du);
    }
    uMult[uMult.GetSize() - 1] = du + 1;
    const unsigned long NU = du * nu + 1, NV = dv * nv + 1;
    GkTA<GkVector3d> points(context);
    GkTA<double> weights(context);
    points.SetSize(NU * NV);
    weights.SetSize(NU * NV);
    int anyRational = 0;
    for (unsigned long iu = 0; iu < nu; ++iu)
        for (unsigned long iv = 0; iv < nv; ++iv) {
            const qd_surface* r = GetPatchAt(iu, iv)->GetBezierPtr();
            for (unsigned long i = 0; i <= du; ++i)
                for (unsigned long j = 0; j <= dv; ++j) {
                    const qd_cpoint& p = r->net->rows[i][j];
                    unsigned long at = (du * iu + i) * NV + dv * iv + j;
                    points[at] = my_euclidean(p);
                    // A non-rational point among rational ones weighs 1.
                    if (p.w != my_no_weight) {
                        weights[at] = p.w;
                        anyRational = 1;
                    } else {
                        weights[at] = 1.0;
                    }
                }
        }
    GkBSplineSurface* made = nullptr;
    long status = GkBSplineSurface::CreateCanonical(context, du, dv, points, GK_BSPLINE_SURFACE_FORM_GENERAL, uMult,
                                                    vMult, uKnots, vKnots, 1,
                                                    (!dropWeights && anyRational) ? &weights : nullptr, nullptr,
                                                    made);
    if (status != 1000) {
        delete made;
        GK_REPORT(status);
        return status;
    }
    result = made;
    return 1000;
}

// ---------------------------------------------------------------------------
// Subdivision to tolerances

namespace {

// The node-record allocator, set up on its first use. A record is cleared
// as it is handed out rather than its whole block as the block is made: a
// trim implanted splits leaves one pair at a time, and most of a block would
// otherwise be written twice.
GkPatchNodeData* my_new_node_data(GkMemBlockMgr& pool, const GkContext* context)
{
    if (pool.GetNumActiveElements() == 0 && pool.GetMemoryUsed() == 0) {
        pool.Initialize(sizeof(GkPatchNodeData), 30, context);
        pool.SetClearBlocks(0);
    }
    GkPatchNodeData* record = static_cast<GkPatchNodeData*>(pool.GetNewElement());
    if (record)
        std::memset(static_cast<void*>(record), 0, sizeof(GkPatchNodeData));
    return record;
}

} // namespace

long GkSurfaceCache::ComputeNetConstants(const GkSurface* surface, const GkExtent2d* box, const void* record,
                                         double* uDeviation, double* vDeviation, double* uAngle, double* vAngle)
{
    int twisted = 0;
    long status = my_compute_net_constants(surface, box, static_cast<const qd_surface*>(record), uDeviation,
                                           vDeviation, uAngle, vAngle, twisted);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The limit is compared with net angles in degrees.
    if (twisted)
        m_dFlatAngleLimit = m_dAngleTolerance * 180.0 / my_pi;
    return 1000;
}

long GkSurfaceCache::ComputeNetConstants(const GkSurface* surface, const GkExtent2d* box, GkBezierPatch* patch,
                                         double* uDeviation, double* vDeviation, double* uAngle, double* vAngle)
{
    int twisted = 0;
    long status = my_compute_net_constants_memo(surface, box, patch->GetBezierPtr(), &patch->m_sNetMeasures,
                                                uDeviation, vDeviation, uAngle, vAngle, twisted,
                                                HeldNetPoints(patch));
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (twisted)
        m_dFlatAngleLimit = m_dAngleTolerance * 180.0 / my_pi;
    return 1000;
}

long GkSurfaceCache::GetCorners(void* record, const GkExtent2d& box, GkVector3d& c0, GkVector3d& c1, GkVector3d& c2,
                                GkVector3d& c3, GkExtent2d& recordBox) const
{
    if (record) {
        const qd_surface* r = static_cast<const qd_surface*>(record);
        if (!r->net || !r->net->rows || !r->knotvector_u || !r->knotvector_v) {
            GK_REPORT(1006);
            return 1006;
        }
        recordBox = my_record_domain(r);
        const int lu = r->net->last_u, lv = r->net->last_v;
        c0 = my_euclidean(r->net->rows[0][0]);
        c1 = my_euclidean(r->net->rows[lu][0]);
        c2 = my_euclidean(r->net->rows[lu][lv]);
        c3 = my_euclidean(r->net->rows[0][lv]);
        return 1000;
    }
    recordBox = box;
    const GkVector2d lo = box.GetMin(), hi = box.GetMax();
    const GkVector2d uv[4] = {lo, GkVector2d(hi.x, lo.y), GkVector2d(lo.x, hi.y), hi};
    GkVector3d* out[4] = {&c0, &c1, &c3, &c2};
    for (int k = 0; k < 4; ++k) {
        long status = m_pSurface->EvaluatePoint(uv[k], *out[k]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkSurfaceCache::ComputeSizeTolerances(const GkVector3d& c0, const GkVector3d& c1, const GkVector3d& c2,
                                           const GkVector3d& c3, GkVector2d& ratio, GkVector2d& longest,
                                           GkVector2d& shortest) const
{
    const double eps = 1e-12 * (my_max_abs(c0) + 1.0 + my_max_abs(c2));
    const double a = c0.DistanceBetween(c1), b = c3.DistanceBetween(c2);
    const double e = c0.DistanceBetween(c3), g = c1.DistanceBetween(c2);
    longest = GkVector2d(a > b ? a : b, e > g ? e : g);
    shortest = GkVector2d(a < b ? a : b, e < g ? e : g);
    // A degenerate side (a pole) does not count as the short one.
    if (eps > shortest.x)
        shortest.x = longest.x;
    if (eps > shortest.y)
        shortest.y = longest.y;
    ratio = GkVector2d(longest.y != 0.0 ? longest.x / longest.y : DBL_MAX,
                       longest.x != 0.0 ? longest.y / longest.x : DBL_MAX);
    return 1000;
}

namespace {

// The domain-fraction limit shared by both tolerance tests: a box that has
// become tiny in one direction is still split in the other, long direction.
void my_domain_fraction_limit(const GkExtent2d& domain, const GkExtent2d& box, double fraction, int& subdivide,
                              GkSurfParamType& direction)
{
    const GkVector2d D = domain.GetSize(), P = box.GetSize();
    const double f = fraction != 0.0 ? fraction : 0.001;
    const int tinyU = P.x < f * D.x, tinyV = P.y < f * D.y;
    if (tinyU && tinyV) {
        subdivide = 0;
        return;
    }
    if (tinyU) {
        if (P.y > D.y / 100.0)
            direction = 1;
        else
            subdivide = 0;
        return;
    }
    if (tinyV) {
        if (P.x > D.x / 100.0)
            direction = 0;
        else
            subdivide = 0;
    }
}

// The thickness of a patch's net along its oriented box's third direction,
// kept with the patch.
long my_measure_patch_thickness(GkSurfaceCache& cache, GkBezierPatch* patch, double& value)
{
    long const status =
        my_compute_net_thickness(patch->GetBezierPtr(), patch->m_dNetThickness, cache.HeldNetPoints(patch));
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    patch->m_bNetThicknessValid = 1;
    value = patch->m_dNetThickness;
    return 1000;
}

// Whether a patch whose net's points all lie in the box given is surely
// thinner than the chord, whatever the direction its thickness is measured
// along: the points spread along a unit direction by no more than the box's
// diagonal, and a diagonal within nine tenths of the chord leaves room for
// the rounding of their projections (a millionth of the chord while the
// coordinates are below a billion chords). Such a patch passes the chord
// test without its thickness.
inline int my_surely_thinner_than_chord(const GkExtent3d& box, double chord)
{
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    if (!(chord > 0.0) || !((hi - lo).LengthSquared() < 0.81 * chord * chord))
        return 0;
    const double size = my_max_abs(lo) > my_max_abs(hi) ? my_max_abs(lo) : my_max_abs(hi);
    return size < 1e9 * chord;
}

// The thickness of a patch's oriented box: the box's, once made, else its
// net's points along the box's third direction, the same interval.
inline long my_patch_thickness(GkSurfaceCache& cache, GkBezierPatch* patch, double& value)
{
    if (patch->m_bPseudoBoxValid) {
        GkExtent1d i0, i1, i2;
        patch->m_sPseudoBox.GetIntervals(i0, i1, i2);
        value = i2.GetLength();
        return 1000;
    }
    if (patch->m_bNetThicknessValid) {
        value = patch->m_dNetThickness;
        return 1000;
    }
    return my_measure_patch_thickness(cache, patch, value);
}

} // namespace

long GkSurfaceCache::TestAgainstTolerances(GkTree*, GkTreeNode* node, int& subdivide, GkSurfParamType& direction)
{
    subdivide = 0;
    direction = 0;
    if (!node || (node->m_lKind != GK_PATCH_NODE && node->m_lKind != GK_REGION_NODE) || node->m_pChild1) {
        GK_REPORT(1001);
        return 1001;
    }
    GkPatchNodeData* r = static_cast<GkPatchNodeData*>(node->m_pObject);
    GkPseudoBox localBox;
    const GkPseudoBox* oriented = nullptr;
    const void* record = nullptr;
    GkBezierPatch* patch = nullptr;
    const int region = node->m_lKind == GK_REGION_NODE;
    if (region) {
        if (!r->m_pSurface) {
            GK_REPORT(1006);
            return 1006;
        }
        long status = r->m_pSurface->CalculateBoundingBox(r->m_sUVBox, &node->m_sBox, &localBox, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        oriented = &localBox;
        record = r->m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)
                     ? static_cast<const GkBSplineSurface*>(r->m_pSurface)->GetQdNurbPointer()
                     : nullptr;
        if (!record) {
            GK_REPORT(1006);
            return 1006;
        }
    } else {
        // A patch's oriented box is read here for its thickness alone, which
        // its net's points give without the box (made when a search first
        // asks it); its net's constants are those its boxes began, kept for
        // the futility test of its split.
        patch = static_cast<GkBezierPatch*>(r);
        record = patch->GetBezierPtr();
    }
    const double t2 = m_dChordTolerance * m_dChordTolerance;
    const double a = m_dAngleTolerance * 180.0 / my_pi;
    const int approximated = !m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE);
    double du = 0.0, dv = 0.0, au = 0.0, av = 0.0;
    int measured = 0;
    auto measure = [&]() -> long {
        if (measured)
            return 1000;
        measured = 1;
        const GkSurface* exact = approximated ? m_pSurface : nullptr;
        const GkExtent2d* box = approximated ? &r->m_sUVBox : nullptr;
        return patch ? ComputeNetConstants(exact, box, patch, &du, &dv, &au, &av)
                     : ComputeNetConstants(exact, box, record, &du, &dv, &au, &av);
    };
    if (m_dChordTolerance > 1e-12) {
        double thickness = 0.0;
        // A net the thickness cannot read has the box it always had.
        if (patch && !my_surely_thinner_than_chord(node->m_sBox, m_dChordTolerance) &&
            my_patch_thickness(*this, patch, thickness) != 1000)
            oriented = patch->GetPseudoBox(node);
        if (oriented) {
            GkExtent1d i0, i1, i2;
            oriented->GetIntervals(i0, i1, i2);
            thickness = i2.GetLength();
        }
        if (thickness * thickness > t2) {
            subdivide = 1;
            if (patch && !approximated && patch->m_bNetFlatnessValid) {
                // The direction reads the flatness alone, which the boxes
                // measured: a net bowed past the straightness tolerance is
                // not examined for a twist, which alone would change it.
                du = patch->m_aNetFlatness[0];
                dv = patch->m_aNetFlatness[1];
            } else {
                long status = measure();
                if (status != 1000) {
                    subdivide = 0;
                    return status;
                }
            }
            direction = dv > du ? 1 : 0;
        }
    }
    if (region || (a > 1e-12 && !subdivide)) {
        long status = measure();
        if (status != 1000) {
            subdivide = 0;
            return status;
        }
        if (region && m_dFlatAngleLimit > au && m_dFlatAngleLimit > av)
            m_bFlatRegionFound = 1;
        if (!subdivide && a > 1e-12 && (au > a || av > a)) {
            subdivide = 1;
            direction = av > au ? 1 : 0;
        }
    }
    if (!subdivide && (m_dMaxAspectRatio != 0.0 || m_dMaxEdgeLength != 0.0 || m_dMinEdgeLength != 0.0)) {
        GkVector3d c0, c1, c2, c3;
        GkExtent2d recordBox;
        long status = GetCorners(const_cast<void*>(record), r->m_sUVBox, c0, c1, c2, c3, recordBox);
        GkVector2d ratio, longest, shortest;
        if (status == 1000)
            status = ComputeSizeTolerances(c0, c1, c2, c3, ratio, longest, shortest);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (m_dMaxEdgeLength != 0.0 && (longest.x > m_dMaxEdgeLength || longest.y > m_dMaxEdgeLength))
            subdivide = 1;
        else if (m_dMaxAspectRatio != 0.0 && (ratio.x > m_dMaxAspectRatio || ratio.y > m_dMaxAspectRatio))
            subdivide = 1;
        direction = longest.x > longest.y ? 0 : 1;
        if (m_dMinEdgeLength != 0.0 && m_dMinEdgeLength > longest.x && m_dMinEdgeLength > shortest.y)
            subdivide = 0;
    }
    if (!subdivide)
        return 1000;
    my_domain_fraction_limit(m_sUVDomain, r->m_sUVBox, m_dMinDomainFraction, subdivide, direction);
    return 1000;
}

namespace {

// How far the middle of a bicubic patch lies, across the patch, from the
// middle of either of its diagonals: where the patch's two triangles sag
// most from it.
double my_cubic_diagonal_sag(const GkCubicBezierSurface& patch)
{
    static const double b[4] = {0.125, 0.375, 0.375, 0.125};
    GkVector3d middle(0.0, 0.0, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            middle = middle + (b[i] * b[j]) * patch.P[i][j];
    const GkVector3d& p00 = patch.P[0][0];
    const GkVector3d& p03 = patch.P[0][3];
    const GkVector3d& p30 = patch.P[3][0];
    const GkVector3d& p33 = patch.P[3][3];
    // Only across the patch is the offset a sag: a flat trapezoid's middle
    // lies off both diagonals' middles in its plane.
    const GkVector3d across = (p33 - p00) * (p30 - p03);
    const double size = across.Length();
    if (!(size > 0.0) || !(size < DBL_MAX))
        return 0.0;
    const double first = gkos_Fabs((middle - 0.5 * (p00 + p33)).Dot(across));
    const double second = gkos_Fabs((middle - 0.5 * (p03 + p30)).Dot(across));
    return (first > second ? first : second) / size;
}

} // namespace

long GkSurfaceCache::TestAgainstTolerancesFast(GkTree*, GkTreeNode* node, const GkCubicBezierSurface& approximation,
                                               int& subdivide, GkSurfParamType& direction)
{
    subdivide = 0;
    direction = 0;
    if (!node || (node->m_lKind != GK_PATCH_NODE && node->m_lKind != GK_REGION_NODE) || node->m_pChild1) {
        GK_REPORT(1001);
        return 1001;
    }
    const GkPatchNodeData* r = static_cast<const GkPatchNodeData*>(node->m_pObject);
    const double t2 = m_dChordTolerance * m_dChordTolerance;
    const double a = m_dAngleTolerance * 180.0 / my_pi;
    // Every node of the fast path gets its box, whatever the tolerances.
    GkPseudoBox oriented;
    long status = approximation.CalculateBoundingBox(&node->m_sBox, &oriented, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double du = 0.0, dv = 0.0, au = 0.0, av = 0.0;
    approximation.ComputeNetConstants(&du, &dv, &au, &av);
    if (m_dChordTolerance > 1e-12) {
        GkExtent1d i0, i1, i2;
        oriented.GetIntervals(i0, i1, i2);
        if (i2.GetLength() * i2.GetLength() > t2) {
            subdivide = 1;
            direction = dv > du ? 1 : 0;
            // Rows and columns each within the chord do not keep the
            // patch's diagonals within it: bowed both ways, it sags there by
            // about the sum of both bows.
            if (t2 > du * du && t2 > dv * dv && !(my_cubic_diagonal_sag(approximation) > m_dChordTolerance))
                subdivide = 0;
        }
    }
    if (a > 1e-12 && !subdivide) {
        double u = au > 135.0 ? 0.0 : au, v = av > 135.0 ? 0.0 : av;
        if (u > a || v > a) {
            subdivide = 1;
            direction = v > u ? 1 : 0;
        }
    }
    if (!subdivide && (m_dMaxAspectRatio != 0.0 || m_dMaxEdgeLength != 0.0 || m_dMinEdgeLength != 0.0)) {
        GkVector3d c0, c1, c2, c3;
        approximation.GetCorners(c0, c1, c2, c3);
        GkVector2d ratio, longest, shortest;
        ComputeSizeTolerances(c0, c1, c2, c3, ratio, longest, shortest);
        if (m_dMaxEdgeLength != 0.0 && (longest.x > m_dMaxEdgeLength || longest.y > m_dMaxEdgeLength))
            subdivide = 1;
        else if (m_dMaxAspectRatio != 0.0 && (ratio.x > m_dMaxAspectRatio || ratio.y > m_dMaxAspectRatio))
            subdivide = 1;
        direction = longest.x > longest.y ? 0 : 1;
        if (m_dMinEdgeLength != 0.0 && m_dMinEdgeLength > longest.x && m_dMinEdgeLength > shortest.y)
            subdivide = 0;
    }
    if (!subdivide)
        return 1000;
    my_domain_fraction_limit(m_sUVDomain, r->m_sUVBox, m_dMinDomainFraction, subdivide, direction);
    return 1000;
}

long GkSurfaceCache::SubdivideToTolerances(GkTree* tree, GkTreeNode* node)
{
    int subdivide = 0;
    GkSurfParamType direction = 0;
    long status = TestAgainstTolerances(tree, node, subdivide, direction);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!subdivide)
        return 1000;
    if (!m_bFlatRegionFound || (m_eTessAlgorithm != 0 && m_eTessAlgorithm != 2)) {
        int futile = 0;
        status = my_split_is_futile(node, futile);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (futile)
            return 1000;
        status = SubdivideNode(node, direction, 0);
        m_bFlatRegionFound = 0;
        if (status == 1000)
            status = SubdivideToTolerances(tree, node->m_pChild1);
        m_bFlatRegionFound = 0;
        if (status == 1000)
            status = SubdivideToTolerances(tree, node->m_pChild2);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        node->m_pChild1->m_sBox.Union(node->m_pChild2->m_sBox, node->m_sBox);
        return 1000;
    }
    GkPatchNodeData* r = static_cast<GkPatchNodeData*>(node->m_pObject);
    if (r->m_pSurface) {
        status = SubdivideByBlock(tree, node);
    } else {
        GkCubicBezierSurface A, B;
        status = m_pSurface->ComputeCubicBezierApprox(r->m_sUVBox, A);
        if (status == 1000)
            status = SubdivideNodeFast(tree, node, direction, A, A, B);
        if (status == 1000)
            status = SubdivideToTolerancesFast(tree, node->m_pChild1, A);
        if (status == 1000)
            status = SubdivideToTolerancesFast(tree, node->m_pChild2, B);
        if (status == 1000)
            node->m_pChild1->m_sBox.Union(node->m_pChild2->m_sBox, node->m_sBox);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_bFlatRegionFound = 0;
    return 1000;
}

// Halving a Bezier patch of a smooth surface shrinks both its thickness and
// its net's turning: two halvings bring either down to about a half, or a
// quarter. A patch whose failing measure stays where its grandparent's was
// is not converging (a fold in the net, a degenerate or huge net whose
// oriented box never thins), and further halvings would only fill the tree
// down to the domain-fraction limit, a million patches; it stays a leaf.
namespace {
const int my_futile_generations = 4;
}

long GkSurfaceCache::my_split_is_futile(GkTreeNode* node, int& futile)
{
    futile = 0;
    if (node->m_lKind != GK_PATCH_NODE)
        return 1000;
    GkTreeNode* grand = node;
    for (int k = 0; k < my_futile_generations; ++k) {
        grand = grand->m_pParent;
        if (!grand || grand->m_lKind != GK_PATCH_NODE)
            return 1000;
    }
    GkBezierPatch* patches[2] = {static_cast<GkBezierPatch*>(node->m_pObject),
                                 static_cast<GkBezierPatch*>(grand->m_pObject)};
    const double t2 = m_dChordTolerance * m_dChordTolerance;
    const double a = m_dAngleTolerance * 180.0 / my_pi;
    const int approximated = !m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE);
    double measure[2] = {0.0, 0.0};
    // Only the oriented boxes' thickness is read: a box not made yet is not
    // made for it. The grandparent's is read only when the node's own
    // thickness is over the chord, and neither without a chord.
    auto thickness = [this](GkBezierPatch* patch, double& value) -> long {
        return my_patch_thickness(*this, patch, value);
    };
    int chord = 0;
    if (m_dChordTolerance > 1e-12 && !my_surely_thinner_than_chord(node->m_sBox, m_dChordTolerance)) {
        long status = thickness(patches[0], measure[0]);
        chord = status == 1000 && measure[0] * measure[0] > t2;
        if (chord)
            status = thickness(patches[1], measure[1]);
        if (status != 1000)
            return status;
    }
    if (!chord) {
        if (a <= 1e-12)
            return 1000; // split for size: halving always shortens the sides
        for (int k = 0; k < 2; ++k) {
            double du = 0.0, dv = 0.0, au = 0.0, av = 0.0;
            long const status =
                ComputeNetConstants(approximated ? m_pSurface : nullptr, approximated ? &patches[k]->m_sUVBox : nullptr,
                                    patches[k], &du, &dv, &au, &av);
            if (status != 1000)
                return status;
            measure[k] = au > av ? au : av;
        }
        if (measure[0] <= a)
            return 1000;
    }
    futile = !(measure[0] < 0.9 * measure[1]);
    return 1000;
}

long GkSurfaceCache::SubdivideToTolerancesFast(GkTree* tree, GkTreeNode* node, GkCubicBezierSurface& approximation)
{
    int subdivide = 0;
    GkSurfParamType direction = 0;
    long status = TestAgainstTolerancesFast(tree, node, approximation, subdivide, direction);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!subdivide)
        return 1000;
    GkCubicBezierSurface B;
    status = SubdivideNodeFast(tree, node, direction, approximation, approximation, B);
    if (status == 1000)
        status = SubdivideToTolerancesFast(tree, node->m_pChild1, approximation);
    if (status == 1000)
        status = SubdivideToTolerancesFast(tree, node->m_pChild2, B);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    node->m_pChild1->m_sBox.Union(node->m_pChild2->m_sBox, node->m_sBox);
    return 1000;
}

namespace {

// The box GkExtent2d(lo, hi) makes, set in place: the constructor (out of
// line, for the report and the mending of corners out of order) is called
// only for such corners, not for the two halves of every split.
inline void my_set_uv_box(GkExtent2d& box, const GkVector2d& lo, const GkVector2d& hi)
{
    if (lo.x > hi.x || lo.y > hi.y) {
        box = GkExtent2d(lo, hi);
        return;
    }
    box.m_vMin = lo;
    box.m_vMax = hi;
}

} // namespace

long GkSurfaceCache::SubdivideNode(GkTreeNode* node, GkSurfParamType direction, int trimmed)
{
    if (!node || (node->m_lKind != GK_PATCH_NODE && node->m_lKind != GK_REGION_NODE) || node->m_pChild1) {
        GK_ASSERT(0);
        return 1001;
    }
    if (node->m_lKind == GK_REGION_NODE)
        trimmed = 1;
    GkTree* tree = m_pTree ? m_pTree : GetTree();
    const GkContext* context = GetContext();
    GkPatchNodeData* parent = static_cast<GkPatchNodeData*>(node->m_pObject);
    GkTreeNode* children[2] = {my_NewNode(tree), nullptr};
    children[1] = my_NewNode(tree);
    if (!children[0] || !children[1]) {
        GK_REPORT(1001);
        return 1001;
    }
    GkPatchNodeData* records[2] = {nullptr, nullptr};
    GkSurface* piece = trimmed ? parent->m_pSurface : nullptr;
    for (int k = 0; k < 2; ++k) {
        children[k]->m_pParent = node;
        if (trimmed) {
            records[k] = my_new_node_data(m_sNodeDataPool, context);
            if (!records[k]) {
                GK_REPORT(1001);
                return 1001;
            }
            children[k]->m_lKind = GK_REGION_NODE;
            records[k]->m_lTrimData1 = parent->m_lTrimData1;
            records[k]->m_lTrimData2 = parent->m_lTrimData2;
        } else {
            GkBezierPatch* patch = my_new_patch(m_sPatchPool);
            const qd_surface* from = static_cast<GkBezierPatch*>(parent)->GetBezierPtr();
            if (!patch || my_init_nurb_surface_memory(patch->GetBezierPtr(), from->net->last_u, from->net->last_v,
                                                      from->degree_u, from->degree_v, from->knotvector_u->last,
                                                      from->knotvector_v->last) != 0) {
                GK_REPORT(1001);
                return 1001;
            }
            for (int s = 0; s < 4; ++s)
                patch->m_aSideContinuity[s] = static_cast<GkBezierPatch*>(parent)->m_aSideContinuity[s];
            records[k] = patch;
            children[k]->m_lKind = GK_PATCH_NODE;
        }
        records[k]->m_sVertexList.Init();
        records[k]->m_sCurveList.Init();
        records[k]->m_lMark = 0;
        records[k]->m_eClass = parent->m_eClass;
        records[k]->m_pSurface = nullptr;
        records[k]->m_pClassFace = nullptr;
        children[k]->m_pObject = records[k];
    }
    node->m_pChild1 = children[0];
    node->m_pChild2 = children[1];

    const GkVector2d lo = parent->m_sUVBox.GetMin(), hi = parent->m_sUVBox.GetMax();
    const int alongV = direction != 0;
    double mid = alongV ? (lo.y + hi.y) / 2.0 : (lo.x + hi.x) / 2.0;
    parent->m_eSplitDir = alongV ? 1 : 0;
    if (!trimmed) {
        static_cast<GkBezierPatch*>(records[0])->m_aSideContinuity[alongV ? 3 : 1] = GK_CONTINUITY_NO_KNOT;
        static_cast<GkBezierPatch*>(records[1])->m_aSideContinuity[alongV ? 2 : 0] = GK_CONTINUITY_NO_KNOT;
    }
    if (piece) {
        GkVector2d snapped;
        GkVector2d at = alongV ? GkVector2d(lo.x, mid) : GkVector2d(mid, lo.y);
        double tolerance = alongV ? (hi.y - lo.y) / 10000.0 : (hi.x - lo.x) / 10000.0;
        long status = piece->SnapToKnots(at, tolerance, snapped);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        mid = alongV ? snapped.y : snapped.x;
        GkSurface* first = nullptr;
        GkSurface* second = nullptr;
        status = piece->SplitAt(*context, mid, alongV ? 1 : 0, first, second);
        if (first)
            m_sSplitSurfaces.Add(first);
        if (second)
            m_sSplitSurfaces.Add(second);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        records[0]->m_pSurface = first && first->IsKindOf(GK_TYPE_BSPLINE_SURFACE) ? first : nullptr;
        records[1]->m_pSurface = second && second->IsKindOf(GK_TYPE_BSPLINE_SURFACE) ? second : nullptr;
    }
    if (alongV) {
        my_set_uv_box(records[0]->m_sUVBox, lo, GkVector2d(hi.x, mid));
        my_set_uv_box(records[1]->m_sUVBox, GkVector2d(lo.x, mid), hi);
    } else {
        my_set_uv_box(records[0]->m_sUVBox, lo, GkVector2d(mid, hi.y));
        my_set_uv_box(records[1]->m_sUVBox, GkVector2d(mid, lo.y), hi);
    }
    UpdateMinDomainSize(records[0]->m_sUVBox);
    UpdateMinDomainSize(records[1]->m_sUVBox);
    if (trimmed)
        return 1000;

    GkBezierPatch* patches[2] = {static_cast<GkBezierPatch*>(records[0]), static_cast<GkBezierPatch*>(records[1])};
    int untested[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        untested[k] = m_pUntestedOutside && records[k]->m_sUVBox.AreDisjoint(*m_pUntestedOutside);
    if (m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        qd_surface* left = patches[0]->GetBezierPtr();
        qd_surface* right = patches[1]->GetBezierPtr();
        GkBezierPatch* const halved = static_cast<GkBezierPatch*>(parent);
        // Both halves are measured from their points in Euclidean space
        // (my_SetPatchBoxes): the lines the split copies from the parent's
        // net, and the one the halves share, are converted once.
        my_NetPoints* first = nullptr;
        my_NetPoints* second = nullptr;
        if (!untested[0] && !untested[1]) {
            first = HeldNetPoints(patches[0]);
            second = first ? HeldNetPoints(patches[1]) : nullptr;
        }
        if (my_N_toossp_held(halved->GetBezierPtr(), halved->m_pNetPoints, mid, alongV ? 2 : 1, &left, &right,
                             context ? context->GetMemPool() : nullptr, first, second) != 0) {
            gkos_ErrorMessage(1003L, GK_FILE, __LINE__,
                              reinterpret_cast<const unsigned short*>("ERROR returned from Quadrel Nurbs\n"));
            return 1003;
        }
    } else {
        for (int k = 0; k < 2; ++k) {
            long status = my_compute_bezier_approximation(*m_pSurface, records[k]->m_sUVBox,
                                                          patches[k]->GetBezierPtr());
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    // The halves of a patch whose turning across the split is over the angle
    // limit, or along it over twice the limit, are measured by a tess test
    // that marked the patch (a half keeps about all of the one and half of
    // the other): their turning comes with their boxes.
    // Bit k + 1: half k is measured with its turning.
    int withTurning = 0;
    const GkBezierPatch* split = static_cast<const GkBezierPatch*>(parent);
    if (split->m_bMeasureHalves && split->m_sNetMeasures.measured) {
        const double limit = m_dAngleTolerance;
        const double across = alongV ? split->m_sNetMeasures.turning_u : split->m_sNetMeasures.turning_v;
        const double along = alongV ? split->m_sNetMeasures.turning_v : split->m_sNetMeasures.turning_u;
        if (!(across <= limit && along <= 2.0 * limit))
            withTurning = split->m_bMeasureHalves;
    } else if (my_turning_with_boxes(*this)) {
        withTurning = 3;
    }
    for (int k = 0; k < 2; ++k) {
        long status = my_SetPatchBoxes(children[k], patches[k], (withTurning >> k) & 1, untested[k]);
        if (status != 1000)
            return status;
    }
    return 1000;
}

long GkSurfaceCache::SubdivideNodeFast(GkTree* tree, GkTreeNode* node, GkSurfParamType direction,
                                       const GkCubicBezierSurface& approximation, GkCubicBezierSurface& first,
                                       GkCubicBezierSurface& second)
{
    if (!node || (node->m_lKind != GK_PATCH_NODE && node->m_lKind != GK_REGION_NODE) || node->m_pChild1) {
        GK_ASSERT(0);
        return 1001;
    }
    if (!tree)
        tree = m_pTree;
    GkPatchNodeData* parent = static_cast<GkPatchNodeData*>(node->m_pObject);
    GkTreeNode* children[2] = {my_NewNode(tree), nullptr};
    children[1] = my_NewNode(tree);
    GkPatchNodeData* records[2] = {my_new_node_data(m_sNodeDataPool, GetContext()), nullptr};
    records[1] = my_new_node_data(m_sNodeDataPool, GetContext());
    if (!children[0] || !children[1] || !records[0] || !records[1]) {
        GK_REPORT(1001);
        return 1001;
    }
    const GkSurface* surface = parent->m_pSurface ? parent->m_pSurface : m_pSurface;
    for (int k = 0; k < 2; ++k) {
        children[k]->m_pParent = node;
        children[k]->m_lKind = GK_REGION_NODE;
        children[k]->m_pObject = records[k];
        records[k]->m_lTrimData1 = parent->m_lTrimData1;
        records[k]->m_lTrimData2 = parent->m_lTrimData2;
        records[k]->m_eClass = parent->m_eClass;
        records[k]->m_pSurface = parent->m_pSurface;
    }
    node->m_pChild1 = children[0];
    node->m_pChild2 = children[1];
    parent->m_eSplitDir = direction ? 1 : 0;
    long status = surface->ComputeCubicBezierSplit(parent->m_sUVBox, direction ? 1 : 0, approximation,
                                                   records[0]->m_sUVBox, records[1]->m_sUVBox, first, second);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    UpdateMinDomainSize(records[0]->m_sUVBox);
    UpdateMinDomainSize(records[1]->m_sUVBox);
    return 1000;
}

long GkSurfaceCache::SubdivideByBlock(GkTree*, GkTreeNode* node)
{
    const GkPatchNodeData* r = node ? static_cast<const GkPatchNodeData*>(node->m_pObject) : nullptr;
    if (!r || !r->m_pSurface) {
        GK_REPORT(1006);
        return 1006;
    }
    GkTree* tree = node->m_pOwnerTree;
    const GkSurface* piece = r->m_pSurface;
    const GkContext* context = GetContext();
    GkExtent2d const domain = piece->GetNaturalUVDomain();

    double su = m_dMinDomainFraction * m_sUVDomain.GetSize().x;
    double sv = m_dMinDomainFraction * m_sUVDomain.GetSize().y;
    unsigned long const records = m_sNodeDataPool.GetNumActiveElements();
    if (records > 200000) {
        su *= 4.0;
        sv *= 4.0;
    }
    if (records > 300000) {
        su *= 4.0;
        sv *= 4.0;
    }
    double const angle = m_dAngleTolerance * 180.0 / my_pi;
    GkTA<double> vValues(0, nullptr, 0), uValues(0, nullptr, 0);
    vValues.SetContext(context);
    uValues.SetContext(context);
    long status = piece->FindTessellationSplits(GK_SURF_PARAM_U, domain, m_dChordTolerance, angle, m_dMaxEdgeLength,
                                                sv, vValues);
    if (status == 1000)
        status = piece->FindTessellationSplits(GK_SURF_PARAM_V, domain, m_dChordTolerance, angle,
                                               m_dMaxEdgeLength, su, uValues);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (uValues.GetSize() > 1000 || vValues.GetSize() > 1000)
        GK_REPORT(1001);
    if (uValues.GetSize() < 2 || vValues.GetSize() < 2) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long nu = uValues.GetSize() - 1, nv = vValues.GetSize() - 1;
    if (nu * nv == 1)
        return 1000;

    // The leaves get the boxes of the bicubic approximation of the piece over
    // their UV boxes, and every joined node the union of its children's, so
    // that searches over the tree see the block.
    GkTA<GkTreeNode*> current(0, nullptr, 0), next(0, nullptr, 0);
    current.SetContext(context);
    next.SetContext(context);
    for (unsigned long i = 0; i < nu; ++i)
        for (unsigned long j = 0; j < nv; ++j) {
            GkTreeNode* leaf = my_NewNode(tree);
            GkPatchNodeData* record = my_new_node_data(m_sNodeDataPool, context);
            if (!leaf || !record) {
                GK_REPORT(1001);
                return 1001;
            }
            record->m_sUVBox = GkExtent2d(GkVector2d(uValues[i], vValues[j]), GkVector2d(uValues[i + 1], vValues[j + 1]));
            record->m_pSurface = const_cast<GkSurface*>(piece);
            UpdateMinDomainSize(record->m_sUVBox);
            leaf->m_lKind = GK_REGION_NODE;
            leaf->m_pObject = record;
            GkCubicBezierSurface approximation;
            status = piece->ComputeCubicBezierApprox(record->m_sUVBox, approximation);
            if (status == 1000)
                status = approximation.CalculateBoundingBox(&leaf->m_sBox, nullptr, nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            current.Add(leaf);
        }
    auto join = [&](GkTreeNode* a, GkTreeNode* b, GkSurfParamType direction, int last) -> long {
        GkTreeNode* parent = node;
        if (!last) {
            parent = my_NewNode(tree);
            GkPatchNodeData* record = my_new_node_data(m_sNodeDataPool, context);
            if (!parent || !record) {
                GK_REPORT(1001);
                return 1001;
            }
            parent->m_lKind = GK_REGION_NODE;
            parent->m_pObject = record;
            record->m_eSplitDir = direction;
            static_cast<const GkPatchNodeData*>(a->m_pObject)
                ->m_sUVBox.Union(static_cast<const GkPatchNodeData*>(b->m_pObject)->m_sUVBox, record->m_sUVBox);
        } else {
            static_cast<GkPatchNodeData*>(node->m_pObject)->m_eSplitDir = direction;
        }
        a->m_sBox.Union(b->m_sBox, parent->m_sBox);
        parent->m_pChild1 = a;
        parent->m_pChild2 = b;
        a->m_pParent = parent;
        b->m_pParent = parent;
        next.Add(parent);
        return 1000;
    };
    while (nu > 1 || nv > 1) {
        next.ReSet();
        int const last = nu + nv == 3;
        if (nv > nu) {
            for (unsigned long i = 0; i < nu; ++i) {
                for (unsigned long j = 1; j < nv; j += 2) {
                    status = join(current[i * nv + j - 1], current[i * nv + j], GK_SURF_PARAM_V, last);
                    if (status != 1000)
                        return status;
                }
                if (nv % 2)
                    next.Add(current[i * nv + nv - 1]);
            }
            nv = (nv + 1) / 2;
        } else {
            for (unsigned long i = 1; i < nu; i += 2)
                for (unsigned long j = 0; j < nv; ++j) {
                    status = join(current[(i - 1) * nv + j], current[i * nv + j], GK_SURF_PARAM_U, last);
                    if (status != 1000)
                        return status;
                }
            if (nu % 2)
                for (unsigned long j = 0; j < nv; ++j)
                    next.Add(current[(nu - 1) * nv + j]);
            nu = (nu + 1) / 2;
        }
        current.ReSet();
        current.Append(next);
    }
    // The last pair of every grid of more than one cell is joined below the
    // node itself, which keeps its kind and record.
    return 1000;
}

// ---------------------------------------------------------------------------
// Patch boundary bounding planes

namespace {

// (v, low end) 0, (u, high end) 1, (v, high end) 2, (u, low end) 3.
unsigned long my_surfparam_to_index(GkSurfParamType direction, unsigned long atMax)
{
    if (direction)
        return atMax ? 2 : 0;
    return atMax ? 1 : 3;
}

long my_compute_plane_from_3points(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& p2,
                                   double minLength, GkVector3d& point, GkVector3d& normal, int& found,
                                   int& straight)
{
    found = straight = 0;
    GkVector3d a = p0 - p1, b = p1 - p2, c = p2 - p0;
    if (a.Length() < minLength || b.Length() < minLength || c.Length() < minLength)
        return 1000;
    a.Unitize();
    b.Unitize();
    c.Unitize();
    GkVector3d ab = a * b, bc = b * c, ca = c * a;
    const double lab = ab.Length(), lbc = bc.Length(), lca = ca.Length();
    if (lab < 0.01 || lbc < 0.01 || lca < 0.01) {
        if (lab < 1e-6 && lbc < 1e-6 && lca < 1e-6)
            straight = 1;
        return 1000;
    }
    if (ab.Dot(bc) < 0.0 || bc.Dot(ca) < 0.0 || ca.Dot(ab) < 0.0) {
        GK_REPORT(1001);
        return 1001;
    }
    found = 1;
    point = (p0 + p1 + p2) / 3.0;
    normal = (ab + bc + ca) / 3.0;
    normal.Unitize();
    return 1000;
}

long my_check_bounding_plane_separating_halfspace(const GkBSplineSurface& surface, const GkVector3d& point,
                                                  const GkVector3d& normal, int& separates, int& flip)
{
    separates = 0;
    flip = 0;
    const GkContext* context = surface.GetContext();
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), weights(0, nullptr, 0);
    points.SetContext(context);
    um.SetContext(context);
    vm.SetContext(context);
    uk.SetContext(context);
    vk.SetContext(context);
    weights.SetContext(context);
    unsigned long du = 0, dv = 0;
    GkBSplineSurfaceForm form = GK_BSPLINE_SURFACE_FORM_GENERAL;
    GkKnotType knotType = 1;
    long status = surface.GetCanonical(du, dv, points, form, um, vm, uk, vk, knotType, weights);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (points.GetSize() != surface.GetNumberControlPoints(0) * surface.GetNumberControlPoints(1)) {
        GK_REPORT(1001);
        return 1001;
    }
    int sign = 0;
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double d = normal.Dot(points[i] - point);
        if (gkos_Fabs(d) < 1e-6)
            continue;
        if ((d > 0.0 && sign == -1) || (d < 0.0 && sign == 1))
            return 1000;
        sign = d > 0.0 ? 1 : -1;
    }
    separates = 1;
    flip = sign == 1;
    return 1000;
}

} // namespace

GkPatchBoundaryBoundingPlanes::GkPatchBoundaryBoundingPlanes(const GkSurface* surface, const GkExtent2d& domain)
    : m_pSurface(surface), m_Domain(domain), m_bPlanesComputed(0)
{
    for (int i = 0; i < 4; ++i) {
        m_PlanePoint[i] = GkVector3d(0.0, 0.0, 0.0);
        m_PlaneNormal[i] = GkVector3d(0.0, 0.0, 0.0);
        m_PlaneDeviation[i] = 0.0;
        m_bPlaneValid[i] = 0;
        m_bSideDegenerate[i] = 0;
    }
}

long GkPatchBoundaryBoundingPlanes::CreateBoundaryCurveForIndex(unsigned long index, GkBSplineCurve*& curve) const
{
    curve = nullptr;
    const GkVector2d corner = (index == 0 || index == 3) ? m_Domain.GetMin() : m_Domain.GetMax();
    const GkSurfParamType direction = (index == 0 || index == 2) ? 1 : 0;
    const double value = direction ? corner.y : corner.x;
    if (!m_pSurface || !m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) || !m_pSurface->GetContext()) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = m_pSurface->CreateIsoParametricCurve(*m_pSurface->GetContext(), direction, value, 1e20, curve,
                                                       nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!curve) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkPatchBoundaryBoundingPlanes::ComputeBoundingPlanes()
{
    const double tolerance = 1e-4;
    if (!m_pSurface || !m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        GK_REPORT(1006);
        return 1006;
    }
    for (unsigned long index = 0; index < 4; ++index) {
        GkBSplineCurve* curve = nullptr;
        long status = CreateBoundaryCurveForIndex(index, curve);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkObjDelete dropCurve(curve);
        m_bPlaneValid[index] = 0;
        m_bSideDegenerate[index] = 0;
        if (curve->IsDegenerate(1e-12)) {
            m_bSideDegenerate[index] = 1;
            continue;
        }
        const GkExtent1d interval = curve->GetNaturalInterval();
        GkVector3d p[3];
        for (int k = 0; k < 3; ++k) {
            status = curve->EvaluatePoint(interval.Evaluate(k / 2.0), p[k]);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        GkVector3d point, normal;
        int found = 0, straight = 0;
        status = my_compute_plane_from_3points(p[0], p[1], p[2], tolerance, point, normal, found, straight);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!found && straight) {
            const int s = (index == 1 || index == 2) ? 1 : 0;
            point = (p[0] + p[1] + p[2]) / 3.0;
            const GkVector2d corner = (index == 0 || index == 3) ? m_Domain.GetMin() : m_Domain.GetMax();
            GkVector3d N, d[2];
            status = m_pSurface->EvaluateNormal(corner, s, s, N);
            if (status == 1000)
                status = curve->Evaluate(s ? interval.GetMax() : interval.GetMin(), 1, s, d);
            if (status == 1000)
                status = d[1].Unitize();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            normal = d[1] * N;
        }
        if (!found && !straight)
            continue;
        int onPlane = 0;
        double deviation = 0.0;
        status = curve->IsOnPlane(point, normal, tolerance, onPlane, deviation);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!onPlane)
            continue;
        int separates = 0, flip = 0;
        status = my_check_bounding_plane_separating_halfspace(*static_cast<const GkBSplineSurface*>(m_pSurface),
                                                              point, normal, separates, flip);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!separates)
            continue;
        if (flip)
            normal = -normal;
        m_PlanePoint[index] = point;
        m_PlaneNormal[index] = normal;
        m_PlaneDeviation[index] = deviation;
        m_bPlaneValid[index] = 1;
    }
    m_bPlanesComputed = 1;
    return 1000;
}

long GkPatchBoundaryBoundingPlanes::GetNthBoundingPlane(unsigned long index, int& valid, int& degenerate,
                                                        GkVector3d& point, GkVector3d& normal, double& deviation)
{
    valid = 0;
    degenerate = 0;
    if (index > 3)
        return 1000;
    if (!m_bPlanesComputed && ComputeBoundingPlanes() != 1000)
        return 1000;
    if (m_bPlaneValid[index]) {
        valid = 1;
        point = m_PlanePoint[index];
        normal = m_PlaneNormal[index];
        deviation = m_PlaneDeviation[index];
    } else {
        degenerate = m_bSideDegenerate[index];
    }
    return 1000;
}

long GkPatchBoundaryBoundingPlanes::GetBoundingPlane(GkSurfParamType direction, unsigned long side, int& valid,
                                                     int& degenerate, GkVector3d& point, GkVector3d& normal,
                                                     double& deviation)
{
    return GetNthBoundingPlane(my_surfparam_to_index(direction, side), valid, degenerate, point, normal, deviation);
}

// ---------------------------------------------------------------------------
// Cached curve sets and iso-boundary curves

GkAltSrfCache::GkAltSrfCache(const GkTA<GkCurve*>* curves, const GkTA<GkCurve*>* uvCurves, GkAltSrfCacheType type,
                             double param1, double param2, const GkVector3d* vector, const int* intParam,
                             const long* longParam, const double* doubleParam, const void* key)
    : m_eType(type), m_dParam1(param1), m_dParam2(param2), m_Vector(0.0, 0.0, 0.0), m_iOptInt(0), m_lOptLong(0),
      m_dOptDouble(0.0), m_pOptKey(nullptr), m_pCurves(nullptr), m_pUVCurves(nullptr)
{
    if (vector)
        m_Vector = *vector;
    if (intParam)
        m_iOptInt = *intParam;
    if (longParam)
        m_lOptLong = *longParam;
    if (doubleParam)
        m_dOptDouble = *doubleParam;
    if (key)
        m_pOptKey = key;
    const GkContext* context = GetContext();
    auto make = [&](const GkTA<GkCurve*>* from) -> GkTA<GkCurve*>* {
        GkTA<GkCurve*>* list = context ? new (*context) GkTA<GkCurve*>(*context) : new GkTA<GkCurve*>(0, nullptr, 0);
        list->Append(*from);
        return list;
    };
    if (curves)
        m_pCurves = make(curves);
    if (uvCurves)
        m_pUVCurves = make(uvCurves);
}

GkAltSrfCache::~GkAltSrfCache()
{
    GkTA<GkCurve*>* lists[2] = {m_pCurves, m_pUVCurves};
    for (GkTA<GkCurve*>* list : lists) {
        if (!list)
            continue;
        for (unsigned long i = 0; i < list->GetSize(); ++i)
            delete (*list)[i];
        delete list;
    }
    m_pCurves = m_pUVCurves = nullptr;
}

int GkAltSrfCache::MatchCache(GkAltSrfCacheType type, double param1, double param2, const GkVector3d* vector,
                              const int* intParam, const long* longParam, const double* doubleParam,
                              const void* key) const
{
    if (type != m_eType)
        return 0;
    if (vector) {
        double scale = 1e-12 * my_max_abs(*vector);
        if ((*vector - m_Vector).LengthSquared() > scale * scale)
            return 0;
    }
    if (intParam && *intParam != m_iOptInt)
        return 0;
    if (longParam && *longParam != m_lOptLong)
        return 0;
    if (key && key != m_pOptKey)
        return 0;
    if (doubleParam && gkos_Fabs(*doubleParam - m_dOptDouble) > 1e-12)
        return 0;
    return gkos_Fabs(param1 - m_dParam1) <= 1e-12 && gkos_Fabs(param2 - m_dParam2) <= 1e-12;
}

long GkAltSrfCache::GetCopyOfCurves(const GkContext& context, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves) const
{
    GkTA<GkCurve*>* outputs[2] = {curves, uvCurves};
    const GkTA<GkCurve*>* lists[2] = {m_pCurves, m_pUVCurves};
    // The caller takes the output's curves as its own: after a failure it
    // holds none of the set's curves and no half-made copies.
    auto fail = [&](int upTo) -> long {
        for (int j = 0; j <= upTo; ++j) {
            if (!outputs[j])
                continue;
            for (unsigned long c = 0; c < outputs[j]->GetSize(); ++c)
                delete (*outputs[j])[c];
            outputs[j]->ReSet();
        }
        GK_REPORT(1006);
        return 1006;
    };
    for (int k = 0; k < 2; ++k) {
        if (!outputs[k])
            continue;
        outputs[k]->ReSet();
        if (!lists[k])
            return fail(k);
        for (unsigned long i = 0; i < lists[k]->GetSize(); ++i) {
            const GkCurve* from = lists[k]->GetAt(i);
            if (!from || !from->IsKindOf(GK_TYPE_BSPLINE_CURVE))
                return fail(k);
            outputs[k]->Add(new (context) GkBSplineCurve(*static_cast<const GkBSplineCurve*>(from)));
        }
    }
    return 1000;
}

int GkSurfaceCache::HasCachedCurves(const GkContext& context, GkAltSrfCacheType type, double param1, double param2,
                                    const GkVector3d* vector, const int* intParam, const long* longParam,
                                    const double* doubleParam, const void* key, GkTA<GkCurve*>* curves,
                                    GkTA<GkCurve*>* uvCurves) const
{
    for (unsigned long i = 0; i < m_lNumAltCaches && i < 5; ++i) {
        if (m_pAltCaches[i] &&
            m_pAltCaches[i]->MatchCache(type, param1, param2, vector, intParam, longParam, doubleParam, key)) {
            // A set that cannot be copied answers as no set.
            return m_pAltCaches[i]->GetCopyOfCurves(context, curves, uvCurves) == 1000;
        }
    }
    return 0;
}

long GkSurfaceCache::AddCurvesToCache(GkAltSrfCacheType type, double param1, double param2, const GkVector3d* vector,
                                      const int* intParam, const long* longParam, const double* doubleParam,
                                      const void* key, const GkTA<GkCurve*>* curves, const GkTA<GkCurve*>* uvCurves)
{
    if (m_lNumAltCaches > 5) {
        GK_REPORT(1001);
        return 1001;
    }
    if (m_lNumAltCaches == 5) {
        delete m_pAltCaches[4];
        m_pAltCaches[4] = nullptr;
        m_lNumAltCaches = 4;
    }
    for (unsigned long i = m_lNumAltCaches; i > 0; --i)
        m_pAltCaches[i] = m_pAltCaches[i - 1];
    const GkContext* context = GetContext();
    m_pAltCaches[0] = context ? new (*context) GkAltSrfCache(curves, uvCurves, type, param1, param2, vector,
                                                              intParam, longParam, doubleParam, key)
                              : new GkAltSrfCache(curves, uvCurves, type, param1, param2, vector, intParam,
                                                  longParam, doubleParam, key);
    ++m_lNumAltCaches;
    return 1000;
}

long GkSurfaceCache::GetIsoBoundaryCurves(const GkExtent2d& box, double tolerance, int& kept,
                                          GkTA<GkBSplineCurve*>& curves)
{
    kept = 0;
    curves.ReSet();
    const int whole = (box.GetMin() - m_sUVDomain.GetMin()).Length() * (box.GetMin() - m_sUVDomain.GetMin()).Length() <= 1e-24 &&
                      (box.GetMax() - m_sUVDomain.GetMax()).Length() * (box.GetMax() - m_sUVDomain.GetMax()).Length() <= 1e-24;
    const int mayServe = whole && m_dIsoBoundaryTolerance <= tolerance;
    int anyKept = 0;
    for (int i = 0; i < 4; ++i)
        anyKept |= m_pIsoBoundaryCurves[i] != nullptr;
    if (mayServe && anyKept) {
        kept = 1;
        for (int i = 0; i < 4; ++i)
            if (m_pIsoBoundaryCurves[i])
                curves.Add(m_pIsoBoundaryCurves[i]);
        return 1000;
    }
    const GkContext* context = m_pSurface->GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    const GkSurfParamType directions[4] = {0, 1, 0, 1};
    const double values[4] = {box.GetMin().x, box.GetMin().y, box.GetMax().x, box.GetMax().y};
    GkBSplineCurve* made[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        long status =
            m_pSurface->CreateIsoParametricCurve(*context, directions[i], values[i], tolerance, made[i], nullptr);
        if (status != 1000) {
            // The sides made before the failing one are nobody's yet.
            for (int k = 0; k <= i; ++k)
                delete made[k];
            curves.ReSet();
            GK_REPORT(status);
            return status;
        }
        if (made[i])
            curves.Add(made[i]);
    }
    if (mayServe) {
        for (int i = 0; i < 4; ++i)
            m_pIsoBoundaryCurves[i] = made[i];
        m_dIsoBoundaryTolerance = tolerance;
        kept = 1;
    }
    return 1000;
}
