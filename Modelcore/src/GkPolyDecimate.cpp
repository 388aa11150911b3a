// Mesh decimation: the attributes that carry its state on polygon vertices
// and edges, quadric edge collapse and the collapse of short edges.

#include "GkPolyDecimate.h"

#include "GkBrepCache.h"
#include "GkExtent1d.h"
#include "GkTree.h"
#include "GkPoly.h"
#include "GkPolyWalkInternal.h"
#include "gkgfx_extern.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "gkos_memory.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>


#define GK_DECIMATE_REPORT(code) gkos_ErrorMessage((long)(code), "GkPolyDecimate", __LINE__, (char const*)0)

// ---- GkQuadricVertexAttr -------------------------------------------------------------

namespace {

// The 3 x 3 inverse of the matrix library (Crout's decomposition with
// implicit partial pivoting, then one substitution per column of the
// identity), operation for operation and so to the last bit. Every edge
// costing runs it, and the matrix object's set-up and row tables cost as
// much as the arithmetic.
//
// The library's substitution, one column of the identity at a time: the
// forward pass skips the leading zeros of the column, as the library does.
void my_substitute3(const double a[3][3], const int pivots[3], double inverse[3][3])
{
    for (int c = 0; c < 3; ++c) {
        double x[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
        int first = -1;
        for (int i = 0; i < 3; ++i) {
            const int ip = pivots[i];
            double sum = x[ip];
            x[ip] = x[i];
            if (first >= 0) {
                for (int k = first; k < i; ++k)
                    sum -= a[i][k] * x[k];
            } else if (!(sum == 0.0)) {
                first = i;
            }
            x[i] = sum;
        }
        for (int i = 3; i-- > 0;) {
            double sum = x[i];
            for (int k = i + 1; k < 3; ++k)
                sum -= a[i][k] * x[k];
            // The library's test of the pivot again; the decomposition above
            // has passed it for every pivot, which no later step changes.
            x[i] = sum / a[i][i];
        }
        for (int k = 0; k < 3; ++k)
            inverse[k][c] = x[k];
    }
}

typedef double my_pair __attribute__((vector_size(16)));

// The point minimising v'Av + 2b.v + c; 0 when A cannot be inverted (when
// the library's inversion would fail).
//
// The decomposition runs on the quadric's nine entries held one by one, in
// place, with the library's row scaling and pivot choice: the absolute
// values only ever meet comparisons and products compared, where -0 and +0
// are alike. A row exchange is one of the few there can be, made on the
// entries themselves rather than on rows in small arrays, which the
// compiler keeps in memory and reads back in wider pieces than it wrote.
//
// The substitution then takes all three columns of the identity at once.
// The forward pass on a column of the identity only ever meets the factors
// below the diagonal times 1 or 0, so its results are written out: the
// library takes the column's leading zeros as they are, and the later
// zeros it subtracts leave the sums unchanged while the factors are finite
// (a finite factor times +0 is a zero; +0 or 1 less a zero is itself). The
// permuted identity's columns are (1, y10, y20), (0, 1, y21) and (0, 0, 1)
// in some order; the back substitution runs on the first two as a pair and
// the last alone, every lane through its column's operations in the
// library's order, and the results go to their columns for the product.
int my_quadric_optimum(const GkVector3d* A, const GkVector3d& b, GkVector3d& position)
{
    double a00 = A[0].x, a01 = A[0].y, a02 = A[0].z;
    double a10 = A[1].x, a11 = A[1].y, a12 = A[1].z;
    double a20 = A[2].x, a21 = A[2].y, a22 = A[2].z;
    // The library's running largest, which passes over a NaN and keeps the
    // first of equal values: written as choices rather than branches, which
    // the processor cannot foretell.
    auto rowMax = [](double x, double y, double z) {
        double big = 0.0;
        big = big < std::fabs(x) ? std::fabs(x) : big;
        big = big < std::fabs(y) ? std::fabs(y) : big;
        big = big < std::fabs(z) ? std::fabs(z) : big;
        return big;
    };
    const double big0 = rowMax(a00, a01, a02), big1 = rowMax(a10, a11, a12), big2 = rowMax(a20, a21, a22);
    if (big0 < 1e-24 || big1 < 1e-24 || big2 < 1e-24)
        return 0;
    // Two of the row scales in one division of a pair: each lane is the
    // division alone.
    const my_pair ones = {1.0, 1.0}, bigs = {big0, big1};
    const my_pair scales = ones / bigs;
    const double scale0 = scales[0];
    double scale1 = scales[1], scale2 = 1.0 / big2;
    // Column 0: the pivot among all three rows.
    int p0;
    {
        const double d0 = scale0 * std::fabs(a00), d1 = scale1 * std::fabs(a10), d2 = scale2 * std::fabs(a20);
        double big = 0.0;
        p0 = 0;
        if (d0 >= big) {
            big = d0;
            p0 = 0;
        }
        if (d1 >= big) {
            big = d1;
            p0 = 1;
        }
        if (d2 >= big)
            p0 = 2;
        if (p0 == 1) {
            std::swap(a00, a10);
            std::swap(a01, a11);
            std::swap(a02, a12);
            scale1 = scale0;
        } else if (p0 == 2) {
            std::swap(a00, a20);
            std::swap(a01, a21);
            std::swap(a02, a22);
            scale2 = scale0;
        }
        if (std::fabs(a00) < 1e-24)
            return 0;
        const double dum = 1.0 / a00;
        a10 *= dum;
        a20 *= dum;
    }
    // Column 1: the pivot between rows 1 and 2.
    int p1;
    {
        a11 = a11 - a10 * a01;
        a21 = a21 - a20 * a01;
        const double d1 = scale1 * std::fabs(a11), d2 = scale2 * std::fabs(a21);
        double big = 0.0;
        p1 = 1;
        if (d1 >= big) {
            big = d1;
            p1 = 1;
        }
        if (d2 >= big)
            p1 = 2;
        if (p1 == 2) {
            std::swap(a10, a20);
            std::swap(a11, a21);
            std::swap(a12, a22);
        }
        if (std::fabs(a11) < 1e-24)
            return 0;
        const double dum = 1.0 / a11;
        a21 *= dum;
    }
    // Column 2: the last row is its own pivot.
    a12 = a12 - a10 * a02;
    a22 = (a22 - a20 * a02) - a21 * a12;
    if (std::fabs(a22) < 1e-24)
        return 0;
    double M[3][3];
    // Whether the three factors are finite, worked out whole: each test
    // taken as a branch of its own was a guess the processor often lost,
    // its factor's sign being as good as random. The absolute value of the
    // bits answers each as the comparison did, NaN included.
    const bool finite = (std::fabs(a10) <= DBL_MAX) & (std::fabs(a20) <= DBL_MAX) & (std::fabs(a21) <= DBL_MAX);
    if (!finite) {
        const double a[3][3] = {{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}};
        const int pivots[3] = {p0, p1, 2};
        my_substitute3(a, pivots, M);
    } else {
        const double y10 = 0.0 - a10;
        const my_pair y0 = {1.0, 0.0}, y1 = {y10, 1.0}, y2 = {(0.0 - a20) - a21 * y10, 0.0 - a21};
        const my_pair x2 = y2 / a22;
        const double x2z = 1.0 / a22;
        const my_pair x1 = (y1 - a12 * x2) / a11;
        const double x1z = (0.0 - a12 * x2z) / a11;
        const my_pair x0 = ((y0 - a01 * x1) - a02 * x2) / a00;
        const double x0z = ((0.0 - a01 * x1z) - a02 * x2z) / a00;
        // The columns' places: the identity's rows exchanged as the pivots were.
        int order[3] = {0, 1, 2};
        std::swap(order[0], order[p0]);
        std::swap(order[1], order[p1]);
        M[0][order[0]] = x0[0];
        M[1][order[0]] = x1[0];
        M[2][order[0]] = x2[0];
        M[0][order[1]] = x0[1];
        M[1][order[1]] = x1[1];
        M[2][order[1]] = x2[1];
        M[0][order[2]] = x0z;
        M[1][order[2]] = x1z;
        M[2][order[2]] = x2z;
    }
    const GkVector3d r(M[0][0] * b.x + M[0][1] * b.y + M[0][2] * b.z, M[1][0] * b.x + M[1][1] * b.y + M[1][2] * b.z,
                       M[2][0] * b.x + M[2][1] * b.y + M[2][2] * b.z);
    position = -r;
    return 1;
}

inline __attribute__((always_inline)) double my_quadric_value(const GkVector3d* A, const GkVector3d& b, double c,
                                                              const GkVector3d& v)
{
    const GkVector3d Av(A[0].Dot(v), A[1].Dot(v), A[2].Dot(v));
    return v.Dot(Av) + 2.0 * b.Dot(v) + c;
}

} // namespace

GkQuadricVertexAttr::GkQuadricVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_A{GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)},
      m_b(0, 0, 0), m_c(0.0)
{
}

GkQuadricVertexAttr::~GkQuadricVertexAttr() {}

void GkQuadricVertexAttr::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "GkQuadricVertexAttr - c = %16.16lf - b = %16.16lf, %16.16lf, %16.16lf\n", m_c, m_b.x,
             m_b.y, m_b.z);
    gkos_WriteBuffer(text);
    gkos_WriteBuffer("Q = ");
    m_A[0].Dump();
    gkos_WriteBuffer("\n    ");
    m_A[1].Dump();
    gkos_WriteBuffer("\n    ");
    m_A[2].Dump();
    gkos_WriteBuffer("\n\n");
}

GkAttribute* GkQuadricVertexAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricVertexAttr* copy = new (context) GkQuadricVertexAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        for (int i = 0; i < 3; ++i)
            copy->m_A[i] = m_A[i];
        copy->m_b = m_b;
        copy->m_c = m_c;
    }
    return copy;
}

long GkQuadricVertexAttr::AddWeightedTriangle(const GkVector3d& normal, const GkVector3d& point, double weight)
{
    const double w = weight / 3.0;
    const double d = -normal.Dot(point);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_A[i][j] += w * normal[i] * normal[j];
    m_b = m_b + (w * d) * normal;
    m_c += w * d * d;
    return 1000;
}

long GkQuadricVertexAttr::Union(const GkQuadricVertexAttr& other, GkQuadricVertexAttr& result) const
{
    for (int i = 0; i < 3; ++i)
        result.m_A[i] = m_A[i] + other.m_A[i];
    result.m_b = m_b + other.m_b;
    result.m_c = m_c + other.m_c;
    return 1000;
}

long GkQuadricVertexAttr::ComputeOptimalPosition(GkVector3d& position, int& singular) const
{
    singular = my_quadric_optimum(m_A, m_b, position) ? 0 : 1;
    return 1000;
}

long GkQuadricVertexAttr::ComputeError(const GkVector3d& v, double& error) const
{
    error = my_quadric_value(m_A, m_b, m_c, v);
    return 1000;
}

// ---- GkQuadricVertexNAttr ------------------------------------------------------------

GkQuadricVertexNAttr::GkQuadricVertexNAttr(unsigned long dimension)
    : GkAttribute(GK_QUADRIC_VERTEXN_ATTR_ID, GK_ATTR_COPY_DELETE), m_lDimension(dimension),
      m_A(dimension, dimension), m_bBuffer{0, 0, 0, 0, 0, 0}, m_b(6, m_bBuffer, 0), m_c(0.0)
{
    m_b.SetSize(dimension);
    for (unsigned long i = 0; i < dimension; ++i) {
        m_b[i] = 0.0;
        for (unsigned long j = 0; j < dimension; ++j)
            m_A.SetAt(i, j, 0.0);
    }
}

GkQuadricVertexNAttr::~GkQuadricVertexNAttr() {}

void GkQuadricVertexNAttr::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkQuadricVertexNAttr  - c = %16.16lf - b = ", m_c);
    gkos_WriteBuffer(text);
    m_b.Dump();
    gkos_WriteBuffer("\nA = ");
    m_A.Dump();
}

GkAttribute* GkQuadricVertexNAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricVertexNAttr* copy = new (context) GkQuadricVertexNAttr(m_lDimension);
    if (!copy) {
        GK_DECIMATE_REPORT(1006);
        return nullptr;
    }
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        copy->m_b[i] = m_b[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            copy->m_A.SetAt(i, j, m_A.GetAt(i, j));
    }
    copy->m_c = m_c;
    return copy;
}

namespace {

// (point, values) as one vector of the quadric's dimension.
void my_point_with_values(const GkVector3d& p, const GkTA<double>& values, GkVectorNd& out)
{
    out.SetSize(3 + values.GetSize());
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        out[3 + i] = values[i];
}

} // namespace

long GkQuadricVertexNAttr::AddWeightedTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3,
                                               const GkTA<double>& values1, const GkTA<double>& values2,
                                               const GkTA<double>& values3)
{
    if (values1.GetSize() != values2.GetSize() || values1.GetSize() != values3.GetSize() ||
        3 + values1.GetSize() != m_lDimension) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    GkVectorNd P1(0, nullptr, 0), P2(0, nullptr, 0), P3(0, nullptr, 0);
    my_point_with_values(p1, values1, P1);
    my_point_with_values(p2, values2, P2);
    my_point_with_values(p3, values3, P3);
    GkVectorNd e1 = P2 - P1;
    if (e1.LengthSquared() < 1e-24) {
        GK_DECIMATE_REPORT(1001);
        return 1000;
    }
    long status = e1.Unitize();
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    GkVectorNd f = P3 - P1;
    GkVectorNd h = f - e1 * e1.Dot(f);
    const double hl = h.Length();
    if (hl < 1e-12) {
        GK_DECIMATE_REPORT(1001);
        return 1000;
    }
    GkVectorNd e2 = h / hl;
    const double s1 = P1.Dot(e1);
    const double s2 = P1.Dot(e2);
    m_c += P1.Dot(P1) - s1 * s1 - s2 * s2;
    GkVectorNd db = e1 * s1 + e2 * s2 - P1;
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        m_b[i] += db[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            m_A.SetAt(i, j, m_A.GetAt(i, j) + (i == j ? 1.0 : 0.0) - e1[i] * e1[j] - e2[i] * e2[j]);
    }
    return 1000;
}

long GkQuadricVertexNAttr::Union(const GkQuadricVertexNAttr& other, GkQuadricVertexNAttr& result) const
{
    GkMatrix sum(m_lDimension, m_lDimension);
    long status = m_A.Add(other.m_A, sum);
    if (status != 1000 || result.m_lDimension != m_lDimension) {
        if (status == 1000)
            status = 1001;
        GK_DECIMATE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        result.m_b[i] = m_b[i] + other.m_b[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            result.m_A.SetAt(i, j, sum.GetAt(i, j));
    }
    result.m_c = m_c + other.m_c;
    return 1000;
}

long GkQuadricVertexNAttr::ComputeOptimalPosition(GkVector3d& position, GkTA<double>& values, int& singular) const
{
    GkMatrix inverse(m_A);
    if (inverse.Invert() != 1000) {
        singular = 1;
        return 1000;
    }
    GkTA<double> r(0, nullptr, 0);
    long status = inverse.MultiplyVector(m_b.GetArray(), r);
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    position = GkVector3d(-r[0], -r[1], -r[2]);
    values.SetSize(m_lDimension - 3);
    for (unsigned long i = 3; i < m_lDimension; ++i)
        values[i - 3] = -r[i];
    singular = 0;
    return 1000;
}

long GkQuadricVertexNAttr::ComputeError(const GkVector3d& position, const GkTA<double>& values, double& error) const
{
    GkVectorNd v(0, nullptr, 0);
    my_point_with_values(position, values, v);
    if (v.GetSize() != m_lDimension) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    double quadratic = 0.0;
    for (unsigned long i = 0; i < m_lDimension; ++i)
        for (unsigned long j = 0; j < m_lDimension; ++j)
            quadratic += v[i] * m_A.GetAt(i, j) * v[j];
    error = quadratic + 2.0 * m_b.Dot(v) + m_c;
    return 1000;
}

// ---- GkQuadricEdgeAttr ---------------------------------------------------------------

GkQuadricEdgeAttr::GkQuadricEdgeAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_sPoint(0, 0, 0), m_dError(0.0), m_lSortIndex(0)
{
}

GkQuadricEdgeAttr::~GkQuadricEdgeAttr() {}

void GkQuadricEdgeAttr::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkQuadricEdgeAttr - %ld, %16.16lf\n", (long)m_lSortIndex, m_dError);
    gkos_WriteBuffer(text);
}

GkAttribute* GkQuadricEdgeAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricEdgeAttr* copy = new (context) GkQuadricEdgeAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        copy->m_sPoint = m_sPoint;
        copy->m_dError = m_dError;
    }
    return copy;
}

// ---- GkDecimateVertexAttr ------------------------------------------------------------

GkDecimateVertexAttr::GkDecimateVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lSortIndex(0), m_lVertexClass(0), m_dValues{-1e20, 0, 0, 0, 0}
{
}

GkDecimateVertexAttr::~GkDecimateVertexAttr() {}

void GkDecimateVertexAttr::Dump() const
{
    char text[160];
    snprintf(text, sizeof text, "GkDecimateVertexAttr - %ld, %ld, %16.16lf, %16.16lf\n", (long)m_lVertexClass,
             (long)m_lSortIndex, m_dValues[0], m_dValues[1]);
    gkos_WriteBuffer(text);
}

GkAttribute* GkDecimateVertexAttr::MakeCopy(GkContext const& context) const
{
    GkDecimateVertexAttr* copy = new (context) GkDecimateVertexAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        copy->m_lVertexClass = m_lVertexClass;
        for (int i = 0; i < 5; ++i)
            copy->m_dValues[i] = m_dValues[i];
    }
    return copy;
}
// ---- the decimator -------------------------------------------------------------------

namespace {

const unsigned long kNotInBatch = 99999999UL;
const long kHardEdge = 99999999L;
const double kPi = 3.141592653589793;

// Ascending key; nulls after everything, so a list with holes keeps them at
// its end whichever side they are compared from.
template <class T, double (T::*Key)() const> int my_compare_by(const void* a, const void* b)
{
    const T* A = *static_cast<T* const*>(a);
    const T* B = *static_cast<T* const*>(b);
    if (!A || !B)
        return A == B ? 0 : (A ? -1 : 1);
    const double ka = (A->*Key)(), kb = (B->*Key)();
    return ka > kb ? 1 : (ka < kb ? -1 : 0);
}

int my_compare_edges(const void* a, const void* b)
{
    return my_compare_by<GkQuadricEdgeAttr, &GkQuadricEdgeAttr::GetError>(a, b);
}

// Moves the entry at k, whose key changed, to its sorted place among the
// entries after `done`, and hands back the range it crossed.
template <class T>
void my_move_into_place(std::vector<T*>& list, unsigned long k, unsigned long done, int (*compare)(const void*, const void*),
                        unsigned long& from, unsigned long& to)
{
    T* moving = list[k];
    unsigned long at = k;
    while (at > done + 1 && list[at - 1] && compare(&list[at - 1], &moving) > 0) {
        list[at] = list[at - 1];
        --at;
    }
    while (at + 1 < list.size() && compare(&moving, &list[at + 1]) > 0) {
        list[at] = list[at + 1];
        ++at;
    }
    list[at] = moving;
    from = std::min(k, at);
    to = std::max(k, at);
}

template <class T> T* my_find(GkAObject* object, unsigned long id)
{
    return object ? static_cast<T*>(object->FindAttribute(id)) : nullptr;
}

// The users list of a record, read in place: the records do not override
// GkAttribute::GetUsers, whose copy of the list is all it would add.
struct my_record_users : GkAttribute {
    static const GkTA<GkAObject*>& Of(const GkAttribute* record) { return record->*(&my_record_users::m_Users); }
};

GkAObject* my_first_user(GkAttribute* attribute)
{
    const GkTA<GkAObject*>& users = my_record_users::Of(attribute);
    return users.GetSize() ? users[0] : nullptr;
}

// The mesh walks below run for every edge near every collapse. The model's
// accessors ask the element's class through a virtual call at each step;
// here the exact class is compared first, which answers for every element
// of a plain polygon model, and the accessor runs only for any other class.
// What they return is what the accessors return.
template <class T> bool my_is_exactly(const GkTopology* t)
{
    // The class records themselves: a miss only costs the accessor's call.
    return &typeid(*t) == &typeid(T);
}

GkPolyEdge* my_next(const GkPolyEdge* edge)
{
    GkTopology* next = edge->GetNext();
    if (next && my_is_exactly<GkPolyEdge>(next))
        return static_cast<GkPolyEdge*>(next);
    return edge->GetCCWPolyEdge();
}

GkPolyEdge* my_previous(const GkPolyEdge* edge)
{
    GkTopology* last = edge->GetLast();
    if (last && my_is_exactly<GkPolyEdge>(last))
        return static_cast<GkPolyEdge*>(last);
    return edge->GetCWPolyEdge();
}

GkPolyFace* my_face(const GkPolyEdge* edge)
{
    GkOwningTopology* owner = edge->GetOwner();
    if (owner && my_is_exactly<GkPolyLoop>(owner))
        return static_cast<GkPolyFace*>(owner->GetOwner());
    return edge->GetPolyFace();
}

GkPolyVertex* my_end_vertex(const GkPolyEdge* edge)
{
    GkPolyEdge* next = my_next(edge);
    return next ? next->GetStartVertex() : edge->GetEndVertex();
}

GkVector3d my_start_point(const GkPolyEdge* edge)
{
    const GkPolyVertex* v = edge->GetStartVertex();
    return v ? v->GetPoint() : GkVector3d(0.0, 0.0, 0.0);
}

GkVector3d my_end_point(const GkPolyEdge* edge)
{
    GkPolyEdge* next = my_next(edge);
    if (next && next->GetStartVertex())
        return next->GetStartVertex()->GetPoint();
    return edge->GetEndPoint();
}

// A face's cached normal and centre, for the reads and the refresh below.
struct my_face_cache : GkPolyFace {
    static const GkVector3d& Normal(const GkPolyFace* face) { return face->*(&my_face_cache::m_sNormal); }
    static void SetCentre(GkPolyFace* face, const GkVector3d& centre)
    {
        face->*(&my_face_cache::m_sCentre) = centre;
    }
};

// GkPolyEdge::ComputeBinormal, reading a current cached normal in place.
GkVector3d my_binormal(const GkPolyEdge* edge)
{
    const GkPolyFace* face = my_face(edge);
    const GkVector3d normal = !face                            ? GkVector3d(0.0, 0.0, 0.0)
                              : face->GetMaxDeviation() > -1e20 ? my_face_cache::Normal(face)
                                                                : face->GetNormal(0, 0);
    return normal * (my_end_point(edge) - my_start_point(edge));
}

// na of the feature and silhouette tests: the edge crossed with the next one.
long my_corner_normal(GkPolyEdge* edge, GkVector3d& normal)
{
    GkPolyEdge* next = edge->GetCCWPolyEdge();
    if (!next)
        return 1006;
    normal = (edge->GetEndPoint() - edge->GetStartPoint()) * (next->GetEndPoint() - next->GetStartPoint());
    return normal.Unitize();
}

// Every edge joining the two vertices, in either direction.
void my_edges_between(GkPolyVertex* s, GkPolyVertex* e, GkTA<GkPolyEdge*>& between)
{
    between.ReSet();
    GkPolyVertex* ends[2] = {s, e};
    for (int k = 0; k < 2; ++k) {
        GkPolyEdge* first = ends[k]->GetFirstPolyEdge();
        for (GkPolyEdge* x = first; x;) {
            if (my_end_vertex(x) == ends[1 - k])
                between.Add(x);
            x = x->GetNextEdgeAtV();
            if (x == first)
                break;
        }
    }
}

bool my_in(const GkTA<GkPolyFace*>& list, GkPolyFace* face)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == face)
            return true;
    return false;
}

