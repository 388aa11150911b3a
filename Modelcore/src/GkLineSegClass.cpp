/*
 * Keeps a straight segment cut into consecutive intervals over parameters 0 to 1, with a class
 * (unknown, on face, on edge, on vertex) for the start, interior and end of an interval.
 * FindInterval places a parameter, and the insert methods use it to split an interval or combine
 * classes. Homogenize gives two lists matching breakpoints, on which the later index-by-index work
 * relies. Merging then makes vertices and edges in the polygon model and points the classes at the
 * pieces. Neighbouring intervals hold their shared breakpoint twice, as an end and as a start.
 */
#include "GkLineSegClass.h"

#include "GkCurveClassInternal.h"
#include "GkPoly.h"
#include "GkTArray.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// A macro and not a function, so that __LINE__ names the statement that reports.
#define GKLS_REPORT(code) gkos_ErrorMessage((long)(code), "GkLineSegClass", __LINE__, (unsigned short const*)0)

namespace {

// Owned storage comes from the general allocator: the classification has no context.
GkLineSegInterval* my_allocate(unsigned long capacity)
{
    // The memory comes back zeroed, and SetSize counts on that for the slots between the copied
    // intervals and the new size.
    return static_cast<GkLineSegInterval*>(gkos_Calloc(capacity, sizeof(GkLineSegInterval), nullptr));
}

// A vertex object, or none for anything that is not a polygon vertex.
GkObject* my_poly_vertex(const GkPolyPointClass& pc)
{
    // Classes without a polygon vertex both give null here, so comparing two results treats them
    // as the same vertex and not as different ones.
    GkObject* object = pc.GetObject();
    return object != nullptr && object->IsKindOf(18008) ? object : nullptr;
}

// The cast is unchecked, so the second argument must be a class on an edge; my_forces_split tests
// that first. A class without an edge object counts as not touching.
bool my_vertex_ends_edge(const GkPolyPointClass& vertexClass, const GkPolyPointClass& edgeClass)
{
    const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(edgeClass.GetObject());
    const GkObject* vertex = vertexClass.GetObject();
    if (edge == nullptr)
        return false;
    return vertex == edge->GetStartVertex() || vertex == edge->GetEndVertex();
}

// Whether a breakpoint class S at parameter bp must be split from a class pc
// inserted at t instead of combined with it.
bool my_forces_split(const GkPolyPointClass& s, const GkPolyPointClass& pc, double t, double bp, bool atOuterEnd,
                     double distance, double tolerance)
{
    // Combining moves the new class to the old breakpoint, which is acceptable only where both can
    // describe one place. Two different edges, two different vertices, or a vertex that does not
    // end the edge are two places, unless the parameters are practically equal and no interval
    // could fit between them.
    const bool moved = gkcc_Differ(t, bp);
    const long sc = s.GetPointClass();
    const long pcc = pc.GetPointClass();
    if (sc == GK_POLY_POINT_ON_EDGE && pcc == GK_POLY_POINT_ON_EDGE && s.GetObject() != pc.GetObject() && moved)
        return true;
    if (sc == GK_POLY_POINT_ON_VERTEX && pcc == GK_POLY_POINT_ON_VERTEX && my_poly_vertex(s) != my_poly_vertex(pc) &&
        moved)
        return true;
    // An unclassified outer end of the segment would otherwise take over the class of a point some
    // way inside. With a tolerance of 0.001, a point 0.00002 from the end is beyond a hundredth of
    // it and gets its own breakpoint.
    if (atOuterEnd && sc == GK_POLY_POINT_UNKNOWN && distance > tolerance / 100.0)
        return true;
    if (sc == GK_POLY_POINT_ON_VERTEX && pcc == GK_POLY_POINT_ON_EDGE && !my_vertex_ends_edge(s, pc) && moved)
        return true;
    if (pcc == GK_POLY_POINT_ON_VERTEX && sc == GK_POLY_POINT_ON_EDGE && !my_vertex_ends_edge(pc, s) && moved)
        return true;
    return false;
}

// Brings both ends of an interval into one interval of the other classification
// when they lie on the two sides of one breakpoint.
void my_normalise(unsigned long& j1, GkPolyIntervalPosition& p1, unsigned long& j2, GkPolyIntervalPosition& p2)
{
    // Positions are 0 for the start, 1 for inside and 2 for the end of an interval. The start of
    // interval 4 is the end of interval 3, so 3 inside to 4 start becomes 3 inside to 3 end.
    if (p2 == 0 && j1 < j2) {
        p2 = 2;
        --j2;
    }
    // Uses the index already lowered above. From 3 end to 4 start, the first step gives 3 end for
    // both, and this one must then leave them alone: equal positions 2 and 2 tell the callers that
    // the whole interval lies on one breakpoint.
    if (p1 == 2 && j1 < j2) {
        p1 = 0;
        ++j1;
    }
}

double my_larger(double a, double b) { return a > b ? a : b; }

// Looks for intervals that keep two lists from having the same count, by finding both ends of an
// interval of a in b. An interval that cannot be located is passed over. The value 1e20 for the
// previous breakpoint switches off that check in FindInterval.
long my_fix_problems_by_squeezing(GkLineSegClass& a, GkLineSegClass& b)
{
    unsigned long k = 0;
    while (k < a.GetSize()) {
        const GkLineSegInterval& iv = a[k];
        unsigned long j1 = 0, j2 = 0;
        double d = 0.0;
        GkPolyIntervalPosition p1 = 1, p2 = 1;
        if (b.FindInterval(iv.m_sExtent.m_dMin, 1e20, my_larger(iv.m_sStartClass.GetTolerance(), a.GetTolerance()), j1,
                           d, p1) != 1000 ||
            b.FindInterval(iv.m_sExtent.m_dMax, 1e20, my_larger(iv.m_sEndClass.GetTolerance(), a.GetTolerance()), j2,
                           d, p2) != 1000) {
            ++k;
            continue;
        }
        my_normalise(j1, p1, j2, p2);
        // The interval of a reaches across a breakpoint that a does not have. The shorter of the
        // two intervals at its ends is taken out of b, which moves the least of the segment to
        // another class.
        if (j1 != j2) {
            const double l1 = b[j1].m_sExtent.GetLength();
            const double l2 = b[j2].m_sExtent.GetLength();
            const unsigned long shorter = l1 < l2 ? j1 : j2;
            long status = b.SqueezeInterval(shorter, b.FindBestSqueezeEnd(shorter), 0);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
            ++k;
            continue;
        }
        // Both ends fall on the same breakpoint of b, so this interval has no counterpart there
        // and goes out of a.
        if (p1 == p2 && (p1 == 0 || p1 == 2)) {
            long status = a.SqueezeInterval(k, a.FindBestSqueezeEnd(k), 1);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
            k = 0; // start over: every squeeze removes one interval of a
            continue;
        }
        ++k;
    }
    return 1000;
}

bool my_compatible(const GkPolyPointClass& interior, const GkPolyPointClass& end)
{
    // Equal classes fit when their number is within 0 to 3. An unknown end beside a face interior
    // fits too, since nothing there speaks against the face.
    const long ic = interior.GetPointClass();
    const long ec = end.GetPointClass();
    return (ic == ec && ec >= 0 && ec <= 3) || (ic == GK_POLY_POINT_ON_FACE && ec == GK_POLY_POINT_UNKNOWN);
}

bool my_short_on_edge(const GkPolyPointClass& interior, const GkPolyPointClass& end, double length, double tolerance)
{
    if (interior.GetPointClass() != GK_POLY_POINT_ON_EDGE || end.GetPointClass() != GK_POLY_POINT_ON_EDGE ||
        end.GetObject() == nullptr)
        return false;
    const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(end.GetObject());
    // Both limits have to hold: short against the edge and short against the tolerances. With an
    // edge of length 5 and tolerances of 0.001 each, the length must be below 0.5 and below 0.02,
    // so 0.015 passes. The edge is the one of the end class; the interior's object is not
    // compared.
    return length < edge->Length() / 10.0 && length < 10.0 * (edge->GetTolerance() + tolerance);
}

// A format with one number leaves b unused, which the printf rules allow. Formats must take
// doubles.
void my_write_line(const char* format, double a, double b = 0.0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    gkos_WriteBuffer(buffer);
}

} // namespace

