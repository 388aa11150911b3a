// Coons blends: the patch of four sections with damped cross-boundary terms,
// and the bicubic surface fitted to it, made tangent to the sections' surfaces
// and refined until its boundaries follow the boundary curves.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"
#include "GkCurveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkExtent1d.h"
#include "GkSolveBudget.h"
#include "GkSurfaceEnums.h"
#include "my_nurbs.h"
#include "spx/fit_into.h"
#include "spx/operation.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cfloat>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

double my_h0(double s) { return 2.0 * s * s * s - 3.0 * s * s + 1.0; }
double my_h1(double s) { return -2.0 * s * s * s + 3.0 * s * s; }
double my_h2(double s) { return s - 2.0 * s * s + s * s * s; }
double my_h3(double s) { return s * s * s - s * s; }
double my_damp(double s)
{
    double const d = 2.0 * std::fabs(s - 0.5);
    return 1.0 - d * d;
}

GkVector3d my_point(const GkBlendSection* section, double t)
{
    GkVector3d point(0.0, 0.0, 0.0);
    GkTA<GkVector3d> none(0, nullptr, 0);
    section->Evaluate(t, 0, point, none, nullptr);
    return point;
}

// A failing cross-derivative evaluation gives a zero derivative and leaves
// its status in the first slot of failed.
GkVector3d my_cross(const GkBlendSection* section, double t, long* failed = nullptr)
{
    GkVector3d p, d1, d2, d3;
    long const status = section->ComputeCrossDerivs(t, p, d1, d2, d3);
    if (status != 1000) {
        if (failed && *failed == 1000)
            *failed = status;
        return GkVector3d(0.0, 0.0, 0.0);
    }
    return d1;
}

// my_cross keeping the point its evaluation gave as well (kept), and whether
// it succeeded (made).
struct my_cross_point {
    GkVector3d point;
    bool made = false;
};

GkVector3d my_cross_keeping(const GkBlendSection* section, double t, long* failed, my_cross_point& kept)
{
    GkVector3d d1, d2, d3;
    long const status = section->ComputeCrossDerivs(t, kept.point, d1, d2, d3);
    kept.made = status == 1000;
    if (status != 1000) {
        if (*failed == 1000)
            *failed = status;
        return GkVector3d(0.0, 0.0, 0.0);
    }
    return d1;
}

// A section of a curve alone, run along it, without corner derivatives and
// with a curve of the B-spline type itself: its cross derivative evaluation
// is its curve's first order evaluation, of which it gives the point and a
// zero derivative times its tangent scale.
// interval is the curve's natural interval, read from its record alone:
// nothing here edits the curve, so it is read once.
struct my_plain_section {
    const GkBSplineCurve* curve = nullptr;
    double scale = 0.0;
    GkExtent1d interval;
};

// my_cross_keeping for a plain section: the steps of its cross derivative
// evaluation (its curve's first order evaluation at the parameter of its
// interval, the report of a failure), the same point, derivative and
// status.
GkVector3d my_plain_cross_keeping(const my_plain_section& section, double t, long* failed, my_cross_point& kept)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    kept.point = zero;
    GkVector3d point = zero;
    long const status = gkbcurv_EvaluateFirstOrderPoint(*section.curve, section.interval.Evaluate(t), 0, point);
    kept.made = status == 1000;
    if (status != 1000) {
        GKBLEND_REPORT(status);
        if (*failed == 1000)
            *failed = status;
        return zero;
    }
    kept.point = point;
    return zero * section.scale;
}

// my_plain_cross_keeping at t = 0 and then at t = 1, the curve's two
// evaluations asked in one call, which makes their steps in the same order;
// where the first fails, it is reported before the second is made, as
// before. cross[e] and kept[e] for t = e.
void my_plain_cross_ends(const my_plain_section& section, long* failed, GkVector3d cross[2], my_cross_point kept[2])
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    double const at[2] = {section.interval.Evaluate(0.0), section.interval.Evaluate(1.0)};
    GkVector3d points[2] = {zero, zero};
    long status[2];
    gkbcurv_EvaluateFirstOrderEnds(*section.curve, at, 0, points, status);
    for (int e = 0; e < 2; ++e) {
        if (e == 1 && status[1] == 0) {
            cross[1] = my_plain_cross_keeping(section, 1.0, failed, kept[1]);
            return;
        }
        kept[e].point = zero;
        kept[e].made = status[e] == 1000;
        if (status[e] != 1000) {
            GKBLEND_REPORT(status[e]);
            if (*failed == 1000)
                *failed = status[e];
            cross[e] = zero;
            continue;
        }
        kept[e].point = points[e];
        cross[e] = zero * section.scale;
    }
}

// What the Coons patch reads of its sections: the corners, and the
// boundary points and first cross derivatives at the parameters given.
struct my_coons_corners {
    GkVector3d C00, C10, C01, C11;
    GkVector3d T1at0, T1at1, T2at0, T2at1, T3at0, T3at1, T4at0, T4at1;
};

// record: for a side of a plain section (my_plain_side), the curve record
// its point was made of on the evaluation's fast path, else nullptr.
struct my_coons_side {
    GkVector3d point, cross;
    qd_curve const* record = nullptr;
};

my_coons_corners my_corners(const GkBlendSection* first, const GkBlendSection* second, const GkBlendSection* third,
                            const GkBlendSection* fourth, int withDerivatives, long* failed = nullptr)
{
    my_coons_corners c;
    c.C00 = my_point(third, 0.0);
    c.C10 = my_point(third, 1.0);
    c.C01 = my_point(fourth, 0.0);
    c.C11 = my_point(fourth, 1.0);
    GkVector3d const zero(0.0, 0.0, 0.0);
    c.T1at0 = c.T1at1 = c.T2at0 = c.T2at1 = c.T3at0 = c.T3at1 = c.T4at0 = c.T4at1 = zero;
    if (withDerivatives) {
        c.T1at0 = my_cross(first, 0.0, failed);
        c.T1at1 = my_cross(first, 1.0, failed);
        c.T2at0 = my_cross(second, 0.0, failed);
        c.T2at1 = my_cross(second, 1.0, failed);
        c.T3at0 = my_cross(third, 0.0, failed);
        c.T3at1 = my_cross(third, 1.0, failed);
        c.T4at0 = my_cross(fourth, 0.0, failed);
        c.T4at1 = my_cross(fourth, 1.0, failed);
    }
    return c;
}

// my_corners with derivatives, each cross derivative evaluation's point and
// success kept: at[k][e] for the section k (first to fourth) at t = e.
// plain[k], where its curve is set: the section k's cross derivative
// evaluation is its curve's own first order evaluation at the same
// parameter (a plain section), made here by its steps without the
// section's dispatch and its reading of the interval again: the corners of
// the third and fourth are then the points their evaluations at the ends
// made, where made. The section's own evaluation asks its curve for
// four derivatives there, and a curve's point is made of the order 0 basis
// values alone, which no higher order feeds, on the fast path and on the
// general one alike: it is the same point to the bit. Where the evaluation
// failed, the build fails and the corner is not read; it is evaluated as
// before all the same.
my_coons_corners my_corners_keeping(const GkBlendSection* first, const GkBlendSection* second,
                                    const GkBlendSection* third, const GkBlendSection* fourth, long* failed,
                                    my_cross_point at[4][2], const my_plain_section plain[4])
{
    bool const givesPoint[4] = {plain[0].curve != nullptr, plain[1].curve != nullptr, plain[2].curve != nullptr,
                                plain[3].curve != nullptr};
    GkBlendSection const* const sections[4] = {first, second, third, fourth};
    auto cross = [&](int k, double t, my_cross_point& kept) {
        return givesPoint[k] ? my_plain_cross_keeping(plain[k], t, failed, kept)
                             : my_cross_keeping(sections[k], t, failed, kept);
    };
    my_coons_corners c;
    if (!givesPoint[2]) {
        c.C00 = my_point(third, 0.0);
        c.C10 = my_point(third, 1.0);
    }
    if (!givesPoint[3]) {
        c.C01 = my_point(fourth, 0.0);
        c.C11 = my_point(fourth, 1.0);
    }
    // A plain section's two ends in one call, in the same order.
    GkVector3d T[4][2];
    for (int k = 0; k < 4; ++k) {
        if (givesPoint[k]) {
            my_plain_cross_ends(plain[k], failed, T[k], at[k]);
        } else {
            T[k][0] = cross(k, 0.0, at[k][0]);
            T[k][1] = cross(k, 1.0, at[k][1]);
        }
    }
    c.T1at0 = T[0][0];
    c.T1at1 = T[0][1];
    c.T2at0 = T[1][0];
    c.T2at1 = T[1][1];
    c.T3at0 = T[2][0];
    c.T3at1 = T[2][1];
    c.T4at0 = T[3][0];
    c.T4at1 = T[3][1];
    if (givesPoint[2]) {
        c.C00 = at[2][0].made ? at[2][0].point : my_point(third, 0.0);
        c.C10 = at[2][1].made ? at[2][1].point : my_point(third, 1.0);
    }
    if (givesPoint[3]) {
        c.C01 = at[3][0].made ? at[3][0].point : my_point(fourth, 0.0);
        c.C11 = at[3][1].made ? at[3][1].point : my_point(fourth, 1.0);
    }
    return c;
}

my_coons_side my_side(const GkBlendSection* section, double t, int withDerivatives, long* failed = nullptr)
{
    my_coons_side s;
    s.point = my_point(section, t);
    s.cross = withDerivatives ? my_cross(section, t, failed) : GkVector3d(0.0, 0.0, 0.0);
    return s;
}

// my_side with derivatives for a section whose cross derivative evaluation
// gives its curve's own point (crossGivesPoint): the point is taken from
// there rather than from a second evaluation of the curve at t. A failing
// cross derivative leaves its status in failed, as my_side does; the point
// is then not read.
my_coons_side my_side_with_cross(const GkBlendSection* section, double t, int crossGivesPoint, long* failed)
{
    if (!crossGivesPoint)
        return my_side(section, t, 1, failed);
    my_coons_side s;
    GkVector3d d2, d3;
    long const status = section->ComputeCrossDerivs(t, s.point, s.cross, d2, d3);
    if (status != 1000) {
        if (*failed == 1000)
            *failed = status;
        s.cross = GkVector3d(0.0, 0.0, 0.0);
    }
    return s;
}

// my_side_with_cross for a plain section: the steps of its cross derivative
// evaluation. earlier, when given, is the side an earlier pass made at the
// same t: a point its evaluation's fast path made of a record is known
// where the curve has that record again.
my_coons_side my_plain_side(const my_plain_section& section, double t, const my_coons_side* earlier, long* failed)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    my_coons_side s;
    s.point = s.cross = zero;
    double const at = section.interval.Evaluate(t);
    long const status = earlier && earlier->record
                            ? gkbcurv_EvaluateFirstOrderPointKnown(*section.curve, at, 0, earlier->record,
                                                                   earlier->point, s.point, &s.record)
                            : gkbcurv_EvaluateFirstOrderPoint(*section.curve, at, 0, s.point, &s.record);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        if (*failed == 1000)
            *failed = status;
        s.record = nullptr;
        return s;
    }
    s.cross = zero * section.scale;
    return s;
}