// The edges joining the two ends of a collapse and the faces on them, each
// once: the faces the collapse removes.
void my_between_and_vanishing(GkPolyVertex* s, GkPolyVertex* e, GkTA<GkPolyEdge*>& between,
                              GkTA<GkPolyFace*>& vanishing)
{
    my_edges_between(s, e, between);
    for (unsigned long i = 0; i < between.GetSize(); ++i) {
        GkPolyFace* f = my_face(between[i]);
        if (f && !my_in(vanishing, f))
            vanishing.Add(f);
    }
}

// Whether a vertex keeps a face outside the vanishing ones.
bool my_keeps_faces(GkPolyVertex* v, const GkTA<GkPolyFace*>& vanishing)
{
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyFace* f = my_face(x);
        if (f && !my_in(vanishing, f))
            return true;
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return false;
}

// The recomputed normal of a face that is one loop of three edges, as
// GkPolyFace::GetNormal(1, 0) leaves it (degeneracy test, centre, normal
// and deviation, the same operations in the same order), without its edge
// lists and calls per corner: the collapses refresh every face they move.
// False, with nothing changed, for any other face and whenever a step would
// not go through quietly; GetNormal then does the whole work and reports.
// The corners of a face that is one loop of three polygon edges, from the
// loop's first edge on; false for any other face.
bool my_triangle_corners(const GkPolyFace* face, GkVector3d p[3])
{
    if (!my_is_exactly<GkPolyFace>(face) && face->GetType() != GK_TYPE_POLY_FACE)
        return false;
    const GkOwningTopology* loop = face->GetSize() == 1 ? static_cast<GkOwningTopology*>(face->GetList()) : nullptr;
    if (!loop || loop->GetSize() != 3)
        return false;
    GkTopology* e[3];
    e[0] = loop->GetList();
    e[1] = e[0] ? e[0]->GetNext() : nullptr;
    e[2] = e[1] ? e[1]->GetNext() : nullptr;
    if (!e[2] || e[2]->GetNext() != e[0])
        return false;
    for (int i = 0; i < 3; ++i)
        if (!my_is_exactly<GkPolyEdge>(e[i]) && !e[i]->IsKindOf(GK_TYPE_POLY_EDGE))
            return false;
    for (int i = 0; i < 3; ++i) {
        const GkPolyVertex* v = static_cast<GkPolyEdge*>(e[i])->GetStartVertex();
        if (!v)
            return false;
        p[i] = v->GetPoint();
    }
    return true;
}

bool my_refresh_triangle(GkPolyFace* face)
{
    GkVector3d p[3];
    if (!my_triangle_corners(face, p))
        return false;
    // Degeneracy: the corner off the longest side against that side's line.
    int longest = 3;
    double best = 1e-12;
    for (int i = 0; i < 3; ++i) {
        const double length = (p[(i + 1) % 3] - p[i]).Length();
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    if (longest == 3)
        return false;
    const GkVector3d origin = p[longest];
    const GkVector3d direction = p[(longest + 1) % 3] - origin;
    if (direction.LengthSquared() < 1e-24)
        return false;
    double distance = 0.0;
    if (gkgu_LinePointDistance(origin, direction, p[(longest + 2) % 3], distance) != 1000 || !(distance > 1e-12))
        return false;
    GkVector3d u = p[1] - p[0];
    GkVector3d w = p[2] - p[0];
    if (u.LengthSquared() < 1e-24 || w.LengthSquared() < 1e-24)
        return false;
    if (u.Unitize() != 1000 || w.Unitize() != 1000)
        return false;
    GkVector3d normal = u * w;
    if (normal.LengthSquared() < 1e-24 || normal.Unitize() != 1000)
        return false;
    // The centre as GkPolyFace::GetPoint(1) sums it, from the first edge of
    // the outer loop, which is this loop.
    GkVector3d sum(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        sum = sum + p[i];
    my_face_cache::SetCentre(face, sum / 3.0);
    face->SetNormal(normal);
    face->SetMaxDeviation(0.0);
    return true;
}

// The users list of a record made in a block: the block's own slots, which
// the list leaves for memory of its own only if it outgrows them.
struct my_users_of : GkAttribute {
    static void UseSlots(GkAttribute* record, GkAObject** slots, unsigned long count)
    {
        GkTA<GkAObject*>& users = record->*(&my_users_of::m_Users);
        users.~GkTA<GkAObject*>();
        ::new (static_cast<void*>(&users)) GkTA<GkAObject*>(count, slots, 0);
        users.SetContext(record->GetContext());
    }
};

// The records of one run, made in blocks instead of one by one: a record
// and its users list share a slot, so that making one costs no allocation
// of its own and the records of neighbouring elements lie near each other.
// The run destroys every record it made before the blocks are released.
template <class T> class RecordBlocks {
public:
    T* Make(const GkContext* context, unsigned long id)
    {
        if (m_lUsed == m_lBlockSize) {
            // Blocks stay below the size the allocator would map from the
            // system for each one: mapped memory goes back at the end of a
            // run, and the next run would pay a page fault for every page.
            m_lBlockSize = m_Blocks.empty() ? 64 : std::min<unsigned long>(m_lBlockSize * 2, kBlockBytes / sizeof(Slot));
            // Zeroed, as the kernel's allocation hands out objects.
            Slot* block = static_cast<Slot*>(std::calloc(m_lBlockSize, sizeof(Slot)));
            if (!block)
                throw std::bad_alloc();
            m_Blocks.emplace_back(block);
            m_lUsed = 0;
        }
        Slot& slot = m_Blocks.back().get()[m_lUsed++];
        T* record = ::new (static_cast<void*>(slot.record)) T(id, GK_ATTR_COPY_KEEP);
        record->SetContext(context);
        my_users_of::UseSlots(record, slot.users, kUsers);
        return record;
    }

private:
    static const unsigned long kUsers = 2;
    static const unsigned long kBlockBytes = 60000;
    struct Slot {
        alignas(T) unsigned char record[sizeof(T)];
        GkAObject* users[kUsers];
    };
    struct Release {
        void operator()(Slot* block) const { std::free(block); }
    };
    std::vector<std::unique_ptr<Slot, Release>> m_Blocks;
    unsigned long m_lBlockSize = 0;
    unsigned long m_lUsed = 0;
};

} // namespace

// A face moves with every collapse at one of its corners but is read only by
// the fold-over tests near later collapses, so within a quadric run a moved
// face only has its cache unset (maximum deviation -1e20) and its normal is
// worked out when a fold-over test reads it, or when the run ends. Worked
// out from the same corners, it is the normal an update at each move would
// have left. Faces whose cache was already unset when the collapses began
// are the caller's: they keep the plain cache rules.
class GkQuadricRun {
public:
    GkQuadricVertexAttr* MakeVertexRecord(const GkContext* context)
    {
        return m_VertexRecords.Make(context, GK_QUADRIC_VERTEX_ATTR_ID);
    }
    GkQuadricEdgeAttr* MakeEdgeRecord(const GkContext* context)
    {
        return m_EdgeRecords.Make(context, GK_QUADRIC_EDGE_ATTR_ID);
    }

    // A face whose cache is unset before the collapses begin, after the run
    // has done with it before them.
    void NoteIfUnset(GkPolyFace* face)
    {
        if (!(face->GetMaxDeviation() > -1e20))
            m_Unset.insert(face);
    }
    // The collapses begin: from here on moved faces wait to be read.
    void BeginCollapses() { m_bCollapsing = true; }
    void Moved(GkPolyFace* face)
    {
        if (!m_Unset.empty())
            m_Unset.erase(face);
        face->SetMaxDeviation(-1e20);
    }
    // Whether Refresh would work the face's normal out.
    bool Waits(const GkPolyFace* face) const
    {
        return !(face->GetMaxDeviation() > -1e20) && (m_Unset.empty() || !m_Unset.count(face));
    }
    void Refresh(GkPolyFace* face) const
    {
        if (Waits(face) && !my_refresh_triangle(face))
            face->GetNormal(1, 0);
    }
    void RefreshAll(GkPolyBrep* brep) const
    {
        if (!m_bCollapsing)
            return;
        GkTA<GkPolyFace*> faces(0, nullptr, 0);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            Refresh(faces[i]);
    }

    GkTA<GkPolyEdge*>& Around() { return m_Around; }

    // The edges a collapse changed all meet its survivor: while their costs
    // are worked out again, its quadric is known without a search.
    void Remember(GkPolyVertex* vertex, GkQuadricVertexAttr* quadric)
    {
        m_pRemembered = vertex;
        m_pRememberedQuadric = quadric;
    }
    GkQuadricVertexAttr* QuadricOf(GkPolyVertex* v) const
    {
        return v && v == m_pRemembered ? m_pRememberedQuadric
                                       : my_find<GkQuadricVertexAttr>(v, GK_QUADRIC_VERTEX_ATTR_ID);
    }

private:
    GkPolyVertex* m_pRemembered = nullptr;
    GkQuadricVertexAttr* m_pRememberedQuadric = nullptr;
    std::unordered_set<const GkPolyFace*> m_Unset;
    bool m_bCollapsing = false;
    GkTA<GkPolyEdge*> m_Around{256, nullptr, 0};
    RecordBlocks<GkQuadricVertexAttr> m_VertexRecords;
    RecordBlocks<GkQuadricEdgeAttr> m_EdgeRecords;
};

namespace {

// The fold-over test at one end: every kept face's far side must stay more
// than the tolerance in front of the new point.
// The fold-over test of one face whose normal waits, from a normal worked
// out in one step instead of the refresh's three unitizations: 1 when it
// folds, 0 when it does not, -1 when that normal cannot tell. It tells only
// for a well-shaped triangle, which the refresh takes without falling back,
// and only when the test's value lies farther from the tolerance than the
// two normals can move it (they differ by a few rounding errors over the
// sine of the corner's angle, far below the margin), so that the answer is
// the one the refreshed normal gives. The face keeps waiting; its normal is
// worked out from the same corners when it is next read or the run ends.
int my_folds_unrefreshed(const GkPolyFace* f, GkPolyEdge* o, const GkVector3d& P, double tol)
{
    GkVector3d p[3];
    if (my_face(o) != f || !my_triangle_corners(f, p))
        return -1;
    double size = 0.0;
    for (int i = 0; i < 3; ++i)
        size = std::max(size, std::max(gkos_Fabs(p[i].x), std::max(gkos_Fabs(p[i].y), gkos_Fabs(p[i].z))));
    const GkVector3d u = p[1] - p[0], w = p[2] - p[0], t = p[2] - p[1];
    const double uu = u.LengthSquared(), ww = w.LengthSquared(), tt = t.LengthSquared();
    const double shortest = std::min(uu, std::min(ww, tt));
    const GkVector3d c = u * w;
    const double cc = c.LengthSquared();
    if (!(size < 1e100) || !(shortest > 1e-12) || !(shortest > 1e-18 * size * size) || !(cc > 1e-6 * uu * ww))
        return -1;
    const GkVector3d normal = c / gkos_Sqrt(cc);
    const GkVector3d a = my_start_point(o);
    const GkVector3d d = my_end_point(o) - a;
    const double value = (P - a).Dot(normal * d);
    const double margin = 1e-9 * gkos_Sqrt((P - a).LengthSquared() * d.LengthSquared());
    if (!(gkos_Fabs(value - tol) > margin))
        return -1;
    return tol > value ? 1 : 0;
}

bool my_folds(GkPolyVertex* v, const GkTA<GkPolyFace*>& vanishing, const GkVector3d& P, double tol,
              const GkQuadricRun* run)
{
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyFace* f = my_face(x);
        if (f && !my_in(vanishing, f)) {
            GkPolyEdge* o = my_next(x);
            const int told = o && run && run->Waits(f) ? my_folds_unrefreshed(f, o, P, tol) : -1;
            if (told == 1)
                return true;
            if (told == -1) {
                if (o && run)
                    run->Refresh(f);
                if (o && tol > (P - my_start_point(o)).Dot(my_binormal(o)))
                    return true;
            }
        }
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return false;
}

// Whether an open edge starts or ends at v.
bool my_on_border(GkPolyVertex* v)
{
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyEdge* p = my_previous(x);
        if (x->IsLamina() || (p && p->IsLamina()))
            return true;
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return false;
}

// A list that lives on the stack up to a size no ordinary vertex reaches;
// the link test below runs at every collapse tried, and the vertices of a
// pole go on into memory of their own.
template <class T> class ShortList {
public:
    ShortList() = default;
    ShortList(const ShortList&) = delete;
    ShortList& operator=(const ShortList&) = delete;
    void clear() { m_lSize = 0; }
    void push_back(const T& value)
    {
        if (m_lSize == m_lCapacity)
            Grow();
        new (m_pData + m_lSize++) T(value);
    }
    size_t size() const { return m_lSize; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_lSize; }
    const T& operator[](size_t i) const { return m_pData[i]; }

private:
    void Grow()
    {
        const bool local = m_pData == m_Local;
        m_Heap.resize(2 * m_lCapacity);
        if (local)
            std::copy(m_Local, m_Local + m_lSize, m_Heap.begin());
        m_pData = m_Heap.data();
        m_lCapacity = m_Heap.size();
    }
    static const size_t kLocal = 48;
    // Raw room, made into elements as they are added: a list of pairs was
    // cleared in full each time a collapse test made one. Nothing here has
    // to be destroyed.
    static_assert(std::is_trivially_destructible<T>::value, "elements are never destroyed");
    alignas(T) unsigned char m_Room[kLocal * sizeof(T)];
    T* const m_Local = reinterpret_cast<T*>(m_Room);
    std::vector<T> m_Heap;
    T* m_pData = m_Local;
    size_t m_lSize = 0;
    size_t m_lCapacity = kLocal;
};

// The vertices joined to v by an edge (some twice), and whether v lies on an
// open border.
bool my_neighbours(GkPolyVertex* v, ShortList<GkPolyVertex*>& around)
{
    around.clear();
    bool open = false;
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        around.push_back(my_end_vertex(x));
        open = open || x->IsLamina();
        if (GkPolyEdge* p = my_previous(x)) {
            around.push_back(p->GetStartVertex());
            open = open || p->IsLamina();
        }
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return open;
}

typedef std::pair<GkPolyVertex*, GkPolyVertex*> my_side;

// The far sides of the faces around v that stay, as ordered vertex pairs.
void my_far_sides(GkPolyVertex* v, const GkTA<GkPolyFace*>& vanishing, ShortList<my_side>& sides)
{
    sides.clear();
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyFace* f = my_face(x);
        GkPolyEdge* o = f && !my_in(vanishing, f) ? my_next(x) : nullptr;
        if (o) {
            GkPolyVertex* a = o->GetStartVertex();
            GkPolyVertex* b = my_end_vertex(o);
            sides.push_back(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
}

// Whether the two lists share an entry for which `counts` holds. Short
// lists are compared pair by pair; long ones (a pole's) are sorted first.
template <class T, class Counts> bool my_share(ShortList<T>& a, ShortList<T>& b, Counts counts)
{
    if (a.size() * b.size() <= 1024) {
        for (size_t i = 0; i < a.size(); ++i)
            if (counts(a[i]))
                for (size_t j = 0; j < b.size(); ++j)
                    if (a[i] == b[j])
                        return true;
        return false;
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            if (counts(a[i]))
                return true;
            ++i;
            ++j;
        }
    }
    return false;
}

// The link condition of a collapse of s and e: the vertices next to both
// must be exactly the far corners of the faces that vanish, no triangle may
// stand on the same far side at both ends, and an inner edge may not join
// two border vertices. A collapse that breaks it would put three faces on
// an edge, fold two faces back to back or pinch a shell in two.
bool my_breaks_link(GkPolyVertex* s, GkPolyVertex* e, const GkTA<GkPolyEdge*>& between,
                    const GkTA<GkPolyFace*>& vanishing)
{
    ShortList<GkPolyVertex*> ns, ne, corners;
    const bool sOpen = my_neighbours(s, ns);
    const bool eOpen = my_neighbours(e, ne);
    bool lamina = false;
    for (unsigned long i = 0; i < between.GetSize(); ++i)
        lamina = lamina || between[i]->IsLamina();
    if (sOpen && eOpen && !lamina)
        return true;
    for (unsigned long i = 0; i < between.GetSize(); ++i) {
        GkPolyEdge* b = between[i];
        for (GkPolyEdge* x = my_next(b); x && x != b; x = my_next(x)) {
            GkPolyVertex* v = x->GetStartVertex();
            if (v != s && v != e)
                corners.push_back(v);
        }
    }
    if (my_share(ns, ne, [&](GkPolyVertex* v) {
            return v != s && v != e && std::find(corners.begin(), corners.end(), v) == corners.end();
        }))
        return true;
    ShortList<my_side> ss, se;
    my_far_sides(s, vanishing, ss);
    my_far_sides(e, vanishing, se);
    return my_share(ss, se, [](const my_side&) { return true; });
}

// The queue of pending collapses, ordered by the cost an entry had when it
// was queued; a later change to the cost is seen only when the entry is
// taken out again, as with a bucketed cost tree.
struct QueueEntry {
    double key;
    unsigned long order;
    GkQuadricEdgeAttr* attribute;
    bool operator<(const QueueEntry& other) const
    {
        return key > other.key || (key == other.key && order > other.order);
    }
};

class CostQueue {
public:
    void Add(GkQuadricEdgeAttr* attribute)
    {
        m_Heap.push_back({attribute->GetError(), m_lOrder++, attribute});
        std::push_heap(m_Heap.begin(), m_Heap.end());
    }
    void Reserve(size_t count) { m_Heap.reserve(count); }
    bool Empty() const { return m_Heap.empty(); }
    QueueEntry Take()
    {
        std::pop_heap(m_Heap.begin(), m_Heap.end());
        QueueEntry entry = m_Heap.back();
        m_Heap.pop_back();
        return entry;
    }

private:
    std::vector<QueueEntry> m_Heap;
    unsigned long m_lOrder = 0;
};

// Every face of more than three outer edges split into triangles.
void my_triangulate_large_faces(GkPolyBrep* brep)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetOuterLoopEdgesCount() > 3) {
            GkTA<GkPolyFace*> pieces(0, nullptr, 0);
            faces[i]->TriangulateNonPlanar(pieces);
        }
}

// Detaches every decimation attribute of one id from the model's elements.
void my_detach_all(GkPolyBrep* brep)
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    brep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        while (GkAttribute* a = vertices[i]->FindAttribute(GK_QUADRIC_VERTEX_ATTR_ID))
            vertices[i]->RemoveAttribute(a, 1);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        while (GkAttribute* a = edges[i]->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))
            edges[i]->RemoveAttribute(a, 1);
}

// Detaches every attribute the run made, then destroys them; their memory
// goes with the run's record blocks.
class QuadricRunGuard {
public:
    QuadricRunGuard(GkPolyBrep* brep, GkTA<GkAttribute*>& made) : m_pBrep(brep), m_Made(made) {}
    ~QuadricRunGuard()
    {
        my_detach_all(m_pBrep);
        for (unsigned long i = 0; i < m_Made.GetSize(); ++i)
            m_Made[i]->~GkAttribute();
        m_Made.ReSet();
    }

private:
    GkPolyBrep* m_pBrep;
    GkTA<GkAttribute*>& m_Made;
};

} // namespace

GkPolyDecimate::GkPolyDecimate(GkPolyBrep* brep, double reductionRatio, double maximumError, int lengthCost,
                               double featureAngle, double featureVertexFactor, double boundaryVertexFactor)
    : m_pBrep(brep), m_dReductionRatio(reductionRatio), m_dMaximumError(maximumError), m_dFeatureAngle(featureAngle),
      m_dFeatureVertexFactor(featureVertexFactor), m_dBoundaryVertexFactor(boundaryVertexFactor),
      m_bLengthCost(lengthCost), m_pView(nullptr), m_bViewIsDirection(1), m_sView(0, 0, 0),
      m_pMadeRecords(nullptr), m_pQuadricRun(nullptr)
{
}

long GkPolyDecimate::GetTriangularFaceData(GkPolyFace* face, GkVector3d& normal, GkVector3d& centroid, double& area)
{
    GkPolyEdge* buffer[16];
    GkTA<GkPolyEdge*> edges(16, buffer, 0);
    face->GetPolyEdges(edges);
    if (edges.GetSize() != 3) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    const GkVector3d P0 = my_start_point(edges[0]);
    const GkVector3d P1 = my_end_point(edges[0]);
    const GkVector3d P2 = my_end_point(edges[1]);
    GkVector3d u = P1 - P0;
    const GkVector3d w = P2 - P0;
    GkVector3d d = u;
    if (d.Unitize() != 1000) {
        u = GkVector3d(1, 0, 0);
        d = u;
    }
    normal = d * w;
    if (normal.Unitize() != 1000) {
        GkVector3d wu = w;
        normal = wu.Unitize() == 1000 ? d * wu : GkVector3d(0, 0, 1);
        if (normal.Unitize() != 1000)
            normal = GkVector3d(0, 0, 1);
    }
    centroid = (P0 + P1 + P2) / 3.0;
    area = u.Length() * (w - w.Dot(d) * d).Length() / 2.0;
    return 1000;
}

long GkPolyDecimate::SplitFace(GkPolyFace* face, GkTA<GkPolyFace*>& faces)
{
    faces.ReSet();
    face->TriangulateNonPlanar(faces);
    return 1000;
}

