// Elliptic arcs, and the polar parameter conversion of circular arcs.

#include "GkEllipse.h"
#include "GkCircle.h"
#include "GkLine.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"

#include "GkContext.h"
#include "GkObjDelete.h"
#include "gkos_math.h"
#include "my_nurbs_crv.h"

#include "gkos_errorInternal.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkCurveInternal.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <typeinfo>
#include <vector>

namespace {

// An arc a caller has already fitted to the record being installed into an
// ellipse, and the tolerance that fit held to: every check the fit passed at
// that tolerance it passes at any looser one, with the same answers.
struct my_known_arc {
    const GkBSplineCurve* curve;
    GkAxis2Placement placement;
    double radius, startAngle, endAngle, tolerance;
};
thread_local const my_known_arc* t_knownArc = nullptr;

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// arccos without a report: the span model's ratio may stray past 1 by rounding.
inline double my_acos(double x)
{
    if (x > 1.0)
        x = 1.0;
    else if (x < -1.0)
        x = -1.0;
    return std::acos(x);
}

// The span model of a rational quadratic circular arc: cos of the angle from
// the span start at fraction s, for a span of sweep delta (radians).
inline double my_span_cosine(double s, double delta)
{
    double const w = std::cos(delta / 2.0);
    double const a = (1.0 - s) * (1.0 - s);
    double const b = 2.0 * s * (1.0 - s) * w;
    double const c = s * s;
    return (a + b + c * std::cos(delta)) / (a + b + c);
}

// ---------------------------------------------------------------------------
// Conversions set up again for an arc already fitted
//
// An arc found in a B-spline is made into a circle holding the same record,
// and its conversion set up from the record and the fitted arc: each new
// curve of the same record (the copies an operation makes of an edge's curve)
// sets up the same conversion. The set-up reads the record, the placement
// asked for and the fitted arc and nothing else, so within an operation's arc
// scope the conversions of the last such set-ups are kept by those to the
// bit, and a set-up that found a conversion quietly is answered again. They
// end with the scope: an operation never answers from an earlier one's.

// One block holds the key (the record, the placements, the fit) followed by
// the knots, the angles and the exactness flags, so a kept set-up costs one
// allocation besides its list node.
struct my_kept_conversion {
    uint64_t hash;
    size_t keyBytes, knotCount, angleCount, exactCount;
    std::vector<unsigned char> block;
    const unsigned char* values() const { return block.data() + keyBytes; }
};

struct my_kept_conversions {
    unsigned long scope = 0; // the arc scope they were kept in
    std::list<my_kept_conversion> entries;
};

constexpr size_t kKeptConversions = 64;
// Records past this many control points are set up afresh.
constexpr int32_t kKeptConversionPoints = 64;

// The thread's conversions kept in its live arc scope (numbered scope),
// emptied first when they were kept in another.
my_kept_conversions& my_conversions(unsigned long scope)
{
    thread_local my_kept_conversions kept;
    if (kept.scope != scope) {
        kept.entries.clear();
        kept.scope = scope;
    }
    return kept;
}

// The longest key kept: the header, two placements, the fit and the arrays
// of a record of the longest kept polygon with its knots.
constexpr size_t kKeptConversionKeyBytes = 3 * sizeof(int32_t) + 2 * 3 * sizeof(GkVector3d) + 4 * sizeof(double) +
                                           sizeof(double) * (size_t)(kKeptConversionPoints + 4) +
                                           sizeof(qd_cpoint) * (size_t)kKeptConversionPoints;

// A key laid out where it is looked up: only a key kept is copied out.
struct my_conversion_key_bytes {
    unsigned char data[kKeptConversionKeyBytes];
    size_t size = 0;
    void add(const void* from, size_t bytes)
    {
        std::memcpy(data + size, from, bytes);
        size += bytes;
    }
    // A placement's Z axis is made from its X and Y axes whenever it is read,
    // so equal origins and X and Y axes are an equal placement.
    void addPlacement(const GkAxis2Placement& placement)
    {
        for (const GkVector3d& v : {placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis()})
            add(&v, sizeof v);
    }
    bool operator==(const my_kept_conversion& kept) const
    {
        return kept.keyBytes == size && std::memcmp(kept.block.data(), data, size) == 0;
    }
};

// The key of a set-up of curve's record for placement under the fit known;
// false for a record the store does not take.
bool my_conversion_key(const GkBSplineCurve& curve, const GkAxis2Placement& placement, const my_known_arc& known,
                       my_conversion_key_bytes& key, uint64_t& hash)
{
    const qd_curve* record = curve.GetQdNurbPointer();
    if (!record || !record->knotvector || !record->polygon || !record->knotvector->knots ||
        !record->polygon->points || record->knotvector->last < 0 || record->polygon->last < 0 ||
        record->polygon->last >= kKeptConversionPoints || record->knotvector->last >= kKeptConversionPoints + 4)
        return false;
    int32_t const header[3] = {(int32_t)record->degree, record->knotvector->last, record->polygon->last};
    key.size = 0;
    key.add(header, sizeof header);
    key.addPlacement(placement);
    key.addPlacement(known.placement);
    double const fit[4] = {known.radius, known.startAngle, known.endAngle, known.tolerance};
    key.add(fit, sizeof fit);
    key.add(record->knotvector->knots, sizeof(double) * (size_t)(record->knotvector->last + 1));
    key.add(record->polygon->points, sizeof(qd_cpoint) * (size_t)(record->polygon->last + 1));
    // The hash only sorts out most unequal keys before the full comparison, so
    // it folds the few words that tell the kept set-ups apart (the record's
    // shape, both origins and the fit) rather than the whole key.
    uint64_t h = 1469598103934665603ull;
    auto fold = [&h](const void* from, size_t bytes) {
        const unsigned char* const at = static_cast<const unsigned char*>(from);
        for (size_t i = 0; i + 8 <= bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, at + i, sizeof word);
            h = (h ^ word) * 1099511628211ull;
        }
    };
    fold(fit, sizeof fit);
    GkVector3d const origins[2] = {placement.GetOrigin(), known.placement.GetOrigin()};
    fold(origins, sizeof origins);
    hash = (h ^ ((uint64_t)(uint32_t)header[1] << 32 | (uint32_t)header[2])) * 1099511628211ull;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Polar conversion

GkPolarConversion::GkPolarConversion(const GkContext* context)
    : m_pContext(context), m_bPossible(0), m_aKnots(0, nullptr, 0), m_aAngles(0, nullptr, 0), m_aExact(0, nullptr, 0)
{
    m_aKnots.SetContext(context);
    m_aAngles.SetContext(context);
    m_aExact.SetContext(context);
}

GkPolarConversion::GkPolarConversion(const GkPolarConversion& other)
    : m_pContext(other.m_pContext), m_bPossible(other.m_bPossible), m_aKnots(0, nullptr, 0),
      m_aAngles(0, nullptr, 0), m_aExact(0, nullptr, 0)
{
    m_aKnots.SetContext(other.m_pContext);
    m_aAngles.SetContext(other.m_pContext);
    m_aExact.SetContext(other.m_pContext);
    m_aKnots.Append(other.m_aKnots);
    m_aAngles.Append(other.m_aAngles);
    m_aExact.Append(other.m_aExact);
}

GkPolarConversion& GkPolarConversion::operator=(const GkPolarConversion& other)
{
    if (this == &other)
        return *this;
    m_pContext = other.m_pContext;
    m_bPossible = other.m_bPossible;
    m_aKnots = other.m_aKnots;
    m_aAngles = other.m_aAngles;
    m_aExact = other.m_aExact;
    return *this;
}

GkPolarConversion& GkPolarConversion::CopyFrom(const GkPolarConversion& other)
{
    if (this == &other)
        return *this;
    m_bPossible = other.m_bPossible;
    m_aKnots.SetSize(0);
    m_aAngles.SetSize(0);
    m_aExact.SetSize(0);
    m_aKnots.Append(other.m_aKnots);
    m_aAngles.Append(other.m_aAngles);
    m_aExact.Append(other.m_aExact);
    m_pContext = other.m_pContext;
    return *this;
}

GkPolarConversion::~GkPolarConversion() {}

void GkPolarConversion::Invalidate() { m_bPossible = 0; }

long GkPolarConversion::SetUpPolarConversion(const GkBSplineCurve& curve, const GkAxis2Placement& placement)
{
    m_bPossible = 0;
    if (curve.GetDegree() != 2)
        return 1001;
    // A curve of these types answers its knots and control polygon from its
    // record as it stands, so the set-up can read both straight from there.
    // (The type is told by the address of its type information: should a
    // type have two, its knots and polygon are asked for as of any curve.)
    const std::type_info* const type = &typeid(curve);
    const qd_curve* const held = curve.GetQdNurbPointer();
    bool const direct = (type == &typeid(GkBSplineCurve) || type == &typeid(GkEllipse) || type == &typeid(GkCircle)) &&
                        held && held->knotvector && held->knotvector->knots && held->knotvector->last >= 0 &&
                        held->polygon && held->polygon->points && held->polygon->last >= 0;
    const my_known_arc* const fitted = t_knownArc && t_knownArc->curve == &curve ? t_knownArc : nullptr;
    // The set-up itself.
    auto setUp = [&]() -> long {
        long status = 1000;
        unsigned long count = 0;
        if (direct) {
            // The distinct knots as GetKnots gives them (a knot within 1e-12
            // of its run's first is that knot again), telling the runs'
            // lengths on the way: 3 at each end and 2 between.
            const double* const U = held->knotvector->knots;
            int const last = held->knotvector->last;
            m_aKnots.ReSet();
            double kept = U[0];
            m_aKnots.Add(kept);
            unsigned long firstRun = 0, run = 1;
            bool evenBetween = true;
            for (int i = 1; i <= last; ++i) {
                if (std::fabs(kept - U[i]) < 1e-12) {
                    ++run;
                } else {
                    if (m_aKnots.GetSize() == 1)
                        firstRun = run;
                    else if (run != 2)
                        evenBetween = false;
                    kept = U[i];
                    m_aKnots.Add(kept);
                    run = 1;
                }
            }
            count = m_aKnots.GetSize();
            if (count < 2 || firstRun != 3 || run != 3) {
                GK_REPORT(1001);
                return 1001;
            }
            if (!evenBetween)
                return 1000;
        } else {
            unsigned long multBuffer[32];
            GkTA<unsigned long> mults(32, multBuffer, 0);
            mults.SetContext(curve.GetContext());
            status = curve.GetKnots(m_aKnots, &mults);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            count = m_aKnots.GetSize();
            if (count < 2 || mults[0] != 3 || mults[count - 1] != 3) {
                GK_REPORT(1001);
                return 1001;
            }
            for (unsigned long i = 1; i + 1 < count; ++i)
                if (mults[i] != 2)
                    return 1000;
        }

        GkExtent1d const natural = curve.GetNaturalInterval();
        GkVector3d P0, P1;
        status = curve.EvaluatePoint(natural.GetMin(), P0);
        if (status == 1000)
            status = curve.EvaluatePoint(natural.GetMin() + 0.4567 * natural.GetLength(), P1);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const tol = (P0.GetMaxDimension() + 1.0 + P1.GetMaxDimension()) * 1e-6;
        GkAxis2Placement arc;
        double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
        const my_known_arc* const known = fitted;
        if (known && known->tolerance <= tol) {
            // The fit's only test that a looser tolerance can turn round.
            if (curve.IsDegenerate(tol))
                return 1000;
            arc = known->placement;
            radius = known->radius;
            startAngle = known->startAngle;
            endAngle = known->endAngle;
        } else {
            // The radius is not read below: a record that shows the arc's
            // samples within the tolerance need not be sampled.
            gkbsc_WantArcUnsampled(1);
            int const isArc = curve.IsArc(20, tol, arc, radius, startAngle, endAngle, nullptr);
            gkbsc_WantArcUnsampled(0);
            if (!isArc)
                return 1000;
        }
        if (arc.GetXAxis().DistanceBetween(placement.GetXAxis()) > 1e-6 ||
            arc.GetYAxis().DistanceBetween(placement.GetYAxis()) > 1e-6)
            return 1000;

        // Only the weights are read: a record none of whose points has a
        // weight (each holds -DBL_MAX) has none.
        GkVector3d pointBuffer[32];
        double weightBuffer[32];
        GkTA<GkVector3d> points(32, pointBuffer, 0);
        GkTA<double> weights(32, weightBuffer, 0);
        const qd_cpoint* W = nullptr;
        unsigned long weightCount = 0;
        if (direct) {
            const qd_curve* const record = curve.GetQdNurbPointer();
            W = record->polygon->points;
            unsigned long const pointCount = (unsigned long)(record->polygon->last + 1);
            for (unsigned long k = 0; k < pointCount; ++k)
                if (W[k].w != -DBL_MAX) {
                    weightCount = pointCount;
                    break;
                }
        } else {
            points.SetContext(curve.GetContext());
            weights.SetContext(curve.GetContext());
            status = curve.GetControlPolygon(points, weights);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            weightCount = weights.GetSize();
        }

        m_aAngles.SetDataSize(count);
        m_aAngles.SetSize(0);
        m_aExact.SetSize(0);
        m_aAngles.Add(startAngle);
        GkVector3d const centre = arc.GetOrigin();
        GkVector3d const zAxis = arc.GetZAxis();
        for (unsigned long i = 1; i < count; ++i) {
            GkVector3d p;
            status = curve.EvaluatePoint(m_aKnots[i], p);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            double phi = 0.0;
            status = zAxis.CCWAngleBetween(arc.GetXAxis(), p - centre, phi);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (phi < 0.0)
                phi += 2.0 * kPi;
            double angle = phi * kRadToDeg;
            if (i + 1 == count)
                angle = endAngle;
            if (angle > 359.99964)
                angle = 360.0;
            m_aAngles.Add(angle);
            // A polynomial record has no weights: its spans count as equal-weighted.
            int exact = 1;
            if (weightCount > 2 * i)
                exact = W ? (gkos_Fabs(W[2 * i - 2].w - W[2 * i].w) < 1e-12 ? 1 : 0)
                          : (gkos_Fabs(weights[2 * i - 2] - weights[2 * i]) < 1e-12 ? 1 : 0);
            m_aExact.Add(exact);
        }
        if (m_aAngles.GetSize() != m_aKnots.GetSize()) {
            GK_REPORT(1001);
            return 1001;
        }
        if (m_aExact.GetSize() + 1 != m_aAngles.GetSize()) {
            GK_REPORT(1001);
            return 1001;
        }
        m_bPossible = 1;
        return 1000;
    };
    // A set-up under a fit is answered from an equal one kept, or kept.
    my_conversion_key_bytes key;
    uint64_t hash = 0;
    unsigned long const scope = gkbsc_ArcScopeNumber();
    bool const keyed = scope && fitted && my_conversion_key(curve, placement, *fitted, key, hash);
    if (keyed) {
        my_kept_conversions& kept = my_conversions(scope);
        for (auto it = kept.entries.begin(); it != kept.entries.end(); ++it) {
            if (it->hash != hash || !(key == *it))
                continue;
            const unsigned char* at = it->values();
            m_aKnots.SetSize(0);
            for (size_t i = 0; i < it->knotCount; ++i, at += sizeof(double)) {
                double u;
                std::memcpy(&u, at, sizeof u);
                m_aKnots.Add(u);
            }
            m_aAngles.SetDataSize(it->angleCount);
            m_aAngles.SetSize(0);
            m_aExact.SetSize(0);
            for (size_t i = 0; i < it->angleCount; ++i, at += sizeof(double)) {
                double a;
                std::memcpy(&a, at, sizeof a);
                m_aAngles.Add(a);
            }
            for (size_t i = 0; i < it->exactCount; ++i, at += sizeof(int)) {
                int e;
                std::memcpy(&e, at, sizeof e);
                m_aExact.Add(e);
            }
            kept.entries.splice(kept.entries.begin(), kept.entries, it);
            m_bPossible = 1;
            return 1000;
        }
    }
    unsigned long const reports = gkos_ReportCount();
    long const status = setUp();
    if (keyed && status == 1000 && m_bPossible && gkos_ReportCount() == reports) {
        my_kept_conversion entry;
        entry.hash = hash;
        entry.keyBytes = key.size;
        entry.knotCount = m_aKnots.GetSize();
        entry.angleCount = m_aAngles.GetSize();
        entry.exactCount = m_aExact.GetSize();
        size_t const knotBytes = sizeof(double) * entry.knotCount, angleBytes = sizeof(double) * entry.angleCount;
        entry.block.resize(key.size + knotBytes + angleBytes + sizeof(int) * entry.exactCount);
        unsigned char* at = entry.block.data();
        std::memcpy(at, key.data, key.size);
        at += key.size;
        if (knotBytes)
            std::memcpy(at, m_aKnots.GetDataArray(), knotBytes);
        at += knotBytes;
        if (angleBytes)
            std::memcpy(at, m_aAngles.GetDataArray(), angleBytes);
        at += angleBytes;
        if (entry.exactCount)
            std::memcpy(at, m_aExact.GetDataArray(), sizeof(int) * entry.exactCount);
        my_kept_conversions& kept = my_conversions(scope);
        kept.entries.push_front(std::move(entry));
        if (kept.entries.size() > kKeptConversions)
            kept.entries.pop_back();
    }
    return status;
}


long GkPolarConversion::ConvertToNURBSParameter(double angle, double& u, int& exact) const
{
    unsigned long const count = m_aAngles.GetSize();
    if (count < 2 || m_aKnots.GetSize() != count || angle < m_aAngles[0] - 1e-6 ||
        angle > m_aAngles[count - 1] + 1e-6) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 1; i < count; ++i) {
        if (angle <= m_aAngles[i]) {
            double s = 0.0;
            long const status =
                GkEllipse::AngleParamToNurbParam(m_aAngles[i - 1] * kDegToRad, m_aAngles[i] * kDegToRad,
                                                 angle * kDegToRad, s);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            u = m_aKnots[i - 1] + s * (m_aKnots[i] - m_aKnots[i - 1]);
            exact = m_aExact[i - 1];
            return 1000;
        }
    }
    exact = 1;
    u = m_aKnots[count - 1];
    return 1000;
}