// my_plain_side at the parameters ts[from..n) of a plain section whose curve
// an earlier side's fast path made its point of record, nothing having
// edited the curve since: where that fast path is taken again, the side is
// what my_plain_side would make of it (the same point to the bit, the zero
// derivative times the scale, the record), written to sides; the others are
// left untouched, without a record, for my_plain_side itself, which makes
// their reports, if any, in their turn. Taken ahead, these points make no
// escape poll.
void my_plain_sides_ahead(const my_plain_section& section, qd_curve const* record, const double* ts, unsigned long from,
                          unsigned long n, my_coons_side* sides)
{
    // The zero derivative times the scale, the same product for every side.
    GkVector3d const cross = GkVector3d(0.0, 0.0, 0.0) * section.scale;
    constexpr unsigned long block = 32;
#if defined(__SSE2__)
    // GkExtent1d::Evaluate's steps, two parameters at a time, one to a lane:
    // the end itself at or past an end (a NaN is at neither, as there), else
    // the same sum and product. Taken for an interval whose start and span
    // are numbers: a NaN parameter is then the one NaN of the product and of
    // the sum, kept whatever their operands' order.
    double const low = section.interval.GetMin(), upper = section.interval.GetMax();
    bool const paired = !std::isnan(low) && !std::isnan(upper - low);
    __m128d const lows = _mm_set1_pd(low), uppers = _mm_set1_pd(upper), spans = _mm_set1_pd(upper - low);
    __m128d const zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    // A side's point and cross derivative lie together, point first: the
    // derivative's three coordinates go in with the point's z as two pairs.
    static_assert(sizeof(GkVector3d) == 3 * sizeof(double) && offsetof(my_coons_side, cross) == 3 * sizeof(double),
                  "a side's point and cross derivative lie together");
    __m128d const crossX = _mm_set_sd(cross.x), crossYZ = _mm_set_pd(cross.z, cross.y);
#endif
    for (unsigned long first = from; first < n; first += block) {
        unsigned long const size = n - first < block ? n - first : block;
        double at[block];
        unsigned long i = 0;
#if defined(__SSE2__)
        for (; paired && i + 2 <= size; i += 2) {
            __m128d const t = _mm_loadu_pd(ts + first + i);
            __m128d const below = _mm_cmple_pd(t, zero), above = _mm_cmpge_pd(t, one);
            __m128d v = _mm_add_pd(_mm_mul_pd(spans, t), lows);
            v = _mm_or_pd(_mm_and_pd(above, uppers), _mm_andnot_pd(above, v));
            v = _mm_or_pd(_mm_and_pd(below, lows), _mm_andnot_pd(below, v));
            _mm_storeu_pd(at + i, v);
        }
#endif
        for (; i < size; ++i)
            at[i] = section.interval.Evaluate(ts[first + i]);
        GkVector3d points[block];
        bool done[block];
        if (gkbcurv_EvaluateFirstOrderPoints(record, at, size, 0, points, done) == 0)
            continue;
        for (unsigned long i = 0; i < size; ++i)
            if (done[i]) {
                my_coons_side& s = sides[first + i];
#if defined(__SSE2__)
                double* const to = &s.point.x;
                _mm_storeu_pd(to, _mm_loadu_pd(&points[i].x));
                _mm_storeu_pd(to + 2, _mm_unpacklo_pd(_mm_load_sd(&points[i].z), crossX));
                _mm_storeu_pd(to + 4, crossYZ);
#else
                s.point = points[i];
                s.cross = cross;
#endif
                s.record = record;
            }
    }
}

// The side an earlier pass made at the same t (to the bit), from its
// parameters in order: at is the place in them to go on from, for a t not
// below the last one asked.
const my_coons_side* my_earlier_side(const std::vector<double>& parameters, const std::vector<my_coons_side>& sides,
                                     size_t& at, double t)
{
    while (at < parameters.size() && parameters[at] < t)
        ++at;
    if (at < parameters.size() && at < sides.size() && std::memcmp(&parameters[at], &t, sizeof t) == 0)
        return &sides[at];
    return nullptr;
}

// The Coons point from its corner data and the four sides at (x, y): S1, S2
// along y, S3, S4 along x.
GkVector3d my_coons_at(const my_coons_corners& c, const my_coons_side& s1, const my_coons_side& s2,
                       const my_coons_side& s3, const my_coons_side& s4, double x, double y, int withDerivatives)
{
    if (!withDerivatives)
        return (1.0 - y) * s3.point + y * s4.point + (1.0 - x) * s1.point + x * s2.point -
               ((1.0 - y) * ((1.0 - x) * c.C00 + x * c.C10) + y * ((1.0 - x) * c.C01 + x * c.C11));
    // A M B over the 5 x 5 Coons matrix; its twist block is zero.
    GkVector3d const zero(0.0, 0.0, 0.0);
    GkVector3d const M[5][5] = {
        {zero, s3.point, s4.point, s3.cross, s4.cross},
        {s1.point, -c.C00, -c.C01, -c.T3at0, -c.T4at0},
        {s2.point, -c.C10, -c.C11, -c.T3at1, -c.T4at1},
        {s1.cross, -c.T1at0, -c.T1at1, zero, zero},
        {s2.cross, -c.T2at0, -c.T2at1, zero, zero},
    };
    double const A[5] = {1.0, my_h0(x), my_h1(x), my_h2(x) * my_damp(y), my_h3(x) * my_damp(y)};
    double const B[5] = {1.0, my_h0(y), my_h1(y), my_h2(y) * my_damp(x), my_h3(y) * my_damp(x)};
    GkVector3d sum = zero;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i < 3 || j < 3)
                sum = sum + (A[i] * B[j]) * M[i][j];
    return sum;
}

// The blending values of one grid line's parameter: the four Hermite
// functions and the damping of the cross terms.
struct my_coons_blending {
    double h0, h1, h2, h3, damp;
};

my_coons_blending my_blending(double s) { return {my_h0(s), my_h1(s), my_h2(s), my_h3(s), my_damp(s)}; }

// my_blending's first two Hermite values, the rest zero: all a grid without
// cross terms reads of it.
my_coons_blending my_point_blending(double s) { return {my_h0(s), my_h1(s), 0.0, 0.0, 0.0}; }

// The negated corner terms of the Coons matrix, the same at every point.
struct my_coons_negated {
    GkVector3d C00, C01, C10, C11, T3at0, T4at0, T3at1, T4at1, T1at0, T1at1, T2at0, T2at1;
};

my_coons_negated my_negated(const my_coons_corners& c)
{
    return {-c.C00, -c.C01, -c.C10, -c.C11, -c.T3at0, -c.T4at0, -c.T3at1, -c.T4at1,
            -c.T1at0, -c.T1at1, -c.T2at0, -c.T2at1};
}

// One term of a grid point's sum: its weight times the matrix entry, added
// coordinate by coordinate.
inline void my_add_term(double w, const GkVector3d& m, double& x, double& y, double& z)
{
    x = x + w * m.x;
    y = y + w * m.y;
    z = z + w * m.z;
}

// my_coons_at with derivatives for a point of the grid: the blending values
// come per grid line and the matrix is read in place, the terms summed in
// the same order with the same products, so the point is the same to the
// bit.
GkVector3d my_coons_grid_at(const my_coons_negated& c, const my_coons_side& s1, const my_coons_side& s2,
                            const my_coons_side& s3, const my_coons_side& s4, const my_coons_blending& bx,
                            const my_coons_blending& by)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    GkVector3d const* const M[5][5] = {
        {&zero, &s3.point, &s4.point, &s3.cross, &s4.cross},
        {&s1.point, &c.C00, &c.C01, &c.T3at0, &c.T4at0},
        {&s2.point, &c.C10, &c.C11, &c.T3at1, &c.T4at1},
        {&s1.cross, &c.T1at0, &c.T1at1, &zero, &zero},
        {&s2.cross, &c.T2at0, &c.T2at1, &zero, &zero},
    };
    double const A[5] = {1.0, bx.h0, bx.h1, bx.h2 * by.damp, bx.h3 * by.damp};
    double const B[5] = {1.0, by.h0, by.h1, by.h2 * bx.damp, by.h3 * bx.damp};
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i < 3 || j < 3)
                my_add_term(A[i] * B[j], *M[i][j], x, y, z);
    return GkVector3d(x, y, z);
}

// Two doubles handled as one value, the x and y of a point: the compiler maps
// them onto one SIMD register, and each lane is computed exactly as the
// scalar expression would be (a product and a sum rounded once each).
typedef double my_pair __attribute__((vector_size(16)));

inline my_pair my_xy(const GkVector3d& v) { return my_pair{v.x, v.y}; }
inline my_pair my_splat(double w) { return my_pair{w, w}; }

// my_coons_grid_at for the points of one grid row where every cross
// derivative of the sides and corners is a zero vector: its cross terms are
// products of a finite weight with a zero, which leave the sums as they are
// (they start at +0, and a sum of doubles comes to -0 only from two negative
// zeros, so it never does), and the point and corner terms are summed here
// in the same order with the same products, so the point is the same to the
// bit. The weights A[i] * B[j] with A[0] = B[0] = 1 are the other factor
// itself, a product with 1 being exact.
void my_coons_row_without_cross(const my_coons_negated& c, const my_coons_side& s1, const my_coons_side& s2,
                                const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                const my_coons_blending& by, unsigned long nx, GkVector3d* out)
{
    // The x and y sums run side by side in the lanes of a pair, the z sum
    // beside them, each with the terms and products of the scalar sums.
    double const B1 = by.h0, B2 = by.h1;
    my_pair const B1p = my_splat(B1), B2p = my_splat(B2);
    my_pair const p1 = my_xy(s1.point), p2 = my_xy(s2.point);
    my_pair const c00 = my_xy(c.C00), c01 = my_xy(c.C01), c10 = my_xy(c.C10), c11 = my_xy(c.C11);
    for (unsigned long b = 0; b < nx; ++b) {
        double const A1 = xb[b].h0, A2 = xb[b].h1;
        my_pair const A1p = my_splat(A1), A2p = my_splat(A2);
        my_pair const w11 = A1p * B1p, w12 = A1p * B2p, w21 = A2p * B1p, w22 = A2p * B2p;
        GkVector3d const& p3 = s3[b].point;
        GkVector3d const& p4 = s4[b].point;
        my_pair xy = {0.0, 0.0};
        double z = 0.0;
        xy = xy + B1p * my_xy(p3);
        z = z + B1 * p3.z;
        xy = xy + B2p * my_xy(p4);
        z = z + B2 * p4.z;
        xy = xy + A1p * p1;
        z = z + A1 * s1.point.z;
        xy = xy + w11 * c00;
        z = z + w11[0] * c.C00.z;
        xy = xy + w12 * c01;
        z = z + w12[0] * c.C01.z;
        xy = xy + A2p * p2;
        z = z + A2 * s2.point.z;
        xy = xy + w21 * c10;
        z = z + w21[0] * c.C10.z;
        xy = xy + w22 * c11;
        z = z + w22[0] * c.C11.z;
        out[b] = GkVector3d(xy[0], xy[1], z);
    }
}

// What my_coons_row_without_cross reads of the grid's columns, two
// neighbouring columns a lane each: for each pair of columns, the first two
// Hermite values and the x, y and z of the points of S3 and S4, one block of
// pairs.
enum { my_h0_lanes, my_h1_lanes, my_x3_lanes, my_x4_lanes, my_y3_lanes, my_y4_lanes, my_z3_lanes, my_z4_lanes,
       my_column_lanes };

std::vector<my_pair> my_columns(const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                unsigned long nx)
{
    std::vector<my_pair> c((nx / 2) * my_column_lanes);
    for (unsigned long k = 0; k < nx / 2; ++k) {
        unsigned long const b = 2 * k;
        my_pair* const l = c.data() + k * my_column_lanes;
        l[my_h0_lanes] = my_pair{xb[b].h0, xb[b + 1].h0};
        l[my_h1_lanes] = my_pair{xb[b].h1, xb[b + 1].h1};
        l[my_x3_lanes] = my_pair{s3[b].point.x, s3[b + 1].point.x};
        l[my_x4_lanes] = my_pair{s4[b].point.x, s4[b + 1].point.x};
        l[my_y3_lanes] = my_pair{s3[b].point.y, s3[b + 1].point.y};
        l[my_y4_lanes] = my_pair{s4[b].point.y, s4[b + 1].point.y};
        l[my_z3_lanes] = my_pair{s3[b].point.z, s3[b + 1].point.z};
        l[my_z4_lanes] = my_pair{s4[b].point.z, s4[b + 1].point.z};
    }
    return c;
}

// The terms of a row the same at every point, for one coordinate, in both
// lanes: the points of S1 and S2 and the negated corners.
struct my_row_terms {
    my_pair p1, c00, c01, p2, c10, c11;
};

inline my_row_terms my_terms(double p1, double p2, double c00, double c01, double c10, double c11)
{
    return {my_splat(p1), my_splat(c00), my_splat(c01), my_splat(p2), my_splat(c10), my_splat(c11)};
}

// One coordinate of two neighbouring points of a row without cross terms,
// a point in each lane: the terms of my_coons_row_without_cross's sum for
// that coordinate, with its products, in its order.
inline my_pair my_coons_pair_coordinate(my_pair B1p, my_pair B2p, my_pair A1, my_pair A2, my_pair w11, my_pair w12,
                                        my_pair w21, my_pair w22, my_pair p3, my_pair p4, const my_row_terms& t)
{
    my_pair sum = {0.0, 0.0};
    sum = sum + B1p * p3;
    sum = sum + B2p * p4;
    sum = sum + A1 * t.p1;
    sum = sum + w11 * t.c00;
    sum = sum + w12 * t.c01;
    sum = sum + A2 * t.p2;
    sum = sum + w21 * t.c10;
    sum = sum + w22 * t.c11;
    return sum;
}