// ---- GkPolyPointClass -----------------------------------------------------------

double GkPolyPointClass::GetTolerance() const
{
    // Without an object the tolerance is 0, so callers take the larger of this and the list's own
    // tolerance.
    if (m_pObject == nullptr)
        return 0.0;
    switch (m_lPointClass) {
    case GK_POLY_POINT_ON_FACE:
        return static_cast<const GkPolyFace*>(m_pObject)->GetTolerance();
    case GK_POLY_POINT_ON_EDGE:
        return static_cast<const GkPolyEdge*>(m_pObject)->GetTolerance();
    case GK_POLY_POINT_ON_VERTEX:
        return static_cast<const GkPolyVertex*>(m_pObject)->GetTolerance();
    default:
        return 0.0;
    }
}

// The more specific class wins: vertex over edge, edge over face, face over unknown. Equal classes
// keep the one the method is called on, so the order matters between two faces or two edges. Two
// different vertices are settled by deviation: 0.002 here against 0.0005 in the other gives the
// other, and equal deviations keep this one.
GkPolyPointClass GkPolyPointClass::Combine(const GkPolyPointClass& other) const
{
    const long oc = other.m_lPointClass;
    switch (m_lPointClass) {
    case GK_POLY_POINT_UNKNOWN:
        return other;
    case GK_POLY_POINT_ON_FACE:
        return oc == GK_POLY_POINT_ON_EDGE || oc == GK_POLY_POINT_ON_VERTEX ? other : *this;
    case GK_POLY_POINT_ON_EDGE:
        return oc == GK_POLY_POINT_ON_VERTEX ? other : *this;
    case GK_POLY_POINT_ON_VERTEX:
        if (oc == GK_POLY_POINT_ON_VERTEX && my_poly_vertex(other) != my_poly_vertex(*this) &&
            other.m_dDeviation < m_dDeviation)
            return other;
        return *this;
    default:
        GKLS_REPORT(1001);
        return *this;
    }
}

// Turns the class into one on a vertex, making the vertex if the model has none there. Class and
// object are changed after the model operation has succeeded, so a failure leaves the class as it
// was. A class without an object is treated as unknown and refused.
long GkPolyPointClass::Merge(const GkVector3d& point, double tolerance, GkTA<GkPolyEdge*>* edges)
{
    switch (m_pObject ? m_lPointClass : GK_POLY_POINT_UNKNOWN) {
    case GK_POLY_POINT_ON_VERTEX: {
        GkPolyVertex* vertex = static_cast<GkPolyVertex*>(m_pObject);
        const double d = vertex->GetPoint().DistanceBetween(point);
        // The vertex must cover the point with some room to spare. With tolerance 0.01 and a
        // distance of 0.009, which is over 0.01 / 1.3, the tolerance becomes 0.0117. A vertex
        // tolerance that is already larger is not lowered.
        if (d > tolerance / 1.3)
            tolerance = 1.3 * d;
        if (tolerance > vertex->GetTolerance())
            vertex->SetTolerance(tolerance); // a refused raise is reported there and not passed on
        return 1000;
    }
    case GK_POLY_POINT_ON_EDGE: {
        GkPolyEdge* edge = static_cast<GkPolyEdge*>(m_pObject);
        // A point within the tolerance of an end vertex takes that vertex. Splitting there would
        // leave a sliver edge shorter than the tolerance. Nothing is added to the edge list in
        // this case.
        for (GkPolyVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
            if (end != nullptr && point.DistanceBetween(end->GetPoint()) < end->GetTolerance()) {
                m_lPointClass = GK_POLY_POINT_ON_VERTEX;
                m_pObject = end;
                return 1000;
            }
        }
        GkPolyFace* face = edge->GetPolyFace();
        GkPolyEdge* newEdge = nullptr;
        GkPolyVertex* newVertex = nullptr;
        long status = face ? face->MakeVertexSplitPolyEdge(edge, point, newEdge, newVertex) : 1006;
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        if (edges) {
            // The old edge goes in first and the new one second. MergePointClass depends on this
            // order and on the count of two to know that a split took place and which piece is
            // new.
            edges->Add(edge);
            edges->Add(newEdge);
        }
        m_lPointClass = GK_POLY_POINT_ON_VERTEX;
        m_pObject = newVertex;
        const double d = newVertex->GetPoint().DistanceBetween(point);
        // The new vertex may lie a little off the point. Its tolerance is at least twice that
        // distance once the distance passes half the tolerance, and is not below the tolerance of
        // the edge it came from.
        if (d > tolerance / 2.0)
            tolerance = 2.0 * d;
        newVertex->SetTolerance(my_larger(tolerance, edge->GetTolerance()));
        return 1000;
    }
    case GK_POLY_POINT_ON_FACE: {
        GkPolyFace* face = static_cast<GkPolyFace*>(m_pObject);
        GkPolyVertex* vertex = nullptr;
        GkPolyEdge* edge = nullptr;
        GkPolyLoop* loop = nullptr;
        // Inside a face there is no edge to split, so the vertex gets a loop of its own.
        // MergeInterval can later run an edge to it.
        long status = face->AddSingleVertexLoop(point, tolerance, vertex, edge, loop);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        m_lPointClass = GK_POLY_POINT_ON_VERTEX;
        m_pObject = vertex;
        vertex->SetTolerance(my_larger(tolerance, face->GetTolerance()));
        return 1000;
    }
    default:
        GKLS_REPORT(1001);
        return 1001;
    }
}

void GkPolyPointClass::Dump() const
{
    switch (m_lPointClass) {
    case GK_POLY_POINT_UNKNOWN:
        gkos_WriteBuffer("       Unknown Point Classification\n");
        break;
    case GK_POLY_POINT_ON_FACE:
        my_write_line("        On Face Dev = %16.16lf\n", m_dDeviation);
        break;
    case GK_POLY_POINT_ON_EDGE:
        my_write_line("        On Edge T = %16.16lf, Dev = %16.16lf\n", m_dTParam, m_dDeviation);
        break;
    case GK_POLY_POINT_ON_VERTEX:
        my_write_line("        On Vertex Dev = %16.16lf\n", m_dDeviation);
        break;
    case GK_POLY_POINT_ON_POINT:
        my_write_line("        On Point -  Dev = %16.16lf\n", m_dDeviation);
        break;
    default:
        GKLS_REPORT(1001);
        break;
    }
}

