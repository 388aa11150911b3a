// The B-spline curve object: its record, construction and destruction,
// accessors, canonical and expert data, text dump and curve files;
// evaluation; in-place edits; geometric queries.

#include "GkBSplineCurve.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBSplineCurveSplitInternal.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveCache.h"
#include "GkCurveInternal.h"
#include "GkCurveLengthInternal.h"
#include "GkExtent3d.h"
#include "GkExtentInternal.h"
#include "GkObjDelete.h"
#include "GkPseudoBox.h"
#include "GkTree.h"
#include "gkos_errorInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_arc.h"
#include "my_nurbs_crv_copy_internal.h"
#include "my_nurbs_kernels.h"
#include "my_nurbs_uncleared.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <typeinfo>
#include <vector>

namespace {

constexpr double kTwoDSentinel = DBL_MAX;      // z of a two-dimensional point
constexpr double kNonRational = -DBL_MAX;     // w of a point without weight

// Evaluations since the library was loaded.
uint32_t s_lCurveEvalCount = 0;

void* spCurrentNurb = nullptr;

inline int my_is_rational(const qd_curve* c) { return c->polygon->points[0].w != kNonRational ? 1 : 0; }

// The escape poll: every 10000th call of the calling operation asks the host.
inline int my_escape_poll(uint32_t& counter)
{
    ++counter;
    if (counter % 10000u == 0u)
        return gkos_ExcapeCallback();
    return 0;
}

} // namespace

uint32_t gkcurv_GetCurveEvalCount() { return s_lCurveEvalCount; }

void my_set_graphic_nurb(void* pointer) { spCurrentNurb = pointer; }
void* my_get_graphic_nurb() { return spCurrentNurb; }

qd_curve* GET_QD_CURVE(const GkBSplineCurve& curve) { return curve.GetQdNurbPointer(); }
qd_curve* GET_QD_CURVE(const GkBSplineCurve* curve) { return curve ? curve->GetQdNurbPointer() : nullptr; }

namespace {
// A homogeneous point made Euclidean (a planar point at z = 0).
GkVector3d my_euclidean_of(const qd_cpoint& p)
{
    double const z = p.z == kTwoDSentinel ? 0.0 : p.z;
    if (p.w != kNonRational)
        return GkVector3d(p.x / p.w, p.y / p.w, p.z == kTwoDSentinel ? 0.0 : z / p.w);
    return GkVector3d(p.x, p.y, z);
}

// What every point evaluation of a curve record begins with: the escape
// poll (on the caller's own count), the evaluation count, the record, and a
// parameter at or past an end of the knots, which takes the end control
// point. 0 when the evaluation goes on with c, else its status.
template <class Record>
long my_point_start(uint32_t& counter, Record record, double t, qd_curve const*& c, GkVector3d& point)
{
    if (my_escape_poll(counter))
        return 1001;
    ++s_lCurveEvalCount;
    c = record();
    if (!c) {
        GK_REPORT(1001);
        return 1001;
    }
    double const* k = c->knotvector->knots;
    if (t <= k[0]) {
        point = my_euclidean_of(c->polygon->points[0]);
        return 1000;
    }
    if (t >= k[c->knotvector->last]) {
        point = my_euclidean_of(c->polygon->points[c->polygon->last]);
        return 1000;
    }
    return 0;
}
} // namespace

GkVector3d GkBSplineCurve::my_Euclidean(const qd_cpoint& p) { return my_euclidean_of(p); }

long GkBSplineCurve::my_NotYet(int line)
{
    gkos_ErrorMessage(1001L, GK_FILE, (unsigned long)line, (char const*)nullptr);
    return 1001;
}

void GkBSplineCurve::my_SetDimension(unsigned long dimension) { m_lDimension = dimension; }

// ---------------------------------------------------------------------------
// Construction and destruction

GkBSplineCurve::GkBSplineCurve(unsigned long dimension)
    : GkCurve(dimension), m_pNurb(nullptr), m_bNurbBorrowed(0), m_eKnotType(1), m_eCurveForm(5)
{
}

namespace {

// Whether a record my_allocate_and_copy_nurb_curve has just made passes
// qd_E_curinp. The copy took its source only after finding the parts there,
// 1 <= degree < DMAX, degree <= last point <= MY_NURB_CURVE_MAX_LAST, one knot
// more than points and degree, every knot at most the next (none not a
// number) and the weights all absent or all positive: what of qd_E_curinp
// that leaves is tested here, without a report. A record this does not
// clear goes through qd_E_curinp itself, which reports as it always has.
bool my_copy_passes_check(qd_curve const* c)
{
    int const n = c->polygon->last;
    int const m = c->knotvector->last;
    int const p = c->degree;
    qd_cpoint const* const points = c->polygon->points;
    // qd_E_curdef: one dimension for all points, coordinates of the points
    // after the first within range (their weights agree already).
    bool const three = points[0].z != kTwoDSentinel;
    for (int i = 1; i <= n; ++i) {
        qd_cpoint const& q = points[i];
        if ((q.z != kTwoDSentinel) != three || !(std::fabs(q.x) <= 1e100) || !(std::fabs(q.y) <= 1e100))
            return false;
    }
    // qd_E_curwei.
    if (points[0].w != kNonRational)
        for (int i = 0; i <= n; ++i)
            if (!(points[i].w >= 0.001) || !(points[i].w <= 100.0))
                return false;
    // qd_E_kntdef on knots that never decrease, of which there are at least
    // 2p + 2: end runs of exactly p + 1 equal knots, no p + 1 equal knots
    // between them.
    double const* const u = c->knotvector->knots;
    if (!(u[p] == u[0]) || u[p + 1] == u[0] || !(u[m - p] == u[m]) || u[m - p - 1] == u[m])
        return false;
    for (int i = p + 1; i + p <= m - p - 1; ++i)
        if (u[i] == u[i + p])
            return false;
    return true;
}

} // namespace

GkBSplineCurve::GkBSplineCurve(const GkBSplineCurve& other)
    : GkCurve(other), m_pNurb(nullptr), m_bNurbBorrowed(0), m_eKnotType(other.m_eKnotType),
      m_eCurveForm(other.m_eCurveForm)
{
    // A source that builds its record on demand builds it now.
    qd_curve const* source = other.GetQdNurbPointer();
    if (source) {
        // Nearly every source is one the copy and its checks pass, read once
        // for both; any other is copied and checked as before, with the
        // reports of either.
        m_pNurb = my_copy_valid_nurb_curve(source, GetMemPool());
        if (m_pNurb) {
            Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
            return;
        }
        m_pNurb = my_allocate_and_copy_nurb_curve(source, GetMemPool());
        if (!m_pNurb)
            GK_REPORT(1001);
    }
    GkValidityCheckType failed = 0;
    if (!(m_pNurb && my_copy_passes_check(m_pNurb)) && !PassesValidityCheck(1, failed))
        GK_REPORT(1001);
    Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineCurve::GkBSplineCurve(unsigned long dimension, const void* record)
    : GkCurve(dimension), m_pNurb(nullptr), m_bNurbBorrowed(0), m_eKnotType(1), m_eCurveForm(5)
{
    GK_ASSERT(record != nullptr);
    GK_ASSERT(dimension >= 1 && dimension <= 3);
    if (record) {
        // As the copy constructor: a record the copy and its checks pass is
        // read once for both; any other is copied and checked as before.
        m_pNurb = my_copy_valid_nurb_curve(static_cast<qd_curve const*>(record), GetMemPool());
        if (m_pNurb) {
            Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
            return;
        }
        m_pNurb = my_allocate_and_copy_nurb_curve(static_cast<qd_curve const*>(record), GetMemPool());
        if (!m_pNurb)
            GK_REPORT(1001);
    }
    if (m_pNurb) {
        GkValidityCheckType failed = 0;
        if (!PassesValidityCheck(1, failed))
            GK_REPORT(1001);
    }
    Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineCurve::GkBSplineCurve(void* record, unsigned long dimension, int borrow)
    : GkCurve(dimension), m_pNurb(static_cast<qd_curve*>(record)), m_bNurbBorrowed(borrow), m_eKnotType(1),
      m_eCurveForm(5)
{
    GK_ASSERT(record != nullptr);
    GK_ASSERT(dimension >= 1 && dimension <= 3);
    if (m_pNurb) {
        // A record whose copy would pass qd_E_curinp passes it itself (the
        // checks read only what a copy holds bit for bit): the iso curves
        // lent over a net's rows are such records, and are not read twice.
        GkValidityCheckType failed = 0;
        if (!my_nurb_curve_copies_valid(m_pNurb) && !PassesValidityCheck(1, failed))
            GK_REPORT(1001);
    }
    if (!borrow)
        Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineCurve::~GkBSplineCurve()
{
    if (m_pNurb && !m_bNurbBorrowed) {
        int const heard = HasAttributeSlot();
        GkCurve::Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
        if (!heard)
            m_lDimension = kGkCurveCacheDropped;
        gkos_Free(m_pNurb, GetMemPool());
    }
    m_pNurb = nullptr;
}

// ---------------------------------------------------------------------------
// Identity, validity and record access

long GkBSplineCurve::GetType() const { return 14033; }

int GkBSplineCurve::IsKindOf(long id) const { return id == 14033 || GkCurve::IsKindOf(id); }

void GkBSplineCurve::AssertValid() const
{
    if (!m_pNurb)
        const_cast<GkBSplineCurve*>(this)->MakeNurb();
    if (!m_pNurb)
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
}

qd_curve* GkBSplineCurve::GetQdNurbPointer() const
{
    AssertValid();
    return m_pNurb;
}

long GkBSplineCurve::MakeNurb()
{
    if (m_pNurb)
        return 1000;
    GK_REPORT(1001);
    return 1001;
}

int GkBSplineCurve::PassesValidityCheck(GkValidityCheckType type, GkValidityCheckType& failedCheck) const
{
    AssertValid();
    failedCheck = 0;
    if (type == 1 || type == 2) {
        if (!m_pNurb || qd_E_curinp(m_pNurb, "GkBSplineCurve::PassesValidityCheck") != 0) {
            failedCheck = 2;
            return 0;
        }
    }
    return GkCurve::PassesValidityCheck(type, failedCheck);
}

void GkBSplineCurve::SetQdNurbPointer(void* record, int freeOld)
{
    if (freeOld && m_pNurb && !m_bNurbBorrowed && m_pNurb != record)
        gkos_Free(m_pNurb, GetMemPool());
    m_pNurb = static_cast<qd_curve*>(record);
}

void GkBSplineCurve::InstallQdNurb(qd_curve* record)
{
    // Through the virtual setter, so that subclasses refresh what they derive
    // from the record (the polar conversion of ellipses and circles).
    int const wasBorrowed = m_bNurbBorrowed;
    m_bNurbBorrowed = 0;
    if (wasBorrowed) {
        m_pNurb = nullptr; // the owner keeps it
        SetQdNurbPointer(record, 0);
    } else {
        SetQdNurbPointer(record, 1);
    }
}

long GkBSplineCurve::SetFromQdNurb(unsigned long /*dimension*/, const void* record)
{
    if (!record) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_curve* fresh = my_allocate_and_copy_nurb_curve(static_cast<qd_curve const*>(record), GetMemPool());
    if (!fresh) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::Copy(const GkContext& context, GkCurve*& copy) const
{
    copy = new (context) GkBSplineCurve(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Accessors

unsigned long GkBSplineCurve::GetDegree() const
{
    qd_curve const* c = GetQdNurbPointer();
    return c ? (unsigned long)c->degree : 0UL;
}

unsigned long GkBSplineCurve::GetNumberNaturalKnots() const
{
    qd_curve const* c = GetQdNurbPointer();
    return c ? (unsigned long)(c->knotvector->last + 1) : 0UL;
}

unsigned long GkBSplineCurve::GetNumberControlPoints() const
{
    qd_curve const* c = GetQdNurbPointer();
    return c ? (unsigned long)(c->polygon->last + 1) : 0UL;
}

unsigned long GkBSplineCurve::GetNumberOfUniqueKnots() const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c)
        return 0;
    long const p = c->degree;
    long const m = c->knotvector->last;
    double const* k = c->knotvector->knots;
    unsigned long count = 1;
    for (long i = p; i <= m - p - 1; ++i)
        if (gkos_Fabs(k[i] - k[i + 1]) >= 1e-12)
            ++count;
    return count;
}

long GkBSplineCurve::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    long const status = my_get_knots(c->knotvector, knots, multiplicities);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

int GkBSplineCurve::IsRational() const
{
    qd_curve const* c = GetQdNurbPointer();
    return c ? my_is_rational(c) : 0;
}

int gk_record_is_rational(const qd_curve* record) { return record ? my_is_rational(record) : 0; }

long GkBSplineCurve::GetKnotsExpert(unsigned long first, unsigned long last, double* buffer) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c || !buffer || last > (unsigned long)c->knotvector->last || first > last) {
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
        return 1001;
    }
    for (unsigned long i = first; i <= last; ++i)
        buffer[i - first] = c->knotvector->knots[i];
    return 1000;
}

bool my_control_point_box(const GkBSplineCurve& curve, unsigned long limit, GkExtent3d& box, double& size)
{
    qd_curve const* c = curve.GetQdNurbPointer();
    if (!c)
        return false;
    const unsigned long count = (unsigned long)(c->polygon->last + 1);
    if (count == 0 || count > limit || curve.GetDim() != 3 || my_is_rational(c))
        return false;
    size = 0.0;
    for (unsigned long j = 0; j < count; ++j) {
        qd_cpoint const& P = c->polygon->points[j];
        const GkVector3d point(P.x, P.y, P.z == kTwoDSentinel ? 0.0 : P.z);
        if (j == 0)
            box = GkExtent3d(point);
        else
            box.AddPoint3d(point);
        // As fmax: a coordinate that is not a number leaves the size.
        const double extent = point.GetMaxDimension();
        if (extent > size)
            size = extent;
    }
    return true;
}

GkBoxOfEnds::GkBoxOfEnds(const GkCurve& curve, const GkExtent1d& interval)
{
    if (typeid(curve) != typeid(GkBSplineCurve) || curve.GetDim() != 3)
        return;
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    qd_curve const* c = spline.GetQdNurbPointer();
    if (!c || c->degree < 1 || c->polygon->last < c->degree || c->knotvector->last != c->polygon->last + c->degree + 1)
        return;
    // Only where the box would have cut the spans: a box without them costs
    // no more than the test.
    const GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, &curve);
    if (!held || !held->IsKindOf(14100))
        return;
    const GkExtent1d natural = spline.GetNaturalInterval();
    const GkExtent1d& cached = static_cast<const GkCurveCache*>(held)->GetInterval();
    if (!(interval.GetMin() == natural.GetMin() && interval.GetMax() == natural.GetMax() &&
          cached.GetMin() == natural.GetMin() && cached.GetMax() == natural.GetMax()))
        return;
    double const* k = c->knotvector->knots;
    const long last = c->knotvector->last;
    for (long i = 1; i <= c->degree; ++i)
        if (!(k[i] == k[0]) || !(k[last - i] == k[last]))
            return;
    if (!(k[0] < k[last]) || !(natural.GetMin() == k[0]) || !(natural.GetMax() == k[last]))
        return;
    if (my_is_rational(c))
        for (long i = 0; i <= c->polygon->last; ++i)
            if (!(c->polygon->points[i].w > 0.0 && c->polygon->points[i].w < 1e300))
                return;
    double size = 0.0;
    for (int e = 0; e < 2; ++e) {
        if (curve.EvaluatePoint(e ? interval.GetMax() : interval.GetMin(), m_aEnds[e]) != 1000)
            return;
        const GkVector3d& p = m_aEnds[e];
        size = std::fmax(size, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
    }
    // Far above the rounding of the ends and the spans dropped as
    // degenerate (each within 1e-12 of where it starts).
    const double hair = 1e-8 * (1.0 + size);
    if (hair < 1e300)
        m_dHair = hair;
}

int GkBoxOfEnds::SurelyMeets(const GkExtent3d& box, double grow) const
{
    if (!(m_dHair >= 0.0) || !(grow >= 0.0))
        return -1;
    // The curve's box grown holds the cube of half-side grow - hair about each end.
    const double r = grow - m_dHair;
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    for (const GkVector3d& p : m_aEnds)
        if (lo.x - r <= p.x && p.x <= hi.x + r && lo.y - r <= p.y && p.y <= hi.y + r && lo.z - r <= p.z &&
            p.z <= hi.z + r)
            return 1;
    return -1;
}

long GkBSplineCurve::GetControlPointsExpert(GkControlPointFormType form, unsigned long first, unsigned long last,
                                            unsigned long stride, double* buffer) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c || !buffer) {
        GK_REPORT(1006);
        return 1006;
    }
    if (first > last) {
        GK_REPORT(1001);
        return 1001;
    }
    if (last > (unsigned long)c->polygon->last) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const d = GetDim();
    int const rational = my_is_rational(c);
    for (unsigned long j = first; j <= last; ++j) {
        qd_cpoint const& P = c->polygon->points[j];
        double* out = buffer + stride * (j - first);
        double const z = P.z == kTwoDSentinel ? 0.0 : P.z;
        // A non-rational point is read with weight 1.
        double const w = rational ? P.w : 1.0;
        switch (form) {
        case GK_POINT_FORM_EUCLIDEAN:
            out[0] = P.x / w;
            out[1] = P.y / w;
            if (d > 2)
                out[2] = P.z == kTwoDSentinel ? 0.0 : z / w;
            break;
        case GK_POINT_FORM_HOMOGENEOUS:
            out[0] = P.x;
            out[1] = P.y;
            if (d < 3) {
                out[2] = w;
            } else {
                out[2] = z;
                out[3] = w;
            }
            break;
        default:
            out[0] = P.x / w;
            out[1] = P.y / w;
            if (d < 3) {
                out[2] = w;
            } else {
                out[2] = P.z == kTwoDSentinel ? 0.0 : z / w;
                out[3] = w;
            }
            break;
        }
    }
    return 1000;
}

long GkBSplineCurve::GetControlPoint(GkControlPointFormType form, unsigned long index, GkVector3d& point,
                                     double& weight) const
{
    double buffer[4] = {0.0, 0.0, 0.0, 0.0};
    long const status = GetControlPointsExpert(form, index, index, 4, buffer);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long const d = GetDim();
    if (form == GK_POINT_FORM_EUCLIDEAN) {
        point.Set(buffer[0], buffer[1], d > 2 ? buffer[2] : 0.0);
        weight = 1.0;
    } else if (d < 3) {
        point.Set(buffer[0], buffer[1], 0.0);
        weight = buffer[2];
    } else {
        point.Set(buffer[0], buffer[1], buffer[2]);
        weight = buffer[3];
    }
    return 1000;
}

long GkBSplineCurve::SetControlPoint(GkControlPointFormType form, unsigned long index, const GkVector3d& point,
                                     double weight)
{
    qd_curve* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    if (index > (unsigned long)c->polygon->last) {
        GK_REPORT(1001);
        return 1001;
    }
    int const rational = my_is_rational(c);
    GkVector3d q = point;
    if (form == GK_POINT_FORM_EUCLIDEAN_WEIGHT && rational)
        q = point * weight;
    else if (form == GK_POINT_FORM_EUCLIDEAN)
        weight = 1.0;
    if (form == GK_POINT_FORM_EUCLIDEAN && rational)
        q = point; // weight 1: homogeneous and Euclidean coincide
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    qd_cpoint& P = c->polygon->points[index];
    P.x = q.x;
    P.y = q.y;
    // A two-dimensional point keeps its marker.
    if (P.z != kTwoDSentinel)
        P.z = q.z;
    if (rational)
        P.w = weight;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::GetControlPolygon(GkTA<GkVector3d>& points, GkTA<double>& weights) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long const count = (unsigned long)(c->polygon->last + 1);
    points.SetSize(count);
    weights.SetSize(count);
    int anyWeight = 0;
    for (unsigned long i = 0; i < count; ++i) {
        qd_cpoint const& P = c->polygon->points[i];
        points[i] = my_Euclidean(P);
        weights[i] = P.w;
        if (P.w != kNonRational)
            anyWeight = 1;
    }
    if (!anyWeight)
        weights.SetSize(0);
    return 1000;
}