// my_coons_row_without_cross two columns at a time: each coordinate of the
// two points runs in the lanes of a pair, each lane with the terms, products
// and order of the single point's sums, so every point is the same to the
// bit. A last odd column is left to the single point's sums.
void my_coons_row_without_cross_paired(const my_coons_negated& c, const my_coons_side& s1, const my_coons_side& s2,
                                       const my_coons_side* s3, const my_coons_side* s4,
                                       const my_coons_blending* xb, const my_pair* columns,
                                       const my_coons_blending& by, unsigned long nx, GkVector3d* out)
{
    my_pair const B1p = my_splat(by.h0), B2p = my_splat(by.h1);
    my_row_terms const tx = my_terms(s1.point.x, s2.point.x, c.C00.x, c.C01.x, c.C10.x, c.C11.x);
    my_row_terms const ty = my_terms(s1.point.y, s2.point.y, c.C00.y, c.C01.y, c.C10.y, c.C11.y);
    my_row_terms const tz = my_terms(s1.point.z, s2.point.z, c.C00.z, c.C01.z, c.C10.z, c.C11.z);
    unsigned long b = 0;
    for (; b + 1 < nx; b += 2) {
        my_pair const* const l = columns + (b / 2) * my_column_lanes;
        my_pair const A1 = l[my_h0_lanes], A2 = l[my_h1_lanes];
        my_pair const w11 = A1 * B1p, w12 = A1 * B2p, w21 = A2 * B1p, w22 = A2 * B2p;
        my_pair const x =
            my_coons_pair_coordinate(B1p, B2p, A1, A2, w11, w12, w21, w22, l[my_x3_lanes], l[my_x4_lanes], tx);
        my_pair const y =
            my_coons_pair_coordinate(B1p, B2p, A1, A2, w11, w12, w21, w22, l[my_y3_lanes], l[my_y4_lanes], ty);
        my_pair const z =
            my_coons_pair_coordinate(B1p, B2p, A1, A2, w11, w12, w21, w22, l[my_z3_lanes], l[my_z4_lanes], tz);
        out[b] = GkVector3d(x[0], y[0], z[0]);
        out[b + 1] = GkVector3d(x[1], y[1], z[1]);
    }
    if (b < nx)
        my_coons_row_without_cross(c, s1, s2, s3 + b, s4 + b, xb + b, by, nx - b, out + b);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
typedef double my_quad __attribute__((vector_size(32)));
typedef double my_oct __attribute__((vector_size(64)));

template <class V> struct my_lanes;
template <> struct my_lanes<my_quad> {
    static constexpr unsigned long W = 4;
};
template <> struct my_lanes<my_oct> {
    static constexpr unsigned long W = 8;
};

// The helpers take and give their values by reference: a wide value is not
// passed by value where the registers for it are not assumed.

// w in every lane, its bits copied.
template <class V> inline __attribute__((always_inline)) void my_splat_lanes(V& v, double w)
{
    double lanes[my_lanes<V>::W];
    for (unsigned long l = 0; l < my_lanes<V>::W; ++l)
        lanes[l] = w;
    __builtin_memcpy(&v, lanes, sizeof v);
}

// A value's lanes from memory of any alignment, in one load.
template <class V> inline __attribute__((always_inline)) void my_load_lanes(V& v, const double* at)
{
    __builtin_memcpy(&v, at, sizeof v);
}

// Eight points' x, y and z sums (eight lanes each) written point after
// point at `at`, 24 doubles: laid out by two-value permutes, three values of
// eight coordinates.
template <class V> inline __attribute__((always_inline)) void my_store_eight_points(const V (&sums)[3], void* at)
{
    static_assert(my_lanes<V>::W == 8, "eight lanes");
    V const xy0 = __builtin_shufflevector(sums[0], sums[1], 0, 8, 0, 1, 9, 0, 2, 10);
    V const xy1 = __builtin_shufflevector(sums[0], sums[1], 0, 3, 11, 0, 4, 12, 0, 5);
    V const xy2 = __builtin_shufflevector(sums[0], sums[1], 13, 0, 6, 14, 0, 7, 15, 0);
    V const out0 = __builtin_shufflevector(xy0, sums[2], 0, 1, 8, 3, 4, 9, 6, 7);
    V const out1 = __builtin_shufflevector(xy1, sums[2], 10, 1, 2, 11, 4, 5, 12, 7);
    V const out2 = __builtin_shufflevector(xy2, sums[2], 0, 13, 2, 3, 14, 5, 6, 15);
    unsigned char* const to = static_cast<unsigned char*>(at);
    __builtin_memcpy(to, &out0, sizeof out0);
    __builtin_memcpy(to + sizeof out0, &out1, sizeof out1);
    __builtin_memcpy(to + 2 * sizeof out0, &out2, sizeof out2);
}

// my_store_eight_points for four points (four lanes each), 12 doubles: the
// x and y of each pair of points interleaved, their z put beside them, and
// the three values of four coordinates written whole.
template <class V> inline __attribute__((always_inline)) void my_store_four_points(const V (&sums)[3], void* at)
{
    static_assert(my_lanes<V>::W == 4, "four lanes");
    V const xy02 = __builtin_shufflevector(sums[0], sums[1], 0, 4, 2, 6);
    V const xy13 = __builtin_shufflevector(sums[0], sums[1], 1, 5, 3, 7);
    V const zx = __builtin_shufflevector(sums[2], xy13, 0, 4, 2, 6);
    V const yz = __builtin_shufflevector(xy13, sums[2], 1, 5, 3, 7);
    V const out0 = __builtin_shufflevector(xy02, zx, 0, 1, 4, 5);
    V const out1 = __builtin_shufflevector(yz, xy02, 0, 1, 6, 7);
    V const out2 = __builtin_shufflevector(zx, yz, 2, 3, 6, 7);
    unsigned char* const to = static_cast<unsigned char*>(at);
    __builtin_memcpy(to, &out0, sizeof out0);
    __builtin_memcpy(to + sizeof out0, &out1, sizeof out1);
    __builtin_memcpy(to + 2 * sizeof out0, &out2, sizeof out2);
}

// my_coons_row_without_cross_paired for every row of the grid, W
// neighbouring columns at a time in the lanes of a value: each lane takes
// the terms, products and order of the single point's sums, so every point
// is the same to the bit whatever the width. Compiled only into the copies
// below, each for its registers, none with fused multiply-adds: every
// product and sum is rounded on its own. A grid of columns not a multiple of
// W takes its last W columns as one more group: the points it makes again
// are made the same, to the bit. nx >= W.
template <class V>
inline __attribute__((always_inline)) void
my_coons_rows_without_cross_in(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                               const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                               const my_coons_blending* yb, unsigned long ny, unsigned long nx, GkVector3d* cells)
{
    constexpr unsigned long W = my_lanes<V>::W;
    // The columns' values, a block of W-lane values for each group of W
    // columns from its first: the first two Hermite values and the x, y and
    // z of S3's and S4's points.
    unsigned long const groups = (nx + W - 1) / W;
    auto first_of = [nx](unsigned long k) { return W * k + W <= nx ? W * k : nx - W; };
    std::vector<double> columns(groups * my_column_lanes * W);
    for (unsigned long k = 0; k < groups; ++k)
        for (unsigned long l = 0; l < W; ++l) {
            unsigned long const b = first_of(k) + l;
            double* const at = columns.data() + k * my_column_lanes * W + l;
            at[W * my_h0_lanes] = xb[b].h0;
            at[W * my_h1_lanes] = xb[b].h1;
            at[W * my_x3_lanes] = s3[b].point.x;
            at[W * my_x4_lanes] = s4[b].point.x;
            at[W * my_y3_lanes] = s3[b].point.y;
            at[W * my_y4_lanes] = s4[b].point.y;
            at[W * my_z3_lanes] = s3[b].point.z;
            at[W * my_z4_lanes] = s4[b].point.z;
        }
    for (unsigned long a = 0; a < ny; ++a) {
        V B1p, B2p;
        my_splat_lanes(B1p, yb[a].h0);
        my_splat_lanes(B2p, yb[a].h1);
        GkVector3d const& p1 = s1[a].point;
        GkVector3d const& p2 = s2[a].point;
        // The terms the same at every point of the row, for x, y and z: the
        // points of S1 and S2 and the negated corners.
        double const terms[3][6] = {
            {p1.x, c.C00.x, c.C01.x, p2.x, c.C10.x, c.C11.x},
            {p1.y, c.C00.y, c.C01.y, p2.y, c.C10.y, c.C11.y},
            {p1.z, c.C00.z, c.C01.z, p2.z, c.C10.z, c.C11.z},
        };
        V t[3][6];
        for (int d = 0; d < 3; ++d)
            for (int e = 0; e < 6; ++e)
                my_splat_lanes(t[d][e], terms[d][e]);
        GkVector3d* const out = cells + a * nx;
        for (unsigned long k = 0; k < groups; ++k) {
            double const* const l = columns.data() + k * my_column_lanes * W;
            V A1, A2;
            my_load_lanes(A1, l + W * my_h0_lanes);
            my_load_lanes(A2, l + W * my_h1_lanes);
            V const w11 = A1 * B1p, w12 = A1 * B2p, w21 = A2 * B1p, w22 = A2 * B2p;
            V sums[3];
            for (int d = 0; d < 3; ++d) {
                V p3, p4;
                my_load_lanes(p3, l + W * (my_x3_lanes + 2 * d));
                my_load_lanes(p4, l + W * (my_x4_lanes + 2 * d));
                V sum = V{};
                sum = sum + B1p * p3;
                sum = sum + B2p * p4;
                sum = sum + A1 * t[d][0];
                sum = sum + w11 * t[d][1];
                sum = sum + w12 * t[d][2];
                sum = sum + A2 * t[d][3];
                sum = sum + w21 * t[d][4];
                sum = sum + w22 * t[d][5];
                sums[d] = sum;
            }
            GkVector3d* const to = out + first_of(k);
            if constexpr (W == 8) {
                static_assert(sizeof(GkVector3d) == 3 * sizeof(double), "a point is its three coordinates");
                my_store_eight_points(sums, to);
            } else {
                my_store_four_points(sums, to);
            }
        }
    }
}

// The lanes of a group of neighbouring rows of the grid, W values each: the
// first two Hermite values and the x, y and z of S1's and S2's points.
enum { my_h0_row_lanes, my_h1_row_lanes, my_x1_row_lanes, my_x2_row_lanes, my_y1_row_lanes, my_y2_row_lanes,
       my_z1_row_lanes, my_z2_row_lanes, my_row_lanes };

// my_coons_rows_without_cross_in with the grid's rows and columns exchanged
// in the lanes: W neighbouring rows of a column at a time, the column's
// values in every lane. Each lane takes the same terms, the same operands of
// each product and sum in their places, in the same order as there, so every
// point is the same to the bit. The points are written by the grid's
// columns: column b's row of out, stride doubles from the one before, holds
// the points (0, b) ... (ny - 1, b), x, y and z each, then zeros to the
// stride. A grid of rows not a multiple of W takes its last W rows as one
// more group: the points it makes again are made the same, to the bit.
// ny >= W. finite receives true only when every point written is finite:
// each coordinate's lanes summed over the points stay finite only if every
// term is (an infinity stays one or meets its opposite as NaN, a NaN stays);
// a sum that overflows from finite terms only makes it false.
template <class V>
inline __attribute__((always_inline)) void
my_coons_columns_without_cross_in(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                  const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                  const my_coons_blending* yb, unsigned long ny, unsigned long nx, double* out,
                                  unsigned long stride, bool& finite)
{
    constexpr unsigned long W = my_lanes<V>::W;
    unsigned long const groups = (ny + W - 1) / W;
    auto first_of = [ny](unsigned long k) { return W * k + W <= ny ? W * k : ny - W; };
    // Every entry is written below before it is read. A grid of up to some
    // hundred rows keeps them on the stack.
    constexpr unsigned long onStack = 1024;
    alignas(64) double local[onStack];
    unsigned long const entries = groups * my_row_lanes * W;
    std::unique_ptr<double[]> const heap(entries > onStack ? new double[entries] : nullptr);
    double* const rows = entries > onStack ? heap.get() : local;
    for (unsigned long k = 0; k < groups; ++k)
        for (unsigned long l = 0; l < W; ++l) {
            unsigned long const a = first_of(k) + l;
            double* const at = rows + k * my_row_lanes * W + l;
            at[W * my_h0_row_lanes] = yb[a].h0;
            at[W * my_h1_row_lanes] = yb[a].h1;
            at[W * my_x1_row_lanes] = s1[a].point.x;
            at[W * my_x2_row_lanes] = s2[a].point.x;
            at[W * my_y1_row_lanes] = s1[a].point.y;
            at[W * my_y2_row_lanes] = s2[a].point.y;
            at[W * my_z1_row_lanes] = s1[a].point.z;
            at[W * my_z2_row_lanes] = s2[a].point.z;
        }
    // The negated corners, the same at every point.
    double const corners[3][4] = {
        {c.C00.x, c.C01.x, c.C10.x, c.C11.x},
        {c.C00.y, c.C01.y, c.C10.y, c.C11.y},
        {c.C00.z, c.C01.z, c.C10.z, c.C11.z},
    };
    V k4[3][4];
    for (int d = 0; d < 3; ++d)
        for (int e = 0; e < 4; ++e)
            my_splat_lanes(k4[d][e], corners[d][e]);
    V total[3] = {V{}, V{}, V{}};
    for (unsigned long b = 0; b < nx; ++b) {
        V A1, A2;
        my_splat_lanes(A1, xb[b].h0);
        my_splat_lanes(A2, xb[b].h1);
        GkVector3d const& q3 = s3[b].point;
        GkVector3d const& q4 = s4[b].point;
        double const sides[3][2] = {{q3.x, q4.x}, {q3.y, q4.y}, {q3.z, q4.z}};
        V p34[3][2];
        for (int d = 0; d < 3; ++d)
            for (int e = 0; e < 2; ++e)
                my_splat_lanes(p34[d][e], sides[d][e]);
        double* const row = out + b * stride;
        // The zeros after the points: the row's last eight entries cleared,
        // the points then written over the front of them (stride >= 3 ny >=
        // 12 makes at least eight).
        for (unsigned long e = 0; e < 8; ++e)
            row[stride - 8 + e] = 0.0;
        // A group's points start first_of(k) points in: W k for each group
        // but the last, which ends at the last point.
        auto group = [&](double const* l, double* to) __attribute__((always_inline)) {
            V B1p, B2p;
            my_load_lanes(B1p, l + W * my_h0_row_lanes);
            my_load_lanes(B2p, l + W * my_h1_row_lanes);
            V const w11 = A1 * B1p, w12 = A1 * B2p, w21 = A2 * B1p, w22 = A2 * B2p;
            V sums[3];
            for (int d = 0; d < 3; ++d) {
                V p1, p2;
                my_load_lanes(p1, l + W * (my_x1_row_lanes + 2 * d));
                my_load_lanes(p2, l + W * (my_x2_row_lanes + 2 * d));
                V sum = V{};
                sum = sum + B1p * p34[d][0];
                sum = sum + B2p * p34[d][1];
                sum = sum + A1 * p1;
                sum = sum + w11 * k4[d][0];
                sum = sum + w12 * k4[d][1];
                sum = sum + A2 * p2;
                sum = sum + w21 * k4[d][2];
                sum = sum + w22 * k4[d][3];
                sums[d] = sum;
                total[d] = total[d] + sum;
            }
            if constexpr (W == 8) {
                my_store_eight_points(sums, to);
            } else {
                my_store_four_points(sums, to);
            }
        };
        double const* l = rows;
        double* to = row;
        for (unsigned long k = 0; k + 1 < groups; ++k, l += my_row_lanes * W, to += 3 * W)
            group(l, to);
        group(l, row + 3 * (ny - W));
    }
    V const all = (total[0] + total[1]) + total[2];
    double sum = 0.0;
    for (unsigned long l = 0; l < W; ++l)
        sum += all[l];
    finite = sum - sum == 0.0;
}

// The rows four columns at a time, in the 256-bit registers of AVX.
__attribute__((target("avx"), noinline)) void
my_coons_rows_without_cross_wide(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                 const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                 const my_coons_blending* yb, unsigned long ny, unsigned long nx, GkVector3d* cells)
{
    my_coons_rows_without_cross_in<my_quad>(c, s1, s2, s3, s4, xb, yb, ny, nx, cells);
}

// The rows eight columns at a time, in the 512-bit registers of AVX-512,
// which has fused multiply-adds of its own: contraction is off here.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
__attribute__((target("avx512f"), noinline)) void
my_coons_rows_without_cross_wider(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                  const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                  const my_coons_blending* yb, unsigned long ny, unsigned long nx, GkVector3d* cells)
{
    my_coons_rows_without_cross_in<my_oct>(c, s1, s2, s3, s4, xb, yb, ny, nx, cells);
}
#pragma GCC pop_options

// The columns four rows at a time, in the 256-bit registers of AVX.
__attribute__((target("avx"), noinline)) void
my_coons_columns_without_cross_wide(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                    const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                    const my_coons_blending* yb, unsigned long ny, unsigned long nx, double* out,
                                    unsigned long stride, bool& finite)
{
    my_coons_columns_without_cross_in<my_quad>(c, s1, s2, s3, s4, xb, yb, ny, nx, out, stride, finite);
}

// The columns eight rows at a time, in the 512-bit registers of AVX-512,
// contraction off as for the rows.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
__attribute__((target("avx512f"), noinline)) void
my_coons_columns_without_cross_wider(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                     const my_coons_side* s3, const my_coons_side* s4,
                                     const my_coons_blending* xb, const my_coons_blending* yb, unsigned long ny,
                                     unsigned long nx, double* out, unsigned long stride, bool& finite)
{
    my_coons_columns_without_cross_in<my_oct>(c, s1, s2, s3, s4, xb, yb, ny, nx, out, stride, finite);
}
#pragma GCC pop_options

bool my_wide_available()
{
    // The processor's AVX with the system saving its registers, as the
    // compiler's own check reads them.
    static const bool available = __builtin_cpu_supports("avx");
    return available;
}

bool my_wider_available()
{
    // The processor's AVX-512 foundation with the system saving its mask and
    // 512-bit registers, as the compiler's own check reads them.
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}
#endif

// my_coons_rows_without_cross_wide or _wider where the machine takes it (and
// the grid has the columns for it), else false: the rows are then made as
// before.
bool my_rows_without_cross_wide(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                const my_coons_blending* yb, unsigned long ny, unsigned long nx, GkVector3d* cells)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (nx >= 8 && my_wider_available()) {
        my_coons_rows_without_cross_wider(c, s1, s2, s3, s4, xb, yb, ny, nx, cells);
        return true;
    }
    if (nx >= 4 && my_wide_available()) {
        my_coons_rows_without_cross_wide(c, s1, s2, s3, s4, xb, yb, ny, nx, cells);
        return true;
    }
#else
    (void)c, (void)s1, (void)s2, (void)s3, (void)s4, (void)xb, (void)yb, (void)ny, (void)nx, (void)cells;
#endif
    return false;
}