void GkLineSegInterval::Dump() const
{
    my_write_line("    Curve Interval - %16.16lf, %16.16lf\n", m_sExtent.m_dMin, m_sExtent.m_dMax);
    m_sStartClass.Dump();
    m_sMidClass.Dump();
    m_sEndClass.Dump();
}

// ---- GkLineSegClass: storage ------------------------------------------------------

GkLineSegClass::GkLineSegClass(const GkVector3d& start, const GkVector3d& vector, double tolerance,
                               unsigned long capacity, GkLineSegInterval* buffer)
    : m_sStart(start), m_sVector(vector), m_dTolerance(tolerance), m_bUserArray(0), m_pIntervals(nullptr),
      m_lSize(0), m_lAllocSize(0)
{
    m_pContext = nullptr;
    // A caller's buffer must hold capacity intervals and live as long as the list uses it. It is
    // not freed here, and the list moves to memory of its own when it outgrows the buffer.
    if (buffer != nullptr && capacity > 0) {
        m_pIntervals = buffer;
        m_bUserArray = 1;
        m_lAllocSize = capacity;
    } else {
        m_pIntervals = my_allocate(16);
        m_lAllocSize = 16;
    }
    // Starts with one interval for the whole segment. FindInterval needs at least one, and the
    // inserts cut this one up.
    m_pIntervals[0] = GkLineSegInterval(GkExtent1d(0.0, 1.0));
    m_lSize = 1;
}

GkLineSegClass::~GkLineSegClass()
{
    if (!m_bUserArray && m_pIntervals)
        gkos_Free(m_pIntervals, nullptr);
}

GkLineSegInterval& GkLineSegClass::operator[](unsigned long index)
{
    GK_ASSERT(index < m_lSize);
    return m_pIntervals[index];
}

const GkLineSegInterval& GkLineSegClass::operator[](unsigned long index) const
{
    GK_ASSERT(index < m_lSize);
    return m_pIntervals[index];
}

// Growing beyond the capacity moves the storage, so references and pointers to intervals are
// invalid afterwards. A size of 0 also gives up the buffer, and the next growth allocates.
void GkLineSegClass::SetSize(unsigned long count)
{
    if (count == 0) {
        if (!m_bUserArray && m_pIntervals)
            gkos_Free(m_pIntervals, nullptr);
        m_bUserArray = 0;
        m_pIntervals = nullptr;
        m_lSize = 0;
        m_lAllocSize = 0;
        return;
    }
    if (count <= m_lAllocSize) {
        // A slot in use before a shrink may hold old classes, so slots taken into use again are
        // zeroed.
        if (count > m_lSize)
            std::memset(static_cast<void*>(m_pIntervals + m_lSize), 0, (count - m_lSize) * sizeof(GkLineSegInterval));
        m_lSize = count;
        return;
    }
    unsigned long capacity = 16;
    // Capacities double from 16, so a count of 40 gets 64 places and repeated inserts seldom have
    // to copy. Intervals are moved as plain bytes, so the type must not gain members that need a
    // copy constructor.
    while (capacity < count)
        capacity *= 2;
    GkLineSegInterval* storage = my_allocate(capacity);
    if (m_lSize > 0)
        std::memcpy(static_cast<void*>(storage), m_pIntervals, m_lSize * sizeof(GkLineSegInterval));
    if (!m_bUserArray && m_pIntervals)
        gkos_Free(m_pIntervals, nullptr);
    m_pIntervals = storage;
    // The storage is now the list's own, whatever it was before, so the destructor has to free it.
    m_bUserArray = 0;
    m_lSize = count;
    m_lAllocSize = capacity;
}

void GkLineSegClass::InsertAt(unsigned long index, const GkLineSegInterval& interval)
{
    const GkLineSegInterval copy = interval; // may live in the storage that moves
    if (index < m_lSize) {
        // The size is noted before it grows, because the number of intervals to move is counted
        // from the old end. An index past the end takes the other branch, which fills the gap with
        // zeroed intervals.
        const unsigned long old = m_lSize;
        SetSize(old + 1);
        std::memmove(static_cast<void*>(m_pIntervals + index + 1), m_pIntervals + index,
                     (old - index) * sizeof(GkLineSegInterval));
    } else {
        SetSize(index + 1);
    }
    m_pIntervals[index] = copy;
}

void GkLineSegClass::RemoveAt(unsigned long index)
{
    GK_ASSERT(index < m_lSize);
    if (index >= m_lSize)
        return;
    // Removing the last interval moves nothing. The neighbours are not joined up here:
    // SqueezeInterval widens one of them first, or a gap would remain in the parameters.
    std::memmove(static_cast<void*>(m_pIntervals + index), m_pIntervals + index + 1,
                 (m_lSize - index - 1) * sizeof(GkLineSegInterval));
    --m_lSize;
}

// Numbers the breakpoints instead of the intervals: n intervals have n + 1. With three intervals,
// k = 0, 1 and 2 give their starts and k = 3 gives the end of the last. The pointer leads into the
// storage, so it can be written through and is lost when the list grows.
GkPolyPointClass* GkLineSegClass::PointClassIndex(unsigned long k, double& t) const
{
    GK_ASSERT(k <= m_lSize);
    if (k < m_lSize) {
        t = m_pIntervals[k].m_sExtent.m_dMin;
        return &m_pIntervals[k].m_sStartClass;
    }
    if (k == m_lSize && m_lSize > 0) {
        t = m_pIntervals[k - 1].m_sExtent.m_dMax;
        return &m_pIntervals[k - 1].m_sEndClass;
    }
    return nullptr;
}

GkPolyPointClass* GkLineSegClass::PointClassMate(unsigned long k) const
{
    GK_ASSERT(k <= m_lSize);
    // The other copy of an inner breakpoint. For k = 2 PointClassIndex gives the start of interval
    // 2 and this gives the end of interval 1. The two outer breakpoints have just one copy.
    if (k > 0 && k < m_lSize)
        return &m_pIntervals[k - 1].m_sEndClass;
    return nullptr;
}

// ---- GkLineSegClass: interval algebra ------------------------------------------------