long GkPolarConversion::ConvertToPolarParameter(double u, double& angle, int& exact) const
{
    unsigned long const count = m_aKnots.GetSize();
    if (count < 2 || m_aAngles.GetSize() != count || u < m_aKnots[0] - 1e-6 || u > m_aKnots[count - 1] + 1e-6) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 1; i < count; ++i) {
        if (u <= m_aKnots[i]) {
            double phi = 0.0;
            long const status = GkEllipse::NurbParamToAngleParam(
                m_aKnots[i - 1], m_aKnots[i], m_aAngles[i - 1] * kDegToRad, m_aAngles[i] * kDegToRad, u, phi);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            angle = phi * kRadToDeg;
            exact = m_aExact[i - 1];
            return 1000;
        }
    }
    angle = m_aAngles[count - 1];
    exact = 1;
    return 1000;
}

long GkEllipse::AngleParamToNurbParam(double a0, double a1, double a, double& s)
{
    if (a < a0)
        a = a0;
    if (a > a1)
        a = a1;
    if (gkos_Fabs(a - a0) < 1e-6) {
        s = 0.0;
        return 1000;
    }
    if (gkos_Fabs(a - a1) < 1e-6) {
        s = 1.0;
        return 1000;
    }
    double const delta = a1 - a0;
    double const c = std::cos(a - a0) - 1.0;
    double const p = 2.0 * c * (std::cos(delta / 2.0) - 1.0);
    double const q = 1.0 - p - std::cos(delta);
    double const disc = p * p - 4.0 * q * c;
    if (disc < 0.0 || q == 0.0)
        return 1001;
    double const root = std::sqrt(disc);
    double r = (root - p) / (2.0 * q);
    if (r < 0.0 || r > 1.0) {
        r = (-p - root) / (2.0 * q);
        if (r < 0.0 || r > 1.0)
            return 1001;
    }
    s = r;
    return 1000;
}