// my_coons_columns_without_cross_wide or _wider where the machine takes it
// (and the grid has the rows for it), else false: nothing is written then.
// finite: as my_coons_columns_without_cross_in gives it (false when nothing
// is written).
bool my_columns_without_cross_wide(const my_coons_negated& c, const my_coons_side* s1, const my_coons_side* s2,
                                   const my_coons_side* s3, const my_coons_side* s4, const my_coons_blending* xb,
                                   const my_coons_blending* yb, unsigned long ny, unsigned long nx, double* out,
                                   unsigned long stride, bool& finite)
{
    finite = false;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (ny >= 8 && my_wider_available()) {
        my_coons_columns_without_cross_wider(c, s1, s2, s3, s4, xb, yb, ny, nx, out, stride, finite);
        return true;
    }
    if (ny >= 4 && my_wide_available()) {
        my_coons_columns_without_cross_wide(c, s1, s2, s3, s4, xb, yb, ny, nx, out, stride, finite);
        return true;
    }
#else
    (void)c, (void)s1, (void)s2, (void)s3, (void)s4, (void)xb, (void)yb, (void)ny, (void)nx, (void)out,
        (void)stride;
#endif
    return false;
}

// Whether my_columns_without_cross_wide takes a grid of ny rows here.
bool my_columns_wide_available(unsigned long ny)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return (ny >= 8 && my_wider_available()) || (ny >= 4 && my_wide_available());
#else
    (void)ny;
    return false;
#endif
}

bool my_is_zero(const GkVector3d& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

// A point's coordinates' bits ORed together, shifted past the sign: zero
// exactly when every coordinate is a zero of either sign, where my_is_zero
// holds (a NaN or any other value leaves a bit).
inline unsigned long long my_nonzero_bits(const GkVector3d& v)
{
    unsigned long long x, y, z;
    std::memcpy(&x, &v.x, sizeof x);
    std::memcpy(&y, &v.y, sizeof y);
    std::memcpy(&z, &v.z, sizeof z);
    return (x | y | z) << 1;
}

// The Coons point with S2 and T2 taken from the given "second" section;
// failed receives the status of a failing cross derivative (else 1000).
GkVector3d my_coons(const GkBlendSection* first, const GkBlendSection* second, const GkBlendSection* third,
                    const GkBlendSection* fourth, double x, double y, int withDerivatives, long& failed)
{
    failed = 1000;
    my_coons_corners const c = my_corners(first, second, third, fourth, withDerivatives, &failed);
    return my_coons_at(c, my_side(first, y, withDerivatives, &failed), my_side(second, y, withDerivatives, &failed),
                       my_side(third, x, withDerivatives, &failed), my_side(fourth, x, withDerivatives, &failed), x,
                       y, withDerivatives);
}

// GkExtent1d::Inversion's steps, in line: a value outside the interval (after
// the snap to an end within 1e-12) is 0, else its fraction of the interval,
// taken into [0, 1].
inline double my_unit(const GkExtent1d& interval, double p)
{
    double w = p;
    if (interval.IsValueOnBoundary(w, 1e-12))
        w = interval.ClampValue(w);
    if (!interval.ContainsValue(w))
        return 0.0;
    double const lo = interval.GetMin();
    double const len = interval.GetMax() - lo;
    double t = (len != 0.0) ? (p - lo) / len : 0.0;
    if (t < 0.0)
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    return t;
}

// my_unit of the n values at p, written to t in order. The interval comes
// by value: its ends stay in registers past the writes to t.
void my_units(const GkExtent1d interval, const double* p, unsigned long n, double* t)
{
    unsigned long i = 0;
#if defined(__SSE2__)
    // my_unit's steps two values at a time, one to a lane, each choice made
    // by a mask, in the same order: the same differences, quotient and
    // tests (a magnitude compares with the tolerance as gkos_Fabs' value
    // does; NaN fails every ordered test, as there), and +0 where my_unit
    // answers 0.0.
    double const lo = interval.GetMin(), hi = interval.GetMax();
    __m128d const los = _mm_set1_pd(lo), his = _mm_set1_pd(hi), lens = _mm_set1_pd(hi - lo);
    __m128d const tolerance = _mm_set1_pd(1e-12), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d const spread = _mm_cmpneq_pd(lens, zero);
    auto choose = [](__m128d mask, __m128d yes, __m128d no) {
        return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
    };
    for (; i + 2 <= n; i += 2) {
        __m128d const v = _mm_loadu_pd(p + i);
        __m128d const onBoundary =
            _mm_or_pd(_mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(v, los), magnitude), tolerance),
                      _mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(v, his), magnitude), tolerance));
        __m128d const clamped = choose(_mm_cmplt_pd(v, los), los, choose(_mm_cmpgt_pd(v, his), his, v));
        __m128d const w = choose(onBoundary, clamped, v);
        __m128d const inside = _mm_and_pd(_mm_cmple_pd(los, w), _mm_cmple_pd(w, his));
        __m128d u = _mm_and_pd(spread, _mm_div_pd(_mm_sub_pd(v, los), lens));
        u = _mm_andnot_pd(_mm_cmplt_pd(u, zero), u);
        u = choose(_mm_cmpgt_pd(u, one), one, u);
        _mm_storeu_pd(t + i, _mm_and_pd(inside, u));
    }
#endif
    for (; i < n; ++i)
        t[i] = my_unit(interval, p[i]);
}

// Whether gkgu_DampenKnots at a ratio of 2.5 would leave the values as they
// are and answer 1000: at least two values, increasing, and no span more than
// 2.5 times a neighbour. A span below twice its neighbour (2 x is exact, or
// infinite) has a true quotient below 2, which rounds to at most 2: the
// quotient the dampening divides out stays below its ratio. Any value that
// is not finite leaves some test false, and the dampening decides.
bool my_spans_even(const GkTA<double>& values)
{
    unsigned long const n = values.GetSize();
    if (n < 2)
        return false;
    double const* const x = values.GetDataArray();
    // Each span is taken once, as the dampening takes it: the same
    // difference of the same two values.
    bool even = x[1] > x[0];
    unsigned long i = 1;
#if defined(__SSE2__)
    // Two spans at a time, one to a lane, with the span before each made
    // again beside it (the same difference): the same tests, their answers
    // gathered in a mask.
    {
        __m128d const two = _mm_set1_pd(2.0);
        __m128d same = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (; i + 2 < n; i += 2) {
            __m128d const x0 = _mm_loadu_pd(x + i - 1), x1 = _mm_loadu_pd(x + i), x2 = _mm_loadu_pd(x + i + 1);
            __m128d const before = _mm_sub_pd(x1, x0), after = _mm_sub_pd(x2, x1);
            same = _mm_and_pd(same, _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(x2, x1),
                                                          _mm_cmplt_pd(before, _mm_mul_pd(two, after))),
                                               _mm_cmplt_pd(after, _mm_mul_pd(two, before))));
        }
        even &= _mm_movemask_pd(same) == 3;
    }