long GkLineSegClass::FindInterval(double t, double previous, double tolerance, unsigned long& index,
                                  double& distance, GkPolyIntervalPosition& position) const
{
    distance = 0.0;
    unsigned long i = 0;
    // A shared breakpoint belongs to the earlier interval: with 0 to 0.5 and 0.5 to 1, t = 0.5
    // gives index 0 and position 2. A t past the last end fails, while one below the first start
    // is taken as position 0 of the first interval.
    while (i < m_lSize && t > m_pIntervals[i].m_sExtent.m_dMax + 1e-12)
        ++i;
    if (i >= m_lSize)
        return 1001;
    const GkLineSegInterval& iv = m_pIntervals[i];
    const double lo = iv.m_sExtent.m_dMin;
    const double hi = iv.m_sExtent.m_dMax;
    index = i;
    if (t > hi - 1e-12) {
        position = 2;
        return 1000;
    }
    if (lo + 1e-12 > t) {
        position = 0;
        return 1000;
    }
    const double length = m_sVector.Length();
    const GkVector3d p = PointAt(t);
    position = 1;
    bool found = false;
    for (int end = 0; end < 2 && !found; ++end) {
        const GkPolyPointClass& pc = end == 0 ? iv.m_sStartClass : iv.m_sEndClass;
        if (pc.GetPointClass() != GK_POLY_POINT_ON_VERTEX)
            continue;
        const GkPolyVertex* vertex = static_cast<const GkPolyVertex*>(pc.GetObject());
        if (vertex == nullptr) {
            GKLS_REPORT(1006);
            return 1006;
        }
        // Measured from the vertex's own point, which can lie beside the segment, and with the
        // vertex's tolerance added. The start is looked at before the end, so it wins when both
        // are within reach.
        if (vertex->GetTolerance() + tolerance > vertex->GetPoint().DistanceBetween(p)) {
            distance = std::fabs(t - (end == 0 ? lo : hi)) * length;
            position = end == 0 ? 0 : 2;
            found = true;
        }
    }
    // Differences of t are turned into lengths by the segment's length. On a segment of length 10,
    // t = 0.0001 from the start is 0.001 away and snaps with a tolerance of 0.002.
    if (!found && iv.m_sStartClass.GetTolerance() + tolerance > std::fabs(t - lo) * length) {
        distance = std::fabs(t - lo) * length;
        position = 0;
        found = true;
    }
    if (!found && iv.m_sEndClass.GetTolerance() + tolerance > std::fabs(t - hi) * length) {
        distance = std::fabs(t - hi) * length;
        position = 2;
        found = true;
    }
    // A breakpoint farther from this start than the previous one does not snap to it.
    if (found && position == 0 && std::fabs(t - lo) > std::fabs(previous - lo))
        position = 1;
    return 1000;
}

// Puts a class at t, either by splitting the interval or by combining it with the breakpoint t
// snaps to. When combined, the breakpoint keeps its parameter and t is forgotten.
long GkLineSegClass::InsertPointClass(const GkPolyPointClass& pc, double t, int force, int& inserted)
{
    inserted = 0;
    const GkPolyPointClass cls = pc; // may live in the storage that moves
    const double tolerance = my_larger(cls.GetTolerance(), m_dTolerance);
    unsigned long i = 0;
    double d = 0.0;
    GkPolyIntervalPosition p = 1;
    long status = FindInterval(t, 1e20, tolerance, i, d, p);
    if (status != 1000) {
        GKLS_REPORT(status);
        return status;
    }
    GK_ASSERT(p != 3);
    GkLineSegInterval& iv = m_pIntervals[i];
    if (p == 0 && my_forces_split(iv.m_sStartClass, cls, t, iv.m_sExtent.m_dMin, i == 0, d, tolerance))
        force = 1;
    if (p == 2 && my_forces_split(iv.m_sEndClass, cls, t, iv.m_sExtent.m_dMax, i + 1 == m_lSize, d, tolerance))
        force = 1;
    if (p == 1 || force) {
        // An interval whose interior is already known is split only by a class on the same object.
        // Otherwise nothing changes, and the caller gets 1000 with inserted at 0, so it has to
        // look at the flag and not just the status.
        if (iv.m_sMidClass.GetPointClass() != GK_POLY_POINT_UNKNOWN && iv.m_sMidClass.GetObject() != cls.GetObject())
            return 1000;
        if (m_lSize < m_lAllocSize) {
            // Room for one more: the later intervals move up one place and
            // the upper half is written straight into the slot they leave,
            // the state InsertAt leaves, without its two copies and the
            // zeroing of the slot that is written over at once.
            GkLineSegInterval* const at = m_pIntervals + i + 1;
            std::memmove(static_cast<void*>(at + 1), at, (m_lSize - i - 1) * sizeof(GkLineSegInterval));
            *at = iv;
            // The whole interval was copied into the upper half before either half is cut, so both
            // keep the interior class and the upper one keeps the old end. A split of 0 to 1 at
            // 0.4 gives 0 to 0.4 and 0.4 to 1, with the new class on both sides of 0.4.
            at->m_sExtent.m_dMin = t;
            at->m_sStartClass = cls;
            iv.m_sExtent.m_dMax = t;
            iv.m_sEndClass = cls;
            ++m_lSize;
            inserted = 1;
            return 1000;
        }
        // The lower half is finished before InsertAt is called. The list is full here, so InsertAt
        // moves the storage and iv would then refer to memory that is gone.
        GkLineSegInterval upper = iv;
        iv.m_sExtent.m_dMax = t;
        iv.m_sEndClass = cls;
        upper.m_sExtent.m_dMin = t;
        upper.m_sStartClass = cls;
        InsertAt(i + 1, upper);
    } else if (p == 0) {
        // The neighbour's copy of the same breakpoint is combined with the same class, so that
        // both sides of it go on agreeing.
        iv.m_sStartClass = iv.m_sStartClass.Combine(cls);
        if (i > 0)
            m_pIntervals[i - 1].m_sEndClass = m_pIntervals[i - 1].m_sEndClass.Combine(cls);
    } else {
        iv.m_sEndClass = iv.m_sEndClass.Combine(cls);
        if (i + 1 < m_lSize)
            m_pIntervals[i + 1].m_sStartClass = m_pIntervals[i + 1].m_sStartClass.Combine(cls);
    }
    inserted = 1;
    return 1000;
}

long GkLineSegClass::InsertLineSegInterval(const GkLineSegInterval& n)
{
    const GkLineSegInterval in = n;
    const double a = in.m_sExtent.m_dMin;
    const double b = in.m_sExtent.m_dMax;
    const double tolA = my_larger(in.m_sStartClass.GetTolerance(), m_dTolerance);
    const double tolB = my_larger(in.m_sEndClass.GetTolerance(), m_dTolerance);
    unsigned long j1 = 0, j2 = 0;
    double d = 0.0;
    GkPolyIntervalPosition p1 = 1, p2 = 1;
    long status = FindInterval(a, 1e20, tolA, j1, d, p1);
    if (status == 1000)
        status = FindInterval(b, 1e20, tolB, j2, d, p2);
    if (status != 1000) {
        GKLS_REPORT(status);
        return status;
    }
    GK_ASSERT(p1 != 3 && p2 != 3);
    my_normalise(j1, p1, j2, p2);
    if (j1 != j2) {
        const unsigned long j = j1 < j2 ? j1 : j2;
        const unsigned long k = j1 < j2 ? j2 : j1;
        // Spanning more than one breakpoint is reported and the list is left as it was; the status
        // is still 1000.
        if (k - j > 1) {
            gkos_ErrorMessage(1024L, "GkLineSegClass", (unsigned long)__LINE__, "Really Bad Interval");
            return 1000;
        }
        const GkLineSegInterval& A = m_pIntervals[j];
        const GkLineSegInterval& B = m_pIntervals[k];
        const bool endOnVertex = A.m_sEndClass.GetPointClass() == GK_POLY_POINT_ON_VERTEX;
        const bool aOnEdge = A.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_EDGE;
        const bool bOnEdge = B.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_EDGE;
        // The interval reaches over one breakpoint. If that is a vertex with an edge interior on
        // just one side, the other side is taken, so the edge's class is kept as it is.
        if (endOnVertex && aOnEdge && !bOnEdge) {
            j1 = j2 = k;
        } else if (endOnVertex && !aOnEdge && bOnEdge) {
            j1 = j2 = j;
        } else {
            // Otherwise the breakpoint is taken out. Interval j goes and the one after it is
            // stretched back over its extent, which also moves that one down to index j.
            status = SqueezeInterval(j, 2, 0);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
            j1 = j2 = j;
        }
    }
    unsigned long i = j1;
    // Both ends at one breakpoint mean that the new interval has shrunk to a point. Its end
    // classes are combined there and its interior class is dropped, as there is no stretch to put
    // it on.
    if (p1 == 0 && p2 == 0) {
        GkPolyPointClass& s = m_pIntervals[i].m_sStartClass;
        s = s.Combine(in.m_sStartClass).Combine(in.m_sEndClass);
        return 1000;
    }
    if (p1 == 2 && p2 == 2) {
        GkPolyPointClass& e = m_pIntervals[i].m_sEndClass;
        e = e.Combine(in.m_sStartClass).Combine(in.m_sEndClass);
        return 1000;
    }
    if (p1 == 0) {
        m_pIntervals[i].m_sStartClass = m_pIntervals[i].m_sStartClass.Combine(in.m_sStartClass);
    } else if (p1 == 1) {
        int inserted = 0;
        status = InsertPointClass(in.m_sStartClass, a, 0, inserted);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        if (!inserted)
            return 1000;
        // The split leaves the part before a at the old index, so the part that begins at a is one
        // further on.
        ++i;
    } else {
        GKLS_REPORT(1001);
        return 1001;
    }
    if (p2 == 2) {
        m_pIntervals[i].m_sEndClass = m_pIntervals[i].m_sEndClass.Combine(in.m_sEndClass);
    } else if (p2 == 1) {
        unsigned long jb = 0;
        GkPolyIntervalPosition pb = 1;
        // Looked up again because the split at a has moved the indexes and added a breakpoint that
        // b may now snap to. In that case there is no room between a and b, and the work ends
        // without an interior class.
        status = FindInterval(b, 1e20, tolB, jb, d, pb);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        if (pb != 1)
            return 1000;
        int inserted = 0;
        status = InsertPointClass(in.m_sEndClass, b, 0, inserted);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
    }
    // The part from a onward still has index i after the split at b, since a split puts its upper
    // half behind.
    m_pIntervals[i].m_sMidClass = m_pIntervals[i].m_sMidClass.Combine(in.m_sMidClass);
    return 1000;
}

