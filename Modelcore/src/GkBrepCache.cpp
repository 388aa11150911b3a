#include "GkBrepCache.h"

#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkLoopuseInternal.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkCutterSurface.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkExtentInternal.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLineBoxInternal.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkPoly.h"
#include "GkSAGObject.h"
#include "GkSphere.h"
#include "GkSurfOfExtrusion.h"
#include "GkSurfOfRevolution.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologyTraverserInternal.h"
#include "GkTorus.h"
#include "GkTree.h"
#include "GkTreeJournalInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "my_nurbs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The elements edited while a scope keeps face boxes, in the order noted
// (an element noted twice running, once). A run that notes more than a few
// million edits between two builds gives the notes up (and with them every
// kept face box) rather than its memory.
struct GkTopoEditNotes {
    // The notes, in room of their own: a note is two stores while it lasts.
    const void** list = nullptr;
    std::size_t size = 0;
    std::size_t room = 0;
    // How many times the notes were given up.
    uint64_t lost = 0;
    // Which notes these are among those made on the thread: builds kept by
    // notes since given up start again.
    uint64_t serial = 0;

    ~GkTopoEditNotes() { std::free(list); }
    void Clear() { size = 0; }
};

__thread GkTopoEditNotes* gktopo_tEditNotes = nullptr;
std::atomic<int> gktopo_gEditNoting{0};

void gktopo_NoteEditOf(const void* element) noexcept
{
    GkTopoEditNotes& notes = *gktopo_tEditNotes;
    if (notes.size && notes.list[notes.size - 1] == element)
        return;
    if (__builtin_expect(notes.size == notes.room, 0)) {
        std::size_t const most = std::size_t(1) << 22;
        std::size_t const room = notes.room ? 2 * notes.room : 4096;
        void* const grown = notes.room < most ? std::realloc(notes.list, room * sizeof(const void*)) : nullptr;
        if (!grown) {
            // Given up: the builds to come measure every face again.
            notes.size = 0;
            ++notes.lost;
            if (!notes.room)
                return;
        } else {
            notes.list = static_cast<const void**>(grown);
            notes.room = room;
        }
    }
    notes.list[notes.size++] = element;
}

namespace {

// box.Union(piece, box), bound by bound as Union takes it: the box's own
// bound stays unless the piece's lies beyond it. A B-rep merged piece by
// piece is measured and filed anew after every edit, millions of unions
// over a run, and the call for each was a good part of the measuring.
__attribute__((always_inline)) inline void my_unite(GkExtent3d& box, const GkExtent3d& piece)
{
    box.m_vMin.x = box.m_vMin.x < piece.m_vMin.x ? box.m_vMin.x : piece.m_vMin.x;
    box.m_vMin.y = box.m_vMin.y < piece.m_vMin.y ? box.m_vMin.y : piece.m_vMin.y;
    box.m_vMin.z = box.m_vMin.z < piece.m_vMin.z ? box.m_vMin.z : piece.m_vMin.z;
    box.m_vMax.x = box.m_vMax.x > piece.m_vMax.x ? box.m_vMax.x : piece.m_vMax.x;
    box.m_vMax.y = box.m_vMax.y > piece.m_vMax.y ? box.m_vMax.y : piece.m_vMax.y;
    box.m_vMax.z = box.m_vMax.z > piece.m_vMax.z ? box.m_vMax.z : piece.m_vMax.z;
}

// Trees are sized for large solids.
const unsigned long kEntriesPerBlock = 64;
const unsigned long kNodesPerBlock = 16;

// The three trees of one build, deleted together unless the build hands them on.
struct GkBrepCacheTrees {
    GkTree* vertex = nullptr;
    GkTree* curve = nullptr;
    GkTree* surface = nullptr;
    GkObjDelete vertexGuard;
    GkObjDelete curveGuard;
    GkObjDelete surfaceGuard;

    long Make(const GkContext* context, const GkExtent3d& box)
    {
        if (!context) {
            GK_REPORT(1001);
            return 1001;
        }
        vertex = new (*context) GkTree(box, kEntriesPerBlock, kNodesPerBlock);
        vertexGuard.SetObj(vertex);
        curve = new (*context) GkTree(box, kEntriesPerBlock, kNodesPerBlock);
        curveGuard.SetObj(curve);
        surface = new (*context) GkTree(box, kEntriesPerBlock, kNodesPerBlock);
        surfaceGuard.SetObj(surface);
        if (!vertex || !curve || !surface) {
            GK_REPORT(1002);
            return 1002;
        }
        return 1000;
    }

    void HandOver(GkTree*& v, GkTree*& c, GkTree*& s)
    {
        vertexGuard.Clear();
        curveGuard.Clear();
        surfaceGuard.Clear();
        v = vertex;
        c = curve;
        s = surface;
    }
};

// The union of the boxes filed in one build, as GetBBox would gather it from
// the trees. Boxes are joined here in filing order, there in tree order: the
// same bounds, but where a bound is zero its sign may differ, which no
// comparison sees.
struct GkFiledBox {
    GkExtent3d box;
    int any = 0;
    unsigned long vertices = 0;

    // Inline in every filing, as my_add is: left to the compiler, it was a
    // call for each of the hundreds of thousands of filings of a run.
    __attribute__((always_inline)) void Add(const GkExtent3d& one, GkNodeGeomType kind)
    {
        if (kind == 0)
            ++vertices;
        if (any) {
            my_unite(box, one);
        } else {
            box = one;
            any = 1;
        }
    }
};

// Inline in every filing: called, it cost a frame and the box's bounds
// handed through memory for each of the hundreds of thousands of filings
// of a solid merged piece by piece.
__attribute__((always_inline)) inline long my_add(GkTree* tree, const GkExtent3d& box, GkObject* object,
                                                 GkNodeGeomType kind, GkFiledBox& filed)
{
    long status = tree->AddToSpatialTree(box, object, kind);
    if (status != 1000)
        GK_REPORT(status);
    else
        filed.Add(box, kind);
    return status;
}

// What a tree was filed with, in filing order. Every filing of every build
// is recorded while a reuse scope is open, a million a shell: the record is
// a plain buffer whose append is a store and a count, not a call, and whose
// compare reads the boxes' bounds in place.
class GkFiledSequence {
public:
    struct Entry {
        GkObject* object;
        GkNodeGeomType kind;
        GkExtent3d box;
    };

    GkFiledSequence() = default;
    GkFiledSequence(const GkFiledSequence&) = delete;
    GkFiledSequence& operator=(const GkFiledSequence&) = delete;

    void Add(GkObject* object, const GkExtent3d& box, GkNodeGeomType kind)
    {
        if (m_size == m_capacity)
            Grow(m_capacity ? 2 * m_capacity : 16);
        new (m_entries.get() + m_size++) Entry{object, kind, box};
    }
    int Same(std::size_t i, GkObject* object, const GkExtent3d& box, GkNodeGeomType kind) const
    {
        Entry const& e = m_entries.get()[i];
        return e.object == object && e.kind == kind && my_same_bits(e.box, box);
    }
    // Same, for a box just made in registers: its six bounds compared as
    // words one by one. Compared packed, as Same compares, the loops that take
    // kept filings made each box twice, once packed for the compare and once
    // apart for the filed box.
    int SameAsWords(std::size_t i, GkObject* object, const GkExtent3d& box, GkNodeGeomType kind) const
    {
        Entry const& e = m_entries.get()[i];
        if (e.object != object || e.kind != kind)
            return 0;
        // Word by word, each read where it lies: copied whole, the entry's
        // box went through the stack.
        auto differs = [](const double& kept, double made) {
            uint64_t a, b;
            std::memcpy(&a, &kept, sizeof a);
            std::memcpy(&b, &made, sizeof b);
            return a ^ b;
        };
        return (differs(e.box.m_vMin.x, box.m_vMin.x) | differs(e.box.m_vMin.y, box.m_vMin.y) |
                differs(e.box.m_vMin.z, box.m_vMin.z) | differs(e.box.m_vMax.x, box.m_vMax.x) |
                differs(e.box.m_vMax.y, box.m_vMax.y) | differs(e.box.m_vMax.z, box.m_vMax.z)) == 0;
    }
#if defined(__SSE2__)
    // SameAsWords, for a box made in registers as its x and y bounds in pairs
    // and its z bounds alone: each pair compared with the entry's as it lies,
    // the z bounds paired for it, the three differences joined and every
    // byte of them tested at once.
    static int SameAsPairs(const Entry& e, GkObject* object, __m128d lowXY, double lowZ, __m128d highXY,
                           double highZ, GkNodeGeomType kind)
    {
        if (e.object != object || e.kind != kind)
            return 0;
        __m128i const low = _mm_xor_si128(_mm_castpd_si128(lowXY),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(&e.box.m_vMin.x)));
        __m128i const high = _mm_xor_si128(_mm_castpd_si128(highXY),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(&e.box.m_vMax.x)));
        __m128d const keptZ = _mm_loadh_pd(_mm_load_sd(&e.box.m_vMin.z), &e.box.m_vMax.z);
        __m128i const z = _mm_xor_si128(_mm_castpd_si128(_mm_unpacklo_pd(_mm_set_sd(lowZ), _mm_set_sd(highZ))),
                                        _mm_castpd_si128(keptZ));
        __m128i const d = _mm_or_si128(_mm_or_si128(low, high), z);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    const Entry& operator[](std::size_t i) const { return m_entries.get()[i]; }
    const Entry* Data() const { return m_entries.get(); }
    void SetBox(std::size_t i, const GkExtent3d& box) { m_entries.get()[i].box = box; }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_capacity; }
    void Reserve(std::size_t count)
    {
        if (count > m_capacity)
            Grow(count);
    }
    void Swap(GkFiledSequence& other)
    {
        m_entries.swap(other.m_entries);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    void Clear() { m_size = 0; }
    // The first count entries stay.
    void Truncate(std::size_t count)
    {
        if (count < m_size)
            m_size = count;
    }

private:
    // The entries' bounds bit for bit, as a memcmp of the six would take them:
    // the six words of each, their differences joined, without branching
    // bound by bound. Left to memcmp, it was a call for every filing matched.
    static_assert(sizeof(GkExtent3d) == 6 * sizeof(uint64_t), "a box is its six bounds");
    static int my_same_bits(const GkExtent3d& a, const GkExtent3d& b)
    {
#if defined(__SSE2__)
        // Two bounds to a register, the three differences joined and every
        // byte of them tested at once: the compiler's own vector form of the
        // words below went through the stack.
        const __m128i* const p = reinterpret_cast<const __m128i*>(&a);
        const __m128i* const q = reinterpret_cast<const __m128i*>(&b);
        __m128i const d = _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(p), _mm_loadu_si128(q)),
                                                    _mm_xor_si128(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1))),
                                       _mm_xor_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(q + 2)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
#else
        uint64_t x[6], y[6];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4]) | (x[5] ^ y[5])) == 0;