#endif
    double before = x[i] - x[i - 1];
    for (; i + 1 < n; ++i) {
        double const after = x[i + 1] - x[i];
        even &= (x[i + 1] > x[i]) & (before < 2.0 * after) & (after < 2.0 * before);
        before = after;
    }
    return even;
}

inline double my_max(double x, double y) { return x < y ? y : x; }
inline double my_min(double x, double y) { return y < x ? y : x; }

// Whether every point of a surface's net is non-rational (the edge
// preparation reads the weights of rows away from the edge too).
bool my_plain_net(const GkBSplineSurface& surface)
{
    qd_surface const* s = static_cast<qd_surface const*>(surface.GetQdNurbPointer());
    if (!s || !s->net || !s->net->rows)
        return false;
    // A row's weights are all read, four at a time, their answers gathered
    // in a mask: nothing is written, so reading past a refused weight of the
    // row answers the same as stopping there. A refused row still ends the
    // walk before the next row is read.
    long const last = s->net->last_v;
    for (long i = 0; i <= s->net->last_u; ++i) {
        qd_cpoint const* row = s->net->rows[i];
        long j = 0;
        bool plain = true;
#if defined(__SSE2__)
        __m128d const none = _mm_set1_pd(GK_NO_WEIGHT_SENTINEL);
        __m128d same = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (; j + 3 <= last; j += 4) {
            __m128d const low = _mm_loadh_pd(_mm_load_sd(&row[j].w), &row[j + 1].w);
            __m128d const high = _mm_loadh_pd(_mm_load_sd(&row[j + 2].w), &row[j + 3].w);
            same = _mm_and_pd(same, _mm_and_pd(_mm_cmpeq_pd(low, none), _mm_cmpeq_pd(high, none)));
        }
        plain = _mm_movemask_pd(same) == 3;
#endif
        for (; j <= last; ++j)
            plain &= row[j].w == GK_NO_WEIGHT_SENTINEL;
        if (!plain)
            return false;
    }
    return true;
}

// Whether the boundary check of GkSurface::MeasureBoundaryAccuracy passes at
// every midpoint of parameters on both edges of a surface this builder made
// along one direction, proven without their edge points and drops; false
// when it cannot be proven (the check is then run). running: 0 when u runs
// along the edges (v fixed), 1 when v runs; low and high: the boundaries of
// the edges at the domain's lower and upper end.
//
// The proof, for a non-rational cubic edge and a non-rational boundary
// Bezier curve of degree 3 or less over the same interval [a, b]:
//  - at a domain end the fixed basis is exactly 1 on the end row and 0 on
//    the others, so an edge point is the plain cubic sum of the end row's
//    points R[i] at m, E(m);
//  - the boundary, degree elevated to 3, is the spline of the same knots
//    with the points Q[i] = blossom(U[i+1], U[i+2], U[i+3]): the basis is
//    non-negative and sums to 1, so |E(t) - C(t)| <= max |R[i] - Q[i]|;
//  - each evaluation of the edge and of the boundary, and the blossoms,
//    (convex combinations and a basis sum, every parameter in [a, b]) is
//    off by less than about 200 units of rounding of the largest point
//    coordinate, or of the sum of the boundary's power coefficients; 1024
//    are allowed.
// With the bound d below 0.9e-12 the drop's first evaluation, at the
// start m, already has a squared distance under its 1e-24 (a speed bounded
// away from 0 keeps it from refusing), so it stops there with the distance
// from the curve's point at m, under d, and d < tolerance / 2 accepts it.

// What the proof reads of the surface along one direction: the net, the
// running knots and the number of points along an edge.
struct my_edge_net {
    qd_surface const* s = nullptr;
    qd_knotvector const* kv = nullptr;
    long n = 0, lastU = 0, lastV = 0;
    int running = 0;
};

// Whether knots[0..last] never decrease (a NaN fails), every pair tested,
// two at a time, the answers gathered in a mask: the same AND over the same
// pure tests as stopping at the first refused one.
bool my_ordered(const double* knots, long last)
{
    long k = 1;
    bool ordered = true;
#if defined(__SSE2__)
    __m128d same = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; k + 1 <= last; k += 2)
        same = _mm_and_pd(same, _mm_cmple_pd(_mm_loadu_pd(knots + k - 1), _mm_loadu_pd(knots + k)));
    ordered = _mm_movemask_pd(same) == 3;
#endif
    for (; k <= last; ++k)
        ordered &= knots[k - 1] <= knots[k];
    return ordered;
}

// knotsOrdered: both knot vectors of this very net are known to be ordered
// (its other direction's net was read before, and nothing wrote it since).
bool my_edge_net_of(const GkBSplineSurface& surface, int running, bool knotsOrdered, my_edge_net& e)
{
    if (typeid(surface) != typeid(GkBSplineSurface) ||
        surface.GetBSplineSurfaceForm() == GK_BSPLINE_SURFACE_FORM_POWER_BASIS)
        return false;
    qd_surface const* s = static_cast<qd_surface const*>(surface.GetQdNurbPointer());
    if (!s || !s->net || !s->net->rows || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots ||
        !s->knotvector_v->knots)
        return false;
    long const lastU = s->net->last_u, lastV = s->net->last_v;
    if (s->degree_u < 1 || s->degree_u >= DMAX || s->degree_v < 1 || s->degree_v >= DMAX || lastU < s->degree_u ||
        lastV < s->degree_v || s->knotvector_u->last != lastU + s->degree_u + 1 ||
        s->knotvector_v->last != lastV + s->degree_v + 1)
        return false;
    int const p = running == 0 ? s->degree_u : s->degree_v;
    qd_knotvector const* kv = running == 0 ? s->knotvector_u : s->knotvector_v;
    qd_knotvector const* fixed = running == 0 ? s->knotvector_v : s->knotvector_u;
    if (p != 3)
        return false;
    if (!knotsOrdered && !(my_ordered(kv->knots, kv->last) && my_ordered(fixed->knots, fixed->last)))
        return false;
    e.s = s;
    e.kv = kv;
    e.n = running == 0 ? lastU + 1 : lastV + 1;
    e.lastU = lastU;
    e.lastV = lastV;
    e.running = running;
    return true;
}

// What the proof reads of a boundary curve: its interval [a, b], the power
// coefficients of its blossom, and the scale of their rounding and of its
// points' (largest).
// Every field is written by my_edge_boundary_of when it answers true, and
// none is read when it answers false: a record is left uncleared until then.
struct my_edge_boundary {
    double a, b, cf[4][3], scale, largest;
};

// The square root of a sum of squares (never negative, so std::sqrt would
// leave errno alone), correctly rounded as std::sqrt's, without its call.
inline double my_root(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
#else
    return std::sqrt(x);
#endif
}

bool my_edge_boundary_of(const GkCurve& boundary, const my_edge_net& net, my_edge_boundary& e)
{
    if (typeid(boundary) != typeid(GkBSplineCurve))
        return false;
    qd_curve const* c = static_cast<const GkBSplineCurve&>(boundary).GetQdNurbPointer();
    if (!c || !c->polygon || !c->polygon->points || !c->knotvector || !c->knotvector->knots)
        return false;
    int const pc = c->degree;
    if (pc < 1 || pc > 3 || c->polygon->last != pc || c->knotvector->last != 2 * pc + 1)
        return false;
    double const* ck = c->knotvector->knots;
    double const a = ck[0], b = ck[2 * pc + 1];
    for (int k = 0; k <= pc; ++k)
        if (ck[k] != a || ck[pc + 1 + k] != b)
            return false;
    double const* U = net.kv->knots;
    if (!(b - a >= 1e-12 * (1.0 + std::fabs(a))) || U[3] != a || U[net.n] != b || U[0] < a || U[net.kv->last] > b)
        return false;
    double bp[4][3];
    for (int k = 0; k <= pc; ++k) {
        qd_cpoint const& q = c->polygon->points[k];
        if (q.w != GK_NO_WEIGHT_SENTINEL || q.z == GK_NO_Z_SENTINEL || !std::isfinite(q.x) || !std::isfinite(q.y) ||
            !std::isfinite(q.z))
            return false;
        bp[k][0] = q.x;
        bp[k][1] = q.y;
        bp[k][2] = q.z;
    }
    double largest = 0.0;
    for (int k = 0; k <= pc; ++k)
        for (int d = 0; d < 3; ++d)
            largest = my_max(largest, std::fabs(bp[k][d]));
    // A speed bounded away from 0: every step of the control polygon goes
    // forward along its chord by at least a thousandth of the longest step.
    {
        double chord[3], dot = DBL_MAX, step = 0.0, chordLength = 0.0;
        for (int d = 0; d < 3; ++d) {
            chord[d] = bp[pc][d] - bp[0][d];
            chordLength += chord[d] * chord[d];
        }
        chordLength = my_root(chordLength);
        for (int k = 0; k < pc; ++k) {
            double along = 0.0, length = 0.0;
            for (int d = 0; d < 3; ++d) {
                double const s = bp[k + 1][d] - bp[k][d];
                along += chord[d] * s;
                length += s * s;
            }
            dot = my_min(dot, along);
            step = my_max(step, my_root(length));
        }
        double const speed = pc * (dot / chordLength) / (b - a);
        if (!(chordLength > 0.0) || !(dot > 1e-3 * chordLength * step) || !(speed > 1e-6))
            return false;
    }
    // The boundary degree elevated to 3, then in powers of s = (t - a) /
    // (b - a): its blossom at (s1, s2, s3) is c0 + c1 e1 + c2 e2 + c3 e3, e
    // the elementary symmetric means of the three, each in [0, 1]. The
    // rounding of these sums is bounded by that of the sum of the |ck|,
    // which is taken into the bound's scale.
    double B[4][3];
    for (int d = 0; d < 3; ++d) {
        if (pc == 1) {
            B[0][d] = bp[0][d];
            B[1][d] = (2.0 * bp[0][d] + bp[1][d]) / 3.0;
            B[2][d] = (bp[0][d] + 2.0 * bp[1][d]) / 3.0;
            B[3][d] = bp[1][d];
        } else if (pc == 2) {
            B[0][d] = bp[0][d];
            B[1][d] = (bp[0][d] + 2.0 * bp[1][d]) / 3.0;
            B[2][d] = (2.0 * bp[1][d] + bp[2][d]) / 3.0;
            B[3][d] = bp[2][d];
        } else {
            for (int k = 0; k < 4; ++k)
                B[k][d] = bp[k][d];
        }
    }
    double scale = largest;
    for (int d = 0; d < 3; ++d) {
        e.cf[0][d] = B[0][d];
        e.cf[1][d] = 3.0 * (B[1][d] - B[0][d]);
        e.cf[2][d] = 3.0 * ((B[2][d] - B[1][d]) - (B[1][d] - B[0][d]));
        e.cf[3][d] = (B[3][d] - B[0][d]) - 3.0 * (B[2][d] - B[1][d]);
        scale = my_max(scale, std::fabs(e.cf[0][d]) + std::fabs(e.cf[1][d]) + std::fabs(e.cf[2][d]) +
                                  std::fabs(e.cf[3][d]));
    }
    e.a = a;
    e.b = b;
    e.scale = scale;
    e.largest = largest;
    return true;
}

