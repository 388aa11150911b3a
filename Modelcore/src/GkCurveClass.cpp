// The curve classification record: storage of the pieces, breakpoints and
// their mates, locating a parameter, inserting one point class and squeezing
// a piece away.

#include "GkCurveClass.h"

#include "GkCurve.h"
#include "GkCurveClassInternal.h"
#include "GkEdge.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Capacities are always 16 * 2^j.
unsigned long my_capacity_for(unsigned long n)
{
    // Doubling from 16 gives 16 for 0 to 16 pieces and 64 for 40, so repeated insertion seldom
    // reallocates.
    unsigned long capacity = 16;
    while (capacity < n)
        capacity *= 2;
    return capacity;
}

// The vertex is an end of the edge.
bool my_vertex_ends_edge(const GkObject* vertex, const GkObject* edge)
{
    // The cast is unchecked: callers must pass an object whose class is GK_POINT_ON_EDGE. A null
    // on either side counts as not ending the edge, which makes my_vertex_off_edge answer true.
    const GkEdge* e = static_cast<const GkEdge*>(edge);
    if (e == nullptr || vertex == nullptr)
        return false;
    const GkVertex* first = e->GetVertex();
    const GkVertex* second = e->GetOtherVertex(first);
    return (const GkObject*)first == vertex || (const GkObject*)second == vertex;
}

// One of the two classes is on a vertex, the other on an edge that does not
// end there.
bool my_vertex_off_edge(const GkPointClass& a, const GkPointClass& b)
{
    if (a.m_lPointClass == GK_POINT_ON_VERTEX && b.m_lPointClass == GK_POINT_ON_EDGE)
        return !my_vertex_ends_edge(a.m_pObject, b.m_pObject);
    if (a.m_lPointClass == GK_POINT_ON_EDGE && b.m_lPointClass == GK_POINT_ON_VERTEX)
        return !my_vertex_ends_edge(b.m_pObject, a.m_pObject);
    return false;
}

} // namespace

// Starts the record as a single piece over the whole interval. A buffer given by the caller is
// used in place and must hold at least one piece; it stays the caller's to release, and
// m_bUserArray records that for SetSize and the destructor.
GkCurveClass::GkCurveClass(const GkCurve* curve, const GkExtent1d& interval, const GkCurve* uvCurve,
                           double tolerance, unsigned long capacity, GkCurveInterval* buffer)
    : m_pCurve(curve), m_pUVCurve(uvCurve), m_dTolerance(tolerance), m_sInterval(interval), m_bUserArray(0),
      m_pData(nullptr), m_lSize(0), m_lAllocSize(0), m_bIgnoreTangency(0), m_bIsRayfire(0), m_bDo3DRefinement(1)
{
    SetContext(curve ? curve->GetContext() : nullptr);
    if (buffer) {
        GK_ASSERT(capacity >= 1);
        m_bUserArray = 1;
        m_pData = buffer;
        m_lAllocSize = capacity;
    } else {
        // Only the first slot is live; every later one is cleared when the
        // size first reaches it (SetSize, InsertAt), so clearing the other 15
        // here only wrote what nothing reads.
        m_pData = static_cast<GkCurveInterval*>(gkos_Malloc(16 * sizeof(GkCurveInterval), nullptr));
        m_lAllocSize = 16;
    }
    m_pData[0] = GkCurveInterval(interval);
    m_lSize = 1;
}

GkCurveClass::~GkCurveClass()
{
    if (m_pData && !m_bUserArray)
        gkos_Free(m_pData, nullptr);
    m_pData = nullptr;
}

