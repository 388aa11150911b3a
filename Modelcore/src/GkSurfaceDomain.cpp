// The shape of a surface's parameter domain: closure and periodicity, knot
// lines and their continuity, the smooth sub-box around a point, snapping to
// knots.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveInternal.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceReport.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"

#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

bool my_record_parts(const curve* record);

// The bits of a curve record of any size (degree, knots, control points and
// weights): the knot classification reads nothing else of a plain B-spline.
struct my_record_copy {
    int degree = 0, knots = 0, points = 0;
    std::vector<double> bits;

    void Keep(const curve* record)
    {
        bits.clear();
        if (!my_record_parts(record))
            return;
        knots = (int)record->knotvector->last + 1;
        points = (int)record->polygon->last + 1;
        degree = record->degree;
        double const* k = record->knotvector->knots;
        double const* p = reinterpret_cast<double const*>(record->polygon->points);
        bits.assign(k, k + knots);
        bits.insert(bits.end(), p, p + 4 * (std::size_t)points);
    }
    bool Same(const curve* record) const
    {
        if (bits.empty() || !my_record_parts(record))
            return false;
        return record->degree == degree && (int)record->knotvector->last + 1 == knots &&
               (int)record->polygon->last + 1 == points &&
               std::memcmp(bits.data(), record->knotvector->knots, sizeof(double) * (std::size_t)knots) == 0 &&
               std::memcmp(bits.data() + knots, record->polygon->points, sizeof(cpoint) * (std::size_t)points) == 0;
    }
};


// The two ends p1, p2 of the iso line through the normalised sample s that
// crosses the domain in the given direction.
void my_seam_points(const GkExtent2d& box, GkSurfParamType direction, double s, GkVector2d& p1, GkVector2d& p2)
{
    GkVector2d const m = box.Evaluate(s, s);
    if (direction != GK_SURF_PARAM_U) {
        p1.Set(m.x, box.GetMin().y);
        p2.Set(m.x, box.GetMax().y);
    } else {
        p1.Set(box.GetMin().x, m.y);
        p2.Set(box.GetMax().x, m.y);
    }
}

// The cache that holds this surface's knot continuities: the trimmed-surface
// cache when one exists, else the surface cache, made on first use.
GkSurfaceCache* my_get_surface_cache(const GkSurface* surface)
{
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    return static_cast<GkSurfaceCache*>(cache);
}

// The sphere's type id: it makes its own iso curves.
constexpr long kSphereType = 15014;

} // namespace

GkIsoCurveSource::GkIsoCurveSource(const GkSurface& surface, const GkContext& context, GkSurfParamType constant)
    : m_rSurface(surface), m_rContext(context), m_eConstant(constant)
{
    if (surface.IsKindOf(GK_TYPE_BSPLINE_SURFACE) && !surface.IsKindOf(GK_TYPE_PLANE) &&
        !surface.IsKindOf(kSphereType))
        m_pNurb = static_cast<const GkBSplineSurface*>(&surface);
}

GkIsoCurveSource::~GkIsoCurveSource()
{
    Reset();
    if (m_pRecord)
        gkos_Free(m_pRecord, m_rContext.GetMemPool());
}

void GkIsoCurveSource::Reset()
{
    delete m_pMade;
    m_pMade = nullptr;
    m_oBorrowed.reset();
}

long GkIsoCurveSource::Make(double value, GkBSplineCurve*& curve)
{
    Reset();
    curve = nullptr;
    long status = 1000;
    if (!m_pNurb) {
        status = m_rSurface.CreateIsoParametricCurve(m_rContext, m_eConstant, value, 0.0, m_pMade, nullptr);
        if (status == 1000 && !m_pMade)
            status = 1001;
        curve = m_pMade;
        return status;
    }
    status = my_Cut(value);
    if (status != 1000)
        return status;
    m_oBorrowed.emplace(m_pRecord, 3, 1);
    curve = &*m_oBorrowed;
    return 1000;
}

// Cut as GkBSplineSurface::CreateIsoParametricCurve cuts, into the
// direction's record.
long GkIsoCurveSource::my_Cut(double value)
{
    long const status =
        gkbsurf_CutIsoRecord(*m_pNurb, m_rContext, m_eConstant, value, nullptr, m_pRecord, m_bShapeChecked);
    if (status == 1000)
        m_bShapeChecked = true;
    return status;
}

long GkIsoCurveSource::Continuities(GkBSplineCurve& curve, GkContinuityType& overall,
                                    GkTA<GkContinuityType>& perKnot, bool below6)
{
    if (!m_pNurb)
        return curve.CalculateContinuities(overall, perKnot);
    // Every cut copies the same knots: they are read once.
    if (!m_bKnotsRead) {
        long const status = my_get_knots(m_pRecord->knotvector, m_aKnots, nullptr);
        if (status != 1000)
            return status;
        m_bKnotsRead = 1;
    }
    my_classify_knots(curve, m_aKnots, overall, perKnot, below6, &m_oBases);
    return 1000;
}