// The symmetric means e1, e2, e3 of the running knots U[i+1..i+3] in s for
// i in [0, n), three to a point in e, each in both lanes of its pair, for
// the interval [a, b].
void my_edge_means(const double* U, long n, double a, double b, my_pair* e)
{
    // Products by reciprocals rather than quotients: a few more units of
    // rounding in the means, well inside the allowance, and no division
    // per point.
    double const inverse = 1.0 / (b - a), third = 1.0 / 3.0;
    long i = 0;
#if defined(__SSE2__)
    // Two points at a time, one to a lane: each lane takes the same
    // operations in the same order as the loop below.
    {
        __m128d const at = _mm_set1_pd(a), by = _mm_set1_pd(inverse), thirds = _mm_set1_pd(third);
        for (; i + 2 <= n; i += 2) {
            __m128d const s1 = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(U + i + 1), at), by);
            __m128d const s2 = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(U + i + 2), at), by);
            __m128d const s3 = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(U + i + 3), at), by);
            __m128d const s12 = _mm_mul_pd(s1, s2);
            __m128d const m1 = _mm_mul_pd(_mm_add_pd(_mm_add_pd(s1, s2), s3), thirds);
            __m128d const m2 =
                _mm_mul_pd(_mm_add_pd(_mm_add_pd(s12, _mm_mul_pd(s1, s3)), _mm_mul_pd(s2, s3)), thirds);
            __m128d const m3 = _mm_mul_pd(s12, s3);
            e[3 * i] = _mm_unpacklo_pd(m1, m1);
            e[3 * i + 1] = _mm_unpacklo_pd(m2, m2);
            e[3 * i + 2] = _mm_unpacklo_pd(m3, m3);
            e[3 * i + 3] = _mm_unpackhi_pd(m1, m1);
            e[3 * i + 4] = _mm_unpackhi_pd(m2, m2);
            e[3 * i + 5] = _mm_unpackhi_pd(m3, m3);
        }
    }
#endif
    double s1 = (U[i + 1] - a) * inverse, s2 = (U[i + 2] - a) * inverse;
    for (; i < n; ++i) {
        double const s3 = (U[i + 3] - a) * inverse;
        e[3 * i] = my_splat((s1 + s2 + s3) * third);
        e[3 * i + 1] = my_splat((s1 * s2 + s1 * s3 + s2 * s3) * third);
        e[3 * i + 2] = my_splat(s1 * s2 * s3);
        s1 = s2;
        s2 = s3;
    }
}

typedef long long my_pair_bits __attribute__((vector_size(16)));

// The larger of x and a new value y, as my_max(x, y) takes it per lane: y
// where x < y, else x (so x where y is NaN).
inline my_pair my_pair_max(my_pair x, my_pair y)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // maxpd(y, x) gives y where y > x, else x.
    return __builtin_ia32_maxpd(y, x);
#else
    return x < y ? y : x;
#endif
}

inline my_pair my_pair_abs(my_pair v)
{
    my_pair_bits const magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return (my_pair)((my_pair_bits)v & magnitude);
}

// One pass's array of n values, value-initialized as a std::vector's (or,
// kWrittenFirst, for values all written before any is read, left as they
// come): on the stack for a grid line of up to kOnStack values (a pass's
// eight arrays then make no allocation), else on the heap.
template <class T, bool kWrittenFirst = false, unsigned long kOnStack = 64> class my_pass_array {
public:
    explicit my_pass_array(unsigned long n) : size_(n)
    {
        if (n <= kOnStack) {
            data_ = reinterpret_cast<T*>(raw_);
            if (kWrittenFirst)
                std::uninitialized_default_construct_n(data_, n);
            else
                std::uninitialized_value_construct_n(data_, n);
        } else {
            heap_.resize(n);
            data_ = heap_.data();
        }
    }
    my_pass_array(const my_pass_array&) = delete;
    my_pass_array& operator=(const my_pass_array&) = delete;
    T* data() const { return data_; }
    unsigned long size() const { return size_; }
    T& operator[](unsigned long i) const { return data_[i]; }
    // The values, for a later pass, in a std::vector of their own.
    void keep(std::vector<T>& to) const { to.assign(data_, data_ + size_); }

private:
    static_assert(std::is_trivially_destructible<T>::value, "nothing is destroyed");
    alignas(T) unsigned char raw_[sizeof(T) * kOnStack];
    std::vector<T> heap_;
    T* data_ = nullptr;
    unsigned long size_ = 0;
};

// Whether two lists hold the same values to the bit, in the same number.
bool my_same_values(const GkTA<double>& a, const GkTA<double>& b)
{
    unsigned long const n = a.GetSize();
    return n == b.GetSize() && (n == 0 || std::memcmp(a.GetDataArray(), b.GetDataArray(), sizeof(double) * n) == 0);
}

bool my_same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether every one of the n values at t is in [0, 1] (a NaN is not), two
// at a time, the answers gathered in a mask.
bool my_all_in_unit(const double* t, unsigned long n)
{
    unsigned long i = 0;
    bool in = true;
#if defined(__SSE2__)
    __m128d const zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; i + 2 <= n; i += 2) {
        __m128d const v = _mm_loadu_pd(t + i);
        inside = _mm_and_pd(inside, _mm_and_pd(_mm_cmpge_pd(v, zero), _mm_cmple_pd(v, one)));
    }
    in = _mm_movemask_pd(inside) == 3;
#endif
    for (; i < n; ++i)
        in &= (t[i] >= 0.0) & (t[i] <= 1.0);
    return in;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// my_edge_fits' walk over the edge's points with x, y and z in the lanes of
// one value of four (the fourth lane cleared and left out): each lane takes
// the same operations in the same order as the pair's lanes and the z terms
// there (no fused products: only AVX is allowed here), so the maxima and the
// finiteness sums come out the same, lane by lane, in largest, deviation and
// finite.
//
// Each direction has its own copy (acrossRows: the edge's points lie one to
// a row), the same steps on the same points, with no choice per point.
template <bool acrossRows>
__attribute__((target("avx"), noinline)) void my_edge_walk_wide(const my_edge_net& net, long fixedAt,
                                                                const my_edge_boundary& e, const my_pair* means,
                                                                double* largest, double* deviation, double* finite)
{
    qd_cpoint const* const* const rows = net.s->net->rows;
    __m256d const c0 = _mm256_set_pd(0.0, e.cf[0][2], e.cf[0][1], e.cf[0][0]);
    __m256d const c1 = _mm256_set_pd(0.0, e.cf[1][2], e.cf[1][1], e.cf[1][0]);
    __m256d const c2 = _mm256_set_pd(0.0, e.cf[2][2], e.cf[2][1], e.cf[2][0]);
    __m256d const c3 = _mm256_set_pd(0.0, e.cf[3][2], e.cf[3][1], e.cf[3][0]);
    __m256d const magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    __m256d const zero = _mm256_setzero_pd();
    __m256d big = _mm256_set1_pd(e.largest), off = zero, sums = zero;
    // The net's size read once, before the walk.
    long const n = net.n;
    for (long i = 0; i < n; ++i) {
        qd_cpoint const& r = acrossRows ? rows[i][fixedAt] : rows[fixedAt][i];
        // A pair's first lane is where the pair lies.
        double const* const mean = reinterpret_cast<const double*>(means + 3 * i);
        __m256d const e1 = _mm256_broadcast_sd(mean);
        __m256d const e2 = _mm256_broadcast_sd(mean + 2);
        __m256d const e3 = _mm256_broadcast_sd(mean + 4);
        // The point's x, y and z, its weight's lane cleared.
        __m256d const R = _mm256_blend_pd(_mm256_loadu_pd(&r.x), zero, 8);
        sums = _mm256_add_pd(sums, _mm256_sub_pd(R, R));
        __m256d const q = _mm256_add_pd(
            _mm256_add_pd(_mm256_add_pd(c0, _mm256_mul_pd(c1, e1)), _mm256_mul_pd(c2, e2)), _mm256_mul_pd(c3, e3));
        // max(y, x): y where y > x, else x, as my_max(x, y) takes it.
        big = _mm256_max_pd(_mm256_and_pd(R, magnitude), big);
        off = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(R, q), magnitude), off);
    }
    alignas(32) double b[4], o[4], f[4];
    _mm256_store_pd(b, big);
    _mm256_store_pd(o, off);
    _mm256_store_pd(f, sums);
    for (int d = 0; d < 3; ++d) {
        largest[d] = b[d];
        deviation[d] = o[d];
        finite[d] = f[d];
    }
}
#endif

// Whether one edge (high: at the domain's upper end) is proven within
// tolerance of its boundary, the means e of the running knots made for the
// boundary's interval. Largest and deviation are maxima, the same values in
// whatever order their terms come, so the x and y terms run in the lanes of
// a pair and the z terms beside them; each blossom value q is the sum of the
// same products in the same order. A z of GK_NO_Z_SENTINEL, the largest
// double, takes the bound's scale term far over its limit, so such a point
// is refused with no test of its own.
bool my_edge_fits(const my_edge_net& net, int high, const my_edge_boundary& e, const my_pair* means,
                  const GkTA<double>& parameters, double tolerance, bool midpointsKnown)
{
    qd_cpoint const* const* const rows = net.s->net->rows;
    my_pair const c0 = {e.cf[0][0], e.cf[0][1]}, c1 = {e.cf[1][0], e.cf[1][1]}, c2 = {e.cf[2][0], e.cf[2][1]},
                  c3 = {e.cf[3][0], e.cf[3][1]};
    double const c0z = e.cf[0][2], c1z = e.cf[1][2], c2z = e.cf[2][2], c3z = e.cf[3][2];
    my_pair largestXY = {e.largest, e.largest}, deviationXY = {0.0, 0.0}, finiteXY = {0.0, 0.0};
    double largestZ = e.largest, deviationZ = 0.0, finiteZ = 0.0;
    long const fixedAt = net.running == 0 ? (high ? net.lastV : 0) : (high ? net.lastU : 0);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    bool const wide = my_wide_available();
    if (wide) {
        double big[3], off[3], sums[3];
        if (net.running == 0)
            my_edge_walk_wide<true>(net, fixedAt, e, means, big, off, sums);
        else
            my_edge_walk_wide<false>(net, fixedAt, e, means, big, off, sums);
        largestXY = my_pair{big[0], big[1]};
        largestZ = big[2];
        deviationXY = my_pair{off[0], off[1]};
        deviationZ = off[2];
        finiteXY = my_pair{sums[0], sums[1]};
        finiteZ = sums[2];
    }
#else
    bool const wide = false;
#endif
    for (long i = 0; i < net.n && !wide; ++i) {
        qd_cpoint const& r = net.running == 0 ? rows[i][fixedAt] : rows[fixedAt][i];
        my_pair const e1 = means[3 * i], e2 = means[3 * i + 1], e3 = means[3 * i + 2];
        my_pair const R = {r.x, r.y};
        // x - x is +0 for a finite x and NaN otherwise.
        finiteXY = finiteXY + (R - R);
        finiteZ = finiteZ + (r.z - r.z);
        my_pair const q = c0 + c1 * e1 + c2 * e2 + c3 * e3;
        double const qz = c0z + c1z * e1[0] + c2z * e2[0] + c3z * e3[0];
        largestXY = my_pair_max(largestXY, my_pair_abs(R));
        largestZ = my_max(largestZ, std::fabs(r.z));
        deviationXY = my_pair_max(deviationXY, my_pair_abs(R - q));
        deviationZ = my_max(deviationZ, std::fabs(r.z - qz));
    }
    if (!(finiteXY[0] + finiteXY[1] + finiteZ == 0.0))
        return false;
    double const largest = my_max(my_max(largestXY[0], largestXY[1]), largestZ);
    double const deviation = my_max(my_max(deviationXY[0], deviationXY[1]), deviationZ);
    double const scale = my_max(e.scale, largest);
    double const bound = 1.7320508075688772 * 1.001 * (deviation + 1024.0 * DBL_EPSILON * scale);
    if (!(bound <= 0.9e-12) || !(bound < 0.5 * tolerance))
        return false;
    if (midpointsKnown)
        return true;
    double const* const at = parameters.GetDataArray();
    unsigned long const count = parameters.GetSize();
    double const a = e.a, b = e.b;
    // Every midpoint is tested, two at a time, the answers gathered in a
    // mask: the same AND over the same pure tests as stopping at the first
    // refused one.
    unsigned long i = 1;
    bool within = true;
#if defined(__SSE2__)
    __m128d const low = _mm_set1_pd(a), upper = _mm_set1_pd(b), half = _mm_set1_pd(0.5);
    __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; i + 1 < count; i += 2) {
        // Halving is exact: the same midpoint as the quotient by 2.
        __m128d const m = _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(at + i - 1), _mm_loadu_pd(at + i)), half);
        inside = _mm_and_pd(inside, _mm_and_pd(_mm_cmple_pd(low, m), _mm_cmple_pd(m, upper)));
    }
    within = _mm_movemask_pd(inside) == 3;
#endif
    for (; i < count; ++i) {
        double const m = (at[i - 1] + at[i]) / 2.0;
        within &= a <= m && m <= b;
    }
    return within;
}

