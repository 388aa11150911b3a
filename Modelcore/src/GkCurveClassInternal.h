#ifndef GKCURVECLASSINTERNAL_H
#define GKCURVECLASSINTERNAL_H

// Shared by the source files of the curve classification family: reports
// name the family whichever of its files they come from.

#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <unordered_map>
#include <cstdint>
#include <utility>
#include <vector>

#define GKCC_REPORT(code) gkos_ErrorMessage((long)(code), "GkCurveClass", __LINE__, (unsigned short const*)0)

// Parameters a and b differ when |b - a| >= 1e-12 (|b| + 1).
inline bool gkcc_Differ(double a, double b)
{
    const double d = b - a;
    return (d < 0 ? -d : d) >= 1e-12 * ((b < 0 ? -b : b) + 1.0);
}

class GkCacheObj;
class GkCurve;
class GkCurveClass;
class GkEdge;
class GkExtent1d;
class GkExtent3d;
class GkFace;
class GkVertex;
template <class T> class GkTA;

// Whether an element lies too far from the box of the curve being classified
// to be taken by it: a vertex beyond the largest distance at which it could
// be taken, an edge whose box grown by twice the two tolerances misses it.
bool gkcc_VertexBeyond(const GkVertex& vertex, double tolerance, int surfaceCheck, const GkExtent3d& curveBox);
bool gkcc_EdgeBeyond(const GkEdge& edge, double tolerance, const GkExtent3d& curveBox);

// The face's vertices and edges as GetVertices and GetEdges list them, less
// those the classification's own box tests would pass over: the lists a
// classification against the face needs.
void gkcc_FaceElementsNear(const GkCurveClass& cc, const GkFace& face, int surfaceCheck,
                           GkTA<GkVertex*>& vertices, GkTA<GkEdge*>& edges);

// While one lives, the length (GkCurve::ApproximateLength over five chords)
// and the box of the classification's curve over its interval are made once
// for the tests of one face's elements against it: gkcc_FaceElementsNear,
// IntersectVertices and IntersectEdges each asked for them, and the curve
// does not change in between. A measure whose making reported is made again
// at each asking, as before; other classifications make their own.
class GkCurveClassMeasures {
public:
    explicit GkCurveClassMeasures(const GkCurveClass& cc);
    ~GkCurveClassMeasures();
    GkCurveClassMeasures(const GkCurveClassMeasures&) = delete;
    GkCurveClassMeasures& operator=(const GkCurveClassMeasures&) = delete;

    static double Length(const GkCurveClass& cc, const GkCurve& curve, const GkExtent1d& interval);
    static long Box(const GkCurveClass& cc, const GkCurve& curve, const GkExtent1d& interval, GkExtent3d& box);

    // The box of an edge's curve over the edge's interval, as the curve's
    // CalculateBoundingBox gives it: gkcc_FaceElementsNear finds it for the
    // edges it passes over or keeps, and IntersectEdges asks again for those
    // kept. Kept only for a B-spline curve of its own record, with the curve
    // cache it had then (or none), and found only while the curve, its
    // interval and that cache are still the edge's.
    // Boxes are kept in the scope live for the classification (LiveOf), and
    // dropped together when anything reported while they were found.
    static GkCurveClassMeasures* LiveOf(const GkCurveClass& cc);
    void KeepEdgeBox(const GkEdge& edge, const GkCacheObj* held, const GkExtent3d& box);
    void DropEdgeBoxes() { m_iEdgeBoxes = 0; }
    static long EdgeBox(const GkCurveClass& cc, const GkEdge& edge, GkExtent3d& box);

private:
    static GkCurveClassMeasures* Live(const GkCurveClass& cc, const GkCurve& curve, const GkExtent1d& interval);

    struct KeptEdgeBox {
        const GkEdge* edge;
        const GkCurve* curve;
        const GkCacheObj* held;
        double interval[2];
        GkExtent3d box;
    };
    static constexpr int kEdgeBoxes = 16;

    GkCurveClassMeasures* m_pOuter;
    const GkCurveClass* m_pClass;
    const GkCurve* m_pCurve;
    GkExtent1d m_sInterval;
    int m_bLength;
    int m_bBox;
    double m_dLength;
    GkExtent3d m_sBox;
    int m_iEdgeBoxes;
    KeptEdgeBox m_aEdgeBoxes[kEdgeBoxes];
};

// While one lives, the vertices and edges of one plain face are found for
// gkcc_FaceElementsNear through boxes rather than by a walk of all the
// face's loops: a merge of many curves on one face, one after the other,
// would otherwise walk every element made so far for each curve. The index
// holds, for each element, a box holding any box the exact test reads for
// it; the elements it finds near the curve are tested exactly as before. It
// is kept up to date only across merges it can follow: pieces on the face or
// at its vertices, which add the new edge and its vertices and touch nothing
// but the vertices named. Anything else (an edge met, an element added or
// taken away elsewhere, a curve whose box the index cannot bound) ends it,
// and the face is walked from then on. Where more than one vertex or edge is
// found near, the rings holding them are walked, in the face's order.
//
// Made for a number of curves, the index reads the face at once and files
// the boxes in a grid. Made for a face alone, it learns the face from the
// second walk a classification makes of it and scans its boxes in a row: for
// the few curves an intersection merges on one face, where filing would cost
// more than the walks it spares. Most such faces take a single curve, whose
// one walk an index learnt from it would never spare.
class GkFaceElementIndex {
public:
    GkFaceElementIndex(const GkFace& face, unsigned long curves);
    explicit GkFaceElementIndex(const GkFace& face);
    ~GkFaceElementIndex();
    GkFaceElementIndex(const GkFaceElementIndex&) = delete;
    GkFaceElementIndex& operator=(const GkFaceElementIndex&) = delete;