int GkSurface::IsClosed(const GkExtent2d& domain, GkSurfParamType direction, const double* tolerance) const
{
    for (int i = 0; i < 6; ++i) {
        GkVector2d p1, p2;
        my_seam_points(domain, direction, (i + 1) / 7.0, p1, p2);
        GkVector3d s1, s2;
        // A point that cannot be evaluated cannot close the surface.
        if (EvaluatePoint(p1, s1) != 1000 || EvaluatePoint(p2, s2) != 1000)
            return 0;
        double const tol = tolerance ? *tolerance : (1.0 + s2.GetMaxDimension()) * 1e-12 * 1000.0;
        if (s1.DistanceBetweenSquared(s2) > tol * tol)
            return 0;
    }
    return 1;
}

int GkSurface::IsPeriodic(const GkExtent2d& domain, GkSurfParamType direction) const
{
    for (int i = 1; i <= 6; ++i) {
        GkVector2d p1, p2;
        my_seam_points(domain, direction, i / 7.0, p1, p2);
        GkVector3d d1[4], d2[4];
        d1[3].Set(0.0, 0.0, 0.0);
        d2[3].Set(0.0, 0.0, 0.0);
        if (Evaluate(p1, 1, 1, 1, 1, 1, d1) != 1000 || Evaluate(p2, 1, 1, 1, 1, 1, d2) != 1000)
            return 0;
        double const t = 5e-4 * (1.0 + d2[0].GetMaxDimension());
        if (d1[0].DistanceBetweenSquared(d2[0]) > t * t)
            return 0;
        // Sv, then Su: both partials must agree across the seam within half
        // a degree, first as they are, then as directions.
        for (int k = 0; k < 2; ++k) {
            int const index = k == 0 ? 1 : 2;
            GkVector3d a = d1[index];
            GkVector3d b = d2[index];
            if ((a - b).LengthSquared() <= 7.615435494667714e-5)
                continue;
            long status = a.Unitize();
            if (status == 1000)
                status = b.Unitize();
            if (status != 1000) {
                GKSURF_REPORT(status);
                return (int)status;
            }
            if ((a - b).LengthSquared() > 7.615435494667714e-5)
                return 0;
        }
    }
    return 1;
}

