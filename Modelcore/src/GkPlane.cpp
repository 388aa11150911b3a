#include "GkPlane.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkCurveInternal.h"

#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPseudoBox.h"
#include "GkLine.h"
#include "GkSolutionArray.h"
#include "GkObjDelete.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "my_nurbs_srf.h"
#include "gkgu_tsect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <typeinfo>

namespace {

unsigned short const* my_text(char const* text)
{
    return reinterpret_cast<unsigned short const*>(text);
}

// Each box contained in the other within the relative tolerance of the box tested.
int my_same_box(const GkExtent2d& a, const GkExtent2d& b)
{
    return a.IsContainedBy(b) && b.IsContainedBy(a) ? 1 : 0;
}

GkExtent2d my_unbounded_rectangle()
{
    return GkExtent2d(GkVector2d(-GkPlane::kUnboundedExtent, -GkPlane::kUnboundedExtent),
                      GkVector2d(GkPlane::kUnboundedExtent, GkPlane::kUnboundedExtent));
}

// The plane's points at two parameter pairs, unclamped; a failure is reported.
long my_TwoPoints(const GkPlane& plane, const GkVector2d& uvA, const GkVector2d& uvB, GkVector3d& a, GkVector3d& b)
{
    long status = plane.EvaluatePointFast(uvA, a);
    if (status == 1000)
        status = plane.EvaluatePointFast(uvB, b);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// A nonrational patch of degree 1 by 1 on 2 by 2 points is, over its natural
// domain, the bilinear blend of its corner points, and a plane is affine in
// (u, v): their difference is the same blend of the four corner differences
// and so never farther than the largest of them. Corners within half the
// distance bound therefore settle every sample taken inside the domain,
// rounding of the two evaluations included.
int my_bilinear_corners_within(GkBSplineSurface const* surface, GkPlane const& plane, GkExtent2d const& domain,
                               double bound)
{
    if (surface->IsRational() || surface->GetDegree(0) != 1 || surface->GetDegree(1) != 1 ||
        surface->GetNumberControlPoints(0) != 2 || surface->GetNumberControlPoints(1) != 2)
        return 0;
    double const u[2] = {domain.m_vMin.x, domain.m_vMax.x};
    double const v[2] = {domain.m_vMin.y, domain.m_vMax.y};
    for (unsigned long i = 0; i < 2; ++i)
        for (unsigned long j = 0; j < 2; ++j) {
            GkVector3d corner, onPlane;
            double weight = 1.0;
            if (surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, corner, weight) != 1000 ||
                plane.EvaluatePoint(GkVector2d(u[i], v[j]), onPlane) != 1000)
                return 0;
            if (!((corner - onPlane).LengthSquared() <= bound * bound))
                return 0;
        }
    return 1;
}

// Where the recogniser compares a net with the plane it fitted, as
// fractions of the net's domain.
double const kPlaneSamples[10][2] = {{0.3, 0.4}, {0.2, 0.1}, {0.6, 0.4}, {0.7, 0.7}, {0.8, 0.9},
                                     {0.4, 0.6}, {0.9, 0.2}, {0.6, 0.1}, {0.1, 0.8}, {1.0, 0.0}};

// Whether a rational net surely fails the plane recogniser below, decided
// from four of the very points its last stage compares with its plane.
// That stage passes only with every sample within the distance bound delta
// of a point the plane gives, an affine image of the parameters, so within
// delta plus that point's rounding of one plane. Four points within e of
// one plane have, with u, v, w their differences from the first,
// |w . (u x v)| <= 2 e (|u||v| + |v||w| + |w||u|): the component along the
// plane's normal is at most 2 e for each, and three differences in the
// plane itself span no volume. A volume well above that bound, for the
// largest delta and rounding the net allows, settles the answer: none.
// Either bound comes from the control points. With positive weights every
// point of the net lies in their box, so the corner that sets delta does,
// and a first partial is at most 2 p / (shortest span) times the weight
// ratio times the box's diagonal, whichever way the recogniser gets it.
// The recogniser's other stages only evaluate the net, and a net whose
// samples evaluate does not fail there either; they could end it early,
// with the same answer.
int my_samples_off_every_plane(GkBSplineSurface const* surface, GkExtent2d const& domain)
{
    if (surface->GetType() != GK_TYPE_BSPLINE_SURFACE || !surface->IsRational())
        return 0;
    unsigned long const degree[2] = {surface->GetDegree(GK_SURF_PARAM_U), surface->GetDegree(GK_SURF_PARAM_V)};
    unsigned long const count[2] = {surface->GetNumberControlPoints(GK_SURF_PARAM_U),
                                    surface->GetNumberControlPoints(GK_SURF_PARAM_V)};
    double steepest = 0.0;
    for (int d = 0; d < 2; ++d) {
        if (degree[d] < 1 || degree[d] > 3 || count[d] < degree[d] + 1 || count[d] > 4)
            return 0;
        double knots[8];
        unsigned long const last = count[d] + degree[d];
        if (surface->GetKnotsExpert(static_cast<GkSurfParamType>(d), 0, last, knots) != 1000)
            return 0;
        double shortest = HUGE_VAL;
        for (unsigned long k = 1; k <= last; ++k) {
            if (knots[k] < knots[k - 1])
                return 0;
            if (knots[k] > knots[k - 1])
                shortest = std::min(shortest, knots[k] - knots[k - 1]);
        }
        if (!(shortest < HUGE_VAL) || !(shortest > 0.0))
            return 0;
        steepest = std::max(steepest, 2.0 * (double)degree[d] / shortest);
    }
    double net[4 * 4 * 4];
    if (surface->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, count[0] - 1, 0, count[1] - 1,
                                        4 * count[1], 4, net) != 1000)
        return 0;
    double lightest = HUGE_VAL, heaviest = 0.0, largest = 0.0;
    GkExtent3d box;
    for (unsigned long i = 0; i < count[0] * count[1]; ++i) {
        double const* p = net + 4 * i;
        if (!(p[3] > 0.0) || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return 0;
        lightest = std::min(lightest, p[3]);
        heaviest = std::max(heaviest, p[3]);
        GkVector3d const point(p[0], p[1], p[2]);
        largest = std::max(largest, point.GetMaxDimension());
        box.AddPoint3d(point);
    }
    if (!(heaviest <= 1e3 * lightest))
        return 0;
    double const diagonal = (box.GetMax() - box.GetMin()).Length();
    double const partial = steepest * (heaviest / lightest) * diagonal;
    double const reach = std::max(std::max(gkos_Fabs(domain.m_vMin.x), gkos_Fabs(domain.m_vMax.x)),
                                  std::max(gkos_Fabs(domain.m_vMin.y), gkos_Fabs(domain.m_vMax.y)));
    double const delta = 1e-6 * (1.0 + largest);
    double const rounding = 1e-14 * (largest + reach * partial);
    double const e = 1.01 * delta + rounding;
    int const picked[4] = {0, 4, 6, 8};
    GkVector3d a[4];
    for (int k = 0; k < 4; ++k) {
        double const* f = kPlaneSamples[picked[k]];
        if (surface->EvaluatePoint(domain.Evaluate(f[0], f[1]), a[k]) != 1000)
            return 0;
    }
    GkVector3d const u = a[1] - a[0], v = a[2] - a[0], w = a[3] - a[0];
    double const lu = u.Length(), lv = v.Length(), lw = w.Length();
    double const volume = gkos_Fabs(w.Dot(u * v));
    return volume > 4.0 * e * (lu * lv + lv * lw + lw * lu) + 1e-14 * lu * lv * lw ? 1 : 0;
}

} // namespace