// New slots come up zeroed, whichever branch makes them. Pieces are moved bitwise and dropped
// without a destructor here and in InsertAt, so GkCurveInterval must not gain members that own
// storage or point into themselves.
void GkCurveClass::SetSize(unsigned long n)
{
    if (n == 0) {
        if (m_pData && !m_bUserArray)
            gkos_Free(m_pData, nullptr);
        // Size 0 also lets go of a caller's buffer, without freeing it; the next growth then
        // allocates on the heap.
        m_bUserArray = 0;
        m_pData = nullptr;
        m_lSize = 0;
        m_lAllocSize = 0;
        return;
    }
    if (m_pData == nullptr) {
        m_lAllocSize = my_capacity_for(n);
        m_pData = static_cast<GkCurveInterval*>(gkos_Calloc(m_lAllocSize, sizeof(GkCurveInterval), nullptr));
        m_bUserArray = 0;
        m_lSize = n;
        return;
    }
    if (n <= m_lAllocSize) {
        // Slots past the size may still hold pieces left by RemoveAt, or memory never written, so
        // they are cleared as they come into use.
        if (n > m_lSize)
            std::memset(static_cast<void*>(m_pData + m_lSize), 0, (n - m_lSize) * sizeof(GkCurveInterval));
        m_lSize = n;
        return;
    }
    const unsigned long capacity = my_capacity_for(n);
    GK_ASSERT(capacity >= m_lAllocSize);
    GkCurveInterval* data = static_cast<GkCurveInterval*>(gkos_Calloc(capacity, sizeof(GkCurveInterval), nullptr));
    GK_ASSERT(m_lSize < n);
    std::memcpy(static_cast<void*>(data), m_pData, m_lSize * sizeof(GkCurveInterval));
    // Outgrowing a caller's buffer moves the pieces to the heap and leaves the buffer alone. From
    // here on the array belongs to this object, and references to pieces taken earlier no longer
    // point into it.
    if (!m_bUserArray)
        gkos_Free(m_pData, nullptr);
    m_bUserArray = 0;
    m_pData = data;
    m_lAllocSize = capacity;
    m_lSize = n;
}

// The piece must not lie in this object's own array, since SetSize may free that array and the
// shift may overwrite the slot. An index past the end grows the array to reach it: inserting at 5
// into 2 pieces gives size 6, with slots 2 to 4 zeroed.
void GkCurveClass::InsertAt(unsigned long index, const GkCurveInterval& piece)
{
    if (index < m_lSize) {
        const unsigned long oldSize = m_lSize;
        SetSize(m_lSize + 1);
        std::memmove(static_cast<void*>(m_pData + index + 1), m_pData + index,
                     (oldSize - index) * sizeof(GkCurveInterval));
        std::memset(static_cast<void*>(m_pData + index), 0, sizeof(GkCurveInterval));
    } else {
        SetSize(index + 1);
    }
    GK_ASSERT(index + 1 <= m_lSize);
    if (index < m_lSize)
        m_pData[index] = piece;
}

// Later pieces move down one place and the capacity stays. Neighbouring extents are not joined up
// here; SqueezeInterval does that before it calls this.
void GkCurveClass::RemoveAt(unsigned long index)
{
    GK_ASSERT(index + 1 <= m_lSize);
    if (index >= m_lSize)
        return;
    for (unsigned long k = index + 1; k < m_lSize; ++k)
        m_pData[k - 1] = m_pData[k];
    --m_lSize;
}

GkCurveInterval& GkCurveClass::operator[](unsigned long k)
{
    GK_ASSERT(k < m_lSize);
    return m_pData[k];
}

const GkCurveInterval& GkCurveClass::operator[](unsigned long k) const
{
    GK_ASSERT(k < m_lSize);
    return m_pData[k];
}

GkCurveInterval GkCurveClass::GetAt(unsigned long k) const
{
    GK_ASSERT(k < m_lSize);
    return m_pData[k];
}

// Numbers the breakpoints: n pieces have n + 1 of them, where k below n is the start of piece k
// and k equal to n is the end of the last piece. The pointer leads into the array and lasts until
// the pieces are moved; t is left untouched when null is returned.
GkPointClass* GkCurveClass::PointClassIndex(unsigned long k, double& t) const
{
    GK_ASSERT(k <= m_lSize);
    if (m_lSize == 0 || k > m_lSize)
        return nullptr;
    if (k == m_lSize) {
        t = m_pData[k - 1].m_sExtent.GetMax();
        return &m_pData[k - 1].m_sEndClass;
    }
    t = m_pData[k].m_sExtent.GetMin();
    return &m_pData[k].m_sStartClass;
}

// An inner breakpoint is stored twice, as the start of piece k and the end of piece k - 1; this
// finds the second copy. On a closed curve breakpoint 0 is mated with the end of the last piece,
// but the last breakpoint, k equal to the size, gets no mate.
GkPointClass* GkCurveClass::PointClassMate(unsigned long k) const
{
    GK_ASSERT(k <= m_lSize);
    if (m_lSize == 0 || k >= m_lSize)
        return nullptr;
    if (k > 0)
        return &m_pData[k - 1].m_sEndClass;
    if (m_pCurve && m_pCurve->IsClosed(m_sInterval, m_dTolerance))
        return &m_pData[m_lSize - 1].m_sEndClass;
    return nullptr;
}