namespace {
// GkSurface::CalculateContinuities. below6: the caller tells no class from
// GK_CONTINUITY_FIRST_DERIVATIVE up apart, which every such knot of a plain
// iso curve is then given (see my_classify_knots).
// The surface's knots each way for a caller that classifies both
// directions and then reads the knots again: GetKnots gives a surface that
// nothing changes in between the same list every time, so a list it gave
// without a fault is taken again instead of read again. A fault is not kept:
// the caller stops at it.
struct my_knot_lists {
    GkTA<double> lists[2] = {GkTA<double>(0, nullptr, 0), GkTA<double>(0, nullptr, 0)};
    bool read[2] = {false, false};
};

// GetKnots into own, or the list kept in lists (read into it the first time).
long my_read_knots(const GkSurface& surface, GkSurfParamType direction, GkTA<double>& own, my_knot_lists* lists,
                   GkTA<double> const*& knots)
{
    if (!lists) {
        knots = &own;
        return surface.GetKnots(direction, own, nullptr);
    }
    int const d = direction == GK_SURF_PARAM_U ? 0 : 1;
    knots = &lists->lists[d];
    if (lists->read[d])
        return 1000;
    long const status = surface.GetKnots(direction, lists->lists[d], nullptr);
    lists->read[d] = status == 1000;
    return status;
}

long my_surface_continuities(const GkSurface& surface, bool below6, GkSurfParamType direction,
                             GkContinuityType& overall, GkTA<GkContinuityType>& perKnot,
                             my_knot_lists* lists = nullptr)
{
    perKnot.RemoveAll();
    // A surface has a few knots each way, rarely more than 64: the lists
    // start on the stack.
    double knotsBuffer[64];
    GkTA<double> ownKnots(64, knotsBuffer, 0);
    GkTA<double> const* knotList = nullptr;
    long status = my_read_knots(surface, direction, ownKnots, lists, knotList);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkTA<double> const& knots = *knotList;
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        perKnot.Add((i == 0 || i + 1 == knots.GetSize()) ? GK_CONTINUITY_GAP : GK_CONTINUITY_TANGENT_DIRECTION);
    overall = GK_CONTINUITY_TANGENT_DIRECTION;

    GkSurfParamType const other = direction == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;
    double acrossBuffer[64];
    GkTA<double> ownAcross(64, acrossBuffer, 0);
    GkTA<double> const* acrossList = nullptr;
    status = my_read_knots(surface, other, ownAcross, lists, acrossList);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkTA<double> const& across = *acrossList;
    double samplesBuffer[8];
    GkTA<double> samples(8, samplesBuffer, 0);
    unsigned long const n = across.GetSize();
    if (n == 2) {
        samples.Add(across[0]);
        samples.Add(across[1]);
        samples.Add((across[0] + across[1]) * 0.5);
    } else if (n > 5) {
        double const k0 = across[0];
        double const kn = across[n - 1];
        samples.Add(k0);
        samples.Add(k0 + 0.345 * (kn - k0));
        samples.Add((k0 + kn) * 0.5);
        samples.Add(k0 + 0.845 * (kn - k0));
        samples.Add(kn);
    } else {
        for (unsigned long i = 0; i < n; ++i)
            samples.Add(across[i]);
    }

    GkContext const* context = surface.GetContext();
    if (!context) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    int first = 1;
    int used = 0;
    GkIsoCurveSource source(surface, *context, other);
    // A net closed the other way gives its first iso curve again at the last
    // sample: that one, the same to the bit as a first classified without a
    // report, would only meet the first's answers again.
    my_record_copy firstIso;
    GkContinuityType curveKnotsBuffer[64];
    GkTA<GkContinuityType> curveKnots(64, curveKnotsBuffer, 0);
    curveKnots.SetContext(context);
    for (unsigned long k = 0; k < samples.GetSize(); ++k) {
        GkBSplineCurve* iso = nullptr;
        status = source.Make(samples[k], iso);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        if (iso->IsDegenerate(1e-12)) {
            if (k > 0 && !used) {
                status = source.Make((samples[k - 1] + samples[k]) * 0.5, iso);
                if (status != 1000) {
                    GKSURF_REPORT(status);
                    return status;
                }
            }
            if (iso->IsDegenerate(1e-12))
                continue;
        }
        bool const plain = typeid(*iso) == typeid(GkBSplineCurve);
        if (k > 0 && k + 1 == samples.GetSize() && plain && firstIso.Same(iso->GetQdNurbPointer()))
            continue;
        unsigned long const reports = gkos_ReportCount();
        GkContinuityType curveOverall = GK_CONTINUITY_GAP;
        curveKnots.SetSize(0);
        status = source.Continuities(*iso, curveOverall, curveKnots, below6);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        if (curveKnots.GetSize() != perKnot.GetSize())
            return 1000;
        if (k == 0 && samples.GetSize() > 1 && plain && gkos_ReportCount() == reports)
            firstIso.Keep(iso->GetQdNurbPointer());
        used = 1;
        if (first) {
            perKnot = curveKnots;
            overall = curveOverall;
            first = 0;
        } else {
            if (curveOverall < overall)
                overall = curveOverall;
            for (unsigned long i = 0; i < perKnot.GetSize(); ++i)
                if (curveKnots[i] < perKnot[i])
                    perKnot[i] = curveKnots[i];
        }
    }
    if (perKnot.GetSize() == 0) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}
} // namespace

long GkSurface::CalculateContinuities(GkSurfParamType direction, GkContinuityType& overall,
                                      GkTA<GkContinuityType>& perKnot) const
{
    return my_surface_continuities(*this, false, direction, overall, perKnot);
}

long GkSurface::FindKnotsByMaxContinuity(GkContinuityType level, int exact, GkTA<double>& uKnots,
                                         GkTA<double>& vKnots) const
{
    uKnots.RemoveAll();
    vKnots.RemoveAll();
    bool const below6 = level < GK_CONTINUITY_FIRST_DERIVATIVE && typeid(*this) == typeid(GkBSplineSurface);
    // Such a net's knots each way are read once for both directions.
    my_knot_lists lists;
    for (int d = 0; d < 2; ++d) {
        GkSurfParamType const direction = d == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        GkTA<double>& out = d == 0 ? uKnots : vKnots;
        GkContinuityType overall = GK_CONTINUITY_GAP;
        GkTA<GkContinuityType> perKnot(0, nullptr, 0);
        // Below the first derivative the classes above it need not be told
        // apart; a net that keeps the base class's analysis can skip them.
        long status = below6 ? my_surface_continuities(*this, true, direction, overall, perKnot, &lists)
                             : CalculateContinuities(direction, overall, perKnot);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        GkTA<double> ownKnots(0, nullptr, 0);
        GkTA<double> const* knotList = nullptr;
        status = my_read_knots(*this, direction, ownKnots, below6 ? &lists : nullptr, knotList);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        GkTA<double> const& knots = *knotList;
        unsigned long const n = knots.GetSize() < perKnot.GetSize() ? knots.GetSize() : perKnot.GetSize();
        for (unsigned long i = 1; i + 1 < n; ++i) {
            if (exact ? perKnot[i] == level : perKnot[i] <= level)
                out.Add(knots[i]);
        }
    }
    return 1000;
}