#endif
    }
    // Room only: an entry is made when it is added. The entries are plain
    // values, copied as bytes.
    static_assert(std::is_trivially_copyable<Entry>::value && std::is_trivially_destructible<Entry>::value,
                  "filing entries are copied as bytes");
    struct Release {
        void operator()(Entry* room) const { std::free(room); }
    };
    void Grow(std::size_t capacity)
    {
        std::unique_ptr<Entry, Release> grown(static_cast<Entry*>(std::malloc(capacity * sizeof(Entry))));
        if (!grown)
            throw std::bad_alloc();
        if (m_size)
            std::memcpy(static_cast<void*>(grown.get()), m_entries.get(), m_size * sizeof(Entry));
        m_entries.swap(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<Entry, Release> m_entries;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

int my_same_bits(const GkExtent3d& a, const GkExtent3d& b)
{
    double const one[6] = {a.m_vMin.x, a.m_vMin.y, a.m_vMin.z, a.m_vMax.x, a.m_vMax.y, a.m_vMax.z};
    double const two[6] = {b.m_vMin.x, b.m_vMin.y, b.m_vMin.z, b.m_vMax.x, b.m_vMax.y, b.m_vMax.z};
    return std::memcmp(one, two, sizeof one) == 0;
}

// Set to 1 to have every kept curve box measured again and compared bit for
// bit with the measuring it stands for.
#ifndef GK_BREPCACHE_CHECK_KEPT_BOXES
#define GK_BREPCACHE_CHECK_KEPT_BOXES 0
#endif

#if GK_BREPCACHE_CHECK_KEPT_BOXES
// The kept face boxes checked, told at exit when GK_BREPCACHE_CHECK_REPORT
// is set in the environment.
std::atomic<unsigned long> g_checkedFaceBoxes{0};
struct GkCheckedFaceBoxesReport {
    ~GkCheckedFaceBoxesReport()
    {
        if (std::getenv("GK_BREPCACHE_CHECK_REPORT"))
            std::fprintf(stderr, "GkBrepCache: %lu kept face boxes checked\n", g_checkedFaceBoxes.load());
    }
} g_checkedFaceBoxesReport;
#endif

// The record of a plain B-spline curve as stored, without the building of a
// missing one that GetQdNurbPointer would start (and report).
struct GkRawCurveRecord : GkBSplineCurve {
    static const qd_curve* Of(const GkBSplineCurve& curve)
    {
        qd_curve* (GkBSplineCurve::*raw)() const = &GkRawCurveRecord::my_RawNurb;
        return (curve.*raw)();
    }
};

// The record of a plain B-spline surface as stored, without the building of a
// due one that GetQdNurbPointer or EnsureNet would start.
struct GkRawSurfaceRecord : GkBSplineSurface {
    static const qd_surface* Of(const GkBSplineSurface& surface)
    {
        void* GkBSplineSurface::*raw = &GkRawSurfaceRecord::m_pRecord;
        return static_cast<const qd_surface*>(surface.*raw);
    }
};

// Boxes that earlier builds of a B-rep merged piece by piece measured, by the
// element measured, each with all that its measuring read. Every build
// measures mostly the same geometry again; a box is taken again only when all
// it was made from is the same to the bit, so geometry edited in between, in
// whatever way, is measured anew.
template <class Element> class GkKeptBoxes {
public:
    struct Kept {
        long shape[3] = {0, 0, 0};   // sizes, degree
        uint64_t range[2] = {0, 0}; // a curve's interval, as bits
        std::vector<double> numbers; // knots and control points
        GkExtent3d box;
    };

    // The box kept for the element, else none.
    Kept* Find(const Element* element)
    {
        if (m_places.empty())
            return nullptr;
        for (std::size_t at = Hash(element);; at = (at + 1) & (m_places.size() - 1)) {
            if (m_places[at].first == element)
                return &m_kept[m_places[at].second];
            if (!m_places[at].first)
                return nullptr;
        }
    }
    // The element's box to keep, old or new.
    Kept& Make(const Element* element)
    {
        if (Kept* old = Find(element))
            return *old;
        if (2 * (m_kept.size() + 1) > m_places.size()) {
            std::vector<std::pair<const Element*, std::size_t>> old;
            old.swap(m_places);
            m_places.assign(old.empty() ? 1024 : 2 * old.size(), std::pair<const Element*, std::size_t>(nullptr, 0));
            for (auto const& place : old)
                if (place.first)
                    Place(place.first, place.second);
        }
        m_kept.emplace_back();
        Place(element, m_kept.size() - 1);
        return m_kept.back();
    }

private:
    std::size_t Hash(const Element* element) const
    {
        uint64_t const h = (uint64_t)(uintptr_t)element * 0x9E3779B97F4A7C15ull;
        return (std::size_t)(h >> 32) & (m_places.size() - 1);
    }
    void Place(const Element* element, std::size_t index)
    {
        std::size_t at = Hash(element);
        while (m_places[at].first)
            at = (at + 1) & (m_places.size() - 1);
        m_places[at] = std::make_pair(element, index);
    }

    // The kept boxes, and where each element's stands among them: a table of
    // twice as many places as elements or more, found from the address.
    std::vector<Kept> m_kept;
    std::vector<std::pair<const Element*, std::size_t>> m_places;
};

static_assert(sizeof(qd_cpoint) == 4 * sizeof(double), "a control point is four numbers");

uint64_t my_bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The boxes of plain B-spline edge curves, by edge (the pieces of a split
// edge share its curve over intervals of their own). Such a curve without a
// span cache is boxed from its record (degree, knots, control points) over
// the interval alone.
//
// What a measuring does besides its box is not repeated: the point
// evaluations of a straight span advance the evaluation count and the escape
// polls. The count is a statistic; a poll only asks the host whether to
// abandon the operation. Neither enters any result.
class GkCurveBoxMemo {
public:
    // The record of a plain B-spline curve whose box is its record's, else
    // none: another kind of curve, a curve without a whole record, or one
    // whose span cache would answer (its box is then that cache's).
    // The span cache found in the asking is handed back in spanCache.
    static const qd_curve* Measurable(const GkCurve& curve, const GkCurveCache*& spanCache)
    {
        spanCache = nullptr;
        // The one type record of the class, by address: a curve whose record
        // is found elsewhere is only measured, never kept.
        if (&typeid(curve) != &typeid(GkBSplineCurve))
            return nullptr;
        const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
        const qd_curve* c = GkRawCurveRecord::Of(spline);
        if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots ||
            c->polygon->last < 0 || c->knotvector->last < 0)
            return nullptr;
        if (!spline.IsNurbBorrowed()) {
            GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &curve);
            if (held && held->IsKindOf(14100)) {
                spanCache = static_cast<const GkCurveCache*>(held);
                return nullptr;
            }
        }
        return c;
    }

    // The box kept for the edge when its curve was measured over the
    // interval from the record as it is now.
    int Find(const GkEdge* edge, const qd_curve* c, const GkExtent1d& interval, GkExtent3d& box)
    {
        Kept const* k = m_boxes.Find(edge);
        if (!k || k->shape[0] != c->degree || k->shape[1] != c->polygon->last || k->shape[2] != c->knotvector->last ||
            k->range[0] != my_bits(interval.GetMin()) || k->range[1] != my_bits(interval.GetMax()))
            return 0;
        std::size_t const knots = (std::size_t)c->knotvector->last + 1;
        std::size_t const points = (std::size_t)c->polygon->last + 1;
        if (std::memcmp(k->numbers.data(), c->knotvector->knots, knots * sizeof(double)) != 0 ||
            std::memcmp(k->numbers.data() + knots, c->polygon->points, points * sizeof(qd_cpoint)) != 0)
            return 0;
        box = k->box;
        return 1;
    }

    // Keeps the box of the edge's curve measured over the interval from the
    // record.
    void Keep(const GkEdge* edge, const qd_curve* c, const GkExtent1d& interval, const GkExtent3d& box)
    {
        Kept& k = m_boxes.Make(edge);
        k.shape[0] = c->degree;
        k.shape[1] = c->polygon->last;
        k.shape[2] = c->knotvector->last;
        k.range[0] = my_bits(interval.GetMin());
        k.range[1] = my_bits(interval.GetMax());
        std::size_t const knots = (std::size_t)c->knotvector->last + 1;
        std::size_t const points = (std::size_t)c->polygon->last + 1;
        k.numbers.resize(knots + 4 * points);
        std::memcpy(k.numbers.data(), c->knotvector->knots, knots * sizeof(double));
        std::memcpy(static_cast<void*>(k.numbers.data() + knots), c->polygon->points, points * sizeof(qd_cpoint));
        k.box = box;
    }

private:
    using Kept = GkKeptBoxes<GkEdge>::Kept;
    GkKeptBoxes<GkEdge> m_boxes;
};

// The boxes of the surfaces of the B-spline family, by face: those of
// composite faces, and those of plain faces their boundary does not bound.
// The box alone of such a surface with its net built is that of its control
// points, whatever the domain: every class of the family is boxed as the
// B-spline surface it derives from (none has a measuring or a natural domain
// of its own but the plane, whose domain the box does not read).
class GkSurfaceBoxMemo {
public:
    // The record of a surface of exactly one of the family's classes with its
    // net and knots built, else none (its measuring then builds or reports).
    // A class made elsewhere from one of them may measure otherwise.
    static const qd_surface* Measurable(const GkSurface& surface)
    {
        std::type_info const* const type = &typeid(surface);
        if (type != &typeid(GkBSplineSurface) && type != &typeid(GkPlane) && type != &typeid(GkCylinder) &&
            type != &typeid(GkCone) && type != &typeid(GkSphere) && type != &typeid(GkTorus) &&
            type != &typeid(GkSurfOfRevolution) && type != &typeid(GkSurfOfExtrusion) &&
            type != &typeid(GkCutterSurface))
            return nullptr;
        const qd_surface* s = GkRawSurfaceRecord::Of(static_cast<const GkBSplineSurface&>(surface));
        if (!s || !s->net || !s->net->rows || s->net->last_u < 0 || s->net->last_v < 0 || !s->knotvector_u ||
            !s->knotvector_v || !s->knotvector_u->knots || !s->knotvector_v->knots || s->knotvector_u->last < 0 ||
            s->knotvector_v->last < 0)
            return nullptr;
        for (long i = 0; i <= s->net->last_u; ++i)
            if (!s->net->rows[i])
                return nullptr;
        return s;
    }

    // The box kept for the face when its surface was measured from the net
    // as it is now.
    int Find(const GkFace* face, const qd_surface* s, GkExtent3d& box)
    {
        Kept const* k = m_boxes.Find(face);
        if (!k || k->shape[0] != s->net->last_u || k->shape[1] != s->net->last_v)
            return 0;
        std::size_t const row = (std::size_t)s->net->last_v + 1;
        for (long i = 0; i <= s->net->last_u; ++i)
            if (std::memcmp(k->numbers.data() + 4 * row * (std::size_t)i, s->net->rows[i], row * sizeof(qd_cpoint)) != 0)
                return 0;
        box = k->box;
        return 1;
    }

    // Keeps the box of the face's surface measured from the net.
    void Keep(const GkFace* face, const qd_surface* s, const GkExtent3d& box)
    {
        Kept& k = m_boxes.Make(face);
        k.shape[0] = s->net->last_u;
        k.shape[1] = s->net->last_v;
        std::size_t const row = (std::size_t)s->net->last_v + 1;
        k.numbers.resize(4 * row * ((std::size_t)s->net->last_u + 1));
        for (long i = 0; i <= s->net->last_u; ++i)
            std::memcpy(static_cast<void*>(k.numbers.data() + 4 * row * (std::size_t)i), s->net->rows[i],
                        row * sizeof(qd_cpoint));
        k.box = box;
    }

private:
    using Kept = GkKeptBoxes<GkFace>::Kept;
    GkKeptBoxes<GkFace> m_boxes;
};

template <class T> class GkElementList;

// The places of elements by address, each with a number: a table of twice as
// many places as elements or more. Nothing is taken out; an address whose
// element went stands until the table goes.
class GkAddressTable {
public:
    static const uint32_t kNone = 0xFFFFFFFFu;
    // The number kept for the address, else none.
    uint32_t* Find(const void* element)
    {
        if (!m_places)
            return nullptr;
        for (std::size_t at = Hash(element);; at = (at + 1) & m_mask) {
            Place& place = m_places[at];
            if (place.element == element)
                return &place.number;
            if (!place.element)
                return nullptr;
        }
    }
    // The number kept for the address, made kNone when new.
    uint32_t& Make(const void* element)
    {
        if (uint32_t* old = Find(element))
            return *old;
        if (2 * (m_count + 1) > m_room.size()) {
            std::vector<Place> old;
            old.swap(m_room);
            m_room.assign(old.empty() ? 1024 : 2 * old.size(), Place());
            m_places = m_room.data();
            m_mask = m_room.size() - 1;
            for (Place const& place : old)
                if (place.element)
                    *Room(place.element) = place.number;
        }
        ++m_count;
        uint32_t* const made = Room(element);
        *made = kNone;
        return *made;
    }
    void Clear()
    {
        m_room.clear();
        m_places = nullptr;
        m_mask = 0;
        m_count = 0;
    }

private:
    struct Place {
        const void* element = nullptr;
        uint32_t number = kNone;
    };
    std::size_t Hash(const void* element) const
    {
        uint64_t const h = (uint64_t)(uintptr_t)element * 0x9E3779B97F4A7C15ull;
        return (std::size_t)(h >> 32) & m_mask;
    }
    uint32_t* Room(const void* element)
    {
        std::size_t at = Hash(element);
        while (m_places[at].element)
            at = (at + 1) & m_mask;
        m_places[at].element = element;
        return &m_places[at].number;
    }

    std::vector<Place> m_room;
    Place* m_places = nullptr;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

// The same bits, box against box.
inline bool my_same_box_bits(const GkExtent3d& a, const GkExtent3d& b)
{
    static_assert(sizeof(GkExtent3d) >= 6 * sizeof(double) && offsetof(GkExtent3d, m_vMax) == 3 * sizeof(double),
                  "a box is six numbers side by side");
#if defined(__SSE2__)
    const char* const x = reinterpret_cast<const char*>(&a.m_vMin.x);
    const char* const y = reinterpret_cast<const char*>(&b.m_vMin.x);
    __m128i const d0 = _mm_xor_si128(_mm_loadu_si128((const __m128i*)x), _mm_loadu_si128((const __m128i*)y));
    __m128i const d1 =
        _mm_xor_si128(_mm_loadu_si128((const __m128i*)(x + 16)), _mm_loadu_si128((const __m128i*)(y + 16)));
    __m128i const d2 =
        _mm_xor_si128(_mm_loadu_si128((const __m128i*)(x + 32)), _mm_loadu_si128((const __m128i*)(y + 32)));
    __m128i const any = _mm_or_si128(_mm_or_si128(d0, d1), d2);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    return my_same_bits(a, b);
#endif
}

// Where the elements of a list stood in the last build, with their numbers
// among the kept: an element standing where it stood is found without the
// table. Every pair held is one the table holds.
struct GkListPlaces {
    std::vector<const void*> last, next;
    std::vector<uint32_t> lastNumbers, nextNumbers;

    void Start(std::size_t size)
    {
        next.resize(size);
        nextNumbers.resize(size);
    }
    uint32_t Find(std::size_t i, const void* element, GkAddressTable& table)
    {
        uint32_t number;
        if (i < last.size() && last[i] == element) {
            number = lastNumbers[i];
        } else {
            uint32_t const* const at = table.Find(element);
            number = at ? *at : GkAddressTable::kNone;
        }
        next[i] = element;
        nextNumbers[i] = number;
        return number;
    }
    void Done()
    {
        last.swap(next);
        lastNumbers.swap(nextNumbers);
    }
    void Clear()
    {
        last.clear();
        next.clear();
        lastNumbers.clear();
        nextNumbers.clear();
    }
};

// The boxes of faces bounded by their boundary from the builds before, with
// what each was read from, so that a face none of whose elements changed is
// not walked again. A face's box is its rings' vertex points and its edges'
// boxes: the edge boxes of every build are compared with the last build's
// (a curve may be edited in place), and every link a box is read through (a
// face's faceuse and its loopuse list, a loopuse's ring, an edgeuse's links,
// vertexuse and edge, a vertexuse's vertex) and every vertex point is noted
// by the edit that writes it. A changed edge box or a noted element makes
// every face read through it measured anew; so does an element made or
// deleted, at whatever address.
class GkFaceBoxMemo {
public:
    // Compares this build's edge boxes with the last build's, and takes in
    // the edits noted since (a moved vertex among them), before the faces.
    void Begin(const GkElementList<GkEdge>& edges, const std::vector<GkExtent3d>& edgeBoxes, std::size_t faces,
               GkTopoEditNotes& notes);

    // The number of the face at place i of the list among the kept, else
    // kNone; every face of the list is asked, in list order.
    uint32_t FaceAt(std::size_t i, const GkFace* face) { return m_facePlaces.Find(i, face, m_faceIndex); }

    // The face's box kept from a build before, when nothing it was read from
    // changed since.
    int Take(uint32_t number, GkExtent3d& box) const
    {
        if (number == GkAddressTable::kNone || !m_faces[number].good)
            return 0;
        box = m_faces[number].box;
        return 1;
    }

    // Keeps the box of the face at place i, bounded by its boundary and
    // measured from its loopuses as listed, with every element it was read
    // through. A face read through a link that is missing is not kept.
    void Keep(std::size_t i, const GkFace& face, const GkTA<GkLoopuse*>& loopuses, const GkExtent3d& box);

    // The face was boxed another way: nothing kept stands for it.
    void Drop(uint32_t number)
    {
        if (number != GkAddressTable::kNone)
            m_faces[number].good = 0;
    }

    // Every face of the list was asked.
    void FacesDone() { m_facePlaces.Done(); }

    // The notes read are given up by the one scope that reads them.
    void NotesTaken(GkTopoEditNotes& notes)
    {
        if (m_notesFrom == notes.size) {
            notes.Clear();
            m_notesFrom = 0;
        }
    }

private:
    struct Face {
        GkExtent3d box;
        int good = 0;
    };
    struct Link {
        uint32_t face;
        uint32_t next;
    };

    void Reset()
    {
        m_faceIndex.Clear();
        m_faces.clear();
        m_facePlaces.Clear();
        m_lastEdges.clear();
        m_lastCurves.clear();
        m_lastBoxes.clear();
        m_readers.Clear();
        m_links.clear();
    }

    // Every face read through the element is to be measured anew.
    void Touch(const void* element)
    {
        uint32_t* const head = m_readers.Find(element);
        if (!head)
            return;
        for (uint32_t link = *head; link != GkAddressTable::kNone; link = m_links[link].next)
            m_faces[m_links[link].face].good = 0;
        *head = GkAddressTable::kNone;
    }

    void Read(uint32_t face, const void* element)
    {
        uint32_t& head = m_readers.Make(element);
        m_links.push_back(Link{face, head});
        head = (uint32_t)(m_links.size() - 1);
    }

    GkAddressTable m_faceIndex;
    std::vector<Face> m_faces;
    GkListPlaces m_facePlaces;
    // The last build's edges in list order, with their curves and boxes.
    std::vector<const GkEdge*> m_lastEdges;
    std::vector<const GkCurve*> m_lastCurves;
    std::vector<GkExtent3d> m_lastBoxes;
    std::vector<const GkEdge*> m_nextEdges;
    std::vector<const GkCurve*> m_nextCurves;
    std::vector<GkExtent3d> m_nextBoxes;
    // Per element, the first of the links to the faces read through it.
    GkAddressTable m_readers;
    std::vector<Link> m_links;
    uint32_t m_build = 0;
    std::size_t m_notesFrom = 0;
    uint64_t m_notesLost = 0;
    uint64_t m_notesSerial = 0;
    int m_started = 0;
};

} // namespace

struct GkBrepTreeReuse::State {
    const GkBrep* brep = nullptr;
    State* outer = nullptr;
    // The cache whose trees were filed as recorded here, and with what.
    const GkBrepCache* live = nullptr;
    GkExtent3d liveTop;
    GkFiledSequence liveFiled[3];
    // Per tree, whether its record holds every filing of the live tree.
    int liveWhole[3] = {0, 0, 0};
    // What the filings into the live trees changed, to take them back.
    GkTreeJournal* liveJournal[3] = {nullptr, nullptr, nullptr};
    // The trees of the last cache dropped, with what they were filed with
    // and what that changed.
    GkTree* kept[3] = {nullptr, nullptr, nullptr};
    GkExtent3d keptTop;
    GkFiledSequence keptFiled[3];
    GkTreeJournal* keptJournal[3] = {nullptr, nullptr, nullptr};
    // Room of records done with, for the next build's records: a B-rep
    // rebuilt thousands of times otherwise takes and gives back large
    // blocks at every build.
    GkFiledSequence spare[3];
    // The edge curve and composite face surface boxes of the builds so far.
    GkCurveBoxMemo curveBoxes;
    GkSurfaceBoxMemo surfaceBoxes;
    // The boxes of the faces bounded by their boundary, and the edit notes
    // they are kept by, when this scope started them.
    GkFaceBoxMemo faceBoxes;
    GkTopoEditNotes* ownNotes = nullptr;
    // Journals done with, per tree, unlinked: their room serves the next
    // builds' journals.
    std::vector<GkTreeJournal*> spareJournals[3];

    ~State()
    {
        for (int k = 0; k < 3; ++k)
            for (GkTreeJournal* journal : spareJournals[k])
                delete journal;
    }

    GkTreeJournal* NewJournal(int k, GkTree* tree)
    {
        if (spareJournals[k].empty())
            return new GkTreeJournal(tree);
        GkTreeJournal* const journal = spareJournals[k].back();
        spareJournals[k].pop_back();
        journal->Watch(tree);
        return journal;
    }

    void DoneWith(int k, GkTreeJournal* journal)
    {
        if (!journal)
            return;
        journal->Forget();
        try {
            spareJournals[k].push_back(journal);
        } catch (...) {
            delete journal;
        }
    }

    void Spare(int k, GkFiledSequence& done)
    {
        done.Clear();
        if (done.Capacity() > spare[k].Capacity())
            spare[k].Swap(done);
    }

    void DropKept()
    {
        for (int k = 0; k < 3; ++k) {
            delete kept[k];
            kept[k] = nullptr;
            keptFiled[k].Clear();
            DoneWith(k, keptJournal[k]);
            keptJournal[k] = nullptr;
        }
    }

    void DropLiveJournals()
    {
        for (int k = 0; k < 3; ++k) {
            DoneWith(k, liveJournal[k]);
            liveJournal[k] = nullptr;
        }
    }
};

namespace {

thread_local GkBrepTreeReuse::State* t_treeReuse = nullptr;
// The edit notes started on the thread so far.
thread_local uint64_t t_editNotesMade = 0;
// The faces from which a B-rep's face boxes are kept.
const unsigned long kKeptFaceBoxesFrom = 128;

GkBrepTreeReuse::State* my_reuse_for(const GkBrep* brep)
{
    GkBrepTreeReuse::State* state = t_treeReuse;
    return state && brep && state->brep == brep ? state : nullptr;
}

// Files one tree of a build, recording the filings when a reuse scope asks
// for it. Given a kept tree, the filings that repeat the kept tree's own,
// one for one from the first, are only counted: the kept record lists them
// already and becomes this build's. Past its last one the rest go into the
// kept tree. At the first filing that differs, or when the build ends short
// of the kept tree's filings, the kept tree is taken back to the filings
// that matched, when its journal watched all of its filings, and takes the
// rest; else it is left and the fresh one gets every filing, as a build
// without a kept tree does.
#if defined(__SSE2__)
// A filed box held in registers, its x and y bounds two to a register: a
// point's x and y lie side by side, as do the bounds of a box and of a kept
// filing, and subpd, addpd, minpd and maxpd take each lane as the scalar
// forms take it, in the same operand order (a filed bound stays unless the
// element's lies strictly beyond it). An empty filed box is held as bounds
// no number lies beyond (an infinite low, an infinitely negative high), so
// that the union of the first element is that element's box exactly, NaNs
// and signed zeros included, as the scalar forms take it.
struct my_PairedBounds {
    __m128d lowXY, highXY;
    double lowZ, highZ;

    __attribute__((always_inline)) explicit my_PairedBounds(const GkFiledBox& filed)
    {
        double const far = std::numeric_limits<double>::infinity();
        int const any = filed.any;
        lowXY = any ? _mm_loadu_pd(&filed.box.m_vMin.x) : _mm_set1_pd(far);
        highXY = any ? _mm_loadu_pd(&filed.box.m_vMax.x) : _mm_set1_pd(-far);
        lowZ = any ? filed.box.m_vMin.z : far;
        highZ = any ? filed.box.m_vMax.z : -far;
    }
    __attribute__((always_inline)) void Unite(__m128d oneLowXY, double oneLowZ, __m128d oneHighXY, double oneHighZ)
    {
        lowXY = _mm_min_pd(lowXY, oneLowXY);
        highXY = _mm_max_pd(highXY, oneHighXY);
        lowZ = lowZ < oneLowZ ? lowZ : oneLowZ;
        highZ = highZ > oneHighZ ? highZ : oneHighZ;
    }
    // The filed box takes the union once it holds anything.
    __attribute__((always_inline)) void Store(GkFiledBox& filed, bool took) const
    {
        if (!(filed.any || took))
            return;
        _mm_storeu_pd(&filed.box.m_vMin.x, lowXY);
        _mm_storeu_pd(&filed.box.m_vMax.x, highXY);
        filed.box.m_vMin.z = lowZ;
        filed.box.m_vMax.z = highZ;
        filed.any = 1;
    }
};
#endif

class GkTreeFiler {
public:
    GkTreeFiler(GkTree* fresh, GkNodeGeomType kind, GkFiledSequence* record, GkTree* kept, GkFiledSequence* keptFiled,
                GkTreeJournal* keptJournal)
        : m_pFresh(fresh), m_eKind(kind), m_pRecord(record), m_pKept(kept), m_pKeptFiled(keptFiled),
          m_pKeptJournal(keptJournal), m_uMatched(0), m_bMatching(0)
    {
        if (!m_pRecord || !m_pKeptFiled)
            m_pKept = nullptr;
        m_bMatching = m_pKept ? 1 : 0;
    }

    // Inline in the build's loops, my_add with it: left to the compiler, a
    // larger build made it a call again.
    __attribute__((always_inline)) long Add(const GkExtent3d& box, GkObject* object, GkFiledBox& filed)
    {
        if (m_bMatching) {
            if (m_uMatched < m_pKeptFiled->Size() &&
                (m_pKeptFiled->Same(m_uMatched, object, box, m_eKind) || Rebox(object, box))) {
                ++m_uMatched;
                filed.Add(box, m_eKind);
                return 1000;
            }
            long const status = Depart();
            if (status != 1000)
                return status;
        }
        if (m_pRecord)
            m_pRecord->Add(object, box, m_eKind);
        return my_add(m_pKept ? m_pKept : m_pFresh, box, object, m_eKind, filed);
    }

    // The vertices from the first on, each filed with its point grown by its
    // tolerance, for as long as the kept tree's record has them as they come:
    // what Add does for each of them, matched and joined to the filed box in
    // the same order, in one loop that holds the filed box in locals. Through
    // Add a vertex cost about a hundred instructions, much of it the filed
    // box going to memory and back. The count taken; Add files the rest, the
    // first unmatched one included. Out of line, as TakeKept: called once a
    // build, and inside the build the loop had too few registers for its
    // locals.
    template <class List>
    __attribute__((noinline)) unsigned long TakeKeptVertices(const List& vertices, GkFiledBox& filed)
    {
        if (!m_bMatching || m_uMatched != 0)
            return 0;
        unsigned long n = vertices.GetSize();
        if (n > m_pKeptFiled->Size())
            n = (unsigned long)m_pKeptFiled->Size();
        unsigned long i = 0;
#if defined(__SSE2__)
        // A vertex's box and the filed box with their x and y bounds two to a
        // register (my_PairedBounds).
        my_PairedBounds united(filed);
        // The record and the kind in locals: read through the filer, both
        // were loaded again at every vertex.
        const GkFiledSequence::Entry* const kept = m_pKeptFiled->Data();
        GkNodeGeomType const kind = m_eKind;
        for (; i < n; ++i) {
            GkVertex* const v = vertices[i];
            const GkVector3d& p = v->GetPoint();
            double const grow = v->GetTolerance();
            __m128d const xy = _mm_loadu_pd(&p.x);
            __m128d const growXY = _mm_set1_pd(grow);
            __m128d const oneLowXY = _mm_sub_pd(xy, growXY);
            __m128d const oneHighXY = _mm_add_pd(xy, growXY);
            double const oneLowZ = p.z - grow;
            double const oneHighZ = p.z + grow;
            if (!GkFiledSequence::SameAsPairs(kept[i], v, oneLowXY, oneLowZ, oneHighXY, oneHighZ, kind))
                break;
            united.Unite(oneLowXY, oneLowZ, oneHighXY, oneHighZ);
        }
        m_uMatched = i;
        united.Store(filed, i != 0);
#else
        GkExtent3d box = filed.box;
        int any = filed.any;
        for (; i < n; ++i) {
            GkVertex* const v = vertices[i];
            GkExtent3d one(v->GetPoint());
            one.ExpandAbsolute(v->GetTolerance());
            if (!m_pKeptFiled->SameAsWords(i, v, one, m_eKind))
                break;
            if (any) {
                my_unite(box, one);
            } else {
                box = one;
                any = 1;
            }
        }
        m_uMatched = i;
        filed.box = box;
        filed.any = any;
#endif
        if (m_eKind == 0)
            filed.vertices += i;
        return i;
    }

    // The same for the geometry of the elements from the first on (what
    // filedOf gives, an element giving none passed over as the build passes
    // it over), each filed with the element's measured box grown by its
    // tolerance: the edges' curves, most of a build's filings. The place of
    // the first element not taken: the build files from there. Out of line:
    // it is called once a build, and inlined in the build its loop kept the
    // lists, the box it reads and the filed box on the stack, spilled and
    // loaded again at every element.
    template <class List, class FiledOf>
    __attribute__((noinline)) unsigned long TakeKept(const List& elements, const std::vector<GkExtent3d>& boxes, FiledOf filedOf,
                           GkFiledBox& filed)
    {
        if (!m_bMatching || m_uMatched != 0 || boxes.size() < elements.GetSize())
            return 0;
        std::size_t const kept = m_pKeptFiled->Size();
        std::size_t matched = 0;
        unsigned long i = 0;
#if defined(__SSE2__)
        // The boxes grown, compared and joined with their x and y bounds two
        // to a register, as TakeKeptVertices takes its vertices' boxes
        // (my_PairedBounds): the loop has one union, not two ways to take a
        // box whose results the registers had to meet in. The list, the
        // boxes and the record are read once: the element's tolerance and
        // geometry are read through calls that could, to the compiler, reach
        // them.
        my_PairedBounds united(filed);
        const GkFiledSequence::Entry* const record = m_pKeptFiled->Data();
        GkNodeGeomType const kind = m_eKind;
        GkExtent3d const* const measured = boxes.data();
        unsigned long const count = elements.GetSize();
        for (; i < count; ++i) {
            auto* const element = elements[i];
            GkObject* const object = filedOf(element);
            if (!object)
                continue;
            if (matched == kept)
                break;
            GkExtent3d const& box = measured[i];
            double const grow = element->GetTolerance();
            __m128d const growXY = _mm_set1_pd(grow);
            __m128d const oneLowXY = _mm_sub_pd(_mm_loadu_pd(&box.m_vMin.x), growXY);
            __m128d const oneHighXY = _mm_add_pd(_mm_loadu_pd(&box.m_vMax.x), growXY);
            double const oneLowZ = box.m_vMin.z - grow;
            double const oneHighZ = box.m_vMax.z + grow;
            if (!GkFiledSequence::SameAsPairs(record[matched], object, oneLowXY, oneLowZ, oneHighXY, oneHighZ, kind))
                break;
            ++matched;
            united.Unite(oneLowXY, oneLowZ, oneHighXY, oneHighZ);
        }
        m_uMatched = matched;
        united.Store(filed, matched != 0);
#else
        // The filed box's bounds each alone in a register, an empty one held
        // as bounds no number lies beyond, as above.
        int const any = filed.any;
        double const far = std::numeric_limits<double>::infinity();
        GkExtentBounds united{filed.box};
        if (!any) {
            united.lx = united.ly = united.lz = far;
            united.hx = united.hy = united.hz = -far;
        }
        united.Apart();
        for (; i < elements.GetSize(); ++i) {
            auto* const element = elements[i];
            GkObject* const object = filedOf(element);
            if (!object)
                continue;
            if (matched == kept)
                break;
            GkExtent3d one = boxes[i];
            one.ExpandAbsolute(element->GetTolerance());
            if (!m_pKeptFiled->SameAsWords(matched, object, one, m_eKind))
                break;
            ++matched;
            united.Unite(one);
        }
        united.Apart();
        m_uMatched = matched;
        if (any || matched) {
            united.Store(filed.box);
            filed.any = 1;
        }
#endif
        return i;
    }

    long Finish() { return m_bMatching ? Depart() : 1000; }

    // The kept tree when it holds this build's filings, else none.
    GkTree* Kept() const { return m_pKept; }

private:
    // The next kept filing is of the same object with another box (an
    // element measured anew after an edit): the kept tree takes the new box
    // in place when it then is the tree the build's filings make (see
    // GkTreeJournal::Rebox), and the kept record with it. Its journal must
    // have watched every filing of it, so that the tree is the product of
    // the kept record alone.
    int Rebox(GkObject* object, const GkExtent3d& box)
    {
        GkFiledSequence::Entry const& e = (*m_pKeptFiled)[m_uMatched];
        GkTreeJournal* const journal = m_pKeptJournal;
        if (e.object != object || e.kind != m_eKind || !journal || journal->GetTree() != m_pKept ||
            journal->GetFilings() != m_pKeptFiled->Size() || !journal->Rebox(object, e.box, box))
            return 0;
        m_pKeptFiled->SetBox(m_uMatched, box);
        return 1;
    }

    // The build departs from the kept tree's filings after the ones matched.
    // Its record so far is the kept record's beginning, taken over. The kept
    // tree holds those filings when they are all it holds, else it is taken
    // back to them when its journal watched every one of its filings (the
    // journal then lists exactly what the record lists); else it is left.
    long Depart()
    {
        m_bMatching = 0;
        std::size_t const keptFilings = m_pKeptFiled->Size();
        m_pRecord->Swap(*m_pKeptFiled);
        m_pRecord->Truncate(m_uMatched);
        if (m_uMatched == keptFilings)
            return 1000;
        GkTreeJournal* const journal = m_pKeptJournal;
        if (journal && journal->GetTree() == m_pKept && journal->CanTakeBack() &&
            journal->GetFilings() == keptFilings && journal->TakeBackTo(m_uMatched) == 1000)
            return 1000;
        return Leave();
    }

    // The filings counted so far go into the fresh tree, in their order.
    long Leave()
    {
        m_pKept = nullptr;
        for (std::size_t i = 0; i < m_uMatched; ++i) {
            GkFiledSequence::Entry const& e = (*m_pRecord)[i];
            long const status = m_pFresh->AddToSpatialTree(e.box, e.object, e.kind);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        return 1000;
    }

    GkTree* m_pFresh;
    GkNodeGeomType m_eKind;
    GkFiledSequence* m_pRecord;
    GkTree* m_pKept;
    GkFiledSequence* m_pKeptFiled;
    GkTreeJournal* m_pKeptJournal;
    std::size_t m_uMatched;
    int m_bMatching;
};

// The union of the boxes of a tree's entries into box; first tells whether
// box holds nothing yet.
long my_unite_entries(const GkTree* tree, GkExtent3d& box, int& first, unsigned long* count)
{
    GkTA<GkObjectList*> entries(0, nullptr, 0);
    entries.SetContext(tree->GetContext());
    long status = tree->GetObjectList(entries);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (count)
        *count = entries.GetSize();
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        if (first) {
            box = entries[i]->m_sBox;
            first = 0;
        } else {
            box.Union(entries[i]->m_sBox, box);
        }
    }
    return 1000;
}

// The elements of one of the B-rep's lists in the order GetAllAs lists them
// (from the head along the ring, with the list's count as a bound, reported
// as it reports), held in a plain array: a GkTA is zeroed first and takes
// each element through a checked append, for every element at every build,
// and a vector's append checked its room besides the check of the count.
template <class T> class GkElementList {
public:
    long Read(const GkOwningTopology* list)
    {
        m_size = 0;
        if (!list)
            return 1000;
        unsigned long const count = list->GetSize();
        GkTopology* const head = list->GetList();
        if (!head)
            return 1000;
        // Room for the count and one more, the element that tells a list
        // longer than it counts; a count beyond any list held in memory is
        // not taken at its word, the room then grows as the list is read.
        unsigned long const room = count < 100000000UL ? count + 1 : 1024;
        if (room > m_capacity)
            Grow(room);
        // The room and the count in locals: the stores of the elements could
        // reach the members, which were read again at every element. The
        // loop has one bound, the nearer of the room's end and the element
        // past the count, and tells them apart only on reaching it: tested
        // apart, the two cost a comparison each at every element.
        T** items = m_items.get();
        unsigned long capacity = m_capacity;
        unsigned long limit = capacity > count ? count + 1 : capacity;
        unsigned long n = 0;
        GkTopology* e = head;
        do {
            items[n++] = static_cast<T*>(e);
            if (n == limit) {
                if (n > count) {
                    m_size = n;
                    GK_REPORT(1001);
                    return 1001;
                }
                m_size = n;
                Grow(2 * capacity);
                items = m_items.get();
                capacity = m_capacity;
                limit = capacity > count ? count + 1 : capacity;
            }
            e = e->GetNext();
        } while (e && e != head);
        m_size = n;
        GK_ASSERT(m_size == count);
        return 1000;
    }
    unsigned long GetSize() const { return m_size; }
    T* operator[](unsigned long i) const { return m_items[i]; }
    // The room of the list, for a holder that keeps it between readings.
    size_t Capacity() const { return m_capacity; }
    void Release()
    {
        m_items.reset();
        m_size = 0;
        m_capacity = 0;
    }

private:
    // Room only, never zeroed: every element read is written before it is
    // read.
    void Grow(unsigned long capacity)
    {
        std::unique_ptr<T*[]> grown(new T*[capacity]);
        if (m_size)
            std::memcpy(grown.get(), m_items.get(), m_size * sizeof(T*));
        m_items.swap(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<T*[]> m_items;
    unsigned long m_size = 0;
    unsigned long m_capacity = 0;
};

// Where each edge of the measured list stands in it, so that a face's box can
// take its edges' boxes from that measuring instead of bounding every edge
// curve again from each of its two faces. Each place also tells which ring
// walk last listed its edge, so that a walk finds an edge it met before at
// the lookup it makes anyway, instead of scanning the places it listed.
class GkEdgeSlots {
public:
    struct Slot;
    // The table is laid out in room, when given, and handed back to it.
    explicit GkEdgeSlots(const GkElementList<GkEdge>& edges, std::vector<Slot>* room = nullptr) : m_pRoom(room)
    {
        // Places are held in 32 bits: a list longer than that (more edges
        // than memory holds) is given no places, and every face then
        // measures itself.
        if (edges.GetSize() >= 0xFFFFFFFFUL)
            return;
        if (m_pRoom)
            m_slots.swap(*m_pRoom);
        unsigned long capacity = 16;
        while (capacity < 2 * edges.GetSize())
            capacity *= 2;
        m_mask = capacity - 1;
        my_clear_slots(capacity);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            const GkEdge* edge = edges[i];
            unsigned long at = Hash(edge, m_mask);
            // A repeated edge keeps its first place: its box is the same.
            while (m_slots[at].edge && m_slots[at].edge != edge)
                at = (at + 1) & m_mask;
            if (!m_slots[at].edge) {
                m_slots[at].edge = edge;
                m_slots[at].index = (uint32_t)i;
            }
        }
    }
    ~GkEdgeSlots()
    {
        if (m_pRoom)
            m_slots.swap(*m_pRoom);
    }
    GkEdgeSlots(const GkEdgeSlots&) = delete;
    GkEdgeSlots& operator=(const GkEdgeSlots&) = delete;
    struct Slot {
        const GkEdge* edge = nullptr;
        uint32_t index = 0;
        // The walk that last listed the edge; 0 for none.
        uint32_t walk = 0;
    };
    // The table as two plain values, for a walk that keeps them in registers
    // (read through the table, they were loaded again at every edgeuse).
    struct View {
        Slot* slots;
        unsigned long mask;
        // The edge's slot, or none.
        Slot* Place(const GkEdge* edge) const
        {
            if (!slots)
                return nullptr;
            for (unsigned long at = Hash(edge, mask);; at = (at + 1) & mask) {
                if (slots[at].edge == edge)
                    return slots + at;
                if (!slots[at].edge)
                    return nullptr;
            }
        }
        long Find(const GkEdge* edge) const
        {
            Slot const* const slot = Place(edge);
            return slot ? (long)slot->index : -1;
        }
    };
    View GetView() { return View{m_slots.empty() ? nullptr : m_slots.data(), m_mask}; }
    // The edge's place in the list, or -1.
    long Find(const GkEdge* edge) { return GetView().Find(edge); }
    // A mark for one more walk, never given before to a walk over this table.
    uint32_t NextWalk()
    {
        if (++m_walk == 0) {
            for (Slot& slot : m_slots)
                slot.walk = 0;
            m_walk = 1;
        }
        return m_walk;
    }

private:
    // capacity empty slots. Filled as values, the table took five
    // instructions a slot at every build, a tenth of the measuring of the
    // faces. Room already laid out is cleared as bytes, a slot being two
    // words of zero bits, four slots a turn (the capacity is a power of two,
    // at least 16); a library memset of the table's pages was dearer still,
    // a byte at a time. Room the table grows into (given back after a large
    // build, so most of a large solid's tables) is made empty as it is laid
    // out, and written once.
    void my_clear_slots(unsigned long capacity)
    {
#if defined(__SSE2__)
        static_assert(sizeof(Slot) == sizeof(__m128i) && std::is_trivially_copyable<Slot>::value,
                      "a slot is two words, cleared as bytes");
        if (m_slots.size() >= capacity) {
            m_slots.resize(capacity);
            __m128i* at = reinterpret_cast<__m128i*>(m_slots.data());
            __m128i* const end = at + capacity;
            __m128i const zero = _mm_setzero_si128();
            for (; at != end; at += 4) {
                _mm_storeu_si128(at, zero);
                _mm_storeu_si128(at + 1, zero);
                _mm_storeu_si128(at + 2, zero);
                _mm_storeu_si128(at + 3, zero);
            }
            return;
        }
        m_slots.clear();
        m_slots.resize(capacity);
#else
        m_slots.assign(capacity, Slot());
#endif
    }
    static unsigned long Hash(const GkEdge* edge, unsigned long mask)
    {
        uint64_t h = (uint64_t)(uintptr_t)edge * 0x9E3779B97F4A7C15ull;
        return (unsigned long)(h >> 32) & mask;
    }
    std::vector<Slot> m_slots;
    unsigned long m_mask = 0;
    std::vector<Slot>* m_pRoom;
    uint32_t m_walk = 0;
};

// The places of a face's edges in the measured list, written in place: the
// room is kept at least one scanned ring ahead of the places held, so that a
// ring's walk writes its places where they end up, with no check or copy per
// place.
class GkPlaceList {
public:
    GkPlaceList() : m_room(256), m_size(0) {}
    // The places are written in room, when given, and handed back to it: its
    // places past the size are written before they are read, as fresh ones.
    explicit GkPlaceList(std::vector<unsigned long>* room) : m_size(0), m_pRoom(room)
    {
        if (m_pRoom)
            m_room.swap(*m_pRoom);
        if (m_room.size() < 256)
            m_room.resize(256);
    }
    ~GkPlaceList()
    {
        if (m_pRoom)
            m_room.swap(*m_pRoom);
    }
    GkPlaceList(const GkPlaceList&) = delete;
    GkPlaceList& operator=(const GkPlaceList&) = delete;
    void Clear() { m_size = 0; }
    std::size_t Size() const { return m_size; }
    const unsigned long* Data() const { return m_room.data(); }
    // Room for count more places past the ones held.
    unsigned long* Ahead(std::size_t count)
    {
        if (m_room.size() - m_size < count)
            m_room.resize(2 * (m_size + count));
        return m_room.data() + m_size;
    }
    void Took(std::size_t count) { m_size += count; }
    void Push(unsigned long place)
    {
        *Ahead(1) = place;
        ++m_size;
    }

private:
    std::vector<unsigned long> m_room;
    std::size_t m_size;
    std::vector<unsigned long>* m_pRoom = nullptr;
};

// The ring from first in one walk: each start vertex's point into bounds,
// each edge's place in the measured list appended to places at its first
// appearance in the ring. 1 when done, 0 when an edge has no curve or was
// not measured, -1 when the ring has more edges than a scan of its own places
// answers cheaply (bounds then hold part of the ring, places none of it).
const unsigned long kScannedRingEdges = 32;

// The links of a ring as its walk reads them, in place, as the accessors
// give them: the accessors cost a call each per edgeuse, and the calls pushed
// the face's running bounds out of registers. A link the checking accessor
// would report on (an edgeuse off a loop, one without vertexuse) is read
// through it, which reports.
inline GkVertex* my_start_vertex(const GkEdgeuse* e)
{
    GkVertexuse* start = e->GetVertexusePointer();
    if (__builtin_expect(!start, 0))
        start = e->GetVertexuse();
    return start ? static_cast<GkVertex*>(start->GetOwner()) : nullptr;
}

inline GkEdge* my_edge_of(const GkEdgeuse* e) { return static_cast<GkEdge*>(e->GetOwner()); }

inline GkEdgeuse* my_next_in_ring(const GkEdgeuse* e)
{
    return __builtin_expect(e->IsLoopEdgeuse(), 1) ? e->GetCCWEdgeusePointer() : e->GetCCWEdgeuse();
}

// Its own function, with the bounds, the table and the ring's places in
// locals no call or store can reach: walked inside the measuring, the bounds
// were loaded and stored back at every edgeuse, and the growing list of
// places and the table were read again from memory. The bounds take the
// points in the same order through the same comparisons, so they are the
// same to the bit, NaNs included.
__attribute__((noinline)) int my_ring_edges_once(GkEdgeuse* first, GkEdgeSlots& table, GkPlaceList& places,
                                                 GkExtentBounds& bounds)
{
    GkEdgeSlots::View const slots = table.GetView();
    uint32_t const walk = table.NextWalk();
#if defined(__SSE2__)
    // The x and y bounds two to a register: a point's x and y lie side by
    // side, and minpd and maxpd take each lane as minsd and maxsd take it
    // (the point's own coordinate when it lies strictly beyond the bound, the
    // bound otherwise, so a bound that is not a number stays one), as
    // AddPoint's comparisons are made. Taken one by one, every step paid for
    // copying each bound back into the register that carries it.
    static_assert(offsetof(GkExtentBounds, ly) == offsetof(GkExtentBounds, lx) + sizeof(double) &&
                      offsetof(GkExtentBounds, hy) == offsetof(GkExtentBounds, hx) + sizeof(double) &&
                      offsetof(GkVector3d, y) == offsetof(GkVector3d, x) + sizeof(double),
                  "x and y side by side");
    __m128d low = _mm_loadu_pd(&bounds.lx);
    __m128d high = _mm_loadu_pd(&bounds.hx);
    double lz = bounds.lz;
    double hz = bounds.hz;
#else
    GkExtentBounds b = bounds;
    b.Apart();
#endif
    unsigned long* const ring = places.Ahead(kScannedRingEdges);
    unsigned long count = 0;
    int done = 1;
    GkEdgeuse* e = first;
    for (unsigned long step = 0; e && step <= kGkLoopuseRingSteps; ++step) {
        if (GkVertex* v = my_start_vertex(e)) {
            const GkVector3d& p = v->GetPoint();
#if defined(__SSE2__)
            __m128d const xy = _mm_loadu_pd(&p.x);
            low = _mm_min_pd(xy, low);
            high = _mm_max_pd(xy, high);
            lz = p.z < lz ? p.z : lz;
            hz = p.z > hz ? p.z : hz;
#else
            b.AddPoint(p);
#endif
        }
        if (GkEdge* edge = my_edge_of(e)) {
            GkEdgeSlots::Slot* const slot = edge->GetCurve() ? slots.Place(edge) : nullptr;
            if (!slot) {
                done = 0;
                break;
            }
            // Met first in this walk: listed. One place stands for one edge,
            // so this is the scan of the ring's places for the edge's place.
            if (slot->walk != walk) {
                if (count >= kScannedRingEdges) {
                    done = -1;
                    break;
                }
                slot->walk = walk;
                ring[count++] = slot->index;
            }
        }
        e = my_next_in_ring(e);
        if (e == first)
            break;
    }
#if defined(__SSE2__)
    _mm_storeu_pd(&bounds.lx, low);
    _mm_storeu_pd(&bounds.hx, high);
    bounds.lz = lz;
    bounds.hz = hz;
#else
    b.Apart();
    bounds = b;
#endif
    if (done == 1)
        places.Took(count);
    return done;
}

// The faceuse's loopuses in list order, as GetLoopuses lists them, read off
// the list in place. 0 (the list then left empty) when the list does not
// close after as many entries as it counts: GetLoopuses, which reports such
// a list, answers then.
__attribute__((always_inline)) inline int my_list_loopuses(const GkFaceuse& faceuse, GkTA<GkLoopuse*>& loopuses)
{
    loopuses.ReSet();
    GkTopology* const head = faceuse.GetList();
    unsigned long const count = faceuse.GetSize();
    GkTopology* t = head;
    while (t && loopuses.GetSize() < count) {
        loopuses.Add(static_cast<GkLoopuse*>(t));
        t = t->GetNext();
        if (t == head)
            break;
    }
    if ((head && (t != head || !count)) || loopuses.GetSize() != count) {
        loopuses.ReSet();
        return 0;
    }
    return 1;
}

// The lists a face's box is gathered in, made once for all the faces of a
// measuring: set up for every face, they were a good part of a small face's
// price.
struct GkFaceBoxLists {
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses;
    GkPlaceList edges;

    GkFaceBoxLists() : loopuses(16, loopuseBuffer, 0) {}
    explicit GkFaceBoxLists(std::vector<unsigned long>* room) : loopuses(16, loopuseBuffer, 0), edges(room) {}
    GkFaceBoxLists(const GkFaceBoxLists&) = delete;
    GkFaceBoxLists& operator=(const GkFaceBoxLists&) = delete;
};

// GkFace::CalculateBoundingBox of a plain face its boundary does not bound,
// bit for bit: its surface's box over its domain, kept from an earlier build
// when the surface's net is unchanged. Only a surface of the B-spline family
// with its net built is taken: its box cannot fail, and the face's own
// measuring would only ask again, to the same answer and with nothing
// reported, whether the boundary bounds it. 0 for any other surface: the
// face then measures itself.
__attribute__((always_inline)) inline int my_face_box_from_surface(const GkFace& face, GkSurfaceBoxMemo& memo,
                                                                   GkExtent3d& box)
{
    GkSurface* const surface = face.GetSurfacePointer();
    const qd_surface* const record = surface ? GkSurfaceBoxMemo::Measurable(*surface) : nullptr;
    if (!record)
        return 0;
    if (memo.Find(&face, record, box)) {
#if GK_BREPCACHE_CHECK_KEPT_BOXES
        GkExtent3d fresh;
        if (face.CalculateBoundingBox(fresh) != 1000 || std::memcmp(&fresh, &box, sizeof fresh) != 0) {
            std::fprintf(stderr, "GkBrepCache: a kept face box differs from its measuring\n");
            std::abort();
        }
#endif
        return 1;
    }
    GkExtent3d measured;
    if (surface->CalculateBoundingBox(face.GetUVDomain(), &measured, nullptr, nullptr) != 1000)
        return 0;
    memo.Keep(&face, record, measured);
    box = measured;
    return 1;
}

// The classes of the B-spline family other than the plane and the cylinder.
__attribute__((noinline)) bool my_other_of_family(std::type_info const* type)
{
    return type == &typeid(GkBSplineSurface) || type == &typeid(GkCone) || type == &typeid(GkSphere) ||
           type == &typeid(GkTorus) || type == &typeid(GkSurfOfRevolution) || type == &typeid(GkSurfOfExtrusion) ||
           type == &typeid(GkCutterSurface);
}

// gkface_BoxedByBoundary, read off the record of a surface of the B-spline
// family with its net built where the degrees and counts alone decide: a
// straight direction of at most two control points, or no straight
// direction. Asked of every face at every build of a B-rep merged piece by
// piece, the question cost three calls through the surface for each; none of
// the family's classes answers them otherwise than from that record. A
// straight direction of more control points (whose net must be tested for
// flatness), any other surface or a surface without a net is asked as
// before. Planes and cylinders, most faces, are placed in the family by two
// comparisons: asked together with the others, every face paid for the nine.
inline int my_boxed_by_boundary(const GkFace& face)
{
    GkSurface* const surface = face.GetSurfacePointer();
    if (surface) {
        std::type_info const* const type = &typeid(*surface);
        if (type == &typeid(GkPlane) || type == &typeid(GkCylinder) || my_other_of_family(type)) {
            const qd_surface* const s = GkRawSurfaceRecord::Of(static_cast<const GkBSplineSurface&>(*surface));
            if (s && s->net) {
                unsigned long const degreeU = (unsigned long)s->degree_u;
                unsigned long const degreeV = (unsigned long)s->degree_v;
                if (degreeU == 1 && (unsigned long)(s->net->last_u + 1) <= 2)
                    return 1;
                if (degreeU != 1) {
                    if (degreeV != 1)
                        return 0;
                    if ((unsigned long)(s->net->last_v + 1) <= 2)
                        return 1;
                }
            }
        }
    }
    return gkface_BoxedByBoundary(&face);
}

// GkFace::CalculateBoundingBox of a plain face bounded by its boundary, bit
// for bit: its vertex points in the order of GetVertices, then the boxes of
// its edges in the order of GetEdges (each ring's elements once, loop after
// loop), the edge boxes taken from the measuring. Each ring is walked once
// for both lists, marking as the lists mark. A plain face bounded otherwise
// is boxed from its surface, given the memo. 0 when the face is of another
// kind, is bounded otherwise and not boxed so, or has an edge the measuring
// did not bound: the face then measures itself.
// The part of it past the face's kind: the box of a plain face bounded by its
// boundary, its loopuses left in the lists. One copy per caller (Caller), so
// that each is made inside its one caller's loop, as it was before a second
// caller came.
template <int Caller>
inline int my_face_box_from_rings(const GkFace& face, GkEdgeSlots& slots, const std::vector<GkExtent3d>& edgeBoxes,
                                  GkFaceBoxLists& lists, GkExtent3d& box)
{
    GkFaceuse* upward = gktrav_UpwardOf(face);
    GkTA<GkLoopuse*>& loopuses = lists.loopuses;
    if (!upward)
        loopuses.ReSet();
    else if (!my_list_loopuses(*upward, loopuses))
        upward->GetLoopuses(loopuses);
    GkPlaceList& edges = lists.edges;
    edges.Clear();
    GkExtentBounds result{GkExtent3d()};
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        const GkLoopuse* use = loopuses[l];
        if (use->IsVertexLoopuse()) {
            GkVertexuse* vu = use->GetVertexuse();
            if (vu && vu->GetVertex())
                result.AddPoint(vu->GetVertex()->GetPoint());
            continue;
        }
        // A ring is walked once: its vertex points go in as met, in ring
        // order, a repeated point changing nothing, and each of its edges is
        // listed at its first appearance, found among the ring's own few
        // entries. A long ring is listed through the marks instead, which
        // find a repeat at once.
        int ring = my_ring_edges_once(gktrav_FirstEdgeuseOf(use), slots, edges, result);
        if (ring < 0) {
            ring = 1;
            gkloopuse_RingOnceBoth(use->GetFirstEdgeuse(), [&](GkVertex* v, GkEdge* edge) {
                if (v)
                    result.AddPoint(v->GetPoint());
                if (edge) {
                    long at = edge->GetCurve() ? slots.Find(edge) : -1;
                    if (at < 0) {
                        ring = 0;
                        return false;
                    }
                    edges.Push((unsigned long)at);
                }
                return true;
            });
        }
        if (!ring)
            return 0;
    }
    // The edge boxes go in through a copy of the bounds that nothing else
    // can reach, so that they stay in registers.
    GkExtentBounds united = result;
    united.Apart();
    GkExtent3d const* const pieces = edgeBoxes.data();
    const unsigned long* const places = edges.Data();
    for (std::size_t k = 0, n = edges.Size(); k < n; ++k)
        united.Unite(pieces[places[k]]);
    united.Apart();
    united.Store(box);
    return 1;
}

int my_face_box_from_edges(const GkFace& face, GkEdgeSlots& slots, const std::vector<GkExtent3d>& edgeBoxes,
                           GkFaceBoxLists& lists, GkSurfaceBoxMemo* surfaceBoxes, GkExtent3d& box)
{
    if (typeid(face) != typeid(GkFace))
        return 0;
    if (!my_boxed_by_boundary(face))
        return surfaceBoxes ? my_face_box_from_surface(face, *surfaceBoxes, box) : 0;
    return my_face_box_from_rings<0>(face, slots, edgeBoxes, lists, box);
}

// The box of an edge's curve other than a line over the edge's interval, as
// the curve measures it: kept from an earlier build when all it was made from
// is unchanged. Out of line, so that the lines of a build, most of its edges,
// are boxed without the frame this path needs.
__attribute__((noinline)) long my_measure_curved(const GkEdge& edge, const GkCurve& curve, GkCurveBoxMemo* memo,
                                                 GkExtent3d& box)
{
    GkExtent1d const interval = edge.GetInterval();
    const GkCurveCache* spanCache = nullptr;
    const qd_curve* record = memo ? GkCurveBoxMemo::Measurable(curve, spanCache) : nullptr;
    // A curve whose span cache has a tree is given that tree's box, as its
    // measuring would give it after finding the same cache: asked here, the
    // cache was looked up twice for each such curve at every build.
    if (spanCache && spanCache->GetTreeBox(box))
        return 1000;
    if (record && memo->Find(&edge, record, interval, box)) {
#if GK_BREPCACHE_CHECK_KEPT_BOXES
        GkExtent3d fresh;
        if (curve.CalculateBoundingBox(interval, &fresh, nullptr) != 1000 ||
            std::memcmp(&fresh, &box, sizeof fresh) != 0) {
            std::fprintf(stderr, "GkBrepCache: a kept curve box differs from its measuring\n");
            std::abort();
        }
#endif
        return 1000;
    }
    long const status = curve.CalculateBoundingBox(interval, &box, nullptr);
    if (status == 1000 && record)
        memo->Keep(&edge, record, interval, box);
    return status;
}

// The box of an edge's curve over the edge's interval, as the curve measures
// it. A line is boxed from its two ends and never kept (it is no plain
// B-spline to the memo): made here as its own measuring makes it, without the
// memo's tests or a call, for the thousands of straight edges of a build.
__attribute__((always_inline)) inline long my_measure_curve(const GkEdge& edge, const GkCurve& curve,
                                                            GkCurveBoxMemo* memo, GkExtent3d& box)
{
    if (&typeid(curve) == &typeid(GkLine)) {
        box = gkline_Box(static_cast<const GkLine&>(curve), edge.GetInterval());
        return 1000;
    }
    return my_measure_curved(edge, curve, memo, box);
}

// The box of a composite face's surface over the face's domain, as the
// surface measures it: kept from an earlier build when all it was made from is
// unchanged. Inline in the build's composite face loop, its one caller.
__attribute__((always_inline)) inline long my_measure_surface(const GkFace& face, const GkSurface& surface,
                                                             GkSurfaceBoxMemo* memo, GkExtent3d& box)
{
    const qd_surface* record = memo ? GkSurfaceBoxMemo::Measurable(surface) : nullptr;
    if (record && memo->Find(&face, record, box)) {
#if GK_BREPCACHE_CHECK_KEPT_BOXES
        GkExtent3d fresh;
        if (surface.CalculateBoundingBox(face.GetUVDomain(), &fresh, nullptr, nullptr) != 1000 ||
            std::memcmp(&fresh, &box, sizeof fresh) != 0) {
            std::fprintf(stderr, "GkBrepCache: a kept surface box differs from its measuring\n");
            std::abort();
        }
#endif
        return 1000;
    }
    long const status = surface.CalculateBoundingBox(face.GetUVDomain(), &box, nullptr, nullptr);
    if (status == 1000 && record)
        memo->Keep(&face, record, box);
    return status;
}

// The lists a build reads the B-rep into and measures it with. A B-rep
// merged piece by piece is built anew after every piece, a little larger
// each time, and its lists were allocated afresh at every build, at sizes
// the heap had not seen: the thread's one set keeps its room from build to
// build. Every build reads and measures into them from the start, so no
// build sees another's elements or boxes; a build made while the set is out
// (one nested in another) has lists of its own. Room past a few thousand
// elements is given back after the build.
struct GkBuildLists {
    GkElementList<GkVertex> vertices;
    GkElementList<GkEdge> edges;
    GkElementList<GkFace> faces;
    std::vector<GkExtent3d> edgeBoxes;
    std::vector<GkExtent3d> faceBoxes;
    std::vector<GkEdgeSlots::Slot> slots;
    std::vector<unsigned long> places;
    bool out = false;

    void Trim()
    {
        const size_t most = 4096;
        if (vertices.Capacity() > most)
            vertices.Release();
        if (edges.Capacity() > most)
            edges.Release();
        if (faces.Capacity() > most)
            faces.Release();
        if (edgeBoxes.capacity() > most)
            std::vector<GkExtent3d>().swap(edgeBoxes);
        if (faceBoxes.capacity() > most)
            std::vector<GkExtent3d>().swap(faceBoxes);
        if (slots.capacity() > 4 * most)
            std::vector<GkEdgeSlots::Slot>().swap(slots);
        if (places.capacity() > most)
            std::vector<unsigned long>().swap(places);
    }

    class Lease {
    public:
        Lease()
        {
            GkBuildLists* held = t_lists;
            if (!held && !t_listsEnded) {
                held = new (std::nothrow) GkBuildLists;
                if (held) {
                    t_lists = held;
                    thread_local AtExit atExit;
                    (void)atExit;
                }
            }
            if (held && !held->out) {
                m_pHeld = held;
                m_pHeld->out = true;
            } else {
                m_pOwn.reset(new GkBuildLists);
                m_pHeld = m_pOwn.get();
            }
        }
        ~Lease()
        {
            if (m_pOwn)
                return;
            m_pHeld->Trim();
            m_pHeld->out = false;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        GkBuildLists* operator->() const { return m_pHeld; }
        GkBuildLists* Get() const { return m_pHeld; }

    private:
        GkBuildLists* m_pHeld = nullptr;
        std::unique_ptr<GkBuildLists> m_pOwn;
    };

private:
    // The thread's set, given back when the thread ends; a build made after
    // that (from a destructor at exit) has lists of its own.
    static thread_local GkBuildLists* t_lists;
    static thread_local int t_listsEnded;
    struct AtExit {
        ~AtExit()
        {
            delete t_lists;
            t_lists = nullptr;
            t_listsEnded = 1;
        }
    };
};

thread_local GkBuildLists* GkBuildLists::t_lists = nullptr;
thread_local int GkBuildLists::t_listsEnded = 0;

// The boxes of the edges' curves, in list order; an edge without curve
// keeps an empty box. Room for every box at once: grown box by box, the
// array was zeroed and copied again at every doubling, for every build.
// Reserved, not sized: every box is written once, and zeroing the room
// first, for the thousands of rebuilds of a solid merged piece by piece,
// came to a tenth of the measuring. Out of line, with a line's box made
// straight into the array: inside the measuring of the whole B-rep, each box
// was made in an empty box on the stack and copied from there.
__attribute__((noinline)) long my_measure_edges(const GkElementList<GkEdge>& edges, GkCurveBoxMemo* memo,
                                                std::vector<GkExtent3d>& edgeBoxes)
{
    edgeBoxes.clear();
    edgeBoxes.reserve(edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* const edge = edges[i];
        GkCurve* const curve = edge->GetCurve();
        if (curve && &typeid(*curve) == &typeid(GkLine)) {
            edgeBoxes.push_back(gkline_Box(static_cast<const GkLine&>(*curve), edge->GetInterval()));
            continue;
        }
        GkExtent3d piece;
        long status;
        if (curve && (status = my_measure_curved(*edge, *curve, memo, piece)) != 1000)
            return status;
        edgeBoxes.push_back(piece);
    }
    return 1000;
}

void GkFaceBoxMemo::Begin(const GkElementList<GkEdge>& edges, const std::vector<GkExtent3d>& edgeBoxes,
                          std::size_t faces, GkTopoEditNotes& notes)
{
    // The first build, or edits lost to the notes (too many, or no room to
    // note them), or builds past counting: nothing kept is known to stand.
    if (!m_started || notes.lost != m_notesLost || notes.serial != m_notesSerial || m_build == 0xFFFFFFFEu) {
        Reset();
        m_build = 0;
        m_notesLost = notes.lost;
        m_notesSerial = notes.serial;
        m_notesFrom = notes.size;
        m_started = 1;
    }
    ++m_build;
    if (m_notesFrom > notes.size)
        m_notesFrom = notes.size;
    for (std::size_t k = m_notesFrom, n = notes.size; k < n; ++k)
        Touch(notes.list[k]);
    m_notesFrom = notes.size;
    // The edges are compared with the last build's where they stood, the
    // list being mostly the same from build to build: an edge found a few
    // places off (edges listed or taken out before it) is compared there,
    // and one not found is taken as changed. The last build's edges passed
    // over, off the list now or moved in it, are taken as changed too: a
    // face kept is boxed from edges of the list only.
    GkExtent3d const* const boxes = edgeBoxes.data();
    std::size_t const count = edges.GetSize();
    std::size_t const lastCount = m_lastEdges.size();
    const GkEdge* const* const last = m_lastEdges.data();
    m_nextEdges.resize(count);
    m_nextCurves.resize(count);
    m_nextBoxes.resize(count);
    long shift = 0;
    std::size_t passed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const GkEdge* const edge = edges[i];
        const GkCurve* const curve = edge->GetCurve();
        m_nextEdges[i] = edge;
        m_nextCurves[i] = curve;
        m_nextBoxes[i] = boxes[i];
        std::size_t at = i + shift;
        if (at >= lastCount || last[at] != edge) {
            long const from = (long)i + shift;
            at = lastCount;
            for (long k = 1; k <= 4 && at == lastCount; ++k) {
                if (from + k < (long)lastCount && last[from + k] == edge)
                    at = (std::size_t)(from + k);
                else if (from - k >= 0 && from - k < (long)lastCount && last[from - k] == edge)
                    at = (std::size_t)(from - k);
            }
            if (at == lastCount) {
                Touch(edge);
                continue;
            }
            shift = (long)at - (long)i;
        }
        for (; passed < at; ++passed)
            Touch(last[passed]);
        if (passed == at)
            ++passed;
        if (m_lastCurves[at] != curve || !my_same_box_bits(m_lastBoxes[at], boxes[i]))
            Touch(edge);
    }
    for (; passed < lastCount; ++passed)
        Touch(last[passed]);
    m_lastEdges.swap(m_nextEdges);
    m_lastCurves.swap(m_nextCurves);
    m_lastBoxes.swap(m_nextBoxes);
    m_facePlaces.Start(faces);
}

void GkFaceBoxMemo::Keep(std::size_t i, const GkFace& face, const GkTA<GkLoopuse*>& loopuses, const GkExtent3d& box)
{
    uint32_t index = m_facePlaces.nextNumbers[i];
    if (index == GkAddressTable::kNone) {
        uint32_t& at = m_faceIndex.Make(&face);
        if (at == GkAddressTable::kNone) {
            m_faces.push_back(Face());
            at = (uint32_t)(m_faces.size() - 1);
        }
        index = at;
        m_facePlaces.nextNumbers[i] = index;
    }
    // Kept only once every element is read: the reads of a face given up
    // on the way stand for a face not kept, and touch nothing.
    m_faces[index].good = 0;
    GkFaceuse* const upward = GkFaceLinkReader::UpwardOf(face);
    if (!upward || upward->GetOrientation() != 1)
        return;
    Read(index, &face);
    Read(index, upward);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        const GkLoopuse* const use = loopuses[l];
        if (!use)
            return;
        Read(index, use);
        if (use->IsVertexLoopuse()) {
            const GkVertexuse* const vu = static_cast<const GkVertexuse*>(GkLoopuseLinkReader::ContentOf(*use));
            const GkTopology* const vertex = vu ? vu->GetOwner() : nullptr;
            if (!vertex)
                return;
            Read(index, vu);
            Read(index, vertex);
            continue;
        }
        GkEdgeuse* const first = gktrav_FirstEdgeuseOf(use);
        if (!first)
            return;
        GkEdgeuse* e = first;
        for (unsigned long step = 0;; ++step) {
            if (step > kGkLoopuseRingSteps || !e->IsLoopEdgeuse())
                return;
            const GkVertexuse* const vu = e->GetVertexusePointer();
            const GkTopology* const vertex = vu ? vu->GetOwner() : nullptr;
            const GkTopology* const edge = e->GetOwner();
            if (!vertex || !edge)
                return;
            Read(index, e);
            Read(index, vu);
            Read(index, vertex);
            Read(index, edge);
            e = e->GetCCWEdgeusePointer();
            if (!e)
                return;
            if (e == first)
                break;
        }
    }
    m_faces[index].box = box;
    m_faces[index].good = 1;
}

// The boxes of the faces, in list order, from the edge boxes measured. Out
// of line, as the edges' measuring: inside the measuring of the whole B-rep
// the face loop shared its registers with everything around it.
__attribute__((noinline)) long my_measure_faces(const GkElementList<GkFace>& faces, const GkElementList<GkEdge>& edges,
                                                const std::vector<GkExtent3d>& edgeBoxes,
                                                GkSurfaceBoxMemo* surfaceBoxes, GkFaceBoxMemo* kept,
                                                GkBuildLists* room, std::vector<GkExtent3d>& faceBoxes)
{
    faceBoxes.clear();
    faceBoxes.reserve(faces.GetSize());
    GkEdgeSlots slots(edges, room ? &room->slots : nullptr);
    GkFaceBoxLists lists(room ? &room->places : nullptr);
    for (unsigned long i = 0; kept && i < faces.GetSize(); ++i) {
        // As my_face_box_from_edges, a face bounded by its boundary taken
        // from the build before when nothing it was read from changed.
        const GkFace& face = *faces[i];
        uint32_t const number = kept->FaceAt(i, &face);
        GkExtent3d piece;
        long status;
        int const plain = typeid(face) == typeid(GkFace);
        if (plain && my_boxed_by_boundary(face)) {
            if (kept->Take(number, piece)) {
#if GK_BREPCACHE_CHECK_KEPT_BOXES
                GkExtent3d fresh;
                if (!my_face_box_from_rings<2>(face, slots, edgeBoxes, lists, fresh) ||
                    std::memcmp(&fresh, &piece, sizeof fresh) != 0) {
                    std::fprintf(stderr, "GkBrepCache: a kept face box differs from its measuring\n");
                    std::abort();
                }
                g_checkedFaceBoxes.fetch_add(1, std::memory_order_relaxed);
#endif
                faceBoxes.push_back(piece);
                continue;
            }
            if (my_face_box_from_rings<1>(face, slots, edgeBoxes, lists, piece)) {
                kept->Keep(i, face, lists.loopuses, piece);
                faceBoxes.push_back(piece);
                continue;
            }
            kept->Drop(number);
        } else {
            kept->Drop(number);
            if (plain && surfaceBoxes && my_face_box_from_surface(face, *surfaceBoxes, piece)) {
                faceBoxes.push_back(piece);
                continue;
            }
        }
        if ((status = faces[i]->CalculateBoundingBox(piece)) != 1000)
            return status;
        faceBoxes.push_back(piece);
    }
    if (kept)
        kept->FacesDone();
    for (unsigned long i = 0; !kept && i < faces.GetSize(); ++i) {
        GkExtent3d piece;
        long status;
        if (!my_face_box_from_edges(*faces[i], slots, edgeBoxes, lists, surfaceBoxes, piece) &&
            (status = faces[i]->CalculateBoundingBox(piece)) != 1000)
            return status;
        faceBoxes.push_back(piece);
    }
    return 1000;
}

// The B-rep's box exactly as GkBrep::CalculateBoundingBox with the quick
// option 0 makes it (vertex points, then the curve of every edge over its
// interval, then every face), keeping the element lists and the edge and face
// boxes for the filing. An edge without curve keeps an empty box.
long my_measure_brep(const GkBrep& brep, GkElementList<GkVertex>& vertices, GkElementList<GkEdge>& edges,
                     std::vector<GkExtent3d>& edgeBoxes, GkElementList<GkFace>& faces,
                     std::vector<GkExtent3d>& faceBoxes, GkExtent3d& box, GkCurveBoxMemo* memo,
                     GkSurfaceBoxMemo* surfaceBoxes, GkFaceBoxMemo* faceMemo, GkBuildLists* room)
{
    long status;
    if ((status = vertices.Read(brep.GetVertexList())) != 1000 || (status = edges.Read(brep.GetEdgeList())) != 1000 ||
        (status = faces.Read(brep.GetFaceList())) != 1000)
        return status;
    // The face boxes are reserved as the edge boxes are.
    if ((status = my_measure_edges(edges, memo, edgeBoxes)) != 1000)
        return status;
    if (faceMemo)
        faceMemo->Begin(edges, edgeBoxes, faces.GetSize(), *gktopo_tEditNotes);
    if ((status = my_measure_faces(faces, edges, edgeBoxes, surfaceBoxes, faceMemo, room, faceBoxes)) != 1000)
        return status;
    if (edgeBoxes.size() != edges.GetSize() || faceBoxes.size() != faces.GetSize())
        return 1002;
    // The solid's box once every piece is measured, in the order the pieces
    // were measured in: the vertex points, the edges with a curve, the faces.
    // United between the measurings, its bounds went to memory and back
    // around every call.
    GkExtentBounds all{GkExtent3d()};
    all.Apart();
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        all.AddPoint(vertices[i]->GetPoint());
    GkExtent3d const* const edgePieces = edgeBoxes.data();
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetCurve())
            all.Unite(edgePieces[i]);
    GkExtent3d const* const facePieces = faceBoxes.data();
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        all.Unite(facePieces[i]);
    all.Apart();
    all.Store(box);
    return 1000;
}

} // namespace