// Writes both copies of a breakpoint, so that the two pieces meeting there agree on its class.
long GkCurveClass::UpdatePointClass(unsigned long k, const GkPointClass& pc)
{
    double t = 0.0;
    GkPointClass* at = PointClassIndex(k, t);
    if (at)
        *at = pc;
    GkPointClass* mate = PointClassMate(k);
    if (mate)
        *mate = pc;
    return 1000;
}

// Reports where t falls as 0 for the start of a piece, 1 for its interior and 2 for its end.
// Parameters are compared first, and the curve is evaluated only when they settle nothing. The
// distance stays 0 unless a point was matched in space.
long GkCurveClass::FindInterval(double t, double tRef, double tolerance, unsigned long& index, double& distance,
                                GkIntervalPosition& position) const
{
    distance = 0.0;
    unsigned long i = 0;
    // Takes the first piece whose end reaches t, so a shared breakpoint belongs to the earlier
    // piece: with [0,4] and [4,10], t = 4 gives piece 0, position 2. The negated test also lets a
    // NaN run off the end, giving 1001 with index and position unset.
    while (i < m_lSize && !(t <= m_pData[i].m_sExtent.GetMax() + 1e-12))
        ++i;
    if (i >= m_lSize)
        return 1001;
    index = i;
    const GkCurveInterval& piece = m_pData[i];
    const double lo = piece.m_sExtent.GetMin();
    const double hi = piece.m_sExtent.GetMax();
    if (t > hi - 1e-12) {
        position = 2;
        return 1000;
    }
    if (lo < t && t < lo + 1e-12) {
        position = 0;
        return 1000;
    }

    // Far from the breakpoints in parameter; the curve may still pass within
    // tolerance of one of their points.
    if (m_pCurve == nullptr) {
        position = 1;
        return 1000;
    }
    GkVector3d P0, P;
    long status = m_pCurve->EvaluatePoint(lo, P0);
    if (status == 1000)
        status = m_pCurve->EvaluatePoint(t, P);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    const bool planar = m_pCurve->GetDim() == 2;
    // On a curve of dimension 3 the breakpoint's own tolerance widens the match; in two dimensions
    // the given tolerance stands alone.
    const double tolS = planar ? tolerance : piece.m_sStartClass.GetTolerance() + tolerance;
    const double d0 = (P0 - P).LengthSquared();
    if (d0 < tolS * tolS) {
        distance = std::sqrt(d0);
        // tRef limits how far in parameter the start may capture a point near it in space. With lo
        // = 0 and tRef = 0.01, t = 0.005 goes to the start but t = 0.02 is interior.
        // FindPointClass passes 1e20, which in practice lifts the limit.
        if (std::fabs(t - lo) > std::fabs(tRef - lo)) {
            position = 1;
        } else {
            position = 0;
            // The nearer end first: asking whether the piece closes costs
            // three evaluations, and a point this near its start is seldom
            // nearer the end.
            if (std::fabs(lo - t) > std::fabs(hi - t) && m_pCurve->IsClosed(piece.m_sExtent, m_dTolerance))
                position = 2;
        }
        return 1000;
    }
    GkVector3d P1;
    status = m_pCurve->EvaluatePoint(hi, P1);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    const double tolE = planar ? tolerance : piece.m_sEndClass.GetTolerance() + tolerance;
    const double d1 = (P1 - P).LengthSquared();
    if (d1 < tolE * tolE) {
        distance = std::sqrt(d1);
        position = 2;
    } else {
        position = 1;
    }
    return 1000;
}

long GkCurveClass::FindPointClass(double t, double tolerance, GkPointClass& pc) const
{
    unsigned long index = 0;
    double distance = 0.0;
    // 3 is no position; it marks the value as not yet set by FindInterval.
    GkIntervalPosition position = 3;
    long status = FindInterval(t, 1e20, tolerance, index, distance, position);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    const GkCurveInterval& piece = m_pData[index];
    pc = position == 0 ? piece.m_sStartClass : position == 1 ? piece.m_sInteriorClass : piece.m_sEndClass;
    return 1000;
}