// ---- construction ---------------------------------------------------------------

GkPlane::GkPlane(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis,
                 const GkVector2d& uvScale, const GkExtent2d& domain)
    : GkBSplineSurface(), m_Placement(), m_UVDomain(domain), m_vUVScale(uvScale)
{
    long const status = m_Placement.SetCanonical(origin, xAxis, yAxis);
    if (status != 1000)
        GK_REPORT(status);
}

GkPlane::GkPlane(const GkVector3d& point, const GkVector3d& normal)
    : GkBSplineSurface(), m_Placement(), m_UVDomain(my_unbounded_rectangle()), m_vUVScale(1.0, 1.0)
{
    GK_ASSERT(normal.LengthSquared() > 1e-24);
    // Y = n x (0, 1, 0) (or n x (0, 0, 1) for a normal along y), X = Y x n, so
    // that X x Y is the normal again.
    GkVector3d n, x, y;
    long status = normal.MakeUnitOrthoVectors(nullptr, n, x, y);
    if (status != 1000) {
        GK_REPORT(status);
        return;
    }
    status = m_Placement.SetCanonical(point, x, y);
    if (status != 1000)
        GK_REPORT(status);
}

GkPlane::GkPlane(const GkPlane& other)
    : GkBSplineSurface(other), m_Placement(other.m_Placement), m_UVDomain(other.m_UVDomain),
      m_vUVScale(other.m_vUVScale)
{
}

GkPlane::~GkPlane() {}

long GkPlane::CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, GkPlane*& result)
{
    result = new (context) GkPlane(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis(),
                                   GkVector2d(1.0, 1.0), my_unbounded_rectangle());
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    // The net is due rather than built: it is made on first demand.
    result->DeferNet();
    return 1000;
}