GkBrepCache::GkBrepCache(const GkSAGObject* object)
    : m_pBrep(nullptr), m_pPolyBrep(nullptr), m_pVertexTree(nullptr), m_pCurveTree(nullptr), m_pSurfaceTree(nullptr),
      m_sBrepBox(), m_bHasBrepBox(0), m_iBoundaryInFaceBoxes(-1), m_sFiledBox(),
      m_bFiledBoxKnown(0), m_bLateFiled(0)
{
    if (object && object->IsKindOf(GK_TYPE_BREP))
        m_pBrep = const_cast<GkBrep*>(static_cast<const GkBrep*>(object));
    else if (object && object->IsKindOf(GK_TYPE_POLY_BREP))
        m_pPolyBrep = const_cast<GkPolyBrep*>(static_cast<const GkPolyBrep*>(object));
    else
        GK_REPORT(1001);
}

GkBrepCache::~GkBrepCache()
{
    // Every scope forgets this cache, the outer ones too: a record naming a
    // cache gone would otherwise be taken for one made later in its place.
    GkBrepTreeReuse::State* reuse = my_reuse_for(m_pBrep);
    for (GkBrepTreeReuse::State* scope = t_treeReuse; scope; scope = scope->outer)
        if (scope != reuse && scope->live == this) {
            scope->live = nullptr;
            scope->DropLiveJournals();
        }
    if (reuse && reuse->live == this) {
        reuse->live = nullptr;
        if (!m_bLateFiled && m_pVertexTree && m_pCurveTree && m_pSurfaceTree) {
            reuse->DropKept();
            GkTree** trees[3] = {&m_pVertexTree, &m_pCurveTree, &m_pSurfaceTree};
            for (int k = 0; k < 3; ++k) {
                // Only a tree whose record is whole is kept, with its journal.
                if (reuse->liveWhole[k]) {
                    reuse->kept[k] = *trees[k];
                    *trees[k] = nullptr;
                    reuse->keptFiled[k].Swap(reuse->liveFiled[k]);
                    reuse->keptJournal[k] = reuse->liveJournal[k];
                    reuse->liveJournal[k] = nullptr;
                }
                reuse->liveFiled[k].Clear();
                reuse->liveWhole[k] = 0;
            }
            reuse->keptTop = reuse->liveTop;
        }
        reuse->DropLiveJournals();
    }
    delete m_pVertexTree;
    delete m_pCurveTree;
    delete m_pSurfaceTree;
    m_pVertexTree = m_pCurveTree = m_pSurfaceTree = nullptr;
}