// Either merges the class into an existing breakpoint or splits a piece at t. inserted stays 0,
// with status 1000, when the piece's interior already lies on another object.
long GkCurveClass::InsertPointClass(const GkPointClass& pc, double t, double tRef, int& inserted)
{
    inserted = 0;
    double tol = m_dTolerance;
    // A looser point on a curve of dimension 3 is matched with its own tolerance, so that it can
    // still find a breakpoint it touches.
    if (m_pCurve && m_pCurve->GetDim() == 3 && pc.GetTolerance() > tol)
        tol = pc.GetTolerance();
    unsigned long i = 0;
    double distance = 0.0;
    GkIntervalPosition position = 3;
    long status = FindInterval(t, tRef, tol, i, distance, position);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    GK_ASSERT(position != 3);
    const GkCurveInterval& piece = m_pData[i];
    // Kept as values because InsertAt may move the array, after which the reference to the piece
    // must not be used.
    const double lo = piece.m_sExtent.GetMin();
    const double hi = piece.m_sExtent.GetMax();

    bool split = false;
    // Nearness to an end does not prove the same point. The tests below look for grounds to keep
    // the two apart, such as different edges or different vertices at differing parameters.
    if (position == 0 || position == 2) {
        const GkPointClass& B = position == 0 ? piece.m_sStartClass : piece.m_sEndClass;
        const double b = position == 0 ? lo : hi;
        // The threshold grows with the parameter: at b = 100 the two must be at least 1.01e-10
        // apart to differ.
        const bool differs = gkcc_Differ(t, b);
        const GkPointClassType bc = B.m_lPointClass;
        const GkPointClassType pcc = pc.m_lPointClass;
        if (bc == GK_POINT_ON_EDGE && pcc == GK_POINT_ON_EDGE && B.m_pObject != pc.m_pObject && differs)
            split = true;
        else if (bc == GK_POINT_ON_VERTEX && pcc == GK_POINT_ON_VERTEX && B.m_pObject != pc.m_pObject && differs)
            split = true;
        else if (bc == GK_POINT_UNKNOWN && (position == 0 ? i == 0 : i + 1 == m_lSize) && distance > tol / 100.0)
            split = true;
        else if (differs && my_vertex_off_edge(B, pc))
            split = true;
        else if (bc == GK_POINT_UNKNOWN && position == 0 && t > lo + (1e-12 * std::fabs(lo) + std::fabs(hi)))
            split = true;
        else if (bc == GK_POINT_UNKNOWN && position == 2 && t < lo - 1e-12 * std::fabs(t))
            split = true;
    }

    if (position == 1 || split) {
        const GkPointClass& interior = piece.m_sInteriorClass;
        if (interior.m_lPointClass != GK_POINT_UNKNOWN && interior.m_pObject != pc.m_pObject)
            return 1000;
        inserted = 1;
        // The pieces may move as one is made room for: the piece is copied
        // first. Most points fall on a piece's end and need no copy.
        const GkCurveInterval whole = piece;
        // The copy goes in after the original, so both halves inherit the interior class, the
        // first keeps the old start and the second the old end. Splitting [0,10] at 4 leaves [0,4]
        // and [4,10], with pc on both sides of 4.
        InsertAt(i + 1, whole);
        GkCurveInterval& first = m_pData[i];
        GkCurveInterval& second = m_pData[i + 1];
        first.m_sExtent = GkExtent1d(lo, t);
        first.m_sEndClass = pc;
        second.m_sExtent = GkExtent1d(t, hi);
        second.m_sStartClass = pc;
        return 1000;
    }
    // The neighbour's copy of the breakpoint is combined with the same class, to keep the pair in
    // step.
    if (position == 0) {
        m_pData[i].m_sStartClass = m_pData[i].m_sStartClass.Combine(pc);
        inserted = 1;
        if (i > 0)
            m_pData[i - 1].m_sEndClass = m_pData[i - 1].m_sEndClass.Combine(pc);
    } else {
        m_pData[i].m_sEndClass = m_pData[i].m_sEndClass.Combine(pc);
        inserted = 1;
        if (i + 1 < m_lSize)
            m_pData[i + 1].m_sStartClass = m_pData[i + 1].m_sStartClass.Combine(pc);
    }
    return 1000;
}