// The knots' means of one build's edge proofs, kept from one direction's to
// the other's: they are the same values when both directions' running
// knots and intervals are the same to the bit (the net is not written in
// between).
struct my_edge_means_kept {
    static constexpr long kOnStack = 128;
    my_pair onStack[3 * kOnStack];
    std::vector<my_pair> onHeap;
    my_pair* means = nullptr;
    // The knots, their count, the points along the edge and the interval
    // the means were made of; knots null: none made.
    double const* knots = nullptr;
    long last = 0, n = 0;
    double a = 0.0, b = 0.0;

    my_pair* storage(long count)
    {
        knots = nullptr;
        if (count > kOnStack) {
            onHeap.resize(size_t(3 * count));
            return means = onHeap.data();
        }
        return means = onStack;
    }
    void made(const my_edge_net& net, double at, double to)
    {
        knots = net.kv->knots;
        last = net.kv->last;
        n = net.n;
        a = at;
        b = to;
    }
    bool same(const my_edge_net& net, double at, double to) const
    {
        return knots && net.n == n && net.kv->last == last && std::memcmp(&a, &at, sizeof a) == 0 &&
               std::memcmp(&b, &to, sizeof b) == 0 &&
               (knots == net.kv->knots || std::memcmp(knots, net.kv->knots, sizeof(double) * size_t(last + 1)) == 0);
    }
};

// Both edges along one direction: the low one first, the high one's
// boundary read only when the low one is proven. The net's checks and, for
// boundaries of one interval, the knots' means and the midpoints' test are
// the same for both, and made once. kept: the means an earlier direction
// left, taken when they are of the same knots and interval, and left for a
// later one.
bool my_edges_within(const GkBSplineSurface& surface, int running, const GkCurve& low, const GkCurve& high,
                     const GkTA<double>& parameters, double tolerance, bool knotsOrdered, my_edge_means_kept& kept)
{
    if (!(tolerance > 0.0))
        return false;
    my_edge_net net;
    my_edge_boundary lowBoundary, highBoundary;
    if (!my_edge_net_of(surface, running, knotsOrdered, net) || !my_edge_boundary_of(low, net, lowBoundary))
        return false;
    my_pair* means = kept.means;
    if (!kept.same(net, lowBoundary.a, lowBoundary.b)) {
        means = kept.storage(net.n);
        my_edge_means(net.kv->knots, net.n, lowBoundary.a, lowBoundary.b, means);
        kept.made(net, lowBoundary.a, lowBoundary.b);
    }
    if (!my_edge_fits(net, 0, lowBoundary, means, parameters, tolerance, false) ||
        !my_edge_boundary_of(high, net, highBoundary))
        return false;
    bool const sameInterval = std::memcmp(&lowBoundary.a, &highBoundary.a, sizeof(double)) == 0 &&
                              std::memcmp(&lowBoundary.b, &highBoundary.b, sizeof(double)) == 0;
    if (!sameInterval) {
        my_edge_means(net.kv->knots, net.n, highBoundary.a, highBoundary.b, means);
        kept.made(net, highBoundary.a, highBoundary.b);
    }
    return my_edge_fits(net, 1, highBoundary, means, parameters, tolerance, sameInterval);
}
} // namespace

// A cross derivative that cannot be evaluated is no success: the point is
// made with a zero derivative there and the failure returned.
long GkBlendSurface::EvaluateCoons(const GkVector2d& uv, int withDerivatives, GkVector3d& point)
{
    if (!section1 || !section2 || !section3 || !section4) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    long failed = 1000;
    point = my_coons(section1, section2, section3, section4, uv.x, uv.y, withDerivatives, failed);
    if (failed != 1000)
        GKBLEND_REPORT(failed);
    return failed;
}

long GkBlendSurface::EvaluateTriangularCoons(const GkVector2d& uv, int withDerivatives, GkVector3d& point)
{
    if (!section1 || !section3 || !section4) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    long failed = 1000;
    point = my_coons(section1, section4, section3, section4, uv.x, uv.y, withDerivatives, failed);
    if (failed != 1000)
        GKBLEND_REPORT(failed);
    return failed;
}

namespace {

// The parameter lists of the Coons patch's four boundary cuts, as each
// curve's Tessellate at a thousandth of their length, 15 degrees and ten
// pieces at least makes them.
__attribute__((noinline)) void my_boundary_cuts(GkBlendSection* const sections[4], const GkExtent1d intervals[4],
                                                GkTA<double> lists[4])
{
    // Boundaries cut on their parameters alone over the same knots share
    // one cut.
    gkcache_ParameterCut shared;
    // The chord height is a thousandth of the boundaries' length, a curve's
    // the sum of five chords of its points from its first control point to
    // its last (its evaluations at the ends of a clamped record), at least
    // the distance between them. A cut on parameters alone made at that
    // least height, its tests on the points proven inert, is the cut at
    // every greater one: where all four are, the length is not measured,
    // only its evaluations counted, none of which can fail then (lines and
    // parabolas of one span).
    // A line or a parabola of one span, cut on its parameters alone where
    // its points allow it.
    bool candidate[4];
    bool cutAtLeast = true;
    double ends = 0.0;
    for (int k = 0; k < 4; ++k) {
        GkBSplineCurve const* c = sections[k]->Get3DCurve();
        qd_curve const* r = typeid(*c) == typeid(GkBSplineCurve) ? c->GetQdNurbPointer() : nullptr;
        candidate[k] = r && r->polygon && r->knotvector && r->polygon->points && r->knotvector->knots &&
                       (r->degree == 1 || r->degree == 2) && r->polygon->last == r->degree;
        if (!candidate[k] || !cutAtLeast)
            continue;
        qd_cpoint const& first = r->polygon->points[0];
        qd_cpoint const& last = r->polygon->points[r->polygon->last];
        cutAtLeast = intervals[k].GetMin() <= r->knotvector->knots[0] &&
                     intervals[k].GetMax() >= r->knotvector->knots[r->knotvector->last] && first.w == -DBL_MAX &&
                     last.w == -DBL_MAX && first.z != DBL_MAX && last.z != DBL_MAX;
        ends += GkVector3d(last.x - first.x, last.y - first.y, last.z - first.z).Length();
    }
    double const least = (1.0 - 1e-9) * ends / 1000.0;
    cutAtLeast = cutAtLeast && candidate[0] && candidate[1] && candidate[2] && candidate[3] && least >= 1e-12;
    for (int k = 0; cutAtLeast && k < 4; ++k)
        cutAtLeast = gkcache_TessellateParameters(*sections[k]->Get3DCurve(), intervals[k], least, 15.0, 10,
                                                  lists[k], shared);
    if (!cutAtLeast || !gkbcurv_PassPointEvaluations(24)) {
        double length = 0.0;
        for (int k = 0; k < 4; ++k)
            length += sections[k]->Get3DCurve()->ApproximateLength(intervals[k], 5);
        double const chord = length / 1000.0;
        for (int k = 0; k < 4; ++k) {
            GkBSplineCurve* c = sections[k]->Get3DCurve();
            if (!candidate[k] || !gkcache_TessellateParameters(*c, intervals[k], chord, 15.0, 10, lists[k], shared))
                c->Tessellate(intervals[k], chord, 15.0, 10, &lists[k], nullptr);
        }
    }
}

} // namespace