void GkBrepCache::Dump() const
{
    gkos_WriteBuffer("GkBrepCache\n");
}

long GkBrepCache::BuildTrees()
{
    // Without a source there is nothing to index; a second build would
    // orphan the first trees.
    if ((!m_pBrep && !m_pPolyBrep) || m_pVertexTree || m_pCurveTree || m_pSurfaceTree) {
        GK_REPORT(1001);
        return 1001;
    }

    const GkContext* context = GetContext();
    if (!context)
        context = m_pBrep ? m_pBrep->GetContext() : m_pPolyBrep->GetContext();
    if (!context) {
        GK_REPORT(1001);
        return 1001;
    }

    // The solid's box and the boxes the elements are filed with come from one
    // measuring of every edge curve and every face: a B-rep edited piece by
    // piece has its cache made anew after every edit, and measuring twice
    // doubled the price of each remake.
    GkExtent3d box;
    long status;
    GkBuildLists::Lease lists;
    GkElementList<GkVertex>& vertices = lists->vertices;
    GkElementList<GkEdge>& edges = lists->edges;
    GkElementList<GkFace>& faces = lists->faces;
    std::vector<GkExtent3d>& edgeBoxes = lists->edgeBoxes;
    std::vector<GkExtent3d>& faceBoxes = lists->faceBoxes;
    // Under a reuse scope, the curve boxes of the builds before this one.
    GkBrepTreeReuse::State* const measured = m_pBrep ? my_reuse_for(m_pBrep) : nullptr;
    GkCurveBoxMemo* const curveBoxes = measured ? &measured->curveBoxes : nullptr;
    if (m_pBrep) {
        // Face boxes are kept only while edits are noted. The notes start
        // with the first build of a B-rep of many faces (a few faces are
        // walked for less than the notes cost), and serve every scope open
        // until the scope that started them ends; without room for them, no
        // face box is kept.
        if (measured && !gktopo_tEditNotes && m_pBrep->GetFaceList() &&
            m_pBrep->GetFaceList()->GetSize() >= kKeptFaceBoxesFrom) {
            measured->ownNotes = new (std::nothrow) GkTopoEditNotes;
            if (measured->ownNotes) {
                measured->ownNotes->serial = ++t_editNotesMade;
                gktopo_gEditNoting.fetch_add(1, std::memory_order_relaxed);
            }
            gktopo_tEditNotes = measured->ownNotes;
        }
        GkFaceBoxMemo* const faceBoxMemo = measured && gktopo_tEditNotes ? &measured->faceBoxes : nullptr;
        status = my_measure_brep(*m_pBrep, vertices, edges, edgeBoxes, faces, faceBoxes, box, curveBoxes,
                                 measured ? &measured->surfaceBoxes : nullptr, faceBoxMemo, lists.Get());
        // The notes taken in: with no other scope reading them, they go.
        if (faceBoxMemo && t_treeReuse == measured && !measured->outer)
            faceBoxMemo->NotesTaken(*gktopo_tEditNotes);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        m_sBrepBox = box;
        m_bHasBrepBox = 1;
        box.ExpandAbsolute(100.0 * m_pBrep->GetTolerance());
        // Doubled about its centre, so that queries reaching slightly outside
        // the solid stay inside the trees.
        GkVector3d half = box.GetSize() * 0.5;
        GkVector3d low = box.GetMin() - half;
        GkVector3d high = box.GetMax() + half;
        box.AddPoint3d(high);
        box.AddPoint3d(low);
    } else {
        status = m_pPolyBrep->CalculateBoundingBox(box);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }

    GkBrepCacheTrees trees;
    GkFiledBox filed;
    status = trees.Make(context, box);
    if (status != 1000)
        return status;
    // The trees a reuse scope kept are this build's from here: taken over,
    // or deleted with it.
    GkBrepTreeReuse::State* reuse = m_pBrep ? my_reuse_for(m_pBrep) : nullptr;
    GkTree* kept[3] = {nullptr, nullptr, nullptr};
    GkObjDelete keptGuards[3];
    GkFiledSequence keptFiled[3];
    GkFiledSequence record[3];
    // The journals of the kept trees and of the fresh ones, each going with
    // its tree.
    struct GkJournalBack {
        GkBrepTreeReuse::State* state = nullptr;
        int k = 0;
        void operator()(GkTreeJournal* journal) const { state->DoneWith(k, journal); }
    };
    using GkJournalHeld = std::unique_ptr<GkTreeJournal, GkJournalBack>;
    GkJournalHeld keptJournals[3];
    GkJournalHeld freshJournals[3];
    if (reuse) {
        int const sameTop = my_same_bits(reuse->keptTop, box);
        for (int k = 0; k < 3; ++k) {
            kept[k] = sameTop ? reuse->kept[k] : nullptr;
            keptGuards[k].SetObj(reuse->kept[k]);
            keptFiled[k].Swap(reuse->keptFiled[k]);
            reuse->kept[k] = nullptr;
            keptJournals[k] = GkJournalHeld(reuse->keptJournal[k], GkJournalBack{reuse, k});
            reuse->keptJournal[k] = nullptr;
        }
        reuse->DropKept();
        GkTree* const made[3] = {trees.vertex, trees.curve, trees.surface};
        for (int k = 0; k < 3; ++k)
            freshJournals[k] = GkJournalHeld(reuse->NewJournal(k, made[k]), GkJournalBack{reuse, k});
    }
    if (trees.curve->GetTopNode())
        trees.curve->GetTopNode()->m_eGeomType = 1;
    if (trees.surface->GetTopNode())
        trees.surface->GetTopNode()->m_eGeomType = 2;

    if (m_pPolyBrep) {
        GkTA<GkPolyVertex*> vertices(*context);
        m_pPolyBrep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            GkExtent3d one(vertices[i]->GetPoint());
            one.ExpandAbsolute(vertices[i]->GetTolerance());
            if ((status = my_add(trees.vertex, one, vertices[i], 0, filed)) != 1000)
                return status;
        }
        GkTA<GkPolyEdge*> edges(*context);
        m_pPolyBrep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkExtent3d one;
            if ((status = edges[i]->CalculateBoundingBox(one)) != 1000) {
                GK_REPORT(status);
                return status;
            }
            one.ExpandAbsolute(edges[i]->GetTolerance());
            if ((status = my_add(trees.curve, one, edges[i], 1, filed)) != 1000)
                return status;
        }
        GkTA<GkPolyFace*> faces(*context);
        m_pPolyBrep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkExtent3d one;
            if ((status = faces[i]->CalculateBoundingBox(one)) != 1000) {
                GK_REPORT(status);
                return status;
            }
            if ((status = my_add(trees.surface, one, faces[i], 2, filed)) != 1000)
                return status;
        }
    } else {
        auto recordOf = [&](int k) { return reuse ? &record[k] : nullptr; };
        GkTreeFiler vertexFiler(trees.vertex, 0, recordOf(0), kept[0], &keptFiled[0], keptJournals[0].get());
        GkTreeFiler curveFiler(trees.curve, 1, recordOf(1), kept[1], &keptFiled[1], keptJournals[1].get());
        GkTreeFiler surfaceFiler(trees.surface, 2, recordOf(2), kept[2], &keptFiled[2], keptJournals[2].get());
        unsigned long const counts[3] = {vertices.GetSize(), edges.GetSize(), faces.GetSize()};
        for (int k = 0; k < 3; ++k) {
            if (!recordOf(k))
                continue;
            record[k].Swap(reuse->spare[k]);
            record[k].Clear();
            record[k].Reserve(counts[k]);
        }
        for (unsigned long i = vertexFiler.TakeKeptVertices(vertices, filed); i < vertices.GetSize(); ++i) {
            GkExtent3d one(vertices[i]->GetPoint());
            one.ExpandAbsolute(vertices[i]->GetTolerance());
            if ((status = vertexFiler.Add(one, vertices[i], filed)) != 1000)
                return status;
        }

        // A curve shared by several edges enters once, through its owner.
        GkElementList<GkCEdge> cedges;
        if ((status = cedges.Read(m_pBrep->GetCEdgeList())) != 1000) {
            GK_REPORT(status);
            return status;
        }
        unsigned long numEdges = edges.GetSize();
        auto ownCurve = [](GkEdge* edge) -> GkObject* {
            GkCurve* const curve = edge->GetCurve();
            return curve && curve->GetOwner() == edge ? curve : nullptr;
        };
        for (unsigned long i = curveFiler.TakeKept(edges, edgeBoxes, ownCurve, filed); i < numEdges + cedges.GetSize();
             ++i) {
            GkEdge* edge = i < numEdges ? edges[i] : cedges[i - numEdges];
            GkCurve* curve = edge->GetCurve();
            if (!curve || (i < numEdges && curve->GetOwner() != edge))
                continue;
            GkExtent3d one;
            if (i < numEdges) {
                one = edgeBoxes[i];
            } else if ((status = my_measure_curve(*edge, *curve, curveBoxes, one)) != 1000) {
                GK_REPORT(status);
                return status;
            }
            one.ExpandAbsolute(edge->GetTolerance());
            if ((status = curveFiler.Add(one, curve, filed)) != 1000)
                return status;
        }

        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkSurface* surface = faces[i]->GetSurfacePointer();
            if (!surface || surface->GetOwner() != faces[i])
                continue;
            GkExtent3d one = faceBoxes[i];
            one.ExpandAbsolute(faces[i]->GetTolerance());
            if ((status = surfaceFiler.Add(one, surface, filed)) != 1000)
                return status;
        }
        GkElementList<GkCFace> cfaces;
        if ((status = cfaces.Read(m_pBrep->GetCFaceList())) != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < cfaces.GetSize(); ++i) {
            GkSurface* surface = cfaces[i]->GetSurfacePointer();
            if (!surface)
                continue;
            GkExtent3d one;
            if ((status = my_measure_surface(*cfaces[i], *surface, measured ? &measured->surfaceBoxes : nullptr, one)) !=
                1000) {
                GK_REPORT(status);
                return status;
            }
            one.ExpandAbsolute(cfaces[i]->GetTolerance());
            if ((status = surfaceFiler.Add(one, surface, filed)) != 1000)
                return status;
        }
        GkTreeFiler* filers[3] = {&vertexFiler, &curveFiler, &surfaceFiler};
        GkTree** made[3] = {&trees.vertex, &trees.curve, &trees.surface};
        GkObjDelete* madeGuards[3] = {&trees.vertexGuard, &trees.curveGuard, &trees.surfaceGuard};
        for (int k = 0; k < 3; ++k) {
            if ((status = filers[k]->Finish()) != 1000)
                return status;
            if (!filers[k]->Kept())
                continue;
            // The kept tree stands for the fresh one, which goes.
            delete *made[k];
            *made[k] = kept[k];
            madeGuards[k]->SetObj(kept[k]);
            keptGuards[k].Clear();
            freshJournals[k] = std::move(keptJournals[k]);
        }
    }

    trees.HandOver(m_pVertexTree, m_pCurveTree, m_pSurfaceTree);
    m_sFiledBox = filed.box;
    m_bFiledBoxKnown = filed.vertices ? 1 : 2;
    if (reuse) {
        reuse->live = this;
        reuse->liveTop = box;
        reuse->DropLiveJournals();
        for (int k = 0; k < 3; ++k) {
            reuse->liveJournal[k] = freshJournals[k].release();
            reuse->liveFiled[k].Swap(record[k]);
            reuse->liveWhole[k] = 1;
            reuse->Spare(k, record[k]);
            reuse->Spare(k, keptFiled[k]);
        }
    }
    return 1000;
}