long GkPlane::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkPlane(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// ---- object protocol ------------------------------------------------------------

long GkPlane::GetType() const
{
    return 15011;
}

int GkPlane::IsKindOf(long id) const
{
    return id == 15011 ? 1 : GkBSplineSurface::IsKindOf(id);
}

void GkPlane::Dump() const
{
    gkos_WriteBuffer("\nGkPlane =, Transform - \n");
    m_Placement.Dump();
    m_UVDomain.Dump();
    if (GetQdNurbPointer())
        GkBSplineSurface::Dump();
}

// ---- queries ----------------------------------------------------------------------

long GkPlane::GetCanonical(GkAxis2Placement& placement) const
{
    placement = m_Placement;
    return 1000;
}

GkVector2d GkPlane::GetUVScale() const
{
    return m_vUVScale;
}

GkExtent2d GkPlane::GetNaturalUVDomain() const
{
    return m_UVDomain;
}

GkExtent2d GkPlane::GetSTEPUVDomain() const
{
    return m_UVDomain;
}

// Exact comparison: only the marker bounds themselves mean "unbounded".
int GkPlane::IsBounded() const
{
    return (m_UVDomain.m_vMin.x == -kUnboundedExtent && m_UVDomain.m_vMax.x == kUnboundedExtent &&
            m_UVDomain.m_vMin.y == -kUnboundedExtent && m_UVDomain.m_vMax.y == kUnboundedExtent)
               ? 0
               : 1;
}

int GkPlane::IsSingularity(const GkVector2d&, GkSurfParamType&) const
{
    return 0;
}

long GkPlane::CalculateClosedFormBox(const GkExtent2d& domain, GkExtent3d& box) const
{
    GkExtent2d part;
    if (domain.Intersect(m_UVDomain, part) != 1000) {
        GK_REPORT(1001);
        return 1001;
    }
    // Intersect may leave the part inverted by less than its allowance.
    GkVector2d const lo(std::min(part.m_vMin.x, part.m_vMax.x), std::min(part.m_vMin.y, part.m_vMax.y));
    GkVector2d const hi(std::max(part.m_vMin.x, part.m_vMax.x), std::max(part.m_vMin.y, part.m_vMax.y));
    GkVector2d const corners[4] = {lo, GkVector2d(lo.x, hi.y), GkVector2d(hi.x, lo.y), hi};
    box.Init();
    for (int k = 0; k < 4; ++k) {
        GkVector3d p;
        long const status = EvaluatePointFast(corners[k], p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        box.AddPoint3d(p);
    }
    return 1000;
}

// ---- evaluation -------------------------------------------------------------------

long GkPlane::EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
{
    GkVector2d q = uv;
    if (!m_UVDomain.ContainsPoint2d(q, 1e-12))
        q = m_UVDomain.ClampPoint2d(q);
    return EvaluatePointFast(q, point);
}

long GkPlane::Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int, int, int triangular,
                       GkVector3d* derivs) const
{
    GkVector2d q = uv;
    if (!m_UVDomain.ContainsPoint2d(q, 1e-12))
        q = m_UVDomain.ClampPoint2d(q);
    GkVector3d const zero(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i <= uOrder; ++i)
        for (unsigned long j = 0; j <= vOrder; ++j)
            if (!triangular || i + j <= vOrder)
                derivs[i * (vOrder + 1) + j] = zero;
    long const status = EvaluatePointFast(q, derivs[0]);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (vOrder >= 1)
        derivs[1] = m_vUVScale.y * m_Placement.GetYAxis();
    if (uOrder >= 1)
        derivs[vOrder + 1] = m_vUVScale.x * m_Placement.GetXAxis();
    return 1000;
}

long GkPlane::EvaluateNormal(const GkVector2d&, int, int, GkVector3d& normal) const
{
    normal = m_Placement.GetZAxis();
    return 1000;
}

// ---- net ----------------------------------------------------------------------------

long GkPlane::MakeNurb()
{
    GkContext const* context = GetContext();
    if (!context) {
        // A plane on the stack without a context has no pool for a net.
        GK_REPORT(1006);
        return 1006;
    }
    double const u0 = m_UVDomain.m_vMin.x, u1 = m_UVDomain.m_vMax.x;
    double const v0 = m_UVDomain.m_vMin.y, v1 = m_UVDomain.m_vMax.y;

    // v runs fastest: (umin, vmin), (umin, vmax), (umax, vmin), (umax, vmax).
    // The net's few numbers live on the stack: every transform of a plane
    // makes its net again.
    GkVector3d pointBuffer[4];
    GkTA<GkVector3d> points(4, pointBuffer, 0);
    GkVector2d const corners[4] = {GkVector2d(u0, v0), GkVector2d(u0, v1), GkVector2d(u1, v0), GkVector2d(u1, v1)};
    for (int k = 0; k < 4; ++k) {
        GkVector3d p;
        long const status = EvaluatePointFast(corners[k], p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        points.Add(p);
    }
    // A net already of this shape over these knots (a plane's own, made
    // before a transform) takes the new corners in place: the net built
    // anew would differ from it in nothing else, since knots this far apart
    // are kept as they are. Transforming a B-rep would otherwise build and
    // free a net for every plane.
    if (m_pRecord && !m_bBorrowed && u0 < u1 && v0 < v1 && !(std::fabs(u1 - u0) < 1e-12) &&
        !(std::fabs(v1 - v0) < 1e-12)) {
        qd_surface* own = static_cast<qd_surface*>(m_pRecord);
        auto const spans = [](const qd_knotvector* k, double a, double b) {
            return k && k->knots && k->last == 3 && k->knots[0] == a && k->knots[1] == a && k->knots[2] == b &&
                   k->knots[3] == b;
        };
        if (own->net && own->net->rows && own->net->last_u == 1 && own->net->last_v == 1 && own->degree_u == 1 &&
            own->degree_v == 1 && spans(own->knotvector_u, u0, u1) && spans(own->knotvector_v, v0, v1)) {
            Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    GkVector3d const& q = points[(unsigned long)(2 * i + j)];
                    qd_A_getcpt(q.x, q.y, q.z, -DBL_MAX, &own->net->rows[i][j]);
                }
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            return 1000;
        }
    }
    unsigned long multiplicityBuffer[2];
    GkTA<unsigned long> multiplicities(2, multiplicityBuffer, 0);
    multiplicities.Add(2);
    multiplicities.Add(2);
    double uKnotBuffer[2], vKnotBuffer[2];
    GkTA<double> uKnots(2, uKnotBuffer, 0);
    uKnots.Add(u0);
    uKnots.Add(u1);
    GkTA<double> vKnots(2, vKnotBuffer, 0);
    vKnots.Add(v0);
    vKnots.Add(v1);
    GkTA<double> noWeights(0, nullptr, 0);

    GkBSplineSurface* net = nullptr;
    long const status = GkBSplineSurface::CreateCanonical(*context, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL,
                                                          multiplicities, multiplicities, uKnots, vKnots,
                                                          (GkKnotType)1, &noWeights, nullptr, net);
    if (status != 1000 || !net) {
        if (net)
            delete net;
        long const code = status != 1000 ? status : 1006;
        GK_REPORT(code);
        return code;
    }
    // Caches built on the old net must go before the new one is adopted.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    SwapRecords(*net);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    delete net; // with the old record
    return 1000;
}

// ---- edits --------------------------------------------------------------------------

long GkPlane::AdjustSTEPUVDomain(const GkExtent2d& stepDomain)
{
    if (my_same_box(stepDomain, m_UVDomain))
        return 1000;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    m_UVDomain = stepDomain;
    long status = 1000;
    // Without a context there is no pool for a net; the closed form, which is
    // all such a plane is used for, already has its new extent.
    if (GetContext() || GetQdNurbPointer()) {
        status = MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

long GkPlane::TrimWithDomain(GkExtent2d& domain)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = 1000;
    if (!domain.IsContainedBy(m_UVDomain)) {
        status = 1001;
        GK_REPORT(status);
    } else if (!m_UVDomain.IsContainedBy(domain)) {
        status = AdjustSTEPUVDomain(domain);
        if (status != 1000)
            GK_REPORT(status);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// The closed form keeps describing the same points: the scale takes the
// stretch, and the origin moves so that each new lower bound lands where the
// old one was. (Keeping the origin would shift the closed form against the
// net whenever the bounds are not proportional.)
long GkPlane::Reparameterize(const GkExtent2d& domain)
{
    if (my_same_box(domain, m_UVDomain))
        return 1000;
    double const oldWidthU = m_UVDomain.m_vMax.x - m_UVDomain.m_vMin.x;
    double const oldWidthV = m_UVDomain.m_vMax.y - m_UVDomain.m_vMin.y;
    double const newWidthU = domain.m_vMax.x - domain.m_vMin.x;
    double const newWidthV = domain.m_vMax.y - domain.m_vMin.y;
    if (gkos_Fabs(newWidthU) < 1e-12 || gkos_Fabs(newWidthV) < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double const su = m_vUVScale.x * oldWidthU / newWidthU;
    double const sv = m_vUVScale.y * oldWidthV / newWidthV;
    GkVector3d const x = m_Placement.GetXAxis();
    GkVector3d const y = m_Placement.GetYAxis();
    GkVector3d const origin = m_Placement.GetOrigin() +
                              (m_UVDomain.m_vMin.x * m_vUVScale.x - domain.m_vMin.x * su) * x +
                              (m_UVDomain.m_vMin.y * m_vUVScale.y - domain.m_vMin.y * sv) * y;
    m_Placement.SetCanonical(origin, x, y);
    m_vUVScale.Set(su, sv);
    m_UVDomain = domain;
    // The bilinear net over the new rectangle has the knots mapped and every
    // control point in place.
    long status = 1000;
    if (GetQdNurbPointer()) {
        status = MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// X and Y change places (so the normal turns over), and with them the
// rectangle's directions and the scale.
long GkPlane::SwapUV()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    m_Placement.SetCanonical(m_Placement.GetOrigin(), m_Placement.GetYAxis(), m_Placement.GetXAxis());
    m_UVDomain = GkExtent2d(GkVector2d(m_UVDomain.m_vMin.y, m_UVDomain.m_vMin.x),
                            GkVector2d(m_UVDomain.m_vMax.y, m_UVDomain.m_vMax.x));
    m_vUVScale.Set(m_vUVScale.y, m_vUVScale.x);
    // The bilinear net built from the swapped data is the old net transposed.
    long status = 1000;
    if (GetQdNurbPointer()) {
        status = MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// The canonical data are mapped directly: any affine image of a plane is a
// plane. The new X axis follows the image of the u direction and su its
// length; the new Y axis is the part of the image of the v direction normal
// to it and sv that part's length, so a shear from a non-uniform scale of a
// tilted plane keeps the parallelogram's area and the plane's points. A net,
// when present, is built again from the new canonical data.
long GkPlane::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    GkVector3d s(1.0, 1.0, 1.0);
    if (scale) {
        s = *scale;
        if (!(s.x == 1.0 && s.y == 1.0 && s.z == 1.0)) {
            double const tol = 1e-12 * (1.0 + gkos_Fabs(s.x));
            if (!(gkos_Fabs(s.x - s.y) < tol && gkos_Fabs(s.x - s.z) < tol))
                gkos_ErrorMessage(1003L, GK_FILE, __LINE__, my_text("Unable to scale analytical surfaces\n"));
        }
    }
    GkVector3d origin;
    placement.TransformPoint(m_Placement.GetOrigin().Multiply(s), origin);
    GkVector3d du, dv;
    placement.TransformVector((m_vUVScale.x * m_Placement.GetXAxis()).Multiply(s), du);
    placement.TransformVector((m_vUVScale.y * m_Placement.GetYAxis()).Multiply(s), dv);
    double const su = du.Length();
    if (su < 1e-12 * (1.0 + gkos_Fabs(m_vUVScale.x))) {
        // A zero scale component flattens the plane onto a line.
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const x = du / su;
    GkVector3d const across = dv - dv.Dot(x) * x;
    double const sv = across.Length();
    if (sv < 1e-12 * (1.0 + gkos_Fabs(m_vUVScale.y))) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d const y = across / sv;

    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = m_Placement.SetCanonical(origin, x, y);
    if (status != 1000)
        GK_REPORT(status);
    m_vUVScale.Set(su, sv);
    if (status == 1000 && GetQdNurbPointer()) {
        status = MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// ---- operations that come with the plane's curves, recognition and
// intersections ----------------------------------------------------------------------







long GkPlane::GlobalLineIntersect(const GkExtent2d& domain, const GkVector3d& point, const GkVector3d& vector,
                                  const GkExtent1d* interval, int rayFlag, double tolerance,
                                  GkSolutionArray& solutions) const
{
    double const v2 = vector.LengthSquared();
    if (v2 < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    solutions.ReSet();
    GkVector3d const n = m_Placement.GetZAxis();
    GkVector3d const origin = m_Placement.GetOrigin();
    double const along = n.Dot(vector);
    // Parallel within 1e-4 degrees: |cos| below sin(1e-4 deg) of the angle to the normal.
    int const parallel = gkos_Fabs(along) < 1.7453292519943295e-6 * gkos_Sqrt(v2) ? 1 : 0;
    double lo = interval ? interval->GetMin() : -1e10, hi = interval ? interval->GetMax() : 1e10;
    if (rayFlag) {
        lo = 0.0;
        hi = parallel ? 1e10 : 1e20;
    }
    // The plane's parameters of a point, unclamped.
    auto toUV = [this, &origin](const GkVector3d& p) {
        GkVector3d const rel = p - origin;
        return GkVector2d(rel.Dot(m_Placement.GetXAxis()) / m_vUVScale.x, rel.Dot(m_Placement.GetYAxis()) / m_vUVScale.y);
    };
    if (!parallel) {
        if (GetOwner()) {
            long const status =
                GkSurface::GlobalLineIntersect(domain, point, vector, interval, rayFlag, tolerance, solutions);
            if (status != 1000)
                GK_REPORT(status);
            return status;
        }
        double const t = (origin - point).Dot(n) / along;
        if (t < lo || t > hi)
            return 1000;
        GkVector3d const x = point + t * vector;
        GkVector2d const uv = domain.ClampPoint2d(toUV(x));
        GkVector3d y;
        long const status = EvaluatePointFast(uv, y);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const gap = (y - x).Length();
        if (gap > tolerance)
            return 1000;
        GkSolution solution;
        solution.m_lType = 2;
        solution.m_lNumParameters = 3;
        solution.m_sStart.m_dValue = gap;
        solution.m_sStart.m_dParameters[0] = t;
        solution.m_sStart.m_dParameters[1] = uv.x;
        solution.m_sStart.m_dParameters[2] = uv.y;
        solutions.Add(solution);
        return 1000;
    }
    // A parallel line: its stretch over the box, when it lies in the plane.
    GkVector2d const a = toUV(point + lo * vector), b = toUV(point + hi * vector);
    GkVector2d const d = b - a;
    double s0 = 0.0, s1 = 1.0;
    double const p[2] = {a.x, a.y}, q[2] = {d.x, d.y};
    double const bmin[2] = {domain.m_vMin.x, domain.m_vMin.y}, bmax[2] = {domain.m_vMax.x, domain.m_vMax.y};
    for (int i = 0; i < 2; ++i) {
        if (gkos_Fabs(q[i]) < 1e-300) {
            if (p[i] < bmin[i] || p[i] > bmax[i])
                return 1000;
            continue;
        }
        double e0 = (bmin[i] - p[i]) / q[i], e1 = (bmax[i] - p[i]) / q[i];
        if (e0 > e1)
            std::swap(e0, e1);
        s0 = std::max(s0, e0);
        s1 = std::min(s1, e1);
    }
    if (s0 > s1 - 1e-12)
        return 1000;
    GkVector2d const uvA = a + s0 * d, uvB = a + s1 * d;
    GkVector3d pa, pb;
    long const status = my_TwoPoints(*this, uvA, uvB, pa, pb);
    if (status != 1000)
        return status;
    double const ta = (pa - point).Dot(vector) / v2, tb = (pb - point).Dot(vector) / v2;
    double const da = (point + ta * vector - pa).Length(), db = (point + tb * vector - pb).Length();
    if (da > tolerance || db > tolerance)
        return 1000;
    if (gkos_Fabs(ta - tb) < 1e-12 * (gkos_Fabs(ta) + 1.0)) {
        // The stretch is a single point: the general solver sorts out the corner.
        GkExtent1d const wide = interval ? *interval : GkExtent1d(ta - 1.0, tb + 1.0);
        return GkSurface::GlobalLineIntersect(domain, point, vector, &wide, rayFlag, tolerance, solutions);
    }
    GkSolution solution;
    solution.m_lType = 3;
    solution.m_lNumParameters = 3;
    solution.m_sStart.m_dValue = da;
    solution.m_sStart.m_dParameters[0] = std::min(std::max(ta, lo), hi);
    solution.m_sStart.m_dParameters[1] = uvA.x;
    solution.m_sStart.m_dParameters[2] = uvA.y;
    solution.m_sEnd.m_dValue = db;
    solution.m_sEnd.m_dParameters[0] = std::min(std::max(tb, lo), hi);
    solution.m_sEnd.m_dParameters[1] = uvB.x;
    solution.m_sEnd.m_dParameters[2] = uvB.y;
    solutions.Add(solution);
    return 1000;
}


long GkPlane::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox, const GkSurface& other,
                                     const GkExtent2d& otherBox, const int* useEdges, const double* tolerance,
                                     const double* angle, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                     GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                     GkTA<double>* curveValues) const
{
    int fallback = 1;
    long status = 1000;
    long const type = other.GetType();
    int const swapped[2] = {useEdges ? useEdges[1] : 0, useEdges ? useEdges[0] : 0};
    int chosen = 1;
    if (type == 15011)
        status = IntersectWithPlane(context, uvBox, static_cast<const GkPlane&>(other), otherBox, useEdges, tolerance,
                                    angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15012 || type == 15013 || type == 15014 || type == 15020 || type == 15030)
        status = other.IntersectWithPlane(context, otherBox, *this, uvBox, swapped, tolerance, angle, fallback, curves,
                                          otherUVCurves, uvCurves, curveTypes, curveValues);
    else
        chosen = 0;
    if (chosen && status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (chosen && fallback == 0)
        return 1000;
    status = GkSurface::GlobalSurfaceIntersect(context, uvBox, other, otherBox, useEdges, tolerance, angle, curves,
                                               uvCurves, otherUVCurves, curveTypes, curveValues);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

namespace {

// The part of a domain inside the plane's rectangle, as a 3-D box and as the
// oriented box in the plane's own axes, both from the corners in closed form.
long my_PlaneBoxes(const GkPlane& plane, const GkExtent2d& domain, double grow, int& empty, GkExtent3d& box,
                   GkPseudoBox& oriented)
{
    empty = 0;
    GkExtent2d part;
    if (domain.Intersect(plane.GetNaturalUVDomain(), part) != 1000) {
        empty = 1; // the domain misses the rectangle: nothing of the plane takes part
        return 1000;
    }
    GkAxis2Placement const& frame = *plane.GetPosition();
    long const status = oriented.SetBasis(frame.GetXAxis(), frame.GetYAxis(), frame.GetZAxis());
    if (status != 1000)
        return status;
    GkVector2d const lo(std::min(part.m_vMin.x, part.m_vMax.x), std::min(part.m_vMin.y, part.m_vMax.y));
    GkVector2d const hi(std::max(part.m_vMin.x, part.m_vMax.x), std::max(part.m_vMin.y, part.m_vMax.y));
    GkVector2d const corners[4] = {lo, GkVector2d(lo.x, hi.y), GkVector2d(hi.x, lo.y), hi};
    box.Init();
    for (int k = 0; k < 4; ++k) {
        GkVector3d p;
        long const status = plane.EvaluatePointFast(corners[k], p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        box.AddPoint3d(p);
        oriented.AddPoint3d(p);
    }
    if (grow > 0.0) {
        box.ExpandAbsolute(grow);
        oriented.ExpandAbsolute(grow);
    }
    return 1000;
}

// Whether two bounded planes' boxes, or their oriented boxes, lie apart; the
// first plane's boxes are grown by the tolerance, so planes within it of each
// other still meet.
long my_BoxesApart(const GkPlane& a, const GkExtent2d& boxA, const GkPlane& b, const GkExtent2d& boxB, double tol,
                   int& apart)
{
    apart = 0;
    GkExtent3d extentA, extentB;
    GkPseudoBox orientedA, orientedB;
    int emptyA = 0, emptyB = 0;
    long status = my_PlaneBoxes(a, boxA, tol, emptyA, extentA, orientedA);
    if (status == 1000)
        status = my_PlaneBoxes(b, boxB, 0.0, emptyB, extentB, orientedB);
    if (status != 1000)
        return status;
    if (emptyA || emptyB || extentA.AreDisjoint(extentB) || orientedA.AreDisjoint(orientedB, nullptr))
        apart = 1;
    return 1000;
}

} // namespace

long GkPlane::IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& other,
                                 const GkExtent2d& otherBox, const int*, const double* tolerance, const double*,
                                 int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                 GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                 GkTA<double>* curveValues) const
{
    fallback = 0;
    if (curves)
        curves->ReSet();
    if (uvCurves)
        uvCurves->ReSet();
    if (otherUVCurves)
        otherUVCurves->ReSet();
    if (curveTypes)
        curveTypes->ReSet();
    if (curveValues)
        curveValues->ReSet();
    if (&other == this || !curves)
        return 1000;
    GkVector3d ma, mb;
    long status = EvaluatePointFast(uvBox.Evaluate(0.5, 0.5), ma);
    if (status == 1000)
        status = other.EvaluatePointFast(otherBox.Evaluate(0.5, 0.5), mb);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const tol = tolerance ? *tolerance : 1e-6 * (ma.GetMaxDimension() + 1.0);
    GkVector3d const na = m_Placement.GetZAxis(), nb = other.m_Placement.GetZAxis();
    GkVector3d h = na * nb;
    double const h2 = h.LengthSquared();
    int const boundedA = IsBounded(), boundedB = other.IsBounded();
    // Two bounded planes whose boxes lie apart (A's grown by tol) cannot meet.
    if (boundedA && boundedB) {
        int apart = 0;
        status = my_BoxesApart(*this, uvBox, other, otherBox, tol, apart);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (apart)
            return 1000;
    }
    if (h2 < 1e-6) {
        if (gkos_Fabs((mb - m_Placement.GetOrigin()).Dot(na)) > tol)
            return 1000; // parallel planes apart
        fallback = 1; // the planes lie on each other
        return 1000;
    }
    // The point of the line nearest to the middle of the two evaluated points.
    double const da = na.Dot(ma), db = nb.Dot(mb);
    GkVector3d x = (da * (nb * h) + db * (h * na)) / h2;
    h.Unitize();
    GkVector3d const mid = 0.5 * (ma + mb);
    x = x + (mid - x).Dot(h) * h;
    double t0 = -kUnboundedExtent, t1 = kUnboundedExtent;
    int trimmed = 0;
    GkPlane const* planes[2] = {this, &other};
    GkExtent2d const* boxes[2] = {&uvBox, &otherBox};
    for (int k = 0; k < 2; ++k) {
        GkPlane const& plane = *planes[k];
        if (!plane.IsBounded())
            continue;
        GkExtent2d part;
        if (boxes[k]->Intersect(plane.m_UVDomain, part) != 1000)
            return 1000;
        // The line in this plane's parameters: uv(t) = p + t d, trimmed to the
        // box exactly. A box grown by tol would carry the line's ends a
        // tolerance past the corners the boxes' edges meet at, and the
        // vertices made there would stand off those corners.
        GkVector3d const rel = x - plane.m_Placement.GetOrigin();
        double const su = plane.m_vUVScale.x, sv = plane.m_vUVScale.y;
        double const p[2] = {rel.Dot(plane.m_Placement.GetXAxis()) / su, rel.Dot(plane.m_Placement.GetYAxis()) / sv};
        double const d[2] = {h.Dot(plane.m_Placement.GetXAxis()) / su, h.Dot(plane.m_Placement.GetYAxis()) / sv};
        double const lo[2] = {std::min(part.m_vMin.x, part.m_vMax.x), std::min(part.m_vMin.y, part.m_vMax.y)};
        double const hi[2] = {std::max(part.m_vMin.x, part.m_vMax.x), std::max(part.m_vMin.y, part.m_vMax.y)};
        for (int i = 0; i < 2; ++i) {
            if (gkos_Fabs(d[i]) < 1e-15) {
                if (p[i] < lo[i] || p[i] > hi[i])
                    return 1000;
                continue;
            }
            double a = (lo[i] - p[i]) / d[i], b = (hi[i] - p[i]) / d[i];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        trimmed = 1;
    }
    if (t1 < t0)
        return 1000; // the line passes outside a rectangle
    if (trimmed && t1 - t0 < tol)
        t1 = t0 + 10.0 * tol; // a sliver: keep a short segment, not a point
    GkLine* line = nullptr;
    if (!trimmed)
        line = new (context) GkLine(x, h, GkExtent1d(-kUnboundedExtent, kUnboundedExtent), 1.0, 3);
    else
        line = new (context) GkLine(x + t0 * h, h, GkExtent1d(0.0, 1.0), t1 - t0, 3);
    if (!line) {
        GK_REPORT(1006);
        return 1006;
    }
    // The line is the list's once it is in it.
    try {
        curves->Add(line);
    } catch (...) {
        delete line;
        throw;
    }
    if (uvCurves)
        uvCurves->Add(nullptr);
    if (otherUVCurves)
        otherUVCurves->Add(nullptr);
    if (curveTypes)
        curveTypes->Add(1);
    if (curveValues)
        curveValues->Add(0.0);
    return 1000;
}


// ---- curves, rays and point projection ------------------------------------------------

long GkPlane::ProjectPointToUVDomain(const GkVector3d& point, GkVector2d& uv) const
{
    GkVector3d const rel = point - m_Placement.GetOrigin();
    uv.Set(m_Placement.GetXAxis().Dot(rel) / m_vUVScale.x, m_Placement.GetYAxis().Dot(rel) / m_vUVScale.y);
    return 1000;
}

long GkPlane::CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value, double,
                                       GkBSplineCurve*& curve, const GkExtent2d* domain) const
{
    curve = nullptr;
    GkExtent2d const box = domain ? *domain : m_UVDomain;
    GkVector2d lo = box.m_vMin, hi = box.m_vMax;
    GkExtent1d interval;
    if (direction == 0) {
        lo.x = hi.x = value;
        interval = GkExtent1d(box.m_vMin.y, box.m_vMax.y);
    } else {
        lo.y = hi.y = value;
        interval = GkExtent1d(box.m_vMin.x, box.m_vMax.x);
    }
    GkVector3d p0, p1;
    long status = my_TwoPoints(*this, lo, hi, p0, p1);
    if (status != 1000)
        return status;
    GkLine* line = nullptr;
    status = GkLine::CreateLineSegment(context, 3, p0, p1, line);
    if (status == 1000 && !line)
        status = 1006;
    if (status != 1000) {
        delete line;
        GK_REPORT(status);
        return status;
    }
    // The line's parameter is the running surface parameter. The line is
    // the caller's only once handed out: an exhausted heap before lets it go.
    try {
        status = line->EditParameterization(interval);
    } catch (...) {
        delete line;
        throw;
    }
    if (status != 1000) {
        delete line;
        GK_REPORT(status);
        return status;
    }
    curve = line;
    return 1000;
}

long GkPlane::CreateSurfaceRay(const GkContext& context, const GkExtent2d& domain, const GkVector2d& uv,
                               int inParameterSpace, int towardMaximum, GkSurfParamType direction, double,
                               GkBSplineCurve*& ray) const
{
    ray = nullptr;
    GkVector2d end = uv;
    if (direction == 0)
        end.y = towardMaximum ? domain.m_vMax.y : domain.m_vMin.y;
    else
        end.x = towardMaximum ? domain.m_vMax.x : domain.m_vMin.x;
    GkVector3d p0, p1;
    unsigned long dimension = 3;
    if (inParameterSpace) {
        p0 = GkVector3d(uv.x, uv.y, 0.0);
        p1 = GkVector3d(end.x, end.y, 0.0);
        dimension = 2;
    } else {
        long const status = my_TwoPoints(*this, uv, end, p0, p1);
        if (status != 1000)
            return status;
    }
    GkVector3d d = p1 - p0;
    double const length = d.Length();
    long status = d.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    ray = new (context) GkLine(p0, d, GkExtent1d(0.0, 1.0), length, dimension);
    if (!ray) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

namespace {

// A point answer of a plane: the distance as its value, (u, v) as its
// parameters, the plane as its one related object.
void my_AddPointSolution(const GkPlane& plane, const GkVector2d& uv, double distance, GkSolutionArray& solutions)
{
    GkSolution solution;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 2;
    solution.m_sStart.m_dValue = distance;
    solution.m_sStart.m_dParameters[0] = uv.x;
    solution.m_sStart.m_dParameters[1] = uv.y;
    solution.m_lNumObjects = 1;
    solution.m_pObjects[0] = const_cast<GkPlane*>(&plane);
    solutions.Add(solution);
}

} // namespace

long GkPlane::DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation, const GkVector3d& point,
                            const GkVector3d*, double accuracy, const double*, GkSolutionRequestedType,
                            GkSolutionArray& solutions) const
{
    if (operation != 0 && operation != 3 && operation != 5) {
        GK_REPORT(1001);
        return 1001;
    }
    solutions.ReSet();
    GkVector2d uv;
    ProjectPointToUVDomain(point, uv);
    if (operation == 5 && !domain.ContainsPoint2d(uv, 1e-12))
        return 1000; // the foot lies off the rectangle
    uv = domain.ClampPoint2d(uv);
    GkVector3d q;
    long const status = EvaluatePointFast(uv, q);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const d = (q - point).Length();
    if (operation == 0 && d > accuracy)
        return 1000;
    my_AddPointSolution(*this, uv, d, solutions);
    return 1000;
}

long GkPlane::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                   const GkVector3d& point, double accuracy, const double* distance,
                                   GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    GK_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5);
    long status = AdjustSTEPUVDomain(domain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (operation != 4) {
        status = DropPointFast(domain, operation, point, nullptr, accuracy, distance, requested, solutions);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    // The farthest corners, ties within the tolerance kept in corner order.
    GkVector2d const corners[4] = {domain.m_vMin, GkVector2d(domain.m_vMin.x, domain.m_vMax.y),
                                   GkVector2d(domain.m_vMax.x, domain.m_vMin.y), domain.m_vMax};
    double d[4];
    for (int k = 0; k < 4; ++k) {
        GkVector3d p;
        status = EvaluateSTEPPoint(corners[k], p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        d[k] = (point - p).Length();
    }
    int chosen[4] = {0, 0, 0, 0};
    int count = 1;
    double best = d[0];
    for (int k = 1; k < 4; ++k) {
        if (d[k] < best - accuracy)
            continue;
        if (d[k] > best + accuracy) {
            count = 0;
            best = d[k];
        } else if (d[k] > best) {
            best = d[k];
        }
        chosen[count++] = k;
    }
    for (int i = 0; i < count; ++i)
        my_AddPointSolution(*this, corners[chosen[i]], d[chosen[i]], solutions);
    return 1000;
}

long GkPlane::DropCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& curve,
                        const GkExtent1d& interval, double tolerance, double& achieved, double& second,
                        GkTA<GkBSplineCurve*>& uvCurves) const
{
    achieved = 0.0;
    second = 0.0;
    uvCurves.ReSet();
    if (curve.IsKindOf(14010)) {
        GkLine const& line = static_cast<const GkLine&>(curve);
        GkVector3d p0, p1;
        line.EvaluatePointFast(interval.GetMin(), p0);
        line.EvaluatePointFast(interval.GetMax(), p1);
        GkVector2d uv0, uv1;
        ProjectPointToUVDomain(p0, uv0);
        ProjectPointToUVDomain(p1, uv1);
        uv0 = domain.ClampPoint2d(uv0);
        uv1 = domain.ClampPoint2d(uv1);
        GkVector3d q0, q1;
        long const status = my_TwoPoints(*this, uv0, uv1, q0, q1);
        if (status != 1000)
            return status;
        achieved = std::max((q0 - p0).Length(), (q1 - p1).Length());
        GkVector2d const d = uv1 - uv0;
        double const length = gkos_Sqrt(d.x * d.x + d.y * d.y);
        if (length > 1e-12) {
            GkLine* uvLine = new (context)
                GkLine(GkVector3d(uv0.x, uv0.y, 0.0), GkVector3d(d.x / length, d.y / length, 0.0),
                       GkExtent1d(0.0, 1.0), length, 2);
            if (!uvLine) {
                GK_REPORT(1006);
                return 1006;
            }
            long const status = uvLine->EditParameterization(interval);
            if (status != 1000) {
                delete uvLine;
                GK_REPORT(status);
                return status;
            }
            uvCurves.Add(uvLine);
            return 1000;
        }
        achieved = 0.0; // a line along the normal: the general procedure decides
    }

    // The parameter map is affine: the control points' images with the same
    // knots and weights are the exact image of the curve.
    GkBSplineCurve const* used = &curve;
    GkBSplineCurve* trimmed = nullptr;
    if (!curve.GetNaturalInterval().IsContainedBy(interval)) {
        GkCurve* copy = nullptr;
        long status = curve.Copy(context, copy);
        if (status == 1000 && !copy)
            status = 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        trimmed = static_cast<GkBSplineCurve*>(copy);
        GkExtent1d part = interval;
        try {
            status = trimmed->Trim(part);
        } catch (...) {
            delete trimmed;
            throw;
        }
        if (status != 1000) {
            delete trimmed;
            GK_REPORT(status);
            return status;
        }
        used = trimmed;
    }
    GkObjDelete dropTrimmed(trimmed);
    unsigned long dimension = 0, degree = 0;
    // Most curves dropped are edges of a span or a few: their lists stay on
    // the stack; a longer curve's are the context's, as they always were. A
    // plain B-spline's record, which the listing reads, is at hand.
    enum { kFew = 8 };
    qd_curve const* const record = typeid(*used) == typeid(GkBSplineCurve) ? used->GetQdNurbPointer() : nullptr;
    bool const few = record && record->polygon && record->knotvector && record->polygon->last < kFew &&
                     record->knotvector->last < kFew;
    GkVector3d pointBuffer[kFew];
    unsigned long multiplicityBuffer[kFew];
    double knotBuffer[kFew];
    double weightBuffer[kFew];
    GkTA<GkVector3d> pointsOwned(context), pointsOnStack(kFew, pointBuffer, 0);
    GkTA<unsigned long> multiplicitiesOwned(context), multiplicitiesOnStack(kFew, multiplicityBuffer, 0);
    GkTA<double> knotsOwned(context), knotsOnStack(kFew, knotBuffer, 0);
    GkTA<double> weightsOwned(context), weightsOnStack(kFew, weightBuffer, 0);
    GkTA<GkVector3d>& points = few ? pointsOnStack : pointsOwned;
    GkTA<unsigned long>& multiplicities = few ? multiplicitiesOnStack : multiplicitiesOwned;
    GkTA<double>& knots = few ? knotsOnStack : knotsOwned;
    GkTA<double>& weights = few ? weightsOnStack : weightsOwned;
    GkBSplineCurveForm form;
    GkKnotType knotType;
    // A straight span, the most common curve here, is read from its record
    // and made again from its two points without the lists.
    GkVector3d spanPoints[2];
    double spanFrom = 0.0, spanTo = 0.0;
    bool const span = few && gkbsc_StraightSpanParts(*used, spanPoints, spanFrom, spanTo);
    long status = 1000;
    if (span) {
        degree = 1;
        form = used->GetCurveForm();
        knotType = used->GetKnotType();
        points.Add(spanPoints[0]);
        points.Add(spanPoints[1]);
    } else {
        status = used->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const n = m_Placement.GetZAxis();
    double worst = 0.0;
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        GkVector3d const c = points[i];
        GkVector2d uv;
        ProjectPointToUVDomain(c, uv);
        uv = domain.ClampPoint2d(uv);
        GkVector3d q;
        status = EvaluatePointFast(uv, q);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        worst = std::max(worst, (q - c).LengthSquared());
        // The part of Q - C in the plane: non-zero only where clamping moved uv.
        GkVector3d const f = q + ((c - q).Dot(n)) * n;
        if ((f - c).LengthSquared() > tolerance * tolerance) {
            status = GkSurface::DropCurve(context, domain, curve, interval, tolerance, achieved, second, uvCurves);
            if (status != 1000)
                GK_REPORT(status);
            return status;
        }
        points[i] = GkVector3d(uv.x, uv.y, 0.0);
    }
    GkBSplineCurve* uvCurve = nullptr;
    if (span)
        status = gkbsc_CreateStraightSpan(context, 2, points.GetDataArray(), spanFrom, spanTo, knotType, form,
                                          uvCurve);
    else
        status = GkBSplineCurve::CreateCanonical(context, 2, degree, points, form, multiplicities, knots,
                                                 knotType, used->IsRational() ? &weights : nullptr, nullptr,
                                                 uvCurve);
    if (status == 1000 && !uvCurve)
        status = 1006;
    if (status != 1000) {
        delete uvCurve;
        GK_REPORT(status);
        return status;
    }
    GkExtent1d const natural = uvCurve->GetNaturalInterval();
    // The curve is this call's until the list holds it: an exhausted heap in
    // the trim or the list's growth takes it along.
    try {
        if (!natural.IsContainedBy(interval)) {
            GkExtent1d part = interval;
            status = uvCurve->Trim(part);
            if (status != 1000) {
                delete uvCurve;
                GK_REPORT(status);
                return status;
            }
        }
        uvCurves.Add(uvCurve);
    } catch (...) {
        delete uvCurve;
        throw;
    }
    achieved = gkos_Sqrt(worst);
    second = 0.0;
    return 1000;
}

long GkPlane::CreateOffsetSurface(const GkContext& context, double distance, double,
                                  GkTA<GkSurface*>& results) const
{
    results.ReSet();
    GkPlane* copy = new (context) GkPlane(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    GkAxis2Placement move;
    move.Translate(distance * m_Placement.GetZAxis());
    // The copy is the list's once it is in it: before, an exhausted heap
    // lets it go.
    long status;
    try {
        status = copy->Transform(move, nullptr);
        if (status == 1000)
            results.Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
    if (status != 1000) {
        delete copy;
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- coincidence --------------------------------------------------------------------

namespace {

// The largest distance of the other plane's rectangle corners from a plane,
// or the first at least enough: the largest can only be further.
long my_CornerDistance(const GkPlane& from, const GkPlane& plane, double& worst, double enough)
{
    GkAxis2Placement const& frame = *plane.GetPosition();
    GkExtent2d const box = from.GetNaturalUVDomain();
    worst = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            GkVector3d corner;
            long status = from.EvaluatePointFast(box.Evaluate(i, j), corner);
            if (status != 1000)
                return status;
            double d = 0.0;
            status = gkgu_PlanePointDistance(frame.GetOrigin(), frame.GetZAxis(), corner, d);
            if (status != 1000)
                return status;
            worst = std::max(worst, gkos_Fabs(d));
            if (worst >= enough)
                return 1000;
        }
    return 1000;
}

} // namespace

long GkPlane::CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                               int& reversed) const
{
    reversed = 0;
    coincident = 0;
    if (other.GetType() != 15011)
        return 1000;
    GkPlane const& plane = static_cast<const GkPlane&>(other);
    double d1 = 0.0, d2 = 0.0;
    long status = my_CornerDistance(plane, *this, d1, tolerance);
    // Corners of the other plane already off this one by the tolerance decide
    // the answer whatever this plane's corners measure from the other; only a
    // frame the second measure would refuse must still be refused.
    if (status == 1000 && !(tolerance > d1) && !(plane.m_Placement.GetZAxis().LengthSquared() - 1.0 > 1e-12))
        return 1000;
    if (status == 1000)
        status = my_CornerDistance(*this, plane, d2, HUGE_VAL);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const d = std::max(d1, d2);
    if (tolerance > d) {
        coincident = 1;
        distance = d;
        reversed = plane.m_Placement.GetZAxis().Dot(m_Placement.GetZAxis()) < 0.0 ? 1 : 0;
    }
    return 1000;
}

long GkPlane::UnionCoincidenceDomains(GkSurface* other, int& done)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    done = 0;
    if (!other || other->GetType() != 15011)
        return 1000;
    GkPlane* plane = static_cast<GkPlane*>(other);
    GkExtent2d boxOther = plane->m_UVDomain;
    GkExtent2d boxThis = m_UVDomain;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Each corner on its own plane: the planes may be placed apart,
            // so the other's corner read through this plane's parameters
            // would be a point of neither rectangle.
            GkVector3d mine, theirs;
            long status = EvaluatePointFast(m_UVDomain.Evaluate(i, j), mine);
            if (status == 1000)
                status = plane->EvaluatePointFast(plane->m_UVDomain.Evaluate(i, j), theirs);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector2d uv;
            plane->ProjectPointToUVDomain(mine, uv);
            boxOther.AddPoint2d(uv);
            ProjectPointToUVDomain(theirs, uv);
            boxThis.AddPoint2d(uv);
        }
    long status = plane->AdjustSTEPUVDomain(boxOther);
    if (status == 1000)
        status = AdjustSTEPUVDomain(boxThis);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    done = 1;
    return 1000;
}

// ---- recognition ----------------------------------------------------------------------

namespace {
thread_local const void* t_flatNet = nullptr;
} // namespace

GkFlatNetScope::GkFlatNetScope(const void* record) : m_pOuter(t_flatNet) { t_flatNet = record; }

GkFlatNetScope::~GkFlatNetScope() { t_flatNet = m_pOuter; }

int GkFlatNetScope::Covers(const void* record) { return record && record == t_flatNet; }

// Whether a net is one the plane recogniser may frame at its first corner
// alone (see GkFlatNetScope). The tests it then skips measure the
// sides' angle at the far corner and the normals (to 1e-4 degrees, 1.7e-6
// rad) and the corners against the plane framed at the first corner (to half
// of 1e-6 (1 + the far corner's largest coordinate)). Asked here of the net's
// own corners: the sides at right angles to 1e-9, and to 1e-8 across the
// net; opposite sides alike to 1e-9 of their length and to 1e-8; each side
// longer than 1e-6 of the extent, which stays under 1e6. The corners then lie
// within a few 1e-8 of that plane, and no measure rounds by more than about
// 1e-9: every skipped test would pass by orders, and the plane made is the
// one they let through.
int gkbsurf_KnownFlatSquare(GkBSplineSurface const* net)
{
    if (net->IsRational() || net->GetDegree(0) != 1 || net->GetDegree(1) != 1 ||
        net->GetNumberControlPoints(0) != 2 || net->GetNumberControlPoints(1) != 2)
        return 0;
    GkVector3d P[2][2];
    double extent = 1.0;
    for (unsigned long i = 0; i < 2; ++i)
        for (unsigned long j = 0; j < 2; ++j) {
            double weight = 1.0;
            if (net->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, P[i][j], weight) != 1000)
                return 0;
            extent = std::fmax(extent, P[i][j].GetMaxDimension());
        }
    GkVector3d const a = P[1][0] - P[0][0], b = P[0][1] - P[0][0];
    double const la = a.Length(), lb = b.Length();
    if (!(extent <= 1e6) || !(la >= 1e-6 * extent) || !(lb >= 1e-6 * extent))
        return 0;
    double const skew = std::fabs(a.Dot(b)) / (la * lb);
    double const du = ((P[1][1] - P[0][1]) - a).Length(), dv = ((P[1][1] - P[1][0]) - b).Length();
    return skew <= 1e-9 && skew * (la + lb) <= 1e-8 && du <= 1e-9 * la && dv <= 1e-9 * lb && du <= 1e-8 &&
           dv <= 1e-8;
}

// A recogniser answers only 1 or 0: any other answer would be taken for a
// plane by its callers.
long GkPlane::IsNurbSurfacePlane(const GkContext& context, const GkBSplineSurface* surface, GkPlane*& plane,
                                 double factor)
{
    plane = nullptr;
    if (!surface || !surface->GetQdNurbPointer())
        return 0;
    if (surface->GetDegree(0) > 3 || surface->GetDegree(1) > 3 || surface->GetNumberControlPoints(0) > 4 ||
        surface->GetNumberControlPoints(1) > 4)
        return 0;
    double const alpha = 1e-4 * factor;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    if (my_samples_off_every_plane(surface, domain))
        return 0;
    // A square its maker knows flat is framed at its first corner alone (see
    // GkFlatNetScope); a degree above 1 would need the far corner's measure.
    int const known = GkFlatNetScope::Covers(surface->GetQdNurbPointer()) && surface->GetDegree(0) == 1 &&
                      surface->GetDegree(1) == 1;

    // The derivatives and the normal at the far corner come from one
    // evaluation there: a plain B-spline surface takes both through the base
    // class, which evaluates the very same point the same way for each. Any
    // case those take further (a vanishing derivative or normal, a failure)
    // is left to them.
    GkVector2d const corner = domain.Evaluate(1.0, 1.0);
    GkVector3d atCorner[4];
    atCorner[3].Set(0.0, 0.0, 0.0);
    int shared = 0;
    GkVector3d p1, su, sv;
    long status = 1000;
    double delta = 0.0;
    if (!known) {
        shared = surface->GetType() == GK_TYPE_BSPLINE_SURFACE &&
                 surface->Evaluate(corner, 1, 1, 0, 0, 1, atCorner) == 1000;
        if (shared && !(atCorner[2].LengthSquared() < 1e-12 || atCorner[1].LengthSquared() < 1e-12)) {
            p1 = atCorner[0];
            su = atCorner[2];
            sv = atCorner[1];
        } else {
            status = surface->Evaluate1stDerivatives(corner, 0, 0, p1, su, sv);
        }
        if (status != 1000)
            GK_REPORT(status);
        if (!su.IsPerpendicularTo(sv, alpha))
            return 0;
        delta = 1e-6 * (1.0 + p1.GetMaxDimension());
    }

    GkVector3d p0;
    // A known square is read at its first corner without the general
    // evaluation a left side takes there (it asks for the same one span).
    GkVector3d atFirst[4];
    if (known && gkbsurf_FirstPartialsAtFirstCorner(*surface, atFirst))
        status = gksurf_FirstPartialsFromEvaluation(*surface, domain.Evaluate(0.0, 0.0), 0, 0, 1000, atFirst, p0, su,
                                                    sv);
    else
        status = surface->Evaluate1stDerivatives(domain.Evaluate(0.0, 0.0), 0, 0, p0, su, sv);
    if (status != 1000)
        GK_REPORT(status);
    if (!su.IsPerpendicularTo(sv, alpha))
        return 0;
    GkVector3d const n = su * sv;
    GkVector2d const normalAt[2] = {corner, domain.Evaluate(0.45, 0.56)};
    for (int k = 0; k < 2 && !known; ++k) {
        GkVector3d normal;
        int done = 0;
        if (k == 0 && shared) {
            double const tol = 1e-12 * (1.0 + atCorner[0].GetMaxDimension());
            GkVector3d cross = atCorner[2] * atCorner[1];
            if (cross.LengthSquared() > tol * tol && cross.Unitize() == 1000) {
                normal = cross;
                status = 1000;
                done = 1;
            }
        }
        if (!done)
            status = surface->EvaluateNormal(normalAt[k], 0, 0, normal);
        if (status != 1000)
            GK_REPORT(status);
        if (!normal.IsParallelTo(n, alpha))
            return 0;
    }

    GkVector2d const scale(su.Length(), sv.Length());
    GkVector3d x = su, y = sv;
    status = x.Unitize();
    if (status != 1000)
        GK_REPORT(status);
    status = y.Unitize();
    if (status != 1000)
        GK_REPORT(status);
    // Either sign of a leaning Y axis is straightened, not only a positive one.
    if (gkos_Fabs(x.Dot(y)) > 1e-12) {
        y = (x * y) * x;
        status = y.Unitize();
        if (status != 1000) {
            GK_REPORT(status);
            return 0;
        }
    }
    GkVector3d const origin = p0 - (domain.m_vMin.x * scale.x) * x - (domain.m_vMin.y * scale.y) * y;
    GkPlane* made = new (context) GkPlane(origin, x, y, scale, domain);
    if (!made) {
        GK_REPORT(1006);
        return 0;
    }
    GkObjDelete dropMade(made);

    int const settled = known || my_bilinear_corners_within(surface, *made, domain, 0.5 * delta);
    for (int k = 0; k < 10 && !settled; ++k) {
        GkVector2d const uv = domain.Evaluate(kPlaneSamples[k][0], kPlaneSamples[k][1]);
        GkVector3d a, b;
        status = surface->EvaluatePoint(uv, a);
        if (status == 1000)
            status = made->EvaluatePoint(uv, b);
        if (status != 1000) {
            GK_REPORT(status);
            return 0;
        }
        if ((a - b).LengthSquared() > delta * delta)
            return 0;
    }

    // The plane carries the very net it was found in, lowered to degree 1
    // where that stays within the distance tolerance.
    void* record = my_allocate_and_copy_nurb_surface(static_cast<qd_surface const*>(surface->GetQdNurbPointer()),
                                                     made->GetMemPool());
    if (!record) {
        GK_REPORT(1006);
        return 0;
    }
    made->SetQdNurbPointer(record, 1);
    if (made->GetDegree(0) > 1 || made->GetDegree(1) > 1) {
        status = made->DegreeReduction(delta, 1, 0);
        if (status != 1000)
            GK_REPORT(status);
        if (made->GetDegree(0) > 1)
            GK_REPORT(1001);
        if (made->GetDegree(1) > 1)
            GK_REPORT(1001);
    }
    const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, made, nullptr);
    dropMade.SetObj(nullptr);
    plane = made;
    return 1;
}