// Names the end whose breakpoint should vanish: the one with the lower class number or, between
// equal classes, the one with the larger deviation. Though const, it can write to the intervals,
// because just the pointer to them is const here.
GkPolyIntervalPosition GkLineSegClass::FindBestSqueezeEnd(unsigned long index) const
{
    GkLineSegInterval& iv = m_pIntervals[index];
    const long s = iv.m_sStartClass.GetPointClass();
    const long e = iv.m_sEndClass.GetPointClass();
    if (s < e) {
        // The first interval has no neighbour before it, so SqueezeInterval will go the other way
        // and hand on the start class. Copying the end class there first lets the higher class
        // survive. The last interval is treated the same way from the other side.
        if (index == 0)
            iv.m_sStartClass = iv.m_sEndClass;
        return 0;
    }
    if (s > e) {
        if (index + 1 == m_lSize)
            iv.m_sEndClass = iv.m_sStartClass;
        return 2;
    }
    return iv.m_sStartClass.GetDeviation() > iv.m_sEndClass.GetDeviation() ? 0 : 2;
}

long GkLineSegClass::SqueezeInterval(unsigned long index, GkPolyIntervalPosition position, int keepPosition)
{
    if (index >= m_lSize) {
        GKLS_REPORT(1001);
        return 1001;
    }
    const bool first = index == 0;
    const bool last = index + 1 == m_lSize;
    // Without keepPosition an outer interval turns to the neighbour it has, so the list still
    // covers the same parameters. With it, the outer interval is cut off and the list gets shorter
    // at that end. A lone interval is removed in both cases and leaves the list empty.
    if (!keepPosition) {
        if (position == 0 && first)
            position = 2;
        if (position == 2 && last)
            position = 0;
    }
    if ((position == 0 && first) || (position == 2 && last)) {
        RemoveAt(index);
    } else if (position == 0) {
        m_pIntervals[index - 1].m_sExtent.m_dMax = m_pIntervals[index].m_sExtent.m_dMax;
        m_pIntervals[index - 1].m_sEndClass = m_pIntervals[index].m_sEndClass;
        RemoveAt(index);
    } else if (position == 2) {
        m_pIntervals[index + 1].m_sExtent.m_dMin = m_pIntervals[index].m_sExtent.m_dMin;
        m_pIntervals[index + 1].m_sStartClass = m_pIntervals[index].m_sStartClass;
        RemoveAt(index);
    }
    return 1000;
}