    // Around the merge of one classification against the face.
    void BeforeMerge(const GkCurveClass& cc);
    void AfterMerge(const GkCurveClass& cc);
    // Every live index, around a merge of a classification into the B-rep,
    // or at an edit of the B-rep that none follows.
    static void BeforeMergeAll(const GkCurveClass& cc);
    static void AfterMergeAll(const GkCurveClass& cc);
    static void EndAll();

    // The live index serving the face, or null.
    static GkFaceElementIndex* LiveFor(const GkFace& face);
    // The index still to learn the face, or null.
    static GkFaceElementIndex* LearningFor(const GkFace& face);
    // Learning: each element of the face as the walk meets it, then the end
    // of the walk.
    // bound, where plain, is my_plain_spline_bound's of the edge's curve.
    void Learn(GkVertex* vertex);
    void Learn(GkEdge* edge, bool plain, GkExtent3d bound);
    void Learned();
    // The vertices and edges, each once, whose boxes come within reach of
    // the box: every one the exact tests at the tolerance could keep. False
    // where the index cannot tell, the walk answering then.
    bool Near(const GkExtent3d& box, double tolerance, std::vector<GkVertex*>& vertices,
              std::vector<GkEdge*>& edges);

private:
    struct Entry {
        void* element;
        bool edge;
        GkExtent3d box;
    };
    // Element to entry, by open addressing over a table of a power of two.
    class Slots {
    public:
        static constexpr size_t kNone = ~(size_t)0;
        size_t Find(const void* key) const;
        void Insert(const void* key, size_t value);
        // Each entry's element, the entry its index.
        void InsertMany(const Entry* entries, size_t from, size_t to);
        // Room for as many elements in all without a further growth.
        void Reserve(size_t count);

    private:
        void Grow(size_t size);
        // The first slot of an element in a table of mask + 1 slots.
        static size_t SlotOf(const void* key, size_t mask)
        {
            return (size_t)(((uintptr_t)key >> 3) * 0x9E3779B97F4A7C15ULL >> 20) & mask;
        }
        // Into a table with room.
        void Put(const void* key, size_t value)
        {
            const size_t mask = m_aTable.size() - 1;
            size_t at = SlotOf(key, mask);
            while (m_aTable[at].first != nullptr && m_aTable[at].first != key)
                at = (at + 1) & mask;
            if (m_aTable[at].first == nullptr)
                ++m_ulUsed;
            m_aTable[at] = {key, value};
        }
        std::vector<std::pair<const void*, size_t>> m_aTable;
        size_t m_ulUsed = 0;
    };
    void Add(GkVertex* vertex);
    void Add(GkEdge* edge);
    bool VertexEntry(GkVertex* vertex, Entry& entry);
    bool EdgeEntry(GkEdge* edge, const GkExtent3d* bound, Entry& entry);
    void Store(const Entry& entry);
    void FileEntries();
    void Place(size_t entry);
    unsigned long long Key(long x, long y, long z) const;
    bool Cell(const GkVector3d& p, long c[3]) const;
    unsigned long VertexCount() const;
    unsigned long EdgeCount() const;

    GkFaceElementIndex* m_pOuter;
    const GkFace* m_pFace;
    bool m_bLive;
    bool m_bMerging;
    bool m_bRow;      // boxes scanned in a row, not filed in the grid
    bool m_bLearning; // the face still to be learnt from a walk
    bool m_bWalked;   // a walk of the face has passed unlearnt
    GkVector3d m_sOrigin;
    double m_dCell;
    double m_dVertexTolerance; // the largest of the elements'
    double m_dEdgeTolerance;
    unsigned long m_ulVertices; // the B-rep's, after the last merge followed
    unsigned long m_ulEdges;
    unsigned long m_ulStamp;
    std::vector<Entry> m_aEntries;
    std::vector<unsigned long> m_aSeen;
    Slots m_aEntryOf;      // of each element, its entry; made when first asked
    size_t m_ulFiled;      // the entries m_aEntryOf holds
    std::unordered_map<unsigned long long, std::vector<size_t>> m_aCells;
    std::vector<size_t> m_aWide; // entries over too many cells, tested always
    std::vector<GkVertex*> m_aNamed;
    std::vector<GkEdge*> m_aCrossed;   // of the merge under way: edges its ends lie on
    std::vector<unsigned long> m_aMade; // and the pieces it merges into the face
    // The edges a merge made, their ends, and the ends new to the index:
    // room kept from one merge to the next.
    std::vector<GkEdge*> m_aMadeEdges;
    std::vector<GkVertex*> m_aEnds;
    std::vector<GkVertex*> m_aFresh;
};

// The classification's own recognisers, for callers that bound distances
// to a curve as its edge tests do. A segment: a line, or a B-spline of one
// straight span, with its ends over the interval. A circle: a rational
// quadratic B-spline whose spans over the interval are each checked to be an
// arc of one circle (centre, unit normal turning with the parameter,
// radius), the curve's first control point its start; whole when the
// interval is the natural one and the curve closes, turning once round.
bool gkcc_StraightEnds(const GkCurve& curve, const GkExtent1d& interval, GkVector3d& a, GkVector3d& b);
bool gkcc_CircleOfArcs(const GkCurve& curve, const GkExtent1d& interval, GkVector3d& centre, GkVector3d& normal,
                       double& radius, GkVector3d& start, bool& whole);

#endif