GkExtent2d GkSurface::GetDomainWithContinuity(GkContinuityType level, const GkVector2d& uv,
                                              const GkVector2d& direction) const
{
    GkExtent2d const natural = GetNaturalUVDomain();
    GkSurfaceCache* cache = my_get_surface_cache(this);
    if (!cache) {
        // Without the knot continuities the whole domain is the best answer.
        GKSURF_REPORT(1001);
        return natural;
    }
    GkCacheCheckOutIn hold(cache);
    GkVector2d lo = natural.GetMin();
    GkVector2d hi = natural.GetMax();
    for (int d = 0; d < 2; ++d) {
        GkSurfParamType const dir = d == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        GkTA<double> knots(0, nullptr, 0);
        if (GetKnots(dir, knots, nullptr) != 1000) {
            // That direction keeps its natural range.
            GKSURF_REPORT(1001);
            continue;
        }
        GkTA<GkContinuityType>* continuities = d == 0 ? cache->GetUContinuitiesArray() : cache->GetVContinuitiesArray();
        if (!continuities)
            continue;
        double const value = d == 0 ? uv.x : uv.y;
        double along = d == 0 ? direction.x : direction.y;
        if (gkos_Fabs(along) < 1e-9)
            along = 0.0;
        double& low = d == 0 ? lo.x : lo.y;
        double& high = d == 0 ? hi.x : hi.y;
        unsigned long const n = knots.GetSize() < continuities->GetSize() ? knots.GetSize() : continuities->GetSize();
        for (unsigned long i = 0; i < n; ++i) {
            if ((*continuities)[i] >= level)
                continue;
            double const k = knots[i];
            if (gkos_Fabs(k - value) < 1e-6) {
                if (along <= 0.0 && i > 0) {
                    high = k;
                    break;
                }
                if (i + 1 == knots.GetSize())
                    high = k;
                else
                    low = k;
            } else if (k < value) {
                low = k;
            } else {
                high = k;
                break;
            }
        }
    }
    return GkExtent2d(lo, hi);
}

long GkSurface::SnapToKnots(const GkVector2d& uv, double tolerance, GkVector2d& snapped) const
{
    snapped = uv;
    for (int d = 0; d < 2; ++d) {
        GkSurfParamType const dir = d == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        GkTA<double> knots(0, nullptr, 0);
        long const status = GetKnots(dir, knots, nullptr);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        double const value = d == 0 ? uv.x : uv.y;
        double best = tolerance;
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            double const distance = gkos_Fabs(knots[i] - value);
            if (distance < best) {
                best = distance;
                if (d == 0)
                    snapped.x = knots[i];
                else
                    snapped.y = knots[i];
            }
        }
    }
    return 1000;
}

namespace {

bool my_record_parts(const curve* record)
{
    return record && record->polygon && record->knotvector && record->polygon->points &&
           record->knotvector->knots && record->polygon->last >= 0 && record->knotvector->last >= 0;
}

} // namespace

bool GkCurveRecordBits::Keep(const curve* record)
{
    m_iKnots = 0;
    if (!my_record_parts(record))
        return false;
    int const knots = (int)record->knotvector->last + 1;
    int const points = (int)record->polygon->last + 1;
    if (knots > kDoubles || points > (kDoubles - knots) / 4)
        return false;
    static_assert(sizeof(cpoint) == 4 * sizeof(double), "a control point is four doubles");
    std::memcpy(m_aBits, record->knotvector->knots, sizeof(double) * (std::size_t)knots);
    std::memcpy(m_aBits + knots, record->polygon->points, sizeof(cpoint) * (std::size_t)points);
    m_iDegree = record->degree;
    m_iPoints = points;
    m_iKnots = knots;
    return true;
}

bool GkCurveRecordBits::Same(const curve* record) const
{
    if (!m_iKnots || !my_record_parts(record))
        return false;
    int const knots = (int)record->knotvector->last + 1;
    int const points = (int)record->polygon->last + 1;
    return record->degree == m_iDegree && knots == m_iKnots && points == m_iPoints &&
           std::memcmp(m_aBits, record->knotvector->knots, sizeof(double) * (std::size_t)knots) == 0 &&
           std::memcmp(m_aBits + knots, record->polygon->points, sizeof(cpoint) * (std::size_t)points) == 0;
}