// Carries the breakpoints of this list into the other and then those of the other back, so that
// interval i means the same stretch in both. The list read in a pass is not changed by that pass,
// so its count can be taken beforehand.
long GkLineSegClass::Homogenize(GkLineSegClass& other)
{
    for (int pass = 0; pass < 2; ++pass) {
        GkLineSegClass& from = pass == 0 ? *this : other;
        GkLineSegClass& into = pass == 0 ? other : *this;
        double previous = 1e20;
        const unsigned long n = from.GetSize();
        for (unsigned long k = 0; k <= n; ++k) {
            double t = 0.0;
            const GkPolyPointClass* c = from.PointClassIndex(k, t);
            if (c == nullptr)
                break;
            const double tolerance = my_larger(c->GetTolerance(), from.GetTolerance());
            unsigned long j = 0;
            double d = 0.0;
            GkPolyIntervalPosition p = 1;
            long status = into.FindInterval(t, previous, tolerance, j, d, p);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
            previous = t;
            int force = 0;
            const GkExtent1d& found = into[j].m_sExtent;
            // The breakpoint before this one already matches the start of the interval found.
            // Snapping to that start would let one breakpoint answer for two, so a split is forced
            // instead.
            if ((p == 0 || p == 1) && k > 0 && !gkcc_Differ(found.m_dMin, from[k - 1].m_sExtent.m_dMin)) {
                p = 1;
                force = 1;
            }
            double before = 0.0;
            if (k > 0 && d > tolerance / 100000.0 && p == 0 && from.PointClassIndex(k - 1, before) &&
                !gkcc_Differ(before, found.m_dMin)) {
                p = 1;
                force = 1;
            }
            // The second pass also looks past the last interval but one.
            const unsigned long limit = pass == 0 ? n - 1 : n;
            double after = 0.0;
            // The same from the other side. With breakpoints 0.498 and 0.5 here and 0.5 there,
            // 0.498 may snap to 0.5, but the next one matches 0.5 exactly, so 0.498 gets its own.
            // A distance below a hundred-thousandth of the tolerance is taken as the same place.
            if (k < limit && d > tolerance / 100000.0 && p == 2 && from.PointClassIndex(k + 1, after) &&
                !gkcc_Differ(after, found.m_dMax)) {
                p = 1;
                force = 1;
            }
            if (p == 3) {
                GKLS_REPORT(1001);
                return 1001;
            }
            if (p == 1) {
                int inserted = 0;
                // The new breakpoint lies within an interval, so it gets that interval's interior
                // class and not the class from the other list. Having the same object as the
                // interior, it also passes the check in InsertPointClass that would refuse the
                // split.
                const GkPolyPointClass interior = into[j].m_sMidClass;
                status = into.InsertPointClass(interior, t, force, inserted);
                if (status != 1000) {
                    GKLS_REPORT(status);
                    return status;
                }
                if (!inserted) {
                    GKLS_REPORT(1001);
                    return 1001;
                }
            }
        }
    }
    // Counts can still differ after snapping, so surplus short intervals are taken out, looking
    // from one list and then from the other. The statuses of these calls are not used; the
    // comparison of the counts that follows decides.
    if (m_lSize != other.m_lSize) {
        my_fix_problems_by_squeezing(*this, other);
        if (m_lSize != other.m_lSize)
            my_fix_problems_by_squeezing(other, *this);
    }
    if (m_lSize != other.m_lSize) {
        GKLS_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// Looks for a short stretch that one list puts on an edge and the other puts elsewhere or
// likewise, near one end of interval i. Position tells the caller at which end to squeeze, 0 or 2,
// with the start tried first. Both lists must have been brought to the same breakpoints.
int GkLineSegClass::AreCoincidentMaybe(const GkLineSegClass& other, unsigned long index,
                                       GkPolyIntervalPosition& position) const
{
    position = 1;
    if (index >= m_lSize || index >= other.m_lSize)
        return 0;
    const GkLineSegInterval& mine = m_pIntervals[index];
    const GkLineSegInterval& theirs = other.m_pIntervals[index];
    // This list's extent serves for both sides, since interval i is taken to cover the same
    // stretch in each.
    const double length = mine.m_sExtent.GetLength() * m_sVector.Length();
    const double tolerance = m_dTolerance;
    if (my_short_on_edge(mine.m_sMidClass, mine.m_sStartClass, length, tolerance) &&
        my_compatible(theirs.m_sMidClass, theirs.m_sStartClass)) {
        position = 0;
        return 1;
    }
    if (my_short_on_edge(theirs.m_sMidClass, theirs.m_sStartClass, length, tolerance) &&
        my_compatible(mine.m_sMidClass, mine.m_sStartClass)) {
        position = 0;
        return 1;
    }
    if (my_short_on_edge(mine.m_sMidClass, mine.m_sEndClass, length, tolerance) &&
        my_compatible(theirs.m_sMidClass, theirs.m_sEndClass)) {
        position = 2;
        return 1;
    }
    if (my_short_on_edge(theirs.m_sMidClass, theirs.m_sEndClass, length, tolerance) &&
        my_compatible(mine.m_sMidClass, mine.m_sEndClass)) {
        position = 2;
        return 1;
    }
    return 0;
}

long GkLineSegClass::CleanupAndValidate(GkLineSegClass& other)
{
    unsigned long i = 0;
    while (i < m_lSize) {
        GkPolyIntervalPosition p = 1;
        if (AreCoincidentMaybe(other, i, p)) {
            // The same interval is removed at the same end of both lists, so that equal indexes go
            // on matching. The search then begins again, because neighbours have new ends; it
            // stops since a squeeze at 0 or 2 shortens the list.
            SqueezeInterval(i, p, 1);
            other.SqueezeInterval(i, p, 1);
            i = 0;
            continue;
        }
        ++i;
    }
    return 1000;
}

// Start and end classes are both searched, because an inner vertex is held by the two intervals
// that meet there. oldVertex must not be null, since ends without an object would match it.
// Interior classes are not looked at.
void GkLineSegClass::ReplaceVertex(GkPolyVertex* oldVertex, GkPolyVertex* newVertex)
{
    for (unsigned long i = 0; i < m_lSize; ++i) {
        if (m_pIntervals[i].m_sStartClass.GetObject() == oldVertex)
            m_pIntervals[i].m_sStartClass.SetObject(newVertex);
        if (m_pIntervals[i].m_sEndClass.GetObject() == oldVertex)
            m_pIntervals[i].m_sEndClass.SetObject(newVertex);
    }
}

void GkLineSegClass::Dump() const
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "GkLineSegClass size=%ld, alloc size=%ld  ", (long)m_lSize,
                  (long)m_lAllocSize);
    gkos_WriteBuffer(buffer);
    GkObject::Dump();
    for (unsigned long i = 0; i < m_lSize; ++i) {
        std::snprintf(buffer, sizeof buffer, "   [%ld] - ", (long)i);
        gkos_WriteBuffer(buffer);
        m_pIntervals[i].Dump();
    }
}

// ---- GkLineSegClass: polygon faces and meshes ---------------------------------------

namespace {

// Whether the segment enters the face at an end on an edge or a vertex;
// known is set for such an end.
long my_end_enters_face(const GkPolyFace* face, const GkPolyPointClass& end, const GkVector3d& along,
                        const GkVector3d& target, bool& known, int& enters)
{
    known = false;
    enters = 0;
    if (end.GetPointClass() == GK_POLY_POINT_ON_EDGE) {
        const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(end.GetObject());
        if (edge == nullptr) {
            GKLS_REPORT(1006);
            return 1006;
        }
        long status = face->EdgeLineSegOnClassify(edge, along, enters);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        known = true;
    } else if (end.GetPointClass() == GK_POLY_POINT_ON_VERTEX) {
        const GkPolyVertex* vertex = static_cast<const GkPolyVertex*>(end.GetObject());
        if (vertex == nullptr) {
            GKLS_REPORT(1006);
            return 1006;
        }
        // The direction is taken from the vertex's own point, which can lie a little beside the
        // segment. A sector found means that the segment runs into the face between two of its
        // edges there.
        GkPolyEdge* sector = nullptr;
        long status = face->FindVertexSector(vertex, target - vertex->GetPoint(), 1, sector);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        enters = sector != nullptr;
        known = true;
    }
    return 1000;
}

void my_put_on_face(GkLineSegInterval& iv, GkObject* face)
{
    iv.m_sMidClass.SetPointClass(GK_POLY_POINT_ON_FACE);
    iv.m_sMidClass.SetObject(face);
}

// An end on a face has to name the same face as the interior, or a later merge would put the
// vertex into the wrong one. Ends on edges and vertices keep their objects.
void my_ends_follow_interior(GkLineSegInterval& iv)
{
    for (GkPolyPointClass* end : {&iv.m_sStartClass, &iv.m_sEndClass})
        if (end->GetPointClass() == GK_POLY_POINT_ON_FACE)
            end->SetObject(iv.m_sMidClass.GetObject());
}

bool my_on_edge_or_face(const GkPolyPointClass& pc)
{
    return pc.GetPointClass() == GK_POLY_POINT_ON_EDGE || pc.GetPointClass() == GK_POLY_POINT_ON_FACE;
}

// Interval i of both, each midpoint inside the other's extent.
bool my_paired(const GkLineSegClass& a, const GkLineSegClass& b, unsigned long i)
{
    // Comparing midpoints allows for breakpoints that are close but not equal: 0 to 0.5 and 0 to
    // 0.501 are a pair, while 0 to 0.2 and 0.2 to 1 are not.
    if (i >= b.GetSize())
        return false;
    const GkExtent1d& x = a[i].m_sExtent;
    const GkExtent1d& y = b[i].m_sExtent;
    return y.ContainsValue(0.5 * (x.m_dMin + x.m_dMax)) && x.ContainsValue(0.5 * (y.m_dMin + y.m_dMax));
}

// The half of a split edge that holds the point, or none.
GkPolyEdge* my_half_holding(GkPolyEdge* edge, GkPolyEdge* newEdge, const GkVector3d& point, double tolerance)
{
    // The old edge, now one half, is tried first, so a point near the joint goes to it and not to
    // the new half.
    for (GkPolyEdge* half : {edge, newEdge}) {
        double t = 0.0, d = 0.0;
        if (half->DropPoint(point, t, d) == 1000 && d < tolerance + half->GetTolerance())
            return half;
    }
    return nullptr;
}

} // namespace