long GkBrepCache::BuildPolyTrees(GkTA<GkPolyFace*>& faces)
{
    // A second build would orphan the first trees.
    if (m_pVertexTree || m_pCurveTree || m_pSurfaceTree) {
        GK_REPORT(1001);
        return 1001;
    }
    const GkContext* context = GetContext();
    if (!context && faces.GetSize())
        context = faces[0]->GetContext();
    if (!context) {
        GK_REPORT(1001);
        return 1001;
    }

    GkExtent3d box;
    GkTA<GkPolyEdge*> edges(*context);
    GkTA<GkPolyEdge*> some(*context);
    long status;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d one;
        if ((status = faces[i]->CalculateBoundingBox(one)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (i == 0)
            box = one;
        else
            box.Union(one, box);
        faces[i]->GetPolyEdges(some);
        for (unsigned long e = 0; e < some.GetSize(); ++e)
            edges.Add(some[e]);
    }
    box.ExpandRelative(0.1);

    GkBrepCacheTrees trees;
    GkFiledBox filed;
    if ((status = trees.Make(context, box)) != 1000)
        return status;

    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkExtent3d one;
        if ((status = edges[i]->CalculateBoundingBox(one)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        one.ExpandAbsolute(edges[i]->GetTolerance());
        if ((status = my_add(trees.curve, one, edges[i], 1, filed)) != 1000)
            return status;
        GkPolyVertex* ends[2] = {edges[i]->GetStartVertex(), edges[i]->GetEndVertex()};
        for (GkPolyVertex* v : ends) {
            if (!v)
                continue;
            GkExtent3d at(v->GetPoint());
            at.ExpandAbsolute(v->GetTolerance());
            if ((status = my_add(trees.vertex, at, v, 0, filed)) != 1000)
                return status;
        }
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d one;
        if ((status = faces[i]->CalculateBoundingBox(one)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if ((status = my_add(trees.surface, one, faces[i], 2, filed)) != 1000)
            return status;
    }

    trees.HandOver(m_pVertexTree, m_pCurveTree, m_pSurfaceTree);
    m_sFiledBox = filed.box;
    m_bFiledBoxKnown = filed.vertices ? 1 : 2;
    return 1000;
}

long GkBrepCache::GetBBox(GkExtent3d& box) const
{
    // Only a built cache has boxes to give.
    if (!m_pVertexTree || !m_pCurveTree || !m_pSurfaceTree) {
        GK_REPORT(1001);
        return 1001;
    }
    if (!m_bFiledBoxKnown) {
        GkExtent3d result;
        int first = 1;
        unsigned long count = 0;
        long status = my_unite_entries(m_pVertexTree, result, first, &count);
        if (status != 1000)
            return status;
        if (count != 0) {
            if ((status = my_unite_entries(m_pCurveTree, result, first, nullptr)) != 1000)
                return status;
            if ((status = my_unite_entries(m_pSurfaceTree, result, first, nullptr)) != 1000)
                return status;
        }
        m_sFiledBox = result;
        m_bFiledBoxKnown = count ? 1 : 2;
    }
    if (m_bFiledBoxKnown == 2) {
        box.AddPoint3d(GkVector3d(0.0, 0.0, 0.0));
        box.AddPoint3d(GkVector3d(1.0, 1.0, 1.0));
        return 1000;
    }
    box = m_sFiledBox;
    return 1000;
}

namespace {

// The entries of a tree by their objects, each not yet seen inside a face's
// box; 0 when an object is filed twice (its boxes would need comparing too).
struct GkFiledBoxes {
    std::unordered_map<const GkObject*, std::pair<const GkExtent3d*, int>> boxes;
    unsigned long uncovered = 0;

    int Read(const GkTree* tree, const GkContext& context)
    {
        GkTA<GkObjectList*> entries(context);
        if (!tree || tree->GetObjectList(entries) != 1000)
            return 0;
        for (unsigned long i = 0; i < entries.GetSize(); ++i)
            if (!boxes.emplace(entries[i]->m_pObject, std::make_pair(&entries[i]->m_sBox, 0)).second)
                return 0;
        uncovered = (unsigned long)boxes.size();
        return 1;
    }
    void Cover(const GkObject* object, const GkExtent3d& face)
    {
        auto found = boxes.find(object);
        if (found == boxes.end() || found->second.second || !found->second.first->IsContainedBy(face))
            return;
        found->second.second = 1;
        --uncovered;
    }
};

} // namespace

int GkBrepCache::BoundaryInFaceBoxes() const
{
    if (m_iBoundaryInFaceBoxes >= 0)
        return m_iBoundaryInFaceBoxes;
    m_iBoundaryInFaceBoxes = 0;
    const GkContext* context = GetContext();
    if (!context && m_pBrep)
        context = m_pBrep->GetContext();
    if (!m_pBrep || !context)
        return 0;
    GkFiledBoxes surfaces, curves, vertices;
    if (!surfaces.Read(m_pSurfaceTree, *context) || !curves.Read(m_pCurveTree, *context) ||
        !vertices.Read(m_pVertexTree, *context))
        return 0;
    GkTA<GkFace*> faces(*context);
    if (m_pBrep->GetFaces(faces) != 1000)
        return 0;
    GkTA<GkEdge*> edges(*context);
    GkTA<GkVertex*> corners(*context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        auto filed = surfaces.boxes.find(faces[i]->GetSurfacePointer());
        if (filed == surfaces.boxes.end())
            continue;
        const GkExtent3d& box = *filed->second.first;
        edges.ReSet();
        faces[i]->GetEdges(edges);
        for (unsigned long j = 0; j < edges.GetSize(); ++j)
            curves.Cover(edges[j]->GetCurve(), box);
        corners.ReSet();
        faces[i]->GetVertices(corners);
        for (unsigned long j = 0; j < corners.GetSize(); ++j)
            vertices.Cover(corners[j], box);
    }
    m_iBoundaryInFaceBoxes = curves.uncovered == 0 && vertices.uncovered == 0 ? 1 : 0;
    return m_iBoundaryInFaceBoxes;
}

void GkBrepCache::NoteLateFiled(const GkTree* tree, const GkExtent3d& box, GkObject* object, long kind)
{
    GkBrepTreeReuse::State* reuse = my_reuse_for(m_pBrep);
    if (!reuse || reuse->live != this || !tree)
        return;
    GkTree const* const trees[3] = {m_pVertexTree, m_pCurveTree, m_pSurfaceTree};
    for (int k = 0; k < 3; ++k) {
        if (trees[k] != tree)
            continue;
        // The record says what the tree holds, filed with whatever kind:
        // a filing of another kind than a build files with matches no later
        // build's, which takes the tree back to before it.
        if (reuse->liveWhole[k])
            reuse->liveFiled[k].Add(object, box, kind);
        if (m_bLateFiled == 1)
            m_bLateFiled = 0;
        return;
    }
}

GkBrepTreeReuse::GkBrepTreeReuse(const GkBrep* brep) : m_pState(new State), m_pOuter(t_treeReuse)
{
    m_pState->brep = brep;
    m_pState->outer = m_pOuter;
    t_treeReuse = m_pState;
}

GkBrepTreeReuse::~GkBrepTreeReuse()
{
    // A cache still live outlives the scope and deletes its own trees.
    m_pState->DropKept();
    m_pState->DropLiveJournals();
    t_treeReuse = m_pOuter;
    if (m_pState->ownNotes) {
        gktopo_tEditNotes = nullptr;
        gktopo_gEditNoting.fetch_sub(1, std::memory_order_relaxed);
        delete m_pState->ownNotes;
    }
    delete m_pState;
}