// Chooses which breakpoint of the piece disappears: 0 drops the start, 2 the end. The class with
// the larger enum value survives; between equal classes the one with the smaller deviation does,
// and a tie there keeps the start.
GkIntervalPosition GkCurveClass::FindBestSqueezeEnd(unsigned long k)
{
    GkCurveInterval& piece = (*this)[k];
    const GkPointClassType S = piece.m_sStartClass.m_lPointClass;
    const GkPointClassType E = piece.m_sEndClass.m_lPointClass;
    if (S < E) {
        // The first piece has no predecessor to absorb it, so SqueezeInterval may turn 0 into 2
        // and hand the start class to the next piece. Copying the stronger class to the start
        // beforehand lets it survive that; the last piece is treated likewise below.
        if (k == 0)
            piece.m_sStartClass = piece.m_sEndClass;
        return 0;
    }
    if (S > E) {
        if (k + 1 == m_lSize)
            piece.m_sEndClass = piece.m_sStartClass;
        return 2;
    }
    return piece.m_sStartClass.m_dDeviation > piece.m_sEndClass.m_dDeviation ? 0 : 2;
}

// Removes piece k and lets a neighbour cover its range. With [0,4], [4,5] and [5,10], squeezing
// piece 1 at position 0 gives [0,5] and [5,10]; at position 2 it gives [0,4] and [4,10].
long GkCurveClass::SqueezeInterval(unsigned long k, GkIntervalPosition position, int allowEnds)
{
    if (k >= m_lSize) {
        GKCC_REPORT(1001);
        return 1001;
    }
    // Without allowEnds an outer piece is absorbed inwards, so the overall interval keeps its
    // length. A lone piece has no neighbour: position 0 becomes 2 and then 0 again, and the piece
    // is removed.
    if (!allowEnds) {
        if (position == 0 && k == 0)
            position = 2;
        if (position == 2 && k + 1 == m_lSize)
            position = 0;
    }
    if ((position == 0 && k == 0) || (position == 2 && k + 1 == m_lSize)) {
        RemoveAt(k);
        // With no pieces left there are no extents to read, so the old interval stays.
        if (m_lSize > 0)
            m_sInterval = GkExtent1d(m_pData[0].m_sExtent.GetMin(), m_pData[m_lSize - 1].m_sExtent.GetMax());
        return 1000;
    }
    if (position == 0) {
        GkCurveInterval& previous = m_pData[k - 1];
        // The neighbour must take over the range and end class before RemoveAt, since slot k holds
        // a different piece afterwards.
        previous.m_sExtent.AddValue(m_pData[k].m_sExtent.GetMax());
        previous.m_sEndClass = m_pData[k].m_sEndClass;
        RemoveAt(k);
        return 1000;
    }
    if (position == 2) {
        GkCurveInterval& next = m_pData[k + 1];
        next.m_sExtent.AddValue(m_pData[k].m_sExtent.GetMin());
        next.m_sStartClass = m_pData[k].m_sStartClass;
        RemoveAt(k);
        return 1000;
    }
    return 1000;
}

void GkCurveClass::Dump() const
{
    char line[128];
    std::snprintf(line, sizeof line, "GkCurveClass size=%ld, alloc size=%ld  ", (long)m_lSize, (long)m_lAllocSize);
    gkos_WriteBuffer(line);
    GkObject::Dump();
    for (unsigned long k = 0; k < m_lSize; ++k) {
        std::snprintf(line, sizeof line, "   [%ld] - ", (long)k);
        gkos_WriteBuffer(line);
        m_pData[k].Dump();
    }
}

void GkCurveInterval::Dump() const
{
    char line[128];
    // Sixteen decimals let breakpoints that differ by about 1e-12 be told apart in the output;
    // text too long for the buffer is cut off.
    std::snprintf(line, sizeof line, "    Curve Interval - %16.16lf, %16.16lf\n", m_sExtent.GetMin(),
                  m_sExtent.GetMax());
    gkos_WriteBuffer(line);
    m_sStartClass.Dump();
    m_sInteriorClass.Dump();
    m_sEndClass.Dump();
}

void GkCurveInterval::Draw() const
{
    m_sStartClass.Draw();
    // The object is an edge only under this class, so the test has to come before the cast.
    if (m_sInteriorClass.m_lPointClass == GK_POINT_ON_EDGE && m_sInteriorClass.m_pObject)
        static_cast<const GkEdge*>(m_sInteriorClass.m_pObject)->Draw();
    m_sEndClass.Draw();
}