// A surface whose tangency forcing failed is deleted: handing out a half
// edited surface with a failure left the caller a surface it could not trust
// and might not free.
long GkBlendSurface::CreateCoonsBlend(const GkContext& context, double tolerance, GkBSplineSurface*& surface)
{
    spx_Operation operation; // the systems its fits share are kept for it
    surface = nullptr;
    GkBlendSection* const sections[4] = {section1, section2, section3, section4};
    for (GkBlendSection* s : sections)
        if (!s || !s->Get3DCurve()) {
            GKBLEND_REPORT(1001);
            return 1001;
        }
    // Nothing here edits the sections' curves: a curve's natural interval,
    // read first where it was read first before, is the same at every later
    // reading.
    GkExtent1d intervals[4];
    for (int k = 0; k < 4; ++k)
        intervals[k] = sections[k]->Get3DCurve()->GetNaturalInterval();
    // The cuts and the grid's parameters on the stack for the common counts:
    // a longer list moves to the heap as it grows.
    constexpr unsigned long kListOnStack = 64;
    double listBuffers[6][kListOnStack];
    GkTA<double> lists[4] = {
        GkTA<double>(kListOnStack, listBuffers[0], 0), GkTA<double>(kListOnStack, listBuffers[1], 0),
        GkTA<double>(kListOnStack, listBuffers[2], 0), GkTA<double>(kListOnStack, listBuffers[3], 0)};
    my_boundary_cuts(sections, intervals, lists);
    for (int k = 0; k < 4; ++k)
        if (lists[k].GetSize() < 2) {
            lists[k].SetSize(0);
            lists[k].Add(intervals[k].GetMin());
            lists[k].Add(intervals[k].GetMax());
        }
    int const yi = lists[1].GetSize() > lists[0].GetSize() ? 1 : 0;
    int const xi = lists[3].GetSize() > lists[2].GetSize() ? 3 : 2;
    GkExtent1d const yInterval = intervals[yi];
    GkExtent1d const xInterval = intervals[xi];
    GkTA<double> ys(kListOnStack, listBuffers[4], 0), xs(kListOnStack, listBuffers[5], 0);
    ys.Append(lists[yi]);
    xs.Append(lists[xi]);
    // A section of a curve alone, run along the curve, evaluates the curve
    // with its first derivative at the same parameter for its cross
    // derivative, and hands that point back (or fails): the point of a
    // derivative evaluation is formed from the order 0 basis values alone,
    // the same to the bit whatever the number of derivatives asked, so it is
    // the point the section's own evaluation gives. Its sides take it from
    // there.
    int crossGivesPoint[4];
    my_plain_section plain[4];
    for (int k = 0; k < 4; ++k) {
        GkBlendSection const* s = sections[k];
        crossGivesPoint[k] = s->m_p3DCurve && !(s->m_pUVCurve && s->m_pSurface) && s->m_lSense != 2;
        if (crossGivesPoint[k] && (s->m_aStartCrossDerivs.GetSize() < 2 || s->m_aEndCrossDerivs.GetSize() < 2) &&
            typeid(*s->m_p3DCurve) == typeid(GkBSplineCurve)) {
            plain[k].curve = s->m_p3DCurve;
            plain[k].scale = s->m_dTangentScale;
            plain[k].interval = intervals[k];
        }
    }
    bool allPlainFinite = true;
    for (int k = 0; k < 4; ++k)
        allPlainFinite = allPlainFinite && plain[k].curve && std::isfinite(plain[k].scale);
    // The sides and their parameters of the pass before: nothing here edits
    // the sections' curves, so a record a curve had then holds the same
    // curve now.
    std::vector<double> earlierY, earlierX;
    std::vector<my_coons_side> earlierSides[4];
    auto side_at = [&](int k, double t, const std::vector<double>& parameters, size_t& at, long* failed) {
        if (!plain[k].curve)
            return my_side_with_cross(sections[k], t, crossGivesPoint[k], failed);
        return my_plain_side(plain[k], t, my_earlier_side(parameters, earlierSides[k], at, t), failed);
    };

    for (int pass = 0; pass < 5; ++pass) {
        GkTA<double> scratch(0, nullptr, 0);
        // Values the dampening would leave alone are not handed to it: it
        // would divide every span by both neighbours to find nothing to do.
        // Values the same to the bit as the other way's give the same
        // answers to whatever reads them alone: they are read once.
        bool const yEven = my_spans_even(ys);
        long status = yEven ? 1000 : gkgu_DampenKnots(2.5, 1, ys, scratch);
        bool alike = my_same_values(xs, ys);
        if (status == 1000 && !(yEven && alike) && !my_spans_even(xs)) {
            status = gkgu_DampenKnots(2.5, 1, xs, scratch);
            alike = my_same_values(xs, ys);
        }
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        alike = alike && my_same_bits(xInterval.GetMin(), yInterval.GetMin()) &&
                my_same_bits(xInterval.GetMax(), yInterval.GetMax());
        // Each side varies along one parameter only: the sides are evaluated
        // once per grid line, the corners once per pass.
        unsigned long const ny = ys.GetSize(), nx = xs.GetSize();
        long failed = 1000;
        my_cross_point ends[4][2];
        my_coons_corners const corners =
            my_corners_keeping(section1, section2, section3, section4, &failed, ends, plain);
        // A side's record starts null (the default); its point and cross
        // derivative are written, below, before any is read.
        my_pass_array<my_coons_side, true> side1(ny), side2(ny), side3(nx), side4(nx);
        // my_units writes every unit parameter, the blendings below every
        // blending, before any is read.
        my_pass_array<double, true> yu(ny), xu(nx);
        size_t at[4] = {0, 0, 0, 0};
        my_units(yInterval, ys.GetDataArray(), ny, yu.data());
        if (alike)
            std::memcpy(xu.data(), yu.data(), sizeof(double) * nx);
        else
            my_units(xInterval, xs.GetDataArray(), nx, xu.data());
        // A plain section's sides after the first one its curve's fast path
        // made are made ahead, together, of that record; those it does not
        // take are made in their turn as before. A side not yet made has no
        // record, so one with a record was made ahead.
        bool ahead[4] = {false, false, false, false};
        auto next_side = [&](int k, my_pass_array<my_coons_side, true>& sides, unsigned long i,
                             const my_pass_array<double, true>& ts, const std::vector<double>& earlier) {
            if (sides[i].record)
                return;
            // At an end, a plain section's side is the evaluation its corner
            // cross derivative made: the same call at the same parameter
            // (its interval's end), giving the same point, and the same zero
            // derivative times the scale. Where that failed, the side is made
            // as before.
            int const end = ts[i] == 0.0 ? 0 : (ts[i] == 1.0 ? 1 : -1);
            if (plain[k].curve && end >= 0 && ends[k][end].made) {
                sides[i].point = ends[k][end].point;
                sides[i].cross = GkVector3d(0.0, 0.0, 0.0) * plain[k].scale;
                return;
            }
            sides[i] = side_at(k, ts[i], earlier, at[k], &failed);
            if (plain[k].curve && !ahead[k] && sides[i].record) {
                ahead[k] = true;
                my_plain_sides_ahead(plain[k], sides[i].record, ts.data(), i + 1, ts.size(), sides.data());
            }
        };
        // A side made ahead is passed over here already, as next_side
        // would.
        for (unsigned long a = 0; a < ny; ++a) {
            if (!side1[a].record)
                next_side(0, side1, a, yu, earlierY);
            if (!side2[a].record)
                next_side(1, side2, a, yu, earlierY);
        }
        for (unsigned long b = 0; b < nx; ++b) {
            if (!side3[b].record)
                next_side(2, side3, b, xu, earlierX);
            if (!side4[b].record)
                next_side(3, side4, b, xu, earlierX);
        }
        // A patch on cross derivatives that could not be evaluated is not
        // the blend asked for.
        if (failed != 1000) {
            GKBLEND_REPORT(failed);
            return failed;
        }
        my_coons_negated const negated = my_negated(corners);
        // Sections of curves alone have no cross derivatives: their grid
        // takes only the point and corner terms. The weights of the terms
        // left out are products of blending values of parameters in [0, 1],
        // at most 1 in size.
        bool withoutCross = my_is_zero(corners.T1at0) && my_is_zero(corners.T1at1) && my_is_zero(corners.T2at0) &&
                            my_is_zero(corners.T2at1) && my_is_zero(corners.T3at0) && my_is_zero(corners.T3at1) &&
                            my_is_zero(corners.T4at0) && my_is_zero(corners.T4at1);
        // Every side read through, without a test per coordinate: the same
        // answer as a side-by-side my_is_zero and range test.
        // A plain section's sides all have the zero derivative times its
        // scale (a failed one the zero itself): zeros of either sign for a
        // finite scale, with no side to read.
        if (withoutCross && !allPlainFinite) {
            unsigned long long crossBits = 0;
            for (unsigned long a = 0; a < ny; ++a)
                crossBits |= my_nonzero_bits(side1[a].cross) | my_nonzero_bits(side2[a].cross);
            for (unsigned long b = 0; b < nx; ++b)
                crossBits |= my_nonzero_bits(side3[b].cross) | my_nonzero_bits(side4[b].cross);
            withoutCross = crossBits == 0;
        }
        withoutCross = withoutCross && my_all_in_unit(yu.data(), ny) && (alike || my_all_in_unit(xu.data(), nx));
        // A grid without cross terms reads the first two Hermite values
        // alone: the others are not made for it.
        my_pass_array<my_coons_blending, true> yb(ny), xb(nx);
        if (withoutCross) {
            for (unsigned long a = 0; a < ny; ++a)
                yb[a] = my_point_blending(yu[a]);
            if (alike)
                std::memcpy(static_cast<void*>(xb.data()), yb.data(), sizeof(my_coons_blending) * nx);
            else
                for (unsigned long b = 0; b < nx; ++b)
                    xb[b] = my_point_blending(xu[b]);
        } else {
            for (unsigned long a = 0; a < ny; ++a)
                yb[a] = my_blending(yu[a]);
            for (unsigned long b = 0; b < nx; ++b)
                xb[b] = my_blending(xu[b]);
        }
        // Every cell of the grid is written below before anything reads it:
        // a buffer of its own from the kernel's heap, left uncleared, spares
        // clearing the block first.
        struct my_free_cells {
            void operator()(void* cells) const { gkos_Free(cells, nullptr); }
        };
        std::unique_ptr<GkVector3d, my_free_cells> gridCells;
        auto make_grid = [&]() {
            gridCells.reset(static_cast<GkVector3d*>(gkos_Malloc(ny * nx * sizeof(GkVector3d), nullptr)));
            GkVector3d* const cells = gridCells.get();
            if (withoutCross && my_rows_without_cross_wide(negated, side1.data(), side2.data(), side3.data(),
                                                           side4.data(), xb.data(), yb.data(), ny, nx, cells)) {
                // Every row made, four columns at a time.
            } else if (withoutCross) {
                std::vector<my_pair> const columns = my_columns(side3.data(), side4.data(), xb.data(), nx);
                for (unsigned long a = 0; a < ny; ++a)
                    my_coons_row_without_cross_paired(negated, side1[a], side2[a], side3.data(), side4.data(),
                                                      xb.data(), columns.data(), yb[a], nx, cells + a * nx);
            } else {
                for (unsigned long a = 0; a < ny; ++a)
                    for (unsigned long b = 0; b < nx; ++b)
                        cells[a * nx + b] =
                            my_coons_grid_at(negated, side1[a], side2[a], side3[b], side4[b], xb[b], yb[a]);
            }
        };
        // A grid of points alone, where the lanes take it, is made by its
        // columns straight into the rows the fit's first solve takes, which
        // spares the fit copying it there. A grid the fit would copy rather
        // than read in place goes as before.
        GkBSplineSurface* made = nullptr;
        bool fitNet = false;
        bool const byColumns = withoutCross && (double)ny * (double)nx * (3 * sizeof(double)) <= 2147483648.0 &&
                               my_columns_wide_available(ny);
        if (byColumns) {
            unsigned long const stride = (unsigned long)N_FITSIT_ROWS_STRIDE(ny - 1);
            // The rows live for the fit alone: a small grid's on the stack,
            // which spares the heap a block taken and handed back at once.
            constexpr unsigned long kRowsOnStack = 1024;
            alignas(64) double rowsOnStack[kRowsOnStack];
            std::unique_ptr<double, my_free_cells> rowsOnHeap;
            double* columnRows = rowsOnStack;
            if (nx * stride > kRowsOnStack) {
                rowsOnHeap.reset(static_cast<double*>(gkos_Malloc(nx * stride * sizeof(double), nullptr)));
                columnRows = rowsOnHeap.get();
            }
            // The zeros after each column's points are finite: points found
            // finite leave the fit nothing to read for that.
            bool pointsFinite = false;
            my_columns_without_cross_wide(negated, side1.data(), side2.data(), side3.data(), side4.data(), xb.data(),
                                          yb.data(), ny, nx, columnRows, stride, pointsFinite);
            status = gkbsurf_InterpolateGridRows(context, columnRows, ny, nx, 3, 3, ys, xs, made, &fitNet,
                                                 pointsFinite);
        } else {
            make_grid();
            GkTA<GkVector3d> const grid(ny * nx, gridCells.get(), ny * nx);
            status = GkBSplineSurface::InterpolatePoints(context, grid, ny, nx, 3, 3, nullptr, &ys, &xs,
                                                         GK_INTERP_UNIFORM, made);
        }
        if (status != 1000 || !made) {
            delete made;
            made = nullptr;
            fitNet = false;
            // The rows the fit took were solved over: the grid is made
            // again, the same.
            if (byColumns)
                make_grid();
            GkTA<GkVector3d> const grid(ny * nx, gridCells.get(), ny * nx);
            GkTA<GkBSplineCurve*> rows(0, nullptr, 0);
            GkObjsDelete<GkBSplineCurve*> rowsGuard(&rows);
            for (unsigned long a = 0; a < ny; ++a) {
                GkTA<GkVector3d> row(0, nullptr, 0);
                for (unsigned long b = 0; b < nx; ++b)
                    row.Add(grid[a * nx + b]);
                GkBSplineCurve* curve = nullptr;
                status = GkBSplineCurve::InterpolatePoints(context, row, nullptr, 3, nullptr, nullptr, 0,
                                                           GK_INTERP_UNIFORM, curve);
                if (status != 1000) {
                    delete curve;
                    GKBLEND_REPORT(status);
                    return status;
                }
                if (curve)
                    rows.Add(curve);
            }
            status = GkBSplineSurface::CreateSkinnedSurface(context, rows, 1, 1, 0.0, nullptr, nullptr, 0, nullptr,
                                                            nullptr, made, 3);
            if (status == 1000 && !made)
                status = 1006;
            if (status == 1000)
                status = made->SwapUV();
            if (status != 1000) {
                delete made;
                GKBLEND_REPORT(status);
                return status;
            }
        }
        struct Side {
            GkBlendSection* section;
            GkSurfParamType direction;
            int side;
        } const sides[4] = {{section1, 0, 1}, {section2, 0, 0}, {section3, 1, 1}, {section4, 1, 0}};
        for (auto const& s : sides) {
            status = s.section->ForceTangency(made, s.direction, s.side);
            if (status != 1000) {
                delete made;
                GKBLEND_REPORT(status);
                return status;
            }
        }
        int inaccurateY = 0, inaccurateX = 0;
        GkTA<double> refinedY(0, nullptr, 0), refinedX(0, nullptr, 0);
        // Boundaries proven within tolerance at every midpoint need no
        // measuring: the check would pass them all (the drops it would make
        // refuse at once on a spent budget, so then it is run). The net the
        // fit wrote has every weight that of a non-rational point, and
        // sections of curves alone leave it alone when forcing tangency (they
        // have no surface to be tangent to): it is plain without reading it.
        bool sectionsLeaveNet = true;
        for (GkBlendSection const* s : sections)
            sectionsLeaveNet = sectionsLeaveNet && !(s->m_pUVCurve && s->m_pSurface);
        bool const plainNet = (fitNet && sectionsLeaveNet) || my_plain_net(*made);
        // The first direction's proof read both knot vectors; when it holds,
        // nothing writes the net before the second's, which need not read
        // them again.
        bool knotsOrdered = false;
        my_edge_means_kept means;
        auto proven = [&](int running, const GkBlendSection* low, const GkBlendSection* high,
                          const GkTA<double>& parameters) {
            return plainNet && GkSolveBudget::Check() == 1000 &&
                   my_edges_within(*made, running, *low->Get3DCurve(), *high->Get3DCurve(), parameters, tolerance,
                                   knotsOrdered, means);
        };
        if (proven(0, section1, section2, ys)) {
            status = 1000;
            knotsOrdered = true;
        } else {
            // Nothing is kept past a measuring, which may write the net.
            means.knots = nullptr;
            status = made->MeasureBoundaryAccuracy(1, ys, tolerance, *section1->Get3DCurve(),
                                                   *section2->Get3DCurve(), inaccurateY, refinedY);
        }
        if (status == 1000 && inaccurateY) {
            ys.SetSize(0);
            ys.Append(refinedY);
            if (ys.GetSize() > 300) {
                surface = made;
                return 1000;
            }
        }
        if (status == 1000 && !proven(1, section3, section4, xs))
            status = made->MeasureBoundaryAccuracy(0, xs, tolerance, *section3->Get3DCurve(),
                                                   *section4->Get3DCurve(), inaccurateX, refinedX);
        if (status == 1000 && inaccurateX) {
            xs.SetSize(0);
            xs.Append(refinedX);
            if (xs.GetSize() > 300) {
                surface = made;
                return 1000;
            }
        }
        if (status != 1000 || (!inaccurateX && !inaccurateY) || pass == 4) {
            // A measuring failure says nothing against the surface: it is the
            // last one made.
            surface = made;
            return 1000;
        }
        delete made;
        // The next pass reads them as they are (a copy, as the pass's own
        // arrays end with it).
        yu.keep(earlierY);
        xu.keep(earlierX);
        side1.keep(earlierSides[0]);
        side2.keep(earlierSides[1]);
        side3.keep(earlierSides[2]);
        side4.keep(earlierSides[3]);
    }
    return 1000;
}