// Decides whether the interior of an interval lies in the face. Without oldFace it fills in
// unknown interiors; with oldFace it looks just at intervals on that face and moves those that
// belong to the new one. Others are left alone with status 1000.
long GkLineSegClass::ClassifyFaceInterval(unsigned long index, int pointTest, const GkPolyFace* face,
                                          const GkPolyFace* oldFace)
{
    if (index >= m_lSize || face == nullptr)
        return 1000;
    GkLineSegInterval& iv = m_pIntervals[index];
    const GkPolyPointClass& mid = iv.m_sMidClass;
    if (oldFace == nullptr ? mid.GetPointClass() != GK_POLY_POINT_UNKNOWN
                           : (mid.GetPointClass() != GK_POLY_POINT_ON_FACE || mid.GetObject() != oldFace))
        return 1000;
    bool startKnown = false, endKnown = false;
    int startEnters = 0, endEnters = 0;
    long status =
        my_end_enters_face(face, iv.m_sStartClass, m_sVector, m_sStart + m_sVector, startKnown, startEnters);
    if (status == 1000)
        status = my_end_enters_face(face, iv.m_sEndClass, -1.0 * m_sVector, m_sStart, endKnown, endEnters);
    if (status != 1000)
        return status;
    GkObject* faceObject = const_cast<GkPolyFace*>(face);
    const GkVector3d sample = PointAt(iv.m_sExtent.m_dMin + 0.4895 * (iv.m_sExtent.m_dMax - iv.m_sExtent.m_dMin));
    const bool noEnd = !startKnown && !endKnown;
    // The ends settle most cases without testing a point. The point test is used when the two ends
    // contradict each other, or when neither can tell and the caller allows it. For the interval
    // 0.2 to 0.6 the sample is at 0.2 + 0.4895 * 0.4 = 0.3958.
    if ((pointTest && noEnd) || (startKnown && endKnown && startEnters != endEnters)) {
        int inside = 0;
        status = face->PointInPolygon(sample, inside, 1);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        if (inside)
            my_put_on_face(iv, faceObject);
        if (iv.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_FACE)
            my_ends_follow_interior(iv);
        return 1000;
    }
    // Here the known ends agree, or just one is known, so one end that enters the face is enough.
    // If no end enters, the interior keeps its class.
    if ((startKnown && startEnters) || (endKnown && endEnters)) {
        my_put_on_face(iv, faceObject);
        my_ends_follow_interior(iv);
    }
    return 1000;
}

// Makes breakpoint k a vertex of the model and brings the rest of the list up to date. It takes a
// breakpoint number, 0 to the number of intervals, and not an interval index.
long GkLineSegClass::MergePointClass(unsigned long k, GkTA<GkPolyEdge*>* edges)
{
    double t = 0.0;
    GkPolyPointClass* c = k <= m_lSize ? PointClassIndex(k, t) : nullptr;
    if (c == nullptr) {
        GKLS_REPORT(1006);
        return 1006;
    }
    GkPolyPointClass* mate = PointClassMate(k);
    GkVector3d point = PointAt(t);
    if (c->GetPointClass() == GK_POLY_POINT_ON_EDGE && c->GetObject() != nullptr) {
        GkPolyEdge* edge = static_cast<GkPolyEdge*>(c->GetObject());
        double te = 0.0, d = 0.0;
        // The point on the segment may lie off the edge by up to the tolerance. It is moved onto
        // the edge, or below onto the face's plane, so that the new vertex lies on the geometry it
        // splits.
        long status = edge->DropPoint(point, te, d);
        if (status == 1000)
            status = edge->EvaluatePoint(te, point);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        // Added before it is known whether a split follows. After a split the caller's list holds
        // this edge twice and then the new edge, so it must not be read as a list without repeats.
        if (edges)
            edges->Add(edge);
    } else if (c->GetPointClass() == GK_POLY_POINT_ON_FACE && c->GetObject() != nullptr) {
        const GkPolyFace* face = static_cast<const GkPolyFace*>(c->GetObject());
        GkVector3d projected;
        long status = gkgu_PointProjectToPlane(point, face->GetPoint(0), face->GetNormal(0, 0), projected);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
        point = projected;
    }
    GkPolyEdge* buffer[16];
    GkTA<GkPolyEdge*> split(16, buffer, 0);
    // Has to be noted now, because Merge turns the class into one on a vertex and the edge could
    // not be read from it afterwards.
    GkPolyEdge* const oldEdge =
        c->GetPointClass() == GK_POLY_POINT_ON_EDGE ? static_cast<GkPolyEdge*>(c->GetObject()) : nullptr;
    long status = c->Merge(point, m_dTolerance, &split);
    if (status != 1000) {
        GKLS_REPORT(status);
        return status;
    }
    if (edges)
        edges->Append(split);
    // The breakpoint is stored twice, so the new vertex is copied to the other side as well.
    if (mate)
        *mate = *c;
    // Two entries mean that an edge was split. In other cases no edge has become shorter, and the
    // remaining classes still name the right objects.
    if (split.GetSize() != 2 || oldEdge == nullptr)
        return 1000;
    GkPolyEdge* newEdge = split[1];
    for (unsigned long i = 0; i < m_lSize; ++i) {
        GkLineSegInterval& iv = m_pIntervals[i];
        const double lo = iv.m_sExtent.m_dMin;
        const double hi = iv.m_sExtent.m_dMax;
        for (int which = 0; which < 3; ++which) {
            GkPolyPointClass& pc = which == 0 ? iv.m_sStartClass : which == 1 ? iv.m_sEndClass : iv.m_sMidClass;
            if (pc.GetObject() != oldEdge)
                continue;
            // The old edge now covers just one half, so classes that name it are tested again at
            // their own place: start, end or middle of the interval. On 0.4 to 0.8 the interior is
            // tested at 0.6.
            const GkVector3d at = PointAt(which == 0 ? lo : which == 1 ? hi : 0.5 * (lo + hi));
            GkPolyEdge* half = my_half_holding(oldEdge, newEdge, at, m_dTolerance);
            // An end lies at a point and must be on one of the halves. An interior that neither
            // half holds at its middle is no error and keeps the old edge.
            if (half == nullptr && which < 2) {
                GKLS_REPORT(1001);
                return 1001;
            }
            if (half != nullptr)
                pc.SetObject(half);
        }
    }
    return 1000;
}