long GkPolyDecimate::TestFeatureEdge(GkPolyEdge* edge)
{
    GkVector3d na, nb;
    long status = my_corner_normal(edge, na);
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    GkPolyEdge* radial = edge->GetRadial();
    if (!radial)
        return 1;
    if ((status = my_corner_normal(radial, nb)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    double angle = 0.0;
    if ((status = na.AngleBetween(nb, angle)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    angle = angle * 180.0 / kPi;
    return m_dFeatureAngle < (angle < 0 ? -angle : angle) ? 1 : 0;
}

long GkPolyDecimate::TestSilhouetteEdge(GkPolyEdge* edge)
{
    if (!m_pView)
        return 0;
    GkVector3d a = m_sView;
    long status;
    if (!m_bViewIsDirection) {
        GkVector3d mid;
        if ((status = edge->EvaluatePoint(0.5, mid)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        a = mid - m_sView;
        if (a.Unitize() != 1000)
            return 1;
    }
    GkVector3d na, nb;
    if ((status = my_corner_normal(edge, na)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    const double f = na.Dot(a);
    if (f < 1e-12 && f > -1e-12)
        return 1;
    GkPolyEdge* radial = edge->GetRadial();
    if (!radial)
        return 0;
    if ((status = my_corner_normal(radial, nb)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    const double g = nb.Dot(a);
    return (g < 1e-12 && g > -1e-12) || f * g < -1e-12 ? 1 : 0;
}

GkQuadricEdgeAttr* GkPolyDecimate::FindAttributeOnAnyEdge(GkPolyEdge* edge) const
{
    GkPolyEdge* x = edge;
    do {
        if (GkQuadricEdgeAttr* a = my_find<GkQuadricEdgeAttr>(x, GK_QUADRIC_EDGE_ATTR_ID))
            return a;
        x = x->GetRadial();
    } while (x && x != edge);
    return nullptr;
}

GkQuadricEdgeAttr* GkPolyDecimate::GetOrCreateQuadricEdgeAttr(GkPolyEdge* edge, GkQuadricEdgeAttr*& created)
{
    created = nullptr;
    GkPolyVertex* s = edge->GetStartVertex();
    GkPolyVertex* e = my_end_vertex(edge);
    GkQuadricVertexAttr* Qs = m_pQuadricRun ? m_pQuadricRun->QuadricOf(s) : my_find<GkQuadricVertexAttr>(s, GK_QUADRIC_VERTEX_ATTR_ID);
    GkQuadricVertexAttr* Qe = m_pQuadricRun ? m_pQuadricRun->QuadricOf(e) : my_find<GkQuadricVertexAttr>(e, GK_QUADRIC_VERTEX_ATTR_ID);
    if (!Qs || !Qe) {
        GK_DECIMATE_REPORT(1006);
        return nullptr;
    }
    // The union of the two quadrics, summed here rather than in a
    // temporary attribute: this runs for every edge and every change.
    const GkVector3d A[3] = {Qs->GetRow(0) + Qe->GetRow(0), Qs->GetRow(1) + Qe->GetRow(1),
                             Qs->GetRow(2) + Qe->GetRow(2)};
    const GkVector3d b = Qs->GetB() + Qe->GetB();
    const double c = Qs->GetC() + Qe->GetC();
    const GkVector3d ps = s->GetPoint();
    const GkVector3d pe = e->GetPoint();
    GkVector3d v = pe;
    if (!my_quadric_optimum(A, b, v))
        v = my_quadric_value(A, b, c, ps) < my_quadric_value(A, b, c, pe) ? ps : pe;
    if (m_dBoundaryVertexFactor == 0.0) {
        // Held borders stay where they are: a collapse onto one keeps its
        // vertex in place, so that pieces of one model still meet there.
        const bool sHeld = my_on_border(s), eHeld = my_on_border(e);
        if (sHeld != eHeld)
            v = sHeld ? ps : pe;
    }
    double cost = my_quadric_value(A, b, c, v);
    double L = (pe - ps).LengthSquared();
    if (m_bLengthCost) {
        cost = gkos_Sqrt(L);
    } else if (GkPolyEdge* previous = my_previous(edge)) {
        const GkVector3d w = my_start_point(previous);
        L += (ps - w).LengthSquared() + (pe - w).LengthSquared();
        cost += L / 1000.0;
    }
    GkQuadricEdgeAttr* attribute = FindAttributeOnAnyEdge(edge);
    if (!attribute) {
        attribute = m_pQuadricRun ? m_pQuadricRun->MakeEdgeRecord(edge->GetContext())
                                  : new (*edge->GetContext()) GkQuadricEdgeAttr(GK_QUADRIC_EDGE_ATTR_ID, GK_ATTR_COPY_KEEP);
        if (!attribute) {
            GK_DECIMATE_REPORT(1006);
            return nullptr;
        }
        edge->AddAttribute(attribute);
        created = attribute;
    }
    attribute->SetError(cost);
    attribute->SetPoint(v);
    return attribute;
}

long GkPolyDecimate::SqueezeEdge(GkPolyEdge* edge, GkQuadricEdgeAttr* attribute, int& squeezed,
                                 GkTA<GkPolyEdge*>& changedEdges, GkTA<GkQuadricEdgeAttr*>& changedAttributes)
{
    squeezed = 0;
    changedEdges.ReSet();
    changedAttributes.ReSet();
    if (m_pQuadricRun)
        m_pQuadricRun->Remember(nullptr, nullptr);
    if (edge->IsLamina() && m_dBoundaryVertexFactor == 0.0)
        return 1000;
    const GkVector3d P = attribute->GetPoint();
    const double tol = m_pBrep->GetTolerance();
    GkPolyVertex* s = edge->GetStartVertex();
    GkPolyVertex* e = my_end_vertex(edge);
    if (!s || !e || s == e) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* bBuffer[16];
    GkTA<GkPolyEdge*> B(16, bBuffer, 0);
    GkPolyFace* fBuffer[16];
    GkTA<GkPolyFace*> F(16, fBuffer, 0);
    my_between_and_vanishing(s, e, B, F);
    if (my_folds(s, F, P, tol, m_pQuadricRun) || my_folds(e, F, P, tol, m_pQuadricRun))
        return 1000;
    if (my_breaks_link(s, e, B, F))
        return 1000;

    for (unsigned long i = 0; i < B.GetSize(); ++i) {
        GkPolyEdge* a = my_next(B[i]);
        GkPolyEdge* p = my_previous(B[i]);
        if (!a || !p || a == B[i] || p == B[i])
            continue;
        GkQuadricEdgeAttr* aa = my_find<GkQuadricEdgeAttr>(a, GK_QUADRIC_EDGE_ATTR_ID);
        GkQuadricEdgeAttr* pa = my_find<GkQuadricEdgeAttr>(p, GK_QUADRIC_EDGE_ATTR_ID);
        if (aa)
            a->RemoveAttribute(aa, 1);
        if (pa)
            p->RemoveAttribute(pa, 1);
        if (!a->IsLamina()) {
            GkPolyEdge* aNext = a->GetRadial();
            if (aa && pa)
                aNext->AddAttribute(aa);
            if (p->IsLamina()) {
                a->MakeLamina();
            } else {
                GkPolyEdge* pNext = p->GetRadial();
                a->MakeLamina();
                p->MakeLamina();
                m_pBrep->GlueSimple(aNext, pNext);
            }
            // A ring that kept a's attribute only through a keeps it on a survivor.
            if (aa && !pa && !FindAttributeOnAnyEdge(aNext))
                aNext->AddAttribute(aa);
        } else {
            GkPolyEdge* pNext = p->GetRadial();
            if (pa)
                (pNext ? pNext : p)->AddAttribute(pa);
            p->MakeLamina();
        }
    }
    GkQuadricVertexAttr* Qs = my_find<GkQuadricVertexAttr>(s, GK_QUADRIC_VERTEX_ATTR_ID);
    GkQuadricVertexAttr* Qe = my_find<GkQuadricVertexAttr>(e, GK_QUADRIC_VERTEX_ATTR_ID);
    if (Qs)
        s->RemoveAttribute(Qs, 1);
    if (Qe)
        e->RemoveAttribute(Qe, 1);
    if (Qs && Qe)
        Qs->Union(*Qe, *Qs);
    const bool sKeeps = my_keeps_faces(s, F);
    const bool eKeeps = my_keeps_faces(e, F);
    long status;
    for (unsigned long i = 0; i < F.GetSize(); ++i)
        if ((status = m_pBrep->DeletePolyFace(F[i])) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    GkPolyVertex* survivor = nullptr;
    if (sKeeps && eKeeps) {
        GkPolyEdge* cBuffer[32];
        GkTA<GkPolyEdge*> collapsed(32, cBuffer, 0);
        if ((status = m_pBrep->GlueVertices(s, e, collapsed)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        survivor = s;
    } else if (sKeeps) {
        survivor = s;
    } else if (eKeeps) {
        survivor = e;
    }
    if (survivor) {
        if (Qs)
            survivor->AddAttribute(Qs);
        if (m_pQuadricRun)
            m_pQuadricRun->Remember(survivor, my_find<GkQuadricVertexAttr>(survivor, GK_QUADRIC_VERTEX_ATTR_ID));
        survivor->SetPoint(P);
        GkPolyEdge* aBuffer[64];
        GkTA<GkPolyEdge*> local(64, aBuffer, 0);
        // A run keeps one list for this: the vertices of a pole can have
        // hundreds of edges.
        GkTA<GkPolyEdge*>& around = m_pQuadricRun ? m_pQuadricRun->Around() : local;
        survivor->GetPolyEdges(around);
        for (unsigned long i = 0; i < around.GetSize(); ++i) {
            GkPolyEdge* x = around[i];
            // The faces moved with the vertex: their cached normals follow,
            // within a run when they are next read.
            if (GkPolyFace* f = my_face(x)) {
                if (m_pQuadricRun)
                    m_pQuadricRun->Moved(f);
                else
                    f->GetNormal(1, 0);
            }
            GkQuadricEdgeAttr* xa = my_find<GkQuadricEdgeAttr>(x, GK_QUADRIC_EDGE_ATTR_ID);
            if (!xa)
                continue;
            for (GkPolyEdge* r = x->GetRadial(); r && r != x; r = r->GetRadial())
                while (GkAttribute* other = r->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))
                    r->RemoveAttribute(other, 1);
            changedEdges.Add(x);
            changedAttributes.Add(xa);
        }
    }
    squeezed = 1;
    return 1000;
}

long GkPolyDecimate::ValidateQuadric()
{
    long status = m_pBrep->ValidatePointers();
    if (status != 1000)
        return status;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    m_pBrep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* x = edges[i];
        GkPolyEdge* r = x->GetRadial();
        if ((!x->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID) && !(r && r->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))) ||
            !x->GetStartVertex()->FindAttribute(GK_QUADRIC_VERTEX_ATTR_ID)) {
            GK_DECIMATE_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

// ---- the collapse run over plain arrays ---------------------------------------------

namespace {

// The run's large arrays are read all over at random: on pages of 2 MB
// where the system offers them, a step through them seldom waits for the
// address translation as well as for the memory. Smaller blocks come from
// the plain allocator.
const size_t kBigPage = size_t(2) << 20;

// A block fresh from the system has each page cleared by the system at
// its first touch, and a run at a million triangles makes and releases
// arrays of hundreds of megabytes: a fair part of its time went to that.
// While a run lasts, the large blocks it releases are kept and handed to
// its later arrays that fit in them, whose pages are then in place
// already; the run's end gives them all back. Each thread keeps its own.
// The arrays write every entry before reading it, so what a kept block
// still holds is never read.
class my_block_keeper {
public:
    static my_block_keeper& Get()
    {
        thread_local my_block_keeper keeper;
        return keeper;
    }
    // The smallest kept block of at least `bytes`, or null. A block more
    // than twice that is left for a later array of its own size.
    void* Take(size_t bytes)
    {
        if (!m_lDepth)
            return nullptr;
        size_t best = m_Blocks.size();
        for (size_t i = 0; i < m_Blocks.size(); ++i)
            if (!m_Blocks[i].used && m_Blocks[i].bytes >= bytes && m_Blocks[i].bytes / 2 <= bytes &&
                (best == m_Blocks.size() || m_Blocks[i].bytes < m_Blocks[best].bytes))
                best = i;
        if (best == m_Blocks.size())
            return nullptr;
        m_Blocks[best].used = true;
        return m_Blocks[best].p;
    }
    // A block just made: kept once released while the run lasts.
    void Made(void* p, size_t bytes)
    {
        if (m_lDepth)
            m_Blocks.push_back(Block{p, bytes, true});
    }
    // False for a block not kept, which the caller gives back itself.
    bool Released(void* p)
    {
        for (Block& b : m_Blocks)
            if (b.p == p && b.used) {
                b.used = false;
                return true;
            }
        return false;
    }
    void Begin() { ++m_lDepth; }
    // At the run's end the kept blocks go back; one still in use (none is)
    // is forgotten, and given back plainly when it is released.
    void End()
    {
        if (--m_lDepth)
            return;
        for (const Block& b : m_Blocks)
            if (!b.used)
                std::free(b.p);
        m_Blocks.clear();
    }

private:
    struct Block {
        void* p;
        size_t bytes;
        bool used;
    };
    std::vector<Block> m_Blocks;
    unsigned m_lDepth = 0;
};

// The blocks a run releases are kept for it while an object of this lives.
struct my_block_scope {
    my_block_scope() { my_block_keeper::Get().Begin(); }
    ~my_block_scope() { my_block_keeper::Get().End(); }
    my_block_scope(const my_block_scope&) = delete;
    my_block_scope& operator=(const my_block_scope&) = delete;
};

void* my_big_new(size_t bytes, size_t alignment)
{
    if (bytes < kBigPage)
        return ::operator new(bytes, std::align_val_t(alignment));
    const size_t rounded = (bytes + kBigPage - 1) / kBigPage * kBigPage;
    my_block_keeper& keeper = my_block_keeper::Get();
    if (void* kept = keeper.Take(rounded))
        return kept;
    void* p = std::aligned_alloc(kBigPage, rounded);
    if (!p)
        throw std::bad_alloc();
    gkos_AdviseLargePages(p, rounded);
    keeper.Made(p, rounded);
    return p;
}

void my_big_delete(void* p, size_t bytes, size_t alignment)
{
    if (bytes < kBigPage)
        ::operator delete(p, std::align_val_t(alignment));
    else if (!my_block_keeper::Get().Released(p))
        std::free(p);
}

// Every cache line of a record of the given size, which need not start on
// a line: a line each 64 bytes from its start, and the one of its last byte.
template <size_t Bytes, int Write = 0> inline void my_prefetch_record(const void* record)
{
    const char* p = static_cast<const char*>(record);
    for (size_t offset = 0; offset < Bytes; offset += 64)
        __builtin_prefetch(p + offset, Write);
    __builtin_prefetch(p + Bytes - 1, Write);
}

// The same for a record that starts on a line.
template <size_t Bytes, int Write = 0> inline void my_prefetch_aligned(const void* record)
{
    const char* p = static_cast<const char*>(record);
    for (size_t offset = 0; offset < Bytes; offset += 64)
        __builtin_prefetch(p + offset, Write);
}

template <class T> struct my_big_allocator {
    using value_type = T;
    my_big_allocator() = default;
    template <class U> my_big_allocator(const my_big_allocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(my_big_new(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) { my_big_delete(p, n * sizeof(T), alignof(T)); }
    // A run writes every entry of its arrays before it reads it: a plain
    // record that is sized, not given a value, is left as it comes rather
    // than zeroed first, which at a million triangles is hundreds of
    // megabytes written for nothing. A record with a constructor still
    // gets it, and a value given is still copied.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const my_big_allocator<U>&) const { return true; }
    template <class U> bool operator!=(const my_big_allocator<U>&) const { return false; }
};

template <class T> using my_big_vector = std::vector<T, my_big_allocator<T>>;

// The links of the model's records, read once into the arrays of a run and
// written back once at its end.
struct my_edge_links : GkPolyEdge {
    static GkPolyEdge*& RadialNext(GkPolyEdge* e) { return e->*(&my_edge_links::m_pRadialNext); }
    static GkPolyEdge*& RadialPrev(GkPolyEdge* e) { return e->*(&my_edge_links::m_pRadialPrev); }
    static GkPolyEdge*& NextAtV(GkPolyEdge* e) { return e->*(&my_edge_links::m_pNextAtV); }
    static GkPolyEdge*& PrevAtV(GkPolyEdge* e) { return e->*(&my_edge_links::m_pPrevAtV); }
    static GkPolyVertex*& Start(GkPolyEdge* e) { return e->*(&my_edge_links::m_pStartVertex); }
    static const void* ScratchAt(const GkPolyEdge* e) { return &(e->*(&my_edge_links::m_lScratch)); }
};

struct my_vertex_links : GkPolyVertex {
    static GkPolyEdge*& First(GkPolyVertex* v) { return v->*(&my_vertex_links::m_pFirstEdge); }
};

// A quadric of the arrays, summed with the same operations as
// GkQuadricVertexAttr so that a run over the arrays gives its bits.
struct my_quadric {
    GkVector3d A[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)};
    GkVector3d b = GkVector3d(0, 0, 0);
    double c = 0.0;
};

// A plane's weighted products, the same for every point it is added at:
// a face's plane goes into each of its corners' quadrics, a constraint
// plane into both ends of its edge. Added with my_quadric's operations.
struct my_plane {
    GkVector3d normal;
    double w;
    double W[3][3];
    my_plane(const GkVector3d& n, double weight) : normal(n), w(weight / 3.0)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                W[i][j] = w * n[i] * n[j];
    }
    void AddTo(my_quadric& q, const GkVector3d& point) const
    {
        const double d = -normal.Dot(point);
        // The nine sums are each their own: added two at a time, as the
        // compiler will not on its own for fear the two overlap.
        static_assert(sizeof(q.A) == 9 * sizeof(double) && sizeof(W) == 9 * sizeof(double), "nine packed entries");
        unsigned char* a = reinterpret_cast<unsigned char*>(q.A);
        const unsigned char* w9 = reinterpret_cast<const unsigned char*>(W);
        for (size_t k = 0; k < 4; ++k) {
            my_pair x, y;
            std::memcpy(&x, a + k * sizeof x, sizeof x);
            std::memcpy(&y, w9 + k * sizeof y, sizeof y);
            x += y;
            std::memcpy(a + k * sizeof x, &x, sizeof x);
        }
        q.A[2].z += W[2][2];
        q.b = q.b + (w * d) * normal;
        q.c += w * d * d;
    }
};

// The pending collapse of one ring of edges: what GkQuadricEdgeAttr holds,
// with its one user.
// One cache line each: a collapse reads and writes the whole record, and
// the records it reaches lie anywhere in the run's arrays.
// A ring whose ends changed keeps what its cost is made of (its ends'
// quadric and point records, which never change once made, and the length
// term of its triangle) until its cost or point is read: most rings change
// several times before the queue reaches them, and many go before that.
struct alignas(64) my_ring {
    double error;
    GkVector3d point;
    double length;  // the length term, from the triangle it was costed in
    uint32_t sortIndex;
    int user;       // the half-edge carrying it; -1 when none
    uint32_t ends[2]; // the quadric and point records of its start and end
    unsigned char pending; // error and point still to be worked out
    unsigned char held;    // 1 or 2: the start or end kept on a protected border
};

// A vertex's quadric with the point it was made for. A collapse makes a new
// one for its survivor instead of changing the old, which the rings waiting
// to be costed may still name.
struct alignas(64) my_end_record {
    my_quadric q;
    GkVector3d p;
};
static_assert(sizeof(my_ring) == 64 && sizeof(my_end_record) == 128, "a record takes whole cache lines");

int my_compare_rings(const void* a, const void* b)
{
    const my_ring* A = *static_cast<my_ring* const*>(a);
    const my_ring* B = *static_cast<my_ring* const*>(b);
    if (!A || !B)
        return A == B ? 0 : (A ? -1 : 1);
    return A->error > B->error ? 1 : (A->error < B->error ? -1 : 0);
}

// gkgu_QuickSort over a batch of records, step for step (the same median
// of three, the same partition scans and exchanges, the same side taken in
// the loop), so that records of equal cost end in the same places; the
// comparison is the costs' own instead of a call through a pointer for
// each of some thousand comparisons a batch.
void my_sort_rings(my_ring** array, unsigned long lo, unsigned long hi)
{
    auto less = [array](unsigned long a, unsigned long b) { return array[a]->error < array[b]->error; };
    auto swap = [array](unsigned long a, unsigned long b) { std::swap(array[a], array[b]); };
    while (hi > lo) {
        const unsigned long mid = lo + (hi - lo) / 2;
        if (less(mid, lo))
            swap(mid, lo);
        if (less(hi, lo))
            swap(hi, lo);
        if (less(hi, mid))
            swap(hi, mid);
        if (hi - lo < 3)
            return;
        const unsigned long q = hi - 1;
        swap(mid, q);
        unsigned long i = lo, j = q;
        for (;;) {
            while (less(++i, q)) {
            }
            while (less(q, --j)) {
            }
            if (i >= j)
                break;
            swap(i, j);
        }
        swap(i, q);
        const unsigned long p = i;
        if (p - lo < hi - p) {
            if (p > lo)
                my_sort_rings(array, lo, p - 1);
            lo = p + 1;
        } else {
            if (p < hi)
                my_sort_rings(array, p + 1, hi);
            if (p == lo)
                return;
            hi = p - 1;
        }
    }
}

struct my_flat_entry {
    double key;
    unsigned long order;
    my_ring* ring;
    bool operator<(const my_flat_entry& other) const
    {
        return key > other.key || (key == other.key && order > other.order);
    }
};

// The queue of the run over arrays, in the order of the heap above: by key,
// then by the order of adding. The first filling is sorted once and read in
// order, the entries added later go to a heap, and each take is the smaller
// of the two heads: the same sequence as one heap over all entries, as long
// as the order is total. With a total order the heap has four children to a
// node, half the levels of a binary one for the same takes: a run reads and
// writes it for nearly every changed cost, mostly out of the caches. A first
// filling with a key that is not a number has no such order; it goes to a
// binary heap entry by entry, as in one heap.
class my_flat_queue {
public:
    // The records of the run: the heap names them by their place. A queue
    // that is taken from (rather than only drained) holds the entries
    // added after its first filling in a window (below).
    my_flat_queue(my_ring* base, bool window) : m_bWindow(window), m_pBase(base) {}
    my_flat_queue(const my_flat_queue&) = delete;
    my_flat_queue& operator=(const my_flat_queue&) = delete;
    ~my_flat_queue()
    {
        if (m_pRoom)
            my_big_delete(m_pRoom, (m_lCapacity + 3) * sizeof(Ranked), 64);
    }
    // Adding and taking are built into the run's loops, which call them for
    // nearly every changed cost.
    __attribute__((always_inline)) void Add(my_ring* ring)
    {
        const my_flat_entry entry{ring->error, m_lOrder++, ring};
        ++m_lCount;
        // The first filling goes in packed as it comes: it is fewer than
        // 2^32 entries (a run's rings are fewer than half its half-edges,
        // which Read holds below 2^31), and a key that is not a number
        // comes back from its bits as it went in.
        // Whether a key is a number is noted here, where the key is at hand
        // already, rather than in a pass of its own over the filling.
        if (m_bFilling) {
            m_bNumbers = m_bNumbers && entry.key == entry.key;
            if (m_lFilled < m_Packed.size())
                m_Packed[m_lFilled] = Pack(entry);
            else
                m_Packed.push_back(Pack(entry));
            ++m_lFilled;
            return;
        }
        // Orders past 32 bits (never in practice) leave the packed heap for
        // the plain one, with the same order of takes.
        if (m_bTotal && entry.order > 0xffffffffUL)
            Unpacked();
        if (m_bTotal) {
            const Ranked packed = Pack(entry);
            if (m_bWindow && !Before(packed, m_sBound))
                m_Far.push_back(packed);
            else
                Push(packed);
            return;
        }
        m_Heap.push_back(entry);
        std::push_heap(m_Heap.begin(), m_Heap.end());
    }
    // Room for a first filling of `count` entries, made at once rather than
    // grown by copies into ever larger blocks.
    // The list is sized at once (its entries are left as they come) and
    // written in place.
    void Expect(size_t count)
    {
        if (count > m_Packed.size())
            m_Packed.resize(count);
    }
    // Room for `count` entries added after the first filling, which at a
    // million triangles grow to some hundred thousand in either queue: the
    // pages of the room are touched only as the heap fills them, where each
    // copy into a larger block touched fresh pages all over again.
    void ExpectAdded(size_t count)
    {
        if (count > m_lCapacity)
            Reserve(count);
    }
    // A queue filled after another (the overflow of a run, empty at first)
    // takes that one's kind: its keys come from the same run.
    void Filled(const my_flat_queue* like = nullptr)
    {
        m_bFilling = false;
        m_Packed.resize(m_lFilled);
        const bool total = (like ? like->m_bTotal : true) && m_bNumbers;
        m_bTotal = total;
        if (total) {
            SortFilling();
            return;
        }
        // A -0 comes back as +0, which every comparison of keys takes alike.
        for (const Ranked& entry : m_Packed) {
            m_Heap.push_back(Unpack(entry));
            std::push_heap(m_Heap.begin(), m_Heap.end());
        }
        my_big_vector<Ranked>().swap(m_Packed);
    }
    // The run asks before nearly every take: a count of the entries in.
    bool Empty() const { return m_lCount == 0; }
    // The next entry, out of a queue that is not empty. `ahead` is first
    // handed the record the take hands out, or null when that is not known
    // without taking it, so that its own reads are on their way; then the
    // records that are likely to be taken soon, whose own reads then go on
    // while this take's record is worked on: of the sorted entries the one
    // eight places on (its record was fetched eight takes ago), and the
    // heap's new head (its record fetched at the last take).
    template <class Ahead> __attribute__((always_inline)) my_flat_entry Take(Ahead ahead)
    {
        --m_lCount;
        if (m_bTotal) {
            if (m_bWindow && m_lRun == m_Run.size() && m_lRanked == 0 && !m_Far.empty() &&
                !(m_lNext < m_Packed.size() && Before(m_Packed[m_lNext], m_sBound)))
                Widen();
            if (m_lNext + 16 < m_Packed.size())
                __builtin_prefetch(m_pBase + m_Packed[m_lNext + 16].ring);
            if (m_lRun < m_Run.size() && (m_lNext == m_Packed.size() || Before(m_Run[m_lRun], m_Packed[m_lNext])) &&
                (m_lRanked == 0 || Before(m_Run[m_lRun], m_pRanked[0]))) {
                if (m_lRun + 16 < m_Run.size())
                    __builtin_prefetch(m_pBase + m_Run[m_lRun + 16].ring);
                ahead(m_pBase + m_Run[m_lRun].ring);
                if (m_lRun + 8 < m_Run.size())
                    ahead(m_pBase + m_Run[m_lRun + 8].ring);
                return Unpack(m_Run[m_lRun++]);
            }
            // The key comes back as +0 for a -0, an equal key.
            if (m_lNext < m_Packed.size() && (m_lRanked == 0 || Before(m_Packed[m_lNext], m_pRanked[0]))) {
                ahead(m_pBase + m_Packed[m_lNext].ring);
                if (m_lNext + 8 < m_Packed.size())
                    ahead(m_pBase + m_Packed[m_lNext + 8].ring);
                return Unpack(m_Packed[m_lNext++]);
            }
            ahead(m_pBase + m_pRanked[0].ring);
            const my_flat_entry entry = Unpack(Pop());
            // The next take reads its record's cost at once; the one after
            // is the smallest of the head's children (or of the entries to
            // come), whose records are fetched as well, a take ahead.
            if (m_lRanked) {
                const size_t candidates = std::min(m_lRanked, size_t(5));
                for (size_t k = 0; k < candidates; ++k)
                    __builtin_prefetch(m_pBase + m_pRanked[k].ring);
                ahead(m_pBase + m_pRanked[0].ring);
            }
            return entry;
        }
        ahead(nullptr);
        if (m_lNext + 16 < m_Sorted.size())
            __builtin_prefetch(m_Sorted[m_lNext + 16].ring);
        if (m_lNext < m_Sorted.size() && (m_Heap.empty() || m_Heap.front() < m_Sorted[m_lNext]))
            return m_Sorted[m_lNext++];
        std::pop_heap(m_Heap.begin(), m_Heap.end());
        my_flat_entry entry = m_Heap.back();
        m_Heap.pop_back();
        return entry;
    }

    // Every record in, in taking order, handed to `f`, which adds to other
    // queues only; the queue is left empty. The heap of a queue of total
    // order hands out its entries sorted: it is sorted at once instead of
    // taken from entry by entry, each take a walk to the bottom of a heap
    // that the run's overflow fills to hundreds of thousands of entries.
    template <class F> void Drain(F f)
    {
        Unwindowed();
        if (!m_bTotal) {
            while (!Empty())
                f(Take([](my_ring*) {}).ring);
            return;
        }
        std::sort(m_pRanked, m_pRanked + m_lRanked, Before);
        const size_t n = m_lRanked;
        for (size_t h = 0; m_lNext < m_Packed.size() || h < n;) {
            if (h + 16 < n)
                __builtin_prefetch(m_pBase + m_pRanked[h + 16].ring);
            if (m_lNext < m_Packed.size() && (h == n || Before(m_Packed[m_lNext], m_pRanked[h])))
                f(m_pBase + m_Packed[m_lNext++].ring);
            else
                f(m_pBase + m_pRanked[h++].ring);
        }
        m_lRanked = 0;
        m_lCount = 0;
    }

private:
    // An entry of a queue of total order: its key's bits and its order make
    // one unsigned number in taking order, compared without a branch, where
    // the choice among a node's children is a coin toss to the processor.
    // Sixteen bytes: a node's four children fill one cache line (the heap
    // starts three places into a line), so a level down costs one miss.
    // Laid out so that the sixteen bytes read as one unsigned number are
    // the key, then the order, then the record: one wide comparison is the
    // taking order (the orders in a heap all differ, so the record never
    // decides).
    struct Ranked {
        uint32_t ring, order;
        uint64_t key;
    };
    Ranked Pack(const my_flat_entry& entry) const
    {
        return {(uint32_t)(entry.ring - m_pBase), (uint32_t)entry.order, KeyBits(entry.key)};
    }
    // The key again (a -0 comes back as +0, an equal key).
    my_flat_entry Unpack(const Ranked& entry) const
    {
        const uint64_t u = (entry.key >> 63) ? (entry.key & ~0x8000000000000000ULL) : ~entry.key;
        double key;
        std::memcpy(&key, &u, sizeof key);
        return {key, entry.order, m_pBase + entry.ring};
    }
    void Unpacked()
    {
        Unwindowed();
        for (size_t i = m_lNext; i < m_Packed.size(); ++i)
            m_Sorted.push_back(Unpack(m_Packed[i]));
        my_big_vector<Ranked>().swap(m_Packed);
        m_lNext = 0;
        for (size_t i = 0; i < m_lRanked; ++i)
            m_Heap.push_back(Unpack(m_pRanked[i]));
        std::make_heap(m_Heap.begin(), m_Heap.end());
        m_lRanked = 0;
        m_bTotal = false;
    }
    void Reserve(size_t count)
    {
        size_t capacity = m_lCapacity ? 2 * m_lCapacity : 1024;
        while (capacity < count)
            capacity *= 2;
        Ranked* room = static_cast<Ranked*>(my_big_new((capacity + 3) * sizeof(Ranked), 64));
        if (m_lRanked)
            std::memcpy(room + 3, m_pRanked, m_lRanked * sizeof(Ranked));
        if (m_pRoom)
            my_big_delete(m_pRoom, (m_lCapacity + 3) * sizeof(Ranked), 64);
        m_pRoom = room;
        m_pRanked = room + 3;
        m_lCapacity = capacity;
    }
    // a is taken before b.
    static bool Before(const Ranked& a, const Ranked& b)
    {
        static_assert(sizeof(Ranked) == 16 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                      "an entry reads as one number, key first");
        unsigned __int128 x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x < y;
    }
    // The bits of a key as an unsigned number in the keys' order; the two
    // zeros are equal keys and get the same bits.
    static uint64_t KeyBits(double key)
    {
        if (key == 0.0)
            key = 0.0;
        uint64_t u;
        std::memcpy(&u, &key, sizeof u);
        return (u >> 63) ? ~u : (u | 0x8000000000000000ULL);
    }
    // The first filling in taking order, packed. Its orders rise with the
    // place in the list, so that a stable sort by key alone is the sort by
    // key and then order; a radix sort of the key bits is stable and reads
    // the list a few times straight through instead of comparing its
    // entries some twenty times each. Each key's bits were worked out once,
    // as it was added, and a pass moves sixteen bytes an entry.
    void SortFilling()
    {
        my_big_vector<Ranked> other;
        SortAdded(m_Packed, other);
    }
    // Entries in the order of their adding sorted into taking order, the
    // same way; `other` is room the sort may use (and hand back in place
    // of the list's own).
    static void SortAdded(my_big_vector<Ranked>& list, my_big_vector<Ranked>& other)
    {
        const size_t n = list.size();
        if (n < 256) {
            // Keys' bits in the keys' order and orders all different: the
            // one order of taking.
            std::sort(list.begin(), list.end(), Before);
            return;
        }
        const int kBits = 11, kDigits = 6;
        const size_t kBuckets = size_t(1) << kBits;
        std::vector<uint32_t> counts(kDigits * kBuckets, 0u);
        for (const Ranked& entry : list)
            for (int d = 0; d < kDigits; ++d)
                ++counts[d * kBuckets + ((entry.key >> (d * kBits)) & (kBuckets - 1))];
        other.resize(n);
        for (int d = 0; d < kDigits; ++d) {
            uint32_t* count = &counts[d * kBuckets];
            // A digit all keys share leaves the order as it is.
            if (count[(list[0].key >> (d * kBits)) & (kBuckets - 1)] == n)
                continue;
            uint32_t sum = 0;
            for (size_t b = 0; b < kBuckets; ++b) {
                const uint32_t c = count[b];
                count[b] = sum;
                sum += c;
            }
            for (const Ranked& entry : list)
                other[count[(entry.key >> (d * kBits)) & (kBuckets - 1)]++] = entry;
            list.swap(other);
        }
    }
    void Push(const Ranked& entry)
    {
        if (m_lRanked == m_lCapacity)
            Reserve(m_lRanked + 1);
        Ranked* const heap = m_pRanked;
        size_t i = m_lRanked++;
        while (i > 0) {
            const size_t parent = (i - 1) / 4;
            if (!Before(entry, heap[parent]))
                break;
            heap[i] = heap[parent];
            i = parent;
        }
        heap[i] = entry;
    }
    // The nodes of the top four levels. Children that start among them have
    // their own children within the top five levels: a few kilobytes that
    // every take reads, which stay in the cache.
    static constexpr size_t kWarmLevels = 1 + 4 + 16 + 64;
    // A heap of up to this many entries (a megabyte) stays in the caches
    // between takes: its levels are not fetched ahead.
    static constexpr size_t kWarmHeap = size_t(1) << 16;
    // The hole left by the head goes down to a leaf along the smaller
    // children, without asking at each level whether the last entry fits
    // there: it nearly always belongs near the bottom, where it then rises
    // the level or two it needs. Entries are all different in taking
    // order, so the takes are those of any heap over the same entries.
    Ranked Pop()
    {
        Ranked* const heap = m_pRanked;
        const Ranked top = heap[0];
        const Ranked last = heap[--m_lRanked];
        const size_t n = m_lRanked;
        if (n == 0)
            return top;
        const size_t cold = n > kWarmHeap ? kWarmLevels : n;
        size_t i = 0;
        for (;;) {
            const size_t first = 4 * i + 1;
            if (first >= n)
                break;
            size_t best = first;
            // The next level's four lines are fetched while this one is
            // compared: which of them is needed is known only after; not
            // those of the top levels.
            if (first >= cold && 4 * first + 1 < n)
                for (size_t k = 0; k < 4; ++k)
                    __builtin_prefetch(heap + 4 * (first + k) + 1);
            if (first + 4 <= n) {
                // A full node: the smaller of each pair, then of the two.
                const Ranked* c = &heap[first];
                const size_t b01 = first + (size_t)Before(c[1], c[0]);
                const size_t b23 = first + 2 + (size_t)Before(c[3], c[2]);
                best = Before(heap[b23], heap[b01]) ? b23 : b01;
            } else {
                for (size_t c = first + 1; c < n; ++c)
                    if (Before(heap[c], heap[best]))
                        best = c;
            }
            heap[i] = heap[best];
            i = best;
        }
        while (i > 0) {
            const size_t parent = (i - 1) / 4;
            if (!Before(last, heap[parent]))
                break;
            heap[i] = heap[parent];
            i = parent;
        }
        heap[i] = last;
        return top;
    }

    // The window. An entry added after the first filling is taken long
    // after, mostly: some ten to a hundred thousand takes later in a run
    // at a hundred thousand triangles, and in a heap it is pushed and
    // popped through its full depth. Entries from the window's bound on
    // wait unsorted (m_Far); when the takes reach the bound, the waiting
    // entries below a new one are sorted once into a run (m_Run), taken in
    // order as the first filling is. Only an entry added below the bound
    // goes to the heap. Every entry taken is the smallest of the run's,
    // the first filling's and the heap's heads while it lies below the
    // bound or nothing waits; all entries differ in taking order, so the
    // takes are those of one heap over all.
    // Each widening reads all waiting entries, and an entry waits for a
    // share of the run's takes that is much the same at any size: the
    // window is a share of the first filling, so that a run of any size
    // widens some ten times over it.
    size_t Window() const { return std::max(m_Packed.size() / 9, size_t(16384)); }
    // Called when the run and the heap are empty and nothing of the first
    // filling lies below the bound, while entries wait. The new bound lies
    // a window's length on in the first filling; near the end of that, the
    // waiting entries all go to the run, whose last entry is then the
    // bound. The waiting entries stay in the order of their adding, and so
    // do those moved to the run: their orders rise, which the sort by key
    // alone relies on. Both the choice of the entries and their sort run
    // without branches on their keys, which the processor cannot foretell.
    void Widen()
    {
        m_lRun = 0;
        const size_t n = m_Far.size();
        const size_t window = Window();
        if (m_lNext + window < m_Packed.size()) {
            const Ranked bound = m_Packed[m_lNext + window];
            m_Run.resize(n);
            Ranked* const run = m_Run.data();
            Ranked* const far = m_Far.data();
            size_t moved = 0, kept = 0;
            for (size_t i = 0; i < n; ++i) {
                const Ranked entry = far[i];
                const bool below = Before(entry, bound);
                run[moved] = entry;
                far[kept] = entry;
                moved += below;
                kept += !below;
            }
            m_Run.resize(moved);
            m_Far.resize(kept);
            m_sBound = bound;
        } else {
            m_Run.swap(m_Far);
            m_Far.clear();
        }
        SortAdded(m_Run, m_Spare);
        if (m_Far.empty() && !m_Run.empty())
            m_sBound = m_Run.back();
    }
    // The window's entries into the heap, for the ways of taking that read
    // the heap alone.
    void Unwindowed()
    {
        for (size_t i = m_lRun; i < m_Run.size(); ++i)
            Push(m_Run[i]);
        for (const Ranked& entry : m_Far)
            Push(entry);
        m_Run.clear();
        m_Far.clear();
        m_lRun = 0;
        m_bWindow = false;
    }
    my_big_vector<Ranked> m_Run, m_Far, m_Spare;
    size_t m_lRun = 0;
    Ranked m_sBound = {0, 0, 0};
    bool m_bWindow;

    my_big_vector<my_flat_entry> m_Sorted;
    my_big_vector<Ranked> m_Packed;
    size_t m_lNext = 0;
    std::vector<my_flat_entry> m_Heap;
    my_ring* m_pBase;
    Ranked* m_pRoom = nullptr;
    Ranked* m_pRanked = nullptr;
    size_t m_lRanked = 0, m_lCapacity = 0;
    size_t m_lCount = 0;
    unsigned long m_lOrder = 0;
    size_t m_lFilled = 0;
    bool m_bFilling = true;
    bool m_bNumbers = true;
    bool m_bTotal = false;
};

} // namespace

namespace {

// Entries of a list held elsewhere, read unchecked.
template <class T> struct my_list_view {
    const T* data = nullptr;
    size_t count = 0;
    const T& operator[](size_t i) const { return data[i]; }
    size_t size() const { return count; }
};

// A value for each half-edge that is nearly always the same for all of a
// model's edges (the scratch values a run borrows, the hard marks): one
// value until an edge differs, an array only from then on. At a million
// triangles an array is megabytes of fresh pages for the system to clear.
// Filled in order of the half-edges, from the first, by a loop that holds
// the value and the array in its own registers (a member would be read
// again after each store into the model's records): Begin with the first
// value, then Split at the first that differs, whose array then takes
// every value from there on. Read at those filled.
template <class T> class my_mostly_same {
public:
    void Begin(size_t count, T first)
    {
        m_lCount = count;
        m_Same = first;
        my_big_vector<T>().swap(m_Values);
    }
    T* Split(size_t i)
    {
        m_Values.resize(m_lCount);
        std::fill(m_Values.begin(), m_Values.begin() + i, m_Same);
        return m_Values.data();
    }
    T operator[](size_t i) const { return m_Values.empty() ? m_Same : m_Values[i]; }
    // For a loop over all: the array, or null when all are Same().
    const T* Values() const { return m_Values.empty() ? nullptr : m_Values.data(); }
    T Same() const { return m_Same; }

private:
    my_big_vector<T> m_Values;
    T m_Same = T();
    size_t m_lCount = 0;
};

// The quadric run on a model of plain triangles, over arrays: half-edges
// numbered by face (three to a face, in loop order from the loop's first
// edge), each with its start vertex, its neighbours in the ring of edges
// leaving that vertex and in its radial ring, exactly as the model links
// them. Every step a collapse makes on the model is made here on the
// arrays, in the same order, so that the links, points and face caches
// written back at the end are the ones the collapses on the model leave,
// while the hot loop touches only small records next to each other.
class GkFlatQuadricRun {
public:
    GkFlatQuadricRun(GkPolyDecimate& decimator, GkPolyBrep* brep, double ratio, double maximumError,
                     int lengthCost, double boundaryFactor, bool view)
        : m_Decimator(decimator), m_pBrep(brep), m_dRatio(ratio), m_dMaximumError(maximumError),
          m_bLengthCost(lengthCost), m_dBoundaryFactor(boundaryFactor), m_bView(view)
    {
    }

    // False, with the model untouched, when it holds anything but plain
    // triangles of exactly linked records without decimation records.
    bool Read();
    // The run itself; the arrays are written back to the model on every way out.
    long Run();

private:
    enum FaceState : unsigned char { kCached, kCallerUnset, kWaiting, kDeleted };
    struct Half {
        int v, nextV, prevV, radNext, radPrev, ring;
    };
    struct Vert {
        GkVector3d p;
        int first;
        uint32_t record; // its my_end_record
    };

    // Half-edge numbers are never negative where these are asked, and the
    // walks ask at every step. A number below 2^32 is a multiple of three
    // exactly when its product with the inverse of three modulo 2^32 is at
    // most (2^32 - 1) / 3: one multiply and a comparison, where the
    // remainder needs a multiply, a shift and a subtraction.
    static bool Third(unsigned h) { return h * 0xAAAAAAABu <= 0x55555555u; }
    static int Next(int h) { return Third((unsigned)h + 1u) ? h - 2 : h + 1; }
    static int Prev(int h) { return Third((unsigned)h) ? h + 2 : h - 1; }
    static int FaceOf(int h) { return (int)((unsigned)h / 3u); }
    int End(int h) const { return m_Half[Next(h)].v; }
    bool Lamina(int h) const { return m_Half[h].radNext == h; }
    int Radial(int h) const { return m_Half[h].radNext != h ? m_Half[h].radNext : -1; }

    void MakeLamina(int h)
    {
        Half& x = m_Half[h];
        if (x.radNext == h)
            return;
        m_Half[x.radPrev].radNext = x.radNext;
        m_Half[x.radNext].radPrev = x.radPrev;
        x.radNext = x.radPrev = h;
    }
    void GlueSimple(int e1, int e2)
    {
        const int S = m_Half[e1].radNext, Q = m_Half[e2].radPrev;
        m_Half[e1].radNext = e2;
        m_Half[e2].radPrev = e1;
        m_Half[Q].radNext = S;
        m_Half[S].radPrev = Q;
    }
    void AddToVertex(int v, int h)
    {
        Half& x = m_Half[h];
        x.v = v;
        const int first = m_Vert[v].first;
        if (first >= 0) {
            x.nextV = first;
            x.prevV = m_Half[first].prevV;
            m_Half[m_Half[first].prevV].nextV = h;
            m_Half[first].prevV = h;
        } else {
            x.nextV = x.prevV = h;
        }
        m_Vert[v].first = h;
    }
    void RemoveFromVertex(int h)
    {
        Half& x = m_Half[h];
        const int v = x.v, prev = x.prevV, next = x.nextV;
        x.prevV = x.nextV = -1;
        if (m_Vert[v].first == h)
            m_Vert[v].first = next;
        if (prev == h) {
            m_Vert[v].first = -1;
        } else {
            m_Half[next].prevV = prev;
            m_Half[prev].nextV = next;
        }
        x.v = -1;
    }
    void Detach(int h)
    {
        if (m_Half[h].ring >= 0) {
            m_Rings[m_Half[h].ring].user = -1;
            m_Half[h].ring = -1;
        }
    }
    void Attach(int h, int ring)
    {
        m_Half[h].ring = ring;
        m_Rings[ring].user = h;
    }
    int FindRing(int h) const
    {
        int x = h;
        do {
            if (m_Half[x].ring >= 0)
                return m_Half[x].ring;
            x = Radial(x);
        } while (x >= 0 && x != h);
        return -1;
    }
    template <class F> void ForOutgoing(int v, F f) const
    {
        const int first = m_Vert[v].first;
        for (int x = first; x >= 0;) {
            f(x);
            x = m_Half[x].nextV;
            if (x == first)
                break;
        }
    }
    bool Corners(int f, GkVector3d p[3]) const
    {
        for (int k = 0; k < 3; ++k)
            p[k] = m_Vert[m_Half[3 * f + k].v].p;
        return true;
    }

    bool OnBorder(int v) const;
    // OnBorder, worked out once for each vertex between two changes of the
    // links: a run that holds its borders asks it for both ends of every
    // edge it costs, the same few vertices a dozen times after each
    // collapse and every vertex some six times in the first costing.
    bool HeldOnBorder(int v)
    {
        uint32_t& known = m_Border[v];
        if ((known >> 1) == m_lLinks)
            return known & 1u;
        const bool open = OnBorder(v);
        known = (m_lLinks << 1) | (open ? 1u : 0u);
        return open;
    }
    // Called before a collapse changes any link: every vertex's answer
    // above is to be worked out again.
    void LinksChange()
    {
        if (++m_lLinks == 0x80000000u) {
            std::fill(m_Border.begin(), m_Border.end(), 0u);
            m_lLinks = 1;
        }
    }
    long Cost(int h, int& ring, bool create);
    __attribute__((always_inline)) void Resolve(my_ring& ring) const
    {
        if (ring.pending)
            Work(ring);
    }
    void Work(my_ring& ring) const;
    // The records a waiting ring's cost is made of are asked for ahead of
    // the queue's take that hands it out.
    void PrefetchWork(const my_ring* ring) const
    {
        if (!ring || !ring->pending)
            return;
        for (int k = 0; k < 2; ++k) {
            const my_end_record* r = &m_Ends[ring->ends[k]];
            __builtin_prefetch(r);
            __builtin_prefetch(reinterpret_cast<const char*>(r) + 64);
        }
    }
    bool Refresh(int f);
    GkVector3d FaceNormalNow(int f, int recompute);
    GkVector3d Binormal(int o);
    int FoldsUnrefreshed(int f, int o, const GkVector3d& P, double tol) const;
    // Whether v keeps a face in the collapse comes out of the same walk.
    bool Folds(int v, const GkVector3d& P, double tol, bool& keeps);
    void FarSides(const ShortList<int>& fan, const ShortList<int>& corners,
                  ShortList<std::pair<int, int>>& sides) const;
    // The fans' walks have found whether each end is open and the
    // vertices next to both (m_Near).
    bool BreaksLink(int s, int e, bool sOpen, bool eOpen);
    // Asked for every face around both ends of every collapse tried, where
    // a collapse nearly always removes two faces: those two are held in
    // plain members, which the compiler keeps in registers across the
    // walks, instead of being read back from the list at each step.
    bool Vanishes(int f) const
    {
        if (f == m_lVanish[0] || f == m_lVanish[1])
            return true;
        for (size_t i = 2; i < m_F.size(); ++i)
            if (m_F[i] == f)
                return true;
        return false;
    }
    void PrefetchEnds(int h) const
    {
        const int s = m_Half[h].v, e = m_Half[Next(h)].v;
        if (s < 0 || e < 0)
            return;
        __builtin_prefetch(&m_Vert[s]);
        __builtin_prefetch(&m_Vert[e]);
    }
    // The fans of a collapse to come are walked a step at a time, one step
    // for each collapse made before it: each step reads the half-edge the
    // step before fetched and fetches the next, so that the walks of its
    // own test find both fans and their far corners in the cache instead
    // of waiting for each half-edge in turn.
    struct FanWalk {
        int first[2] = {-1, -1}, at[2] = {-1, -1};
    };
    void StartFans(int h, FanWalk& walk) const
    {
        walk = FanWalk();
        if (h < 0)
            return;
        const int s = m_Half[h].v, e = m_Half[Next(h)].v;
        if (s < 0 || e < 0)
            return;
        const int ends[2] = {s, e};
        for (int k = 0; k < 2; ++k) {
            const int f = m_Vert[ends[k]].first;
            walk.first[k] = walk.at[k] = f;
            __builtin_prefetch(&m_Ends[m_Vert[ends[k]].record]);
            __builtin_prefetch(&m_Ends[m_Vert[ends[k]].record].p);
            if (f >= 0) {
                __builtin_prefetch(&m_Half[f]);
                __builtin_prefetch(&m_Half[Next(f)]);
            }
        }
    }
    void StepFans(FanWalk& walk) const
    {
        for (int k = 0; k < 2; ++k) {
            const int x = walk.at[k];
            if (x < 0)
                continue;
            const int far = m_Half[Next(x)].v;
            if (far >= 0)
                __builtin_prefetch(&m_Vert[far]);
            // About half the edges of a fan carry their ring's record: a
            // branch on it is a guess lost every other step, where asking
            // for the first record instead of none costs nothing.
            const int ring = m_Half[x].ring;
            __builtin_prefetch(m_Rings.data() + (ring >= 0 ? ring : 0));
            const int n = m_Half[x].nextV;
            walk.at[k] = n >= 0 && n != walk.first[k] ? n : -1;
            if (walk.at[k] >= 0) {
                __builtin_prefetch(&m_Half[n]);
                __builtin_prefetch(&m_Half[Next(n)]);
            }
        }
    }
    static constexpr unsigned long kFanSteps = 8;
    long Squeeze(int edge, my_ring* ring, int& squeezed);
    long Collapse();
    long WriteBack();

    GkPolyDecimate& m_Decimator;
    GkPolyBrep* m_pBrep;
    double m_dRatio, m_dMaximumError;
    int m_bLengthCost;
    double m_dBoundaryFactor;
    bool m_bView;

    my_big_vector<GkPolyEdge*> m_EdgeOf;
    // The model's lists of its faces and vertices, read in place for the
    // whole run rather than copied.
    GkTA<GkPolyFace*> m_Faces{0, nullptr, 0};
    GkTA<GkPolyVertex*> m_Vertices{0, nullptr, 0};
    my_list_view<GkPolyVertex*> m_VertexOf;
    my_list_view<GkPolyFace*> m_FaceOf;
    my_mostly_same<int32_t> m_Scratch; // the edges' own scratch values, put back at the end
    my_big_vector<Half> m_Half;
    my_big_vector<Vert> m_Vert;
    my_big_vector<my_end_record> m_Ends;
    my_big_vector<unsigned char> m_HadEdges;
    my_mostly_same<unsigned char> m_Hard; // the edge's long value marks it hard
    my_big_vector<unsigned char> m_State;
    my_big_vector<GkVector3d> m_Normal;
    my_big_vector<my_ring> m_Rings;
    unsigned long m_lCounted = 0;
    // Per vertex, the stamp of the last link test that found it next to
    // the far end of its edge.
    my_big_vector<unsigned> m_Mark;
    unsigned m_lStamp = 0;

    // The collapse's working lists.
    ShortList<int> m_B, m_F;
    ShortList<int> m_FromE, m_Near; // m_B's edges from e; the vertices next to both ends
    ShortList<int> m_SidesAtS;      // the edges at s whose far sides join two vertices next to e
    ShortList<int> m_Fan;            // e's edges, for the rare test that asks for them
    int m_lVanish[2] = {-1, -1}; // the first two of m_F, -1 for none
    std::vector<int> m_ChangedEdges, m_ChangedRings;
    // Per vertex, the count of link changes its OnBorder was worked out at,
    // times two, plus the answer; made only for a run that holds its borders.
    my_big_vector<uint32_t> m_Border;
    uint32_t m_lLinks = 1;
};

bool GkFlatQuadricRun::Read()
{
    m_pBrep->GetPolyFaces(m_Faces);
    m_pBrep->GetPolyVertices(m_Vertices);
    const unsigned long nf = m_Faces.GetSize(), nv = m_Vertices.GetSize();
    if (nf == 0 || 3 * nf > 2000000000UL || nv > 2000000000UL)
        return false;
    // The walks below read the lists' entries unchecked.
    m_FaceOf = {m_Faces.GetDataArray(), nf};
    // Each edge record is read while its face is: its number goes into its
    // scratch, its start and links into arrays, so that the walks below
    // follow the links through the arrays and reach other records only for
    // their numbers.
    m_EdgeOf.resize(3 * nf);
    int32_t sameScratch = 0, *scratches = nullptr;
    unsigned char sameHard = 0, *hards = nullptr;
    my_big_vector<GkPolyVertex*> startOf(3 * nf);
    my_big_vector<std::array<GkPolyEdge*, 4>> linksOf(3 * nf);
    size_t numbered = 0;
    auto restore = [this, &numbered]() {
        for (size_t h = 0; h < numbered; ++h)
            m_EdgeOf[h]->SetScratch(m_Scratch[h]);
        return false;
    };
    // The model's records lie wherever they were made, and a face, its
    // loop and its first edge are three waits in a row: the records of the
    // faces ahead are asked for in stages, each reading what the stage
    // before fetched.
    const unsigned long kFaceAhead = 24;
    for (unsigned long f = 0; f < nf; ++f) {
        if (f + kFaceAhead < nf)
            my_prefetch_record<sizeof(GkOwningTopology)>(m_FaceOf[f + kFaceAhead]);
        if (f + kFaceAhead / 2 < nf)
            if (const GkTopology* loop = m_FaceOf[f + kFaceAhead / 2]->GetList())
                my_prefetch_record<sizeof(GkPolyLoop)>(loop);
        if (f + kFaceAhead / 4 < nf) {
            const GkTopology* loop = m_FaceOf[f + kFaceAhead / 4]->GetList();
            if (loop && my_is_exactly<GkPolyLoop>(loop))
                if (const GkTopology* first = static_cast<const GkOwningTopology*>(loop)->GetList())
                    my_prefetch_record<3 * sizeof(GkPolyEdge)>(first);
        }
        GkPolyFace* face = m_FaceOf[f];
        if (!my_is_exactly<GkPolyFace>(face) || face->GetSize() != 1)
            return restore();
        GkOwningTopology* loop = static_cast<GkOwningTopology*>(face->GetList());
        if (!loop || !my_is_exactly<GkPolyLoop>(loop) || loop->GetSize() != 3 || loop->GetOwner() != face)
            return restore();
        GkTopology* e = loop->GetList();
        for (int k = 0; k < 3; ++k) {
            if (!e || !my_is_exactly<GkPolyEdge>(e) || e->GetOwner() != loop)
                return restore();
            GkPolyEdge* edge = static_cast<GkPolyEdge*>(e);
            // Most records carry no attributes at all: asked inline, before the call.
            if (!edge->GetStartVertex() ||
                (edge->HasAttributeSlot() && edge->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID)))
                return restore();
            const size_t h = 3 * f + k;
            m_EdgeOf[h] = edge;
            startOf[h] = my_edge_links::Start(edge);
            linksOf[h] = {my_edge_links::RadialNext(edge), my_edge_links::RadialPrev(edge),
                          my_edge_links::NextAtV(edge), my_edge_links::PrevAtV(edge)};
            const unsigned char hard = edge->GetLongValue() == kHardEdge;
            const int32_t scratch = edge->GetScratch();
            if (h == 0) {
                m_Hard.Begin(3 * nf, sameHard = hard);
                m_Scratch.Begin(3 * nf, sameScratch = scratch);
            }
            if (hards)
                hards[h] = hard;
            else if (hard != sameHard)
                (hards = m_Hard.Split(h))[h] = hard;
            if (scratches)
                scratches[h] = scratch;
            else if (scratch != sameScratch)
                (scratches = m_Scratch.Split(h))[h] = scratch;
            edge->SetScratch((int)h);
            numbered = h + 1;
            e = e->GetNext();
        }
        if (e != loop->GetList())
            return restore();
    }
    const size_t nh = m_EdgeOf.size();
    // The list's place and size held apart from the members, which the
    // compiler would read again after each store.
    GkPolyEdge* const* const edgeOf = m_EdgeOf.data();
    auto index = [edgeOf, nh](GkPolyEdge* e) -> int {
        if (!e)
            return -1;
        const int h = e->GetScratch();
        return h >= 0 && (size_t)h < nh && edgeOf[h] == e ? h : -1;
    };
    // A link's number is in the record it names, anywhere in the model, and
    // is checked against the list of records, anywhere in that: both are
    // fetched ahead, the list's entry once the record has come.
    // An edge with one radial partner names it both ways: it is looked up
    // once.
    const size_t kLinkAhead = 16;
    m_Half.resize(nh);
    for (size_t h = 0; h < nh; ++h) {
        if (h + kLinkAhead < nh) {
            const std::array<GkPolyEdge*, 4>& ahead = linksOf[h + kLinkAhead];
            for (int k = 0; k < 4; ++k)
                if (ahead[k] && (k != 1 || ahead[1] != ahead[0]))
                    __builtin_prefetch(my_edge_links::ScratchAt(ahead[k]));
        }
        if (h + kLinkAhead / 2 < nh) {
            const std::array<GkPolyEdge*, 4>& ahead = linksOf[h + kLinkAhead / 2];
            for (int k = 0; k < 4; ++k)
                if (ahead[k] && (k != 1 || ahead[1] != ahead[0]) && (size_t)(unsigned)ahead[k]->GetScratch() < nh)
                    __builtin_prefetch(&m_EdgeOf[(unsigned)ahead[k]->GetScratch()]);
        }
        const std::array<GkPolyEdge*, 4>& links = linksOf[h];
        Half& x = m_Half[h];
        x.v = -1;
        x.ring = -1;
        x.radNext = index(links[0]);
        x.radPrev = links[1] == links[0] ? x.radNext : index(links[1]);
        x.nextV = index(links[2]);
        x.prevV = index(links[3]);
        if (x.radNext < 0 || x.radPrev < 0 || x.nextV < 0 || x.prevV < 0)
            return restore();
    }
    m_VertexOf = {m_Vertices.GetDataArray(), nv};
    m_Vert.resize(nv);
    m_HadEdges.assign(nv, 0);
    size_t placed = 0;
    const unsigned long kVertexAhead = 16;
    for (unsigned long i = 0; i < nv; ++i) {
        if (i + kVertexAhead < nv)
            my_prefetch_record<sizeof(GkPolyVertex)>(m_VertexOf[i + kVertexAhead]);
        if (i + kVertexAhead / 2 < nv)
            if (const GkPolyEdge* first = m_VertexOf[i + kVertexAhead / 2]->GetFirstPolyEdge())
                __builtin_prefetch(my_edge_links::ScratchAt(first));
        if (i + kVertexAhead / 4 < nv)
            if (const GkPolyEdge* first = m_VertexOf[i + kVertexAhead / 4]->GetFirstPolyEdge())
                if ((size_t)(unsigned)first->GetScratch() < nh)
                    __builtin_prefetch(&m_Half[(unsigned)first->GetScratch()]);
        GkPolyVertex* v = m_VertexOf[i];
        m_Vert[i].p = v->GetPoint();
        m_Vert[i].first = -1;
        GkPolyEdge* first = v->GetFirstPolyEdge();
        if (!first)
            continue;
        if (v->HasAttributeSlot() && v->FindAttribute(GK_QUADRIC_VERTEX_ATTR_ID))
            return restore();
        const int f = index(first);
        if (f < 0)
            return restore();
        m_Vert[i].first = f;
        m_HadEdges[i] = 1;
        for (int x = f;;) {
            if (m_Half[x].v >= 0 || startOf[x] != v || ++placed > nh)
                return restore();
            m_Half[x].v = (int)i;
            x = m_Half[x].nextV;
            if (x == f)
                break;
        }
    }
    if (placed != nh)
        return restore();
    return true;
}

bool GkFlatQuadricRun::OnBorder(int v) const
{
    bool open = false;
    ForOutgoing(v, [&](int x) { open = open || Lamina(x) || Lamina(Prev(x)); });
    return open;
}

// GetOrCreateQuadricEdgeAttr on the arrays: the ring found for the edge, or
// -1 and 1001; with `create`, asked only for an edge whose ring has been
// looked for and found missing, a new ring made on it. What
// its cost is made of is taken now; Work makes the cost from it when it is
// asked for.
//
// Cost and Work are built into their callers: each runs several times for
// every collapse, and the registers a call saves and restores are a fair
// part of what they do.
inline __attribute__((always_inline)) long GkFlatQuadricRun::Cost(int h, int& ring, bool create)
{
    const int s = m_Half[h].v, e = End(h);
    const GkVector3d ps = m_Vert[s].p;
    const GkVector3d pe = m_Vert[e].p;
    double L = (pe - ps).LengthSquared();
    if (!m_bLengthCost) {
        const GkVector3d w = m_Vert[m_Half[Prev(h)].v].p;
        L += (ps - w).LengthSquared() + (pe - w).LengthSquared();
    }
    ring = create ? -1 : FindRing(h);
    if (ring < 0) {
        if (!create) {
            GK_DECIMATE_REPORT(1001);
            return 1001;
        }
        // The record is written once, whole; the fields below take their
        // values from the ends.
        ring = (int)m_Rings.size();
        my_ring made;
        made.error = 0.0;
        made.point = GkVector3d(0, 0, 0);
        made.sortIndex = 0;
        made.user = h;
        m_Rings.push_back(made);
        m_Half[h].ring = ring;
    }
    unsigned char held = 0;
    // Held borders are the rarer run: the costing's registers are laid out
    // for the other.
    if (__builtin_expect(m_dBoundaryFactor == 0.0, 0)) {
        const bool sHeld = HeldOnBorder(s), eHeld = HeldOnBorder(e);
        if (sHeld != eHeld)
            held = sHeld ? 1 : 2;
    }
    my_ring& r = m_Rings[ring];
    r.ends[0] = m_Vert[s].record;
    r.ends[1] = m_Vert[e].record;
    r.length = L;
    r.held = held;
    r.pending = 1;
    return 1000;
}

inline __attribute__((always_inline)) void GkFlatQuadricRun::Work(my_ring& ring) const
{
    const my_end_record& S = m_Ends[ring.ends[0]];
    const my_end_record& E = m_Ends[ring.ends[1]];
    const my_quadric& Qs = S.q;
    const my_quadric& Qe = E.q;
    const GkVector3d A[3] = {Qs.A[0] + Qe.A[0], Qs.A[1] + Qe.A[1], Qs.A[2] + Qe.A[2]};
    const GkVector3d b = Qs.b + Qe.b;
    const double c = Qs.c + Qe.c;
    const GkVector3d ps = S.p;
    const GkVector3d pe = E.p;
    GkVector3d v = pe;
    if (!my_quadric_optimum(A, b, v))
        v = my_quadric_value(A, b, c, ps) < my_quadric_value(A, b, c, pe) ? ps : pe;
    if (ring.held)
        v = ring.held == 1 ? ps : pe;
    double cost;
    if (m_bLengthCost)
        cost = gkos_Sqrt(ring.length);
    else
        cost = my_quadric_value(A, b, c, v) + ring.length / 1000.0;
    ring.error = cost;
    ring.point = v;
    ring.pending = 0;
}

// my_refresh_triangle on the arrays' corners, into the model's face.
bool GkFlatQuadricRun::Refresh(int f)
{
    GkVector3d p[3];
    Corners(f, p);
    int longest = 3;
    double best = 1e-12;
    for (int i = 0; i < 3; ++i) {
        const double length = (p[(i + 1) % 3] - p[i]).Length();
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    if (longest == 3)
        return false;
    const GkVector3d origin = p[longest];
    const GkVector3d direction = p[(longest + 1) % 3] - origin;
    if (direction.LengthSquared() < 1e-24)
        return false;
    double distance = 0.0;
    if (gkgu_LinePointDistance(origin, direction, p[(longest + 2) % 3], distance) != 1000 || !(distance > 1e-12))
        return false;
    GkVector3d u = p[1] - p[0];
    GkVector3d w = p[2] - p[0];
    if (u.LengthSquared() < 1e-24 || w.LengthSquared() < 1e-24)
        return false;
    if (u.Unitize() != 1000 || w.Unitize() != 1000)
        return false;
    GkVector3d normal = u * w;
    if (normal.LengthSquared() < 1e-24 || normal.Unitize() != 1000)
        return false;
    GkVector3d sum(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        sum = sum + p[i];
    GkPolyFace* face = m_FaceOf[f];
    my_face_cache::SetCentre(face, sum / 3.0);
    face->SetNormal(normal);
    face->SetMaxDeviation(0.0);
    m_Normal[f] = normal;
    m_State[f] = kCached;
    return true;
}

// The model's own normal of a face the arrays have moved: its corners'
// records take the arrays' points while it is worked out. A waiting face
// has its cache unset in the model first, as each move would have left it.
GkVector3d GkFlatQuadricRun::FaceNormalNow(int f, int recompute)
{
    GkPolyFace* face = m_FaceOf[f];
    if (m_State[f] == kWaiting)
        face->SetMaxDeviation(-1e20);
    GkPolyVertex* corner[3];
    GkVector3d kept[3];
    for (int k = 0; k < 3; ++k) {
        corner[k] = my_edge_links::Start(m_EdgeOf[3 * f + k]);
        kept[k] = corner[k]->GetPoint();
    }
    for (int k = 0; k < 3; ++k)
        corner[k]->SetPoint(m_Vert[m_Half[3 * f + k].v].p);
    const GkVector3d normal = face->GetNormal(recompute, 0);
    for (int k = 3; k-- > 0;)
        corner[k]->SetPoint(kept[k]);
    if (face->GetMaxDeviation() > -1e20) {
        m_State[f] = kCached;
        m_Normal[f] = my_face_cache::Normal(face);
    }
    return normal;
}

GkVector3d GkFlatQuadricRun::Binormal(int o)
{
    const int f = FaceOf(o);
    GkVector3d normal;
    if (m_State[f] == kCached)
        normal = m_Normal[f];
    else if (m_State[f] == kCallerUnset) {
        // The model caches what it works out: from then on the face reads
        // as any other cached face.
        GkPolyFace* face = m_FaceOf[f];
        normal = face->GetNormal(0, 0);
        if (face->GetMaxDeviation() > -1e20) {
            m_State[f] = kCached;
            m_Normal[f] = my_face_cache::Normal(face);
        }
    }
    else
        normal = FaceNormalNow(f, 0);
    return normal * (m_Vert[End(o)].p - m_Vert[m_Half[o].v].p);
}

int GkFlatQuadricRun::FoldsUnrefreshed(int f, int o, const GkVector3d& P, double tol) const
{
    GkVector3d p[3];
    Corners(f, p);
    // The largest size of the nine coordinates, two at a time. Only
    // compared and squared: -0 and +0 are alike. The order in which they
    // meet changes the outcome only where one is not a number, and such a
    // face fails the test of its normal below whatever the size.
    static_assert(sizeof(p) == 9 * sizeof(double), "nine packed coordinates");
    typedef long long my_bits __attribute__((vector_size(16)));
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(p);
    auto sizes = [raw](size_t k) {
        my_pair x;
        std::memcpy(&x, raw + k * sizeof x, sizeof x);
        const my_bits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
        return (my_pair)((my_bits)x & magnitude);
    };
    auto larger = [](my_pair a, my_pair b) { return a < b ? b : a; };
    const my_pair pairs = larger(larger(sizes(0), sizes(1)), larger(sizes(2), sizes(3)));
    const double size = std::max(std::max(pairs[0], pairs[1]), std::fabs(p[2].z));
    const GkVector3d u = p[1] - p[0], w = p[2] - p[0], t = p[2] - p[1];
    const double uu = u.LengthSquared(), ww = w.LengthSquared(), tt = t.LengthSquared();
    const double shortest = std::min(uu, std::min(ww, tt));
    const GkVector3d c = u * w;
    const double cc = c.LengthSquared();
    if (!(size < 1e100) || !(shortest > 1e-12) || !(shortest > 1e-18 * size * size) || !(cc > 1e-6 * uu * ww))
        return -1;
    // The test's value and margin both carry the length of the unscaled
    // normal c: compared as they are, they need neither its unit vector
    // (a root and three divisions in a row before the value) nor the root
    // of the margin. The far side's ends are corners of the face.
    const int k = o - 3 * f;
    const GkVector3d a = p[k];
    const GkVector3d d = p[k == 2 ? 0 : k + 1] - a;
    const GkVector3d q = P - a;
    const double length = gkos_Sqrt(cc);
    const double gap = q.Dot(c * d) - tol * length;
    if (!(gap * gap > 1e-18 * q.LengthSquared() * d.LengthSquared() * cc))
        return -1;
    return gap < 0.0 ? 1 : 0;
}

bool GkFlatQuadricRun::Folds(int v, const GkVector3d& P, double tol, bool& keeps)
{
    keeps = false;
    const int first = m_Vert[v].first;
    for (int x = first; x >= 0;) {
        const int f = FaceOf(x);
        if (!Vanishes(f)) {
            keeps = true;
            const int o = Next(x);
            const int told = m_State[f] == kWaiting ? FoldsUnrefreshed(f, o, P, tol) : -1;
            if (told == 1)
                return true;
            if (told == -1) {
                if (m_State[f] == kWaiting && !Refresh(f))
                    FaceNormalNow(f, 1);
                if (tol > (P - m_Vert[m_Half[o].v].p).Dot(Binormal(o)))
                    return true;
            }
        }
        x = m_Half[x].nextV;
        if (x == first)
            break;
    }
    return false;
}

// The far sides with both ends among the given corners, of the faces of
// the given edges that stay.
void GkFlatQuadricRun::FarSides(const ShortList<int>& fan, const ShortList<int>& corners,
                                ShortList<std::pair<int, int>>& sides) const
{
    auto among = [&corners](int c) {
        for (size_t i = 0; i < corners.size(); ++i)
            if (corners[i] == c)
                return true;
        return false;
    };
    sides.clear();
    for (size_t i = 0; i < fan.size(); ++i) {
        const int x = fan[i];
        if (Vanishes(FaceOf(x)))
            continue;
        const int o = Next(x);
        const int a = m_Half[o].v, b = End(o);
        if (!among(a) || !among(b))
            continue;
        sides.push_back(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
}

bool GkFlatQuadricRun::BreaksLink(int s, int e, bool sOpen, bool eOpen)
{
    ShortList<int> corners;
    bool lamina = false;
    for (size_t i = 0; i < m_B.size(); ++i)
        lamina = lamina || Lamina(m_B[i]);
    for (size_t i = 0; i < m_B.size(); ++i) {
        const int b = m_B[i];
        for (int x = Next(b); x != b; x = Next(x)) {
            const int v = m_Half[x].v;
            if (v != s && v != e)
                corners.push_back(v);
        }
    }
    bool shared = false;
    for (size_t i = 0; i < m_Near.size() && !shared; ++i)
        shared = std::find(corners.begin(), corners.end(), m_Near[i]) == corners.end();
    if ((sOpen && eOpen && !lamina) || shared)
        return true;
    ShortList<std::pair<int, int>> ss, se;
    // Both ends of a far side are next to its vertex, so a side at both s
    // and e has both ends next to both, and each such vertex that is not a
    // far corner of a vanishing face has failed the test above: only sides
    // between those corners can be shared. At s those are among the faces
    // the walk kept, in the order of the fan.
    FarSides(m_SidesAtS, corners, ss);
    if (ss.size() == 0)
        return false;
    m_Fan.clear();
    ForOutgoing(e, [&](int x) { m_Fan.push_back(x); });
    FarSides(m_Fan, corners, se);
    return my_share(ss, se, [](const std::pair<int, int>&) { return true; });
}

// GkPolyDecimate::SqueezeEdge on the arrays, step for step.
long GkFlatQuadricRun::Squeeze(int edge, my_ring* ring, int& squeezed)
{
    squeezed = 0;
    m_ChangedEdges.clear();
    m_ChangedRings.clear();
    if (Lamina(edge) && m_dBoundaryFactor == 0.0)
        return 1000;
    const GkVector3d P = ring->point;
    const double tol = m_pBrep->GetTolerance();
    const int s = m_Half[edge].v, e = End(edge);
    if (s < 0 || e < 0 || s == e) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    m_B.clear();
    m_F.clear();
    // The walks that find the edges between s and e also gather what the
    // link test asks of the two fans: the vertices next to e are stamped,
    // and those next to s found stamped are kept, so that each is looked
    // up once instead of against every one next to e. A stamp left by a
    // test that stopped earlier never equals a later one.
    if (++m_lStamp == 0) {
        std::fill(m_Mark.begin(), m_Mark.end(), 0u);
        m_lStamp = 1;
    }
    const unsigned stamp = m_lStamp;
    m_FromE.clear();
    m_Near.clear();
    bool sOpen = false, eOpen = false;
    ForOutgoing(e, [&](int x) {
        const int w = End(x);
        if (w == s)
            m_FromE.push_back(x);
        m_Mark[w] = stamp;
        eOpen = eOpen || Lamina(x);
        const int p = Prev(x);
        m_Mark[m_Half[p].v] = stamp;
        eOpen = eOpen || Lamina(p);
    });
    auto near = [&](int v) {
        if (m_Mark[v] == stamp && v != s && v != e)
            m_Near.push_back(v);
    };
    // The far side of each face at s runs from End(x) to the start of
    // Prev(x): a face whose far side has both ends next to e is kept for
    // the test of sides at both ends, as only its far side can join two
    // far corners of the vanishing faces, which are all next to e.
    m_SidesAtS.clear();
    ForOutgoing(s, [&](int x) {
        const int w = End(x);
        if (w == e)
            m_B.push_back(x);
        near(w);
        sOpen = sOpen || Lamina(x);
        const int p = Prev(x);
        const int u = m_Half[p].v;
        near(u);
        sOpen = sOpen || Lamina(p);
        if (m_Mark[w] == stamp && m_Mark[u] == stamp)
            m_SidesAtS.push_back(x);
    });
    for (size_t i = 0; i < m_FromE.size(); ++i)
        m_B.push_back(m_FromE[i]);
    m_lVanish[0] = m_lVanish[1] = -1;
    for (size_t i = 0; i < m_B.size(); ++i)
        if (!Vanishes(FaceOf(m_B[i]))) {
            if (m_F.size() < 2)
                m_lVanish[m_F.size()] = FaceOf(m_B[i]);
            m_F.push_back(FaceOf(m_B[i]));
        }
    // Nothing below changes the fans or the vanishing faces before the
    // faces are deleted: what the fold walks found kept holds till then.
    bool sKeeps = false, eKeeps = false;
    if (Folds(s, P, tol, sKeeps) || Folds(e, P, tol, eKeeps))
        return 1000;
    if (BreaksLink(s, e, sOpen, eOpen))
        return 1000;
    LinksChange();

    for (size_t i = 0; i < m_B.size(); ++i) {
        const int a = Next(m_B[i]), p = Prev(m_B[i]);
        const int aa = m_Half[a].ring, pa = m_Half[p].ring;
        Detach(a);
        Detach(p);
        if (!Lamina(a)) {
            const int aNext = m_Half[a].radNext;
            if (aa >= 0 && pa >= 0)
                Attach(aNext, aa);
            if (Lamina(p)) {
                MakeLamina(a);
            } else {
                const int pNext = m_Half[p].radNext;
                MakeLamina(a);
                MakeLamina(p);
                GlueSimple(aNext, pNext);
            }
            if (aa >= 0 && pa < 0 && FindRing(aNext) < 0)
                Attach(aNext, aa);
        } else {
            const int pNext = Radial(p);
            if (pa >= 0)
                Attach(pNext >= 0 ? pNext : p, pa);
            MakeLamina(p);
        }
    }
    const my_quadric& Qs = m_Ends[m_Vert[s].record].q;
    const my_quadric& Qe = m_Ends[m_Vert[e].record].q;
    my_quadric Q = Qs;
    for (int i = 0; i < 3; ++i)
        Q.A[i] = Qs.A[i] + Qe.A[i];
    Q.b = Qs.b + Qe.b;
    Q.c = Qs.c + Qe.c;
    for (size_t i = 0; i < m_F.size(); ++i) {
        const int f = m_F[i];
        for (int k = 0; k < 3; ++k) {
            const int h = 3 * f + k;
            MakeLamina(h);
            if (m_Half[h].v >= 0)
                RemoveFromVertex(h);
            Detach(h);
        }
        m_State[f] = kDeleted;
    }
    int survivor = -1;
    if (sKeeps && eKeeps) {
        while (m_Vert[e].first >= 0) {
            const int h = m_Vert[e].first;
            RemoveFromVertex(h);
            AddToVertex(s, h);
        }
        survivor = s;
    } else if (sKeeps) {
        survivor = s;
    } else if (eKeeps) {
        survivor = e;
    }
    if (survivor >= 0) {
        // Room for every survivor was made before the run: the records
        // named by waiting rings stay where they are.
        m_Vert[survivor].record = (uint32_t)m_Ends.size();
        m_Ends.push_back(my_end_record{Q, P});
        m_Vert[survivor].p = P;
        auto visit = [&](int x) {
            const int xa = m_Half[x].ring;
            if (xa < 0)
                return;
            __builtin_prefetch(&m_Rings[xa], 1);
            for (int r = Radial(x); r >= 0 && r != x; r = Radial(r))
                Detach(r);
            m_ChangedEdges.push_back(x);
            m_ChangedRings.push_back(xa);
        };
        // An edge and the one before it share their face.
        ForOutgoing(survivor, [&](int x) {
            const int f = FaceOf(x);
            if (m_State[f] != kDeleted)
                m_State[f] = kWaiting;
            visit(x);
            visit(Prev(x));
        });
    }
    squeezed = 1;
    return 1000;
}

long GkFlatQuadricRun::Collapse()
{
    long status;
    // Quadrics from the face planes and the constraint planes of open,
    // hard and silhouette edges, in the order the model's walk adds them.
    // One record for each vertex and one for each survivor to come: fewer
    // collapses than vertices are ever made.
    m_Ends.reserve(2 * m_Vert.size() + 1);
    m_Ends.resize(m_Vert.size());
    for (size_t i = 0; i < m_Vert.size(); ++i) {
        m_Ends[i].p = m_Vert[i].p;
        m_Vert[i].record = (uint32_t)i;
    }
    m_Mark.assign(m_Vert.size(), 0u);
    my_big_vector<unsigned char> has(m_Vert.size(), 0);
    auto count = [&](int v) {
        if (!has[v]) {
            has[v] = 1;
            ++m_lCounted;
        }
    };
    const int nf = (int)m_FaceOf.size();
    const unsigned char* const hardOf = m_Hard.Values();
    const unsigned char allHard = m_Hard.Same();
    // The quadric records a face adds to lie anywhere in their array.
    const int kAhead = 8;
    for (int f = 0; f < nf; ++f) {
        if (f + kAhead < nf)
            for (int k = 0; k < 3; ++k)
                my_prefetch_aligned<sizeof(my_quadric), 1>(&m_Ends[m_Half[3 * (f + kAhead) + k].v].q);
        GkVector3d p[3];
        Corners(f, p);
        const GkVector3d P0 = p[0], P1 = p[1], P2 = p[2];
        GkVector3d u = P1 - P0;
        const GkVector3d w = P2 - P0;
        GkVector3d d = u;
        if (d.Unitize() != 1000) {
            u = GkVector3d(1, 0, 0);
            d = u;
        }
        GkVector3d normal = d * w;
        if (normal.Unitize() != 1000) {
            GkVector3d wu = w;
            normal = wu.Unitize() == 1000 ? d * wu : GkVector3d(0, 0, 1);
            if (normal.Unitize() != 1000)
                normal = GkVector3d(0, 0, 1);
        }
        const double area = u.Length() * (w - w.Dot(d) * d).Length() / 2.0;
        const my_plane plane(normal, area);
        for (int k = 0; k < 3; ++k) {
            const int h = 3 * f + k;
            const int s = m_Half[h].v;
            count(s);
            if (Lamina(h) || (hardOf ? hardOf[h] : allHard) || (m_bView && m_Decimator.TestSilhouetteEdge(m_EdgeOf[h]) == 1)) {
                const int e = End(h);
                const GkVector3d start = m_Vert[s].p;
                const GkVector3d end = m_Vert[e].p;
                const double L = (end - start).LengthSquared();
                GkVector3d m = m_EdgeOf[h]->ComputeBinormal();
                if ((status = m.Unitize()) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                count(e);
                const my_plane constraint(m, L);
                plane.AddTo(m_Ends[e].q, end);
                constraint.AddTo(m_Ends[e].q, end);
                constraint.AddTo(m_Ends[s].q, start);
            }
            plane.AddTo(m_Ends[s].q, m_Vert[s].p);
        }
    }
    // Costs of one record per radial ring, made on the first edge of the
    // ring in the model's order.
    const int nh = (int)m_Half.size();
    m_Rings.reserve(nh / 2 + 1);
    GkExtent1d range;
    // A ring's cost reads its radial neighbour and its ends' records, all
    // anywhere in their arrays: fetched in two stages ahead.
    // Rings are made here only, each on the first of its edges in order:
    // an edge with one radial partner has its ring already exactly when
    // the partner comes first, which the numbers tell without a walk.
    // Longer radial rings are looked through.
    auto made = [this](int h) {
        const Half& x = m_Half[h];
        if (x.radNext == h)
            return false;
        if (x.radNext == x.radPrev && m_Half[x.radNext].radNext == h)
            return x.radNext < h;
        return FindRing(h) >= 0;
    };
    for (int h = 0; h < nh; ++h) {
        if (h + 2 * kAhead < nh) {
            const Half& x = m_Half[h + 2 * kAhead];
            __builtin_prefetch(&m_Half[x.radNext]);
            __builtin_prefetch(&m_Vert[x.v]);
            __builtin_prefetch(&m_Vert[m_Half[Next(h + 2 * kAhead)].v]);
        }
        // Fetched for an edge whose partner comes later (a guess for longer
        // radial rings, which only costs time).
        if (h + kAhead < nh) {
            const int g = h + kAhead;
            if (m_Half[g].radNext >= g) {
                my_prefetch_aligned<sizeof(my_end_record)>(&m_Ends[m_Vert[m_Half[g].v].record]);
                my_prefetch_aligned<sizeof(my_end_record)>(&m_Ends[m_Vert[End(g)].record]);
            }
        }
        if (made(h))
            continue;
        // No ring yet: Cost makes one without looking again.
        int ring = -1;
        if ((status = Cost(h, ring, true)) != 1000)
            return status;
        my_ring& r = m_Rings[ring];
        Work(r);
        if (r.error > 1e12)
            r.error = 1e12;
        else if (r.error < -1e12)
            r.error = -1e12;
        range.AddValue(r.error);
    }
    if (m_Rings.empty())
        return 1000;
    const double cmin = range.GetMin(), cmax = range.GetMax();
    const double low = cmin - 1e-12, high = cmax + (cmax - cmin);
    auto inRange = [low, high](double c) { return c >= low && c <= high; };
    my_flat_queue queue(m_Rings.data(), true), overflow(m_Rings.data(), false);
    queue.Expect(m_Rings.size());
    queue.ExpectAdded(m_Rings.size());
    overflow.ExpectAdded(m_Rings.size());
    for (my_ring& r : m_Rings) {
        r.sortIndex = kNotInBatch;
        if (!(m_dMaximumError > 0.0 && r.error > m_dMaximumError))
            queue.Add(&r);
    }
    queue.Filled();
    overflow.Filled(&queue);
    // Nothing from here to the collapses reads a face's cache (the costs
    // and the queue do not): a face whose cache is unset now is the
    // caller's and keeps the plain cache rules. Taken after the queue's
    // first filling, the faces' normals go into the block its sorting has
    // just released.
    m_State.resize(nf);
    m_Normal.resize(nf);
    for (int f = 0; f < nf; ++f) {
        if (f + 2 * kAhead < nf)
            my_prefetch_record<sizeof(GkPolyFace)>(m_FaceOf[f + 2 * kAhead]);
        const bool cached = m_FaceOf[f]->GetMaxDeviation() > -1e20;
        m_State[f] = cached ? kCached : kCallerUnset;
        m_Normal[f] = cached ? my_face_cache::Normal(m_FaceOf[f]) : GkVector3d(0, 0, 0);
    }

    unsigned long collapses = 0;
    bool stopped = false;
    std::vector<my_ring*> batch;
    batch.reserve(500);
    // Built into both places that put a record back, as the queue's adding.
    auto requeue = [&](my_ring* r) __attribute__((always_inline)) {
        r->sortIndex = kNotInBatch;
        if (inRange(r->error))
            queue.Add(r);
        else
            overflow.Add(r);
    };
    // A cost that is NaN (points not finite, or quadrics that overflowed)
    // ranks with nothing: its record is put back each time it is taken, into
    // the overflow. Once every record the last drain moved has come back so
    // and nothing else was taken, only such records are left, and the run
    // ends where it would otherwise take them for ever.
    const size_t kUncounted = ~(size_t)0;
    size_t drained = kUncounted, nanBack = 0;
    bool onlyNaN = false;
    while (!stopped && (!queue.Empty() || !overflow.Empty())) {
        batch.clear();
        while (batch.size() < 100 && (!queue.Empty() || !overflow.Empty())) {
            if (queue.Empty()) {
                if (drained == nanBack) {
                    onlyNaN = true;
                    break;
                }
                drained = 0;
                nanBack = 0;
                overflow.Drain([&](my_ring* r) __attribute__((always_inline)) {
                    Resolve(*r);
                    queue.Add(r);
                    ++drained;
                });
            }
            my_flat_entry entry = queue.Take([this](const my_ring* next) { PrefetchWork(next); });
            Resolve(*entry.ring);
            if (entry.ring->error <= entry.key) {
                batch.push_back(entry.ring);
                drained = kUncounted;
            } else {
                if (std::isnan(entry.ring->error))
                    ++nanBack;
                else
                    drained = kUncounted;
                requeue(entry.ring);
            }
        }
        // Records taken before the last drain may still wait in the batch:
        // they are made first, and the queues are counted again after them.
        if (onlyNaN && batch.empty())
            break;
        onlyNaN = false;
        if (batch.empty())
            continue;
        drained = kUncounted;
        // Every record of a batch is one taken from the queues, none empty.
        if (batch.size() > 1)
            my_sort_rings(batch.data(), 0, (unsigned long)batch.size() - 1);
        for (unsigned long i = 0; i < batch.size(); ++i)
            batch[i]->sortIndex = i;
        const double bmax = queue.Empty() && overflow.Empty() ? 1e20 : batch.back()->error;
        // The collapses of a batch lie anywhere in the arrays: the records
        // of the next few are fetched while this one is made, in stages,
        // as each stage reads what the one before fetched. Only time
        // depends on it: a record moved in the batch meanwhile is fetched
        // for nothing.
        // Many records of a batch have lost their edges to earlier
        // collapses: the walks are kept for the records that still have
        // one, and step only as one of those is made.
        auto userAt = [&batch](unsigned long j) { return j < batch.size() && batch[j] ? batch[j]->user : -1; };
        unsigned long ahead = 0;
        auto startNext = [&](FanWalk& walk) {
            while (ahead < batch.size() && userAt(ahead) < 0)
                ++ahead;
            StartFans(userAt(ahead), walk);
            ++ahead;
        };
        FanWalk walks[kFanSteps];
        for (unsigned long j = 0; j < kFanSteps; ++j)
            startNext(walks[j]);
        unsigned long slot = 0;
        for (unsigned long i = 0; i < batch.size(); ++i) {
            my_ring* A = batch[i];
            if (!A || A->user < 0)
                continue;
            int u;
            if ((u = userAt(ahead + 1)) >= 0)
                __builtin_prefetch(&m_Half[u]);
            if ((u = userAt(ahead)) >= 0)
                PrefetchEnds(u);
            for (unsigned long d = 1; d < kFanSteps; ++d)
                StepFans(walks[(slot + d) % kFanSteps]);
            startNext(walks[slot]);
            slot = (slot + 1) % kFanSteps;
            if ((m_dRatio != 0.0 && m_lCounted && (double)collapses / (double)m_lCounted >= m_dRatio) ||
                (m_bLengthCost && A->error > m_dMaximumError)) {
                stopped = m_dRatio != 0.0 && m_lCounted && (double)collapses / (double)m_lCounted >= m_dRatio;
                break;
            }
            int squeezed = 0;
            if ((status = Squeeze(A->user, A, squeezed)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            if (!squeezed) {
                A->sortIndex = kNotInBatch;
                continue;
            }
            ++collapses;
            for (size_t j = 0; j < m_ChangedEdges.size(); ++j) {
                my_ring* Aj = &m_Rings[m_ChangedRings[j]];
                int again = -1;
                if ((status = Cost(m_ChangedEdges[j], again, false)) != 1000 || &m_Rings[again] != Aj) {
                    GK_DECIMATE_REPORT(1001);
                    return 1001;
                }
                const unsigned long k = Aj->sortIndex;
                if (k == kNotInBatch || k <= i || k >= batch.size())
                    continue;
                Resolve(*Aj);
                if (Aj->error < bmax) {
                    unsigned long from = k, upto = k;
                    my_move_into_place(batch, k, i, my_compare_rings, from, upto);
                    for (unsigned long m = from; m <= upto; ++m)
                        if (batch[m])
                            batch[m]->sortIndex = m;
                } else {
                    batch.erase(batch.begin() + (long)k);
                    for (unsigned long m = k; m < batch.size(); ++m)
                        if (batch[m] && batch[m]->sortIndex != kNotInBatch)
                            batch[m]->sortIndex = batch[m]->sortIndex - 1;
                    requeue(Aj);
                }
            }
        }
    }
    return 1000;
}

long GkFlatQuadricRun::WriteBack()
{
    // A run that failed while it gathered the quadrics has changed nothing
    // and has not yet taken the faces' states.
    if (m_State.size() != m_FaceOf.size())
        m_State.assign(m_FaceOf.size(), kCached);
    long result = 1000;
    // Each face's edges get their links, and a deleted face then goes at
    // once, while its records are still in the cache; releasing faces in
    // the model's order rather than the collapses' walks their memory
    // once. The links only name other records, and a deleted face's edges
    // are linked to nothing, so each deletion finds what it would after
    // all links were written. The records of the faces ahead are fetched
    // in stages, each reading what the stage before fetched.
    const size_t nf = m_FaceOf.size();
    const size_t kAhead = 16;
    for (size_t f = 0; f < nf; ++f) {
        if (f + kAhead < nf) {
            const size_t g = f + kAhead;
            for (int k = 0; k < 3; ++k)
                my_prefetch_record<sizeof(GkPolyEdge)>(m_EdgeOf[3 * g + k]);
            if (m_State[g] == kDeleted)
                my_prefetch_record<sizeof(GkPolyFace)>(m_FaceOf[g]);
        }
        if (f + kAhead / 2 < nf) {
            const size_t g = f + kAhead / 2;
            if (m_State[g] == kDeleted) {
                if (const GkTopology* loop = m_FaceOf[g]->GetList())
                    my_prefetch_record<sizeof(GkPolyLoop)>(loop);
            } else {
                for (int k = 0; k < 3; ++k) {
                    const Half& x = m_Half[3 * g + k];
                    __builtin_prefetch(&m_VertexOf[x.v]);
                    __builtin_prefetch(&m_EdgeOf[x.nextV]);
                    __builtin_prefetch(&m_EdgeOf[x.prevV]);
                    __builtin_prefetch(&m_EdgeOf[x.radNext]);
                    __builtin_prefetch(&m_EdgeOf[x.radPrev]);
                }
            }
        }
        const bool deleted = m_State[f] == kDeleted;
        for (size_t h = 3 * f; h < 3 * f + 3; ++h) {
            GkPolyEdge* e = m_EdgeOf[h];
            e->SetScratch(m_Scratch[h]);
            if (deleted)
                continue;
            const Half& x = m_Half[h];
            my_edge_links::Start(e) = m_VertexOf[x.v];
            my_edge_links::NextAtV(e) = m_EdgeOf[x.nextV];
            my_edge_links::PrevAtV(e) = m_EdgeOf[x.prevV];
            my_edge_links::RadialNext(e) = m_EdgeOf[x.radNext];
            my_edge_links::RadialPrev(e) = m_EdgeOf[x.radPrev];
        }
        if (deleted) {
            // The model's deletion of the face, without gathering its loops
            // and edges into lists first: it is a plain triangle, its one
            // loop's edges are its three, in their order, and no record
            // written links to them.
            gkpoly_DeleteBareTriangle(m_pBrep, m_FaceOf[f], &m_EdgeOf[3 * f]);
        }
    }
    // The same for the vertices: a lone one goes once its record is written.
    for (size_t i = 0; i < m_Vert.size(); ++i) {
        if (i + kAhead < m_Vert.size()) {
            my_prefetch_record<sizeof(GkPolyVertex)>(m_VertexOf[i + kAhead]);
            if (m_Vert[i + kAhead].first >= 0)
                __builtin_prefetch(&m_EdgeOf[m_Vert[i + kAhead].first]);
        }
        GkPolyVertex* v = m_VertexOf[i];
        my_vertex_links::First(v) = m_Vert[i].first >= 0 ? m_EdgeOf[m_Vert[i].first] : nullptr;
        v->SetPoint(m_Vert[i].p);
        if (m_HadEdges[i] && m_Vert[i].first < 0) {
            const long status = m_pBrep->DeleteStandalonePolyVertex(v);
            if (status != 1000 && result == 1000)
                result = status;
        }
    }
    // Moved faces get their normals from their final corners, in the
    // model's face order, as a run on the model leaves them. The arrays
    // name each one's edge and corner records, fetched ahead with the face;
    // its loop is named only by the face.
    std::vector<int> waiting;
    for (size_t f = 0; f < nf; ++f)
        if (m_State[f] == kWaiting)
            waiting.push_back((int)f);
    const size_t kFacesAhead = 8;
    for (size_t i = 0; i < waiting.size(); ++i) {
        if (i + kFacesAhead < waiting.size()) {
            const int g = waiting[i + kFacesAhead];
            my_prefetch_record<sizeof(GkPolyFace)>(m_FaceOf[g]);
            for (int k = 0; k < 3; ++k) {
                my_prefetch_record<sizeof(GkPolyEdge)>(m_EdgeOf[3 * g + k]);
                my_prefetch_record<sizeof(GkPolyVertex)>(m_VertexOf[m_Half[3 * g + k].v]);
            }
        }
        if (i + kFacesAhead / 2 < waiting.size())
            if (const GkTopology* loop = m_FaceOf[waiting[i + kFacesAhead / 2]]->GetList())
                my_prefetch_record<sizeof(GkPolyLoop)>(loop);
        GkPolyFace* face = m_FaceOf[waiting[i]];
        face->SetMaxDeviation(-1e20);
        if (!my_refresh_triangle(face))
            face->GetNormal(1, 0);
    }
    return result;
}

long GkFlatQuadricRun::Run()
{
    if (m_dBoundaryFactor == 0.0)
        m_Border.assign(m_Vert.size(), 0u);
    const long status = Collapse();
    const long written = WriteBack();
    if (status != 1000)
        return status;
    if (written != 1000)
        GK_DECIMATE_REPORT(written);
    return written;
}

} // namespace

// A point not finite gives every cost and every plane near it as NaN, which
// ranks with nothing: the runs kept such a point where it was, or stopped
// half done, and answered as if the model had been sound. Every mode of
// decimation refuses such a model before it changes anything.
static int my_has_point_not_finite(const GkPolyBrep* brep)
{
    int found = 0;
    gkpoly_WalkList(brep ? brep->GetVertexList() : nullptr, [&found](GkTopology* v) {
        const GkVector3d& p = static_cast<GkPolyVertex*>(v)->GetPoint();
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            found = 1;
    });
    return found;
}

long GkPolyDecimate::DoQuadricDecimation(GkVector3d* view, int viewIsDirection)
{
    if (my_has_point_not_finite(m_pBrep)) {
        GK_DECIMATE_REPORT(1007);
        return 1007;
    }
    m_pView = view;
    m_bViewIsDirection = viewIsDirection;
    long status;
    if (view) {
        m_sView = *view;
        if (viewIsDirection && (status = m_sView.Unitize()) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    }
    // A model of plain triangles runs over arrays read from it once; one
    // that reads as such has no face to triangulate.
    {
        const my_block_scope blocks;
        for (int pass = 0; pass < 2; ++pass) {
            GkFlatQuadricRun flat(*this, m_pBrep, m_dReductionRatio, m_dMaximumError, m_bLengthCost,
                                  m_dBoundaryVertexFactor, view != nullptr);
            if (flat.Read())
                return flat.Run();
            if (pass == 0)
                my_triangulate_large_faces(m_pBrep);
        }
    }
    GkTA<GkPolyFace*> faces(0, nullptr, 0);

    // The run's records live in its blocks; on every way out the faces whose
    // normals still wait get them, and the records are detached and
    // destroyed before the blocks go.
    GkQuadricRun run;
    struct RunEnd {
        GkPolyBrep* brep;
        GkQuadricRun*& slot;
        ~RunEnd()
        {
            if (slot)
                slot->RefreshAll(brep);
            slot = nullptr;
        }
    } runEnd{m_pBrep, m_pQuadricRun};
    m_pQuadricRun = &run;
    GkTA<GkAttribute*> made(0, nullptr, 0);
    QuadricRunGuard guard(m_pBrep, made);


    // Quadrics from the face planes and the constraint planes of open,
    // hard and silhouette edges.
    unsigned long counted = 0;
    auto quadricOf = [&](GkPolyVertex* v) -> GkQuadricVertexAttr* {
        GkQuadricVertexAttr* q = my_find<GkQuadricVertexAttr>(v, GK_QUADRIC_VERTEX_ATTR_ID);
        if (q)
            return q;
        q = run.MakeVertexRecord(v->GetContext());
        made.Add(q);
        v->AddAttribute(q);
        ++counted;
        return q;
    };
    m_pBrep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d normal, centroid;
        double area = 0.0;
        if ((status = GetTriangularFaceData(faces[i], normal, centroid, area)) != 1000)
            return status;
        GkPolyEdge* buffer[16];
        GkTA<GkPolyEdge*> edges(16, buffer, 0);
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* x = edges[k];
            GkQuadricVertexAttr* qs = quadricOf(x->GetStartVertex());
            if (!qs) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            if (x->IsLamina() || x->GetLongValue() == kHardEdge || TestSilhouetteEdge(x) == 1) {
                const GkVector3d start = my_start_point(x);
                const GkVector3d end = my_end_point(x);
                const double L = (end - start).LengthSquared();
                GkVector3d m = x->ComputeBinormal();
                if ((status = m.Unitize()) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                GkQuadricVertexAttr* qe = quadricOf(my_end_vertex(x));
                if (!qe) {
                    GK_DECIMATE_REPORT(1006);
                    return 1006;
                }
                qe->AddWeightedTriangle(normal, end, area);
                qe->AddWeightedTriangle(m, end, L);
                qs->AddWeightedTriangle(m, start, L);
            }
            qs->AddWeightedTriangle(normal, my_start_point(x), area);
        }
        // Nothing before the collapses reads this face's cache again.
        run.NoteIfUnset(faces[i]);
    }

    // Costs of one attribute per radial ring.
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    m_pBrep->GetPolyEdges(edges);
    std::vector<GkQuadricEdgeAttr*> attributes;
    attributes.reserve(edges.GetSize() / 2 + 1);
    GkExtent1d range;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* x = edges[i];
        if (FindAttributeOnAnyEdge(x))
            continue;
        GkQuadricEdgeAttr* created = nullptr;
        GkQuadricEdgeAttr* a = GetOrCreateQuadricEdgeAttr(x, created);
        if (!a)
            return 1006;
        if (a->GetError() > 1e12)
            a->SetError(1e12);
        else if (a->GetError() < -1e12)
            a->SetError(-1e12);
        if (created) {
            made.Add(created);
            attributes.push_back(created);
        }
        range.AddValue(a->GetError());
    }
    if (attributes.empty())
        return 1000;
    const double cmin = range.GetMin(), cmax = range.GetMax();
    const double low = cmin - 1e-12, high = cmax + (cmax - cmin);
    auto inRange = [low, high](double c) { return c >= low && c <= high; };
    CostQueue queue, overflow;
    queue.Reserve(attributes.size());
    for (GkQuadricEdgeAttr* a : attributes) {
        a->SetSortIndex(kNotInBatch);
        if (!(m_dMaximumError > 0.0 && a->GetError() > m_dMaximumError))
            queue.Add(a);
    }

    run.BeginCollapses();

    unsigned long collapses = 0;
    bool stopped = false;
    std::vector<GkQuadricEdgeAttr*> batch;
    batch.reserve(500);
    GkTA<GkPolyEdge*> changedEdges(0, nullptr, 0);
    GkTA<GkQuadricEdgeAttr*> changedAttributes(0, nullptr, 0);
    auto requeue = [&](GkQuadricEdgeAttr* a) {
        a->SetSortIndex(kNotInBatch);
        if (inRange(a->GetError()))
            queue.Add(a);
        else
            overflow.Add(a);
    };
    while (!stopped && (!queue.Empty() || !overflow.Empty())) {
        batch.clear();
        while (batch.size() < 100 && (!queue.Empty() || !overflow.Empty())) {
            if (queue.Empty()) {
                while (!overflow.Empty())
                    queue.Add(overflow.Take().attribute);
            }
            QueueEntry entry = queue.Take();
            GkQuadricEdgeAttr* a = entry.attribute;
            if (a->GetError() <= entry.key)
                batch.push_back(a);
            else
                requeue(a);
        }
        if (batch.empty())
            continue;
        status = gkgu_QuickSort(reinterpret_cast<void**>(batch.data()), (unsigned long)batch.size(),
                                my_compare_edges);
        if (status != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < batch.size(); ++i)
            batch[i]->SetSortIndex(i);
        const double bmax = queue.Empty() && overflow.Empty() ? 1e20 : batch.back()->GetError();
        for (unsigned long i = 0; i < batch.size(); ++i) {
            GkQuadricEdgeAttr* A = batch[i];
            if (!A)
                continue;
            GkPolyEdge* edge = static_cast<GkPolyEdge*>(my_first_user(A));
            if (!edge)
                continue;
            if ((m_dReductionRatio != 0.0 && counted && (double)collapses / (double)counted >= m_dReductionRatio) ||
                (m_bLengthCost && A->GetError() > m_dMaximumError)) {
                stopped = m_dReductionRatio != 0.0 && counted &&
                          (double)collapses / (double)counted >= m_dReductionRatio;
                break;
            }
            int squeezed = 0;
            if ((status = SqueezeEdge(edge, A, squeezed, changedEdges, changedAttributes)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            if (!squeezed) {
                A->SetSortIndex(kNotInBatch);
                continue;
            }
            ++collapses;
            // The survivor's quadric, which the collapse remembered, holds
            // while the changed costs are worked out again.
            struct Forget {
                GkQuadricRun& run;
                ~Forget() { run.Remember(nullptr, nullptr); }
            } forget{run};
            for (unsigned long j = 0; j < changedEdges.GetSize(); ++j) {
                GkQuadricEdgeAttr* Aj = changedAttributes[j];
                GkQuadricEdgeAttr* created = nullptr;
                GkQuadricEdgeAttr* again = GetOrCreateQuadricEdgeAttr(changedEdges[j], created);
                if (again != Aj) {
                    if (created)
                        made.Add(created);
                    GK_DECIMATE_REPORT(1001);
                    return 1001;
                }
                const unsigned long k = Aj->GetSortIndex();
                if (k == kNotInBatch || k <= i || k >= batch.size())
                    continue;
                if (Aj->GetError() < bmax) {
                    unsigned long from = k, upto = k;
                    my_move_into_place(batch, k, i, my_compare_edges, from, upto);
                    for (unsigned long m = from; m <= upto; ++m)
                        if (batch[m])
                            batch[m]->SetSortIndex(m);
                } else {
                    batch.erase(batch.begin() + (long)k);
                    for (unsigned long m = k; m < batch.size(); ++m)
                        if (batch[m] && batch[m]->GetSortIndex() != kNotInBatch)
                            batch[m]->SetSortIndex(batch[m]->GetSortIndex() - 1);
                    requeue(Aj);
                }
            }
        }
    }
    return 1000;
}

// ---- minimum edge length -------------------------------------------------------------

namespace {

// The weight of a vertex rides in the sort index of its measured-decimation
// record: the number of input vertices merged into it.
GkDecimateVertexAttr* my_weight(GkPolyVertex* v)
{
    GkDecimateVertexAttr* a = my_find<GkDecimateVertexAttr>(v, GK_DECIMATE_VERTEX_ATTR_ID);
    if (a)
        return a;
    a = new (*v->GetContext()) GkDecimateVertexAttr(GK_DECIMATE_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
    if (a) {
        a->SetSortIndex(1);
        // A refused attachment leaves the vertex without the weight: it is
        // no one's but this function's.
        try {
            v->AddAttribute(a);
        } catch (...) {
            delete a;
            throw;
        }
    }
    return a;
}

// The sewing of the whole-model operations lands with them; until then the
// re-sewing after deleted faces answers that it could not run.
long my_sew_open_edges(GkPolyBrep*)
{
    return 1001;
}

void my_empty_entry(GkTA<GkPolyEdge*>& list, GkPolyEdge* edge)
{
    if (!edge)
        return;
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == edge)
            list[i] = nullptr;
}

} // namespace

long GkPolyDecimate::DoMinimumEdgeLengthDecimation(double minimumLength, double)
{
    if (my_has_point_not_finite(m_pBrep)) {
        GK_DECIMATE_REPORT(1007);
        return 1007;
    }
    // The weights stay on the vertices for the caller; a weight whose vertex
    // went with a degenerate face the run squeezed or deleted has no user
    // left, and nobody could reach it after the run: it is released on every
    // way out.
    struct Orphans {
        std::unordered_set<GkDecimateVertexAttr*> weights;
        ~Orphans()
        {
            GkTA<GkAObject*> users(0, nullptr, 0);
            for (GkDecimateVertexAttr* w : weights) {
                w->GetUsers(users);
                if (!users.GetSize())
                    delete w;
            }
        }
    } orphans;
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    m_pBrep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkDecimateVertexAttr* w = my_weight(vertices[i]);
        if (!w) {
            GK_DECIMATE_REPORT(1006);
            return 1006;
        }
        orphans.weights.insert(w);
        w->SetSortIndex(1);
    }
    GkPolyEdge* buffer[512];
    GkTA<GkPolyEdge*> candidates(512, buffer, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    long status;
    double limit = minimumLength / 1000.0;
    for (int pass = 0; pass < 3; ++pass) {
        limit *= 10.0;
        candidates.ReSet();
        m_pBrep->GetPolyFaces(faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            faces[f]->GetPolyEdges(edges);
            GkPolyEdge* shortest = nullptr;
            double shortLength = 0.0, longLength = 0.0;
            for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                const double length = edges[k]->Length();
                if (!shortest || length < shortLength) {
                    shortest = edges[k];
                    shortLength = length;
                }
                if (length > longLength)
                    longLength = length;
            }
            if (!shortest || !(shortLength < limit || longLength / 20.0 > shortLength))
                continue;
            shortest->GetAllRadials(ring);
            bool listed = false;
            for (unsigned long r = 0; r < ring.GetSize() && !listed; ++r)
                for (unsigned long c = 0; c < candidates.GetSize() && !listed; ++c)
                    listed = candidates[c] == ring[r];
            if (!listed)
                candidates.Add(shortest);
        }
        for (unsigned long c = 0; c < candidates.GetSize(); ++c) {
            GkPolyEdge* E = candidates[c];
            if (!E || E->Length() > limit)
                continue;
            GkPolyVertex* s = E->GetStartVertex();
            GkPolyVertex* e = E->GetEndVertex();
            GkPolyEdge* R = E->GetRadial();
            // A short edge on an open border ends the run; the weights stay
            // on the vertices as they do after a run that completes.
            if (!R) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            my_empty_entry(candidates, R);
            GkPolyFace* F1 = E->GetPolyFace();
            GkPolyFace* F2 = R->GetPolyFace();
            GkDecimateVertexAttr* ws = my_weight(s);
            GkDecimateVertexAttr* we = my_weight(e);
            if (!ws || !we) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            const double a = (double)ws->GetSortIndex(), b = (double)we->GetSortIndex();
            const GkVector3d P = (a * s->GetPoint() + b * e->GetPoint()) / (a + b);
            if (!m_pBrep->CanSqueezeEdge(E, P))
                continue;
            // A closed manifold stays one: no collapse that puts three faces
            // on an edge, folds two back to back or pinches the shell.
            GkPolyEdge* bBuffer[16];
            GkTA<GkPolyEdge*> between(16, bBuffer, 0);
            GkPolyFace* fBuffer[16];
            GkTA<GkPolyFace*> vanishing(16, fBuffer, 0);
            my_between_and_vanishing(s, e, between, vanishing);
            if (my_breaks_link(s, e, between, vanishing))
                continue;
            s->SetPoint(P);
            ws->SetSortIndex(ws->GetSortIndex() + we->GetSortIndex());
            // The merged-away vertex's record would outlive it with no user.
            e->RemoveAttribute(we, 1);
            orphans.weights.erase(we);
            delete we;
            if ((status = m_pBrep->SqueezeEdge(E, s, 1)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            GkPolyFace* squeezing[2] = {F1, F2};
            for (int k = 0; k < 2; ++k) {
                // Squeezing leaves the faces standing, with one side fewer.
                if (!squeezing[k] || (k == 1 && squeezing[1] == squeezing[0]))
                    continue;
                squeezing[k]->GetPolyEdges(edges);
                if (edges.GetSize() < 2)
                    continue;
                int squeezed = 0;
                GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
                if ((status = m_pBrep->SqueezeFaceIfDegenerate(squeezing[k], s->GetTolerance(), squeezed, e1, e2,
                                                               r1, r2)) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                my_empty_entry(candidates, e1);
                my_empty_entry(candidates, e2);
            }
        }
    }
    unsigned long deleted = 0;
    m_pBrep->GetPolyFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        if (!faces[f]->IsDegenerate(0))
            continue;
        if ((status = m_pBrep->DeletePolyFace(faces[f])) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        ++deleted;
    }
    if (deleted && (status = my_sew_open_edges(m_pBrep)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- measured decimation -------------------------------------------------------------

namespace {

const long kNotListed = 99999999L;
const unsigned long kWindow = 300;

// Ascending vertex distance; nulls after everything.
int my_compare(const void* a, const void* b)
{
    return my_compare_by<GkDecimateVertexAttr, &GkDecimateVertexAttr::GetVertexDistance>(a, b);
}

// Reorders directed edges into a chain, each starting where the one before ends.
long my_sort_poly_edges(GkTA<GkPolyEdge*>& edges)
{
    const unsigned long n = edges.GetSize();
    for (unsigned long i = 1; i + 1 < n; ++i) {
        GkPolyVertex* end = edges[i - 1]->GetEndVertex();
        unsigned long k = i;
        while (k < n && edges[k]->GetStartVertex() != end)
            ++k;
        if (k == n)
            return 1001;
        GkPolyEdge* t = edges[i];
        edges[i] = edges[k];
        edges[k] = t;
    }
    return 1000;
}

// The error bounds (lower, upper) a face carries, (0, 0) when none.
void my_face_bounds(GkPolyFace* face, double& lower, double& upper)
{
    lower = upper = 0.0;
    GkAttribute* a = face->FindAttribute(GK_DECIMATE_FACE_BOUNDS_ID);
    if (a && a->GetNumDoubleElements() >= 2) {
        lower = a->GetDoubleElementsAddress()[0];
        upper = a->GetDoubleElementsAddress()[1];
    }
}

// The closest point of a triangle to a point.
GkVector3d my_closest_on_triangle(const GkVector3d& p, const GkVector3d& a, const GkVector3d& b,
                                  const GkVector3d& c)
{
    const GkVector3d ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const GkVector3d bp = p - b;
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    const GkVector3d cp = p - c;
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const double denominator = va + vb + vc;
    if (denominator == 0.0)
        return a;
    return a + (vb / denominator) * ab + (vc / denominator) * ac;
}

// The closest point on the faces a cache was built from, and its face: the
// closest-point search over a handful of triangles.
long my_cache_closest(GkBrepCache* cache, const GkVector3d& p, GkVector3d& closest, GkPolyFace*& face)
{
    face = nullptr;
    GkTree* tree = cache ? cache->GetSurfaceTree() : nullptr;
    if (!tree)
        return 1006;
    GkTA<GkObjectList*> entries(0, nullptr, 0);
    long status = tree->GetObjectList(entries);
    if (status != 1000)
        return status;
    double best = -1.0;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        GkObject* object = entries[i]->m_pObject;
        if (!object || !object->IsKindOf(GK_TYPE_POLY_FACE))
            continue;
        GkPolyFace* f = static_cast<GkPolyFace*>(object);
        f->GetPolyEdges(edges);
        for (unsigned long k = 1; k + 1 < edges.GetSize(); ++k) {
            const GkVector3d q = my_closest_on_triangle(p, edges[0]->GetStartPoint(), edges[k]->GetStartPoint(),
                                                        edges[k + 1]->GetStartPoint());
            const double d = (q - p).LengthSquared();
            if (best < 0 || d < best) {
                best = d;
                closest = q;
                face = f;
            }
        }
    }
    return face ? 1000 : 1001;
}

} // namespace

long GkPolyDecimate::FindVertexClass(GkPolyVertex* vertex, GkTA<GkPolyEdge*>* featureEdges)
{
    GkDecimateVertexAttr* attribute = my_find<GkDecimateVertexAttr>(vertex, GK_DECIMATE_VERTEX_ATTR_ID);
    if (!attribute) {
        attribute = new (*vertex->GetContext()) GkDecimateVertexAttr(GK_DECIMATE_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
        if (!attribute) {
            GK_DECIMATE_REPORT(1006);
            return 1006;
        }
        // The record is the run's to delete only once it is listed: refused
        // before, attached or not, it is deleted here (which detaches it).
        try {
            vertex->AddAttribute(attribute);
            if (m_pMadeRecords)
                m_pMadeRecords->Add(attribute);
        } catch (...) {
            delete attribute;
            throw;
        }
    }
    if (attribute->GetVertexClass() != 0 && !featureEdges)
        return attribute->GetVertexClass();
    GkTA<GkPolyEdge*> listed(0, nullptr, 0);
    GkTA<GkPolyEdge*> starting(0, nullptr, 0);
    vertex->GetStartingPolyEdges(starting);
    bool boundary = false, complex = false;
    for (unsigned long i = 0; i < starting.GetSize(); ++i) {
        GkPolyEdge* x = starting[i];
        GkPolyEdge* previous = x->GetCWPolyEdge();
        if (x->IsLamina()) {
            listed.Add(x);
            boundary = true;
            if (previous && previous->IsLamina())
                listed.Add(previous);
        } else if (x->IsManifold()) {
            if (previous && previous->IsLamina()) {
                listed.Add(previous);
                boundary = true;
            } else if (TestFeatureEdge(x) == 1) {
                listed.Add(x);
            } else if (m_pView && TestSilhouetteEdge(x) == 1) {
                // A silhouette bounds what the viewer sees: the vertex is kept
                // like one on an open border, with the silhouette edge listed.
                listed.Add(x);
                boundary = true;
            }
        } else {
            complex = true;
        }
    }
    long vertexClass;
    if (complex)
        vertexClass = 1;
    else if (boundary)
        vertexClass = listed.GetSize() == 2 ? 3 : 1;
    else if (listed.GetSize() == 0)
        vertexClass = 2;
    else if (listed.GetSize() == 2)
        vertexClass = starting.GetSize() == 2 ? 1 : 4;
    else
        vertexClass = 5;
    attribute->SetVertexClass(vertexClass);
    if (featureEdges) {
        featureEdges->ReSet();
        for (unsigned long i = 0; i < listed.GetSize(); ++i)
            featureEdges->Add(listed[i]);
    }
    return vertexClass;
}

long GkPolyDecimate::FindVertexAveragePlaneDistance(GkPolyVertex* vertex, double& distance)
{
    GkDecimateVertexAttr* attribute = my_find<GkDecimateVertexAttr>(vertex, GK_DECIMATE_VERTEX_ATTR_ID);
    if (!attribute) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    if (attribute->GetVertexDistance() >= 0) {
        distance = attribute->GetVertexDistance();
        return 1000;
    }
    GkTA<GkPolyEdge*> starting(0, nullptr, 0);
    vertex->GetStartingPolyEdges(starting);
    GkVector3d N(0, 0, 0), C(0, 0, 0);
    double A = 0.0, e = 0.0;
    long status;
    for (unsigned long i = 0; i < starting.GetSize(); ++i) {
        GkPolyFace* face = starting[i]->GetPolyFace();
        if (!face)
            continue;
        double lower, upper;
        my_face_bounds(face, lower, upper);
        e = std::max(e, std::max(-lower, upper));
        GkVector3d n, c;
        double a = 0.0;
        if ((status = GetTriangularFaceData(face, n, c, a)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        N = N + a * n;
        C = C + a * c;
        A += a;
    }
    GkVector3d normal = A > 0 ? N / A : GkVector3d(0, 0, 0);
    if (normal.LengthSquared() < 1e-24) {
        distance = 1e20;
    } else {
        if ((status = normal.Unitize()) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        distance = std::fabs((vertex->GetPoint() - C / A).Dot(normal)) + e;
        attribute->SetAverageNormal(normal);
    }
    attribute->SetVertexDistance(distance);
    attribute->SetAccumulatedError(e);
    return 1000;
}

long GkPolyDecimate::FindDistanceToEdge(GkPolyVertex* vertex, double& distance)
{
    GkTA<GkPolyEdge*> listed(0, nullptr, 0);
    const long vertexClass = FindVertexClass(vertex, &listed);
    if (vertexClass != 3 && vertexClass != 4) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    if (listed.GetSize() != 2) {
        GK_DECIMATE_REPORT(1005);
        return 1005;
    }
    long status = FindVertexAveragePlaneDistance(vertex, distance);
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    GkDecimateVertexAttr* attribute = my_find<GkDecimateVertexAttr>(vertex, GK_DECIMATE_VERTEX_ATTR_ID);
    const double e = attribute->GetAccumulatedError();
    auto far = [vertex](GkPolyEdge* x) {
        return x->GetStartVertex() == vertex ? x->GetEndPoint() : x->GetStartPoint();
    };
    const GkVector3d P = far(listed[0]), Q = far(listed[1]), V = vertex->GetPoint();
    double d = 0.0;
    if ((P - Q).LengthSquared() < 1e-24) {
        d = (P - V).Length();
    } else {
        double t = 0.0;
        if ((status = gkgu_SegmentPointDistance(P, Q, V, d, t)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    }
    const double factor = vertexClass == 3 ? m_dBoundaryVertexFactor : m_dFeatureVertexFactor;
    distance = factor <= 0 ? 1e20 : e + d / factor;
    attribute->SetVertexDistance(distance);
    return 1000;
}

long GkPolyDecimate::ComputeVertexAttributes(GkPolyVertex* vertex, GkDecimateVertexAttr*& attribute)
{
    attribute = nullptr;
    const long vertexClass = FindVertexClass(vertex, nullptr);
    GkDecimateVertexAttr* record = my_find<GkDecimateVertexAttr>(vertex, GK_DECIMATE_VERTEX_ATTR_ID);
    if (!record) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    double value = 1e20;
    bool candidate = false;
    long status;
    if ((vertexClass == 3 && m_dBoundaryVertexFactor > 0) || (vertexClass == 4 && m_dFeatureVertexFactor > 0)) {
        if ((status = FindDistanceToEdge(vertex, value)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        candidate = value < 1e20;
    } else if (vertexClass == 2) {
        // A vertex without an average plane has no cost to be removed at.
        candidate = FindVertexAveragePlaneDistance(vertex, value) == 1000 && value < 1e20;
    }
    if (candidate && m_dMaximumError != 0.0 && value > m_dMaximumError)
        candidate = false;
    if (candidate)
        attribute = record;
    else
        vertex->RemoveAttribute(record, 1);
    return 1000;
}

namespace {

// The faces of a fill cut short by an exception, found from its first face
// across the edges made inside it (never across one of its rim edges, whose
// rings join the faces round the hole), are deleted: the hole's own faces are
// left as they were before the fill.
void my_drop_fill(GkPolyBrep* brep, GkPolyFace* seed, const GkTA<GkPolyEdge*>& rim)
{
    if (!seed)
        return;
    GkPolyFace* buffer[64];
    GkTA<GkPolyFace*> fill(64, buffer, 0);
    fill.Add(seed);
    for (unsigned long f = 0; f < fill.GetSize(); ++f)
        gkpoly_WalkList(fill[f], [&fill, &rim](GkTopology* loop) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&fill, &rim](GkTopology* t) {
                GkPolyEdge* const e = static_cast<GkPolyEdge*>(t);
                unsigned long at = 0;
                if (rim.FindElement(e, at))
                    return;
                for (GkPolyEdge* r = e->GetRadial(); r && r != e; r = r->GetRadial())
                    if (GkPolyFace* g = r->GetPolyFace())
                        if (!my_in(fill, g))
                            fill.Add(g);
            });
        });
    for (unsigned long f = 0; f < fill.GetSize(); ++f)
        brep->DeletePolyFace(fill[f]);
}

} // namespace

long GkPolyDecimate::FillHole(GkPolyBrep* brep, GkPolyVertex* vertex, GkDecimateVertexAttr* attribute, int& filled,
                              GkTA<GkPolyFace*>& oldFaces, GkTA<GkPolyFace*>& newFaces,
                              GkTA<GkPolyVertex*>& rimVertices, GkTA<GkDecimateVertexAttr*>& rimAttributes)
{
    filled = 0;
    oldFaces.ReSet();
    newFaces.ReSet();
    rimVertices.ReSet();
    rimAttributes.ReSet();
    GkPolyEdge* firstEdge = vertex->GetFirstPolyEdge();
    GkPolyFace* firstFace = firstEdge ? firstEdge->GetPolyFace() : nullptr;
    GkPolyShell* shell = firstFace ? firstFace->GetPolyShell() : nullptr;
    if (!shell) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> starting(0, nullptr, 0);
    vertex->GetStartingPolyEdges(starting);
    GkTA<GkPolyEdge*> rim(0, nullptr, 0);
    for (unsigned long i = 0; i < starting.GetSize(); ++i) {
        GkPolyEdge* opposite = starting[i]->GetCCWPolyEdge();
        if (!opposite) {
            GK_DECIMATE_REPORT(1006);
            return 1006;
        }
        rim.Add(opposite);
    }
    long vertexClass = attribute ? attribute->GetVertexClass() : FindVertexClass(vertex, nullptr);
    GkTA<GkPolyEdge*> listed(0, nullptr, 0);
    if (vertexClass == 3 || vertexClass == 4)
        vertexClass = FindVertexClass(vertex, &listed);
    if (vertexClass == 3)
        for (unsigned long i = 0; i < listed.GetSize(); ++i)
            rim.Add(listed[i]);
    if (vertexClass == 1 || vertexClass == 5 || vertexClass == 0)
        return 1000;
    my_sort_poly_edges(rim); // a rim that is no chain is used as found
    for (unsigned long i = 0; i < rim.GetSize(); ++i) {
        GkPolyFace* f = rim[i]->GetPolyFace();
        if (f && !my_in(oldFaces, f))
            oldFaces.Add(f);
    }
    auto position = [&rim](GkPolyEdge* x, unsigned long& at) { return rim.FindElement(x, at) != 0; };
    unsigned long i = 0, j = 0;
    long status;
    if (vertexClass == 3) {
        GkPolyEdge* b1 = nullptr;
        GkPolyEdge* b2 = nullptr;
        for (unsigned long k = 0; k < listed.GetSize(); ++k)
            (listed[k]->GetStartVertex() == vertex ? b1 : b2) = listed[k];
        unsigned long at = 0;
        if (!b1 || !b2 || !position(b1, at)) {
            GK_DECIMATE_REPORT(1001);
            return 1001;
        }
        rim.RemoveAt(at, 1);
        if (!position(b2, at) || !position(b1->GetCCWPolyEdge(), at)) {
            GK_DECIMATE_REPORT(1001);
            return 1001;
        }
    } else if (vertexClass == 4) {
        unsigned long found[2] = {0, 0};
        for (unsigned long k = 0; k < 2 && k < listed.GetSize(); ++k) {
            GkPolyVertex* far =
                listed[k]->GetStartVertex() == vertex ? listed[k]->GetEndVertex() : listed[k]->GetStartVertex();
            unsigned long m = 0;
            while (m < rim.GetSize() && rim[m]->GetStartVertex() != far)
                ++m;
            if (m == rim.GetSize()) {
                GK_DECIMATE_REPORT(1001);
                return 1001;
            }
            found[k] = m;
        }
        i = found[0];
        j = found[1];
        const unsigned long n = rim.GetSize();
        if ((i + 1) % n == j || (j + 1) % n == i)
            return 1000;
    } else {
        int found = 0;
        double ratio = 0.1;
        GkVector3d normal = attribute ? attribute->GetAverageNormal() : GkVector3d(0, 0, 1);
        if ((status = GkPolyFace::FindSplitLine(rim, normal, &ratio, nullptr, found, i, j)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        if (!found)
            return 1000;
    }
    const unsigned long n = rim.GetSize();
    if (n <= 2) {
        filled = 1;
        return 1000;
    }
    GkPolyFace* face = new (brep) GkPolyFace(brep->GetTolerance(), nullptr, nullptr, shell);
    GkTA<GkPolyEdge*> made(0, nullptr, 0);
    // A fill cut short, by an exception or a refusal, would lie over the
    // hole's faces: it goes, and they stay as they were.
    auto build = [&]() -> long {
        GkPolyLoop* loop = nullptr;
        if (!face || (status = face->StartEdgeLoop(loop)) != 1000) {
            status = face ? status : 1006;
            GK_DECIMATE_REPORT(status);
            return status;
        }
        newFaces.Add(face);
        for (unsigned long k = 0; k < n; ++k) {
            GkPolyEdge* e = new (brep) GkPolyEdge(rim[k]->GetTolerance());
            if (!e) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            rim[k]->GetStartVertex()->AddPolyEdge(e);
            if ((status = loop->PostInsert(e)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            made.Add(e);
        }
        GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
        for (unsigned long k = 0; k < n; ++k) {
            GkPolyEdge* partner = rim[k]->GetRadial();
            if (!partner)
                continue;
            if ((status = brep->GlueEdges(made[k], partner, (GkOrTy)2, collapsed, nullptr)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            GkPolyVertex* rv = partner->GetStartVertex();
            rimVertices.Add(rv);
            rimAttributes.Add(my_find<GkDecimateVertexAttr>(rv, GK_DECIMATE_VERTEX_ATTR_ID));
        }
        loop->SetOrientation((GkOrTy)1);
        face->GetNormal(1, 0);
        filled = 1;
        if (n > 3) {
            GkTA<GkPolyFace*> halves(0, nullptr, 0);
            halves.Add(face);
            if (vertexClass != 3) {
                GkPolyEdge* newEdge = nullptr;
                GkPolyLoop* newLoop = nullptr;
                GkPolyFace* newFace = nullptr;
                if ((status = face->MakeManifoldEdge(made[j], made[i], 0, newEdge, newLoop, newFace)) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                if (!newEdge || !newFace) {
                    GK_DECIMATE_REPORT(1006);
                    return 1006;
                }
                newFaces.Add(newFace);
                halves.Add(newFace);
            }
            GkTA<GkPolyFace*> pieces(0, nullptr, 0);
            for (unsigned long h = 0; h < halves.GetSize(); ++h) {
                halves[h]->GetNormal(1, 0);
                SplitFace(halves[h], pieces);
                for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                    newFaces.Add(pieces[k]);
            }
            for (unsigned long k = 0; k < newFaces.GetSize() && filled; ++k)
                if (newFaces[k]->GetOuterLoopEdgesCount() != 3)
                    filled = 0;
        }
        return 1000;
    };
    auto drop = [&]() {
        filled = 0;
        newFaces.ReSet();
        rimVertices.ReSet();
        rimAttributes.ReSet();
        my_drop_fill(brep, face, made);
    };
    long built;
    try {
        built = build();
    } catch (...) {
        drop();
        throw;
    }
    if (built != 1000) {
        drop();
        return built;
    }
    if (!filled)
        for (unsigned long k = 0; k < newFaces.GetSize(); ++k)
            brep->DeletePolyFace(newFaces[k]);
    return 1000;
}

long GkPolyDecimate::CheckErrorBounds(GkPolyFace* face, GkBrepCache* cache, int& withinLimit)
{
    withinLimit = 0;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    face->GetPolyEdges(edges);
    if (edges.GetSize() != 3) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    const GkVector3d P0 = edges[0]->GetStartPoint(), P1 = edges[1]->GetStartPoint(), P2 = edges[2]->GetStartPoint();
    const GkVector3d M0 = (P0 + P1) / 2.0, M1 = (P1 + P2) / 2.0, M2 = (P2 + P0) / 2.0;
    const GkVector3d samples[7] = {M0, M1, M2, (P0 + M0 + M2) / 3.0, (P1 + M0 + M1) / 3.0, (P2 + M1 + M2) / 3.0,
                                   (M0 + M1 + M2) / 3.0};
    double lower = 0.0, upper = 0.0;
    for (const GkVector3d& sample : samples) {
        GkVector3d closest(0.0, 0.0, 0.0);
        GkPolyFace* old = nullptr;
        long status = my_cache_closest(cache, sample, closest, old);
        if (status != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        double s = (sample - closest).Length();
        if ((sample - closest).Dot(old->GetNormal(0, 0)) < 0)
            s = -s;
        s *= 1.2;
        double oldLower, oldUpper;
        my_face_bounds(old, oldLower, oldUpper);
        lower = std::min(lower, oldLower + s);
        upper = std::max(upper, oldUpper + s);
    }
    if (m_dMaximumError == 0.0 || (lower >= -m_dMaximumError && upper <= m_dMaximumError)) {
        withinLimit = 1;
        GkVector3dAttribute* bounds =
            new (*face->GetContext()) GkVector3dAttribute(GK_DECIMATE_FACE_BOUNDS_ID, GkVector3d(lower, upper, 0),
                                                          GK_ATTR_COPY_DELETE);
        if (!bounds) {
            GK_DECIMATE_REPORT(1006);
            return 1006;
        }
        try {
            face->AddAttribute(bounds);
        } catch (...) {
            // Refused, the attachment left the face without it.
            delete bounds;
            throw;
        }
    }
    return 1000;
}

long GkPolyDecimate::DoMeasuredDecimation()
{
    if (my_has_point_not_finite(m_pBrep)) {
        GK_DECIMATE_REPORT(1007);
        return 1007;
    }
    GkTA<GkAttribute*> made(0, nullptr, 0);
    m_pMadeRecords = &made;
    struct RunEnd {
        GkPolyDecimate* self;
        GkTA<GkAttribute*>& made;
        ~RunEnd()
        {
            auto release = [](GkPolyVertex* vertex) {
                while (GkAttribute* a = vertex->FindAttribute(GK_DECIMATE_VERTEX_ATTR_ID))
                    vertex->RemoveAttribute(a, 1);
            };
            // An exhausted heap may refuse the list, and a destructor may not
            // throw: the vertices are then walked in place, which takes no
            // memory and leaves the list as it was.
            try {
                GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
                self->m_pBrep->GetPolyVertices(vertices);
                for (unsigned long i = 0; i < vertices.GetSize(); ++i)
                    release(vertices[i]);
            } catch (std::bad_alloc const&) {
                gkpoly_WalkList(self->m_pBrep->GetVertexList(),
                                [&release](GkTopology* v) { release(static_cast<GkPolyVertex*>(v)); });
            }
            for (unsigned long i = 0; i < made.GetSize(); ++i)
                delete made[i];
            self->m_pMadeRecords = nullptr;
        }
    } runEnd{this, made};

    long status;
    unsigned long counted = 0, removed = 0;
    std::vector<GkDecimateVertexAttr*> candidates;
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    m_pBrep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        ++counted;
        GkDecimateVertexAttr* a = nullptr;
        if ((status = ComputeVertexAttributes(vertices[i], a)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        if (a)
            candidates.push_back(a);
    }
    GkTA<GkPolyFace*> oldFaces(0, nullptr, 0), newFaces(0, nullptr, 0);
    GkTA<GkPolyVertex*> rimVertices(0, nullptr, 0);
    GkTA<GkDecimateVertexAttr*> rimAttributes(0, nullptr, 0);
    bool stopped = false;
    std::vector<GkDecimateVertexAttr*> window;
    for (unsigned long start = 0; start < candidates.size() && !stopped; start += kWindow) {
        status = gkgu_QuickSort(reinterpret_cast<void**>(candidates.data() + start),
                                (unsigned long)(candidates.size() - start), my_compare);
        if (status != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        for (unsigned long k = start; k < candidates.size(); ++k)
            if (candidates[k])
                candidates[k]->SetSortIndex((long)k);
        const unsigned long end = std::min<unsigned long>(start + kWindow, candidates.size());
        window.assign(candidates.begin() + (long)start, candidates.begin() + (long)end);
        for (unsigned long k = start; k < end; ++k)
            candidates[k] = nullptr;
        const double wmax = end == candidates.size() || !window.back() ? 1e20 : window.back()->GetVertexDistance();
        for (unsigned long i = 0; i < window.size(); ++i) {
            GkDecimateVertexAttr* W = window[i];
            GkPolyVertex* V = W ? static_cast<GkPolyVertex*>(my_first_user(W)) : nullptr;
            if (!V)
                continue;
            if (m_dReductionRatio != 0.0 && (double)removed / (double)counted >= m_dReductionRatio) {
                stopped = true;
                break;
            }
            const long vertexClass = W->GetVertexClass();
            if (vertexClass != 2 && vertexClass != 3 && vertexClass != 4)
                continue;
            int filled = 0;
            if ((status = FillHole(m_pBrep, V, W, filled, oldFaces, newFaces, rimVertices, rimAttributes)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            if (!filled)
                continue;
            int within = 1;
            auto check = [&]() -> long {
                GkBrepCache* cache = new (*m_pBrep->GetContext()) GkBrepCache(m_pBrep);
                if (!cache) {
                    GK_DECIMATE_REPORT(1006);
                    return 1006;
                }
                std::unique_ptr<GkBrepCache> cacheGuard(cache);
                if ((status = cache->BuildPolyTrees(oldFaces)) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                for (unsigned long k = 0; k < newFaces.GetSize() && within; ++k)
                    if ((status = CheckErrorBounds(newFaces[k], cache, within)) != 1000) {
                        GK_DECIMATE_REPORT(status);
                        return status;
                    }
                return 1000;
            };
            // The fill is whole and lies over the hole's faces: a check cut
            // short, by an exception or a refusal, takes it away as a fill
            // out of bounds does.
            auto dropFill = [&]() {
                for (unsigned long k = 0; k < newFaces.GetSize(); ++k)
                    m_pBrep->DeletePolyFace(newFaces[k]);
            };
            long checked;
            try {
                checked = check();
            } catch (...) {
                dropFill();
                throw;
            }
            if (checked != 1000) {
                dropFill();
                return checked;
            }
            if (!within) {
                for (unsigned long k = 0; k < newFaces.GetSize(); ++k)
                    m_pBrep->DeletePolyFace(newFaces[k]);
                continue;
            }
            ++removed;
            V->RemoveAttribute(W, 1);
            for (unsigned long k = 0; k < oldFaces.GetSize(); ++k)
                if ((status = m_pBrep->DeletePolyFace(oldFaces[k])) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
            for (unsigned long r = 0; r < rimVertices.GetSize(); ++r) {
                GkDecimateVertexAttr* A = rimAttributes[r];
                if (!A || my_first_user(A) != rimVertices[r])
                    continue;
                A->SetVertexClass(0);
                A->SetAccumulatedError(0.0);
                A->SetVertexDistance(-1e20);
                GkDecimateVertexAttr* again = nullptr;
                if ((status = ComputeVertexAttributes(rimVertices[r], again)) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                if (!again)
                    A->SetVertexDistance(1e20);
                const long at = A->GetSortIndex();
                if (at == kNotListed || at <= (long)(start + i) || at >= (long)(start + window.size()))
                    continue;
                const unsigned long k = (unsigned long)at - start;
                if (window[k] != A)
                    continue;
                if (A->GetVertexDistance() < wmax) {
                    unsigned long from = k, to = k;
                    my_move_into_place(window, k, i, my_compare, from, to);
                    for (unsigned long m = from; m <= to; ++m)
                        if (window[m])
                            window[m]->SetSortIndex((long)(start + m));
                } else {
                    window.erase(window.begin() + (long)k);
                    for (unsigned long m = k; m < window.size(); ++m)
                        if (window[m]) {
                            if (window[m]->GetSortIndex() == kNotListed) {
                                GK_DECIMATE_REPORT(1001);
                                return 1001;
                            }
                            window[m]->SetSortIndex(window[m]->GetSortIndex() - 1);
                        }
                    A->SetSortIndex((long)candidates.size());
                    candidates.push_back(A);
                }
            }
        }
        for (unsigned long k = 0; k < window.size(); ++k)
            candidates[start + k] = window[k];
    }
    return 1000;
}

// ---- large models, piece by piece -------------------------------------------------

long GkPolyDecimate::DoLargeDecimation(const char* inputName, GkFileType inputType, const char* outputName,
                                       GkFileType outputType, unsigned long triangleLimit)
{
    GkContext context(1000, 200, 200, 200);
    GkTriangleBag* bag = nullptr;
    long status = GkTriangleBag::ReadFromSTLFile(context, inputName, bag, inputType);
    if (status != 1000) {
        delete bag;
        GK_DECIMATE_REPORT(status);
        return status;
    }
    int failed = 0;
    GkPolygonSLAOutput writer(outputName, outputType, 0, failed);
    if (failed) {
        delete bag;
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    m_dBoundaryVertexFactor = 0.0;
    if ((status = DivideAndDecimate(bag, bag->GetBBox(), writer, triangleLimit)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    if ((status = writer.CompletedPolygonOutput()) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    return 1000;
}

long GkPolyDecimate::DivideAndDecimate(GkTriangleBag* bag, GkExtent3d box, GkPolygonSLAOutput& writer,
                                       unsigned long triangleLimit)
{
    std::unique_ptr<GkTriangleBag> owned(bag);
    if (!bag) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *bag->GetContext();
    long status;
    bool whole = bag->GetNumberTriangles() < triangleLimit;
    std::unique_ptr<GkTriangleBag> first, second;
    if (!whole) {
        GkExtent3d low, high;
        unsigned long axis = 0;
        GkTriangleBag* inside = nullptr;
        GkTriangleBag* outside = nullptr;
        if ((status = box.SubdivideLargestDirection(low, high, axis)) != 1000 ||
            (status = bag->SplitBag(context, low, inside, outside)) != 1000) {
            delete inside;
            delete outside;
            GK_DECIMATE_REPORT(status);
            return status;
        }
        first.reset(inside);
        second.reset(outside);
        // A bag whose every triangle keeps a corner in the lower half (a fan
        // about one point, say) would split into itself for ever: it goes
        // whole, larger than the limit. So does one of which no triangle has
        // a corner there, all going to the upper part: a finite box always
        // holds the corner that gave its minimum in its lower half, so that
        // is a box with a side not finite (corners read as infinite), whose
        // halves are no smaller.
        whole = !inside || inside->GetNumberTriangles() == bag->GetNumberTriangles() ||
                inside->GetNumberTriangles() == 0;
    }
    if (!whole) {
        owned.reset();
        GkTriangleBag* inside = first.release();
        if ((status = DivideAndDecimate(inside, inside->GetBBox(), writer, triangleLimit)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        GkTriangleBag* outside = second.release();
        if (!outside || !outside->GetNumberTriangles()) {
            delete outside;
            return 1000;
        }
        if ((status = DivideAndDecimate(outside, outside->GetBBox(), writer, triangleLimit)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        return 1000;
    }
    first.reset();
    second.reset();
    GkPolyBrep* made = nullptr;
    if ((status = bag->CreatePolyBrep(context, made)) != 1000) {
        delete made;
        GK_DECIMATE_REPORT(status);
        return status;
    }
    if (!made) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    std::unique_ptr<GkPolyBrep> piece(made);
    owned.reset();
    GkPolyDecimate decimator(made, m_dReductionRatio, m_dMaximumError, 0, m_dFeatureAngle, m_dFeatureVertexFactor,
                             m_dBoundaryVertexFactor);
    decimator.DoQuadricDecimation(nullptr, 1);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    faces.SetContext(&context);
    edges.SetContext(&context);
    made->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        if (edges.GetSize() != 3) {
            GK_DECIMATE_REPORT(1001);
            continue;
        }
        GkVector3d corners[3] = {edges[0]->GetStartPoint(), edges[1]->GetStartPoint(), edges[2]->GetStartPoint()};
        if ((status = writer.OutputPolygon(0, 3, corners, nullptr, nullptr, nullptr)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    }
    return 1000;
}