long GkEllipse::NurbParamToAngleParam(double u0, double u1, double a0, double a1, double u, double& a)
{
    double const s = (u - u0) / (u1 - u0);
    a = a0 + my_acos(my_span_cosine(s, a1 - a0));
    return 1000;
}

// ---------------------------------------------------------------------------
// Ellipse

GkEllipse::GkEllipse(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis,
                     const GkExtent1d& domain, double xRadius, double yRadius, unsigned long dim)
    : GkBSplineCurve(dim), m_Position(), m_AnalDomain(domain), m_dXRadius(xRadius), m_dYRadius(yRadius),
      m_PolarConversion(GetContext())
{
    GK_ASSERT(domain.GetMin() >= 0.0 && domain.GetMax() <= 360.0);
    GK_ASSERT(xRadius > 1e-12);
    GK_ASSERT(yRadius > 1e-12);
    m_Position.SetCanonical(centre, xAxis, yAxis);
    // No record yet: intersections and sections hand out arcs in bulk, and
    // most are only ever asked analytic questions. The B-spline part builds
    // the record through MakeNurb on first demand. Radii that cannot give
    // one are refused here, where the caller hears of it.
    if (!(xRadius > 1e-12) || !(yRadius > 1e-12)) {
        long const status = GkEllipse::MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    m_eCurveForm = GK_BSPLINE_FORM_ELLIPTIC_ARC;
}

GkEllipse::GkEllipse(const GkEllipse& other)
    : GkBSplineCurve(other), m_Position(other.m_Position), m_AnalDomain(other.m_AnalDomain),
      m_dXRadius(other.m_dXRadius), m_dYRadius(other.m_dYRadius), m_PolarConversion(GetContext())
{
    m_PolarConversion = other.m_PolarConversion;
    m_eCurveForm = other.m_eCurveForm;
}

GkEllipse::~GkEllipse()
{
    // With an owned record the B-spline part sends the destroyed notice; an
    // arc that never needed its record tells its attributes here. Its curve
    // cache, if any, goes with the curve part, which drops every cache of a
    // curve in a context.
    if (!m_pNurb)
        GkAObject::Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
}

long GkEllipse::GetType() const { return 14022; }

int GkEllipse::IsKindOf(long id) const { return id == 14022 || GkBSplineCurve::IsKindOf(id); }

long GkEllipse::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double xRadius,
                                double yRadius, GkEllipse*& result)
{
    result = new (context) GkEllipse(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                     GkExtent1d(0.0, 360.0), xRadius, yRadius, 3);
    return 1000;
}