// Puts interval index into the model as an edge between two vertices. The output lists are emptied
// first, also when there is nothing to do, so a caller collecting over several intervals needs
// lists of its own. The number of intervals does not change.
long GkLineSegClass::MergeInterval(unsigned long index, GkTA<GkPolyFace*>* faces, GkTA<GkPolyEdge*>* edges)
{
    if (faces)
        faces->ReSet();
    if (edges)
        edges->ReSet();
    if (index >= m_lSize || m_pIntervals[index].m_sMidClass.GetPointClass() == GK_POLY_POINT_UNKNOWN)
        return 1000;
    {
        GkLineSegInterval& iv = m_pIntervals[index];
        if (iv.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_FACE) {
            GkPolyPointClass onFace;
            onFace.SetPointClass(GK_POLY_POINT_ON_FACE);
            onFace.SetObject(iv.m_sMidClass.GetObject());
            // Merge refuses an unknown class, so an unclassified end of a face interval is first
            // put on the same face, together with the neighbour's copy of it.
            if (iv.m_sStartClass.GetPointClass() == GK_POLY_POINT_UNKNOWN) {
                iv.m_sStartClass = onFace;
                if (index > 0)
                    m_pIntervals[index - 1].m_sEndClass = onFace;
            }
            if (iv.m_sEndClass.GetPointClass() == GK_POLY_POINT_UNKNOWN) {
                iv.m_sEndClass = onFace;
                if (index + 1 < m_lSize)
                    m_pIntervals[index + 1].m_sStartClass = onFace;
            }
        }
    }
    // Breakpoints index and index + 1 are the two ends of the interval. After both calls the end
    // classes hold vertices, which the casts below depend on.
    for (unsigned long k = index; k <= index + 1; ++k) {
        long status = MergePointClass(k, edges);
        if (status != 1000) {
            GKLS_REPORT(status);
            return status;
        }
    }
    GkLineSegInterval& iv = m_pIntervals[index];
    GkPolyVertex* a = static_cast<GkPolyVertex*>(iv.m_sStartClass.GetObject());
    GkPolyVertex* b = static_cast<GkPolyVertex*>(iv.m_sEndClass.GetObject());
    // Both ends became the same vertex, so there is no stretch left to make an edge for.
    if (a == b)
        return 1000;
    // An interval on an edge needs nothing more: the splits at its ends already cut that edge to
    // fit.
    if (iv.m_sMidClass.GetPointClass() != GK_POLY_POINT_ON_FACE)
        return 1000;
    GkPolyEdge* ringBuffer[16];
    GkTA<GkPolyEdge*> ring(16, ringBuffer, 0);
    a->GetPolyEdges(ring);
    // An edge between the two vertices may be there already, for instance from an earlier merge.
    // It is used again, because a second one would lie on top of it.
    for (unsigned long r = 0; r < ring.GetSize(); ++r) {
        GkPolyEdge* e = ring[r];
        if (e == nullptr) {
            GKLS_REPORT(1006);
            return 1006;
        }
        if (e->GetStartVertex() == b || e->GetEndVertex() == b) {
            iv.m_sMidClass.SetPointClass(GK_POLY_POINT_ON_EDGE);
            iv.m_sMidClass.SetObject(e);
            return 1000;
        }
    }
    GkPolyFace* face = static_cast<GkPolyFace*>(iv.m_sMidClass.GetObject());
    GkPolyBrep* brep = face->GetPolyBrep();
    GkPolyEdge* newEdge = nullptr;
    GkPolyLoop* loop = nullptr;
    GkPolyFace* newFace = nullptr;
    long status = brep ? brep->MakeEdgeInFace(face, a, b, face->GetTolerance(), newEdge, loop, newFace) : 1006;
    if (status != 1000) {
        GKLS_REPORT(status);
        return status;
    }
    // When the new edge divides the face, the pieces are held together by a composite. The first
    // division makes it from the old face, and later ones add to the same composite.
    if (newFace) {
        GkCPolyFace* composite = face->GetCPolyFace();
        if (composite == nullptr) {
            composite = new (brep) GkCPolyFace(face);
            if (face->GetCPolyFace() != composite) {
                // Refused its members on an exhausted heap: the split faces
                // stand alone, and the operation unwinds as it would from
                // any other allocation.
                GkCPolyFace::operator delete(composite, brep);
                throw std::bad_alloc();
            }
        }
        if (composite)
            composite->AddPolyFace(newFace);
        if (faces)
            faces->Add(newFace);
    }
    if (edges)
        edges->Add(newEdge);
    // The new edge and its radial partner, when it has one, take the tolerance of the face they
    // were cut from.
    newEdge->SetTolerance(face->GetTolerance());
    if (newEdge->GetRadial())
        newEdge->GetRadial()->SetTolerance(face->GetTolerance());
    // Set before the loop below, so that this interval is no longer on the old face and is passed
    // over there.
    m_pIntervals[index].m_sMidClass.SetPointClass(GK_POLY_POINT_ON_EDGE);
    m_pIntervals[index].m_sMidClass.SetObject(newEdge);
    if (newFace) {
        for (unsigned long j = 0; j < m_lSize; ++j) {
            // The old face has become smaller, so the remaining intervals on it may now lie in the
            // new one. Passing the old face as the last argument limits the test to those.
            status = ClassifyFaceInterval(j, 1, newFace, face);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

// Puts into both models the intervals that lie on an edge or face in both lists. Homogenize has to
// come first. A failure returns at once, and what was merged before it stays in the models.
long GkLineSegClass::MergeClassifications(GkLineSegClass& other, GkTA<GkPolyFace*>* faces,
                                          GkTA<GkPolyFace*>* otherFaces, GkTA<GkPolyEdge*>* edges,
                                          GkTA<GkPolyEdge*>* otherEdges)
{
    for (GkTA<GkPolyFace*>* list : {faces, otherFaces})
        if (list)
            list->ReSet();
    for (GkTA<GkPolyEdge*>* list : {edges, otherEdges})
        if (list)
            list->ReSet();
    for (unsigned long i = 0; i < m_lSize; ++i) {
        // An interval without a partner is reported and left out, and the others are still merged.
        if (!my_paired(*this, other, i)) {
            GKLS_REPORT(1001);
            continue;
        }
        if (!my_on_edge_or_face(m_pIntervals[i].m_sMidClass) || !my_on_edge_or_face(other[i].m_sMidClass))
            continue;
        for (int side = 0; side < 2; ++side) {
            GkLineSegClass& cls = side == 0 ? *this : other;
            GkTA<GkPolyFace*>* faceOut = side == 0 ? faces : otherFaces;
            GkTA<GkPolyEdge*>* edgeOut = side == 0 ? edges : otherEdges;
            GkPolyFace* faceBuffer[16];
            GkPolyEdge* edgeBuffer[16];
            GkTA<GkPolyFace*> newFaces(16, faceBuffer, 0);
            GkTA<GkPolyEdge*> newEdges(16, edgeBuffer, 0);
            // MergeInterval empties the lists it is given, so it gets short-lived ones and their
            // contents are appended to the caller's. The index stays valid for both sides because
            // merging adds and removes no intervals.
            long status = cls.MergeInterval(i, &newFaces, &newEdges);
            if (status != 1000) {
                GKLS_REPORT(status);
                return status;
            }
            if (faceOut)
                faceOut->Append(newFaces);
            if (edgeOut)
                edgeOut->Append(newEdges);
        }
    }
    return 1000;
}

// Uses the same condition as MergeClassifications but changes nothing, and stops at the first
// interval that meets it. End classes are not looked at, so two polygons that touch the segment
// together just at a breakpoint give 0.
int GkLineSegClass::ClassificationsIntersect(GkLineSegClass& other)
{
    for (unsigned long i = 0; i < m_lSize; ++i) {
        if (!my_paired(*this, other, i)) {
            GKLS_REPORT(1001);
            continue;
        }
        if (my_on_edge_or_face(m_pIntervals[i].m_sMidClass) && my_on_edge_or_face(other[i].m_sMidClass))
            return 1;
    }
    return 0;
}