long GkBSplineCurve::ConvertTo2D()
{
    qd_curve* c = GetQdNurbPointer();
    // The points move: caches of the curve go with the notices.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_SetDimension(2);
    if (c)
        for (int i = 0; i <= c->polygon->last; ++i)
            c->polygon->points[i].z = kTwoDSentinel;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::ConvertTo3D()
{
    qd_curve* c = GetQdNurbPointer();
    // The points move: caches of the curve go with the notices.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_SetDimension(3);
    if (c)
        for (int i = 0; i <= c->polygon->last; ++i)
            c->polygon->points[i].z = 0.0;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---------------------------------------------------------------------------
// Canonical and expert data

namespace {

// The stored record and knot type, named through the class for the helpers
// of CreateCanonical below, which are not its members.
struct my_canonical_fields : GkBSplineCurve {
    static constexpr qd_curve* GkBSplineCurve::*record = &my_canonical_fields::m_pNurb;
    static constexpr int32_t GkBSplineCurve::*knotType = &my_canonical_fields::m_eKnotType;
};

// The curve CreateCanonical hands out for a record it has made.
long my_curve_of_record(const GkContext& context, unsigned long dimension, qd_curve const& record,
                        GkKnotType knotType, GkBSplineCurveForm form, GkBSplineCurve*& out)
{
    GkBSplineCurve* curve = new (context) GkBSplineCurve(dimension, &record);
    if (!curve || !(curve->*my_canonical_fields::record)) {
        delete curve;
        GK_REPORT(1001);
        return 1001;
    }
    curve->*my_canonical_fields::knotType = (int32_t)knotType;
    curve->SetCurveForm(form);
    out = curve;
    return 1000;
}

// The record of one straight span a a b b through two points without weights.
long my_straight_span(const GkContext& context, unsigned long dimension, GkVector3d const* P, double const* U,
                      GkKnotType knotType, GkBSplineCurveForm form, GkBSplineCurve*& out)
{
    qd_cpoint spanPoints[2];
    for (int i = 0; i < 2; ++i) {
        qd_point q;
        q.x = P[i].x;
        q.y = P[i].y;
        q.z = P[i].z;
        qd_A_poicpt(q, &spanPoints[i]);
    }
    double spanKnots[4];
    std::memcpy(spanKnots, U, sizeof spanKnots);
    qd_cpolygon polygon;
    polygon.last = 1;
    polygon.points = spanPoints;
    qd_knotvector knotVector;
    knotVector.last = 3;
    knotVector.knots = spanKnots;
    qd_curve record;
    record.polygon = &polygon;
    record.degree = 1;
    record.knotvector = &knotVector;
    return my_curve_of_record(context, dimension, record, knotType, form, out);
}

} // namespace

bool gkbsc_StraightSpanParts(const GkBSplineCurve& curve, GkVector3d points[2], double& a, double& b)
{
    if (typeid(curve) != typeid(GkBSplineCurve))
        return false;
    qd_curve const* const c = curve.*my_canonical_fields::record;
    if (!c || c->degree != 1 || !c->polygon || c->polygon->last != 1 || !c->knotvector ||
        c->knotvector->last != 3 || !c->knotvector->knots)
        return false;
    qd_cpoint const* const P = c->polygon->points;
    if (P[0].w != kNonRational || P[1].w != kNonRational)
        return false;
    // GetKnots' grouping: a pair within 1e-12 of its first knot is one knot.
    double const* const K = c->knotvector->knots;
    if (!(std::fabs(K[0] - K[1]) < 1e-12) || std::fabs(K[0] - K[2]) < 1e-12 || !(std::fabs(K[2] - K[3]) < 1e-12))
        return false;
    if (!std::isfinite(K[0]) || !std::isfinite(K[2]) || !(K[0] < K[2]))
        return false;
    for (int i = 0; i < 2; ++i)
        points[i] = my_euclidean_of(P[i]);
    a = K[0];
    b = K[2];
    return true;
}

long gkbsc_CreateStraightSpan(const GkContext& context, unsigned long dimension, const GkVector3d points[2],
                              double a, double b, GkKnotType knotType, GkBSplineCurveForm form,
                              GkBSplineCurve*& out)
{
    double const U[4] = {a, a, b, b};
    return my_straight_span(context, dimension, points, U, knotType, form, out);
}

long GkBSplineCurve::CreateCanonical(const GkContext& context, unsigned long dimension, unsigned long degree,
                                     const GkTA<GkVector3d>& points, GkBSplineCurveForm form,
                                     const GkTA<unsigned long>& multiplicities, const GkTA<double>& knots,
                                     GkKnotType knotType, const GkTA<double>* weights, const GkExtent1d* interval,
                                     GkBSplineCurve*& out)
{
    if (dimension < 2 || dimension > 3) {
        GK_REPORT(1007);
        return 1007;
    }
    // The evaluators' tables hold degrees up to DMAX - 1.
    if (degree == 0 || degree > (unsigned long)(DMAX - 1)) {
        GK_REPORT(1007);
        return 1007;
    }
    unsigned long const count = points.GetSize();
    if (weights && weights->GetSize() != count) {
        GK_REPORT(1007);
        return 1007;
    }
    if (count == 0 || multiplicities.GetSize() != knots.GetSize()) {
        GK_REPORT(1007);
        return 1007;
    }

    // The lists of a curve of a few points stay on the stack.
    enum { kFew = 16 };
    unsigned long total = 0;
    bool fits = true;
    for (unsigned long i = 0; i < knots.GetSize() && fits; ++i) {
        fits = multiplicities[i] < 10000000UL - total;
        if (fits)
            total += multiplicities[i];
    }
    bool const few = fits && total > 0 && total <= kFew && count <= kFew;
    double fullBuffer[kFew];
    double weightBuffer[kFew];
    GkTA<double> fullOwned(context);
    GkTA<double> fullOnStack(kFew, fullBuffer, 0);
    GkTA<double>& full = few ? fullOnStack : fullOwned;
    {
        // The full knot list is taken at its length once rather than grown
        // by doubling through copies; a length the list could not hold is
        // left to the growth, which refuses it as before.
        if (fits && total > 0 && !few)
            full.SetDataSize(total);
        // The list taken at its length is written in place; one that could
        // not be is grown knot by knot as before.
        if (fits && total > 0 && total < 100000000UL)
            full.SetSize(total);
        if (full.GetSize() == total && total > 0) {
            double* to = full.GetDataArray();
            double const* const value = knots.GetDataArray();
            unsigned long const* const repeat = multiplicities.GetDataArray();
            for (unsigned long i = 0; i < knots.GetSize(); ++i)
                to = std::fill_n(to, repeat[i], value[i]);
        } else {
            full.SetSize(0);
            if (fits && total > 0)
                full.SetDataSize(total);
            for (unsigned long i = 0; i < knots.GetSize(); ++i)
                for (unsigned long j = 0; j < multiplicities[i]; ++j)
                    full.Add(knots[i]);
        }
    }
    if (full.GetSize() != count + degree + 1) {
        GK_REPORT(1007);
        return 1007;
    }

    GkTA<double> wOwned(context);
    GkTA<double> wOnStack(kFew, weightBuffer, 0);
    GkTA<double>& w = few ? wOnStack : wOwned;
    w.SetSize(count);
    // Without weights every one is 1, within the bounds reported below.
    if (!weights && w.GetSize() == count) {
        std::fill_n(w.GetDataArray(), count, 1.0);
    } else {
        for (unsigned long i = 0; i < count; ++i) {
            double const wi = weights ? (*weights)[i] : 1.0;
            if (wi > 10.0)
                GK_REPORT(1001);
            if (wi < 0.01)
                GK_REPORT(1001);
            w[i] = wi;
        }
    }

    double range[2];
    if (interval) {
        range[0] = interval->GetMin();
        range[1] = interval->GetMax();
    } else {
        range[0] = full[degree];
        range[1] = full[full.GetSize() - degree - 1];
    }

    auto const made = [&](qd_curve const& record) -> long {
        return my_curve_of_record(context, dimension, record, knotType, form, out);
    };

    GkTA<GkVector3d> const& P = points;
    // One straight span without weights over its own knots a a b b, a < b:
    // the entity conversion would take its knots and points as they are, the
    // points without weights (all are 1); its clip to [a, b] keeps them and
    // no knot of the span can be simplified away. So the record it would
    // hand on is written here directly, without the workspace.
    if (degree == 1 && count == 2 && !weights && !interval) {
        double const* U = full.GetDataArray();
        if (std::isfinite(U[0]) && std::isfinite(U[3]) && U[0] == U[1] && U[2] == U[3] && U[1] < U[2])
            return my_straight_span(context, dimension, P.GetDataArray(), U, knotType, form, out);
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    // Every point is written below before the block is read.
    qd_point* p = qd_S_getp1d_uncleared((int)count - 1, &stacks);
    if (!p) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d const* const given = P.GetDataArray();
    for (unsigned long i = 0; i < count; ++i) {
        p[i].x = given[i].x;
        p[i].y = given[i].y;
        p[i].z = given[i].z;
    }
    qd_curve record;
    qd_U_inicur(&record);
    if (qd_N_igs126((long)count - 1, (short)degree, full.GetDataArray(), w.GetDataArray(), p, range, &record,
                    &stacks) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return made(record);
}

long GkBSplineCurve::SetCanonical(unsigned long dimension, unsigned long degree, const GkTA<GkVector3d>& points,
                                  GkBSplineCurveForm form, const GkTA<unsigned long>& multiplicities,
                                  const GkTA<double>& knots, GkKnotType knotType, const GkTA<double>* weights,
                                  const GkExtent1d* interval)
{
    if (!GetContext()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkBSplineCurve* temp = nullptr;
    long const status = CreateCanonical(*GetContext(), dimension, degree, points, form, multiplicities, knots,
                                        knotType, weights, interval, temp);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    qd_curve* fresh = temp->m_pNurb;
    temp->m_pNurb = nullptr; // handed over: the temporary frees nothing
    my_SetDimension(temp->GetDim());
    m_eCurveForm = (int32_t)form;
    m_eKnotType = (int32_t)knotType;
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    delete temp;
    return 1000;
}

long GkBSplineCurve::GetCanonical(unsigned long& dimension, unsigned long& degree, GkTA<GkVector3d>& points,
                                  GkBSplineCurveForm& form, GkTA<unsigned long>& multiplicities,
                                  GkTA<double>& knots, GkKnotType& knotType, GkTA<double>& weights) const
{
    dimension = GetDim();
    form = (GkBSplineCurveForm)m_eCurveForm;
    knotType = (GkKnotType)m_eKnotType;
    degree = GetDegree();
    long status = GetKnots(knots, &multiplicities);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GetControlPolygon(points, weights);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineCurve::SetExpert(unsigned long dimension, unsigned long degree, GkBSplineCurveForm form,
                               GkEndKnotFormType endKnotForm, unsigned long knotCount, const double* knots,
                               GkControlPointFormType pointForm, unsigned long stride, const double* points)
{
    if (!knots || !points || knotCount == 0) {
        GK_REPORT(1007);
        return 1007;
    }
    if (degree == 0 || degree > (unsigned long)(DMAX - 1)) {
        GK_REPORT(1007);
        return 1007;
    }
    unsigned long const total = endKnotForm == GK_END_KNOTS_OMITTED ? knotCount + 2 : knotCount;
    // At least one control point, and no fewer than degree + 1 of them.
    if (total <= degree + 1 || total - degree - 1 < degree + 1 || total > (unsigned long)MY_NURB_CURVE_MAX_LAST) {
        GK_REPORT(1007);
        return 1007;
    }
    unsigned long const coords = dimension >= 3 ? 3 : 2;
    unsigned long const needed = coords + (pointForm == GK_POINT_FORM_EUCLIDEAN ? 0 : 1);
    if (stride < needed) {
        GK_REPORT(1007);
        return 1007;
    }
    int const n = (int)(total - degree - 2);
    int const m = (int)(total - 1);
    qd_curve* record = my_allocate_nurb_curve(n, (short)degree, m, GetMemPool());
    if (!record) {
        GK_REPORT(1001);
        return 1001;
    }
    double* K = record->knotvector->knots;
    if (endKnotForm == GK_END_KNOTS_OMITTED) {
        K[0] = knots[0];
        for (unsigned long i = 0; i < knotCount; ++i)
            K[i + 1] = knots[i];
        K[total - 1] = knots[knotCount - 1];
    } else {
        for (unsigned long i = 0; i < knotCount; ++i)
            K[i] = knots[i];
    }
    for (int j = 0; j <= n; ++j) {
        double const* src = points + stride * (unsigned long)j;
        qd_cpoint& P = record->polygon->points[j];
        P.x = src[0];
        P.y = src[1];
        P.z = coords == 3 ? src[2] : kTwoDSentinel;
        if (pointForm == GK_POINT_FORM_EUCLIDEAN) {
            P.w = kNonRational;
        } else {
            double const w = src[coords];
            P.w = w;
            if (pointForm == GK_POINT_FORM_EUCLIDEAN_WEIGHT) {
                P.x *= w;
                P.y *= w;
                if (coords == 3)
                    P.z *= w;
            }
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    m_eCurveForm = (int32_t)form;
    m_eKnotType = 1;
    InstallQdNurb(record);
    my_SetDimension(dimension);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---------------------------------------------------------------------------
// Text dump, drawing and curve files

void GkBSplineCurve::Dump() const
{
    gkos_WriteBuffer("GkBSplineCurve = ");
    GkCurve::Dump();
    qd_curve const* c = m_pNurb;
    if (!c)
        return;
    char text[256];
    long const n = c->polygon->last;
    long const m = c->knotvector->last;
    snprintf(text, sizeof text, "     Degree = %ld, Num Control Points = %ld, Num Knots = %ld\n", (long)c->degree,
             (long)(n + 1), (long)(m + 1));
    gkos_WriteBuffer(text);
    gkos_WriteBuffer("\n     ***** Knots ******\n");
    for (long i = 0; i <= m; ++i) {
        snprintf(text, sizeof text, "    [%ld] = %16.16lf\n", i, c->knotvector->knots[i]);
        gkos_WriteBuffer(text);
    }
    gkos_WriteBuffer("\n     ***** Control Points ******\n");
    for (long i = 0; i <= n; ++i) {
        qd_cpoint const& P = c->polygon->points[i];
        snprintf(text, sizeof text, "    [%ld] = [%16.16lf,%16.16lf", i, P.x, P.y);
        gkos_WriteBuffer(text);
        if (P.z != kTwoDSentinel) {
            snprintf(text, sizeof text, ",%16.16lf", P.z);
            gkos_WriteBuffer(text);
        }
        if (P.w != kNonRational) {
            snprintf(text, sizeof text, ",%16.16lf", P.w);
            gkos_WriteBuffer(text);
        }
        gkos_WriteBuffer("]\n");
    }
}

void GkBSplineCurve::Draw() const { DrawWDeriv(GetNaturalInterval(), 0); }

void GkBSplineCurve::DrawPolygon() const {}

long GkBSplineCurve::WriteToFile(const char* path, int withoutHeader) const
{
    AssertValid();
    if (!path || !m_pNurb)
        return 1001;
    FILE* f = fopen(path, "a+");
    if (!f)
        return 1001;
    if (!withoutHeader && fprintf(f, "Curve Type: %ld\n", 14033L) < 0) {
        GK_REPORT(1001);
        fclose(f);
        return 1001;
    }
    if (qd_U_outcur(m_pNurb, f) != 0) {
        GK_REPORT(1001);
        fclose(f);
        return 1001;
    }
    if (fclose(f) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkBSplineCurve::ReadFromFile(const GkContext& context, const char* path, GkBSplineCurve*& out, long skip)
{
    if (!path)
        return 1001;
    FILE* f = fopen(path, "r");
    if (!f)
        return 1001;
    for (long i = 0; i < skip; ++i)
        if (fgetc(f) == EOF)
            break;
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    qd_curve record;
    qd_U_inicur(&record);
    if (qd_U_inpcur(&record, f, &stacks) != 0) {
        GK_REPORT(1001);
        fclose(f);
        return 1001;
    }
    fclose(f);
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, &record);
    if (!curve || !curve->my_RawNurb()) {
        delete curve;
        GK_REPORT(1001);
        return 1001;
    }
    out = curve;
    return 1000;
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {
// The escape poll counts of Evaluate and EvaluatePoint, which
// gkbcurv_EvaluateSamePoint and gkbcurv_EvaluatePointKnown stand in for.
uint32_t s_lEvaluatePollCounter = 0;
uint32_t s_lPointPollCounter = 0;
} // namespace

// The steps of Evaluate around its derivative evaluation, which derive(c,
// t, inside, d) makes of the record record() gives at t clamped to the
// knots (inside: t was strictly inside them), false where it fails.
template <class Record, class Derive>
long my_evaluate_steps(const GkBSplineCurve& curve, double t, unsigned long derivatives, GkVector3d* out,
                       Record&& record, Derive&& derive)
{
    if (my_escape_poll(s_lEvaluatePollCounter))
        return 1001;
    if (derivatives == 0) {
        long const status = curve.EvaluatePoint(t, out[0]);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    ++s_lCurveEvalCount;
    qd_curve const* c = record();
    if (!c) {
        GK_REPORT(1001);
        return 1001;
    }
    // The kernel's derivative tables stop at order 4.
    if (derivatives > 4) {
        GK_REPORT(1001);
        return 1001;
    }
    double const* k = c->knotvector->knots;
    double const lo = k[0];
    double const hi = k[c->knotvector->last];
    bool const inside = t > lo && t < hi;
    if (t < lo)
        t = lo;
    else if (t > hi)
        t = hi;
    qd_point d[5];
    if (!derive(c, t, inside, d)) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i <= derivatives; ++i)
        out[i].Set(d[i].x, d[i].y, d[i].z);
    return 1000;
}

long GkBSplineCurve::Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const
{
    return my_evaluate_steps(
        *this, t, derivatives, out, [this] { return m_pNurb ? m_pNurb : GetQdNurbPointer(); },
        [leftEval, derivatives](qd_curve const* c, double at, bool, qd_point* d) {
            return my_N_curder(c, at, leftEval ? 1 : 2, (long)derivatives, d) == 0;
        });
}

namespace {
// Whether the first derivative at the start of a clamped record is surely
// longer than eps, read off its first two points: there it is
// p / (U[p + 1] - U[p]) x w1 / w0 x (P1 - P0), which any evaluation gives to
// within a few units in the last place of the points' size. Only a length
// over twice eps, of a difference far above that rounding, with weights of
// like size, is answered; anything nearer is left to the evaluation.
bool my_start_speed_above(qd_curve const* c, double eps)
{
    if (!c->polygon || !c->polygon->points || !c->knotvector->knots)
        return false;
    int const p = c->degree;
    long long const n = c->polygon->last;
    if (p < 1 || p > 3 || n < p || (long long)c->knotvector->last != n + p + 1)
        return false;
    double const* U = c->knotvector->knots;
    double const span = U[p + 1] - U[p];
    if (U[0] != U[p] || !(span > 0.0))
        return false;
    qd_cpoint const& A = c->polygon->points[0];
    qd_cpoint const& B = c->polygon->points[1];
    // A plane record's points are read in its plane.
    bool const flat = A.z == kTwoDSentinel;
    if (flat != (B.z == kTwoDSentinel))
        return false;
    double ratio = 1.0;
    double ax = A.x, ay = A.y, az = flat ? 0.0 : A.z;
    double bx = B.x, by = B.y, bz = flat ? 0.0 : B.z;
    if (A.w == kNonRational || B.w == kNonRational) {
        if (A.w != B.w)
            return false;
    } else {
        if (!(A.w > 0.0) || !(B.w > 0.0))
            return false;
        ratio = B.w / A.w;
        if (!(ratio >= 1e-2 && ratio <= 1e2))
            return false;
        double const ia = 1.0 / A.w, ib = 1.0 / B.w;
        ax *= ia, ay *= ia, az *= ia;
        bx *= ib, by *= ib, bz *= ib;
    }
    double const size = std::max(std::fabs(ax), std::max(std::fabs(ay), std::fabs(az))) +
                        std::max(std::fabs(bx), std::max(std::fabs(by), std::fabs(bz)));
    double const dx = bx - ax, dy = by - ay, dz = bz - az;
    double const length2 = dx * dx + dy * dy + dz * dz;
    if (!(size < 1e100) || !(length2 > 1e-16 * size * size))
        return false;
    // The length p / span x ratio x |d| over twice eps, squared.
    double const scale = (double)p * ratio;
    double const bound = 2.0 * eps * span;
    return scale * scale * length2 > bound * bound;
}
} // namespace

namespace {
// Whether every first derivative and every point of the record surely lie
// within eps / 4 of nothing and of its first point X0. Its Euclidean
// points are asked to lie within a reach r of X0, so that the exact curve
// does, and its speed is at most 4 p / (shortest span) x (largest over
// smallest weight) x r. Rounding adds at most a few units in the last place
// of the points' size S, times the same factor, to what any evaluation (or
// this test) gives; a thousand of them are allowed for: the test holds
// 2 (r + 1024 u S) within both eps / 8 and that speed's share of eps / 4.
bool my_record_still(qd_curve const* c, double eps)
{
    if (!c || !c->polygon || !c->polygon->points || !c->knotvector || !c->knotvector->knots)
        return false;
    int const p = c->degree;
    long long const n = c->polygon->last;
    long long const m = c->knotvector->last;
    if (p < 1 || p > 3 || n < p || m != n + p + 1)
        return false;
    qd_cpoint const* P = c->polygon->points;
    bool const rational = P[0].w != kNonRational;
    {
        // The reach is below eps: most curves asked part here, at their
        // second point.
        qd_cpoint const& A = P[0];
        qd_cpoint const& B = P[1];
        if (rational && !(A.w > 0.0 && B.w > 0.0))
            return false;
        double const w = rational ? B.w / A.w : 1.0;
        double const r = (rational ? B.w : 1.0) * eps;
        if (!(std::fabs(B.x - w * A.x) <= r && std::fabs(B.y - w * A.y) <= r))
            return false;
    }
    double const* U = c->knotvector->knots;
    double span = HUGE_VAL;
    for (long long i = 0; i < m; ++i) {
        double const h = U[i + 1] - U[i];
        if (!(h >= 0.0))
            return false;
        if (i >= p && i < m - p && h > 0.0 && h < span)
            span = h;
    }
    if (!(span < HUGE_VAL))
        return false;
    double ratio = 1.0;
    if (rational) {
        double wmin = P[0].w, wmax = P[0].w;
        for (long long i = 1; i <= n; ++i) {
            double const w = P[i].w;
            wmin = w < wmin ? w : wmin;
            wmax = w > wmax ? w : wmax;
        }
        // Also turns down a non-rational point among rational ones.
        if (!(wmin > 0.0) || !(wmax < 1e100))
            return false;
        ratio = wmax / wmin;
        if (!(ratio <= 1e3))
            return false;
    }
    qd_cpoint const& A = P[0];
    if (A.z == kTwoDSentinel)
        return false;
    double const x0 = rational ? A.x / A.w : A.x;
    double const y0 = rational ? A.y / A.w : A.y;
    double const z0 = rational ? A.z / A.w : A.z;
    double const limit = std::min(0.125 * eps, 0.0625 * eps * span / ((double)p * ratio));
    double const reach = 0.25 * limit;
    double const size = std::max(std::fabs(x0), std::max(std::fabs(y0), std::fabs(z0))) + reach;
    if (!(size < 1e100) || !(4096.0 * DBL_EPSILON * size <= 0.5 * limit))
        return false;
    for (long long i = 1; i <= n; ++i) {
        qd_cpoint const& q = P[i];
        if (q.z == kTwoDSentinel)
            return false;
        double const w = rational ? q.w : 1.0;
        double const r = w * reach;
        if (!(std::fabs(q.x - w * x0) <= r && std::fabs(q.y - w * y0) <= r && std::fabs(q.z - w * z0) <= r))
            return false;
    }
    return true;
}
} // namespace

long gkbcurv_EvaluateStartSpeedAbove(const GkBSplineCurve& curve, double t, double eps, GkVector3d* out, int& above)
{
    above = 0;
    return my_evaluate_steps(curve, t, 1, out, [&curve] { return curve.GetQdNurbPointer(); },
                             [eps, &above](qd_curve const* c, double at, bool inside, qd_point* d) {
                                 if (!inside && at == c->knotvector->knots[0] && my_start_speed_above(c, eps))
                                     above = 1;
                                 else if (my_record_still(c, eps))
                                     above = -1;
                                 if (above) {
                                     d[0].x = d[0].y = d[0].z = 0.0;
                                     d[1].x = d[1].y = d[1].z = 0.0;
                                     return true;
                                 }
                                 return my_N_curder(c, at, 1, 1, d) == 0;
                             });
}

long gkbcurv_EvaluateSteps(const GkBSplineCurve& curve, double t, GkVector3d* out)
{
    return my_evaluate_steps(curve, t, 1, out, [&curve] { return curve.GetQdNurbPointer(); },
                             [](qd_curve const*, double, bool, qd_point* d) {
                                 d[0].x = d[0].y = d[0].z = 0.0;
                                 d[1].x = d[1].y = d[1].z = 0.0;
                                 return true;
                             });
}

long GkBSplineCurve::EvaluatePoint(double t, GkVector3d& point) const
{
    qd_curve const* c = nullptr;
    if (long const status = my_point_start(
            s_lPointPollCounter, [this] { return m_pNurb ? m_pNurb : GetQdNurbPointer(); }, t, c, point))
        return status;
    qd_point p;
    if (my_N_curevn(c, t, 1, &p) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    return 1000;
}

// The record is taken through GetQdNurbPointer, which answers the stored one
// after a validity check that does nothing when there is one, and otherwise
// is what Evaluate and EvaluatePoint fall back on.
long gkbcurv_EvaluateSamePoint(const GkBSplineCurve& curve, double t, unsigned long derivatives, GkVector3d* out,
                               int& samePoint)
{
    samePoint = 0;
    // Strictly inside the knots t is evaluated as given, and EvaluatePoint
    // passes its end checks to my_N_curevn at side 1.
    return my_evaluate_steps(
        curve, t, derivatives, out, [&curve] { return curve.GetQdNurbPointer(); },
        [derivatives, &samePoint](qd_curve const* c, double at, bool inside, qd_point* d) {
            bool same = false;
            if (my_N_curder_same_point(c, at, 1, (long)derivatives, d, same) != 0)
                return false;
            samePoint = inside && same;
            return true;
        });
}

long gkbcurv_EvaluateFirstOrderPointKnown(const GkBSplineCurve& curve, double t, int leftEval,
                                          qd_curve const* record, const GkVector3d& known, GkVector3d& point,
                                          qd_curve const** fastRecord)
{
    if (fastRecord)
        *fastRecord = nullptr;
    GkVector3d out[2];
    long const status = my_evaluate_steps(
        curve, t, 1, out, [&curve] { return curve.GetQdNurbPointer(); },
        [leftEval, record, &known, fastRecord](qd_curve const* c, double at, bool, qd_point* d) {
            bool fast = true;
            if (c == record) {
                d[0].x = known.x;
                d[0].y = known.y;
                d[0].z = known.z;
                d[1].x = d[1].y = d[1].z = 0.0;
            } else if (my_N_curder_point_only(c, at, leftEval ? 1 : 2, 1, d, fast) != 0) {
                return false;
            }
            if (fastRecord && fast)
                *fastRecord = c;
            return true;
        });
    if (status == 1000)
        point = out[0];
    return status;
}

// The record is taken through GetQdNurbPointer as in
// gkbcurv_EvaluateSamePoint; no record is known.
long gkbcurv_EvaluateFirstOrderPoint(const GkBSplineCurve& curve, double t, int leftEval, GkVector3d& point,
                                     qd_curve const** fastRecord)
{
    return gkbcurv_EvaluateFirstOrderPointKnown(curve, t, leftEval, nullptr, point, point, fastRecord);
}

// The second end is made by the steps of my_evaluate_steps around the batch
// fast path for its one parameter, and by the single derivation where that
// path does not take it: the batch path reports nothing, so the reports are
// those of the single call, in its place.
void gkbcurv_EvaluateFirstOrderEnds(const GkBSplineCurve& curve, const double t[2], int leftEval, GkVector3d point[2],
                                    long status[2])
{
    status[1] = 0;
    status[0] = gkbcurv_EvaluateFirstOrderPoint(curve, t[0], leftEval, point[0]);
    if (status[0] != 1000)
        return;
    short const side = leftEval ? 1 : 2;
    GkVector3d out[2];
    status[1] = my_evaluate_steps(curve, t[1], 1, out, [&curve] { return curve.GetQdNurbPointer(); },
                                  [side](qd_curve const* c, double at, bool, qd_point* d) {
                                      bool done = false;
                                      if (my_N_curder_points_fast(c, &at, 1, side, d, &done) == 1 && done) {
                                          d[1].x = d[1].y = d[1].z = 0.0;
                                          return true;
                                      }
                                      bool fast = true;
                                      return my_N_curder_point_only(c, at, side, 1, d, fast) == 0;
                                  });
    if (status[1] == 1000)
        point[1] = out[0];
}

// The steps of my_evaluate_steps around the fast path, for the record
// known: the clamping to the knots, the count of the evaluations made.
// Where no parameter lies past the knots, clamping leaves every one as it
// is, to the bit, and the batch reads them in place and writes its points
// straight into the caller's.
unsigned long gkbcurv_EvaluateFirstOrderPoints(qd_curve const* record, double const* t, unsigned long n, int leftEval,
                                               GkVector3d* points, bool* done)
{
    if (!record || !record->knotvector || !record->knotvector->knots || n == 0) {
        for (unsigned long i = 0; i < n; ++i)
            done[i] = false;
        return 0;
    }
    double const* k = record->knotvector->knots;
    double const lo = k[0];
    double const hi = k[record->knotvector->last];
    short const side = leftEval ? 1 : 2;
    // The least and the greatest parameter, two lanes at a time (a NaN,
    // which clamping leaves as it is, is passed by).
    my_kernels::Pair least = my_kernels::Splat(lo), most = my_kernels::Splat(hi);
    unsigned long i = 0;
    for (; i + 2 <= n; i += 2) {
        my_kernels::Pair const u = my_kernels::Load(t + i);
        least = u < least ? u : least;
        most = u > most ? u : most;
    }
    bool outside = least[0] < lo || least[1] < lo || most[0] > hi || most[1] > hi;
    if (i < n)
        outside |= (t[i] < lo) | (t[i] > hi);
    long count = 0;
    if (!outside) {
        count = my_N_curder_points_fast(record, t, (long)n, side, points, done);
        s_lCurveEvalCount += (uint32_t)count;
        return (unsigned long)count;
    }
    for (unsigned long i = 0; i < n; ++i)
        done[i] = false;
    // A block of parameters at a time, on the stack.
    constexpr unsigned long block = 32;
    for (unsigned long first = 0; first < n; first += block) {
        unsigned long const size = n - first < block ? n - first : block;
        double at[block];
        for (unsigned long i = 0; i < size; ++i) {
            double u = t[first + i];
            if (u < lo)
                u = lo;
            else if (u > hi)
                u = hi;
            at[i] = u;
        }
        qd_point d[block];
        count += my_N_curder_points_fast(record, at, (long)size, side, d, done + first);
        for (unsigned long i = 0; i < size; ++i)
            if (done[first + i])
                points[first + i].Set(d[i].x, d[i].y, d[i].z);
    }
    s_lCurveEvalCount += (uint32_t)count;
    return (unsigned long)count;
}

long gkbcurv_EvaluatePointKnown(const GkBSplineCurve& curve, double t, const GkVector3d& known, GkVector3d& point)
{
    qd_curve const* c = nullptr;
    if (long const status =
            my_point_start(s_lPointPollCounter, [&curve] { return curve.GetQdNurbPointer(); }, t, c, point))
        return status;
    point = known;
    return 1000;
}

bool gkbcurv_PassPointEvaluations(unsigned long count)
{
    for (unsigned long i = 1; i <= count; ++i)
        if ((uint32_t)(s_lPointPollCounter + (uint32_t)i) % 10000u == 0u)
            return false;
    s_lPointPollCounter += (uint32_t)count;
    s_lCurveEvalCount += (uint32_t)count;
    return true;
}

long my_evaluate_point_shared(const GkBSplineCurve& curve, double t, my_shared_point_basis& shared,
                              GkVector3d& point, long knotClass)
{
    static uint32_t lCounter = 0;
    qd_curve const* c = nullptr;
    if (long const status = my_point_start(lCounter, [&curve] { return curve.GetQdNurbPointer(); }, t, c, point))
        return status;
    double const* k = c->knotvector->knots;
    if (!shared.made || std::memcmp(&shared.basis.u, &t, sizeof t) != 0) {
        my_N_curbas(c, t, 1, &shared.basis);
        shared.made = true;
        shared.knotClass = knotClass;
        if (shared.basis.ready) {
            shared.knots.assign(k, k + c->knotvector->last + 1);
            shared.basis.knots = shared.knots.data();
        }
    }
    qd_point p;
    bool const knotsEqual = knotClass >= 0 && knotClass == shared.knotClass;
    if (my_N_curevn_basis(c, &shared.basis, &p, knotsEqual) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    return 1000;
}

long my_evaluate_derivatives_shared(const GkBSplineCurve& curve, double t, unsigned long d, int leftEval,
                                    my_shared_derivative_basis& shared, GkVector3d* out, long knotClass)
{
    short const side = leftEval ? 1 : 2;
    // Evaluate's steps around the derivation, the derivation's rows shared.
    return my_evaluate_steps(curve, t, d, out, [&curve] { return curve.GetQdNurbPointer(); },
                             [&](qd_curve const* c, double at, bool, qd_point* D) {
                                 if (!shared.made || std::memcmp(&shared.basis.u, &at, sizeof at) != 0 ||
                                     shared.basis.side != side || shared.basis.order != (long)d) {
                                     my_N_curdbas(c, at, side, (long)d, &shared.basis);
                                     shared.made = true;
                                     shared.knotClass = knotClass;
                                     if (shared.basis.ready) {
                                         double const* k = c->knotvector->knots;
                                         shared.knots.assign(k, k + c->knotvector->last + 1);
                                         shared.basis.knots = shared.knots.data();
                                     }
                                 }
                                 bool const knotsEqual = knotClass >= 0 && knotClass == shared.knotClass;
                                 return my_N_curder_basis(c, &shared.basis, D, knotsEqual) == 0;
                             });
}

long GkBSplineCurve::Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const
{
    qd_curve const* c = m_pNurb ? m_pNurb : GetQdNurbPointer();
    qd_point p, d;
    if (!c || my_N_curevn_approx(c, t, leftEval ? 1 : 2, 1e-8, &p, &d) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    derivative.Set(d.x, d.y, d.z);
    return 1000;
}

GkExtent1d GkBSplineCurve::GetNaturalInterval() const
{
    qd_curve const* c = m_pNurb ? m_pNurb : GetQdNurbPointer();
    if (!c)
        return GkExtent1d(0.0, 0.0);
    return GkExtent1d(c->knotvector->knots[0], c->knotvector->knots[c->knotvector->last]);
}

GkExtent1d GkBSplineCurve::GetSTEPInterval() const { return GetNaturalInterval(); }

long GkBSplineCurve::AdjustSTEPInterval(const GkExtent1d& interval)
{
    if (interval.IsContainedBy(GetNaturalInterval())) {
        GkExtent1d copy(interval);
        long const status = Trim(copy);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    GK_REPORT(1001);
    return 1001;
}

long GkBSplineCurve::GetEnds(GkVector3d& start, GkVector3d& end, double* startWeight, double* endWeight) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_cpoint const& P0 = c->polygon->points[0];
    qd_cpoint const& Pn = c->polygon->points[c->polygon->last];
    start = my_Euclidean(P0);
    end = my_Euclidean(Pn);
    if (startWeight)
        *startWeight = P0.w != kNonRational ? P0.w : 1.0;
    if (endWeight)
        *endWeight = Pn.w != kNonRational ? Pn.w : 1.0;
    return 1000;
}

// ---------------------------------------------------------------------------
// Edits

namespace {

// Moves v onto each distinct knot of U[from..to] it lies within tol of, in
// order; U[from] must start a run of knots closer than 1e-12 to its first.
// With early set, the reading stops at the first distinct knot above v and
// at least tol from it, which on sorted knots no later one can undo.
void my_settle_on_knots(double const* U, long from, long to, double tol, double& v, bool early = false)
{
    double kept = U[from];
    for (long i = from; i <= to; ++i) {
        if (i > from) {
            if (std::fabs(kept - U[i]) < 1e-12)
                continue;
            kept = U[i];
        }
        double const d = kept - v;
        if (gkos_Fabs(d) < tol)
            v = kept;
        else if (early && d > 0.0)
            return;
    }
}

// Short vectors are read whole: the search below costs more than it saves.
constexpr long kSearchedKnots = 24;

typedef double my_knot_pair __attribute__((vector_size(16), aligned(8), may_alias));
typedef int64_t my_knot_mask __attribute__((vector_size(16)));

// Whether the knots never fall (and hold no NaN); short ones are not asked.
// Two neighbouring pairs are compared at a time.
bool my_sorted_knots(double const* U, long last)
{
    if (last < kSearchedKnots)
        return false;
    my_knot_mask rising = {-1, -1};
    long i = 0;
    for (; i + 2 <= last; i += 2) {
        my_knot_pair const lower = *reinterpret_cast<my_knot_pair const*>(U + i);
        my_knot_pair const upper = *reinterpret_cast<my_knot_pair const*>(U + i + 1);
        rising &= lower <= upper;
    }
    bool sorted = rising[0] != 0 && rising[1] != 0;
    for (; i < last; ++i)
        sorted &= U[i] <= U[i + 1];
    return sorted;
}

// my_settle_on_knots over all of sorted knots, read only near v. A distinct
// knot below v - 2 tol leaves v where it is (the roundings of the
// differences are far below tol, which is near 1e-10 of |v| + 1), so
// the reading starts at the run holding the first knot from there on: a
// knot at least 1e-12 above its predecessor starts a run, since the run
// before began no higher than that predecessor.
void my_settle_on_sorted_knots(double const* U, long last, double tol, double& v)
{
    double const from = v - 2.0 * tol;
    if (!std::isfinite(from) || !std::isfinite(v) || !(tol >= 1e-10 * (gkos_Fabs(v) + 1.0) * 0.5)) {
        my_settle_on_knots(U, 0, last, tol, v);
        return;
    }
    long r = (long)(std::lower_bound(U, U + last + 1, from) - U);
    if (r > last)
        return;
    while (r > 0 && std::fabs(U[r - 1] - U[r]) < 1e-12)
        --r;
    my_settle_on_knots(U, r, last, tol, v, true);
}

} // namespace

namespace {

// The steps of a trim's bounds before and after its ends settle on knots.
// Before: -1 to go on with a and b (the interval's ends, brought inside
// the natural interval when they miss it by rounding) and their tolerances,
// else the answer. After: the answer once they settled.
long my_trim_bounds_before(GkExtent1d const& natural, GkExtent1d const& interval, double& a, double& b,
                           double& tolA, double& tolB)
{
    if (natural.IsContainedBy(interval))
        return 0;
    a = interval.GetMin();
    b = interval.GetMax();
    tolA = 1e-10 * (gkos_Fabs(a) + 1.0);
    tolB = 1e-10 * (gkos_Fabs(b) + 1.0);
    if (!natural.ContainsValue(a)) {
        if (gkos_Fabs(natural.GetMin() - a) < tolA)
            a = natural.ClampValue(a);
        else
            return 1001;
    }
    if (!natural.ContainsValue(b)) {
        if (gkos_Fabs(natural.GetMax() - b) < tolB)
            b = natural.ClampValue(b);
        else
            return 1001;
    }
    return -1;
}

long my_trim_bounds_after(GkExtent1d const& natural, GkExtent1d const& interval, double& a, double& b, double tolA,
                          double tolB)
{
    if (gkos_Fabs(a - b) < tolA + tolB) {
        a = natural.ClampValue(interval.GetMin());
        b = natural.ClampValue(interval.GetMax());
        if (b - a < 1e-12)
            return 1007;
    }
    if (gkos_Fabs(a - natural.GetMin()) < tolA && gkos_Fabs(b - natural.GetMax()) < tolB)
        return 0;
    return 1;
}

// Edge splitting trims every piece it makes: the distinct knots, as
// GetKnots lists them (each the first of a run closer than 1e-12 to it),
// are read in place. Each value moves onto each of them it is near, in
// order, independently of the others: one reading serves them all.
template <int N>
void my_settle_ends(qd_curve const* c, double (&v)[N], double const (&tol)[N])
{
    qd_knotvector const* kv = c->knotvector;
    if (!kv || !kv->knots || kv->last < 0)
        return;
    double const* U = kv->knots;
    long const last = (long)kv->last;
    if (my_sorted_knots(U, last)) {
        for (int j = 0; j < N; ++j)
            my_settle_on_sorted_knots(U, last, tol[j], v[j]);
        return;
    }
    double kept = U[0];
    for (long i = 0; i <= last; ++i) {
        if (i > 0) {
            if (std::fabs(kept - U[i]) < 1e-12)
                continue;
            kept = U[i];
        }
        for (int j = 0; j < N; ++j)
            if (gkos_Fabs(kept - v[j]) < tol[j])
                v[j] = kept;
    }
}

} // namespace

// Where a trim to the interval cuts the curve: 0 when it keeps the whole
// curve, 1 with the ends in a and b, else the status of a refused trim.
long GkBSplineCurve::GetTrimBounds(const GkExtent1d& interval, double& a, double& b) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const natural = GetNaturalInterval();
    double tolA = 0.0, tolB = 0.0;
    long const before = my_trim_bounds_before(natural, interval, a, b, tolA, tolB);
    if (before != -1)
        return before;
    double v[2] = {a, b};
    double const tol[2] = {tolA, tolB};
    my_settle_ends(c, v, tol);
    a = v[0];
    b = v[1];
    return my_trim_bounds_after(natural, interval, a, b, tolA, tolB);
}

long GkBSplineCurve::Trim(GkExtent1d& interval)
{
    // Everything is decided before the curve is touched: a refused or empty
    // trim sends no notice.
    double a = 0.0, b = 0.0;
    long const cut = GetTrimBounds(interval, a, b);
    if (cut == 0)
        return 1000;
    if (cut != 1)
        return cut;
    qd_curve* piece = nullptr;
    if (my_N_toocsg(GetQdNurbPointer(), a, b, &piece, GetMemPool()) != 0 || !piece) {
        GK_REPORT(1001);
        return 1001;
    }
    interval.SetMinMax(a, b);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(piece);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// The piece is the cut that Trim installs unchecked: the copy takes it as
// Trim would.
GkBSplineCurve::GkBSplineCurve(const GkBSplineCurve& other, qd_curve* piece)
    : GkCurve(other), m_pNurb(piece), m_bNurbBorrowed(0), m_eKnotType(other.m_eKnotType),
      m_eCurveForm(other.m_eCurveForm)
{
    Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

long GkBSplineCurve::CopyTrimmed(const GkContext& context, GkExtent1d& interval, GkCurve*& copy) const
{
    copy = nullptr;
    // Kinds derived from the B-spline keep their own copies and trims.
    double a = 0.0, b = 0.0;
    long const cut = GetType() == GK_TYPE_BSPLINE_CURVE ? GetTrimBounds(interval, a, b) : -1;
    if (cut == 1) {
        // The piece is the copy's: it comes from the copy's context's pool,
        // which frees it.
        qd_curve* piece = nullptr;
        if (my_N_toocsg(GetQdNurbPointer(), a, b, &piece, context.GetMemPool()) == 0 && piece) {
            copy = new (context) GkBSplineCurve(*this, piece);
            interval.SetMinMax(a, b);
            return 1000;
        }
    }
    long status = Copy(context, copy);
    if (status == 1000 && copy)
        status = copy->Trim(interval);
    return status;
}

long gkbsc_split_copy_and_trim(GkBSplineCurve& curve, const GkContext& context, GkExtent1d& keep, GkExtent1d& rest,
                               GkCurve*& copy)
{
    copy = nullptr;
    // The copy is built bare and takes its piece: what the copy constructor
    // would carry over beyond the record (attributes, the knot type) must be
    // what a bare curve has.
    if (curve.GetType() != GK_TYPE_BSPLINE_CURVE || curve.HasAttributeSlot() || curve.GetKnotType() != 1 ||
        context.GetMemPool() != curve.GetMemPool())
        return 1001;
    qd_curve const* c = curve.GetQdNurbPointer();
    if (!c)
        return 1001;
    // Where GetTrimBounds puts both parts' ends: the ends the parts share
    // settle once.
    GkExtent1d const natural = curve.GetNaturalInterval();
    double ka = 0.0, kb = 0.0, ra = 0.0, rb = 0.0;
    double tka = 0.0, tkb = 0.0, tra = 0.0, trb = 0.0;
    if (my_trim_bounds_before(natural, keep, ka, kb, tka, tkb) != -1 ||
        my_trim_bounds_before(natural, rest, ra, rb, tra, trb) != -1)
        return 1001;
    if (gkbsc_SameBits(kb, ra) && gkbsc_SameBits(tkb, tra)) {
        double v[3] = {ka, kb, rb};
        double const tol[3] = {tka, tkb, trb};
        my_settle_ends(c, v, tol);
        ka = v[0];
        kb = ra = v[1];
        rb = v[2];
    } else if (gkbsc_SameBits(rb, ka) && gkbsc_SameBits(trb, tka)) {
        double v[3] = {ra, rb, kb};
        double const tol[3] = {tra, trb, tkb};
        my_settle_ends(c, v, tol);
        ra = v[0];
        rb = ka = v[1];
        kb = v[2];
    } else {
        double v[4] = {ka, kb, ra, rb};
        double const tol[4] = {tka, tkb, tra, trb};
        my_settle_ends(c, v, tol);
        ka = v[0];
        kb = v[1];
        ra = v[2];
        rb = v[3];
    }
    if (my_trim_bounds_after(natural, keep, ka, kb, tka, tkb) != 1 ||
        my_trim_bounds_after(natural, rest, ra, rb, tra, trb) != 1)
        return 1001;
    if (!c->knotvector || !c->knotvector->knots || c->degree < 1 || c->knotvector->last < 2 * c->degree + 1)
        return 1001;
    // The two cuts of a clamped curve, one from each end to the same
    // parameter, run the steps of the single cut's triangle on the same
    // numbers: the pieces are the same to the bit.
    int const p = c->degree;
    long const m = c->knotvector->last;
    double const* U = c->knotvector->knots;
    bool const keepLower = gkbsc_SameBits(kb, ra);
    double const lo = keepLower ? ka : ra;
    double const hi = keepLower ? rb : kb;
    double const cut = keepLower ? kb : ka;
    if (!(keepLower || gkbsc_SameBits(rb, ka)) || !(lo < cut && cut < hi))
        return 1001;
    for (int i = 0; i <= p; ++i)
        if (!gkbsc_SameBits(U[i], lo) || !gkbsc_SameBits(U[m - i], hi))
            return 1001;
    qd_curve* left = nullptr;
    qd_curve* right = nullptr;
    if (my_N_toocsp(c, cut, &left, &right, curve.GetMemPool()) != 0 || !left || !right) {
        if (left)
            gkos_Free(left, curve.GetMemPool());
        if (right)
            gkos_Free(right, curve.GetMemPool());
        return 1001;
    }
    GkBSplineCurve* made = nullptr;
    try {
        made = new (context) GkBSplineCurve(curve.GetDim());
    } catch (...) {
        // The two halves are no one's yet.
        gkos_Free(left, curve.GetMemPool());
        gkos_Free(right, curve.GetMemPool());
        throw;
    }
    if (!made) {
        gkos_Free(left, curve.GetMemPool());
        gkos_Free(right, curve.GetMemPool());
        return 1006;
    }
    made->InstallQdNurb(keepLower ? right : left);
    made->SetCurveForm(curve.GetCurveForm());
    copy = made;
    rest.SetMinMax(ra, rb);
    keep.SetMinMax(ka, kb);
    curve.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    curve.InstallQdNurb(keepLower ? left : right);
    curve.Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const natural = GetNaturalInterval();
    double const length = natural.GetLength();
    double s0 = 1.0, s1 = 0.0;
    if (length > 0.0) {
        s0 = 1.0 - (interval.GetMin() - natural.GetMin()) / length;
        s1 = 1.0 - (interval.GetMax() - natural.GetMin()) / length;
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, GetMemPool());
    qd_curve result;
    qd_U_inicur(&result);
    if (qd_N_currev(c, &result, &stacks) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    qd_curve* fresh = my_allocate_and_copy_nurb_curve(&result, GetMemPool());
    if (!fresh) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    GkExtent1d const after = GetNaturalInterval();
    reversed = GkExtent1d(after.Evaluate(s1), after.Evaluate(s0));
    return 1000;
}

long GkBSplineCurve::EditParameterization(const GkExtent1d& interval)
{
    GkExtent1d const natural = GetNaturalInterval();
    if (gkos_Fabs(natural.GetMin() - interval.GetMin()) <= 1e-12 * (1.0 + gkos_Fabs(natural.GetMin())) &&
        gkos_Fabs(natural.GetMax() - interval.GetMax()) <= 1e-12 * (1.0 + gkos_Fabs(natural.GetMax())))
        return 1000;
    // An empty or reversed interval would collapse the knot vector.
    if (!(interval.GetMax() > interval.GetMin())) {
        GK_REPORT(1007);
        return 1007;
    }
    qd_curve* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_curve* target = c;
    if (m_bNurbBorrowed) {
        // The owner's record stays as it is.
        target = my_allocate_and_copy_nurb_curve(c, GetMemPool());
        if (!target) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    qd_interval range = {interval.GetMin(), interval.GetMax()};
    qd_N_kntsca(target->knotvector, target->degree, &range);
    if (target != c)
        InstallQdNurb(target);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::SnapInsideInterval(const GkExtent1d& interval, double tolerance, double t, int& inside,
                                        double& snapped, int& atEnd) const
{
    AssertValid();
    inside = 0;
    atEnd = 0;
    if (interval.ContainsValue(t)) {
        inside = 1;
        snapped = t;
        double const tol = 1e-12 * (gkos_Fabs(t) + 1.0);
        if (gkos_Fabs(t - interval.GetMin()) <= tol || gkos_Fabs(t - interval.GetMax()) <= tol)
            atEnd = 1;
        return 1000;
    }
    double const end = t < interval.GetMin() ? interval.GetMin() : interval.GetMax();
    GkVector3d p, q;
    long status = EvaluatePoint(t, p);
    if (status == 1000)
        status = EvaluatePoint(end, q);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (p.DistanceBetween(q) < tolerance) {
        inside = 1;
        atEnd = 1;
        snapped = end;
    }
    return 1000;
}

long GkBSplineCurve::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    qd_curve* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    // The placement's 4 x 4 matrix lives on the stack: every edge of a
    // B-rep turned into another frame comes through here, and a work stack
    // set up and taken down for sixteen numbers cost more than the points.
    // The entries are the placement's matrix, written here from its axes:
    // the copy through GetMatrix and the product with a unit scale cost as
    // much as moving a short curve's points.
    double entries[4][4];
    double* rows[4] = {entries[0], entries[1], entries[2], entries[3]};
    rmatrix matrix;
    qd_M_makrma(&matrix, 3, 3, rows, 0, 0);
    GkVector3d const axes[4] = {placement.GetXAxis(), placement.GetYAxis(), placement.GetZAxis(),
                                placement.GetOrigin()};
    for (int col = 0; col < 4; ++col) {
        entries[0][col] = axes[col].x;
        entries[1][col] = axes[col].y;
        entries[2][col] = axes[col].z;
        entries[3][col] = col == 3 ? 1.0 : 0.0;
    }
    if (scale) {
        double const s[3] = {scale->x, scale->y, scale->z};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                entries[r][col] *= s[col];
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    qd_N_curtra(c, &matrix);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::EditEndPoint(const GkVector3d& point, int atStart, const double* weight)
{
    qd_curve* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_cpoint& P = c->polygon->points[atStart ? 0 : c->polygon->last];
    // Refused before anything moves.
    if (weight && P.w == kNonRational) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    int const twoD = P.z == kTwoDSentinel;
    P.x = point.x;
    P.y = point.y;
    if (!twoD)
        P.z = point.z;
    if (weight) {
        P.w = *weight;
    } else if (P.w != kNonRational) {
        P.x *= P.w;
        P.y *= P.w;
        if (!twoD)
            P.z *= P.w;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::DegreeElevate(unsigned long newDegree)
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long const degree = (unsigned long)c->degree;
    if (newDegree < degree) {
        GK_REPORT(1001);
        return 1001;
    }
    if (newDegree == degree)
        return 1000;
    qd_stacks stacks;
    GkStackHandler handler(&stacks, GetMemPool());
    qd_curve raised;
    qd_U_inicur(&raised);
    if (qd_N_toocde(c, (long)(newDegree - degree), &raised, &stacks, &stacks) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    qd_curve* fresh = my_allocate_and_copy_nurb_curve(&raised, GetMemPool());
    if (!fresh) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::RemoveExtraKnots(double tolerance)
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    // The knots are removed from a scratch copy; the curve changes only when
    // the result is installed between the notices.
    qd_stacks stacks;
    GkStackHandler handler(&stacks, GetMemPool());
    qd_curve work;
    qd_U_inicur(&work);
    if (qd_U_curcop(c, &work, &stacks) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    my_N_toocra(&work, tolerance, &work, &stacks);
    if (work.knotvector->last == c->knotvector->last)
        return 1000;
    qd_curve* fresh = my_allocate_and_copy_nurb_curve(&work, GetMemPool());
    if (!fresh) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::FixupKnotVector(double tolerance)
{
    qd_curve* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_curve* target = c;
    if (m_bNurbBorrowed) {
        target = my_allocate_and_copy_nurb_curve(c, GetMemPool());
        if (!target) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_fixup_knotvector(target->knotvector, tolerance);
    if (target != c)
        InstallQdNurb(target);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    GkValidityCheckType failed = 0;
    if (!PassesValidityCheck(1, failed))
        GK_REPORT(1001);
    return 1000;
}

long GkBSplineCurve::RadialScale(double distance, const GkVector3d& axisPoint, const GkVector3d& axisDirection)
{
    GkControlPointFormType const form = IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    unsigned long const count = GetNumberControlPoints();
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d q;
        double w = 1.0;
        long status = GetControlPoint(form, i, q, w);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double s = 0.0;
        status = gkgu_LineClosestPoint(axisPoint, axisDirection, q, s);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const v = q - (axisPoint + s * axisDirection);
        double const len2 = v.LengthSquared();
        if (len2 > 1e-24) {
            GkVector3d const moved = q + (distance / gkos_Sqrt(len2)) * v;
            status = SetControlPoint(form, i, moved, w);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}

long GkBSplineCurve::CalculateContinuities(GkContinuityType& overall, GkTA<GkContinuityType>& perKnot) const
{
    AssertValid();
    GkTA<double> knots(0, nullptr, 0);
    knots.SetContext(GetContext());
    long const status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    my_classify_knots(*this, knots, overall, perKnot);
    return 1000;
}

namespace {
// Evaluate(t, 2, side, out) of a curve whose type is GkBSplineCurve itself,
// asked at parameters that mostly grow: every step the same (escape poll,
// evaluation count, record, clamp, reports), save that the span is found by
// walking on from the last one found on that side. The walk is taken only
// over a record my_curve_fits would take, whose domain knots are numbers in
// order (and, when the first is not negative, all without a sign bit, as
// the search compares them as integers then): there the span the search
// finds is the one knot interval that brackets t as the search checks it,
// so a bracket found by the walk is the search's answer. Anywhere else the
// single call's derivation is made.
class my_knot_sides {
public:
    my_knot_sides(const GkBSplineCurve& curve, my_knot_bases* bases) : m_rCurve(curve), m_pBases(bases) {}

    long Evaluate(double t, int leftEval, GkVector3d* out)
    {
        short const side = leftEval ? 1 : 2;
        return my_evaluate_steps(
            m_rCurve, t, 2, out, [this] { return Record(); },
            [this, side](qd_curve const* c, double at, bool, qd_point* d) {
                int s = 0;
                if (c == m_pRecord && m_bWalk && my_Span(at, side, s))
                    return my_N_curder_in_span(c, at, side, 2, s, d) == 0;
                return my_N_curder(c, at, side, 2, d) == 0;
            });
    }

    // Evaluate(t, 2, 1, a) and then, where it answers 1000, Evaluate(t, 2, 0,
    // b): where both spans are walked to and both take the fast path, whose
    // evaluations have no effect but their answers, these are made first and
    // the two calls' polls and counts follow in their order.
    //
    // settled: when given, the fast path may first make orders 0 and 1 alone
    // (the kernel makes each order from the lower ones only, so they are the
    // same bits); where they already decide that the class is a gap or at
    // least GK_CONTINUITY_FIRST_DERIVATIVE, *settled is set to that class
    // (GK_CONTINUITY_FIRST_DERIVATIVE standing for every class from it up)
    // and a, b are not written.
    //
    // index: t's place in the list, under which a store of bases keeps the
    // rows of that first step (see my_classify_knots).
    long Pair(double t, unsigned long index, GkVector3d* a, GkVector3d* b, GkContinuityType* settled = nullptr)
    {
        int s1 = 0;
        int s2 = 0;
        qd_point d1[5];
        qd_point d2[5];
        qd_curve const* c = m_pRecord;
        if (c && m_bWalk) {
            double const* k = c->knotvector->knots;
            double const lo = k[0];
            double const hi = k[c->knotvector->last];
            double const at = t < lo ? lo : t > hi ? hi : t;
            // Rows kept for t on this knot vector give the spans the walk
            // would find (the one bracket of at on each side), where it is
            // left as it would be, and the basis rows the fast path would
            // make there.
            my_knot_bases::Row* row = nullptr;
            bool spans = false;
            if (settled && m_bRows && index < m_pBases->made.size()) {
                row = &m_pBases->rows[index];
                if (m_pBases->made[index] && my_kernels::Bits(row->t) == my_kernels::Bits(t)) {
                    s1 = m_aSpan[0] = row->s1;
                    s2 = m_aSpan[1] = row->s2;
                    spans = true;
                } else {
                    m_pBases->made[index] = 0;
                }
            }
            if (!spans)
                spans = my_Span(at, 1, s1) && my_Span(at, 2, s2);
            if (spans) {
                GkContinuityType found = GK_CONTINUITY_NO_KNOT;
                if (row) {
                    if (!m_pBases->made[index]) {
                        my_N_cubic_rows(k, s1, s2, at, row->D1, row->D2);
                        row->t = t;
                        row->s1 = s1;
                        row->s2 = s2;
                        m_pBases->made[index] = 1;
                    }
                    qd_cpoint const* P = c->polygon->points;
                    my_kernels::CurveSums<3>(row->D1, 3, 1, 1, true, P + (s1 - 3), d1);
                    my_kernels::CurveSums<3>(row->D2, 3, 1, 1, true, P + (s2 - 3), d2);
                    found = my_settled_by_first(d1, d2);
                } else if (settled && my_N_curder_sides_fast(c, at, s1, s2, 1, d1, d2, m_bKindsFit)) {
                    found = my_settled_by_first(d1, d2);
                }
                if (found != GK_CONTINUITY_NO_KNOT) {
                    if (my_escape_poll(s_lEvaluatePollCounter))
                        return 1001;
                    ++s_lCurveEvalCount;
                    if (my_escape_poll(s_lEvaluatePollCounter))
                        return 1001;
                    ++s_lCurveEvalCount;
                    *settled = found;
                    return 1000;
                }
                if (my_N_curder_sides_fast(c, at, s1, s2, 2, d1, d2, m_bKindsFit)) {
                    if (my_escape_poll(s_lEvaluatePollCounter))
                        return 1001;
                    ++s_lCurveEvalCount;
                    for (int i = 0; i <= 2; ++i)
                        a[i].Set(d1[i].x, d1[i].y, d1[i].z);
                    if (my_escape_poll(s_lEvaluatePollCounter))
                        return 1001;
                    ++s_lCurveEvalCount;
                    for (int i = 0; i <= 2; ++i)
                        b[i].Set(d2[i].x, d2[i].y, d2[i].z);
                    return 1000;
                }
            }
        }
        long status = Evaluate(t, 1, a);
        if (status == 1000)
            status = Evaluate(t, 0, b);
        return status;
    }

private:
    // my_continuity_of_sides' first two tests, on the points it would be
    // given: its gap, or GK_CONTINUITY_FIRST_DERIVATIVE where it goes on to
    // the classes from there up (its tests of the second derivatives report
    // nothing and give no class below it); GK_CONTINUITY_NO_KNOT where the
    // second derivatives are needed.
    static GkContinuityType my_settled_by_first(qd_point const* d1, qd_point const* d2)
    {
        GkVector3d const a0(d1[0].x, d1[0].y, d1[0].z);
        GkVector3d const b0(d2[0].x, d2[0].y, d2[0].z);
        double const m = a0.GetMaxDimension();
        if ((a0 - b0).LengthSquared() > 1e-12 * (1.0 + m))
            return GK_CONTINUITY_GAP;
        GkVector3d const a1(d1[1].x, d1[1].y, d1[1].z);
        GkVector3d const b1(d2[1].x, d2[1].y, d2[1].z);
        if ((a1 - b1).LengthSquared() > 1e-6 * (a1.LengthSquared() + 1.0))
            return GK_CONTINUITY_NO_KNOT;
        return GK_CONTINUITY_FIRST_DERIVATIVE;
    }

    // What Evaluate's record is: the stored one, which nothing here changes
    // once it is there, or what GetQdNurbPointer makes of a missing one.
    qd_curve const* Record()
    {
        if (m_pRecord)
            return m_pRecord;
        qd_curve const* c = m_rCurve.GetQdNurbPointer();
        if (c) {
            m_pRecord = c;
            my_Prepare();
        }
        return c;
    }

    void my_Prepare()
    {
        qd_curve const* c = m_pRecord;
        if (!c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
            return;
        int const p = c->degree;
        long long const n = c->polygon->last;
        long long const m = c->knotvector->last;
        if (p < 0 || p >= DMAX || n < p || m != n + p + 1)
            return;
        double const* U = c->knotvector->knots;
        bool const positive = !std::signbit(U[p]);
        for (long long i = p; i <= m - p; ++i) {
            if (std::isnan(U[i]) || (positive && std::signbit(U[i])) || (i > p && !(U[i - 1] <= U[i])))
                return;
        }
        m_iDegree = p;
        m_iLast = (int)m;
        m_aSpan[0] = m_aSpan[1] = p;
        m_bWalk = true;
        m_bKindsFit = my_N_curder_kinds_fit(c);
        if (m_pBases && my_N_cubic_rational_fits(c, m_bKindsFit)) {
            // Rows made on other knots are of no use here.
            std::vector<double>& kept = m_pBases->knots;
            if (kept.size() != (size_t)(m + 1) || std::memcmp(kept.data(), U, sizeof(double) * (m + 1)) != 0) {
                kept.assign(U, U + m + 1);
                std::fill(m_pBases->made.begin(), m_pBases->made.end(), 0);
            }
            m_bRows = true;
        }
    }

    bool my_Span(double t, short side, int& span)
    {
        double const* U = m_pRecord->knotvector->knots;
        int const p = m_iDegree;
        int const top = m_iLast - p - 1; // the last span of the domain
        int& b = m_aSpan[side - 1];
        if (side == 1) {
            if (!(t >= U[p] && t < U[top + 1]))
                return false;
            while (b < top && U[b + 1] <= t)
                ++b;
            if (!(U[b] <= t && t < U[b + 1]))
                return false;
        } else {
            if (!(t > U[p] && t <= U[top + 1]))
                return false;
            while (b < top && U[b + 1] < t)
                ++b;
            if (!(U[b] < t && t <= U[b + 1]))
                return false;
        }
        span = b;
        return true;
    }

    const GkBSplineCurve& m_rCurve;
    my_knot_bases* const m_pBases;
    qd_curve const* m_pRecord = nullptr;
    bool m_bWalk = false;
    bool m_bKindsFit = false;
    bool m_bRows = false; // the first step may go through m_pBases' rows
    int m_iDegree = 0;
    int m_iLast = 0;
    int m_aSpan[2] = {0, 0};
};
} // namespace

void my_classify_knots(const GkBSplineCurve& curve, const GkTA<double>& knots, GkContinuityType& overall,
                       GkTA<GkContinuityType>& perKnot, bool below6, my_knot_bases* bases)
{
    unsigned long const count = knots.GetSize();
    perKnot.SetSize(count);
    overall = GK_CONTINUITY_SECOND_DERIVATIVE;
    if (count == 0)
        return;
    perKnot[0] = GK_CONTINUITY_GAP;
    perKnot[count - 1] = GK_CONTINUITY_GAP;
    // ContinuityAtParameter of a plain curve, its two evaluations made by
    // one walk over the knots.
    bool const plain = typeid(curve) == typeid(GkBSplineCurve);
    if (bases && bases->made.size() < count) {
        bases->rows.reset(new my_knot_bases::Row[count]);
        bases->made.assign(count, 0);
    }
    my_knot_sides sides(curve, plain && below6 ? bases : nullptr);
    for (unsigned long i = 1; i + 1 < count; ++i) {
        GkContinuityType c = GK_CONTINUITY_GAP;
        long status;
        if (plain) {
            GkVector3d a[3];
            GkVector3d b[3];
            GkContinuityType settled = GK_CONTINUITY_NO_KNOT;
            status = sides.Pair(knots[i], i, a, b, below6 ? &settled : nullptr);
            if (settled != GK_CONTINUITY_NO_KNOT)
                c = settled;
            else
                status = my_continuity_of_sides(status, a, b, c);
        } else {
            status = curve.ContinuityAtParameter(knots[i], c);
        }
        // A knot whose classification fails counts as a break.
        if (status != 1000)
            c = GK_CONTINUITY_GAP;
        perKnot[i] = c;
        if (c < overall)
            overall = c;
    }
}

long GkBSplineCurve::SubdivideAtDiscontinuity(const GkContext& context, GkContinuityType level,
                                              GkTA<GkBSplineCurve*>& pieces) const
{
    pieces.SetSize(0);
    GkTA<double> knots(context);
    long status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkContinuityType overall = GK_CONTINUITY_SECOND_DERIVATIVE;
    GkTA<GkContinuityType> perKnot(context);
    status = CalculateContinuities(overall, perKnot);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (perKnot.GetSize() != knots.GetSize()) {
        GK_REPORT(1001);
        return 1001;
    }
    double start = knots.GetSize() ? knots[0] : 0.0;
    for (unsigned long i = 1; i < knots.GetSize(); ++i) {
        if (i + 1 != knots.GetSize() && perKnot[i] > level)
            continue;
        GkBSplineCurve* piece = new (context) GkBSplineCurve(*this);
        GkExtent1d span(start, knots[i]);
        status = piece ? piece->Trim(span) : 1006;
        if (status != 1000) {
            // Pieces already made go with the failure.
            delete piece;
            for (unsigned long j = 0; j < pieces.GetSize(); ++j)
                delete pieces[j];
            pieces.SetSize(0);
            GK_REPORT(status);
            return status;
        }
        pieces.Add(piece);
        start = knots[i];
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Geometric queries

namespace {

// De Casteljau at the middle, coordinate by coordinate on the stored values;
// a sentinel in the first point stays a sentinel instead of being averaged.
inline void my_mid(const qd_cpoint& a, const qd_cpoint& b, qd_cpoint& out)
{
    out.x = (a.x + b.x) / 2.0;
    out.y = (a.y + b.y) / 2.0;
    out.z = a.z == kTwoDSentinel ? kTwoDSentinel : (a.z + b.z) / 2.0;
    out.w = a.w == kNonRational ? kNonRational : (a.w + b.w) / 2.0;
}

} // namespace

void my_split_quadratic_bezier(const qd_cpoint& P0, const qd_cpoint& P1, const qd_cpoint& P2, qd_cpoint* out)
{
    out[0] = P0;
    my_mid(P0, P1, out[1]);
    my_mid(P1, P2, out[3]);
    my_mid(out[1], out[3], out[2]);
    out[4] = P2;
}

void my_split_cubic_bezier(const qd_cpoint& P0, const qd_cpoint& P1, const qd_cpoint& P2, const qd_cpoint& P3,
                           qd_cpoint* out)
{
    qd_cpoint M;
    out[0] = P0;
    my_mid(P0, P1, out[1]);
    my_mid(P1, P2, M);
    my_mid(P2, P3, out[5]);
    my_mid(out[1], M, out[2]);
    my_mid(M, out[5], out[4]);
    my_mid(out[2], out[4], out[3]);
    out[6] = P3;
}

long GkBSplineCurve::my_GoverningPoints(const GkExtent1d& interval, long& first, long& last) const
{
    qd_curve const* c = m_pNurb;
    long const n = c->polygon->last;
    GkExtent1d const natural = GetNaturalInterval();
    if (interval.GetMin() == natural.GetMin() && interval.GetMax() == natural.GetMax()) {
        first = 0;
        last = n;
        return 1000;
    }
    // One span (p + 1 points over 2p + 2 knots): both searches can only end
    // in span p, so every point governs; the B-rep's cache bounds such edges
    // by the hundred thousand at every rebuild.
    qd_knotvector const* const kv = c->knotvector;
    if (n == c->degree && c->degree >= 0 && kv && kv->knots && (long)kv->last == 2L * c->degree + 1) {
        first = 0;
        last = n;
        return 1000;
    }
    double const a = natural.ClampValue(interval.GetMin());
    double const b = natural.ClampValue(interval.GetMax());
    int i = 0, j = 0;
    if (qd_N_kntfsp(c->knotvector, c->degree, a, 1, &i) != 0 || qd_N_kntfsp(c->knotvector, c->degree, b, 2, &j) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    first = (long)i - c->degree;
    last = (long)j;
    if (first < 0)
        first = 0;
    if (last > n)
        last = n;
    if (last < first)
        last = first;
    return 1000;
}

namespace {

// A single span is straight when its Euclidean control points lie on the
// chord within the tolerance and advance along it.
int my_span_is_straight(const GkVector3d* pts, unsigned long count, double tol)
{
    GkVector3d const d = pts[count - 1] - pts[0];
    double const len2 = d.LengthSquared();
    if (len2 < 1e-24)
        return 0;
    double previous = 0.0;
    for (unsigned long i = 1; i < count; ++i) {
        GkVector3d const v = pts[i] - pts[0];
        double const s = v.Dot(d) / len2;
        GkVector3d const off = v - s * d;
        if (off.Length() > tol || s < previous - 1e-12 || s > 1.0 + 1e-12)
            return 0;
        previous = s;
    }
    return 1;
}

} // namespace

namespace {

// The boxes of plain B-spline curves of one span, kept for the live arc scope
// by every number their measuring reads: the record's degree, knots and
// control points and the interval, to the bit. Past the curve's span cache
// (asked first, which answers with its tree's box where it can) the measuring
// of such a curve reads nothing else, and changes nothing but the evaluation
// count and escape polls of a straight span's ends, which enter no result:
// the same numbers give the same box. A merge's curve solves box the edges of
// a face for every curve they try against it, and the pieces carry copies of
// the same edges: most boxes asked are asked again.
class my_kept_curve_boxes {
public:
    // What a box is kept by, read in place from the record: a curve of
    // degree 1 to 3 and one span, all its parts there, over the interval.
    struct Key {
        qd_curve const* record = nullptr;
        int p = 0;
        uint64_t range[2] = {0, 0};
        uint64_t hash = 0;

        bool Make(qd_curve const* c, const GkExtent1d& interval)
        {
            if (!c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
                return false;
            p = c->degree;
            if (p < 1 || p > 3 || c->polygon->last != p || c->knotvector->last != 2 * p + 1)
                return false;
            record = c;
            double const ends[2] = {interval.GetMin(), interval.GetMax()};
            std::memcpy(range, ends, sizeof range);
            // The knots are compared, not hashed: one span's are nearly
            // always the same few.
            uint64_t h = (uint64_t)p;
            auto mix = [&h](uint64_t bits) {
                // Turned after the product, so that a sign flipped in two
                // words (mirrored coordinates) does not cancel out.
                uint64_t const m = (h ^ bits) * 0x9E3779B97F4A7C15ull;
                h = (m << 23) | (m >> 41);
            };
            mix(range[0]);
            mix(range[1]);
            unsigned char const* const at = reinterpret_cast<unsigned char const*>(c->polygon->points);
            for (int i = 0; i < 4 * (p + 1); ++i)
                mix(Word(at, i));
            hash = h;
            return true;
        }
    };

    // Word i of the doubles at, as bits.
    static uint64_t Word(unsigned char const* at, int i)
    {
        uint64_t bits;
        std::memcpy(&bits, at + sizeof(uint64_t) * (std::size_t)i, sizeof bits);
        return bits;
    }

    // Whether the first count doubles at a and b are the same to the bit.
    static bool Same(void const* a, void const* b, int count)
    {
        unsigned char const* const x = static_cast<unsigned char const*>(a);
        unsigned char const* const y = static_cast<unsigned char const*>(b);
        for (int i = 0; i < count; ++i)
            if (Word(x, i) != Word(y, i))
                return false;
        return true;
    }

    // The box kept for the key in the live scope (numbered scope).
    bool Find(unsigned long scope, Key const& key, GkExtent3d& box)
    {
        if (scope != m_lScope) {
            m_lScope = scope;
            m_aEntries.clear();
            std::fill(m_aSlots, m_aSlots + kSlots, (unsigned short)0);
            return false;
        }
        for (unsigned at = Slot(key);; at = (at + 1) & (kSlots - 1)) {
            unsigned const index = m_aSlots[at];
            if (!index)
                return false;
            Entry const& e = m_aEntries[index - 1];
            if (e.hash == key.hash && e.p == key.p && e.range[0] == key.range[0] && e.range[1] == key.range[1] &&
                Same(e.points, key.record->polygon->points, 4 * (key.p + 1)) &&
                Same(e.knots, key.record->knotvector->knots, 2 * key.p + 2)) {
                box = e.box;
                return true;
            }
        }
    }

    // Keeps the box for the key in the live scope, while there is room.
    void Keep(unsigned long scope, Key const& key, const GkExtent3d& box)
    {
        if (scope != m_lScope || m_aEntries.size() >= kEntries)
            return;
        try {
            m_aEntries.emplace_back(key, box);
        } catch (...) {
            return;
        }
        unsigned at = Slot(key);
        while (m_aSlots[at])
            at = (at + 1) & (kSlots - 1);
        m_aSlots[at] = (unsigned short)m_aEntries.size();
    }

private:
    static unsigned const kSlots = 1024;
    static std::size_t const kEntries = kSlots / 2;

    struct Entry {
        // Only the knots and points of the key's degree are written, and only
        // they are read.
        Entry(Key const& key, const GkExtent3d& kept) : p(key.p), hash(key.hash), box(kept)
        {
            range[0] = key.range[0];
            range[1] = key.range[1];
            std::memcpy(knots, key.record->knotvector->knots, sizeof(double) * (std::size_t)(2 * key.p + 2));
            std::memcpy(static_cast<void*>(points), key.record->polygon->points,
                        sizeof(qd_cpoint) * (std::size_t)(key.p + 1));
        }
        int p;
        uint64_t range[2];
        uint64_t hash;
        double knots[8];
        qd_cpoint points[4];
        GkExtent3d box;
    };

    static unsigned Slot(Key const& key) { return (unsigned)(key.hash >> 54) & (kSlots - 1); }

    unsigned long m_lScope = 0;
    std::vector<Entry> m_aEntries;
    // Each place holds an entry's index plus one, or 0.
    unsigned short m_aSlots[kSlots] = {};
};

thread_local my_kept_curve_boxes t_keptCurveBoxes;

} // namespace

long GkBSplineCurve::CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const
{
    AssertValid();
    qd_curve const* c = m_pNurb;
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    GK_ASSERT(box || orientedBox);
    if (box && !m_bNurbBorrowed) {
        // A cached curve answers with the box of its whole span tree.
        // A cache whose spans could not be cut answers as no cache would.
        GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, this);
        if (held && held->IsKindOf(14100) && static_cast<GkCurveCache*>(held)->GetTreeBox(*box)) {
            if (!orientedBox)
                return 1000;
            box = nullptr;
        }
    }
    // The measuring itself, from the record.
    auto measure = [&]() -> long {
        long first = 0, last = 0;
        long status = my_GoverningPoints(interval, first, last);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        long const p = c->degree;
        qd_cpoint const* const points = c->polygon->points;
        unsigned long const count = (unsigned long)(last - first + 1);
        // Of more than one span, the box is that of the governing points, read
        // in place: traced curves carry hundreds of them, and copying them into
        // arrays (twice) cost more than boxing them.
        if (!(c->polygon->last == p && first == 0 && last == p)) {
            // The box alone, as the B-rep's cache asks for it at every rebuild:
            // the bounds are kept apart from the box, which the points could
            // share memory with, so that they stay in registers. Each bound
            // takes a point's coordinate only when strictly beyond it, as
            // AddPoint3d does, so the bounds are those bit for bit.
            if (box && !orientedBox) {
                if (first > last)
                    return 1000;
                GkExtentBounds bounds{GkExtent3d(my_Euclidean(points[first]))};
                for (long i = first + 1; i <= last; ++i)
                    bounds.AddPoint(my_Euclidean(points[i]));
                bounds.Store(*box);
                return 1000;
            }
            if (orientedBox) {
                *orientedBox = GkPseudoBox();
                GkVector3d const P0 = my_Euclidean(points[first]);
                GkVector3d const Pm = my_Euclidean(points[first + (long)(count / 2)]);
                GkVector3d const Pn = my_Euclidean(points[last]);
                if ((Pn - P0).LengthSquared() >= 1e-12) {
                    GkVector3d e0, e1, e2;
                    GkVector3d const ref = Pn - Pm;
                    if ((Pn - P0).MakeUnitOrthoVectors(&ref, e0, e1, e2) == 1000)
                        orientedBox->SetBasis(e0, e1, e2);
                }
            }
            for (long i = first; i <= last; ++i) {
                GkVector3d const point = my_Euclidean(points[i]);
                if (box) {
                    if (i == first)
                        *box = GkExtent3d(point);
                    else
                        box->AddPoint3d(point);
                }
                if (orientedBox)
                    orientedBox->AddPoint3d(point);
            }
            return 1000;
        }
        // A single span: its few points stay on the stack, and so do those of
        // its halves; edges of one span are most of those a B-rep boxes.
        GkVector3d ptsBuffer[16];
        std::vector<GkVector3d> large;
        GkVector3d* pts = ptsBuffer;
        if (count > 16) {
            large.resize(count);
            pts = large.data();
        }
        for (unsigned long k = 0; k < count; ++k)
            pts[k] = my_Euclidean(points[first + (long)k]);

        if (orientedBox) {
            *orientedBox = GkPseudoBox();
            GkVector3d const& P0 = pts[0];
            GkVector3d const& Pm = pts[count / 2];
            GkVector3d const& Pn = pts[count - 1];
            if ((Pn - P0).LengthSquared() >= 1e-12) {
                GkVector3d e0, e1, e2;
                GkVector3d const ref = Pn - Pm;
                if ((Pn - P0).MakeUnitOrthoVectors(&ref, e0, e1, e2) == 1000)
                    orientedBox->SetBasis(e0, e1, e2);
            }
        }

        double const tol = 1e-12 * (1.0 + pts[0].GetMaxDimension());
        if (my_span_is_straight(pts, count, tol)) {
            GkVector3d A, B;
            GkExtent1d const natural = GetNaturalInterval();
            double const a = natural.ClampValue(interval.GetMin()), b = natural.ClampValue(interval.GetMax());
            // The point of a plain B-spline at or past an end of its knots is
            // its end control point: over the whole span those are its ends, as
            // EvaluatePoint would give them, bit for bit.
            double const k0 = c->knotvector->knots[0], k1 = c->knotvector->knots[c->knotvector->last];
            if (k0 < k1 && a <= k0 && b >= k1 && typeid(*this) == typeid(GkBSplineCurve)) {
                A = pts[0];
                B = pts[count - 1];
            } else {
                status = EvaluatePoint(a, A);
                if (status == 1000)
                    status = EvaluatePoint(b, B);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
            if (box) {
                *box = GkExtent3d(A);
                box->AddPoint3d(B);
            }
            if (orientedBox) {
                orientedBox->AddPoint3d(A);
                orientedBox->AddPoint3d(B);
            }
            return 1000;
        }
        GkVector3d halves[6];
        GkVector3d const* use = pts;
        unsigned long used = count;
        if (p == 2) {
            qd_cpoint Q[5];
            my_split_quadratic_bezier(points[0], points[1], points[2], Q);
            used = 0;
            for (int k : {0, 1, 3, 4})
                halves[used++] = my_Euclidean(Q[k]);
            use = halves;
        } else if (p == 3) {
            qd_cpoint Q[7];
            my_split_cubic_bezier(points[0], points[1], points[2], points[3], Q);
            used = 0;
            for (int k : {0, 1, 2, 4, 5, 6})
                halves[used++] = my_Euclidean(Q[k]);
            use = halves;
        }
        for (unsigned long i = 0; i < used; ++i) {
            if (box) {
                if (i == 0)
                    *box = GkExtent3d(use[i]);
                else
                    box->AddPoint3d(use[i]);
            }
            if (orientedBox)
                orientedBox->AddPoint3d(use[i]);
        }
        return 1000;
    };
    // The box alone of a plain B-spline of one span, kept for the live scope.
    unsigned long const scope = box && !orientedBox ? gkbsc_ArcScopeNumber() : 0;
    my_kept_curve_boxes::Key key;
    if (scope && &typeid(*this) == &typeid(GkBSplineCurve) && key.Make(c, interval)) {
        if (t_keptCurveBoxes.Find(scope, key, *box))
            return 1000;
        unsigned long const reports = gkos_ReportCount();
        long const status = measure();
        if (status == 1000 && gkos_ReportCount() == reports)
            t_keptCurveBoxes.Keep(scope, key, *box);
        return status;
    }
    return measure();
}

int GkBSplineCurve::HasNullSegments() const
{
    GkTA<double> knots(0, nullptr, 0);
    knots.SetContext(GetContext());
    if (GetKnots(knots, nullptr) != 1000)
        return 0;
    GkVector3d d[2];
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        for (int side : {1, 0}) {
            long const status = Evaluate(knots[i], 1, side, d);
            if (status != 1000) {
                GK_REPORT(status);
                return 0;
            }
            if (d[1].LengthSquared() < 1e-24)
                return 1;
        }
    }
    return 0;
}

long GkBSplineCurve::GetNullSegments(GkTA<double>& spans) const
{
    spans.SetSize(0);
    GkTA<double> knots(0, nullptr, 0);
    knots.SetContext(GetContext());
    long status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d d[2];
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        status = Evaluate(knots[i], 1, 1, d);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (d[1].LengthSquared() > 1e-24)
            continue;
        status = Evaluate(knots[i + 1], 1, 0, d);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (d[1].LengthSquared() < 1e-24) {
            spans.Add(knots[i]);
            spans.Add(knots[i + 1]);
        }
    }
    return 1000;
}

long GkBSplineCurve::GetPolygon(const GkExtent1d& interval, GkTA<GkVector3d>& points) const
{
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    if (c->polygon->last > 0 && !interval.IsContainedBy(GetNaturalInterval())) {
        GK_REPORT(1007);
        return 1007;
    }
    long first = 0, last = 0;
    long const status = my_GoverningPoints(interval, first, last);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    points.SetSize(0);
    for (long i = first; i <= last; ++i)
        points.Add(my_Euclidean(c->polygon->points[i]));
    return 1000;
}

long GkBSplineCurve::Tessellate(const GkExtent1d& interval, double chordHeight, double angle, unsigned long count,
                                GkTA<double>* parameters, GkTA<GkVector3d>* points) const
{
    if (count == 0) {
        long const status = TessellateByBisection(interval, chordHeight, angle, 0.0, parameters, points);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    AssertValid();
    if (gkos_Fabs(chordHeight) < 1e-12 && gkos_Fabs(angle) < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    if (!parameters && !points) {
        GK_REPORT(1007);
        return 1007;
    }
    if (parameters)
        parameters->SetSize(0);
    if (points)
        points->SetSize(0);
    // The same boundary is read back at every build of a blend over it: an
    // equal record read lately under these settings gives its lists again.
    if (gkcache_RecallTessellation(*this, interval, 0, chordHeight, angle, 0.0, count, 1, 0.0, 1e-4, parameters,
                                   points))
        return 1000;
    // A private cache: repeated tessellation does not grow the context's cache.
    GkCurveCache cache(*this, interval, 0, chordHeight, angle, 0.0, count, 1, 0.0, 1e-4);
    cache.OnStack(GetContext());
    cache.SetTessellationOnly();
    long status = cache.TessellateAndRead(parameters, points);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    gkcache_KeepTessellation(cache, 0, chordHeight, angle, 0.0, count, 1, 0.0, 1e-4, parameters, points);
    return 1000;
}

long GkBSplineCurve::CreateMirrorCurve(const GkContext& context, const GkAxis2Placement& mirror,
                                       GkCurve*& result) const
{
    GkBSplineCurve* copy = new (context) GkBSplineCurve(*this);
    if (!copy || !copy->my_RawNurb()) {
        delete copy;
        GK_REPORT(1006);
        return 1006;
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    rmatrix matrix;
    qd_M_inirma(&matrix);
    if (qd_M_getrma(&matrix, 3, 3, 0, 0, &stacks) != 0) {
        delete copy;
        GK_REPORT(1001);
        return 1001;
    }
    mirror.GetMirrorMatrix(matrix.rows);
    qd_N_curtra(copy->m_pNurb, &matrix);
    result = copy;
    return 1000;
}

long GkBSplineCurve::CreatePlaneProjection(const GkContext& context, GkProjectionType type,
                                           const GkVector3d& planePoint, const GkVector3d& planeNormal,
                                           const GkVector3d& directionOrEye, GkCurve*& result) const
{
    if (planeNormal.LengthSquared() < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    short mode = 0;
    if (type == GK_PROJECTION_PARALLEL) {
        if (gkos_Fabs(planeNormal.Dot(directionOrEye)) < 1e-12) {
            GK_REPORT(1007);
            return 1007;
        }
        mode = 1;
    } else if (type == GK_PROJECTION_CENTRAL) {
        GkVector3d const foot = directionOrEye.ProjectPointToPlane(planePoint, planeNormal);
        if (foot.DistanceBetween(directionOrEye) < 1e-12) {
            GK_REPORT(1007);
            return 1007;
        }
        mode = 2;
    } else {
        GK_REPORT(1007);
        return 1007;
    }
    qd_curve const* c = GetQdNurbPointer();
    if (!c) {
        GK_REPORT(1006);
        return 1006;
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    qd_curve projected;
    qd_U_inicur(&projected);
    qd_point const q = {planePoint.x, planePoint.y, planePoint.z};
    qd_point const nrm = {planeNormal.x, planeNormal.y, planeNormal.z};
    qd_point const v = {directionOrEye.x, directionOrEye.y, directionOrEye.z};
    if (qd_N_curprj(c, q, nrm, v, mode, &projected, &stacks) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    GkBSplineCurve* curve = new (context) GkBSplineCurve(3, &projected);
    if (!curve || !curve->my_RawNurb()) {
        delete curve;
        GK_REPORT(1001);
        return 1001;
    }
    result = curve;
    return 1000;
}

// ---------------------------------------------------------------------------
// Operations whose bodies come with recognition and conversion.

int GkBSplineCurve::IsLine(unsigned long samples, double tolerance, GkVector3d& point, GkVector3d& vector) const
{
    const GkExtent1d natural = GetNaturalInterval();
    GkVector3d pd[2];
    long status = Evaluate(natural.GetMin(), 1, 0, pd);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    if (pd[1].Length() < 1e-12)
        return 0;
    for (unsigned long i = 1; samples > 1 && i < samples; ++i) {
        GkVector3d q;
        if ((status = EvaluatePoint(natural.Evaluate((double)i / (double)(samples - 1)), q)) != 1000) {
            GK_REPORT(status);
            return 0;
        }
        double d = 0.0;
        if ((status = gkgu_LinePointDistance(pd[0], pd[1], q, d)) != 1000) {
            GK_REPORT(status);
            return 0;
        }
        if (d > tolerance)
            return 0;
    }
    GkVector3d end;
    if ((status = EvaluatePoint(natural.GetMax(), end)) != 1000) {
        GK_REPORT(status);
        return 0;
    }
    point = pd[0];
    vector = end - pd[0];
    return 1;
}

int GkBSplineCurve::IsSegmentLine(const GkExtent1d& interval, unsigned long samples, double tolerance,
                                  GkVector3d& start, GkVector3d& vector) const
{
    GkVector3d S, E;
    long status = EvaluatePoint(interval.GetMin(), S);
    if (status == 1000)
        status = EvaluatePoint(interval.GetMax(), E);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    const GkVector3d V = E - S;
    const double c = (S - E).Length();
    const bool degenerate = c < tolerance;
    GkVector3d u = V;
    if (degenerate)
        samples = 3;
    else
        u.Unitize();
    if (IsKindOf(14010)) {
        if (degenerate)
            GK_REPORT(1001);
        start = S;
        vector = V;
        return 1;
    }
    // A single span of degree 1 without weights is its chord over any part of
    // its interval: its samples leave the chord and its derivative turns from
    // it only by rounding, far under a tolerance this far above its size's.
    GkExtent1d const natural = GetNaturalInterval();
    if (!degenerate && GetDegree() == 1 && GetNumberControlPoints() == 2 && !IsRational() &&
        interval.GetMin() >= natural.GetMin() && interval.GetMax() <= natural.GetMax() &&
        tolerance >= 1e-9 * (1.0 + S.GetMaxDimension() + E.GetMaxDimension())) {
        start = S;
        vector = V;
        return 1;
    }
    if (samples < 3)
        samples = 3;
    for (unsigned long i = 1; i + 1 < samples; ++i) {
        GkVector3d qd[2];
        if ((status = Evaluate(interval.Evaluate((double)i / (double)(samples - 1)), 1, 0, qd)) != 1000) {
            GK_REPORT(status);
            return 0;
        }
        if (degenerate) {
            if ((qd[0] - S).Length() <= tolerance) {
                start = S;
                vector = V;
                GK_REPORT(1001);
            }
            return 0;
        }
        double d = 0.0;
        if ((status = gkgu_LinePointDistance(S, V, qd[0], d)) != 1000) {
            GK_REPORT(status);
            return 0;
        }
        if (d > tolerance)
            return 0;
        const double speed = qd[1].Length();
        if (speed > tolerance && (qd[1] * u).Length() / speed * c / (double)samples > tolerance)
            return 0;
    }
    start = S;
    vector = V;
    return 1;
}

int GkBSplineCurve::IsPlanar(double tolerance) const
{
    if (IsAnalytic() || IsDegenerate(tolerance))
        return 1;
    const GkContext* ctx = GetContext();
    GkTA<GkVector3d> P = ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0);
    if (GetPolygon(GetNaturalInterval(), P) != 1000) {
        GK_REPORT(1001);
        return 0;
    }
    const unsigned long n = P.GetSize();
    if (n <= 3)
        return 1;
    unsigned long i = 1;
    while (i < n && (P[i] - P[0]).LengthSquared() < 1e-24)
        ++i;
    if (i >= n)
        return 1;
    GkVector3d u = P[i] - P[0];
    long status = u.Unitize();
    if (status != 1000)
        GK_REPORT(status);
    unsigned long j = i + 1;
    GkVector3d w;
    for (; j < n; ++j) {
        if ((P[j] - P[0]).LengthSquared() < 1e-24)
            continue;
        w = P[j] - P[0];
        if ((status = w.Unitize()) != 1000)
            GK_REPORT(status);
        if (!w.IsParallelTo(u, 0.1))
            break;
    }
    if (j >= n)
        return 1;  // every point on one line through the first
    GkVector3d normal = u * w;
    if ((status = normal.Unitize()) != 1000)
        GK_REPORT(status);
    for (unsigned long k = j + 1; k < n; ++k) {
        double d = 0.0;
        if (gkgu_PlanePointDistance(P[0], normal, P[k], d) != 1000 || d > tolerance)
            return 0;
    }
    return 1;
}

long GkBSplineCurve::IsOnPlane(const GkVector3d& planePoint, const GkVector3d& planeNormal, double tolerance,
                               int& onPlane, double& largest) const
{
    const GkExtent1d natural = GetNaturalInterval();
    double d[3];
    const double at[3] = {natural.GetMin(), natural.GetMax(), natural.Evaluate(0.5)};
    // A planar face's build holds these three points of its profile curves,
    // each evaluated without fault: the same evaluations, made once.
    GkVector3d kept[3];
    const bool known = GkCurveLengthScope::EndsAndMiddle(*this, natural, kept[0], kept[1], kept[2]);
    for (int k = 0; k < 3; ++k) {
        GkVector3d p, q;
        long status = 1000;
        if (known)
            p = kept[k];
        else
            status = EvaluatePoint(at[k], p);
        if (status == 1000)
            status = gkgu_PointProjectToPlane(p, planePoint, planeNormal, q);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        d[k] = (p - q).Length();
    }
    if (d[0] > tolerance || d[1] > tolerance || d[2] > tolerance) {
        onPlane = 0;
        return 1000;
    }
    double worst = d[0] > d[1] ? d[0] : d[1];
    worst = worst > d[2] ? worst : d[2];
    if (!IsKindOf(14010)) {
        const GkContext* ctx = GetContext();
        GkTA<GkVector3d> P = ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0);
        long status = GetPolygon(natural, P);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < P.GetSize(); ++k) {
            double dk = 0.0;
            if ((status = gkgu_PlanePointDistance(planePoint, planeNormal, P[k], dk)) != 1000) {
                GK_REPORT(status);
                return status;
            }
            worst = dk > worst ? dk : worst;
        }
    }
    largest = worst;
    onPlane = worst < tolerance ? 1 : 0;
    return 1000;
}

namespace {
// Set by every arc test once it starts writing its answer: the keeper of arc
// tests keeps no failing test that wrote part of it.
thread_local int my_arc_answer_written = 0;
// Where the next arc test tells what it found at its samples, if anywhere.
thread_local gkbsc_ArcSamples* my_arc_samples_wanted = nullptr;

// Out of line, so that the test stays small enough for the compiler to
// inline its vector arithmetic as before.
__attribute__((noinline)) void my_arc_samples_found(gkbsc_ArcSamples& found, const GkBSplineCurve* curve,
                                                    double worst, const GkAxis2Placement& placement,
                                                    double radius, double startAngle, double endAngle)
{
    found.curve = curve;
    found.worst = worst;
    found.placement = placement;
    found.radius = radius;
    found.startAngle = startAngle;
    found.endAngle = endAngle;
}
} // namespace

namespace {
// A record whose points my_curve_point can make: degree 1..3, with its
// parts there and its counts consistent (what my_N_curevn checks first, and
// reports when it fails). The fields are read once for all the samples:
// nothing the arc test does between them writes to its curve.
struct my_arc_record {
    qd_curve const* record = nullptr;
    double const* U = nullptr;
    qd_cpoint const* points = nullptr;
    int p = 0;
    int m = 0;
    int last = 0;

    explicit my_arc_record(qd_curve const* c)
    {
        if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
            return;
        long long const n = c->polygon->last;
        long long const knots = c->knotvector->last;
        if (c->degree < 1 || c->degree > 3 || n < c->degree || knots != n + c->degree + 1)
            return;
        record = c;
        U = c->knotvector->knots;
        points = c->polygon->points;
        p = c->degree;
        m = (int)c->knotvector->last;
        last = (int)c->polygon->last;
    }

    // my_N_curevn's fast path at u; false where it would leave u to its
    // general path (the domain ends, no span found, a plane point first in
    // the span, mixed kinds of points).
    bool Point(double u, qd_point* point) const
    {
        if (u == U[p] || u == U[m - p])
            return false;
        int s = 0;
        if (!my_kernels::FindSpan(U, p, m, u, 1, s))
            return false;
        qd_cpoint const* Pw = points + (s - p);
        if (Pw[0].z == kTwoDSentinel)
            return false;
        switch (p) {
        case 1:
            return my_curve_point<1>(U, s, 1, u, Pw, point);
        case 2:
            return my_curve_point<2>(U, s, 2, u, Pw, point);
        default:
            return my_curve_point<3>(U, s, 3, u, Pw, point);
        }
    }
};
} // namespace

namespace {
// Whether the next arc test on this thread may take its samples as passed
// where the record's control points show that every point of the curve
// does (see gkbsc_WantArcUnsampled).
thread_local int my_arc_unsampled = 0;

// Whether every point of a quadratic record laid out in spans of three
// points (the end knots threefold, the inner ones twofold), its weights
// positive, lies within tolerance of the circle of radius R about h in the
// plane through h square to the unit Z, with room to spare for the rounding
// of any evaluation of the record and of the test's own distances. On a span
// of points P0, P1, P2 with weights w0, w1, w2 the curve's point is their
// combination with the shares b_i w_i / D, all positive (b_i the quadratic
// Bernstein polynomials, D their weighted sum, at least the least weight):
// its height over the plane is at most the points' largest, and
// |C - h|^2 - R^2 is N / D^2, where N is the quartic of Bernstein
// coefficients w0^2 M00, w0 w1 M01, (4 w1^2 M11 + 2 w0 w2 M02) / 6,
// w1 w2 M12, w2^2 M22 with Mij = (Pi - h).(Pj - h) - R^2, so at most their
// largest in size. Its distance from the circle is then at most that over
// D^2 R. (On an exact arc every coefficient is nought.)
bool my_arc_polygon_within(qd_curve const* c, GkVector3d const& h, double R, GkVector3d const& Z, double tolerance)
{
    if (!c || c->degree != 2 || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
        return false;
    int const n = c->polygon->last;
    int const m = c->knotvector->last;
    if (n < 2 || n % 2 || m != n + 3 || !(R > 0.0) || !(R < 1e100) || !(tolerance > 0.0))
        return false;
    double const* U = c->knotvector->knots;
    if (!(U[0] == U[2]) || !(U[m - 2] == U[m]))
        return false;
    for (int i = 2; i < m - 2; i += 2)
        if (!(U[i] < U[i + 1]) || !(U[i + 1] == U[i + 2]))
            return false;
    qd_cpoint const* Pw = c->polygon->points;
    // The points less h, their weights and their squares, read once: the
    // spans share their ends.
    constexpr int kMostPoints = 33;
    if (n + 1 > kMostPoints)
        return false;
    GkVector3d r[kMostPoints];
    double w[kMostPoints], rr[kMostPoints];
    double wmin = HUGE_VAL, wmax = 0.0, reach2 = 0.0, height = 0.0;
    for (int k = 0; k <= n; ++k) {
        qd_cpoint const& q = Pw[k];
        if (q.z == kTwoDSentinel)
            return false;
        // Weighted points throughout or none.
        bool const weighted = q.w != kNonRational;
        if (weighted != (Pw[0].w != kNonRational))
            return false;
        double const wk = weighted ? q.w : 1.0;
        if (!(wk > 0.0) || !(wk < 1e100))
            return false;
        w[k] = wk;
        r[k] = (weighted ? GkVector3d(q.x / q.w, q.y / q.w, q.z / q.w) : GkVector3d(q.x, q.y, q.z)) - h;
        rr[k] = r[k].Dot(r[k]);
        if (!(rr[k] < 1e200))
            return false;
        double const up = std::fabs(r[k].Dot(Z));
        wmin = wk < wmin ? wk : wmin;
        wmax = wk > wmax ? wk : wmax;
        reach2 = rr[k] > reach2 ? rr[k] : reach2;
        height = up > height ? up : height;
    }
    if (!(wmin >= 1e-3 * wmax))
        return false;
    double const R2 = R * R;
    double coefficient = 0.0;
    for (int a = 0; a + 2 <= n; a += 2) {
        double const* const wa = w + a;
        double const values[5] = {
            wa[0] * wa[0] * (rr[a] - R2), wa[0] * wa[1] * (r[a].Dot(r[a + 1]) - R2),
            (4.0 * wa[1] * wa[1] * (rr[a + 1] - R2) + 2.0 * wa[0] * wa[2] * (r[a].Dot(r[a + 2]) - R2)) / 6.0,
            wa[1] * wa[2] * (r[a + 1].Dot(r[a + 2]) - R2), wa[2] * wa[2] * (rr[a + 2] - R2)};
        for (double const value : values) {
            double const size = std::fabs(value);
            if (!(size < 1e300))
                return false;
            coefficient = size > coefficient ? size : coefficient;
        }
    }
    double const spread = coefficient / (wmin * wmin * R);
    // The rounding of the coefficients, of the evaluations and of the test's
    // distances, each some units in the last place of these sizes, allowed
    // for many thousand times over.
    double const reach = std::sqrt(reach2);
    double const size = 1.0 + h.GetMaxDimension() + R + reach;
    double const room = 1e-10 * size * (wmax / wmin) + 1e-12 * (reach2 + R2) * wmax * wmax / (wmin * wmin * R);
    return spread + room <= tolerance && height + room <= tolerance;
}
} // namespace

void gkbsc_WantArcUnsampled(int unsampled) { my_arc_unsampled = unsampled; }

int gkbsc_ArcAnswerWritten() { return my_arc_answer_written; }

void gkbsc_WantArcSamples(gkbsc_ArcSamples* found) { my_arc_samples_wanted = found; }

int GkBSplineCurve::IsArc(unsigned long samples, double tolerance, GkAxis2Placement& placement, double& radius,
                          double& startAngle, double& endAngle) const
{
    return gkbsc_IsArcKept(*this, samples, tolerance, placement, radius, startAngle, endAngle);
}

int GkBSplineCurve::IsArc(unsigned long samples, double tolerance, GkAxis2Placement& placement, double& radius,
                          double& startAngle, double& endAngle, int* degenerate) const
{
    gkbsc_ArcSamples* const wanted = my_arc_samples_wanted;
    my_arc_samples_wanted = nullptr;
    int const unsampled = my_arc_unsampled;
    my_arc_unsampled = 0;
    my_arc_answer_written = 0;
    if (wanted)
        wanted->curve = nullptr;
    // The degeneracy test of every curve but a line evaluates the ends of
    // the natural interval first, which are this test's first and last
    // samples (the interval at 0 and 1 is its very ends): they are read from
    // there. A line has a test of its own.
    GkVector3d ends[2];
    long endStatuses[2] = {0, 0};
    int const ownTest = IsKindOf(GK_TYPE_LINE);
    int const isDegenerate =
        ownTest ? IsDegenerate(tolerance) : DegenerateTestWithEnds(tolerance, ends, endStatuses);
    if (degenerate)
        *degenerate = isDegenerate;
    if (isDegenerate)
        return 0;
    GkExtent1d const natural = GetNaturalInterval();
    // EvaluatePoint at t: for this very class and its record, its steps
    // (the escape poll, the count, the ends of the knots, then my_N_curevn)
    // with my_N_curevn's fast path made here, as the samples are the test's
    // hot loop. Anything else is EvaluatePoint's own.
    my_arc_record const fast(typeid(*this) == typeid(GkBSplineCurve) ? m_pNurb : nullptr);
    auto const sample = [this, &fast](double t, GkVector3d& point) __attribute__((always_inline)) -> long {
        qd_curve const* const c = fast.record;
        if (!c || m_pNurb != c)
            return EvaluatePoint(t, point);
        if (my_escape_poll(s_lPointPollCounter))
            return 1001;
        ++s_lCurveEvalCount;
        if (t <= fast.U[0]) {
            point = my_euclidean_of(fast.points[0]);
            return 1000;
        }
        if (t >= fast.U[fast.m]) {
            point = my_euclidean_of(fast.points[fast.last]);
            return 1000;
        }
        qd_point p;
        if (!fast.Point(t, &p) && my_N_curevn(c, t, 1, &p) != 0) {
            GK_REPORT(1001);
            return 1001;
        }
        point.Set(p.x, p.y, p.z);
        return 1000;
    };
    GkVector3d e, f, g;
    if (ownTest) {
        if (EvaluatePoint(natural.Evaluate(0.0), e) != 1000)
            return 0;
    } else {
        if (endStatuses[0] != 1000)
            return 0;
        e = ends[0];
    }
    if (sample(natural.Evaluate(0.15), f) != 1000 || sample(natural.Evaluate(0.3), g) != 1000)
        return 0;
    double const L = (f - e).Length() + (g - f).Length();
    if (L < 1e-12)
        return 0;
    GkVector3d const fe = f - e;
    GkVector3d const ge = g - e;
    if ((fe * ge).LengthSquared() < 1e-24)
        return 0;
    GkVector3d X, Y, Z;
    if (fe.MakeUnitOrthoVectors(&ge, X, Y, Z) != 1000)
        return 0;
    GkVector2d const pe(0.0, 0.0);
    GkVector2d const pf(fe.Dot(X), fe.Dot(Y));
    GkVector2d const pg(ge.Dot(X), ge.Dot(Y));
    GkVector2d c2(0.0, 0.0);
    if (gkgu_CircleCenterFrom3Points(pe, pf, pg, c2) != 1000)
        return 0;
    GkVector3d const h = e + c2.x * X + c2.y * Y;
    double const R = (h - e).Length();
    if (R > L / 1e-6)
        return 0;
    if (samples < 2)
        samples = 2;
    double sum = 0.0;
    // The largest deviation met (a NaN fails no test, and counts for none).
    double worst = -HUGE_VAL;
    // The last sample is at the interval's end, where the end angle is read.
    GkVector3d end;
    // Where the record shows every sample within the tolerance, only the last
    // is read; the radius is then the three points' circle's.
    bool const passed = unsampled && !ownTest && !wanted && fast.record && fast.record == m_pNurb &&
                        endStatuses[1] == 1000 && my_arc_polygon_within(fast.record, h, R, Z, tolerance);
    if (passed)
        end = ends[1];
    for (unsigned long i = 1; i < samples && !passed; ++i) {
        GkVector3d q;
        if (i == samples - 1 && !ownTest) {
            if (endStatuses[1] != 1000)
                return 0;
            q = ends[1];
        } else if (sample(natural.Evaluate((double)i / (double)(samples - 1)), q) != 1000) {
            return 0;
        }
        end = q;
        double const d = (q - h).Length();
        double const off = gkos_Fabs(d - R);
        if (off > tolerance)
            return 0;
        double const out = gkos_Fabs((q - h).Dot(Z));
        if (out > tolerance)
            return 0;
        if (off > worst)
            worst = off;
        if (out > worst)
            worst = out;
        sum += d;
    }
    my_arc_answer_written = 1;
    radius = passed ? R : (R + sum) / (double)samples;
    GkVector3d xAxis = e - h;
    GkVector3d zAxis = (e - h) * (f - h);
    xAxis.Unitize();
    zAxis.Unitize();
    GkVector3d const yAxis = zAxis * xAxis;
    placement.SetCanonical(h, xAxis, yAxis);
    startAngle = 0.0;
    double angle = 0.0;
    if (zAxis.CCWAngleBetween(xAxis, end - h, angle) != 1000)
        return 0;
    angle *= 180.0 / 3.141592653589793;
    if (gkos_Fabs(angle) < 1e-12)
        angle = 360.0;
    else if (angle < 0.0)
        angle += 360.0;
    endAngle = angle;
    if (wanted && !ownTest)
        my_arc_samples_found(*wanted, this, worst, placement, radius, startAngle, endAngle);
    return 1;
}

// ---------------------------------------------------------------------------
// Elementary curves

#include "GkLine.h"

long GkBSplineCurve::CreateLineSegment(const GkContext& context, unsigned long dimension, const GkVector3d& start,
                                       const GkVector3d& end, GkBSplineCurve*& out, int makeAnalytic)
{
    out = nullptr;
    if (dimension != 2 && dimension != 3) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const D = end - start;
    if (D.LengthSquared() < 1e-24) {
        long const status = CreatePointCurve(context, start, 3, out);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    double const L = D.Length();
    if (L < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    if (makeAnalytic) {
        GkLine* line = new (context) GkLine(start, D * (1.0 / L), GkExtent1d(0.0, 1.0), L, dimension);
        if (!line) {
            GK_REPORT(1006);
            return 1006;
        }
        out = line;
        return 1000;
    }
    qd_curve* record = my_allocate_nurb_curve(1, 1, 3, context.GetMemPool());
    if (!record) {
        GK_REPORT(1006);
        return 1006;
    }
    GkBSplineCurve* curve = nullptr;
    // The record is no curve's until the curve is made: an exhausted heap
    // before lets it go.
    try {
        {
            qd_stacks stacks;
            GkStackHandler handler(&stacks, context.GetMemPool());
            qd_point s{start.x, start.y, start.z};
            qd_point v{D.x, D.y, D.z};
            if (qd_N_curlin(s, v, record, &stacks) != 0) {
                gkos_Free(record, context.GetMemPool());
                GK_REPORT(1001);
                return 1001;
            }
        }
        if (dimension == 2)
            qd_U_cur3t2(record);
        curve = new (context) GkBSplineCurve(record, dimension, 0);
    } catch (...) {
        gkos_Free(record, context.GetMemPool());
        throw;
    }
    if (!curve) {
        gkos_Free(record, context.GetMemPool());
        GK_REPORT(1006);
        return 1006;
    }
    curve->SetCurveForm(GK_BSPLINE_FORM_POLYLINE);
    out = curve;
    return 1000;
}

long GkBSplineCurve::CreatePointCurve(const GkContext& context, const GkVector3d& point, unsigned long /*dimension*/,
                                      GkBSplineCurve*& out)
{
    // Far from the origin (or not finite) a unit step is lost to rounding:
    // the segment would be a point again and the two factories would call
    // each other without end. The step only places the end that is moved
    // back onto the point, so its length does not show in the result.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        GK_REPORT(1007);
        return 1007;
    }
    double const step = std::fmax(1.0, std::fmax(gkos_Fabs(point.x), std::fmax(gkos_Fabs(point.y), gkos_Fabs(point.z))));
    GkBSplineCurve* segment = nullptr;
    long status = CreateLineSegment(context, 3, point, point + GkVector3d(0.0, 0.0, step), segment, 0);
    if (status == 1000)
        status = segment->EditEndPoint(point, 0, nullptr);
    if (status != 1000) {
        delete segment;
        GK_REPORT(status);
        return status;
    }
    out = segment;
    return 1000;
}

long GkBSplineCurve::CreateDegenerateCurve(const GkContext& context, unsigned long dimension, const GkVector3d& point,
                                           GkBSplineCurve*& out)
{
    if (dimension != 2 && dimension != 3) {
        GK_REPORT(1007);
        return 1007;
    }
    GkTA<GkVector3d> points(context);
    points.Add(point);
    points.Add(point);
    GkTA<unsigned long> mults(context);
    mults.Add(2);
    mults.Add(2);
    GkTA<double> knots(context);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* curve = nullptr;
    long const status = CreateCanonical(context, 3, 1, points, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                        GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!curve) {
        GK_REPORT(1006);
        return 1006;
    }
    out = curve;
    return 1000;
}

// ---------------------------------------------------------------------------
// Arcs and conics

#include "GkCircle.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkParabola.h"

#include <cmath>

namespace {

bool my_angle_in_range(double angle)
{
    return angle >= 0.0 && angle <= 360.0;
}

// The record's construction number for an arc layout; 0 for an unknown one.
short my_arc_layout(GkNurbCircleParam parameterization)
{
    if (parameterization == GK_NURB_CIRCLE_QUADRATIC)
        return QD_CIRCLE_QUADRATIC;
    if (parameterization == GK_NURB_CIRCLE_QUINTIC)
        return QD_CIRCLE_QUINTIC;
    return 0;
}

// Builds a circular (equal radii) or elliptic arc in scratch memory and hands
// out a curve that copies it.
long my_make_arc(const GkContext& context, unsigned long dimension, const GkAxis2Placement& placement, double r1,
                 double r2, bool elliptic, double startAngle, double endAngle, GkNurbCircleParam parameterization,
                 GkBSplineCurveForm form, GkBSplineCurve*& out, const qd_conci2_turns* turns = nullptr)
{
    qd_point o, x, y;
    my_extract_frame(placement, &o, &x, &y);
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    qd_curve record;
    qd_U_inicur(&record);
    short const layout = my_arc_layout(parameterization);
    if (layout == 0) {
        GK_REPORT(1007);
        return 1007;
    }
    // A quadratic circle of up to four spans has at most 9 points and 12
    // knots, every one written by its maker: its record is laid out here
    // rather than on the stacks, which the maker then leaves alone.
    qd_cpoint arcPoints[9];
    double arcKnots[12];
    qd_cpolygon arcPolygon;
    qd_knotvector arcKnotVector;
    if (!elliptic && layout == QD_CIRCLE_QUADRATIC) {
        arcPolygon.last = 8;
        arcPolygon.points = arcPoints;
        arcKnotVector.last = 11;
        arcKnotVector.knots = arcKnots;
        record.polygon = &arcPolygon;
        record.degree = 2;
        record.knotvector = &arcKnotVector;
    }
    short const failed =
        elliptic ? qd_N_conell(o, x, y, r1, r2, startAngle, endAngle, layout, &record, &stacks)
        : turns && layout == QD_CIRCLE_QUADRATIC
            ? qd_N_conci2_turned(o, x, y, r1, startAngle, endAngle, turns, &record, &stacks)
            : qd_N_concir(o, x, y, r1, startAngle, endAngle, layout, &record, &stacks);
    if (failed != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    if (dimension == 2)
        qd_U_cur3t2(&record);
    GkBSplineCurve* curve = new (context) GkBSplineCurve(dimension, &record);
    if (!curve) {
        GK_REPORT(1006);
        return 1006;
    }
    curve->SetCurveForm(form);
    out = curve;
    return 1000;
}

} // namespace

long GkBSplineCurve::CreateCircleSegment(const GkContext& context, unsigned long dimension,
                                         const GkAxis2Placement& placement, double radius, double startAngle,
                                         double endAngle, GkNurbCircleParam parameterization, GkBSplineCurve*& out)
{
    if (!(radius >= 1e-12) || (dimension != 2 && dimension != 3) || !my_angle_in_range(startAngle) ||
        !my_angle_in_range(endAngle)) {
        GK_REPORT(1007);
        return 1007;
    }
    long const status = my_make_arc(context, dimension, placement, radius, radius, false, startAngle, endAngle,
                                    parameterization, GK_BSPLINE_FORM_CIRCULAR_ARC, out);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long gk_circle_segment_turned(const GkContext& context, const GkAxis2Placement& placement, double radius,
                              double startAngle, double endAngle, const qd_conci2_turns* turns,
                              GkBSplineCurve*& out)
{
    if (!(radius >= 1e-12) || !my_angle_in_range(startAngle) || !my_angle_in_range(endAngle)) {
        GK_REPORT(1007);
        return 1007;
    }
    long const status = my_make_arc(context, 3, placement, radius, radius, false, startAngle, endAngle,
                                    GK_NURB_CIRCLE_QUADRATIC, GK_BSPLINE_FORM_CIRCULAR_ARC, out, turns);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long gk_circle_segment_polygon(const GkContext& context, const GkAxis2Placement& placement, double radius,
                               double startAngle, double endAngle, GkNurbCircleParam parameterization,
                               GkTA<GkVector3d>& points, const qd_conci2_turns* turns)
{
    // A caller's buffer stays for the points.
    points.ReSet();
    if (!(radius >= 1e-12) || !my_angle_in_range(startAngle) || !my_angle_in_range(endAngle)) {
        GK_REPORT(1007);
        return 1007;
    }
    short const layout = my_arc_layout(parameterization);
    if (layout == 0) {
        GK_REPORT(1007);
        return 1007;
    }
    qd_point o, x, y;
    my_extract_frame(placement, &o, &x, &y);
    if (layout == QD_CIRCLE_QUADRATIC) {
        // The quadratic arc's points need no record: they are made as the
        // record's are and read back from the homogeneous form the same way.
        qd_conci2_turns own;
        if (!turns) {
            qd_N_conci2_turns(startAngle, endAngle, &own);
            turns = &own;
        }
        qd_cpoint made[9];
        int last = -1;
        if (qd_N_conci2_points(o, x, y, radius, startAngle, endAngle, turns, made, &last) != 0) {
            GK_REPORT(1001);
            return 1001;
        }
        for (int i = 0; i <= last; ++i)
            points.Add(my_euclidean_of(made[i]));
        return 1000;
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, context.GetMemPool());
    qd_curve record;
    qd_U_inicur(&record);
    if (qd_N_concir(o, x, y, radius, startAngle, endAngle, layout, &record, &stacks) != 0) {
        GK_REPORT(1001);
        return 1001;
    }
    for (int i = 0; i <= record.polygon->last; ++i)
        points.Add(my_euclidean_of(record.polygon->points[i]));
    return 1000;
}

long GkBSplineCurve::CreateEllipseSegment(const GkContext& context, unsigned long dimension,
                                          const GkAxis2Placement& placement, double xRadius, double yRadius,
                                          double startAngle, double endAngle, GkNurbCircleParam parameterization,
                                          GkBSplineCurve*& out)
{
    if ((dimension != 2 && dimension != 3) || !my_angle_in_range(startAngle) || !my_angle_in_range(endAngle) ||
        !(xRadius >= 1e-12) || !(yRadius >= 1e-12)) {
        GK_REPORT(1007);
        return 1007;
    }
    long const status = my_make_arc(context, dimension, placement, xRadius, yRadius, true, startAngle, endAngle,
                                    parameterization, GK_BSPLINE_FORM_ELLIPTIC_ARC, out);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkBSplineCurve::CreateArcFromPoints(const GkContext& context, unsigned long /*dimension*/,
                                         const GkVector3d& centre, const GkVector3d& start, const GkVector3d& end,
                                         GkNurbCircleParam parameterization, GkBSplineCurve*& out)
{
    out = nullptr;
    GkVector3d const a = start - centre;
    GkVector3d const b = end - centre;
    double const radius = a.Length();
    GkVector3d n = a * b;
    // Collinear points and vanishing sweeps are ordinary answers to callers
    // probing for an arc: no report.
    if (n.LengthSquared() < 1e-24)
        return 1001;
    n.Unitize();
    double s = 0.0;
    long status = n.CCWAngleBetween(a, b, s);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (std::fabs(s) < 1e-6)
        return 1001;
    if (std::fabs(s) > 3.141591653589793) {
        GK_REPORT(1001);
        return 1001;
    }
    if (s < 0.0) {
        n = -1.0 * n;
        if ((status = n.CCWAngleBetween(a, b, s)) != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (s < 1e-12) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    GkVector3d xAxis = (n * a) * n;
    GkVector3d yAxis = n * a;
    xAxis.Unitize();
    yAxis.Unitize();
    GkAxis2Placement placement;
    if ((status = placement.SetCanonical(centre, xAxis, yAxis)) != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = CreateCircleSegment(context, 3, placement, radius, 0.0, s * 180.0 / 3.141592653589793,
                                 parameterization, out);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkBSplineCurve::CreateConicSegment(const GkContext& context, double A, double B, double C, double D, double E,
                                        double F, GkBSplineCurve*& out)
{
    // The thresholds below are absolute: they only mean something once the
    // equation is scaled so that its quadratic part has unit size.
    double const quadratic = std::fmax(std::fabs(A), std::fmax(std::fabs(B), std::fabs(C)));
    double const linear = std::fmax(std::fabs(D), std::fmax(std::fabs(E), std::fabs(F)));
    if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(C) || !std::isfinite(D) || !std::isfinite(E) ||
        !std::isfinite(F)) {
        GK_REPORT(1007);
        return 1007;
    }
    if (!(quadratic > 1e-12 * linear) || quadratic == 0.0) {
        // No quadratic part: a line, not a conic.
        GK_REPORT(1005);
        return 1005;
    }
    A /= quadratic;
    B /= quadratic;
    C /= quadratic;
    D /= quadratic;
    E /= quadratic;
    F /= quadratic;

    double t = 0.0;
    if (B != 0.0)
        t = std::fabs(A - C) < 1e-12 ? 3.141592653589793 / 4.0 : std::atan2(B, A - C) / 2.0;
    double const c = std::cos(t), s = std::sin(t);
    double const A1 = A * c * c + B * c * s + C * s * s;
    double const C1 = A * s * s - B * s * c + C * c * c;
    double const D1 = D * c + E * s;
    double const E1 = E * c - D * s;
    double const delta = 4.0 * A1 * C1 * F - C1 * D1 * D1 - A1 * E1 * E1;
    if (std::fabs(delta) < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    auto plane = [c, s](double u, double v) { return GkVector3d(c * u - s * v, s * u + c * v, 0.0); };
    GkAxis2Placement placement;
    long status = 1000;
    if (std::fabs(A1 * C1) < 1e-12) {
        double uc, vc, p, angle;
        if (std::fabs(C1) < 1e-12) {
            uc = -D1 / (2.0 * A1);
            vc = D1 * D1 / (4.0 * A1 * E1) - F / E1;
            p = -E1 / (4.0 * A1);
            angle = p > 0.0 ? t + 3.141592653589793 / 2.0 : t - 3.141592653589793 / 2.0;
        } else {
            vc = -E1 / (2.0 * C1);
            uc = E1 * E1 / (4.0 * C1 * D1) - F / D1;
            p = -D1 / (4.0 * C1);
            angle = p < 0.0 ? t + 3.141592653589793 : t;
        }
        double const ca = std::cos(angle), sa = std::sin(angle);
        if ((status = placement.SetCanonical(plane(uc, vc), GkVector3d(ca, sa, 0.0), GkVector3d(-sa, ca, 0.0))) ==
            1000) {
            GkParabola* parabola = nullptr;
            if ((status = GkParabola::CreateCanonical(context, placement, std::fabs(p), parabola)) == 1000)
                out = parabola;
        }
    } else {
        double const uc = -D1 / (2.0 * A1), vc = -E1 / (2.0 * C1);
        GkVector3d const centre = plane(uc, vc);
        double const F1 = D1 * D1 / (4.0 * A1) + E1 * E1 / (4.0 * C1) - F;
        if (A1 * C1 > 0.0) {
            if ((A1 + C1) * delta > -1e-12) {
                GK_REPORT(1001);
                return 1001;
            }
            double const a = std::sqrt(F1 / A1), b = std::sqrt(F1 / C1);
            if ((status = placement.SetCanonical(centre, GkVector3d(c, s, 0.0), GkVector3d(-s, c, 0.0))) == 1000) {
                if (std::fabs(a - b) < 1e-12) {
                    GkCircle* circle = nullptr;
                    if ((status = GkCircle::CreateCanonical(context, placement, a, circle)) == 1000)
                        out = circle;
                } else {
                    GkEllipse* ellipse = nullptr;
                    if ((status = GkEllipse::CreateCanonical(context, placement, a, b, ellipse)) == 1000)
                        out = ellipse;
                }
            }
        } else {
            double a, b;
            GkVector3d xAxis, yAxis;
            if (F1 / C1 < 0.0) {
                a = std::sqrt(std::fabs(F1 / A1));
                b = std::sqrt(std::fabs(F1 / C1));
                xAxis = GkVector3d(c, s, 0.0);
                yAxis = GkVector3d(-s, c, 0.0);
            } else {
                a = std::sqrt(std::fabs(F1 / C1));
                b = std::sqrt(std::fabs(F1 / A1));
                xAxis = GkVector3d(-s, c, 0.0);
                yAxis = GkVector3d(-c, -s, 0.0);
            }
            if ((status = placement.SetCanonical(centre, xAxis, yAxis)) == 1000) {
                GkHyperbola* hyperbola = nullptr;
                if ((status = GkHyperbola::CreateCanonical(context, placement, a, b, hyperbola)) == 1000)
                    out = hyperbola;
            }
        }
    }
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---------------------------------------------------------------------------
// Joining

#include "GkCompositeCurve.h"
#include "GkHyperbola.h"
#include "GkParabola.h"

#include <cmath>

namespace {

inline double my_joint_tolerance(const GkVector3d& p) { return (p.GetMaxDimension() + 1.0) * 1e-6 * 1000.0; }

// A conic arc in its own parameter, read from its analytic data alone (its
// class evaluates only inside its domain, and a continuation lies beyond it):
// an ellipse in degrees, a parabola or a hyperbola branch in t.
struct my_conic {
    enum { ellipse, parabola, hyperbola } kind;
    GkAxis2Placement position;
    double a = 0.0, b = 0.0;

    explicit my_conic(const GkBSplineCurve& arc)
    {
        if (arc.IsKindOf(GK_TYPE_ELLIPSE)) {
            kind = ellipse;
            static_cast<const GkEllipse&>(arc).GetCanonical(position, a, b);
        } else if (arc.IsKindOf(14023)) {
            kind = parabola;
            static_cast<const GkParabola&>(arc).GetCanonical(position, a);
        } else {
            kind = hyperbola;
            static_cast<const GkHyperbola&>(arc).GetCanonical(position, a, b);
        }
    }
    GkVector3d Point(double u) const
    {
        GkVector3d const X = position.GetXAxis(), Y = position.GetYAxis();
        if (kind == ellipse) {
            double const t = u * 3.141592653589793 / 180.0;
            return position.GetOrigin() + (a * std::cos(t)) * X + (b * std::sin(t)) * Y;
        }
        if (kind == parabola)
            return position.GetOrigin() + (a * u * u) * X + (2.0 * a * u) * Y;
        return position.GetOrigin() + (a * std::cosh(u)) * X + (b * std::sinh(u)) * Y;
    }
    // The parameter of a point on the conic (of an ellipse, an angle in
    // [0, 360)).
    double Parameter(const GkVector3d& q) const
    {
        GkVector3d const V = q - position.GetOrigin();
        double const x = V.Dot(position.GetXAxis()), y = V.Dot(position.GetYAxis());
        if (kind == ellipse) {
            double const angle = std::atan2(y / b, x / a) * 180.0 / 3.141592653589793;
            return angle < 0.0 ? angle + 360.0 : angle;
        }
        if (kind == parabola)
            return y / (2.0 * a);
        return std::asinh(y / b);
    }
};

// The domain of a conic arc that takes in the other curve, when that curve
// runs on along the conic from the arc's end given (sampled, each point on
// the conic within tol, each a step further on); 1001, silently, when it does
// not, or when the longer arc has no domain (an ellipse turns within
// [0, 360] degrees).
long my_conic_continuation(const GkBSplineCurve& arc, int arcEnd, const GkBSplineCurve& other, int otherEnd,
                           double tol, GkExtent1d& domain)
{
    my_conic const conic(arc);
    if (!(conic.a > 0.0) || (conic.kind != my_conic::parabola && !(conic.b > 0.0)))
        return 1001;
    GkExtent1d const D = arc.GetSTEPInterval(), J = other.GetNaturalInterval();
    double const joint = arcEnd ? D.GetMax() : D.GetMin();
    double const sense = arcEnd ? 1.0 : -1.0;
    int const samples = 16;
    double reach = 0.0; // how far beyond the joint along the conic
    for (int k = 1; k <= samples; ++k) {
        double const step = (double)k / samples * (J.GetMax() - J.GetMin());
        double const t = k == samples ? (otherEnd ? J.GetMin() : J.GetMax())
                                      : (otherEnd ? J.GetMax() - step : J.GetMin() + step);
        GkVector3d q;
        if (other.EvaluatePoint(t, q) != 1000)
            return 1001;
        double r = sense * (conic.Parameter(q) - joint);
        if (conic.kind == my_conic::ellipse) {
            r = std::fmod(r, 360.0);
            if (r < 0.0)
                r += 360.0;
        }
        if (!(r > reach) || (conic.Point(joint + sense * r) - q).Length() > tol)
            return 1001;
        reach = r;
    }
    double lo = arcEnd ? D.GetMin() : joint - reach, hi = arcEnd ? joint + reach : D.GetMax();
    if (conic.kind == my_conic::ellipse) {
        // Rounding at a whole turn's end is no turn further.
        double const slack = 1e-9;
        if (lo < 0.0 && lo > -slack)
            lo = 0.0;
        if (hi > 360.0 && hi < 360.0 + slack)
            hi = 360.0;
        if (lo < 0.0 || hi > 360.0)
            return 1001;
    }
    domain = GkExtent1d(lo, hi);
    return 1000;
}

// Deletes the working copies of a join on every path.
struct my_copies {
    GkTA<GkBSplineCurve*> list;
    explicit my_copies(const GkContext& context) : list(context) {}
    ~my_copies()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
    // A composite owns the curves placed in it and deletes them itself;
    // only the copies that no composite took stay ours.
    void ReleaseTakenBy(const GkTA<GkCompositeCurve*>& composites)
    {
        for (unsigned long c = 0; c < composites.GetSize(); ++c) {
            GkCompositeCurve const* composite = composites[c];
            for (unsigned long k = 0; composite && k < composite->GetNumSegments(); ++k) {
                GkCurve const* taken = composite->GetCurveSegment(k)->m_pCurve;
                for (unsigned long i = 0; i < list.GetSize(); ++i)
                    if (list[i] == taken)
                        list[i] = nullptr;
            }
        }
    }
};

} // namespace

long GkBSplineCurve::CreateByJoining(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                     const GkTA<int>* flags, GkBSplineCurve*& out)
{
    unsigned long const count = curves.GetSize();
    // Nothing to join, or a direction missing for some curve, is refused.
    if (count == 0 || (flags && flags->GetSize() < count)) {
        GK_REPORT(1007);
        return 1007;
    }
    if (flags && flags->GetSize() != count)
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    my_copies copies(context);
    int rational = 0;
    unsigned long maxDegree = 0, maxDim = 0, minDim = 3;
    for (unsigned long i = 0; i < count; ++i) {
        GkBSplineCurve const* c = curves[i];
        qd_curve const* record = c ? c->GetQdNurbPointer() : nullptr;
        if (!record) {
            GK_REPORT(1006);
            return 1006;
        }
        // What a plain copy of the record would answer.
        rational |= gk_record_is_rational(record);
        unsigned long const d = (unsigned long)record->degree, dim = c->GetDim();
        maxDegree = d > maxDegree ? d : maxDegree;
        maxDim = dim > maxDim ? dim : maxDim;
        minDim = dim < minDim ? dim : minDim;
    }
    GkTA<GkVector3d> points(context);
    GkTA<double> weights(context);
    GkTA<double> knots(context);
    GkTA<unsigned long> mults(context);
    unsigned long dimension = 0;
    // One piece's lists, refilled for each piece: the reads empty them first.
    GkTA<GkVector3d> P(context);
    GkTA<unsigned long> M(context);
    GkTA<double> K(context), W(context);
    for (unsigned long i = 0; i < count; ++i) {
        GkBSplineCurve const* const c = curves[i];
        qd_curve const* const record = c->GetQdNurbPointer();
        unsigned long dim = c->GetDim(), degree = 0;
        long status = 1000;
        // A curve that needs no change is read from its own record, which a
        // plain copy would only repeat; the copy is made for a curve to be
        // changed, or one whose record its checks might report on.
        bool const edited = (maxDim != minDim && dim == 3) || (unsigned long)record->degree < maxDegree ||
                            (flags && (*flags)[i] == 0);
        if (!edited && my_nurb_curve_copies_valid(record)) {
            status = my_get_knots(record->knotvector, K, &M);
            if (status == 1000)
                status = c->GetControlPolygon(P, W);
        } else {
            // Plain copies: an analytic curve would keep its analytic data
            // while the degree elevation below changes its record.
            GkBSplineCurve* copy = new (context) GkBSplineCurve(dim, record);
            if (!copy || !copy->my_RawNurb()) {
                delete copy;
                GK_REPORT(1006);
                return 1006;
            }
            copies.list.Add(copy);
            if (maxDim != minDim && copy->GetDim() == 3)
                status = copy->ConvertTo2D();
            if (status == 1000 && copy->GetDegree() < maxDegree)
                status = copy->DegreeElevate(maxDegree);
            if (status == 1000 && flags && (*flags)[i] == 0) {
                GkExtent1d reversed;
                status = copy->ReverseParameterization(copy->GetNaturalInterval(), reversed);
            }
            GkBSplineCurveForm form;
            GkKnotType knotType;
            if (status == 1000)
                status = copy->GetCanonical(dim, degree, P, form, M, K, knotType, W);
        }
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (rational && W.GetSize() != P.GetSize()) {
            W.RemoveAll();
            for (unsigned long j = 0; j < P.GetSize(); ++j)
                W.Add(1.0);
        }
        if (i == 0) {
            dimension = dim;
            points.Add(P[0]);
            if (rational)
                weights.Add(W[0]);
            knots.Add(K[0]);
            mults.Add(M[0]);
        }
        if (dim != dimension) {
            GK_REPORT(1007);
            return 1007;
        }
        GkVector3d const joint = points[points.GetSize() - 1];
        if ((joint - P[0]).Length() > my_joint_tolerance(joint))
            GK_REPORT(1007); // the gap is closed by keeping the gathered point
        if (rational) {
            double const last = weights[weights.GetSize() - 1];
            if (std::fabs(last - W[0]) >= 1e-12) {
                if (std::fabs(last) < 1e-12 || std::fabs(W[0]) < 1e-12) {
                    GK_REPORT(1001);
                    return 1001;
                }
                double const f = last / W[0];
                for (unsigned long j = 0; j < W.GetSize(); ++j)
                    W[j] = W[j] * f;
            }
        }
        double const shift = knots[knots.GetSize() - 1] - K[0];
        for (unsigned long j = 1; j < K.GetSize(); ++j) {
            knots.Add(K[j] + shift);
            mults.Add(j + 1 == K.GetSize() ? M[j] - 1 : M[j]);
        }
        for (unsigned long j = 1; j < P.GetSize(); ++j) {
            points.Add(P[j]);
            if (rational)
                weights.Add(W[j]);
        }
    }
    mults[mults.GetSize() - 1] = mults[mults.GetSize() - 1] + 1;
    long const status = CreateCanonical(context, dimension, maxDegree, points, GK_BSPLINE_FORM_UNSPECIFIED, mults,
                                        knots, GK_KNOT_TYPE_GENERAL, rational ? &weights : nullptr, nullptr, out);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineCurve::JoinWith(int thisEnd, const GkBSplineCurve& other, int otherEnd, int mergeLines)
{
    GkExtent1d const I = GetNaturalInterval(), J = other.GetNaturalInterval();
    GkVector3d P1, P2;
    long status = EvaluatePoint(thisEnd ? I.GetMax() : I.GetMin(), P1);
    if (status == 1000)
        status = other.EvaluatePoint(otherEnd ? J.GetMax() : J.GetMin(), P2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const tol = my_joint_tolerance(P1);
    if ((P1 - P2).Length() > tol)
        return 1001;
    // A line keeps its analytic data, which no joined record would update:
    // it joins only what continues it.
    bool const line = GetType() == 14010;
    if (mergeLines || line) {
        GkVector3d p, v;
        if (IsLine(5, tol, p, v) && other.IsLine(5, tol, p, v)) {
            GkVector3d T, U;
            status = EvaluatePoint(thisEnd ? I.GetMin() : I.GetMax(), T);
            if (status == 1000)
                status = other.EvaluatePoint(otherEnd ? J.GetMin() : J.GetMax(), U);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            auto onSegment = [&](const GkVector3d& q) {
                GkVector3d const d = T - U;
                double const l2 = d.LengthSquared();
                double s = l2 > 0.0 ? (q - U).Dot(d) / l2 : 0.0;
                s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
                return (U + d * s - q).Length() <= tol;
            };
            bool const collinear = onSegment(P1) && onSegment(P2);
            if (collinear && GetType() == 14010) {
                // A line keeps its analytic data in step: its interval grows
                // to reach U, and its record follows the interval.
                GkLine* const line = static_cast<GkLine*>(this);
                GkVector3d point, vector;
                line->GetCanonical(point, vector);
                double t = 0.0;
                status = gkgu_LineClosestPoint(point, vector, U, t);
                if (status == 1000) {
                    GkExtent1d const domain = line->GetSTEPInterval();
                    status = line->AdjustSTEPInterval(thisEnd ? GkExtent1d(domain.GetMin(), t)
                                                              : GkExtent1d(t, domain.GetMax()));
                }
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                return 1000;
            }
            if (collinear) {
                GkBSplineCurve* segment = nullptr;
                status = thisEnd ? CreateLineSegment(*GetContext(), GetDim(), T, U, segment, 1)
                                 : CreateLineSegment(*GetContext(), GetDim(), U, T, segment, 1);
                if (status == 1000)
                    status = SetFromQdNurb(GetDim(), segment->GetQdNurbPointer());
                delete segment;
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                return 1000;
            }
        }
    }
    // The joined record would be read by nothing a line answers with (its
    // evaluation, interval, box and ends come from its analytic data), and a
    // line cannot become the plain curve the join makes: the caller keeps the
    // two curves apart.
    if (line)
        return 1001;
    // So it is with every curve that keeps data beside its record: a conic
    // arc answers from its placement and domain (its own parameter, its
    // accessors, a record made again), a curve on a surface evaluates through
    // its parameter curve. A conic continued along itself joins as that conic
    // over the longer domain, its record made again for it; any other join
    // is left to the caller.
    if (GetType() != GK_TYPE_BSPLINE_CURVE) {
        if (!IsKindOf(GK_TYPE_ELLIPSE) && !IsKindOf(14023) && !IsKindOf(14024))
            return 1001;
        GkExtent1d domain;
        if (my_conic_continuation(*this, thisEnd, other, otherEnd, tol, domain) != 1000)
            return 1001;
        status = AdjustSTEPInterval(domain);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        return 1000;
    }
    GkTA<GkBSplineCurve*> list(0, nullptr, 0);
    GkTA<int> flags(0, nullptr, 0);
    if (thisEnd) {
        list.Add(this);
        list.Add(const_cast<GkBSplineCurve*>(&other));
        flags.Add(1);
        flags.Add(otherEnd ? 0 : 1);
    } else {
        list.Add(const_cast<GkBSplineCurve*>(&other));
        list.Add(this);
        flags.Add(otherEnd ? 1 : 0);
        flags.Add(1);
    }
    GkBSplineCurve* joined = nullptr;
    if (CreateByJoining(*GetContext(), list, &flags, joined) != 1000 || !joined)
        return 1001;
    status = SetFromQdNurb(GetDim(), joined->GetQdNurbPointer());
    delete joined;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineCurve::CreateByJoiningTwoCurves(const GkContext& context, const GkBSplineCurve& first,
                                              const GkBSplineCurve& second, GkBSplineCurve*& out)
{
    out = nullptr;
    GkExtent3d box;
    long status = first.CalculateBoundingBox(first.GetNaturalInterval(), &box, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const tol = 1e-6 * ((box.GetMax() - box.GetMin()).Length() + 1.0);
    my_copies copies(context);
    for (GkBSplineCurve const* c : {&first, &second}) {
        GkCurve* copy = nullptr;
        status = c->Copy(context, copy);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        copies.list.Add(static_cast<GkBSplineCurve*>(copy));
    }
    GkTA<GkCompositeCurve*> composites(context);
    status = GkCompositeCurve::BuildCompositesFromCurves(context, copies.list, 1, 100 * tol, 100 * tol, 0, 0, 0, 0,
                                                         composites);
    copies.ReleaseTakenBy(composites);
    if (status == 1000 && composites.GetSize() == 1) {
        GkBSplineCurve* joined = nullptr;
        status = composites[0]->MakeCompositeNurb(context, joined);
        if (status == 1000)
            out = joined;
    }
    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        delete composites[i];
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineCurve::CreateBySplitAndJoinClosed(const GkContext& context, double parameter,
                                                GkBSplineCurve*& out) const
{
    GkExtent1d const I = GetNaturalInterval();
    GkCurve* copy = nullptr;
    long status = Copy(context, copy);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (I.IsValueOnBoundary(parameter, 1e-12)) {
        out = static_cast<GkBSplineCurve*>(copy);
        return 1000;
    }
    GkCurve* second = nullptr;
    status = copy->CreateBySplitCurve(context, parameter, second);
    if (status != 1000) {
        delete copy;
        GK_REPORT(status);
        return status;
    }
    if (!second || second->GetType() != 14033) {
        delete copy;
        delete second;
        GK_REPORT(1006);
        return 1006;
    }
    GkTA<GkBSplineCurve*> list(0, nullptr, 0);
    list.Add(static_cast<GkBSplineCurve*>(second));
    list.Add(static_cast<GkBSplineCurve*>(copy));
    GkBSplineCurve* joined = nullptr;
    status = CreateByJoining(context, list, nullptr, joined);
    delete copy;
    delete second;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!joined) {
        GK_REPORT(1006);
        return 1006;
    }
    out = joined;
    return 1000;
}

// ---------------------------------------------------------------------------
// Free-form curves

long GkBSplineCurve::CreateControlPointCurve(const GkContext& context, unsigned long dimension, unsigned long degree,
                                             const GkTA<GkVector3d>& points, const GkTA<double>* weights, int closed,
                                             GkBSplineCurve*& out)
{
    unsigned long const m = points.GetSize(), p = degree;
    if (weights && weights->GetSize() == 0)
        weights = nullptr;
    GkTA<unsigned long> mults(context);
    GkTA<double> knots(context);
    long status = 1000;
    GkBSplineCurve* curve = nullptr;
    if (!closed) {
        // A clamped curve needs more points than its degree.
        if (p < 1 || m <= p) {
            GK_REPORT(1007);
            return 1007;
        }
        unsigned long const spans = m - p;
        for (unsigned long k = 0; k <= spans; ++k) {
            knots.Add((double)k / (double)spans);
            mults.Add(k == 0 || k == spans ? p + 1 : 1);
        }
        status = CreateCanonical(context, dimension, degree, points, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                 GK_KNOT_TYPE_GENERAL, weights, nullptr, curve);
    } else {
        if (p < 1 || m < 2) {
            GK_REPORT(1007);
            return 1007;
        }
        if ((points[0] - points[m - 1]).Length() > 1e-6)
            GK_REPORT(1001);
        GkTA<GkVector3d> P(points);
        GkTA<double> W(context);
        for (unsigned long i = 1; i < p; ++i)
            P.Add(points[i % m]);
        if (weights) {
            W = *weights;
            for (unsigned long i = 1; i < p; ++i)
                W.Add((*weights)[i % weights->GetSize()]);
        }
        unsigned long const n = m + 2 * p;
        for (unsigned long k = 0; k < n; ++k) {
            knots.Add((double)k / (double)n);
            mults.Add(1);
        }
        status = CreateCanonical(context, dimension, degree, P, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                 GK_KNOT_TYPE_GENERAL, weights ? &W : nullptr, nullptr, curve);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    out = curve;
    return 1000;
}

long GkBSplineCurve::CreateCardinalSpline(const GkContext& context, GkTA<GkVector3d>& points, GkTA<double>& tensions,
                                          int closed, GkBSplineCurve*& out)
{
    // Two points or fewer give no spline, and each point needs its tension.
    if (points.GetSize() <= 2 || tensions.GetSize() != points.GetSize()) {
        GK_REPORT(1007);
        return 1007;
    }
    if (closed) {
        points.Add(points[0]);
        tensions.Add(tensions[0]);
    }
    unsigned long const n = points.GetSize();
    GkTA<double> knots(context);
    for (unsigned long i = 0; i < n; ++i)
        knots.Add((double)i);
    GkTA<unsigned long> mults(context);
    GkTA<GkVector3d> P(context);
    unsigned long degree = 3;
    if (std::fabs(tensions[0] - 1.0) <= 1e-12) {
        for (unsigned long i = 0; i < n; ++i) {
            if (std::fabs(tensions[i] - 1.0) > 1e-12) {
                GK_REPORT(1001);
                return 1001;
            }
        }
        degree = 1;
        P = points;
        for (unsigned long i = 0; i < n; ++i)
            mults.Add(i == 0 || i + 1 == n ? 2 : 1);
    } else {
        for (unsigned long i = 1; i < n; ++i) {
            GkVector3d const H = i >= 2 ? points[i - 2] : (closed ? points[n - 2] : points[0]);
            GkVector3d const L = i + 1 < n ? points[i + 1] : (closed ? points[1] : points[n - 1]);
            double const dt = knots[i] - knots[i - 1];
            GkVector3d const T0 = (points[i] - H) * (0.5 * (1.0 - tensions[i - 1]) * dt);
            GkVector3d const T1 = (L - points[i - 1]) * (0.5 * (1.0 - tensions[i]) * dt);
            // The Bezier points of the cubic Hermite span.
            if (i == 1)
                P.Add(points[0]);
            P.Add(points[i - 1] + T0 * (1.0 / 3.0));
            P.Add(points[i] - T1 * (1.0 / 3.0));
            P.Add(points[i]);
        }
        for (unsigned long i = 0; i < n; ++i)
            mults.Add(i == 0 || i + 1 == n ? 4 : 3);
    }
    GkBSplineCurve* curve = nullptr;
    long const status = CreateCanonical(context, 3, degree, P, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                        GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    out = curve;
    return 1000;
}