long GkEllipse::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkEllipse(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkEllipse::GetCanonical(GkAxis2Placement& position, double& xRadius, double& yRadius) const
{
    position = m_Position;
    xRadius = m_dXRadius;
    yRadius = m_dYRadius;
    return 1000;
}

int GkEllipse::IsCircle() const
{
    double const larger = m_dXRadius > m_dYRadius ? m_dXRadius : m_dYRadius;
    return gkos_Fabs(m_dXRadius - m_dYRadius) < (larger + 1.0) * 1e-12 ? 1 : 0;
}

long GkEllipse::my_SetUpConversion()
{
    if (!m_pNurb) {
        m_PolarConversion.Invalidate();
        return 1000;
    }
    long const status = m_PolarConversion.SetUpPolarConversion(*this, m_Position);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkEllipse::MakeNurb()
{
    // A zero radius gives no arc: the record would be made of NaNs.
    if (!(m_dXRadius > 1e-12) || !(m_dYRadius > 1e-12)) {
        GK_REPORT(1007);
        return 1007;
    }
    qd_stacks stacks;
    GkStackHandler handler(&stacks, GetMemPool());
    qd_curve record;
    qd_U_inicur(&record);
    qd_point o, x, y;
    my_extract_frame(m_Position, &o, &x, &y);
    if (qd_N_conell(o, x, y, m_dXRadius, m_dYRadius, m_AnalDomain.GetMin(), m_AnalDomain.GetMax(),
                    QD_CIRCLE_QUADRATIC, &record, &stacks) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    if (!m_pNurb) {
        // The first record, made on demand: nothing about the arc changes, so
        // no edit is announced.
        qd_curve* fresh = my_allocate_and_copy_nurb_curve(&record, GetMemPool());
        if (!fresh) {
            GK_REPORT(1001);
            return 1001;
        }
        InstallQdNurb(fresh);
        return 1000;
    }
    // The old record goes through the install (freed only when owned).
    long const status = SetFromQdNurb(3, &record);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkEllipse::SetFromQdNurb(unsigned long dimension, const void* record)
{
    // The install inside brings the polar conversion up to date (through
    // SetQdNurbPointer).
    long const status = GkBSplineCurve::SetFromQdNurb(dimension, record);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkEllipse::SetFromQdNurbOfArc(unsigned long dimension, const void* record, const GkAxis2Placement& arc,
                                   double radius, double startAngle, double endAngle, double tolerance)
{
    my_known_arc const known = {this, arc, radius, startAngle, endAngle, tolerance};
    long status;
    {
        // Set back when the heap gives out in the install too: a later set-up
        // would otherwise read this frame's arc after it is gone.
        GkTemporaryChangeValue<const my_known_arc*> offered(t_knownArc, &known);
        status = SetFromQdNurb(dimension, record);
    }
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

void GkEllipse::SetQdNurbPointer(void* record, int freeOld)
{
    GkBSplineCurve::SetQdNurbPointer(record, freeOld);
    my_SetUpConversion();
}

long GkEllipse::AdjustSTEPInterval(const GkExtent1d& interval)
{
    if (interval.IsContainedBy(m_AnalDomain) && m_AnalDomain.IsContainedBy(interval))
        return 1000;
    // The angular domain of an arc lies in [0, 360] and runs forward.
    if (interval.GetMin() < 0.0 || interval.GetMax() > 360.0 || !(interval.GetMax() > interval.GetMin())) {
        GK_REPORT(1007);
        return 1007;
    }
    GkExtent1d const old = m_AnalDomain;
    m_AnalDomain = interval;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // Without a record there is nothing to rebuild: the first demand makes
    // it for the new domain.
    long const status = m_pNurb ? MakeNurb() : 1000;
    if (status != 1000)
        m_AnalDomain = old;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkEllipse::EvaluateSTEP(double angle, unsigned long derivatives, int, GkVector3d* out) const
{
    if (derivatives >= 2) {
        GK_REPORT(1001);
        return 1001;
    }
    angle = m_AnalDomain.ClampValue(angle);
    double const t = angle * kDegToRad;
    double const c = std::cos(t);
    double const s = std::sin(t);
    GkVector3d const X = m_Position.GetXAxis();
    GkVector3d const Y = m_Position.GetYAxis();
    out[0] = m_Position.GetOrigin() + (m_dXRadius * c) * X + (m_dYRadius * s) * Y;
    if (derivatives == 1)
        out[1] = kDegToRad * ((-m_dXRadius * s) * X + (m_dYRadius * c) * Y);
    return 1000;
}

long GkEllipse::STEPInversion(const GkVector3d& point, double& angle) const
{
    GkVector3d const V = point - m_Position.GetOrigin();
    double const x = V.Dot(m_Position.GetXAxis());
    double const y = V.Dot(m_Position.GetYAxis());
    if (gkos_Fabs(y * y / (m_dYRadius * m_dYRadius) + x * x / (m_dXRadius * m_dXRadius) - 1.0) > 1e-5) {
        GK_REPORT(1001);
        return 1001;
    }
    double c = x / m_dXRadius;
    if (c > 1.0)
        c = 1.0;
    else if (c < -1.0)
        c = -1.0;
    double theta = std::acos(c);
    if (y < -1e-12)
        theta = 2.0 * kPi - theta;
    angle = theta * kRadToDeg;
    if (angle >= 360.0)
        angle = 0.0;
    return 1000;
}

long GkEllipse::GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                     const GkVector3d& point, double tolerance, const double* bound,
                                     const GkVector3d*, GkSolutionRequestedType requested,
                                     GkSolutionArray& solutions)
{
    GK_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5);
    // The query works on a copy cut to the interval: the curve asked stays whole.
    GkEllipse* work = GetContext() ? new (*GetContext()) GkEllipse(*this) : new GkEllipse(*this);
    GkObjDelete guard(work);
    long status = work->AdjustSTEPInterval(interval);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent1d const natural = work->GetNaturalInterval();
    status = work->GlobalPointSolve(natural, operation, point, tolerance, bound, nullptr, requested, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        double& t = solutions[i].m_sStart[0];
        GkVector3d p;
        status = work->EvaluatePoint(t, p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (gkos_Fabs(t - natural.GetMin()) < 1e-12) {
            t = interval.GetMin();
        } else if (gkos_Fabs(t - natural.GetMax()) < 1e-12) {
            t = interval.GetMax();
        } else {
            double a = 0.0;
            status = work->STEPInversion(p, a);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            t = a;
        }
    }
    return 1000;
}

long GkEllipse::Trim(GkExtent1d& interval)
{
    if (GetNaturalInterval().IsContainedBy(interval))
        return 1000;
    long status = GkBSplineCurve::Trim(interval);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d p;
    double a0 = 0.0, a1 = 0.0;
    status = EvaluatePoint(interval.GetMin(), p);
    if (status == 1000)
        status = STEPInversion(p, a0);
    if (status == 1000)
        status = EvaluatePoint(interval.GetMax(), p);
    if (status == 1000)
        status = STEPInversion(p, a1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (a0 > 359.999999)
        a0 = 0.0;
    if (a1 < 1e-12)
        a1 = 360.0;
    if (a1 < a0 && a1 < 0.01)
        a1 = 360.0;
    if (a0 < a1 && a0 > 359.99)
        a0 = 0.0;
    m_AnalDomain = GkExtent1d(a0 < a1 ? a0 : a1, a0 < a1 ? a1 : a0);
    return 1000;
}

long GkEllipse::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    if (scale && !(scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0)) {
        double const tol = (gkos_Fabs(scale->x) + 1.0) * 1e-12;
        if (!(gkos_Fabs(scale->x - scale->y) < tol && gkos_Fabs(scale->x - scale->z) < tol)) {
            gkos_ErrorMessage(1003L, GK_FILE, __LINE__,
                              (unsigned short const*)"Unable to scale analytical curves non-uniformly\n");
            GK_REPORT(1001);
            return 1001;
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double const s = scale ? scale->x : 1.0;
    GkAxis2Placement scaled;
    long status = scaled.SetCanonical(s * m_Position.GetOrigin(), m_Position.GetXAxis(), m_Position.GetYAxis());
    if (status != 1000) {
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        GK_REPORT(status);
        return status;
    }
    scaled.TransformAxis2Placement(placement, m_Position);
    m_dXRadius *= s;
    m_dYRadius *= s;
    if (m_pNurb) {
        status = GkBSplineCurve::Transform(placement, scale);
        if (status != 1000) {
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            GK_REPORT(status);
            return status;
        }
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkEllipse::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    long status = 1000;
    if (!m_pNurb) {
        status = MakeNurb();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    status = GkBSplineCurve::ReverseParameterization(interval, reversed);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_Position.SetCanonical(m_Position.GetOrigin(), m_Position.GetXAxis(), -m_Position.GetYAxis());
    m_AnalDomain = GkExtent1d(360.0 - m_AnalDomain.GetMax(), 360.0 - m_AnalDomain.GetMin());
    my_SetUpConversion();
    return 1000;
}

long GkEllipse::EditParameterization(const GkExtent1d& interval)
{
    long status = GkBSplineCurve::EditParameterization(interval);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = my_SetUpConversion();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

void GkEllipse::Dump() const
{
    GetQdNurbPointer(); // the listing shows the record, made now if need be
    char text[160];
    snprintf(text, sizeof text, "GkEllipse - Radius1 = %16.16lf, Radius2 = %16.16lf\n", m_dXRadius, m_dYRadius);
    gkos_WriteBuffer(text);
    m_AnalDomain.Dump();
    m_Position.Dump();
    GkBSplineCurve::Dump();
}

// ---------------------------------------------------------------------------
// Closed-form fast paths of circles. A true ellipse is handed back, as the
// callers expect of a case these paths do not take.

namespace {
long my_start_plane_angles(const GkAxis2Placement& position, const GkExtent1d& domain, const GkVector3d& point,
                           unsigned long& count, double* angles, GkVector3d& O, GkVector3d& X, GkVector3d& Z,
                           GkVector3d& V, int& offAxis);
} // namespace

long GkEllipse::DropPointFast(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                              const GkVector3d* vectors, double tolerance, const double* bound,
                              GkSolutionRequestedType requested, GkSolutionArray& solutions) const
{
    solutions.ReSet();
    GetQdNurbPointer(); // the conversion is set up with the record
    if (!m_PolarConversion.IsPolarConversionPossible() || !IsCircle() || (operation != 0 && operation != 3))
        return 1001;
    // The angles of TransformPointToStartPlane; its turned point is not read here.
    unsigned long count = 0;
    double angles[2] = {0.0, 0.0};
    GkVector3d O, X, Z, V;
    int offAxis = 0;
    long status = my_start_plane_angles(m_Position, m_AnalDomain, point, count, angles, O, X, Z, V, offAxis);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double candidates[2] = {angles[0], angles[1]};
    if (count == 2 && vectors) {
        // On the seam of a full circle the direction tells which side is meant.
        double const v = vectors->Dot(m_Position.GetYAxis());
        if (v > 1e-6) {
            count = 1;
        } else if (v < -1e-6) {
            count = 1;
            candidates[0] = angles[1];
        }
    }
    if (count == 0) {
        // On the axis every point of the circle is as near: the arc's ends stand for them.
        count = 2;
        candidates[0] = m_AnalDomain.GetMin();
        candidates[1] = m_AnalDomain.GetMax();
    }
    GkSolution solution;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 1;
    solution.m_lNumObjects = 1;
    solution.m_pObjects[0] = const_cast<GkEllipse*>(this);
    for (unsigned long k = 0; k < count; ++k) {
        double const alpha = m_AnalDomain.ClampValue(candidates[k]);
        double u = 0.0;
        int exact = 0;
        status = m_PolarConversion.ConvertToNURBSParameter(alpha, u, exact);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        u = interval.ClampValue(u);
        if (!exact) {
            // The span's parameter is not exactly the angle's: drive to the
            // foot of the exact point at the angle.
            GkVector3d P;
            status = EvaluateSTEP(alpha, 0, 0, &P);
            int found = 0;
            GkSolution foot;
            if (status == 1000)
                status = LocalPropertyAnalysis(interval, GK_CURVE_PROPERTY_POINT_ON_CURVE, u, nullptr, &P, found,
                                               foot);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (found)
                u = foot.m_sStart.m_dParameters[0];
        }
        u = interval.ClampValue(u);
        GkVector3d E;
        status = EvaluatePoint(u, E);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const d = (E - point).Length();
        if (operation == 3 && bound && d > *bound + tolerance)
            continue;
        if (operation == 0 && d > tolerance)
            continue;
        solution.m_sStart.m_dValue = d;
        solution.m_sStart[0] = u;
        solutions.Add(solution);
    }
    if (requested == 0 && solutions.GetSize() > 1)
        solutions.RemoveAt(1, solutions.GetSize() - 1);
    return 1000;
}

namespace {

// Pairs up to two candidate points into intersections of a circle (c1) and
// another curve (c2). lineFirst: the point solves ask c2 first and a failing
// point solve hands the case back. The working arrays live on the stack.
long my_pair_candidates(const GkEllipse& c1, const GkExtent1d& i1, const GkCurve& c2, const GkExtent1d& i2,
                        double tol, const GkVector3d* candidates, unsigned long count, int refine, int lineFirst,
                        int& fallback, GkSolutionArray& solutions)
{
    GkSolution bufA[4], bufB[4];
    GkSolutionArray A(4, bufA), B(4, bufB);
    GkSolution templ;
    templ.m_lType = GK_ST_SINGLE_VALUE;
    templ.m_lNumParameters = 2;
    templ.m_lNumObjects = 2;
    templ.m_pObjects[0] = const_cast<GkEllipse*>(&c1);
    templ.m_pObjects[1] = const_cast<GkCurve*>(&c2);
    for (unsigned long k = 0; k < count; ++k) {
        A.ReSet();
        B.ReSet();
        GkCurve const* first = lineFirst ? &c2 : static_cast<GkCurve const*>(&c1);
        GkCurve const* second = lineFirst ? static_cast<GkCurve const*>(&c1) : &c2;
        GkSolutionArray& firstOut = lineFirst ? B : A;
        GkSolutionArray& secondOut = lineFirst ? A : B;
        long status = first->GlobalPointSolve(lineFirst ? i2 : i1, 0, candidates[k], 10 * tol, nullptr, nullptr, 1,
                                              firstOut);
        if (status != 1000) {
            if (lineFirst)
                return 1000;
            GK_REPORT(status);
            return status;
        }
        if (firstOut.GetSize() == 0)
            continue;
        status = second->GlobalPointSolve(lineFirst ? i1 : i2, 0, candidates[k], 10 * tol, nullptr, nullptr, 1,
                                          secondOut);
        if (status != 1000) {
            if (lineFirst)
                return 1000;
            GK_REPORT(status);
            return status;
        }
        for (unsigned long a = 0; a < A.GetSize(); ++a) {
            for (unsigned long b = 0; b < B.GetSize(); ++b) {
                double t1 = A[a].m_sStart.m_dParameters[0], t2 = B[b].m_sStart.m_dParameters[0];
                GkVector3d P1, P2;
                status = c1.EvaluatePoint(t1, P1);
                if (status == 1000)
                    status = c2.EvaluatePoint(t2, P2);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                double d = (P1 - P2).Length();
                if (refine && d > tol / 100 && d < 10 * tol) {
                    int found = 0;
                    GkSolution local;
                    status = c1.LocalCurveSolve(i1, c2, i2, 3, tol, &d, nullptr, t1, t2, found, local);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    if (found && local.m_sStart.m_dValue < tol) {
                        d = local.m_sStart.m_dValue;
                        t1 = local.m_sStart.m_dParameters[0];
                        t2 = local.m_sStart.m_dParameters[1];
                    }
                }
                if (d < tol) {
                    GkSolution s = templ;
                    s.m_sStart.m_dValue = d;
                    s.m_sStart.m_dParameters[0] = t1;
                    s.m_sStart.m_dParameters[1] = t2;
                    solutions.Add(s);
                }
            }
        }
    }
    fallback = 0;
    return 1000;
}

} // namespace

namespace {

// Two circles, after the tests of IntersectWithEllipse: the plane of each,
// then the crossings or the common stretch.
long my_circles_meet(const GkEllipse& self, const GkExtent1d& interval, const GkEllipse& ellipse,
                     const GkExtent1d& ellipseInterval, double tolerance, int& notHandled, GkSolutionArray& solutions)
{
    GkVector3d const Z1 = self.GetPosition()->GetZAxis(), O1 = self.GetPosition()->GetOrigin();
    GkVector3d const Z2 = ellipse.GetPosition()->GetZAxis(), O2 = ellipse.GetPosition()->GetOrigin();
    double const r1 = self.GetXRadius(), r2 = ellipse.GetXRadius();
    double const c = std::fabs(Z1.Dot(Z2));
    GkVector3d candidates[4];
    if (std::fabs(c - 1.0) > 1e-12) {
        if (std::fabs(c - 1.0) < 0.17364817766693036)
            return 1000;
        GkVector3d P, D;
        long status = gkgu_IntersectTwoPlanes(O1, Z1, O2, Z2, P, D);
        unsigned long n = 0;
        double t[4] = {0, 0, 0, 0};
        if (status == 1000)
            status = gkgu_LineCoPlanarCircleIntersect(P, D, O1, Z1, r1, 10 * tolerance, n, t);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (n == 0) {
            notHandled = 0;
            return 1000;
        }
        n = n > 2 ? 2 : n;
        for (unsigned long k = 0; k < n; ++k)
            candidates[k] = P + D * t[k];
        return my_pair_candidates(self, interval, ellipse, ellipseInterval, tolerance, candidates, n, 1, 0,
                                  notHandled, solutions);
    }
    GkVector3d projected;
    long status = gkgu_PointProjectToPlane(O2, O1, Z1, projected);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if ((projected - O2).Length() > tolerance)
        return 1000;
    unsigned long n = 0;
    status = gkgu_CircleCoPlanarCircleIntersect(Z1, O1, r1, O2, r2, tolerance, n, candidates);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (n == 0) {
        notHandled = 0;
        return 1000;
    }
    if (n >= 3) {
        int found = 0;
        status = self.GlobalCoincidenceChecker(interval, ellipse, ellipseInterval, tolerance, found, solutions);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        notHandled = 0;
        return 1000;
    }
    return my_pair_candidates(self, interval, ellipse, ellipseInterval, tolerance, candidates, n, 0, 0, notHandled,
                              solutions);
}

} // namespace

long GkEllipse::IntersectWithEllipse(const GkExtent1d& interval, const GkEllipse& ellipse,
                                     const GkExtent1d& ellipseInterval, double tolerance, int& notHandled,
                                     GkSolutionArray& solutions) const
{
    solutions.ReSet();
    notHandled = 1;
    if (!IsCircle() || !ellipse.IsCircle())
        return 1000;
    if (&ellipse == this) {
        notHandled = 0;
        return 1000;
    }
    return my_circles_meet(*this, interval, ellipse, ellipseInterval, tolerance, notHandled, solutions);
}

long gkellipse_IntersectWithTwin(const GkEllipse& circle, const GkExtent1d& interval,
                                 const GkExtent1d& twinInterval, double tolerance, int& notHandled,
                                 GkSolutionArray& solutions)
{
    solutions.ReSet();
    notHandled = 1;
    if (!circle.IsCircle())
        return 1000;
    return my_circles_meet(circle, interval, circle, twinInterval, tolerance, notHandled, solutions);
}

long GkEllipse::IntersectWithLine(const GkExtent1d& interval, const GkLine& line, const GkExtent1d& lineInterval,
                                  double tolerance, int& notHandled, GkSolutionArray& solutions) const
{
    solutions.ReSet();
    notHandled = 1;
    if (!IsCircle())
        return 1000;
    GkVector3d const Z = m_Position.GetZAxis(), O = m_Position.GetOrigin();
    double const r = m_dXRadius;
    GkVector3d A, B;
    long status = line.EvaluatePoint(lineInterval.GetMin(), A);
    if (status == 1000)
        status = line.EvaluatePoint(lineInterval.GetMax(), B);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const D = B - A;
    double const limit = 1e-12 * (A.GetMaxDimension() + 1.0);
    double c = 1e20;
    if (D.LengthSquared() >= limit * limit) {
        GkVector3d U = D;
        status = U.Unitize();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        c = Z.Dot(U);
    }
    GkVector3d candidates[4];
    if (std::fabs(c) > 0.17364817766693036) {
        double s = 0.0;
        status = gkgu_LinePlaneIntersect(A, D, O, Z, s);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        candidates[0] = A + D * s;
        return my_pair_candidates(*this, interval, line, lineInterval, tolerance, candidates, 1, 1, 1, notHandled,
                                  solutions);
    }
    int const refine = std::fabs(c) > 1e-6;
    GkVector3d A2, D2;
    status = gkgu_PointProjectToPlane(A, O, Z, A2);
    if (status == 1000)
        status = gkgu_VectorProjectToPlane(D, O, Z, D2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (D2.LengthSquared() < 1e-24)
        return 1000;
    unsigned long n = 0;
    double t[4] = {0, 0, 0, 0};
    status = gkgu_LineCoPlanarCircleIntersect(A2, D2, O, Z, r, 10 * tolerance, n, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (n == 0) {
        notHandled = 0;
        return 1000;
    }
    n = n > 2 ? 2 : n;
    for (unsigned long k = 0; k < n; ++k)
        candidates[k] = A2 + D2 * t[k];
    return my_pair_candidates(*this, interval, line, lineInterval, tolerance, candidates, n, refine, 1, notHandled,
                              solutions);
}

namespace {

// The angles of TransformPointToStartPlane, without the turned point, which
// the circle's fast point drop does not read. The steps up to the angles are
// its own; O, X, Z and V are left for the turned point when the point is off
// the axis (offAxis 1), and nothing else is made.
long my_start_plane_angles(const GkAxis2Placement& position, const GkExtent1d& domain, const GkVector3d& point,
                           unsigned long& count, double* angles, GkVector3d& O, GkVector3d& X, GkVector3d& Z,
                           GkVector3d& V, int& offAxis)
{
    O = position.GetOrigin();
    X = position.GetXAxis();
    Z = position.GetZAxis();
    count = 0;
    offAxis = 0;
    double d = 0.0;
    long status = gkgu_LinePointDistance(O, Z, point, d);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (d < (point.GetMaxDimension() + 1.0) * 1e-12)
        return 1000;
    V = point - O;
    double theta = 0.0;
    status = Z.CCWAngleBetween(X, V, theta);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (theta < 0.0)
        theta += 2.0 * kPi;
    theta *= kRadToDeg;
    count = 1;
    angles[0] = theta;
    // Within 10 degrees of the seam: a full circle offers both sides of it,
    // an arc that starts or ends near the seam the end on the point's side.
    double const limit = 10.0;
    double const start = domain.GetMin(), end = domain.GetMax();
    int const full = gkos_Fabs((end - start) - 360.0) < limit;
    if (theta > 360.0 - limit) {
        if (full) {
            count = 2;
            angles[1] = 0.0;
        } else if (start < limit && end < 360.0 - limit) {
            angles[0] = start;
        }
    } else if (theta < limit) {
        if (full) {
            count = 2;
            angles[1] = 360.0;
        } else if (start > limit && end > 360.0 - limit) {
            angles[0] = end;
        }
    }
    offAxis = 1;
    return 1000;
}

} // namespace

long GkEllipse::TransformPointToStartPlane(const GkVector3d& point, double, GkVector3d& rotated,
                                           unsigned long& count, double* angles) const
{
    GkVector3d O, X, Z, V;
    int offAxis = 0;
    long status = my_start_plane_angles(m_Position, m_AnalDomain, point, count, angles, O, X, Z, V, offAxis);
    if (status != 1000 || !offAxis)
        return status;
    GkVector3d W;
    status = gkgu_VectorProjectToPlane(V, O, Z, W);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    rotated = O + V.Dot(Z) * Z + W.Length() * X;
    return 1000;
}
